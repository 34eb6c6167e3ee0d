/*
 * Edits one counter-mark of an export order: its name and the order items it takes, with a
 * quantity for each. On showing, the stored items of the mark are merged with the order's other
 * items into one cached list, where a tick decides what belongs to the mark. Posting the mark
 * record runs the checks through its BeforePost event, and a refusal aborts that post. The cached
 * items are written later, by the OnCommit handler. The tab supplies the mark query, the order and
 * the order's items, so it must outlive this form.
 */
#include "exportorders/products/U_OrdemVendaExportacaoDetalheContraMarca.h"

#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/products/U_OrdemVendaExportacaoContraMarca.h"
#include "platform/rtl/SysUtils.h"
#include "platform//rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Abort raises an exception that carries no further message, so the caller's work stops here.
// Called from VerificaItens, it keeps the mark from being posted.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

double Numero(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }
double Numero(const Variant& v) { return v.IsNullOrEmpty() ? 0 : v.AsFloat(); }

// Quantity of a product code given to the order's marks, leaving out the
// marks or items the condition excludes.
double QuantidadeEmContraMarcas(double IdOrdemVenda, const std::string& Produto, const std::string& Exclusao,
                                const Variant& Chave) {
    // Exclusao is a column name placed in the SQL text, so it must come from code and not from
    // user input. CarregaItensContraMarca passes the mark key to leave out a whole mark, while
    // VerificaItens passes the item key to leave out a single row.
    db::TQuery q("Q_QuantidadeContraMarca");
    q.SetDatabaseName("data_base");
    q.SQL().SetText(
        "SELECT SUM(CMI.QUANTIDADE) QUANTIDADE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA CM ON CM.ID_ORDEM_VENDA_CONTRA_MARCA = CMI.ID_ORDEM_VENDA_CONTRA_MARCA\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA_ITEM I ON I.ID_ORDEM_VENDA_ITEM = CMI.ID_ORDEM_VENDA_ITEM\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE CM.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
        "   AND " + Exclusao + " <> NVL(:CHAVE, -1)");
    q.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    q.ParamByName("CODIGO_PRODUTO").SetValue(Variant(Produto));
    // A null key is turned into -1 by the query, because a comparison with null would reject every
    // row and make the sum look empty.
    q.ParamByName("CHAVE").SetValue(Chave.IsNullOrEmpty() ? Variant::Null() : Chave);
    q.Open();
    // SUM over no rows gives null, which Numero turns into 0: a product not yet given to a mark
    // has nothing taken.
    return Numero(q.FieldByName("QUANTIDADE"));
}

}  // namespace

TF_OrdemVendaExportacaoDetalheContraMarca::TF_OrdemVendaExportacaoDetalheContraMarca(TAbaContraMarcaOrdemVenda& aba)
    : Aba(aba) {
    SetCaption("Detalhes Contra Marca");
    UPD_ContraMarcaItem = std::make_unique<db::TUpdateSQL>("UPD_ContraMarcaItem");
    // Only these four columns are stored. The product, unit, volume, weight and tick columns of
    // the list come from joins or calculations and are there for display and selection.
    UPD_ContraMarcaItem->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM (ID_OV_CONTRA_MARCA_ITEM, ID_ORDEM_VENDA_CONTRA_MARCA,\n"
        "  ID_ORDEM_VENDA_ITEM, QUANTIDADE)\n"
        "VALUES (:ID_OV_CONTRA_MARCA_ITEM, :ID_ORDEM_VENDA_CONTRA_MARCA, :ID_ORDEM_VENDA_ITEM, :QUANTIDADE)");
    UPD_ContraMarcaItem->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM SET ID_OV_CONTRA_MARCA_ITEM = :ID_OV_CONTRA_MARCA_ITEM,\n"
        "  ID_ORDEM_VENDA_CONTRA_MARCA = :ID_ORDEM_VENDA_CONTRA_MARCA, ID_ORDEM_VENDA_ITEM = :ID_ORDEM_VENDA_ITEM,\n"
        "  QUANTIDADE = :QUANTIDADE\n"
        " WHERE ID_OV_CONTRA_MARCA_ITEM = :OLD_ID_OV_CONTRA_MARCA_ITEM");
    UPD_ContraMarcaItem->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM WHERE ID_OV_CONTRA_MARCA_ITEM = :OLD_ID_OV_CONTRA_MARCA_ITEM");
    Q_ContraMarcaItem = std::make_unique<db::TQuery>("Q_ContraMarcaItem");
    Q_ContraMarcaItem->SetDatabaseName("data_base");
    // NULLIF keeps a product with a net weight of 0 from causing a division error; the result is
    // null instead. For a unit item the weight is worked out the other way: 20 units of 25 net
    // give 500.
    Q_ContraMarcaItem->SQL().SetText(
        "SELECT CMI.ID_OV_CONTRA_MARCA_ITEM, CMI.ID_ORDEM_VENDA_CONTRA_MARCA, CMI.ID_ORDEM_VENDA_ITEM, CMI.QUANTIDADE,\n"
        "       P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
        "       CASE WHEN I.TIPO_UNIDADE = 'P' THEN 'Peso' ELSE 'Unidade' END DESC_TIPO_UNIDADE,\n"
        "       ROUND(CASE WHEN I.QUANTIDADE_PECAS IS NOT NULL THEN I.QUANTIDADE_PECAS\n"
        "                  WHEN I.TIPO_UNIDADE = 'P' THEN CMI.QUANTIDADE / NULLIF(P.PESO_LIQUIDO, 0)\n"
        "                  ELSE CMI.QUANTIDADE END) VOLUME,\n"
        "       CASE WHEN I.TIPO_UNIDADE = 'P' THEN CMI.QUANTIDADE ELSE CMI.QUANTIDADE * P.PESO_LIQUIDO END PESO,\n"
        "       0 SELECIONADO\n"
        "  FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA_ITEM I ON I.ID_ORDEM_VENDA_ITEM = CMI.ID_ORDEM_VENDA_ITEM\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE CMI.ID_ORDEM_VENDA_CONTRA_MARCA = :id_ordem_venda_contra_marca\n"
        " ORDER BY P.CODIGO_PRODUTO");
    Q_ContraMarcaItem->SetCachedUpdates(true);
    Q_ContraMarcaItem->SetUpdateObject(UPD_ContraMarcaItem.get());
    // The format is chosen once per opening, from the order item current at that moment, and
    // applies to the whole column.
    Q_ContraMarcaItem->AfterOpen = [this](db::TDataSet& d) {
        // a weight item shows its quantity with decimals
        db::TDataSet& itens = Aba.Itens();
        const bool peso = itens.Active() && !itens.IsEmpty() &&
                          itens.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString() == "Peso";
        d.FieldByName("QUANTIDADE").SetDisplayFormat(peso ? ",0.00" : ",0");
    };
    // Runs for each row appended by CarregaItensContraMarca too, so the mark record must already
    // have its key. A row that is cancelled or deleted later has still used up a sequence number.
    Q_ContraMarcaItem->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_OV_CONTRA_MARCA_ITEM").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_OV_CONTRA_MARCA_ITEM"));
        d.FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA")
            .SetValue(Aba.Q_ContraMarca->FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").AsVariant());
    };
    DS_ContraMarcaItem = std::make_unique<db::TDataSource>(Q_ContraMarcaItem.get());

    ui::CreateControl<ui::TLabel>(*this, "lblContraMarca", this).SetCaption("Contra Marca");
    edtContraMarca = &ui::CreateControl<ui::TDBEdit>(*this, "edtContraMarca", this);
    edtContraMarca->SetDataSource(Aba.DS_ContraMarca.get());
    edtContraMarca->SetDataField("CONTRA_MARCA");
    edtContraMarca->SetTabStop(true);
    gbItens = &ui::CreateControl<ui::TGroupBox>(*this, "gbItens", this);
    gbItens->SetCaption("Itens");
    grdItens = &ui::CreateControl<ui::TcxGridDBBandedTableView>(*this, "grdItens", gbItens);
    ui::TcxGridDBBandedTableView& g = *grdItens;
    g.AddBand("");
    g.AddBand("Quantidade");
    ui::TColumn& habilitar = g.AddColumn("SELECIONADO", "Habilitar", 60);
    habilitar.Kind = ui::TColumnKind::ckCheck;
    habilitar.ValueChecked = "1";
    habilitar.ValueUnchecked = "0";
    // each tick is posted at once and may free or lock the name
    habilitar.Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_ContraMarcaItem->State() == db::dsEdit || Q_ContraMarcaItem->State() == db::dsInsert)
            Q_ContraMarcaItem->Post();
        AtualizaNome();
    };
    g.AddColumn("CODIGO_PRODUTO", "Produto", 80).ReadOnly = true;
    g.AddColumn("DESCRICAO_PRODUTO", "Descrição", 300).ReadOnly = true;
    ui::TColumn& tipo = g.AddColumn("DESC_TIPO_UNIDADE", "Tipo", 70);
    tipo.ReadOnly = true;
    tipo.BandIndex = 1;
    colQuantidade_ = &g.AddColumn("QUANTIDADE", "Quantidade", 90);
    colQuantidade_->BandIndex = 1;
    colQuantidade_->Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_ContraMarcaItem->State() == db::dsEdit || Q_ContraMarcaItem->State() == db::dsInsert)
            Q_ContraMarcaItem->Post();
    };
    g.ShowFooter = true;
    g.FooterSummaryItems = {{"VOLUME", ui::TcxSummaryKind::skSum, "#,##0.00"}};
    g.SetDataSource(DS_ContraMarcaItem.get());
    FirstTabField = edtContraMarca;

    // This ties the checks to the mark record itself, so they run wherever the post is started.
    // The handler holds a pointer to this form and must be removed when the form goes.
    Aba.Q_ContraMarca->BeforePost = [this](db::TDataSet&) { VerificaItens(); };
}

void TF_OrdemVendaExportacaoDetalheContraMarca::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // the mark's items are written and deleted in the mark's transaction
    OnCommit = [this](int operacao) {
        // Operation 0 writes the mark, and the cached inserts, changes and deletions of its items
        // go with it. Any other value is treated as a deletion and depends on MarcaExcluida.
        if (operacao == 0) {
            Q_ContraMarcaItem->ApplyUpdates();
            return;
        }
        if (Aba.MarcaExcluida.IsNullOrEmpty()) return;
        // Deletes by the mark's key in the database instead of through the cached list, which may
        // hold the items of the mark last shown.
        db::TQuery q("Q_ExcluiItensContraMarca");
        q.SetDatabaseName("data_base");
        q.SQL().SetText("DELETE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM WHERE ID_ORDEM_VENDA_CONTRA_MARCA = :ID");
        q.ParamByName("ID").SetValue(Aba.MarcaExcluida);
        q.ExecSQL();
    };
}


// The mark query and its data source belong to the tab and live on, so the event and the name
// field must be detached from them. The item grid is detached because its data source is a member
// that dies before the controls.
TF_OrdemVendaExportacaoDetalheContraMarca::~TF_OrdemVendaExportacaoDetalheContraMarca() {
    Aba.Q_ContraMarca->BeforePost = nullptr;
    if (grdItens) grdItens->SetDataSource(nullptr);
    if (edtContraMarca) edtContraMarca->SetDataSource(nullptr);
}

// True only while the mark record is being inserted; once it is posted, the mark counts as a
// stored one.
bool TF_OrdemVendaExportacaoDetalheContraMarca::Novo() const {
    return Aba.Q_ContraMarca->State() == db::dsInsert;
}

// The mark query must already be on the chosen record, or inserting a new one, because its key
// selects the items. The name is updated last, since the ticks it depends on are set while the
// items are loaded.
void TF_OrdemVendaExportacaoDetalheContraMarca::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    Q_ContraMarcaItem->Close();
    Q_ContraMarcaItem->ParamByName("id_ordem_venda_contra_marca")
        .SetValue(Aba.Q_ContraMarca->FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").AsVariant());
    Q_ContraMarcaItem->Open();
    CarregaItensContraMarca();
    AtualizaNome();
}

void TF_OrdemVendaExportacaoDetalheContraMarca::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid5::FormClose(Sender, Action);
    // caNone means the form stays open, so the pending item changes are kept. On a real close,
    // those not yet applied are dropped.
    if (Action != ui::TCloseAction::caNone) Q_ContraMarcaItem->CancelUpdates();
}

// The name of a stored mark can be changed only while none of its items is ticked. A new mark's
// name stays editable, although its items start ticked.
void TF_OrdemVendaExportacaoDetalheContraMarca::AtualizaNome() {
    bool marcado = false;
    if (!Novo()) {
        db::TDataSet& d = *Q_ContraMarcaItem;
        const db::TField& f = d.FieldByName("SELECIONADO");
        // Reads the rows by index so that the cursor does not move, which matters because this
        // also runs from the tick column's event.
        for (int r = 0; r < d.RecordCount() && !marcado; ++r) marcado = Numero(d.ValueAt(r, f)) == 1;
        // The row being edited may hold a tick that is not yet among the posted values, so its
        // field is read as well.
        if (d.State() == db::dsEdit || d.State() == db::dsInsert) marcado = marcado || Numero(f) == 1;
    }
    edtContraMarca->SetReadOnly(marcado);
    edtContraMarca->SetColor(marcado ? ui::clBtnFace : ui::clWindow);
}

// Gives the list one row for each product of the order that the mark has or could take. Stored
// rows keep their quantity and are ticked; the others are appended with the free balance, ticked
// for a new mark and unticked for a stored one.
void TF_OrdemVendaExportacaoDetalheContraMarca::CarregaItensContraMarca() {
    db::TDataSet& itens = Aba.Itens();
    db::TDataSet& lista = *Q_ContraMarcaItem;
    const bool novo = Novo();
    const Variant marca = Aba.Q_ContraMarca->FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").AsVariant();
    if (!itens.Active()) return;
    itens.First();
    while (!itens.Eof()) {
        colQuantidade_->TitleCaption = itens.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString();
        const std::string produto = itens.FieldByName("CODIGO_PRODUTO").AsString();
        // other marks only: this mark's own items are not taken elsewhere
        const double outras =
            QuantidadeEmContraMarcas(Aba.IdOrdemVenda, produto, "CM.ID_ORDEM_VENDA_CONTRA_MARCA", marca);
        // With 100 in the order item and 60 in other marks, 40 is free. The quantity of this mark
        // is not deducted.
        const double livre = Numero(itens.FieldByName("QUANTIDADE")) - outras;
        if (lista.Locate("CODIGO_PRODUTO;ID_ORDEM_VENDA_CONTRA_MARCA", {Variant(produto), marca})) {
            lista.Edit();
            // The query returns 0 for every tick, so being found in the list is what marks an item
            // as belonging to the mark.
            lista.FieldByName("SELECIONADO").SetAsInteger(1);
        } else {
            lista.Append();
            lista.FieldByName("SELECIONADO").SetAsInteger(novo ? 1 : 0);
            lista.FieldByName("QUANTIDADE").SetAsFloat(livre);
            // A new mark does not offer products that are already fully given out. A stored mark
            // still shows them, unticked and with quantity 0.
            if (novo && livre == 0) {
                lista.Cancel();
                // The continue skips the step at the end of the loop, so without this call the
                // same item would be read forever.
                itens.Next();
                continue;
            }
        }
        lista.FieldByName("CODIGO_PRODUTO").SetAsString(produto);
        lista.FieldByName("ID_ORDEM_VENDA_ITEM").SetValue(itens.FieldByName("ID_ORDEM_VENDA_ITEM").AsVariant());
        lista.FieldByName("SEQUENCIAL_PRODUTO").SetValue(itens.FieldByName("SEQUENCIAL_PRODUTO").AsVariant());
        lista.FieldByName("DESCRICAO_PRODUTO").SetValue(itens.FieldByName("DESC_PRODUTO").AsVariant());
        lista.FieldByName("DESC_TIPO_UNIDADE").SetValue(itens.FieldByName("DESCRICAO_TIPO_UNIDADE").AsVariant());
        lista.FieldByName("VOLUME").SetAsFloat(livre);
        lista.Post();
        itens.Next();
    }
    lista.First();
}

// Runs before the mark is posted and leaves only ticked rows in the list. Each of them is checked
// against the production already planned and the order item, then the total against the
// destination's maximum.
void TF_OrdemVendaExportacaoDetalheContraMarca::VerificaItens() {
    db::TDataSet& lista = *Q_ContraMarcaItem;
    db::TDataSet& itens = Aba.Itens();
    db::TDataSet& marca = *Aba.Q_ContraMarca;
    if (lista.State() == db::dsEdit || lista.State() == db::dsInsert) lista.Post();
    double total = 0;
    lista.First();
    while (!lista.Eof()) {
        if (Numero(lista.FieldByName("SELECIONADO")) != 1) {
            // Deleting moves the cursor to the following row, so the loop goes on without Next,
            // which would skip a row. A row appended on loading simply leaves the cache, while a
            // stored one is deleted in the database when the updates are applied.
            lista.Delete();
            continue;
        }
        const double quantidade = Numero(lista.FieldByName("QUANTIDADE"));
        if (quantidade <= 0) Recusa("Atenção! É Necessário informar a quantidade!");
        const Variant chave = lista.FieldByName("ID_OV_CONTRA_MARCA_ITEM").AsVariant();
        db::TQuery programado("Q_ProgramadoContraMarca");
        programado.SetDatabaseName("data_base");
        programado.SQL().SetText(
            "SELECT ID_TABELA_PCP, QUANTIDADE_PRODUZIR FROM KORVA_PCP.ITEM_TABELA_PCP\n"
            " WHERE ID_OV_CONTRA_MARCA_ITEM = :ID ORDER BY ID_TABELA_PCP");
        programado.ParamByName("ID").SetValue(chave);
        programado.Open();
        double soma = 0;
        std::string ordens;
        for (; !programado.Eof(); programado.Next()) {
            // Planned quantities of 40 and 25 add up to 65, so a mark quantity of 60 is refused
            // and 65 is accepted. A row not yet in any plan has a sum of 0 and passes.
            soma += Numero(programado.FieldByName("QUANTIDADE_PRODUZIR"));
            ordens += (ordens.empty() ? "OP " : ", OP ") + programado.FieldByName("ID_TABELA_PCP").AsString();
        }
        // The list, such as "OP 12, OP 15", is cut to 100 characters to keep the message short;
        // the cut does not affect the sum.
        if (ordens.size() > 100) ordens.resize(100);
        if (quantidade < soma)
            Recusa("Atenção! A Quantidade da Contra Marca não pode ser menor que a programada na Ordem de Produção (" +
                   ordens + ") ! ");
        const std::string produto = lista.FieldByName("CODIGO_PRODUTO").AsString();
        // Moves the order's items to this product, because the limit and the description used
        // below are read from the current row.
        itens.Locate("CODIGO_PRODUTO", Variant(produto));
        // The row's own stored quantity is left out, since the edited value replaces it. With 100
        // in the order item and 60 elsewhere, 40 passes and 45 is refused, as 105 exceeds 100.
        const double outras = QuantidadeEmContraMarcas(Aba.IdOrdemVenda, produto, "CMI.ID_OV_CONTRA_MARCA_ITEM", chave);
        if (quantidade + outras > Numero(itens.FieldByName("QUANTIDADE")))
            Recusa("Atenção! Peso programado nas contra marcas (" + marca.FieldByName("CONTRA_MARCA").AsString() +
                   "), é maior que o informado para o item da O.V, produto (" + produto + " - " +
                   itens.FieldByName("DESC_PRODUTO").AsString() + ")! ");
        total += quantidade;
        lista.Next();
    }
    db::TDataSet& ordem = Aba.Ordem();
    // The unit comes from the row the item cursor was left on and decides which of the two maxima
    // applies to the whole mark.
    const std::string unidade = itens.Active() && !itens.IsEmpty() ? itens.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString()
                                                                   : std::string();
    const std::string destino = ordem.FieldByName("ID_DESTINO_ABATE").AsString() + " - " +
                                ordem.FieldByName("DESCRICAO_DESTINO_ABATE").AsString();
    // An empty maximum is read as 0, so a positive total in that unit is refused. A total equal to
    // the maximum is accepted: with 24000 allowed, 24000 passes and 24500 does not.
    const double pesoMaximo = Numero(ordem.FieldByName("QUANTIDADE_MAXIMA_PESO"));
    const double volumeMaximo = Numero(ordem.FieldByName("QUANTIDADE_MAXIMA_VOLUME"));
    if (total > pesoMaximo && unidade == "Peso")
        Recusa("Atenção! A soma do Peso dos Itens da Contra Marca é maior que o máximo permitido no mercado de destino " +
               destino + ", " + rtl::FormatFloat("#,##0", pesoMaximo) + " Kg! ");
    if (total > volumeMaximo && unidade == "Unidade")
        Recusa("Atenção! A soma do valume dos Itens da Contra Marca é maior que o máximo permitido no mercado de destino " +
               destino + ", " + rtl::FormatFloat("##0", volumeMaximo) + " Caixas! ");
}
