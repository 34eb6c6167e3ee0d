#pragma once
// The engine under the dataset layer: a SQLite connection that runs the
// system's Oracle SQL texts (translated and cached) and its PL/SQL blocks.
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"

struct sqlite3;

namespace db {

// What a column holds, as far as the dataset layer must know to build a field.
// Dates travel as rtl::TDateTime (days since 1899-12-30), stored as REAL so
// that Oracle date arithmetic holds.
enum class ColumnKind { Unknown, Integer, Float, String, Date, Blob };

// The Oracle type of a result column, as a describe of the statement gives it:
// table columns by their declaration, expressions by what they compute.
struct ColumnType {
    ColumnKind kind = ColumnKind::Unknown;
    std::string name;   // "NUMBER", "INTEGER", "DATE", "VARCHAR2", "CHAR", "CLOB", "BLOB"; "" when unknown
    int precision = 0;  // NUMBER(p,s): p; 0 when not declared
    int scale = -1;     // NUMBER(p,s): s; -1 when not declared (any scale)
    int length = 0;     // VARCHAR2(n), CHAR(n): n; 0 when not known
    bool operator==(const ColumnType&) const = default;
};

// "NUMBER(15,2)", "VARCHAR2(40)", "DATE", "INTEGER" to a type; the kind is
// Unknown for an empty or unknown declaration.
ColumnType ParseDeclaredType(const std::string& declared);
// The type back as a declaration ("NUMBER(15,2)", "NUMBER", "VARCHAR2(40)").
std::string DeclaredTypeText(const ColumnType& type);

struct OpenOptions {
    std::string user = "KORVA";      // what USER answers
    int busyTimeoutMs = 5000;
    bool create = true;              // create the file when missing
    // Database links: statements reach a link's objects as OBJECT@NAME. Each
    // is another database file attached under the link's name, so one
    // transaction spans both files. Link name (letters, digits, '_') to file;
    // these come on top of the environment's KORVA_DBLINK_<NAME>=file.
    std::map<std::string, std::string> links;
    // A database file the new connection starts as a copy of (tests open an
    // in-memory copy of a prepared database instead of building it again).
    std::string copyOf;
    // INSERT ... VALUES texts that differ only in their literals share one
    // prepared statement; off, each text is compiled on its own (tests hold
    // the two ways to the same rows).
    bool shareInsertShapes = true;
    // A login's password: when set, checked against the user's stored
    // credential (a user without one is not checked). Never kept.
    std::optional<std::string> password;
};

class Statement;

// A query holding its statement open to read its rows as they are needed.
// SQLite keeps one read snapshot per connection while it is open, and a
// write from an older snapshot fails: before anything writes on the handle
// or opens a transaction, the rest is read (ReadRest, which takes the read
// off its connection's list).
class PendingRead {
public:
    virtual void ReadRest() = 0;

protected:
    ~PendingRead() = default;
};

class Connection {
public:
    virtual ~Connection() = default;
    // Opens (or creates) a database file; ":memory:" for tests. Registers the
    // SQL functions and server routines on the new handle, WAL, foreign keys.
    static std::unique_ptr<Connection> Open(const std::string& path, const OpenOptions& options = {});
    // Works on a handle another module opened; never closes it. Leaves nothing
    // on the handle that points into this module once destroyed.
    static std::unique_ptr<Connection> Adopt(sqlite3* handle);

    virtual sqlite3* Handle() const = 0;
    virtual std::string Path() const = 0;
    virtual std::string User() const = 0;

    // Oracle text (SQL statement or PL/SQL anonymous block) to a runnable
    // statement; translation and preparation are cached per text.
    virtual std::unique_ptr<Statement> Prepare(std::string_view oracleSql) = 0;
    // Prepare, bind by position (0-based, in ParamNames order) and run to the end.
    virtual int64_t Execute(const std::string& oracleSql, const std::vector<rtl::Variant>& params = {}) = 0;
    // Runs the statements of a script in order, as Execute each. Columns that
    // follow one another as ALTER TABLE ... ADD are added together, so that
    // the schema is read once for them rather than once for each; before a
    // change to a table the handle's type triggers go (each table's are made
    // again with its next write), or SQLite would read them again each time.
    virtual void ExecuteScript(const std::vector<std::string>& statements) = 0;

    // Outside an explicit transaction every statement commits on its own.
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // The reads with rows still unread on the handle, of every module that
    // works on it; FinishPendingReads reads them all (a read whose rows are
    // being read now stays: a routine of its row is what writes).
    // SnapshotStamp, asked before a read's first row, tells which commits of
    // the file the handle's read snapshot holds (-1: cannot tell); the read
    // is held with it. CheckPendingReads reads them all once another
    // connection has committed since their snapshot, so that a statement
    // starting next reads what is in the file and not what was.
    virtual int64_t SnapshotStamp() = 0;
    virtual void HoldPendingRead(PendingRead& read, int64_t stamp) = 0;
    virtual void DropPendingRead(PendingRead& read) = 0;
    virtual void FinishPendingReads() = 0;
    virtual void CheckPendingReads() = 0;

    // A number that changes with every change committed to the database
    // file, by this connection or another (a new number at each call where
    // the file cannot tell). It is current while a statement reads or a
    // transaction is open: equal within one transaction to what it was while
    // an earlier read ran, nothing was committed in between.
    virtual uint64_t DataVersion() const = 0;

    // The column type triggers that older files keep for their tables go
    // (each connection makes its own when it first writes into a table);
    // the number of triggers dropped.
    virtual int DropStoredTypeTriggers() = 0;
};

// A column's value as a statement reads it, before any Variant is made: the
// same kinds Statement::Column gives (a date column's number is a Date). Text
// and Blob point into the statement until its next Step or Reset.
struct ColumnValue {
    enum class Kind : uint8_t { Null, Integer, Float, Date, Text, Blob };
    Kind kind = Kind::Null;
    uint32_t size = 0;  // bytes of a Text or Blob
    union {
        int64_t integer = 0;
        double number;       // Float and Date
        const char* bytes;   // Text and Blob
    };
    rtl::Variant ToVariant() const;
};

class Statement {
public:
    virtual ~Statement() = default;
    // Distinct parameter names in order of first appearance, upper case,
    // without the colon ("EMPRESA", "1", "OLD_CHAVE").
    virtual const std::vector<std::string>& ParamNames() const = 0;
    virtual void Bind(int index, const rtl::Variant& value) = 0;
    virtual void Bind(const std::string& name, const rtl::Variant& value) = 0;  // case-insensitive
    // Runs to the next row; false when done. Raises rtl::EDatabaseError with
    // the database's message on failure.
    virtual bool Step() = 0;
    virtual int ColumnCount() const = 0;
    virtual std::string ColumnName(int index) const = 0;  // as the statement aliases it
    virtual ColumnKind ColumnKindOf(int index) const = 0;
    // Oracle type of a result column, known before the first Step(): table
    // and view columns by their declaration, expressions (NVL, DECODE, CASE,
    // ROUND, arithmetic, scalar sub-queries) by what they compute.
    virtual ColumnType ColumnTypeOf(int index) const = 0;
    virtual rtl::Variant Column(int index) const = 0;     // Null for SQL NULL
    // The same value without a Variant, for readers that keep rows compact.
    virtual ColumnValue ColumnRaw(int index) const = 0;
    // The first count columns of the row at once (count <= ColumnCount());
    // the bytes of their texts and blobs together.
    virtual size_t ColumnsRaw(ColumnValue* out, int count) const {
        size_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            out[i] = ColumnRaw(i);
            if (out[i].kind == ColumnValue::Kind::Text || out[i].kind == ColumnValue::Kind::Blob) bytes += out[i].size;
        }
        return bytes;
    }
    virtual int64_t RowsAffected() const = 0;
    // Value of an output parameter of a PL/SQL block after Step().
    virtual rtl::Variant OutParam(const std::string& name) const = 0;
    virtual void Reset() = 0;  // keeps the bindings
};

}  // namespace db
