// The grid suite's view: summaries, grouping, bands, the new-item row and
// the per-column editors, driven as a user and a script drive them.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "platform/db/MemData.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Script.h"
#include "platform/ui/ScriptedInteraction.h"
#include "platform/ui/StdCtrls.h"

using namespace ui;

namespace {

// Opens a form with four in-memory items and a two-band grid over them, which the fixture below
// builds anew for each of its tests. The tests act through the view's methods, through TFormDriver
// as a user would, or through script text, then compare what the grid shows with what Q_Item
// holds. The dataset's current row is shared by all these paths, so the order of steps within a
// test matters.
class TF_Itens : public TForm {
public:
    TF_Itens() {
        // Key preview lets the form handle a key before the focused control does; the item tests
        // that send Enter or F3 to the grid switch it off first.
        SetKeyPreview(true);
        Q_Item.AddField("CODIGO_PRODUTO", db::ftString, 10);
        Q_Item.AddField("TIPO_UNIDADE", db::ftString, 1);
        Q_Item.AddField("QUANTIDADE", db::ftFloat);
        Q_Item.AddField("VALOR_TOTAL", db::ftFloat);
        Q_Item.AddField("ATIVO", db::ftString, 1);
        Q_Item.AddField("OBSERVACAO", db::ftString, 400);
        Q_Item.AddField("NOME", db::ftString, 30);
        Q_Item.CreateDataSet();
        AddRow("A1", "U", 10, 1000, "S");
        AddRow("B2", "P", 950.5, 500, "N");
        AddRow("C3", "U", 2, 250.25, "S");
        // The empty optionals leave QUANTIDADE and VALOR_TOTAL null, so the summary tests can tell
        // a null from a zero.
        AddRow("D4", "P", {}, {}, "N");
        Q_Item.First();
        DS_Item.SetDataSet(&Q_Item);

        E_Outro = &CreateControl<TEdit>(*this, "E_Outro", this);
        DTV = &CreateControl<TcxGridDBBandedTableView>(*this, "DTV", this);
        DTV->AddBand("Produto");
        DTV->AddBand("Valores");
        // The tests address columns by the order they are added here, from 0 for Produto to 6 for
        // Nome, so a column put in between shifts their numbers. A column that sets no BandIndex
        // lands in band 0.
        auto& produto = DTV->AddColumn("CODIGO_PRODUTO", "Produto", 80);
        produto.Kind = TColumnKind::ckButton;
        produto.Properties.OnButtonClick = [this](TObject*) { ++buttonClicks; };
        auto& tipo = DTV->AddColumn("TIPO_UNIDADE", "Tipo Und", 60);
        tipo.Kind = TColumnKind::ckLookup;
        // The first text of each pair is stored in the field; the second is what the cell shows
        // and the user types.
        tipo.LookupItems = {{"U", "Unidade"}, {"P", "Peso"}};
        auto& qtd = DTV->AddColumn("QUANTIDADE", "Quantidade", 70);
        qtd.BandIndex = 1;
        qtd.Properties.OnValidate = [](TObject*, rtl::Variant& v, std::string& error, bool& refuse) {
            if (v.AsString().starts_with("-")) {
                refuse = true;
                error = "Quantidade negativa";
            }
        };
        auto& total = DTV->AddColumn("VALOR_TOTAL", "Total", 90);
        total.BandIndex = 1;
        total.ReadOnly = true;
        auto& ativo = DTV->AddColumn("ATIVO", "Ativo", 40);
        ativo.Kind = TColumnKind::ckCheck;
        ativo.BandIndex = 1;
        DTV->AddColumn("OBSERVACAO", "Observação", 120).Kind = TColumnKind::ckMemo;
        auto& nome = DTV->AddColumn("NOME", "Nome", 100);
        nome.Kind = TColumnKind::ckComboBox;
        // Reads names when the list opens, so a test changes what is offered just by assigning
        // names. Column 6 is this same column, reached by its number.
        nome.Properties.OnInitPopup = [this](TObject*) {
            // The names offered are reloaded by code each time the list opens.
            DTV->Columns(6).Items.Clear();
            for (const auto& n : names) DTV->Columns(6).Items.Add(n);
        };
        DTV->SetDataSource(&DS_Item);
    }

    // Appends and posts one row, leaving an absent quantity or total unassigned and so null. The
    // dataset stays on the new row, which is why the constructor calls First() after the last one.
    void AddRow(const char* code, const char* unit, std::optional<double> qty, std::optional<double> total,
                const char* active) {
        Q_Item.Append();
        Q_Item.FieldByName("CODIGO_PRODUTO").SetAsString(code);
        Q_Item.FieldByName("TIPO_UNIDADE").SetAsString(unit);
        if (qty) Q_Item.FieldByName("QUANTIDADE").SetAsFloat(*qty);
        if (total) Q_Item.FieldByName("VALOR_TOTAL").SetAsFloat(*total);
        Q_Item.FieldByName("ATIVO").SetAsString(active);
        Q_Item.Post();
    }

    // Declared before DS_Item, so the data source that points at it is destroyed first.
    db::TClientDataSet Q_Item{"Q_Item"};
    db::TDataSource DS_Item;
    TEdit* E_Outro;
    TcxGridDBBandedTableView* DTV;
    int buttonClicks = 0;
    std::vector<std::string> names{"ALFA", "BETA"};
};

// Googletest makes a new fixture object for each test and TearDown destroys the form, so rows
// changed by one test do not reach the next. The form pointer must not be used after TearDown.
class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &Application().CreateForm<TF_Itens>("F_Itens");
        form->Show();
    }
    void TearDown() override { Application().DestroyComponents(); }
    // Reads the current row only, as text with a decimal comma, so 12.5 comes back as "12,5".
    std::string Field(const char* name) { return form->Q_Item.FieldByName(name).AsString(); }
    TScriptedInteraction script;
    TF_Itens* form = nullptr;
};

TEST_F(GridViewTest, FooterAndGroupSummariesFollowTheRows) {
    TcxGridDBBandedTableView& g = *form->DTV;
    g.ShowFooter = true;
    g.FooterSummaryItems = {{"VALOR_TOTAL", TcxSummaryKind::skSum, ",0.00"},
                            {"QUANTIDADE", TcxSummaryKind::skSum, ",0.000"},
                            {"QUANTIDADE", TcxSummaryKind::skCount, ""},
                            {"QUANTIDADE", TcxSummaryKind::skMax, "0.0"}};
    // 1000 + 500 + 250.25 = 1750.25, and the null total of D4 adds nothing. The quantities are 10
    // + 950.5 + 2 = 962.5.
    EXPECT_EQ(g.FooterSummaryText(0), "1.750,25");
    EXPECT_EQ(g.FooterSummaryText(1), "962,500");
    EXPECT_EQ(g.FooterSummaryText(2), "3");  // the null quantity is not counted
    EXPECT_EQ(g.FooterSummaryText(3), "950,5");
    EXPECT_EQ(g.FooterSummaryTextOf("valor_total"), "1.750,25");
    EXPECT_EQ(g.FooterSummaryTextOf("NOME"), "");

    // The row being edited counts with what it holds now.
    form->Q_Item.First();
    form->Q_Item.Edit();
    form->Q_Item.FieldByName("VALOR_TOTAL").SetAsFloat(10);
    // The unposted 10 stands in for A1's 1000: 10 + 500 + 250.25 = 760.25.
    EXPECT_EQ(g.FooterSummaryText(0), "760,25");
    // Cancelling brings the 1000 back, which the group total of 1.250,25 below depends on.
    form->Q_Item.Cancel();

    g.Columns(1).GroupIndex = 0;
    g.GroupSummaryItems = {{"VALOR_TOTAL", TcxSummaryKind::skSum, ",0.00"}, {"CODIGO_PRODUTO", TcxSummaryKind::skCount, ""}};
    struct Row {
        const char* caption;
        const char* total;
        const char* count;
    };
    // Peso holds B2 and D4: 500 plus a null stays 500,00, and the count is 2 because it counts
    // product codes, which D4 does have. Unidade holds A1 and C3, 1000 + 250.25.
    const Row rows[] = {{"Tipo Und : Peso", "500,00", "2"}, {"Tipo Und : Unidade", "1.250,25", "2"}};
    ASSERT_EQ(g.GroupCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].caption);
        EXPECT_EQ(g.Group(i).Caption, rows[i].caption);
        EXPECT_EQ(g.GroupSummaryText(i, 0), rows[i].total);
        EXPECT_EQ(g.GroupSummaryText(i, 1), rows[i].count);
    }

    // An empty grid sums nothing and counts none.
    form->Q_Item.EmptyDataSet();
    EXPECT_EQ(g.FooterSummaryText(0), "");
    EXPECT_EQ(g.FooterSummaryText(2), "0");
    EXPECT_EQ(g.GroupCount(), 0);
}

TEST_F(GridViewTest, GroupsExpandAndCollapse) {
    TcxGridDBBandedTableView& g = *form->DTV;
    EXPECT_EQ(g.VisibleRowCount(), 4);
    // GroupIndex decides the level, not the order of assignment: the captions still start with
    // Tipo Und although Ativo is set first.
    g.Columns(4).GroupIndex = 1;  // second level: active
    g.Columns(1).GroupIndex = 0;
    ASSERT_EQ(g.GroupCount(), 2);  // P+N and U+S
    EXPECT_EQ(g.Group(0).Caption, "Tipo Und : Peso; Ativo : N");
    // Both levels share one heading for each combination of values, so this is 2 headings + 4
    // rows.
    EXPECT_EQ(g.VisibleRowCount(), 6);
    g.FullCollapse();
    EXPECT_EQ(g.VisibleRowCount(), 2);
    g.SetGroupExpanded(1, true);
    EXPECT_FALSE(g.Group(0).Expanded);
    EXPECT_TRUE(g.Group(1).Expanded);
    // 2 headings and the 2 rows of the expanded group, A1 and C3.
    EXPECT_EQ(g.VisibleRowCount(), 4);
    // The state belongs to the values: a new row in a collapsed group stays hidden.
    form->AddRow("E5", "P", 1, 1, "N");
    EXPECT_EQ(g.VisibleRowCount(), 4);
    g.FullExpand();
    EXPECT_EQ(g.VisibleRowCount(), 7);
    EXPECT_NE(TFormDriver(*form).State().find("[-] Tipo Und : Peso; Ativo : N (3)"), std::string::npos);
}

TEST_F(GridViewTest, BandWidthIsItsVisibleColumns) {
    TcxGridDBBandedTableView& g = *form->DTV;
    EXPECT_EQ(g.BandCount(), 2);
    EXPECT_EQ(g.BandWidth(0), 80 + 60 + 120 + 100);
    EXPECT_EQ(g.BandWidth(1), 70 + 90 + 40);
    // Hiding Quantidade takes its 70 out of the band, from 200 down to 130, and the band heading
    // in the driver's text follows.
    g.Columns(2).Visible = false;
    EXPECT_EQ(g.BandWidth(1), 90 + 40);
    EXPECT_NE(TFormDriver(*form).State().find("Produto (360) | Valores (130)"), std::string::npos);
}

TEST_F(GridViewTest, NewItemRowAppendsAndEnterWalksTheCells) {
    TcxGridDBBandedTableView& g = *form->DTV;
    TFormDriver d(*form);
    EXPECT_THROW(g.ClickNewItemRow(), rtl::Exception);  // not shown
    g.NewItemRow.Visible = true;
    g.GoToNextCellOnEnter = true;
    form->SetKeyPreview(false);
    EXPECT_NE(d.State().find("Clique aqui para incluir um novo registro"), std::string::npos);
    d.ClickNewItemRow("DTV");
    EXPECT_EQ(form->Q_Item.State(), db::dsInsert);
    EXPECT_EQ(g.SelectedIndex(), 0);
    // The newline counts as Enter: "F6" goes into column 0 and the selection moves to column 1.
    // The bare Enter then passes Tipo Und without a value, and "3\n" fills Quantidade and moves on
    // to column 3.
    d.Type("F6\n");
    EXPECT_EQ(g.SelectedIndex(), 1);
    d.Key("Enter");
    d.Type("3\n");
    EXPECT_EQ(g.SelectedIndex(), 3);
    EXPECT_EQ(Field("CODIGO_PRODUTO"), "F6");
    EXPECT_EQ(Field("QUANTIDADE"), "3");
    // Past the last column the row is written and the next row starts at the first column.
    for (int i = 0; i < 4; ++i) d.Key("Enter");
    // From column 3, three Enters reach columns 4, 5 and 6 and the fourth posts the row. The
    // dataset is browsing afterwards, so no second insert has been opened.
    EXPECT_EQ(form->Q_Item.State(), db::dsBrowse);
    EXPECT_EQ(g.SelectedIndex(), 0);
    EXPECT_EQ(form->Q_Item.RecordCount(), 5);

    // A read-only grid takes no new row.
    g.SetReadOnly(true);
    d.ClickNewItemRow("DTV");
    EXPECT_EQ(form->Q_Item.State(), db::dsBrowse);
}

TEST_F(GridViewTest, ColumnEditorsTakeWhatTheUserTypes) {
    TFormDriver d(*form);
    // Rows are chosen counting from 1, so this is B2, with a total of 500 and ATIVO at N.
    d.ChooseRow("DTV", 2);
    struct Row {
        const char* column;
        const char* typed;
        const char* field;
        const char* stored;
        const char* shown;  // the cell as the grid shows it
    };
    // The entries run in order on one row and build on each other: the second "on" finds the box
    // already ticked, and "off" then clears it. A column may be named by caption or by field.
    // Lookup and combo texts match in any case, and the combo stores its item's spelling, so
    // "beta" becomes BETA.
    const Row rows[] = {
        {"Produto", "X9", "CODIGO_PRODUTO", "X9", "X9"},
        {"Tipo Und", "unidade", "TIPO_UNIDADE", "U", "Unidade"},
        {"QUANTIDADE", "12,5", "QUANTIDADE", "12,5", "12,5"},
        {"Total", "99", "VALOR_TOTAL", "500", "500"},  // read-only column
        {"Ativo", "on", "ATIVO", "S", "[X]"},
        {"Ativo", "on", "ATIVO", "S", "[X]"},  // already ticked: stays
        {"Ativo", "off", "ATIVO", "N", "[ ]"},
        {"Observação", "linha 1\r\nlinha 2", "OBSERVACAO", "linha 1\r\nlinha 2", "linha 1\r\nlinha 2"},
        {"Nome", "beta", "NOME", "BETA", "BETA"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.column) + " " + r.typed);
        d.TypeInCell("DTV", r.column, r.typed);
        EXPECT_EQ(Field(r.field), r.stored);
        EXPECT_EQ(form->DTV->CellText(form->DTV->FindColumn(r.column)), r.shown);
    }
    EXPECT_EQ(form->Q_Item.RecNo(), 2);

    // The drop-down shows what code loaded last; an item no longer offered is refused.
    form->names = {"GAMA"};
    // The messages the refused values below should raise, listed in the order the steps cause
    // them; Verify() settles whether they came.
    script.Message("\"BETA\" is not an item of the column Nome").Message("Quantidade negativa");
    TInteractionScope scope(script);
    d.TypeInCell("DTV", "Nome", "GAMA");
    EXPECT_EQ(Field("NOME"), "GAMA");
    d.TypeInCell("DTV", "Nome", "BETA");
    EXPECT_EQ(Field("NOME"), "GAMA");
    // A refused value is not written and stays in the cell's editor.
    d.TypeInCell("DTV", "QUANTIDADE", "-1");
    EXPECT_EQ(Field("QUANTIDADE"), "12,5");
    EXPECT_TRUE(form->DTV->EditorMode());
    EXPECT_EQ(form->DTV->EditorText(), "-1");
    script.Verify();
    // An unknown column raises an exception instead of a message, so the script needs no entry for
    // it.
    EXPECT_THROW(d.TypeInCell("DTV", "Preço", "1"), rtl::Exception);
}

TEST_F(GridViewTest, ButtonAndF3CallOneHandler) {
    TFormDriver d(*form);
    form->SetKeyPreview(false);
    d.ClickCellButton("DTV", "Produto");
    EXPECT_EQ(form->buttonClicks, 1);
    // The click leaves the focus in the grid, which lets the F3 that follows reach it.
    EXPECT_EQ(form->ActiveControl(), form->DTV);
    d.Key("F3");
    EXPECT_EQ(form->buttonClicks, 2);
    // F3 in another column and a click on a column without a button do nothing.
    form->DTV->SetSelectedIndex(2);
    d.Key("F3");
    EXPECT_EQ(form->buttonClicks, 2);
    script.Message("The column Quantidade of DTV has no button");
    TInteractionScope scope(script);
    d.ClickCellButton("DTV", "Quantidade");
    EXPECT_EQ(form->buttonClicks, 2);
    script.Verify();
}

TEST_F(GridViewTest, ScriptTypesIntoCellsAndClicksTheirButtons) {
    form->DTV->NewItemRow.Visible = true;
    // newrow comes first so that the cells fill a fresh row and not the current one. A caption
    // with a space goes in quotes. No command posts the row, hence dsInsert below.
    const std::string text =
        "newrow DTV\n"
        "cell DTV CODIGO_PRODUTO Z1\n"
        "cellbutton DTV Produto\n"
        "cell DTV \"Tipo Und\" Peso\n"
        "cell DTV Ativo on\n";
    TListCommandSource source(ParseScript(text));
    std::ostringstream out;
    TScriptRunner runner(source, out);
    EXPECT_TRUE(runner.Run([] {})) << out.str();
    EXPECT_EQ(form->Q_Item.State(), db::dsInsert);
    EXPECT_EQ(Field("CODIGO_PRODUTO"), "Z1");
    EXPECT_EQ(Field("TIPO_UNIDADE"), "P");
    EXPECT_EQ(Field("ATIVO"), "S");
    EXPECT_EQ(form->buttonClicks, 1);
}

TEST_F(GridViewTest, FindChoosesTheRowHoldingTheText) {
    // Each call has its own source but writes to the caller's stream, so out gathers the messages
    // of several runs.
    auto run = [](const std::string& text, std::ostringstream& out) {
        TListCommandSource source(ParseScript(text));
        return TScriptRunner(source, out).Run([] {});
    };
    std::ostringstream out;
    // by field name and by caption; whole numbers read as they are shown
    ASSERT_TRUE(run("find DTV CODIGO_PRODUTO C3\n", out)) << out.str();
    EXPECT_EQ(form->Q_Item.RecNo(), 3);
    ASSERT_TRUE(run("find DTV Quantidade 10\n", out)) << out.str();
    EXPECT_EQ(Field("CODIGO_PRODUTO"), "A1");
    // sorted by a title click, the first row shown is the one chosen
    form->Q_Item.SetIndexFieldNames("ATIVO;CODIGO_PRODUTO");
    // In index order the rows are B2, D4, A1, C3, so B2 is the first of the two holding N.
    ASSERT_TRUE(run("find DTV ATIVO N\n", out)) << out.str();
    EXPECT_EQ(Field("CODIGO_PRODUTO"), "B2");
    // a text no row holds fails the line and leaves the row where it was
    EXPECT_FALSE(run("find DTV CODIGO_PRODUTO Z9\n", out));
    EXPECT_NE(out.str().find("No row of DTV holds Z9 in CODIGO_PRODUTO"), std::string::npos) << out.str();
    EXPECT_EQ(Field("CODIGO_PRODUTO"), "B2");
    EXPECT_FALSE(run("find DTV SEM_COLUNA 1\n", out));
}

// Three levels: invoices, their containers, the containers' products, each
// dataset holding the rows of every master (as the order editor's do).
class TF_Niveis : public TForm {
public:
    TF_Niveis() {
        SetKeyPreview(true);
        // Fills a dataset of float fields. Each inner list is one row whose values go to the
        // fields by position, so it may not be longer than the field list. The fields are added
        // before CreateDataSet, and First() goes back from the last row appended.
        auto cria = [](db::TClientDataSet& d, std::initializer_list<const char*> campos,
                       std::initializer_list<std::vector<double>> linhas) {
            for (const char* c : campos) d.AddField(c, db::ftFloat);
            d.CreateDataSet();
            for (const auto& l : linhas) {
                d.Append();
                for (size_t i = 0; i < l.size(); ++i) d.Fields()[static_cast<int>(i)].SetAsFloat(l[i]);
                d.Post();
            }
            d.First();
        };
        cria(Q_Invoice, {"ID_INVOICE"}, {{1}, {2}});
        // Container 20 stands between the two of invoice 1, so a row number in a detail view is
        // not a record number: row 2 under invoice 1 is record 3.
        cria(Q_Container, {"ID_CONTAINER", "ID_INVOICE"}, {{10, 1}, {20, 2}, {11, 1}});
        cria(Q_Produto, {"ID_CONTAINER", "QUANTIDADE"}, {{10, 5}, {20, 7}, {11, 3}, {10, 2}});
        DS_Invoice.SetDataSet(&Q_Invoice);
        DS_Container.SetDataSet(&Q_Container);
        DS_Produto.SetDataSet(&Q_Produto);
        cxGrid1 = &CreateControl<TcxGrid>(*this, "cxGrid1", this);
        DTVInvoice = &CreateControl<TcxGridDBTableView>(*this, "DTVInvoice", cxGrid1);
        DTVContainer = &CreateControl<TcxGridDBTableView>(*this, "DTVContainer", cxGrid1);
        DTVProduto = &CreateControl<TcxGridDBTableView>(*this, "DTVProduto", cxGrid1);
        DTVInvoice->SetDataSource(&DS_Invoice);
        // KeyFieldNames identifies a master row, and DetailKeyFieldNames names the field in the
        // view below that must hold the same value. ID_INVOICE ties containers to invoices and
        // ID_CONTAINER ties products to containers.
        DTVInvoice->DataController.KeyFieldNames = "ID_INVOICE";
        DTVContainer->SetDataSource(&DS_Container);
        DTVContainer->DataController.KeyFieldNames = "ID_CONTAINER";
        DTVContainer->DataController.DetailKeyFieldNames = "ID_INVOICE";
        DTVProduto->SetDataSource(&DS_Produto);
        DTVProduto->DataController.DetailKeyFieldNames = "ID_CONTAINER";
        DTVProduto->ShowFooter = true;
        DTVProduto->FooterSummaryItems = {{"QUANTIDADE", TcxSummaryKind::skSum, ",0.000"}};
        // The order of the Add calls sets the depth: invoices 0, containers 1, products 2.
        cxGrid1->Levels().Add(*DTVInvoice).Add(*DTVContainer).Add(*DTVProduto);
    }
    db::TClientDataSet Q_Invoice{"Q_Invoice"}, Q_Container{"Q_Container"}, Q_Produto{"Q_Produto"};
    db::TDataSource DS_Invoice, DS_Container, DS_Produto;
    TcxGrid* cxGrid1;
    TcxGridDBTableView *DTVInvoice, *DTVContainer, *DTVProduto;
};

class GridLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &Application().CreateForm<TF_Niveis>("F_Niveis");
        form->Show();
    }
    void TearDown() override { Application().DestroyComponents(); }
    // Runs a script and returns false when a line fails. The output collects in out over the whole
    // test, so a failure also prints what earlier runs wrote.
    bool Run(const std::string& text) {
        TListCommandSource source(ParseScript(text));
        TScriptRunner runner(source, out);
        return runner.Run([] {});
    }
    double Id(db::TDataSet& d, const char* f) { return d.FieldByName(f).AsFloat(); }
    std::ostringstream out;
    TF_Niveis* form = nullptr;
};

TEST_F(GridLevelsTest, DetailsFollowTheMasterRowAndItsKey) {
    TF_Niveis& f = *form;
    EXPECT_EQ(f.DTVContainer->MasterView(), f.DTVInvoice);
    EXPECT_EQ(f.DTVProduto->Level()->Depth(), 2);
    EXPECT_TRUE(f.DTVInvoice->IsMaster());
    EXPECT_FALSE(f.DTVProduto->IsMaster());
    EXPECT_EQ(f.cxGrid1->ActiveView(), f.DTVInvoice);
    EXPECT_EQ(f.DTVContainer->ChooserRowCount(), 2);  // containers 10 and 11 of invoice 1
    // a collapsed master row keeps its details from being chosen
    EXPECT_THROW(f.DTVContainer->ChooseRow(1), rtl::Exception);
    // Row 2 under invoice 1 is container 11, whose one product has quantity 3. Each master row is
    // expanded before a row below it is chosen, because a collapsed one refuses the choice.
    ASSERT_TRUE(Run("expand DTVInvoice 1\nexpand DTVContainer 2\nrow DTVProduto 1\n")) << out.str();
    EXPECT_EQ(Id(f.Q_Container, "ID_CONTAINER"), 11);
    EXPECT_EQ(Id(f.Q_Produto, "QUANTIDADE"), 3);
    EXPECT_EQ(f.cxGrid1->FocusedView(), f.DTVProduto);
    EXPECT_EQ(f.cxGrid1->FocusedLevel(), f.DTVProduto->Level());
    // The footer sums only the products under the current container: 3, not the 17 of the whole
    // dataset.
    EXPECT_EQ(f.DTVProduto->FooterText(), "QUANTIDADE = 3,000");
    // the second invoice: one container, its one product
    ASSERT_TRUE(Run("expand DTVInvoice 2\nexpand DTVContainer 1\nrow DTVProduto 1\n")) << out.str();
    EXPECT_EQ(Id(f.Q_Container, "ID_CONTAINER"), 20);
    EXPECT_EQ(f.DTVContainer->ChooserRowCount(), 1);
    EXPECT_EQ(Id(f.Q_Produto, "QUANTIDADE"), 7);
    // find looks among the rows a detail view shows under its master only
    EXPECT_FALSE(Run("find DTVContainer ID_CONTAINER 10\n"));
    ASSERT_TRUE(Run("expand DTVInvoice 1\nfind DTVContainer ID_CONTAINER 11\n")) << out.str();
    EXPECT_EQ(Id(f.Q_Container, "ID_CONTAINER"), 11);
    // an invoice without containers shows none
    f.Q_Invoice.Append();
    f.Q_Invoice.FieldByName("ID_INVOICE").SetAsFloat(3);
    f.Q_Invoice.Post();
    // The new invoice 3 is still current after Post, and no container carries its key.
    EXPECT_EQ(f.DTVContainer->ChooserRowCount(), 0);
}

TEST_F(GridLevelsTest, LeftCollapsesRightExpandsAndDownStaysUnderTheMaster) {
    TF_Niveis& f = *form;
    ASSERT_TRUE(Run("row DTVInvoice 1\nkey Right\n")) << out.str();
    EXPECT_TRUE(f.DTVInvoice->RowExpanded());
    ASSERT_TRUE(Run("expand DTVContainer 1\nrow DTVProduto 1\nkey Down\nkey Down\n")) << out.str();
    // container 10 has the products of rows 1 and 4: Down skips the others and stops at the last
    EXPECT_EQ(f.Q_Produto.RecNo(), 4);
    // The first Down went from record 1 to record 4, past 2 and 3; the second had no further row
    // of container 10 to go to.
    EXPECT_EQ(Id(f.Q_Produto, "QUANTIDADE"), 2);
    ASSERT_TRUE(Run("row DTVInvoice 1\nkey Left\n")) << out.str();
    EXPECT_FALSE(f.DTVInvoice->RowExpanded());
    // Invoice 1 is collapsed again, so its containers cannot be chosen. In a script this fails the
    // line and writes the reason to the output, where a direct ChooseRow throws.
    EXPECT_FALSE(Run("row DTVContainer 1\n"));
    EXPECT_NE(out.str().find("collapsed"), std::string::npos) << out.str();
    // in a view without details Left and Right still move between columns
    EXPECT_FALSE(Run("collapse DTVProduto 1\n"));
}

}  // namespace
