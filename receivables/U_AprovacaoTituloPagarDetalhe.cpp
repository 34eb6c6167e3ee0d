/*
 * Shows the details of one receivable title: its order, its collection instructions, the returned
 * items and the commission account. The constructor prepares four closed queries and ties them
 * through data sources to read-only edits and grids. FormShow then picks the title and order from
 * another open screen, depending on titulo_historico, and reopens the queries with those keys.
 * That flag must therefore be set before the form is shown, and it also decides what the two
 * buttons do. The caller's screen must stay open, since the handlers read from it again.
 */
#include "receivables/U_AprovacaoTituloPagarDetalhe.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/SysUtils.h"
#include "receivables/U_DevolucaoDigitacaoPedido.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"
#include "receivables/U_Recebimento_Titulo.h"

TF_AprovacaoTituloPagarDetalhe* F_AprovacaoTituloPagarDetalhe = nullptr;

namespace {

using rtl::Variant;

std::unique_ptr<db::TQuery> NovaQuery(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// The query is closed before the value changes, so that Open runs the statement again with the new
// key instead of keeping the old rows.
void Reabre(db::TQuery& q, const char* parametro, const Variant& valor) {
    q.Close();
    q.ParamByName(parametro).SetValue(valor);
    q.Open();
}

// Frees a form through the application when the scope ends, also when an exception leaves it. Use
// one guard per form: a copy would free the same form twice.
template <class T>
struct Liberacao {
    T* form = nullptr;
    ~Liberacao() {
        if (form) ui::Application().FreeComponent(*form);
    }
};

}  // namespace

TF_AprovacaoTituloPagarDetalhe::TF_AprovacaoTituloPagarDetalhe() {
    SetCaption("Detalhes da Devolução");
    F_AprovacaoTituloPagarDetalhe = this;
    // The sub-select with MAX keeps one row per title even when several orders are linked: orders
    // 10 and 12 give 12, and no link gives NULL. The same MAX feeds NOTAS_PEDIDO, so the note text
    // and the order shown belong together. The LEFT JOIN keeps a title whose representative has no
    // record.
    Q_Detalhes = NovaQuery(
        "Q_Detalhes",
        "SELECT /*PRG #5122*/ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO,\n"
        "       (SELECT MAX(R.SEQUENCIAL_PEDIDO) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) SEQUENCIAL_PEDIDO,\n"
        "       TO_CHAR(T.CODIGO_REPRESENTANTE, '00000000') || ' - ' || RE.RAZAO_SOCIAL REPRESENTANTE,\n"
        "       SUBSTR(KORVA_VEN.NOTAS_PEDIDO((SELECT MAX(R.SEQUENCIAL_PEDIDO) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)), 1, 100) NOTA_SAIDA\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  LEFT JOIN KORVA_FIN.REPRESENTANTE RE ON RE.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber");
    // Instructions without a matching remittance or return still appear thanks to the LEFT JOINs,
    // but one whose code is not in INSTRUCAO_COBRANCA is dropped. OBSERVACAO_MOSTRAR is the first
    // 250 characters, for the grid; the full text stays in OBSERVACAO.
    Q_Instrucao = NovaQuery(
        "Q_Instrucao",
        "SELECT /*PRG #5122*/ I.DATA, I.CODIGO_INSTRUCAO_COBRANCA, I.USUARIO, I.COMPLEMENTO, I.SEQUENCIAL_INSTRUCAO_RECEBER,\n"
        "       I.SEQUENCIAL_TITULO_RECEBER, I.USUARIO_CRIACAO USERNAME, C.DESCRICAO, RM.NUMERO_REMESSA,\n"
        "       RM.DATA_REMESSA, RT.DATA_RETORNO, I.SEQUENCIAL_RETORNO, SUBSTR(I.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, I.OBSERVACAO\n"
        "  FROM KORVA_FIN.INSTRUCAO_TITULO I\n"
        "  JOIN KORVA_FIN.INSTRUCAO_COBRANCA C ON C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA\n"
        "  LEFT JOIN KORVA_FIN.REMESSA RM ON RM.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA\n"
        "  LEFT JOIN KORVA_FIN.RETORNO RT ON RT.SEQUENCIAL_RETORNO = I.SEQUENCIAL_RETORNO\n"
        " WHERE I.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber\n"
        " ORDER BY I.DATA");
    // Only items with a non-zero discount are listed. DESCONTO_TOTAL repeats the total on each
    // row: discounts of 10 and 5 give 15 on both. "Desc. Comissão" is summed for the whole order,
    // so it repeats too and must not be added up over the rows. Entries with no kind, or a kind
    // with no operation, count as 'D'.
    Q_Comissao = NovaQuery(
        "Q_Comissao",
        "SELECT /*PRG #5122*/ P.DESCRICAO \"Produto\", I.QUANTIDADE_DEVOLVIDA \"Qtd Devolvida\", I.DESCONTO \"Desconto\",\n"
        "       SUM(I.DESCONTO) OVER () DESCONTO_TOTAL, M.DESCRICAO \"Motivo\",\n"
        "       NVL((SELECT SUM(C.VALOR) FROM KORVA_FIN.CONTA_CORRENTE_AGENTE C\n"
        "             LEFT JOIN KORVA_FIN.ESPECIE_COMISSAO E ON E.ID_ESPECIE_COMISSAO = C.ID_ESPECIE_COMISSAO\n"
        "            WHERE C.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO AND NVL(E.OPERACAO, 'D') = 'D'), 0) \"Desc. Comissão\",\n"
        "       DECODE(I.TIPO_DEVOLUCAO, 'D', 'Devolução', 'B', 'Bonificação', 'Q', 'Quebra de Peso', 'R',\n"
        "              'Refaturamento') TIPO\n"
        "  FROM KORVA_VEN.ITEM_PEDIDO I\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = I.CODIGO_MOTIVO_DEVOLUCAO\n"
        " WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido AND NVL(I.DESCONTO, 0) <> 0");
    // Runs at each open, so the formats are set again after every Reabre. The names must match the
    // quoted aliases in the statement, accents and spaces included.
    Q_Comissao->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"Qtd Devolvida", "Desconto", "Desc. Comissão"}) d.FieldByName(c).SetDisplayFormat("##,###,##0.00");
    };
    // Entries of type 'D' are reversals and the rest, NULL included, show as 'C'. NVL is needed
    // because NULL <> 'D' is not true in SQL and would drop those entries from the sums. With
    // VALOR 100 of no type and 30 of type 'D', VALOR_COMISSAO is 100 and EXTORNO_COMISSAO is 30,
    // on both rows.
    Q_ContaCorrente = NovaQuery(
        "Q_ContaCorrente",
        "SELECT /*PRG #5122*/ C.*, DECODE(C.TIPO_LIBERACAO, 'D', 'D', 'C') TIPO,\n"
        "       SUM(CASE WHEN NVL(C.TIPO_LIBERACAO, 'C') <> 'D' THEN C.VALOR_BASE ELSE 0 END) OVER () VALOR_PEDIDO,\n"
        "       SUM(CASE WHEN NVL(C.TIPO_LIBERACAO, 'C') <> 'D' THEN C.VALOR ELSE 0 END) OVER () VALOR_COMISSAO,\n"
        "       SUM(CASE WHEN C.TIPO_LIBERACAO = 'D' THEN C.VALOR ELSE 0 END) OVER () EXTORNO_COMISSAO\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE_AGENTE C\n"
        " WHERE C.SEQUENCIAL_PEDIDO = :sequencial_pedido");
    Q_ContaCorrente->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_PEDIDO", "VALOR_COMISSAO", "EXTORNO_COMISSAO"})
            d.FieldByName(c).SetDisplayFormat("##,###,##0.00");
    };
    // The sources must exist before the edits and grids below, which take their raw pointers.
    DS_Detalhes = std::make_unique<db::TDataSource>(Q_Detalhes.get());
    DS_Instrucao = std::make_unique<db::TDataSource>(Q_Instrucao.get());
    DS_Comissao = std::make_unique<db::TDataSource>(Q_Comissao.get());
    DS_ContaCorrente = std::make_unique<db::TDataSource>(Q_ContaCorrente.get());

    // The inherited detail and print buttons are reused here: one opens the title, the other opens
    // the order.
    b_detalhe->SetCaption("&Título Receber");
    b_imprime->SetCaption("&Pedido");
    b_detalhe->OnClick = [this](ui::TObject*) { b_detalheClick(); };
    b_imprime->OnClick = [this](ui::TObject*) { b_imprimeClick(); };
    auto edit = [this](const char* nome, const char* campo, db::TDataSource* fonte) {
        ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(*this, nome, this);
        e.SetDataField(campo);
        e.SetDataSource(fonte);
        e.SetReadOnly(true);
        return &e;
    };
    dbPedido = edit("dbPedido", "SEQUENCIAL_PEDIDO", DS_Detalhes.get());
    dbNotaFiscal = edit("dbNotaFiscal", "NOTA_SAIDA", DS_Detalhes.get());
    dbTitulo = edit("dbTitulo", "NUMERO_TITULO", DS_Detalhes.get());
    dbAgente = edit("dbAgente", "REPRESENTANTE", DS_Detalhes.get());
    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    tsInstrucoes = &ui::CreateTabSheet(*this, "tsInstrucoes", *PageControl1, "Instruções");
    tsItens = &ui::CreateTabSheet(*this, "tsItens", *PageControl1, "Itens Devolvidos");
    tsContaCorrente = &ui::CreateTabSheet(*this, "tsContaCorrente", *PageControl1, "Conta Corrente");
    auto grade = [this](const char* nome, ui::TTabSheet* pagina, db::TDataSource* fonte,
                        std::initializer_list<std::pair<const char*, const char*>> colunas) {
        ui::TDBGrid& g = ui::CreateControl<ui::TDBGrid>(*this, nome, pagina);
        g.SetDataSource(fonte);
        g.SetReadOnly(true);
        for (const auto& [campo, titulo] : colunas) g.AddColumn(campo, titulo);
        return &g;
    };
    grdInstrucao = grade("grdInstrucao", tsInstrucoes, DS_Instrucao.get(),
                         {{"DATA", "Data"}, {"USUARIO", "Usuário"}, {"DESCRICAO", "Descrição"}, {"COMPLEMENTO", "Complemento"},
                          {"OBSERVACAO_MOSTRAR", "Observação"}});
    grdItens = grade("grdItens", tsItens, DS_Comissao.get(),
                     {{"Produto", "Produto"}, {"Qtd Devolvida", "Qtde Devolvida"}, {"Desconto", "Desconto"},
                      {"Motivo", "Motivo"}, {"TIPO", "Tipo"}});
    grdContaCorrente = grade("grdContaCorrente", tsContaCorrente, DS_ContaCorrente.get(),
                             {{"TIPO", "Tipo"}, {"DATA_CRIACAO", "Data Criação"}, {"USUARIO", "Usuário"}, {"DATA", "Liberação"},
                              {"DOCUMENTO", "Documento"}, {"VALOR", "Comissão"}, {"VALOR_BASE", "Valor Base"},
                              {"ALIQUOTA_COMISSAO", "Alíquota"}});
    // These totals repeat on each row, so the edits show the same figures whichever grid row is
    // current.
    dbValorPedido = edit("dbValorPedido", "VALOR_PEDIDO", DS_ContaCorrente.get());
    dbValorComissao = edit("dbValorComissao", "VALOR_COMISSAO", DS_ContaCorrente.get());
    dbExtornoComissao = edit("dbExtornoComissao", "EXTORNO_COMISSAO", DS_ContaCorrente.get());
    auto& menu = ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    TituloReceber1 = &menu.AddItem(*this, "TituloReceber1", "Título Receber", ui::ShortCut('T', ui::ssCtrl));
    TituloReceber1->OnClick = [this](ui::TObject*) { b_detalheClick(); };
    for (ui::TDBGrid* g : {grdInstrucao, grdItens, grdContaCorrente}) g->SetPopupMenu(&menu);
}

// The data sources are members, destroyed before the base form, so the controls are detached first
// and keep no pointer to a source that is gone. The global is cleared only while it still points
// to this form, since a later instance may have replaced it.
TF_AprovacaoTituloPagarDetalhe::~TF_AprovacaoTituloPagarDetalhe() {
    for (ui::TDBGrid* g : {grdInstrucao, grdItens, grdContaCorrente}) g->SetDataSource(nullptr);
    for (ui::TDBEdit* e : {dbPedido, dbNotaFiscal, dbTitulo, dbAgente, dbValorPedido, dbValorComissao, dbExtornoComissao})
        e->SetDataSource(nullptr);
    if (F_AprovacaoTituloPagarDetalhe == this) F_AprovacaoTituloPagarDetalhe = nullptr;
}

void TF_AprovacaoTituloPagarDetalhe::AbreTitulo(const Variant& Titulo) {
    Reabre(*Q_Detalhes, "sequencial_titulo_receber", Titulo);
    Reabre(*Q_Instrucao, "sequencial_titulo_receber", Titulo);
}

// A NULL order leaves both queries open but empty, as an equality test with NULL matches no row.
void TF_AprovacaoTituloPagarDetalhe::AbrePedido(const Variant& Pedido) {
    Reabre(*Q_Comissao, "sequencial_pedido", Pedido);
    Reabre(*Q_ContaCorrente, "sequencial_pedido", Pedido);
}

void TF_AprovacaoTituloPagarDetalhe::FormShow(ui::TObject* Sender) {
    TF_Consult_Form::FormShow(Sender);
    if (titulo_historico) {
        if (!hostscreens::F_Historico_Cliente_Detalhe) throw rtl::Exception("O histórico do cliente não está aberto.");
        AbreTitulo(hostscreens::F_Historico_Cliente_Detalhe->Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
        // In this mode the order comes from the order entry screen, not from the title; without
        // that screen or its table the two order queries are not reopened.
        if (F_DevolucaoDigitacaoPedido && F_DevolucaoDigitacaoPedido->MainTable)
            AbrePedido(F_DevolucaoDigitacaoPedido->MainTable->FieldByName("SEQUENCIAL_PEDIDO").Value());
    } else {
        if (!hostscreens::F_AprovacaoTituloPagar) throw rtl::Exception("A aprovação de títulos a pagar não está aberta.");
        Reabre(*Q_Detalhes, "sequencial_titulo_receber",
               hostscreens::F_AprovacaoTituloPagar->Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
        // Q_Detalhes must already be open here: its row supplies the title key for the
        // instructions and the order key for AbrePedido.
        Reabre(*Q_Instrucao, "sequencial_titulo_receber", Q_Detalhes->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
        AbrePedido(Q_Detalhes->FieldByName("SEQUENCIAL_PEDIDO").Value());
    }
    PageControl1->SetActivePage(tsInstrucoes);
    b_imprime->SetEnabled(!titulo_historico);
}

void TF_AprovacaoTituloPagarDetalhe::b_detalheClick() {
    if (!titulo_historico) {
        if (!hostscreens::F_AprovacaoTituloPagar) throw rtl::Exception("A aprovação de títulos a pagar não está aberta.");
        // The approval screen's timer is switched off before the title opens, and this handler
        // does not switch it on again.
        hostscreens::F_AprovacaoTituloPagar->Timer1.Enabled = false;
        AbreTituloReceberAprovacao(*hostscreens::F_AprovacaoTituloPagar);
        return;
    }
    if (!hostscreens::F_Historico_Cliente_Detalhe) throw rtl::Exception("O histórico do cliente não está aberto.");
    const Variant empresa = EmpresaAtual();
    // With no current company, 0 is passed as the company number.
    AbreTituloSomenteLeitura(empresa.IsNullOrEmpty() ? 0 : static_cast<double>(empresa.AsInt64()),
                             hostscreens::F_Historico_Cliente_Detalhe->Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(),
                             true);
}

// The order is read from Q_Detalhes, so the form must have been shown first. The check repeats the
// button's own state, which keeps a direct call from opening an order in history mode.
void TF_AprovacaoTituloPagarDetalhe::b_imprimeClick() {
    if (titulo_historico || !b_imprime->Enabled()) return;
    // the wizard is only the order record's owner here: it is not shown
    Liberacao<TF_DevolucaoMercadoriaAssistente> assistente{
        &ui::Application().CreateForm<TF_DevolucaoMercadoriaAssistente>("F_DevolucaoMercadoriaAssistente")};
    F_DevolucaoMercadoriaAssistente = assistente.form;
    // Declared after the wizard's guard and so freed before it, because this screen works on the
    // wizard's Q_Pedido. Both forms are gone once the method returns, so nothing may hold on to
    // them.
    Liberacao<TF_DevolucaoDigitacaoPedido> tela{
        &ui::Application().CreateForm<TF_DevolucaoDigitacaoPedido>("F_DevolucaoDigitacaoPedido")};
    db::TQuery& p = *assistente.form->Q_Pedido;
    p.Close();
    p.ParamByName("SEQUENCIAL_PEDIDO").SetValue(Q_Detalhes->FieldByName("SEQUENCIAL_PEDIDO").Value());
    p.Open();
    // The exit button is enabled after the general disabling, which could otherwise leave the user
    // without a way out of the read-only screen.
    HabilitaControles(*tela.form, false);
    tela.form->B_Sair->SetEnabled(true);
    tela.form->AlteraRegistro(p);
}
