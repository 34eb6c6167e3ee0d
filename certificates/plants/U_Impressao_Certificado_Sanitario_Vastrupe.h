#pragma once
// The Vastrupe plant's sanitary certificate on its large form: two layouts
// by the edible check, a batch stamp per item row.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupe();

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupe(hostscreens::TF_CertificadoInspecao* const* Form);
