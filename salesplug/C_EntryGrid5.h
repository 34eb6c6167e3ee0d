#pragma once
// TF_EntryGrid5: the list base of the export-order screens, on the host's
// database. Its filter is the criteria dialog, whose rows the list keeps
// from one filter to the next; its toolbar follows the rows after every
// open, post and delete.
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Language.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_FiltroGlobal2;

class TF_EntryGrid5 : public ui::TForm {
public:
    TF_EntryGrid5();
    ~TF_EntryGrid5() override;

    ui::TPanel* Template_Panel1 = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Altera = nullptr;
    ui::TSpeedButton* B_Exclui = nullptr;
    ui::TSpeedButton* B_Localiza = nullptr;
    ui::TSpeedButton* B_Pesquisa_Principal = nullptr;
    ui::TSpeedButton* B_Filtro = nullptr;
    ui::TSpeedButton* B_Print = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Altera1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;
    ui::TMenuItem* Filtro1 = nullptr;
    ui::TMenuItem* Imprime1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    std::unique_ptr<db::TQuery> MainTable;
    std::unique_ptr<db::TUpdateSQL> UPD_MainTable;
    std::unique_ptr<db::TDataSource> DS_MainTable;
    // The form's texts in the user's language; "IDS_0" heads the listing's title.
    ui::TsiLang* siLang_F_EntryGrid5 = nullptr;
    // The criteria rows of the last confirmed filter, in the cache only.
    std::unique_ptr<db::TQuery> Q_Criterio_Filtro2;
    std::unique_ptr<db::TUpdateSQL> Upd_Criterio;

    // What "&Imprime" lists; heirs set one.
    ui::TDBGrid* Grid = nullptr;
    ui::TcxGridDBTableView* cxGridTV = nullptr;
    ui::TcxGridDBBandedTableView* cxGridBandTV = nullptr;

    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    void FormCreate(ui::TObject* Sender);
    void FormShow(ui::TObject* Sender);
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
    void FormDestroy(ui::TObject* Sender);
    void FormKeyPress(ui::TObject* Sender, char32_t& Key);
    void B_LocalizaClick(ui::TObject* Sender);
    void B_AlteraClick(ui::TObject*) {}
    void B_ExcluiClick(ui::TObject*) {}
    void B_SairClick(ui::TObject* Sender);
    void B_FiltroClick(ui::TObject* Sender);
    void B_PrintClick(ui::TObject* Sender);
    void Ativa_Desativa_Botoes();
    void CliqueTitulo(ui::TColumn& Column);
    void CliqueTituloCxGrid(ui::TcxGridDBTableView& pGrid, ui::TColumn& Column);

    // Empties the destination and appends a copy of every source row, field by position.
    static void CopiaCriterios(db::TDataSet& Destino, db::TDataSet& Origem);

private:
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
};
