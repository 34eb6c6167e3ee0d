/*
 * Holds the containers of an export sales order and their products as two grid levels under the
 * invoice level, with the SQL and rules behind them. The constructor ties two cached queries to
 * generated statements, Monta builds the views and the products' dialog, and Abre loads one order.
 * Product posts are validated by that dialog, so Monta must run before them. Container posts and
 * deletes are checked in the before handlers, written at once by GravaContainerJa in the after
 * handlers, and then the invoice total is recalculated. AplicaTravas sets locks and buttons from
 * the current container.
 */
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheCopiarContainer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Shows the message and leaves through rtl::Abort, so no code after the call runs. Called from a
// before-post or validation handler, it stops the change there; callers therefore need no return
// after it.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

// A numeric 0 is not blank for Vazio, while Zero below counts null, empty and 0 alike. Use Zero
// for codes and keys, where 0 means none was chosen, and Vazio for fields in which 0 could be an
// answer.
bool Vazio(const Variant& v) { return v.IsNullOrEmpty() || v.AsString().empty(); }
bool Zero(const Variant& v) { return v.IsNullOrEmpty() || v.AsFloat() == 0; }

// The column's five decimals as an integer, so that 10.5 and 10.50000 are one
// value and 10.51 another.
int64_t CincoDecimais(double v) { return static_cast<int64_t>(rtl::RoundTo(v * 100000.0, 0)); }

// The columns the container's statements write, in their order; the last six
// dates are written only when the row is inserted.
const char* const kColunasContainer[] = {
    "ID_CONTAINER", "ID_INVOICE", "NUMERO_CONTAINER", "DATA_CARREGAMENTO", "LACRE", "LACRE_SIF", "NUMERO_SD",
    "NUMERO_RE", "DATA_TAXA_CAMBIO", "VALOR_TAXA_CAMBIO", "VALOR_PREVISTO", "DATA_PREVISTA", "VALOR_ADIANTAMENTO",
    "DATA_ADIANTAMENTO", "OBSERVACAO_EXPEDICAO", "TIPO_ESTUFAGEM", "ID_ARMAZEM_EXPORTACAO", "SEQUENCIAL_NOTA_REMESSA",
    "SEQUENCIAL_TRANSPORTADORA", "PLACA_VEICULO", "CERTIFICADO_SANITARIO1", "CERTIFICADO_SANITARIO2",
    "CERTIFICADO_SANITARIO3", "CERTIFICADO_SANITARIO4", "NUMERO_RIEX", "SD_RE_DIFERENTE_INVOICE", "VALOR_FRETE",
    "DATA_SAIDA_ARMAZEM", "CAMBIO", "FRETE_COMPANHIA", "MARCA", "DATA_ABATE", "DATA_PRODUCAO", "DATA_VALIDADE",
    "VALOR_SEGURO", "DESTACA_FRETE_SEGURO_NOTA", "FATURAMENTO_ANTECIPADO", "EXPORTACAO_INDIRETA",
    "CODIGO_FORNECEDOR_IND", "DATA_ABATE_FINAL", "DATA_PRODUCAO_FINAL", "DATA_VALIDADE_FINAL"};
// Columns left out of the UPDATE: the six dates, and the key, which the WHERE clause matches
// through its old value. A date changed on an existing row is therefore not written by this
// statement. The names are compared letter by letter with kColunasContainer, so a spelling that
// differs would put the column back into the UPDATE.
const char* const kSoInclusaoContainer[] = {"ID_CONTAINER",      "DATA_ABATE",          "DATA_PRODUCAO",
                                            "DATA_VALIDADE",     "DATA_ABATE_FINAL",    "DATA_PRODUCAO_FINAL",
                                            "DATA_VALIDADE_FINAL"};

// The key has to stay first: MontaUpdContainerProduto skips the first entry when it builds the
// UPDATE assignments. Columns that the queries compute or join, such as the descriptions and
// totals, are absent because the statements cannot write them to this table.
const char* const kColunasContainerProduto[] = {
    "ID_CONTAINER_PRODUTO", "ID_CONTAINER", "SEQUENCIAL_PRODUTO", "TIPO_UNIDADE", "QUANTIDADE", "VALOR",
    "VALOR_UNITARIO_FOB", "VALOR_FRETE", "QUANTIDADE_EXPEDIDO", "PESO_EXPEDIDO", "PERMITE_CARREGAR_PRODUCAO_DIA",
    "DESATIVAR_CONTRATO", "DESATIVAR_TOLERANCIA_EXPEDICAO", "SEQUENCIA_EMBARQUE", "CODIGO_EMPRESA",
    "VALOR_DESCONTO_TRANSFERENCIA", "PESO_BRUTO_EXPEDIDO", "DESCRICAO_CLIENTE", "NUMERO_RE", "DRAWBACK",
    "LOCAL_EXPEDICAO"};

// Joins the column names with commas, each behind the prefix when one is given. Called twice over
// the same array it gives both halves of an INSERT in the same order: columns A and B become "A,
// B" and, with ":", "A, :B" turns into ":A, :B", so names and binds cannot drift apart.
std::string Lista(const char* const* b, const char* const* e, const char* prefixo, bool soInclusao,
                  const char* const* fora = nullptr, size_t nFora = 0) {
    std::string s;
    for (auto it = b; it != e; ++it) {
        bool pula = false;
        for (size_t i = 0; i < nFora; ++i) pula = pula || std::string(fora[i]) == *it;
        // A column found in fora is dropped only when soInclusao is false; with true the whole
        // array is listed.
        if (pula && !soInclusao) continue;
        if (!s.empty()) s += ", ";
        s += prefixo ? std::string(prefixo) + *it : std::string(*it);
    }
    return s;
}

}  // namespace

// ---- rules ----

int SugereSequenciaEmpresa(db::Connection& c, double codigoEmpresa, double idContainer) {
    // A company that already has a sequence in this container keeps it. The rows come in ascending
    // order, so the first one is the lowest if the company has several. Example: with sequences 2
    // and 5 stored for the company, the answer is 2.
    auto propria = c.Prepare(
        "/*PROG# 7313*/ SELECT DISTINCT SEQUENCIA_EMBARQUE FROM KORVA_VEN.CONTAINER_PRODUTO\n"
        " WHERE ID_CONTAINER = :id_container AND CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIA_EMBARQUE IS NOT NULL\n"
        " ORDER BY SEQUENCIA_EMBARQUE");
    propria->Bind(0, Variant(idContainer));
    propria->Bind(1, Variant(codigoEmpresa));
    if (propria->Step()) return static_cast<int>(propria->Column(0).AsInt64());
    // A company new to the container goes after the highest sequence there: 3 gives 4. In an empty
    // container MAX is null, NVL makes it 0, and the answer is 1. The aggregate returns a row even
    // without products, which is why Step's result is not tested. Nothing is reserved, so two
    // callers asking before either one saves get the same number.
    auto maior = c.Prepare(
        "/*PROG# 7313*/ SELECT NVL(MAX(NVL(SEQUENCIA_EMBARQUE, 0)), 0) + 1 FROM KORVA_VEN.CONTAINER_PRODUTO\n"
        " WHERE ID_CONTAINER = :id_container");
    maior->Bind(0, Variant(idContainer));
    maior->Step();
    return static_cast<int>(maior->Column(0).AsInt64());
}

// Tells whether some item of the order, for the given product, carries this value in the chosen
// column. The same product may stand in several items with different prices, so the rows are
// walked until one matches. An unknown field name throws instead of answering false, since that is
// an error of the calling code and not of the value typed.
bool VerificaValorCampoOVItem(db::Connection& c, const std::string& codProduto, const std::string& campo,
                              const Variant& valor, double idOV) {
    // the column is a name of the program, never the user's: only these two
    std::string coluna;
    if (rtl::SameText(campo, "valor_unitario")) coluna = "VALOR_UNITARIO";
    else if (rtl::SameText(campo, "valor_unitario_fob")) coluna = "VALOR_UNITARIO_FOB";
    else throw rtl::Exception("Campo inválido para o valor do item: " + campo);
    // A missing value matches no item, not even one whose own value is null; null items are
    // skipped in the loop below too.
    if (valor.IsNullOrEmpty()) return false;
    auto st = c.Prepare("/*PRG #8209*/ SELECT I." + coluna +
                        " FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
                        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                        " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda AND P.CODIGO_PRODUTO = :codigo_produto");
    st->Bind(0, Variant(idOV));
    st->Bind(1, Variant(codProduto));
    // Both sides are compared as whole numbers of hundred-thousandths, because doubles that print
    // alike may differ in their last bits. 10.5 becomes 1050000 and 10.51 becomes 1051000; a
    // difference beyond the fifth decimal is rounded away.
    const int64_t procurado = CincoDecimais(valor.AsFloat());
    while (st->Step()) {
        const Variant v = st->Column(0);
        if (!v.IsNullOrEmpty() && CincoDecimais(v.AsFloat()) == procurado) return true;
    }
    return false;
}

// Gives keys to the container's products that have none yet, one key for each company, product and
// shipping place, and passes it on to the matching criteria. The key matters because the product
// UPDATE and DELETE statements find their row by ID_CONTAINER_PRODUTO, which a null never matches.
// Returns the number of groups found, not of rows changed; a second call with nothing left to
// number returns 0.
int AtribuiChavesContainerProduto(db::Connection& c, double idContainer) {
    // A transaction is opened, committed or rolled back here only if the caller has none. Inside a
    // caller's transaction the work stays pending, and an error is passed on so that the caller
    // decides about all of it.
    const bool propria = !c.InTransaction();
    if (propria) c.StartTransaction();
    try {
        struct Grupo {
            Variant empresa, produto, local;
        };
        // The groups are read to the end, and the statement closed by its inner block, before any
        // key is written. The updates change ID_CONTAINER_PRODUTO, the very column the query
        // filters on, so writing while reading could disturb the rows still to come.
        std::vector<Grupo> grupos;
        {
            auto st = c.Prepare(
                "SELECT DISTINCT CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, LOCAL_EXPEDICAO FROM KORVA_VEN.CONTAINER_PRODUTO\n"
                " WHERE ID_CONTAINER = :id_container AND ID_CONTAINER_PRODUTO IS NULL");
            st->Bind(0, Variant(idContainer));
            while (st->Step()) grupos.push_back({st->Column(0), st->Column(1), st->Column(2)});
        }
        for (const Grupo& g : grupos) {
            auto seq = c.Prepare("SELECT KORVA_VEN.SQ_CONTAINER_PRODUTO.NEXTVAL FROM DUAL");
            seq->Step();
            const Variant chave = seq->Column(0);
            // DECODE treats two nulls as equal, which "=" does not. A product without company or
            // shipping place is grouped under null by the query above and would otherwise not be
            // found again here. The IS NULL test leaves keys given earlier untouched.
            c.Execute(
                "UPDATE KORVA_VEN.CONTAINER_PRODUTO SET ID_CONTAINER_PRODUTO = :chave\n"
                " WHERE ID_CONTAINER = :id_container AND ID_CONTAINER_PRODUTO IS NULL AND SEQUENCIAL_PRODUTO = :produto\n"
                "   AND DECODE(CODIGO_EMPRESA, :empresa, 1, 0) = 1 AND DECODE(LOCAL_EXPEDICAO, :local, 1, 0) = 1",
                {chave, Variant(idContainer), g.produto, g.empresa, g.local});
            // The criteria rows are matched without the shipping place, by container, product and
            // company, and receive the key so that queries joining on ID_CONTAINER_PRODUTO find
            // them.
            c.Execute(
                "UPDATE KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER SET ID_CONTAINER_PRODUTO = :chave\n"
                " WHERE ID_CONTAINER = :id_container AND SEQUENCIAL_PRODUTO = :produto\n"
                "   AND DECODE(CODIGO_EMPRESA, :empresa, 1, 0) = 1",
                {chave, Variant(idContainer), g.produto, g.empresa});
        }
        if (propria) c.Commit();
        return static_cast<int>(grupos.size());
    } catch (...) {
        if (propria) c.Rollback();
        throw;
    }
}

// Computes a product row's totals without a query and without rounding; the SELECTs round theirs
// to two decimals. Example: 100 ordered, nothing stuffed, value 2.5 and discount 0.5 give a total
// of 250 and a transfer total of (2.5 - 0.5) * 100 = 200. The discount is per unit and is taken
// off before multiplying.
TotaisProdutoContainer CalculaTotaisProdutoContainer(const Variant& quantidade, const Variant& quantidadeExpedido,
                                                     const Variant& pesoExpedido, const std::string& tipoUnidade,
                                                     double valor, double valorFob, double desconto, bool baseFob) {
    auto num = [](const Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsFloat(); };
    double q = 0;
    // The ordered quantity counts only while both stuffed figures are missing. Once one is there,
    // type "P" takes the weight and any other type the units, and a missing figure counts as 0.
    // With 100 ordered, 90 units and 1800 of weight stuffed, "P" works with 1800 and the rest with
    // 90.
    if (quantidadeExpedido.IsNullOrEmpty() && pesoExpedido.IsNullOrEmpty()) q = num(quantidade);
    else q = tipoUnidade == "P" ? num(pesoExpedido) : num(quantidadeExpedido);
    TotaisProdutoContainer t;
    // The FOB totals are filled only on a FOB basis; otherwise they keep the values the struct is
    // created with.
    if (baseFob) {
        t.totalFob = q * valorFob;
        t.totalFobTransferencia = (valorFob - desconto) * q;
    }
    t.total = q * valor;
    t.totalTransferencia = (valor - desconto) * q;
    return t;
}

// One row per container of the order. The joins other than the invoice are LEFT joins, so a
// container without advance title, warehouse, carrier, order or packing list still appears, with
// nulls in those columns. The note numbers come from the sales order and stay null until the
// container has one; AplicaTravas relies on that null. The reinvoicing columns take the lowest
// reinvoiced order that has no cancelled note. Columns added by joins are for display, and
// MontaUpdContainer does not write them.
const char* const SQL_Q_CONTAINER =
    "SELECT /*PROG# 7313*/ C.*,\n"
    "  TP.DATA_BAIXA DATA_FECHAMENTO,\n"
    "  CASE WHEN C.SEQUENCIAL_TITULO_ADIANTAMENTO IS NULL THEN NULL\n"
    "       ELSE KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(C.SEQUENCIAL_TITULO_ADIANTAMENTO) END VALOR_FECHAMENTO,\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO IP JOIN KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
    "       ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "    WHERE IP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO) INICIOU_EXPEDICAO,\n"
    "  CASE WHEN C.SEQUENCIAL_PEDIDO IS NULL THEN NULL\n"
    "       ELSE SUBSTR(KORVA_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100) END NUMERO_NOTA,\n"
    "  A.NOME DESCRICAO_ARMAZEM, NR.NOTA_SAIDA, T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA,\n"
    "  DECODE(C.TIPO_ESTUFAGEM, 'L', 'Local', 'T', 'Armazem', 'Ambos') DESC_TIPO_ESTUFAGEM,\n"
    "  R.PLACA_VEICULO PLACA_VEICULO_CONTAINER, R.PLACA_CARRETA1 PLACA_CARRETA,\n"
    "  TR.RAZAO_SOCIAL RAZAO_TRANSPORTADORA_CONTAINER, R.MOTORISTA,\n"
    "  I.MODO_TRANSPORTE, TF.NUMERO_TITULO, TF.DATA_VENCIMENTO,\n"
    "  DECODE(C.SITUACAO, 'F', 'Faturado', 'C', 'Cancelado', 'D', 'Devolvido', 'Aberto') DESCRICAO_SITUACAO,\n"
    "  F.RAZAO_SOCIAL RAZAO_FORNECEDOR_IND,\n"
    "  (SELECT MIN(BP.SEQUENCIAL_PEDIDO) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
    "     JOIN KORVA_VEN.BOLETIM_PEDIDO_REFATURADO BP ON BP.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
    "    WHERE B.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "      AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA X WHERE X.SEQUENCIAL_PEDIDO = BP.SEQUENCIAL_PEDIDO\n"
    "                                                          AND X.SITUACAO = 'C')) PEDIDO_REFATURAMENTO,\n"
    "  (SELECT MIN(X.NOTA_SAIDA) FROM KORVA_MAT.NOTA_SAIDA X\n"
    "    WHERE NVL(X.SITUACAO, 'I') <> 'C' AND X.SEQUENCIAL_PEDIDO =\n"
    "     (SELECT MIN(BP.SEQUENCIAL_PEDIDO) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
    "        JOIN KORVA_VEN.BOLETIM_PEDIDO_REFATURADO BP ON BP.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
    "       WHERE B.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "         AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA Y WHERE Y.SEQUENCIAL_PEDIDO = BP.SEQUENCIAL_PEDIDO\n"
    "                                                             AND Y.SITUACAO = 'C'))) NOTA_REFATURAMENTO\n"
    "FROM KORVA_VEN.CONTAINER C\n"
    "JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE\n"
    "LEFT JOIN KORVA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_ADIANTAMENTO\n"
    "LEFT JOIN KORVA_FIN.TITULO_PAGAR TF ON TF.SEQUENCIAL_TITULO_PAGAR = C.TITULO_PAGAR_FRETE\n"
    "LEFT JOIN KORVA_VEN.ARMAZEM_EXPORTACAO A ON A.ID_ARMAZEM_EXPORTACAO = C.ID_ARMAZEM_EXPORTACAO\n"
    "LEFT JOIN KORVA_MAT.NOTA_SAIDA NR ON NR.SEQUENCIAL_NOTA_SAIDA = C.SEQUENCIAL_NOTA_REMESSA\n"
    "LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = C.SEQUENCIAL_TRANSPORTADORA\n"
    "LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "LEFT JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
    "LEFT JOIN KORVA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
    "LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR_IND\n"
    "WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "ORDER BY C.ID_INVOICE, C.ID_CONTAINER";

// Totals on the stuffed figure ('P': weight, else units) or the ordered quantity.
#define KORVA_Q_PRODUTO "NVL(CASE WHEN CP.TIPO_UNIDADE = 'P' THEN CP.PESO_EXPEDIDO ELSE CP.QUANTIDADE_EXPEDIDO END, CP.QUANTIDADE)"

// Products of one container. Before release every row is listed; after it, only those carrying the
// container's own sales order. TOTAL_SEM_ID counts, under the same condition, the rows still
// waiting for a key. The totals multiply by the stuffed figure of the row's unit, or by the
// ordered quantity when that figure is null, so a stuffed 0 gives a total of 0 and not the ordered
// one.
const char* const SQL_Q_CONTAINER_PRODUTO =
    "SELECT /*PROG# 7313*/ CP.ID_CONTAINER_PRODUTO, CP.ID_CONTAINER, CP.SEQUENCIAL_PRODUTO, CP.TIPO_UNIDADE,\n"
    "  CP.QUANTIDADE, CP.VALOR, CP.VALOR_UNITARIO_FOB, CP.VALOR_FRETE,\n"
    "  ROUND(CP.QUANTIDADE_EXPEDIDO, 3) QUANTIDADE_EXPEDIDO, ROUND(CP.PESO_EXPEDIDO, 3) PESO_EXPEDIDO,\n"
    "  ROUND(CP.PESO_BRUTO_EXPEDIDO, 3) PESO_BRUTO_EXPEDIDO, CP.PERMITE_CARREGAR_PRODUCAO_DIA, CP.DESATIVAR_CONTRATO,\n"
    "  CP.DESATIVAR_TOLERANCIA_EXPEDICAO, CP.SEQUENCIA_EMBARQUE, CP.CODIGO_EMPRESA, CP.VALOR_DESCONTO_TRANSFERENCIA,\n"
    "  CP.DESCRICAO_CLIENTE, CP.NUMERO_RE, CP.DRAWBACK, CP.LOCAL_EXPEDICAO, CP.SEQUENCIAL_ITEM_PEDIDO, CP.SEQUENCIAL_PEDIDO,\n"
    "  I.ID_INVOICE, I.ID_ORDEM_VENDA,\n"
    "  CASE WHEN C.SEQUENCIAL_PEDIDO IS NULL THEN NULL\n"
    "       ELSE SUBSTR(KORVA_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100) END NUMERO_NOTA,\n"
    "  P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "  ROUND(" KORVA_Q_PRODUTO " * CP.VALOR, 2) VALOR_TOTAL,\n"
    "  ROUND(" KORVA_Q_PRODUTO " * CP.VALOR_UNITARIO_FOB, 2) VALOR_TOTAL_FOB,\n"
    "  ROUND(" KORVA_Q_PRODUTO " * (CP.VALOR - NVL(CP.VALOR_DESCONTO_TRANSFERENCIA, 0)), 2) VALOR_TOTAL_TRANSFERENCIA,\n"
    "  ROUND(" KORVA_Q_PRODUTO " * (CP.VALOR_UNITARIO_FOB - NVL(CP.VALOR_DESCONTO_TRANSFERENCIA, 0)), 2)\n"
    "    VALOR_TOTAL_FOB_TRANSFERENCIA,\n"
    "  DECODE(CP.TIPO_UNIDADE, 'P', 'Peso', 'Unidade') DESCRICAO_TIPO_UNIDADE,\n"
    "  CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER CR\n"
    "                     WHERE CR.ID_CONTAINER_PRODUTO = CP.ID_CONTAINER_PRODUTO) THEN 'Sim' ELSE 'Não' END CRITERIOS,\n"
    "  E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
    "  DECODE(CP.LOCAL_EXPEDICAO, 'L', 'Local', 'Terceiro') DESCRICAO_LOCAL_EXPEDICAO,\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO X WHERE X.ID_CONTAINER = CP.ID_CONTAINER\n"
    "      AND X.ID_CONTAINER_PRODUTO IS NULL\n"
    "      AND (C.USUARIO_LIBERACAO_EXPEDICAO IS NULL OR X.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO)) TOTAL_SEM_ID\n"
    "FROM KORVA_VEN.CONTAINER_PRODUTO CP\n"
    "JOIN KORVA_VEN.CONTAINER C ON C.ID_CONTAINER = CP.ID_CONTAINER\n"
    "JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE\n"
    "JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = CP.CODIGO_EMPRESA\n"
    "WHERE CP.ID_CONTAINER = :id_container\n"
    "  AND (C.USUARIO_LIBERACAO_EXPEDICAO IS NULL OR CP.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO)\n"
    "ORDER BY CP.ID_CONTAINER, CP.SEQUENCIA_EMBARQUE, CP.CODIGO_EMPRESA";

// The figures stuffed by the other companies for the same product in the same container.
#define KORVA_OUTRAS(COL)                                                                            \
    "NVL((SELECT SUM(O." COL ") FROM KORVA_VEN.CONTAINER_PRODUTO O WHERE O.ID_CONTAINER = CP.ID_CONTAINER\n" \
    "      AND O.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO AND O.CODIGO_EMPRESA <> CP.CODIGO_EMPRESA), 0)"
// Stuffed figure as shown in the order's list. On the row of the company that bills the order,
// what the other companies stuffed of the same product is taken off; the other rows show their own
// figure. Example: 100 stored for the billing company and 40 for another show as 60 and 40. A null
// figure stays null, and with no other company NVL takes off 0. MontaUpdProdutoLiberado reverses
// this when the row is saved.
#define KORVA_LIQUIDO(COL) \
    "CASE WHEN CP.CODIGO_EMPRESA = PE.CODIGO_EMPRESA THEN CP." COL " - " KORVA_OUTRAS(COL) " ELSE CP." COL " END"

// Lists the products of all containers of one order, for the grid level. The inner join to PEDIDO
// leaves out containers that have no sales order yet. The net figures are computed in the inner
// SELECT and the totals in the outer one, so the totals follow the net figures. TIPO_EXPEDICAO
// tells the billing company's rows from the transfers, and the UPDATE reads it back as a bind.
const char* const SQL_Q_PRODUTO_LIBERADO =
    "SELECT /*PROG# 7313*/ X.*,\n"
    "  ROUND(NVL(CASE WHEN X.TIPO_UNIDADE = 'P' THEN X.PESO_EXPEDIDO ELSE X.QUANTIDADE_EXPEDIDO END, X.QUANTIDADE)\n"
    "        * X.VALOR, 2) VALOR_TOTAL,\n"
    "  ROUND(NVL(CASE WHEN X.TIPO_UNIDADE = 'P' THEN X.PESO_EXPEDIDO ELSE X.QUANTIDADE_EXPEDIDO END, X.QUANTIDADE)\n"
    "        * X.VALOR_UNITARIO_FOB, 2) VALOR_TOTAL_FOB,\n"
    "  ROUND(NVL(CASE WHEN X.TIPO_UNIDADE = 'P' THEN X.PESO_EXPEDIDO ELSE X.QUANTIDADE_EXPEDIDO END, X.QUANTIDADE)\n"
    "        * (X.VALOR - NVL(X.VALOR_DESCONTO_TRANSFERENCIA, 0)), 2) VALOR_TOTAL_TRANSFERENCIA,\n"
    "  ROUND(NVL(CASE WHEN X.TIPO_UNIDADE = 'P' THEN X.PESO_EXPEDIDO ELSE X.QUANTIDADE_EXPEDIDO END, X.QUANTIDADE)\n"
    "        * (X.VALOR_UNITARIO_FOB - NVL(X.VALOR_DESCONTO_TRANSFERENCIA, 0)), 2) VALOR_TOTAL_FOB_TRANSFERENCIA\n"
    "FROM (SELECT CP.ID_CONTAINER_PRODUTO, CP.ID_CONTAINER, CP.SEQUENCIAL_PRODUTO, CP.TIPO_UNIDADE, CP.QUANTIDADE,\n"
    "        CP.VALOR, CP.VALOR_UNITARIO_FOB, CP.VALOR_FRETE, CP.PERMITE_CARREGAR_PRODUCAO_DIA, CP.DESATIVAR_CONTRATO,\n"
    "        CP.DESATIVAR_TOLERANCIA_EXPEDICAO, CP.SEQUENCIA_EMBARQUE, CP.CODIGO_EMPRESA,\n"
    "        CP.VALOR_DESCONTO_TRANSFERENCIA, CP.DESCRICAO_CLIENTE, CP.NUMERO_RE, CP.DRAWBACK, CP.LOCAL_EXPEDICAO,\n"
    "        CASE WHEN CP.CODIGO_EMPRESA = PE.CODIGO_EMPRESA THEN 'FATURAMENTO' ELSE 'TRANSFERENCIA' END TIPO_EXPEDICAO,\n"
    "        " KORVA_LIQUIDO("QUANTIDADE_EXPEDIDO") " QUANTIDADE_EXPEDIDO,\n"
    "        " KORVA_LIQUIDO("PESO_EXPEDIDO") " PESO_EXPEDIDO,\n"
    "        " KORVA_LIQUIDO("PESO_BRUTO_EXPEDIDO") " PESO_BRUTO_EXPEDIDO,\n"
    "        P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "        DECODE(CP.TIPO_UNIDADE, 'P', 'Peso', 'Unidade') DESCRICAO_TIPO_UNIDADE, I.ID_ORDEM_VENDA,\n"
    "        CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER CR\n"
    "                           WHERE CR.ID_CONTAINER = CP.ID_CONTAINER AND CR.CODIGO_EMPRESA = CP.CODIGO_EMPRESA\n"
    "                             AND CR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO) THEN 'Sim' ELSE 'Não' END CRITERIOS\n"
    "      FROM KORVA_VEN.CONTAINER_PRODUTO CP\n"
    "      JOIN KORVA_VEN.CONTAINER C ON C.ID_CONTAINER = CP.ID_CONTAINER\n"
    "      JOIN KORVA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "      JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE\n"
    "      JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
    "     WHERE I.ID_ORDEM_VENDA = :id_ordem_venda) X\n"
    "ORDER BY X.ID_CONTAINER, X.SEQUENCIA_EMBARQUE, X.CODIGO_EMPRESA";

// Builds the container's statements from kColunasContainer, so a new column is added in one place
// for both INSERT and UPDATE. Binds without OLD_ take the row's new values, those with it the
// values read. The delete block removes the dependent rows first and the container last, so that
// no child row is left pointing at a container already gone.
void MontaUpdContainer(db::TUpdateSQL& u) {
    const auto b = std::begin(kColunasContainer), e = std::end(kColunasContainer);
    const size_t n = std::size(kSoInclusaoContainer);
    u.InsertSQL().SetText("/*PROG# 7313*/ INSERT INTO KORVA_VEN.CONTAINER (" + Lista(b, e, nullptr, true) +
                          ") VALUES (" + Lista(b, e, ":", true) + ")");
    // The assignments are built here rather than by Lista, because each column needs its name and
    // its bind together, as in "LACRE = :LACRE". Columns in kSoInclusaoContainer are passed over.
    std::string atribuicoes;
    for (auto it = b; it != e; ++it) {
        bool pula = false;
        for (size_t i = 0; i < n; ++i) pula = pula || std::string(kSoInclusaoContainer[i]) == *it;
        if (pula) continue;
        atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + *it + " = :" + *it;
    }
    u.ModifySQL().SetText("/*PROG# 7313*/ UPDATE KORVA_VEN.CONTAINER SET " + atribuicoes +
                          " WHERE ID_CONTAINER = :OLD_ID_CONTAINER");
    // the products, certificates, marks, incoming-invoice links and criteria go with the container
    u.DeleteSQL().SetText(
        "BEGIN\n"
        "  DELETE FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE ID_CONTAINER = :OLD_ID_CONTAINER;\n"
        "  DELETE FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = :OLD_ID_CONTAINER;\n"
        "  DELETE FROM KORVA_VEN.CONTAINER_CERTIFICADO WHERE ID_CONTAINER = :OLD_ID_CONTAINER;\n"
        "  DELETE FROM KORVA_VEN.CONTAINER_SHIPING WHERE ID_CONTAINER = :OLD_ID_CONTAINER;\n"
        "  DELETE FROM KORVA_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = :OLD_ID_CONTAINER;\n"
        "  DELETE FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = :OLD_ID_CONTAINER;\n"
        "END;");
}

// Statements for a product row, found by its key. A row whose ID_CONTAINER_PRODUTO is still null
// matches neither the UPDATE nor the DELETE; AtribuiChavesContainerProduto has to number it first.
void MontaUpdContainerProduto(db::TUpdateSQL& u) {
    const auto b = std::begin(kColunasContainerProduto), e = std::end(kColunasContainerProduto);
    u.InsertSQL().SetText("/*PROG# 7313*/ INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (" + Lista(b, e, nullptr, true) +
                          ") VALUES (" + Lista(b, e, ":", true) + ")");
    std::string atribuicoes;
    for (auto it = b + 1; it != e; ++it) {
        const std::string c = *it;
        // An emptied sequence is stored as 1 on update, since the lists sort by it; the INSERT
        // writes the bind as it comes. The bind's text must keep the form "NAME = :NAME" for the
        // other columns, as MontaUpdProdutoLiberado searches for exactly that.
        atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + c + " = " +
                       (c == "SEQUENCIA_EMBARQUE" ? "NVL(:SEQUENCIA_EMBARQUE, 1)" : ":" + c);
    }
    u.ModifySQL().SetText("/*PROG# 7313*/ UPDATE KORVA_VEN.CONTAINER_PRODUTO SET " + atribuicoes +
                          " WHERE ID_CONTAINER_PRODUTO = :OLD_ID_CONTAINER_PRODUTO");
    u.DeleteSQL().SetText(
        "/*PROG# 7313*/ DELETE FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER_PRODUTO = :OLD_ID_CONTAINER_PRODUTO");
}

// Takes the ordinary product statements and changes the UPDATE alone. With 60 shown for the
// billing company, 100 stored and 40 of another company, an edit to 70 is saved as 70 + 40 = 110
// and shows as 70 when read again. Without this step each save would take the others' share off
// the stored figure once more.
void MontaUpdProdutoLiberado(db::TUpdateSQL& u) {
    MontaUpdContainerProduto(u);
    // the list shows the billing company's stuffed figures net of the other
    // companies' ones: they are added back, so the row keeps its own figures
    std::string sql = u.ModifySQL().Text();
    // These have to be the same three columns that SQL_Q_PRODUTO_LIBERADO wraps in KORVA_LIQUIDO.
    // A column netted there and not added back here would shrink whenever its row is saved. A null
    // figure stays null, since null plus a number is null.
    for (const char* c : {"QUANTIDADE_EXPEDIDO", "PESO_EXPEDIDO", "PESO_BRUTO_EXPEDIDO"}) {
        const std::string de = std::string(c) + " = :" + c;
        const std::string para =
            std::string(c) + " = :" + c +
            " + CASE WHEN :TIPO_EXPEDICAO = 'FATURAMENTO' THEN NVL((SELECT SUM(O." + c +
            ") FROM KORVA_VEN.CONTAINER_PRODUTO O WHERE O.ID_CONTAINER = :OLD_ID_CONTAINER"
            " AND O.SEQUENCIAL_PRODUTO = :OLD_SEQUENCIAL_PRODUTO AND O.CODIGO_EMPRESA <> :OLD_CODIGO_EMPRESA), 0) ELSE 0 END";
        // Replaces the plain assignment by its exact text. If it is not found, the statement is
        // left as it was and no error is raised, so a change to the format in
        // MontaUpdContainerProduto has to be followed here.
        const size_t at = sql.find(de);
        if (at != std::string::npos) sql.replace(at, de.size(), para);
    }
    u.ModifySQL().SetText(sql);
}

// Sends the cached changes to the database and then clears them from the cache. The order counts:
// if ApplyUpdates throws, CommitUpdates is not reached and the changes are not marked as written.
void GravaContainerJa(db::TQuery& dados) {
    dados.ApplyUpdates();
    dados.CommitUpdates();
}

// ---- the container level ----

namespace {

using forms::Consulta;

}  // namespace

// Prepares both queries and their handlers but opens nothing; Abre does that once the order is
// known. The handlers capture this, so the object must stay at its address for as long as the
// queries can fire them.
TContainersOrdemVenda::TContainersOrdemVenda() {
    Q_Container = Consulta("Q_Container", SQL_Q_CONTAINER);
    Upd_Container = std::make_unique<db::TUpdateSQL>("Upd_Container");
    MontaUpdContainer(*Upd_Container);
    // Changes stay in the cache until GravaContainerJa writes them from the after-post and
    // after-delete handlers. The update object supplies the statements, as a joined SELECT gives
    // no single table to write to.
    Q_Container->SetCachedUpdates(true);
    Q_Container->SetUpdateObject(Upd_Container.get());
    Q_Container->BeforeInsert = [this](db::TDataSet&) { Q_ContainerBeforeInsert(); };
    Q_Container->AfterInsert = [this](db::TDataSet&) { Q_ContainerAfterInsert(); };
    Q_Container->BeforePost = [this](db::TDataSet&) { Q_ContainerBeforePost(); };
    Q_Container->AfterPost = [this](db::TDataSet&) { Q_ContainerAfterPost(); };
    Q_Container->BeforeDelete = [this](db::TDataSet&) { Q_ContainerBeforeDelete(); };
    Q_Container->AfterDelete = [this](db::TDataSet&) { Q_ContainerAfterDelete(); };
    Q_Container->AfterOpen = [this](db::TDataSet&) { Q_ContainerAfterOpen(); };
    Q_Container->AfterScroll = [this](db::TDataSet&) { ContainerAfterScroll(); };
    DS_Container = std::make_unique<db::TDataSource>(Q_Container.get());

    // Loaded for the whole order and not per container; the grid splits the rows by the detail key
    // ID_CONTAINER set in Monta.
    Q_ContainerProduto = Consulta("Q_ContainerProduto", SQL_Q_PRODUTO_LIBERADO);
    Upd_ContainerProduto = std::make_unique<db::TUpdateSQL>("Upd_ContainerProduto");
    MontaUpdProdutoLiberado(*Upd_ContainerProduto);
    Q_ContainerProduto->SetCachedUpdates(true);
    Q_ContainerProduto->SetUpdateObject(Upd_ContainerProduto.get());
    // an edit in this level is written at once by its key, through the products' rules
    Q_ContainerProduto->BeforePost = [this](db::TDataSet& d) { F_OrdemVendaExportacaoDetalheContainer->ValidaProduto(d); };
    // The row is written before the invoice total is recalculated, so that a total read from the
    // database includes it.
    Q_ContainerProduto->AfterPost = [this](db::TDataSet& d) {
        GravaContainerJa(static_cast<db::TQuery&>(d));
        RecalculaTotalInvoice();
    };
    Q_ContainerProduto->AfterDelete = [](db::TDataSet& d) { GravaContainerJa(static_cast<db::TQuery&>(d)); };
    Q_ContainerProduto->AfterOpen = [this](db::TDataSet&) {
        for (const char* f : {"PESO_EXPEDIDO", "PESO_BRUTO_EXPEDIDO"})
            if (db::TField* c = Q_ContainerProduto->FindField(f)) c->SetDisplayFormat(",0.000");
    };
    DS_ContainerProduto = std::make_unique<db::TDataSource>(Q_ContainerProduto.get());
}

// Clears the global pointers to the move and copy dialogs when they refer to this object. The
// address of their Containers member is compared because another editor may be open with dialogs
// of its own, and those pointers must survive.
TContainersOrdemVenda::~TContainersOrdemVenda() {
    // the dialogs go with the editor that owns them
    if (F_OrdemVendaExportacaoDetalheMoverContainer && &F_OrdemVendaExportacaoDetalheMoverContainer->Containers == this)
        F_OrdemVendaExportacaoDetalheMoverContainer = nullptr;
    if (F_OrdemVendaExportacaoDetalheCopiarContainer && &F_OrdemVendaExportacaoDetalheCopiarContainer->Containers == this)
        F_OrdemVendaExportacaoDetalheCopiarContainer = nullptr;
}

// On means exactly 1: a null, empty or 0 parameter is off, and so is another number.
bool TContainersOrdemVenda::ParametroLigado(const char* coluna) const {
    const Variant v = ParametroExportacao(coluna);
    return !v.IsNullOrEmpty() && v.AsFloat() == 1;
}

// Builds both grid views inside the editor's grid and hangs them under the invoice level. The
// controls and the products' dialog are created with the editor as owner, while the lambdas keep a
// pointer to this object, so it must not go away before the controls do. The search buttons follow
// one pattern: ask, leave on an empty answer, enter edit mode, then set the key and its display
// name.
void TContainersOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TcxGrid& Grid, ui::TcxGridLevel& NivelInvoice) {
    editor_ = &Editor;
    cxGrid1 = &Grid;
    DTVContainer = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVContainer", &Grid);
    ui::TcxGridDBTableView& c = *DTVContainer;
    c.DataController.KeyFieldNames = "ID_CONTAINER";
    // Links the levels: a container appears under the invoice whose ID_INVOICE it carries. That
    // column and the key are also added below as hidden columns.
    c.DataController.DetailKeyFieldNames = "ID_INVOICE";
    c.AddColumn("NUMERO_CONTAINER", "No. Container", 90);
    c.AddColumn("DATA_CARREGAMENTO", "Data Estufagem", 80);
    auto& tipo = c.AddColumn("DESC_TIPO_ESTUFAGEM", "Tipo Estufagem", 90);
    tipo.Kind = ui::TColumnKind::ckComboBox;
    tipo.Items.SetText("Local\nTerceirizado");
    // a choice in the grid posts at once (the post's mapping sets the type)
    tipo.Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_Container->FieldByName("DESC_TIPO_ESTUFAGEM").AsString() == "Armazem")
            Q_Container->FieldByName("TIPO_ESTUFAGEM").SetAsString("T");
        // Posting is allowed only from edit or insert; a row already in browse state has nothing
        // to post. The locks are set again afterwards, as they depend on the stuffing type just
        // changed.
        if (Q_Container->State() == db::dsEdit || Q_Container->State() == db::dsInsert) Q_Container->Post();
        AplicaTravas();
    };
    // Adds a column with a search button. The action is copied into the click handler because the
    // handler is called long after Monta, and this helper with its parameters, has ended.
    auto pesquisa = [&](const char* campo, const char* titulo, std::function<void()> acao) {
        auto& col = c.AddColumn(campo, titulo, 80);
        col.Kind = ui::TColumnKind::ckButton;
        col.Properties.OnButtonClick = [acao](ui::TObject*) { acao(); };
        return &col;
    };
    // Enters edit mode only from browse, so a row being inserted or already edited keeps its state
    // and its pending values.
    auto editaContainer = [this] {
        if (Q_Container->State() == db::dsBrowse) Q_Container->Edit();
    };
    pesquisa("ID_ARMAZEM_EXPORTACAO", "Armazem", [this, editaContainer] {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG# 7313*/ SELECT ID_ARMAZEM_EXPORTACAO \"Código\", NOME \"Armazem Exportação\" FROM KORVA_VEN.ARMAZEM_EXPORTACAO",
            1, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        editaContainer();
        Q_Container->FieldByName("ID_ARMAZEM_EXPORTACAO").SetValue(v);
        // The name is a joined column that no statement writes. It is looked up and set by hand so
        // the row shows it without the query being opened again.
        Q_Container->FieldByName("DESCRICAO_ARMAZEM")
            .SetValue(BuscaValorCampo("KORVA_VEN.ARMAZEM_EXPORTACAO", "NOME", "ID_ARMAZEM_EXPORTACAO", "", v));
    });
    c.AddColumn("DESCRICAO_ARMAZEM", "Nome Armazem", 120).ReadOnly = true;
    pesquisa("NOTA_SAIDA", "NF Remessa", [this, editaContainer] {
        // Offers only notes sent for this order to the warehouse chosen in the row, so the
        // warehouse has to be picked first. The ids are placed in the text as whole numbers,
        // because the search window takes a finished SQL string and no binds.
        const std::string sql =
            "/*PRG# 7313*/ SELECT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_EMISSAO \"Emissão\", NS.SEQUENCIAL_PEDIDO \"Pedido\",\n"
            "  NS.CODIGO_CLIENTE \"Cliente\", CL.RAZAO_SOCIAL \"Razão Social\", NS.SEQUENCIAL_NOTA_SAIDA \"Código\"\n"
            "FROM KORVA_MAT.NOTA_SAIDA NS\n"
            "JOIN KORVA_VEN.REMESSA_ARMAZENAGEM RA ON RA.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
            "LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE\n"
            "WHERE RA.ID_ORDEM_VENDA = " + rtl::FormatFloat("0", IdOrdemVenda) +
            " AND RA.ID_ARMAZEM_EXPORTACAO = " +
            rtl::FormatFloat("0", Q_Container->FieldByName("ID_ARMAZEM_EXPORTACAO").AsFloat());
        const Variant v = F_PesquisaGlobal5->Open(sql, 6, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        editaContainer();
        // The answer is the note's key, which is what gets stored; the note number the user sees
        // is then looked up from it.
        Q_Container->FieldByName("SEQUENCIAL_NOTA_REMESSA").SetValue(v);
        Q_Container->FieldByName("NOTA_SAIDA")
            .SetValue(BuscaValorCampo("KORVA_MAT.NOTA_SAIDA", "NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA", "", v));
    });
    pesquisa("SEQUENCIAL_TRANSPORTADORA", "Transportadora", [this, editaContainer] {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG# 7313*/ SELECT SEQUENCIAL_TRANSPORTADORA \"Transportadora\", RAZAO_SOCIAL \"Razão Social\"\n"
            "  FROM KORVA_VEN.TRANSPORTADORA",
            1, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        editaContainer();
        Q_Container->FieldByName("SEQUENCIAL_TRANSPORTADORA").SetValue(v);
        Q_Container->FieldByName("RAZAO_SOCIAL_TRANSPORTADORA")
            .SetValue(BuscaValorCampo("KORVA_VEN.TRANSPORTADORA", "RAZAO_SOCIAL", "SEQUENCIAL_TRANSPORTADORA", "", v));
    });
    // typed codes: the names follow; an empty note clears it; an inactive carrier is refused
    auto nomeDe = [this](const char* campo, const char* destino, const char* tabela, const char* coluna, const char* chave) {
        // The names are captured by value, since the returned handler outlives this call;
        // capturing by reference would leave it with dead parameters. An emptied code clears the
        // name too, so no old name stays beside it.
        return [=, this](ui::TObject*) {
            const Variant v = Q_Container->FieldByName(campo).AsVariant();
            Q_Container->FieldByName(destino).SetValue(v.IsNullOrEmpty() ? Variant::Null()
                                                                         : BuscaValorCampo(tabela, coluna, chave, "", v));
        };
    };
    c.Columns(c.FindColumn("ID_ARMAZEM_EXPORTACAO")).Properties.OnEditValueChanged =
        nomeDe("ID_ARMAZEM_EXPORTACAO", "DESCRICAO_ARMAZEM", "KORVA_VEN.ARMAZEM_EXPORTACAO", "NOME", "ID_ARMAZEM_EXPORTACAO");
    c.Columns(c.FindColumn("NOTA_SAIDA")).Properties.OnValidate = [this](ui::TObject*, Variant& valor, std::string&, bool&) {
        if (Vazio(valor)) Q_Container->FieldByName("SEQUENCIAL_NOTA_REMESSA").Clear();
    };
    c.Columns(c.FindColumn("SEQUENCIAL_TRANSPORTADORA")).Properties.OnValidate =
        [](ui::TObject*, Variant& valor, std::string&, bool&) {
            // No carrier is a valid answer here; whether one is required depends on the stuffing
            // type and is checked on post.
            if (Zero(valor)) return;
            if (EntidadeDoCodigoAtiva("KORVA_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA", valor)) return;
            Recusa("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ");
        };
    c.Columns(c.FindColumn("SEQUENCIAL_TRANSPORTADORA")).Properties.OnEditValueChanged =
        nomeDe("SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL_TRANSPORTADORA", "KORVA_VEN.TRANSPORTADORA", "RAZAO_SOCIAL",
               "SEQUENCIAL_TRANSPORTADORA");
    c.AddColumn("RAZAO_SOCIAL_TRANSPORTADORA", "Razão Social Transportadora", 150).ReadOnly = true;
    c.AddColumn("PLACA_VEICULO", "Placa Veículo", 70);
    c.AddColumn("LACRE", "Lacre", 70);
    c.AddColumn("LACRE_SIF", "Lacre SIF", 70);
    c.AddColumn("DATA_TAXA_CAMBIO", "Data Câmbio", 80);
    c.AddColumn("VALOR_TAXA_CAMBIO", "Valor Câmbio", 80);
    c.AddColumn("OBSERVACAO_EXPEDICAO", "Observação Expedição", 150).Kind = ui::TColumnKind::ckMemo;
    c.AddColumn("VALOR_FRETE", "Frete", 80);
    c.AddColumn("SEQUENCIAL_PEDIDO", "Pedido Venda", 80).ReadOnly = true;
    c.AddColumn("NUMERO_NOTA", "No. NF Venda", 90).ReadOnly = true;
    c.AddColumn("PEDIDO_REFATURAMENTO", "Pedido Refaturamento", 90).ReadOnly = true;
    c.AddColumn("NOTA_REFATURAMENTO", "No. NF Refaturamento", 90).ReadOnly = true;
    c.AddColumn("DESCRICAO_SITUACAO", "Situação", 80).ReadOnly = true;
    // Hidden but needed: the first two are the key and the link to the invoice level.
    for (const char* oculta : {"ID_CONTAINER", "ID_INVOICE", "INICIOU_EXPEDICAO"}) c.AddColumn(oculta).Visible = false;
    c.Options |= ui::dgRowSelect | ui::dgMultiSelect;
    c.SetDataSource(DS_Container.get());

    DTVContainerProduto = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVContainerProduto", &Grid);
    ui::TcxGridDBTableView& p = *DTVContainerProduto;
    p.DataController.KeyFieldNames = "ID_CONTAINER_PRODUTO";
    p.DataController.DetailKeyFieldNames = "ID_CONTAINER";
    auto editaProduto = [this] {
        if (Q_ContainerProduto->State() == db::dsBrowse) Q_ContainerProduto->Edit();
    };
    auto& empresa = p.AddColumn("CODIGO_EMPRESA", "Empresa", 60);
    empresa.Kind = ui::TColumnKind::ckButton;
    empresa.Properties.OnButtonClick = [this, editaProduto](ui::TObject*) {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG# 7313*/ SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA", 1, 2, 3,
            pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        editaProduto();
        Q_ContainerProduto->FieldByName("CODIGO_EMPRESA").SetValue(v);
    };
    empresa.Properties.OnValidate = [](ui::TObject*, Variant& valor, std::string&, bool&) {
        if (Vazio(valor)) return;
        // The code is looked up by itself, so an empty result means that no such company exists. A
        // blank company was let through above.
        if (BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", "", valor).IsNullOrEmpty()) {
            ui::MessageBox("Empresa informada não foi localizada!\nInforme uma empresa válida.", ".:: Advertência ::.",
                           ui::MB_ICONWARNING | ui::MB_OK);
            rtl::Abort();
        }
    };
    // Has to stay the second column: Abre shows or hides it by position, as Columns(1).
    p.AddColumn("SEQUENCIA_EMBARQUE", "Seq.", 40);
    auto& produto = p.AddColumn("CODIGO_PRODUTO", "Produto", 70);
    produto.Kind = ui::TColumnKind::ckButton;
    // the product chosen or typed: its description, key and the order item's data
    auto aplicaProduto = [this](const Variant& codigo) {
        db::TDataSet& d = *Q_ContainerProduto;
        d.FieldByName("CODIGO_PRODUTO").SetValue(codigo);
        d.FieldByName("DESCRICAO_PRODUTO").SetValue(BuscaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", codigo));
        d.FieldByName("SEQUENCIAL_PRODUTO")
            .SetValue(BuscaValorCampo("KORVA_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "", codigo));
        // Comes last because it reads CODIGO_PRODUTO back from the row to find the order item.
        BuscaDadosProduto();
    };
    produto.Properties.OnButtonClick = [this, editaProduto, aplicaProduto](ui::TObject*) {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG# 7313*/ SELECT DISTINCT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
            "  FROM KORVA_VEN.PRODUTO P JOIN KORVA_VEN.ORDEM_VENDA_ITEM I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
            " WHERE I.ID_ORDEM_VENDA = " + rtl::FormatFloat("0", IdOrdemVenda),
            1, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        editaProduto();
        aplicaProduto(v);
    };
    produto.Properties.OnEditValueChanged = [this, aplicaProduto](ui::TObject*) {
        // A change signalled while the row is not being edited is ignored; the fields set by
        // aplicaProduto need an open edit.
        if (Q_ContainerProduto->State() == db::dsBrowse) return;
        aplicaProduto(Q_ContainerProduto->FieldByName("CODIGO_PRODUTO").AsVariant());
    };
    p.AddColumn("DESCRICAO_PRODUTO", "Descrição", 160).ReadOnly = true;
    p.AddColumn("DESCRICAO_TIPO_UNIDADE", "Und", 50).ReadOnly = true;
    p.AddColumn("QUANTIDADE", "Quantidade Pedido", 80);
    p.AddColumn("QUANTIDADE_EXPEDIDO", "Estufado (Und)", 80).ReadOnly = true;
    p.AddColumn("PESO_EXPEDIDO", "Estufado (Peso Liq.)", 90);
    p.AddColumn("PESO_BRUTO_EXPEDIDO", "Estufado (Peso Bruto)", 90);
    // the value drop-downs offer the order items' values of the row's product
    auto valores = [this](ui::TcxGridDBTableView& v, const char* campo, const char* coluna) {
        auto& col = v.AddColumn(campo, "", 80);
        col.Kind = ui::TColumnKind::ckComboBox;
        // The list is rebuilt whenever it drops down, as its values belong to the current row's
        // product and order. The handler keeps a reference to the column, so columns must not move
        // in memory when later ones are added.
        col.Properties.OnInitPopup = [this, &col, coluna](ui::TObject*) {
            col.Items.Clear();
            if (!Q_ContainerProduto->Active() || Q_ContainerProduto->IsEmpty()) return;
            auto st = Q_Container->Database()->Engine().Prepare(
                std::string("SELECT I.") + coluna +
                " FROM KORVA_VEN.ORDEM_VENDA_ITEM I JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda AND P.CODIGO_PRODUTO = :codigo_produto");
            st->Bind(0, Variant(IdOrdemVenda));
            st->Bind(1, Q_ContainerProduto->FieldByName("CODIGO_PRODUTO").AsVariant());
            // Five decimals, the same precision at which VerificaValorCampoOVItem compares, so a
            // value picked from the list still matches its order item after being read back as a
            // number.
            while (st->Step())
                if (!st->Column(0).IsNull()) col.Items.Add(rtl::FormatFloat("0.00000", st->Column(0).AsFloat()));
        };
        return &col;
    };
    valores(p, "VALOR", "VALOR_UNITARIO")->TitleCaption = "Valor";
    valores(p, "VALOR_UNITARIO_FOB", "VALOR_UNITARIO_FOB")->TitleCaption = "Unitário FOB";
    for (const char* f : {"VALOR_TOTAL_FOB", "VALOR_FRETE", "VALOR_TOTAL"}) p.AddColumn(f).ReadOnly = true;
    // Positions count from 0 in the order the columns were added: company is 0, the two values are
    // 9 and 10, and the three totals just added are 11 to 13. A column inserted earlier shifts
    // these captions.
    p.Columns(11).TitleCaption = "Total FOB";
    p.Columns(12).TitleCaption = "Frete";
    p.Columns(13).TitleCaption = "Total Geral";
    p.ShowFooter = true;
    p.FooterSummaryItems = {{"QUANTIDADE", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"VALOR_TOTAL", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"VALOR_TOTAL_FOB", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"PESO_EXPEDIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"PESO_BRUTO_EXPEDIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"QUANTIDADE_EXPEDIDO", ui::TcxSummaryKind::skSum, ""}};
    p.SetDataSource(DS_ContainerProduto.get());
    NivelInvoice.Add(c).Add(p);

    // Created after both views and given this object. The product post handler and
    // BuscaDadosProdutoNFRemessa call it through the global pointer without testing it.
    F_OrdemVendaExportacaoDetalheContainer = &ui::Create<TF_OrdemVendaExportacaoDetalheContainer>(
        Editor, "F_OrdemVendaExportacaoDetalheContainer", *this);
}

// Loads, or loads again, both levels for an order. The id is stored first because the searches,
// the value lists and BuscaDadosProduto use it as well. Each query is closed before its parameter
// changes, since an open one would go on showing the former order.
void TContainersOrdemVenda::Abre(double IdOrdemVendaAberta) {
    IdOrdemVenda = IdOrdemVendaAberta;
    for (db::TQuery* q : {Q_Container.get(), Q_ContainerProduto.get()}) {
        q->Close();
        q->ParamByName("id_ordem_venda").SetValue(Variant(IdOrdemVenda));
        q->Open();
    }
    // The views exist only after Monta, so without them the data is still opened and the column
    // settings are skipped. Container freight is hidden when values are kept on a FOB basis.
    if (DTVContainer) DTVContainer->Columns(DTVContainer->FindColumn("VALOR_FRETE")).Visible =
        !ParametroLigado("UTILIZA_VALOR_BASE_FOB");
    // The shipping sequence is shown only for transfer type "F", compared without regard to case;
    // a null parameter counts as empty and hides it.
    if (DTVContainerProduto) DTVContainerProduto->Columns(1).Visible = rtl::SameText(
        ParametroExportacao("TIPO_TRANSFERENCIA").IsNullOrEmpty() ? "" : ParametroExportacao("TIPO_TRANSFERENCIA").AsString(), "F");
}

// Later containers, or an order that is not being edited, need no such save.
void TContainersOrdemVenda::Q_ContainerBeforeInsert() {
    // a first container stores the order being edited
    if (OrdemEditando() && Q_Container->IsEmpty()) GravaOrdemVenda();
}

// Gives a new container its key and starting values. The key is taken from the sequence now and
// not on saving, so products and criteria can refer to it as soon as the row is written.
void TContainersOrdemVenda::Q_ContainerAfterInsert() {
    db::TDataSet& d = *Q_Container;
    d.FieldByName("ID_CONTAINER").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_CONTAINER"));
    d.FieldByName("ID_INVOICE").SetValue(IdInvoice());
    // the invoice's transport mode, as a container read with its invoice carries it
    d.FieldByName("MODO_TRANSPORTE").SetValue(ModoTransporte());
    // INICIOU_EXPEDICAO is counted by the SELECT and has no value on a new row; 0 says that
    // stuffing has not begun.
    for (const char* f : {"VALOR_TAXA_CAMBIO", "VALOR_PREVISTO", "VALOR_ADIANTAMENTO", "INICIOU_EXPEDICAO"})
        d.FieldByName(f).SetAsFloat(0);
    // Code and description are set together, because Q_ContainerBeforePost works out the code
    // again from the description.
    d.FieldByName("TIPO_ESTUFAGEM").SetAsString("L");
    d.FieldByName("DESC_TIPO_ESTUFAGEM").SetAsString("Local");
    d.FieldByName("SD_RE_DIFERENTE_INVOICE").SetAsFloat(0);
    d.FieldByName("VALOR_FRETE").SetAsFloat(0);
    d.FieldByName("CAMBIO").SetAsString("M");
    for (const char* f : {"VALOR_SEGURO", "DESTACA_FRETE_SEGURO_NOTA", "FATURAMENTO_ANTECIPADO", "EXPORTACAO_INDIRETA"})
        d.FieldByName(f).SetAsFloat(0);
}

// Completes and checks the row before it is written. The type is settled first, as the checks
// after it depend on it. A refusal leaves through rtl::Abort, so Q_ContainerAfterPost does not run
// and nothing reaches the database.
void TContainersOrdemVenda::Q_ContainerBeforePost() {
    db::TDataSet& d = *Q_Container;
    // The description decides and the code follows: "Local" gives L, "Armazem" gives T, anything
    // else A, the reverse of the DECODE in SQL_Q_CONTAINER. Local stuffing also clears warehouse,
    // note, carrier and plate, so none of them lingers after a change of type.
    const std::string desc = d.FieldByName("DESC_TIPO_ESTUFAGEM").AsString();
    if (desc == "Local") {
        d.FieldByName("TIPO_ESTUFAGEM").SetAsString("L");
        for (const char* f : {"ID_ARMAZEM_EXPORTACAO", "DESCRICAO_ARMAZEM", "NOTA_SAIDA", "SEQUENCIAL_NOTA_REMESSA",
                              "SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL_TRANSPORTADORA", "PLACA_VEICULO"})
            d.FieldByName(f).Clear();
    } else {
        d.FieldByName("TIPO_ESTUFAGEM").SetAsString(desc == "Armazem" ? "T" : "A");
    }
    // Picking the type in the grid posts at once, before the user can fill in the warehouse
    // fields. While that column has the focus the required fields are not demanded; a post from
    // elsewhere demands them.
    const bool doGrid = DTVContainer && DTVContainer->Focused() &&
                        DTVContainer->SelectedIndex() == DTVContainer->FindColumn("DESC_TIPO_ESTUFAGEM");
    if (d.FieldByName("TIPO_ESTUFAGEM").AsString() == "T" && !doGrid) {
        for (const char* f : {"ID_ARMAZEM_EXPORTACAO", "SEQUENCIAL_TRANSPORTADORA", "PLACA_VEICULO", "LACRE"})
            if (Vazio(d.FieldByName(f).AsVariant()))
                Recusa("Os campos: Armazenagem, Transportadora, Placa do Veículo e Lacre são obrigatórios! Verifique se "
                       "todos estão preenchidos! ");
    }
    if (d.FieldByName("EXPORTACAO_INDIRETA").AsInteger() == 1 && Vazio(d.FieldByName("CODIGO_FORNECEDOR_IND").AsVariant()))
        Recusa("Este Container está marcado como Exportação Indireta e não foi informado o Fornecedor! Por favor, "
               "verifique! ");
    struct Parte {
        const char *campo, *tabela, *chave, *mensagem;
    };
    // Carrier and supplier go through the same check. A null or 0 code is skipped, because an
    // absent entity cannot be inactive. The grid checks the carrier when it is typed; checking
    // again here also covers codes set by a search button or by other code.
    for (const Parte& p :
         {Parte{"SEQUENCIAL_TRANSPORTADORA", "KORVA_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA",
                "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "},
          Parte{"CODIGO_FORNECEDOR_IND", "KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
                "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "}}) {
        const Variant codigo = d.FieldByName(p.campo).AsVariant();
        if (Zero(codigo)) continue;
        if (!EntidadeDoCodigoAtiva(p.tabela, p.chave, codigo)) Recusa(p.mensagem);
    }
    ValidaCambio(d);
}

// Counts the current container's products in the table itself. Q_ContainerProduto would not do: it
// holds the whole order's rows and leaves out containers without a sales order. With no container
// the answer is 0.
int TContainersOrdemVenda::QuantidadeProdutos() {
    if (!Q_Container->Active() || Q_Container->IsEmpty()) return 0;
    auto st = Q_Container->Database()->Engine().Prepare(
        "/*PROG# 7313*/ SELECT COUNT(1) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = :id_container");
    st->Bind(0, Q_Container->FieldByName("ID_CONTAINER").AsVariant());
    st->Step();
    return static_cast<int>(st->Column(0).AsInt64());
}

// Writes the container first, because products taken from a remittance note refer to its key and
// need the row to be there. The invoice total comes last on either path, once the products are in
// place.
void TContainersOrdemVenda::Q_ContainerAfterPost() {
    GravaContainerJa(*Q_Container);
    if (Q_Container->FieldByName("TIPO_ESTUFAGEM").AsString() == "T") {
        // Products are taken from the note only if the container has none, so posting the same
        // container again does not add them twice.
        if (QuantidadeProdutos() == 0 && !Zero(Q_Container->FieldByName("SEQUENCIAL_NOTA_REMESSA").AsVariant())) {
            BuscaDadosProdutoNFRemessa();
            RecalculaTotalInvoice();
            return;
        }
        // For warehouse stuffing with nothing to take from a note, the product level is read again
        // so that it shows what the table holds.
        Q_ContainerProduto->Close();
        Q_ContainerProduto->Open();
    }
    RecalculaTotalInvoice();
}

// Runs before the row leaves the cache, and rtl::Abort keeps it. The delete block removes the
// container's own dependent rows but no sales order, so the release has to be undone first.
void TContainersOrdemVenda::Q_ContainerBeforeDelete() {
    // the released container's sales order would be left behind
    if (!Zero(Q_Container->FieldByName("SEQUENCIAL_PEDIDO").AsVariant())) {
        ui::MessageDlg("Container liberado! Desfaça a liberação antes de excluir.", ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
        rtl::Abort();
    }
}

// The delete block runs here, and the invoice total is recalculated only after the container and
// its products are gone from the tables.
void TContainersOrdemVenda::Q_ContainerAfterDelete() {
    GravaContainerJa(*Q_Container);
    RecalculaTotalInvoice();
}

void TContainersOrdemVenda::Q_ContainerAfterOpen() {
    // Formats and masks are set only when there are rows; an order without containers leaves at
    // once, and the locks have no row to follow either.
    if (Q_Container->IsEmpty()) return;
    for (const char* f : {"VALOR_PREVISTO", "VALOR_ADIANTAMENTO", "VALOR_FECHAMENTO", "FRETE_COMPANHIA", "VALOR_SEGURO"})
        Q_Container->FieldByName(f).SetDisplayFormat(",0.00");
    Q_Container->FieldByName("VALOR_TAXA_CAMBIO").SetDisplayFormat(",0.0000");
    Q_Container->FieldByName("VALOR_FRETE").SetDisplayFormat(",0.000");
    for (const char* f : {"NUMERO_RE", "NUMERO_SD"}) {
        // f is a plain character pointer, so it is turned into a string to compare the text and
        // not the addresses. A null mask parameter leaves the field without a mask.
        const Variant m = ParametroExportacao(f == std::string("NUMERO_RE") ? "MASCARA_NUMERO_RE" : "MASCARA_NUMERO_SD");
        if (!m.IsNullOrEmpty()) Q_Container->FieldByName(f).SetEditMask(rtl::Trim(m.AsString()));
    }
    AplicaTravas();
}

bool TContainersOrdemVenda::ProdutoEhFocado() const {
    return cxGrid1 && DTVContainerProduto && cxGrid1->FocusedView() == DTVContainerProduto;
}

// Sets the locks for the container the cursor is on. Columns are shared by all rows, so each
// setting is written both ways and has to be worked out again when the row or its type changes.
// Monta creates the two views together, so testing the first also covers the second.
void TContainersOrdemVenda::AplicaTravas() {
    if (!DTVContainer || !Q_Container->Active() || Q_Container->IsEmpty()) return;
    db::TDataSet& d = *Q_Container;
    // No note number means the container has not been invoiced; stuffing date, product, quantity
    // and values stay open to change until then.
    const bool semNota = d.FieldByName("NUMERO_NOTA").IsNull();
    ui::TcxGridDBTableView& c = *DTVContainer;
    ui::TcxGridDBTableView& p = *DTVContainerProduto;
    auto coluna = [](ui::TcxGridDBTableView& v, const char* f) -> ui::TColumn& { return v.Columns(v.FindColumn(f)); };
    coluna(c, "DATA_CARREGAMENTO").ReadOnly = !semNota;
    const bool armazem = d.FieldByName("TIPO_ESTUFAGEM").AsString() == "T";
    coluna(c, "ID_ARMAZEM_EXPORTACAO").ReadOnly = !armazem;
    coluna(c, "SEQUENCIAL_TRANSPORTADORA").ReadOnly = !armazem;
    coluna(c, "PLACA_VEICULO").ReadOnly = !armazem;
    coluna(c, "NOTA_SAIDA").ReadOnly = !armazem;
    // A warehouse container gets its products from a note or has them typed in, not both. With
    // products and no note, the note column is locked and the stuffed units and weight can be
    // typed. With a note, or while there are no products, the note can be changed and those
    // figures are locked.
    if (armazem) {
        const bool temProdutos = QuantidadeProdutos() > 0;
        const bool temNota = !Zero(d.FieldByName("SEQUENCIAL_NOTA_REMESSA").AsVariant());
        coluna(c, "NOTA_SAIDA").ReadOnly = temProdutos && !temNota;
        coluna(p, "QUANTIDADE_EXPEDIDO").ReadOnly = !(temProdutos && !temNota);
        coluna(p, "PESO_EXPEDIDO").ReadOnly = !(temProdutos && !temNota);
    }
    const Variant osgt = ParametroExportacao("UTILIZA_INTEGRACAO_OSGT");
    // The first case that applies wins. With the integration on and neither editing permission
    // given, both flags are off, whatever the note says. Without a note both are on. With one, the
    // second is off and the first stays on only while the product level does not have the focus.
    if (!Zero(osgt) && !ParametroLigado("OSGT_PERMITE_EDITAR_INVOICE") && !ParametroLigado("OSGT_PERMITE_EDITAR_CONTAINER"))
        HabilitaBotoes(false, false);
    else if (semNota)
        HabilitaBotoes(true, true);
    else
        HabilitaBotoes(!ProdutoEhFocado(), false);
    const bool valores = ParametroLigado("PERMITE_ALTERAR_VLR_CONTAINER");
    for (const char* f : {"CODIGO_PRODUTO", "QUANTIDADE"}) coluna(p, f).ReadOnly = !semNota;
    for (const char* f : {"VALOR", "VALOR_UNITARIO_FOB"}) {
        coluna(p, f).ReadOnly = !semNota;
        coluna(p, f).Color = semNota && valores ? ui::clWindow : ui::clMenu;
    }
}

// Copies unit type, values and freight from the order item of the row's product. If the product
// stands in several items, the one with the lowest ID_ORDEM_VENDA_ITEM is used. The row must
// already be in edit or insert state.
void TContainersOrdemVenda::BuscaDadosProduto() {
    db::TDataSet& d = *Q_ContainerProduto;
    auto st = Q_Container->Database()->Engine().Prepare(
        "/*PROG# 7313*/ SELECT I.TIPO_UNIDADE, I.VALOR_UNITARIO, I.VALOR_UNITARIO_FOB, I.VALOR_FRETE\n"
        "  FROM KORVA_VEN.ORDEM_VENDA_ITEM I JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda AND P.CODIGO_PRODUTO = :codigo_produto ORDER BY I.ID_ORDEM_VENDA_ITEM");
    st->Bind(0, Variant(IdOrdemVenda));
    st->Bind(1, d.FieldByName("CODIGO_PRODUTO").AsVariant());
    // A product that is not in the order leaves the row's former unit and values as they were.
    if (!st->Step()) return;
    d.FieldByName("TIPO_UNIDADE").SetValue(st->Column(0));
    d.FieldByName("VALOR").SetValue(st->Column(1));
    d.FieldByName("VALOR_UNITARIO_FOB").SetValue(st->Column(2));
    d.FieldByName("VALOR_FRETE").SetValue(st->Column(3));
    // The unit's description is computed by the SELECT, so it is set here by the same rule to show
    // the right unit before the row is read again.
    d.FieldByName("DESCRICAO_TIPO_UNIDADE").SetAsString(st->Column(0).AsString() == "P" ? "Peso" : "Unidade");
}

// Hands the work to the products' dialog, which shares this object's queries. Q_ContainerAfterPost
// calls it once the container is stored and known to have a note and no products.
void TContainersOrdemVenda::BuscaDadosProdutoNFRemessa() {
    F_OrdemVendaExportacaoDetalheContainer->CriaProdutosRemessa();
}
