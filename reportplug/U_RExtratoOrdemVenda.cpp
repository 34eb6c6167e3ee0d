#include "reportplug/U_RExtratoOrdemVenda.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_RExtratoOrdemVenda* F_RExtratoOrdemVenda = nullptr;

namespace {

// ---- the statement's SQL: each set is written once and shared by the
// section that lists it and the total that sums it.

// The order's containers, by the sales order their notes carry.
const char* const PedidosDaOrdem =
    "SELECT CT.SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER CT\n"
    "  JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = CT.ID_INVOICE\n"
    " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA";

// The order's shipped notes, each once however many containers reach it.
const std::string NotasEmbarcadas =
    std::string("NS.SITUACAO = 'I' AND NS.SEQUENCIAL_PEDIDO IN (") + PedidosDaOrdem + ")";

// The order's received purchases: purchase order, item, delivery, entry note
// and its items of the same material.
const char* const ComprasRecebidas =
    "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
    "  JOIN KORVA_MAT.ITEM_COMPRA IC ON IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "   AND IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
    "  JOIN KORVA_MAT.ORDEM_COMPRA_ENTREGUE OCE ON OCE.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "   AND OCE.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = OCE.SEQUENCIAL_NOTA_ENTRADA\n"
    "  JOIN KORVA_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND IE.CODIGO_MATERIAL = IC.CODIGO_MATERIAL\n"
    " WHERE OC.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n";

// Payment-order movements of a kind ('D' expenses, 'C' credits), each in
// the national currency and with its account's description.
std::string Movimentos(const std::string& rotulo, char tipo) {
    return "SELECT '" + rotulo +
           "' TIPO, KORVA_FIN.VALOR_INDICE(OP.CODIGO_INDICE, OPM.DATA) * OPM.VALOR VALOR,\n"
           "       INITCAP(CC.DESCRICAO) DESCRICAO\n"
           "  FROM KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO OPM\n"
           "  JOIN KORVA_FIN.ORDEM_PAGAMENTO OP ON OP.ID_ORDEM_PAGAMENTO = OPM.ID_ORDEM_PAGAMENTO\n"
           "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = OPM.CODIGO_CONTA_CONTABIL\n"
           "  JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = OPM.CODIGO_HISTORICO\n"
           "  JOIN KORVA_FIN.ESPECIE_MOVIMENTO EM ON EM.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
           " WHERE OPM.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND EM.TIPO = '" +
           std::string(1, tipo) + "'\n";
}

// Entry-note costs apportioned to the order's invoices, by account.
const char* const CustosRateados =
    "SELECT 'Despesas' TIPO,\n"
    "       NVL(KORVA_VEN.PKG_INVOICE.RATEIO_DESPESAS_INVOICE(N.ID_INVOICE, CC.CODIGO_CONTA_CONTABIL,\n"
    "           NE.SEQUENCIAL_NOTA_ENTRADA), 0) VALOR,\n"
    "       INITCAP(CC.DESCRICAO) DESCRICAO\n"
    "  FROM KORVA_VEN.INVOICE IV\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA_INVOICE N ON N.ID_INVOICE = IV.ID_INVOICE\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA_CUSTO NEC ON NEC.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
    "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = NEC.CODIGO_CONTA_CONTABIL\n"
    " WHERE IV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n";

const std::string Despesas = Movimentos("Despesas", 'D') + " UNION ALL\n" + CustosRateados;
const std::string Creditos = Movimentos("Créditos", 'C');

// A section's rows: one per account, the amounts added.
std::string PorConta(const std::string& movimentos) {
    return "/*PRG# 8123*/ SELECT TIPO, DESCRICAO, SUM(VALOR) VALOR FROM (\n" + movimentos +
           ") GROUP BY TIPO, DESCRICAO ORDER BY TIPO DESC, DESCRICAO";
}

std::string Soma(const std::string& movimentos) { return "NVL((SELECT SUM(VALOR) FROM (\n" + movimentos + ")), 0)"; }

const char* const SqlEmpresa =
    "/*PRG# 8123*/ SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL,\n"
    "       UF, CIDADE || ' - ' || UF CIDADE, RAZAO_SOCIAL NOME_EMPRESA\n"
    "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY 2";

// The contract interest: payable titles paid by financial compensation ('CD')
// against the receipts of the order's containers, each title counted once.
const std::string JurosContrato = std::string(
    "NVL((SELECT SUM(VALOR) FROM (SELECT DISTINCT TP.SEQUENCIAL_ESPECIE_TITULO, TP.SEQUENCIAL_TITULO_PAGAR,\n"
    "       TP.NUMERO_TITULO, TP.DATA_EMISSAO, TP.DATA_VENCIMENTO, TP.VALOR, TTP.VALOR_LIQUIDO,\n"
    "       TTP.SEQUENCIAL_TITULO_PAGAR SEQUENCIAL_PAGO, TTP.ID_TRANSACAO_PAGAMENTO\n"
    "  FROM KORVA_VEN.INVOICE IV\n"
    "  JOIN KORVA_VEN.CONTAINER CT ON CT.ID_INVOICE = IV.ID_INVOICE\n"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RTR ON RTR.SEQUENCIAL_PEDIDO = CT.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORVA_FIN.RECEBIMENTO_FATURA RF ON RF.SEQUENCIAL_TITULO_RECEBER = RTR.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORVA_FIN.TRANSACAO_RECEBER_PAGAR TRP ON TRP.SEQUENCIAL_RECEBIMENTO_FATURA = RF.SEQUENCIAL_RECEBIMENTO_FATURA\n"
    "  JOIN KORVA_FIN.TRANSACAO_LIQUIDACAO TL ON TL.ID_TRANSACAO_LIQUIDACAO = TRP.ID_TRANSACAO_LIQUIDACAO\n"
    "  JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA TTB ON TTB.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO\n"
    "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = TTB.CODIGO_TIPO_BAIXA\n"
    "  JOIN KORVA_FIN.TRANSACAO_TITULO_PAGAR TTP ON TTP.ID_TRANSACAO_PAGAMENTO = TRP.ID_TRANSACAO_PAGAMENTO\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = TTP.SEQUENCIAL_TITULO_PAGAR\n"
    " WHERE IV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND TB.TIPO = 'CD')), 0)");

// The summary row; the employee is optional so that an order created by a
// user without an employee row still has its statement.
const std::string SqlRelatorio =
    std::string("/*PRG# 8123*/ SELECT X.*,\n"
    "       (X.DESPESAS + X.FRETE_RODOVIARIO + X.VALOR_JUROS_CONTRATO) - X.CREDITOS TOTAL_DESPESAS_CREDITOS,\n"
    "       X.VALOR_VENDA - X.VALOR_COMPRA - X.VALOR_DEVOLUCAO MARGEM_BRUTA,\n"
    "       (X.VALOR_VENDA - X.VALOR_COMPRA - X.VALOR_DEVOLUCAO)\n"
    "         - ((X.DESPESAS + X.FRETE_RODOVIARIO + X.VALOR_JUROS_CONTRATO) - X.CREDITOS) MARGEM_LIQUIDA\n"
    "  FROM (SELECT OV.ID_ORDEM_VENDA, OV.NUMERO_REFERENCIA_FRIGORIFICO, OV.CODIGO_CLIENTE CODIGO_IMPORTADOR,\n"
    "       C.RAZAO_SOCIAL RAZAO_SOCIAL_IMPORTADOR,\n"
    "       (SELECT LISTAGG(P.DESCRICAO, ', ') WITHIN GROUP (ORDER BY P.DESCRICAO) FROM KORVA_VEN.PORTO P\n"
    "         WHERE P.SEQUENCIAL_PORTO IN (SELECT I.PORTO_DESTINO FROM KORVA_VEN.INVOICE I\n"
    "                                       WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA)) PORTO_DESTINO,\n"
    "       NVL((SELECT SUM(IE.VALOR_TOTAL)\n") +
    ComprasRecebidas +
    "), 0) VALOR_COMPRA,\n"
    "       NVL((SELECT SUM(ISP.PESO) FROM KORVA_VEN.ITEM_SAIDA_PRODUTO ISP\n"
    "              JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
    "              JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ISP.SEQUENCIAL_NOTA_SAIDA\n"
    "             WHERE " +
    NotasEmbarcadas +
    "), 0) PESO_VENDA,\n"
    "       PA.CODIGO_PAIS, PA.NOME DESCRICAO_PAIS,\n"
    "       NVL((SELECT SUM(NS.VALOR_TOTAL) FROM KORVA_MAT.NOTA_SAIDA NS WHERE " +
    NotasEmbarcadas +
    "), 0) VALOR_VENDA,\n"
    "       NVL((SELECT SUM(CT.VALOR_FRETE) FROM KORVA_VEN.CONTAINER CT\n"
    "              JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = CT.ID_INVOICE\n"
    "             WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA), 0) FRETE_RODOVIARIO,\n"
    "       (SELECT LISTAGG(F.SIF, ', ') WITHIN GROUP (ORDER BY F.SIF) FROM KORVA_MAT.FORNECEDOR F\n"
    "         WHERE F.CODIGO_FORNECEDOR IN (SELECT OC.CODIGO_FORNECEDOR FROM KORVA_MAT.ORDEM_COMPRA OC\n"
    "                WHERE OC.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND EXISTS (SELECT 1\n"
    "                  FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OCE WHERE OCE.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "                   AND OCE.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA))) ORIGEM,\n"
    "       NVL((SELECT SUM(ROUND(CASE WHEN UPPER(NVL(BOI.CODIGO_UNIDADE_MEDIDA, 'KG')) = 'KG' THEN BOI.PESO\n"
    "                                  ELSE BOI.QUANTIDADE END * BOI.VALOR_UNITARIO, 2))\n"
    "              FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BOI\n"
    "              JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV BO\n"
    "                ON BO.ID_BOLETIM_OCORRENCIA_DEV = BOI.ID_BOLETIM_OCORRENCIA_DEV\n"
    "             WHERE BO.SEQUENCIAL_PEDIDO IN (" +
    PedidosDaOrdem +
    ")), 0) VALOR_DEVOLUCAO,\n"
    "       FU.CODIGO_FUNCIONARIO CODIGO_RESPONSAVEL, FU.NOME NOME_RESPONSAVEL,\n"
    "       (SELECT LISTAGG(NOTA_SAIDA, ', ') WITHIN GROUP (ORDER BY NOTA_SAIDA) FROM (SELECT DISTINCT NS.NOTA_SAIDA\n"
    "          FROM KORVA_MAT.NOTA_SAIDA NS WHERE " +
    NotasEmbarcadas +
    ")) NOTAS_SAIDA,\n"
    "       CASE WHEN OV.DATA_CONCLUSAO_EXPEDICAO IS NOT NULL THEN 'F' ELSE 'A' END SITUACAO,\n"
    "       OV.CODIGO_AGENTE CODIGO_VENDEDOR, R.RAZAO_SOCIAL RAZAO_SOCIAL_VENDEDOR,\n"
    "       (SELECT MIN(I.DATA_EXPECTATIVA_CHEGADA) FROM KORVA_VEN.INVOICE I\n"
    "         WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA) ETA,\n"
    "       " +
    Soma(Despesas) + " DESPESAS,\n       " + Soma(Creditos) + " CREDITOS,\n       " + JurosContrato +
    " VALOR_JUROS_CONTRATO\n"
    "  FROM KORVA_VEN.ORDEM_VENDA OV\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = OV.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = OV.CODIGO_AGENTE\n"
    "  LEFT JOIN KORVA_FIS.PAIS PA ON PA.ID_PAIS = OV.PAIS_DESTINO\n"
    "  LEFT JOIN KORVA_RH.FUNCIONARIO FU ON FU.USERNAME = OV.USUARIO_CRIACAO\n"
    " WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA) X";

// Items of unit type 'P' are in kilograms: listed in tons, priced per ton. A
// line of quantity 0 leaves its unit value empty rather than failing the
// whole statement.
const char* const SqlProdutos =
    "/*PRG# 8123*/ SELECT P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       CASE WHEN OI.TIPO_UNIDADE = 'P' THEN OI.QUANTIDADE / 1000 ELSE OI.QUANTIDADE END QUANTIDADE,\n"
    "       CASE WHEN OI.TIPO_UNIDADE = 'P' THEN 'TON' ELSE 'UN' END UNIDADE_MEDIDA,\n"
    "       OI.QUANTIDADE * OI.VALOR_UNITARIO VALOR_TOTAL,\n"
    "       (OI.QUANTIDADE * OI.VALOR_UNITARIO)\n"
    "         / NULLIF(CASE WHEN OI.TIPO_UNIDADE = 'P' THEN OI.QUANTIDADE / 1000 ELSE OI.QUANTIDADE END, 0) VALOR_UNITARIO\n"
    "  FROM KORVA_VEN.ORDEM_VENDA_ITEM OI\n"
    "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = OI.SEQUENCIAL_PRODUTO\n"
    " WHERE OI.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY P.DESCRICAO";

const char* const SqlFaturas =
    "/*PRG# 8123*/ SELECT I.NUMERO_INVOICE, NS.NOTA_SAIDA, NS.DATA_EMISSAO, NS.VALOR_TOTAL\n"
    "  FROM KORVA_VEN.INVOICE I\n"
    "  JOIN KORVA_VEN.CONTAINER C ON C.ID_INVOICE = I.ID_INVOICE\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    " WHERE NS.SITUACAO = 'I' AND I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY NS.DATA_EMISSAO";

const std::string SqlComprasEfetuadas = std::string(
    "/*PRG# 8123*/ SELECT NE.NUMERO_NOTA NOTA_ENTRADA, NE.DATA_ENTRADA, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
    "       SUM(CASE WHEN IE.CODIGO_UNIDADE_MEDIDA = 'KG' THEN IE.QUANTIDADE\n"
    "                ELSE IE.QUANTIDADE * M.PESO_LIQUIDO END) PESO,\n"
    "       SUM(IE.VALOR_TOTAL) VALOR_TOTAL\n"
    "  FROM (SELECT IE.*, NE.CODIGO_FORNECEDOR, NE.NUMERO_NOTA, NE.DATA_ENTRADA\n") +
    ComprasRecebidas +
    ") IE\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA\n"
    "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL\n"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
    " GROUP BY NE.NUMERO_NOTA, NE.DATA_ENTRADA, F.RAZAO_SOCIAL";

const char* const SqlOrdensCompra =
    "/*PRG# 8123*/ SELECT OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA, OC.DATA_EMISSAO,\n"
    "       FP.DESCRICAO CODIGO_FORMA_PAGAMENTO, F.SIF, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,\n"
    "       SUM(CASE WHEN IC.CODIGO_UNIDADE_MEDIDA = 'KG' THEN IC.QUANTIDADE\n"
    "                ELSE IC.QUANTIDADE * M.PESO_LIQUIDO END) PESO,\n"
    "       SUM(IC.VALOR_TOTAL) VALOR_TOTAL_ITEM\n"
    "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
    "  JOIN KORVA_MAT.ITEM_COMPRA IC ON IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
    "   AND IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
    "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IC.CODIGO_MATERIAL\n"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = OC.CODIGO_FORMA_PAGAMENTO\n"
    " WHERE OC.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " GROUP BY OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA, OC.DATA_EMISSAO, FP.DESCRICAO, F.SIF, F.RAZAO_SOCIAL,\n"
    "          OC.VALOR_TOTAL";

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// ---- the layout, in millimetres of the printable area

constexpr double LarguraUtil = 197.3;
const char* const Valor = "#,0.00;-#,0.00";

print::TFont Fonte(double pontos, bool negrito = false, bool italico = false) {
    print::TFont f;
    f.Size = pontos;
    f.Bold = negrito;
    f.Italic = italico;
    return f;
}

print::TLabel& Rotulo(print::TBand& banda, const std::string& texto, double left, double top, double pontos,
                      bool negrito = false, bool italico = false) {
    auto& l = banda.Add<print::TLabel>();
    l.Caption = texto;
    l.Left = left;
    l.Top = top;
    l.Width = 0;
    l.Height = 4;
    l.Font = Fonte(pontos, negrito, italico);
    return l;
}

print::TDBText& Campo(print::TBand& banda, print::TDataPipeline* pipeline, const std::string& campo, double left,
                      double top, double largura, double pontos = 8, const std::string& formato = "") {
    auto& t = banda.Add<print::TDBText>();
    t.DataField = campo;
    t.DataPipeline = pipeline;
    t.Left = left;
    t.Top = top;
    t.Width = largura;
    t.Height = 4;
    t.Font = Fonte(pontos);
    t.DisplayFormat = formato;
    return t;
}

// An amount right-aligned so that it ends at fim.
print::TDBText& Montante(print::TBand& banda, print::TDataPipeline* pipeline, const std::string& campo, double fim,
                         double top, const std::string& formato = Valor) {
    auto& t = Campo(banda, pipeline, campo, fim - 35, top, 35, 8, formato);
    t.Alignment = print::TAlignment::Right;
    return t;
}

print::TLine& Linha(print::TBand& banda, double top, double peso = 0.2) {
    auto& l = banda.Add<print::TLine>();
    l.Left = 0;
    l.Top = top;
    l.Width = LarguraUtil;
    l.Height = 0;
    l.Weight = peso;
    return l;
}

print::TShape& Faixa(print::TBand& banda, double top, double altura) {
    auto& s = banda.Add<print::TShape>();
    s.Left = 0;
    s.Top = top;
    s.Width = LarguraUtil;
    s.Height = altura;
    s.Filled = true;
    s.Brush = print::clSilver;
    s.PenWidth = 0;
    return s;
}

struct Coluna {
    const char* titulo;
    const char* campo;
    double posicao;  // left, or the right end of an amount
    double largura;  // 0: an amount ending at posicao
    const char* formato = "";
};

// A list section: title band with lines, title and column headings, one
// detail line a row.
print::TSubReport& Secao(print::TBand& detalhe, const char* nome, double top, const std::string& titulo,
                         double tituloLeft, print::TDataPipeline* pipeline, const std::vector<Coluna>& colunas) {
    auto& sub = detalhe.Add<print::TSubReport>(nome);
    sub.Top = top;
    sub.Width = LarguraUtil;
    sub.Height = 6.1;
    print::TReport& r = sub.Report();
    r.DataPipeline = pipeline;
    r.Title.Height = 12.4;
    Linha(r.Title, 0);
    auto& t = Rotulo(r.Title, titulo, tituloLeft, 0.8, 8, true);
    if (tituloLeft < 0) {
        t.Left = 0;
        t.Width = LarguraUtil;
        t.Alignment = print::TAlignment::Center;
    }
    Linha(r.Title, 5.0);
    r.Detail.Height = 4.0;
    for (const Coluna& c : colunas) {
        if (c.largura > 0) {
            Rotulo(r.Title, c.titulo, c.posicao, 7.9, 8, false, true);
            Campo(r.Detail, nullptr, c.campo, c.posicao, 0, c.largura, 8, c.formato);
        } else {
            auto& h = Rotulo(r.Title, c.titulo, c.posicao - 35, 7.9, 8, false, true);
            h.Width = 35;
            h.Alignment = print::TAlignment::Right;
            Montante(r.Detail, nullptr, c.campo, c.posicao, 0, *c.formato ? c.formato : Valor);
        }
    }
    return sub;
}

// Despesas and Créditos: rows in three columns across the page.
print::TSubReport& SecaoEmColunas(print::TRegion& regiao, const char* nome, const std::string& titulo,
                                  print::TDataPipeline* pipeline) {
    auto& sub = regiao.Add<print::TSubReport>(nome);
    sub.Width = LarguraUtil;
    sub.Height = 6.1;
    print::TReport& r = sub.Report();
    r.DataPipeline = pipeline;
    r.Title.Height = 7.1;
    auto& t = Rotulo(r.Title, titulo, 0, 0.8, 8, true);
    t.Width = LarguraUtil;
    t.Alignment = print::TAlignment::Center;
    Linha(r.Title, 5.6);
    r.Columns = 3;
    r.ColumnWidth = 65.8;
    r.Detail.Height = 4.8;
    Campo(r.Detail, nullptr, "DESCRICAO", 0, 0.4, 37.3);
    Montante(r.Detail, nullptr, "VALOR", 57.4, 0.4);
    r.Summary.Height = 1.5;
    Linha(r.Summary, 0.5);
    return sub;
}

}  // namespace

TF_RExtratoOrdemVenda::TF_RExtratoOrdemVenda() {
    SetCaption("VEN123 - Relatório Extrado Ordem de Venda");
    SetBounds(0, 0, 532, 154);  // the client area

    Q_Empresa = Consulta("Q_Empresa", SqlEmpresa);
    Q_Relatorio = Consulta("Q_Relatorio", SqlRelatorio);
    Q_Produtos = Consulta("Q_Produtos", SqlProdutos);
    Q_Faturas = Consulta("Q_Faturas", SqlFaturas);
    Q_ComprasEfetuadas = Consulta("Q_ComprasEfetuadas", SqlComprasEfetuadas);
    Q_OrdensCompra = Consulta("Q_OrdensCompra", SqlOrdensCompra);
    Q_Despesas = Consulta("Q_Despesas", PorConta(Despesas));
    Q_Creditos = Consulta("Q_Creditos", PorConta(Creditos));
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    DS_Relatorio = std::make_unique<db::TDataSource>(Q_Relatorio.get());
    DS_Produtos = std::make_unique<db::TDataSource>(Q_Produtos.get());
    DS_Faturas = std::make_unique<db::TDataSource>(Q_Faturas.get());
    DS_ComprasEfetuadas = std::make_unique<db::TDataSource>(Q_ComprasEfetuadas.get());
    DS_OrdensCompra = std::make_unique<db::TDataSource>(Q_OrdensCompra.get());
    DS_Despesas = std::make_unique<db::TDataSource>(Q_Despesas.get());
    DS_Creditos = std::make_unique<db::TDataSource>(Q_Creditos.get());
    ppBDERelatorio = std::make_unique<print::TDBPipeline>(*Q_Relatorio);
    ppBDEProdutos = std::make_unique<print::TDBPipeline>(*Q_Produtos);
    ppBDEFaturas = std::make_unique<print::TDBPipeline>(*Q_Faturas);
    ppBDEComprasEfetuadas = std::make_unique<print::TDBPipeline>(*Q_ComprasEfetuadas);
    ppBDEOrdensCompra = std::make_unique<print::TDBPipeline>(*Q_OrdensCompra);
    ppBDEDespesas = std::make_unique<print::TDBPipeline>(*Q_Despesas);
    ppBDECreditos = std::make_unique<print::TDBPipeline>(*Q_Creditos);

    lblEmpresa = &ui::CreateControl<ui::TLabel>(*this, "lblEmpresa", this);
    lblEmpresa->SetBounds(83, 76, 41, 13);
    lblEmpresa->SetCaption("Empresa");
    lblEmpresa->SetAlignment(ui::TAlignment::taRightJustify);
    edtOrdemVenda = &ui::CreateControl<ui::TNumEdit>(*this, "edtOrdemVenda", this);
    edtOrdemVenda->SetBounds(130, 98, 90, 21);
    edtOrdemVenda->SetDecimals(0);
    edtOrdemVenda->SetShowSeparator(false);
    edtOrdemVenda->SetAlignment(ui::TAlignment::taRightJustify);
    edtOrdemVenda->SetValue(0);
    edtOrdemVenda->SetTabStop(true);
    cmbEmpresa = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "cmbEmpresa", this);
    cmbEmpresa->SetBounds(130, 71, 316, 21);
    cmbEmpresa->ListSource = DS_Empresa.get();
    cmbEmpresa->KeyField = "CODIGO_EMPRESA";
    cmbEmpresa->ListField = "RAZAO_SOCIAL";
    lblOrdemVenda = &ui::CreateControl<ui::TLabel>(*this, "lblOrdemVenda", this);
    lblOrdemVenda->SetBounds(59, 101, 65, 13);
    lblOrdemVenda->SetCaption("Ordem Venda");
    lblOrdemVenda->SetAlignment(ui::TAlignment::taRightJustify);
    btnOrdemVenda = &ui::CreateControl<ui::TSpeedButton>(*this, "btnOrdemVenda", this);
    btnOrdemVenda->SetBounds(226, 98, 20, 19);
    btnOrdemVenda->Flat = true;
    btnOrdemVenda->Glyph = "Pesquisa";
    btnOrdemVenda->SetHint("Pesquisa Pedidos");
    btnOrdemVenda->SetShowHint(true);
    txtOrdemVenda = &ui::CreateControl<ui::TLabel>(*this, "txtOrdemVenda", this);
    txtOrdemVenda->SetBounds(252, 101, 222, 13);
    txtOrdemVenda->SetCaption("");
    txtOrdemVenda->Font().Color = ui::clNavy;
    txtOrdemVenda->Font().Style = ui::fsBold;

    edtOrdemVenda->OnExit = [this](ui::TObject* s) { edtOrdemVendaExit(s); };
    edtOrdemVenda->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { edtOrdemVendaKeyDown(s, k, sh); };
    btnOrdemVenda->OnClick = [this](ui::TObject* s) { btnOrdemVendaClick(s); };
    // both report buttons run the one handler, which tells them apart by the sender
    B_Imprime->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };

    MontaRelatorio();
}

TF_RExtratoOrdemVenda::~TF_RExtratoOrdemVenda() {
    if (F_RExtratoOrdemVenda == this) F_RExtratoOrdemVenda = nullptr;
}

void TF_RExtratoOrdemVenda::MontaRelatorio() {
    Relatorio = std::make_unique<print::TReport>();
    ppRelatorio = Relatorio.get();
    print::TReport& r = *Relatorio;
    r.ReportTitle = "Resultado da Exportação";
    r.PageSetup.PaperSize = print::TPaperSize::A4;
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = ppBDERelatorio.get();
    r.AllowPrintToFile = true;
    r.BeforePrint = [this](print::TReport&) { ppRelatorioBeforePrint(this); };

    // page header
    print::TBand& h = r.PageHeader;
    h.Height = 54.0;
    ppImage1 = &h.Add<print::TImage>("ppImage1");
    ppImage1->Left = 0.3;
    ppImage1->Top = 0.8;
    ppImage1->Width = 36.5;
    ppImage1->Height = 13.2;
    auto& titulo = Rotulo(h, "Resultado da Exportação", 196.1 - 120, 8.2, 14, true);
    titulo.Width = 120;
    titulo.Alignment = print::TAlignment::Right;
    Linha(h, 14.8, 0.2646);
    Faixa(h, 15.1, 6.1);
    Rotulo(h, "Ordem Venda:", 3.2, 16.2, 10, true);
    Campo(h, nullptr, "ID_ORDEM_VENDA", 30.2, 16.2, 40, 10);
    Rotulo(h, "Destinatário:", 3.2, 23.8, 8, true);
    Campo(h, nullptr, "RAZAO_SOCIAL_IMPORTADOR", 23.3, 23.8, 123.6);
    Rotulo(h, "Destino:", 3.2, 28.6, 8, true);
    Campo(h, nullptr, "PORTO_DESTINO", 16.4, 28.6, 93.9);
    Rotulo(h, "Valor de Compra:", 3.2, 33.3, 8, true);
    Montante(h, nullptr, "VALOR_COMPRA", 52.7, 33.3);
    Rotulo(h, "Peso:", 54.5, 33.3, 8, true);
    Montante(h, nullptr, "PESO_VENDA", 106.1, 33.3, "#,0.00 KG;-#,0.00 KG");
    Rotulo(h, "País:", 127.3, 33.3, 8, true);
    Campo(h, nullptr, "DESCRICAO_PAIS", 136.3, 33.3, 60);
    Rotulo(h, "Valor de Venda:", 3.2, 38.1, 8, true);
    Montante(h, nullptr, "VALOR_VENDA", 52.7, 38.1);
    Rotulo(h, "Frete Rodoviário:", 54.5, 38.1, 8, true);
    Montante(h, nullptr, "FRETE_RODOVIARIO", 100.9, 38.1);
    Rotulo(h, "Origem:", 127.3, 38.1, 8, true);
    Campo(h, nullptr, "ORIGEM", 141.0, 38.1, 56);
    Rotulo(h, "Devolução:", 3.2, 42.9, 8, true);
    Montante(h, nullptr, "VALOR_DEVOLUCAO", 52.7, 42.9);
    Rotulo(h, "Responsável:", 54.5, 42.9, 8, true);
    Campo(h, nullptr, "NOME_RESPONSAVEL", 75.5, 42.9, 50);
    Rotulo(h, "NF de Saída:", 127.3, 42.9, 8, true);
    Campo(h, nullptr, "NOTAS_SAIDA", 145.4, 42.9, 51.9);
    Rotulo(h, "Situação", 3.2, 47.9, 8, true);
    Campo(h, nullptr, "SITUACAO", 17.2, 47.9, 20);
    Rotulo(h, "Vendedor:", 54.5, 47.9, 8, true);
    Campo(h, nullptr, "RAZAO_SOCIAL_VENDEDOR", 72.0, 47.9, 54);
    Rotulo(h, "ETA:", 127.3, 47.9, 8, true);
    // the engine gives the earliest arrival as a day number: shown as the date it is
    Campo(h, nullptr, "ETA", 145.4, 47.9, 30).OnGetText = [this](std::string& texto) {
        const db::TField& eta = Q_Relatorio->FieldByName("ETA");
        texto = eta.IsNull() ? "" : rtl::FormatDateTime("dd/mm/yyyy", eta.AsDateTime());
    };

    // the sections, each anchored below the one before it (Ordens de Compra below Faturas)
    print::TBand& d = r.Detail;
    d.Height = 0;
    ppSubReport1 = &Secao(d, "ppSubReport1", 1.3, "Produtos", 88.9, ppBDEProdutos.get(),
                          {{"Código", "CODIGO_PRODUTO", 1.6, 16},
                           {"Descrição", "DESCRICAO_PRODUTO", 18.0, 70.4},
                           {"Qtde", "QUANTIDADE", 121.7, 0},
                           {"Unid", "UNIDADE_MEDIDA", 129.4, 12},
                           {"Unitário", "VALOR_UNITARIO", 168.5, 0},
                           {"Total", "VALOR_TOTAL", 195.0, 0}});
    print::TReport& produtos = ppSubReport1->Report();
    produtos.Summary.Height = 5.0;
    Linha(produtos.Summary, 0.3);
    for (auto [campo, fim] : {std::pair{"QUANTIDADE", 121.7}, std::pair{"VALOR_TOTAL", 195.0}}) {
        auto& soma = produtos.Summary.Add<print::TDBCalc>();
        soma.DataField = campo;
        soma.Left = fim - 35;
        soma.Top = 0.8;
        soma.Width = 35;
        soma.Height = 4;
        soma.Font = Fonte(8, true);
        soma.DisplayFormat = Valor;
    }
    ppSubReport2 = &Secao(d, "ppSubReport2", 7.4, "Faturas", -1, ppBDEFaturas.get(),
                          {{"Invoice", "NUMERO_INVOICE", 1.6, 20},
                           {"Nota Fiscal", "NOTA_SAIDA", 21.7, 30},
                           {"Data", "DATA_EMISSAO", 97.9, 25, "dd/mm/yyyy"},
                           {"Valor", "VALOR_TOTAL", 194.0, 0}});
    ppSubReport3 = &Secao(d, "ppSubReport3", 13.5, "Compras Efetuadas", -1, ppBDEComprasEfetuadas.get(),
                          {{"Nota Fiscal", "NOTA_ENTRADA", 1.6, 20},
                           {"Entrada", "DATA_ENTRADA", 21.7, 25, "dd/mm/yyyy"},
                           {"Fornecedor", "RAZAO_SOCIAL_FORNECEDOR", 50.3, 84.9},
                           {"Peso", "PESO", 160.9, 0},
                           {"Total", "VALOR_TOTAL", 193.7, 0}});
    ppSubReport4 = &Secao(d, "ppSubReport4", 19.6, "Ordens de Compra", -1, ppBDEOrdensCompra.get(),
                          {{"Número", "NUMERO_ORDEM_COMPRA", 1.6, 16},
                           {"Emissão", "DATA_EMISSAO", 18.3, 16, "dd/mm/yyyy"},
                           {"Cond", "CODIGO_FORMA_PAGAMENTO", 34.4, 16},
                           {"SIF", "SIF", 50.8, 10},
                           {"Fornecedor", "RAZAO_SOCIAL_FORNECEDOR", 61.1, 84.9},
                           {"Peso", "PESO", 165.9, 0},
                           {"Total", "VALOR_TOTAL_ITEM", 193.7, 0}});
    ppRegion1 = &d.Add<print::TRegion>("ppRegion1");
    ppRegion1->Top = 26.5;
    ppRegion1->Width = LarguraUtil;
    ppRegion1->Height = 7.7;
    Faixa(ppRegion1->Contents(), 0.8, 6.1);
    Rotulo(ppRegion1->Contents(), "TOTALIZAÇÃO", 86.8, 1.9, 10, true);
    ppRegion2 = &d.Add<print::TRegion>("ppRegion2");
    ppRegion2->Top = 34.1;
    ppRegion2->Width = LarguraUtil;
    ppRegion2->Height = 6.1;
    ppSubReport5 = &SecaoEmColunas(*ppRegion2, "ppSubReport5", "Despesas", ppBDEDespesas.get());
    ppRegion3 = &d.Add<print::TRegion>("ppRegion3");
    ppRegion3->Top = 41.3;
    ppRegion3->Width = LarguraUtil;
    ppRegion3->Height = 6.1;
    ppSubReport6 = &SecaoEmColunas(*ppRegion3, "ppSubReport6", "Créditos", ppBDECreditos.get());
    ppSubReport2->ShiftRelativeTo = ppSubReport1;
    ppSubReport3->ShiftRelativeTo = ppSubReport2;
    ppSubReport4->ShiftRelativeTo = ppSubReport2;
    ppRegion1->ShiftRelativeTo = ppSubReport4;
    ppRegion2->ShiftRelativeTo = ppRegion1;
    ppRegion3->ShiftRelativeTo = ppRegion2;

    // summary
    print::TBand& s = r.Summary;
    s.Height = 26.0;
    const struct {
        double top;
        const char* rotulo;
        const char* campo;
        const char* rotuloDireita;
        const char* campoDireita;
    } totais[] = {
        {1.3, "Despesas:", "DESPESAS", "Margem Bruta:", "MARGEM_BRUTA"},
        {6.1, "Juros de Contrato:", "VALOR_JUROS_CONTRATO", "Margem Líquida:", "MARGEM_LIQUIDA"},
        {10.9, "Créditos:", "CREDITOS", nullptr, nullptr},
        {15.6, "Frete Rodoviário:", "FRETE_RODOVIARIO", nullptr, nullptr},
        {20.6, "Despesas + Frete Rodoviário + Juros de Contrato - Créditos:", "TOTAL_DESPESAS_CREDITOS", nullptr, nullptr},
    };
    for (const auto& t : totais) {
        Rotulo(s, t.rotulo, 3.2, t.top, 8, true);
        Montante(s, nullptr, t.campo, 122.6, t.top);
        if (!t.rotuloDireita) continue;
        Rotulo(s, t.rotuloDireita, 137.3, t.top, 8, true);
        Montante(s, nullptr, t.campoDireita, 196.3, t.top);
    }

    // page footer
    print::TBand& f = r.PageFooter;
    f.Height = 6.3;
    Linha(f, 0);
    Rotulo(f, "QUILTORA Software", 0.0, 1.0, 8);
    ppNomeUsuario = &Rotulo(f, "Usuário:", 93.3, 1.0, 8);
    ppNomeUsuario->Name = "ppNomeUsuario";
    auto& quando = f.Add<print::TSystemVariable>();
    quando.VarType = print::TSystemVariableType::DateTime;
    quando.Left = 158.9;
    quando.Top = 1.0;
    quando.Width = 0;
    quando.Height = 4;
    quando.Font = Fonte(8);
    auto& pagina = f.Add<print::TSystemVariable>();
    pagina.VarType = print::TSystemVariableType::PageNofM;
    pagina.DisplayFormat = "{N}/{M}";
    pagina.Left = 186.1;
    pagina.Top = 1.0;
    pagina.Width = LarguraUtil - 186.1;
    pagina.Height = 4;
    pagina.Alignment = print::TAlignment::Right;
    pagina.Font = Fonte(8);
}

void TF_RExtratoOrdemVenda::FormShow(ui::TObject* Sender) {
    TF_Print_Form5::FormShow(Sender);
    Q_Empresa->Close();
    Q_Empresa->Open();
    cmbEmpresa->SetKeyValue(EmpresaAtual());
    SetActiveControl(edtOrdemVenda);
}

void TF_RExtratoOrdemVenda::btnOrdemVendaClick(ui::TObject*) {
    edtOrdemVenda->SetFocus();
    // the company is bound, never written into the text
    const std::string sql =
        "SELECT c.id_ordem_venda \"Código\", c.descricao \"Descrição\" FROM korva_ven.ordem_venda c "
        "WHERE c.codigo_empresa = :codigo_empresa ORDER BY c.id_ordem_venda DESC";
    db::TQuery& pesquisa = *F_PesquisaGlobal5->Query;
    pesquisa.Close();
    pesquisa.SQL().Clear();
    // kept by name when the dialog sets its text
    pesquisa.Params().CreateParam(db::ftFloat, "codigo_empresa").SetValue(cmbEmpresa->KeyValue());
    const rtl::Variant escolha = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, "");
    if (escolha.IsNullOrEmpty()) return;
    edtOrdemVenda->SetValue(escolha.AsFloat());
    edtOrdemVendaExit(edtOrdemVenda);
}

void TF_RExtratoOrdemVenda::edtOrdemVendaKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
    if (Key == ui::VK_F3) btnOrdemVenda->Click();
}

void TF_RExtratoOrdemVenda::edtOrdemVendaExit(ui::TObject*) {
    if (edtOrdemVenda->Value() <= 0) {
        txtOrdemVenda->SetCaption("");
        return;
    }
    const rtl::Variant empresa = cmbEmpresa->KeyValue();
    const rtl::Variant descricao =
        BuscaValorCampo("korva_ven.ordem_venda", "descricao", "id_ordem_venda",
                        "codigo_empresa=" + rtl::FloatToStr(empresa.IsNullOrEmpty() ? 0.0 : empresa.AsFloat()),
                        rtl::Variant(edtOrdemVenda->Value()));
    if (descricao.IsNullOrEmpty()) {
        ui::MessageBox("Ordem Venda não localizada! Por favor verifique!", ui::Application().Title,
                       ui::MB_OK | ui::MB_ICONWARNING);
        edtOrdemVenda->SetFocus();
        txtOrdemVenda->SetCaption("");
        edtOrdemVenda->SetValue(0);
        rtl::Abort();
    }
    txtOrdemVenda->SetCaption(descricao.AsString());
}

void TF_RExtratoOrdemVenda::PosicionaSecoes(double ordem) {
    const struct {
        print::TReportComponent* secao;
        db::TQuery* consulta;
    } secoes[] = {
        {ppSubReport1, Q_Produtos.get()},     {ppSubReport2, Q_Faturas.get()},  {ppSubReport3, Q_ComprasEfetuadas.get()},
        {ppSubReport4, Q_OrdensCompra.get()}, {ppRegion1, nullptr},             {ppRegion2, Q_Despesas.get()},
        {ppRegion3, Q_Creditos.get()},
    };
    std::string ultima;
    for (const auto& s : secoes) {
        if (s.consulta) {
            s.consulta->Close();
            s.consulta->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(ordem));
            s.consulta->Open();
            if (s.consulta->IsEmpty()) continue;
        }
        if (s.secao != ppSubReport1) {
            if (ultima.empty()) {
                s.secao->Top = ppSubReport1->Top;
                s.secao->ShiftRelativeTo = nullptr;
            } else {
                s.secao->ShiftRelativeTo = Relatorio->FindComponent(ultima);
            }
        }
        ultima = s.secao->Name;
    }
}

void TF_RExtratoOrdemVenda::B_VisualizaClick(ui::TObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    edtOrdemVendaExit(edtOrdemVenda);
    if (edtOrdemVenda->Value() <= 0) {
        ui::MessageBox("Por favor, informe uma Ordem de venda!", ui::Application().Title, ui::MB_OK | ui::MB_ICONWARNING);
        edtOrdemVenda->SetFocus();
        rtl::Abort();
    }
    const double ordem = edtOrdemVenda->Value();
    Q_Relatorio->Close();
    Q_Relatorio->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(ordem));
    Q_Relatorio->Open();
    if (!Q_Relatorio->IsEmpty()) PosicionaSecoes(ordem);
    if (Sender == B_Imprime) {
        Relatorio->AllowPrintToFile = true;
        Relatorio->DeviceType = "Printer";
        ImprimeRelatorio(*Relatorio);
        return;
    }
    Relatorio->DeviceType = "Screen";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(*Relatorio);
}

void TF_RExtratoOrdemVenda::ppRelatorioBeforePrint(ui::TObject*) {
    if (ppImage1->Visible && ppImage1->Tag == 0) {
        ppImage1->Tag = 1;
        // a logo that cannot be read leaves the image empty, silently
        try {
            if (auto logo = LogotipoEmpresa()) ppImage1->Picture.assign(logo->begin(), logo->end());
        } catch (const std::exception&) {
            ppImage1->Picture.clear();
        }
    }
    ppNomeUsuario->Caption = "Usuário: " + UsuarioBanco();
}
