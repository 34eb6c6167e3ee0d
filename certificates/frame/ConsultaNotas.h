#pragma once
// The item queries the per-invoice certificates and the guides put into
// Q_Relatorio in place of the host's: one row per product (and invoice) of
// the selected orders' invoices, through the certificate composition.
#include <string>

#include "platform/db/Query.h"

namespace certificados {

enum class TConsultaNotas {
    Host,                   // the host's query as it opened it
    Certificado,            // a row per product and invoice, ordered by invoice and product
    CertificadoObservacao,  // also the order's OBSERVACAO_CERTIFICADO and the invoice's row count QTDE_ITEM_NOTA
    Guia,                   // a row per product and order; NOTAS "first a last" over all rows; ordered by product
    GuiaPorNota             // a row per product and invoice; SIF of the product
};

std::string TextoConsultaNotas(TConsultaNotas consulta);

// Closes the query, puts the text in it, opens it and goes to its first row.
void AbreConsultaNotas(db::TQuery& query, TConsultaNotas consulta);

}  // namespace certificados
