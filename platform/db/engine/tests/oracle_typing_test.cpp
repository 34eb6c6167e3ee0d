// Oracle's typing of expressions, one table per subject: the SQL text, the
// binds and the value (or the ORA code) Oracle gives.
#include <gtest/gtest.h>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

struct Caso {
    const char* sql;
    std::vector<rtl::Variant> binds;
    const char* expected;  // the first column as text ("<null>"), or the start of the error ("ORA-00001")
};

std::string Resultado(Connection& c, const Caso& caso) {
    try {
        auto st = c.Prepare(caso.sql);
        for (size_t i = 0; i < caso.binds.size(); ++i) st->Bind(static_cast<int>(i), caso.binds[i]);
        std::string out;
        bool first = true;
        while (st->Step()) {
            const rtl::Variant v = st->Column(0);
            out += (first ? "" : ",") + (v.IsNull() ? std::string("<null>") : v.AsString());
            first = false;
        }
        return first ? "<no row>" : out;
    } catch (const rtl::EDatabaseError& e) {
        return e.what();
    }
}

void Confere(Connection& c, const std::vector<Caso>& casos) {
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        const std::string got = Resultado(c, caso);
        const std::string expected = caso.expected;
        if (expected.rfind("ORA-", 0) == 0) EXPECT_EQ(got.substr(0, expected.size()), expected) << got;
        else EXPECT_EQ(got, expected);
    }
}

TEST(OracleErrors, ConstraintsGiveTheirCodes) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.PAI (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10) NOT NULL, A NUMBER(5), B NUMBER(5), "
               "UNIQUE (A, B))");
    c->Execute("CREATE UNIQUE INDEX KORVA.UK_PAI_NOME ON KORVA.PAI (NOME)");
    c->Execute("CREATE TABLE KORVA.FILHO (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5) REFERENCES KORVA.PAI (ID))");
    c->Execute("INSERT INTO KORVA.PAI (ID, NOME, A, B) VALUES (1, 'um', 1, 1)");
    c->Execute("INSERT INTO KORVA.PAI (ID, NOME) VALUES (2, 'dois')");
    c->Execute("INSERT INTO KORVA.FILHO (ID, ID_PAI) VALUES (1, 1)");
    Confere(*c, {
        {"INSERT INTO KORVA.PAI (ID, NOME) VALUES (1, 'outro')", {}, "ORA-00001: unique constraint (KORVA.PAI.ID) violated"},
        {"INSERT INTO KORVA.PAI (ID, NOME) VALUES (:1, :2)", {3, "um"}, "ORA-00001: unique constraint (KORVA.UK_PAI_NOME) violated"},
        {"INSERT INTO KORVA.PAI (ID, NOME, A, B) VALUES (3, 'tres', 1, 1)", {},
         "ORA-00001: unique constraint (KORVA.PAI.(A, B)) violated"},
        {"INSERT INTO KORVA.PAI (ID) VALUES (3)", {}, "ORA-01400: cannot insert NULL into (\"KORVA\".\"PAI\".\"NOME\")"},
        {"UPDATE KORVA.PAI SET NOME = NULL", {}, "ORA-01407: cannot update (\"KORVA\".\"PAI\".\"NOME\") to NULL"},
        {"INSERT INTO KORVA.FILHO (ID, ID_PAI) VALUES (2, 9)", {},
         "ORA-02291: integrity constraint (KORVA.FILHO) violated - parent key not found"},
        {"UPDATE KORVA.FILHO SET ID_PAI = 9", {}, "ORA-02291: integrity constraint (KORVA.FILHO) violated - parent key not found"},
        {"DELETE KORVA.PAI WHERE ID = 1", {}, "ORA-02292: integrity constraint (KORVA.PAI) violated - child record found"},
        {"UPDATE KORVA.PAI SET ID = 5 WHERE ID = 1", {}, "ORA-02292: integrity constraint (KORVA.PAI) violated - child record found"},
        {"BEGIN INSERT INTO KORVA.PAI (ID, NOME) VALUES (1, 'x'); END;", {}, "ORA-00001: unique constraint (KORVA.PAI.ID) violated"},
        {"DELETE KORVA.PAI WHERE ID = 2", {}, "<no row>"},
    });
}

}  // namespace
