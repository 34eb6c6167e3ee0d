#pragma once
// The page loop of the profiles of PerfilJunta.h.
#include "certificates/frame/PerfilJunta.h"

namespace certificados {

// Prints the job of the profile on the screen's component. Batches stamped
// are undone when the routine fails after stamping; Memo1 is only read.
void ImprimeJunta(const TPerfilJunta& perfil, hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados
