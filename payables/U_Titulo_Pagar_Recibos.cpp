// TF_Titulo_Pagar_DataPagamento: the receipt queries and the six receipt
// layouts of payable titles.
#include <algorithm>

#include "common/forms/U_Preview.h"
#include "payables/RelatorioPagar.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Dialogs.h"

using rtl::Variant;

namespace {

// The titles the receipt prints: the caller's selection.
const char* const kSelecionados = "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";

// The payee of a title (supplier, else client) with its entity's address,
// the supplier's bank data and the company; T is the title's alias.
const char* const kFavorecidoColunas =
    "       NVL(FO.TIPO_PESSOA, CL.TIPO_PESSOA) TIPO_PESSOA, NVL(FO.CODIGO_FORNECEDOR, CL.CODIGO_CLIENTE) "
    "CODIGO,\n"
    "       NVL(FO.RAZAO_SOCIAL, CL.RAZAO_SOCIAL) RAZAO_SOCIAL,\n"
    "       EN.ENDERECO || CASE WHEN EN.NUMERO IS NOT NULL THEN ', ' || EN.NUMERO END ENDERECO,\n"
    "       EN.UF, EN.CIDADE, NVL(FO.CGC, CL.CGC) CNPJ, EN.TELEFONE FONE, FO.CODIGO_BANCO BANCO,\n"
    "       FO.CODIGO_AGENCIA || CASE WHEN FO.DIGITO_AGENCIA IS NOT NULL THEN '-' || FO.DIGITO_AGENCIA END "
    "AGENCIA,\n"
    "       FO.CONTA_CORRENTE || CASE WHEN FO.DIGITO_CONTA IS NOT NULL THEN '-' || FO.DIGITO_CONTA END "
    "CONTA,\n"
    "       E.RAZAO_SOCIAL EMPRESA, E.CIDADE CIDADE_EMPRESA";
// The joins hang on alias T, so a query that uses them must expose the title table under that
// name. The client is joined only when the title has no supplier, so with both codes set the NVL
// pairs of the column list cannot mix a client's data into a supplier's. The left joins keep a
// title whose payee or entity has no row; the company is an inner join and must exist for the
// title to appear.
const char* const kFavorecidoJuncoes =
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR FO ON FO.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE AND T.CODIGO_FORNECEDOR IS "
    "NULL\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = NVL(FO.ID_ENTIDADE, CL.ID_ENTIDADE)\n";
// A tax id with its punctuation by person type.
std::string CgcFormatado(const std::string& tipo, const std::string& cnpj) {
    // Both arguments are SQL expressions pasted into the text, not values, so a caller can pass an
    // aggregate such as MAX(X.CNPJ). DECODE sends 'F' to the CPF format and everything else, a
    // null type included, to the CNPJ one.
    return "DECODE(" + tipo + ", 'F', KORVA.FORMATA_CPF(" + cnpj + "), KORVA.FORMATA_CNPJ(" + cnpj + "))";
}
// A date as "18 de Dezembro de 2026".
std::string DataExtenso(const std::string& d) {
    // The FM prefix drops the padding, so the fifth prints as 5 rather than 05 and the month name
    // carries no trailing blanks. The month's language is that of the Oracle session. The
    // expression d is pasted in three times, so it must give the same result at each evaluation.
    return "TO_CHAR(" + d + ", 'FMDD') || ' de ' || TO_CHAR(" + d + ", 'FMMonth') || ' de ' || TO_CHAR(" + d +
           ", 'YYYY')";
}

// The company of the receipt; the paying firm is the same company.
std::string SqlEmpresa(bool formatado) {
    // FILIAL holds street and number, while ENDERECO holds city and CEP; the receipts print them
    // as two lines under those names. The number is appended together with its comma, so a null
    // number leaves no dangling separator.
    std::string s =
        "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.UF,\n"
        "       E.ENDERECO || CASE WHEN E.NUMERO IS NOT NULL THEN ', ' || E.NUMERO END FILIAL,\n"
        "       E.CIDADE || '-' || E.CEP ENDERECO, E.CIDADE, E.CIDADE || ' - ' || E.UF CIDADE_UF, E.TELEFONE "
        "FAX,\n"
        "       E.CNPJ CGC, E.INSCRICAO_ESTADUAL";
    // Only the query built with true carries these columns. DetalheB reads them for layout F, so
    // the other query cannot stand in there.
    if (formatado)
        s +=
            ",\n       KORVA.FORMATA_CNPJ(E.CNPJ) CGC_FORMATADO,\n"
            "       KORVA.FORMATA_RG_INSCRICAO(E.INSCRICAO_ESTADUAL, 'J', E.UF) INSCRICAO_ESTADUAL_FORMATADO";
    return s + "\n  FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA";
}

// Groups the selected titles into receipts. With :LISTA_VALOR_LIQUIDADO = 'S' GRUPO is the title's
// key, so each title gets its own row; otherwise GRUPO is 0 and a supplier's titles collapse into
// one. The net amount follows the same switch: the listed transactions (key 99) under 'S', else
// VALOR_LIQUIDO_PAGAR. The rows of CLAUSULA_IN must be in place before the query opens.
std::string SqlRecibo() {
    // Additions and discounts are taken title by title before summing, so they don't cancel: a
    // title of 100 with net 110 and another of 100 with net 90 give ACRESCIMOS 10 and DESCONTOS
    // 10. MIN(LIQUIDADA) is 1 only when all titles of the row have a settlement date. The
    // payment-day test applies only when the configuration is LAYOUT_C or LAYOUT_D and :DATA is
    // given; NVL to a blank keeps NOT IN true for a null setting.
    return "SELECT " + DataExtenso("NVL(:DATA, SYSDATE)") +
           " ATUAL_EMISSAO,\n"
           "       MIN(X.CODIGO_EMPRESA) CODIGO_EMPRESA, SUM(X.VALOR_LIQUIDO) VALOR_LIQUIDO, "
           "X.CODIGO_FORNECEDOR,\n"
           "       MAX(X.TIPO_PESSOA) TIPO_PESSOA, MAX(X.CODIGO) CODIGO, MAX(X.RAZAO_SOCIAL) RAZAO_SOCIAL,\n"
           "       MAX(X.ENDERECO) ENDERECO, MAX(X.UF) UF, MAX(X.CIDADE) CIDADE, MAX(X.CNPJ) CNPJ, "
           "MAX(X.FONE) FONE,\n"
           "       MAX(X.BANCO) BANCO, MAX(X.AGENCIA) AGENCIA, MAX(X.CONTA) CONTA, MAX(X.EMPRESA) EMPRESA,\n"
           "       MAX(X.CIDADE_EMPRESA) CIDADE_EMPRESA, " +
           CgcFormatado("MAX(X.TIPO_PESSOA)", "MAX(X.CNPJ)") +
           " CGC,\n"
           "       SUM(GREATEST(X.VALOR_LIQUIDO - X.VALOR, 0)) ACRESCIMOS,\n"
           "       SUM(GREATEST(X.VALOR - X.VALOR_LIQUIDO, 0)) DESCONTOS,\n"
           "       KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(X.CODIGO_FORNECEDOR, :DATA) "
           "NUMERO_TITULO,\n"
           "       TRIM(KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(X.CODIGO_FORNECEDOR, :DATA)) "
           "EMISSAO,\n"
           "       KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO(X.CODIGO_FORNECEDOR, :DATA) "
           "VENCIMENTO,\n"
           "       TRIM(KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(X.CODIGO_FORNECEDOR, :DATA)) "
           "OBSERVACAO,\n"
           "       SUM(X.VALOR) VALOR_TOTAL,\n"
           "       CASE WHEN :LISTA_VALOR_LIQUIDADO = 'S' THEN SUM(X.VALOR_LIQUIDO) ELSE SUM(X.VALOR) END "
           "VALOR_TITULO,\n"
           "       MIN(X.LIQUIDADA) BAIXA_LIQUIDADA, X.GRUPO SEQUENCIAL_TITULO_PAGAR\n"
           "  FROM (SELECT T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_EMPRESA, T.CODIGO_FORNECEDOR, T.VALOR,\n"
           "               CASE WHEN :LISTA_VALOR_LIQUIDADO = 'S' THEN T.SEQUENCIAL_TITULO_PAGAR ELSE 0 END "
           "GRUPO,\n"
           "               CASE WHEN :LISTA_VALOR_LIQUIDADO = 'S'\n"
           "                    THEN (SELECT NVL(SUM(L.VALOR_LIQUIDO), 0) FROM "
           "KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR L\n"
           "                           WHERE L.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
           "                             AND L.ID_TRANSACAO_TITULO_PAGAR IN\n"
           "                                 (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99))\n"
           "                    ELSE KORVA_FIN.VALOR_LIQUIDO_PAGAR(T.SEQUENCIAL_TITULO_PAGAR) END "
           "VALOR_LIQUIDO,\n"
           "               CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 1 ELSE 0 END LIQUIDADA,\n" +
           kFavorecidoColunas +
           "\n"
           "          FROM KORVA_FIN.TITULO_PAGAR T\n" +
           kFavorecidoJuncoes + "         WHERE T.SEQUENCIAL_TITULO_PAGAR IN " + kSelecionados +
           "\n"
           "           AND KORVA.PERMISSAO_EMPRESA(T.CODIGO_EMPRESA) = 1\n"
           "           AND (NVL((SELECT MAX(IMPRIME_RECIBO_PAGAR) FROM KORVA.CONFIG_KORVA), ' ')\n"
           "                    NOT IN ('LAYOUT_C', 'LAYOUT_D')\n"
           "                OR :DATA IS NULL\n"
           "                OR EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
           "                            WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
           "                              AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:DATA))\n"
           "                OR EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_FATURA F\n"
           "                            WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
           "                              AND TRUNC(F.DATA_PAGAMENTO) = TRUNC(:DATA)))) X\n"
           " GROUP BY X.CODIGO_FORNECEDOR, X.GRUPO\n"
           " ORDER BY MAX(X.RAZAO_SOCIAL), X.CODIGO_FORNECEDOR, X.GRUPO";
}

// The payments of the supplier's selected titles, one row each: bank
// payments, payments without movement, both movements of each reversal and,
// for a receipt of titles ("N"), the amounts of value-changing occurrences.
// In "S" mode a payment counts only when one of the listed transactions
// (key 12) made it. Columns VALOR, DATA, TIPO, DOCUMENTO.
std::string SqlPagamentos() {
    // Shared by the five branches below, which is why each of them joins TITULO_PAGAR as T. The
    // supplier filter keeps payments apart when the selection spans several suppliers.
    const std::string titulos = "T.SEQUENCIAL_TITULO_PAGAR IN " + std::string(kSelecionados) +
                                " AND T.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    // ligacao ties a branch's own payment to TRANSACAO_PAGAR_EFETUADA, by bank movement or by the
    // key of PAGAMENTO_FATURA. A null mode counts as 'N' through NVL, and then the row passes
    // without the EXISTS.
    auto efetuada = [](const std::string& ligacao) {
        return " AND (NVL(:LISTA_VALOR_LIQUIDADO, 'N') <> 'S' OR EXISTS (SELECT 1 FROM "
               "KORVA_FIN.TRANSACAO_PAGAR_EFETUADA EF WHERE EF.SEQUENCIAL_TITULO_PAGAR = "
               "T.SEQUENCIAL_TITULO_PAGAR"
               " AND " +
               ligacao +
               " AND EF.ID_TRANSACAO_PAGAMENTO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 12)))";
    };
    // Needs the bank movement joined as M, so the PAGAMENTO_FATURA and occurrence branches build
    // their own document text.
    const std::string movimento = "'(' || M.ESPECIE || ') ' || M.DOCUMENTO";
    // The branches are joined with UNION ALL because a plain UNION would merge two equal payments
    // of the same day and lower the total. The first SELECT names the columns for the rest, so
    // order and types must match across them. A reversal enters twice, for example 100 on its
    // payment date and -100 on its reversal date, and nets to zero; under 'S' each half is tested
    // against its own movement, so one can be listed without the other.
    return "SELECT P.VALOR_LIQUIDO VALOR, P.DATA_PAGAMENTO DATA, TB.DESCRICAO TIPO, " + movimento +
           " DOCUMENTO\n"
           "  FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO\n"
           " WHERE " +
           titulos + efetuada("EF.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO") +
           "\nUNION ALL\n"
           "SELECT F.VALOR_LIQUIDO, F.DATA_PAGAMENTO, TB.DESCRICAO, '(' || ET.CODIGO_ESPECIE || ') ' || "
           "T.NUMERO_TITULO\n"
           "  FROM KORVA_FIN.PAGAMENTO_FATURA F\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = "
           "T.SEQUENCIAL_ESPECIE_TITULO\n"
           " WHERE " +
           titulos + efetuada("EF.ID_PAGAMENTO_FATURA = F.ID_PAGAMENTO_FATURA") +
           "\nUNION ALL\n"
           "SELECT S.VALOR_LIQUIDO, S.DATA_PAGAMENTO, TB.DESCRICAO, " +
           movimento +
           "\n"
           "  FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO S\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = S.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = S.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = S.SEQUENCIAL_MOVIMENTO\n"
           " WHERE " +
           titulos + efetuada("EF.SEQUENCIAL_MOVIMENTO_BANCARIO = S.SEQUENCIAL_MOVIMENTO") +
           "\nUNION ALL\n"
           "SELECT -S.VALOR_LIQUIDO, NVL(S.DATA_ESTORNO, S.DATA_PAGAMENTO), TB.DESCRICAO, " +
           movimento +
           "\n"
           "  FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO S\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = S.SEQUENCIAL_TITULO_PAGAR\n"
           "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = S.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = "
           "S.SEQUENCIAL_MOVIMENTO_ESTORNO\n"
           " WHERE " +
           titulos + efetuada("EF.SEQUENCIAL_MOVIMENTO_BANCARIO = S.SEQUENCIAL_MOVIMENTO_ESTORNO") +
           "\nUNION ALL\n"
           "SELECT TO_NUMBER(H.COMPLEMENTO), H.DATA, O.DESCRICAO, '(OCOR.)'\n"
           "  FROM KORVA_FIN.HISTORICO_OCORRENCIA H\n"
           "  JOIN KORVA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = H.SEQUENCIAL_TITULO_PAGAR\n"
           " WHERE " +
           titulos +
           " AND NVL(:LISTA_VALOR_LIQUIDADO, 'N') <> 'S'\n"
           "   AND O.COMPLEMENTO = 1 AND O.TIPO_COMPLEMENTO = 'N' AND O.ATUALIZA_TITULO = 1 AND "
           "O.CAMPO_MODIFICACAO = 'A'";
}

// The payments of kinds "B", "C" and "D" of settlement types to pay: P is
// the payment's alias, its title's key column is given.
std::string PagamentoListado(const std::string& tipo) {
    // tipo must carry its payment's alias, as the inner TB hides a TB of the surrounding query.
    // The same test filters the history rows, their counts and UltimoPagamento, which keeps the
    // three in agreement about which payments exist.
    return "EXISTS (SELECT 1 FROM KORVA_FIN.TIPO_BAIXA TB WHERE TB.CODIGO_TIPO_BAIXA = " + tipo +
           " AND TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D'))";
}

// Lists one day's payments of a supplier's selected titles, while QTD_BAIXAS counts a title's
// listed payments on all days. A title paid in three parts, one of them on :DATA, gives one row
// with QTD_BAIXAS 3, which is how LeHistorico tells a sole payment from one of several. A null
// :DATA matches no row.
std::string SqlHistoricoPagamento() {
    // Refers to alias X, so it can only stand in the level that selects from X. That level turns
    // it into a column, which the outermost one can test without repeating the two counts.
    const std::string qtd =
        "(SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO P2 WHERE P2.SEQUENCIAL_TITULO_PAGAR = "
        "X.SEQUENCIAL_TITULO_PAGAR"
        " AND " +
        PagamentoListado("P2.CODIGO_TIPO_BAIXA") +
        ") + (SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA F2 WHERE F2.SEQUENCIAL_TITULO_PAGAR = "
        "X.SEQUENCIAL_TITULO_PAGAR AND " +
        PagamentoListado("F2.CODIGO_TIPO_BAIXA") + ")";
    const std::string titulos = "T.SEQUENCIAL_TITULO_PAGAR IN " + std::string(kSelecionados) +
                                " AND T.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    // DESCRICAO gains the amount when the payment comes from PAGAMENTO_FATURA or the title has
    // more than one; a sole bank payment shows just its type, document and bank. Type 29 leaves
    // out the document number. The order starts with the title's key so that a title's rows stay
    // together, which LeHistorico needs to print its number once; FATURA and CHAVE settle ties
    // within a date.
    return "SELECT Y.DATA_PAGAMENTO, Y.DATA_BAIXA, Y.VALOR_LIQUIDO, Y.QTD_BAIXAS, "
           "Y.SEQUENCIAL_TITULO_PAGAR,\n"
           "       Y.NUMERO_TITULO, Y.OBSERVACAO,\n"
           "       Y.DESCRICAO_BASE || CASE WHEN Y.FATURA = 1 OR Y.QTD_BAIXAS > 1\n"
           "            THEN ' no valor de ' || Y.CIFRA || ' ' || TO_CHAR(Y.VALOR_LIQUIDO, "
           "'FM99G999G990D00') END DESCRICAO\n"
           "  FROM (SELECT X.*, " +
           qtd +
           " QTD_BAIXAS\n"
           "          FROM (SELECT P.DATA_PAGAMENTO, T.DATA_BAIXA, P.VALOR_LIQUIDO, "
           "T.SEQUENCIAL_TITULO_PAGAR,\n"
           "                       'Título No. ' || T.NUMERO_TITULO || ': ' NUMERO_TITULO, P.OBSERVACAO, "
           "I.CIFRA,\n"
           "                       0 FATURA, P.SEQUENCIAL_PAGAMENTO_TITULO CHAVE,\n"
           "                       CASE WHEN P.CODIGO_TIPO_BAIXA = 29\n"
           "                            THEN TB.DESCRICAO || ' do Banco ' || B.CODIGO_BANCO || ' - ' || "
           "B.NOME\n"
           "                            ELSE TB.DESCRICAO || ' Nº ' || M.DOCUMENTO || ' do Banco ' || "
           "B.CODIGO_BANCO\n"
           "                                 || ' - ' || B.NOME END DESCRICAO_BASE\n"
           "                  FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
           "                  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = "
           "P.SEQUENCIAL_TITULO_PAGAR\n"
           "                  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA\n"
           "                  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = "
           "P.SEQUENCIAL_MOVIMENTO\n"
           "                  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC\n"
           "                         ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
           "                  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
           "                  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
           "                 WHERE " +
           titulos + " AND " + PagamentoListado("P.CODIGO_TIPO_BAIXA") +
           "\n"
           "                   AND TRUNC(P.DATA_PAGAMENTO) = TRUNC(:DATA)\n"
           "                UNION ALL\n"
           "                SELECT F.DATA_PAGAMENTO, T.DATA_BAIXA, F.VALOR_LIQUIDO, "
           "T.SEQUENCIAL_TITULO_PAGAR,\n"
           "                       'Título No. ' || T.NUMERO_TITULO || ': ', F.OBSERVACAO, I.CIFRA, 1, "
           "F.ID_PAGAMENTO_FATURA,\n"
           "                       TB.DESCRICAO\n"
           "                  FROM KORVA_FIN.PAGAMENTO_FATURA F\n"
           "                  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = "
           "F.SEQUENCIAL_TITULO_PAGAR\n"
           "                  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
           "                  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
           "                 WHERE " +
           titulos + " AND " + PagamentoListado("F.CODIGO_TIPO_BAIXA") +
           "\n"
           "                   AND TRUNC(F.DATA_PAGAMENTO) = TRUNC(:DATA)) X) Y\n"
           " ORDER BY Y.SEQUENCIAL_TITULO_PAGAR, Y.DATA_PAGAMENTO, Y.FATURA, Y.CHAVE";
}

// Takes no parameters and does not group the selected titles by supplier or look at the receipt
// date. T is joined beside the view because the shared payee columns and joins are written against
// that alias. At most one of ACRESCIMOS and DESCONTOS is above zero: a value of 100 with a net of
// 110 gives 10 and 0.
std::string SqlReciboLayoutA() {
    return "SELECT V.SEQUENCIAL_TITULO_PAGAR, V.CODIGO_FORNECEDOR, V.VALOR, V.NUMERO_TITULO, V.MORA_DIARIA,\n"
           "       V.VALOR_JUROS, V.MULTA, V.DESCONTO, V.ABATIMENTO, V.DESCONTO_DIARIO, V.DIAS, "
           "V.DATA_VENCIMENTO,\n"
           "       V.VALOR_LIQUIDO,\n" +
           std::string(kFavorecidoColunas) + ",\n       UPPER(E.CIDADE) || ', ' || " +
           DataExtenso("V.DATA_VENCIMENTO") +
           " DATA_VENCIMENTO_DESC,\n"
           "       'Recebemos de ' || UPPER(E.RAZAO_SOCIAL) RECEBEMOS_DE,\n       " +
           CgcFormatado("NVL(FO.TIPO_PESSOA, CL.TIPO_PESSOA)", "NVL(FO.CGC, CL.CGC)") +
           " CGC,\n"
           "       GREATEST(V.VALOR_LIQUIDO - V.VALOR, 0) ACRESCIMOS, GREATEST(V.VALOR - V.VALOR_LIQUIDO, 0) "
           "DESCONTOS\n"
           "  FROM KORVA_FIN.V_TITULO_PAGAR V\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR\n" +
           kFavorecidoJuncoes + " WHERE V.SEQUENCIAL_TITULO_PAGAR IN " + kSelecionados +
           "\n"
           "   AND KORVA.PERMISSAO_EMPRESA(V.CODIGO_EMPRESA) = 1\n"
           " ORDER BY V.NUMERO_TITULO, V.SEQUENCIAL_TITULO_PAGAR";
}

// Hands back a closed query owned by the caller. Parameters have to be set before Open, either
// directly or in a BeforeOpen handler.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

std::string Valor(double v) { return rtl::FormatFloat("#,##0.00", v); }
// Turns null into an empty string, so captions and memo texts can be joined without a test at each
// field.
std::string Texto(db::TDataSet& d, const char* campo) {
    const Variant v = d.FieldByName(campo).Value();
    return v.IsNullOrEmpty() ? std::string() : v.AsString();
}

// ---- report building

print::TLabel& Rotulo(print::TBand& b, const std::string& nome, const std::string& texto, double left,
                      double top, double width, double tamanho = 9, bool negrito = false) {
    // The name is the key by which the Detalhe methods find the label again, so it must be unique
    // within the report. The height follows the font: size 8 gives 3.6, within the 4-unit row
    // pitch of the firm and payee blocks in Copia.
    print::TLabel& l = b.Add<print::TLabel>(nome);
    l.Caption = texto;
    l.Left = left;
    l.Top = top;
    l.Width = width;
    l.Height = tamanho * 0.45;
    l.Font.Size = tamanho;
    l.Font.Bold = negrito;
    return l;
}

print::TMemo& Memo(print::TBand& b, const std::string& nome, double left, double top, double width,
                   double height) {
    print::TMemo& m = b.Add<print::TMemo>(nome);
    m.Left = left;
    m.Top = top;
    m.Width = width;
    m.Height = height;
    m.Font.Size = 9;
    // The parts below a memo sit at positions worked out from its fixed height, so it must not
    // grow with its text.
    m.Stretch = false;
    return m;
}

// Dereferences the cast result directly, so the name must exist in the report with that type. For
// parts that only some layouts have, the callers use FindComponent with a dynamic_cast and test
// for null instead.
print::TLabel& RotuloDe(print::TReport& r, const std::string& nome) {
    return *dynamic_cast<print::TLabel*>(r.FindComponent(nome));
}
print::TMemo& MemoDe(print::TReport& r, const std::string& nome) {
    return *dynamic_cast<print::TMemo*>(r.FindComponent(nome));
}

std::unique_ptr<print::TReport> NovoRelatorio(const std::string& titulo) {
    auto r = std::make_unique<print::TReport>();
    r->ReportTitle = titulo;
    r->PageSetup.PaperSize = print::TPaperSize::A4;
    r->PageSetup.MarginLeft = r->PageSetup.MarginRight = 10;
    r->PageSetup.MarginTop = r->PageSetup.MarginBottom = 8;
    r->AllowPrintToFile = true;
    return r;
}

// What each copy of a receipt of layouts B to F holds.
struct Modelo {
    // Besides the blocks the flags switch on, the letter itself changes wording and sizes in
    // Copia. The reports are built with positional braces, so {'E', true} sets vencimentos and
    // {'C', false, true} sets formas; swapping the two fields would swap the blocks without a
    // compile error.
    char layout;
    bool vencimentos = false;  // E: "Vencimento(s):"
    bool formas = false;       // C, D: payment and observation memos; F: payment lines
};

// One copy of a receipt from `top` of the detail band; the names of its
// parts end in the copy's suffix ("_1", "_2").
void Copia(print::TBand& b, double top, const std::string& via, const std::string& s, const Modelo& m) {
    // Positions are offsets from top, so the same code draws the second copy further down.
    // Captions left empty here are placeholders that the Detalhe methods fill for each row,
    // looking them up by name plus suffix; renaming a part means renaming it there too.
    const bool f = m.layout == 'F';
    Rotulo(b, "L_Recibo" + s, "  Recibo", 0, top, 60, 16, true);
    if (!via.empty()) Rotulo(b, "L_Via" + s, via, 160, top, 30, 9, true);
    print::TImage& logo = b.Add<print::TImage>("Logo" + s);
    logo.Left = 0;
    logo.Top = top + 9;
    logo.Width = 30;
    logo.Height = 14;
    Rotulo(b, "L_ValorRecebido" + s, "Valor Recebido", 120, top + 9, 40, 9, true);
    Rotulo(b, "L_RS" + s, "R$", 120, top + 14, 8, 11, true);
    Rotulo(b, "ValorPago" + s, "", 128, top + 14, 50, 11, true);
    // the paying firm
    const double e = top + 9;
    Rotulo(b, "L_Empresa" + s, "Empresa", 34, e, 20, 8, true);
    Rotulo(b, "Empresa" + s, "", 54, e, 64, 8);
    Rotulo(b, "L_Filial" + s, f ? "Endereço" : "Filial", 34, e + 4, 20, 8, true);
    Rotulo(b, "Filial" + s, "", 54, e + 4, 64, 8);
    Rotulo(b, "Endereco" + s, "", 54, e + 8, 64, 8);
    Rotulo(b, "L_Inscricao" + s, f ? "Inscrição Estadual" : "Inscr. Est.", 34, e + 12, 28, 8, true);
    Rotulo(b, "Inscricao" + s, "", 62, e + 12, 56, 8);
    Rotulo(b, "L_Cnpj" + s, "CNPJ", 34, e + 16, 20, 8, true);
    Rotulo(b, "Cnpj" + s, "", 54, e + 16, 64, 8);
    Rotulo(b, "L_Fone" + s, "Fone/Fax", 120, e + 16, 20, 8, true);
    Rotulo(b, "Fone" + s, "", 140, e + 16, 50, 8);
    // declaration, amount and reference
    Memo(b, "Declaracao" + s, 0, top + 31, 190, 13);
    // This wording stays on B, E and F. DetalheC replaces it on C and D with a partial, total or
    // final one.
    Rotulo(b, "Referencia" + s, "referente ao pagamento do(s):", 0, top + 45, 190, 9, true);
    Rotulo(b, "L_Titulos" + s, "Título(s):", 0, top + 50, 30, 9, true);
    Memo(b, "Titulos" + s, 30, top + 50, 160, 8);
    Rotulo(b, "L_Emissoes" + s, f ? "Data de Emissão:" : "Emissão(ões):", 0, top + 58, 30, 9, true);
    Memo(b, "Emissoes" + s, 30, top + 58, 160, 8);
    // From here the layouts differ, and y runs down past the blocks that are included. Each step
    // must match the one in AlturaCopia. With top at 0, the closing text lands at 66 on B, at 74
    // on E and at 112 on C, D and F (66 + 24 + 22, or 66 + 46 on D).
    double y = top + 66;
    if (m.vencimentos) {
        Rotulo(b, "L_Vencimentos" + s, "Vencimento(s):", 0, y, 30, 9, true);
        Memo(b, "Vencimentos" + s, 30, y, 160, 8);
        y += 8;
    }
    if (m.formas) {
        const bool d = m.layout == 'D';
        Rotulo(b, "L_Formas" + s,
               f ? "Através das formas de Pagamento:" : "Através das formas de pagamento:", 0, y, 80, 9,
               true);
        // The memo starts 5 below its label and the step after it leaves 1 spare: 5 + 40 + 1 = 46
        // on D, 5 + 18 + 1 = 24 on C and F.
        Memo(b, "Formas" + s, 0, y + 5, 190, d ? 40 : 18).Font.Size = 8;
        y += d ? 46 : 24;
        if (m.layout == 'C' || f) {
            Rotulo(b, "L_Observacoes" + s, f ? "Observação:" : "Observações:", 0, y, 40, 9, true);
            // C splits the width of 190 into 40 for title numbers and 150 for observations, which
            // DetalheC fills line against line. F has no numbers and uses the full width. D does
            // not enter this block, so its report has neither memo.
            if (!f) Memo(b, "ObsNumeros" + s, 0, y + 5, 40, 16).Font.Size = 8;
            Memo(b, "Observacoes" + s, f ? 0 : 40, y + 5, f ? 190 : 150, 16).Font.Size = 8;
            y += 22;
        }
    }
    Memo(b, "Fecho" + s, 0, y, 190, 9);
    Rotulo(b, "CidadeData" + s, "", 100, y + 10, 90, 9);
    // the payee's signature block
    const double a = y + 20;
    print::TLine& linha = b.Add<print::TLine>("Linha" + s);
    linha.Left = 0;
    linha.Top = a;
    linha.Width = 90;
    linha.Height = 1;
    Rotulo(b, "L_Assinatura" + s, "Assinatura", 0, a + 1, 40, 8);
    // DetalheB overwrites these four captions whole and repeats their prefixes, so a change of
    // wording has to be made in both places.
    Rotulo(b, "Nome" + s, "Nome: ", 0, a + 5, 190, 8);
    Rotulo(b, "EnderecoFav" + s, "Endereço: ", 0, a + 9, 190, 8);
    Rotulo(b, "CidadeFav" + s, "Cidade: ", 0, a + 13, 120, 8);
    Rotulo(b, "CpfCnpj" + s, "CPF/CNPJ: ", 120, a + 13, 70, 8);
}

// The fixed part is 66 down to the first optional block, 20 for the closing text with city and
// date, and 18 for the signature. That gives 104 on B, 112 on E and 150 on C, D and F. It must
// follow a change of the steps in Copia, or the second copy would overlap the first.
double AlturaCopia(const Modelo& m) {
    double h = 66 + 20 + 18;
    if (m.vencimentos) h += 8;
    if (m.formas) h += m.layout == 'D' ? 46 : 24;
    if (m.formas && m.layout != 'D') h += 22;
    return h;
}

// DetalheB prints this full discharge on layouts B to E. On F, DetalheF keeps it only when the
// row's titles are all settled.
const char* const kQuitacao =
    "Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, nada mais tendo a "
    "receber. ";

}  // namespace

// ---- the form's side

TF_Titulo_Pagar_DataPagamento::~TF_Titulo_Pagar_DataPagamento() = default;

// Has to run before Relatorio: the pipelines bind to the query objects created here, and
// CriaRelatorios stores the pipelines' pointers. Since the reports are not rebuilt once they
// exist, replacing the queries later would leave them tied to the old objects.
void TF_Titulo_Pagar_DataPagamento::CriaConsultas() {
    Q_Empresa_Report = Consulta(SqlEmpresa(true));
    Q_Firma = Consulta(SqlEmpresa(false));
    Q_Recibo = Consulta(SqlRecibo());
    Q_Recibo->BeforeOpen = [this](db::TDataSet& d) { Q_ReciboBeforeOpen(d); };
    // NVL over SUM gives 0 rather than null when no payment matches, so the callers get a number
    // to compare and print.
    Q_Pagamento = Consulta("SELECT NVL(SUM(G.VALOR), 0) VALOR_PAGO FROM (" + SqlPagamentos() + ") G");
    // RPAD lines the payments up in columns. NVL to a blank comes first because RPAD of null is
    // null in Oracle, and the padding would be lost.
    Q_FormaPagamento = Consulta(
        "SELECT 'Tipo: ' || RPAD(NVL(G.TIPO, ' '), 30) TIPO, 'Documento: ' || RPAD(NVL(G.DOCUMENTO, ' '), "
        "35) DOCUMENTO,\n"
        "       'Data: ' || TO_CHAR(G.DATA, 'DD/MM/RRRR') DATA, 'Valor : ' || TO_CHAR(G.VALOR, "
        "'FM99G999G990D00') VALOR\n"
        "  FROM (" +
        SqlPagamentos() + ") G\n ORDER BY G.DATA");
    Q_FormaPagamento->BeforeOpen = [this](db::TDataSet& d) { Q_FormaPagamentoBeforeOpen(d); };
    Q_HistoricoPagamento = Consulta(SqlHistoricoPagamento());
    Q_Recibo_layoutA = Consulta(SqlReciboLayoutA());
    PL_Recibo = std::make_unique<print::TDBPipeline>(*Q_Recibo);
    PL_ReciboA = std::make_unique<print::TDBPipeline>(*Q_Recibo_layoutA);
}

// Binding at open time means a changed date or mode takes effect at the next Close and Open, with
// no need to rebuild the query.
void TF_Titulo_Pagar_DataPagamento::Q_ReciboBeforeOpen(db::TDataSet&) {
    Q_Recibo->ParamByName("DATA").SetValue(DataRecibo());
    Q_Recibo->ParamByName("LISTA_VALOR_LIQUIDADO").SetValue(Variant(v_lista_valor_liquidado));
}

void TF_Titulo_Pagar_DataPagamento::Q_FormaPagamentoBeforeOpen(db::TDataSet&) {
    // Takes the supplier from the current row of Q_Recibo, which must be open and on the receipt
    // being printed.
    Q_FormaPagamento->ParamByName("CODIGO_FORNECEDOR")
        .SetValue(Q_Recibo->FieldByName("CODIGO_FORNECEDOR").Value());
    Q_FormaPagamento->ParamByName("LISTA_VALOR_LIQUIDADO").SetValue(Variant(v_lista_valor_liquidado));
}

char TF_Titulo_Pagar_DataPagamento::Layout(const Variant& ImprimeReciboPagar) {
    // Compares the whole text, case included: 'LAYOUT_C' gives 'C', while null or a value not in
    // the list gives 'A'.
    const std::string v = ImprimeReciboPagar.IsNullOrEmpty() ? "" : ImprimeReciboPagar.AsString();
    for (char l : {'B', 'C', 'D', 'E', 'F'})
        if (v == std::string("LAYOUT_") + l) return l;
    return 'A';
}

void TF_Titulo_Pagar_DataPagamento::AbreEmpresa(const Variant& CodigoEmpresa) {
    // ImprimeRecibo does not open these two, so the company has to be passed here before B to F
    // are printed. Both move together because DetalheB mixes them: it takes the state registration
    // from Q_Empresa_Report even when the rest of the firm comes from Q_Firma.
    for (db::TQuery* q : {Q_Empresa_Report.get(), Q_Firma.get()}) {
        q->Close();
        q->ParamByName("CODIGO_EMPRESA").SetValue(CodigoEmpresa);
        q->Open();
    }
}

Variant TF_Titulo_Pagar_DataPagamento::UltimoPagamento(const Variant& SequencialTituloPagar) {
    // GREATEST returns null in Oracle when one argument is null, so a title with payments in only
    // one table would lose its date; NVL puts 01/01/1900 in the gap. A bank payment on 5 March and
    // none in PAGAMENTO_FATURA therefore gives 5 March.
    auto q = Consulta(
        "SELECT GREATEST(NVL((SELECT MAX(P.DATA_PAGAMENTO) FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
        "                      WHERE P.SEQUENCIAL_TITULO_PAGAR = :T1 AND " +
        PagamentoListado("P.CODIGO_TIPO_BAIXA") +
        "), TO_DATE('01/01/1900', 'DD/MM/YYYY')),\n"
        "                NVL((SELECT MAX(F.DATA_PAGAMENTO) FROM KORVA_FIN.PAGAMENTO_FATURA F\n"
        "                      WHERE F.SEQUENCIAL_TITULO_PAGAR = :T2 AND " +
        PagamentoListado("F.CODIGO_TIPO_BAIXA") + "), TO_DATE('01/01/1900', 'DD/MM/YYYY'))) DATA FROM DUAL");
    q->ParamByName("T1").SetValue(SequencialTituloPagar);
    q->ParamByName("T2").SetValue(SequencialTituloPagar);
    q->Open();
    const Variant v = q->FieldByName("DATA").Value();
    // The filler date coming back means neither table had a listed payment, and the caller gets
    // null instead of a date in 1900.
    if (v.IsNullOrEmpty() || v.AsDateTime() <= rtl::EncodeDate(1900, 1, 1)) return Variant::Null();
    return v;
}

void TF_Titulo_Pagar_DataPagamento::ReabreRecibo() {
    // Closing first makes Open run the query again, and Q_ReciboBeforeOpen with it, so the current
    // date and mode are used.
    Q_Recibo->Close();
    Q_Recibo->Open();
}

TF_Titulo_Pagar_DataPagamento::Historico TF_Titulo_Pagar_DataPagamento::LeHistorico() {
    // Reads the day's payments of the supplier on Q_Recibo's current row and gathers their sum,
    // their description lines and their observations. When there is no payment that day, h is
    // returned as built, with nothing added.
    Historico h;
    db::TQuery& q = *Q_HistoricoPagamento;
    q.Close();
    q.ParamByName("CODIGO_FORNECEDOR").SetValue(Q_Recibo->FieldByName("CODIGO_FORNECEDOR").Value());
    q.ParamByName("DATA").SetValue(DataRecibo());
    q.Open();
    if (q.IsEmpty()) return h;
    q.First();
    const int qtd = q.FieldByName("QTD_BAIXAS").AsInteger();
    const Variant baixa = q.FieldByName("DATA_BAIXA").Value();
    const Variant pagamento = q.FieldByName("DATA_PAGAMENTO").Value();
    // True while the title is open or when it was settled on a day other than this payment's.
    // DateOf drops the time, so a payment at 09:00 and a settlement stored at midnight of the same
    // day still agree.
    const bool difere =
        baixa.IsNullOrEmpty() || rtl::DateOf(baixa.AsDateTime()) != rtl::DateOf(pagamento.AsDateTime());
    // The first row decides the wording for the whole receipt. A title settled on the payment day
    // reads total after a single payment and final after three; one still open reads partial in
    // both cases.
    if (qtd == 1)
        h.referencia =
            difere ? "referente ao pagamento parcial do(s):" : "referente ao pagamento total do(s):";
    else if (qtd > 1)
        h.referencia =
            difere ? "referente ao pagamento parcial do(s):" : "referente ao pagamento final do(s):";
    double anterior = 0;
    bool primeira = true;
    for (; !q.Eof(); q.Next()) {
        h.valor += q.FieldByName("VALOR_LIQUIDO").AsFloat();
        h.formas.push_back(Texto(q, "DESCRICAO"));
        const std::string obs = Texto(q, "OBSERVACAO");
        // A payment without an observation still counts, as its amount and description were taken
        // above; it only adds no line to the two observation lists.
        if (obs.empty()) continue;
        const double titulo = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
        // numeros and observacoes grow together, one entry each, so that line n of one memo
        // belongs to line n of the other. Further observations of the same title get a blank in
        // place of its number: two for title 10 and one for title 11 give number, blank, number.
        // This relies on the query keeping a title's rows together.
        h.numeros.push_back(!primeira && titulo == anterior ? " " : Texto(q, "NUMERO_TITULO"));
        h.observacoes.push_back(obs);
        anterior = titulo;
        primeira = false;
    }
    return h;
}

namespace {

std::string Linhas(const std::vector<std::string>& v, size_t limite) {
    // Takes at most limite entries: a, b and c with a limit of 2 give a and b on two lines. No
    // newline follows the last one, and an empty list gives an empty text.
    std::string s;
    for (size_t i = 0; i < v.size() && i < limite; ++i) s += (i ? "\n" : "") + v[i];
    return s;
}

}  // namespace

// Fills both copies (or the single one) of a receipt of layouts B to F from
// the current receipt row, the firm, the amount and its words.
void TF_Titulo_Pagar_DataPagamento::DetalheB(print::TReport& r) {
    db::TQuery& rec = *Q_Recibo;
    // F is recognised by the address of its report. It reads the firm from Q_Empresa_Report, which
    // alone has the formatted ids; the other layouts read Q_Firma.
    const bool f = &r == ppRLayout_F.get();
    db::TQuery& firma = f ? *Q_Empresa_Report : *Q_Firma;
    // the paid total of this row's supplier
    Q_Pagamento->Close();
    Q_Pagamento->ParamByName("CODIGO_FORNECEDOR").SetValue(rec.FieldByName("CODIGO_FORNECEDOR").Value());
    Q_Pagamento->ParamByName("LISTA_VALOR_LIQUIDADO").SetValue(Variant(v_lista_valor_liquidado));
    Q_Pagamento->Open();
    // Outside 'S' mode this sum covers all dates: a supplier paid 100 last week and 50 today gives
    // 150. B, E and F print it as it is, while DetalheC puts the day's 50 in its place on C and D.
    const double pago = Q_Pagamento->FieldByName("VALOR_PAGO").AsFloat();
    v_valor_titulo = rec.FieldByName("VALOR_TITULO").AsFloat();
    for (const char* s : {"_1", "_2"}) {
        const std::string x = s;
        // D is built with one copy, so it has no part ending in _2, and RotuloDe would dereference
        // null without this test.
        if (!r.FindComponent("Empresa" + x)) continue;
        RotuloDe(r, "ValorPago" + x).Caption = Valor(pago);
        RotuloDe(r, "Empresa" + x).Caption = Texto(firma, "RAZAO_SOCIAL");
        RotuloDe(r, "Filial" + x).Caption = Texto(firma, "FILIAL");
        RotuloDe(r, "Endereco" + x).Caption = Texto(firma, "ENDERECO");
        RotuloDe(r, "Inscricao" + x).Caption =
            Texto(*Q_Empresa_Report, f ? "INSCRICAO_ESTADUAL_FORMATADO" : "INSCRICAO_ESTADUAL");
        RotuloDe(r, "Cnpj" + x).Caption = f ? Texto(*Q_Empresa_Report, "CGC_FORMATADO") : Texto(firma, "CGC");
        RotuloDe(r, "Fone" + x).Caption = Texto(firma, "FAX");
        MemoDe(r, "Declaracao" + x).Text =
            std::string(f ? "DECLARO, para os devidos fins de direito, ter recebido da empresa "
                          : "DECLARO, para os devidos fins de direito, ter recebido da firma ") +
            Texto(firma, "RAZAO_SOCIAL") + " a importância líquida de R$ " + Valor(pago) + " " +
            ValorExtenso(pago);
        MemoDe(r, "Titulos" + x).Text = Texto(rec, "NUMERO_TITULO");
        MemoDe(r, "Emissoes" + x).Text = Texto(rec, "EMISSAO");
        // Only layout E is built with this memo, hence the cast and test in place of MemoDe.
        if (auto* v = dynamic_cast<print::TMemo*>(r.FindComponent("Vencimentos" + x)))
            v->Text = Texto(rec, "VENCIMENTO");
        MemoDe(r, "Fecho" + x).Text = kQuitacao;
        RotuloDe(r, "CidadeData" + x).Caption =
            Texto(firma, f ? "CIDADE_UF" : "CIDADE") + ", " + Texto(rec, "ATUAL_EMISSAO");
        RotuloDe(r, "Nome" + x).Caption = "Nome: " + Texto(rec, "RAZAO_SOCIAL");
        RotuloDe(r, "EnderecoFav" + x).Caption = "Endereço: " + Texto(rec, "ENDERECO");
        RotuloDe(r, "CidadeFav" + x).Caption = "Cidade: " + Texto(rec, "CIDADE") + " - " + Texto(rec, "UF");
        RotuloDe(r, "CpfCnpj" + x).Caption = "CPF/CNPJ: " + Texto(rec, "CGC");
    }
}

// Layouts C and D: the reference worked out from the day's payments, the
// running amount in the boxes and words, the payment lines (four on C) and
// on C the observations with their title numbers.
void TF_Titulo_Pagar_DataPagamento::DetalheC(print::TReport& r, bool limita) {
    // Must come first: it fills the shared parts but also writes an amount and a declaration based
    // on all the payments. The lines below overwrite both with the day's figures; in the other
    // order the wrong total would stay on the receipt.
    DetalheB(r);
    v_valor_titulo = 0;
    const Historico h = LeHistorico();
    v_valor_titulo += h.valor;
    // The payment memo is 18 high on C and takes four lines; on D it is 40 high and gets the full
    // list.
    const size_t limite = limita ? 4 : h.formas.size();
    for (const char* s : {"_1", "_2"}) {
        const std::string x = s;
        if (!r.FindComponent("Empresa" + x)) continue;
        RotuloDe(r, "Referencia" + x).Caption = h.referencia;
        RotuloDe(r, "ValorPago" + x).Caption = Valor(v_valor_titulo);
        MemoDe(r, "Declaracao" + x).Text =
            "DECLARO, para os devidos fins de direito, ter recebido da firma " +
            Texto(*Q_Firma, "RAZAO_SOCIAL") + " a importância líquida de R$ " + Valor(v_valor_titulo) + " " +
            ValorExtenso(v_valor_titulo);
        MemoDe(r, "Formas" + x).Text = Linhas(h.formas, limite);
        // D has neither observation memo, so both lookups come back null there. Using the same
        // limit of 4 on both lists keeps the numbers beside their observations.
        if (auto* n = dynamic_cast<print::TMemo*>(r.FindComponent("ObsNumeros" + x)))
            n->Text = Linhas(h.numeros, 4);
        if (auto* o = dynamic_cast<print::TMemo*>(r.FindComponent("Observacoes" + x)))
            o->Text = Linhas(h.observacoes, 4);
    }
}

// Layout F: the payment lines of the row's supplier and the closing sentence
// by whether its titles are liquidated.
void TF_Titulo_Pagar_DataPagamento::DetalheF(print::TReport& r) {
    DetalheB(r);
    // The column is a minimum over the row's titles, so it is 0 as soon as one of them has no
    // settlement date. One open title among several is enough to withhold the full discharge.
    const bool liquidada = Texto(*Q_Recibo, "BAIXA_LIQUIDADA") != "0";
    // Reopening for each row makes the BeforeOpen handler bind that row's supplier. Without it, a
    // second receipt would repeat the first supplier's payments.
    Q_FormaPagamento->Close();
    Q_FormaPagamento->Open();
    std::vector<std::string> linhas;
    for (Q_FormaPagamento->First(); !Q_FormaPagamento->Eof(); Q_FormaPagamento->Next())
        linhas.push_back(Texto(*Q_FormaPagamento, "TIPO") + " " + Texto(*Q_FormaPagamento, "DOCUMENTO") +
                         " " + Texto(*Q_FormaPagamento, "DATA") + " " + Texto(*Q_FormaPagamento, "VALOR"));
    // There is no test for a missing copy here because F is built with two. Turning it into a
    // single copy would need the same check as in DetalheB.
    for (const char* s : {"_1", "_2"}) {
        const std::string x = s;
        MemoDe(r, "Fecho" + x).Text = liquidada ? kQuitacao : "Por ser verdade, firmo o presente recibo. ";
        MemoDe(r, "Formas" + x).Text = Linhas(linhas, linhas.size());
        MemoDe(r, "Observacoes" + x).Text = Texto(*Q_Recibo, "OBSERVACAO");
    }
}

print::TReport& TF_Titulo_Pagar_DataPagamento::Relatorio(char Layout) {
    // The reports are built at the first request, so this must precede the dereferences below. The
    // members' numbers don't follow the letters: E is ppReport5, and A, like a letter not listed,
    // is ppReport4.
    CriaRelatorios();
    switch (Layout) {
        case 'B':
            return *ppReport1;
        case 'C':
            return *ppReport2;
        case 'D':
            return *ppReport3;
        case 'E':
            return *ppReport5;
        case 'F':
            return *ppRLayout_F;
        default:
            return *ppReport4;
    }
}

void TF_Titulo_Pagar_DataPagamento::CriaRelatorios() {
    // ppReport1 stands for all six because it is assigned first. Later calls return at once, and
    // the same report objects serve the next print.
    if (ppReport1) return;
    // Captures nothing, so it can be stored in the reports and outlive this method. The list
    // covers B to F (Logo_1, Logo_2) as well as A (ppImage1); for a name the report lacks,
    // CarregaLogo is handed null.
    auto logos = [](print::TReport& r) {
        for (const char* s : {"Logo_1", "Logo_2", "ppImage1"})
            relatorio_pagar::CarregaLogo(dynamic_cast<print::TImage*>(r.FindComponent(s)));
    };
    // Both copies sit in one detail band, 4 units apart, so a row of Q_Recibo prints the whole
    // set. On B, h is 104, the second copy starts at 108 and the band is 212 high; on E the
    // figures are 112, 116 and 228. D asks for one copy and gets a band of 150.
    auto recibo = [&](const Modelo& m, bool duasVias, const char* via1, const char* via2) {
        auto r = NovoRelatorio("Recibo de Pagamento");
        r->DataPipeline = PL_Recibo.get();
        const double h = AlturaCopia(m);
        Copia(r->Detail, 0, via1, "_1", m);
        if (duasVias) Copia(r->Detail, h + 4, via2, "_2", m);
        r->Detail.Height = duasVias ? 2 * h + 4 : h;
        r->BeforePrint = logos;
        return r;
    };
    ppReport1 = recibo({'B'}, true, "1ª Via", "2ª Via");
    // Runs before the band is printed for a row and relies on Q_Recibo standing on that row. The
    // lambda captures this, so the report must not be used after the form is gone.
    ppReport1->Detail.BeforePrint = [this](print::TBand&) { DetalheB(*ppReport1); };
    ppReport2 = recibo({'C', false, true}, true, "", "");
    ppReport2->Detail.BeforePrint = [this](print::TBand&) { DetalheC(*ppReport2, true); };
    ppReport3 = recibo({'D', false, true}, false, "", "");
    ppReport3->Detail.BeforePrint = [this](print::TBand&) { DetalheC(*ppReport3, false); };
    ppReport5 = recibo({'E', true}, true, "", "");
    ppReport5->Detail.BeforePrint = [this](print::TBand&) { DetalheB(*ppReport5); };
    ppRLayout_F = recibo({'F', false, true}, true, "1ª Via", "2ª Via");
    ppRLayout_F->Detail.BeforePrint = [this](print::TBand&) { DetalheF(*ppRLayout_F); };

    // A: one receipt per title
    ppReport4 = NovoRelatorio("Recibo de Pagamento");
    print::TReport& a = *ppReport4;
    // Fed by its own query, so this report advances title by title, where the other five advance
    // by receipt row.
    a.DataPipeline = PL_ReciboA.get();
    print::TBand& d = a.Detail;
    d.Height = 135;
    print::TImage& logo = d.Add<print::TImage>("ppImage1");
    logo.Width = 30;
    logo.Height = 14;
    Rotulo(d, "L_Recibo", "R E C I B O", 70, 2, 60, 16, true);
    const char* const rotulos[] = {"VALOR .....................", "ACRÉSCIMOS..........",
                                   "DESCONTOS...........", "LÍQUIDO..................."};
    // Runs parallel to rotulos and serves both as component suffix and as DataField, so an entry
    // must be a column of Q_Recibo_layoutA.
    const char* const campos[] = {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"};
    for (int i = 0; i < 4; ++i) {
        Rotulo(d, std::string("L_") + campos[i], rotulos[i], 110, 18 + i * 6, 45, 9, true);
        Rotulo(d, std::string("L_RS_") + campos[i], "R$", 155, 18 + i * 6, 8, 9);
        // These four read their column through the pipeline, which is why the BeforePrint handler
        // below doesn't touch them. The rows fall at 18, 24, 30 and 36, clear of the amount in
        // words at 44.
        print::TDBText& v = d.Add<print::TDBText>(std::string("DB_") + campos[i]);
        v.DataField = campos[i];
        v.DisplayFormat = "#,0.00;-#,0.00";
        v.Alignment = print::TAlignment::Right;
        v.Left = 163;
        v.Top = 18 + i * 6;
        v.Width = 27;
        v.Height = 4;
        v.Font.Size = 9;
    }
    Rotulo(d, "L_Importancia", "A Importância de :", 0, 44, 35, 9, true);
    Memo(d, "Extenso", 35, 44, 155, 9);
    Rotulo(d, "L_Referente", "Referente a:", 0, 55, 35, 9, true);
    Rotulo(d, "Referente", "", 35, 55, 155, 9);
    Rotulo(d, "L_Banco", "BANCO", 0, 63, 30, 8, true);
    Rotulo(d, "L_Agencia", "AGENCIA", 40, 63, 30, 8, true);
    Rotulo(d, "L_Conta", "C/ CORRENTE", 80, 63, 40, 8, true);
    Rotulo(d, "Banco", "", 0, 67, 30, 9);
    Rotulo(d, "Agencia", "", 40, 67, 30, 9);
    Rotulo(d, "Conta", "", 80, 67, 40, 9);
    Rotulo(d, "Nome", "", 0, 76, 190, 9, true);
    Rotulo(d, "EnderecoFav", "", 0, 81, 190, 9);
    Rotulo(d, "CidadeFav", "", 0, 86, 120, 9);
    Rotulo(d, "Cnpj", "", 0, 91, 95, 9);
    Rotulo(d, "Fone", "", 95, 91, 95, 9);
    Rotulo(d, "RecebemosDe", "", 0, 100, 190, 9, true);
    Rotulo(d, "DataVencimento", "", 100, 110, 90, 9);
    print::TLine& linha = d.Add<print::TLine>("Linha");
    linha.Left = 0;
    linha.Top = 125;
    linha.Width = 90;
    linha.Height = 1;
    a.BeforePrint = logos;
    // Fills the labels that need joined or worded text, reading the query's current row. The names
    // must match those given to the parts above, since MemoDe and RotuloDe do not check for a
    // missing one.
    d.BeforePrint = [this](print::TBand&) {
        print::TReport& r = *ppReport4;
        db::TQuery& q = *Q_Recibo_layoutA;
        MemoDe(r, "Extenso").Text = ValorExtenso(q.FieldByName("VALOR").AsFloat());
        RotuloDe(r, "Referente").Caption = Texto(q, "NUMERO_TITULO");
        RotuloDe(r, "Banco").Caption = Texto(q, "BANCO");
        RotuloDe(r, "Agencia").Caption = Texto(q, "AGENCIA");
        RotuloDe(r, "Conta").Caption = Texto(q, "CONTA");
        RotuloDe(r, "Nome").Caption = Texto(q, "RAZAO_SOCIAL");
        RotuloDe(r, "EnderecoFav").Caption = Texto(q, "ENDERECO");
        RotuloDe(r, "CidadeFav").Caption = Texto(q, "CIDADE") + " - " + Texto(q, "UF");
        RotuloDe(r, "Cnpj").Caption = "CNPJ/CPF: " + Texto(q, "CGC");
        RotuloDe(r, "Fone").Caption = "FONE: " + Texto(q, "FONE");
        RotuloDe(r, "RecebemosDe").Caption = Texto(q, "RECEBEMOS_DE");
        RotuloDe(r, "DataVencimento").Caption = Texto(q, "DATA_VENCIMENTO_DESC");
    };
}

bool TF_Titulo_Pagar_DataPagamento::ImprimeRecibo(char Layout, const std::string& NumeroTitulo) {
    // Layout should be a letter that Layout() can return. Relatorio maps an unlisted letter to A's
    // report, while the test below opens that report's query only for 'A' itself.
    print::TReport& r = Relatorio(Layout);
    // A needs no parameters and skips the payment test, so it can print a receipt for a title with
    // nothing paid yet.
    if (Layout == 'A') {
        Q_Recibo_layoutA->Close();
        Q_Recibo_layoutA->Open();
    } else {
        // The receipt has to be open before the supplier can be read from its row.
        ReabreRecibo();
        Q_Pagamento->Close();
        Q_Pagamento->ParamByName("CODIGO_FORNECEDOR")
            .SetValue(Q_Recibo->FieldByName("CODIGO_FORNECEDOR").Value());
        Q_Pagamento->ParamByName("LISTA_VALOR_LIQUIDADO").SetValue(Variant(v_lista_valor_liquidado));
        Q_Pagamento->Open();
        const Variant pago = Q_Pagamento->FieldByName("VALOR_PAGO").Value();
        // Tests the supplier of the first receipt row, where the cursor stands after opening.
        // Payments that net to nothing, such as 100 and its reversal of -100, stop the receipt
        // just as having none does. No preview has been shown by then, and false tells the caller
        // so.
        if (pago.IsNullOrEmpty() || pago.AsFloat() <= 0) {
            ui::MessageDlg("Não existe pagamento para o título " + NumeroTitulo + "!",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
            return false;
        }
    }
    r.AllowPrintToFile = true;
    r.DeviceType = "Screen";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(r);
    // True means the preview was run, not that something was printed from it.
    return true;
}
