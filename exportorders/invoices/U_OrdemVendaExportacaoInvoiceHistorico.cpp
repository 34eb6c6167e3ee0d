/*
 * Keeps three lists of an invoice: its dispatches to the bank, its dated status history and the
 * sales orders generated from its containers. The constructor prepares the queries; Monta and
 * MontaPedidosGerados build the grids, and the Abre methods then load each list for the key that
 * IdInvoice returns. Dispatches are typed into their grid and handed to GravaJa at each post or
 * delete, while history entries are changed through an editor form. GravaSituacaoInvoice derives
 * the invoice's status from the latest stored history entry, so entries have to be in the database
 * before it runs.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceHistorico.h"

#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

}  // namespace

// Prepares the datasets without opening them. IdInvoice is called at insert time, not here, so the
// callback may be assigned after construction.
TPaginaHistoricoInvoice::TPaginaHistoricoInvoice() {
    UPD_InvoiceEnvioBanco = std::make_unique<db::TUpdateSQL>("UPD_InvoiceEnvioBanco");
    UPD_InvoiceEnvioBanco->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.INVOICE_ENVIO_BANCO (ID_INVOICE_ENVIO_BANCO, ID_INVOICE, NUMERO_COURRIER, DETALHES)\n"
        "VALUES (:ID_INVOICE_ENVIO_BANCO, :ID_INVOICE, :NUMERO_COURRIER, :DETALHES)");
    // The invoice isn't in the SET list, so a change to a dispatch can't move it to another
    // invoice.
    UPD_InvoiceEnvioBanco->ModifySQL().SetText(
        "UPDATE KORVA_VEN.INVOICE_ENVIO_BANCO SET NUMERO_COURRIER = :NUMERO_COURRIER, DETALHES = :DETALHES\n"
        " WHERE ID_INVOICE_ENVIO_BANCO = :OLD_ID_INVOICE_ENVIO_BANCO");
    UPD_InvoiceEnvioBanco->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.INVOICE_ENVIO_BANCO WHERE ID_INVOICE_ENVIO_BANCO = :OLD_ID_INVOICE_ENVIO_BANCO");
    Q_InvoiceEnvioBanco = std::make_unique<db::TQuery>("Q_InvoiceEnvioBanco");
    Q_InvoiceEnvioBanco->SetDatabaseName("Data_Base");
    Q_InvoiceEnvioBanco->SQL().SetText(
        "SELECT /*PROG# 7309*/ ID_INVOICE_ENVIO_BANCO, ID_INVOICE, NUMERO_COURRIER, DETALHES\n"
        "  FROM KORVA_VEN.INVOICE_ENVIO_BANCO WHERE ID_INVOICE = :ID_INVOICE ORDER BY ID_INVOICE_ENVIO_BANCO");
    Q_InvoiceEnvioBanco->SetCachedUpdates(true);
    Q_InvoiceEnvioBanco->SetUpdateObject(UPD_InvoiceEnvioBanco.get());
    // Key and invoice are set as soon as the row appears, leaving the courier number and the
    // details to be typed. The invoice must have its key by then, which is why b_adicionaClick
    // calls GravaInvoice first.
    Q_InvoiceEnvioBanco->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_INVOICE_ENVIO_BANCO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_INVOICE_ENVIO_BANCO"));
        d.FieldByName("ID_INVOICE").SetValue(IdInvoice());
    };
    // Cached updates would hold the typed row back; passing the dataset to GravaJa after each post
    // and delete avoids a separate save step on this page.
    Q_InvoiceEnvioBanco->AfterPost = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    Q_InvoiceEnvioBanco->AfterDelete = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    DS_InvoiceEnvioBanco = std::make_unique<db::TDataSource>(Q_InvoiceEnvioBanco.get());

    UPD_OrdemVendaHistorico = std::make_unique<db::TUpdateSQL>("UPD_OrdemVendaHistorico");
    UPD_OrdemVendaHistorico->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_HISTORICO (ID_ORDEM_VENDA_HISTORICO, ID_INVOICE, DESCRICAO, DATA, DATA_CRIACAO,\n"
        "  USUARIO_CRIACAO, DATA_ALTERACAO, USUARIO_ALTERACAO, ID_SITUACAO_INVOICE)\n"
        "VALUES (:ID_ORDEM_VENDA_HISTORICO, :ID_INVOICE, :DESCRICAO, :DATA, :DATA_CRIACAO, :USUARIO_CRIACAO,\n"
        "  :DATA_ALTERACAO, :USUARIO_ALTERACAO, :ID_SITUACAO_INVOICE)");
    // Writes back all the stored columns, including the creation stamp and the key, so the SELECT
    // below has to keep supplying each of them. The creation stamp stays as it was because
    // AfterEdit touches just the change stamp.
    UPD_OrdemVendaHistorico->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_HISTORICO SET ID_ORDEM_VENDA_HISTORICO = :ID_ORDEM_VENDA_HISTORICO,\n"
        "  ID_INVOICE = :ID_INVOICE, DESCRICAO = :DESCRICAO, DATA = :DATA, DATA_CRIACAO = :DATA_CRIACAO,\n"
        "  USUARIO_CRIACAO = :USUARIO_CRIACAO, DATA_ALTERACAO = :DATA_ALTERACAO, USUARIO_ALTERACAO = :USUARIO_ALTERACAO,\n"
        "  ID_SITUACAO_INVOICE = :ID_SITUACAO_INVOICE\n"
        " WHERE ID_ORDEM_VENDA_HISTORICO = :OLD_ID_ORDEM_VENDA_HISTORICO");
    UPD_OrdemVendaHistorico->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_HISTORICO WHERE ID_ORDEM_VENDA_HISTORICO = :OLD_ID_ORDEM_VENDA_HISTORICO");
    Q_OrdemVendaHistorico = std::make_unique<db::TQuery>("Q_OrdemVendaHistorico");
    Q_OrdemVendaHistorico->SetDatabaseName("Data_Base");
    // The outer join keeps entries that have no status. Entries of the same day are listed in the
    // order of their keys, the same tie-break that GravaSituacaoInvoice uses.
    Q_OrdemVendaHistorico->SQL().SetText(
        "SELECT /*PRG #7309*/ H.ID_ORDEM_VENDA_HISTORICO, H.ID_INVOICE, H.DESCRICAO, H.DATA, H.DATA_CRIACAO,\n"
        "       H.USUARIO_CRIACAO, H.DATA_ALTERACAO, H.USUARIO_ALTERACAO, H.ID_SITUACAO_INVOICE,\n"
        "       S.DESCRICAO DESCRICAO_SITUACAO\n"
        "  FROM KORVA_VEN.ORDEM_VENDA_HISTORICO H\n"
        "  LEFT JOIN KORVA_VEN.SITUACAO_INVOICE S ON S.ID_SITUACAO_INVOICE = H.ID_SITUACAO_INVOICE\n"
        " WHERE H.ID_INVOICE = :ID_INVOICE\n"
        " ORDER BY H.DATA, H.ID_ORDEM_VENDA_HISTORICO");
    // Unlike the dispatches, this dataset gets no AfterPost or AfterDelete here: a post alone
    // leaves the entry in the cache, and the code that edits it has to apply the updates.
    Q_OrdemVendaHistorico->SetCachedUpdates(true);
    Q_OrdemVendaHistorico->SetUpdateObject(UPD_OrdemVendaHistorico.get());
    // The change stamp is left empty on a new entry, which sets it apart from one that was edited
    // later.
    Q_OrdemVendaHistorico->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_HISTORICO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_HISTORICO"));
        d.FieldByName("ID_INVOICE").SetValue(IdInvoice());
        d.FieldByName("DATA_CRIACAO").SetAsDateTime(DataHoraServidor());
        d.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
    };
    // Fires when the row enters edit mode, before any field is changed, so the stamp records the
    // start of the edit. Cancelling the edit discards it with the other values.
    Q_OrdemVendaHistorico->AfterEdit = [](db::TDataSet& d) {
        d.FieldByName("DATA_ALTERACAO").SetAsDateTime(DataHoraServidor());
        d.FieldByName("USUARIO_ALTERACAO").SetAsString(UsuarioBanco());
    };
    DS_OrdemVendaHistorico = std::make_unique<db::TDataSource>(Q_OrdemVendaHistorico.get());

    // the sales orders of the invoice's container products and of its containers, with their output invoices
    const char* const colunas =
        "       NS.NOTA_SAIDA, P.DATA_PEDIDO DATA_EMISSAO, P.SEQUENCIAL_ROMANEIO, P.SEQUENCIAL_PEDIDO,\n"
        "       P.CODIGO_CLIENTE, CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, P.CODIGO_REPRESENTANTE,\n"
        "       R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.QUANTIDADE,\n"
        "       I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE_PESO, PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO,\n";
    // Both text pieces rely on the aliases P and I, which each half of the query below must
    // define. The outer joins keep an order that has no output invoice, client or representative.
    // An order with two output invoices gives each of its items twice, once per invoice.
    const char* const juncoes =
        "  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n";
    Q_PedidosGerados = std::make_unique<db::TQuery>("Q_PedidosGerados");
    Q_PedidosGerados->SetDatabaseName("Data_Base");
    // The first half finds the order items placed in containers as products, the second every item
    // of an order tied to the container itself. UNION pairs columns by position, so a column added
    // to one half must be added at the same place in the other. An item reached both ways appears
    // once if all its columns agree, including company and unit. In the second half MAX reduces
    // several container rows of one item to a single unit, since a subquery in the select list may
    // return just one row; it is null when the item is in no container product.
    Q_PedidosGerados->SQL().SetText(
        std::string("SELECT /*PRG #7309*/ DISTINCT * FROM (\n"
                    "SELECT C.ID_CONTAINER, C.NUMERO_CONTAINER, CP.CODIGO_EMPRESA,\n") +
        colunas +
        "       CP.TIPO_UNIDADE TIPO_UNIDADE_MEDIDA\n"
        "  FROM KORVA_VEN.CONTAINER C\n"
        "  JOIN KORVA_VEN.CONTAINER_PRODUTO CP ON CP.ID_CONTAINER = C.ID_CONTAINER\n"
        "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = CP.SEQUENCIAL_PEDIDO\n"
        "  JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "   AND I.SEQUENCIAL_ITEM_PEDIDO = CP.SEQUENCIAL_ITEM_PEDIDO\n" +
        juncoes +
        " WHERE C.ID_INVOICE = :ID_INVOICE\n"
        "UNION\n"
        "SELECT C.ID_CONTAINER, C.NUMERO_CONTAINER, P.CODIGO_EMPRESA,\n" +
        colunas +
        "       (SELECT MAX(X.TIPO_UNIDADE) FROM KORVA_VEN.CONTAINER_PRODUTO X\n"
        "         WHERE X.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) TIPO_UNIDADE_MEDIDA\n"
        "  FROM KORVA_VEN.CONTAINER C\n"
        "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
        "  JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n" +
        juncoes +
        " WHERE C.ID_INVOICE = :ID_INVOICE) G\n"
        " ORDER BY DATA_EMISSAO, SEQUENCIAL_PEDIDO, SEQUENCIAL_ITEM_PEDIDO");
    DS_PedidosGerados = std::make_unique<db::TDataSource>(Q_PedidosGerados.get());
}

// Detaches the grids, which live on the editor form, before the data sources held as members are
// destroyed. The grids must still exist at this point. Two separate methods create them, so any of
// the pointers may still be null.
TPaginaHistoricoInvoice::~TPaginaHistoricoInvoice() {
    // The list needs elements of one type, hence the cast of the banded grid to the plain table
    // view.
    for (ui::TcxGridDBTableView* g : {cxGrid1DBTableView1, DBTVHistoricoInvoice,
                                      static_cast<ui::TcxGridDBTableView*>(DBTVPedidosGerados)})
        if (g) g->SetDataSource(nullptr);
}

// Builds a display grid; its query has no update object. It is separate from Monta, and
// AbrePedidosGerados can load the data independently of the other lists.
void TPaginaHistoricoInvoice::MontaPedidosGerados(ui::TCustomForm& Editor, ui::TWinControl& PedidosGerados) {
    DBTVPedidosGerados = &ui::CreateControl<ui::TcxGridDBBandedTableView>(Editor, "DBTVPedidosGerados", &PedidosGerados);
    ui::TcxGridDBBandedTableView& g = *DBTVPedidosGerados;
    g.SetReadOnly(true);
    // The columns refer to the bands by their order here: 0 for the order and product, 1 for what
    // was shipped, 2 for client and agent. The heading of band 1 tells its "Qtd" from the ordered
    // "Qtd" in band 0, so inserting a band means renumbering the column table.
    g.AddBand("");
    g.AddBand("Expedido");
    g.AddBand("");
    struct Col {
        const char *campo, *titulo;
        int banda;
    };
    for (const Col& c : {Col{"NOTA_SAIDA", "NF", 0}, Col{"DATA_EMISSAO", "Data Emissão Ped", 0},
                         Col{"CODIGO_EMPRESA", "Empresa", 0}, Col{"CODIGO_PRODUTO", "Produto", 0},
                         Col{"DESCRICAO_PRODUTO", "Descrição Produto", 0}, Col{"TIPO_UNIDADE_MEDIDA", "Und", 0},
                         Col{"QUANTIDADE", "Qtd", 0}, Col{"QUANTIDADE_EXPEDIDO", "Qtd", 1}, Col{"QUANTIDADE_PESO", "Peso", 1},
                         Col{"CODIGO_CLIENTE", "Cliente", 2}, Col{"RAZAO_SOCIAL_CLIENTE", "Razão Social Cliente", 2},
                         Col{"CODIGO_REPRESENTANTE", "Agente", 2},
                         Col{"RAZAO_SOCIAL_REPRESENTANTE", "Razão Social Agente", 2}})
        g.AddColumn(c.campo, c.titulo, 80).BandIndex = c.banda;
    // Keys are kept as hidden columns, with the field name as caption, so they are present in the
    // grid without taking space.
    for (const char* oculta : {"ID_CONTAINER", "NUMERO_CONTAINER", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_PEDIDO",
                               "SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PRODUTO"})
        g.AddColumn(oculta, oculta, 60).Visible = false;
    g.SetDataSource(DS_PedidosGerados.get());
}

// Loads on first use: while the query is open, further calls return at once and keep the rows. To
// show another invoice, or to read fresh orders, FechaPedidosGerados has to be called first.
void TPaginaHistoricoInvoice::AbrePedidosGerados() {
    if (Q_PedidosGerados->Active()) return;
    Q_PedidosGerados->ParamByName("ID_INVOICE").SetValue(IdInvoice());
    Q_PedidosGerados->Open();
}

void TPaginaHistoricoInvoice::FechaPedidosGerados() { Q_PedidosGerados->Close(); }

// Builds the dispatch list on one parent and the history on the other. It must run before the
// click handlers, which use editor_ and the grids without a null test. DS_Invoice belongs to the
// caller and is referenced by the two date texts, so it has to stay alive as long as they do.
void TPaginaHistoricoInvoice::Monta(ui::TCustomForm& Editor, ui::TWinControl& Envio, ui::TWinControl& Historico,
                                    db::TDataSource& DS_Invoice) {
    editor_ = &Editor;
    auto botao = [&](ui::TWinControl* pai, const char* nome, const char* caption, std::function<void(ui::TObject*)> acao) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(Editor, nome, pai);
        b.SetCaption(caption);
        b.OnClick = std::move(acao);
        return &b;
    };
    b_adiciona = botao(&Envio, "b_adiciona", "Inclui Item", [this](ui::TObject* s) { b_adicionaClick(s); });
    b_exclui = botao(&Envio, "b_exclui", "Exclui Item", [this](ui::TObject* s) { b_excluiClick(s); });
    // This grid isn't set read-only, unlike the other two: the row inserted by b_adicionaClick is
    // filled in right here.
    cxGrid1DBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "cxGrid1DBTableView1", &Envio);
    cxGrid1DBTableView1->AddColumn("NUMERO_COURRIER", "No. Courrier", 150);
    cxGrid1DBTableView1->AddColumn("DETALHES", "Detalhes", 350);
    cxGrid1DBTableView1->SetDataSource(DS_InvoiceEnvioBanco.get());

    auto data = [&](const char* nome, const char* caption, const char* campo) {
        ui::CreateControl<ui::TLabel>(Editor, std::string("lbl_") + nome, &Historico).SetCaption(caption);
        auto& t = ui::CreateControl<ui::TDBText>(Editor, nome, &Historico);
        t.SetDataSource(&DS_Invoice);
        t.SetDataField(campo);
    };
    data("txtDataAprovacao", "Data Aprovação", "DATA_APROVACAO_DOCUMENTO");
    data("txtDataAssinatura", "Data Assinatura", "DATA_ASSINATURA_DOCUMENTO");
    // One handler serves the three buttons and recognises them by pointer, as on the expenses
    // page.
    auto historico = [this](ui::TObject* s) { b_HistoricoClick(s); };
    b_Add_Documento = botao(&Historico, "b_Add_Documento", "Inclui Item", historico);
    b_mod_Documento = botao(&Historico, "b_mod_Documento", "Altera Item", historico);
    b_exl_Documento = botao(&Historico, "b_exl_Documento", "Exclui Item", historico);
    DBTVHistoricoInvoice = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DBTVHistoricoInvoice", &Historico);
    ui::TcxGridDBTableView& g = *DBTVHistoricoInvoice;
    g.SetReadOnly(true);
    g.AddColumn("DATA", "Data", 80);
    g.AddColumn("DESCRICAO_SITUACAO", "Situação", 150);
    g.AddColumn("DESCRICAO", "Descrição", 300);
    g.AddColumn("DATA_CRIACAO", "Data Criação", 110);
    g.AddColumn("USUARIO_CRIACAO", "Usuário Criação", 100);
    g.AddColumn("DATA_ALTERACAO", "Data Alteração", 110);
    g.AddColumn("USUARIO_ALTERACAO", "Usuário Alteração", 100);
    // Reads b_mod_Documento at the moment of the click and runs its branch, including the
    // read-only check.
    g.OnDblClick = [this](ui::TObject*) { b_HistoricoClick(b_mod_Documento); };
    g.SetDataSource(DS_OrdemVendaHistorico.get());
    PopHistorico = &ui::Create<ui::TPopupMenu>(Editor, "PopHistorico");
    auto item = [&](const char* nome, const char* caption, ui::TShortCut atalho, std::function<void(ui::TObject*)> acao) {
        PopHistorico->AddItem(Editor, nome, caption, atalho).OnClick = std::move(acao);
    };
    // the menu does what its button does, and nothing while the button is disabled
    auto como = [this](ui::TSpeedButton* b) {
        // Copies the button pointer when the menu item is made, so the buttons have to be created
        // before the menu; otherwise a null pointer would be kept. The enabled state, by contrast,
        // is read at each click.
        return [this, b](ui::TObject*) {
            if (b->Enabled()) b_HistoricoClick(b);
        };
    };
    // Ins adds an entry and Esc leaves the editor. Ctrl+S stands for deleting here, not for
    // saving, which matters when shortcuts are added to the form.
    item("NovoHistorico", "&Novo", ui::ShortCut(ui::VK_INSERT, 0), como(b_Add_Documento));
    item("AlterarHistorico", "&Alterar", ui::scNone, como(b_mod_Documento));
    item("ExcluirHistorico", "&Excluir", ui::ShortCut('S', ui::ssCtrl), como(b_exl_Documento));
    item("SairHistorico", "&Sair", ui::ShortCut(ui::VK_ESCAPE, 0), [this](ui::TObject*) { FechaEditor(); });
    g.SetPopupMenu(PopHistorico);
}

// Closes first, so that a call for another invoice really runs the query again with the new key.
void TPaginaHistoricoInvoice::AbreEnvioBanco() {
    Q_InvoiceEnvioBanco->Close();
    Q_InvoiceEnvioBanco->ParamByName("ID_INVOICE").SetValue(IdInvoice());
    Q_InvoiceEnvioBanco->Open();
}

// Same sequence as for the dispatches. Closing drops history changes still in the cache, so they
// must be applied beforehand.
void TPaginaHistoricoInvoice::AbreHistorico() {
    Q_OrdemVendaHistorico->Close();
    Q_OrdemVendaHistorico->ParamByName("ID_INVOICE").SetValue(IdInvoice());
    Q_OrdemVendaHistorico->Open();
}

void TPaginaHistoricoInvoice::b_adicionaClick(ui::TObject*) {
    // Comes before the insert, because AfterInsert takes the invoice's key for the new row. If it
    // throws, no dispatch row is started.
    GravaInvoice();
    // Focusing a hidden or disabled control raises an error in this kind of UI library, hence the
    // test. The insert goes ahead either way.
    if (cxGrid1DBTableView1->CanFocus()) cxGrid1DBTableView1->SetFocus();
    cxGrid1DBTableView1->SetSelectedIndex(0);
    Q_InvoiceEnvioBanco->Insert();
}

// Asks before deleting, as AfterDelete passes the deletion on to GravaJa immediately and the page
// offers no undo.
void TPaginaHistoricoInvoice::b_excluiClick(ui::TObject*) {
    if (Q_InvoiceEnvioBanco->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        Q_InvoiceEnvioBanco->Delete();
}

// Copies the status of the latest history entry to the invoice. It runs as its own statement on
// the database and therefore doesn't see entries that are still in the dataset's cache.
void TPaginaHistoricoInvoice::GravaSituacaoInvoice() {
    db::TQuery q("Q_SituacaoInvoice");
    q.SetDatabaseName("Data_Base");
    // An entry wins when no other has a later date, or the same date and a higher key. With entry
    // 5 on day 10 and entries 6 and 7 on day 12, entry 7 wins. The tie-break leaves a single row,
    // as the assignment requires. An empty date counts as 1900 and loses to any later one. The
    // last EXISTS leaves an invoice without history untouched; without it the subquery would find
    // nothing and set the status to null. A winning entry without a status does set null.
    q.SQL().SetText(
        "UPDATE KORVA_VEN.INVOICE SET ID_SITUACAO_INVOICE =\n"
        "  (SELECT H.ID_SITUACAO_INVOICE FROM KORVA_VEN.ORDEM_VENDA_HISTORICO H\n"
        "    WHERE H.ID_INVOICE = :ID_INVOICE\n"
        "      AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA_HISTORICO X\n"
        "                       WHERE X.ID_INVOICE = H.ID_INVOICE\n"
        "                         AND (NVL(X.DATA, TO_DATE('01/01/1900', 'DD/MM/YYYY')) >\n"
        "                                NVL(H.DATA, TO_DATE('01/01/1900', 'DD/MM/YYYY'))\n"
        "                              OR (NVL(X.DATA, TO_DATE('01/01/1900', 'DD/MM/YYYY')) =\n"
        "                                    NVL(H.DATA, TO_DATE('01/01/1900', 'DD/MM/YYYY'))\n"
        "                                  AND X.ID_ORDEM_VENDA_HISTORICO > H.ID_ORDEM_VENDA_HISTORICO))))\n"
        " WHERE ID_INVOICE = :ID_INVOICE\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA_HISTORICO H WHERE H.ID_INVOICE = :ID_INVOICE)");
    q.ParamByName("ID_INVOICE").SetValue(IdInvoice());
    q.ExecSQL();
}

// Opens the history editor form for the button in Sender and frees it afterwards, also on error.
// Callers other than the buttons pass one of the three button pointers; with any other Sender the
// form is created and freed without doing anything.
void TPaginaHistoricoInvoice::b_HistoricoClick(ui::TObject* Sender) {
    auto& f = ui::Create<TF_OrdemVendaExportacaoDetalheInvoiceHistorico>(
        *editor_, "F_OrdemVendaExportacaoDetalheInvoiceHistorico", *this);
    // always, also after an error: the editor goes and the invoice's status is read again
    auto libera = [&] {
        editor_->FreeComponent(f);
        AtualizaSituacaoInvoice();
    };
    try {
        if (Sender == b_Add_Documento) {
            f.NovoRegistro(*Q_OrdemVendaHistorico);
        } else if (Sender == b_mod_Documento) {
            const Variant osgt = ParametroExportacao("UTILIZA_INTEGRACAO_OSGT");
            const Variant permite = ParametroExportacao("OSGT_PERMITE_EDITAR_INVOICE");
            // Locked when the integration parameter is filled and not 0 and the permission isn't
            // 1: 1 with an empty permission locks, 1 with 1 doesn't. SomenteLeitura comes before
            // AlteraRegistro so that the form is already restricted when it gets the entry. These
            // parameters are consulted for the change button alone.
            if (!osgt.IsNullOrEmpty() && osgt.AsFloat() != 0 && (permite.IsNullOrEmpty() || permite.AsFloat() != 1))
                f.SomenteLeitura();
            // Changing and deleting need a current entry, so on an empty list both do nothing
            // beyond the clean-up.
            if (!Q_OrdemVendaHistorico->IsEmpty()) f.AlteraRegistro(*Q_OrdemVendaHistorico);
        } else if (Sender == b_exl_Documento) {
            if (!Q_OrdemVendaHistorico->IsEmpty()) f.ExcluiRegistro(*Q_OrdemVendaHistorico, true, 0);
        }
    } catch (...) {
        // Frees the form and refreshes the status before the error travels on to the caller; f is
        // no longer valid after this.
        libera();
        throw;
    }
    libera();
}
