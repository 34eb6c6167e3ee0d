// The memo the routines of a running statement share: one read per key for
// all the columns and rows of a statement, a new memo for the next
// statement, and never a value older than what the statement reads (a write
// or a rollback on the handle starts a new memo, even while an older
// statement still runs).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/rtl/DateTime.h"

namespace {

using db::Connection;
using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

int leituras = 0;

// KORVA_TESTE.PKG_MEMO.LIDO(key, day): the key's value in MEMO_T, read once per memo.
void RegistraLido() {
    db::Routines().Add(
        {"KORVA_TESTE.PKG_MEMO.LIDO", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
             auto& lidos = c.memo->Item<std::map<std::string, Variant>>("KORVA_TESTE.PKG_MEMO");
             const std::string k = c.args[0].AsString();
             if (auto it = lidos.find(k); it != lidos.end()) return it->second;
             ++leituras;
             auto st = c.connection.Prepare("SELECT V FROM KORVA_TESTE.MEMO_T WHERE K = :1");
             st->Bind(0, c.args[0]);
             const Variant v = st->Step() ? st->Column(0) : Variant::Null();
             return lidos.emplace(k, v).first->second;
         }});
}

int execucoes = 0;

// KORVA_TESTE.PKG_MEMO.VALOR[_INSTAVEL](key, day): the key's value plus the
// days from 1/1/2026 to the day asked (today without one), read on every run.
void RegistraValor(const char* nome, bool estavel) {
    db::RoutineDef def{nome, {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
                           ++execucoes;
                           auto st = c.connection.Prepare("SELECT V FROM KORVA_TESTE.MEMO_T WHERE K = :1");
                           st->Bind(0, c.args[0]);
                           const double dia = c.args[1].IsNull() ? rtl::Date() : c.args[1].AsFloat();
                           return st->Step() ? Variant(st->Column(0).AsFloat() + dia - rtl::EncodeDate(2026, 1, 1))
                                             : Variant::Null();
                       }};
    def.stable = estavel;
    db::Routines().Add(def);
}

std::unique_ptr<Connection> Banco() {
    RegistraLido();
    RegistraValor("KORVA_TESTE.PKG_MEMO.VALOR", true);
    RegistraValor("KORVA_TESTE.PKG_MEMO.VALOR_INSTAVEL", false);
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA_TESTE.MEMO_T (K NUMBER(5) PRIMARY KEY, V NUMBER(15,2))");
    c->Execute("INSERT INTO KORVA_TESTE.MEMO_T (K, V) VALUES (1, 10)");
    c->Execute("INSERT INTO KORVA_TESTE.MEMO_T (K, V) VALUES (2, 20)");
    c->Execute("INSERT INTO KORVA_TESTE.MEMO_T (K, V) VALUES (3, 30)");
    return c;
}

std::vector<double> Coluna(Connection& c, const std::string& sql, int col = 0) {
    auto st = c.Prepare(sql);
    if (!st->ParamNames().empty()) st->Bind(0, Variant(1));
    std::vector<double> r;
    while (st->Step()) r.push_back(st->Column(col).AsFloat());
    return r;
}

TEST(StatementMemo, OneReadPerKeyForAllColumnsAndRowsOfAStatement) {
    auto c = Banco();
    const std::string sql =
        "SELECT KORVA_TESTE.PKG_MEMO.LIDO(T.K, :d), KORVA_TESTE.PKG_MEMO.LIDO(T.K, :d) + 1, "
        "KORVA_TESTE.PKG_MEMO.LIDO(MOD(T.K, 2) + 1, :d) FROM KORVA_TESTE.MEMO_T T ORDER BY T.K";
    leituras = 0;
    EXPECT_EQ(Coluna(*c, sql, 1), (std::vector<double>{11, 21, 31}));
    EXPECT_EQ(leituras, 3);
    // the next statement reads again: the memo went with the statement that used it
    EXPECT_EQ(Coluna(*c, sql, 2), (std::vector<double>{20, 10, 20}));
    EXPECT_EQ(leituras, 6);
    // no argument the same on every row: the running statement holds the memo all the same, on the
    // connection that opened the handle and on one that adopted it, as a plug-in's do
    auto adotada = Connection::Adopt(c->Handle());
    for (Connection* conexao : {c.get(), adotada.get()}) {
        SCOPED_TRACE(conexao == c.get() ? "opened" : "adopted");
        leituras = 0;
        EXPECT_EQ(Coluna(*conexao,
                         "SELECT KORVA_TESTE.PKG_MEMO.LIDO(T.K, T.K), KORVA_TESTE.PKG_MEMO.LIDO(MOD(T.K, 2) + 1, T.K) "
                         "FROM KORVA_TESTE.MEMO_T T ORDER BY T.K",
                         1),
                  (std::vector<double>{20, 10, 20}));
        EXPECT_EQ(leituras, 3);
    }
}

TEST(StatementMemo, AWriteOrARollbackIsSeenEvenWhileAnOlderStatementRuns) {
    auto c = Banco();
    const std::string uma = "SELECT KORVA_TESTE.PKG_MEMO.LIDO(1, :d) FROM DUAL";
    // a statement that read key 1 and still runs keeps its memo alive
    auto aberta =
        c->Prepare("SELECT KORVA_TESTE.PKG_MEMO.LIDO(T.K, :d) FROM KORVA_TESTE.MEMO_T T ORDER BY T.K");
    aberta->Bind(0, Variant(1));
    ASSERT_TRUE(aberta->Step());
    EXPECT_EQ(aberta->Column(0).AsFloat(), 10);

    struct Caso {
        const char* nome;
        const char* sql;
        double lido;
    } const casos[] = {
        {"nothing changed: the running statement's memo answers", nullptr, 10},
        {"a write", "UPDATE KORVA_TESTE.MEMO_T SET V = 11 WHERE K = 1", 11},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        if (k.sql) c->Execute(k.sql);
        EXPECT_EQ(Coluna(*c, uma), (std::vector<double>{k.lido}));
    }
    // a statement inside a transaction read a value the rollback takes back
    c->StartTransaction();
    c->Execute("UPDATE KORVA_TESTE.MEMO_T SET V = 12 WHERE K = 1");
    auto dentro =
        c->Prepare("SELECT KORVA_TESTE.PKG_MEMO.LIDO(T.K, :d) FROM KORVA_TESTE.MEMO_T T ORDER BY T.K");
    dentro->Bind(0, Variant(1));
    ASSERT_TRUE(dentro->Step());
    EXPECT_EQ(dentro->Column(0).AsFloat(), 12);
    c->Rollback();
    EXPECT_EQ(Coluna(*c, uma), (std::vector<double>{11}));
    // the older statement's later rows read what is there now
    ASSERT_TRUE(aberta->Step());
    EXPECT_EQ(aberta->Column(0).AsFloat(), 20);
}

TEST(StatementMemo, AStableRoutineAskedAgainWithTheSameArgumentsRunsOnce) {
    rtl::SetClock([] { return rtl::EncodeDate(2026, 1, 11) + rtl::EncodeTime(9, 0, 0); });
    auto c = Banco();
    struct Caso {
        const char* rotina;
        int execucoes;
    } const casos[] = {{"KORVA_TESTE.PKG_MEMO.VALOR", 3}, {"KORVA_TESTE.PKG_MEMO.VALOR_INSTAVEL", 9}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.rotina);
        const std::string f = std::string(k.rotina) + "(T.K, NULL)";
        execucoes = 0;
        // three columns of each row ask the same; each row asks its own
        EXPECT_EQ(Coluna(*c, "SELECT " + f + ", " + f + " + 1, " + f + " * 2 FROM KORVA_TESTE.MEMO_T T ORDER BY T.K", 1),
                  (std::vector<double>{21, 31, 41}));
        EXPECT_EQ(execucoes, k.execucoes);
    }

    // a statement still running keeps the memo: a write, or another day, is
    // still seen by the calls that follow
    auto aberta = c->Prepare("SELECT KORVA_TESTE.PKG_MEMO.VALOR(T.K, NULL) FROM KORVA_TESTE.MEMO_T T ORDER BY T.K");
    ASSERT_TRUE(aberta->Step());
    EXPECT_EQ(aberta->Column(0).AsFloat(), 20);
    const std::string uma = "SELECT KORVA_TESTE.PKG_MEMO.VALOR(1, NULL) FROM DUAL";
    EXPECT_EQ(Coluna(*c, uma), (std::vector<double>{20}));
    c->Execute("UPDATE KORVA_TESTE.MEMO_T SET V = 15 WHERE K = 1");
    EXPECT_EQ(Coluna(*c, uma), (std::vector<double>{25}));
    rtl::SetClock([] { return rtl::EncodeDate(2026, 1, 12) + rtl::EncodeTime(9, 0, 0); });
    EXPECT_EQ(Coluna(*c, uma), (std::vector<double>{26}));
    // a text naming the key is another call, answered as itself
    EXPECT_EQ(Coluna(*c, "SELECT KORVA_TESTE.PKG_MEMO.VALOR('1', NULL) FROM DUAL"), (std::vector<double>{26}));
    rtl::SetClock(nullptr);
}

}  // namespace
