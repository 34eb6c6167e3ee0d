#pragma once
// The Resquino plant's transit guide: nine item rows a page from row 13 on
// RDprint1, the memo's lines after a row of asterisks, and the screen's
// Resquino guide lower block (or the simplified one for a company that
// prints its data without the freight).
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoResquino();

}  // namespace certificados

void ImprimeGuiaTransitoResquino(hostscreens::TF_CertificadoInspecao* const* tela);
