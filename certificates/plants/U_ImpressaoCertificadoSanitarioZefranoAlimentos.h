/*
 * Offers the Zefrano Alimentos certificate's profile and the call that prints it.
 */
#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilCertificadoSanitarioZefranoAlimentos();
}

void ImprimeCertificadoSanitarioZefranoAlimentos(hostscreens::TF_CertificadoInspecao* const* tela);
