/*
 * Loads, edits and saves the discounts of one sales order, from a grid or from a record form that
 * share one dataset. The constructor prepares the query and its write statements, Monta puts the
 * controls on the host form, and Abre loads an order. Users work with invoice and title numbers;
 * BeforePost turns these into the ids that are stored, and the event after a post or delete sends
 * the change on. Ordem, which the host sets, supplies the order's id and currency, so it must
 * follow the order given to Abre.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoDesconto.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheDesconto.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"

namespace {

using rtl::Variant;

// Shows the message, then raises the silent abort exception: called from BeforePost, it stops the
// post and leaves the row in edit. Code after the call can count on the tested query having a row.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

// One row per discount, with the invoice's and the title's numbers.
constexpr const char* SqlDesconto =
    "SELECT /*PROG# 7313*/ D.ID_ORDEM_VENDA_DESCONTO, D.ID_ORDEM_VENDA, D.ID_INVOICE, D.SEQUENCIAL_TITULO_RECEBER,\n"
    "       D.VALOR, D.DATA_TAXA_CAMBIO, D.VALOR_TAXA_CAMBIO, D.MOTIVO, I.NUMERO_INVOICE, T.NUMERO_TITULO,\n"
    "       D.VALOR * D.VALOR_TAXA_CAMBIO VALOR_MOEDA_NACIONAL\n"
    "  FROM KORVA_VEN.ORDEM_VENDA_DESCONTO D\n"
    "  JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = D.ID_INVOICE\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n"
    " WHERE D.ID_ORDEM_VENDA = :id_ordem_venda\n"
    " ORDER BY D.ID_ORDEM_VENDA_DESCONTO";

// The titles of an invoice: those whose relation names a sales order that a
// container of the invoice carries.
constexpr const char* SqlTitulosDaInvoice =
    "  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORVA_VEN.CONTAINER C ON R.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n";

}  // namespace

TAbaDescontoOrdemVenda::TAbaDescontoOrdemVenda() {
    UPD_Desconto = std::make_unique<db::TUpdateSQL>("UPD_Desconto");
    // NUMERO_INVOICE, NUMERO_TITULO and VALOR_MOEDA_NACIONAL are joined or calculated in the
    // SELECT and have no place here; the two numbers reach the table only as the ids that
    // BeforePost sets. TRUNC drops the time of day from the rate date.
    UPD_Desconto->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_DESCONTO (ID_ORDEM_VENDA_DESCONTO, ID_ORDEM_VENDA, ID_INVOICE,\n"
        "  SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_TAXA_CAMBIO, VALOR_TAXA_CAMBIO, MOTIVO)\n"
        "VALUES (:ID_ORDEM_VENDA_DESCONTO, :ID_ORDEM_VENDA, :ID_INVOICE, :SEQUENCIAL_TITULO_RECEBER, :VALOR,\n"
        "  TRUNC(:DATA_TAXA_CAMBIO), :VALOR_TAXA_CAMBIO, :MOTIVO)");
    // The OLD_ parameter carries the key as it was read, so the row is found even though the key
    // column is itself in the SET list.
    UPD_Desconto->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_DESCONTO SET ID_ORDEM_VENDA_DESCONTO = :ID_ORDEM_VENDA_DESCONTO,\n"
        "  ID_ORDEM_VENDA = :ID_ORDEM_VENDA, ID_INVOICE = :ID_INVOICE, SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER,\n"
        "  VALOR = :VALOR, DATA_TAXA_CAMBIO = TRUNC(:DATA_TAXA_CAMBIO), VALOR_TAXA_CAMBIO = :VALOR_TAXA_CAMBIO,\n"
        "  MOTIVO = :MOTIVO\n"
        " WHERE ID_ORDEM_VENDA_DESCONTO = :OLD_ID_ORDEM_VENDA_DESCONTO");
    UPD_Desconto->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_DESCONTO WHERE ID_ORDEM_VENDA_DESCONTO = :OLD_ID_ORDEM_VENDA_DESCONTO");
    Q_Desconto = std::make_unique<db::TQuery>("Q_Desconto");
    Q_Desconto->SetDatabaseName("data_base");
    Q_Desconto->SQL().SetText(SqlDesconto);
    Q_Desconto->SetCachedUpdates(true);
    Q_Desconto->SetUpdateObject(UPD_Desconto.get());
    Q_Desconto->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName("VALOR").SetDisplayFormat(",0.00");
        d.FieldByName("VALOR_TAXA_CAMBIO").SetDisplayFormat(",0.00000");
        d.FieldByName("VALOR_MOEDA_NACIONAL").SetDisplayFormat(",0.000");
    };
    Q_Desconto->AfterInsert = [this](db::TDataSet& d) { AfterInsert(d); };
    Q_Desconto->BeforePost = [this](db::TDataSet& d) { BeforePost(d); };
    // Under cached updates a post or delete changes only the local copy, so both events need this
    // call or the change would wait in the cache.
    Q_Desconto->AfterPost = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    Q_Desconto->AfterDelete = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    DS_Desconto = std::make_unique<db::TDataSource>(Q_Desconto.get());
}

TAbaDescontoOrdemVenda::~TAbaDescontoOrdemVenda() {
    // The record form refers to this object and its edits use DS_Desconto, so it is freed before
    // those members go. The grid belongs to the host form and stays, so it is only detached. Both
    // steps need the host form to be still alive.
    if (editor_ && F_OrdemVendaExportacaoDetalheDesconto) editor_->FreeComponent(*F_OrdemVendaExportacaoDetalheDesconto);
    if (DTV_Desconto) DTV_Desconto->SetDataSource(nullptr);
}

void TAbaDescontoOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Grupo) {
    // The buttons are made before the popup, whose items keep their pointers. The host form owns
    // the controls, so plain pointers are held here.
    editor_ = &Editor;
    auto botao = [&](const char* nome, const char* caption, void (TAbaDescontoOrdemVenda::*acao)(ui::TObject*)) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(Editor, nome, &Grupo);
        b.SetCaption(caption);
        b.OnClick = [this, acao](ui::TObject* s) { (this->*acao)(s); };
        return &b;
    };
    b_AdicionaDesconto = botao("b_AdicionaDesconto", "Inclui Item", &TAbaDescontoOrdemVenda::b_AdicionaDescontoClick);
    b_ModificaDesconto = botao("b_ModificaDesconto", "Altera Item", &TAbaDescontoOrdemVenda::b_ModificaDescontoClick);
    b_ExcluiDesconto = botao("b_ExcluiDesconto", "Exclui Item", &TAbaDescontoOrdemVenda::b_ExcluiDescontoClick);

    DTV_Desconto = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTV_Desconto", &Grupo);
    ui::TcxGridDBTableView& g = *DTV_Desconto;
    g.NewItemRow.Visible = true;
    g.GoToNextCellOnEnter = true;
    // a value chosen in a cell's search is stored in the row, put in edit when needed
    auto pesquisa = [this](const char* campo, rtl::Variant (TAbaDescontoOrdemVenda::*busca)()) {
        return [this, campo, busca](ui::TObject*) {
            const Variant v = (this->*busca)();
            if (v.IsNullOrEmpty()) return;
            if (!Editando()) Q_Desconto->Edit();
            Q_Desconto->FieldByName(campo).SetValue(v);
        };
    };
    ui::TColumn& invoice = g.AddColumn("NUMERO_INVOICE", "Invoice", 90);
    invoice.Kind = ui::TColumnKind::ckButton;
    // Only the number goes into the row here; ID_INVOICE keeps its former value until BeforePost
    // looks it up.
    invoice.Properties.OnButtonClick = pesquisa("NUMERO_INVOICE", &TAbaDescontoOrdemVenda::PesquisaInvoice);
    ui::TColumn& titulo = g.AddColumn("NUMERO_TITULO", "Título", 90);
    titulo.Kind = ui::TColumnKind::ckButton;
    titulo.Properties.OnButtonClick = pesquisa("NUMERO_TITULO", &TAbaDescontoOrdemVenda::PesquisaTitulo);
    ui::TColumn& valor = g.AddColumn("VALOR", "Valor", 90);
    valor.DisplayFormat = ",0.00;(,0.00)";
    // The SELECT calculates the national value only when the rows are read, so a change of amount
    // or rate has to refresh it in the row.
    valor.Properties.OnEditValueChanged = [this](ui::TObject*) { CalculaValorNacional(); };
    g.AddColumn("DATA_TAXA_CAMBIO", "Data Câmbio", 80);
    ui::TColumn& taxa = g.AddColumn("VALOR_TAXA_CAMBIO", "Valor Câmbio", 90);
    taxa.DisplayFormat = "0.00000";
    taxa.Properties.OnEditValueChanged = [this](ui::TObject*) { CalculaValorNacional(); };
    ui::TColumn& nacional = g.AddColumn("VALOR_MOEDA_NACIONAL", "Valor Nacional", 100);
    nacional.ReadOnly = true;
    nacional.DisplayFormat = ",0.00;(,0.00)";
    g.AddColumn("MOTIVO", "Motivo", 250).Kind = ui::TColumnKind::ckMemo;
    g.ShowFooter = true;
    // The sums use the unrounded row values, so the footer can differ from adding the figures
    // shown: three rows of 1.004 show 1.00 each and total 3.01.
    g.FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"VALOR_MOEDA_NACIONAL", ui::TcxSummaryKind::skSum, ",0.00"}};
    g.SetDataSource(DS_Desconto.get());

    PopupDesconto = &ui::Create<ui::TPopupMenu>(Editor, "PopupDesconto");
    auto item = [&](const char* nome, const char* caption, ui::TShortCut atalho, ui::TSpeedButton* b) {
        // Going through the button makes its enabled state rule the shortcut too. The pointer is
        // copied, since the lambda outlives this call.
        PopupDesconto->AddItem(Editor, nome, caption, atalho).OnClick = [b](ui::TObject*) {
            if (b->Enabled()) b->Click();
        };
    };
    item("AdicionaDesconto", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0), b_AdicionaDesconto);
    item("ModificaDesconto", "Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssAlt), b_ModificaDesconto);
    item("ExcluiDesconto", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl), b_ExcluiDesconto);
    g.SetPopupMenu(PopupDesconto);

    F_OrdemVendaExportacaoDetalheDesconto =
        &ui::Create<TF_OrdemVendaExportacaoDetalheDesconto>(Editor, "F_OrdemVendaExportacaoDetalheDesconto", *this);
}

void TAbaDescontoOrdemVenda::Abre(double IdOrdemVenda) {
    // Opening an open dataset does nothing, so it is closed first for the new order id to take
    // effect.
    Q_Desconto->Close();
    Q_Desconto->ParamByName("id_ordem_venda").SetValue(Variant(IdOrdemVenda));
    Q_Desconto->Open();
}

bool TAbaDescontoOrdemVenda::Editando() const {
    return Q_Desconto->State() == db::dsEdit || Q_Desconto->State() == db::dsInsert;
}

rtl::Variant TAbaDescontoOrdemVenda::PesquisaInvoice() {
    return F_PesquisaGlobal5->Open(
        "SELECT /*PRG# 7313*/ numero_invoice \"Invoice\", numero_reserva \"Reserva\", nome_navio \"Navio\",\n"
        "       numero_bl \"No. BL\"\n"
        "  FROM KORVA_VEN.invoice WHERE id_ordem_venda = :id_ordem_venda",
        {{"id_ordem_venda", Ordem("ID_ORDEM_VENDA")}}, 1, 2, 3, pgStyle::pgWordSearch, "");
}

// Works on the number now in the row, even before it is posted, so the invoice has to be filled
// first: a null number equals nothing in SQL and gives an empty list. The order id is tested as
// well, so the same number under another order does not match.
rtl::Variant TAbaDescontoOrdemVenda::PesquisaTitulo() {
    return F_PesquisaGlobal5->Open(
        std::string("SELECT /*PRG# 7313*/ T.numero_titulo \"Número\", T.data_emissao \"Emissão\",\n"
                    "       T.data_vencimento \"Vencimento\", T.valor \"Valor\"\n") +
            SqlTitulosDaInvoice +
            "  JOIN KORVA_VEN.invoice I ON C.ID_INVOICE = I.ID_INVOICE\n"
            " WHERE I.id_ordem_venda = :id_ordem_venda AND I.numero_invoice = :numero_invoice",
        {{"id_ordem_venda", Ordem("ID_ORDEM_VENDA")},
         {"numero_invoice", Q_Desconto->FieldByName("NUMERO_INVOICE").AsVariant()}},
        1, 2, 3, pgStyle::pgWordSearch, "");
}

void TAbaDescontoOrdemVenda::CalculaValorNacional() {
    // Grid and form both call this, possibly with no edit under way, when assigning to a field
    // would raise an error. An empty amount or rate counts as 0: 1000.00 at 5.25000 gives 5250,
    // and without a rate 0.
    if (!Editando()) return;
    db::TField& valor = Q_Desconto->FieldByName("VALOR");
    db::TField& taxa = Q_Desconto->FieldByName("VALOR_TAXA_CAMBIO");
    Q_Desconto->FieldByName("VALOR_MOEDA_NACIONAL")
        .SetAsFloat((valor.IsNull() ? 0.0 : valor.AsFloat()) * (taxa.IsNull() ? 0.0 : taxa.AsFloat()));
}

void TAbaDescontoOrdemVenda::AfterInsert(db::TDataSet& d) {
    // The key is drawn from the sequence as soon as the row is begun, so a cancelled insert leaves
    // a gap in the numbering.
    d.FieldByName("ID_ORDEM_VENDA_DESCONTO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_DESCONTO"));
    d.FieldByName("ID_ORDEM_VENDA").SetValue(Ordem("ID_ORDEM_VENDA"));
    d.FieldByName("VALOR").SetAsFloat(0);
    // Proposes today's rate of the order's currency. Rate and date come from one statement and the
    // database clock, so they belong to the same day whatever the workstation's date. When no rate
    // is found nvl gives 0, and the national value stays 0 until one is entered.
    db::TQuery q("Q_TaxaDia");
    q.SetDatabaseName("data_base");
    q.SQL().SetText(
        "select /*PRG# 7313*/ nvl(KORVA_FIN.valor_indice(:codigo_indice, trunc(sysdate)),0) valor_taxa,\n"
        "       trunc(sysdate) data_atual from dual");
    q.ParamByName("codigo_indice").SetValue(Ordem("CODIGO_MOEDA"));
    q.Open();
    d.FieldByName("VALOR_TAXA_CAMBIO").SetValue(q.FieldByName("valor_taxa").AsVariant());
    d.FieldByName("DATA_TAXA_CAMBIO").SetValue(q.FieldByName("data_atual").AsVariant());
}

void TAbaDescontoOrdemVenda::BeforePost(db::TDataSet& d) {
    // Grid and form both post through here, and both let the numbers be typed freely. The invoice
    // is resolved first because the title is looked up under its id. A blank number matches
    // nothing, so it is refused like a wrong one.
    db::TQuery inv("Q_InvoiceDesconto");
    inv.SetDatabaseName("data_base");
    inv.SQL().SetText(
        "SELECT ID_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_ORDEM_VENDA = :id_ordem_venda\n"
        "   AND NUMERO_INVOICE = :numero_invoice");
    inv.ParamByName("id_ordem_venda").SetValue(Ordem("ID_ORDEM_VENDA"));
    inv.ParamByName("numero_invoice").SetValue(d.FieldByName("NUMERO_INVOICE").AsVariant());
    inv.Open();
    if (inv.IsEmpty()) Recusa("Invoice inexistente ou não pertence a esta ordem de venda !");
    d.FieldByName("ID_INVOICE").SetValue(inv.FieldByName("ID_INVOICE").AsVariant());
    db::TQuery tit("Q_TituloDesconto");
    tit.SetDatabaseName("data_base");
    // The joins can return a title once per matching container; the ordering makes the lowest key
    // win each time, also should two titles share a number.
    tit.SQL().SetText(std::string("SELECT T.SEQUENCIAL_TITULO_RECEBER\n") + SqlTitulosDaInvoice +
                      " WHERE C.ID_INVOICE = :id_invoice AND T.NUMERO_TITULO = :numero_titulo\n"
                      " ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    tit.ParamByName("id_invoice").SetValue(inv.FieldByName("ID_INVOICE").AsVariant());
    tit.ParamByName("numero_titulo").SetValue(d.FieldByName("NUMERO_TITULO").AsVariant());
    tit.Open();
    if (tit.IsEmpty()) Recusa("Título inexistente ou não pertence a invoice informada !");
    d.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetValue(tit.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsVariant());
}

// Needs no test for an empty query, as it adds a row, whose defaults AfterInsert fills in. All
// three commands rely on Monta having created the form.
void TAbaDescontoOrdemVenda::b_AdicionaDescontoClick(ui::TObject*) {
    F_OrdemVendaExportacaoDetalheDesconto->NovoRegistro(*Q_Desconto);
}

void TAbaDescontoOrdemVenda::b_ModificaDescontoClick(ui::TObject*) {
    if (Q_Desconto->IsEmpty()) return;
    F_OrdemVendaExportacaoDetalheDesconto->AlteraRegistro(*Q_Desconto);
}

void TAbaDescontoOrdemVenda::b_ExcluiDescontoClick(ui::TObject*) {
    if (Q_Desconto->IsEmpty()) return;
    F_OrdemVendaExportacaoDetalheDesconto->ExcluiRegistro(*Q_Desconto, true, 0);
}
