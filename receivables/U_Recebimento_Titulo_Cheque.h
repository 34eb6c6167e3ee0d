#pragma once
// The cheque window of a kind-"C" receipt: the title lines (upper grid), the
// cheques received (lower grid), the current account; "&OK" records one
// receipt line per title linked to every cheque; "&Cancela" removes the
// cheques saved meanwhile.
#include <string>
#include <vector>

#include "common/forms/C_Filter.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"

class TF_Recebimento_Titulo_Banco_Detalhe;
class TF_Recebimento_Titulo_Cheque_Detalhe;

class TF_Recebimento_Titulo_Cheque : public TFilter {
public:
    TF_Recebimento_Titulo_Cheque();
    ~TF_Recebimento_Titulo_Cheque() override;

    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    ui::TLabel* DBText1 = nullptr;  // total of the lines
    ui::TEdit* Edit3 = nullptr;     // account number
    ui::TSpeedButton* b_conta = nullptr;
    ui::TLabel* Label12 = nullptr;
    ui::TLabel* Label6 = nullptr;
    ui::TLabel* Label22 = nullptr;
    ui::TLabel* Label16 = nullptr;
    ui::TLabel* Label11 = nullptr;
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;  // "Adiciona"
    ui::TSpeedButton* SpeedButton2 = nullptr;  // "Modifica"
    ui::TSpeedButton* SpeedButton3 = nullptr;  // "Exclui"
    ui::TLabel* lbTotalCheque = nullptr;
    // the lines' "Modifica" (Enter) and "Exclui" (Ctrl+Del); the cheques' "Adiciona" (Ins) too
    ui::TPopupMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;

    std::string operacao_cheque;
    std::string operacao;
    TCaixaContaCorrente Conta;  // the account box and its labels
    TF_Recebimento_Titulo_Banco_Detalhe* F_Linha = nullptr;
    TF_Recebimento_Titulo_Cheque_Detalhe* F_Cheque = nullptr;

    void FormShow();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
    bool Edit3Exit(bool Mensagem = true);
    void b_contaClick();
    void b_modificaClick();
    void b_excluiClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    // A receipt of several titles takes exactly one cheque.
    void UmCheque();
    void Valor_Total_Cheque();
    void Total();
    std::vector<double> Cheques() const;
};

extern TF_Recebimento_Titulo_Cheque* F_Recebimento_Titulo_Cheque;
