#pragma once
// The Ostravel transit guide on RDprint2: its own item query, the plant-town
// sender rule, 15 item lines a page, "CARIMBO OFICIAL" and the observation
// framed by a row of asterisks.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilGuiaTransitoOstravel();

}  // namespace certificados

// Puts the guide's item query in the query and opens it.
void AbreRelatorioGuiaOstravel(db::TQuery& Query);
void ImprimeGuiaTransitoOstravel(hostscreens::TF_CertificadoInspecao* const* tela);
