#pragma once
// The Vastrupe Welbrun plant's transit guide on its large form: 18 item rows
// from row 16 in both layouts, which differ only in the closing year.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilGuiaTransitoVastrupeWelbrun();

}  // namespace certificados

void ImprimeGuiaTransitoVastrupeWelbrun(hostscreens::TF_CertificadoInspecao* const* Form);
