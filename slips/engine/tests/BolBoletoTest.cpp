// The printed slip: layouts, fills and output (preview, print, PDF, pictures).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/tests/PastaDoTeste.h"
#include "platform/print/Barcode.h"
#include "platform/print/Printers.h"
#include "platform/print/QpdfMerge.h"
#include "platform/print/SharedParts.h"
#include "platform/print/tests/BarcodeReader.h"
#include "platform/print/tests/TestFiles.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/engine/BolBoleto.h"
#include "slips/engine/BolTitulo.h"
#include "slips/engine/tests/ConferenciaBoleto.h"
#include "slips/engine/tests/MessageOf.h"

namespace {

namespace fs = std::filesystem;

using slipstest::MessageOf;

// Hands the command to a shell helper and returns what it printed. The tests use it for pdfinfo
// and pdftotext, which must be installed where they run.
std::string Comando(const std::string& command) { return print::testing::RunCommand(command); }

// Single quotes keep spaces and dollar signs in a path from being read by the shell. The path
// itself must hold no single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// One slip per bank, each with the fields its rules need.
struct Conta {
    // With registrada, this is the key ContaDo searches by; bank 399 has two rows that differ in
    // registration.
    const char* banco;
    const char* agencia = "";
    const char* conta = "";
    const char* digitoConta = "";
    const char* cedente = "";
    const char* digitoCedente = "";
    const char* convenio = "";
    const char* nossoNumero = "";
    const char* carteira = "";
    const char* posto = "";
    const char* correspondente = "";
    int registrada = 1;
    const char* dataJuliana = "";
};

// Bank 399 appears first unregistered, with an assignor code and a Julian date, then registered,
// with a branch and an account. Designated initialisers must keep the order of the members, which
// is why registrada comes before dataJuliana.
const Conta kContas[] = {
    {.banco = "237", .agencia = "1234", .conta = "7654321", .nossoNumero = "2", .carteira = "19"},
    {.banco = "341", .agencia = "0057", .conta = "12345", .nossoNumero = "12345678", .carteira = "110"},
    {.banco = "104", .agencia = "1234", .cedente = "123456", .digitoCedente = "7", .nossoNumero = "14000000000000123"},
    {.banco = "021", .agencia = "0123", .conta = "1234567", .digitoConta = "8", .cedente = "12345", .nossoNumero = "12345678", .carteira = "11"},
    {.banco = "399", .cedente = "1234567", .nossoNumero = "1234567890123456", .registrada = 0, .dataJuliana = "1314"},
    {.banco = "748", .agencia = "0710", .cedente = "12345", .nossoNumero = "24000001", .carteira = "1", .posto = "05"},
    {.banco = "094", .cedente = "123456", .nossoNumero = "1234567890", .carteira = "09"},
    {.banco = "329", .agencia = "0001", .conta = "1234567", .nossoNumero = "12345678901", .carteira = "01"},
    {.banco = "033", .agencia = "1234", .cedente = "1234567", .nossoNumero = "1234567", .carteira = "101"},
    {.banco = "399", .agencia = "1234", .conta = "12345", .digitoConta = "67", .nossoNumero = "1234567890"},
};

// Returns the first row that matches both bank and registration, so ContaDo("399") skips the
// unregistered row and gives the later one. The reference points into a constant table and stays
// valid for the whole run.
const Conta& ContaDo(const std::string& banco, int registrada = 1) {
    for (const Conta& c : kContas)
        if (c.banco == banco && c.registrada == registrada) return c;
    // An unknown pair throws, which fails the test at once; a default account would let it go on
    // with another bank's data.
    throw std::runtime_error("no account of bank " + banco);
}

// Gives a complete title with the same parties, dates and amount for any account. Tests change
// single fields after this call; a change made before it would be overwritten for the fields it
// sets. It names no guarantor and leaves the discount, interest and protest fields alone.
void Preencher(TBolTitulo& t, const Conta& c) {
    TBolContaBancaria& conta = t.Cedente.ContaBancaria;
    conta.Banco.SetCodigo(c.banco);
    conta.CodigoAgencia = c.agencia;
    conta.NumeroConta = c.conta;
    conta.DigitoConta = c.digitoConta;
    conta.PostoAgencia = c.posto;
    conta.BancoCorrespondente = c.correspondente;
    conta.CIP = "000";
    t.Cedente.CodigoCedente = c.cedente;
    t.Cedente.DigitoCodigoCedente = c.digitoCedente;
    t.Cedente.CodigoConvenio = c.convenio;
    t.Cedente.Nome = "Frigorífico Exemplo Ltda";
    t.Cedente.RazaoSocial = "Frigorífico Exemplo Ltda";
    t.Cedente.NumeroCPFCGC = "11222333000181";
    // The assignor's address is held twice: this one line, and the separate fields below. The
    // lines for an assigned title are built from the separate fields, with the postcode as
    // 89800000.
    t.Cedente.EnderecoCedente = "Rua das Indústrias, 100 - Chapecó - SC";
    t.Cedente.Endereco.Rua = "Rua das Indústrias";
    t.Cedente.Endereco.Numero = "100";
    t.Cedente.Endereco.SetCEP("89800000");
    t.Cedente.Endereco.Bairro = "Centro";
    t.Cedente.Endereco.Cidade = "Chapecó";
    t.Cedente.Endereco.SetEstado("SC");
    t.NossoNumero = c.nossoNumero;
    t.Carteira = c.carteira;
    t.CobrancaRegistrada = c.registrada;
    t.DataJuliana = c.dataJuliana;
    t.NumeroDocumento = "000123-1";
    t.DataDocumento = rtl::EncodeDate(2024, 4, 10);
    t.DataVencimento = rtl::EncodeDate(2024, 5, 10);
    t.ValorDocumento = rtl::Currency::FromDouble(1234.56);
    // Accented letters are deliberate test data: the slip prints names in capitals, and AÇOUGUE
    // SÃO JOÃO comes out right only if the conversion handles more than plain ASCII.
    t.Sacado.Nome = "Açougue São João";
    t.Sacado.TipoInscricao = tiPessoaJuridica;
    t.Sacado.NumeroCPFCGC = "11222333000181";
    t.Sacado.Endereco.Rua = "Avenida Paulista";
    t.Sacado.Endereco.Numero = "1000";
    t.Sacado.Endereco.Complemento = "sala 5";
    t.Sacado.Endereco.SetCEP("01310100");
    t.Sacado.Endereco.Bairro = "Bela Vista";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.SetEstado("SP");
    // The title's one instruction of its own. Tests of the generated lines use it to see whether
    // those come before or after it.
    t.Instrucoes.Add("Não receber após 30 dias do vencimento");
}

// Looks for a label first, then a memo. A missing name gives a marker text and not an empty
// string, because many checks expect an empty caption and would otherwise pass on a component that
// isn't there.
std::string Texto(const TBoletoLayout& l, const std::string& nome) {
    if (auto* r = l.Rotulo(nome)) return r->Caption;
    if (auto* m = l.Memo(nome)) return m->Text;
    return "<no component " + nome + ">";
}

// Names in the program's temporary folder, taken before and after a call to show that a refusal
// wrote nothing, and at the end of a test to look for leftovers.
std::vector<std::string> Arquivos() {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(PastaTemporaria())) nomes.push_back(e.path().filename().string());
    return nomes;
}

// A stand-in lp on the PATH that records its arguments, one job a line.
class LpFalso {
public:
    LpFalso() {
        // ArquivoTemporario supplies a unique name by creating an empty file, so that file is
        // removed before a folder can take its name.
        pasta_ = ArquivoTemporario("lp-", "");
        fs::remove(pasta_);
        fs::create_directory(pasta_);
        log_ = pasta_ + "/jobs.log";
        {
            // The inner block closes the stream, so the whole script is on disk before anything
            // can run it.
            std::ofstream script(pasta_ + "/lp");
            // The shell joins the arguments with single spaces and appends one line. Quoting is
            // lost: a printer called meu pdf is logged as -d meu pdf, and the expected texts are
            // written that way.
            script << "#!/bin/sh\necho \"$*\" >> '" << log_ << "'\n";
        }
        chmod((pasta_ + "/lp").c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // be good once the variable changes. A PATH that isn't set counts as empty.
        antigo_ = path ? path : "";
        // The folder goes in front, so this lp is found before a real one, while pdfinfo and the
        // other tools are still reached through the old entries.
        setenv("PATH", (pasta_ + ":" + antigo_).c_str(), 1);
    }
    ~LpFalso() {
        // The old PATH comes back before the folder goes, so no lookup is sent to a folder that
        // has been removed.
        setenv("PATH", antigo_.c_str(), 1);
        fs::remove_all(pasta_);
    }
    // Reads the log afresh on each call, so it can be used between jobs. Before the first job
    // there is no log file, the stream fails to open and the list is empty.
    std::vector<std::string> Trabalhos() const {
        std::vector<std::string> linhas;
        std::ifstream in(log_);
        for (std::string l; std::getline(in, l);) linhas.push_back(l);
        return linhas;
    }

private:
    std::string pasta_, log_, antigo_;
};

class BolBoletoTest : public ::testing::Test {
protected:
    // An empty list replaces the machine's printers, so a test has none unless it supplies its
    // own. Results then don't depend on where the tests run.
    void SetUp() override { print::SetInstalledPrintersForTesting(std::vector<std::string>{}); }
    void TearDown() override {
        // Passing nullopt, not an empty list, keeps the substitution from carrying over into later
        // tests.
        print::SetInstalledPrintersForTesting(std::nullopt);
        // Removing a path that is already gone is not an error. For a symbolic link this removes
        // the link and not its target.
        for (const std::string& f : criados_) fs::remove(f);
    }
    // Generates a PDF and notes its path for TearDown. The default operation X writes the file
    // without printing or showing it. The message list is dropped here, so tests that check it
    // call GerarPDF themselves.
    std::string Gerar(TBolTitulo& t, const std::string& operacao = "X", const std::string& origem = "B") {
        rtl::TStringList mensagem;
        std::string caminho = t.GerarPDF(operacao, origem, mensagem);
        // Reached only if GerarPDF returned; when it throws there is no path to record.
        criados_.push_back(caminho);
        return caminho;
    }
    std::vector<std::string> criados_;
    ui::TScriptedInteraction script_;
    // Declared after script_ because it refers to it. Members are destroyed in reverse order, so
    // the scope ends while the script still exists.
    ui::TInteractionScope scope_{script_};
};

// ---- the fill ----

TEST_F(BolBoletoTest, EmptyOrZeroOurNumberIsRefusedAndNothingIsWritten) {
    // All zeros counts as blank, just like an empty text. The message repeats the value as given,
    // so the two cases end in (000)! and ()!.
    for (const char* nosso : {"000", ""}) {
        SCOPED_TRACE(nosso);
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        t.NossoNumero = nosso;
        const auto antes = Arquivos();
        rtl::TStringList mensagem;
        mensagem.Add("antiga");
        // If the call throws, the assignment never happens, so this text surviving shows that no
        // path was returned.
        std::string caminho = "unset";
        EXPECT_EQ(MessageOf([&] { caminho = t.GerarPDF("X", "A", mensagem); }),
                  "Nosso Número em branco ou Inválido (" + std::string(nosso) + ")!");
        EXPECT_EQ(caminho, "unset");
        // The same list as before means the number is checked before any file is created, so a
        // refused slip leaves nothing to clean up.
        EXPECT_EQ(Arquivos(), antes);
        // The picture path is refused with the same message, so the check doesn't belong to the
        // PDF output alone.
        EXPECT_EQ(MessageOf([&] { t.ImagemBoleto(); }),
                  "Nosso Número em branco ou Inválido (" + std::string(nosso) + ")!");
    }
}

TEST_F(BolBoletoTest, LayoutFollowsBankAndRegistration) {
    struct Caso {
        const char* banco;
        int registrada;
        // Held by reference because std::type_info can't be copied; the objects typeid refers to
        // last for the whole program.
        const std::type_info& layout;
    } casos[] = {
        {"399", 0, typeid(TBoletoSemRegistro)}, {"399", 1, typeid(TBoleto)}, {"104", 1, typeid(TBoleto104)},
        {"021", 1, typeid(TBoleto021)},        {"237", 1, typeid(TBoleto)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + "/" + std::to_string(c.registrada));
        TBolTitulo t;
        Preencher(t, ContaDo(c.banco, c.registrada));
        auto layout = t.PrepararLayout();
        // typeid on the dereferenced pointer gives the class of the object itself, not of the
        // pointer's base. That makes it a test of which layout was chosen.
        EXPECT_EQ(typeid(*layout), c.layout);
        auto imagem = t.PrepararLayoutImagem();
        // Pictures use the common layout for all five cases, even where the printed slip has a
        // layout of its own, as with unregistered 399 and bank 104.
        EXPECT_EQ(typeid(*imagem), typeid(TBoleto));
        // every layout: A4, the four sections in order, the Part's heights
        const print::TReport& r = layout->Report;
        EXPECT_EQ(r.PageSetup.MarginTop, 5);
        EXPECT_EQ(r.PageSetup.MarginLeft, 10);
        EXPECT_EQ(r.PageSetup.MarginBottom, 0);
        // Asserted because the next two lines index the list. Their order matters too: it is the
        // order in which the sections are laid down on the page.
        ASSERT_EQ(r.SubDetails().size(), 2u);
        EXPECT_EQ(r.SubDetails()[0]->Name, "QRSubDetail1");
        EXPECT_EQ(r.SubDetails()[1]->Name, "QRFichaRegistro");
        EXPECT_NE(layout->Componente("txtNossoNumero3"), nullptr);
        EXPECT_NE(layout->Componente("imgCodigoBarras3"), nullptr);
    }
}

TEST_F(BolBoletoTest, SectionsDecideThePages) {
    struct Caso {
        TImprimeComprovanteEntrega entrega;
        TImprimeFichaRegistro registro;
        int paginas;
        // Page numbers here start at 0, and -1 stands for a section that wasn't printed. With both
        // optional sections the compensation slip moves to page 1, the second; with one or none it
        // stays on page 0.
        int paginaCompensacao;
    } casos[] = {{aNao, tNao, 1, 0}, {aSim, tSim, 2, 1}, {aSim, tNao, 1, 0}, {aNao, tSim, 1, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.entrega) + "/" + std::to_string(c.registro));
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        t.ImprimeComprovanteEntrega = c.entrega;
        t.ImprimeFichaRegistro = c.registro;
        auto layout = t.PrepararLayout();
        // PrintedPage is read below, so the report has to be generated first: the position of a
        // section is known only once the pages are laid out.
        const print::TDocument doc = layout->Report.Generate();
        EXPECT_EQ(static_cast<int>(doc.Pages.size()), c.paginas);
        EXPECT_EQ(layout->bandDetalhe.PrintedPage, c.paginaCompensacao);
        EXPECT_EQ(layout->QRBandComprovanteEntrega.PrintedPage, c.entrega == aSim ? 0 : -1);
        EXPECT_EQ(layout->QRFichaRegistro.PrintedPage, c.registro == tSim ? 0 : -1);
        // The compensation slip is on the last page in all four cases, so its typeable line is
        // looked for there and not on a fixed page.
        const std::string texto = print::PageText(doc.Pages.back());
        EXPECT_NE(texto.find(t.CodigoBarra().LinhaDigitavel()), std::string::npos);
    }
}

TEST_F(BolBoletoTest, BankIdentityOfEachSection) {
    struct Caso {
        const char* banco;
        const char* correspondente;
        const char* codigo;
        // The full caption, not just its start: several banks add where to pay in brackets, and an
        // ordinary 237 slip and one for correspondent 637 differ in that part.
        const char* local;
        const char* nomeCedente;
        const char* logo;  // the picture left in the compensation slip, "" none
    } casos[] = {
        {"237", "229", "237-2", "Local de Pagamento", "FRIGORÍFICO EXEMPLO LTDA", ""},
        {"237", "707", "237-4", "Local de Pagamento", "FRIGORÍFICO EXEMPLO LTDA / BANCO DAYCOVAL S.A", ""},
        {"748", "", "748-X", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )",
         "FRIGORÍFICO EXEMPLO LTDA", "imgNomeBancoSicredi3"},
        {"094", "", "094-1", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )",
         "FRIGORÍFICO EXEMPLO LTDA", "imgNomeBancoFinaxis3"},
        {"329", "", "329-8", "Local de Pagamento", "FRIGORÍFICO EXEMPLO LTDA", "imgNomeBancoQI3"},
        {"341", "", "341-7", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)",
         "FRIGORÍFICO EXEMPLO LTDA", "imgNomeBancoItau3"},
        {"237", "637", "237-2", "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)",
         "FRIGORÍFICO EXEMPLO LTDA      CNPJ: 11222333000181", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + "/" + c.correspondente);
        TBolTitulo t;
        Preencher(t, ContaDo(c.banco));
        // Set after Preencher, which writes the account row's blank correspondent. The rows for
        // 237 show what it changes: 707 turns the code 237-2 into 237-4 and adds a second name,
        // and 637 adds the CNPJ to the assignor.
        t.Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
        t.ImprimeFichaRegistro = tSim;
        t.ImprimeComprovanteEntrega = aSim;
        auto l = t.PrepararLayout();
        // The suffix picks the section, with no suffix for the first. Running the same three
        // checks over all of them shows that the sections are filled alike.
        for (const char* s : {"", "2", "3"}) {
            SCOPED_TRACE(s);
            EXPECT_EQ(Texto(*l, std::string("txtCodigoBanco") + s), c.codigo);
            EXPECT_EQ(Texto(*l, std::string("txtNomeCedente") + s), c.nomeCedente);
            EXPECT_EQ(Texto(*l, std::string("lblLocalPagamento") + s), c.local);
        }
        EXPECT_EQ(Texto(*l, "txtCodigoBancoEntrega"), c.codigo);
        // The loop below checks the names of the pictures it finds and would pass if it found
        // none. Counting them makes sure that exactly one is left, or none where the row's logo is
        // empty.
        int comFigura = 0;
        for (const auto& [banco, imagem] : l->Logotipos("3")) {
            // The layout holds an image for several banks, and those of the other banks have an
            // empty picture, so an empty one is not a failure.
            if (imagem->Picture.empty()) continue;
            ++comFigura;
            EXPECT_EQ(imagem->Name, c.logo);
        }
        EXPECT_EQ(comFigura, *c.logo ? 1 : 0);
        // where the logo shows the bank, the name label is empty
        EXPECT_EQ(Texto(*l, "txtNomeBanco3").empty(), *c.logo != 0);
    }
}

TEST_F(BolBoletoTest, GeneratedInstructionLines) {
    TBolTitulo t;
    Preencher(t, ContaDo("237"));
    // Switches the generated lines on. With 0 the amounts and dates set below no longer show up in
    // the text, as the end of this test checks.
    t.GeraObsevacaoPadraoVariaveis = 1;
    t.DataProtesto = rtl::EncodeDate(2026, 3, 10);
    t.ValorDesconto = rtl::Currency::FromDouble(5);
    t.ValorAbatimento = rtl::Currency::FromDouble(10);
    t.ValorMoraJuros = rtl::Currency::FromDouble(0.33);
    auto l = t.PrepararLayout();
    // Fixes the order: protest, rebate, discount, interest, then the title's own instruction. The
    // rebate line takes the due date, 10/05/2024, though the test sets no date for it, while the
    // discount and interest lines name no date until they get their own.
    const std::string esperado =
        "Protestar em 10/03/2026\n"
        "Conceder abatimento de R$ 10,00 para pagamento até 10/05/2024\n"
        "Conceder desconto de R$ 5,00\n"
        "Cobrar juros de R$ 0,33 por dia de atraso\n"
        "Não receber após 30 dias do vencimento";
    for (const char* s : {"", "3"}) EXPECT_EQ(Texto(*l, std::string("txtInstrucoes") + s), esperado) << s;

    // dated forms, and nothing generated with the switch off
    t.DataDesconto = rtl::EncodeDate(2024, 5, 1);
    t.DataMoraJuros = rtl::EncodeDate(2024, 5, 11);
    // The layout is prepared again from the same title. Generated lines must not build up in it
    // from one call to the next, or the last check of this test would find them.
    l = t.PrepararLayout();
    EXPECT_NE(Texto(*l, "txtInstrucoes").find("Conceder desconto de R$ 5,00 para pagamento até 01/05/2024\n"),
              std::string::npos);
    EXPECT_NE(Texto(*l, "txtInstrucoes")
                  .find("Cobrar juros de R$ 0,33 por dia de atraso para pagamento a partir de 11/05/2024\n"),
              std::string::npos);
    t.GeraObsevacaoPadraoVariaveis = 0;
    l = t.PrepararLayout();
    // Amounts and dates are still set at this point, so the switch alone removes the lines. The
    // title's own instruction is kept.
    EXPECT_EQ(Texto(*l, "txtInstrucoes"), "Não receber após 30 dias do vencimento");
}

TEST_F(BolBoletoTest, InstructionOrderAndAssignedTitleLines) {
    struct Caso {
        const char* banco;
        const char* correspondente;
        std::vector<std::string> linhas;
    } casos[] = {
        {"329", "", {"Não receber após 30 dias do vencimento", "Protestar em 10/03/2026"}},
        {"237", "", {"Protestar em 10/03/2026", "Não receber após 30 dias do vencimento"}},
        {"237",
         "320",
         {"Protestar em 10/03/2026", "Não receber após 30 dias do vencimento",
          "Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Exemplo Ltda",
          "Frigorífico Exemplo Ltda CNPJ: 11222333000181",
          "Rua das Indústrias, 100 - 89800000 Centro Chapecó SC"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + "/" + c.correspondente);
        TBolTitulo t;
        Preencher(t, ContaDo(c.banco));
        t.Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
        t.GeraObsevacaoPadraoVariaveis = 1;
        t.DataProtesto = rtl::EncodeDate(2026, 3, 10);
        rtl::TStringList mensagem;
        // An old entry that none of the expected lists contains, so the comparison also proves
        // that GerarPDF replaces the content of the list and doesn't add to it.
        mensagem.Add("x");
        // Called directly, not through Gerar, because the lines are checked in the message list.
        // The path is still handed to TearDown for removal.
        criados_.push_back(t.GerarPDF("X", "A", mensagem));
        std::vector<std::string> linhas;
        for (int i = 0; i < mensagem.Count(); ++i) linhas.push_back(mensagem[i]);
        EXPECT_EQ(linhas, c.linhas);
    }
}

TEST_F(BolBoletoTest, PartiesAsPrinted) {
    struct Caso {
        const char* nome;
        // Decides the formatting, not the length of the number: a person gets the CPF mask, a
        // company the CNPJ mask, and any other kind is printed as typed, without a caption.
        TTipoInscricao tipo;
        const char* numero;
        const char* esperado;
    } casos[] = {
        {"PF", tiPessoaFisica, "12345678909", "CPF: 123.456.789-09"},
        {"PJ", tiPessoaJuridica, "11222333000181", "CNPJ: 11.222.333/0001-81"},
        {"outro", tiOutro, "ABC-123", "ABC-123"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        t.Sacado.TipoInscricao = c.tipo;
        t.Sacado.NumeroCPFCGC = c.numero;
        // The guarantor gets the same kind and number as the payer, so one expected text checks
        // both. Naming one also brings up the caption that is empty for a title without a
        // guarantor.
        t.SacadoAvalista.Nome = "Avalista da Silva";
        t.SacadoAvalista.TipoInscricao = c.tipo;
        t.SacadoAvalista.NumeroCPFCGC = c.numero;
        auto l = t.PrepararLayout();
        for (const char* s : {"", "3"}) {
            EXPECT_EQ(Texto(*l, std::string("txtSacadoCPFCGC") + s), c.esperado);
            EXPECT_EQ(Texto(*l, std::string("txtSacadoAvalistaCPFCGC") + s), c.esperado);
            EXPECT_EQ(Texto(*l, std::string("txtSacadoAvalistaNome") + s), "AVALISTA DA SILVA");
            EXPECT_EQ(Texto(*l, std::string("lblSacadoAvalista") + s), "Sacador / Avalista ");
        }
    }
    TBolTitulo t;
    Preencher(t, ContaDo("237"));
    // Clears the one-line address and leaves the separate fields filled, which shows that the
    // printed address depends on this text alone.
    t.Cedente.EnderecoCedente.clear();
    auto l = t.PrepararLayout();
    EXPECT_EQ(Texto(*l, "txtSacadoNome3"), "AÇOUGUE SÃO JOÃO");
    EXPECT_EQ(Texto(*l, "txtSacadoRuaNumeroComplemento3"), "AVENIDA PAULISTA, 1000   SALA 5");
    // Here the payer's postcode is printed with a dash, 01310-100, though it was set as 01310100.
    EXPECT_EQ(Texto(*l, "txtSacadoCEPBairroCidadeEstado3"), "01310-100    BELA VISTA    SÃO PAULO    SP");
    // no guarantor: no caption; no assignor address: the name moves under the caption
    EXPECT_EQ(Texto(*l, "lblSacadoAvalista3"), "");
    EXPECT_FALSE(l->Componente("txtEnderecoCedente3")->Visible);
    // The expected position goes through the layout's own Px, so both sides are in the same unit;
    // the tolerance covers floating-point rounding.
    EXPECT_NEAR(l->Componente("txtNomeCedente3")->Left, TBoletoLayout::Px(8), 1e-9);
    EXPECT_NEAR(l->Componente("txtNomeCedente3")->Top, TBoletoLayout::Px(72), 1e-9);
}

TEST_F(BolBoletoTest, BankSpecificBoxesAndReceiptHeader) {
    {
        TBolTitulo t;
        Preencher(t, ContaDo("033"));
        auto l = t.PrepararLayout();
        // The account's wallet is 101, but the box shows a fixed abbreviation, so for bank 033 the
        // printed wallet is not the one used in the free field.
        EXPECT_EQ(Texto(*l, "txtCarteira"), "RCR");
        EXPECT_EQ(Texto(*l, "txtCarteira3"), "RCR");
    }
    for (int registrada : {0, 1}) {
        SCOPED_TRACE(registrada);
        TBolTitulo t;
        Preencher(t, ContaDo("341"));
        // Overrides the registration of the account row, so both cases use the same account and
        // differ in nothing else. Unregistered slips of bank 341 must leave the boxes and two of
        // their captions empty even though the amounts are set.
        t.CobrancaRegistrada = registrada;
        t.ValorCobrado = rtl::Currency::FromDouble(1300);
        t.DescontoAbatimento = rtl::Currency::FromDouble(12.5);
        t.ValorOutrosCreditos = rtl::Currency::FromDouble(3);
        auto l = t.PrepararLayout();
        for (const char* s : {"", "3"}) {
            const std::string x = s;
            EXPECT_EQ(Texto(*l, "txtCarteira" + x), registrada ? "110" : "");
            EXPECT_EQ(Texto(*l, "txtValorDescontoAbatimento" + x), registrada ? "12,50" : "");
            EXPECT_EQ(Texto(*l, "txtValorCobrado" + x), registrada ? "1.300,00" : "");
            // The other credits of 3,00 are printed in this second box for interest and fines, so
            // a change to ValorOutrosCreditos shows up here.
            EXPECT_EQ(Texto(*l, "txtValorMoraMultaB" + x), registrada ? "3,00" : "");
            EXPECT_EQ(Texto(*l, "lblOutrasDeducoes" + x), registrada ? "(-) Outras Deduções" : "");
            EXPECT_EQ(Texto(*l, "lblOutrosAcrescimos" + x), registrada ? "(+) Outros Acréscimos" : "");
        }
    }
    for (const char* recibo : {"1", "0"}) {
        SCOPED_TRACE(recibo);
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        // A text flag, not a boolean. With 1 the payer's receipt carries the typeable line under
        // its own heading; with 0 both are empty and the older heading is visible again.
        t.Cedente.LinhaDigitavelRecibPagador = recibo;
        auto l = t.PrepararLayout();
        const bool linha = std::string(recibo) == "1";
        // The text and the visibility are checked separately: hiding the label isn't enough, its
        // content must be empty too.
        EXPECT_EQ(Texto(*l, "txtLinhaDigitavel"), linha ? t.CodigoBarra().LinhaDigitavel() : "");
        EXPECT_EQ(l->Componente("txtLinhaDigitavel")->Visible, linha);
        EXPECT_EQ(Texto(*l, "lblReciboPagador"), linha ? "Recibo Pagador" : "");
        EXPECT_EQ(l->Componente("lblReciboSacado")->Visible, !linha);
    }
}

TEST_F(BolBoletoTest, OtherLayoutsDifferences) {
    {
        TBolTitulo t;
        Preencher(t, ContaDo("104"));
        auto l = t.PrepararLayout();
        EXPECT_EQ(Texto(*l, "txtLinhaDigitavel4"), t.CodigoBarra().LinhaDigitavel());
        EXPECT_EQ(Texto(*l, "txtCodigoBanco3"), "104-0");
        EXPECT_EQ(Texto(*l, "lblLocalPagamento3"), "Local de Pagamento");
        // An empty text here means that the component exists without a caption. The layout for
        // bank 021 has no such component at all, which is why it is checked with Componente
        // further down.
        EXPECT_EQ(Texto(*l, "txtNomeBanco3"), "");
        EXPECT_EQ(Texto(*l, "lblInstrucoes"), "Instruções (Texto de Responsabilidade do Beneficiário)");
        // This layout has no CIP box, so code that fills the common fields has to cope with a name
        // that isn't found.
        EXPECT_EQ(l->Componente("txtCIP"), nullptr);
        EXPECT_NE(l->Memo("QRMemo1"), nullptr);
    }
    {
        TBolTitulo t;
        Preencher(t, ContaDo("021"));
        t.Cedente.ContaBancaria.BancoCorrespondente = "707";
        auto l = t.PrepararLayout();
        EXPECT_EQ(Texto(*l, "txtChaveASBACE3"), "CHAVE ASBACE: " + t.ChaveASBACE);
        // Without this check the line above would also pass with an empty key, since both sides
        // would then hold just the caption.
        EXPECT_EQ(t.ChaveASBACE.size(), 25u);
        for (const char* s : {"", "3"})
            EXPECT_EQ(Texto(*l, std::string("txtNomeCedente") + s), "FRIGORÍFICO EXEMPLO LTDA / BANCO DAYCOVAL S.A");
        EXPECT_EQ(l->Componente("txtNomeBanco3"), nullptr);
    }
    {
        TBolTitulo t;
        Preencher(t, ContaDo("399", 0));
        // Set by hand because Preencher doesn't fill the instalment, and this layout prints it in
        // a box of its own.
        t.Parcela = "02";
        auto l = t.PrepararLayout();
        EXPECT_EQ(l->Report.ReportTitle, "Cobrança - 000123-1 - " + t.Cedente.ContaBancaria.Banco.Nome() +
                                             " - Sacado: Açougue São João");
        EXPECT_EQ(Texto(*l, "txtParcela3"), "02");
        // Our number is printed as given, without its check digit. The assignor box likewise holds
        // just the code, as this account has no branch.
        EXPECT_EQ(Texto(*l, "txtNossoNumero3"), "1234567890123456");
        EXPECT_EQ(Texto(*l, "txtAgenciaCodigoCedente3"), "1234567");
        EXPECT_EQ(Texto(*l, "txtEspecieMoeda3"), "REAL");
        EXPECT_EQ(Texto(*l, "txtAceite3"), "");
        EXPECT_EQ(Texto(*l, "txtCodigoBaixa3"), "");
        // In this layout the CNPJ follows the name directly, with no space between them. The
        // expected text keeps that exactly.
        EXPECT_EQ(Texto(*l, "txtNomeCedente3"), "FRIGORÍFICO EXEMPLO LTDACNPJ: 11222333000181");
        EXPECT_EQ(Texto(*l, "lblLocalPagamento3"), "Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
        EXPECT_FALSE(l->Imagem("imgNomeBanco03")->Picture.empty());
        // Two image components share the place for the logo; the one that belongs to another bank
        // must be emptied, or both would be drawn.
        EXPECT_TRUE(l->Imagem("imgNomeBancoReal3")->Picture.empty());
    }
}

// ---- output ----

TEST_F(BolBoletoTest, OperationsOfGerarPDF) {
    // Lives for the whole test, so its log goes on growing through the blocks below. The first two
    // expect it empty, and the printing cases compare with the count taken just before.
    LpFalso lp;
    {
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        const std::string caminho = Gerar(t, "X");
        EXPECT_TRUE(fs::exists(caminho));
        EXPECT_EQ(fs::path(caminho).parent_path(), fs::path(PastaTemporaria()));
        EXPECT_TRUE(lp.Trabalhos().empty());
    }
    {
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        std::string legenda;
        // The answer to the preview has to be in place before GerarPDF opens it, since a modal
        // form holds up the call until it is closed. The caption is copied out because the form is
        // looked at only inside this function.
        script_.Modal("F_Preview", [&](ui::TFormDriver& d) {
            legenda = d.Form().Caption();
            EXPECT_EQ(static_cast<TF_Preview&>(d.Form()).PageCount(), 1);
            EXPECT_EQ(static_cast<TF_Preview&>(d.Form()).ZoomPercent(), -1);  // whole page
            d.Click("B_Sair");
        });
        Gerar(t, "V");
        // Fails if the preview never opened; without it the checks inside the function would
        // simply not have run.
        script_.Verify();
        EXPECT_EQ(legenda, " Cobrança - 000123-1  " + t.Cedente.ContaBancaria.Banco.Nome() + " - Sacado: Açougue São João");
        EXPECT_TRUE(lp.Trabalhos().empty());
    }
    struct Caso {
        // Origin A goes to the default printer even when a PDF printer is installed. B and X look
        // for a printer with pdf in its name, ignoring case.
        const char* origem;
        std::vector<std::string> impressoras;
        // What lp should get in front of the path. An empty text means no -d option, hence the
        // default printer. With two PDF printers the first in the list wins: meu pdf, not Outro
        // PDF.
        const char* destino;
    } casos[] = {
        {"B", {"HP LaserJet", "Cups-PDF"}, "-d Cups-PDF"},
        {"A", {"HP LaserJet", "Cups-PDF"}, ""},
        {"B", {"HP LaserJet"}, ""},
        {"X", {"laser", "meu pdf", "Outro PDF"}, "-d meu pdf"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem + std::string(" ") + c.destino);
        print::SetInstalledPrintersForTesting(c.impressoras);
        TBolTitulo t;
        Preencher(t, ContaDo("237"));
        // The number of jobs so far. Asking for exactly one more catches both a missing job and
        // one sent twice.
        const auto antes = lp.Trabalhos().size();
        const std::string caminho = Gerar(t, "I", c.origem);
        const auto trabalhos = lp.Trabalhos();
        ASSERT_EQ(trabalhos.size(), antes + 1);
        // The double dash ends lp's options, so a path can't be taken for one. It is expected with
        // and without a printer name.
        const std::string esperado = *c.destino ? std::string(c.destino) + " -- " + caminho : "-- " + caminho;
        EXPECT_EQ(trabalhos.back(), esperado);
    }
}

TEST_F(BolBoletoTest, PrintAndPreviewOnTheLayoutsPrinter) {
    LpFalso lp;
    TBolTitulo t;
    Preencher(t, ContaDo("104"));
    t.Imprimir();
    ASSERT_EQ(lp.Trabalhos().size(), 1u);
    // rfind with position 0 tests for a prefix. The job begins with the double dash, so no printer
    // was named; the path after it isn't compared, as Imprimir doesn't return it.
    EXPECT_EQ(lp.Trabalhos()[0].rfind("-- ", 0), 0u) << lp.Trabalhos()[0];
    script_.Modal("F_Preview", [&](ui::TFormDriver& d) { d.Click("B_Sair"); });
    t.Visualizar();
    script_.Verify();
}

TEST_F(BolBoletoTest, FileNameStaysInThePrivateFolderAndNeverOverwrites) {
    // The owner may read, write and enter the folder, and nobody else may do anything. Slips hold
    // names and amounts, so other users of the machine must not be able to list or open them.
    EXPECT_EQ(fs::status(PastaTemporaria()).permissions() & fs::perms::all, fs::perms::owner_all);
    TBolTitulo t;
    Preencher(t, ContaDo("237"));
    // Slashes and a tab in the document number would break a file name. The slashes become dashes,
    // so the dots that remain can't lead to another folder.
    t.NumeroDocumento = "12/../../x\t";
    const std::string nome = t.NomeArquivoPDF();
    EXPECT_EQ(nome.rfind("Tit212-..-..-x-", 0), 0u) << nome;
    EXPECT_TRUE(nome.ends_with(".pdf"));
    // Three calls for one unchanged title ask for the same name within moments, which is when an
    // existing file could be overwritten.
    const std::string primeiro = Gerar(t);
    const std::string segundo = Gerar(t);
    const std::string terceiro = Gerar(t);
    for (const std::string& c : {primeiro, segundo, terceiro}) {
        EXPECT_EQ(fs::path(c).parent_path(), fs::path(PastaTemporaria())) << c;
        EXPECT_NE(fs::path(c).filename().string().find("12-..-..-x"), std::string::npos) << c;
    }
    EXPECT_NE(primeiro, segundo);
    EXPECT_NE(segundo, terceiro);
    // Kept to compare at the end: the first file must still have this size after all the later
    // calls.
    const auto tamanho = fs::file_size(primeiro);
    // the first file is intact and readable after the later ones
    EXPECT_GT(tamanho, 1000u);
    EXPECT_NE(Comando("pdfinfo " + Quoted(primeiro)).find("Pages:"), std::string::npos);
    // a link planted under the name the next call takes is never followed
    TBolTitulo u;
    Preencher(u, ContaDo("237"));
    // The same document number makes this title compete for the names the first one used.
    u.NumeroDocumento = t.NumeroDocumento;
    const std::string alvo = ArquivoTemporario("alvo-", ".txt");
    criados_.push_back(alvo);
    const std::string armadilha = PastaTemporaria() + "/" + u.NomeArquivoPDF();
    // symlink_status looks at the link itself, so a name taken by a link counts as taken. If the
    // name is already in use, that existing entry serves the test just as well and no link is
    // made.
    if (!fs::exists(fs::symlink_status(armadilha))) {
        fs::create_symlink(alvo, armadilha);
        criados_.push_back(armadilha);
    }
    const std::string quarto = Gerar(u);
    EXPECT_NE(quarto, armadilha);
    // The target was created empty, so any byte in it would mean that the PDF had been written
    // through the link.
    EXPECT_EQ(fs::file_size(alvo), 0u);
    EXPECT_EQ(fs::file_size(primeiro), tamanho);
    // no temporary file stays behind
    for (const std::string& f : Arquivos()) EXPECT_FALSE(f.ends_with(".part")) << f;
}

TEST_F(BolBoletoTest, TwoPagesBothA4) {
    TBolTitulo t;
    Preencher(t, ContaDo("237"));
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    const std::string caminho = Gerar(t);
    // The page range makes pdfinfo give a size for each page, not just for the first. The spaces
    // in the expected texts are those of its output.
    const std::string info = Comando("pdfinfo -f 1 -l 2 " + Quoted(caminho));
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // A4 is 210 x 297 mm, and at 72 points to 25.4 mm that is 595.276 x 841.89 points. Both pages
    // are checked because a page size could be set on the first alone.
    EXPECT_NE(info.find("Page    1 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  595.276 x 841.89 pts (A4)"), std::string::npos) << info;
}

TEST_F(BolBoletoTest, PicturesOfThePageAndOfTheCompensationSlip) {
    auto soPretoEBranco = [](const print::TRaster& r) {
        for (int y = 0; y < r.Height; ++y)
            for (int x = 0; x < r.Width; ++x) {
                uint32_t p;
                // Copying the four bytes avoids reading them through a pointer of another type. A
                // row starts at y * Stride, which may be more than Width * 4. The mask drops the
                // top byte, so just the colour is compared with black and white.
                std::memcpy(&p, &r.Pixels[static_cast<size_t>(y) * r.Stride + x * 4], 4);
                if ((p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF) return false;
            }
        return true;
    };
    TBolTitulo t;
    Preencher(t, ContaDo("399", 0));  // the pictures are always TBoleto
    t.ImprimeFichaRegistro = tSim;
    const print::TRaster pagina = t.ImagemBoleto();
    // A4 at 96 pixels to the inch: 210 / 25.4 * 96 = 793.7, rounded to 794, and 297 / 25.4 * 96 =
    // 1122.5, rounded to 1123.
    EXPECT_EQ(pagina.Width, 794);
    EXPECT_EQ(pagina.Height, 1123);
    EXPECT_TRUE(soPretoEBranco(pagina));
    const print::TRaster ficha = t.ImagemFichaCompensacao();
    EXPECT_EQ(ficha.Width, 794);
    // The width stays that of the page, since the cut is made by height alone: it runs from the
    // top of the compensation slip to the foot of the page.
    EXPECT_EQ(ficha.Height, 404);
    EXPECT_TRUE(soPretoEBranco(ficha));

    // without the registration slip the cut follows the slip to its own top
    t.ImprimeFichaRegistro = tNao;
    // A second layout, generated just to learn where the slip lands, because
    // ImagemFichaCompensacao returns the picture and not the position.
    auto layout = t.PrepararLayoutImagem();
    layout->Report.Generate();
    const int topo = static_cast<int>(std::lround(layout->bandDetalhe.PrintedTop * 96.0 / 25.4));
    // PrintedTop is in millimetres from the top of the paper, so the 5 mm margin, 18.9 pixels
    // here, is part of it.
    EXPECT_EQ(topo, static_cast<int>(std::lround((5 + TBoletoLayout::Px(367)) * 96.0 / 25.4)));
    const print::TRaster menor = t.ImagemFichaCompensacao();
    EXPECT_EQ(menor.Width, 794);
    // The cut starts one pixel row above the rounded top, which keeps the slip's upper edge in the
    // picture; hence the 1 added to the rows that are left.
    EXPECT_EQ(menor.Height, 1123 - topo + 1);
}

// ---- read-back: what a bank reads from the PDF is the engine's code ----

using conferencia::Mod10;
using conferencia::Mod11Geral;

// The 44 digits the bars stand for: pairs of five elements each, bars
// carrying the first digit and spaces the second.
std::string DecodificarBarras(const std::vector<print::TRectOp>& barras) {
    // Fewer than four bars can't hold even the start and stop patterns. It also keeps min_element
    // from returning the end of an empty list, which must not be read.
    if (barras.size() < 4) return "";
    // The narrowest bar is the unit of measure, so the decoder works at any scale. An element
    // wider than twice that unit counts as wide.
    const double estreita = std::min_element(barras.begin(), barras.end(), [](auto& a, auto& b) {
                                return a.Width < b.Width;
                            })->Width;
    std::vector<int> barrasLargas, espacosLargos;
    for (size_t i = 0; i < barras.size(); ++i) {
        barrasLargas.push_back(barras[i].Width > estreita * 2 ? 1 : 0);
        if (i + 1 < barras.size()) {
            // A space has no object of its own; it is the gap between the right edge of a bar and
            // the left edge of the next. There is one space fewer than there are bars.
            const double espaco = barras[i + 1].Left - (barras[i].Left + barras[i].Width);
            espacosLargos.push_back(espaco > estreita * 2 ? 1 : 0);
        }
    }
    // The Interleaved 2 of 5 patterns for 0 to 9, with 1 for a wide element. Each has exactly two
    // wide elements out of five, so one misread width matches no digit.
    static const char* const kDigitos[] = {"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};
    auto digito = [&](const std::string& w) {
        for (int d = 0; d < 10; ++d)
            if (w == kDigitos[d]) return static_cast<char>('0' + d);
        // A pattern that isn't in the table gives a question mark. The result keeps its length and
        // the comparison shows which digit failed.
        return '?';
    };
    // two bars of the start, five bars a pair of digits, two bars of the stop
    std::string out;
    // The 44 digits are 22 pairs of five bars, 110 in all, plus two bars at each end: 114. The
    // last pair starts at bar 107, and 107 + 7 = 114 still passes. The fifth space of a pair lies
    // before the next bar, which exists because the stop bars follow.
    for (size_t b = 2; b + 5 + 2 <= barras.size(); b += 5) {
        std::string wb, ws;
        for (size_t k = 0; k < 5; ++k) {
            wb += barrasLargas[b + k] ? '1' : '0';
            ws += espacosLargos[b + k] ? '1' : '0';
        }
        // The bar digit goes out before the space digit. For the pair 23 the bars read 01001 and
        // the spaces between and after them 11000.
        out += digito(wb);
        out += digito(ws);
    }
    return out;
}

TEST_F(BolBoletoTest, ReadBackOfEveryLayout) {
    struct Caso {
        const char* banco;
        int registrada;
        // One case is due after the factor restarted at 1000 on 2025-02-22: 15 March is 21 days
        // later, so its factor is 1021, against 9712 for the others.
        rtl::TDateTime vencimento;
    } casos[] = {
        {"237", 1, rtl::EncodeDate(2024, 5, 10)}, {"341", 1, rtl::EncodeDate(2024, 5, 10)},
        {"104", 1, rtl::EncodeDate(2024, 5, 10)}, {"021", 1, rtl::EncodeDate(2024, 5, 10)},
        {"399", 0, rtl::EncodeDate(2024, 5, 10)}, {"237", 1, rtl::EncodeDate(2025, 3, 15)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + rtl::DateToStr(c.vencimento));
        TBolTitulo t;
        Preencher(t, ContaDo(c.banco, c.registrada));
        t.DataVencimento = c.vencimento;
        // Puts the typeable line on the payer's receipt as well as on the compensation slip. The
        // search below is content with one of them.
        t.Cedente.LinhaDigitavelRecibPagador = "1";
        const TBolCodBar codigo = t.CodigoBarra();
        const std::string caminho = Gerar(t);
        // The option -layout keeps the pieces of a printed line together, and the final dash sends
        // the text to standard output, where Comando picks it up.
        const std::string texto = Comando("pdftotext -layout " + Quoted(caminho) + " -");
        const std::string linha = codigo.LinhaDigitavel();
        ASSERT_NE(texto.find(linha), std::string::npos) << texto;

        std::string d;
        for (char ch : linha)
            if (ch >= '0' && ch <= '9') d += ch;
        // Asserted because fixed positions up to 46 are read below.
        ASSERT_EQ(d.size(), 47u);
        // The first field of the 237 slip due in 2024 is 237912341. Doubling every other digit
        // from the right and adding up the digits gives 37, so the check digit is 40 - 37 = 3. The
        // other two fields have ten digits and follow the same rule.
        EXPECT_EQ(Mod10(d.substr(0, 9)), d[9] - '0');
        EXPECT_EQ(Mod10(d.substr(10, 10)), d[20] - '0');
        EXPECT_EQ(Mod10(d.substr(21, 10)), d[31] - '0');
        const std::string reconstruido = d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + d.substr(4, 5) +
                                         d.substr(10, 10) + d.substr(21, 10);
        // The general digit stands at position 4 and is worked out over the other 43, so it is cut
        // out before the sum.
        EXPECT_EQ(Mod11Geral(reconstruido.substr(0, 4) + reconstruido.substr(5)), reconstruido[4] - '0');
        EXPECT_EQ(reconstruido, codigo.Codigo);

        // the bars on the compensation slip's page decode to the same digits
        const print::TDocument doc = t.DocumentoBoleto();
        // Stays empty if the page has no bar code. Decoding then gives an empty text, so the final
        // comparison fails and the checks inside the loop can't be skipped unnoticed.
        std::vector<print::TRectOp> barras;
        for (const auto& op : doc.Pages.back().Ops)
            if (auto* b = std::get_if<print::TBarcodeOp>(&op)) {
                barras = print::BarcodeBars(*b);
                // The standard width for a slip's 44 digits is 103 mm. The reading of the PDF
                // starts 3 mm to the left and spans 109 mm, which leaves 3 mm of blank paper on
                // both sides.
                EXPECT_NEAR(print::Interleaved2of5Width(codigo.Codigo), 103.0, 0.01);
                EXPECT_NEAR(b->Height, 13.0, 1e-9);
                // and so do the bars of the PDF itself, drawn as a printer draws them
                EXPECT_EQ(print::testing::DecodePdfBars(caminho, static_cast<int>(doc.Pages.size()), b->Left - 3,
                                                        b->Top + b->Height / 2, 109, b->Narrow),
                          codigo.Codigo);
            }
        EXPECT_EQ(DecodificarBarras(barras), codigo.Codigo);
        // a reader of the file finds nothing to warn of (a merge reads every slip)
        EXPECT_EQ(print::CheckPdf(caminho), "");
    }
}

}  // namespace

namespace {

// Slips of several banks, each bank twice with other numbers, in one PDF:
// the parts the slips repeat are stored once, and every page still reads
// back its own typeable line, amount and payer, and its own bars.
TEST_F(BolBoletoTest, SlipsInOnePdfReadBackEachItsOwnLineAndBars) {
    struct Caso {
        const char* banco;
        const char* documento;
        // In cents, while FromRaw counts in ten-thousandths, so the value is multiplied by 100:
        // 15432 becomes 1543200, which is 154,32. Cases i and i + 3 belong to the same bank, and
        // the checks on shared forms depend on that.
        int64_t centavos;
    } casos[] = {
        {"237", "000101-1", 15'432}, {"341", "000102-1", 2'050}, {"104", "000103-1", 99'999},
        {"237", "000104-1", 16'000}, {"341", "000105-1", 2'051}, {"104", "000106-1", 100'000},
    };
    print::TDocument doc;
    std::vector<TBolCodBar> codigos;
    std::vector<std::string> valores;
    std::vector<print::TBarcodeOp> barras;
    for (const Caso& c : casos) {
        TBolTitulo t;
        Preencher(t, ContaDo(c.banco));
        t.NumeroDocumento = c.documento;
        // Takes the three digits before the dash: 000101-1 gives 101. Each slip thus has its own
        // our number, and with it its own typeable line.
        t.NossoNumero = std::string(c.documento).substr(3, 3);
        t.ValorDocumento = rtl::Currency::FromRaw(c.centavos * 100);
        // Saved for the checks after the loop, because the title is gone at the end of each turn.
        codigos.push_back(t.CodigoBarra());
        print::TDocument slip = t.DocumentoBoleto();
        // One page a slip is what makes page i of the joined document belong to case i. It also
        // allows Pages[0] to be read.
        ASSERT_EQ(slip.Pages.size(), 1u);
        // The bar code is copied before the page is moved into doc; afterwards the page in slip no
        // longer has its operations.
        for (const auto& op : slip.Pages[0].Ops)
            if (auto* b = std::get_if<print::TBarcodeOp>(&op)) barras.push_back(*b);
        doc.Pages.push_back(std::move(slip.Pages[0]));
    }
    // One bar code for each slip, so barras[i] matches casos[i] in the page checks below.
    ASSERT_EQ(barras.size(), std::size(casos));
    print::testing::TempDir pasta;
    const std::string caminho = pasta.File("boletos.pdf");
    print::SavePdf(doc, caminho);
    // a bank's slips share one form, and no other bank's slips share it
    std::vector<const print::TPage*> paginas;
    // These pointers go into doc.Pages, so no page may be added to it from here on: growing the
    // vector would move the pages.
    for (const print::TPage& p : doc.Pages) paginas.push_back(&p);
    // The result must be kept while the test compares forms, since the pointers gathered from it
    // refer to pages its form operations hold.
    const std::vector<print::TPage> desenhadas = print::WithSharedParts(paginas);
    std::vector<const print::TPage*> formas;
    for (const print::TPage& p : desenhadas) {
        // The repeated part comes first on a page and the slip's own data is drawn after it. The
        // assertion guards the std::get on the next line.
        ASSERT_TRUE(std::holds_alternative<print::TFormOp>(p.Ops.at(0)));
        formas.push_back(std::get<print::TFormOp>(p.Ops[0]).Form.get());
    }
    // Compares addresses, not contents: two equal copies would fail, because the aim is to store
    // the repeated part once. Pages 0 and 3 are both bank 237.
    EXPECT_EQ(formas[0], formas[3]);
    EXPECT_EQ(formas[1], formas[4]);
    EXPECT_EQ(formas[2], formas[5]);
    EXPECT_NE(formas[0], formas[1]);
    EXPECT_NE(formas[1], formas[2]);
    // The fixed caption has moved into the form, so the page's own operations need not hold it.
    // The loop below then looks for it in the text of each PDF page.
    EXPECT_NE(print::PageText(*formas[0]).find("Local de Pagamento"), std::string::npos);
    const char* const valoresEsperados[] = {"154,32", "20,50", "999,99", "160,00", "20,51", "1.000,00"};
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(std::string(casos[i].banco) + " " + casos[i].documento);
        // Cases count from 0 and PDF pages from 1. The same number as first and last page limits
        // the text to one slip, so a neighbour's line or amount can't satisfy a check.
        const std::string pagina = std::to_string(i + 1);
        const std::string texto =
            Comando("pdftotext -layout -f " + pagina + " -l " + pagina + " " + Quoted(caminho) + " -");
        EXPECT_NE(texto.find(codigos[i].LinhaDigitavel()), std::string::npos) << texto;
        EXPECT_NE(texto.find(casos[i].documento), std::string::npos) << texto;
        EXPECT_NE(texto.find(valoresEsperados[i]), std::string::npos) << texto;
        EXPECT_NE(texto.find("Local de Pagamento"), std::string::npos) << texto;
        const print::TBarcodeOp& b = barras[i];
        // Measures the bars drawn on this page at the place noted for this slip. Sharing a form
        // must not give two slips of one bank the same bars.
        EXPECT_EQ(print::testing::DecodePdfBars(caminho, static_cast<int>(i + 1), b.Left - 3, b.Top + b.Height / 2, 109,
                                                b.Narrow),
                  codigos[i].Codigo);
    }
    // An empty answer means there was nothing to report about the file, here after six slips have
    // been joined with shared forms.
    EXPECT_EQ(print::CheckPdf(caminho), "");
}

}  // namespace
