#include "platform/db/Query.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/db/Names.h"
#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

TFieldType FieldTypeOf(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Integer: return ftInteger;
        case ColumnKind::Float: return ftFloat;
        case ColumnKind::Date: return ftDateTime;
        case ColumnKind::Blob: return ftBlob;
        case ColumnKind::String:
        case ColumnKind::Unknown: break;
    }
    return ftString;
}

bool IsPlainName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '$' || c == '#')) return false;
    return true;
}

// Savepoints go straight to SQLite: they are no part of the Oracle texts.
void RunNative(Connection& conn, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(conn.Handle(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw rtl::EDatabaseError(msg);
    }
}

bool SameValue(const rtl::Variant& a, const rtl::Variant& b) {
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() == b.IsNullOrEmpty();
    return a == b;
}

bool IsLob(const TField& f) {
    return f.DataType() == ftBlob || f.DataType() == ftMemo || f.DataType() == ftGraphic;
}

const char* KindName(TUpdateKind kind) {
    switch (kind) {
        case ukInsert: return "insert";
        case ukDelete: return "delete";
        case ukModify: break;
    }
    return "modify";
}

// First significant word of a statement: UPDATE and DELETE must touch a row.
std::string FirstWord(const std::string& sql) {
    for (const Token& t : Tokenize(sql))
        if (t.IsSignificant()) return UpperAscii(t.text);
    return {};
}

}  // namespace

// ---------------------------------------------------------------- TSQLStrings

void TSQLStrings::Changed() {
    if (updating_ > 0) {
        dirty_ = true;
        return;
    }
    if (onChange_) onChange_();
}

void TSQLStrings::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && dirty_) {
        dirty_ = false;
        Changed();
    }
}

void TSQLStrings::SetStrings(int index, const std::string& line) {
    lines_[index] = line;
    Changed();
}

int TSQLStrings::Add(const std::string& line) {
    int i = lines_.Add(line);
    Changed();
    return i;
}

void TSQLStrings::Insert(int index, const std::string& line) {
    lines_.Insert(index, line);
    Changed();
}

void TSQLStrings::Delete(int index) {
    lines_.Delete(index);
    Changed();
}

void TSQLStrings::Clear() {
    lines_.Clear();
    Changed();
}

void TSQLStrings::SetText(const std::string& text) {
    lines_.SetText(text);
    Changed();
}

void TSQLStrings::Assign(const rtl::TStringList& lines) {
    lines_ = lines;
    Changed();
}

// ---------------------------------------------------------------- TUpdateSQL

rtl::TStringList& TUpdateSQL::SQL(TUpdateKind kind) {
    switch (kind) {
        case ukInsert: return insertSQL_;
        case ukDelete: return deleteSQL_;
        case ukModify: break;
    }
    return modifySQL_;
}

// ---------------------------------------------------------------- TCustomQuery

TCustomQuery::TCustomQuery(std::string name) : TDataSet(std::move(name)), sql_([this] { SQLChanged(); }) {
    params_.SetOwnerName(Name());
}

TCustomQuery::~TCustomQuery() { Detach(); }

void TCustomQuery::SQLChanged() {
    Close();
    statement_.reset();
    Detach();
    params_.SetOwnerName(Name());
    try {
        params_.Rebuild(ParseParamNames(sql_.Text()));
    } catch (const rtl::EDatabaseError&) {
        // A text being built line by line may hold half a string or comment
        // for a moment; the parameters are read again when it runs.
    }
}

void TCustomQuery::Prepare() {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    statement_ = c.Engine().Prepare(sql_.Text());
    // Registered so that a closing connection takes the statement away.
    Attach(c);
}

void TCustomQuery::UnPrepare() {
    statement_.reset();
    if (!Active()) Detach();
}

void TCustomQuery::Attach(TCustomConnection& c) {
    if (attachedTo_ && attachedTo_ != &c) Detach();
    attachedTo_ = &c;
    c.AttachDataSet(this);
}

void TCustomQuery::Detach() {
    if (attachedTo_) attachedTo_->DetachDataSet(this);
    attachedTo_ = nullptr;
}

void TCustomQuery::ConnectionClosing() {
    Close();
    statement_.reset();
    Detach();
}

void TCustomQuery::BindParams(Statement& st) {
    // The text is final now: a parse that failed while it was being built
    // raises here with its reason. A text read before is not read again.
    std::string text = sql_.Text();
    if (!paramTextRead_ || text != paramText_) {
        paramNames_ = ParseParamNames(text);
        paramText_ = std::move(text);
        paramTextRead_ = true;
    }
    params_.Rebuild(paramNames_);
    TDataSet* master = masterLink_.Active() ? masterLink_.DataSet() : nullptr;
    static const rtl::Variant null = rtl::Variant::Null();
    for (const std::string& name : st.ParamNames()) {
        TParam* p = params_.FindParam(name);
        if (p && p->Bound()) {
            const rtl::Variant& v = p->Value();
            st.Bind(name, v.IsEmpty() ? null : v);
            continue;
        }
        if (master) {
            if (TField* f = master->FindField(name)) {
                st.Bind(name, f->Value().IsEmpty() ? rtl::Variant::Null() : f->Value());
                continue;
            }
        }
        if (p && p->DataType() != ftUnknown) {
            st.Bind(name, rtl::Variant::Null());
            continue;
        }
        Error("No value for parameter '" + name + "'");
    }
}

void TCustomQuery::InternalOpen() {
    std::unique_ptr<Statement> own;
    Statement* st = &StatementFor(own);
    BindParams(*st);
    bool hasRow = st->Step();
    const int n = st->ColumnCount();
    std::vector<TField*> columns;
    std::vector<std::string> used;
    for (int i = 0; i < n; ++i) {
        std::string name = st->ColumnName(i);
        // Two columns of the same name: the second becomes NAME_1.
        std::string unique = name;
        for (int k = 1;; ++k) {
            bool clash = false;
            for (const auto& u : used) clash = clash || SameName(u, unique);
            if (!clash) break;
            unique = name + "_" + std::to_string(k);
        }
        used.push_back(unique);
        columns.push_back(&BindColumn(unique, FieldTypeOf(st->ColumnKindOf(i)), 0));
    }
    FinishFieldLayout();
    std::vector<int> slots;
    for (TField* f : columns) slots.push_back(f->Index());
    while (hasRow) {
        TRecord& r = AppendRow();
        for (int i = 0; i < n; ++i) r.values[slots[i]] = st->Column(i);
        hasRow = st->Step();
    }
}

void TCustomQuery::InternalClose() {
    if (!statement_) Detach();
}

void TCustomQuery::InternalRefresh() {
    ClearRows();
    InternalOpen();
}

Statement& TCustomQuery::StatementFor(std::unique_ptr<Statement>& own) {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    if (statement_ && attachedTo_ == &c) {
        statement_->Reset();
        return *statement_;
    }
    statement_.reset();  // prepared on another connection
    own = c.Engine().Prepare(sql_.Text());
    Attach(c);
    return *own;
}

void TCustomQuery::ExecSQL() {
    std::unique_ptr<Statement> own;
    Statement& st0 = StatementFor(own);
    // An unprepared statement leaves no registration behind.
    struct Release {
        TCustomQuery& q;
        ~Release() {
            if (!q.statement_ && !q.Active()) q.Detach();
        }
    } release{*this};
    Statement* st = &st0;
    BindParams(*st);
    while (st->Step()) {
    }
    rowsAffected_ = st->RowsAffected();
    for (const auto& p : params_)
        if (p->ParamType() == ptOutput || p->ParamType() == ptInputOutput || p->ParamType() == ptResult) {
            rtl::Variant v = st->OutParam(p->Name());
            p->SetValue(v);
        }
}

std::string TCustomQuery::UpdateTableName() const {
    if (!updateTableName_.empty()) return updateTableName_;
    std::vector<Token> tokens;
    for (Token& t : Tokenize(sql_.Text()))
        if (t.IsSignificant()) tokens.push_back(std::move(t));
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.Is("(")) ++depth;
        if (t.Is(")")) --depth;
        if (depth != 0 || !t.Is("FROM")) continue;
        std::string name;
        size_t j = i + 1;
        while (j < tokens.size()) {
            const Token& p = tokens[j];
            if (p.kind == TokenKind::Word || p.kind == TokenKind::QuotedName) {
                if (!name.empty() && name.back() != '.') break;
                name += p.text;
            } else if (p.Is(".")) {
                name += ".";
            } else {
                break;
            }
            ++j;
        }
        if (name.empty()) return {};  // a sub-query
        if (j < tokens.size() && tokens[j].kind == TokenKind::Word && !tokens[j].Is("WHERE") &&
            !tokens[j].Is("ORDER") && !tokens[j].Is("GROUP") && !tokens[j].Is("JOIN") && !tokens[j].Is("INNER") &&
            !tokens[j].Is("LEFT") && !tokens[j].Is("RIGHT") && !tokens[j].Is("FOR"))
            ++j;  // alias
        if (j < tokens.size() && (tokens[j].Is(",") || tokens[j].Is("JOIN") || tokens[j].Is("INNER") ||
                                  tokens[j].Is("LEFT") || tokens[j].Is("RIGHT")))
            return {};  // several tables
        return name;
    }
    return {};
}

TCustomQuery::Command TCustomQuery::BuildCommand(const TRecord& record, TUpdateKind kind) const {
    Command cmd;
    const auto& current = record.values;
    const auto& old = record.original.empty() ? record.values : record.original;
    auto oldOf = [&](const TField& f) { return record.status == usInserted ? rtl::Variant::Null() : old[f.Index()]; };

    if (updateObject_) {
        cmd.sql = updateObject_->SQL(kind).Text();
        if (rtl::Trim(cmd.sql).empty())
            Error(std::string("No ") + KindName(kind) + " statement in update object '" + updateObject_->Name() + "'");
        for (const std::string& name : ParseParamNames(cmd.sql)) {
            rtl::Variant v;
            if (TField* f = FindField(name)) {
                v = current[f->Index()];
            } else if (name.size() > 4 && SameName(name.substr(0, 4), "OLD_") && FindField(name.substr(4))) {
                v = oldOf(*FindField(name.substr(4)));
            } else {
                Error("Parameter '" + name + "' of the " + KindName(kind) + " statement matches no field");
            }
            cmd.names.push_back(name);
            cmd.values.push_back(v.IsEmpty() ? rtl::Variant::Null() : v);
        }
        return cmd;
    }

    std::string table = UpdateTableName();
    if (table.empty()) Error("Cannot write: the query does not read a single table");
    int n = 0;
    auto column = [](const TField& f) {
        std::string c = f.Origin().empty() ? f.FieldName() : f.Origin();
        return IsPlainName(c) ? c : "\"" + c + "\"";
    };
    auto param = [&](const TField& f, bool isOld) {
        std::string c = f.Origin().empty() ? f.FieldName() : f.Origin();
        ++n;
        return IsPlainName(c) ? (isOld ? "OLD_" : "") + c : (isOld ? "OLD_P" : "P") + std::to_string(n);
    };
    auto add = [&](const std::string& name, const rtl::Variant& v) {
        cmd.names.push_back(name);
        cmd.values.push_back(v.IsEmpty() ? rtl::Variant::Null() : v);
    };

    std::vector<TField*> data;
    for (const auto& f : Fields())
        if (!f->Calculated()) data.push_back(f.get());

    if (kind == ukInsert) {
        std::string cols, vals;
        for (TField* f : data) {
            if (!(f->ProviderFlags() & pfInUpdate) || current[f->Index()].IsNullOrEmpty()) continue;
            std::string p = param(*f, false);
            cols += (cols.empty() ? "" : ", ") + column(*f);
            vals += (vals.empty() ? ":" : ", :") + p;
            add(p, current[f->Index()]);
        }
        if (cols.empty()) Error("Cannot insert a record without values");
        cmd.sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
        return cmd;
    }

    std::string set;
    if (kind == ukModify) {
        for (TField* f : data) {
            if (!(f->ProviderFlags() & pfInUpdate)) continue;
            if (changedOnly_ && SameValue(current[f->Index()], oldOf(*f))) continue;
            std::string p = param(*f, false);
            set += (set.empty() ? "" : ", ") + column(*f) + " = :" + p;
            add(p, current[f->Index()]);
        }
        if (set.empty()) return Command{};  // nothing to write
    }

    std::vector<TField*> keys;
    for (TField* f : data)
        if (f->ProviderFlags() & pfInKey) keys.push_back(f);
    std::vector<TField*> where;
    if (updateMode_ == upWhereKeyOnly && !keys.empty()) {
        where = keys;
    } else {
        for (TField* f : data) {
            if (IsLob(*f)) continue;  // large objects cannot be compared
            bool isKey = f->ProviderFlags() & pfInKey;
            bool inWhere = f->ProviderFlags() & pfInWhere;
            bool changed = !SameValue(current[f->Index()], oldOf(*f));
            if (isKey || (inWhere && (updateMode_ != upWhereChanged || changed))) where.push_back(f);
        }
    }
    if (where.empty()) Error("Cannot write: no key or where fields to find the record");
    std::string cond;
    for (TField* f : where) {
        rtl::Variant v = oldOf(*f);
        cond += cond.empty() ? "" : " AND ";
        if (v.IsNullOrEmpty()) {
            cond += column(*f) + " IS NULL";
        } else {
            std::string p = param(*f, true);
            cond += column(*f) + " = :" + p;
            add(p, v);
        }
    }
    cmd.sql = kind == ukModify ? "UPDATE " + table + " SET " + set + " WHERE " + cond
                               : "DELETE FROM " + table + " WHERE " + cond;
    return cmd;
}

TCustomQuery::Command TCustomQuery::UpdateCommand(TUpdateKind kind) const {
    TRecord* r = CurrentRecord();
    if (!r) Error("Cannot perform this operation on an empty dataset");
    return BuildCommand(*r, kind);
}

void TCustomQuery::CheckCanApply(TUpdateKind) const {}

void TCustomQuery::RunCommand(const TRecord& record, TUpdateKind kind) {
    CheckCanApply(kind);
    Command cmd = BuildCommand(record, kind);
    if (cmd.sql.empty()) return;
    db::Connection& conn = Connection().Engine();
    std::unique_ptr<Statement> st = conn.Prepare(cmd.sql);
    for (size_t i = 0; i < cmd.names.size(); ++i) st->Bind(cmd.names[i], cmd.values[i]);
    while (st->Step()) {
    }
    std::string verb = FirstWord(cmd.sql);
    if ((verb == "UPDATE" || verb == "DELETE") && st->RowsAffected() == 0)
        Error(std::string("Update failed: the record to ") + KindName(kind) +
              " was not found or was changed by another user");
}

void TCustomQuery::InternalPost(TRecord& record, TUpdateKind kind) {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    RunCommand(record, kind);
}

void TCustomQuery::InternalDelete(TRecord& record) {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    RunCommand(record, ukDelete);
}

int TCustomQuery::ApplyPending(bool stopOnError, int maxErrors) {
    if (!CachedUpdates()) Error("Cached updates are not enabled");
    CheckBrowseMode();
    std::vector<TRecord*> pending = PendingRecords();
    if (pending.empty()) return 0;
    db::Connection& conn = Connection().Engine();
    // A transaction the host opened on an adopted handle counts as the caller's.
    const bool own = !conn.InTransaction() && sqlite3_get_autocommit(conn.Handle()) != 0;
    if (own) {
        conn.StartTransaction();
    } else {
        RunNative(conn, "SAVEPOINT korva_apply");
    }
    auto undoAll = [&] {
        if (own) {
            conn.Rollback();
        } else {
            RunNative(conn, "ROLLBACK TO korva_apply");
            RunNative(conn, "RELEASE korva_apply");
        }
    };
    int errors = 0;
    for (TRecord* rec : pending) {
        TUpdateKind kind = rec->status == usInserted ? ukInsert : rec->status == usDeleted ? ukDelete : ukModify;
        try {
            RunNative(conn, "SAVEPOINT korva_row");
            RunCommand(*rec, kind);
            RunNative(conn, "RELEASE korva_row");
            rec->updateError.clear();
        } catch (const std::exception& e) {
            RunNative(conn, "ROLLBACK TO korva_row");
            RunNative(conn, "RELEASE korva_row");
            rec->updateError = e.what();
            ++errors;
            if (stopOnError) {
                undoAll();
                throw;
            }
            if (maxErrors >= 0 && errors > maxErrors) {
                undoAll();
                return errors;
            }
        }
    }
    if (own) {
        conn.Commit();
    } else {
        RunNative(conn, "RELEASE korva_apply");
    }
    return errors;
}

std::vector<std::string> TCustomQuery::UpdateErrors() {
    std::vector<std::string> out;
    for (TRecord* r : PendingRecords())
        if (!r->updateError.empty()) out.push_back(r->updateError);
    return out;
}

void TCustomQuery::MasterLink::DataEvent(TDataEvent event, TField*) {
    if (event != deDataSetScroll && event != deDataSetChange && event != deRecordChange) return;
    owner_.MasterChanged();
}

void TCustomQuery::MasterChanged() {
    if (!Active()) return;
    TDataSet* master = masterLink_.DataSet();
    if (!master || !master->Active()) return;
    Close();
    Open();
}

// ---------------------------------------------------------------- TQuery

void TQuery::SetDatabaseName(std::string v) {
    ConnectionClosing();
    databaseName_ = std::move(v);
}

TCustomConnection& TQuery::Connection() const {
    TDatabase* d = TDatabase::Find(databaseName_);
    if (!d) Error("Database '" + databaseName_ + "' not found");
    return *d;
}

void TQuery::ApplyUpdates() { ApplyPending(true, 0); }

}  // namespace db
