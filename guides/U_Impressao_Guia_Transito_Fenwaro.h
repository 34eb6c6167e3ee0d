#pragma once
// The Fenwaro plant's transit guide on its large form: its own page (48 rows
// of 136 columns at eight lines an inch) set before the edible check, which
// only guards the run; bands of 131 characters from column 1.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilGuiaTransitoFenwaro();

}  // namespace certificados

void ImprimeGuiaTransitoFenwaro(hostscreens::TF_CertificadoInspecao* const* Form);
