/*
 * Checks where a workstation's cheque printer settings come from. SetUp writes two tables and one
 * workstation row through a connection of its own, then opens the database object under the name
 * Data_Base on the same file. BuscaImpressoraCheque gets just the workstation name and finds its
 * data there. The first test adds the default row halfway, so its two halves must stay in this
 * order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A database file with the workstation settings and the system default.
struct ChequePrinters : ::testing::Test {
    std::string path;
    db::TDatabase database;

    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("korva_rotinas_cheque_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                   .string();
        std::filesystem::remove(path);
        {
            // This connection lives only in the inner block, so it is gone before the database
            // object opens the same file.
            auto c = db::Connection::Open(path);
            c->Execute("CREATE TABLE KORVA_FIN.PARAMETRO_IMPRESSAO_CHEQUE (ESTACAO_TRABALHO VARCHAR2(100) NOT NULL, "
                       "MARCA_IMPRESSORA VARCHAR2(30), PORTA_IMPRESSAO VARCHAR2(100))");
            c->Execute("CREATE TABLE KORVA.CONFIG_KORVA (MARCA_IMPRESSORA_CHEQUE VARCHAR2(30), "
                       "PORTA_IMPRESSAO_CHEQUE VARCHAR2(100))");
            c->Execute("INSERT INTO KORVA_FIN.PARAMETRO_IMPRESSAO_CHEQUE VALUES ('CAIXA01', 'SCHALTER', 'COM2')");
        }
        database.SetDatabaseName("Data_Base");
        database.Params().Add("SERVER NAME=" + path);
        database.Open();
    }
    void TearDown() override {
        database.Close();
        // Runs after Close, because the -wal and -shm side files belong to an open SQLite
        // database.
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path + ext);
    }
};

TEST_F(ChequePrinters, WorkstationThenDefaultThenNothing) {
    struct Case { const char* estacao; const char* marca; const char* porta; };
    // Without a configuration row, only the workstation's own setting exists.
    const Case semPadrao[] = {{"CAIXA01", "SCHALTER", "COM2"}, {" CAIXA01 ", "SCHALTER", "COM2"}, {"CAIXA02", "", ""}};
    for (const Case& c : semPadrao) {
        const TParametrizacaoImpressoraCheque p = BuscaImpressoraCheque(c.estacao);
        EXPECT_EQ(p.MarcaImpressora, c.marca) << c.estacao;
        EXPECT_EQ(p.PortaImpressao, c.porta) << c.estacao;
    }
    // From here on CAIXA02, which has no row of its own, gets the default pair, while CAIXA01
    // keeps SCHALTER on COM2.
    database.ExecSQL("INSERT INTO KORVA.CONFIG_KORVA VALUES ('BEMATECH', 'LPT1')");
    const Case comPadrao[] = {{"CAIXA01", "SCHALTER", "COM2"}, {"CAIXA02", "BEMATECH", "LPT1"}};
    for (const Case& c : comPadrao) {
        const TParametrizacaoImpressoraCheque p = BuscaImpressoraCheque(c.estacao);
        EXPECT_EQ(p.MarcaImpressora, c.marca) << c.estacao;
        EXPECT_EQ(p.PortaImpressao, c.porta) << c.estacao;
    }
}

TEST_F(ChequePrinters, DatabaseErrorReachesTheCaller) {
    // CAIXA01 has its own row, yet the missing configuration table must still raise: an error is
    // not turned into empty settings.
    database.ExecSQL("DROP TABLE KORVA.CONFIG_KORVA");
    EXPECT_THROW(BuscaImpressoraCheque("CAIXA01"), rtl::Exception);
}

}  // namespace
