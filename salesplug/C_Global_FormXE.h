#pragma once
// The second generation of base forms, on the sales library's second
// connection: TCF_Global_FormXE (toolbar frame, Enter rule, update flags of
// a dataset's fields) and its single-form heir TCF_Single_FormXE.
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TCF_Global_FormXE : public ui::TForm {
public:
    TCF_Global_FormXE();
    void AfterConstruction() override;

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TPanel* Panel_Separator_1 = nullptr;
    ui::TToolButton* Template_Separator1 = nullptr;

    // Enter moves on: in a data grid to the next column (wrapping), in a memo
    // or a grid of the grid suite it is left alone when keepInMemo, elsewhere
    // to the next control.
    void FormKeyPress(ui::TObject* Sender, char32_t& Key);
    // Those fields get exactly Flags and are not required.
    static void SetFlagField(db::TDataSet& DataSet, const std::vector<std::string>& Field, db::TProviderFlags Flags);
    // The Keys identify the row; every other field leaves the WHERE.
    static void SetFlagKey(db::TDataSet& DataSet, const std::vector<std::string>& Keys);

protected:
    // The toolbar frame; heirs create it first in their AfterConstruction.
    void CriaMoldura();
    // Adds a captioned button to the toolbar.
    ui::TSpeedButton& BotaoToolBar(const std::string& name, const std::string& caption, const std::string& hint);
    ui::TToolButton& DivisorToolBar(const std::string& name);
    bool keepEnterInMemo_ = false;
};

// Title-click sort of a query that follows the marker lines: always ascending.
void OrdenaPorColuna(db::TCustomQuery& Query, const std::string& FieldName, const std::string& Direcao = {});

class TCF_Single_FormXE : public TCF_Global_FormXE {
public:
    TCF_Single_FormXE();
    void AfterConstruction() override;

    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* Main_PopupMenu = nullptr;
    ui::TMenuItem* Localizar = nullptr;
    ui::TMenuItem* LimparFiltro = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    void B_SairClick(ui::TObject* Sender);
    void FormCreate(ui::TObject* Sender);
};

// Binds the "Localizar" and "Limpar Filtro" entries to the first filter
// component of the form; none of the sales screens holds one, so both stay
// hidden. True when one was found.
bool LocalizaFiltro(ui::TCustomForm& Form, ui::TMenuItem& Localizar, ui::TMenuItem& LimparFiltro);
