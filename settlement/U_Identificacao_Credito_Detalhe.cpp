/*
 * Edits one bank credit and matches it against titles, cheques and credit returns. The header
 * controls have no data of their own: they bind to the credit row of the list form, so changes
 * made here are changes to that form's query. Line totals are read from the database and compared
 * with the credit in whole cents, which decides whether the form may save or close and whether the
 * credit gets its identification date. A credit in edit or insert state is saved before a line is
 * added, since the lines refer to its bank movement number. Client checks run before saving and
 * leaving, and they stop the action with an abort.
 */
#include "settlement/U_Identificacao_Credito_Detalhe.h"

#include "platform/ui/Layout.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Cheque.h"
#include "settlement/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "settlement/U_Identificacao_Credito_Titulo.h"

TF_Identificacao_Credito_Detalhe* F_Identificacao_Credito_Detalhe = nullptr;

namespace {

using rtl::Variant;
using settlement::Controle;

// Sets only the field name. The data source is attached later in FormCreate, so a new header
// control must be added to the list there or it stays unbound.
template <class T>
T& Campo(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* campo) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    c.SetDataField(campo);
    return c;
}

void Mensagem(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// Null, empty and blank values all become an empty string, which lets callers compare type codes
// directly without a null test.
std::string Texto(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : rtl::Trim(v.AsString()); }

const char* const kRede =
    "Atenção! Operação não permitida! Os Títulos vinculados pertencem a Clientes ou Cedentes diferentes do Cliente ou "
    "Rede do Cliente da Identificação de Crédito! Por favor, efetue a correção para prosseguir!";

}  // namespace

bool CreditoBalanceado(double Valor, double TotalLinhas) {
    return rtl::AmountToCents(Valor) == rtl::AmountToCents(TotalLinhas);
}

bool UltrapassaCredito(double Valor, double Total) { return rtl::AmountToCents(Total) > rtl::AmountToCents(Valor); }

TF_Identificacao_Credito_Detalhe::TF_Identificacao_Credito_Detalhe() {
    SetCaption("Identificação de Créditos");
    CriaCabecalho();
    PageControl1 = &Controle<ui::TPageControl>(*this, this, "PageControl1");
    TabSheet1 = &Controle<ui::TTabSheet>(*this, PageControl1, "TabSheet1", "Títulos");
    TabSheet1->SetPageControl(PageControl1);
    TabSheet2 = &Controle<ui::TTabSheet>(*this, PageControl1, "TabSheet2", "Cheques");
    TabSheet2->SetPageControl(PageControl1);
    TabSheet4 = &Controle<ui::TTabSheet>(*this, PageControl1, "TabSheet4", "Devoluções Créditos");
    TabSheet4->SetPageControl(PageControl1);
    PageControl1->OnChange = [this](ui::TObject*) { PageControl1Change(); };
    const auto total = [](const char* nome, const char* sql) {
        auto q = settlement::Query(nome, sql);
        return q;
    };
    // The join counts only receipts linked through CREDITO_IDENTIFICADO, not every receipt on the
    // bank movement. The excluido parameter leaves one receipt out, and NVL turns the null sum of
    // no rows into 0.
    Q_Total = total("Q_Total",
                    "SELECT /*PRG # 6359*/ nvl(SUM(r.valor_liquido),0) valor_total\n"
                    "  FROM KORVA_FIN.RECEBIMENTO_TITULO r, KORVA_FIN.CREDITO_IDENTIFICADO ci\n"
                    " WHERE ci.id_recebimento_titulo = r.sequencial_recebimento\n"
                    "   AND r.sequencial_movimento_bancario = :sequencial_movimento_bancario\n"
                    "   AND r.sequencial_recebimento <> :excluido");
    // Cheques are summed by the credit's bank movement alone, and the row left out is named by the
    // cheque key, not by a movement key.
    Q_Total_Cheque = total("Q_Total_Cheque",
                           "SELECT /*PRG # 6359*/ nvl(SUM(m.valor_liquido),0) valor_total\n"
                           "  FROM KORVA_FIN.MOVIMENTO_CHEQUE_PRE m\n"
                           " WHERE m.sequencial_movimento_bancario = :sequencial_movimento_bancario\n"
                           "   AND m.sequencial_cheque_pre <> :excluido");
    // Returns are found by the credit's id because each has a bank movement of its own; this query
    // has no excluded row, so it takes different parameters from the other two.
    Q_Total_Devolucao = total("Q_Total_Devolucao",
                              "SELECT /*PRG # 6359*/ NVL(SUM(M.valor),0) valor_total\n"
                              "  FROM KORVA_FIN.MOVIMENTO_BANCARIO M, KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C\n"
                              " WHERE C.sequencial_movimento_bancario = M.sequencial_movimento\n"
                              "   AND C.id_credito_indefinido = :id_credito_indefinido");
    // the totals under each tab, as money
    const auto formato = [](const char* mascara) {
        return [mascara](db::TDataSet& d) { d.FieldByName("VALOR_TOTAL").SetDisplayFormat(mascara); };
    };
    Q_Total->AfterOpen = formato("##,###,##0.00");
    Q_Total_Cheque->AfterOpen = formato("##,###,##0.00");
    Q_Total_Devolucao->AfterOpen = formato(",0.00");
    ds_Total = std::make_unique<db::TDataSource>(Q_Total.get());
    ds_Total_Cheque = std::make_unique<db::TDataSource>(Q_Total_Cheque.get());
    DS_Total_Devolucao = std::make_unique<db::TDataSource>(Q_Total_Devolucao.get());
    CriaTitulos();
    CriaCheques();
    CriaDevolucoes();
    B_Novo->SetVisible(false);
    B_Novo->SetEnabled(false);
    Novo1->SetVisible(false);
    Novo1->SetEnabled(false);
}

void TF_Identificacao_Credito_Detalhe::CriaCabecalho() {
    DBEdit1 = &Campo<ui::TDBEdit>(*this, this, "DBEdit1", "CODIGO_ESPECIE_MOVIMENTO");
    DBEdit1->SetCharCase(ui::TEditCharCase::ecUpperCase);
    b_Especie = &Controle<ui::TSpeedButton>(*this, this, "b_Especie");
    DBEdit4 = &Campo<ui::TDBEdit>(*this, this, "DBEdit4", "CODIGO_HISTORICO");
    b_Historico = &Controle<ui::TSpeedButton>(*this, this, "b_Historico");
    DBText8 = &Campo<ui::TDBText>(*this, this, "DBText8", "DESCRICAO_HISTORICO");
    DBEdit8 = &Campo<ui::TDBEdit>(*this, this, "DBEdit8", "VALOR");
    DBEdit3 = &Campo<ui::TDBEdit>(*this, this, "DBEdit3", "CODIGO_TIPO_BAIXA");
    b_tipo_baixa = &Controle<ui::TSpeedButton>(*this, this, "b_tipo_baixa");
    DBText1 = &Campo<ui::TDBText>(*this, this, "DBText1", "DESCRICAO_TIPO_BAIXA");
    RaruzoDBDateTimeEdit3 = &Campo<ui::TDBDateEdit>(*this, this, "RaruzoDBDateTimeEdit3", "DATA");
    DBEdit2 = &Campo<ui::TDBEdit>(*this, this, "DBEdit2", "DOCUMENTO");
    DBTextConta = &Campo<ui::TDBText>(*this, this, "DBTextConta", "NUMERO_CONTA");
    DBTextNomeConta = &Campo<ui::TDBText>(*this, this, "DBTextNomeConta", "NOME_CONTA");
    Controle<ui::TLabel>(*this, this, "Label20", "Valor Pendente");
    lValorPendente = &Controle<ui::TLabel>(*this, this, "lValorPendente");
    Panel9 = &Controle<ui::TPanel>(*this, this, "Panel9");
    RaruzoDBRadioGroup1 = &Campo<ui::TDBRadioGroup>(*this, Panel9, "RaruzoDBRadioGroup1", "TIPO");
    RaruzoDBRadioGroup1->Items().Add("Indefinido");
    RaruzoDBRadioGroup1->Items().Add("Adiantamento");
    RaruzoDBRadioGroup1->Values.Add("I");
    RaruzoDBRadioGroup1->Values.Add("A");
    RaruzoDBRadioGroup1->OnClick = [this](ui::TObject*) { RaruzoDBRadioGroup1Click(); };
    PnlDataAlteracao = &Controle<ui::TPanel>(*this, Panel9, "PnlDataAlteracao");
    Controle<ui::TLabel>(*this, PnlDataAlteracao, "Label21", "Data Alteração");
    edtDataAlteracaoTipo = &Campo<ui::TDBDateEdit>(*this, PnlDataAlteracao, "edtDataAlteracaoTipo", "DATA_ALTERACAO_TIPO");
    pnlCliente = &Controle<ui::TPanel>(*this, Panel9, "pnlCliente");
    DbCliente = &Campo<ui::TDBEdit>(*this, pnlCliente, "DbCliente", "CODIGO_CLIENTE");
    b_PesquisaCliente = &Controle<ui::TSpeedButton>(*this, pnlCliente, "b_PesquisaCliente");
    DBTextCliente = &Campo<ui::TDBText>(*this, pnlCliente, "DBTextCliente", "RAZAO_SOCIAL_CLIENTE");
    // Finds labels by the names given when they were created above. The result is dereferenced
    // unchecked, so Label20 and Label21 must already exist and keep those names.
    auto rotulo = [this](const char* nome) -> ui::TLabel& { return *static_cast<ui::TLabel*>(FindComponent(nome)); };
    ui::TFormLines cabecalho(*this, *this);
    cabecalho.Line()
        .Field("Histórico", *DBEdit4, {b_Historico, DBText8})
        .Field("Espécie", *DBEdit1, {b_Especie});
    cabecalho.Line()
        .Field("Valor", *DBEdit8)
        .Field("Tipo Baixa", *DBEdit3, {b_tipo_baixa, DBText1});
    cabecalho.Line()
        .Field("Data", *RaruzoDBDateTimeEdit3)
        .Field("Documento", *DBEdit2)
        .Caption("Conta", *DBTextConta, {DBTextNomeConta})
        .Put(rotulo("Label20"), {lValorPendente});
    cabecalho.Line().Put(*Panel9);
    RaruzoDBRadioGroup1->SetCaption("Tipo");
    ui::TFormLines(*this, *Panel9).Put(*RaruzoDBRadioGroup1).Put(*PnlDataAlteracao).Put(*pnlCliente);
    ui::TFormLines(*this, *PnlDataAlteracao).Field(rotulo("Label21"), *edtDataAlteracaoTipo);
    ui::TFormLines(*this, *pnlCliente).Field("Cliente", *DbCliente, {b_PesquisaCliente, DBTextCliente});
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{
             RaruzoDBRadioGroup1, edtDataAlteracaoTipo, DbCliente, DBEdit4, DBEdit1, DBEdit8, DBEdit3,
             RaruzoDBDateTimeEdit3, DBEdit2})
        c->SetTabStop(true);
    b_Historico->OnClick = [this](ui::TObject*) { b_HistoricoClick(); };
    DBEdit4->OnExit = [this](ui::TObject*) { DBEdit4Exit(); };
    b_Especie->OnClick = [this](ui::TObject*) { b_EspecieClick(); };
    b_tipo_baixa->OnClick = [this](ui::TObject*) { b_tipo_baixaClick(); };
    DBEdit3->OnExit = [this](ui::TObject*) { DBEdit3Exit(); };
    b_PesquisaCliente->OnClick = [this](ui::TObject*) { b_PesquisaClienteClick(); };
    DbCliente->OnExit = [this](ui::TObject*) { DbClienteExit(); };
    // Each code field is paired with its search button, so a key press in the field starts the
    // same search as a click.
    for (auto [edit, botao] : {std::pair{DBEdit4, b_Historico}, std::pair{DBEdit1, b_Especie},
                               std::pair{DBEdit3, b_tipo_baixa}, std::pair{DbCliente, b_PesquisaCliente}}) {
        // The button is copied to a plain local because a lambda cannot capture a structured
        // binding before C++20.
        ui::TSpeedButton* b = botao;
        edit->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            // The Enabled test makes the key follow HabilitaCabecalho, which turns off the kind,
            // history and settlement-type buttons for a credit that is not new.
            if (k == 114 && b->Enabled()) b->Click();
        };
    }
}

// The global is cleared only if it still points here, so destroying an older editor does not wipe
// the pointer to a newer one.
TF_Identificacao_Credito_Detalhe::~TF_Identificacao_Credito_Detalhe() {
    Desliga();
    if (F_Identificacao_Credito_Detalhe == this) F_Identificacao_Credito_Detalhe = nullptr;
}

// Releases the header controls from the list form's data source, which this form does not own.
// Bindings to other sources are left alone, and nothing is done if the list form is already gone.
void TF_Identificacao_Credito_Detalhe::Desliga() {
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) {
            if (b->DataSource() && F_Identificacao_Credito && b->DataSource() == F_Identificacao_Credito->DataSource1.get())
                b->SetDataSource(nullptr);
        }
    }
}

// Single access point to the current credit. It throws when the list form does not exist, so
// callers can use the reference without a null test.
db::TQuery& TF_Identificacao_Credito_Detalhe::Credito() const {
    if (!F_Identificacao_Credito) throw rtl::Exception("F_Identificacao_Credito");
    return *F_Identificacao_Credito->Q_Identificao_Credito;
}

void TF_Identificacao_Credito_Detalhe::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    // The global must be set before the three dialogs are created below, because the cheque
    // dialog's constructor reads it to find its line source.
    F_Identificacao_Credito_Detalhe = this;
    // Without the list form the source is null and the header controls simply stay unbound.
    db::TDataSource* fonte = F_Identificacao_Credito ? F_Identificacao_Credito->DataSource1.get() : nullptr;
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{
             DBEdit1, DBEdit4, DBText8, DBEdit8, DBEdit3, DBText1, RaruzoDBDateTimeEdit3, DBEdit2, DBTextConta,
             DBTextNomeConta, RaruzoDBRadioGroup1, edtDataAlteracaoTipo, DbCliente, DBTextCliente})
        b->SetDataSource(fonte);
    F_Identificacao_Credito_Titulo = &ui::Create<TF_Identificacao_Credito_Titulo>(*this, "F_Identificacao_Credito_Titulo");
    F_Identificacao_Credito_Cheque = &ui::Create<TF_Identificacao_Credito_Cheque>(*this, "F_Identificacao_Credito_Cheque");
    F_Identificacao_Credito_Detalhe_Devolucao =
        &ui::Create<TF_Identificacao_Credito_Detalhe_Devolucao>(*this, "F_Identificacao_Credito_Detalhe_Devolucao");
}

// Loads the title list and totals, applies the credit type, then decides what the header and the
// filter dates allow. The pointer to the list form is used directly after Credito, which has
// already thrown if it were null.
void TF_Identificacao_Credito_Detalhe::FormShow(ui::TObject* Sender) {
    FirstTabField = RaruzoDBRadioGroup1;
    TF_DetailGrid2::FormShow(Sender);
    baixa_detalhes = 0;
    ComboBox1->SetItemIndex(0);
    CarregaTitulos();
    // Nothing is being typed yet, so the pending value shown comes from saved lines alone, with no
    // extra amount.
    AtualizaTotais(0);
    // the row's type: the radio may not show the row yet
    AplicaTipo(Texto(Credito().FieldByName("TIPO").Value()));
    db::TQuery& c = Credito();
    const int empresa = F_Identificacao_Credito->Empresa();
    // Starts as false on each showing and becomes true only when the credit has a payment order
    // item, a company is chosen and that company's parameter is 1; a missing parameter row leaves
    // it false.
    vMostraOrdemVenda = false;
    if (c.FieldByName("ID_ORDEM_PAGAMENTO_ITEM").AsFloat() > 0 && empresa > 0) {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            " select nvl(p.ativa_controle_financeiro_op,0) ativa_controle_financeiro_op  from "
            "korva_ven.parametro_exportacao p where p.codigo_empresa = :empresa");
        q.ParamByName("empresa").SetAsInteger(empresa);
        q.Open();
        vMostraOrdemVenda = !q.IsEmpty() && q.Fields()[0].AsInteger() == 1;
    }
    if (c.State() == db::dsEdit || c.State() == db::dsInsert) HabilitaCabecalho();
    db::TQuery p;
    p.SetDatabaseName("Data_Base");
    p.SQL().SetText(" select /*PRG #6359*/ data_identificacao_ci from korva_fin.parametros where codigo_empresa = :e");
    p.ParamByName("e").SetAsInteger(empresa);
    p.Open();
    // With parameter E both dates are fixed to the credit's day and locked; any other value, or no
    // row, leaves them open and starting at the server's current day.
    const bool doCredito = !p.IsEmpty() && Texto(p.Fields()[0].Value()) == "E";
    for (ui::TDateEdit* d : {cxDateEdit1, cxDateEdit2}) {
        d->SetEnabled(!doCredito);
        d->SetDate(doCredito ? rtl::DateOf(c.FieldByName("DATA").AsDateTime()) : rtl::DateOf(DataHoraServidor()));
    }
    PageControl1->SetActivePage(TabSheet1);
}

void TF_Identificacao_Credito_Detalhe::RaruzoDBRadioGroup1Click() {
    // The radio can fire while the list query is closed, when there is no row to read.
    if (!Credito().Active()) return;
    const std::string escolhido = RaruzoDBRadioGroup1->Value();
    // An empty radio value falls back to the row's type, so a radio that has not caught up with
    // the row does not hide the client panel by mistake.
    AplicaTipo(escolhido.empty() ? Texto(Credito().FieldByName("TIPO").Value()) : escolhido);
}

// Matches the panels to the type and, only when the credit is in edit or insert state, adjusts the
// fields that depend on it. In browse state it changes visibility alone, so showing a credit does
// not modify it.
void TF_Identificacao_Credito_Detalhe::AplicaTipo(const std::string& tipo) {
    db::TQuery& c = Credito();
    const bool adiantamento = tipo == "A";
    pnlCliente->SetVisible(adiantamento);
    const bool editando = c.State() == db::dsEdit || c.State() == db::dsInsert;
    // Only an advance keeps a client; leaving type A drops both the code and the displayed name so
    // that they cannot disagree.
    if (!adiantamento && editando && !c.FieldByName("CODIGO_CLIENTE").IsNull()) {
        c.FieldByName("CODIGO_CLIENTE").Clear();
        c.FieldByName("RAZAO_SOCIAL_CLIENTE").Clear();
    }
    TabSheet1->SetTabVisible(true);
    TabSheet2->SetTabVisible(true);
    const std::string criacao = Texto(c.FieldByName("TIPO_CRIACAO").Value());
    if (!criacao.empty() && tipo != criacao) {
        PnlDataAlteracao->SetVisible(true);
        // An existing change date is kept, so applying the same type again does not move it.
        if (editando && c.FieldByName("DATA_ALTERACAO_TIPO").IsNull())
            c.FieldByName("DATA_ALTERACAO_TIPO").SetAsDateTime(DataHoraServidor());
    } else {
        PnlDataAlteracao->SetVisible(false);
        if (editando && !c.FieldByName("DATA_ALTERACAO_TIPO").IsNull()) c.FieldByName("DATA_ALTERACAO_TIPO").Clear();
    }
}

// Recomputes the total from the database and refreshes the pending label. Extra is an amount not
// yet in the saved sums, such as a line about to be written; the result is also kept in
// ValorTotal.
double TF_Identificacao_Credito_Detalhe::AtualizaTotais(double Extra) {
    ValorTotal = 0;
    db::TQuery& c = Credito();
    // The rows keyed by v_linha_alterada and v_cheque_alterado are left out of the sums. If a
    // saved line of 50.00 is excluded and its new value of 80.00 is passed as Extra, the line
    // counts as 80.00, not 130.00.
    for (auto [q, excluido] : {std::pair{Q_Total.get(), v_linha_alterada}, std::pair{Q_Total_Cheque.get(), v_cheque_alterado}}) {
        // The queries are closed first so that reopening them runs with the new parameters and
        // picks up lines saved since the last call.
        q->Close();
        q->ParamByName("sequencial_movimento_bancario").SetValue(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
        q->ParamByName("excluido").SetAsFloat(excluido);
        q->Open();
    }
    Q_Total_Devolucao->Close();
    Q_Total_Devolucao->ParamByName("id_credito_indefinido").SetValue(c.FieldByName("ID_CREDITO_INDEFINIDO").Value());
    Q_Total_Devolucao->Open();
    const auto v = [](db::TQuery& q) { return q.IsEmpty() ? 0.0 : q.Fields()[0].AsFloat(); };
    ValorTotal = Extra + v(*Q_Total) + v(*Q_Total_Cheque) + v(*Q_Total_Devolucao);
    // Subtracting in cents keeps the label exact: a credit of 1000.00 with 250.10 used gives
    // 100000 - 25010 = 74990, shown as 749.90 in the locale's format. It goes negative when the
    // lines exceed the credit.
    const int64_t pendente = rtl::AmountToCents(c.FieldByName("VALOR").AsFloat()) - rtl::AmountToCents(ValorTotal);
    lValorPendente->SetCaption(rtl::FormatFloat("###,###,###,##0.00", static_cast<double>(pendente) / 100.0));
    return ValorTotal;
}

// True means the credit is exceeded and the user has been told, so callers must stop on true.
// Valor is added to the saved lines, and the pending label keeps that amount until the totals are
// computed again.
bool TF_Identificacao_Credito_Detalhe::ValidaTotalCredito(double Valor) {
    const double total = AtualizaTotais(Valor);
    if (!UltrapassaCredito(Credito().FieldByName("VALOR").AsFloat(), total)) return false;
    Mensagem("ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções Créditos) ultrapassam o valor do crédito!");
    return true;
}

// Keeps DATA_IDENTIFICACAO in step with the balance, in the table and in the open row. Line
// changes must be saved before the call, because the total is read from the database.
void TF_Identificacao_Credito_Detalhe::AtualizaDataIdentificacao() {
    db::TQuery& c = Credito();
    const double total = AtualizaTotais(0);
    const bool balanceado = CreditoBalanceado(c.FieldByName("VALOR").AsFloat(), total);
    const Variant id = c.FieldByName("ID_CREDITO_INDEFINIDO").Value();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // A credit that has a return movement counts as identified even when its lines do not add up,
    // so its date is not cleared here.
    if (!balanceado && c.FieldByName("SEQUENCIAL_MOVIMENTO_DEVOLUCAO").IsNull()) {
        q.SQL().SetText("UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = NULL WHERE ID_CREDITO_INDEFINIDO = :id");
        q.ParamByName("id").SetValue(id);
        q.ExecSQL();
        if (!c.FieldByName("DATA_IDENTIFICACAO").IsNull()) {
            // The open row is changed as well as the table; otherwise it would still show the old
            // date and could write it back on the next post.
            forms::PoeEmEdicao(c);
            c.FieldByName("DATA_IDENTIFICACAO").Clear();
        }
        return;
    }
    // A date already present stays, so saving a balanced credit again on a later day does not move
    // its identification date.
    if (!c.FieldByName("DATA_IDENTIFICACAO").IsNull()) return;
    q.SQL().SetText(
        "UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = TRUNC(SYSDATE) WHERE ID_CREDITO_INDEFINIDO = :id");
    q.ParamByName("id").SetValue(id);
    q.ExecSQL();
    forms::PoeEmEdicao(c);
    c.FieldByName("DATA_IDENTIFICACAO").SetAsDateTime(rtl::DateOf(DataHoraServidor()));
}

// Header values can be typed only while the credit is being inserted. For an existing credit the
// fields are disabled and greyed, leaving the type, change date and client outside this lock.
void TF_Identificacao_Credito_Detalhe::HabilitaCabecalho() {
    const bool novo = Credito().State() == db::dsInsert;
    for (ui::TWinControl* e : std::initializer_list<ui::TWinControl*>{DBEdit1, DBEdit4, DBEdit8, DBEdit3,
                                                                      RaruzoDBDateTimeEdit3, DBEdit2}) {
        e->SetEnabled(novo);
        e->SetColor(novo ? ui::clWindow : ui::clMenu);
    }
    for (ui::TSpeedButton* b : {b_Especie, b_Historico, b_tipo_baixa}) b->SetEnabled(novo);
}

// Brings into the open row the bank movement number that the database holds for the credit; the
// totals of titles and cheques depend on it. A row that already has the number is left untouched.
void TF_Identificacao_Credito_Detalhe::AtualizaMovimentoCredito() {
    db::TQuery& c = Credito();
    if (!c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").IsNull()) return;
    forms::PoeEmEdicao(c);
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "select ci.sequencial_movimento_bancario                 from korva_fin.credito_indefinido ci where "
        "ci.id_credito_indefinido = :id_credito_indefinido");
    // The id is copied now because the row is no longer available once the query is closed below,
    // and it is needed to find the credit again.
    const Variant id = c.FieldByName("ID_CREDITO_INDEFINIDO").Value();
    q.ParamByName("id_credito_indefinido").SetValue(id);
    q.Open();
    if (!q.IsEmpty() && !q.Fields()[0].IsNull()) {
        c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetValue(q.Fields()[0].Value());
        return;
    }
    // With no number in the table, the edit opened above is discarded and the list is read afresh,
    // then placed back on the same credit.
    c.Cancel();
    c.Close();
    c.Open();
    c.Locate("ID_CREDITO_INDEFINIDO", id);
}

// Saves the header first, so that a new line has a credit and movement to refer to, then returns
// the row to edit state so the user can continue. A credit in browse state has nothing pending and
// is left as it is.
void TF_Identificacao_Credito_Detalhe::GravaCreditoAntesDaLinha() {
    db::TQuery& c = Credito();
    if (c.State() != db::dsEdit && c.State() != db::dsInsert) return;
    Grava();
    AtualizaMovimentoCredito();
    forms::PoeEmEdicao(c);
}

// True means the title must be refused. P1 is the title's client, P2 the client it is compared
// with and P3 the title's assignor, passed as 0 when there is none to consider.
bool TF_Identificacao_Credito_Detalhe::ClienteForaDaRede(double P1, double P2, double P3) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    const auto rede = [&]() {
        q.Close();
        q.SQL().SetText(
            "select 1 from korva_fin.cliente c2, korva_fin.cliente c1\n"
            " where ((c2.cgc_matriz = c1.cgc_matriz and c1.cgc_matriz is not null\n"
            "         and c2.codigo_cliente = :codigo_cliente_titulo and c1.codigo_cliente = :codigo_cliente)\n"
            "    or (c1.codigo_cliente = :codigo_cliente and c2.codigo_cliente = :codigo_cliente))");
        q.ParamByName("codigo_cliente_titulo").SetAsFloat(P1);
        q.ParamByName("codigo_cliente").SetAsFloat(P2);
        q.Open();
        return !q.IsEmpty();
    };
    if (Texto(Credito().FieldByName("TIPO").Value()) == "A") return !rede();
    q.SQL().SetText(
        "select 1 from korva_fin.titulo_receber t\n"
        " where (t.codigo_cliente in (:codigo_cedente, :codigo_cliente) or t.codigo_cedente in (:codigo_cedente, "
        ":codigo_cliente))\n"
        "   and t.data_baixa = trunc(sysdate)  ");
    q.ParamByName("codigo_cedente").SetAsFloat(P3);
    q.ParamByName("codigo_cliente").SetAsFloat(P1);
    q.Open();
    // A title of either party with today's settlement date accepts the pair at once, without
    // comparing networks.
    if (!q.IsEmpty()) return false;
    q.Close();
    q.SQL().SetText(
        "select 1 from korva_fin.cliente c2, korva_fin.cliente c1\n"
        " where c2.cgc_matriz = c1.cgc_matriz and c1.cgc_matriz is not null\n"
        "   and c2.codigo_cliente = :codigo_cliente_titulo and c1.codigo_cliente = :codigo_cliente");
    // Here two clients share a network when their CGC_MATRIZ values are equal and not null.
    // Clients without that value do not match, not even a client with itself, so callers should
    // skip equal codes beforehand.
    q.ParamByName("codigo_cliente_titulo").SetAsFloat(P1);
    q.ParamByName("codigo_cliente").SetAsFloat(P2);
    q.Open();
    return q.IsEmpty();
}

// True means no listed title falls outside the client's network. The caller must first fill
// CLAUSULA_IN under key 2; an empty list selects no titles and therefore passes. NVL makes a
// missing assignor compare as 0, since a null comparison would drop the title from the check.
bool TF_Identificacao_Credito_Detalhe::VerificaRedeCliente(int Criterio) {
    // The index chooses which title column the list holds: 0 the internal key, 1 the title number,
    // 2 the bank's number. The text is joined into the SQL, so an index outside 0 to 2 falls back
    // to 0.
    static const char* const kCriterio[] = {"NUMERO = T.SEQUENCIAL_TITULO_RECEBER", "CARACTER = T.NUMERO_TITULO",
                                            "CARACTER = T.NUMERO_TITULO_BANCO"};
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // every listed title counts, open or settled: a title of another client is
    // refused unless it belongs to the credit's client or network
    q.SQL().SetText(std::string("SELECT 1 FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.CLIENTE C\n"
                                " WHERE C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
                                "   AND ((T.CODIGO_CLIENTE <> :CODIGO_CLIENTE ) AND (NVL(T.CODIGO_CEDENTE,0) <> "
                                ":CODIGO_CLIENTE ))\n"
                                "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE R WHERE R.CGC_MATRIZ = C.CGC_MATRIZ\n"
                                "                      AND C.CGC_MATRIZ IS NOT NULL AND R.CODIGO_CLIENTE = "
                                ":CODIGO_CLIENTE)\n"
                                "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_RECEBER A, KORVA_FIN.CLIENTE C2, "
                                "KORVA_FIN.CLIENTE C1\n"
                                "                    WHERE C2.CODIGO_CLIENTE = T.CODIGO_CEDENTE AND A.CODIGO_CLIENTE = "
                                "C2.CODIGO_CLIENTE\n"
                                "                      AND C2.CGC_MATRIZ = C1.CGC_MATRIZ AND C1.CGC_MATRIZ IS NOT NULL\n"
                                "                      AND (C1.CODIGO_CLIENTE = :CODIGO_CLIENTE OR A.CODIGO_CEDENTE = "
                                ":CODIGO_CLIENTE))\n"
                                "   AND EXISTS (SELECT 1 FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2 AND ") +
                    kCriterio[Criterio < 0 || Criterio > 2 ? 0 : Criterio] + ")");
    // the client's code as a number: compared with the title's and assignor's codes
    int64_t cliente = 0;
    // Reads the code shown on screen rather than the field, and text that is not a whole number
    // becomes 0.
    if (!rtl::TryStrToInt(rtl::Trim(DbCliente->Text()), cliente)) cliente = 0;
    q.ParamByName("CODIGO_CLIENTE").SetAsFloat(static_cast<double>(cliente));
    q.Open();
    return q.IsEmpty();
}

// Takes the first title's client as the reference for the rest. The scan moves the grid's current
// row, leaving it after the last title on success or on the offending title on failure.
void TF_Identificacao_Credito_Detalhe::VerificaTitulosVinculados() {
    db::TQuery& t = *Q_Titulo;
    if (!t.Active() || t.IsEmpty()) return;
    t.First();
    const double primeiro = t.FieldByName("CODIGO_CLIENTE").AsFloat();
    for (; !t.Eof(); t.Next()) {
        const double cliente = t.FieldByName("CODIGO_CLIENTE").AsFloat();
        // Equal codes are skipped before the database is asked: for clients 10, 10 and 25, only 25
        // causes a query.
        if (cliente == primeiro || !ClienteForaDaRede(primeiro, cliente, 0)) continue;
        Mensagem(kRede);
        db::TQuery& c = Credito();
        forms::PoeEmEdicao(c);
        // The client is removed from the credit before the abort, so the user has to choose it
        // again; the abort then stops the save or exit that called this.
        c.FieldByName("CODIGO_CLIENTE").Clear();
        c.FieldByName("RAZAO_SOCIAL_CLIENTE").Clear();
        rtl::Abort();
    }
}

// Compares the titles with the credit's client when one is filled in, then with each other in
// either case. Both checks end in an abort on failure, so a normal return means the caller may go
// on.
void TF_Identificacao_Credito_Detalhe::VerificaRedeLinhas() {
    db::TQuery& t = *Q_Titulo;
    if (!rtl::Trim(DbCliente->Text()).empty() && t.Active() && !t.IsEmpty()) {
        // The key 2 list is emptied first, or titles left from an earlier check would be judged
        // together with the current ones.
        LimpaClausulaIn(2);
        for (t.First(); !t.Eof(); t.Next())
            InsereClausulaIn(2, Variant(t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
        if (!VerificaRedeCliente(0)) {
            Mensagem(kRede);
            rtl::Abort();
        }
    }
    VerificaTitulosVinculados();
}

void TF_Identificacao_Credito_Detalhe::B_GravaClick(ui::TObject* Sender) {
    // Taking the focus away lets the field being typed finish its exit handling, so the checks
    // below see its value.
    SetActiveControl(nullptr);
    VerificaRedeLinhas();
    // The total is checked before the inherited save; on excess the label is refreshed and the
    // abort leaves the credit unsaved.
    if (ValidaTotalCredito(0)) {
        AtualizaTotais(0);
        rtl::Abort();
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Identificacao_Credito_Detalhe::B_SairClick(ui::TObject* Sender) {
    // Leaving is subject to the same client checks as saving, so an abort here keeps the editor
    // open.
    VerificaRedeLinhas();
    TF_DetailGrid2::B_SairClick(Sender);
}

void TF_Identificacao_Credito_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    if (ValidaTotalCredito(0)) {
        AtualizaTotais(0);
        // caNone cancels the close, and returning early skips the inherited closing work while the
        // form stays in use.
        Action = ui::TCloseAction::caNone;
        return;
    }
    TF_DetailGrid2::FormClose(Sender, Action);
}

// ---------------------------------------------------------------------------
// Header look-ups

void TF_Identificacao_Credito_Detalhe::b_HistoricoClick() {
    // The search form is shared, so the query, result column and word-search flag are all set
    // before each use. Column 2 returns the code, while the description in column 1 is what the
    // user searches.
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "Select /*PRG # 6359*/ H.descricao \"Descrição\", H.codigo_historico_bancario \"Código\"\n"
        "  from KORVA_FIN.HISTORICO_BANCARIO H, KORVA_FIN.ESPECIE_MOVIMENTO M\n"
        " where M.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
        "   and H.transferencia = 0 AND H.gera_credito_indefinido = 0\n"
        "   and H.transferencia_automatica = 0\n"
        "   and M.TIPO = 'C'\n"
        "   and H.descricao like :WordSearch");
    p.ResultField = 2;
    p.WordSearch = true;
    const Variant v = p.Open();
    if (v.IsNull()) return;
    forms::PoeEmEdicao(Credito());
    Credito().FieldByName("CODIGO_HISTORICO").SetValue(v);
    // Setting the field from code does not leave the edit, so the exit handler is called directly
    // to fill the description and movement kind.
    DBEdit4Exit();
}

// Fills the description and the movement kind from the typed history code. The state test keeps a
// mere pass through the field from touching a row that is not being edited, and an empty code
// leaves both values as they were.
void TF_Identificacao_Credito_Detalhe::DBEdit4Exit() {
    db::TQuery& c = Credito();
    if (c.State() != db::dsEdit && c.State() != db::dsInsert) return;
    const std::string h = rtl::Trim(DBEdit4->Text());
    if (h.empty()) return;
    const Variant chave(h);
    c.FieldByName("DESCRICAO_HISTORICO")
        .SetValue(BuscaValorCampo("KORVA_FIN.Historico_Bancario", "Descricao", "Codigo_Historico_Bancario",
                                  "(transferencia = 0)", chave));
    // The kind follows the history, so a kind typed earlier is replaced when the history field is
    // left with a code.
    c.FieldByName("CODIGO_ESPECIE_MOVIMENTO")
        .SetValue(BuscaValorCampo("KORVA_FIN.Historico_Bancario", "codigo_especie_movimento",
                                  "Codigo_Historico_Bancario", "(transferencia = 0)", chave));
}

void TF_Identificacao_Credito_Detalhe::b_EspecieClick() {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "Select /*PRG # 6359*/ codigo_especie_movimento \"Espécie\", tipo \"Tipo\" from KORVA_FIN.ESPECIE_MOVIMENTO "
        " where tipo = 'C' ");
    p.ResultField = 1;
    // This query has no :WordSearch parameter, so the flag left by another search must be turned
    // off. The code itself is column 1 and there is no description to look up afterwards.
    p.WordSearch = false;
    const Variant v = p.Open();
    if (v.IsNull()) return;
    forms::PoeEmEdicao(Credito());
    Credito().FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(v);
}

void TF_Identificacao_Credito_Detalhe::b_tipo_baixaClick() {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "Select descricao \"Descrição\", codigo_tipo_baixa \"Código\" from KORVA_FIN.TIPO_BAIXA\n"
        " WHERE tipo = 'B'\n   AND receber = 1\n   AND descricao like :WordSearch");
    p.ResultField = 2;
    p.WordSearch = true;
    const Variant v = p.Open();
    if (v.IsNull()) return;
    forms::PoeEmEdicao(Credito());
    Credito().FieldByName("CODIGO_TIPO_BAIXA").SetValue(v);
    DBEdit3Exit();
}

void TF_Identificacao_Credito_Detalhe::DBEdit3Exit() {
    db::TQuery& c = Credito();
    if (c.State() != db::dsEdit && c.State() != db::dsInsert) return;
    const std::string t = rtl::Trim(DBEdit3->Text());
    // An emptied code also clears the description, unlike the history field, so no old text
    // remains beside a blank code.
    c.FieldByName("DESCRICAO_TIPO_BAIXA")
        .SetValue(t.empty() ? Variant::Null()
                            : BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "Descricao", "Codigo_Tipo_Baixa",
                                              "(tipo = 'B' and receber = 1)", Variant(t)));
}

void TF_Identificacao_Credito_Detalhe::b_PesquisaClienteClick() {
    // The client name is searched and the second column, the code, is returned; a null result
    // means nothing was chosen and the credit is not put into edit.
    const Variant v = F_PesquisaGlobal2->Open(
        " SELECT /*PRG # 6359*/ c.razao_social \"Razão Social\", c.codigo_cliente \"Código\" FROM KORVA_FIN.CLIENTE c",
        2, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    forms::PoeEmEdicao(Credito());
    Credito().FieldByName("CODIGO_CLIENTE").SetValue(v);
    DbClienteExit();
}

void TF_Identificacao_Credito_Detalhe::DbClienteExit() {
    db::TQuery& c = Credito();
    if (c.State() != db::dsEdit && c.State() != db::dsInsert) return;
    const std::string t = rtl::Trim(DbCliente->Text());
    // Keeps the displayed name in step with the code: a blank code clears it, and any other is
    // looked up without an extra condition.
    c.FieldByName("RAZAO_SOCIAL_CLIENTE")
        .SetValue(t.empty() ? Variant::Null()
                            : BuscaValorCampo("KORVA_FIN.CLIENTE", "Razao_Social", "Codigo_Cliente", "", Variant(t)));
}
