// A receivable title typed on the list as it opens through erphost, on a
// copy of the demo with no company set by the test, then received in cash,
// by bank credit and by cheque (the rows the receipt screen writes; that
// screen has no export of its own), and opened again through erphost: its
// history page shows each receipt with its dates and amounts as stored.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadReceiptHistory : DemoHost {
    void SetUp() override {
        ::setenv("KORVA_CLOCK", "18/12/2026 10:00:00", 1);
        DemoHost::SetUp();
    }
    void TearDown() override {
        ::unsetenv("KORVA_CLOCK");
        DemoHost::TearDown();
    }
    int Screen(const std::string& road) {
        return Erphost({"screen", "ex_titulo_receber", "--script", KORVA_SOURCE_DIR "/host/roads/" + road});
    }
};

TEST_F(RoadReceiptHistory, TheHistoryShowsEachReceiptWithItsDatesAndAmounts) {
    ASSERT_EQ(Screen("titulo_receber_historico_novo.txt"), 0) << out << err;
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

    ASSERT_EQ(Screen("titulo_receber_historico.txt"), 0) << out << err;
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
        {{"17/12/2026 | "}, {"| 1 | Crédito em conta | DEP | DOC77 | 341 | 0912 | 12345 | Aprovação |"}, {"| R$ | 300,00 |"}},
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
