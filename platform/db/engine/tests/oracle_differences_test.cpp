// Query shapes of the screens where SQLite alone answers otherwise than
// Oracle, and what the engine answers: Oracle's result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace {

using db::Connection;

struct Case {
    const char* what;
    const char* sql;
    // Bound by position from 0, so the order follows the placeholders in sql.
    std::vector<rtl::Variant> params;
    const char* oracle;  // the value as text, or the start of Oracle's error
};

// Folds a value, a null, an empty result and a database error into one string, so that one
// comparison serves all the cases. The marks keep an empty result apart from a row whose value is
// null. Errors raised while preparing, binding or stepping are all caught here, since any of these
// may be where a conversion fails.
std::string Answer(Connection& c, const Case& k) {
    try {
        auto st = c.Prepare(k.sql);
        for (size_t i = 0; i < k.params.size(); ++i) st->Bind(static_cast<int>(i), k.params[i]);
        if (!st->Step()) return "<no row>";
        const rtl::Variant v = st->Column(0);
        return v.IsNull() ? "<null>" : v.AsString();
    } catch (const rtl::EDatabaseError& e) {
        return e.what();
    }
}

TEST(OracleDifferences, TheEngineAnswersAsOracle) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.D (COD VARCHAR2(10), VALOR NUMBER(10,2), QUANDO DATE)");
    // The 06:00 makes half a day visible in both directions: plus 0.5 gives 18:00 of the same day,
    // minus 0.5 gives 18:00 of 31/12/1849.
    c->Execute("INSERT INTO KORVA.D VALUES ('1', 1.5, TO_DATE('01/01/1850 06:00', 'DD/MM/YYYY HH24:MI'))");
    c->Execute("CREATE TABLE KORVA.C (COD VARCHAR2(10))");
    // The codes are texts that read as numbers under the decimal comma: the bound 2.5 must find
    // '2,5', and the bound 1.0 must find '1' though the characters differ. With COD <> 1.0 the
    // other two remain, hence the count of 2, while the text '1.0' equals none of them.
    for (const char* cod : {"1", "2,5", "10"}) c->Execute("INSERT INTO KORVA.C VALUES (:1)", {rtl::Variant(cod)});
    const Case cases[] = {
        {"ASCII of an accented letter in AL32UTF8", "SELECT ASCII('É') FROM DUAL", {}, "50057"},
        {"ASCII of a plain letter", "SELECT ASCII('A') FROM DUAL", {}, "65"},
        {"a number wider than its model, FM", "SELECT TO_CHAR(12345, 'FM999') FROM DUAL", {}, "####"},
        {"a number wider than its model", "SELECT TO_CHAR(12345, '999D99') FROM DUAL", {}, "#######"},
        {"a fractional day added to a date before 1900",
         "SELECT TO_CHAR(QUANDO + 0.5, 'DD/MM/YYYY HH24:MI') FROM KORVA.D", {}, "01/01/1850 18:00"},
        {"a fractional day taken from a date before 1900",
         "SELECT TO_CHAR(QUANDO - 0.5, 'DD/MM/YYYY HH24:MI') FROM KORVA.D", {}, "31/12/1849 18:00"},
        // Oracle reads the text column as a number where a number meets it
        {"a text column and a whole number bound as a fraction's type", "SELECT COD FROM KORVA.C WHERE COD = :c",
         {rtl::Variant(1.0)}, "1"},
        {"the number bound first", "SELECT COD FROM KORVA.C WHERE :c = COD", {rtl::Variant(1.0)}, "1"},
        {"a text column and a fraction bound", "SELECT COD FROM KORVA.C WHERE COD = :c", {rtl::Variant(2.5)}, "2,5"},
        {"a text column and a whole number bound", "SELECT COD FROM KORVA.C WHERE COD = :c", {rtl::Variant(10)}, "10"},
        {"a text column unlike a number bound", "SELECT COUNT(*) FROM KORVA.C WHERE COD <> :c", {rtl::Variant(1.0)},
         "2"},
        {"a text column and a text bound stay texts", "SELECT COUNT(*) FROM KORVA.C WHERE COD = :c",
         {rtl::Variant("1.0")}, "0"},
        {"a text column and a number written", "SELECT COD FROM KORVA.C WHERE COD = 1.0", {}, "1"},
        // the session's decimal sign is the comma (NLS_NUMERIC_CHARACTERS ',.'): Oracle
        // converts the text to the column's number that way, and '1.5' is no number
        {"a number column and a text with a decimal point", "SELECT VALOR FROM KORVA.D WHERE VALOR = '1.5'", {},
         "ORA-01722"},
        {"a number column and a text with a decimal comma", "SELECT VALOR FROM KORVA.D WHERE VALOR = '1,5'", {},
         "1,5"},
        {"a number column and a text bound with a decimal point", "SELECT VALOR FROM KORVA.D WHERE VALOR = :v",
         {rtl::Variant("1.5")}, "ORA-01722"},
        {"a number column and a text bound with a decimal comma", "SELECT VALOR FROM KORVA.D WHERE VALOR = :v",
         {rtl::Variant("1,5")}, "1,5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string got = Answer(*c, k);
        // Nine characters are the length of a code such as ORA-01722; the message that follows it
        // is not compared. Other answers must match in full.
        if (std::string(k.oracle).rfind("ORA-", 0) == 0) EXPECT_EQ(got.substr(0, 9), std::string(k.oracle)) << got;
        else EXPECT_EQ(got, k.oracle);
    }
}

}  // namespace
