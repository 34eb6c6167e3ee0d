#pragma once
// The OstravelNorte transit guide on RDprint2: the host's item query, 12
// item lines a page from row 11, and at most 8 justified observation lines.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilGuiaTransitoOstravelNorte();

}  // namespace certificados

void ImprimeGuiaTransitoOstravelNorte(hostscreens::TF_CertificadoInspecao* const* tela);
