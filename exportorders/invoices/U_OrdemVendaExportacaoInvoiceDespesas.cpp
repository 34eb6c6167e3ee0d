/*
 * Fills three grids with an invoice's expenses: forecasts that can be changed, realized costs of
 * the linked purchase invoices, and a comparison of both by account. The constructor prepares the
 * queries, Monta builds the tabs and binds the grids, and Abre gives the invoice's key to the
 * three queries and opens them, so they have to run in that order. Forecasts aren't edited in the
 * grid: the buttons open an editor form on the forecast dataset, whose post and delete events hand
 * the change to GravaJa. The comparison is computed by the database from stored rows, not from the
 * other two datasets.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceDespesas.h"

#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/ui/Graphics.h"

namespace {

using rtl::Variant;

// The realized part of each purchase invoice's cost line on the invoice.
constexpr const char* SqlRealizadas =
    "SELECT NE.CODIGO_EMPRESA, NE.NUMERO_NOTA NOTA_ENTRADA, NE.SEQUENCIAL_NOTA_ENTRADA, NE.DATA_ENTRADA,\n"
    "       F.RAZAO_SOCIAL, CC.CODIGO_CONTA_CONTABIL || ' - ' || CC.DESCRICAO CONTA_CONTABIL, NC.CODIGO_CONTA_CONTABIL,\n"
    "       NVL(KORVA_VEN.PKG_INVOICE.RATEIO_DESPESAS_INVOICE(NI.ID_INVOICE, NC.CODIGO_CONTA_CONTABIL,\n"
    "                                                         NE.SEQUENCIAL_NOTA_ENTRADA), 0) VALOR\n"
    "  FROM KORVA_MAT.NOTA_ENTRADA_INVOICE NI\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = NI.SEQUENCIAL_NOTA_ENTRADA\n"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
    "  JOIN KORVA_MAT.NOTA_ENTRADA_CUSTO NC ON NC.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
    "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = NC.CODIGO_CONTA_CONTABIL\n"
    " WHERE NI.ID_INVOICE = :ID_INVOICE\n";

}  // namespace

// Prepares the datasets but opens none, since ID_INVOICE has no value before Abre. The event
// handlers call IdInvoice, Ordem and NomeEmpresa when a row is inserted, so the invoice editor may
// assign these callbacks after construction.
TPaginaDespesasInvoice::TPaginaDespesasInvoice() {
    UPD_DespesasPrevisao = std::make_unique<db::TUpdateSQL>("UPD_DespesasPrevisao");
    UPD_DespesasPrevisao->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.INVOICE_DESPESA_PREVISAO (ID_INVOICE_DESPESA_PREVISAO, ID_INVOICE, CODIGO_EMPRESA,\n"
        "  CODIGO_CONTA_CONTABIL, DATA_CRIACAO, USUARIO_CRIACAO, DATA_PREVISAO, VALOR)\n"
        "VALUES (:ID_INVOICE_DESPESA_PREVISAO, :ID_INVOICE, :CODIGO_EMPRESA, :CODIGO_CONTA_CONTABIL, :DATA_CRIACAO,\n"
        "  :USUARIO_CRIACAO, :DATA_PREVISAO, :VALOR)");
    // DATA_CRIACAO and USUARIO_CRIACAO are left out on purpose of the SET list: a change keeps the
    // creation stamp written by the insert. The OLD_ parameter finds the row by the key it was
    // read with.
    UPD_DespesasPrevisao->ModifySQL().SetText(
        "UPDATE KORVA_VEN.INVOICE_DESPESA_PREVISAO SET ID_INVOICE = :ID_INVOICE, CODIGO_EMPRESA = :CODIGO_EMPRESA,\n"
        "  CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, DATA_PREVISAO = :DATA_PREVISAO, VALOR = :VALOR\n"
        " WHERE ID_INVOICE_DESPESA_PREVISAO = :OLD_ID_INVOICE_DESPESA_PREVISAO");
    UPD_DespesasPrevisao->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE_DESPESA_PREVISAO = :OLD_ID_INVOICE_DESPESA_PREVISAO");
    Q_DespesasPrevisao = std::make_unique<db::TQuery>("Q_DespesasPrevisao");
    Q_DespesasPrevisao->SetDatabaseName("Data_Base");
    // the account by an outer join: a forecast whose account was left empty stays in sight
    Q_DespesasPrevisao->SQL().SetText(
        "SELECT /*PRG #7309*/ P.ID_INVOICE_DESPESA_PREVISAO, P.ID_INVOICE, P.CODIGO_EMPRESA, P.CODIGO_CONTA_CONTABIL,\n"
        "       P.DATA_CRIACAO, P.USUARIO_CRIACAO, P.DATA_PREVISAO, P.VALOR,\n"
        "       CASE WHEN C.CODIGO_CONTA_CONTABIL IS NULL THEN NULL\n"
        "            ELSE C.CODIGO_CONTA_CONTABIL || ' - ' || C.DESCRICAO END CONTA_CONTABIL,\n"
        "       C.CONTA, C.DESCRICAO DESCRICAO_CONTA_CONTABIL, E.RAZAO_SOCIAL\n"
        "  FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO P\n"
        "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL\n"
        " WHERE P.ID_INVOICE = :ID_INVOICE\n"
        " ORDER BY P.CODIGO_CONTA_CONTABIL");
    // The SELECT joins other tables, so the writing goes through the three statements of the
    // update object. Columns that come from the joins, such as CONTA_CONTABIL and RAZAO_SOCIAL,
    // are for display and appear in none of them.
    Q_DespesasPrevisao->SetCachedUpdates(true);
    Q_DespesasPrevisao->SetUpdateObject(UPD_DespesasPrevisao.get());
    Q_DespesasPrevisao->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat(",0.00"); };
    // Gives a new forecast its key, company, invoice and creation stamp, so the editor form is
    // left with the account, the expected date and the value. The sequence number is taken at once
    // and is lost if the insert is cancelled, which leaves gaps in the keys.
    Q_DespesasPrevisao->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_INVOICE_DESPESA_PREVISAO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_INVOICE_DESPESA_PREVISAO"));
        d.FieldByName("CODIGO_EMPRESA").SetValue(Ordem("CODIGO_EMPRESA"));
        // A new row has no join result yet, so the company name is filled in by hand for display;
        // it isn't part of the INSERT.
        d.FieldByName("RAZAO_SOCIAL").SetAsString(NomeEmpresa());
        d.FieldByName("ID_INVOICE").SetValue(IdInvoice());
        d.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
        d.FieldByName("DATA_CRIACAO").SetAsDateTime(DataHoraServidor());
    };
    // With cached updates a post or delete stays in the dataset's cache until it is applied, so
    // both events pass the dataset to GravaJa straight away.
    Q_DespesasPrevisao->AfterPost = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    Q_DespesasPrevisao->AfterDelete = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    DS_DespesasPrevisao = std::make_unique<db::TDataSource>(Q_DespesasPrevisao.get());

    Q_NotasDespesa = std::make_unique<db::TQuery>("Q_NotasDespesa");
    Q_NotasDespesa->SetDatabaseName("Data_Base");
    // SqlRealizadas carries no ORDER BY, because the same text is nested as a subquery in the
    // summary below. The order is added here, by account, to match the grid's grouping.
    Q_NotasDespesa->SQL().SetText(std::string(SqlRealizadas) + " ORDER BY NC.CODIGO_CONTA_CONTABIL");
    Q_NotasDespesa->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat(",0.00"); };
    DS_NotasDespesa = std::make_unique<db::TDataSource>(Q_NotasDespesa.get());

    Q_Despesas = std::make_unique<db::TQuery>("Q_Despesas");
    Q_Despesas->SetDatabaseName("Data_Base");
    // Each side puts 0 in the other's column, so one GROUP BY lines them up. Forecasts of 100 and
    // 250 and a cost of 300 on one account give PREVISTO 350, REALIZADO 300, DIFERENCA 50; an
    // account with just a cost of 80 gives 0, 80 and -80. UNION ALL matters: a plain UNION would
    // merge two equal forecasts of 100 into one. The inner join to the account means that
    // forecasts without one take no part in the summary.
    Q_Despesas->SQL().SetText(
        std::string("SELECT CODIGO_CONTA_CONTABIL, CONTA_CONTABIL, SUM(PREVISTO) PREVISTO, SUM(REALIZADO) REALIZADO,\n"
                    "       SUM(PREVISTO) - SUM(REALIZADO) DIFERENCA\n"
                    "  FROM (SELECT R.CODIGO_CONTA_CONTABIL, R.CONTA_CONTABIL, 0 PREVISTO, R.VALOR REALIZADO\n"
                    "          FROM (") +
        SqlRealizadas +
        ") R\n"
        "        UNION ALL\n"
        "        SELECT P.CODIGO_CONTA_CONTABIL, C.CODIGO_CONTA_CONTABIL || ' - ' || C.DESCRICAO, P.VALOR, 0\n"
        "          FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO P\n"
        "          JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL\n"
        "         WHERE P.ID_INVOICE = :ID_INVOICE)\n"
        " GROUP BY CODIGO_CONTA_CONTABIL, CONTA_CONTABIL\n"
        " ORDER BY CODIGO_CONTA_CONTABIL");
    Q_Despesas->AfterOpen = [](db::TDataSet& d) {
        for (const char* f : {"PREVISTO", "REALIZADO", "DIFERENCA"}) d.FieldByName(f).SetDisplayFormat(",0.00");
    };
    DS_Despesas = std::make_unique<db::TDataSource>(Q_Despesas.get());
}

// The grids are created on the editor form, while the data sources are members that die right
// after this body. Detaching them first keeps the grids from pointing at destroyed sources. It
// requires the grids to be still alive here; the null test covers a page whose Monta never ran.
TPaginaDespesasInvoice::~TPaginaDespesasInvoice() {
    for (ui::TcxGridDBTableView* g : {DTVDespesasPrevisao, DTVNotasDespesa, DTVDespesas})
        if (g) g->SetDataSource(nullptr);
}

// Has to run before Abre and before the button handler, which use the controls and editor_ without
// testing them for null.
void TPaginaDespesasInvoice::Monta(ui::TCustomForm& Editor, ui::TWinControl& Pagina) {
    editor_ = &Editor;
    pcDespesas = &ui::CreateControl<ui::TPageControl>(Editor, "pcDespesas", &Pagina);
    tsDespesasPrevistas = &ui::CreateTabSheet(Editor, "tsDespesasPrevistas", *pcDespesas, "Despesas Previstas");
    tsDespesasRealizadas = &ui::CreateTabSheet(Editor, "tsDespesasRealizadas", *pcDespesas, "Despesas Realizadas");
    tsResumoDespesas = &ui::CreateTabSheet(Editor, "tsResumoDespesas", *pcDespesas, "Resumo Despesas");
    // The three buttons share one handler, which tells them apart by comparing Sender with the
    // stored button pointers; a new button needs its own branch there.
    auto botao = [&](const char* nome, const char* caption) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(Editor, nome, tsDespesasPrevistas);
        b.SetCaption(caption);
        b.OnClick = [this](ui::TObject* s) { btnDespesasPrevisaoClick(s); };
        return &b;
    };
    btnInserirDespesasPrevisao = botao("btnInserirDespesasPrevisao", "Inclui Item");
    btnAlteraDespesasPrevisao = botao("btnAlteraDespesasPrevisao", "Altera Item");
    btnExcluirDespesasPrevisao = botao("btnExcluirDespesasPrevisao", "Exclui Item");

    DTVDespesasPrevisao = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVDespesasPrevisao", tsDespesasPrevistas);
    ui::TcxGridDBTableView& p = *DTVDespesasPrevisao;
    p.SetReadOnly(true);
    p.AddColumn("CODIGO_EMPRESA", "Empresa", 60);
    p.AddColumn("DATA_PREVISAO", "Data Prevista", 90);
    p.AddColumn("VALOR", "Valor", 100);
    p.AddColumn("CONTA_CONTABIL", "Conta Contábil", 250);
    // Passes the change button as Sender, so a double click takes the same branch and the same
    // read-only check as the button.
    p.OnDblClick = [this](ui::TObject*) { btnDespesasPrevisaoClick(btnAlteraDespesasPrevisao); };
    p.SetDataSource(DS_DespesasPrevisao.get());

    DTVNotasDespesa = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVNotasDespesa", tsDespesasRealizadas);
    ui::TcxGridDBTableView& n = *DTVNotasDespesa;
    n.SetReadOnly(true);
    n.AddColumn("CODIGO_EMPRESA", "Empresa", 60);
    n.AddColumn("NOTA_ENTRADA", "Nota Entrada", 80);
    n.AddColumn("DATA_ENTRADA", "Data Entrada", 90);
    n.AddColumn("RAZAO_SOCIAL", "Fornecedor", 200);
    ui::TColumn& conta = n.AddColumn("CONTA_CONTABIL", "Conta Contábil", 250);
    // Makes the account the first grouping level; Abre then expands the groups, so the notes are
    // visible at once.
    conta.GroupIndex = 0;
    n.AddColumn("VALOR", "Valor", 100);
    n.SetDataSource(DS_NotasDespesa.get());

    DTVDespesas = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVDespesas", tsResumoDespesas);
    ui::TcxGridDBTableView& r = *DTVDespesas;
    r.SetReadOnly(true);
    r.AddColumn("PREVISTO", "Valor Previsto", 100);
    r.AddColumn("REALIZADO", "Valor Realizado", 100);
    r.AddColumn("DIFERENCA", "Diferença", 100);
    r.AddColumn("CONTA_CONTABIL", "Conta Contábil", 250);
    r.ShowFooter = true;
    r.FooterSummaryItems = {{"PREVISTO", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"REALIZADO", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"DIFERENCA", ui::TcxSummaryKind::skSum, ",0.00"}};
    // Runs for each drawn cell, hence the tests for the column, a missing field and a null value
    // before the comparison. A difference of -80 turns red, 0 keeps the normal colour.
    r.OnDrawCell = [](ui::TObject*, ui::TColumn& c, ui::TCellStyle& estilo) {
        db::TField* f = c.Field();
        if (c.FieldName == "DIFERENCA" && f && !f->IsNull() && f->AsFloat() < 0) estilo.FontColor = ui::clRed;
    };
    r.SetDataSource(DS_Despesas.get());
}

void TPaginaDespesasInvoice::Abre() {
    for (db::TQuery* q : {Q_NotasDespesa.get(), Q_DespesasPrevisao.get(), Q_Despesas.get()}) {
        // The key is read anew from IdInvoice and set while the query is closed, so that the
        // opening that follows uses it.
        q->Close();
        q->ParamByName("ID_INVOICE").SetValue(IdInvoice());
        q->Open();
    }
    DTVNotasDespesa->FullExpand();
    DTVDespesas->FullExpand();
    pcDespesas->SetActivePage(tsDespesasPrevistas);
}

// Creates the editor form, lets it work on the current forecast according to the button, and frees
// it on both the normal and the error path. The form is created outside the try, as there is
// nothing to free if that fails.
void TPaginaDespesasInvoice::btnDespesasPrevisaoClick(ui::TObject* Sender) {
    auto& f = ui::Create<TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao>(
        *editor_, "F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao", *this);
    // always, also after an error: the editor goes, the forecasts and the status are read again
    auto libera = [&] {
        editor_->FreeComponent(f);
        // No parameter is set here: the query runs again with the invoice given by Abre. The
        // second reading brings the joined account text and the sort order up to date.
        Q_DespesasPrevisao->Close();
        Q_DespesasPrevisao->Open();
        AtualizaSituacaoInvoice();
    };
    try {
        const Variant osgt = ParametroExportacao("UTILIZA_INTEGRACAO_OSGT");
        const Variant permite = ParametroExportacao("OSGT_PERMITE_EDITAR_INVOICE");
        // The lock holds when the integration parameter is filled and not 0, unless the permission
        // is exactly 1. Integration 1 with an empty permission locks; 1 with 1, or an empty or 0
        // integration, doesn't. While locked, each of the three buttons just shows the current
        // forecast, and nothing is shown if there is none.
        if (!osgt.IsNullOrEmpty() && osgt.AsFloat() != 0 && (permite.IsNullOrEmpty() || permite.AsFloat() != 1)) {
            f.SomenteLeitura();
            if (!Q_DespesasPrevisao->IsEmpty()) f.AlteraRegistro(*Q_DespesasPrevisao);
        } else if (Sender == btnInserirDespesasPrevisao) {
            f.NovoRegistro(*Q_DespesasPrevisao);
        } else if (Sender == btnAlteraDespesasPrevisao) {
            if (!Q_DespesasPrevisao->IsEmpty()) f.AlteraRegistro(*Q_DespesasPrevisao);
        } else if (Sender == btnExcluirDespesasPrevisao) {
            if (!Q_DespesasPrevisao->IsEmpty()) f.ExcluiRegistro(*Q_DespesasPrevisao, true, 0);
        }
    } catch (...) {
        // Clean-up comes before the rethrow, so the caller still receives the original error; f
        // must not be used after it.
        libera();
        throw;
    }
    libera();
}
