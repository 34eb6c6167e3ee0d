#pragma once
// The amount panel of an adjustment line (a settlement title line, a title
// receipt or cheque movement of a credit identification): gross or net
// from the two additions and two discounts, the default account of each
// amount, and the suggested addition or discount against the open value.
// Money is compared in cents.
#include <string>

#include "platform/db/DataSet.h"
#include "platform/rtl/Variant.h"

namespace painel_valores {

// Under gross the net follows (gross + additions - discounts), under net the
// gross; empty amounts count as 0. The line is put in edit.
void AtualizaValor(db::TDataSet& Linha, bool PeloLiquido);

// What an amount's account becomes: an amount other than 0 with an empty
// account takes the default, one with an account keeps it, 0 clears it.
enum class TAcaoConta { Mantem, Padrao, Limpa };
TAcaoConta AcaoConta(const rtl::Variant& Valor, const rtl::Variant& Conta);

// "Desconto Sugerido" when the open value exceeds the net, "Acréscimo
// Sugerido" when the net exceeds it, both empty when equal; the amount
// formatted "##,###,##0.00".
struct TSugestao {
    std::string Rotulo;
    std::string Valor;
};
TSugestao Sugestao(double Aberto, double Liquido);

// The company's amount-panel parameters: which of the four amounts (addition
// 1, 2, discount 1, 2) may take an account and a value, and each one's
// default account number (0 when the parameters name none).
struct TParametrosPainel {
    bool permiteConta[4] = {};
    bool permiteValor[4] = {};
    double contaPadrao[4] = {};
};
TParametrosPainel LeParametrosPainel(int Empresa);

}  // namespace painel_valores
