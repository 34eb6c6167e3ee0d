#pragma once
// The confirmation of an identification that starts from one title or
// cheque: the chosen credits pay it, each with the amount taken from it and
// its share of the additions and discounts (RateioCreditos); one receipt (or
// cheque movement) and one link per credit, and each credit stamped
// identified when its value is used up. One transaction: a failure leaves no
// row of any credit.
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "settlement/RateioCreditos.h"

namespace confirmacao_identificacao {

struct TCreditoEscolhido {
    double IdCredito = 0;
    double Movimento = 0;      // the credit's bank movement
    rtl::Variant TipoBaixa;    // the credit's settlement type
    rtl::TDateTime Data = 0;   // the movement's date: the line's date
    double Valor = 0;          // the amount taken from the credit
};

// The four ledger-account keys of the additions and discounts (0: none).
struct TContas {
    double Acrescimo1 = 0, Acrescimo2 = 0, Desconto1 = 0, Desconto2 = 0;
};

// Title (Cheque = false) or cheque: the key, its net value the credits must
// add up to, its additions and discounts. Refusals are error boxes and a
// silent abort, nothing written.
void Confirma(bool Cheque, double Chave, const std::vector<TCreditoEscolhido>& Creditos, double Liquido,
              const rateio_creditos::TEncargos& Totais, const TContas& Contas);

// DATA_IDENTIFICACAO of a credit: today when its titles, cheques and refunds
// add up to its value (in cents), else none.
void AtualizaDataCredito(double IdCredito);

}  // namespace confirmacao_identificacao
