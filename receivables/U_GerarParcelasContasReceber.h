#pragma once
// Instalments of a receivable title: copies of the title that the editor
// shows, each with its own key, the next instalment number and its due date.
#include <string>

#include "common/forms/C_Form.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Receber_Novo_Detalhe;

class TF_GerarParcelasContasReceber : public TF_Single_Form {
public:
    TF_GerarParcelasContasReceber();

    ui::TEdit* Edit1 = nullptr;  // Parcelas
    ui::TRadioGroup* RaruzoRadioGroup1 = nullptr;  // "Fixo", "Projeção Dias"
    ui::TEdit* Edit2 = nullptr;  // days between due dates
    ui::TLabel* Label3 = nullptr;  // the original due date
    ui::TLabel* Label4 = nullptr;
    ui::TLabel* Label5 = nullptr;
    ui::TLabel* Label6 = nullptr;
    ui::TLabel* Label7 = nullptr;  // the value of one instalment
    ui::TLabel* Label8 = nullptr;
    ui::TDBText* DBText1 = nullptr;
    ui::TSpeedButton* B_OK = nullptr;

    TF_Titulo_Receber_Novo_Detalhe* Detalhe = nullptr;
    std::string v_numero_titulo;
    double v_new_sequencial = 0;

    void FormShow(ui::TObject* Sender) override;
    void RaruzoRadioGroup1Click();
    void Edit1Exit();
    void B_OKClick();

    struct NumeroParcela {
        std::string prefixo;
        int proxima = 1;
    };
    // The prefix and the next instalment of a title number, with the company's separator.
    static NumeroParcela ProximaParcela(const std::string& numero, const std::string& separador);
};

extern TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber;
