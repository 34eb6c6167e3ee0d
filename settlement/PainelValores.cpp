/*
 * Holds the rules behind the amount panel, without touching any control. AtualizaValor is the one
 * function here that writes to the line; AcaoConta and Sugestao work only on the values passed in,
 * and LeParametrosPainel reads the company's settings with its own query. Comparisons are made in
 * cents so that floating-point residue does not count as a difference.
 */
#include "settlement/PainelValores.h"

#include "platform/db/Query.h"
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
    // The argument type selects the receipt line's overload, so this is not a recursive call.
    // Gross 100.00 with an addition of 5.00 and a discount of 2.00 gives net 103.00.
    AtualizaValor(l, PeloLiquido);
    if (d.State() != db::dsEdit && d.State() != db::dsInsert) d.Edit();
    if (PeloLiquido) d.FieldByName("VALOR_BRUTO").SetAsFloat(l.Bruto);
    else d.FieldByName("VALOR_LIQUIDO").SetAsFloat(l.Liquido);
}

TAcaoConta AcaoConta(const rtl::Variant& Valor, const rtl::Variant& Conta) {
    // An amount below one cent, such as 0.001, counts as 0 and clears the account.
    if (Valor.IsNullOrEmpty() || rtl::AmountToCents(Valor.AsFloat()) == 0) return TAcaoConta::Limpa;
    const bool vazia = Conta.IsNullOrEmpty() || rtl::Trim(Conta.AsString()).empty();
    return vazia ? TAcaoConta::Padrao : TAcaoConta::Mantem;
}

TSugestao Sugestao(double Aberto, double Liquido) {
    const int64_t aberto = rtl::AmountToCents(Aberto), liquido = rtl::AmountToCents(Liquido);
    if (aberto == liquido) return {};
    // Open 100.00 against net 95.50 leaves 450 cents, shown as a suggested discount of 4.50.
    const int64_t diferenca = aberto > liquido ? aberto - liquido : liquido - aberto;
    return {aberto > liquido ? "Desconto Sugerido" : "Acréscimo Sugerido",
            rtl::FormatFloat("##,###,##0.00", static_cast<double>(diferenca) / 100.0)};
}

TParametrosPainel LeParametrosPainel(int Empresa) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT P.REC_ACRESCIMO1_PERMITE_CONTA, P.REC_ACRESCIMO2_PERMITE_CONTA, P.REC_DESCONTO1_PERMITE_CONTA,\n"
        "       P.REC_DESCONTO2_PERMITE_CONTA, P.REC_ACRESCIMO1_PERMITE_VALOR, P.REC_ACRESCIMO2_PERMITE_VALOR,\n"
        "       P.REC_DESCONTO1_PERMITE_VALOR, P.REC_DESCONTO2_PERMITE_VALOR,\n"
        "       A1.CONTA CONTA_ACRESCIMO1, A2.CONTA CONTA_ACRESCIMO2, D1.CONTA CONTA_DESCONTO1, D2.CONTA "
        "CONTA_DESCONTO2\n"
        "  FROM KORVA_FIN.PARAMETROS P\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL A1 ON A1.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL A2 ON A2.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO2\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL D1 ON D1.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL D2 ON D2.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO2\n"
        " WHERE P.CODIGO_EMPRESA = :empresa");
    q.ParamByName("empresa").SetAsInteger(Empresa);
    q.Open();
    TParametrosPainel p;
    // A company without a parameter row gets the initial values: nothing permitted and no default
    // accounts.
    if (q.IsEmpty()) return p;
    // Columns are read by position: 0 to 3 account permissions, 4 to 7 amount permissions, 8 to 11
    // default accounts. The select list must keep this order, and only the value 1 permits.
    for (int i = 0; i < 4; ++i) {
        p.permiteConta[i] = q.Fields()[i].AsInteger() == 1;
        p.permiteValor[i] = q.Fields()[4 + i].AsInteger() == 1;
        p.contaPadrao[i] = q.Fields()[8 + i].AsFloat();
    }
    return p;
}

}  // namespace painel_valores
