#pragma once
// The page loop of the certificates and guides printed on a fixed number of
// item rows a page: edible check, first-row values, batch stamp, item rows
// with page breaks, closing row, observation pieces and the last lower block.
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

// Prints the job of a profile on the screen's component. Batches stamped
// are undone when the routine fails after stamping. The screen's Memo1 is
// read, never changed.
void ImprimePaginas(const TPerfilCertificado& perfil, hostscreens::TF_CertificadoInspecao& tela);

// The component the profile prints on.
print::TRDprint& Componente(const TPerfilCertificado& perfil, hostscreens::TF_CertificadoInspecao& tela);

// The text of an item column on the query's current row.
std::string TextoItem(const TColunaItem& c, db::TDataSet& q);

// Imp for the default font (kFontePadrao), ImpF for a font set.
void Escreve(print::TRDprint& rd, int linha, int coluna, const std::string& texto, print::TFonte fonte);

// Sets the page the profile needs on its component (the host does this before the job opens).
void PreparaPagina(const TPerfilCertificado& perfil, hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados
