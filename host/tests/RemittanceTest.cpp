#include <gtest/gtest.h>

#include "host/tests/DemoHost.h"
#include "platform/rtl/DateTime.h"

using namespace erphost::testing_support;

namespace {

struct Remittance : DemoHost {
    // The name the run proposes for the n-th file of the demo's payment date.
    std::string Proposed(int number) {
        return "PG" + rtl::FormatDateTime("ddmm", rtl::Date()) + (number < 10 ? "0" : "") + std::to_string(number);
    }
    std::string Situation(const std::string& batch) {
        return Value("SELECT SITUACAO || '/' || NVL(NOME_ARQUIVO, '-') FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_PAGAMENTO = " + batch);
    }
};

// Every line of the file ends with CRLF and has the layout's length; the
// last one its trailer's when the layout's trailer is shorter.
void ExpectRecords(const std::filesystem::path& file, const std::string& start, size_t length, size_t trailer = 0) {
    const std::string text = ReadFile(file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_EQ(text.substr(0, start.size()), start) << file;
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << file;
    std::vector<size_t> lengths;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lengths.push_back(end - at);
        at = end + 2;
    }
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], i + 1 == lengths.size() && trailer ? trailer : length) << file << " line " << i + 1;
}

void ExpectCnab240File(const std::filesystem::path& file) { ExpectRecords(file, "001", 240); }

TEST_F(Remittance, ApprovedDemoBatchesOfEveryBankLayoutAreSentAndNumberedThroughTheDay) {
    struct Case {
        const char* batch;
        const char* routine;  // the bank's export, for the reader of a failure
        const char* extension;
        const char* start;    // of the file header
        size_t length;        // of every record
        size_t trailer;       // of the last one when it differs, else 0
        const char* setup;    // SQL run first, "" for none
    };
    // All of the demo's payment date: the files are numbered 00, 01, ... in this order.
    const Case cases[] = {
        {"7001", "cnab240", ".REM", "001", 240, 0, ""},
        {"7004", "cnab240", ".REM", "001", 240, 0, ""},
        {"7007", "itau", ".REM", "341", 240, 0, ""},
        {"7101", "itau", ".REM", "341", 240, 0, ""},
        {"7102", "santander", ".TXT", "033", 240, 0, ""},
        {"7201", "bradesco", ".REM", "000", 500, 0, ""},
        {"7202", "safra", ".REM", "01R", 400, 0, ""},
        {"7203", "unibanco", ".REM", "01R", 320, 0, ""},
        {"7204", "citibank", ".REM", "PAY", 600, 100, ""},
        {"7206", "real", ".REM", "356", 240, 0, ""},
        {"7207", "hsbc", ".REM", "399", 240, 0, ""},
        // The demo's Banco do Brasil account sends through the generic layout; here through the bank's own.
        {"7205", "brasil", ".REM", "001", 240, 0,
         "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'ex_gera_pagamento_eletronico_brasil' "
         "WHERE CODIGO_BANCO = 1"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.batch) + " " + c.routine);
        if (*c.setup) Execute(c.setup);
        ASSERT_EQ(Erphost({"remittance", c.batch}), 0) << err;
        const std::filesystem::path file = dir / (Proposed(number) + c.extension);
        EXPECT_EQ(out, "Lote " + std::string(c.batch) + " enviado. Arquivo de remessa: " + file.string() + "\n");
        ExpectRecords(file, c.start, c.length, c.trailer);
        EXPECT_EQ(Situation(c.batch), "E/" + Proposed(number));
        ++number;
    }
    // One more file on each account's counter per batch sent.
    EXPECT_EQ(Value("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                    "WHERE SEQUENCIAL_CONTA_CORRENTE = 100"),
              "3");
}

TEST_F(Remittance, ValidationLogRowsArePrintedAndTheBatchStaysApproved) {
    // An earlier run's leftover row must not be among them.
    Execute("INSERT INTO KORVA_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) "
            "VALUES (1, 1, 'linha antiga')");
    EXPECT_EQ(Erphost({"remittance", "7002"}), 1);
    ExpectGolden(out, "remittance_7002_log.txt");
    EXPECT_NE(err.find("Lote 7002 não enviado: a validação recusou os títulos acima."), std::string::npos) << err;
    EXPECT_EQ(Situation("7002"), "A/-");
    EXPECT_FALSE(std::filesystem::exists(dir / (Proposed(0) + ".REM")));
}

TEST_F(Remittance, AnExistingFileIsAnsweredFromTheCommandLine) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> alsoTaken;  // files there before the run besides the proposed one
        int status;
        const char* written;     // file printed, "" when none
        const char* situation;   // of batch 7001 afterwards
        const char* errorPart;
    };
    const Case cases[] = {
        {"no answer given", {}, {}, 1, "", "A/-", "já existe; envie de novo com --overwrite ou --as NOME."},
        {"overwrite", {"--overwrite"}, {}, 0, "@.REM", "E/@", ""},
        {"another name", {"--as", "OUTRO"}, {}, 0, "OUTRO.REM", "E/OUTRO", ""},
        {"another name with extension", {"--as", "OUTRO.TXT"}, {}, 0, "OUTRO.TXT", "E/OUTRO", ""},
        {"another name also taken", {"--as", "OUTRO"}, {"OUTRO.REM"}, 1, "", "A/-", "OUTRO.REM também já existe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string proposed = Proposed(0);
        auto expand = [&](std::string text) {
            if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, proposed);
            return text;
        };
        const std::string old = "arquivo de antes\r\n";
        for (const auto& name : c.alsoTaken) std::ofstream(dir / name, std::ios::binary) << old;
        std::ofstream(dir / (proposed + ".REM"), std::ios::binary) << old;
        std::vector<std::string> args = {"remittance", "7001"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Erphost(args), c.status) << err;
        const std::string written = expand(c.written);
        EXPECT_EQ(FileSent(out), written.empty() ? "" : (dir / written).string());
        if (!written.empty()) ExpectCnab240File(dir / written);
        if (written != proposed + ".REM") {
            EXPECT_EQ(ReadFile(dir / (proposed + ".REM")), old);
        }
        for (const auto& name : c.alsoTaken) EXPECT_EQ(ReadFile(dir / name), old);
        EXPECT_EQ(Situation("7001"), expand(c.situation));
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
        TearDown();
    }
}

TEST_F(Remittance, BatchesThatCannotBeSentAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        const char* setup;  // SQL run first, "" for none
        std::vector<std::string> args;
        int status;
        const char* errorPart;
        const char* situation;  // of batch 7001 afterwards
    };
    const Case cases[] = {
        {"missing batch", "", {"remittance", "99999"}, 1, "O lote 99999 não existe.", "A/-"},
        {"batch already sent", "UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E' WHERE SEQUENCIAL_PAGAMENTO = 7001",
         {"remittance", "7001"}, 1, "O lote 7001 não é um lote de pagamento eletrônico aprovado (situação E", "E/-"},
        {"bank without routine", "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = NULL WHERE CODIGO_BANCO = 1",
         {"remittance", "7001"}, 1, "O banco 1 não tem rotina de remessa", "A/-"},
        {"routine the plug-in lacks",
         "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'ex_gera_pagamento_eletronico_nenhum' "
         "WHERE CODIGO_BANCO = 1",
         {"remittance", "7001"}, 1, "O finplug não tem a rotina ex_gera_pagamento_eletronico_nenhum", "A/-"},
        {"entry point of another kind", "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'LibExit' WHERE CODIGO_BANCO = 1",
         {"remittance", "7001"}, 1, "'LibExit' não é uma rotina de remessa", "A/-"},
        {"folder that does not exist",
         "UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '/nonexistent/remessas'",
         {"remittance", "7001"}, 1, "O diretório do arquivo de remessa /nonexistent/remessas não existe!", "A/-"},
        {"batch that is no number", "", {"remittance", "70O1"}, 2, "BATCH is a batch number", "A/-"},
        {"no batch", "", {"remittance"}, 2, "no BATCH given", "A/-"},
        {"both answers", "", {"remittance", "7001", "--overwrite", "--as", "X"}, 2, "exclude each other", "A/-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (*c.setup) Execute(c.setup);
        EXPECT_EQ(Erphost(c.args), c.status) << err;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
        EXPECT_EQ(Situation("7001"), c.situation);
        TearDown();
    }
}

TEST_F(Remittance, ARefusalNamesItsRealCauseAndLeavesNoTemporaryFile) {
    // The proposed name is taken, another is given, and a record is malformed: the record is the cause.
    // A bank code of five digits does not fit the three positions of segment A.
    Execute("UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_AGENCIA_FORNECEDOR = '1234567' "
            "WHERE ID_TITULO_PAGAR_MODALIDADE = 70001");
    std::ofstream(dir / (Proposed(0) + ".REM"), std::ios::binary) << "arquivo de antes\r\n";
    EXPECT_EQ(Erphost({"remittance", "7001", "--as", "OUTRO"}), 1);
    EXPECT_NE(err.find("Lote 7001 não enviado: Registro Segmento A"), std::string::npos) << err;
    EXPECT_NE(err.find("posições; o leiaute exige 240"), std::string::npos) << err;
    EXPECT_EQ(err.find("já existe; envie de novo"), std::string::npos) << err;
    EXPECT_EQ(Situation("7001"), "A/-");
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    EXPECT_FALSE(std::filesystem::exists(dir / "OUTRO.REM"));
}

TEST_F(Remittance, TourSendsTheApprovedBatchesAndReadsADemoReturn) {
    const std::filesystem::path outDir = dir / "tour";
    ASSERT_EQ(Erphost({"tour", "--out", outDir.string()}), 0) << err;
    const std::string lines[] = {
        "batch 7001: " + (outDir / "remessas" / (Proposed(0) + ".REM")).string() + "\n",
        "batch 7002: not sent\n    Título 70005, fornecedor 1: Título já está liquidado!\n",
        "return retorno_cnab240.ret (cnab240): 5 rows\n",
        "  " + (outDir / "return_cnab240.tsv").string() + " (the result table of retorno_cnab240.ret)\n",
    };
    for (const auto& line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
    EXPECT_EQ(Situation("7001"), "E/" + Proposed(0));
    EXPECT_EQ(ReadFile(outDir / "return_cnab240.tsv").rfind("ID\tSITUACAO\t", 0), 0u);
    // The host draws a PDF after the plug-ins have drawn theirs: every module's
    // font cache goes at exit, and the process still ends cleanly.
    EXPECT_EQ(ReadFile(outDir / "certificado_resquino.pdf").rfind("%PDF-", 0), 0u);
    // Everything it wrote is under --out; the accounts keep their own folder.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".REM") << e.path();
    EXPECT_EQ(Value("SELECT DISTINCT DIRETORIO_ARQUIVO_REMESSA FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO"), dir.string());
}

}  // namespace
