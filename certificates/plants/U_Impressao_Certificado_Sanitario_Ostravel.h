#pragma once
// The Ostravel plants' sanitary certificate on RDprint2, and the 12-line
// certificate page it fixes for the OstravelNorte, Morvenel and stand-alone
// certificates: items in rows 11 to 22, a lower block in rows 24 to 34, a
// separator and up to three observation pieces after the items.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

const TPerfilNota& PerfilCertificadoSanitarioOstravel();

}  // namespace certificados

void ImprimeCertificadoSanitarioOstravel(hostscreens::TF_CertificadoInspecao* const* tela);
