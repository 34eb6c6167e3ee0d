// The anonymous blocks the screens send, run by the block interpreter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;
using rtl::Variant;

// The block run with :x = 2: its :r output, or "error: " and the message.
std::string Outcome(Connection& c, const char* block) {
    // The try covers Prepare, the binds, Step and the read of R, so a block refused when it is
    // read and one that fails while it runs both come back in the same "error: " form, and one
    // text column in the case tables serves for both.
    try {
        auto st = c.Prepare(block);
        // The bind is conditional because some blocks have no :x, and binding a name the statement
        // lacks throws EDatabaseError, which would be taken for the block's own error. The name is
        // compared in upper case and without its colon.
        for (const auto& p : st->ParamNames())
            if (p == "X") st->Bind("X", 2);
        // The result is ignored: what the block answers is in the output parameter R, which has
        // its value only after this call has run the block.
        st->Step();
        const Variant r = st->OutParam("R");
        // An R left NULL gets a text of its own, so a failed comparison shows "<null>" instead of
        // an empty string.
        return r.IsNull() ? "<null>" : r.AsString();
    } catch (const rtl::EDatabaseError& e) {
        return std::string("error: ") + e.what();
    }
}

// Step's result is not checked, so pass only queries that are sure to give a row, such as
// COUNT(*), which answers 0 when nothing matches.
int64_t One(Connection& c, const std::string& sql) {
    auto st = c.Prepare(sql);
    st->Step();
    return st->Column(0).AsInt64();
}

// Used by the first two tests. A plain outcome must match the whole of R, while an error row may
// quote just the telling part of the message.
struct BlockCase {
    const char* name;
    const char* block;
    const char* outcome;  // the :r output parameter, or "error: <part of the message>"
};

// Runs the statement forms, handlers and refusals in one table of cases against a single row with
// ID 1.
TEST(Block, ShapesAndOutcomes) {
    // All the rows run on this one connection, so a case must leave the table as it found it: the
    // update sets NOME to itself, the delete looks for an ID that is not there and the inserts
    // repeat ID 1. A new case that keeps a write would break "rowcount" and the count at the end.
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20))");
    c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'um')");
    // With :x = 2, "elsif" takes its second branch, and "rowcount" filters on ID >= 2 - 1, which
    // matches the one row and gives "1". In "block quote in value" the doubled quote stands for
    // one quote, and the semicolon and the two dashes inside the text neither end the statement
    // nor begin a comment. A handler catches only the error it names, so NO_DATA_FOUND lets the
    // duplicate key through to the caller.
    const BlockCase cases[] = {
        {"elsif", "BEGIN IF :x = 1 THEN :r := 'a'; ELSIF :x = 2 THEN :r := 'b'; ELSE :r := 'c'; END IF; END;", "b"},
        {"rowcount", "BEGIN UPDATE KORVA.T SET NOME = NOME WHERE ID >= :x - 1; :r := SQL%ROWCOUNT; END;", "1"},
        {"found", "BEGIN DELETE KORVA.T WHERE ID = 99; IF SQL%FOUND THEN :r := 's'; ELSE :r := 'n'; END IF; END;", "n"},
        {"dup_val_on_index",
         "BEGIN INSERT INTO KORVA.T (ID) VALUES (1); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN :r := 'dup'; END;", "dup"},
        {"other handler name does not catch",
         "BEGIN INSERT INTO KORVA.T (ID) VALUES (1); EXCEPTION WHEN NO_DATA_FOUND THEN :r := 'x'; END;",
         "error: ORA-00001: unique constraint (KORVA.T.ID) violated"},
        {"raise in handler",
         "BEGIN BEGIN INSERT INTO KORVA.T (ID) VALUES (1); EXCEPTION WHEN OTHERS THEN :r := 'x'; RAISE; END; END;",
         "error: ORA-00001: unique constraint (KORVA.T.ID) violated"},
        {"application error", "BEGIN RAISE_APPLICATION_ERROR(-20001, 'Título já baixado'); END;",
         "error: ORA-20001: Título já baixado"},
        {"unknown routine", "BEGIN KORVA_FIN.PKG_NAO_EXISTE.FAZ(:x); END;", "error: KORVA_FIN.PKG_NAO_EXISTE.FAZ"},
        {"undeclared variable", "BEGIN v_total := 1; END;", "error: V_TOTAL, which is not declared"},
        {"select into", "BEGIN SELECT 1 INTO :r FROM DUAL; END;", "1"},
        {"named argument", "BEGIN KORVA.X(p => 1); END;", "error: named arguments"},
        {"missing end", "BEGIN NULL;", "error: ends unexpectedly"},
        {"labelled end and comments", "BEGIN -- nada\n NULL; /* fim */ :r := 'ok'; END bloco;", "ok"},
        {"block quote in value", "BEGIN :r := 'a'';--b'; END;", "a';--b"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string got = Outcome(*c, row.block);
        const std::string expected = row.outcome;
        // rfind with position 0 is a test for the prefix, and substr(7) drops the seven characters
        // of "error: ". The row "error: named arguments" therefore looks for "named arguments"
        // anywhere in the outcome.
        if (expected.rfind("error: ", 0) == 0)
            EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << got;
        else
            EXPECT_EQ(got, expected);
        // Checked after failures as well as successes: a transaction left open by one block would
        // take in the writes of the rows after it.
        EXPECT_FALSE(c->InTransaction());
    }
    // Still one row: each duplicate insert was refused, whether or not a handler caught the error,
    // and the delete matched nothing.
    auto count = c->Prepare("SELECT COUNT(*) FROM KORVA.T");
    ASSERT_TRUE(count->Step());
    EXPECT_EQ(count->Column(0).AsInt64(), 1);
}

}  // namespace

namespace {

// Loops, local variables and SELECT INTO as the batch stamps and per-row
// screens write them; each case starts from the same three titles.
TEST(Block, LocalsLoopsAndSelectInto) {
    // The routine goes into db::Routines(), which belongs to no single connection, so one
    // registration before the loop serves the new connection each case opens.
    db::RoutineDef twice;
    twice.name = "KORVA.PKG_TESTE.DOBRO";
    twice.params = {db::ParamMode::In};
    // With :x = 2 this gives 4, and the case that calls it adds 1, hence its "5".
    twice.body = [](db::RoutineCall& call) { return rtl::Variant(call.args.at(0).AsInt64() * 2); };
    db::Routines().Add(twice);
    // In "local key per row" the keys 10, 20 and 30 add up to 60 and the values 10.25, 20 and
    // 30.25 to 60.5, which is written with a decimal comma: "60/60,5". The reverse loop runs over
    // 1 .. 2 + 1 from the top and gives "321". "exit inside a cursor loop" counts the row before
    // it tests it, so leaving at ID 2 gives 2. SELECT INTO wants exactly one row: none is
    // ORA-01403, which NO_DATA_FOUND catches, and several are ORA-01422.
    const BlockCase cases[] = {
        {"cursor for loop stamps each row",
         "BEGIN FOR REG IN (SELECT ID FROM KORVA.T WHERE LOTE IS NULL ORDER BY ID) LOOP "
         "UPDATE KORVA.T SET LOTE = :x, NOME = 'n' || REG.ID WHERE ID = REG.ID; END LOOP; "
         "SELECT LISTAGG(NOME, ',') INTO :r FROM KORVA.T WHERE LOTE = :x; END;",
         "n1,n2,n3"},
        {"local key per row",
         "DECLARE V_CHAVE NUMBER := 0; V_SOMA NUMBER(10) := 0; BEGIN "
         "FOR REG IN (SELECT ID, VALOR FROM KORVA.T ORDER BY ID) LOOP V_CHAVE := REG.ID * 10; "
         "UPDATE KORVA.T SET LOTE = V_CHAVE WHERE ID = REG.ID; V_SOMA := V_SOMA + REG.VALOR; END LOOP; "
         "SELECT SUM(LOTE) || '/' || V_SOMA INTO :r FROM KORVA.T; END;",
         "60/60,5"},
        {"local from a server function", "DECLARE v NUMBER; BEGIN v := KORVA.PKG_TESTE.DOBRO(:x); :r := v + 1; END;",
         "5"},
        {"select into a local", "DECLARE v_nome VARCHAR2(20); BEGIN SELECT NOME INTO v_nome FROM KORVA.T WHERE ID = 2; "
         ":r := UPPER(v_nome); END;", "DOIS"},
        {"select into no row", "DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM KORVA.T WHERE ID = 99; END;",
         "error: ORA-01403"},
        {"select into no row handled",
         "DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM KORVA.T WHERE ID = 99; "
         "EXCEPTION WHEN NO_DATA_FOUND THEN :r := 'nenhum'; END;", "nenhum"},
        {"select into two rows", "DECLARE v NUMBER; BEGIN SELECT ID INTO v FROM KORVA.T; END;", "error: ORA-01422"},
        {"while", "DECLARE i NUMBER := 1; s VARCHAR2(20); BEGIN WHILE i <= 3 LOOP s := s || i; i := i + 1; END LOOP; :r := s; END;",
         "123"},
        {"numeric for reverse",
         "DECLARE s VARCHAR2(20); BEGIN FOR i IN REVERSE 1 .. :x + 1 LOOP s := s || i; END LOOP; :r := s; END;", "321"},
        {"loop with exit when",
         "DECLARE i NUMBER := 0; BEGIN LOOP i := i + 1; EXIT WHEN i >= 4; END LOOP; :r := i; END;", "4"},
        {"exit inside a cursor loop",
         "DECLARE n NUMBER := 0; BEGIN FOR REG IN (SELECT ID FROM KORVA.T ORDER BY ID) LOOP n := n + 1; "
         "IF REG.ID = 2 THEN EXIT; END IF; END LOOP; :r := n; END;", "2"},
        {"still outside the list", "DECLARE CURSOR c IS SELECT ID FROM KORVA.T; BEGIN NULL; END;",
         "error: DECLARE CURSOR"},
        {"failure inside a loop undoes the block",
         "BEGIN FOR REG IN (SELECT ID FROM KORVA.T) LOOP UPDATE KORVA.T SET LOTE = 1 WHERE ID = REG.ID; "
         "IF REG.ID = 3 THEN RAISE_APPLICATION_ERROR(-20002, 'parou'); END IF; END LOOP; END;", "error: ORA-20002"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new database for each case, because many of them write LOTE and NOME: stamps left by
        // one would empty the LOTE IS NULL cursor of another and upset the count made after an
        // error.
        auto c = Connection::Open(":memory:");
        c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20), LOTE NUMBER(9), VALOR NUMBER(9,2))");
        // LOTE is left NULL in all three rows, so any value found there later was written by the
        // block under test.
        c->Execute("INSERT INTO KORVA.T (ID, NOME, VALOR) VALUES (1, 'um', 10.25)");
        c->Execute("INSERT INTO KORVA.T (ID, NOME, VALOR) VALUES (2, 'dois', 20)");
        c->Execute("INSERT INTO KORVA.T (ID, NOME, VALOR) VALUES (3, 'tres', 30.25)");
        const std::string got = Outcome(*c, row.block);
        const std::string expected = row.outcome;
        if (expected.rfind("error: ", 0) == 0) {
            EXPECT_NE(got.find(expected.substr(7)), std::string::npos) << got;
            // In the case that fails inside the loop, row 3 is updated before its error is raised,
            // so there is at least one write to undo. A count above 0 would mean that part of the
            // block was kept.
            EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T WHERE LOTE IS NOT NULL"), 0) << "nothing of a failed block stays";
        } else {
            EXPECT_EQ(got, expected);
        }
    }
}

// A server function answers in a query as in Oracle; a procedure changes the
// session and runs only as a call of a block, never from a query's text.
TEST(Block, ProceduresRunOnlyFromBlocks) {
    using db::ParamMode;
    using db::RoutineCall;
    // The third field is true for a routine that a query may call for its value. SET_EMPRESA below
    // is registered with false, and the queries in the list further down must not reach it.
    db::Routines().Add({"KORVA_TESTE.PKG_TESTE.DOBRO", {ParamMode::In}, true,
                        [](RoutineCall& c) { return Variant(c.args.at(0).AsInt64() * 2); }});
    // Reads back what SET_EMPRESA stores, which lets the test watch the session from plain SQL. It
    // has no parameters and is written in the queries without parentheses.
    db::Routines().Add({"KORVA_TESTE.PKG_TESTE.GET_EMPRESA", {}, true, [](RoutineCall& c) { return c.session.company; }});
    db::Routines().Add({"KORVA_TESTE.PKG_TESTE.SET_EMPRESA", {ParamMode::In}, false, [](RoutineCall& c) {
                            // The value goes into the session of the call, which outlives the
                            // statement: a later query on the same connection reads it through
                            // GET_EMPRESA.
                            c.session.company = c.args.at(0);
                            return Variant::Null();
                        }});
    auto c = Connection::Open(":memory:");
    // Runs a query that gives one row and returns its first column. The value is taken before the
    // statement is dropped at the end of the lambda.
    auto valor = [&](const std::string& sql) {
        auto st = c->Prepare(sql);
        st->Step();
        return st->Column(0);
    };
    EXPECT_EQ(valor("SELECT KORVA_TESTE.PKG_TESTE.DOBRO(21) FROM DUAL").AsInt64(), 42);
    // The permitted way: the block sets the company to 1, and the query after it sees that 1.
    c->Execute("BEGIN KORVA_TESTE.PKG_TESTE.SET_EMPRESA(:e); END;", {Variant(1)});
    EXPECT_EQ(valor("SELECT KORVA_TESTE.PKG_TESTE.GET_EMPRESA FROM DUAL").AsInt64(), 1);

    // The ways a query's text might reach the procedure: by its name in the WHERE or in the select
    // list, and by its name as a text argument of korva_call, on its own or after a NULL or a
    // bound first argument.
    const char* consultas[] = {
        "SELECT 1 FROM DUAL WHERE KORVA_TESTE.PKG_TESTE.SET_EMPRESA(2) IS NULL",
        "SELECT KORVA_TESTE.PKG_TESTE.SET_EMPRESA(2) FROM DUAL",
        "SELECT korva_call('KORVA_TESTE.PKG_TESTE.SET_EMPRESA', 2) FROM DUAL",
        "SELECT korva_call(NULL, 'KORVA_TESTE.PKG_TESTE.SET_EMPRESA', 2) FROM DUAL",
        "SELECT korva_call(:k, 'KORVA_TESTE.PKG_TESTE.SET_EMPRESA', 2) FROM DUAL",
    };
    for (const char* sql : consultas) {
        SCOPED_TRACE(sql);
        // Prepare, the binds and Step are all inside, so the query may be refused at whichever of
        // them comes first. The bind loop does something only for the query with :k.
        EXPECT_THROW(
            {
                auto st = c->Prepare(sql);
                for (const auto& p : st->ParamNames()) st->Bind(p, Variant("KORVA_CHAVE_CHAMADA"));
                st->Step();
            },
            rtl::EDatabaseError);
    }
    // Each query asked for company 2, so a 1 here shows that none of them ran the procedure and
    // failed afterwards.
    EXPECT_EQ(valor("SELECT KORVA_TESTE.PKG_TESTE.GET_EMPRESA FROM DUAL").AsInt64(), 1);
}

// A table function in FROM: one row per value it makes, its arguments bound or
// taken from the outer row, joined like a table; a failure reaches the caller.
TEST(Block, TableFunctionInFrom) {
    using db::ParamMode;
    using db::RoutineCall;
    // The arguments are the first value and the number of rows. The rows go out through c.rows,
    // and the returned NULL is not part of the result.
    db::RoutineDef def{"KORVA_TESTE.PKG_TESTE.SERIE", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
                           // A NULL first argument is the failure that the last check of this test
                           // provokes.
                           if (c.args.at(0).IsNull()) throw rtl::EDatabaseError("ORA-20001: sem início");
                           // A count of 0 or less pushes nothing, which gives an empty table and
                           // no error. Each row holds the start plus k, and twice k.
                           for (int64_t k = 0; k < c.args.at(1).AsInt64(); ++k)
                               c.rows->push_back({Variant(c.args.at(0).AsInt64() + k), Variant(2.0 * double(k))});
                           return Variant::Null();
                       }};
    // In the order of the values in each pushed row. The names are what the queries select, and
    // the types are what a describe of the statement answers.
    def.columns = {"VALOR NUMBER(10)", "METADE NUMBER(15,4)"};
    db::Routines().Add(def);
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, N NUMBER(5))");
    c->Execute("INSERT INTO KORVA.T (ID, N) VALUES (1, 2)");
    c->Execute("INSERT INTO KORVA.T (ID, N) VALUES (10, 1)");
    // Values are paired with the parameters by position, and at() throws when fewer are given than
    // the text names. Columns are joined with commas and each row ends in a semicolon, so no rows
    // at all gives an empty string.
    auto linhas = [&](const std::string& sql, std::vector<Variant> binds = {}) {
        auto st = c->Prepare(sql);
        const auto names = st->ParamNames();
        for (size_t i = 0; i < names.size(); ++i) st->Bind(names[i], binds.at(i));
        std::string out;
        while (st->Step()) {
            for (int i = 0; i < st->ColumnCount(); ++i) out += (i ? "," : "") + st->Column(i).AsString();
            out += ";";
        }
        return out;
    };
    // Start 7 and count 3 run k through 0, 1 and 2, which gives 7, 8 and 9 beside 0, 2 and 4.
    EXPECT_EQ(linhas("SELECT * FROM TABLE(KORVA_TESTE.PKG_TESTE.SERIE(:ini, :n))", {Variant(7), Variant(3)}),
              "7,0;8,2;9,4;");
    // Of the two rows made, the first has METADE 0 and the WHERE drops it, which leaves 8.
    EXPECT_EQ(linhas("SELECT S.VALOR FROM TABLE(KORVA_TESTE.PKG_TESTE.SERIE(:ini, :n)) S WHERE S.METADE > 0",
                     {Variant(7), Variant(2)}),
              "8;");
    // The function runs again for each outer row with that row's columns: (1, 2) makes 1 and 2,
    // and (10, 1) makes 10.
    EXPECT_EQ(linhas("SELECT T.ID, S.VALOR FROM KORVA.T T, TABLE(KORVA_TESTE.PKG_TESTE.SERIE(T.ID, T.N)) S ORDER BY 1, 2"),
              "1,1;1,2;10,10;");
    // The type is asked for before any bind or Step, so it has to come from the declared columns
    // and not from a row.
    auto st = c->Prepare("SELECT METADE FROM TABLE(KORVA_TESTE.PKG_TESTE.SERIE(:ini, 1))");
    EXPECT_EQ(st->ColumnTypeOf(0).name, "NUMBER");
    EXPECT_THROW(linhas("SELECT * FROM TABLE(KORVA_TESTE.PKG_TESTE.SERIE(:ini, 1))", {Variant::Null()}),
                 rtl::EDatabaseError);
}

// A streaming table function: counts from :1, :2 rows, failing at the row :3
// when given; it keeps count of its live sources and of the rows it made.
struct Contagem {
    // Statics, because the engine creates and destroys the sources and the test holds no pointer
    // to them. The count must return to 0 when the statements are gone.
    static inline int vivas = 0;
    // Grows by one for each row handed out. It runs on from case to case, so the test sets it to 0
    // before it measures.
    static inline int64_t feitas = 0;
};

// Next fills the row and returns true, or returns false at the end. The position lives in the
// object, so two statements over the same function do not disturb each other.
class ContaFonte : public db::RowSource {
public:
    // fim_ is the first value not given: a start of 3 with 4 rows ends at 7 and gives 3 to 6. The
    // increment here is paired with the decrement in the destructor, and vivas is right only while
    // both stay.
    ContaFonte(int64_t de, int64_t n, int64_t falha) : prox_(de), fim_(de + n), falha_(falha) { ++Contagem::vivas; }
    ~ContaFonte() override { --Contagem::vivas; }
    bool Next(std::vector<Variant>& row) override {
        // The end is tested before the failure, so a failing value at or past the end is never
        // reached, and a count of 0 finishes on the first call.
        if (prox_ >= fim_) return false;
        // Thrown before the row is counted or filled, when the rows before it have already been
        // handed out.
        if (prox_ == falha_) throw rtl::EDatabaseError("ORA-20002: falhou em " + std::to_string(prox_));
        ++Contagem::feitas;
        row = {Variant(prox_), Variant(std::to_string(prox_))};
        ++prox_;
        return true;
    }

private:
    int64_t prox_, fim_, falha_;
};

// Unlike BlockCase, an error row here is searched for with its "error: " prefix, since the reader
// below puts the same prefix on what it returns.
struct StreamCase {
    const char* name;
    const char* sql;
    const char* rows;  // the rows read, or "error: <part of the message>"
};

TEST(Block, StreamingTableFunction) {
    using db::ParamMode;
    // The last field, the body, is left empty: this function gives its rows through def.source,
    // one at a time.
    db::RoutineDef def{"KORVA_TESTE.PKG_TESTE.CONTA", {ParamMode::In, ParamMode::In, ParamMode::In}, true, {}};
    def.columns = {"N NUMBER(10)", "TEXTO VARCHAR2(20)"};
    // Makes a new source and passes its ownership on. A NULL third argument becomes -1, a value
    // the counts in this test never reach, since they start at 1 or above, so nothing fails.
    def.source = [](db::RoutineCall& c) -> std::unique_ptr<db::RowSource> {
        return std::make_unique<ContaFonte>(c.args.at(0).AsInt64(), c.args.at(1).AsInt64(),
                                            c.args.at(2).IsNull() ? -1 : c.args.at(2).AsInt64());
    };
    db::Routines().Add(def);
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, N NUMBER(5))");
    c->Execute("INSERT INTO KORVA.T (ID, N) VALUES (2, 2)");
    c->Execute("INSERT INTO KORVA.T (ID, N) VALUES (5, 1)");
    // On an error only the message is returned, and rows already read are dropped: "error mid-way"
    // expects no "1;2;" before it. The statement lives inside the try, so it is destroyed before
    // the lambda returns, which the count of live sources relies on.
    auto linhas = [&](const std::string& sql) {
        try {
            auto st = c->Prepare(sql);
            std::string out;
            while (st->Step()) {
                for (int i = 0; i < st->ColumnCount(); ++i) out += (i ? "," : "") + st->Column(i).AsString();
                out += ";";
            }
            return out;
        } catch (const rtl::EDatabaseError& e) {
            return std::string("error: ") + e.what();
        }
    };
    // In "two at once" each of the values 1 and 2 meets both 10 and 11, which gives four rows.
    // "joined to a table" keeps from 1 to 9 just the IDs 2 and 5. With arguments from the outer
    // row, (2, 2) makes 2 and 3, and (5, 1) makes 5.
    const StreamCase cases[] = {
        {"in order", "SELECT N, TEXTO FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(3, 4, NULL))", "3,3;4,4;5,5;6,6;"},
        {"empty", "SELECT N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(3, 0, NULL))", ""},
        {"filtered", "SELECT N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(1, 6, NULL)) WHERE MOD(N, 2) = 0", "2;4;6;"},
        {"error mid-way", "SELECT N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(1, 5, 3))",
         "error: ORA-20002: falhou em 3"},
        {"error at the first row", "SELECT N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(1, 5, 1))",
         "error: ORA-20002: falhou em 1"},
        {"two at once",
         "SELECT A.N, B.N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(1, 2, NULL)) A, "
         "TABLE(KORVA_TESTE.PKG_TESTE.CONTA(10, 2, NULL)) B ORDER BY 1, 2",
         "1,10;1,11;2,10;2,11;"},
        {"joined to a table",
         "SELECT T.ID, S.N FROM KORVA.T T JOIN TABLE(KORVA_TESTE.PKG_TESTE.CONTA(1, 9, NULL)) S ON S.N = T.ID "
         "ORDER BY 1",
         "2,2;5,5;"},
        {"arguments from the outer row",
         "SELECT T.ID, S.N FROM KORVA.T T, TABLE(KORVA_TESTE.PKG_TESTE.CONTA(T.ID, T.N, NULL)) S ORDER BY 1, 2",
         "2,2;2,3;5,5;"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string got = linhas(k.sql);
        if (std::string_view(k.rows).starts_with("error: ")) EXPECT_NE(got.find(k.rows), std::string::npos) << got;
        else EXPECT_EQ(got, k.rows);
        // Holds after the error cases too: a source that threw has to be released like one read to
        // its end.
        EXPECT_EQ(Contagem::vivas, 0);
    }
    // rows are made as they are read; a statement closed early drops its source
    Contagem::feitas = 0;
    {
        auto st = c->Prepare("SELECT N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(1, 100000, NULL))");
        ASSERT_TRUE(st->Step());
        EXPECT_EQ(st->Column(0).AsInt64(), 1);
        ASSERT_TRUE(st->Step());
        EXPECT_EQ(st->Column(0).AsInt64(), 2);
        // Two rows have been read out of 100000. The limit of 100 leaves room for some reading
        // ahead, but not for building the whole result first.
        EXPECT_LT(Contagem::feitas, 100);
        EXPECT_EQ(Contagem::vivas, 1);
        // a second statement over the function, read between the first's rows
        auto outra = c->Prepare("SELECT N FROM TABLE(KORVA_TESTE.PKG_TESTE.CONTA(50, 3, NULL))");
        ASSERT_TRUE(outra->Step());
        EXPECT_EQ(outra->Column(0).AsInt64(), 50);
        EXPECT_EQ(Contagem::vivas, 2);
        // The first statement goes on with 3 although the other was read in between.
        ASSERT_TRUE(st->Step());
        EXPECT_EQ(st->Column(0).AsInt64(), 3);
        ASSERT_TRUE(outra->Step());
        EXPECT_EQ(outra->Column(0).AsInt64(), 51);
    }
    // Both statements went out of scope with rows still unread, and their sources had to go with
    // them.
    EXPECT_EQ(Contagem::vivas, 0);
}

// A row trigger of the call form runs its routine for each row its condition
// lets through; the routine writes on the same connection, inside the
// statement's transaction, and its failure fails the statement.
TEST(Block, RowTriggerCallsRoutine) {
    using db::ParamMode;
    using db::RoutineCall;
    db::Routines().Add({"KORVA_TESTE.PKG_GATILHO.MARCA", {ParamMode::In}, true, [](RoutineCall& c) {
                            // The one value that makes the routine fail, so that the test can see
                            // what becomes of the insert that fired it.
                            if (c.args.at(0).AsInt64() == 13) throw rtl::EDatabaseError("ORA-20001: treze não");
                            // Uses the connection of the call: the new row is not committed yet,
                            // and the update must find it by its ID.
                            c.connection.Execute("UPDATE KORVA_TESTE.T SET MARCA = 'S' WHERE ID = :id", {c.args[0]});
                            return Variant::Null();
                        }});
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA_TESTE.T (ID NUMBER(10) PRIMARY KEY, MARCA VARCHAR2(1))");
    // AFTER INSERT matters, since the routine updates the new row and it must already be in the
    // table. The WHEN condition passes only rows inserted without a MARCA.
    c->Execute("CREATE OR REPLACE TRIGGER KORVA_TESTE.TG_T AFTER INSERT ON KORVA_TESTE.T FOR EACH ROW "
               "WHEN (NEW.MARCA IS NULL) CALL KORVA_TESTE.PKG_GATILHO.MARCA(:NEW.ID)");
    // made again in its place
    c->Execute("CREATE OR REPLACE TRIGGER KORVA_TESTE.TG_T AFTER INSERT ON KORVA_TESTE.T FOR EACH ROW "
               "WHEN (NEW.MARCA IS NULL) CALL KORVA_TESTE.PKG_GATILHO.MARCA(:NEW.ID)");
    c->Execute("INSERT INTO KORVA_TESTE.T (ID) VALUES (1)");
    c->Execute("INSERT INTO KORVA_TESTE.T (ID, MARCA) VALUES (2, 'N')");
    // MARCA is not given, so the trigger fires, the routine throws for 13 and the INSERT itself
    // fails.
    EXPECT_THROW(c->Execute("INSERT INTO KORVA_TESTE.T (ID) VALUES (13)"), rtl::EDatabaseError);
    auto st = c->Prepare("SELECT ID || MARCA FROM KORVA_TESTE.T ORDER BY ID");
    std::string linhas;
    while (st->Step()) linhas += st->Column(0).AsString() + " ";
    // Row 1 was marked by the routine, row 2 kept its own N because the condition held the trigger
    // back, and row 13 is not there.
    EXPECT_EQ(linhas, "1S 2N ");
    // A trigger with a block as its body is refused when it is created; the form taken here is the
    // one with CALL.
    EXPECT_THROW(c->Execute("CREATE TRIGGER KORVA_TESTE.TG_U AFTER INSERT ON KORVA_TESTE.T FOR EACH ROW "
                            "BEGIN NULL; END"),
                 rtl::EDatabaseError);
}

}  // namespace
