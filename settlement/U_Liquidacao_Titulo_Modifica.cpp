/*
 * Edits one title line of a receivables settlement: its gross or net value, two additions, two
 * discounts and an account for each of those four. The controls share the data source of the
 * detail form, which must exist before a quotation can be shown or a title added. Leaving a value
 * box recalculates the line and then keeps, defaults or clears the accounts, and a default is
 * checked against the database as if it had been typed. Leaving Edit1 brings another open title
 * into the settlement and moves MainTable to the reloaded lines. Saving and exiting first take
 * focus off the controls and recalculate.
 */
#include "settlement/U_Liquidacao_Titulo_Modifica.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/PainelValores.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"

TF_Liquidacao_Titulo_Modifica* F_Liquidacao_Titulo_Modifica = nullptr;

namespace {

// Creates a control on the form and, for data-bound types, links it to a field. The compile-time
// test lets types without SetDataField, such as labels and buttons, use the same helper; for them
// campo is ignored.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>) {
        if (campo) c.SetDataField(campo);
    }
    return c;
}

// The local company and the companies that have it as a branch.
const char* kGrupoEmpresa =
    "(codigo_empresa = :empresa OR codigo_empresa IN (SELECT codigo_empresa FROM KORVA_FIS.FILIAL WHERE "
    "codigo_empresa_filial = :empresa))";

// Ties one amount field to its account field, the field showing the account's description, and the
// error shown when the account is refused. visivelFinanceiro adds the visivel_financeiro = 1
// condition to both the search and the check.
struct Conta {
    const char* valor;
    const char* coluna;
    const char* descricao;
    bool visivelFinanceiro;
    const char* mensagem;
};
// The order is a contract: index 0 to 3 means addition 1, addition 2, discount 1, discount 2 here,
// in ContaEdit, in the button arrays and in the default accounts. Index 2, for example, joins
// DESCONTO1, CONTA_CD1, DBEdit13 and b_cd1. Reordering one list alone would write accounts to the
// wrong field.
constexpr Conta kContas[] = {
    {"ACRESCIMO1", "CONTA_CA1", "DESCRICAO_CONTA_CA1", true,
     "Conta Acréscimo não é de último nível ou não é visível no módulo financeiro!"},
    {"ACRESCIMO2", "CONTA_CA2", "DESCRICAO_CONTA_CA2", false,
     "Conta Acréscimo não é de último nível ou não é visível no módulo financeiro!"},
    {"DESCONTO1", "CONTA_CD1", "DESCRICAO_CONTA_CD1", true,
     "Conta Desconto não é de último nível ou não é visível no módulo financeiro !"},
    {"DESCONTO2", "CONTA_CD2", "DESCRICAO_CONTA_CD2", false,
     "Conta Desconto não é de último nível ou não é visível no módulo financeiro!"}};

// Gives the detail form or throws, so callers can use the reference without testing it. The
// constructor tests the pointer itself because it can still build the controls unbound.
TF_Liquidacao_Titulo_Detalhe& Editor() {
    if (!F_Liquidacao_Titulo_Detalhe) throw rtl::Exception("F_Liquidacao_Titulo_Detalhe");
    return *F_Liquidacao_Titulo_Detalhe;
}

}  // namespace

TF_Liquidacao_Titulo_Modifica::TF_Liquidacao_Titulo_Modifica() {
    SetCaption("Detalhes Liquidação Título");
    DBText1 = &Controle<ui::TDBText>(*this, this, "DBText1", "CODIGO_ESPECIE");
    ui::TLabel& traco = ui::CreateControl<ui::TLabel>(*this, "LabelTraco", this);
    traco.SetCaption("-");
    DBText2 = &Controle<ui::TDBText>(*this, this, "DBText2", "NUMERO_TITULO");
    DBText3 = &Controle<ui::TDBText>(*this, this, "DBText3", "DATA_VENCIMENTO");
    DBText4 = &Controle<ui::TDBText>(*this, this, "DBText4", "VALOR");
    DBText5 = &Controle<ui::TDBText>(*this, this, "DBText5", "VALOR_ABERTO");
    Radio_Bruto = &Controle<ui::TRadioButton>(*this, this, "Radio_Bruto");
    Radio_Bruto->SetCaption("&Bruto");
    Radio_Liquido = &Controle<ui::TRadioButton>(*this, this, "Radio_Liquido");
    Radio_Liquido->SetCaption("&Líquido");
    // The initial choice is made before OnClick is attached, so it cannot run Verifica_Opcao while
    // DBEdit1 and DBEdit6 have not been created.
    Radio_Bruto->SetChecked(true);
    for (ui::TRadioButton* r : {Radio_Bruto, Radio_Liquido})
        r->OnClick = [this](ui::TObject*) { Verifica_Opcao(); };
    DBEdit1 = &Controle<ui::TDBEdit>(*this, this, "DBEdit1", "VALOR_BRUTO");
    DBEdit6 = &Controle<ui::TDBEdit>(*this, this, "DBEdit6", "VALOR_LIQUIDO");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, this, "DBEdit7", "ACRESCIMO1");
    DBEdit11 = &Controle<ui::TDBEdit>(*this, this, "DBEdit11", "CONTA_CA1");
    b_ca1 = &Controle<ui::TSpeedButton>(*this, this, "b_ca1");
    DBText6 = &Controle<ui::TDBText>(*this, this, "DBText6", "DESCRICAO_CONTA_CA1");
    DBEdit8 = &Controle<ui::TDBEdit>(*this, this, "DBEdit8", "ACRESCIMO2");
    DBEdit12 = &Controle<ui::TDBEdit>(*this, this, "DBEdit12", "CONTA_CA2");
    b_ca2 = &Controle<ui::TSpeedButton>(*this, this, "b_ca2");
    DBText7 = &Controle<ui::TDBText>(*this, this, "DBText7", "DESCRICAO_CONTA_CA2");
    DBEdit9 = &Controle<ui::TDBEdit>(*this, this, "DBEdit9", "DESCONTO1");
    DBEdit13 = &Controle<ui::TDBEdit>(*this, this, "DBEdit13", "CONTA_CD1");
    b_cd1 = &Controle<ui::TSpeedButton>(*this, this, "b_cd1");
    DBText8 = &Controle<ui::TDBText>(*this, this, "DBText8", "DESCRICAO_CONTA_CD1");
    DBEdit10 = &Controle<ui::TDBEdit>(*this, this, "DBEdit10", "DESCONTO2");
    DBEdit14 = &Controle<ui::TDBEdit>(*this, this, "DBEdit14", "CONTA_CD2");
    b_cd2 = &Controle<ui::TSpeedButton>(*this, this, "b_cd2");
    DBText9 = &Controle<ui::TDBText>(*this, this, "DBText9", "DESCRICAO_CONTA_CD2");
    Label1 = &Controle<ui::TLabel>(*this, this, "Label1");
    Label2 = &Controle<ui::TLabel>(*this, this, "Label2");
    Label45 = &Controle<ui::TLabel>(*this, this, "Label45");
    Label45->SetCaption("Cotação Dia");
    Label3 = &Controle<ui::TLabel>(*this, this, "Label3");
    panelCriterio = &Controle<ui::TPanel>(*this, this, "panelCriterio");
    ComboBox1 = &Controle<ui::TComboBox>(*this, panelCriterio, "ComboBox1");
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox1->Items().Add("Chave");
    ComboBox1->Items().Add("Número Título");
    ComboBox1->OnChange = [this](ui::TObject*) { ComboBox1Change(); };
    Edit1 = &Controle<ui::TEdit>(*this, panelCriterio, "Edit1");
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    Edit1->OnKeyPress = [this](ui::TObject*, char32_t& k) { Edit1KeyPress(k); };
    ui::TFormLines(*this, *panelCriterio).Field("Pesquisar por", *ComboBox1).Field("Chave ou Número", *Edit1);
    ui::TFormLines linhas(*this, *this);
    linhas.Line().Put(*panelCriterio);
    linhas.Line()
        .Caption("Título", *DBText1, {&traco, DBText2})
        .Caption("Vencimento", *DBText3)
        .Caption("Valor", *DBText4)
        .Caption("Valor Aberto", *DBText5);
    linhas.Line().Put(*Radio_Bruto).Field("Valor Bruto", *DBEdit1).Put(*Radio_Liquido).Field("Valor Líquido", *DBEdit6);
    forms::LayAdditionsAndDiscounts(linhas, {{DBEdit7, DBEdit11, b_ca1, DBText6},
                                             {DBEdit8, DBEdit12, b_ca2, DBText7},
                                             {DBEdit9, DBEdit13, b_cd1, DBText8},
                                             {DBEdit10, DBEdit14, b_cd2, DBText9}});
    linhas.Line().Put(*Label1, {Label2}).Put(*Label45, {Label3});
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{
             ComboBox1, Edit1, DBEdit1, DBEdit6, DBEdit7, DBEdit11, DBEdit8, DBEdit12, DBEdit9, DBEdit13, DBEdit10,
             DBEdit14})
        c->SetTabStop(true);
    // The net value box is left out of this list because its own handler recalculates and then
    // also refreshes the suggestion labels.
    for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
        e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };
    DBEdit6->OnExit = [this](ui::TObject*) { DBEdit6Exit(); };
    ui::TSpeedButton* botoes[] = {b_ca1, b_ca2, b_cd1, b_cd2};
    // ContaEdit reads DBEdit11 to DBEdit14, so this loop must come after they are created. The
    // handlers capture i and b by value because both are gone once the loop ends.
    for (int i = 0; i < 4; ++i) {
        ui::TSpeedButton* b = botoes[i];
        b->OnClick = [this, i](ui::TObject*) { ContaClick(i); };
        ContaEdit(i)->OnExit = [this, i](ui::TObject*) { ContaExit(i); };
        ContaEdit(i)->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            // Key code 114 in an account box runs the same search as a click on the button beside
            // it.
            if (k == 114) b->Click();
        };
    }
    // the settlement editor's line source
    if (F_Liquidacao_Titulo_Detalhe) {
        // The source stays owned by the detail form; get() only lends the pointer, which is why
        // the destructor detaches every control bound here. A new bound control has to be added to
        // both places.
        db::TDataSource* fonte = F_Liquidacao_Titulo_Detalhe->DS_Transacao_Titulo_Receber.get();
        for (ui::TDBText* t : {DBText1, DBText2, DBText3, DBText4, DBText5, DBText6, DBText7, DBText8, DBText9})
            t->SetDataSource(fonte);
        for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13,
                               DBEdit14})
            e->SetDataSource(fonte);
    }
}

TF_Liquidacao_Titulo_Modifica::~TF_Liquidacao_Titulo_Modifica() {
    for (ui::TDBText* t : {DBText1, DBText2, DBText3, DBText4, DBText5, DBText6, DBText7, DBText8, DBText9})
        t->SetDataSource(nullptr);
    for (ui::TDBEdit* e :
         {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBEdit14})
        e->SetDataSource(nullptr);
    // The global is cleared only if it still points to this object, so destroying an older form
    // leaves a newer one registered.
    if (F_Liquidacao_Titulo_Modifica == this) F_Liquidacao_Titulo_Modifica = nullptr;
}

// Maps an index from kContas to its account box. There is no range check, so Indice must be 0 to
// 3.
ui::TDBEdit* TF_Liquidacao_Titulo_Modifica::ContaEdit(int Indice) const {
    ui::TDBEdit* e[] = {DBEdit11, DBEdit12, DBEdit13, DBEdit14};
    return e[Indice];
}

void TF_Liquidacao_Titulo_Modifica::FormCreate(ui::TObject* Sender) { TF_DetailGrid2::FormCreate(Sender); }

void TF_Liquidacao_Titulo_Modifica::FormShow(ui::TObject* Sender) {
    // An earlier show with gross selected leaves this box disabled, so it is enabled again before
    // the base FormShow runs with FirstTabField possibly pointing to it. The final state is set
    // from the radio buttons further down.
    DBEdit6->SetEnabled(true);
    FirstTabField = Radio_Bruto->Checked() ? DBEdit1 : DBEdit6;
    TF_DetailGrid2::FormShow(Sender);
    // The form offers no blank new line; a title is added through the search in Edit1, whose panel
    // appears only when vAlterar is set.
    B_Novo->SetEnabled(false);
    B_Novo->SetVisible(false);
    Novo1->SetVisible(false);
    const bool bruto = Radio_Bruto->Checked();
    DBEdit6->SetEnabled(!bruto);
    DBEdit6->SetColor(bruto ? ui::clBtnFace : ui::clWindow);
    DBEdit1->SetEnabled(bruto);
    DBEdit1->SetColor(bruto ? ui::clWindow : ui::clBtnFace);

    // The settings are read on each show for the local company, so a changed permission or default
    // account takes effect the next time the form is shown.
    const painel_valores::TParametrosPainel p = painel_valores::LeParametrosPainel(v_codigo_empresa_local);
    // Puts eight switches behind one index: 0 to 3 are the account boxes and 4 to 7 the amount
    // boxes. For example, ligado(5) reads permiteValor[1], which governs DBEdit8, the second
    // addition.
    const auto ligado = [&](int i) { return i < 4 ? p.permiteConta[i] : p.permiteValor[i - 4]; };
    v_conta_acrescimo1 = p.contaPadrao[0];
    v_conta_acrescimo2 = p.contaPadrao[1];
    v_conta_desconto1 = p.contaPadrao[2];
    v_conta_desconto2 = p.contaPadrao[3];
    ui::TSpeedButton* botoes[] = {b_ca1, b_ca2, b_cd1, b_cd2};
    ui::TDBEdit* valores[] = {DBEdit7, DBEdit8, DBEdit9, DBEdit10};
    for (int i = 0; i < 4; ++i) {
        ContaEdit(i)->SetEnabled(ligado(i));
        ContaEdit(i)->SetColor(ligado(i) ? ui::clWindow : ui::clBtnFace);
        botoes[i]->SetEnabled(ligado(i));
        valores[i]->SetEnabled(ligado(4 + i));
        valores[i]->SetColor(ligado(4 + i) ? ui::clWindow : ui::clBtnFace);
    }
    // The suggestion captions are filled only on leaving the net value box, so they start hidden
    // rather than show text left from an earlier line.
    Label1->SetVisible(false);
    Label2->SetVisible(false);
    MostraCotacao();
    ComboBox1->SetItemIndex(0);
    panelCriterio->SetVisible(vAlterar);
}

// Shows the rate between the title's index and the settlement account's index on the settlement
// date. Label45 and Label3 are hidden when both indexes are the same, since no conversion applies.
void TF_Liquidacao_Titulo_Modifica::MostraCotacao() {
    TF_Liquidacao_Titulo_Detalhe& ed = Editor();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // The decode turns account index 0 into 1. As a null index is sent as 0 below, null, 0 and 1
    // all ask for the same conversion.
    q.SQL().SetText(
        "SELECT /*PRG #6028*/ korva_fin.conversao_moedas(:indice_titulo, decode(:indice_conta,0,1,:indice_conta),"
        ":data_base,'R') valor_indice FROM DUAL");
    // With no current line the title index is sent as null instead of reading a field from a
    // closed or empty dataset.
    const rtl::Variant titulo = MainTable && MainTable->Active() && !MainTable->IsEmpty()
                                    ? MainTable->FieldByName("CODIGO_INDICE").Value()
                                    : rtl::Variant::Null();
    const rtl::Variant conta = ed.Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").Value();
    q.ParamByName("indice_titulo").SetValue(titulo);
    q.ParamByName("indice_conta").SetAsFloat(conta.IsNullOrEmpty() ? 0 : conta.AsFloat());
    q.ParamByName("data_base").SetValue(ed.Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").Value());
    q.Open();
    if (q.IsEmpty()) return;
    const bool mesma = titulo.AsString() == conta.AsString();
    Label45->SetVisible(!mesma);
    Label3->SetVisible(!mesma);
    if (mesma) return;
    db::TDataSet& m = *ed.Q_Moeda;
    const std::string moeda = conta.AsString();
    const double fator = q.Fields()[0].AsFloat();
    std::string texto = rtl::DateToStr(ed.Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime()) + " - ";
    // The national currency shows the rate as the query returns it, while foreign ones get a
    // thousands separator and four decimals, so 2.5 gets the digits 2,5000 or 2.5000 depending on
    // the locale. An index that is neither national nor the first foreign currency takes the
    // second foreign symbol.
    if (moeda == m.FieldByName("MOEDA_NACIONAL").AsString())
        texto += m.FieldByName("CIFRA_NACIONAL").AsString() + " " + q.Fields()[0].AsString();
    else
        texto += (moeda == m.FieldByName("MOEDA_ESTRANGEIRA1").AsString() ? m.FieldByName("CIFRA_ESTRANGEIRA1")
                                                                           : m.FieldByName("CIFRA_ESTRANGEIRA2"))
                     .AsString() +
                 " " + rtl::FormatFloat(",0.0000", fator);
    Label3->SetCaption(texto);
}

// Keeps just one of the two value boxes editable, so the user enters either gross or net. The same
// radio state later tells Atualiza_Valor which way to calculate. The suggestion labels belong to
// net entry and are shown only then.
void TF_Liquidacao_Titulo_Modifica::Verifica_Opcao() {
    const bool bruto = Radio_Bruto->Checked();
    DBEdit1->SetEnabled(bruto);
    DBEdit1->SetColor(bruto ? ui::clWindow : ui::clMenu);
    DBEdit6->SetEnabled(!bruto);
    DBEdit6->SetColor(bruto ? ui::clMenu : ui::clWindow);
    Label1->SetVisible(!bruto);
    Label2->SetVisible(!bruto);
}

// Brings one account into line with its amount, as AcaoConta decides from the two current values.
// The dataset is put in edit state only in the branches that write, so an account that is kept
// causes no change here.
void TF_Liquidacao_Titulo_Modifica::Atualiza_Conta(const char* Valor, const char* Coluna, const char* Descricao,
                                                   double Padrao, int Indice) {
    db::TDataSet& d = *MainTable;
    switch (painel_valores::AcaoConta(d.FieldByName(Valor).Value(), d.FieldByName(Coluna).Value())) {
        case painel_valores::TAcaoConta::Mantem:
            break;
        case painel_valores::TAcaoConta::Padrao:
            forms::PoeEmEdicao(d);
            d.FieldByName(Coluna).SetAsFloat(Padrao);
            // Setting the field alone would leave the description stale and the default unchecked.
            // ContaExit does both, but it reads the edit box, so it relies on the bound box
            // already showing the number just written.
            ContaExit(Indice);
            break;
        case painel_valores::TAcaoConta::Limpa:
            forms::PoeEmEdicao(d);
            d.FieldByName(Coluna).Clear();
            // The description goes with the account; otherwise the line would name an account it
            // no longer has.
            d.FieldByName(Descricao).Clear();
            break;
    }
}

// Recalculates the line and then its four accounts. The amounts must come first because the
// account decisions read them. If a default account is refused, ContaExit aborts and the remaining
// accounts are not processed.
void TF_Liquidacao_Titulo_Modifica::Atualiza_Valor() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    painel_valores::AtualizaValor(*MainTable, Radio_Liquido->Checked());
    const double padroes[] = {v_conta_acrescimo1, v_conta_acrescimo2, v_conta_desconto1, v_conta_desconto2};
    for (int i = 0; i < 4; ++i)
        Atualiza_Conta(kContas[i].valor, kContas[i].coluna, kContas[i].descricao, padroes[i], i);
}

void TF_Liquidacao_Titulo_Modifica::DBEdit6Exit() {
    // The recalculation runs first so that the suggestion compares the open value with the updated
    // net value.
    Atualiza_Valor();
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    const painel_valores::TSugestao s = painel_valores::Sugestao(MainTable->FieldByName("VALOR_ABERTO").AsFloat(),
                                                                 MainTable->FieldByName("VALOR_LIQUIDO").AsFloat());
    Label1->SetCaption(s.Rotulo);
    Label2->SetCaption(s.Valor);
}

void TF_Liquidacao_Titulo_Modifica::ContaClick(int Indice) {
    ui::TDBEdit& caixa = *ContaEdit(Indice);
    if (caixa.CanFocus()) caixa.SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    // Offers only active accounts without child accounts, from the local company or a company that
    // has it as a branch. These conditions largely match those in ContaExit, so a change to one
    // query usually needs the other changed too.
    p.Query->SQL().SetText(
        std::string("SELECT Descricao \"Descrição\", Conta \"Conta Contábil\" FROM KORVA_FIS.CONTA_CONTABIL\n"
                    " WHERE Descricao LIKE :wordsearch\n"
                    "   AND korva_fis.pkg_conta_contabil.possui_filhos(codigo_conta_contabil) = 0\n"
                    "   AND ") +
        kGrupoEmpresa + " AND Ativa = 1" + (kContas[Indice].visivelFinanceiro ? " AND visivel_financeiro = 1" : ""));
    p.Query->ParamByName("empresa").SetAsInteger(v_codigo_empresa_local);
    // The second column, the account number, is what the search returns; the description in the
    // first column is only for the user to recognise it.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    // A null result means nothing was picked, and the line keeps its present account.
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName(kContas[Indice].coluna).SetValue(v);
    ContaExit(Indice);
}

// Fills the description for the account in the box, then checks that the account may be used. It
// serves typed, searched and default accounts alike, so all three follow the same rules.
void TF_Liquidacao_Titulo_Modifica::ContaExit(int Indice) {
    if (!MainTable || !MainTable->Active()) return;
    const Conta& c = kContas[Indice];
    db::TDataSet& d = *MainTable;
    // the edit's text: the field takes it only after this handler
    const std::string texto = rtl::Trim(ContaEdit(Indice)->Text());
    const rtl::Variant numero = texto.empty() ? rtl::Variant::Null() : rtl::Variant(texto);
    // The company condition is passed as text with the number put in: for company 3, :empresa
    // becomes 3 in both places. This lookup does not test for child accounts or financial
    // visibility, so a description can appear for an account that is refused just below.
    const rtl::Variant descricao =
        numero.IsNullOrEmpty()
            ? rtl::Variant::Null()
            : BuscaValorCampo("KORVA_FIS.CONTA_CONTABIL", "Descricao", "Conta",
                              SubstituiTexto(kGrupoEmpresa, ":empresa", std::to_string(v_codigo_empresa_local)) +
                                  " AND Ativa = 1",
                              numero);
    forms::PoeEmEdicao(d);
    d.FieldByName(c.descricao).SetAsString(descricao.IsNull() ? "" : descricao.AsString());
    // An empty account is accepted: its description has been blanked and there is nothing to
    // check.
    if (texto.empty()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL WHERE conta = :conta\n"
                                "   AND korva_fis.pkg_conta_contabil.possui_filhos(codigo_conta_contabil) = 0 AND ") +
                    SubstituiTexto(kGrupoEmpresa, ":empresa", ":p_empresa") +
                    (c.visivelFinanceiro ? " AND visivel_financeiro = 1" : ""));
    // StrToInt raises an error on text that is not a whole number, so such an entry ends here
    // before the query runs.
    q.ParamByName("conta").SetValue(rtl::Variant(rtl::StrToInt(texto)));
    q.ParamByName("p_empresa").SetAsInteger(v_codigo_empresa_local);
    q.Open();
    if (!q.IsEmpty()) return;
    ui::MessageDlg(c.mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    if (ContaEdit(Indice)->CanFocus()) ContaEdit(Indice)->SetFocus();
    // Abort raises a silent exception, so the user sees only the message above. It also stops the
    // callers: a save or exit that reached this point through Atualiza_Valor does not go on to the
    // base class.
    rtl::Abort();
}

// Only key search is limited to digits; title numbers may hold other characters. Character 8,
// backspace, must pass or the user could not correct the entry, and setting Key to 0 discards the
// keystroke.
void TF_Liquidacao_Titulo_Modifica::Edit1KeyPress(char32_t& Key) {
    if (ComboBox1->ItemIndex() != 0) return;
    if (!(Key >= U'0' && Key <= U'9') && Key != 8) Key = 0;
}

// Text typed for one search mode may not suit the other, such as letters when searching by key, so
// the box is emptied.
void TF_Liquidacao_Titulo_Modifica::ComboBox1Change() { Edit1->SetText(""); }

// Adds the title given by key or number to the current settlement. It resolves the key, refuses
// titles that are not open or are already in this settlement, runs the database procedure, then
// reloads the screens and selects the new line.
void TF_Liquidacao_Titulo_Modifica::Edit1Exit() {
    const std::string texto = rtl::Trim(Edit1->Text());
    if (texto.empty()) return;
    TF_Liquidacao_Titulo& tela = *F_Liquidacao_Titulo;
    TF_Liquidacao_Titulo_Detalhe& ed = Editor();
    // Finds unsettled titles for the screen's company and local company, where company 0 matches
    // every company. The condition passed in must contain :valor, since that parameter is always
    // set.
    const auto abertos = [&](const std::string& condicao, const rtl::Variant& valor) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(
            "SELECT sequencial_titulo_receber FROM KORVA_FIN.TITULO_RECEBER WHERE " + condicao +
            " AND (codigo_empresa = :empresa OR :empresa = 0) AND codigo_empresa_local = :local AND data_baixa IS "
            "NULL");
        q->ParamByName("valor").SetValue(valor);
        q->ParamByName("empresa").SetAsInteger(tela.Empresa());
        q->ParamByName("local").SetAsInteger(tela.Local());
        q->Open();
        return q;
    };
    double chave = 0;
    if (ComboBox1->ItemIndex() == 1) {
        auto q = abertos("numero_titulo = :valor", rtl::Variant(texto));
        // A number that is not found leaves key 0, which goes through the same check below as a
        // typed key, so both search modes share one error message.
        chave = q->IsEmpty() ? 0 : q->Fields()[0].AsFloat();
    } else {
        // a pasted text fails here like any conversion
        chave = static_cast<double>(rtl::StrToInt(texto));
    }
    if (abertos("sequencial_titulo_receber = :valor", rtl::Variant(chave))->IsEmpty()) {
        ui::MessageDlg("Título receber inexistente nesta empresa ou já liquidado!", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Edit1->CanFocus()) Edit1->SetFocus();
        rtl::Abort();
    }
    InsereClausulaIn(1, rtl::Variant(chave));
    InsereClausulaIn(2, rtl::Variant(chave));
    {
        // The duplicate test has to come before the procedure call below, because that block
        // commits by itself and could not be undone afterwards.
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "SELECT 1 FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE sequencial_titulo_receber = :chave AND "
            "Id_Transacao_Liquidacao = :Id_Transacao_espelho");
        q.ParamByName("chave").SetAsFloat(chave);
        q.ParamByName("Id_Transacao_espelho").SetAsFloat(ed.v_id_transacao_liquidacao);
        q.Open();
        if (!q.IsEmpty()) {
            ui::MessageDlg("Este Título já existe nesta Liquidação! ", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
    {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.cancela_transacao_liquidacao(:id_transacao_liquidacao); COMMIT; "
            "END;");
        q.ParamByName("id_transacao_liquidacao").SetAsFloat(ed.v_id_transacao_liquidacao);
        q.ExecSQL();
    }
    ed.validarTitulos();
    // DateOf drops the time, so a server time of 14:30 reopens the screen with that day at
    // midnight.
    tela.Reabre(rtl::DateOf(DataHoraServidor()));
    // Emptying the box before focusing it readies it for another title and makes the next exit
    // return at once if nothing is typed.
    Edit1->SetText("");
    if (Edit1->CanFocus()) Edit1->SetFocus();
    db::TQuery& linhas = *ed.Q_Transacao_Titulo_Receber;
    // Reloading can leave the cursor on another line, so the added title is located by key and
    // opened for editing. If it is not there, no line is put in edit state.
    if (linhas.Locate("SEQUENCIAL_TITULO_RECEBER", rtl::Variant(chave))) linhas.Edit();
    MainTable = &linhas;
    // The title index is read from MainTable, so the quotation is refreshed only after MainTable
    // points to the reloaded lines.
    MostraCotacao();
}

void TF_Liquidacao_Titulo_Modifica::B_GravaClick(ui::TObject* Sender) {
    // Clearing the active control makes the focused box finish its exit and hand its text to the
    // field. Without this, clicking save could calculate and store the line without the last value
    // typed.
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Liquidacao_Titulo_Modifica::B_SairClick(ui::TObject* Sender) {
    // Leaving takes the same steps as saving, so the base class sees a line with the last entry
    // included and its accounts checked. A refused account aborts here and keeps the form open.
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TF_DetailGrid2::B_SairClick(Sender);
}
