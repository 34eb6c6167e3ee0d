/*
 * Builds the order editor and runs its field, save and invoice rules over the order row, which
 * belongs to the list's query. The constructor makes the queries and controls; FormShow then
 * resets what belonged to the previous order and opens the data, while the heavier tabs load when
 * visited. Parts that write rows hanging on the order store it first through GravaEmEdicao. Before
 * a save, the pending detail rows are posted and the kind of integration queue row is chosen;
 * OnCommit writes that row in the save's transaction. Invoices live in their own cached query and
 * are written apart from the order.
 */
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "exportorders/orders/U_OrdemVendaExportacaoComplemento.h"
#include "exportorders/orders/U_OrdemVendaExportacaoFinanceiro.h"
#include "exportorders/documents/U_OrdemVendaExportacaoNotas.h"
#include "exportorders/documents/U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentos.h"
#include "exportorders/products/U_OrdemVendaImpressao.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoice.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoice.h"
#include "exportorders/labels/U_OrdemVendaExportacaoEtiquetas.h"
#include "exportorders/products/U_OrdemVendaExportacaoContraMarca.h"
#include "exportorders/products/U_OrdemVendaExportacaoCopia.h"
#include "exportorders/products/U_OrdemVendaExportacaoProducao.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "exportorders/purchaseorders/U_OrdemVendaExportacaoOrdemCompra.h"
#include "finplug/frame/LibraryFrame.h"
#include "platform/ui/Layout.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "salesplug/RotinasVendas.h"

TF_OrdemVendaExportacaoDetalhe* F_OrdemVendaExportacaoDetalhe = nullptr;

namespace {

const char* const Prg = "/*PRG# 7313*/ ";

// Does not return: after the message, rtl::Abort raises EAbort, so the lines behind a call run
// only when the check before it passed. PageControl1Change relies on that exception type to tell a
// refusal from other errors.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

std::string Texto(const rtl::Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }
// A code of 0 counts as absent just like null or empty text, so the exits that use this test treat
// a typed 0 as a cleared field.
bool Zero(const rtl::Variant& v) { return v.IsNullOrEmpty() || v.AsFloat() == 0; }
// Gives whole digits with no separators, so a key can be joined into SQL text: 1250 becomes
// "1250".
std::string Numero(double v) { return rtl::FormatFloat("0", v); }

// Columns the invoice's statements write, in their order.
const char* const kColunasInvoice[] = {
    "ID_INVOICE", "NUMERO_INVOICE", "ID_ORDEM_VENDA", "NUMERO_RESERVA", "NOME_NAVIO", "DEAD_LINE_CARGA", "NUMERO_BL",
    "DATA_BL", "DATA_EXPECTATIVA_SAIDA", "DATA_EXPECTATIVA_CHEGADA", "DADOS_BANCO", "NUMERO_CONTRATO",
    "DATA_TAXA_CAMBIO", "VALOR_TAXA_CAMBIO", "BANCO_CO_RESPONSAVEL", "NUMERO_SD", "NUMERO_RE", "MODO_TRANSPORTE",
    "ID_COMPANHIA_TRANSPORTE", "PORTO_ORIGEM", "PORTO_DESTINO", "OBSERVACAO", "DATA_SD", "DATA_AVERBACAO_SD",
    "DATA_APROVACAO_DOCUMENTO", "DATA_ASSINATURA_DOCUMENTO", "CODIGO_EMPRESA_FATURAMENTO", "DEAD_LINE_DRAFT",
    "PERCENTUAL_COMISSAO", "TIPO_COMISSAO", "DADOS_BANCO_COMISSAO", "CODIGO_AGENTE", "TIPO_DECLARACAO_EXP",
    "NUMERO_DECLARACAO_EXP", "DATA_DECLARACAO_EXP", "DATA_ENTREGA_DOCUMENTO", "VALOR_PREVISTO", "NUMERO_RUC",
    "CODIGO_DESPACHANTE"};

using forms::Consulta;

}  // namespace

// The list is kept by reference, and its MainTable, DS_MainTable, dsSemanas and Q_Empresa are used
// throughout, so it must outlive the use of this editor.
TF_OrdemVendaExportacaoDetalhe::TF_OrdemVendaExportacaoDetalhe(TF_OrdemVendaExportacao& lista) : Lista(lista) {
    SetCaption("Detalhes Ordem Venda de Exportação");
    // One row per company, opened by buscaParametrosExp and TabDadosShow. NVL makes an unset
    // switch read as 0. The three masks with ';0' appended are wrapped in CASE because joining
    // null and text in Oracle gives the text alone, so an unset mask would otherwise come back as
    // ';0' instead of null.
    Q_ParametroExportacao = Consulta(
        "Q_ParametroExportacao",
        "/*PROG# 7313*/ SELECT CODIGO_EMPRESA, NVL(UTILIZA_VALOR_BASE_FOB, 0) UTILIZA_VALOR_BASE_FOB,\n"
        "  NVL(UTILIZA_ESPECIFICACAO_PRODUTO, 0) UTILIZA_ESPECIFICACAO_PRODUTO, MASCARA_CERTIFICADO_SANITARIO,\n"
        "  MASCARA_NUMERO_CONTAINER, MASCARA_NUMERO_INVOICE, NVL(PERMITE_ALTERAR_VLR_CONTAINER, 0) PERMITE_ALTERAR_VLR_CONTAINER,\n"
        "  NVL(DISTRIBUI_PRODUCAO_ENCOMENDADA, 0) DISTRIBUI_PRODUCAO_ENCOMENDADA, TIPO_TRANSFERENCIA,\n"
        "  NVL(NUMERACAO_AUTOMATICA_PROFORMA, 0) NUMERACAO_AUTOMATICA_PROFORMA, PREFIXO_NUMERACAO_PROFORMA,\n"
        "  NVL(ULTIMO_NUMERO_PROFORMA, 0) ULTIMO_NUMERO_PROFORMA, NVL(NUMERACAO_AUTOMATICA_INVOICE, 0) NUMERACAO_AUTOMATICA_INVOICE,\n"
        "  NVL(ULTIMO_NUMERO_INVOICE, 0) ULTIMO_NUMERO_INVOICE, SUFIXO_NUMERACAO_INVOICE, NVL(UTILIZA_PROFORMA, 0) UTILIZA_PROFORMA,\n"
        "  NVL(UTILIZA_INTEGRACAO_OSGT, 0) UTILIZA_INTEGRACAO_OSGT,\n"
        "  NVL(PERMITE_VINC_CONTRATO_INVOICE, 0) PERMITE_VINC_CONTRATO_INVOICE,\n"
        "  NVL(PERMITE_LIQ_CONTRATO_INVOICE, 0) PERMITE_LIQ_CONTRATO_INVOICE,\n"
        "  CASE WHEN MASCARA_CONTRATO_CAMBIO IS NULL THEN NULL ELSE MASCARA_CONTRATO_CAMBIO || ';0' END MASCARA_CONTRATO_CAMBIO,\n"
        "  CASE WHEN MASCARA_NUMERO_RE IS NULL THEN NULL ELSE MASCARA_NUMERO_RE || ';0' END MASCARA_NUMERO_RE,\n"
        "  CASE WHEN MASCARA_NUMERO_SD IS NULL THEN NULL ELSE MASCARA_NUMERO_SD || ';0' END MASCARA_NUMERO_SD,\n"
        "  OSGT_PERMITE_EDITAR_INVOICE, OSGT_PERMITE_EDITAR_CONTAINER, OSGT_PERMITE_EDITAR_CONTRATO,\n"
        "  NVL(ATIVA_VENDA_FINS_EXPORTACAO, 0) ATIVA_VENDA_FINS_EXPORTACAO, INFORMAR_ORDEM_COMPRA,\n"
        "  NVL(ATIVA_CONTROLE_FINANCEIRO_OP, 0) ATIVA_CONTROLE_FINANCEIRO_OP,\n"
        "  NVL(OBRIGA_COMPRADOR_ORDEM_VENDA, 0) OBRIGA_COMPRADOR_ORDEM_VENDA\n"
        "FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = :codigo_empresa");
    // Numbering settings of the company in empresaMatriz. It is opened only when that company
    // differs from the order's own; otherwise Q_ParametroExportacao already holds the same row.
    Q_ParametroMatriz = Consulta(
        "Q_ParametroMatriz",
        "SELECT MASCARA_NUMERO_INVOICE, PREFIXO_NUMERACAO_PROFORMA, ULTIMO_NUMERO_PROFORMA, ULTIMO_NUMERO_INVOICE,\n"
        "       SUFIXO_NUMERACAO_INVOICE\n"
        "  FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = :codigo_empresa_matriz");
    // Finds a proforma by number within the order's company. It must be in situation V, or in O
    // when the web process is on and F when it is off, and must not hang on another order; a link
    // to this same order passes, so the stored proforma can be read again. The country is an inner
    // join, so a proforma without one is not found. The item and production counts feed the checks
    // of edtProformaExit.
    Q_Proforma = Consulta(
        "Q_Proforma",
        "SELECT P.ID_PROFORMA, P.NUMERO_PROFORMA, NVL(P.IMPORTADOR, E.NOME) IMPORTADOR_PROFORMA, P.ID_ORDEM_VENDA,\n"
        "  P.DATA_EMISSAO, P.CODIGO_IMPORTADOR, P.PAIS_DESTINO, P.PORTO_DESTINO, P.CODIGO_MOEDA, P.CODIGO_EMPRESA,\n"
        "  P.PORTO_ORIGEM, P.ID_FORMA_PAGAMENTO_EXPORTACAO, NVL(P.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO,\n"
        "  NVL(P.REGULARIZADO, 'N') REGULARIZADO, NVL(P.SITUACAO, 'A') SITUACAO, NVL(P.PRE_PAGAMENTO, 'P') PRE_PAGAMENTO,\n"
        "  P.ID_INCOTERMS, PA.CODIGO_PAIS, FP.CODIGO_FORMA_PAGAMENTO, INC.CODIGO_INCOTERMS,\n"
        "  PO.DESCRICAO DESCRICAO_PORTO_ORIGEM, PD.DESCRICAO DESCRICAO_PORTO_DESTINO,\n"
        "  (SELECT COUNT(*) FROM KORVA_VEN.PROFORMA_ITEM I WHERE I.ID_PROFORMA = P.ID_PROFORMA) QTDE_ITENS,\n"
        "  (SELECT COUNT(*) FROM KORVA_VEN.PROFORMA_ITEM I WHERE I.ID_PROFORMA = P.ID_PROFORMA\n"
        "      AND I.SEQUENCIAL_PRODUTO IS NULL) QTDE_ITENS_SEM_PRODUTO,\n"
        "  (SELECT COUNT(*) FROM KORVA_VEN.PROFORMA_LINHA_PRODUCAO L WHERE L.ID_PROFORMA = P.ID_PROFORMA) QTDE_EMPRESAS_PRODUCAO\n"
        "FROM KORVA_VEN.PROFORMA P\n"
        "  JOIN KORVA_VEN.PARAMETRO_EXPORTACAO PE ON PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        "  JOIN KORVA_FIS.PAIS PA ON PA.ID_PAIS = P.PAIS_DESTINO\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.CODIGO_ENTIDADE = P.CODIGO_IMPORTADOR\n"
        "  LEFT JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = P.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
        "  LEFT JOIN KORVA_VEN.INCOTERMS INC ON INC.ID_INCOTERMS = P.ID_INCOTERMS\n"
        "  LEFT JOIN KORVA_VEN.PORTO PO ON PO.SEQUENCIAL_PORTO = P.PORTO_ORIGEM\n"
        "  LEFT JOIN KORVA_VEN.PORTO PD ON PD.SEQUENCIAL_PORTO = P.PORTO_DESTINO\n"
        "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.NUMERO_PROFORMA = :NUMERO_PROFORMA\n"
        "  AND (P.SITUACAO = 'V' OR P.SITUACAO = CASE WHEN NVL(PE.UTILIZA_PROCESSO_WEB_PROFORMA, 0) = 1 THEN 'O' ELSE 'F' END)\n"
        "  AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA O\n"
        "                   WHERE O.ID_PROFORMA = P.ID_PROFORMA AND O.ID_ORDEM_VENDA <> :ID_ORDEM_VENDA)\n"
        "  AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA_PROFORMA X\n"
        "                   WHERE X.ID_PROFORMA = P.ID_PROFORMA AND X.ID_ORDEM_VENDA <> :ID_ORDEM_VENDA)");
    Q_Invoice = Consulta("Q_Invoice", SQL_Q_INVOICE);
    Upd_Invoice = std::make_unique<db::TUpdateSQL>("Upd_Invoice");
    {
        // The three lists come from the one column array, so columns and values cannot get out of
        // step: NUMERO_INVOICE adds itself to the columns, ":NUMERO_INVOICE" to the values and
        // "NUMERO_INVOICE = :NUMERO_INVOICE" to the assignments. VALOR_MOEDA_VENDA,
        // VALOR_MOEDA_NACIONAL and VALOR_FRETE are not in the array, so no statement stores them.
        std::string colunas, valores, atribuicoes;
        for (const char* c : kColunasInvoice) {
            colunas += std::string(colunas.empty() ? "" : ", ") + c;
            valores += std::string(valores.empty() ? ":" : ", :") + c;
            // The key is inserted but not reassigned by the UPDATE. This is why atribuicoes has
            // its own empty test for the separator: it receives its first entry one column later
            // than the other two.
            if (std::string(c) == "ID_INVOICE") continue;
            atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + c + " = :" + c;
        }
        Upd_Invoice->InsertSQL().SetText("/*PROG# 7313*/ INSERT INTO KORVA_VEN.INVOICE (" + colunas + ") VALUES (" +
                                         valores + ")");
        // OLD_ID_INVOICE is the key as it was read, so the statement finds the stored row whatever
        // the current field holds.
        Upd_Invoice->ModifySQL().SetText("/*PROG# 7313*/ UPDATE KORVA_VEN.INVOICE SET " + atribuicoes +
                                         " WHERE ID_INVOICE = :OLD_ID_INVOICE");
        Upd_Invoice->DeleteSQL().SetText("/*PROG# 7313*/ DELETE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :OLD_ID_INVOICE");
    }
    // With cached updates a post reaches only the local cache. AfterPost and AfterDelete below
    // therefore hand the query to GravaJa at once, instead of leaving invoices waiting for the
    // order's save.
    Q_Invoice->SetCachedUpdates(true);
    Q_Invoice->SetUpdateObject(Upd_Invoice.get());
    Q_Invoice->AfterOpen = [this](db::TDataSet&) { Q_InvoiceAfterOpen(); };
    Q_Invoice->BeforePost = [this](db::TDataSet&) { Q_InvoiceBeforePost(); };
    Q_Invoice->BeforeInsert = [this](db::TDataSet&) { Q_InvoiceBeforeInsert(); };
    Q_Invoice->AfterInsert = [this](db::TDataSet&) { Q_InvoiceAfterInsert(); };
    Q_Invoice->AfterPost = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    Q_Invoice->AfterDelete = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    Q_Invoice->AfterScroll = [this](db::TDataSet&) { AtualizaColunasModoTransporte(); };
    // The three amounts are kept here before the row enters edit, and Q_InvoiceAfterEdit writes
    // them back afterwards. The pair must stay together, or AfterEdit would restore the amounts of
    // a previously edited invoice.
    Q_Invoice->BeforeEdit = [this](db::TDataSet& d) {
        ValorMoedaVenda = d.FieldByName("VALOR_MOEDA_VENDA").AsVariant();
        ValorMoedaNacional = d.FieldByName("VALOR_MOEDA_NACIONAL").AsVariant();
        ValorFrete = d.FieldByName("VALOR_FRETE").AsVariant();
    };
    Q_Invoice->AfterEdit = [this](db::TDataSet& d) { Q_InvoiceAfterEdit(d); };
    DS_Invoice = std::make_unique<db::TDataSource>(Q_Invoice.get());
    // the order's latest queue row: the greatest time, then the greatest key
    Q_Integracao_OSGT = Consulta(
        "Q_Integracao_OSGT",
        "SELECT ID_INTEGRACAO_OSGT, CHAVE, DATA_TRANSACAO, TABELA, CODIGO_EMPRESA, USUARIO,\n"
        "  TIPO_TRANSACAO TIPO, STATUS_INTEGRACAO STATUS,\n"
        "  DECODE(TIPO_TRANSACAO, 'I', 'INCLUSÃO', 'U', 'ATUALIZAÇÃO', 'D', 'REMOÇÃO') TIPO_TRANSACAO,\n"
        "  DECODE(STATUS_INTEGRACAO, 'P', 'PENDENTE', 'I', 'REALIZADA', 'E', 'ERRO') STATUS_INTEGRACAO\n"
        "FROM KORVA_VEN.INTEGRACAO_OSGT\n"
        "WHERE CHAVE = :chave AND CODIGO_EMPRESA = :codigo_empresa AND TABELA = 'ORDEM_VENDA'\n"
        "ORDER BY DATA_TRANSACAO DESC, ID_INTEGRACAO_OSGT DESC");
    DS_Integracao_OSGT = std::make_unique<db::TDataSource>(Q_Integracao_OSGT.get());
    // Opened by ControlesOSGT, and only for a company that uses the integration; for others the
    // combo is hidden and its list stays closed.
    Q_TipoExportacao = Consulta("Q_TipoExportacao",
                                "SELECT COD_TP_EXPORTACAO, DESC_TP_EXPORTACAO FROM KORVA_VEN.V_TIPO_EXPORTACAO_OSGT "
                                "ORDER BY COD_TP_EXPORTACAO");
    DS_TipoExportacao = std::make_unique<db::TDataSource>(Q_TipoExportacao.get());

    B_Imprimir = &forms::AddToolButton(*this, *ToolBar1, "B_Imprimir", "&Imprimir", "Imprimir a ordem");
    B_Imprimir->SetHint("Imprimir Ordem de Venda");
    B_Imprimir->OnClick = [this](ui::TObject* s) { B_ImprimirClick(s); };
    B_Integrar_OSGT = &forms::AddToolButton(*this, *ToolBar1, "B_Integrar_OSGT", "Integrar OSGT", "Integrar OSGT");
    B_Integrar_OSGT->OnClick = [this](ui::TObject* s) { B_Integrar_OSGTClick(s); };
    // The order of these calls matters. CriaCabecalho makes the tab sheets the others fill, and
    // CriaProducao borrows the popup menu of the products tab, so CriaProdutos has to run before
    // it.
    CriaCabecalho();
    CriaVenda();
    CriaOrdemCompra();
    CriaProdutos();
    CriaDocsAnexos();
    CriaProducao();
    CriaInvoices();
    CriaFinanceiro();
    FirstTabField = DBEdit1;
}

// The global is cleared only when it points at this instance, so destroying one editor does not
// drop a pointer to another.
TF_OrdemVendaExportacaoDetalhe::~TF_OrdemVendaExportacaoDetalhe() {
    if (F_OrdemVendaExportacaoDetalhe == this) F_OrdemVendaExportacaoDetalhe = nullptr;
}

// Cuts the controls loose from data sources that the list owns, so that none of them is left
// pointing at a source that goes away first.
void TF_OrdemVendaExportacaoDetalhe::Desliga() {
    for (ui::TComponent* c : ComponentList())
        if (auto* b = dynamic_cast<ui::TDataBinding*>(c)) b->SetDataSource(nullptr);
    // The look-up lists hang on ListSource, which the loop over the data bindings does not touch,
    // so they are cleared by name. The address form owns its own memos and is detached through
    // Liga; it exists only after FormCreate, hence the null test that follows.
    for (ui::TDBLookupComboBox* l : {dbTipoExportacao, cmbShipSemanaInicial, cmbShipSemanaFinal}) l->ListSource = nullptr;
    if (F_OrdemVendaExportacaoComplemento) F_OrdemVendaExportacaoComplemento->Liga(nullptr);
}

// Creates the header controls first and lays them out afterwards in two lines, then makes the page
// controls with their empty sheets. The sheets are filled by the other Cria methods.
void TF_OrdemVendaExportacaoDetalhe::CriaCabecalho() {
    db::TDataSource* ds = Lista.DS_MainTable.get();
    auto& cab = ui::CreateControl<ui::TPanel>(*this, "pnlCabecalho", this);
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        ui::CreateControl<ui::TLabel>(*this, nome, pai).SetCaption(texto);
    };
    auto texto = [&](ui::TWinControl* pai, const char* nome, db::TDataSource* fonte, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(fonte);
        t.SetDataField(campo);
        return &t;
    };
    rotulo(&cab, "lblEmpresa", "Empresa");
    dbEmpresa = texto(&cab, "dbEmpresa", Lista.DS_Empresa.get(), "RAZAO_SOCIAL");
    rotulo(&cab, "lblOrdemVenda", "Ordem Venda");
    dbOrdemVenda = texto(&cab, "dbOrdemVenda", ds, "ID_ORDEM_VENDA");
    rotulo(&cab, "lblDescricao", "Descrição");
    DBEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit1", &cab);
    DBEdit1->SetDataSource(ds);
    DBEdit1->SetDataField("DESCRICAO");
    DBEdit1->SetTabStop(true);
    rotulo(&cab, "lblUsuario", "Usuário Digitação");
    dbUsuario = texto(&cab, "dbUsuario", ds, "USUARIO_CRIACAO");
    rgCategoria = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgCategoria", &cab);
    rgCategoria->SetCaption("Categoria");
    rgCategoria->Items().SetText("Com Contrato\nSem Contrato");
    // Line n of Values is what line n of Items stores: "Com Contrato" writes C and "Sem Contrato"
    // writes S. The tab rules compare these letters, so both lists must change together.
    rgCategoria->Values.SetText("C\nS");
    rgCategoria->SetDataSource(ds);
    rgCategoria->SetDataField("CATEGORIA");
    // a change of the chosen button is the group's click; entering and leaving run the click handler again
    rgCategoria->OnClick = [this](ui::TObject* s) {
        rgCategoriaClick(s);
        rgCategoriaPropertiesChange(s);
    };
    rgCategoria->OnEnter = [this](ui::TObject* s) { rgCategoriaClick(s); };
    rgCategoria->OnExit = [this](ui::TObject* s) { rgCategoriaClick(s); };
    pnlTipo = &ui::CreateControl<ui::TPanel>(*this, "pnlTipo", &cab);
    rdgTipo = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rdgTipo", pnlTipo);
    rdgTipo->SetCaption("Tipo");
    rdgTipo->Items().SetText(
        "Exportação Direta\nExportação Indireta (Estoque)\nExportação Indireta (Compra)\nVenda Fins Exportação");
    // Paired by position with the captions above: the third button, the indirect export by
    // purchase, stores IC. rdgTipoClick tests ED and IC to choose the tabs.
    rdgTipo->Values.SetText("ED\nIE\nIC\nFE");
    rdgTipo->Columns = 4;
    rdgTipo->SetDataSource(ds);
    rdgTipo->SetDataField("TIPO");
    // The category's change handler runs after the type's own, so a change of type also refreshes
    // the contract tabs and reads the export parameters again.
    rdgTipo->OnClick = [this](ui::TObject* s) {
        rdgTipoClick(s);
        rgCategoriaPropertiesChange(s);
    };
    rdgTipo->OnEnter = [this](ui::TObject* s) { rdgTipoClick(s); };
    rdgTipo->OnExit = [this](ui::TObject* s) { rdgTipoClick(s); };
    rotulo(&cab, "lblIntegracao", "Integração");
    dbIntegracao = texto(&cab, "dbIntegracao", DS_Integracao_OSGT.get(), "STATUS_INTEGRACAO");
    rotulo(&cab, "lblOperacao", "Operação");
    dbOperacao = texto(&cab, "dbOperacao", DS_Integracao_OSGT.get(), "TIPO_TRANSACAO");
    // The name must be that of a label already made by rotulo, because the found component is
    // dereferenced without a test.
    auto legendaDe = [this](const char* nome) -> ui::TLabel& { return *static_cast<ui::TLabel*>(FindComponent(nome)); };
    ui::TFormLines cabecalho(*this, cab);
    cabecalho.Line()
        .Put(legendaDe("lblEmpresa"), {dbEmpresa})
        .Put(legendaDe("lblOrdemVenda"), {dbOrdemVenda})
        .Field(legendaDe("lblDescricao"), *DBEdit1)
        .Put(legendaDe("lblUsuario"), {dbUsuario});
    cabecalho.Line()
        .Put(*rgCategoria)
        .Put(*pnlTipo)
        .Put(legendaDe("lblIntegracao"), {dbIntegracao})
        .Put(legendaDe("lblOperacao"), {dbOperacao});

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [&](ui::TPageControl* pc, const char* nome, const char* caption) {
        return &ui::CreateTabSheet(*this, nome, *pc, caption);
    };
    TabDados = aba(PageControl1, "TabDados", "Venda");
    TabProdutos = aba(PageControl1, "TabProdutos", "Produtos");
    tbContraMarca = aba(PageControl1, "tbContraMarca", "Contra Marca");
    TabLinhaProducao = aba(PageControl1, "TabLinhaProducao", "Produção");
    tabOrdemCompra = aba(PageControl1, "tabOrdemCompra", "Ordem Compra");
    TabInvoices = aba(PageControl1, "TabInvoices", "Invoices");
    TabFinanceiro = aba(PageControl1, "TabFinanceiro", "Financeiro");
    TabDocumento = aba(PageControl1, "TabDocumento", "Documentos");
    TabDocsAnexos = aba(PageControl1, "TabDocsAnexos", "Documentos Anexos");
    tabOrdensPagamento = aba(PageControl1, "tabOrdensPagamento", "Ordens Pagamento");
    PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };
    SpeedButton15 = &ui::CreateControl<ui::TSpeedButton>(*this, "SpeedButton15", TabInvoices);
    // The caption doubles as the state of the button: SpeedButton15Click compares it with this
    // exact text to choose between closing and undoing. FormShow and the click itself set it too,
    // so the wording has to be the same in all these places.
    SpeedButton15->SetCaption("&Encerrar Expedição");
    SpeedButton15->OnClick = [this](ui::TObject* s) { SpeedButton15Click(s); };

    PageControl2 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl2", TabDados);
    tabNegociacao = aba(PageControl2, "tabNegociacao", "Negociação");
    tabCondicao = aba(PageControl2, "tabCondicao", "Condições");
    tabDadosBancarios = aba(PageControl2, "tabDadosBancarios", "Dados Bancários");
    tabExigencias = aba(PageControl2, "tabExigencias", "Exigências");
}

void TF_OrdemVendaExportacaoDetalhe::CriaOrdemCompra() {
    AbaOrdemCompra = std::make_unique<TAbaOrdemCompraOrdemVenda>();
    AbaOrdemCompra->Monta(*this, *tabOrdemCompra);
    // the purchase orders are written in another session: the order they hang on must be stored first
    AbaOrdemCompra->GravaOrdemVenda = [this] { GravaEmEdicao(); };
    // Called from FormShow, FormActivate and the tab change, so the purchase orders are read again
    // at each of these moments. Without an open order it does nothing.
    PaginaOrdemCompra.Abre = [this] {
        if (MainTable && MainTable->Active()) AbaOrdemCompra->Abre(IdOrdem(), Empresa());
    };
    PaginaOrdemCompra.BotaoAltera = AbaOrdemCompra->btnAlteraOrdemCompra;
}

void TF_OrdemVendaExportacaoDetalhe::CriaFinanceiro() {
    AbaFinanceiro = std::make_unique<TAbaFinanceiroOrdemVenda>();
    // The callbacks read the order when they are called rather than now, so the tab keeps working
    // when the list moves to another order.
    AbaFinanceiro->Ordem = [this](const char* campo) { return Campo(campo).AsVariant(); };
    AbaFinanceiro->TotalVendaInvoices = [this] {
        // Summary 0 is the sum of VALOR_MOEDA_VENDA, the one footer item CriaInvoices defines.
        // With no invoice the answer is an empty variant, which the caller can tell from a total
        // of 0.
        return Q_Invoice->Active() && !Q_Invoice->IsEmpty() ? DTVInvoice->FooterSummaryValue(0) : rtl::Variant();
    };
    AbaFinanceiro->ParametroExportacao = [this](const char* coluna) {
        if (!Q_ParametroExportacao->Active() || Q_ParametroExportacao->IsEmpty()) return rtl::Variant();
        // FindField lets the tab ask for a column that the SELECT does not bring; the answer is
        // then an empty variant, the same as for a company without a parameter row.
        db::TField* f = Q_ParametroExportacao->FindField(coluna);
        return f ? f->AsVariant() : rtl::Variant();
    };
    AbaFinanceiro->Monta(*this, *TabFinanceiro, *tabOrdensPagamento);
}

// Stores the order and puts it back in edit, so that the caller can write rows that refer to it
// and the user can go on typing. PostaDetalhes has to come before Grava: it posts the pending rows
// and reads MainTable's edit state to decide on the queue row, which the save then consumes. An
// order that is not being edited is left alone.
void TF_OrdemVendaExportacaoDetalhe::GravaEmEdicao() {
    if (!Editando()) return;
    ExecutaOnExit();
    PostaDetalhes();
    Grava();
    Altera();
}

void TF_OrdemVendaExportacaoDetalhe::B_ImprimirClick(ui::TObject*) {
    // the print reads the stored order
    GravaEmEdicao();
    // Created at the first print and kept for the following ones.
    if (!Relatorios) Relatorios = std::make_unique<TRelatoriosOrdemVenda>();
    auto dialogo = ui::MakeOwned<TF_OrdemVendaImpressao>("F_OrdemVendaImpressao", *Relatorios, IdOrdem(),
                                                         [this]() -> db::TDataSet& {
                                                             // Opens the items when the products tab has not been
                                                             // visited yet. abriuProdutosInvoice is left as it
                                                             // is, so the tab still does its own loading on the
                                                             // first visit.
                                                             if (!AbaProduto->Q_Produto->Active()) AbaProduto->Abre(IdOrdem());
                                                             return *AbaProduto->Q_Produto;
                                                         });
    dialogo->ShowModal();
}

void TF_OrdemVendaExportacaoDetalhe::CriaProdutos() {
    AbaProduto = std::make_unique<TAbaProdutoOrdemVenda>();
    AbaProduto->Monta(*this, *TabProdutos);
    // Asks OrdemNaoGravada and not just the table's state, because an order posted by a tab change
    // is already in dsEdit although the database does not have it yet.
    AbaProduto->OrdemInserindo = [this] { return OrdemNaoGravada(); };
    AbaProduto->OrdemEditando = [this] { return Editando(); };
    AbaProduto->GravaOrdemVenda = [this] { GravaEmEdicao(); };
    // Read at call time, so the products tab sees a proforma chosen a moment ago and not yet
    // saved.
    AbaProduto->ProformaOrdem = [this] { return Campo("ID_PROFORMA").AsVariant(); };
    AbaProduto->ParametroExportacao = [this](const char* coluna) {
        if (!Q_ParametroExportacao->Active() || Q_ParametroExportacao->IsEmpty()) return rtl::Variant();
        return Q_ParametroExportacao->FieldByName(coluna).AsVariant();
    };
    AbaProduto->F_OrdemVendaExportacaoCopia->EmpresaDestino = [this] { return Empresa(); };
}

// Tells whether the order row is still missing from the database. Example: a new order is posted
// when the products tab opens and goes back to dsEdit; the state no longer says insert, but the
// look-up by key finds nothing, so the answer is true. An order that is only being browsed counts
// as stored, without a query.
bool TF_OrdemVendaExportacaoDetalhe::OrdemNaoGravada() {
    if (!MainTable) return false;
    if (MainTable->State() == db::dsInsert) return true;
    // an order posted by the tab switch stays in the cache until saved
    return Editando() &&
           BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA", "ID_ORDEM_VENDA", "", rtl::Variant(IdOrdem()))
               .IsNullOrEmpty();
}

void TF_OrdemVendaExportacaoDetalhe::CriaDocsAnexos() {
    AbaDocsAnexos = std::make_unique<TAbaDocsAnexosOrdemVenda>();
    AbaDocsAnexos->Monta(*this, *TabDocsAnexos);
    AbaDocsAnexos->OrdemInserindo = [this] { return OrdemNaoGravada(); };
    AbaDocsAnexos->GravaOrdemVenda = [this] { GravaEmEdicao(); };
    AbaDocumentos = std::make_unique<TAbaDocumentosOrdemVenda>();
    AbaDocumentos->Monta(*this, *TabDocumento);
    AbaDocumentos->OrdemInserindo = [this] { return OrdemNaoGravada(); };
    AbaDocumentos->GravaOrdemVenda = [this] { GravaEmEdicao(); };
    // Falls back to the order's own company when the list's company query is closed or empty.
    AbaDocumentos->EmpresaLista = [this] {
        db::TQuery& e = *Lista.Q_Empresa;
        return e.Active() && !e.IsEmpty() ? e.FieldByName("CODIGO_EMPRESA").AsFloat() : Empresa();
    };
}

// Builds the mark, production and label tabs. Production and labels share one sheet, and the first
// two lean on AbaProduto for their items and menu.
void TF_OrdemVendaExportacaoDetalhe::CriaProducao() {
    AbaContraMarca = std::make_unique<TAbaContraMarcaOrdemVenda>();
    AbaContraMarca->Monta(*this, *tbContraMarca);
    // Both functions dereference when called, so they may be used only once an order is attached
    // to the editor.
    AbaContraMarca->Ordem = [this]() -> db::TDataSet& { return *MainTable; };
    AbaContraMarca->Itens = [this]() -> db::TDataSet& { return *AbaProduto->Q_Produto; };
    // a mark hangs on a stored order
    AbaContraMarca->PostaOrdem = [this] {
        // Three cases: an order missing from the database gets the full save; a stored order in
        // edit is just posted and reopened, since its row already exists for the mark to refer to;
        // an order not in edit needs nothing.
        if (OrdemNaoGravada()) return GravaEmEdicao();
        if (!Editando()) return;
        MainTable->Post();
        MainTable->Edit();
    };
    AbaContraMarca->AbreItens = [this] {
        // Shares the flag with the products tab, so the items are loaded once, whichever of the
        // two tabs asks first. The FOB setting is applied before the query opens, in the same
        // order as in PageControl1Change.
        if (abriuProdutosInvoice) return;
        AbaProduto->AplicaBaseFOB(ParametroLigado("UTILIZA_VALOR_BASE_FOB"));
        AbaProduto->Abre(IdOrdem());
        abriuProdutosInvoice = true;
    };
    AbaProducao = std::make_unique<TAbaProducaoOrdemVenda>();
    AbaProducao->Monta(*this, *TabLinhaProducao);
    // Changing an item from the production tab goes through the products tab's own button handler,
    // so both tabs follow the same rules.
    AbaProducao->AlteraItem = [this] { AbaProduto->SpeedButton8Click(nullptr); };
    AbaProducao->DbtvProducao->SetPopupMenu(AbaProduto->PopupMenuProduto);
    AbaEtiquetas = std::make_unique<TAbaEtiquetasOrdemVenda>();
    AbaEtiquetas->Monta(*this, *TabLinhaProducao);
}

// Fills the sale page and its four inner pages. The local functions below create a control, bind
// it to the order row and place it, so each field takes one call and the sequence of the calls is
// the layout on the screen.
void TF_OrdemVendaExportacaoDetalhe::CriaVenda() {
    db::TDataSource* ds = Lista.DS_MainTable.get();
    TabDados->OnShow = [this](ui::TObject* s) { TabDadosShow(s); };
    // Each page's lines: a labelled field starts a line, its buttons and
    // name text stand beside it; a lone caption names the next field.
    std::map<ui::TWinControl*, std::unique_ptr<ui::TFormLines>> linhas;
    // The caption waiting for its field, per container. rotulo leaves it here, and the next campo
    // or nome on that container takes it and clears it.
    std::map<ui::TWinControl*, ui::TLabel*> legenda;
    // Gives the layout of a container, made at its first use, so group boxes nested in a page get
    // lines of their own.
    auto linha = [&](ui::TWinControl* pai) -> ui::TFormLines& {
        auto& l = linhas[pai];
        if (!l) l = std::make_unique<ui::TFormLines>(*this, *pai);
        return *l;
    };
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(texto);
        legenda[pai] = &l;
    };
    // With a waiting caption the control starts a new line under it; without one it stands beside
    // the previous control. The caption is cleared before use, so it cannot be given to two
    // fields.
    auto campo = [&](ui::TWinControl* pai, ui::TWinControl& c) {
        ui::TLabel* l = legenda[pai];
        legenda[pai] = nullptr;
        if (l) linha(pai).Line().Field(*l, c);
        else linha(pai).Beside(c);
    };
    auto edit = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campoDados) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campoDados);
        e.SetTabStop(true);
        campo(pai, e);
        return &e;
    };
    auto memo = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campoDados) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& m = ui::CreateControl<ui::TDBMemo>(*this, nome, pai);
        m.SetDataSource(ds);
        m.SetDataField(campoDados);
        m.SetTabStop(true);
        campo(pai, m);
        return &m;
    };
    auto botao = [&](ui::TWinControl* pai, const char* nome, const char* hint) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetHint(hint);
        linha(pai).Beside(b);
        return &b;
    };
    // Shows the descriptive column that goes with a code. The control is named after the column,
    // such as dbt_DESCRICAO_PAIS, so showing one column twice would give two controls the same
    // name.
    auto nome = [&](ui::TWinControl* pai, const char* campoDados) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, std::string("dbt_") + campoDados, pai);
        t.SetDataSource(ds);
        t.SetDataField(campoDados);
        if (ui::TLabel* l = legenda[pai]) {
            legenda[pai] = nullptr;
            linha(pai).Line().Put(*l, {&t});
        } else {
            linha(pai).Beside(t);
        }
    };
    // itens and valores are line lists paired by position; the database gets the entry of valores.
    auto radio = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* itens, const char* valores,
                     const char* campoDados) {
        auto& r = ui::CreateControl<ui::TDBRadioGroup>(*this, nome, pai);
        r.SetCaption(caption);
        r.Items().SetText(itens);
        r.Values.SetText(valores);
        r.SetDataSource(ds);
        r.SetDataField(campoDados);
        linha(pai).Line().Put(r);
        return &r;
    };
    // The combo stores NUMERO_SEMANA in the order and shows SEMANA from the list form's week
    // table, which therefore has to exist before this editor is built.
    auto semanas = [&](ui::TWinControl* pai, const char* nome, const char* campoDados) {
        auto& c = ui::CreateControl<ui::TDBLookupComboBox>(*this, nome, pai);
        c.SetDataSource(ds);
        c.SetDataField(campoDados);
        c.ListSource = Lista.dsSemanas.get();
        c.KeyField = "NUMERO_SEMANA";
        c.ListField = "SEMANA";
        campo(pai, c);
        return &c;
    };
    ui::TWinControl* top = TabDados;
    DBEdit2 = edit(top, "DBEdit2", "No. Referência Frigorífico", "NUMERO_REFERENCIA_FRIGORIFICO");
    DBEdit3 = edit(top, "DBEdit3", "No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE");
    // From here on the pattern is a code to type, a button that searches for it and a name beside
    // it. The name is a field of the order row too, filled by the exit handler of the code.
    DBEdit6 = edit(top, "DBEdit6", "País", "CODIGO_PAIS");
    b_pais = botao(top, "b_pais", "Pesquisa País");
    nome(top, "DESCRICAO_PAIS");
    DBEdit11 = edit(top, "DBEdit11", "Moeda", "CODIGO_MOEDA");
    b_moeda = botao(top, "b_moeda", "Pesquisa Moeda");
    nome(top, "DESCRICAO_MOEDA");
    dbedtDestinoAbate = edit(top, "dbedtDestinoAbate", "Mercado Destino", "ID_DESTINO_ABATE");
    btnDestinoAbate = botao(top, "btnDestinoAbate", "Pesquisa Mercado Destino");
    nome(top, "DESCRICAO_DESTINO_ABATE");
    edtProforma = edit(top, "edtProforma", "Proforma", "NUMERO_PROFORMA");
    btnProforma = botao(top, "btnProforma", "Pesquisa Proforma");
    nome(top, "IMPORTADOR_PROFORMA");
    edtIdioma = edit(top, "edtIdioma", "Idioma", "ID_IDIOMA");
    btnIdioma = botao(top, "btnIdioma", "Pesquisa Idioma");
    nome(top, "DESCRICAO_IDIOMA");
    rotulo(top, "lblTipoExportacao", "Tipo Exportação");
    dbTipoExportacao = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "dbTipoExportacao", top);
    dbTipoExportacao->SetDataSource(ds);
    dbTipoExportacao->SetDataField("TIPO_EXPORTACAO_OSGT");
    dbTipoExportacao->ListSource = DS_TipoExportacao.get();
    dbTipoExportacao->KeyField = "COD_TP_EXPORTACAO";
    dbTipoExportacao->ListField = "DESC_TP_EXPORTACAO";
    campo(top, *dbTipoExportacao);

    ui::TWinControl* neg = tabNegociacao;
    DBEdit14 = edit(neg, "DBEdit14", "Despachante Padrão", "CODIGO_DESPACHANTE");
    b_despachante = botao(neg, "b_despachante", "Pesquisa Despachante");
    nome(neg, "RAZAO_SOCIAL_DESPACHANTE");
    DBEdit15 = edit(neg, "DBEdit15", "Notificado", "CODIGO_NOTIFICADO");
    b_notificado = botao(neg, "b_notificado", "Pesquisa Notificado");
    SpeedButton10 = botao(neg, "SpeedButton10", "Endereço Notificado");
    nome(neg, "RAZAO_SOCIAL_NOTIFICADO");
    DBEdit5 = edit(neg, "DBEdit5", "Consignatário", "CODIGO_CONSIGNATARIO");
    b_consignatario = botao(neg, "b_consignatario", "Pesquisa Consignatário");
    SpeedButton11 = botao(neg, "SpeedButton11", "Endereço Consignatário");
    nome(neg, "RAZAO_SOCIAL_CONSIGNATARIO");
    DBEdit4 = edit(neg, "DBEdit4", "Importador", "CODIGO_CLIENTE");
    b_cliente = botao(neg, "b_cliente", "Pesquisa Importador");
    SpeedButton9 = botao(neg, "SpeedButton9", "Endereço Importador");
    nome(neg, "RAZAO_SOCIAL_CLIENTE");
    RaruzoDBRadioGroup1 = radio(neg, "RaruzoDBRadioGroup1", "", "Normal\nAo Portador\nA Ordem de", "N\nP\nO", "TIPO_CONSIGNATARIO");
    DBMemo7 = memo(neg, "DBMemo7", "Shipper", "SHIPPER_BL");
    dbeMarca = edit(neg, "dbeMarca", "Marca", "MARCA");
    dbeComprador = edit(neg, "dbeComprador", "Comprador", "CODIGO_COMPRADOR");
    b_Comprador = botao(neg, "b_Comprador", "Pesquisa Comprador");
    nome(neg, "NOME_COMPRADOR");
    gbComissao = &ui::CreateControl<ui::TGroupBox>(*this, "gbComissao", neg);
    gbComissao->SetCaption("Comissão");
    linha(neg).Line().Put(*gbComissao);
    DBEdit12 = edit(gbComissao, "DBEdit12", "Agente", "CODIGO_AGENTE");
    b_agente = botao(gbComissao, "b_agente", "Pesquisa Agente");
    nome(gbComissao, "RAZAO_SOCIAL_AGENTE");
    DBEdit13 = edit(gbComissao, "DBEdit13", "Percentual", "PERCENTUAL_COMISSAO");
    RaruzoDBRadioGroup2 = radio(gbComissao, "RaruzoDBRadioGroup2", "Tipo",
                                "Conta Gráfica\nRemeter\nSem Comissão\nPago em Território Nacional\nDeduzido da Fatura",
                                "G\nR\nS\nP\nD", "TIPO_COMISSAO");
    DBMemo1 = memo(gbComissao, "DBMemo1", "Dados Bancários", "DADOS_BANCO");
    // The radio group's enabled state stands for the lock of the whole commission box, set by
    // ConfiguraCamposComissao once the order has an invoice. The edits are made read-only and not
    // disabled, so the box can still be entered and the message explains the lock.
    gbComissao->OnEnter = [this](ui::TObject*) {
        if (!RaruzoDBRadioGroup2->Enabled())
            ui::ShowMessage("Não é possivel aterar a comissão de uma ordem de venda que ja gerou invoices!\r"
                            "Altere a comissão dentro do detalhe invoice!");
    };

    ui::TWinControl* con = tabCondicao;
    DBEdit9 = edit(con, "DBEdit9", "Shiping Marks", "SHIPPING_MARKS");
    DBEdit10 = edit(con, "DBEdit10", "Forma Pagamento", "CODIGO_FORMA_PAGAMENTO");
    b_FormaPagamento = botao(con, "b_FormaPagamento", "Pesquisa Forma Pagamento");
    nome(con, "DESCRICAO_FORMA_PAGAMENTO");
    rotulo(con, "lblBrand", "Brand");
    {
        // Built by hand because nome binds to the order row, while the brand comes from the list's
        // company query. For the same reason the waiting caption is taken and cleared here
        // explicitly.
        auto& t = ui::CreateControl<ui::TDBText>(*this, "dbtBrand", con);
        t.SetDataSource(Lista.DS_Empresa.get());
        t.SetDataField("NOME_FANTASIA");
        linha(con).Line().Put(*legenda[con], {&t});
        legenda[con] = nullptr;
    }
    edtValidity = edit(con, "edtValidity", "Validity", "VALIDITY");
    edtTemperature = edit(con, "edtTemperature", "Temperature", "TEMPERATURE");
    edtPacking = edit(con, "edtPacking", "Packing", "PACKING");
    edtInsurance = edit(con, "edtInsurance", "Insurance", "INSURANCE");
    edtObservacaoCondicao = edit(con, "edtObservacaoCondicao", "Observação", "OBSERVACAO_CONDICAO");
    rotulo(con, "lblShipmentsDate", "Shipments Date");
    cmbShipSemanaInicial = semanas(con, "cmbShipSemanaInicial", "SHIP_SEMANA_INICIO");
    legenda[con] = nullptr;
    edtShipAnoInicial = edit(con, "edtShipAnoInicial", nullptr, "SHIP_ANO_INICIO");
    linha(con).Field("Ano", *edtShipAnoInicial);
    rotulo(con, "lblShipmentsDateFinish", "Shipments Date Finish");
    cmbShipSemanaFinal = semanas(con, "cmbShipSemanaFinal", "SHIP_SEMANA_FINAL");
    edtShipSemanaFinal = edit(con, "edtShipSemanaFinal", nullptr, "SHIP_ANO_FINAL");
    linha(con).Field("Ano", *edtShipSemanaFinal);
    // The loop variable is captured by value, so each handler keeps its own edit and reads the
    // year through that edit's field name.
    for (ui::TDBEdit* ano : {edtShipAnoInicial, edtShipSemanaFinal}) {
        // a year from 2003 to 2100, or empty
        ano->OnExit = [this, ano](ui::TObject*) {
            if (!Editando()) return;
            db::TField& f = Campo(ano->DataField().c_str());
            if (!f.IsNull() && (f.AsInteger() < 2003 || f.AsInteger() > 2100))
                Recusa("O ano deve estar entre 2003 e 2100.", ui::TMsgDlgType::mtError);
        };
    }
    // The port belongs to a country: both its search and its exit check need CODIGO_PAIS, which is
    // entered on the outer part of the page.
    edtPortoDestino = edit(con, "edtPortoDestino", "Porto Destino", "PORTO_DESTINO");
    btnPortoDestino = botao(con, "btnPortoDestino", "Pesquisa Porto");
    nome(con, "DESCRICAO_PORTO");
    rgPrePagamento = radio(con, "rgPrePagamento", "Pré-Pagamento", "Produção\nFaturamento", "P\nF", "PRE_PAGAMENTO");
    {
        auto& g = ui::CreateControl<ui::TGroupBox>(*this, "gbIncoterms", con);
        g.SetCaption("Incoterms");
        linha(con).Line().Put(g);
        DBEdit8 = edit(&g, "DBEdit8", "Código", "CODIGO_INCOTERMS");
        b_incoterms = botao(&g, "b_incoterms", "Pesquisa Incoterms");
        nome(&g, "DESCRICAO_INCOTERMS");
        DBMemo5 = memo(&g, "DBMemo5", "Observações", "OBSERVACAO_INCOTERMS");
    }

    ui::TWinControl* ban = tabDadosBancarios;
    DBEdit16 = edit(ban, "DBEdit16", "Banco Beneficiário", "CODIGO_BANCO");
    b_banco = botao(ban, "b_banco", "Pesquisa Banco");
    nome(ban, "NOME_BANCO");
    DBMemo6 = memo(ban, "DBMemo6", "Banco no Brasil", "BANCO_BRASIL");
    SpeedButton13 = botao(ban, "SpeedButton13", "Pesquisa Observação");
    DBMemo3 = memo(ban, "DBMemo3", "Banco do Cliente", "BANCO_EXTERIOR");
    btnBancoCliente = botao(ban, "btnBancoCliente", "Pesquisa Observação");
    DBMemo4 = memo(ban, "DBMemo4", "Banco Co-responsável", "BANCO_CO_RESPONSAVEL");
    SpeedButton14 = botao(ban, "SpeedButton14", "Pesquisa Observação");
    btnObservacoesBanco = botao(ban, "btnObservacoesBanco", "Observações Banco");
    btnObservacoesBanco->SetCaption("Observações Banco");
    linha(ban).Line().Put(*btnObservacoesBanco);

    ui::TWinControl* exi = tabExigencias;
    ckbPossuiExigencias = &ui::CreateControl<ui::TDBCheckBox>(*this, "ckbPossuiExigencias", exi);
    ckbPossuiExigencias->SetCaption("Possui Exigências");
    ckbPossuiExigencias->ValueChecked = "1";
    ckbPossuiExigencias->ValueUnchecked = "0";
    ckbPossuiExigencias->SetDataSource(ds);
    ckbPossuiExigencias->SetDataField("EXIGENCIA");
    edtRequerInspecao = edit(exi, "edtRequerInspecao", "Requer Inspeção", "REQUER_INSPECAO");
    edtInspetor = edit(exi, "edtInspetor", "Inspetor", "INSPETOR");
    edtLicencaImportacao = edit(exi, "edtLicencaImportacao", "Licença Importação", "LICENCA_IMPORTACAO");
    edtOutrasInstrucoes = edit(exi, "edtOutrasInstrucoes", "Outras Instruções", "OUTRAS_INSTRUCOES");
    edtObservacaoExigencia = memo(exi, "edtObservacaoExigencia", "Observação", "OBSERVACAO_EXIGENCIA");
    btnObservacaoExigencia = botao(exi, "btnObservacaoExigencia", "Pesquisa Observação");
    btnAddObservacaoExigencia = botao(exi, "btnAddObservacaoExigencia", "Endereço Importador");

    // Both calls come last because they copy control pointers into handlers; a control created
    // after them would be captured as null.
    LigaPesquisas();
    LigaSaidas();
}

// Wires each search button to a query, and F3 in the edit to the button. Every search ends in
// Pesquisa, which also runs the edit's exit handler, so a picked code goes through the same checks
// as a typed one.
void TF_OrdemVendaExportacaoDetalhe::LigaPesquisas() {
    // F3 clicks the look-up only while it is enabled, so a locked field keeps its value
    auto f3 = [](ui::TDBEdit* e, ui::TSpeedButton* b) {
        e->OnKeyDown = [b](ui::TObject*, ui::Word& key, ui::TShiftState) {
            if (key == ui::VK_F3 && b->Enabled()) b->Click();
        };
    };
    // Restricts importers, consignees, notify parties, agents and forwarders to the entities that
    // V_ENTIDADE shows.
    const std::string entidades = " WHERE ID_ENTIDADE IN (SELECT ID_ENTIDADE FROM KORVA_VEN.V_ENTIDADE)";
    const std::string clientes = std::string(Prg) + "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\" "
                                 "FROM KORVA_FIN.CLIENTE" + entidades;
    // One row per searchable field. The SQL is a function and not a text because some queries
    // depend on the order's company or country, which are known only at the click.
    struct Busca {
        ui::TDBEdit* edit;
        ui::TSpeedButton* botao;
        const char* campo;
        std::function<std::string()> sql;
    };
    const std::vector<Busca> buscas = {
        {DBEdit4, b_cliente, "CODIGO_CLIENTE", [=] { return clientes; }},
        {DBEdit5, b_consignatario, "CODIGO_CONSIGNATARIO", [=] { return clientes; }},
        {DBEdit15, b_notificado, "CODIGO_NOTIFICADO", [=] { return clientes; }},
        {DBEdit14, b_despachante, "CODIGO_DESPACHANTE",
         [=] {
             return std::string(Prg) + "SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\" "
                    "FROM KORVA_MAT.FORNECEDOR" + entidades;
         }},
        {DBEdit12, b_agente, "CODIGO_AGENTE",
         [=] {
             return std::string(Prg) + "SELECT CODIGO_REPRESENTANTE \"Código\", RAZAO_SOCIAL \"Nome\" "
                    "FROM KORVA_FIN.REPRESENTANTE" + entidades + " ORDER BY RAZAO_SOCIAL";
         }},
        {dbeComprador, b_Comprador, "CODIGO_COMPRADOR",
         [] { return std::string(Prg) + "SELECT ID_ENTIDADE \"Código\", NOME \"Nome\" FROM KORVA_VEN.V_ENTIDADE"; }},
        {DBEdit6, b_pais, "CODIGO_PAIS",
         [] { return std::string(Prg) + "SELECT CODIGO_PAIS \"Código\", NOME \"Nome\" FROM KORVA_FIS.PAIS"; }},
        {DBEdit11, b_moeda, "CODIGO_MOEDA",
         [] { return std::string(Prg) + "SELECT CODIGO_INDICE \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIN.INDICE"; }},
        {DBEdit8, b_incoterms, "CODIGO_INCOTERMS",
         [] {
             return std::string(Prg) + "SELECT CODIGO_INCOTERMS \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.INCOTERMS";
         }},
        {DBEdit10, b_FormaPagamento, "CODIGO_FORMA_PAGAMENTO",
         [this] {
             // Offers payment forms open to every company, a null TODAS_EMPRESAS counting as open,
             // plus those listed for the order's company.
             return std::string(Prg) + "SELECT F.CODIGO_FORMA_PAGAMENTO \"Código\", F.DESCRICAO \"Descrição\" "
                    "FROM KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO F WHERE NVL(F.TODAS_EMPRESAS, 1) = 1 OR EXISTS (SELECT 1 "
                    "FROM KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO_EMP E WHERE E.ID_FORMA_PAGAMENTO_EXPORTACAO = "
                    "F.ID_FORMA_PAGAMENTO_EXPORTACAO AND E.CODIGO_EMPRESA = " + Numero(Empresa()) + ")";
         }},
        {DBEdit16, b_banco, "CODIGO_BANCO",
         [] { return std::string(Prg) + "SELECT CODIGO_BANCO \"Código\", NOME \"Nome\" FROM KORVA_FIN.BANCO"; }},
        {edtIdioma, btnIdioma, "ID_IDIOMA",
         [] { return std::string(Prg) + "SELECT ID_IDIOMA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_PCP.IDIOMA"; }},
        {edtPortoDestino, btnPortoDestino, "PORTO_DESTINO",
         [this] {
             // The check runs while the SQL is being built, before Pesquisa is entered, so a
             // refusal means that the picker does not open.
             if (Campo("CODIGO_PAIS").IsNull()) Recusa("Informe o País de Origem!", ui::TMsgDlgType::mtError);
             return std::string("/*PGR# 8564*/ SELECT P.SEQUENCIAL_PORTO \"Código\", P.DESCRICAO \"Porto\" "
                                "FROM KORVA_VEN.PORTO P, KORVA_FIS.PAIS PA WHERE PA.ID_PAIS = P.ID_PAIS AND PA.CODIGO_PAIS = ") +
                    Numero(Campo("CODIGO_PAIS").AsFloat());
         }},
        {dbedtDestinoAbate, btnDestinoAbate, "ID_DESTINO_ABATE",
         [this] {
             if (Zero(Campo("CODIGO_PAIS").AsVariant())) Recusa("Informe um País", ui::TMsgDlgType::mtWarning);
             // The same conditions as in dbedtDestinoAbateExit: type D, active or with no active
             // mark, and linked to the country. If they drifted apart, a market offered here could
             // be turned down by the exit check.
             return std::string(Prg) + "SELECT D.ID_DESTINO_ABATE \"Código\", D.DESCRICAO \"Descrição\", D.SIGLA \"Sigla\" "
                    "FROM KORVA_PEC.DESTINO_ABATE D WHERE D.TIPO_DESTINO = 'D' AND NVL(D.ATIVO, 1) = 1 AND EXISTS (SELECT 1 "
                    "FROM KORVA_PEC.DESTINO_ABATE_PAIS DP, KORVA_FIS.PAIS PA WHERE DP.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE "
                    "AND PA.ID_PAIS = DP.ID_PAIS AND PA.CODIGO_PAIS = " + Numero(Campo("CODIGO_PAIS").AsFloat()) + ")";
         }},
    };
    // The handlers copy b, since the vector is local and is gone when the buttons are clicked.
    for (const Busca& b : buscas) {
        b.botao->OnClick = [this, b](ui::TObject*) { Pesquisa(*b.edit, b.campo, b.sql()); };
        // The language field gets no F3 key; its search is reached by the button alone.
        if (b.edit != edtIdioma) f3(b.edit, b.botao);
    }
    btnProforma->OnClick = [this](ui::TObject*) {
        // Company and order are read at the click. The number is the second column of the SELECT,
        // after the key, hence the 2 passed for the result: the field stores the number and
        // edtProformaExit looks the proforma up by it. The list already leaves out proformas not
        // approved or not regularized, while a typed number meets those checks in the exit, with a
        // message for each.
        const std::string empresa = Numero(Empresa());
        const std::string ordem = Numero(IdOrdem());
        Pesquisa(*edtProforma, "NUMERO_PROFORMA",
                 "SELECT P.ID_PROFORMA \"Código\", P.NUMERO_PROFORMA \"Proforma\", NVL(P.IMPORTADOR, E.NOME) \"Importador\"\n"
                 "  FROM KORVA_VEN.PROFORMA P JOIN KORVA_VEN.PARAMETRO_EXPORTACAO PE ON PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
                 "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.CODIGO_ENTIDADE = P.CODIGO_IMPORTADOR\n"
                 " WHERE P.CODIGO_EMPRESA = " + empresa + "\n"
                 "   AND (P.SITUACAO = 'V' OR P.SITUACAO = CASE WHEN NVL(PE.UTILIZA_PROCESSO_WEB_PROFORMA, 0) = 1 THEN 'O' ELSE 'F' END)\n"
                 "   AND NVL(P.SITUACAO_APROVACAO, 'A') = 'A' AND NVL(P.REGULARIZADO, 'N') = 'S'\n"
                 "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA O WHERE O.ID_PROFORMA = P.ID_PROFORMA\n"
                 "                      AND O.ID_ORDEM_VENDA <> " + ordem + ")\n"
                 "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA_PROFORMA X WHERE X.ID_PROFORMA = P.ID_PROFORMA\n"
                 "                      AND X.ID_ORDEM_VENDA <> " + ordem + ")",
                 2, 2);
    };
    f3(edtProforma, btnProforma);
}

// Attaches what happens when a field is left: fetching the name that belongs to a code and
// refusing codes that may not be used. Pesquisa and AplicaProforma call these same handlers
// directly after changing a field.
void TF_OrdemVendaExportacaoDetalhe::LigaSaidas() {
    DBEdit4->OnExit = [this](ui::TObject*) {
        SaidaParte("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Importador");
        // Where the company requires a buyer and none is given, the importer becomes the buyer.
        // The buyer is stored as an entity key and not as a customer code, so the importer's
        // ID_ENTIDADE is looked up. An inactive importer does not get here, because SaidaParte
        // aborts first.
        if (Editando() && Campo("CODIGO_COMPRADOR").IsNull() && ParametroLigado("OBRIGA_COMPRADOR_ORDEM_VENDA") &&
            !Campo("RAZAO_SOCIAL_CLIENTE").IsNull()) {
            Campo("CODIGO_COMPRADOR").SetValue(BuscaValorCampo("KORVA_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", "",
                                                               Campo("CODIGO_CLIENTE").AsVariant()));
            Campo("NOME_COMPRADOR").SetValue(Campo("RAZAO_SOCIAL_CLIENTE").AsVariant());
        }
    };
    DBEdit5->OnExit = [this](ui::TObject*) {
        SaidaParte("CODIGO_CONSIGNATARIO", "RAZAO_SOCIAL_CONSIGNATARIO", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Consignatário");
    };
    DBEdit15->OnExit = [this](ui::TObject*) {
        SaidaParte("CODIGO_NOTIFICADO", "RAZAO_SOCIAL_NOTIFICADO", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Notificador");
    };
    DBEdit14->OnExit = [this](ui::TObject*) {
        SaidaParte("CODIGO_DESPACHANTE", "RAZAO_SOCIAL_DESPACHANTE", "KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", "Despachante");
    };
    DBEdit12->OnExit = [this](ui::TObject*) {
        // The name is looked up before the warning so that an unknown code does not bring up a
        // message about commission.
        if (!Editando()) return;
        const rtl::Variant codigo = Campo("CODIGO_AGENTE").AsVariant();
        const rtl::Variant razao = codigo.IsNullOrEmpty()
                                       ? rtl::Variant::Null()
                                       : BuscaValorCampo("KORVA_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE", "", codigo);
        // Commission type S needs no type in the agent's register, so it is not checked. This is a
        // warning and not a refusal: SaidaParte still runs below and fills the name.
        if (!razao.IsNullOrEmpty() && Campo("TIPO_COMISSAO").AsString() != "S" && !AgentePossuiTipoComissao(codigo))
            ui::MessageBox("Agente não possui \"Tipo de Comissão\" informada no seu cadastro.\r"
                           "Somente agentes com Tipo de Comissão serão aceitos!",
                           ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
        SaidaParte("CODIGO_AGENTE", "RAZAO_SOCIAL_AGENTE", "KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "Agente");
    };
    dbeComprador->OnExit = [this](ui::TObject*) {
        SaidaParte("CODIGO_COMPRADOR", "NOME_COMPRADOR", "KORVA_VEN.ENTIDADE", "ID_ENTIDADE", "Comprador");
    };
    // Also run by AplicaProforma, which copies the code alone and depends on this handler for the
    // description.
    DBEdit8->OnExit = [this](ui::TObject*) {
        if (!Editando()) return;
        Campo("DESCRICAO_INCOTERMS").SetValue(BuscaValorCampo("KORVA_VEN.INCOTERMS", "DESCRICAO", "CODIGO_INCOTERMS", "",
                                                              Campo("CODIGO_INCOTERMS").AsVariant()));
    };
    DBEdit16->OnExit = [this](ui::TObject*) {
        if (!Editando()) return;
        Campo("NOME_BANCO").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", Campo("CODIGO_BANCO").AsVariant()));
    };
    DBEdit6->OnExit = [this](ui::TObject* s) { DBEdit6Exit(s); };
    dbedtDestinoAbate->OnExit = [this](ui::TObject* s) { dbedtDestinoAbateExit(s); };
    edtPortoDestino->OnExit = [this](ui::TObject* s) { edtPortoDestinoExit(s); };
    DBEdit10->OnExit = [this](ui::TObject* s) { DBEdit10Exit(s); };
    DBEdit11->OnExit = [this](ui::TObject* s) { DBEdit11Exit(s); };
    edtIdioma->OnExit = [this](ui::TObject* s) { edtIdiomaExit(s); };
    edtProforma->OnExit = [this](ui::TObject* s) { edtProformaExit(s); };
    // The number picks the group box of the address form: 1 is the notify party, 2 the importer
    // and 3 the consignee.
    SpeedButton9->OnClick = [this](ui::TObject*) { MostraEndereco(2); };
    SpeedButton10->OnClick = [this](ui::TObject*) { MostraEndereco(1); };
    SpeedButton11->OnClick = [this](ui::TObject*) { MostraEndereco(3); };
    SpeedButton13->OnClick = [this](ui::TObject* s) { SpeedButton13Click(s); };
    btnBancoCliente->OnClick = [this](ui::TObject* s) { btnBancoClienteClick(s); };
    SpeedButton14->OnClick = [this](ui::TObject* s) { SpeedButton14Click(s); };
    btnObservacoesBanco->OnClick = [this](ui::TObject* s) { SpeedButton12Click(s); };
    btnObservacaoExigencia->OnClick = [this](ui::TObject* s) { btnObservacaoExigenciaClick(s); };
    btnAddObservacaoExigencia->OnClick = [this](ui::TObject* s) { btnAddObservacaoExigenciaClick(s); };
}

// ---------------------------------------------------------------- helpers

db::TField& TF_OrdemVendaExportacaoDetalhe::Campo(const char* nome) { return MainTable->FieldByName(nome); }

// A missing table counts as not editing, so this can be asked before an order is attached.
bool TF_OrdemVendaExportacaoDetalhe::Editando() const {
    return MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

// A null company reads as 0, which lets callers bind or format the value without testing it.
double TF_OrdemVendaExportacaoDetalhe::Empresa() {
    const rtl::Variant e = Campo("CODIGO_EMPRESA").AsVariant();
    return e.IsNullOrEmpty() ? 0 : e.AsFloat();
}

// The same rule as Empresa: a row without a key yet gives 0.
double TF_OrdemVendaExportacaoDetalhe::IdOrdem() {
    const rtl::Variant e = Campo("ID_ORDEM_VENDA").AsVariant();
    return e.IsNullOrEmpty() ? 0 : e.AsFloat();
}

// Off is the answer for a closed query, a company without a parameter row, a null column and any
// value but 1. It reads the row opened last, so buscaParametrosExp or TabDadosShow must have run
// for the current order.
bool TF_OrdemVendaExportacaoDetalhe::ParametroLigado(const char* coluna) {
    if (!Q_ParametroExportacao->Active() || Q_ParametroExportacao->IsEmpty()) return false;
    const rtl::Variant v = Q_ParametroExportacao->FieldByName(coluna).AsVariant();
    return !v.IsNullOrEmpty() && v.AsFloat() == 1;
}

// Locks an edit by making it read-only and grey, so its text can still be focused and copied.
// Disabling the button also stops F3, whose handler tests the button before clicking it. The
// button may be null.
void TF_OrdemVendaExportacaoDetalhe::Trava(ui::TDBEdit& edit, ui::TSpeedButton* botao, bool travado) {
    edit.SetReadOnly(travado);
    edit.SetColor(travado ? ui::clBtnFace : ui::clWindow);
    if (botao) botao->SetEnabled(!travado);
}

// Puts a picked value into the order as if it had been typed. A null result means that nothing was
// chosen, and the row is then left untouched, without entering edit.
void TF_OrdemVendaExportacaoDetalhe::Pesquisa(ui::TDBEdit& edit, const char* campo, const std::string& sql, int resultado,
                                              int coluna) {
    if (edit.CanFocus()) edit.SetFocus();
    const rtl::Variant r = F_PesquisaGlobal5->Open(sql, resultado, coluna, 3, pgStyle::pgWordSearch, "");
    if (r.IsNull()) return;
    if (!Editando()) MainTable->Edit();
    Campo(campo).SetValue(r);
    // The value was set on the field and not in the control, so the control is told to read it
    // again. The exit handler is then called by hand, because choosing from the picker does not
    // make the focus leave the edit.
    edit.DataLink().Reset();
    if (edit.OnExit) edit.OnExit(&edit);
}

// The common exit of the party fields. It fetches the party's name by its code, stores the name
// beside it and refuses a party that exists but is inactive. papel is the word the message uses
// for the party.
void TF_OrdemVendaExportacaoDetalhe::SaidaParte(const char* codigo, const char* nome, const char* tabela, const char* chave,
                                                const char* papel) {
    if (!Editando()) return;
    const rtl::Variant c = Campo(codigo).AsVariant();
    // The entity table keeps the name in NOME, the other party tables in RAZAO_SOCIAL.
    const std::string coluna = std::string(tabela) == "KORVA_VEN.ENTIDADE" ? "NOME" : "RAZAO_SOCIAL";
    const rtl::Variant n = c.IsNullOrEmpty() ? rtl::Variant::Null() : BuscaValorCampo(tabela, coluna, chave, "", c);
    Campo(nome).SetValue(n);
    // An empty, zero or unknown code ends here without a message; the name has just been replaced,
    // so no name of an earlier party stays beside it.
    if (Zero(c) || n.IsNullOrEmpty()) return;
    if (!EntidadeDoCodigoAtiva(tabela, chave, c))
        Recusa(std::string("Atenção! Esse ") + papel + " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               ui::TMsgDlgType::mtError);
}

// ---------------------------------------------------------------- frame

void TF_OrdemVendaExportacaoDetalhe::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // Made once with the editor and bound to the list's source, so MostraEndereco has only to
    // choose a box and show the form.
    F_OrdemVendaExportacaoComplemento =
        &ui::Create<TF_OrdemVendaExportacaoComplemento>(*this, "F_OrdemVendaExportacaoComplemento");
    F_OrdemVendaExportacaoComplemento->Liga(Lista.DS_MainTable.get());
    // the queue row of a save goes into the save's transaction, after the order row
    OnCommit = [this](int tipo) {
        // The request is taken and cleared before it is used, so one request gives at most one
        // queue row and the next save starts without any. The row is written only for tipo 0.
        const char operacao = filaPendente_;
        filaPendente_ = 0;
        if (tipo == 0 && operacao) EnfileiraOSGT(operacao);
    };
    // Hands over to the list's question about a changed proforma. SpeedButton15Click, which runs
    // its own transaction, calls this hook itself.
    OnBeforeSave = [this] { Lista.PerguntaProforma(*MainTable); };
}

// Adds a pending row for the order to the OSGT queue. An inclusion, I, goes in directly; an
// update, U, first has to pass the test below.
void TF_OrdemVendaExportacaoDetalhe::EnfileiraOSGT(char operacao) {
    const std::string ordem = Numero(IdOrdem());
    if (operacao == 'U') {
        // a done inclusion and no pending update: updates keep being queued once update rows exist
        auto verifica = Consulta(
            "Q_VerificaIntegracaoFila",
            "SELECT COUNT(*) QUANTIDADE FROM DUAL\n"
            " WHERE EXISTS (SELECT 1 FROM KORVA_VEN.INTEGRACAO_OSGT Q WHERE Q.TABELA = 'ORDEM_VENDA' AND Q.CHAVE = :chave\n"
            "                  AND Q.CODIGO_EMPRESA = :codigo_empresa AND Q.TIPO_TRANSACAO = 'I' AND Q.STATUS_INTEGRACAO = 'I')\n"
            "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.INTEGRACAO_OSGT Q WHERE Q.TABELA = 'ORDEM_VENDA' AND Q.CHAVE = :chave\n"
            "                      AND Q.TIPO_TRANSACAO = 'U' AND Q.STATUS_INTEGRACAO = 'P')");
        verifica->ParamByName("chave").SetValue(rtl::Variant(IdOrdem()));
        verifica->ParamByName("codigo_empresa").SetValue(rtl::Variant(Empresa()));
        verifica->Open();
        // The SELECT runs over DUAL, which has one row, so the count is 1 when both conditions
        // hold and 0 otherwise. Example: with the inclusion done and an update still pending the
        // result is 0 and nothing is added; the row carries no order data beyond the key and
        // company, so the waiting one already stands for this change.
        if (verifica->FieldByName("QUANTIDADE").AsFloat() == 0) return;
    }
    // Runs on the same database alias as the rest of the editor. The time below is a number of
    // days: multiplied by 86400 it becomes seconds, adding 0.5 before the floor rounds to the
    // nearest one, and the division turns it back into days.
    db::TQuery fila("upd_Integracao_OSGT");
    fila.SetDatabaseName("Data_Base");
    fila.SQL().SetText(
        "INSERT INTO KORVA_VEN.INTEGRACAO_OSGT (ID_INTEGRACAO_OSGT, CHAVE, DATA_TRANSACAO, TABELA, TIPO_TRANSACAO,\n"
        "  STATUS_INTEGRACAO, CODIGO_EMPRESA, USUARIO)\n"
        "VALUES (:ID_INTEGRACAO_OSGT, :CHAVE, :DATA_TRANSACAO, 'ORDEM_VENDA', :TIPO_TRANSACAO, 'P', :CODIGO_EMPRESA, :USUARIO)");
    fila.ParamByName("ID_INTEGRACAO_OSGT").SetValue(rtl::Variant(ProximoSequencial("KORVA_VEN.SQ_INTEGRACAO_OSGT")));
    fila.ParamByName("CHAVE").SetValue(rtl::Variant(IdOrdem()));
    // the workstation clock, to the second
    fila.ParamByName("DATA_TRANSACAO").SetValue(rtl::Variant::FromDate(std::floor(rtl::Now() * 86400.0 + 0.5) / 86400.0));
    fila.ParamByName("TIPO_TRANSACAO").SetValue(rtl::Variant(std::string(1, operacao)));
    fila.ParamByName("CODIGO_EMPRESA").SetValue(rtl::Variant(Empresa()));
    fila.ParamByName("USUARIO").SetValue(rtl::Variant(UsuarioBanco()));
    fila.ExecSQL();
    // Any count other than one raises an error, so the save does not end normally without its
    // queue row.
    if (fila.RowsAffected() != 1) throw rtl::Exception("A fila OSGT não recebeu a linha da ordem " + ordem + ".");
}

void TF_OrdemVendaExportacaoDetalhe::reiniciaControlesTela() {
    // The single editor is reused for one order after another; clearing the flags makes each tab
    // read its data again for the order now shown.
    abriuProdutosInvoice = abriuProducao = abriuInvoice = abriuFinanceiro = abriuRemessaArmazem = abriuDocumentos =
        abriuDocsAnexos = false;
}

// Reads the export parameters of the order's company and applies what depends on them and on the
// category, so it runs at FormShow and again whenever the category or type changes.
void TF_OrdemVendaExportacaoDetalhe::buscaParametrosExp() {
    if (!MainTable || !MainTable->Active()) return;
    Q_ParametroExportacao->Close();
    Q_ParametroExportacao->ParamByName("codigo_empresa").SetValue(rtl::Variant(Empresa()));
    Q_ParametroExportacao->Open();
    // A proforma may be entered only when the company works with proformas and the order is of
    // category C.
    const bool comProforma = ParametroLigado("UTILIZA_PROFORMA") && Campo("CATEGORIA").AsString() == "C";
    Trava(*edtProforma, btnProforma, !comProforma);
    obrigaInformarProforma = comProforma;
    // When proformas do not apply, an order in edit loses its proforma fields together with the
    // production companies waiting to be copied from it. Fields already null are not written
    // again.
    if (!comProforma && Editando()) {
        for (const char* c : {"NUMERO_PROFORMA", "ID_PROFORMA", "IMPORTADOR_PROFORMA"})
            if (!Campo(c).IsNull()) Campo(c).SetValue(rtl::Variant::Null());
        ProformaEmpresasPendente = rtl::Variant::Null();
    }
    // Needed only when the numbering belongs to another company. empresaMatriz must have been set
    // before this call, which is why FormShow assigns it first.
    if (empresaMatriz != 0 && empresaMatriz != static_cast<int>(Empresa())) {
        Q_ParametroMatriz->Close();
        Q_ParametroMatriz->ParamByName("codigo_empresa_matriz").SetValue(rtl::Variant(empresaMatriz));
        Q_ParametroMatriz->Open();
    }
}

// Allowed while no production order item refers to the order. COUNT(*) is passed in place of a
// column, so the result is a number and Zero means none.
bool TF_OrdemVendaExportacaoDetalhe::permiteAlterarProforma() {
    return Zero(BuscaValorCampo("KORVA_PCP.ITEM_TABELA_PCP", "COUNT(*)", "ID_ORDEM_VENDA", "", rtl::Variant(IdOrdem())));
}

// Locks or frees the commission fields as a group. TabDadosShow passes whether the order has no
// invoices, since from the first invoice on each invoice carries its own commission terms.
void TF_OrdemVendaExportacaoDetalhe::ConfiguraCamposComissao(bool on) {
    for (ui::TDBEdit* e : {DBEdit12, DBEdit13}) {
        e->SetReadOnly(!on);
        e->SetColor(on ? ui::clWindow : ui::clMenu);
    }
    DBMemo1->SetReadOnly(!on);
    DBMemo1->SetColor(on ? ui::clWindow : ui::clMenu);
    RaruzoDBRadioGroup2->SetEnabled(on);
    b_agente->SetEnabled(on);
}

void TF_OrdemVendaExportacaoDetalhe::HabilitaMoeda(const rtl::Variant& vIdOrdemVenda) {
    // Counts the order's containers that are released for shipping and in situation F; one is
    // enough to fix the currency. The table argument carries the join to the invoices, so the key
    // column is given with its alias.
    const rtl::Variant liberados = BuscaValorCampo(
        "KORVA_VEN.CONTAINER C JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE", "COUNT(*)", "I.ID_ORDEM_VENDA",
        "C.DATA_LIBERACAO_EXPEDICAO IS NOT NULL AND C.SITUACAO = 'F'", vIdOrdemVenda);
    const bool trava = !Zero(liberados);
    DBEdit11->SetEnabled(!trava);
    b_moeda->SetEnabled(!trava);
    DBEdit11->SetColor(trava ? ui::clMenu : ui::clWindow);
}

// Closes the order's shipping or undoes the closure. It writes the closure columns and the order's
// own row in one transaction, and changes the caption only at the end, so a failure leaves the
// button offering the same action as before.
void TF_OrdemVendaExportacaoDetalhe::SpeedButton15Click(ui::TObject*) {
    GravaEmEdicao();
    // Read once, before anything changes the caption, and used for every choice below.
    const bool encerra = SpeedButton15->Caption() == "&Encerrar Expedição";
    db::TDatabase& banco = *MainTable->Database();
    // the save's question is asked before the write lock is taken
    if (MainTable->State() == db::dsBrowse) MainTable->Edit();
    if (OnBeforeSave) OnBeforeSave();
    // the closure and the order's save are one write: both or neither
    banco.StartTransaction();
    try {
        // One reading of the server clock serves both the date column and the text in FECHAMENTO,
        // so the two show the same moment.
        const rtl::TDateTime agora = DataHoraServidor();
        const std::string usuario = UsuarioBanco();
        auto q = Consulta("Q_EncerraExpedicao",
                          "UPDATE /*PROG #7313*/ KORVA_VEN.ORDEM_VENDA SET DATA_CONCLUSAO_EXPEDICAO = :data,\n"
                          "       USUARIO_CONCLUSAO_EXPEDICAO = :usuario, SITUACAO_CONCLUSAO_EXPEDICAO = :situacao\n"
                          " WHERE ID_ORDEM_VENDA = :id_ordem_venda");
        q->ParamByName("data").SetValue(encerra ? rtl::Variant(agora) : rtl::Variant::Null());
        q->ParamByName("usuario").SetValue(encerra ? rtl::Variant(usuario) : rtl::Variant::Null());
        q->ParamByName("situacao").SetValue(rtl::Variant(encerra ? "1" : "0"));
        q->ParamByName("id_ordem_venda").SetValue(rtl::Variant(IdOrdem()));
        q->ExecSQL();
        // No row changed means that the order is not in the database; the exception leads to the
        // rollback below.
        if (q->RowsAffected() != 1) throw rtl::EDatabaseError("Ordem de venda não encontrada!");
        // FECHAMENTO can be written only while the row is in edit, so the state is tested again
        // here, inside the transaction.
        if (MainTable->State() == db::dsBrowse) MainTable->Edit();
        // Stores the user and the time in one text. In this format nn stands for minutes, since mm
        // is already the month. FormShow only tests whether the field is null, to choose the
        // caption.
        if (encerra) Campo("FECHAMENTO").SetAsString(usuario + " - " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", agora));
        else Campo("FECHAMENTO").Clear();
        forms::GravaEmTransacao(*MainTable, OnCommit);
    } catch (...) {
        // The transaction may already have been ended by the step that failed, so it is rolled
        // back only if still open. The exception goes on to the caller either way.
        if (banco.InTransaction()) banco.Rollback();
        throw;
    }
    // Puts the order back in edit, as it was before the click.
    Altera();
    SpeedButton15->SetCaption(encerra ? "&Desfazer Encerramento Expedição" : "&Encerrar Expedição");
}

void TF_OrdemVendaExportacaoDetalhe::validaCambio(db::TDataSet& container) {
    // Only exchange marked N is checked: it needs a date and a rate other than 0. The container
    // code calls this through Containers->ValidaCambio.
    if (container.FieldByName("CAMBIO").AsString() != "N") return;
    if (container.FieldByName("DATA_TAXA_CAMBIO").IsNull() || Zero(container.FieldByName("VALOR_TAXA_CAMBIO").AsVariant()))
        Recusa("Atenção!  Para câmbio negociado é obrigatório informar a data e o valor do câmbio! Por favor, verifique!",
               ui::TMsgDlgType::mtWarning);
}

void TF_OrdemVendaExportacaoDetalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    // Taken once at the start; the later choices between a new and a stored order all use this
    // value.
    const bool inserindo = MainTable->State() == db::dsInsert;
    // The starting point for edtProformaExit, which does its work only when the number differs
    // from this one.
    numeroProformaOld = Campo("NUMERO_PROFORMA").AsString();
    // Pending production companies and a pending queue operation belong to the order shown before;
    // left here, they would be written with this one.
    ProformaEmpresasPendente = rtl::Variant::Null();
    filaPendente_ = 0;
    // Must come before buscaParametrosExp, which uses it to decide whether the second parameter
    // row is needed.
    empresaMatriz = EmpresaMatriz(Empresa());
    SpeedButton15->SetCaption(Campo("FECHAMENTO").IsNull() ? "&Encerrar Expedição" : "&Desfazer Encerramento Expedição");
    reiniciaControlesTela();
    PageControl1->SetActivePage(TabDados);
    buscaParametrosExp();
    // Opened before ControlesOSGT, which enables the integrate button according to whether the
    // order has a queue row.
    AbreIntegracao();
    TabDocumento->SetTabVisible(false);
    // the attachments' work folder, private to the user
    TempKorva = PastaTemporaria() + "/KORVA/";
    std::filesystem::create_directories(TempKorva);
    // The replace option sets the permissions to the owner's alone, even when the folder already
    // existed with wider ones.
    std::filesystem::permissions(TempKorva, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    // Called directly so that the parameters, invoices and containers of this order are open
    // before the steps below use them.
    TabDadosShow(Sender);
    HabilitaMoeda(rtl::Variant(IdOrdem()));
    // Runs the country exit to bring the market and its lock in line with the country of the order
    // just shown. The exits compare before writing most fields, so opening an unchanged order does
    // not rewrite them.
    DBEdit6Exit(Sender);
    PrePagamento();
    // Comes after the country exit and PrePagamento and depends on the order's ID_PROFORMA alone.
    TravaProforma();
    // Category and type can be chosen only while the order is new. On a stored order they stay
    // fixed, since tabs, proforma and documents follow from them.
    rgCategoria->SetEnabled(inserindo);
    rdgTipo->SetEnabled(inserindo);
    // Must be set before TabVisibilidadeCategoria, which needs it to decide on the financial tab.
    vAtivaControleFinanceiroNaOrdemPagamento = ParametroLigado("ATIVA_CONTROLE_FINANCEIRO_OP");
    AbaFinanceiro->MostraControleFinanceiro(vAtivaControleFinanceiroNaOrdemPagamento);
    // A new order has no key in the database yet, so there is no summary to read for it.
    if (vAtivaControleFinanceiroNaOrdemPagamento && !inserindo) AbaFinanceiro->AbreResumo(IdOrdem());
    TabVisibilidadeCategoria();
    // A new order starts with the trade name of the company chosen in the list.
    if (inserindo)
        Campo("MARCA").SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "NOME_FANTASIA", "CODIGO_EMPRESA", "",
                                                Lista.DBLookupComboBox1->KeyValue()));
    ControlesOSGT();
    // A new order cannot have a queue row, so the header's integration texts are left empty.
    if (inserindo) Q_Integracao_OSGT->Close();
    if (PaginaOrdemCompra.Abre) PaginaOrdemCompra.Abre();
    // The click handlers are run by hand because no button was clicked; they set the type panel
    // and the production and purchase tabs for this order.
    rgCategoriaClick(Sender);
    rdgTipoClick(Sender);
    tbContraMarca->SetTabVisible(Texto(Campo("EXIGE_CONTROLE_CONTRA_MARCA").AsVariant()) == "1");
    AbaContraMarca->Abre(IdOrdem());
    AbaEtiquetas->Abre(IdOrdem());
}

void TF_OrdemVendaExportacaoDetalhe::FormActivate(ui::TObject* Sender) {
    TF_DetailGrid5::FormActivate(Sender);
    // Purchase orders are written in another session, so they are read again when the user comes
    // back to this window.
    if (PaginaOrdemCompra.Abre) PaginaOrdemCompra.Abre();
}

void TF_OrdemVendaExportacaoDetalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid5::FormClose(Sender, Action);
    // caNone means that the inherited close was refused and the form stays open, so its data must
    // stay open too.
    if (Action == ui::TCloseAction::caNone) return;
    Q_Invoice->Close();
    Containers->Q_Container->Close();
    Containers->Q_ContainerProduto->Close();
    // Closing without saving drops the production companies taken from a proforma; the stored ones
    // were not touched.
    ProformaEmpresasPendente = rtl::Variant::Null();
    filaPendente_ = 0;
}

// Opens what the sale page depends on: the parameters first, because the invoice query takes the
// FOB setting as a parameter, then the invoices and their containers. It is the page's OnShow and
// is also called by FormShow.
void TF_OrdemVendaExportacaoDetalhe::TabDadosShow(ui::TObject*) {
    if (!MainTable || !MainTable->Active()) return;
    Q_ParametroExportacao->Close();
    Q_ParametroExportacao->ParamByName("codigo_empresa").SetValue(rtl::Variant(Empresa()));
    Q_ParametroExportacao->Open();
    Q_Invoice->Close();
    Q_Invoice->ParamByName("id_ordem_venda").SetValue(rtl::Variant(IdOrdem()));
    Q_Invoice->ParamByName("id_invoice").SetValue(rtl::Variant::Null());
    // A company without a parameter row gets 0, so the invoice query still receives a value.
    Q_Invoice->ParamByName("utiliza_valor_base_fob")
        .SetValue(Q_ParametroExportacao->IsEmpty() ? rtl::Variant(0)
                                                   : Q_ParametroExportacao->FieldByName("UTILIZA_VALOR_BASE_FOB").AsVariant());
    Q_Invoice->Open();
    Containers->Abre(IdOrdem());
    // The commission can be edited on the order only while it has no invoice.
    ConfiguraCamposComissao(Q_Invoice->IsEmpty());
    PageControl2->SetActivePage(tabNegociacao);
    ui::Application().ProcessMessages();
}

// The group's click runs before the chosen button reaches the field (that is
// written when the group is left), so the tabs follow the button shown.
std::string TF_OrdemVendaExportacaoDetalhe::Escolha(ui::TDBRadioGroup* grupo, const char* campo) {
    // An index of -1 means that no button is chosen, and the stored field answers instead.
    // Example: clicking "Sem Contrato" gives S here although CATEGORIA still holds C.
    if (grupo && grupo->ItemIndex() >= 0) return grupo->Value();
    return Campo(campo).AsString();
}

// Shows the invoice, document and payment order tabs for orders with contract. The financial tab
// also needs the company's financial control switch.
void TF_OrdemVendaExportacaoDetalhe::TabVisibilidadeCategoria() {
    const bool comContrato = Escolha(rgCategoria, "CATEGORIA") == "C";
    for (ui::TTabSheet* t : {TabInvoices, TabDocumento, TabDocsAnexos, tabOrdensPagamento}) t->SetTabVisible(comContrato);
    TabFinanceiro->SetTabVisible(comContrato && vAtivaControleFinanceiroNaOrdemPagamento);
    // The category also decides whether a proforma may be entered, so the parameters are applied
    // again.
    buscaParametrosExp();
}

void TF_OrdemVendaExportacaoDetalhe::rgCategoriaClick(ui::TObject*) {
    if (!MainTable || !MainTable->Active()) return;
    // The type matters only for orders with contract, so the whole panel disappears for the
    // others.
    const bool comContrato = Escolha(rgCategoria, "CATEGORIA") == "C";
    pnlTipo->SetVisible(comContrato);
    pnlTipo->SetEnabled(comContrato);
}

void TF_OrdemVendaExportacaoDetalhe::rgCategoriaPropertiesChange(ui::TObject*) {
    // Changes made while the form is still hidden are skipped; FormShow sets the tabs itself when
    // everything is loaded.
    if (!MainTable || !MainTable->Active() || !Visible()) return;
    TabVisibilidadeCategoria();
}

void TF_OrdemVendaExportacaoDetalhe::rdgTipoClick(ui::TObject*) {
    // Without contract the type does not apply, and the tabs below are left as they are.
    if (!MainTable || !MainTable->Active() || Escolha(rgCategoria, "CATEGORIA") == "S") return;
    const std::string tipo = Escolha(rdgTipo, "TIPO");
    const bool informa = ParametroLigado("INFORMAR_ORDEM_COMPRA");
    // Type ED shows the production tab; type IC shows the purchase tab, as does
    // INFORMAR_ORDEM_COMPRA for any type. Example: IE with that switch off shows neither, and with
    // it on shows the purchase tab without its change button.
    TabLinhaProducao->SetTabVisible(tipo == "ED");
    if (PaginaOrdemCompra.BotaoAltera) PaginaOrdemCompra.BotaoAltera->SetVisible(!informa);
    tabOrdemCompra->SetTabVisible(tipo == "IC" || informa);
}

void TF_OrdemVendaExportacaoDetalhe::PageControl1Change(ui::TObject*) {
    ui::TTabSheet* aba = PageControl1->ActivePage();
    // Each branch below loads its tab. Those with a flag do it once per order, since
    // reiniciaControlesTela clears the flags.
    if (aba == TabProdutos && !abriuProdutosInvoice) {
        if (Editando()) {
            // the header's rules run here; a refusal on a new order leaves the flag clear so that the
            // next visit retries. A stored order still shows the items it holds, once told: its save
            // checks the header again.
            const bool nova = MainTable->State() == db::dsInsert;
            try {
                // Post runs the list's BeforePost rules, so a header that breaks one is refused on
                // entering the tab. Edit follows at once to keep the order open for typing. Only
                // EAbort is caught, the sign of a refusal already explained to the user; other
                // errors go on.
                MainTable->Post();
                MainTable->Edit();
            } catch (const rtl::EAbort&) {
                if (nova) throw;
            }
        }
        AbaProduto->AplicaBaseFOB(ParametroLigado("UTILIZA_VALOR_BASE_FOB"));
        AbaProduto->Abre(IdOrdem());
        // Reached also after a refusal on a stored order, whose items were loaded all the same.
        // edtProformaExit clears the flag when another proforma is linked.
        abriuProdutosInvoice = true;
    } else if (aba == TabLinhaProducao && !abriuProducao) {
        // The flag takes the tab's visibility, so a hidden tab is not marked as loaded and is
        // opened when it becomes visible.
        abriuProducao = TabLinhaProducao->TabVisible();
        const bool distribui = ParametroLigado("DISTRIBUI_PRODUCAO_ENCOMENDADA");
        AbaProducao->pnlLiberacao->SetVisible(distribui);
        // The release panel and its data exist only for companies that distribute ordered
        // production.
        if (abriuProducao && distribui) AbaProducao->Abre(IdOrdem());
    } else if (aba == tabOrdemCompra) {
        // No flag here: the purchase orders are read on every visit. The payment orders further
        // down are treated the same way.
        if (PaginaOrdemCompra.Abre) PaginaOrdemCompra.Abre();
    } else if (aba == TabInvoices && !abriuInvoice) {
        // TabDadosShow has opened the invoices already; closing and opening brings in what changed
        // in the database since then.
        Q_Invoice->Close();
        Q_Invoice->Open();
        Containers->Abre(IdOrdem());
        abriuInvoice = true;
    } else if (aba == TabFinanceiro && !abriuFinanceiro) {
        AbaFinanceiro->AbreFinanceiro(IdOrdem());
        abriuFinanceiro = true;
    } else if (aba == tabOrdensPagamento) {
        AbaFinanceiro->AbreOrdensPagamento(IdOrdem());
    } else if (aba == TabDocumento && !abriuDocumentos) {
        AbaDocumentos->Abre(IdOrdem());
        abriuDocumentos = true;
    } else if (aba == TabDocsAnexos && !abriuDocsAnexos) {
        AbaDocsAnexos->Abre(IdOrdem());
        abriuDocsAnexos = true;
    }
}

// Run before a save. Besides posting the details it decides on the queue row: U for a stored order
// in edit of a company with the integration, 0 otherwise. A new order gets 0 here; its inclusion
// is requested by the integrate button.
void TF_OrdemVendaExportacaoDetalhe::PostaDetalhes() {
    // Moving the focus makes the control being typed in hand its value to the field and run its
    // exit handler before anything is posted.
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    // Post is valid only in edit or insert, so the state is tested first, for the items below as
    // well.
    if (Q_Invoice->State() == db::dsEdit || Q_Invoice->State() == db::dsInsert) Q_Invoice->Post();
    db::TDataSet& itens = *AbaProduto->Q_Produto;
    if (itens.State() == db::dsEdit || itens.State() == db::dsInsert) itens.Post();
    AbaProducao->Posta();
    AbaEtiquetas->Posta();
    // a changed order of an integrated company queues its update row with the save
    filaPendente_ = MainTable->State() == db::dsEdit && ParametroLigado("UTILIZA_INTEGRACAO_OSGT") ? 'U' : 0;
}

void TF_OrdemVendaExportacaoDetalhe::B_GravaClick(ui::TObject* Sender) {
    // Must come before the inherited save, because it reads MainTable's edit state to choose the
    // queue operation.
    PostaDetalhes();
    TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_OrdemVendaExportacaoDetalhe::B_NovoClick(ui::TObject* Sender) {
    // The current order's details are posted before the inherited handler moves on to a new order.
    // Afterwards the category and type are enabled according to the state it left, and their
    // handlers bring the tabs in line.
    PostaDetalhes();
    TF_DetailGrid5::B_NovoClick(Sender);
    const bool inserindo = MainTable->State() == db::dsInsert;
    rgCategoria->SetEnabled(inserindo);
    rdgTipo->SetEnabled(inserindo);
    rgCategoriaClick(Sender);
    rdgTipoClick(Sender);
}

void TF_OrdemVendaExportacaoDetalhe::B_SairClick(ui::TObject* Sender) {
    // Makes the value still being typed reach the row, and its exit run, before the inherited
    // handler acts.
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    TF_DetailGrid5::B_SairClick(Sender);
}

// ---------------------------------------------------------------- OSGT

void TF_OrdemVendaExportacaoDetalhe::AbreIntegracao() {
    // Shows the state of the order's latest queue row; the query sorts the newest first, so the
    // first row is the one read.
    Q_Integracao_OSGT->Close();
    Q_Integracao_OSGT->ParamByName("chave").SetValue(rtl::Variant(IdOrdem()));
    Q_Integracao_OSGT->ParamByName("codigo_empresa").SetValue(rtl::Variant(Empresa()));
    Q_Integracao_OSGT->Open();
    // STATUS is the plain letter, while STATUS_INTEGRACAO is the word shown. With no row the
    // letter is empty and the normal text colour is used.
    const std::string estado = Q_Integracao_OSGT->FieldByName("STATUS").AsString();
    dbIntegracao->Font().Color = estado == "P" ? ui::clNavy : estado == "I" ? ui::clGreen : estado == "E" ? ui::clRed
                                                                                                          : ui::clWindowText;
}

// Shows the integration controls for companies that use it. For the others it stops early and
// leaves the type field and the list query untouched.
void TF_OrdemVendaExportacaoDetalhe::ControlesOSGT() {
    const bool osgt = ParametroLigado("UTILIZA_INTEGRACAO_OSGT");
    B_Integrar_OSGT->SetVisible(osgt);
    dbTipoExportacao->SetVisible(osgt);
    dbIntegracao->SetVisible(osgt);
    dbOperacao->SetVisible(osgt);
    if (!osgt) return;
    Q_TipoExportacao->Close();
    Q_TipoExportacao->Open();
    dbTipoExportacao->SetEnabled(true);
    // An order in edit without an export type gets 01. A stored choice is kept.
    if (Editando() && Campo("TIPO_EXPORTACAO_OSGT").IsNull())
        Campo("TIPO_EXPORTACAO_OSGT").SetValue(rtl::Variant(std::string("01")));
    // The inclusion is offered only while the order has no queue row. Once it has one, later
    // changes are queued as updates by the normal save.
    if (Editando()) B_Integrar_OSGT->SetEnabled(!Q_Integracao_OSGT->Active() || Q_Integracao_OSGT->IsEmpty());
}

void TF_OrdemVendaExportacaoDetalhe::B_Integrar_OSGTClick(ui::TObject*) {
    ExecutaOnExit();
    // Without an export type nothing is saved or queued; the user is taken to the field.
    if (Campo("TIPO_EXPORTACAO_OSGT").IsNull()) {
        ui::MessageDlg("Informe o tipo exportação!", ui::TMsgDlgType::mtError, ui::mbOK);
        Q_Integracao_OSGT->Close();
        if (dbTipoExportacao->CanFocus()) dbTipoExportacao->SetFocus();
        return;
    }
    // the inclusion row is written by the save, in its transaction: a refused save queues nothing
    filaPendente_ = 'I';
    try {
        Grava();
    } catch (...) {
        // Without this reset, a later ordinary save could queue the inclusion that was refused
        // now.
        filaPendente_ = 0;
        throw;
    }
    // The save ended the edit; the order is reopened and its new queue row is shown. The button is
    // then disabled, as the inclusion has been queued.
    MainTable->Edit();
    AbreIntegracao();
    B_Integrar_OSGT->SetEnabled(false);
}

// ---------------------------------------------------------------- "Venda" exits

void TF_OrdemVendaExportacaoDetalhe::DBEdit6Exit(ui::TObject* Sender) {
    // Checks the country and brings the market into line with it. It runs when the field is left,
    // after a search, after a proforma is applied and when the form is shown.
    if (!Editando()) return;
    // Empties the market and unlocks it. Used when there is no country, when the country is
    // unknown or when it has no market.
    auto destinoLivre = [this] {
        for (const char* c : {"ID_DESTINO_ABATE", "DESCRICAO_DESTINO_ABATE"})
            if (!Campo(c).IsNull()) Campo(c).SetValue(rtl::Variant::Null());
        Trava(*dbedtDestinoAbate, btnDestinoAbate, false);
    };
    const rtl::Variant pais = Campo("CODIGO_PAIS").AsVariant();
    // The market depends on the country, so clearing the country clears the market as well.
    if (Zero(pais)) {
        destinoLivre();
        return;
    }
    const rtl::Variant nome = BuscaValorCampo("KORVA_FIS.PAIS", "NOME", "CODIGO_PAIS", "", pais);
    if (nome.IsNullOrEmpty()) {
        // An unknown country is removed from the order with a warning, but without aborting, so
        // the focus can move on.
        ui::MessageDlg("País não cadastrado no Sistema", ui::TMsgDlgType::mtWarning, ui::mbOK);
        Campo("DESCRICAO_PAIS").SetValue(rtl::Variant::Null());
        Campo("CODIGO_PAIS").SetValue(rtl::Variant::Null());
        destinoLivre();
        return;
    }
    // Writes the name only when it differs, so showing an order does not rewrite it.
    if (Texto(Campo("DESCRICAO_PAIS").AsVariant()) != nome.AsString()) Campo("DESCRICAO_PAIS").SetValue(nome);
    db::TQuery destinos("Q_DestinosPais");
    destinos.SetDatabaseName("Data_Base");
    destinos.SQL().SetText(
        "SELECT D.ID_DESTINO_ABATE, D.DESCRICAO FROM KORVA_PEC.DESTINO_ABATE D, KORVA_PEC.DESTINO_ABATE_PAIS DP, KORVA_FIS.PAIS P\n"
        " WHERE DP.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE AND P.ID_PAIS = DP.ID_PAIS AND D.ATIVO = 1\n"
        "   AND P.CODIGO_PAIS = :codigo_pais ORDER BY D.ID_DESTINO_ABATE");
    destinos.ParamByName("codigo_pais").SetValue(pais);
    destinos.Open();
    const int quantos = destinos.RecordCount();
    if (quantos == 0) {
        destinoLivre();
    } else {
        // a stored market allowed for the country stays; the first allowed one is proposed only in its place
        const rtl::Variant atual = Campo("ID_DESTINO_ABATE").AsVariant();
        // Locate leaves the cursor on the current market when the country allows it; otherwise the
        // lowest key is taken. Example: a country with markets 2 and 5 keeps a stored 5, but
        // replaces a stored 7 with 2.
        if (atual.IsNullOrEmpty() || !destinos.Locate("ID_DESTINO_ABATE", atual)) destinos.First();
        const rtl::Variant escolhido = destinos.FieldByName("ID_DESTINO_ABATE").AsVariant();
        if (Texto(atual) != Texto(escolhido)) Campo("ID_DESTINO_ABATE").SetValue(escolhido);
        // With a single market there is nothing to choose, so the field is locked; with several it
        // stays open.
        Trava(*dbedtDestinoAbate, btnDestinoAbate, quantos == 1);
    }
    // Called in the cases with a country, so that the description, mark control and limits follow
    // the market just set or cleared.
    dbedtDestinoAbateExit(Sender);
}

void TF_OrdemVendaExportacaoDetalhe::dbedtDestinoAbateExit(ui::TObject*) {
    if (!Editando()) return;
    // Compares as text and writes only on a difference, a null and an empty value counting as
    // equal. This keeps unchanged fields from being written when the form is shown.
    auto poe = [this](const char* c, const rtl::Variant& v) {
        if (Texto(Campo(c).AsVariant()) != Texto(v)) Campo(c).SetValue(v);
    };
    const rtl::Variant destino = Campo("ID_DESTINO_ABATE").AsVariant();
    if (!Zero(destino)) {
        // A market is valid only for a country, so one without the other sends the user to the
        // country field and aborts.
        if (Zero(Campo("CODIGO_PAIS").AsVariant())) {
            ui::MessageDlg("Informe o País", ui::TMsgDlgType::mtWarning, ui::mbOK);
            if (DBEdit6->CanFocus()) DBEdit6->SetFocus();
            rtl::Abort();
        }
        // Finds the market under the same conditions as the search list and brings its mark rules:
        // whether marks must be controlled and the largest volume and weight. The country code is
        // joined into the condition as plain digits.
        auto r = BuscaRegistroParams(
            "KORVA_PEC.DESTINO_ABATE D",
            "D.DESCRICAO, D.EXIGE_CONTROLE_CONTRA_MARCA, D.VOLUME_MAXIMO_CONTRA_MARCA, D.PESO_MAXIMO_CONTRA_MARCA",
            "D.ID_DESTINO_ABATE",
            "D.TIPO_DESTINO = 'D' AND NVL(D.ATIVO, 1) = 1 AND EXISTS (SELECT 1 FROM KORVA_PEC.DESTINO_ABATE_PAIS DP, "
            "KORVA_FIS.PAIS P WHERE DP.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE AND P.ID_PAIS = DP.ID_PAIS AND P.CODIGO_PAIS = " +
                Numero(Campo("CODIGO_PAIS").AsFloat()) + ")",
            destino);
        if (r) {
            // the record comes as texts, an empty one for a null column
            auto valor = [&](const char* c) {
                // Empty text is turned back into null, so a null column of the market is stored as
                // null in the order.
                const std::string t = r->ParamByName(c).AsString();
                return t.empty() ? rtl::Variant::Null() : rtl::Variant(t);
            };
            poe("DESCRICAO_DESTINO_ABATE", valor("DESCRICAO"));
            poe("EXIGE_CONTROLE_CONTRA_MARCA", valor("EXIGE_CONTROLE_CONTRA_MARCA"));
            // The two limits are copied when the market requires mark control, because they apply
            // to the marks.
            if (Texto(valor("EXIGE_CONTROLE_CONTRA_MARCA")) == "1") {
                poe("QUANTIDADE_MAXIMA_VOLUME", valor("VOLUME_MAXIMO_CONTRA_MARCA"));
                poe("QUANTIDADE_MAXIMA_PESO", valor("PESO_MAXIMO_CONTRA_MARCA"));
            }
        } else {
            // An unknown or inactive market is removed without aborting, so the last line still
            // hides the marks tab.
            ui::ShowMessage("Destino não cadastrado ou inativo!");
            if (dbedtDestinoAbate->CanFocus()) dbedtDestinoAbate->SetFocus();
            Campo("ID_DESTINO_ABATE").SetValue(rtl::Variant::Null());
            poe("DESCRICAO_DESTINO_ABATE", rtl::Variant::Null());
            poe("EXIGE_CONTROLE_CONTRA_MARCA", rtl::Variant::Null());
        }
    } else {
        // Without a market, everything derived from it is cleared, the limits included.
        for (const char* c : {"DESCRICAO_DESTINO_ABATE", "EXIGE_CONTROLE_CONTRA_MARCA", "QUANTIDADE_MAXIMA_VOLUME",
                              "QUANTIDADE_MAXIMA_PESO"})
            poe(c, rtl::Variant::Null());
    }
    // The marks tab follows the field and not the market read above, so it is right in each of the
    // cases.
    tbContraMarca->SetTabVisible(Texto(Campo("EXIGE_CONTROLE_CONTRA_MARCA").AsVariant()) == "1");
}

void TF_OrdemVendaExportacaoDetalhe::edtPortoDestinoExit(ui::TObject*) {
    if (!Editando()) return;
    // The country is required even when the port is empty, because a port can be judged only
    // within its country.
    if (Campo("CODIGO_PAIS").IsNull()) Recusa("Informe o País de Origem!", ui::TMsgDlgType::mtError);
    const rtl::Variant porto = Campo("PORTO_DESTINO").AsVariant();
    if (porto.IsNullOrEmpty()) {
        Campo("DESCRICAO_PORTO").SetValue(rtl::Variant::Null());
        return;
    }
    // The port must belong to the order's country, so a port that exists elsewhere is refused with
    // the same message as an unknown one.
    const rtl::Variant descricao = BuscaValorCampo(
        "KORVA_VEN.PORTO", "DESCRICAO", "SEQUENCIAL_PORTO",
        "ID_PAIS IN (SELECT ID_PAIS FROM KORVA_FIS.PAIS WHERE CODIGO_PAIS = " + Numero(Campo("CODIGO_PAIS").AsFloat()) + ")",
        porto);
    if (descricao.IsNullOrEmpty())
        Recusa("Porto não cadastrado no Sistema ou não corresponte ao país informado!", ui::TMsgDlgType::mtError);
    Campo("DESCRICAO_PORTO").SetValue(descricao);
}

void TF_OrdemVendaExportacaoDetalhe::DBEdit10Exit(ui::TObject*) {
    if (Editando() && !Campo("CODIGO_FORMA_PAGAMENTO").IsNull()) {
        // Works in two steps: the code gives the key, and the key gives the description under the
        // condition that the form is open to the order's company. A form reserved for other
        // companies thus fails the second look-up even though its code exists.
        const rtl::Variant id = BuscaValorCampo("KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO", "ID_FORMA_PAGAMENTO_EXPORTACAO",
                                                "CODIGO_FORMA_PAGAMENTO", "", Campo("CODIGO_FORMA_PAGAMENTO").AsVariant());
        if (!Zero(id) && id.AsFloat() > 0)
            Campo("DESCRICAO_FORMA_PAGAMENTO")
                .SetValue(BuscaValorCampo(
                    "KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO F", "F.DESCRICAO", "F.ID_FORMA_PAGAMENTO_EXPORTACAO",
                    "(NVL(F.TODAS_EMPRESAS, 1) = 1 OR EXISTS (SELECT 1 FROM KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO_EMP E WHERE "
                    "E.ID_FORMA_PAGAMENTO_EXPORTACAO = F.ID_FORMA_PAGAMENTO_EXPORTACAO AND E.CODIGO_EMPRESA = " +
                        Numero(Empresa()) + "))",
                    id));
    }
    // Runs also when the code is empty or the order is not in edit, since the pre-payment choice
    // must follow the form in those cases too.
    PrePagamento();
}

// Enables the pre-payment choice only for a payment form with an advance above 0 per cent and an
// order without proforma. With a proforma the value is copied from it by AplicaProforma and is not
// chosen here.
void TF_OrdemVendaExportacaoDetalhe::PrePagamento() {
    bool habilita = false;
    if (!Campo("CODIGO_FORMA_PAGAMENTO").IsNull() && Zero(Campo("ID_PROFORMA").AsVariant())) {
        const rtl::Variant percentual =
            BuscaValorCampo("KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO", "PERCENTUAL_ADIANTAMENTO", "CODIGO_FORMA_PAGAMENTO", "",
                            Campo("CODIGO_FORMA_PAGAMENTO").AsVariant());
        habilita = !percentual.IsNullOrEmpty() && percentual.AsFloat() > 0;
    }
    rgPrePagamento->SetEnabled(habilita);
}

void TF_OrdemVendaExportacaoDetalhe::DBEdit11Exit(ui::TObject*) {
    if (!Editando()) return;
    const rtl::Variant moeda = Campo("CODIGO_MOEDA").AsVariant();
    Campo("DESCRICAO_MOEDA").SetValue(BuscaValorCampo("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", moeda));
    // The symbol is kept beside the currency's name in the order row, so both have to be replaced
    // together.
    Campo("CIFRA_MOEDA").SetValue(BuscaValorCampo("KORVA_FIN.INDICE", "CIFRA", "CODIGO_INDICE", "", moeda));
}

void TF_OrdemVendaExportacaoDetalhe::edtIdiomaExit(ui::TObject*) {
    if (!Editando()) return;
    const rtl::Variant idioma = Campo("ID_IDIOMA").AsVariant();
    if (Zero(idioma)) {
        Campo("DESCRICAO_IDIOMA").SetValue(rtl::Variant::Null());
        return;
    }
    const rtl::Variant descricao = BuscaValorCampo("KORVA_PCP.IDIOMA", "DESCRICAO", "ID_IDIOMA", "", idioma);
    // Unlike an unknown country, an unknown language aborts after it is cleared, which stops
    // whatever called the exit.
    if (descricao.IsNullOrEmpty()) {
        ui::MessageDlg("Idioma não cadastrado no Sistema!", ui::TMsgDlgType::mtError, ui::mbOK);
        Campo("DESCRICAO_IDIOMA").SetValue(rtl::Variant::Null());
        Campo("ID_IDIOMA").SetValue(rtl::Variant::Null());
        rtl::Abort();
    }
    Campo("DESCRICAO_IDIOMA").SetValue(descricao);
}

// ---------------------------------------------------------------- proforma

void TF_OrdemVendaExportacaoDetalhe::AbreProforma(const std::string& numero) {
    Q_Proforma->Close();
    Q_Proforma->ParamByName("CODIGO_EMPRESA").SetValue(rtl::Variant(Empresa()));
    // An empty number is bound as null, which equals nothing in SQL, so the query opens with no
    // rows. AplicaProforma depends on this when the proforma is removed.
    Q_Proforma->ParamByName("NUMERO_PROFORMA").SetValue(numero.empty() ? rtl::Variant::Null() : rtl::Variant(numero));
    Q_Proforma->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(IdOrdem()));
    Q_Proforma->Open();
}

void TF_OrdemVendaExportacaoDetalhe::edtProformaExit(ui::TObject*) {
    // Handles a new, changed or removed proforma number. It compares with numeroProformaOld,
    // checks the proforma, links it and copies its terms to the order. Each refusal aborts before
    // the new number is remembered.
    if (!Editando()) return;
    const std::string novo = rtl::Trim(Campo("NUMERO_PROFORMA").AsString());
    const std::string antigo = numeroProformaOld;
    if (novo == antigo) {
        // An unchanged number needs no new check. If it is empty, the key and the importer's name
        // are cleared as well, so no link stays behind without a number.
        if (novo.empty()) {
            Campo("ID_PROFORMA").SetValue(rtl::Variant::Null());
            Campo("IMPORTADOR_PROFORMA").SetValue(rtl::Variant::Null());
            numeroProformaOld.clear();
        }
        return;
    }
    // Once production refers to the order, its proforma is fixed. The typed number is replaced by
    // the previous one before the abort, so the row does not keep a number that does not match its
    // key.
    if (!permiteAlterarProforma()) {
        ui::MessageDlg("Operação não Permitida! Não é possível alterar a Proforma, pois a Ordem de Venda já está relacionada a "
                       "uma Ordem de Produção.",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        Campo("NUMERO_PROFORMA").SetValue(antigo.empty() ? rtl::Variant::Null() : rtl::Variant(antigo));
        rtl::Abort();
    }
    // Removing the proforma clears the link and skips the checks, which only concern a proforma
    // being linked.
    if (novo.empty()) {
        Campo("ID_PROFORMA").SetValue(rtl::Variant::Null());
        Campo("IMPORTADOR_PROFORMA").SetValue(rtl::Variant::Null());
    } else {
        AbreProforma(novo);
        // Each refusal clears key, number and importer together, so a rejected proforma leaves no
        // half link in the order.
        auto recusa = [this](const char* texto) {
            ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK);
            for (const char* c : {"ID_PROFORMA", "NUMERO_PROFORMA", "IMPORTADOR_PROFORMA"}) Campo(c).SetValue(rtl::Variant::Null());
            rtl::Abort();
        };
        if (Q_Proforma->IsEmpty())
            recusa("Atenção! Proforma não localizada no Sistema ou relacionada a uma Ordem de Venda! Por favor, verifique!");
        auto p = [this](const char* c) { return Q_Proforma->FieldByName(c).AsVariant(); };
        // The workflow switches are read for the proforma's company directly from the parameter
        // table, because Q_ParametroExportacao does not select these two columns.
        const rtl::Variant empresaProforma = p("CODIGO_EMPRESA");
        auto parametro = [&](const char* c) {
            const rtl::Variant v = BuscaValorCampo("KORVA_VEN.PARAMETRO_EXPORTACAO", c, "CODIGO_EMPRESA", "", empresaProforma);
            return !v.IsNullOrEmpty() && v.AsFloat() == 1;
        };
        vUtilizaAprovacaoWorkflow = parametro("UTILIZA_WORKFLOW_PROFORMA");
        vUtilizaProcessoAceiteWEB = parametro("UTILIZA_PROCESSO_WEB_PROFORMA");
        const std::string aprovacao = Texto(p("SITUACAO_APROVACAO")), situacao = Texto(p("SITUACAO"));
        // The checks run from the proforma's own data to its approval, and the first one that
        // fails decides the message.
        if (Texto(p("CODIGO_IMPORTADOR")).empty())
            recusa("Atenção! Código do Importador não informado na Proforma! Regularize o Cadastro da Proforma antes de prosseguir.");
        if (Zero(p("QTDE_ITENS")))
            recusa("Atenção! Não existem Itens Cadastrados na Proforma! Regularize o Cadastro da Proforma antes de prosseguir.");
        if (!Zero(p("QTDE_ITENS_SEM_PRODUTO")))
            recusa("Atenção! Existem Itens Cadastrados na Proforma com Código do Produto vazio ! Regularize o Cadastro da Proforma "
                   "antes de prosseguir.");
        // Production companies are required only where the order's company distributes production;
        // the save copies them from the proforma.
        if (Zero(p("QTDE_EMPRESAS_PRODUCAO")) && ParametroLigado("DISTRIBUI_PRODUCAO_ENCOMENDADA"))
            recusa("Atenção! Deve ser informado a(s) empresa(s) produção na aba Produção! Regularize o Cadastro da Proforma antes "
                   "de prosseguir.");
        // P and R block the link when the company approves by workflow. A null approval was read
        // as A by the query and passes.
        if (vUtilizaAprovacaoWorkflow && (aprovacao == "P" || aprovacao == "R"))
            recusa("A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se encontra Aprovada! Por "
                   "favor, verifique!");
        // With the web process on, only a proforma in situation O or V can be linked.
        if (vUtilizaProcessoAceiteWEB && situacao != "O" && situacao != "V")
            recusa("A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se encontra Aprovada pelo "
                   "Cliente (Proforma Aceita)! Por favor, verifique!");
        if (Texto(p("REGULARIZADO")) != "S")
            recusa("A Proforma informada não poderá ser vinculada a essa Ordem de Venda porque não se encontra Regularizada! Por "
                   "favor, verifique!");
        // Linked only after every check has passed. The products flag is then cleared, so the
        // items are read again at the next visit to their tab.
        Campo("ID_PROFORMA").SetValue(p("ID_PROFORMA"));
        Campo("IMPORTADOR_PROFORMA").SetValue(p("IMPORTADOR_PROFORMA"));
        abriuProdutosInvoice = false;
    }
    // The new number is remembered last. If one of the exits run inside AplicaProforma aborts, the
    // old number stays and leaving the field again repeats the whole process.
    AplicaProforma(novo, antigo);
    numeroProformaOld = novo;
}

void TF_OrdemVendaExportacaoDetalhe::AplicaProforma(const std::string& novo, const std::string& antigo) {
    if (novo != antigo) {
        AbreProforma(novo);
        if (!Q_Proforma->IsEmpty()) {
            if (Editando()) {
                // Copies one value, refreshes its control and runs the control's exit handler,
                // which brings the name and the checks that go with the code. A null edit means
                // that the value has no such field.
                auto copia = [this](const char* campo, const char* origem, ui::TDBEdit* edit) {
                    Campo(campo).SetValue(Q_Proforma->FieldByName(origem).AsVariant());
                    if (!edit) return;
                    edit->DataLink().Reset();
                    if (edit->OnExit) edit->OnExit(edit);
                };
                copia("PRE_PAGAMENTO", "PRE_PAGAMENTO", nullptr);
                copia("CODIGO_MOEDA", "CODIGO_MOEDA", DBEdit11);
                copia("CODIGO_CLIENTE", "CODIGO_IMPORTADOR", DBEdit4);
                // The country must be copied before the port: the port's exit refuses an order
                // without country and looks for the port within it. The country's exit also sets
                // the market.
                copia("CODIGO_PAIS", "CODIGO_PAIS", DBEdit6);
                copia("PORTO_DESTINO", "PORTO_DESTINO", edtPortoDestino);
                copia("CODIGO_FORMA_PAGAMENTO", "CODIGO_FORMA_PAGAMENTO", DBEdit10);
                copia("CODIGO_INCOTERMS", "CODIGO_INCOTERMS", DBEdit8);
            }
            // written by the save, inside its transaction: closing without saving leaves them as they were
            ProformaEmpresasPendente = Q_Proforma->FieldByName("ID_PROFORMA").AsVariant();
        }
    }
    // Runs when a proforma was removed too, so that its fields are unlocked again.
    TravaProforma();
}

// Locks the terms that come from the proforma while the order is linked to one: currency, country,
// port, payment form and incoterms, each with its search button.
void TF_OrdemVendaExportacaoDetalhe::TravaProforma() {
    const bool comProforma = !Zero(Campo("ID_PROFORMA").AsVariant());
    Trava(*DBEdit11, b_moeda, comProforma);
    Trava(*DBEdit6, b_pais, comProforma);
    Trava(*edtPortoDestino, btnPortoDestino, comProforma);
    Trava(*DBEdit10, b_FormaPagamento, comProforma);
    Trava(*DBEdit8, b_incoterms, comProforma);
    // The importer is locked only when it is filled, so an order whose proforma left it empty can
    // still be completed. The address button follows the same lock.
    const bool importador = comProforma && !Campo("CODIGO_CLIENTE").IsNull();
    Trava(*DBEdit4, b_cliente, importador);
    SpeedButton9->SetEnabled(!importador);
}

// Counts the companies the order will have after the save: those of the proforma when a copy is
// pending, otherwise the stored ones.
int TF_OrdemVendaExportacaoDetalhe::QuantidadeEmpresasProducao() {
    const rtl::Variant n =
        ProformaEmpresasPendente.IsNullOrEmpty()
            ? BuscaValorCampo("KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO", "COUNT(*)", "ID_ORDEM_VENDA", "", rtl::Variant(IdOrdem()))
            : BuscaValorCampo("KORVA_VEN.PROFORMA_LINHA_PRODUCAO", "COUNT(*)", "ID_PROFORMA", "", ProformaEmpresasPendente);
    return n.IsNullOrEmpty() ? 0 : static_cast<int>(n.AsFloat());
}

// Replaces the order's production companies with those of the newly linked proforma. It has to run
// inside the save's transaction, so that the removal and the new rows are kept or undone together.
// With nothing pending, the stored companies stay as they are.
void TF_OrdemVendaExportacaoDetalhe::GravaEmpresasProducaoPendentes() {
    if (ProformaEmpresasPendente.IsNullOrEmpty()) return;
    db::TQuery q("Q_AtualizaEmpresaProducaoProforma");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("DELETE FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA");
    q.ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(IdOrdem()));
    q.ExecSQL();
    // Makes one row per company of the proforma, each with a new key and without a production
    // line: a proforma with three companies gives three rows. A proforma without companies leaves
    // the order with none.
    q.SQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO, ID_LINHA_PRODUCAO, ID_ORDEM_VENDA,\n"
        "  CODIGO_EMPRESA)\n"
        "SELECT KORVA_VEN.SQ_ORDEM_VENDA_LINHA_PRODUCAO.NEXTVAL, NULL, :ID_ORDEM_VENDA, L.CODIGO_EMPRESA\n"
        "  FROM KORVA_VEN.PROFORMA_LINHA_PRODUCAO L WHERE L.ID_PROFORMA = :ID_PROFORMA");
    q.ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(IdOrdem()));
    q.ParamByName("ID_PROFORMA").SetValue(ProformaEmpresasPendente);
    q.ExecSQL();
    // Cleared only after both statements have run, so if one fails the request is still there for
    // the next save.
    ProformaEmpresasPendente = rtl::Variant::Null();
}

// ---------------------------------------------------------------- bank texts, notes, addresses

void TF_OrdemVendaExportacaoDetalhe::CopiaTexto(const char* campo, const std::string& sql, const char* tabela,
                                                const char* chave) {
    // Lets the user pick a stored text and copies it into a memo field. With a table, the picker
    // returns a key and the text is read by it from OBSERVACAO; without one, the picked value
    // itself is stored. Cancelling changes nothing.
    const rtl::Variant escolhido = F_PesquisaGlobal5->Open(sql, 1, 1, 3, pgStyle::pgWordSearch, "");
    if (escolhido.IsNull()) return;
    if (!Editando()) MainTable->Edit();
    // the picker shows the text cut; the order takes it whole
    Campo(campo).SetValue(tabela ? BuscaValorCampo(tabela, "OBSERVACAO", chave, "", escolhido) : escolhido);
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton13Click(ui::TObject*) {
    if (DBMemo6->CanFocus()) DBMemo6->SetFocus();
    // The bank is required because the list is limited to the texts registered for it.
    if (Campo("CODIGO_BANCO").IsNull()) {
        ui::MessageBox("Informe o Banco.", ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
        rtl::Abort();
    }
    CopiaTexto("BANCO_BRASIL",
               std::string(Prg) + "SELECT ID_ORDEM_VENDA_OBS_BANCO \"Código\", CODIGO_BANCO \"Banco\", "
               "SUBSTR(OBSERVACAO, 1, 250) \"Observação\" FROM KORVA_VEN.ORDEM_VENDA_OBS_BANCO WHERE CODIGO_BANCO = " +
                   Numero(Campo("CODIGO_BANCO").AsFloat()),
               "KORVA_VEN.ORDEM_VENDA_OBS_BANCO", "ID_ORDEM_VENDA_OBS_BANCO");
}

void TF_OrdemVendaExportacaoDetalhe::btnBancoClienteClick(ui::TObject*) {
    if (DBMemo3->CanFocus()) DBMemo3->SetFocus();
    // Offers the texts of every bank, since the customer's bank is not a field of the order that
    // could filter them.
    CopiaTexto("BANCO_EXTERIOR",
               std::string(Prg) + "SELECT ID_ORDEM_VENDA_OBS_BANCO \"Código\", CODIGO_BANCO \"Banco\", "
               "SUBSTR(OBSERVACAO, 1, 250) \"Observação\" FROM KORVA_VEN.ORDEM_VENDA_OBS_BANCO",
               "KORVA_VEN.ORDEM_VENDA_OBS_BANCO", "ID_ORDEM_VENDA_OBS_BANCO");
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton14Click(ui::TObject*) {
    // Offers texts already used as the customer's bank in other orders. They have no key of their
    // own, so no table is passed and the chosen text, up to 250 characters, goes into the field as
    // shown.
    CopiaTexto("BANCO_CO_RESPONSAVEL",
               std::string(Prg) + "SELECT DISTINCT SUBSTR(BANCO_EXTERIOR, 1, 250) \"Observação\" FROM KORVA_VEN.ORDEM_VENDA "
               "WHERE BANCO_EXTERIOR IS NOT NULL",
               nullptr, nullptr);
}

void TF_OrdemVendaExportacaoDetalhe::btnObservacaoExigenciaClick(ui::TObject*) {
    if (edtObservacaoExigencia->CanFocus()) edtObservacaoExigencia->SetFocus();
    CopiaTexto("OBSERVACAO_EXIGENCIA",
               "SELECT ID_ORDEM_VENDA_EXIGENCIA \"Código\", SUBSTR(OBSERVACAO, 1, 250) \"Observação\" "
               "FROM KORVA_VEN.ORDEM_VENDA_EXIGENCIA",
               "KORVA_VEN.ORDEM_VENDA_EXIGENCIA", "ID_ORDEM_VENDA_EXIGENCIA");
}

// Opens a register form as a modal window and frees it afterwards. TLista may be any form that can
// be created with an owner and a name.
template <class TLista>
void MostraRegistro(TF_OrdemVendaExportacaoDetalhe& dono, const char* nome) {
    TLista& lista = ui::Create<TLista>(dono, nome);
    // Frees the form when the scope ends, also when ShowModal leaves by an exception, so repeated
    // clicks do not pile up forms in the editor.
    struct Libera {
        TF_OrdemVendaExportacaoDetalhe& dono;
        ui::TComponent& c;
        ~Libera() { dono.FreeComponent(c); }
    } libera{dono, lista};
    lista.ShowModal();
}

void TF_OrdemVendaExportacaoDetalhe::SpeedButton12Click(ui::TObject*) {
    MostraRegistro<TF_OrdemVendaExportacaoObservacaoBanco>(*this, "F_OrdemVendaExportacaoObservacaoBanco");
}

void TF_OrdemVendaExportacaoDetalhe::btnAddObservacaoExigenciaClick(ui::TObject*) {
    MostraRegistro<TF_OrdemVendaDetalheExigencia>(*this, "F_OrdemVendaDetalheExigencia");
}

// grupo must be 1, 2 or 3, because it indexes the array as grupo - 1. For 2 only the importer's
// box is visible, and the form's height follows that box plus 65 for the rest of the window.
void TF_OrdemVendaExportacaoDetalhe::MostraEndereco(int grupo) {
    TF_OrdemVendaExportacaoComplemento& f = *F_OrdemVendaExportacaoComplemento;
    ui::TGroupBox* grupos[] = {f.GroupBox1, f.GroupBox2, f.GroupBox3};
    for (int i = 0; i < 3; ++i) grupos[i]->SetVisible(i + 1 == grupo);
    f.SetHeight(grupos[grupo - 1]->Height() + 65);
    f.ShowModal();
}

// Builds the invoice grid, hangs the containers below it as further levels and connects the
// container code and the invoice editor to this form through callbacks.
void TF_OrdemVendaExportacaoDetalhe::CriaInvoices() {
    cxGrid1 = &ui::CreateControl<ui::TcxGrid>(*this, "cxGrid1", TabInvoices);
    DTVInvoice = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DTVInvoice", cxGrid1);
    ui::TcxGridDBTableView& g = *DTVInvoice;
    g.DataController.KeyFieldNames = "ID_INVOICE";
    // The sequence of the columns is fixed by position elsewhere: AtualizaColunasModoTransporte
    // changes numbers 3 to 6, which are ship, dead line, BL number and BL date. A column inserted
    // before them would shift those indexes.
    g.AddColumn("NUMERO_INVOICE", "Invoice", 80);
    g.AddColumn("NUMERO_RESERVA", "No. Reserva", 80);
    g.AddColumn("DESC_MODO_TRANSPORTE", "Modo de Transporte", 100);
    g.AddColumn("NOME_NAVIO", "Navio", 110);
    g.AddColumn("DEAD_LINE_CARGA", "Dead Line", 80);
    g.AddColumn("NUMERO_BL", "No. BL", 80);
    g.AddColumn("DATA_BL", "Data BL", 80);
    g.AddColumn("DATA_EXPECTATIVA_SAIDA", "Expectativa Saída", 90);
    g.AddColumn("DATA_EXPECTATIVA_CHEGADA", "Expectativa Chegada", 90);
    g.AddColumn("VALOR_FRETE", "Frete", 80);
    g.AddColumn("VALOR_MOEDA_VENDA", "Valor Moeda Venda", 100);
    g.AddColumn("VALOR_MOEDA_NACIONAL", "Valor Moeda Nacional", 100);
    // The 12 is the number of columns added above and must follow it. The grid is for reading;
    // invoices are changed in their editor.
    for (int i = 0; i < 12; ++i) g.Columns(i).ReadOnly = true;
    g.ShowFooter = true;
    // The financial tab reads this total as summary 0, so it has to stay the first item.
    g.FooterSummaryItems = {{"VALOR_MOEDA_VENDA", ui::TcxSummaryKind::skSum, ",0.00"}};
    g.SetDataSource(DS_Invoice.get());
    ui::TcxGridLevel& nivel = cxGrid1->Levels().Add(g);

    Containers = std::make_unique<TContainersOrdemVenda>();
    Containers->Monta(*this, *cxGrid1, nivel);
    Containers->OrdemEditando = [this] { return Editando(); };
    Containers->GravaOrdemVenda = [this] { GravaEmEdicao(); };
    // Null tells the container code that there is no invoice to hang a container on.
    // ModoTransporte below answers by the same rule.
    Containers->IdInvoice = [this] {
        return Q_Invoice->Active() && !Q_Invoice->IsEmpty() ? Q_Invoice->FieldByName("ID_INVOICE").AsVariant()
                                                             : rtl::Variant::Null();
    };
    Containers->ModoTransporte = [this] {
        return Q_Invoice->Active() && !Q_Invoice->IsEmpty() ? Q_Invoice->FieldByName("MODO_TRANSPORTE").AsVariant()
                                                             : rtl::Variant::Null();
    };
    Containers->RecalculaTotalInvoice = [this] { RecalculaTotalInvoice(); };
    Containers->ValidaCambio = [this](db::TDataSet& c) { validaCambio(c); };
    Containers->ParametroExportacao = [this](const char* coluna) {
        if (!Q_ParametroExportacao->Active() || Q_ParametroExportacao->IsEmpty()) return rtl::Variant();
        db::TField* f = Q_ParametroExportacao->FindField(coluna);
        return f ? f->AsVariant() : rtl::Variant();
    };

    F_OrdemVendaExportacaoDetalheInvoice =
        &ui::Create<TF_OrdemVendaExportacaoDetalheInvoice>(*this, "F_OrdemVendaExportacaoDetalheInvoice", *DS_Invoice);
    F_OrdemVendaExportacaoDetalheInvoice->Ordem = [this](const char* campo) {
        // Tolerates a closed table and an unknown field, answering with an empty variant in both
        // cases.
        db::TField* f = MainTable && MainTable->Active() ? MainTable->FindField(campo) : nullptr;
        return f ? f->AsVariant() : rtl::Variant();
    };
    // Copied from Containers, so it must come after the assignment above; copied earlier, it would
    // be empty.
    F_OrdemVendaExportacaoDetalheInvoice->ParametroExportacao = Containers->ParametroExportacao;
    F_OrdemVendaExportacaoDetalheInvoice->AgenteOrdem = [this] { return DBEdit12 ? DBEdit12->Text() : std::string(); };

    b_adiciona = &ui::CreateSpeedButton(*this, "b_adiciona", TabInvoices, "Inclui Item",
                                        [this](ui::TObject* s) { b_adicionaClick(s); });
    b_modifica = &ui::CreateSpeedButton(*this, "b_modifica", TabInvoices, "Altera Item",
                                        [this](ui::TObject* s) { b_modificaClick(s); });
    b_exclui = &ui::CreateSpeedButton(*this, "b_exclui", TabInvoices, "Exclui Item",
                                      [this](ui::TObject* s) { b_excluiClick(s); });
    // the grid's menu clicks the tab's buttons while they are enabled
    auto clica = [](ui::TSpeedButton* b) {
        return [b](ui::TObject*) {
            if (b->Enabled()) b->Click();
        };
    };
    Adiciona1->OnClick = clica(b_adiciona);
    Modifica1->OnClick = clica(b_modifica);
    Exclui1->OnClick = clica(b_exclui);
    for (ui::TcxGridDBTableView* v : {DTVInvoice, Containers->DTVContainer, Containers->DTVContainerProduto})
        v->SetPopupMenu(PopupMenu2);
    Containers->Q_Invoice = Q_Invoice.get();
    Containers->MontaComandos(*this, *TabInvoices, *PopupMenu2);
    // Saves a stored order that is being changed and skips a new one, while GravaOrdemVenda above
    // saves in both states.
    Containers->GravaOrdemEditada = [this] {
        if (MainTable->State() == db::dsEdit) GravaEmEdicao();
    };
    Containers->HabilitaMoeda = [this] { HabilitaMoeda(rtl::Variant(IdOrdem())); };
    Containers->HabilitaBotoes = [this](bool adiciona, bool exclui) {
        b_adiciona->SetEnabled(adiciona);
        b_exclui->SetEnabled(exclui);
    };
}

namespace {

// The focused level of the grid decides what the add and change buttons act on: an invoice when
// the invoice view has the focus, a container otherwise.
bool NivelInvoice(ui::TcxGrid& grid, ui::TcxGridDBTableView* invoices) { return grid.FocusedView() == invoices; }

}  // namespace

void TF_OrdemVendaExportacaoDetalhe::b_adicionaClick(ui::TObject*) {
    // The order is stored first, as the new row will refer to it.
    if (Editando()) GravaEmEdicao();
    // Invoices take over the order's commission terms, so an agent is required unless the
    // commission type is S.
    if (Campo("TIPO_COMISSAO").AsString() != "S" && Campo("CODIGO_AGENTE").IsNull()) {
        ui::MessageDlg("Para inserir uma Invoice é necessário informar um Agente na Ordem de Venda para calcular comissão.",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
    // NovoRegistro receives the query to insert into; for an invoice, the insert runs
    // Q_InvoiceBeforeInsert and Q_InvoiceAfterInsert.
    if (NivelInvoice(*cxGrid1, DTVInvoice)) F_OrdemVendaExportacaoDetalheInvoice->NovoRegistro(*Q_Invoice);
    else Containers->F_OrdemVendaExportacaoDetalheContainer->NovoRegistro(*Containers->Q_Container);
}

void TF_OrdemVendaExportacaoDetalhe::b_modificaClick(ui::TObject*) {
    const bool invoice = NivelInvoice(*cxGrid1, DTVInvoice);
    // There is nothing to change when the focused level is empty.
    if (invoice ? Q_Invoice->IsEmpty() : Containers->Q_Container->IsEmpty()) return;
    const bool osgt = ParametroLigado("UTILIZA_INTEGRACAO_OSGT");
    if (invoice) {
        auto& f = *F_OrdemVendaExportacaoDetalheInvoice;
        // the editor serves every order of the list: an order of a company
        // without the integration gets back what another order's lock took
        f.Parametro_OSGT = osgt ? 1 : 0;
        // Without the integration both permissions are true. With it, each depends on its own
        // parameter, and a null parameter counts as not allowed.
        f.HabilitaEdicaoOSGT(!osgt || ParametroLigado("OSGT_PERMITE_EDITAR_INVOICE"),
                             !osgt || ParametroLigado("OSGT_PERMITE_EDITAR_CONTRATO"));
        if (Editando()) GravaEmEdicao();
        if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
        f.AlteraRegistro(*Q_Invoice);
        return;
    }
    auto& c = *Containers->F_OrdemVendaExportacaoDetalheContainer;
    const bool editaContainer = !osgt || ParametroLigado("OSGT_PERMITE_EDITAR_CONTAINER");
    // The container editor is reused as well, so its buttons and pages are set on every opening,
    // to enabled as much as to disabled.
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{c.B_Novo, c.B_Grava, c.Panel1, c.b_adiciona, c.b_exclui,
                                                                c.TabSheet2, c.TabSheet3, c.TabSheet4, c.tabShiping})
        x->SetEnabled(editaContainer);
    c.Novo1->SetEnabled(editaContainer);
    c.Grava1->SetEnabled(editaContainer);
    if (!osgt) {
        if (Editando()) GravaEmEdicao();
        if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
    }
    c.AlteraRegistro(*Containers->Q_Container);
    // The container's products are read again once the editor returns, so the grid shows what was
    // changed in it.
    Containers->Q_ContainerProduto->Close();
    Containers->Q_ContainerProduto->Open();
}

void TF_OrdemVendaExportacaoDetalhe::b_excluiClick(ui::TObject*) {
    // Deletes from the dataset behind the focused level, so the same button removes an invoice, a
    // container or a container's product. Nothing happens without a row, and the user is asked
    // before the delete.
    ui::TcxGridDBTableView* v = cxGrid1->FocusedView();
    db::TDataSet* d = v ? v->DataSet() : nullptr;
    if (!d || !d->Active() || d->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    d->Delete();
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceAfterEdit(db::TDataSet& d) {
    // Puts back the amounts that BeforeEdit kept. This also runs when RecalculaTotalInvoice opens
    // the edit, which is why that method sets its new totals only afterwards.
    d.FieldByName("VALOR_MOEDA_VENDA").SetValue(ValorMoedaVenda);
    d.FieldByName("VALOR_MOEDA_NACIONAL").SetValue(ValorMoedaNacional);
    d.FieldByName("VALOR_FRETE").SetValue(ValorFrete);
    // once a container's sales order is invoiced the billing company stays
    auto st = Q_Invoice->Database()->Engine().Prepare(
        "SELECT 1 FROM KORVA_VEN.CONTAINER C JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
        " WHERE C.ID_INVOICE = :id_invoice AND P.SITUACAO = 'F'");
    st->Bind(0, d.FieldByName("ID_INVOICE").AsVariant());
    const bool faturado = st->Step();
    auto& f = *F_OrdemVendaExportacaoDetalheInvoice;
    // The invoice editor is shared by all invoices, so the fields are set in both directions;
    // otherwise the lock of one invoice would remain for the next.
    f.edtEmpresaFaturamento->SetEnabled(!faturado);
    f.edtEmpresaFaturamento->SetColor(faturado ? ui::clMenu : ui::clWindow);
    f.SpeedButton4->SetEnabled(!faturado);
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceAfterOpen() {
    // Amounts and the percentage show two decimals, the exchange rate four. FindField skips a
    // column that the query does not bring.
    for (const char* f : {"VALOR_FRETE", "VALOR_MOEDA_VENDA", "VALOR_MOEDA_NACIONAL", "PERCENTUAL_COMISSAO", "VALOR_PREVISTO"})
        if (db::TField* c = Q_Invoice->FindField(f)) c->SetDisplayFormat(",0.00");
    if (db::TField* c = Q_Invoice->FindField("VALOR_TAXA_CAMBIO")) c->SetDisplayFormat(",0.0000");
    AtualizaColunasModoTransporte();
}

// Adapts the titles to the transport mode of the current invoice. It runs after the query opens
// and on every move between rows, and returns early while the grid does not exist yet.
void TF_OrdemVendaExportacaoDetalhe::AtualizaColunasModoTransporte() {
    if (!DTVInvoice || !Q_Invoice->Active()) return;
    DTVInvoice->Columns(3).Width = 110;
    const LegendasModoTransporte l = LegendasDoModo(Q_Invoice->FieldByName("MODO_TRANSPORTE").AsString());
    // An unknown mode leaves the titles as the previous row set them.
    if (!l.conhecido) return;
    DTVInvoice->Columns(3).TitleCaption = l.navio;
    DTVInvoice->Columns(5).TitleCaption = l.numeroBl;
    DTVInvoice->Columns(6).TitleCaption = l.dataBl;
    DTVInvoice->Columns(4).Visible = l.deadLineVisivel;
}

// Calculates the totals of the current invoice from the database and writes them into its row. The
// row is left in edit; posting it is up to the caller.
void TF_OrdemVendaExportacaoDetalhe::RecalculaTotalInvoice() {
    if (!Q_Invoice->Active() || Q_Invoice->IsEmpty()) return;
    const bool fob = !Q_ParametroExportacao->IsEmpty() &&
                     Q_ParametroExportacao->FieldByName("UTILIZA_VALOR_BASE_FOB").AsInteger() == 1;
    const TotaisInvoice t =
        CalculaTotaisInvoice(Q_Invoice->Database()->Engine(), Q_Invoice->FieldByName("ID_INVOICE").AsInteger(), fob);
    // Edit must come before the three assignments, because its events restore the old amounts and
    // would overwrite totals set earlier.
    if (Q_Invoice->State() == db::dsBrowse) Q_Invoice->Edit();
    Q_Invoice->FieldByName("VALOR_MOEDA_VENDA").SetAsFloat(t.valorMoedaVenda);
    Q_Invoice->FieldByName("VALOR_MOEDA_NACIONAL").SetAsFloat(t.valorMoedaNacional);
    Q_Invoice->FieldByName("VALOR_FRETE").SetAsFloat(t.valorFrete);
}

// Completes and checks an invoice before it is stored: the derived amount and mode first, then the
// number of a new invoice, then the question about commission and finally the state of agent and
// forwarder.
void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceBeforePost() {
    db::TDataSet& d = *Q_Invoice;
    // Derived again at every post from the sale value and the rate: 1000.00 at 5.2500 gives
    // 5250.00. A new invoice starts with rate 0, so the result is 0 until a rate is entered.
    d.FieldByName("VALOR_MOEDA_NACIONAL")
        .SetAsFloat(d.FieldByName("VALOR_MOEDA_VENDA").AsFloat() * d.FieldByName("VALOR_TAXA_CAMBIO").AsFloat());
    // The mode's code is derived from the description in the row, with the present code passed
    // along, so the two have to be kept in step by whoever sets them.
    d.FieldByName("MODO_TRANSPORTE")
        .SetAsString(ModoTransporteDaDescricao(d.FieldByName("DESC_MODO_TRANSPORTE").AsString(),
                                               d.FieldByName("MODO_TRANSPORTE").AsString()));
    // With automatic numbering the number is drawn only when a new invoice is posted, so a
    // cancelled insert uses none. Editing an invoice keeps its number.
    if (d.State() == db::dsInsert && !Q_ParametroExportacao->IsEmpty() &&
        Q_ParametroExportacao->FieldByName("NUMERACAO_AUTOMATICA_INVOICE").AsInteger() == 1) {
        // The sequence belongs to the company in empresaMatriz, or to the order's own company when
        // that is 0.
        const int matriz = empresaMatriz != 0 ? empresaMatriz : static_cast<int>(Empresa());
        d.FieldByName("NUMERO_INVOICE").SetAsString(ProximoNumeroInvoice(Q_Invoice->Database()->Engine(), matriz).numero);
        // The parameter row that holds the counters is read again, so it shows their present
        // values after the number was drawn.
        db::TQuery& parametros = matriz != static_cast<int>(Empresa()) ? *Q_ParametroMatriz : *Q_ParametroExportacao;
        parametros.Close();
        parametros.Open();
    }
    // Asked only when an existing invoice's commission terms changed and ComissaoJaCalculada finds
    // that commission applies to it.
    if (d.State() == db::dsEdit && ComissaoAlterada(d) && ComissaoJaCalculada(d)) {
        if (ui::MessageDlg("Deseja calcular comissão?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
            ui::ShowMessage("Operação cancelada pelo Usuário");
            // Answering No drops the whole edit and not just the commission terms; the abort then
            // stops the post.
            d.Cancel();
            rtl::Abort();
        }
    }
    struct Parte {
        const char* campo;
        const char* tabela;
        const char* chave;
        const char* mensagem;
    };
    for (const Parte& p : {Parte{"CODIGO_AGENTE", "KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
                                 "Atenção! Esse Comag encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
                           Parte{"CODIGO_DESPACHANTE", "KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
                                 "Atenção! Esse Despachante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "}}) {
        const rtl::Variant codigo = d.FieldByName(p.campo).AsVariant();
        // Agent and forwarder are optional, so an empty or zero code is skipped. The first
        // inactive one found stops the post.
        if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) continue;
        if (!EntidadeDoCodigoAtiva(p.tabela, p.chave, codigo)) {
            ui::MessageDlg(p.mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
}

// Compares the commission fields with the values they had when the row was read.
bool TF_OrdemVendaExportacaoDetalhe::ComissaoAlterada(db::TDataSet& d) {
    for (const char* f : {"ID_INVOICE", "PERCENTUAL_COMISSAO", "TIPO_COMISSAO", "CODIGO_AGENTE"}) {
        db::TField& c = d.FieldByName(f);
        const rtl::Variant antes = c.OldValue(), agora = c.AsVariant();
        // Filling or emptying a field is a change, while null and empty text count as the same.
        // Two filled values are compared as text.
        if (antes.IsNullOrEmpty() != agora.IsNullOrEmpty()) return true;
        if (!agora.IsNullOrEmpty() && antes.AsString() != agora.AsString()) return true;
    }
    return false;
}

// True when the invoice has a container in situation F and neither the order nor the invoice has
// commission type S. NVL turns a missing type into X, because a comparison with null would drop
// the row.
bool TF_OrdemVendaExportacaoDetalhe::ComissaoJaCalculada(db::TDataSet& d) {
    db::TQuery q("Q_VerificaPedFaturado");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT H.DATA FROM KORVA_VEN.ORDEM_VENDA O\n"
        "  JOIN KORVA_VEN.INVOICE I ON I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA\n"
        "  JOIN KORVA_VEN.CONTAINER C ON C.ID_INVOICE = I.ID_INVOICE\n"
        "  LEFT JOIN KORVA_FIN.HISTORICO_CALCULO_COMISSAO H ON H.CODIGO_REPRESENTANTE = O.CODIGO_AGENTE\n"
        " WHERE I.ID_INVOICE = :id_invoice AND C.SITUACAO = 'F' AND NVL(O.TIPO_COMISSAO, 'X') <> 'S'\n"
        "   AND NVL(I.TIPO_COMISSAO, 'X') <> 'S' AND O.CODIGO_EMPRESA = :codigo_empresa\n"
        " ORDER BY H.DATA DESC");
    q.ParamByName("id_invoice").SetValue(d.FieldByName("ID_INVOICE").AsVariant());
    q.ParamByName("codigo_empresa").SetValue(rtl::Variant(Empresa()));
    q.Open();
    return !q.IsEmpty();
}

void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceBeforeInsert() {
    // the invoice hangs on the order: a first invoice stores the order being edited
    if (Editando() && Q_Invoice->IsEmpty()) GravaEmEdicao();
    // An invoice needs the order's importer. Without one the insert is aborted and the user is
    // taken to the field on the sale page.
    if (Campo("CODIGO_CLIENTE").IsNull()) {
        ui::ShowMessage("É necessário informar o importador!");
        PageControl1->SetActivePage(TabDados);
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
        rtl::Abort();
    }
}

// Fills a new invoice from the order, then from the order's last invoice or, failing that, from
// its proforma. Later sources overwrite earlier defaults, so the sequence of the blocks matters.
void TF_OrdemVendaExportacaoDetalhe::Q_InvoiceAfterInsert() {
    db::TDataSet& d = *Q_Invoice;
    // The invoice receives its own copy of the commission terms. With the first invoice the
    // order's fields are locked, and changes are made in the invoice.
    d.FieldByName("PERCENTUAL_COMISSAO").SetValue(Campo("PERCENTUAL_COMISSAO").AsVariant());
    d.FieldByName("TIPO_COMISSAO").SetValue(Campo("TIPO_COMISSAO").AsVariant());
    d.FieldByName("DADOS_BANCO_COMISSAO").SetValue(Campo("DADOS_BANCO").AsVariant());
    // The key is drawn now and not at the post, so the row can already be identified while it is
    // being edited.
    d.FieldByName("ID_INVOICE").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_INVOICE"));
    d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdem());
    // Starting from 0 instead of null gives the national amount in BeforePost numbers to multiply.
    for (const char* f : {"VALOR_TAXA_CAMBIO", "VALOR_MOEDA_VENDA", "VALOR_MOEDA_NACIONAL", "VALOR_FRETE", "TIPO_DECLARACAO_EXP"})
        d.FieldByName(f).SetAsFloat(0);
    // A proposal from the plant's reference number, cleared at the end when the company numbers
    // its invoices automatically.
    d.FieldByName("NUMERO_INVOICE").SetValue(Campo("NUMERO_REFERENCIA_FRIGORIFICO").AsVariant());
    // The starting mode, replaced further down when the order has a complete last invoice.
    d.FieldByName("MODO_TRANSPORTE").SetAsString("M");
    d.FieldByName("CODIGO_EMPRESA_FATURAMENTO").SetAsFloat(Empresa());
    d.FieldByName("DESC_EMPRESA_FATURAMENTO")
        .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", rtl::Variant(Empresa())));
    if (!Campo("CODIGO_DESPACHANTE").IsNull()) {
        d.FieldByName("CODIGO_DESPACHANTE").SetValue(Campo("CODIGO_DESPACHANTE").AsVariant());
        d.FieldByName("RAZAO_SOCIAL_DESPACHANTE").SetValue(Campo("RAZAO_SOCIAL_DESPACHANTE").AsVariant());
    }
    // transport data of the order's last invoice, when it has a carrier and both ports
    db::TQuery ultima("Q_UltimaInvoice");
    // Looks only at the invoice with the highest key of the order. The inner joins drop it when
    // the carrier or a port is missing; an earlier, complete invoice is then not tried, and the
    // branch for the proforma runs.
    ultima.SetDatabaseName("Data_Base");
    ultima.SQL().SetText(
        "SELECT /*PROG# 7313*/ I.MODO_TRANSPORTE, I.ID_COMPANHIA_TRANSPORTE, I.PORTO_ORIGEM, I.PORTO_DESTINO, I.DADOS_BANCO,\n"
        "  I.BANCO_CO_RESPONSAVEL, CT.DESCRICAO COMPANHIA_TRANSPORTE, PO.DESCRICAO DESC_PORTO_ORIGEM,\n"
        "  PD.DESCRICAO DESC_PORTO_DESTINO\n"
        "FROM KORVA_VEN.INVOICE I\n"
        "JOIN KORVA_VEN.COMPANHIA_TRANSPORTE CT ON CT.ID_COMPANHIA_TRANSPORTE = I.ID_COMPANHIA_TRANSPORTE\n"
        "JOIN KORVA_VEN.PORTO PO ON PO.SEQUENCIAL_PORTO = I.PORTO_ORIGEM\n"
        "JOIN KORVA_VEN.PORTO PD ON PD.SEQUENCIAL_PORTO = I.PORTO_DESTINO\n"
        "WHERE I.ID_INVOICE = (SELECT MAX(X.ID_INVOICE) FROM KORVA_VEN.INVOICE X WHERE X.ID_ORDEM_VENDA = :id_ordem_venda)");
    ultima.ParamByName("id_ordem_venda").SetValue(rtl::Variant(IdOrdem()));
    ultima.Open();
    if (!ultima.IsEmpty()) {
        // The query gives its columns the names of the invoice fields, so one list serves both
        // sides.
        for (const char* f : {"MODO_TRANSPORTE", "ID_COMPANHIA_TRANSPORTE", "PORTO_ORIGEM", "PORTO_DESTINO", "DADOS_BANCO",
                              "BANCO_CO_RESPONSAVEL", "COMPANHIA_TRANSPORTE", "DESC_PORTO_ORIGEM", "DESC_PORTO_DESTINO"})
            d.FieldByName(f).SetValue(ultima.FieldByName(f).AsVariant());
        // The description is set along with the code because BeforePost derives the code from it.
        d.FieldByName("DESC_MODO_TRANSPORTE").SetAsString(DescricaoModoTransporte(ultima.FieldByName("MODO_TRANSPORTE").AsString()));
    } else {
        // no complete last invoice: the ports of the order's proforma
        if (!Q_Proforma->Active() && !Campo("NUMERO_PROFORMA").IsNull()) {
            // Opens the proforma by the number stored in the order, for the case where
            // edtProformaExit has not opened the query already.
            Q_Proforma->ParamByName("NUMERO_PROFORMA").SetValue(Campo("NUMERO_PROFORMA").AsVariant());
            Q_Proforma->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(IdOrdem()));
            Q_Proforma->ParamByName("CODIGO_EMPRESA").SetValue(rtl::Variant(Empresa()));
            Q_Proforma->Open();
        }
        if (Q_Proforma->Active() && !Q_Proforma->IsEmpty()) {
            // The ports come with their descriptions, since the invoice row keeps both for
            // display.
            d.FieldByName("PORTO_ORIGEM").SetValue(Q_Proforma->FieldByName("PORTO_ORIGEM").AsVariant());
            d.FieldByName("PORTO_DESTINO").SetValue(Q_Proforma->FieldByName("PORTO_DESTINO").AsVariant());
            d.FieldByName("DESC_PORTO_ORIGEM").SetValue(Q_Proforma->FieldByName("DESCRICAO_PORTO_ORIGEM").AsVariant());
            d.FieldByName("DESC_PORTO_DESTINO").SetValue(Q_Proforma->FieldByName("DESCRICAO_PORTO_DESTINO").AsVariant());
        }
    }
    // With automatic numbering the field is left empty on purpose: the number is assigned in
    // Q_InvoiceBeforePost.
    if (!Q_ParametroExportacao->IsEmpty() &&
        Q_ParametroExportacao->FieldByName("NUMERACAO_AUTOMATICA_INVOICE").AsInteger() == 1)
        d.FieldByName("NUMERO_INVOICE").Clear();
}
