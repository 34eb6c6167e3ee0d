#pragma once
// The Vastrupe plant's transit guide on its large form: two layouts by the
// edible check, every printed (order, product) pair stamped before the items.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilGuiaTransitoVastrupe();

}  // namespace certificados

void ImprimeGuiaTransitoVastrupe(hostscreens::TF_CertificadoInspecao* const* Form);
