// The anonymous blocks the screens send, run by the block interpreter.
#include <gtest/gtest.h>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;
using rtl::Variant;

struct BlockCase {
    const char* name;
    const char* block;
    const char* outcome;  // the :r output parameter, or "error: <part of the message>"
};

TEST(Block, ShapesAndOutcomes) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20))");
    c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'um')");
    const BlockCase cases[] = {
        {"elsif", "BEGIN IF :x = 1 THEN :r := 'a'; ELSIF :x = 2 THEN :r := 'b'; ELSE :r := 'c'; END IF; END;", "b"},
        {"rowcount", "BEGIN UPDATE KORVA.T SET NOME = NOME WHERE ID >= :x - 1; :r := SQL%ROWCOUNT; END;", "1"},
        {"found", "BEGIN DELETE KORVA.T WHERE ID = 99; IF SQL%FOUND THEN :r := 's'; ELSE :r := 'n'; END IF; END;", "n"},
        {"dup_val_on_index",
         "BEGIN INSERT INTO KORVA.T (ID) VALUES (1); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN :r := 'dup'; END;", "dup"},
        {"other handler name does not catch",
         "BEGIN INSERT INTO KORVA.T (ID) VALUES (1); EXCEPTION WHEN NO_DATA_FOUND THEN :r := 'x'; END;",
         "error: UNIQUE constraint failed"},
        {"raise in handler",
         "BEGIN BEGIN INSERT INTO KORVA.T (ID) VALUES (1); EXCEPTION WHEN OTHERS THEN :r := 'x'; RAISE; END; END;",
         "error: UNIQUE constraint failed"},
        {"application error", "BEGIN RAISE_APPLICATION_ERROR(-20001, 'Título já baixado'); END;",
         "error: ORA-20001: Título já baixado"},
        {"unknown routine", "BEGIN KORVA_FIN.PKG_NAO_EXISTE.FAZ(:x); END;", "error: KORVA_FIN.PKG_NAO_EXISTE.FAZ"},
        {"local variable", "BEGIN v_total := 1; END;", "error: local variable"},
        {"select into", "BEGIN SELECT 1 INTO :r FROM DUAL; END;", "error: SELECT INTO"},
        {"named argument", "BEGIN KORVA.X(p => 1); END;", "error: named arguments"},
        {"missing end", "BEGIN NULL;", "error: ends unexpectedly"},
        {"labelled end and comments", "BEGIN -- nada\n NULL; /* fim */ :r := 'ok'; END bloco;", "ok"},
        {"block quote in value", "BEGIN :r := 'a'';--b'; END;", "a';--b"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string got;
        try {
            auto st = c->Prepare(row.block);
            for (const auto& p : st->ParamNames())
                if (p == "X") st->Bind("X", 2);
            st->Step();
            const Variant r = st->OutParam("R");
            got = r.IsNull() ? "<null>" : r.AsString();
        } catch (const rtl::EDatabaseError& e) {
            got = std::string("error: ") + e.what();
        }
        const std::string expected = row.outcome;
        if (expected.rfind("error: ", 0) == 0)
            EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << got;
        else
            EXPECT_EQ(got, expected);
        EXPECT_FALSE(c->InTransaction());
    }
    auto count = c->Prepare("SELECT COUNT(*) FROM KORVA.T");
    ASSERT_TRUE(count->Step());
    EXPECT_EQ(count->Column(0).AsInt64(), 1);
}

}  // namespace

namespace {

// A server function answers in a query as in Oracle; a procedure changes the
// session and runs only as a call of a block, never from a query's text.
TEST(Block, ProceduresRunOnlyFromBlocks) {
    using db::ParamMode;
    using db::RoutineCall;
    db::Routines().Add({"KORVA_TESTE.PKG_TESTE.DOBRO", {ParamMode::In}, true,
                        [](RoutineCall& c) { return Variant(c.args.at(0).AsInt64() * 2); }});
    db::Routines().Add({"KORVA_TESTE.PKG_TESTE.GET_EMPRESA", {}, true, [](RoutineCall& c) { return c.session.company; }});
    db::Routines().Add({"KORVA_TESTE.PKG_TESTE.SET_EMPRESA", {ParamMode::In}, false, [](RoutineCall& c) {
                            c.session.company = c.args.at(0);
                            return Variant::Null();
                        }});
    auto c = Connection::Open(":memory:");
    auto valor = [&](const std::string& sql) {
        auto st = c->Prepare(sql);
        st->Step();
        return st->Column(0);
    };
    EXPECT_EQ(valor("SELECT KORVA_TESTE.PKG_TESTE.DOBRO(21) FROM DUAL").AsInt64(), 42);
    c->Execute("BEGIN KORVA_TESTE.PKG_TESTE.SET_EMPRESA(:e); END;", {Variant(1)});
    EXPECT_EQ(valor("SELECT KORVA_TESTE.PKG_TESTE.GET_EMPRESA FROM DUAL").AsInt64(), 1);

    const char* consultas[] = {
        "SELECT 1 FROM DUAL WHERE KORVA_TESTE.PKG_TESTE.SET_EMPRESA(2) IS NULL",
        "SELECT KORVA_TESTE.PKG_TESTE.SET_EMPRESA(2) FROM DUAL",
        "SELECT korva_call('KORVA_TESTE.PKG_TESTE.SET_EMPRESA', 2) FROM DUAL",
        "SELECT korva_call(NULL, 'KORVA_TESTE.PKG_TESTE.SET_EMPRESA', 2) FROM DUAL",
        "SELECT korva_call(:k, 'KORVA_TESTE.PKG_TESTE.SET_EMPRESA', 2) FROM DUAL",
    };
    for (const char* sql : consultas) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(
            {
                auto st = c->Prepare(sql);
                for (const auto& p : st->ParamNames()) st->Bind(p, Variant("KORVA_CHAVE_CHAMADA"));
                st->Step();
            },
            rtl::EDatabaseError);
    }
    EXPECT_EQ(valor("SELECT KORVA_TESTE.PKG_TESTE.GET_EMPRESA FROM DUAL").AsInt64(), 1);
}

}  // namespace
