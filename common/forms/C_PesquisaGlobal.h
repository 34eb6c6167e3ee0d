#pragma once
// TF_PesquisaGlobal: the search dialog its caller fills: the caller puts its
// own SELECT (with a condition on ":WordSearch" when searchable) into Query,
// sets ResultField and WordSearch, and calls Open. One global instance,
// created at the library's start-up. AlternaOrdemGrid is the title-click
// sort with direction of any grid over a query.
#include <string>
#include <vector>

#include "common/forms/SearchDialog.h"
#include "platform/rtl/Variant.h"

class TF_PesquisaGlobal : public forms::TSearchDialog {
public:
    TF_PesquisaGlobal();
    ~TF_PesquisaGlobal() override;

    ui::TLabel* Label_Modo = nullptr;
    ui::TRadioButton* RB_Conteudo = nullptr;
    ui::TRadioButton* RB_Iniciado = nullptr;
    ui::TRadioButton* RB_Finalizado = nullptr;
    ui::TSpeedButton* B_Pesquisa = nullptr;
    ui::TMenuItem* Pesquisar2 = nullptr;

    // Every column of the chosen row.
    std::vector<rtl::Variant> Results;

    // Column ResultField of the chosen row on OK, null otherwise.
    rtl::Variant Open();
    // Column index (from 1) of the chosen row; null when there is none.
    rtl::Variant GetResults(int index) const;

    virtual void FormShow(ui::TObject* Sender);
    void B_PesquisaClick(ui::TObject* Sender) override;

private:
    void PoeParametro();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

// Title-click sort of a grid over a query: the column ascending, or
// descending when it already was; "Erro no filtro!" and the previous text
// back when the new one does not open.
void AlternaOrdemGrid(ui::TCustomDBGrid& Grid, ui::TColumn& Column);
