#pragma once
// A demo list and its editor over KORVA.DEMO_CLIENTE: how a screen derives
// from the list and editor bases. The screen sets its components and
// overrides the named operations; everything else is the bases'.
#include <memory>

#include "common/forms/C_DetailGrid2.h"
#include "common/forms/C_EntryGrid2.h"
#include "platform/ui/DBCtrls.h"

class TF_Demo_Cliente_Detalhe : public TF_DetailGrid2 {
public:
    TF_Demo_Cliente_Detalhe();

    ui::TDBEdit* E_Codigo = nullptr;
    ui::TDBEdit* E_Nome = nullptr;
    ui::TDBEdit* E_Cidade = nullptr;
    ui::TDBEdit* E_Limite = nullptr;
    ui::TDBGrid* G_Historico = nullptr;

    // The list's data source: the editor edits the list's row in place.
    void Liga(db::TDataSource* fonte);
};

class TF_Demo_Cliente : public TF_EntryGrid2 {
public:
    TF_Demo_Cliente();
    ~TF_Demo_Cliente() override;

    std::unique_ptr<db::TQuery> Q_Cliente;
    std::unique_ptr<db::TUpdateSQL> U_Cliente;
    std::unique_ptr<db::TDataSource> DS_Cliente;
    ui::TDBGrid* DBGrid1 = nullptr;
    TF_Demo_Cliente_Detalhe* F_Demo_Cliente_Detalhe = nullptr;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_ExcluiClick(ui::TObject* Sender) override;

    // The list's save rule: a client has a name.
    void Q_ClienteBeforePost(db::TDataSet& DataSet);
};
