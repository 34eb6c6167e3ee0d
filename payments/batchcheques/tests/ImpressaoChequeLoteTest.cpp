// The batch of the cheque-printing tool and its print runs over the demo
// account 7901 (Sicoob, three cheques per sheet, five unprinted cheques).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "database/testing/VariosProcessos.h"
#include "payments/batchcheques/ImpressaoChequeLote.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace {

using namespace chequelote;
using rtl::Variant;

constexpr double kConta = 7901;

// Reads in binary so that CR LF and single-byte characters are compared exactly as written; a file
// that can't be opened comes back as empty text.
std::string LeArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The golden file of a run; KORVA_REGENERATE_GOLDEN writes it anew.
void ConfereGolden(const std::string& nome, const std::string& obtido) {
    const std::string golden = std::string(KORVA_SOURCE_DIR) + "/payments/batchcheques/tests/golden/" + nome;
    // With the variable set the file is rewritten first and then compared with itself, so such a
    // run passes whatever the output is. The temporary stream closes at the end of the statement,
    // before the file is read back.
    if (std::getenv("KORVA_REGENERATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << obtido;
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(obtido, LeArquivo(golden)) << nome;
}

std::string Paginas(const print::TRDprint& rd) {
    std::string s;
    int n = 0;
    for (const std::string& p : rd.TextoPaginas()) s += "=== pagina " + std::to_string(++n) + " ===\n" + p + "\n";
    return s;
}

// Database and printer belong to the fixture object, which gtest builds anew for each test. The
// usual path is to change the tables, load the batch with CarregaLote, run a print and look at the
// pages and at MOVIMENTO_BANCARIO. A change to a movement has to come before CarregaLote to show
// in the batch.
class ImpressaoChequeLoteTest : public ::testing::Test {
public:
    ImpressaoChequeLoteTest() : banco_("KORVA", true) {
        banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {Variant(1)});
        // In preview the pages go to a handler that does nothing, and the tests read them
        // afterwards through TextoPaginas.
        rd_.OpcoesPreview.Preview = true;
        rd_.OnPreview = [](print::TRDprint&) {};
    }
    ~ImpressaoChequeLoteTest() override { rtl::SetClock(nullptr); }
    void Sql(const std::string& s, const std::vector<Variant>& p = {}) { banco_.Host().Execute(s, p); }
    Variant Valor(const std::string& s) { return banco_.Valor(s); }
    int Conta(const std::string& s) { return static_cast<int>(Valor(s).AsInt64()); }
    // The key goes through int64_t because std::to_string on a double would give "79001.000000".
    std::string Documento(double movimento) {
        return Valor("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = " +
                     std::to_string(static_cast<int64_t>(movimento)))
            .AsString();
    }
    // More unprinted cheques of the account, without titles.
    void MaisCheques(int quantos) {
        // Keys run from 79100, clear of the demo cheques 79001 to 79006; a second call in the same
        // test would repeat them.
        for (int i = 0; i < quantos; ++i)
            Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
                "DOCUMENTO, DATA_MOVIMENTO, VALOR, NOMINAL, CODIGO_EMPRESA) VALUES (:1, 7901, 'CHE', '-', "
                "TO_DATE('16/12/2026', 'DD/MM/YYYY'), 10, :2, 1)",
                {Variant(79100.0 + i), Variant("FAVORECIDO " + std::to_string(100 + i))});
    }

    testes::BancoTeste banco_;
    print::TRDprint rd_;
};

TEST(LinhasExtensoTest, WalksTheWordsOverTwoLines) {
    const std::string palavras30 = "DUZENTOS E TRINTA REAIS E DEZ";  // 29 + 1 below
    ASSERT_EQ(rtl::Length(palavras30 + "S"), 30);
    const std::string palavras64 = "MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS";
    ASSERT_EQ(rtl::Length(palavras64), 64);
    struct Caso {
        const char* nome;
        std::string palavras;
        bool comValor;
        double valor;
        std::string linha1, linha2;
    } casos[] = {
        {"30 characters without the value", palavras30 + "S", false, 0,
         "(" + palavras30 + "S" + std::string(23, '*') + ")", "(" + std::string(54, '*') + ")"},
        {"64 characters with the value", palavras64, true, 1234.56,
         "(1.234,56)(" + palavras64.substr(0, 44), palavras64.substr(44) + std::string(33, '*') + ")"},
        {"short words with the value close on line 1", "DEZ REAIS", true, 10,
         "(10,00)(DEZ REAIS" + std::string(36, '*') + ")", "(" + std::string(57, '*') + ")"},
        {"words filling line 1 go on on line 2", std::string(60, 'X'), false, 0, "(" + std::string(55, 'X'),
         std::string(5, 'X') + std::string(48, '*') + ")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto [l1, l2] = LinhasExtenso(c.palavras, c.comValor, c.valor);
        EXPECT_EQ(l1, c.linha1);
        EXPECT_EQ(l2, c.linha2);
    }
    EXPECT_EQ(rtl::Length(LinhasExtenso(palavras30 + "S", false, 0).first), 55);
}

TEST(LinhasExtensoTest, PayeeAndReceiptTexts) {
    // The payee is filled with stars up to 55 characters: 40 letters take 15 stars and 55 letters
    // take none.
    EXPECT_EQ(NominalCheque(std::string(40, 'N')), std::string(40, 'N') + std::string(15, '*'));
    EXPECT_EQ(NominalCheque(std::string(55, 'N')), std::string(55, 'N'));
    // Ç is two bytes in UTF-8 but one character here: 7 + 48 = 55. Counting bytes would leave 47
    // stars.
    EXPECT_EQ(NominalCheque("AÇOUGUE"), "AÇOUGUE" + std::string(48, '*'));
    EXPECT_EQ(LocalDataRecibo("Goiânia", rtl::EncodeDate(2024, 3, 5)), "GOIÂNIA, 05 de MARÇO de 2024");
    EXPECT_EQ(NomeMesRecibo(12), "DEZEMBRO");
    EXPECT_EQ(NomeMesRecibo(13), "");
    EXPECT_EQ(ExtensoMaiusculo(1234.56), "MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS");
}

TEST_F(ImpressaoChequeLoteTest, LoadsOnlyUnnumberedChequesAndProposesTheNextNumber) {
    // Numbering 79002 before the load keeps it out of the batch: five cheques become four, and the
    // total leaves its amount out.
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '555' WHERE SEQUENCIAL_MOVIMENTO = 79002");
    CarregaLote();
    const std::vector<TCheque> lote = Lote(kConta);
    ASSERT_EQ(lote.size(), 4u);
    for (const TCheque& c : lote) EXPECT_EQ(c.Documento, "-");
    EXPECT_DOUBLE_EQ(TotalLote(kConta), 1250.40 + 1234.56 + 750.25 + 86.90);
    // "999" and "1000" are numbers: the next is 1001, not 1000 again.
    EXPECT_EQ(ProximoNumero(kConta), 1001);
    EXPECT_EQ(ProximoNumero(101), 1);
}

TEST_F(ImpressaoChequeLoteTest, RangeChecksAndNumberingOfTheWorkTable) {
    struct Caso {
        int inicial, final;
        const char* mensagem;
    } casos[] = {
        {0, 999999, "Número inicial e/ou final não pode ser ZERO !"},
        {10, 0, "Número inicial e/ou final não pode ser ZERO !"},
        {20, 10, "Número inicial não pode ser maior que o final !"},
    };
    // Zero is checked before the order, which is why 10 to 0 gets the ZERO message though it is
    // also a reversed range.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.inicial) + "-" + std::to_string(c.final));
        try {
            VerificaFaixa(c.inicial, c.final);
            ADD_FAILURE() << "accepted";
        } catch (const EChequeLote& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
    }
    // 10 numbers over 25 cheques, the answer to the fronts being No.
    MaisCheques(20);
    CarregaLote();
    ASSERT_EQ(Lote(kConta).size(), 25u);
    // The range holds 510 - 501 + 1 = 10 numbers, so 10 of the 25 cheques get one and 15 keep "-".
    // The keys of the numbered ones come back as text, in the form RetiraDoLote takes.
    const std::string chaves = NumeraLote(kConta, 501, 510);
    // Comparing the numbers as text works here because they all have three digits.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM WORK_CHEQUE WHERE DOCUMENTO BETWEEN '501' AND '510'"), 10);
    RetiraDoLote(chaves);
    EXPECT_EQ(Lote(kConta).size(), 15u);
    // Taking a cheque out of the batch clears IMPRIME and leaves the row in the work table.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM WORK_CHEQUE WHERE IMPRIME = 0"), 10);
    // Numbering touches only WORK_CHEQUE: the 5 demo movements and the 20 added ones still have
    // "-", as nothing was printed.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_CONTA_CORRENTE = 7901 "
                    "AND DOCUMENTO = '-'"),
              25);
}

TEST_F(ImpressaoChequeLoteTest, AddingPrintedChequesAndPeriods) {
    CarregaLote();
    const rtl::TDateTime dia = rtl::EncodeDate(2026, 12, 15);
    try {
        ChequesParaAdicionar(kConta, true, 0, dia);
        ADD_FAILURE();
    } catch (const EChequeLote& e) {
        EXPECT_STREQ(e.what(), "Período inicial e/ou final não pode ficar em branco !");
    }
    try {
        ChequesParaAdicionar(kConta, true, dia + 1, dia);
        ADD_FAILURE();
    } catch (const EChequeLote& e) {
        EXPECT_STREQ(e.what(), "Período inicial não pode ser maior que o final !");
    }
    // For unprinted cheques a blank period is accepted, so zeros pass here although a zero start
    // was refused above.
    EXPECT_TRUE(ChequesParaAdicionar(kConta, false, 0, 0).empty());  // all five are in the batch
    const std::vector<TCheque> impressos = ChequesParaAdicionar(kConta, true, dia, dia);
    ASSERT_EQ(impressos.size(), 2u);
    AdicionaAoLote(79006);
    EXPECT_EQ(Valor("SELECT DOCUMENTO FROM WORK_CHEQUE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 79006").AsString(), "999");
    EXPECT_EQ(ChequesParaAdicionar(kConta, true, dia, dia).size(), 1u);
    try {
        AdicionaAoLote(79006);
        ADD_FAILURE();
    } catch (const EChequeLote& e) {
        EXPECT_STREQ(e.what(), "Este registro já existe !");
    }
    // A row out of the batch comes back in.
    RetiraDoLote("79006");
    // The removed row is still in WORK_CHEQUE with IMPRIME 0, so the key alone can't decide what
    // is a duplicate; the flag counts too.
    AdicionaAoLote(79006);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM WORK_CHEQUE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 79006 AND IMPRIME = 1"), 1);
}

TEST_F(ImpressaoChequeLoteTest, TwoConnectionsOfOneUserKeepTheirOwnBatch) {
    CarregaLote();
    db::OpenOptions o;
    o.user = "KORVA";
    auto outra = db::Connection::Open(banco_.Path(), o);
    // The second connection is the same user on the same database and still sees no rows: the
    // contents of the work table belong to the connection, not to the user.
    auto st = outra->Prepare("SELECT COUNT(*) FROM WORK_CHEQUE");
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(0).AsInt64(), 0);
    // This row has the same account, so Lote would return six if the batches were shared.
    outra->Execute("INSERT INTO WORK_CHEQUE (DOCUMENTO, VALOR, IMPRIME, SEQUENCIAL_MOVIMENTO_BANCARIO, "
                   "SEQUENCIAL_CONTA_CORRENTE) VALUES ('-', 1, 1, 1, 7901)");
    EXPECT_EQ(Lote(kConta).size(), 5u);
    EsvaziaLote();
    auto st2 = outra->Prepare("SELECT COUNT(*) FROM WORK_CHEQUE");
    ASSERT_TRUE(st2->Step());
    EXPECT_EQ(st2->Column(0).AsInt64(), 1);
}

TEST_F(ImpressaoChequeLoteTest, FrontsThreePerSheetNumberTheMovements) {
    CarregaLote();
    AlteraNominal(79005, "POSTO RODOVIA NORTE");
    const std::vector<TCheque> lote = Lote(kConta, 5);
    ASSERT_EQ(lote.size(), 5u);
    const TLeiauteCheque l = LeiauteBanco(756);
    EXPECT_EQ(ImprimeFrentes(rd_, l, lote, 1001, "Araguaína"), 5);
    // Five cheques at three per sheet take two pages: three on the first and two on the second.
    ASSERT_EQ(rd_.TextoPaginas().size(), 2u);
    ConfereGolden("frentes.txt", Paginas(rd_));
    for (size_t i = 0; i < lote.size(); ++i) EXPECT_EQ(Documento(lote[i].Movimento), std::to_string(1001 + i));
    EXPECT_EQ(Valor("SELECT NOMINAL FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = 79005").AsString(),
              "POSTO RODOVIA NORTE");
    // With the value in words, line 1 starts with the amount.
    Sql("UPDATE KORVA_FIN.PARAMETROS SET IMPRIMIR_VALOR_EXTENSO = 1 WHERE CODIGO_EMPRESA = 1");
    // The first run numbered 79003, so it must go back to "-" or the next load would find no
    // cheque to print.
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '-' WHERE SEQUENCIAL_MOVIMENTO = 79003");
    CarregaLote();
    print::TRDprint rd2;
    rd2.OpcoesPreview.Preview = true;
    rd2.OnPreview = [](print::TRDprint&) {};
    ImprimeFrentes(rd2, l, Lote(kConta, 1), 2001, "Araguaína");
    EXPECT_NE(rd2.TextoPaginas().at(0).find("(1.234,56)(MIL DUZENTOS"), std::string::npos);
}

// The work table holds 40 characters of the payee: printing the fronts
// writes back only a payee typed in the batch, never the cut one.
TEST_F(ImpressaoChequeLoteTest, AnUnchangedPayeeIsNotWrittenBackCut) {
    // The name has 44 characters, so the 40 kept by the work table lose "Ltda". If printing copied
    // the batch's payee back regardless, 79001 would end up with the shortened name.
    const std::string longo = "Embalagens Cerrado Indústria e Comércio Ltda";
    ASSERT_GT(rtl::Length(longo), 40);
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET NOMINAL = :1 WHERE SEQUENCIAL_MOVIMENTO IN (79001, 79002)",
        {Variant(longo)});
    CarregaLote();
    AlteraNominal(79002, "Embalagens Cerrado Ltda");
    ImprimeFrentes(rd_, LeiauteBanco(756), Lote(kConta, 5), 1001, "Araguaína");
    struct Caso {
        double movimento;
        const char* nominal;
    } casos[] = {{79001, "Embalagens Cerrado Indústria e Comércio Ltda"}, {79002, "Embalagens Cerrado Ltda"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.movimento);
        EXPECT_EQ(Valor("SELECT NOMINAL FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = " +
                        std::to_string(static_cast<int64_t>(c.movimento)))
                      .AsString(),
                  c.nominal);
    }
}

TEST_F(ImpressaoChequeLoteTest, AFailedFrontJobNumbersNothing) {
    CarregaLote();
    print::TRDprint rd;
    // With preview off the job goes to the port, whose path lies in a directory the test never
    // creates, so printing fails.
    rd.OpcoesPreview.Preview = false;
    rd.PortaComunicacao = (std::filesystem::temp_directory_path() / "korva_sem_porta" / "lpt").string();
    EXPECT_ANY_THROW(ImprimeFrentes(rd, LeiauteBanco(756), Lote(kConta, 5), 1001, "Araguaína"));
    // All five must still have "-": a number left behind would make the next load skip a cheque
    // that was never printed.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_CONTA_CORRENTE = 7901 "
                    "AND DOCUMENTO = '-'"),
              5);
    // A number the account already has refuses the run before anything prints.
    try {
        // Five cheques from 998 would take 998 to 1002, which runs into the 999 and 1000 already
        // used; the message names 999.
        ImprimeFrentes(rd_, LeiauteBanco(756), Lote(kConta, 5), 998, "Araguaína");
        ADD_FAILURE();
    } catch (const EChequeLote& e) {
        EXPECT_NE(std::string(e.what()).find("999"), std::string::npos);
    }
    EXPECT_FALSE(rd_.Aberto());
    EXPECT_EQ(Documento(79001), "-");
    try {
        LeiauteBanco(999);
        ADD_FAILURE();
    } catch (const EChequeLote& e) {
        EXPECT_STREQ(e.what(), "Banco Inexistente !");
    }
}

TEST_F(ImpressaoChequeLoteTest, BacksListThePaidTitles) {
    CarregaLote();
    ImprimeVersos(rd_, LeiauteBanco(756), Lote(kConta));
    ConfereGolden("versos.txt", Paginas(rd_));
    ASSERT_EQ(rd_.TextoPaginas().size(), 2u);
    EXPECT_NE(rd_.TextoPaginas().at(1).find("DUP-CQ-4, NF-8812\n"), std::string::npos);
    // Past 20 characters the text goes on on the next line at the cheque's column.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = '88123456' WHERE SEQUENCIAL_TITULO_PAGAR = 79005");
    print::TRDprint rd;
    rd.OpcoesPreview.Preview = true;
    rd.OnPreview = [](print::TRDprint&) {};
    ImprimeVersos(rd, LeiauteBanco(756), Lote(kConta));
    // "NF-88123456" makes the text 21 characters long: 20 stay on the line and the final 6 moves
    // to the next, behind four spaces.
    EXPECT_NE(rd.TextoPaginas().at(1).find("DUP-CQ-4, NF-8812345\n    6\n"), std::string::npos);
    // The database function gives CQ-5 for the title whose back carries the bank's number, and it
    // returns null when the cheque pays no title.
    EXPECT_EQ(Valor("SELECT KORVA_FIN.F_TITULOS_PAGOS_CHEQUE(79004) FROM DUAL").AsString(), "DUP CQ-4, NF CQ-5");
    EXPECT_TRUE(Valor("SELECT KORVA_FIN.F_TITULOS_PAGOS_CHEQUE(79005) FROM DUAL").IsNull());
}

TEST_F(ImpressaoChequeLoteTest, CopiesOfTheBatch) {
    CarregaLote();
    // One copy per cheque, numbered from 7: five cheques run from 7 to 11, and the figure after
    // the slash is the page within the copy.
    const std::string texto = TextoCopias(Lote(kConta), 756, "4417", 7);
    ConfereGolden("copias.txt", texto);
    EXPECT_NE(texto.find("Copia: 7/1"), std::string::npos);
    EXPECT_NE(texto.find("Copia: 11/1"), std::string::npos);
    // 34 lines per copy, CR LF.
    size_t linhas = 0;
    for (size_t p = texto.find("\r\n"); p != std::string::npos; p = texto.find("\r\n", p + 2)) ++linhas;
    EXPECT_EQ(linhas, 5u * 34u);
}

TEST_F(ImpressaoChequeLoteTest, ACopyOfThirtyTitlesTakesThreePages) {
    for (int i = 0; i < 30; ++i) {
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, "
            "SEQUENCIAL_ESPECIE_TITULO, VALOR) VALUES (:1, 1, 2, :2, 1, 10)",
            {Variant(79200.0 + i), Variant("T" + std::to_string(i))});
        // The payments tie the titles to 79005, which pays none in the demo data, so its copy
        // lists just these 30.
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "SEQUENCIAL_MOVIMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, 79005, 10, 10)",
            {Variant(79200.0 + i), Variant(79200.0 + i)});
    }
    CarregaLote();
    std::vector<TCheque> lote;
    for (const TCheque& c : Lote(kConta))
        if (c.Movimento == 79005) lote.push_back(c);
    const std::string texto = TextoCopias(lote, 756, "4417", 7);
    std::vector<std::string> linhas;
    for (size_t i = 0, p; (p = texto.find("\r\n", i)) != std::string::npos; i = p + 2) linhas.push_back(texto.substr(i, p - i));
    ASSERT_EQ(linhas.size(), 3u * 34u);
    EXPECT_EQ(rtl::Trim(linhas[0]), "Copia: 7/1");
    EXPECT_EQ(rtl::Trim(linhas[30]), "CONTINUA NA PROXIMA COPIA");
    EXPECT_EQ(rtl::Trim(linhas[34]), "CONTINUACAO DA COPIA ANTERIOR         Copia: 7/2");
    EXPECT_EQ(rtl::Trim(linhas[64]), "CONTINUA NA PROXIMA COPIA");
    EXPECT_EQ(rtl::Trim(linhas[68]), "CONTINUACAO DA COPIA ANTERIOR         Copia: 7/3");
    // Further pages raise the figure after the slash, not the copy number, so 8 is left for the
    // next cheque.
    EXPECT_EQ(texto.find("Copia: 8/"), std::string::npos);
}

TEST_F(ImpressaoChequeLoteTest, CopiesReachThePortInWindows1252) {
    CarregaLote();
    const std::string porta = (std::filesystem::temp_directory_path() /
                               ("korva_prn_" + std::to_string(::getpid()))).string();
    std::ofstream(porta).close();
    ::setenv("KORVA_PRN", porta.c_str(), 1);
    const std::string texto = TextoCopias(Lote(kConta), 756, "4417", 1);
    EnviaCopias(texto);
    ::unsetenv("KORVA_PRN");
    // The text is converted only on sending, so the file is compared with its Windows-1252 bytes
    // and not with texto itself.
    EXPECT_EQ(LeArquivo(porta), rtl::ToCp1252(texto));
    std::filesystem::remove(porta);
}

TEST_F(ImpressaoChequeLoteTest, ReceiptsGroupTheTitlesAlike) {
    // 79004 pays two titles that are alike and share a receipt, so three cheques make three
    // receipts, not four.
    std::vector<TRecibo> r = RecibosCheques(kConta, {79004, 79005, 79001});
    ASSERT_EQ(r.size(), 3u);
    // numbers all "-": by date, then in the order asked
    const TRecibo& dois = r[0];
    EXPECT_DOUBLE_EQ(dois.ValorBruto, 750.25);
    EXPECT_DOUBLE_EQ(dois.ValorLiquido, 750.25);
    EXPECT_DOUBLE_EQ(dois.Liquido, 750.25);
    EXPECT_EQ(dois.Endereco, "Avenida Tocantins 1200");
    EXPECT_EQ(dois.RelacaoTitulos, "DUP CQ-4, NF CQ-5");
    EXPECT_EQ(dois.NomeBanco, "756 - Banco Cooperativo Sicoob S.A.");
    EXPECT_EQ(dois.CidadeEmpresa, "Araguaína");
    // A cheque without titles still gets a receipt: the gross amount is the cheque's own,
    // additions and discounts are zero, and the address is empty.
    const TRecibo& semTitulo = r[1];
    EXPECT_EQ(semTitulo.RazaoSocial, "Posto Rodovia Norte Combustíveis");
    EXPECT_DOUBLE_EQ(semTitulo.ValorBruto, 86.90);
    EXPECT_DOUBLE_EQ(semTitulo.Acrescimo1 + semTitulo.Acrescimo2 + semTitulo.Desconto1 + semTitulo.Desconto2, 0);
    EXPECT_EQ(semTitulo.Endereco, "");
    EXPECT_EQ(semTitulo.RazaoSocialEmpresa, "Frigorífico Vale do Sertão Ltda");
    // A title whose discount goes to another account makes a receipt of its own.
    Sql("UPDATE KORVA_FIN.PAGAMENTO_TITULO SET DESCONTO1 = 5, CONTA_DESCONTO1 = "
        "(SELECT MIN(CODIGO_CONTA_CONTABIL) FROM KORVA_FIS.CONTA_CONTABIL) WHERE SEQUENCIAL_PAGAMENTO_TITULO = 79005");
    // The two titles of 79004 now differ in discount account, so they split into two receipts
    // whose gross amounts still add up to the cheque.
    r = RecibosCheques(kConta, {79004});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].ValorBruto + r[1].ValorBruto, 750.25);
    // Titles without a bank when the bank is required: no receipt.
    Sql("UPDATE KORVA.CONFIG_KORVA SET OBRIGATORIO_BANCO_PAGAR = 1");
    // Leaving the title out doesn't turn the cheque into one without titles: no receipt comes back
    // at all.
    EXPECT_TRUE(RecibosCheques(kConta, {79001}).empty());
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_BANCO = 756 WHERE SEQUENCIAL_TITULO_PAGAR = 79001");
    EXPECT_EQ(RecibosCheques(kConta, {79001}).size(), 1u);
    // Another account's cheque is not this batch's.
    EXPECT_TRUE(RecibosCheques(101, {79001}).empty());
}

// Workstations printing the same cheques at once: one run numbers them, the
// others are refused and number nothing.
TEST_F(ImpressaoChequeLoteTest, ConcurrentFrontRunsNumberEachChequeOnce) {
    const std::string pasta = std::filesystem::temp_directory_path() / ("korva_lpt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const std::vector<std::string> linhas =
        testes::EmVariosProcessos(banco_.Path(), 4, [&](db::Connection& c, std::ostream& out) {
            // The batch functions take no connection, so the shared database object is pointed at
            // this process's own; each process then loads a separate batch.
            banco_.Database1().AdoptHandle(c.Handle());
            CarregaLote();
            const std::string porta = pasta + "/lpt" + std::to_string(::getpid());
            std::ofstream(porta).close();
            print::TRDprint rd;
            rd.OpcoesPreview.Preview = false;
            rd.PortaComunicacao = porta;
            const std::vector<TCheque> lote = Lote(kConta, 5);
            try {
                // The start number depends on the process id: a remainder of 3 gives 2301 to 2305.
                // The first two digits thus tell which range a cheque was numbered from.
                const int impressos =
                    ImprimeFrentes(rd, LeiauteBanco(756), lote, 2001 + 100 * (::getpid() % 7), "Araguaína");
                out << "impressos " << impressos << "\n";
            } catch (const EChequeLote&) {
                out << "recusado\n";
            }
        });
    // One run prints the five; a run that loaded its batch after it committed
    // finds nothing, one that loaded it before is refused.
    ASSERT_EQ(linhas.size(), 4u);
    int cinco = 0;
    for (const std::string& l : linhas) {
        cinco += l == "impressos 5";
        EXPECT_TRUE(l == "impressos 5" || l == "impressos 0" || l == "recusado") << l;
    }
    EXPECT_EQ(cinco, 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_CONTA_CORRENTE = 7901 "
                    "AND DOCUMENTO = '-'"),
              0);
    // One distinct prefix means the five numbers come from one range and not from a mix of runs.
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT SUBSTR(DOCUMENTO, 1, 2)) FROM KORVA_FIN.MOVIMENTO_BANCARIO "
                    "WHERE SEQUENCIAL_MOVIMENTO BETWEEN 79001 AND 79005"),
              1);
    std::filesystem::remove_all(pasta);
}

}  // namespace
