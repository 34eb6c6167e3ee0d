// The settlement editor: opening, header and currency, and the title lines.
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Adiantamento.h"

#include <cmath>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Modifica.h"

// Drives the window where a set of receivable titles is settled. The constructor builds queries,
// controls and handlers, FormCreate stores the instance in this global, and FormShow reads the
// configuration and calls validarTitulos, which has the database generate a draft settlement and
// opens its header, title lines and settlement types. Header edits stay in cached updates until
// AplicaCabecalho writes them in a transaction, while title lines go through a short-lived editor.
// The totals are then read back from the tables, and RegraOK enables OK when both sides agree. The
// draft's id ties these steps together, and FormClose hands it to the cancelling procedure.
TF_Liquidacao_Titulo_Detalhe* F_Liquidacao_Titulo_Detalhe = nullptr;
// Receipt currency under which the title lines were last calculated. validarTitulos sets it from
// the generated header, and DBEdit9Exit sets it again once the conversion procedure has run and
// the lines are reread.
int MoedaRecebimentoAplicada = 0;

namespace {

using settlement::Controle;
using settlement::Query;

using settlement::Consulta;
using settlement::Executa;

using settlement::AbreFormatado;
using settlement::Inteiro;

// One header row by key. The left joins keep the row even when the settlement has no account or
// currency yet. Names, bank and branch come from joined tables, so after the account changes they
// must be filled by hand (ProcuraConta) or by reopening the query. The join ON 1 = 1 relies on
// CONFIG_KORVA holding a single row, since a second one would double the header.
const char* kCabecalho =
    "SELECT TL.ID_TRANSACAO_LIQUIDACAO, TL.USUARIO, TL.DATA, TL.SEQUENCIAL_CONTA_CORRENTE, TL.DATA_BAIXA,\n"
    "       TL.CODIGO_INDICE, TL.TC_VALOR, C.NUMERO_CONTA, C.NOME NOME_CONTA, C.CODIGO_INDICE INDICE_CONTA,\n"
    "       C.AGENCIA || ' - ' || A.NOME AGENCIA, TO_CHAR(B.CODIGO_BANCO) || ' - ' || B.NOME BANCO,\n"
    "       I.DESCRICAO DESCRICAO_INDICE, I.MASCARA, I.CIFRA, K.MOEDA_ESTRANGEIRA1\n"
    "  FROM KORVA_FIN.TRANSACAO_LIQUIDACAO TL\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = TL.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = C.CODIGO_BANCO AND A.CODIGO_AGENCIA = C.AGENCIA\n"
    "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = TL.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
    " WHERE TL.ID_TRANSACAO_LIQUIDACAO = :id_transacao_liquidacao";

// The title currency taken as foreign 1 or 2 when it is one of them, else the national one.
}  // namespace

// Factor that turns a title amount into the receipt currency, at today's rate. The text names the
// aliases K, T and TL, so a query that embeds it must join configuration, title and settlement
// under those letters. Without a first foreign currency the factor is 1: a title of 100 stays 100
// whatever its own currency is.
const char* const kConversaoTitulo =
    "CASE WHEN K.MOEDA_ESTRANGEIRA1 IS NULL THEN 1 ELSE KORVA_FIN.CONVERSAO_MOEDAS(\n"
    "       CASE WHEN T.CODIGO_INDICE IN (K.MOEDA_ESTRANGEIRA1, NVL(K.MOEDA_ESTRANGEIRA2, -1)) THEN T.CODIGO_INDICE\n"
    "            ELSE K.MOEDA_NACIONAL END, TL.CODIGO_INDICE, TRUNC(SYSDATE), 'R') END";

namespace {

// Builds the title-line query around three uses of kConversaoTitulo, so the open, updated and
// received amounts share the same conversion. CONTA_CA1 and its siblings are the account numbers a
// user types, while CONTA_ACRESCIMO1 and its siblings are the keys that get stored.
// CIFRAS_SELECIONADAS repeats the same count on each row: lines in R$, R$ and US$ give 2. The
// order by line id matters because validarTitulos takes the currency from the last row.
std::string TextoLinhas() {
    return std::string(
               "SELECT L.ID_TRANSACAO_TITULO_RECEBER, L.ID_TRANSACAO_LIQUIDACAO, L.SEQUENCIAL_TITULO_RECEBER,\n"
               "       L.VALOR_BRUTO, L.ACRESCIMO1, L.ACRESCIMO2, L.DESCONTO1, L.DESCONTO2, L.CONTA_ACRESCIMO1,\n"
               "       L.CONTA_ACRESCIMO2, L.CONTA_DESCONTO1, L.CONTA_DESCONTO2, L.VALOR_LIQUIDO,\n"
               "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR, T.CODIGO_EMPRESA, T.CODIGO_INDICE, "
               "T.CODIGO_CLIENTE,\n"
               "       T.CODIGO_EMPENHO, T.CODIGO_REPRESENTANTE, T.ID_ESPECIE_COBRANCA, E.CODIGO_ESPECIE,\n"
               "       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,\n"
               "       CA1.DESCRICAO DESCRICAO_CONTA_CA1, CA2.DESCRICAO DESCRICAO_CONTA_CA2,\n"
               "       CD1.DESCRICAO DESCRICAO_CONTA_CD1, CD2.DESCRICAO DESCRICAO_CONTA_CD2,\n"
               "       NVL(L.ACRESCIMO1, 0) + NVL(L.ACRESCIMO2, 0) ACRESCIMOS, NVL(L.DESCONTO1, 0) + "
               "NVL(L.DESCONTO2, 0) DESCONTOS,\n"
               "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) * ") +
           kConversaoTitulo +
           " VALOR_ABERTO,\n"
           "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER) * " +
           kConversaoTitulo +
           " VALOR_ATUALIZADO,\n"
           "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_NOMINAL(T.SEQUENCIAL_TITULO_RECEBER) * " +
           kConversaoTitulo +
           " VALOR_LIQUIDADO,\n"
           "       I.MASCARA, I.CIFRA,\n"
           "       (SELECT COUNT(DISTINCT I2.CIFRA) FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER L2\n"
           "          JOIN KORVA_FIN.TITULO_RECEBER T2 ON T2.SEQUENCIAL_TITULO_RECEBER = L2.SEQUENCIAL_TITULO_RECEBER\n"
           "          LEFT JOIN KORVA_FIN.INDICE I2 ON I2.CODIGO_INDICE = T2.CODIGO_INDICE\n"
           "         WHERE L2.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO) CIFRAS_SELECIONADAS,\n"
           "       NVL(P.UTILIZA_COMPENSACAO_FINANCEIRA, 0) UTILIZA_COMPENSACAO_FINANCEIRA,\n"
           "       SUBSTR(NVL(CL.RAZAO_SOCIAL, EM.DESCRICAO), 1, 40) DESCRICAO_TITULO,\n"
           "       PV.TIPO_BAIXA_COMPEN_DEV_RECEBER\n"
           "  FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER L\n"
           "  JOIN KORVA_FIN.TRANSACAO_LIQUIDACAO TL ON TL.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER\n"
           "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = L.CONTA_ACRESCIMO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = L.CONTA_ACRESCIMO2\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = L.CONTA_DESCONTO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = L.CONTA_DESCONTO2\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
           "  LEFT JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
           "  LEFT JOIN KORVA_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
           "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
           "  LEFT JOIN KORVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
           " WHERE L.ID_TRANSACAO_LIQUIDACAO = :id_transacao_liquidacao\n"
           " ORDER BY L.ID_TRANSACAO_TITULO_RECEBER";
}

// Lists the receiving settlement types together with the amounts already entered in this draft.
// The settlement id is tested inside the join and not in WHERE, so a type without an entry still
// appears, with VALOR 0. The company's own 'CD' type is admitted without the user's permission.
// Types tied to the collection kind of a selected title are left out through CLAUSULA_IN key 5, so
// that key must be filled before this query opens.
const char* kTiposBaixa =
    "SELECT T.CODIGO_TIPO_BAIXA, T.DESCRICAO, T.TIPO, NVL(L.VALOR, 0) VALOR, L.ID_TRANSACAO_TIPO_BAIXA,\n"
    "       NVL(L.VALOR_TROCO_CHEQUE, 0) VALOR_TROCO_CHEQUE, T.RECEBIMENTO_GRAOS, L.ID_ARMAZEM,\n"
    "       T.EXIBIR_ALERTA_ADIANTAMENTO, L.NUMERO_COMPROVANTE_RETENCAO, L.DATA_PAGAMENTO, L.NUMERO_FATURA\n"
    "  FROM KORVA_FIN.TIPO_BAIXA T\n"
    "  LEFT JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA L ON L.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA\n"
    "        AND L.ID_TRANSACAO_LIQUIDACAO = :id_transacao_liquidacao\n"
    " WHERE T.RECEBER = 1 AND NVL(T.GERAR_ESTORNO_COMISSAO, 0) < 2 AND :consultando = 0\n"
    "   /*FILTRO*/\n"
    "   AND (KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(T.CODIGO_TIPO_BAIXA) = 1\n"
    "        OR (T.TIPO = 'CD' AND T.CODIGO_TIPO_BAIXA IN (SELECT TIPO_BAIXA_COMPEN_DEV_RECEBER FROM "
    "KORVA_VEN.PARAMETROS\n"
    "                                                      WHERE CODIGO_EMPRESA = :codigo_empresa)))\n"
    "   AND T.CODIGO_TIPO_BAIXA NOT IN (SELECT TE.CODIGO_TIPO_BAIXA FROM KORVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA TE\n"
    "        JOIN KORVA_FIN.TITULO_RECEBER TR ON TR.ID_ESPECIE_COBRANCA = TE.ID_ESPECIE_COBRANCA\n"
    "       WHERE TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5))\n"
    " ORDER BY T.CODIGO_TIPO_BAIXA";

// The settlement screen's own rules reach the editor through its global.
TF_Liquidacao_Titulo& Tela() {
    // Callers here need the screen's data (base date, printer name, title list), so a missing
    // screen stops them with an exception. Local() and Empresa() treat the same situation
    // differently and return 0.
    if (!F_Liquidacao_Titulo) throw rtl::Exception("F_Liquidacao_Titulo");
    return *F_Liquidacao_Titulo;
}

}  // namespace

// Works from the data towards the screen: queries first, then the data sources that wrap them,
// then the controls, because the controls receive raw pointers taken from the data sources. The
// form's own events are attached at the end. No query is opened here; that waits for FormShow,
// when the settlement id is known.
TF_Liquidacao_Titulo_Detalhe::TF_Liquidacao_Titulo_Detalhe() {
    SetCaption("Liquidação de Títulos");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "");
    B_Sair->OnClick = [this](ui::TObject*) { Close(); };
    B_Detalhes = &forms::AddToolButton(*this, *ToolBar1, "B_Detalhes", "Detalhes", "");

    Q_Transacao_Liquidacao = Query("Q_Transacao_Liquidacao", kCabecalho);
    // With cached updates a Post stays in memory. The row reaches the table when AplicaCabecalho
    // calls ApplyUpdates, which then uses the three statements below.
    Q_Transacao_Liquidacao->SetCachedUpdates(true);
    UPD_Transacao_Liquidacao = std::make_unique<db::TUpdateSQL>("UPD_Transacao_Liquidacao");
    // Just the header table's own columns are written; the joined names and descriptions in
    // kCabecalho are for display. The row is located by the OLD_ value, that is, the key as it was
    // read.
    UPD_Transacao_Liquidacao->ModifySQL().SetText(
        "UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET USUARIO = :USUARIO, DATA = :DATA, SEQUENCIAL_CONTA_CORRENTE = "
        ":SEQUENCIAL_CONTA_CORRENTE, DATA_BAIXA = :DATA_BAIXA, CODIGO_INDICE = :CODIGO_INDICE, TC_VALOR = :TC_VALOR "
        "WHERE ID_TRANSACAO_LIQUIDACAO = :OLD_ID_TRANSACAO_LIQUIDACAO");
    UPD_Transacao_Liquidacao->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.TRANSACAO_LIQUIDACAO (ID_TRANSACAO_LIQUIDACAO, USUARIO, DATA, "
        "SEQUENCIAL_CONTA_CORRENTE, DATA_BAIXA, CODIGO_INDICE, TC_VALOR) VALUES (:ID_TRANSACAO_LIQUIDACAO, :USUARIO, "
        ":DATA, :SEQUENCIAL_CONTA_CORRENTE, :DATA_BAIXA, :CODIGO_INDICE, :TC_VALOR)");
    UPD_Transacao_Liquidacao->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :OLD_ID_TRANSACAO_LIQUIDACAO");
    Q_Transacao_Liquidacao->SetUpdateObject(UPD_Transacao_Liquidacao.get());
    // Account and payable-title rules are checked on Post, so a refusal there stops
    // AplicaCabecalho before it touches the database.
    Q_Transacao_Liquidacao->BeforePost = [this](db::TDataSet& d) { Q_Transacao_LiquidacaoBeforePost(d); };
    DS_Transacao_Liquidacao = std::make_unique<db::TDataSource>(Q_Transacao_Liquidacao.get());

    Q_Transacao_Titulo_Receber = Query("Q_Transacao_Titulo_Receber", TextoLinhas());
    Q_Transacao_Titulo_Receber->SetCachedUpdates(true);
    UPD_Transacao_Titulo_Receber = std::make_unique<db::TUpdateSQL>("UPD_Transacao_Titulo_Receber");
    // Columns after the key, in the order of the VALUES list of the insert below. A column added
    // here needs its parameter at the same position there, and a matching entry in the update
    // statement.
    const char* colunas =
        "ID_TRANSACAO_LIQUIDACAO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, "
        "DESCONTO2, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, VALOR_LIQUIDO";
    UPD_Transacao_Titulo_Receber->ModifySQL().SetText(
        "UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET ID_TRANSACAO_LIQUIDACAO = :ID_TRANSACAO_LIQUIDACAO, "
        "SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO = :VALOR_BRUTO, ACRESCIMO1 = "
        ":ACRESCIMO1, ACRESCIMO2 = :ACRESCIMO2, DESCONTO1 = :DESCONTO1, DESCONTO2 = :DESCONTO2, CONTA_ACRESCIMO1 = "
        ":CONTA_ACRESCIMO1, CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2, CONTA_DESCONTO1 = :CONTA_DESCONTO1, "
        "CONTA_DESCONTO2 = :CONTA_DESCONTO2, VALOR_LIQUIDO = :VALOR_LIQUIDO WHERE ID_TRANSACAO_TITULO_RECEBER = "
        ":OLD_ID_TRANSACAO_TITULO_RECEBER");
    UPD_Transacao_Titulo_Receber->InsertSQL().SetText(
        std::string("INSERT INTO KORVA_FIN.TRANSACAO_TITULO_RECEBER (ID_TRANSACAO_TITULO_RECEBER, ") + colunas +
        ") VALUES (:ID_TRANSACAO_TITULO_RECEBER, :ID_TRANSACAO_LIQUIDACAO, :SEQUENCIAL_TITULO_RECEBER, :VALOR_BRUTO, "
        ":ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :CONTA_ACRESCIMO1, :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, "
        ":CONTA_DESCONTO2, :VALOR_LIQUIDO)");
    UPD_Transacao_Titulo_Receber->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE ID_TRANSACAO_TITULO_RECEBER = "
        ":OLD_ID_TRANSACAO_TITULO_RECEBER");
    Q_Transacao_Titulo_Receber->SetUpdateObject(UPD_Transacao_Titulo_Receber.get());
    Q_Transacao_Titulo_Receber->BeforePost = [this](db::TDataSet& d) { Q_Transacao_Titulo_ReceberBeforePost(d); };
    // Amounts in the receipt currency get a fixed two-decimal format, while VALOR, the title's own
    // amount, takes the mask of its currency. That mask is read once, from the row the query
    // stands on after opening, and serves the whole column. An empty result or a blank mask leaves
    // VALOR with its default format.
    Q_Transacao_Titulo_Receber->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "VALOR_ABERTO", "ACRESCIMO1", "DESCONTO1", "ACRESCIMO2",
                              "DESCONTO2", "ACRESCIMOS", "DESCONTOS"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
        if (db::TField* f = d.FindField("VALOR"); f && !d.IsEmpty()) {
            const std::string mascara = d.FieldByName("MASCARA").AsString();
            if (!rtl::Trim(mascara).empty()) f->SetDisplayFormat(mascara);
        }
    };
    DS_Transacao_Titulo_Receber = std::make_unique<db::TDataSource>(Q_Transacao_Titulo_Receber.get());
    // Keeps typing in a bound control from putting a line into edit state. Lines are changed
    // through the Adiciona, Modifica and Exclui actions, which run the line editor.
    DS_Transacao_Titulo_Receber->SetAutoEdit(false);

    // The totals are summed from the tables and not from the rows held in memory, so a line or
    // type amount counts once it has been written. NVL turns the sum of no rows into 0, which lets
    // RegraOK compare an empty settlement too.
    Q_Total_Transacao_Titulo_Receber = Query(
        "Q_Total_Transacao_Titulo_Receber",
        "SELECT NVL(SUM(VALOR_LIQUIDO), 0) TOTAL FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE "
        "ID_TRANSACAO_LIQUIDACAO = :id_transacao_liquidacao");
    Q_Total_Transacao_Tipo_Baixa = Query(
        "Q_Total_Transacao_Tipo_Baixa",
        "SELECT NVL(SUM(VALOR), 0) TOTAL FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_LIQUIDACAO = "
        ":id_transacao_liquidacao");
    for (db::TQuery* q : {Q_Total_Transacao_Titulo_Receber.get(), Q_Total_Transacao_Tipo_Baixa.get()})
        q->AfterOpen = [](db::TDataSet& d) { d.FieldByName("TOTAL").SetDisplayFormat("##,###,##0.00"); };
    DS_Total_Transacao_Titulo_Receber = std::make_unique<db::TDataSource>(Q_Total_Transacao_Titulo_Receber.get());
    DS_Total_Transacao_Tipo_Baixa = std::make_unique<db::TDataSource>(Q_Total_Transacao_Tipo_Baixa.get());

    Q_Transacao_Tipo_Baixa = Query("Q_Transacao_Tipo_Baixa", kTiposBaixa);
    Q_Transacao_Tipo_Baixa->SetCachedUpdates(true);
    Q_Transacao_Tipo_Baixa->SetUpdateObject(&semGravacaoTipos_);
    DS_Transacao_Tipo_Baixa = std::make_unique<db::TDataSource>(Q_Transacao_Tipo_Baixa.get());

    // The outer SELECT exists so that the current balance can be computed from the inner aliases:
    // previous 1000, debit 200 and credit 50 give 1000 - 200 + 50 = 850. The day's movements are
    // summed with NVL, so a day without movement counts as 0. SALDO_CAIXA is 0 when the cashier
    // control is off in the configuration.
    Q_Saldo = Query("Q_Saldo",
                    "SELECT X.*, X.SALDO_ANTERIOR - X.VALOR_DEBITO + X.VALOR_CREDITO SALDO_ATUAL FROM (\n"
                    "SELECT KORVA_FIN.SALDO_ANTERIOR(:conta, :data) SALDO_ANTERIOR,\n"
                    "       NVL((SELECT SUM(S.VALOR_DEBITO) FROM KORVA_FIN.SALDO_CONTA S WHERE "
                    "S.SEQUENCIAL_CONTA_CORRENTE = :conta AND S.DATA = TRUNC(:data)), 0) VALOR_DEBITO,\n"
                    "       NVL((SELECT SUM(S.VALOR_CREDITO) FROM KORVA_FIN.SALDO_CONTA S WHERE "
                    "S.SEQUENCIAL_CONTA_CORRENTE = :conta AND S.DATA = TRUNC(:data)), 0) VALOR_CREDITO,\n"
                    "       CASE WHEN K.UTILIZA_CAIXA_FINANCEIRA = 1 THEN KORVA_FIN.PKG_CAIXA_FINANCEIRA.SALDO(:conta) "
                    "ELSE 0 END SALDO_CAIXA\n"
                    "  FROM KORVA.CONFIG_KORVA K) X");
    Q_Saldo->AfterOpen = [](db::TDataSet& d) {
        for (int i = 0; i < d.FieldCount(); ++i) d.Fields()[i].SetDisplayFormat(",0.00;-,0.00;0.00");
    };
    DS_Saldo = std::make_unique<db::TDataSource>(Q_Saldo.get());

    // Configured currencies with their signs. The left joins keep the row when a foreign currency
    // is not configured; validarTitulos then works with code 0 as "none".
    Q_Moeda = Query("Q_Moeda",
                    "SELECT K.MOEDA_NACIONAL, K.MOEDA_ESTRANGEIRA1, K.MOEDA_ESTRANGEIRA2, "
                    "NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL,\n"
                    "       N.CIFRA CIFRA_NACIONAL, E1.CIFRA CIFRA_ESTRANGEIRA1, E2.CIFRA CIFRA_ESTRANGEIRA2\n"
                    "  FROM KORVA.CONFIG_KORVA K\n"
                    "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = K.MOEDA_NACIONAL\n"
                    "  LEFT JOIN KORVA_FIN.INDICE E1 ON E1.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1\n"
                    "  LEFT JOIN KORVA_FIN.INDICE E2 ON E2.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA2");

    // header
    Panel1 = &Controle<ui::TPanel>(*this, this, "Panel1");
    Controle<ui::TLabel>(*this, Panel1, "Label1", "Caixa &Recebedor");
    DBEdit1 = &Controle<ui::TDBEdit>(*this, Panel1, "DBEdit1");
    DBEdit1->SetDataField("NUMERO_CONTA");
    b_caixa = &Controle<ui::TSpeedButton>(*this, Panel1, "b_caixa");
    DBTextNomeConta = &Controle<ui::TDBText>(*this, Panel1, "DBTextNomeConta");
    DBTextNomeConta->SetDataField("NOME_CONTA");
    DBTextBanco = &Controle<ui::TDBText>(*this, Panel1, "DBTextBanco");
    DBTextBanco->SetDataField("BANCO");
    DBTextAgencia = &Controle<ui::TDBText>(*this, Panel1, "DBTextAgencia");
    DBTextAgencia->SetDataField("AGENCIA");
    Controle<ui::TLabel>(*this, Panel1, "Label2", "Data Baixa");
    RaruzoDBDateTimeEdit3 = &Controle<ui::TDBDateEdit>(*this, Panel1, "RaruzoDBDateTimeEdit3");
    RaruzoDBDateTimeEdit3->SetDataField("DATA_BAIXA");
    LabelMoeda = &Controle<ui::TLabel>(*this, Panel1, "LabelMoeda", "Moeda Recebimento");
    DBEdit8 = &Controle<ui::TDBEdit>(*this, Panel1, "DBEdit8");
    DBEdit8->SetDataField("CODIGO_INDICE");
    b_indice = &Controle<ui::TSpeedButton>(*this, Panel1, "b_indice");
    DBTextDescricaoIndice = &Controle<ui::TDBText>(*this, Panel1, "DBTextDescricaoIndice");
    DBTextDescricaoIndice->SetDataField("DESCRICAO_INDICE");
    LabelCambio = &Controle<ui::TLabel>(*this, Panel1, "LabelCambio", "Valor Câmbio");
    DBEdit9 = &Controle<ui::TDBEdit>(*this, Panel1, "DBEdit9");
    DBEdit9->SetDataField("TC_VALOR");
    for (ui::TDBEdit* e : {DBEdit1, DBEdit8, DBEdit9}) {
        e->SetDataSource(DS_Transacao_Liquidacao.get());
        e->SetTabStop(true);
    }
    RaruzoDBDateTimeEdit3->SetDataSource(DS_Transacao_Liquidacao.get());
    RaruzoDBDateTimeEdit3->SetTabStop(true);
    for (ui::TDBText* t : {DBTextNomeConta, DBTextBanco, DBTextAgencia, DBTextDescricaoIndice})
        t->SetDataSource(DS_Transacao_Liquidacao.get());
    b_caixa->OnClick = [this](ui::TObject*) { b_caixaClick(); };
    // The lookup is skipped while b_caixa is disabled. BloqueiaControles disables the speed
    // buttons but leaves the edits focusable, so the button's state tells this handler whether the
    // account may change.
    DBEdit1->OnExit = [this](ui::TObject*) {
        if (b_caixa->Enabled()) DBEdit1Exit();
    };
    DBEdit1->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        // 114 is the key code of F3. The test on the button keeps the shortcut from opening the
        // search while the header is locked.
        if (k == 114 && b_caixa->Enabled()) b_caixaClick();
    };
    RaruzoDBDateTimeEdit3->OnEnter = [this](ui::TObject*) { DataBaixaEnter(); };
    RaruzoDBDateTimeEdit3->OnExit = [this](ui::TObject*) { DataBaixaExit(); };
    DBEdit9->OnExit = [this](ui::TObject*) { DBEdit9Exit(); };
    DBEdit8->OnExit = [this](ui::TObject*) { DBEdit8Exit(); };
    b_indice->OnClick = [this](ui::TObject*) { b_indiceClick(); };
    // F3 in the currency and in the rate opens the currency search in any case
    for (ui::TDBEdit* e : {DBEdit8, DBEdit9})
        e->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114) b_indiceClick();
        };
    PanelSaldo = &Controle<ui::TPanel>(*this, Panel1, "PanelSaldo");
    PanelCaixa = &Controle<ui::TPanel>(*this, Panel1, "PanelCaixa");
    PanelTroco = &Controle<ui::TPanel>(*this, Panel1, "PanelTroco");
    // Each entry pairs the member to fill with its control name and its Q_Saldo column. The loop
    // below creates the labels inside PanelSaldo, so that panel has to exist first.
    const std::pair<ui::TDBText**, std::pair<const char*, const char*>> saldos[] = {
        {&DBTextAnterior, {"DBTextAnterior", "SALDO_ANTERIOR"}},
        {&DBTextDebito, {"DBTextDebito", "VALOR_DEBITO"}},
        {&DBTextCredito, {"DBTextCredito", "VALOR_CREDITO"}},
        {&DBTextAtual, {"DBTextAtual", "SALDO_ATUAL"}}};
    for (const auto& [campo, nomes] : saldos) {
        *campo = &Controle<ui::TDBText>(*this, PanelSaldo, nomes.first);
        (*campo)->SetDataField(nomes.second);
        (*campo)->SetDataSource(DS_Saldo.get());
    }
    DBTextCaixa = &Controle<ui::TDBText>(*this, PanelCaixa, "DBTextCaixa");
    DBTextCaixa->SetDataField("SALDO_CAIXA");
    DBTextCaixa->SetDataSource(DS_Saldo.get());

    // title lines
    GroupTitulos = &Controle<ui::TGroupBox>(*this, this, "GroupTitulos", " Títulos &Selecionados ");
    DBGrid1 = &Controle<ui::TDBGrid>(*this, GroupTitulos, "DBGrid1");
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetTabStop(true);
    DBGrid1->SetDataSource(DS_Transacao_Titulo_Receber.get());
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_ESPECIE", "Espécie"},
             {"NUMERO_TITULO", "Título"},
             {"VALOR_BRUTO", "Valor Bruto"},
             {"ACRESCIMOS", "Acréscimos"},
             {"DESCONTOS", "Descontos"},
             {"VALOR_LIQUIDO", "Valor Líquido"}})
        DBGrid1->AddColumn(campo, titulo);
    b_adiciona = &Controle<ui::TButton>(*this, GroupTitulos, "b_adiciona", "Adiciona");
    b_modifica = &Controle<ui::TButton>(*this, GroupTitulos, "b_modifica", "Modifica");
    b_exclui = &Controle<ui::TButton>(*this, GroupTitulos, "b_exclui", "Exclui");
    b_adiciona->OnClick = [this](ui::TObject*) { b_adicionaClick(); };
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui->OnClick = [this](ui::TObject*) {
        if (b_exclui->Enabled()) b_excluiClick();
    };
    // A double click, like the popup items and their shortcuts, reaches the action without passing
    // through the button. The explicit test makes them respect the same enabled state as the
    // button itself.
    DBGrid1->OnDblClick = [this](ui::TObject*) {
        if (b_modifica->Enabled()) b_modificaClick();
    };
    PopupTitulos = &ui::Create<ui::TPopupMenu>(*this, "PopupTitulos");
    // Return modifies the current line and Ctrl+Delete excludes it, both through this popup, which
    // is attached to the title grid.
    Modifica2 = &PopupTitulos->AddItem(*this, "Modifica2", "Modifica", ui::ShortCut(ui::VK_RETURN, 0));
    Exclui2 = &PopupTitulos->AddItem(*this, "Exclui2", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    Modifica2->OnClick = [this](ui::TObject*) {
        if (b_modifica->Enabled()) b_modificaClick();
    };
    Exclui2->OnClick = [this](ui::TObject*) {
        if (b_exclui->Enabled()) b_excluiClick();
    };
    DBGrid1->SetPopupMenu(PopupTitulos);
    Controle<ui::TLabel>(*this, GroupTitulos, "LabelTotalTitulos", "Total");
    DBTextTotalTitulos = &Controle<ui::TDBText>(*this, GroupTitulos, "DBTextTotalTitulos");
    DBTextTotalTitulos->SetDataField("TOTAL");
    DBTextTotalTitulos->SetDataSource(DS_Total_Transacao_Titulo_Receber.get());

    // settlement types
    GroupTipos = &Controle<ui::TGroupBox>(*this, this, "GroupTipos", " Tipos de &Baixa ");
    DBGrid2 = &Controle<ui::TDBGrid>(*this, GroupTipos, "DBGrid2");
    DBGrid2->SetTabStop(true);
    DBGrid2->SetDataSource(DS_Transacao_Tipo_Baixa.get());
    DBGrid2->AddColumn("CODIGO_TIPO_BAIXA", "Cód.").ReadOnly = true;
    DBGrid2->AddColumn("DESCRICAO", "Descrição").ReadOnly = true;
    DBGrid2->AddColumn("VALOR", "Valor");
    // Columns count from 0, so index 2 is VALOR, the one column that takes input. Entering code or
    // description sends the cursor back to it, and the test ends the matter once the cursor is
    // there. A column inserted before VALOR would require changing this index and the one in
    // FormShow.
    DBGrid2->OnColEnter = [this](ui::TObject*) {
        if (DBGrid2->SelectedIndex() != 2) DBGrid2->SetSelectedIndex(2);
    };
    Controle<ui::TLabel>(*this, GroupTipos, "LabelTotalTipos", "Total");
    DBTextTotalTipos = &Controle<ui::TDBText>(*this, GroupTipos, "DBTextTotalTipos");
    DBTextTotalTipos->SetDataField("TOTAL");
    DBTextTotalTipos->SetDataSource(DS_Total_Transacao_Tipo_Baixa.get());
    GroupAdiantamento = &Controle<ui::TGroupBox>(*this, this, "GroupAdiantamento");
    lbExistemAdiantamento =
        &Controle<ui::TLabel>(*this, GroupAdiantamento, "lbExistemAdiantamento", "Existem Adiantamentos...");
    // The advance-payment window is created in FormCreate, hence the null test. A click has no
    // effect while the group is hidden.
    lbExistemAdiantamento->OnClick = [this](ui::TObject*) {
        if (GroupAdiantamento->Visible() && F_Adiantamento) F_Adiantamento->ShowModal();
    };

    CriaPaineisTipos();

    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

// Detaches the grids before the data sources go. The data sources are members held by unique_ptr
// and are destroyed before the base form that owns the controls, so a grid left attached would
// point to a freed object. The null test covers grids that were not created. The global is cleared
// just when it still refers to this instance, so a newer window keeps its registration.
TF_Liquidacao_Titulo_Detalhe::~TF_Liquidacao_Titulo_Detalhe() {
    for (ui::TDBGrid* g : {DBGrid1, DBGrid2, DBGrid3, DBGrid4, CXGRID_TituloPagar})
        if (g) g->SetDataSource(nullptr);
    if (F_Liquidacao_Titulo_Detalhe == this) F_Liquidacao_Titulo_Detalhe = nullptr;
}

// Company of the settlement screen, or 0 when that screen does not exist. Here 0 means "no
// company", and queries bound to it search for code 0.
int TF_Liquidacao_Titulo_Detalhe::Local() const { return F_Liquidacao_Titulo ? F_Liquidacao_Titulo->Local() : 0; }
int TF_Liquidacao_Titulo_Detalhe::Empresa() const { return F_Liquidacao_Titulo ? F_Liquidacao_Titulo->Empresa() : 0; }

// Starts with id 0, meaning no draft yet. The advance-payment window is created with this form as
// owner, so it is not deleted by hand.
void TF_Liquidacao_Titulo_Detalhe::FormCreate(ui::TObject*) {
    v_id_transacao_liquidacao = 0;
    F_Liquidacao_Titulo_Detalhe = this;
    F_Adiantamento = &ui::Create<TF_Liquidacao_Titulo_Detalhe_Adiantamento>(*this, "F_Liquidacao_Titulo_Detalhe_Adiantamento");
}

// The order counts. Business line and configuration are read first because validarTitulos uses
// them to lock the header and to show the balance panels. OfereceCompensacao comes next because it
// walks the lines that validarTitulos opens. Focus goes to the amount column at the end, when the
// grid has its rows. An exception in validarTitulos leaves the later steps undone.
void TF_Liquidacao_Titulo_Detalhe::FormShow(ui::TObject*) {
    F_Liquidacao_Titulo_Detalhe = this;
    v_ramo_atividade = RamoAtividadeEmpresa(Local());
    {
        // The values are taken by position below, so the order of the four columns in this SELECT
        // must stay in step with the indexes 0 to 3. With no configuration row the members keep
        // the values they had.
        auto q = Consulta(
            "SELECT /*PRG #6025*/ utiliza_empresa_local, gera_doc_sequencial_bancario, utiliza_caixa_financeira, "
            "autentica_documento_liquidacao FROM korva.config_korva");
        if (!q->IsEmpty()) {
            utiliza_empresa_local = Inteiro(q->Fields()[0].Value());
            gera_doc_sequencial_bancario = Inteiro(q->Fields()[1].Value());
            utiliza_caixa_financeira = Inteiro(q->Fields()[2].Value());
            autentica_documento_liquidacao = Inteiro(q->Fields()[3].Value()) == 1;
        }
    }
    // the cash-register printer of the ESCO line authenticates only when named "bematech" exactly
    if (autentica_documento_liquidacao && v_ramo_atividade == "ESCO")
        autentica_documento_liquidacao = Tela().v_impressora_padrao == "bematech";
    validarTitulos();
    OfereceCompensacao();
    if (DBGrid2->CanFocus()) {
        DBGrid2->SetFocus();
        DBGrid2->SetSelectedIndex(2);
    }
}

// Offers to offset the receivables against payables of the same party, matching supplier code to
// client code. The first pass stops at the first line whose company uses compensation and whose
// client has an open payable. After a yes, the second pass demands that every line share that
// line's client, company and currency. For example, with lines of clients 10 and 20 where only 20
// has payables, the question names 20, and the first line is then refused because 10 differs.
void TF_Liquidacao_Titulo_Detalhe::OfereceCompensacao() {
    db::TQuery& l = *Q_Transacao_Titulo_Receber;
    rtl::Variant cliente;
    std::string descricao;
    // Keeps the grid from following the cursor during the scan. EnableControls comes right after
    // the loop, before the question is shown.
    l.DisableControls();
    for (l.First(); !l.Eof(); l.Next()) {
        ui::Application().ProcessMessages();
        if (l.FieldByName("UTILIZA_COMPENSACAO_FINANCEIRA").AsInteger() != 1) continue;
        auto q = Consulta(
            "SELECT NVL(SUM(KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, SYSDATE)), 0)\n"
            "  FROM KORVA_FIN.TITULO_PAGAR TP\n"
            " WHERE TP.CODIGO_FORNECEDOR = :cliente\n"
            "   AND KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, SYSDATE) > 0",
            {{"cliente", l.FieldByName("CODIGO_CLIENTE").Value()}});
        if (q->Fields()[0].AsFloat() > 0) {
            cliente = l.FieldByName("CODIGO_CLIENTE").Value();
            descricao = l.FieldByName("DESCRICAO_TITULO").AsString();
            // Leaving the loop here also leaves the cursor on the line that was found. The company
            // and currency read after the question depend on that position.
            break;
        }
    }
    l.EnableControls();
    // No client was found, either because no company uses compensation or because nobody has an
    // open payable, so the user is not asked.
    if (cliente.IsNullOrEmpty()) return;
    if (ui::MessageDlg("Identificamos que o Cliente " + rtl::FormatFloat("0", cliente.AsFloat()) + " - " + descricao +
                           " possui Títulos a Pagar abertos. Deseja compensá-los?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Read before the second pass calls First(), which moves the cursor. These two values and the
    // client are the reference that the other lines are compared with.
    const rtl::Variant empresa = l.FieldByName("CODIGO_EMPRESA").Value();
    const rtl::Variant moeda = l.FieldByName("CODIGO_INDICE").Value();
    for (l.First(); !l.Eof(); l.Next()) {
        const char* recusa = nullptr;
        if (l.FieldByName("CODIGO_CLIENTE").AsString() != cliente.AsString())
            recusa = "Operação não permitida! Os Títulos selecionados não são do mesmo Cliente!";
        else if (l.FieldByName("CODIGO_EMPRESA").AsString() != empresa.AsString())
            recusa = "Operação não permitida! Os Títulos selecionados não são da mesma Empresa!";
        else if (l.FieldByName("CODIGO_INDICE").AsString() != moeda.AsString())
            recusa = "Operação não permitida! Os Títulos selecionados não são da mesma Moeda!";
        if (recusa) {
            ui::MessageDlg(recusa, ui::TMsgDlgType::mtWarning, ui::mbOK);
            return;
        }
    }
    EscolheTitulosPagar();
}

// Generates the draft settlement and brings the window into line with it. After the database
// procedure has run, it opens header and lines, publishes the selected titles under CLAUSULA_IN
// key 5, derives the currency mode from the last line, opens the permitted settlement types, and
// decides which currency and rate controls are shown. The totals come last, because they settle
// the state of the OK button.
void TF_Liquidacao_Titulo_Detalhe::validarTitulos() {
    v_id_transacao_liquidacao = ProximoSequencial("KORVA_FIN.SQ_TRANSACAO_LIQUIDACAO");
    try {
        // The block commits by itself, so the draft exists in the database from here on,
        // independently of the header's cached updates. That is why closing the window has to call
        // a cancelling procedure.
        Executa(
            "BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.gera_transacao_liquidacao(:id_transacao_liquidacao, "
            ":codigo_empresa, :codigo_empresa_local, :data_base); COMMIT; END;",
            {{"id_transacao_liquidacao", rtl::Variant(v_id_transacao_liquidacao)},
             {"codigo_empresa", rtl::Variant(static_cast<double>(Empresa()))},
             {"codigo_empresa_local", rtl::Variant(static_cast<double>(Local()))},
             {"data_base", rtl::Variant::FromDate(Tela().DataBaseAtual())}});
    } catch (...) {
        // The id was drawn before the procedure ran. Resetting it keeps the form from carrying the
        // number of a settlement that was not generated; the exception still goes on to the
        // caller.
        v_id_transacao_liquidacao = 0;
        throw;
    }
    B_Sair->SetEnabled(false);
    B_Sair->SetVisible(false);
    for (ui::TSpeedButton* b : {B_OK, B_Cancela}) {
        b->SetEnabled(true);
        b->SetVisible(true);
    }
    B_Detalhes->SetVisible(false);
    DBGrid2->SetReadOnly(false);
    // For the "ESCO" line the header is read-only. The lock also disables b_caixa and b_indice,
    // which is what the account and currency handlers test.
    if (v_ramo_atividade == "ESCO") BloqueiaControles(*Panel1);
    else LiberaControles(*Panel1);

    const rtl::Variant id(v_id_transacao_liquidacao);
    Q_Transacao_Liquidacao->Close();
    Q_Transacao_Liquidacao->ParamByName("id_transacao_liquidacao").SetValue(id);
    Q_Transacao_Liquidacao->Open();
    // The header stays in edit state while the window is open, so the bound fields write straight
    // into its buffer. AplicaCabecalho restores this state after it rereads the row.
    Q_Transacao_Liquidacao->Edit();
    Q_Transacao_Titulo_Receber->Close();
    Q_Transacao_Titulo_Receber->ParamByName("id_transacao_liquidacao").SetValue(id);
    Q_Transacao_Titulo_Receber->Open();
    // Key 5 is emptied first, so that titles from an earlier settlement do not influence which
    // types are offered. It has to be refilled before AbreTiposBaixa, whose query reads it.
    LimpaClausulaIn(5);
    for (Q_Transacao_Titulo_Receber->First(); !Q_Transacao_Titulo_Receber->Eof(); Q_Transacao_Titulo_Receber->Next())
        InsereClausulaIn(5, rtl::Variant(Q_Transacao_Titulo_Receber->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
    // I is the line the list stands on after being read through: the last one
    const rtl::Variant vI = Q_Transacao_Titulo_Receber->IsEmpty()
                                ? rtl::Variant::Null()
                                : Q_Transacao_Titulo_Receber->FieldByName("CODIGO_INDICE").Value();
    const int cifras = Q_Transacao_Titulo_Receber->IsEmpty()
                           ? 0
                           : Q_Transacao_Titulo_Receber->FieldByName("CIFRAS_SELECIONADAS").AsInteger();

    // The settlement date is open for change just when the setting is exactly 1; a missing or
    // empty setting counts as no. This uses Enabled, while the header lock uses read-only, so
    // neither undoes the other.
    const bool permiteData = [] {
        const rtl::Variant v = ValorConfiguracao("Permite_alterar_data_baixa");
        return !v.IsNullOrEmpty() && v.AsFloat() == 1;
    }();
    RaruzoDBDateTimeEdit3->SetEnabled(permiteData);

    Q_Moeda->Close();
    Q_Moeda->Open();
    const int N = Inteiro(Q_Moeda->FieldByName("MOEDA_NACIONAL").Value());
    const int E1 = Inteiro(Q_Moeda->FieldByName("MOEDA_ESTRANGEIRA1").Value());
    const int E2 = Inteiro(Q_Moeda->FieldByName("MOEDA_ESTRANGEIRA2").Value());
    const int CMI = Inteiro(Q_Moeda->FieldByName("CONTA_MOEDA_INTERNACIONAL").Value());
    // a title without currency is in the national one
    const int I = vI.IsNullOrEmpty() ? N : Inteiro(vI);
    const int T = Inteiro(Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").Value());
    MoedaRecebimentoAplicada = T;
    // True when the title currency is neither the national one nor a configured foreign one; code
    // 0 means the foreign currency is not configured. With N = 1, E1 = 2 and E2 = 0, a title in 3
    // gives true and a title in 2 gives false. With E1 = 0 as well, the title in 2 also gives
    // true.
    const bool foraDasConfiguradas = I != N && (E1 == 0 || I != E1) && (E2 == 0 || I != E2);
    // This flag opens the path of the typed exchange rate: DBEdit9Exit does nothing unless it is
    // 1.
    v_conta_moeda_internacional = ((CMI == 1 && I != N) || foraDasConfiguradas) ? 1 : 0;
    // Narrower than the flag above. With CMI = 0, N = 1, no foreign currency configured and a
    // title in 2, the flag is 1 but the usual types stay available. Once E1 = 3 is configured, the
    // same title is restricted to type 'B'.
    const bool soBanco = (CMI == 1 && I != N) || ((E1 != 0 || E2 != 0) && foraDasConfiguradas);
    // The text replaces a marker that follows earlier WHERE conditions, so it must begin with AND
    // and use the alias of TIPO_BAIXA.
    AbreTiposBaixa(soBanco ? "AND t.tipo  = 'B' " : "AND t.tipo  IN ('C', 'B', 'N', 'D', 'F', 'V', 'P', 'R', 'CD') ");

    for (ui::TControl* p : std::initializer_list<ui::TControl*>{PanelSaldo, PanelCaixa, PanelTroco})
        p->SetVisible(utiliza_caixa_financeira == 1);
    AtualizaSaldo();

    // Without a first foreign currency the currency controls appear just for an international
    // settlement, and the currency itself can be chosen when all lines share one sign (cifras ==
    // 1). The block on v_conta_moeda_internacional further down may still change the visibility of
    // the rate, so it has to stay after this one.
    if (E1 == 0) {
        const bool internacional = v_conta_moeda_internacional == 1;
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{LabelMoeda, LabelCambio, DBEdit9})
            c->SetVisible(internacional);
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit8, DBTextDescricaoIndice, b_indice})
            c->SetVisible(internacional && cifras == 1);
    } else if (T == 1) {
        LabelCambio->SetVisible(false);
        DBEdit9->SetVisible(false);
    }
    GroupAdiantamento->SetVisible(false);

    // Chooses between a rate taken from the open-title list and a fixed rate of 1. With N = 1, no
    // foreign currencies and a title in 2: receiving in 1 makes daLista true, because 1 differs
    // from 2, and the list's TC_VALOR is used. Receiving in 2 with a single sign makes it false,
    // so the rate is 1 and its field is hidden.
    if (v_conta_moeda_internacional == 1) {
        bool daLista = false;
        if (T == N) {
            if (E1 == 0 && E2 == 0) daLista = T != I;
            else daLista = foraDasConfiguradas;
        } else {
            daLista = E1 == 0 && E2 == 0 && cifras > 1;
        }
        db::TDataSet& h = *Q_Transacao_Liquidacao;
        if (daLista) {
            // Takes the rate of the row the open-title list stands on. When that list is closed
            // the rate is left null, for the user to type.
            h.FieldByName("TC_VALOR").SetValue(Tela().Q_Titulo_Aberto->Active()
                                                   ? Tela().Q_Titulo_Aberto->FieldByName("TC_VALOR").Value()
                                                   : rtl::Variant::Null());
            // One rate can be typed when the lines have at most one currency sign; with mixed
            // signs the field is hidden, though the rate from the list stays in the header.
            LabelCambio->SetVisible(cifras <= 1);
            DBEdit9->SetVisible(cifras <= 1);
        } else {
            h.FieldByName("TC_VALOR").SetAsFloat(1);
            LabelCambio->SetVisible(false);
            DBEdit9->SetVisible(false);
        }
    }
    // Has to come after AbreTiposBaixa. On a first opening, RegraOK returns early there because
    // the title total is still closed; with both totals open, this call decides whether the OK
    // button enabled above stays enabled.
    AtualizaTotais();
}

// Rebuilds the type list under another filter. SQL text and marker are settled before the
// parameters are bound, because the parameters belong to the final text. The type total is then
// reread, and the scroll handler is called directly so that the row the list opens on is handled
// like one the user moved to.
void TF_Liquidacao_Titulo_Detalhe::AbreTiposBaixa(const std::string& Filtro) {
    db::TQuery& q = *Q_Transacao_Tipo_Baixa;
    q.Close();
    // the filter is chosen anew at every rebuild
    q.SQL().SetText(kTiposBaixa);
    SubstituiMarcadorSQL(q, "/*FILTRO*/", Filtro);
    q.ParamByName("id_transacao_liquidacao").SetAsFloat(v_id_transacao_liquidacao);
    q.ParamByName("consultando").SetAsInteger(0);
    q.ParamByName("codigo_empresa").SetAsInteger(Empresa());
    q.Open();
    AtualizaTotaisTipo();
    Q_Transacao_Tipo_BaixaAfterScroll(q);
}

namespace {

// Walks the container and switches edits to read-only, speed buttons to disabled, and colours to
// match. Edits keep Enabled, so their OnExit handlers still run in a locked header. Grids are just
// recoloured; their read-only state is set elsewhere. Recursion goes into group boxes and panels,
// and other windowed controls are left as they are.
void Percorre(ui::TWinControl& Container, bool Bloqueia) {
    for (int i = 0; i < Container.ControlCount(); ++i) {
        ui::TControl& c = *Container.Controls(i);
        if (auto* d = dynamic_cast<ui::TDBDateEdit*>(&c)) {
            d->SetReadOnly(Bloqueia);
            d->SetColor(Bloqueia ? ui::clBtnFace : ui::clWindow);
        } else if (auto* e = dynamic_cast<ui::TCustomEdit*>(&c)) {
            e->SetReadOnly(Bloqueia);
            e->SetColor(Bloqueia ? ui::clBtnFace : ui::clWindow);
        } else if (auto* g = dynamic_cast<ui::TCustomDBGrid*>(&c)) {
            g->SetColor(Bloqueia ? ui::clBtnFace : ui::clWindow);
        } else if (auto* b = dynamic_cast<ui::TSpeedButton*>(&c)) {
            b->SetEnabled(!Bloqueia);
        } else if (auto* w = dynamic_cast<ui::TWinControl*>(&c);
                   w && (dynamic_cast<ui::TCustomGroupBox*>(&c) || dynamic_cast<ui::TCustomPanel*>(&c))) {
            Percorre(*w, Bloqueia);
        }
    }
}

}  // namespace

void TF_Liquidacao_Titulo_Detalhe::BloqueiaControles(ui::TWinControl& Container) { Percorre(Container, true); }
void TF_Liquidacao_Titulo_Detalhe::LiberaControles(ui::TWinControl& Container) { Percorre(Container, false); }

// Does nothing without the cashier control. The account is read from the header row, so the key
// must be stored in SEQUENCIAL_CONTA_CORRENTE before this is called, as DBEdit1Exit does.
void TF_Liquidacao_Titulo_Detalhe::AtualizaSaldo() {
    if (utiliza_caixa_financeira != 1) return;
    Q_Saldo->Close();
    Q_Saldo->ParamByName("conta").SetValue(Q_Transacao_Liquidacao->FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
    Q_Saldo->ParamByName("data").SetAsDate(Tela().DataBaseAtual());
    AbreFormatado(*Q_Saldo);
}

// Condition for an account that may receive: active, and with at least one receiving type
// permitted both to the user and to that account. It relies on the alias C for CONTA_CORRENTE. The
// :local parameter appears just when the local company is in use, so callers look it up with
// FindParam and accept its absence. ProcuraConta and the search window share this text, which
// keeps typed and searched accounts under the same rule.
std::string TF_Liquidacao_Titulo_Detalhe::CondicaoConta() const {
    std::string s =
        "C.ATIVA = 'S'\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.TIPO_BAIXA TB WHERE TB.RECEBER = 1\n"
        "               AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(TB.CODIGO_TIPO_BAIXA) = 1\n"
        "               AND KORVA_FIN.PKG_TIPO_BAIXA.permissao_conta_corrente(TB.CODIGO_TIPO_BAIXA, "
        "C.SEQUENCIAL_CONTA_CORRENTE) = 1)";
    if (utiliza_empresa_local == 1)
        s += "\n   AND (C.CODIGO_EMPRESA = :local OR C.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.FILIAL "
             "WHERE CODIGO_EMPRESA_FILIAL = :local))";
    return s;
}

// Turns a typed account number into its key, or Null when it is blank or not eligible. Success has
// a side effect: the header goes into edit and receives the account's name, branch and bank. On
// Null the header is untouched, so clearing old values is the caller's task. The key itself is
// returned and not stored.
rtl::Variant TF_Liquidacao_Titulo_Detalhe::ProcuraConta(const rtl::Variant& Numero) {
    if (Numero.IsNullOrEmpty() || rtl::Trim(Numero.AsString()).empty()) return rtl::Variant::Null();
    auto q = Query("Q_Conta",
                   "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NOME, C.AGENCIA || ' - ' || A.NOME AGENCIA,\n"
                   "       TO_CHAR(B.CODIGO_BANCO) || ' - ' || B.NOME BANCO\n"
                   "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
                   "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
                   "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = C.CODIGO_BANCO AND A.CODIGO_AGENCIA = "
                   "C.AGENCIA\n"
                   " WHERE C.NUMERO_CONTA = :numero AND " +
                       CondicaoConta());
    q->ParamByName("numero").SetAsString(rtl::Trim(Numero.AsString()));
    if (db::TParam* p = q->Params().FindParam("local")) p->SetAsInteger(Local());
    q->Open();
    if (q->IsEmpty()) return rtl::Variant::Null();
    db::TDataSet& h = *Q_Transacao_Liquidacao;
    forms::PoeEmEdicao(h);
    // These columns come from joined tables, so changing the account number does not refresh them.
    // They are filled here so that the labels follow at once, without rereading the header.
    h.FieldByName("NOME_CONTA").SetValue(q->Fields()[1].Value());
    h.FieldByName("AGENCIA").SetValue(q->Fields()[2].Value());
    h.FieldByName("BANCO").SetValue(q->Fields()[3].Value());
    return q->Fields()[0].Value();
}

// The search returns the chosen row's account number, which is why NUMERO_CONTA is the first
// selected column and ResultField is 1. A null result means nothing was chosen, and the header
// stays as it was.
void TF_Liquidacao_Titulo_Detalhe::b_caixaClick() {
    if (!b_caixa->Enabled()) return;
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", B.NOME \"Banco\", A.NOME \"Agência\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = C.CODIGO_BANCO AND A.CODIGO_AGENCIA = C.AGENCIA\n"
        " WHERE C.NOME LIKE :wordsearch AND " +
        CondicaoConta());
    if (db::TParam* l = p.Query->Params().FindParam("local")) l->SetAsInteger(Local());
    p.ResultField = 1;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    forms::PoeEmEdicao(*Q_Transacao_Liquidacao);
    Q_Transacao_Liquidacao->FieldByName("NUMERO_CONTA").SetValue(v);
    // Setting the field from code does not raise the edit's exit event, so the handler is called
    // directly to validate the number and fetch key, balance and currency.
    DBEdit1Exit();
}

// A receiving account takes its own currency only: while nothing is typed in
// the settlement types yet, the receipt currency follows the account (as the
// clerk would set it in "Moeda Recebimento"), so that a title in another
// currency is converted and its bank line finds the account's defaults.
void TF_Liquidacao_Titulo_Detalhe::RecebeNaMoedaDaConta(const rtl::Variant& conta) {
    // The enabled state of the currency field and its button is the guard for the rule above: with
    // either one disabled, the receipt currency stays as it is.
    if (!DBEdit8->Enabled() || !b_indice->Enabled()) return;
    if (!Q_Moeda->Active()) Q_Moeda->Open();
    const rtl::Variant nacional = Q_Moeda->FieldByName("MOEDA_NACIONAL").Value();
    const rtl::Variant daConta = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "CODIGO_INDICE", "SEQUENCIAL_CONTA_CORRENTE", "", conta);
    db::TDataSet& h = *Q_Transacao_Liquidacao;
    const rtl::Variant recebimento = h.FieldByName("CODIGO_INDICE").Value();
    // An account without a currency counts as national. With national currency 1, receipt currency
    // 2 and such an account, moedaConta is 1, so the receipt currency is changed to 1. Had the
    // receipt currency been 1 already, the method would return on the next line.
    const int moedaConta = Inteiro(daConta.IsNullOrEmpty() ? nacional : daConta);
    if (nacional.IsNullOrEmpty() || recebimento.IsNullOrEmpty() || moedaConta == Inteiro(recebimento)) return;
    forms::PoeEmEdicao(h);
    h.FieldByName("CODIGO_INDICE").SetAsInteger(moedaConta);
    // Goes through the same handler as a typed currency, so both ways of changing it have the same
    // consequences.
    DBEdit8Exit();
}

// For a valid number the key is stored first, because AtualizaSaldo reads it from the header, and
// the currency then follows the account. For an invalid one the key becomes 0 and the descriptions
// are blanked. With the cashier control on, the user is also told, sent back to the field and
// stopped by Abort. Without it the entry may go on, and the final decision falls to the header's
// BeforePost.
void TF_Liquidacao_Titulo_Detalhe::DBEdit1Exit() {
    db::TDataSet& h = *Q_Transacao_Liquidacao;
    const rtl::Variant conta = ProcuraConta(h.FieldByName("NUMERO_CONTA").Value());
    forms::PoeEmEdicao(h);
    if (!conta.IsNull()) {
        h.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(conta);
        AtualizaSaldo();
        RecebeNaMoedaDaConta(conta);
        return;
    }
    h.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(0);
    for (const char* c : {"NOME_CONTA", "AGENCIA", "BANCO"}) h.FieldByName(c).SetAsString("");
    if (utiliza_caixa_financeira == 1) {
        ui::MessageDlg("Número de Conta Corrente Inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
        rtl::Abort();
    }
}

// Last check before the header is posted. The account is looked up again from its number, so a key
// left over from an earlier entry is not trusted. Without the cashier control an invalid account
// is tolerated unless a type 'C' or 'P' holds an amount: 100 in a type 'N' alone lets the header
// pass with a null account, while 100 in a type 'C' aborts the Post.
void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_LiquidacaoBeforePost(db::TDataSet& h) {
    auto tipos = Consulta(
        "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = "
        "L.CODIGO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND T.TIPO IN ('C', 'P') AND L.VALOR > 0",
        {{"id", rtl::Variant(v_id_transacao_liquidacao)}});
    const bool receber = tipos->Fields()[0].AsInteger() > 0;
    const rtl::Variant conta = ProcuraConta(h.FieldByName("NUMERO_CONTA").Value());
    if (!conta.IsNull()) {
        h.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(conta);
    } else {
        // An invalid account is stored as null, replacing the 0 that DBEdit1Exit may have left in
        // the field.
        h.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
        if (utiliza_caixa_financeira == 1 || receber) {
            ui::MessageDlg("Número de Conta Corrente Inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
    // An amount in a 'CD' type is an offset against payables, so at least one payable title must
    // be listed under CLAUSULA_IN key 99. That list is emptied when the window closes.
    auto cd = Consulta(
        "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = "
        "L.CODIGO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND T.TIPO = 'CD' AND L.VALOR > 0",
        {{"id", rtl::Variant(v_id_transacao_liquidacao)}});
    if (cd->Fields()[0].AsInteger() > 0) {
        auto pagar = Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99");
        if (pagar->Fields()[0].AsInteger() == 0) {
            ui::MessageDlg("Não existe Titulos a Pagar selecionados, verifique!", ui::TMsgDlgType::mtWarning, ui::mbOK);
            rtl::Abort();
        }
    }
}

// Keeps the date as it was on entry, so that DataBaixaExit can tell whether it changed and can put
// it back.
void TF_Liquidacao_Titulo_Detalhe::DataBaixaEnter() {
    v_data_baixa_anterior = Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime();
}

// Refuses a new settlement date when a receipt entered under a settlement type has a different
// issue date. Moving from the 10th to the 12th with a receipt issued on the 10th restores the
// 10th. Receipts without an issue date, or already issued on the new day, do not block the change.
// Dates are compared without the time of day, so a difference in hours alone returns early.
void TF_Liquidacao_Titulo_Detalhe::DataBaixaExit() {
    db::TDataSet& h = *Q_Transacao_Liquidacao;
    const rtl::TDateTime nova = h.FieldByName("DATA_BAIXA").AsDateTime();
    if (rtl::DateOf(nova) == rtl::DateOf(v_data_baixa_anterior)) return;
    auto q = Consulta(
        "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA L ON "
        "L.ID_TRANSACAO_TIPO_BAIXA = R.ID_TRANSACAO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND "
        "R.DATA_EMISSAO IS NOT NULL AND TRUNC(R.DATA_EMISSAO) <> TRUNC(:data)",
        {{"id", rtl::Variant(v_id_transacao_liquidacao)}, {"data", rtl::Variant::FromDate(nova)}});
    if (q->Fields()[0].AsInteger() == 0) return;
    ui::MessageDlg(std::string("ATENÇÃO: A \"Data Baixa\" não pode ser alterada pois já existe(m) cheque(s) ou "
                               "titulo(s) de conversão lançado(s) no(s) tipo(s) de baixa do tipo \"Cheque\" ou "
                               "\"Conversão\".\r") +
                       "Para realizar esta operação será necessário excluir o(s) cheque(s)/titulo(s)!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    forms::PoeEmEdicao(h);
    // The old date goes back before the focus does and before Abort, so the header is not left
    // holding the refused date.
    h.FieldByName("DATA_BAIXA").SetAsDateTime(v_data_baixa_anterior);
    if (RaruzoDBDateTimeEdit3->CanFocus()) RaruzoDBDateTimeEdit3->SetFocus();
    rtl::Abort();
}

// Writes the header and brings it back in edit state. Post runs the BeforePost rules and may abort
// before a transaction is started here. The commit comes before CommitUpdates, so that a failed
// write rolls back and leaves the cached change in place. Reopening also renews the joined
// descriptions, which the update does not write. Callers must copy the field values they still
// need beforehand, because the row is closed and reread.
void TF_Liquidacao_Titulo_Detalhe::AplicaCabecalho() {
    db::TQuery& h = *Q_Transacao_Liquidacao;
    forms::PoeEmEdicao(h);
    h.Post();
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    // Joins a transaction that is already open instead of starting a second one; the commit or
    // rollback below then applies to that transaction.
    if (!banco.InTransaction()) banco.StartTransaction();
    try {
        h.ApplyUpdates();
        banco.Commit();
    } catch (...) {
        banco.Rollback();
        throw;
    }
    h.CommitUpdates();
    h.Close();
    h.ParamByName("id_transacao_liquidacao").SetAsFloat(v_id_transacao_liquidacao);
    h.Open();
    h.Edit();
}

// Recalculates the settlement for a typed rate, and just in the international mode set by
// validarTitulos. The header is written first so that the procedure finds the current account,
// date and currency in the table. The procedure commits on its own, and the lines are reopened
// afterwards because their amounts were changed in the database and not in memory.
void TF_Liquidacao_Titulo_Detalhe::DBEdit9Exit() {
    if (v_conta_moeda_internacional != 1) return;
    db::TQuery& h = *Q_Transacao_Liquidacao;
    forms::PoeEmEdicao(h);
    // Rate and date are copied before AplicaCabecalho, which closes and reopens the header.
    const rtl::Variant taxa = h.FieldByName("TC_VALOR").Value();
    const rtl::TDateTime data = h.FieldByName("DATA_BAIXA").AsDateTime();
    AplicaCabecalho();
    Executa(
        "Begin Korva_Fin.Pkg_Transacao_Liquidacao.Atualiza_Conversao(:Id_Transacao_Liquidacao, :valor_conversao, "
        ":Data_Base, :Empresa_Local); Commit; End;",
        {{"Id_Transacao_Liquidacao", rtl::Variant(static_cast<int64_t>(v_id_transacao_liquidacao))},
         {"valor_conversao", taxa},
         {"Data_Base", rtl::Variant::FromDate(data)},
         {"Empresa_Local", rtl::Variant(static_cast<int64_t>(Local()))}});
    Q_Transacao_Titulo_Receber->Close();
    Q_Transacao_Titulo_Receber->Open();
    MoedaRecebimentoAplicada = Inteiro(h.FieldByName("CODIGO_INDICE").Value());
    AtualizaTotais();
}

// Runs on closing, with no distinction as to how the window was closed, and passes the current id
// to the cancelling procedure; after a failed validarTitulos that id is 0. Key 99 is then emptied,
// so that payables picked here do not satisfy the 'CD' check of a later settlement.
void TF_Liquidacao_Titulo_Detalhe::FormClose(ui::TObject*, ui::TCloseAction&) {
    Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.cancela_transacao_liquidacao(:id_transacao_liquidacao); "
            "COMMIT; END;",
            {{"id_transacao_liquidacao", rtl::Variant(v_id_transacao_liquidacao)}});
    LimpaClausulaIn(99);
}

void TF_Liquidacao_Titulo_Detalhe::B_CancelaClick(ui::TObject* Sender) {
    // the header never posts on a cancel: what was typed goes with the draft
    if (Q_Transacao_Liquidacao->State() == db::dsEdit) Q_Transacao_Liquidacao->Cancel();
    SetModalResult(ui::mrCancel);
    TFilter::B_CancelaClick(Sender);
}

// ---------------------------------------------------------------------------
// Title lines

void TF_Liquidacao_Titulo_Detalhe::RegraOK() {
    // Both totals are needed, and while the window opens one of them may still be closed; in that
    // case the button keeps its state. Comparing in cents makes 0.1 + 0.2 and 0.3 equal, both 30.
    // Two empty sides, 0 and 0, also count as equal.
    if (!Q_Total_Transacao_Titulo_Receber->Active() || !Q_Total_Transacao_Tipo_Baixa->Active()) return;
    // cents, so a floating-point residue never keeps the totals apart
    B_OK->SetEnabled(rtl::AmountToCents(Q_Total_Transacao_Titulo_Receber->FieldByName("TOTAL").AsFloat()) ==
                     rtl::AmountToCents(Q_Total_Transacao_Tipo_Baixa->FieldByName("TOTAL").AsFloat()));
}

// To be called after a change to the title lines. The query is closed and reopened because an open
// one keeps the old sum.
void TF_Liquidacao_Titulo_Detalhe::AtualizaTotais() {
    Q_Total_Transacao_Titulo_Receber->Close();
    Q_Total_Transacao_Titulo_Receber->ParamByName("id_transacao_liquidacao").SetAsFloat(v_id_transacao_liquidacao);
    AbreFormatado(*Q_Total_Transacao_Titulo_Receber);
    RegraOK();
}

// Counterpart for the settlement types. It also re-evaluates whether the receipt currency may be
// changed, since that depends on what has been entered in the types.
void TF_Liquidacao_Titulo_Detalhe::AtualizaTotaisTipo() {
    Q_Total_Transacao_Tipo_Baixa->Close();
    Q_Total_Transacao_Tipo_Baixa->ParamByName("id_transacao_liquidacao").SetAsFloat(v_id_transacao_liquidacao);
    AbreFormatado(*Q_Total_Transacao_Tipo_Baixa);
    RegraOK();
    AtualizaMoedaHabilitada();
}

// Compares each line with the first one. An empty list counts as the same client. The scan leaves
// the cursor at the end of the lines, so a caller that needs a particular line has to position it
// again.
bool TF_Liquidacao_Titulo_Detalhe::TitulosMesmoCliente() {
    db::TDataSet& l = *Q_Transacao_Titulo_Receber;
    l.First();
    const std::string cliente = l.Eof() ? std::string() : l.FieldByName("CODIGO_CLIENTE").AsString();
    bool mesmo = true;
    for (; !l.Eof(); l.Next())
        if (l.FieldByName("CODIGO_CLIENTE").AsString() != cliente) mesmo = false;
    return mesmo;
}

// Takes the account number as typed, not its key. The account must be active, have no child
// accounts, and belong to the current company or to one that has the current company as a branch.
bool TF_Liquidacao_Titulo_Detalhe::ContaContabilAtiva(const rtl::Variant& Conta) {
    auto q = Consulta(
        "SELECT 1 FROM KORVA_FIS.Conta_Contabil C WHERE C.conta = :conta AND C.Ativa = 1\n"
        "   AND KORVA_FIS.pkg_conta_contabil.possui_filhos(C.CODIGO_CONTA_CONTABIL) = 0\n"
        "   AND (C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.filial "
        "WHERE CODIGO_EMPRESA_FILIAL = :empresa))",
        {{"conta", Conta}, {"empresa", EmpresaAtual()}});
    return !q->IsEmpty();
}

namespace {

// Restricts a search to the local company or a company it is a branch of. The same text serves in
// two ways: with :local bound as a parameter, or with the number written in its place when the
// condition is passed on as plain text.
const char* kGrupoLocal =
    "(CODIGO_EMPRESA = :local OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.FILIAL WHERE "
    "CODIGO_EMPRESA_FILIAL = :local))";

// Ties together the fields of one surcharge or discount: the account number the user sees, the
// account key that is stored, and the amount. The two messages cover an inactive and a missing
// account, and the flag picks the wording of the last-level message.
struct ParConta {
    const char* visivel;
    const char* chave;
    const char* valor;
    const char* inativa;
    const char* falta;
    bool acrescimo;
};
// The loops in BeforePost go through these in order, so with several errors the first entry here
// is the one reported.
constexpr ParConta kPares[] = {
    {"CONTA_CA1", "CONTA_ACRESCIMO1", "ACRESCIMO1",
     "ATENÇÃO: Conta Acréscimo 1 não está ativa. Por Favor, selecione outra.", "Falta Conta Acréscimo 1 !", true},
    {"CONTA_CA2", "CONTA_ACRESCIMO2", "ACRESCIMO2",
     "ATENÇÃO: Conta Acréscimo 2 não está ativa. Por Favor, selecione outra.", "Falta Conta Acréscimo 2 !", true},
    {"CONTA_CD1", "CONTA_DESCONTO1", "DESCONTO1",
     "ATENÇÃO: Conta Desconto 1 não está ativa. Por Favor, selecione outra.", "Falta Conta Desconto 1 !", false},
    {"CONTA_CD2", "CONTA_DESCONTO2", "DESCONTO2",
     "ATENÇÃO: Conta Desconto 2 não está ativa. Por Favor, selecione outra.", "Falta Conta Desconto 2 !", false}};

// Null, blank, zero and text that is not a number all count as "not filled in", since the
// conversion falls back to 0.
bool NumeroPreenchido(const db::TField& f) {
    return !f.IsNull() && !rtl::Trim(f.AsString()).empty() && rtl::StrToFloatDef(f.AsString(), 0) != 0;
}

// Whole units, halves to the even unit, in cents.
int64_t UnidadesPar(int64_t centavos) {
    // Division truncates towards zero, so q and r carry the sign of the amount and the negative
    // case needs its own test. 250 gives q = 2, r = 50 and stays 2; 350 gives q = 3, r = 50 and
    // becomes 4; 251 becomes 3; -350 becomes -4.
    const int64_t q = centavos / 100, r = centavos % 100;
    if (r > 50 || (r == 50 && q % 2 != 0)) return q + 1;
    if (r < -50 || (r == -50 && q % 2 != 0)) return q - 1;
    return q;
}

// The register keeps Brazil as its dialling code (55) or as its central
// bank's country code (1058); a company without a country is of the
// installation's (KORVA.CONFIG_KORVA.CODIGO_PAIS_EMPRESA).
bool EmpresaBrasileira(const rtl::Variant& empresa) {
    // MAX reduces the installation's country to a single value, as the scalar subquery requires.
    // An unknown company, a null country or a code that is not numeric ends in false, which
    // selects the comparison in whole units.
    auto pais = Consulta(
        "SELECT NVL(P.CODIGO_PAIS, (SELECT MAX(C.CODIGO_PAIS_EMPRESA) FROM KORVA.CONFIG_KORVA C))\n"
        "  FROM KORVA_FIS.EMPRESA E LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
        " WHERE E.CODIGO_EMPRESA = :empresa",
        {{"empresa", empresa}});
    if (pais->IsEmpty() || pais->Fields()[0].IsNull()) return false;
    const int64_t codigo = rtl::StrToIntDef(rtl::Trim(pais->Fields()[0].AsString()), 0);
    return codigo == 55 || codigo == 1058;
}

}  // namespace

// Checks and completes a title line before it is posted; each Abort leaves the line unposted. It
// resolves the account numbers into keys, refreshes the two sums, demands an account for each
// amount, lets the open editor recalculate, compares the gross amount with the one read, and
// finally tests the account level.
void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Titulo_ReceberBeforePost(db::TDataSet& d) {
    const int local = Local();
    for (const ParConta& p : kPares) {
        db::TField& visivel = d.FieldByName(p.visivel);
        if (NumeroPreenchido(visivel)) {
            // The search helper takes its condition as text, so the company number is written into
            // kGrupoLocal in place of :local.
            d.FieldByName(p.chave).SetValue(BuscaValorCampo("KORVA_FIS.Conta_Contabil", "Codigo_Conta_Contabil",
                                                            "Conta", SubstituiTexto(kGrupoLocal, ":local", std::to_string(local)),
                                                            visivel.Value()));
            if (!ContaContabilAtiva(visivel.Value())) {
                ui::MessageDlg(p.inativa, ui::TMsgDlgType::mtError, ui::mbOK);
                rtl::Abort();
            }
        } else {
            // An emptied account number must also empty the stored key, otherwise the line would
            // keep pointing to the previous account.
            d.FieldByName(p.chave).Clear();
        }
    }
    // ACRESCIMOS and DESCONTOS are computed by the SELECT and would show the old sums until the
    // lines are reopened. Surcharges of 10 and 5 put 15 in the grid column at once.
    d.FieldByName("ACRESCIMOS").SetAsFloat(d.FieldByName("ACRESCIMO1").AsFloat() + d.FieldByName("ACRESCIMO2").AsFloat());
    d.FieldByName("DESCONTOS").SetAsFloat(d.FieldByName("DESCONTO1").AsFloat() + d.FieldByName("DESCONTO2").AsFloat());
    // Runs as a separate loop after the first, so inactive accounts are reported before missing
    // ones. An amount of 0 needs no account.
    for (const ParConta& p : kPares)
        if (d.FieldByName(p.valor).AsFloat() > 0 && !NumeroPreenchido(d.FieldByName(p.visivel))) {
            ui::MessageDlg(p.falta, ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    // The pointer is set while EditorDaLinha is alive. The call comes before the gross amount is
    // read, so that the comparison below sees what the editor has recalculated.
    if (F_Liquidacao_Titulo_Modifica) F_Liquidacao_Titulo_Modifica->Atualiza_Valor();

    db::TField& bruto = d.FieldByName("VALOR_BRUTO");
    const int64_t novo = rtl::AmountToCents(bruto.AsFloat());
    // The limit is the gross amount as it was read from the database; a null there counts as 0.
    const int64_t lido = bruto.OldValue().IsNullOrEmpty() ? 0 : rtl::AmountToCents(bruto.OldValue().AsFloat());
    // In Brazil a single cent above the limit is refused. Elsewhere both sides are first rounded
    // to whole units: against 100.00, an amount of 100.50 rounds to 100 and passes, while 100.51
    // rounds to 101 and is refused.
    const bool excede = EmpresaBrasileira(d.FieldByName("CODIGO_EMPRESA").Value()) ? novo > lido
                                                                                     : UnidadesPar(novo) > UnidadesPar(lido);
    // a new line has nothing read to compare with
    if (d.State() == db::dsEdit && excede) {
        ui::MessageDlg("Total de Valor Bruto maior que Valor do Título!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }

    // Differs from ContaContabilAtiva in the company: that one tests the current company, this one
    // the settlement's local company. An account that passed the first test can therefore still be
    // refused here.
    for (const ParConta& p : kPares) {
        db::TField& visivel = d.FieldByName(p.visivel);
        if (!NumeroPreenchido(visivel)) continue;
        auto q = Consulta(std::string("SELECT /*PRG #6025*/ descricao FROM KORVA_FIS.Conta_Contabil WHERE conta = "
                                      ":conta AND KORVA_FIS.pkg_conta_contabil.possui_filhos(codigo_conta_contabil) = "
                                      "0 AND ") +
                              kGrupoLocal,
                          {{"conta", rtl::Variant(static_cast<int64_t>(rtl::StrToFloatDef(visivel.AsString(), 0)))},
                           {"local", rtl::Variant(local)}});
        if (q->IsEmpty()) {
            ui::MessageDlg(p.acrescimo ? "Conta Acréscimo não é de último nível !" : "Conta Desconto não é de último nível !",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
}

namespace {

// The title-line editor lives while one entry operation runs.
struct EditorDaLinha {
    // The line form that starts the operation; it owns the editor component and must outlive this
    // object.
    TF_Liquidacao_Titulo_Detalhe& dono;
    TF_Liquidacao_Titulo_Modifica* editor;
    explicit EditorDaLinha(TF_Liquidacao_Titulo_Detalhe& d)
        : dono(d), editor(&ui::Create<TF_Liquidacao_Titulo_Modifica>(d, "F_Liquidacao_Titulo_Modifica")) {
        // BeforePost reaches the editor through this global, so it has to be set before the
        // operation posts a line.
        F_Liquidacao_Titulo_Modifica = editor;
    }
    ~EditorDaLinha() {
        // The global is cleared before the component is freed, so that no handler reaches a
        // deleted editor. Being a destructor, this also runs when Abort leaves the operation by
        // exception.
        F_Liquidacao_Titulo_Modifica = nullptr;
        dono.FreeComponent(*editor);
    }
};

}  // namespace

// The inner block ends the editor's life before the totals are read. If the operation leaves by
// exception the totals are not reread, and the button keeps the state it had.
void TF_Liquidacao_Titulo_Detalhe::b_adicionaClick() {
    {
        EditorDaLinha e(*this);
        e.editor->vAlterar = true;
        e.editor->set_codigo_empresa_local(Local());
        e.editor->NovoRegistro(*Q_Transacao_Titulo_Receber);
    }
    AtualizaTotais();
}

// Without lines there is no current record to change, so the editor is not created. The editor
// works on the line the grid stands on.
void TF_Liquidacao_Titulo_Detalhe::b_modificaClick() {
    if (Q_Transacao_Titulo_Receber->IsEmpty()) return;
    {
        EditorDaLinha e(*this);
        e.editor->set_codigo_empresa_local(Local());
        e.editor->AlteraRegistro(*Q_Transacao_Titulo_Receber);
    }
    AtualizaTotais();
}

// Uses the same short-lived editor as the other two operations, and here too the total is reread
// after the editor is gone, which may change whether OK is enabled.
void TF_Liquidacao_Titulo_Detalhe::b_excluiClick() {
    if (Q_Transacao_Titulo_Receber->IsEmpty()) return;
    {
        EditorDaLinha e(*this);
        e.editor->ExcluiRegistro(*Q_Transacao_Titulo_Receber);
    }
    AtualizaTotais();
}
