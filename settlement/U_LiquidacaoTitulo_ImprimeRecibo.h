#pragma once
// "Imprimir o Recibo em nome do...": the receipt of a settlement made out to
// the client or to another name.
#include "common/forms/C_Filter.h"
#include "platform/ui/StdCtrls.h"

class TF_LiquidacaoTitulo_ImprimeRecibo : public TFilter {
public:
    TF_LiquidacaoTitulo_ImprimeRecibo();

    ui::TRadioButton* adrckCliente = nullptr;
    ui::TRadioButton* adrckOutro = nullptr;
    ui::TEdit* edtOutro = nullptr;

    void FormShow();
    void adrckClienteClick();
    void adrckOutroClick();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
};
