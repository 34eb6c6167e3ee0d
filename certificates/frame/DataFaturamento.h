#pragma once
// The billing date some certificates and guides print as their issue date.
#include <cstdint>

#include "platform/rtl/DateTime.h"

namespace certificados {

// KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO of the company, asked over DUAL;
// today when the company has none. A failing query raises: a document dated
// today by mistake would look as valid as one dated right.
rtl::TDateTime DataFaturamento(int64_t empresa);

// Whether the function answers with a row for the company (raises as above).
bool DataFaturamentoResponde(int64_t empresa);

}  // namespace certificados
