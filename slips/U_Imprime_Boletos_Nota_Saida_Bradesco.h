#pragma once
// Pre-printed slips of Bradesco on a dot-matrix printer.
#include "platform/db/DataSet.h"
#include "platform/print/RDprint.h"

struct TFormularioBoleto;

// One page per title of the host's slip dataset on the host's component.
void ImprimeBoletosNotaSaidaBradesco(db::TDataSet& Titulos, print::TRDprint& RDprint);
// The form: page settings and items.
const TFormularioBoleto& FormularioBoletosNotaSaidaBradesco();
