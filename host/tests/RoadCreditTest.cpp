// The credit identification road through erphost on a copy of the demo: the
// credit list opened as the host opens it (on the session's company, no
// company chosen by the script) identifies bank credits against a title, a
// refund and a received cheque; the stored rows are read afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/tests/RoadHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadCredit : RoadHost {
    int Identify(const std::string& demo) {
        return Erphost({"screen", "Ex_F_Identificacao_Credito", "--script",
                        std::string(KORVA_SOURCE_DIR) + "/settlement/demo/" + demo});
    }
};

// The credit TED-8812 (72001) identified by title 72304 and a refund; the
// deposit DEP-0470 (72005) by the client's cheque 72401 with its interest.
TEST_F(RoadCredit, ACreditIdentifiedAgainstATitleAndAnotherAgainstACheque) {
    ASSERT_EQ(Identify("identificacao_credito.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT R.SEQUENCIAL_TITULO_RECEBER || ' ' || TO_CHAR(R.VALOR_LIQUIDO, 'FM9990.00') || ' ' || "
                    "TO_CHAR(T.DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.CREDITO_IDENTIFICADO I "
                    "JOIN KORVA_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_RECEBIMENTO = I.ID_RECEBIMENTO_TITULO "
                    "JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER "
                    "WHERE I.ID_CREDITO_INDEFINIDO = 72001"),
              "72304 1000.00 " + Dia());
    EXPECT_EQ(Value("SELECT NOMINAL FROM KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO WHERE ID_CREDITO_INDEFINIDO = 72001"),
              "SUPERMERCADOS PLANALTO");
    EXPECT_EQ(Value("SELECT I.SEQUENCIAL_CHEQUE_PRE || ' ' || TO_CHAR(M.VALOR_BRUTO, 'FM9990.00') || ' ' || "
                    "TO_CHAR(M.ACRESCIMO1, 'FM9990.00') || ' ' || TO_CHAR(M.VALOR_LIQUIDO, 'FM9990.00') "
                    "FROM KORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE I JOIN KORVA_FIN.MOVIMENTO_CHEQUE_PRE M "
                    "ON M.SEQUENCIAL_CHEQUE_PRE = I.SEQUENCIAL_CHEQUE_PRE "
                    "AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = I.SEQUENCIAL_MOVIMENTO_BANCARIO "
                    "WHERE I.ID_CREDITO_INDEFINIDO = 72005"),
              "72401 1000.00 65.00 1065.00");
    // The cheque's own settlement and due date after its identification are
    // checked with the identification's cheque rules.
}

// Title NF-7231 (400,00) paid by 400,00 of the deposit DEP-0457 (72002).
TEST_F(RoadCredit, ATitlePaidByPartOfADeposit) {
    ASSERT_EQ(Identify("identificacao_por_titulo.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT T.NUMERO_TITULO || ' ' || TO_CHAR(R.VALOR_LIQUIDO, 'FM9990.00') || ' ' || "
                    "TO_CHAR(T.DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.CREDITO_IDENTIFICADO I "
                    "JOIN KORVA_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_RECEBIMENTO = I.ID_RECEBIMENTO_TITULO "
                    "JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER "
                    "WHERE I.ID_CREDITO_INDEFINIDO = 72002"),
              "NF-7231 400.00 " + Dia(-7));
}

// A title of 1.284,37 identified in detail against TED-8812: the dialog shows
// its amounts formatted and proposes the open value to the cent, which the
// receipt stores, and the title is settled.
TEST_F(RoadCredit, ATitleIdentifiedInDetailKeepsItsCents) {
    Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 1284.37 WHERE SEQUENCIAL_TITULO_RECEBER = 72304");
    ASSERT_EQ(Identify("identificacao_centavos.txt"), 0) << out << err;
    for (const char* texto : {"DBText4 TDBText Caption=\"1.284,37\"", "DBText5 TDBText Caption=\"1.284,37\"",
                              "DBText10 TDBText Caption=\"1.284,37\"", "DBEdit6 TDBEdit Text=\"1.284,37\""})
        EXPECT_NE(out.find(texto), std::string::npos) << texto << "\n" << out;
    EXPECT_EQ(Value("SELECT TO_CHAR(R.VALOR_BRUTO, 'FM9990.00') || ' ' || TO_CHAR(R.VALOR_LIQUIDO, 'FM9990.00') || ' ' || "
                    "TO_CHAR(T.DATA_BAIXA, 'DD/MM/YYYY') FROM KORVA_FIN.CREDITO_IDENTIFICADO I "
                    "JOIN KORVA_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_RECEBIMENTO = I.ID_RECEBIMENTO_TITULO "
                    "JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER "
                    "WHERE I.ID_CREDITO_INDEFINIDO = 72001"),
              "1284.37 1284.37 " + Dia());
}

}  // namespace
