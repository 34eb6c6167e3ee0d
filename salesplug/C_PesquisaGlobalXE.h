#pragma once
// TF_PesquisaGlobalXE: the search dialog of the sales library's second
// connection. The caller's SELECT is wrapped between the condition and sort
// markers; the user's search text reaches the database only as a bound
// parameter.
#include <memory>
#include <string>

#include "common/forms/SearchDialog.h"
#include "platform/db/FireDAC.h"
#include "platform/db/MemData.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_PesquisaGlobalXE : public ui::TForm {
public:
    TF_PesquisaGlobalXE();
    ~TF_PesquisaGlobalXE() override;
    void AfterConstruction() override;

    // The text lives on query; cdsMain holds its rows through dspMain.
    std::unique_ptr<db::TFDQuery> query;
    std::unique_ptr<db::TDataSetProvider> dspMain;
    std::unique_ptr<db::TClientDataSet> cdsMain;
    std::unique_ptr<db::TDataSource> DataSource1;

    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TComboBox* ComboBox1 = nullptr;  // column to search
    ui::TComboBox* ComboBox2 = nullptr;  // operator
    ui::TEdit* Word_Search = nullptr;
    ui::TRadioButton* RB_Maiusculas = nullptr;
    ui::TRadioButton* RB_Minusculas = nullptr;
    ui::TRadioButton* RB_Identico = nullptr;
    ui::TPanel* Panel_Pesquisa = nullptr;
    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;
    ui::TSpeedButton* B_Tabela = nullptr;  // hidden, as in the finance dialog
    ui::TSpeedButton* B_Localiza = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Pesquisar1 = nullptr;
    ui::TMenuItem* OK1 = nullptr;       // Enter
    ui::TMenuItem* Cancela1 = nullptr;  // Esc
    ui::TPopupMenu* PopupMenu2 = nullptr;
    ui::TMenuItem* Localizar1 = nullptr;  // Enter in the search panel

    int ResultField = 1;
    bool WordSearch = false;
    ui::TForm* TableForm = nullptr;

    // The value of column ResultField (1-based) of the row chosen, Null when
    // the user cancels.
    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                      const std::string& OrderField);

    void B_LocalizaClick(ui::TObject* Sender);
    // Title click: sorts ascending by the column.
    void CliqueTitulo(const std::string& FieldName);

private:
    void Reabre();
    bool searchFlag_ = false;
};

// The one instance, created at the library's start-up.
extern TF_PesquisaGlobalXE* F_PesquisaGlobalXE;
