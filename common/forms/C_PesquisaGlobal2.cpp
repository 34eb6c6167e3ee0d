/*
 * Runs a modal search over a caller's SELECT that Open wraps with markers for a condition and an
 * ordering. The search button lets PoeCondicao set the condition and then opens the query, and a
 * title click sorts at the order marker. Open returns the chosen column and closes the query
 * behind it.
 */
#include "common/forms/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2()
    : forms::TSearchDialogFields({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}, "&Localizar") {
    B_Pesquisa = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Pesquisa", Panel_Pesquisa);
    B_Pesquisa->SetCaption("&Pesquisar");
    B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
    BotaoPesquisa = B_Pesquisa;
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { DBGrid1TitleClick(c); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    if (F_PesquisaGlobal2 == this) F_PesquisaGlobal2 = nullptr;
}

rtl::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                      pgStyle Style) {
    struct Fecha {
        db::TQuery& q;
        ~Fecha() { q.Close(); }
    } fecha{*Query};
    const bool busca = Style == pgWordSearch;
    // The line breaks around SQL stop a trailing "--" comment from swallowing the closing
    // parenthesis, and they give each marker a line of its own.
    Prepara("SELECT * FROM (\n" + SQL + "\n)\n" + forms::MarcadorWhere + "\n" + forms::MarcadorOrderBy, ResultField_,
            DefaultField, DefaultOperator, busca);
    B_Pesquisa->SetVisible(busca);
    SetModalResult(ui::mrNone);
    return Resultado(ShowModal());
}

void TF_PesquisaGlobal2::FormShow(ui::TObject*) {
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(ui::TObject*) {
    ui::TCursorScope cursor(ui::TCursor::crHourGlass);
    PoeCondicao();
    Query->Open();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(ui::TColumn& Column) {
    forms::SortAscendingAtMarker(*Query, Column.FieldName);
}
