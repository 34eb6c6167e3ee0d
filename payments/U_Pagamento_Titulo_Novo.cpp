// The payment screen's search of open payable titles: the criteria, the
// open-titles list with its auxiliary selection of settlement currencies,
// the selection marks, the title details and the shared currency routines.
#include "payments/U_Pagamento_Titulo_Novo.h"

#include <charconv>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/rtl/Decimal.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

// Set by the constructor as its last step and cleared by the destructor if it still points to the
// form being destroyed. InicializaDados tests it before touching any control, so a null here means
// that there is no payment form to work on.
TF_Pagamento_Titulo_Novo* F_Pagamento_Titulo_Novo = nullptr;
TAbreDialogoPagamento AbreDialogoPagamento;

namespace {

// Creates a control owned by the form f and placed inside pai, and sets the caption when one is
// given. The form owns the control, so callers keep plain pointers to it and must not delete them.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

using pagamento::Aviso;
using pagamento::Inteiro;
// Shorthand for the shared pagamento::Consulta. The query comes back closed and belongs to the
// caller.
std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql) { return pagamento::Consulta(nome, sql); }

// The texts stand in the same order as the enum below, because the position chosen in ComboBox1 is
// compared with its constants. Inserting or moving a text here without the same change in the enum
// would make one criterion run the search of another.
const char* const kCriterios[] = {"Chave",
                                  "Número Título",
                                  "Fornecedor",
                                  "Período",
                                  "Código Barras",
                                  "Remessa Pagamento",
                                  "Código Retenção",
                                  "No. Ordem Venda",
                                  "No. Referência Frigorifico",
                                  "No. Referência Cliente"};
// The order carries meaning beyond matching the texts. MostraCriterio and Edit4Exit test c >=
// cOrdemVenda to catch the three sales-order criteria (7, 8 and 9), so a new criterion put at the
// end would also be taken for a text entry that searches through the sales orders.
enum {
    cChave, cNumeroTitulo, cFornecedor, cPeriodo, cCodigoBarras, cRemessa, cRetencao, cOrdemVenda,
    cReferenciaFrigorifico, cReferenciaCliente
};

// The blocks that are switched off before each opening of the list, so that those of the last
// search do not stay on. TITULO is left out on purpose: CriaConsultas turns it off once and
// TextoTitulo alone turns it on.
const std::vector<std::string> kBlocos = {"FORNECEDOR", "VENCIMENTO", "CHAVE", "RETENCAO", "GRUPOEMPENHO"};

// A marked block of the list texts, active as written.
std::string Bloco(const std::string& nome, const std::string& condicao) {
    return "   /*" + nome + "(I)*/ " + condicao + " /*" + nome + "(F)*/\n";
}

// The optional blocks over the title alias T; TITULO (one title) serves the line dialog.
std::string Blocos() {
    // Each condition refers to the title by the alias T, so a text that takes these blocks must
    // have TITULO_PAGAR under that alias. The list text holds six copies of them: two from
    // ComItensEletronicos, two from the sales-order branches and two from CondicoesEscolhido. A
    // criterion has to be switched in all six, or the totals, the rows and the joined sets would
    // be narrowed differently. The due-date block includes both end days, because all three dates
    // are truncated to the day.
    return Bloco("FORNECEDOR", "AND T.CODIGO_FORNECEDOR = :FORNECEDOR") +
           Bloco("VENCIMENTO", "AND TRUNC(T.DATA_VENCIMENTO) BETWEEN TRUNC(:INICIAL) AND TRUNC(:FINAL)") +
           Bloco("CHAVE", "AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)") +
           Bloco("RETENCAO",
                 "AND EXISTS (SELECT 1 FROM KORVA_MAT.TRIBUTACAO_ENTRADA TE\n"
                 "      JOIN KORVA_FIS.TIPO_RETENCAO_IRRF TR ON TR.ID_TIPO_RETENCAO_IRRF = TE.ID_TIPO_RETENCAO_IRRF\n"
                 "     WHERE TE.SEQUENCIAL_TRIBUTACAO_ENTRADA = T.SEQUENCIAL_TRIBUTACAO_ENTRADA\n"
                 "       AND (TE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT VN.SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
                 "                                            WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
                 "            OR TE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NE.SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA NE\n"
                 "                                               WHERE NE.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
                 "                                                 AND NE.SEQUENCIAL_TITULO_PAGAR IS NOT NULL))\n"
                 "       AND NVL(LTRIM(TR.CODIGO_RETENCAO, '0'), '0') = :codigoRetencao)") +
           Bloco("TITULO", "AND T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR") +
           Bloco("GRUPOEMPENHO",
                 "AND EXISTS (SELECT 1 FROM KORVA_FIN.CUSTO_TITULO_PAGAR CT\n"
                 "      JOIN KORVA_GER.EMPENHO EP ON EP.CODIGO_EMPENHO = CT.CODIGO_EMPENHO\n"
                 "     WHERE CT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
                 "       AND EP.CODIGO_GRUPO_EMPENHO = :CODIGO_GRUPO_EMPENHO)");
}

// Conditions 1 to 3 of a listed title (open, approved, a permitted company, the local company).
const char* kAbertoEmpresa =
    "   AND T.DATA_BAIXA IS NULL AND T.SITUACAO_APROVACAO = 'A'\n"
    "   AND T.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS EP)\n"
    "   AND (T.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)\n"
    "   AND (T.CODIGO_EMPRESA_LOCAL = :LOCAL OR :UTILIZA_EMPRESA_LOCAL_CC <> 0)\n";

// Conditions 6 and 7: the currency filter and the species the user may see
// (read once, not looked for under every title).
const char* kMoedaEspecie =
    "   AND (T.CODIGO_INDICE = :CODIGO_INDICE OR :CODIGO_INDICE = 0)\n"
    "   AND T.SEQUENCIAL_ESPECIE_TITULO IN (SELECT EU.ID_ESPECIE_TITULO FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
    "                                        WHERE EU.USUARIO = :USUARIO)\n";

// Which titles of the search (conditions 1 to 3 and the blocks) have items
// in electronic payments: the conditions on those items run only for them,
// and a title without any costs one lookup in this set.
std::string ComItensEletronicos() {
    // DISTINCT leaves one row per title, so the join cannot repeat a title that sits in several
    // batches and thereby inflate the totals and the row count. It is a LEFT JOIN so that titles
    // without items stay in the search with a null IPG, which is what kLiberacaoRemessa and
    // kTipoValorAberto test. The T inside the subselect is its own alias and hides the outer one.
    return "  LEFT JOIN (SELECT DISTINCT IPX.SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IPX\n"
           "               JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = IPX.SEQUENCIAL_TITULO_PAGAR\n"
           "              WHERE 1 = 1\n" +
           std::string(kAbertoEmpresa) + Blocos() +
           "            ) IPG ON IPG.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n";
}

// Conditions 4 and 5: the payment release of the local company (PL) and the
// electronic payment state (IPG: ComItensEletronicos).
const char* kLiberacaoRemessa =
    "   AND (NVL(PL.UTILIZA_LIBERACAO_PAGAMENTO, 0) = 0\n"
    "        OR (PL.UTILIZA_LIBERACAO_PAGAMENTO = 1 AND IPG.SEQUENCIAL_TITULO_PAGAR IS NOT NULL\n"
    "            AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IL\n"
    "                          JOIN KORVA_FIN.PAGAMENTO_ELETRONICO PLB ON PLB.SEQUENCIAL_PAGAMENTO = IL.SEQUENCIAL_PAGAMENTO\n"
    "                         WHERE IL.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND PLB.TIPO = 'C'\n"
    "                           AND PLB.SITUACAO = 'A' AND TRUNC(PLB.DATA_PAGAMENTO) = TRUNC(:DATA_BASE)\n"
    "                           AND (PLB.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
    "                                OR NVL(:SEQUENCIAL_PAGAMENTO, 0) = 0))))\n"
    "   AND (IPG.SEQUENCIAL_TITULO_PAGAR IS NULL\n"
    "        OR NOT EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IE\n"
    "                      JOIN KORVA_FIN.PAGAMENTO_ELETRONICO PE ON PE.SEQUENCIAL_PAGAMENTO = IE.SEQUENCIAL_PAGAMENTO\n"
    "                     WHERE IE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND PE.TIPO = 'E'\n"
    "                       AND NVL(IE.RETORNO, ' ') <> 'R')\n"
    "        OR EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IE\n"
    "                     JOIN KORVA_FIN.PAGAMENTO_ELETRONICO PE ON PE.SEQUENCIAL_PAGAMENTO = IE.SEQUENCIAL_PAGAMENTO\n"
    "                    WHERE IE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND PE.TIPO = 'E'\n"
    "                      AND IE.RETORNO = 'R'\n"
    "                      AND IE.SEQUENCIAL_PAGAMENTO = (SELECT MAX(IM.SEQUENCIAL_PAGAMENTO)\n"
    "                                                       FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IM\n"
    "                                                      WHERE IM.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))\n"
    "        OR (NVL(T.VALOR_CARTEIRA, 0) > 0\n"
    "            AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IE\n"
    "                          JOIN KORVA_FIN.PAGAMENTO_ELETRONICO PE ON PE.SEQUENCIAL_PAGAMENTO = IE.SEQUENCIAL_PAGAMENTO\n"
    "                         WHERE IE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND PE.TIPO = 'E'\n"
    "                           AND NVL(IE.RETORNO, ' ') <> 'R')))\n";

// One branch of the sales-order subselect: the notes with invoices lead (a
// few, where the titles are many) and the title is found from its note
// (`titulo`); CROSS JOIN keeps that order.
std::string RamoOrdemVenda(const std::string& nota, const std::string& titulo, bool filtros) {
    // Gives one row per title and invoice, so a title whose note has several invoices comes out
    // more than once; the list groups the rows by title for that reason. `nota` has to join the
    // note under the alias NOTA, because `titulo` refers to it to find the title.
    std::string s = "SELECT T.SEQUENCIAL_TITULO_PAGAR, O.ID_ORDEM_VENDA NUMERO_ORDEM_VENDA,\n"
                    "       O.NUMERO_REFERENCIA_FRIGORIFICO, O.NUMERO_REFERENCIA_CLIENTE\n"
                    "  FROM KORVA_MAT.NOTA_ENTRADA_INVOICE NI\n" +
                    nota +
                    "  JOIN KORVA_VEN.INVOICE IV ON IV.ID_INVOICE = NI.ID_INVOICE\n"
                    "  JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = IV.ID_ORDEM_VENDA\n"
                    "  CROSS JOIN KORVA_FIN.TITULO_PAGAR T\n"
                    " WHERE " + titulo + "\n";
    // With filtros the branch repeats the conditions of the list, so that orders are gathered just
    // for titles that can be listed. TextoAchaTitulo asks for the branches without them, because
    // it adds its own conditions and its query does not bind the parameters used here.
    if (filtros) s += std::string(kAbertoEmpresa) + kMoedaEspecie + Blocos();
    return s;
}

// The two branches: a note not split into instalments, and an instalment of a note.
std::string RamosOrdemVenda(bool filtros) {
    // The NOT EXISTS of the first branch keeps the two apart: a title recorded as an instalment is
    // left to the second branch, so UNION ALL does not bring it twice through the same note.
    return RamoOrdemVenda("  JOIN KORVA_MAT.NOTA_ENTRADA NOTA ON NOTA.SEQUENCIAL_NOTA_ENTRADA = NI.SEQUENCIAL_NOTA_ENTRADA\n",
                          "T.SEQUENCIAL_NOTA_ENTRADA = NOTA.SEQUENCIAL_NOTA_ENTRADA\n"
                          "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA VX "
                          "WHERE VX.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
                          filtros) +
           " UNION ALL\n" +
           RamoOrdemVenda("  JOIN KORVA_MAT.VENCIMENTOS_NOTA NOTA ON NOTA.SEQUENCIAL_NOTA_ENTRADA = NI.SEQUENCIAL_NOTA_ENTRADA\n",
                          "T.SEQUENCIAL_TITULO_PAGAR = NOTA.SEQUENCIAL_TITULO_PAGAR", filtros);
}

// How a chosen title's open value is read (TIPO_VALOR_ABERTO 2: an item of
// an electronic batch waits for its return, nothing is open to pay here),
// the rate of its currency, and the conditions that choose it (over T, C,
// PL and IPG).
const char* kTipoValorAberto =
    "CASE WHEN IPG.SEQUENCIAL_TITULO_PAGAR IS NOT NULL\n"
    "             AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IR\n"
    "                          WHERE IR.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                            AND IR.RETORNO IS NULL) THEN 2 ELSE 1 END";
// The national currency and the first foreign one have rate 1, since open values are kept in one
// of these two. Any other currency takes its rate on the base date. With national 1 and foreign 2,
// a title in currency 2 gives 1, while a title in currency 3 calls VALOR_INDICE(3, :DATA_BASE).
// NVL turns a foreign currency that is not configured into 0, so that the comparison is not made
// with a null.
const char* kValorIndice =
    "CASE WHEN T.CODIGO_INDICE = C.MOEDA_NACIONAL OR T.CODIGO_INDICE = NVL(C.MOEDA_ESTRANGEIRA1, 0)\n"
    "            THEN 1 ELSE KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :DATA_BASE) END";
// in the national currency where there is no foreign one
const char* kAbertoNacional = "CASE WHEN C.MOEDA_ESTRANGEIRA1 IS NULL THEN 1 ELSE 0 END";

std::string CondicoesEscolhido() {
    // Used both for the chosen titles behind the totals and for the rows of the list. The two must
    // stay the same, or the totals and LINHAS_LISTA would speak of other titles than those shown.
    // The last condition applies when payment acceptance is compulsory: a title then needs one of
    // the listed origins or an acceptance date.
    return std::string(kAbertoEmpresa) + kLiberacaoRemessa + kMoedaEspecie + Blocos() +
           "   AND (NVL(C.OBRIGATORIO_ACEITE_PAGAMENTO, 0) = 0\n"
           "        OR T.ORIGEM IN ('T', 'A', 'D', 'C', 'P') OR T.DATA_APROVACAO_PAGTO IS NOT NULL)\n";
}

// The open value shown, from the title's own (`aberto`).
std::string ValorAberto(const std::string& aberto) {
    // A title waiting for the return of its batch (type 2) shows 0 times its rate instead of its
    // open value. In SQL that is 0 when there is a rate and null when the rate is null.
    return std::string("CASE WHEN ") + kTipoValorAberto + " = 1 THEN " + aberto + " ELSE 0 * " + kValorIndice + " END";
}

// The open-titles list. The totals under the grid, the currency ranks and
// the count come from one pass over the chosen titles (A) with the open
// values of every open title read at once (VALORES_ABERTOS), grouped by
// currency (G: a few rows). The rows themselves follow the titles' due-date
// index with the same conditions, so that their columns, the routines' too
// (a title's own open value by the same rule), are computed only for the
// rows read.
std::string TextoTituloAberto() {
    // The rows behind the totals. The WHERE ties each title to its row in VALORES_ABERTOS, so a
    // title for which that function returns no row does not count in the totals. ValorAberto
    // receives the value already read there, which avoids a function call per title.
    const std::string escolhidos =
        std::string("SELECT T.CODIGO_INDICE, C.MOEDA_ESTRANGEIRA1,\n       ") + ValorAberto("VA.VALOR_ABERTO") +
        " VALOR_ABERTO\n"
        "  FROM KORVA.CONFIG_KORVA C\n"
        " CROSS JOIN TABLE(KORVA_FIN.PKG_TITULO_PAGAR.VALORES_ABERTOS(:DATA_BASE, " + kAbertoNacional + ")) VA\n"
        " CROSS JOIN KORVA_FIN.TITULO_PAGAR T\n"
        "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIN.PARAMETROS PL ON PL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n" +
        ComItensEletronicos() + " WHERE T.SEQUENCIAL_TITULO_PAGAR = VA.SEQUENCIAL_TITULO_PAGAR\n" +
        CondicoesEscolhido();
    // The open value of a single title, asked with the same base date and the same currency flag
    // as VALORES_ABERTOS above. If one call changes its arguments the other has to follow, or the
    // rows would no longer add up to the totals.
    const std::string aberto = std::string("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE, ") +
                               kAbertoNacional + ")";
    // G sums the open values per currency: the first foreign currency goes to VALOR_EST1 and every
    // other one, a null currency included, to VALOR_NAC. With foreign currency 2, sums of 100 in
    // currency 1 and 50 in currency 2 give totals of 100 and 50. R ranks the currencies without
    // gaps, so 1, 3 and 7 become 1, 2 and 3, and INDICES_SELECIONADOS is 3. S aggregates without
    // GROUP BY and so has exactly one row, which is why the CROSS JOIN puts the totals on each
    // title without repeating titles.
    return
        "WITH A AS (" + escolhidos + "),\n"
        "     G AS (SELECT A.CODIGO_INDICE,\n"
        "                  SUM(CASE WHEN A.CODIGO_INDICE = NVL(A.MOEDA_ESTRANGEIRA1, 0) THEN 0 ELSE A.VALOR_ABERTO END)\n"
        "                      VALOR_NAC,\n"
        "                  SUM(CASE WHEN A.CODIGO_INDICE = NVL(A.MOEDA_ESTRANGEIRA1, 0) THEN A.VALOR_ABERTO ELSE 0 END)\n"
        "                      VALOR_EST1,\n"
        "                  COUNT(*) LINHAS\n"
        "             FROM A GROUP BY A.CODIGO_INDICE),\n"
        "     R AS (SELECT G.CODIGO_INDICE, DENSE_RANK() OVER (ORDER BY G.CODIGO_INDICE) ORDEM_INDICE FROM G),\n"
        "     S AS (SELECT SUM(G.VALOR_NAC) VALOR_TOTAL_ABERTO_NAC, SUM(G.VALOR_EST1) VALOR_TOTAL_ABERTO_EST1,\n"
        "                  (SELECT MAX(R.ORDEM_INDICE) FROM R) INDICES_SELECIONADOS, SUM(G.LINHAS) LINHAS_LISTA\n"
        "             FROM G)\n"
        "SELECT /* PRG # 3739 */ 0 SELECIONADO,\n"
        "       DECODE(T.ORIGEM, 'M', 'Notas de Entradas', 'T', 'Contratos', 'A', 'Adiantamento', 'D',\n"
        "              'Outras Despesas', 'P', 'Previsões', 'C', 'Acadêmico', 'O', 'Conversões', 'L',\n"
        "              'Folha Pagamento', '') DESCRICAO_ORIGEM,\n"
        "       T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, T.NUMERO_TITULO,\n"
        "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 40) DESCRICAO,\n"
        "       T.DATA_VENCIMENTO, I.CIFRA, T.VALOR,\n"
        "       CASE WHEN NVL(T.CODIGO_INDICE, 0) <> NVL(C.MOEDA_NACIONAL, 0)\n"
        "             AND NVL(T.CODIGO_INDICE, 0) <> NVL(C.MOEDA_ESTRANGEIRA1, 0)\n"
        "            THEN CN.CIFRA || ' ' || TO_CHAR(KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :DATA_BASE), "
        "'FM9990D000') END COTACAO_DIA,\n"
        "       OV.NUMERO_ORDEM_VENDA, OV.NUMERO_REFERENCIA_FRIGORIFICO, OV.NUMERO_REFERENCIA_CLIENTE,\n"
        "       " + kTipoValorAberto + " TIPO_VALOR_ABERTO,\n"
        "       T.CODIGO_FORNECEDOR, T.CODIGO_EMPENHO, T.DATA_BAIXA, T.VALOR_PAGO, T.CODIGO_TIPO_BAIXA,\n"
        "       T.CODIGO_BANCO, B.NOME DESCRICAO_BANCO,\n"
        "       " + kValorIndice + " VALOR_INDICE,\n"
        "       " + aberto + " VALOR_ABERTO_1, 0 VALOR_ABERTO_2,\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.ENCARGOS_PAGOS(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) ENCARGOS_PAGOS,\n"
        "       T.DESCONTO, T.TIPO_DESCONTO, T.DATA_DESCONTO, NVL(T.DESCONTO_DIARIO, 0) DESCONTO_DIARIO,\n"
        "       NVL(T.ABATIMENTO, 0) ABATIMENTO, T.DESPESAS, NVL(T.VALOR_JUROS, 0) VALOR_JUROS, T.MULTA,\n"
        "       NVL(T.MORA_DIARIA, 0) MORA_DIARIA_TITULO, T.ORIGEM, T.DATA_APROVACAO_PAGTO,\n"
        "       T.CODIGO_EMPRESA_LOCAL, T.DATA_VENCIMENTO_ORIGINAL, T.CODIGO_INDICE,\n"
        "       T.DATA_FECHAMENTO_CAMBIO, T.VALOR_FECHAMENTO_CAMBIO, I.MASCARA, T.TAXA_BOLETO,\n"
        "       NVL(T.PAGAMENTO_ANTECIPADO_LIBERADO, 0) PAGAMENTO_ANTECIPADO_LIBERADO,\n"
        "       F.CGC CGC_FORNECEDOR,\n"
        "       EM.CODIGO_MULTA CODIGO_MULTA_EMPRESA, EM.CODIGO_MORA_DIARIA CODIGO_MORA_DIARIA_EMPRESA,\n"
        "       EM.CODIGO_DESPESA CODIGO_DESPESA_EMPRESA, EM.CODIGO_DESCONTO CODIGO_DESCONTO_EMPRESA,\n"
        "       EM.CODIGO_ABATIMENTO CODIGO_ABATIMENTO_EMPRESA,\n"
        "       C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2, C.CONTA_MOEDA_INTERNACIONAL,\n"
        "       C.OBRIGATORIO_ACEITE_PAGAMENTO, CN.CIFRA CIFRA_NACIONAL, CE.CIFRA CIFRA_ESTRANG1,\n"
        "       NVL(T.CODIGO_INDICE, C.MOEDA_NACIONAL) INDICE_VLR_ABERTO,\n"
        "       :FORNECEDOR P_FORNECEDOR, :VENCIMENTO P_VENCIMENTO, :CHAVE P_CHAVE, :INICIAL P_INICIAL,\n"
        "       :FINAL P_FINAL, :codigoRetencao P_RETENCAO, :CODIGO_GRUPO_EMPENHO CODIGO_GRUPO_EMPENHO,\n"
        "       " + ValorAberto(aberto) + " VALOR_ABERTO,\n"
        "       KORVA_FIN.DIAS_ATRASO(T.DATA_VENCIMENTO_ORIGINAL, SYSDATE) DIAS_ATRASO,\n"
        "       NVL(T.MORA_DIARIA, 0) * " + kValorIndice + " MORA_DIARIA,\n"
        "       KORVA_FIN.DIAS_ATRASO(T.DATA_VENCIMENTO_ORIGINAL, SYSDATE) * NVL(T.MORA_DIARIA, 0) * " + kValorIndice +
        " VALOR_MORA,\n"
        "       (SELECT R.ORDEM_INDICE FROM R\n"
        "         WHERE R.CODIGO_INDICE = T.CODIGO_INDICE OR (R.CODIGO_INDICE IS NULL AND T.CODIGO_INDICE IS NULL))\n"
        "           ORDEM_INDICE,\n"
        "       S.VALOR_TOTAL_ABERTO_NAC, S.VALOR_TOTAL_ABERTO_EST1, S.INDICES_SELECIONADOS,\n"
        "       S.LINHAS_LISTA\n"
        // the titles in the list's order (the due-date index): each row is made as it is read
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  CROSS JOIN S\n"
        "  CROSS JOIN KORVA.CONFIG_KORVA C\n"
        "  LEFT JOIN KORVA_FIN.INDICE CN ON CN.CODIGO_INDICE = C.MOEDA_NACIONAL\n"
        "  LEFT JOIN KORVA_FIN.INDICE CE ON CE.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1\n"
        "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIN.PARAMETROS PL ON PL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n" +
        ComItensEletronicos() +
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN (SELECT X.SEQUENCIAL_TITULO_PAGAR,\n"
        "                    CAST(WM_CONCAT(DISTINCT X.NUMERO_ORDEM_VENDA) AS VARCHAR2(100)) NUMERO_ORDEM_VENDA,\n"
        "                    CAST(WM_CONCAT(DISTINCT X.NUMERO_REFERENCIA_FRIGORIFICO) AS VARCHAR2(100))\n"
        "                        NUMERO_REFERENCIA_FRIGORIFICO,\n"
        "                    CAST(WM_CONCAT(DISTINCT X.NUMERO_REFERENCIA_CLIENTE) AS VARCHAR2(100))\n"
        "                        NUMERO_REFERENCIA_CLIENTE\n"
        "               FROM (" + RamosOrdemVenda(true) + ") X\n"
        "              GROUP BY X.SEQUENCIAL_TITULO_PAGAR) OV\n"
        "    ON OV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
        " WHERE 1 = 1\n" + CondicoesEscolhido() +
        " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR";
}

std::string TextoAuxiliar() {
    // Wider than the list in one respect: it has no currency, species or acceptance condition.
    // That lets AbreAuxiliar find a title whose species the user may not see, which the list would
    // just leave out. The join to PARAMETROS is an inner one, so a title needs a parameter row for
    // its local company. The IS NOT NULL tests inside NOT IN are needed: one null in that set
    // would make the condition fail for every title.
    return std::string(
               "SELECT /* PRG # 3739 */ T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_INDICE\n"
               "  FROM KORVA_FIN.TITULO_PAGAR T\n"
               "  JOIN KORVA_FIN.PARAMETROS PL ON PL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n") +
           ComItensEletronicos() + " WHERE 1 = 1\n" + kAbertoEmpresa + kLiberacaoRemessa + Blocos() +
           // titles of an open cattle settlement, or converted into one: a few,
           // gathered once rather than looked for under every title
           "   AND T.SEQUENCIAL_TITULO_PAGAR NOT IN\n"
           "       (SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AF\n"
           "          JOIN KORVA_PEC.ACERTO A ON A.ID_ACERTO = AF.ID_ACERTO\n"
           "         WHERE NVL(A.ENCERRADO, 0) = 0 AND AF.SEQUENCIAL_TITULO_PAGAR IS NOT NULL\n"
           "        UNION\n"
           "        SELECT IC.SEQUENCIAL_TITULO_DESTINO FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR IC\n"
           "          JOIN KORVA_PEC.ACERTO_FORMA_PAGAMENTO AF ON AF.SEQUENCIAL_TITULO_PAGAR = IC.SEQUENCIAL_TITULO_ORIGEM\n"
           "          JOIN KORVA_PEC.ACERTO A ON A.ID_ACERTO = AF.ID_ACERTO\n"
           "         WHERE NVL(A.ENCERRADO, 0) = 0 AND IC.SEQUENCIAL_TITULO_DESTINO IS NOT NULL)";
}

std::string Empresas(bool todas) {
    // TO_CHAR with FM09 pads the code to two digits, so company 7 is shown as "(07)". As the rows
    // are sorted by this text, the padding keeps 7 before 10.
    std::string sql =
        "SELECT E.CODIGO_EMPRESA, '(' || TO_CHAR(E.CODIGO_EMPRESA, 'FM09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL, E.CIDADE\n"
        "  FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS)\n";
    // The code 0 is the value that kAbertoEmpresa and TextoAchaTitulo read as no company filter.
    // The row is added before the ORDER BY, which sorts by column position and so covers the whole
    // union.
    if (todas) sql += "UNION SELECT 0, '(0) <Todas> ', NULL FROM DUAL\n";
    return sql + " ORDER BY 2";
}

}  // namespace

namespace pagamento {

void Aviso(const std::string& texto, ui::TMsgDlgType tipo) {
    // Does not return to its caller: Abort leaves by an exception once the user has closed the
    // message. Callers rely on that and go on without a return of their own, as
    // edtRemessaPagtoExit does when it reads SITUACAO right after the test for an empty result.
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
    // The text is set but nothing is opened, so a query can be built before its parameters have
    // values. The alias Data_Base is the one the local queries of this form use too, which keeps
    // them all on the same database.
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// Null and empty count as 0, which is why a missing setting or permission reads as switched off.
// Other values pass through a double and lose their fraction, so 3.9 gives 3; the value has to fit
// in an int.
int Inteiro(const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsFloat()); }

// A null amount counts as 0.0, so that sums and comparisons need no null test of their own.
double Num(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

}  // namespace pagamento

// ---------------------------------------------------------------------------

TF_Pagamento_Titulo_Novo::TF_Pagamento_Titulo_Novo() {
    // The queries come first because the controls take pointers to their data sources while they
    // are created. The global pointer is set last, so a constructor that fails halfway does not
    // leave it pointing to an unfinished form.
    SetCaption("Pagamento Título");
    CriaConsultas();
    CriaControles();
    F_Pagamento_Titulo_Novo = this;
}

// The queries and data sources are members, and C++ destroys members before the base class, where
// the controls are released. Without the detaching below, grids and lookup lists would hold
// pointers to data sources already gone. The null tests cover controls that were not created.
TF_Pagamento_Titulo_Novo::~TF_Pagamento_Titulo_Novo() {
    // the controls go with the form; none may outlive its source
    if (cxGridTitulosAbertosDBTV) cxGridTitulosAbertosDBTV->SetDataSource(nullptr);
    if (cxGridChequesDBTV) cxGridChequesDBTV->SetDataSource(nullptr);
    for (ui::TDBGrid* g : {cxGridMovimento, cxGridDetalhe, cxGridEstorno, cxGridTitulosEstornos})
        if (g) g->SetDataSource(nullptr);
    for (ui::TDBLookupComboBox* c : {DBLookupComboBox1, DBLookupComboBox2})
        if (c) c->ListSource = nullptr;
    // Another form may have taken the global pointer in the meantime; then it is left alone.
    if (F_Pagamento_Titulo_Novo == this) F_Pagamento_Titulo_Novo = nullptr;
}

void TF_Pagamento_Titulo_Novo::CriaConsultas() {
    // Builds the queries without opening any, so the form can be constructed before a company is
    // known. Each data source is made after its query because it keeps a plain pointer to it.
    Q_Local = Query("Q_Local", Empresas(false));
    Q_Empresa = Query("Q_Empresa", Empresas(true));
    DS_Local = std::make_unique<db::TDataSource>(Q_Local.get());
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    // NVL makes a setting without a value count as off. A company without a row in PARAMETROS
    // gives an empty result instead of a row of zeros.
    Q_ParametrosFinanceiro = Query(
        "Q_ParametrosFinanceiro",
        "SELECT NVL(UTILIZA_LIBERACAO_PAGAMENTO, 0) UTILIZA_LIBERACAO_PAGAMENTO,\n"
        "       NVL(PERMITE_PAGAMENTO_ANTECIPADO, 0) PERMITE_PAGAMENTO_ANTECIPADO,\n"
        "       NVL(BLOQUEA_PAGAMENTO_VALOR_MAIOR, 0) BLOQUEA_PAGAMENTO_VALOR_MAIOR,\n"
        "       NVL(UTILIZA_COMPENSACAO_FINANCEIRA, 0) UTILIZA_COMPENSACAO_FINANCEIRA\n"
        "  FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // The permission function is part of the WHERE, so a code that exists but that the user may
    // not use comes back as empty as an unknown one.
    Q_Tipo_Baixa = Query("Q_Tipo_Baixa",
                         "SELECT * FROM KORVA_FIN.TIPO_BAIXA WHERE CODIGO_TIPO_BAIXA = :tipo_baixa\n"
                         "   AND TIPO IN ('B', 'N', 'A', 'T', 'CD') AND PAGAR = 1\n"
                         "   AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1");
    Q_Indice = Query("Q_Indice", "SELECT KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :DATA_BASE) VALOR FROM DUAL");
    Q_Conversao = Query("Q_Conversao",
                        "SELECT KORVA_FIN.CONVERSAO_MOEDAS(:INDICE_TITULO, :INDICE_CONTA, :DATA_BASE, 'P') VALOR FROM DUAL");
    Q_DescIndice = Query("Q_DescIndice", "SELECT DESCRICAO FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :codigo_indice");
    // Updates the title's row and inserts it when the update touched none, so a title keeps a
    // single settlement currency however often it is changed. The COMMIT is inside the block and
    // also ends whatever the same session has pending, so it should not be run in the middle of a
    // larger transaction.
    Q_AtualizaMoeda = Query("Q_AtualizaMoeda",
                            "BEGIN\n"
                            "  UPDATE KORVA_FIN.TEMP_MOEDA_LIQUIDACAO SET MOEDA = :MOEDA_PAGAMENTO\n"
                            "   WHERE CHAVE = :SEQUENCIAL_TITULO_PAGAR;\n"
                            "  IF SQL%NOTFOUND THEN\n"
                            "    INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA)\n"
                            "    VALUES (:SEQUENCIAL_TITULO_PAGAR, :MOEDA_PAGAMENTO);\n"
                            "  END IF;\n"
                            "  COMMIT;\n"
                            "END;");
    // Deletes all the settlement currencies, not those of one title, and commits. It runs when the
    // form is shown, when it is closed and before the title details open.
    Q_ExcluiMoeda = Query("Q_ExcluiMoeda", "BEGIN DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO; COMMIT; END;");

    // TITULO is switched off here for good, before FormCreate keeps a copy of the text. Left
    // active, it would ask for one title in every search.
    Q_Titulo_Aberto = Query("Q_Titulo_Aberto", AlternaBlocosTexto(TextoTituloAberto(), {"TITULO"}, false));
    Q_Titulo_Aberto->SetCachedUpdates(true);
    // every row carries the count of the chosen titles its totals read:
    // "Linhas 1-60 de N" without choosing them again
    Q_Titulo_Aberto->SetRowCountField("LINHAS_LISTA");
    // the marks live in the cache only: an update object without statements
    Upd_Titulo_Aberto = std::make_unique<db::TUpdateSQL>("Upd_Titulo_Aberto");
    Q_Titulo_Aberto->SetUpdateObject(Upd_Titulo_Aberto.get());
    Q_Titulo_Aberto->BeforeOpen = [this](db::TDataSet& d) { Q_Titulo_AbertoBeforeOpen(d); };
    Q_Titulo_Aberto->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_AbertoAfterOpen(d); };
    DS_Titulo_Aberto = std::make_unique<db::TDataSource>(Q_Titulo_Aberto.get());
    Q_Auxiliar = Query("Q_Auxiliar", AlternaBlocosTexto(TextoAuxiliar(), {"TITULO"}, false));
    // Both queries share this handler, and it prepares the text and parameters of both whichever
    // of them is being opened. A change made for the list therefore reaches the auxiliary
    // selection too.
    Q_Auxiliar->BeforeOpen = [this](db::TDataSet& d) { Q_Titulo_AbertoBeforeOpen(d); };

    // Both joined rows must exist for a result, so an empty one means that the title has no bank
    // or that its bank is not registered.
    Q_Verifica_Banco = Query("Q_Verifica_Banco",
                             "SELECT T.SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR T\n"
                             "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
                             " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR");
    // Looks for the account in the company and in its branches. The order puts the lowest
    // POSSUI_FILHOS first and, among equals, an active account before an inactive one, so the
    // first row is the one to look at.
    Q_ValidaConta = Query("Q_ValidaConta",
                          "SELECT /* PRG # 3739 */ CC.CODIGO_CONTA_CONTABIL, NVL(CC.ATIVA, 0) ATIVA,\n"
                          "       KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) POSSUI_FILHOS\n"
                          "  FROM KORVA_FIS.CONTA_CONTABIL CC\n"
                          " WHERE CC.CONTA = :CONTA\n"
                          "   AND (CC.CODIGO_EMPRESA = :EMPRESA OR CC.CODIGO_EMPRESA IN\n"
                          "        (SELECT FL.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL FL WHERE FL.CODIGO_EMPRESA = :EMPRESA))\n"
                          " ORDER BY 3, 2 DESC");
    // SALDO is what remains of an advance: 1000 less 300 of paid instalments, 200 compensated and
    // 100 refunded leaves 400, and an advance with nothing left is not listed. Suppliers match by
    // their own or their head office's CGC in four combinations; a null head office equals
    // nothing, so suppliers without one are not lumped together. The companies are the one given,
    // its branches, its parent and the parent's other branches. Advances already in
    // TEMP_PAG_ADIANTAMENTOS are left out, so none is offered twice.
    Q_TitulosAdiantamento = Query(
        "Q_TitulosAdiantamento",
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.CODIGO_EMPRESA, T.VALOR, S.SALDO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  JOIN (SELECT A.SEQUENCIAL_TITULO_PAGAR,\n"
        "               A.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        "                               WHERE VN.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR), 0)\n"
        "                 - KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(A.SEQUENCIAL_TITULO_PAGAR)\n"
        "                 - KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR) SALDO\n"
        "          FROM KORVA_FIN.TITULO_PAGAR A) S ON S.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
        " WHERE T.ORIGEM = 'A' AND S.SALDO > 0\n"
        "   AND T.CODIGO_FORNECEDOR IN (SELECT G.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR G, KORVA_MAT.FORNECEDOR X\n"
        "                                WHERE X.CGC = :CGC_FORNECEDOR\n"
        "                                  AND (G.CGC = X.CGC OR G.CGC_MATRIZ = X.CGC_MATRIZ OR G.CGC = X.CGC_MATRIZ\n"
        "                                       OR G.CGC_MATRIZ = X.CGC))\n"
        "   AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "        OR T.CODIGO_EMPRESA IN (SELECT FL.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL FL\n"
        "                                 WHERE FL.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "                                    OR FL.CODIGO_EMPRESA IN (SELECT FM.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FM\n"
        "                                                              WHERE FM.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
        "        OR T.CODIGO_EMPRESA IN (SELECT FM.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FM\n"
        "                                 WHERE FM.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
        "   AND T.SEQUENCIAL_TITULO_PAGAR NOT IN (SELECT TA.SEQUENCIAL_TITULO_ADIANTAMENTO FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS TA)");
    CriaConsultasPagamento();
    CriaConsultasPagos();
}

void TF_Pagamento_Titulo_Novo::CriaControles() {
    // Creates the controls and ties each event to a method of the form. The lambdas capture the
    // form itself, which is sound because the controls go with it. Buttons that need a listed
    // title start disabled and are enabled once a search has found rows.
    b_detalhes = &forms::AddToolButton(*this, *ToolBar1, "b_detalhes", "&Detalhes", "Detalhes do título");
    b_detalhes->SetEnabled(false);
    b_detalhes->OnClick = [this](ui::TObject*) { b_detalhesClick(); };
    b_seleciona = &forms::AddToolButton(*this, *ToolBar1, "b_seleciona", "S&eleciona Todos ", "");
    b_seleciona->SetVisible(false);
    B_imprimir_cheques = &forms::AddToolButton(*this, *ToolBar1, "B_imprimir_cheques", "&Imprimir Cheques", "");
    B_imprimir_cheques->SetVisible(false);
    B_imprimir_cheques->SetEnabled(false);

    Pnl_EmpresaLocal = &Controle<ui::TPanel>(*this, this, "Pnl_EmpresaLocal");
    Label4 = &Controle<ui::TLabel>(*this, Pnl_EmpresaLocal, "Label4", "Local");
    DBLookupComboBox1 = &Controle<ui::TDBLookupComboBox>(*this, Pnl_EmpresaLocal, "DBLookupComboBox1");
    Label6 = &Controle<ui::TLabel>(*this, Pnl_EmpresaLocal, "Label6", "Empresa");
    DBLookupComboBox2 = &Controle<ui::TDBLookupComboBox>(*this, Pnl_EmpresaLocal, "DBLookupComboBox2");
    // The two lists differ just in their source: both queries come from Empresas and return the
    // same columns. The sources must exist by now, which is why CriaConsultas runs first.
    for (auto [combo, fonte] :
         {std::pair{DBLookupComboBox1, DS_Local.get()}, std::pair{DBLookupComboBox2, DS_Empresa.get()}}) {
        combo->ListSource = fonte;
        combo->KeyField = "CODIGO_EMPRESA";
        combo->ListField = "RAZAO_SOCIAL";
        combo->SetTabStop(true);
    }
    // The same handler serves closing the list and leaving the control, so a company chosen with
    // the keyboard alone is applied too. It can run twice for one choice and has to give the same
    // result both times.
    DBLookupComboBox1->OnCloseUp = [this](ui::TObject*) { DBLookupComboBox1CloseUp(); };
    DBLookupComboBox1->OnExit = [this](ui::TObject*) { DBLookupComboBox1CloseUp(); };
    DBLookupComboBox2->OnCloseUp = [this](ui::TObject*) { DBLookupComboBox2CloseUp(); };
    DBLookupComboBox2->OnExit = [this](ui::TObject*) { DBLookupComboBox2CloseUp(); };

    Panel3 = &Controle<ui::TPanel>(*this, this, "Panel3");
    Controle<ui::TLabel>(*this, Panel3, "Label8", "&Data Base");
    DateEdit3 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit3");
    Controle<ui::TLabel>(*this, Panel3, "Label1", "Grupo Empenho");
    // Makes a whole-number edit on Panel3. The separator is switched off for the keys and codes,
    // so that 12345 is not shown with a thousands mark.
    auto numero = [this](const char* nome, bool separador) {
        ui::TNumEdit& e = Controle<ui::TNumEdit>(*this, Panel3, nome);
        e.SetDecimals(0);
        e.SetShowSeparator(separador);
        e.SetTabStop(true);
        return &e;
    };
    EdtGrupoEmpenho = numero("EdtGrupoEmpenho", true);
    EdtGrupoEmpenho->OnExit = [this](ui::TObject*) { EdtGrupoEmpenhoExit(); };
    SpdB_GrupoEmpenho = &Controle<ui::TSpeedButton>(*this, Panel3, "SpdB_GrupoEmpenho");
    SpdB_GrupoEmpenho->SetHint("Pesquisar contas");
    SpdB_GrupoEmpenho->OnClick = [this](ui::TObject*) { SpdB_GrupoEmpenhoClick(); };
    Lbl_DescricaoGrupoEmpenho = &Controle<ui::TLabel>(*this, Panel3, "Lbl_DescricaoGrupoEmpenho");
    Controle<ui::TLabel>(*this, Panel3, "Label7", "&Critério");
    ComboBox1 = &Controle<ui::TComboBox>(*this, Panel3, "ComboBox1");
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox1->SetTabStop(true);
    ComboBox1->OnChange = [this](ui::TObject*) { ComboBox1Change(); };
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    InsereTtulos1 = &PopupMenu1->AddItem(*this, "InsereTtulos1", "Insere Títulos", ui::ShortCut(ui::VK_INSERT, 0));
    InsereTtulos1->OnClick = [this](ui::TObject*) { InsereTtulos1Click(); };
    Edit1 = numero("Edit1", false);
    Edit4 = &Controle<ui::TEdit>(*this, Panel3, "Edit4");
    Edit4->SetTabStop(true);
    Edit3 = numero("Edit3", false);
    edtRemessaPagto = numero("edtRemessaPagto", false);
    for (ui::TNumEdit* e : {Edit1, Edit3, edtRemessaPagto}) {
        e->SetHint("Tecle insert para inserir um título");
        e->SetPopupMenu(PopupMenu1);
    }
    // Leaving an entry edit is what looks the value up and starts the search. Each of these
    // handlers returns at once on 0 or an empty text, so passing through an unused edit does
    // nothing.
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    Edit4->OnExit = [this](ui::TObject*) { Edit4Exit(); };
    Edit3->OnExit = [this](ui::TObject*) { Edit3Exit(); };
    edtRemessaPagto->OnExit = [this](ui::TObject*) { edtRemessaPagtoExit(); };
    b_fornecedor = &Controle<ui::TSpeedButton>(*this, Panel3, "b_fornecedor");
    b_fornecedor->OnClick = [this](ui::TObject*) { b_fornecedorClick(); };
    B_RemessaPagto = &Controle<ui::TSpeedButton>(*this, Panel3, "B_RemessaPagto");
    B_RemessaPagto->OnClick = [this](ui::TObject*) { B_RemessaPagtoClick(); };
    Label2 = &Controle<ui::TLabel>(*this, Panel3, "Label2");
    DateEdit1 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit1");
    DateEdit2 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit2");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DateEdit3, DateEdit1, DateEdit2}) c->SetTabStop(true);
    b_executa = &Controle<ui::TSpeedButton>(*this, Panel3, "b_executa");
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    Controle<ui::TLabel>(*this, Panel3, "lblIndice", "Moeda");
    edtIndice = numero("edtIndice", false);
    edtIndice->OnExit = [this](ui::TObject*) { edtIndiceExit(); };
    btnInidce = &Controle<ui::TSpeedButton>(*this, Panel3, "btnInidce");
    btnInidce->OnClick = [this](ui::TObject*) { btnInidceClick(); };
    lblDescricaoIndice = &Controle<ui::TLabel>(*this, Panel3, "lblDescricaoIndice");

    // F3 opens the search of the focused edit
    auto f3 = [](ui::TSpeedButton* b) {
        // The button pointer is captured by value, as the handler runs long after this function
        // has ended. The button must therefore exist when f3 is called, and that is why each
        // assignment comes after the creation of its button. Going through Click keeps the key and
        // the mouse on the same path.
        return [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114) b->Click();
        };
    };
    Edit3->OnKeyDown = f3(b_fornecedor);
    edtRemessaPagto->OnKeyDown = f3(B_RemessaPagto);
    EdtGrupoEmpenho->OnKeyDown = f3(SpdB_GrupoEmpenho);
    edtIndice->OnKeyDown = f3(btnInidce);

    PageControl1 = &Controle<ui::TPageControl>(*this, this, "PageControl1");
    TabSheet1 = &ui::CreateTabSheet(*this, "TabSheet1", *PageControl1, "Títulos Vencidos");
    TabSheet2 = &ui::CreateTabSheet(*this, "TabSheet2", *PageControl1, "Títulos Pagos");
    TabS_BaixasEstornadas = &ui::CreateTabSheet(*this, "TabS_BaixasEstornadas", *PageControl1, "Baixas Estornadas");
    PageControl1->OnChange = [this](ui::TObject*) { PageControl1Change(); };
    Controle<ui::TLabel>(*this, TabSheet1, "Label3", "Tipo Baixa");
    Edit2 = &Controle<ui::TEdit>(*this, TabSheet1, "Edit2");
    Edit2->SetTabStop(true);
    Edit2->OnExit = [this](ui::TObject* s) { Edit2Exit(s); };
    b_banco = &Controle<ui::TSpeedButton>(*this, TabSheet1, "b_banco");
    b_banco->OnClick = [this](ui::TObject*) { b_bancoClick(); };
    Edit2->OnKeyDown = f3(b_banco);
    Label5 = &Controle<ui::TLabel>(*this, TabSheet1, "Label5", "-");
    SpeedButton3 = &Controle<ui::TSpeedButton>(*this, TabSheet1, "SpeedButton3", "&Baixar");
    SpeedButton3->SetEnabled(false);
    SpeedButton3->OnClick = [this](ui::TObject* s) { SpeedButton3Click(s); };

    cxGridTitulosAbertos = &Controle<ui::TcxGrid>(*this, TabSheet1, "cxGridTitulosAbertos");
    cxGridTitulosAbertosDBTV = &Controle<ui::TcxGridDBTableView>(*this, cxGridTitulosAbertos, "cxGridTitulosAbertosDBTV");
    cxGridTitulosAbertos->Levels().Add(*cxGridTitulosAbertosDBTV);
    ui::TcxGridDBTableView& g = *cxGridTitulosAbertosDBTV;
    g.SetDataSource(DS_Titulo_Aberto.get());
    g.SetTabStop(true);
    // The one column the user can change. The texts "1" and "0" correspond to the numbers that
    // MarcaTitulos writes into SELECIONADO, so marks made by hand and by the buttons read the
    // same.
    cxGridTitulosAbertosDBTVSELECIONADO = &g.AddColumn("SELECIONADO", " ", 20);
    cxGridTitulosAbertosDBTVSELECIONADO->Kind = ui::TColumnKind::ckCheck;
    cxGridTitulosAbertosDBTVSELECIONADO->ValueChecked = "1";
    cxGridTitulosAbertosDBTVSELECIONADO->ValueUnchecked = "0";
    // a mark is posted at once into the list's cache
    cxGridTitulosAbertosDBTVSELECIONADO->Properties.OnEditValueChanged = [this](ui::TObject*) {
        // Post is valid just while the dataset is in edit state, hence the test. Posting at once
        // means that code walking the list finds the mark without the user having to leave the row
        // first.
        if (Q_Titulo_Aberto->State() == db::TDataSetState::dsEdit) Q_Titulo_Aberto->Post();
    };
    const std::pair<const char*, const char*> colunas[] = {
        {"DESCRICAO_ORIGEM", "Origem"}, {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"},
        {"CODIGO_ESPECIE", "Espécie"}, {"NUMERO_TITULO", "Título"}, {"DESCRICAO", "Favorecido"},
        {"DATA_VENCIMENTO", "Vencimento"}, {"CIFRA", "Moeda"}, {"VALOR", "Valor"}, {"VALOR_ABERTO", "Valor Aberto"},
        {"COTACAO_DIA", "Cotação (Data Base)"}, {"NUMERO_ORDEM_VENDA", "No. Ordem Venda"},
        {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico"},
        {"NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente"}};
    // Read-only columns make sure that an edit of a row can be nothing but its mark, as the list
    // has no statements to store anything else.
    for (auto [campo, titulo] : colunas) g.AddColumn(campo, titulo).ReadOnly = true;
    // Goes through the button so that a double click obeys its enabled state; with no title listed
    // it does nothing.
    g.OnDblClick = [this](ui::TObject*) {
        if (b_detalhes->Enabled()) b_detalhes->Click();
    };

    Panel7 = &Controle<ui::TPanel>(*this, TabSheet1, "Panel7");
    SpB_MarcarTodos = &Controle<ui::TSpeedButton>(*this, Panel7, "SpB_MarcarTodos");
    SpB_MarcarTodos->SetHint("Selecionar Todos");
    SpB_MarcarTodos->OnClick = [this](ui::TObject*) { SpB_MarcarTodosClick(); };
    SpB_DesmarcarTodos = &Controle<ui::TSpeedButton>(*this, Panel7, "SpB_DesmarcarTodos");
    SpB_DesmarcarTodos->SetHint("Desmarcar Todos");
    SpB_DesmarcarTodos->OnClick = [this](ui::TObject*) { SpB_DesmarcarTodosClick(); };
    SpB_InverteSelecao = &Controle<ui::TSpeedButton>(*this, Panel7, "SpB_InverteSelecao");
    SpB_InverteSelecao->SetHint("Inverter Seleção");
    SpB_InverteSelecao->OnClick = [this](ui::TObject*) { SpB_InverteSelecaoClick(); };
    LbNacional = &Controle<ui::TLabel>(*this, Panel7, "LbNacional", "Valor Total");
    DBText1 = &Controle<ui::TLabel>(*this, Panel7, "DBText1");
    LbEstrangeira1 = &Controle<ui::TLabel>(*this, Panel7, "LbEstrangeira1", "Valor Total");
    DBText2 = &Controle<ui::TLabel>(*this, Panel7, "DBText2");

    CriaControlesPagos();

    OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) { FormKeyDown(k); };
    OnClose = [this](ui::TObject*, ui::TCloseAction&) { FormClose(); };
}

std::string TF_Pagamento_Titulo_Novo::TextoTitulo() const {
    // Gives the list text narrowed to one title, with the same columns as a row of the list. It
    // starts from the copy kept by FormCreate, so it does not depend on the blocks of the last
    // search, but it is empty until FormCreate has run. The search blocks go off first, because an
    // active supplier or due-date block could hide the very title asked for.
    return AlternaBlocosTexto(AlternaBlocosTexto(sql_anterior_titulo, kBlocos, false), {"TITULO"}, true);
}

void TF_Pagamento_Titulo_Novo::AbreTitulo(db::TQuery& q, double sequencialTitulo) {
    // Opens a query made from TextoTitulo for one title, with the company, base date and currency
    // now chosen on the screen. The conditions of the list still apply, so the result is empty
    // when the title no longer meets them.
    q.Close();
    // Parameters that this method does not set, such as those returned as P_FORNECEDOR or
    // P_INICIAL, are still named in the SELECT. Clearing them all first sends them as null instead
    // of leaving values from an earlier opening.
    for (int i = 0; i < q.ParamCount(); ++i) q.Params().Items(i).SetValue(rtl::Variant::Null());
    // Skips names that the text does not have, so that the same bindings serve different texts.
    auto liga = [&q](const char* n, const rtl::Variant& v) {
        if (db::TParam* p = q.Params().FindParam(n)) p->SetValue(v);
    };
    liga("EMPRESA", rtl::Variant(EmpresaEscolhida()));
    liga("LOCAL", rtl::Variant(LocalEscolhido()));
    // With 0 here the local company chosen on the form always has to match, whereas the list binds
    // V_UtilizaEmpresaLocalConformeContaCorrente and may skip that test.
    liga("UTILIZA_EMPRESA_LOCAL_CC", rtl::Variant(0));
    liga("DATA_BASE", rtl::Variant::FromDate(rtl::DateOf(DateEdit3->Date())));
    liga("CODIGO_INDICE", rtl::Variant(edtIndice->Value()));
    liga("USUARIO", rtl::Variant(rtl::UpperCase(rtl::Trim(UsuarioBanco()))));
    // 0 stands for no particular batch: the release condition then accepts any approved one of the
    // base date.
    liga("SEQUENCIAL_PAGAMENTO", rtl::Variant(0));
    liga("SEQUENCIAL_TITULO_PAGAR", rtl::Variant(sequencialTitulo));
    q.Open();
}

int TF_Pagamento_Titulo_Novo::EmpresaEscolhida() const {
    // Read from the current row of the query, not from the key shown in the combo box. Code that
    // sets the key must therefore also call Locate, or the searches would go on using the former
    // company. The result 0 means all companies, and it also stands for a query that is closed or
    // empty.
    return Q_Empresa->Active() && !Q_Empresa->IsEmpty() ? Q_Empresa->FieldByName("CODIGO_EMPRESA").AsInteger() : 0;
}

int TF_Pagamento_Titulo_Novo::LocalEscolhido() const {
    // Follows the current row in the same way as EmpresaEscolhida, but 0 is no wildcard here: the
    // searches compare it directly with CODIGO_EMPRESA_LOCAL.
    return Q_Local->Active() && !Q_Local->IsEmpty() ? Q_Local->FieldByName("CODIGO_EMPRESA").AsInteger() : 0;
}

// ---------------------------------------------------------------- creation, show

void TF_Pagamento_Titulo_Novo::FormCreate(ui::TObject* Sender) {
    TF_Single_Form::FormCreate(Sender);
    PageControl1->SetActivePage(TabSheet1);
    const rtl::Variant atual = EmpresaAtual();
    // The lookup carries the condition UTILIZA_EMPRESA_LOCAL_CC = 1, so it finds something just
    // when the setting is on. Null gives 0 and anything else 1. It is read before the company
    // lists are filled, because it decides which company the second list starts with.
    V_UtilizaEmpresaLocalConformeContaCorrente =
        BuscaValorCampo("KORVA_FIN.PARAMETROS", "UTILIZA_EMPRESA_LOCAL_CC", "CODIGO_EMPRESA",
                        "UTILIZA_EMPRESA_LOCAL_CC = 1", atual)
                .IsNull()
            ? 0
            : 1;
    Q_Local->Close();
    Q_Local->Open();
    // The key shown in the combo box is then read back from the query, so the list and the current
    // row agree even if the user's company is not among the permitted ones.
    Q_Local->Locate("CODIGO_EMPRESA", atual);
    DBLookupComboBox1->SetKeyValue(rtl::Variant(LocalEscolhido()));
    Q_Empresa->Close();
    Q_Empresa->Open();
    // When the local company follows the current account, the search starts with the user's own
    // company; otherwise it starts with 0, all companies.
    const rtl::Variant escolhida = V_UtilizaEmpresaLocalConformeContaCorrente == 1 ? atual : rtl::Variant(0);
    DBLookupComboBox2->SetKeyValue(escolhida);
    Q_Empresa->Locate("CODIGO_EMPRESA", escolhida);
    empresa = LocalEscolhido();
    // The texts are kept before any opening switches their blocks. TextoTitulo builds on the first
    // of them.
    sql_anterior_titulo = Q_Titulo_Aberto->SQL().Text();
    sql_anterior_auxiliar = Q_Auxiliar->SQL().Text();
    sql_anterior = Q_Pagamento_Titulo->SQL().Text();
    v_sql_anterior_titulo = sql_anterior;
    DateEdit3->SetDate(rtl::Date());
    // With this setting the local company is not chosen by hand: its list is hidden, the panel
    // shrinks and DBLookupComboBox2CloseUp sets the local company from the one chosen there.
    const bool porConta = V_UtilizaEmpresaLocalConformeContaCorrente == 1;
    Label4->SetVisible(!porConta);
    DBLookupComboBox1->SetVisible(!porConta);
    Pnl_EmpresaLocal->SetHeight(porConta ? 15 : 38);
}

void TF_Pagamento_Titulo_Novo::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    // InicializaDados switches this block on again for a title that is handed over, so it has to
    // be called after the form is shown, or its choice would be undone here.
    AlternaBlocosSQL(*Q_Cheque, {"CHAVE"}, false);
    // List 1 holds the keys that the CHAVE block of the searches reads. Keys from an earlier use
    // would otherwise appear along with the first title entered.
    LimpaClausulaIn(1);
    vParametrizacaoImpressoraCheque = BuscaImpressoraCheque(NomeEstacao());
    Q_ExcluiMoeda->ExecSQL();
    b_executa->SetVisible(false);
    DateEdit1->SetVisible(false);
    DateEdit2->SetVisible(false);
    // Has to come before the index is set: it fills the list anew and puts back the former
    // position, which on a first showing is not yet a criterion.
    preencheFiltroCriterio();
    ComboBox1->SetItemIndex(0);
    // Called directly so that edits, buttons and the key list match criterion 0 from the start.
    ComboBox1Change();
    Edit1->SetVisible(true);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Label2, Edit3, Edit4, b_fornecedor}) c->SetVisible(false);
    b_detalhes->SetEnabled(false);
    Lbl_DescricaoGrupoEmpenho->SetCaption("<Todos>");
    FormAtual = Name();
    const rtl::Variant cancelar = BuscaValorCampo("KORVA_RH.FUNCIONARIO", "CANCELAR_LIQUIDACAO", "USERNAME", "",
                                                  rtl::Variant(rtl::Trim(UsuarioBanco())));
    // A user without a row in FUNCIONARIO, or with no value there, gets 0.
    permite_cancelar = Inteiro(cancelar);
    if (ComboBox1->CanFocus()) ComboBox1->SetFocus();
    // the currencies' symbols on the total lines
    db::TQuery cifras("Q_Cifras");
    cifras.SetDatabaseName("Data_Base");
    cifras.SQL().SetText(
        "SELECT N.CIFRA CIFRA_NACIONAL, E.CIFRA CIFRA_ESTRANGEIRA1 FROM KORVA.CONFIG_KORVA C\n"
        "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = C.MOEDA_NACIONAL\n"
        "  LEFT JOIN KORVA_FIN.INDICE E ON E.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1");
    cifras.Open();
    // Kept apart because an empty result has no fields worth reading; the test of the foreign
    // symbol below depends on it too.
    const bool linha = !cifras.IsEmpty();
    if (linha) {
        cifra_nacional = cifras.FieldByName("CIFRA_NACIONAL").AsString();
        cifra_estrangeira1 = cifras.FieldByName("CIFRA_ESTRANGEIRA1").AsString();
        LbNacional->SetCaption(LbNacional->Caption() + " (" + cifra_nacional + ") ");
    }
    // The second total line appears only when the first foreign currency has a symbol. The panel
    // then has height 41 for two lines instead of 25 for one.
    const bool estrangeira = linha && !cifras.FieldByName("CIFRA_ESTRANGEIRA1").IsNull();
    if (estrangeira) LbEstrangeira1->SetCaption(LbEstrangeira1->Caption() + " (" + cifra_estrangeira1 + ") ");
    LbEstrangeira1->SetVisible(estrangeira);
    DBText2->SetVisible(estrangeira);
    Panel7->SetHeight(estrangeira ? 41 : 25);
}

void TF_Pagamento_Titulo_Novo::FormClose() {
    // The settlement currencies serve this screen alone and are dropped when it closes, so the
    // next use does not start from them.
    Q_ExcluiMoeda->ExecSQL();
}

void TF_Pagamento_Titulo_Novo::FormKeyDown(ui::Word& Key) {
    if (Key == 120) b_executa->Click();  // F9
}

void TF_Pagamento_Titulo_Novo::preencheFiltroCriterio() {
    // Runs again whenever the local company changes, because the settings belong to that company.
    // It leaves the query open, and b_executaClick, TextoAchaTitulo and JuntaTitulos read its
    // fields on that understanding.
    Q_ParametrosFinanceiro->Close();
    Q_ParametrosFinanceiro->ParamByName("CODIGO_EMPRESA").SetAsInteger(LocalEscolhido());
    Q_ParametrosFinanceiro->Open();
    // Clearing the items loses the position, so it is kept here and put back once the list is
    // filled.
    const int indice = ComboBox1->ItemIndex();
    ComboBox1->Items().Clear();
    for (const char* c : kCriterios) ComboBox1->Items().Add(c);
    ComboBox1->SetItemIndex(indice);
}

// ------------------------------------------------------------------ criteria

void TF_Pagamento_Titulo_Novo::MostraCriterio() {
    // Works out from the criterion which entry controls belong on the screen. Edit3 serves both
    // supplier and withholding code, and Edit4 serves all the text criteria. Criterion 8, for
    // instance, shows Edit4 alone, and with nothing chosen (-1) every entry is hidden.
    const int c = Criterio();
    const bool codigo = c == cFornecedor || c == cRetencao;
    const bool texto = c == cNumeroTitulo || c == cCodigoBarras || c >= cOrdemVenda;
    Edit1->SetVisible(c == cChave);
    Edit4->SetVisible(texto);
    Edit3->SetVisible(codigo);
    b_fornecedor->SetVisible(codigo);
    Label2->SetVisible(codigo || c == cRemessa);
    DateEdit1->SetVisible(c == cPeriodo);
    DateEdit2->SetVisible(c == cPeriodo);
    edtRemessaPagto->SetVisible(c == cRemessa);
    B_RemessaPagto->SetVisible(c == cRemessa);
    // The key and text criteria have no button because they search when the edit is left.
    b_executa->SetVisible(codigo || c == cPeriodo || c == cRemessa);
    // The entries are emptied at each change so that the exit handler of an edit from the former
    // criterion finds nothing to search for.
    Edit1->SetValue(0);
    Edit4->SetText("");
    Edit3->SetValue(0);
    edtRemessaPagto->SetValue(0);
    Label2->SetCaption("");
    // A period starts as today to today, which is already a valid search of one day.
    if (c == cPeriodo) {
        DateEdit1->SetDate(rtl::Date());
        DateEdit2->SetDate(rtl::Date());
    }
}

void TF_Pagamento_Titulo_Novo::ComboBox1Change() {
    // The keys gathered under the former criterion go first and the list is closed, so that the
    // next entry starts a new selection rather than adding to the old one.
    LimpaClausulaIn(1);
    Q_Titulo_Aberto->Close();
    b_detalhes->SetEnabled(false);
    MostraCriterio();
}

void TF_Pagamento_Titulo_Novo::Q_Titulo_AbertoBeforeOpen(db::TDataSet&) {
    // Prepares both queries in one pass, so the list and the selection used for the settlement
    // currencies stand for the same search. The steps follow an order: all blocks off, those
    // needed on, then the parameters.
    for (db::TQuery* q : {Q_Titulo_Aberto.get(), Q_Auxiliar.get()}) {
        AlternaBlocosSQL(*q, kBlocos, false);
        const int c = Criterio();
        std::string bloco;
        // Exactly one block narrows the search by its criterion, and a box with nothing chosen
        // falls back on the due date. The payment batch has no block: its number takes effect
        // through :SEQUENCIAL_PAGAMENTO in kLiberacaoRemessa. The criteria that are left, the key
        // and the text entries, all read the titles gathered in key list 1.
        if (c == cFornecedor) bloco = "FORNECEDOR";
        else if (c == cPeriodo || c < 0) bloco = "VENCIMENTO";
        else if (c == cRetencao) bloco = "RETENCAO";
        else if (c != cRemessa) bloco = "CHAVE";
        if (!bloco.empty()) AlternaBlocosSQL(*q, {bloco}, true);
        // The group filter comes on top of the criterion and does not replace it; 0 means all
        // groups.
        if (EdtGrupoEmpenho->Value() > 0) AlternaBlocosSQL(*q, {"GRUPOEMPENHO"}, true);
        LigaParametros(*q, q == Q_Titulo_Aberto.get());
    }
}

// Binds the values of the last search path on a query (a parameter the
// path does not bind keeps its value, as the path table has it).
void TF_Pagamento_Titulo_Novo::LigaParametros(db::TQuery& q, bool lista) {
    // A name the query does not have is skipped, since the list has parameters such as CHAVE and
    // VENCIMENTO that the auxiliary text lacks.
    auto liga = [&q](const char* nome, const rtl::Variant& v) {
        if (db::TParam* p = q.Params().FindParam(nome)) p->SetValue(v);
    };
    liga("EMPRESA", rtl::Variant(EmpresaEscolhida()));
    liga("LOCAL", rtl::Variant(LocalEscolhido()));
    liga("DATA_BASE", rtl::Variant::FromDate(rtl::DateOf(DateEdit3->Date())));
    liga("INICIAL", rtl::Variant::FromDate(rtl::DateOf(DateEdit1->Date())));
    liga("FINAL", rtl::Variant::FromDate(rtl::DateOf(DateEdit2->Date())));
    liga("UTILIZA_EMPRESA_LOCAL_CC", rtl::Variant(V_UtilizaEmpresaLocalConformeContaCorrente));
    liga("CODIGO_GRUPO_EMPENHO", rtl::Variant(EdtGrupoEmpenho->Value()));
    // The auxiliary selection has no currency or user condition, so these two are bound for the
    // list alone.
    if (lista) {
        liga("CODIGO_INDICE", rtl::Variant(edtIndice->Value()));
        liga("USUARIO", rtl::Variant(rtl::UpperCase(rtl::Trim(UsuarioBanco()))));
    }
    // a parameter no search bound yet reaches the database as null
    for (int i = 0; i < q.ParamCount(); ++i)
        if (!q.Params().Items(i).Bound()) q.Params().Items(i).SetValue(rtl::Variant::Null());
    // Depends on ultimo_, not on the criterion shown, so a search run again by Reativa_Sql is
    // bound as it was before. CHAVE and VENCIMENTO, "S" or "N", do not filter anything: the list
    // returns them as P_CHAVE and P_VENCIMENTO to tell how it was searched.
    switch (ultimo_) {
        case Caminho::Entrada:
            liga("FORNECEDOR", rtl::Variant(0));
            liga("CHAVE", rtl::Variant("S"));
            liga("VENCIMENTO", rtl::Variant("N"));
            liga("SEQUENCIAL_PAGAMENTO", rtl::Variant(0));
            break;
        case Caminho::Fornecedor:
        case Caminho::Retencao:
        case Caminho::Periodo:
            liga("FORNECEDOR", rtl::Variant(ultimo_ == Caminho::Fornecedor ? Edit3->Value() : 0.0));
            liga("CHAVE", rtl::Variant("N"));
            liga("VENCIMENTO", rtl::Variant(ultimo_ == Caminho::Periodo ? "S" : "N"));
            liga("SEQUENCIAL_PAGAMENTO", rtl::Variant(0));
            // Sent as text without leading zeros, as the block strips them from the stored code. A
            // stored "0561" becomes "561" and is found by the value 561, while a code made of
            // zeros alone becomes null in LTRIM and is turned back into "0".
            liga("codigoRetencao", rtl::Variant(ultimo_ == Caminho::Retencao ? rtl::FormatFloat("0", Edit3->Value())
                                                                              : std::string("0")));
            break;
        case Caminho::Remessa:
            liga("CHAVE", rtl::Variant("N"));
            liga("VENCIMENTO", rtl::Variant("N"));
            liga("SEQUENCIAL_PAGAMENTO", rtl::Variant(edtRemessaPagto->Value()));
            liga("codigoRetencao", rtl::Variant("0"));
            break;
    }
}

void TF_Pagamento_Titulo_Novo::AbreAuxiliar(bool verificaEspecie) {
    // Prepares the selection, stores the settlement currency of each of its titles and then, if
    // asked, checks the species. It is closed first because its text and parameters are about to
    // change.
    Q_Auxiliar->Close();
    // Its rows are walked only for the species check; otherwise its blocks
    // and parameters, as its opening sets them, serve the block below alone
    // (reading 100,000 titles once more only for that took 0.4 s).
    if (verificaEspecie) Q_Auxiliar->Open();
    else Q_Titulo_AbertoBeforeOpen(*Q_Auxiliar);
    // Every title of the selection gets its own currency as its settlement
    // currency, all in one block: a block and a commit per title made a
    // search of thousands of titles take seconds.
    const std::string auxiliar = Q_Auxiliar->SQL().Text();
    // The block first deletes the rows of the selection that hold a currency other than the
    // title's own, then inserts the titles without a row. Say titles 10 and 11 are selected, both
    // of currency 1: if 10 is stored with 2 it is deleted and inserted again with 1, and if 11 is
    // stored with 1 it stays. A row of a title outside the selection is not touched. The auxiliary
    // text is used as a subselect and so must remain a single SELECT.
    db::TQuery grava("Q_GravaMoedas");
    grava.SetDatabaseName("Data_Base");
    // A row that already holds its title's own currency stays, so a search
    // repeated over the same titles writes nothing; only a row of another
    // currency is looked for in the selection (no pass over it when none is).
    grava.SQL().SetText("BEGIN\n"
                        "  DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO M\n"
                        "   WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_PAGAR T\n"
                        "                      WHERE T.SEQUENCIAL_TITULO_PAGAR = M.CHAVE\n"
                        "                        AND (T.CODIGO_INDICE = M.MOEDA\n"
                        "                             OR (T.CODIGO_INDICE IS NULL AND M.MOEDA IS NULL)))\n"
                        "     AND EXISTS (SELECT 1 FROM (" + auxiliar + ") S\n"
                        "                  WHERE S.SEQUENCIAL_TITULO_PAGAR = M.CHAVE);\n"
                        "  INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA)\n"
                        "    SELECT S.SEQUENCIAL_TITULO_PAGAR, S.CODIGO_INDICE FROM (" + auxiliar + ") S\n"
                        "     WHERE S.SEQUENCIAL_TITULO_PAGAR NOT IN\n"
                        "           (SELECT M.CHAVE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO M WHERE M.CHAVE IS NOT NULL);\n"
                        "  COMMIT;\n"
                        "END;");
    // The parameters are those of the auxiliary text inside the block, so their values are copied
    // by name. One with no counterpart is sent as null.
    for (int i = 0; i < grava.ParamCount(); ++i) {
        db::TParam& p = grava.Params().Items(i);
        const db::TParam* de = Q_Auxiliar->Params().FindParam(p.Name());
        p.SetValue(de ? de->Value() : rtl::Variant::Null());
    }
    grava.ExecSQL();
    // The check comes after the currencies have been stored and committed. A title of a species
    // not granted to the user stops the search through Aviso, so the list is not opened again, but
    // the currencies stay.
    if (verificaEspecie)
        for (Q_Auxiliar->First(); !Q_Auxiliar->Eof(); Q_Auxiliar->Next())
            VerificaEspecieUsuario(UsuarioBanco(), Q_Auxiliar->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
}

void TF_Pagamento_Titulo_Novo::Pesquisa(Caminho caminho, bool verificaEspecie) {
    // ultimo_ is set first because the opening of either query binds its parameters by it. The
    // auxiliary step precedes the list, so each title already has its settlement currency when the
    // rows appear and can be paid.
    ultimo_ = caminho;
    AbreAuxiliar(verificaEspecie);
    // An open query would keep its rows on Open, so it is closed to make the new search run.
    Q_Titulo_Aberto->Close();
    Q_Titulo_Aberto->Open();
    SpeedButton3->SetEnabled(!Q_Titulo_Aberto->IsEmpty());
}

void TF_Pagamento_Titulo_Novo::Q_Titulo_AbertoAfterOpen(db::TDataSet& d) {
    // FindField allows for a column that is missing from the result, so the formatting does not
    // depend on the exact list of columns.
    for (const char* c : {"VALOR", "VALOR_PAGO", "VALOR_TOTAL_ABERTO_NAC", "VALOR_TOTAL_ABERTO_EST1"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    if (db::TField* f = d.FindField("VALOR_ABERTO")) f->SetDisplayFormat("##,###,##0.00");
    // An empty result has no row to read from, so the currencies go back to 0 and the symbols and
    // totals to an empty text instead of keeping those of the last search.
    const bool vazio = d.IsEmpty();
    moeda_nacional = vazio ? 0 : d.FieldByName("MOEDA_NACIONAL").AsInteger();
    moeda_estrangeira1 = vazio ? 0 : d.FieldByName("MOEDA_ESTRANGEIRA1").AsInteger();
    cifra_nacional = vazio ? "" : d.FieldByName("CIFRA_NACIONAL").AsString();
    cifra_estrangeira1 = vazio ? "" : d.FieldByName("CIFRA_ESTRANG1").AsString();
    // The totals are the same on each row of the list, so reading them from the row current after
    // opening is enough.
    DBText1->SetCaption(vazio ? "" : rtl::FormatFloat(",0.00", d.FieldByName("VALOR_TOTAL_ABERTO_NAC").AsFloat()));
    DBText2->SetCaption(vazio ? "" : rtl::FormatFloat(",0.00", d.FieldByName("VALOR_TOTAL_ABERTO_EST1").AsFloat()));
}

void TF_Pagamento_Titulo_Novo::AtualizaDetalhes() {
    // Also asks for the open-titles tab, because the details button acts on the current row of
    // that list and would mean nothing on the other tabs.
    b_detalhes->SetEnabled(PageControl1->ActivePage() == TabSheet1 && Q_Titulo_Aberto->Active() &&
                           !Q_Titulo_Aberto->IsEmpty());
}

void TF_Pagamento_Titulo_Novo::AtualizaBotoes() {
    // Used after an entry by key or text. It sets the details and settlement buttons by the rows
    // alone, without looking at the active tab.
    const bool linhas = Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty();
    b_detalhes->SetEnabled(linhas);
    SpeedButton3->SetEnabled(linhas);
}

void TF_Pagamento_Titulo_Novo::b_executaClick() {
    // Moving the focus makes the edit being left finish its entry, so the search works with the
    // value just typed.
    if (edtIndice->CanFocus()) edtIndice->SetFocus();
    switch (Criterio()) {
        case cPeriodo:
            // Equal dates are accepted as a search of one day. When they are reversed the first
            // date is emptied and Abort ends the method, so neither the list nor the buttons
            // change.
            if (DateEdit2->Date() < DateEdit1->Date()) {
                ui::MessageDlg("Data Inicial não pode ser maior que Data Final !", ui::TMsgDlgType::mtError, ui::mbOK);
                DateEdit1->SetText("");
                if (DateEdit1->CanFocus()) DateEdit1->SetFocus();
                rtl::Abort();
            }
            Pesquisa(Caminho::Periodo);
            break;
        case cFornecedor: Pesquisa(Caminho::Fornecedor); break;
        case cRetencao: Pesquisa(Caminho::Retencao); break;
        case cRemessa:
            // Without the release process the condition in kLiberacaoRemessa lets every title
            // through and the batch number has no effect. As no block is active for this
            // criterion, the search would bring all open titles, so it is refused.
            if (Q_ParametrosFinanceiro->FieldByName("UTILIZA_LIBERACAO_PAGAMENTO").AsInteger() != 1) {
                ui::MessageDlg("Não Está Parametrizado que Utiliza Processo de Liberação de Pagamento. Por Favor Verifique!",
                               ui::TMsgDlgType::mtError, ui::mbOK);
                if (ComboBox1->CanFocus()) ComboBox1->SetFocus();
                rtl::Abort();
            }
            Pesquisa(Caminho::Remessa);
            break;
        // The key and text criteria do not search here; F9 can still reach this method under them
        // and then just refreshes the details button.
        default: break;
    }
    AtualizaDetalhes();
}

// The title-finding statement of the key and text entries.
std::string TF_Pagamento_Titulo_Novo::TextoAchaTitulo(const std::string& condicao, bool ordemVenda) const {
    // Company and local company enter the text just when they narrow the search, so the parameters
    // differ from case to case and JuntaTitulos looks for them before binding.
    std::string s = "SELECT /*PRG# 3739*/ T.SEQUENCIAL_TITULO_PAGAR, T.ORIGEM, T.DATA_APROVACAO_PAGTO\n"
                    "  FROM KORVA_FIN.TITULO_PAGAR T\n";
    // The sales-order join is added on request because the other entries do not need it. It is a
    // LEFT JOIN, but a condition on an OV column drops the titles without an order.
    if (ordemVenda) s += "  LEFT JOIN (" + RamosOrdemVenda(false) + ") OV ON OV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n";
    // Looser than the list: approval, permitted companies and species are not tested here. A title
    // can therefore be found and added to the keys and still not appear, because the list applies
    // those conditions itself.
    s += " WHERE T.DATA_BAIXA IS NULL\n";
    if (EmpresaEscolhida() != 0) s += "   AND T.CODIGO_EMPRESA = :EMPRESA\n";
    if (V_UtilizaEmpresaLocalConformeContaCorrente == 0) s += "   AND T.CODIGO_EMPRESA_LOCAL = :LOCAL\n";
    s += condicao + "\n";
    // Under the release process a title counts as found just when it is in an approved batch of
    // type C dated on the base date, the same batches that the list accepts.
    if (Q_ParametrosFinanceiro->FieldByName("UTILIZA_LIBERACAO_PAGAMENTO").AsInteger() == 1)
        s += "   AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IL\n"
             "                 JOIN KORVA_FIN.PAGAMENTO_ELETRONICO PLB ON PLB.SEQUENCIAL_PAGAMENTO = IL.SEQUENCIAL_PAGAMENTO\n"
             "                WHERE IL.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
             "                  AND TRUNC(PLB.DATA_PAGAMENTO) = TRUNC(:DATA_BASE) AND PLB.TIPO = 'C' AND PLB.SITUACAO = 'A')\n";
    return s;
}

// Checks the titles found by an entry and adds them to key list 1; then the search runs.
void TF_Pagamento_Titulo_Novo::JuntaTitulos(db::TQuery& achados, ui::TWinControl& caixa, bool textoComDoisBrancos) {
    for (const char* p : {"EMPRESA", "LOCAL"})
        if (db::TParam* x = achados.Params().FindParam(p))
            x->SetValue(rtl::Variant(std::string(p) == "EMPRESA" ? EmpresaEscolhida() : LocalEscolhido()));
    if (db::TParam* x = achados.Params().FindParam("DATA_BASE"))
        x->SetValue(rtl::Variant::FromDate(rtl::DateOf(DateEdit3->Date())));
    achados.Open();
    // The message depends on whether the company works with payment release. The focus returns to
    // the edit with the entry still in it, and Abort keeps the caller from searching or clearing
    // it, so the user can correct the value.
    if (achados.IsEmpty()) {
        const bool liberacao = Q_ParametrosFinanceiro->FieldByName("UTILIZA_LIBERACAO_PAGAMENTO").AsInteger() == 1;
        std::string texto = "Título pagar inexistente nesta empresa !\r";
        texto += !liberacao ? " Já liquidado, ou já enviado para pagamento eletrônico!"
                 : textoComDoisBrancos ? " Já liquidado, ou não autorizado para  pagamento!"
                                       : " Já liquidado, ou não autorizado para pagamento!";
        ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
        if (caixa.CanFocus()) caixa.SetFocus();
        rtl::Abort();
    }
    achados.First();
    // The acceptance rule is tested before any key is stored, so a refusal leaves the key list and
    // the titles already shown as they were.
    const std::string origem = achados.FieldByName("ORIGEM").AsString();
    if (Inteiro(ValorConfiguracao("obrigatorio_aceite_pagamento")) == 1 && origem != "T" && origem != "A" &&
        origem != "D" && origem != "C" && achados.FieldByName("DATA_APROVACAO_PAGTO").IsNull())
        Aviso("Este título deve passar pelo processo de aceite !", ui::TMsgDlgType::mtError);
    // Keys are added to those already there. Entering three titles one after the other therefore
    // ends with all three in the list, until ComboBox1Change or a new showing of the form empties
    // it.
    for (; !achados.Eof(); achados.Next()) InsereClausulaIn(1, rtl::Variant(achados.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()));
}

void TF_Pagamento_Titulo_Novo::Edit1Exit() {
    // 0 means that nothing was typed. The handler sets the edit back to 0 after a search, so
    // leaving it again does not repeat the entry.
    if (Edit1->Value() == 0) return;
    // preencheFiltroCriterio normally leaves the settings open; this covers an entry made while
    // they are closed, since the text below reads one of them.
    if (!Q_ParametrosFinanceiro->Active()) {
        Q_ParametrosFinanceiro->ParamByName("CODIGO_EMPRESA").SetAsInteger(EmpresaEscolhida());
        Q_ParametrosFinanceiro->Open();
    }
    db::TQuery achados("Q_AchaTitulo");
    achados.SetDatabaseName("Data_Base");
    achados.SQL().SetText(TextoAchaTitulo("   AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE_TITULO", false));
    achados.ParamByName("CHAVE_TITULO").SetAsFloat(Edit1->Value());
    JuntaTitulos(achados, *Edit1, false);
    // The species of each title is checked one by one just when the settlement comes from the
    // closing of a trip. In other cases the list silently leaves out the species not granted to
    // the user.
    Pesquisa(Caminho::Entrada, FBaixarPeloFechamentoViagem == 1);
    AtualizaBotoes();
    // Reached just when the entry was accepted, as a refusal leaves the method earlier. The edit
    // is emptied and keeps the focus, ready for the next key.
    Edit1->SetValue(0);
    Edit1->SetText("");
    if (Edit1->CanFocus()) Edit1->SetFocus();
}

void TF_Pagamento_Titulo_Novo::InsereTtulos1Click() {
    // The Insert key does what leaving the edit does. The menu also hangs on Edit3 and
    // edtRemessaPagto, but under their criteria Edit1 holds 0, so nothing is inserted.
    Edit1Exit();
    if (Edit1->CanFocus()) Edit1->SetFocus();
}

void TF_Pagamento_Titulo_Novo::Edit4Exit() {
    const std::string texto = rtl::Trim(Edit4->Text());
    if (texto.empty()) return;
    if (!Q_ParametrosFinanceiro->Active()) {
        Q_ParametrosFinanceiro->ParamByName("CODIGO_EMPRESA").SetAsInteger(EmpresaEscolhida());
        Q_ParametrosFinanceiro->Open();
    }
    std::string condicao;
    // Every condition uses the same parameter name, so one binding below serves them all. Any
    // other criterion ends the method, since Edit4 is not its entry.
    switch (Criterio()) {
        case cNumeroTitulo: condicao = " and numero_titulo = :numero_titulo"; break;
        case cCodigoBarras: condicao = " and numero_titulo_banco = :numero_titulo"; break;
        case cOrdemVenda: condicao = " AND OV.NUMERO_ORDEM_VENDA = :numero_titulo"; break;
        case cReferenciaFrigorifico: condicao = " AND OV.NUMERO_REFERENCIA_FRIGORIFICO = :numero_titulo"; break;
        case cReferenciaCliente: condicao = " AND OV.NUMERO_REFERENCIA_CLIENTE = :numero_titulo"; break;
        default: return;
    }
    db::TQuery achados("Q_AchaTitulo");
    achados.SetDatabaseName("Data_Base");
    // The second argument must be true for exactly the conditions above that name OV, as the alias
    // exists in the text just when the join is added.
    achados.SQL().SetText(TextoAchaTitulo(condicao, Criterio() >= cOrdemVenda));
    achados.ParamByName("numero_titulo").SetAsString(texto);
    JuntaTitulos(achados, *Edit4, true);
    Pesquisa(Caminho::Entrada);
    AtualizaBotoes();
    Edit4->SetText("");
    if (Edit4->CanFocus()) Edit4->SetFocus();
}

void TF_Pagamento_Titulo_Novo::Edit3Exit() {
    if (Edit3->Value() == 0) {
        Label2->SetCaption("");
        return;
    }
    // The withholding code is compared without leading zeros on both sides, the same way as in the
    // RETENCAO block, so the description shown belongs to the code searched for.
    const rtl::Variant nome =
        Criterio() == cRetencao
            ? BuscaValorCampo("KORVA_FIS.TIPO_RETENCAO_IRRF", "DESCRICAO", "NVL(LTRIM(CODIGO_RETENCAO, '0'), '0')", "",
                              rtl::Variant(rtl::FormatFloat("0", Edit3->Value())))
            : BuscaValorCampo("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "",
                              rtl::Variant(Edit3->Value()));
    Label2->SetCaption(nome.IsNull() ? "" : nome.AsString());
    // The search runs even if no description was found; the empty label is then the sign that the
    // code is unknown.
    b_executaClick();
}

void TF_Pagamento_Titulo_Novo::b_fornecedorClick() {
    // The first number passed after each text is the column that comes back: column 1 holds the
    // withholding code and column 2 the supplier code. It has to be changed along with the order
    // of the columns.
    if (Edit3->CanFocus()) Edit3->SetFocus();
    const bool retencao = Criterio() == cRetencao;
    const rtl::Variant v =
        retencao ? F_PesquisaGlobal2->Open("SELECT CODIGO_RETENCAO \"Código Retenção\", DESCRICAO \"Descrição\"\n"
                                           "  FROM KORVA_FIS.TIPO_RETENCAO_IRRF ORDER BY CODIGO_RETENCAO",
                                           1, 1, 1, pgWordSearch)
                 : F_PesquisaGlobal2->Open("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\",\n"
                                           "       NOME_FANTASIA \"Fantasia\" FROM KORVA_MAT.FORNECEDOR",
                                           2, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    // A result that is not a number becomes 0, and Edit3Exit then clears the label without
    // searching.
    Edit3->SetValue(rtl::StrToFloatDef(v.AsString(), 0));
    Edit3Exit();
}

void TF_Pagamento_Titulo_Novo::edtRemessaPagtoExit() {
    // The batch must be of type C, dated on the base date and approved before the search may run.
    // A batch of yesterday is reported as not found while the base date is today. Both warnings
    // leave by Abort, so b_executaClick is reached by a valid batch alone.
    if (edtRemessaPagto->Value() == 0) return;
    db::TQuery q("Q_Remessa");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, SITUACAO FROM KORVA_FIN.PAGAMENTO_ELETRONICO\n"
        " WHERE SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO AND TRUNC(DATA_PAGAMENTO) = TRUNC(:DATA_BASE) AND TIPO = 'C'");
    q.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(edtRemessaPagto->Value());
    q.ParamByName("DATA_BASE").SetAsDate(rtl::DateOf(DateEdit3->Date()));
    q.Open();
    if (q.IsEmpty())
        Aviso("Atenção! Remessa Pagamento não localizada. Por favor verifique.", ui::TMsgDlgType::mtWarning);
    if (q.FieldByName("SITUACAO").AsString() != "A")
        Aviso("Atenção! Esta Remessa Pagamento precisa ser Aprovada. Por favor verifique.", ui::TMsgDlgType::mtWarning);
    b_executaClick();
}

void TF_Pagamento_Titulo_Novo::B_RemessaPagtoClick() {
    if (edtRemessaPagto->CanFocus()) edtRemessaPagto->SetFocus();
    // The date is written as day, month and year to match the mask given to TO_DATE, and the two
    // must change together. Batches in any situation are offered, and edtRemessaPagtoExit refuses
    // those not approved.
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT SEQUENCIAL_PAGAMENTO \"Código\", DATA_PAGAMENTO \"Data Pagamento\",\n"
        "       DECODE(SITUACAO, 'P', 'Pendente', 'G', 'Aguardando Aprovação', 'A', 'Aprovado', 'E', 'Enviado', 'R',\n"
        "              'Rejeitado', 'Finalizado') \"Situação\"\n"
        "  FROM KORVA_FIN.PAGAMENTO_ELETRONICO\n"
        " WHERE CODIGO_EMPRESA = " + std::to_string(LocalEscolhido()) + " AND TIPO = 'C'\n"
        "   AND TRUNC(DATA_PAGAMENTO) = TO_DATE('" + rtl::FormatDateTime("dd/mm/yyyy", DateEdit3->Date()) +
            "', 'DD/MM/YYYY')",
        1, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    edtRemessaPagto->SetValue(rtl::StrToFloatDef(v.AsString(), 0));
    edtRemessaPagtoExit();
}

// ------------------------------------------------------------ settlement type

void TF_Pagamento_Titulo_Novo::Edit2Exit(ui::TObject*) {
    // Looks up the type typed or chosen and adapts the list to it. The three lookups share one
    // condition, so a type that is not for payables or not permitted to the user behaves like an
    // unknown one: empty label, no cheque flag and no type.
    const std::string codigo = rtl::Trim(Edit2->Text());
    std::string tipo;
    if (codigo.empty()) {
        Label5->SetCaption("< Nenhum >");
    } else {
        const std::string condicao = "PAGAR = 1 and korva_fin.pkg_tipo_baixa.permissao_usuario(codigo_tipo_baixa) = 1";
        // Text that is not a number becomes -1, which is meant to match no type, so it ends in an
        // empty label and not in a conversion error.
        const rtl::Variant chave(rtl::StrToFloatDef(codigo, -1));
        const rtl::Variant descricao = BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "DESCRICAO", "Codigo_Tipo_Baixa", condicao, chave);
        Label5->SetCaption(descricao.IsNull() ? "" : descricao.AsString());
        const rtl::Variant avulso =
            BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "IMPRIME_CHEQUE_AVULSO", "Codigo_Tipo_Baixa", condicao, chave);
        imprime_cheque_avulso = Inteiro(avulso);
        const rtl::Variant t = BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "TIPO", "Codigo_Tipo_Baixa", condicao, chave);
        tipo = t.IsNull() ? "" : rtl::Trim(t.AsString());
    }
    // Type N is the cancellation in the search of types. It works without marks, so the mark
    // column and its three buttons are hidden and the rows selected in the grid are released. An
    // empty code counts as no cancellation and shows them again.
    const bool cancelamento = tipo == "N";
    cxGridTitulosAbertosDBTVSELECIONADO->Visible = !cancelamento;
    for (ui::TControl* b : std::initializer_list<ui::TControl*>{SpB_MarcarTodos, SpB_DesmarcarTodos, SpB_InverteSelecao})
        b->SetVisible(!cancelamento);
    if (cancelamento) cxGridTitulosAbertosDBTV->SelectedRows().Clear();
}

void TF_Pagamento_Titulo_Novo::b_bancoClick() {
    if (Edit2->CanFocus()) Edit2->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    // With an account in international currency just the bank and cancellation types are offered;
    // the compensation types are left out.
    const bool internacional = Inteiro(ValorConfiguracao("conta_moeda_internacional")) != 0;
    p.Query->Close();
    p.Query->SQL().SetText(
        std::string("SELECT DESCRICAO \"Descrição\", CODIGO_TIPO_BAIXA \"Código\",\n"
                    "       DECODE(TIPO, 'C', 'Cheque Pré-Datado', 'B', 'Banco', 'N', 'Cancelamento', 'F', 'Desconto Folha',\n"
                    "              'D', 'A Vista', 'A', 'Compensação de Adiantamentos', 'T',\n"
                    "              'Compensação de Cheque de Terceiro', 'CD', 'Compensação Financeira (Encontro de Contas)',\n"
                    "              ' ') \"Tipo\"\n"
                    "  FROM KORVA_FIN.Tipo_Baixa\n"
                    " WHERE descricao like :wordsearch AND PAGAR = 1\n"
                    "   AND korva_fin.pkg_tipo_baixa.permissao_usuario(codigo_tipo_baixa) = 1\n") +
        (internacional ? "   AND TIPO IN ('B', 'N')\n" : "   AND TIPO IN ('B', 'N', 'A', 'T', 'CD')\n") +
        " ORDER BY descricao");
    // The second column of the text above, the code, is the value returned. Swapping the columns
    // would need a change here.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    // The chosen type's row is loaded here, because Edit2Exit just looks up single fields of it
    // and does not open this query.
    Q_Tipo_Baixa->Close();
    Q_Tipo_Baixa->ParamByName("tipo_baixa").SetValue(v);
    Q_Tipo_Baixa->Open();
    Edit2->SetText(rtl::FormatFloat("0", v.AsFloat()));
    Edit2Exit(b_banco);
}

// --------------------------------------------- company, currency, group

void TF_Pagamento_Titulo_Novo::DBLookupComboBox1CloseUp() {
    // Takes over a new local company. The company list is set to the same one, so a different
    // company has to be chosen after the local one. This also happens on leaving the list without
    // a change. The settings are read again at the end, once the current row of Q_Local is right.
    const rtl::Variant local = DBLookupComboBox1->KeyValue();
    if (local.IsNull()) return;
    Q_Local->Locate("CODIGO_EMPRESA", local);
    DBLookupComboBox2->SetKeyValue(local);
    Q_Empresa->Locate("CODIGO_EMPRESA", local);
    empresa = LocalEscolhido();
    preencheFiltroCriterio();
}

void TF_Pagamento_Titulo_Novo::DBLookupComboBox2CloseUp() {
    const rtl::Variant escolhida = DBLookupComboBox2->KeyValue();
    if (!escolhida.IsNull()) Q_Empresa->Locate("CODIGO_EMPRESA", escolhida);
    // The rest applies when the local company follows the current account. Otherwise the two lists
    // are independent in this direction and the rows already listed stay.
    if (V_UtilizaEmpresaLocalConformeContaCorrente != 1) return;
    Q_Titulo_Aberto->Close();
    // All companies (0) is not a valid local company, so the user's own company takes its place.
    // Choosing company 3 makes 3 the local one as well.
    const rtl::Variant local = Inteiro(escolhida) == 0 ? EmpresaAtual() : escolhida;
    DBLookupComboBox1->SetKeyValue(local);
    Q_Local->Locate("CODIGO_EMPRESA", local);
    empresa = LocalEscolhido();
    preencheFiltroCriterio();
}

void TF_Pagamento_Titulo_Novo::edtIndiceExit() {
    // This only sets the label. The filter reads the edit itself at the search, where 0 means all
    // currencies, so a code without a description still filters.
    if (edtIndice->Value() <= 0) {
        lblDescricaoIndice->SetCaption("");
        return;
    }
    const rtl::Variant d = BuscaValorCampo("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", rtl::Variant(edtIndice->Value()));
    lblDescricaoIndice->SetCaption(d.IsNull() ? "" : d.AsString());
}

void TF_Pagamento_Titulo_Novo::btnInidceClick() {
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT CODIGO_INDICE \"Código\", DESCRICAO \"Descrição\", CIFRA \"Cifra\" FROM KORVA_FIN.INDICE", 1, 2, 1,
        pgWordSearch);
    if (v.IsNull()) {
        lblDescricaoIndice->SetCaption("");
        return;
    }
    edtIndice->SetValue(v.AsFloat());
    edtIndiceExit();
}

void TF_Pagamento_Titulo_Novo::EdtGrupoEmpenhoExit() {
    if (EdtGrupoEmpenho->Value() <= 0) {
        Lbl_DescricaoGrupoEmpenho->SetCaption("<Todos>");
        return;
    }
    const rtl::Variant d = BuscaValorCampo("KORVA_GER.GRUPO_EMPENHO", "DESCRICAO", "CODIGO_GRUPO_EMPENHO", "",
                                           rtl::Variant(EdtGrupoEmpenho->Value()));
    // An empty description can mean a group without one or a group that does not exist. The second
    // lookup, of the code itself, tells them apart: just the missing group is refused, while the
    // other goes on with an empty label.
    if (d.IsNull() && BuscaValorCampo("KORVA_GER.GRUPO_EMPENHO", "CODIGO_GRUPO_EMPENHO", "CODIGO_GRUPO_EMPENHO", "",
                                      rtl::Variant(EdtGrupoEmpenho->Value()))
                          .IsNull()) {
        ui::MessageDlg("ATENÇÃO! Grupo Empenho não cadastrado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        Lbl_DescricaoGrupoEmpenho->SetCaption("");
        if (EdtGrupoEmpenho->CanFocus()) EdtGrupoEmpenho->SetFocus();
        rtl::Abort();
    }
    Lbl_DescricaoGrupoEmpenho->SetCaption(d.IsNull() ? "" : d.AsString());
}

void TF_Pagamento_Titulo_Novo::SpdB_GrupoEmpenhoClick() {
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT CODIGO_GRUPO_EMPENHO \"Código\", DESCRICAO \"Grupo Empenho\" FROM KORVA_GER.GRUPO_EMPENHO", 1, 2, 1,
        pgWordSearch);
    if (v.IsNull()) {
        Lbl_DescricaoGrupoEmpenho->SetCaption("");
        return;
    }
    EdtGrupoEmpenho->SetValue(v.AsFloat());
    EdtGrupoEmpenhoExit();
}

// -------------------------------------------------------------- selection

void TF_Pagamento_Titulo_Novo::MarcaTitulos(int Operacao) {
    // Operacao 0 marks all, 1 unmarks all and any other value inverts: marks 1, 0, 1 become 0, 1,
    // 0. The walk goes to the end of the list, so every row is read with its computed columns. The
    // marks live in the cache, and a new search brings them all back as 0.
    db::TQuery& q = *Q_Titulo_Aberto;
    if (!q.Active()) return;
    const db::TBookmark atual = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next()) {
        const int valor = q.FieldByName("SELECIONADO").AsInteger();
        const int novo = Operacao == 0 ? 1 : Operacao == 1 ? 0 : (valor != 0 ? 0 : 1);
        // Rows that already have the wanted mark are left alone, which saves an edit and a post
        // for each of them.
        if (novo == valor) continue;
        q.Edit();
        q.FieldByName("SELECIONADO").SetAsInteger(novo);
        q.Post();
    }
    // The user's row becomes current again, so that the details button still refers to it after
    // the walk.
    q.GotoBookmark(atual);
}

void TF_Pagamento_Titulo_Novo::SelectAll(ui::TDBGrid& Grid) {
    // The grid selects its current row, so the dataset has to be moved through all of them; the
    // bookmark returns it to where it was.
    db::TDataSet* d = Grid.DataSet();
    if (!d || !d->Active()) return;
    const db::TBookmark atual = d->GetBookmark();
    for (d->First(); !d->Eof(); d->Next()) Grid.SelectedRows().SetCurrentRowSelected(true);
    d->GotoBookmark(atual);
}

// --------------------------------------------------------------- details

void TF_Pagamento_Titulo_Novo::b_detalhesClick() {
    Q_ExcluiMoeda->ExecSQL();
    // Shows the current row of the list. The button that leads here is enabled just when there are
    // rows, so a title is always there to be read.
    pagamento::ConsultaTituloPagar(Q_Titulo_Aberto->FieldByName("CODIGO_EMPRESA").AsInteger(),
                                   Q_Titulo_Aberto->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
}

void pagamento::ConsultaTituloPagar(int empresa, double chave) {
    auto& lista = ui::Application().CreateForm<TF_Titulo_Pagar>("F_Titulo_Pagar");
    // Frees the list form on every way out, including an exception from a query or from the
    // dialog. ShowModal waits, so the form and its query last until the details are closed.
    struct Libera {
        TF_Titulo_Pagar& f;
        ~Libera() { ui::Application().FreeComponent(f); }
    } libera{lista};
    db::TQuery& q = *lista.Q_TituloPagar;
    q.Close();
    q.ParamByName("EMPRESA").SetAsInteger(empresa);
    q.ParamByName("USUARIO").SetAsString(UsuarioBanco());
    q.ParamByName("CHAVE").SetAsFloat(chave);
    // All three states are asked for, so the title is found whether it is open, settled or
    // overdue.
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(p).SetAsString("S");
    q.Open();
    TF_Titulo_Pagar_Detalhe& ed = *F_Titulo_Pagar_Detalhe;
    // Everything is disabled first and then the exceptions are enabled; the other way round they
    // would be switched off again. The two memos are enabled but read-only, so that long notes can
    // be scrolled without being changed.
    HabilitaControles(ed, false);
    ed.B_Sair->SetEnabled(true);
    ed.Novo1->SetVisible(false);
    ed.RaruzoDBCalcEdit4->SetReadOnly(true);
    ed.Grava1->SetVisible(false);
    ed.Grava1->SetEnabled(false);
    for (ui::TDBMemo* m : {ed.edmObservacao, ed.edmObservacaoPagEletronico}) {
        m->SetEnabled(true);
        m->SetReadOnly(true);
        m->SetColor(ui::clBtnFace);
    }
    // The flag becomes 0 when the title has both an approval and a visa, and 1 if either is
    // missing.
    const bool aprovado = q.FieldByName("EXISTE_APROVACAO").AsInteger() != 0 && q.FieldByName("EXISTE_VISTO").AsInteger() != 0;
    ed.AtivaOuDesativa = aprovado ? 0 : 1;
    ed.ShowModal();
}

void TF_Pagamento_Titulo_Novo::PageControl1Change() {
    // Coming back to the open titles does not search again; it enables the details button if the
    // list has rows. The other two tabs set their dates and load their rows each time they are
    // opened.
    if (PageControl1->ActivePage() == TabSheet1) {
        if (Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty()) b_detalhes->SetEnabled(true);
    } else if (PageControl1->ActivePage() == TabSheet2) {
        b_detalhes->SetEnabled(false);
        // The paid titles follow the period of the search when that is the criterion, and
        // otherwise show today.
        const bool periodo = Criterio() == cPeriodo;
        dDataInicial->SetDate(periodo ? DateEdit1->Date() : rtl::Date());
        dDataFinal->SetDate(periodo ? DateEdit2->Date() : rtl::Date());
        b_ExecutaTitClick();
    } else if (PageControl1->ActivePage() == TabS_BaixasEstornadas) {
        Edt_DataInicial->SetDate(rtl::Date());
        Edt_DataFinal->SetDate(rtl::Date());
        SpB_BaixasEstornadasClick();
    }
}

// ------------------------------------------------------- shared routines

double TF_Pagamento_Titulo_Novo::Redonda(double VR, unsigned char casas) {
    // Rounds by way of decimal text, where a tie goes to the even digit: 2.5 without decimals
    // gives 2 and 3.5 gives 4. from_chars reads the text back with a point as decimal mark
    // whatever the locale, and the result stays 0 if the text is not a number.
    const std::string texto = rtl::FixedDecimalHalfEven(VR, casas);
    double r = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), r);
    return r;
}

double TF_Pagamento_Titulo_Novo::ValorIndice(int codigo_indice, rtl::TDateTime data_base) {
    // Closed first because the query is reused: an open one would keep the rate of the former
    // currency and date.
    Q_Indice->Close();
    Q_Indice->ParamByName("CODIGO_INDICE").SetAsInteger(codigo_indice);
    Q_Indice->ParamByName("DATA_BASE").SetAsDate(data_base);
    Q_Indice->Open();
    return Q_Indice->FieldByName("VALOR").AsFloat();
}

double TF_Pagamento_Titulo_Novo::ConversaoMoedas(int indice_titulo, int indice_conta, rtl::TDateTime data_base) {
    // A rate fixed for the title being paid goes before the table: with 5.25 there the result is
    // 5.25, whatever currencies and date were passed. Callers must therefore have the right title
    // current in Q_Pagamento_Titulo.
    if (Q_Pagamento_Titulo->Active() && !Q_Pagamento_Titulo->IsEmpty()) {
        if (db::TField* f = Q_Pagamento_Titulo->FindField("VALOR_FECHAMENTO_CAMBIO"); f && f->AsFloat() > 0)
            return f->AsFloat();
    }
    Q_Conversao->Close();
    Q_Conversao->ParamByName("INDICE_TITULO").SetAsInteger(indice_titulo);
    Q_Conversao->ParamByName("INDICE_CONTA").SetAsInteger(indice_conta);
    Q_Conversao->ParamByName("DATA_BASE").SetAsDate(data_base);
    Q_Conversao->Open();
    return Q_Conversao->FieldByName("VALOR").AsFloat();
}

void TF_Pagamento_Titulo_Novo::AtualizaMoeda(double sequencial_titulo_pagar, double moeda) {
    // Replaces the settlement currency that the search stored for the title. The choice lasts
    // until the next search that includes the title, when AbreAuxiliar puts back the title's own
    // currency if it differs.
    Q_AtualizaMoeda->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(sequencial_titulo_pagar);
    Q_AtualizaMoeda->ParamByName("MOEDA_PAGAMENTO").SetAsFloat(moeda);
    Q_AtualizaMoeda->ExecSQL();
}

void TF_Pagamento_Titulo_Novo::Reativa_Sql(ui::TObject*) {
    // Runs the last search again, for instance after a payment: ultimo_ and the key list are left
    // as they are, so the same titles are asked for and those no longer open drop out.
    Edit1->SetValue(0);
    Edit1->SetText("");
    AbreAuxiliar(false);
    Q_Titulo_Aberto->Close();
    Q_Titulo_Aberto->Open();
    // Under the key criterion the buttons keep the state they had.
    if (Criterio() == cChave) return;
    SpeedButton3->SetEnabled(!Q_Titulo_Aberto->IsEmpty());
    AtualizaDetalhes();
}

void TF_Pagamento_Titulo_Novo::VerificaEspecieUsuario(const std::string& Usuario, double Titulo) {
    // The name is trimmed and put in capitals before it is compared with the stored one, as for
    // the list. A title that is not found passes without a warning; one whose species has no entry
    // for the user is refused through Aviso, which stops the caller's walk at the first such
    // title.
    const std::string usuario = rtl::UpperCase(rtl::Trim(Usuario));
    db::TQuery q("Q_EspecieUsuario");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT T.SEQUENCIAL_ESPECIE_TITULO, (SELECT COUNT(*) FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
        "  WHERE EU.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO) REGISTRADO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO");
    q.ParamByName("USUARIO").SetAsString(usuario);
    q.ParamByName("TITULO").SetAsFloat(Titulo);
    q.Open();
    if (q.IsEmpty() || q.FieldByName("REGISTRADO").AsInteger() > 0) return;
    Aviso("O Usuário \"" + usuario + "\", não esta cadastrado na Espécie De Títulos " +
              q.FieldByName("SEQUENCIAL_ESPECIE_TITULO").AsString() + " Por favor, verifique!",
          ui::TMsgDlgType::mtWarning);
}

std::string TF_Pagamento_Titulo_Novo::ValorPagamentoGetText(const db::TField&) const {
    // The field passed in is ignored: the text always shows VALOR of the current payment title. It
    // uses the mask of that title's currency, or ",0.00" when the currency has none.
    const db::TDataSet& d = *Q_Pagamento_Titulo;
    if (!d.Active() || d.IsEmpty()) return "";
    const std::string mascara = d.FieldByName("MASCARA").AsString();
    return rtl::FormatFloat(mascara.empty() ? ",0.00" : mascara, d.FieldByName("VALOR").AsFloat());
}

bool TF_Pagamento_Titulo_Novo::InicializaDados(double empresaLocal, double empresa_, double sequencialTitulo,
                                               double codigoTipoBaixa, double, rtl::TDateTime dataBase,
                                               const std::string& Tipo) {
    // Lets other screens hand over a title, which then goes through the same handlers as one typed
    // by hand. The result is false when there is no form or when any step fails, including the
    // Abort behind a message the user has already seen. The fifth argument is not used.
    if (!F_Pagamento_Titulo_Novo) return false;
    try {
        AlternaBlocosSQL(*Q_Cheque, {"CHAVE"}, true);
        // Locate and the key are both needed for each list: the searches read the current row of
        // the query, while the key is just what the combo box shows.
        Q_Local->Locate("CODIGO_EMPRESA", rtl::Variant(empresaLocal));
        DBLookupComboBox1->SetKeyValue(rtl::Variant(empresaLocal));
        Q_Empresa->Locate("CODIGO_EMPRESA", rtl::Variant(empresa_));
        DBLookupComboBox2->SetKeyValue(rtl::Variant(empresa_));
        // Set before the title is entered, because the search reads the base date for the release
        // batches, the rates and the open values.
        DateEdit3->SetDate(dataBase);
        if (Tipo == "B") {
            ComboBox1->SetItemIndex(cChave);
            // Empties the key list and shows Edit1, so the list holds the title handed over and
            // none entered before.
            ComboBox1Change();
            Edit1->SetValue(sequencialTitulo);
            Edit1Exit();
            // Loads the row of the settlement type as b_bancoClick does, since setting the text
            // and calling Edit2Exit does not open this query.
            Q_Tipo_Baixa->Close();
            Q_Tipo_Baixa->ParamByName("tipo_baixa").SetAsFloat(codigoTipoBaixa);
            Q_Tipo_Baixa->Open();
            Edit2->SetText(rtl::FormatFloat("0", codigoTipoBaixa));
            Edit2Exit(nullptr);
            return true;
        }
        // a cancellation: the title's row among the paid titles from the base date to today
        permite_cancelar = Inteiro(BuscaValorCampo("KORVA_RH.FUNCIONARIO", "CANCELAR_LIQUIDACAO", "USERNAME", "",
                                                   rtl::Variant(rtl::Trim(UsuarioBanco()))));
        // The range ends today by the server's clock, so a wrong date on the workstation does not
        // hide the payment.
        dDataInicial->SetDate(dataBase);
        dDataFinal->SetDate(rtl::DateOf(DataHoraServidor()));
        b_ExecutaTitClick();
        // The result tells whether the title's row was really found among the paid ones; on true
        // it is also the current row, ready to be cancelled.
        return Q_Cheque->Locate("CHAVE", rtl::Variant(sequencialTitulo));
    } catch (...) {
        return false;
    }
}
