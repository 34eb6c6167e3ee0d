/*
 * Declares the Keldrin guide's shared profile and its print entry point.
 */
#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilGuiaTransitoKeldrin();
}

void ImprimeGuiaTransitoKeldrin(hostscreens::TF_CertificadoInspecao* const* tela);
