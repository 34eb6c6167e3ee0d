#pragma once
// The field editor of a bar-code layout: which characters of the bar code or
// of the typeable line go into which column of a payable title's modality.
#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"

class TF_Config_Boleto : public TF_DetailGrid2 {
public:
    TF_Config_Boleto();

    ui::TDBEdit* DBE_Ordem = nullptr;
    ui::TDBEdit* DBE_Campo = nullptr;
    ui::TSpeedButton* B_PesquisaCampo = nullptr;
    ui::TDBEdit* DBE_Descricao = nullptr;
    ui::TDBEdit* DBE_Posicao = nullptr;
    ui::TDBEdit* DBE_Tamanho = nullptr;
    ui::TDBRadioGroup* DBRG_Tipo = nullptr;

    // The type editor's DS_Config_Boleto.
    void Liga(db::TDataSource* fonte);
    void DBE_CampoExit(ui::TObject* Sender);
    void B_PesquisaCampoClick(ui::TObject* Sender);
};
