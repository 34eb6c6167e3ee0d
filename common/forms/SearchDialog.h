#pragma once
// What the search dialogs share: the toolbar ("&OK", "&Cancela", the hidden
// "&Tabela"), the form's menu (search, OK on Enter, Cancel on Esc), the
// read-only grid over the dialog's query on "Data_Base", and the search
// panel whose typed value reaches the query only as a bound parameter.
#include <memory>
#include <string>
#include <vector>

#include "common/forms/FormHelpers.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

enum class pgStyle { pgSingle = 0, pgWordSearch = 1 };
using enum pgStyle;

namespace forms {

// Name of the bound value of a search.
inline const std::string ParametroPesquisa = "pPesquisa";

class TSearchDialog : public ui::TForm {
public:
    TSearchDialog();
    ~TSearchDialog() override;

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;
    ui::TSpeedButton* B_Tabela = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Pesquisar1 = nullptr;
    ui::TMenuItem* OK1 = nullptr;
    ui::TMenuItem* Cancela1 = nullptr;
    ui::TPanel* Panel_Pesquisa = nullptr;
    ui::TEdit* Word_Search = nullptr;
    ui::TPopupMenu* PopupMenu2 = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<db::TQuery> Query;
    std::unique_ptr<db::TDataSource> DataSource1;

    int ResultField = 1;
    bool WordSearch = false;
    ui::TCustomForm* TableForm = nullptr;

    virtual void B_OKClick(ui::TObject* Sender);
    virtual void B_CancelaClick(ui::TObject* Sender);
    virtual void B_PesquisaClick(ui::TObject* Sender) = 0;

protected:
    // The search button of the panel (or of the toolbar) that menu entries click.
    ui::TControl* BotaoPesquisa = nullptr;
    // The grid the rows are shown in (DBGrid1 unless a dialog brings its own).
    ui::TCustomDBGrid* Grade = nullptr;
    // Clicks the search button, then focuses the grid.
    void PesquisaEFocaGrade();
};

// The field list, operator list and case-mode buttons of the second and
// fifth generations.
class TSearchDialogFields : public TSearchDialog {
public:
    // localizar: the caption of the search panel's Enter entry.
    TSearchDialogFields(const std::vector<std::string>& operadores, const std::string& localizar);

    ui::TComboBox* ComboBox1 = nullptr;  // fields
    ui::TComboBox* ComboBox2 = nullptr;  // operators
    ui::TRadioButton* RB_Maiusculas = nullptr;
    ui::TRadioButton* RB_Minusculas = nullptr;
    ui::TRadioButton* RB_Identico = nullptr;
    // The toolbar's "&Localizar" of the fifth generation (null in the second).
    ui::TSpeedButton* B_Localiza = nullptr;
    // Enter in the search text: search, then the grid.
    ui::TMenuItem* Localizar1 = nullptr;

    virtual void Word_SearchChange(ui::TObject* Sender);

protected:
    // The toolbar's "&Localizar", disabled while the search text is empty.
    void CriaLocalizar();
    // Closes the query, sets its text and opens it; with the search panel
    // the field and operator lists start at the given positions (from 1).
    void Prepara(const std::string& texto, int resultField, int defaultField, int defaultOperator, bool busca);
    // Column ResultField of the current row when the dialog ended with OK; null otherwise.
    rtl::Variant Resultado(ui::TModalResult resultado) const;
    // The condition of the chosen field, operator and case mode at the WHERE
    // marker, the value bound.
    void PoeCondicao();
    void PreencheCampos();
};

// Every field of the dataset as a grid column, ROWID hidden.
void MostraSemRowid(ui::TCustomDBGrid& grid, const db::TDataSet& dataSet);

}  // namespace forms
