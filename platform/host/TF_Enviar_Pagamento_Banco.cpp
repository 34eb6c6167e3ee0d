#include "platform/host/TF_Enviar_Pagamento_Banco.h"

namespace hostscreens {

namespace {

std::unique_ptr<db::TQuery> NovaQuery(const std::string& nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

const char* const kSQLPagamento =
    "SELECT /*PRG# 3613*/ V.*,\n"
    "       TO_CHAR(V.DATA_PAGAMENTO,'YYYYMMDD') DATA_PAGAMENTO_ARQUIVO\n"
    "  FROM KORVA_FIN.V_PAGAMENTO_ELETRONICO V\n"
    " WHERE V.SITUACAO = :SITUACAO\n"
    "   AND V.TIPO = 'E'\n"
    " ORDER BY V.DATA_PAGAMENTO, V.SEQUENCIAL_PAGAMENTO";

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

}  // namespace

const std::string& SQLArquivoPagamentoEletronico() {
    // The digits of a CNPJ or CPF: all but the check digits right-filled to
    // 13, then the two check digits.
#define KORVA_CGC(x) "TRANSLATE(" x ", '0-./', '0')"
#define KORVA_CPF_13(x)                                                                     \
    "RPAD(SUBSTR(" KORVA_CGC(x) ", 1, LENGTH(" KORVA_CGC(x) ") - 2), 13, '0') || SUBSTR(" \
    KORVA_CGC(x) ", LENGTH(" KORVA_CGC(x) ") - 1, 2)"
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
#define KORVA_TRANSFERENCIAS                                                                              \
    "  FROM KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X\n"                                                    \
    "  JOIN KORVA_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = X.SEQUENCIAL_PAGAMENTO\n"         \
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"                                   \
    "  JOIN KORVA_FIN.CONTA_CORRENTE CD ON CD.SEQUENCIAL_CONTA_CORRENTE = X.SEQUENCIAL_CONTA_CORRENTE\n"     \
    "  JOIN KORVA_FIS.EMPRESA ED ON ED.CODIGO_EMPRESA = CD.CODIGO_EMPRESA\n"                                \
    "  LEFT JOIN KORVA_FIN.BANCO BD ON BD.CODIGO_BANCO = CD.CODIGO_BANCO\n"                                 \
    " WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
    // The count and the total are sub-queries of their own: over the rows
    // (an analytic COUNT and SUM) they made the database build every row
    // before handing out the first, once more at each reading.
    static const std::string sql =
        "SELECT /*PRG# 3613*/ V.*,\n"
        "       CASE WHEN V.DIAS_ATRASO > 0 THEN V.DIAS_ATRASO * V.MORA_DIARIA ELSE 0 END VALOR_MORA,\n"
        "       (SELECT COUNT(*) FROM (SELECT 1 N\n" KORVA_TITULOS "UNION ALL\nSELECT 1\n" KORVA_TRANSFERENCIAS
        "       )) QTD_PAGAMENTOS,\n"
        "       (SELECT SUM(S.VALOR) FROM (SELECT NVL(I.VALOR_PAGAMENTO, M.VALOR) VALOR\n" KORVA_TITULOS "UNION ALL\nSELECT X.VALOR\n"
        KORVA_TRANSFERENCIAS "       ) S) VALOR_TOTAL\n"
        "  FROM (\n"
        // Title items: the chosen payment modality of each title of the batch.
        "SELECT 'D' TIPO, I.SEQUENCIAL_ITEM_PAGAMENTO, T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_FORNECEDOR,\n"
        "       T.NUMERO_TITULO, T.TIPO_DOCUMENTO, T.NUMERO_TITULO_BANCO,\n"
        "       TO_CHAR(T.DATA_EMISSAO, 'YYYYMMDD') DATA_EMISSAO,\n"
        "       TO_CHAR(T.DATA_DESCONTO, 'YYYYMMDD') DATA_DESCONTO, T.DATA_DESCONTO DATA_DESCONTO1,\n"
        "       CASE WHEN M.CODIGO_BANCO_MODALIDADE = 399 THEN TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY')\n"
        "            ELSE TO_CHAR(T.DATA_VENCIMENTO, 'YYYYMMDD') END DATA_VENCIMENTO,\n"
        "       T.DATA_VENCIMENTO DATA_VENCIMENTO_SEM_FORMATO, T.DATA_VENCIMENTO DATA_VENCIMENTO_ORIGINAL,\n"
        // Monday payments: a title due on the weekend before is not late.
        "       NVL(TRUNC(:DATA_PAGAMENTO) - (TRUNC(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)) +\n"
        "           CASE WHEN TO_CHAR(:DATA_PAGAMENTO, 'D') = '2' THEN\n"
        "                CASE TO_CHAR(NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO), 'D') WHEN '7' THEN 2 WHEN '1' THEN 1 ELSE 0 END\n"
        "           ELSE 0 END), 0) DIAS_ATRASO,\n"
        "       T.TIPO_DESCONTO, NVL(T.DESCONTO, 0) DESCONTO, NVL(T.DESCONTO_DIARIO, 0) DESCONTO_DIARIO,\n"
        "       NVL(T.ABATIMENTO, 0) ABATIMENTO, NVL(T.DESPESAS, 0) DESPESAS, NVL(T.MULTA, 0) MULTA,\n"
        "       NVL(T.MORA_DIARIA, 0) MORA_DIARIA, 0 TAXA_BOLETO, NVL(M.VALOR_HONORARIO, 0) VALOR_HONORARIO,\n"
        "       NVL(I.VALOR_PAGAMENTO, M.VALOR) VALOR_BRUTO, NVL(M.VALOR_DOCUMENTO, 0) VALOR_DOCUMENTO, T.VALOR VALOR_NOMINAL_TITULO,\n"
        "       CASE WHEN M.CODIGO_INDICE = 1 THEN 9 ELSE M.CODIGO_INDICE END CODIGO_INDICE, M.MOEDA CODIGO_MOEDA,\n"
        "       M.MOEDA,\n"
        "       M.MODALIDADE_PAGAMENTO, M.DESCRICAO_MODALIDADE, TO_CHAR(M.FINALIDADE_DOC) FINALIDADE_DOC,\n"
        "       M.CODIGO_COMPENSACAO, M.COMP_TIPO_SERVICO,\n"
        "       M.CODIGO_BANCO_FORNECEDOR, BF.NOME NOME_BANCO_FORNECEDOR, BF.CODIGO_ISPB,\n"
        "       M.CODIGO_AGENCIA_FORNECEDOR, M.DIGITO_AGENCIA_FORNECEDOR,\n"
        "       M.CONTA_CORRENTE_FORNECEDOR CONTA_CORRENTE, M.DIGITO_CONTA_FORNECEDOR DIGITO_CONTA_CORRENTE,\n"
        "       CASE WHEN LENGTH(TRIM(M.DIGITO_CONTA_FORNECEDOR)) > 1\n"
        "            THEN M.CONTA_CORRENTE_FORNECEDOR || SUBSTR(TRIM(M.DIGITO_CONTA_FORNECEDOR), 1,\n"
        "                                            LENGTH(TRIM(M.DIGITO_CONTA_FORNECEDOR)) - 1)\n"
        "            ELSE M.CONTA_CORRENTE_FORNECEDOR END CONTA_CORRENTE_HSBC,\n"
        "       SUBSTR(TRIM(M.DIGITO_CONTA_FORNECEDOR), LENGTH(TRIM(M.DIGITO_CONTA_FORNECEDOR)), 1)\n"
        "           DIGITO_CONTA_CORRENTE_HSBC,\n"
        "       CASE WHEN M.CODIGO_BANCO_MODALIDADE = 33 THEN M.TIPO_CONTA WHEN M.TIPO_CONTA = 'CC' THEN '1'\n"
        "            WHEN M.TIPO_CONTA = 'PP' THEN '2' ELSE TO_CHAR(TO_NUMBER(M.TIPO_CONTA)) END TIPO_CONTA,\n"
        "       M.TIPO_CONTA TIPO_CONTA_TITULO_PAGAR,\n"
        "       CASE WHEN M.CODIGO_BANCO_MODALIDADE IN (399, 341, 1) THEN NVL(M.RAZAO_SOCIAL_FAVORECIDO, F.RAZAO_SOCIAL)\n"
        "            ELSE M.RAZAO_SOCIAL_FAVORECIDO END RAZAO_SOCIAL_FAVORECIDO,\n"
        "       CASE WHEN M.CODIGO_BANCO_MODALIDADE IN (399, 341, 1) THEN NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)\n"
        "            ELSE M.TIPO_PESSOA_FAVORECIDO END TIPO_PESSOA_FAVORECIDO,\n"
        "       TRIM(CASE WHEN M.CODIGO_BANCO_MODALIDADE IN (399, 341, 1) THEN NVL(M.CNPJ_CPF_FAVORECIDO, F.CGC)\n"
        "                 ELSE M.CNPJ_CPF_FAVORECIDO END) CNPJ_FAVORECIDO,\n"
        "       " KORVA_CPF_13("M.CNPJ_CPF_FAVORECIDO") " CPF_FAVORECIDO,\n"
        "       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.TIPO_PESSOA, F.CGC CGC_FORNECEDOR,\n"
        "       " KORVA_CPF_13("F.CGC") " CPF_FORNECEDOR,\n"
        "       E.ENDERECO ENDERECO_FORNECEDOR, E.BAIRRO BAIRRO_FORNECEDOR, E.CIDADE CIDADE_FORNECEDOR,\n"
        "       E.UF UF_FORNECEDOR, E.CEP CEP_FORNECEDOR, NULL EMAIL_FORNECEDOR, NULL FONE_FORNECEDOR,\n"
        "       M.CODIGO_BARRA_BOLETO, M.LINHA_DIGITAVEL_BOLETO, M.DIGITO_CODIGO_BARRA, M.FATOR_VENCIMENTO,\n"
        "       M.CAMPO_LIVRE, M.CARTEIRA, M.NOSSO_NUMERO, M.DATA_VENCIMENTO_BOLETO, M.DATA_PAGAMENTO_BOLETO,\n"
        "       M.CNPJ_CPF_PAGADOR, M.RAZAO_SOCIAL_PAGADOR, M.TIPO_PESSOA_PAGADOR,\n"
        "       M.CNPJ_CPF_SACADOR, M.RAZAO_SOCIAL_SACADOR, M.TIPO_PESSOA_SACADOR,\n"
        "       M.CODIGO_RECEITA_TRIBUTO, M.TIPO_CONTRIBUINTE, M.ID_CONTRIBUINTE, M.NOME_CONTRIBUINTE, M.EXERCICIO,\n"
        "       M.NUMERO_REFERENCIA_TRIBUTO, NVL(M.VALOR_OUTRAS_ENTIDADES, 0) VALOR_OUTRAS_ENTIDADES,\n"
        "       M.VALOR_RECEITA_BRUTA_ACUMULADA, NVL(M.PAGAMENTO_FGTS, 0) PAGAMENTO_FGTS,\n"
        "       M.NUMERO_LACRE_CONECT_SOCIAL, M.DIGITO_LACRE_CONECT_SOCIAL,\n"
        "       M.CHAVE_PIX, M.TIPO_CHAVE, M.PIX_QRCODE,\n"
        "       CASE WHEN M.MODALIDADE_PAGAMENTO IN ('45', '47') THEN 1 ELSE 0 END REMESSA_PIX,\n"
        "       LPAD(" KORVA_CGC("M.CNPJ_CPF_FAVORECIDO") ", 14, '0') || BF.CODIGO_ISPB || M.TIPO_CONTA INFORMACAO_PIX,\n"
        "       TO_CHAR(M.HORA_CONSULTA_SALDO, 'HH24MI') HORA_CONSULTA_SALDO,\n"
        "       M.CODIGO_RASTREAMENTO, PI.CODIGO CODIGO_PARAMETRO_PAG_INSS, NULL OBSERVACAO_PAGFOR, 'T' ORIGEM,\n"
        "       M.INDICATIVO_FORMA_PAGAMENTO, M.CODIGO_DIVIDA_ATIVA, M.CODIGO_FILIAL,\n"
        "       M.CODIGO_MOTIVO_ALEGACAO, M.CODIGO_MUNICIPIO, M.ID_FGTS, M.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRIBUTO,\n"
        "       M.INSTRUCAO, M.NOVO_RENAVAM, M.RENAVAM, M.PLACA, M.NUMERO_PARCELA_NOTIFICACAO,\n"
        "       M.RECONHECIMENTO_DIVIDA, M.UNIDADE_FEDERATIVA, NULL CNPJ_CPF_PAGADOR_EMPRESA,\n"
        "       TRUNC(:DATA_PAGAMENTO) DATA_PAGAMENTO_SEM_FORMATO\n"
        KORVA_TITULOS
        "UNION ALL\n"
        // Transfers between the company's own accounts: the company holding
        // the destination account stands as supplier and payee.
        "SELECT 'T', X.ID_ITEM_PAGAMENTO_TRANSF, 0, ED.CODIGO_EMPRESA,\n"
        "       SUBSTR(X.DOCUMENTO || '/' || X.COMPLEMENTO, 1, 35), '01', NULL,\n"
        "       '00000000', '00000000', NULL,\n"
        "       TO_CHAR(P.DATA_PAGAMENTO, 'YYYYMMDD'), NULL, NULL,\n"
        "       0,\n"
        "       'P', 0, 0, 0, 0, 0, 0, 0, 0,\n"
        "       X.VALOR, X.VALOR, X.VALOR,\n"
        "       9, 9, 9,\n"
        "       X.MODALIDADE_PAGAMENTO, NULL, TO_CHAR(X.FINALIDADE_DOC),\n"
        "       X.CODIGO_COMPENSACAO, X.COMP_TIPO_SERVICO,\n"
        "       CD.CODIGO_BANCO, BD.NOME, BD.CODIGO_ISPB,\n"
        "       CD.AGENCIA, CD.DIGITO_AGENCIA, CD.NUMERO_CONTA, CD.DIGITO_CONTA,\n"
        "       NULL, NULL,\n"
        "       '1', NULL,\n"
        "       ED.RAZAO_SOCIAL, 'J', ED.CNPJ, NULL,\n"
        "       ED.RAZAO_SOCIAL, 'J', ED.CNPJ, NULL,\n"
        "       ED.ENDERECO, ED.BAIRRO, ED.CIDADE, ED.UF, ED.CEP, NULL, NULL,\n"
        "       NULL, NULL, NULL, NULL, X.TIPO_DOCUMENTO, NULL, NULL, NULL, NULL,\n"
        "       E.CNPJ, E.RAZAO_SOCIAL, 'J',\n"
        "       NULL, NULL, NULL,\n"
        "       NULL, NULL, NULL, NULL, NULL,\n"
        "       NULL, 0, NULL, 0,\n"
        "       NULL, NULL,\n"
        "       NULL, NULL, NULL,\n"
        "       (SELECT VP.REMESSA_PIX FROM KORVA_FIN.V_PAGAMENTO_ELETRONICO VP\n"
        "         WHERE VP.SEQUENCIAL_PAGAMENTO = P.SEQUENCIAL_PAGAMENTO),\n"
        "       NULL, NULL,\n"
        "       NULL, NULL, NULL, 'X',\n"
        "       '1', NULL, NULL,\n"
        "       NULL, NULL, NULL, NULL,\n"
        "       NULL, NULL, NULL, NULL, NULL,\n"
        "       NULL, NULL, NULL,\n"
        "       TRUNC(:DATA_PAGAMENTO)\n"
        KORVA_TRANSFERENCIAS
        "       ) V\n";
#undef KORVA_TRANSFERENCIAS
#undef KORVA_TITULOS
#undef KORVA_CPF_13
#undef KORVA_CGC
    return sql;
}

TF_Enviar_Pagamento_Banco::TF_Enviar_Pagamento_Banco()
    : Q_Pagamento(*(pagamento_ = NovaQuery("Q_Pagamento", kSQLPagamento))),
      Q_Parametro(*(parametro_ = NovaQuery("Q_Parametro", kSQLParametro))),
      Q_Arquivo(*(arquivo_ = NovaQuery("Q_Arquivo", SQLArquivoPagamentoEletronico()))),
      Q_Remessa(*(remessa_ = NovaQuery("Q_Remessa", kSQLRemessa))),
      Q_Lote(*(lote_ = NovaQuery("Q_Lote", kSQLLote))),
      SQLArquivo(SQLArquivoPagamentoEletronico()) {}

TF_Enviar_Pagamento_Banco::~TF_Enviar_Pagamento_Banco() = default;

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
    Q_Parametro.Close();
    if (!achou) return false;
    Q_Parametro.ParamByName("SEQUENCIAL_CONTA_CORRENTE")
        .SetAsFloat(Q_Pagamento.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
    Q_Parametro.Open();
    return true;
}

}  // namespace hostscreens
