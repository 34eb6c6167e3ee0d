/*
 * Loads and shows the financial side of one export order on two tab pages: exchange contracts,
 * summary, discounts and interest titles on one, payment orders with their details on the other.
 * The constructor prepares the queries and data sources, Monta builds the read-only grids and
 * labels over them, and the Abre methods then supply the order id and open the queries. Monta has
 * to run before AbreFinanceiro, AbreOrdensPagamento or MostraControleFinanceiro, which use its
 * controls without a null check. The loading methods keep the order in idOrdem_, which the payment
 * order details read again whenever the cursor moves. Both pages share Q_ResumoFinanceiro, so
 * reopening it for one refreshes the other.
 */
#include "exportorders/orders/U_OrdemVendaExportacaoFinanceiro.h"

#include "common/forms/EditorHelpers.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDesconto.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace {

using forms::Consulta;
using rtl::Variant;

// Looks the columns up with FindField, so a name missing from the result is skipped without an
// error; a misspelt column therefore shows up just as an unformatted amount.
void Formato(db::TDataSet& d, std::initializer_list<const char*> campos, const char* formato) {
    for (const char* c : campos)
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(formato);
}

// The movements of the order's invoices with their contract, bank and the
// receipt that settled them.
constexpr const char* SqlContratoCambio =
    "SELECT /*PRG# 7313*/ M.DATA_MOVIMENTO, I.NUMERO_INVOICE, I.ID_INVOICE, M.VALOR, M.ADIANTAMENTO, C.NUMERO_CONTRATO,\n"
    "       C.VALOR_CAMBIO VALOR_TAXA, M.VALOR * C.VALOR_CAMBIO VALOR_REAIS, B.NOME NOME_BANCO,\n"
    "       (SELECT SUM(X.VALOR) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO X\n"
    "          JOIN KORVA_VEN.INVOICE XI ON XI.ID_INVOICE = X.ID_INVOICE\n"
    "         WHERE XI.ID_ORDEM_VENDA = :ID_ORDEM_VENDA) VALOR_TOTAL_APLICADO,\n"
    "       M.DATA_LIQUIDACAO, CASE WHEN M.DATA_LIQUIDACAO IS NOT NULL THEN M.VALOR ELSE 0 END VALOR_LIQUIDACAO_MOV,\n"
    "       M.VALOR * C.VALOR_CAMBIO VALOR_ORIGINAL,\n"
    "       KORVA_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA(RF.SEQUENCIAL_RECEBIMENTO_FATURA) VALOR_LIQUIDACAO_MOEDA,\n"
    "       ROUND(KORVA_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA(RF.SEQUENCIAL_RECEBIMENTO_FATURA)\n"
    "             - M.VALOR * C.VALOR_CAMBIO, 2) VARIACAO_CAMBIO\n"
    "  FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO M\n"
    "  JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = M.ID_INVOICE\n"
    "  JOIN KORVA_FIN.CONTRATO_CAMBIO C ON C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO\n"
    "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.RECEBIMENTO_FATURA RF ON RF.ID_MOVIMENTO_CONTRATO_CAMBIO = M.ID_MOVIMENTO_CONTRATO_CAMBIO\n"
    " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY I.NUMERO_INVOICE, M.DATA_MOVIMENTO";

// The order's movements of payment orders whose bank history has a kind of TIPO :T.
std::string MovimentosDoTipo(const char* tipo) {
    // The kind is pasted into the SQL as a quoted literal, not bound, so pass constants such as
    // the "D" and "C" used below. The inner joins leave out movements whose history or kind is not
    // found, and NVL turns an order without matching movements into 0, which keeps the arithmetic
    // built on this fragment from becoming null.
    return std::string(
               "NVL((SELECT SUM(PM.VALOR) FROM KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO PM\n"
               "       JOIN KORVA_FIN.HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO_BANCARIO = PM.CODIGO_HISTORICO\n"
               "       JOIN KORVA_FIN.ESPECIE_MOVIMENTO EM ON EM.CODIGO_ESPECIE_MOVIMENTO = HB.CODIGO_ESPECIE_MOVIMENTO\n"
               "      WHERE PM.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND EM.TIPO = '") +
           tipo + "'), 0)";
}

// Builds a one-row SELECT from DUAL out of text fragments. A fragment is repeated wherever its
// amount is needed, because Oracle does not let one select column refer to the alias of another in
// the same list. The fragments are complete NVL(...) or ROUND(...) calls, so they can be joined
// with + and - without extra parentheses; keep that form when adding one. Since DUAL supplies the
// row, an order with no items or payments still yields zeros.
std::string ResumoFinanceiro() {
    // An item with a null quantity or unit value gives a null product, which SUM ignores; an order
    // without items counts as 0.
    const std::string estimado =
        "NVL((SELECT SUM(IT.QUANTIDADE * IT.VALOR_UNITARIO) FROM KORVA_VEN.ORDEM_VENDA_ITEM IT\n"
        "      WHERE IT.ID_ORDEM_VENDA = :ID_ORDEM_VENDA), 0)";
    // The advance is the payment form's percentage of the estimated value, rounded to cents. With
    // items worth 999.99 and 30 percent, 299.997 becomes 300.00. An order without a payment form,
    // or a form without a percentage, expects no advance.
    const std::string adtoPrevisto =
        "ROUND(" + estimado +
        " * NVL((SELECT FP.PERCENTUAL_ADIANTAMENTO FROM KORVA_VEN.ORDEM_VENDA O\n"
        "           JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP\n"
        "             ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = O.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
        "          WHERE O.ID_ORDEM_VENDA = :ID_ORDEM_VENDA), 0) / 100, 2)";
    // Sums the amounts linked to the order by payment order items. The condition is appended after
    // an AND without parentheses, so one containing OR has to bring its own.
    auto recebido = [](const char* condicao) {
        return std::string("NVL((SELECT SUM(OPI.VALOR_VINCULADO) FROM KORVA_FIN.ORDEM_PAGAMENTO_ITEM OPI\n"
                           "      WHERE OPI.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND ") +
               condicao + "), 0)";
    };
    // An item without a TIPO counts as an advance here, although the invoice grid's query leaves
    // its class blank.
    const std::string adtoRecebido = recebido("NVL(OPI.TIPO, 'A') = 'A'");
    // Takes 'S' alone, so an item with a TIPO other than 'A', 'S' or null enters neither of the
    // two received sums.
    const std::string sldRecebido = recebido("OPI.TIPO = 'S'");
    const std::string debito = MovimentosDoTipo("D"), credito = MovimentosDoTipo("C");
    // Example: estimated 1000.00, 30 percent advance, 250.00 received as advance, 400.00 as
    // balance, debits 10.00, credits 5.00. The expected balance is 700.00 and VALOR_SALDO_RECEBIDO
    // is 1000 - 250 - 400 = 350.00, the part still to come in. In VALOR_TOTAL_LIQUIDO the advance
    // is added and subtracted again, leaving 1000 - 10 + 5 = 995.00. VALOR_TOTAL_LIQUIDO_OP starts
    // from what was received: 650 - 10 + 5 = 645.00.
    return "SELECT " + estimado + " VALOR_ESTIMADO_PREVISTO,\n  " + adtoPrevisto + " VALOR_ADTO_PREVISTO,\n  " +
           adtoRecebido + " VALOR_ADTO_RECEBIDO,\n  " + sldRecebido + " VALOR_SLD_RECEBIDO,\n  " + debito +
           " VALOR_MOV_DEBITO,\n  " + credito + " VALOR_MOV_CREDITO,\n  " + estimado + " - " + adtoPrevisto +
           " VALOR_SALDO_PREVISTO,\n  " + estimado + " - " + adtoRecebido + " - " + sldRecebido +
           " VALOR_SALDO_RECEBIDO,\n  (" + adtoRecebido + " + (" + estimado + " - " + adtoRecebido + ")) - " + debito +
           " + " + credito + " VALOR_TOTAL_LIQUIDO,\n  (" + adtoRecebido + " + " + sldRecebido + ") - " + debito + " + " +
           credito + " VALOR_TOTAL_LIQUIDO_OP\nFROM DUAL";
}

// The payable titles of contract interest charged to the order that a
// payment transaction settled; the open value in the national currency.
constexpr const char* SqlTitulosJuros =
    "SELECT DISTINCT T.SEQUENCIAL_TITULO_PAGAR, ET.DESCRICAO ESPECIE, T.NUMERO_TITULO, T.CODIGO_FORNECEDOR,\n"
    "       NVL(CL.RAZAO_SOCIAL, F.RAZAO_SOCIAL) FAVORECIDO, T.CODIGO_EMPRESA, IND.DESCRICAO MOEDA, T.VALOR,\n"
    "       ROUND(CASE WHEN NVL(T.CODIGO_INDICE, NVL(CFG.MOEDA_NACIONAL, 1)) = NVL(CFG.MOEDA_NACIONAL, 1)\n"
    "                  THEN KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE)\n"
    "                  ELSE KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE)\n"
    "                       / KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, SYSDATE) END, 2) VALOR_ABERTO,\n"
    "       (SELECT SUM(TT2.VALOR_LIQUIDO) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR TT2\n"
    "         WHERE TT2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "           AND TT2.ID_TRANSACAO_PAGAMENTO IN (SELECT TR.ID_TRANSACAO_PAGAMENTO\n"
    "                                                FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR TR)) VALOR_LIQUIDADO\n"
    "  FROM KORVA_FIN.TITULO_PAGAR T\n"
    "  JOIN KORVA_FIN.TRANSACAO_TITULO_PAGAR TT ON TT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "  JOIN KORVA_FIN.TRANSACAO_RECEBER_PAGAR TR ON TR.ID_TRANSACAO_PAGAMENTO = TT.ID_TRANSACAO_PAGAMENTO\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = T.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1\n"
    " WHERE T.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";

// The payment orders linked to the order by an item or a movement, once each.
constexpr const char* SqlOrdensPagamento =
    "SELECT OP.DATA, OP.NUMERO_ORDEM_PAGAMENTO, OP.CODIGO_BANCO, B.NOME DESCRICAO_BANCO,\n"
    "       IND.CIFRA || ' - ' || IND.DESCRICAO DESCRICAO_MOEDA, OP.VALOR,\n"
    "       CASE WHEN CC.NUMERO_CONTA IS NULL THEN NULL ELSE CC.NUMERO_CONTA || '-' || NVL(CC.DIGITO_CONTA, '0') END\n"
    "         NUMERO_CONTA,\n"
    "       CC.DESCRICAO NOME_CONTA_CORRENTE, :ID_ORDEM_VENDA ID_ORDEM_VENDA, OP.ID_ORDEM_PAGAMENTO, IND.CIFRA\n"
    "  FROM KORVA_FIN.ORDEM_PAGAMENTO OP\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = OP.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = OP.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = OP.SEQUENCIAL_CONTA_CORRENTE\n"
    " WHERE OP.ID_ORDEM_PAGAMENTO IN (SELECT I.ID_ORDEM_PAGAMENTO FROM KORVA_FIN.ORDEM_PAGAMENTO_ITEM I\n"
    "                                  WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    "                                 UNION SELECT M.ID_ORDEM_PAGAMENTO FROM KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO M\n"
    "                                  WHERE M.ID_ORDEM_VENDA = :ID_ORDEM_VENDA)\n"
    " ORDER BY 1, 2, 3, 4, 5, 6, 7, 8";

// Spliced into two queries, both of which must join ESPECIE_MOVIMENTO under the alias EM. A kind
// other than 'D' or 'C' shows as null.
const char* const SqlTipoMovimento = "DECODE(EM.TIPO, 'D', 'DEB', 'C', 'CRE', NULL)";

}  // namespace

// Sets up the queries, their open handlers and the data sources without giving them an order; the
// Abre methods fill the parameters. The data sources hold plain pointers to the queries, so a
// query must not be replaced after its source has been made. Handlers that capture this rely on
// the queries belonging to this object.
TAbaFinanceiroOrdemVenda::TAbaFinanceiroOrdemVenda() {
    Q_ContratoCambio = Consulta("Q_ContratoCambio", SqlContratoCambio);
    // Runs again at each reopening, since the formats are applied to the fields of the result just
    // opened.
    Q_ContratoCambio->AfterOpen = [this](db::TDataSet& d) {
        Formato(d, {"VALOR", "VALOR_TOTAL_APLICADO", "VALOR_REAIS"}, ",0.00");
        Formato(d, {"VALOR_TAXA"}, ",0.0000");
        // The contract number's mask comes from the export parameters and is read at each opening,
        // so a changed parameter takes effect on the next load. A null or empty parameter clears
        // the mask.
        const Variant mascara = ParametroExportacao("MASCARA_CONTRATO_CAMBIO");
        d.FieldByName("NUMERO_CONTRATO").SetEditMask(mascara.IsNullOrEmpty() ? "" : rtl::Trim(mascara.AsString()));
    };
    DS_ContratoCambio = std::make_unique<db::TDataSource>(Q_ContratoCambio.get());
    Q_ResumoFinanceiro = Consulta("Q_ResumoFinanceiro", ResumoFinanceiro());
    Q_ResumoFinanceiro->AfterOpen = [](db::TDataSet& d) {
        // Formats by position because all columns of the summary are amounts. A text or date
        // column added to ResumoFinanceiro would receive this numeric format too.
        for (int i = 0; i < d.FieldCount(); ++i) d.Fields()[i].SetDisplayFormat(",0.00 ");
    };
    DS_ResumoFinanceiro = std::make_unique<db::TDataSource>(Q_ResumoFinanceiro.get());
    Q_TitulosPagarJurosContrato = Consulta("Q_TitulosPagarJurosContrato", SqlTitulosJuros);
    Q_TitulosPagarJurosContrato->AfterOpen = [](db::TDataSet& d) {
        Formato(d, {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"}, ",0.00");
    };
    DS_TitulosPagarJurosContrato = std::make_unique<db::TDataSource>(Q_TitulosPagarJurosContrato.get());

    Q_OrdensPagamento = Consulta("Q_OrdensPagamento", SqlOrdensPagamento);
    Q_OrdensPagamento->AfterOpen = [](db::TDataSet& d) { Formato(d, {"VALOR"}, ",0.00"); };
    // Moving to another payment order reloads the three detail queries, which are tied to the list
    // through this handler and not through a master-detail link.
    Q_OrdensPagamento->AfterScroll = [this](db::TDataSet&) { AbreDetalhesOrdemPagamento(); };
    DS_OrdensPagamento = std::make_unique<db::TDataSource>(Q_OrdensPagamento.get());
    // The left join keeps items that are not yet tied to an invoice; they appear with an empty
    // invoice number. A TIPO other than 'A' that is not null is described as "Saldo".
    qryOPInvoice = Consulta(
        "qryOPInvoice",
        "SELECT I.ID_ORDEM_PAGAMENTO_ITEM, INV.NUMERO_INVOICE, I.TIPO,\n"
        "       CASE WHEN I.TIPO IS NULL THEN NULL WHEN I.TIPO = 'A' THEN 'Adiantamento' ELSE 'Saldo' END DESCRICAO_CLASSE,\n"
        "       I.VALOR_VINCULADO VALOR_VINCULADO_INVOICE\n"
        "  FROM KORVA_FIN.ORDEM_PAGAMENTO_ITEM I\n"
        "  LEFT JOIN KORVA_VEN.INVOICE INV ON INV.ID_INVOICE = I.ID_INVOICE\n"
        " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND I.ID_ORDEM_PAGAMENTO = :ID_ORDEM_PAGAMENTO\n"
        " ORDER BY INV.NUMERO_INVOICE, I.TIPO, I.VALOR_VINCULADO");
    qryOPInvoice->AfterOpen = [](db::TDataSet& d) { Formato(d, {"VALOR_VINCULADO_INVOICE"}, ",0.00"); };
    dsOPInvoice = std::make_unique<db::TDataSource>(qryOPInvoice.get());
    // The contract rows carry no order of their own in this query, so the item is joined to filter
    // by order and payment order. The result covers the whole payment order, not just the invoice
    // focused in the grid beside it.
    qryInvoiceContrato = Consulta(
        "qryInvoiceContrato",
        "SELECT OC.ID_ORDEM_PAGAMENTO_ITEM, C.NUMERO_CONTRATO, OC.VALOR_VINCULADO VALOR_VINCULADO_CONTRATO\n"
        "  FROM KORVA_FIN.ORDEM_PAGAMENTO_CONTRATO OC\n"
        "  JOIN KORVA_FIN.ORDEM_PAGAMENTO_ITEM I ON I.ID_ORDEM_PAGAMENTO_ITEM = OC.ID_ORDEM_PAGAMENTO_ITEM\n"
        "  LEFT JOIN KORVA_FIN.CONTRATO_CAMBIO C ON C.ID_CONTRATO_CAMBIO = OC.ID_CONTRATO_CAMBIO\n"
        " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND I.ID_ORDEM_PAGAMENTO = :ID_ORDEM_PAGAMENTO\n"
        " ORDER BY OC.ID_ORDEM_PAGAMENTO_ITEM, C.NUMERO_CONTRATO");
    qryInvoiceContrato->AfterOpen = [](db::TDataSet& d) { Formato(d, {"VALOR_VINCULADO_CONTRATO"}, ",0.00"); };
    dsInvoiceContrato = std::make_unique<db::TDataSource>(qryInvoiceContrato.get());
    // The inner join to MOVIMENTO_BANCARIO drops movements without a bank movement, while a
    // missing account, history or kind just leaves its column empty.
    qryMovimentacaoFinanceira = Consulta(
        "qryMovimentacaoFinanceira",
        std::string("SELECT PM.ID_ORDEM_PAGAMENTO, HB.DESCRICAO HISTORICO, ") + SqlTipoMovimento +
            " TIPO, PM.DATA,\n"
            "       CASE WHEN CC.NUMERO_CONTA IS NULL THEN NULL ELSE CC.NUMERO_CONTA || '-' || NVL(CC.DIGITO_CONTA, '0') END\n"
            "         CONTA, PM.VALOR\n"
            "  FROM KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO PM\n"
            "  JOIN KORVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO = PM.SEQUENCIAL_MOVIMENTO\n"
            "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
            "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO_BANCARIO = PM.CODIGO_HISTORICO\n"
            "  LEFT JOIN KORVA_FIN.ESPECIE_MOVIMENTO EM ON EM.CODIGO_ESPECIE_MOVIMENTO = HB.CODIGO_ESPECIE_MOVIMENTO\n"
            " WHERE PM.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND PM.ID_ORDEM_PAGAMENTO = :ID_ORDEM_PAGAMENTO\n"
            " ORDER BY PM.ID_ORDEM_PAGAMENTO, HB.DESCRICAO, EM.TIPO");
    qryMovimentacaoFinanceira->AfterOpen = [](db::TDataSet& d) { Formato(d, {"VALOR"}, ",0.00"); };
    dsMovimentacaoFinanceira = std::make_unique<db::TDataSource>(qryMovimentacaoFinanceira.get());
    // Adds up the order's movements by history and kind across its payment orders. It has no
    // ID_ORDEM_PAGAMENTO parameter, which is why AbreResumo opens it and a move in the payment
    // order list does not reload it. Grouping uses the raw EM.TIPO, so two unnamed kinds stay
    // separate rows even though both show a null TIPO.
    qryResumoFinanceiroHistorico = Consulta(
        "qryResumoFinanceiroHistorico",
        std::string("SELECT HB.DESCRICAO HISTORICO, ") + SqlTipoMovimento +
            " TIPO, SUM(PM.VALOR) VALOR\n"
            "  FROM KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO PM\n"
            "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO HB ON HB.CODIGO_HISTORICO_BANCARIO = PM.CODIGO_HISTORICO\n"
            "  LEFT JOIN KORVA_FIN.ESPECIE_MOVIMENTO EM ON EM.CODIGO_ESPECIE_MOVIMENTO = HB.CODIGO_ESPECIE_MOVIMENTO\n"
            " WHERE PM.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
            " GROUP BY HB.DESCRICAO, EM.TIPO\n"
            " ORDER BY HB.DESCRICAO, EM.TIPO");
    qryResumoFinanceiroHistorico->AfterOpen = [](db::TDataSet& d) { Formato(d, {"VALOR"}, ",0.00"); };
    dsResumoFinanceiroHistorico = std::make_unique<db::TDataSource>(qryResumoFinanceiroHistorico.get());
}

// The grids are created on the editor form but point at data sources that are freed with this
// object, so they are detached first. The pointers are dereferenced here, which means this object
// has to go while the form's controls still exist. The null check covers the case where Monta
// never ran.
TAbaFinanceiroOrdemVenda::~TAbaFinanceiroOrdemVenda() {
    for (ui::TcxGridDBTableView* g : {DTVContratoCambio, DTVTitulosPagarJurosContrato, DTVOrdensPagamento, DTVOPInvoice,
                                      DTVInvoiceContrato, DTVMovimentacaoFinanceira, DTVResumoFinanceiroHistorico})
        if (g) g->SetDataSource(nullptr);
}

// Creates the controls of both pages on the editor form and stores pointers to those that later
// calls change or detach. It opens no query itself. Control names are passed to CreateControl
// together with the form, so a new control needs a name not used elsewhere in the editor.
void TAbaFinanceiroOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Financeiro, ui::TWinControl& Ordens) {
    // Returns the address of the created view, not of its group box; code that needs the box
    // reaches it through Parent().
    auto grade = [&](ui::TWinControl& pai, const char* grupo, const char* titulo, const char* nome, db::TDataSource* ds) {
        auto& g = ui::CreateControl<ui::TGroupBox>(Editor, grupo, &pai);
        g.SetCaption(titulo);
        auto& v = ui::CreateControl<ui::TcxGridDBTableView>(Editor, nome, &g);
        v.SetReadOnly(true);
        v.SetDataSource(ds);
        return &v;
    };
    // Returns the label so that the ones whose text changes later can be kept; the fixed ones
    // ignore the result.
    auto rotulo = [&](ui::TWinControl* pai, const char* nome, const std::string& texto) {
        auto& l = ui::CreateControl<ui::TLabel>(Editor, nome, pai);
        l.SetCaption(texto);
        return &l;
    };
    // These texts follow the current row of their data source, so they need no refresh code after
    // a reopen.
    auto valor = [&](ui::TWinControl* pai, const char* nome, db::TDataSource* ds, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(Editor, nome, pai);
        t.SetDataSource(ds);
        t.SetDataField(campo);
    };

    DTVContratoCambio = grade(Financeiro, "gbContratoCambio", " Contratos de Câmbio Vinculados ", "DTVContratoCambio",
                              DS_ContratoCambio.get());
    ui::TcxGridDBTableView& c = *DTVContratoCambio;
    c.AddColumn("NUMERO_INVOICE", "Invoice", 80);
    c.AddColumn("NOME_BANCO", "Banco", 150);
    c.AddColumn("NUMERO_CONTRATO", "Contrato Câmbio", 100);
    c.AddColumn("DATA_MOVIMENTO", "Data Vinculação", 90);
    c.AddColumn("VALOR", "Valor", 90);
    // The flag arrives as a value, so the check column has to be told which one means ticked: 1 is
    // checked, 0 is unchecked.
    ui::TColumn& adto = c.AddColumn("ADIANTAMENTO", "Adiantamento", 80);
    adto.Kind = ui::TColumnKind::ckCheck;
    adto.ValueChecked = "1";
    adto.ValueUnchecked = "0";
    c.AddColumn("DATA_LIQUIDACAO", "Data Liquidação", 90);
    c.AddColumn("VALOR_LIQUIDACAO_MOV", "Valor Liquidação", 90);
    c.AddColumn("VALOR_ORIGINAL", "Valor Original (R$)", 100);
    c.AddColumn("VALOR_LIQUIDACAO_MOEDA", "Valor Liquidação (R$)", 100);
    c.AddColumn("VARIACAO_CAMBIO", "Variação Cambio", 90);
    c.ShowFooter = true;
    c.FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"}, {"VALOR_REAIS", ui::TcxSummaryKind::skSum, ",0.00"}};
    // The box that grade made around the grid; the totals are placed in it beside the contracts.
    ui::TWinControl* contratos = c.Parent();
    rotulo(contratos, "lblTotalVinculado", "Total Vinculado");
    valor(contratos, "txtTotalVinculado", DS_ContratoCambio.get(), "VALOR_TOTAL_APLICADO");
    rotulo(contratos, "lblSaldoContrato", "Saldo");
    // Not bound to a field, because the balance also depends on the invoice total, which is
    // outside the contract query. AbreFinanceiro computes and writes it.
    lbSaldoAplicacaoContrato = rotulo(contratos, "lbSaldoAplicacaoContrato", "0,00");

    auto& resumo = ui::CreateControl<ui::TGroupBox>(Editor, "gbResumoFinanceiro", &Financeiro);
    resumo.SetCaption("Resumo Financeiro");
    rotulo(&resumo, "lblPrevisto", "PREVISTO");
    rotulo(&resumo, "lblRecebido", "RECEBIDO");
    // The first three entries are the expected amounts, the last two the received ones. Some
    // captions repeat, so the label names are derived from the text controls' names, as in
    // "lbl_txtAdtoPrevisto" and "lbl_txtAdtoRecebido".
    for (auto [nome, caption, campo] :
         {std::tuple{"txtEstimadoPrevisto", "Valor Estimado ", "VALOR_ESTIMADO_PREVISTO"},
          std::tuple{"txtAdtoPrevisto", "Adiantamento ", "VALOR_ADTO_PREVISTO"},
          std::tuple{"txtSaldoPrevisto", "Saldo ", "VALOR_SALDO_PREVISTO"},
          std::tuple{"txtAdtoRecebido", "Adiantamento ", "VALOR_ADTO_RECEBIDO"},
          std::tuple{"txtSaldoRecebido", "Saldo ", "VALOR_SALDO_RECEBIDO"}}) {
        rotulo(&resumo, (std::string("lbl_") + nome).c_str(), caption);
        valor(&resumo, nome, DS_ResumoFinanceiro.get(), campo);
    }

    gbDescontos = &ui::CreateControl<ui::TGroupBox>(Editor, "gbDescontos", &Financeiro);
    gbDescontos->SetCaption(" Descontos ");
    AbaDesconto = std::make_unique<TAbaDescontoOrdemVenda>();
    // Set before the discount page builds its controls. The lambda forwards to this object's Ordem
    // at the moment of the call, so the page reads the order's fields as they are then and not as
    // they were when the page was built.
    AbaDesconto->Ordem = [this](const char* campo) { return Ordem(campo); };
    AbaDesconto->Monta(Editor, *gbDescontos);

    DTVTitulosPagarJurosContrato = grade(Financeiro, "gbTitulosPagarJurosContrato", " Títulos a Pagar - Juros de Contrato ",
                                         "DTVTitulosPagarJurosContrato", DS_TitulosPagarJurosContrato.get());
    ui::TcxGridDBTableView& t = *DTVTitulosPagarJurosContrato;
    // Just the first entry names std::pair; the bare braces after it take their type from it, so
    // keep a typed entry at the head when reordering the columns.
    for (auto [campo, titulo] : {std::pair{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"ESPECIE", "Espécie"},
                                 {"NUMERO_TITULO", "Título"}, {"CODIGO_FORNECEDOR", "Fornecedor"},
                                 {"FAVORECIDO", "Favorecido"}, {"CODIGO_EMPRESA", "Empresa"}, {"MOEDA", "Moeda"},
                                 {"VALOR", "Valor"}, {"VALOR_ABERTO", "Valor Aberto (R$)"},
                                 {"VALOR_LIQUIDADO", "Valor Liquidado (R$)"}})
        t.AddColumn(campo, titulo, 90);
    t.ShowFooter = true;
    t.FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"VALOR_ABERTO", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"VALOR_LIQUIDADO", ui::TcxSummaryKind::skSum, ",0.00"}};

    DTVOrdensPagamento = grade(Ordens, "gbOrdensPagamento", " Ordem Pagamento ", "DTVOrdensPagamento", DS_OrdensPagamento.get());
    ui::TcxGridDBTableView& o = *DTVOrdensPagamento;
    for (auto [campo, titulo] : {std::pair{"DATA", "Data"}, {"NUMERO_ORDEM_PAGAMENTO", "Número"},
                                 {"CODIGO_BANCO", "Banco Recebedor"}, {"DESCRICAO_BANCO", "Nome"},
                                 {"NUMERO_CONTA", "Conta Corrente"}, {"DESCRICAO_MOEDA", "Moeda"}, {"VALOR", "Valor"}})
        o.AddColumn(campo, titulo, 90);
    o.ShowFooter = true;
    o.FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"}};
    // Clicking the row that is already current moves no cursor and so fires no AfterScroll; this
    // handler lets such a click reload the details. A click on another row may load them twice,
    // which gives the same result.
    o.OnCellClick = [this](ui::TColumn&) { AbreDetalhesOrdemPagamento(); };
    DTVOPInvoice = grade(Ordens, "gbOPInvoice", " Invoices ", "DTVOPInvoice", dsOPInvoice.get());
    DTVOPInvoice->AddColumn("NUMERO_INVOICE", "Invoice", 90);
    DTVOPInvoice->AddColumn("DESCRICAO_CLASSE", "Classe", 90);
    DTVOPInvoice->AddColumn("VALOR_VINCULADO_INVOICE", "Valor Vinculado", 100);
    DTVOPInvoice->ShowFooter = true;
    DTVOPInvoice->FooterSummaryItems = {{"VALOR_VINCULADO_INVOICE", ui::TcxSummaryKind::skSum, ",0.00"}};
    DTVInvoiceContrato = grade(Ordens, "gbInvoiceContrato", "", "DTVInvoiceContrato", dsInvoiceContrato.get());
    DTVInvoiceContrato->AddColumn("NUMERO_CONTRATO", "Número Contrato Câmbio", 120);
    DTVInvoiceContrato->AddColumn("VALOR_VINCULADO_CONTRATO", "Valor Vinculado", 100);
    DTVInvoiceContrato->ShowFooter = true;
    DTVInvoiceContrato->FooterSummaryItems = {{"VALOR_VINCULADO_CONTRATO", ui::TcxSummaryKind::skSum, ",0.00"}};
    DTVMovimentacaoFinanceira = grade(Ordens, "gbMovimentacaoFinanceira", " Movimentações Financeiras",
                                      "DTVMovimentacaoFinanceira", dsMovimentacaoFinanceira.get());
    for (auto [campo, titulo] : {std::pair{"HISTORICO", "Histórico"}, {"TIPO", "Tipo"}, {"DATA", "Data"},
                                 {"CONTA", "Conta"}, {"VALOR", "Valor"}})
        DTVMovimentacaoFinanceira->AddColumn(campo, titulo, 90);

    // The summary sits in its own panel so that MostraControleFinanceiro can show or hide the
    // whole block with one call.
    pnlResumoFinanceiroOP = &ui::CreateControl<ui::TPanel>(Editor, "pnlResumoFinanceiroOP", &Ordens);
    auto& r = ui::CreateControl<ui::TGroupBox>(Editor, "gbResumoFinanceiroOP", pnlResumoFinanceiroOP);
    r.SetCaption(" Resumo Financeiro ");
    // The empty parentheses in these captions are placeholders; AbreOrdensPagamento rewrites the
    // full text with the currency sign.
    lblAdiantamentos = rotulo(&r, "lblAdiantamentos", "Adiantamentos ()");
    valor(&r, "txtAdtoRecebidoOP", DS_ResumoFinanceiro.get(), "VALOR_ADTO_RECEBIDO");
    lblSaldoBalance = rotulo(&r, "lblSaldoBalance", "Saldo (Balance) ()");
    valor(&r, "txtSldRecebidoOP", DS_ResumoFinanceiro.get(), "VALOR_SLD_RECEBIDO");
    lblMovDebito = rotulo(&r, "lblMovDebito", "Movimentações Débito ()");
    valor(&r, "txtMovDebito", DS_ResumoFinanceiro.get(), "VALOR_MOV_DEBITO");
    lblMovCredito = rotulo(&r, "lblMovCredito", "Movimentações Crédito ()");
    valor(&r, "txtMovCredito", DS_ResumoFinanceiro.get(), "VALOR_MOV_CREDITO");
    lblTotalLiquido = rotulo(&r, "lblTotalLiquido", "Total Líquido ()");
    // Uses the total based on received money, not VALOR_TOTAL_LIQUIDO, which is based on the
    // estimated value of the items.
    valor(&r, "txtTotalLiquidoOP", DS_ResumoFinanceiro.get(), "VALOR_TOTAL_LIQUIDO_OP");
    // Created without grade because it goes inside the summary box already made, next to the
    // amounts, instead of in a box of its own. Read-only mode and the data source are therefore
    // set by hand.
    DTVResumoFinanceiroHistorico = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVResumoFinanceiroHistorico", &r);
    DTVResumoFinanceiroHistorico->SetReadOnly(true);
    DTVResumoFinanceiroHistorico->AddColumn("HISTORICO", "Histórico", 150);
    DTVResumoFinanceiroHistorico->AddColumn("TIPO", "Tipo", 50);
    DTVResumoFinanceiroHistorico->AddColumn("VALOR", "Valor", 100);
    DTVResumoFinanceiroHistorico->SetDataSource(dsResumoFinanceiroHistorico.get());
}

// Changes visibility and nothing else: the summary queries are still opened when the panel is
// hidden, so switching it on later needs no reload. The account column is looked up by field name,
// and a negative index, meaning it is not there, is passed over.
void TAbaFinanceiroOrdemVenda::MostraControleFinanceiro(bool ativo) {
    const int conta = DTVOrdensPagamento->FindColumn("NUMERO_CONTA");
    if (conta >= 0) DTVOrdensPagamento->Columns(conta).Visible = ativo;
    pnlResumoFinanceiroOP->SetVisible(ativo);
}

// Reopens the two queries that depend on the order alone. It stores the id itself, so it can be
// called without AbreOrdensPagamento to refresh the amounts. Each query is closed before its
// parameter changes, since an open result would still show the former order.
void TAbaFinanceiroOrdemVenda::AbreResumo(double IdOrdemVenda) {
    idOrdem_ = IdOrdemVenda;
    for (db::TQuery* q : {Q_ResumoFinanceiro.get(), qryResumoFinanceiroHistorico.get()}) {
        q->Close();
        q->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
        q->Open();
    }
}

// Loads the first page: discounts, contracts, summary and interest titles, then the contract
// balance. The balance comes last because it reads the contract query just opened. The history
// summary is not reloaded here; that is left to AbreResumo.
void TAbaFinanceiroOrdemVenda::AbreFinanceiro(double IdOrdemVenda) {
    idOrdem_ = IdOrdemVenda;
    AbaDesconto->Abre(IdOrdemVenda);
    for (db::TQuery* q : {Q_ContratoCambio.get(), Q_ResumoFinanceiro.get(), Q_TitulosPagarJurosContrato.get()}) {
        q->Close();
        q->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
        q->Open();
    }
    // what the order's invoices sold less what the contracts already hold
    int64_t venda = 0;
    // The guard covers the invoice total alone; errors from the queries above still reach the
    // caller. A null or empty total also counts as 0. Amounts are turned into whole cents so that
    // the later subtraction is exact.
    try {
        const Variant total = TotalVendaInvoices();
        venda = total.IsNullOrEmpty() ? 0 : rtl::AmountToCents(total.AsFloat());
    } catch (const std::exception&) {
        venda = 0;  // an unreadable footer counts as nothing sold
    }
    // The query repeats the order's total on each row, so whichever row is current will do and no
    // loop is needed.
    const db::TField& aplicado = Q_ContratoCambio->FieldByName("VALOR_TOTAL_APLICADO");
    // Without contract movements there is no row to read, and the applied amount is 0.
    const int64_t vinculado =
        Q_ContratoCambio->IsEmpty() || aplicado.IsNull() ? 0 : rtl::AmountToCents(aplicado.AsFloat());
    // Example: 1500.00 sold is 150000 cents and 1200.50 applied is 120050, leaving 29950, shown as
    // 299.50 in the locale's separators. The result is not cut off at zero: 1000.00 sold against
    // 1200.00 applied shows -200.00.
    lbSaldoAplicacaoContrato->SetCaption(rtl::FormatFloat(",0.00", static_cast<double>(venda - vinculado) / 100.0));
}

// Loads the second page. idOrdem_ is stored before the list is opened because the AfterScroll
// handler can run during that opening and passes idOrdem_ to the detail queries; set later, it
// would load them for the previous order.
void TAbaFinanceiroOrdemVenda::AbreOrdensPagamento(double IdOrdemVenda) {
    idOrdem_ = IdOrdemVenda;
    Q_OrdensPagamento->Close();
    Q_OrdensPagamento->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    Q_OrdensPagamento->Open();
    AbreResumo(IdOrdemVenda);
    // The sign comes from the row that is current after opening and is not updated when the cursor
    // moves. With no payment orders the captions end in "()".
    const std::string cifra =
        Q_OrdensPagamento->IsEmpty() ? std::string() : Q_OrdensPagamento->FieldByName("CIFRA").AsString();
    lblAdiantamentos->SetCaption("Adiantamentos (" + cifra + ")");
    lblSaldoBalance->SetCaption("Saldo (Balance) (" + cifra + ")");
    lblMovDebito->SetCaption("Movimentações Débito (" + cifra + ")");
    lblMovCredito->SetCaption("Movimentações Crédito (" + cifra + ")");
    lblTotalLiquido->SetCaption("Total Líquido (" + cifra + ")");
    // Called explicitly so that the details are also refreshed when the opening fired no scroll,
    // as can happen with an empty list.
    AbreDetalhesOrdemPagamento();
}

// Reloads items, contracts and movements for the current payment order of the order in idOrdem_.
// It is reached from AfterScroll, from a cell click and from AbreOrdensPagamento, so it has to
// cope with a list that is closed or empty.
void TAbaFinanceiroOrdemVenda::AbreDetalhesOrdemPagamento() {
    // Active is tested first, so a closed list is not asked for its rows. With no current row the
    // id is null, and as a comparison with null is never true in SQL, the details reopen empty
    // instead of keeping the rows shown before.
    const Variant op = Q_OrdensPagamento->Active() && !Q_OrdensPagamento->IsEmpty()
                           ? Q_OrdensPagamento->FieldByName("ID_ORDEM_PAGAMENTO").AsVariant()
                           : Variant::Null();
    // The three queries must go on declaring both parameters. The order id is needed besides the
    // payment order because one payment order can hold items or movements of several orders.
    for (db::TQuery* q : {qryOPInvoice.get(), qryInvoiceContrato.get(), qryMovimentacaoFinanceira.get()}) {
        q->Close();
        q->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(idOrdem_));
        q->ParamByName("ID_ORDEM_PAGAMENTO").SetValue(op);
        q->Open();
    }
}
