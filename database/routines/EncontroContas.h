#pragma once
// The payable side of an offset of payables against receivables: both the
// payment screen's offset and the receivable settlement's CD lines pay their
// payables here, so a receipt and the payments it covers are linked alike.
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"

namespace database::encontro {

// A payable taken by an offset.
struct TituloPagar {
    rtl::Variant titulo;
    int64_t valor = 0;   // what the offset may take of it, in cents
    int64_t aberto = 0;  // its open value on the offset's day
    // its payment line when the offset covers it whole (null without one)
    rtl::Variant bruto, a1, a2, d1, d2, ca1, ca2, cd1, cd2;
};

// A receipt already written under the offset's receivable settlement.
struct Recibo {
    rtl::Variant recebimento;  // SEQUENCIAL_RECEBIMENTO_FATURA
    int64_t valor = 0;
};

struct Compensacao {
    rtl::Variant data, tipo, usuario;
    rtl::Variant liquidacao;                          // the receivable settlement
    rtl::Variant transacao = rtl::Variant::Null();  // the payment transaction, if any
};

// The payables of CLAUSULA_IN `chave` with their open value on `data`, in the
// given order; with a payment transaction, a payable with a line there is
// taken for what the line pays. A settled payable is refused.
std::vector<TituloPagar> TitulosPagar(db::Connection& k, int chave, const rtl::Variant& data,
                                      const rtl::Variant& transacao, const std::string& ordem);

// Pays the payables in order for the receipts' sum: a "LTP" payment per
// payable, settled when covered, and a TRANSACAO_RECEBER_PAGAR link per
// receipt/payment pair. Payables that do not cover the receipts are refused.
void PagaTitulos(db::Connection& k, const Compensacao& c, const std::vector<TituloPagar>& pagar,
                 const std::vector<Recibo>& recibos);

}  // namespace database::encontro
