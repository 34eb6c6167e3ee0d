#pragma once
// The Dremalto plant's transit guide on RDprint2: ten item rows a page from
// row 14, the memo's lines (with the first order's certificate observation)
// after a row of asterisks, its own lower block on every page with the place
// given to RDprint1, dated with the first row's invoice date when the
// company's billing date answers. No batch stamp, no "CONTINUA...".
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoDremalto();

// The lower block at rows 24 to 35 with the page's running totals.
void ImprimeRodapeGuiaDremalto(hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados

void ImprimeGuiaTransitoDremalto(hostscreens::TF_CertificadoInspecao* const* tela);
