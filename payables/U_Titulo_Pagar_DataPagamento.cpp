// TF_Titulo_Pagar_DataPagamento: the payment-date prompt of the receipts.
#include "payables/U_Titulo_Pagar_DataPagamento.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

// Builds the date prompt, checks the typed date on OK and turns it into the value the receipts
// use. The constructor sets the currency words before ValorExtenso can need them, and creates the
// queries last.
TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento() {
    SetCaption("Informe a data");
    auto& rotulo = ui::CreateControl<ui::TLabel>(*this, "L_DataPagamento", this);
    rotulo.SetCaption("Data Pagamento");
    data_pagamento = &ui::CreateControl<ui::TDateEdit>(*this, "data_pagamento", this);
    data_pagamento->SetTabStop(true);
    Extenso1.MoedaSingular = "real";
    Extenso1.MoedaPlural = "reais";
    Extenso1.CentavoSingular = "centavo";
    Extenso1.CentavoPlural = "centavos";
    CriaConsultas();
}

void TF_Titulo_Pagar_DataPagamento::B_OKClick(ui::TObject*) {
    bool valida = false;
    try {
        // An exception while reading the date counts as an invalid entry, so it ends in the same
        // message as an empty field.
        valida = !data_pagamento->IsEmpty() && data_pagamento->Date() != 0;
    } catch (const rtl::Exception&) {
        valida = false;
    }
    if (!valida) {
        ui::MessageDlg("Informe uma data válida !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Visible() && data_pagamento->CanFocus()) data_pagamento->SetFocus();
        return;
    }
    // Only this line accepts the dialog; the range is not checked here, so 31/12/1969 passes and
    // DataRecibo later returns null.
    SetModalResult(ui::mrOk);
}

rtl::Variant TF_Titulo_Pagar_DataPagamento::DataRecibo() const {
    rtl::TDateTime dia = 0;
    try {
        if (data_pagamento->IsEmpty()) return rtl::Variant::Null();
        // Dropping the time keeps a date on the last permitted day from exceeding fim.
        dia = rtl::DateOf(data_pagamento->Date());
    } catch (const rtl::Exception&) {
        return rtl::Variant::Null();
    }
    const rtl::TDateTime inicio = rtl::EncodeDate(1970, 1, 1);
    const rtl::TDateTime fim = rtl::DateOf(rtl::Date()) + 3650;
    if (dia < inicio || dia > fim) return rtl::Variant::Null();
    return rtl::Variant::FromDate(dia);
}

std::string TF_Titulo_Pagar_DataPagamento::ValorExtenso(double Valor) const { return "(" + Extenso1.Texto(Valor) + ")"; }
