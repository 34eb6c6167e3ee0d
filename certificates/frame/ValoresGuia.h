#pragma once
// Values a guide takes from the item query's first row before it prints,
// for lower blocks that a unit prints itself.
#include <string>

#include "platform/host/TF_CertificadoSanitario.h"
#include "platform/print/RDprint.h"
#include "platform/rtl/DateTime.h"

namespace certificados {

struct TValoresGuia {
    rtl::TDateTime Data = 0;
    std::string Remetente, Embarcador, Consignatario;
};

// The item query's field on its current row, as text.
std::string CampoRelatorio(hostscreens::TF_CertificadoInspecao& tela, const char* nome);

// The typed text (untrimmed) when its trimmed text is not empty, else the field on the current row.
std::string EditOuCampo(hostscreens::TF_CertificadoInspecao& tela, const ui::TCustomEdit& edit, const char* campo);

// The sender and shipper (edit or first row) with the date given; the query is left on its first row.
TValoresGuia ValoresPrimeiraLinha(hostscreens::TF_CertificadoInspecao& tela, rtl::TDateTime data);

// The typed date when there is one, else the invoice date DATA_EMISSAO of the
// query's first row (today when the query is empty); the query is left on its first row.
rtl::TDateTime DataDigitadaOuNota(hostscreens::TF_CertificadoInspecao& tela);

// The typed date when there is one, else the billing date of the company of
// the query's first row (today when the query is empty); a failing query
// raises before anything is printed. The query is left on its first row.
rtl::TDateTime DataDigitadaOuFaturamento(hostscreens::TF_CertificadoInspecao& tela);

// The day "DD", the month's name and the year (formatoAno "yy" or "yyyy") of
// a date on one row; kFontePadrao prints them with Imp.
struct TColunasData {
    int Dia = 0, Mes = 0, Ano = 0;
};
void ImprimeData(print::TRDprint& rd, int linha, TColunasData colunas, rtl::TDateTime data, const char* formatoAno,
                 print::TFonte fonte);

}  // namespace certificados
