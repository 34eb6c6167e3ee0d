/*
 * Offers the Keldrin certificate's profile and the call that prints it.
 */
#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilCertificadoSanitarioKeldrin();
}

void ImprimeCertificadoSanitarioKeldrin(hostscreens::TF_CertificadoInspecao* const* tela);
