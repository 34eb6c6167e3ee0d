#include "returnfiles/EngineSentItems.h"

namespace {

// First row of a one-parameter query; the statement is prepared once per
// text by the connection's cache.
bool FirstRow(db::Connection& connection, const std::string& sql, const rtl::Variant& value,
              std::unique_ptr<db::Statement>& statement) {
    statement = connection.Prepare(sql);
    statement->Bind(0, value);
    return statement->Step();
}

int64_t ColumnNumber(const db::Statement& statement, const std::string& name) {
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        std::string column = statement.ColumnName(i);
        for (auto& c : column) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (column == name) {
            const rtl::Variant v = statement.Column(i);
            return v.IsNullOrEmpty() ? 0 : v.AsInt64();
        }
    }
    return 0;
}

}  // namespace

std::optional<SentItem> EngineSentItems::PaymentItem(int64_t key, const std::string& sql) {
    std::unique_ptr<db::Statement> st;
    if (!FirstRow(connection_, sql, rtl::Variant(key), st)) return std::nullopt;
    return SentItem{ColumnNumber(*st, "SEQUENCIAL_TITULO_PAGAR"), ColumnNumber(*st, "ID_TITULO_PAGAR_MODALIDADE")};
}

bool EngineSentItems::TransferItem(int64_t key, const std::string& sql) {
    std::unique_ptr<db::Statement> st;
    return FirstRow(connection_, sql, rtl::Variant(key), st);
}

std::optional<int64_t> EngineSentItems::ModalityByTrackingCode(const std::string& code, const std::string& sql) {
    std::unique_ptr<db::Statement> st;
    if (!FirstRow(connection_, sql, rtl::Variant(code), st)) return std::nullopt;
    return ColumnNumber(*st, "ID_TITULO_PAGAR_MODALIDADE");
}

std::optional<int64_t> EngineSentItems::ItemOfModality(int64_t id) {
    std::unique_ptr<db::Statement> st;
    if (!FirstRow(connection_, kLocalizaPagamentoSql, rtl::Variant(id), st)) return std::nullopt;
    return ColumnNumber(*st, "SEQUENCIAL_ITEM_PAGAMENTO");
}
