/*
 * Lists the open advances of the clients whose titles are in a settlement transaction and shows a
 * chosen one in the credit identification editor. The constructor prepares the query, the grid and
 * the button without opening anything; rows appear once Carrega has bound the transaction key and
 * opened the query. The row under the cursor of Q_Adiantamento is the state shared by the grid,
 * the button and b_detalhesClick, which takes account, day, company and credit key from it.
 */
#include "settlement/U_Liquidacao_Titulo_Detalhe_Adiantamento.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "settlement/Controles.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"

TF_Liquidacao_Titulo_Detalhe_Adiantamento::TF_Liquidacao_Titulo_Detalhe_Adiantamento() {
    SetCaption("Créditos de Adiantamento");
    // The titles are reached through an IN subquery rather than a join, so a client with three
    // titles in the transaction still gets each advance listed once. The bank history is
    // left-joined: an advance whose history code has no match stays in the list with an empty
    // description.
    Q_Adiantamento = settlement::Query(
        "Q_Adiantamento",
        "SELECT DISTINCT m.sequencial_conta_corrente, c.numero_conta, c.codigo_empresa, m.data_movimento data,\n"
        "       h.descricao descricao_historico, m.documento, ci.valor, ci.id_credito_indefinido\n"
        "  FROM korva_fin.credito_indefinido ci\n"
        "  JOIN korva_fin.movimento_bancario m ON m.sequencial_movimento = ci.sequencial_movimento_bancario\n"
        "  JOIN korva_fin.conta_corrente c ON c.sequencial_conta_corrente = m.sequencial_conta_corrente\n"
        "  LEFT JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = m.codigo_historico\n"
        " WHERE ci.tipo = 'A'\n"
        "   AND ci.data_identificacao IS NULL\n"
        "   AND ci.data_estorno IS NULL\n"
        "   AND ci.codigo_cliente IN (SELECT t.codigo_cliente FROM korva_fin.transacao_titulo_receber tt\n"
        "                               JOIN korva_fin.titulo_receber t\n"
        "                                 ON t.sequencial_titulo_receber = tt.sequencial_titulo_receber\n"
        "                              WHERE tt.id_transacao_liquidacao = :id_transacao_liquidacao)\n"
        " ORDER BY c.numero_conta, m.data_movimento");
    Q_Adiantamento->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat(",0.00"); };
    DS_Adiantamento = std::make_unique<db::TDataSource>(Q_Adiantamento.get());
    DBGrid1 = &settlement::Controle<ui::TDBGrid>(*this, this, "DBGrid1");
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Adiantamento.get());
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"NUMERO_CONTA", "Conta"},
             {"DATA", "Data"},
             {"DESCRICAO_HISTORICO", "Histórico"},
             {"DOCUMENTO", "Documento"},
             {"VALOR", "Valor"}})
        DBGrid1->AddColumn(campo, titulo, 90);
    b_detalhes = &forms::AddToolButton(*this, *ToolBar1, "b_detalhes", "&Detalhes", "Exibir detalhes do titulo");
    b_detalhes->OnClick = [this](ui::TObject*) { b_detalhesClick(); };
    // A double click goes through the button, so the enabled state that Carrega sets governs both
    // ways in.
    DBGrid1->OnDblClick = [this](ui::TObject*) {
        if (b_detalhes->Enabled()) b_detalhes->Click();
    };
}

TF_Liquidacao_Titulo_Detalhe_Adiantamento::~TF_Liquidacao_Titulo_Detalhe_Adiantamento() {
    // The data source and the query are members and are destroyed right after this body, before
    // the base form; the grid must let go of them first.
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
}

bool TF_Liquidacao_Titulo_Detalhe_Adiantamento::Carrega(double IdTransacao) {
    db::TQuery& q = *Q_Adiantamento;
    // Closed first so that the new key takes effect on reopening, whatever transaction was loaded
    // before.
    q.Close();
    q.ParamByName("id_transacao_liquidacao").SetAsFloat(IdTransacao);
    settlement::AbreFormatado(q);
    b_detalhes->SetEnabled(!q.IsEmpty());
    return !q.IsEmpty();
}

void TF_Liquidacao_Titulo_Detalhe_Adiantamento::b_detalhesClick() {
    db::TQuery& a = *Q_Adiantamento;
    if (!a.Active() || a.IsEmpty()) return;
    // The list form is never shown here; it is created for its query, which feeds the detail
    // editor.
    auto lista = ui::MakeOwned<TF_Identificacao_Credito>("F_Identificacao_Credito");
    TF_Identificacao_Credito& l = *lista;
    l.DBLookupComboBox1->SetKeyValue(a.FieldByName("CODIGO_EMPRESA").Value());
    db::TQuery& q = *l.Q_Identificao_Credito;
    AlternaBlocosSQL(q, {"IDENTIFICADO", "ESTORNADO", "PEND_IDENT", "PEND_ESTOR", "IDENT_ESTOR"}, false);
    AlternaBlocosSQL(q, {"PENDENTE"}, true);
    // the list's own bindings stay out: this one credit, on its account and day
    l.vDetalhes = true;
    q.Close();
    q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(a.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
    // Both ends of the period are the movement's day without its time: a movement of the 10th at
    // 14:35 gives the 10th as start and as end.
    q.ParamByName("DATA_INICIAL").SetAsDate(rtl::DateOf(a.FieldByName("DATA").AsDateTime()));
    q.ParamByName("DATA_FINAL").SetAsDate(rtl::DateOf(a.FieldByName("DATA").AsDateTime()));
    q.ParamByName("CHAVE").SetValue(a.FieldByName("ID_CREDITO_INDEFINIDO").Value());
    q.ParamByName("CODIGO_EMPRESA").SetValue(a.FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    TF_Identificacao_Credito_Detalhe& e = *F_Identificacao_Credito_Detalhe;
    HabilitaControles(e, false);
    // Must follow HabilitaControles, which has just switched the editor's controls off; otherwise
    // the user would have no exit button.
    e.B_Sair->SetEnabled(true);
    for (ui::TMenuItem* m : {e.Novo1, e.Grava1}) m->SetVisible(false);
    e.Grava1->SetEnabled(false);
    e.RaruzoDBRadioGroup1->SetReadOnly(true);
    e.MainTable = &q;
    e.ShowModal();
}
