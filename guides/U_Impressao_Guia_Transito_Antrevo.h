#pragma once
// The Antrevo transit guide on RDprint2: ten item rows a page from row 15,
// the memo's lines (with the first order's certificate observation) justified
// to 72 after a row of asterisks, its own lower block on every page with the
// page's totals, dated with the typed date or the first row's invoice date.
// No batch stamp, no "CONTINUA...".
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilGuiaTransitoAntrevo();

// The lower block of the standard guide (rows 25 to 35) or of the Para guide
// (30 to 40); the Para guide's block of a page break among the memo lines
// moves the invoice numbers and the series.
void ImprimeRodapeGuiaAntrevo(hostscreens::TF_CertificadoInspecao& tela, bool para, bool quebraObservacao = false);

// Takes the guide's first-row values (date, sender and shipper names) and prints the profile.
void ImprimeGuiaAntrevo(const TPerfilCertificado& perfil, hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados

void ImprimeGuiaTransitoAntrevo(hostscreens::TF_CertificadoInspecao* const* tela);
