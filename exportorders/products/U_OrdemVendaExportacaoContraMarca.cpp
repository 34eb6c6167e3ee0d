/*
 * Builds and runs the tab of an export order that lists its marks with their items, and adds,
 * alters or deletes marks through a detail form. The constructor prepares the query, its update
 * statements and the data source; Monta then creates the controls and the detail form, and must
 * run before Abre, which uses the grid. Abre remembers the order's key, and the production check
 * and every reload work from it. The click handlers first refuse orders with produced items, then
 * pass the query to the detail form and load the marks again.
 */
#include "exportorders/products/U_OrdemVendaExportacaoContraMarca.h"

#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/products/U_OrdemVendaExportacaoDetalheContraMarca.h"
#include "platform/rtl/SysUtils.h"
#include "platform//ui/Dialogs.h"

namespace {

using rtl::Variant;

// The order's marks outer-joined to their items; one row per mark and item.
constexpr const char* SqlContraMarca =
    "SELECT CM.ID_ORDEM_VENDA_CONTRA_MARCA, CM.ID_ORDEM_VENDA, CM.CONTRA_MARCA, CM.QUANTIDADE_MAXIMA_VOLUME,\n"
    "       CM.QUANTIDADE_MAXIMA_PESO, P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       CASE WHEN I.TIPO_UNIDADE IS NULL THEN NULL WHEN I.TIPO_UNIDADE = 'P' THEN 'Peso' ELSE 'Unidade' END DESC_TIPO_UNIDADE,\n"
    "       ROUND(CASE WHEN I.QUANTIDADE_PECAS IS NOT NULL THEN I.QUANTIDADE_PECAS\n"
    "                  WHEN I.TIPO_UNIDADE = 'P' THEN CMI.QUANTIDADE / NULLIF(P.PESO_LIQUIDO, 0)\n"
    "                  ELSE CMI.QUANTIDADE END) VOLUME,\n"
    "       CASE WHEN I.TIPO_UNIDADE = 'P' THEN CMI.QUANTIDADE ELSE CMI.QUANTIDADE * P.PESO_LIQUIDO END PESO,\n"
    "       CM.ID_ORDEM_VENDA_CONTRA_MARCA || ' - ' || CM.CONTRA_MARCA DESC_CONTRA_MARCA,\n"
    "       CMI.ID_OV_CONTRA_MARCA_ITEM\n"
    "  FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA CM\n"
    "  LEFT JOIN KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM CMI ON CMI.ID_ORDEM_VENDA_CONTRA_MARCA = CM.ID_ORDEM_VENDA_CONTRA_MARCA\n"
    "  LEFT JOIN KORVA_VEN.ORDEM_VENDA_ITEM I ON I.ID_ORDEM_VENDA_ITEM = CMI.ID_ORDEM_VENDA_ITEM\n"
    "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE CM.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY CM.ID_ORDEM_VENDA_CONTRA_MARCA, P.CODIGO_PRODUTO";

}  // namespace

// The query joins four tables, so it needs explicit write statements; they touch only the marks
// table, and product and item columns are never written from here.
TAbaContraMarcaOrdemVenda::TAbaContraMarcaOrdemVenda() {
    UPD_ContraMarca = std::make_unique<db::TUpdateSQL>("UPD_ContraMarca");
    UPD_ContraMarca->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA (ID_ORDEM_VENDA_CONTRA_MARCA, ID_ORDEM_VENDA, CONTRA_MARCA,\n"
        "  QUANTIDADE_MAXIMA_VOLUME, QUANTIDADE_MAXIMA_PESO)\n"
        "VALUES (:ID_ORDEM_VENDA_CONTRA_MARCA, :ID_ORDEM_VENDA, :CONTRA_MARCA, :QUANTIDADE_MAXIMA_VOLUME, "
        ":QUANTIDADE_MAXIMA_PESO)");
    // The OLD_ parameter carries the key as it was read, so the row is found even though the
    // statement also assigns the key.
    UPD_ContraMarca->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA SET ID_ORDEM_VENDA_CONTRA_MARCA = :ID_ORDEM_VENDA_CONTRA_MARCA,\n"
        "  ID_ORDEM_VENDA = :ID_ORDEM_VENDA, CONTRA_MARCA = :CONTRA_MARCA, QUANTIDADE_MAXIMA_VOLUME = "
        ":QUANTIDADE_MAXIMA_VOLUME,\n"
        "  QUANTIDADE_MAXIMA_PESO = :QUANTIDADE_MAXIMA_PESO\n"
        " WHERE ID_ORDEM_VENDA_CONTRA_MARCA = :OLD_ID_ORDEM_VENDA_CONTRA_MARCA");
    UPD_ContraMarca->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE ID_ORDEM_VENDA_CONTRA_MARCA = "
        ":OLD_ID_ORDEM_VENDA_CONTRA_MARCA");
    Q_ContraMarca = std::make_unique<db::TQuery>("Q_ContraMarca");
    Q_ContraMarca->SetDatabaseName("data_base");
    // VOLUME takes the item's piece count when there is one. Otherwise a weight of 250 at a net
    // weight of 25 gives 10, and a net weight of 0 gives null instead of a division error. PESO
    // goes the other way for units: 10 at 25 gives 250.
    Q_ContraMarca->SQL().SetText(SqlContraMarca);
    Q_ContraMarca->SetCachedUpdates(true);
    Q_ContraMarca->SetUpdateObject(UPD_ContraMarca.get());
    Q_ContraMarca->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName("VOLUME").SetDisplayFormat(",0");
        d.FieldByName("PESO").SetDisplayFormat(",0.00");
    };
    // A new mark gets its key as soon as it is inserted, and starts with the order's own volume
    // and weight limits as values that can then differ per mark.
    Q_ContraMarca->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_CONTRA_MARCA"));
        db::TDataSet& ordem = Ordem();
        d.FieldByName("QUANTIDADE_MAXIMA_VOLUME").SetValue(ordem.FieldByName("QUANTIDADE_MAXIMA_VOLUME").AsVariant());
        d.FieldByName("QUANTIDADE_MAXIMA_PESO").SetValue(ordem.FieldByName("QUANTIDADE_MAXIMA_PESO").AsVariant());
        d.FieldByName("ID_ORDEM_VENDA").SetValue(ordem.FieldByName("ID_ORDEM_VENDA").AsVariant());
    };
    DS_ContraMarca = std::make_unique<db::TDataSource>(Q_ContraMarca.get());
}

// The detail form was created with a reference to this tab, so it is freed first; editor_ is null
// when Monta never ran. The grid is detached because the data source is a member and is destroyed
// right after this body.
TAbaContraMarcaOrdemVenda::~TAbaContraMarcaOrdemVenda() {
    if (editor_ && F_OrdemVendaExportacaoDetalheContraMarca)
        editor_->FreeComponent(*F_OrdemVendaExportacaoDetalheContraMarca);
    if (grdContraMarca) grdContraMarca->SetDataSource(nullptr);
}

void TAbaContraMarcaOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    editor_ = &Editor;
    auto botao = [&](const char* nome, const char* dica, void (TAbaContraMarcaOrdemVenda::*acao)(ui::TObject*)) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(Editor, nome, &Aba);
        b.SetHint(dica);
        // The handler copies acao, since the parameter is gone by the time of a click, but it
        // keeps a plain pointer to this tab, which must therefore outlive the clicks.
        b.OnClick = [this, acao](ui::TObject* s) { (this->*acao)(s); };
        return &b;
    };
    AddContraMarca = botao("AddContraMarca", "Adicionar Documento", &TAbaContraMarcaOrdemVenda::AddContraMarcaClick);
    AltContraMarca = botao("AltContraMarca", "Alterar Documento", &TAbaContraMarcaOrdemVenda::AltContraMarcaClick);
    ExclContraMarca = botao("ExclContraMarca", "Excluir Documento", &TAbaContraMarcaOrdemVenda::ExclContraMarcaClick);

    grdContraMarca = &ui::CreateControl<ui::TcxGridDBBandedTableView>(Editor, "grdContraMarca", &Aba);
    ui::TcxGridDBBandedTableView& g = *grdContraMarca;
    // The bands come before the columns, which refer to them by position: 0 is the untitled band
    // and 1 is "Quantidade".
    g.AddBand("");
    g.AddBand("Quantidade");
    auto coluna = [&](const char* campo, const char* titulo, int banda, int largura) -> ui::TColumn& {
        ui::TColumn& c = g.AddColumn(campo, titulo, largura);
        c.BandIndex = banda;
        c.ReadOnly = true;
        return c;
    };
    ui::TColumn& marca = coluna("DESC_CONTRA_MARCA", "Contra Marca", 0, 200);
    // Hidden as a column because its text heads the groups. That text starts with the mark's key,
    // so two marks with the same name still form separate groups.
    marca.Visible = false;
    marca.GroupIndex = 0;
    coluna("CODIGO_PRODUTO", "Produto", 0, 80);
    coluna("DESCRICAO_PRODUTO", "Descrição", 0, 300);
    coluna("DESC_TIPO_UNIDADE", "Tipo", 1, 70);
    coluna("VOLUME", "Volume", 1, 80);
    coluna("PESO", "Peso Líquido/Caixas", 1, 110);
    g.ShowFooter = true;
    g.FooterSummaryItems = {{"VOLUME", ui::TcxSummaryKind::skSum, "#,###,##0"},
                            {"PESO", ui::TcxSummaryKind::skSum, "#,###,##0.00"}};
    // Copied after the footer list is filled, so each mark's subtotal uses the same sums and
    // formats as the grand total.
    g.GroupSummaryItems = g.FooterSummaryItems;
    g.OnDblClick = [this](ui::TObject* s) { AltContraMarcaClick(s); };
    g.SetDataSource(DS_ContraMarca.get());

    F_OrdemVendaExportacaoDetalheContraMarca =
        &ui::Create<TF_OrdemVendaExportacaoDetalheContraMarca>(Editor, "F_OrdemVendaExportacaoDetalheContraMarca", *this);
}

// Also serves as the reload after each operation. The query is closed first so that Open runs it
// with the new parameter, and the groups are expanded afterwards because they come from the loaded
// rows.
void TAbaContraMarcaOrdemVenda::Abre(double Id) {
    IdOrdemVenda = Id;
    Q_ContraMarca->Close();
    Q_ContraMarca->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Id));
    Q_ContraMarca->Open();
    grdContraMarca->FullExpand();
}

// Returns quietly when no production lot refers to the order; otherwise it shows the message and
// aborts. COUNT(*) always yields one row, so the result needs no check for emptiness.
void TAbaContraMarcaOrdemVenda::VerificaProducao(const std::string& Mensagem) {
    db::TQuery q("Q_VerificaProducao");
    q.SetDatabaseName("data_base");
    q.SQL().SetText(
        "SELECT /*PRG #8214*/ COUNT(*) QUANTIDADE FROM KORVA_PCP.LOTE_ENTRADA L\n"
        "  JOIN KORVA_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
        "   AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA");
    q.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    q.Open();
    if (q.FieldByName("QUANTIDADE").AsFloat() > 0) {
        ui::MessageDlg(Mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
        // The exception is what stops the caller; without it the handler would carry on once the
        // message is closed.
        rtl::Abort();
    }
}

// An exception in any of these steps leaves the click handler before the detail form opens.
void TAbaContraMarcaOrdemVenda::Prepara() {
    PostaOrdem();
    AbreItens();
    VerificaProducao("Atenção! Ordem de Venda possui itens produzidos! ");
}

// Has no check for an empty list, since the first mark of an order is added from exactly that
// state.
void TAbaContraMarcaOrdemVenda::AddContraMarcaClick(ui::TObject*) {
    Prepara();
    F_OrdemVendaExportacaoDetalheContraMarca->NovoRegistro(*Q_ContraMarca);
    Abre(IdOrdemVenda);
}

void TAbaContraMarcaOrdemVenda::AltContraMarcaClick(ui::TObject*) {
    // Tested before Prepara, so a double-click on an empty grid does not post the order for
    // nothing.
    if (Q_ContraMarca->IsEmpty()) return;
    Prepara();
    F_OrdemVendaExportacaoDetalheContraMarca->AlteraRegistro(*Q_ContraMarca);
    Abre(IdOrdemVenda);
}

void TAbaContraMarcaOrdemVenda::ExclContraMarcaClick(ui::TObject*) {
    if (Q_ContraMarca->IsEmpty()) return;
    VerificaProducao("Atenção! Ordem de Venda, possui itens produzidos! ");
    // The key is copied before the deletion, while the mark is still the current row, and stays
    // available in the member until the deletion ends.
    MarcaExcluida = Q_ContraMarca->FieldByName("ID_ORDEM_VENDA_CONTRA_MARCA").AsVariant();
    try {
        F_OrdemVendaExportacaoDetalheContraMarca->ExcluiRegistro(*Q_ContraMarca, true, 0);
    } catch (...) {
        MarcaExcluida = Variant();
        Abre(IdOrdemVenda);
        throw;
    }
    MarcaExcluida = Variant();
    Abre(IdOrdemVenda);
}
