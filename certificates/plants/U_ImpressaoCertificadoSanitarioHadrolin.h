#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilCertificadoSanitarioHadrolin();
// The certificate design Hadrolin and Zefrano Alimentos share, with the Hadrolin values.
TPerfilJunta CertificadoHadrolinZefrano(bool zefrano);
}

void ImprimeCertificadoSanitarioHadrolin(hostscreens::TF_CertificadoInspecao* const* tela);
