// Oracle texts run on the embedded database: expressions, dates, names.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Translator.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

// Runs a query and gives the first column of its first row; later rows are not looked at. A query
// without rows throws, so it cannot be mistaken for one that returned NULL.
rtl::Variant One(Connection& c, const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
    auto st = c.Prepare(sql);
    // Binding positions start at 0 and follow the distinct parameter names, so a name used twice
    // in the text takes one value.
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    if (!st->Step()) throw rtl::EDatabaseError("no row: " + sql);
    return st->Column(0);
}

// Gives NULL a visible mark, so a table of expected texts can tell it from a value.
std::string Text(const rtl::Variant& v) { return v.IsNull() ? "<null>" : v.AsString(); }

// One row of the table below: an expression, and the text its result must convert to.
struct ExprCase {
    const char* expr;
    const char* expected;  // "<null>" for NULL
};

// Every expression runs as SELECT ... FROM DUAL on the same empty database, and its result is
// compared as text. The conversion is therefore tested along with the value: 10 / 4 must read
// "2,5" with a decimal comma, and a date joined to a text must read as DD/MM/YYYY.
TEST(Translation, OracleExpressionsGiveOracleResults) {
    auto c = Connection::Open(":memory:");
    // Some results worth tracing: ADD_MONTHS takes 31/01/2024 to 29/02/2024, the shorter month's
    // end, and takes 29/02/2024, itself a month's end, to 31/03/2024. TRANSLATE('12.345-6', '0.-',
    // '0') maps 0 to itself and drops the point and the dash, which have no partner, giving
    // 123456; with 'aa' and 'xy' the first pair wins, so a becomes x. ROUND(2.675, 2) must give
    // 2,68 although the nearest binary double lies just below 2.675.
    const ExprCase cases[] = {
        {"NVL('', 'x')", "x"},
        {"NVL(NULL, 3)", "3"},
        {"'a' || NULL", "a"},
        {"NULL || NULL", "<null>"},
        {"'a' || 'b' || NULL || 'c'", "abc"},
        {"TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')", "29/02/2024"},
        {"TO_CHAR(ADD_MONTHS(TO_DATE('29/02/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')", "31/03/2024"},
        {"TO_CHAR(ADD_MONTHS(TO_DATE('15/03/2024', 'DD/MM/YYYY'), -3), 'DD/MM/YYYY')", "15/12/2023"},
        {"TO_CHAR(LAST_DAY(TO_DATE('10/02/2023', 'DD/MM/YYYY')), 'dd/mm/rrrr')", "28/02/2023"},
        {"TO_CHAR(1234.5, 'FM99G999G990D00')", "1.234,50"},
        {"TO_CHAR(0.5, 'FM9990D000')", "0,500"},
        {"TO_CHAR(12.3456, 'FM9990D000')", "12,346"},
        {"TO_CHAR(-1234567.891, 'FM99G999G990D00')", "-1.234.567,89"},
        {"TO_CHAR(5, '09')", " 05"},
        {"TO_CHAR(5, 'FM09')", "05"},
        {"TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')", "05/03/2024 14:07:09"},
        {"TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'YYYYMMDD')", "20240305"},
        {"TO_CHAR(TO_DATE('05/03/2024 08:30', 'DD/MM/YYYY HH24:MI'), 'HH24MI')", "0830"},
        {"TO_CHAR(TO_DATE('03/03/2024', 'DD/MM/YYYY'), 'D')", "1"},  // a Sunday
        {"TO_CHAR(TO_DATE('09/03/2024', 'DD/MM/YYYY'), 'D')", "7"},
        {"SUBSTR('abcdef', -2)", "ef"},
        {"SUBSTR('abcdef', 2, 3)", "bcd"},
        {"SUBSTR('abcdef', 0, 2)", "ab"},
        {"SUBSTR('abc', 5)", "<null>"},
        {"SUBSTR('ação', 2, 2)", "çã"},
        {"INSTR('a,b,c', ',')", "2"},
        {"INSTR('a,b,c', ',', 1, 2)", "4"},
        {"INSTR('a,b,c', ',', -1)", "4"},
        {"INSTR('abc', 'z')", "0"},
        {"LENGTH('')", "<null>"},
        {"LENGTH('ação')", "4"},
        {"HEXTORAW('4B6f72')", "Kor"},
        {"HEXTORAW(NULL)", "<null>"},
        {"DECODE(2, 1, 'a', 2, 'b', 'c')", "b"},
        {"DECODE(9, 1, 'a', 2, 'b', 'c')", "c"},
        {"DECODE(9, 1, 'a')", "<null>"},
        {"DECODE(NULL, NULL, 'n', 'x')", "n"},
        {"NVL2(NULL, 'a', 'b')", "b"},
        {"NVL2(1, 'a', 'b')", "a"},
        {"TRUNC(12.789)", "12"},
        {"TRUNC(-12.789, 1)", "-12,7"},
        {"ROUND(2.675, 2)", "2,68"},
        {"ROUND(-2.5)", "-3"},
        {"MOD(10, 3)", "1"},
        {"MOD(10, 0)", "10"},
        {"LPAD('7', 3, '0')", "007"},
        {"LPAD('12345', 3)", "123"},
        {"RPAD('ab', 4, '*')", "ab**"},
        {"UPPER('ação')", "AÇÃO"},
        {"LOWER('ÁGUA')", "água"},
        {"TRIM('  x  ')", "x"},
        {"LTRIM('000120', '0')", "120"},
        {"RTRIM('abc  ')", "abc"},
        {"REPLACE('a.b.c', '.')", "abc"},
        {"REPLACE('a.b.c', '.', '-')", "a-b-c"},
        {"TRANSLATE('a-b/c', '-/', '  ')", "a b c"},
        {"TRANSLATE('12.345-6', '0.-', '0')", "123456"},
        {"TRANSLATE('12.345.678/0001-95', '0-./', '0')", "12345678000195"},
        {"TRANSLATE('abcabc', 'aa', 'xy')", "xbcxbc"},
        {"TRANSLATE('ação-1', '-ç', ' c')", "acão 1"},
        {"TRANSLATE(12345, '3', '9')", "12945"},
        {"TRANSLATE('--', '-', 'x-')", "xx"},
        {"TRANSLATE('./', './', '0')", "0"},
        {"LPAD('7', 5, 'ab')", "abab7"},
        {"RPAD('7', 5, 'ab')", "7abab"},
        {"RPAD('abc', 2)", "ab"},
        {"RPAD('ação', 6, '*')", "ação**"},
        {"LPAD('x', 3, 'é')", "ééx"},
        {"LPAD(42, 5, '0')", "00042"},
        {"LPAD('x', 3, '')", "<null>"},
        {"SUBSTR('abcdef', 3, 100)", "cdef"},
        {"SUBSTR('abcdef', -3, 2)", "de"},
        {"SUBSTR(123456, 2, 3)", "234"},
        {"SUBSTR('ação', -2)", "ão"},
        {"SUBSTR('João Batista', 1, 40)", "João Batista"},
        {"SUBSTR('Agropecuária', 9)", "ária"},
        {"SUBSTR('Agropecuária', 12, 1)", "a"},
        {"LENGTH(12345)", "5"},
        {"LENGTH(' ')", "1"},
        {"LTRIM('xxaxx', 'x')", "axx"},
        {"RTRIM('xxaxx', 'x')", "xxa"},
        {"RTRIM('ããa ã', 'ã ')", "ããa"},
        {"GREATEST(1, 5, 3)", "5"},
        {"LEAST('b', 'a', 'c')", "a"},
        {"GREATEST(1, NULL)", "<null>"},
        {"TO_NUMBER('1234,5') * 2", "2469"},
        {"TO_CHAR(TRUNC(TO_DATE('17/05/2024 13:00', 'DD/MM/YYYY HH24:MI'), 'MM'), 'DD/MM/YYYY')", "01/05/2024"},
        {"TO_CHAR(TO_DATE('10/01/2024', 'DD/MM/YYYY') - TO_DATE('01/01/2024', 'DD/MM/YYYY'))", "9"},
        {"CASE WHEN 'x' || '' = 'x' THEN 'yes' ELSE 'no' END", "yes"},
        {"(SELECT COUNT(*) FROM DUAL)", "1"},
        {"10 / 4", "2,5"},
        {"'Valor: ' || 1234.5", "Valor: 1234,5"},
        {"'n' || 10 / 4 || '!'", "n2,5!"},
        {"'n' || 3 * 2", "n6"},
        {"2 * 3 || 'x'", "6x"},
        {"'D: ' || TO_DATE('05/03/2024', 'DD/MM/YYYY')", "D: 05/03/2024"},
        {"TO_CHAR(TO_DATE('05/03/2024 10:00', 'DD/MM/YYYY HH24:MI'))", "05/03/2024"},
        {"TO_CHAR(7)", "7"},
        {"LOWER('A') || UPPER('b') || SUBSTR('xyz', 2)", "aByz"},
        {"TRUNC(7 / 2)", "3"},
        {"100 / -(2 + 2) * 2", "-50"},
        {"CASE WHEN 'Abc' LIKE 'a%' THEN 'sim' ELSE 'não' END", "não"},
        {"CASE WHEN '*BDE*USER NAME' LIKE '*BDE*%' THEN 'sim' ELSE 'não' END", "sim"},
    };
    // One connection serves all rows, since the expressions store nothing that a later row could
    // see.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expr);
        std::string got;
        try {
            got = Text(One(*c, std::string("SELECT ") + row.expr + " FROM DUAL"));
        } catch (const std::exception& e) {
            // An exception becomes the row's result, so the comparison fails with the engine's
            // message in view and the remaining expressions still run.
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, row.expected);
    }
}

// The user comes from the options given at opening, while the clock is compared with rtl::Now().
// The column kinds matter here as well, because these columns are expressions with no table
// declaration to take a kind from.
TEST(Translation, ServerClockAndUser) {
    db::OpenOptions o;
    o.user = "JOAO";
    auto c = Connection::Open(":memory:", o);
    auto st = c->Prepare("SELECT SYSDATE \"Data\" FROM DUAL");
    ASSERT_TRUE(st->Step());
    // A quoted alias keeps its upper and lower case; the unquoted ones further down are already
    // written in capitals.
    EXPECT_EQ(st->ColumnName(0), "Data");
    EXPECT_EQ(st->ColumnKindOf(0), db::ColumnKind::Date);
    // Date values count days, so 2.0 / 86400 is two seconds, room enough for the time between the
    // query and this call to Now().
    EXPECT_NEAR(st->Column(0).AsDateTime(), rtl::Now(), 2.0 / 86400);
    // The word appears twice, first as the function and then as a quoted alias; only the first may
    // be replaced by the user's name.
    EXPECT_EQ(Text(One(*c, "select user \"USER\" from dual")), "JOAO");
    auto yesterday = c->Prepare("SELECT SYSDATE - 1 ONTEM, TRUNC(SYSDATE) HOJE, 1 UM FROM DUAL");
    ASSERT_TRUE(yesterday->Step());
    EXPECT_EQ(yesterday->ColumnName(0), "ONTEM");
    // Taking a number from a date leaves a date, and so does TRUNC of one, while the plain literal
    // in the third column stays an integer.
    EXPECT_EQ(yesterday->ColumnKindOf(0), db::ColumnKind::Date);
    EXPECT_EQ(yesterday->ColumnKindOf(1), db::ColumnKind::Date);
    EXPECT_EQ(yesterday->ColumnKindOf(2), db::ColumnKind::Integer);
}

// The expected numbers depend on the order of the calls, as each NEXTVAL moves the one stored
// counter: 10, 11, then 12 through the name without its owner. CURRVAL repeats 12 without drawing
// another.
TEST(Translation, SequencesCountUpPerCall) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE SEQUENCE KORVA_FIN.SQ_TITULO_PAGAR START WITH 10");
    const char* sql = "SELECT KORVA_FIN.SQ_TITULO_PAGAR.NEXTVAL SEQUENCIAL FROM DUAL";
    EXPECT_EQ(One(*c, sql).AsInt64(), 10);
    EXPECT_EQ(One(*c, sql).AsInt64(), 11);
    EXPECT_EQ(One(*c, "SELECT SQ_TITULO_PAGAR.NEXTVAL FROM DUAL").AsInt64(), 12);
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.SQ_TITULO_PAGAR.CURRVAL FROM DUAL").AsInt64(), 12);
    // An unknown sequence is an error; drawing from it must not create a counter.
    EXPECT_THROW(One(*c, "SELECT KORVA_FIN.SQ_NAO_EXISTE.NEXTVAL FROM DUAL"), rtl::EDatabaseError);
    // a script that wrote keys of its own moves the sequence past them
    c->Execute("ALTER SEQUENCE KORVA_FIN.SQ_TITULO_PAGAR INCREMENT BY 5 RESTART START WITH 2000");
    // The restart value is itself the next one drawn, and the new increment applies from there:
    // 2000, then 2000 + 5 = 2005.
    EXPECT_EQ(One(*c, sql).AsInt64(), 2000);
    EXPECT_EQ(One(*c, sql).AsInt64(), 2005);
    // An option that is not supported raises an error instead of being ignored, and so does
    // altering a sequence that does not exist.
    EXPECT_THROW(c->Execute("ALTER SEQUENCE KORVA_FIN.SQ_TITULO_PAGAR CYCLE"), rtl::EDatabaseError);
    EXPECT_THROW(c->Execute("ALTER SEQUENCE KORVA_FIN.SQ_NAO_EXISTE RESTART START WITH 5"), rtl::EDatabaseError);
}

// The draws alternate between the two names and must form one run, 1000, 1001, 1002. If the
// synonym had a counter of its own, the second draw would not continue the first, and the two
// CURRVAL reads could differ.
TEST(Translation, ASequenceSynonymDrawsFromTheSameCounter) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE SEQUENCE KORVA_FIN.SQ_PAGAMENTO_TITULO START WITH 1000");
    c->Execute("CREATE OR REPLACE SYNONYM KORVA_FIN.SQ_PAGAMENTO_FATURA FOR KORVA_FIN.SQ_PAGAMENTO_TITULO");
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL FROM DUAL").AsInt64(), 1000);
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.SQ_PAGAMENTO_FATURA.NEXTVAL FROM DUAL").AsInt64(), 1001);
    EXPECT_EQ(One(*c, "SELECT SQ_PAGAMENTO_FATURA.NEXTVAL FROM DUAL").AsInt64(), 1002);
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.CURRVAL FROM DUAL").AsInt64(), 1002);
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.SQ_PAGAMENTO_FATURA.CURRVAL FROM DUAL").AsInt64(), 1002);
    // in a block too, and a row takes one value
    c->Execute("CREATE TABLE KORVA_FIN.T (ID NUMBER(10))");
    // The last value drawn was 1002, so the row must hold 1003. Evaluating NEXTVAL twice for the
    // one row would store a higher number.
    c->Execute("BEGIN INSERT INTO KORVA_FIN.T (ID) VALUES (KORVA_FIN.SQ_PAGAMENTO_FATURA.NEXTVAL); END;");
    EXPECT_EQ(One(*c, "SELECT MAX(ID) FROM KORVA_FIN.T").AsInt64(), 1003);
    // Altering through the synonym reaches the sequence behind it: the restart is given under one
    // name and 5000 is drawn under the other.
    c->Execute("ALTER SEQUENCE KORVA_FIN.SQ_PAGAMENTO_FATURA RESTART START WITH 5000");
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL FROM DUAL").AsInt64(), 5000);
    // In order: a target that does not exist, a missing FOR, a target behind a database link, and
    // a synonym with the name of the sequence itself.
    struct Caso {
        const char* sql;
    } recusados[] = {
        {"CREATE SYNONYM KORVA_FIN.SQ_X FOR KORVA_FIN.SQ_NAO_EXISTE"},
        {"CREATE SYNONYM KORVA_FIN.SQ_X KORVA_FIN.SQ_PAGAMENTO_TITULO"},
        {"CREATE SYNONYM KORVA_FIN.SQ_X FOR KORVA_FIN.SQ_PAGAMENTO_TITULO@MASTER"},
        // the name of a sequence of its own would hide the synonym (ORA-00955)
        {"CREATE SYNONYM KORVA_FIN.SQ_PAGAMENTO_TITULO FOR KORVA_FIN.SQ_PAGAMENTO_TITULO"},
    };
    for (const Caso& caso : recusados) {
        SCOPED_TRACE(caso.sql);
        EXPECT_THROW(c->Execute(caso.sql), rtl::EDatabaseError);
    }
    // A refused CREATE must leave nothing behind: SQ_X was tried three times above and still
    // cannot be drawn from.
    EXPECT_THROW(One(*c, "SELECT KORVA_FIN.SQ_X.NEXTVAL FROM DUAL"), rtl::EDatabaseError);
}

// The five rows inserted here feed all the checks below, so the DELETE near the end has to stay
// after the counts that expect five rows.
TEST(Translation, OwnersTablesRownumAndDeleteWithoutFrom) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA_FIN.BANCO (CODIGO_BANCO NUMBER(5) PRIMARY KEY, NOME VARCHAR2(60), "
               "DATA_CADASTRO DATE, TAXA NUMBER(15,2))");
    // Codes run from 1 to 5, and the brace list binds in the order :1, :2. The later expectations,
    // such as "Banco 1" and the two deleted rows, rest on these numbers.
    for (int i = 1; i <= 5; ++i)
        c->Execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, DATA_CADASTRO, TAXA) VALUES (:1, :2, SYSDATE, 1.5)",
                   {i, "Banco " + std::to_string(i)});
    // Five rows match, so the count of three shows that the ROWNUM condition really limits the
    // result when an ORDER BY follows it.
    auto st = c->Prepare("SELECT b.codigo_banco, b.nome, b.data_cadastro, b.taxa FROM KORVA_FIN.BANCO b "
                         "WHERE ROWNUM <= 3 ORDER BY 1");
    int rows = 0;
    while (st->Step()) ++rows;
    EXPECT_EQ(rows, 3);
    // The query writes the name in lower case and with a table alias; the reported name is the
    // bare column in capitals.
    EXPECT_EQ(st->ColumnName(0), "CODIGO_BANCO");
    // The kinds are asked after the last Step returned false, so they must not depend on a current
    // row. They follow the declared types: NUMBER(5) is an integer and NUMBER(15,2) a float.
    EXPECT_EQ(st->ColumnKindOf(0), db::ColumnKind::Integer);
    EXPECT_EQ(st->ColumnKindOf(1), db::ColumnKind::String);
    EXPECT_EQ(st->ColumnKindOf(2), db::ColumnKind::Date);
    EXPECT_EQ(st->ColumnKindOf(3), db::ColumnKind::Float);
    // the tables of a FROM list after a select list of commas and a sub-query with a FROM list of its own
    auto lista = c->Prepare(
        "SELECT a.nome, (SELECT COUNT(*) FROM KORVA_FIN.BANCO x, KORVA_FIN.BANCO y WHERE x.codigo_banco = y.codigo_banco), "
        "b.data_cadastro, b.taxa, a.codigo_banco FROM KORVA_FIN.BANCO a, KORVA_FIN.BANCO b "
        "WHERE a.codigo_banco = b.codigo_banco ORDER BY 5");
    ASSERT_TRUE(lista->Step());
    // The kinds can only be found by tying the aliases a and b to their table. The commas and the
    // FROM inside the sub-query must not be taken for those of the outer query.
    EXPECT_EQ(lista->ColumnKindOf(0), db::ColumnKind::String);
    EXPECT_EQ(lista->ColumnKindOf(2), db::ColumnKind::Date);
    EXPECT_EQ(lista->ColumnKindOf(3), db::ColumnKind::Float);
    EXPECT_EQ(lista->ColumnKindOf(4), db::ColumnKind::Integer);
    // The sub-query joins the table to itself on its key, so each of the five rows meets only
    // itself: 5, where an unrestricted product would give 25.
    EXPECT_EQ(lista->Column(1).AsInt64(), 5);
    // The limit belongs to the inner query: it yields one row, which the outer COUNT then counts.
    // Applied outside, it would leave the count at 5.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM (SELECT 1 FROM KORVA_FIN.BANCO WHERE ROWNUM = 1)").AsInt64(), 1);
    // Execute returns the number of rows changed; above code 3 there are two, 4 and 5. Oracle
    // allows DELETE without FROM, so the translation has to supply it.
    EXPECT_EQ(c->Execute("DELETE KORVA_FIN.BANCO WHERE CODIGO_BANCO > :c", {3}), 2);
    // A column may be qualified by owner and table together, three names in all, without an alias
    // in the FROM list.
    EXPECT_EQ(One(*c, "SELECT KORVA_FIN.BANCO.NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 1").AsString(), "Banco 1");
}

// Oracle has no empty text apart from NULL. The bound value and the '' literal reach the table by
// different routes, so each fills one row and the count must be 2.
TEST(Translation, EmptyTextBoundIsStoredAsNull) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5), NOME VARCHAR2(20))");
    c->Execute("INSERT INTO KORVA.T VALUES (1, :nome)", {std::string()});
    c->Execute("INSERT INTO KORVA.T VALUES (2, '')");
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T WHERE NOME IS NULL").AsInt64(), 2);
}

// Values travel by binding, so whatever looks like SQL inside them must come back as plain text
// and leave the table in place for the next round.
TEST(Translation, BoundValuesNeverChangeTheStatement) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5), NOME VARCHAR2(200))");
    // Among them are a closing quote followed by a statement, both comment forms, a parameter-like
    // name, and a condition that is true for every row.
    const char* values[] = {"O'Neil", "x'; DROP TABLE KORVA.T; --", "/* nada */ 1", "a -- b", ":outro", "' OR '1'='1"};
    int id = 0;
    for (const char* v : values) {
        SCOPED_TRACE(v);
        c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (:id, :nome)", {++id, std::string(v)});
        EXPECT_EQ(One(*c, "SELECT NOME FROM KORVA.T WHERE ID = :id", {id}).AsString(), v);
        // Compares by value as well: were the last text read as SQL, its condition would match all
        // six rows instead of one.
        EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T WHERE NOME = :nome", {std::string(v)}).AsInt64(), 1);
    }
}

// Names are put in capitals and listed at their first use, so :a, :B, :a, :1 gives A, B, 1. The
// colons inside a quoted text, in x::y and in := do not start a parameter. The text is only
// translated here, not run.
TEST(Translation, ParametersAreNamedOnceInOrder) {
    std::vector<std::string> params;
    // No lookup is set in this catalog; finding the parameters must work without knowing any table
    // or routine.
    db::TranslatorCatalog none;
    auto tr = db::Translate("SELECT :a, :B, :a, :1, '::x', x::y FROM DUAL WHERE c := 1", none);
    EXPECT_EQ(tr.params, (std::vector<std::string>{"A", "B", "1"}));
}

// Checks the written SQL itself, so spaces and kept comments count. The catalog's functions take
// the place of a schema, and no database is opened.
TEST(Translation, TextsTheTranslatorWrites) {
    db::TranslatorCatalog catalog;
    // The two functions split the names between them: one containing PKG_ is a routine, any other
    // a table. That is why Get_Empresa, written without parentheses, becomes a call with an empty
    // argument list.
    catalog.isTable = [](const std::string& name) { return name.find("PKG_") == std::string::npos; };
    catalog.isRoutine = [](const std::string& name) { return name.find("PKG_") != std::string::npos; };
    // A repeated parameter keeps its number, so :a, :b, :A become ?1, ?2, ?1. ROWNUM = 1 turns
    // into 1 = 1 plus LIMIT 1, but next to a window function the limit moves into a sub-query,
    // because a window is computed before LIMIT cuts the rows. Oracle sorts nulls last ascending
    // and first descending, hence the NULLS clause on each ordered column.
    const std::pair<const char*, const char*> cases[] = {
        {"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM \"KORVA.CLAUSULA_IN\" WHERE CHAVE = ?1"},
        {"select x from KORVA_FIN.T where a = :a and b = :b or c = :A",
         "select x from \"KORVA_FIN.T\" where a = ?1 and b = ?2 or c = ?1"},
        {"SELECT KORVA.SQ_X.NEXTVAL FROM DUAL", "SELECT ora_nextval('KORVA.SQ_X') FROM \"KORVA.DUAL\""},
        {"SELECT * FROM KORVA_FIN.T FOR UPDATE NOWAIT", "SELECT * FROM \"KORVA_FIN.T\" "},
        {"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual",
         "select \"KORVA.PKG_KORVA.GET_EMPRESA\"() EMPRESA from \"KORVA.DUAL\""},
        {"SELECT NVL(a, '') FROM KORVA.T /* Clausula WHERE */ WHERE 1 = 1 /* Clausula ORDER BY */",
         "SELECT ifnull(a, NULL) FROM \"KORVA.T\" /* Clausula WHERE */ WHERE 1 = 1"},
        {"SELECT 'it''s' FROM DUAL WHERE ROWNUM = 1", "SELECT 'it''s' FROM \"KORVA.DUAL\" WHERE 1 = 1 LIMIT 1"},
        {"SELECT a FROM KORVA.T ORDER BY a, b DESC /* ORDER DESC */, NVL(c, 0) ASC /* ORDER ASC */",
         "SELECT a FROM \"KORVA.T\" ORDER BY a NULLS LAST, b DESC NULLS FIRST /* ORDER DESC */, ifnull(c, 0) ASC NULLS LAST"},
        {"SELECT SUM(v) OVER (PARTITION BY k ORDER BY d) FROM KORVA.T WHERE ROWNUM = 1 ORDER BY 1",
         "SELECT ora_sum(v) OVER (PARTITION BY k ORDER BY d NULLS LAST) FROM (SELECT * FROM \"KORVA.T\" WHERE 1 = 1 LIMIT 1) "
         "AS \"KORVA.T\" ORDER BY 1 NULLS LAST"},
        {"SELECT a FROM KORVA.T -- ::x\nWHERE a = '/*2(R)'", "SELECT a FROM \"KORVA.T\" -- ::x\nWHERE a = '/*2(R)'"},
        // a join condition's arithmetic ends where the next join starts
        {"SELECT T.A FROM KORVA.T T JOIN KORVA.U U ON U.K = T.C + 500 JOIN KORVA.V V ON V.K = T.C",
         "SELECT T.A FROM \"KORVA.T\" T JOIN \"KORVA.U\" U ON U.K = ora_decimal(T.C + 500) JOIN \"KORVA.V\" V ON V.K = T.C"},
        {"SELECT T.A FROM KORVA.T T LEFT JOIN KORVA.U U ON U.K = T.C - 1 WHERE T.A = 1",
         "SELECT T.A FROM \"KORVA.T\" T LEFT JOIN \"KORVA.U\" U ON U.K = ora_decimal(T.C - 1) WHERE T.A = 1"},
    };
    for (const auto& [oracle, expected] : cases) {
        SCOPED_TRACE(oracle);
        EXPECT_EQ(db::Translate(oracle, catalog).sql, expected);
    }
}

// Without possible nulls the clause changes nothing in the order, so it may be left out; it has to
// stay wherever a null can still appear in the result.
TEST(Translation, AnOrderedColumnThatIsNeverNullTakesNoNullsClause) {
    // KORVA.T.ID and KORVA.U.ID are never null; KORVA.T.NOME may be
    db::TranslatorCatalog catalog;
    catalog.isTable = [](const std::string&) { return true; };
    // Answers for the declared column alone. Whether a join can still make it null is for the
    // translator to decide, which the outer join cases check.
    catalog.isNotNullColumn = [](const std::string& table, const std::string& column) {
        return (table == "KORVA.T" || table == "KORVA.U") && column == "ID";
    };
    // In the LEFT JOIN case T.ID keeps its clause although the catalog calls it never null, since
    // a row of U without a match yields a null there; U.ID, on the side that is kept whole, loses
    // it. In the last case the inner T.ID loses the clause, while X.ID, a column of a sub-query,
    // keeps it.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT T.ID FROM KORVA.T T ORDER BY T.ID, T.NOME DESC, T.ID DESC",
         "SELECT T.ID FROM \"KORVA.T\" T ORDER BY T.ID, T.NOME DESC NULLS FIRST, T.ID DESC"},
        // a table an outer join may leave out, or an unqualified name, keeps the clause
        {"SELECT U.ID FROM KORVA.U U LEFT JOIN KORVA.T T ON T.ID = U.ID ORDER BY T.ID, U.ID",
         "SELECT U.ID FROM \"KORVA.U\" U LEFT JOIN \"KORVA.T\" T ON T.ID = U.ID ORDER BY T.ID NULLS LAST, U.ID"},
        {"SELECT T.ID FROM KORVA.T T RIGHT JOIN KORVA.U U ON T.ID = U.ID ORDER BY T.ID",
         "SELECT T.ID FROM \"KORVA.T\" T RIGHT JOIN \"KORVA.U\" U ON T.ID = U.ID ORDER BY T.ID NULLS LAST"},
        {"SELECT T.ID FROM KORVA.T T ORDER BY ID", "SELECT T.ID FROM \"KORVA.T\" T ORDER BY 1 NULLS LAST"},
        {"SELECT X.ID FROM (SELECT T.ID FROM KORVA.T T ORDER BY T.ID) X ORDER BY X.ID",
         "SELECT X.ID FROM (SELECT T.ID FROM \"KORVA.T\" T ORDER BY T.ID) X ORDER BY X.ID NULLS LAST"},
    };
    for (const auto& [oracle, expected] : cases) {
        SCOPED_TRACE(oracle);
        EXPECT_EQ(db::Translate(oracle, catalog).sql, expected);
    }
}

// A plain name in ORDER BY is replaced by the position of the select list column it stands for.
// With VALOR in both joined tables the bare name would be ambiguous, while position 2 can only
// mean T.VALOR.
TEST(Translation, AnOrderByNameTakesTheSelectListsColumn) {
    db::TranslatorCatalog catalog;
    // Only the table lookup is set. With nothing known about null columns, every ordered column
    // here takes its NULLS clause.
    catalog.isTable = [](const std::string&) { return true; };
    // Positions count whole output columns: the NVL call with its comma and sub-query is column 1,
    // so VALOR after it is 2. An alias is matched before the column's own name, so in T.A B, T.B A
    // the name A is also 2.
    const std::pair<const char*, const char*> cases[] = {
        // two tables have VALOR: the select list's T.VALOR is the one sorted by
        {"SELECT T.ID, T.VALOR FROM KORVA.T T JOIN KORVA.U U ON U.ID = T.ID ORDER BY \"VALOR\" DESC",
         "SELECT T.ID, T.VALOR FROM \"KORVA.T\" T JOIN \"KORVA.U\" U ON U.ID = T.ID ORDER BY 2 DESC NULLS FIRST"},
        {"SELECT T.ID, U.NOME CLIENTE FROM KORVA.T T, KORVA.U U ORDER BY CLIENTE, T.ID",
         "SELECT T.ID, U.NOME CLIENTE FROM \"KORVA.T\" T, \"KORVA.U\" U ORDER BY 2 NULLS LAST, T.ID NULLS LAST"},
        // an alias wins over a column of the same name, as in Oracle
        {"SELECT T.A B, T.B A FROM KORVA.T T ORDER BY A", "SELECT T.A B, T.B A FROM \"KORVA.T\" T ORDER BY 2 NULLS LAST"},
        // sub-queries and calls inside the list do not shift the positions
        {"SELECT NVL(T.X, (SELECT MAX(V.X) FROM KORVA.V V)) X, T.VALOR FROM KORVA.T T ORDER BY VALOR ASC",
         "SELECT ifnull(T.X, (SELECT MAX(V.X) FROM \"KORVA.V\" V)) X, T.VALOR FROM \"KORVA.T\" T ORDER BY 2 ASC NULLS LAST"},
        // a compound query's columns are its first query's
        {"SELECT T.ID, T.VALOR FROM KORVA.T T UNION SELECT U.ID, U.VALOR FROM KORVA.U U ORDER BY VALOR",
         "SELECT T.ID, T.VALOR FROM \"KORVA.T\" T UNION SELECT U.ID, U.VALOR FROM \"KORVA.U\" U ORDER BY 2 NULLS LAST"},
        {"SELECT X.ID FROM (SELECT T.ID, T.VALOR FROM KORVA.T T ORDER BY VALOR) X",
         "SELECT X.ID FROM (SELECT T.ID, T.VALOR FROM \"KORVA.T\" T ORDER BY 2 NULLS LAST) X"},
        // left as written: no such output column, a star, two columns of the
        // name, a qualified name, a window's own order, a bare column
        {"SELECT VALOR, T.ID FROM KORVA.T T ORDER BY VALOR",
         "SELECT VALOR, T.ID FROM \"KORVA.T\" T ORDER BY VALOR NULLS LAST"},
        {"SELECT T.ID FROM KORVA.T T ORDER BY VALOR", "SELECT T.ID FROM \"KORVA.T\" T ORDER BY VALOR NULLS LAST"},
        {"SELECT T.*, U.VALOR FROM KORVA.T T, KORVA.U U ORDER BY VALOR",
         "SELECT T.*, U.VALOR FROM \"KORVA.T\" T, \"KORVA.U\" U ORDER BY VALOR NULLS LAST"},
        {"SELECT T.VALOR, U.VALOR FROM KORVA.T T, KORVA.U U ORDER BY VALOR",
         "SELECT T.VALOR, U.VALOR FROM \"KORVA.T\" T, \"KORVA.U\" U ORDER BY VALOR NULLS LAST"},
        {"SELECT T.VALOR FROM KORVA.T T, KORVA.U U ORDER BY U.VALOR",
         "SELECT T.VALOR FROM \"KORVA.T\" T, \"KORVA.U\" U ORDER BY U.VALOR NULLS LAST"},
        {"SELECT T.K, SUM(T.V) OVER (PARTITION BY T.K ORDER BY K) K2 FROM KORVA.T T",
         "SELECT T.K, ora_sum(T.V) OVER (PARTITION BY T.K ORDER BY K NULLS LAST) K2 FROM \"KORVA.T\" T"},
    };
    for (const auto& [oracle, expected] : cases) {
        SCOPED_TRACE(oracle);
        EXPECT_EQ(db::Translate(oracle, catalog).sql, expected);
    }
}

// A construct the engine cannot run must fail with an error that says which one it was, not with a
// wrong result or an unnamed syntax error.
TEST(Translation, UnsupportedConstructsAreNamed) {
    auto c = Connection::Open(":memory:");
    // Each pair holds a statement and the words its error message must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3", "LEVEL"},
        {"SELECT 1 FROM DUAL a, DUAL b WHERE a.DUMMY = b.DUMMY(+)", "(+) outer join"},
        {"MERGE INTO KORVA.T USING DUAL ON (1=1)", "MERGE"},
        {"BEGIN OPEN c; END;", "OPEN"},
        {"DECLARE CURSOR c IS SELECT 1 FROM DUAL; BEGIN NULL; END;", "DECLARE CURSOR"},
        {"UPDATE DUAL SET DUMMY = 'X'; UPDATE DUAL SET DUMMY = 'Y'", "several statements"},
        {"SELECT KORVA.SQ_X.NEXTVAL@MASTER FROM DUAL", "database link MASTER"},
    };
    for (const auto& [sql, construct] : cases) {
        SCOPED_TRACE(sql);
        try {
            auto st = c->Prepare(sql);
            // Preparing and stepping share the try block, so the error counts whichever of the two
            // raises it.
            st->Step();
            ADD_FAILURE() << "no error";
        } catch (const rtl::EDatabaseError& e) {
            // Only the construct's name is searched for, so the rest of the message may change
            // freely; the full text is printed when the name is not there.
            EXPECT_NE(std::string(e.what()).find(construct), std::string::npos) << e.what();
        }
    }
}

}  // namespace
