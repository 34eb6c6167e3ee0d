#pragma once
// TF_Titulo_Pagar_DataPagamento ("Informe a data"): the payment date of a
// payable-title receipt, and the holder of the six receipt layouts with the
// queries that feed them. The payable list prints through it; a payment
// screen creates its own, fills KORVA.CLAUSULA_IN (key 0 the titles, and in
// "S" mode key 99 the transaction lines and key 12 the transactions) and
// calls ImprimeRecibo.
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Extenso.h"
#include "platform/print/Report.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ExtEdits.h"

class TF_Titulo_Pagar_DataPagamento : public TFilter {
  public:
    TF_Titulo_Pagar_DataPagamento();
    ~TF_Titulo_Pagar_DataPagamento() override;

    ui::TDateEdit* data_pagamento = nullptr;
    // "N": receipt of the selected titles; "S": of one payment transaction.
    std::string v_lista_valor_liquidado = "N";
    double v_valor_titulo = 0;
    print::TExtenso Extenso1;

    std::unique_ptr<db::TQuery> Q_Empresa_Report;
    std::unique_ptr<db::TQuery> Q_Firma;
    std::unique_ptr<db::TQuery> Q_Recibo;
    std::unique_ptr<db::TQuery> Q_Pagamento;
    std::unique_ptr<db::TQuery> Q_FormaPagamento;
    std::unique_ptr<db::TQuery> Q_HistoricoPagamento;
    std::unique_ptr<db::TQuery> Q_Recibo_layoutA;

    // The receipt layouts: A ppReport4, B ppReport1, C ppReport2, D ppReport3,
    // E ppReport5, F ppRLayout_F.
    std::unique_ptr<print::TReport> ppReport1, ppReport2, ppReport3, ppReport4, ppReport5, ppRLayout_F;

    // No date: the message, the focus back to the date, the dialog stays open.
    void B_OKClick(ui::TObject* Sender) override;
    // The receipts' date: the typed one from 01/01/1970 to today + 3650 days,
    // both included; otherwise null (the receipts then show today).
    rtl::Variant DataRecibo() const;
    // The amount in words between parentheses.
    std::string ValorExtenso(double Valor) const;

    void Q_ReciboBeforeOpen(db::TDataSet& DataSet);
    void Q_FormaPagamentoBeforeOpen(db::TDataSet& DataSet);

    // The layout letter ("A" .. "F") of a value of "IMPRIME_RECIBO_PAGAR":
    // "LAYOUT_B" .. "LAYOUT_F", anything else A.
    static char Layout(const rtl::Variant& ImprimeReciboPagar);
    // The company's and the paying firm's rows.
    void AbreEmpresa(const rtl::Variant& CodigoEmpresa);
    // The latest day of the title's payments that receipts C and D list
    // (settlement types to pay of kind "B", "C" or "D"); null when none.
    static rtl::Variant UltimoPagamento(const rtl::Variant& SequencialTituloPagar);
    // Reopens the layout's queries and previews the layout. Layouts B to F first check the supplier's paid
    // total and refuse, with "Não existe pagamento para o título <NumeroTitulo>!", when nothing was paid;
    // false then.
    bool ImprimeRecibo(char Layout, const std::string& NumeroTitulo);
    print::TReport& Relatorio(char Layout);

  private:
    std::unique_ptr<print::TDBPipeline> PL_Recibo, PL_Firma, PL_Empresa, PL_ReciboA;
    void CriaConsultas();
    void CriaRelatorios();
    void ReabreRecibo();
    // Layouts C and D: the reference, the running amount and the payment and
    // observation lines of the receipt row's supplier on the date.
    struct Historico {
        std::string referencia;
        double valor = 0;
        std::vector<std::string> formas, numeros, observacoes;
    };
    Historico LeHistorico();
    void DetalheB(print::TReport& r);
    void DetalheC(print::TReport& r, bool limita);
    void DetalheF(print::TReport& r);
};
