/*
 * These tests drive the life of a remittance file on a real folder: records go to a temporary file
 * through Grava, Fecha closes it, and Publica puts it under its final name. Around that path they
 * check how folder and name are joined, when two paths mean one file, and which leftover temporary
 * files a sweep may remove. An object destroyed before Publica or Conserva takes its temporary
 * file with it, and several tests rely on that.
 */
#include "paymentfiles/ArquivoRemessa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <memory>

#include "paymentfiles/ValidaArquivoRemessa.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

class ArquivoRemessaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has a folder named after it, so tests run side by side do not collide. It is
        // emptied before the test and not after, which leaves the files of a failed run to look
        // at.
        dir_ = fs::path(KORVA_BINARY_DIR) / "tmp" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    static std::string Conteudo(const fs::path& p) {
        // Binary mode keeps CR and LF as written. A file that cannot be opened reads as an empty
        // string, so comparing with "" does not prove that it exists.
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir_;
};

TEST(JuntaCaminho, OneSeparator) {
    const struct {
        const char* dir;
        const char* nome;
        const char* caminho;
    } casos[] = {
        {"/srv/remessa", "PG010100.REM", "/srv/remessa/PG010100.REM"},
        {"/srv/remessa/", "PG010100.REM", "/srv/remessa/PG010100.REM"},
        {"/srv/remessa//", "PG010100.REM", "/srv/remessa/PG010100.REM"},
        {"/", "PG010100.REM", "/PG010100.REM"},
        {"/srv/Remessa Banco", "pg010100.REM", "/srv/Remessa Banco/pg010100.REM"},
    };
    for (const auto& c : casos) EXPECT_EQ(JuntaCaminho(c.dir, c.nome), c.caminho) << c.dir;
}

TEST_F(ArquivoRemessaTest, OneFileUnderEverySpellingOfItsFolder) {
    fs::create_directories(dir_ / "remessas");
    // The link gives the folder a second name, and the hard link below gives the file one, so
    // comparing text alone would fail these cases.
    fs::create_directory_symlink(dir_ / "remessas", dir_ / "banco");
    std::ofstream(dir_ / "remessas" / "PG010100.REM") << "x";
    fs::create_hard_link(dir_ / "remessas" / "PG010100.REM", dir_ / "remessas" / "COPIA.REM");
    const std::string d = dir_.string();
    const struct {
        const char* nome;
        std::string outro;
        bool mesmo;
    } casos[] = {
        {"same text", d + "/remessas/PG010100.REM", true},
        {"link to the folder", d + "/banco/PG010100.REM", true},
        {"dot part", d + "/./remessas/PG010100.REM", true},
        {"doubled slash", d + "//remessas//PG010100.REM", true},
        {"parent part", d + "/banco/../remessas/PG010100.REM", true},
        {"hard link", d + "/remessas/COPIA.REM", true},
        {"free name in the same folder", d + "/banco/PG010101.REM", false},
        {"other folder", d + "/PG010100.REM", false},
        {"missing folder", d + "/nenhuma/PG010100.REM", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Asked both ways round, since the answer must not depend on which path comes first.
        EXPECT_EQ(MesmoArquivo(d + "/remessas/PG010100.REM", c.outro), c.mesmo);
        EXPECT_EQ(MesmoArquivo(c.outro, d + "/remessas/PG010100.REM"), c.mesmo);
    }
    // Before the file exists its folder decides; a folder not made yet is compared by its normal spelling.
    EXPECT_TRUE(MesmoArquivo(d + "/banco/PG010102.REM", d + "/./remessas/PG010102.REM"));
    EXPECT_TRUE(MesmoArquivo(d + "/nenhuma/./x.REM", d + "//nenhuma/x.REM"));
}

TEST_F(ArquivoRemessaTest, AbandonedTemporaryFilesGoAndNoOtherFile) {
    const std::string final = JuntaCaminho(dir_.string(), "PG010100.REM");
    // A run still writing, one refused, one that stopped before its commit, one whose batch was committed.
    auto escrevendo = std::make_unique<TArquivoRemessa>(final, 3);
    { TArquivoRemessa recusado(final, 3); }
    // Both names have the shape the sweep looks for: the final name, a number, a dash, eight
    // characters and .tmp.
    const fs::path parado = dir_ / "PG010100.REM.4242-abcdefgh.tmp", comprometido = dir_ / "PG010101.REM.77-zzzzzzzz.tmp";
    std::ofstream(parado) << "cortado";
    std::ofstream(comprometido) << "abc\r\n";
    // Names that only look alike, and a link, are no run's files.
    std::ofstream(dir_ / "notas.tmp") << "x";
    std::ofstream(dir_ / "PG010100.REM.tmp") << "x";
    // This name has the right shape, so only its being a link keeps it from the sweep.
    fs::create_symlink(dir_ / "notas.tmp", dir_ / "PG010102.REM.1-aaaaaaaa.tmp");

    std::vector<std::string> perguntados;
    // The callback answers true for a file that must stay. The folder is passed with an extra
    // "/./", so the callback compares with MesmoArquivo rather than by text.
    const auto removidos = RemoveTemporariosAbandonados(dir_.string() + "/./", [&](const std::string& caminho) {
        perguntados.push_back(fs::path(caminho).filename().string());
        return MesmoArquivo(caminho, comprometido.string());
    });
    EXPECT_EQ(removidos, std::vector<std::string>{parado.filename().string()});
    // A folder is listed in no fixed order, so the names are sorted before comparing.
    std::sort(perguntados.begin(), perguntados.end());
    // The file still being written is missing here: the sweep passes over it without asking. The
    // refused run's file was already gone.
    EXPECT_EQ(perguntados, (std::vector<std::string>{parado.filename().string(), comprometido.filename().string()}));
    EXPECT_TRUE(fs::exists(escrevendo->CaminhoTemporario()));
    EXPECT_TRUE(fs::exists(comprometido));
    EXPECT_TRUE(fs::exists(dir_ / "notas.tmp"));
    EXPECT_TRUE(fs::exists(dir_ / "PG010100.REM.tmp"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "PG010102.REM.1-aaaaaaaa.tmp"));

    // The writing run goes on and publishes; kept by Conserva, a file outlives its object.
    escrevendo->Grava("R", "abc");
    // Published without a Fecha first, and the record must still arrive whole.
    escrevendo->Publica(false);
    EXPECT_EQ(Conteudo(final), "abc\r\n");
    std::string mantido;
    {
        TArquivoRemessa confirmado(JuntaCaminho(dir_.string(), "PG010103.REM"), 3);
        confirmado.Grava("R", "abc");
        confirmado.Fecha();
        confirmado.Conserva();
        mantido = confirmado.CaminhoTemporario();
    }
    EXPECT_TRUE(fs::exists(mantido));
}

TEST_F(ArquivoRemessaTest, WritesAsciiWithCrLfUnderTemporaryNameUntilPublished) {
    const std::string final = JuntaCaminho(dir_.string(), "PG010100.REM");
    TArquivoRemessa arq(final, 5);
    // A character outside the bank's set that a field let through goes as its plain letter or a blank.
    arq.Grava("Header", "AÇÃO ");
    // The length counts characters, not bytes: these five take ten bytes in UTF-8. The ü becomes
    // u, the quote and the euro sign one blank each, so the record still fills exactly 5
    // positions.
    arq.Grava("Trailer", "Mü“€1");
    arq.Fecha();
    EXPECT_FALSE(fs::exists(final));
    EXPECT_EQ(Conteudo(arq.CaminhoTemporario()), "ACAO \r\nMu  1\r\n");
    EXPECT_EQ(LeLinhasArquivo(arq.CaminhoTemporario()), (std::vector<std::string>{"ACAO ", "Mu  1"}));
    arq.Publica(false);
    EXPECT_TRUE(fs::exists(final));
    // The temporary path can still be asked for after publishing, but nothing is left there.
    EXPECT_FALSE(fs::exists(arq.CaminhoTemporario()));
    EXPECT_EQ(arq.Linhas(), 2);
}

TEST_F(ArquivoRemessaTest, RecordOfWrongLengthFailsNamingIt) {
    TArquivoRemessa arq(JuntaCaminho(dir_.string(), "PG010100.REM"), 240);
    try {
        arq.Grava("Segmento A", std::string(241, 'X'));
        FAIL() << "a 241-character record was written";
    } catch (const rtl::Exception& e) {
        // The number in the message is the line the refused record would have taken, counted from
        // 1.
        EXPECT_EQ(e.Message(), "Registro Segmento A (linha 1) com 241 posições; o leiaute exige 240. Arquivo não gerado.");
    }
    arq.Fecha();
    // The length is checked before writing, so no part of the refused record reaches the file.
    EXPECT_EQ(Conteudo(arq.CaminhoTemporario()), "");
}

TEST_F(ArquivoRemessaTest, NeverReplacesAFileThatAppearedUnlessTold) {
    const std::string final = JuntaCaminho(dir_.string(), "PG010100.REM");
    std::ofstream(final) << "outro";
    TArquivoRemessa arq(final, 3);
    arq.Grava("R", "abc");
    // A refused Publica keeps the temporary file, which is why the second call below can publish
    // the same record without writing it again.
    EXPECT_THROW(arq.Publica(false), rtl::Exception);
    EXPECT_EQ(Conteudo(final), "outro");
    arq.Publica(true);
    EXPECT_EQ(Conteudo(final), "abc\r\n");
}

TEST_F(ArquivoRemessaTest, ControlCharactersAreWrittenAsBlanksKeepingTheRecordWhole) {
    TArquivoRemessa arq(JuntaCaminho(dir_.string(), "PG010100.REM"), 8);
    // Eight characters with the line feed and the tab counted. Each becomes one blank, so later
    // fields keep their positions; a line feed written as it is would split the record in two.
    arq.Grava("Segmento A", "JOÃO\nS\tA");
    arq.Grava("Segmento B", "A\rB\x01\x7F\x1F" "xy");
    arq.Fecha();
    EXPECT_EQ(Conteudo(arq.CaminhoTemporario()), "JOAO S A\r\nA B   xy\r\n");
}

TEST_F(ArquivoRemessaTest, EachRunWritesATemporaryFileOfItsOwn) {
    const std::string final = JuntaCaminho(dir_.string(), "PG010100.REM");
    TArquivoRemessa primeiro(final, 3), segundo(final, 3);
    EXPECT_NE(primeiro.CaminhoTemporario(), segundo.CaminhoTemporario());
    primeiro.Grava("R", "aaa");
    segundo.Grava("R", "bbb");
    primeiro.Fecha();
    segundo.Fecha();
    EXPECT_EQ(Conteudo(primeiro.CaminhoTemporario()), "aaa\r\n");
    EXPECT_EQ(Conteudo(segundo.CaminhoTemporario()), "bbb\r\n");
    primeiro.Publica(false);
    // Both runs aim at one final name, and the first to publish keeps it: the second is refused
    // and the first one's content stays.
    EXPECT_THROW(segundo.Publica(false), rtl::Exception);
    EXPECT_EQ(Conteudo(final), "aaa\r\n");
}

TEST_F(ArquivoRemessaTest, MissingFolderIsAnError) {
    // The constructor itself throws, so a run with a wrong folder stops before its first record.
    EXPECT_THROW(TArquivoRemessa((dir_ / "nao-existe" / "PG.REM").string(), 240), rtl::Exception);
}

}  // namespace
