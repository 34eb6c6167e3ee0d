#pragma once
// The Pirendo plant's sanitary certificate on RDprint1, which it sets to 44
// rows of 94 columns at ten characters an inch: ten item rows a page from
// row 12 in the default font (the description at 17 an inch, cut to 50),
// "CONTINUA..." below the last item of a full page, up to three observation
// lines of 86 after a row of asterisks, and the same lower block on every
// page with the firm's name, dated with the typed date or the company's
// billing date. No totals, no batch stamp, no edible check.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilCertificadoSanitarioPirendo();

// The lower block, rows 24 to 34.
void ImprimeRodapeCertificadoPirendo(hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados

void ImprimeCertificadoSanitarioPirendo(hostscreens::TF_CertificadoInspecao* const* tela);
