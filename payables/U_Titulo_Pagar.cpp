/*
 * Shows payable titles in a searchable grid and carries a title through insertion, change,
 * deletion and receipt printing. One long SELECT is built with its filters wrapped in named
 * comment blocks; opening the dataset switches those blocks by its parameters and by what stands
 * in the search controls. Edits go through a second form bound to the same dataset, whose events
 * fill defaults on insert, check and complete the row before a post, and have cost rows generated
 * after it. Writing uses separate insert, update and delete texts over cached updates. A search
 * starts again from the SQL text kept by FormCreate, so that must run before the first search.
 */
#include "payables/U_Titulo_Pagar.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "finplug/frame/LibraryFrame.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

// Global pointer to the list form. The destructor clears it only when it still points at the
// instance being destroyed, so a second instance does not lose it.
TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

namespace {

using rtl::Variant;

// Stored columns of the title in the list, in the query's order ("*": cut to 255).
const char* const ColunasLista[] = {
    "SEQUENCIAL_TITULO_PAGAR", "CODIGO_OBJETO_CUSTO", "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "DATA_EMISSAO",
    "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO",
    "DATA_DESCONTO", "DATA_BAIXA", "VALOR_PAGO", "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM", "JUSTIFICATIVA",
    "USUARIO_BAIXA", "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA", "CODIGO_INDICE", "NUMERO_TITULO_BANCO",
    "CODIGO_TIPO_BAIXA", "NUMERO_RECNO_DATAFLEX", "CODIGO_USUARIO", "CODIGO_BANCO", "DESCONTO_DIARIO",
    "SEQUENCIAL_NOTA_ENTRADA", "JUROS_MULTA", "JUROS_MORA", "FINALIDADE_CHEQUE", "*OBSERVACAO", "FINALIDADE_TITULO",
    "CODIGO_REPRESENTANTE", "CODIGO_CLIENTE", "PEDIDO_CHEQUE", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR",
    "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "NOSSO_NUMERO",
    "ANO_NOSSO_NUMERO", "STATUS_PAGFOR", "DATA_BAIXA_PAGFOR", "CARTEIRA", "VALOR_DOCUMENTO", "FATOR_VENCIMENTO",
    "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "FINALIDADE_DOC", "DIGITO_CODIGO_BARRA", "TIPO_DOCUMENTO",
    "USUARIO_APROVACAO_PAGTO", "DATA_APROVACAO_PAGTO", "SITUACAO_APROVACAO", "INSTRUCAO", "ID_CONTRATO",
    "VALOR_JUROS", "DOCUMENTO", "USUARIO_CRIACAO", "CODIGO_EMPRESA_LOCAL", "TIPO_CONTA", "USUARIO_REDIRECIONAMENTO",
    "DATA_INTEGRACAO", "DATA_ENVIO", "DATA_CRIACAO", "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO",
    "CNPJ_CPF_FAVORECIDO", "VALOR_CARTEIRA", "EXCLUIR_FLUXO_CAIXA", "DATA_REDIRECIONAMENTO", "TAXA_BOLETO",
    "TIPO_DESCONTO", "DATA_FECHAMENTO_CAMBIO", "VALOR_FECHAMENTO_CAMBIO", "COMPRA_GADO_APROVADA",
    "ID_INTEGRACAO_CONTABIL", "ID_BOLETIM_OCORRENCIA_DEV", "ID_BOLETIM_OCORRENCIA_GNRE",
    "SEQUENCIAL_TRIBUTACAO_ENTRADA", "CODIGO_FAVORECIDO", "ID_CTE_VIAGEM", "TITULO_ICMS_FRETE",
    "ID_ADIANTAMENTO_FORNECEDOR", "PAGAMENTO_ANTECIPADO_LIBERADO", "SEQUENCIAL_ROMANEIO", "OBSERVACAO_PAGFOR",
    "ID_CONTA_CORRENTE_ENTIDADE", "ID_CONTRATO_CAMBIO", "ID_ORDEM_VENDA"};

// The 68 columns the update object writes, in its order.
const char* const ColunasGravadas[] = {
    "SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL",
    "DATA_VENCIMENTO", "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM", "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA", "CODIGO_INDICE",
    "NUMERO_TITULO_BANCO", "CODIGO_OBJETO_CUSTO", "CODIGO_BANCO", "DESCONTO_DIARIO", "JUROS_MULTA", "JUROS_MORA",
    "CODIGO_USUARIO", "ID_CONTRATO", "VALOR_JUROS", "OBSERVACAO", "USUARIO_CRIACAO", "CODIGO_EMPRESA_LOCAL",
    "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
    "CODIGO_BANCO_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO",
    "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "FATOR_VENCIMENTO", "DIGITO_CODIGO_BARRA",
    "NOSSO_NUMERO", "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "VALOR_DOCUMENTO",
    "VALOR_CARTEIRA", "DOCUMENTO", "TAXA_BOLETO", "TIPO_DESCONTO", "SEQUENCIAL_NOTA_ENTRADA",
    "DATA_FECHAMENTO_CAMBIO", "VALOR_FECHAMENTO_CAMBIO", "COMPRA_GADO_APROVADA", "ID_BOLETIM_OCORRENCIA_DEV",
    "ID_BOLETIM_OCORRENCIA_GNRE", "SEQUENCIAL_TRIBUTACAO_ENTRADA", "CODIGO_FAVORECIDO", "ID_CTE_VIAGEM",
    "ID_ADIANTAMENTO_FORNECEDOR", "SEQUENCIAL_ROMANEIO", "OBSERVACAO_PAGFOR", "ID_CONTA_CORRENTE_ENTIDADE",
    "ID_CONTRATO_CAMBIO", "ID_ORDEM_VENDA"};

// Columns an update leaves as stored.
bool SoNaInclusao(const std::string& c) {
    // These columns go into the insert but are left out of the SET list, so a value changed in the
    // dataset during an edit does not reach the table through this update object.
    return c == "SEQUENCIAL_TITULO_PAGAR" || c == "CODIGO_USUARIO" || c == "SEQUENCIAL_NOTA_ENTRADA" ||
           c == "ID_ADIANTAMENTO_FORNECEDOR" || c == "SEQUENCIAL_ROMANEIO";
}

// The value a statement writes for a column.
std::string ValorGravado(const std::string& c, bool inclusao) {
    // TRUNC drops the time of day. The search blocks for issue and due date compare with a plain
    // day, so a stored time would make an "=" search miss the title.
    if (c == "DATA_EMISSAO" || c == "DATA_VENCIMENTO_ORIGINAL" || c == "DATA_VENCIMENTO" || c == "DATA_DESCONTO")
        return "TRUNC(:" + c + ")";
    // A null amount is stored as 0, which keeps later sums and comparisons in SQL from turning
    // null. VALOR and DESCONTO are not in this group and are bound as they stand.
    if (c == "MULTA" || c == "MORA_DIARIA" || c == "ABATIMENTO" || c == "DESPESAS" || c == "DESCONTO_DIARIO" ||
        c == "JUROS_MULTA" || c == "JUROS_MORA" || c == "VALOR_JUROS")
        return "NVL(:" + c + ", 0)";
    // A title without a bank number is stored with '.', so the column is not left null; Oracle
    // treats an empty string as null, so that case ends up as '.' too.
    if (c == "NUMERO_TITULO_BANCO") return "NVL(:" + c + ", '.')";
    // The two columns here and below depend on the statement: an insert turns a null
    // VALOR_DOCUMENTO into 0, while an update writes the null through.
    if (inclusao && c == "VALOR_DOCUMENTO") return "NVL(:" + c + ", 0)";
    // Counterpart for updates. On insert the value is bound plainly, and Q_TituloPagarAfterInsert
    // has already put 0 in the field.
    if (!inclusao && c == "VALOR_FECHAMENTO_CAMBIO") return "NVL(:" + c + ", 0)";
    // Columns without a rule of their own are bound under their own name, so the parameter has to
    // match the dataset field name exactly.
    return ":" + c;
}

// Fills the three statements from one pass over ColunasGravadas, so column list and value list
// keep the same order. MULTA, for instance, yields "MULTA" and "NVL(:MULTA, 0)" for the insert and
// "MULTA = NVL(:MULTA, 0)" for the update. A column added to the array is written by both
// statements unless SoNaInclusao names it.
void MontaUpdateSQL1(db::TUpdateSQL& u) {
    std::string colunas, valores, atribuicoes;
    // The loop variable is a std::string made from the array's char pointer; the concatenations
    // below depend on that, since two raw pointers cannot be added.
    for (const std::string c : ColunasGravadas) {
        colunas += (colunas.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? "" : ", ") + ValorGravado(c, true);
        // Skipped after the insert lists are extended, so the column is still inserted. The
        // separator for the SET list tests that list itself: the first column of the array is
        // skipped here, and a test on position would leave a leading comma.
        if (SoNaInclusao(c)) continue;
        atribuicoes += (atribuicoes.empty() ? "" : ",\n       ") + c + " = " + ValorGravado(c, false);
    }
    // Column and value lists must stay equal in length and order; both grow once per loop turn,
    // which guarantees it.
    u.InsertSQL().SetText("insert /*PRG #4043*/ into KORVA_FIN.TITULO_PAGAR\n  (" + colunas + ")\nvalues\n  (" +
                          valores + ")");
    // The row is found by the OLD_ parameter, which by the convention of update objects carries
    // the key as it was read, not as it may stand in the edited row.
    u.ModifySQL().SetText("update /*PRG #4043*/ KORVA_FIN.TITULO_PAGAR\n   set " + atribuicoes +
                          "\n where SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    // Deletion matches on the key alone, so a row changed by someone else since it was read is
    // deleted all the same.
    u.DeleteSQL().SetText(
        "delete /*PRG #4043*/ from KORVA_FIN.TITULO_PAGAR\n where SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
}

// One line per block, so that an operator rewrites only its own line.
std::string Bloco(const std::string& nome, const std::string& condicao) {
    return "   /*CRITERIO-" + nome + "(I)*/ " + condicao + " /*CRITERIO-" + nome + "(F)*/\n";
}

// The blocks every copy carries, on the aliases of its title, species and
// supplier. The list walks its titles in due-date order by that index; a
// grouped sub-query's copy does not (its due date is read as "+ 0"), so that
// it starts from the rows of its own table, not from every title due: a
// sub-query read whole before the list's first row cost that row a pass over
// all the titles.
std::string BlocosTitulo(const std::string& t, const std::string& e, const std::string& f, bool copia) {
    // A null DATA_BAIXA fails the comparison, so this holds for titles with a settlement date
    // later than the first day of 1500 and leaves out the unsettled ones.
    const std::string liquidado = t + ".DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY')";
    const std::string vencimento = t + ".DATA_VENCIMENTO" + (copia ? " + 0" : "");
    std::string s;
    // A to D are the building blocks of the state check boxes: unsettled, due today or later, due
    // before today, settled. A title due today falls under B and not C, because :HOJE carries no
    // time.
    s += Bloco("A", "AND " + t + ".DATA_BAIXA IS NULL");
    s += Bloco("B", "AND " + vencimento + " >= :HOJE");
    s += Bloco("C", "AND " + vencimento + " < :HOJE");
    s += Bloco("D", "AND " + liquidado);
    s += Bloco("E", "AND " + t + ".CODIGO_EMPRESA = :EMPRESA");
    // The parentheses belong to the condition. Without them the OR would cut loose from the AND
    // chain and let settled titles past the company and user filters.
    s += Bloco("F", "AND (" + vencimento + " >= :HOJE OR " + liquidado + ")");
    // Limits the list to titles the user created; Q_TituloPagarBeforeOpen switches it on when
    // SomenteTitulosUsuario says so.
    s += Bloco("U", "AND " + t + ".USUARIO_CRIACAO = :USUARIO");
    // the user's species read once, not looked for again at every title
    s += Bloco("U2", "AND " + t +
                         ".SEQUENCIAL_ESPECIE_TITULO IN (SELECT EU.ID_ESPECIE_TITULO FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU "
                         "WHERE EU.USUARIO = :USUARIO)");
    // Unsettled titles with an electronic payment item still waiting for its return. This is the
    // PagFor check box, and it tests DATA_BAIXA itself, so it does not depend on block A being on.
    s += Bloco("R", "AND " + t +
                        ".DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IPE WHERE "
                        "IPE.SEQUENCIAL_TITULO_PAGAR = " +
                        t + ".SEQUENCIAL_TITULO_PAGAR AND IPE.RETORNO IS NULL)");
    // The numbers 00 to 13 are positions in CamposPesquisa, since the chosen combo index is turned
    // into the block name. Each of these lines starts out with a single "=", the spot where
    // AplicaOperadorCriterio puts the chosen operator. Moving a field in that array means
    // renumbering its block here.
    s += Bloco("00", "AND " + t + ".NUMERO_TITULO = :NUMERO_TITULO");
    // Serves two callers: a search by Sequencial_Titulo_Pagar, and an open with a non-zero CHAVE
    // parameter, which asks for exactly one title.
    s += Bloco("01", "AND " + t + ".SEQUENCIAL_TITULO_PAGAR = :CHAVE");
    s += Bloco("02", "AND " + e + ".CODIGO_ESPECIE = :CODIGO_ESPECIE");
    s += Bloco("03", "AND " + t + ".NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO");
    // Compares the supplier's name, not the client's, even for titles whose displayed name comes
    // from a client. The supplier is joined with LEFT JOIN, so switching this block on drops
    // titles without a supplier.
    s += Bloco("04", "AND " + f + ".RAZAO_SOCIAL = :FAVORECIDO");
    s += Bloco("05", "AND " + f + ".NOME_FANTASIA = :NOME_FANTASIA");
    s += Bloco("06", "AND " + t + ".DATA_EMISSAO = :DATA_EMISSAO");
    s += Bloco("07", "AND " + vencimento + " = :DATA_VENCIMENTO");
    s += Bloco("08", "AND " + t + ".DATA_BAIXA = :DATA_BAIXA");
    s += Bloco("09", "AND " + t + ".VALOR = :VALOR");
    s += Bloco("10", "AND " + t + ".CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");
    return s;
}

// The titles the search asks for, under aliases of their own (T<n>, E<n>,
// F<n>) and joined to what a grouped subquery reads of them: the subquery then
// reads only the rows of the titles listed, whatever blocks are switched on.
std::string TitulosDaPesquisa(const std::string& n, const std::string& ligacao) {
    // With n = "2" the aliases are T2, E2 and F2. They must agree with the aliases the caller
    // writes by hand inside ligacao.
    const std::string t = "T" + n, e = "E" + n, f = "F" + n;
    // "WHERE 1 = 1" gives the blocks something to follow: each begins with AND, and with all of
    // them off the clause is still valid. The supplier is joined from the left so that a title
    // without one still counts unless a supplier block is on.
    return "          FROM KORVA_FIN.TITULO_PAGAR " + t + "\n"
           "          JOIN KORVA_FIN.ESPECIE_TITULO " + e + " ON " + e + ".SEQUENCIAL_ESPECIE_TITULO = " + t +
           ".SEQUENCIAL_ESPECIE_TITULO\n"
           "          LEFT JOIN KORVA_MAT.FORNECEDOR " + f + " ON " + f + ".CODIGO_FORNECEDOR = " + t +
           ".CODIGO_FORNECEDOR\n" + ligacao + "         WHERE 1 = 1\n" + BlocosTitulo(t, e, f, true);
}

// One branch of the sales-order subquery: the title reaches its orders
// through the invoices of an entry note.
std::string RamoOrdemVenda(const std::string& n, const std::string& ligacaoNota) {
    // The text in ligacaoNota has to introduce the alias NI, because the invoice join that follows
    // hangs on NI.ID_INVOICE. Both branches must return the same four columns in the same order to
    // be combined by UNION.
    return "        SELECT T" + n + ".SEQUENCIAL_TITULO_PAGAR, OV.ID_ORDEM_VENDA, OV.NUMERO_REFERENCIA_FRIGORIFICO,\n"
           "               OV.NUMERO_REFERENCIA_CLIENTE\n" +
           TitulosDaPesquisa(n, ligacaoNota +
                                    "          JOIN KORVA_VEN.INVOICE IV ON IV.ID_INVOICE = NI.ID_INVOICE\n"
                                    "          JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IV.ID_ORDEM_VENDA\n");
}

// Which of the listed titles have rows in a table of theirs (and how many of
// each kind): a row's sub-queries on that table run only for titles that have
// rows there, and a title without any costs one lookup in the grouped set.
std::string ContagemPorTitulo(const std::string& n, const std::string& tabela, const std::string& alias,
                              const std::string& contagens, const std::string& condicao, const std::string& nome) {
    // The inner join inside the sub-query keeps titles that have rows in the table, and the LEFT
    // JOIN outside keeps the rest with nulls. A null key under nome therefore means "no rows
    // there". With contagens empty just the key is returned, enough for such a test; condicao is
    // added to the join and narrows which rows count.
    return "  LEFT JOIN (SELECT " + alias + ".SEQUENCIAL_TITULO_PAGAR" + (contagens.empty() ? "" : ", " + contagens) +
           "\n" +
           TitulosDaPesquisa(n, "          JOIN " + tabela + " " + alias + " ON " + alias +
                                    ".SEQUENCIAL_TITULO_PAGAR = T" + n + ".SEQUENCIAL_TITULO_PAGAR" + condicao + "\n") +
           "         GROUP BY " + alias + ".SEQUENCIAL_TITULO_PAGAR) " + nome + " ON " + nome +
           ".SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n";
}

// The latest approval row of a type: its user or its time, looked for only
// when the title's count of that type is above zero. ROWNUM cuts before
// ORDER BY sorts, so the rows are sorted in an inner query first.
std::string UltimaAprovacao(const std::string& tipo, const std::string& contagem, const std::string& coluna) {
    // When the title has no row in the grouped set the count is null, "null > 0" is not true, and
    // the CASE yields null without running the sub-query. Two approvals with the same time are
    // told apart by the higher ID. The type is pasted into the text as a literal; the calls here
    // pass the constants V and A.
    return "CASE WHEN " + contagem + " > 0 THEN (SELECT VALOR FROM (SELECT " + coluna +
           " VALOR FROM KORVA_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND "
           "A.TIPO = '" + tipo + "' ORDER BY A.DATA DESC, A.ID_TITULO_PAGAR_APROVACAO DESC) WHERE ROWNUM <= 1) END";
}

// A value of the title's payments: the single one, or "DIVERSOS"/"DIVERSAS".
std::string ValorPagamento(const std::string& expressao, const std::string& varios) {
    // Payments from banks 10 and 20 show the text in varios, two payments from bank 20 show 20,
    // and a title without payments gives null. COUNT(DISTINCT) skips nulls, so an expression must
    // replace a null by a value of its own, or a missing bank beside a known one would pass as a
    // single bank. It must also be text, like the word it shares the CASE with.
    return "CASE WHEN PAG.SEQUENCIAL_TITULO_PAGAR IS NOT NULL THEN\n"
           "    (SELECT CASE WHEN COUNT(DISTINCT " + expressao + ") > 1 THEN '" + varios + "' ELSE MAX(" + expressao +
           ") END\n"
           "     FROM KORVA_FIN.PAGAMENTO_TITULO PG\n"
           "     JOIN KORVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO = PG.SEQUENCIAL_MOVIMENTO\n"
           "     JOIN KORVA_FIN.CONTA_CORRENTE CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
           "     LEFT JOIN KORVA_FIN.AGENCIA AGP ON AGP.SEQUENCIAL_AGENCIA = CCP.SEQUENCIAL_AGENCIA\n"
           "    WHERE PG.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) END";
}

// When no national currency is configured the title's currency is compared with itself, so the
// test is false and each title is handled as national.
const std::string Estrangeira = "T.CODIGO_INDICE <> NVL(CFG.MOEDA_NACIONAL, T.CODIGO_INDICE)";
// Price of the title's currency on :HOJE. Cambio below is built from this string, so it has to
// stay above it: constants in one source file are initialised in the order they are written.
const std::string CotacaoDia = "KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)";
// Amount already settled, in the title's own currency and rounded to cents, which lets it be
// subtracted from T.VALOR without conversion.
const std::string Liquidado =
    "ROUND(KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2)";
const std::string Atualizado = "KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE)";
// A title of origin T linked to an exchange contract that has a rate uses the contract's rate; in
// the remaining cases the day's quotation applies.
const std::string Cambio =
    "CASE WHEN T.ORIGEM = 'T' AND CC.VALOR_CAMBIO IS NOT NULL THEN CC.VALOR_CAMBIO ELSE " + CotacaoDia + " END";

// Builds the columns derived from joins and functions. They are shown or used by the form's logic,
// and come after the stored columns; most are not written back, since the update object names its
// columns itself.
std::string ColunasCalculadas() {
    // A foreign title of 1000 at a rate of 5 shows VALOR_TITULO 5000; with 400 settled its
    // VALOR_ATUALIZADO is 600, still in its own currency. Titles with a CODIGO_CLIENTE take name
    // and tax number from the client, others from the supplier. Payee bank data come from the
    // linked account first, then from the payee's own record. The P_ columns echo parameters, and
    // for ABERTO, LIQUIDADO, VENCIDO and RETORNO_PAGFOR this is their one place in the statement:
    // removing them removes the parameters that the search sets and Q_TituloPagarBeforeOpen reads.
    return "  CASE WHEN " + Estrangeira + " THEN T.VALOR * (" + Cambio + ") ELSE T.VALOR END VALOR_TITULO,\n"
           "  E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
           "  F.RAZAO_SOCIAL FAVORECIDO, F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR, F.CODIGO_BANCO CODIGO_BANCO_F,\n"
           "  F.CODIGO_AGENCIA CODIGO_AGENCIA_F, F.DIGITO_AGENCIA DIGITO_AGENCIA_F, F.CONTA_CORRENTE CONTA_CORRENTE_F,\n"
           "  F.DIGITO_CONTA DIGITO_CONTA_CORRENTE_F,\n"
           "  I.MASCARA, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE,\n"
           "  TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(" + CotacaoDia + ", 'FM9990D000') COTACAO_DIA,\n"
           "  " + Atualizado + " VALOR_LIQUIDO,\n"
           // in the title's own currency, as the list's currency column says
           "  CASE WHEN " + Estrangeira + " THEN T.VALOR - " + Liquidado + " ELSE " + Atualizado +
           " END VALOR_ATUALIZADO,\n"
           "  CASE WHEN " + Estrangeira + " THEN T.VALOR - " + Liquidado + " ELSE " + Atualizado + " / " + CotacaoDia +
           " END VALOR_ATUALIZADO_DOLAR,\n"
           "  " + Liquidado + " VALOR_LIQUIDO_DOLAR,\n"
           "  KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) VALOR_ABERTO,\n"
           "  CASE WHEN T.CODIGO_CLIENTE IS NULL THEN F.CGC ELSE CLI.CGC END CGC_FORNECEDOR,\n"
           "  CASE WHEN T.CODIGO_CLIENTE IS NULL THEN F.RAZAO_SOCIAL ELSE CLI.RAZAO_SOCIAL END RAZAO_SOCIAL_FORNECEDOR,\n"
           "  CASE WHEN T.CODIGO_CLIENTE IS NULL THEN F.TIPO_PESSOA ELSE CLI.TIPO_PESSOA END TIPO_PESSOA_FORNECEDOR,\n"
           "  CASE WHEN T.CODIGO_CLIENTE IS NULL THEN F.CODIGO_FORNECEDOR ELSE CLI.CODIGO_CLIENTE END "
           "CODIGO_CLIENTE_FORNECEDOR,\n"
           "  " + UltimaAprovacao("V", "APR.VISTOS", "A.USUARIO") + " USUARIO_VISTO,\n"
           "  " + UltimaAprovacao("V", "APR.VISTOS", "TO_CHAR(A.DATA, 'DD/MM/YYYY HH24:MI:SS')") + " DATA_VISTO,\n"
           "  " + UltimaAprovacao("A", "APR.APROVACOES", "A.USUARIO") + " USUARIO_APROVACAO,\n"
           "  " + UltimaAprovacao("A", "APR.APROVACOES", "TO_CHAR(A.DATA, 'DD/MM/YYYY HH24:MI:SS')") + " DATA_APROVACAO,\n"
           "  FAV.RAZAO_SOCIAL RAZAO_FAVORECIDO,\n"
           "  EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, LOC.RAZAO_SOCIAL RAZAO_SOCIAL_LOCAL,\n"
           "  BCO.NOME NOME_BANCO,\n"
           "  DECODE(T.SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', 'Aprovado', 'R', 'Não Aprovado') "
           "SITUACAO,\n"
           "  CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 0 WHEN RET.SEQUENCIAL_TITULO_PAGAR IS NOT NULL THEN 1 ELSE 0 END "
           "RETORNO,\n"
           "  NVL(APR.APROVACOES, 0) EXISTE_APROVACAO,\n"
           "  NVL(APR.VISTOS, 0) EXISTE_VISTO,\n"
           "  TO_CHAR(T.DATA_REDIRECIONAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_HORA_REDIRECIONAMENTO,\n"
           "  DECODE(T.TIPO_DESCONTO, 'P', '%', 'V', '$') DESC_TIPO_DESCONTO,\n"
           "  CASE WHEN MODS.SEQUENCIAL_TITULO_PAGAR IS NOT NULL THEN\n"
           "  (SELECT CASE WHEN COUNT(DISTINCT M.DESCRICAO_MODALIDADE) > 1 THEN 'DIVERSAS' ELSE "
           "MAX(M.DESCRICAO_MODALIDADE) END\n"
           "     FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) "
           "END DESCRICAO_MODALIDADE_PAGAMENTO,\n"
           "  " + ValorPagamento("TO_CHAR(NVL(AGP.CODIGO_BANCO, NVL(CCP.CODIGO_BANCO, 0)))", "DIVERSOS") +
           " CODIGO_BANCO_PAGAMENTO,\n"
           "  " + ValorPagamento("NVL(AGP.CODIGO_AGENCIA, NVL(CCP.AGENCIA, '0'))", "DIVERSAS") +
           " CODIGO_AGENCIA_PAGAMENTO,\n"
           "  " + ValorPagamento("NVL(CCP.NUMERO_CONTA, '0')", "DIVERSAS") + " NUMERO_CONTA_PAGAMENTO,\n"
           "  " + ValorPagamento("'(' || MB.ESPECIE || ') ' || MB.DOCUMENTO", "DIVERSOS") + " DOCUMENTO_PAGAMENTO,\n"
           "  NVL(CTR.CONTRATOS, 0) CONTRATO_CAMBIO,\n"
           "  " + Cambio + " VALOR_CAMBIO, " + CotacaoDia + " COTACAO_HOJE, T.VALOR VALOR_TOTAL,\n"
           "  :ABERTO P_ABERTO, :LIQUIDADO P_LIQUIDADO, :VENCIDO P_VENCIDO, :EMPRESA P_EMPRESA, :CHAVE P_CHAVE,\n"
           "  :RETORNO_PAGFOR P_RETORNO_PAGFOR, :NUMERO_TITULO P_NUMERO_TITULO, :CODIGO_ESPECIE P_CODIGO_ESPECIE,\n"
           "  :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO, :FAVORECIDO P_FAVORECIDO, :NOME_FANTASIA P_NOME_FANTASIA,\n"
           "  :DATA_EMISSAO P_DATA_EMISSAO, :DATA_VENCIMENTO P_DATA_VENCIMENTO, :DATA_BAIXA P_DATA_BAIXA,\n"
           "  :VALOR P_VALOR, :CODIGO_FORNECEDOR P_CODIGO_FORNECEDOR, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,\n"
           "  :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REFERENCIA_FRIGORIFICO,\n"
           "  :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE, :USUARIO USUARIO,\n"
           "  OVS.NUMERO_ORDEM_VENDA, OVS.NUMERO_REFERENCIA_FRIGORIFICO, OVS.NUMERO_REFERENCIA_CLIENTE,\n"
           "  NVL(CCE.CNPJ_CPF, FAV.CGC) CGC_FAVORECIDO,\n"
           "  BF.CODIGO_BANCO || '-' || BF.NOME BANCO_FAV,\n"
           "  NVL(CCE.CODIGO_AGENCIA, FAV.CODIGO_AGENCIA) || '-' || NVL(CCE.DIGITO_AGENCIA, FAV.DIGITO_AGENCIA) "
           "CODIGO_AGENCIA_FAV,\n"
           "  NVL(CCE.CONTA_CORRENTE, FAV.CONTA_CORRENTE) || '-' || NVL(CCE.DIGITO_CONTA, FAV.DIGITO_CONTA) "
           "CONTA_CORRENTE_FAV,\n"
           "  NVL(CCE.TIPO_PESSOA, FAV.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO_CCE,\n"
           "  NVL(CCE.CODIGO_BANCO, FAV.CODIGO_BANCO) CODIGO_BANCO_FAVORECIDO_CCE,\n"
           "  NVL(CCE.CONTA_CORRENTE, FAV.CONTA_CORRENTE) CONTA_FAVORECIDO_CCE,\n"
           "  NVL(CCE.DIGITO_CONTA, FAV.DIGITO_CONTA) DIGITO_CONTA_FAVORECIDO_CCE,\n"
           "  NVL(CCE.CODIGO_AGENCIA, FAV.CODIGO_AGENCIA) AGENCIA_FAVORECIDO_CCE,\n"
           "  NVL(CCE.DIGITO_AGENCIA, FAV.DIGITO_AGENCIA) DIGITO_AGENCIA_CCE\n";
}

// Joins the parts of the list query in order: stored columns, derived columns, plain joins, sales
// orders, grouped counts, permissions, blocks and sorting. The text leaves here with its blocks in
// place; choosing among them is left to Q_TituloPagarBeforeOpen.
std::string SqlMontado() {
    std::string s = "SELECT /*PRG #4043*/ ";
    for (const std::string c : ColunasLista) {
        // "*OBSERVACAO" becomes "SUBSTR(T.OBSERVACAO, 1, 255) OBSERVACAO": the star goes, and the
        // alias keeps the field name the form looks for.
        if (c[0] == '*') s += "SUBSTR(T." + c.substr(1) + ", 1, 255) " + c.substr(1) + ", ";
        else s += "T." + c + ", ";
    }
    s += "\n" + ColunasCalculadas();
    // Currency, species and both companies are inner joins, so a title lacking one of them is not
    // listed. The configuration table is joined on "1 = 1", which relies on it holding at most one
    // row; a second would list each title twice. Order numbers and references are gathered into
    // comma-separated lists per title and cut to 100 characters.
    s += "FROM KORVA_FIN.TITULO_PAGAR T\n"
         "  JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
         "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
         "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
         "  JOIN KORVA_FIS.EMPRESA LOC ON LOC.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
         "  LEFT JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1\n"
         "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
         "  LEFT JOIN KORVA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
         "  LEFT JOIN KORVA_FIN.BANCO BCO ON BCO.CODIGO_BANCO = T.CODIGO_BANCO\n"
         "  LEFT JOIN KORVA_MAT.FORNECEDOR FAV ON FAV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO\n"
         "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE = "
         "T.ID_CONTA_CORRENTE_ENTIDADE\n"
         "  LEFT JOIN KORVA_FIN.BANCO BF ON BF.CODIGO_BANCO = NVL(CCE.CODIGO_BANCO, FAV.CODIGO_BANCO)\n"
         "  LEFT JOIN KORVA_FIN.CONTRATO_CAMBIO CC ON CC.ID_CONTRATO_CAMBIO = T.ID_CONTRATO_CAMBIO\n"
         "  LEFT JOIN (SELECT X.SEQUENCIAL_TITULO_PAGAR,\n"
         "         SUBSTR(LISTAGG(TO_CHAR(X.ID_ORDEM_VENDA), ',') WITHIN GROUP (ORDER BY X.ID_ORDEM_VENDA), 1, 100) "
         "NUMERO_ORDEM_VENDA,\n"
         "         SUBSTR(LISTAGG(X.NUMERO_REFERENCIA_FRIGORIFICO, ',') WITHIN GROUP (ORDER BY X.ID_ORDEM_VENDA), 1, "
         "100) NUMERO_REFERENCIA_FRIGORIFICO,\n"
         "         SUBSTR(LISTAGG(X.NUMERO_REFERENCIA_CLIENTE, ',') WITHIN GROUP (ORDER BY X.ID_ORDEM_VENDA), 1, 100) "
         "NUMERO_REFERENCIA_CLIENTE\n"
         "      FROM (\n";
    // First way to an order: the title carries the entry note itself.
    s += RamoOrdemVenda("2", "          JOIN KORVA_MAT.NOTA_ENTRADA_INVOICE NI ON NI.SEQUENCIAL_NOTA_ENTRADA = "
                             "T2.SEQUENCIAL_NOTA_ENTRADA\n");
    // UNION rather than UNION ALL, because a title can reach the same order by both ways, and the
    // order should appear once in the comma-separated list.
    s += "        UNION\n";
    // Second way: the title is named in an instalment row of an entry note, and the note is taken
    // from that row.
    s += RamoOrdemVenda("3",
                        "          JOIN KORVA_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = "
                        "T3.SEQUENCIAL_TITULO_PAGAR\n"
                        "          JOIN KORVA_MAT.NOTA_ENTRADA_INVOICE NI ON NI.SEQUENCIAL_NOTA_ENTRADA = "
                        "VN.SEQUENCIAL_NOTA_ENTRADA\n");
    s += "      ) X\n"
         "     GROUP BY X.SEQUENCIAL_TITULO_PAGAR) OVS ON OVS.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n";
    // COUNT ignores nulls, so each CASE counts one type: two V rows and one A row give VISTOS 2
    // and APROVACOES 1. UltimaAprovacao and B_AlteraClick both depend on these counts.
    s += ContagemPorTitulo("4", "KORVA_FIN.TITULO_PAGAR_APROVACAO", "A",
                           "COUNT(CASE WHEN A.TIPO = 'A' THEN 1 END) APROVACOES, "
                           "COUNT(CASE WHEN A.TIPO = 'V' THEN 1 END) VISTOS",
                           "", "APR");
    // No counts asked for: PAG tells ValorPagamento whether the title has any payment, which
    // spares its four sub-queries for unpaid titles.
    s += ContagemPorTitulo("5", "KORVA_FIN.PAGAMENTO_TITULO", "PG", "", "", "PAG");
    s += ContagemPorTitulo("6", "KORVA_FIN.TITULO_PAGAR_MODALIDADE", "M", "", "", "MODS");
    // The extra condition keeps items without a return, so a match in RET means "sent and still
    // waiting", shown as the [X] of the PagFor column.
    s += ContagemPorTitulo("7", "KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO", "IP", "", " AND IP.RETORNO IS NULL", "RET");
    // Counts exchange contracts that point at the title. It is a different link from the join CC,
    // which follows the title's own ID_CONTRATO_CAMBIO; Q_TituloPagarBeforePost looks at both.
    s += ContagemPorTitulo("8", "KORVA_FIN.CONTRATO_CAMBIO", "X", "COUNT(*) CONTRATOS", "", "CTR");
    // A title shows up when the user may see both its company and its place of collection. These
    // conditions stand outside the blocks, so no search can switch them off. EmpresaPermitida asks
    // the same view before a post.
    s += "WHERE T.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)\n"
         "  AND T.CODIGO_EMPRESA_LOCAL IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)\n";
    // The outer copy reads the due date bare, without the "+ 0" that the grouped copies carry, so
    // the list can follow the due-date index.
    s += BlocosTitulo("T", "E", "F", false);
    // Blocks 11 to 13 exist just here, because OVS is visible only in the outer query. They
    // compare with the whole joined list: a title with orders "12,15" is not found by "= 15", but
    // is found by "Contendo" 15.
    s += Bloco("11", "AND OVS.NUMERO_ORDEM_VENDA = :NUMERO_ORDEM_VENDA");
    s += Bloco("12", "AND OVS.NUMERO_REFERENCIA_FRIGORIFICO = :NUMERO_REFERENCIA_FRIGORIFICO");
    s += Bloco("13", "AND OVS.NUMERO_REFERENCIA_CLIENTE = :NUMERO_REFERENCIA_CLIENTE");
    // The key as second sort column fixes the order among titles due on the same day, so they keep
    // their places from one open to the next.
    s += forms::MarcadorOrderBy + "\nORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR";
    return s;
}

// Names of the blocks that are switched off before each open. A new block must be added here as
// well, or it would keep whatever state the text holds.
const std::vector<std::string> TodosBlocos = {
    "CRITERIO-00", "CRITERIO-01", "CRITERIO-02", "CRITERIO-03", "CRITERIO-04", "CRITERIO-05",
    "CRITERIO-06", "CRITERIO-07", "CRITERIO-08", "CRITERIO-09", "CRITERIO-10", "CRITERIO-11",
    "CRITERIO-12", "CRITERIO-13", "CRITERIO-A",  "CRITERIO-B",  "CRITERIO-C",  "CRITERIO-D",
    "CRITERIO-E",  "CRITERIO-U",  "CRITERIO-U2", "CRITERIO-R",  "CRITERIO-F"};

// Ties an entry of the search combo to its query parameter. The position in the array is the third
// link, giving the number of the SQL block.
struct CampoPesquisa {
    // Text shown in the combo; ComboBox1Change compares against it literally, so a renamed item
    // needs the same change there.
    const char* item;
    // Parameter name as it appears in the block with the same position.
    const char* parametro;
    char tipo;  // 'T' text, 'N' number, 'D' date
};
// Choosing "Data_Vencimento" gives index 7, block CRITERIO-07 and parameter DATA_VENCIMENTO.
// ComboBox1 is filled from this array in the same order, so one index serves the combo, the array
// and the block.
const CampoPesquisa CamposPesquisa[] = {
    {"Numero_Titulo", "NUMERO_TITULO", 'T'},
    {"Sequencial_Titulo_Pagar", "CHAVE", 'N'},
    {"Codigo_Especie", "CODIGO_ESPECIE", 'T'},
    {"Numero_Titulo_Banco", "NUMERO_TITULO_BANCO", 'T'},
    {"Favorecido", "FAVORECIDO", 'T'},
    {"Nome_Fantasia_Fornecedor", "NOME_FANTASIA", 'T'},
    {"Data_Emissao", "DATA_EMISSAO", 'D'},
    {"Data_Vencimento", "DATA_VENCIMENTO", 'D'},
    {"Data_Baixa", "DATA_BAIXA", 'D'},
    {"Valor", "VALOR", 'N'},
    {"Código Fornecedor", "CODIGO_FORNECEDOR", 'T'},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", 'T'},
    {"No. Referência Frigorifico", "NUMERO_REFERENCIA_FRIGORIFICO", 'T'},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", 'T'},
};

// The three words become LIKE with "%" placed around the value; the symbols go into the SQL as
// they are. The spelling must match the tests in AplicaOperadorCriterio and
// Q_TituloPagarBeforeOpen.
const char* const TodosOperadores = "Contendo,Iniciado,Finalizado,=,<,<=,>,>=,<>";
// For numbers and dates, whose typed value must still read as a number or a date and so cannot
// take "%" signs.
const char* const OperadoresComparacao = "=,<,<=,>,>=,<>";

// Returns a closed query owned by the caller: set the parameters first, then open it. The
// unique_ptr releases it at the end of the caller's scope, also when a refusal leaves the function
// by exception.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// Turns null into an empty string, so values can be joined or compared as text without a null test
// at each use.
std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

// Shows the message and then leaves by rtl::Abort, so code after a call does not run and needs no
// else. Inside a before-post or before-delete event this stops the operation.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Form of the user name used to look up granted species, both for the default on insert and for
// the check before a post; the two must agree or a default species would be refused.
std::string UsuarioMaiusculo() { return rtl::UpperCase(rtl::Trim(UsuarioBanco())); }

// The three letters of the state boxes are joined in Q_TituloPagarBeforeOpen and compared with
// patterns such as "SNN", so both values must stay one letter long.
Variant SimNao(const ui::TCheckBox* c) { return Variant(std::string(c->Checked() ? "S" : "N")); }

// 0 stands for "no particular company", the same code as the "<Todas>" row of Q_Empresa. An empty
// combo is treated the same way.
Variant EmpresaEscolhida(const ui::TDBLookupComboBox* c) {
    return c->KeyValue().IsNullOrEmpty() ? Variant(0) : c->KeyValue();
}

}  // namespace

std::string SqlTituloPagar() {
    // The text is assembled at the first call and kept for the run; callers get a copy they may
    // alter without touching the stored one.
    static const std::string texto = SqlMontado();
    return texto;
}

// ---------------------------------------------------------------- creation

TF_Titulo_Pagar::TF_Titulo_Pagar() {
    // Construction goes from data to screen: update object and query first, then the controls that
    // point at them, and last the links the base form works with.
    SetCaption("Título a Pagar");
    UpdateSQL1 = std::make_unique<db::TUpdateSQL>("UpdateSQL1");
    // The three statements have to be in the update object before the first changes are applied
    // through it.
    MontaUpdateSQL1(*UpdateSQL1);
    Q_TituloPagar = std::make_unique<db::TQuery>("Q_TituloPagar");
    Q_TituloPagar->SetDatabaseName("Data_Base");
    // The text comes before the ParamByName calls below, since the parameters are those named in
    // it.
    Q_TituloPagar->SQL().SetText(SqlTituloPagar());
    // Posted rows stay in the dataset's cache until they are applied, which is why B_AlteraClick
    // asks UpdatesPending before it logs a change.
    Q_TituloPagar->SetCachedUpdates(true);
    Q_TituloPagar->SetUpdateObject(UpdateSQL1.get());
    // every search field's parameter is typed and empty until a search fills it
    for (const CampoPesquisa& c : CamposPesquisa)
        Q_TituloPagar->ParamByName(c.parametro).SetDataType(c.tipo == 'N' ? db::ftFloat
                                                            : c.tipo == 'D' ? db::ftDate
                                                                            : db::ftString);
    // These carry letters or a name, unlike the numeric switches in the next statement.
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO", "USUARIO"})
        Q_TituloPagar->ParamByName(p).SetDataType(db::ftString);
    // 0 switches the matching filter off in Q_TituloPagarBeforeOpen: no company, no single key, no
    // PagFor restriction.
    for (const char* p : {"EMPRESA", "CHAVE", "RETORNO_PAGFOR"}) Q_TituloPagar->ParamByName(p).SetValue(Variant(0));
    // Typed here and filled at each open with the server's date.
    Q_TituloPagar->ParamByName("HOJE").SetDataType(db::ftDate);
    // The events hold the form's pointer. The dataset belongs to the form, so they do not outlive
    // it, but they can fire while the editor does not exist yet or any more; the handlers that
    // touch it outside a command test for that.
    Q_TituloPagar->BeforeOpen = [this](db::TDataSet& d) { Q_TituloPagarBeforeOpen(d); };
    Q_TituloPagar->AfterOpen = [this](db::TDataSet& d) { Q_TituloPagarAfterOpen(d); };
    Q_TituloPagar->AfterScroll = [this](db::TDataSet& d) { Q_TituloPagarAfterScroll(d); };
    Q_TituloPagar->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAfterInsert(d); };
    Q_TituloPagar->AfterEdit = [this](db::TDataSet& d) { Q_TituloPagarAfterEdit(d); };
    Q_TituloPagar->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarBeforePost(d); };
    Q_TituloPagar->AfterPost = [this](db::TDataSet& d) { Q_TituloPagarAfterPost(d); };
    Q_TituloPagar->BeforeDelete = [this](db::TDataSet& d) { Q_TituloPagarBeforeDelete(d); };
    DS_TituloPagar = std::make_unique<db::TDataSource>(Q_TituloPagar.get());

    // The inner query adds the row with code 0 for all companies; the outer SELECT is there so
    // that the sort covers both halves of the UNION.
    Q_Empresa = Consulta(
        "select /*PRG #4043*/ * from( select codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social "
        "razao_social from korva_fis.empresa empresa where KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1 union all "
        "select 0, '<Todas>' from dual )order by razao_social");
    Q_Empresa->SetName("Q_Empresa");
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    // Holds the switch that lets a title with approvals still be changed. The parameter is set per
    // company in AlteraTituloPagar.
    Q_BloqueiaAlteracaoTitulo = Consulta(
        "SELECT /*PRG #4043*/ ALTERA_TITULO_PAGAR FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_BloqueiaAlteracaoTitulo->SetName("Q_BloqueiaAlteracaoTitulo");

    // Created in any case; FormShow decides by configuration whether it is visible.
    B_Recibo = &forms::AddToolButton(*this, *ToolBar1, "B_Recibo", "&Recibo", "Imprime o recibo de pagamento");
    B_Recibo->OnClick = [this](ui::TObject* s) { B_ReciboClick(s); };

    auto& pesquisa = ui::CreateControl<ui::TPanel>(*this, "Panel1", this);
    Combo_Empresa = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "Combo_Empresa", &pesquisa);
    // A plain pointer to a data source owned by this form, which the destructor takes back before
    // the data source goes.
    Combo_Empresa->ListSource = DS_Empresa.get();
    Combo_Empresa->KeyField = "CODIGO_EMPRESA";
    Combo_Empresa->ListField = "RAZAO_SOCIAL";
    Combo_Empresa->SetTabStop(true);
    Combo_Empresa->OnCloseUp = [this](ui::TObject* s) { Combo_EmpresaCloseUp(s); };
    ComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox1", &pesquisa);
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    // Same order as the array, because the selected index is used as an index into it.
    for (const CampoPesquisa& c : CamposPesquisa) ComboBox1->Items().Add(c.item);
    ComboBox1->SetTabStop(true);
    ComboBox1->OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };
    ComboBox2 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox2", &pesquisa);
    ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
    // Provisional list; ComboBox1Change replaces it to suit the chosen field.
    ComboBox2->Items().SetCommaText(TodosOperadores);
    ComboBox2->SetTabStop(true);
    auto& caixa = ui::CreateControl<ui::TPanel>(*this, "Panel2", &pesquisa);
    RadioMaiuscula = &ui::CreateControl<ui::TRadioButton>(*this, "RadioMaiuscula", &caixa);
    RadioMaiuscula->SetCaption("&Maiúsculas");
    RadioMinuscula = &ui::CreateControl<ui::TRadioButton>(*this, "RadioMinuscula", &caixa);
    RadioMinuscula->SetCaption("Mi&núsculas");
    RadioIdentico = &ui::CreateControl<ui::TRadioButton>(*this, "RadioIdentico", &caixa);
    RadioIdentico->SetCaption("&Idêntico");
    // Upper case is the starting choice, so typed text is converted to capitals before it is
    // compared unless the user picks another option.
    RadioMaiuscula->SetChecked(true);
    Word_Search = &ui::CreateControl<ui::TEdit>(*this, "Word_Search", &pesquisa);
    Word_Search->SetTabStop(true);
    B_Pesquisa = &ui::CreateControl<ui::TButton>(*this, "B_Pesquisa", &pesquisa);
    B_Pesquisa->SetCaption("&Pesquisa");
    B_Pesquisa->SetTabStop(true);
    B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
    // Builds one state box. The reference capture is fine because the lambda is used within the
    // constructor alone; the returned pointer refers to the created control, not to a local.
    auto caixaEstado = [&](const char* nome, const char* texto, ui::TColor cor) {
        auto& c = ui::CreateControl<ui::TCheckBox>(*this, nome, &pesquisa);
        c.SetCaption(texto);
        c.Font().Color = cor;
        c.SetTabStop(true);
        return &c;
    };
    CheckBox1 = caixaEstado("CheckBox1", "Abertos", ui::clNavy);
    CheckBox2 = caixaEstado("CheckBox2", "Liquidados", ui::clWindowText);
    CheckBox3 = caixaEstado("CheckBox3", "Vencidos", ui::clRed);
    CheckBox4 = caixaEstado("CheckBox4", "PagFor", ui::clWindowText);
    // With just this box ticked the state is "SNN": unsettled titles due today or later. Overdue
    // ones need the third box.
    CheckBox1->SetChecked(true);
    // Boxes 2 and 4 get handlers because settled titles and titles awaiting a return exclude each
    // other.
    CheckBox2->OnClick = [this](ui::TObject* s) { CheckBox2Click(s); };
    CheckBox4->OnClick = [this](ui::TObject* s) { CheckBox4Click(s); };

    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetTabStop(true);
    DBGrid1->SetReadOnly(true);
    // Several rows can be marked, which B_ReciboClick needs to print receipts for more than one
    // title.
    DBGrid1->Options = DBGrid1->Options | ui::dgMultiSelect;
    DBGrid1->SetDataSource(DS_TituloPagar.get());
    struct Coluna {
        const char* campo;
        const char* titulo;
        int largura;
    } const colunas[] = {
        {"CODIGO_EMPRESA", "Empresa", 50}, {"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, {"CODIGO_ESPECIE", "Espécie", 50},
        {"NUMERO_TITULO", "Número", 90}, {"CODIGO_FORNECEDOR", "Fornecedor", 70},
        {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", 220}, {"DATA_VENCIMENTO", "Vencimento", 75},
        {"CIFRA", "Moeda", 40}, {"VALOR", "Valor", 90}, {"SITUACAO", "Situação", 80}, {"RETORNO", "PagFor", 40},
        {"VALOR_ATUALIZADO", "Valor Atualizado", 90}, {"VALOR_PAGO", "Valor Pago", 90},
        {"NUMERO_TITULO_BANCO", "Nº Título Banco", 90}, {"DATA_VENCIMENTO_ORIGINAL", "Vencto Original", 75},
        {"DATA_BAIXA", "Liquidação", 75}, {"CODIGO_TIPO_BAIXA", "Tipo Baixa", 60},
        {"DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento", 120},
        {"CODIGO_BANCO_PAGAMENTO", "Banco Pagamento", 70}, {"CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento", 70},
        {"NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento", 90},
        {"DOCUMENTO_PAGAMENTO", "Documento Pagamento", 100}, {"NUMERO_ORDEM_VENDA", "No. Ordem Venda", 90},
        {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", 110},
        {"NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente", 110}};
    // Field names must exist in the query's select list; caption and width are what the grid
    // shows.
    for (const Coluna& c : colunas) {
        ui::TColumn& col = DBGrid1->AddColumn(c.campo, c.titulo, c.largura);
        if (std::string(c.campo) == "RETORNO") col.Alignment = ui::TAlignment::taCenter;
    }
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { OnCliqueTitulo(c); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    DBGrid1->OnDrawColumnCell = [this](ui::TObject*, const ui::TRect& r, int col, ui::TColumn& c,
                                       ui::TGridDrawState s) {
        // the focused selection white; open and overdue red; open blue; liquidated as the grid draws it
        if ((s & ui::gdSelected) && DBGrid1->Focused()) {
            // White is limited to the grid with the focus; a selected row in an unfocused grid
            // keeps the colour of its state.
            DBGrid1->Canvas().Font.Color = ui::clWhite;
        } else if (Q_TituloPagar->FieldByName("DATA_BAIXA").IsNull()) {
            // Strictly later than the due date, so a title due today is still blue, in line with
            // blocks B and C. The clock here is the workstation's, while the filter uses the
            // server's.
            const bool vencido = rtl::Date() > Q_TituloPagar->FieldByName("DATA_VENCIMENTO").AsFloat();
            DBGrid1->Canvas().Font.Color = vencido ? ui::clRed : ui::clBlue;
        }
        // The font colour is set before this call, as the default drawing uses the canvas font.
        DBGrid1->DefaultDrawColumnCell(r, col, c, s);
        // Drawn after the default so that it ends up on top of it; any other value than 0 gives a
        // ticked box.
        if (c.FieldName == "RETORNO")
            DBGrid1->Canvas().TextOut(r.Left + 14, r.Top + 2,
                                      Q_TituloPagar->FieldByName("RETORNO").AsInteger() != 0 ? "[X]" : "[ ]");
    };
    Image1 = &ui::CreateControl<ui::TImage>(*this, "Image1", this);
    Image1->SetVisible(false);
    Image2 = &ui::CreateControl<ui::TImage>(*this, "Image2", this);
    Image2->SetVisible(false);

    // The base form's commands act on these two, so they must name the query and the grid built
    // above.
    MainTable = Q_TituloPagar.get();
    Grid = DBGrid1;
    B_Print->SetEnabled(true);
    OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { FormKeyDown(s, k, sh); };
}

TF_Titulo_Pagar::~TF_Titulo_Pagar() {
    // The data sources are unique_ptr members and are destroyed as soon as this body ends, before
    // the base class part. Whatever may still point at them, the grid, the combo and the editor,
    // is disconnected first.
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
    if (Combo_Empresa) Combo_Empresa->ListSource = nullptr;
    if (F_Titulo_Pagar_Detalhe) F_Titulo_Pagar_Detalhe->Liga(nullptr);
    // Another instance may have taken the global by now, hence the comparison.
    if (F_Titulo_Pagar == this) F_Titulo_Pagar = nullptr;
}

void TF_Titulo_Pagar::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    // The editor is created by the list, kept in the member and in the global of the same name,
    // and bound to the list's own data source: both forms edit one and the same current row.
    F_Titulo_Pagar_Detalhe = &ui::Create<TF_Titulo_Pagar_Detalhe>(*this, "F_Titulo_Pagar_Detalhe");
    ::F_Titulo_Pagar_Detalhe = F_Titulo_Pagar_Detalhe;
    F_Titulo_Pagar_Detalhe->Lista = this;
    // Editor and list share the dataset, so a move in the grid shows at once in the editor, and
    // the dataset events below apply to both.
    F_Titulo_Pagar_Detalhe->Liga(DS_TituloPagar.get());
    F_Titulo_Pagar_Detalhe->MainTable = Q_TituloPagar.get();
    F_Titulo_Pagar_DataPagamento = &ui::Create<TF_Titulo_Pagar_DataPagamento>(*this, "F_Titulo_Pagar_DataPagamento");
    // With "O" the deletion check by origin is off. A form that is created but not shown keeps
    // this value; FormShow changes it to "T".
    v_origem = "O";
    vCapitalGiro = false;
    titulo = false;
    v_CadastroContrato = false;
    // Untouched copy of the SQL. The operator of a search is written into the live text, and
    // B_PesquisaClick goes back to this copy to get rid of it.
    sql_titulo_pagar = Q_TituloPagar->SQL().Text();
    // Gives the editor a valid permission flag before any title is opened; the current company
    // serves as first value.
    AlteraTituloPagar(EmpresaAtual());
}

void TF_Titulo_Pagar::FormShow(ui::TObject* Sender) {
    // Reopened at each show so that the list reflects the companies the user may use now.
    Q_Empresa->Close();
    Q_Empresa->Open();
    // Must precede the search below, which reads the company from the combo.
    Combo_Empresa->SetKeyValue(Variant(0));
    ComboBox1->SetItemIndex(0);
    // Called directly so that the operator list fits the first field before the first search reads
    // it.
    ComboBox1Change(ComboBox1);
    // Showing the form already runs a search, with no typed text unless some was left in the box.
    B_PesquisaClick(B_Pesquisa);
    const Variant recibo = ValorConfiguracao("Recibo_Titulo_Pagar");
    // Missing, empty or any value but 1 hides the button.
    B_Recibo->SetVisible(!recibo.IsNullOrEmpty() && recibo.AsInteger() == 1);
    titulo = false;
    utiliza_devolucao = 0;
    v_CadastroContrato = false;
    // From here on titles from notes, contracts, advances and conversion cannot be deleted in this
    // form; see Q_TituloPagarBeforeDelete.
    v_origem = "T";
    TF_EntryGrid2::FormShow(Sender);
}

void TF_Titulo_Pagar::FormDestroy(ui::TObject* Sender) {
    TF_EntryGrid2::FormDestroy(Sender);
    // Safe to run again after the editor is gone; without the test the lines below would use a
    // null pointer.
    if (!F_Titulo_Pagar_Detalhe) return;
    TF_Titulo_Pagar_Detalhe* editor = F_Titulo_Pagar_Detalhe;
    // Disconnected before it is freed, and both pointers are cleared before FreeComponent, so
    // dataset events or the destructor running later find null instead of a freed form.
    editor->Liga(nullptr);
    F_Titulo_Pagar_Detalhe = nullptr;
    if (::F_Titulo_Pagar_Detalhe == editor) ::F_Titulo_Pagar_Detalhe = nullptr;
    FreeComponent(*editor);
}

void TF_Titulo_Pagar::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
    if (Key != ui::VK_F9) return;
    // Zero marks the key as handled, which keeps it from being processed further.
    Key = 0;
    B_Pesquisa->Click();
}

void TF_Titulo_Pagar::FormKeyPress(ui::TObject*, char32_t& Key) {
    // Enter in the grid moves the cell cursor (before the list base would move the focus).
    forms::EnterKeyRule(*this, Key, false);
}

// ---------------------------------------------------------------- search

void TF_Titulo_Pagar::ComboBox1Change(ui::TObject*) {
    const std::string campo = ComboBox1->Text();
    // Exactly the fields typed N or D in CamposPesquisa. A new number or date field must be named
    // here too; otherwise "Contendo" could turn 10 into "%10%", which StrToFloat cannot read.
    const bool comparacao = campo == "Sequencial_Titulo_Pagar" || campo == "Data_Emissao" ||
                            campo == "Data_Vencimento" || campo == "Data_Baixa" || campo == "Valor";
    ComboBox2->Items().SetCommaText(comparacao ? OperadoresComparacao : TodosOperadores);
    // The old choice may be missing in the new list, so the first entry is taken: "=" for
    // comparisons, "Contendo" for text.
    ComboBox2->SetItemIndex(0);
}

void TF_Titulo_Pagar::CheckBox2Click(ui::TObject*) {
    // Unticking box 4 makes its handler return at once, so the two handlers do not call each other
    // in a loop.
    if (CheckBox2->Checked()) CheckBox4->SetChecked(false);
}

void TF_Titulo_Pagar::CheckBox4Click(ui::TObject*) {
    if (!CheckBox4->Checked()) return;
    // Titles awaiting a return are unsettled whether overdue or not, so both boxes are ticked and
    // "Liquidados" is cleared. The resulting state "SNS" switches on block A beside block R.
    CheckBox1->SetChecked(true);
    CheckBox3->SetChecked(true);
    CheckBox2->SetChecked(false);
}

void TF_Titulo_Pagar::B_PesquisaClick(ui::TObject*) {
    // The previous cursor comes back when the scope ends, also if the query fails.
    ui::TCursorScope cursor(ui::TCursor::crHourGlass);
    // The SQL text and its parameters are replaced next, and that calls for a closed query.
    Q_TituloPagar->Close();
    // Brings back the text with "=" in each search block, as an earlier search may have put
    // another operator there.
    Q_TituloPagar->SQL().SetText(sql_titulo_pagar);
    PoeParametrosEstado();
    // Set here and not in PoeParametrosEstado, so a change of company keeps the PagFor choice of
    // the last search.
    Q_TituloPagar->ParamByName("RETORNO_PAGFOR").SetValue(Variant(CheckBox4->Checked() ? 1 : 0));
    Q_TituloPagar->Open();
}

void TF_Titulo_Pagar::Combo_EmpresaCloseUp(ui::TObject*) {
    // the text of the last search stays: its criteria apply again to this company
    Q_TituloPagar->Close();
    PoeParametrosEstado();
    Q_TituloPagar->Open();
}

void TF_Titulo_Pagar::PoeParametrosEstado() {
    // Takes over the controls shared by a search and by a change of company. It sets values and
    // nothing else; the blocks are chosen from them when the query opens.
    Q_TituloPagar->ParamByName("EMPRESA").SetValue(EmpresaEscolhida(Combo_Empresa));
    Q_TituloPagar->ParamByName("USUARIO").SetValue(Variant(UsuarioBanco()));
    // A search by Sequencial_Titulo_Pagar leaves its key in this parameter. Left there, the next
    // open would take it as a request for that single title and ignore the state boxes.
    Q_TituloPagar->ParamByName("CHAVE").SetValue(Variant(0));
    Q_TituloPagar->ParamByName("ABERTO").SetValue(SimNao(CheckBox1));
    Q_TituloPagar->ParamByName("LIQUIDADO").SetValue(SimNao(CheckBox2));
    Q_TituloPagar->ParamByName("VENCIDO").SetValue(SimNao(CheckBox3));
}

bool TF_Titulo_Pagar::SomenteTitulosUsuario() {
    // The database session's own user is looked up, so no parameter is needed.
    auto q = Consulta("SELECT visualizar_titulo_pagar FROM korva_rh.funcionario WHERE username = trim(user)");
    q->Open();
    // The answer leans to the narrow side: a user without an employee row sees just the titles he
    // created, as does one whose setting is 0.
    return q->IsEmpty() || q->FieldByName("VISUALIZAR_TITULO_PAGAR").AsInteger() == 0;
}

void TF_Titulo_Pagar::AplicaOperadorCriterio(const std::string& Bloco, const std::string& Operador) {
    // The three words all become LIKE; what sets them apart is where the caller puts the "%" in
    // the value.
    const bool like = Operador == "Contendo" || Operador == "Iniciado" || Operador == "Finalizado";
    const std::string marcador = "/*" + Bloco + "(I)*/";
    // Works on lines because the same block stands in several places: blocks 00 to 10 occur eight
    // times, in the list itself and in its seven sub-query copies, and all must get the same
    // operator.
    std::vector<std::string> linhas = Q_TituloPagar->SQL().Lines();
    bool mudou = false;
    for (std::string& l : linhas) {
        if (l.find(marcador) == std::string::npos) continue;
        // For block 05 and "Contendo", "F.NOME_FANTASIA = :NOME_FANTASIA" becomes "F.NOME_FANTASIA
        // LIKE :NOME_FANTASIA". The marker holds no "=", so the condition alone is affected.
        l = rtl::StringReplace(l, "=", like ? "LIKE" : Operador);
        mudou = true;
    }
    // Leaves the query's text unassigned when no line carries the marker.
    if (!mudou) return;
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\n";
    Q_TituloPagar->SQL().SetText(texto);
}

void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen(db::TDataSet&) {
    db::TQuery& q = *Q_TituloPagar;
    // Starts from a known state: whatever the last open had switched on is taken out before the
    // new choice is made.
    AlternaBlocosSQL(q, TodosBlocos, false);
    // The server's day without its time. Due dates are compared by whole days, and the result does
    // not depend on the workstation's clock.
    q.ParamByName("HOJE").SetAsDate(rtl::DateOf(DataHoraServidor()));
    q.ParamByName("USUARIO").SetValue(Variant(rtl::Trim(UsuarioBanco())));
    std::vector<std::string> ativos;
    if (SomenteTitulosUsuario()) ativos.push_back("CRITERIO-U");
    // Switched on without a condition: titles of species the user has not been granted are left
    // out of each list, even when a key is asked for.
    ativos.push_back("CRITERIO-U2");
    auto valor = [&](const char* p) { return q.ParamByName(p).Value(); };
    const Variant empresa = valor("EMPRESA");
    // 0 or empty means all companies, still within the permitted ones that the fixed WHERE clause
    // demands.
    if (!empresa.IsNullOrEmpty() && empresa.AsFloat() != 0) ativos.push_back("CRITERIO-E");
    const Variant retorno = valor("RETORNO_PAGFOR");
    if (!retorno.IsNullOrEmpty() && retorno.AsInteger() == 1) ativos.push_back("CRITERIO-R");
    const Variant chave = valor("CHAVE");
    // A given key takes the place of the state boxes: the title is found whether it is settled,
    // overdue or open. Company and user restrictions stay in force.
    if (!chave.IsNullOrEmpty() && chave.AsFloat() != 0) {
        ativos.push_back("CRITERIO-01");
    } else {
        // Letters stand for open, settled and overdue, in that order. "SNN" gives unsettled and
        // not yet due, "NNS" unsettled and overdue, "SNS" all unsettled, "NSS" anything due before
        // today, settled or not. "SSS" and "NNN" match no branch, so no state filter applies.
        const std::string estado = Texto(valor("ABERTO")) + Texto(valor("LIQUIDADO")) + Texto(valor("VENCIDO"));
        if (estado == "SNN") ativos.insert(ativos.end(), {"CRITERIO-A", "CRITERIO-B"});
        else if (estado == "SSN") ativos.push_back("CRITERIO-F");
        else if (estado == "SNS") ativos.push_back("CRITERIO-A");
        else if (estado == "NSN") ativos.push_back("CRITERIO-D");
        else if (estado == "NSS") ativos.push_back("CRITERIO-C");
        else if (estado == "NNS") ativos.insert(ativos.end(), {"CRITERIO-A", "CRITERIO-C"});
    }
    // Switched on in one go, after the decisions above; the typed search adds its own block
    // further down.
    AlternaBlocosSQL(q, ativos, true);
    // a key names one title: the typed search is not its filter
    if (!chave.IsNullOrEmpty() && chave.AsFloat() != 0) return;

    const std::string texto = rtl::Trim(Word_Search->Text());
    const int campo = ComboBox1->ItemIndex();
    // No text or no valid field: the list is filtered by state, company and user alone. The upper
    // bound protects the array access below.
    if (texto.empty() || campo < 0 || campo >= static_cast<int>(std::size(CamposPesquisa))) return;
    char nomeBloco[16];
    // Two digits with a leading zero, as the block names are written: index 7 gives "CRITERIO-07".
    // That is 11 characters, well inside the 16 of the buffer.
    std::snprintf(nomeBloco, sizeof nomeBloco, "CRITERIO-%02d", campo);
    const std::string operador = ComboBox2->Text();
    // Added to the state blocks, not in place of them, so a search for a number finds a settled
    // title only if the boxes admit it.
    AlternaBlocosSQL(q, {nomeBloco}, true);
    AplicaOperadorCriterio(nomeBloco, operador);
    std::string v = texto;
    // Converts just the typed text; the column is compared as stored. With neither of the two
    // chosen the text goes through unchanged.
    if (RadioMaiuscula->Checked()) v = rtl::UpperCase(v);
    else if (RadioMinuscula->Checked()) v = rtl::LowerCase(v);
    // "ANA" becomes "%ANA%", "ANA%" or "%ANA". Done after the change of case and before the value
    // is bound.
    if (operador == "Contendo") v = "%" + v + "%";
    else if (operador == "Iniciado") v = v + "%";
    else if (operador == "Finalizado") v = "%" + v;
    const CampoPesquisa& c = CamposPesquisa[campo];
    db::TParam& p = q.ParamByName(c.parametro);
    // The parameter is given the type of the column so that numbers and dates are compared as
    // such, not as text. Input that cannot be converted raises an error, and the open does not go
    // ahead.
    if (c.tipo == 'N') {
        p.SetDataType(db::ftFloat);
        p.SetValue(Variant(rtl::StrToFloat(v)));
    } else if (c.tipo == 'D') {
        p.SetAsDate(rtl::StrToDate(v));
    } else {
        p.SetDataType(db::ftString);
        p.SetValue(Variant(v));
    }
}

void TF_Titulo_Pagar::Q_TituloPagarAfterOpen(db::TDataSet& d) {
    // FindField is used so that a column missing from the query is passed over instead of raising
    // an error. Q_TituloPagarAfterInsert later copies the format of VALOR to other amounts.
    for (const char* campo : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO",
                              "DESCONTO", "MULTA", "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO",
                              "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_ATUALIZADO",
                              "VALOR_ATUALIZADO_DOLAR", "VALOR_TOTAL", "VALOR_LIQUIDO_DOLAR"})
        if (db::TField* f = d.FindField(campo)) f->SetDisplayFormat(",0.00");
    // Exchange rates need four decimals; two would hide differences that matter once multiplied by
    // the amount.
    for (const char* campo : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (db::TField* f = d.FindField(campo)) f->SetDisplayFormat(",0.0000");
}

void TF_Titulo_Pagar::Q_TituloPagarAfterScroll(db::TDataSet& d) {
    // The first open can come before FormCreate has made the editor, and the last moves after
    // FormDestroy has freed it.
    if (!F_Titulo_Pagar_Detalhe) return;
    const Variant ordem = d.FieldByName("ID_ORDEM_VENDA").Value();
    // Looks up the order's description each time the row changes; a title without an order just
    // clears the caption, without a query.
    F_Titulo_Pagar_Detalhe->L_OrdemVenda->SetCaption(
        ordem.IsNullOrEmpty() ? std::string()
                              : Texto(BuscaValorCampo("korva_ven.ordem_venda", "Descricao", "id_ordem_venda", "", ordem)));
}

// ---------------------------------------------------------------- commands

void TF_Titulo_Pagar::B_NovoClick(ui::TObject*) {
    // Set before NovoRegistro, which runs the editor, because the editor needs the mode at that
    // point.
    F_Titulo_Pagar_Detalhe->AtivaOuDesativa = true;
    // Instalments are offered for a new title; B_AlteraClick disables the same button for an
    // existing one.
    F_Titulo_Pagar_Detalhe->b_parcela->SetEnabled(true);
    F_Titulo_Pagar_Detalhe->NovoRegistro(*Q_TituloPagar);
}

int TF_Titulo_Pagar::AlteraTituloPagar(const Variant& CodigoEmpresa) {
    // Closed first so that the new parameter value takes effect when it is opened again.
    Q_BloqueiaAlteracaoTitulo->Close();
    Q_BloqueiaAlteracaoTitulo->ParamByName("CODIGO_EMPRESA").SetValue(CodigoEmpresa);
    Q_BloqueiaAlteracaoTitulo->Open();
    // A company without a parameter row counts as 0, so titles with approvals stay locked there.
    altera_titulo_pagar_ = Q_BloqueiaAlteracaoTitulo->IsEmpty()
                               ? 0
                               : Q_BloqueiaAlteracaoTitulo->FieldByName("ALTERA_TITULO_PAGAR").AsInteger();
    // The editor keeps its own copy of the flag, which must follow this one.
    if (F_Titulo_Pagar_Detalhe) F_Titulo_Pagar_Detalhe->AlteraTituloEmpresa = altera_titulo_pagar_;
    return altera_titulo_pagar_;
}

void TF_Titulo_Pagar::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_TituloPagar->IsEmpty()) return;
    TF_Titulo_Pagar_Detalhe& editor = *F_Titulo_Pagar_Detalhe;
    // Either an approval or a first sign-off is enough to make the title protected.
    const bool semAprovacao = Q_TituloPagar->FieldByName("EXISTE_APROVACAO").AsInteger() == 0 &&
                              Q_TituloPagar->FieldByName("EXISTE_VISTO").AsInteger() == 0;
    // Kept as a value before the editor runs, since the current row may be another one afterwards.
    const Variant chave = Q_TituloPagar->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    // A title without approvals may be changed at once, and the company's setting is then not read
    // at all. With approvals the answer depends on the setting of the title's own company, not on
    // the one chosen in the combo.
    if (semAprovacao || AlteraTituloPagar(Q_TituloPagar->FieldByName("CODIGO_EMPRESA").Value()) != 0) {
        editor.AtivaOuDesativa = true;
        // Called before the editor opens, so the audit text holds the values as they were before
        // the change.
        MontaLog(true);
        editor.b_parcela->SetEnabled(false);
        editor.AlteraRegistro(*Q_TituloPagar);
        // the change is written once the editor's save applied it
        if (!Q_TituloPagar->UpdatesPending() && !Log_Korva.empty() && editor.Gravou()) {
            GravaLogAuditoria(Log_Korva, "Alteracao", Name());
        }
        Log_Korva.clear();
    } else {
        // Protected title: the editor is opened with its controls switched off, as a display.
        editor.AtivaOuDesativa = false;
        editor.ShowModal();
    }
    // Runs on both paths, with the key saved above.
    editor.AbreTotal(chave);
}

void TF_Titulo_Pagar::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (Q_TituloPagar->IsEmpty()) return;
    F_Titulo_Pagar_Detalhe->AtivaOuDesativa = true;
    // The text must be taken now; after the deletion the current row is a different one.
    MontaLog(false);
    // A drop in the row count is the proof that the deletion happened. If the user declines or a
    // check refuses it, the count stays and no log is written.
    const int antes = Q_TituloPagar->RecordCount();
    F_Titulo_Pagar_Detalhe->ExcluiRegistro(*Q_TituloPagar);
    if (Q_TituloPagar->RecordCount() < antes) GravaLogAuditoria(Log_Korva, "Exclusao", Name());
    Log_Korva.clear();
}

void TF_Titulo_Pagar::B_ReciboClick(ui::TObject*) {
    db::TQuery& q = *Q_TituloPagar;
    if (!q.Active() || q.IsEmpty()) return;
    ui::TBookmarkList& selecionados = DBGrid1->SelectedRows();
    // The focused row has to be among the marked ones, because company, payment date and title
    // number for the receipt are read from it after the loop.
    if (selecionados.Count() == 0 || !selecionados.CurrentRowSelected()) {
        ui::MessageDlg("ATENÇÃO: É necessário selecionar o(s) Título(s) !", ui::TMsgDlgType::mtInformation, ui::mbOK);
        if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
        return;
    }
    // the selection goes to the receipts' key list; the grid stays where it was
    const db::TBookmark atual = q.GetBookmark();
    // Emptied first, or keys from an earlier receipt would be printed along with these.
    LimpaClausulaIn(0);
    // Stops the bound controls from following the walk. Both ways out, normal and by exception,
    // must switch them on again, or the form would stay frozen.
    q.DisableControls();
    try {
        for (int i = 0; i < selecionados.Count(); ++i) {
            q.GotoBookmark(selecionados.Items(i));
            // One entry per marked title, in list number 0, which was cleared above.
            InsereClausulaIn(0, Variant(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()));
        }
        q.GotoBookmark(atual);
    } catch (...) {
        q.EnableControls();
        throw;
    }
    q.EnableControls();
    TF_Titulo_Pagar_DataPagamento& recibo = *F_Titulo_Pagar_DataPagamento;
    recibo.AbreEmpresa(q.FieldByName("CODIGO_EMPRESA").Value());
    const char layout = TF_Titulo_Pagar_DataPagamento::Layout(ValorConfiguracao("IMPRIME_RECIBO_PAGAR"));
    // Layouts C and D are printed for a payment day, so a date is asked for; other layouts go
    // straight to printing.
    if (layout == 'C' || layout == 'D') {
        const Variant dia = TF_Titulo_Pagar_DataPagamento::UltimoPagamento(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        // Null means that no payment was found for the focused title, so there is no day to
        // propose and nothing is printed.
        if (dia.IsNull()) {
            ui::MessageDlg("Não existe Pagamento nesta data!", ui::TMsgDlgType::mtWarning, ui::mbOK);
            return;
        }
        // Proposes the day of the last payment, without its time; the user can change it in the
        // dialog or cancel.
        recibo.data_pagamento->SetDate(rtl::DateOf(dia.AsDateTime()));
        if (recibo.ShowModal() != ui::mrOk) return;
    }
    recibo.ImprimeRecibo(layout, q.FieldByName("NUMERO_TITULO").AsString());
}

void TF_Titulo_Pagar::MontaLog(bool Alteracao) {
    // Builds the audit text from the current row and keeps it in Log_Korva, where the caller picks
    // it up and clears it. It must be called before the row is changed or deleted.
    db::TDataSet& d = *Q_TituloPagar;
    auto texto = [&](const char* c) { return d.FieldByName(c).AsString(); };
    auto valor = [&](const char* c) { return rtl::FormatFloat("###,###,##0.00", d.FieldByName(c).AsFloat()); };
    // A change is identified by key, a deletion by title number.
    std::string s = Alteracao ? "Chave: " + texto("SEQUENCIAL_TITULO_PAGAR") : "Número: " + texto("NUMERO_TITULO");
    s += "; Emissao: " + texto("DATA_EMISSAO") + "; Vencimento: " + texto("DATA_VENCIMENTO") + "; Valor: " +
         valor("VALOR") + "; Baixa: " + texto("DATA_BAIXA") + "; Valor Pago: " + valor("VALOR_PAGO");
    if (Alteracao) s += "; Local de cobrança: " + texto("CODIGO_EMPRESA_LOCAL");
    Log_Korva = s;
}

// ---------------------------------------------------------------- dataset events

void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(db::TDataSet& d) {
    auto poe = [&](const char* campo, const Variant& v) { d.FieldByName(campo).SetValue(v); };
    // The key is assigned at insertion, not at saving, because checks in Q_TituloPagarBeforePost
    // already use it in their queries.
    poe("SEQUENCIAL_TITULO_PAGAR", Variant(ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR")));
    const Variant escolhida = EmpresaEscolhida(Combo_Empresa);
    // With "<Todas>" chosen there is no company to take over, so the user's current one is used.
    const Variant empresa = escolhida.AsFloat() != 0 ? escolhida : EmpresaAtual();
    poe("CODIGO_EMPRESA", empresa);
    poe("RAZAO_SOCIAL_EMPRESA", BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "", empresa));
    // The default place of collection comes from the parameters of the current company, not of the
    // company chosen for the title; without a setting the current company itself is used.
    Variant local = BuscaValorCampo("KORVA_FIN.PARAMETROS", "CODIGO_EMPRESA_LOCAL_TIT_PAGAR", "CODIGO_EMPRESA", "",
                                    EmpresaAtual());
    if (local.IsNullOrEmpty()) local = EmpresaAtual();
    poe("CODIGO_EMPRESA_LOCAL", local);
    poe("RAZAO_SOCIAL_LOCAL", BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "", local));
    poe("CODIGO_USUARIO", Variant(CodigoUsuarioBanco()));
    poe("USUARIO_CRIACAO", Variant(UsuarioBanco()));
    // Marks a title entered by hand. habilitarDataEmissao restricts the issue date for new titles
    // with this origin.
    poe("ORIGEM", Variant(std::string("D")));
    // Same default that Q_TituloPagarBeforePost puts back when the field has been emptied.
    poe("MODALIDADE_PAGAMENTO", Variant(std::string("00")));
    // Amounts begin at 0 instead of null, so the editor shows and adds up numbers from the start.
    for (const char* zero : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                             "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS",
                             "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_FECHAMENTO_CAMBIO"})
        poe(zero, Variant(0));
    // Letter and symbol must agree: before a post the letter is worked out again from the symbol.
    poe("TIPO_DESCONTO", Variant(std::string("P")));
    poe("DESC_TIPO_DESCONTO", Variant(std::string("%")));

    // DUP when granted, else TIT, else any granted species; the user is bound.
    auto especie = Consulta(
        "SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE FROM KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
        "                WHERE EU.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)\n"
        " ORDER BY CASE E.CODIGO_ESPECIE WHEN 'DUP' THEN 0 WHEN 'TIT' THEN 1 ELSE 2 END, E.CODIGO_ESPECIE");
    especie->ParamByName("USUARIO").SetValue(Variant(UsuarioMaiusculo()));
    especie->Open();
    // A user without a granted species gets none proposed, and the species check before the post
    // refuses a title whose species he lacks.
    if (!especie->IsEmpty()) {
        poe("SEQUENCIAL_ESPECIE_TITULO", especie->FieldByName("SEQUENCIAL_ESPECIE_TITULO").Value());
        poe("CODIGO_ESPECIE", especie->FieldByName("CODIGO_ESPECIE").Value());
        auto descricao =
            Consulta("SELECT /*PRG #4043*/ descricao FROM KORVA_FIN.ESPECIE_TITULO where codigo_especie = :especie");
        descricao->ParamByName("especie").SetValue(especie->FieldByName("CODIGO_ESPECIE").Value());
        descricao->Open();
        if (!descricao->IsEmpty()) poe("DESCRICAO_ESPECIE_TITULO", descricao->Fields()[0].Value());
    }
    // Currency of the title's company, not of the place of collection.
    const Variant indice = BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_INDICE", "CODIGO_EMPRESA", "", empresa);
    poe("CODIGO_INDICE", indice);
    poe("DESCRICAO_INDICE", BuscaValorCampo("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", indice));
    // Taken from VALOR so these amounts look the same; the format was set when the query opened.
    const std::string formato = d.FieldByName("VALOR").DisplayFormat();
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"}) d.FieldByName(c).SetDisplayFormat(formato);
    d.FieldByName("DATA_EMISSAO").SetAsDateTime(rtl::Date());
}

void TF_Titulo_Pagar::OpcoesOrigem() {
    // Passed on when the editor exists; edits and posts can call this without it.
    if (F_Titulo_Pagar_Detalhe) F_Titulo_Pagar_Detalhe->OpcoesOrigem();
}

void TF_Titulo_Pagar::Q_TituloPagarAfterEdit(db::TDataSet& d) {
    d.FieldByName("VALOR_LIQUIDO").SetDisplayFormat("##,###,##0.00");
    OpcoesOrigem();
    // The row in the grid may be older than the table. Approval status and due date are read
    // again, so the edit starts from current values and saving does not write an outdated due date
    // back.
    auto q = Consulta(
        "SELECT /*PRG #4043*/ SITUACAO_APROVACAO, DECODE(SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', "
        "'Aprovado', 'R', 'Não Aprovado') SITUACAO, DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR\n"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR");
    q->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    q->Open();
    // The title is gone from the table or not visible; the values already in the row are left
    // alone.
    if (q->IsEmpty()) return;
    // Refreshes the row for display and for checks in the form; the update object does not write
    // this column.
    d.FieldByName("SITUACAO_APROVACAO").SetValue(q->FieldByName("SITUACAO_APROVACAO").Value());
    // Assigned only on a difference, which avoids touching a field that already holds the right
    // value.
    if (d.FieldByName("SITUACAO").AsString() != q->FieldByName("SITUACAO").AsString())
        d.FieldByName("SITUACAO").SetValue(q->FieldByName("SITUACAO").Value());
    if (d.FieldByName("DATA_VENCIMENTO").AsString() != q->FieldByName("DATA_VENCIMENTO").AsString())
        d.FieldByName("DATA_VENCIMENTO").SetValue(q->FieldByName("DATA_VENCIMENTO").Value());
}

void TF_Titulo_Pagar::AtualizaTipoDesconto(db::TDataSet& d) {
    // Anything but "%" counts as a fixed amount, including an empty field, so TIPO_DESCONTO is P
    // or V after this and not null.
    d.FieldByName("TIPO_DESCONTO")
        .SetValue(Variant(std::string(d.FieldByName("DESC_TIPO_DESCONTO").AsString() == "%" ? "P" : "V")));
}

int TF_Titulo_Pagar::DiasEmissaoTituloAvulso() {
    // How many days back a hand-entered title may be dated. A missing row or value gives 0, which
    // turns the restriction off.
    auto q = Consulta(" SELECT C.VALOR_N   FROM KORVA_FIS.PARAMETRO_CONTABIL C   WHERE C.NOME = 'p$dias_emissao_titulo_avulso'");
    q->Open();
    if (q->IsEmpty() || q->FieldByName("VALOR_N").IsNull()) return 0;
    return q->FieldByName("VALOR_N").AsInteger();
}

bool TF_Titulo_Pagar::habilitarDataEmissao(db::TDataSet& d) {
    // The database is asked last, and only for a new title of origin D; the first two conditions
    // end the test early for the others.
    return d.State() == db::dsInsert && d.FieldByName("ORIGEM").AsString() == "D" && DiasEmissaoTituloAvulso() > 0;
}

bool TF_Titulo_Pagar::ValidaDataEmissao(db::TDataSet& d) {
    // Titles outside the rule pass without a look at their date.
    if (!habilitarDataEmissao(d)) return true;
    const int n = DiasEmissaoTituloAvulso();
    const rtl::TDateTime hoje = rtl::Date();
    // With 5 days allowed and today the 20th, the 15th up to the 20th are accepted, both ends
    // included. A later date is refused as well.
    const rtl::TDateTime limite = hoje - n;
    const db::TField& emissao = d.FieldByName("DATA_EMISSAO");
    // A missing date is not accepted: it skips the block and falls through to the message.
    if (!emissao.IsNull()) {
        // The time is cut off, since an issue date of today at noon would otherwise be later than
        // hoje, which is midnight.
        const rtl::TDateTime dia = rtl::DateOf(emissao.AsDateTime());
        if (dia >= limite && dia <= hoje) {
            if (F_Titulo_Pagar_Detalhe) {
                // Once accepted, the date box is locked, so the checked date is not altered
                // through it afterwards.
                F_Titulo_Pagar_Detalhe->DBDateEdit1->SetEnabled(false);
                F_Titulo_Pagar_Detalhe->DBDateEdit1->SetColor(ui::clBtnFace);
            }
            return true;
        }
    }
    ui::MessageBox("Data de Emissão não permitida!\n Informe uma data entre " + rtl::DateToStr(limite) + " e " +
                       rtl::DateToStr(hoje),
                   "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
    return false;
}

namespace {

bool EmpresaPermitida(const Variant& empresa) {
    // Asks the same view that filters the list, so a title that can be saved for a company can
    // also be listed under it.
    auto q = Consulta("select 1 from korva.empresas_permitidas where codigo_empresa = :codigo_empresa");
    q->ParamByName("codigo_empresa").SetValue(empresa);
    q->Open();
    return !q->IsEmpty();
}

}  // namespace

void TF_Titulo_Pagar::Q_TituloPagarBeforePost(db::TDataSet& d) {
    // Shared access to the fields for the long row of checks below. The first failure shows its
    // message and aborts the post; values filled in before that point remain in the edited row.
    auto campo = [&](const char* c) -> db::TField& { return d.FieldByName(c); };
    TF_Titulo_Pagar_Detalhe* editor = F_Titulo_Pagar_Detalhe;
    if (campo("MODALIDADE_PAGAMENTO").IsNull()) campo("MODALIDADE_PAGAMENTO").SetValue(Variant(std::string("00")));
    // The name is filled in from the supplier record, so an empty one means that the typed code
    // led to no supplier.
    if (campo("RAZAO_SOCIAL_FORNECEDOR").IsNull()) Recusa("Fornecedor inexistente ou inativo!", ui::TMsgDlgType::mtError);
    // The user works with the species code; the stored key is worked out from it here. It has to
    // happen before the check of the user's species further down, which uses the key.
    campo("SEQUENCIAL_ESPECIE_TITULO")
        .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", "",
                                  campo("CODIGO_ESPECIE").Value()));
    {
        // Refreshes the shown payee text, at most 40 characters, from the title's key.
        auto q = Consulta(
            "SELECT /*PRG #4043*/ SUBSTR(KORVA_FIN.DESCRICAO_TITULO(:SEQUENCIAL_TITULO_PAGAR),0,40) favorecido FROM DUAL ");
        q->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(campo("SEQUENCIAL_TITULO_PAGAR").Value());
        q->Open();
        campo("FAVORECIDO").SetValue(q->Fields()[0].Value());
    }
    // An academic title's document is an enrolment in a course of the
    // title's company (a document that is no whole number aborts the store).
    if (campo("ORIGEM").AsString() == "C") {
        const int64_t matricula = rtl::StrToInt(rtl::Trim(campo("DOCUMENTO").AsString()));
        auto q = Consulta(
            "SELECT P.ID_PESSOA\n"
            "  FROM KORVA_ACAD.MATRICULA M\n"
            "  JOIN KORVA_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA\n"
            "  JOIN KORVA_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE\n"
            "  JOIN KORVA_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO\n"
            " WHERE 1 = 1\n"
            "   AND C.Codigo_Empresa = :codigo_empresa\n"
            "   AND M.NUMERO_MATRICULA = :id_matricula");
        // The course's company must be the title's; an enrolment that exists elsewhere gives no
        // row and is refused.
        q->ParamByName("codigo_empresa").SetValue(campo("CODIGO_EMPRESA").Value());
        q->ParamByName("id_matricula").SetValue(Variant(matricula));
        q->Open();
        if (q->IsEmpty())
            Recusa("A matrícula informada não pertence a mesma empresa do título!", ui::TMsgDlgType::mtError);
    }
    // The limit on distant due dates is checked only when the title has an apportionment in the
    // editor.
    if (editor && editor->TemRateio()) {
        auto q = Consulta(
            "select dias_vencimento_futuro_pagar, (trunc(:data_vencimento) - trunc(:data_emissao)) dias\n"
            "  from korva_fin.parametros where codigo_empresa = :codigo_empresa");
        q->ParamByName("data_vencimento").SetValue(campo("DATA_VENCIMENTO").Value());
        q->ParamByName("data_emissao").SetValue(campo("DATA_EMISSAO").Value());
        // The limit is that of the place of collection, not of the title's company.
        q->ParamByName("codigo_empresa").SetValue(campo("CODIGO_EMPRESA_LOCAL").Value());
        q->Open();
        if (!q->IsEmpty()) {
            const int limite = q->FieldByName("DIAS_VENCIMENTO_FUTURO_PAGAR").AsInteger();
            // 0 means no limit. With a limit of 90, a title due 90 days after issue passes and one
            // due after 91 is refused.
            if (limite > 0 && q->FieldByName("DIAS").AsFloat() > limite)
                Recusa("Data vencimento maior que " + std::to_string(limite) + " dias!", ui::TMsgDlgType::mtInformation);
        }
    }
    {
        auto q = Consulta(
            "select /*PRG #4043*/ situacao, id_entidade from korva_mat.fornecedor where codigo_fornecedor = "
            ":codigo_fornecedor  ");
        q->ParamByName("codigo_fornecedor").SetValue(campo("CODIGO_FORNECEDOR").Value());
        q->Open();
        // Without a supplier row there is nothing to test here. Otherwise the supplier's own
        // status is looked at first, then that of the entity it is linked to, if any.
        if (!q->IsEmpty()) {
            if (q->FieldByName("SITUACAO").AsString() == "I")
                Recusa("ATENÇÃO: Este fornecedor está inativo !", ui::TMsgDlgType::mtError);
            if (!q->FieldByName("ID_ENTIDADE").IsNull() && EntidadeAtiva(q->FieldByName("ID_ENTIDADE").AsFloat()) == 0)
                Recusa("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                       ui::TMsgDlgType::mtError);
        }
    }
    // Titles of origin T need a contract unless an exchange contract is involved, either by count
    // of those pointing at the title or by the title's own link.
    if (campo("ORIGEM").AsString() == "T" && campo("CONTRATO_CAMBIO").AsInteger() == 0 &&
        campo("ID_CONTRATO_CAMBIO").AsFloat() == 0) {
        if (campo("ID_CONTRATO").AsFloat() == 0) Recusa("É necessário informar o contrato !", ui::TMsgDlgType::mtWarning);
        // The contract must be of type FO, DP or CG. NVL replaces a missing supplier by the
        // title's, so a contract without a supplier fits any.
        auto q = Consulta(
            "select 1 from korva_fin.contrato C, korva_fin.tipo_contrato TC\n"
            " where TC.id_tipo_contrato = C.id_tipo_contrato and TC.tipo in ('FO', 'DP', 'CG')\n"
            "   and C.id_contrato = :id_contrato and nvl(C.codigo_fornecedor,:p_fornecedor) = :p_fornecedor");
        q->ParamByName("id_contrato").SetValue(campo("ID_CONTRATO").Value());
        q->ParamByName("p_fornecedor").SetValue(campo("CODIGO_FORNECEDOR").Value());
        q->Open();
        if (q->IsEmpty()) Recusa("Este contrato não pertence a este fornecedor !", ui::TMsgDlgType::mtWarning);
    }
    {
        // Adds up the numeric complements of the title's occurrences that change the rebate. With
        // no occurrences NVL gives 0, so there is a row to read in either case.
        auto q = Consulta(
            "select nvl(sum(to_number(h.complemento)), 0) abatimento\n"
            "  from korva_fin.historico_ocorrencia h, korva_fin.ocorrencia_pagar o\n"
            " where o.id_ocorrencia_pagar = h.id_ocorrencia_pagar and h.sequencial_titulo_pagar = :chave\n"
            "   and o.tipo_complemento = 'N' and o.campo_modificacao = 'A' and o.tipo_modificacao = 'A'\n"
            "   and o.atualiza_titulo = 1");
        q->SetName("Q_Ocorrencias");
        q->ParamByName("chave").SetValue(campo("SEQUENCIAL_TITULO_PAGAR").Value());
        q->Open();
        const double soma = q->FieldByName("ABATIMENTO").AsFloat();
        // The sum from the occurrences wins over whatever stands in the field. Null is tested
        // separately, because read as a number it could pass for 0 and stay null.
        if (campo("ABATIMENTO").IsNull() || campo("ABATIMENTO").AsFloat() != soma)
            campo("ABATIMENTO").SetValue(Variant(soma));
    }
    // Title company and place of collection are checked one by one, each with its own message; the
    // list requires both too.
    if (!EmpresaPermitida(campo("CODIGO_EMPRESA").Value()))
        Recusa("Empresa não permitida para este usuário! ", ui::TMsgDlgType::mtError);
    if (!EmpresaPermitida(campo("CODIGO_EMPRESA_LOCAL").Value()))
        Recusa("Local de Cobrança não permitido para este usuário! ", ui::TMsgDlgType::mtError);
    // A discount needs the last day on which it applies. The message is given here and not through
    // Recusa, because the cursor is then placed in the date box before the post is aborted.
    if (campo("DESCONTO").AsFloat() != 0 && campo("DATA_DESCONTO").IsNull()) {
        ui::MessageDlg("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por "
                       "favor, verifique!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        if (editor && editor->Visible() && editor->DBDateEdit4->CanFocus()) editor->DBDateEdit4->SetFocus();
        rtl::Abort();
    }
    {
        // Checked at each post, since the species may have been typed over after the default was
        // proposed.
        auto q = Consulta(
            "SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU WHERE EU.ID_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO"
            " AND EU.USUARIO = :USUARIO");
        q->ParamByName("SEQUENCIAL_ESPECIE_TITULO").SetValue(campo("SEQUENCIAL_ESPECIE_TITULO").Value());
        q->ParamByName("USUARIO").SetValue(Variant(UsuarioMaiusculo()));
        q->Open();
        if (q->IsEmpty()) {
            ui::MessageDlg("Espécie de título não permitida para o usuário! Por favor, verifique!",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            if (editor && editor->Visible() && editor->DBEdit15->CanFocus()) editor->DBEdit15->SetFocus();
            rtl::Abort();
        }
    }
    // Brings the stored letter in line with the symbol chosen on screen before the row is written.
    AtualizaTipoDesconto(d);
    // Placed late on purpose of its side effect: success locks the date box, which should follow
    // the other checks.
    if (!ValidaDataEmissao(d)) rtl::Abort();
    {
        // Links the title to the bank account that the supplier's entity holds for the chosen
        // payee. Without a payee, or without such an account, the link is cleared so that an
        // earlier payee's account does not remain.
        const db::TField& favorecido = campo("CODIGO_FAVORECIDO");
        if (favorecido.IsNull() || favorecido.AsFloat() <= 0) {
            campo("ID_CONTA_CORRENTE_ENTIDADE").Clear();
        } else {
            auto q = Consulta(
                "SELECT C.ID_CONTA_CORRENTE_ENTIDADE FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
                " WHERE C.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F\n"
                "                         WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)\n"
                "   AND C.ID_ENTIDADE_FAVORECIDO = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F\n"
                "                                    WHERE F.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO)\n"
                " ORDER BY C.ID_CONTA_CORRENTE_ENTIDADE");
            q->ParamByName("CODIGO_FORNECEDOR").SetValue(campo("CODIGO_FORNECEDOR").Value());
            q->ParamByName("CODIGO_FAVORECIDO").SetValue(favorecido.Value());
            q->Open();
            // Of several accounts the one with the lowest ID is taken, by the sort of the query.
            if (q->IsEmpty()) campo("ID_CONTA_CORRENTE_ENTIDADE").Clear();
            else campo("ID_CONTA_CORRENTE_ENTIDADE").SetValue(q->Fields()[0].Value());
        }
    }
    // A new title has no approval to protect, so the payee rule applies to edits alone.
    if (d.State() == db::dsEdit) {
        const db::TField& f = campo("CODIGO_FAVORECIDO");
        // Null, 0 and negative codes all mean "no payee". Going from null to 0 is therefore no
        // change, while going from 0 to 15 or from 15 to null is one.
        const double novo = f.IsNull() ? 0 : f.AsFloat();
        const double antigo = f.OldValue().IsNullOrEmpty() ? 0 : f.OldValue().AsFloat();
        if (novo != antigo && !(novo <= 0 && antigo <= 0)) {
            // The status is read from the table, because the title may have been approved while
            // the editor was open.
            const Variant situacao = BuscaValorCampo("KORVA_FIN.TITULO_PAGAR", "SITUACAO_APROVACAO",
                                                     "SEQUENCIAL_TITULO_PAGAR", "",
                                                     campo("SEQUENCIAL_TITULO_PAGAR").Value());
            if (Texto(situacao) == "A")
                Recusa("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o "
                       "processo de aprovação!",
                       ui::TMsgDlgType::mtError);
        }
    }
}

void TF_Titulo_Pagar::Q_TituloPagarAfterPost(db::TDataSet& d) {
    if (!F_Titulo_Pagar_Detalhe) return;
    // Generated after the post, when the title's key and values have passed the checks and are
    // final.
    F_Titulo_Pagar_Detalhe->GeraCustoTituloPagar();
    const Variant replicacao = ValorConfiguracao("utiliza_replicacao_dados");
    // With data replication on, the company of a posted title is fixed: box and button are locked
    // in the editor.
    if (!replicacao.IsNullOrEmpty() && replicacao.AsInteger() == 1 && !d.FieldByName("CODIGO_EMPRESA").IsNull()) {
        F_Titulo_Pagar_Detalhe->DBEdit20->SetReadOnly(true);
        F_Titulo_Pagar_Detalhe->DBEdit20->SetColor(ui::clBtnFace);
        F_Titulo_Pagar_Detalhe->b_Empresa->SetEnabled(false);
    }
    OpcoesOrigem();
}

void TF_Titulo_Pagar::Q_TituloPagarBeforeDelete(db::TDataSet& d) {
    const std::string origem = d.FieldByName("ORIGEM").AsString();
    // Origins M, T, A and O are deleted in the forms that created them. A list still in its
    // FormCreate state, with v_origem "O", is exempt from this rule.
    if (v_origem != "O" && (origem == "M" || origem == "T" || origem == "A" || origem == "O"))
        Recusa("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e "
               "Conversão por suas respectivas Telas!",
               ui::TMsgDlgType::mtInformation);
    const Variant aprovacao = ValorConfiguracao("APROVACAO_PAGAMENTO");
    // Without the approval process switched on, existing approval rows do not hinder a deletion.
    if (aprovacao.IsNullOrEmpty() || aprovacao.AsInteger() != 1) return;
    auto q = Consulta(
        "SELECT TIPO, COUNT(*) QTDE FROM KORVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE "
        "GROUP BY TIPO");
    q->ParamByName("CHAVE").SetValue(d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    q->Open();
    // All types are collected before a decision, so the message does not depend on the order of
    // the rows.
    bool a = false, v = false, r = false;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string tipo = q->FieldByName("TIPO").AsString();
        a = a || tipo == "A";
        v = v || tipo == "V";
        r = r || tipo == "R";
    }
    // The order of these lines ranks the reasons: a title that has been both signed off and
    // approved is reported as approved.
    if (a) Recusa("Atenção! Não é permitido excluir um título já aprovado!", ui::TMsgDlgType::mtInformation);
    if (v) Recusa("Atenção! Não é permitido excluir um título já vistado!", ui::TMsgDlgType::mtInformation);
    if (r) Recusa("Atenção! Não é permitido excluir um título reprovado!", ui::TMsgDlgType::mtInformation);
}
