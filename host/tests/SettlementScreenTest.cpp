// Settlement and credit identification through erphost, on a copy of the
// demo database, as the demo runs them: the rows the scripts leave behind.
#include <gtest/gtest.h>

#include <string>

#include "host/tests/DemoHost.h"

namespace {

using erphost::testing_support::DemoHost;

struct SettlementScreenTest : DemoHost {};

// The identification by title of the demo: the title typed, "&Baixar", the
// manual deposit DEP-0457 chosen in the list and added. That credit (72002)
// pays the title; the first row of the list (TED-8812, 72001) stays pending.
TEST_F(SettlementScreenTest, IdentificationByTitleLinksTheCreditChosenInTheList) {
    ASSERT_EQ(Erphost({"screen", "Ex_F_Identificacao_Credito", "--script",
                       KORVA_SOURCE_DIR "/settlement/demo/identificacao_por_titulo.txt"}),
              0)
        << err;
    EXPECT_EQ(Value("SELECT LISTAGG(CI.ID_CREDITO_INDEFINIDO || ' ' || R.SEQUENCIAL_MOVIMENTO_BANCARIO || ' ' || "
                    "R.VALOR_LIQUIDO, ';') WITHIN GROUP (ORDER BY CI.ID_CREDITO_INDEFINIDO) "
                    "FROM KORVA_FIN.CREDITO_IDENTIFICADO CI JOIN KORVA_FIN.RECEBIMENTO_TITULO R "
                    "ON R.SEQUENCIAL_RECEBIMENTO = CI.ID_RECEBIMENTO_TITULO WHERE R.SEQUENCIAL_TITULO_RECEBER = 72302"),
              "72002 72002 400");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = 72001"), "0");
}

}  // namespace
