#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilGuiaTransitoHadrolin();
// What the Hadrolin and Zefrano Alimentos guides share: the certificates'
// design without the edible check, observation joined without blanks.
TPerfilJunta GuiaHadrolinZefrano();
}

void ImprimeGuiaTransitoHadrolin(hostscreens::TF_CertificadoInspecao* const* tela);
