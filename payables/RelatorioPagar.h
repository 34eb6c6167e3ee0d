#pragma once
// The payable screens' reports use the shared report helpers.
#include "common/forms/RelatorioLista.h"

namespace relatorio_pagar = relatorio_lista;
