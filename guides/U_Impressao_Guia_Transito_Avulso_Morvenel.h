#pragma once
// The stand-alone Morvenel transit guide: typed items and values on the
// stand-alone screen's RDprint1, 15 item lines a page from row 12, the
// observation and "X" rows filling the item area to its 14th row.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilGuiaTransitoAvulsoMorvenel();

}  // namespace certificados

void ImprimeGuiaTransitoAvulsoMorvenel(hostscreens::TF_CertificadoInspecaoAvulsa* const* tela);
