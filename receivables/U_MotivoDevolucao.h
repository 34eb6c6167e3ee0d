#pragma once
// "Motivo Devolução": the register of sales-return reasons
// (KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA), active or inactive, with its detail
// "Motivo Devolução Detalhe" editing the list's current row.
#include <memory>

#include "common/forms/C_DetailGrid2.h"
#include "common/forms/C_EntryGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_MotivoDevolucaoDetalhe : public TF_DetailGrid2 {
public:
    TF_MotivoDevolucaoDetalhe();
    ~TF_MotivoDevolucaoDetalhe() override;

    ui::TDBEdit* DBEdit2 = nullptr;  // "Código"
    ui::TDBEdit* DBEdit1 = nullptr;  // "Descrição"
    ui::TDBCheckBox* DBCheckBox1 = nullptr;  // "Quebra de Peso"
    ui::TDBCheckBox* DBCheckBox2 = nullptr;  // "Confirmar Motivo na Recepção Física"
    ui::TDBCheckBox* DBCheckBox3 = nullptr;  // "Ativo"
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;  // "Setor Ocorrência"
    std::unique_ptr<db::TQuery> qrySetorOcorrenciaDevolucao;
    std::unique_ptr<db::TDataSource> DS_Setor;

    void Liga(db::TDataSource* Fonte);
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
};

class TF_MotivoDevolucao : public TF_EntryGrid2 {
public:
    TF_MotivoDevolucao();
    ~TF_MotivoDevolucao() override;

    ui::TRadioGroup* rdgAtivos = nullptr;  // "Ativo" (1), "Inativo" (0)
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<db::TQuery> Q_MotivoDevolucao;
    std::unique_ptr<db::TUpdateSQL> UpdateSQL1;
    std::unique_ptr<db::TDataSource> DS_MotivoDevolucao;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_ExcluiClick(ui::TObject* Sender) override;
    void B_PrintClick(ui::TObject* Sender) override;
    // Lists the reasons of the chosen state.
    void rdgAtivosClick();
    void Q_MotivoDevolucaoAfterInsert(db::TDataSet& DataSet);
    void Q_MotivoDevolucaoBeforePost(db::TDataSet& DataSet);
};

extern TF_MotivoDevolucao* F_MotivoDevolucao;
extern TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe;
