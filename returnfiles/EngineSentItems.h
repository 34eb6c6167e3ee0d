#pragma once
// The look-ups of the items sent, run on the host's connection.
#include "platform/db/engine/Connection.h"
#include "returnfiles/ReturnScreen.h"

class EngineSentItems : public SentItems {
public:
    explicit EngineSentItems(db::Connection& connection) : connection_(connection) {}

    std::optional<SentItem> PaymentItem(int64_t key, const std::string& sql) override;
    bool TransferItem(int64_t key, const std::string& sql) override;
    std::optional<int64_t> ModalityByTrackingCode(const std::string& code, const std::string& sql) override;
    std::optional<int64_t> ItemOfModality(int64_t idTituloPagarModalidade) override;

private:
    db::Connection& connection_;
};

// The host's Q_LocalizaPagamento.
inline constexpr const char* kLocalizaPagamentoSql =
    "select sequencial_item_pagamento from korva_fin.item_pagamento_eletronico\n"
    " where id_titulo_pagar_modalidade = :id_titulo_pagar_modalidade";
