/*
 * Answers whether a key read from a return file belongs to an item that was sent, by running the
 * caller's SQL on the host's connection. The look-ups all go through FirstRow, which keeps one
 * prepared statement per SQL text. BeginRun and EndRun bracket a file's look-ups, and the
 * destructor ends a transaction that EndRun never reached.
 */
#include "returnfiles/EngineSentItems.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {


// Leaves the statement reset whatever happens, so that no read stays open
// on the connection between look-ups.
struct ResetOnExit {
    db::Statement& statement;
    ~ResetOnExit() { statement.Reset(); }
};

}  // namespace

bool EngineSentItems::FirstRow(const std::string& sql, const rtl::Variant& value,
                               std::initializer_list<const char*> columns, std::vector<int64_t>& out) {
    // If Prepare throws, the entry stays without a statement and the next call prepares it again.
    Prepared& p = statements_[sql];
    if (!p.statement) {
        p.statement = connection_.Prepare(sql);
        for (int i = 0; i < p.statement->ColumnCount(); ++i) p.columns[rtl::UpperCase(p.statement->ColumnName(i))] = i;
    }
    db::Statement& statement = *p.statement;
    ResetOnExit reset{statement};
    statement.Bind(0, value);
    if (!statement.Step()) return false;
    // With no columns asked, out stays empty and the result only tells whether a row exists, which
    // is how TransferItem uses it. Asked names must be in upper case, like the map's keys.
    out.clear();
    for (const char* c : columns) {
        const auto it = p.columns.find(c);
        const rtl::Variant v = it == p.columns.end() ? rtl::Variant::Null() : statement.Column(it->second);
        // A missing column, a null and an empty value all become 0, so callers cannot tell them
        // from a stored 0.
        out.push_back(v.IsNullOrEmpty() ? 0 : v.AsInt64());
    }
    return true;
}

EngineSentItems::~EngineSentItems() {
    if (ownTransaction_) {
        // A run that ended by an exception: its reads are over.
        try {
            // An exception leaving a destructor would end the program, so a failed rollback is
            // swallowed.
            connection_.Rollback();
        } catch (const rtl::Exception&) {
        }
    }
}

void EngineSentItems::BeginRun() {
    // A transaction already open belongs to the host: ownTransaction_ stays false, and EndRun then
    // leaves it uncommitted.
    if (connection_.InTransaction()) return;
    connection_.StartTransaction();
    ownTransaction_ = true;
}

void EngineSentItems::EndRun() {
    if (!ownTransaction_) return;
    ownTransaction_ = false;
    connection_.Commit();
}

std::optional<SentItem> EngineSentItems::PaymentItem(int64_t key, const std::string& sql) {
    std::vector<int64_t> row;
    if (!FirstRow(sql, rtl::Variant(key), {"SEQUENCIAL_TITULO_PAGAR", "ID_TITULO_PAGAR_MODALIDADE"}, row))
        return std::nullopt;
    return SentItem{row[0], row[1]};
}

bool EngineSentItems::TransferItem(int64_t key, const std::string& sql) {
    std::vector<int64_t> row;
    return FirstRow(sql, rtl::Variant(key), {}, row);
}

std::optional<int64_t> EngineSentItems::ModalityByTrackingCode(const std::string& code, const std::string& sql) {
    std::vector<int64_t> row;
    if (!FirstRow(sql, rtl::Variant(code), {"ID_TITULO_PAGAR_MODALIDADE"}, row)) return std::nullopt;
    return row[0];
}

std::optional<int64_t> EngineSentItems::ItemOfModality(int64_t id) {
    std::vector<int64_t> row;
    if (!FirstRow(kLocalizaPagamentoSql, rtl::Variant(id), {"SEQUENCIAL_ITEM_PAGAMENTO"}, row)) return std::nullopt;
    return row[0];
}
