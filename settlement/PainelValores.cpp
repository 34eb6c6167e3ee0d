#include "settlement/PainelValores.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "receivables/U_Recebimento_Titulo.h"

namespace painel_valores {

namespace {
double Valor(db::TDataSet& d, const char* campo) { return d.FieldByName(campo).AsFloat(); }
}  // namespace

void AtualizaValor(db::TDataSet& d, bool PeloLiquido) {
    // the receipt line's gross and net rule, one for every adjustment line
    TLinhaRecebimento l;
    l.Bruto = Valor(d, "VALOR_BRUTO");
    l.Liquido = Valor(d, "VALOR_LIQUIDO");
    l.Acrescimo1 = Valor(d, "ACRESCIMO1");
    l.Acrescimo2 = Valor(d, "ACRESCIMO2");
    l.Desconto1 = Valor(d, "DESCONTO1");
    l.Desconto2 = Valor(d, "DESCONTO2");
    AtualizaValor(l, PeloLiquido);
    if (d.State() != db::dsEdit && d.State() != db::dsInsert) d.Edit();
    if (PeloLiquido) d.FieldByName("VALOR_BRUTO").SetAsFloat(l.Bruto);
    else d.FieldByName("VALOR_LIQUIDO").SetAsFloat(l.Liquido);
}

TAcaoConta AcaoConta(const rtl::Variant& Valor, const rtl::Variant& Conta) {
    if (Valor.IsNullOrEmpty() || rtl::AmountToCents(Valor.AsFloat()) == 0) return TAcaoConta::Limpa;
    const bool vazia = Conta.IsNullOrEmpty() || rtl::Trim(Conta.AsString()).empty();
    return vazia ? TAcaoConta::Padrao : TAcaoConta::Mantem;
}

TSugestao Sugestao(double Aberto, double Liquido) {
    const int64_t aberto = rtl::AmountToCents(Aberto), liquido = rtl::AmountToCents(Liquido);
    if (aberto == liquido) return {};
    const int64_t diferenca = aberto > liquido ? aberto - liquido : liquido - aberto;
    return {aberto > liquido ? "Desconto Sugerido" : "Acréscimo Sugerido",
            rtl::FormatFloat("##,###,##0.00", static_cast<double>(diferenca) / 100.0)};
}

}  // namespace painel_valores
