#pragma once
// The Antrevo Para sanitary certificate: the Antrevo design on RDprint2 with
// fourteen item rows a page, shifted positions, at most three observation
// pieces of 126 followed by the temperature, and its date on row 40; the
// sender goes through RDprint1.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilCertificadoSanitarioAntrevoPara();

}  // namespace certificados

void ImprimeCertificadoSanitarioAntrevoPara(hostscreens::TF_CertificadoInspecao* const* tela);
