#pragma once
// The Welbrun plant's transit guide: item rows from row 15 on RDprint1, the
// memo's lines joined with the first order's certificate observation, and the
// screen's Welbrun guide lower block from row 27.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoWelbrun();

}  // namespace certificados

void ImprimeGuiaTransitoWelbrun(hostscreens::TF_CertificadoInspecao* const* tela);
