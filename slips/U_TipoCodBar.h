#pragma once
// The bar-code type editor: the type's description and default mark on the
// bank editor's DS_TipoCodBar, and the grid of its field layout
// (KORVA_FIN.V_CONFIG_BOLETO) edited through TF_Config_Boleto.
#include <memory>

#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"

class TF_Config_Boleto;

class TF_TipoCodBar : public TF_DetailGrid2 {
public:
    TF_TipoCodBar();
    ~TF_TipoCodBar() override;

    ui::TDBText* DBT_Codigo = nullptr;
    ui::TDBEdit* dbDescricaoTipo = nullptr;
    ui::TDBCheckBox* Chk_Padrao = nullptr;
    std::unique_ptr<db::TQuery> Q_Config_Boleto;
    std::unique_ptr<db::TUpdateSQL> Upd_Config_Boleto;
    std::unique_ptr<db::TDataSource> DS_Config_Boleto;
    ui::TDBGrid* DBG_Config_Boleto = nullptr;
    ui::TButton* B_Adiciona = nullptr;
    ui::TButton* B_Modifica = nullptr;
    ui::TButton* B_Exclui = nullptr;
    TF_Config_Boleto* F_Config_Boleto = nullptr;

    // The bank editor's DS_TipoCodBar.
    void Liga(db::TDataSource* fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_AdicionaClick(ui::TObject* Sender);
    void B_ModificaClick(ui::TObject* Sender);
    void B_ExcluiClick(ui::TObject* Sender);
    void Q_Config_BoletoNewRecord(db::TDataSet& DataSet);
    void Q_Config_BoletoBeforePost(db::TDataSet& DataSet);

    // Whether the name is a column of KORVA_FIN.TITULO_PAGAR_MODALIDADE (a
    // failed look-up counts as no); the name is bound, never part of the SQL.
    static bool CampoValido(const std::string& NomeCampo);

private:
    void AbreCampos();
    void AdicionaOuModifica(bool novo);
    db::TDataSource* fonte_ = nullptr;
};
