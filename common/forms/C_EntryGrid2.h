#pragma once
// TF_EntryGrid2: the first-generation list screen. The heir supplies the
// query (MainTable), the grid and the editor it opens; the base supplies the
// toolbar, the user's rights, the filter and the title-click sort that
// rewrite the query text, the refresh of one row after an edit and a
// column listing of the grid.
#include <string>

#include "common/forms/FormHelpers.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

class TF_EntryGrid2 : public ui::TForm, public forms::TToolBarFrame {
public:
    TF_EntryGrid2();

    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Altera = nullptr;
    ui::TSpeedButton* B_Exclui = nullptr;
    ui::TToolButton* ToolButton5 = nullptr;
    ui::TSpeedButton* B_Filtro = nullptr;
    ui::TSpeedButton* B_Print = nullptr;
    ui::TToolButton* ToolButton6 = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Altera1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;
    ui::TMenuItem* Filtro1 = nullptr;
    ui::TMenuItem* Imprime1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;
    ui::TMenuItem* Permisses1 = nullptr;

    db::TQuery* MainTable = nullptr;
    db::TQuery* MainTableFiltro = nullptr;
    std::string SQL_INICIAL_Filtro;
    std::string ULTIMO_CRITERIO_Filtro;
    std::string ULTIMO_ORDER_BY_Filtro;
    std::string ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    ui::TDBGrid* Grid = nullptr;
    ui::TcxGridDBTableView* cxGridTV = nullptr;
    ui::TcxGridDBBandedTableView* cxGridBandTV = nullptr;
    std::string Log_Korva;

    virtual void FormCreate(ui::TObject* Sender);
    // Heirs call it after setting MainTable and the grid fields.
    virtual void FormShow(ui::TObject* Sender);
    virtual void FormDestroy(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
    void SetMaintableFiltro(db::TQuery& Query) { MainTableFiltro = &Query; }
    std::string GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    std::string GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    // Heirs bind their own "&Novo"; "&Altera" and "&Exclui" call these first.
    virtual void B_NovoClick(ui::TObject* Sender);
    virtual void B_AlteraClick(ui::TObject* Sender);
    virtual void B_ExcluiClick(ui::TObject* Sender);
    virtual void B_FiltroClick(ui::TObject* Sender);
    virtual void B_PrintClick(ui::TObject* Sender);
    virtual void B_SairClick(ui::TObject* Sender);
    // The saved filter and sort plus an extra condition, without the dialog.
    void AplicaFiltro(const std::string& Condicao);
    // Title-click sort with a direction that alternates on the same column.
    virtual void OnCliqueTitulo(ui::TColumn& Column);
    // Re-reads the current row of MainTable by its key column, writing nothing.
    void AtualizaValueFields(const std::string& pChaveUnica);

private:
    void Filtra(bool Oculto, const std::string& Condicao);
};

// Sorts a grid's query by one column, always ascending.
void OrdenaPorColuna(ui::TCustomDBGrid& Grid, ui::TColumn& Column);
