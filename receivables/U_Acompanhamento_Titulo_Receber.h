#pragma once
// The follow-up comment editor of a receivable title, on the title editor's
// comment rows.
#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Acompanhamento_Titulo_Receber : public TF_DetailGrid5 {
public:
    TF_Acompanhamento_Titulo_Receber();

    ui::TDBMemo* DBRichEdit1 = nullptr;               // Comentários
    ui::TCheckBox* cbProxAcompanhamento = nullptr;    // "Próximo Acompanhamento em"
    ui::TDBEdit* DBEDATA_PROX_OCORRENCIA = nullptr;

    void Liga(db::TDataSource* fonte);
    void FormShow(ui::TObject* Sender) override;
    void cbProxAcompanhamentoClick();
};

extern TF_Acompanhamento_Titulo_Receber* F_Acompanhamento_Titulo_Receber;
