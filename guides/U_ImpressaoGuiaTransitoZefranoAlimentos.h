/*
 * Declares a guide's TPerfilJunta profile and the function that prints it.
 */
#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilGuiaTransitoZefranoAlimentos();
}

void ImprimeGuiaTransitoZefranoAlimentos(hostscreens::TF_CertificadoInspecao* const* tela);
