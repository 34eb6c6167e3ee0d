/*
 * Builds and drives the form that edits one invoice of an export order. The edits and radio groups
 * are bound to the invoice row reached through DS_Invoice, while the totals and the order data
 * come from two read queries owned by the form. The contract, expense and history pages are
 * separate objects which call back into the form for the invoice id, the order's fields, the
 * parameters, saving and refreshing. FormShow opens the data and sets what may be edited, the exit
 * handlers complete descriptions from typed codes, and B_SairClick posts pending changes. The flag
 * mostrando_ ties these together: the radio group handlers do nothing until FormShow has set it.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoice.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoice.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceContrato.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceDespesas.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceHistorico.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

using forms::Consulta;

// The null and empty test comes first, so AsFloat is asked of a filled value alone. The exit
// handlers use this to leave code 0 out of the active check.
bool Zero(const Variant& v) { return v.IsNullOrEmpty() || v.AsFloat() == 0; }

// The mode as a condition of a look-up; only the three known letters reach the SQL.
std::string CondicaoModo(const std::string& coluna, const std::string& modo) {
    // For column MODO_TRANSPORTE and mode A the result is MODO_TRANSPORTE = 'A'. A blank or
    // unknown mode gives an empty string, and callers then have to leave out the WHERE as well,
    // which makes the look-up cover every mode.
    if (modo != "M" && modo != "A" && modo != "R") return {};
    return coluna + " = '" + modo + "'";
}

}  // namespace

// The form keeps ds by reference, so the data source must outlive it. The order of the body
// matters: the queries and their sources exist before the controls that point at them, and the
// three page objects are mounted before their grid and handlers are wired at the end.
TF_OrdemVendaExportacaoDetalheInvoice::TF_OrdemVendaExportacaoDetalheInvoice(db::TDataSource& ds) : DS_Invoice(ds) {
    SetCaption("Detalhes Invoice");
    // the totals as the database gives them (null-safe), shown with two decimals
    Q_Total = Consulta("Q_Total",
                       "SELECT NVL(:A, 0) VALOR_ADIANTAMENTO, NVL(:V, 0) - NVL(:A, 0) VALOR_LIQUIDO,\n"
                       "  (NVL(:V, 0) - NVL(:A, 0)) * NVL(:P, 0) / 100 VALOR_COMISSAO,\n"
                       "  (NVL(:V, 0) - NVL(:A, 0)) - (NVL(:V, 0) - NVL(:A, 0)) * NVL(:P, 0) / 100 VALOR_TOTAL,\n"
                       "  (NVL(:V, 0) - NVL(:A, 0)) - (NVL(:V, 0) - NVL(:A, 0)) * NVL(:P, 0) / 100 - NVL(:S, 0) VALOR_SALDO\n"
                       "FROM DUAL");
    // The format is set again after each open, since AtualizaTotais closes and reopens this query
    // whenever the sums change. It applies to every column, so a column added to the SELECT is
    // shown as money too.
    Q_Total->AfterOpen = [](db::TDataSet& d) {
        for (int i = 0; i < d.FieldCount(); ++i) d.Fields()[i].SetDisplayFormat(",0.00");
    };
    DS_Total = std::make_unique<db::TDataSource>(Q_Total.get());
    Q_OrdemVenda = Consulta("Q_OrdemVenda",
                            "SELECT O.ID_ORDEM_VENDA, O.DESCRICAO, O.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA,\n"
                            "  O.NUMERO_REFERENCIA_FRIGORIFICO, O.NUMERO_REFERENCIA_CLIENTE, O.SHIPPING_MARKS\n"
                            "FROM KORVA_VEN.ORDEM_VENDA O LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
                            "WHERE O.ID_ORDEM_VENDA = :id_ordem_venda");
    DS_OrdemVenda = std::make_unique<db::TDataSource>(Q_OrdemVenda.get());

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [&](const char* nome, const char* caption) { return &ui::CreateTabSheet(*this, nome, *PageControl1, caption); };
    TabSheet1 = aba("TabSheet1", "Geral");
    TabSheet2 = aba("TabSheet2", "Comissão");
    TabSheet5 = aba("TabSheet5", "Contrato de Câmbio");
    TS_EnvioDocumentos = aba("TS_EnvioDocumentos", "Envio de Documentos");
    TabSheet3 = aba("TabSheet3", "Histórico");
    tbPedidosGerados = aba("tbPedidosGerados", "Pedidos Gerados");
    TabSheet4 = aba("TabSheet4", "Despesas");

    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(texto);
        return &l;
    };
    // A null caption skips the label. The fields whose label depends on the transport mode use
    // this: their label is made separately with rotulo and its pointer kept, so that
    // atualiza_labels can rename or hide it.
    auto edit = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetDataSource(&DS_Invoice);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    auto data = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBDateEdit>(*this, nome, pai);
        e.SetDataSource(&DS_Invoice);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    auto texto = [&](ui::TWinControl* pai, const std::string& nome, db::TDataSource* fonte, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(fonte);
        t.SetDataField(campo);
        return &t;
    };
    // one family of look-ups: the button focuses the edit, the search stores the code, the exit runs
    auto pesquisa = [&](ui::TWinControl* pai, ui::TDBEdit* e, const char* nome, const char* campo,
                        std::function<std::string()> sql) {
        // The SQL comes as a function and is built at each click, so the search follows the
        // transport mode the row holds at that moment. The exit handler is also looked up at click
        // time, which is why it may be assigned to the edit after this call.
        auto& b = ui::CreateSpeedButton(*this, nome, pai, "Pesquisar", [this, e, campo, sql](ui::TObject*) {
            if (e->CanFocus()) e->SetFocus();
            const Variant v = F_PesquisaGlobal5->Open(sql(), 1, 2, 3, pgStyle::pgWordSearch, "");
            // A search closed without a choice leaves the row untouched and does not put it in
            // edit.
            if (v.IsNullOrEmpty()) return;
            // A row in browse state must enter edit before the field can be written. A row being
            // inserted or already edited keeps its state, so a new invoice is still an insert when
            // it is saved.
            if (Invoice().State() == db::dsBrowse) Invoice().Edit();
            Campo(campo).SetValue(v);
            // Writing the field from code does not leave the edit, so the exit is run by hand.
            // Without it the new code would stand beside the description of the old one.
            if (e->OnExit) e->OnExit(e);
        });
        // F3 does what the button does, and respects its enabled state: a port that FormShow has
        // locked cannot be changed from the keyboard search either.
        e->OnKeyDown = [&b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == ui::VK_F3 && b.Enabled()) b.Click();
        };
        return &b;
    };
    // an exit: the description by code (nothing when the code is null)
    auto descricao = [this](ui::TDBEdit* e, const char* campo, const char* destino, const char* tabela,
                            const char* coluna, const char* chave, const char* colunaModo) {
        // The names are captured as pointers by value, so they must be string literals or
        // otherwise outlive the form. Outside edit or insert nothing is looked up, because the
        // description is itself a field of the row and could not be written.
        e->OnExit = [=, this](ui::TObject*) {
            const Variant codigo = Campo(campo).AsVariant();
            if (codigo.IsNullOrEmpty() || !Editando()) return;
            // The mode is added to the key, so a port code belonging to another mode is not
            // matched. A null colunaModo means the table has no such column, and the test also
            // keeps a null pointer from being turned into a string.
            const std::string condicao = colunaModo ? CondicaoModo(colunaModo, Campo("MODO_TRANSPORTE").AsString()) : "";
            Campo(destino).SetValue(BuscaValorCampo(tabela, coluna, chave, condicao, codigo));
        };
    };

    ui::TWinControl* g = TabSheet1;
    cxDBRadioGroup1 = &ui::CreateControl<ui::TDBRadioGroup>(*this, "cxDBRadioGroup1", g);
    cxDBRadioGroup1->SetCaption("Modo de Transporte");
    cxDBRadioGroup1->Items().SetText("Marítimo\nAéreo\nRodoviário");
    // The values pair with the captions above by position. cxDBRadioGroup1Click repeats this order
    // when it turns the index into a letter, so a new or moved mode must be changed in both
    // places.
    cxDBRadioGroup1->Values.SetText("M\nA\nR");
    cxDBRadioGroup1->SetDataSource(&DS_Invoice);
    cxDBRadioGroup1->SetDataField("MODO_TRANSPORTE");
    cxDBRadioGroup1->OnClick = [this](ui::TObject* s) { cxDBRadioGroup1Click(s); };
    edit(g, "edtNumeroReserva", "No. Reserva", "NUMERO_RESERVA");
    lblNavio = rotulo(g, "lblNavio", "Navio");
    edit(g, "edtNomeNavio", nullptr, "NOME_NAVIO");
    lblNumeroBL = rotulo(g, "lblNumeroBL", "Número BL");
    edit(g, "edtNumeroBL", nullptr, "NUMERO_BL");
    lblDataBL = rotulo(g, "lblDataBL", "Data BL");
    data(g, "edtDataBL", nullptr, "DATA_BL");
    lblDeadLineCarga = rotulo(g, "lblDeadLineCarga", "Dead Line Carga");
    edtDeadLineCarga = edit(g, "edtDeadLineCarga", nullptr, "DEAD_LINE_CARGA");
    data(g, "edtExpectativaSaida", "Expectativa Saída", "DATA_EXPECTATIVA_SAIDA");
    data(g, "edtExpectativaChegada", "Expectativa Chegada", "DATA_EXPECTATIVA_CHEGADA");
    lblCompanhia = rotulo(g, "lblCompanhia", "Companhia Marítima");
    edtCompanhia = edit(g, "edtCompanhia", nullptr, "ID_COMPANHIA_TRANSPORTE");
    SpeedButton1 = pesquisa(g, edtCompanhia, "SpeedButton1", "ID_COMPANHIA_TRANSPORTE", [this] {
        return "/*PROG# 7309*/ SELECT ID_COMPANHIA_TRANSPORTE \"Código\", DESCRICAO \"Companhia de Transporte\"\n"
               "  FROM KORVA_VEN.COMPANHIA_TRANSPORTE" +
               std::string(CondicaoModo("MODO_TRANSPORTE", Campo("MODO_TRANSPORTE").AsString()).empty() ? "" : " WHERE ") +
               CondicaoModo("MODO_TRANSPORTE", Campo("MODO_TRANSPORTE").AsString());
    });
    descricao(edtCompanhia, "ID_COMPANHIA_TRANSPORTE", "COMPANHIA_TRANSPORTE", "KORVA_VEN.COMPANHIA_TRANSPORTE", "DESCRICAO",
              "ID_COMPANHIA_TRANSPORTE", "MODO_TRANSPORTE");
    texto(g, "txtCompanhia", &DS_Invoice, "COMPANHIA_TRANSPORTE");
    // Shared by the origin and destination buttons. With mode R the text ends in WHERE
    // MODO_TRANSPORTE = 'R'; without a known mode the WHERE is dropped and ports of every mode are
    // listed.
    auto portos = [this] {
        const std::string c = CondicaoModo("MODO_TRANSPORTE", Campo("MODO_TRANSPORTE").AsString());
        return "/*PROG# 7309*/ SELECT SEQUENCIAL_PORTO \"Código\", DESCRICAO \"Porto\" FROM KORVA_VEN.PORTO" +
               (c.empty() ? std::string() : " WHERE " + c);
    };
    lblPortoOrigem = rotulo(g, "lblPortoOrigem", "Porto Origem");
    edtPortoOrigem = edit(g, "edtPortoOrigem", nullptr, "PORTO_ORIGEM");
    SpeedButton2 = pesquisa(g, edtPortoOrigem, "SpeedButton2", "PORTO_ORIGEM", portos);
    descricao(edtPortoOrigem, "PORTO_ORIGEM", "DESC_PORTO_ORIGEM", "KORVA_VEN.PORTO", "DESCRICAO", "SEQUENCIAL_PORTO",
              "MODO_TRANSPORTE");
    texto(g, "txtPortoOrigem", &DS_Invoice, "DESC_PORTO_ORIGEM");
    lblPortoDestino = rotulo(g, "lblPortoDestino", "Porto Destino");
    edtPortoDestino = edit(g, "edtPortoDestino", nullptr, "PORTO_DESTINO");
    SpeedButton3 = pesquisa(g, edtPortoDestino, "SpeedButton3", "PORTO_DESTINO", portos);
    descricao(edtPortoDestino, "PORTO_DESTINO", "DESC_PORTO_DESTINO", "KORVA_VEN.PORTO", "DESCRICAO", "SEQUENCIAL_PORTO",
              "MODO_TRANSPORTE");
    texto(g, "txtPortoDestino", &DS_Invoice, "DESC_PORTO_DESTINO");
    edtNumeroInvoice = edit(g, "edtNumeroInvoice", "Invoice", "NUMERO_INVOICE");
    rotulo(g, "lbl_mmObservacao", "Observações");
    auto& obs = ui::CreateControl<ui::TDBMemo>(*this, "mmObservacao", g);
    obs.SetDataSource(&DS_Invoice);
    obs.SetDataField("OBSERVACAO");
    // an inactive forwarder or agent is refused at the exit
    auto ativa = [this](const char* tabela, const char* chave, const Variant& codigo, const char* mensagem) {
        if (!EntidadeDoCodigoAtiva(tabela, chave, codigo)) {
            ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    };
    edtDespachante = edit(g, "edtDespachante", "Despachante", "CODIGO_DESPACHANTE");
    b_despachante = pesquisa(g, edtDespachante, "b_despachante", "CODIGO_DESPACHANTE", [] {
        return std::string("/*PROG# 7309*/ SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\"\n"
                           "  FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE");
    });
    edtDespachante->OnExit = [this, ativa](ui::TObject*) {
        const Variant codigo = Campo("CODIGO_DESPACHANTE").AsVariant();
        if (codigo.IsNullOrEmpty() || !Editando()) return;
        const Variant nome = BuscaValorCampo("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", codigo);
        Campo("RAZAO_SOCIAL_DESPACHANTE").SetValue(nome);
        // Code 0 and a code without a name skip the active check, so the message about an inactive
        // record appears just for a record that was found.
        if (!Zero(codigo) && !nome.IsNullOrEmpty())
            ativa("KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", codigo,
                  "Atenção! Esse Despachante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    };
    texto(g, "txtDespachante", &DS_Invoice, "RAZAO_SOCIAL_DESPACHANTE");
    edtEmpresaFaturamento = edit(g, "edtEmpresaFaturamento", "Empresa Faturamento", "CODIGO_EMPRESA_FATURAMENTO");
    SpeedButton4 = pesquisa(g, edtEmpresaFaturamento, "SpeedButton4", "CODIGO_EMPRESA_FATURAMENTO", [] {
        return std::string("/*PROG# 7309*/ SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
                           "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY RAZAO_SOCIAL");
    });
    // Companies do not depend on the transport mode, hence the null mode column: the name is found
    // by the code alone.
    descricao(edtEmpresaFaturamento, "CODIGO_EMPRESA_FATURAMENTO", "DESC_EMPRESA_FATURAMENTO", "KORVA_FIS.EMPRESA",
              "RAZAO_SOCIAL", "CODIGO_EMPRESA", nullptr);
    texto(g, "txtEmpresaFaturamento", &DS_Invoice, "DESC_EMPRESA_FATURAMENTO");
    rotulo(g, "lblSituacao", "Situação Invoice");
    texto(g, "txtSituacao", &DS_Invoice, "DESCRICAO_SITUACAO");
    data(g, "edtDeadLineDraft", "Dead Line Draft", "DEAD_LINE_DRAFT");
    data(g, "edtEntregaDocumento", "Entrega Documento", "DATA_ENTREGA_DOCUMENTO");
    edit(g, "edtValorPrevisto", "Valor Previsto", "VALOR_PREVISTO");
    auto& declaracao = ui::CreateControl<ui::TGroupBox>(*this, "gbDeclaracao", g);
    declaracao.SetCaption("Declaração Exportação");
    edit(&declaracao, "edtNumeroDE", "Número DE", "NUMERO_DECLARACAO_EXP");
    data(&declaracao, "edtDataDE", "Data DE", "DATA_DECLARACAO_EXP");
    auto& tipoDE = ui::CreateControl<ui::TDBRadioGroup>(*this, "rgTipoExportacao", &declaracao);
    tipoDE.SetCaption("Tipo Exportação");
    tipoDE.Items().SetText("Declaração de Exportação\nDeclaração Simplificada de Exportação\nDeclaração Única de Exportação");
    // Stored by position: the first caption writes 0 and the third writes 2. Reordering the
    // captions without these values would change the meaning of invoices already stored.
    tipoDE.Values.SetText("0\n1\n2");
    tipoDE.SetDataSource(&DS_Invoice);
    tipoDE.SetDataField("TIPO_DECLARACAO_EXP");
    data(&declaracao, "edtDataAverbacao", "Data Averbação", "DATA_AVERBACAO_SD");
    edit(&declaracao, "edtNumeroRUC", "Número RUC", "NUMERO_RUC");
    auto& dadosOrdem = ui::CreateControl<ui::TGroupBox>(*this, "gbDadosOrdem", g);
    dadosOrdem.SetCaption("Dados da Ordem de Venda");
    for (const char* f : {"ID_ORDEM_VENDA", "DESCRICAO", "EMPRESA", "NUMERO_REFERENCIA_FRIGORIFICO",
                          "NUMERO_REFERENCIA_CLIENTE", "SHIPPING_MARKS"})
        texto(&dadosOrdem, std::string("txtOrdem_") + f, DS_OrdemVenda.get(), f);
    // The brackets are empty because the order is not known yet while the form is being built;
    // FormShow puts the currency sign between them.
    lblValorVenda = rotulo(g, "lblValorVenda", "Valor ()");
    texto(g, "txtValorMoedaVenda", &DS_Invoice, "VALOR_MOEDA_VENDA");
    rotulo(g, "lblFrete", "Frete");
    texto(g, "txtValorFrete", &DS_Invoice, "VALOR_FRETE");
    // These five read the totals query and not the invoice row. They are therefore display values
    // that change when AtualizaTotais reopens the query, and each name must match a column alias
    // of its SELECT.
    for (auto [campo, caption] : {std::pair{"VALOR_ADIANTAMENTO", "Adiantamento"}, {"VALOR_LIQUIDO", "Valor Líquido"},
                                  {"VALOR_COMISSAO", "Comissão"}, {"VALOR_TOTAL", "Valor Total"},
                                  {"VALOR_SALDO", "Saldo a Aplicar"}}) {
        rotulo(g, std::string("lbl_") + campo, caption);
        texto(g, std::string("txt_") + campo, DS_Total.get(), campo);
    }

    ui::TWinControl* c = TabSheet2;
    edtAgente = edit(c, "edtAgente", "Comag", "CODIGO_AGENTE");
    b_agente_comissao = pesquisa(c, edtAgente, "b_agente_comissao", "CODIGO_AGENTE", [] {
        return std::string("/*PRG# 7313*/ SELECT R.CODIGO_REPRESENTANTE \"Código\", R.RAZAO_SOCIAL \"Razão Social\"\n"
                           "  FROM KORVA_FIN.REPRESENTANTE R JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                           " ORDER BY R.RAZAO_SOCIAL");
    });
    edtAgente->OnExit = [this, ativa](ui::TObject*) {
        const Variant codigo = Campo("CODIGO_AGENTE").AsVariant();
        if (codigo.IsNullOrEmpty() || !Editando()) return;
        const Variant nome = BuscaValorCampo("KORVA_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE", "", codigo);
        Campo("RAZAO_SOCIAL").SetValue(nome);
        if (!Zero(codigo) && !nome.IsNullOrEmpty())
            ativa("KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", codigo,
                  "Atenção! Esse Comag encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    };
    texto(c, "txtAgente", &DS_Invoice, "RAZAO_SOCIAL");
    edtPercentualComissao = edit(c, "edtPercentualComissao", "Percentual", "PERCENTUAL_COMISSAO");
    rotulo(c, "lbl_mmDadosBancoComissao", "Dados Bancários");
    mmDadosBancoComissao = &ui::CreateControl<ui::TDBMemo>(*this, "mmDadosBancoComissao", c);
    mmDadosBancoComissao->SetDataSource(&DS_Invoice);
    mmDadosBancoComissao->SetDataField("DADOS_BANCO_COMISSAO");
    rgTipoComissao = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgTipoComissao", c);
    rgTipoComissao->SetCaption("Tipo");
    rgTipoComissao->Items().SetText(
        "Conta Gráfica\nRemeter\nSem Comissão\nPago em Território Nacional\nDeduzido da Fatura");
    // The letter S is at index 2, counted from 0, and rgTipoComissaoClick tests that index to
    // recognise an invoice without commission. Inserting a type before it would break the test.
    rgTipoComissao->Values.SetText("G\nR\nS\nP\nD");
    rgTipoComissao->SetDataSource(&DS_Invoice);
    rgTipoComissao->SetDataField("TIPO_COMISSAO");
    rgTipoComissao->OnClick = [this](ui::TObject* s) { rgTipoComissaoClick(s); };
    PaginaContrato = std::make_unique<TPaginaContratoCambioInvoice>();
    TPaginaContratoCambioInvoice& pc = *PaginaContrato;
    // With the invoice dataset closed the id is an empty Variant, so the pages can ask for it at
    // any time. The expense and history pages receive copies of this same function.
    pc.IdInvoice = [this] { return Invoice().Active() ? Campo("ID_INVOICE").AsVariant() : Variant(); };
    // The wrapper reads the form's Ordem at each call. The order editor can assign Ordem only
    // after this constructor has run, so a direct copy here would keep the default, which answers
    // with an empty value. ParametroExportacao is wrapped for the same reason.
    pc.Ordem = [this](const char* campo) { return Ordem(campo); };
    pc.ParametroExportacao = [this](const char* coluna) { return ParametroExportacao(coluna); };
    // The balance comes from the last opening of the totals query, so it is as fresh as the last
    // AtualizaTotais. Before the first opening it is 0.
    pc.SaldoInvoice = [this] {
        return Q_Total->Active() && !Q_Total->IsEmpty() ? Q_Total->FieldByName("VALOR_SALDO").AsFloat() : 0.0;
    };
    pc.InvoiceNova = [this] { return Invoice().State() == db::dsInsert; };
    pc.GravaInvoice = [this] { GravaEmEdicao(); };
    pc.AtualizaTotais = [this] { AtualizaTotais(); };
    pc.Monta(*this, *TabSheet5);
    PaginaDespesas = std::make_unique<TPaginaDespesasInvoice>();
    TPaginaDespesasInvoice& pd = *PaginaDespesas;
    pd.IdInvoice = pc.IdInvoice;
    pd.Ordem = pc.Ordem;
    pd.ParametroExportacao = pc.ParametroExportacao;
    pd.NomeEmpresa = [this] {
        const Variant nome =
            BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Ordem("CODIGO_EMPRESA"));
        return nome.IsNullOrEmpty() ? std::string() : nome.AsString();
    };
    pd.AtualizaSituacaoInvoice = [this] { AtualizaSituacaoInvoice(); };
    pd.Monta(*this, *TabSheet4);
    PaginaHistorico = std::make_unique<TPaginaHistoricoInvoice>();
    TPaginaHistoricoInvoice& ph = *PaginaHistorico;
    ph.IdInvoice = pc.IdInvoice;
    ph.ParametroExportacao = pc.ParametroExportacao;
    ph.GravaInvoice = [this] { GravaEmEdicao(); };
    // Closing goes through the exit button, so the history page leaves the form the same way as
    // the clerk does.
    ph.FechaEditor = [this] { B_Sair->Click(); };
    ph.AtualizaSituacaoInvoice = [this] { AtualizaSituacaoInvoice(); };
    ph.Monta(*this, *TS_EnvioDocumentos, *TabSheet3, DS_Invoice);
    ph.MontaPedidosGerados(*this, *tbPedidosGerados);
    Adiciona1->OnClick = [this](ui::TObject* s) { PaginaHistorico->b_adicionaClick(s); };
    Exclui1->OnClick = [this](ui::TObject* s) { PaginaHistorico->b_excluiClick(s); };
    Modifica1->SetVisible(false);
    PaginaHistorico->cxGrid1DBTableView1->SetPopupMenu(PopupMenu2);
    PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };
    // Replaces the defaults of the header, which return 0, so AtualizaTotais adds up what the
    // contract page holds.
    SomaAdiantamentos = [this] { return PaginaContrato->SomaAdiantamentos(); };
    SomaAplicacoes = [this] { return PaginaContrato->SomaAplicacoes(); };
    FirstTabField = edtNumeroInvoice;
}

// Defined here and not in the header, which merely declares the three page classes: unique_ptr
// needs their full definitions to destroy them.
TF_OrdemVendaExportacaoDetalheInvoice::~TF_OrdemVendaExportacaoDetalheInvoice() = default;

// Sets each control from the two flags on every call, enabling as well as disabling, so it can be
// called again when the permissions change. Disabling the first two tab sheets covers the controls
// placed on them, which are not listed one by one. The page objects must already be mounted, as
// they are once the constructor has ended.
void TF_OrdemVendaExportacaoDetalheInvoice::HabilitaEdicaoOSGT(bool EditaInvoice, bool EditaContrato) {
    TPaginaDespesasInvoice& d = *PaginaDespesas;
    TPaginaHistoricoInvoice& h = *PaginaHistorico;
    TPaginaContratoCambioInvoice& c = *PaginaContrato;
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{
             B_Novo, B_Grava, TabSheet1, TabSheet2, d.btnInserirDespesasPrevisao, d.btnExcluirDespesasPrevisao,
             h.b_adiciona, h.b_exclui, h.b_Add_Documento, h.b_exl_Documento})
        x->SetEnabled(EditaInvoice);
    Novo1->SetEnabled(EditaInvoice);
    Grava1->SetEnabled(EditaInvoice);
    for (ui::TPopupMenu* m : {PopupMenu2, c.PopupMenuAplicacao})
        for (int i = 0; i < m->Items().Count(); ++i) m->Items().Items(i)->SetEnabled(EditaInvoice);
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{c.btnIncluirAdiantamentoContrato, c.btnExcluirAdiantamentoContrato,
                                                                c.btnIncluirAplicacoesContrato, c.btnExcluirAplicacoesContrato})
        x->SetEnabled(EditaContrato);
}

// Outside edit or insert there is nothing to save, and the call leaves the row in its state.
// Altera has to come after Grava because saving posts the row, and the clerk should be able to go
// on typing.
void TF_OrdemVendaExportacaoDetalheInvoice::GravaEmEdicao() {
    if (!Editando()) return;
    Grava();
    Altera();
}

void TF_OrdemVendaExportacaoDetalheInvoice::AbreMovimentoContratoCambio(int Modo, int Adiantamento, db::TQuery& Dataset) {
    PaginaContrato->AbreMovimentoContratoCambio(Modo, Adiantamento, Dataset);
}

// DS_Invoice must have a dataset whenever this is used, since the pointer is dereferenced without
// a test. AtualizaSituacaoInvoice checks the pointer itself before calling.
db::TDataSet& TF_OrdemVendaExportacaoDetalheInvoice::Invoice() { return *DS_Invoice.DataSet(); }

db::TField& TF_OrdemVendaExportacaoDetalheInvoice::Campo(const char* nome) { return Invoice().FieldByName(nome); }

bool TF_OrdemVendaExportacaoDetalheInvoice::Editando() {
    return Invoice().State() == db::dsEdit || Invoice().State() == db::dsInsert;
}

// Mode A gives airline and airport captions, mode R carrier and loading place. Everything else, a
// null mode included, falls back to the sea captions.
void TF_OrdemVendaExportacaoDetalheInvoice::atualiza_labels() {
    const std::string modo = Campo("MODO_TRANSPORTE").AsString();
    struct Legendas {
        const char *companhia, *origem, *destino;
    };
    const Legendas l = modo == "A"   ? Legendas{"Companhia Aérea", "Aeroporto Origem", "Aeroporto Destino"}
                       : modo == "R" ? Legendas{"Transportadora", "Local Embarque", "Local Desembarque"}
                                     : Legendas{"Companhia Marítima", "Porto Origem", "Porto Destino"};
    lblCompanhia->SetCaption(l.companhia);
    lblPortoOrigem->SetCaption(l.origem);
    lblPortoDestino->SetCaption(l.destino);
    // vessel, BL and the dead line follow the captions of the invoice list
    const LegendasModoTransporte g = LegendasDoModo(modo == "A" || modo == "R" ? modo : "M");
    lblNavio->SetCaption(g.navio);
    lblNumeroBL->SetCaption(g.numeroBl);
    lblDataBL->SetCaption(g.dataBl);
    lblDeadLineCarga->SetVisible(g.deadLineVisivel);
    edtDeadLineCarga->SetVisible(g.deadLineVisivel);
}

// Ignores a change of the radio group made while the form is still loading or already closing,
// when mostrando_ is false, so that showing an invoice does not alter its row. The letter and its
// description are written together to keep the two fields in step, and the labels follow from the
// field just written.
void TF_OrdemVendaExportacaoDetalheInvoice::cxDBRadioGroup1Click(ui::TObject*) {
    if (!mostrando_ || !Editando()) return;
    const int i = cxDBRadioGroup1->ItemIndex();
    const char* modo = i == 0 ? "M" : i == 1 ? "A" : "R";
    Campo("MODO_TRANSPORTE").SetAsString(modo);
    Campo("DESC_MODO_TRANSPORTE").SetAsString(DescricaoModoTransporte(modo));
    atualiza_labels();
}

// Without commission, the percentage becomes 0 and the bank data is cleared, but just while the
// row is being edited. The read-only state is set in both cases. Choosing another type unlocks the
// two fields without bringing the earlier values back.
void TF_OrdemVendaExportacaoDetalheInvoice::rgTipoComissaoClick(ui::TObject*) {
    if (!mostrando_) return;
    const bool sem = rgTipoComissao->ItemIndex() == 2;
    if (sem && Editando()) {
        Campo("PERCENTUAL_COMISSAO").SetAsFloat(0);
        Campo("DADOS_BANCO_COMISSAO").Clear();
    }
    edtPercentualComissao->SetReadOnly(sem);
    mmDadosBancoComissao->SetReadOnly(sem);
}

// Returns 0 both when the company has no parameter row and when its default agent is blank.
// FormShow takes 0 as no default agent.
int TF_OrdemVendaExportacaoDetalheInvoice::BuscaAgentePadrao(const std::string& CodigoEmpresa) {
    const Variant v = BuscaValorCampo("KORVA_VEN.PARAMETRO_EXPORTACAO", "CODIGO_AGENTE_PADRAO", "CODIGO_EMPRESA", "",
                                      Variant(CodigoEmpresa));
    return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsFloat());
}

// Example with sale value 1000, advances 200, commission 5 and applications 300: net 800,
// commission 40, total 760, balance 460. The percentage is the order's, so typing another one on
// the invoice does not move these figures. A sum that fails counts as 0 on its own, without losing
// the other one. The query is closed first so that opening it again uses the new parameters.
void TF_OrdemVendaExportacaoDetalheInvoice::AtualizaTotais() {
    double A = 0, S = 0;
    try {
        A = SomaAdiantamentos();
    } catch (const std::exception&) {
        A = 0;
    }
    try {
        S = SomaAplicacoes();
    } catch (const std::exception&) {
        S = 0;
    }
    Q_Total->Close();
    Q_Total->ParamByName("A").SetValue(Variant(A));
    Q_Total->ParamByName("V").SetValue(Campo("VALOR_MOEDA_VENDA").AsVariant());
    Q_Total->ParamByName("P").SetValue(Ordem("PERCENTUAL_COMISSAO"));
    Q_Total->ParamByName("S").SetValue(Variant(S));
    Q_Total->Open();
}

// Reads the status back from the table, because the expense and history pages ask for this refresh
// and the row in memory may hold an older one. An invoice not stored yet gives no record and keeps
// what it shows. The dataset must be a TQuery, as the cast relies on it. A row in browse state is
// put in edit to receive the values and is not posted here.
void TF_OrdemVendaExportacaoDetalheInvoice::AtualizaSituacaoInvoice() {
    if (!DS_Invoice.DataSet() || !Invoice().Active()) return;
    auto st = static_cast<db::TQuery&>(Invoice()).Database()->Engine().Prepare(
        "/*PRG #7309*/ SELECT I.ID_SITUACAO_INVOICE, S.DESCRICAO FROM KORVA_VEN.INVOICE I\n"
        "  JOIN KORVA_VEN.SITUACAO_INVOICE S ON S.ID_SITUACAO_INVOICE = I.ID_SITUACAO_INVOICE\n"
        " WHERE I.ID_INVOICE = :id_invoice");
    st->Bind(0, Campo("ID_INVOICE").AsVariant());
    if (!st->Step()) return;
    if (!Editando()) {
        try {
            Invoice().Edit();
        } catch (const std::exception&) {
        }
    }
    Campo("ID_SITUACAO_INVOICE").SetValue(st->Column(0));
    Campo("DESCRICAO_SITUACAO").SetValue(st->Column(1));
}

void TF_OrdemVendaExportacaoDetalheInvoice::FormShow(ui::TObject* Sender) {
    // Reset before the base class shows the form, so that the first activation of this showing
    // selects the general page again.
    abriuNaPaginaGeral_ = false;
    TF_DetailGrid5::FormShow(Sender);
    const Variant cifra = Ordem("CIFRA_MOEDA");
    lblValorVenda->SetCaption("Valor (" + (cifra.IsNullOrEmpty() ? std::string() : cifra.AsString()) + ")");
    atualiza_labels();
    Q_OrdemVenda->Close();
    Q_OrdemVenda->ParamByName("id_ordem_venda").SetValue(Ordem("ID_ORDEM_VENDA"));
    Q_OrdemVenda->Open();
    PaginaContrato->Abre();
    PaginaDespesas->Abre();
    // Has to follow the opening of the contract page, which supplies the sums of advances and
    // applications.
    AtualizaTotais();
    const Variant automatica = ParametroExportacao("NUMERACAO_AUTOMATICA_INVOICE");
    const bool auto1 = !automatica.IsNullOrEmpty() && automatica.AsFloat() == 1;
    edtNumeroInvoice->SetReadOnly(auto1);
    edtNumeroInvoice->SetColor(auto1 ? ui::clBtnFace : ui::clWindow);
    if (Editando()) {
        // An agent already on the invoice is kept. Otherwise the order's agent is used, and if
        // there is none either, the default of the order's company. The exit is called directly in
        // both cases to fill in the agent's name.
        if (Campo("CODIGO_AGENTE").IsNull() && !AgenteOrdem().empty()) {
            Campo("CODIGO_AGENTE").SetAsString(AgenteOrdem());
            edtAgente->OnExit(edtAgente);
        }
        if (Campo("CODIGO_AGENTE").IsNull()) {
            const Variant empresa = Ordem("CODIGO_EMPRESA");
            // A missing default is written as 0 for a moment and then cleared again, so the
            // invoice is left with a null agent and the clerk sees the message.
            Campo("CODIGO_AGENTE").SetAsInteger(BuscaAgentePadrao(empresa.IsNullOrEmpty() ? "" : empresa.AsString()));
            if (Campo("CODIGO_AGENTE").AsString() != "0") {
                edtAgente->OnExit(edtAgente);
            } else {
                Campo("CODIGO_AGENTE").Clear();
                ui::ShowMessage("Agente Padrão não parametrizado no Parametros de Exportação!");
            }
        }
    }
    const Variant proforma = ParametroExportacao("UTILIZA_PROFORMA");
    if (!proforma.IsNullOrEmpty() && proforma.AsFloat() == 1) {
        // ports filled from the proforma stay as they are
        const bool origem = Campo("PORTO_ORIGEM").IsNull(), destino = Campo("PORTO_DESTINO").IsNull();
        // Each port is judged alone: with the origin filled and the destination null, the origin
        // edit and its button are locked and the destination stays open. The state is set both
        // ways, so a lock left by an earlier invoice is lifted.
        edtPortoOrigem->SetEnabled(origem);
        SpeedButton2->SetEnabled(origem);
        edtPortoDestino->SetEnabled(destino);
        SpeedButton3->SetEnabled(destino);
    }
    // the contract panels by the parameter; the grids' columns by the OSGT editing flag
    const Variant osgt = ParametroExportacao("UTILIZA_INTEGRACAO_OSGT");
    const Variant permiteInvoice = ParametroExportacao("OSGT_PERMITE_EDITAR_INVOICE");
    // The grids are editable when the integration parameter is null or not 1. When it is 1, the
    // second parameter must also be 1; if that is null or 0, the columns become read-only.
    const bool editavel = osgt.IsNullOrEmpty() || osgt.AsFloat() != 1 ||
                          (!permiteInvoice.IsNullOrEmpty() && permiteInvoice.AsFloat() == 1);
    const Variant vinculo = ParametroExportacao("PERMITE_VINC_CONTRATO_INVOICE");
    PaginaContrato->Configura(!vinculo.IsNullOrEmpty() && vinculo.AsFloat() == 1, editavel);
    for (ui::TcxGridDBTableView* g : {PaginaHistorico->cxGrid1DBTableView1, PaginaHistorico->DBTVHistoricoInvoice})
        for (int i = 0; i < g->ColumnCount(); ++i) g->Columns(i).ReadOnly = !editavel;
    // Must come before the call to rgTipoComissaoClick below, which returns at once while this is
    // false.
    mostrando_ = true;
    // another invoice's generated orders never show
    PaginaHistorico->FechaPedidosGerados();
    // Called by hand so that the percentage and the bank data are locked or opened for the type
    // this invoice was loaded with, without waiting for a click.
    rgTipoComissaoClick(rgTipoComissao);
}

// These lists are read when their page is chosen, so opening the editor does not wait for them.
// Contracts and expenses were already opened by FormShow, and the general and commission pages
// need nothing here.
void TF_OrdemVendaExportacaoDetalheInvoice::PageControl1Change(ui::TObject*) {
    ui::TTabSheet* aba = PageControl1->ActivePage();
    if (aba == TS_EnvioDocumentos) PaginaHistorico->AbreEnvioBanco();
    else if (aba == TabSheet5 || aba == TabSheet3) PaginaHistorico->AbreHistorico();
    else if (aba == tbPedidosGerados) PaginaHistorico->AbrePedidosGerados();
}

void TF_OrdemVendaExportacaoDetalheInvoice::FormActivate(ui::TObject* Sender) {
    TF_DetailGrid5::FormActivate(Sender);
    // Later activations return here, so the page is chosen once for each time the form is shown.
    if (abriuNaPaginaGeral_) return;
    abriuNaPaginaGeral_ = true;
    PageControl1->SetActivePage(TabSheet1);
}

void TF_OrdemVendaExportacaoDetalheInvoice::B_SairClick(ui::TObject* Sender) {
    // Comes before the post, so that anything an exit handler writes into the row is still part of
    // what is saved.
    ExecutaOnExit();
    // With Parametro_OSGT other than 0 this saving step is skipped and leaving is handled by the
    // base class alone.
    if (Parametro_OSGT == 0 && Editando()) {
        // as the screen always did: leaving saves the invoice's changes without asking
        Invoice().Post();
        auto& q = static_cast<db::TQuery&>(Invoice());
        // With cached updates Post merely places the change in the cache. ApplyUpdates sends it to
        // the database, and CommitUpdates then empties the cache so the same change is not sent
        // again. Nothing pending means both are skipped.
        if (q.UpdatesPending()) {
            q.ApplyUpdates();
            q.CommitUpdates();
        }
    }
    // Lowered after the save and before the base class closes the form, so radio group events
    // raised during closing no longer write to the row.
    mostrando_ = false;
    PaginaHistorico->FechaPedidosGerados();
    TF_DetailGrid5::B_SairClick(Sender);
}
