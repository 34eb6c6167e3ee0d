#pragma once
// The Vinquesa plant's transit guide: twelve item rows a page from row 11 on
// RDprint1, the memo's lines after a row of asterisks, and the screen's
// Vinquesa lower block (or the simplified one for a company that prints its
// data without the freight).
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoVinquesa();

}  // namespace certificados

void ImprimeGuiaTransitoVinquesa(hostscreens::TF_CertificadoInspecao* const* tela);
