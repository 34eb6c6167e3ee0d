#pragma once
// The Antrevo plant's sanitary certificate on RDprint1: ten item rows a page
// from row 15, "CONTINUA..." beside the last item of a full page, the memo
// and the order's certificate observation in pieces of 126 after a row of
// asterisks, the temperature, and its own lower block with the page's totals
// on every page, dated with the typed date or the first row's invoice date.
// No batch stamp, no edible check.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const TPerfilCertificado& PerfilCertificadoSanitarioAntrevo();

// The lower block of the standard certificate (rows 25 to 35) or of the Para
// certificate (30 to 40). empresaEmbarcador: the Para block of the page break
// before the third observation piece, which names the company as shipper
// when the transfer is not split.
void ImprimeRodapeCertificadoAntrevo(hostscreens::TF_CertificadoInspecao& tela, bool para,
                                     bool empresaEmbarcador = false);

// Takes the certificate's first-row values (date, sender and shipper texts) and prints the profile.
void ImprimeCertificadoAntrevo(const TPerfilCertificado& perfil, hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados

void ImprimeCertificadoSanitarioAntrevo(hostscreens::TF_CertificadoInspecao* const* tela);
