#pragma once
// The host's invoicing screen "Notas Faturadas" as the duplicate routines see
// it: the duplicates query with the base SQL text it keeps, the current
// invoice row, the load-check and alternative duplicates queries, the
// observation query, the duplicate print component, the amount-in-words
// component with the amount lines, and the special conditions asked once per
// screen. The host selects the invoices (KORVA.CLAUSULA_IN key 0) and their
// titles (key 2) before it calls an export.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/print/Extenso.h"
#include "platform/print/RDprint.h"
#include "platform/ui/Forms.h"

namespace hostscreens {

class TF_Nota_Faturada : public ui::TForm {
public:
    TF_Nota_Faturada();
    ~TF_Nota_Faturada() override;

    // ---- data
    std::unique_ptr<db::TQuery> Q_Impressao_Duplicata;  // the duplicates a routine prints
    std::string SQL_Impressao_Duplicata;                // its base SQL text (ends in a WHERE clause)
    std::unique_ptr<db::TQuery> Q_Nota_Faturada;         // the current invoice, with its load SEQUENCIAL_ROMANEIO
    std::unique_ptr<db::TQuery> Q_Verifica_Romaneio;     // open titles of :SEQUENCIAL_ROMANEIO as QUANTIDADE
    std::unique_ptr<db::TQuery> Q_Duplicata_Romaneio;    // the duplicates of the invoices' load
    std::unique_ptr<db::TQuery> Q_Observacao;            // a title's observation rows

    // ---- printing
    std::unique_ptr<print::TRDprint> RDprint_Duplicata;
    std::unique_ptr<print::TExtenso> Extenso1;
    std::string Extenso, Extenso_Linha1, Extenso_Linha2, Extenso_Linha3;
    std::string CondicoesEspeciais;
    bool CondicoesEspeciaisPerguntadas = false;
    // The duplicates file the text routine wrote last (its path).
    std::string ArquivoDuplicata;
};

// The host's selection: the invoices under key 0 of KORVA.CLAUSULA_IN and
// their open titles under key 2; the first invoice becomes the current one.
// Raises naming an invoice that does not exist.
void PreparaNotaFaturada(TF_Nota_Faturada& tela, const std::vector<int64_t>& notas);

// The host's slip dataset for the dot-matrix slip routines: the titles'
// fields the routines read, numbered from primeiro (numero_primeiro_boleto),
// in the order of their keys. Raises naming a title that does not exist.
std::unique_ptr<db::TQuery> ConsultaTitulosBoleto(const std::vector<int64_t>& titulos, int64_t primeiro);

}  // namespace hostscreens
