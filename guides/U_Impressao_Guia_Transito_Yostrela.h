#pragma once
// The Yostrela plant's transit guide on RDprint2 (68 rows at eight lines an
// inch): nineteen item rows a page from row 19 with volumes and packing, the
// memo's lines (with the first order's certificate observation) justified to
// 74, its own lower block on every page, dated with the typed date or the
// company's billing date. No batch stamp, no "CONTINUA...".
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoYostrela();

// The lower block at rows 39 to 54 with the page's running totals.
void ImprimeRodapeGuiaYostrela(hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados

void ImprimeGuiaTransitoYostrela(hostscreens::TF_CertificadoInspecao* const* tela);
