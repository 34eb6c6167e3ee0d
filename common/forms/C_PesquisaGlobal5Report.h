#pragma once
// TF_PesquisaGlobal5Report: the search dialog of report parameters: the
// fifth-generation search, a choice of active or inactive rows, and, with
// multiple selection, ticks on several rows whose values all come back.
// Ticks stay in the dialog's cache and never reach the database. One global
// instance, created at the start-up of the finance and report libraries.
#include <optional>
#include <string>

#include "common/forms/SearchDialog.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

struct TParametrosPesquisa {
    std::string Sql;
    rtl::Variant ResultField = rtl::Variant(1);
    rtl::Variant DefaultField = rtl::Variant(2);
    rtl::Variant DefaultOperator = rtl::Variant(3);
    std::string nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public forms::TSearchDialogFields {
public:
    TF_PesquisaGlobal5Report();
    ~TF_PesquisaGlobal5Report() override;

    // The grid's columns: the selection, nine data columns, the hidden active flag.
    static constexpr int ColunaSelecionado = 0;
    static constexpr int ColunasDados = 10;
    static constexpr int ColunaAtivo = 10;

    ui::TPanel* pnlAtivo = nullptr;
    ui::TCheckBox* chkAtivos = nullptr;
    ui::TCheckBox* chkInativos = nullptr;
    ui::TPanel* pnlMultiplasSelecao = nullptr;
    ui::TSpeedButton* b_SelecionarTodos = nullptr;
    ui::TSpeedButton* b_DesmarcarTodos = nullptr;
    ui::TSpeedButton* b_InverterSelecao = nullptr;
    ui::TcxGrid* cxGrid1 = nullptr;
    ui::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;

    TParametrosPesquisa parametrosPesquisa;

    // The chosen values as text, or none on Cancel. With multiple selection
    // the caller's SELECT starts with a column "SEL" holding 0 or 1.
    std::optional<rtl::TStringList> Open();
    void LimpaParametros();

    virtual void FormShow(ui::TObject* Sender);
    virtual void FormCloseQuery(ui::TObject* Sender, bool& CanClose);
    void B_PesquisaClick(ui::TObject* Sender) override;
    virtual void chkAtivosClick(ui::TObject* Sender);
    virtual void chkInativosClick(ui::TObject* Sender);
    virtual void cxGrid1DBTableView1DblClick(ui::TObject* Sender);
    virtual void b_SelecionarTodosClick(ui::TObject* Sender);
    virtual void b_DesmarcarTodosClick(ui::TObject* Sender);
    virtual void b_InverterSelecaoClick(ui::TObject* Sender);
    virtual void cxGrid1DBTableView1CustomDrawCell(ui::TObject* Sender, ui::TColumn& Column, ui::TCellStyle& Style);

private:
    void MontaConsulta();
    void VinculaColunas();
    // 0 untick, 1 tick, -1 invert every row.
    void Marca(int modo);

    db::TUpdateSQL semGravacao_;
    bool mostrando_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
