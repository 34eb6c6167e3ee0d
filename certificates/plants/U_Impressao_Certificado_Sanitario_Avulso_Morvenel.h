#pragma once
// The stand-alone sanitary certificate: the 12-line page on the stand-alone
// screen's RDprint1, every value typed, the observation filling the last page.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioAvulsoMorvenel();

}  // namespace certificados

void ImprimeCertificadoSanitarioAvulsoMorvenel(hostscreens::TF_CertificadoInspecaoAvulsa* const* tela);
