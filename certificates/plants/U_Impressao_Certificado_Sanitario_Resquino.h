#pragma once
// The Resquino plant's sanitary certificate: item rows of its own on
// RDprint1, ten a page from row 12, the screen's Resquino lower block,
// the batch stamp for all selected orders.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilCertificadoSanitarioResquino();

}  // namespace certificados

void ImprimeCertificadoSanitarioResquino(hostscreens::TF_CertificadoInspecao* const* tela);
