/*
 * Builds the SQL of the payment-remittance queries and binds it to the five query objects the form
 * exposes. The item query is assembled from two tables of column definitions: one gives each
 * column's expression for title rows and for transfer rows, the other gives columns computed
 * outside the union, with the inner columns they depend on. The constructor loads the full text,
 * and a caller can build a narrower one by naming columns. PosicionaPagamento runs two of the
 * queries in a fixed order: the batch list first, because the row it stops on supplies the account
 * key the parameter query needs.
 */
#include "platform/host/TF_Enviar_Pagamento_Banco.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace hostscreens {

namespace {

// The query comes back set up but closed; its parameters and the Open are left to the code that
// uses it.
std::unique_ptr<db::TQuery> NovaQuery(const std::string& nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// TIPO = 'E' is fixed in the text, so a batch of another type cannot be reached by changing
// SITUACAO. V.* keeps DATA_PAGAMENTO as the view gives it; the extra column is the same day as
// eight digits, year first.
const char* const kSQLPagamento =
    "SELECT /*PRG# 3613*/ V.*,\n"
    "       TO_CHAR(V.DATA_PAGAMENTO,'YYYYMMDD') DATA_PAGAMENTO_ARQUIVO\n"
    "  FROM KORVA_FIN.V_PAGAMENTO_ELETRONICO V\n"
    " WHERE V.SITUACAO = :SITUACAO\n"
    "   AND V.TIPO = 'E'\n"
    " ORDER BY V.DATA_PAGAMENTO, V.SEQUENCIAL_PAGAMENTO";

// With inner joins throughout, an account lacking its company, bank or parameter row gives no row
// at all. NUMERO_CONTA_HSBC takes over all but the last character of a long check digit: account
// 4567 with digit '12' gives '45671' and '2', while digit '2' leaves 4567 as it is. The postcode
// is cut by position and loses its hyphen, so '12345-678' and '12345678' both give '12345' and
// '678'. A CNPJ that is null or not 14 characters long gets type '01'.
const char* const kSQLParametro =
    "SELECT /*PRG# 3613*/ PP.DIRETORIO_ARQUIVO_REMESSA, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CNPJ CNPJ_EMPRESA,\n"
    "       CASE WHEN LENGTH(E.CNPJ) = 14 THEN '02' ELSE '01' END TIPO_INSCRICAO_EMPRESA,\n"
    "       PP.IDENTIFICACAO_EMPRESA, PP.CODIGO_CONVENIO_PAGFOR CODIGO_CONVENIO_PAGAMENTO, PP.CONTA_COMPLEMENTAR,\n"
    "       C.CODIGO_BANCO, B.NOME BANCO, C.AGENCIA CODIGO_AGENCIA, C.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO_CONTA,\n"
    "       CASE WHEN LENGTH(C.DIGITO_CONTA) > 1\n"
    "            THEN C.NUMERO_CONTA || SUBSTR(C.DIGITO_CONTA, 1, LENGTH(C.DIGITO_CONTA) - 1)\n"
    "            ELSE C.NUMERO_CONTA END NUMERO_CONTA_HSBC,\n"
    "       SUBSTR(C.DIGITO_CONTA, LENGTH(C.DIGITO_CONTA), 1) DIGITO_CONTA_HSBC,\n"
    "       E.ENDERECO, E.CIDADE, REPLACE(SUBSTR(E.CEP, 1, 5), '-', '') CEP,\n"
    "       REPLACE(SUBSTR(E.CEP, 6, 4), '-', '') COMPLEMENTO_CEP, E.UF,\n"
    "       SUBSTR(TO_CHAR(C.CODIGO_BANCO), 1, 3) || SUBSTR(C.AGENCIA, 1, 5) ||\n"
    "       LPAD(NVL(PP.IDENTIFICACAO_EMPRESA, '0'), 12, '0') CODIGO_CONVENIO_SANTANDER,\n"
    "       B.VERSAO_LEIAUTE_ARQUIVO_PAGFOR, B.DENSIDADE_GRAVACAO_PAGFOR\n"
    "  FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO PP, KORVA_FIN.CONTA_CORRENTE C, KORVA_FIS.EMPRESA E,\n"
    "       KORVA_FIN.BANCO B\n"
    " WHERE PP.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
    "   AND C.SEQUENCIAL_CONTA_CORRENTE = PP.SEQUENCIAL_CONTA_CORRENTE\n"
    "   AND E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "   AND B.CODIGO_BANCO = C.CODIGO_BANCO";

// Only names ending in two digits count: a name chosen by hand never breaks
// the numbering of the day.
const char* const kSQLRemessa =
    "SELECT /*PRG# 3613*/ NVL(MAX(TO_NUMBER(SUBSTR(NOME_ARQUIVO, LENGTH(NOME_ARQUIVO) - 1, 2))) + 1, 0) REMESSA\n"
    "  FROM KORVA_FIN.PAGAMENTO_ELETRONICO\n"
    " WHERE TRUNC(DATA_PAGAMENTO) = TRUNC(:data)\n"
    "   AND LENGTH(NOME_ARQUIVO) >= 2\n"
    "   AND SUBSTR(NOME_ARQUIVO, LENGTH(NOME_ARQUIVO) - 1, 1) BETWEEN '0' AND '9'\n"
    "   AND SUBSTR(NOME_ARQUIVO, LENGTH(NOME_ARQUIVO), 1) BETWEEN '0' AND '9'";

// UNION, not UNION ALL, folds items of equal FINALIDADE_DOC and MODALIDADE_PAGAMENTO into one row,
// across titles and transfers: three items of '01'/'03' and one of '10'/'41' give lotes 1 and 2,
// both rows with QTDE_LOTES 2. FINALIDADE_DOC is text on both sides and sorts as text, '10' before
// '5'. Items where it is null form no lote. ORDER BY 3 means NUMERO_LOTE.
const char* const kSQLLote =
    "SELECT /*PRG# 3613*/ L.FINALIDADE_DOC, L.MODALIDADE_PAGAMENTO,\n"
    "       ROW_NUMBER() OVER (ORDER BY L.FINALIDADE_DOC, L.MODALIDADE_PAGAMENTO) NUMERO_LOTE,\n"
    "       COUNT(*) OVER () QTDE_LOTES\n"
    "  FROM (SELECT TO_CHAR(M.FINALIDADE_DOC) FINALIDADE_DOC, M.MODALIDADE_PAGAMENTO\n"
    "          FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I, KORVA_FIN.TITULO_PAGAR_MODALIDADE M\n"
    "         WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
    "           AND M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE\n"
    "        UNION\n"
    "        SELECT TO_CHAR(X.FINALIDADE_DOC), X.MODALIDADE_PAGAMENTO\n"
    "          FROM KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X\n"
    "         WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) L\n"
    " WHERE L.FINALIDADE_DOC IS NOT NULL\n"
    " ORDER BY 3";

// One column of the item rows: its name, what gives it on a title row and on
// a transfer row.
struct ColunaArquivo {
    const char* nome;
    const char* titulo;
    // The alias E is KORVA_FIS.EMPRESA here but KORVA_VEN.ENTIDADE in the title expression. A
    // column without a counterpart on transfers still needs an entry such as NULL or 0, since both
    // halves of the union must have the same number of columns.
    const char* transferencia;
};

// The digits of a CNPJ or CPF: all but the check digits right-filled to 13,
// then the two check digits.
#define KORVA_CGC(x) "TRANSLATE(" x ", '0-./', '0')"
// TRANSLATE drops '-', '.' and '/'; the '0' mapped to itself is needed because Oracle returns null
// for an empty replacement string. With '111.222.333-44' the first nine digits are filled to
// '1112223330000' and '44' follows, 15 characters in all. The argument must be a string literal,
// as it is joined to its neighbours by adjacency.
#define KORVA_CPF_13(x)                                                                     \
    "RPAD(SUBSTR(" KORVA_CGC(x) ", 1, LENGTH(" KORVA_CGC(x) ") - 2), 13, '0') || SUBSTR(" \
    KORVA_CGC(x) ", LENGTH(" KORVA_CGC(x) ") - 1, 2)"
// The two expressions of an entry land in the same position of the union, so their types must be
// compatible. DIAS_ATRASO and DATA_PAGAMENTO_SEM_FORMATO read :DATA_PAGAMENTO, so the parameter
// exists just when one of them is in the query. DIAS_ATRASO takes day '1' as Sunday, which needs a
// session whose week starts then. A title due on Saturday and paid on Monday gives 2 - 2 = 0, one
// due on Friday gives 3, and an early payment gives a negative number.
const ColunaArquivo kColunasArquivo[] = {
    // Title items: the chosen payment modality of each title of the batch; transfers between
    // the company's own accounts, the company holding the destination account standing as
    // supplier and payee.
    {"TIPO", "'D'", "'T'"},
    {"SEQUENCIAL_ITEM_PAGAMENTO", "I.SEQUENCIAL_ITEM_PAGAMENTO", "X.ID_ITEM_PAGAMENTO_TRANSF"},
    {"SEQUENCIAL_TITULO_PAGAR", "T.SEQUENCIAL_TITULO_PAGAR", "0"},
    {"CODIGO_FORNECEDOR", "T.CODIGO_FORNECEDOR", "ED.CODIGO_EMPRESA"},
    {"NUMERO_TITULO", "T.NUMERO_TITULO", "SUBSTR(X.DOCUMENTO || '/' || X.COMPLEMENTO, 1, 35)"},
    {"TIPO_DOCUMENTO", "T.TIPO_DOCUMENTO", "'01'"},
    {"NUMERO_TITULO_BANCO", "T.NUMERO_TITULO_BANCO", "NULL"},
    {"DATA_EMISSAO", "TO_CHAR(T.DATA_EMISSAO, 'YYYYMMDD')", "'00000000'"},
    {"DATA_DESCONTO", "TO_CHAR(T.DATA_DESCONTO, 'YYYYMMDD')", "'00000000'"},
    {"DATA_DESCONTO1", "T.DATA_DESCONTO", "NULL"},
    {"DATA_VENCIMENTO", "CASE WHEN M.CODIGO_BANCO_MODALIDADE = 399 THEN TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY') ELSE TO_CHAR(T.DATA_VENCIMENTO, 'YYYYMMDD') END", "TO_CHAR(P.DATA_PAGAMENTO, 'YYYYMMDD')"},
    {"DATA_VENCIMENTO_SEM_FORMATO", "T.DATA_VENCIMENTO", "NULL"},
    {"DATA_VENCIMENTO_ORIGINAL", "T.DATA_VENCIMENTO", "NULL"},
    // Monday payments: a title due on the weekend before is not late.
    {"DIAS_ATRASO", "NVL(TRUNC(:DATA_PAGAMENTO) - (TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) + CASE WHEN TO_CHAR(:DATA_PAGAMENTO, 'D') = '2' THEN CASE TO_CHAR(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO), 'D') WHEN '7' THEN 2 WHEN '1' THEN 1 ELSE 0 END ELSE 0 END), 0)", "0"},
    {"TIPO_DESCONTO", "T.TIPO_DESCONTO", "'P'"},
    {"DESCONTO", "NVL(T.DESCONTO, 0)", "0"},
    {"DESCONTO_DIARIO", "NVL(T.DESCONTO_DIARIO, 0)", "0"},
    {"ABATIMENTO", "NVL(T.ABATIMENTO, 0)", "0"},
    {"DESPESAS", "NVL(T.DESPESAS, 0)", "0"},
    {"MULTA", "NVL(T.MULTA, 0)", "0"},
    {"MORA_DIARIA", "NVL(T.MORA_DIARIA, 0)", "0"},
    {"TAXA_BOLETO", "0", "0"},
    {"VALOR_HONORARIO", "NVL(M.VALOR_HONORARIO, 0)", "0"},
    {"VALOR_BRUTO", "NVL(I.VALOR_PAGAMENTO, M.VALOR)", "X.VALOR"},
    {"VALOR_DOCUMENTO", "NVL(M.VALOR_DOCUMENTO, 0)", "X.VALOR"},
    {"VALOR_NOMINAL_TITULO", "T.VALOR", "X.VALOR"},
    {"CODIGO_INDICE", "CASE WHEN M.CODIGO_INDICE = 1 THEN 9 ELSE M.CODIGO_INDICE END", "9"},
    {"CODIGO_MOEDA", "M.MOEDA", "9"},
    {"MOEDA", "M.MOEDA", "9"},
    {"MODALIDADE_PAGAMENTO", "M.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
    {"DESCRICAO_MODALIDADE", "M.DESCRICAO_MODALIDADE", "NULL"},
    {"FINALIDADE_DOC", "TO_CHAR(M.FINALIDADE_DOC)", "TO_CHAR(X.FINALIDADE_DOC)"},
    {"CODIGO_COMPENSACAO", "M.CODIGO_COMPENSACAO", "X.CODIGO_COMPENSACAO"},
    {"COMP_TIPO_SERVICO", "M.COMP_TIPO_SERVICO", "X.COMP_TIPO_SERVICO"},
    {"CODIGO_BANCO_FORNECEDOR", "M.CODIGO_BANCO_FORNECEDOR", "CD.CODIGO_BANCO"},
    {"NOME_BANCO_FORNECEDOR", "BF.NOME", "BD.NOME"},
    {"CODIGO_ISPB", "BF.CODIGO_ISPB", "BD.CODIGO_ISPB"},
    {"CODIGO_AGENCIA_FORNECEDOR", "M.CODIGO_AGENCIA_FORNECEDOR", "CD.AGENCIA"},
    {"DIGITO_AGENCIA_FORNECEDOR", "M.DIGITO_AGENCIA_FORNECEDOR", "CD.DIGITO_AGENCIA"},
    {"CONTA_CORRENTE", "M.CONTA_CORRENTE_FORNECEDOR", "CD.NUMERO_CONTA"},
    {"DIGITO_CONTA_CORRENTE", "M.DIGITO_CONTA_FORNECEDOR", "CD.DIGITO_CONTA"},
    {"CONTA_CORRENTE_HSBC", "CASE WHEN LENGTH(TRIM(M.DIGITO_CONTA_FORNECEDOR)) > 1 THEN M.CONTA_CORRENTE_FORNECEDOR || SUBSTR(TRIM(M.DIGITO_CONTA_FORNECEDOR), 1, LENGTH(TRIM(M.DIGITO_CONTA_FORNECEDOR)) - 1) ELSE M.CONTA_CORRENTE_FORNECEDOR END", "NULL"},
    {"DIGITO_CONTA_CORRENTE_HSBC", "SUBSTR(TRIM(M.DIGITO_CONTA_FORNECEDOR), LENGTH(TRIM(M.DIGITO_CONTA_FORNECEDOR)), 1)", "NULL"},
    {"TIPO_CONTA", "CASE WHEN M.CODIGO_BANCO_MODALIDADE = 33 THEN M.TIPO_CONTA WHEN M.TIPO_CONTA = 'CC' THEN '1' WHEN M.TIPO_CONTA = 'PP' THEN '2' ELSE TO_CHAR(TO_NUMBER(M.TIPO_CONTA)) END", "'1'"},
    {"TIPO_CONTA_TITULO_PAGAR", "M.TIPO_CONTA", "NULL"},
    {"RAZAO_SOCIAL_FAVORECIDO", "CASE WHEN M.CODIGO_BANCO_MODALIDADE IN (399, 341, 1) THEN NVL(M.RAZAO_SOCIAL_FAVORECIDO, F.RAZAO_SOCIAL) ELSE M.RAZAO_SOCIAL_FAVORECIDO END", "ED.RAZAO_SOCIAL"},
    {"TIPO_PESSOA_FAVORECIDO", "CASE WHEN M.CODIGO_BANCO_MODALIDADE IN (399, 341, 1) THEN NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA) ELSE M.TIPO_PESSOA_FAVORECIDO END", "'J'"},
    {"CNPJ_FAVORECIDO", "TRIM(CASE WHEN M.CODIGO_BANCO_MODALIDADE IN (399, 341, 1) THEN NVL(M.CNPJ_CPF_FAVORECIDO, F.CGC) ELSE M.CNPJ_CPF_FAVORECIDO END)", "ED.CNPJ"},
    {"CPF_FAVORECIDO", KORVA_CPF_13("M.CNPJ_CPF_FAVORECIDO"), "NULL"},
    {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "ED.RAZAO_SOCIAL"},
    {"TIPO_PESSOA", "F.TIPO_PESSOA", "'J'"},
    {"CGC_FORNECEDOR", "F.CGC", "ED.CNPJ"},
    {"CPF_FORNECEDOR", KORVA_CPF_13("F.CGC"), "NULL"},
    {"ENDERECO_FORNECEDOR", "E.ENDERECO", "ED.ENDERECO"},
    {"BAIRRO_FORNECEDOR", "E.BAIRRO", "ED.BAIRRO"},
    {"CIDADE_FORNECEDOR", "E.CIDADE", "ED.CIDADE"},
    {"UF_FORNECEDOR", "E.UF", "ED.UF"},
    {"CEP_FORNECEDOR", "E.CEP", "ED.CEP"},
    {"EMAIL_FORNECEDOR", "NULL", "NULL"},
    {"FONE_FORNECEDOR", "NULL", "NULL"},
    {"CODIGO_BARRA_BOLETO", "M.CODIGO_BARRA_BOLETO", "NULL"},
    {"LINHA_DIGITAVEL_BOLETO", "M.LINHA_DIGITAVEL_BOLETO", "NULL"},
    {"DIGITO_CODIGO_BARRA", "M.DIGITO_CODIGO_BARRA", "NULL"},
    {"FATOR_VENCIMENTO", "M.FATOR_VENCIMENTO", "NULL"},
    {"CAMPO_LIVRE", "M.CAMPO_LIVRE", "X.TIPO_DOCUMENTO"},
    {"CARTEIRA", "M.CARTEIRA", "NULL"},
    {"NOSSO_NUMERO", "M.NOSSO_NUMERO", "NULL"},
    {"DATA_VENCIMENTO_BOLETO", "M.DATA_VENCIMENTO_BOLETO", "NULL"},
    {"DATA_PAGAMENTO_BOLETO", "M.DATA_PAGAMENTO_BOLETO", "NULL"},
    {"CNPJ_CPF_PAGADOR", "M.CNPJ_CPF_PAGADOR", "E.CNPJ"},
    {"RAZAO_SOCIAL_PAGADOR", "M.RAZAO_SOCIAL_PAGADOR", "E.RAZAO_SOCIAL"},
    {"TIPO_PESSOA_PAGADOR", "M.TIPO_PESSOA_PAGADOR", "'J'"},
    {"CNPJ_CPF_SACADOR", "M.CNPJ_CPF_SACADOR", "NULL"},
    {"RAZAO_SOCIAL_SACADOR", "M.RAZAO_SOCIAL_SACADOR", "NULL"},
    {"TIPO_PESSOA_SACADOR", "M.TIPO_PESSOA_SACADOR", "NULL"},
    {"CODIGO_RECEITA_TRIBUTO", "M.CODIGO_RECEITA_TRIBUTO", "NULL"},
    {"TIPO_CONTRIBUINTE", "M.TIPO_CONTRIBUINTE", "NULL"},
    {"ID_CONTRIBUINTE", "M.ID_CONTRIBUINTE", "NULL"},
    {"NOME_CONTRIBUINTE", "M.NOME_CONTRIBUINTE", "NULL"},
    {"EXERCICIO", "M.EXERCICIO", "NULL"},
    {"NUMERO_REFERENCIA_TRIBUTO", "M.NUMERO_REFERENCIA_TRIBUTO", "NULL"},
    {"VALOR_OUTRAS_ENTIDADES", "NVL(M.VALOR_OUTRAS_ENTIDADES, 0)", "0"},
    {"VALOR_RECEITA_BRUTA_ACUMULADA", "M.VALOR_RECEITA_BRUTA_ACUMULADA", "NULL"},
    {"PAGAMENTO_FGTS", "NVL(M.PAGAMENTO_FGTS, 0)", "0"},
    {"NUMERO_LACRE_CONECT_SOCIAL", "M.NUMERO_LACRE_CONECT_SOCIAL", "NULL"},
    {"DIGITO_LACRE_CONECT_SOCIAL", "M.DIGITO_LACRE_CONECT_SOCIAL", "NULL"},
    {"CHAVE_PIX", "M.CHAVE_PIX", "NULL"},
    {"TIPO_CHAVE", "M.TIPO_CHAVE", "NULL"},
    {"PIX_QRCODE", "M.PIX_QRCODE", "NULL"},
    {"REMESSA_PIX", "CASE WHEN M.MODALIDADE_PAGAMENTO IN ('45', '47') THEN 1 ELSE 0 END", "(SELECT VP.REMESSA_PIX FROM KORVA_FIN.V_PAGAMENTO_ELETRONICO VP WHERE VP.SEQUENCIAL_PAGAMENTO = P.SEQUENCIAL_PAGAMENTO)"},
    {"INFORMACAO_PIX", "LPAD(" KORVA_CGC("M.CNPJ_CPF_FAVORECIDO") ", 14, '0') || BF.CODIGO_ISPB || M.TIPO_CONTA", "NULL"},
    {"HORA_CONSULTA_SALDO", "TO_CHAR(M.HORA_CONSULTA_SALDO, 'HH24MI')", "NULL"},
    {"CODIGO_RASTREAMENTO", "M.CODIGO_RASTREAMENTO", "NULL"},
    {"CODIGO_PARAMETRO_PAG_INSS", "PI.CODIGO", "NULL"},
    {"OBSERVACAO_PAGFOR", "NULL", "NULL"},
    {"ORIGEM", "'T'", "'X'"},
    {"INDICATIVO_FORMA_PAGAMENTO", "M.INDICATIVO_FORMA_PAGAMENTO", "'1'"},
    {"CODIGO_DIVIDA_ATIVA", "M.CODIGO_DIVIDA_ATIVA", "NULL"},
    {"CODIGO_FILIAL", "M.CODIGO_FILIAL", "NULL"},
    {"CODIGO_MOTIVO_ALEGACAO", "M.CODIGO_MOTIVO_ALEGACAO", "NULL"},
    {"CODIGO_MUNICIPIO", "M.CODIGO_MUNICIPIO", "NULL"},
    {"ID_FGTS", "M.ID_FGTS", "NULL"},
    {"INSCRICAO_ESTADUAL_TRIBUTO", "M.INSCRICAO_ESTADUAL", "NULL"},
    {"INSTRUCAO", "M.INSTRUCAO", "NULL"},
    {"NOVO_RENAVAM", "M.NOVO_RENAVAM", "NULL"},
    {"RENAVAM", "M.RENAVAM", "NULL"},
    {"PLACA", "M.PLACA", "NULL"},
    {"NUMERO_PARCELA_NOTIFICACAO", "M.NUMERO_PARCELA_NOTIFICACAO", "NULL"},
    {"RECONHECIMENTO_DIVIDA", "M.RECONHECIMENTO_DIVIDA", "NULL"},
    {"UNIDADE_FEDERATIVA", "M.UNIDADE_FEDERATIVA", "NULL"},
    {"CNPJ_CPF_PAGADOR_EMPRESA", "NULL", "NULL"},
    {"DATA_PAGAMENTO_SEM_FORMATO", "TRUNC(:DATA_PAGAMENTO)", "TRUNC(:DATA_PAGAMENTO)"},
};
#undef KORVA_CPF_13
#undef KORVA_CGC

// The columns computed over the rows, and what each needs of them.
struct ColunaSobreItens {
    // Must differ from the names in kColunasArquivo, because V.* already brings those into the
    // same select.
    const char* nome;
    const char* expressao;
    // Inner columns the expression reads through V. They join the inner select even when the
    // caller did not name them; one forgotten here would break a narrow query while the full one
    // still worked.
    std::vector<std::string> usa;
};

// The rows of each kind, shared by the rows and by the batch's count and total.
#define KORVA_TITULOS                                                                                          \
    "  FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"                                                            \
    "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR\n"               \
    "  JOIN KORVA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE\n" \
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"                         \
    "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE\n"                                       \
    "  LEFT JOIN KORVA_FIN.BANCO BF ON BF.CODIGO_BANCO = M.CODIGO_BANCO_FORNECEDOR\n"                           \
    "  LEFT JOIN KORVA_RH.PARAMETRO_PAGAMENTO_INSS PI ON PI.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS\n" \
    " WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
// ED is the company holding the destination account, E the company of the batch. A transfer
// lacking its account or either company drops out of the item rows, the count and the total alike,
// while a missing bank row just leaves the bank columns null.
#define KORVA_TRANSFERENCIAS                                                                              \
    "  FROM KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X\n"                                                    \
    "  JOIN KORVA_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = X.SEQUENCIAL_PAGAMENTO\n"         \
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"                                   \
    "  JOIN KORVA_FIN.CONTA_CORRENTE CD ON CD.SEQUENCIAL_CONTA_CORRENTE = X.SEQUENCIAL_CONTA_CORRENTE\n"     \
    "  JOIN KORVA_FIS.EMPRESA ED ON ED.CODIGO_EMPRESA = CD.CODIGO_EMPRESA\n"                                \
    "  LEFT JOIN KORVA_FIN.BANCO BD ON BD.CODIGO_BANCO = CD.CODIGO_BANCO\n"                                 \
    " WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
// The count and the total are sub-queries of their own: over the rows (an
// analytic COUNT and SUM) they made the database build every row before
// handing out the first, once more at each reading.
const std::vector<ColunaSobreItens>& ColunasSobreItens() {
    // VALOR_TOTAL sums the same expressions VALOR_BRUTO shows on the rows, so the two must change
    // together: titles of 100 and 50 with a transfer of 30 give a total of 180 and a count of 3.
    // Both sub-queries find the batch by its key, so a filter added to the outer query does not
    // change them. VALOR_MORA turns 3 days at 1.50 into 4.50, and a negative delay into 0.
    static const std::vector<ColunaSobreItens> colunas{
        {"VALOR_MORA",
         "CASE WHEN V.DIAS_ATRASO > 0 THEN V.DIAS_ATRASO * V.MORA_DIARIA ELSE 0 END",
         {"DIAS_ATRASO", "MORA_DIARIA"}},
        {"QTD_PAGAMENTOS",
         "(SELECT COUNT(*) FROM (SELECT 1 N\n" KORVA_TITULOS "UNION ALL\nSELECT 1\n" KORVA_TRANSFERENCIAS "       ))",
         {}},
        {"VALOR_TOTAL",
         "(SELECT SUM(S.VALOR) FROM (SELECT NVL(I.VALOR_PAGAMENTO, M.VALOR) VALOR\n" KORVA_TITULOS
         "UNION ALL\nSELECT X.VALOR\n" KORVA_TRANSFERENCIAS "       ) S)",
         {}},
    };
    return colunas;
}

}  // namespace

// Always under the query around (V): the rows' values come with the types the
// whole query gives them (a date or a number as the outer query reads it),
// whatever the columns asked for.
std::string SQLArquivoPagamentoEletronico(const std::vector<std::string>& colunas) {
    const auto pedida = [&](const std::string& nome) {
        return colunas.empty() || std::find(colunas.begin(), colunas.end(), nome) != colunas.end();
    };
    // Takes the names of both tables whether asked for or not, so that the check further down can
    // tell an unknown name from one merely left out.
    std::vector<std::string> conhecidas;
    std::string sobre;
    std::vector<std::string> usadas;
    // The computed columns come first because the next loop has to know, through usadas, which
    // inner columns they read.
    for (const ColunaSobreItens& c : ColunasSobreItens()) {
        conhecidas.push_back(c.nome);
        if (!pedida(c.nome)) continue;
        sobre += std::string(",\n       ") + c.expressao + " " + c.nome;
        usadas.insert(usadas.end(), c.usa.begin(), c.usa.end());
    }
    std::string titulos, transferencias;
    for (const ColunaArquivo& c : kColunasArquivo) {
        conhecidas.push_back(c.nome);
        // A column kept just for a computed one also reaches the caller through V.*: asking for
        // VALOR_MORA alone returns DIAS_ATRASO and MORA_DIARIA as well.
        if (!pedida(c.nome) && std::find(usadas.begin(), usadas.end(), c.nome) == usadas.end()) continue;
        const std::string titulo = c.titulo;
        // A column read as it stands keeps its own name.
        const size_t ponto = titulo.find('.');
        // T.NUMERO_TITULO under the name NUMERO_TITULO needs no alias, whereas M.MOEDA under
        // CODIGO_MOEDA does. The last test turns away an expression with a space or parenthesis,
        // even if the text after its first dot matches the name.
        const bool mesmoNome = ponto != std::string::npos && titulo.substr(ponto + 1) == c.nome &&
                               titulo.find_first_of(" (") == std::string::npos;
        titulos += (titulos.empty() ? "" : ",\n       ") + titulo + (mesmoNome ? "" : std::string(" ") + c.nome);
        // No alias here, since a union takes its column names from the first select. Both lists
        // grow in the same pass, which keeps their positions aligned.
        transferencias += (transferencias.empty() ? "" : ",\n       ") + std::string(c.transferencia);
    }
    // The loops above walk the tables and not the request, so without this check a misspelt name
    // would vanish unnoticed. For the same reason a name given twice yields one column, and
    // columns come in table order, not in the order asked.
    for (const std::string& nome : colunas)
        if (std::find(conhecidas.begin(), conhecidas.end(), nome) == conhecidas.end())
            throw rtl::Exception("A consulta dos itens do pagamento não tem a coluna " + nome + ".");
    // Reached when the request names nothing but QTD_PAGAMENTOS or VALOR_TOTAL, which use no inner
    // column and would leave the inner select empty. VALOR_MORA alone passes, as it brings two.
    if (titulos.empty()) throw rtl::Exception("Nenhuma coluna pedida à consulta dos itens do pagamento.");
    return "SELECT /*PRG# 3613*/ V.*" + sobre + "\n  FROM (\nSELECT " + titulos + "\n" KORVA_TITULOS "UNION ALL\nSELECT " +
           transferencias + "\n" KORVA_TRANSFERENCIAS "       ) V\n";
}
#undef KORVA_TRANSFERENCIAS
#undef KORVA_TITULOS

// The empty braces choose the overload that takes a list. The text is built on the first call, and
// later calls return the same string.
const std::string& SQLArquivoPagamentoEletronico() {
    static const std::string sql = SQLArquivoPagamentoEletronico({});
    return sql;
}

// Each query initializer fills an owning pointer and binds the public reference to the object it
// holds, so these pointers must not be reset while the form lives. Q_Arquivo and SQLArquivo start
// with equal but separate texts, so changing the query leaves SQLArquivo intact. No query is
// opened here.
TF_Enviar_Pagamento_Banco::TF_Enviar_Pagamento_Banco()
    : Q_Pagamento(*(pagamento_ = NovaQuery("Q_Pagamento", kSQLPagamento))),
      Q_Parametro(*(parametro_ = NovaQuery("Q_Parametro", kSQLParametro))),
      Q_Arquivo(*(arquivo_ = NovaQuery("Q_Arquivo", SQLArquivoPagamentoEletronico()))),
      Q_Remessa(*(remessa_ = NovaQuery("Q_Remessa", kSQLRemessa))),
      Q_Lote(*(lote_ = NovaQuery("Q_Lote", kSQLLote))),
      SQLArquivo(SQLArquivoPagamentoEletronico()) {}

TF_Enviar_Pagamento_Banco::~TF_Enviar_Pagamento_Banco() = default;

// Walks the open list instead of filtering in SQL, which leaves Q_Pagamento holding the approved
// batches with its cursor on the wanted one. Keys are compared as exact doubles, which works for
// whole numbers up to 2^53.
bool TF_Enviar_Pagamento_Banco::PosicionaPagamento(double sequencialPagamento) {
    Q_Pagamento.Close();
    Q_Pagamento.ParamByName("SITUACAO").SetAsString("A");
    Q_Pagamento.Open();
    bool achou = false;
    for (Q_Pagamento.First(); !Q_Pagamento.Eof(); Q_Pagamento.Next())
        if (Q_Pagamento.FieldByName("SEQUENCIAL_PAGAMENTO").AsFloat() == sequencialPagamento) {
            achou = true;
            break;
        }
    // Closed before the result is tested, so a failed search does not leave the previous batch's
    // account row open. Q_Pagamento then stays open, past its last row.
    Q_Parametro.Close();
    if (!achou) return false;
    Q_Parametro.ParamByName("SEQUENCIAL_CONTA_CORRENTE")
        .SetAsFloat(Q_Pagamento.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
    Q_Parametro.Open();
    // True tells that the batch was found, not that Q_Parametro has a row: the joins in
    // kSQLParametro can give none, so a caller that needs the parameters has to test for it.
    return true;
}

}  // namespace hostscreens
