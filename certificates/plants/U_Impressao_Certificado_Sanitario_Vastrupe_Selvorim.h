#pragma once
// The Vastrupe Selvorim plant's sanitary certificate on its large form: 16
// item rows from row 20, the lower block from row 38 with columns of its
// own per layout and block, a batch stamp per item row.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupeSelvorim();

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupeSelvorim(hostscreens::TF_CertificadoInspecao* const* Form);
