#include "database/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>

#include "database/Scripts.h"
#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/CheckDigits.h"
#include "platform/rtl/DateTime.h"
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

// The work done in one transaction of its own: all of it or none.
std::vector<std::string> WholeOrNothing(db::Connection& c, const std::function<std::vector<std::string>()>& work) {
    c.StartTransaction();
    try {
        auto done = work();
        c.Commit();
        return done;
    } catch (...) {
        c.Rollback();
        throw;
    }
}

std::vector<std::string> WholeOrNothing(db::Connection& c, const std::vector<Script>& scripts,
                                        const std::string& prefix) {
    return WholeOrNothing(c, [&] { return ApplyScripts(c, scripts, prefix); });
}

// The demo's day as its script writes it, and the script that writes it.
constexpr const char* kDemoDayScript = "demo/9990_dia_demonstracao.sql";
// Dates this far from the demo's day (sentinels, birth dates) are no part of
// what the demo lays around its day, and stay.
constexpr double kDemoReach = 3660;
// Moved dates are first parked this far out, so that no unique key meets a
// row not yet moved.
constexpr double kParked = 1.0e7;

// Raw statements on the handle: the move works on stored values, below the
// dialect and the column type triggers.
class Raw {
public:
    Raw(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw rtl::EDatabaseError(std::string(sqlite3_errmsg(db)) + " in " + sql);
    }
    ~Raw() { sqlite3_finalize(st_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    Raw& Bind(int i, double v) {
        sqlite3_bind_double(st_, i, v);
        return *this;
    }
    Raw& Bind(int i, const std::string& v) {
        sqlite3_bind_text(st_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Raw& Bind(int i, sqlite3_int64 v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    bool Step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw rtl::EDatabaseError(sqlite3_errmsg(db_));
        return false;
    }
    void Run() {
        Step();
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    std::string Text(int i) const {
        const auto* t = sqlite3_column_text(st_, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    bool Null(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    sqlite3_int64 Int(int i) const { return sqlite3_column_int64(st_, i); }
    double Double(int i) const { return sqlite3_column_double(st_, i); }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

struct Column {
    std::string table, name, type;
};

std::vector<Column> DeclaredColumns(sqlite3* db) {
    std::vector<Column> out;
    Raw tables(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                   "AND name <> 'KORVA.VERSAO_SCRIPT' ORDER BY name");
    while (tables.Step()) {
        const std::string table = tables.Text(0);
        Raw columns(db, "SELECT name, upper(type) FROM pragma_table_info(?1)");
        columns.Bind(1, table);
        while (columns.Step()) out.push_back({table, columns.Text(0), columns.Text(1)});
    }
    return out;
}

// dd/mm/yyyy dates in a text, those near the demo's day moved.
std::string MoveDatesInText(const std::string& text, rtl::TDateTime demoDay, int days) {
    static const std::regex date(R"((\d{2})/(\d{2})/(\d{4}))");
    std::string out;
    size_t from = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), date); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        rtl::TDateTime d = 0;
        out += text.substr(from, static_cast<size_t>(m.position(0)) - from);
        if (rtl::TryEncodeDate(std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[1]), d) &&
            std::fabs(d - demoDay) <= kDemoReach)
            out += rtl::DateToStr(d + days);
        else
            out += m.str(0);
        from = static_cast<size_t>(m.position(0) + m.length(0));
    }
    return out + text.substr(from);
}

std::string DigitsOf(const std::string& text) {
    std::string d;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

// The day a due factor of the banks' current count (from 1000 on
// 22/02/2025) stands for.
rtl::TDateTime DayOfFactor(const std::string& factor) {
    return rtl::EncodeDate(2025, 2, 22) + (std::atoi(factor.c_str()) - 1000);
}

// A slip's bar code or typeable line (a utility's, starting with 8, has no
// due factor) due the given days later; "" when the text is no such slip.
std::string MovedSlip(const std::string& text, int days) {
    const std::string d = DigitsOf(text);
    if (d.empty() || d[0] == '8') return "";
    if (d.size() == 44 && d.compare(5, 4, "0000") != 0)
        return rtl::CodigoBarrasComVencimento(text, DayOfFactor(d.substr(5, 4)) + days);
    if (d.size() == 47 && d.compare(33, 4, "0000") != 0)
        return rtl::LinhaDigitavelComVencimento(text, DayOfFactor(d.substr(33, 4)) + days);
    return "";
}

// Every date of the demo's rows moved by the given days: dates near the
// demo's day, dates written in texts, tax periods (month and year) and the
// due factors of slips' bar codes with their general check digits.
void MoveDemoDates(db::Connection& c, rtl::TDateTime demoDay, int days) {
    sqlite3* db = c.Handle();
    const std::vector<Column> columns = DeclaredColumns(db);
    for (const Column& col : columns) {
        const std::string t = Quoted(col.table), n = Quoted(col.name);
        if (col.type.find("DATE") != std::string::npos || col.type.find("TIMESTAMP") != std::string::npos) {
            Raw park(db, "UPDATE " + t + " SET " + n + " = " + n + " + ?1 WHERE typeof(" + n +
                             ") IN ('integer', 'real') AND abs(" + n + " - ?2) <= ?3");
            park.Bind(1, kParked + days).Bind(2, demoDay).Bind(3, kDemoReach).Run();
            Raw back(db, "UPDATE " + t + " SET " + n + " = " + n + " - ?1 WHERE typeof(" + n +
                             ") IN ('integer', 'real') AND " + n + " > ?2");
            back.Bind(1, kParked).Bind(2, kParked / 2).Run();
            continue;
        }
        if (col.type.find("CHAR") == std::string::npos && col.type.find("CLOB") == std::string::npos) continue;
        Raw rows(db, "SELECT rowid, " + n + " FROM " + t + " WHERE " + n + " GLOB '*[0-9]*'");
        Raw write(db, "UPDATE " + t + " SET " + n + " = ?1 WHERE rowid = ?2");
        const bool period = col.name == "EXERCICIO" || col.name == "COMPETENCIA";
        while (rows.Step()) {
            const std::string text = rows.Text(1);
            std::string moved = MoveDatesInText(text, demoDay, days);
            if (period && text.size() == 6 && DigitsOf(text) == text) {
                // MMYYYY: the month its middle falls in once moved
                rtl::TDateTime middle = 0;
                if (rtl::TryEncodeDate(std::stoi(text.substr(2)), std::stoi(text.substr(0, 2)), 15, middle))
                    moved = rtl::FormatDateTime("mmyyyy", middle + days);
            }
            if (const std::string slip = MovedSlip(text, days); !slip.empty()) moved = slip;
            if (moved != text) write.Bind(1, moved).Bind(2, rows.Int(0)).Run();
        }
    }
    // A slip's factor and general digit kept beside its bar code follow it.
    Raw slips(db, "SELECT rowid, CODIGO_BARRA_BOLETO, FATOR_VENCIMENTO FROM \"KORVA_FIN.TITULO_PAGAR_MODALIDADE\" "
                  "WHERE FATOR_VENCIMENTO IS NOT NULL OR CODIGO_BARRA_BOLETO IS NOT NULL");
    Raw write(db, "UPDATE \"KORVA_FIN.TITULO_PAGAR_MODALIDADE\" SET FATOR_VENCIMENTO = ?1, "
                  "DIGITO_CODIGO_BARRA = coalesce(?2, DIGITO_CODIGO_BARRA) WHERE rowid = ?3");
    while (slips.Step()) {
        const std::string code = DigitsOf(slips.Text(1)), factor = slips.Text(2);
        if (code.size() == 44 && code[0] != '8') {
            write.Bind(1, code.substr(5, 4)).Bind(2, code.substr(4, 1)).Bind(3, slips.Int(0)).Run();
        } else if (factor.size() == 4 && DigitsOf(factor) == factor && factor != "0000") {
            write.Bind(1, rtl::FatorVencimento(DayOfFactor(factor) + days)).Bind(3, slips.Int(0)).Run();
        }
    }
    Raw record(db, "UPDATE \"KORVA.DEMONSTRACAO\" SET DESLOCAMENTO_DIAS = DESLOCAMENTO_DIAS + ?1");
    record.Bind(1, static_cast<sqlite3_int64>(days)).Run();
}

// A demo loaded on another day than its scripts were written for follows
// it: everything moves by the whole weeks between them, so a title late by
// three days is still late by three, and due on the same weekday.
void FollowToday(db::Connection& c) {
    const rtl::TDateTime written = DemoDay(c);
    if (written <= 0) return;
    const int weeks = static_cast<int>(std::floor((rtl::Date() - written) / 7.0));
    if (weeks != 0) MoveDemoDates(c, written, weeks * 7);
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

rtl::TDateTime DemoDay(db::Connection& c) {
    Raw table(c.Handle(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'KORVA.DEMONSTRACAO'");
    if (!table.Step()) return 0;
    Raw day(c.Handle(), "SELECT DATA_DEMONSTRACAO FROM \"KORVA.DEMONSTRACAO\" "
                        "WHERE typeof(DATA_DEMONSTRACAO) IN ('integer', 'real')");
    return day.Step() ? day.Double(0) : 0;
}

std::vector<std::string> LoadDemo(db::Connection& c) {
    auto load = [&] {
        auto done = ApplyScripts(c, DemoScripts(), "demo/");
        // The day's row is new: the demo is made now, and follows today.
        if (std::find(done.begin(), done.end(), kDemoDayScript) != done.end()) FollowToday(c);
        return done;
    };
    if (c.InTransaction()) return load();
    // The demo's rows come whole or not at all, and in one commit.
    return WholeOrNothing(c, load);
}

}  // namespace database
