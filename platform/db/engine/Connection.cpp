#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Senha.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/db/engine/Engine.h"
#include "platform/rtl/SysUtils.h"

namespace db {

void Check(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (what) msg = std::string(what) + ": " + msg;
    throw rtl::EDatabaseError(msg);
}

void CheckStep(sqlite3_stmt* stmt, int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    sqlite3* db = sqlite3_db_handle(stmt);
    const char* sql = sqlite3_sql(stmt);
    throw rtl::EDatabaseError(OracleMessage(db, sqlite3_errmsg(db), sql ? sql : ""));
}

// The first column of every row of a query of the handle's own schema, its
// ?1 bound to `arg` when given.
static std::vector<std::string> FirstColumnTexts(sqlite3* db, const char* sql, const std::string* arg = nullptr) {
    std::vector<std::string> texts;
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
    if (arg) sqlite3_bind_text(st, 1, arg->c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return texts;
}

void ExecDirect(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw rtl::EDatabaseError(OracleMessage(db, msg, sql));
    }
}

namespace {

// "KORVA_FIN.TITULO.VALOR" as Oracle quotes a column: ("KORVA_FIN"."TITULO"."VALOR").
std::string QuotedColumn(const std::string& flat) {
    std::string out = "(\"";
    for (char ch : flat) out += ch == '.' ? std::string("\".\"") : std::string(1, ch);
    return out + "\")";
}

// The first word of the statement, upper case ("INSERT", "UPDATE", ...).
std::string Verb(const std::string& sql) {
    size_t at = 0;
    while (at < sql.size() && !std::isalpha(static_cast<unsigned char>(sql[at]))) ++at;
    std::string verb;
    while (at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])))
        verb += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at++])));
    return verb;
}

// The table an INSERT, UPDATE or DELETE writes ("KORVA.PAI"), as the
// translated text names it ("INSERT INTO \"KORVA.PAI\"" or bare).
std::string WrittenTable(const std::string& sql) {
    const std::string verb = Verb(sql);
    size_t at = sql.find_first_not_of(" \t\r\n");
    if (at == std::string::npos) return "";
    at += verb.size();
    auto skipSpace = [&] {
        while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
    };
    auto word = [&] {
        skipSpace();
        std::string w;
        if (at < sql.size() && sql[at] == '"') {
            const size_t end = sql.find('"', at + 1);
            if (end == std::string::npos) return w;
            w = sql.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            while (at < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_' ||
                                       sql[at] == '.' || sql[at] == '$'))
                w += sql[at++];
        }
        return w;
    };
    std::string w = word();
    std::string upper = w;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper == "INTO" || upper == "FROM" || upper == "OR") {
        if (upper == "OR") {  // INSERT OR REPLACE INTO
            word();
            word();
        }
        w = word();
    }
    return w;
}

// The unique index made by CREATE UNIQUE INDEX over exactly the columns of
// "KORVA.T.A, KORVA.T.B", as SQLite names a failed key; "" when the key is
// the table's own (PRIMARY KEY, UNIQUE).
std::string UniqueIndexOn(sqlite3* db, const std::string& columns) {
    if (!db) return "";
    std::string table;
    std::vector<std::string> wanted;
    for (size_t from = 0; from < columns.size();) {
        const size_t next = columns.find(", ", from);
        const std::string col = columns.substr(from, next == std::string::npos ? std::string::npos : next - from);
        const size_t dot = col.rfind('.');
        if (dot == std::string::npos) return "";
        table = col.substr(0, dot);
        wanted.push_back(col.substr(dot + 1));
        from = next == std::string::npos ? columns.size() : next + 2;
    }
    std::sort(wanted.begin(), wanted.end());
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT il.name, group_concat(ii.name, ',') FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii "
        "WHERE il.\"unique\" AND il.origin = 'c' AND il.partial = 0 GROUP BY il.name";
    std::string found;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (found.empty() && sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> have;
            const std::string list = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            for (size_t from = 0; from <= list.size();) {
                const size_t next = list.find(',', from);
                have.push_back(list.substr(from, next == std::string::npos ? std::string::npos : next - from));
                if (next == std::string::npos) break;
                from = next + 1;
            }
            std::sort(have.begin(), have.end());
            if (have == wanted) found = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
    }
    sqlite3_finalize(st);
    return found;
}

}  // namespace

std::string OracleMessage(sqlite3* db, const std::string& message, const std::string& sql) {
    auto after = [&](const char* head) -> std::string {
        const size_t n = std::strlen(head);
        return message.compare(0, n, head) == 0 ? message.substr(n) : std::string();
    };
    const std::string verb = Verb(sql);
    if (std::string cols = after("UNIQUE constraint failed: "); !cols.empty()) {
        // a named unique index names the constraint; else the key's columns do
        if (cols.rfind("index '", 0) == 0) cols = cols.substr(7, cols.size() - 8);
        else if (std::string index = UniqueIndexOn(db, cols); !index.empty()) cols = index;
        const size_t comma = cols.find(", ");
        if (comma != std::string::npos) {
            // "KORVA.T.A, KORVA.T.B": the table once, then the columns
            const size_t dot = cols.rfind('.', comma);
            std::string list = cols.substr(0, dot) + ".(" + cols.substr(dot + 1, comma - dot - 1);
            for (size_t from = comma + 2; from < cols.size();) {
                const size_t next = cols.find(", ", from);
                const std::string col = cols.substr(from, next == std::string::npos ? std::string::npos : next - from);
                list += ", " + col.substr(col.rfind('.') + 1);
                from = next == std::string::npos ? cols.size() : next + 2;
            }
            cols = list + ")";
        }
        return "ORA-00001: unique constraint (" + cols + ") violated";
    }
    if (const std::string col = after("NOT NULL constraint failed: "); !col.empty()) {
        if (verb == "UPDATE") return "ORA-01407: cannot update " + QuotedColumn(col) + " to NULL";
        return "ORA-01400: cannot insert NULL into " + QuotedColumn(col);
    }
    if (message.rfind("FOREIGN KEY constraint failed", 0) == 0) {
        const std::string table = WrittenTable(sql);
        // a DELETE (or an UPDATE of a table that refers to none) leaves children
        // without their parent; an INSERT or an UPDATE of a child names a missing parent
        bool child = verb == "INSERT" || verb == "REPLACE";
        if (verb == "UPDATE" && db && !table.empty()) {
            sqlite3_stmt* st = nullptr;
            const std::string pragma = "SELECT 1 FROM pragma_foreign_key_list(?1)";
            if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
                child = sqlite3_step(st) == SQLITE_ROW;
            }
            sqlite3_finalize(st);
        }
        const std::string name = table.empty() ? "" : " (" + table + ")";
        return child ? "ORA-02291: integrity constraint" + name + " violated - parent key not found"
                     : "ORA-02292: integrity constraint" + name + " violated - child record found";
    }
    if (const std::string name = after("CHECK constraint failed: "); !name.empty())
        return "ORA-02290: check constraint (" + name + ") violated";
    return message;
}

void BindVariant(sqlite3_stmt* stmt, int index, const rtl::Variant& v) {
    int rc = SQLITE_OK;
    switch (v.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Byte:
    case rtl::VarType::Int64:
        rc = sqlite3_bind_int64(stmt, index, v.AsInt64());
        break;
    case rtl::VarType::Boolean:
        rc = sqlite3_bind_int64(stmt, index, v.AsBoolean() ? 1 : 0);
        break;
    case rtl::VarType::Single:
    case rtl::VarType::Double:
    case rtl::VarType::Currency:
        rc = sqlite3_bind_double(stmt, index, v.AsFloat());
        break;
    case rtl::VarType::Date:
        rc = sqlite3_bind_double(stmt, index, v.AsDateTime());
        break;
    case rtl::VarType::String: {
        const std::string s = v.AsString();
        // Oracle keeps no empty text: '' is NULL.
        rc = s.empty() ? sqlite3_bind_null(stmt, index)
                       : sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case rtl::VarType::Blob: {
        const rtl::Blob& b = v.AsBlob();
        rc = sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) Check(sqlite3_db_handle(stmt), rc, "bind");
}

ColumnType ParseDeclaredType(const std::string& declared) {
    ColumnType t;
    const std::string d = UpperAscii(declared);
    if (d.empty()) return t;
    const size_t open = d.find('(');
    std::string base = d.substr(0, open);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    int first = 0, second = -1;
    bool hasFirst = false;
    if (open != std::string::npos) {
        const char* p = d.c_str() + open + 1;
        while (*p == ' ') ++p;
        if (*p == '*') ++p;
        else if (*p >= '0' && *p <= '9') { first = std::atoi(p); hasFirst = true; }
        const size_t comma = d.find(',', open);
        if (comma != std::string::npos) second = std::atoi(d.c_str() + comma + 1);
    }
    t.name = base;
    if (d.find("DATE") != std::string::npos || d.find("TIMESTAMP") != std::string::npos) {
        t.kind = ColumnKind::Date;
    } else if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
               d.find("TEXT") != std::string::npos) {
        t.kind = ColumnKind::String;
        if (hasFirst) t.length = first;
    } else if (d.find("BLOB") != std::string::npos || d.find("RAW") != std::string::npos) {
        t.kind = ColumnKind::Blob;
    } else if (d.find("INT") != std::string::npos) {
        t.kind = ColumnKind::Integer;
        t.scale = 0;
    } else if (d.find("NUMBER") != std::string::npos || d.find("NUMERIC") != std::string::npos ||
               d.find("DECIMAL") != std::string::npos) {
        // NUMBER(p) and NUMBER(p,0) hold whole numbers; NUMBER and NUMBER(p,s) may not.
        t.precision = first;
        t.scale = open == std::string::npos ? -1 : (second < 0 ? 0 : second);
        t.kind = t.scale == 0 ? ColumnKind::Integer : ColumnKind::Float;
    } else if (d.find("FLOAT") != std::string::npos || d.find("REAL") != std::string::npos ||
               d.find("DOUBLE") != std::string::npos) {
        t.kind = ColumnKind::Float;
    } else {
        t.name.clear();
    }
    return t;
}

std::string DeclaredTypeText(const ColumnType& t) {
    if (t.name.empty()) return "";
    if (t.kind == ColumnKind::String && t.length > 0) return t.name + "(" + std::to_string(t.length) + ")";
    if (t.name == "NUMBER" && t.scale >= 0)
        return "NUMBER(" + (t.precision > 0 ? std::to_string(t.precision) : std::string("*")) + "," +
               std::to_string(t.scale) + ")";
    if (t.name == "NUMBER" && t.precision > 0) return "NUMBER(" + std::to_string(t.precision) + ")";
    return t.name;
}

rtl::Variant ColumnValue::ToVariant() const {
    switch (kind) {
    case Kind::Null: break;
    case Kind::Integer: return rtl::Variant(integer);
    case Kind::Float: return rtl::Variant(number);
    case Kind::Date: return rtl::Variant::FromDate(number);
    case Kind::Text: return rtl::Variant(std::string(bytes, size));
    case Kind::Blob: {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes);
        return rtl::Variant::FromBlob(size == 0 ? rtl::Blob() : rtl::Blob(p, p + size));
    }
    }
    return rtl::Variant::Null();
}

// Replaces the main database of db by the content of the file at source.
static void CopyDatabase(const std::string& source, sqlite3* db, int busyTimeoutMs) {
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string msg = from ? sqlite3_errmsg(from) : "cannot open";
        sqlite3_close_v2(from);
        throw rtl::EDatabaseError("Cannot open database " + source + " to copy: " + msg);
    }
    // Others may be reading or writing the source at the same time.
    sqlite3_busy_timeout(from, busyTimeoutMs);
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", from, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(db);
    if (backup) sqlite3_backup_finish(backup);
    sqlite3_close_v2(from);
    if (rc != SQLITE_DONE) throw rtl::EDatabaseError("Cannot copy database " + source + ": " + sqlite3_errstr(rc));
}

void PrepareHandle(sqlite3* db) {
    ExecDirect(db,
               "CREATE TABLE IF NOT EXISTS korva_sequence(name TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER NOT NULL,"
               " increment INTEGER NOT NULL DEFAULT 1);"
               // a second name of a sequence: both draw from the one counter
               "CREATE TABLE IF NOT EXISTS korva_sequence_synonym(name TEXT PRIMARY KEY COLLATE NOCASE,"
               " target TEXT NOT NULL COLLATE NOCASE);"
               "CREATE TABLE IF NOT EXISTS korva_temp_table(ddl TEXT PRIMARY KEY);"
               // types of view columns the view computes (SQLite declares none for them)
               "CREATE TABLE IF NOT EXISTS korva_view_column(view TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
               " type TEXT NOT NULL, PRIMARY KEY (view, name));"
               // a table, not a view: "UPDATE DUAL SET DUMMY = DUMMY" is how a row is refreshed without writing it
               "CREATE TEMP TABLE IF NOT EXISTS \"KORVA.DUAL\" (DUMMY VARCHAR2(1));"
               "INSERT INTO \"KORVA.DUAL\" SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM \"KORVA.DUAL\");"
               "CREATE TEMP TABLE IF NOT EXISTS korva_routine(name TEXT PRIMARY KEY COLLATE NOCASE, modes TEXT);"
               // database links configured for the handle, and why one could not be attached
               "CREATE TEMP TABLE IF NOT EXISTS korva_link(name TEXT PRIMARY KEY COLLATE NOCASE, error TEXT);"
               // the dictionary view screens read column lists from, for the owners' tables and views
               "CREATE TEMP VIEW IF NOT EXISTS ALL_TAB_COLUMNS AS SELECT"
               " substr(m.name, 1, instr(m.name, '.') - 1) AS OWNER, substr(m.name, instr(m.name, '.') + 1) AS TABLE_NAME,"
               " upper(c.name) AS COLUMN_NAME,"
               " CASE WHEN instr(c.type, '(') > 0 THEN upper(trim(substr(c.type, 1, instr(c.type, '(') - 1)))"
               " ELSE upper(coalesce(nullif(c.type, ''), v.type)) END AS DATA_TYPE,"
               " CASE WHEN upper(c.type) LIKE '%CHAR%(%' THEN CAST(substr(c.type, instr(c.type, '(') + 1) AS INTEGER)"
               " WHEN upper(c.type) LIKE 'DATE%' THEN 7 ELSE 22 END AS DATA_LENGTH,"
               " CASE WHEN upper(c.type) LIKE 'NUMBER(%' THEN CAST(substr(c.type, instr(c.type, '(') + 1) AS INTEGER) END"
               " AS DATA_PRECISION,"
               " CASE WHEN upper(c.type) LIKE 'NUMBER(%,%' THEN CAST(substr(c.type, instr(c.type, ',') + 1) AS INTEGER)"
               " WHEN upper(c.type) LIKE 'NUMBER(%' THEN 0 END AS DATA_SCALE,"
               " CASE WHEN c.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, c.cid + 1 AS COLUMN_ID"
               " FROM main.sqlite_schema m JOIN pragma_table_info(m.name, 'main') c"
               " LEFT JOIN korva_view_column v ON v.view = m.name AND v.name = c.name"
               " WHERE m.type IN ('table', 'view') AND instr(m.name, '.') > 0;"
               // What the session enabled, as the server's own views tell it.
               "CREATE TEMP TABLE IF NOT EXISTS SESSION_ROLES (ROLE VARCHAR2(30) PRIMARY KEY);"
               "CREATE TEMP TABLE IF NOT EXISTS NLS_SESSION_PARAMETERS (PARAMETER VARCHAR2(30) PRIMARY KEY, "
               "VALUE VARCHAR2(64));");
    // Private tables declared as GLOBAL TEMPORARY: every connection gets its own.
    std::vector<std::string> ddls;
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v2(db, "SELECT ddl FROM korva_temp_table", -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW) ddls.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const auto& ddl : ddls) ExecDirect(db, ddl);
}

namespace {

// A link's name becomes a schema name of the handle: letters, digits and '_'
// only, and never one of SQLite's own schemas.
bool IsLinkName(const std::string& upper) {
    if (upper.empty() || upper.size() > 30 || upper == "MAIN" || upper == "TEMP") return false;
    if (upper[0] < 'A' || upper[0] > 'Z') return false;
    for (char c : upper)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string AttachLink(sqlite3* db, const std::string& mainPath, const std::string& name, const std::string& path) {
    const std::string unreachable = "ORA-12154: database link " + name + " cannot be reached: ";
    std::error_code ec;
    if (path.empty()) return unreachable + "no database file is set for it";
    if (!std::filesystem::is_regular_file(path, ec)) return unreachable + "its database file " + path + " does not exist";
    if (mainPath != ":memory:" && std::filesystem::equivalent(path, mainPath, ec))
        return unreachable + "its database file " + path + " is this connection's own file";
    // An absolute path is never read as a URI; the file is never created here.
    const std::string file = std::filesystem::absolute(path, ec).string();
    sqlite3_stmt* attach = nullptr;
    const std::string sql = "ATTACH DATABASE ?1 AS \"" + name + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &attach, nullptr) != SQLITE_OK) {
        sqlite3_finalize(attach);
        return unreachable + sqlite3_errmsg(db);
    }
    sqlite3_bind_text(attach, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE) return unreachable + path + ": " + sqlite3_errmsg(db);
    // reading its catalogue tells a database file from any other file
    char* err = nullptr;
    const std::string probe = "SELECT count(*) FROM \"" + name + "\".sqlite_schema";
    if (sqlite3_exec(db, probe.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = unreachable + path + ": " + (err ? err : "unreadable");
        sqlite3_free(err);
        ExecDirect(db, "DETACH DATABASE \"" + name + "\"");
        return msg;
    }
    return "";
}

}  // namespace

void AttachLinks(sqlite3* db, const std::string& mainPath, const OpenOptions& options) {
    std::map<std::string, std::string> links;
    static const std::string prefix = "KORVA_DBLINK_";
    for (char** env = environ; env && *env; ++env) {
        const std::string entry = *env;
        const size_t eq = entry.find('=');
        if (eq == std::string::npos || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = entry.substr(prefix.size(), eq - prefix.size());
        if (IsLinkName(name)) links[name] = entry.substr(eq + 1);
    }
    for (const auto& [raw, path] : options.links) {
        const std::string name = UpperAscii(raw);
        if (!IsLinkName(name)) throw rtl::EDatabaseError("Invalid database link name '" + raw + "'");
        links[name] = path;
    }
    sqlite3_stmt* record = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO temp.korva_link(name, error) VALUES (?1, ?2)", -1, &record,
                                 nullptr));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(record, sqlite3_finalize);
    for (const auto& [name, path] : links) {
        const std::string error = AttachLink(db, mainPath, name, path);
        sqlite3_bind_text(record, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (error.empty()) sqlite3_bind_null(record, 2);
        else sqlite3_bind_text(record, 2, error.c_str(), -1, SQLITE_TRANSIENT);
        Check(db, sqlite3_step(record));
        sqlite3_reset(record);
    }
}

std::string LinkError(sqlite3* db, const std::string& link) {
    if (IsLinkName(link) && sqlite3_db_filename(db, link.c_str()) != nullptr) return "";
    std::string error;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT error FROM temp.korva_link WHERE name = ?1", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, link.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            error = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    if (!error.empty()) return error;
    return "ORA-02019: connection description for remote database not found: database link " + link +
           (IsLinkName(link) ? " (its database file is set by KORVA_DBLINK_" + link + ")" : "");
}

namespace {

ColumnKind KindOfDeclared(const char* decl) { return ParseDeclaredType(decl ? decl : "").kind; }

// Oracle converts text written into a DATE or NUMBER column with the session's
// NLS settings ('31/01/2024', '1234,5'), rounds a number to its column's scale
// and refuses what the column cannot hold; triggers do the same here. They are
// the handle's own (TEMP), made the first time the handle writes into the
// table: kept in the file, SQLite would read them all again on every
// connection opened and every schema change, and they were nine tenths of
// the schema.
struct TypeTriggers {
    std::string create;
};

TypeTriggers ConversionTriggers(sqlite3* db, const std::string& table, bool temporary) {
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &st, nullptr));
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::string out;
    const std::string quotedTable = "\"" + table + "\"";
    const size_t dot = table.find('.');
    // one trigger per event for every NUMBER(p,s) column and one for every VARCHAR2(n)
    std::string fitColumns, fitWhen, fitSet, lengthColumns, lengthWhen, lengthName, lengthActual, lengthMax;
    // and one for the text written into DATE and NUMBER columns: SQLite looks
    // through every trigger of the handle's own for each table a statement names
    std::string textColumns, textWhen, textSet;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const ColumnType declared = ParseDeclaredType(type ? type : "");
        const std::string quotedColumn = "\"" + column + "\"";
        if (declared.name == "NUMBER" || declared.name == "NUMERIC" || declared.name == "DECIMAL") {
            auto fit = [&](const std::string& row) {
                return "ora_fit_number(" + row + quotedColumn + ", " + std::to_string(declared.precision) + ", " +
                       std::to_string(declared.scale < 0 ? -127 : declared.scale) + ")";
            };
            auto misfit = [&](const std::string& row) {
                return "(typeof(" + row + quotedColumn + ") IN ('integer', 'real') AND " + row + quotedColumn +
                       " <> " + fit(row) + ")";
            };
            fitColumns += (fitColumns.empty() ? "" : ", ") + quotedColumn;
            fitWhen += std::string(fitWhen.empty() ? "" : " OR ") + misfit("NEW.");
            fitSet += std::string(fitSet.empty() ? "" : ", ") + quotedColumn + " = CASE WHEN typeof(NEW." +
                      quotedColumn + ") IN ('integer', 'real') THEN " + fit("NEW.") + " ELSE " + quotedColumn + " END";
        } else if (declared.kind == ColumnKind::String && declared.length > 0) {
            const std::string oracleName = "\"" + table.substr(0, dot) + "\".\"" +
                                           (dot == std::string::npos ? "" : table.substr(dot + 1)) + "\".\"" + column + "\"";
            const std::string tooLong = "length(NEW." + quotedColumn + ") > " + std::to_string(declared.length);
            lengthColumns += (lengthColumns.empty() ? "" : ", ") + quotedColumn;
            lengthWhen += std::string(lengthWhen.empty() ? "" : " OR ") + tooLong;
            lengthName += " WHEN " + tooLong + " THEN " + QuoteString(oracleName);
            lengthActual += " WHEN " + tooLong + " THEN length(NEW." + quotedColumn + ")";
            lengthMax += " WHEN " + tooLong + " THEN " + std::to_string(declared.length);
        }
        const ColumnKind kind = KindOfDeclared(type);
        if (kind != ColumnKind::Date && kind != ColumnKind::Integer && kind != ColumnKind::Float) continue;
        const std::string fn = kind == ColumnKind::Date ? "ora_to_date" : "ora_to_number";
        const std::string isText = "typeof(NEW." + quotedColumn + ") = 'text'";
        textColumns += (textColumns.empty() ? "" : ", ") + quotedColumn;
        textWhen += std::string(textWhen.empty() ? "" : " OR ") + isText;
        textSet += std::string(textSet.empty() ? "" : ", ") + quotedColumn + " = CASE WHEN " + isText + " THEN " + fn +
                   "(NEW." + quotedColumn + ") ELSE " + quotedColumn + " END";
    }
    sqlite3_finalize(st);
    const std::string create = std::string("CREATE ") + (temporary ? "TEMP " : "") + "TRIGGER IF NOT EXISTS \"" + table;
    for (const char* event : {"INSERT", "UPDATE"}) {
        const bool update = std::string(event) == "UPDATE";
        // text in a DATE or NUMBER column is read the session's way
        if (!textColumns.empty())
            out += create + "#TXT#" + event + "\" AFTER " + event + (update ? " OF " + textColumns : "") + " ON " +
                   quotedTable + " FOR EACH ROW WHEN " + textWhen + " BEGIN UPDATE " + quotedTable + " SET " + textSet +
                   " WHERE rowid = NEW.rowid; END;\n";
        // a number written keeps its column's scale; past the precision it is refused (ORA-01438)
        if (!fitColumns.empty())
            out += create + "#FIT#" + event + "\" AFTER " + event + (update ? " OF " + fitColumns : "") + " ON " +
                   quotedTable + " FOR EACH ROW WHEN " + fitWhen + " BEGIN UPDATE " + quotedTable + " SET " + fitSet +
                   " WHERE rowid = NEW.rowid; END;\n";
        // a text longer than its VARCHAR2(n) is refused (ORA-12899)
        if (!lengthColumns.empty())
            out += create + "#LEN#" + event + "\" BEFORE " + event + (update ? " OF " + lengthColumns : "") + " ON " +
                   quotedTable + " FOR EACH ROW WHEN " + lengthWhen + " BEGIN SELECT ora_too_large(CASE" + lengthName +
                   " END, CASE" + lengthActual + " END, CASE" + lengthMax + " END); END;\n";
    }
    return {out};
}

// What a statement being prepared writes into: tables of the file and private
// tables (owner.name).
int RecordWrites(void* writes, int action, const char* table, const char*, const char* database, const char*) {
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && table && database &&
        (std::strcmp(database, "main") == 0 || std::strcmp(database, "temp") == 0) && std::strchr(table, '.')) {
        auto& list = *static_cast<std::vector<std::string>*>(writes);
        if (std::find(list.begin(), list.end(), table) == list.end()) list.emplace_back(table);
    }
    return SQLITE_OK;
}

// ---- columns added in a run (ALTER TABLE t ADD c ...)
//
// SQLite reads the whole schema again after every ALTER TABLE ... ADD, and
// the schema scripts add a thousand columns one statement at a time. A run
// of plain added columns is written into the tables' CREATE texts as SQLite
// itself writes them (", " and the column's text before the first table
// constraint, else before the closing parenthesis), and the schema is read
// once for the run.

// Offset in a stored CREATE TABLE text where SQLite puts a column added: the
// comma before the first table constraint, else the list's closing
// parenthesis; npos when the text is not read.
size_t AddedColumnOffset(const std::string& sql) {
    int depth = 0;
    size_t i = 0, pendingComma = std::string::npos;
    const size_t n = sql.size();
    auto word = [&](size_t at) {
        size_t e = at;
        while (e < n && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_' || sql[e] == '$')) ++e;
        return e;
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t e = i + 1;
            while (e < n) {
                if (sql[e] == close) {
                    if (close != ']' && e + 1 < n && sql[e + 1] == close) {
                        e += 2;
                        continue;
                    }
                    break;
                }
                ++e;
            }
            if (e >= n) return std::string::npos;
            i = e + 1;
            pendingComma = std::string::npos;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t e = sql.find("*/", i + 2);
            if (e == std::string::npos) return std::string::npos;
            i = e + 2;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 1) return i;
            --depth;
        } else if (c == ',' && depth == 1) {
            pendingComma = i;
            ++i;
            continue;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t e = word(i);
            if (depth == 1 && pendingComma != std::string::npos) {
                const std::string w = UpperAscii(sql.substr(i, e - i));
                if (w == "CONSTRAINT" || w == "PRIMARY" || w == "UNIQUE" || w == "CHECK" || w == "FOREIGN")
                    return pendingComma;
            }
            i = e;
            pendingComma = std::string::npos;
            continue;
        }
        pendingComma = std::string::npos;
        ++i;
    }
    return std::string::npos;
}

// A translated "ALTER TABLE name ADD [COLUMN] definition" whose column is
// plain (a name, a type, a constant default or NULL): the table's name as
// written and the definition as SQLite would copy it into the CREATE text.
struct AddedColumn {
    std::string table;
    std::string column;      // upper case, to find two of the same name
    std::string definition;
    std::string sql;         // the translated statement
};

std::optional<AddedColumn> PlainAddedColumn(const std::string& sql) {
    const std::vector<Token> tokens = Tokenize(sql);
    std::vector<const Token*> sig;
    for (const Token& t : tokens)
        if (t.IsSignificant()) sig.push_back(&t);
    if (sig.size() < 6 || !sig[0]->Is("ALTER") || !sig[1]->Is("TABLE")) return std::nullopt;
    // one name, quoted or bare: "OWNER.TABLE"
    const Token& name = *sig[2];
    if (name.kind != TokenKind::QuotedName && name.kind != TokenKind::Word) return std::nullopt;
    if (!sig[3]->Is("ADD")) return std::nullopt;
    size_t col = 4;
    if (sig[col]->Is("COLUMN")) ++col;
    if (col + 1 >= sig.size()) return std::nullopt;
    if (sig[col]->kind != TokenKind::Word && sig[col]->kind != TokenKind::QuotedName) return std::nullopt;
    for (size_t i = col + 1; i < sig.size(); ++i) {
        const Token& t = *sig[i];
        if (t.kind == TokenKind::Word)
            for (const char* w : {"PRIMARY", "UNIQUE", "CHECK", "REFERENCES", "GENERATED", "AS", "CONSTRAINT", "NOT",
                                  "COLLATE", "ADD", "DROP", "RENAME"})
                if (t.Is(w)) return std::nullopt;
        if (t.kind == TokenKind::Param) return std::nullopt;
    }
    // the definition's text: from the column's name to the end, less
    // trailing blanks and semicolons, and no comment in it
    size_t start = 0;
    for (const Token& t : tokens) {
        if (&t == sig[col]) break;
        start += t.text.size();
    }
    if (sql.compare(start, sig[col]->text.size(), sig[col]->text) != 0) return std::nullopt;
    std::string definition = sql.substr(start);
    while (!definition.empty() && (definition.back() == ';' || std::isspace(static_cast<unsigned char>(definition.back()))))
        definition.pop_back();
    if (definition.find("--") != std::string::npos || definition.find("/*") != std::string::npos) return std::nullopt;
    AddedColumn added;
    added.table = name.kind == TokenKind::QuotedName ? name.text.substr(1, name.text.size() - 2) : name.text;
    if (added.table.find('"') != std::string::npos) return std::nullopt;
    added.column = UpperAscii(sig[col]->kind == TokenKind::QuotedName ? sig[col]->text.substr(1, sig[col]->text.size() - 2)
                                                                      : sig[col]->text);
    added.definition = std::move(definition);
    added.sql = sql;
    return added;
}

struct CacheEntry {
    Translation tr;
    sqlite3_stmt* idle = nullptr;   // a prepared statement ready for reuse
    std::vector<ColumnKind> kinds;  // known column kinds (Unknown until a row tells)
    bool kindsKnown = false;        // no kind is left Unknown: a row has nothing more to tell
    bool drawsSequence = false;     // the text draws a NEXTVAL
    std::vector<ColumnType> types;  // Oracle types known from the text and the declarations
    std::vector<std::string> writes;  // tables of the file the statement writes into
    bool cached = true;             // false once dropped from the cache
    // An INSERT ... VALUES of literals only: the text with its literals as
    // parameters, which texts of the same shape share prepared ("" when none).
    std::string shape;
    std::string literals;  // "SELECT <the literals>": SQLite reads them as it would in place
    // Per parameter: no select item gives it back and no extra slot reads it,
    // so it is bound as it comes unless its conversion applies to the value.
    std::vector<char> plainBinds;
};

// The text of an INSERT ... VALUES whose values hold literals and no
// parameter, with each literal as ?1, ?2...; the literals, in order, go to
// `literals`. Empty for any other statement.
std::string LiteralShape(const std::string& sql, std::string& literals) {
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(sql);
    } catch (const rtl::EDatabaseError&) {
        return {};
    }
    std::string shape, list;
    bool first = true, values = false;
    int depth = 0, count = 0;
    for (const Token& t : tokens) {
        if (t.IsSignificant()) {
            if (first && !t.Is("INSERT")) return {};
            first = false;
            if (t.kind == TokenKind::Param || t.Is("SELECT") || t.Is("?")) return {};
            if (t.Is("(")) ++depth;
            if (t.Is(")")) --depth;
            if (depth == 0 && t.Is("VALUES")) values = true;
            if (values && (t.kind == TokenKind::Number || t.kind == TokenKind::String)) {
                shape += "?" + std::to_string(++count);
                list += (list.empty() ? "" : ", ") + t.text;
                continue;
            }
        }
        // blanks and comments make no other statement: texts that differ only there share it
        if (!t.IsSignificant()) {
            if (!shape.empty() && shape.back() != ' ') shape += ' ';
            continue;
        }
        shape += t.text;
    }
    // the tokens must give the text back whole, or the shape is not the statement
    std::string again;
    for (const Token& t : tokens) again += t.text;
    if (!values || count == 0 || again != sql) return {};
    literals = "SELECT " + list;
    return shape;
}


class SqliteConnection;

std::atomic<uint64_t> translationGeneration{0};

class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteConnection& conn, std::shared_ptr<CacheEntry> entry);
    ~SqliteStatement() override;
    // A one-row query makes and drops a statement each time: the memory of
    // the statements a connection dropped serves its next ones.
    static void* operator new(size_t bytes, SqliteConnection& conn);
    static void operator delete(void* p, SqliteConnection& conn) noexcept;  // the constructor raised
    static void operator delete(SqliteStatement* p, std::destroying_delete_t) noexcept;

    const std::vector<std::string>& ParamNames() const override { return entry_->tr.params; }
    void Bind(int index, const rtl::Variant& value) override;
    void Bind(const std::string& name, const rtl::Variant& value) override;
    bool Step() override;
    int ColumnCount() const override { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
    std::string ColumnName(int index) const override;
    ColumnKind ColumnKindOf(int index) const override;
    ColumnType ColumnTypeOf(int index) const override;
    rtl::Variant Column(int index) const override { return ColumnRaw(index).ToVariant(); }
    ColumnValue ColumnRaw(int index) const override;
    size_t ColumnsRaw(ColumnValue* out, int count) const override;
    int64_t RowsAffected() const override { return rows_; }
    rtl::Variant OutParam(const std::string& name) const override;
    void Reset() override;
    bool ReadOnly() const { return stmt_ && sqlite3_stmt_readonly(stmt_) != 0; }
    const std::string& TranslatedSql() const { return entry_->tr.sql; }
    // The connection ends the write transaction this statement took for its sequence draw.
    void LeaveSequenceDraw() {
        if (stmt_) sqlite3_reset(stmt_);
        done_ = true;
        drawsSequence_ = false;
    }
    // Ready to run again from its first step, with nothing bound: a query of
    // plain parameters its connection keeps whole for the next of its text.
    bool Parkable() const {
        return stmt_ && !drawsSequence_ && entry_->cached && entry_->shape.empty() && entry_->tr.extraSlots.empty();
    }
    void Rewind() {
        EndRun();
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        done_ = started_ = false;
        rows_ = 0;
        dateItems_.clear();
    }
    const CacheEntry* Entry() const { return entry_.get(); }

private:
    int IndexOf(const std::string& name) const;
    rtl::Variant Converted(const char* sql, const rtl::Variant& value) const;

    SqliteConnection& conn_;
    std::shared_ptr<CacheEntry> entry_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<rtl::Variant> values_;  // bound values of blocks and scripts
    bool done_ = false;
    bool started_ = false;
    bool drawsSequence_ = false;  // holds the connection's write transaction of its NEXTVAL
    int64_t rows_ = 0;
    std::vector<int64_t> rownumCounts_;  // rows that passed each counted WHERE in this run
    std::vector<char> dateItems_;        // result columns a bound date makes dates
    std::shared_ptr<StatementMemo> memo_;  // the routines' memo, held while this statement runs
    bool counted_ = false;  // counted among the session's running statements instead
    void EndRun();
    bool RunEnded(int rc);  // the step that gave no row: false, or raises
};

// The catalogue's answers kept for one translation, which asks about the
// same tables and columns at many of its tokens (nothing changes the schema
// meanwhile; a block's catalogue, which outlives its DDL, is not wrapped).
TranslatorCatalog RememberingLookups(TranslatorCatalog c) {
    struct Answers {
        std::map<std::string, bool> tables, views;
        std::map<std::pair<std::string, std::string>, bool> dates;
        std::map<std::pair<std::string, std::string>, std::string> types;
        std::map<std::pair<std::string, std::string>, bool> notNull;
    };
    auto answers = std::make_shared<Answers>();
    auto remember = [](auto& map, const auto& key, const auto& ask) {
        auto it = map.find(key);
        if (it == map.end()) it = map.emplace(key, ask()).first;
        return it->second;
    };
    c.isTable = [answers, remember, ask = std::move(c.isTable)](const std::string& name) {
        return remember(answers->tables, name, [&] { return ask(name); });
    };
    c.isView = [answers, remember, ask = std::move(c.isView)](const std::string& name) {
        return remember(answers->views, name, [&] { return ask(name); });
    };
    c.isDateColumn = [answers, remember, ask = std::move(c.isDateColumn)](const std::string& table,
                                                                          const std::string& column) {
        return remember(answers->dates, std::make_pair(table, column), [&] { return ask(table, column); });
    };
    c.declaredType = [answers, remember, ask = std::move(c.declaredType)](const std::string& table,
                                                                          const std::string& column) {
        return remember(answers->types, std::make_pair(table, column), [&] { return ask(table, column); });
    };
    if (c.isNotNullColumn)
        c.isNotNullColumn = [answers, remember, ask = std::move(c.isNotNullColumn)](const std::string& table,
                                                                                    const std::string& column) {
            return remember(answers->notNull, std::make_pair(table, column), [&] { return ask(table, column); });
        };
    return c;
}

class SqliteConnection : public Connection, public BlockRunner {
public:
    SqliteConnection(sqlite3* db, bool owned, std::string user, std::string link = "", Session* session = nullptr)
        : db_(db), owned_(owned), user_(std::move(user)), link_(std::move(link)), session_(session),
          functions_(session) {}
    ~SqliteConnection() override {
        // the routines' connection holds statements: it goes before the handle
        if (session_) session_->routineConnection.reset();
        DropParked();
        for (void* p : spareStatements_) ::operator delete(p);
        ForgetTranslations();
        sqlite3_finalize(versionStatement_);
        sqlite3_finalize(mainVersionStatement_);
        sqlite3_finalize(memoStatement_);
        if (owned_) sqlite3_close_v2(db_);
    }

    sqlite3* Handle() const override { return db_; }
    bool shareInsertShapes = true;
    // The last query dropped, kept whole: a routine running one text again
    // and again takes it back without building a statement.
    SqliteStatement* parked_ = nullptr;
    bool Park(SqliteStatement* s) noexcept;
    void DropParked() noexcept;
    // Memory of statements dropped, kept for the next ones (a few at most).
    std::vector<void*> spareStatements_;
    void UseFunctionsOf(Session& session) { functions_ = &session; }

    // The routines' memo of the handle, for a statement to hold while it
    // runs; empty on a handle without the engine's functions.
    // A statement starts to run: where this module's functions are on the
    // handle, the session counts it and a memo is made only when a routine
    // asks for one (no statement run for it); false elsewhere.
    bool CountRun() {
        if (!functions_) return false;
        ++functions_->runningStatements;
        return true;
    }
    void RunEnds() {
        if (--functions_->runningStatements == 0) functions_->runningMemo.reset();
    }
    std::shared_ptr<StatementMemo> HoldMemo() {
        if (noMemoFunction_) return nullptr;
        if (!memoStatement_ &&
            sqlite3_prepare_v2(db_, "SELECT korva_statement_memo()", -1, &memoStatement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(memoStatement_);
            memoStatement_ = nullptr;
            noMemoFunction_ = true;
            return nullptr;
        }
        std::shared_ptr<StatementMemo> memo;
        if (sqlite3_step(memoStatement_) == SQLITE_ROW)
            if (const auto* held = static_cast<const std::shared_ptr<StatementMemo>*>(
                    sqlite3_value_pointer(sqlite3_column_value(memoStatement_, 0), kStatementMemoPointer)))
                memo = *held;
        sqlite3_reset(memoStatement_);
        return memo;
    }
    // The handle's pending reads: its session's, else (a handle without the
    // engine's functions) this connection's own.
    db::PendingReads& PendingReads() {
        if (pendingReads_) return *pendingReads_;
        if (functions_) return *(pendingReads_ = &functions_->pendingReads);
        sqlite3_stmt* ask = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT korva_pending_reads()", -1, &ask, nullptr) == SQLITE_OK &&
            sqlite3_step(ask) == SQLITE_ROW)
            pendingReads_ = static_cast<db::PendingReads*>(
                sqlite3_value_pointer(sqlite3_column_value(ask, 0), kPendingReadsPointer));
        sqlite3_finalize(ask);
        if (!pendingReads_) pendingReads_ = &ownPendingReads_;
        return *pendingReads_;
    }
    // The commits of the handle's file by any connection, as a handle of its
    // own sees them (outside any snapshot); 0 for a database no other
    // connection can open, -1 where the file cannot be asked.
    int64_t FileCommits() {
        db::PendingReads& p = PendingReads();
        if (!p.probe && !p.noProbe) {
            const char* file = sqlite3_db_filename(db_, "main");
            if (!file || !*file) return 0;
            sqlite3* probe = nullptr;
            if (sqlite3_open_v2(file, &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(probe, 2000);
                p.probe = {probe, sqlite3_close_v2};
            } else {
                sqlite3_close_v2(probe);
                p.noProbe = true;
            }
        }
        if (!p.probe) return -1;
        sqlite3_stmt* ask = nullptr;
        int64_t version = -1;
        if (sqlite3_prepare_v2(p.probe.get(), "PRAGMA data_version", -1, &ask, nullptr) == SQLITE_OK &&
            sqlite3_step(ask) == SQLITE_ROW)
            version = sqlite3_column_int64(ask, 0);
        sqlite3_finalize(ask);
        return version;
    }
    int64_t SnapshotStamp() override {
        db::PendingReads& p = PendingReads();
        // no snapshot held: the next read takes one at least this recent
        if (sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_NONE) return FileCommits();
        // held by the pending reads (since their stamp), or by something else since when no one knows
        return p.reads.empty() ? -1 : p.since;
    }
    void HoldPendingRead(PendingRead& read, int64_t stamp) override {
        db::PendingReads& p = PendingReads();
        if (std::find(p.reads.begin(), p.reads.end(), &read) != p.reads.end()) return;
        // the reads held together share the handle's one snapshot
        if (p.reads.empty() || stamp < 0) p.since = stamp;
        p.reads.push_back(&read);
    }
    void DropPendingRead(PendingRead& read) override { std::erase(PendingReads().reads, &read); }
    void FinishPendingReads() override {
        std::vector<PendingRead*>& reads = PendingReads().reads;
        if (reads.empty()) return;
        const std::vector<PendingRead*> now = reads;
        for (PendingRead* read : now)
            if (std::find(reads.begin(), reads.end(), read) != reads.end()) read->ReadRest();
    }
    void CheckPendingReads() override {
        db::PendingReads& p = PendingReads();
        if (p.reads.empty()) return;
        const int64_t now = p.since < 0 ? -1 : FileCommits();
        if (now < 0 || now != p.since) FinishPendingReads();
    }

    std::string Path() const override {
        const char* f = sqlite3_db_filename(db_, link_.empty() ? "main" : link_.c_str());
        return f && *f ? f : ":memory:";
    }
    std::string User() const override { return user_; }

    std::unique_ptr<Statement> Prepare(std::string_view oracleSql) override;
    std::unique_ptr<Statement> PrepareAnew(std::string_view oracleSql) {
        std::shared_ptr<CacheEntry> entry = Entry(oracleSql);
        return std::unique_ptr<Statement>(new (*this) SqliteStatement(*this, std::move(entry)));
    }

    int64_t Execute(const std::string& oracleSql, const std::vector<rtl::Variant>& params) override {
        auto st = Prepare(oracleSql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        while (st->Step()) {
        }
        return st->RowsAffected();
    }

    void ExecuteScript(const std::vector<std::string>& statements) override {
        for (size_t i = 0; i < statements.size();) {
            std::vector<AddedColumn> run;
            size_t end = i;
            if (link_.empty())
                for (; end < statements.size(); ++end) {
                    std::optional<AddedColumn> added = AddedColumnOf(statements[end]);
                    if (!added) break;
                    run.push_back(std::move(*added));
                }
            if (run.size() > 1)
                if (const size_t added = AddColumns(run)) {
                    i += added;
                    continue;
                }
            // on its own, with its own messages
            if (IsAlterTable(statements[i])) DropAllTypeTriggers();
            Execute(statements[i++], {});
        }
    }

    void StartTransaction() override {
        EndSequenceDraw(true);
        FinishPendingReads();
        if (InTransaction()) throw rtl::EDatabaseError("A transaction is already active");
        // The write lock is taken at the start, under the busy timeout: a
        // transaction that read first could not wait for it later.
        ExecDirect(db_, "BEGIN IMMEDIATE");
    }
    void Commit() override {
        if (EndSequenceDraw(true)) return;
        if (InTransaction()) ExecDirect(db_, "COMMIT");
    }
    void Rollback() override {
        columns_.clear();  // a rollback can take a schema back to a version seen before
        if (EndSequenceDraw(true)) return;
        if (InTransaction()) ExecDirect(db_, "ROLLBACK");
    }
    bool InTransaction() const override { return sqlite3_get_autocommit(db_) == 0 && !sequenceDraw_; }

    // A query drawing a sequence number outside a transaction writes from
    // inside its read: SQLite refuses that upgrade at once when another
    // workstation writes, so the draw takes the write lock first (under the
    // busy timeout) and commits when the statement is done.
    void BeginSequenceDraw(SqliteStatement* statement) {
        FinishPendingReads();
        ExecDirect(db_, "BEGIN IMMEDIATE");
        sequenceDraw_ = statement;
    }
    // Ends a draw's transaction; false when there was none.
    bool EndSequenceDraw(bool commit) {
        if (!sequenceDraw_) return false;
        SqliteStatement* s = sequenceDraw_;
        sequenceDraw_ = nullptr;
        s->LeaveSequenceDraw();
        if (sqlite3_get_autocommit(db_) == 0) ExecDirect(db_, commit ? "COMMIT" : "ROLLBACK");
        return true;
    }

    uint64_t DataVersion() const override {
        unsigned int version = 0;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK) return version;
        // A file that cannot tell: never the same number twice, so nothing read before counts as current.
        static std::atomic<uint64_t> unknown{0};
        return (uint64_t{1} << 63) | ++unknown;
    }

    int DropStoredTypeTriggers() override {
        const std::vector<std::string> names = FirstColumnTexts(
            db_, "SELECT name FROM main.sqlite_schema WHERE type = 'trigger' AND instr(tbl_name, '.') > 0"
                 " AND (name GLOB (tbl_name || '#*#INSERT') OR name GLOB (tbl_name || '#*#UPDATE'))");
        const char* recipes = "UPDATE korva_temp_table SET ddl = substr(ddl, 1, instr(ddl, ';' || char(10)) - 1)"
                              " WHERE instr(ddl, ';' || char(10)) > 0";
        if (names.empty()) {
            ExecDirect(db_, recipes);
            return 0;
        }
        const bool own = sqlite3_get_autocommit(db_) != 0;
        if (own) {
            FinishPendingReads();
            ExecDirect(db_, "BEGIN IMMEDIATE");
        }
        try {
            // private tables' recipes made their triggers too
            ExecDirect(db_, recipes);
            for (const auto& name : names) ExecDirect(db_, "DROP TRIGGER main.\"" + name + "\"");
            if (own) ExecDirect(db_, "COMMIT");
        } catch (...) {
            if (own) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        ForgetTranslations();
        return static_cast<int>(names.size());
    }

    // BlockRunner, and the statement cache's own preparation.
    int PrepareWriting(const std::string& sql, unsigned flags, sqlite3_stmt** statement, const char** tail,
                       std::vector<std::string>* writes) override {
        std::vector<std::string> tables;
        sqlite3_set_authorizer(db_, RecordWrites, &tables);
        const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), flags, statement, tail);
        // never left on the handle: another module's connection works on it too
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
        // made now, the triggers expire the statement: SQLite prepares it again with them at its first step
        if (!tables.empty()) EnsureTypeTriggers(tables);
        if (writes) *writes = std::move(tables);
        return rc;
    }
    // The column type triggers of the tables a statement writes into, made on
    // this handle where missing. A rollback takes back triggers made inside
    // its transaction (and the temp schema's version with them), so what this
    // connection knows holds only while that version stays as it saw it.
    void EnsureTypeTriggers(const std::vector<std::string>& tables) {
        int version = TempSchemaVersion();
        if (version != typedVersion_) typed_.clear();
        for (const auto& table : tables) {
            if (typed_.count(table)) continue;
            if (!HasTypeTriggers(table)) {
                const std::string create = ConversionTriggers(db_, table, true).create;
                if (!create.empty()) ExecDirect(db_, create);
            }
            typed_.insert(table);
        }
        typedVersion_ = TempSchemaVersion();
    }
    // The handle's triggers of a table about to change or go: made again,
    // with the table's new columns, when it is next written.
    void DropTypeTriggers(const std::string& table) {
        const std::vector<std::string> names = FirstColumnTexts(
            db_, "SELECT name FROM temp.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1"
                 " AND substr(name, 1, length(?1) + 1) = ?1 || '#'", &table);
        typed_.erase(table);
        if (names.empty()) return;
        // what this connection knows of the other tables still holds
        const bool current = TempSchemaVersion() == typedVersion_;
        for (const auto& name : names) ExecDirect(db_, "DROP TRIGGER temp.\"" + name + "\"");
        if (current) typedVersion_ = TempSchemaVersion();
    }

    // All of the handle's type triggers, before a script changes a table:
    // SQLite would read them all again with the schema, each time. Each
    // table's come back with its next write.
    void DropAllTypeTriggers() {
        const std::vector<std::string> names = FirstColumnTexts(
            db_, "SELECT name FROM temp.sqlite_schema WHERE type = 'trigger' AND "
                 "substr(name, 1, length(tbl_name) + 1) = tbl_name || '#'");
        typed_.clear();
        for (const auto& name : names) ExecDirect(db_, "DROP TRIGGER temp.\"" + name + "\"");
        typedVersion_ = TempSchemaVersion();
    }

    // Statement cache: a statement taken from the cache comes back on release.
    std::shared_ptr<CacheEntry> Entry(std::string_view text) {
        // a routine runs the same text again and again: its entry is asked first, unhashed
        if (lastEntry_ && lastEntry_->first == text) return lastEntry_->second;
        auto it = cache_.find(text);
        if (it != cache_.end()) {
            lastEntry_ = &*it;
            return it->second;
        }
        auto entry = std::make_shared<CacheEntry>();
        entry->tr = Translate(std::string(text), RememberingLookups(Catalog()));
        entry->drawsSequence = entry->tr.sql.find("ora_nextval(") != std::string::npos;
        if (entry->tr.kind == Translation::Kind::SetRole) {
            // the text holds the role password: not kept once run
            entry->cached = false;
            return entry;
        }
        if (entry->tr.kind == Translation::Kind::Block) {
            for (const Token& t : entry->tr.tokens)
                if (t.kind == TokenKind::Param) {
                    const std::string n = UpperAscii(t.text);
                    bool seen = false;
                    for (const auto& p : entry->tr.params) seen = seen || p == n;
                    if (!seen) entry->tr.params.push_back(n);
                }
        }
        if (shareInsertShapes && entry->tr.kind == Translation::Kind::Query && entry->tr.params.empty() &&
            entry->tr.extraSlots.empty())
            entry->shape = LiteralShape(entry->tr.sql, entry->literals);
        entry->plainBinds.assign(entry->tr.params.size(), 1);
        for (int i : entry->tr.itemDateParams)
            if (i >= 0 && static_cast<size_t>(i) < entry->plainBinds.size()) entry->plainBinds[i] = 0;
        for (const auto& slot : entry->tr.extraSlots)
            if (slot.param >= 0 && static_cast<size_t>(slot.param) < entry->plainBinds.size()) entry->plainBinds[slot.param] = 0;
        lastEntry_ = &*cache_.emplace(std::string(text), entry).first;
        return entry;
    }
    sqlite3_stmt* Take(CacheEntry& entry) {
        if (!entry.shape.empty())
            if (sqlite3_stmt* s = TakeShaped(entry)) return s;
        if (entry.idle) {
            sqlite3_stmt* s = entry.idle;
            entry.idle = nullptr;
            if (!entry.writes.empty()) EnsureTypeTriggers(entry.writes);
            return s;
        }
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        const int rc = PrepareWriting(entry.tr.sql, SQLITE_PREPARE_PERSISTENT, &s, &tail, &entry.writes);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            Check(db_, rc);
        }
        if (!s) throw rtl::EDatabaseError("Empty SQL statement");
        // a second statement in the text would be ignored without a word
        for (auto rest = Tokenize(tail ? tail : ""); const Token& t : rest)
            if (t.IsSignificant() && !t.Is(";")) {
                sqlite3_finalize(s);
                throw rtl::EDatabaseError("Unsupported Oracle construct: several statements in one text "
                                          "(use a BEGIN ... END block)");
            }
        entry.kinds.assign(static_cast<size_t>(sqlite3_column_count(s)), ColumnKind::Unknown);
        entry.kindsKnown = false;
        entry.types.assign(entry.kinds.size(), ColumnType{});
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const char* declared = sqlite3_column_decltype(s, i);
            ColumnType type = ParseDeclaredType(declared ? declared : "");
            if (type.name.empty() && static_cast<size_t>(i) < entry.tr.itemTypes.size()) type = entry.tr.itemTypes[i];
            ColumnKind k = KindOfDeclared(declared);
            if (k == ColumnKind::Unknown && static_cast<size_t>(i) < entry.tr.itemKinds.size())
                k = entry.tr.itemKinds[i];
            if (type.kind == ColumnKind::Unknown) type.kind = k;
            entry.kinds[i] = k;
            entry.types[i] = type;
        }
        return s;
    }
    void Give(CacheEntry& entry, sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (!entry.shape.empty()) {
            auto it = shapes_.find(entry.shape);
            if (entry.cached && it != shapes_.end() && !it->second.idle) it->second.idle = s;
            else sqlite3_finalize(s);
            return;
        }
        if (!entry.idle && entry.cached) entry.idle = s;
        else sqlite3_finalize(s);
    }
    // A statement of the entry's shape, prepared once for every text of that
    // shape (SQLite compiles the table's triggers into each statement), with
    // the entry's literals bound; null when the shape does not prepare.
    sqlite3_stmt* TakeShaped(CacheEntry& entry) {
        Shape& shape = shapes_[entry.shape];
        sqlite3_stmt* s = shape.idle;
        shape.idle = nullptr;
        if (s) {
            if (!shape.writes.empty()) EnsureTypeTriggers(shape.writes);
        } else {
            const char* tail = nullptr;
            if (PrepareWriting(entry.shape, SQLITE_PREPARE_PERSISTENT, &s, &tail, &shape.writes) != SQLITE_OK || !s) {
                sqlite3_finalize(s);
                shapes_.erase(entry.shape);
                entry.shape.clear();
                return nullptr;
            }
        }
        sqlite3_stmt* values = nullptr;
        bool bound = sqlite3_prepare_v2(db_, entry.literals.c_str(), -1, &values, nullptr) == SQLITE_OK && values &&
                     sqlite3_step(values) == SQLITE_ROW && sqlite3_column_count(values) == sqlite3_bind_parameter_count(s);
        for (int i = 0; bound && i < sqlite3_column_count(values); ++i)
            bound = sqlite3_bind_value(s, i + 1, sqlite3_column_value(values, i)) == SQLITE_OK;
        sqlite3_finalize(values);
        if (!bound) {
            sqlite3_finalize(s);
            entry.shape.clear();
            return nullptr;
        }
        entry.writes = shape.writes;
        entry.kinds.clear();
        entry.kindsKnown = false;
        entry.types.clear();
        return s;
    }
    void ForgetColumnTypes() { columns_.clear(); }
    // After DDL the owners' names may resolve differently: translate again.
    void ForgetTranslations() {
        DropParked();
        ++translationGeneration;
        for (auto& [text, entry] : cache_) {
            entry->cached = false;
            if (entry->idle) {
                sqlite3_finalize(entry->idle);
                entry->idle = nullptr;
            }
        }
        cache_.clear();
        lastEntry_ = nullptr;
        for (auto& [text, shape] : shapes_) sqlite3_finalize(shape.idle);
        shapes_.clear();
        routines_.reset();
        columns_.clear();
    }

    // BlockRunner
    TranslatorCatalog Catalog() override {
        TranslatorCatalog c;
        c.isTable = [this](const std::string& name) { return IsTable(name); };
        c.isView = [this](const std::string& name) { return IsTable(name, "'view'"); };
        c.isRoutine = [this](const std::string& name) { return IsRoutine(name); };
        c.resolveSynonym = [this](const std::string& name) { return ResolveSynonym(name); };
        c.isDateColumn = [this](const std::string& table, const std::string& column) {
            return IsDateColumn(table, column);
        };
        c.declaredType = [this](const std::string& table, const std::string& column) {
            return DeclaredType(table, column);
        };
        c.isNotNullColumn = [this](const std::string& table, const std::string& column) {
            return IsNotNullColumn(table, column);
        };
        c.link = link_;
        c.linkError = [this](const std::string& link) { return LinkError(db_, link); };
        return c;
    }
    sqlite3* Db() override { return db_; }
    Connection& Conn() override { return *this; }
    bool IsRoutine(const std::string& name) override {
        LoadRoutines();
        return routines_->count(UpperAscii(name)) > 0;
    }
    std::string RoutineModes(const std::string& name) override {
        LoadRoutines();
        auto it = routines_->find(UpperAscii(name));
        return it == routines_->end() ? "" : it->second;
    }

private:
    // The first words of a statement (none when it cannot be read).
    static std::vector<Token> Head(const std::string& text, size_t words) {
        std::vector<Token> head;
        try {
            for (const Token& t : Tokenize(text))
                if (t.IsSignificant() && head.size() < words) head.push_back(t);
        } catch (const rtl::EDatabaseError&) {
            head.clear();
        }
        return head;
    }
    static bool IsAlterTable(const std::string& text) {
        const std::vector<Token> head = Head(text, 2);
        return head.size() == 2 && head[0].Is("ALTER") && head[1].Is("TABLE");
    }
    std::optional<AddedColumn> AddedColumnOf(const std::string& text) {
        // only an ALTER TABLE ... ADD is worth translating here
        const std::vector<Token> head = Head(text, 6);
        if (head.size() < 5 || !head[0].Is("ALTER") || !head[1].Is("TABLE") ||
            std::none_of(head.begin() + 3, head.end(), [](const Token& t) { return t.Is("ADD"); }))
            return std::nullopt;
        Translation tr;
        try {
            tr = Translate(text, Catalog());
        } catch (const rtl::EDatabaseError&) {
            return std::nullopt;  // run on its own, it raises with its message
        }
        if (tr.kind != Translation::Kind::Query || tr.alteredTable.empty()) return std::nullopt;
        return PlainAddedColumn(tr.sql);
    }
    // Writes the leading columns of a run into their tables' CREATE texts and
    // reads the schema once; the number written, none where SQLite would
    // refuse the first or its table's text is not one this knows how to extend.
    size_t AddColumns(const std::vector<AddedColumn>& run) {
        struct Table {
            std::string name, sql;
            size_t at = 0;
            bool extended = false;
        };
        std::vector<Table> tables;
        std::set<std::pair<std::string, std::string>> seen;
        size_t accepted = 0;
        for (const AddedColumn& added : run) {
            // what SQLite checks when it prepares the statement: the table, the column's name, its default
            sqlite3_stmt* probe = nullptr;
            const int rc = sqlite3_prepare_v2(db_, added.sql.c_str(), -1, &probe, nullptr);
            sqlite3_finalize(probe);
            if (rc != SQLITE_OK) break;
            // the same name twice in the run: the second must fail as it would alone
            if (seen.count({UpperAscii(added.table), added.column})) break;
            auto t = std::find_if(tables.begin(), tables.end(),
                                  [&](const Table& x) { return UpperAscii(x.name) == UpperAscii(added.table); });
            if (t == tables.end()) {
                Table table;
                sqlite3_stmt* st = nullptr;
                Check(db_, sqlite3_prepare_v2(db_,
                                              "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND "
                                              "name = ?1 COLLATE NOCASE",
                                              -1, &st, nullptr));
                sqlite3_bind_text(st, 1, added.table.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 1)) {
                    table.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                    table.sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                }
                sqlite3_finalize(st);
                if (table.sql.empty() || IsPrivateTable(added.table)) break;  // a private table answers to the name first
                table.at = AddedColumnOffset(table.sql);
                if (table.at == std::string::npos) break;
                tables.push_back(std::move(table));
                t = tables.end() - 1;
            }
            const std::string piece = ", " + added.definition;
            t->sql.insert(t->at, piece);
            t->at += piece.size();
            t->extended = true;
            seen.insert({UpperAscii(added.table), added.column});
            ++accepted;
        }
        if (accepted == 0) return 0;
        tables.erase(std::remove_if(tables.begin(), tables.end(), [](const Table& t) { return !t.extended; }),
                     tables.end());
        DropAllTypeTriggers();
        FinishPendingReads();
        ExecDirect(db_, "SAVEPOINT korva_added_columns");
        try {
            ExecDirect(db_, "PRAGMA writable_schema = ON");
            sqlite3_stmt* st = nullptr;
            Check(db_, sqlite3_prepare_v2(db_, "UPDATE main.sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2",
                                          -1, &st, nullptr));
            for (const Table& table : tables) {
                sqlite3_bind_text(st, 1, table.sql.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, table.name.c_str(), -1, SQLITE_TRANSIENT);
                const int rc = sqlite3_step(st);
                sqlite3_reset(st);
                if (rc != SQLITE_DONE) {
                    sqlite3_finalize(st);
                    Check(db_, rc);
                }
            }
            sqlite3_finalize(st);
            ExecDirect(db_, "PRAGMA writable_schema = OFF");
            // a new schema version: this handle and every other reads the tables again
            const int64_t version = std::max(MainSchemaVersion(), 0);
            ExecDirect(db_, "PRAGMA main.schema_version = " + std::to_string(version + 1));
            // read now, so that nothing prepared meanwhile sees the old tables
            ExecDirect(db_, "SELECT 1 FROM main.sqlite_schema LIMIT 1");
            ExecDirect(db_, "RELEASE korva_added_columns");
        } catch (const rtl::EDatabaseError&) {
            // a handle that refuses to write its schema (defensive mode) adds them one at a time
            sqlite3_exec(db_, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "ROLLBACK TO korva_added_columns", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE korva_added_columns", nullptr, nullptr, nullptr);
            ForgetTranslations();
            return 0;
        }
        ForgetTranslations();
        return accepted;
    }

    // The catalogue the owners' names are looked up in: this file's and the
    // connection's private tables, or the link's file when working over a link.
    std::string Catalogue() const {
        return link_.empty() ? "(SELECT name, type FROM sqlite_master UNION ALL SELECT name, type FROM sqlite_temp_master)"
                             : "\"" + link_ + "\".sqlite_schema";
    }
    // A schema's version ("PRAGMA main.schema_version" or temp's), which every
    // change of that schema moves on; -1 when it cannot be read. Asked before
    // many statements, so read by a statement kept prepared.
    int SchemaVersion(sqlite3_stmt*& statement, const char* pragma) {
        if (!statement)
            Check(db_, sqlite3_prepare_v3(db_, pragma, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
        const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_reset(statement);
        return version;
    }
    int TempSchemaVersion() { return SchemaVersion(versionStatement_, "PRAGMA temp.schema_version"); }
    int MainSchemaVersion() { return SchemaVersion(mainVersionStatement_, "PRAGMA main.schema_version"); }
    // The handle's own triggers, or those an older file keeps for the table.
    bool HasTypeTriggers(const std::string& table) {
        sqlite3_stmt* st = nullptr;
        Check(db_, sqlite3_prepare_v2(db_,
                                      "SELECT 1 FROM temp.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 UNION ALL "
                                      "SELECT 1 FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 AND "
                                      "substr(name, 1, length(?1) + 1) = ?1 || '#' LIMIT 1",
                                      -1, &st, nullptr));
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return found;
    }
    bool IsPrivateTable(const std::string& name) {
        sqlite3_stmt* s = nullptr;
        Check(db_, sqlite3_prepare_v2(db_, "SELECT 1 FROM temp.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                      -1, &s, nullptr));
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        sqlite3_finalize(s);
        return found;
    }
    bool IsTable(const std::string& name, const char* types = "'table','view'") {
        sqlite3_stmt* s = nullptr;
        const std::string sql =
            "SELECT 1 FROM " + Catalogue() + " WHERE name = ?1 COLLATE NOCASE AND type IN (" + types + ")";
        Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr));
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        sqlite3_finalize(s);
        return found;
    }
    std::string ResolveSynonym(const std::string& name) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "SELECT name FROM " + Catalogue() +
                                " WHERE type IN ('table','view') "
                                "AND upper(substr(name, length(name) - length(?1))) = '.' || upper(?1)";
        Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr));
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> found;
        while (sqlite3_step(s) == SQLITE_ROW) found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return found.size() == 1 ? found[0] : "";
    }
    // The declared types of a table's columns (and a view's computed ones),
    // read once for each version of the schema: the translator asks about
    // every column an INSERT or UPDATE names.
    struct TableColumns {
        bool read = false;                                          // the table's columns could be asked for
        bool viewTypes = false;                                     // and the views' computed ones
        std::vector<std::pair<std::string, std::string>> declared;  // name, type as declared ("" for none)
        std::vector<std::pair<std::string, std::string>> computed;  // a view's computed columns
        std::vector<std::string> notNull;                           // declared NOT NULL or in the primary key
    };
    const TableColumns& ColumnsOf(const std::string& table) {
        const int version = MainSchemaVersion();
        if (version != columnsVersion_) {
            columns_.clear();
            columnsVersion_ = version;
        }
        auto [it, fresh] = columns_.try_emplace(table);
        TableColumns& cols = it->second;
        if (!fresh) return cols;
        auto text = [](sqlite3_stmt* s, int i) {
            const unsigned char* v = sqlite3_column_text(s, i);
            return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
        };
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name, type, \"notnull\" OR pk > 0 FROM pragma_table_info(?1)", -1, &s,
                               nullptr) == SQLITE_OK) {
            cols.read = true;
            sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW) {
                cols.declared.emplace_back(text(s, 0), text(s, 1));
                if (sqlite3_column_int(s, 2) != 0) cols.notNull.push_back(text(s, 0));
            }
        }
        sqlite3_finalize(s);
        s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name, type FROM korva_view_column WHERE view = ?1", -1, &s, nullptr) ==
            SQLITE_OK) {
            cols.viewTypes = true;
            sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW) cols.computed.emplace_back(text(s, 0), text(s, 1));
        }
        sqlite3_finalize(s);
        return cols;
    }
    bool IsDateColumn(const std::string& table, const std::string& column) {
        const TableColumns& cols = ColumnsOf(table);
        for (const auto& [name, type] : cols.declared)
            if (SameAscii(name, column)) return KindOfDeclared(type.c_str()) == ColumnKind::Date;
        return false;
    }
    bool IsNotNullColumn(const std::string& table, const std::string& column) {
        for (const std::string& name : ColumnsOf(table).notNull)
            if (SameAscii(name, column)) return true;
        return false;
    }
    std::string DeclaredType(const std::string& table, const std::string& column) {
        const TableColumns& cols = ColumnsOf(table);
        if (!cols.read || !cols.viewTypes) return "";
        for (const auto& [name, type] : cols.declared)
            if (!type.empty() && SameAscii(name, column)) return type;
        for (const auto& [name, type] : cols.computed)
            if (name == column) return type;
        return "";
    }
    // SQLite's own rule for names: only ASCII letters fold ("AÇÃO" and "ação"
    // are two columns to it), where rtl::SameText folds accented ones too.
    static bool SameAscii(const std::string& a, const std::string& b) {
        return a.size() == b.size() && sqlite3_strnicmp(a.c_str(), b.c_str(), static_cast<int>(a.size())) == 0;
    }
public:
    // A view's computed columns keep the types their expressions give.
    void RecordViewTypes(const Translation& tr) {
        columns_.clear();
        ExecDirect(db_, "DELETE FROM korva_view_column WHERE view = " + QuoteString(tr.createdView));
        sqlite3_stmt* s = nullptr;
        Check(db_, sqlite3_prepare_v2(db_, "SELECT cid, name FROM pragma_table_info(?1) WHERE type = ''", -1, &s, nullptr));
        sqlite3_bind_text(s, 1, tr.createdView.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::pair<int, std::string>> computed;
        while (sqlite3_step(s) == SQLITE_ROW)
            computed.push_back({sqlite3_column_int(s, 0), reinterpret_cast<const char*>(sqlite3_column_text(s, 1))});
        sqlite3_finalize(s);
        for (const auto& [cid, name] : computed) {
            if (static_cast<size_t>(cid) >= tr.itemTypes.size()) continue;
            const std::string type = DeclaredTypeText(tr.itemTypes[cid]);
            if (type.empty()) continue;
            ExecDirect(db_, "INSERT OR REPLACE INTO korva_view_column(view, name, type) VALUES (" +
                                QuoteString(tr.createdView) + ", " + QuoteString(name) + ", " + QuoteString(type) + ")");
        }
    }
private:
    void LoadRoutines() {
        if (routines_) return;
        routines_ = std::make_unique<std::unordered_map<std::string, std::string>>();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name, modes FROM temp.korva_routine", -1, &s, nullptr) != SQLITE_OK) {
            // A handle no module of ours prepared has no routines.
            sqlite3_finalize(s);
            return;
        }
        while (sqlite3_step(s) == SQLITE_ROW)
            (*routines_)[UpperAscii(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))] =
                sqlite3_column_text(s, 1) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) : "";
        sqlite3_finalize(s);
    }

    sqlite3* db_;
    bool owned_;
    std::string user_;
    SqliteStatement* sequenceDraw_ = nullptr;  // the query whose sequence draw holds the write transaction
    std::set<std::string> typed_;  // tables whose type triggers the handle has, as of typedVersion_
    int typedVersion_ = -1;
    sqlite3_stmt* versionStatement_ = nullptr;
    sqlite3_stmt* mainVersionStatement_ = nullptr;
    std::unordered_map<std::string, TableColumns> columns_;  // as of columnsVersion_ of the main schema
    int columnsVersion_ = -1;
    std::string link_;  // the database link this connection works over; "" for its own file
    Session* session_ = nullptr;  // the handle's session, known to the handle's owner only
    // The session of the engine's functions on the handle, where this module
    // registered them (the owner's connection, the routines' own); else null,
    // and the functions are asked for what they hold.
    Session* functions_ = nullptr;
    db::PendingReads* pendingReads_ = nullptr;  // the handle's, once asked
    db::PendingReads ownPendingReads_;
    sqlite3_stmt* memoStatement_ = nullptr;  // SELECT korva_statement_memo()
    bool noMemoFunction_ = false;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::shared_ptr<CacheEntry>, TextHash, std::equal_to<>> cache_;
    std::pair<const std::string, std::shared_ptr<CacheEntry>>* lastEntry_ = nullptr;  // the last text asked for
    struct Shape {
        sqlite3_stmt* idle = nullptr;
        std::vector<std::string> writes;
    };
    std::unordered_map<std::string, Shape> shapes_;  // statements shared by texts of one shape
    std::unique_ptr<std::unordered_map<std::string, std::string>> routines_;
};

void* SqliteStatement::operator new(size_t bytes, SqliteConnection& conn) {
    if (bytes == sizeof(SqliteStatement) && !conn.spareStatements_.empty()) {
        void* p = conn.spareStatements_.back();
        conn.spareStatements_.pop_back();
        return p;
    }
    return ::operator new(bytes);
}

void SqliteStatement::operator delete(void* p, SqliteConnection& conn) noexcept {
    if (conn.spareStatements_.size() < 8) {
        try {
            conn.spareStatements_.push_back(p);
            return;
        } catch (...) {
            // no room to keep it: freed
        }
    }
    ::operator delete(p);
}

void SqliteStatement::operator delete(SqliteStatement* p, std::destroying_delete_t) noexcept {
    SqliteConnection& conn = p->conn_;
    if (conn.Park(p)) return;
    p->~SqliteStatement();
    operator delete(static_cast<void*>(p), conn);
}

bool SqliteConnection::Park(SqliteStatement* s) noexcept {
    if (!s->Parkable()) return false;
    try {
        s->Rewind();
    } catch (...) {
        return false;
    }
    DropParked();
    parked_ = s;
    return true;
}

void SqliteConnection::DropParked() noexcept {
    SqliteStatement* s = parked_;
    parked_ = nullptr;
    if (!s) return;
    s->~SqliteStatement();
    SqliteStatement::operator delete(static_cast<void*>(s), *this);
}

std::unique_ptr<Statement> SqliteConnection::Prepare(std::string_view oracleSql) {
    if (parked_ && lastEntry_ && lastEntry_->second.get() == parked_->Entry() && lastEntry_->first == oracleSql) {
        SqliteStatement* s = parked_;
        parked_ = nullptr;
        // as a statement taken from the cache: the table's triggers made again after a change
        if (!s->Entry()->writes.empty()) EnsureTypeTriggers(s->Entry()->writes);
        return std::unique_ptr<Statement>(s);
    }
    return PrepareAnew(oracleSql);
}

SqliteStatement::SqliteStatement(SqliteConnection& conn, std::shared_ptr<CacheEntry> entry)
    : conn_(conn), entry_(std::move(entry)) {
    if (entry_->tr.kind == Translation::Kind::Query) stmt_ = conn_.Take(*entry_);
    else values_.assign(entry_->tr.params.size(), rtl::Variant::Null());
    const auto& extra = entry_->tr.extraSlots;
    rownumCounts_.assign(static_cast<size_t>(std::count_if(extra.begin(), extra.end(),
                                                           [](const Translation::ExtraSlot& e) {
                                                               return e.kind == Translation::ExtraSlot::RownumCount;
                                                           })),
                         0);
    for (size_t slot = 0, count = 0; stmt_ && slot < extra.size(); ++slot)
        if (extra[slot].kind == Translation::ExtraSlot::RownumCount)
            Check(conn_.Handle(), sqlite3_bind_pointer(stmt_, static_cast<int>(entry_->tr.params.size() + 1 + slot),
                                                       &rownumCounts_[count++], "korva_rownum", nullptr));
}

void SqliteStatement::EndRun() {
    memo_.reset();
    if (counted_) {
        counted_ = false;
        conn_.RunEnds();
    }
}

SqliteStatement::~SqliteStatement() {
    if (drawsSequence_) {
        try {
            conn_.EndSequenceDraw(true);
        } catch (...) {
            // the number stays undrawn: nothing else to do in a destructor
        }
    }
    EndRun();
    if (stmt_) conn_.Give(*entry_, stmt_);
}

int SqliteStatement::IndexOf(const std::string& name) const {
    const std::string n = UpperAscii(name.size() && name[0] == ':' ? name.substr(1) : name);
    const auto& p = entry_->tr.params;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == n) return static_cast<int>(i);
    throw rtl::EDatabaseError("Parameter '" + name + "' not found");
}

// A value through one of the engine's SQL functions ("SELECT ora_to_number(?1)").
rtl::Variant SqliteStatement::Converted(const char* sql, const rtl::Variant& value) const {
    sqlite3_stmt* convert = nullptr;
    Check(conn_.Handle(), sqlite3_prepare_v2(conn_.Handle(), sql, -1, &convert, nullptr));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(convert, sqlite3_finalize);
    BindVariant(convert, 1, value);
    if (sqlite3_step(convert) != SQLITE_ROW) throw rtl::EDatabaseError(sqlite3_errmsg(conn_.Handle()));
    return ValueToVariant(sqlite3_column_value(convert, 0));
}

void SqliteStatement::Bind(int index, const rtl::Variant& value) {
    if (index < 0 || static_cast<size_t>(index) >= entry_->tr.params.size())
        throw rtl::EDatabaseError("Parameter index " + std::to_string(index) + " out of range");
    // blocks and scripts read their values at Step; a query binds them at once
    if (!stmt_) {
        values_[index] = value;
        return;
    }
    const auto& conversions = entry_->tr.paramConversions;
    const char conversion = static_cast<size_t>(index) < conversions.size() ? conversions[index] : '\0';
    // a whole number is never converted (the conversions below take dates, fractions and texts)
    if (entry_->plainBinds[index] && (conversion == '\0' || value.IsOrdinal())) {
        BindVariant(stmt_, index + 1, value);
        return;
    }
    const bool date = value.Type() == rtl::VarType::Date;
    // a select item that gives the parameter back is a date field when a date is bound
    const auto& items = entry_->tr.itemDateParams;
    for (size_t item = 0; item < items.size(); ++item)
        if (items[item] == index) {
            dateItems_.resize(items.size(), 0);
            dateItems_[item] = date;
        }
    // where the parameter is concatenated, a date is its text in the session's date format
    const auto& extra = entry_->tr.extraSlots;
    const int first = static_cast<int>(entry_->tr.params.size()) + 1;
    for (size_t slot = 0; slot < extra.size(); ++slot) {
        if (extra[slot].param != index) continue;
        if (extra[slot].kind == Translation::ExtraSlot::IsDate)
            Check(conn_.Handle(), sqlite3_bind_int(stmt_, first + static_cast<int>(slot), date ? 1 : 0));
        else
            BindVariant(stmt_, first + static_cast<int>(slot), date ? Converted("SELECT ora_cat_date(?1)", value) : value);
    }
    if (date && conversion == 'C') {
        BindVariant(stmt_, index + 1, Converted("SELECT ora_cat_date(?1)", value));
    } else if (conversion == 'T' && value.IsFloat()) {
        // Oracle reads the text column as a number: a column that holds the
        // number's own text is what it finds (a whole number SQLite writes so already)
        BindVariant(stmt_, index + 1, Converted("SELECT ora_to_char(?1)", value));
    } else if (value.Type() == rtl::VarType::String && (conversion == 'N' || conversion == 'D') &&
               !value.AsString().empty()) {
        // text where Oracle expects a number or a date: converted the session's way, or refused
        BindVariant(stmt_, index + 1,
                    Converted(conversion == 'N' ? "SELECT ora_to_number(?1)" : "SELECT ora_to_date(?1)", value));
    } else {
        BindVariant(stmt_, index + 1, value);
    }
}

void SqliteStatement::Bind(const std::string& name, const rtl::Variant& value) { Bind(IndexOf(name), value); }

bool SqliteStatement::RunEnded(int rc) {
    const Translation& tr = entry_->tr;
    done_ = true;
    EndRun();
    if (rc != SQLITE_DONE) {
        const std::string msg = OracleMessage(conn_.Handle(), sqlite3_errmsg(conn_.Handle()), tr.sql);
        sqlite3_reset(stmt_);
        if (drawsSequence_) conn_.EndSequenceDraw(false);
        throw rtl::EDatabaseError(msg);
    }
    if (drawsSequence_) conn_.EndSequenceDraw(true);
    rows_ = sqlite3_column_count(stmt_) == 0 ? sqlite3_changes64(conn_.Handle()) : 0;
    if (!tr.createdView.empty()) conn_.RecordViewTypes(tr);
    const char* head = tr.sql.c_str();
    while (*head == ' ' || *head == '\n' || *head == '\t' || *head == '\r') ++head;
    if (sqlite3_strnicmp(head, "CREATE", 6) == 0 || sqlite3_strnicmp(head, "DROP", 4) == 0 ||
        sqlite3_strnicmp(head, "ALTER", 5) == 0) {
        // keep this entry alive for this statement; others translate again
        auto keep = entry_;
        conn_.ForgetTranslations();
    }
    return false;
}

bool SqliteStatement::Step() {
    // A query on its way whose column kinds are all known (only a query
    // starts): a walk's next row needs nothing else.
    if (started_ && !done_ && entry_->kindsKnown) {
        const int rc = sqlite3_step(stmt_);
        return rc == SQLITE_ROW || RunEnded(rc);
    }
    const Translation& tr = entry_->tr;
    if (!started_ && !done_) {
        // whatever writes reads the handle's pending rows first; a read, once
        // they hold a snapshot another connection's commit has left behind
        if (tr.kind != Translation::Kind::Query || !ReadOnly()) conn_.FinishPendingReads();
        else conn_.CheckPendingReads();
        if (!tr.alteredTable.empty()) conn_.DropTypeTriggers(tr.alteredTable);
        // a statement kept prepared across a change to the table gets its triggers made again
        else if (!entry_->writes.empty()) conn_.EnsureTypeTriggers(entry_->writes);
    }
    switch (tr.kind) {
    case Translation::Kind::Query: {
        if (done_) return false;
        if (!started_) {
            if (!counted_ && !(counted_ = conn_.CountRun())) memo_ = conn_.HoldMemo();
            std::fill(rownumCounts_.begin(), rownumCounts_.end(), 0);
            if (entry_->drawsSequence && sqlite3_get_autocommit(conn_.Handle()) != 0 && ReadOnly()) {
                conn_.BeginSequenceDraw(this);
                drawsSequence_ = true;
            }
        }
        started_ = true;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            if (entry_->kindsKnown) return true;
            bool known = true;
            for (int i = 0; i < static_cast<int>(entry_->kinds.size()); ++i)
                if (entry_->kinds[i] == ColumnKind::Unknown) {
                    switch (sqlite3_column_type(stmt_, i)) {
                    case SQLITE_INTEGER: entry_->kinds[i] = ColumnKind::Integer; break;
                    case SQLITE_FLOAT: entry_->kinds[i] = ColumnKind::Float; break;
                    case SQLITE_TEXT: entry_->kinds[i] = ColumnKind::String; break;
                    case SQLITE_BLOB: entry_->kinds[i] = ColumnKind::Blob; break;
                    default: known = false; break;
                    }
                }
            entry_->kindsKnown = known;
            return true;
        }
        return RunEnded(rc);
    }
    case Translation::Kind::Script:
        if (!done_) {
            if (tr.endsTransaction) {
                if (tr.script.front() == "ROLLBACK") conn_.ForgetColumnTypes();
                if (sqlite3_get_autocommit(conn_.Handle()) == 0) ExecDirect(conn_.Handle(), tr.script.front());
                done_ = true;
                return false;
            }
            for (const auto& s : tr.script) ExecDirect(conn_.Handle(), s);
            if (tr.temporary) {
                // the recipe every connection that opens the file runs for itself (the
                // table's type triggers come with its first write, as for the file's tables)
                const std::string recipe = tr.script.front();
                // a table declared again (after its DROP) replaces its old recipe
                const std::string& ddl = tr.script.front();
                const std::string prefixo = ddl.substr(0, ddl.find('('));
                ExecDirect(conn_.Handle(), "DELETE FROM korva_temp_table WHERE substr(ddl, 1, " +
                                               std::to_string(prefixo.size()) + ") = " + QuoteString(prefixo));
                ExecDirect(conn_.Handle(),
                           "INSERT OR REPLACE INTO korva_temp_table(ddl) VALUES (" + QuoteString(recipe) + ")");
            }
            done_ = true;
            conn_.ForgetTranslations();
        }
        return false;
    case Translation::Kind::SetRole:
        if (!done_) {
            CheckRole(tr.roleName, tr.rolePassword);
            // The role is one CheckRole knows, so its name is safe in the text.
            ExecDirect(conn_.Db(), "INSERT OR IGNORE INTO temp.SESSION_ROLES (ROLE) VALUES ('" + tr.roleName + "')");
            done_ = true;
        }
        return false;
    case Translation::Kind::Block:
        if (!done_) {
            done_ = true;
            RunBlock(conn_, tr.tokens, tr.params, values_, rows_);
        }
        return false;
    }
    return false;
}

std::string SqliteStatement::ColumnName(int index) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    if (!n) throw rtl::EDatabaseError("Column index " + std::to_string(index) + " out of range");
    const std::string name = n;
    for (const auto& q : entry_->tr.quotedAliases)
        if (q == name) return name;
    return UpperAscii(name);
}

ColumnKind SqliteStatement::ColumnKindOf(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= entry_->kinds.size())
        throw rtl::EDatabaseError("Column index " + std::to_string(index) + " out of range");
    if (static_cast<size_t>(index) < dateItems_.size() && dateItems_[index]) return ColumnKind::Date;
    return entry_->kinds[index];
}

ColumnType SqliteStatement::ColumnTypeOf(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= entry_->types.size())
        throw rtl::EDatabaseError("Column index " + std::to_string(index) + " out of range");
    if (static_cast<size_t>(index) < dateItems_.size() && dateItems_[index]) return ParseDeclaredType("DATE");
    ColumnType type = entry_->types[index];
    if (type.kind == ColumnKind::Unknown) type.kind = entry_->kinds[index];
    return type;
}

// A column's value as read, the kind the statement gives it deciding a number's.
inline ColumnValue RawValue(sqlite3_value* v, ColumnKind kind) {
    // The value is read right away by the one thread that steps this
    // statement, so its accessors need not take the connection's lock again.
    ColumnValue out;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER: {
        const int64_t i = sqlite3_value_int64(v);
        if (kind == ColumnKind::Date) {
            out.kind = ColumnValue::Kind::Date;
            out.number = static_cast<double>(i);
        } else if (kind == ColumnKind::Float && i > -(int64_t{1} << 53) && i < (int64_t{1} << 53)) {
            // a whole number a double cannot hold stays whole, in all its digits
            out.kind = ColumnValue::Kind::Float;
            out.number = static_cast<double>(i);
        } else {
            out.kind = ColumnValue::Kind::Integer;
            out.integer = i;
        }
        break;
    }
    case SQLITE_FLOAT:
        out.kind = kind == ColumnKind::Date ? ColumnValue::Kind::Date : ColumnValue::Kind::Float;
        out.number = sqlite3_value_double(v);
        break;
    case SQLITE_BLOB:
        out.kind = ColumnValue::Kind::Blob;
        out.bytes = static_cast<const char*>(sqlite3_value_blob(v));
        out.size = static_cast<uint32_t>(sqlite3_value_bytes(v));
        break;
    default:
        out.kind = ColumnValue::Kind::Text;
        out.bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out.size = static_cast<uint32_t>(sqlite3_value_bytes(v));
        break;
    }
    return out;
}

ColumnValue SqliteStatement::ColumnRaw(int index) const {
    const ColumnKind kind = ColumnKindOf(index);
    return RawValue(sqlite3_column_value(stmt_, index), kind);
}

// The bytes from one result column's value to the next. SQLite hands a row
// out as one run of registers, so past the first column the others are
// found without a call into the library each (a call costs about what
// reading the value does). 0 where this library does not lay them so.
ptrdiff_t ValueStride() {
    static const ptrdiff_t stride = [] {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        ptrdiff_t s = 0;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT 7, 'ab', 2.5, NULL", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            char* first = reinterpret_cast<char*>(sqlite3_column_value(st, 0));
            s = reinterpret_cast<char*>(sqlite3_column_value(st, 1)) - first;
            for (int i = 2; s > 0 && i < 4; ++i)
                if (reinterpret_cast<char*>(sqlite3_column_value(st, i)) - first != i * s) s = 0;
            auto at = [&](int i) { return reinterpret_cast<sqlite3_value*>(first + i * s); };
            if (s > 0 && !(sqlite3_value_int64(at(0)) == 7 && sqlite3_value_type(at(1)) == SQLITE_TEXT &&
                           sqlite3_value_double(at(2)) == 2.5 && sqlite3_value_type(at(3)) == SQLITE_NULL))
                s = 0;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return s;
    }();
    return stride;
}

size_t SqliteStatement::ColumnsRaw(ColumnValue* out, int count) const {
    // A row read whole: the kinds are checked once, not column by column.
    if (count < 0 || static_cast<size_t>(count) > entry_->kinds.size())
        throw rtl::EDatabaseError("Column index " + std::to_string(count - 1) + " out of range");
    if (count == 0) return 0;
    const ColumnKind* kinds = entry_->kinds.data();
    const int dated = static_cast<int>(std::min(dateItems_.size(), static_cast<size_t>(count)));
    // off a row (or short of columns) every value is asked for on its own, as SQLite answers it
    const ptrdiff_t stride = sqlite3_data_count(stmt_) >= count ? ValueStride() : 0;
    char* first = reinterpret_cast<char*>(sqlite3_column_value(stmt_, 0));
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        sqlite3_value* v = stride ? reinterpret_cast<sqlite3_value*>(first + i * stride) : sqlite3_column_value(stmt_, i);
        out[i] = RawValue(v, i < dated && dateItems_[i] ? ColumnKind::Date : kinds[i]);
        if (out[i].kind == ColumnValue::Kind::Text || out[i].kind == ColumnValue::Kind::Blob) bytes += out[i].size;
    }
    return bytes;
}

rtl::Variant SqliteStatement::OutParam(const std::string& name) const {
    const int index = IndexOf(name);
    return values_.empty() ? rtl::Variant::Null() : values_[index];  // a query has no output parameters
}

void SqliteStatement::Reset() {
    if (drawsSequence_) conn_.EndSequenceDraw(true);
    EndRun();
    done_ = false;
    started_ = false;
    rows_ = 0;
    if (stmt_) sqlite3_reset(stmt_);
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& path, const OpenOptions& options) {
    sqlite3* db = nullptr;
    Session* session = nullptr;
    // Every connection is used by one thread at a time (see "Connections and
    // threads" in docs/ARCHITECTURE.md): SQLite's multi-thread mode, without
    // the serialized mode's lock around each call.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (options.create) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw rtl::EDatabaseError("Cannot open database " + path + ": " + msg);
    }
    try {
        sqlite3_busy_timeout(db, options.busyTimeoutMs);
        sqlite3_extended_result_codes(db, 1);
        // In Oracle a double-quoted word is always a name: an unknown column
        // must fail, never be read as a text literal.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        if (!options.copyOf.empty()) CopyDatabase(options.copyOf, db, options.busyTimeoutMs);
        if (path != ":memory:") ExecDirect(db, "PRAGMA journal_mode=WAL");
        // Oracle's LIKE tells upper from lower case.
        ExecDirect(db, "PRAGMA foreign_keys=ON; PRAGMA case_sensitive_like=ON");
        // A list of a hundred thousand titles reads its table and indexes
        // several times over; with SQLite's 2 MB cache each pass reads the
        // pages from the file again. Pages are taken only as they are read.
        ExecDirect(db, "PRAGMA cache_size=-65536");
        PrepareHandle(db);
        AttachLinks(db, path, options);
        auto owned = std::make_unique<Session>();
        owned->user = options.user;
        session = owned.get();
        RegisterFunctions(db, std::move(owned), Routines());
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    auto conexao = std::make_unique<SqliteConnection>(db, true, options.user, "", session);
    conexao->shareInsertShapes = options.shareInsertShapes;
    if (options.password) VerificaSenha(*conexao, options.user, *options.password);
    return conexao;
}

uint64_t TranslationGeneration() { return translationGeneration; }

std::unique_ptr<Connection> AdoptHandle(sqlite3* db, const std::string& user) {
    return std::make_unique<SqliteConnection>(db, false, user);
}

std::unique_ptr<Connection> AdoptHandle(sqlite3* db, Session& session) {
    auto c = std::make_unique<SqliteConnection>(db, false, session.user);
    c->UseFunctionsOf(session);
    return c;
}

std::unique_ptr<Connection> AdoptLinkHandle(sqlite3* db, const std::string& user, const std::string& link) {
    if (const std::string error = LinkError(db, link); !error.empty()) throw rtl::EDatabaseError(error);
    return std::make_unique<SqliteConnection>(db, false, user, link);
}

std::unique_ptr<Connection> Connection::Adopt(sqlite3* handle) {
    if (!handle) throw rtl::EDatabaseError("No database handle to adopt");
    // The user is the one the opening module registered on the handle.
    std::string user = "KORVA";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT ora_user()", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
        sqlite3_column_text(s, 0))
        user = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return std::make_unique<SqliteConnection>(handle, false, user);
}

}  // namespace db

#include "platform/db/engine/SomenteLeitura.h"

namespace db {

namespace {

// Functions that only compute from their arguments (or read the session's
// clock and user): SQLite's own and the engine's Oracle ones. A sequence's
// NEXTVAL, a server routine or anything else may write, and is no reading.
bool FuncaoPura(std::string nome) {
    for (char& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::set<std::string> puras = {
        // SQLite's core, date, aggregate, window and math functions
        "abs", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif", "instr",
        "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "octet_length",
        "printf", "quote", "replace", "round", "rtrim", "sign", "soundex", "substr", "substring", "trim", "typeof",
        "unhex", "unicode", "unlikely", "upper", "date", "time", "datetime", "julianday", "strftime", "unixepoch",
        "timediff", "avg", "count", "group_concat", "string_agg", "sum", "total", "row_number", "rank",
        "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value",
        "nth_value", "acos", "asin", "atan", "atan2", "ceil", "ceiling", "cos", "exp", "floor", "ln", "log",
        "log10", "log2", "mod", "pi", "pow", "power", "sin", "sqrt", "tan", "trunc",
        // the engine's Oracle functions that write nothing
        "ora_user", "ora_uid", "ora_sysdate", "ora_nvl2", "ora_decode", "ora_trunc", "ora_round", "ora_mod",
        "ora_to_char", "ora_to_date", "ora_to_char_date", "ora_cat", "ora_cat_date", "ora_cat_as", "ora_to_number",
        "ora_add_months", "ora_last_day", "ora_months_between", "ora_lpad", "ora_rpad", "ora_substr", "ora_instr",
        "ora_length", "ora_upper", "ora_lower", "ora_initcap", "ora_hextoraw", "ora_trim", "ora_ltrim",
        "ora_rtrim", "ora_replace", "ora_translate", "ora_greatest", "ora_least", "ora_ceil", "ora_floor",
        "ora_sign", "ora_power", "ora_fit_number", "ora_too_large", "ora_divisor", "ora_whole_seconds",
        "ora_decimal", "ora_cast_text", "ora_rownum_next", "ora_rownum_pass", "ora_sum", "ora_avg",
        "ora_listagg",
    };
    return puras.count(nome) > 0;
}

struct Leitura {
    std::set<std::string> rotinas;  // the server routines' names, upper case: table functions among them
    bool negada = false;
};

// Reading tables and calling pure functions is all a reading may do; the
// statement prepares only when nothing else was asked.
int AutorizaLeitura(void* contexto, int acao, const char* a, const char* b, const char*, const char*) {
    auto& leitura = *static_cast<Leitura*>(contexto);
    bool permitido = false;
    switch (acao) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        permitido = true;
        break;
    case SQLITE_READ: {
        std::string tabela = a ? a : "";
        for (char& c : tabela) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        permitido = leitura.rotinas.count(tabela) == 0;
        break;
    }
    case SQLITE_FUNCTION:
        permitido = b && FuncaoPura(b);
        break;
    default:
        break;
    }
    if (permitido) return SQLITE_OK;
    leitura.negada = true;
    return SQLITE_DENY;
}

}  // namespace

bool SomenteLeitura(Connection& connection, const std::string& oracleSql) {
    std::unique_ptr<Statement> st = connection.Prepare(oracleSql);
    const auto* sqlite = dynamic_cast<const SqliteStatement*>(st.get());
    if (!sqlite || !sqlite->ReadOnly()) return false;
    const std::string sql = sqlite->TranslatedSql();
    st.reset();
    sqlite3* db = connection.Handle();
    Leitura leitura;
    sqlite3_stmt* rotinas = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT upper(name) FROM temp.korva_routine", -1, &rotinas, nullptr) == SQLITE_OK)
        while (sqlite3_step(rotinas) == SQLITE_ROW)
            if (const unsigned char* nome = sqlite3_column_text(rotinas, 0))
                leitura.rotinas.insert(reinterpret_cast<const char*>(nome));
    sqlite3_finalize(rotinas);
    // The statement as SQLite will run it decides, whatever its text looks like.
    sqlite3_stmt* s = nullptr;
    const char* resto = nullptr;
    sqlite3_set_authorizer(db, AutorizaLeitura, &leitura);
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), 0, &s, &resto);
    // never left on the handle: another module's connection works on it too
    sqlite3_set_authorizer(db, nullptr, nullptr);
    const bool umaInstrucao = s && (!resto || std::string_view(resto).find_first_not_of(" \t\r\n;") == std::string_view::npos);
    const bool leitor = rc == SQLITE_OK && umaInstrucao && !leitura.negada && sqlite3_stmt_readonly(s);
    sqlite3_finalize(s);
    return leitor;
}

}  // namespace db
