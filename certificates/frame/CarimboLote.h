#pragma once
// The batch document stamp: the production batches that go out with the
// printed orders take the kind ("G" transit guide, "C" certificate) and the
// number of the document, when they were produced under the inspection
// number of the order's own plant. One PL/SQL block with its values bound,
// for all selected orders or for one order and product.
#include <string>

#include "platform/host/TF_CertificadoSanitario.h"

namespace certificados {

enum class TFormaCarimbo {
    Nenhuma,
    Selecao,  // the orders of KORVA.CLAUSULA_IN key 0, once per job
    PorLinha  // the current item row's order and product, before the row
};

// The block's text; the comment goes right after the SELECT keyword (and
// after UPDATE when naAtualizacao).
std::string TextoCarimbo(TFormaCarimbo forma, const std::string& comentario, bool naAtualizacao = false);
// The block's cursor: the ID_LOTE_ENTRADA of the batches the stamp marks.
std::string SelecaoCarimbo(TFormaCarimbo forma, const std::string& comentario);

// "G" for the radio group's item 0, "C" for any other.
std::string TipoDocumento(const hostscreens::TF_CertificadoInspecao& tela);

// Runs the block on "Data_Base" with the radio group's kind and the screen's
// NumeroDocumento (and, per row, the item query's current order and product).
void CarimbaLotes(hostscreens::TF_CertificadoInspecao& tela, TFormaCarimbo forma, const std::string& comentario,
                  bool naAtualizacao = false);

}  // namespace certificados
