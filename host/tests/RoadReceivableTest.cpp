// The receivable road as a user walks it through erphost on a copy of the
// demo: each screen opened as the host opens it, driven by a script of
// host/roads, then the stored rows read. Nothing here sets session state:
// the company is the one erphost's session gives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadReceivable : DemoHost {
    void SetUp() override {
        // the demo's titles fall due around this day
        ::setenv("KORVA_CLOCK", "18/12/2026 10:00:00", 1);
        DemoHost::SetUp();
    }
    void TearDown() override {
        ::unsetenv("KORVA_CLOCK");
        DemoHost::TearDown();
    }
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

}  // namespace
