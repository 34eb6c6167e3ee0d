#include "database/Database.h"

#include <algorithm>

#include "database/Scripts.h"
#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/SysUtils.h"

namespace database {

std::vector<std::string> SplitStatements(const std::string& script) {
    std::vector<std::string> out;
    std::string current;
    bool significant = false;
    for (const db::Token& t : db::Tokenize(script)) {
        if (t.kind == db::TokenKind::Symbol && t.text == ";") {
            if (significant) out.push_back(current);
            current.clear();
            significant = false;
            continue;
        }
        // a bind-looking word in a script is text of the script, not a parameter
        current += t.kind == db::TokenKind::Param ? ":" + t.text : t.text;
        significant = significant || t.IsSignificant();
    }
    if (significant) out.push_back(current);
    return out;
}

namespace {

void EnsureVersionTable(db::Connection& c) {
    c.Execute("CREATE TABLE IF NOT EXISTS KORVA.VERSAO_SCRIPT (SCRIPT VARCHAR2(100) PRIMARY KEY, "
              "APLICADO_EM DATE NOT NULL)");
}

bool Applied(db::Connection& c, const std::string& name) {
    auto st = c.Prepare("SELECT 1 FROM KORVA.VERSAO_SCRIPT WHERE SCRIPT = :script");
    st->Bind(0, name);
    return st->Step();
}

}  // namespace

std::vector<std::string> ApplyScripts(db::Connection& c, const std::vector<Script>& scripts, const std::string& prefix) {
    EnsureVersionTable(c);
    std::vector<const Script*> ordered;
    for (const auto& s : scripts) ordered.push_back(&s);
    // By the number a name starts with, so that "10200_x.sql" comes after
    // "9700_y.sql"; names of the same number by their text.
    auto number = [](const char* name) {
        unsigned long long n = 0;
        for (const char* c = name; *c >= '0' && *c <= '9'; ++c) n = n * 10 + static_cast<unsigned>(*c - '0');
        return n;
    };
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Script* a, const Script* b) {
        const auto na = number(a->name), nb = number(b->name);
        return na != nb ? na < nb : std::string(a->name) < b->name;
    });
    std::vector<std::string> done;
    for (const Script* s : ordered) {
        const std::string key = prefix + s->name;
        if (Applied(c, key)) continue;
        const bool own = !c.InTransaction();
        if (own) c.StartTransaction();
        try {
            try {
                c.ExecuteScript(SplitStatements(s->text));
            } catch (const rtl::EDatabaseError& e) {
                throw rtl::EDatabaseError(std::string(s->name) + ": " + e.what());
            }
            c.Execute("INSERT INTO KORVA.VERSAO_SCRIPT (SCRIPT, APLICADO_EM) VALUES (:script, SYSDATE)", {key});
            if (own) c.Commit();
        } catch (...) {
            if (own) c.Rollback();
            throw;
        }
        done.push_back(key);
    }
    return done;
}

namespace {

// The scripts applied in one transaction of their own: all of them or none.
std::vector<std::string> WholeOrNothing(db::Connection& c, const std::vector<Script>& scripts,
                                        const std::string& prefix) {
    c.StartTransaction();
    try {
        auto done = ApplyScripts(c, scripts, prefix);
        c.Commit();
        return done;
    } catch (...) {
        c.Rollback();
        throw;
    }
}

}  // namespace

std::vector<std::string> CreateOrUpgrade(db::Connection& c) {
    EnsureVersionTable(c);
    bool fresh = false;
    {
        auto st = c.Prepare("SELECT COUNT(*) FROM KORVA.VERSAO_SCRIPT");
        fresh = st->Step() && st->Column(0).AsInteger() == 0;
    }
    // An older file's column type triggers go first: SQLite read them all
    // again for every script's change to the schema.
    if (!fresh && !c.InTransaction()) c.DropStoredTypeTriggers();
    if (!fresh || c.InTransaction()) return ApplyScripts(c, SchemaScripts(), "");
    // A new database is made whole or not at all, in one transaction.
    return WholeOrNothing(c, SchemaScripts(), "");
}

std::vector<std::string> LoadDemo(db::Connection& c) {
    if (c.InTransaction()) return ApplyScripts(c, DemoScripts(), "demo/");
    // The demo's rows come whole or not at all, and in one commit.
    return WholeOrNothing(c, DemoScripts(), "demo/");
}

}  // namespace database
