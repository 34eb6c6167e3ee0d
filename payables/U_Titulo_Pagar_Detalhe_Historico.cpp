// TF_Titulo_Pagar_Detalhe: the title's charges and net value, the settlement
// history with its summary by currency, the exchange values of a new title and
// the read-only side queries of the "Documento" and "Nota Entrada" pages.
#include "database/routines/EncargosTitulo.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;
using namespace detalhe_pagar;

// Reads a null amount as zero so the sums and tests below need no null checks. Null and zero look
// the same through it, so code that must tell them apart, as MostraFechamentoCambio does, has to
// ask IsNull itself.
double Num(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
// Keeps a missing date as "no date" instead of day zero, and cuts off the time so that charges are
// reckoned on whole days.
std::optional<rtl::TDateTime> Dia(const db::TField& f) {
    if (f.IsNull()) return std::nullopt;
    return rtl::DateOf(f.AsDateTime());
}

// Shared by the settlement grid's columns and the open-amount label, so both show amounts in the
// same form.
const std::string FormatoValor = "##,###,##0.00";

// Five kinds of settlement rows; the marker closes the payments' part so the
// modality rows can leave out the payments made for a modality.
const char* const SqlBaixa =
    "SELECT B.*,\n"
    "  CASE WHEN T.CODIGO_INDICE <> NVL(C.MOEDA_NACIONAL, T.CODIGO_INDICE)\n"
    "       THEN ROUND(T.VALOR - KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, "
    "T.CODIGO_INDICE), 2)\n"
    "            * KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)\n"
    "       ELSE KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) END VALOR_ABERTO,\n"
    "  SUM(CASE WHEN B.SITUACAO = 'Aprovado' THEN B.VALOR_LIQUIDO ELSE 0 END) OVER () VALOR_LIQUIDADO\n"
    "FROM (\n"
    "  SELECT 0 ESTORNO, 'Aprovado' SITUACAO, pagamento_titulo.DATA_PAGAMENTO DATA, TB.DESCRICAO TIPO_BAIXA, pagamento_titulo.USUARIO,\n"
    "         pagamento_titulo.DATA_CRIACAO, NVL(CC.CODIGO_BANCO, 0) BANCO, NVL(CC.AGENCIA, '0') AGENCIA,\n"
    "         NVL(CC.NUMERO_CONTA, '0') CONTA, '(' || M.ESPECIE || ') ' || M.DOCUMENTO DOCUMENTO,\n"
    "         NVL(pagamento_titulo.ACRESCIMO1, 0) + NVL(pagamento_titulo.ACRESCIMO2, 0) ACRESCIMOS, NVL(pagamento_titulo.DESCONTO1, 0) + NVL(pagamento_titulo.DESCONTO2, 0) "
    "DESCONTOS,\n"
    "         pagamento_titulo.VALOR_LIQUIDO, pagamento_titulo.VALOR_BRUTO, T.DESCONTO_DIARIO, CASE WHEN M.SITUACAO = 'C' THEN '*' END CONCILIADO,\n"
    "         I.CIFRA, pagamento_titulo.VALOR_COTACAO, pagamento_titulo.OBSERVACAO, 'Pagar' ORIGEM_LANCAMENTO\n"
    "    FROM KORVA_FIN.PAGAMENTO_TITULO pagamento_titulo\n"
    "    JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = pagamento_titulo.SEQUENCIAL_TITULO_PAGAR\n"
    "    LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = pagamento_titulo.SEQUENCIAL_MOVIMENTO\n"
    "    LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
    "    LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = pagamento_titulo.CODIGO_INDICE\n"
    "    LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = pagamento_titulo.CODIGO_TIPO_BAIXA\n"
    "   WHERE pagamento_titulo.SEQUENCIAL_TITULO_PAGAR = :sequencial /*FILTRO*/\n"
    "  UNION ALL\n"
    "  SELECT 0, 'Aprovado', F.DATA_PAGAMENTO, TB.DESCRICAO, F.USUARIO, F.DATA_CRIACAO, 0, '', '0',\n"
    "         CASE WHEN F.NUMERO_NOTA_DEVOLUCAO IS NOT NULL THEN '(DEV-NF: ' || F.NUMERO_NOTA_DEVOLUCAO || ')'\n"
    "              ELSE '(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO END,\n"
    "         NVL(F.ACRESCIMO, 0), NVL(F.DESCONTO, 0), F.VALOR_LIQUIDO, F.VALOR_BRUTO, T.DESCONTO_DIARIO, NULL,\n"
    "         (SELECT I.CIFRA FROM KORVA_FIN.INDICE I WHERE I.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = "
    "C.MOEDA_ESTRANGEIRA1\n"
    "                 THEN C.MOEDA_ESTRANGEIRA1 ELSE C.MOEDA_NACIONAL END),\n"
    "         0, F.OBSERVACAO, CASE WHEN F.ORIGEM_LANCAMENTO = 'LTR' THEN 'Receber' ELSE 'Pagar' END\n"
    "    FROM KORVA_FIN.PAGAMENTO_FATURA F\n"
    "    JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR\n"
    "    LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "    LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
    "    CROSS JOIN KORVA.CONFIG_KORVA C\n"
    "   WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
    "  UNION ALL\n"
    "  SELECT 0, 'Aguardando Aprovação', F.DATA, TB.DESCRICAO, F.USUARIO_CRIACAO, F.DATA_CRIACAO, 0, '', '0',\n"
    "         CASE WHEN F.NUMERO_NOTA_DEVOLUCAO IS NOT NULL THEN '(DEV-NF: ' || F.NUMERO_NOTA_DEVOLUCAO || ')'\n"
    "              ELSE '(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO END,\n"
    "         NVL(F.ACRESCIMO, 0), NVL(F.DESCONTO, 0), F.VALOR_LIQUIDO, F.VALOR_BRUTO, T.DESCONTO_DIARIO, NULL,\n"
    "         (SELECT I.CIFRA FROM KORVA_FIN.INDICE I WHERE I.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = "
    "C.MOEDA_ESTRANGEIRA1\n"
    "                 THEN C.MOEDA_ESTRANGEIRA1 ELSE C.MOEDA_NACIONAL END),\n"
    "         0, F.OBSERVACAO, CASE WHEN F.ORIGEM_LANCAMENTO = 'LTR' THEN 'Receber' ELSE 'Pagar' END\n"
    "    FROM KORVA_GER.PAGAMENTO_FATURA_WF F\n"
    "    JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR\n"
    "    LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "    LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
    "    CROSS JOIN KORVA.CONFIG_KORVA C\n"
    "   WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial AND F.SITUACAO = 'P'\n"
    "  UNION ALL\n"
    "  SELECT 0, 'Aprovado', X.DATA_PAGAMENTO, TB.DESCRICAO, X.USUARIO, X.DATA_CRIACAO, NVL(CC.CODIGO_BANCO, 0),\n"
    "         NVL(CC.AGENCIA, '0'), NVL(CC.NUMERO_CONTA, '0'), M.DOCUMENTO, NVL(X.ACRESCIMO, 0), NVL(X.DESCONTO, 0),\n"
    "         X.VALOR_LIQUIDO, X.VALOR_BRUTO, T.DESCONTO_DIARIO, CASE WHEN M.SITUACAO = 'C' THEN '*' END, I.CIFRA,\n"
    "         X.VALOR_COTACAO, X.OBSERVACAO, 'Pagar'\n"
    "    FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO X\n"
    "    JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR\n"
    "    LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = X.SEQUENCIAL_MOVIMENTO\n"
    "    LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
    "    LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = X.CODIGO_INDICE\n"
    "    LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = X.CODIGO_TIPO_BAIXA\n"
    "   WHERE X.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
    "  UNION ALL\n"
    "  SELECT 1, 'Aprovado', X.DATA_ESTORNO, TB.DESCRICAO, X.USUARIO, X.DATA_CRIACAO, NVL(CC.CODIGO_BANCO, 0),\n"
    "         NVL(CC.AGENCIA, '0'), NVL(CC.NUMERO_CONTA, '0'), M.DOCUMENTO, NVL(X.ACRESCIMO, 0), NVL(X.DESCONTO, 0),\n"
    "         X.VALOR_LIQUIDO, X.VALOR_BRUTO, T.DESCONTO_DIARIO, CASE WHEN M.SITUACAO = 'C' THEN '*' END, I.CIFRA,\n"
    "         X.VALOR_COTACAO, X.OBSERVACAO, 'Pagar'\n"
    "    FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO X\n"
    "    JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR\n"
    "    LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = X.SEQUENCIAL_MOVIMENTO_ESTORNO\n"
    "    LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
    "    LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = X.CODIGO_INDICE\n"
    "    LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = X.CODIGO_TIPO_BAIXA\n"
    "   WHERE X.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
    ") B\n"
    "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
    "CROSS JOIN KORVA.CONFIG_KORVA C\n"
    "ORDER BY B.DATA, B.DATA_CRIACAO";

// The currency symbols of the configuration and, one row each, the title's
// foreign payment currencies in bank-movement order.
const char* const SqlConfigKorva =
    "SELECT N.CIFRA CIFRA_NACIONAL, E.CIFRA CIFRA_ESTRANGEIRA1, NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) "
    "CONTA_MOEDA_INTERNACIONAL,\n"
    "       P.CODIGO_INDICE MOEDA_PAGAMENTO, PI.CIFRA CIFRA_PAGAMENTO\n"
    "  FROM KORVA.CONFIG_KORVA C\n"
    "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = C.MOEDA_NACIONAL\n"
    "  LEFT JOIN KORVA_FIN.INDICE E ON E.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1\n"
    "  LEFT JOIN (SELECT CODIGO_INDICE, MIN(NVL(SEQUENCIAL_MOVIMENTO, 0)) ORDEM FROM KORVA_FIN.PAGAMENTO_TITULO\n"
    "              WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE AND CODIGO_INDICE IS NOT NULL GROUP BY CODIGO_INDICE) P\n"
    "         ON P.CODIGO_INDICE <> NVL(C.MOEDA_NACIONAL, -1)\n"
    "  LEFT JOIN KORVA_FIN.INDICE PI ON PI.CODIGO_INDICE = P.CODIGO_INDICE\n"
    " ORDER BY P.ORDEM, P.CODIGO_INDICE";

const char* const SqlResumo =
    "SELECT S.N VALOR_LIQUIDADO_N,\n"
    "       CASE WHEN NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND S.E1 <> 0 THEN S.E1 ELSE S.I1 END "
    "VALOR_LIQUIDADO1_E,\n"
    "       CASE WHEN NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND S.E2 <> 0 THEN S.E2 ELSE S.I2 END "
    "VALOR_LIQUIDADO2_E\n"
    "  FROM (SELECT NVL(SUM(N), 0) N, NVL(SUM(E1), 0) E1, NVL(SUM(E2), 0) E2, NVL(SUM(I1), 0) I1, NVL(SUM(I2), 0) I2\n"
    "          FROM (SELECT CASE WHEN P.CODIGO_INDICE = C.MOEDA_NACIONAL THEN P.VALOR_LIQUIDO ELSE 0 END N,\n"
    "                       CASE WHEN P.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN P.VALOR_LIQUIDO ELSE 0 END E1,\n"
    "                       CASE WHEN P.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2 THEN P.VALOR_LIQUIDO ELSE 0 END E2,\n"
    "                       CASE WHEN P.CODIGO_INDICE = :moeda_internacional1 THEN P.VALOR_LIQUIDO ELSE 0 END I1,\n"
    "                       CASE WHEN P.CODIGO_INDICE = :moeda_internacional2 THEN P.VALOR_LIQUIDO ELSE 0 END I2\n"
    "                  FROM KORVA_FIN.PAGAMENTO_TITULO P CROSS JOIN KORVA.CONFIG_KORVA C\n"
    "                 WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
    "                UNION ALL\n"
    "                SELECT CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN 0 ELSE F.VALOR_LIQUIDO END,\n"
    "                       CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN F.VALOR_LIQUIDO ELSE 0 END,\n"
    "                       CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2 THEN F.VALOR_LIQUIDO ELSE 0 END,\n"
    "                       CASE WHEN T.CODIGO_INDICE = :moeda_internacional1 THEN F.VALOR_LIQUIDO ELSE 0 END,\n"
    "                       CASE WHEN T.CODIGO_INDICE = :moeda_internacional2 THEN F.VALOR_LIQUIDO ELSE 0 END\n"
    "                  FROM KORVA_FIN.PAGAMENTO_FATURA F\n"
    "                  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR\n"
    "                 CROSS JOIN KORVA.CONFIG_KORVA C\n"
    "                 WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial)) S\n"
    " CROSS JOIN KORVA.CONFIG_KORVA C";

// With ORIGEM 'T' the rate passed in VALOR comes back unchanged, and any other origin, null
// included, looks it up from the index table. HOJE is whatever day the caller binds: DBEdit7Exit
// gives the title's issue date, so both columns are rates of that day.
const char* const SqlCotacao =
    "SELECT CASE WHEN :ORIGEM = 'T' THEN :VALOR ELSE KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,\n"
    "       KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) COTACAO_HOJE FROM DUAL";

// The title's own entry note when it has no due-date rows, the notes of its
// due-date rows, and the notes of the cattle settlement it pays (the first
// two only when it pays none).
#define NOTA_COLUNAS                                                                                              \
    "N.SEQUENCIAL_NOTA_ENTRADA, N.NUMERO_NOTA \"Nota Entrada\", N.ESPECIE \"Espécie\", N.SERIE \"Série\",\n"     \
    "       N.DATA_ENTRADA \"Data Entrada\", N.DATA_EMISSAO \"Data Emissão\",\n"                                   \
    "       CASE WHEN CAT.CODIGO_CATEGORIA IS NOT NULL THEN CAT.CODIGO_CATEGORIA || ' - ' || CAT.DESCRICAO END "        \
    "DESC_CATEGORIA,\n"                                                                                          \
    "       N.VALOR_TOTAL \"Valor Total\", "
// Keeps a cattle-settlement title out of the first two parts of the union, because the third part
// already brings its notes and UNION ALL would not remove a note found twice.
#define SEM_ACERTO_GADO                                                                                           \
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AF\n"                                      \
    "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = :CHAVE)\n"
// In a union the column names come from the first SELECT, so the quoted aliases there are the ones
// AbreNotaEntrada looks up and the grid shows. The first part demands a note without due-date rows
// and the second starts from those rows, so one note cannot come through both. The CAST gives the
// null order column a text type of 250 characters, the length to which the third part cuts its
// text.
const char* const SqlNotaEntrada =
    "SELECT " NOTA_COLUNAS "N.VALOR_TOTAL \"Valor Pago\",\n"
    "       CASE WHEN T.ORIGEM = 'A' THEN T.VALOR ELSE 0 END \"Valor Adiantamento\", CAST(NULL AS VARCHAR2(250)) \"Ordem Compra\"\n"
    "  FROM KORVA_FIN.TITULO_PAGAR T\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
    "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.CODIGO_CATEGORIA = N.CODIGO_CATEGORIA\n"
    " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = "
    "N.SEQUENCIAL_NOTA_ENTRADA)\n" SEM_ACERTO_GADO
    "UNION ALL\n"
    "SELECT " NOTA_COLUNAS "V.VALOR_PAGO,\n"
    "       NVL((SELECT SUM(A.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA A\n"
    "             JOIN KORVA_FIN.TITULO_PAGAR TA ON TA.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR\n"
    "            WHERE A.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND TA.ORIGEM = 'A'), 0), NULL\n"
    "  FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA\n"
    "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.CODIGO_CATEGORIA = N.CODIGO_CATEGORIA\n"
    " WHERE V.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n" SEM_ACERTO_GADO
    "UNION ALL\n"
    "SELECT " NOTA_COLUNAS "N.VALOR_TOTAL, NVL(AC.VALOR_ADIANTAMENTO, 0),\n"
    "       SUBSTR(AC.NUMERO_ORDEM_COMPRA || ' - ' || TO_CHAR(AC.DATA_ACERTO, 'DD/MM/YYYY'), 1, 250)\n"
    "  FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AF\n"
    "  JOIN KORVA_PEC.ACERTO AC ON AC.ID_ACERTO = AF.ID_ACERTO\n"
    "  JOIN KORVA_PEC.ACERTO_NOTA_FISCAL ANF ON ANF.ID_ACERTO = AC.ID_ACERTO\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = ANF.SEQUENCIAL_NOTA_ENTRADA\n"
    "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.CODIGO_CATEGORIA = N.CODIGO_CATEGORIA\n"
    " WHERE AF.SEQUENCIAL_TITULO_PAGAR = :CHAVE";
#undef NOTA_COLUNAS
#undef SEM_ACERTO_GADO

}  // namespace

// ---------------------------------------------------------------- charges

double TF_Titulo_Pagar_Detalhe::CalculaEncargos() {
    // The terms are taken from the record as it stands in memory, so amounts typed but not yet
    // stored already count. Null amounts go in as zero and null dates as "no date". Nothing is
    // written here; Calcula_Valor_Liquido puts the result in VALOR_LIQUIDO.
    const db::TDataSet& d = *MainTable;
    database::TermosTitulo t;
    t.valor = Num(d.FieldByName("VALOR"));
    t.abatimento = Num(d.FieldByName("ABATIMENTO"));
    t.multa = Num(d.FieldByName("MULTA"));
    t.moraDiaria = Num(d.FieldByName("MORA_DIARIA"));
    t.valorJuros = Num(d.FieldByName("VALOR_JUROS"));
    t.desconto = Num(d.FieldByName("DESCONTO"));
    // The discount is a percentage when the type text is exactly "%"; with any other text, or
    // none, the flag stays false.
    t.descontoPercentual = d.FieldByName("DESC_TIPO_DESCONTO").AsString() == "%";
    t.dataDesconto = Dia(d.FieldByName("DATA_DESCONTO"));
    t.descontoDiario = Num(d.FieldByName("DESCONTO_DIARIO"));
    t.taxaBoleto = Num(d.FieldByName("TAXA_BOLETO"));
    t.vencimentoOriginal = Dia(d.FieldByName("DATA_VENCIMENTO_ORIGINAL"));
    t.dataBaixa = Dia(d.FieldByName("DATA_BAIXA"));
    // Charges depend on the day they are reckoned for, so the same title can give another net
    // value tomorrow without any field having changed.
    return database::CalculaEncargos(t, rtl::Date());
}

// Refreshes two figures that come by different routes. VALOR_ATUALIZADO is worked out by the
// database from the stored title, so unsaved edits do not show in it, while VALOR_LIQUIDO is
// worked out by CalculaEncargos from the fields in memory. The exit handlers of the charge fields
// end here, after they have settled which of two competing charges stays.
void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido() {
    db::TQuery& d = *MainTable;
    // Built on first use and kept, since this runs on nearly every field exit; later calls just
    // bind the key again and reopen it.
    if (!Q_ValorAtualizado)
        Q_ValorAtualizado = NovaQuery(
            "select KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) "
            "valor_atualizado\n  from KORVA_FIN.TITULO_PAGAR T where T.SEQUENCIAL_TITULO_PAGAR = :CHAVE");
    Q_ValorAtualizado->Close();
    Poe(*Q_ValorAtualizado, "CHAVE", d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_ValorAtualizado->Open();
    // Outside edit or insert the record's fields may not be written, so the query is refreshed but
    // both figures stay as they were.
    if (!Editando(&d)) return;
    // A title not yet stored has no row to read, and its updated value becomes 0 here. For a title
    // being inserted, DBEdit7Exit later overwrites that with value times rate.
    d.FieldByName("VALOR_ATUALIZADO")
        .SetValue(Variant(Q_ValorAtualizado->IsEmpty() ? 0.0 : Num(Q_ValorAtualizado->Fields()[0])));
    d.FieldByName("VALOR_LIQUIDO").SetValue(Variant(CalculaEncargos()));
}

// Turns the fine's percentage into an amount: 2 on a value of 1,500.00 gives 2 * 1500 / 100 =
// 30.00. A zero or missing percentage leaves MULTA alone, so a fine typed directly as an amount
// survives. DBEdit7Exit calls this too, because the amount must follow a changed title value.
void TF_Titulo_Pagar_Detalhe::dbMultaPercExit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (Editando(&d) && Num(d.FieldByName("JUROS_MULTA")) > 0)
        d.FieldByName("MULTA").SetValue(
            Variant(Num(d.FieldByName("JUROS_MULTA")) * Num(d.FieldByName("VALOR")) / 100));
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit8Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    // The check needs both dates; equal dates pass, and a discount limit later than the due date
    // is refused.
    if (!d.FieldByName("DATA_VENCIMENTO").IsNull() && !d.FieldByName("DATA_DESCONTO").IsNull() &&
        d.FieldByName("DATA_VENCIMENTO").AsDateTime() < d.FieldByName("DATA_DESCONTO").AsDateTime()) {
        ui::MessageDlg("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        // The message appears in browse state too, but the date is cleared only while editing.
        // Clearing comes before the recalculation below, so the net value no longer counts on the
        // refused date.
        if (Editando(&d)) d.FieldByName("DATA_DESCONTO").Clear();
        Foca(DBDateEdit4);
    }
    Calcula_Valor_Liquido();
}

// Derives the daily interest from its percentage: 0.1 on 1,500.00 gives 0.1 * 1500 / 100 = 1.50 a
// day. Without a percentage the typed daily amount stays. Unlike dbMultaPercExit, it leaves
// without recalculating when the record is not being edited.
void TF_Titulo_Pagar_Detalhe::dbMoraPercExit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    if (Num(d.FieldByName("JUROS_MORA")) > 0)
        d.FieldByName("MORA_DIARIA")
            .SetValue(Variant(Num(d.FieldByName("JUROS_MORA")) * Num(d.FieldByName("VALOR")) / 100));
    // Daily interest and a fixed interest amount exclude each other, and the field left last wins.
    // Here the daily interest stays and the fixed amount goes to zero; DBEdit12Exit does the
    // reverse.
    if (Num(d.FieldByName("MORA_DIARIA")) != 0 && Num(d.FieldByName("VALOR_JUROS")) != 0)
        d.FieldByName("VALOR_JUROS").SetValue(Variant(0.0));
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit9Exit(ui::TObject*) { Calcula_Valor_Liquido(); }

void TF_Titulo_Pagar_Detalhe::DBEdit12Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    if (Num(d.FieldByName("VALOR_JUROS")) != 0 && Num(d.FieldByName("MORA_DIARIA")) != 0) {
        // Both the daily amount and its percentage must go. If JUROS_MORA kept its value, the next
        // dbMoraPercExit, which also runs when the title value is left, would work out MORA_DIARIA
        // again and then wipe the fixed interest just typed.
        d.FieldByName("MORA_DIARIA").SetValue(Variant(0.0));
        d.FieldByName("JUROS_MORA").SetValue(Variant(0.0));
    }
    Calcula_Valor_Liquido();
}

// A discount opens its date (and, left from the discount itself, its type) and
// clears the daily discount; no discount clears and closes its date.
void TF_Titulo_Pagar_Detalhe::SaidaDesconto(bool DoTipo) {
    // Serves two exits: from the discount amount with DoTipo false, and from the discount type
    // with DoTipo true. Together they lead the user from amount to type to date, each step
    // recalculating the net value.
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    const bool desconto = Num(d.FieldByName("DESCONTO")) != 0;
    // The type box is switched only when the amount was left. Coming from the type box itself, it
    // stays as it is.
    if (!DoTipo) {
        DBComboBox1->SetEnabled(desconto);
        DBComboBox1->SetColor(desconto ? ui::clWindow : ui::clBtnFace);
    }
    if (desconto) {
        // The date box is enabled before the focus moves, since a disabled control cannot receive
        // it. The type box has likewise been enabled above by the time it is the target.
        DBDateEdit4->SetEnabled(true);
        Foca(DoTipo ? static_cast<ui::TWinControl*>(DBDateEdit4) : DBComboBox1);
        // A discount and a daily discount exclude each other; the daily one gives way here, and
        // DBEdit16Exit settles the opposite case.
        if (Num(d.FieldByName("DESCONTO_DIARIO")) != 0) d.FieldByName("DESCONTO_DIARIO").SetValue(Variant(0.0));
    } else {
        // A limit date without a discount has no meaning, so it is removed and its box closed. The
        // focus goes on to the daily discount, the alternative still open to the user.
        d.FieldByName("DATA_DESCONTO").Clear();
        DBDateEdit4->SetEnabled(false);
        Foca(DBEdit16);
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::RaruzoDBCalcEdit4Exit(ui::TObject*) { SaidaDesconto(false); }

void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit(ui::TObject*) { SaidaDesconto(true); }

void TF_Titulo_Pagar_Detalhe::DBEdit16Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    // When both discounts are filled, the one just left wins: a discount of 50 with a daily
    // discount of 2 becomes 0 and loses its limit date, while the 2 stays. With only one of them
    // filled nothing is cleared.
    if (Num(d.FieldByName("DESCONTO_DIARIO")) > 0 && Num(d.FieldByName("DESCONTO")) > 0) {
        d.FieldByName("DESCONTO").SetValue(Variant(0.0));
        d.FieldByName("DATA_DESCONTO").Clear();
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (Editando(&d) && Num(d.FieldByName("TAXA_BOLETO")) != 0) Calcula_Valor_Liquido();
}

// Gives the currency's rate on the database server's current day. When the lookup yields no row or
// a null it answers 1, which leaves a multiplied amount unchanged, where 0 would wipe it out.
double TF_Titulo_Pagar_Detalhe::ValorIndiceHoje(const Variant& CodigoIndice) {
    auto q = NovaQuery("SELECT KORVA_FIN.VALOR_INDICE(:INDICE, :DATA) FROM DUAL");
    Poe(*q, "INDICE", CodigoIndice);
    q->ParamByName("DATA").SetAsDate(rtl::DateOf(DataHoraServidor()));
    q->Open();
    if (q->IsEmpty() || q->Fields()[0].IsNull()) return 1;
    return q->Fields()[0].AsFloat();
}

// Leaving the title value starts everything that hangs on it. The cost rows come first, then the
// fine and the daily interest, which are percentages of the value and each refresh the net value.
// The exchange figures further down are filled only for a title being inserted.
void TF_Titulo_Pagar_Detalhe::DBEdit7Exit(ui::TObject* Sender) {
    db::TQuery& d = *MainTable;
    GeraCustoTituloPagar();
    dbMultaPercExit(Sender);
    dbMoraPercExit(Sender);
    // A title already stored keeps its exchange figures; changing its value does not set them
    // again from here.
    if (d.State() != db::dsInsert) return;
    Q_Cotacao->Close();
    Poe(*Q_Cotacao, "ORIGEM", Variant(RG_Origem->Value()), db::ftString);
    // The parameter called VALOR receives the exchange rate, not the title's amount. It is read
    // before VALOR_CAMBIO is overwritten below, so with origin 'T' the rate the user typed comes
    // back to the same field.
    Poe(*Q_Cotacao, "VALOR", d.FieldByName("VALOR_CAMBIO").Value());
    // The quotation is asked for the issue date, whereas ValorIndiceHoje below uses the server's
    // day. A missing issue date is bound as null, with its type stated because a null value
    // carries none.
    Poe(*Q_Cotacao, "HOJE",
        d.FieldByName("DATA_EMISSAO").IsNull() ? Variant() : Variant::FromDate(d.FieldByName("DATA_EMISSAO").AsDateTime()),
        db::ftDate);
    Poe(*Q_Cotacao, "CODIGO_INDICE", d.FieldByName("CODIGO_INDICE").Value());
    Q_Cotacao->Open();
    const Variant indice = d.FieldByName("CODIGO_INDICE").Value();
    const double i = ValorIndiceHoje(indice);
    const double valor = Num(d.FieldByName("VALOR"));
    // Index code 1 decides which of the two amounts gets multiplied. With a value of 1,000 and a
    // rate of 5, any other code gives VALOR_TOTAL 1,000 and VALOR_TITULO 5,000, and code 1 gives
    // them the other way round. VALOR_ATUALIZADO is 5,000 in both cases. A missing code counts as
    // not 1.
    const bool nacional = !indice.IsNullOrEmpty() && indice.AsFloat() == 1;
    d.FieldByName("VALOR_TOTAL").SetValue(Variant(nacional ? valor * i : valor));
    d.FieldByName("VALOR_TITULO").SetValue(Variant(nacional ? valor : valor * i));
    d.FieldByName("VALOR_ATUALIZADO").SetValue(Variant(valor * i));
    // Nothing has been settled on a title still being inserted, so its full value is open, in the
    // title's own currency and without the rate.
    d.FieldByName("VALOR_ABERTO").SetValue(Variant(valor));
    d.FieldByName("VALOR_CAMBIO").SetValue(Q_Cotacao->FieldByName("VALOR_CAMBIO").Value());
    d.FieldByName("COTACAO_HOJE").SetValue(Q_Cotacao->FieldByName("COTACAO_HOJE").Value());
}

// ---------------------------------------------------------------- settlement history

void TF_Titulo_Pagar_Detalhe::AbreBaixa() {
    // Puts the unfiltered text back before opening, because TotalBaixadoSemModalidade uses this
    // same query and leaves its filter in it. The parameters are bound after the text, since a new
    // text brings a new parameter list. The marker left in the text is an ordinary SQL comment and
    // changes nothing.
    Q_Baixa->Close();
    Q_Baixa->SQL().SetText(sql_baixa);
    Poe(*Q_Baixa, "sequencial", MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Baixa->ParamByName("HOJE").SetAsDate(rtl::DateOf(DataHoraServidor()));
    Q_Baixa->Open();
}

// Runs after every opening of Q_Baixa, including the one made for the total without modality, so
// the label and the print button follow whichever rows were read last.
void TF_Titulo_Pagar_Detalhe::Q_BaixaAfterOpen(db::TDataSet& q) {
    for (const char* c : {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "DESCONTO_DIARIO", "VALOR_ABERTO",
                          "VALOR_COTACAO", "VALOR_LIQUIDADO"})
        q.FieldByName(c).SetDisplayFormat(FormatoValor);
    // The open amount is worked out per title and repeated on every settlement row, so the current
    // row is enough. Without settlements there is no row to read it from, and the title's updated
    // value stands in; a null shows as 0.00.
    const Variant aberto = q.IsEmpty() ? MainTable->FieldByName("VALOR_ATUALIZADO").Value()
                                       : q.FieldByName("VALOR_ABERTO").Value();
    L_EmAberto->SetCaption(rtl::FormatFloat(FormatoValor, aberto.IsNullOrEmpty() ? 0.0 : aberto.AsFloat()));
    b_imprimir->SetEnabled(!q.IsEmpty());
}

// Sums the gross settlements, leaving out payments made for a modality. The filter reaches only
// the part that reads PAGAMENTO_TITULO; invoice settlements, those awaiting approval and reversals
// all count. Q_Baixa stays open with the filtered rows, so AbreBaixa must run before the full
// history shows again.
double TF_Titulo_Pagar_Detalhe::TotalBaixadoSemModalidade() {
    Q_Baixa->Close();
    Q_Baixa->SQL().SetText(sql_baixa);
    SubstituiMarcadorSQL(*Q_Baixa, "/*FILTRO*/", "AND pagamento_titulo.id_titulo_pagar_modalidade is null");
    Poe(*Q_Baixa, "sequencial", MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Baixa->ParamByName("HOJE").SetAsDate(rtl::DateOf(DataHoraServidor()));
    Q_Baixa->Open();
    // Leaves before the controls are disabled, so this path has nothing to enable again.
    if (Q_Baixa->IsEmpty()) return 0;
    double total = 0;
    // The grid is bound to this query and would scroll along with the loop. The row is put back
    // before the controls are enabled, so the user sees no movement.
    Q_Baixa->DisableControls();
    const int atual = Q_Baixa->RecNo();
    for (Q_Baixa->First(); !Q_Baixa->Eof(); Q_Baixa->Next()) {
        const double bruto = Num(Q_Baixa->FieldByName("VALOR_BRUTO"));
        // A reversed payment comes as two rows, one with ESTORNO 0 and one with ESTORNO 1, which
        // cancel out. A standing payment of 300 and a reversed one of 200 give 300 + 200 - 200 =
        // 300.
        total += Q_Baixa->FieldByName("ESTORNO").AsInteger() != 0 ? -bruto : bruto;
    }
    Q_Baixa->SetRecNo(atual);
    Q_Baixa->EnableControls();
    return total;
}

// An unknown or missing currency gives an empty symbol and no error: a null code equals no row, so
// the query is simply empty.
std::string TF_Titulo_Pagar_Detalhe::CifraMoeda(const Variant& CodigoMoeda) {
    auto q = NovaQuery("SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_MOEDA");
    Poe(*q, "CODIGO_MOEDA", CodigoMoeda);
    q->Open();
    return q->IsEmpty() || q->Fields()[0].IsNull() ? std::string() : q->Fields()[0].AsString();
}

// Lays out the summary for one currency or two. With a foreign currency the national panel runs
// from 185 to 185 + 409 = 594, just short of the quotation panel at 602; alone, it widens to 608
// over the space the hidden panels leave.
void TF_Titulo_Pagar_Detalhe::MostraPaineisMoeda(bool Mostra) {
    P_Legenda->SetVisible(true);
    P_Nacional->SetVisible(true);
    P_Cotacao->SetVisible(Mostra);
    P_Estrangeira->SetVisible(Mostra);
    if (Mostra) {
        P_Cotacao->SetLeft(602);
        P_Estrangeira->SetLeft(680);
        P_Nacional->SetLeft(185);
        P_Legenda->SetLeft(0);
        P_Nacional->SetWidth(409);
    } else {
        P_Nacional->SetWidth(608);
    }
}

// Fills the summary in two passes: first the configuration and the title's foreign payment
// currencies, then the totals, because the second query needs the currencies found by the first.
// The labels are then switched on to match what was found.
void TF_Titulo_Pagar_Detalhe::ResumoMoedas() {
    db::TQuery& d = *MainTable;
    const Variant chave = d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    Q_ConfigKorva->Close();
    Poe(*Q_ConfigKorva, "CHAVE", chave);
    Q_ConfigKorva->Open();
    std::string cifraNacional, cifraEstrangeira1;
    int contaInternacional = 0;
    std::vector<std::pair<Variant, std::string>> pagamentos;  // foreign payment currencies
    // The configuration repeats on every row, one row for each foreign payment currency, so
    // reading its columns again changes nothing. A title without such payments still gives one
    // row, with a null payment currency. Two currencies at most are kept, as the totals query and
    // the panel have room for two.
    for (Q_ConfigKorva->First(); !Q_ConfigKorva->Eof(); Q_ConfigKorva->Next()) {
        cifraNacional = Q_ConfigKorva->FieldByName("CIFRA_NACIONAL").AsString();
        cifraEstrangeira1 = Q_ConfigKorva->FieldByName("CIFRA_ESTRANGEIRA1").AsString();
        contaInternacional = Q_ConfigKorva->FieldByName("CONTA_MOEDA_INTERNACIONAL").AsInteger();
        if (!Q_ConfigKorva->FieldByName("MOEDA_PAGAMENTO").IsNull() && pagamentos.size() < 2)
            pagamentos.emplace_back(Q_ConfigKorva->FieldByName("MOEDA_PAGAMENTO").Value(),
                                    Q_ConfigKorva->FieldByName("CIFRA_PAGAMENTO").AsString());
    }
    Q_ConfigKorva->First();

    Q_Resumo->Close();
    Poe(*Q_Resumo, "sequencial", chave);
    // A currency that was not found is bound as null and matches no payment. Binding it anyway
    // also keeps the value of the title shown before from staying in the query.
    Poe(*Q_Resumo, "moeda_internacional1", pagamentos.size() > 0 ? pagamentos[0].first : Variant());
    Poe(*Q_Resumo, "moeda_internacional2", pagamentos.size() > 1 ? pagamentos[1].first : Variant());
    Q_Resumo->Open();
    for (int i = 0; i < Q_Resumo->FieldCount(); ++i) Q_Resumo->Fields()[i].SetDisplayFormat(",0.00");
    auto valor = [&](const char* c) { return rtl::FormatFloat(",0.00", Num(Q_Resumo->FieldByName(c))); };

    L_MoedaNacional->SetCaption("Moeda Nacional (" + cifraNacional + ") ");
    const Variant indice = d.FieldByName("CODIGO_INDICE").Value();
    L_MoedaEstrangeira->SetCaption(CifraMoeda(indice));
    const Variant nacional = ValorConfiguracao("MOEDA_NACIONAL");
    // The foreign panels appear only when both the title's currency and the national one are known
    // and differ.
    MostraPaineisMoeda(!indice.IsNullOrEmpty() && !nacional.IsNullOrEmpty() && indice.AsFloat() != nacional.AsFloat());
    L_ValorLiquidadoN->SetCaption(valor("VALOR_LIQUIDADO_N"));
    // Everything is hidden first because the branches below only switch labels on; otherwise those
    // of the title shown before could remain.
    L_Liquidado1->SetVisible(false);
    L_ValorLiquidado1->SetVisible(false);
    L_Liquidado2->SetVisible(false);
    L_ValorLiquidado2->SetVisible(false);
    if (cifraEstrangeira1.empty() && contaInternacional == 0 && pagamentos.empty()) return;
    // Without foreign payments the configured foreign currency is shown, unless the
    // international-account setting is 1. In that case neither this branch nor the ones below
    // apply, and all four labels stay hidden.
    if (contaInternacional != 1 && pagamentos.empty()) {
        L_Liquidado1->SetCaption("Liquidado (" + cifraEstrangeira1 + ")");
        L_Liquidado1->SetVisible(true);
        L_ValorLiquidado1->SetCaption(valor("VALOR_LIQUIDADO1_E"));
        L_ValorLiquidado1->SetVisible(true);
        return;
    }
    if (!pagamentos.empty()) {
        L_Liquidado1->SetCaption("Liquidado (" + pagamentos[0].second + ")");
        L_Liquidado1->SetVisible(true);
        L_ValorLiquidado1->SetCaption(valor("VALOR_LIQUIDADO1_E"));
        L_ValorLiquidado1->SetVisible(true);
        // Adds the payment currency's symbol to the title's own: a title in US$ paid in € reads
        // "US$ (€)". The caption was set afresh above, so repeated calls do not pile up symbols.
        L_MoedaEstrangeira->SetCaption(L_MoedaEstrangeira->Caption() + " (" + pagamentos[0].second + ")");
    }
    if (pagamentos.size() > 1) {
        L_Liquidado2->SetCaption("Liquidado (" + pagamentos[1].second + ")");
        L_Liquidado2->SetVisible(true);
        L_ValorLiquidado2->SetCaption(valor("VALOR_LIQUIDADO2_E"));
        L_ValorLiquidado2->SetVisible(true);
    }
}

// ---------------------------------------------------------------- currency, exchange closing, side pages

void TF_Titulo_Pagar_Detalhe::DBEdit4Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (Editando(&d)) {
        // A blank currency is answered with a message and the focus goes back, but the method runs
        // on, so the panels below are still brought in line with the missing currency.
        if (rtl::Trim(DBEdit4->Text()).empty()) {
            ui::MessageDlg("Moeda Inválida", ui::TMsgDlgType::mtWarning, ui::mbOK);
            Foca(DBEdit4);
        } else {
            d.FieldByName("DESCRICAO_INDICE")
                .SetValue(BuscaValorCampo("KORVA_FIN.indice", "Descricao", "CODIGO_INDICE", "",
                                          d.FieldByName("CODIGO_INDICE").Value()));
        }
        // The four charges take the display format of the title value, so that they show the same
        // decimals.
        const std::string formato = d.FieldByName("VALOR").DisplayFormat();
        for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            d.FieldByName(c).SetDisplayFormat(formato);
    }
    const Variant indice = d.FieldByName("CODIGO_INDICE").Value();
    const Variant nacional = ValorConfiguracao("MOEDA_NACIONAL");
    const Variant estrangeira = ValorConfiguracao("MOEDA_ESTRANGEIRA1");
    // A configured currency that is missing counts as different. The title's own currency must be
    // known before this is called, which is why both uses test it first.
    auto difere = [&](const Variant& m) { return m.IsNullOrEmpty() || m.AsFloat() != indice.AsFloat(); };
    // The day's quotation is for a currency that is neither the national nor the first foreign
    // one. If those are 1 and 2, a title in 3 shows it; one in 2 does not, yet still gets the
    // foreign panels because it differs from 1.
    const bool cotacao = !indice.IsNullOrEmpty() && difere(nacional) && difere(estrangeira);
    // The quotation text is stored only while editing; in browse state the controls show what the
    // record already holds.
    if (cotacao && Editando(&d)) {
        auto q = NovaQuery(
            "SELECT trunc(sysdate) || ' - ' || TO_CHAR(korva_fin.valor_indice(:codigo_indice,TRUNC(SYSDATE)),"
            "'FM9990D000') Cotacao_Dia From dual");
        Poe(*q, "codigo_indice", indice);
        q->Open();
        d.FieldByName("COTACAO_DIA").SetValue(q->Fields()[0].Value());
    }
    L_CotacaoDia->SetVisible(cotacao);
    DBEdit_CotacaoDia->SetVisible(cotacao);
    MostraFechamentoCambio();
    MostraPaineisMoeda(!indice.IsNullOrEmpty() && difere(nacional));
    if (!indice.IsNullOrEmpty() && difere(nacional)) L_MoedaEstrangeira->SetCaption(CifraMoeda(indice));
}

// Shows the exchange-closing panel when the title's currency is not the national one, or when
// either is unknown. If the configuration has no row or cannot be read, the panel is hidden.
// Hiding also empties its fields, so a title moved back to the national currency keeps no closing
// data.
void TF_Titulo_Pagar_Detalhe::MostraFechamentoCambio() {
    db::TQuery& d = *MainTable;
    bool mostra = false;
    try {
        auto q = NovaQuery("select moeda_nacional from korva.config_korva");
        q->Open();
        if (!q->IsEmpty())
            mostra = d.FieldByName("CODIGO_INDICE").IsNull() || q->Fields()[0].IsNull() ||
                     d.FieldByName("CODIGO_INDICE").AsFloat() != q->Fields()[0].AsFloat();
    } catch (const rtl::Exception&) {
        mostra = false;
    }
    P_FechamentoCambio->SetVisible(mostra);
    if (mostra) return;
    // The resting state of a hidden panel is a null date and a value of exactly 0, which is why a
    // null value also enters here. Once that state is reached the test fails, and later calls do
    // not put the record into edit again.
    if (!d.FieldByName("DATA_FECHAMENTO_CAMBIO").IsNull() || Num(d.FieldByName("VALOR_FECHAMENTO_CAMBIO")) != 0 ||
        d.FieldByName("VALOR_FECHAMENTO_CAMBIO").IsNull()) {
        // This can start an edit on a record that was only being viewed, so callers must expect
        // the state to change.
        if (!Editando(&d)) d.Edit();
        d.FieldByName("DATA_FECHAMENTO_CAMBIO").Clear();
        d.FieldByName("VALOR_FECHAMENTO_CAMBIO").SetValue(Variant(0.0));
    }
}

void TF_Titulo_Pagar_Detalhe::MostraOrdemVendaCompensacao() {
    auto q = NovaQuery(
        "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR TP\n"
        "  JOIN KORVA_FIN.TRANSACAO_RECEBER_PAGAR RP ON RP.ID_TRANSACAO_PAGAMENTO = TP.ID_TRANSACAO_PAGAMENTO\n"
        "  JOIN KORVA_FIN.RECEBIMENTO_FATURA RF ON RF.SEQUENCIAL_RECEBIMENTO_FATURA = RP.SEQUENCIAL_RECEBIMENTO_FATURA\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER\n"
        "  JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA TTB ON TTB.ID_TRANSACAO_LIQUIDACAO = RP.ID_TRANSACAO_LIQUIDACAO\n"
        "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = TTB.CODIGO_TIPO_BAIXA AND TB.TIPO = 'CD'\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR\n"
        " WHERE TP.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND TR.CODIGO_CLIENTE = T.CODIGO_FORNECEDOR");
    // The joins follow the title's payment transaction to receivables settled together with it
    // through a settlement type 'CD', and keep those whose customer code is the title's supplier
    // code. A null key matches nothing and gives a count of 0.
    Poe(*q, "CHAVE", MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    q->Open();
    // COUNT without grouping gives one row even when nothing matches, so the field can be read
    // without an emptiness test.
    P_OrdemVenda->SetVisible(q->Fields()[0].AsInteger() > 0);
}

// Reads the notes again for the current title. The formats and the label are set after opening
// because they belong to the result's columns, which are found by the aliases of the union's first
// part.
void TF_Titulo_Pagar_Detalhe::AbreNotaEntrada() {
    Q_NotaEntrada->Close();
    Poe(*Q_NotaEntrada, "CHAVE", MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_NotaEntrada->Open();
    for (const char* c : {"Valor Total", "Valor Pago", "Valor Adiantamento"})
        Q_NotaEntrada->FieldByName(c).SetDisplayFormat(",0.00");
    Q_NotaEntrada->FieldByName("DESC_CATEGORIA").SetDisplayLabel("Categoria");
}

// Builds the queries and controls that the other methods here use without checking, so it must run
// before any of them, and after both tab sheets exist. No query is opened yet; that waits for a
// title.
void TF_Titulo_Pagar_Detalhe::CriaHistorico() {
    Q_Baixa = NovaQuery(SqlBaixa);
    // The untouched text is kept apart from the query, whose own copy gets changed when the
    // modality filter is put in.
    sql_baixa = SqlBaixa;
    // Hooked before the first opening, so the formats and the open-amount label are right from the
    // first title on.
    Q_Baixa->AfterOpen = [this](db::TDataSet& q) { Q_BaixaAfterOpen(q); };
    DS_Baixa = std::make_unique<db::TDataSource>();
    DS_Baixa->SetDataSet(Q_Baixa.get());
    Q_ConfigKorva = NovaQuery(SqlConfigKorva);
    Q_Resumo = NovaQuery(SqlResumo);
    Q_Cotacao = NovaQuery(SqlCotacao);
    Q_NotaEntrada = NovaQuery(SqlNotaEntrada);
    DS_NotaEntrada = std::make_unique<db::TDataSource>();
    DS_NotaEntrada->SetDataSet(Q_NotaEntrada.get());

    ui::TWinControl* h = TS_HistoricoPagamento;
    DBGrid_Baixa = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid_Baixa", h);
    DBGrid_Baixa->SetDataSource(DS_Baixa.get());
    DBGrid_Baixa->SetReadOnly(true);
    b_imprimir = &ui::CreateControl<ui::TSpeedButton>(*this, "b_imprimir", h);
    b_imprimir->SetCaption("Im&prime");
    auto painel = [&](const std::string& nome) { return &ui::CreateControl<ui::TPanel>(*this, nome, h); };
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(caption);
        return &l;
    };
    P_Legenda = painel("P_Legenda");
    rotulo(P_Legenda, "L_Original", "Original");
    rotulo(P_Legenda, "L_Atualizado", "Atualizado");
    rotulo(P_Legenda, "L_LiquidadoN", "Liquidado");
    // These two are kept because ResumoMoedas changes their captions and visibility. The legend's
    // other labels have fixed text and are not needed again.
    L_Liquidado1 = rotulo(P_Legenda, "L_Liquidado1", "Liquidado");
    L_Liquidado2 = rotulo(P_Legenda, "L_Liquidado2", "Liquidado");
    rotulo(P_Legenda, "L_Aberto", "Em Aberto");
    P_Nacional = painel("P_Nacional");
    L_MoedaNacional = rotulo(P_Nacional, "L_MoedaNacional", "Moeda Nacional");
    // The value labels start empty; ResumoMoedas fills this one and Q_BaixaAfterOpen the open
    // amount, so both must have run before the panel is complete.
    L_ValorLiquidadoN = rotulo(P_Nacional, "L_ValorLiquidadoN", "");
    L_EmAberto = rotulo(P_Nacional, "L_EmAberto", "");
    P_Cotacao = painel("P_Cotacao");
    rotulo(P_Cotacao, "L_Cotacao", "Cotação");
    P_Estrangeira = painel("P_Estrangeira");
    L_MoedaEstrangeira = rotulo(P_Estrangeira, "L_MoedaEstrangeira", "");
    L_ValorLiquidado1 = rotulo(P_Estrangeira, "L_ValorLiquidado1", "");
    L_ValorLiquidado2 = rotulo(P_Estrangeira, "L_ValorLiquidado2", "");

    DBGrid_NotaEntrada = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid_NotaEntrada", TS_NotaEntrada);
    DBGrid_NotaEntrada->SetDataSource(DS_NotaEntrada.get());
    DBGrid_NotaEntrada->SetReadOnly(true);
}
