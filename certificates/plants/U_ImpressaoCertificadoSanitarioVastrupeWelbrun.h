#pragma once
// The Vastrupe Welbrun plant's sanitary certificate on its large form: one
// layout whatever the edible check finds, 18 item rows from row 16, a batch
// stamp per item row.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupeWelbrun();

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupeWelbrun(hostscreens::TF_CertificadoInspecao* const* Form);
