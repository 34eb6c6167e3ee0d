/*
 * Edits one payment line of the open payment screen: its amounts, the accounts of its charges and,
 * for a new line, the title found by key or number. The controls are bound to the screen's own
 * query, so what is typed goes straight into the screen's line. FormShow applies the company's
 * switches, the exit handlers keep net and accounts in step, Edt_CriterioExit finds a title and
 * fills the line, and B_GravaClick checks and saves. Tag carries the state between them: 8 from
 * the start of a search, 9 once its line is posted.
 */
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"

#include <type_traits>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// Creates a control on the form under the given parent. The field name is applied only to types
// derived from TDataBinding; if constexpr drops that call for panels, buttons and plain edits,
// which need not have SetDataField at all.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>)
        if (campo) c.SetDataField(campo);
    return c;
}

// Callers use the reference without a check because a missing screen ends in an exception here.
// The constructor tests the global pointer itself instead, so the form can be built with no screen
// open and is then simply not bound.
TF_Pagamento_Titulo_Novo& Tela() {
    if (!F_Pagamento_Titulo_Novo) throw rtl::Exception("Pagamento Título não está aberto");
    return *F_Pagamento_Titulo_Novo;
}

using pagamento::Inteiro;
using pagamento::Num;

// Accounts of the screen's company or of one of its branches.
const char* kEmpresaOuFilial =
    "(codigo_empresa = :empresa OR codigo_empresa IN (SELECT codigo_empresa_filial FROM korva_fis.filial "
    "WHERE codigo_empresa = :empresa))";

// Shared by two refusals of Edt_CriterioExit: no candidate while payment release is in use, and
// candidates that the screen's title query does not admit.
const char* kM2 = "Título pagar inexistente nesta empresa !\r Já liquidado, ou não autorizado para pagamento!";

}  // namespace

TF_Pagamento_Titulo_Novo_Baixa_Detalhe::TF_Pagamento_Titulo_Novo_Baixa_Detalhe() {
    SetCaption("Detalhes Pagamento Título");
    Pn_Criterio = &Controle<ui::TPanel>(*this, this, "Pn_Criterio");
    CBox_Criterio = &Controle<ui::TComboBox>(*this, Pn_Criterio, "CBox_Criterio");
    // A pure drop-down list takes no typed text, so ItemIndex is negative only while nothing is
    // chosen. Edt_CriterioExit relies on that.
    CBox_Criterio->Style = ui::TComboBoxStyle::csDropDownList;
    // The order of the two items matters: index 0 means search by key and index 1 by title number,
    // and the edit's handlers test the index, not the text.
    CBox_Criterio->Items().Add("Chave");
    CBox_Criterio->Items().Add("Número Título");
    CBox_Criterio->OnChange = [this](ui::TObject*) { CBox_CriterioChange(); };
    Edt_Criterio = &Controle<ui::TEdit>(*this, Pn_Criterio, "Edt_Criterio");
    Edt_Criterio->OnExit = [this](ui::TObject*) { Edt_CriterioExit(); };
    Edt_Criterio->OnKeyPress = [this](ui::TObject*, char32_t& k) { Edt_CriterioKeyPress(k); };
    Pn_Titulo = &Controle<ui::TPanel>(*this, this, "Pn_Titulo");
    DBText1 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText1", "NUMERO_TITULO");
    DBText2 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText2", "DESCRICAO_TITULO");
    DBText3 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText3", "DATA_VENCIMENTO");
    DBEdit1 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit1", "NUMERO_RECIBO");
    RaruzoDBDateTimeEdit1 = &Controle<ui::TDBDateEdit>(*this, Pn_Titulo, "RaruzoDBDateTimeEdit1", "DATA");
    RaruzoDBDateTimeEdit1->SetEnabled(false);
    DBEdit6 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit6", "VALOR_BRUTO");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit7", "ACRESCIMO1");
    DBEdit11 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit11", "CONTA_CA1");
    b_ca1 = &Controle<ui::TSpeedButton>(*this, Pn_Titulo, "b_ca1");
    DBText6 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText6", "DESCRICAO_CONTA_CA1");
    DBEdit8 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit8", "ACRESCIMO2");
    DBEdit12 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit12", "CONTA_CA2");
    b_ca2 = &Controle<ui::TSpeedButton>(*this, Pn_Titulo, "b_ca2");
    DBText7 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText7", "DESCRICAO_CONTA_CA2");
    DBEdit9 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit9", "DESCONTO1");
    DBEdit13 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit13", "CONTA_CD1");
    b_cd1 = &Controle<ui::TSpeedButton>(*this, Pn_Titulo, "b_cd1");
    DBText8 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText8", "DESCRICAO_CONTA_CD1");
    DBEdit10 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit10", "DESCONTO2");
    DBEdit14 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit14", "CONTA_CD2");
    b_cd2 = &Controle<ui::TSpeedButton>(*this, Pn_Titulo, "b_cd2");
    DBText9 = &Controle<ui::TDBText>(*this, Pn_Titulo, "DBText9", "DESCRICAO_CONTA_CD2");
    DBEdit19 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit19", "VALOR_LIQUIDO");
    // The net is computed by Liquido and written to the field by code, so the box is for display
    // only.
    DBEdit19->SetEnabled(false);
    DBMemo1 = &Controle<ui::TDBMemo>(*this, Pn_Titulo, "DBMemo1", "OBSERVACAO");
    DBMemo1->SetMaxLength(128);
    DBEdit4 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit4", "VALOR");
    DBEdit5 = &Controle<ui::TDBEdit>(*this, Pn_Titulo, "DBEdit5", "VALOR_ABERTO");
    DBEdit4->SetEnabled(false);
    DBEdit5->SetEnabled(false);
    Label45 = &Controle<ui::TLabel>(*this, Pn_Titulo, "Label45");
    Label1 = &Controle<ui::TLabel>(*this, Pn_Titulo, "Label1");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{CBox_Criterio, Edt_Criterio, DBEdit1,
                                                                      RaruzoDBDateTimeEdit1, DBEdit6, DBEdit7, DBEdit11,
                                                                      DBEdit8, DBEdit12, DBEdit9, DBEdit13, DBEdit10,
                                                                      DBEdit14, DBMemo1})
        c->SetTabStop(true);
    // Leaving the gross or the receipt number recomputes the net and VALOR_BRUTO2. The four charge
    // boxes go to Atualiza_Valor instead, which also has to settle the account that belongs to
    // each charge.
    DBEdit6->OnExit = [this](ui::TObject*) { DBEdit6Exit(); };
    DBEdit1->OnExit = [this](ui::TObject*) { DBEdit6Exit(); };
    for (ui::TDBEdit* e : {DBEdit7, DBEdit8, DBEdit9, DBEdit10}) e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };
    // Ties each account box to its search button and its description text, so that one loop can
    // wire all four. A wrong pairing here would show one account's description under another.
    const std::tuple<ui::TDBEdit*, ui::TSpeedButton*, ui::TDBText*> contas[] = {
        {DBEdit11, b_ca1, DBText6}, {DBEdit12, b_ca2, DBText7}, {DBEdit13, b_cd1, DBText8}, {DBEdit14, b_cd2, DBText9}};
    for (const auto& [conta, botao, descricao] : contas) {
        // Plain pointer copies for the lambdas: structured bindings cannot be captured before
        // C++20, and a reference into this local array would dangle once the constructor ends.
        ui::TDBEdit* c = conta;
        ui::TSpeedButton* b = botao;
        ui::TDBText* d = descricao;
        b->OnClick = [this, c](ui::TObject*) { ContaClick(*c); };
        c->OnExit = [this, c, d](ui::TObject*) { ContaExit(*c, *d); };
        c->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            // Key 114 in the account box does the same as a click on its search button.
            if (k == 114) b->Click();
        };
    }
    // Only the database is set here. The SQL text comes from the screen at each search, because it
    // depends on the screen's conditions.
    Q_Titulo = std::make_unique<db::TQuery>("Q_Titulo");
    Q_Titulo->SetDatabaseName("Data_Base");
    Q_Conta = std::make_unique<db::TQuery>("Q_Conta");
    Q_Conta->SetDatabaseName("Data_Base");
    // ContaClick uses this to check that a chosen account number exists in the company or in one
    // of its branches.
    Q_Conta->SQL().SetText(std::string("SELECT codigo_conta_contabil FROM korva_fis.conta_contabil WHERE conta = :conta AND ") +
                           kEmpresaOuFilial);
    // A control bound here must also be released in the destructor, which repeats these lists.
    if (F_Pagamento_Titulo_Novo) {
        db::TDataSource* fonte = F_Pagamento_Titulo_Novo->DS_Pagamento_Titulo.get();
        for (ui::TDBText* t : {DBText1, DBText2, DBText3, DBText6, DBText7, DBText8, DBText9}) t->SetDataSource(fonte);
        for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13,
                               DBEdit14, DBEdit19, DBEdit4, DBEdit5})
            e->SetDataSource(fonte);
        RaruzoDBDateTimeEdit1->SetDataSource(fonte);
        DBMemo1->SetDataSource(fonte);
    }
}

// The data source belongs to the payment screen and not to this form, so the controls let go of it
// before they are destroyed. The constructor may have left them unbound, in which case this
// changes nothing.
TF_Pagamento_Titulo_Novo_Baixa_Detalhe::~TF_Pagamento_Titulo_Novo_Baixa_Detalhe() {
    for (ui::TDBText* t : {DBText1, DBText2, DBText3, DBText6, DBText7, DBText8, DBText9}) t->SetDataSource(nullptr);
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBEdit14,
                           DBEdit19, DBEdit4, DBEdit5})
        e->SetDataSource(nullptr);
    RaruzoDBDateTimeEdit1->SetDataSource(nullptr);
    DBMemo1->SetDataSource(nullptr);
}

// The line is the current record of the screen's query, not a copy. Writing through it changes
// what the screen shows, and the call throws when the screen is not open.
db::TQuery& TF_Pagamento_Titulo_Novo_Baixa_Detalhe::Linha() const { return *Tela().Q_Pagamento_Titulo; }

double TF_Pagamento_Titulo_Novo_Baixa_Detalhe::Liquido() const { return pagamento::LiquidoLinha(Linha()); }

// Gross plus both additions, less the sum of both discounts: 1000 + 50 + 10 - (25 + 5) gives 1030.
// It takes any dataset with these five fields, so the rule is not tied to this form.
double pagamento::LiquidoLinha(const db::TDataSet& l) {
    // extended precision, stored without rounding
    const long double v = static_cast<long double>(Num(l.FieldByName("VALOR_BRUTO"))) + Num(l.FieldByName("ACRESCIMO1")) +
                          Num(l.FieldByName("ACRESCIMO2")) - (static_cast<long double>(Num(l.FieldByName("DESCONTO1"))) +
                                                              Num(l.FieldByName("DESCONTO2")));
    return static_cast<double>(v);
}

// ------------------------------------------------------------------- show

void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::FormShow(ui::TObject* Sender) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linha();
    // The gross is enabled before the first field is chosen below, so DBEdit6 can serve as the
    // last choice when the receipt number and the date are both disabled.
    DBEdit6->SetEnabled(true);
    // Each showing starts without a criterion, so an old search text cannot be run again by
    // leaving the box.
    Edt_Criterio->SetText("");
    CBox_Criterio->SetItemIndex(-1);
    // Set before the base FormShow runs, so the choice is already in place when the base class
    // takes over.
    FirstTabField = DBEdit1->Enabled() ? static_cast<ui::TWinControl*>(DBEdit1)
                    : RaruzoDBDateTimeEdit1->Enabled() ? static_cast<ui::TWinControl*>(RaruzoDBDateTimeEdit1)
                                                       : static_cast<ui::TWinControl*>(DBEdit6);
    TF_DetailGrid2::FormShow(Sender);
    B_Novo->SetEnabled(false);
    // The line must be in edit state before a field is written, hence PoeEmEdicao ahead of the
    // currency.
    if (Tag() == 9) {
        forms::PoeEmEdicao(l);
        l.FieldByName("CODIGO_INDICE").SetAsInteger(v_Indice_titulo);
    }
    // The columns are read by position further down: 0 to 3 say whether an account may be changed,
    // 4 to 7 whether an amount may, and 8 to 11 give the default account numbers. Each group runs
    // addition 1, addition 2, discount 1, discount 2. The left joins keep the row when a default
    // account is not set up.
    db::TQuery p;
    p.SetDatabaseName("Data_Base");
    p.SQL().SetText(
        "SELECT P.Pag_Acrescimo1_Permite_Conta, P.Pag_Acrescimo2_Permite_Conta, P.Pag_Desconto1_Permite_Conta,\n"
        "       P.Pag_Desconto2_Permite_Conta, P.Pag_Acrescimo1_Permite_Valor, P.Pag_Acrescimo2_Permite_Valor,\n"
        "       P.Pag_Desconto1_Permite_Valor, P.Pag_Desconto2_Permite_Valor,\n"
        "       CA1.conta CONTA_CA1, CA2.conta CONTA_CA2, CD1.conta CONTA_CD1, CD2.conta CONTA_CD2\n"
        "  FROM KORVA_FIN.Parametros P\n"
        "  LEFT JOIN korva_fis.conta_contabil CA1 ON CA1.codigo_conta_contabil = P.pag_acrescimo1\n"
        "  LEFT JOIN korva_fis.conta_contabil CA2 ON CA2.codigo_conta_contabil = P.pag_acrescimo2\n"
        "  LEFT JOIN korva_fis.conta_contabil CD1 ON CD1.codigo_conta_contabil = P.pag_desconto1\n"
        "  LEFT JOIN korva_fis.conta_contabil CD2 ON CD2.codigo_conta_contabil = P.pag_desconto2\n"
        " WHERE P.codigo_empresa = :empresa");
    p.ParamByName("empresa").SetAsFloat(t.empresa);
    p.Open();
    // A company without a parameter row gets every charge box disabled and default accounts of 0.
    // With a row, a switch counts as on only when it is exactly 1.
    const bool linha = !p.IsEmpty();
    auto ligado = [&](int i) { return linha && p.Fields()[i].AsInteger() == 1; };
    auto conta = [&](int i) { return linha ? Num(p.Fields()[i]) : 0.0; };
    // Kept in members because AjustaContaPadrao and Edt_CriterioExit fill in these accounts later,
    // when this query is gone.
    v_conta_acrescimo1 = conta(8), v_conta_acrescimo2 = conta(9), v_conta_desconto1 = conta(10),
    v_conta_desconto2 = conta(11);
    ui::TDBEdit* contas[] = {DBEdit11, DBEdit12, DBEdit13, DBEdit14};
    ui::TSpeedButton* botoes[] = {b_ca1, b_ca2, b_cd1, b_cd2};
    ui::TDBEdit* valores[] = {DBEdit7, DBEdit8, DBEdit9, DBEdit10};
    // The three arrays follow the column order of the query. For i = 2, column 2 rules DBEdit13
    // and its button b_cd1, and column 6 rules DBEdit9, which is discount 1.
    for (int i = 0; i < 4; ++i) {
        contas[i]->SetEnabled(ligado(i));
        contas[i]->SetColor(ligado(i) ? ui::clWindow : ui::clBtnFace);
        botoes[i]->SetEnabled(ligado(i));
        valores[i]->SetEnabled(ligado(4 + i));
        valores[i]->SetColor(ligado(4 + i) ? ui::clWindow : ui::clBtnFace);
    }
    // the IVA withholding is discount 1, whatever the company allows
    if (Inteiro(ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860 && l.Active() && !l.IsEmpty() &&
        Num(l.FieldByName("DESCONTOS")) > 0) {
        forms::PoeEmEdicao(l);
        l.FieldByName("DESCONTO1").SetAsFloat(l.FieldByName("DESCONTOS").AsFloat());
        // This must come after the loop above, which may just have enabled the box. Locked, the
        // withheld amount copied from DESCONTOS cannot be typed over.
        DBEdit9->SetEnabled(false);
        DBEdit9->SetColor(ui::clBtnFace);
    }
    // An open line is needed, since the rate is taken from the currency and the exchange closing
    // stored on it.
    if (l.Active() && !l.IsEmpty())
        MostraCotacao(l.FieldByName("CODIGO_INDICE").AsInteger(), Num(l.FieldByName("VALOR_FECHAMENTO_CAMBIO")),
                      l.FieldByName("DATA_FECHAMENTO_CAMBIO").Value());
    // Fills in the descriptions of the accounts already on the line. If the line is not being
    // edited and a description is unchanged, ContaExit returns without touching it, so just
    // showing the form need not put the line into edit state.
    ContaExit(*DBEdit11, *DBText6);
    ContaExit(*DBEdit12, *DBText7);
    ContaExit(*DBEdit13, *DBText8);
    ContaExit(*DBEdit14, *DBText9);
}

// Shows the rate between the title's currency and the payment currency for the line's date, in two
// labels. Edt_CriterioExit passes the values of the title just found, while FormShow passes those
// stored on the line.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::MostraCotacao(int indiceTitulo, double fechamento,
                                                         const rtl::Variant& dataFechamento) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linha();
    // Both labels are hidden first, so each early return below leaves no rate of an earlier title
    // on the screen.
    Label45->SetVisible(false);
    Label1->SetVisible(false);
    // There is no rate to show when both currencies are the same, when no payment currency is set
    // (0), or when the line has no date to look the rate up for.
    if (indiceTitulo == t.indice_conta_default || t.indice_conta_default == 0 || l.FieldByName("DATA").IsNull()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT korva_fin.conversao_moedas(:indice_titulo, decode(:indice_conta,0,1,:indice_conta),:data_base,'P') "
        "valor_indice \n FROM dual ");
    // The time of day is cut off, so the rate is asked for the whole day.
    q.ParamByName("data_base").SetAsDate(rtl::DateOf(l.FieldByName("DATA").AsDateTime()));
    q.ParamByName("indice_titulo").SetAsInteger(indiceTitulo);
    q.ParamByName("indice_conta").SetAsInteger(t.indice_conta_default);
    q.Open();
    if (q.IsEmpty()) return;
    const std::string data = rtl::DateToStr(l.FieldByName("DATA").AsDateTime());
    const double valor = q.FieldByName("valor_indice").AsFloat();
    // Three cases: paid in national currency, the looked-up rate is shown as it is; in another
    // currency without an exchange closing, the same rate with four decimals; with a closing above
    // 0, the closing rate and its date replace the looked-up one. A rate of 5.1 is written with
    // four decimals as 5.1000, using the locale's separators.
    if (t.indice_conta_default == t.moeda_nacional) {
        Label1->SetCaption(data + " - " + t.cifra_nacional + " " + rtl::FloatToStr(valor));
        Label45->SetCaption("Cotação Dia(" + t.DateEdit3->Text() + ")");
    } else if (fechamento <= 0) {
        Label1->SetCaption(data + " - " + t.cifra_estrangeira1 + " " + rtl::FormatFloat(",0.0000", valor));
        Label45->SetCaption("Cotação Dia(" + t.DateEdit3->Text() + ")");
    } else {
        Label1->SetCaption(data + " - " + t.cifra_estrangeira1 + " " + rtl::FormatFloat(",0.0000", fechamento));
        Label45->SetCaption("Fechamento Câmbio(" +
                            (dataFechamento.IsNullOrEmpty() ? std::string() : rtl::DateToStr(dataFechamento.AsDateTime())) +
                            ")");
    }
    // Made visible only now that both captions are set.
    Label45->SetVisible(true);
    Label1->SetVisible(true);
}

// ----------------------------------------------------------------- amounts

void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::AjustaContaPadrao(ui::TDBEdit& Conta, ui::TDBEdit& Valor,
                                                             ui::TDBText& Descricao, double Padrao) {
    // Keeps a charge and its account together. An amount without an account gets the default one,
    // an amount of 0 loses its account and description, and an amount that already has an account
    // is left alone, so the user's choice survives. The field names come from the controls, which
    // lets one method serve all four charges.
    db::TQuery& l = Linha();
    const double valor = Num(l.FieldByName(Valor.DataField()));
    // An account made only of blanks counts as missing, the same test ContaExit uses.
    const bool vazia = l.FieldByName(Conta.DataField()).IsNull() || rtl::Trim(l.FieldByName(Conta.DataField()).AsString()).empty();
    if (valor != 0 && vazia) {
        l.FieldByName(Conta.DataField()).SetAsFloat(Padrao);
        // Writing the field from code does not fire the box's OnExit, so the description is looked
        // up by a direct call.
        ContaExit(Conta, Descricao);
    } else if (valor == 0) {
        l.FieldByName(Conta.DataField()).Clear();
        l.FieldByName(Descricao.DataField()).Clear();
    }
}

// Runs when a charge box is left. The net is recomputed from all five amounts, then each charge is
// matched with its account, using the defaults loaded by FormShow.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::Atualiza_Valor() {
    db::TQuery& l = Linha();
    if (!l.Active() || l.IsEmpty()) return;
    forms::PoeEmEdicao(l);
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(Liquido());
    AjustaContaPadrao(*DBEdit11, *DBEdit7, *DBText6, v_conta_acrescimo1);
    AjustaContaPadrao(*DBEdit12, *DBEdit8, *DBText7, v_conta_acrescimo2);
    AjustaContaPadrao(*DBEdit13, *DBEdit9, *DBText8, v_conta_desconto1);
    AjustaContaPadrao(*DBEdit14, *DBEdit10, *DBText9, v_conta_desconto2);
}

// Recomputes the net and decides what goes into VALOR_BRUTO2. It does nothing without a current
// line, as there would be no record to write to.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::DBEdit6Exit() {
    db::TQuery& l = Linha();
    if (!l.Active() || l.IsEmpty()) return;
    forms::PoeEmEdicao(l);
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(Liquido());
    const double bruto = Num(l.FieldByName("VALOR_BRUTO"));
    const double aberto = Num(l.FieldByName("VALOR_ABERTO"));
    // A gross that differs from the open amount is taken as typed: 150 against 200 open stores
    // 150. When the two are equal, the open amount times the currency factor is stored instead.
    if (bruto != aberto) {
        l.FieldByName("VALOR_BRUTO2").SetAsFloat(bruto);
    } else {
        TF_Pagamento_Titulo_Novo& t = Tela();
        // The open amount may be in a currency of its own; without one, the title's currency
        // applies.
        const db::TField& indice =
            l.FieldByName("INDICE_VLR_ABERTO").IsNull() ? l.FieldByName("CODIGO_INDICE") : l.FieldByName("INDICE_VLR_ABERTO");
        // no payment currency (a settlement by cancellation): the line is in the national currency already
        const double fator = t.indice_conta_default == 0
                                 ? 1.0
                                 : t.ConversaoMoedas(indice.AsInteger(), t.indice_conta_default, t.DateEdit3->Date());
        l.FieldByName("VALOR_BRUTO2").SetAsFloat(aberto * fator);
    }
}

// ---------------------------------------------------------------- accounts

rtl::Variant pagamento::PesquisaContaContabil(int empresa, bool soAtivas) {
    // Lets the user pick an account by description and returns its number, or null when none is
    // picked. Only accounts without children are offered, so a grouping account cannot be chosen.
    // The search form is shared, which is why its query is closed and its text replaced on each
    // call.
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(std::string("SELECT Descricao \"Descrição\", Conta \"Conta Contábil\" FROM KORVA_FIS.Conta_Contabil\n"
                                       " WHERE descricao like :wordsearch AND ") +
                           kEmpresaOuFilial + (soAtivas ? "\n   AND Ativa = 1" : "") +
                           "\n   AND korva_fis.pkg_conta_contabil.possui_filhos(codigo_conta_contabil) = 0");
    p.Query->ParamByName("empresa").SetAsFloat(empresa);
    // Column 2 of the select is the account number; column 1 is only the description the user
    // searches by.
    p.ResultField = 2;
    p.WordSearch = true;
    return p.Open();
}

// With soAtivas the text closes one parenthesis and opens another, giving "(company or branch) AND
// (Ativa = 1)". It counts on BuscaValorCampo putting the filter in parentheses; without them the
// SQL would not balance. The company is an int, so it can be joined into the text as it is, while
// the account is passed as a value.
rtl::Variant pagamento::DescricaoContaContabil(int empresa, const std::string& conta, bool soAtivas) {
    return BuscaValorCampo("KORVA_FIS.Conta_Contabil", "Descricao", "Conta",
                           "codigo_empresa = " + std::to_string(empresa) +
                               " OR codigo_empresa IN (SELECT codigo_empresa_filial FROM korva_fis.filial "
                               "WHERE codigo_empresa = " + std::to_string(empresa) + ")" +
                               (soAtivas ? ") AND (Ativa = 1" : ""),
                           rtl::Variant(conta));
}

// Search button of an account box: pick an account, check it against the company, write it to the
// line, then fill in its description.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::ContaClick(ui::TDBEdit& Conta) {
    if (Conta.CanFocus()) Conta.SetFocus();
    TF_Pagamento_Titulo_Novo& t = Tela();
    const rtl::Variant v = pagamento::PesquisaContaContabil(static_cast<int>(t.empresa), true);
    // Null means nothing was picked, and the account already on the line stays.
    if (v.IsNull()) return;
    Q_Conta->Close();
    Q_Conta->ParamByName("conta").SetValue(v);
    Q_Conta->ParamByName("empresa").SetAsFloat(t.empresa);
    Q_Conta->Open();
    if (Q_Conta->IsEmpty()) {
        ui::MessageDlg("Conta inexistente para esta empresa !", ui::TMsgDlgType::mtError, ui::mbOK);
        // Abort ends the click by a silent exception, so the field below is not written after the
        // message.
        rtl::Abort();
    }
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName(Conta.DataField()).SetValue(v);
    // Runs the handler set in the constructor, which calls ContaExit for this box and its
    // description text. Without it the old description would stay beside the new account.
    if (Conta.OnExit) Conta.OnExit(&Conta);
}

// Looks up the description of the account on the line and writes it beside it. A blank account
// skips the lookup and gets an empty description.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::ContaExit(ui::TDBEdit& Conta, ui::TDBText& Descricao) {
    db::TQuery& l = Linha();
    if (!l.Active() || l.IsEmpty()) return;
    const db::TField& numero = l.FieldByName(Conta.DataField());
    rtl::Variant descricao = rtl::Variant::Null();
    if (!numero.IsNull() && !rtl::Trim(numero.AsString()).empty()) {
        descricao = pagamento::DescricaoContaContabil(static_cast<int>(Tela().empresa), numero.AsString(), true);
    }
    const bool editando = l.State() == db::dsEdit || l.State() == db::dsInsert;
    // On a line that is only being viewed, an unchanged description ends the method here, so
    // moving through the boxes does not start an edit.
    if (!editando && l.FieldByName(Descricao.DataField()).Value() == descricao) return;
    forms::PoeEmEdicao(l);
    l.FieldByName(Descricao.DataField()).SetValue(descricao.IsNull() ? rtl::Variant("") : descricao);
}

// ------------------------------------------------------- criterion search

void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::LimpaDadosTitulo() {
    // Blanks the amounts, charges, accounts, receipt, date and note of the line. The description
    // and due date are not in the list; CBox_CriterioChange clears those itself.
    db::TQuery& l = Linha();
    if (!l.Active()) return;
    forms::PoeEmEdicao(l);
    for (const char* c : {"VALOR", "VALOR_ABERTO", "NUMERO_RECIBO", "DATA", "VALOR_BRUTO", "ACRESCIMO1", "CONTA_CA1",
                          "ACRESCIMO2", "CONTA_CA2", "DESCONTO1", "CONTA_CD1", "DESCONTO2", "CONTA_CD2", "VALOR_LIQUIDO",
                          "OBSERVACAO"})
        l.FieldByName(c).Clear();
    // Once a title has been found, the OnGetText handler of VALOR answers with the remembered
    // title value whatever the field holds. Clearing the field alone may therefore leave the old
    // number in the box.
    DBEdit4->SetText("");
}

// Does not return to the caller: after the message the line is blanked, the focus goes back to the
// criterion and Abort throws. The checks of Edt_CriterioExit rely on this and have no return of
// their own. Tag stays at 8, as it becomes 9 only at the end of a complete search.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    LimpaDadosTitulo();
    if (Edt_Criterio->CanFocus()) Edt_Criterio->SetFocus();
    rtl::Abort();
}

// Changing the kind of search drops the title data already shown, so the line does not keep data
// of a title the new criterion did not find.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::CBox_CriterioChange() {
    Edt_Criterio->SetText("");
    LimpaDadosTitulo();
    db::TQuery& l = Linha();
    if (!l.Active()) return;
    // LimpaDadosTitulo has already put the line into edit state, so these two fields can be
    // cleared directly.
    l.FieldByName("DATA_VENCIMENTO").Clear();
    l.FieldByName("DESCRICAO_TITULO").Clear();
}

// When searching by key, only digits and code 8 (backspace in ASCII) get through; setting Key to 0
// swallows the rest. A letter typed for a title number is accepted, since the test applies to
// index 0 alone.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::Edt_CriterioKeyPress(char32_t& Key) {
    if (CBox_Criterio->ItemIndex() == 0 && !(Key >= U'0' && Key <= U'9') && Key != 8) Key = 0;
}

// Finds the title typed in and fills the line from it. The order matters: candidates are read, the
// checks run one by one, and only then are the amounts and the title's key written and the line
// posted. A failed check leaves through Recusa.
void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::Edt_CriterioExit() {
    if (CBox_Criterio->ItemIndex() < 0) {
        ui::MessageDlg("Critério deve ser informado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (Edt_Criterio->CanFocus()) Edt_Criterio->SetFocus();
        rtl::Abort();
    }
    const std::string texto = rtl::Trim(Edt_Criterio->Text());
    // Leaving the box empty is not an error, so the user can pass through it without losing the
    // line.
    if (texto.empty()) return;
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linha();
    // Keeps the list's SQL as it was, because B_GravaClick reopens the list from it. The title
    // filter is emptied at the same time, so a refused search does not leave an earlier one
    // behind.
    sql_anterior = t.v_sql_anterior_titulo;
    v_titulo_pagar.clear();
    // Marks a search that has begun but not finished. B_GravaClick drops the line's pending
    // changes when it still finds this value.
    SetTag(8);
    // Opened on first use and then kept, so later searches read the switch without asking the
    // database again.
    if (!t.Q_ParametrosFinanceiro->Active()) {
        t.Q_ParametrosFinanceiro->ParamByName("CODIGO_EMPRESA").SetAsInteger(t.EmpresaEscolhida());
        t.Q_ParametrosFinanceiro->Open();
    }
    const bool liberacao = !t.Q_ParametrosFinanceiro->IsEmpty() &&
                           t.Q_ParametrosFinanceiro->FieldByName("UTILIZA_LIBERACAO_PAGAMENTO").AsInteger() == 1;
    // 4. the candidates
    db::TQuery c;
    // Reads just the keys of unsettled titles. Each condition can be switched off by a neutral
    // value: searching by key 123 passes "0" as the number, and searching by number "A55" passes 0
    // as the key. A company of 0 stands for any company.
    c.SetDatabaseName("Data_Base");
    std::string sql =
        "SELECT /*PRG# 3739*/ sequencial_titulo_pagar, origem, data_aprovacao_pagto FROM korva_fin.titulo_pagar t\n"
        " WHERE (t.sequencial_titulo_pagar = :sequencial_titulo_pagar OR NVL(:sequencial_titulo_pagar, 0) = 0)\n"
        "   AND (t.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)\n"
        "   AND t.codigo_empresa_local = :local\n"
        "   AND (t.numero_titulo = :numero_titulo OR NVL(:numero_titulo, '0') = '0')\n"
        "   AND t.data_baixa IS NULL\n";
    // With release in use, the title must also belong to an electronic payment dated on the
    // payment day with tipo C and situacao A. The parameter :data_base exists only in this added
    // text, so it is set under the same condition further down.
    if (liberacao)
        sql += "   AND EXISTS (SELECT 1 FROM korva_fin.item_pagamento_eletronico i\n"
               "                 JOIN korva_fin.pagamento_eletronico p ON p.sequencial_pagamento = i.sequencial_pagamento\n"
               "                WHERE i.sequencial_titulo_pagar = t.sequencial_titulo_pagar\n"
               "                  AND TRUNC(p.data_pagamento) = TRUNC(:data_base) AND p.tipo = 'C' AND p.situacao = 'A')\n";
    c.SQL().SetText(sql + " ORDER BY t.sequencial_titulo_pagar");
    const bool chave = CBox_Criterio->ItemIndex() == 0;
    c.ParamByName("sequencial_titulo_pagar").SetAsFloat(chave ? rtl::StrToFloatDef(texto, 0) : 0);
    c.ParamByName("numero_titulo").SetAsString(chave ? "0" : texto);
    c.ParamByName("codigo_empresa").SetAsInteger(t.EmpresaEscolhida());
    c.ParamByName("local").SetAsInteger(t.LocalEscolhido());
    if (liberacao) c.ParamByName("data_base").SetAsDate(rtl::DateOf(t.DateEdit3->Date()));
    c.Open();
    // 5.
    if (c.IsEmpty())
        Recusa(liberacao ? kM2 : "Título pagar inexistente nesta empresa !\r Já liquidado, ou já enviado para pagamento eletrônico!",
               ui::TMsgDlgType::mtError);
    // 6.
    const std::string origem = c.FieldByName("origem").AsString();
    if (Inteiro(ValorConfiguracao("obrigatorio_aceite_pagamento")) == 1 && origem != "T" && origem != "A" && origem != "D" &&
        origem != "C" && c.FieldByName("data_aprovacao_pagto").IsNull())
        Recusa("Este título deve passar pelo processo de aceite !", ui::TMsgDlgType::mtError);
    // 7. the first candidate the title query admits (the list's conditions and the user's species)
    db::TQuery& q = *Q_Titulo;
    q.Close();
    q.SQL().SetText(t.TextoTitulo());
    bool achou = false;
    // Stops at the first candidate for which the title query returns a row, leaving q open on it.
    // Next still moves c once after the hit, so what follows reads the title from q and not from
    // c.
    for (c.First(); !c.Eof() && !achou; c.Next()) {
        t.AbreTitulo(q, c.FieldByName("sequencial_titulo_pagar").AsFloat());
        achou = !q.IsEmpty();
    }
    if (!achou) Recusa(kM2, ui::TMsgDlgType::mtInformation);
    const double titulo = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    // 8.
    t.AtualizaMoeda(titulo, q.FieldByName("CODIGO_INDICE").AsFloat());
    t.indice_titulo = q.FieldByName("CODIGO_INDICE").AsInteger();
    // 9. the charge switches of the local company
    db::TQuery par;
    par.SetDatabaseName("Data_Base");
    par.SQL().SetText(
        "SELECT Pag_Acrescimo1_Multa, Pag_Acrescimo1_Mora, Pag_Acrescimo1_Outros, Pag_Desconto1_Desconto_Ate,\n"
        "       Pag_Desconto1_Abatimento, Pag_Desconto1_Desconto_Diario, Pag_Acrescimo2_Multa, Pag_Acrescimo2_Mora,\n"
        "       Pag_Acrescimo2_Outros, Pag_Desconto2_Desconto_Ate, Pag_Desconto2_Abatimento,\n"
        "       Pag_Desconto2_Desconto_Diario, Agrupar_Fornecedor_Liquidacao\n"
        "  FROM Korva_Fin.Parametros WHERE codigo_empresa = :local");
    par.ParamByName("local").SetAsInteger(t.LocalEscolhido());
    par.Open();
    if (par.IsEmpty()) {
        Recusa("Atenção! É preciso configurar a tabela de parâmetros financeiros!", ui::TMsgDlgType::mtWarning);
    }
    int* campos[] = {&t.multa1, &t.mora1, &t.outros1, &t.desconto_ate1, &t.abatimento1, &t.desconto_diario1, &t.multa2,
                     &t.mora2, &t.outros2, &t.desconto_ate2, &t.abatimento2, &t.desconto_diario2, &t.Agrupa};
    // The list of targets must keep the order of the select's 13 columns, since they are matched
    // by position alone. The switches are stored on the screen before Encargos is called there for
    // this title.
    for (int i = 0; i < 13; ++i) *campos[i] = par.Fields()[i].AsInteger() == 1 ? 1 : 0;
    // 10.
    forms::PoeEmEdicao(l);
    l.FieldByName("DESCRICAO_TITULO").SetValue(q.FieldByName("DESCRICAO").Value());
    l.FieldByName("DATA_VENCIMENTO").SetValue(q.FieldByName("DATA_VENCIMENTO").Value());
    // 11. a stored line of this title in the transaction
    db::TQuery dup;
    // Refuses a title that already has a stored line in this payment, so it cannot be paid twice
    // in one transaction. COUNT(*) returns a row even when nothing matches, so N can be read
    // without testing for an empty result.
    dup.SetDatabaseName("Data_Base");
    dup.SQL().SetText("SELECT COUNT(*) N FROM korva_fin.temp_transacao_titulo_pagar WHERE sequencial_titulo_pagar = :t "
                      "AND id_transacao_pagamento = :id");
    dup.ParamByName("t").SetAsFloat(titulo);
    dup.ParamByName("id").SetAsFloat(t.seqTransacaoPag);
    dup.Open();
    if (dup.FieldByName("N").AsInteger() > 0)
        Recusa("O Título Nº " + q.FieldByName("NUMERO_TITULO").AsString() + " para o Favorecido " +
                   q.FieldByName("DESCRICAO").AsString() + " já existe nesta Liquidação! ",
               ui::TMsgDlgType::mtError);
    // 12.
    const bool pais5860 = Inteiro(ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860;
    // For country 5860 the titles of one payment must share the supplier's tax number and, checked
    // a little further down, the currency.
    if (pais5860 && q.FieldByName("CGC_FORNECEDOR").AsString() != v_cgc_fornecedor)
        Recusa("ATENÇÃO: Exístem títulos selecionados que pertencem a mais de um fornecedor. Por favor selecione apenas "
               "títulos do mesmo fornecedor!\"",
               ui::TMsgDlgType::mtWarning);
    t.codigo_fornecedor = q.FieldByName("CODIGO_FORNECEDOR").AsFloat();
    if (pais5860 && q.FieldByName("CODIGO_INDICE").AsFloat() != v_codigo_indice)
        Recusa("ATENÇÃO: Exístem títulos selecionados que contém índices diferentes. Por favor selecione apenas títulos "
               "que contenham o mesmo indice!\"",
               ui::TMsgDlgType::mtWarning);
    // 13. advance compensation
    if (t.Q_Tipo_Baixa->Active() && !t.Q_Tipo_Baixa->IsEmpty() &&
        t.Q_Tipo_Baixa->FieldByName("TIPO").AsString().rfind("A", 0) == 0) {
        // rfind with position 0 tests whether the text starts with "A". An advance cannot itself
        // be settled by compensating advances.
        if (q.FieldByName("ORIGEM").AsString().rfind("A", 0) == 0)
            Recusa("ATENÇÃO! Não é permitido realizar a baixa de um título de Adiantamento\r\nutilizando o tipo de Baixa "
                   "\"Compensação Adiantamento\". Por favor verifique.",
                   ui::TMsgDlgType::mtWarning);
        if (q.FieldByName("CODIGO_FORNECEDOR").AsFloat() != v_codigoFornecedorAnterior)
            Recusa("ATENÇÃO! Para Baixa do Tipo \"Adiantamento Fornecedor\" os títulos selecionados devem \r\npertencer "
                   "ao mesmo fornecedor. Por favor verifique.",
                   ui::TMsgDlgType::mtWarning);
        // Closed first so that the new supplier and company take effect on reopening. An empty
        // result means the supplier has no advance to compensate with.
        t.Q_TitulosAdiantamento->Close();
        t.Q_TitulosAdiantamento->ParamByName("CGC_FORNECEDOR").SetAsString(q.FieldByName("CGC_FORNECEDOR").AsString());
        t.Q_TitulosAdiantamento->ParamByName("CODIGO_EMPRESA").SetValue(q.FieldByName("CODIGO_EMPRESA").Value());
        t.Q_TitulosAdiantamento->Open();
        if (t.Q_TitulosAdiantamento->IsEmpty())
            Recusa("ATENÇÃO! Não será possível realizar a baixa do(s) títulos(s) selecionado(s) utilizando o tipo\r\nde "
                   "baixa \"Compensação de Adiantamentos\", pois o fornecedor não possue saldo de Adiantamento.\r\nPor "
                   "favor verifique.",
                   ui::TMsgDlgType::mtWarning);
    }
    // 14.
    if (Inteiro(ValorConfiguracao("obrigatorio_banco_pagar")) == 1) {
        // Where a bank is mandatory, a title without a row in this query is refused.
        t.Q_Verifica_Banco->Close();
        t.Q_Verifica_Banco->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(titulo);
        t.Q_Verifica_Banco->Open();
        if (t.Q_Verifica_Banco->IsEmpty())
            Recusa("Título " + q.FieldByName("NUMERO_TITULO").AsString() +
                       ", não possui banco portador, processamento cancelado !",
                   ui::TMsgDlgType::mtInformation);
    }
    // 15.
    v_titulo_pagar = " AND TTP.SEQUENCIAL_TITULO_PAGAR IN ( " + v_filtro_titulo_pagar + rtl::FormatFloat("0", titulo) + " )";
    // 16.
    l.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(titulo);
    l.FieldByName("NUMERO_TITULO").SetValue(q.FieldByName("NUMERO_TITULO").Value());
    l.FieldByName("CODIGO_ESPECIE").SetValue(q.FieldByName("CODIGO_ESPECIE").Value());
    l.FieldByName("CODIGO_INDICE").SetValue(q.FieldByName("CODIGO_INDICE").Value());
    l.FieldByName("INDICE_VLR_ABERTO").SetValue(q.FieldByName("INDICE_VLR_ABERTO").Value());
    // Mask and value are kept in members because the handler set on VALOR below formats from them
    // each time the box is drawn, in the title's own mask.
    mascara_titulo_ = q.FieldByName("MASCARA").AsString();
    valor_titulo_ = Num(q.FieldByName("VALOR"));
    l.FieldByName("VALOR").SetAsFloat(valor_titulo_);
    l.FieldByName("VALOR").OnGetText = [this](db::TField&, std::string& s, bool) { s = ValorTituloGetText(); };
    t.indice_titulo = q.FieldByName("CODIGO_INDICE").AsInteger();
    // 17.-20. gross, converted charges and their buckets (the screen's one rule)
    const rtl::TDateTime pagamento = t.DateEdit3->Date();
    // Factor from the currency of the open amount to the payment currency. It is also handed to
    // Encargos, so the charges are converted at the same rate as the gross.
    const double fator = t.ConversaoMoedas(q.FieldByName("INDICE_VLR_ABERTO").AsInteger(), t.indice_conta_default, pagamento);
    const double aberto = Num(q.FieldByName("VALOR_ABERTO"));
    // An open amount of 100 at a factor of 5 gives 500. When nothing is recorded as open, the
    // title's value is used with the factor of the title's own currency: 80 at 2 gives 160.
    const double bruto =
        aberto != 0 ? aberto * fator
                    : valor_titulo_ * t.ConversaoMoedas(q.FieldByName("CODIGO_INDICE").AsInteger(), t.indice_conta_default,
                                                        pagamento);
    l.FieldByName("VALOR_BRUTO").SetAsFloat(bruto);
    // Both gross fields start equal; DBEdit6Exit sets this one again when the gross or the receipt
    // number is left.
    l.FieldByName("VALOR_BRUTO2").SetAsFloat(bruto);
    const double liquido = TF_Pagamento_Titulo_Novo::GravaEncargos(l, t.Encargos(q, fator, bruto), bruto);
    // 21.
    const std::pair<const char*, std::pair<const char*, double>> contas[] = {
        {"CONTA_CA1", {"ACRESCIMO1", v_conta_acrescimo1}},
        {"CONTA_CA2", {"ACRESCIMO2", v_conta_acrescimo2}},
        {"CONTA_CD1", {"DESCONTO1", v_conta_desconto1}},
        {"CONTA_CD2", {"DESCONTO2", v_conta_desconto2}}};
    // Runs after the charges are on the line, because it reads their amounts. Unlike
    // AjustaContaPadrao it replaces an account already there, since that one may belong to the
    // title searched before.
    for (const auto& [conta, par2] : contas) {
        if (Num(l.FieldByName(par2.first)) != 0) {
            l.FieldByName(conta).SetAsFloat(par2.second);
        } else {
            l.FieldByName(conta).Clear();
            // The name is built from the account field: CONTA_CA1 becomes DESCRICAO_CONTA_CA1, the
            // field shown by DBText6.
            l.FieldByName(std::string("DESCRICAO_") + conta).Clear();
        }
    }
    ContaExit(*DBEdit11, *DBText6);
    ContaExit(*DBEdit12, *DBText7);
    ContaExit(*DBEdit13, *DBText8);
    ContaExit(*DBEdit14, *DBText9);
    // 22.
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(liquido);
    l.FieldByName("CODIGO_TIPO_BAIXA").SetValue(t.Q_Tipo_Baixa->Active() && !t.Q_Tipo_Baixa->IsEmpty()
                                                    ? t.Q_Tipo_Baixa->FieldByName("CODIGO_TIPO_BAIXA").Value()
                                                    : rtl::Variant::Null());
    l.FieldByName("DATA").SetAsDateTime(rtl::DateOf(pagamento));
    l.FieldByName("MOEDA_PAGAMENTO").SetAsInteger(t.indice_conta_default);
    l.FieldByName("VALOR_COTACAO").SetAsFloat(t.ConversaoMoedas(t.indice_titulo, t.indice_conta_default, pagamento));
    // The open amount is stored already converted, equal to the gross, so the line starts as a
    // full payment.
    l.FieldByName("VALOR_ABERTO").SetAsFloat(bruto);
    l.FieldByName("VALOR_FECHAMENTO_CAMBIO").SetValue(q.FieldByName("VALOR_FECHAMENTO_CAMBIO").Value());
    l.FieldByName("DATA_FECHAMENTO_CAMBIO").SetValue(q.FieldByName("DATA_FECHAMENTO_CAMBIO").Value());
    // 23.
    l.Post();
    // Set only after Post, so an exception while posting leaves the form at 8.
    SetTag(9);
    // 24.
    MostraCotacao(t.indice_titulo, Num(q.FieldByName("VALOR_FECHAMENTO_CAMBIO")), q.FieldByName("DATA_FECHAMENTO_CAMBIO").Value());
    // 25.
    l.Edit();
}

// Without a mask from the title, two decimals are used: 1234.5 is shown as 1,234.50 with the
// locale's separators.
std::string TF_Pagamento_Titulo_Novo_Baixa_Detalhe::ValorTituloGetText() const {
    return rtl::FormatFloat(mascara_titulo_.empty() ? ",0.00" : mascara_titulo_, valor_titulo_);
}

// ------------------------------------------------------------------- save

void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::B_GravaClick(ui::TObject*) {
    // Checks the line, saves it, closes the form and rebuilds the screen's list when a title was
    // added by search. Each refusal aborts before Grava, so nothing is saved and the form stays
    // open.
    db::TQuery& l = Linha();
    forms::PoeEmEdicao(l);
    // Recomputed here as well, so the saved net follows from the amounts even if an exit handler
    // did not run.
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(Liquido());
    // each amount with its account: one without the other is refused (an
    // account on an amount of 0 would be dropped without a word)
    const struct {
        const char* valor;
        ui::TDBEdit* caixa;
        const char* nome;
    } contas[] = {{"ACRESCIMO1", DBEdit11, "Acréscimo 1"},
                  {"ACRESCIMO2", DBEdit12, "Acréscimo 2"},
                  {"DESCONTO1", DBEdit13, "Desconto 1"},
                  {"DESCONTO2", DBEdit14, "Desconto 2"}};
    for (const auto& f : contas) {
        const double valor = Num(l.FieldByName(f.valor));
        const bool semConta = rtl::Trim(f.caixa->Text()).empty();
        // An addition 1 of 25 with an empty account box stops here with "Falta Conta Acréscimo 1
        // !".
        if (valor > 0 && semConta) {
            ui::MessageDlg(std::string("Falta Conta ") + f.nome + " !", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
        // The reverse case: the account is filled but the amount is 0. The focus goes to the
        // account so it can be erased.
        if (valor == 0 && !semConta) {
            ui::MessageDlg(std::string("Conta ") + f.nome + " informada sem valor ! Informe o valor ou apague a conta.",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            if (f.caixa->CanFocus()) f.caixa->SetFocus();
            rtl::Abort();
        }
    }
    // a new line without a title found would be saved without a title
    if (l.State() == db::dsInsert && l.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull()) {
        ui::MessageDlg("Critério deve ser informado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    // The last search did not finish, so its half-filled changes are cancelled and the line is put
    // back into edit state before saving.
    if (Tag() == 8) {
        if (l.State() == db::dsEdit || l.State() == db::dsInsert) l.CancelUpdates();
        forms::PoeEmEdicao(l);
    }
    Grava();
    Close();
    if (Tag() == 9) {
        // The query must be closed to change its text. The saved list SQL gets the filter built by
        // the search: with "10," already in v_filtro_titulo_pagar and title 35 found, it ends in
        // IN ( 10,35 ), so the new title joins those already listed.
        l.Close();
        l.SQL().SetText(sql_anterior + v_titulo_pagar);
        l.Open();
        l.Edit();
    }
    // Reset last, since the test for 9 above still needs the old value. A save leaves 1 and
    // B_SairClick leaves 0.
    SetTag(1);
}

void TF_Pagamento_Titulo_Novo_Baixa_Detalhe::B_SairClick(ui::TObject* Sender) {
    db::TQuery& l = Linha();
    // The net is brought up to date before the base class handles the exit. Outside edit or insert
    // state the field cannot be written, and there is no change to carry over.
    if (l.State() == db::dsEdit || l.State() == db::dsInsert) l.FieldByName("VALOR_LIQUIDO").SetAsFloat(Liquido());
    TF_DetailGrid2::B_SairClick(Sender);
    SetTag(0);
}
