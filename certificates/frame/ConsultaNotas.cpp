/*
 * Builds the item query that certificates and guides read, and opens it in a given query
 * component. An inner SELECT groups the invoice lines of the selected orders and keeps the lowest
 * and highest consignee, destination and address of each group. The outer SELECT folds those pairs
 * into one value and adds totals over all rows. The chosen kind switches columns, grouping and
 * order together, because a plain column selected inside must also be grouped there.
 */
#include "certificates/frame/ConsultaNotas.h"

namespace certificados {

namespace {

// "DIVERSOS" when the row's invoices disagree on the value.
std::string UmOuDiversos(const std::string& coluna, const std::string& nome) {
    // Equal MIN and MAX mean a single value in the group. When the column is null throughout, both
    // are null, and the first test returns that null instead of 'DIVERSOS'. Two rows with "A" give
    // "A"; "A" and "B" give 'DIVERSOS'.
    return "       CASE WHEN X." + coluna + "_MAX IS NULL OR X." + coluna + "_MIN = X." + coluna + "_MAX THEN X." +
           coluna + "_MIN ELSE 'DIVERSOS' END " + nome;
}

}  // namespace

std::string TextoConsultaNotas(TConsultaNotas consulta) {
    if (consulta == TConsultaNotas::Host) return {};
    const bool porNota = consulta != TConsultaNotas::Guia;
    const bool observacao = consulta == TConsultaNotas::CertificadoObservacao;
    // This expression goes into both the SELECT list and the GROUP BY below; Oracle rejects the
    // query if the two differ.
    const std::string sif = consulta == TConsultaNotas::GuiaPorNota ? "PROD.SIF" : "EMP.SIF";
    const std::string descricao = "NVL(C.DESCRICAO, NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO))";
    const std::string destino = "ENT.CIDADE || ' - ' || ENT.UF";
    // The composition columns are part of the grouping, so a product with two composition rows
    // yields two printed rows. With QUANTIDADE 2 and PERCENTUAL 40, 10 boxes weighing 500 become
    // quantity 20 and weight 200; without a composition they stay 10 and 500. CXS is summed per
    // invoice line before the join, since joining its detail rows directly would repeat PESO for
    // each of them. The left joins keep orders that have no entity, shipment or box records.
    const std::string interna =
        "SELECT " + descricao + " DESCRICAO,\n"
        "       PROD.ESPECIE_VOLUME NATUREZA_VOLUME,\n"
        "       EMP.CIDADE || ' - ' || EMP.UF PONTO_EMBARQUE,\n"
        "       EMP.CIDADE,\n"
        "       EMP.ENDERECO || ', ' || EMP.NUMERO ENDERECO_ORIGEM,\n"
        "       EMP.RAZAO_SOCIAL REMETENTE,\n"
        "       EMP.RAZAO_SOCIAL EMBARCADOR,\n"
        "       NVL(MAX(PED.MARCA), ' ') MARCA,\n"
        "       MIN(CLI.RAZAO_SOCIAL) CONSIGNATARIO_MIN, MAX(CLI.RAZAO_SOCIAL) CONSIGNATARIO_MAX,\n"
        "       MIN(" + destino + ") DESTINO_MIN, MAX(" + destino + ") DESTINO_MAX,\n"
        "       MIN(ENT.ENDERECO) ENDERECO_MIN, MAX(ENT.ENDERECO) ENDERECO_MAX,\n"
        "       EMP.ESTABELECIMENTO_ORIGEM,\n"
        "       SUBSTR(KORVA_FRO.DESCRICAO_EQUIPAMENTO(ROM.CODIGO_VEICULO), 1, 100) || ' PLACA: ' || ROM.PLACA_VEICULO"
        " MEIO_TRANSPORTE,\n"
        "       ROM.PLACA_VEICULO,\n"
        "       TO_CHAR(ROM.DATA_SAIDA, 'HH24:MI') HORA_LACRE,\n"
        "       ROM.NUMERO_LACRE,\n" +
        (porNota ? "       NS.NOTA_SAIDA NOTAS,\n" : "       MIN(NS.NOTA_SAIDA) NOTA_MIN, MAX(NS.NOTA_SAIDA) NOTA_MAX,\n") +
        // the composition multiplies the boxes and takes its share of the weight
        "       SUM(NVL(CXS.QUANTIDADE, 0)) * CASE WHEN NVL(C.QUANTIDADE, 0) <> 0 THEN C.QUANTIDADE ELSE 1 END QUANTIDADE,\n"
        "       CASE WHEN SUM(ISP.PESO) = 0 THEN 0\n"
        "            WHEN NVL(C.PERCENTUAL, 0) <> 0 THEN SUM(ISP.PESO) * C.PERCENTUAL / 100\n"
        "            ELSE SUM(ISP.PESO) END PESO,\n"
        "       NS.DATA_EMISSAO,\n"
        "       " + sif + " SIF,\n"
        "       PROD.CODIGO_PRODUTO,\n" +
        (porNota ? "       PED.SEQUENCIAL_PEDIDO" : "       PED.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO") +
        (observacao ? ",\n       PED.OBSERVACAO_CERTIFICADO\n" : "\n") +
        "  FROM KORVA_MAT.NOTA_SAIDA NS\n"
        "  JOIN KORVA_VEN.PEDIDO PED ON PED.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
        "  JOIN KORVA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = PED.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = CLI.ID_ENTIDADE\n"
        "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NS.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = PED.SEQUENCIAL_ROMANEIO\n"
        "  JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO ISP ON ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
        // a note line's quantity is what its boxes hold
        "  LEFT JOIN (SELECT SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ITEM, SUM(QUANTIDADE) QUANTIDADE\n"
        "               FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE GROUP BY SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ITEM) CXS\n"
        "         ON CXS.SEQUENCIAL_NOTA_SAIDA = ISP.SEQUENCIAL_NOTA_SAIDA AND CXS.SEQUENCIAL_ITEM = ISP.SEQUENCIAL_ITEM\n"
        "  LEFT JOIN KORVA_VEN.COMPOSICAO_CERTIFICADO C ON C.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
        " WHERE NS.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)\n"
        "   AND NS.SITUACAO IN ('G', 'I')\n"
        " GROUP BY C.ID_COMPOSICAO_CERTIFICADO, C.DESCRICAO, C.QUANTIDADE, C.PERCENTUAL, PROD.DESCRICAO_CERTIFICADO,"
        " PROD.DESCRICAO, PROD.ESPECIE_VOLUME, PROD.CODIGO_PRODUTO, " +
        // the guide keeps each order's row of a product apart, so each keeps its own client
        (porNota ? "NS.NOTA_SAIDA, PED.SEQUENCIAL_PEDIDO, " : "PROD.SEQUENCIAL_PRODUTO, PED.SEQUENCIAL_PEDIDO, ") +
        (observacao ? "PED.OBSERVACAO_CERTIFICADO, " : "") + sif +
        ", EMP.CODIGO_EMPRESA, EMP.CIDADE, EMP.UF, EMP.ENDERECO, EMP.NUMERO, EMP.RAZAO_SOCIAL,"
        " EMP.ESTABELECIMENTO_ORIGEM, ROM.NUMERO_LACRE, ROM.DATA_SAIDA, ROM.CODIGO_VEICULO, ROM.PLACA_VEICULO,"
        " NS.DATA_EMISSAO\n";
    // Per-invoice kinds already get NOTAS from the inner query. For the guide, each row carries
    // the same range over the whole result: invoices 101 to 105 print "101 a 105", and a lone 101
    // prints "101".
    const std::string nota = porNota ? std::string()
                                     : "       CASE WHEN MIN(X.NOTA_MIN) OVER () = MAX(X.NOTA_MAX) OVER ()"
                                       " THEN TO_CHAR(MIN(X.NOTA_MIN) OVER ())\n"
                                       "            ELSE TO_CHAR(MIN(X.NOTA_MIN) OVER ()) || ' a ' ||"
                                       " TO_CHAR(MAX(X.NOTA_MAX) OVER ()) END NOTAS,\n";
    // The totals run over the finished groups, after the composition has been applied, and repeat
    // on each row, so a reader can take them from any row without adding up. X.NOTAS exists only
    // in the per-invoice kinds, which is why the sort names it conditionally; the observation kind
    // is one of them, so its PARTITION BY can rely on the column.
    return "SELECT X.*,\n" + UmOuDiversos("CONSIGNATARIO", "CONSIGNATARIO") + ",\n" +
           UmOuDiversos("DESTINO", "DESTINO") + ",\n" + UmOuDiversos("ENDERECO", "ENDERECO_DESTINO") + ",\n" + nota +
           (observacao ? "       COUNT(*) OVER (PARTITION BY X.NOTAS) QTDE_ITEM_NOTA,\n" : "") +
           "       SUM(X.QUANTIDADE) OVER () QUANTIDADE_TOTAL,\n"
           "       SUM(X.PESO) OVER () PESO_TOTAL\n"
           "  FROM (" + interna + ") X\n"
           " ORDER BY " + (porNota ? "X.NOTAS, " : "") + "X.CODIGO_PRODUTO, X.SEQUENCIAL_PEDIDO";
}

void AbreConsultaNotas(db::TQuery& query, TConsultaNotas consulta) {
    query.Close();
    query.SQL().Clear();
    query.SQL().SetText(TextoConsultaNotas(consulta));
    query.Open();
    query.First();
}

}  // namespace certificados
