#include "common/forms/C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2()
    : forms::TSearchDialogFields({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}) {
    B_Pesquisa = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Pesquisa", Panel_Pesquisa);
    B_Pesquisa->SetCaption("&Pesquisar");
    B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
    BotaoPesquisa = B_Pesquisa;
    Localizar1 = &PopupMenu2->AddItem(*this, "Localizar1", "&Localizar", ui::ShortCut(ui::VK_RETURN, 0));
    Localizar1->OnClick = [this](ui::TObject*) { PesquisaEFocaGrade(); };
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
    ResultField = ResultField_;
    Query->Close();
    Query->SQL().SetText("SELECT * FROM (\n" + SQL + "\n)\n" + forms::MarcadorWhere + "\n" + forms::MarcadorOrderBy);
    Query->Open();
    const bool busca = Style == pgWordSearch;
    B_Pesquisa->SetVisible(busca);
    Panel_Pesquisa->SetVisible(busca);
    Pesquisar1->SetEnabled(busca);
    if (busca) {
        PreencheCampos();
        ComboBox1->SetItemIndex(DefaultField - 1);
        ComboBox2->SetItemIndex(DefaultOperator - 1);
    }
    SetModalResult(ui::mrNone);
    if (ShowModal() != ui::mrOk || !Query->Active() || Query->IsEmpty()) return rtl::Variant::Null();
    if (ResultField < 1 || ResultField > Query->FieldCount()) return rtl::Variant::Null();
    return Query->Fields()[ResultField - 1].Value();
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
