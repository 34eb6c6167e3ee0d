/*
 * Runs a modal search that returns a list of values, with optional row marking and an
 * active/inactive filter. The caller fills parametrosPesquisa and calls Open, which builds the
 * query, binds the view's columns and shows the dialog; FormShow then starts the first filtered
 * search. Each search rebuilds the statement from parametrosPesquisa before adding conditions.
 * Marks live in the dataset's SEL field, which the buttons and a double click change and Open
 * reads once the dialog is accepted. The parameters are reset on the way out, so they have to be
 * filled before each Open.
 */
#include "common/forms/C_PesquisaGlobal5Report.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

constexpr ui::TColor CorSelecionada = 6956042;
constexpr ui::TColor Vermelho = 0x0000FF;

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report()
    : forms::TSearchDialogFields({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}, "Localizar") {
    CriaLocalizar();

    pnlAtivo = &ui::CreateControl<ui::TPanel>(*this, "pnlAtivo", this);
    chkAtivos = &ui::CreateControl<ui::TCheckBox>(*this, "chkAtivos", pnlAtivo);
    chkAtivos->SetCaption("Ativos");
    chkAtivos->SetChecked(true);
    chkInativos = &ui::CreateControl<ui::TCheckBox>(*this, "chkInativos", pnlAtivo);
    chkInativos->SetCaption("Inativos");
    chkAtivos->OnClick = [this](ui::TObject* s) { chkAtivosClick(s); };
    chkInativos->OnClick = [this](ui::TObject* s) { chkInativosClick(s); };
    pnlMultiplasSelecao = &ui::CreateControl<ui::TPanel>(*this, "pnlMultiplasSelecao", this);
    b_SelecionarTodos = &ui::CreateControl<ui::TSpeedButton>(*this, "b_SelecionarTodos", pnlMultiplasSelecao);
    b_SelecionarTodos->SetCaption("Selecionar Todos");
    b_SelecionarTodos->OnClick = [this](ui::TObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos = &ui::CreateControl<ui::TSpeedButton>(*this, "b_DesmarcarTodos", pnlMultiplasSelecao);
    b_DesmarcarTodos->SetCaption("Desmarcar Todos");
    b_DesmarcarTodos->OnClick = [this](ui::TObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao = &ui::CreateControl<ui::TSpeedButton>(*this, "b_InverterSelecao", pnlMultiplasSelecao);
    b_InverterSelecao->SetCaption("Inverter Seleção");
    b_InverterSelecao->OnClick = [this](ui::TObject* s) { b_InverterSelecaoClick(s); };

    // this dialog shows its rows in the grid suite's view instead of DBGrid1
    DBGrid1->SetVisible(false);
    cxGrid1 = &ui::CreateControl<ui::TcxGrid>(*this, "cxGrid1", this);
    cxGrid1->SetAlign(ui::TAlign::alClient);
    cxGrid1DBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "cxGrid1DBTableView1", cxGrid1);
    cxGrid1DBTableView1->SetReadOnly(true);
    cxGrid1DBTableView1->SetTabStop(true);
    cxGrid1DBTableView1->SetDataSource(DataSource1.get());
    cxGrid1DBTableView1->OnDblClick = [this](ui::TObject* s) { cxGrid1DBTableView1DblClick(s); };
    cxGrid1DBTableView1->OnDrawCell = [this](ui::TObject* s, ui::TColumn& c, ui::TCellStyle& st) {
        cxGrid1DBTableView1CustomDrawCell(s, c, st);
    };
    cxGrid1->SetActiveView(cxGrid1DBTableView1);
    Grade = cxGrid1DBTableView1;

    // With cached updates, a Post on SEL stays in the local cache until updates are applied, so
    // marking rows does not write to the database by itself.
    Query->SetCachedUpdates(true);
    Query->SetUpdateObject(&semGravacao_);
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnCloseQuery = [this](ui::TObject* s, bool& c) { FormCloseQuery(s, c); };
    LimpaParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    if (cxGrid1DBTableView1) cxGrid1DBTableView1->SetDataSource(nullptr);
    if (F_PesquisaGlobal5Report == this) F_PesquisaGlobal5Report = nullptr;
}

void TF_PesquisaGlobal5Report::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Starting from the bare text drops the conditions of the previous search, so they do not pile up.
void TF_PesquisaGlobal5Report::MontaConsulta() {
    Query->Close();
    Query->SQL().SetText("SELECT T.*  FROM (\n" + parametrosPesquisa.Sql + "\n) T \n" + forms::MarcadorWhere + "\n" +
                         forms::MarcadorOrderBy);
    Query->Open();
}

void TF_PesquisaGlobal5Report::VinculaColunas() {
    ui::TcxGridDBTableView& view = *cxGrid1DBTableView1;
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    const std::vector<std::string> campos = forms::FieldNames(*Query);
    view.ClearColumns();
    // Without selection, view column 0 gets field -1, that is none, and column 1 gets field 0.
    // With it the indexes are equal, so the caller's SELECT has to return SEL first. Slots past
    // the last field are added without a name.
    for (int i = 0; i < ColunasDados; ++i) {
        // with multiple selection "SEL" lands in the selection column
        const int campo = multipla ? i : i - 1;
        const bool temCampo = campo >= 0 && campo < static_cast<int>(campos.size());
        ui::TColumn& c = view.AddColumn(temCampo ? campos[campo] : std::string());
        c.ReadOnly = true;
        c.Visible = temCampo;
        if (i == ColunaSelecionado) {
            c.Kind = ui::TColumnKind::ckCheck;
            c.ValueChecked = "1";
            c.ValueUnchecked = "0";
            c.Width = 50;
            c.Visible = multipla;
            if (multipla) c.TitleCaption = " ";
        }
    }
    ui::TColumn& ativo = view.AddColumn(parametrosPesquisa.nomeCampoAtivo);
    ativo.Visible = false;
}

// No value means the dialog was not accepted, while an empty list means OK with nothing to return.
// The Limpa guard resets parametrosPesquisa and closes the query on every way out, exceptions
// included.
std::optional<rtl::TStringList> TF_PesquisaGlobal5Report::Open() {
    struct Limpa {
        TF_PesquisaGlobal5Report& f;
        ~Limpa() {
            f.LimpaParametros();
            f.Query->Close();
        }
    } limpa{*this};
    TParametrosPesquisa& p = parametrosPesquisa;
    pnlMultiplasSelecao->SetVisible(p.utilizaMultiplasSelecao);
    // An empty nomeCampoAtivo becomes ATIVO when the upper-cased SQL contains that text. If it
    // stays empty the panel is hidden, and B_PesquisaClick and the cell drawing take that as the
    // sign to ignore the status.
    if (p.nomeCampoAtivo.empty() && rtl::UpperCase(p.Sql).find("ATIVO") != std::string::npos) p.nomeCampoAtivo = "ATIVO";
    pnlAtivo->SetVisible(!p.nomeCampoAtivo.empty());
    MontaConsulta();
    Panel_Pesquisa->SetVisible(true);
    B_Localiza->SetVisible(true);
    Pesquisar1->SetEnabled(true);
    PreencheCampos();
    VinculaColunas();
    for (const std::string& fora : {p.nomeCampoAtivo, std::string("SEL")}) {
        if (fora.empty()) continue;
        for (int i = ComboBox1->Items().Count() - 1; i >= 0; --i)
            if (rtl::SameText(ComboBox1->Items()[i], fora)) ComboBox1->Items().Delete(i);
    }
    // DefaultField counts from 1 in the list as it stands once the status field and SEL are gone,
    // so 1 selects item 0.
    ComboBox1->SetItemIndex(p.DefaultField.AsInteger() - 1);
    ComboBox2->SetItemIndex(p.DefaultOperator.AsInteger() - 1);
    SetTag(1);
    const bool multipla = p.utilizaMultiplasSelecao;
    const int resultado = p.ResultField.AsInteger();
    SetModalResult(ui::mrNone);
    if (ShowModal() != ui::mrOk) return std::nullopt;
    rtl::TStringList valores;
    // the result column counts without the selection column
    const int coluna = multipla ? resultado : resultado - 1;
    // A ResultField of 1 reads field 1 when SEL takes field 0, and field 0 otherwise. A column out
    // of range gives an empty list.
    if (!Query->Active() || coluna < 0 || coluna >= Query->FieldCount()) return valores;
    // A lone row is returned even when unmarked, which suits B_PesquisaClick accepting it by
    // itself. Otherwise, with multiple selection, the rows whose SEL is 1 are collected.
    if (multipla && Query->RecordCount() != 1) {
        for (Query->First(); !Query->Eof(); Query->Next())
            if (Query->FieldByName("SEL").AsInteger() == 1) valores.Add(Query->Fields()[coluna].AsString());
    } else if (!Query->IsEmpty()) {
        valores.Add(Query->Fields()[coluna].AsString());
    }
    return valores;
}

void TF_PesquisaGlobal5Report::FormShow(ui::TObject*) {
    // Setting the check boxes can fire their OnClick, so the flag holds those searches back and
    // the one at the end runs once. It has to be reset on an exception too, or later searches
    // would return at once.
    mostrando_ = true;
    try {
        if (Tag() == 1 && Word_Search->CanFocus()) {
            Word_Search->SetFocus();
            Word_Search->SelectAll();
        } else if (cxGrid1DBTableView1->CanFocus()) {
            cxGrid1DBTableView1->SetFocus();
        }
        chkInativos->SetChecked(false);
        chkAtivos->SetChecked(true);
    } catch (...) {
        mostrando_ = false;
        throw;
    }
    mostrando_ = false;
    B_PesquisaClick(this);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(ui::TObject*, bool&) {
    if (ModalResult() != ui::mrOk) LimpaParametros();
}

void TF_PesquisaGlobal5Report::B_PesquisaClick(ui::TObject*) {
    if (mostrando_) return;  // the show handler searches once when it is done
    const std::string& ativo = parametrosPesquisa.nomeCampoAtivo;
    const bool filtraAtivo = pnlAtivo->Visible();
    if (filtraAtivo && !chkAtivos->Checked() && !chkInativos->Checked()) {
        ui::MessageDlg("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::TMsgDlgType::mtInformation,
                       ui::mbOK);
        return;
    }
    {
        ui::TCursorScope cursor(ui::TCursor::crHourGlass);
        // MontaConsulta has to come first because it replaces the whole text. The status test goes
        // in last because it begins with AND and so needs a condition before it.
        MontaConsulta();
        PoeCondicao();
        // Two ticked boxes mean no status test. With Ativos alone, a field ATIVO adds " AND ATIVO
        // = 1 " before the order marker, or at the end if no marker is found.
        if (filtraAtivo && chkAtivos->Checked() != chkInativos->Checked()) {
            const int linha = forms::LastLineWith(Query->SQL(), forms::MarcadorOrderBy);
            Query->SQL().Insert(linha < 0 ? Query->SQL().Count() : linha,
                                " AND " + ativo + (chkAtivos->Checked() ? " = 1 " : " = 0 "));
        }
        Query->Open();
    }
    if (Query->RecordCount() == 1) B_OK->Click();
    else if (Query->RecordCount() > 1) Query->First();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(ui::TObject* Sender) { B_PesquisaClick(Sender); }

void TF_PesquisaGlobal5Report::chkInativosClick(ui::TObject* Sender) { B_PesquisaClick(Sender); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(ui::TObject*) {
    if (!Query->Active() || Query->IsEmpty()) return;
    // Open gathers the marked rows when there are several, so the clicked row has to be marked
    // before OK. Rows already marked are returned with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->Edit();
        Query->FieldByName("SEL").SetAsInteger(1);
        Query->Post();
    }
    B_OK->Click();
}

// Zero or more is written to SEL as it stands; a negative modo inverts, so 0 becomes 1 and
// anything else 0. The bookmark brings the user back to the same row, and the Reativa guard
// switches the controls on again even if a Post fails.
void TF_PesquisaGlobal5Report::Marca(int modo) {
    if (!Query->Active() || Query->IsEmpty()) return;
    const db::TBookmark atual = Query->GetBookmark();
    Query->DisableControls();
    struct Reativa {
        db::TQuery& q;
        ~Reativa() { q.EnableControls(); }
    } reativa{*Query};
    for (Query->First(); !Query->Eof(); Query->Next()) {
        if (!Query->Active()) Query->Open();
        Query->Edit();
        db::TField& sel = Query->FieldByName("SEL");
        sel.SetAsInteger(modo >= 0 ? modo : (sel.AsInteger() == 0 ? 1 : 0));
        Query->Post();
    }
    Query->GotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(ui::TObject*) { Marca(1); }

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(ui::TObject*) { Marca(0); }

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(ui::TObject*) { Marca(-1); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(ui::TObject*, ui::TColumn&, ui::TCellStyle& Style) {
    if (Style.Selected) {
        Style.FontColor = ui::clWhite;
        Style.Color = CorSelecionada;
        return;
    }
    const std::string& ativo = parametrosPesquisa.nomeCampoAtivo;
    db::TField* campo = pnlAtivo->Visible() && !ativo.empty() ? Query->FindField(ativo) : nullptr;
    // A status other than "1" is drawn red, an empty text included; without a status field the
    // text is black.
    Style.FontColor = campo && campo->AsString() != "1" ? Vermelho : ui::clBlack;
}
