// The payable road as a user walks it through erphost on a copy of the demo:
// a title typed with its modality row, approved, gathered into a batch, sent
// and returned by the bank; the same title paid in part twice on the payment
// screen. The screens run the scripts of host/roads; the stored rows and the
// files are read afterwards, and nothing sets session state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/tests/RoadHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadPayable : RoadHost {
    std::string titulo;  // the key of the typed title

    void SetUp() override {
        RoadHost::SetUp();
        ::setenv("KORVA_CHEQUE_DRIVER_LOG", (dir / "cheque.log").c_str(), 1);
        ASSERT_EQ(Screen("ex_titulo_pagar", "titulo_pagar_modalidade.txt"), 0) << out << err;
        titulo = Value("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-9002'");
        ASSERT_FALSE(titulo.empty());
        ASSERT_EQ(Erphost({"approve", titulo}), 0) << err;
    }
    void TearDown() override {
        ::unsetenv("KORVA_CHEQUE_DRIVER_LOG");
        RoadHost::TearDown();
    }
    int Screen(const std::string& exportName, const std::string& road) {
        return Erphost({"screen", exportName, "--modal", "--script", KORVA_SOURCE_DIR "/host/roads/" + road});
    }
};

// The bank's return of a CNAB 240 remittance: the file header says return
// (2), each payment carries its paid date and value and the occurrence "00".
std::string RetornoDe(const std::string& remessa) {
    std::string retorno;
    std::istringstream linhas(remessa);
    for (std::string l; std::getline(linhas, l, '\n');) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.size() >= 240 && l[7] == '0') l[142] = '2';
        if (l.size() >= 240 && l[7] == '3' && l[13] == 'A')
            l = l.substr(0, 154) + l.substr(93, 8) + l.substr(119, 15) + l.substr(177, 53) + "00" + l.substr(232);
        retorno += l + "\r\n";
    }
    return retorno;
}

TEST_F(RoadPayable, ATypedTitleIsApprovedBatchedSentAndReturned) {
    EXPECT_EQ(Value("SELECT CODIGO_EMPRESA || ' ' || CODIGO_FORNECEDOR || ' ' || TO_CHAR(VALOR, 'FM9990.00') || ' ' || "
                    "SITUACAO_APROVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo),
              "1 1 1520.30 A");
    const std::string modalidade = Value(
        "SELECT ID_TITULO_PAGAR_MODALIDADE || ' ' || CODIGO_BANCO_MODALIDADE || ' ' || MODALIDADE_PAGAMENTO || ' ' || "
        "TO_CHAR(VALOR, 'FM9990.00') FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo);
    EXPECT_EQ(modalidade.substr(modalidade.find(' ')), " 341 01 1520.30");

    ASSERT_EQ(Erphost({"batch", "--account", "101", "--date", Dia(3), titulo}), 0) << err;
    const std::string lote = BatchMade(out);
    EXPECT_EQ(out, "Lote " + lote + " criado com 1 título, 1.520,30 a pagar em " + Dia(3) +
                       "; envie-o em \"Remessa de Pagamento Eletrônico\".\n");
    ASSERT_EQ(Erphost({"remittance", lote}), 0) << out << err;
    const std::string arquivo = FileSent(out);
    ASSERT_TRUE(std::filesystem::exists(arquivo)) << arquivo;
    const std::string remessa = ReadFile(arquivo);
    // the payment: Itaú to the supplier's account 00321/55555-1, 1.520,30 on the Monday after the demo's day
    EXPECT_NE(remessa.find("3410001300001A00000034100321 000000055555 1AGROPECUARIA BOA ESPERANCA LTD"),
              std::string::npos)
        << remessa;
    EXPECT_NE(remessa.find(Dia(3, "ddmmyyyy") + "009000000000000000000000000152030"), std::string::npos) << remessa;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo),
              "1");

    const std::string retorno = (dir / "retorno_itau.ret").string();
    std::ofstream(retorno, std::ios::binary) << RetornoDe(remessa);
    ASSERT_EQ(Erphost({"return", "itau", retorno}), 0) << out << err;
    // as the clerk reads it: the title by its number, the bank's answer
    EXPECT_EQ(out, "Arquivo de retorno retorno_itau.ret (Confirmação de Pagamentos): 1 item lido.\n"
                   "  Título NF-9002 - AGROPECUARIA BOA ESPERANCA: 1.520,30 em " + Dia(3) +
                       ", aceito pelo banco (ocorrência 00).\n"
                       "Aceitos pelo banco: 1; recusados: 0.\n"
                       "O retorno pode ser processado em \"Processa Retorno\".\n");
    ASSERT_EQ(Erphost({"return", "itau", retorno, "--tsv"}), 0) << out << err;
    const std::string id = modalidade.substr(0, modalidade.find(' '));
    EXPECT_NE(out.find("\n1\tOK\t\tAGROPECUARIA BOA ESPERANCA\t341\t00321\t\t55555\t\t341/00321-/55555-\t1\t1520.3\t1520.3\t"
                       "0\t1\t" + Dia(3) + "\t" + Dia(3) + "\t00\t\t\t\t\t" + titulo + "\tD\t341\t" + id + "\t"),
              std::string::npos)
        << out;
}

TEST_F(RoadPayable, TheTitlePaidInPartTwiceKeepsTheRest) {
    struct Caso {
        const char* roteiro;
        const char* aberto;  // the open value the screen lists after the payment
        const char* pago;
    } casos[] = {
        {"pagamento_parcial_1.txt", "| 1.520,30 | 1.020,30 |", "500.00"},
        {"pagamento_parcial_2.txt", "| 1.520,30 | 620,30 |", "900.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.roteiro);
        ASSERT_EQ(Screen("ex_pagamento_titulo", c.roteiro), 0) << out << err;
        const size_t depois = out.rfind("NF-9002");
        ASSERT_NE(depois, std::string::npos) << out;
        EXPECT_NE(out.find(c.aberto, depois), std::string::npos) << out.substr(depois, 200);
        EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), "
                        "'aberto') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo),
                  std::string(c.pago) + " aberto");
        // The open value by the server's rule (KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO)
        // after partial payments is checked with the payable titles' open-value rule.
    }
    for (const char* pagamento : {"850301 500.00", "850302 400.00"})
        EXPECT_EQ(Value("SELECT M.DOCUMENTO || ' ' || TO_CHAR(P.VALOR_BRUTO, 'FM9990.00') FROM KORVA_FIN.PAGAMENTO_TITULO P "
                        "JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO "
                        "WHERE P.SEQUENCIAL_TITULO_PAGAR = " + titulo + " AND M.DOCUMENTO = '" +
                        std::string(pagamento).substr(0, 6) + "'"),
                  pagamento);
}

// Paid in part on the payment screen, then batched and sent: the bank is asked
// for the 1.020,30 still open, not for the title's 1.520,30; and the title
// the bank now holds is not offered on the payment screen again.
TEST_F(RoadPayable, ATitlePaidInPartIsBatchedAndSentForWhatIsOpen) {
    ASSERT_EQ(Screen("ex_pagamento_titulo", "pagamento_parcial_1.txt"), 0) << out << err;
    ASSERT_EQ(Erphost({"batch", "--account", "101", "--date", Dia(3), titulo}), 0) << err;
    const std::string lote = BatchMade(out);
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_PAGAMENTO, 'FM9990.00') FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                    "WHERE SEQUENCIAL_PAGAMENTO = " + lote),
              "1020.30");
    ASSERT_EQ(Erphost({"remittance", lote}), 0) << out << err;
    const std::string remessa = ReadFile(FileSent(out));
    EXPECT_NE(remessa.find(Dia(3, "ddmmyyyy") + "009000000000000000000000000102030"), std::string::npos) << remessa;
    EXPECT_EQ(remessa.find("152030"), std::string::npos) << remessa;

    // the screen no longer offers it (the race with a payment already on screen: Workstations)
    EXPECT_EQ(Screen("ex_pagamento_titulo", "pagamento_parcial_2.txt"), 1) << out << err;
    EXPECT_NE((out + err).find("No row of cxGridTitulosAbertosDBTV holds NF-9002"), std::string::npos) << out << err;
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), "
                    "'aberto') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo),
              "500.00 aberto");
}

}  // namespace
