/*
 * Offers the Tramonel certificate's profile and the call that prints it.
 */
#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilCertificadoSanitarioTramonel();
}

void ImprimeCertificadoSanitarioTramonel(hostscreens::TF_CertificadoInspecao* const* tela);
