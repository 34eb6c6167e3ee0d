#pragma once
// The Vinquesa firm's Pemburo plant transit guide: twelve item rows a page
// from row 11 on RDprint1, 76 asterisks and the memo's lines after the
// items, and its own lower block, which the billing-calculation setting
// shapes (origin and plant list, copies column, the order's observation,
// place-and-date line).
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoVinquesaPemburo();

// The lower block at rows 24 to 36 with the page's running totals.
void ImprimeRodapeGuiaVinquesaPemburo(hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados

void ImprimeGuiaTransitoVinquesaPemburo(hostscreens::TF_CertificadoInspecao* const* tela);
