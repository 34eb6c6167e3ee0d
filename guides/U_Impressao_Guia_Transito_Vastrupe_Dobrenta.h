#pragma once
// The Vastrupe Dobrenta plant's transit guide on its large form: 12 item rows
// from row 17 in both layouts, the lower block from row 29.
#include "certificates/frame/FormularioGrande.h"

namespace certificados {

const TPerfilFormularioGrande& PerfilGuiaTransitoVastrupeDobrenta();

}  // namespace certificados

void ImprimeGuiaTransitoVastrupeDobrenta(hostscreens::TF_CertificadoInspecao* const* Form);
