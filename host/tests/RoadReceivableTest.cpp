// The receivable road as a user walks it through erphost on a copy of the
// demo: each screen opened as the host opens it, driven by a script of
// host/roads, then the stored rows read. Nothing here sets session state:
// the company is the one erphost's session gives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/routines/Rotinas.h"
#include "host/tests/RoadHost.h"
#include "platform/print/tests/TestFiles.h"
#include "receivables/U_RRelatorioNotaPromissoria.h"

using namespace erphost::testing_support;

namespace {

struct RoadReceivable : RoadHost {
    int Screen(const std::string& exportName, const std::string& road) {
        return Erphost({"screen", exportName, "--script", KORVA_SOURCE_DIR "/host/roads/" + road});
    }
    // The receipt screen, opened by the host's own code (erphost receipt).
    int Receipt(const std::string& script) { return Erphost({"receipt", "--script", script}); }
};

TEST_F(RoadReceivable, ATitleTypedAsTheListOpensIsStoredInTheSessionsCompany) {
    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_novo.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT CODIGO_EMPRESA || ' ' || CODIGO_EMPRESA_LOCAL || ' ' || CODIGO_CLIENTE || ' ' || "
                    "TO_CHAR(VALOR, 'FM9990.00') || ' ' || TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') || ' ' || MANUAL "
                    "FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9001'"),
              "1 1 3302 1200.00 " + Dia(17) + " 1");
    EXPECT_NE(out.find("| 9001 | 3302 | Frigomar Distribuidora de Alimentos S.A. |"), std::string::npos) << out;
    // The list's "&Boleto" takes the title; its slip (the Itaú account's
    // homologation for the species in the demo) is checked with the slips.
    EXPECT_NE(out.find("Confirma a geração do boleto do Título selecionado?"), std::string::npos) << out;
}

TEST_F(RoadReceivable, InterestAndDiscountChangedOnModificaAreSettled) {
    ASSERT_EQ(Screen("Ex_F_Liquidacao_Titulo", "liquidacao_modifica.txt"), 0) << out << err;
    EXPECT_EQ(out.find("não está ativa"), std::string::npos) << out;
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_BRUTO, 'FM9990.00') || ' ' || TO_CHAR(ACRESCIMO1, 'FM9990.00') || ' ' || "
                    "TO_CHAR(DESCONTO1, 'FM9990.00') || ' ' || TO_CHAR(VALOR_LIQUIDO, 'FM9990.00') || ' ' || "
                    "CONTA_ACRESCIMO1 || ' ' || CONTA_DESCONTO1 FROM KORVA_FIN.RECEBIMENTO_TITULO "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 39902"),
              "1000.00 25.00 5.00 1020.00 1 2");
    EXPECT_EQ(Value("SELECT TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 39902"),
              Dia());
}

TEST_F(RoadReceivable, ALateTitleSettledInPartKeepsTheRestOpen) {
    ASSERT_EQ(Screen("Ex_F_Liquidacao_Titulo", "liquidacao_parcial.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_BRUTO, 'FM9990.00') || ' ' || TO_CHAR(ACRESCIMO1, 'FM9990.00') || ' ' || "
                    "TO_CHAR(VALOR_LIQUIDO, 'FM9990.00') FROM KORVA_FIN.RECEBIMENTO_TITULO "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 39902"),
              "600.00 113.39 713.39");
    const std::string dia = DiaSql();
    EXPECT_EQ(Value("SELECT TO_CHAR(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(39902, " + dia +
                    "), 'FM9990.00') || ' ' || TO_CHAR(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(39902, " + dia +
                    "), 'FM9990.00') FROM DUAL"),
              "400.00 444.79");
    EXPECT_EQ(Value("SELECT NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), 'aberto') FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 39902"),
              "aberto");
}

// With the cash register on, the settlement's line on the cash-register
// printer and in the cashier's rows carries the session's company ("01").
TEST_F(RoadReceivable, TheCashRegistersLinesCarryTheCompany) {
    Execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1, AUTENTICA_DOCUMENTO_LIQUIDACAO = 1, "
            "IMPRIME_RECIBO_RECEBER = 1, LAYOUT_RECIBO = 'LAYOUT_A'");
    const std::string impressora = (dir / "caixa.prn").string();
    std::ofstream(impressora).flush();
    ::setenv("KORVA_PORTA_CAIXA", impressora.c_str(), 1);
    const int status = Screen("Ex_F_Liquidacao_Titulo", "caixa_liquidacao.txt");
    ::unsetenv("KORVA_PORTA_CAIXA");
    ASSERT_EQ(status, 0) << out << err;
    const std::string linha = "\x1B\x0F" "010001000001|" + Dia(0, "ddmmyyyy") + "KORVA     040001|0040001       $850,00+\x1BP";
    EXPECT_EQ(Value("SELECT LINHA_IMPRESSA FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE TIPO = '+'"), linha);
    EXPECT_NE(ReadFile(impressora).find(linha), std::string::npos);
    EXPECT_EQ(Value("SELECT TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 40001"),
              Dia());
}

// The screens that choose a local company take the session's as they open.
TEST_F(RoadReceivable, SettlementAndCreditListsOpenOnTheSessionsCompany) {
    const std::string script = (dir / "abre.txt").string();
    std::ofstream(script) << "print\n";
    for (const char* tela : {"Ex_F_Liquidacao_Titulo", "Ex_F_Identificacao_Credito"}) {
        SCOPED_TRACE(tela);
        ASSERT_EQ(Erphost({"screen", tela, "--script", script}), 0) << out << err;
        const size_t at = out.find("DBLookupComboBox1 TDBLookupComboBox ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string linha = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(linha.find("Frigorífico Vale do Sertão Ltda\" DataField=\"\" KeyValue=\"1\""), std::string::npos)
            << linha;
    }
}

// A title typed on the list as it opens, then received in cash, by bank credit
// and by cheque (the rows the receipt screen writes; that screen has no export
// of its own), and opened again: its history page shows each receipt with its
// dates and amounts as stored, and the summary what was received.
TEST_F(RoadReceivable, TheHistoryShowsEachReceiptWithItsDatesAndAmounts) {
    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_historico_novo.txt"), 0) << out << err;
    const std::string titulo = Value("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9101'");
    ASSERT_FALSE(titulo.empty()) << out << err;
    const std::string dia = DiaSql(-1), ontem = DiaSql(-2);
    // cash: 200,00 with 13,72 of interest
    Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
            "CODIGO_TIPO_BAIXA, VALOR_BRUTO, ACRESCIMO1, VALOR_LIQUIDO, DATA) VALUES (97001, " + titulo + ", 2953, 200, 13.72, "
            "213.72, " + dia + ")");
    // bank credit of 300,00 into the Itaú account, credited the day before
    Execute("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
            "ESPECIE, DOCUMENTO, ORIGEM, VALOR, CODIGO_EMPRESA) VALUES (97002, 101, " + ontem + ", 'DEP', 'DOC77', 'R', 300, 1)");
    Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
            "SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (97003, 97002, " + titulo +
            ", 1, " + dia + ", 300, 300)");
    // a cheque of 250,00
    Execute("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, NUMERO_CHEQUE, "
            "VALOR, DATA) VALUES (97004, 237, '3456', '0098765', '000451', 250, " + dia + ")");
    Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, "
            "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (97005, " + titulo + ", 2, " + dia + ", 250, 250)");
    Execute("INSERT INTO KORVA_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE, ID_RECEBIMENTO_TITULO_CHEQUE, "
            "SEQUENCIAL_CHEQUE_PRE) VALUES (97006, 97005, 97004)");
    EXPECT_EQ(Value("SELECT TO_CHAR(DATA, 'DD/MM/YYYY') || ' ' || TO_CHAR(VALOR_BRUTO, 'FM9990.00') FROM "
                    "KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = " + titulo),
              Dia(-1) + " 300.00");

    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_historico.txt"), 0) << out << err;
    // the history's rows as the grid shows them, one per print, in date and bank order
    std::vector<std::string> linhas;
    for (size_t at = out.find("DBGrid1 TDBGrid"); at != std::string::npos; at = out.find("DBGrid1 TDBGrid", at + 1)) {
        const size_t inicio = out.find("Current=\"", at) + 9;
        linhas.push_back(out.substr(inicio, out.find('"', inicio) - inicio));
    }
    ASSERT_EQ(linhas.size(), 3u) << out;
    struct Caso {
        std::string parte;
    } casos[][3] = {
        {{Dia(-1) + " |  | 2953 | Dinheiro | FAT | 9101 | 0 |"}, {"| R$ | 200,00 | 13,72 |"}, {"| 213,72 |"}},
        {{Dia(-1) + " |  | 2 | "}, {"| PRE | 000451 | 237 | 3456 | 0098765 | Aprovação |"}, {"| 250,00 |"}},
        {{Dia(-1) + " | " + Dia(-2) + " | 1 | Crédito em conta | DEP | DOC77 | 341 | 0912 | 12345 | Aprovação |"},
         {"| R$ | 300,00 |"},
         {"| 300,00 |"}},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(linhas[i]);
        for (const Caso& c : casos[i]) EXPECT_NE(linhas[i].find(c.parte), std::string::npos) << c.parte;
    }
    // the bank receipt's row is the one stored
    EXPECT_EQ(Value("SELECT TO_CHAR(R.DATA, 'DD/MM/YYYY') || ' ' || M.ESPECIE || ' ' || M.DOCUMENTO || ' ' || "
                    "TO_CHAR(R.VALOR_LIQUIDO, 'FM9990.00') FROM KORVA_FIN.RECEBIMENTO_TITULO R JOIN "
                    "KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = R.SEQUENCIAL_MOVIMENTO_BANCARIO "
                    "WHERE R.SEQUENCIAL_TITULO_RECEBER = " + titulo),
              Dia(-1) + " DEP DOC77 300.00");
    // the summary: 250,00 still open of 1.000,00; 763,72 received, charges included
    EXPECT_NE(out.find("txtEmAbertoNacional TDBText Caption=\"250,00\""), std::string::npos) << out;
    EXPECT_NE(out.find("txtLiquidadoNacional TDBText Caption=\"763,72\""), std::string::npos) << out;
}

// A title typed on the list as it opens, then received on the receipt
// screen in cash, by bank credit, by cheque and, for what was left, by
// conversion into a new title, whose promissory note prints from the
// conversion window and from its settled receipt. Opened again, the title's
// history shows each receipt with its dates and amounts as stored, and the
// summary what was received.
TEST_F(RoadReceivable, ATitleReceivedFourWaysOnTheReceiptScreenShowsEachReceipt) {
    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_historico_novo.txt"), 0) << out << err;
    const std::string titulo =
        Value("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9101'");
    ASSERT_FALSE(titulo.empty()) << out << err;
    for (const char* road : {"recebimento_dinheiro.txt", "recebimento_banco.txt", "recebimento_cheque.txt"}) {
        SCOPED_TRACE(road);
        ASSERT_EQ(Receipt(KORVA_SOURCE_DIR "/host/roads/" + std::string(road)), 0) << out << err;
        EXPECT_EQ(out.find("message:"), std::string::npos) << out;
    }
    // what is left (250,00) converted into one new title due three weeks and
    // two days after the demo's day, its
    // promissory note printed from the conversion window before confirming
    const std::string janela = (dir / "nota_conversao.pdf").string(), liquidados = (dir / "nota_liquidados.pdf").string();
    const std::string conversao = (dir / "conversao.txt").string(), pagina = (dir / "liquidados.txt").string();
    std::ofstream(conversao) << "select ComboBox1 \"Número Título\"\nset Edit4 9101\nfocus Edit3\nset Edit3 3\n"
                                "focus DBGrid3\nclick b_baixar\nclick b_adiciona\nset DBDateEdit2 " << Dia(23) << "\n"
                                "click B_Grava\nclick B_Imprime\nclick B_Imprime\nanswer OK "
                             << janela << "\nclose OK\nclick B_OK\nclose OK\n";
    ASSERT_EQ(Receipt(conversao), 0) << out << err;
    EXPECT_EQ(out.find("message:"), std::string::npos) << out;
    // the settled receipts of page 2: the conversion's receipt prints the note again
    std::ofstream(pagina) << "click TabSheet2\nset RaruzoDateTimeEdit1 " << Dia(-1) << "\nset RaruzoDateTimeEdit2 " << Dia()
                          << "\n"
                             "click SpeedButton1\nfind DBGrid1 CODIGO_TIPO_BAIXA 3\nprint\nclick B_Imprime\nclick B_Imprime\n"
                             "answer OK "
                          << liquidados << "\nclose OK\nclose OK\n";
    ASSERT_EQ(Receipt(pagina), 0) << out << err;
    EXPECT_NE(out.find("Current=\"" + Dia() + " | 3 | CONV. | "), std::string::npos) << out;
    // the new title's due date in words, as the note writes it
    int ano, mes, dia;
    rtl::DecodeDate(demoDay + 23, ano, mes, dia);
    const std::string vencimento = ExtensoDataVencimento(dia, NomeMes(mes), ano);
    for (const std::string& pdf : {janela, liquidados}) {
        SCOPED_TRACE(pdf);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const std::string texto = print::testing::RunCommand("pdftotext " + pdf + " -");
        EXPECT_NE(texto.find("duzentos e cinquenta reais"), std::string::npos) << texto;
        EXPECT_NE(texto.find(vencimento), std::string::npos) << texto;
        EXPECT_NE(texto.find("Frigomar Distribuidora de Alimentos S.A."), std::string::npos) << texto;
    }

    // the rows stored, one per way of receiving
    struct Linha {
        const char* sql;
        std::string esperado;
    } linhas[] = {
        {"SELECT TO_CHAR(DATA, 'DD/MM/YYYY') || ' ' || CODIGO_TIPO_BAIXA || ' ' || TO_CHAR(VALOR_BRUTO, 'FM9990.00') || ' ' || "
         "TO_CHAR(ACRESCIMO1, 'FM9990.00') || ' ' || TO_CHAR(VALOR_LIQUIDO, 'FM9990.00') FROM KORVA_FIN.RECEBIMENTO_FATURA "
         "WHERE CODIGO_TIPO_BAIXA = 5 AND SEQUENCIAL_TITULO_RECEBER = ",
         Dia() + " 5 200.00 13.72 213.72"},
        {"SELECT TO_CHAR(R.DATA, 'DD/MM/YYYY') || ' ' || R.CODIGO_TIPO_BAIXA || ' ' || TO_CHAR(R.VALOR_BRUTO, 'FM9990.00') || "
         "' ' || TO_CHAR(R.VALOR_LIQUIDO, 'FM9990.00') || ' ' || TO_CHAR(M.DATA_MOVIMENTO, 'DD/MM/YYYY') || ' ' || "
         "M.DOCUMENTO || ' ' || TO_CHAR(M.VALOR, 'FM9990.00') || ' ' || C.NUMERO_CONTA FROM KORVA_FIN.RECEBIMENTO_TITULO R "
         "JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = R.SEQUENCIAL_MOVIMENTO_BANCARIO "
         "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
         "WHERE R.SEQUENCIAL_TITULO_RECEBER = ",
         Dia(-1) + " 1 300.00 300.00 " + Dia(-1) + " DOC77 300.00 12345"},
        {"SELECT TO_CHAR(R.DATA, 'DD/MM/YYYY') || ' ' || R.CODIGO_TIPO_BAIXA || ' ' || TO_CHAR(R.VALOR_BRUTO, 'FM9990.00') || "
         "' ' || C.CODIGO_BANCO || ' ' || C.NUMERO_CHEQUE || ' ' || TO_CHAR(C.VALOR, 'FM9990.00') || ' ' || "
         "TO_CHAR(C.VENCIMENTO, 'DD/MM/YYYY') FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE R "
         "JOIN KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE "
         "JOIN KORVA_FIN.CHEQUE_PRE C ON C.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE "
         "WHERE R.SEQUENCIAL_TITULO_RECEBER = ",
         Dia() + " 2 250.00 237 000451 250.00 " + Dia(23)},
        {"SELECT TO_CHAR(F.DATA, 'DD/MM/YYYY') || ' ' || F.CODIGO_TIPO_BAIXA || ' ' || TO_CHAR(F.VALOR_LIQUIDO, 'FM9990.00') || "
         "' ' || D.ORIGEM || ' ' || TO_CHAR(D.VALOR, 'FM9990.00') || ' ' || TO_CHAR(D.DATA_VENCIMENTO, 'DD/MM/YYYY') "
         "FROM KORVA_FIN.RECEBIMENTO_FATURA F JOIN KORVA_FIN.ITEM_CONVERSAO_RECEBER O "
         "ON O.SEQUENCIAL_TITULO_ORIGEM = F.SEQUENCIAL_TITULO_RECEBER JOIN KORVA_FIN.ITEM_CONVERSAO_RECEBER N "
         "ON N.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO AND N.SEQUENCIAL_TITULO_DESTINO IS NOT NULL "
         "JOIN KORVA_FIN.TITULO_RECEBER D ON D.SEQUENCIAL_TITULO_RECEBER = N.SEQUENCIAL_TITULO_DESTINO "
         "WHERE F.CODIGO_TIPO_BAIXA = 3 AND F.SEQUENCIAL_TITULO_RECEBER = ",
         Dia() + " 3 250.00 D 250.00 " + Dia(23)},
        {"SELECT TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = ",
         Dia()},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.sql);
        EXPECT_EQ(Value(l.sql + titulo), l.esperado);
    }

    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_historico_quatro.txt"), 0) << out << err;
    std::vector<std::string> historico;
    for (size_t at = out.find("DBGrid1 TDBGrid"); at != std::string::npos; at = out.find("DBGrid1 TDBGrid", at + 1)) {
        const size_t inicio = out.find("Current=\"", at) + 9;
        historico.push_back(out.substr(inicio, out.find('"', inicio) - inicio));
    }
    ASSERT_EQ(historico.size(), 4u) << out;
    // in date order: the bank credit of the day before, then the day's receipts
    const std::string esperado[][2] = {
        {Dia(-1) + " | " + Dia(-1) + " | 1 | Crédito em conta | 1 | DOC77 | 341 | 0912 | 12345 | Aprovação |", "| R$ | 300,00 | 0,00 | 0,00 | 300,00 |"},
        {Dia() + " |  | 5 | À vista | FAT | 9101 | 0 |", "| R$ | 200,00 | 13,72 | 0,00 | 213,72 |"},
        {Dia() + " |  | 3 | Conversão | FAT | 9101 | 0 |", "| R$ | 250,00 | 0,00 | 0,00 | 250,00 |"},
        {Dia() + " |  | 2 | Cheque pré-datado | PRE | 000451 | 237 | 3456 | 0098765 | Aprovação |", "| R$ | 250,00 | 0,00 | 0,00 | 250,00 |"},
    };
    for (size_t i = 0; i < historico.size(); ++i) {
        SCOPED_TRACE(historico[i]);
        for (const std::string& parte : esperado[i]) EXPECT_NE(historico[i].find(parte), std::string::npos) << parte;
    }
    // the summary: nothing open of 1.000,00; 1.013,72 received, interest included
    EXPECT_NE(out.find("txtOriginalNacional TDBText Caption=\"1.000,00\""), std::string::npos) << out;
    EXPECT_NE(out.find("txtEmAbertoNacional TDBText Caption=\"0,00\""), std::string::npos) << out;
    EXPECT_NE(out.find("txtLiquidadoNacional TDBText Caption=\"1.013,72\""), std::string::npos) << out;
    // the history page asked nothing on closing (the script answers no question)
    EXPECT_EQ(out.find("Dados alterados"), std::string::npos) << out;

    // an observation typed after the history page is a change: closing asks,
    // No keeps the title as stored, Yes stores the observation
    const std::string alteracao = ReadFile(KORVA_SOURCE_DIR "/host/roads/titulo_receber_historico_altera.txt");
    struct Resposta {
        const char* resposta;
        const char* observacao;
    } respostas[] = {{"No", "(nenhuma)"}, {"Yes", "Cobrar na sede"}};
    for (const Resposta& r : respostas) {
        SCOPED_TRACE(r.resposta);
        const std::string script = (dir / "altera.txt").string();
        std::ofstream(script) << alteracao << "answer " << r.resposta << "\nclose OK\n";
        ASSERT_EQ(Erphost({"screen", "ex_titulo_receber", "--script", script}), 0) << out << err;
        EXPECT_NE(out.find("[Confirmação] Confirmação: Dados alterados. Deseja gravar o registro?"), std::string::npos) << out;
        EXPECT_EQ(Value("SELECT NVL(OBSERVACAO, '(nenhuma)') || ' ' || TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') FROM "
                        "KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " + titulo),
                  std::string(r.observacao) + " " + Dia());
    }
}

// A title typed by hand where the company approves no manual title is
// approved as it is saved and settles by its number; the settlement, left on
// "<Todas>", books its movement and its header under the titles' company.
TEST_F(RoadReceivable, AManualTitleIsSettledWhereNoApprovalIsRequired) {
    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_manual.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT CODIGO_EMPRESA || ' ' || SITUACAO_APROVACAO || ' ' || USUARIO_APROVACAO || ' ' || "
                    "TO_CHAR(VALOR, 'FM9990.00') FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9207'"),
              "1 A KORVA 1847.63");
    ASSERT_EQ(Screen("Ex_F_Liquidacao_Titulo", "liquidacao_manual.txt"), 0) << out << err;
    const std::string titulo = "(SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9207')";
    EXPECT_EQ(Value("SELECT TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') || ' ' || TO_CHAR(VALOR_RECEBIDO, 'FM9990.00') "
                    "FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9207'"),
              Dia() + " 1847.63");
    EXPECT_EQ(Value("SELECT M.CODIGO_EMPRESA || ' ' || TO_CHAR(M.VALOR, 'FM9990.00') || ' ' || C.NUMERO_CONTA "
                    "FROM KORVA_FIN.RECEBIMENTO_TITULO R JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                    "ON M.SEQUENCIAL_MOVIMENTO = R.SEQUENCIAL_MOVIMENTO_BANCARIO JOIN KORVA_FIN.CONTA_CORRENTE C "
                    "ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE WHERE R.SEQUENCIAL_TITULO_RECEBER = " +
                    titulo),
              "1 1847.63 56789");
    EXPECT_EQ(Value("SELECT L.CODIGO_EMPRESA || ' ' || L.CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.TRANSACAO_LIQUIDACAO L "
                    "JOIN KORVA_FIN.TRANSACAO_TITULO_RECEBER T ON T.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO "
                    "WHERE T.SEQUENCIAL_TITULO_RECEBER = " + titulo),
              "1 1");
}

// Where the company requires approval the title typed by hand waits for it,
// and the settlement says that is why it refuses it.
TEST_F(RoadReceivable, AManualTitleAwaitingApprovalIsRefusedForThatReason) {
    Execute("UPDATE KORVA_FIN.PARAMETROS SET OBRIG_APROV_RECEBER_MANUAIS = 1 WHERE CODIGO_EMPRESA = 1");
    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_manual.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT SITUACAO_APROVACAO || ' ' || NVL(USUARIO_APROVACAO, '-') FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE NUMERO_TITULO = '9207'"),
              "P -");
    const std::string script = (dir / "liquida.txt").string();
    std::ofstream(script) << "select ComboBox1 \"Número Título\"\nset Edit4 9207\nfocus ComboBox1\nanswer OK\n";
    ASSERT_EQ(Erphost({"screen", "Ex_F_Liquidacao_Titulo", "--script", script}), 0) << out << err;
    EXPECT_NE(out.find("Não é permitdo realizar a Liquidação do Título 9207 porque ele está Pendente de envio para "
                       "Aprovação!"),
              std::string::npos)
        << out;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO R JOIN KORVA_FIN.TITULO_RECEBER T "
                    "ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER WHERE T.NUMERO_TITULO = '9207'"),
              "0");
}

// A title in dollars received into an account in reais: the receipt takes the
// account's currency, the line the day's rate, and the title is settled in
// its own currency while the movement holds the reais.
TEST_F(RoadReceivable, ADollarTitleIsSettledByBankCreditIntoAnAccountInReais) {
    Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 735.18 WHERE SEQUENCIAL_TITULO_RECEBER = 39904");
    ASSERT_EQ(Screen("Ex_F_Liquidacao_Titulo", "liquidacao_dolar.txt"), 0) << out << err;
    EXPECT_EQ(out.find("não conferem"), std::string::npos) << out;
    EXPECT_EQ(Value("SELECT TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') || ' ' || TO_CHAR(VALOR_RECEBIDO, 'FM9990.00') "
                    "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39904"),
              Dia() + " 735.18");
    EXPECT_EQ(Value("SELECT TO_CHAR(R.VALOR_BRUTO, 'FM9990.00') || ' ' || M.CODIGO_EMPRESA || ' ' || "
                    "TO_CHAR(M.VALOR, 'FM9990.00') FROM KORVA_FIN.RECEBIMENTO_TITULO R JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                    "ON M.SEQUENCIAL_MOVIMENTO = R.SEQUENCIAL_MOVIMENTO_BANCARIO WHERE R.SEQUENCIAL_TITULO_RECEBER = 39904"),
              "735.18 1 3993.57");
}

// A goods return re-invoiced, as the host's goods-return form opens the
// wizard: the new order's only item priced in the grid and "&Grava" clicked
// without leaving the row keeps the order, its item at the cent the grid
// shows, the return's link and the loading list.
TEST_F(RoadReceivable, AReturnOrderSavedWithItsItemJustPricedKeepsIt) {
    ASSERT_EQ(Erphost({"--pedido", "40901", "--tipo", "1", "--item", "5101:40,2:2", "--script",
                       KORVA_SOURCE_DIR "/host/roads/devolucao_refaturamento.txt"},
                      KORVA_BINARY_DIR "/bin/korva_devolucao_screen"),
              0)
        << out << err;
    EXPECT_EQ(out.find("valor unitário zerado"), std::string::npos) << out;
    const std::string pedido = Value(
        "SELECT R.SEQUENCIAL_PEDIDO FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO R JOIN KORVA_VEN.DEVOLUCAO_PEDIDO D "
        "ON D.ID_DEVOLUCAO_PEDIDO = R.ID_DEVOLUCAO_PEDIDO WHERE D.SEQUENCIAL_PEDIDO = 40901");
    ASSERT_FALSE(pedido.empty()) << out;
    EXPECT_EQ(Value("SELECT SEQUENCIAL_PRODUTO || ' ' || TO_CHAR(VALOR_UNITARIO, 'FM9990.0099') FROM KORVA_VEN.ITEM_PEDIDO "
                    "WHERE SEQUENCIAL_PEDIDO = " + pedido),
              "5101 21.35");
    EXPECT_NE(Value("SELECT NVL(SEQUENCIAL_ROMANEIO, 0) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + pedido), "0");
}

}  // namespace
