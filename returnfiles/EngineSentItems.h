#pragma once
// The look-ups of the items sent, run on the host's connection.
#include <map>
#include <memory>
#include <string>

#include "platform/db/engine/Connection.h"
#include "returnfiles/ReturnScreen.h"

class EngineSentItems : public SentItems {
public:
    ~EngineSentItems() override;
    explicit EngineSentItems(db::Connection& connection) : connection_(connection) {}

    std::optional<SentItem> PaymentItem(int64_t key, const std::string& sql) override;
    bool TransferItem(int64_t key, const std::string& sql) override;
    std::optional<int64_t> ModalityByTrackingCode(const std::string& code, const std::string& sql) override;
    std::optional<int64_t> ItemOfModality(int64_t idTituloPagarModalidade) override;
    // The look-ups of one file read one state of the database, in one read
    // transaction when none is open (and commit it at the end: nothing is written).
    void BeginRun() override;
    void EndRun() override;

private:
    // Runs a one-parameter query and gives the columns asked of its first row.
    bool FirstRow(const std::string& sql, const rtl::Variant& value, std::initializer_list<const char*> columns,
                  std::vector<int64_t>& out);

    db::Connection& connection_;
    bool ownTransaction_ = false;
    // A return asks the same few queries once a line: each is prepared once.
    struct Prepared {
        std::unique_ptr<db::Statement> statement;
        std::map<std::string, int> columns;  // upper-case name -> index
    };
    std::map<std::string, Prepared> statements_;
};

// The host's Q_LocalizaPagamento.
inline constexpr const char* kLocalizaPagamentoSql =
    "select sequencial_item_pagamento from korva_fin.item_pagamento_eletronico\n"
    " where id_titulo_pagar_modalidade = :id_titulo_pagar_modalidade";
