// erphost slipprint and erphost duplicates through finplug's exports on a
// demo database: the pages, the titles, where the output went, the raw print
// queue given the duplicates file as one argument, and the command line's
// errors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;

namespace {

// Sets an environment variable for the commands of one test.
class Ambiente {
public:
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once setenv runs. An empty antigo_ means the variable was unset, which differs from set to
    // an empty text.
    Ambiente(const char* nome, const std::string& valor) : nome_(nome) {
        if (const char* v = std::getenv(nome)) antigo_ = v;
        ::setenv(nome, valor.c_str(), 1);
    }
    // Runs also when a failing ASSERT returns from the test early, so a later test in the same
    // process finds the environment as it was.
    ~Ambiente() {
        if (antigo_) ::setenv(nome_, antigo_->c_str(), 1);
        else ::unsetenv(nome_);
    }

private:
    // Kept as a pointer, not a copy, for the destructor to use: the name must outlive the object,
    // as the string literals passed here do.
    const char* nome_;
    std::optional<std::string> antigo_;
};

using Slips = DemoHost;

TEST_F(Slips, BancoDoBrasilNumbersThreeTitlesFromTheFirstSlip) {
    const std::string pdf = (dir / "boletos.pdf").string();
    ASSERT_EQ(Erphost({"slipprint", "ex_imprime_boletos_nota_saida_banco_do_brasil", "--first", "500", "34501", "34502",
                       "34503", "--pdf", pdf}),
              0)
        << err;
    const size_t p1 = out.find("---- página 1\n"), p2 = out.find("---- página 2\n");
    // These stop the test before substr below, which would throw on a start of npos.
    ASSERT_NE(p1, std::string::npos) << out;
    ASSERT_NE(p2, std::string::npos) << out;
    EXPECT_NE(out.find("---- página 3\n"), std::string::npos);
    // The slice runs from the first page's marker up to the second's, so the golden file holds
    // page 1 with its marker line and nothing of page 2.
    ExpectGolden(out.substr(p1, p2 - p1), "slipprint_banco_do_brasil_page1.txt");
    // Slip numbers follow the order of the keys on the command line: --first 500 gives 500, 501
    // and 502.
    EXPECT_NE(out.find("---- títulos (situação, número do boleto)\n"
                       "  Título 4501/1 (chave 34501): situação I, boleto 500\n"
                       "  Título 4502/1 (chave 34502): situação I, boleto 501\n"
                       "  Título 4503/1 (chave 34503): situação I, boleto 502\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Saída: " + pdf + " (visualização)"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(Slips, ThePortTakesThePagesOrNoTitleChanges) {
    const std::string porta = (dir / "impressora").string();
    // The first port must exist beforehand, so an empty file stands for the printer.
    std::ofstream(porta).close();
    {
        // The inner scope puts KORVA_PRN back before the second half points it at a path that does
        // not exist.
        Ambiente prn("KORVA_PRN", porta);
        ASSERT_EQ(Erphost({"slipprint", "ex_imprime_boletos_nota_saida_bradesco", "--first", "10", "34502"}), 0) << err;
    }
    // rfind with position 0 can match at the start alone, so this is a prefix test: the output
    // opens with ESC @, the printer's initialize command.
    EXPECT_EQ(ReadFile(porta).rfind("\x1B@", 0), 0u);
    EXPECT_NE(out.find("Saída: porta " + porta), std::string::npos) << out;

    Ambiente prn("KORVA_PRN", (dir / "nao-existe").string());
    EXPECT_EQ(Erphost({"slipprint", "ex_imprime_boletos_nota_saida_real", "--first", "20", "34501", "34503"}), 1);
    EXPECT_NE(err.find("não encontrada"), std::string::npos) << err;
    // A dash in both places means neither title got a situation or a number, although --first 20
    // was given.
    EXPECT_NE(out.find("  Título 4501/1 (chave 34501): situação -, boleto -\n"
                       "  Título 4503/1 (chave 34503): situação -, boleto -\n"),
              std::string::npos)
        << out;
    EXPECT_NE(err.find("Nada foi impresso e nenhum título mudou."), std::string::npos) << err;
    // A missing port must not come into being as a plain file just because it was opened for
    // writing.
    EXPECT_FALSE(std::filesystem::exists(dir / "nao-existe"));
}

TEST_F(Slips, DuplicatesFileGoesToTheRawQueueAsOneArgumentWhateverTheFolderIsCalled) {
    // A space and a semicolon in the folder's name: a command line handed to a shell unquoted
    // would break here into two commands, the second one starting with rm x.
    const std::filesystem::path estranha = dir / "a; rm x";
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directories(estranha);
    std::filesystem::create_directories(bin);
    const std::string log = (dir / "lp.log").string();
    {
        std::ofstream lp(bin / "lp");
        lp << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
    }
    ::chmod((bin / "lp").c_str(), 0755);
    std::ofstream(dir / "x") << "still here";
    {
        Ambiente tmp("TMPDIR", estranha.string());
        // The test's bin folder comes first, so a search for lp finds the recorder before the
        // system's own.
        Ambiente path("PATH", bin.string() + ":/usr/bin:/bin");
        Ambiente prn("KORVA_PRN", "");
        ASSERT_EQ(Erphost({"duplicates", "ex_impressao_duplicata_morvenel", "34512"}), 0) << err;
    }
    const std::string mark = "Arquivo: ";
    const size_t f = out.find(mark);
    ASSERT_NE(f, std::string::npos) << out;
    // Takes the text between the mark and the end of its line. With f = 0, a mark of 9 characters
    // and the line break at 13, the length is 13 - 0 - 9 = 4.
    const std::string file = out.substr(f + mark.size(), out.find('\n', f) - f - mark.size());
    EXPECT_NE(file.find("a; rm x"), std::string::npos) << file;
    // Four lines mean four arguments: the file's path, space and semicolon included, arrived
    // whole, and the -- before it ends lp's options.
    EXPECT_EQ(ReadFile(log), "-o\nraw\n--\n" + file + "\n");
    EXPECT_EQ(ReadFile(dir / "x"), "still here");
    EXPECT_NE(out.find("  34512: I\n  34513: I\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Saída: a fila de impressão padrão (lp -o raw)"), std::string::npos) << out;
}

TEST_F(Slips, DuplicateDocumentsTakeTheConditionsFromTheCommandLine) {
    const std::string pdf = (dir / "duplicatas.pdf").string();
    ASSERT_EQ(Erphost({"duplicates", "ex_impressao_duplicata_yostrela", "34521", "34523", "--conditions", "3%", "--pdf",
                       pdf}),
              0)
        << err;
    EXPECT_NE(out.find("APOS VCTO COBRAR COMIS.DE PERMANEN.DE 3% AO MES"), std::string::npos) << out;
    EXPECT_NE(out.find("---- página 2\n"), std::string::npos);
    EXPECT_NE(out.find("  34521: I\n  34523: I\n"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(pdf));

    // Title 34522, run with --setup no, ends in situation G, where the two titles above end in I.
    ASSERT_EQ(Erphost({"duplicates", "ex_impressao_duplicata_yostrela", "34522", "--setup", "no", "--pdf", pdf}), 0)
        << err;
    EXPECT_NE(out.find("  34522: G\n"), std::string::npos) << out;
}

TEST_F(Slips, CommandLineErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {"unknown slip export", {"slipprint", "ex_imprime_boletos_nota_saida_nenhum", "--first", "1", "34501"},
         "(known: ex_impressao_boleto_resquino"},
        {"no first number", {"slipprint", "ex_impressao_boleto_resquino", "34501"}, "--first is needed"},
        {"no titles", {"slipprint", "ex_impressao_boleto_resquino", "--first", "1"}, "at least one TITLE"},
        {"a title that is no number", {"slipprint", "ex_impressao_boleto_resquino", "--first", "1", "3450x"},
         "TITLE keys are positive numbers"},
        {"unknown duplicates export", {"duplicates", "ex_impressao_duplicata_nenhuma", "34512"},
         "(known: ex_impressao_duplicata_morvenel"},
        {"set-up answer", {"duplicates", "ex_impressao_duplicata_yostrela", "34521", "--setup", "talvez"},
         "--setup takes yes or no"},
        {"options of the documents on the text file", {"duplicates", "ex_impressao_duplicata_morvenel", "34512",
         "--conditions", "2%"}, "take no --pdf, --setup nor --conditions"},
    };
    // EXPECT lets the remaining cases run after one fails, and the trace names the case. Exit code
    // 2 marks a wrong command line, unlike the 1 of a print that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Erphost(c.args), 2) << err;
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
    }
    // Checked once after all the cases: no refused command may have set a title's situation on its
    // way out.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE SITUACAO IS NOT NULL"), "0");
}

}  // namespace
