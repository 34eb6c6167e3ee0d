#pragma once
// The Antrevo Para transit guide: the Antrevo guide's design with fourteen
// item rows a page, shifted positions and its date on row 40.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoAntrevoPara();

}  // namespace certificados

void ImprimeGuiaTransitoAntrevoPara(hostscreens::TF_CertificadoInspecao* const* tela);
