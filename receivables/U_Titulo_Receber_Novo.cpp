/*
 * Lists receivable titles, searches and sorts them, marks rows for slips and checks a title before
 * it is saved. A search restores the SQL text with its markers and opens the query; the
 * before-open handler then reads the status boxes, search field and company, switches the matching
 * criterion blocks on and binds the parameters. Edits go through a separate editor form fed by the
 * same data source, while the post handlers here validate the row and may move its due date. The
 * flags vSelecao and prorrogando_ tell those handlers which posts to let through unchecked.
 */
#include "receivables/U_Titulo_Receber_Novo.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Inconsistencias.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo = nullptr;

namespace {

// Whether the title's slips were made: some slip and no inconsistency.
std::string Gerado() {
    // Written once and used twice in the query, as the GERADO column and as the left side of
    // criterion 20, so the list and the filter cannot disagree. A title with a slip and no
    // inconsistency gives 'Sim'; one with both, or with neither, gives 'Não'. The text has to stay
    // free of line breaks and of a double equals sign, because AplicaOperadorCriterio works on
    // single lines and replaces that sign.
    return "CASE WHEN NOT EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA TI WHERE TI.SEQUENCIAL_TITULO_RECEBER = "
           "T.SEQUENCIAL_TITULO_RECEBER) AND EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_RECEBER_BOLETO TB WHERE "
           "TB.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) THEN 'Sim' ELSE 'Não' END";
}

// The slips' columns are computed on each listed title, not through a join
// of the titles with themselves, which the list's count read for every title.
// The order is the one the company and due-date index walks, ties in the
// order the titles were stored; written out, so that the wider index the
// count reads cannot change it.
const std::string kSql =
    "SELECT /*PRG #4049*/ TITULO_RECEBER.* FROM (\n"
    "SELECT 0 \"check\", T.SEQUENCIAL_TITULO_RECEBER CHAVE, T.*,\n"
    "       ET.CODIGO_ESPECIE, ET.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
    "       SUBSTR(DECODE(T.CODIGO_CLIENTE, NULL, EM.DESCRICAO, C.RAZAO_SOCIAL), 1, 40) DESCRICAO_TITULO,\n"
    "       SUBSTR(DECODE(T.CODIGO_CLIENTE, NULL, EM.DESCRICAO, C.RAZAO_SOCIAL), 1, 40) FAVORECIDO,\n"
    "       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.NOME_FANTAZIA NOME_FANTASIA_CLIENTE, C.ID_ENTIDADE,\n"
    "       CE.RAZAO_SOCIAL RAZAO_SOCIAL_CEDENTE, EMI.RAZAO_SOCIAL EMITENTE, CEP.CIDADE CIDADE_CLIENTE,\n"
    "       R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, EM.DESCRICAO DESCRICAO_EMPENHO,\n"
    "       EL.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
    "       OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE,\n"
    "       CCC.NUMERO_CONTA NUMERO_CONTA_CORRES, CCC.NOME NOME_CONTA_CORRES, B.NOME NOME_BANCO,\n"
    "       BC.NOME NOME_BANCO_CORRESPONDENTE, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
    "       I.DESCRICAO DESCRICAO_INDICE, I.MASCARA, I.CIFRA,\n"
    "       NVL(T.VALOR - T.VALOR_RECEBIDO, 0) VALOR_LIQUIDO,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_CANCELADO,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE, T.CODIGO_INDICE) VALOR_RECEBIDO_GRID,\n"
    "       :HOJE || ' - ' || TO_CHAR(KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE), 'FM9990D00000') COTACAO_DIA,\n"
    "       T.DATA_EMISSAO || ' - ' || TO_CHAR(KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, T.DATA_EMISSAO), 'FM9990D00000') COTACAO_EMISSAO,\n"
    "       DECODE(T.ORIGEM, 'F', NVL(T.VALOR_CAMBIO_FATURAMENTO, KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, T.DATA_EMISSAO)),\n"
    "              KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, T.DATA_EMISSAO)) VALOR_CAMBIO,\n"
    "       CASE WHEN KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE) = 0\n"
    "            THEN KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, TRUNC(SYSDATE - 1))\n"
    "            ELSE KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE) END COTACAO_HOJE,\n"
    "       CASE WHEN NVL(T.VALOR_LUCRO_PERDA, 0) <> 0 AND T.CODIGO_INDICE_LUCRO_PERDA <> T.CODIGO_INDICE\n"
    "            THEN KORVA_FIN.VALOR_TITULO_LUCRO_PERDA(T.SEQUENCIAL_TITULO_RECEBER, DECODE(T.DATA_BAIXA, NULL, :HOJE, TRUNC(T.DATA_BAIXA)))\n"
    "            ELSE T.VALOR END VALOR_TOTAL_CONVERTIDO,\n"
    "       CASE WHEN NVL(T.VALOR_LUCRO_PERDA, 0) <> 0 AND T.CODIGO_INDICE_LUCRO_PERDA <> T.CODIGO_INDICE\n"
    "            THEN KORVA_FIN.VALOR_TITULO_LUCRO_PERDA(T.SEQUENCIAL_TITULO_RECEBER, DECODE(T.DATA_BAIXA, NULL, :HOJE, TRUNC(T.DATA_BAIXA)))\n"
    "            WHEN T.CODIGO_INDICE <> CFG.MOEDA_NACIONAL\n"
    "            THEN T.VALOR * DECODE(T.ORIGEM, 'F', NVL(T.VALOR_CAMBIO_FATURAMENTO, KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, T.DATA_EMISSAO)),\n"
    "                                  KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, T.DATA_EMISSAO))\n"
    "            ELSE T.VALOR END VALOR_CONVERTIDO,\n"
    "       CASE WHEN T.CODIGO_INDICE NOT IN (CFG.MOEDA_NACIONAL, NVL(CFG.MOEDA_ESTRANGEIRA1, -1), NVL(CFG.MOEDA_ESTRANGEIRA2, -1))\n"
    "            THEN (T.VALOR - ROUND(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE, T.CODIGO_INDICE), 2))\n"
    "                 * KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)\n"
    "            ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE) END VALOR_ATUALIZADO,\n"
    "       CASE WHEN T.CODIGO_INDICE NOT IN (CFG.MOEDA_NACIONAL, NVL(CFG.MOEDA_ESTRANGEIRA1, -1), NVL(CFG.MOEDA_ESTRANGEIRA2, -1))\n"
    "            THEN T.VALOR - ROUND(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE, T.CODIGO_INDICE), 2)\n"
    "            ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE)\n"
    "                 / KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, NVL(T.DATA_EMISSAO, :HOJE)) END VALOR_ATUALIZADO_DOLAR,\n"
    "       CASE WHEN T.CODIGO_INDICE NOT IN (CFG.MOEDA_NACIONAL, NVL(CFG.MOEDA_ESTRANGEIRA1, -1), NVL(CFG.MOEDA_ESTRANGEIRA2, -1))\n"
    "            THEN (T.VALOR - ROUND(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE, T.CODIGO_INDICE), 2))\n"
    "                 * KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)\n"
    "            ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE) END VALOR_ABERTO,\n"
    "       CASE WHEN T.CODIGO_INDICE NOT IN (CFG.MOEDA_NACIONAL, NVL(CFG.MOEDA_ESTRANGEIRA1, -1), NVL(CFG.MOEDA_ESTRANGEIRA2, -1))\n"
    "            THEN T.VALOR - ROUND(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE, T.CODIGO_INDICE), 2)\n"
    "            ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE)\n"
    "                 / KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, NVL(T.DATA_EMISSAO, :HOJE)) END VALOR_ABERTO_DOLAR,\n"
    "       NS.NOTA_SAIDA, NS.ESPECIE ESPECIE_NOTA, NS.SERIE SERIE_NOTA, RT.NOTA_ENTRADA, RT.ESPECIE, RT.SERIE,\n"
    "       DECODE(T.SITUACAO_APROVACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', 'R', 'Reprovado', 'Aprovado') DESCRICAO_SITUACAO_APROVACAO,\n"
    "       NVL(T.SITUACAO_APROVACAO, 'A') SITUACAO_APROVA,\n"
    "       DECODE(T.SITUACAO_APROVACAO, NULL, T.USUARIO_CRIACAO, 'P', NULL, T.USUARIO_APROVACAO) USUARIO_APROVA,\n"
    "       DECODE(T.SITUACAO_APROVACAO, NULL, T.DATA_CRIACAO, 'P', NULL, T.DATA_APROVACAO) DATA_APROVA,\n"
    "       (SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = (SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA)) CIFRA_MOEDA_NACIONAL,\n"
    "       " + Gerado() + " GERADO,\n"
    "       (SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA TI WHERE TI.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) QTDE_INCONSISTENCIAS,\n"
    "       (SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO TB WHERE TB.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) QTDE_BOLETOS,\n"
    "       RT.NUMERO_INVOICE, RT.NUMERO_ORDEM_VENDA, RT.NUMERO_REFERENCIA_FRIGORIFICO, RT.NUMERO_REFERENCIA_CLIENTE,\n"
    "       :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :EMPRESA P_EMPRESA,\n"
    "       :USUARIO P_USUARIO, :HOJE P_HOJE, :NUMERO_TITULO P_NUMERO_TITULO, :CODIGO_ESPECIE P_CODIGO_ESPECIE,\n"
    "       :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO, :FAVORECIDO P_FAVORECIDO, :NOME_FANTAZIA P_NOME_FANTAZIA,\n"
    "       :nota_saida P_NOTA_SAIDA, :DATA_EMISSAO P_DATA_EMISSAO, :DATA_VENCIMENTO P_DATA_VENCIMENTO,\n"
    "       :DATA_VENCIMENTO_ORIGINAL P_DATA_VENCIMENTO_ORIGINAL, :DATA_BAIXA P_DATA_BAIXA, :VALOR P_VALOR,\n"
    "       :AGENTE P_AGENTE, :EMPENHO P_EMPENHO, :BORDERO P_BORDERO, :CODIGO_CLIENTE P_CODIGO_CLIENTE,\n"
    "       :NUMERO_INVOICE P_NUMERO_INVOICE, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,\n"
    "       :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REF_FRIGORIFICO, :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE,\n"
    "       :GERADO P_GERADO, :DATA_INICIAL P_DATA_INICIAL, :DATA_FINAL P_DATA_FINAL\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS)\n"
    "  JOIN KORVA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL + 0\n"
    "  LEFT JOIN KORVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "  LEFT JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIS.CEP CEP ON CEP.CEP = C.CEP\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CE ON CE.CODIGO_CLIENTE = T.CODIGO_CEDENTE\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE EMI ON EMI.CODIGO_CLIENTE = T.CODIGO_CLIENTE_EMITENTE\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
    "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = T.CODIGO_OBJETO_CUSTO\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CCC ON CCC.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = T.BANCO_CORRESPONDENTE\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA_FIN.BORDERO BO ON BO.SEQUENCIAL_BORDERO = T.SEQUENCIAL_BORDERO\n"
    "  LEFT JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = NVL(RT.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_NOTA_SAIDA)\n"
    " WHERE 1 = 1\n"
    "/*CRITERIO-00(I)*/ AND T.NUMERO_TITULO == :NUMERO_TITULO /*CRITERIO-00(F)*/\n"
    "/*CRITERIO-01(I)*/ AND T.SEQUENCIAL_TITULO_RECEBER == :CHAVE /*CRITERIO-01(F)*/\n"
    "/*CRITERIO-02(I)*/ AND ET.CODIGO_ESPECIE == :CODIGO_ESPECIE /*CRITERIO-02(F)*/\n"
    "/*CRITERIO-03(I)*/ AND T.NUMERO_TITULO_BANCO == :NUMERO_TITULO_BANCO /*CRITERIO-03(F)*/\n"
    "/*CRITERIO-04(I)*/ AND C.RAZAO_SOCIAL == :FAVORECIDO /*CRITERIO-04(F)*/\n"
    "/*CRITERIO-05(I)*/ AND C.NOME_FANTAZIA == :NOME_FANTAZIA /*CRITERIO-05(F)*/\n"
    "/*CRITERIO-06(I)*/ AND T.SEQUENCIAL_NOTA_SAIDA == :nota_saida /*CRITERIO-06(F)*/\n"
    "/*CRITERIO-07(I)*/ AND T.DATA_EMISSAO == :DATA_EMISSAO /*CRITERIO-07(F)*/\n"
    "/*CRITERIO-08(I)*/ AND T.DATA_VENCIMENTO == :DATA_VENCIMENTO /*CRITERIO-08(F)*/\n"
    "/*CRITERIO-09(I)*/ AND T.DATA_VENCIMENTO_ORIGINAL == :DATA_VENCIMENTO_ORIGINAL /*CRITERIO-09(F)*/\n"
    "/*CRITERIO-10(I)*/ AND TRUNC(T.DATA_BAIXA) == :DATA_BAIXA /*CRITERIO-10(F)*/\n"
    "/*CRITERIO-11(I)*/ AND T.VALOR == :VALOR /*CRITERIO-11(F)*/\n"
    "/*CRITERIO-12(I)*/ AND R.RAZAO_SOCIAL == :AGENTE /*CRITERIO-12(F)*/\n"
    "/*CRITERIO-13(I)*/ AND EM.DESCRICAO == :EMPENHO /*CRITERIO-13(F)*/\n"
    "/*CRITERIO-14(I)*/ AND BO.SEQUENCIAL_BORDERO == :BORDERO /*CRITERIO-14(F)*/\n"
    "/*CRITERIO-15(I)*/ AND TO_CHAR(T.CODIGO_CLIENTE) == :CODIGO_CLIENTE /*CRITERIO-15(F)*/\n"
    "/*CRITERIO-16(I)*/ AND RT.NUMERO_INVOICE == :NUMERO_INVOICE /*CRITERIO-16(F)*/\n"
    "/*CRITERIO-17(I)*/ AND RT.NUMERO_ORDEM_VENDA == :NUMERO_ORDEM_VENDA /*CRITERIO-17(F)*/\n"
    "/*CRITERIO-18(I)*/ AND RT.NUMERO_REFERENCIA_FRIGORIFICO == :NUMERO_REFERENCIA_FRIGORIFICO /*CRITERIO-18(F)*/\n"
    "/*CRITERIO-19(I)*/ AND RT.NUMERO_REFERENCIA_CLIENTE == :NUMERO_REFERENCIA_CLIENTE /*CRITERIO-19(F)*/\n"
    "/*CRITERIO-20(I)*/ AND " + Gerado() + " == :GERADO /*CRITERIO-20(F)*/\n"
    "/*CRITERIO-A(I)*/ AND T.DATA_BAIXA IS NULL /*CRITERIO-A(F)*/\n"
    "/*CRITERIO-B(I)*/ AND T.DATA_VENCIMENTO >= :HOJE /*CRITERIO-B(F)*/\n"
    "/*CRITERIO-C(I)*/ AND T.DATA_VENCIMENTO < :HOJE /*CRITERIO-C(F)*/\n"
    "/*CRITERIO-D(I)*/ AND T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY') /*CRITERIO-D(F)*/\n"
    "/*CRITERIO-U(I)*/ AND T.USUARIO_CRIACAO = :USUARIO /*CRITERIO-U(F)*/\n"
    "/*CRITERIO-E(I)*/ AND T.CODIGO_EMPRESA = :EMPRESA /*CRITERIO-E(F)*/\n"
    "/*CRITERIO-F(I)*/ AND ((T.DATA_VENCIMENTO >= :HOJE) OR (T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY'))) /*CRITERIO-F(F)*/\n"
    "/*CRITERIO-21(I)*/ AND T.DATA_VENCIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL /*CRITERIO-21(F)*/\n"
    " ORDER BY T.CODIGO_EMPRESA NULLS FIRST, T.DATA_VENCIMENTO NULLS FIRST, T.ROWID NULLS FIRST\n"
    ") TITULO_RECEBER\n"
    "/*ORDENACAO*/";

// Describes one entry of the search field list: its caption, the query parameter that receives the
// typed value and how the text is converted. The position in the array matters too, since it is
// formatted into the name of the criterion block, as in 6 giving CRITERIO-06.
struct CampoPesquisa {
    const char* nome;
    const char* parametro;
    // Numero and Data hand the text to StrToFloat and StrToDate, which raise an error on bad
    // input. NumeroOuZero falls back to 0 instead, so a search for "abc" in such a field looks for
    // 0.
    enum Tipo { Texto, Numero, NumeroOuZero, Data } tipo;
};

// The search fields in the order of the field list; the index names the block.
const CampoPesquisa kCampos[] = {
    {"Numero Titulo", "NUMERO_TITULO", CampoPesquisa::Texto},
    {"Chave", "CHAVE", CampoPesquisa::Numero},
    {"Codigo Especie", "CODIGO_ESPECIE", CampoPesquisa::Texto},
    {"Numero Titulo Banco", "NUMERO_TITULO_BANCO", CampoPesquisa::Texto},
    {"Favorecido", "FAVORECIDO", CampoPesquisa::Texto},
    {"Nome Fantasia Cliente", "NOME_FANTAZIA", CampoPesquisa::Texto},
    {"Nota Saida", "nota_saida", CampoPesquisa::Numero},
    {"Data Emissao", "DATA_EMISSAO", CampoPesquisa::Data},
    {"Data Vencimento", "DATA_VENCIMENTO", CampoPesquisa::Data},
    {"Vencimento Original", "DATA_VENCIMENTO_ORIGINAL", CampoPesquisa::Data},
    {"Data Baixa", "DATA_BAIXA", CampoPesquisa::Data},
    {"Valor", "VALOR", CampoPesquisa::Numero},
    {"Agente", "AGENTE", CampoPesquisa::Texto},
    {"Conta Contabil - Empenho", "EMPENHO", CampoPesquisa::Texto},
    {"Borderô", "BORDERO", CampoPesquisa::NumeroOuZero},
    {"Código Cliente", "CODIGO_CLIENTE", CampoPesquisa::Texto},
    {"Invoice", "NUMERO_INVOICE", CampoPesquisa::Texto},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", CampoPesquisa::NumeroOuZero},
    {"No. Referência Frigorífico", "NUMERO_REFERENCIA_FRIGORIFICO", CampoPesquisa::Texto},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", CampoPesquisa::Texto},
    {"Boleto Gerado", "GERADO", CampoPesquisa::Texto},
    {"Data Vencimento (Período)", "", CampoPesquisa::Data},
};
constexpr int kItemGerado = 20;
constexpr int kItemPeriodo = 21;

// Names of the criterion blocks of the list query, built once on the first call. The before-open
// handler switches this whole set off before it turns on the blocks it wants, so a block added to
// the query has to be added here too, or it would keep the state of the previous open.
const std::vector<std::string>& TodosBlocos() {
    static const std::vector<std::string> blocos = [] {
        std::vector<std::string> b;
        for (int i = 0; i <= 20; ++i) b.push_back(rtl::FormatFloat("00", i));
        for (const char* x : {"A", "B", "C", "D", "U", "E", "F", "21"}) b.push_back(x);
        for (auto& s : b) s = "CRITERIO-" + s;
        return b;
    }();
    return blocos;
}

const char* const kOperadoresNumero = "=,<,<=,>,>=,<>";
const char* const kOperadoresTexto = "Contendo,Iniciado,Finalizado,=,<,<=,>,>=,<>";
// The operators that AplicaOperadorCriterio accepts. What the user picks ends up as SQL text and
// not as a bound value, so a new entry in the lists above needs an entry here as well.
const char* const kOperadoresValidos[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>", "Entre"};

// Fields whose operator list leaves out the text searches: the number fields and the four single
// dates. It has to agree with the types in kCampos, because Contendo would put percent signs
// around a number or date, which then no longer converts. The period entry, 21, is handled before
// this is asked.
bool ItemNumerico(int i) { return i == 1 || i == 6 || i == 7 || i == 8 || i == 9 || i == 10 || i == 11 || i == 14 || i == 17; }

void PreencheItens(ui::TComboBox& c, const std::string& lista) {
    c.Items().SetCommaText(lista);
    c.SetItemIndex(0);
}

template <class T>
T& Controle(ui::TForm& f, const char* nome) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    c.SetTabStop(true);
    return c;
}

}  // namespace

TF_Titulo_Receber_Novo::TF_Titulo_Receber_Novo() {
    SetCaption("Títulos a Receber");
    Q_Empresa = std::make_unique<db::TQuery>("Q_Empresa");
    Q_Empresa->SetDatabaseName("Data_Base");
    Q_Empresa->SQL().SetText(
        "SELECT /*PRG #4049*/ CODIGO_EMPRESA, RAZAO_SOCIAL FROM (SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' "
        "|| RAZAO_SOCIAL RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 "
        "UNION ALL SELECT 0, '<Todas>' FROM DUAL) ORDER BY RAZAO_SOCIAL");
    Q_Titulo_Receber = std::make_unique<db::TQuery>("Q_Titulo_Receber");
    Q_Titulo_Receber->SetDatabaseName("Data_Base");
    Q_Titulo_Receber->SQL().SetText(kSql);
    // With cached updates a post changes the row held by the dataset, and the statements of
    // Upd_Titulo_Receber run when the updates are applied.
    Q_Titulo_Receber->SetCachedUpdates(true);
    Upd_Titulo_Receber = std::make_unique<db::TUpdateSQL>("Upd_Titulo_Receber");
    // Columns copied as they are from the row. They are joined into both the insert and the update
    // below; columns that need a conversion are kept in the two lists that follow.
    const std::string colunas =
        "SEQUENCIAL_COBRANCA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPENHO, CODIGO_CLIENTE, "
        "SEQUENCIAL_ESPECIE_TITULO, CODIGO_TIPO_BAIXA, CODIGO_REPRESENTANTE, CODIGO_EMPRESA, SEQUENCIAL_TITULO_ANTERIOR, "
        "SEQUENCIAL_BORDERO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, JUSTIFICATIVA, USUARIO_BAIXA, USUARIO_REABERTURA, "
        "DATA_REABERTURA, DATA_COMISSAO, NUMERO_RECNO_DATAFLEX, CODIGO_REPRESENTANTE_BAIXA, SEQUENCIAL_AD, CODIGO_INDICE, "
        "CODIGO_BANCO, CODIGO_INDICE_LUCRO_PERDA, ID_ESPECIE_COBRANCA, TIPO_COBRANCA, CODIGO_EMPRESA_LOCAL, OBSERVACAO, "
        "CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO, SEQUENCIAL_CONTA_CORRENTE, SEQ_CONTA_CORRESPONDENTE, "
        "BANCO_CORRESPONDENTE, DATA_FECHAMENTO_CAMBIO, CODIGO_CEDENTE, SITUACAO_APROVACAO, USUARIO_APROVACAO, DATA_APROVACAO";
    // Amounts written as 0 when the field is null, so that differences such as VALOR -
    // VALOR_RECEBIDO in the list query do not turn null.
    const char* const zeros[] = {"VALOR", "MULTA", "MORA_DIARIA", "DESCONTO", "VALOR_RECEBIDO", "COMISSAO",
                                 "TERMO_RESPONSABILIDADE", "DESPESAS", "NUMERO_COBRANCA", "VALOR_LUCRO_PERDA",
                                 "VALOR_FECHAMENTO_CAMBIO"};
    // Dates stored without their time. The due-date criteria compare with whole days, and a title
    // due on the 10th at 14:00 would otherwise fall outside a period that ends on the 10th.
    const char* const dias[] = {"DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "DATA_DESCONTO", "DATA_LUCRO_PERDA"};
    // Column names and values are built as two parallel strings, so a piece appended to one needs
    // its partner at the same place in the other. From DATA_BAIXA on, the columns named here are
    // missing from the update, so an edit leaves them as stored.
    std::string insCols = "SEQUENCIAL_TITULO_RECEBER, " + colunas + ", DATA_BAIXA, ABATIMENTO, ID_CONTRATO, SEQUENCIAL_ROMANEIO, MANUAL, USUARIO_CRIACAO, DATA_CRIACAO";
    std::string insVals = ":CHAVE";
    std::string upd;
    rtl::TStringList nomes;
    nomes.SetCommaText(colunas);
    for (int k = 0; k < nomes.Count(); ++k) {
        const std::string n = rtl::Trim(nomes[k]);
        insVals += ", :" + n;
        upd += (upd.empty() ? "" : ", ") + n + " = :" + n;
    }
    // These values stand in the order of the columns at the end of insCols. MANUAL comes from the
    // origin, 1 for 'D' and 0 for the rest, and the user and time of creation are taken from the
    // database session, not from the row.
    insVals += ", :DATA_BAIXA, NVL(:ABATIMENTO, 0), :ID_CONTRATO, NVL(:SEQUENCIAL_ROMANEIO, 0), DECODE(:ORIGEM, 'D', 1, 0), USER, SYSDATE";
    for (const char* z : zeros) {
        insCols += std::string(", ") + z;
        insVals += std::string(", NVL(:") + z + ", 0)";
        upd += std::string(", ") + z + " = NVL(:" + z + ", 0)";
    }
    for (const char* d : dias) {
        insCols += std::string(", ") + d;
        insVals += std::string(", TRUNC(:") + d + ")";
        upd += std::string(", ") + d + " = TRUNC(:" + d + ")";
    }
    Upd_Titulo_Receber->InsertSQL().SetText("INSERT /*PRG #4049*/ INTO KORVA_FIN.TITULO_RECEBER (" + insCols + ") VALUES (" + insVals + ")");
    Upd_Titulo_Receber->ModifySQL().SetText("UPDATE /*PRG #4049*/ KORVA_FIN.TITULO_RECEBER SET " + upd +
                                            " WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_CHAVE");
    Upd_Titulo_Receber->DeleteSQL().SetText(
        "DELETE /*PRG #4049*/ FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_CHAVE");
    Q_Titulo_Receber->SetUpdateObject(Upd_Titulo_Receber.get());
    Q_Titulo_Receber->BeforeOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberBeforeOpen(d); };
    Q_Titulo_Receber->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterOpen(d); };
    Q_Titulo_Receber->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterInsert(d); };
    Q_Titulo_Receber->BeforePost = [this](db::TDataSet& d) { Q_Titulo_ReceberBeforePost(d); };
    Q_Titulo_Receber->AfterPost = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterPost(d); };
    DS_Titulo_Receber = std::make_unique<db::TDataSource>(Q_Titulo_Receber.get());

    DBLookupComboBox1 = &Controle<ui::TComboBox>(*this, "DBLookupComboBox1");
    ComboBox1 = &Controle<ui::TComboBox>(*this, "ComboBox1");
    for (const CampoPesquisa& c : kCampos) ComboBox1->Items().Add(c.nome);
    ComboBox2 = &Controle<ui::TComboBox>(*this, "ComboBox2");
    PreencheItens(*ComboBox2, kOperadoresNumero);
    Word_Search = &Controle<ui::TEdit>(*this, "Word_Search");
    edtDataInicial = &Controle<ui::TEdit>(*this, "edtDataInicial");
    edtDataFinal = &Controle<ui::TEdit>(*this, "edtDataFinal");
    RadioMaiuscula = &Controle<ui::TRadioButton>(*this, "RadioMaiuscula");
    RadioMinuscula = &Controle<ui::TRadioButton>(*this, "RadioMinuscula");
    RadioIdentico = &Controle<ui::TRadioButton>(*this, "RadioIdentico");
    RadioMaiuscula->SetChecked(true);
    CheckBox1 = &Controle<ui::TCheckBox>(*this, "CheckBox1");
    CheckBox1->SetCaption("Abertos");
    CheckBox1->SetChecked(true);
    CheckBox2 = &Controle<ui::TCheckBox>(*this, "CheckBox2");
    CheckBox2->SetCaption("Liquidados");
    CheckBox3 = &Controle<ui::TCheckBox>(*this, "CheckBox3");
    CheckBox3->SetCaption("Vencidos");
    for (ui::TCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        c->OnClick = [this, c](ui::TObject*) { StatusClick(*c); };
    B_Pesquisa = &Controle<ui::TButton>(*this, "B_Pesquisa");
    B_Pesquisa->SetCaption("Pesquisar");
    B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
    ComboBox1->OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };
    DBLookupComboBox1->OnChange = [this](ui::TObject* s) { EmpresaChange(s); };
    Word_Search->OnExit = [this](ui::TObject*) {
        if (ComboBox1->ItemIndex() == kItemGerado) Word_Search->SetText(NormalizaGerado(Word_Search->Text()));
    };

    ToggleSwitchFiltros = &Controle<ui::TToggleSwitch>(*this, "ToggleSwitchFiltros");
    ToggleSwitchFiltros->SetCaption("Opções de filtragem");
    ToggleSwitchFiltros->OnClick = [this](ui::TObject*) { ToggleSwitchFiltrosClick(); };

    grd_TituloReceber = &Controle<ui::TcxGrid>(*this, "grd_TituloReceber");
    view_TituloReceber = &ui::CreateControl<ui::TcxGridDBBandedTableView>(*this, "view_TituloReceber", grd_TituloReceber);
    view_TituloReceber->SetTabStop(true);
    view_TituloReceber->SetDataSource(DS_Titulo_Receber.get());
    view_TituloReceber->Options |= ui::dgMultiSelect;
    view_TituloReceber->DataController.GridMode = true;
    view_TituloReceber->AddBand("");
    view_TituloReceber->AddBand("Boleto");
    view_TituloReceber->AddBand("");
    view_TituloReceber->AddBand("Ordem Venda");
    // One grid column: its band by position, its query field, its title and whether it is shown.
    // The hidden entries still count as columns, so the name check in OrdenaGrid sees them.
    struct Coluna {
        int banda;
        const char* campo;
        const char* titulo;
        bool visivel;
    } colunasGrid[] = {{0, "CODIGO_EMPRESA", "Empresa", true}, {0, "CHAVE", "Chave", true}, {0, "CODIGO_ESPECIE", "Esp.", true},
                       {0, "NUMERO_TITULO", "Número", true}, {0, "CODIGO_CLIENTE", "Cliente", true},
                       {0, "DESCRICAO_TITULO", "Favorecido", true}, {0, "CIDADE_CLIENTE", "Cidade", true},
                       {0, "DATA_VENCIMENTO", "Vencimento", true}, {0, "CIFRA", "Moeda", true}, {0, "VALOR", "Valor", true},
                       {0, "DATA_BAIXA", "", false}, {0, "TIPO_COBRANCA", "", false},
                       {0, "QTDE_INCONSISTENCIAS", "", false}, {0, "QTDE_BOLETOS", "", false},
                       {1, "check", "Gerar", true}, {1, "GERADO", "Gerado", true},
                       {1, "DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", true},
                       {2, "VALOR_CANCELADO", "Valor Cancelado", true}, {2, "VALOR_RECEBIDO_GRID", "Valor Recebido", true},
                       {2, "VALOR_ATUALIZADO", "Valor Atualizado", true}, {2, "DATA_EMISSAO", "Emissão", true},
                       {2, "CODIGO_TIPO_BAIXA", "Tipo Baixa", true}, {2, "CODIGO_EMPENHO", "Empenho", true},
                       {2, "DATA_BAIXA", "Liquidacao", true}, {2, "SEQUENCIAL_BORDERO", "Borderô", true},
                       {3, "NUMERO_ORDEM_VENDA", "No. Ordem Venda", true},
                       {3, "NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", true},
                       {3, "NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente", true}};
    for (const Coluna& c : colunasGrid) {
        ui::TColumn& col = view_TituloReceber->AddColumn(c.campo, c.titulo, 80);
        col.BandIndex = c.banda;
        col.Visible = c.visivel;
        col.ReadOnly = true;
    }
    {
        // "Gerar" is the only editable column; a tick only marks the row, and posts at once
        ui::TColumn& gerar = view_TituloReceber->Columns(view_TituloReceber->FindColumn("check"));
        gerar.ReadOnly = false;
        gerar.Kind = ui::TColumnKind::ckCheck;
        gerar.ValueChecked = "1";
        gerar.ValueUnchecked = "0";
        gerar.Properties.OnEditValueChanged = [this](ui::TObject*) {
            // The flag makes the before-post and after-post handlers skip their work for this
            // post. It is cleared once more at the end because the after-post handler clears it
            // only when a post took place.
            vSelecao = true;
            if (Q_Titulo_Receber->State() == db::dsEdit) Q_Titulo_Receber->Post();
            vSelecao = false;
        };
        ui::TColumn& gerado = view_TituloReceber->Columns(view_TituloReceber->FindColumn("GERADO"));
        gerado.Kind = ui::TColumnKind::ckButton;
        gerado.Properties.OnButtonClick = [this](ui::TObject*) { VisualizaInconsistencias(); };
    }
    view_TituloReceber->OnDrawCell = [this](ui::TObject* s, ui::TColumn& c, ui::TCellStyle& st) {
        view_TituloReceberCustomDrawCell(s, c, st);
    };
    view_TituloReceber->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    view_TituloReceber->OnTitleClick = [this](ui::TColumn& c) { view_TituloReceberTitleClick(c); };
    b_SelecionarTodos = &Controle<ui::TButton>(*this, "b_SelecionarTodos");
    b_SelecionarTodos->SetCaption("Selecionar Todos");
    b_SelecionarTodos->OnClick = [this](ui::TObject*) { MarcaSelecao(1); };
    b_DesmarcarTodos = &Controle<ui::TButton>(*this, "b_DesmarcarTodos");
    b_DesmarcarTodos->SetCaption("Desmarcar Todos");
    b_DesmarcarTodos->OnClick = [this](ui::TObject*) { MarcaSelecao(0); };
    b_InverterSelecao = &Controle<ui::TButton>(*this, "b_InverterSelecao");
    b_InverterSelecao->SetCaption("Inverter Seleção");
    b_InverterSelecao->OnClick = [this](ui::TObject*) { InverteSelecao(); };
    btnInconsistencias = &Controle<ui::TButton>(*this, "btnInconsistencias");
    btnInconsistencias->SetCaption("Gerado");
    btnInconsistencias->SetHint("Visualizar as inconsistências");
    btnInconsistencias->OnClick = [this](ui::TObject*) { VisualizaInconsistencias(); };
    b_Boleto = &Controle<ui::TButton>(*this, "b_Boleto");
    b_Boleto->SetCaption("&Boleto");
    b_Boleto->OnClick = [this](ui::TObject*) { b_BoletoClick(); };
    b_exportar = &Controle<ui::TButton>(*this, "b_exportar");
    b_exportar->SetCaption("E&xportar");
    b_exportar->OnClick = [this](ui::TObject*) { b_exportarClick(); };
    Exportar1 = &PopupMenu1->AddItem(*this, "Exportar1", "Exportar");
    Exportar1->OnClick = [this](ui::TObject*) { b_exportarClick(); };
    MainTable = Q_Titulo_Receber.get();
    cxGridBandTV = view_TituloReceber;
    OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { FormKeyDown(s, k, sh); };
    B_Print->SetEnabled(true);
}

// Detaches the view and the editor form from the data source before it is destroyed. The members
// of this class go away before the base form that owns the controls, so a view still attached
// would hold a pointer to a data source that is gone.
TF_Titulo_Receber_Novo::~TF_Titulo_Receber_Novo() {
    if (view_TituloReceber) view_TituloReceber->SetDataSource(nullptr);
    if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->Liga(nullptr);
    if (F_Titulo_Receber_Novo == this) F_Titulo_Receber_Novo = nullptr;
}

// Creates the editor form, links it with the list in both directions and fills the company list.
// The original SQL is saved here, before the first open rewrites it, and B_PesquisaClick goes back
// to that text for each search.
void TF_Titulo_Receber_Novo::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    id_adiantamento_fornecedor = 0;
    ConsultaParametrosCobranca = false;
    F_Titulo_Receber_Novo_Detalhe = &ui::Create<TF_Titulo_Receber_Novo_Detalhe>(*this, "F_Titulo_Receber_Novo_Detalhe");
    ::F_Titulo_Receber_Novo_Detalhe = F_Titulo_Receber_Novo_Detalhe;
    F_Titulo_Receber_Novo_Detalhe->Lista = this;
    F_Titulo_Receber_Novo_Detalhe->Liga(DS_Titulo_Receber.get());
    sql_anterior = Q_Titulo_Receber->SQL().Text();
    Q_Empresa->Open();
    // codigosEmpresa_ and the combo items run in parallel, so they are cleared and filled
    // together. The row with code 0 stands wherever the ordering by name puts it, which is why its
    // position is noted in the loop.
    codigosEmpresa_.clear();
    DBLookupComboBox1->Items().Clear();
    int todas = 0;
    for (Q_Empresa->First(); !Q_Empresa->Eof(); Q_Empresa->Next()) {
        if (Q_Empresa->FieldByName("CODIGO_EMPRESA").AsFloat() == 0) todas = static_cast<int>(codigosEmpresa_.size());
        codigosEmpresa_.push_back(Q_Empresa->FieldByName("CODIGO_EMPRESA").AsFloat());
        DBLookupComboBox1->Items().Add(Q_Empresa->FieldByName("RAZAO_SOCIAL").AsString());
    }
    DBLookupComboBox1->SetItemIndex(todas);
    LimpaClausulaIn(33);
}

// Brings the search back to its starting state when the form is shown and runs a first search. The
// sort is cleared before that, because the before-open handler would otherwise add the ordering
// left from the last showing.
void TF_Titulo_Receber_Novo::FormShow(ui::TObject* Sender) {
    vSelecao = false;
    OrdenacaoCxGrid.clear();
    ordemGrade_.clear();
    ComboBox1->SetItemIndex(0);
    ComboBox1Change(ComboBox1);
    const std::string hoje = rtl::DateToStr(rtl::DateOf(DataHoraServidor()));
    edtDataInicial->SetText(hoje);
    edtDataFinal->SetText(hoje);
    ToggleSwitchFiltros->SetSwitchState(ui::TToggleSwitchState::tssOff);
    B_Pesquisa->Click();
    TF_EntryGrid2::FormShow(Sender);
    ComboBox2->SetItemIndex(0);
    consulta = false;
}

// Turns the usual ways of typing yes and no into the spelling that Gerado() returns, since the
// query compares with exactly that. " SIM " gives "Sim" and "nao" gives "Não"; other text comes
// back unchanged, spaces included.
std::string TF_Titulo_Receber_Novo::NormalizaGerado(const std::string& texto) {
    const std::string t = rtl::LowerCase(rtl::Trim(texto));
    if (t == "sim") return "Sim";
    // The third spelling covers a LowerCase that changes plain letters but leaves the accented
    // capital: NÃO then arrives here as nÃo.
    if (t == "não" || t == "nao" || t == "nÃo") return "Não";
    return texto;
}

// Prepares the inputs for the chosen field. The typed text is dropped, because text meant for one
// field may not convert for the next, and the operator list is replaced. For the period the word
// field is hidden and the two dates start as today, taken from the server clock.
void TF_Titulo_Receber_Novo::ComboBox1Change(ui::TObject*) {
    Word_Search->SetText("");
    Word_Search->SetVisible(true);
    const int i = ComboBox1->ItemIndex();
    if (i == kItemPeriodo) {
        PreencheItens(*ComboBox2, "Entre");
        Word_Search->SetVisible(false);
        const std::string hoje = rtl::DateToStr(rtl::DateOf(DataHoraServidor()));
        edtDataInicial->SetText(hoje);
        edtDataFinal->SetText(hoje);
    } else {
        PreencheItens(*ComboBox2, ItemNumerico(i) ? kOperadoresNumero : kOperadoresTexto);
    }
}

// Keeps at least one status box ticked. When the last one is cleared another is ticked in its
// place: clearing Abertos ticks Liquidados, and clearing either of the others ticks Abertos.
// Without this the flags would be N, N, N, for which the before-open handler adds no status block,
// so the list would not be restricted by status at all.
void TF_Titulo_Receber_Novo::StatusClick(ui::TCheckBox& clicada) {
    if (CheckBox1->Checked() || CheckBox2->Checked() || CheckBox3->Checked()) return;
    if (&clicada == CheckBox1) CheckBox2->SetChecked(true);
    else CheckBox1->SetChecked(true);
}

// Reopens the list for the company just chosen. The parameter is set before Open, because the
// before-open handler reads it to decide on the company block. Nothing happens without a selection
// or before the first search.
void TF_Titulo_Receber_Novo::EmpresaChange(ui::TObject*) {
    const int i = DBLookupComboBox1->ItemIndex();
    if (i < 0 || !Q_Titulo_Receber->Active()) return;
    Q_Titulo_Receber->Close();
    Q_Titulo_Receber->ParamByName("EMPRESA").SetAsFloat(codigosEmpresa_.at(static_cast<size_t>(i)));
    Q_Titulo_Receber->Open();
}

// Starts a search from the saved SQL text, so that the operators written into the text by the
// previous search are gone and the new ones can replace the placeholders again.
void TF_Titulo_Receber_Novo::B_PesquisaClick(ui::TObject*) {
    if (!rtl::Trim(Word_Search->Text()).empty() && ComboBox1->ItemIndex() == kItemGerado)
        Word_Search->SetText(NormalizaGerado(Word_Search->Text()));
    vSelecao = false;
    ui::TCursorScope ampulheta(ui::TCursor::crHourGlass);
    Q_Titulo_Receber->Close();
    Q_Titulo_Receber->SQL().SetText(sql_anterior);
    const int i = DBLookupComboBox1->ItemIndex();
    Q_Titulo_Receber->ParamByName("EMPRESA").SetAsFloat(i >= 0 ? codigosEmpresa_.at(static_cast<size_t>(i)) : 0);
    // A key of 0 means no search by key. A caller that opens the query with another key is limited
    // to that title, whatever the status boxes and the search field say.
    Q_Titulo_Receber->ParamByName("CHAVE").SetAsFloat(0);
    Q_Titulo_Receber->ParamByName("ABERTO").SetAsString(CheckBox1->Checked() ? "S" : "N");
    Q_Titulo_Receber->ParamByName("LIQUIDADO").SetAsString(CheckBox2->Checked() ? "S" : "N");
    Q_Titulo_Receber->ParamByName("VENCIDO").SetAsString(CheckBox3->Checked() ? "S" : "N");
    view_TituloReceber->DataController.GridMode = ToggleSwitchFiltros->SwitchState() == ui::TToggleSwitchState::tssOff;
    Q_Titulo_Receber->Open();
}

void TF_Titulo_Receber_Novo::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
    if (Key != ui::VK_F9) return;
    Key = 0;
    B_Pesquisa->Click();
}

void TF_Titulo_Receber_Novo::ToggleSwitchFiltrosClick() {
    view_TituloReceber->DataController.GridMode = ToggleSwitchFiltros->SwitchState() == ui::TToggleSwitchState::tssOff;
}

// Colours a row by its state: black once settled, red when unpaid and due before today, blue
// otherwise. The comparison is strict and on whole days, so on the 10th a title due on the 9th is
// red and one due on the 10th is blue; an unpaid title without a due date is blue too. A selected
// cell gets white on navy and skips these rules.
void TF_Titulo_Receber_Novo::view_TituloReceberCustomDrawCell(ui::TObject*, ui::TColumn&, ui::TCellStyle& Style) {
    db::TDataSet& d = *Q_Titulo_Receber;
    if (!d.Active() || d.IsEmpty()) return;
    if (Style.Selected) {
        Style.Color = ui::clNavy;
        Style.FontColor = ui::clWhite;
        return;
    }
    Style.FontStyle = 0;
    // This runs for each drawn cell, so the two fields are looked up once and kept. The
    // before-open handler drops the pointers, because a new open may replace the field objects.
    if (!vencimentoCor_) vencimentoCor_ = &d.FieldByName("DATA_VENCIMENTO");
    if (!baixaCor_) baixaCor_ = &d.FieldByName("DATA_BAIXA");
    const db::TField& vencimento = *vencimentoCor_;
    if (!baixaCor_->IsNull()) Style.FontColor = ui::clBlack;
    else if (!vencimento.IsNull() && rtl::DateOf(vencimento.AsDateTime()) < rtl::Date()) Style.FontColor = ui::clRed;
    else Style.FontColor = ui::clBlue;
}

// Sets the display formats again after an open and lets the editor form open its detail data for
// the list. FindField is used in place of FieldByName so that a column missing from the result is
// passed over.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterOpen(db::TDataSet& d) {
    for (const char* c : {"VALOR", "VALOR_CONVERTIDO", "VALOR_CANCELADO", "VALOR_RECEBIDO", "VALOR_LUCRO_PERDA", "ABATIMENTO",
                          "DESCONTO", "MULTA", "VALOR_ATUALIZADO", "VALOR_ABERTO", "VALOR_RECEBIDO_GRID",
                          "VALOR_TOTAL_CONVERTIDO", "VALOR_ATUALIZADO_DOLAR", "VALOR_ABERTO_DOLAR"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    for (const char* c : {"MORA_DIARIA", "VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.0000");
    // the quotation of today is computed by the query, never stored: the
    // editor's history page zeroes it for a settled title, which is no change
    if (db::TField* f = d.FindField("COTACAO_HOJE")) f->SetProviderFlags(0);
    if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->AbreDetalhesLista();
}

// Replaces the double equals placeholder in one criterion block with the chosen operator. The
// placeholder is not valid in the database's SQL, so a numbered block from 00 to 20 that is
// switched on must pass through here before the query opens. For CRITERIO-11 and >= the condition
// becomes T.VALOR >= :VALOR.
void TF_Titulo_Receber_Novo::AplicaOperadorCriterio(const std::string& bloco, const std::string& operador) {
    // Only an operator of the list may replace the placeholder.
    bool conhecido = false;
    for (const char* o : kOperadoresValidos) conhecido = conhecido || operador == o;
    if (!conhecido) throw rtl::Exception("Operador inválido: " + operador);
    // The three text searches share LIKE; the percent signs that tell them apart are put into the
    // value by the before-open handler.
    const std::string sql = (operador == "Contendo" || operador == "Iniciado" || operador == "Finalizado") ? "LIKE" : operador;
    // The text is handled line by line because a block stands on one line of the query; looking
    // for its opening marker keeps the other placeholders untouched.
    std::vector<std::string> linhas = Q_Titulo_Receber->SQL().Lines();
    for (std::string& l : linhas)
        if (l.find("/*" + bloco + "(I)*/") != std::string::npos) l = SubstituiTexto(l, "==", sql);
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\n";
    Q_Titulo_Receber->SQL().SetText(texto);
}

// Turns the state of the form and the parameters set by the caller into the final SQL, for each
// open of the list, including those after a sort or a change of company. It reads the parameters
// first, then chooses the blocks, writes the operator, binds the values and ends with the
// ordering.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforeOpen(db::TDataSet&) {
    vencimentoCor_ = baixaCor_ = nullptr;
    db::TQuery& q = *Q_Titulo_Receber;
    auto param = [&](const char* n) -> db::TParam& { return q.ParamByName(n); };
    // a caller that sets none of the status flags gets no status block
    for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        if (param(n).Value().IsNull()) param(n).SetAsString("'S'");
    if (param("CHAVE").Value().IsNull()) param("CHAVE").SetAsFloat(0);
    if (param("EMPRESA").Value().IsNull()) param("EMPRESA").SetAsFloat(0);
    // Copied before the SQL text is changed, since changing it may rebuild the parameters and drop
    // their values; they are bound again from these copies further down.
    const rtl::Variant empresa = param("EMPRESA").Value(), chave = param("CHAVE").Value();
    const std::string aberto = param("ABERTO").AsString(), liquidado = param("LIQUIDADO").AsString(),
                      vencido = param("VENCIDO").AsString();
    AlternaBlocosSQL(q, TodosBlocos(), false);
    std::vector<std::string> ligar;
    bool restringe = false;
    {
        // A user whose employee record holds 0 here sees just the titles they created. An empty
        // value means no restriction.
        const rtl::Variant v = BuscaValorCampo("KORVA_RH.FUNCIONARIO", "VISUALIZAR_TITULO_RECEBER", "USERNAME", "",
                                               rtl::Variant(rtl::Trim(UsuarioBanco())));
        restringe = !v.IsNull() && v.AsFloat() == 0;
    }
    if (restringe) ligar.push_back("CRITERIO-U");
    if (empresa.AsFloat() != 0) ligar.push_back("CRITERIO-E");
    // A search by key drops the status, field and period criteria, but the user and company blocks
    // chosen above still apply.
    const bool porChave = chave.AsFloat() != 0;
    if (porChave) {
        ligar.push_back("CRITERIO-01");
    } else {
        // The letters stand for open, settled and overdue. SNN gives unpaid titles due today or
        // later, SNS unpaid titles whatever their due date, NNS unpaid titles due before today,
        // and SSN those due today or later together with settled ones. SSS, NNN and the value set
        // above for a caller without flags match no branch, so no status block is added.
        const std::string s = aberto + liquidado + vencido;
        if (s == "SNN") ligar.insert(ligar.end(), {"CRITERIO-A", "CRITERIO-B"});
        else if (s == "SSN") ligar.push_back("CRITERIO-F");
        else if (s == "SNS") ligar.push_back("CRITERIO-A");
        else if (s == "NSN") ligar.push_back("CRITERIO-D");
        else if (s == "NSS") ligar.push_back("CRITERIO-C");
        else if (s == "NNS") ligar.insert(ligar.end(), {"CRITERIO-A", "CRITERIO-C"});
    }
    const int item = ComboBox1->ItemIndex();
    const std::string texto = Word_Search->Text();
    // The field number is the block number, so field 4 switches on CRITERIO-04. Blank text means
    // no field criterion, and the period is left out because it does not use the word field.
    if (!porChave && !rtl::Trim(texto).empty() && item >= 0 && item != kItemPeriodo)
        ligar.push_back("CRITERIO-" + rtl::FormatFloat("00", item));
    if (!porChave && item == kItemPeriodo) ligar.push_back("CRITERIO-21");
    AlternaBlocosSQL(q, ligar, true);
    if (porChave) {
        if (ComboBox2->Items().Count() > 3) ComboBox2->SetItemIndex(3);
        // The placeholder of the key block still needs an operator, and a search by key uses
        // equality whatever the combo shows.
        AplicaOperadorCriterio("CRITERIO-01", "=");
    }
    // every parameter is present through the echo columns: bind them all
    param("EMPRESA").SetValue(empresa);
    param("CHAVE").SetValue(chave);
    param("ABERTO").SetAsString(aberto);
    param("LIQUIDADO").SetAsString(liquidado);
    param("VENCIDO").SetAsString(vencido);
    param("HOJE").SetAsDate(rtl::DateOf(DataHoraServidor()));
    param("USUARIO").SetAsString(rtl::Trim(UsuarioBanco()));
    // The search parameters are cleared to null first, so that values of an earlier search do not
    // show up in the echo columns. CHAVE is skipped, as it was bound just above, and so is the
    // empty name of the period entry.
    for (const CampoPesquisa& c : kCampos)
        if (*c.parametro && std::string(c.parametro) != "CHAVE") param(c.parametro).SetValue(rtl::Variant::Null());
    param("DATA_INICIAL").SetValue(rtl::Variant::Null());
    param("DATA_FINAL").SetValue(rtl::Variant::Null());
    if (!porChave && item == kItemPeriodo) {
        // BETWEEN includes both ends, so the same date in both fields gives that single day, and a
        // start after the end gives no rows. A date that cannot be read raises an error here and
        // the query does not open.
        param("DATA_INICIAL").SetAsDate(rtl::DateOf(rtl::StrToDate(edtDataInicial->Text())));
        param("DATA_FINAL").SetAsDate(rtl::DateOf(rtl::StrToDate(edtDataFinal->Text())));
    } else if (!porChave && !rtl::Trim(texto).empty() && item >= 0) {
        const CampoPesquisa& campo = kCampos[item];
        const std::string operador = ComboBox2->Text();
        AplicaOperadorCriterio("CRITERIO-" + rtl::FormatFloat("00", item), operador);
        std::string valor = texto;
        // The result of Gerado() is mixed case, so changing the case of the typed value would make
        // it match nothing. For the other fields RadioIdentico, the case with neither branch,
        // leaves the text as typed.
        if (item != kItemGerado) {
            if (RadioMaiuscula->Checked()) valor = rtl::UpperCase(valor);
            else if (RadioMinuscula->Checked()) valor = rtl::LowerCase(valor);
        }
        // The trim comes before the percent signs, so stray spaces do not end up inside the
        // pattern. With capitals chosen, " silva " becomes %SILVA% for Contendo, SILVA% for
        // Iniciado and %SILVA for Finalizado.
        valor = rtl::Trim(valor);
        if (operador == "Contendo") valor = "%" + valor + "%";
        else if (operador == "Iniciado") valor += "%";
        else if (operador == "Finalizado") valor = "%" + valor;
        db::TParam& p = param(campo.parametro);
        switch (campo.tipo) {
            case CampoPesquisa::Texto: p.SetAsString(valor); break;
            case CampoPesquisa::Numero: p.SetAsFloat(rtl::StrToFloat(valor)); break;
            case CampoPesquisa::NumeroOuZero: {
                double n = 0;
                p.SetAsFloat(rtl::TryStrToFloat(valor, n) ? n : 0);
                break;
            }
            case CampoPesquisa::Data: p.SetAsDate(rtl::StrToDate(valor)); break;
        }
    }
    // the ordering comes only from the grid's own columns
    const std::string sql = q.SQL().Text();
    // After a sorted open the ordering marker has been replaced, so a reopen on the same text cuts
    // off the last ORDER BY and puts the marker back. That last one is the outer ordering, as the
    // inner one stands earlier in the text; without the cut a second sort would have no marker to
    // replace.
    if (sql.find("/*ORDENACAO*/") == std::string::npos) {
        const size_t at = sql.rfind(" ORDER BY ");
        q.SQL().SetText((at == std::string::npos ? sql : sql.substr(0, at) + "\n") + "\n/*ORDENACAO*/");
    }
    if (!OrdenacaoCxGrid.empty()) SubstituiMarcadorSQL(q, "/*ORDENACAO*/", " ORDER BY " + OrdenacaoCxGrid);
}

// Sorts by reopening the query with a new outer ORDER BY. A pair holds a field name and true for
// descending, so VALOR with true and CHAVE with false give "VALOR DESC ,CHAVE ASC". An empty list
// leaves the present order alone.
void TF_Titulo_Receber_Novo::OrdenaGrid(const std::vector<std::pair<std::string, bool>>& colunas) {
    if (colunas.empty()) return;
    std::string ordem;
    for (const auto& [campo, desc] : colunas) {
        bool daGrade = false;
        // The name goes into the SQL as text, so it has to equal the field name of a grid column,
        // hidden ones included. The exception comes before OrdenacaoCxGrid is changed, so the
        // previous sort stays in place.
        for (int k = 0; k < view_TituloReceber->ColumnCount(); ++k)
            daGrade = daGrade || view_TituloReceber->Columns(k).FieldName == campo;
        if (!daGrade) throw rtl::Exception("Coluna desconhecida: " + campo);
        ordem += (ordem.empty() ? "" : ",") + campo + (desc ? " DESC " : " ASC");
    }
    OrdenacaoCxGrid = ordem;
    Q_Titulo_Receber->Close();
    Q_Titulo_Receber->Open();
}

// Sorts by the clicked column, ascending at first and descending on a second click in a row; a
// third click starts again with ascending. The tick column is left out, because its alias is
// quoted lower case in the query while OrdenaGrid writes names without quotes.
void TF_Titulo_Receber_Novo::view_TituloReceberTitleClick(ui::TColumn& Column) {
    if (Column.FieldName == "check") return;
    const bool desc = ordemGrade_.size() == 1 && ordemGrade_[0].first == Column.FieldName && !ordemGrade_[0].second;
    ordemGrade_ = {{Column.FieldName, desc}};
    OrdenaGrid(ordemGrade_);
}

// Writes the given tick, 1 or 0, into the listed rows by editing and posting them one by one. The
// loop leaves the dataset at its end rather than on the row that was current.
void TF_Titulo_Receber_Novo::MarcaSelecao(int valor) {
    if (!Q_Titulo_Receber->Active()) return;
    vSelecao = true;
    for (Q_Titulo_Receber->First(); !Q_Titulo_Receber->Eof(); Q_Titulo_Receber->Next()) {
        // Set again for each row, because the after-post handler clears the flag. Without this a
        // later row whose tick already has the value would go through the full checks of a save.
        vSelecao = true;
        Q_Titulo_Receber->Edit();
        Q_Titulo_Receber->FieldByName("check").SetAsInteger(valor);
        Q_Titulo_Receber->Post();
    }
    vSelecao = false;
}

// Flips the tick of each listed row; a value other than 0 becomes 0. The flag is set inside the
// loop for the same reason as in MarcaSelecao.
void TF_Titulo_Receber_Novo::InverteSelecao() {
    if (!Q_Titulo_Receber->Active()) return;
    for (Q_Titulo_Receber->First(); !Q_Titulo_Receber->Eof(); Q_Titulo_Receber->Next()) {
        vSelecao = true;
        Q_Titulo_Receber->Edit();
        db::TField& f = Q_Titulo_Receber->FieldByName("check");
        f.SetAsInteger(f.AsInteger() == 0 ? 1 : 0);
        Q_Titulo_Receber->Post();
    }
    vSelecao = false;
}

// Fills a new title with its starting values. The key is drawn from the sequence here and not on
// save, so the row already has its CHAVE when the before-post handler looks for an advance linked
// to it.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterInsert(db::TDataSet& d) {
    d.FieldByName("CHAVE").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_TITULO_RECEBER"));
    const int i = DBLookupComboBox1->ItemIndex();
    const double escolhida = i >= 0 ? codigosEmpresa_.at(static_cast<size_t>(i)) : 0;
    d.FieldByName("CODIGO_EMPRESA").SetValue(escolhida != 0 ? rtl::Variant(escolhida) : EmpresaAtual());
    d.FieldByName("CODIGO_EMPRESA_LOCAL").SetValue(d.FieldByName("CODIGO_EMPRESA").Value());
    d.FieldByName("RAZAO_SOCIAL_EMPRESA_ORIGEM")
        .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", d.FieldByName("CODIGO_EMPRESA").Value()));
    // Origin D, the manual flag 1 and approval P go together: the before-post handler works out
    // the flag from the origin again, and turns P into A where no approval is asked for.
    d.FieldByName("ORIGEM").SetAsString("D");
    d.FieldByName("MANUAL").SetAsInteger(1);
    d.FieldByName("SITUACAO_APROVACAO").SetAsString("P");
    d.FieldByName("DESCRICAO_SITUACAO_APROVACAO").SetAsString("Pendente");
    d.FieldByName("CODIGO_INDICE")
        .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_INDICE", "CODIGO_EMPRESA", "", d.FieldByName("CODIGO_EMPRESA").Value()));
    d.FieldByName("DATA_EMISSAO").SetAsDateTime(rtl::Date());
    std::unique_ptr<db::TQuery> q;
    // The proposed kind is the one with the highest code. The insert and update do not write
    // CODIGO_ESPECIE; the before-post handler finds SEQUENCIAL_ESPECIE_TITULO from it.
    AbreConsulta(q, "SELECT /*PRG #4049*/ E.CODIGO_ESPECIE, E.DESCRICAO FROM KORVA_FIN.ESPECIE_TITULO E "
                    "WHERE E.CODIGO_ESPECIE = (SELECT MAX(CODIGO_ESPECIE) FROM KORVA_FIN.ESPECIE_TITULO)");
    if (!q->IsEmpty()) {
        d.FieldByName("CODIGO_ESPECIE").SetValue(q->FieldByName("CODIGO_ESPECIE").Value());
        d.FieldByName("DESCRICAO_ESPECIE_TITULO").SetValue(q->FieldByName("DESCRICAO").Value());
    }
    d.FieldByName("VALOR_FECHAMENTO_CAMBIO").SetAsFloat(0);
    d.FieldByName("NUMERO_TITULO_BANCO").SetAsString(".");
}

// Looks up the entity behind a customer or agent and asks whether it is active. A null entity
// gives false without the second lookup.
bool TF_Titulo_Receber_Novo::ParteAtiva(const std::string& tabela, const std::string& chave, const rtl::Variant& codigo) {
    const rtl::Variant entidade = BuscaValorCampo(tabela, "ID_ENTIDADE", chave, "", codigo);
    return !entidade.IsNull() && EntidadeAtiva(entidade.AsFloat()) != 0;
}

bool TF_Titulo_Receber_Novo::ExigeAprovacaoManual(const rtl::Variant& empresa) {
    const rtl::Variant exige =
        BuscaValorCampo("KORVA_FIN.PARAMETROS", "OBRIG_APROV_RECEBER_MANUAIS", "CODIGO_EMPRESA", "", empresa);
    return !exige.IsNull() && exige.AsInteger() == 1;
}

std::string TF_Titulo_Receber_Novo::MensagemParteInativa(const std::string& parte) {
    return "Atenção! Esse " + parte + " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
}

// The accounting parameter by name; a row of the title's company wins over the general one.
int TF_Titulo_Receber_Novo::DiasEmissaoTituloAvulso() {
    db::TQuery q("Q_DiasEmissao");
    q.SetDatabaseName("Data_Base");
    // The row of the company sorts first and only the first row is read. A missing or null value
    // gives 0, which habilitarDataEmissao takes as the rule being switched off. If the title has
    // no company, the comparison with null matches nothing and the general row remains.
    q.SQL().SetText(" SELECT C.VALOR_N FROM KORVA_FIS.PARAMETRO_CONTABIL C "
                    "  WHERE C.NOME = 'p$dias_emissao_titulo_avulso' "
                    "    AND (C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IS NULL) "
                    "  ORDER BY CASE WHEN C.CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END");
    q.ParamByName("empresa").SetValue(Q_Titulo_Receber->FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    return q.IsEmpty() || q.Fields()[0].IsNull() ? 0 : q.Fields()[0].AsInteger();
}

// The issue date rule concerns a title being inserted whose origin starts with D, and only where
// the parameter is above 0. The parameter is tested last, so its query is not run for the other
// cases.
bool TF_Titulo_Receber_Novo::habilitarDataEmissao(db::TDataSet& dataSet) {
    return dataSet.State() == db::dsInsert && rtl::LeftStr(dataSet.FieldByName("ORIGEM").AsString(), 1) == "D" &&
           DiasEmissaoTituloAvulso() > 0;
}

// Accepts an issue date from n days ago up to today, both ends included. With n = 5 on 20 March,
// the 15th and the 20th pass, while the 14th and the 21st are refused with a message. A missing
// date becomes a number far below the window and is refused too.
bool TF_Titulo_Receber_Novo::ValidaDataEmissao() {
    if (!habilitarDataEmissao(*Q_Titulo_Receber)) return true;
    const int n = DiasEmissaoTituloAvulso();
    const rtl::TDateTime hoje = rtl::Date();
    const db::TField& f = Q_Titulo_Receber->FieldByName("DATA_EMISSAO");
    const rtl::TDateTime emissao = f.IsNull() ? -1e9 : rtl::DateOf(f.AsDateTime());
    if (emissao >= hoje - n && emissao <= hoje) {
        if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->RaruzoDBDateTimeEdit1->SetReadOnly(true);
        return true;
    }
    ui::MessageDlg("Data de Emissão não permitida!\r Informe uma data entre " + rtl::DateToStr(hoje - n) + " e " +
                       rtl::DateToStr(hoje),
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    return false;
}

// Writes one message for a title. Since Gerado() looks for such rows, the title counts as 'Não'
// the next time the list is opened, even if it has a slip.
void TF_Titulo_Receber_Novo::InsereInconsistencia(double sequencial_titulo_receber, const std::string& msg) {
    db::TQuery q("Q_InsereInconsistencia");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("INSERT /*PRG #4049*/ INTO KORVA_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, "
                    "SEQUENCIAL_TITULO_RECEBER, MENSAGEM, DATA_CRIACAO) VALUES "
                    "(KORVA_FIN.SQ_TITULO_RECEB_INCONSISTENCIA.NEXTVAL, :sequencial, :mensagem, SYSDATE)");
    q.ParamByName("sequencial").SetAsFloat(sequencial_titulo_receber);
    q.ParamByName("mensagem").SetAsString(msg);
    q.ExecSQL();
    if (loteBoletos_) {
        const rtl::Variant numero = BuscaValorCampo("KORVA_FIN.TITULO_RECEBER", "NUMERO_TITULO", "SEQUENCIAL_TITULO_RECEBER",
                                                    "", rtl::Variant(sequencial_titulo_receber));
        inconsistenciasLote_.push_back({numero.IsNullOrEmpty() ? rtl::FloatToStr(sequencial_titulo_receber) : numero.AsString(), msg});
    }
}

// Completes and checks a title before it is posted. Stored values such as
// SEQUENCIAL_ESPECIE_TITULO and TIPO_COBRANCA are looked up from codes in the row, and the first
// failed check shows its message and stops the post, so the remaining checks do not run.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforePost(db::TDataSet& d) {
    db::TField& gerar = d.FieldByName("check");
    // Three kinds of post are let through: the second post that moves the due date, posts made by
    // the selection code, and an edit in which the tick differs from its old value.
    if (prorrogando_ || vSelecao || (!gerar.IsNull() && gerar.Value().AsString() != gerar.OldValue().AsString())) return;
    // erro does not return: Abort raises a silent exception after the message has been shown. The
    // lines after a call can therefore rely on the check having passed.
    auto erro = [](const std::string& m, ui::TMsgDlgType t = ui::TMsgDlgType::mtError) {
        ui::MessageDlg(m, t, ui::mbOK);
        rtl::Abort();
    };
    const bool novo = d.State() == db::dsInsert;
    if (novo) d.FieldByName("MANUAL").SetAsInteger(d.FieldByName("ORIGEM").AsString() == "D" ? 1 : 0);
    d.FieldByName("SEQUENCIAL_ESPECIE_TITULO")
        .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "sequencial_especie_titulo", "Codigo_especie", "",
                                  d.FieldByName("CODIGO_ESPECIE").Value()));
    if (novo && d.FieldByName("ORIGEM").AsString() == "F")
        erro("Não é possível incluir títulos com a Origem Faturamento!", ui::TMsgDlgType::mtInformation);
    // Same choice as the query makes: the customer's name if there is a customer, else the
    // description of the commitment. The column is computed, so this keeps the shown row in step
    // until the next open.
    d.FieldByName("DESCRICAO_TITULO")
        .SetValue(!d.FieldByName("CODIGO_CLIENTE").IsNull()
                      ? BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", d.FieldByName("CODIGO_CLIENTE").Value())
                      : BuscaValorCampo("KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "", d.FieldByName("CODIGO_EMPENHO").Value()));
    const int unificado = F_Titulo_Receber_Novo_Detalhe ? F_Titulo_Receber_Novo_Detalhe->plano_contas_unificado : 0;
    if (!EmpenhoDeReceita(d.FieldByName("CODIGO_EMPENHO").Value()))
        erro(unificado ? "A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"
                       : "O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !");
    const rtl::Variant obrigatorio = BuscaValorCampo("KORVA_FIN.PARAMETROS", "OBRIGATORIO_OBJETO_CUSTO", "CODIGO_EMPRESA", "",
                                                    d.FieldByName("CODIGO_EMPRESA").Value());
    // Asked for on new titles only, so an older title without a cost object is not stopped by this
    // rule when it is edited.
    const bool objetoObrigatorio = novo && !obrigatorio.IsNull() && obrigatorio.AsFloat() == 1 &&
                                   d.FieldByName("CODIGO_OBJETO_CUSTO").IsNull();
    if (unificado == 1 && F_Titulo_Receber_Novo_Detalhe) {
        TF_Titulo_Receber_Novo_Detalhe& ed = *F_Titulo_Receber_Novo_Detalhe;
        ed.verifica_conta_contabil(d.FieldByName("CODIGO_EMPENHO").AsFloat());
        db::TQuery& cc = *ed.Q_ContaContabil;
        if (!cc.IsEmpty() && cc.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() >= 1) {
            if (objetoObrigatorio) erro("Objeto de Custo Obrigatório");
            db::TQuery q("Q_ObjetoConta");
            q.SetDatabaseName("Data_Base");
            q.SQL().SetText("SELECT /*PRG #4049*/ COUNT(*) FROM KORVA_GER.OBJETO_CUSTO O, KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C "
                            "WHERE O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1 "
                            "AND C.CODIGO_CONTA_CONTABIL = :conta AND O.CODIGO_OBJETO_CUSTO = :objeto");
            q.ParamByName("conta").SetValue(cc.FieldByName("CODIGO_CONTA_CONTABIL").Value());
            q.ParamByName("objeto").SetValue(d.FieldByName("CODIGO_OBJETO_CUSTO").Value());
            q.Open();
            if (q.Fields()[0].AsInteger() == 0)
                erro("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
        }
        if (!cc.IsEmpty() && cc.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat() == 0 && !d.FieldByName("CODIGO_OBJETO_CUSTO").IsNull())
            d.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        if (!d.FieldByName("CODIGO_EMPENHO").IsNull() &&
            !ContaContabilVisivel(d.FieldByName("CODIGO_EMPENHO").Value(), d.FieldByName("CODIGO_EMPRESA").Value()))
            erro(kContaContabilInvalida);
    } else if (objetoObrigatorio) {
        erro("Objeto de Custo Obrigatório");
    }
    d.FieldByName("TIPO_COBRANCA")
        .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_COBRANCA", "TIPO", "ID_ESPECIE_COBRANCA", "",
                                  d.FieldByName("ID_ESPECIE_COBRANCA").Value()));
    if (F_Titulo_Receber_Novo_Detalhe) F_Titulo_Receber_Novo_Detalhe->ValidaContaCorrente();
    // supplier advance: the reimbursements may not pass the advance, compared in cents
    {
        // An advance recorded for this title wins; otherwise the value already in
        // id_adiantamento_fornecedor is kept, so a title not yet linked can be checked too. 0
        // means no advance, and the check is skipped.
        const rtl::Variant adiantamento = BuscaValorCampo("KORVA_FIN.ADIANTAMENTO_RESARCIMENTO", "ID_ADIANTAMENTO_FORNECEDOR",
                                                          "SEQUENCIAL_TITULO_RECEBER", "", d.FieldByName("CHAVE").Value());
        if (!adiantamento.IsNull()) id_adiantamento_fornecedor = adiantamento.AsFloat();
        if (id_adiantamento_fornecedor != 0) {
            db::TQuery q("Q_Adiantamento");
            q.SetDatabaseName("Data_Base");
            // The total leaves out this title, because its stored amount may differ from the one
            // being saved; the new amount is added in the comparison below.
            q.SQL().SetText(
                "SELECT /*PRG #4049*/ A.DATA_CRIACAO, ROUND(A.VALOR_ADIANTAMENTO, 2) VALOR_ADIANTAMENTO, ROUND(A.VALOR_PAGO, 2) VALOR_PAGO, "
                "ROUND(NVL((SELECT SUM(T.VALOR) FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO R, KORVA_FIN.TITULO_RECEBER T "
                "WHERE R.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER "
                "AND T.SEQUENCIAL_TITULO_RECEBER <> :chave), 0), 2) TOTAL_TITULO "
                "FROM KORVA_FIN.ADIANTAMENTO_FORNECEDOR A WHERE A.ID_ADIANTAMENTO_FORNECEDOR = :adiantamento");
            q.ParamByName("chave").SetValue(d.FieldByName("CHAVE").Value());
            q.ParamByName("adiantamento").SetAsFloat(id_adiantamento_fornecedor);
            q.Open();
            if (!q.IsEmpty()) {
                const double pago = q.FieldByName("VALOR_PAGO").AsFloat();
                const double total = q.FieldByName("TOTAL_TITULO").AsFloat();
                const double adiant = q.FieldByName("VALOR_ADIANTAMENTO").AsFloat();
                const double valor = d.FieldByName("VALOR").AsFloat();
                // With an advance of 1000.00, 300.00 compensated and 500.00 in other titles,
                // 200.00 gives 100000 cents, equal to the advance, and passes; 200.01 gives 100001
                // and is refused. Whole cents keep rounding errors of floating-point sums from
                // refusing an exact match.
                if (rtl::AmountToCents(pago) + rtl::AmountToCents(total) + rtl::AmountToCents(valor) > rtl::AmountToCents(adiant))
                    erro("Este título pertence a um Adiantamento de Fornecedores do dia " +
                         rtl::DateToStr(q.FieldByName("DATA_CRIACAO").AsDateTime()) + ".A somatória dos ressarcimentos: " +
                         rtl::FormatFloat("####0.00", total + valor) + " com valor compensado :" +
                         rtl::FormatFloat("####0.00", pago) + ", ultrapassa o valor do adiantamento:" +
                         rtl::FormatFloat("####0.00", adiant) + ". Por Favor, verifique!");
            }
        }
    }
    // inactive parties; an empty entity counts as inactive
    struct Parte {
        const char* codigo;
        const char* nome;
        const char* tabela;
        const char* chave;
        const char* parte;
    } partes[] = {
        {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Cliente"},
        {"CODIGO_CLIENTE_EMITENTE", "EMITENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Emitente"},
        {"CODIGO_REPRESENTANTE", "RAZAO_SOCIAL_REPRESENTANTE", "KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "Agente"},
    };
    for (const Parte& p : partes) {
        const db::TField& codigo = d.FieldByName(p.codigo);
        // A party that is not filled in, has code 0 or shows no name is not checked.
        if (codigo.IsNull() || codigo.AsFloat() == 0 || d.FieldByName(p.nome).AsString().empty()) continue;
        if (!ParteAtiva(p.tabela, p.chave, codigo.Value())) erro(MensagemParteInativa(p.parte));
    }
    if (!ValidaDataEmissao()) rtl::Abort();
    // Where the company approves no manual title there is nobody to send it
    // to: it is approved as it is saved, or it could never be settled.
    if (novo && d.FieldByName("MANUAL").AsInteger() == 1 && d.FieldByName("SITUACAO_APROVACAO").AsString() == "P" &&
        !ExigeAprovacaoManual(d.FieldByName("CODIGO_EMPRESA").Value())) {
        // SITUACAO_APROVACAO and the approving user and date are stored through the update object;
        // the description and SITUACAO_APROVA are computed by the query and set so that the row
        // shows the new state at once.
        d.FieldByName("SITUACAO_APROVACAO").SetAsString("A");
        d.FieldByName("DESCRICAO_SITUACAO_APROVACAO").SetAsString("Aprovado");
        d.FieldByName("SITUACAO_APROVA").SetAsString("A");
        d.FieldByName("USUARIO_APROVACAO").SetAsString(UsuarioBanco());
        d.FieldByName("DATA_APROVACAO").SetAsDateTime(DataHoraServidor());
    }
    // USUARIO_APROVA and DATA_APROVA are computed columns that the insert and update do not write,
    // so filling them from the creation data changes what is shown and nothing in the table.
    if (d.FieldByName("ORIGEM").AsString() != "F") {
        if (rtl::Trim(d.FieldByName("USUARIO_APROVA").AsString()).empty() && !d.FieldByName("USUARIO_CRIACAO").AsString().empty())
            d.FieldByName("USUARIO_APROVA").SetValue(d.FieldByName("USUARIO_CRIACAO").Value());
        if (d.FieldByName("DATA_APROVA").IsNull() && !d.FieldByName("DATA_CRIACAO").IsNull())
            d.FieldByName("DATA_APROVA").SetValue(d.FieldByName("DATA_CRIACAO").Value());
    }
}

// Runs after a post. A selection post just clears its flag and ends. For a title, the advance is
// forgotten so that it cannot affect the next one, the editor's old_banco and old_conta take the
// saved values, and the due date is moved if the database function returns another day.
void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterPost(db::TDataSet& d) {
    if (vSelecao) {
        vSelecao = false;
        return;
    }
    id_adiantamento_fornecedor = 0;
    if (F_Titulo_Receber_Novo_Detalhe) {
        F_Titulo_Receber_Novo_Detalhe->old_banco = d.FieldByName("CODIGO_BANCO").AsFloat();
        F_Titulo_Receber_Novo_Detalhe->old_conta = d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    }
    if (!d.FieldByName("DATA_VENCIMENTO").IsNull()) {
        db::TQuery q("Q_Prorrogado");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT /*PRG #4049*/ KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:empresa, :vencimento) DATA FROM DUAL");
        q.ParamByName("empresa").SetValue(d.FieldByName("CODIGO_EMPRESA_LOCAL").Value());
        q.ParamByName("vencimento").SetAsDate(d.FieldByName("DATA_VENCIMENTO").AsDateTime());
        q.Open();
        const db::TField& novo = q.Fields()[0];
        // Days are compared without their time. A null answer or the same day ends here, which
        // also ends the chain, since the second post below calls this handler again. If 10 May
        // comes back as 12 May, the row is posted with 12 May, and the nested call stops once 12
        // May comes back unchanged.
        if (!novo.IsNull() && rtl::DateOf(novo.AsDateTime()) != rtl::DateOf(d.FieldByName("DATA_VENCIMENTO").AsDateTime())) {
            const rtl::TDateTime data = novo.AsDateTime();
            // posted again with the moved date; the save that is running writes it
            if (d.State() == db::dsBrowse) d.Edit();
            d.FieldByName("DATA_VENCIMENTO").SetAsDateTime(data);
            // Makes the before-post handler skip its checks, which the row has just passed. The
            // flag is reset on failure as well, because a flag left set would let later saves go
            // through unchecked.
            prorrogando_ = true;
            try {
                d.Post();
            } catch (...) {
                prorrogando_ = false;
                throw;
            }
            prorrogando_ = false;
        }
    }
    vSelecao = false;
}

// Hands a new record to the editor form. The b_parcela button is enabled for a new title and
// disabled when an existing one is edited.
void TF_Titulo_Receber_Novo::B_NovoClick(ui::TObject*) {
    F_Titulo_Receber_Novo_Detalhe->b_parcela->SetEnabled(true);
    F_Titulo_Receber_Novo_Detalhe->NovoRegistro(*Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_Titulo_Receber->IsEmpty()) return;
    F_Titulo_Receber_Novo_Detalhe->b_parcela->SetEnabled(false);
    F_Titulo_Receber_Novo_Detalhe->AlteraRegistro(*Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (Q_Titulo_Receber->IsEmpty()) return;
    F_Titulo_Receber_Novo_Detalhe->ExcluiRegistro(*Q_Titulo_Receber);
}

// Shows the messages of the current title in a modal form. The title must count as not generated
// and have at least one message; the count is tested too because 'Não' also covers a title that
// has neither slip nor message.
void TF_Titulo_Receber_Novo::VisualizaInconsistencias() {
    db::TQuery& q = *Q_Titulo_Receber;
    if (!q.Active() || q.IsEmpty() || q.FieldByName("GERADO").AsString() != "Não" ||
        q.FieldByName("QTDE_INCONSISTENCIAS").AsInteger() <= 0)
        return;
    auto& f = ui::Create<TF_Titulo_Receber_Inconsistencias>(*this, "F_Titulo_Receber_Inconsistencias");
    ::F_Titulo_Receber_Inconsistencias = &f;
    // Frees the form when the function is left, also when ShowModal raises an exception. The
    // form's destructor then sets the global pointer back to null.
    struct Libera {
        TF_Titulo_Receber_Novo& l;
        TF_Titulo_Receber_Inconsistencias& f;
        ~Libera() { l.FreeComponent(f); }
    } libera{*this, f};
    // Set before ShowModal, since the form binds it to its query when it is shown.
    f.Chave = q.FieldByName("CHAVE").AsFloat();
    f.ShowModal();
}

// True when the commitment's group has type R or I. A commitment that does not exist gives an
// empty type and therefore false.
bool EmpenhoDeReceita(const rtl::Variant& Empenho) {
    db::TQuery q("Q_Grupo");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT /*PRG #4049*/ G.TIPO FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO G "
                    "WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND E.CODIGO_EMPENHO = :empenho");
    // an empty commitment is looked up as 0
    q.ParamByName("empenho").SetValue(Empenho.IsNull() ? rtl::Variant(0) : Empenho);
    q.Open();
    const std::string tipo = q.IsEmpty() ? std::string() : q.Fields()[0].AsString();
    return tipo == "R" || tipo == "I";
}

// True when the commitment may be used for the company. It must be active, have
// TIPO_EMPENHO_FINANCEIRO 1 and share its code with an account of the company itself, or of a
// company that lists it as a branch in FILIAL; the account must have no child accounts.
bool ContaContabilVisivel(const rtl::Variant& Empenho, const rtl::Variant& Empresa) {
    db::TQuery q("Q_ContaValida");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #4049*/ COUNT(*) FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL C "
        "WHERE E.CODIGO_EMPENHO = :empenho AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND C.CONTA = E.CODIGO_EMPENHO "
        "AND (C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F "
        "WHERE F.CODIGO_EMPRESA_FILIAL = :empresa)) AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0");
    q.ParamByName("empenho").SetValue(Empenho);
    q.ParamByName("empresa").SetValue(Empresa);
    q.Open();
    return q.Fields()[0].AsInteger() > 0;
}
