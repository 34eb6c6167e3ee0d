/*
 * Lists bank credits with the amount already identified and the amount still pending, and starts
 * their insertion, change, deletion, reversal and report. Opening the list query is the centre of
 * the flow: its BeforeOpen checks the account, switches the status filters in the SQL and binds
 * the parameters, so a refresh is just a close and an open. The account state is shared by the
 * filter and the insertion: -1 means invalid, 0 means all accounts, a positive value is one
 * account. A posted row goes through the checks in BeforePost, and AfterPost then passes its bank
 * movement data to a database package. The detail form works on this same dataset and has to be
 * detached before the list goes away.
 */
#include "settlement/U_Identificacao_Credito.h"

#include "platform/ui/Layout.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"
#include "settlement/U_Identificacao_Credito_Por_Titulo.h"
#include "settlement/U_Rel_Identificacao_credito.h"

TF_Identificacao_Credito* F_Identificacao_Credito = nullptr;

namespace {

using rtl::Variant;
using settlement::Controle;

const char* const kBlocos[] = {"PENDENTE", "IDENTIFICADO", "ESTORNADO", "PEND_IDENT", "PEND_ESTOR", "IDENT_ESTOR"};

// The movement's own names are SEQUENCIAL_MOVIMENTO, DATA_MOVIMENTO and ESPECIE.
const char* const kSqlCreditos =
    "SELECT /*PRG # 6358*/ Z.*,\n"
    "       ROUND(Z.valor - (NVL(Z.vl_total_cheque,0) + NVL(Z.vl_total_rec_titulo,0) + NVL(Z.vl_total_devolucao,0)),2) "
    "vl_pendente\n"
    "  FROM (SELECT m.sequencial_conta_corrente, m.data_movimento data, m.codigo_historico,\n"
    "               m.especie codigo_especie_movimento, m.documento, NVL(m.id_ordem_pagamento_item,0) "
    "id_ordem_pagamento_item,\n"
    "               h.descricao descricao_historico, c.nome nome_conta, c.numero_conta, c.codigo_indice,\n"
    "               (SELECT i.descricao FROM korva_fin.indice i WHERE i.codigo_indice = c.codigo_indice) "
    "descricao_indice,\n"
    "               a.sequencial_agencia, a.codigo_agencia, a.nome nome_agencia, b.codigo_banco, b.nome nome_banco,\n"
    "               tb.descricao descricao_tipo_baixa,\n"
    "               ci.id_credito_indefinido, ci.sequencial_movimento_bancario, ci.codigo_tipo_baixa,\n"
    "               ROUND(ci.valor,2) valor, ci.origem, decode(ci.origem,'M','Manual','Recebimento') descricao_origem,\n"
    "               ci.data_identificacao, ci.usuario_estorno, ci.tipo, ci.tipo_criacao, ci.codigo_cliente,\n"
    "               cl.razao_social razao_social_cliente, ci.historico_bancario_devolucao, "
    "ci.especie_movimento_devolucao,\n"
    "               ci.documento_devolucao, ci.data_devolucao, ci.sequencial_movimento_devolucao, "
    "ci.data_alteracao_tipo,\n"
    "               NVL(ci.cliente_primeira_identificacao,0) cliente_primeira_identificacao,\n"
    "               (SELECT SUM(r.valor_liquido) FROM korva_fin.recebimento_titulo r, korva_fin.credito_identificado x\n"
    "                 WHERE x.id_recebimento_titulo = r.sequencial_recebimento\n"
    "                   AND r.sequencial_movimento_bancario = ci.sequencial_movimento_bancario) vl_total_rec_titulo,\n"
    "               (SELECT SUM(mc.valor_liquido) FROM korva_fin.movimento_cheque_pre mc\n"
    "                 WHERE mc.sequencial_movimento_bancario = ci.sequencial_movimento_bancario) vl_total_cheque,\n"
    "               (SELECT SUM(md.valor) FROM korva_fin.movimento_bancario md, "
    "korva_fin.credito_identificado_devolucao d\n"
    "                 WHERE d.sequencial_movimento_bancario = md.sequencial_movimento\n"
    "                   AND d.id_credito_indefinido = ci.id_credito_indefinido) vl_total_devolucao,\n"
    "               CASE WHEN ci.usuario_estorno IS NOT NULL THEN 'ESTORNADO'\n"
    "                    WHEN ci.data_identificacao IS NOT NULL THEN 'IDENTIFICADO' ELSE 'PENDENTE' END situacao\n"
    "          FROM korva_fin.credito_indefinido ci\n"
    "          JOIN korva_fin.movimento_bancario m ON m.sequencial_movimento = ci.sequencial_movimento_bancario\n"
    "          JOIN korva_fin.conta_corrente c ON c.sequencial_conta_corrente = m.sequencial_conta_corrente\n"
    "          LEFT JOIN korva_fin.agencia a ON a.sequencial_agencia = c.sequencial_agencia\n"
    "          LEFT JOIN korva_fin.banco b ON b.codigo_banco = a.codigo_banco\n"
    "          LEFT JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = m.codigo_historico\n"
    "          LEFT JOIN korva_fin.tipo_baixa tb ON tb.codigo_tipo_baixa = ci.codigo_tipo_baixa\n"
    "          LEFT JOIN korva_fin.cliente cl ON cl.codigo_cliente = ci.codigo_cliente\n"
    "         WHERE m.sequencial_conta_corrente      = DECODE(:sequencial_conta_corrente, 0, "
    "m.sequencial_conta_corrente, :sequencial_conta_corrente)\n"
    "           AND TRUNC(m.data_movimento)        BETWEEN :data_inicial AND :data_final\n"
    "           AND c.codigo_empresa                 = :codigo_empresa\n"
    "           AND ci.id_credito_indefinido         = TO_NUMBER(DECODE(:chave, 0, ci.id_credito_indefinido, :chave))\n"
    "           /*PENDENTE(I)*/ AND ci.data_identificacao IS NULL AND ci.usuario_estorno IS NULL /*PENDENTE(F)*/\n"
    "           /*IDENTIFICADO(I)*/ AND ci.data_identificacao IS NOT NULL AND ci.usuario_estorno IS NULL "
    "/*IDENTIFICADO(F)*/\n"
    "           /*ESTORNADO(I)*/ AND ci.usuario_estorno IS NOT NULL /*ESTORNADO(F)*/\n"
    "           /*PEND_IDENT(I)*/ AND ci.usuario_estorno IS NULL /*PEND_IDENT(F)*/\n"
    "           /*PEND_ESTOR(I)*/ AND (ci.usuario_estorno IS NOT NULL OR ci.data_identificacao IS NULL) "
    "/*PEND_ESTOR(F)*/\n"
    "           /*IDENT_ESTOR(I)*/ AND (ci.usuario_estorno IS NOT NULL OR ci.data_identificacao IS NOT NULL) "
    "/*IDENT_ESTOR(F)*/\n"
    "       ) Z\n"
    " ORDER BY Z.data, Z.id_credito_indefinido\n"
    "/* Clausula ORDER BY */";

// Null, empty and padded values come out as plain trimmed text, so type codes can be compared
// directly.
std::string Texto(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : rtl::Trim(v.AsString()); }

// Only shows the text and returns; a caller that must stop the operation calls rtl::Abort
// afterwards.
void Mensagem(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

}  // namespace

// The reversal is tested first, so a credit that has both an identification date and a reversal
// user is ESTORNADO. The CASE in the list query follows the same order, and the two must stay in
// step.
std::string SituacaoCredito(const Variant& DataIdentificacao, const Variant& UsuarioEstorno) {
    if (!UsuarioEstorno.IsNullOrEmpty()) return "ESTORNADO";
    return DataIdentificacao.IsNullOrEmpty() ? "PENDENTE" : "IDENTIFICADO";
}

TF_Identificacao_Credito::TF_Identificacao_Credito() {
    SetCaption("Identificação de Créditos");
    // Only companies the database function permits are listed. TO_CHAR with the mask '09' keeps a
    // place for the sign, so company 1 shows as "( 01) " before its name.
    Q_Empresa = settlement::Query(
        "Q_Empresa",
        "select codigo_empresa,\n'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social\n"
        "from korva_fis.empresa empresa\nwhere KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\norder by razao_social");
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    // The pending amount is the value less cheques, receipts and returns, with a missing sum taken
    // as 0: 1000 with 200 in cheques and 300 in receipts leaves 500. An account or key of 0
    // switches its filter off through DECODE, while an account of -1 is compared as it stands. The
    // movement date is truncated, so movements at any hour of the final day are included.
    Q_Identificao_Credito = settlement::Query("Q_Identificao_Credito", kSqlCreditos);
    // The list is a join, so edited rows stay in the cache and are written through the statements
    // of UpdateSQL1, which touch CREDITO_INDEFINIDO alone.
    Q_Identificao_Credito->SetCachedUpdates(true);
    UpdateSQL1 = std::make_unique<db::TUpdateSQL>("UpdateSQL1");
    // The account, date, history and document of the bank movement are not among these columns;
    // AfterPost hands them to the package instead. DECODE reverses the NVL of the list query: a
    // first client read as 0 because it was null goes back as null.
    UpdateSQL1->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO,\n"
        "  CODIGO_CLIENTE, HISTORICO_BANCARIO_DEVOLUCAO, ESPECIE_MOVIMENTO_DEVOLUCAO, DOCUMENTO_DEVOLUCAO,\n"
        "  DATA_DEVOLUCAO, SEQUENCIAL_MOVIMENTO_DEVOLUCAO, DATA_ALTERACAO_TIPO, CLIENTE_PRIMEIRA_IDENTIFICACAO)\n"
        "VALUES (:ID_CREDITO_INDEFINIDO, :CODIGO_TIPO_BAIXA, :VALOR, :ORIGEM, :TIPO, :CODIGO_CLIENTE,\n"
        "  :HISTORICO_BANCARIO_DEVOLUCAO, :ESPECIE_MOVIMENTO_DEVOLUCAO, :DOCUMENTO_DEVOLUCAO, :DATA_DEVOLUCAO,\n"
        "  :SEQUENCIAL_MOVIMENTO_DEVOLUCAO, :DATA_ALTERACAO_TIPO, DECODE(:CLIENTE_PRIMEIRA_IDENTIFICACAO, 0, NULL,\n"
        "  :CLIENTE_PRIMEIRA_IDENTIFICACAO))");
    // The OLD_ parameter carries the key as it was before the edit, so the row is found even if
    // the key field was touched. The joined fields, such as names of bank and agency, are not
    // written back.
    UpdateSQL1->ModifySQL().SetText(
        "UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET ID_CREDITO_INDEFINIDO = :ID_CREDITO_INDEFINIDO,\n"
        "  CODIGO_TIPO_BAIXA = :CODIGO_TIPO_BAIXA, VALOR = :VALOR, ORIGEM = :ORIGEM, TIPO = :TIPO,\n"
        "  CODIGO_CLIENTE = :CODIGO_CLIENTE, HISTORICO_BANCARIO_DEVOLUCAO = :HISTORICO_BANCARIO_DEVOLUCAO,\n"
        "  ESPECIE_MOVIMENTO_DEVOLUCAO = :ESPECIE_MOVIMENTO_DEVOLUCAO, DOCUMENTO_DEVOLUCAO = :DOCUMENTO_DEVOLUCAO,\n"
        "  DATA_DEVOLUCAO = :DATA_DEVOLUCAO, SEQUENCIAL_MOVIMENTO_DEVOLUCAO = :SEQUENCIAL_MOVIMENTO_DEVOLUCAO,\n"
        "  DATA_ALTERACAO_TIPO = :DATA_ALTERACAO_TIPO,\n"
        "  CLIENTE_PRIMEIRA_IDENTIFICACAO = DECODE(:CLIENTE_PRIMEIRA_IDENTIFICACAO, 0, NULL, "
        ":CLIENTE_PRIMEIRA_IDENTIFICACAO)\n"
        " WHERE ID_CREDITO_INDEFINIDO = :OLD_ID_CREDITO_INDEFINIDO");
    UpdateSQL1->DeleteSQL().SetText(
        "DELETE KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :OLD_ID_CREDITO_INDEFINIDO");
    Q_Identificao_Credito->SetUpdateObject(UpdateSQL1.get());
    Q_Identificao_Credito->BeforeOpen = [this](db::TDataSet& d) { Q_Identificao_CreditoBeforeOpen(d); };
    Q_Identificao_Credito->AfterInsert = [this](db::TDataSet& d) { Q_Identificao_CreditoAfterInsert(d); };
    Q_Identificao_Credito->BeforePost = [this](db::TDataSet& d) { Q_Identificao_CreditoBeforePost(d); };
    Q_Identificao_Credito->AfterPost = [this](db::TDataSet& d) { Q_Identificao_CreditoAfterPost(d); };
    Q_Identificao_Credito->AfterScroll = [this](db::TDataSet& d) { Q_Identificao_CreditoAfterScroll(d); };
    Q_Identificao_Credito->AfterOpen = [this](db::TDataSet& d) {
        // the amounts read as money wherever they show, the editor's header too
        for (const char* c : {"VALOR", "VL_TOTAL_REC_TITULO", "VL_PENDENTE"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
        // Called directly so that the buttons suit the result right after opening, an empty one
        // included.
        Q_Identificao_CreditoAfterScroll(d);
    };
    DataSource1 = std::make_unique<db::TDataSource>(Q_Identificao_Credito.get());

    Panel1 = &Controle<ui::TPanel>(*this, this, "Panel1");
    Controle<ui::TLabel>(*this, Panel1, "Label1", "Empresa");
    DBLookupComboBox1 = &Controle<ui::TDBLookupComboBox>(*this, Panel1, "DBLookupComboBox1");
    DBLookupComboBox1->ListSource = DS_Empresa.get();
    DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
    Controle<ui::TLabel>(*this, Panel1, "Label2", "Conta");
    Edit2 = &Controle<ui::TEdit>(*this, Panel1, "Edit2");
    b_Conta = &Controle<ui::TSpeedButton>(*this, Panel1, "b_Conta");
    Label14 = &Controle<ui::TLabel>(*this, Panel1, "Label14", "< Todas >");
    Label3 = &Controle<ui::TLabel>(*this, Panel1, "Label3", "-");
    Label11 = &Controle<ui::TLabel>(*this, Panel1, "Label11", "-");
    Label4 = &Controle<ui::TLabel>(*this, Panel1, "Label4", "-");
    Label12 = &Controle<ui::TLabel>(*this, Panel1, "Label12", "-");
    Controle<ui::TLabel>(*this, Panel1, "Label5", "Período");
    RaruzoDateTimeEdit1 = &Controle<ui::TDateEdit>(*this, Panel1, "RaruzoDateTimeEdit1");
    RaruzoDateTimeEdit2 = &Controle<ui::TDateEdit>(*this, Panel1, "RaruzoDateTimeEdit2");
    CheckBox1 = &Controle<ui::TCheckBox>(*this, Panel1, "CheckBox1", "Pendentes");
    CheckBox1->Font().Color = ui::clRed;
    CheckBox2 = &Controle<ui::TCheckBox>(*this, Panel1, "CheckBox2", "Identificados");
    CheckBox2->Font().Color = ui::clBlue;
    CheckBox3 = &Controle<ui::TCheckBox>(*this, Panel1, "CheckBox3", "Estornados");
    CheckBox3->Font().Color = ui::cl3DDkShadow;
    // Set before the click handlers are attached. It also gives CliqueCheck its starting point,
    // one box ticked.
    CheckBox1->SetChecked(true);
    for (ui::TCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->OnClick = [this, c](ui::TObject*) { CliqueCheck(c); };
    b_executa = &Controle<ui::TSpeedButton>(*this, Panel1, "b_executa");
    b_executa->SetHint("Executa a consulta");
    {
        // Finds labels that were created above without keeping a pointer. The name must be one of
        // those, as the result is dereferenced without a test.
        auto rotulo = [this](const char* nome) -> ui::TLabel& { return *static_cast<ui::TLabel*>(FindComponent(nome)); };
        ui::TFormLines filtros(*this, *Panel1);
        filtros.Line().Field(rotulo("Label1"), *DBLookupComboBox1);
        filtros.Line().Field(rotulo("Label2"), *Edit2, {b_Conta, Label14, Label3, Label11, Label4, Label12});
        filtros.Line()
            .Field(rotulo("Label5"), *RaruzoDateTimeEdit1)
            .Field("até", *RaruzoDateTimeEdit2)
            .Put(*CheckBox1)
            .Put(*CheckBox2)
            .Put(*CheckBox3)
            .Put(*b_executa);
    }
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBLookupComboBox1, Edit2, RaruzoDateTimeEdit1,
                                                                      RaruzoDateTimeEdit2, CheckBox1, CheckBox2,
                                                                      CheckBox3})
        c->SetTabStop(true);
    Edit2->OnExit = [this](ui::TObject*) { Edit2Exit(); };
    Edit2->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_Conta->Click();
    };
    b_Conta->OnClick = [this](ui::TObject*) { b_ContaClick(); };
    ui::TPopupMenu& criterios = ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    // The menu item clicks the button rather than opening the query itself, so the shortcut and
    // the mouse take the same path.
    criterios.AddItem(*this, "Executar1", "Executar", ui::ShortCut(ui::VK_F9, 0)).OnClick = [this](ui::TObject*) {
        b_executa->Click();
    };
    Panel1->SetPopupMenu(&criterios);

    DBGrid1 = &Controle<ui::TDBGrid>(*this, this, "DBGrid1");
    DBGrid1->SetTabStop(true);
    // Editing goes through the detail form. The double click below presses B_Altera for that
    // reason, and so passes the checks in B_AlteraClick.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DataSource1.get());
    DBGrid1->AddColumn("ORIGEM", "Origem", 40);
    DBGrid1->AddColumn("NUMERO_CONTA", "Conta", 70);
    DBGrid1->AddColumn("DATA", "Data", 70);
    DBGrid1->AddColumn("DESCRICAO_HISTORICO", "Histórico", 140);
    DBGrid1->AddColumn("DOCUMENTO", "Documento", 80);
    DBGrid1->AddColumn("CODIGO_CLIENTE", "Cliente", 50);
    DBGrid1->AddColumn("RAZAO_SOCIAL_CLIENTE", "Razão Social", 160);
    DBGrid1->AddColumn("VALOR", "Valor", 80).DisplayFormat = ",0.00";
    DBGrid1->AddColumn("DATA_IDENTIFICACAO", "Data Identificação", 80);
    DBGrid1->AddColumn("VL_TOTAL_REC_TITULO", "Valor Identificado", 80).DisplayFormat = ",0.00";
    DBGrid1->AddColumn("VL_PENDENTE", "Valor Pendente", 80).DisplayFormat = ",0.00";
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { OnCliqueTitulo(c); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    DBGrid1->OnDrawCell = [this](ui::TObject*, ui::TColumn&, ui::TCellStyle& estilo) {
        db::TDataSet& q = *Q_Identificao_Credito;
        if (!q.Active() || q.IsEmpty()) return;
        const std::string s =
            SituacaoCredito(q.FieldByName("DATA_IDENTIFICACAO").Value(), q.FieldByName("USUARIO_ESTORNO").Value());
        // The colours repeat those of the three filter boxes, so the boxes serve as the legend of
        // the grid.
        estilo.FontColor = s == "ESTORNADO" ? ui::cl3DDkShadow : (s == "PENDENTE" ? ui::clRed : ui::clBlue);
        // White replaces the status colour on the selected cell only while the grid has the focus.
        if (estilo.Selected && DBGrid1->Focused()) estilo.FontColor = ui::clWhite;
    };

    btnPorTitulo = &forms::AddToolButton(*this, *ToolBar1, "btnPorTitulo", "Por &Título / Cheque", "");
    bEstornar = &forms::AddToolButton(*this, *ToolBar1, "bEstornar", "Esto&rnar", "Estornar Lançamento");
    bEstornar->OnClick = [this](ui::TObject*) { bEstornarClick(); };
    btnPorTitulo->OnClick = [this](ui::TObject*) { btnPorTituloClick(); };
    // The base form works on the dataset and grid it is given here.
    MainTable = Q_Identificao_Credito.get();
    Grid = DBGrid1;
    B_Print->SetEnabled(true);
}

TF_Identificacao_Credito::~TF_Identificacao_Credito() {
    // The data sources are members and are destroyed before the base class part of the form, so
    // the controls drop their pointers first.
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
    if (DBLookupComboBox1) DBLookupComboBox1->ListSource = nullptr;
    // The global is cleared only if it still points to this instance; a form created later keeps
    // its entry.
    if (F_Identificacao_Credito == this) F_Identificacao_Credito = nullptr;
}

// Returns 0 when no company is chosen. The list query compares the company by plain equality, so 0
// does not mean all companies there, unlike the 0 for the account.
int TF_Identificacao_Credito::Empresa() const {
    const Variant v = DBLookupComboBox1->KeyValue();
    return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsInt64());
}

// The company list is opened before its key is set, so the box has rows to match. The detail form
// is created once here, and the insert, change, delete and post handlers use its global pointer
// without testing it.
void TF_Identificacao_Credito::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    F_Identificacao_Credito = this;
    Q_Empresa->Open();
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    F_Identificacao_Credito_Detalhe =
        &ui::Create<TF_Identificacao_Credito_Detalhe>(*this, "F_Identificacao_Credito_Detalhe");
}

void TF_Identificacao_Credito::FormDestroy(ui::TObject* Sender) {
    // the editor's controls leave the credit before the list closes it
    if (F_Identificacao_Credito_Detalhe) F_Identificacao_Credito_Detalhe->Desliga();
    TF_EntryGrid2::FormDestroy(Sender);
}

void TF_Identificacao_Credito::FormShow(ui::TObject* Sender) {
    // the box's first load forgets a key set before the form was shown
    if (DBLookupComboBox1->KeyValue().IsNullOrEmpty()) DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    // The SQL text starts with all six status blocks in force, and together they contradict each
    // other, as the date would have to be null and not null. They are switched off before the base
    // handler runs, which leaves the query usable if it is opened there.
    AlternaBlocosSQL(*Q_Identificao_Credito, {std::begin(kBlocos), std::end(kBlocos)}, false);
    TF_EntryGrid2::FormShow(Sender);
    // Holds only until the click below: opening the query runs Edit2Exit, which turns an empty box
    // into 0, all accounts.
    sequencial_conta_corrente = -1;
    // The day comes from the database server, not from the workstation clock, and without its time
    // because the query compares whole days.
    const rtl::TDateTime hoje = rtl::DateOf(DataHoraServidor());
    RaruzoDateTimeEdit1->SetDate(hoje);
    RaruzoDateTimeEdit2->SetDate(hoje);
    b_executa->Click();
    if (Edit2->CanFocus()) Edit2->SetFocus();
    plano_contas_unificado = ValorConfiguracao("plano_contas_unificado");
}

// BeforeOpen reads the filters, so nothing is bound here. If it aborts on an invalid account, the
// list stays closed instead of showing rows of the former filter.
void TF_Identificacao_Credito::b_executaClick() {
    Q_Identificao_Credito->Close();
    Q_Identificao_Credito->Open();
}

// At most one block is on. Pendentes with Estornados turns on PEND_ESTOR alone, at index 4; with
// all three boxes ticked no entry is true, and the list comes without a status filter.
void TF_Identificacao_Credito::AlternaBlocos() {
    const bool p = CheckBox1->Checked(), i = CheckBox2->Checked(), e = CheckBox3->Checked();
    const bool liga[] = {p && !i && !e, i && !p && !e, e && !p && !i, p && i && !e, p && e && !i, i && e && !p};
    for (size_t k = 0; k < std::size(kBlocos); ++k) AlternaBlocosSQL(*Q_Identificao_Credito, {kBlocos[k]}, liga[k]);
}

void TF_Identificacao_Credito::Q_Identificao_CreditoBeforeOpen(db::TDataSet&) {
    // With vDetalhes set, the query opens with the parameters and blocks it already has; the
    // screen's filters are not applied.
    if (vDetalhes) return;
    // The query can be opened by the F9 shortcut while the cursor is still in the account box, so
    // the typed text is resolved here and not left to the exit event. An invalid account aborts
    // the opening.
    Edit2Exit();
    AlternaBlocos();
    db::TQuery& q = *Q_Identificao_Credito;
    q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(sequencial_conta_corrente);
    q.ParamByName("DATA_INICIAL").SetAsDate(RaruzoDateTimeEdit1->Date());
    q.ParamByName("DATA_FINAL").SetAsDate(RaruzoDateTimeEdit2->Date());
    // A key of 0 lets each credit through the DECODE on ID_CREDITO_INDEFINIDO.
    q.ParamByName("CHAVE").SetAsFloat(0);
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(Empresa());
}

// Keeps at least one status box ticked. Clearing Pendentes as the last one turns on Identificados;
// clearing either of the others as the last one turns on Pendentes.
void TF_Identificacao_Credito::CliqueCheck(ui::TCheckBox* Clicado) {
    if (CheckBox1->Checked() || CheckBox2->Checked() || CheckBox3->Checked()) return;
    (Clicado == CheckBox1 ? CheckBox2 : CheckBox1)->SetChecked(true);
}

// Turns the typed account number into sequencial_conta_corrente, the agency key, the captions and
// the index that a new credit takes over. It runs on leaving the box, before the list opens, on
// insertion and after the account search, so it has to give the same result when repeated with
// unchanged text.
void TF_Identificacao_Credito::Edit2Exit() {
    const std::string texto = rtl::Trim(Edit2->Text());
    // A key picked in the search belongs to the text it came with. Once the text differs from the
    // last one resolved, the key is dropped and the number alone decides.
    if (Edit2->Text() != new_value) v_sequencialConta = Variant::Null();
    const auto semConta = [this](const char* nome) {
        Label14->SetCaption(nome);
        for (ui::TLabel* l : {Label3, Label11, Label4, Label12}) l->SetCaption("-");
    };
    // An empty box is a valid filter for the list, but B_NovoClick and B_AlteraClick refuse the 0
    // it sets.
    if (texto.empty()) {
        semConta("< Todas >");
        sequencial_conta_corrente = 0;
        sequencial_agencia = 0;
        new_value = Edit2->Text();
        return;
    }
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // The number is looked up among active accounts of the chosen company. If the search supplied
    // a key, the extra condition pins that account, since otherwise the first row would be taken
    // when several accounts share a number.
    q.SQL().SetText(std::string("select /*PRG #6358*/ C.sequencial_conta_corrente, C.nome, A.sequencial_agencia,\n"
                                "       A.codigo_agencia, A.nome nome_agencia, B.codigo_banco, B.nome nome_banco,\n"
                                "       C.codigo_indice, I.descricao descricao_indice\n"
                                "  from KORVA_FIN.CONTA_CORRENTE C\n"
                                "  left join KORVA_FIN.AGENCIA A on A.sequencial_agencia = C.sequencial_agencia\n"
                                "  left join KORVA_FIN.BANCO B on B.codigo_banco = A.codigo_banco\n"
                                "  left join KORVA_FIN.INDICE I on I.codigo_indice = C.codigo_indice\n"
                                " where C.numero_conta       = :conta\n"
                                "   and C.codigo_empresa     = :empresa\n"
                                "   and C.ativa              = 'S'") +
                    (v_sequencialConta.IsNull() ? "" : " and c.sequencial_conta_corrente = :sequencial "));
    q.ParamByName("conta").SetAsString(texto);
    q.ParamByName("empresa").SetAsInteger(Empresa());
    if (!v_sequencialConta.IsNull()) q.ParamByName("sequencial").SetValue(v_sequencialConta);
    q.Open();
    if (q.IsEmpty()) {
        // The state is set to invalid before the message, so no later step can work with the
        // account resolved earlier. The abort then stops whatever called this method, be it an
        // opening or an insertion.
        sequencial_conta_corrente = -1;
        sequencial_agencia = 0;
        semConta("-");
        Mensagem("Número de Conta Corrente Inválido !");
        if (Edit2->CanFocus()) Edit2->SetFocus();
        rtl::Abort();
    }
    sequencial_conta_corrente = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    sequencial_agencia = q.FieldByName("SEQUENCIAL_AGENCIA").AsFloat();
    Label14->SetCaption(q.FieldByName("NOME").AsString());
    Label3->SetCaption(q.FieldByName("CODIGO_BANCO").AsString());
    Label11->SetCaption(q.FieldByName("NOME_BANCO").AsString());
    Label4->SetCaption(q.FieldByName("CODIGO_AGENCIA").AsString());
    Label12->SetCaption(q.FieldByName("NOME_AGENCIA").AsString());
    // Kept for AfterInsert, which copies them into the new credit because they are not shown in
    // any caption.
    indice_conta = q.FieldByName("CODIGO_INDICE").Value();
    indice_descr = q.FieldByName("DESCRICAO_INDICE").Value();
    // Remembers the resolved text, so the next pass with the same text keeps the key chosen in the
    // search.
    new_value = Edit2->Text();
}

void TF_Identificacao_Credito::b_ContaClick() {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "select c.numero_conta \"Conta\", c.nome \"Nome\", a.codigo_agencia \"Agência\", "
        "c.sequencial_conta_corrente \"ID\"\n"
        "  from korva_fin.conta_corrente c left join korva_fin.agencia a on a.sequencial_agencia = "
        "c.sequencial_agencia\n"
        " where c.codigo_empresa = :empresa\n"
        "   and c.ativa                = 'S'\n"
        "   and c.nome like :WordSearch");
    p.Query->ParamByName("empresa").SetAsInteger(Empresa());
    // The result is the fourth column of the select, the account key, so the column order of this
    // statement matters.
    p.ResultField = 4;
    p.WordSearch = true;
    const Variant chave = p.Open();
    // A null result leaves the present account filter untouched.
    if (chave.IsNull()) return;
    v_sequencialConta = Variant::Null();
    Edit2->SetText(Texto(BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", "",
                                         chave)));
    // The key and new_value are both set before Edit2Exit is called. If new_value still held the
    // old text, Edit2Exit would see a change and discard the key just chosen.
    v_sequencialConta = chave;
    new_value = Edit2->Text();
    Edit2Exit();
}

// Opens the search by title or cheque with the account, period and company of this screen already
// filled in and the query already run.
void TF_Identificacao_Credito::btnPorTituloClick() {
    auto tela = ui::MakeOwned<TF_Identificacao_Credito_Por_Titulo>("F_Identificacao_Credito_Por_Titulo");
    tela->Edit1->SetText(Edit2->Text());
    tela->RaruzoDateTimeEdit3->SetDate(RaruzoDateTimeEdit1->Date());
    tela->RaruzoDateTimeEdit4->SetDate(RaruzoDateTimeEdit2->Date());
    tela->DBLookupComboBox2->SetKeyValue(DBLookupComboBox1->KeyValue());
    db::TQuery& q = *Q_Identificao_Credito;
    // The base date is the day of the credit under the cursor, or the server's current day when
    // the list is closed or empty.
    tela->SetData_Base(q.Active() && !q.IsEmpty() ? rtl::DateOf(q.FieldByName("DATA").AsDateTime())
                                                  : rtl::DateOf(DataHoraServidor()));
    // Filling the box from code does not make the user leave it, so its exit handler is called
    // directly before the query runs.
    tela->Edit1Exit();
    tela->b_executa->Click();
    tela->ShowModal();
}

void TF_Identificacao_Credito::B_NovoClick(ui::TObject*) {
    // A new credit needs one definite account, because AfterInsert copies it into the row. Both 0
    // for all accounts and -1 for an invalid one are refused.
    if (sequencial_conta_corrente <= 0) {
        Mensagem("Número de Conta Corrente Inválido !");
        rtl::Abort();
    }
    F_Identificacao_Credito_Detalhe->NovoRegistro(*Q_Identificao_Credito);
    if (!Q_Identificao_Credito->IsEmpty()) AtualizaValueFields("ID_CREDITO_INDEFINIDO");
}

void TF_Identificacao_Credito::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    db::TQuery& q = *Q_Identificao_Credito;
    // A reversed credit cannot be changed until the reversal is undone. The list must also be
    // filtered to one account, so a credit seen under "< Todas >" has to be opened again with its
    // account typed in.
    if (sequencial_conta_corrente <= 0 || q.IsEmpty() || !q.FieldByName("USUARIO_ESTORNO").IsNull()) {
        Mensagem("Número de Conta Corrente Inválido ou Crédito Estornado !");
        rtl::Abort();
    }
    F_Identificacao_Credito_Detalhe->AlteraRegistro(q);
    if (!q.IsEmpty()) AtualizaValueFields("ID_CREDITO_INDEFINIDO");
}

void TF_Identificacao_Credito::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    db::TQuery& q = *Q_Identificao_Credito;
    // Only credits of origin M, entered by hand, can be deleted; for the others the method returns
    // without a message, as AfterScroll already keeps the button off.
    if (q.IsEmpty() || q.FieldByName("ORIGEM").AsString() != "M") return;
    F_Identificacao_Credito_Detalhe->ExcluiRegistro(q);
}

void TF_Identificacao_Credito::B_PrintClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_PrintClick(Sender);
    auto rel = ui::MakeOwned<TF_Rel_Identificacao_credito>("F_Rel_Identificacao_credito");
    rel->ShowModal();
}

// Fills a new credit from the account shown in the filter, whose state Edit2Exit brings up to date
// first and whose failure aborts the insertion. The captions are used as data here, so changing
// what those labels show changes what the row receives.
void TF_Identificacao_Credito::Q_Identificao_CreditoAfterInsert(db::TDataSet& d) {
    Edit2Exit();
    d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(sequencial_conta_corrente);
    d.FieldByName("SEQUENCIAL_AGENCIA").SetAsFloat(sequencial_agencia);
    d.FieldByName("NUMERO_CONTA").SetAsString(Edit2->Text());
    d.FieldByName("NOME_CONTA").SetAsString(Label14->Caption());
    d.FieldByName("CODIGO_BANCO").SetAsString(Label3->Caption());
    d.FieldByName("NOME_BANCO").SetAsString(Label11->Caption());
    d.FieldByName("CODIGO_AGENCIA").SetAsString(Label4->Caption());
    d.FieldByName("NOME_AGENCIA").SetAsString(Label12->Caption());
    d.FieldByName("CODIGO_INDICE").SetValue(indice_conta);
    d.FieldByName("DESCRICAO_INDICE").SetValue(indice_descr);
    const rtl::TDateTime agora = DataHoraServidor();
    d.FieldByName("DATA").SetAsDateTime(rtl::DateOf(agora));
    // The key is drawn from the sequence at insertion, so the row has its identity before it is
    // posted.
    d.FieldByName("ID_CREDITO_INDEFINIDO").SetAsFloat(ProximoSequencial("korva_fin.sq_credito_indefinido"));
    d.FieldByName("VALOR").SetAsFloat(0);
    // Origin M marks the credit as manual, which is what later allows its deletion.
    d.FieldByName("ORIGEM").SetAsString("M");
    // The type starts as I; only type V makes BeforePost create a return movement.
    d.FieldByName("TIPO").SetAsString("I");
    d.FieldByName("DATA_DEVOLUCAO").SetAsDateTime(agora);
    d.FieldByName("CODIGO_CLIENTE").Clear();
    // 0 stands for no first client and is stored as null by the insert statement.
    d.FieldByName("CLIENTE_PRIMEIRA_IDENTIFICACAO").SetAsFloat(0);
}

// Inserts the bank movement that returns the credit, for the whole value of the credit and not
// just its pending part, and links it to the row. The key is drawn beforehand because the same
// number is needed in the insert and in the credit.
void TF_Identificacao_Credito::GeraMovimentoDevolucao(db::TDataSet& d) {
    const Variant chave = Variant(ProximoSequencial("korva_fin.sq_movimento_bancario"));
    db::TQuery h;
    h.SetDatabaseName("Data_Base");
    h.SQL().SetText(
        " select /*PRG #6358*/ codigo_empenho, codigo_objeto_custo from korva_fin.historico_bancario "
        "where codigo_historico_bancario = :historico");
    h.ParamByName("historico").SetValue(d.FieldByName("HISTORICO_BANCARIO_DEVOLUCAO").Value());
    h.Open();
    try {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "INSERT INTO /*PRG #6358*/ KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE,\n"
            "  DATA_MOVIMENTO, CODIGO_HISTORICO, ESPECIE, DOCUMENTO, VALOR, ORIGEM, CODIGO_EMPRESA, CODIGO_EMPENHO,\n"
            "  CODIGO_OBJETO_CUSTO, COMPLEMENTO)\n"
            "VALUES (:sequencial, :conta, TRUNC(:data), :historico, :especie, :documento, :valor, 'B', :empresa,\n"
            "  :empenho, :objeto, 'Crédito Indevido')");
        q.ParamByName("sequencial").SetValue(chave);
        q.ParamByName("conta").SetValue(d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
        q.ParamByName("data").SetValue(d.FieldByName("DATA_DEVOLUCAO").Value());
        q.ParamByName("historico").SetValue(d.FieldByName("HISTORICO_BANCARIO_DEVOLUCAO").Value());
        q.ParamByName("especie").SetValue(d.FieldByName("ESPECIE_MOVIMENTO_DEVOLUCAO").Value());
        q.ParamByName("documento").SetValue(d.FieldByName("DOCUMENTO_DEVOLUCAO").Value());
        q.ParamByName("valor").SetValue(d.FieldByName("VALOR").Value());
        q.ParamByName("empresa").SetAsInteger(Empresa());
        // These two codes come from the bank history chosen for the return; when that history is
        // not found, the movement gets nulls.
        q.ParamByName("empenho").SetValue(h.IsEmpty() ? Variant::Null() : h.Fields()[0].Value());
        q.ParamByName("objeto").SetValue(h.IsEmpty() ? Variant::Null() : h.Fields()[1].Value());
        // Thrown inside the try on purpose: a missing history or date ends in the same message as
        // an insert the database rejects.
        if (d.FieldByName("HISTORICO_BANCARIO_DEVOLUCAO").IsNull() || d.FieldByName("DATA_DEVOLUCAO").IsNull())
            throw rtl::Exception("incomplete");
        q.ExecSQL();
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception&) {
        Mensagem("Não foi possível gerar o movimento bancário da devolução, verifique se todos os campos estão "
                 "preenchidos!");
        rtl::Abort();
    }
    // Set only after the insert has succeeded. Once filled, it keeps BeforePost from creating a
    // second movement when the same credit is posted again.
    d.FieldByName("SEQUENCIAL_MOVIMENTO_DEVOLUCAO").SetValue(chave);
}

// Decides whether a hand-entered credit may use its bank history and movement kind, and aborts the
// post at the first rule broken.
void TF_Identificacao_Credito::VerificaHistoricoCredito(db::TDataSet& d) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "Select gera_credito_indefinido, transferencia_automatica, transferencia\n"
        "  from KORVA_FIN.HISTORICO_BANCARIO H, KORVA_FIN.ESPECIE_MOVIMENTO M\n"
        " where M.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
        "   and H.CODIGO_HISTORICO_BANCARIO = :historico\n"
        "   and M.TIPO = 'C'");
    q.ParamByName("historico").SetValue(d.FieldByName("CODIGO_HISTORICO").Value());
    q.Open();
    // The join asks for kind C, so no row means a debit history, but an empty or unknown history
    // code also ends here with the same message.
    if (q.IsEmpty()) {
        Mensagem("ATENÇÃO: Não é pemitido lançar crédito indefinido com Histórico Bancário do tipo \"DÉBITO\" ");
        rtl::Abort();
    }
    // The first column flags histories that generate such credits from the bank statement, so they
    // are refused for manual entry.
    if (q.Fields()[0].AsInteger() == 1) {
        Mensagem("ATENÇÃO: O histórico bancário informado está configurado para gerar crédito indefinido \r"
                 "e só poderá ser usado a partir do extrato bancário. \rPor favor, informe um outro histórico.");
        rtl::Abort();
    }
    // Either of the two transfer flags is enough to refuse the history.
    if (q.Fields()[1].AsInteger() == 1 || q.Fields()[2].AsInteger() == 1) {
        Mensagem("ATENÇÃO: O histórico bancário informado está configurado para transferencia \r"
                 "Por favor, informe um outro histórico.");
        rtl::Abort();
    }
    db::TQuery e;
    e.SetDatabaseName("Data_Base");
    e.SQL().SetText("Select Tipo from KORVA_FIN.ESPECIE_MOVIMENTO where CODIGO_ESPECIE_MOVIMENTO = :especie");
    e.ParamByName("especie").SetValue(d.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value());
    e.Open();
    // The kind on the row is chosen apart from the history and is therefore checked by itself. The
    // type is trimmed before the comparison, and a code that is not found is not refused here.
    if (!e.IsEmpty() && rtl::Trim(e.Fields()[0].AsString()) != "C") {
        Mensagem("ATENÇÃO: Não é pemitido lançar crédito indefinido com espécie do tipo \"DÉBITO\" ");
        rtl::Abort();
    }
}

// Runs before each post of the list, for new and changed credits alike. An abort in a step below
// cancels the post and leaves the row in edit for correction.
void TF_Identificacao_Credito::Q_Identificao_CreditoBeforePost(db::TDataSet& d) {
    {
        // Clears the movement data in the package before this post; AfterPost supplies those of
        // the current row.
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("BEGIN\n  korva_fin.pkg_credito_indefinido.clear_movimento_bancario;\nEND;");
        q.ExecSQL();
    }
    // Type V without a linked movement means the return has not been booked yet. A credit that
    // already has its movement is posted without a new one.
    if (d.FieldByName("TIPO").AsString() == "V" && d.FieldByName("SEQUENCIAL_MOVIMENTO_DEVOLUCAO").IsNull())
        GeraMovimentoDevolucao(d);
    const std::string tipo = Texto(d.FieldByName("TIPO").Value()), criacao = Texto(d.FieldByName("TIPO_CRIACAO").Value());
    if (!criacao.empty() && tipo != criacao && d.FieldByName("DATA_ALTERACAO_TIPO").IsNull()) {
        Mensagem("Houve alteração no tipo de identificação Crédito, é necessário informar a data de alteração!");
        rtl::Abort();
    }
    // The history is checked only on insertion, so an existing credit can still be changed after
    // the settings of its history have been altered.
    if (d.State() == db::dsInsert) VerificaHistoricoCredito(d);
    // Comes last, while the row is still open for editing, so that the date worked out by the
    // detail form goes into this same post.
    F_Identificacao_Credito_Detalhe->AtualizaDataIdentificacao();
}

// Supplies the package with the movement fields that the insert statement lacks. With cached
// updates a post only reaches the cache, so this call is made before the row itself is written to
// the table.
void TF_Identificacao_Credito::Q_Identificao_CreditoAfterPost(db::TDataSet& d) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "BEGIN\n  korva_fin.pkg_credito_indefinido.set_movimento_bancario ( :sequencial_conta_corrente, :data,\n"
        "    :codigo_historico, :codigo_especie_movimento, :documento, :codigo_empresa );\nEND;");
    q.ParamByName("sequencial_conta_corrente").SetValue(d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
    q.ParamByName("data").SetAsDateTime(d.FieldByName("DATA").AsDateTime());
    q.ParamByName("codigo_historico").SetValue(d.FieldByName("CODIGO_HISTORICO").Value());
    q.ParamByName("codigo_especie_movimento").SetValue(d.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value());
    q.ParamByName("documento").SetValue(d.FieldByName("DOCUMENTO").Value());
    q.ParamByName("codigo_empresa").SetAsInteger(Empresa());
    q.ExecSQL();
}

// Keeps the delete and reversal buttons in line with the current row and sets pEstornar, which
// bEstornarClick reads to choose its statement. The caption and pEstornar must change together, or
// the button would do the opposite of what it says.
void TF_Identificacao_Credito::Q_Identificao_CreditoAfterScroll(db::TDataSet& d) {
    const bool vazio = !d.Active() || d.IsEmpty();
    // The emptiness test comes first so that no field is read without a row.
    const bool manual = !vazio && d.FieldByName("ORIGEM").AsString() == "M";
    B_Exclui->SetEnabled(manual && !NO_Delete);
    Exclui1->SetEnabled(manual && !NO_Delete);
    if (vazio) {
        bEstornar->SetEnabled(false);
        return;
    }
    const std::string s = SituacaoCredito(d.FieldByName("DATA_IDENTIFICACAO").Value(), d.FieldByName("USUARIO_ESTORNO").Value());
    if (s == "ESTORNADO") {
        bEstornar->SetCaption("Desfazer Estorno");
        bEstornar->SetWidth(120);
        bEstornar->SetEnabled(true);
        // 0 makes the next click undo the reversal.
        pEstornar = 0;
        return;
    }
    bEstornar->SetCaption("Estornar");
    bEstornar->SetWidth(72);
    // 1 makes the next click reverse the credit; this is set even when the button ends up disabled
    // below.
    pEstornar = 1;
    // An identified credit cannot be reversed.
    if (s == "IDENTIFICADO") {
        bEstornar->SetEnabled(false);
        return;
    }
    // A pending credit may be partly used already: 300 of 1000 linked to a title leaves the
    // identification date open, yet reversal must be barred. A row comes back only if neither
    // titles nor cheques refer to the credit. This costs one query for each pending credit the
    // cursor lands on.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE "
        "ID_CREDITO_INDEFINIDO = :id)\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_INDEFINIDO = :id)");
    q.ParamByName("id").SetValue(d.FieldByName("ID_CREDITO_INDEFINIDO").Value());
    q.Open();
    bEstornar->SetEnabled(!q.IsEmpty());
}

void TF_Identificacao_Credito::bEstornarClick() {
    db::TQuery& l = *Q_Identificao_Credito;
    if (l.IsEmpty()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // undoing also clears the date, so the credit is offered as an advance again
    q.SQL().SetText(pEstornar == 1 ? "UPDATE korva_fin.credito_indefinido\n   SET data_estorno    = sysdate,\n"
                                     "       usuario_estorno = user\n WHERE id_credito_indefinido = :id_credito_indefinido"
                                   : "UPDATE korva_fin.credito_indefinido\n   SET data_estorno    = null,\n"
                                     "       usuario_estorno = null\n WHERE id_credito_indefinido = :id_credito_indefinido");
    q.ParamByName("id_credito_indefinido").SetValue(l.FieldByName("ID_CREDITO_INDEFINIDO").Value());
    // The update joins a transaction already running and leaves its end to whoever started it.
    // Only a transaction started here is committed or rolled back here, and the error is passed on
    // in both cases.
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        q.ExecSQL();
        if (propria) banco.Commit();
    } catch (...) {
        if (propria) banco.Rollback();
        throw;
    }
    // The key is saved before the list is reopened, as reopening loses the position. The credit
    // may have left the list, for example when it was just reversed with only Pendentes ticked;
    // the Locate then finds nothing.
    const Variant chave = l.FieldByName("ID_CREDITO_INDEFINIDO").Value();
    b_executaClick();
    l.Locate("ID_CREDITO_INDEFINIDO", chave);
}

// Asks for one movement date and, on OK, writes it to the row set in Linha. Without a row the form
// just closes through the base handler. The changed row is put into edit but not posted here.
TF_DataMovimentoCheque::TF_DataMovimentoCheque() {
    SetCaption("Detalhes Identificação Crédito Cheques");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Data Movimento");
    DATA = &ui::CreateControl<ui::TDateEdit>(*this, "DATA", this);
    DATA->SetTabStop(true);
}

void TF_DataMovimentoCheque::B_OKClick(ui::TObject* Sender) {
    // a date that does not read leaves the line as it was
    try {
        // The date is read after the row enters edit state, so if reading fails the row stays in
        // edit with its former value.
        if (Linha) {
            forms::PoeEmEdicao(*Linha);
            Linha->FieldByName("DATA").SetAsDateTime(DATA->Date());
        }
    } catch (const std::exception&) {
    }
    TFilter::B_OKClick(Sender);
}
