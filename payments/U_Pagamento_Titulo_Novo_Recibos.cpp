// The payment receipts of the lines of the transaction just settled: the
// titles (key 0), lines (key 99) and transactions (key 12) handed to the
// payable-title receipt form in the layout the installation prints. The
// screen and the payment dialog both print through here.
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"

void TF_Pagamento_Titulo_Novo::ImprimeRecibosPagamento() {
    // a holder of the receipts' queries and layouts, freed after the preview
    auto recibo = ui::MakeOwned<TF_Titulo_Pagar_DataPagamento>("F_Titulo_Pagar_DataPagamento");
    LimpaClausulaIn(0);
    LimpaClausulaIn(99);
    LimpaClausulaIn(12);
    db::TQuery& l = *Q_Pagamento_Titulo;
    for (l.First(); !l.Eof(); l.Next()) {
        InsereClausulaIn(0, rtl::Variant(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()));
        InsereClausulaIn(99, rtl::Variant(l.FieldByName("ID_TRANSACAO_TITULO_PAGAR").AsFloat()));
    }
    db::TQuery& t = *Q_TransacaoPag;
    for (t.First(); !t.Eof(); t.Next())
        InsereClausulaIn(12, rtl::Variant(t.FieldByName("ID_TRANSACAO_PAGAMENTO").AsFloat()));
    // the company and the date come from the last line
    const bool temLinha = !l.IsEmpty();
    recibo->Q_Empresa_Report->Close();
    recibo->Q_Empresa_Report->ParamByName("CODIGO_EMPRESA")
        .SetValue(temLinha ? l.FieldByName("CODIGO_EMPRESA").Value() : rtl::Variant::Null());
    recibo->Q_Empresa_Report->Open();
    recibo->Q_Firma->Close();
    recibo->Q_Firma->ParamByName("CODIGO_EMPRESA").SetValue(EmpresaAtual());
    recibo->Q_Firma->Open();
    char layout = TF_Titulo_Pagar_DataPagamento::Layout(ValorConfiguracao("IMPRIME_RECIBO_PAGAR"));
    if (layout == 'E') layout = 'A';  // the payment prints four layouts and the default one
    if (layout == 'F') recibo->v_lista_valor_liquidado = "S";
    if (layout == 'C' || layout == 'D') {
        const rtl::Variant dia = TF_Titulo_Pagar_DataPagamento::UltimoPagamento(
            temLinha ? l.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value() : rtl::Variant::Null());
        if (dia.IsNull()) pagamento::Aviso("Não existe Pagamento nesta data!", ui::TMsgDlgType::mtWarning);
        recibo->data_pagamento->SetDate(dia.AsDateTime());
    }
    recibo->ImprimeRecibo(layout, temLinha ? l.FieldByName("NUMERO_TITULO").AsString() : std::string());
}
