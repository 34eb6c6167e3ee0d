#pragma once
// The page loop of the short-page certificates and guides (PerfilNota.h):
// job values (consignee, sender rule, date), item lines with page breaks and,
// per invoice, a document each; the observation block after an item line,
// the closing row, the observation and the last lower block.
#include "certificates/frame/PerfilNota.h"

namespace certificados {

// Prints the job of a profile on the certificate screen. Key 0 of
// KORVA.CLAUSULA_IN is refilled from DBGrid2 when the profile says so;
// Q_Pedidos stays on its row and Memo1 is read, never changed.
void ImprimeNotas(const TPerfilNota& perfil, hostscreens::TF_CertificadoInspecao& tela);
// The same on the stand-alone screen (Q_Certificado_Avulsa, RDprint1).
void ImprimeNotas(const TPerfilNota& perfil, hostscreens::TF_CertificadoInspecaoAvulsa& tela);

// The 12-line page on RDprint2 (136 columns at 17 characters per inch; the
// layouts reach column 134): item lines from row 11 with the description at
// column 9, the weight at 76 (15 wide), the quantity at 97 and the kind of
// package at 110. The certificates and the OstravelNorte guide start from it.
TPerfilNota PaginaDozeLinhas(int larguraQuantidade);

// Replaces the lower-block row at (linha, coluna) of a profile by another;
// raises when the profile has no such row.
void TrocaLinhaRodape(TPerfilNota& perfil, int linha, int coluna, const TLinhaNota& nova);

}  // namespace certificados
