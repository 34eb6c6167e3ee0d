#pragma once
// The Corvedo plant's sanitary certificate on its large form: two layouts by
// the edible check, the shipper fixed for companies 2 and 6 when inedible,
// the date of each lower block by the company's print-data switch.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilCertificadoSanitarioCorvedo();

}  // namespace certificados

void ImprimeCertificadoSanitarioCorvedo(hostscreens::TF_CertificadoInspecao* const* Form);
