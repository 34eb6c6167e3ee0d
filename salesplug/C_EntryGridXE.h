#pragma once
// TCF_EntryGridXE: the list base of the second generation, over one FireDAC
// query on the sales library's second connection, with the companies the
// user may see.
#include <memory>

#include "platform/db/FireDAC.h"
#include "salesplug/C_Global_FormXE.h"

class TCF_EntryGridXE : public TCF_Global_FormXE {
public:
    TCF_EntryGridXE();
    void AfterConstruction() override;

    std::unique_ptr<db::TFDQuery> MainTable;
    std::unique_ptr<db::TDataSource> dsMainTable;
    std::unique_ptr<db::TFDQuery> qryEmpresa;
    std::unique_ptr<db::TDataSource> dsEmpresa;

    ui::TSpeedButton* btnNovo = nullptr;
    ui::TSpeedButton* btnAltera = nullptr;
    ui::TSpeedButton* btnExclui = nullptr;
    ui::TSpeedButton* btnLocaliza = nullptr;
    ui::TSpeedButton* btnPesquisa = nullptr;
    ui::TSpeedButton* btnFiltro = nullptr;
    ui::TSpeedButton* btnImprime = nullptr;
    ui::TSpeedButton* btnSair = nullptr;
    ui::TPopupMenu* Main_PopupMenu = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Altera1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;
    ui::TMenuItem* Localizar = nullptr;
    ui::TMenuItem* LimparFiltro = nullptr;
    ui::TMenuItem* Imprime1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    // This base never reads the user's rights: they stay false.
    bool notInsert = false, notUpdate = false, notDelete = false;

    void Ativa_Desativa_Botoes();
    void btnSairClick(ui::TObject* Sender);
    void FormCreate(ui::TObject* Sender);
};
