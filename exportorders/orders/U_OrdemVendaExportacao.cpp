/*
 * Lists export sales orders in a grid and keeps them through one dataset that the editor form also
 * works on, so each insert, change and post made there runs the event handlers here. Filter
 * controls funnel into one search click, which closes the query, sets its parameters and opens it
 * again. On a post, the before handler validates, turns typed codes into stored keys and remembers
 * the old proforma number, which the after handler needs to decide whether the items are replaced.
 * Refusals leave through rtl::Abort. Writes to other tables are made only while the database is in
 * a transaction, and nothing here commits them. The editor is created in FormCreate, so the button
 * handlers depend on that having run.
 */
#include "exportorders/orders/U_OrdemVendaExportacao.h"

#include <cstdio>

#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoice.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "exportorders/orders/U_OrdemVendaLocalizaInvoice.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "salesplug/RotinasVendas.h"

// The destructor resets this pointer only when it still holds the form being destroyed.
TF_OrdemVendaExportacao* F_OrdemVendaExportacao = nullptr;

// The inner join to PARAMETRO_EXPORTACAO drops orders whose company has no parameter row. The two
// _LISTA columns carry defaults for display beside the raw columns of OV.*, so a default shown is
// not the value that gets stored. The aliases CLI, CON, NOTI, PAIS, INC, DA and others that have
// no join written here come from KORVA_LOOKUPS_ORDEM_VENDA, which must stay a string literal to be
// joined to its neighbours. A :chave of 0 means all orders, and a null :codigo_empresa matches
// none, because a comparison with null is not true in SQL.
const char* const SqlOrdemVendaExportacao =
    "/*PROG# 7314*/\n"
    "SELECT OV.*,\n"
    "  NVL(OV.TIPO_EXPORTACAO_OSGT, '08') TIPO_EXPORTACAO_OSGT_LISTA,\n"
    "  CASE WHEN OV.PRE_PAGAMENTO IS NULL AND NVL(PE.VALIDA_PRE_PAGTO_FATURAMENTO, 0) = 1 THEN 'P'\n"
    "       ELSE OV.PRE_PAGAMENTO END PRE_PAGAMENTO_LISTA,\n"
    "  CLI.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CON.RAZAO_SOCIAL RAZAO_SOCIAL_CONSIGNATARIO,\n"
    "  NOTI.RAZAO_SOCIAL RAZAO_SOCIAL_NOTIFICADO,\n"
    "  PAIS.CODIGO_PAIS, PAIS.NOME DESCRICAO_PAIS, PORTO.DESCRICAO DESCRICAO_PORTO,\n"
    "  INC.CODIGO_INCOTERMS, INC.DESCRICAO DESCRICAO_INCOTERMS,\n"
    "  FP.CODIGO_FORMA_PAGAMENTO, FP.DESCRICAO DESCRICAO_FORMA_PAGAMENTO,\n"
    "  MOE.DESCRICAO DESCRICAO_MOEDA, MOE.CIFRA CIFRA_MOEDA,\n"
    "  AGE.RAZAO_SOCIAL RAZAO_SOCIAL_AGENTE, DESP.RAZAO_SOCIAL RAZAO_SOCIAL_DESPACHANTE,\n"
    "  CASE WHEN OV.TIPO_CONSIGNATARIO = 'N' THEN 'Nominal' ELSE 'Ao Portador' END DESCRICAO_TIPO_CONSIGNATARIO,\n"
    "  DECODE(OV.TIPO_COMISSAO, 'G', 'Conta Gráfica', 'R', 'Remeter', 'S', 'Sem Comissão',\n"
    "         'P', 'Pago em Território Nacional', 'D', 'Deduzido da Fatura') DESCRICAO_TIPO_COMISSAO,\n"
    "  BAN.NOME NOME_BANCO, MN.CIFRA CIFRA_MOEDA_NACIONAL,\n"
    "  CC.NUMERO_CONTRATO NUMERO_CONTRATO_PREFERENCIA, CC.CODIGO_BANCO CODIGO_BANCO_PREFERENCIA,\n"
    "  BCC.NOME NOME_BANCO_PREFERENCIA,\n"
    "  DA.DESCRICAO DESCRICAO_DESTINO_ABATE,\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.INVOICE I WHERE I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) QTD_INVOICE,\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.INVOICE I, KORVA_VEN.CONTAINER C\n"
    "    WHERE C.ID_INVOICE = I.ID_INVOICE AND I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) CONTAINER,\n"
    "  EMP.RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO, EMP.NOME_FANTASIA,\n"
    "  CASE WHEN OV.DATA_CONCLUSAO_EXPEDICAO IS NULL THEN NULL\n"
    "       ELSE OV.USUARIO_CONCLUSAO_EXPEDICAO || ' - ' ||\n"
    "            TO_CHAR(OV.DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY HH24:MI:SS') END FECHAMENTO,\n"
    "  PRO.NUMERO_PROFORMA, PRO.CUSTOMERS_NUMBER,\n"
    "  NVL(PRO.IMPORTADOR, ENTP.NOME) IMPORTADOR_PROFORMA,\n"
    "  SUBSTR((SELECT LISTAGG(P.DESCRICAO, ',') WITHIN GROUP (ORDER BY P.DESCRICAO)\n"
    "            FROM KORVA_VEN.ORDEM_VENDA_ITEM IT, KORVA_VEN.PRODUTO P\n"
    "           WHERE P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO AND IT.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA),\n"
    "         1, 500) DESCRICAO_PRODUTO,\n"
    "  IDI.DESCRICAO DESCRICAO_IDIOMA,\n"
    "  PE.UTILIZA_INTEGRACAO_OSGT,\n"
    // the order's latest queue row: the greatest time, then the greatest key
    "  (SELECT DECODE(Q.STATUS_INTEGRACAO, 'P', 'PENDENTE', 'I', 'REALIZADA', 'E', 'ERRO')\n"
    "     FROM KORVA_VEN.INTEGRACAO_OSGT Q\n"
    "    WHERE Q.CODIGO_EMPRESA = OV.CODIGO_EMPRESA AND Q.TABELA = 'ORDEM_VENDA' AND Q.CHAVE = OV.ID_ORDEM_VENDA\n"
    "      AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.INTEGRACAO_OSGT Q2\n"
    "                       WHERE Q2.CODIGO_EMPRESA = Q.CODIGO_EMPRESA AND Q2.TABELA = Q.TABELA AND Q2.CHAVE = Q.CHAVE\n"
    "                         AND (Q2.DATA_TRANSACAO > Q.DATA_TRANSACAO OR (Q2.DATA_TRANSACAO = Q.DATA_TRANSACAO\n"
    "                              AND Q2.ID_INTEGRACAO_OSGT > Q.ID_INTEGRACAO_OSGT)))) STATUS_INTEGRACAO,\n"
    "  DA.EXIGE_CONTROLE_CONTRA_MARCA, DA.VOLUME_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_VOLUME,\n"
    "  DA.PESO_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_PESO,\n"
    "  COMP.NOME NOME_COMPRADOR\n"
    "FROM KORVA_VEN.ORDEM_VENDA OV\n"
    "  JOIN KORVA_VEN.PARAMETRO_EXPORTACAO PE ON PE.CODIGO_EMPRESA = OV.CODIGO_EMPRESA\n"
    "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OV.CODIGO_EMPRESA\n"
    "  JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1\n"
    "  JOIN KORVA_FIN.INDICE MN ON MN.CODIGO_INDICE = CFG.MOEDA_NACIONAL\n"
    KORVA_LOOKUPS_ORDEM_VENDA
    "  LEFT JOIN KORVA_VEN.PROFORMA PRO ON PRO.ID_PROFORMA = OV.ID_PROFORMA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ENTP ON ENTP.CODIGO_ENTIDADE = PRO.CODIGO_IMPORTADOR\n"
    "  LEFT JOIN KORVA_PCP.IDIOMA IDI ON IDI.ID_IDIOMA = OV.ID_IDIOMA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE COMP ON COMP.ID_ENTIDADE = OV.CODIGO_COMPRADOR\n"
    "WHERE OV.CODIGO_EMPRESA = :codigo_empresa\n"
    "  AND (:chave = 0 OR OV.ID_ORDEM_VENDA = :chave)\n"
    "  AND OV.CATEGORIA = :categoria\n"
    "/*AB Ambas, A Aberta, F Fechada*/\n"
    "  AND (:situacao = 'AB' OR (:situacao = 'A' AND OV.DATA_CONCLUSAO_EXPEDICAO IS NULL)\n"
    "       OR (:situacao = 'F' AND OV.DATA_CONCLUSAO_EXPEDICAO IS NOT NULL))\n"
    "ORDER BY OV.ID_ORDEM_VENDA DESC";

namespace {

// asked before a save takes a changed proforma's products
const char* const kProformaAlterada =
    "O número do proforma foi alterado, essa alteração irá alterar os produtos conforme a nova Proforma, "
    "deseja continuar? ";

// The stored columns the list writes, in the order of the order record.
const char* const Colunas[] = {
    "ID_ORDEM_VENDA", "CODIGO_EMPRESA", "DESCRICAO", "NUMERO_REFERENCIA_FRIGORIFICO", "NUMERO_REFERENCIA_CLIENTE",
    "CODIGO_CLIENTE", "CODIGO_CONSIGNATARIO", "TIPO_CONSIGNATARIO", "CODIGO_NOTIFICADO", "PAIS_DESTINO", "PORTO_DESTINO",
    "ID_INCOTERMS", "SHIPPING_MARKS", "ID_FORMA_PAGAMENTO_EXPORTACAO", "CODIGO_MOEDA", "CODIGO_AGENTE",
    "PERCENTUAL_COMISSAO", "TIPO_COMISSAO", "DADOS_BANCO", "CODIGO_DESPACHANTE", "CODIGO_BANCO", "OBSERVACAO",
    "BANCO_EXTERIOR", "BANCO_CO_RESPONSAVEL", "OBSERVACAO_INCOTERMS", "VALOR_ADIANTAMENTO", "ENDERECO_CLIENTE",
    "ENDERECO_NOTIFICADO", "ENDERECO_CONSIGNATARIO", "ID_CONTRATO_CAMBIO_PREFERENCIA", "ID_DESTINO_ABATE",
    "TEXTO_ETIQUETA_INTERNA", "BANCO_BRASIL", "SHIPPER_BL", "VALIDITY", "TEMPERATURE", "PACKING", "SHIPMENTS_DATE",
    "INSURANCE", "EXIGENCIA", "REQUER_INSPECAO", "INSPETOR", "LICENCA_IMPORTACAO", "OUTRAS_INSTRUCOES",
    "OBSERVACAO_EXIGENCIA", "OBSERVACAO_CONDICAO", "USUARIO_CRIACAO", "SHIP_ANO_INICIO", "SHIP_ANO_FINAL",
    "SHIP_SEMANA_INICIO", "SHIP_SEMANA_FINAL", "ID_PROFORMA", "ID_IDIOMA", "PRE_PAGAMENTO", "CATEGORIA", "MARCA",
    "TIPO_EXPORTACAO_OSGT", "TIPO", "CODIGO_COMPRADOR"};

// Joins the column names with commas, putting the prefix before each. An empty prefix gives
// "ID_ORDEM_VENDA, CODIGO_EMPRESA, ..." and ":" gives ":ID_ORDEM_VENDA, :CODIGO_EMPRESA, ...". An
// empty r marks the first name, which gets no comma.
std::string Junta(const char* prefixo) {
    std::string r;
    for (const char* c : Colunas) r += std::string(r.empty() ? "" : ", ") + prefixo + c;
    return r;
}

// Column list and parameter list come from the same array, so the nth column of the INSERT
// receives the nth parameter. A name added to Colunas reaches the insert and the update at once.
const std::string ColunasGravadas = Junta("");
const std::string ParametrosGravados = Junta(":");
// Yields "ID_ORDEM_VENDA = :ID_ORDEM_VENDA, CODIGO_EMPRESA = :CODIGO_EMPRESA, ..." for the UPDATE.
// The key is itself among the assigned columns, which is why the WHERE of that statement uses the
// old key value.
const std::string AtribuicoesGravadas = [] {
    std::string r;
    for (const char* c : Colunas) r += std::string(r.empty() ? "" : ", ") + c + " = :" + c;
    return r;
}();

// Tests for null alone. Text made of blanks counts as filled here, whereas the contract and
// proforma rules compare trimmed text.
bool Vazio(db::TDataSet& d, const char* campo) { return d.FieldByName(campo).IsNull(); }

// A refusal: the message, then the silent abort that keeps the record in edit.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    // The message has to come before the abort, because rtl::Abort raises an exception that shows
    // nothing by itself. Control does not come back, so callers can treat the lines after a
    // refusal as the valid case.
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Same refusal as Recusa, for the rules that need their own window title and icon.
[[noreturn]] void RecusaCaixa(const std::string& texto, const std::string& titulo, unsigned icone) {
    ui::MessageBox(texto, titulo, ui::MB_OK | icone);
    rtl::Abort();
}

// A query without a database counts as outside a transaction. The post handlers use this to tell a
// save, which may write to other tables, from a plain post, which may not.
bool BancoEmTransacao(db::TQuery& q) {
    db::TDatabase* banco = q.Database();
    return banco && banco->InTransaction();
}

// The query comes back with its text set but neither bound nor run. The caller owns it, binds the
// parameters and then uses Open for a select or ExecSQL for a change.
std::unique_ptr<db::TQuery> Comando(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>("Q_Comando");
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// With exactly one production company, each product's summed quantity is
// distributed to it: a zero sum removes the product's row. No commit: the
// caller's save holds the transaction.
void AtualizaDistribuicao(const rtl::Variant& ordem) {
    // BuscaValorCampo takes the table, the column or expression wanted, the key column, an
    // optional extra condition and the key's value.
    const rtl::Variant empresas =
        BuscaValorCampo("KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO", "COUNT(*)", "ID_ORDEM_VENDA", "", ordem);
    // With no company there is nobody to distribute to, and with two or more the total alone
    // cannot say how to divide it, so existing rows are left as they are.
    if (empresas.IsNullOrEmpty() || empresas.AsFloat() != 1) return;
    // This lookup names a single company only because the count above was exactly 1.
    const rtl::Variant empresa =
        BuscaValorCampo("KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_ORDEM_VENDA", "", ordem);
    // Grouping gives one row per product however many items carry it: items of 300 and 200 become
    // 500. Null quantities count as 0, and items without a product are left out because the
    // distribution is keyed by product.
    auto produtos = Comando(
        "SELECT SEQUENCIAL_PRODUTO, SUM(NVL(QUANTIDADE, 0)) QUANTIDADE FROM KORVA_VEN.ORDEM_VENDA_ITEM\n"
        " WHERE ID_ORDEM_VENDA = :Id_Ordem_Venda AND SEQUENCIAL_PRODUTO IS NOT NULL GROUP BY SEQUENCIAL_PRODUTO");
    produtos->ParamByName("Id_Ordem_Venda").SetValue(ordem);
    produtos->Open();
    for (; !produtos->Eof(); produtos->Next()) {
        const rtl::Variant produto = produtos->FieldByName("SEQUENCIAL_PRODUTO").AsVariant();
        const rtl::Variant quantidade = produtos->FieldByName("QUANTIDADE").AsVariant();
        // Binds the three key parameters shared by the delete, the update and the insert below, so
        // all three statements must keep these parameter names.
        auto chave = [&](db::TQuery& q) {
            q.ParamByName("empresa").SetValue(empresa);
            q.ParamByName("ordem").SetValue(ordem);
            q.ParamByName("produto").SetValue(produto);
        };
        if (quantidade.AsFloat() == 0) {
            auto apaga = Comando("DELETE FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE CODIGO_EMPRESA = :empresa\n"
                                 "   AND ID_ORDEM_VENDA = :ordem AND SEQUENCIAL_PRODUTO = :produto");
            chave(*apaga);
            apaga->ExecSQL();
            continue;
        }
        auto altera = Comando("UPDATE KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO SET QUANTIDADE = :quantidade\n"
                              " WHERE CODIGO_EMPRESA = :empresa AND ID_ORDEM_VENDA = :ordem AND SEQUENCIAL_PRODUTO = :produto");
        chave(*altera);
        altera->ParamByName("quantidade").SetValue(quantidade);
        altera->ExecSQL();
        // The update is tried first and its row count decides whether an insert is needed. Oracle
        // counts matched rows even when the value stays the same, so writing 500 over 500 still
        // reports 1 and no second row is inserted.
        if (altera->RowsAffected() > 0) continue;
        auto insere = Comando(
            "INSERT INTO KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO (ID_ITEM_DISTRIBUICAO_PRODUCAO, CODIGO_EMPRESA, ID_ORDEM_VENDA,\n"
            "  SEQUENCIAL_PRODUTO, QUANTIDADE)\n"
            "VALUES (KORVA_VEN.SQ_ITEM_DISTRIBUICAO_PRODUCAO.NEXTVAL, :empresa, :ordem, :produto, :quantidade)");
        chave(*insere);
        insere->ParamByName("quantidade").SetValue(quantidade);
        insere->ExecSQL();
        // Unlike the refusals, this is an ordinary exception with a text. It leaves through the
        // before-post handler, so the order itself is not posted.
        if (insere->RowsAffected() != 1) throw rtl::Exception("A distribuição da produção não foi gravada.");
    }
}

// The order's total item quantity less its distributed quantity.
double DiferencaDistribuicao(const rtl::Variant& ordem) {
    // Each NVL turns a missing sum into 0. Items of 500 with 300 distributed give 200, and 300
    // with 500 distributed give -200, hence the caller tests for anything other than 0. Items
    // without a product are part of the first sum although AtualizaDistribuicao skips them, so
    // they show up as a difference.
    auto q = Comando(
        "SELECT NVL((SELECT SUM(QUANTIDADE) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = :id_ordem_venda), 0) -\n"
        "       NVL((SELECT SUM(QUANTIDADE) FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = :id_ordem_venda), 0)\n"
        "       QUANTIDADE FROM DUAL");
    q->ParamByName("id_ordem_venda").SetValue(ordem);
    q->Open();
    return q->FieldByName("QUANTIDADE").AsFloat();
}

// The order's items of the old proforma give way to one item per group of the
// new proforma's items (product, sheet, unit kind, value, description) whose
// product the order does not carry yet. No commit: the save holds the transaction.
void InsereProdutosProforma(const rtl::Variant& empresa, const std::string& antigo, const std::string& novo,
                            const rtl::Variant& ordem) {
    // The delete has to run before the insert, because the insert skips products the order still
    // carries. If the old proforma has A and B, the new one B and C, and the order A, B and D, the
    // delete leaves D and the insert adds B and C. Run the other way round, B would be skipped and
    // then deleted. Items are matched by product, so one entered by hand goes too if the old
    // proforma contains its product.
    auto apaga = Comando(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND SEQUENCIAL_PRODUTO IN (\n"
        "  SELECT I.SEQUENCIAL_PRODUTO FROM KORVA_VEN.PROFORMA_ITEM I, KORVA_VEN.PROFORMA P\n"
        "   WHERE P.ID_PROFORMA = I.ID_PROFORMA AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "     AND P.NUMERO_PROFORMA = :NUMERO_PROFORMA_OLD)");
    apaga->ParamByName("ID_ORDEM_VENDA").SetValue(ordem);
    apaga->ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    // With no old number the parameter is null, the comparison matches no proforma and nothing is
    // deleted. This is the case of a new order, or of one that had no proforma before.
    apaga->ParamByName("NUMERO_PROFORMA_OLD").SetValue(antigo.empty() ? rtl::Variant::Null() : rtl::Variant(antigo));
    apaga->ExecSQL();
    // Weight times 1000 and value divided by 1000 keep the total: 2.5 at 3000 becomes 2500 at 3,
    // and both make 7500. Value and description are part of the grouping, so one product at two
    // prices gives two items. NOT EXISTS sees the table as it was when the statement began, so the
    // first of those items does not block the second. NEXTVAL sits outside the grouped subquery
    // because Oracle rejects it in a query with GROUP BY or ORDER BY.
    auto insere = Comando(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, TIPO_UNIDADE,\n"
        "  QUANTIDADE, VALOR_UNITARIO, VALOR_UNITARIO_FOB, VALOR_FRETE, RESUMIDO, NOME, ID_FICHA_TECNICA)\n"
        "SELECT KORVA_VEN.SQ_ORDEM_VENDA_ITEM.NEXTVAL, :ID_ORDEM_VENDA, G.SEQUENCIAL_PRODUTO, 'P', G.PESO * 1000,\n"
        "       G.VALOR / 1000, G.VALOR / 1000, 0, 0, G.DESCRICAO_PRODUTO, G.ID_FICHA_TECNICA\n"
        "  FROM (SELECT I.SEQUENCIAL_PRODUTO, PR.ID_FICHA_TECNICA, I.TIPO_UNIDADE_EXPEDICAO, I.VALOR, I.DESCRICAO_PRODUTO,\n"
        "               SUM(NVL(I.PESO_LIQUIDO, 0)) PESO\n"
        "          FROM KORVA_VEN.PROFORMA_ITEM I\n"
        "          JOIN KORVA_VEN.PROFORMA P ON P.ID_PROFORMA = I.ID_PROFORMA\n"
        "          LEFT JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.NUMERO_PROFORMA = :NUMERO_PROFORMA\n"
        "           AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA_ITEM OI\n"
        "                            WHERE OI.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND OI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)\n"
        "         GROUP BY I.SEQUENCIAL_PRODUTO, PR.ID_FICHA_TECNICA, I.TIPO_UNIDADE_EXPEDICAO, I.VALOR, I.DESCRICAO_PRODUTO\n"
        "         ORDER BY I.SEQUENCIAL_PRODUTO) G");
    insere->ParamByName("ID_ORDEM_VENDA").SetValue(ordem);
    insere->ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    // The new number is bound without a null case because MainTableAfterPost returns earlier when
    // it is empty.
    insere->ParamByName("NUMERO_PROFORMA").SetValue(rtl::Variant(novo));
    insere->ExecSQL();
}

}  // namespace

// The joined table's key is selected instead of the representative's own column. An agent with no
// commission type and one whose type has no row in TIPO_COMISSAO therefore both give null, and
// false.
bool AgentePossuiTipoComissao(const rtl::Variant& CodigoAgente) {
    return !BuscaValorCampo("KORVA_FIN.REPRESENTANTE R LEFT JOIN KORVA_FIN.TIPO_COMISSAO T ON T.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO",
                            "T.ID_TIPO_COMISSAO", "R.CODIGO_REPRESENTANTE", "", CodigoAgente)
                .IsNullOrEmpty();
}

// Sets query text, events and write statements before anything is opened, then builds the filter
// bar, the grid and the button handlers. No data is read here: the first search comes from
// FormShow, and the order editor is created in FormCreate.
TF_OrdemVendaExportacao::TF_OrdemVendaExportacao() {
    SetCaption("Ordem Venda de Exportação");
    MainTable->SQL().SetText(SqlOrdemVendaExportacao);
    MainTable->AfterOpen = [this](db::TDataSet& d) { MainTableAfterOpen(d); };
    MainTable->AfterInsert = [this](db::TDataSet& d) { MainTableAfterInsert(d); };
    MainTable->BeforePost = [this](db::TDataSet& d) { MainTableBeforePost(d); };
    MainTable->AfterPost = [this](db::TDataSet& d) { MainTableAfterPost(d); };
    // DATA_CRIACAO is added outside the shared column list, so it takes the database server's
    // clock on insert and no later update touches it.
    UPD_MainTable->InsertSQL().SetText(std::string("/*PRG #7314*/ INSERT INTO KORVA_VEN.ORDEM_VENDA (") + ColunasGravadas +
                                       ", DATA_CRIACAO) VALUES (" + ParametrosGravados + ", SYSDATE)");
    // The OLD_ prefix asks for the key as it was before the edit, so the statement finds the
    // stored row whatever the record now holds. The delete below works the same way.
    UPD_MainTable->ModifySQL().SetText(std::string("/*PRG #7314*/ UPDATE KORVA_VEN.ORDEM_VENDA SET ") + AtribuicoesGravadas +
                                       " WHERE ID_ORDEM_VENDA = :OLD_ID_ORDEM_VENDA");
    UPD_MainTable->DeleteSQL().SetText("/*PRG #7314*/ DELETE FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = :OLD_ID_ORDEM_VENDA");

    Q_Empresa = std::make_unique<db::TQuery>("Q_Empresa");
    Q_Empresa->SetDatabaseName("Data_Base");
    // Only companies for which PERMISSAO_EMPRESA returns 1 are offered. ORDER BY 3 sorts by the
    // displayed text, and the zero padding makes that follow the number: "(03) ..." comes before
    // "(12) ...".
    Q_Empresa->SQL().SetText(
        "SELECT CODIGO_EMPRESA, UF, '(' || LPAD(CODIGO_EMPRESA, 2, '0') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL,\n"
        "       RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO, NOME_FANTASIA\n"
        "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY 3");
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    // An in-memory list of weeks with no table behind it. It has only its fields here and gets its
    // rows from PreencheSemanas each time the form is shown.
    cdsSemanas = std::make_unique<db::TClientDataSet>("cdsSemanas");
    cdsSemanas->AddField("NUMERO_SEMANA", db::ftInteger);
    cdsSemanas->AddField("SEMANA", db::ftString, 10);
    dsSemanas = std::make_unique<db::TDataSource>(cdsSemanas.get());

    auto& filtros = ui::CreateControl<ui::TPanel>(*this, "Panel1", this);
    DBLookupComboBox1 = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "DBLookupComboBox1", &filtros);
    DBLookupComboBox1->ListSource = DS_Empresa.get();
    DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
    // Radio buttons exclude one another within their parent, so situation and category need a
    // panel each. With a shared panel, choosing a category would clear the chosen situation.
    auto& situacao = ui::CreateControl<ui::TPanel>(*this, "pnlSituacao", &filtros);
    auto& categoria = ui::CreateControl<ui::TPanel>(*this, "pnlCategoria", &filtros);
    auto radio = [&](const char* nome, const char* texto, ui::TPanel& grupo) {
        auto& r = ui::CreateControl<ui::TRadioButton>(*this, nome, &grupo);
        r.SetCaption(texto);
        return &r;
    };
    RdBtnAbertas = radio("RdBtnAbertas", "Abertas", situacao);
    RdBtnFechadas = radio("RdBtnFechadas", "Fechadas", situacao);
    RdBtnAmbas = radio("RdBtnAmbas", "Ambas", situacao);
    rbComContrato = radio("rbComContrato", "Com Contrato", categoria);
    rbSemContrato = radio("rbSemContrato", "Sem Contrato", categoria);
    // The defaults are checked before the click handlers are attached in the loop below, because
    // setting Checked counts as a click and would start a search on a form still being built.
    RdBtnAbertas->SetChecked(true);
    rbComContrato->SetChecked(true);
    for (ui::TRadioButton* r : {RdBtnAbertas, RdBtnFechadas, RdBtnAmbas, rbComContrato, rbSemContrato})
        r->OnClick = [this](ui::TObject*) { B_Localiza->Click(); };
    B_LocalizaInvoice = &forms::AddToolButton(*this, *ToolBar1, "B_LocalizaInvoice", "Pes&quisa Avançada", "Localizar Invoice");
    B_LocalizaInvoice->OnClick = [this](ui::TObject* s) { B_LocalizaInvoiceClick(s); };
    grdOV = &ui::CreateControl<ui::TDBGrid>(*this, "grdOV", this);
    grdOV->SetDataSource(DS_MainTable.get());
    grdOV->SetReadOnly(true);
    Grid = grdOV;
    // STATUS_INTEGRACAO must remain the first entry: the first column is addressed by position
    // just below, and again after each open, where it is shown or hidden according to the
    // company's setting.
    const std::pair<const char*, const char*> colunas[] = {
        {"STATUS_INTEGRACAO", "Integração"},
        {"ID_ORDEM_VENDA", "Nº. Ordem V."},
        {"DESCRICAO", "Descrição"},
        {"CODIGO_CLIENTE", "Cliente"},
        {"RAZAO_SOCIAL_CLIENTE", "Razão Social"},
        {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorifico"},
        {"NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente"},
        {"DATA_CRIACAO", "Data Criação"},
        {"CONTAINER", "Containers"},
        {"CODIGO_CONSIGNATARIO", "Consignatário"},
        {"RAZAO_SOCIAL_CONSIGNATARIO", "Razão Social"},
        {"CODIGO_NOTIFICADO", "Notificado"},
        {"RAZAO_SOCIAL_NOTIFICADO", "Razão Social"},
        {"DESCRICAO_PAIS", "País"},
        {"DESCRICAO_PORTO", "Porto"},
        {"FECHAMENTO", "Fechamento"},
        {"DESCRICAO_PRODUTO", "Produtos"}};
    for (const auto& [campo, titulo] : colunas) grdOV->AddColumn(campo, titulo, 100).ReadOnly = true;
    grdOV->Columns(0).ReadOnly = false;
    // choosing another company searches again
    DBLookupComboBox1->OnCloseUp = [this](ui::TObject*) { B_Localiza->Click(); };
    B_Print->SetVisible(false);
    Imprime1->SetVisible(false);
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
    B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::TObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::TObject* s) { B_ExcluiClick(s); };
    // Double click goes through the change button and respects its enabled state, so it cannot
    // open the editor when the button would not.
    grdOV->OnDblClick = [this](ui::TObject*) {
        if (B_Altera->Enabled()) B_Altera->Click();
    };
    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_OrdemVendaExportacao::~TF_OrdemVendaExportacao() {
    // the editor's controls go with the form; none may outlive the list's data sources
    grdOV->SetDataSource(nullptr);
    DBLookupComboBox1->ListSource = nullptr;
    // Detalhe is still null if the form is destroyed before FormCreate ran.
    if (Detalhe) Detalhe->Desliga();
    if (F_OrdemVendaExportacao == this) F_OrdemVendaExportacao = nullptr;
}

// The form owns the editor, and both the member and the global point to the same object.
// MainTableBeforePost reads the global while the buttons use the member, so the two must be set
// together.
void TF_OrdemVendaExportacao::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid5::FormCreate(Sender);
    Detalhe = &ui::Create<TF_OrdemVendaExportacaoDetalhe>(*this, "F_OrdemVendaExportacaoDetalhe", *this);
    F_OrdemVendaExportacaoDetalhe = Detalhe;
}

// The editor receives the list's own dataset, not a copy, so the new record gets its defaults from
// MainTableAfterInsert and its checks from MainTableBeforePost.
void TF_OrdemVendaExportacao::B_NovoClick(ui::TObject*) {
    Detalhe->NovoRegistro(*MainTable);
    ReabreNaOrdem();
}

// The reload afterwards brings up to date the columns the query computes, such as the container
// count and the product list, which an edit of the record does not recalculate.
void TF_OrdemVendaExportacao::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    Detalhe->AlteraRegistro(*MainTable);
    ReabreNaOrdem();
}

// This handler starts no new search of its own, unlike the insert and change handlers.
void TF_OrdemVendaExportacao::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    Detalhe->ExcluiRegistro(*MainTable, true, 0);
}

// The key is copied first because the search closes the dataset and loses the current row. If the
// order no longer fits the filters, for example because it was closed while only open ones are
// listed, Locate finds nothing and its result is ignored. The cursor then stays where the search
// left it.
void TF_OrdemVendaExportacao::ReabreNaOrdem() {
    // the list searches again after the editor, on the order last shown
    const rtl::Variant ordem = MainTable->Active() ? MainTable->FieldByName("ID_ORDEM_VENDA").AsVariant() : rtl::Variant::Null();
    B_Localiza->Click();
    if (!ordem.IsNullOrEmpty()) MainTable->Locate("ID_ORDEM_VENDA", ordem);
}

// Rebuilds the rows from scratch, so showing the form again does not add the weeks twice.
void TF_OrdemVendaExportacao::PreencheSemanas() {
    cdsSemanas->Close();
    cdsSemanas->CreateDataSet();
    cdsSemanas->EmptyDataSet();
    for (int semana = 1; semana <= 52; ++semana) {
        char texto[16];
        // The precision of 2 pads with a zero: 1 gives "Week 01" and 52 gives "Week 52". Seven
        // characters fit both the buffer and the field's width of 10.
        std::snprintf(texto, sizeof texto, "Week %.2d", semana);
        cdsSemanas->Append();
        cdsSemanas->FieldByName("NUMERO_SEMANA").SetValue(rtl::Variant(semana));
        cdsSemanas->FieldByName("SEMANA").SetValue(rtl::Variant(std::string(texto)));
        cdsSemanas->Post();
    }
    // Appending leaves the cursor on the last week, so it is moved back to week 1.
    cdsSemanas->First();
}

void TF_OrdemVendaExportacao::FormShow(ui::TObject* Sender) {
    PreencheSemanas();
    // These are starting values, set before the base class's FormShow runs. With the null company,
    // an opening of the list at that point would return no rows. The click at the end of this
    // method replaces all four parameters.
    MainTable->ParamByName("codigo_empresa").SetValue(rtl::Variant::Null());
    MainTable->ParamByName("chave").SetValue(rtl::Variant(0));
    MainTable->ParamByName("categoria").SetValue(rtl::Variant(std::string("C")));
    MainTable->ParamByName("situacao").SetValue(rtl::Variant(std::string("A")));
    TF_EntryGrid5::FormShow(Sender);
    Q_Empresa->Close();
    Q_Empresa->Open();
    // The companies must be loaded before the key is chosen, and the key chosen before the click,
    // since the search reads the company from this box.
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    B_Localiza->Click();
}

// All filters meet here: situation becomes A, F or AB, category becomes C or S, and a key of 0
// asks for every order. Opening the query fires MainTableAfterOpen, which refreshes buttons, masks
// and the integration column, so the dataset is closed and opened instead of merely repositioned.
void TF_OrdemVendaExportacao::B_LocalizaClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    MainTable->Close();
    MainTable->ParamByName("codigo_empresa").SetValue(DBLookupComboBox1->KeyValue());
    MainTable->ParamByName("situacao")
        .SetValue(rtl::Variant(std::string(RdBtnAbertas->Checked() ? "A" : RdBtnFechadas->Checked() ? "F" : "AB")));
    MainTable->ParamByName("chave").SetValue(rtl::Variant(0));
    MainTable->ParamByName("categoria").SetValue(rtl::Variant(std::string(rbComContrato->Checked() ? "C" : "S")));
    MainTable->Open();
}

// Shows the advanced search as a modal form and then opens what was found in the order, invoice or
// container editor. The found row is read from the search form's own query, so that form has to
// stay alive until this method ends.
void TF_OrdemVendaExportacao::B_LocalizaInvoiceClick(ui::TObject*) {
    F_OrdemVendaLocalizaInvoice = &ui::Create<TF_OrdemVendaLocalizaInvoice>(*this, "F_OrdemVendaLocalizaInvoice", *this);
    // Frees the search form on each way out, including the early returns and exceptions. It goes
    // through the global and tests it first, so a pointer already cleared is left alone.
    struct Libera {
        TF_OrdemVendaExportacao& dono;
        ~Libera() {
            if (F_OrdemVendaLocalizaInvoice) dono.FreeComponent(*F_OrdemVendaLocalizaInvoice);
        }
    } libera{*this};
    if (F_OrdemVendaLocalizaInvoice->ShowModal() != ui::mrYes) return;
    // "ORDEM VENDA" and "INVOICE" are tested in upper case. Whatever other text the box holds
    // falls through to the container editor at the end.
    const std::string acao = rtl::UpperCase(F_OrdemVendaLocalizaInvoice->cbAcao->Text());
    db::TQuery& achado = *F_OrdemVendaLocalizaInvoice->Q_Pesquisa;
    // Gives null when the result has no such column, so a search that returns fewer columns does
    // not fail on the ones another action needs.
    auto valor = [&](const char* campo) {
        db::TField* f = achado.FindField(campo);
        return f ? f->AsVariant() : rtl::Variant::Null();
    };
    if (acao == "ORDEM VENDA") {
        const rtl::Variant ordem = valor("ID_ORDEM_VENDA");
        bool achou = MainTable->Locate("ID_ORDEM_VENDA", ordem, db::loCaseInsensitive);
        // The loaded list is tried first and searched again only on a miss, which catches an order
        // saved since the last search. The second try uses the filters on screen, so an order of
        // another company or situation also remains unfound.
        if (!achou) {
            B_Localiza->Click();
            achou = MainTable->Locate("ID_ORDEM_VENDA", ordem, db::loCaseInsensitive);
        }
        // an order of the other category stays unfound: no editor opens
        if (achou) B_Altera->Click();
        return;
    }
    TF_OrdemVendaExportacaoDetalhe& d = *Detalhe;
    // Invoices and containers are opened here without going through the order editor, so its
    // parameter and invoice queries must be loaded by hand for the order that was found.
    d.Q_ParametroExportacao->Close();
    d.Q_ParametroExportacao->ParamByName("codigo_empresa").SetValue(valor("Cód. Empresa OV"));
    d.Q_ParametroExportacao->Open();
    // A company without a parameter row is treated as having the setting at 0.
    const rtl::Variant fob = d.Q_ParametroExportacao->IsEmpty()
                                 ? rtl::Variant(0)
                                 : d.Q_ParametroExportacao->FieldByName("UTILIZA_VALOR_BASE_FOB").AsVariant();
    // An invoice key narrows the query to that invoice, and null brings all invoices of the order.
    // It is closed first so that the new parameters take effect.
    auto abreInvoices = [&](const rtl::Variant& invoice) {
        d.Q_Invoice->Close();
        d.Q_Invoice->ParamByName("id_ordem_venda").SetValue(valor("ID_ORDEM_VENDA"));
        d.Q_Invoice->ParamByName("id_invoice").SetValue(invoice);
        d.Q_Invoice->ParamByName("utiliza_valor_base_fob").SetValue(fob);
        d.Q_Invoice->Open();
    };
    if (acao == "INVOICE") {
        auto& editor = *d.F_OrdemVendaExportacaoDetalheInvoice;
        // Only the found invoice is to be edited, so inserting is blocked meanwhile. The editor
        // form outlives this call, and the guard below restores the button even if editing throws;
        // otherwise it would stay disabled on the next use.
        editor.B_Novo->SetEnabled(false);
        struct Reabilita {
            TF_OrdemVendaExportacaoDetalhe& d;
            ~Reabilita() {
                d.F_OrdemVendaExportacaoDetalheInvoice->B_Novo->SetEnabled(true);
                // the order editor lists all invoices of an order again
                d.Q_Invoice->ParamByName("id_invoice").SetValue(rtl::Variant::Null());
            }
        } reabilita{d};
        abreInvoices(valor("ID_INVOICE"));
        editor.AlteraRegistro(*d.Q_Invoice);
        return;
    }
    auto& editor = *d.Containers->F_OrdemVendaExportacaoDetalheContainer;
    editor.B_Novo->SetEnabled(false);
    struct Reabilita {
        ui::TSpeedButton& b;
        ~Reabilita() { b.SetEnabled(true); }
    } reabilita{*editor.B_Novo};
    // Unlike the invoice branch, this one loads all invoices of the order, and the containers are
    // then opened by the order's key as well.
    abreInvoices(rtl::Variant::Null());
    d.Containers->Abre(valor("ID_ORDEM_VENDA").AsFloat());
    if (!d.Containers->Q_Container->IsEmpty()) {
        try {
            d.Containers->Q_Container->Locate("ID_CONTAINER", valor("ID_CONTAINER"));
        } catch (const std::exception&) {
            // a container not found leaves the first one current
        }
    }
    editor.AlteraRegistro(*d.Containers->Q_Container);
}

// Runs after each open of the list, so whatever depends on the company shown is set again with
// every search.
void TF_OrdemVendaExportacao::MainTableAfterOpen(db::TDataSet& d) {
    Ativa_Desativa_Botoes();
    // The leading comma adds thousands separators and the zeros fix two decimals, so 1234.5
    // appears as 1,234.50 with the separators of the locale.
    for (const char* campo : {"PERCENTUAL_COMISSAO", "VALOR_ADIANTAMENTO"}) d.FieldByName(campo).SetDisplayFormat(",0.00");
    // Each search sets the masks of the company shown: one without masks leaves none behind.
    std::string referencia, contrato;
    // The first row can stand for the whole list, because the query returns a single company.
    if (!d.IsEmpty()) {
        auto mascaras = BuscaRegistroParams("KORVA_VEN.PARAMETRO_EXPORTACAO", "MASCARA_REFERENCIA_FRIGORIFICO, MASCARA_CONTRATO_CAMBIO",
                                            "CODIGO_EMPRESA", "", d.FieldByName("CODIGO_EMPRESA").AsVariant());
        if (mascaras) {
            referencia = mascaras->ParamByName("MASCARA_REFERENCIA_FRIGORIFICO").AsString();
            const std::string mascaraContrato = mascaras->ParamByName("MASCARA_CONTRATO_CAMBIO").AsString();
            // The ";0" makes the mask's literals appear on screen without being kept in the value:
            // with a mask of 99/9999, typing 12/3456 leaves 123456. It is added only to a filled
            // mask, since on its own it would pass for a mask in the test below.
            if (!mascaraContrato.empty()) contrato = mascaraContrato + ";0";
        }
    }
    d.FieldByName("NUMERO_REFERENCIA_FRIGORIFICO").SetEditMask(rtl::Trim(referencia).empty() ? "" : referencia);
    d.FieldByName("NUMERO_CONTRATO_PREFERENCIA").SetEditMask(rtl::Trim(contrato).empty() ? "" : contrato);
    // An empty list gives null here, which hides the integration column just as a null setting or
    // one other than 1 does.
    const rtl::Variant osgt = d.IsEmpty() ? rtl::Variant::Null() : d.FieldByName("UTILIZA_INTEGRACAO_OSGT").AsVariant();
    grdOV->Columns(0).Visible = !osgt.IsNullOrEmpty() && osgt.AsFloat() == 1;
}

void TF_OrdemVendaExportacao::MainTableAfterInsert(db::TDataSet& d) {
    // The key is drawn when the record is created and not when it is saved, so related rows can
    // refer to the order beforehand. A cancelled insert leaves a gap in the numbering.
    d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA"));
    d.FieldByName("CODIGO_EMPRESA").SetValue(DBLookupComboBox1->KeyValue());
    d.FieldByName("TIPO_CONSIGNATARIO").SetValue(rtl::Variant(std::string("N")));
    d.FieldByName("TIPO_COMISSAO").SetValue(rtl::Variant(std::string("G")));
    for (const char* zero : {"PERCENTUAL_COMISSAO", "VALOR_ADIANTAMENTO", "EXIGENCIA"}) d.FieldByName(zero).SetAsInteger(0);
    d.FieldByName("USUARIO_CRIACAO").SetValue(rtl::Variant(UsuarioBanco()));
    d.FieldByName("PRE_PAGAMENTO").SetValue(rtl::Variant(std::string("P")));
    d.FieldByName("CATEGORIA").SetValue(rtl::Variant(std::string("C")));
    d.FieldByName("TIPO").SetValue(rtl::Variant(std::string("ED")));
    // The stored value stays null, and the list query shows '08' in its place in
    // TIPO_EXPORTACAO_OSGT_LISTA once the order is reloaded.
    d.FieldByName("TIPO_EXPORTACAO_OSGT").SetValue(rtl::Variant::Null());
    // A new record has not been through the query's joins, so the national currency symbol is
    // fetched here for display. It is not in Colunas and is not stored.
    d.FieldByName("CIFRA_MOEDA_NACIONAL")
        .SetValue(BuscaValorCampo("KORVA_FIN.INDICE", "CIFRA", "CODIGO_INDICE", "",
                                  ValorConfiguracao("MOEDA_NACIONAL")));
}

// Checks the order and completes it before it is written: a refusal aborts the post, typed codes
// become keys, and display texts are brought in line. The sequence matters, because later rules
// read values set by earlier ones, such as the country key and the restored proforma number. The
// production rows written midway belong to the save's transaction and are not committed here, even
// if a later rule refuses.
void TF_OrdemVendaExportacao::MainTableBeforePost(db::TDataSet& d) {
    const rtl::Variant empresa = d.FieldByName("CODIGO_EMPRESA").AsVariant();
    if (Vazio(d, "DESCRICAO"))
        Recusa("ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.", ui::TMsgDlgType::mtWarning);
    const rtl::Variant osgt =
        BuscaValorCampo("KORVA_VEN.PARAMETRO_EXPORTACAO", "UTILIZA_INTEGRACAO_OSGT", "CODIGO_EMPRESA", "", empresa);
    // Incoterms are required only where the company's setting is 1; a missing setting leaves them
    // optional.
    if (!osgt.IsNullOrEmpty() && osgt.AsInt64() == 1 && Vazio(d, "CODIGO_INCOTERMS"))
        Recusa("ATENÇÃO: É necessário informar o código Incoterms.", ui::TMsgDlgType::mtWarning);
    // The two descriptions repeat the CASE and DECODE of the list query so that the grid shows the
    // right text before the next search. A type added in one place must be added in the other. An
    // unknown commission type gives null, as DECODE does without a default.
    const std::string consignatario = d.FieldByName("TIPO_CONSIGNATARIO").AsString();
    d.FieldByName("DESCRICAO_TIPO_CONSIGNATARIO").SetValue(rtl::Variant(std::string(consignatario == "N" ? "Nominal" : "Ao Portador")));
    const std::string comissao = d.FieldByName("TIPO_COMISSAO").AsString();
    const char* descricaoComissao = comissao == "G" ? "Conta Gráfica" : comissao == "R" ? "Remeter"
                                  : comissao == "S" ? "Sem Comissão" : comissao == "P" ? "Pago em Território Nacional"
                                  : comissao == "D" ? "Deduzido da Fatura" : nullptr;
    d.FieldByName("DESCRICAO_TIPO_COMISSAO").SetValue(descricaoComissao ? rtl::Variant(std::string(descricaoComissao)) : rtl::Variant::Null());
    if (Vazio(d, "CODIGO_PAIS")) Recusa("ATENÇÃO: É necessário informar o País.", ui::TMsgDlgType::mtWarning);
    // The user enters codes while the table stores keys, so country, payment form and Incoterms
    // are translated here. The code columns come from joins and are not in Colunas. The country
    // key must be set before the label check further down, which compares it with its old value.
    d.FieldByName("PAIS_DESTINO").SetValue(BuscaValorCampo("KORVA_FIS.PAIS", "ID_PAIS", "CODIGO_PAIS", "", d.FieldByName("CODIGO_PAIS").AsVariant()));
    d.FieldByName("ID_FORMA_PAGAMENTO_EXPORTACAO")
        .SetValue(BuscaValorCampo("KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO", "ID_FORMA_PAGAMENTO_EXPORTACAO", "CODIGO_FORMA_PAGAMENTO",
                                  "", d.FieldByName("CODIGO_FORMA_PAGAMENTO").AsVariant()));
    d.FieldByName("ID_INCOTERMS").SetValue(BuscaValorCampo("KORVA_VEN.INCOTERMS", "ID_INCOTERMS", "CODIGO_INCOTERMS", "",
                                                           d.FieldByName("CODIGO_INCOTERMS").AsVariant()));
    // Clearing the contract number also clears the stored link, which would otherwise still point
    // to the previous contract.
    if (rtl::Trim(d.FieldByName("NUMERO_CONTRATO_PREFERENCIA").AsString()).empty()) {
        d.FieldByName("ID_CONTRATO_CAMBIO_PREFERENCIA").SetValue(rtl::Variant::Null());
    } else {
        // the company and every branch of its head company
        const int matriz = EmpresaMatriz(empresa.IsNullOrEmpty() ? 0 : empresa.AsFloat());
        // For company 3, head company 1 and bank 20 the condition reads (CODIGO_EMPRESA = 3 OR
        // CODIGO_EMPRESA IN (... = 1)) AND CODIGO_BANCO = 20. Without the outer parentheses the
        // bank test would bind to the second half alone, and contracts of company 3 at other banks
        // would match. The contract number itself is passed as the key value.
        std::string condicao = "(CODIGO_EMPRESA = " + std::to_string(empresa.AsInt64()) +
                               " OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL WHERE CODIGO_EMPRESA = " +
                               std::to_string(matriz) + "))";
        const rtl::Variant banco = d.FieldByName("CODIGO_BANCO_PREFERENCIA").AsVariant();
        if (!banco.IsNullOrEmpty()) condicao += " AND CODIGO_BANCO = " + std::to_string(banco.AsInt64());
        const rtl::Variant contrato = BuscaValorCampo("KORVA_FIN.CONTRATO_CAMBIO", "ID_CONTRATO_CAMBIO", "NUMERO_CONTRATO",
                                                      condicao, d.FieldByName("NUMERO_CONTRATO_PREFERENCIA").AsVariant());
        if (contrato.IsNullOrEmpty())
            Recusa(banco.IsNullOrEmpty()
                       ? "Contrato câmbio preferêncial inexistente nesta empresa!"
                       : "Contrato câmbio preferêncial inexistente nesta empresa para o banco preferêncial informado !",
                   ui::TMsgDlgType::mtError);
        d.FieldByName("ID_CONTRATO_CAMBIO_PREFERENCIA").SetValue(contrato);
    }
    // the rules that read the editor's state run while it shows this order
    TF_OrdemVendaExportacaoDetalhe* editor =
        F_OrdemVendaExportacaoDetalhe && F_OrdemVendaExportacaoDetalhe->Visible() &&
                F_OrdemVendaExportacaoDetalhe->MainTable == MainTable.get()
            ? F_OrdemVendaExportacaoDetalhe
            : nullptr;
    // An invoice query that is not open counts as having no invoices, so the rule applies only
    // when the editor has loaded some.
    if (editor && Vazio(d, "CODIGO_CLIENTE") && editor->Q_Invoice->Active() && !editor->Q_Invoice->IsEmpty()) {
        ui::MessageDlg("O importador não pode ser nulo se existir invoice cadastrada!", ui::TMsgDlgType::mtInformation, ui::mbOK);
        // The page is brought forward before the focus test, because a control on a hidden page
        // cannot take the focus.
        editor->PageControl1->SetActivePage(editor->TabDados);
        if (editor->DBEdit4->Enabled() && editor->DBEdit4->CanFocus()) editor->DBEdit4->SetFocus();
        rtl::Abort();
    }
    // The production rules apply only while the editor shows the production tab; other orders skip
    // the whole block.
    if (editor && editor->TabLinhaProducao->TabVisible()) {
        // the production companies of a linked proforma first, so that the count sees them
        const bool gravando = BancoEmTransacao(*MainTable);
        if (gravando) editor->GravaEmpresasProducaoPendentes();
        if (editor->QuantidadeEmpresasProducao() == 0) {
            ui::MessageDlg("É necessário selecionar pelo menos uma empresa para liberar a produção!", ui::TMsgDlgType::mtWarning,
                           ui::mbOK);
            editor->PageControl1->SetActivePage(editor->TabLinhaProducao);
            // Changing the page from code does not fire the control's change event, so its handler
            // is called directly.
            editor->PageControl1Change(editor->PageControl1);
            rtl::Abort();
        }
        // the distribution is written only by a save, inside its transaction, and
        // checked only then: before it the check would compare rows the save rewrites
        if (gravando) {
            // The distribution is brought up to date before it is compared, otherwise the old rows
            // would be reported as a difference. A remaining difference only informs the user:
            // there is no abort, and the save goes on.
            AtualizaDistribuicao(d.FieldByName("ID_ORDEM_VENDA").AsVariant());
            if (DiferencaDistribuicao(d.FieldByName("ID_ORDEM_VENDA").AsVariant()) != 0)
                ui::MessageDlg("ATENÇÃO: É necessário ajustar a distribuição de volume a produzir.",
                               ui::TMsgDlgType::mtInformation, ui::mbOK);
        }
    }
    // An order without an agent, or with commission type S, needs no commission type on the
    // agent's record.
    if (!Vazio(d, "CODIGO_AGENTE") && comissao != "S" && !AgentePossuiTipoComissao(d.FieldByName("CODIGO_AGENTE").AsVariant()))
        RecusaCaixa("Agente não possui \"Tipo de Comissão\" informada no seu cadastro.\rSomente agentes com Tipo de Comissão serão aceitos!",
                    ".:: Advertência ::.", ui::MB_ICONWARNING);
    // Limited to edits, since a new record has no earlier values to compare. The market counts as
    // changed when either the slaughter destination or the country key, recalculated above,
    // differs from its value before the edit.
    if (d.State() == db::dsEdit) {
        auto mudou = [&](const char* campo) {
            return d.FieldByName(campo).AsVariant().AsString() != d.FieldByName(campo).OldValue().AsString();
        };
        if (mudou("ID_DESTINO_ABATE") || mudou("PAIS_DESTINO")) {
            // Counts LOTE_ENTRADA rows under the order's stored key. One row is enough to refuse
            // the change, and the number appears in the message.
            const rtl::Variant etiquetas = BuscaValorCampo("KORVA_PCP.LOTE_ENTRADA", "COUNT(*)", "ID_ORDEM_VENDA", "",
                                                           d.FieldByName("ID_ORDEM_VENDA").OldValue());
            if (!etiquetas.IsNullOrEmpty() && etiquetas.AsInt64() > 0)
                RecusaCaixa("Alteração do \"Mercado Destino\" não é permitida pois já existem " +
                                std::to_string(etiquetas.AsInt64()) + " etiquetas produzidas!",
                            ".:: Advertência ::.", ui::MB_ICONWARNING);
        }
    }
    // Where this setting is 1 the slaughter destination is compulsory; a missing setting imposes
    // nothing.
    const rtl::Variant ue = BuscaValorCampo("KORVA_PEC.PARAMETROS", "HABILITADO_UE", "CODIGO_EMPRESA", "", DBLookupComboBox1->KeyValue());
    if (!ue.IsNullOrEmpty() && ue.AsInt64() == 1 && Vazio(d, "ID_DESTINO_ABATE"))
        RecusaCaixa("É Necessário Informar o Destino do Abate !", "", ui::MB_ICONWARNING);
    // The check runs once either year is filled, and an empty number counts as 0. A start of 2024
    // with no end year is refused, while an end year alone passes. Weeks are compared only within
    // one year: week 50 of 2024 to week 3 of 2025 passes, week 20 to week 10 of 2024 does not.
    if (!Vazio(d, "SHIP_ANO_INICIO") || !Vazio(d, "SHIP_ANO_FINAL")) {
        auto numero = [&](const char* campo) { return Vazio(d, campo) ? 0 : d.FieldByName(campo).AsInteger(); };
        if (numero("SHIP_ANO_FINAL") < numero("SHIP_ANO_INICIO"))
            RecusaCaixa("O ano do Shipments Date não pode ser maior que o ano do Shipments Date Finish",
                        "Ordem Venda de Exportação", ui::MB_ICONERROR);
        if (numero("SHIP_ANO_FINAL") == numero("SHIP_ANO_INICIO") && numero("SHIP_SEMANA_FINAL") < numero("SHIP_SEMANA_INICIO"))
            RecusaCaixa("A semana do Shipments Date não pode ser maior que a semana do Shipments Date Finish",
                        "Ordem Venda de Exportação", ui::MB_ICONERROR);
    }
    // Each row gives the order's field, the table and key column that hold its code, and the word
    // used in the refusal. A further party needs only another row.
    struct Parte {
        const char* campo;
        const char* tabela;
        const char* chave;
        const char* papel;
    } const partes[] = {
        {"CODIGO_CLIENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Importador"},
        {"CODIGO_NOTIFICADO", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Notificador"},
        {"CODIGO_CONSIGNATARIO", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Consignatário"},
        {"CODIGO_DESPACHANTE", "KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", "Despachante"},
        {"CODIGO_AGENTE", "KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "Agente"},
    };
    for (const Parte& p : partes) {
        const rtl::Variant codigo = d.FieldByName(p.campo).AsVariant();
        // A party left empty or set to 0 is optional and goes unchecked.
        if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) continue;
        // The party's code is first translated to its entity key, because the active flag belongs
        // to the entity shared by all roles. A party without an entity is asked for as 0.
        const rtl::Variant entidade = BuscaValorCampo(p.tabela, "ID_ENTIDADE", p.chave, "", codigo);
        if (EntidadeAtiva(entidade.IsNullOrEmpty() ? 0 : entidade.AsFloat()) == 0)
            Recusa(std::string("Atenção! Esse ") + p.papel +
                       " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                   ui::TMsgDlgType::mtError);
        // Only the importer is checked for a block. The subselect stands where a table name is
        // expected, so the lookup sees just the latest history row. Of two rows on the same date
        // with keys 10 and 11, row 11 decides, and a type of B there refuses the order.
        if (std::string(p.campo) == "CODIGO_CLIENTE") {
            // the latest row: the greatest date, then the greatest key
            const rtl::Variant tipo = BuscaValorCampo(
                "(SELECT /*PRG# 0263*/ TIPO, CODIGO_CLIENTE FROM KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H"
                " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H2 WHERE H2.CODIGO_CLIENTE = H.CODIGO_CLIENTE"
                " AND (H2.DATA > H.DATA OR (H2.DATA = H.DATA AND H2.ID_HISTORICO_BLOQUEIO > H.ID_HISTORICO_BLOQUEIO))))",
                "TIPO", "CODIGO_CLIENTE", "", codigo);
            if (tipo.AsString() == "B")
                Recusa("Não é possível realizar esta operação com um Cliente Bloqueado!", ui::TMsgDlgType::mtError);
        }
    }
    // The old number has to be taken now, while the record still holds its earlier values, because
    // MainTableAfterPost compares with it once the post is done. A new record has none, so it is
    // empty.
    vNumeroProformaOld = d.State() == db::dsInsert ? std::string() : d.FieldByName("NUMERO_PROFORMA").OldValue().AsString();
    if (editor && d.FieldByName("NUMERO_PROFORMA").AsString() != vNumeroProformaOld && !editor->permiteAlterarProforma()) {
        ui::MessageDlg("Operação não Permitida! Não é possível alterar a Proforma, pois a Ordem de Venda já está relacionada a "
                       "uma Ordem de Produção.",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        // Here the number is put back and the post continues instead of being refused. Old and new
        // are then equal, so MainTableAfterPost leaves the items alone.
        d.FieldByName("NUMERO_PROFORMA").SetValue(vNumeroProformaOld.empty() ? rtl::Variant::Null() : rtl::Variant(vNumeroProformaOld));
    }
    // Comes after the possible restoration, so the number tested is the one that will be stored.
    if (editor && editor->obrigaInformarProforma && rtl::Trim(d.FieldByName("NUMERO_PROFORMA").AsString()).empty())
        Recusa("Atenção! É Obrigatório informar a Proforma. Por favor verifique! ", ui::TMsgDlgType::mtError);
    // Resolved last for the same reason: looked up before the restoration, the key could belong to
    // the rejected proforma. The search is limited to the order's company, so another company's
    // proforma with the same number is not taken.
    d.FieldByName("ID_PROFORMA").SetValue(BuscaValorCampo("KORVA_VEN.PROFORMA", "ID_PROFORMA", "NUMERO_PROFORMA",
                                                          "CODIGO_EMPRESA = " + std::to_string(empresa.AsInt64()),
                                                          d.FieldByName("NUMERO_PROFORMA").AsVariant()));
    const rtl::Variant obrigaComprador = BuscaValorCampo("KORVA_VEN.PARAMETRO_EXPORTACAO", "OBRIGA_COMPRADOR_ORDEM_VENDA",
                                                         "CODIGO_EMPRESA", "", DBLookupComboBox1->KeyValue());
    if (!obrigaComprador.IsNullOrEmpty() && obrigaComprador.AsInt64() == 1 && Vazio(d, "CODIGO_COMPRADOR")) {
        ui::MessageDlg("É necessário informar o campo Comprador!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        // Focus moves only when the editor is showing this order; a post from elsewhere gets the
        // message and the abort.
        if (editor && editor->dbeComprador->CanFocus()) editor->dbeComprador->SetFocus();
        rtl::Abort();
    }
}

// Meant to be called before the save starts its transaction, so that no transaction stays open
// while the user thinks. A yes is kept in proformaAceita_ for MainTableAfterPost. The flag is
// cleared first, so an answer to an earlier save cannot count for this one.
void TF_OrdemVendaExportacao::PerguntaProforma(db::TDataSet& d) {
    proformaAceita_ = false;
    if (d.State() != db::dsEdit && d.State() != db::dsInsert) return;
    const std::string antigo = d.State() == db::dsInsert ? std::string() : d.FieldByName("NUMERO_PROFORMA").OldValue().AsString();
    const std::string numero = rtl::Trim(d.FieldByName("NUMERO_PROFORMA").AsString());
    // An unchanged number needs no question, and neither does an emptied one, because the items
    // are replaced only when there is a new proforma to take them from.
    if (numero == antigo || numero.empty()) return;
    // a change the order may not take is refused by the save itself
    if (Detalhe && Detalhe->MainTable == MainTable.get() && !Detalhe->permiteAlterarProforma()) return;
    if (ui::MessageDlg(kProformaAlterada, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        proformaAceita_ = true;
        return;
    }
    // A no puts the earlier number back and aborts, so the caller's save stops and the record
    // stays in edit.
    d.FieldByName("NUMERO_PROFORMA").SetValue(antigo.empty() ? rtl::Variant::Null() : rtl::Variant(antigo));
    rtl::Abort();
}

void TF_OrdemVendaExportacao::MainTableAfterPost(db::TDataSet& d) {
    Ativa_Desativa_Botoes();
    // If the number was emptied, the test below returns and the order keeps the items it has.
    const std::string numero = rtl::Trim(d.FieldByName("NUMERO_PROFORMA").AsString());
    // The answer is copied and cleared before any return, so it is good for one post only, even
    // when that post replaces no items.
    const bool aceita = proformaAceita_;
    proformaAceita_ = false;
    // the items follow a changed proforma only inside a save, in its transaction
    if (numero == vNumeroProformaOld || numero.empty() || !BancoEmTransacao(*MainTable)) return;
    // asked before the transaction when the editor saved; another save asks here
    if (aceita || ui::MessageDlg(kProformaAlterada, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        // The old number decides which items leave and the new one which items come in. An
        // exception here passes out of the handler to the save that holds the transaction.
        InsereProdutosProforma(d.FieldByName("CODIGO_EMPRESA").AsVariant(), vNumeroProformaOld, numero,
                               d.FieldByName("ID_ORDEM_VENDA").AsVariant());
        return;
    }
    // No: the save stops and the order goes back to edit with the number it had
    d.Edit();
    // The post has already taken the record out of edit, hence the call to Edit before this
    // assignment. A new order had no number, so its field becomes null.
    d.FieldByName("NUMERO_PROFORMA").SetValue(vNumeroProformaOld.empty() ? rtl::Variant::Null() : rtl::Variant(vNumeroProformaOld));
    rtl::Abort();
}
