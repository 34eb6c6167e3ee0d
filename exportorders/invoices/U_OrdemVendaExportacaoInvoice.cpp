/*
 * Draws invoice numbers from a counter in the database, supplies the query behind the invoice list
 * and works out the amounts of one invoice with that same query. It also translates transport
 * modes between code, description and captions. The functions keep no state of their own; the
 * number drawing is the one part that writes, and it does so within a transaction.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoice.h"

#include <stdexcept>

#include "platform/rtl/SysUtils.h"

// NumeroEmUso compares exactly this text with NUMERO_INVOICE, so a change of format also changes
// which numbers count as taken.
std::string NumeroInvoiceFormatado(int64_t contador, const std::string& sufixo) {
    std::string numero = std::to_string(contador);
    if (!sufixo.empty()) numero += "/" + sufixo;
    return numero;
}

namespace {

// One step of the counter: raise it and read it back with the suffix.
NumeroInvoice PassoContador(db::Connection& c, int empresaMatriz) {
    // The update comes before the read: it locks the parameter row, so the value read back is the
    // one this transaction has just written. A null counter counts as 0 and gives 1 as its first
    // number.
    const int64_t alteradas = c.Execute(
        "UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET ULTIMO_NUMERO_INVOICE = NVL(ULTIMO_NUMERO_INVOICE, 0) + 1\n"
        " WHERE CODIGO_EMPRESA = :empresa",
        {rtl::Variant(empresaMatriz)});
    if (alteradas != 1)
        throw rtl::Exception("Parâmetros de exportação da empresa " + std::to_string(empresaMatriz) +
                             " não encontrados para numerar a invoice.");
    auto st = c.Prepare(
        "SELECT ULTIMO_NUMERO_INVOICE, TRIM(SUFIXO_NUMERACAO_INVOICE) FROM KORVA_VEN.PARAMETRO_EXPORTACAO\n"
        " WHERE CODIGO_EMPRESA = :empresa");
    st->Bind(0, rtl::Variant(empresaMatriz));
    st->Step();
    NumeroInvoice n;
    n.contador = st->Column(0).AsInt64();
    const rtl::Variant sufixo = st->Column(1);
    n.numero = NumeroInvoiceFormatado(n.contador, sufixo.IsNull() ? std::string() : sufixo.AsString());
    return n;
}

// Looks at the invoices of every company, as the query has no company filter.
bool NumeroEmUso(db::Connection& c, const std::string& numero) {
    auto st = c.Prepare("SELECT 1 FROM KORVA_VEN.INVOICE WHERE NUMERO_INVOICE = :numero");
    st->Bind(0, rtl::Variant(numero));
    return st->Step();
}

}  // namespace

NumeroInvoice ProximoNumeroInvoice(db::Connection& c, int empresaMatriz) {
    // Joins a transaction that is already open and otherwise starts its own. Only its own is
    // committed or rolled back here; in a joined one the caller decides, and an error simply
    // passes through.
    const bool propria = !c.InTransaction();
    if (propria) c.StartTransaction();
    try {
        // With the counter at 42, suffix A and 43/A already on an invoice, the first step gives
        // 43/A, the loop steps again and 44/A is returned. The counter is then 44.
        NumeroInvoice n = PassoContador(c, empresaMatriz);
        while (NumeroEmUso(c, n.numero)) n = PassoContador(c, empresaMatriz);
        if (propria) c.Commit();
        return n;
    } catch (...) {
        if (propria) c.Rollback();
        throw;
    }
}

// Left joins keep an invoice whose port, agent or other lookup is missing, and NVL turns missing
// freight or notes into 0. The output notes are found with IN, so a note counts once even when
// several containers share its SEQUENCIAL_PEDIDO.
const char* const SQL_Q_INVOICE =
    "SELECT /*PROG# 7313*/ I.*,\n"
    "  CASE WHEN :utiliza_valor_base_fob = 1 THEN\n"
    "    NVL((SELECT SUM(NVL(CP.VALOR_FRETE, 0) * NVL(CP.QUANTIDADE, 0))\n"
    "           FROM KORVA_VEN.CONTAINER C JOIN KORVA_VEN.CONTAINER_PRODUTO CP ON CP.ID_CONTAINER = C.ID_CONTAINER\n"
    "          WHERE C.ID_INVOICE = I.ID_INVOICE), 0)\n"
    "  ELSE NVL((SELECT SUM(C.VALOR_FRETE) FROM KORVA_VEN.CONTAINER C WHERE C.ID_INVOICE = I.ID_INVOICE), 0)\n"
    "  END VALOR_FRETE,\n"
    "  KORVA_VEN.PKG_INVOICE.VALOR_MOEDA_VENDA(I.ID_INVOICE) VALOR_MOEDA_VENDA,\n"
    "  NVL((SELECT SUM(NS.VALOR_TOTAL) FROM KORVA_MAT.NOTA_SAIDA NS\n"
    "        WHERE NS.SEQUENCIAL_PEDIDO IN (SELECT C.SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER C\n"
    "                                        WHERE C.ID_INVOICE = I.ID_INVOICE)), 0) VALOR_MOEDA_NACIONAL,\n"
    "  CT.DESCRICAO COMPANHIA_TRANSPORTE, PO.DESCRICAO DESC_PORTO_ORIGEM, PD.DESCRICAO DESC_PORTO_DESTINO,\n"
    "  DECODE(I.MODO_TRANSPORTE, 'M', 'Marítimo', 'A', 'Aéreo', 'R', 'Rodoviário') DESC_MODO_TRANSPORTE,\n"
    "  F.RAZAO_SOCIAL RAZAO_SOCIAL_DESPACHANTE, E.RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO,\n"
    "  SI.DESCRICAO DESCRICAO_SITUACAO, R.RAZAO_SOCIAL\n"
    "FROM KORVA_VEN.INVOICE I\n"
    "LEFT JOIN KORVA_VEN.COMPANHIA_TRANSPORTE CT ON CT.ID_COMPANHIA_TRANSPORTE = I.ID_COMPANHIA_TRANSPORTE\n"
    "LEFT JOIN KORVA_VEN.PORTO PO ON PO.SEQUENCIAL_PORTO = I.PORTO_ORIGEM\n"
    "LEFT JOIN KORVA_VEN.PORTO PD ON PD.SEQUENCIAL_PORTO = I.PORTO_DESTINO\n"
    "LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = I.CODIGO_DESPACHANTE\n"
    "LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = I.CODIGO_EMPRESA_FATURAMENTO\n"
    "LEFT JOIN KORVA_VEN.SITUACAO_INVOICE SI ON SI.ID_SITUACAO_INVOICE = I.ID_SITUACAO_INVOICE\n"
    "LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = I.CODIGO_AGENTE\n"
    "WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
    "  AND (:id_invoice IS NULL OR I.ID_INVOICE = :id_invoice)\n"
    "ORDER BY I.ID_INVOICE";

TotaisInvoice CalculaTotaisInvoice(db::Connection& c, int64_t idInvoice, bool utilizaValorBaseFob) {
    // The list query filters by order, so the invoice's order is read first; this also catches an
    // unknown invoice.
    auto ordem = c.Prepare("SELECT ID_ORDEM_VENDA FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :id");
    ordem->Bind(0, rtl::Variant(idInvoice));
    if (!ordem->Step()) throw rtl::Exception("Invoice " + std::to_string(idInvoice) + " não encontrada.");
    auto st = c.Prepare(SQL_Q_INVOICE);
    st->Bind("UTILIZA_VALOR_BASE_FOB", rtl::Variant(utilizaValorBaseFob ? 1 : 0));
    st->Bind("ID_ORDEM_VENDA", ordem->Column(0));
    st->Bind("ID_INVOICE", rtl::Variant(idInvoice));
    st->Step();
    // Finds columns by name, because I.* makes their positions depend on the table. A missing name
    // raises instead of passing for 0.
    auto coluna = [&](const std::string& nome) {
        for (int i = 0; i < st->ColumnCount(); ++i)
            if (st->ColumnName(i) == nome) return st->Column(i);
        throw std::logic_error("coluna ausente: " + nome);
    };
    auto numero = [](const rtl::Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); };
    TotaisInvoice t;
    t.valorMoedaVenda = numero(coluna("VALOR_MOEDA_VENDA"));
    t.valorFrete = numero(coluna("VALOR_FRETE"));
    const double notas = numero(coluna("VALOR_MOEDA_NACIONAL"));
    // Sale value 1000 at rate 5.2 with no notes gives 5200; with notes totalling 5150 it gives
    // 5150. A null rate counts as 0.
    t.valorMoedaNacional = notas > 0 ? notas : t.valorMoedaVenda * numero(coluna("VALOR_TAXA_CAMBIO"));
    return t;
}

// The match is exact, accents included. The three texts must stay equal to those in
// DescricaoModoTransporte and in the DECODE of SQL_Q_INVOICE, or a shown description no longer
// leads back to its code.
std::string ModoTransporteDaDescricao(const std::string& descricao, const std::string& atual) {
    if (descricao == "Marítimo") return "M";
    if (descricao == "Aéreo") return "A";
    if (descricao == "Rodoviário") return "R";
    return atual;
}

std::string DescricaoModoTransporte(const std::string& modo) {
    if (modo == "M") return "Marítimo";
    if (modo == "A") return "Aéreo";
    if (modo == "R") return "Rodoviário";
    return {};
}

// Road transport is the one known mode that hides the deadline column. An unknown mode returns the
// defaults, with conhecido false and empty captions.
LegendasModoTransporte LegendasDoModo(const std::string& modo) {
    if (modo == "M") return {true, "Navio", "Número BL", "Data BL", true};
    if (modo == "A") return {true, "No. Vôo", "Número AWB", "Data AWB", true};
    if (modo == "R") return {true, "No. Veículo", "Número Doc. Transporte", "Data Doc. Transporte", false};
    return {};
}
