#pragma once
// The two registers of reusable order notes: bank observations and requirement observations.
#include "exportorders/documents/U_OrdemVendaDetalheExigencia.h"
#include "exportorders/documents/U_OrdemVendaExportacaoObservacaoBanco.h"
