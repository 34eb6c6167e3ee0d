/*
 * Produces payment slips for receivable titles. GerarBoleto opens the titles of a run and, for
 * each, reuses the stored PDF or draws an our-number, fills a TBolTitulo, checks it against the
 * homologated set-up, then stores the PDF, notifies the customer and finally merges the files.
 * PreencheBoleto maps the current row and ComporObservacao builds the instruction text through the
 * Substitui methods. They share that row, bolBoleto and fields such as Codigo_Banco,
 * Banco_Correspondente and NumeroBoletoTitulo, which must be set before mapping. Accounts flagged
 * for CobreBemX print through that component instead.
 */
#include "slips/U_EdocImpressaoBoleto.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/notify/U_Notify.h"
#include "common/routines/Rotinas.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_FaixaNossoNumero.h"
#include "slips/U_ValidacaoHomologacaoBoleto.h"

namespace {

// The titles of a run with every column the slip needs. The account in
// effect (CE) is the title's own account, else its bank's default one.
const char* const kImpressaoBoletoLaser =
    "SELECT /*PRG# 9070*/ t.*,\n"
    "       CASE WHEN NVL(t.DIAS_PROTESTO, 0) > 0 THEN TO_CHAR(t.DATA_VENCIMENTO + t.DIAS_PROTESTO, 'DD/MM/RRRR') END DATA_PROTESTO,\n"
    "       ROUND(t.VALOR * NVL(t.DESCONTO, 0) / 100, 2) VALOR_DESCONTO,\n"
    "       TO_CHAR(t.DATA_VENCIMENTO, 'DDD') || SUBSTR(TO_CHAR(t.DATA_VENCIMENTO, 'YYYY'), 4, 1) VENCIMENTO_JULIANO,\n"
    "       KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(t.CODIGO_BANCO, t.CODIGO_CEDENTE || t.DIGITO_CEDENTE) CODIGO_CEDENTE_FORMATADO\n"
    "  FROM (SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO_BANCO, T.ID_INTEGRACAO_PLUGBOLETO, T.codigo_empresa, NVL(T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA) EMPRESA_LOCAL,\n"
    "               T.CODIGO_CLIENTE, T.CODIGO_REPRESENTANTE,\n"
    "               T.CODIGO_CLIENTE || '/' || NVL(T.CODIGO_REPRESENTANTE, 0) CODIGO_CLIENTE_REPRESENTANTE,\n"
    "               T.CODIGO_BANCO, T.BANCO_CORRESPONDENTE, T.SEQ_CONTA_CORRESPONDENTE, T.DATA_EMISSAO, T.DATA_DESCONTO,\n"
    "               NVL(T.DESCONTO, 0) DESCONTO, NVL(T.MORA_DIARIA, 0) MORA_DIARIA, NVL(E.MULTA, 0) MULTA,\n"
    "               NVL(E.PERCENTUAL_MORA_DIARIA, 0) PERCENTUAL_MORA_DIARIA, T.SUPPLIER_CODIGO_AUTORIZACAO,\n"
    "               NVL(T.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO, T.ID_ESPECIE_COBRANCA, E.ESPECIE_BOLETO,\n"
    "               CTR.CARTEIRA, CTR.CARTEIRA_IMPRESSAO, NVL(CTR.TIPO_COBRANCA_CARTEIRA, 0) TIPO_COBRANCA_CARTEIRA,\n"
    "               NVL(CTR.DIAS_PROTESTO, 0) DIAS_PROTESTO,\n"
    "               NVL(CASE WHEN :OPCAO_VALOR = 0 THEN T.VALOR\n"
    "                        WHEN :OPCAO_VALOR = 1 THEN KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER,\n"
    "                             CASE WHEN NVL(T.CODIGO_INDICE, 1) = 1 THEN SYSDATE ELSE :DATA_BASE END)\n"
    "                        ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) END, 0) VALOR,\n"
    "               CASE WHEN :OPCAO_VALOR = 2 THEN TRUNC(:DATA_BASE)\n"
    "                    WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END DATA_VENCIMENTO,\n"
    "               NVL(CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN TO_CHAR(PED.NUMERO_PEDIDO)\n"
    "                                                  WHEN 'N' THEN TO_CHAR(NS.NOTA_SAIDA) END, T.NUMERO_TITULO) NUMERO_TITULO,\n"
    "               NVL(CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN TO_CHAR(PED.NUMERO_PEDIDO)\n"
    "                                                  WHEN 'N' THEN TO_CHAR(NS.NOTA_SAIDA) END, T.NUMERO_TITULO) NUMERO_DOCUMENTO,\n"
    "               C.RAZAO_SOCIAL NOME_CLIENTE, NVL(C.TIPO_PESSOA, 'J') TIPO_INSCRICAO,\n"
    "               REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', '') CNPJ_CLIENTE,\n"
    "               CASE WHEN TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) IS NOT NULL\n"
    "                    THEN TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) ELSE TRIM(C.ENDERECO || ' ' || C.NUMERO) END ENDERECO,\n"
    "               CASE WHEN TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) IS NOT NULL THEN C.BAIRRO_COBRANCA ELSE C.BAIRRO END BAIRRO,\n"
    "               KORVA.SO_NUMERO(CASE WHEN TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) IS NOT NULL\n"
    "                                    THEN C.CEP_COBRANCA ELSE C.CEP END) CEP,\n"
    "               CASE WHEN TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) IS NOT NULL THEN C.CIDADE_COBRANCA\n"
    "                    ELSE NVL(C.CIDADE, CID.NOME) END CIDADE,\n"
    "               CASE WHEN TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) IS NOT NULL THEN C.UF_COBRANCA\n"
    "                    ELSE NVL(C.UF, CID.UF) END UF,\n"
    "               NVL(C.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO, C.EMAIL_FINANCEIRO,\n"
    "               CASE WHEN C.UTILIZA_MORA_DIARIA = 1 THEN C.PERCENTUAL_MORA_DIARIA ELSE E.PERCENTUAL_MORA_DIARIA END / 100 MORA,\n"
    "               KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA_BOLETO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_MULTA,\n"
    "               NVL((SELECT SUM(CASE WHEN IC.TIPO_MODIFICACAO = 'S' THEN -1 ELSE 1 END * TO_NUMBER(IT.COMPLEMENTO))\n"
    "                      FROM KORVA_FIN.INSTRUCAO_TITULO IT, KORVA_FIN.INSTRUCAO_COBRANCA IC\n"
    "                     WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "                       AND IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA\n"
    "                       AND IC.CAMPO_MODIFICACAO = 'A' AND IC.TIPO_COMPLEMENTO = 'N'\n"
    "                       AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.INSTRUCAO_BANCO IB\n"
    "                                        WHERE IB.CODIGO_BANCO = T.CODIGO_BANCO\n"
    "                                          AND IB.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA\n"
    "                                          AND IB.NAO_ENVIAR = 1)), 0) DESCONTO_ABATIMENTO,\n"
    "               CASE WHEN T.CODIGO_BANCO = 756 THEN '001' ELSE KORVA_FIN.PARCELA(T.SEQUENCIAL_TITULO_RECEBER) END PARCELA,\n"
    "               CE.NOME_CEDENTE, NVL(CE.IMPRIME_ENDERECO_CEDENTE, 0) IMPRIME_ENDERECO_CEDENTE,\n"
    "               CASE WHEN CE.IMPRIME_ENDERECO_CEDENTE = 1 THEN CE.ENDERECO_CEDENTE ELSE EMP.ENDERECO END ENDERECO_CEDENTE,\n"
    "               CE.COMPLEMENTO_CEDENTE, CE.USO_BANCO_COBRANCA, NVL(CE.IMPRIME_DIGITO_VERIFICADOR, 0) IMPRIME_DIGITO_VERIFICADOR,\n"
    "               NVL(CE.NOSSO_NUMERO_REGRA_PADRAO, 0) NOSSO_NUMERO_REGRA_PADRAO, CE.ACEITE_COBRANCA, CE.CODIGO_EMPRESA_BANCO,\n"
    "               CE.IDENTIFICACAO_EMPRESA_COBRANCA, CE.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT,\n"
    "               CE.NUMERO_CONTA CONTA_CORRENTE_DEFAULT, CE.DIGITO_CONTA DIGITO_CONTA_CORRENTE_DEFAULT, CE.TIPO_CONTA,\n"
    "               NVL(CE.UTILIZA_COBREBEMX, 0) UTILIZA_COBREBEMX, NVL(CE.CIP, '000') CIP,\n"
    "               NVL(CE.LINHA_DIGITAVEL_RECIB_PAGADOR, 0) LINHA_DIGITAVEL_RECIB_PAGADOR, CE.NOME_BENEFICIARIO,\n"
    "               CE.NOSSO_NUMERO_INI, CE.NOSSO_NUMERO_FIM, CE.PREFIXO_BOLETO, CE.QUANTIDADE_RESTA_MSG, CE.FLAG_MENSAGEM,\n"
    "               NVL(CE.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO, NVL(CE.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,\n"
    "               CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.CODIGO_EMPRESA_BANCO ELSE CE.CODIGO_CEDENTE END CODIGO_CEDENTE,\n"
    "               CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.DIGITO_EMPRESA_BANCO ELSE CE.DIGITO_CEDENTE END DIGITO_CEDENTE,\n"
    "               CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN NVL(CTC.IMPRIME_SACADOR_AVALISTA, 0)\n"
    "                    ELSE NVL(CE.IMPRIME_SACADOR_AVALISTA, 0) END IMPRIME_SACADOR_AVALISTA,\n"
    "               CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CTC.SACADOR_AVALISTA ELSE CE.SACADOR_AVALISTA END SACADOR_AVALISTA,\n"
    "               CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CTC.SACADOR_AVALISTA_CNPJ\n"
    "                    ELSE NVL(CE.SACADOR_AVALISTA_CNPJ, EMP.CNPJ) END SACADOR_AVALISTA_CNPJ,\n"
    "               CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CTC.BOLETO_RESPONSABILIDADE\n"
    "                    ELSE NVL(CE.BOLETO_RESPONSABILIDADE, 'B') END BOLETO_RESPONSABILIDADE,\n"
    "               CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN BC.LOCAL_PAGAMENTO ELSE B.LOCAL_PAGAMENTO END LOCAL_PAGAMENTO,\n"
    "               CT.CODIGO_OPERACAO OPERACAO_DAYCOVAL, CE.CODIGO_CEDENTE CODIGO_CEDENTE_DAYCOVAL,\n"
    "               CE.DIGITO_CEDENTE DIGITO_CEDENTE_DAYCOVAL, CT.CODIGO_CONVENIO_PAGAMENTO,\n"
    "               NS.NOTA_SAIDA, NVL(BD.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO, 'Brasil' SacadoEnderecoPais\n"
    "          FROM KORVA_FIN.TITULO_RECEBER T\n"
    "          JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "          JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    "          JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "          LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
    "          LEFT JOIN KORVA_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
    "          LEFT JOIN KORVA_FIN.CONTA_CORRENTE BD ON BD.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
    "          LEFT JOIN KORVA_FIN.CONTA_CORRENTE CE\n"
    "                 ON CE.SEQUENCIAL_CONTA_CORRENTE = NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)\n"
    "          LEFT JOIN KORVA_FIN.CONTA_CORRENTE CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE\n"
    "          LEFT JOIN KORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = CTC.CODIGO_BANCO\n"
    "          LEFT JOIN KORVA_FIN.CARTEIRA CTR ON CTR.ID_CARTEIRA = E.ID_CARTEIRA\n"
    "          LEFT JOIN KORVA_FIN.CEP CP ON CP.CEP = C.CEP\n"
    "          LEFT JOIN KORVA_FIN.CIDADE CID ON CID.CODIGO_CIDADE = CP.CODIGO_CIDADE\n"
    "          LEFT JOIN KORVA_FIN.INSTRUCAO_CLIENTE I ON I.CODIGO_CLIENTE = T.CODIGO_CLIENTE AND 1 = 0\n"
    "          LEFT JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "          LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = NVL(R.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_NOTA_SAIDA)\n"
    "          LEFT JOIN KORVA_VEN.PEDIDO PED ON PED.SEQUENCIAL_PEDIDO = NVL(R.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_PEDIDO)\n"
    "         WHERE T.DATA_BAIXA IS NULL\n"
    "/*COBRANCA(I)*/\n"
    "           AND E.TIPO = 'CO'\n"
    "/*COBRANCA(F)*/\n"
    "/*CRITERIO-02(R)\n"
    "           AND T.SEQUENCIAL_TITULO_RECEBER = ::TITULO_RECEBER\n"
    "CRITERIO-02(R)*/\n"
    "/*CRITERIO-00(I)*/\n"
    "           AND T.sequencial_titulo_receber IN (SELECT numero FROM KORVA.CLAUSULA_IN WHERE chave = 10)\n"
    "/*CRITERIO-00(F)*/\n"
    "/*CRITERIO-01(I)*/\n"
    "           AND NVL(R.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_NOTA_SAIDA) IN (SELECT numero FROM KORVA.CLAUSULA_IN WHERE chave = 9)\n"
    "/*CRITERIO-01(F)*/\n"
    "       ) t\n";

// Holds two settings of different weight: the delivery-receipt flag may be missing, but
// ConfiguraContaCobreBemX refuses to go on without the image path.
const char* const kParametrosFinanceiro =
    "SELECT /*PRG# 9070*/ IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX FROM KORVA_FIN.PARAMETROS "
    "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
// DESCONTO_ABATIMENTO_BOLETO decides whether the abatement goes out as an amount on the slip; a
// company without a row here counts as not using it.
const char* const kParametros =
    "SELECT /*PRG# 9070*/ valor_minimo_boleto, taxa_adicional, desconto_abatimento_boleto FROM KORVA_VEN.PARAMETROS "
    "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
// Under 'METODO_E' local companies 1 and 2 bill as companies 3 and 4.
const char* const kDadosCedente =
    "SELECT /*PRG# 9070*/ RAZAO_SOCIAL CEDENTE, CNPJ CGC, ENDERECO, CEP, BAIRRO, CIDADE, UF FROM KORVA_FIS.EMPRESA "
    "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
// One half of the UNION ALL fills the DEFAULT columns from the title's account, the other fills
// the CORRESPONDENTE columns, and each leaves the rest NULL. MAX skips NULL, so the two rows fold
// into one. As an aggregate without GROUP BY it returns a row even when neither account exists,
// with every column NULL. The agency table wins over the agency typed in the account.
const char* const kAgenciaBoleto =
    "SELECT /*PRG# 9070*/ MAX(CODIGO_AGENCIA_DEFAULT) CODIGO_AGENCIA_DEFAULT, MAX(DIGITO_AGENCIA_DEFAULT) DIGITO_AGENCIA_DEFAULT,\n"
    "       MAX(NUMERO_CONTA_DEFAULT) NUMERO_CONTA_DEFAULT, MAX(DIGITO_CONTA_DEFAULT) DIGITO_CONTA_DEFAULT,\n"
    "       MAX(PREFIXO_BOLETO_DEFAULT) PREFIXO_BOLETO_DEFAULT,\n"
    "       MAX(CODIGO_AGENCIA_CORRESPONDENTE) CODIGO_AGENCIA_CORRESPONDENTE,\n"
    "       MAX(DIGITO_AGENCIA_CORRESPONDENTE) DIGITO_AGENCIA_CORRESPONDENTE,\n"
    "       MAX(NUMERO_CONTA_CORRESPONDENTE) NUMERO_CONTA_CORRESPONDENTE,\n"
    "       MAX(DIGITO_CONTA_CORRESPONDENTE) DIGITO_CONTA_CORRESPONDENTE,\n"
    "       MAX(PREFIXO_BOLETO_CORRESPONDENTE) PREFIXO_BOLETO_CORRESPONDENTE, MAX(POSTO_AGENCIA) POSTO_AGENCIA\n"
    "  FROM (SELECT NVL(A.CODIGO_AGENCIA, C.AGENCIA) CODIGO_AGENCIA_DEFAULT, NVL(A.DIGITO_AGENCIA, C.DIGITO_AGENCIA) DIGITO_AGENCIA_DEFAULT,\n"
    "               C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO_CONTA DIGITO_CONTA_DEFAULT, C.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT,\n"
    "               NULL CODIGO_AGENCIA_CORRESPONDENTE, NULL DIGITO_AGENCIA_CORRESPONDENTE, NULL NUMERO_CONTA_CORRESPONDENTE,\n"
    "               NULL DIGITO_CONTA_CORRESPONDENTE, NULL PREFIXO_BOLETO_CORRESPONDENTE, C.POSTO_AGENCIA\n"
    "          FROM KORVA_FIN.CONTA_CORRENTE C LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
    "         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
    "        UNION ALL\n"
    "        SELECT NULL, NULL, NULL, NULL, NULL, NVL(A.CODIGO_AGENCIA, C.AGENCIA), NVL(A.DIGITO_AGENCIA, C.DIGITO_AGENCIA),\n"
    "               C.NUMERO_CONTA, C.DIGITO_CONTA, C.PREFIXO_BOLETO, C.POSTO_AGENCIA\n"
    "          FROM KORVA_FIN.CONTA_CORRENTE C LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
    "         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE) X";
// The account's text replaces the bank's as soon as its flag is 1, even when that text is NULL.
// GERAR_OBS_PADRAO_VARIAVEIS counts just for the account's text and is 0 for the bank's. The outer
// join keeps the bank row when no account matches the parameter.
const char* const kObservacaoBanco =
    "SELECT /*PRG# 9070*/ CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO,\n"
    "       CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN NVL(C.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END GERAR_OBS_PADRAO_VARIAVEIS\n"
    "  FROM KORVA_FIN.BANCO B LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
    " WHERE B.CODIGO_BANCO = :BANCO";

std::unique_ptr<db::TQuery> NovaQuery(const std::string& nome, const std::string& sql) {
    return ConsultaBoleto(nome, sql);
}

// Null comes back as empty text here and as 0 from Numero. Code that must tell a null from an
// empty or zero value tests IsNull on the field itself, as PreencheBoleto does for
// LOCAL_PAGAMENTO.
std::string Campo(const db::TQuery& q, const std::string& nome) {
    const db::TField& f = q.FieldByName(nome);
    return f.IsNull() ? std::string() : f.AsString();
}
double Numero(const db::TQuery& q, const std::string& nome) {
    const db::TField& f = q.FieldByName(nome);
    return f.IsNull() ? 0.0 : f.AsFloat();
}
// Rounds to the nearest whole number before the cast, so a float that arrives as 2.9999999 gives 3
// and not 2.
int Inteiro(const db::TQuery& q, const std::string& nome) { return static_cast<int>(std::lround(Numero(q, nome))); }

// A code read as a number and written with the mask's leading zeros; the
// text itself when it holds no number.
std::string ComZeros(const std::string& texto, int largura) {
    // At width 9 the code 1234 becomes 000001234. Empty text stays empty and is not filled with
    // zeros.
    const std::string d = SomenteNumeros(texto);
    if (d.empty()) return rtl::Trim(texto);
    return ZerosEsquerda(d, largura);
}

// rtl::Copy counts from 1, as in Delphi, so this keeps the first largura characters and leaves a
// shorter text whole.
std::string Corta(const std::string& texto, int largura) { return rtl::Copy(texto, 1, largura); }

// No thousands separator here, unlike the ",0.00" mask used for the amounts written as R$ in the
// instruction texts; 1234.5 gets two decimals and no grouping.
std::string Valor2(double v) { return rtl::FormatFloat("####0.00", v); }

rtl::Currency Moeda(double v) { return rtl::Currency::FromDouble(v); }

// Reads in binary mode so that the PDF bytes are not altered. A file that cannot be opened throws,
// while an empty file gives an empty vector.
std::vector<uint8_t> LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw rtl::Exception("Arquivo " + caminho + " não encontrado");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The query comes back closed and owned by the caller, who sets the parameters and then opens or
// executes it. An empty SQL text is accepted, as GravaBoletoGerado does when it picks the
// statement later.
std::unique_ptr<db::TQuery> ConsultaBoleto(const std::string& Nome, const std::string& SQL) {
    auto q = std::make_unique<db::TQuery>(Nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(SQL);
    return q;
}

void ExecutaEmTransacao(db::TQuery& Comando) {
    db::TDatabase& base = *Comando.Database();
    // Only a transaction started here is committed here; a caller's stays open.
    const bool propria = !base.InTransaction();
    // InTransaction is asked again before the commit and the rollback, so a transaction that ended
    // while the command ran is not closed a second time.
    if (propria) base.StartTransaction();
    try {
        Comando.ExecSQL();
        if (propria && base.InTransaction()) base.Commit();
    } catch (...) {
        if (propria && base.InTransaction()) base.Rollback();
        // The caller still gets the original error, with the work of a transaction started here
        // already undone.
        throw;
    }
}

// Derives a single-title query from the printing one: both list criteria are switched off and
// CRITERIO-02, which the base text keeps commented out, is switched on. With SomenteCobranca false
// the E.TIPO = 'CO' filter goes too, so titles of other collection types can be read.
std::string SqlParametrosBoleto(bool SomenteCobranca) {
    std::string sql = AlternaBlocosTexto(kImpressaoBoletoLaser, {"CRITERIO-00", "CRITERIO-01"}, false);
    sql = AlternaBlocosTexto(sql, {"CRITERIO-02"}, true);
    if (!SomenteCobranca) sql = AlternaBlocosTexto(sql, {"COBRANCA"}, false);
    // The web service takes the due date as the field's text: chosen inside
    // the sub-select it would reach the dataset as a day number, so it is
    // written out there and the outer select gives it back as text.
    auto troca = [&sql](const std::string& de, const std::string& para) {
        // The search resumes after the inserted text. Without that step the last call below would
        // not end, because its new text begins with the text it looks for.
        for (size_t p = 0; (p = sql.find(de, p)) != std::string::npos; p += para.size()) sql.replace(p, de.size(), para);
    };
    // The match is case-sensitive: lower-case t. is the outer select, while the sub-select writes
    // T.DATA_VENCIMENTO and keeps reading the real column. Changing the case of either alias in
    // the base query would break this rename.
    troca("t.DATA_VENCIMENTO", "t.VENCIMENTO_BOLETO");
    troca("END DATA_VENCIMENTO,", "END VENCIMENTO_BOLETO,");
    troca("SELECT /*PRG# 9070*/ t.*,", "SELECT /*PRG# 9070*/ t.*, TO_CHAR(t.VENCIMENTO_BOLETO, 'DD/MM/YYYY') DATA_VENCIMENTO,");
    return sql;
}

// Makes the same choice between account and bank text as kObservacaoBanco, but its parameters
// carry the names of columns in the printing query.
std::string SqlObservacaoPlugBoleto() {
    return "SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END "
           "OBSERVACAO_BOLETO\n"
           "  FROM KORVA_FIN.BANCO B LEFT JOIN KORVA_FIN.CONTA_CORRENTE C\n"
           "    ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRENTE_DEFAULT\n"
           " WHERE B.CODIGO_BANCO = :CODIGO_BANCO";
}

std::string SqlSolicitaPlugBoleto() {
    return "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER\n"
           " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER";
}

// Returns at least 14 characters: leading zeros go first and the rest is padded again, so 00123
// becomes 123 and then eleven zeros followed by 123. More than 14 significant digits are kept
// uncut.
std::string FormataCpfCnpjAvalista(const std::string& Texto) {
    std::string d = SomenteNumeros(Texto);
    if (d.empty()) return "000000000000000";
    // For a text of zeros alone find_first_not_of gives npos; taking the smaller of that and size
    // - 1 keeps one digit and avoids emptying the string.
    d.erase(0, std::min(d.find_first_not_of('0'), d.size() - 1));
    return d.size() >= 14 ? d : std::string(14 - d.size(), '0') + d;
}

TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto() {
    SetCaption("Detalhe Nota Faturada");
    Q_Impressao_Boleto_Laser = NovaQuery("Q_Impressao_Boleto_Laser", kImpressaoBoletoLaser);
    Q_ParametrosFinanceiro = NovaQuery("Q_ParametrosFinanceiro", kParametrosFinanceiro);
    Q_Parametros = NovaQuery("Q_Parametros", kParametros);
    Q_DadosCedente = NovaQuery("Q_DadosCedente", kDadosCedente);
    Q_AgenciaBoleto = NovaQuery("Q_AgenciaBoleto", kAgenciaBoleto);
    Q_Observacao_Banco = NovaQuery("Q_Observacao_Banco", kObservacaoBanco);
    // ComporObservacao writes into bolBoleto, and the CobreBemX path calls it before
    // PreencheBoleto has built a slip, so an object must exist from the start.
    bolBoleto = std::make_unique<TBolTitulo>();
    // Has to come after the queries are created, because FormCreate copies the SQL text of the
    // printing query.
    FormCreate();
}

TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() = default;

void TF_eDocImpressaoBoleto::FormCreate() {
    Empresa = 0;
    // Defaults that steer the run. ID_SERASA_PEFIN_ITEM at 0 stores the slip under the title, any
    // other value updates that item instead. Imprimir at 0 opens the merged file rather than
    // printing it, and Faturamento other than 0 skips the merged output altogether.
    ID_SERASA_PEFIN_ITEM = 0;
    Imprimir = 1;
    Faturamento = 0;
    // Keeps the text as built, because GerarBoleto toggles criteria in the query and appends an
    // ORDER BY; each run starts again from this copy.
    sqlDesign_ = Q_Impressao_Boleto_Laser->SQL().Text();
    auto q = NovaQuery("Q_Faturamento", "SELECT /*PRG# 9070*/ calculo_faturamento FROM korva.config_korva");
    q->Open();
    // Read once per object, so a later change in the configuration is not seen by an existing one.
    // An empty method matches none of the METODO_ branches and takes their default paths.
    Metodo_Faturamento = q->IsEmpty() ? std::string() : Campo(*q, "calculo_faturamento");
    const rtl::Variant mora = ValorConfiguracao("calculo_mora");
    const rtl::Variant multa = ValorConfiguracao("calculo_multa");
    Calculo_Mora = mora.IsNull() ? std::string() : mora.AsString();
    Calculo_Multa = multa.IsNull() ? std::string() : multa.AsString();
}

// Does not return: it throws the message when the receivable-titles screen drives the run, and
// otherwise shows it and raises EAbort. Code placed after a call relies on this and assumes that
// the refused condition is gone.
void TF_eDocImpressaoBoleto::Recusa(const std::string& Mensagem) {
    if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(Mensagem);
    ui::MessageBox(Mensagem, "Erro", ui::MB_OK | ui::MB_ICONERROR);
    rtl::Abort();
}

bool TF_eDocImpressaoBoleto::AbreArquivoBoleto(const std::string& Caminho) { return AbreArquivo(Caminho); }
bool TF_eDocImpressaoBoleto::ImprimeArquivoBoleto(const std::string& Caminho) { return ImprimeArquivo(Caminho); }

// ---- the CobreBemX path

std::unique_ptr<cobrebemx::TContaCorrente> TF_eDocImpressaoBoleto::CriaCobreBemX() {
    return std::make_unique<cobrebemx::TContaCorrente>();
}

// An unknown bank and a bank without HTML both give empty text, which makes
// PreencheDocumentoCobreBemX fall back to the component's own layout.
std::string TF_eDocImpressaoBoleto::HtmlBoletoCobreBemX(double Banco) {
    auto q = NovaQuery("Q_HtmlBoleto", "SELECT HTML_BOLETO_COBREBEMX FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :BANCO");
    q->ParamByName("BANCO").SetValue(rtl::Variant(Banco));
    q->Open();
    return q->IsEmpty() ? std::string() : Campo(*q, "HTML_BOLETO_COBREBEMX");
}

// Sets up the component's account from the current title. It reads Q_ParametrosFinanceiro and
// Q_DadosCedente as AbreParametros left them, so that method must have run first.
void TF_eDocImpressaoBoleto::ConfiguraContaCobreBemX() {
    const db::TQuery& t = *Q_Impressao_Boleto_Laser;
    const db::TQuery& pf = *Q_ParametrosFinanceiro;
    if (pf.IsEmpty() || pf.FieldByName("CAMINHO_IMAGENS_COBREBEMX").IsNull()) {
        if (ImpressaoBoletoPelaTelaTituloReceber)
            throw rtl::Exception("É necessário informar o caminho das imagens nos Parâmetros Financeiro!");
        ui::MessageBox("É necessário informar o caminho das imagens nos Parâmetros Financeiro! ", "Erro",
                       ui::MB_OK | ui::MB_ICONERROR);
        rtl::Abort();
    }
    // Closed and reopened to take the current title's accounts. It stays open afterwards, because
    // PreencheBoleto reads the same row later in this path and closes it.
    db::TQuery& ag = *Q_AgenciaBoleto;
    ag.Close();
    ag.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(t.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
    ag.ParamByName("SEQ_CONTA_CORRESPONDENTE").SetValue(t.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value());
    ag.Open();

    cobrebemx::TContaCorrente& c = *CobreBemX;
    std::string agencia = Campo(ag, "CODIGO_AGENCIA_DEFAULT");
    // Agency 1234 with digit 5 gives 1234-5, and with a blank digit plain 1234, so no dash is left
    // hanging.
    if (!rtl::Trim(Campo(ag, "DIGITO_AGENCIA_DEFAULT")).empty()) agencia += "-" + Campo(ag, "DIGITO_AGENCIA_DEFAULT");
    c.CodigoAgencia = agencia;
    c.NumeroContaCorrente = Campo(t, "conta_corrente_default") + "-" + Campo(t, "digito_conta_corrente_default");
    c.CodigoCedente = rtl::Trim(Campo(t, "CODIGO_CEDENTE_FORMATADO"));
    // The component's own numbering is fixed: the our-number is the system's.
    c.InicioNossoNumero = "1";
    c.FimNossoNumero = "4";
    c.ProximoNossoNumero = "2";

    // Mail defaults the component asks for; this path never mails, so it
    // gets no user nor password.
    cobrebemx::TPadroesBoletoEmail& email = c.PadroesBoleto.PadroesBoletoEmail;
    email.SMTP.Servidor = "127.0.0.1";
    email.SMTP.Porta = 25;
    email.URLImagensCodigoBarras = "";
    email.URLLogotipo = "";
    email.PadroesEmail.Assunto = "Boleto de Cobrança";
    email.PadroesEmail.EmailFrom.Endereco = "";
    email.PadroesEmail.EmailFrom.Nome = Q_DadosCedente->IsEmpty() ? std::string() : Campo(*Q_DadosCedente, "CEDENTE");
    email.PadroesEmail.FormaEnvio = 0;

    CaminhoExe = Campo(pf, "CAMINHO_IMAGENS_COBREBEMX");
    // File names are appended directly to this path, so it must end in a separator; a trailing
    // backslash is accepted as it is.
    if (CaminhoExe.empty() || (CaminhoExe.back() != '/' && CaminhoExe.back() != '\\')) CaminhoExe += "/";
    cobrebemx::TPadroesBoletoImpresso& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
    impresso.CaminhoImagensCodigoBarras = CaminhoExe;
    impresso.ArquivoLogotipo = CaminhoExe + "BannerCBX.gif";
    impresso.MargemSuperior = 3;
}

// Fills the component's single document from the current title. It needs the account already
// configured and NumeroBoletoTitulo already drawn.
void TF_eDocImpressaoBoleto::PreencheDocumentoCobreBemX() {
    const db::TQuery& t = *Q_Impressao_Boleto_Laser;
    cobrebemx::TContaCorrente& c = *CobreBemX;
    // The current title's observation: its correspondent bank and its
    // abatement placeholder (value option 0).
    bool adicionada = false;
    // Runs first because it sets ObservacaoValorAbatimento, which decides below whether the
    // abatement also goes out as a discount amount.
    const std::string instrucoes = ComporObservacao(0, adicionada);

    // The component object outlives one document, so the list is emptied before the new one is
    // added.
    c.DocumentosCobranca.Clear();
    cobrebemx::TPadroesBoletoImpresso& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
    const std::string html = HtmlBoletoCobreBemX(Numero(t, "CODIGO_BANCO"));
    if (!html.empty()) {
        impresso.LayoutBoleto = "PadraoReciboPersonalizado";
        impresso.HTMLReciboPersonalizado = html;
    } else {
        impresso.LayoutBoleto = "CarnetReciboTopo";
    }

    cobrebemx::TDocumentoCobranca& d = c.DocumentosCobranca.Add();
    d.NumeroDocumento = NomeArquivoValido(Campo(t, "numero_documento"));
    d.NomeSacado = Campo(t, "nome_cliente");
    // Anything but 'F' is taken as a company, and the query already turns a null type into 'J'.
    // Both kinds come from the same column, which the query has stripped of dots, slashes and
    // dashes.
    if (rtl::Trim(Campo(t, "tipo_inscricao")) != "F") d.CNPJSacado = Campo(t, "cnpj_cliente");
    else d.CPFSacado = Campo(t, "cnpj_cliente");
    d.EnderecoSacado = Campo(t, "endereco");
    d.BairroSacado = Campo(t, "bairro");
    d.CidadeSacado = Campo(t, "cidade");
    d.EstadoSacado = Campo(t, "uf");
    d.CepSacado = Campo(t, "cep");
    const std::string hoje = rtl::FormatDateTime("dd/mm/yyyy", rtl::Now());
    d.DataDocumento = hoje;
    d.DataProcessamento = hoje;
    // A null due date leaves the component's field as it was created, since there is no date to
    // format.
    if (!t.FieldByName("data_vencimento").IsNull())
        d.DataVencimento = rtl::FormatDateTime("dd/mm/yyyy", t.FieldByName("data_vencimento").AsDateTime());
    d.ValorDocumento = Numero(t, "valor");

    // Daily interest: an amount, or under 'METODO_C' a percentage (kept).
    const bool moraPercentual = rtl::UpperCase(rtl::Trim(Calculo_Mora)) == "METODO_C";
    if (!moraPercentual) d.ValorJurosDiaAtraso = Numero(t, "MORA_DIARIA");
    else d.PercentualJurosDiaAtraso = Numero(t, "MORA_DIARIA");
    // The fine as the value rule reads MULTA: an amount under 'METODO_C', else a percentage.
    if (rtl::UpperCase(rtl::Trim(Calculo_Multa)) == "METODO_C") d.valorMultaAtraso = Numero(t, "Multa");
    else d.PercentualMultaAtraso = Numero(t, "Multa");

    // The abatement is given as an amount when the company's parameter is 1 and the observation
    // has no <valor abatimento> placeholder. When the text already speaks of it the amount is 0,
    // so the payer does not meet the same abatement twice.
    const bool descontoNoBoleto = !Q_Parametros->IsEmpty() && Inteiro(*Q_Parametros, "DESCONTO_ABATIMENTO_BOLETO") == 1;
    d.ValorDesconto = descontoNoBoleto && ObservacaoValorAbatimento == 0 ? Numero(t, "desconto_abatimento") : 0.0;
    // Outside METODO_C the interest was set above as an amount, so the percentage is zeroed and
    // does not add to it.
    if (!moraPercentual) d.PercentualJurosDiaAtraso = 0.0;
    d.ValorOutrosAcrescimos = 0.0;
    d.PadroesBoleto.Demonstrativo = "";
    d.PadroesBoleto.InstrucoesCaixa = instrucoes;

    cobrebemx::TEnderecoEmail& endereco = d.EnderecosEmailSacado.Add();
    endereco.Nome = d.NomeSacado();
    endereco.Endereco = "";
    d.ControleProcessamentoDocumento.Imprime = 0;
    d.ControleProcessamentoDocumento.EnviaEmail = 0;
    d.ControleProcessamentoDocumento.GravaRemessa = 0;

    d.NossoNumero = NumeroBoletoTitulo;
    // StrToFloatDef turns text that is not a number into 0, so blank, non-numeric and all-zero
    // numbers end in the same refusal.
    if (NumeroBoletoTitulo.empty() || rtl::StrToFloatDef(NumeroBoletoTitulo, 0) == 0)
        Recusa("Nosso Número em branco ou Inválido (" + NumeroBoletoTitulo + ")");
    // A number no longer than the mask has no check digit yet, so the component is asked for it.
    // With a mask of 10, a number of 10 characters gets its digit calculated and one of 11 is
    // taken as already carrying it.
    if (rtl::Length(NumeroBoletoTitulo) < c.MascaraNossoNumero() + 1) d.CalculaDacNossoNumero = true;
}

// Prints the current title through the component. The order matters: the account first, then the
// document, then the slip drawn by the engine, which the component fetches back through
// Renderizador.
void TF_eDocImpressaoBoleto::ImprimeBoletoCobreBemX() {
    CobreBemX = CriaCobreBemX();
    ConfiguraContaCobreBemX();
    PreencheDocumentoCobreBemX();
    // The slip the component prints is drawn by the engine from the title as
    // drawn: the engine's bar code and typeable line.
    const std::string paraComponente = NumeroBoletoTitulo;
    // For bank 104 GerarBoleto removes the first character of NumeroBoletoTitulo for the
    // component. The engine needs the number as drawn, so it is put in place for PreencheBoleto
    // and the component's form is restored right after.
    if (!nossoNumeroSorteado_.empty()) NumeroBoletoTitulo = nossoNumeroSorteado_;
    PreencheBoleto(0);
    NumeroBoletoTitulo = paraComponente;
    // Has to follow PreencheBoleto, which replaces bolBoleto with a newly filled slip.
    LinhaDigitavelBoleto = bolBoleto->CodigoBarra().LinhaDigitavel();
    // The lambda reads bolBoleto when the component calls it and not now, so the slip must stay as
    // filled until printing returns.
    CobreBemX->Renderizador = [this](const cobrebemx::TDocumentoCobranca&) { return bolBoleto->DocumentoBoleto(); };
    CobreBemX->ImprimeBoletosSemPreview();
}

// Joins the entity's addresses of type 'FI' with semicolons, in the order of their keys. Blank
// ones are skipped before the separator is added, so no empty entry appears; no address at all
// gives empty text.
std::string TF_eDocImpressaoBoleto::EmailsEntidade(const rtl::Variant& idEntidade) {
    auto qryEntidade = NovaQuery("qryEntidade",
                                 "SELECT /*PRG# 9070*/ EE.EMAIL\n"
                                 "  FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.ENTIDADE_EMAIL EE\n"
                                 " WHERE EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
                                 "   AND EE.TIPO_MAIL = 'FI'\n"
                                 "   AND E.ID_ENTIDADE = :id_entidade\n"
                                 " ORDER BY EE.ID_ENTIDADE_EMAIL");
    qryEntidade->ParamByName("id_entidade").SetValue(idEntidade);
    qryEntidade->Open();
    std::string emails;
    for (qryEntidade->First(); !qryEntidade->Eof(); qryEntidade->Next()) {
        const std::string email = rtl::Trim(Campo(*qryEntidade, "EMAIL"));
        if (email.empty()) continue;
        emails += (emails.empty() ? "" : ";") + email;
    }
    return emails;
}

// Sends one title's slip by notification. True also covers the cases where nothing is to be sent:
// not requested, switched off for the company, no data row, or no recipient or sender. An empty
// Caminho means that the stored slip is attached.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho,
                                                         bool Enviar) {
    if (!Enviar) return true;
    // The inner lookup finds the title's company, the outer one returns the constant 1 if that
    // company has ENVIAR_EMAIL_BOLETO = 1. Null therefore means that the company does not mail
    // slips.
    const rtl::Variant envia = BuscaValorCampo(
        "KORVA_FIN.PARAMETROS P", "1", "P.CODIGO_EMPRESA",
        "P.ENVIAR_EMAIL_BOLETO = 1",
        BuscaValorCampo("KORVA_FIN.TITULO_RECEBER", "CODIGO_EMPRESA", "SEQUENCIAL_TITULO_RECEBER", "",
                        rtl::Variant(SequencialTitulo)));
    if (envia.IsNull()) return true;

    // The automatic text and its notification process come through outer joins, so a missing one
    // still yields a row; the lack of a sender is then caught just before sending.
    auto qryDadosEmail = NovaQuery(
        "qryDadosEmail",
        "SELECT /*PRG# 9070*/ P.ID_AUTO_TEXTO, AT.ASSUNTO, AT.MENSAGEM, PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO,\n"
        "       C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER,\n"
        "       T.DATA_VENCIMENTO, E.CNPJ EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, E.ENDERECO EMPRESA_ENDERECO,\n"
        "       E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,\n"
        "       (SELECT MIN(NS.NOTA_SAIDA) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA NS\n"
        "         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
        "           AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA) NOTA_SAIDA\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1\n"
        "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO\n"
        "  LEFT JOIN KORVA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
    qryDadosEmail->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(rtl::Variant(SequencialTitulo));
    qryDadosEmail->Open();
    if (qryDadosEmail->IsEmpty()) {
        const std::string msg = "ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.";
        if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(msg);
        ui::MessageBox(msg, "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
        return true;
    }
    const db::TQuery& d = *qryDadosEmail;
    const rtl::Variant idEntidade = d.FieldByName("ID_ENTIDADE").Value();
    // A customer without an entity gets an empty recipient list, which ends the method later
    // without an error.
    const std::string destinatarios = idEntidade.IsNull() ? std::string() : EmailsEntidade(idEntidade);

    TNotificacoes notificacao;
    notificacao.chave = rtl::Variant(SequencialTitulo);
    notificacao.tabela = "KORVA_FIN.TITULO_RECEBER";
    notificacao.remetente = Campo(d, "REMETENTE_DEFAULT");
    notificacao.destinatario = destinatarios;
    notificacao.assunto = Campo(d, "ASSUNTO");
    notificacao.mensagem = Campo(d, "MENSAGEM");
    notificacao.nome = Campo(d, "RAZAO_SOCIAL");
    notificacao.codigoEmpresa = Numero(d, "CODIGO_EMPRESA");
    notificacao.idProcesso = Numero(d, "ID_PROCESSO_NOTIFICACAO");
    // A reference into notificacao, so the tags added through it land in the object that is sent.
    TEntidade& entidade = notificacao.Entidade;
    entidade.idEntidade = idEntidade;
    const std::pair<const char*, const char*> colunas[] = {
        {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},       {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
        {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"},
        {"<EMPRESA_UF>", "EMPRESA_UF"},           {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
        {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},       {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"}};
    // Each value is registered under its placeholder as text, a null column as empty text. The
    // customer's name comes from RAZAO_SOCIAL and the issuer's from the EMPRESA_ alias, so the two
    // are easy to swap by mistake.
    for (const auto& [tag, coluna] : colunas) entidade.adicionarTag(rtl::Variant(tag), rtl::Variant(Campo(d, coluna)));
    for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                              "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                              "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        entidade.adicionarTag(rtl::Variant(vazia), rtl::Variant(std::string()));
    const db::TField& vencimento = d.FieldByName("DATA_VENCIMENTO");
    entidade.adicionarTag(rtl::Variant("<TITULO_DATA_VENCIMENTO>"),
                          rtl::Variant(vencimento.IsNull() ? std::string() : rtl::DateToStr(vencimento.AsDateTime())));
    entidade.adicionarTag(rtl::Variant("<TITULO_NUMERO_NOTA>"), rtl::Variant(Campo(d, "NOTA_SAIDA")));

    // A given path is used as it is; otherwise the stored slip is written to the temporary folder.
    // If that gives no file, the notification goes on without an attachment.
    const std::string caminho = Caminho.empty() ? carregarBoleto(SequencialTitulo) : Caminho;
    if (!caminho.empty()) {
        const size_t barra = caminho.find_last_of("/\\");
        TAnexo anexo;
        // Both separators are searched, so a path in either style is cut to its file name; a name
        // without a folder is kept whole.
        anexo.nomeArquivo = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
        anexo.caminhoArquivo = caminho;
        anexo.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(caminho);
        anexo.idEntidade = 0;
        notificacao.ListaAnexos.push_back(anexo);
        entidade.adicionarTag(rtl::Variant("<LISTA_ANEXO>"), rtl::Variant(anexo.nomeArquivo));
    }

    // A customer without an address or a process without a sender is no failure, so a billing run
    // is not stopped by it.
    if (rtl::Trim(destinatarios).empty() || rtl::Trim(notificacao.remetente).empty()) return true;
    // entidade refers into notificacao and must not be used after this move.
    std::vector<TNotificacoes> lista{std::move(notificacao)};
    return NotificaEnvioBoleto(lista);
}

bool TF_eDocImpressaoBoleto::NotificaEnvioBoleto(std::vector<TNotificacoes>& Lista) {
    return TF_Notify::notificar(Lista);
}

// Tells whether at least one slip is stored under the title, without reading the file itself.
bool TF_eDocImpressaoBoleto::ExisteBoletoGerado(double SequencialTitulo) {
    auto q = NovaQuery("Q_ExisteBoleto",
                       "SELECT /*PRG# 9070*/ 1 FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ_BOLETO");
    q->ParamByName("SEQ_BOLETO").SetValue(rtl::Variant(SequencialTitulo));
    q->Open();
    return !q->IsEmpty();
}

// The number is assigned by the database package. With no transaction open, ExecutaEmTransacao
// commits it at once; inside the caller's transaction it waits for that commit.
void GeraNossoNumeroTituloReceber(const rtl::Variant& SequencialTitulo) {
    auto bloco = NovaQuery("Q_GeraNossoNumero",
                           "begin\n  korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);\nend;");
    bloco->ParamByName("p_sequencial_titulo_receber").SetValue(SequencialTitulo);
    ExecutaEmTransacao(*bloco);
}

std::string TF_eDocImpressaoBoleto::GeraNossoNumeroTitulo() {
    const rtl::Variant chave = Q_Impressao_Boleto_Laser->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
    GeraNossoNumeroTituloReceber(chave);
    // The procedure has no output parameter and the open dataset still shows the row as it was
    // fetched, so the number is read back from the table. A title left without one gives empty
    // text.
    const rtl::Variant nn =
        BuscaValorCampo("KORVA_FIN.TITULO_RECEBER", "NUMERO_TITULO_BANCO", "sequencial_titulo_receber", "", chave);
    return nn.IsNull() ? std::string() : nn.AsString();
}

// Stores the PDF with its texts, as a new row of the title or as an update of the Serasa item. It
// reports failure by throwing; the return value is true whenever it returns.
bool TF_eDocImpressaoBoleto::GravaBoletoGerado(const std::string& Arquivo, const std::string& Origem,
                                               double SequencialTitulo, double Valor, const std::string& Justificativa,
                                               const std::string& LinhaDigitavel,
                                               const std::array<std::string, 8>& Linhas,
                                               const std::string& LocalPagamento,
                                               const rtl::TStringList& MensagemCompleta) {
    // The file is read before a transaction starts, so a missing PDF fails without having touched
    // the database.
    const rtl::Blob pdf = LeArquivo(Arquivo);
    // The folder is dropped, since carregarBoleto writes the file under its own temporary folder
    // and needs just the name.
    const std::string nome = std::filesystem::path(Arquivo).filename().string();
    auto grava = NovaQuery("Q_GravaBoleto", "");
    db::TDatabase& base = *grava->Database();
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        // An insert adds a row each time, so a regenerated slip leaves the earlier ones in place
        // and carregarBoleto takes the newest. The item branch overwrites its one slip.
        if (ID_SERASA_PEFIN_ITEM == 0) {
            grava->SQL().SetText(
                "INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,\n"
                "  NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO,\n"
                "  LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5,\n"
                "  LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8, MENSAGEM_COMPLETA, JUSTIFICATIVA)\n"
                "VALUES (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO,\n"
                "  :BOLETO_IMPRESSO, USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, :L1, :L2, :L3, :L4, :L5, :L6, :L7, :L8,\n"
                "  :MENSAGEM_COMPLETA, :JUSTIFICATIVA)");
            grava->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(rtl::Variant(SequencialTitulo));
            grava->ParamByName("ORIGEM").SetAsString(Origem);
            grava->ParamByName("VALOR_BOLETO").SetAsFloat(Valor);
            grava->ParamByName("MENSAGEM_COMPLETA").SetAsString(MensagemCompleta.Text());
            grava->ParamByName("JUSTIFICATIVA").SetAsString(Justificativa);
        } else {
            grava->SQL().SetText(
                "UPDATE korva_fin.serasa_pefin_item SET BOLETO_IMPRESSO = :BOLETO_IMPRESSO, NOME_ARQUIVO = :NOME_ARQUIVO,\n"
                "  LINHA_DIGITAVEL = :LINHA_DIGITAVEL, LINHA_INSTRUCAO_1 = :L1, LINHA_INSTRUCAO_2 = :L2,\n"
                "  LINHA_INSTRUCAO_3 = :L3, LINHA_INSTRUCAO_4 = :L4, LINHA_INSTRUCAO_5 = :L5, LINHA_INSTRUCAO_6 = :L6,\n"
                "  LINHA_INSTRUCAO_7 = :L7, LINHA_INSTRUCAO_8 = :L8, LOCAL_PAGAMENTO = :LOCAL_PAGAMENTO\n"
                " WHERE ID_SERASA_PEFIN_ITEM = :ID_SERASA_PEFIN_ITEM");
            grava->ParamByName("LINHA_DIGITAVEL").SetAsString(LinhaDigitavel);
            grava->ParamByName("LOCAL_PAGAMENTO").SetAsString(Corta(LocalPagamento, 70));
            grava->ParamByName("ID_SERASA_PEFIN_ITEM").SetValue(rtl::Variant(ID_SERASA_PEFIN_ITEM));
        }
        // These parameters exist in both statements, so they are bound once after the choice; a
        // new statement must keep the same names.
        grava->ParamByName("NOME_ARQUIVO").SetAsString(nome);
        grava->ParamByName("BOLETO_IMPRESSO").SetAsBlob(pdf);
        static const char* const kLinhas[] = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"};
        for (size_t i = 0; i < 8; ++i) grava->ParamByName(kLinhas[i]).SetAsString(Corta(Linhas[i], 70));
        grava->ExecSQL();
        // An UPDATE with an unknown key changes no row and raises nothing, so the count is checked
        // and turned into an error, which also rolls back a transaction started here.
        if (grava->RowsAffected() != 1)
            throw rtl::Exception("Boleto do título " + rtl::FloatToStr(SequencialTitulo) + " não gravado");
        // The typeable line is copied to the title in the same transaction, so the title and its
        // newest slip agree. The item branch has already written the line in its own row.
        if (ID_SERASA_PEFIN_ITEM == 0) {
            auto linha = NovaQuery("Q_LinhaDigitavel",
                                   "UPDATE KORVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA "
                                   "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
            linha->ParamByName("LINHA").SetAsString(LinhaDigitavel);
            linha->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(rtl::Variant(SequencialTitulo));
            linha->ExecSQL();
            if (linha->RowsAffected() != 1)
                throw rtl::Exception("Título " + rtl::FloatToStr(SequencialTitulo) + " não encontrado");
        }
        if (propria) base.Commit();
    } catch (...) {
        // The commit itself may have thrown after ending the transaction, hence the second look at
        // InTransaction before the rollback.
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    }
    return true;
}

// ---- stored slips

std::string TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo) {
    // Writes the newest stored slip to the temporary folder and returns its path. Empty text
    // stands both for no stored slip and for an error on the way, so callers cannot tell them
    // apart; GerarBoleto answers either by generating a new one.
    try {
        auto q = NovaQuery("Q_CarregaBoleto",
                           "SELECT /*PRG# 0000*/ BOLETO_IMPRESSO, NOME_ARQUIVO FROM KORVA_FIN.TITULO_RECEBER_BOLETO\n"
                           " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
                           " ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC");
        q->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(rtl::Variant(SequencialTitulo));
        q->Open();
        if (q->IsEmpty()) return {};
        // Only a file name: a stored name never leaves the private temporary folder.
        std::string nome = NomeArquivoValido(rtl::Trim(Campo(*q, "NOME_ARQUIVO")));
        // A single or double dot would point to a folder and not to a file. The fallback joins the
        // title's key and the digits of the current time, for example Tit123 followed by the
        // timestamp and .pdf.
        if (nome.empty() || nome == "." || nome == "..")
            nome = "Tit" + rtl::FloatToStr(SequencialTitulo) + SomenteNumeros(rtl::FormatDateTime("ddmmyyyyhhnnsszzz", rtl::Now())) + ".pdf";
        const std::string caminho = PastaTemporaria() + "/" + nome;
        const db::TField& campo = q->FieldByName("BOLETO_IMPRESSO");
        GravaArquivoCompleto(caminho, campo.IsNull() ? rtl::Blob() : campo.Value().AsBlob());
        return caminho;
    } catch (const std::exception&) {
        return {};
    }
}

// False covers a title without a stored slip, a file that could not be opened or printed and any
// standard exception, so the caller gets no reason for the failure.
bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) {
    try {
        const std::string caminho = carregarBoleto(SequencialTitulo);
        if (caminho.empty()) return false;
        return Visualizar ? AbreArquivoBoleto(caminho) : ImprimeArquivoBoleto(caminho);
    } catch (const std::exception&) {
        return false;
    }
}

bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const std::vector<std::string>& Boletos) {
    try {
        // The viewing preference belongs to the employee linked to the current database user. No
        // such employee means no preference, and Imprimir then decides.
        auto q = NovaQuery("Q_ModoEmissao",
                           "SELECT MODO_EMISSAO_DOCUMENTO_EDOC FROM KORVA_RH.FUNCIONARIO WHERE TRIM(USERNAME) = TRIM(USER)");
        q->Open();
        const bool sempreVisualiza = !q->IsEmpty() && rtl::Trim(Campo(*q, "MODO_EMISSAO_DOCUMENTO_EDOC")) == "V";
        // An empty list skips the merge, so both an empty list and a merge without a result arrive
        // below as an empty path.
        const std::string caminho = Boletos.empty() ? std::string() : JuntaPDF(Boletos, "Merge.pdf");
        if (caminho.empty()) {
            if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception("Nenhum Boleto a Ser Impresso!");
            ui::MessageBox("Nenhum Boleto a Ser Impresso!", "Informação", ui::MB_OK | ui::MB_ICONINFORMATION);
            return true;
        }
        // The shell's answer is looked at: a file that could not be handed over is a failure.
        return (sempreVisualiza || Imprimir == 0) ? AbreArquivoBoleto(caminho) : ImprimeArquivoBoleto(caminho);
    } catch (const std::exception&) {
        return false;
    }
}

// ---- the run

void TF_eDocImpressaoBoleto::AbreParametros() {
    // Opens the parameter and issuer queries for the row the printing query stands on, so that
    // query must be open and positioned.
    const db::TQuery& t = *Q_Impressao_Boleto_Laser;
    const rtl::Variant empresa = t.FieldByName("codigo_empresa").Value();
    double local = Numero(t, "EMPRESA_LOCAL");
    if (rtl::UpperCase(rtl::Trim(Metodo_Faturamento)) == "METODO_E") {
        if (local == 1) local = 3;
        else if (local == 2) local = 4;
    }
    // The parameters follow the title's own company; the shifted company number applies to the
    // issuer data alone.
    for (db::TQuery* q : {Q_ParametrosFinanceiro.get(), Q_Parametros.get()}) {
        q->Close();
        q->ParamByName("CODIGO_EMPRESA").SetValue(empresa);
        q->Open();
    }
    Q_DadosCedente->Close();
    Q_DadosCedente->ParamByName("CODIGO_EMPRESA").SetValue(rtl::Variant(local));
    Q_DadosCedente->Open();
}

// Runs the whole process for the titles whose keys were placed in KORVA.CLAUSULA_IN beforehand:
// invoice keys when Origem is "A", title keys otherwise. OpcaoValor selects the amount: 0 the face
// value, 1 the open value, any other the value updated to DataBase, with 2 also making DataBase
// the due date. regerar forces a new slip where a stored one would do. Operacao "N" notifies for
// reused slips as well. Refusals leave by exception, not by the return value.
bool TF_eDocImpressaoBoleto::GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor,
                                         rtl::TDateTime DataBase, const std::string& Justificativa, bool regerar,
                                         bool Enviar, bool SomenteLinhaDigitavel) {
    std::vector<std::string> juntar;
    bool juntarNoFim = false;
    bool Result = true;
    db::TQuery& t = *Q_Impressao_Boleto_Laser;
    t.Close();
    // Without this reset a second run would append its ORDER BY to the one from the run before.
    t.SQL().SetText(sqlDesign_);
    VDivergenciaHomologacao = false;
    // Both criteria are switched off before one is switched on, so a single key list filters the
    // run whatever state the text was in.
    AlternaBlocosSQL(t, {"CRITERIO-00", "CRITERIO-01"}, false);
    AlternaBlocosSQL(t, {Origem == "A" ? "CRITERIO-01" : "CRITERIO-00"}, true);
    t.SQL().Add(Origem == "A" ? " ORDER BY t.nota_saida, t.sequencial_titulo_receber "
                              : " ORDER BY t.sequencial_titulo_receber ");
    t.ParamByName("DATA_BASE").SetValue(rtl::Variant::FromDate(DataBase));
    t.ParamByName("OPCAO_VALOR").SetAsInteger(OpcaoValor);
    t.Open();
    // The first row must be current before AbreParametros reads the company from it.
    t.First();
    if (t.IsEmpty()) Recusa("Não há boletos a serem impressos!");

    // The PDF libraries are checked once per run, before any number is drawn. If installing them
    // fails, the receivable-titles screen gets an exception; elsewhere the message is shown and
    // the run goes on. EAbort is passed through.
    if (!DLLDisponivel("PDFSplitMerge.DLL") || !DLLDisponivel("pdfkit.dll")) {
        try {
            InstalaDLLsPDF(0);
        } catch (const rtl::EAbort&) {
            throw;
        } catch (const std::exception&) {
            const std::string msg =
                "É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, contacte o Setor de T.I. ";
            if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(msg);
            ui::MessageBox(msg, "Erro", ui::MB_OK | ui::MB_ICONERROR);
        }
    }
    // Read once, from the first title; these parameters and issuer data then serve for the whole
    // run.
    AbreParametros();

    for (; !t.Eof(); t.Next()) {
        const double seq = Numero(t, "SEQUENCIAL_TITULO_RECEBER");
        // The query gives a null status as 'A', so a title is refused on an explicit other status.
        // As Recusa does not return, one such title ends the run and the titles after it are not
        // handled. SomenteLinhaDigitavel skips the test.
        if (rtl::Trim(Campo(t, "SITUACAO_APROVACAO")) != "A" && !SomenteLinhaDigitavel)
            Recusa("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não "
                   "autorizada!");

        bool juntaTitulo = true;
        bool enviaTitulo = Enviar;
        // A customer marked to get no slip at billing is left out of the merged file and of the
        // mailing, but the slip is still generated and stored below.
        if (Origem == "A" && Enviar && Inteiro(t, "NAO_EMITE_BOLETO_FATURAMENTO") == 1) {
            juntaTitulo = false;
            enviaTitulo = false;
        } else if (FEnviaBoletoApenasSeNaoExistir == 1) {
            // Asked before anything is generated, because storing a slip for this title would make
            // the answer true.
            juntaTitulo = !ExisteBoletoGerado(seq);
            juntarNoFim = juntaTitulo;
        } else {
            juntarNoFim = true;
        }

        // A title that reuses its stored slip does not pass through PreencheBoleto, so without
        // this it would show the previous title's agency data and text.
        V_DadosAgenciaBoleto.clear();
        V_PostoAgencia.clear();
        V_ObservacaoBoleto.clear();
        if (!rtl::Trim(Campo(t, "SUPPLIER_CODIGO_AUTORIZACAO")).empty()) regerar = false;

        std::string caminho;
        bool gerar = regerar;
        // A stored slip is reused without drawing a number. When none can be loaded, the title
        // goes on to generation as if regerar had been asked for.
        if (!regerar) {
            caminho = carregarBoleto(seq);
            if (caminho.empty()) {
                gerar = true;
            } else if (Operacao == "N") {
                if (GerarNotificacaoEnvioBoleto(seq, enviaTitulo)) {
                    Result = true;
                } else {
                    Result = false;
                    juntarNoFim = false;
                }
            } else {
                Result = true;
            }
        }

        if (gerar) {
            // The bank and account are checked for every title before its
            // our-number is drawn.
            if (rtl::Trim(Campo(t, "SUPPLIER_CODIGO_AUTORIZACAO")).empty()) {
                // Titles with a supplier authorisation code skip both checks. For the others a
                // missing account means that neither the title nor its bank has one, since the
                // query falls back from the first to the second.
                if (t.FieldByName("CODIGO_BANCO").IsNull())
                    Recusa("O título referente a nota " + Campo(t, "nota_saida") +
                           " não esta relacionado a nenhum banco!");
                if (t.FieldByName("CONTA_CORRENTE_DEFAULT").IsNull())
                    Recusa("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
            }

            // From here on the fields are the input of PreencheBoleto and ComporObservacao, which
            // take the bank, the correspondent and the account from them and not from parameters.
            Seq_Titulo = seq;
            Codigo_Banco = Numero(t, "CODIGO_BANCO");
            Banco_Correspondente = t.FieldByName("BANCO_CORRESPONDENTE").Value();
            conta_correspondente = t.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value();
            // PreencheBoleto reads this row and closes the query when done, so it has to be opened
            // anew for each title.
            Q_AgenciaBoleto->Close();
            Q_AgenciaBoleto->ParamByName("SEQUENCIAL_CONTA_CORRENTE")
                .SetValue(t.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
            Q_AgenciaBoleto->ParamByName("SEQ_CONTA_CORRESPONDENTE").SetValue(conta_correspondente);
            Q_AgenciaBoleto->Open();

            // With a correspondent bank the number comes from that bank's range and account. A
            // title of bank 341 with correspondent 320 has its range checked for 320, and without
            // one for 341.
            if (!Banco_Correspondente.IsNull()) {
                banco_NN = Banco_Correspondente.AsFloat();
                sequencial_conta = conta_correspondente.IsNull() ? 0 : conta_correspondente.AsFloat();
            } else {
                banco_NN = Codigo_Banco;
                sequencial_conta = Numero(t, "SEQ_CONTA_CORRENTE_DEFAULT");
            }
            // the warning speaks of the number this slip is about to take;
            // one past the range is refused where the number is drawn
            VerificaFaixaNossoNumero(rtl::Variant(banco_NN), rtl::Variant(sequencial_conta));
            // With no transaction open the draw is committed on its own, so a refusal further down
            // does not take the number back from the title.
            NumeroBoletoTitulo = GeraNossoNumeroTitulo();

            // An account printed through the component: that title ends the
            // run, nothing stored, merged or mailed.
            if (Inteiro(t, "UTILIZA_COBREBEMX") == 1) {
                // Kept whole for the engine's bar code, since the next line may shorten the number
                // that the component receives.
                nossoNumeroSorteado_ = NumeroBoletoTitulo;
                // For bank 104 the component gets the number without its first character, so 12345
                // goes out as 2345. The length passed to Copy is longer than what remains, which
                // just means up to the end.
                if (std::lround(Codigo_Banco) == 104) NumeroBoletoTitulo = rtl::Copy(NumeroBoletoTitulo, 2, rtl::Length(NumeroBoletoTitulo));
                ImprimeBoletoCobreBemX();
                // Raises EAbort, so the loop and the merge at the end are left behind.
                rtl::Abort();
            }

            // Fills a new bolBoleto, from which the next lines read the typeable line, the place
            // of payment and the instructions; none of them may move above this call.
            const std::string observacao = PreencheBoleto(OpcaoValor);
            TBolCodBar codigo = bolBoleto->CodigoBarra();
            LinhaDigitavelBoleto = codigo.LinhaDigitavel();
            LocalPagamentoBoleto = Corta(bolBoleto->LocalPagamento, 70);
            LinhasInstrucao = {};
            // The stored lines come from the bank's observation, split by sentence, when there is
            // one. Otherwise they are the first eight instructions that the billing method added,
            // cut to 70 characters.
            if (!rtl::Trim(observacao).empty()) {
                LinhasInstrucao = LinhasDaObservacao(observacao);
            } else {
                for (int i = 0; i < 8 && i < bolBoleto->Instrucoes.Count(); ++i)
                    LinhasInstrucao[static_cast<size_t>(i)] = Corta(bolBoleto->Instrucoes[i], 70);
            }

            // The check runs in every mode: a homologated set-up that changed
            // must not reach the bank, whoever asked for the slip.
            VDivergenciaHomologacao = false;
            ValidaHomologacaoBoleto(*this);
            if (VDivergenciaHomologacao)
                Recusa("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!");
            if (!VDivergenciaHomologacao) {
                rtl::TStringList mensagem;
                // The file must exist before GravaBoletoGerado, which reads it back from disk;
                // mensagem is handed to GerarPDF and its text is then stored with the slip.
                caminho = bolBoleto->GerarPDF("X", Origem, mensagem);
                GravaBoletoGerado(caminho, Origem, seq, Numero(t, "VALOR"), Justificativa, LinhaDigitavelBoleto,
                                  LinhasInstrucao, LocalPagamentoBoleto, mensagem);
                Result = true;
                if (Origem != "A") {
                    // Here the new file's path is passed and the answer is not looked at. For
                    // origin "A" a failed notification turns the result false and holds back the
                    // merged output.
                    GerarNotificacaoEnvioBoleto(seq, caminho, enviaTitulo);
                } else if (!GerarNotificacaoEnvioBoleto(seq, enviaTitulo)) {
                    Result = false;
                    juntarNoFim = false;
                }
            }
        }
        // Titles kept out of the merge have had their slip stored all the same.
        if (juntaTitulo && !caminho.empty()) juntar.push_back(caminho);
    }

    // The output step decides the final result, so a failure to open or print the merged file is
    // what the caller sees.
    if (juntarNoFim && Faturamento == 0) Result = ImprimeBoletosGerados(juntar);
    return Result;
}

// Entry for billing: invoice keys, face value, today's date without the time, and stored slips
// reused. opVisualizar passes "I", so a reused slip is not mailed again; any other operation
// passes "N".
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) {
    return GerarBoleto("A", Operacao == opVisualizar ? "I" : "N", 0, rtl::DateOf(rtl::Now()), "", false, Enviar,
                       SomenteLinhaDigitavel);
}

// ---- field mapping

std::string TF_eDocImpressaoBoleto::PreencheBoleto(int OpcaoValor) {
    // Maps the current title to a slip and returns the filled observation text. It expects
    // AbreParametros to have run, Q_AgenciaBoleto to be open, and the bank, correspondent and
    // our-number fields to hold this title's values.
    const db::TQuery& t = *Q_Impressao_Boleto_Laser;
    const db::TQuery& ag = *Q_AgenciaBoleto;
    // A new object per title, so optional values such as the guarantor or a discount date do not
    // carry over from the title before.
    bolBoleto = std::make_unique<TBolTitulo>();
    TBolTitulo& b = *bolBoleto;
    TBolContaBancaria& conta = b.Cedente.ContaBancaria;
    const int banco = static_cast<int>(std::lround(Codigo_Banco));
    const std::string metodo = rtl::UpperCase(rtl::Trim(Metodo_Faturamento));
    const std::string correspondente =
        Banco_Correspondente.IsNull() ? std::string() : rtl::FloatToStr(Banco_Correspondente.AsFloat());

    // A null place of payment falls back to a fixed phrase for bank 341 and to the customer's city
    // for the others. An empty but non-null text would count as given.
    if (!t.FieldByName("LOCAL_PAGAMENTO").IsNull())
        b.LocalPagamento = Campo(t, "LOCAL_PAGAMENTO");
    else
        b.LocalPagamento = banco == 341 ? "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ" : Campo(t, "cidade");
    b.Cedente.LinhaDigitavelRecibPagador = Campo(t, "LINHA_DIGITAVEL_RECIB_PAGADOR");
    // A null date is stored as 0, the zero of TDateTime.
    b.DataVencimento = t.FieldByName("DATA_VENCIMENTO").IsNull() ? 0 : t.FieldByName("DATA_VENCIMENTO").AsDateTime();
    b.DataJuliana = Campo(t, "VENCIMENTO_JULIANO");
    b.Parcela = Campo(t, "PARCELA");
    b.TipoIdentificadorBoleto = Inteiro(t, "TIPO_IDENTIFICADOR_BOLETO");
    b.CobrancaRegistrada = Inteiro(t, "COBRANCA_REGISTRADA");
    // Banks 107 and 741 go out under code 237. The variable banco keeps the original code, so the
    // tests on it below still tell them apart.
    conta.Banco.SetCodigo(banco == 107 || banco == 741 ? "237" : rtl::IntToStr(banco));

    const std::string nomeCedente = Campo(t, "NOME_CEDENTE");
    b.Cedente.Nome = !nomeCedente.empty() ? nomeCedente : Campo(*Q_DadosCedente, "CEDENTE");
    // Bank 604 prints the beneficiary's name in place of the issuer chosen above, so this line has
    // to come second.
    if (banco == 604) b.Cedente.Nome = Campo(t, "NOME_BENEFICIARIO");
    if (Inteiro(t, "IMPRIME_ENDERECO_CEDENTE") == 1) b.Cedente.EnderecoCedente = Campo(t, "ENDERECO_CEDENTE");
    b.Cedente.IdentificacaoEmpresa = Campo(t, "IDENTIFICACAO_EMPRESA_COBRANCA");
    b.Cedente.CodigoEmpresaBanco = Campo(t, "CODIGO_EMPRESA_BANCO");

    // Bank 001's agreement is the account's CODIGO_EMPRESA_BANCO, as the slips printed so far.
    const std::string cedente = Campo(t, "CODIGO_CEDENTE");
    // Banks 707 and 224 take the agreement from the account's operation code. Bank 707 also takes
    // its issuer code from the account itself, whereas the others use the code the query chose
    // between bank and account.
    if (banco == 707) {
        b.Cedente.CodigoCedente = ComZeros(Campo(t, "CODIGO_CEDENTE_DAYCOVAL"), 9);
        b.Cedente.DigitoCodigoCedente = Campo(t, "DIGITO_CEDENTE_DAYCOVAL");
        b.Cedente.CodigoConvenio = Campo(t, "OPERACAO_DAYCOVAL");
    } else if (banco == 224) {
        b.Cedente.CodigoCedente = ComZeros(cedente, 9);
        b.Cedente.DigitoCodigoCedente = Campo(t, "DIGITO_CEDENTE");
        b.Cedente.CodigoConvenio = Campo(t, "OPERACAO_DAYCOVAL");
    } else {
        // Bank 33 pads a code of up to seven characters to seven, so 12345 becomes 0012345;
        // elsewhere it becomes 000012345.
        b.Cedente.CodigoCedente = ComZeros(cedente, banco == 33 && rtl::Length(cedente) <= 7 ? 7 : 9);
        b.Cedente.DigitoCodigoCedente = Campo(t, "DIGITO_CEDENTE");
        b.Cedente.CodigoConvenio = Campo(t, "CODIGO_EMPRESA_BANCO");
    }
    // Tests the code as stored, because the padded one above has already been widened to nine.
    b.Cedente.Cedente7posicoes = banco == 104 && rtl::Length(cedente) == 7;

    conta.NumeroConta = Campo(t, "CONTA_CORRENTE_DEFAULT");
    conta.DigitoConta = Campo(t, "DIGITO_CONTA_CORRENTE_DEFAULT");
    conta.TipoConta = Campo(t, "TIPO_CONTA");
    conta.BancoCorrespondente = correspondente;
    conta.UsoBanco = Campo(t, "USO_BANCO_COBRANCA");
    conta.ImprimirDigitoBoleto = Inteiro(t, "IMPRIME_DIGITO_VERIFICADOR");
    conta.CIP = Campo(t, "CIP");
    conta.NossoNumeroRegraPadrao = Inteiro(t, "NOSSO_NUMERO_REGRA_PADRAO");
    conta.BoletoResponsabilidade = t.FieldByName("BOLETO_RESPONSABILIDADE").IsNull() ? "B" : Campo(t, "BOLETO_RESPONSABILIDADE");
    b.AceiteDocumento = rtl::Trim(Campo(t, "ACEITE_COBRANCA")) == "S" ? adSim : adNao;

    // Replaces the agreement set above, so it must stay after that block.
    if (banco == 246 || banco == 643) b.Cedente.CodigoConvenio = Campo(t, "CODIGO_CONVENIO_PAGAMENTO");
    if (banco == 453) {
        // Copy counts from 1: characters 5 and 6 are the contract type, 7 to 13 its number and 14
        // its digit. ABCD1200012345 gives 12, 0001234 and 5.
        const std::string id = Campo(t, "IDENTIFICACAO_EMPRESA_COBRANCA");
        conta.TipoContrato = rtl::Copy(id, 5, 2);
        conta.NumeroContrato = rtl::Copy(id, 7, 7);
        conta.DigitoContrato = rtl::Copy(id, 14, 1);
    }
    // With correspondent 320 the slip carries the issuer's full registration data, taken from the
    // company query and not from the account.
    if (correspondente == "320") {
        const db::TQuery& d = *Q_DadosCedente;
        b.Cedente.RazaoSocial = Campo(d, "CEDENTE");
        b.Cedente.NumeroCPFCGC = FormataCNPJ(Campo(d, "CGC"));
        b.Cedente.Endereco.Rua = Campo(d, "ENDERECO");
        b.Cedente.Endereco.SetCEP(Campo(d, "CEP"));
        b.Cedente.Endereco.Bairro = Campo(d, "BAIRRO");
        b.Cedente.Endereco.Cidade = Campo(d, "CIDADE");
        b.Cedente.Endereco.SetEstado(Campo(d, "UF"));
    }
    // Looks at the code set in the slip and not at banco; for unregistered collection the
    // account's address replaces any street set before.
    if (conta.Banco.Codigo() == "399" && Inteiro(t, "COBRANCA_REGISTRADA") == 0) {
        b.Cedente.Endereco.Rua = Campo(t, "endereco_cedente");
        b.Cedente.Endereco.Complemento = Campo(t, "complemento_cedente");
    }

    conta.CodigoAgencia = Campo(ag, "CODIGO_AGENCIA_DEFAULT");
    conta.DigitoAgencia = Campo(ag, "DIGITO_AGENCIA_DEFAULT");
    conta.CodigoAgenciaCorrespondente = Campo(ag, "CODIGO_AGENCIA_CORRESPONDENTE");
    conta.DigitoAgenciaCorrespondente = Campo(ag, "DIGITO_AGENCIA_CORRESPONDENTE");
    conta.NumeroContaCorrespondente = Campo(ag, "NUMERO_CONTA_CORRESPONDENTE");
    conta.DigitoContaCorrespondente = Campo(ag, "DIGITO_CONTA_CORRESPONDENTE");
    conta.PostoAgencia = Campo(ag, "POSTO_AGENCIA");
    V_PostoAgencia = conta.PostoAgencia;
    // Six parts in a fixed order, with empty ones kept so that each stays in its place. Agency
    // 1234 with digit 5 and no correspondent gives 1234|5||||.
    V_DadosAgenciaBoleto = conta.CodigoAgencia + "|" + conta.DigitoAgencia + "|" + conta.CodigoAgenciaCorrespondente +
                           "|" + conta.DigitoAgenciaCorrespondente + "|" + conta.NumeroContaCorrespondente + "|" +
                           conta.DigitoContaCorrespondente;
    // Closed here, so a second call to this method needs the query opened again first.
    Q_AgenciaBoleto->Close();

    b.DataDocumento = t.FieldByName("DATA_EMISSAO").IsNull() ? 0 : t.FieldByName("DATA_EMISSAO").AsDateTime();
    b.NumeroDocumento = NomeArquivoValido(Campo(t, "NUMERO_TITULO"));
    b.DataProcessamento = rtl::Now();
    b.NossoNumero = NumeroBoletoTitulo;
    const bool semImpressao = t.FieldByName("CARTEIRA_IMPRESSAO").IsNull();
    const int registrada = Inteiro(t, "COBRANCA_REGISTRADA");
    const int tipoCarteira = Inteiro(t, "TIPO_COBRANCA_CARTEIRA");
    // The cases go from the special to the general. Bank 741 has a fixed portfolio; without a
    // print portfolio the bank decides, with CARTEIRA as the last resort. Bank 399 with collection
    // type 0 still gets CSB when registered and CNR when not, even though a print portfolio
    // exists; with type 2 the print portfolio is used.
    if (banco == 741) {
        b.Carteira = "19";
    } else if (semImpressao) {
        if (banco == 453) b.Carteira = "CS-46";
        else if (banco == 422 && metodo == "METODO_H") b.Carteira = "02";
        else if (banco == 399) b.Carteira = registrada == 1 ? "CSB" : "CNR";
        else b.Carteira = Campo(t, "CARTEIRA");
    } else if (banco == 399 && registrada == 1 && tipoCarteira == 0) {
        b.Carteira = "CSB";
    } else if (banco == 399 && registrada == 0 && tipoCarteira == 0) {
        b.Carteira = "CNR";
    } else {
        b.Carteira = Campo(t, "CARTEIRA_IMPRESSAO");
    }

    const double valor = Numero(t, "VALOR");
    b.ValorDocumento = Moeda(valor);
    // Under option 2 the amount is already updated to the base date, so no discount, abatement or
    // daily interest is set that would change it again.
    if (OpcaoValor != 2) {
        // The same discount value goes out as an abatement under these three methods and as a
        // discount under the others. Among the three, METODO_E alone passes on its limit date.
        if (metodo == "METODO_C" || metodo == "METODO_H" || metodo == "METODO_E") {
            b.ValorAbatimento = Moeda(Numero(t, "VALOR_DESCONTO"));
            if (metodo == "METODO_E" && !t.FieldByName("DATA_DESCONTO").IsNull())
                b.DataAbatimento = t.FieldByName("DATA_DESCONTO").AsDateTime();
        } else {
            if (!t.FieldByName("DATA_DESCONTO").IsNull()) b.DataDesconto = t.FieldByName("DATA_DESCONTO").AsDateTime();
            b.ValorDesconto = Moeda(Numero(t, "VALOR_DESCONTO"));
        }
        const double mora = Numero(t, "MORA_DIARIA");
        // Under METODO_C the daily interest is a percentage: 150.00 at 0.2 gives 0.30, that is 30
        // cents. Currency keeps four decimals, so the cents are multiplied by 100 to form its raw
        // value, here 3000. Otherwise the column already holds an amount.
        b.ValorMoraJuros = rtl::UpperCase(rtl::Trim(Calculo_Mora)) == "METODO_C"
                               ? rtl::Currency::FromRaw(rtl::AmountToCents(valor * mora / 100.0) * 100)
                               : Moeda(mora);
    }
    bool observacaoAdicionada = false;
    // Clears and refills the instructions, so it has to come before LinhasMetodoFaturamento, which
    // appends to them and needs to know whether an observation was added.
    const std::string observacao = ComporObservacao(OpcaoValor, observacaoAdicionada);

    const std::string especie = rtl::UpperCase(rtl::Trim(Campo(t, "especie_boleto")));
    // Other document kinds leave the slip's default. LinhasMetodoFaturamento runs afterwards and
    // may still change the kind to an invoice.
    if (especie == "DM") b.EspecieDocumento = edDuplicataMercantil;
    else if (especie == "DMI") b.EspecieDocumento = edDuplicataMercantialIndicacao;
    LinhasMetodoFaturamento(OpcaoValor, observacaoAdicionada);

    b.Sacado.Nome = Campo(t, "NOME_CLIENTE");
    // A person's number is used as the bare digits from the query, a company's goes through
    // FormataCNPJ.
    if (rtl::Trim(Campo(t, "TIPO_INSCRICAO")) == "F") {
        b.Sacado.TipoInscricao = tiPessoaFisica;
        b.Sacado.NumeroCPFCGC = Campo(t, "CNPJ_CLIENTE");
    } else {
        b.Sacado.TipoInscricao = tiPessoaJuridica;
        b.Sacado.NumeroCPFCGC = FormataCNPJ(Campo(t, "CNPJ_CLIENTE"));
    }
    b.Sacado.Endereco.Rua = Campo(t, "ENDERECO");
    b.Sacado.Endereco.SetCEP(Campo(t, "CEP"));
    b.Sacado.Endereco.Bairro = Campo(t, "BAIRRO");
    b.Sacado.Endereco.Cidade = Campo(t, "CIDADE");
    b.Sacado.Endereco.SetEstado(Campo(t, "UF"));

    // Follows the rule of the CobreBemX path: an abatement mentioned in the observation is not
    // given again as an amount. It relies on the flag that ComporObservacao has just set.
    const bool descontoNoBoleto = !Q_Parametros->IsEmpty() && Inteiro(*Q_Parametros, "desconto_abatimento_boleto") == 1;
    b.DescontoAbatimento = descontoNoBoleto && ObservacaoValorAbatimento == 0 ? Moeda(Numero(t, "desconto_abatimento"))
                                                                               : rtl::Currency();
    // The guarantor is printed whenever a correspondent bank is involved, even if the account's
    // flag is off.
    if (!Banco_Correspondente.IsNull() || Inteiro(t, "imprime_sacador_avalista") == 1) {
        b.SacadoAvalista.Nome = Campo(t, "sacador_avalista");
        b.SacadoAvalista.NumeroCPFCGC = FormataCpfCnpjAvalista(Campo(t, "Sacador_Avalista_CNPJ"));
    }
    if (!Q_ParametrosFinanceiro->IsEmpty())
        b.ImprimeComprovanteEntrega = Inteiro(*Q_ParametrosFinanceiro, "IMPRIME_COMPROVANTE_ENTREGA") == 1 ? aSim : aNao;
    return observacao;
}

// ---- instruction texts

std::string TF_eDocImpressaoBoleto::ComporObservacao(int OpcaoValor, bool& observacaoAdicionada) {
    // Builds the observation of the current title, adds it to the slip's instructions and returns
    // the filled text. It also resets the two Observacao flags, which the rest of the mapping
    // reads, so it must run once per title before them.
    const db::TQuery& t = *Q_Impressao_Boleto_Laser;
    TBolTitulo& b = *bolBoleto;
    b.GeraObsevacaoPadraoVariaveis = 0;
    b.Instrucoes.Clear();
    db::TQuery& q = *Q_Observacao_Banco;
    q.Close();
    // The bank's text is the correspondent's when there is one, but the account stays the title's
    // own; an account that uses its own text therefore wins over the correspondent bank's.
    q.ParamByName("BANCO").SetValue(rtl::Variant(Banco_Correspondente.IsNull() ? Codigo_Banco
                                                                               : Banco_Correspondente.AsFloat()));
    q.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(t.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
    q.Open();
    std::string filled;
    observacaoAdicionada = false;
    // Reset here because the Substitui methods that set these flags do not run when there is no
    // text, and the previous title's values would remain.
    ObservacaoValorAbatimento = 0;
    ObservacaoDiasProtesto = 0;
    if (!q.IsEmpty() && !q.FieldByName("OBSERVACAO_BOLETO").IsNull()) {
        const bool bc320 = !Banco_Correspondente.IsNull() && Banco_Correspondente.AsFloat() == 320;
        // A blank line goes before the text, except with correspondent 320.
        if (!bc320) b.Instrucoes.Add("  ");
        const int padrao = Inteiro(q, "GERAR_OBS_PADRAO_VARIAVEIS");
        b.GeraObsevacaoPadraoVariaveis = padrao;
        const double seq = Numero(t, "sequencial_titulo_receber");
        // Each step replaces its own placeholders and hands the text on. The abatement and protest
        // steps also record whether their placeholder occurred.
        filled = Campo(q, "OBSERVACAO_BOLETO");
        filled = SubstituiNumeroNota(filled, seq);
        filled = SubstituiNumeroPedido(filled, seq);
        filled = SubstituiCodigoClienteAgente(filled, seq);
        filled = SubstituiValorAbatimento(filled, padrao, OpcaoValor, Numero(t, "desconto_abatimento"));
        filled = SubstituiValorMultaBoleto(filled, Numero(t, "valor_multa"));
        filled = SubstituiDiasProtesto(filled, padrao, Numero(t, "dias_protesto"));
        filled = SubstituiMulta(filled, Numero(t, "multa"), Numero(t, "valor_multa"));
        filled = SubstituiMoraDiaria(filled, Numero(t, "percentual_mora_diaria"), Numero(t, "mora_diaria"));
        filled = SubstituiDesconto(filled, Numero(t, "desconto"), Numero(t, "valor_desconto"));
        // The two date steps take the date first and the text second, the reverse of the others.
        // Both arguments are strings, so the compiler would accept them swapped.
        filled = SubstituiDataDesconto(t.FieldByName("data_desconto").IsNull()
                                           ? std::string()
                                           : rtl::FormatDateTime("dd/mm/yyyy", t.FieldByName("data_desconto").AsDateTime()),
                                       filled);
        // The query already writes this date as text and leaves it null when there are no protest
        // days, which makes the placeholder disappear.
        filled = SubstituiDataProtesto(Campo(t, "data_protesto"), filled);
        b.Instrucoes.Add(filled);
        observacaoAdicionada = true;
    }
    // Keeps the template with its placeholders and not the filled text, and has to be read before
    // the query is closed.
    V_ObservacaoBoleto = q.IsEmpty() ? std::string() : Campo(q, "OBSERVACAO_BOLETO");
    q.Close();
    // Empty when there is no observation, which makes GerarBoleto take the stored lines from the
    // instructions instead.
    return filled;
}

void TF_eDocImpressaoBoleto::LinhasMetodoFaturamento(int OpcaoValor, bool observacaoAdicionada) {
    // Adds the fixed texts of the billing method after the observation. METODO_B and METODO_H add
    // theirs in addition to an observation, METODO_E only in its absence; the last block belongs
    // to option 2 under any method.
    const db::TQuery& t = *Q_Impressao_Boleto_Laser;
    TBolTitulo& b = *bolBoleto;
    const int banco = static_cast<int>(std::lround(Codigo_Banco));
    const std::string metodo = rtl::UpperCase(rtl::Trim(Metodo_Faturamento));
    const bool bc320 = !Banco_Correspondente.IsNull() && Banco_Correspondente.AsFloat() == 320;
    const std::string multa = Campo(t, "MULTA");
    if (metodo == "METODO_B" && Inteiro(t, "EMPRESA_LOCAL") == 1) {
        b.Instrucoes.Add("  ");
        // The limit itself belongs to the longer term: 300.00 gets 20 days and 300.01 gets 5.
        b.Instrucoes.Add(Numero(t, "VALOR") > 300 ? "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"
                                                  : "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO");
        b.Instrucoes.Add("  ");
        b.Instrucoes.Add("C.N.P.J./CEDENTE - " + Campo(*Q_DadosCedente, "CGC"));
        b.Instrucoes.Add("  ");
        // Two more blank lines are added when no observation precedes this block.
        if (!observacaoAdicionada) {
            b.Instrucoes.Add("  ");
            b.Instrucoes.Add("  ");
        }
        b.Instrucoes.Add("(" + Campo(t, "codigo_cliente_representante") + ") (NF: " +
                         rtl::FloatToStr(Numero(t, "nota_saida")) + ")");
    } else if (metodo == "METODO_E" && !observacaoAdicionada) {
        if (banco == 453) {
            b.EspecieDocumento = edFatura;
            if (OpcaoValor != 2) b.Instrucoes.Add("Apos o vencimento cobrar " + multa + "%");
            b.Instrucoes.Add("Sujeito a protesto apos 05 dias do vencimento");
        } else if (!bc320) {
            b.EspecieDocumento = edFatura;
            // Bank 1 gets the document kind but no texts.
            if (banco != 1) {
                if (OpcaoValor != 2) b.Instrucoes.Add("Apos o vencimento cobrar " + multa + "%");
                b.Instrucoes.Add("***Ordem de pagamento nao quita o boleto***");
                if (ObservacaoDiasProtesto == 0) b.Instrucoes.Add("Sujeito a protesto apos 03 dias do vencimento");
            }
        }
    } else if (metodo == "METODO_H" && banco == 107) {
        b.EspecieDocumento = edFatura;
        // Under option 2 the sentence about daily interest is left out, because the closing lines
        // below say that interest is already in the amount.
        if (OpcaoValor != 2)
            b.Instrucoes.Add("Após o vencimento cobrar R$" +
                             rtl::FormatFloat(",0.00", Numero(t, "VALOR") * Numero(t, "MULTA")) +
                             " diários, referentes a mora.");
        b.Instrucoes.Add("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
    }
    if (OpcaoValor == 2) {
        b.Instrucoes.Add("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.");
        b.Instrucoes.Add("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    }
}

// Cuts the text into sentences, one per line, for at most eight lines of 70 characters. Line
// breaks are removed first, so a sentence may span several of them. "Pagar no banco.\nNao receber
// apos." gives two lines, each keeping its full stop. Text after the last full stop gets no line,
// and unused lines stay empty.
std::array<std::string, 8> TF_eDocImpressaoBoleto::LinhasDaObservacao(const std::string& Observacao) {
    std::string texto;
    for (char ch : Observacao)
        if (ch != '\r' && ch != '\n') texto += ch;
    std::array<std::string, 8> linhas;
    for (auto& linha : linhas) {
        const size_t ponto = texto.find('.');
        if (ponto == std::string::npos) break;
        linha = Corta(rtl::Trim(texto.substr(0, ponto + 1)), 70);
        texto.erase(0, ponto + 1);
    }
    return linhas;
}

// Queries the database just when the placeholder occurs. With several linked invoices the one with
// the lowest key is used, and with none the placeholder becomes empty. On an error the text comes
// back unchanged, so a failed lookup does not stop the slip.
std::string TF_eDocImpressaoBoleto::SubstituiNumeroNota(const std::string& Texto, double SequencialTitulo) {
    if (Texto.find("<numero nota>") == std::string::npos) return Texto;
    try {
        auto q = NovaQuery("Q_Nota",
                           "SELECT N.nota_saida FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA N "
                           "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQ AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
                           "ORDER BY N.SEQUENCIAL_NOTA_SAIDA");
        q->ParamByName("SEQ").SetValue(rtl::Variant(SequencialTitulo));
        q->Open();
        return SubstituiTexto(Texto, "<numero nota>", q->IsEmpty() ? std::string() : Campo(*q, "nota_saida"));
    } catch (const std::exception&) {
        return Texto;
    }
}

// Looks at orders linked directly to the title, whereas the printing query also reaches an order
// through the invoice. Missing orders and errors are treated as in SubstituiNumeroNota.
std::string TF_eDocImpressaoBoleto::SubstituiNumeroPedido(const std::string& Texto, double SequencialTitulo) {
    if (Texto.find("<numero pedido>") == std::string::npos) return Texto;
    try {
        auto q = NovaQuery("Q_Pedido",
                           "SELECT P.numero_pedido FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_VEN.PEDIDO P "
                           "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQ AND P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO");
        q->ParamByName("SEQ").SetValue(rtl::Variant(SequencialTitulo));
        q->Open();
        return SubstituiTexto(Texto, "<numero pedido>", q->IsEmpty() ? std::string() : Campo(*q, "numero_pedido"));
    } catch (const std::exception&) {
        return Texto;
    }
}

// One query serves both placeholders. The replacements go into a copy, so an error gives back the
// original text and not a half-filled one.
std::string TF_eDocImpressaoBoleto::SubstituiCodigoClienteAgente(const std::string& Texto, double SequencialTitulo) {
    if (Texto.find("<codigo cliente>") == std::string::npos && Texto.find("<codigo agente>") == std::string::npos)
        return Texto;
    try {
        auto q = NovaQuery("Q_ClienteAgente",
                           "SELECT codigo_cliente, codigo_representante FROM KORVA_FIN.TITULO_RECEBER "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ");
        q->ParamByName("SEQ").SetValue(rtl::Variant(SequencialTitulo));
        q->Open();
        const bool achou = !q->IsEmpty();
        std::string s = SubstituiTexto(Texto, "<codigo cliente>", achou ? Campo(*q, "codigo_cliente") : std::string());
        return SubstituiTexto(s, "<codigo agente>", achou ? Campo(*q, "codigo_representante") : std::string());
    } catch (const std::exception&) {
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiValorAbatimento(const std::string& Texto, int GerarObsPadrao,
                                                             int OpcaoValor, double Valor) {
    // The flag records that the placeholder occurs, not that an amount was written; it is set even
    // when the replacement turns out empty.
    const bool ocorre = Texto.find("<valor abatimento>") != std::string::npos;
    ObservacaoValorAbatimento = ocorre ? 1 : 0;
    if (!ocorre) return Texto;
    std::string valor;
    // Without the standard texts the placeholder becomes the bare amount, even 0,00. With them it
    // becomes a whole sentence, but only for a positive abatement under option 0; otherwise it
    // vanishes.
    if (GerarObsPadrao != 1)
        valor = rtl::FormatFloat(",0.00", Valor);
    else if (Valor > 0 && OpcaoValor == 0)
        valor = " Conceder Abatimento de R$" + rtl::FormatFloat(",0.00", Valor) + " sobre o Valor do Título";
    return SubstituiTexto(Texto, "<valor abatimento>", valor);
}

// This placeholder is written with an underscore. The one with a space, handled in SubstituiMulta,
// receives the same amount from ComporObservacao.
std::string TF_eDocImpressaoBoleto::SubstituiValorMultaBoleto(const std::string& Texto, double ValorMulta) {
    return SubstituiTexto(Texto, "<valor_multa>", Valor2(ValorMulta));
}

std::string TF_eDocImpressaoBoleto::SubstituiDiasProtesto(const std::string& Texto, int GerarObsPadrao, double Dias) {
    const bool ocorre = Texto.find("<dias protesto>") != std::string::npos;
    // Set from the placeholder's presence alone, as with the abatement, and read later by
    // LinhasMetodoFaturamento.
    ObservacaoDiasProtesto = ocorre ? 1 : 0;
    if (!ocorre) return Texto;
    std::string valor;
    // Five days give plain 5, or with the standard texts "Sujeito a Protesto após 5 dias do
    // Vencimento". Zero days write 0 in the first form and nothing in the second.
    if (GerarObsPadrao != 1)
        valor = rtl::FloatToStr(Dias);
    else if (Dias > 0)
        valor = "Sujeito a Protesto após " + rtl::FloatToStr(Dias) + " dias do Vencimento";
    return SubstituiTexto(Texto, "<dias protesto>", valor);
}

// The short <multa> stands for the percentage, not the amount. Its opening bracket keeps it from
// matching inside the two longer placeholders, so their order is free.
std::string TF_eDocImpressaoBoleto::SubstituiMulta(const std::string& Texto, double Percentual, double Valor) {
    std::string s = SubstituiTexto(Texto, "<valor multa>", Valor2(Valor));
    s = SubstituiTexto(s, "<multa>", Valor2(Percentual));
    return SubstituiTexto(s, "<percentual multa>", Valor2(Percentual));
}

// Both numbers are doubles given as percentage first and amount second, so swapping them compiles
// and prints the wrong one under each placeholder.
std::string TF_eDocImpressaoBoleto::SubstituiMoraDiaria(const std::string& Texto, double Percentual, double Valor) {
    const std::string s = SubstituiTexto(Texto, "<valor mora diaria>", Valor2(Valor));
    return SubstituiTexto(s, "<percentual mora diaria>", Valor2(Percentual));
}

// Takes percentage and amount in the same order as SubstituiMoraDiaria; a title without a discount
// shows zero in both places.
std::string TF_eDocImpressaoBoleto::SubstituiDesconto(const std::string& Texto, double Percentual, double Valor) {
    const std::string s = SubstituiTexto(Texto, "<valor desconto>", Valor2(Valor));
    return SubstituiTexto(s, "<percentual desconto>", Valor2(Percentual));
}

namespace {
std::string DataFormatada(const std::string& Data) {
    // Blank is an accepted answer and removes the placeholder, while text that is no date throws.
    // The callers catch that and return the text with the placeholder still in it.
    if (rtl::Trim(Data).empty()) return {};
    rtl::TDateTime d = 0;
    if (!rtl::TryStrToDate(rtl::Trim(Data), d)) throw rtl::Exception("data inválida");
    return rtl::FormatDateTime("dd/mm/yyyy", d);
}
}  // namespace

// The presence test comes first, so a date that cannot be read does no harm to a text that does
// not use it.
std::string TF_eDocImpressaoBoleto::SubstituiDataDesconto(const std::string& Data, const std::string& Texto) {
    if (Texto.find("<data desconto>") == std::string::npos) return Texto;
    try {
        return SubstituiTexto(Texto, "<data desconto>", DataFormatada(Data));
    } catch (const std::exception&) {
        return Texto;
    }
}

// The date arrives as the text built in the printing query and is parsed and written again, so it
// ends up in the same dd/mm/yyyy form as the discount date.
std::string TF_eDocImpressaoBoleto::SubstituiDataProtesto(const std::string& Data, const std::string& Texto) {
    if (Texto.find("<data protesto>") == std::string::npos) return Texto;
    try {
        return SubstituiTexto(Texto, "<data protesto>", DataFormatada(Data));
    } catch (const std::exception&) {
        return Texto;
    }
}
