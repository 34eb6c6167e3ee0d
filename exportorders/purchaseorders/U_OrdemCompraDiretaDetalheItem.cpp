/*
 * Runs the editor of one order item and the financial distribution of its value over cost objects.
 * The item row belongs to the order editor's Q_ItemCompra, so typing here changes that shared
 * dataset directly, while Q_Distrib holds the distribution lines. Showing the form fixes the
 * application type, and ConfiguraDistribuicao then either opens the lines with their line editor
 * or hides that area. Distribution work first saves the item, because the totals and the package
 * read it from the database. New, save and close pass through ValidaDistribuicao, which compares
 * the stored lines with the item's total.
 */
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItem.h"

#include "common/forms/EditorHelpers.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItemDistribuicao.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"
#include "salesplug/C_PesquisaGlobalXE.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

// The destructor clears this pointer only when it still refers to the form being destroyed, so a
// newer instance is not lost.
TF_OrdemCompraDiretaDetalheItem* F_OrdemCompraDiretaDetalheItem = nullptr;

namespace {

using rtl::Variant;

// A null amount counts as zero, so an empty discount or surcharge leaves the total unchanged.
double Numero(db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// Field values may be written only in these two states. In browse state a dataset raises an error
// on assignment, which is why the calculations ask this first.
bool EmEdicao(db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

// The distributed sum as the database prints it with the session's Brazilian
// separators ('.' groups, ',' decimals).
const char* const SqlSomaDistribuida =
    "SELECT ROUND(NVL(SUM(VALOR), 0), 2) SOMA, TO_CHAR(ROUND(NVL(SUM(VALOR), 0), 2), 'FM999G999G990D00') TEXTO\n"
    "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA";

}  // namespace

// Only a reference to the order editor is stored, and MainTable is its item query. Saving,
// cancelling or moving in this form therefore acts on the same rows the order's item grid uses.
TF_OrdemCompraDiretaDetalheItem::TF_OrdemCompraDiretaDetalheItem(TF_OrdemCompraDiretaDetalhe& Ordem) : ordem_(Ordem) {
    SetCaption("Detalhes Itens Compra Direta");
    MainTable = Ordem.Q_ItemCompra.get();
    db::TFDConnection* con = Global_Library ? Global_Library->DBXConnection.get() : nullptr;
    // Builds a query without opening it. Parameters are filled and the data read later, when an
    // item is current.
    auto query = [con](std::unique_ptr<db::TFDQuery>& q, const char* nome, const char* sql) {
        q = std::make_unique<db::TFDQuery>(nome);
        q->SetConnection(con);
        q->SQL().SetText(sql);
    };
    // A fixed two-row list: P shows as % and V as $. CalculaTotalItem tests only for V, so a null
    // or other type is calculated as a percentage.
    query(Q_TipoIPI, "Q_TipoIPI", "SELECT 'P' TIPO, '%' DESCRICAO FROM KORVA.DUAL UNION ALL SELECT 'V', '$' FROM KORVA.DUAL");
    DS_TipoIPI = std::make_unique<db::TDataSource>(Q_TipoIPI.get());
    // The left joins keep a line in the grid even when its empenho or cost object has no matching
    // description.
    query(Q_Distrib, "Q_Distrib",
          "SELECT D.ID_ITEM_COMPRA_CUSTO, D.ID_ITEM_COMPRA, D.CODIGO_EMPENHO, E.DESCRICAO DESCRICAO_EMPENHO,\n"
          "       D.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESCRICAO_OBJ, D.VALOR\n"
          "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO D\n"
          "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = D.CODIGO_EMPENHO\n"
          "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = D.CODIGO_OBJETO_CUSTO\n"
          " WHERE D.ID_ITEM_COMPRA = :ID_ITEM_COMPRA\n"
          " ORDER BY D.ID_ITEM_COMPRA_CUSTO");
    // With cached updates a posted line stays in memory until it is applied, and sums taken in the
    // database do not see it before then. As the SELECT joins three tables, the update table and
    // key are named explicitly.
    Q_Distrib->SetCachedUpdates(true);
    Q_Distrib->UpdateOptions().UpdateTableName = "KORVA_MAT.ITEM_COMPRA_CUSTO";
    Q_Distrib->UpdateOptions().KeyFields = "ID_ITEM_COMPRA_CUSTO";
    // Fields exist only once the query is open, so they are set up here. Clearing the provider
    // flags keeps the two joined descriptions out of the generated update statements, since they
    // are not columns of ITEM_COMPRA_CUSTO.
    Q_Distrib->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName("DESCRICAO_EMPENHO").SetProviderFlags(0);
        d.FieldByName("DESCRICAO_OBJ").SetProviderFlags(0);
        d.FieldByName("VALOR").SetDisplayFormat("###,###,##0.00");
    };
    // The key is drawn from the sequence at once, and the line is tied to the current item. VALOR
    // starts at zero rather than null.
    Q_Distrib->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_ITEM_COMPRA_CUSTO").SetValue(Variant(U_RotinasGlobaisXE::ProximoSequencial("KORVA_MAT.SQ_ITEM_COMPRA_CUSTO")));
        d.FieldByName("ID_ITEM_COMPRA").SetValue(Item().FieldByName("ID_ITEM_COMPRA").AsVariant());
        d.FieldByName("VALOR").SetValue(Variant(0));
    };
    // Keeps the line's amount from before the change. A line of 100.00 that is then typed over as
    // 150.00 leaves 100.00 here, and a new line leaves 0. Both events fire before VALOR can be
    // altered, so the old figure is still readable.
    Q_Distrib->BeforeInsert = [this](db::TDataSet&) { Valor_Antigo_Distrib = 0; };
    Q_Distrib->BeforeEdit = [this](db::TDataSet& d) { Valor_Antigo_Distrib = Numero(d.FieldByName("VALOR")); };
    // The line editor does the checking. It exists only for direct-application items, hence the
    // null test.
    Q_Distrib->BeforePost = [this](db::TDataSet& d) {
        if (Distribuicao) Distribuicao->Q_DistribBeforePost(d);
    };
    DS_Distrib = std::make_unique<db::TDataSource>(Q_Distrib.get());
    // Works from stored figures: with an item total of 1000.00 and lines of 600.00 and 250.00 it
    // gives 850.00 distributed and 150.00 left. An aggregate without GROUP BY returns one row even
    // when there are no lines, so both columns then show zero distributed and the full total.
    query(Q_TotalDistrib, "Q_TotalDistrib",
          "SELECT NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO,\n"
          "       NVL((SELECT I.VALOR_TOTAL FROM KORVA_MAT.ITEM_COMPRA I WHERE I.ID_ITEM_COMPRA = :ID_ITEM_COMPRA), 0)\n"
          "         - NVL(SUM(C.VALOR), 0) VALOR_A_DISTRIBUIR\n"
          "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO C WHERE C.ID_ITEM_COMPRA = :ID_ITEM_COMPRA");
    Q_TotalDistrib->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName("VALOR_DISTRIBUIDO").SetDisplayFormat("###,###,##0.00");
        d.FieldByName("VALOR_A_DISTRIBUIR").SetDisplayFormat("###,###,##0.00");
    };
    DS_TotalDistrib = std::make_unique<db::TDataSource>(Q_TotalDistrib.get());
    // Ids come from a sequence, so the lowest one is taken as the first line entered. With no
    // lines MIN is null and the query returns nothing.
    query(Q_DadosPrimeiroItemIncluido, "Q_DadosPrimeiroItemIncluido",
          "SELECT C.CODIGO_OBJETO_CUSTO FROM KORVA_MAT.ITEM_COMPRA_CUSTO C\n"
          " WHERE C.ID_ITEM_COMPRA = :ID_ITEM_COMPRA\n"
          "   AND C.ID_ITEM_COMPRA_CUSTO = (SELECT MIN(X.ID_ITEM_COMPRA_CUSTO) FROM KORVA_MAT.ITEM_COMPRA_CUSTO X\n"
          "                                  WHERE X.ID_ITEM_COMPRA = :ID_ITEM_COMPRA)");

    db::TDataSource* item = Ordem.DS_ItemCompra.get();
    auto edit = [&](const char* nome, const char* campo, ui::TWinControl* pai) {
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetTabStop(true);
        e.SetDataSource(item);
        e.SetDataField(campo);
        return &e;
    };
    auto botao = [&](const char* nome, const char* texto, const char* dica, ui::TWinControl* pai) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetCaption(texto);
        b.SetHint(dica);
        return &b;
    };
    auto& painel = ui::CreateControl<ui::TPanel>(*this, "pnlItem", this);
    rgAplicacao = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgAplicacao", &painel);
    rgAplicacao->SetCaption("Aplicação");
    rgAplicacao->Items().SetText("Estoque\nAplicação Direta");
    // Values pairs with Items by position: Estoque stores E and Aplicação Direta stores A.
    // Reordering one list means reordering the other.
    rgAplicacao->Values.SetText("E\nA");
    rgAplicacao->SetDataSource(item);
    rgAplicacao->SetDataField("TIPO_APLICACAO");
    // The distribution area depends on the chosen application, so it is rebuilt when the user
    // leaves the group.
    rgAplicacao->OnExit = [this](ui::TObject*) { ConfiguraDistribuicao(); };
    edtMaterial = edit("edtMaterial", "CODIGO_MATERIAL", &painel);
    btnMaterial = botao("btnMaterial", "...", "Pesquisa Material", &painel);
    lblMaterial = &ui::CreateControl<ui::TDBText>(*this, "lblMaterial", &painel);
    lblMaterial->SetDataSource(item);
    lblMaterial->SetDataField("DESCRICAO_MATERIAL");
    lblUnidade = &ui::CreateControl<ui::TDBText>(*this, "lblUnidade", &painel);
    lblUnidade->SetDataSource(item);
    lblUnidade->SetDataField("CODIGO_UNIDADE_MEDIDA");
    edtQuantidade = edit("edtQuantidade", "QUANTIDADE", &painel);
    edtValorUnitario = edit("edtValorUnitario", "VALOR_UNITARIO", &painel);
    edtIPI = edit("edtIPI", "IPI", &painel);
    cbxTipoIPI = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "cbxTipoIPI", &painel);
    cbxTipoIPI->SetDataSource(item);
    cbxTipoIPI->SetDataField("TIPO_IPI");
    cbxTipoIPI->ListSource = DS_TipoIPI.get();
    cbxTipoIPI->KeyField = "TIPO";
    cbxTipoIPI->ListField = "DESCRICAO";
    cbxTipoIPI->SetTabStop(true);
    edtST = edit("edtST", "VALOR_ICMS_ST", &painel);
    edtAcrescimo = edit("edtAcrescimo", "ACRESCIMO_VALOR", &painel);
    edtDesconto = edit("edtDesconto", "DESCONTO_VALOR", &painel);
    edtValorTotal = edit("edtValorTotal", "VALOR_TOTAL", &painel);
    // The total is derived by CalculaTotalItem, so it cannot be typed and is skipped by the Tab
    // key.
    edtValorTotal->SetReadOnly(true);
    edtValorTotal->SetTabStop(false);
    edtValorTotal->SetColor(ui::clBtnFace);
    for (ui::TDBEdit* e : {edtQuantidade, edtValorUnitario, edtIPI, edtST, edtAcrescimo, edtDesconto})
        e->OnExit = [this](ui::TObject*) { CalculaTotalItem(); };
    // Picking from the list recalculates immediately, and the exit handler covers a type changed
    // without opening the list.
    cbxTipoIPI->OnCloseUp = [this](ui::TObject*) { CalculaTotalItem(); };
    cbxTipoIPI->OnExit = [this](ui::TObject*) { CalculaTotalItem(); };
    edtMaterial->OnExit = [this](ui::TObject* s) { edtMaterialExit(s); };
    btnMaterial->OnClick = [this](ui::TObject* s) { btnMaterialClick(s); };

    gbDistribuicao = &ui::CreateControl<ui::TGroupBox>(*this, "gbDistribuicao", this);
    gbDistribuicao->SetCaption("Distribuição Financeira");
    gbDistribuicao->SetHeight(200);
    edtTabela = &ui::CreateControl<ui::TEdit>(*this, "edtTabela", gbDistribuicao);
    edtTabela->SetTabStop(true);
    btnTabela = botao("btnTabela", "...", "Pesquisa Tabela Distribuição", gbDistribuicao);
    lblTabela = &ui::CreateControl<ui::TLabel>(*this, "lblTabela", gbDistribuicao);
    btnGerarDistribuicao = botao("btnGerarDistribuicao", "Gerar", "Gerar Distribuição Financeira", gbDistribuicao);
    grdDistrib = &ui::CreateControl<ui::TDBGrid>(*this, "grdDistrib", gbDistribuicao);
    grdDistrib->SetDataSource(DS_Distrib.get());
    // Lines are changed through the line editor, not in the grid, so they go through the saving
    // and totals steps of EditaLinha.
    grdDistrib->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {{"CODIGO_OBJETO_CUSTO", "Objeto Custo"},
                                                           {"DESCRICAO_OBJ", "Descrição"},
                                                           {"CODIGO_EMPENHO", "Empenho"},
                                                           {"DESCRICAO_EMPENHO", "Descrição"},
                                                           {"VALOR", "Valor"}};
    for (const auto& [campo, titulo] : colunas) grdDistrib->AddColumn(campo, titulo, 80);
    btnIncluiDistrib = botao("btnIncluiDistrib", "+", "Inclui Itens Pedido", gbDistribuicao);
    btnAlteraDistrib = botao("btnAlteraDistrib", "*", "Altera Itens Pedido", gbDistribuicao);
    btnExcluiDistrib = botao("btnExcluiDistrib", "-", "Exclui Itens Pedido", gbDistribuicao);
    edtTabela->OnExit = [this](ui::TObject* s) { edtTabelaExit(s); };
    btnTabela->OnClick = [this](ui::TObject* s) { btnTabelaClick(s); };
    btnGerarDistribuicao->OnClick = [this](ui::TObject* s) { btnGerarDistribuicaoClick(s); };
    btnIncluiDistrib->OnClick = [this](ui::TObject* s) { btnIncluiDistribClick(s); };
    btnAlteraDistrib->OnClick = [this](ui::TObject* s) { btnAlteraDistribClick(s); };
    btnExcluiDistrib->OnClick = [this](ui::TObject* s) { btnExcluiDistribClick(s); };
    grdDistrib->OnDblClick = [this](ui::TObject* s) { btnAlteraDistribClick(s); };

    // F3 in a look-up edit clicks its search button while that is enabled.
    const std::pair<ui::TWinControl*, ui::TSpeedButton*> pares[] = {{edtMaterial, btnMaterial}, {edtTabela, btnTabela}};
    // The init-capture copies the button pointer: before C++20 a lambda cannot capture a
    // structured binding by name, and the array is gone when the constructor returns.
    for (const auto& [e, b] : pares)
        e->OnKeyDown = [b = b](ui::TObject*, ui::Word& key, ui::TShiftState) {
            if (key == ui::VK_F3 && b->Enabled()) b->Click();
        };
    SetHeight(420);
    FirstTabField = edtMaterial;
}

TF_OrdemCompraDiretaDetalheItem::~TF_OrdemCompraDiretaDetalheItem() {
    // The line editor was built with a reference to this form, so it goes first, while the queries
    // it may use are still alive.
    Distribuicao.reset();
    if (F_OrdemCompraDiretaDetalheItem == this) F_OrdemCompraDiretaDetalheItem = nullptr;
}

void TF_OrdemCompraDiretaDetalheItem::AfterConstruction() {
    TCF_DetailGridXE::AfterConstruction();
    // Both heights are recorded before ConfiguraDistribuicao can shrink the form, because it
    // computes from them each time. With the constructor's values of 420 and 200, a stock item
    // gets a form 220 high.
    tamanhoOriginalTela = Height();
    tamanhoOriginalGrupoDistribuicao = gbDistribuicao->Height();
    // The base handler runs only after the distribution passes. The check comes before the save,
    // so it compares the total now in the dataset with lines already stored in the database.
    B_Novo->OnClick = [this](ui::TObject* s) {
        if (ValidaDistribuicao()) B_NovoClick(s);
    };
    B_Grava->OnClick = [this](ui::TObject* s) {
        if (ValidaDistribuicao()) B_GravaClick(s);
    };
    // Closing checks the distribution first, unless an approval-rule warning
    // said the item cannot be bought this way anyway.
    // An item never stored has nothing to check unless the close question saves it.
    OnCloseQuery = [this](ui::TObject* s, bool& podeFechar) {
        // The order of the tests matters, because ValidaDistribuicao can show a message and, for a
        // stock item, delete lines. It is reached only when neither exemption applies, and a
        // refusal skips the base class's close question.
        if (!vNaoValidarDistribuicao && Item().State() != db::dsInsert && !ValidaDistribuicao()) {
            podeFechar = false;
            return;
        }
        FormClose(s, podeFechar);
    };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

db::TFDQuery& TF_OrdemCompraDiretaDetalheItem::Item() { return *ordem_.Q_ItemCompra; }

bool TF_OrdemCompraDiretaDetalheItem::Editando() { return EmEdicao(Item()); }

// This is the application of the order's category, read from the list's row. AplicacaoDireta looks
// at the item's own field, and the letter A has a different effect in each.
std::string TF_OrdemCompraDiretaDetalheItem::AplicacaoCategoria() {
    return rtl::Trim(ordem_.Lista().MainTable->FieldByName("APLICACAO").AsString());
}

bool TF_OrdemCompraDiretaDetalheItem::AplicacaoDireta() { return Item().FieldByName("TIPO_APLICACAO").AsString() == "A"; }

// Makes the row visible to SQL in the database and then resumes editing. It calls Grava directly
// instead of the B_Grava handler, whose check would refuse a direct item that has no lines yet. In
// browse state there is nothing pending, so it does nothing.
void TF_OrdemCompraDiretaDetalheItem::GravaItemEEdita() {
    if (!Editando()) return;
    ExecutaOnExit();  // the value being typed counts
    Grava();
    Altera();
}

void TF_OrdemCompraDiretaDetalheItem::FormShow(ui::TObject* Sender) {
    FirstTabField = edtMaterial;
    TCF_DetailGridXE::FormShow(Sender);
    // Cleared on each showing, so a warning raised for one item does not exempt the next from the
    // check.
    vNaoValidarDistribuicao = false;
    Q_TipoIPI->Close();
    Q_TipoIPI->Open();
    cbxTipoIPI->DataLink().Reset();
    const std::string aplicacao = AplicacaoCategoria();
    // A category marked A leaves the choice to the user. Any other category fixes it: E gives E,
    // and everything else, including an empty value, gives A. The field is written only while the
    // row is being edited.
    if (aplicacao != "A") {
        rgAplicacao->SetEnabled(false);
        if (Editando()) Item().FieldByName("TIPO_APLICACAO").SetValue(Variant(aplicacao == "E" ? "E" : "A"));
    } else {
        rgAplicacao->SetEnabled(true);
    }
    edtTabela->SetText("");
    lblTabela->SetCaption("");
    // Must follow the assignment above, since it reads TIPO_APLICACAO to choose the layout.
    // HabilitaEdicao comes last so that a locked order overrides the enabling done earlier.
    ConfiguraDistribuicao();
    HabilitaEdicao();
}

void TF_OrdemCompraDiretaDetalheItem::HabilitaEdicao() {
    const bool pode = ordem_.permiteAlteracao;
    // Only ever disables. Whether the group is enabled on an editable order was decided in
    // FormShow from the category, and enabling it here would undo that.
    if (!pode) rgAplicacao->SetEnabled(false);
    for (ui::TDBEdit* e : {edtMaterial, edtQuantidade, edtValorUnitario, edtIPI, edtST, edtAcrescimo, edtDesconto}) {
        e->SetReadOnly(!pode);
        e->SetColor(pode ? ui::clWindow : ui::clBtnFace);
    }
    cbxTipoIPI->SetReadOnly(!pode);
    edtTabela->SetReadOnly(!pode);
    edtTabela->SetColor(pode ? ui::clWindow : ui::clBtnFace);
    // The buttons also act as switches for typed input: edtMaterialExit and edtTabelaExit return
    // at once when their button is disabled, so locking the order stops those look-ups too.
    for (ui::TSpeedButton* b : {btnMaterial, btnTabela, btnGerarDistribuicao, btnIncluiDistrib, btnAlteraDistrib,
                                btnExcluiDistrib, B_Novo, B_Grava})
        b->SetEnabled(pode);
}

// Recalculates the IPI pair and the total. For 10 units at 12.50 the base is 125.00. An IPI of 5
// as a percentage gives VALOR_IPI 6.25, while as a value it gives PERCENTUAL_IPI 4.00. With a
// surcharge of 3.00 and a discount of 8.00 the total becomes 120.00.
void TF_OrdemCompraDiretaDetalheItem::CalculaTotalItem() {
    if (!ordem_.permiteAlteracao) return;
    db::TFDQuery& item = Item();
    // The product is rounded before anything is derived from it, so 3 units at 1.111 count as 3.33
    // in both the IPI and the total.
    const double base = rtl::RoundTo(Numero(item.FieldByName("QUANTIDADE")) * Numero(item.FieldByName("VALOR_UNITARIO")), 2);
    const double ipi = Numero(item.FieldByName("IPI"));
    const bool emEdicao = Editando();
    auto grava = [&](const char* campo, double valor) {
        if (emEdicao) item.FieldByName(campo).SetValue(Variant(valor));
    };
    if (item.FieldByName("TIPO_IPI").AsString() != "V") {
        grava("PERCENTUAL_IPI", ipi);
        grava("VALOR_IPI", rtl::RoundTo(ipi * base / 100, 2));
    } else {
        grava("VALOR_IPI", ipi);
        // a value-type IPI on nothing is no percentage at all
        grava("PERCENTUAL_IPI", base == 0 ? 0.0 : rtl::RoundTo(ipi / base * 100, 2));
    }
    if (emEdicao)
        grava("VALOR_TOTAL", rtl::RoundTo(base + Numero(item.FieldByName("ACRESCIMO_VALOR")) -
                                              Numero(item.FieldByName("DESCONTO_VALOR")),
                                          2));
}

// The query is closed and opened again because a new parameter value takes effect only on a fresh
// execution.
void TF_OrdemCompraDiretaDetalheItem::AbreDistribuicao() {
    Q_Distrib->Close();
    Q_Distrib->ParamByName("ID_ITEM_COMPRA").SetValue(Item().FieldByName("ID_ITEM_COMPRA").AsVariant());
    Q_Distrib->Open();
}

void TF_OrdemCompraDiretaDetalheItem::AbreTotalDistribuicao() {
    Q_TotalDistrib->Close();
    Q_TotalDistrib->ParamByName("ID_ITEM_COMPRA").SetValue(Item().FieldByName("ID_ITEM_COMPRA").AsVariant());
    Q_TotalDistrib->Open();
}

void TF_OrdemCompraDiretaDetalheItem::ConfiguraDistribuicao() {
    if (AplicacaoDireta()) {
        AbreDistribuicao();
        // The old line editor is released before the new one is created, so two forms with the
        // same name never exist at once.
        Distribuicao.reset();
        Distribuicao = ui::MakeOwned<TF_OrdemCompraDiretaDetalheItemDistribuicao>(
            "F_OrdemCompraDiretaDetalheItemDistribuicao", *this);
        gbDistribuicao->SetVisible(true);
        SetHeight(tamanhoOriginalTela);
    } else {
        // Without a line editor the include, change and delete commands return early, so a stock
        // item cannot gain lines.
        Distribuicao.reset();
        gbDistribuicao->SetVisible(false);
        SetHeight(tamanhoOriginalTela - tamanhoOriginalGrupoDistribuicao);
    }
}

// Returns true when the item may be left or saved. For a stock item it is more than a test: it
// deletes any lines left from an earlier direct application and commits, so calling it changes
// data.
bool TF_OrdemCompraDiretaDetalheItem::ValidaDistribuicao() {
    db::TFDQuery& item = Item();
    // With no row and no insertion under way there is no item to check.
    if (item.IsEmpty() && !Editando()) return true;
    const Variant id = item.FieldByName("ID_ITEM_COMPRA").AsVariant();
    if (AplicacaoDireta()) {
        if (!ordem_.permiteAlteracao) return true;
        db::TFDQuery q;
        q.SetConnection(&ConexaoGlobalLibrary());
        q.SQL().SetText(SqlSomaDistribuida);
        q.ParamByName("ID_ITEM_COMPRA").SetValue(id);
        q.Open();
        const double valor = Numero(item.FieldByName("VALOR_TOTAL"));
        // Comparing whole cents avoids false differences from binary fractions: 0.1 + 0.2 is not
        // exactly 0.3 as a double, yet both amount to 30 cents.
        if (rtl::AmountToCents(q.FieldByName("SOMA").AsFloat()) == rtl::AmountToCents(valor)) return true;
        ui::MessageDlg("Valor da distribuição divergente!\rValor do Item: " + rtl::FormatFloat("##,###,###,##0.00", valor) +
                           " , Valor distribuido: " + q.FieldByName("TEXTO").AsString(),
                       ui::TMsgDlgType::mtError, ui::mbOK);
        return false;
    }
    // A stock item keeps no distribution.
    db::TFDQuery bloco;
    bloco.SetConnection(&ConexaoGlobalLibrary());
    bloco.SQL().SetText(
        "BEGIN\n"
        "  DELETE FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA;\n"
        "  COMMIT;\n"
        "END;");
    bloco.ParamByName("ID_ITEM_COMPRA").SetValue(id);
    bloco.ExecSQL();
    return true;
}

// Shared by the typed look-up and the search dialog, so a material offered in the search also
// passes edtMaterialExit. The text refers to alias M, which a query using it must give to
// MATERIAL.
std::string TF_OrdemCompraDiretaDetalheItem::CondicaoMaterial() {
    std::string condicao =
        "M.SITUACAO = 'D'\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_MAT.FAMILIA F WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA)\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO G WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        "                  AND G.CODIGO_GRUPO = M.CODIGO_GRUPO)";
    // Direct application narrows the choice to two purchase forms and to groups where the
    // connected database user, Oracle's USER, has a row permitting direct purchase.
    if (AplicacaoDireta())
        condicao +=
            "\n   AND M.FORMA_COMPRA IN ('DI', 'AM')\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_USUARIO U WHERE U.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
            "                  AND U.CODIGO_GRUPO = M.CODIGO_GRUPO AND U.USUARIO = USER AND U.PERMITE_COMPRA_DIRETA = 1)";
    return condicao;
}

void TF_OrdemCompraDiretaDetalheItem::edtMaterialExit(ui::TObject*) {
    if (!btnMaterial->Enabled() || !Editando()) return;
    db::TFDQuery& item = Item();
    // These fields are copies of the material's data, so they are emptied together when the code
    // is blank, zero or not found. Otherwise the previous material's description and unit would
    // remain beside the new code.
    auto limpa = [&] {
        for (const char* c : {"DESCRICAO_MATERIAL", "CODIGO_UNIDADE_MEDIDA", "ID_TIPO_MATERIAL_BRC", "DESCRICAO_TIPO_MATERIAL_BRC"})
            item.FieldByName(c).Clear();
    };
    const Variant codigo = item.FieldByName("CODIGO_MATERIAL").AsVariant();
    if (codigo.IsNullOrEmpty() || codigo.AsFloat() == 0) return limpa();
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    // The left join and NVL let a material without a BRC type through, with 0 and '-' in place of
    // nulls.
    q.SQL().SetText(
        "SELECT M.DESCRICAO, M.CODIGO_UNIDADE_MEDIDA, NVL(T.ID_TIPO_MATERIAL_BRC, 0) ID_TIPO_MATERIAL_BRC,\n"
        "       NVL(T.DESCRICAO, '-') DESCRICAO_TIPO_MATERIAL_BRC\n"
        "  FROM KORVA_MAT.MATERIAL M\n"
        "  LEFT JOIN KORVA_MAT.BRC_TIPO_MATERIAL T ON T.ID_TIPO_MATERIAL_BRC = M.ID_TIPO_MATERIAL_BRC\n"
        " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND " +
        CondicaoMaterial());
    q.ParamByName("CODIGO_MATERIAL").SetValue(codigo);
    q.Open();
    if (q.IsEmpty()) {
        limpa();
        ui::MessageDlg("ATENÇÃO! Material não localizada. Por favor verifique.", ui::TMsgDlgType::mtError, ui::mbOK);
        // Abort raises a silent exception, so whatever triggered the look-up does not carry on
        // with an unknown material. The user has already seen the message.
        rtl::Abort();
    }
    item.FieldByName("DESCRICAO_MATERIAL").SetValue(q.FieldByName("DESCRICAO").AsVariant());
    item.FieldByName("CODIGO_UNIDADE_MEDIDA").SetValue(q.FieldByName("CODIGO_UNIDADE_MEDIDA").AsVariant());
    item.FieldByName("ID_TIPO_MATERIAL_BRC").SetValue(q.FieldByName("ID_TIPO_MATERIAL_BRC").AsVariant());
    item.FieldByName("DESCRICAO_TIPO_MATERIAL_BRC").SetValue(q.FieldByName("DESCRICAO_TIPO_MATERIAL_BRC").AsVariant());
}

void TF_OrdemCompraDiretaDetalheItem::btnMaterialClick(ui::TObject*) {
    if (!btnMaterial->Enabled() || !F_PesquisaGlobalXE) return;
    if (edtMaterial->CanFocus()) edtMaterial->SetFocus();
    const Variant escolhido = F_PesquisaGlobalXE->Open(
        "SELECT M.CODIGO_MATERIAL \"Código\", M.DESCRICAO \"Descrição\", M.CODIGO_UNIDADE_MEDIDA \"Unidade Medida\"\n"
        "  FROM KORVA_MAT.MATERIAL M WHERE " +
            CondicaoMaterial(),
        1, 2, 3, pgWordSearch, "Descrição");
    // A null result means nothing was picked, and the current material stays.
    if (escolhido.IsNull()) return;
    // The row may still be in browse state, and both the assignment and edtMaterialExit need it in
    // edit. The look-up is called by hand because setting the field does not fire the exit event.
    forms::PoeEmEdicao(Item());
    Item().FieldByName("CODIGO_MATERIAL").SetValue(escolhido);
    edtMaterialExit(edtMaterial);
}

void TF_OrdemCompraDiretaDetalheItem::edtTabelaExit(ui::TObject*) {
    if (!btnTabela->Enabled()) return;
    const std::string texto = rtl::Trim(edtTabela->Text());
    // Cleared before any test, so an empty, non-numeric or unknown entry is left without a
    // description.
    lblTabela->SetCaption("");
    if (texto.empty()) return;
    int64_t numero = 0;
    if (!rtl::TryStrToInt(texto, numero)) return;  // not a table number: nothing to look up
    const Variant descricao = U_RotinasGlobaisXE::BuscaValorCampo("KORVA_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO",
                                                                  "", Variant(numero));
    if (descricao.IsNull()) {
        ui::MessageDlg("ATENÇÃO! Tabela Distribuição não localizada. Por favor verifique.", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        // Unlike the material look-up this only returns: the number stays in the box and the
        // caller continues, with the empty caption showing that no table was found.
        return;
    }
    lblTabela->SetCaption(descricao.AsString());
}

void TF_OrdemCompraDiretaDetalheItem::btnTabelaClick(ui::TObject*) {
    if (!btnMaterial->Enabled() || !F_PesquisaGlobalXE) return;
    if (edtTabela->CanFocus()) edtTabela->SetFocus();
    const Variant escolhido = F_PesquisaGlobalXE->Open(
        "SELECT ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" FROM KORVA_GER.TABELA_RATEIO", 1, 2, 3, pgWordSearch,
        "Tabela");
    if (escolhido.IsNull()) return;
    // This box is not bound to a dataset, so no edit state is needed, only the text and the
    // look-up for its description.
    edtTabela->SetText(escolhido.AsString());
    edtTabelaExit(edtTabela);
}

void TF_OrdemCompraDiretaDetalheItem::btnGerarDistribuicaoClick(ui::TObject*) {
    // The package works on the item in the database, so pending changes are stored before it runs.
    // This happens even when no table number has been entered.
    GravaItemEEdita();
    const std::string texto = rtl::Trim(edtTabela->Text());
    int64_t tabela = 0;
    if (texto.empty() || !rtl::TryStrToInt(texto, tabela)) return;
    if (ui::MessageDlg("Deseja incluir a Distribuição Financeira com base na Tabela " + lblTabela->Caption() + "?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    db::TFDQuery bloco;
    bloco.SetConnection(&ConexaoGlobalLibrary());
    bloco.SQL().SetText(
        "BEGIN\n"
        "  KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA(:P_ID_TABELA_RATEIO, :P_ID_ITEM_COMPRA);\n"
        "  COMMIT;\n"
        "END;");
    bloco.ParamByName("P_ID_TABELA_RATEIO").SetValue(Variant(tabela));
    bloco.ParamByName("P_ID_ITEM_COMPRA").SetValue(Item().FieldByName("ID_ITEM_COMPRA").AsVariant());
    bloco.ExecSQL();
    // The lines were inserted by the server, so the grid shows them only after the query is
    // reopened.
    AbreDistribuicao();
}

// One path for adding and changing a line. Changing needs an existing line, and both need the line
// editor, which stock items lack.
void TF_OrdemCompraDiretaDetalheItem::EditaLinha(bool nova) {
    if (!Distribuicao || (!nova && Q_Distrib->IsEmpty())) return;
    GravaItemEEdita();
    // Read after the item is saved, so the amount still to distribute reflects the total just
    // typed. The second reading, after the line editor returns, brings in the changed line.
    AbreTotalDistribuicao();
    if (nova) Distribuicao->NovoRegistro(*Q_Distrib);
    else Distribuicao->AlteraRegistro(*Q_Distrib);
    AbreTotalDistribuicao();
}

void TF_OrdemCompraDiretaDetalheItem::btnIncluiDistribClick(ui::TObject*) { EditaLinha(true); }

void TF_OrdemCompraDiretaDetalheItem::btnAlteraDistribClick(ui::TObject*) { EditaLinha(false); }

void TF_OrdemCompraDiretaDetalheItem::btnExcluiDistribClick(ui::TObject*) {
    if (!Distribuicao || Q_Distrib->IsEmpty()) return;
    Distribuicao->ExcluiRegistro(*Q_Distrib, true, ui::mrNo);
    // The totals are read again so that a deleted line's share counts as undistributed: removing a
    // stored 250.00 from a fully distributed 1000.00 leaves 250.00 to assign.
    AbreTotalDistribuicao();
}
