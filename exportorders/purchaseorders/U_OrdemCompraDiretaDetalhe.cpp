/*
 * Runs the editor form of one direct purchase order: header, items, commercial conditions,
 * delivery, notes and divergences. The form holds no order record of its own but edits the current
 * row of the list form's MainTable, while items and instalments come from its own queries,
 * reopened by order year and number. Totals flow from the item query into VALOR_TOTAL on the
 * order, and the instalments are generated from that value. FormShow derives permiteAlteracao from
 * the order's status, and that flag decides whether the controls accept changes. Closing and
 * reopening write the approval columns straight to the database first, then save the order record
 * and switch the flag.
 */
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"

#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItem.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhePagamentoDadosBancarios.h"
#include "common/forms/EditorHelpers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"
#include "salesplug/C_PesquisaGlobalXE.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

// Does not own the form. The destructor resets it when it still points at the form being
// destroyed, so code that tests it for null does not meet a dead object.
TF_OrdemCompraDiretaDetalhe* F_OrdemCompraDiretaDetalhe = nullptr;

namespace {

using rtl::Variant;

// Reports a broken rule and stops the running operation with the silent abort exception, so the
// user sees one message and no second error box. Nothing after a call runs, which is why callers
// put the values they want to keep or clear in place before calling it.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtError) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Turns null into 0, so a caller cannot tell an empty column from a stored zero. Flags compared
// with 1 and amounts that are summed rely on this.
double Numero(db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// True for a changed record as well as a new one. Callers use it to write to the order without
// forcing it into edit mode, or to decide whether there is something to save.
bool Editando(db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

// Money shown with cents, also where the database hands a whole-number column.
void FormatoValor(db::TField& f) {
    f.SetDisplayFormat("###,###,##0.00");
    // A float field already obeys the display format set above. Other field classes get their text
    // built by the handler below.
    if (dynamic_cast<db::TFloatField*>(&f)) return;
    f.OnGetText = [](db::TField& campo, std::string& texto, bool exibicao) {
        // Text asked for editing, and the text of a null field, stay unformatted, so the user
        // edits the plain number and an empty amount shows as empty instead of 0.00.
        texto = !exibicao || campo.IsNull() ? campo.AsString() : rtl::FormatFloat("###,###,##0.00", campo.AsFloat());
    };
}

// Every item row also carries the totals of the whole order: the subquery T yields exactly one row
// and is joined on 1 = 1. A label bound to any row therefore shows the order's totals. With
// SUBTOTAL 1000, freight 50, discount 100, increase 20, IPI 80 and ST 10, TOTAL_GERAL is 1000 + 50
// - 100 + 20 + 80 + 10 = 1060. An order without items returns no row at all, hence no totals
// either.
const char* const SqlItemCompra =
    "SELECT I.*, M.DESCRICAO DESCRICAO_MATERIAL, M.CODIGO_FAMILIA, M.CODIGO_GRUPO,\n"
    "       NVL(M.ID_TIPO_MATERIAL_BRC, 0) ID_TIPO_MATERIAL_BRC, NVL(BT.DESCRICAO, '-') DESCRICAO_TIPO_MATERIAL_BRC,\n"
    "       CASE WHEN NVL(I.TIPO_IPI, 'P') = 'P' THEN I.PERCENTUAL_IPI ELSE I.VALOR_IPI END IPI,\n"
    "       NVL(I.VALOR_TOTAL, 0) + NVL(I.VALOR_IPI, 0) + NVL(I.VALOR_ICMS_ST, 0) TOTAL_ITEM,\n"
    "       T.SUBTOTAL, T.TOTAL_IPI, T.TOTAL_ST,\n"
    "       T.SUBTOTAL + T.TOTAL_IPI + T.TOTAL_ST VALOR_TOTAL_ITEM,\n"
    "       NVL(:VALOR_FRETE, 0) TOTAL_FRETE, NVL(:DESCONTO_COMERCIAL, 0) TOTAL_DESCONTO,\n"
    "       NVL(:ACRESCIMO_COMERCIAL, 0) TOTAL_ACRESCIMO,\n"
    "       T.SUBTOTAL + NVL(:VALOR_FRETE, 0) - NVL(:DESCONTO_COMERCIAL, 0) + NVL(:ACRESCIMO_COMERCIAL, 0)\n"
    "         + T.TOTAL_IPI + T.TOTAL_ST TOTAL_GERAL,\n"
    "       (SELECT COUNT(*) FROM KORVA_MAT.ITEM_COMPRA X JOIN KORVA_MAT.MATERIAL XM ON XM.CODIGO_MATERIAL = X.CODIGO_MATERIAL\n"
    "         WHERE X.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND X.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA\n"
    "           AND XM.ID_TIPO_MATERIAL_BRC IS NOT NULL) ITENS_BRC_RASTREADO\n"
    "  FROM KORVA_MAT.ITEM_COMPRA I\n"
    "  LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "  LEFT JOIN KORVA_MAT.BRC_TIPO_MATERIAL BT ON BT.ID_TIPO_MATERIAL_BRC = M.ID_TIPO_MATERIAL_BRC\n"
    "  JOIN (SELECT NVL(SUM(VALOR_TOTAL), 0) SUBTOTAL, NVL(SUM(VALOR_IPI), 0) TOTAL_IPI, NVL(SUM(VALOR_ICMS_ST), 0) TOTAL_ST\n"
    "          FROM KORVA_MAT.ITEM_COMPRA WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "           AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA) T ON 1 = 1\n"
    " WHERE I.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
    " ORDER BY I.ID_ITEM_COMPRA";

// The instalments of one order: every item of the condition, due from the
// forecast (or from the emission for an advance), moved to a business day;
// the last one takes what the others left of the total.
const char* const SqlGeraParcelas =
    "DECLARE\n"
    "  V_EMISSAO DATE;\n"
    "  V_N NUMBER := 0;\n"
    "  V_I NUMBER := 0;\n"
    "  V_SOMA NUMBER := 0;\n"
    "  V_VALOR NUMBER;\n"
    "  V_VENCIMENTO DATE;\n"
    "BEGIN\n"
    "  DELETE FROM KORVA_MAT.PAGAMENTO_ORDEM WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "     AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA;\n"
    "  SELECT DATA_EMISSAO INTO V_EMISSAO FROM KORVA_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA\n"
    "     AND NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA;\n"
    "  SELECT COUNT(*) INTO V_N FROM KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA_ITEM C\n"
    "    JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = C.CODIGO_FORMA_PAGAMENTO\n"
    "   WHERE C.ID_CONDICAO_PAGAMENTO_COMPRA = :ID_CONDICAO_PAGAMENTO_COMPRA;\n"
    "  FOR REG IN (SELECT C.CODIGO_FORMA_PAGAMENTO, C.DATA, C.PERCENTUAL_PAGAMENTO, NVL(C.GERAR_ADIANTAMENTO, 0) GERAR_ADIANTAMENTO,\n"
    "                     NVL(F.DIAS, 0) DIAS\n"
    "                FROM KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA_ITEM C\n"
    "                JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = C.CODIGO_FORMA_PAGAMENTO\n"
    "               WHERE C.ID_CONDICAO_PAGAMENTO_COMPRA = :ID_CONDICAO_PAGAMENTO_COMPRA\n"
    "               ORDER BY C.ID_CONDICAO_PAGTO_COMPRA_ITEM) LOOP\n"
    "    V_I := V_I + 1;\n"
    "    IF REG.GERAR_ADIANTAMENTO = 1 THEN\n"
    "      V_VENCIMENTO := TRUNC(V_EMISSAO) + REG.DIAS;\n"
    "    ELSE\n"
    "      V_VENCIMENTO := TRUNC(SYSDATE) + REG.DIAS + (NVL(:PREVISAO_ENTREGA, TRUNC(SYSDATE)) - TRUNC(SYSDATE));\n"
    "    END IF;\n"
    "    V_VENCIMENTO := KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:CODIGO_EMPRESA, V_VENCIMENTO);\n"
    "    IF V_I < V_N THEN\n"
    "      V_VALOR := ROUND(:VALOR_TOTAL * REG.PERCENTUAL_PAGAMENTO / 100, 2);\n"
    "    ELSE\n"
    "      V_VALOR := :VALOR_TOTAL - V_SOMA;\n"
    "    END IF;\n"
    "    V_SOMA := V_SOMA + V_VALOR;\n"
    "    INSERT INTO KORVA_MAT.PAGAMENTO_ORDEM (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA,\n"
    "           PERCENTUAL_PAGAMENTO, ID_PAGAMENTO_ORDEM, DATA_VENCIMENTO, VALOR_PARCELA, GERAR_ADIANTAMENTO)\n"
    "    VALUES (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, REG.CODIGO_FORMA_PAGAMENTO, REG.DATA, REG.PERCENTUAL_PAGAMENTO,\n"
    "            KORVA_MAT.SQ_PAGAMENTO_ORDEM.NEXTVAL, V_VENCIMENTO, V_VALOR, REG.GERAR_ADIANTAMENTO);\n"
    "  END LOOP;\n"
    "  COMMIT;\n"
    "END;";

}  // namespace

// Builds the datasets first and the controls after them, because the controls are bound to the
// data sources made here. The list form is kept by reference and its MainTable by plain pointer,
// so the list has to outlive this form.
TF_OrdemCompraDiretaDetalhe::TF_OrdemCompraDiretaDetalhe(TF_OrdemCompraDireta& Lista) : lista_(Lista) {
    SetCaption("Detalhes Compra Direta");
    // the order record is always the list's
    MainTable = lista_.MainTable.get();
    // Without the global library the queries are still created, with a null connection, so the
    // form can be built but its queries have nothing to run on.
    db::TFDConnection* con = Global_Library ? Global_Library->DBXConnection.get() : nullptr;
    // Creates a query into the given member and ties it to the shared connection. It must run
    // before anything dereferences that member, so each SQL text follows its own call.
    auto query = [con](std::unique_ptr<db::TFDQuery>& q, const char* nome) {
        q = std::make_unique<db::TFDQuery>(nome);
        q->SetConnection(con);
    };
    query(Q_ItemCompra, "Q_ItemCompra");
    Q_ItemCompra->SQL().SetText(SqlItemCompra);
    // Posted items stay in the dataset's cache until the updates are applied. Closing the query
    // before that loses them.
    Q_ItemCompra->SetCachedUpdates(true);
    Q_ItemCompra->UpdateOptions().UpdateTableName = "KORVA_MAT.ITEM_COMPRA";
    // By the item's own key: two items of one material in one order stay apart.
    Q_ItemCompra->UpdateOptions().KeyFields = "ID_ITEM_COMPRA";
    // The handlers forward to methods of this form, where the item rules live. They fire whoever
    // drives the dataset, so the item editor gets the same defaults and checks without knowing
    // about them.
    Q_ItemCompra->AfterInsert = [this](db::TDataSet& d) { Q_ItemCompraAfterInsert(d); };
    Q_ItemCompra->AfterOpen = [this](db::TDataSet& d) { Q_ItemCompraAfterOpen(d); };
    Q_ItemCompra->BeforePost = [this](db::TDataSet& d) { Q_ItemCompraBeforePost(d); };
    Q_ItemCompra->BeforeDelete = [this](db::TDataSet& d) { Q_ItemCompraBeforeDelete(d); };
    DS_ItemCompra = std::make_unique<db::TDataSource>(Q_ItemCompra.get());
    query(Q_ListaCondicaoPagamento, "Q_ListaCondicaoPagamento");
    // Offers a condition when it has at least one item whose payment form exists, since the
    // generator joins the same two tables and would otherwise make no instalments. Conditions with
    // no supplier serve everyone; the others appear for their own supplier. ORDER BY 2 sorts by
    // description.
    Q_ListaCondicaoPagamento->SQL().SetText(
        "SELECT DISTINCT C.ID_CONDICAO_PAGAMENTO_COMPRA, C.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO, C.DESCONTO,\n"
        "       C.CODIGO_FORNECEDOR\n"
        "  FROM KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA C\n"
        " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA_ITEM I\n"
        "                 JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = I.CODIGO_FORMA_PAGAMENTO\n"
        "                WHERE I.ID_CONDICAO_PAGAMENTO_COMPRA = C.ID_CONDICAO_PAGAMENTO_COMPRA)\n"
        "   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)\n"
        " ORDER BY 2");
    DS_ListaCondicaoPagamento = std::make_unique<db::TDataSource>(Q_ListaCondicaoPagamento.get());
    query(Q_CondicaoPagamento, "Q_CondicaoPagamento");
    // MEDIA and TOTAL_PARCELAS are computed over the whole order and repeated on each row. With
    // instalments at 30, 60 and 90 days, MEDIA is 60 on all three rows.
    Q_CondicaoPagamento->SQL().SetText(
        "SELECT P.*, NVL(F.DIAS, 0) DIAS,\n"
        "       (SELECT AVG(NVL(F2.DIAS, 0)) FROM KORVA_MAT.PAGAMENTO_ORDEM P2\n"
        "          LEFT JOIN KORVA_MAT.FORMA_PAGAMENTO F2 ON F2.CODIGO_FORMA_PAGAMENTO = P2.CODIGO_FORMA_PAGAMENTO\n"
        "         WHERE P2.ANO_ORDEM_COMPRA = P.ANO_ORDEM_COMPRA AND P2.NUMERO_ORDEM_COMPRA = P.NUMERO_ORDEM_COMPRA) MEDIA,\n"
        "       (SELECT SUM(P3.VALOR_PARCELA) FROM KORVA_MAT.PAGAMENTO_ORDEM P3\n"
        "         WHERE P3.ANO_ORDEM_COMPRA = P.ANO_ORDEM_COMPRA AND P3.NUMERO_ORDEM_COMPRA = P.NUMERO_ORDEM_COMPRA) TOTAL_PARCELAS\n"
        "  FROM KORVA_MAT.PAGAMENTO_ORDEM P\n"
        "  LEFT JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO\n"
        " WHERE P.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND P.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
        " ORDER BY P.DATA_VENCIMENTO");
    Q_CondicaoPagamento->SetCachedUpdates(true);
    Q_CondicaoPagamento->UpdateOptions().UpdateTableName = "KORVA_MAT.PAGAMENTO_ORDEM";
    // The key for the generated updates is the instalment's own id, so two instalments with the
    // same payment form or due date cannot be mixed up.
    Q_CondicaoPagamento->UpdateOptions().KeyFields = "ID_PAGAMENTO_ORDEM";
    // An edited instalment goes to the database as soon as it is posted, although the query uses
    // cached updates.
    Q_CondicaoPagamento->AfterPost = [this](db::TDataSet& d) { Q_CondicaoPagamentoAfterPost(d); };
    DS_CondicaoPagamento = std::make_unique<db::TDataSource>(Q_CondicaoPagamento.get());
    query(Q_GeraParcelasPagamento, "Q_GeraParcelasPagamento");
    Q_GeraParcelasPagamento->SQL().SetText(SqlGeraParcelas);
    query(Q_TipoAcrescimoDesconto, "Q_TipoAcrescimoDesconto");
    // A fixed two-row list for the discount and increase types. The code 'V' is what
    // AtualizaTotaisOrdemCompra tests for a fixed amount; anything else is taken as a percentage.
    Q_TipoAcrescimoDesconto->SQL().SetText(
        "SELECT 'P' TIPO, '%' DESCRICAO FROM KORVA.DUAL UNION ALL SELECT 'V', '$' FROM KORVA.DUAL");
    DS_TipoAcrescimoDesconto = std::make_unique<db::TDataSource>(Q_TipoAcrescimoDesconto.get());
    query(Q_FornecedorHomologBRC, "Q_FornecedorHomologBRC");
    // The order of the rows matters: Q_ItemCompraBeforePost looks at the first one only, so the
    // approval with the latest end date decides. Oracle sorts nulls first in a descending order,
    // so an approval without an end date comes before the dated ones.
    Q_FornecedorHomologBRC->SQL().SetText(
        "SELECT H.ID_HOMOLOG_FORNECEDOR, H.DESCRICAO_SITUACAO, H.DATA_INICIAL, H.DATA_FINAL\n"
        "  FROM KORVA_MAT.V_BRC_HOMOLOG_FORNCEDOR H WHERE H.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
        " ORDER BY H.DATA_FINAL DESC, H.ID_HOMOLOG_FORNECEDOR DESC");
    query(Q_TipoMaterialHomologBRC, "Q_TipoMaterialHomologBRC");
    // Used as a yes or no question: a row means that this approval of the supplier covers this
    // material type.
    Q_TipoMaterialHomologBRC->SQL().SetText(
        "SELECT T.ID_TIPO_MATERIAL_BRC, T.DESCRICAO FROM KORVA_MAT.BRC_HOMOLOG_FORNEC_MATERIAL H\n"
        "  JOIN KORVA_MAT.BRC_TIPO_MATERIAL T ON T.ID_TIPO_MATERIAL_BRC = H.ID_TIPO_MATERIAL_BRC\n"
        " WHERE H.ID_HOMOLOG_FORNECEDOR = :ID_HOMOLOG_FORNECEDOR AND H.ID_TIPO_MATERIAL_BRC = :ID_TIPO_MATERIAL_BRC");
    query(Q_DadosPrimeiroItemIncluido, "Q_DadosPrimeiroItemIncluido");
    // The item with the lowest id among those of the same TIPO_APLICACAO comes first, and
    // RegrasAlcadaItemEstoque uses it as the reference for the items that follow. The NVL calls
    // make a missing family or group 0.
    Q_DadosPrimeiroItemIncluido->SQL().SetText(
        "SELECT NVL(I.CODIGO_OBJETO_CUSTO, 0) CODIGO_OBJETO_CUSTO, NVL(M.CODIGO_FAMILIA, 0) CODIGO_FAMILIA,\n"
        "       NVL(M.CODIGO_GRUPO, 0) CODIGO_GRUPO\n"
        "  FROM KORVA_MAT.ITEM_COMPRA I LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        " WHERE I.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
        "   AND I.TIPO_APLICACAO = :TIPO_APLICACAO\n"
        " ORDER BY I.ID_ITEM_COMPRA");
    query(Q_ItensOcorencias, "Q_ItensOcorencias");
    // Codes are turned into readable text by the DECODE calls. For the occurrence's own status any
    // code other than 'A' or 'R', null included, reads 'Pendente', while an unknown code in the
    // other two gives null.
    Q_ItensOcorencias->SQL().SetText(
        "SELECT O.ID_OCORRENCIA, I.ID_OCORRENCIA_ITEM, I.CODIGO_MATERIAL, M.DESCRICAO DESCRICAO_MATERIAL,\n"
        "       D.DESCRICAO DESCRICAO_DIVERGENCIA,\n"
        "       DECODE(D.TIPO, 'NO', 'Nota Entrada x Ordem Compra', 'NF', 'Nota Entrada x Físico') TIPO_DIVERGENCIA,\n"
        "       DECODE(I.SITUACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', 'A', 'Aprovada', 'R', 'Reprovada')\n"
        "         SITUACAO_ITEM,\n"
        "       OC.DESCRICAO DESCRICAO_OCORRENCIA, OC.EXIGE_JUSTIFICATIVA, OC.EXIGE_APROVACAO, OC.OPERACAO,\n"
        "       I.JUSTIFICATIVA, O.DATA_CRIACAO, O.USUARIO_CRIACAO, O.DATA_APROVACAO, O.USUARIO_APROVACAO,\n"
        "       DECODE(O.SITUACAO, 'A', 'Aguardando Aprovação', 'R', 'Resolvida', 'Pendente') SITUACAO_OCORRENCIA\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA_OCORRENCIA O\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM I ON I.ID_OCORRENCIA = O.ID_OCORRENCIA\n"
        "  LEFT JOIN KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D ON D.ID_DIVERGENCIA = I.ID_DIVERGENCIA\n"
        "  LEFT JOIN KORVA_MAT.OCORRENCIAS_COMPRAS OC ON OC.ID_OCORRENCIA_COMPRA = I.ID_OCORRENCIA_COMPRA\n"
        "  LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        " WHERE O.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
        " ORDER BY O.ID_OCORRENCIA, I.ID_OCORRENCIA_ITEM");
    DS_ItensOcorencias = std::make_unique<db::TDataSource>(Q_ItensOcorencias.get());
    query(Q_Historico, "Q_Historico");
    // Newest entries first. The log id settles the order of entries written at the same moment.
    Q_Historico->SQL().SetText(
        "SELECT L.ID_OCORRENCIA, L.DATA, L.USUARIO, L.ESTACAO, L.DESCRICAO,\n"
        "       DECODE(L.SITUACAO, 'A', 'Aguardando Aprovação', 'R', 'Resolvida', 'Pendente') SITUACAO_OCORRENCIA\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA_OCORR_LOG L\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORRENCIA O ON O.ID_OCORRENCIA = L.ID_OCORRENCIA\n"
        " WHERE O.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA\n"
        " ORDER BY L.DATA DESC, L.ID_OCORRENCIA_LOG DESC");
    DS_Historico = std::make_unique<db::TDataSource>(Q_Historico.get());

    // The header controls bind to the list's data source, so what is typed here changes the list's
    // own record and the two forms cannot show different values.
    db::TDataSource* ordem = lista_.dsMainTable.get();
    // The small factories below capture by reference and are meant for use inside this
    // constructor. None of them is stored in a handler.
    auto edit = [&](const char* nome, const char* campo, ui::TWinControl* pai) {
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetTabStop(true);
        e.SetDataSource(ordem);
        e.SetDataField(campo);
        return &e;
    };
    auto& cabecalho = ui::CreateControl<ui::TPanel>(*this, "pnlCabecalho", this);
    auto botao = [&](const char* nome, const char* texto, const char* dica, ui::TWinControl* pai) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetCaption(texto);
        b.SetHint(dica);
        return &b;
    };
    auto texto = [&](const char* nome, const char* campo, ui::TWinControl* pai) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(ordem);
        t.SetDataField(campo);
        return &t;
    };
    edtFornecedor = edit("edtFornecedor", "CODIGO_FORNECEDOR", &cabecalho);
    btnFornecedor = botao("btnFornecedor", "...", "Pesquisa Fornecedor", &cabecalho);
    texto("lblFornecedor", "RAZAO_SOCIAL_FORNECEDOR", &cabecalho);
    edtCategoria = edit("edtCategoria", "CODIGO_CATEGORIA", &cabecalho);
    btnCategoria = botao("btnCategoria", "...", "Pesquisa Categoria", &cabecalho);
    texto("lblCategoria", "DESCRICAO_CATEGORIA", &cabecalho);
    edtEmissao = edit("edtEmissao", "DATA_EMISSAO", &cabecalho);
    edtFaturamento = edit("edtFaturamento", "DATA_FATURAMENTO", &cabecalho);
    edtMoeda = edit("edtMoeda", "CODIGO_INDICE", &cabecalho);
    btnMoeda = botao("btnMoeda", "...", "Pesquisa Moeda", &cabecalho);
    texto("lblMoeda", "DESCRICAO_MOEDA_CIFRA", &cabecalho);
    texto("lblTotal", "VALOR_TOTAL", &cabecalho);
    chkRedespacho = &ui::CreateControl<ui::TDBCheckBox>(*this, "chkRedespacho", &cabecalho);
    chkRedespacho->SetCaption("Redespacho");
    chkRedespacho->SetDataSource(ordem);
    chkRedespacho->SetDataField("REDESPACHO");
    // The stored values have to stay "1" and "0", because chkRedespachoClick compares the field
    // with 1.
    chkRedespacho->ValueChecked = "1";
    chkRedespacho->ValueUnchecked = "0";
    chkRedespacho->OnClick = [this](ui::TObject* s) { chkRedespachoClick(s); };
    lblDestino = &ui::CreateControl<ui::TLabel>(*this, "lblDestino", &cabecalho);
    // Stays hidden until chkRedespachoClick finds the box marked and fills in the name.
    lblDestino->SetVisible(false);
    texto("lblNumeroOrdem", "NUMERO_ORDEM", &cabecalho);
    imgRastreado = &ui::CreateControl<ui::TImage>(*this, "imgRastreado", &cabecalho);
    imgRastreado->SetHint("Rastreabilidade");
    imgRastreado->SetVisible(false);
    texto("lblOrigem", "ORIGEM_DESCRICAO", &cabecalho);
    lblSituacao = &ui::CreateControl<ui::TDBText>(*this, "lblSituacao", &cabecalho);
    lblSituacao->SetDataSource(ordem);
    lblSituacao->SetDataField("SITUACAO_COMPRA");
    lblTituloOrdemVenda = &ui::CreateControl<ui::TLabel>(*this, "lblTituloOrdemVenda", &cabecalho);
    lblTituloOrdemVenda->SetCaption("Ordem Venda");
    lblOrdemVenda = &ui::CreateControl<ui::TDBText>(*this, "lblOrdemVenda", &cabecalho);
    lblOrdemVenda->SetDataSource(ordem);
    lblOrdemVenda->SetDataField("ID_ORDEM_VENDA");
    // Leaving a code edit looks up the name for the code. Pesquisa calls the same handlers after a
    // search, so typed and searched codes pass through one check.
    edtFornecedor->OnExit = [this](ui::TObject* s) { edtFornecedorExit(s); };
    edtCategoria->OnExit = [this](ui::TObject* s) { edtCategoriaExit(s); };
    edtMoeda->OnExit = [this](ui::TObject* s) { edtMoedaExit(s); };

    pgcOrdemCompra = &ui::CreateControl<ui::TPageControl>(*this, "pgcOrdemCompra", this);
    auto aba = [&](const char* nome, const char* titulo) {
        return &ui::CreateTabSheet(*this, nome, *pgcOrdemCompra, titulo);
    };
    tsItens = aba("tsItens", "Itens Comprados");
    tsCondicoes = aba("tsCondicoes", "Condições Comerciais");
    tsEntrega = aba("tsEntrega", "Entrega");
    tsObservacao = aba("tsObservacao", "Observação");
    tsDivergencias = aba("tsDivergencias", "Ocorrências de Divergências");
    grdItens = &ui::CreateControl<ui::TDBGrid>(*this, "grdItens", tsItens);
    grdItens->SetDataSource(DS_ItemCompra.get());
    // Items are changed through the item editor and not in the grid, so that ComandoItem can save
    // the order before and refresh the totals after.
    grdItens->SetReadOnly(true);
    const std::pair<const char*, const char*> colunasItens[] = {
        {"CODIGO_MATERIAL", "Material"}, {"DESCRICAO_MATERIAL", "Descrição"}, {"MARCA", "Marca"},
        {"QUANTIDADE", "Qtde"}, {"CODIGO_UNIDADE_MEDIDA", "Und"}, {"VALOR_UNITARIO", "Vlr. Unit."},
        {"PERCENTUAL_IPI", "% IPI"}, {"VALOR_ICMS_ST", "ST"}, {"TOTAL_ITEM", "Valor Total"}};
    for (const auto& [campo, titulo] : colunasItens) grdItens->AddColumn(campo, titulo, 80);
    // A double-click takes the same path as the alter button but does not go through the button
    // itself, which is why ComandoItem tests Enabled again.
    grdItens->OnDblClick = [this](ui::TObject* s) { btnAlteraItemClick(s); };
    btnIncluiItem = botao("btnIncluiItem", "+", "Inclui Itens Compra", tsItens);
    btnAlteraItem = botao("btnAlteraItem", "*", "Altera Itens Compra", tsItens);
    btnExcluiItem = botao("btnExcluiItem", "-", "Exclui Itens Compra", tsItens);
    btnIncluiItem->OnClick = [this](ui::TObject* s) { btnIncluiItemClick(s); };
    btnAlteraItem->OnClick = [this](ui::TObject* s) { btnAlteraItemClick(s); };
    btnExcluiItem->OnClick = [this](ui::TObject* s) { btnExcluiItemClick(s); };
    // These labels read the item query, not the order. They can show a new total before it has
    // been saved in VALOR_TOTAL.
    auto totalItens = [&](const char* nome, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, tsItens);
        t.SetDataSource(DS_ItemCompra.get());
        t.SetDataField(campo);
    };
    totalItens("lblSubTotal", "SUBTOTAL");
    totalItens("lblTotalFrete", "TOTAL_FRETE");
    totalItens("lblTotalDesconto", "TOTAL_DESCONTO");
    totalItens("lblTotalAcrescimo", "TOTAL_ACRESCIMO");
    totalItens("lblTotalIPI", "TOTAL_IPI");
    totalItens("lblTotalST", "TOTAL_ST");
    totalItens("lblTotalCompra", "TOTAL_GERAL");
    edtDesconto = edit("edtDesconto", "DESCONTO", tsCondicoes);
    edtAcrescimo = edit("edtAcrescimo", "ACRESCIMOS", tsCondicoes);
    auto tipo = [&](const char* nome, const char* campo) {
        auto& c = ui::CreateControl<ui::TDBLookupComboBox>(*this, nome, tsCondicoes);
        c.SetDataSource(ordem);
        c.SetDataField(campo);
        c.ListSource = DS_TipoAcrescimoDesconto.get();
        c.KeyField = "TIPO";
        c.ListField = "DESCRICAO";
        c.SetTabStop(true);
        // Recalculates when the list closes after a mouse choice and again on leaving the box,
        // which also covers a type changed from the keyboard.
        c.OnCloseUp = [this](ui::TObject*) { AtualizaTotaisOrdemCompra(); };
        c.OnExit = [this](ui::TObject*) { AtualizaTotaisOrdemCompra(); };
        return &c;
    };
    cbxTipoDesconto = tipo("cbxTipoDesconto", "TIPO_DESCONTO");
    cbxTipoAcrescimo = tipo("cbxTipoAcrescimo", "TIPO_ACRESCIMO");
    texto("lblDesconto2", "DESCONTO2", tsCondicoes);
    edtPrevisaoEntrega = edit("edtPrevisaoEntrega", "PREVISAO_ENTREGA", tsCondicoes);
    cbxCondicaoPagamento = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "cbxCondicaoPagamento", tsCondicoes);
    cbxCondicaoPagamento->SetDataSource(ordem);
    cbxCondicaoPagamento->SetDataField("ID_CONDICAO_PAGAMENTO_COMPRA");
    cbxCondicaoPagamento->ListSource = DS_ListaCondicaoPagamento.get();
    cbxCondicaoPagamento->KeyField = "ID_CONDICAO_PAGAMENTO_COMPRA";
    cbxCondicaoPagamento->ListField = "DESCRICAO_CONDICAO_PAGAMENTO";
    // The handler asks before it regenerates the instalments, and does nothing when the chosen
    // condition is the one already in force.
    cbxCondicaoPagamento->OnCloseUp = [this](ui::TObject*) { CondicaoPagamentoAlterada(); };
    grdParcelas = &ui::CreateControl<ui::TDBGrid>(*this, "grdParcelas", tsCondicoes);
    grdParcelas->SetDataSource(DS_CondicaoPagamento.get());
    // The grid is opened for typing by btnAlteraParcelaClick and locked again after the post.
    grdParcelas->SetReadOnly(true);
    btnRegerarParcelas = &ui::CreateControl<ui::TSpeedButton>(*this, "btnRegerarParcelas", tsCondicoes);
    btnRegerarParcelas->SetCaption("Regerar Parcelas");
    btnRegerarParcelas->OnClick = [this](ui::TObject* s) { btnRegerarParcelasClick(s); };
    btnAlteraParcela = botao("btnAlteraParcela", "Altera Parcela", "Altera Parcela", tsCondicoes);
    btnAlteraParcela->OnClick = [this](ui::TObject* s) { btnAlteraParcelaClick(s); };
    grdParcelas->AddColumn("DATA_VENCIMENTO", "Data Pagamento", 90);
    grdParcelas->AddColumn("VALOR_PARCELA", "Valor Parcela", 90);
    edtLocalEntrega = edit("edtLocalEntrega", "SEQUENCIAL_LOCAL_ENTREGA", tsEntrega);
    btnLocalEntrega = botao("btnLocalEntrega", "...", "Pesquisa Local de Entrega", tsEntrega);
    lblLocalEntrega = texto("lblLocalEntrega", "LOCAL_ENTREGA", tsEntrega);
    edtTransportadora = edit("edtTransportadora", "SEQUENCIAL_TRANSPORTADORA", tsEntrega);
    btnTransportadora = botao("btnTransportadora", "...", "Pesquisa Transportadora", tsEntrega);
    lblTransportadora = texto("lblTransportadora", "RAZAO_SOCIAL_TRANSPORTADORA", tsEntrega);
    rgFretePorConta = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgFretePorConta", tsEntrega);
    rgFretePorConta->SetCaption("Frete por Conta");
    rgFretePorConta->Items().SetText("Emitente\nDestinatário\nA Retirar");
    // Values pairs with Items by position: Emitente stores C, Destinatário F and A Retirar R.
    // Adding or moving an option means changing both lists in the same place.
    rgFretePorConta->Values.SetText("C\nF\nR");
    rgFretePorConta->SetDataSource(ordem);
    rgFretePorConta->SetDataField("TIPO_FRETE");
    edtFrete = edit("edtFrete", "FRETE", tsEntrega);
    edtLocalEntrega->OnExit = [this](ui::TObject* s) { edtLocalEntregaExit(s); };
    edtTransportadora->OnExit = [this](ui::TObject* s) { edtTransportadoraExit(s); };
    btnFornecedor->OnClick = [this](ui::TObject* s) { btnFornecedorClick(s); };
    btnCategoria->OnClick = [this](ui::TObject* s) { btnCategoriaClick(s); };
    btnMoeda->OnClick = [this](ui::TObject* s) { btnMoedaClick(s); };
    btnLocalEntrega->OnClick = [this](ui::TObject* s) { btnLocalEntregaClick(s); };
    btnTransportadora->OnClick = [this](ui::TObject* s) { btnTransportadoraClick(s); };
    // F3 in a look-up edit clicks its search button.
    const std::pair<ui::TDBEdit*, ui::TSpeedButton*> pares[] = {{edtFornecedor, btnFornecedor},
                                                                {edtCategoria, btnCategoria},
                                                                {edtMoeda, btnMoeda},
                                                                {edtLocalEntrega, btnLocalEntrega},
                                                                {edtTransportadora, btnTransportadora}};
    // Each handler keeps its own copy of the button pointer. The array and the loop variables are
    // gone when the constructor ends, so capturing them by reference would leave the key handler
    // with dangling references.
    for (const auto& [e, b] : pares)
        e->OnKeyDown = [b = b](ui::TObject*, ui::Word& key, ui::TShiftState) {
            if (key == ui::VK_F3) b->Click();
        };
    grdOcorrencias = &ui::CreateControl<ui::TDBGrid>(*this, "grdOcorrencias", tsDivergencias);
    grdOcorrencias->SetDataSource(DS_ItensOcorencias.get());
    grdOcorrencias->SetReadOnly(true);
    grdHistorico = &ui::CreateControl<ui::TDBGrid>(*this, "grdHistorico", tsDivergencias);
    grdHistorico->SetDataSource(DS_Historico.get());
    grdHistorico->SetReadOnly(true);
    // The divergence queries run when the tab is shown, so opening an order does not pay for them.
    tsDivergencias->OnShow = [this](ui::TObject* s) { tsDivergenciasShow(s); };
    tsItens->OnShow = [this](ui::TObject*) {
        // Coming back to this tab picks up changes made on the others, such as the freight on the
        // delivery tab. The Visible test skips the page events raised while the form is not on
        // screen yet; FormShow does its own refresh.
        if (Visible()) AtualizaTotaisOrdemCompra();
    };
    mmoJustificativa = &ui::CreateControl<ui::TDBMemo>(*this, "mmoJustificativa", tsObservacao);
    mmoJustificativa->SetDataSource(ordem);
    mmoJustificativa->SetDataField("OBSERVACAO");
    // The discount and increase enter the total, so leaving either edit refreshes it at once.
    for (ui::TDBEdit* e : {edtDesconto, edtAcrescimo})
        e->OnExit = [this](ui::TObject*) { AtualizaTotaisOrdemCompra(); };
    FirstTabField = edtFornecedor;
}

// The comparison keeps the destruction of one instance from clearing a pointer that already refers
// to another.
TF_OrdemCompraDiretaDetalhe::~TF_OrdemCompraDiretaDetalhe() {
    if (F_OrdemCompraDiretaDetalhe == this) F_OrdemCompraDiretaDetalhe = nullptr;
}

// Finishes the set-up that needs the base class's toolbar. The base call comes first because the
// handlers of its buttons are replaced here.
void TF_OrdemCompraDiretaDetalhe::AfterConstruction() {
    TCF_DetailGridXE::AfterConstruction();
    btnFecharReabrir = &BotaoToolBar("btnFecharReabrir", "&Fechar", "Fechar/Reabrir Compra Direta");
    btnFecharReabrir->OnClick = [this](ui::TObject* s) { B_FecharReabrirClick(s); };
    // New and save go through ValidaOrdemCompra first. When it returns false the base action is
    // not called and the user stays on the order.
    B_Novo->OnClick = [this](ui::TObject* s) {
        if (ValidaOrdemCompra()) B_NovoClick(s);
    };
    B_Grava->OnClick = [this](ui::TObject* s) {
        if (ValidaOrdemCompra()) B_GravaClick(s);
    };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    // The item editor is created once with the form and reused for each item command. It receives
    // this form, and the global pointer is set to the same object.
    ItemEditor = &ui::Create<TF_OrdemCompraDiretaDetalheItem>(*this, "F_OrdemCompraDiretaDetalheItem", *this);
    F_OrdemCompraDiretaDetalheItem = ItemEditor;
}

// Single access point to the list's record. It returns a reference to the live dataset, so callers
// read and write the current row and must not expect it to keep old values after a save.
db::TFDQuery& TF_OrdemCompraDiretaDetalhe::Ordem() { return *lista_.MainTable; }

// Saves and goes straight back to edit mode, so the user can keep typing and the following code
// can keep writing fields. If the save throws, the order is not put back into edit here.
void TF_OrdemCompraDiretaDetalhe::GravaEEdita() {
    Grava();
    Altera();
}

// Prepares the form for the order the list stands on. The parameters are read before the items,
// because opening the items asks them whether tracking is in use.
void TF_OrdemCompraDiretaDetalhe::FormShow(ui::TObject* Sender) {
    FirstTabField = edtFornecedor;
    TCF_DetailGridXE::FormShow(Sender);
    // Closed and reopened on each show, since the company chosen in the list may have changed
    // since the last time and ParametroMateriais keeps using an open query as it is.
    lista_.Q_Parametros->Close();
    lista_.Q_Parametros->ParamByName("CODIGO_EMPRESA").SetValue(lista_.cbxEmpresa->KeyValue());
    lista_.Q_Parametros->Open();
    // Forgets the tracking count of the order shown before; -1 means that the count puts no limit
    // on the next item.
    FItensRastreados = -1;
    pgcOrdemCompra->SetActivePage(tsItens);
    AtualizaTotaisOrdemCompra();
    AbreCondicoesPagamento();
    const bool deOrdemVenda = Ordem().FieldByName("ORIGEM").AsString() == "O";
    lblTituloOrdemVenda->SetVisible(deOrdemVenda);
    lblOrdemVenda->SetVisible(deOrdemVenda);
    // The starting point for CondicaoPagamentoAlterada: a choice that differs from this value
    // counts as a change.
    condicaoPagamentoCompraOld = Numero(Ordem().FieldByName("ID_CONDICAO_PAGAMENTO_COMPRA"));
    AtualizaCorSituacao();
    chkRedespachoClick(this);
    try {
        // Fills the category's name and flags as if the user had left the edit. A refusal raises
        // the abort exception, which would otherwise stop the rest of the set-up.
        edtCategoriaExit(this);
    } catch (const rtl::EAbort&) {
        // the refused category was reported; the editor opens all the same
    }
    Q_TipoAcrescimoDesconto->Close();
    Q_TipoAcrescimoDesconto->Open();
    grdParcelas->SetReadOnly(true);
    const std::string situacao = Ordem().FieldByName("SITUACAO_COMPRA").AsString();
    // Other statuses leave the button disabled. An order in "Reprovado", for example, gets a
    // disabled "&Reabrir" and therefore read-only controls.
    btnFecharReabrir->SetEnabled(situacao == "Pendente" || situacao == "Liberado Aprovação" ||
                                 situacao == "Aguardando Recebimento" || situacao == "Recebimento em Atraso");
    btnFecharReabrir->SetCaption(situacao == "Pendente" ? "&Fechar" : "&Reabrir");
    // The caption doubles as the state of the order: B_FecharReabrirClick reads it to choose the
    // action, and editing is allowed exactly when it offers to close. A changed caption text has
    // to be changed in all these places.
    permiteAlteracao = btnFecharReabrir->Caption() == "&Fechar";
    HabilitaEdicao();
    // The tab appears for companies that use the divergence console. An empty parameter query or a
    // null column counts as not used.
    const bool console = !lista_.Q_Parametros->IsEmpty() &&
                         Numero(lista_.Q_Parametros->FieldByName("UTILIZA_CONSOLE_DIVERGENCIA")) == 1;
    tsDivergencias->SetTabVisible(console);
}

// Brings the controls into line with permiteAlteracao, so that flag must be set before the call.
// The method changes no data and can be repeated freely.
void TF_OrdemCompraDiretaDetalhe::HabilitaEdicao() {
    for (ui::TDBEdit* e : {edtFornecedor, edtCategoria, edtEmissao, edtFaturamento, edtMoeda, edtDesconto, edtAcrescimo,
                           edtPrevisaoEntrega, edtLocalEntrega, edtTransportadora, edtFrete}) {
        e->SetReadOnly(!permiteAlteracao);
        e->SetColor(permiteAlteracao ? ui::clWindow : ui::clBtnFace);
    }
    mmoJustificativa->SetReadOnly(!permiteAlteracao);
    cbxCondicaoPagamento->SetReadOnly(!permiteAlteracao);
    cbxTipoDesconto->SetReadOnly(!permiteAlteracao);
    cbxTipoAcrescimo->SetReadOnly(!permiteAlteracao);
    rgFretePorConta->SetReadOnly(!permiteAlteracao);
    chkRedespacho->SetReadOnly(!permiteAlteracao);
    // Disabling the search buttons also closes the F3 path, as their click handlers test Enabled
    // before opening a search.
    for (ui::TSpeedButton* b : {btnFornecedor, btnCategoria, btnMoeda, btnLocalEntrega, btnTransportadora,
                                btnRegerarParcelas, btnAlteraParcela, btnIncluiItem, btnExcluiItem})
        b->SetEnabled(permiteAlteracao);
    // the item editor opens read-only on a closed order
    btnAlteraItem->SetEnabled(true);
}

// Has to be called after each change of SITUACAO_COMPRA, because the colour is set by hand and
// does not follow the field.
void TF_OrdemCompraDiretaDetalhe::AtualizaCorSituacao() {
    const std::string situacao = Ordem().FieldByName("SITUACAO_COMPRA").AsString();
    lblSituacao->Font().Color = situacao == "Pendente" || situacao == "Reprovado" ? ui::clRed : ui::clNavy;
}

// Computes the order total in two passes over the item query. The first opens it with no discount
// or increase to learn T, the items plus IPI and ST; the second reopens it with the amounts worked
// out from T. Example: T 1000, DESCONTO 10 percent, DESCONTO2 5, ACRESCIMOS 2 percent, freight 50.
// The discount is 100 + 5% of 900 = 145, the increase 20, and TOTAL_GERAL 1000 + 50 - 145 + 20 =
// 925.
void TF_OrdemCompraDiretaDetalhe::AtualizaTotaisOrdemCompra() {
    db::TFDQuery& ordem = Ordem();
    auto abre = [&](const Variant& desconto, const Variant& acrescimo) {
        // Parameters take effect on the next Open, so the query is closed first. Reopening drops
        // the item cursor's position and any items still in the cache; a caller that needs the
        // same item has to find it again by id.
        Q_ItemCompra->Close();
        Q_ItemCompra->ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").AsVariant());
        Q_ItemCompra->ParamByName("NUMERO_ORDEM_COMPRA").SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
        Q_ItemCompra->ParamByName("VALOR_FRETE").SetValue(ordem.FieldByName("FRETE").AsVariant());
        Q_ItemCompra->ParamByName("DESCONTO_COMERCIAL").SetValue(desconto);
        Q_ItemCompra->ParamByName("ACRESCIMO_COMERCIAL").SetValue(acrescimo);
        Q_ItemCompra->Open();
    };
    abre(Variant(0.0), Variant(0.0));
    // No item row means there is no T to work from, so the percentages cannot be turned into
    // amounts.
    if (Q_ItemCompra->IsEmpty()) return;
    const double t = Numero(Q_ItemCompra->FieldByName("VALOR_TOTAL_ITEM"));
    const double desconto = Numero(ordem.FieldByName("DESCONTO"));
    const double desconto2 = Numero(ordem.FieldByName("DESCONTO2"));
    // "V" takes DESCONTO as an amount. Any other type, null included, takes it as a percentage of
    // T: 10 on 1000 gives 100.
    const double comercial = ordem.FieldByName("TIPO_DESCONTO").AsString() == "V" ? desconto : t * desconto / 100;
    double descontoTotal = comercial;
    if (desconto2 > 0 && desconto <= 0) descontoTotal = t * desconto2 / 100;
    else if (desconto2 > 0) descontoTotal = comercial + desconto2 / 100 * (t - comercial);
    // Rounded once, after both discounts are combined, so the cents of the first do not distort
    // the second.
    descontoTotal = rtl::RoundTo(descontoTotal, 2);
    const double acrescimos = Numero(ordem.FieldByName("ACRESCIMOS"));
    const double acrescimo =
        ordem.FieldByName("TIPO_ACRESCIMO").AsString() == "V" ? acrescimos : rtl::RoundTo(acrescimos * t / 100, 2);
    abre(Variant(descontoTotal), Variant(acrescimo));
    // Writes the total when the order is open for change and already in edit mode. Showing a
    // closed order, or one that is just being browsed, must not turn it into a modified record.
    if (permiteAlteracao && Editando(ordem))
        ordem.FieldByName("VALOR_TOTAL").SetValue(Q_ItemCompra->FieldByName("TOTAL_GERAL").AsVariant());
}

// Reopens the list of conditions for the current supplier and the instalments of the current
// order. Callers use it both to open the queries and to refresh them after the supplier or the
// instalments have changed.
void TF_OrdemCompraDiretaDetalhe::AbreCondicoesPagamento() {
    db::TFDQuery& ordem = Ordem();
    Q_ListaCondicaoPagamento->Close();
    Q_ListaCondicaoPagamento->ParamByName("CODIGO_FORNECEDOR").SetValue(ordem.FieldByName("CODIGO_FORNECEDOR").AsVariant());
    Q_ListaCondicaoPagamento->Open();
    Q_CondicaoPagamento->Close();
    Q_CondicaoPagamento->ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").AsVariant());
    Q_CondicaoPagamento->ParamByName("NUMERO_ORDEM_COMPRA").SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
    Q_CondicaoPagamento->Open();
    // These three columns come from joins and subqueries and do not exist in PAGAMENTO_ORDEM.
    // Clearing their provider flags keeps them out of the generated UPDATE, which would fail on
    // them.
    Q_CondicaoPagamento->FieldByName("DIAS").SetProviderFlags(0);
    Q_CondicaoPagamento->FieldByName("MEDIA").SetProviderFlags(0);
    Q_CondicaoPagamento->FieldByName("TOTAL_PARCELAS").SetProviderFlags(0);
    FormatoValor(Q_CondicaoPagamento->FieldByName("VALOR_PARCELA"));
    FormatoValor(Q_CondicaoPagamento->FieldByName("TOTAL_PARCELAS"));
}

// Replaces all instalments of the order by those of the chosen condition. It saves the order,
// checks the delivery forecast and then runs a database block that deletes the old rows, inserts
// the new ones and commits by itself, so the result cannot be undone by cancelling the edit.
void TF_OrdemCompraDiretaDetalhe::GeraParcelas() {
    db::TFDQuery& ordem = Ordem();
    if (Editando(ordem)) {
        const Variant condicao = ordem.FieldByName("ID_CONDICAO_PAGAMENTO_COMPRA").AsVariant();
        // The condition brings its own discount, stored as DESCONTO2. No condition, or a condition
        // without a discount, gives 0, so the discount of the previous condition does not linger.
        const Variant desconto = condicao.IsNullOrEmpty()
                                     ? Variant(0)
                                     : U_RotinasGlobaisXE::BuscaValorCampo("KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA", "DESCONTO",
                                                                           "ID_CONDICAO_PAGAMENTO_COMPRA", "", condicao);
        ordem.FieldByName("DESCONTO2").SetValue(desconto.IsNullOrEmpty() ? Variant(0) : Variant(desconto.AsFloat()));
        // The block reads the emission date from the saved order row and not from the form, so
        // pending changes must be in the database first.
        GravaEEdita();
    }
    db::TField& previsao = ordem.FieldByName("PREVISAO_ENTREGA");
    // Due dates count from the forecast, so without one there is nothing to count from. The check
    // sits before the guard below: a refusal leaves the old instalments in place and on screen.
    if (previsao.IsNull() || previsao.AsFloat() <= 0)
        Recusa("ATENÇÃO! É necessário informar o Prazo de Entrega na aba Entrega antes de Gerar as Parcelas Pagamento. "
               "Por favor verifique.");
    // Its destructor refreshes the conditions and instalments whether the block succeeds or
    // throws. The catch is needed because an exception leaving a destructor would end the program.
    // Within this method the local type hides the member function of the same name.
    struct Reabre {
        TF_OrdemCompraDiretaDetalhe& f;
        ~Reabre() {
            try {
                f.AbreCondicoesPagamento();
            } catch (...) {
                // the block's own error is the one to report
            }
        }
    } reabre{*this};
    auto& q = *Q_GeraParcelasPagamento;
    q.ParamByName("ID_CONDICAO_PAGAMENTO_COMPRA").SetValue(ordem.FieldByName("ID_CONDICAO_PAGAMENTO_COMPRA").AsVariant());
    q.ParamByName("CODIGO_EMPRESA").SetValue(ordem.FieldByName("CODIGO_EMPRESA").AsVariant());
    // The time of day is cut off, so due dates are whole days. A forecast of 10 March with a
    // 30-day form is due on 9 April, before the move to a business day; an advance counts its days
    // from the emission date instead.
    q.ParamByName("PREVISAO_ENTREGA").SetValue(Variant::FromDate(rtl::DateOf(previsao.AsFloat())));
    // The block splits this amount by percentage and gives the last instalment the rest. A total
    // of 100 with 33.33 percent on the first two gives 33.33, 33.33 and 33.34, so the sum matches
    // to the cent.
    q.ParamByName("VALOR_TOTAL").SetValue(Variant(Numero(ordem.FieldByName("VALOR_TOTAL"))));
    q.ParamByName("ANO_ORDEM_COMPRA").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").AsVariant());
    q.ParamByName("NUMERO_ORDEM_COMPRA").SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
    // With no condition on the order, the loop in the block finds no items: the old instalments
    // are deleted and none are inserted.
    q.ExecSQL();
}

// Runs after the user closes the list of conditions, when the field may already hold the new
// value. Answering no therefore has to write the former value back, and answering yes regenerates
// the instalments.
void TF_OrdemCompraDiretaDetalhe::CondicaoPagamentoAlterada() {
    const double nova = Numero(Ordem().FieldByName("ID_CONDICAO_PAGAMENTO_COMPRA"));
    if (nova == condicaoPagamentoCompraOld) return;
    try {
        if (ui::MessageDlg("Esta mudança irá regerar as parcelas! Deseja prosseguir?", ui::TMsgDlgType::mtConfirmation,
                           ui::mbYes | ui::mbNo) == ui::mrYes) {
            GeraParcelas();
            // Remembered after GeraParcelas has succeeded. If it throws, the former value stays,
            // and the next time the list closes on the new condition the question is asked again.
            condicaoPagamentoCompraOld = nova;
        } else {
            // The field can be written in edit mode only, and the order may not be in it at this
            // point.
            forms::PoeEmEdicao(Ordem());
            Ordem().FieldByName("ID_CONDICAO_PAGAMENTO_COMPRA").SetValue(Variant(condicaoPagamentoCompraOld));
        }
    } catch (const std::exception&) {
        // reported by its own message; the box keeps what the user chose
    }
}

void TF_OrdemCompraDiretaDetalhe::btnRegerarParcelasClick(ui::TObject*) {
    if (!Q_CondicaoPagamento->Active()) AbreCondicoesPagamento();
    // With no instalments there is nothing to lose, so the question is skipped: the first test
    // already settles the condition.
    if (Q_CondicaoPagamento->IsEmpty() ||
        ui::MessageDlg("Deseja regerar as Parcelas?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes)
        GeraParcelas();
}

// Adds up the instalments as the query holds them, so AbreCondicoesPagamento must have run for the
// figure to be current. The walk leaves the cursor at the end of the set. A closed query counts as
// 0.
double TF_OrdemCompraDiretaDetalhe::TotalParcelas() {
    double total = 0;
    if (!Q_CondicaoPagamento->Active()) return 0;
    for (Q_CondicaoPagamento->First(); !Q_CondicaoPagamento->Eof(); Q_CondicaoPagamento->Next())
        total += Numero(Q_CondicaoPagamento->FieldByName("VALOR_PARCELA"));
    return rtl::RoundTo(total, 2);
}

// Tells whether the order may be saved, left for a new one or closed. The checks do not stop at
// the first failure, so the user sees all the messages in one go. It has side effects: the item
// and instalment queries are reopened, and the order may be saved.
bool TF_OrdemCompraDiretaDetalhe::ValidaOrdemCompra() {
    // A closed order cannot have been changed here, so there is nothing to check and the queries
    // are left alone.
    if (!permiteAlteracao) return true;
    bool valida = true;
    // The totals come first, because this call may rewrite VALOR_TOTAL, which is compared with the
    // instalments below.
    AtualizaTotaisOrdemCompra();
    AbreCondicoesPagamento();
    db::TFDQuery& ordem = Ordem();
    const double parcelas = TotalParcelas();
    const double total = rtl::RoundTo(Numero(ordem.FieldByName("VALOR_TOTAL")), 2);
    // Compared as whole cents, since sums of floating-point amounts can differ in far decimals.
    // Instalments of 33.33 three times against a total of 100.00 are 9999 and 10000 cents, so they
    // diverge.
    if (rtl::AmountToCents(parcelas) != rtl::AmountToCents(total)) {
        // What the user typed is saved even though the check fails, so the order is not lost while
        // the instalments are being put right.
        if (Editando(ordem)) GravaEEdita();
        ui::MessageDlg("ATENÇÃO! O Valor Total das Parcelas das Condições Comerciais(R$ " +
                           rtl::FormatFloat("###,###,##0.00", parcelas) + ") está divergente do Valor Total da Compra(R$ " +
                           rtl::FormatFloat("###,###,##0.00", total) + "). Por favor verifique.",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        valida = false;
    }
    // Applies when the chosen category asks for a justification. The flag is copied to the order
    // by edtCategoriaExit.
    if (Numero(ordem.FieldByName("SOLICITA_JUSTIFICATIVA")) == 1 &&
        rtl::Length(mmoJustificativa->Text()) < 10) {
        ui::MessageDlg("ATENÇÃO! A Categoria da Compra solicita que seja informado uma justificativa com mais de 10 "
                       "caracteres. Por favor verifique.",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        valida = false;
    }
    db::TField& previsao = ordem.FieldByName("PREVISAO_ENTREGA");
    if (previsao.IsNull() || previsao.AsFloat() < 0) {
        ui::MessageDlg("ATENÇÃO! É obrigatório informar o Prazo Entrega. Por favor verifique", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        valida = false;
    }
    return valida;
}

// Tells whether the current user may approve this order directly. It counts the items the user's
// limits do not cover, and none left over means approval. Failing that, an active workflow step
// for the user is enough.
bool TF_OrdemCompraDiretaDetalhe::UsuarioPossuiAlcada() {
    db::TFDQuery& ordem = Ordem();
    const std::string usuario = U_RotinasGlobaisXE::UsuarioBanco();
    const double total = Numero(ordem.FieldByName("VALOR_TOTAL"));
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    // Every item counts: each family and group by its special rule, else by the company's rule.
    q.SQL().SetText(
        "SELECT COUNT(*) FROM KORVA_MAT.ITEM_COMPRA I\n"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        " WHERE I.ANO_ORDEM_COMPRA = :ANO AND I.NUMERO_ORDEM_COMPRA = :NUMERO\n"
        "   AND NOT CASE WHEN EXISTS (SELECT 1 FROM KORVA_MAT.ALCADA_ESPECIAL E WHERE E.CODIGO_EMPRESA = :EMPRESA\n"
        "                              AND E.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND E.CODIGO_GRUPO = M.CODIGO_GRUPO)\n"
        "       THEN CASE WHEN EXISTS (SELECT 1 FROM KORVA_MAT.ALCADA_ESPECIAL E\n"
        "                                JOIN KORVA_MAT.USUARIO_ALCADA_ESPECIAL U\n"
        "                                  ON U.SEQUENCIAL_ALCADA_ESPECIAL = E.SEQUENCIAL_ALCADA_ESPECIAL\n"
        "                               WHERE E.CODIGO_EMPRESA = :EMPRESA AND E.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        "                                 AND E.CODIGO_GRUPO = M.CODIGO_GRUPO AND U.CODIGO_USUARIO = :USUARIO\n"
        "                                 AND U.VALOR_LIMITE >= :TOTAL) THEN 1 ELSE 0 END\n"
        "       ELSE CASE WHEN EXISTS (SELECT 1 FROM KORVA_MAT.ALCADA A\n"
        "                                JOIN KORVA_MAT.USUARIO_ALCADA U ON U.SEQUENCIAL_ALCADA = A.SEQUENCIAL_ALCADA\n"
        "                               WHERE A.CODIGO_EMPRESA = :EMPRESA AND U.CODIGO_USUARIO = :USUARIO\n"
        "                                 AND U.VALOR_LIMITE >= :TOTAL) THEN 1 ELSE 0 END\n"
        "       END = 1");
    q.ParamByName("ANO").SetValue(ordem.FieldByName("ANO_ORDEM_COMPRA").AsVariant());
    q.ParamByName("NUMERO").SetValue(ordem.FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
    q.ParamByName("EMPRESA").SetValue(ordem.FieldByName("CODIGO_EMPRESA").AsVariant());
    q.ParamByName("USUARIO").SetValue(Variant(usuario));
    q.ParamByName("TOTAL").SetValue(Variant(total));
    q.Open();
    // An order without items would also give a count of 0 and look fully covered, so it is ruled
    // out separately.
    const bool semItens = !lista_.possuiItens(Numero(ordem.FieldByName("NUMERO_ORDEM_COMPRA")),
                                              Numero(ordem.FieldByName("ANO_ORDEM_COMPRA")));
    const bool competente = !semItens && q.Fields()[0].AsInteger() == 0;
    q.Close();
    if (competente) return true;
    // Second chance, independent of the amount: the step and its workflow must both be active, and
    // the step must name this user.
    q.SQL().SetText(
        "SELECT COUNT(*) FROM KORVA_GER.WORKFLOW W JOIN KORVA_GER.WORKFLOW_ITEM I ON I.ID_WORKFLOW = W.ID_WORKFLOW\n"
        " WHERE I.OPERACAO = 'A' AND I.ATIVO = 1 AND W.ATIVO = 1 AND I.USERNAME = :USUARIO AND W.ID_TABELA_BASE = 2");
    q.ParamByName("USUARIO").SetValue(Variant(usuario));
    q.Open();
    return q.Fields()[0].AsInteger() > 0;
}

// Asks the database each time and keeps nothing, so a second call sees what the user has filled in
// since the first.
bool TF_OrdemCompraDiretaDetalhe::PendenciaFormaPagamento(const Variant& Fornecedor) {
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    q.SQL().SetText("SELECT KORVA_MAT.PKG_FORNECEDOR.VERIFICA_PENDENCIA_FORMA_PAGTO(:FORNECEDOR) PENDENTE FROM KORVA.DUAL");
    q.ParamByName("FORNECEDOR").SetValue(Fornecedor);
    q.Open();
    return q.FieldByName("PENDENTE").AsInteger() == 1;
}

// Gives the user one chance to complete the supplier's payment data while closing the order. It
// returns normally when nothing is pending, before or after the dialog, and aborts otherwise.
void TF_OrdemCompraDiretaDetalhe::ValidaDadosPagamentoFornecedor(const Variant& Fornecedor) {
    if (!PendenciaFormaPagamento(Fornecedor)) return;
    ui::MessageDlg("Não foi possível Fechar a Ordem de Compra porque o Fornecedor " + Fornecedor.AsString() +
                       " está com a Preferência de Pagamento e Dados Bancários incompletos! Por favor preencha essas "
                       "informações para prosseguir!",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    {
        // The inner scope ends the dialog's life before the data is checked again.
        auto dialogo = ui::MakeOwned<TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios>(
            "F_OrdemCompraDiretaDetalhePagamentoDadosBancarios");
        dialogo->AbreFornecedor(Fornecedor);
        dialogo->ShowModal();
    }
    // Stops without another message, since the reason was shown before the dialog. The abort
    // leaves Fecha before it writes the approval.
    if (PendenciaFormaPagamento(Fornecedor)) rtl::Abort();
}

// The caption is the state here, as set by FormShow, Fecha and Reabre.
void TF_OrdemCompraDiretaDetalhe::B_FecharReabrirClick(ui::TObject*) {
    if (btnFecharReabrir->Caption() == "&Fechar") Fecha();
    else Reabre();
}

// Closes the order after its checks. A user with enough authority approves it on the spot and it
// goes on to await receipt; otherwise it is handed to the approval workflow. In both cases the
// form becomes read-only.
void TF_OrdemCompraDiretaDetalhe::Fecha() {
    db::TFDQuery& ordem = Ordem();
    // Refreshes the controls and the status colour on the way out, once ok is set. A failed
    // validation or an abort leaves ok false, so the form stays as it was. Since ok is set before
    // the last save, the controls follow the new state even if that save throws.
    struct Final {
        TF_OrdemCompraDiretaDetalhe& f;
        db::TFDQuery& ordem;
        bool ok = false;
        ~Final() {
            if (!ok) return;
            f.HabilitaEdicao();
            f.AtualizaCorSituacao();
        }
    } final{*this, ordem};
    if (ui::MessageDlg("Confirma o Fechamento da Ordem de Compra Direta?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYes | ui::mbNo) == ui::mrYes) {
        if (!ValidaOrdemCompra()) return;
        db::TField& previsao = ordem.FieldByName("PREVISAO_ENTREGA");
        // Stricter than ValidaOrdemCompra: a forecast of zero is refused here too, not just a
        // missing or negative one.
        if (previsao.IsNull() || previsao.AsFloat() <= 0)
            Recusa("OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de Compra. Por favor verifique.");
        if (!lista_.possuiItens(Numero(ordem.FieldByName("NUMERO_ORDEM_COMPRA")), Numero(ordem.FieldByName("ANO_ORDEM_COMPRA"))))
            Recusa("OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por favor verifique.");
        // The supplier check is switched on per company. Without a parameter row it does not run.
        if (!lista_.Q_Parametros->IsEmpty() && Numero(lista_.Q_Parametros->FieldByName("ATIVA_VALIDACAO_PAGAMENTO_OC")) == 1)
            ValidaDadosPagamentoFornecedor(ordem.FieldByName("CODIGO_FORNECEDOR").AsVariant());
        if (UsuarioPossuiAlcada()) {
            db::TFDQuery bloco;
            bloco.SetConnection(&ConexaoGlobalLibrary());
            // Approves the items and the order in one block with its own commit. Items without a
            // quantity get APROVADO 0 instead of 1, so they are not released with the others.
            bloco.SQL().SetText(
                "BEGIN\n"
                "  UPDATE KORVA_MAT.ITEM_COMPRA SET APROVADO = CASE WHEN NVL(QUANTIDADE, 0) = 0 THEN 0 ELSE 1 END,\n"
                "         USUARIO = :USUARIO, DATA_APROVADO = SYSDATE\n"
                "   WHERE (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) IN (SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA\n"
                "            FROM KORVA_MAT.ORDEM_COMPRA WHERE SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL);\n"
                "  UPDATE KORVA_MAT.ORDEM_COMPRA SET APROVADO = 'S', DATA_APROVADO = SYSDATE, ENVIADA = 1, DATA_ENVIO = SYSDATE\n"
                "   WHERE SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL;\n"
                "  COMMIT;\n"
                "END;");
            bloco.ParamByName("USUARIO").SetValue(Variant(U_RotinasGlobaisXE::UsuarioBanco()));
            bloco.ParamByName("SEQUENCIAL").SetValue(ordem.FieldByName("SEQUENCIAL_ORDEM_COMPRA").AsVariant());
            bloco.ExecSQL();
            // The record in memory does not know what the block wrote. The status and ENVIADA are
            // set here to bring it up to date before the save.
            forms::PoeEmEdicao(ordem);
            ordem.FieldByName("SITUACAO_COMPRA").SetValue(Variant("Aguardando Recebimento"));
            ordem.FieldByName("ENVIADA").SetValue(Variant(1));
            // what the block wrote stays as written
            for (const char* c : {"APROVADO", "DATA_APROVADO", "DATA_ENVIO"}) ordem.FieldByName(c).SetProviderFlags(0);
            GravaEEdita();
        } else {
            forms::PoeEmEdicao(ordem);
            // Hands the order to the approval workflow; the approval columns are not touched on
            // this path.
            ordem.FieldByName("WORKFLOW").SetValue(Variant(1));
            ordem.FieldByName("SITUACAO_COMPRA").SetValue(Variant("Liberado Aprovação"));
            GravaEEdita();
        }
        // Caption and flag change together, after the save has succeeded, and before the guard
        // calls HabilitaEdicao, which reads the flag.
        btnFecharReabrir->SetCaption("&Reabrir");
        permiteAlteracao = false;
    }
    // Also reached when the user answers no, in which case the refresh changes nothing and pending
    // edits are still saved below.
    final.ok = true;
    if (Editando(ordem)) GravaEEdita();
}

// Undoes what Fecha did: clears the approval of the order and its items, takes the order out of
// the workflow and returns it to "Pendente". It resets both closing paths, so it does not need to
// know which one was taken.
void TF_OrdemCompraDiretaDetalhe::Reabre() {
    db::TFDQuery& ordem = Ordem();
    if (ui::MessageDlg("Confirma a Reabertura da Ordem de Compra Direta?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYes | ui::mbNo) == ui::mrYes) {
        db::TFDQuery bloco;
        bloco.SetConnection(&ConexaoGlobalLibrary());
        // Works by the order's sequential number, and the items are found through it. The block
        // commits by itself, so the approval is gone even if the save that follows fails.
        bloco.SQL().SetText(
            "BEGIN\n"
            "  UPDATE KORVA_MAT.ITEM_COMPRA SET APROVADO = NULL, USUARIO = NULL, DATA_APROVADO = NULL\n"
            "   WHERE (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) IN (SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA\n"
            "            FROM KORVA_MAT.ORDEM_COMPRA WHERE SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL);\n"
            "  UPDATE KORVA_MAT.ORDEM_COMPRA SET APROVADO = NULL, DATA_APROVADO = NULL, ENVIADA = 0, DATA_ENVIO = NULL\n"
            "   WHERE SEQUENCIAL_ORDEM_COMPRA = :SEQUENCIAL;\n"
            "  COMMIT;\n"
            "END;");
        bloco.ParamByName("SEQUENCIAL").SetValue(ordem.FieldByName("SEQUENCIAL_ORDEM_COMPRA").AsVariant());
        bloco.ExecSQL();
        forms::PoeEmEdicao(ordem);
        ordem.FieldByName("WORKFLOW").SetValue(Variant(0));
        ordem.FieldByName("SITUACAO_COMPRA").SetValue(Variant("Pendente"));
        ordem.FieldByName("ENVIADA").SetValue(Variant(0));
        // Same reason as in Fecha: the record still holds the old approval and must not write it
        // back.
        for (const char* c : {"APROVADO", "DATA_APROVADO", "DATA_ENVIO"}) ordem.FieldByName(c).SetProviderFlags(0);
        GravaEEdita();
        btnFecharReabrir->SetCaption("&Fechar");
        // The flag must change before HabilitaEdicao, which reads it to unlock the controls.
        permiteAlteracao = true;
        HabilitaEdicao();
        AtualizaCorSituacao();
    }
    // Pending changes are saved even when the user declines the reopening.
    if (Editando(ordem)) GravaEEdita();
}

// Completes the supplier's name for the typed code. The code is read from the record, so the
// method works the same when Pesquisa has written it. An unknown code clears the name and aborts,
// which keeps the old name from standing beside a new code.
void TF_OrdemCompraDiretaDetalhe::edtFornecedorExit(ui::TObject*) {
    if (edtFornecedor->ReadOnly()) return;
    db::TFDQuery& ordem = Ordem();
    const Variant codigo = ordem.FieldByName("CODIGO_FORNECEDOR").AsVariant();
    if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) {
        // An empty or zero code is allowed and clears the name, but it does not push a browsed
        // order into edit mode.
        if (Editando(ordem)) ordem.FieldByName("RAZAO_SOCIAL_FORNECEDOR").Clear();
        return;
    }
    const Variant nome = U_RotinasGlobaisXE::BuscaValorCampo("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", codigo);
    forms::PoeEmEdicao(ordem);
    if (nome.IsNull()) {
        ordem.FieldByName("RAZAO_SOCIAL_FORNECEDOR").Clear();
        Recusa("ATENÇÃO! Fornecedor não localizado. Por favor verifique.");
    }
    ordem.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetValue(nome);
    // The conditions on offer depend on the supplier, so the list has to be read again.
    AbreCondicoesPagamento();
}

// Checks the category and copies its description and flags to the order. FormShow calls it too,
// which is why it must work on a record that is just being viewed.
void TF_OrdemCompraDiretaDetalhe::edtCategoriaExit(ui::TObject*) {
    if (edtCategoria->ReadOnly()) return;
    db::TFDQuery& ordem = Ordem();
    const Variant codigo = ordem.FieldByName("CODIGO_CATEGORIA").AsVariant();
    // The four fields belong together and are cleared together, so that flags of a former category
    // cannot steer the order under another code.
    auto limpa = [&] {
        if (!Editando(ordem)) return;
        for (const char* c : {"ID_CATEGORIA_COMPRA_DIRETA", "DESCRICAO_CATEGORIA", "SOLICITA_JUSTIFICATIVA", "APLICACAO"})
            ordem.FieldByName(c).Clear();
    };
    if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) return limpa();
    auto categoria = U_RotinasGlobaisXE::BuscaRegistroParams(
        "KORVA_MAT.CATEGORIA_COMPRA_DIRETA", "ID_CATEGORIA_COMPRA_DIRETA, DESCRICAO, SOLICITA_JUSTIFICATIVA, APLICACAO",
        "CODIGO", "", codigo);
    if (!categoria) {
        limpa();
        Recusa("ATENÇÃO! Categoria não localizada. Por favor verifique.");
    }
    // This category may not be used on a direct purchase. The search in btnCategoriaClick leaves
    // it out as well, so the check catches a typed code.
    if (categoria->ParamByName("ID_CATEGORIA_COMPRA_DIRETA").AsString() == "1") {
        const std::string descricao = categoria->ParamByName("DESCRICAO").AsString();
        limpa();
        Recusa("ATENÇÃO! Categoria (" + codigo.AsString() + " - " + descricao + ") não permitida. Por favor verifique.");
    }
    // Up to here the method only checks. A valid category on an order that is not being edited
    // leaves the record unchanged.
    if (!Editando(ordem)) return;
    ordem.FieldByName("ID_CATEGORIA_COMPRA_DIRETA").SetValue(Variant(categoria->ParamByName("ID_CATEGORIA_COMPRA_DIRETA").AsString()));
    ordem.FieldByName("DESCRICAO_CATEGORIA").SetValue(Variant(categoria->ParamByName("DESCRICAO").AsString()));
    // ValidaOrdemCompra reads this flag to ask for a justification, and new items take their
    // application type from APLICACAO.
    ordem.FieldByName("SOLICITA_JUSTIFICATIVA").SetValue(Variant(categoria->ParamByName("SOLICITA_JUSTIFICATIVA").AsString()));
    ordem.FieldByName("APLICACAO").SetValue(Variant(categoria->ParamByName("APLICACAO").AsString()));
}

// Unlike the supplier edit, it does nothing at all unless the order is already in edit mode.
void TF_OrdemCompraDiretaDetalhe::edtMoedaExit(ui::TObject*) {
    if (edtMoeda->ReadOnly()) return;
    db::TFDQuery& ordem = Ordem();
    if (!Editando(ordem)) return;
    const Variant codigo = ordem.FieldByName("CODIGO_INDICE").AsVariant();
    if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) {
        ordem.FieldByName("DESCRICAO_MOEDA_CIFRA").Clear();
        return;
    }
    auto moeda = U_RotinasGlobaisXE::BuscaRegistroParams("KORVA_FIN.INDICE", "CIFRA, DESCRICAO", "CODIGO_INDICE", "", codigo);
    if (!moeda) {
        ordem.FieldByName("DESCRICAO_MOEDA_CIFRA").Clear();
        Recusa("ATENÇÃO! Moeda não localizada. Por favor verifique.");
    }
    // The symbol comes first in brackets: a CIFRA of R$ and a DESCRICAO of Real show as "(R$)
    // Real".
    ordem.FieldByName("DESCRICAO_MOEDA_CIFRA")
        .SetValue(Variant("(" + moeda->ParamByName("CIFRA").AsString() + ") " + moeda->ParamByName("DESCRICAO").AsString()));
}

// Reads a numeric parameter of the company chosen in the list. A missing row or a null column
// gives 0, so a feature that tests for 1 is off by default. The query is opened when needed and
// then reused, so a change of company shows after FormShow reopens it.
int TF_OrdemCompraDiretaDetalhe::ParametroMateriais(const char* coluna) {
    db::TFDQuery& p = *lista_.Q_Parametros;
    if (!p.Active()) {
        p.ParamByName("CODIGO_EMPRESA").SetValue(lista_.cbxEmpresa->KeyValue());
        p.Open();
    }
    if (p.IsEmpty()) return 0;
    return static_cast<int>(Numero(p.FieldByName(coluna)));
}

void TF_OrdemCompraDiretaDetalhe::GravaOrdemSeEditando() {
    if (Editando(Ordem())) GravaEEdita();
}

// Common frame of the three item commands: save the order, go back to the chosen item, run the
// command, refresh the totals. sobreItem tells whether the command needs an existing item; with an
// empty list such a command does nothing.
void TF_OrdemCompraDiretaDetalhe::ComandoItem(ui::TSpeedButton& botao, bool sobreItem, const std::function<void()>& comando) {
    if (!botao.Enabled() || (sobreItem && Q_ItemCompra->IsEmpty())) return;
    // whatever the item editor did, the totals follow
    struct Totais {
        // Declared before the save, so its destructor refreshes the totals after success, refusal
        // or error alike. Nothing may escape from it while another exception is on its way.
        TF_OrdemCompraDiretaDetalhe& f;
        ~Totais() {
            try {
                f.AtualizaTotaisOrdemCompra();
            } catch (...) {
                // the item command's own error is the one to report
            }
        }
    } totais{*this};
    // The id is taken before the save, because the cursor may stand elsewhere afterwards.
    const Variant id = sobreItem ? Q_ItemCompra->FieldByName("ID_ITEM_COMPRA").AsVariant() : Variant::Null();
    GravaOrdemSeEditando();
    // Without this step the command could alter or delete another item than the one the user had
    // selected.
    if (sobreItem) Q_ItemCompra->Locate("ID_ITEM_COMPRA", id);
    comando();
}

// Needs no existing item, as this is how the first one is added. The order is saved beforehand, so
// the year and number copied to the new item belong to a stored order.
void TF_OrdemCompraDiretaDetalhe::btnIncluiItemClick(ui::TObject*) {
    ComandoItem(*btnIncluiItem, false, [this] { ItemEditor->NovoRegistro(*Q_ItemCompra); });
}

// Also reachable on a closed order, where the button stays enabled for viewing.
void TF_OrdemCompraDiretaDetalhe::btnAlteraItemClick(ui::TObject*) {
    ComandoItem(*btnAlteraItem, true, [this] { ItemEditor->AlteraRegistro(*Q_ItemCompra); });
}

void TF_OrdemCompraDiretaDetalhe::btnExcluiItemClick(ui::TObject*) {
    ComandoItem(*btnExcluiItem, true, [this] { ItemEditor->ExcluiRegistro(*Q_ItemCompra, true, ui::mrNo); });
}

// Fills a new item before the user sees it. The id is drawn from the sequence right away, so the
// item has its key before it is first posted, and the year and number tie it to the order on
// screen.
void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraAfterInsert(db::TDataSet& d) {
    // A refusal by the authority rules sets this flag; a new item starts without it.
    if (ItemEditor) ItemEditor->vNaoValidarDistribuicao = false;
    d.FieldByName("ID_ITEM_COMPRA").SetValue(Variant(U_RotinasGlobaisXE::ProximoSequencial("KORVA_MAT.SQ_ITEM_COMPRA")));
    d.FieldByName("ANO_ORDEM_COMPRA").SetValue(Ordem().FieldByName("ANO_ORDEM_COMPRA").AsVariant());
    d.FieldByName("NUMERO_ORDEM_COMPRA").SetValue(Ordem().FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
    d.FieldByName("TIPO_IPI").SetValue(Variant("P"));
    const std::string aplicacao = rtl::Trim(Ordem().FieldByName("APLICACAO").AsString());
    // The first letter decides, and capitals count: an APLICACAO starting with A or D gives "A",
    // anything else gives "E", an empty one included. Items marked "E" are the ones later checked
    // by RegrasAlcadaItemEstoque.
    d.FieldByName("TIPO_APLICACAO").SetValue(Variant(!aplicacao.empty() && (aplicacao[0] == 'A' || aplicacao[0] == 'D') ? "A" : "E"));
    // Starts the amounts at 0 rather than null, so that calculations on the new item have numbers
    // to work with.
    for (const char* c : {"DESCONTO_PERCENTUAL", "DESCONTO_VALOR", "ACRESCIMO_PERCENTUAL", "ACRESCIMO_VALOR",
                          "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "QUANTIDADE_GERADA", "VALOR_ICMS_ST", "PERCENTUAL_IPI",
                          "VALOR_IPI", "IPI"})
        d.FieldByName(c).SetValue(Variant(0));
}

// Runs after each opening of the item query, which happens twice per totals refresh when there are
// items. It must therefore be repeatable, and it sets up the fields anew each time.
void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraAfterOpen(db::TDataSet& d) {
    // Columns that come from joins or calculations, not from ITEM_COMPRA. Left in the update, they
    // would make the generated statement fail. A calculated column added to SqlItemCompra belongs
    // in this list too.
    for (const char* c : {"TOTAL_GERAL", "ITENS_BRC_RASTREADO", "IPI", "TOTAL_ITEM", "DESCRICAO_MATERIAL", "SUBTOTAL",
                          "VALOR_TOTAL_ITEM", "TOTAL_ST", "TOTAL_FRETE", "TOTAL_DESCONTO", "TOTAL_ACRESCIMO", "TOTAL_IPI",
                          "ID_TIPO_MATERIAL_BRC", "DESCRICAO_TIPO_MATERIAL_BRC", "CODIGO_FAMILIA", "CODIGO_GRUPO"})
        d.FieldByName(c).SetProviderFlags(0);
    for (const char* c : {"VALOR_IPI", "VALOR_ICMS_ST", "ACRESCIMO_VALOR", "DESCONTO_VALOR", "VALOR_TOTAL", "TOTAL_ITEM",
                          "SUBTOTAL", "TOTAL_IPI", "TOTAL_ST", "TOTAL_FRETE", "TOTAL_DESCONTO", "TOTAL_ACRESCIMO",
                          "TOTAL_GERAL", "VALOR_TOTAL_ITEM"})
        FormatoValor(d.FieldByName(c));
    // Unit prices show four decimals, as two would hide the difference between prices such as
    // 0.1234 and 0.1200.
    d.FieldByName("VALOR_UNITARIO").SetDisplayFormat("###,###,##0.0000");
    // When the company does not use the tracking rule, the image is hidden and the count goes to
    // -1, which disables the mixing check.
    if (ParametroMateriais("UTILIZA_NORMATIVA_BRC") != 1) {
        imgRastreado->SetVisible(false);
        FItensRastreados = -1;
        return;
    }
    const int rastreados = d.IsEmpty() ? 0 : static_cast<int>(Numero(d.FieldByName("ITENS_BRC_RASTREADO")));
    imgRastreado->SetVisible(rastreados > 0);
    // Three meanings: -1 for no items yet, so the next one may be of either kind; 0 for items
    // without tracking; above 0 for tracked ones. Q_ItemCompraBeforePost depends on the difference
    // between -1 and 0.
    FItensRastreados = d.IsEmpty() ? -1 : rastreados;
}

// Last gate before an item is posted. A refusal aborts the post, so the item stays open in the
// editor with what the user typed. The cheaper defaults come first and the checks that need
// queries after them.
void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraBeforePost(db::TDataSet& d) {
    d.FieldByName("QUANTIDADE_GERADA").SetValue(d.FieldByName("QUANTIDADE").AsVariant());
    // A blank brand, or one made of spaces, is stored as DEFAULT.
    if (rtl::Trim(d.FieldByName("MARCA").AsString()).empty()) d.FieldByName("MARCA").SetValue(Variant("DEFAULT"));
    if (ParametroMateriais("UTILIZA_NORMATIVA_BRC") == 1) {
        Q_FornecedorHomologBRC->Close();
        Q_FornecedorHomologBRC->ParamByName("CODIGO_FORNECEDOR").SetValue(Ordem().FieldByName("CODIGO_FORNECEDOR").AsVariant());
        Q_FornecedorHomologBRC->Open();
        const double tipo = Numero(d.FieldByName("ID_TIPO_MATERIAL_BRC"));
        // An order holds either tracked or untracked items. With two tracked items the count is 2,
        // and an item of type 0 is refused here; the check below covers the opposite case. A first
        // item finds -1 and passes both.
        if (FItensRastreados > 0 && tipo == 0)
            Recusa("ATENÇÃO! Já existe(m) item(s) rastreado(s) e não é permitido inserir um item não rastreado. Por favor "
                   "verifique.");
        if (FItensRastreados == 0 && tipo != 0)
            Recusa("ATENÇÃO! Já existe(m) item(s) não rastreado(s) e não é permitido inserir um item rastreado. Por favor "
                   "verifique.");
        // An untracked item needs no approved supplier. For a tracked one the approval must be in
        // force, and it must cover this type of material.
        if (tipo != 0) {
            if (Q_FornecedorHomologBRC->IsEmpty() ||
                rtl::UpperCase(rtl::Trim(Q_FornecedorHomologBRC->FieldByName("DESCRICAO_SITUACAO").AsString())) != "VIGENTE")
                Recusa("ATENÇÃO! O Fornecedor informado não está com homologação vigente. Por favor verifique.");
            Q_TipoMaterialHomologBRC->Close();
            Q_TipoMaterialHomologBRC->ParamByName("ID_HOMOLOG_FORNECEDOR")
                .SetValue(Q_FornecedorHomologBRC->FieldByName("ID_HOMOLOG_FORNECEDOR").AsVariant());
            Q_TipoMaterialHomologBRC->ParamByName("ID_TIPO_MATERIAL_BRC").SetValue(Variant(tipo));
            Q_TipoMaterialHomologBRC->Open();
            if (Q_TipoMaterialHomologBRC->IsEmpty())
                Recusa("ATENÇÃO! O Tipo de Material " + rtl::FloatToStr(tipo) + " - " +
                       d.FieldByName("DESCRICAO_TIPO_MATERIAL_BRC").AsString() +
                       " não está homologado para o fornecedor informado. Por favor verifique.");
        }
    }
    // Applies to stock items in companies that use purchase authority levels. It runs last, when
    // the item has passed the other checks.
    if (ParametroMateriais("ATIVAR_ALCADAS_COMPRAS") == 1 && d.FieldByName("TIPO_APLICACAO").AsString() == "E")
        RegrasAlcadaItemEstoque(d);
}

// Refuses a stock item whose family and group have no authority rule, or whose rule differs from
// that of the first stock item of the order. This way one set of levels can decide on the whole
// order.
void TF_OrdemCompraDiretaDetalhe::RegrasAlcadaItemEstoque(db::TDataSet& d) {
    Q_DadosPrimeiroItemIncluido->Close();
    Q_DadosPrimeiroItemIncluido->ParamByName("ANO_ORDEM_COMPRA").SetValue(Ordem().FieldByName("ANO_ORDEM_COMPRA").AsVariant());
    Q_DadosPrimeiroItemIncluido->ParamByName("NUMERO_ORDEM_COMPRA").SetValue(Ordem().FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
    Q_DadosPrimeiroItemIncluido->ParamByName("TIPO_APLICACAO").SetValue(d.FieldByName("TIPO_APLICACAO").AsVariant());
    Q_DadosPrimeiroItemIncluido->Open();
    // For the first item there is nothing to compare with; family and group stay 0.
    const bool haPrimeiro = !Q_DadosPrimeiroItemIncluido->IsEmpty();
    const double familiaPrimeiro = haPrimeiro ? Numero(Q_DadosPrimeiroItemIncluido->FieldByName("CODIGO_FAMILIA")) : 0;
    const double grupoPrimeiro = haPrimeiro ? Numero(Q_DadosPrimeiroItemIncluido->FieldByName("CODIGO_GRUPO")) : 0;
    db::TFDQuery m;
    m.SetConnection(&ConexaoGlobalLibrary());
    m.SQL().SetText(
        "SELECT M.CODIGO_FAMILIA, M.CODIGO_GRUPO, F.DESCRICAO DESCRICAO_FAMILIA, G.DESCRICAO DESCRICAO_GRUPO\n"
        "  FROM KORVA_MAT.MATERIAL M\n"
        "  LEFT JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        "  LEFT JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
        " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL");
    m.ParamByName("CODIGO_MATERIAL").SetValue(d.FieldByName("CODIGO_MATERIAL").AsVariant());
    m.Open();
    const double familia = m.IsEmpty() ? 0 : Numero(m.FieldByName("CODIGO_FAMILIA"));
    const double grupo = m.IsEmpty() ? 0 : Numero(m.FieldByName("CODIGO_GRUPO"));
    const std::string nomeFamilia = m.IsEmpty() ? "" : m.FieldByName("DESCRICAO_FAMILIA").AsString();
    const std::string nomeGrupo = m.IsEmpty() ? "" : m.FieldByName("DESCRICAO_GRUPO").AsString();
    // The codes are held as doubles for the comparison; turning them into integers first prints 12
    // and not a decimal form in the messages.
    const std::string familiaTexto = rtl::IntToStr(static_cast<int64_t>(familia));
    const std::string grupoTexto = rtl::IntToStr(static_cast<int64_t>(grupo));
    auto recusa = [&](const std::string& texto) {
        // Set before the exception leaves, because nothing after Recusa runs. The flag goes back
        // to false with the next inserted item.
        if (ItemEditor) ItemEditor->vNaoValidarDistribuicao = true;
        Recusa(texto, ui::TMsgDlgType::mtWarning);
    };
    // Shared by both queries below, so the existence check and the comparison look at the same
    // columns and the same company. The family and group filters are appended to it.
    const std::string regras =
        "SELECT A.ALCADA_VALOR, A.NIVEL_1, A.NIVEL_2, A.NIVEL_3, A.NIVEL_4 FROM KORVA_GER.ALCADA_WF_GRUPO G\n"
        "  JOIN KORVA_GER.ALCADA_WF A ON A.ID_ALCADA_WF = G.ID_ALCADA_WF\n"
        " WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    q.SQL().SetText(regras + " AND G.CODIGO_FAMILIA = :FAMILIA AND G.CODIGO_GRUPO = :GRUPO");
    q.ParamByName("CODIGO_EMPRESA").SetValue(lista_.cbxEmpresa->KeyValue());
    q.ParamByName("FAMILIA").SetValue(Variant(familia));
    q.ParamByName("GRUPO").SetValue(Variant(grupo));
    q.Open();
    // No rule at all means nobody could be asked to approve the item.
    if (q.IsEmpty())
        recusa("Essa solicitação não pode ser incluída no processo de compras porque não possui Regras de Alçada de compras "
               "tipo \"Estoque\" para a Família: " + familiaTexto + " - " + nomeFamilia + " e o " + "Grupo: " + grupoTexto +
               " - " + nomeGrupo);
    db::TFDQuery u;
    u.SetConnection(&ConexaoGlobalLibrary());
    // Puts the rules of the new item and of the first one together and groups them by value and
    // levels. Equal rules fall into one group, so N is 1; a limit of 5000 against one of 8000
    // makes two groups, and the item is refused. GROUP BY treats nulls as equal, so empty levels
    // do not count as a difference.
    u.SQL().SetText("SELECT COUNT(*) N FROM (SELECT ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4 FROM (\n" + regras +
                    " AND G.CODIGO_FAMILIA = :FAMILIA AND G.CODIGO_GRUPO = :GRUPO\n UNION ALL\n" + regras +
                    " AND G.CODIGO_FAMILIA = :FAMILIA1 AND G.CODIGO_GRUPO = :GRUPO1)\n"
                    " GROUP BY ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4)");
    u.ParamByName("CODIGO_EMPRESA").SetValue(lista_.cbxEmpresa->KeyValue());
    u.ParamByName("FAMILIA").SetValue(Variant(familia));
    u.ParamByName("GRUPO").SetValue(Variant(grupo));
    // Separate names for the first item's codes, as the statement holds both pairs at once.
    // CODIGO_EMPRESA appears twice with the same value and is set once.
    u.ParamByName("FAMILIA1").SetValue(Variant(familiaPrimeiro));
    u.ParamByName("GRUPO1").SetValue(Variant(grupoPrimeiro));
    u.Open();
    if (u.FieldByName("N").AsInteger() > 1)
        recusa("Essa solicitação não pode ser incluída no processo de compras porque a Regra de Alçada para a Família " +
               familiaTexto + " - " + nomeFamilia + " e o Grupo " + grupoTexto + " - " + nomeGrupo +
               " diverge da regra dos ítens já incluídos!");
}

void TF_OrdemCompraDiretaDetalhe::Q_ItemCompraBeforeDelete(db::TDataSet& d) {
    // An item goes with its distribution, inside the delete's own transaction.
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    q.SQL().SetText("DELETE FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA");
    // The key is read before the delete, while the item is still the current row.
    q.ParamByName("ID_ITEM_COMPRA").SetValue(d.FieldByName("ID_ITEM_COMPRA").AsVariant());
    q.ExecSQL();
}

// Unlocks the instalment grid for the current row. It does nothing when the order is closed, when
// there are no instalments, or when one is already being edited. The other instalments are not
// adjusted; ValidaOrdemCompra compares the sum with the total later.
void TF_OrdemCompraDiretaDetalhe::btnAlteraParcelaClick(ui::TObject*) {
    if (!btnAlteraParcela->Enabled() || !Q_CondicaoPagamento->Active() || Q_CondicaoPagamento->IsEmpty()) return;
    if (Editando(*Q_CondicaoPagamento)) return;
    grdParcelas->SetReadOnly(false);
    Q_CondicaoPagamento->Edit();
}

// Writes the posted instalment to the database at once, in a transaction of its own unless one is
// already open. On failure the change stays in the cache and the grid stays unlocked, so the user
// can correct it.
void TF_OrdemCompraDiretaDetalhe::Q_CondicaoPagamentoAfterPost(db::TDataSet&) {
    db::TCustomConnection& con = Q_CondicaoPagamento->Connection();
    if (!con.InTransaction()) con.StartTransaction();
    try {
        // With -1 the update does not stop at a number of errors but returns how many there were.
        // A failure would pass unnoticed without this test, so it is turned into an exception that
        // leads to the rollback.
        if (Q_CondicaoPagamento->ApplyUpdates(-1) > 0) {
            const auto erros = Q_CondicaoPagamento->UpdateErrors();
            throw rtl::EDatabaseError(erros.empty() ? "Falha ao gravar a parcela" : erros.front());
        }
        if (con.InTransaction()) con.Commit();
    } catch (...) {
        if (con.InTransaction()) con.Rollback();
        throw;
    }
    // Clears the cache's change log, after the database has committed. Done earlier, a rollback
    // would leave the dataset believing the change was stored.
    Q_CondicaoPagamento->CommitUpdates();
    grdParcelas->SetReadOnly(true);
}

// Follows the field and not the box, so FormShow can call it to set the label for the order just
// opened.
void TF_OrdemCompraDiretaDetalhe::chkRedespachoClick(ui::TObject*) {
    const bool marcado = Numero(Ordem().FieldByName("REDESPACHO")) == 1;
    lblDestino->SetVisible(marcado);
    // Shows the name of the company selected in the list, or an empty text when there is none.
    if (marcado) lblDestino->SetCaption(lista_.EmpresaSelecionada() ? lista_.qryEmpresa->FieldByName("RAZAO_SOCIAL").AsString() : "");
}

// Both queries take the same two parameters and are read afresh on each call, so returning to the
// tab shows new occurrences.
void TF_OrdemCompraDiretaDetalhe::AbreDivergencias() {
    for (db::TFDQuery* q : {Q_ItensOcorencias.get(), Q_Historico.get()}) {
        q->Close();
        q->ParamByName("ANO_ORDEM_COMPRA").SetValue(Ordem().FieldByName("ANO_ORDEM_COMPRA").AsVariant());
        q->ParamByName("NUMERO_ORDEM_COMPRA").SetValue(Ordem().FieldByName("NUMERO_ORDEM_COMPRA").AsVariant());
        q->Open();
    }
}

void TF_OrdemCompraDiretaDetalhe::tsDivergenciasShow(ui::TObject*) { AbreDivergencias(); }

// Common path of the search buttons: open the search, write the chosen code to the order, then run
// the edit's exit handler to check it and fill in the name. The ordering text has to match a
// column title used in the SQL.
void TF_OrdemCompraDiretaDetalhe::Pesquisa(ui::TDBEdit& edit, const char* campo, const std::string& sql,
                                          const std::string& ordem) {
    if (!F_PesquisaGlobalXE) return;
    if (edit.CanFocus()) edit.SetFocus();
    const Variant escolhido = F_PesquisaGlobalXE->Open(sql, 1, 2, 3, pgWordSearch, ordem);
    // Nothing was chosen, so the order is not even put into edit mode.
    if (escolhido.IsNull()) return;
    forms::PoeEmEdicao(Ordem());
    Ordem().FieldByName(campo).SetValue(escolhido);
    // The field was written past the edit, so its link is reset before the exit handler runs.
    edit.DataLink().Reset();
    // Called by hand because the focus has not left the edit. The handler may abort on a refused
    // code, in which case the caller ends as well.
    if (edit.OnExit) edit.OnExit(&edit);
}

void TF_OrdemCompraDiretaDetalhe::btnFornecedorClick(ui::TObject*) {
    // F3 in the edit also ends up here, so the button's state is tested again; on a closed order
    // no search opens.
    if (!btnFornecedor->Enabled()) return;
    Pesquisa(*edtFornecedor, "CODIGO_FORNECEDOR",
             "SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\", F.CGC \"CNPJ\", CI.NOME \"Cidade\"\n"
             "  FROM KORVA_MAT.FORNECEDOR F\n"
             "  LEFT JOIN KORVA_FIN.CEP CE ON CE.CEP = F.CEP\n"
             "  LEFT JOIN KORVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE",
             "Razão Social");
}

void TF_OrdemCompraDiretaDetalhe::btnCategoriaClick(ui::TObject*) {
    if (!btnCategoria->Enabled()) return;
    // Leaves out the category that edtCategoriaExit refuses, so the user is not offered a choice
    // that would be rejected.
    Pesquisa(*edtCategoria, "CODIGO_CATEGORIA",
             "SELECT C.CODIGO \"Código\", C.DESCRICAO \"Descrição\" FROM KORVA_MAT.CATEGORIA_COMPRA_DIRETA C\n"
             " WHERE C.ID_CATEGORIA_COMPRA_DIRETA > 1",
             "Código");
}

void TF_OrdemCompraDiretaDetalhe::btnMoedaClick(ui::TObject*) {
    if (!btnMoeda->Enabled()) return;
    Pesquisa(*edtMoeda, "CODIGO_INDICE",
             "SELECT I.CODIGO_INDICE \"Código\", I.CIFRA \"Cifra\", I.DESCRICAO \"Descrição\" FROM KORVA_FIN.INDICE I", "Código");
}

void TF_OrdemCompraDiretaDetalhe::btnLocalEntregaClick(ui::TObject*) {
    if (!btnLocalEntrega->Enabled()) return;
    Pesquisa(*edtLocalEntrega, "SEQUENCIAL_LOCAL_ENTREGA",
             "SELECT L.SEQUENCIAL_LOCAL_ENTREGA \"Código\", L.DESCRICAO_LOCAL \"Descrição\" FROM KORVA_MAT.LOCAL_ENTREGA L",
             "Descrição");
}

void TF_OrdemCompraDiretaDetalhe::btnTransportadoraClick(ui::TObject*) {
    if (!btnTransportadora->Enabled()) return;
    Pesquisa(*edtTransportadora, "SEQUENCIAL_TRANSPORTADORA",
             "SELECT T.SEQUENCIAL_TRANSPORTADORA \"Código\", T.RAZAO_SOCIAL \"Razão Social\" FROM KORVA_VEN.TRANSPORTADORA T",
             "Razão Social");
}

// Same pattern as the supplier edit: an empty or zero code clears the description, an unknown one
// clears it and aborts, a known one fills it in.
void TF_OrdemCompraDiretaDetalhe::edtLocalEntregaExit(ui::TObject*) {
    if (edtLocalEntrega->ReadOnly()) return;
    db::TFDQuery& ordem = Ordem();
    const Variant codigo = ordem.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").AsVariant();
    if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) {
        if (Editando(ordem)) ordem.FieldByName("LOCAL_ENTREGA").Clear();
        return;
    }
    const Variant nome = U_RotinasGlobaisXE::BuscaValorCampo("KORVA_MAT.LOCAL_ENTREGA", "DESCRICAO_LOCAL",
                                                             "SEQUENCIAL_LOCAL_ENTREGA", "", codigo);
    // Edit mode is needed in both outcomes below, as each writes the description.
    forms::PoeEmEdicao(ordem);
    if (nome.IsNull()) {
        ordem.FieldByName("LOCAL_ENTREGA").Clear();
        Recusa("ATENÇÃO! Local de Entrega não localizado. Por favor verifique.");
    }
    ordem.FieldByName("LOCAL_ENTREGA").SetValue(nome);
}

// Fills in the carrier's name for the code in the record. A carrier is optional: an empty code or
// 0 passes without a message.
void TF_OrdemCompraDiretaDetalhe::edtTransportadoraExit(ui::TObject*) {
    if (edtTransportadora->ReadOnly()) return;
    db::TFDQuery& ordem = Ordem();
    const Variant codigo = ordem.FieldByName("SEQUENCIAL_TRANSPORTADORA").AsVariant();
    if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) {
        if (Editando(ordem)) ordem.FieldByName("RAZAO_SOCIAL_TRANSPORTADORA").Clear();
        return;
    }
    const Variant nome = U_RotinasGlobaisXE::BuscaValorCampo("KORVA_VEN.TRANSPORTADORA", "RAZAO_SOCIAL",
                                                             "SEQUENCIAL_TRANSPORTADORA", "", codigo);
    forms::PoeEmEdicao(ordem);
    if (nome.IsNull()) {
        // Cleared before the refusal, since Recusa does not return and the former carrier's name
        // would otherwise stay beside the wrong code.
        ordem.FieldByName("RAZAO_SOCIAL_TRANSPORTADORA").Clear();
        Recusa("ATENÇÃO! Transportadora não localizada. Por favor verifique.");
    }
    ordem.FieldByName("RAZAO_SOCIAL_TRANSPORTADORA").SetValue(nome);
}
