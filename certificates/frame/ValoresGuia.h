#pragma once
// Values a guide takes from the item query's first row before it prints,
// for lower blocks that a unit prints itself.
#include <string>

#include "platform/host/TF_CertificadoSanitario.h"
#include "platform/rtl/DateTime.h"

namespace certificados {

struct TValoresGuia {
    rtl::TDateTime Data = 0;
    std::string Remetente, Embarcador;
};

// The item query's field on its current row, as text.
std::string CampoRelatorio(hostscreens::TF_CertificadoInspecao& tela, const char* nome);

// The typed text (untrimmed) when its trimmed text is not empty, else the field on the current row.
std::string EditOuCampo(hostscreens::TF_CertificadoInspecao& tela, const ui::TCustomEdit& edit, const char* campo);

// The sender and shipper (edit or first row) with the date given; the query is left on its first row.
TValoresGuia ValoresPrimeiraLinha(hostscreens::TF_CertificadoInspecao& tela, rtl::TDateTime data);

}  // namespace certificados
