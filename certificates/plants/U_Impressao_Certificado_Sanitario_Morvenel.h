#pragma once
// The Morvenel sanitary certificates: the 12-line page, one certificate per
// invoice, typed values over the query's, and the order's observation block
// after its invoice's lines.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioMorvenel();

}  // namespace certificados

void ImprimeCertificadoSanitarioMorvenel(hostscreens::TF_CertificadoInspecao* const* tela);
