#pragma once
// The Vastrupe Dobrenta plant's sanitary certificate on its large form: 12
// item rows from row 17 in both layouts, a batch stamp per item row.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioVastrupeDobrenta();

}  // namespace certificados

void ImprimeCertificadoSanitarioVastrupeDobrenta(hostscreens::TF_CertificadoInspecao* const* Form);
