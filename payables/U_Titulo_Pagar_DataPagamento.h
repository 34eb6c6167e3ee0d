#pragma once
// TF_Titulo_Pagar_DataPagamento ("Informe a data"): the payment date of a
// payable-title receipt, the date the receipt queries take from it and the
// amount in words the receipts print.
#include <string>

#include "common/forms/C_Filter.h"
#include "platform/print/Extenso.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ExtEdits.h"

class TF_Titulo_Pagar_DataPagamento : public TFilter {
public:
    TF_Titulo_Pagar_DataPagamento();

    ui::TDateEdit* data_pagamento = nullptr;
    // "N": receipt of the selected titles; "S": of one payment transaction.
    std::string v_lista_valor_liquidado = "N";
    double v_valor_titulo = 0;
    print::TExtenso Extenso1;

    // No date: the message, the focus back to the date, the dialog stays open.
    void B_OKClick(ui::TObject* Sender) override;
    // The receipts' date: the typed one from 01/01/1970 to today + 3650 days,
    // both included; otherwise null (the receipts then show today).
    rtl::Variant DataRecibo() const;
    // The amount in words between parentheses.
    std::string ValorExtenso(double Valor) const;
};
