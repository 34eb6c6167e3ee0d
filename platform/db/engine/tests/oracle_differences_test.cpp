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
    std::vector<rtl::Variant> params;
    const char* oracle;  // the value as text, or the start of Oracle's error
};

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
    c->Execute("INSERT INTO KORVA.D VALUES ('1', 1.5, TO_DATE('01/01/1850 06:00', 'DD/MM/YYYY HH24:MI'))");
    const Case cases[] = {
        {"ASCII of an accented letter in AL32UTF8", "SELECT ASCII('É') FROM DUAL", {}, "50057"},
        {"ASCII of a plain letter", "SELECT ASCII('A') FROM DUAL", {}, "65"},
        {"a number wider than its model, FM", "SELECT TO_CHAR(12345, 'FM999') FROM DUAL", {}, "####"},
        {"a number wider than its model", "SELECT TO_CHAR(12345, '999D99') FROM DUAL", {}, "#######"},
        {"a fractional day added to a date before 1900",
         "SELECT TO_CHAR(QUANDO + 0.5, 'DD/MM/YYYY HH24:MI') FROM KORVA.D", {}, "01/01/1850 18:00"},
        {"a fractional day taken from a date before 1900",
         "SELECT TO_CHAR(QUANDO - 0.5, 'DD/MM/YYYY HH24:MI') FROM KORVA.D", {}, "31/12/1849 18:00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string got = Answer(*c, k);
        if (std::string(k.oracle).rfind("ORA-", 0) == 0) EXPECT_EQ(got.substr(0, 9), std::string(k.oracle)) << got;
        else EXPECT_EQ(got, k.oracle);
    }
}

}  // namespace
