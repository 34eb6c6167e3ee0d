#pragma once
#include "certificates/frame/PerfilJunta.h"

namespace certificados {
const TPerfilJunta& PerfilGuiaTransitoTramonel();
// The Tramonel page the certificate and the guide share; the guide breaks
// its items one row earlier, prints the quantity in 9 and reopens Q_SIF.
TPerfilJunta PaginaTramonel(bool guia);
}

void ImprimeGuiaTransitoTramonel(hostscreens::TF_CertificadoInspecao* const* tela);
