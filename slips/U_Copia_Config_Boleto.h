#pragma once
// Copies a bar-code type with its field layout to another bank (or the same
// one) in one transaction.
#include "common/forms/C_Filter.h"
#include "platform/ui/StdCtrls.h"

class TF_Copia_Config_Boleto : public TFilter {
public:
    TF_Copia_Config_Boleto();

    double codigoBancoOrigem = 0;
    double idTipoCodBarOrigem = 0;
    ui::TLabel* L_BancoOrigem = nullptr;
    ui::TLabel* L_TipoCodBarOrigem = nullptr;
    ui::TEdit* edtBanco = nullptr;
    ui::TSpeedButton* B_PesquisaBanco = nullptr;
    ui::TLabel* L_NomeBancoDestino = nullptr;

    void B_OKClick(ui::TObject* Sender) override;
    void edtBancoExit(ui::TObject* Sender);
    void edtBancoKeyPress(ui::TObject* Sender, char32_t& Key);
    void B_PesquisaBancoClick(ui::TObject* Sender);

private:
    // The typed destination code when it is a bank of the register.
    bool BancoDestinoExiste(double& codigo) const;
};
