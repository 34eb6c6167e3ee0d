/*
 * Edits one receipt line: its gross and net value, two additions and two discounts, each of these
 * four with a ledger account. The bound controls write straight into the dataset shared with the
 * bank dialog, and the methods read the values back from MainTable. The radio buttons choose which
 * of gross and net is typed; Atualiza_Valor derives the other whenever an amount box is left, and
 * again before saving or leaving. B_GravaClick adds up the totals, checks the accounts and stores
 * the line, with a separate path when a goods return owns the transaction. The form's Tag ends as
 * 1 after a save and 0 otherwise.
 */
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"

#include <type_traits>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "receivables/U_Recebimento_Titulo.h"

// Set by the constructor of the bank dialog and cleared by its destructor, so it is null while no
// such dialog exists.
TF_Recebimento_Titulo_Banco_Detalhe* F_Recebimento_Titulo_Banco_Detalhe = nullptr;

namespace {

// The field name is applied only to types derived from TDataBinding; if constexpr keeps
// SetDataField from being compiled for plain buttons and labels, which would not have it. A field
// name passed for such a type is ignored.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>)
        if (campo) c.SetDataField(campo);
    return c;
}

// Admits the local company and the companies that list it as a branch. The outer parentheses are
// needed because the text is appended after AND: without them the OR would let through accounts
// that do not match the description or number asked for. Each statement using it must bind :local.
const char* kGrupoEmpresa =
    "((CODIGO_EMPRESA = :local) OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.FILIAL "
    "WHERE CODIGO_EMPRESA_FILIAL = :local))";

}  // namespace

TF_Recebimento_Titulo_Banco_Detalhe::TF_Recebimento_Titulo_Banco_Detalhe() {
    SetCaption("Detalhes Recebimento Título");
    DBText1 = &Controle<ui::TDBText>(*this, "DBText1", "CODIGO_ESPECIE");
    DBText2 = &Controle<ui::TDBText>(*this, "DBText2", "NUMERO_TITULO");
    DBText3 = &Controle<ui::TDBText>(*this, "DBText3", "DATA_VENCIMENTO");
    DBText4 = &Controle<ui::TDBText>(*this, "DBText4", "VALOR");
    DBText5 = &Controle<ui::TDBText>(*this, "DBText5", "VALOR_ABERTO");
    RaruzoDBDateTimeEdit1 = &Controle<ui::TDBDateEdit>(*this, "RaruzoDBDateTimeEdit1", "DATA");
    RaruzoDBDateTimeEdit1->SetEnabled(false);
    Radio_Bruto = &Controle<ui::TRadioButton>(*this, "Radio_Bruto");
    Radio_Bruto->SetCaption("&Bruto");
    Radio_Liquido = &Controle<ui::TRadioButton>(*this, "Radio_Liquido");
    Radio_Liquido->SetCaption("&Líquido");
    // Checked before the click handlers are attached: Verifica_Opcao uses DBEdit1 and DBEdit6,
    // which are still null at this point.
    Radio_Bruto->SetChecked(true);
    for (ui::TRadioButton* r : {Radio_Bruto, Radio_Liquido}) r->OnClick = [this](ui::TObject*) { Verifica_Opcao(); };
    DBEdit1 = &Controle<ui::TDBEdit>(*this, "DBEdit1", "VALOR_BRUTO");
    DBEdit6 = &Controle<ui::TDBEdit>(*this, "DBEdit6", "VALOR_LIQUIDO");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, "DBEdit7", "ACRESCIMO1");
    DBEdit11 = &Controle<ui::TDBEdit>(*this, "DBEdit11", "CONTA_CA1");
    b_ca1 = &Controle<ui::TSpeedButton>(*this, "b_ca1");
    Label22 = &Controle<ui::TLabel>(*this, "Label22");
    DBEdit8 = &Controle<ui::TDBEdit>(*this, "DBEdit8", "ACRESCIMO2");
    DBEdit12 = &Controle<ui::TDBEdit>(*this, "DBEdit12", "CONTA_CA2");
    b_ca2 = &Controle<ui::TSpeedButton>(*this, "b_ca2");
    Label1 = &Controle<ui::TLabel>(*this, "Label1");
    DBEdit9 = &Controle<ui::TDBEdit>(*this, "DBEdit9", "DESCONTO1");
    DBEdit13 = &Controle<ui::TDBEdit>(*this, "DBEdit13", "CONTA_CD1");
    b_cd1 = &Controle<ui::TSpeedButton>(*this, "b_cd1");
    Label2 = &Controle<ui::TLabel>(*this, "Label2");
    DBEdit10 = &Controle<ui::TDBEdit>(*this, "DBEdit10", "DESCONTO2");
    DBEdit14 = &Controle<ui::TDBEdit>(*this, "DBEdit14", "CONTA_CD2");
    b_cd2 = &Controle<ui::TSpeedButton>(*this, "b_cd2");
    Label3 = &Controle<ui::TLabel>(*this, "Label3");
    DBMemo1 = &Controle<ui::TDBMemo>(*this, "DBMemo1", "OBSERVACAO");
    ui::TFormLines linhas(*this, *this);
    linhas.Line()
        .Caption("Título", *DBText1, {DBText2})
        .Caption("Vencimento", *DBText3)
        .Caption("Valor", *DBText4)
        .Caption("Valor em Aberto", *DBText5);
    linhas.Line().Field("Data", *RaruzoDBDateTimeEdit1);
    linhas.Line().Put(*Radio_Bruto).Field("Valor Bruto", *DBEdit1).Put(*Radio_Liquido).Field("Valor Líquido", *DBEdit6);
    forms::LayAdditionsAndDiscounts(linhas, {{DBEdit7, DBEdit11, b_ca1, Label22},
                                             {DBEdit8, DBEdit12, b_ca2, Label1},
                                             {DBEdit9, DBEdit13, b_cd1, Label2},
                                             {DBEdit10, DBEdit14, b_cd2, Label3}});
    linhas.Line().Field("Observações", *DBMemo1);
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{RaruzoDBDateTimeEdit1, DBEdit1, DBEdit6, DBEdit7,
                                                                      DBEdit11, DBEdit8, DBEdit12, DBEdit9, DBEdit13,
                                                                      DBEdit10, DBEdit14, DBMemo1})
        c->SetTabStop(true);
    // Leaving any of the six amounts recalculates the line, because each of them can change the
    // derived value.
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
        e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };
    const std::pair<ui::TDBEdit*, std::pair<ui::TSpeedButton*, ui::TLabel*>> contas[] = {
        {DBEdit11, {b_ca1, Label22}}, {DBEdit12, {b_ca2, Label1}}, {DBEdit13, {b_cd1, Label2}}, {DBEdit14, {b_cd2, Label3}}};
    for (const auto& [caixa, par] : contas) {
        // The handlers outlive both the loop and the array, so they capture plain pointer copies;
        // C++17 also does not let a lambda capture structured bindings.
        ui::TDBEdit* c = caixa;
        ui::TSpeedButton* b = par.first;
        ui::TLabel* l = par.second;
        b->OnClick = [this, c](ui::TObject*) { PesquisaConta(*c); };
        c->OnExit = [this, c, l](ui::TObject*) { MostraConta(*c, *l); };
        c->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114 && b->Enabled()) b->Click();
        };
    }
}

// Disconnects the bound controls before they are destroyed, since the data source belongs to the
// receipt screen and not to this form.
TF_Recebimento_Titulo_Banco_Detalhe::~TF_Recebimento_Titulo_Banco_Detalhe() { Liga(nullptr); }

// Connects all bound controls to one source, or disconnects them with null. A bound control added
// to the form has to be added here as well, or it would show no data.
void TF_Recebimento_Titulo_Banco_Detalhe::Liga(db::TDataSource* Fonte) {
    for (ui::TDBText* t : {DBText1, DBText2, DBText3, DBText4, DBText5}) t->SetDataSource(Fonte);
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBEdit14})
        e->SetDataSource(Fonte);
    RaruzoDBDateTimeEdit1->SetDataSource(Fonte);
    DBMemo1->SetDataSource(Fonte);
}

bool TF_Recebimento_Titulo_Banco_Detalhe::Devolucao() const { return F_Recebimento_Titulo && F_Recebimento_Titulo->devolucao; }

// Gives 0 when there is no receipt screen, so the queries can still bind :local.
int TF_Recebimento_Titulo_Banco_Detalhe::Local() const {
    return F_Recebimento_Titulo ? F_Recebimento_Titulo->LocalDosDialogos() : 0;
}

// Only the amount chosen by the radio buttons can be typed; the other is calculated and shown
// greyed.
void TF_Recebimento_Titulo_Banco_Detalhe::Verifica_Opcao() {
    const bool bruto = Radio_Bruto->Checked();
    DBEdit1->SetEnabled(bruto);
    DBEdit1->SetColor(bruto ? ui::clWindow : ui::clBtnFace);
    DBEdit6->SetEnabled(!bruto);
    DBEdit6->SetColor(bruto ? ui::clBtnFace : ui::clWindow);
}

// The Tag is cleared first, so closing the form by any way other than a completed save reads as
// not saved.
void TF_Recebimento_Titulo_Banco_Detalhe::FormShow(ui::TObject* Sender) {
    SetTag(0);
    DBEdit6->SetEnabled(true);
    // The date is disabled in the constructor, so normally the first field is the amount that the
    // radio buttons leave open. FirstTabField is set before the base FormShow so that the base
    // finds it ready.
    if (RaruzoDBDateTimeEdit1->Enabled()) FirstTabField = RaruzoDBDateTimeEdit1;
    else FirstTabField = Radio_Bruto->Checked() ? DBEdit1 : DBEdit6;
    TF_DetailGrid2::FormShow(Sender);
    // Comes after the base FormShow so that its effect lasts: lines are changed here, not added.
    B_Novo->SetEnabled(false);
    Verifica_Opcao();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT REC_ACRESCIMO1_PERMITE_CONTA, REC_ACRESCIMO2_PERMITE_CONTA, REC_DESCONTO1_PERMITE_CONTA,\n"
        "       REC_DESCONTO2_PERMITE_CONTA, REC_ACRESCIMO1_PERMITE_VALOR, REC_ACRESCIMO2_PERMITE_VALOR,\n"
        "       REC_DESCONTO1_PERMITE_VALOR, REC_DESCONTO2_PERMITE_VALOR\n"
        "  FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa");
    q.ParamByName("empresa").SetAsInteger(Local());
    q.Open();
    // without a parameter row every switch counts as off
    const auto ligado = [&](int i) { return !q.IsEmpty() && q.Fields()[i].AsInteger() == 1; };
    // The arrays follow the order of the SELECT list: fields 0 to 3 are the account switches, 4 to
    // 7 the value switches. For i = 2, field 2 (REC_DESCONTO1_PERMITE_CONTA) governs DBEdit13 and
    // b_cd1, and field 6 (REC_DESCONTO1_PERMITE_VALOR) governs DBEdit9. Reordering the columns or
    // one array alone would unlock the wrong box.
    ui::TDBEdit* contas[] = {DBEdit11, DBEdit12, DBEdit13, DBEdit14};
    ui::TSpeedButton* botoes[] = {b_ca1, b_ca2, b_cd1, b_cd2};
    ui::TDBEdit* valores[] = {DBEdit7, DBEdit8, DBEdit9, DBEdit10};
    for (int i = 0; i < 4; ++i) {
        contas[i]->SetEnabled(ligado(i));
        contas[i]->SetColor(ligado(i) ? ui::clWindow : ui::clBtnFace);
        botoes[i]->SetEnabled(ligado(i));
        valores[i]->SetEnabled(ligado(4 + i));
    }
    // The exit handlers have not run for this line yet, so the account descriptions are loaded
    // here.
    MostraConta(*DBEdit11, *Label22);
    MostraConta(*DBEdit12, *Label1);
    MostraConta(*DBEdit13, *Label2);
    MostraConta(*DBEdit14, *Label3);
}

// Copies the line into a TLinhaRecebimento, has AtualizaValor calculate on that copy and writes
// back only the derived amount, so the figure the user typed is never overwritten. Without an
// open, non-empty dataset it does nothing, as exit handlers may fire then.
void TF_Recebimento_Titulo_Banco_Detalhe::Atualiza_Valor() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    db::TDataSet& d = *MainTable;
    TLinhaRecebimento l;
    l.Bruto = d.FieldByName("VALOR_BRUTO").AsFloat();
    l.Liquido = d.FieldByName("VALOR_LIQUIDO").AsFloat();
    l.Acrescimo1 = d.FieldByName("ACRESCIMO1").AsFloat();
    l.Acrescimo2 = d.FieldByName("ACRESCIMO2").AsFloat();
    l.Desconto1 = d.FieldByName("DESCONTO1").AsFloat();
    l.Desconto2 = d.FieldByName("DESCONTO2").AsFloat();
    AtualizaValor(l, Radio_Liquido->Checked());
    // The dataset must be in edit state before a field is assigned; this holds for every write to
    // the line in this form.
    forms::PoeEmEdicao(d);
    if (Radio_Liquido->Checked()) d.FieldByName("VALOR_BRUTO").SetAsFloat(l.Bruto);
    else d.FieldByName("VALOR_LIQUIDO").SetAsFloat(l.Liquido);
}

// Serves all four account boxes: DataField() tells which column receives the chosen account. A
// cancelled search changes nothing.
void TF_Recebimento_Titulo_Banco_Detalhe::PesquisaConta(ui::TDBEdit& Caixa) {
    if (Caixa.CanFocus()) Caixa.SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(std::string("SELECT DESCRICAO \"Descrição\", CONTA \"Conta Contábil\" FROM KORVA_FIS.CONTA_CONTABIL "
                                       "WHERE DESCRICAO LIKE :wordsearch AND ") +
                           kGrupoEmpresa);
    p.Query->ParamByName("local").SetAsInteger(Local());
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName(Caixa.DataField()).SetValue(v);
    // Setting the field from code does not count as leaving the box, so its handler is called to
    // refresh the description through MostraConta.
    if (Caixa.OnExit) Caixa.OnExit(&Caixa);
}

// Reads the account from the dataset, not from the box's text. No line, no account and an account
// outside the admitted companies all give a blank label.
void TF_Recebimento_Titulo_Banco_Detalhe::MostraConta(ui::TDBEdit& Caixa, ui::TLabel& Rotulo) {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) {
        Rotulo.SetCaption("");
        return;
    }
    const rtl::Variant conta = MainTable->FieldByName(Caixa.DataField()).Value();
    if (conta.IsNull()) {
        Rotulo.SetCaption("");
        return;
    }
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("SELECT DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :conta AND ") + kGrupoEmpresa);
    q.ParamByName("conta").SetValue(conta);
    q.ParamByName("local").SetAsInteger(Local());
    q.Open();
    Rotulo.SetCaption(q.IsEmpty() ? "" : q.Fields()[0].AsString());
}

// Recalculates first, so that the totals and checks below work on current figures. A missing
// account ends the method before anything is stored and leaves the form open.
void TF_Recebimento_Titulo_Banco_Detalhe::B_GravaClick(ui::TObject*) {
    ExecutaOnExit();
    Atualiza_Valor();
    db::TDataSet& d = *MainTable;
    forms::PoeEmEdicao(d);
    // The bank dialog's grid shows these sums, not the single amounts: ACRESCIMO1 of 10 and
    // ACRESCIMO2 of 5 give ACRESCIMOS 15.
    d.FieldByName("ACRESCIMOS").SetAsFloat(d.FieldByName("ACRESCIMO1").AsFloat() + d.FieldByName("ACRESCIMO2").AsFloat());
    d.FieldByName("DESCONTOS").SetAsFloat(d.FieldByName("DESCONTO1").AsFloat() + d.FieldByName("DESCONTO2").AsFloat());
    const struct {
        const char* valor;
        ui::TDBEdit* caixa;
        const char* mensagem;
    } faltas[] = {{"ACRESCIMO1", DBEdit11, "Falta Conta Acréscimo 1 !"},
                  {"ACRESCIMO2", DBEdit12, "Falta Conta Acréscimo 2 !"},
                  {"DESCONTO1", DBEdit13, "Falta Conta Desconto 1 !"},
                  {"DESCONTO2", DBEdit14, "Falta Conta Desconto 2 !"}};
    // An account is required only for an amount above zero: DESCONTO1 of 20 with DBEdit13 blank
    // stops here, while an amount of 0 needs none. Only the first missing account is reported.
    for (const auto& f : faltas)
        if (d.FieldByName(f.valor).AsFloat() > 0 && rtl::Trim(f.caixa->Text()).empty()) {
            ui::MessageDlg(f.mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
            return;
        }
    if (!Devolucao()) {
        Grava();
    } else {
        // the goods-return process owns the transaction: the line the user
        // edited reaches the work table without a commit
        ExecutaOnExit();
        if (d.State() == db::dsEdit || d.State() == db::dsInsert) d.Post();
        // ApplyUpdates sends the cached change to the work table; CommitUpdates then clears that
        // cache and does not commit the transaction.
        MainTable->ApplyUpdates();
        MainTable->CommitUpdates();
    }
    // Set only once the line is stored, and before Close, so that the close handling already sees
    // the result.
    SetTag(1);
    Close();
}

// Leaves with the derived amount recalculated, but without the account checks, the ACRESCIMOS and
// DESCONTOS sums or a call to store the line.
void TF_Recebimento_Titulo_Banco_Detalhe::B_SairClick(ui::TObject*) {
    ExecutaOnExit();
    Atualiza_Valor();
    SetTag(0);
    Close();
}

void TF_Recebimento_Titulo_Banco_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    // During a goods return the base class's close handling is skipped altogether and Action stays
    // as it was passed in.
    if (Devolucao()) return;
    TF_DetailGrid2::FormClose(Sender, Action);
}
