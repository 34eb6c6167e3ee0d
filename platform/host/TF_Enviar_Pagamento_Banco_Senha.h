#pragma once
// The host's password screen of the payment sending: the file dialog for a
// name already taken, the CNPJ and CPF check-digit validators, the bank
// register look-up and the totals and counters a remittance run leaves.
#include <memory>
#include <string>

#include "platform/ui/CheckCnpjCpf.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace hostscreens {

// The check-digit components are the shared ones.
using ui::TCheckCGC;
using ui::TCheckCPF;

class TF_Enviar_Pagamento_Banco_Senha : public ui::TForm {
    // Declared first: Q_Banco is bound to it.
    std::unique_ptr<db::TQuery> banco_;

public:
    TF_Enviar_Pagamento_Banco_Senha();
    ~TF_Enviar_Pagamento_Banco_Senha() override;

    ui::TOpenDialog& OpenDialog1;
    TCheckCGC& CheckCGC1;
    TCheckCPF& CheckCPF1;
    // REMESSA_PAGAMENTO_ELETRONICO of KORVA_FIN.BANCO (parameter CODIGO_BANCO).
    db::TQuery& Q_Banco;

    // What the last run left for its file check.
    double SomaValorPagamento = 0;
    double ValorTotalPagar = 0;
    double QtdeRegistrosControle = 0;
    double QtdeRegistros = 0;
    double QtdeTitulos = 0;
    int ErroRemessa = 0;
    // The path of the file the last run wrote ("" when none).
    std::string ArquivoRemessa;
    // The error that stopped the last run, as the error form showed it ("" when none).
    std::string MensagemErro;

    // Set by a caller without a person at the screen: an existing file of
    // the proposed name is replaced instead of asking for another name.
    bool SubstituiArquivoExistente = false;
};

}  // namespace hostscreens
