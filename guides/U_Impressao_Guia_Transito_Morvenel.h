#pragma once
// The Morvenel transit guide: the Ostravel guide's form, one guide per
// invoice of the orders selected in the grid, at most five observation
// lines read from the memo's copy.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilGuiaTransitoMorvenel();

}  // namespace certificados

void ImprimeGuiaTransitoMorvenel(hostscreens::TF_CertificadoInspecao* const* tela);
