// erphost approve and erphost batch on the demo database: a title is batched
// only once approved (when the company asks for approvals), only through
// the bank of its modality row, and again once its item came back rejected;
// a refused title leaves nothing written.
#include <gtest/gtest.h>

#include <fstream>

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;

namespace {

struct Batch : DemoHost {
    std::string Batches() { return Value("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_ELETRONICO"); }
    // The first detail of the segment in a remittance file ("" when it has none).
    static std::string Segment(const std::string& file, char segment) {
        std::istringstream lines(ReadFile(file));
        for (std::string l; std::getline(lines, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.size() == 240 && l[7] == '3' && l[13] == segment) return l;
        }
        return "";
    }
};

TEST_F(Batch, ApprovedTitleIsBatchedThroughItsModalityBank) {
    Execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
    // Title 80001 (company 1, 480.00, pending approval) paid through Itaú; account 101 is the company's Itaú account.
    Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, CODIGO_BANCO_MODALIDADE) VALUES (99001, 80001, 480, '01', 20, 341)");
    const std::string before = Batches();
    const std::vector<std::string> batch = {"batch", "--account", "101", "--date", "21/12/2026", "80001"};
    EXPECT_EQ(Erphost(batch), 1);
    EXPECT_EQ(err, "Nada foi gravado:\nTítulo AB-100: não aprovado.\n");
    EXPECT_EQ(Batches(), before);

    ASSERT_EQ(Erphost({"approve", "80001"}), 0) << err;
    EXPECT_EQ(out, "Título AB-100 aprovado.\n");
    EXPECT_EQ(Value("SELECT SITUACAO_APROVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001"), "A");
    ASSERT_EQ(Erphost(batch), 0) << err;
    const std::string key = BatchMade(out);
    EXPECT_EQ(out, "Lote " + key + " criado com 1 título, 480,00 a pagar em 21/12/2026; envie-o em \"Remessa de "
                   "Pagamento Eletrônico\".\n");
    EXPECT_EQ(Value("SELECT SITUACAO || TIPO || TO_CHAR(DATA_PAGAMENTO, 'DD/MM/YYYY') || '/' || SEQUENCIAL_CONTA_CORRENTE "
                    "FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " + key),
              "AE21/12/2026/101");
    EXPECT_EQ(Value("SELECT COUNT(*) || '/' || MAX(ID_TITULO_PAGAR_MODALIDADE) || '/' || MAX(TIPO) || '/' || "
                    "MAX(VALOR_PAGAMENTO) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " + key),
              "1/99001/D/480");

    // Sent once: nothing left to pay through Itaú, until the bank rejects it.
    EXPECT_EQ(Erphost(batch), 1);
    EXPECT_NE(err.find("Título AB-100: nenhuma modalidade de pagamento pelo banco 341 a pagar."), std::string::npos)
        << err;
    Execute("UPDATE KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = 'R' WHERE SEQUENCIAL_PAGAMENTO = " + key);
    EXPECT_EQ(Erphost(batch), 0) << err;

    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"batch", "--account", "102", "--date", "21/12/2026", "80001"},
         "Título AB-100: nenhuma modalidade de pagamento pelo banco 237 a pagar."},
        {{"batch", "--account", "101", "--date", "21/12/2026", "80003"}, "Título CT-33: já liquidado em "},
        {{"batch", "--account", "101", "--date", "21/12/2026", "80001", "12345"}, "Título de chave 12345: não existe."},
        {{"batch", "--account", "9999", "--date", "21/12/2026", "80001"}, "A conta de chave 9999 não existe."},
        {{"batch", "--account", "101", "--date", "31/02/2026", "80001"}, "A data do pagamento 31/02/2026 não existe."},
        {{"approve", "80003"}, "Título CT-33: já liquidado em "},
        {{"approve", "12345"}, "Título de chave 12345: não existe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string count = Batches();
        EXPECT_EQ(Erphost(c.args), 1);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(Batches(), count);
    }
    EXPECT_EQ(Erphost({"batch", "--account", "101", "--date", "2026-12-21", "80001"}), 2);
}

// The demo scripts of the modality entry: a slip typed as its line on an Itaú
// "31" row and a utility bill's bar code on a Santander "11" row of company 2.
// Each title approved, batched on its bank's account and sent: the file's J or
// O segment carries the very bar code.
TEST_F(Batch, TypedBarCodesReachTheirSegments) {
    struct Case {
        const char* script;
        const char* number;
        const char* account;
        const char* row;  // the modality row's cut
        char segment;
        const char* barCode;
    } cases[] = {
        {"boleto_itau.txt", "NF-9003", "101", "341/9/2/1667/152030/1091234567812345678901000/", 'J',
         "34192166700001520301091234567812345678901000"},
        {"conta_santander.txt", "NF-9004", "103", "////12345//828700000012234500012021701151234569789012345675", 'O',
         "82870000001234500012027011512345678901234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--modal", "--script",
                           std::string(KORVA_SOURCE_DIR "/payables/demo/") + c.script}),
                  0)
            << err << out;
        EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
        const std::string titulo = Value(std::string("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE "
                                                     "NUMERO_TITULO = '") + c.number + "'");
        ASSERT_FALSE(titulo.empty());
        EXPECT_EQ(Value("SELECT CODIGO_BANCO || '/' || MOEDA || '/' || DIGITO_CODIGO_BARRA || '/' || FATOR_VENCIMENTO || "
                        "'/' || ROUND(VALOR_DOCUMENTO * 100) || '/' || CAMPO_LIVRE || '/' || LINHA_DIGITAVEL_BOLETO "
                        "FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo),
                  c.row);
        ASSERT_EQ(Erphost({"approve", titulo}), 0) << err;
        ASSERT_EQ(Erphost({"batch", "--account", c.account, "--date", "21/12/2026", titulo}), 0) << err;
        const std::string lote = BatchMade(out);
        ASSERT_EQ(Erphost({"remittance", lote}), 0) << err;
        const std::string arquivo = FileSent(out);
        const std::string segmento = Segment(arquivo, c.segment);
        EXPECT_EQ(segmento.empty() ? segmento : segmento.substr(17, 44), c.barCode);
    }
}

// The demo script of a tax keyed on Banco do Brasil's tax page: a GPS with
// its revenue code, taxpayer, month and other entities' amount, approved,
// batched on the BB account and sent (the demo's register gives the bank the
// generic CNAB 240 layout): the N segment carries each field.
TEST_F(Batch, ATaxKeyedOnItsPageReachesSegmentN) {
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--modal", "--script",
                       std::string(KORVA_SOURCE_DIR "/payables/demo/tributo_brasil.txt")}),
              0)
        << err << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
    const std::string titulo =
        Value("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'GPS-9005'");
    ASSERT_FALSE(titulo.empty());
    EXPECT_EQ(Value("SELECT CODIGO_BANCO_MODALIDADE || '/' || MODALIDADE_PAGAMENTO || '/' || CODIGO_RECEITA_TRIBUTO || "
                    "'/' || TIPO_CONTRIBUINTE || '/' || ID_CONTRIBUINTE || '/' || NOME_CONTRIBUINTE || '/' || EXERCICIO "
                    "|| '/' || ROUND(VALOR_OUTRAS_ENTIDADES * 100) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE "
                    "SEQUENCIAL_TITULO_PAGAR = " + titulo),
              "1/17/2100/1/11.222.333/0001-81/FRIGORÍFICO VALE DO SERTÃO LTDA/112026/1250");
    ASSERT_EQ(Erphost({"approve", titulo}), 0) << err;
    ASSERT_EQ(Erphost({"batch", "--account", "100", "--date", "21/12/2026", titulo}), 0) << err;
    const std::string lote = BatchMade(out);
    ASSERT_EQ(Erphost({"remittance", lote}), 0) << err;
    const std::string arquivo = FileSent(out);
    const std::string n = Segment(arquivo, 'N');
    ASSERT_EQ(n.size(), 240u);
    const struct {
        int from;  // 1-based
        const char* text;
    } fields[] = {{58, "FRIGORIFICO VALE DO SERTAO LTD"}, {111, "2100  "}, {117, "01"}, {119, "11222333000181"},
                  {133, "17"}, {135, "112026"}, {141, "000000000312045"}, {156, "000000000001250"}};
    for (const auto& f : fields) EXPECT_EQ(n.substr(f.from - 1, std::string(f.text).size()), f.text) << f.from;
}

// A title paid in part is batched for what it has open (the one open-value
// rule, less what waits in other batches); a bar code's fixed amount that is
// more than that is refused by name, and nothing is written.
TEST_F(Batch, ATitlePaidInPartIsBatchedForItsOpenValueOnly) {
    Execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 0");
    // 80001: 480,00 in two Itaú rows of 300,00 and 180,00; 200,00 already paid by cheque
    Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, CODIGO_BANCO_MODALIDADE) VALUES (99011, 80001, 300, '01', 20, 341)");
    Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, CODIGO_BANCO_MODALIDADE) VALUES (99012, 80001, 180, '01', 20, 341)");
    Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (99011, 80001, "
            "TO_DATE('17/12/2026', 'DD/MM/YYYY'), 4501, 200, 200)");
    ASSERT_EQ(Erphost({"batch", "--account", "101", "--date", "21/12/2026", "80001"}), 0) << err;
    const std::string key = BatchMade(out);
    EXPECT_NE(out.find(" criado com 1 título, 280,00 a pagar em 21/12/2026"), std::string::npos) << out;
    EXPECT_EQ(Value("SELECT LISTAGG(ID_TITULO_PAGAR_MODALIDADE || ':' || TO_CHAR(VALOR_PAGAMENTO, 'FM9990.00'), ' ') "
                    "WITHIN GROUP (ORDER BY ID_TITULO_PAGAR_MODALIDADE) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                    "WHERE SEQUENCIAL_PAGAMENTO = " + key),
              "99011:280.00");
    // the rest of the title waits in that batch: nothing is open for another
    const std::string before = Batches();
    EXPECT_EQ(Erphost({"batch", "--account", "101", "--date", "21/12/2026", "80001"}), 1);
    EXPECT_NE(err.find("Título AB-100: nada em aberto a pagar."), std::string::npos) << err;
    EXPECT_EQ(Batches(), before);

    // NF-9003: a slip of 1.520,30 typed with its bar code, 100,00 of it paid
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--modal", "--script",
                       KORVA_SOURCE_DIR "/payables/demo/boleto_itau.txt"}),
              0)
        << err << out;
    const std::string boleto =
        Value("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-9003'");
    Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (99012, " + boleto +
            ", TO_DATE('17/12/2026', 'DD/MM/YYYY'), 4501, 100, 100)");
    EXPECT_EQ(Erphost({"batch", "--account", "101", "--date", "21/12/2026", boleto}), 1);
    EXPECT_NE(err.find("Título NF-9003: o código de barras é de 1.520,30, mas só 1.420,30 está em aberto"),
              std::string::npos)
        << err;
    EXPECT_EQ(Batches(), before);
}

}  // namespace

namespace {

// Failures of the database file itself tell the person what happened and
// what to do, beside the engine's own words.
TEST_F(Batch, ALockedOrOlderDatabaseSaysWhatToDo) {
    const std::string situacao =
        Value("SELECT NVL(SITUACAO_APROVACAO, '-') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    // Met at start-up, the lock is told in the system's words first, the engine's only as the detail.
    const std::vector<std::string> commands[] = {
        {"approve", "80001"},
        {"batch", "--account", "101", "--date", "21/12/2026", "80001"},
        {"screen", "ex_titulo_pagar", "--modal", "--script", KORVA_SOURCE_DIR "/payables/demo/titulo_pagar.txt"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        auto holder = erphost::OpenDatabase(path);
        holder->StartTransaction();
        holder->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = VALOR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
        std::vector<std::string> args = {"--busy-timeout", "200"};
        args.insert(args.end(), command.begin(), command.end());
        EXPECT_NE(Erphost(args), 0);
        holder->Rollback();
        const size_t advice = err.find("O banco de dados está sendo gravado por outra estação e não foi liberado a "
                                       "tempo. Nada foi gravado: aguarde alguns instantes e tente novamente.");
        EXPECT_NE(advice, std::string::npos) << err;
        EXPECT_GT(err.find("database is locked"), advice) << err;
        EXPECT_EQ(Value("SELECT NVL(SITUACAO_APROVACAO, '-') FROM KORVA_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 80001"),
                  situacao);
    }

    // A file of an older version, which lacks a column the batch writes.
    Execute("ALTER TABLE KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO RENAME COLUMN VALOR_PAGAMENTO TO VALOR_ANTIGO");
    Execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 0");
    Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, CODIGO_BANCO_MODALIDADE) VALUES (99002, 80001, 480, '01', 20, 341)");
    EXPECT_EQ(Erphost({"batch", "--account", "101", "--date", "21/12/2026", "80001"}), 1);
    EXPECT_NE(err.find("O banco de dados não tem VALOR_PAGAMENTO, que esta versão do sistema usa"), std::string::npos)
        << err;

    // A damaged file: the copy is to be restored.
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0);
        file << std::string(100, 'x');
    }
    EXPECT_NE(Erphost({"approve", "80001"}), 0);
    EXPECT_EQ(err.rfind("erphost: O arquivo do banco de dados está danificado e não pode ser lido. Nada foi gravado: "
                        "restaure a cópia de segurança",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find("Detalhe técnico: "), std::string::npos) << err;
}

}  // namespace
