#pragma once
// The Belfrido plant's sanitary certificate on its large form: its own page
// (57 rows of 155 columns at eight lines an inch) set after the edible check,
// a fixed sender, the vehicle's plate only.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioBelfrido();

}  // namespace certificados

void ImprimeCertificadoSanitarioBelfrido(hostscreens::TF_CertificadoInspecao* const* Form);
