#pragma once
// The OstravelNorte plant's sanitary certificates: the 12-line page, one
// certificate per invoice of the orders selected in the screen's grid.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioOstravelNorte();

}  // namespace certificados

void ImprimeCertificadoSanitarioOstravelNorte(hostscreens::TF_CertificadoInspecao* const* tela);
