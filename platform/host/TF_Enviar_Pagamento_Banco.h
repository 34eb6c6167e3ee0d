#pragma once
// The host's payment-sending screen as the remittance routines see it: the
// approved batches, the account parameters of the batch on which it stands,
// and the item, file-number and lote queries a generator opens itself.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/Forms.h"

namespace hostscreens {

class TF_Enviar_Pagamento_Banco : public ui::TForm {
    // Declared first: the references below are bound to them.
    std::unique_ptr<db::TQuery> pagamento_, parametro_, arquivo_, remessa_, lote_;

public:
    TF_Enviar_Pagamento_Banco();
    ~TF_Enviar_Pagamento_Banco() override;

    // Batches of KORVA_FIN.V_Pagamento_Eletronico (parameter SITUACAO).
    db::TQuery& Q_Pagamento;
    // The parameter row of the batch's account (parameter SEQUENCIAL_CONTA_CORRENTE).
    db::TQuery& Q_Parametro;
    // The batch's items; its text is SQLArquivo, which the generators restore.
    db::TQuery& Q_Arquivo;
    // Number of the next file of a payment date (parameter "data").
    db::TQuery& Q_Remessa;
    // One row per lote of the batch (parameter SEQUENCIAL_PAGAMENTO).
    db::TQuery& Q_Lote;
    // The item query as the form holds it: 'D' title rows and 'T' transfer
    // rows under an outer select aliased V, with no WHERE or ORDER BY.
    std::string SQLArquivo;

    // Opens the approved batches, stands on the given one and opens its
    // account's parameter row; false when no approved batch has that key.
    bool PosicionaPagamento(double sequencialPagamento);
};

// The item query text (also the initial SQLArquivo).
const std::string& SQLArquivoPagamentoEletronico();
// The same query giving only the columns named (every one when none is):
// the database computes no other. Raises for a name the query does not have.
std::string SQLArquivoPagamentoEletronico(const std::vector<std::string>& colunas);

}  // namespace hostscreens
