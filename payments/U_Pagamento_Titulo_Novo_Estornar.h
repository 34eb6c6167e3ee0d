#pragma once
// "Estornar Pagamento": the reversal of the current title's payment by a
// bank movement (every title of a cheque) on a date, with a bank history and
// a movement species.
#include "platform/ui/NumEdit.h"
#include "common/forms/C_Filter.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Estornar : public TFilter {
public:
    TF_Pagamento_Titulo_Novo_Estornar();
    ui::TLabel* lbNumeroTitulo = nullptr;
    ui::TLabel* lbChave = nullptr;
    ui::TLabel* lbValorLiquido = nullptr;
    ui::TDateEdit* cxDateEdit1 = nullptr;
    ui::TNumEdit* NumEdit1 = nullptr;
    ui::TSpeedButton* b_historico = nullptr;
    ui::TLabel* lbhistorico = nullptr;
    ui::TEdit* EdtEspecie = nullptr;
    ui::TSpeedButton* B_Especie = nullptr;

    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
    void b_historicoClick();
    void NumEdit1Exit();
    void B_EspecieClick();
    void EdtEspecieExit();
};
