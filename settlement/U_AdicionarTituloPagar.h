#pragma once
// "Adicionar Títulos a Pagar": the open payables of the supplier that is the
// receivable client, of a company and a currency (0: any), not yet chosen for
// the offset; the ticked ones join key list 99 on OK.
#include <memory>

#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_AdicionarTituloPagar : public TFilter {
public:
    TF_AdicionarTituloPagar();
    ~TF_AdicionarTituloPagar() override;

    ui::TDBGrid* CXGRID_AddTitulosPagar = nullptr;
    ui::TButton* B_SelecionarTodos = nullptr;
    ui::TButton* B_DesmarcarTodos = nullptr;
    ui::TButton* B_InverterSelecao = nullptr;
    std::unique_ptr<db::TQuery> Q_TitulosPagar;
    std::unique_ptr<db::TDataSource> DS_TitulosPagar;

    rtl::Variant CodigoCliente;
    int Empresa = 0;
    int Moeda = 0;
    rtl::TDateTime dataBase = 0;

    void FormShow(ui::TObject* Sender);
    void B_SelecionarTodosClick();
    void B_DesmarcarTodosClick();
    void B_InverterSelecaoClick();
    void B_OKClick(ui::TObject* Sender) override;

private:
    // SELECIONA of every row through the rule, posted to the cached rows.
    void Marca(int (*Regra)(int));
    std::unique_ptr<db::TUpdateSQL> updTitulosPagar_;
};
