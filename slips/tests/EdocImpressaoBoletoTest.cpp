// The slip run on the demo database: slips of every demo bank with a
// typeable line a bank accepts, stored with their PDF and the title's line;
// refusals, reuse of stored slips, the value options, the credit-bureau item;
// the stored slips written out, opened and merged; the field mapping, the
// instruction texts and the our-number range warning.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/db/engine/Connection.h"
#include "platform/print/QpdfMerge.h"
#include "platform/print/tests/BarcodeReader.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_FaixaNossoNumero.h"
#include "slips/engine/tests/ConferenciaBoleto.h"

namespace {

// The run with the desktop and the e-mail recorded instead of done.
class Boletos : public TF_eDocImpressaoBoleto {
public:
    // The paths are kept in call order, so a test can tell which way the file went and how often.
    std::vector<std::string> abertos, impressos;
    std::vector<double> notificados;
    // Recorded before the inherited method runs, so a notification that fails there is still
    // listed. The inherited work is done as usual.
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho, bool Enviar) override {
        notificados.push_back(SequencialTitulo);
        return TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(SequencialTitulo, Caminho, Enviar);
    }

protected:
    // The answer depends on the file being on disk at this moment, so a run that asks for a file
    // it never wrote is told that opening failed.
    bool AbreArquivoBoleto(const std::string& c) override {
        abertos.push_back(c);
        return std::filesystem::exists(c);
    }
    bool ImprimeArquivoBoleto(const std::string& c) override {
        impressos.push_back(c);
        return std::filesystem::exists(c);
    }
};

// The typeable line is stored with punctuation; the positions used in these tests count digits
// only.
std::string Digitos(const std::string& s) {
    std::string d;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

using conferencia::Mod10;
using conferencia::Mod11Geral;

// A typeable line checked the way a bank's cashier checks it: the three
// field digits, and the general digit of the bar code rebuilt from the line.
void ConfereLinha(const std::string& linha) {
    // A wrong length ends this helper, since the cuts below need all 47 digits. It does not end
    // the calling test, which carries on with its own checks.
    ASSERT_EQ(linha.size(), 47u) << linha;
    // Each field is followed by its own check digit: digits 0 to 8 by digit 9, 10 to 19 by digit
    // 20, and 21 to 30 by digit 31, counted from 0.
    EXPECT_EQ(Mod10(linha.substr(0, 9)), linha[9] - '0') << linha;
    EXPECT_EQ(Mod10(linha.substr(10, 10)), linha[20] - '0') << linha;
    EXPECT_EQ(Mod10(linha.substr(21, 10)), linha[31] - '0') << linha;
    // The bar code has its 44 digits in another order: bank and currency (4), general digit (1),
    // due factor and value (14), then the free field from the three parts (5, 10 and 10) without
    // their check digits.
    const std::string barra = linha.substr(0, 4) + linha.substr(32, 1) + linha.substr(33, 14) + linha.substr(4, 5) +
                              linha.substr(10, 10) + linha.substr(21, 10);
    // The general digit is the fifth of the bar code and is left out of its own calculation.
    EXPECT_EQ(Mod11Geral(barra.substr(0, 4) + barra.substr(5)), barra[4] - '0') << linha;
}

class EdocImpressaoBoletoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The account of the Itaú titles warns only where a test asks it to.
        Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET FLAG_MENSAGEM = 0 WHERE SEQUENCIAL_CONTA_CORRENTE = 101");
    }
    void TearDown() override { rtl::SetClock(nullptr); }

    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return banco_.Valor(sql, p); }
    int Conta(const std::string& sql, const std::vector<rtl::Variant>& p = {}) {
        return static_cast<int>(Valor(sql, p).AsInt64());
    }
    // Making a slip again adds a row and keeps the old one, so a count of 2 means the title was
    // run twice, while a reused slip leaves the count at 1.
    int SlipsDe(double seq) {
        return Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :s",
                     {rtl::Variant(seq)});
    }
    // A title that has not drawn a number yet holds "." here, which the refusal tests use to prove
    // that no number was spent.
    std::string NossoNumero(double seq) {
        return Valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :s",
                     {rtl::Variant(seq)})
            .AsString();
    }
    static void Seleciona(const std::vector<double>& titulos) {
        // GerarBoleto is not handed the titles; it finds them in list 10. Clearing the list first
        // keeps the titles of an earlier run out of this one.
        LimpaClausulaIn(10);
        for (double t : titulos) InsereClausulaIn(10, rtl::Variant(t));
    }
    // In title-screen mode a refusal arrives as an exception with its text, not as a message box.
    // Imprimir at 0 has the merged file opened, where 1 has it printed.
    std::unique_ptr<Boletos> Novo() {
        auto f = std::make_unique<Boletos>();
        f->ImpressaoBoletoPelaTelaTituloReceber = true;
        f->Imprimir = 0;
        return f;
    }
    // The defaults make a new slip at the title's own value. The base date is fixed so that
    // results do not depend on the day the tests run.
    bool Gera(Boletos& f, const std::vector<double>& titulos, bool regerar = true, const std::string& op = "I",
              int opcao = 0, rtl::TDateTime data = rtl::EncodeDate(2026, 12, 18), bool somenteLinha = false) {
        Seleciona(titulos);
        return f.GerarBoleto("M", op, opcao, data, "", regerar, false, somenteLinha);
    }

    // scope_ refers to script_, so script_ has to be declared first and destroyed last.
    testes::BancoTeste banco_{"JOAO", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

TEST_F(EdocImpressaoBoletoTest, SlipsOfEveryDemoBankAreStoredWithALineTheBankAccepts) {
    // fatorValor is a factor of 4 digits and a value of 10 digits in cents: for title 33001, 1706
    // and 0000158040, which is 1580.40.
    struct Caso {
        double titulo;
        const char* bancoMotor;
        const char* carteira;
        const char* nossoNumero;
        const char* inicioLinha;  // bank, currency
        const char* fatorValor;   // due factor and value, positions 34-47
    } casos[] = {
        {33001, "001", "17", "12345670000001001", "0019", "17060000158040"},
        {33002, "033", "101", "2001", "0339", "17130000220000"},
        {33003, "104", "RG", "14000000000000001", "1049", "17200000074590"},
        {33004, "237", "09", "5001", "2379", "17270000312000"},
        {33005, "341", "109", "97", "3419", "17340000098000"},
        {33006, "399", "CSB", "2001", "3999", "17410000125000"},
        {33007, "237", "19", "301", "2379", "17480000064000"},
        {33008, "756", "1", "2001", "7569", "17550000041575"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        auto f = Novo();
        ASSERT_TRUE(Gera(*f, {c.titulo}));
        // Title 33007 is the case where the bank on the slip differs from the bank of the title:
        // 741 is printed as 237, with a wallet of its own.
        EXPECT_EQ(f->bolBoleto->Cedente.ContaBancaria.Banco.Codigo(), c.bancoMotor);
        EXPECT_EQ(f->bolBoleto->Carteira, c.carteira);
        EXPECT_EQ(NossoNumero(c.titulo), c.nossoNumero);
        EXPECT_EQ(SlipsDe(c.titulo), 1);
        const std::string gravada = Valor("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER "
                                          "WHERE SEQUENCIAL_TITULO_RECEBER = :s", {rtl::Variant(c.titulo)}).AsString();
        // The title must keep the line exactly as the run produced it, punctuation included; only
        // afterwards is it reduced to digits for the position checks.
        EXPECT_EQ(gravada, f->LinhaDigitavelBoleto);
        const std::string linha = Digitos(gravada);
        EXPECT_EQ(linha.substr(0, 4), c.inicioLinha);
        EXPECT_EQ(linha.substr(33), c.fatorValor);
        ConfereLinha(linha);
        // The stored PDF is a PDF and carries the title's value; the merged file was opened.
        const rtl::Variant pdf = Valor("SELECT BOLETO_IMPRESSO FROM KORVA_FIN.TITULO_RECEBER_BOLETO "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :s", {rtl::Variant(c.titulo)});
        ASSERT_FALSE(pdf.IsNull());
        EXPECT_EQ(std::string(pdf.AsBlob().begin(), pdf.AsBlob().begin() + 5), "%PDF-");
        // A single slip goes through the merge too, so the opened file is the merged one and not
        // the slip's own.
        ASSERT_EQ(f->abertos.size(), 1u);
        EXPECT_EQ(std::filesystem::path(f->abertos[0]).filename(), "Merge.pdf");
    }
}

// Every bank the engine knows has a demo title on its collection account,
// with a homologation row: its slip, made by the run on the demo database as
// it stands, carries a typeable line a bank's cashier accepts, and the bars
// drawn in the stored PDF read back as the bar code that line stands for.
TEST_F(EdocImpressaoBoletoTest, TheDemoSlipOfEveryBankReadsBackFromItsPdf) {
    struct Caso {
        double titulo;
        const char* banco;  // the bank on the slip (741 is printed through 237's rules)
    } casos[] = {
        {33001, "001"}, {33002, "033"}, {33003, "104"}, {33004, "237"}, {33005, "341"}, {33006, "399"},
        {33007, "237"}, {33008, "756"}, {9401, "004"},  {9402, "021"},  {9403, "094"},  {9404, "212"},
        {9405, "224"},  {9406, "246"},  {9407, "275"},  {9408, "329"},  {9409, "347"},  {9410, "356"},
        {9411, "409"},  {9412, "422"},  {9413, "453"},  {9414, "457"},  {9415, "479"},  {9416, "604"},
        {9417, "643"},  {9418, "653"},  {9419, "707"},  {9420, "745"},  {9421, "748"},
    };
    // Titles 33004 and 33007 both print as 237, so the 29 titles give 28 different banks; a set
    // counts that one once.
    std::set<std::string> bancos;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        // the account and species the list's "&Boleto" asks a homologation row for
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T JOIN KORVA_FIN.HOMOLOGACAO_BOLETO H "
                        "ON H.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE "
                        "AND H.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA WHERE T.SEQUENCIAL_TITULO_RECEBER = :s",
                        {rtl::Variant(c.titulo)}),
                  1);
        auto f = Novo();
        ASSERT_TRUE(Gera(*f, {c.titulo}));
        const std::string linha = Digitos(f->LinhaDigitavelBoleto);
        ConfereLinha(linha);
        EXPECT_EQ(linha.substr(0, 3), c.banco);
        bancos.insert(c.banco);
        // The same rearrangement as in ConfereLinha, kept here as the text that the drawn bars
        // must decode to.
        const std::string barras = linha.substr(0, 4) + linha.substr(32, 1) + linha.substr(33, 14) +
                                   linha.substr(4, 5) + linha.substr(10, 10) + linha.substr(21, 10);
        const rtl::Variant pdf = Valor("SELECT BOLETO_IMPRESSO FROM KORVA_FIN.TITULO_RECEBER_BOLETO "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :s", {rtl::Variant(c.titulo)});
        ASSERT_FALSE(pdf.IsNull());
        // The external PDF tools need a path, so the stored bytes are first written to a temporary
        // file. Reading them back from the database also tests what was stored, not what is in
        // memory.
        const std::string arquivo = ArquivoTemporario("boleto-demo-", ".pdf");
        std::ofstream(arquivo, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf.AsBlob().data()), static_cast<std::streamsize>(pdf.AsBlob().size()));
        EXPECT_EQ(print::CheckPdf(arquivo), "");
        // The line is searched for with its punctuation, so the text a person would type from must
        // stand on the page unbroken.
        EXPECT_NE(print::testing::RunCommand("pdftotext -layout '" + arquivo + "' -").find(f->LinhaDigitavelBoleto),
                  std::string::npos);
        // the bars where the slip's layout draws them, on the compensation slip's page
        const print::TDocument doc = f->bolBoleto->DocumentoBoleto();
        int lidas = 0;
        // Only the last page is searched, as the compensation slip is drawn there.
        for (const auto& op : doc.Pages.back().Ops)
            if (const auto* b = std::get_if<print::TBarcodeOp>(&op)) {
                // Reading starts a little to the left of the first bar and runs along the middle
                // of the bars' height, away from their ends.
                EXPECT_EQ(print::testing::DecodePdfBars(arquivo, static_cast<int>(doc.Pages.size()), b->Left - 3,
                                                        b->Top + b->Height / 2, 109, b->Narrow),
                          barras);
                ++lidas;
            }
        // Without this count a slip with no bar code would pass, because the comparison inside the
        // loop would never run.
        EXPECT_EQ(lidas, 1);
        std::filesystem::remove(arquivo);
    }
    EXPECT_EQ(bancos.size(), 28u);  // every bank the engine registers
}

TEST_F(EdocImpressaoBoletoTest, EmptySelectionAndUnapprovedTitleStopTheRun) {
    auto f = Novo();
    // the demo keeps a stored slip of its own
    const auto antes = Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO");
    try {
        Gera(*f, {});
        // If no exception came, this ends the test with a failure; otherwise control has already
        // moved to the handler, where the text is compared.
        FAIL() << "no refusal";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Não há boletos a serem impressos!");
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"), antes);
    // Outside the title screens: an error box and a silent abort.
    f->ImpressaoBoletoPelaTelaTituloReceber = false;
    // The box is scripted before the call, and Verify afterwards checks that it really appeared.
    // EAbort carries no message of its own to show, since the user has already read it.
    script_.Message("Não há boletos a serem impressos!");
    EXPECT_THROW(Gera(*f, {}), rtl::EAbort);
    script_.Verify();
    f->ImpressaoBoletoPelaTelaTituloReceber = true;

    // The first is stored, the run ends at the second, the third is untouched, nothing is merged.
    try {
        // Titles are handled one by one and nothing is taken back: 33004 keeps its slip, 33009 is
        // refused, and 33011 is not reached, so its our-number is still ".".
        Gera(*f, {33004, 33009, 33011});
        FAIL() << "no refusal";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de "
                               "Saída não autorizada!");
    }
    EXPECT_EQ(SlipsDe(33004), 1);
    EXPECT_EQ(SlipsDe(33009), 0);
    EXPECT_EQ(SlipsDe(33011), 0);
    EXPECT_EQ(NossoNumero(33011), ".");
    // The merge comes after the last title, so a run that stops halfway opens nothing, not even
    // the slip it did store.
    EXPECT_TRUE(f->abertos.empty());

    // Only the typeable line: every title goes through.
    auto g = Novo();
    // The last argument asks for the line alone, which skips the authorization check. Slips are
    // stored all the same, so 33004 now has its second.
    ASSERT_TRUE(Gera(*g, {33004, 33009, 33011}, true, "I", 0, rtl::EncodeDate(2026, 12, 18), true));
    EXPECT_EQ(SlipsDe(33004), 2);
    EXPECT_EQ(SlipsDe(33009), 1);
    EXPECT_EQ(SlipsDe(33011), 1);
}

TEST_F(EdocImpressaoBoletoTest, BankAndAccountAreRefusedForEveryTitleBeforeItsOurNumber) {
    // The missing bank is met only at the second title. The first is finished by then, and the
    // second must fail before a number is drawn for it.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 33006");
    auto f = Novo();
    EXPECT_THROW(Gera(*f, {33004, 33006}), rtl::Exception);
    EXPECT_EQ(SlipsDe(33004), 1);
    EXPECT_EQ(NossoNumero(33006), ".");

    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 741, SEQUENCIAL_CONTA_CORRENTE = NULL "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 33006");
    // A title without an account falls back on the default account of its bank, so both have to be
    // empty to reach this refusal.
    Exec("UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE CODIGO_BANCO = 741");
    try {
        Gera(*f, {33006});
        FAIL() << "no refusal";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
    }
    // A number drawn and then not used would leave a gap in the bank's sequence, so the refusal
    // has to come first.
    EXPECT_EQ(NossoNumero(33006), ".");
}

TEST_F(EdocImpressaoBoletoTest, StoredSlipIsReusedSentAgainAndMergedNeverRegenerated) {
    auto f = Novo();
    ASSERT_TRUE(Gera(*f, {33004, 33010}));
    // Read after the first run, so that a later draw for the supplier-finance title would show as
    // a difference.
    const rtl::Variant contador = Valor("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237");

    auto g = Novo();
    // With regeneration off, the stored slip is taken as it is: the count stays at 1, yet the
    // title is notified again and its slip merged and opened.
    ASSERT_TRUE(Gera(*g, {33004}, false, "N"));
    EXPECT_EQ(SlipsDe(33004), 1);
    EXPECT_EQ(g->notificados, std::vector<double>{33004});
    ASSERT_EQ(g->abertos.size(), 1u);  // the stored slip merged and opened

    // A supplier-finance title keeps the slip its bank knows, even when asked to make it again.
    auto h = Novo();
    ASSERT_TRUE(Gera(*h, {33010}, true, "I"));
    EXPECT_EQ(SlipsDe(33010), 1);
    // The slip count alone would miss a number drawn and thrown away; the unchanged counter shows
    // that the kept slip cost none.
    EXPECT_EQ(Valor("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237").AsFloat(), contador.AsFloat());
}

TEST_F(EdocImpressaoBoletoTest, UpdatedValueOptionAndCreditBureauItem) {
    const rtl::TDateTime d = rtl::EncodeDate(2027, 3, 20);
    const double atualizado = Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(33006, :d) FROM DUAL",
                                    {rtl::Variant::FromDate(d)}).AsFloat();
    // The updated value must be above the face value of 1250.00. Otherwise the run could use the
    // plain value and the comparison below would hardly notice.
    ASSERT_GT(atualizado, 1250.0);
    auto f = Novo();
    // Option 2 puts the updated value on the slip and moves the due date to the chosen day.
    ASSERT_TRUE(Gera(*f, {33006}, true, "I", 2, d));
    EXPECT_DOUBLE_EQ(f->bolBoleto->ValorDocumento.ToDouble(), atualizado);
    EXPECT_EQ(f->bolBoleto->DataVencimento, d);
    // Interest and discount are already part of the updated value. Printed again in their own
    // fields, they would be charged or deducted twice.
    EXPECT_DOUBLE_EQ(f->bolBoleto->ValorMoraJuros.ToDouble(), 0);
    EXPECT_DOUBLE_EQ(f->bolBoleto->ValorDesconto.ToDouble(), 0);
    // The expected sentence stops inside a word, at its 70th character.
    EXPECT_EQ(f->LinhasInstrucao[0], "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CA");
    EXPECT_EQ(f->LinhasInstrucao[1], "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_BOLETO FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 33006").AsFloat(),
                     atualizado);

    auto g = Novo();
    // Setting the item's id redirects the results: PDF, typeable line and instructions go to the
    // SERASA_PEFIN_ITEM row, while the title gains neither a slip nor a line.
    g->ID_SERASA_PEFIN_ITEM = 3301;
    ASSERT_TRUE(Gera(*g, {33011}, true, "N"));
    EXPECT_EQ(SlipsDe(33011), 0);
    EXPECT_TRUE(Valor("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 33011").IsNull());
    EXPECT_EQ(Valor("SELECT LINHA_DIGITAVEL FROM KORVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 3301").AsString(),
              g->LinhaDigitavelBoleto);
    // Reading the blob as text is enough here, since only its first five characters are compared.
    EXPECT_EQ(Valor("SELECT BOLETO_IMPRESSO FROM KORVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 3301").AsString().substr(0, 5),
              "%PDF-");
    EXPECT_FALSE(Valor("SELECT LINHA_INSTRUCAO_1 FROM KORVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 3301").IsNull());
}

TEST_F(EdocImpressaoBoletoTest, SlipsAlreadyStoredAreMadeAgainButNotMerged) {
    auto f = Novo();
    ASSERT_TRUE(Gera(*f, {33004, 33006}));
    auto g = Novo();
    // This option leaves titles that already had a slip out of the merge. Both titles have one
    // from the first run, so new slips are stored but there is nothing to open or print.
    g->SetEnviaBoletoApenasSeNaoExistir(1);
    ASSERT_TRUE(Gera(*g, {33004, 33006}));
    EXPECT_EQ(SlipsDe(33004), 2);
    EXPECT_EQ(SlipsDe(33006), 2);
    EXPECT_TRUE(g->abertos.empty());
    EXPECT_TRUE(g->impressos.empty());
}

TEST_F(EdocImpressaoBoletoTest, JulianDueDateOfTheUnregisteredSlips) {
    // The code is the day of the year in three digits and then the last digit of the year. 1 March
    // 2024 is 31 + 29 + 1 = 61, giving "0614", which also covers the leap day; 31 December 2023 is
    // 365 and 3, giving "3653".
    struct Caso {
        int ano, mes, dia;
        const char* juliano;
    } casos[] = {{2024, 3, 1, "0614"}, {2023, 12, 31, "3653"}, {2027, 1, 1, "0017"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.juliano);
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = :d WHERE SEQUENCIAL_TITULO_RECEBER = 33006",
             {rtl::Variant::FromDate(rtl::EncodeDate(c.ano, c.mes, c.dia))});
        // A new form for each date, so the code read below cannot be left over from the case
        // before.
        auto f = Novo();
        ASSERT_TRUE(Gera(*f, {33006}));
        EXPECT_EQ(f->bolBoleto->DataJuliana, c.juliano);
    }
}

TEST_F(EdocImpressaoBoletoTest, StoredSlipsWrittenOutOpenedAndPrinted) {
    auto f = Novo();
    // Stores a slip directly, with a creation time the given number of seconds into 1 December
    // 2026; dates count in days, hence the division by 86400. An empty name is stored as null.
    auto grava = [&](double id, const std::string& nome, const std::string& conteudo, int segundos) {
        Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
             "NOME_ARQUIVO, BOLETO_IMPRESSO, DATA_CRIACAO) VALUES (:i, 33004, :n, :b, :d)",
             {rtl::Variant(id), nome.empty() ? rtl::Variant::Null() : rtl::Variant(nome),
              rtl::Variant::FromBlob(rtl::Blob(conteudo.begin(), conteudo.end())),
              rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 1) + segundos / 86400.0)});
    };
    auto conteudo = [](const std::string& caminho) {
        std::ifstream in(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // A title with no stored slip gives an empty path and a false result, not an exception.
    EXPECT_EQ(f->carregarBoleto(33004), "");
    EXPECT_FALSE(f->ImprimeBoletoGerado(33004, true));

    // Ids and creation times are deliberately out of step: 9003 has the highest id, but 9002 is
    // the newest at 30 seconds, so picking by id would return the wrong file.
    grava(9001, "velho.pdf", "um", 10);
    grava(9002, "novo.pdf", "tres", 30);
    grava(9003, "meio.pdf", "dois", 20);
    std::string caminho = f->carregarBoleto(33004);
    EXPECT_EQ(std::filesystem::path(caminho).filename(), "novo.pdf");
    // The file goes to the temporary folder, whatever the name stored with it says.
    EXPECT_EQ(std::filesystem::path(caminho).parent_path(), std::filesystem::path(PastaTemporaria()));
    EXPECT_EQ(conteudo(caminho), "tres");

    // The stored name is reduced to a plain file name. A slash becomes a hyphen, so "../x.pdf"
    // turns into "..-x.pdf" and cannot lead to another folder; an empty name, "." and ".." give
    // way to the default.
    struct Caso {
        const char* nome;
        const char* esperado;  // empty: the default name
    } casos[] = {{"", ""}, {".", ""}, {"..", ""}, {"../x.pdf", "..-x.pdf"}, {"/etc/passwd", "-etc-passwd"}};
    double id = 9010;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The seconds grow with the id and lie past the 30 used above, so the row just stored is
        // the newest and the one loaded.
        grava(++id, c.nome, "novo", static_cast<int>(id) - 8970);
        caminho = f->carregarBoleto(33004);
        EXPECT_EQ(std::filesystem::path(caminho).parent_path(), std::filesystem::path(PastaTemporaria()));
        const std::string nome = std::filesystem::path(caminho).filename().string();
        if (*c.esperado)
            EXPECT_EQ(nome, c.esperado);
        else
            EXPECT_EQ(nome.rfind("Tit33004", 0), 0u) << nome;
        EXPECT_EQ(conteudo(caminho), "novo");
    }

    // True opens the slip and false prints it. The counts of one each also show that the earlier
    // call, made with no slip stored, opened nothing.
    EXPECT_TRUE(f->ImprimeBoletoGerado(33004, true));
    EXPECT_TRUE(f->ImprimeBoletoGerado(33004, false));
    EXPECT_EQ(f->abertos.size(), 1u);
    EXPECT_EQ(f->impressos.size(), 1u);

    // A user who always views gets the merged file opened although the form prints.
    auto g = Novo();
    // First without an employee row, to show that the form's own setting sends the file to the
    // printer; the same setting is then overruled by the 'V' of the user.
    g->Imprimir = 1;
    ASSERT_TRUE(Gera(*g, {33006}));
    EXPECT_EQ(g->impressos.size(), 1u);
    Exec("INSERT INTO KORVA_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, MODO_EMISSAO_DOCUMENTO_EDOC) "
         "VALUES (9001, 'João', 'JOAO', 'V')");
    auto h = Novo();
    h->Imprimir = 1;
    ASSERT_TRUE(Gera(*h, {33006}));
    EXPECT_EQ(h->abertos.size(), 1u);
    EXPECT_TRUE(h->impressos.empty());
}

TEST_F(EdocImpressaoBoletoTest, FieldMappingRules) {
    // Bank 33: seven characters stay seven digits, eight are written with nine.
    struct Caso {
        // The codes differ by one character, on either side of the length where the padding
        // starts.
        const char* codigo;
        const char* esperado;
    } casos[] = {{"1234567", "1234567"}, {"12345678", "012345678"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        Exec("UPDATE KORVA_FIN.BANCO SET CODIGO_EMPRESA_BANCO = :c WHERE CODIGO_BANCO = 33", {rtl::Variant(c.codigo)});
        // Back to ".", so that the title draws its number anew in each case instead of keeping the
        // one from the case before.
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 33002");
        auto f = Novo();
        try {
            Gera(*f, {33002});
        } catch (const std::exception&) {
            // nine digits do not fit the bank's free field: the mapping is what is looked at
        }
        // The form still holds the mapped fields after a refusal, because the mapping is done
        // before the bar code is built.
        EXPECT_EQ(f->bolBoleto->Cedente.CodigoCedente, c.esperado);
    }

    // Bank 104 with a seven-character beneficiary code.
    Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET CODIGO_CEDENTE = '1234567' WHERE SEQUENCIAL_CONTA_CORRENTE = 3301");
    auto caixa = Novo();
    ASSERT_TRUE(Gera(*caixa, {33003}));
    EXPECT_TRUE(caixa->bolBoleto->Cedente.Cedente7posicoes);

    // 'METODO_C', 200.00 at 0.5 a day: interest 1.00 and the discount as an abatement.
    Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_C', CALCULO_MORA = 'METODO_C'");
    // Both rates are percentages of the value here: 0.5% of 200.00 is 1.00 of interest, and 5% is
    // the 10.00 expected as the abatement.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 200, MORA_DIARIA = 0.5, DESCONTO = 5, "
         "DATA_DESCONTO = TO_DATE('01/03/2027', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_RECEBER = 33006");
    auto c = Novo();
    ASSERT_TRUE(Gera(*c, {33006}));
    EXPECT_DOUBLE_EQ(c->bolBoleto->ValorMoraJuros.ToDouble(), 1.00);
    EXPECT_DOUBLE_EQ(c->bolBoleto->ValorAbatimento.ToDouble(), 10.00);
    // The discount must not appear in its own field as well, or the slip would grant it twice.
    EXPECT_DOUBLE_EQ(c->bolBoleto->ValorDesconto.ToDouble(), 0);

    // A title set to edFatura does not pass it to the next one, whose species names none.
    Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_E'");
    Exec("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET ESPECIE_BOLETO = NULL WHERE ID_ESPECIE_COBRANCA = 4");
    auto fatura = Novo();
    // The order is the point: 33005 sets the invoice kind first, and after the run the form holds
    // the fields of 33010, the last title, where a leftover would show.
    ASSERT_TRUE(Gera(*fatura, {33005, 33010}));  // 33010: bank 237, whose observation leaves out the method lines
    EXPECT_EQ(fatura->bolBoleto->EspecieDocumento, edRecibo);

    // One guarantor does not carry over to the next title of the run.
    auto run = Novo();
    // 33007 has a guarantor and 33008 has none, so name and document must both be cleared between
    // the two.
    ASSERT_TRUE(Gera(*run, {33007, 33008}));
    EXPECT_EQ(run->bolBoleto->SacadoAvalista.Nome, "");
    EXPECT_EQ(run->bolBoleto->SacadoAvalista.NumeroCPFCGC, "");
    auto so741 = Novo();
    // The counterpart: run alone, 33007 does fill in the guarantor, so the empty fields above are
    // not empty merely because nothing ever sets them.
    ASSERT_TRUE(Gera(*so741, {33007}));
    EXPECT_EQ(so741->bolBoleto->SacadoAvalista.NumeroCPFCGC, "11222333000181");
}

TEST_F(EdocImpressaoBoletoTest, GuarantorDocument) {
    // Punctuation is removed and the digits are filled with zeros on the left to 14, so a CPF of
    // 11 digits gets three. A text without digits gives zeros only.
    struct Caso {
        const char* texto;
        const char* esperado;
    } casos[] = {{"12.345.678/0001-95", "12345678000195"},
                 {"abc", "000000000000000"},
                 {"", "000000000000000"},
                 {"123.456.789-09", "00012345678909"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(FormataCpfCnpjAvalista(c.texto), c.esperado);
    }
}

TEST_F(EdocImpressaoBoletoTest, ObservationPlaceholdersAndStoredLines) {
    // The demo observation of bank 237: three sentences with a protest date, the species' fine and the daily interest.
    auto f = Novo();
    ASSERT_TRUE(Gera(*f, {33004}));
    EXPECT_EQ(f->LinhasInstrucao[0], "Protestar em 01/03/2027.");
    EXPECT_EQ(f->LinhasInstrucao[1], "Após o vencimento cobrar multa de 2,00%.");
    EXPECT_EQ(f->LinhasInstrucao[2], "Mora diária de R$ 1,04.");
    // The rows after the last sentence are empty, so no text of a former title can stand under the
    // new one.
    for (int i = 3; i < 8; ++i) EXPECT_EQ(f->LinhasInstrucao[static_cast<size_t>(i)], "");
    // The observation itself keeps its placeholders; only the rows made from it are filled in, so
    // the next title starts from the same template.
    EXPECT_EQ(f->V_ObservacaoBoleto.find("<data protesto>") != std::string::npos, true);
    // The columns count from 1 and the vector from 0, so LINHA_INSTRUCAO_2 holds the row at index
    // 1.
    EXPECT_EQ(Valor("SELECT LINHA_INSTRUCAO_2 FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 33004").AsString(),
              "Após o vencimento cobrar multa de 2,00%.");

    // A row is made from a sentence that ends in a full stop. Text without one gives empty rows,
    // even where it has line breaks.
    const auto vazias = TF_eDocImpressaoBoleto::LinhasDaObservacao("Sem ponto final algum\r\nem lugar nenhum");
    for (const auto& l : vazias) EXPECT_EQ(l, "");

    // With padrao 0 only the amount is put in. With padrao 1 a whole sentence is, but only under
    // opcao 0; otherwise the placeholder just disappears. The flag tells whether the placeholder
    // was present, not whether anything replaced it, hence 1 in the third case.
    struct Caso {
        std::string texto;
        int padrao, opcao;
        double valor;
        std::string esperado;
        int flag;
    } casos[] = {
        {"Abat <valor abatimento>", 0, 0, 1234.5, "Abat 1.234,50", 1},
        {"Abat <valor abatimento>", 1, 0, 10, "Abat  Conceder Abatimento de R$10,00 sobre o Valor do Título", 1},
        {"Abat <valor abatimento>", 1, 1, 10, "Abat ", 1},
        {"Nada", 1, 0, 10, "Nada", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto + " " + std::to_string(c.padrao));
        EXPECT_EQ(f->SubstituiValorAbatimento(c.texto, c.padrao, c.opcao, c.valor), c.esperado);
        EXPECT_EQ(f->ObservacaoValorAbatimento, c.flag);
    }
    // The same rule for the days: padrao 1 writes a full sentence around the number, padrao 0 the
    // bare number.
    EXPECT_EQ(f->SubstituiDiasProtesto("<dias protesto>", 1, 5), "Sujeito a Protesto após 5 dias do Vencimento");
    EXPECT_EQ(f->SubstituiDiasProtesto("<dias protesto>", 0, 5), "5");
    // The first argument works as a switch: empty removes the placeholder, while any text, as "xx"
    // here, leaves it standing.
    EXPECT_EQ(f->SubstituiDataDesconto("", "até <data desconto>"), "até ");
    EXPECT_EQ(f->SubstituiDataDesconto("xx", "até <data desconto>"), "até <data desconto>");
    // Title 33001 yields a client code but no agent, so the second placeholder becomes nothing and
    // the slash stays.
    EXPECT_EQ(f->SubstituiCodigoClienteAgente("<codigo cliente>/<codigo agente>", 33001), "3301/");
    EXPECT_EQ(f->SubstituiNumeroPedido("P <numero pedido>", 33004), "P 88001");
}

TEST_F(EdocImpressaoBoletoTest, BillingMethodLines) {
    // METODO_E marks the slip as an invoice even for 33001, which gets no lines. METODO_B gives 20
    // days up to and including 300.00 and 5 days from 300.01. Its rows of two spaces hold their
    // places, so the last text stays on the eighth row.
    struct Caso {
        const char* metodo;
        double titulo;
        double valor;
        bool fatura;
        std::vector<std::string> linhas;
    } casos[] = {
        {"METODO_E", 33005, 980, true,
         {"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
          "Sujeito a protesto apos 03 dias do vencimento"}},
        {"METODO_E", 33001, 1580.40, true, {}},
        {"METODO_B", 33005, 300.00, false,
         {"  ", "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO", "  ", "C.N.P.J./CEDENTE - 11222333000181", "  ", "  ",
          "  ", "(3302/0) (NF: 0)"}},
        {"METODO_B", 33005, 300.01, false,
         {"  ", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "  ", "C.N.P.J./CEDENTE - 11222333000181", "  ", "  ",
          "  ", "(3302/0) (NF: 0)"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(c.valor));
        Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = :m", {rtl::Variant(c.metodo)});
        // The value is set in each case, because the METODO_B cases change title 33005 and the
        // change would otherwise carry over.
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = :v WHERE SEQUENCIAL_TITULO_RECEBER = :s",
             {rtl::Variant(c.valor), rtl::Variant(c.titulo)});
        auto f = Novo();
        ASSERT_TRUE(Gera(*f, {c.titulo}));
        EXPECT_EQ(f->bolBoleto->EspecieDocumento == edFatura, c.fatura);
        std::vector<std::string> linhas;
        for (int i = 0; i < f->bolBoleto->Instrucoes.Count(); ++i) linhas.push_back(f->bolBoleto->Instrucoes[i]);
        // Whole lists are compared, so an extra row, a missing one or a changed order fails as
        // well.
        EXPECT_EQ(linhas, c.linhas);
    }
}

TEST_F(EdocImpressaoBoletoTest, OurNumberRangeWarning) {
    // The number judged is the next one, ultimo + 1. At 99 with an end of 100 it is the last, so
    // the message comes but the result is false; at 100 it is 101, past the end, and the result is
    // true. At 96 the next is 97 and 3 are left, within the 5 that warn.
    struct Caso {
        const char* tipo;
        double ultimo;
        rtl::Variant fim;
        rtl::Variant resta;
        int flag;
        bool resultado;
        const char* mensagem;  // empty: no message
    } casos[] = {
        {"C", 99, rtl::Variant(100.0), rtl::Variant(5.0), 0, false, "da conta corrente 12345-6 (Itaú cobrança) acabou!"},
        {"C", 100, rtl::Variant(100.0), rtl::Variant(5.0), 0, true, "da conta corrente 12345-6 (Itaú cobrança) acabou!"},
        {"B", 99, rtl::Variant(100.0), rtl::Variant(5.0), 0, false, "A faixa de nosso-número acabou!"},
        {"C", 96, rtl::Variant(100.0), rtl::Variant(5.0), 1, false, "está acabando!!"},
        {"C", 96, rtl::Variant(100.0), rtl::Variant(5.0), 0, false, ""},
        {"C", 96, rtl::Variant(100.0), rtl::Variant::Null(), 1, false, ""},
        {"C", 96, rtl::Variant::Null(), rtl::Variant(5.0), 1, false, ""},
        {"X", 99, rtl::Variant(1.0), rtl::Variant(5.0), 0, false, "acabou!"},  // another kind reads 0: next 1
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.ultimo));
        // Bank and account get the same counter, so the cases differ only by the numbering kind
        // and not by where a number was stored.
        Exec("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = :t, NUMERO_BOLETO = :n WHERE CODIGO_BANCO = 341",
             {rtl::Variant(c.tipo), rtl::Variant(c.ultimo)});
        // The flag controls only the early warning. The message that the range has ended appears
        // with the flag at 0 too.
        Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :n, NOSSO_NUMERO_FIM = :f, QUANTIDADE_RESTA_MSG = :r, "
             "FLAG_MENSAGEM = :g WHERE SEQUENCIAL_CONTA_CORRENTE = 101",
             {rtl::Variant(c.ultimo), c.fim, c.resta, rtl::Variant(c.flag)});
        // Each case has a script of its own, so a window missing in one case cannot be made up for
        // by another.
        ui::TScriptedInteraction script;
        ui::TInteractionScope scope{script};
        std::string mostrada;
        // A window is scripted only where a message is expected; where none is, a window that
        // opened anyway would find no script.
        if (*c.mensagem)
            script.Modal("F_MensagemNossoNumero", [&](ui::TFormDriver& d) {
                auto& form = static_cast<TF_MensagemNossoNumero&>(d.Form());
                mostrada = form.lblMensagem->Caption();
                EXPECT_EQ(form.SeqNumeroConta.AsFloat(), 101);
                // The form is modal, so the script has to close it for the call under test to
                // return.
                d.Click("B_Sair");
            });
        EXPECT_EQ(VerificaFaixaNossoNumero(rtl::Variant(341.0), rtl::Variant(101.0)), c.resultado);
        script.Verify();
        if (*c.mensagem) {
            EXPECT_NE(mostrada.find(c.mensagem), std::string::npos) << mostrada;
            EXPECT_NE(mostrada.find("Entre em contato com o Banco Itaú Unibanco S.A., para obter uma nova faixa."),
                      std::string::npos);
        }
    }
}

TEST_F(EdocImpressaoBoletoTest, SlipDataOfOneTitleWithAndWithoutTheCollectionBlock) {
    // Counts the rows the slip query finds for title 33004, the collection block being the only
    // thing that changes between calls.
    auto linhas = [&](bool cobranca) {
        db::TQuery q("Q_ParametrosPlugBoleto");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(SqlParametrosBoleto(cobranca));
        q.ParamByName("TITULO_RECEBER").SetValue(rtl::Variant(33004.0));
        q.ParamByName("OPCAO_VALOR").SetAsInteger(0);
        q.ParamByName("DATA_BASE").SetValue(rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 18)));
        q.Open();
        return q.RecordCount();
    };
    EXPECT_EQ(linhas(true), 1);
    // After the change of species the version with the collection block loses the title, while the
    // version without it still finds it.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 33004");
    EXPECT_EQ(linhas(true), 0);
    EXPECT_EQ(linhas(false), 1);
}

TEST_F(EdocImpressaoBoletoTest, InvoiceRunSelectsTheInvoicesTitlesInInvoiceOrder) {
    // Two invoices: 10235 for titles 33006 and 33004, 10234 for 33008 (the client of 33008 is left out of the invoicing run's slips).
    Exec("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (33006, 6402)");
    Exec("UPDATE KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER SET SEQUENCIAL_NOTA_SAIDA = 6402 WHERE SEQUENCIAL_TITULO_RECEBER = 33004");
    Exec("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (33008, 6401)");
    Exec("UPDATE KORVA_FIN.CLIENTE SET NAO_EMITE_BOLETO_FATURAMENTO = 1 WHERE CODIGO_CLIENTE = 3302");
    // List 9 holds invoices, where list 10 holds titles; the run looks up the titles from the
    // invoices by itself.
    LimpaClausulaIn(9);
    InsereClausulaIn(9, rtl::Variant(6401.0));
    InsereClausulaIn(9, rtl::Variant(6402.0));
    auto f = Novo();
    ASSERT_TRUE(f->GerenciarGeracaoBoleto(TF_eDocImpressaoBoleto::opEnviar, true, false));
    // 33008 comes first because its invoice has the lower number. Within the second invoice 33004
    // precedes 33006, although the link of 33006 was the one inserted for this test.
    EXPECT_EQ(f->notificados, (std::vector<double>{33008, 33004, 33006}));
    EXPECT_EQ(SlipsDe(33004), 1);
    EXPECT_EQ(SlipsDe(33006), 1);
    // The client's flag does not stop the slip from being made, stored and notified; it only keeps
    // it out of the merged file.
    EXPECT_EQ(SlipsDe(33008), 1);
    EXPECT_EQ(Valor("SELECT ORIGEM FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 33008").AsString(), "A");
    // The merge holds the other two; a client that is not sent its slips by the invoicing run stays out.
    ASSERT_EQ(f->abertos.size(), 1u);
}

TEST_F(EdocImpressaoBoletoTest, OurNumbersDrawnByConcurrentProcessesAreDistinct) {
    // Twelve titles of bank 237, whose numbers come from one counter of the bank.
    for (int i = 0; i < 12; ++i)
        Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
             "NUMERO_TITULO_BANCO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, VALOR) "
             "VALUES (:k, 1, :n, '.', 3301, 4, 237, 102, 10)",
             {rtl::Variant(34000.0 + i), rtl::Variant("C" + std::to_string(i))});
    const std::string caminho = banco_.Path();
    std::vector<pid_t> filhos;
    // Each of the four processes takes every fourth title: process 1 draws for 34001, 34005 and
    // 34009. No title is shared, so the bank's counter is what they compete for.
    for (int p = 0; p < 4; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A failure in a child is passed on as its exit code, since the parent would not see a
            // test assertion made there. The child then leaves at once, without running the
            // fixture's clean-up a second time.
            int rc = 0;
            try {
                db::OpenOptions o;
                o.user = "JOAO";
                // The children write to one database at the same moment; the long timeout lets
                // each wait for its turn instead of failing as busy.
                o.busyTimeoutMs = 20000;
                // Each child opens its own connection and does not use the one inherited from the
                // parent through the fork.
                auto c = db::Connection::Open(caminho, o);
                for (int i = p; i < 12; i += 4) {
                    // Drawing the number and storing it on the title belong to one transaction,
                    // committed per title so that the others wait only briefly.
                    c->StartTransaction();
                    c->Execute("begin korva_fin.pkg_titulo_receber.geranossonumero(:p); end;",
                               {rtl::Variant(34000.0 + i)});
                    c->Commit();
                }
            } catch (...) {
                rc = 1;
            }
            ::_exit(rc);
        }
        filhos.push_back(pid);
    }
    // The parent waits for the four children before it counts, otherwise titles still in progress
    // would be missing.
    for (pid_t pid : filhos) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT NUMERO_TITULO_BANCO) FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 34000 AND 34011 AND NUMERO_TITULO_BANCO <> '.'"),
              12);
    // The counter starts at 5000, so twelve draws bring it to 5012: none was lost and none was
    // drawn twice.
    EXPECT_EQ(Valor("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237").AsFloat(), 5012);
    // A number already given is kept.
    Exec("begin korva_fin.pkg_titulo_receber.geranossonumero(:p); end;", {rtl::Variant(34000.0)});
    EXPECT_EQ(Valor("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237").AsFloat(), 5012);
}

// An our-number is only drawn inside the account's range: below it the counter
// starts at the range's first number, past its end the title is refused by
// name with the range and the next free number, and nothing is used up.
TEST_F(EdocImpressaoBoletoTest, OurNumbersAreDrawnOnlyInsideTheAccountsRange) {
    // A title of its own on account 102 of bank 237, so changing the range and the counter does
    // not touch the demo titles.
    Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
         "NUMERO_TITULO_BANCO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, VALOR) "
         "VALUES (34101, 1, 'F1', '.', 3301, 4, 237, 102, 10)");
    // The number drawn is the counter plus one: 7998 gives 7999, which is still allowed. From 12
    // it would be 13, below the range, so it jumps to 7000. From 7999 it would be 8000, so the
    // title is refused and the counter stays at 7999.
    struct Caso {
        const char* nome;
        double contador, inicio, fim;
        const char* nosso;    // the title's our-number afterwards ("." when refused)
        double depois;        // the bank's counter afterwards
        const char* recusa;   // part of the refusal, "" when drawn
    } casos[] = {
        {"inside", 7340, 7000, 7999, "7341", 7341, ""},
        {"the range's last number", 7998, 7000, 7999, "7999", 7999, ""},
        {"below the range", 12, 7000, 7999, "7000", 7000, ""},
        {"past the range", 7999, 7000, 7999, ".", 7999,
         "Faixa: 7000 a 7999; próximo número livre: 8000. Entre em contato com o Banco"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Back to "." in each case, because a title that already has a number keeps it and would
        // draw nothing.
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 34101");
        // Kind 'B' counts on the bank's row, which is why the bank's counter is read at the end.
        // With the prefixes empty, the our-number equals the bare counter.
        Exec("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = 'B', NUMERO_BOLETO = :n, PREFIXO_BOLETO = NULL "
             "WHERE CODIGO_BANCO = 237",
             {rtl::Variant(c.contador)});
        Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_INI = :i, NOSSO_NUMERO_FIM = :f, PREFIXO_BOLETO = NULL "
             "WHERE SEQUENCIAL_CONTA_CORRENTE = 102",
             {rtl::Variant(c.inicio), rtl::Variant(c.fim)});
        std::string erro;
        // The text is collected instead of being checked in the handler, so a case meant to
        // succeed also reports an unexpected refusal with its message.
        try {
            GeraNossoNumeroTituloReceber(rtl::Variant(34101.0));
        } catch (const std::exception& e) {
            erro = e.what();
        }
        if (*c.recusa) {
            EXPECT_NE(erro.find("A faixa de nosso-número da conta corrente"), std::string::npos) << erro;
            EXPECT_NE(erro.find(c.recusa), std::string::npos) << erro;
        } else {
            EXPECT_EQ(erro, "");
        }
        EXPECT_EQ(Valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34101")
                      .AsString(),
                  c.nosso);
        // Checked after a refusal as well: a counter that had moved on would lose a number with
        // each attempt.
        EXPECT_EQ(Valor("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237").AsFloat(), c.depois);
    }
}

}  // namespace
