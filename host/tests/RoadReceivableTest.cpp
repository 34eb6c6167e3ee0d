// The receivable road as a user walks it through erphost on a copy of the
// demo: each screen opened as the host opens it, driven by a script of
// host/roads, then the stored rows read. Nothing here sets session state:
// the company is the one erphost's session gives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host/tests/RoadHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadReceivable : RoadHost {
    int Screen(const std::string& exportName, const std::string& road) {
        return Erphost({"screen", exportName, "--script", KORVA_SOURCE_DIR "/host/roads/" + road});
    }
};

TEST_F(RoadReceivable, ATitleTypedAsTheListOpensIsStoredInTheSessionsCompany) {
    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_novo.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT CODIGO_EMPRESA || ' ' || CODIGO_EMPRESA_LOCAL || ' ' || CODIGO_CLIENTE || ' ' || "
                    "TO_CHAR(VALOR, 'FM9990.00') || ' ' || TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') || ' ' || MANUAL "
                    "FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9001'"),
              "1 1 3302 1200.00 04/01/2027 1");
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
              "18/12/2026");
}

TEST_F(RoadReceivable, ALateTitleSettledInPartKeepsTheRestOpen) {
    ASSERT_EQ(Screen("Ex_F_Liquidacao_Titulo", "liquidacao_parcial.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_BRUTO, 'FM9990.00') || ' ' || TO_CHAR(ACRESCIMO1, 'FM9990.00') || ' ' || "
                    "TO_CHAR(VALOR_LIQUIDO, 'FM9990.00') FROM KORVA_FIN.RECEBIMENTO_TITULO "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 39902"),
              "600.00 113.39 713.39");
    const std::string dia = "TO_DATE('18/12/2026', 'DD/MM/YYYY')";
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
    const std::string linha = "\x1B\x0F" "010001000001|18122026KORVA     040001|0040001       $850,00+\x1BP";
    EXPECT_EQ(Value("SELECT LINHA_IMPRESSA FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE TIPO = '+'"), linha);
    EXPECT_NE(ReadFile(impressora).find(linha), std::string::npos);
    EXPECT_EQ(Value("SELECT TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 40001"),
              "18/12/2026");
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
    const std::string dia = "TO_DATE('17/12/2026', 'DD/MM/YYYY')", ontem = "TO_DATE('16/12/2026', 'DD/MM/YYYY')";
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
              "17/12/2026 300.00");

    ASSERT_EQ(Screen("ex_titulo_receber", "titulo_receber_historico.txt"), 0) << out << err;
    // the history's rows as the grid shows them, one per print, in date and bank order
    std::vector<std::string> linhas;
    for (size_t at = out.find("DBGrid1 TDBGrid"); at != std::string::npos; at = out.find("DBGrid1 TDBGrid", at + 1)) {
        const size_t inicio = out.find("Current=\"", at) + 9;
        linhas.push_back(out.substr(inicio, out.find('"', inicio) - inicio));
    }
    ASSERT_EQ(linhas.size(), 3u) << out;
    struct Caso {
        const char* parte;
    } casos[][3] = {
        {{"17/12/2026 |  | 2953 | Dinheiro | FAT | 9101 | 0 |"}, {"| R$ | 200,00 | 13,72 |"}, {"| 213,72 |"}},
        {{"17/12/2026 |  | 2 | "}, {"| PRE | 000451 | 237 | 3456 | 0098765 | Aprovação |"}, {"| 250,00 |"}},
        {{"17/12/2026 | 16/12/2026 | 1 | Crédito em conta | DEP | DOC77 | 341 | 0912 | 12345 | Aprovação |"},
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
              "17/12/2026 DEP DOC77 300.00");
    // the summary: 250,00 still open of 1.000,00; 763,72 received, charges included
    EXPECT_NE(out.find("txtEmAbertoNacional TDBText Caption=\"250,00\""), std::string::npos) << out;
    EXPECT_NE(out.find("txtLiquidadoNacional TDBText Caption=\"763,72\""), std::string::npos) << out;
}

}  // namespace
