/*
 * Lets the user correct by hand the shipped quantity and weight of the items of an order. The
 * orders on offer are those whose numbers stand in KORVA.CLAUSULA_IN under key 0, so that list
 * must be filled before the form is shown. FormShow starts with the lowest number, and both the
 * typed number and the search lead to EditPedidoExit, which loads the items. Each posted row is
 * written to the database at once, and a pending edit is posted when the order changes or the form
 * closes.
 */
#include "receivables/U_DevolucaoExportacaoProdutosManual.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// The left join keeps an order in the search list even when its client is not found.
const char* kPedidosDaDevolucao =
    "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.DATA_PEDIDO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\"\n"
    "  FROM KORVA_VEN.PEDIDO P LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    " WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";

}  // namespace

TF_DevolucaoExportacaoProdutosManual::TF_DevolucaoExportacaoProdutosManual() {
    SetCaption("Exportação dos Produtos Expedidos - Manual");
    Q_Item_Pedido = std::make_unique<db::TQuery>("Q_Item_Pedido");
    Q_Item_Pedido->SetDatabaseName("Data_Base");
    Q_Item_Pedido->SQL().SetText(
        "SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO, I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE_PESO,\n"
        "       I.QUANTIDADE_FATURAR\n"
        "  FROM KORVA_VEN.ITEM_PEDIDO I JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido ORDER BY PR.CODIGO_PRODUTO");
    Q_Item_Pedido->SetCachedUpdates(true);
    Upd_Item = std::make_unique<db::TUpdateSQL>("Upd_Item");
    // The quantity to invoice takes the value of the shipped quantity: typing 12.5 stores 12.5 in
    // both. This also happens when only the weight was changed.
    Upd_Item->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO = :QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO = :QUANTIDADE_PESO,\n"
        "       QUANTIDADE_FATURAR = :QUANTIDADE_EXPEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");
    Q_Item_Pedido->SetUpdateObject(Upd_Item.get());
    Q_Item_Pedido->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName("QUANTIDADE_EXPEDIDO").SetDisplayFormat(",0.00");
        d.FieldByName("QUANTIDADE_PESO").SetDisplayFormat(",0.00");
        // The lock is on the fields themselves, besides the read-only grid columns, and is set
        // again at each opening.
        for (const char* c : {"CODIGO_PRODUTO", "DESCRICAO"}) d.FieldByName(c).SetReadOnly(true);
    };
    // rows are not added here
    Q_Item_Pedido->AfterInsert = [](db::TDataSet& d) {
        // Cancel removes the row the grid has started, and the abort ends the action without a
        // message.
        d.Cancel();
        rtl::Abort();
    };
    Q_Item_Pedido->AfterPost = [this](db::TDataSet&) {
        // Sends the posted row through Upd_Item and then empties the cache, so that it is not sent
        // twice.
        Q_Item_Pedido->ApplyUpdates();
        Q_Item_Pedido->CommitUpdates();
    };
    DS_Item_Pedido = std::make_unique<db::TDataSource>(Q_Item_Pedido.get());
    ui::TLabel& rotulo = ui::CreateControl<ui::TLabel>(*this, "Label1", this);
    rotulo.SetCaption("Pedido");
    EditPedido = &ui::CreateControl<ui::TCalcEdit>(*this, "EditPedido", this);
    EditPedido->DecimalPlaces = 0;
    EditPedido->DisplayFormat = "0";
    EditPedido->OnExit = [this](ui::TObject*) { EditPedidoExit(); };
    b_pedido = &ui::CreateControl<ui::TSpeedButton>(*this, "b_pedido", this);
    b_pedido->SetCaption("...");
    b_pedido->SetHint("Pesquisa assessores");
    b_pedido->OnClick = [this](ui::TObject*) { b_pedidoClick(); };
    Label4 = &ui::CreateControl<ui::TLabel>(*this, "Label4", this);
    Label4->SetCaption("-");
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetDataSource(DS_Item_Pedido.get());
    DBGrid1->AddColumn("CODIGO_PRODUTO", "Código").ReadOnly = true;
    DBGrid1->AddColumn("DESCRICAO", "Produto").ReadOnly = true;
    DBGrid1->AddColumn("QUANTIDADE_EXPEDIDO", "Quantidade");
    DBGrid1->AddColumn("QUANTIDADE_PESO", "Peso");
    OnClose = [this](ui::TObject*, ui::TCloseAction& a) { FormClose(a); };
}

// The grid lets go of the data source before the members are destroyed, so it cannot refer to one
// that is already gone.
TF_DevolucaoExportacaoProdutosManual::~TF_DevolucaoExportacaoProdutosManual() { DBGrid1->SetDataSource(nullptr); }

void TF_DevolucaoExportacaoProdutosManual::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    db::TQuery q("Q_PrimeiroPedido");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT MIN(P.SEQUENCIAL_PEDIDO) PEDIDO FROM KORVA_VEN.PEDIDO P "
                    "WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)");
    q.Open();
    // MIN gives one row even when no order is listed, with a null in it, so the test is for null
    // and not for an empty result. The zero put in its place makes EditPedidoExit load nothing.
    EditPedido->SetValue(q.FieldByName("PEDIDO").IsNull() ? 0 : q.FieldByName("PEDIDO").AsFloat());
    // Setting the value in code does not count as leaving the field, so the loading is called
    // directly.
    EditPedidoExit();
}

void TF_DevolucaoExportacaoProdutosManual::b_pedidoClick() {
    const Variant v = F_PesquisaGlobal2->Open(kPedidosDaDevolucao, 1, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    EditPedido->SetValue(v.AsFloat());
    EditPedidoExit();
}

void TF_DevolucaoExportacaoProdutosManual::EditPedidoExit() {
    // The edit belongs to the order still on the grid and must be saved before the list is closed
    // for another one.
    if (Q_Item_Pedido->State() == db::dsEdit) Q_Item_Pedido->Post();
    const double pedido = EditPedido->Value();
    if (pedido == 0) return;
    db::TQuery q("Q_Cliente");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT C.RAZAO_SOCIAL FROM KORVA_VEN.PEDIDO P JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = "
                    "P.CODIGO_CLIENTE WHERE P.SEQUENCIAL_PEDIDO = :pedido");
    q.ParamByName("pedido").SetValue(Variant(pedido));
    q.Open();
    // When the order or its client is not found, the client name and the items already shown stay
    // as they are.
    if (q.IsEmpty()) return;
    Label4->SetCaption(q.FieldByName("RAZAO_SOCIAL").AsString());
    Q_Item_Pedido->Close();
    Q_Item_Pedido->ParamByName("sequencial_pedido").SetValue(Variant(pedido));
    Q_Item_Pedido->Open();
}

void TF_DevolucaoExportacaoProdutosManual::FormClose(ui::TCloseAction&) {
    // A row still being edited is posted on closing, and AfterPost then writes it.
    if (Q_Item_Pedido->Active() && Q_Item_Pedido->State() == db::dsEdit) Q_Item_Pedido->Post();
}
