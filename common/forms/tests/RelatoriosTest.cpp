// Column listings, the preview's navigation, the report forms' click guard
// and exports, the consult sort at the markers and the fifth-generation
// editor's delete and close question.
#include <gtest/gtest.h>

#include "platform/print/tests/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "BancoDemo.h"
#include "common/forms/C_Consult_Form5.h"
#include "common/forms/C_DetailGrid5.h"
#include "common/forms/C_Print_Form.h"
#include "common/forms/C_Print_Form5.h"
#include "common/forms/U_Listagem.h"
#include "common/forms/U_Listagem5.h"
#include "common/forms/U_Preview.h"
#include "common/forms/U_RelatorioExportar.h"
#include "platform/print/DBPipeline.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;
using ui::TScriptedInteraction;

// Shares one open query over the demo clients, a grid built on demand and a temporary folder for
// exports. The data source points to q_ and the scope to script_, so the declaration order of the
// members matters.
class RelatoriosTest : public ::testing::Test {
protected:
    void SetUp() override {
        q_.SetDatabaseName("Data_Base");
        q_.SQL().SetText("SELECT CODIGO, NOME, CIDADE, LIMITE FROM KORVA.DEMO_CLIENTE ORDER BY CODIGO");
        q_.Open();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        pasta_ = std::filesystem::temp_directory_path() / ("korva_forms_rel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override {
        // The form goes first, while the data source its grid may still be bound to exists.
        form_.reset();
        std::filesystem::remove_all(pasta_);
    }
    // Builds a new form with a grid over the client query, one column per pair of field name and
    // width in pixels. The new form replaces the previous one, so a grid returned earlier must not
    // be used after another call.
    ui::TDBGrid& Grade(std::initializer_list<std::pair<const char*, int>> colunas) {
        form_ = ui::MakeOwned<ui::TForm>("F_Grade");
        auto& grid = ui::CreateControl<ui::TDBGrid>(*form_, "Grade", form_.get());
        grid.SetDataSource(&ds_);
        for (const auto& [campo, largura] : colunas) grid.AddColumn(campo, campo, largura);
        return grid;
    }

    testes::BancoDemo banco_;
    db::TQuery q_{"Q_Clientes"};
    db::TDataSource ds_{&q_};
    ui::TOwned<ui::TForm> form_;
    std::filesystem::path pasta_;
    TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

// The column widths decide the page. 50 + 250 + 120 = 420 pixels stay in portrait and 50 + 500 +
// 300 = 850 turn the page to landscape. A column of 2000 fits neither way and is left out, so two
// of the three remain.
TEST_F(RelatoriosTest, ListingTurnsToLandscapeAndDropsAColumnTooWide) {
    struct Caso {
        const char* nome;
        std::initializer_list<std::pair<const char*, int>> colunas;
        print::TOrientation orientacao;
        int colunasNoRelatorio;
        bool rodapeMovido;
    } casos[] = {
        {"fits in portrait", {{"CODIGO", 50}, {"NOME", 250}, {"CIDADE", 120}}, print::TOrientation::Portrait, 3, false},
        {"needs landscape", {{"CODIGO", 50}, {"NOME", 500}, {"CIDADE", 300}}, print::TOrientation::Landscape, 3, true},
        {"one column too wide", {{"CODIGO", 50}, {"NOME", 2000}, {"CIDADE", 120}}, print::TOrientation::Landscape, 2,
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::TDBGrid& grid = Grade(c.colunas);
        TF_Listagem listagem;
        // The position is read before CriaRelatorio, because in landscape that call moves the
        // label to the right by 328 pixels, converted to millimetres.
        const double emissao = listagem.QRLabel5->Left;
        listagem.CriaRelatorio(grid);
        EXPECT_EQ(listagem.Report.PageSetup.Orientation, c.orientacao);
        // Header and detail must hold the same number of items, or labels and values would no
        // longer pair up.
        EXPECT_EQ(static_cast<int>(listagem.ColumnHeaderBand1.Components().size()), c.colunasNoRelatorio);
        EXPECT_EQ(static_cast<int>(listagem.DetailBand1.Components().size()), c.colunasNoRelatorio);
        EXPECT_NEAR(listagem.QRLabel5->Left - emissao, c.rodapeMovido ? forms::PixelsToMm(328) : 0, 1e-9);
        // No item may pass the printable width, also after a column was dropped.
        for (const auto& item : listagem.DetailBand1.Components())
            EXPECT_LE(item->Left + item->Width, listagem.Report.PageSetup.PrintableWidth());
        EXPECT_GE(listagem.Report.Generate().Pages.size(), 1u);
        // The grid lets go of the data source before the next pass replaces its form.
        grid.SetDataSource(nullptr);
    }
}

// The two overloads treat hidden columns differently: a plain grid lists all 3 although CIDADE is
// hidden, while a banded view lists 1 of its 2.
TEST_F(RelatoriosTest, FifthListingTakesHiddenColumnsOfAPlainGridButNotOfABandedView) {
    ui::TDBGrid& grid = Grade({{"CODIGO", 50}, {"NOME", 250}, {"CIDADE", 120}});
    grid.Columns(2).Visible = false;
    TF_Listagem5 deGrade;
    deGrade.CriaRelatorio(grid);
    EXPECT_EQ(deGrade.DetailBand1.Components().size(), 3u);
    auto& banded = ui::CreateControl<ui::TcxGridDBBandedTableView>(*form_, "Banded", form_.get());
    banded.SetDataSource(&ds_);
    banded.AddColumn("CODIGO", "Código", 50);
    banded.AddColumn("NOME", "Nome", 250).Visible = false;
    TF_Listagem5 deBanded;
    deBanded.CriaRelatorio(banded);
    ASSERT_EQ(deBanded.DetailBand1.Components().size(), 1u);
    // The remaining item is CODIGO, a number, and numbers are aligned to the right. The cast to a
    // reference throws if the item is of another type.
    EXPECT_EQ(dynamic_cast<print::TDBText&>(*deBanded.DetailBand1.Components()[0]).Alignment, print::TAlignment::Right);
    banded.SetDataSource(nullptr);
    grid.SetDataSource(nullptr);
}

// The whole navigation runs inside one modal opening, so each step starts from the page the
// previous one left.
TEST_F(RelatoriosTest, PreviewNavigatesPagesAndScrolls) {
    print::TDBPipeline pipeline(q_);
    print::TReport relatorio;
    relatorio.DataPipeline = &pipeline;
    relatorio.Detail.Height = 120;  // two rows a page: 5 rows, 3 pages
    relatorio.Detail.Add<print::TDBText>("T_Nome").DataField = "NOME";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    script_.Modal("F_Preview", [&](TFormDriver& d) {
        TF_Preview& p = *preview;
        EXPECT_EQ(p.PageCount(), 3);
        EXPECT_EQ(p.AbsolutePageNo(), 1);
        EXPECT_EQ(p.RaruzoComboBox1->Text(), "Largura da Página");
        struct Passo {
            const char* botao;
            int pagina;
        } passos[] = {{"SpeedButton5", 2}, {"SpeedButton6", 3}, {"SpeedButton5", 3}, {"SpeedButton4", 2},
                      {"SpeedButton3", 1}, {"SpeedButton4", 1}};
        // The clicks walk 1, 2, 3 and back, and include one step past each end: next on page 3
        // stays on 3, previous on page 1 stays on 1. The page box must show the same number every
        // time.
        for (const Passo& s : passos) {
            d.Click(s.botao);
            EXPECT_EQ(p.AbsolutePageNo(), s.pagina) << s.botao;
            EXPECT_EQ(p.NumEdit1->Value(), s.pagina) << s.botao;
        }
        // a typed page number and Enter; beyond the last page stops at it
        d.SetText("NumEdit1", "2");
        d.Key("Enter");
        EXPECT_EQ(p.AbsolutePageNo(), 2);
        d.SetText("NumEdit1", "99");
        d.Key("Enter");
        EXPECT_EQ(p.AbsolutePageNo(), 3);
        // Page Down at the bottom of the last page stays there
        d.Key("Ctrl+End");
        d.Key("End");
        d.Key("PgDn");
        EXPECT_EQ(p.AbsolutePageNo(), 3);
        // The lowest scroll position is the page height less the visible height. The max with 0
        // covers a page shorter than the window, which cannot scroll.
        EXPECT_EQ(p.VertPosition(), std::max(0, p.VertRange() - TF_Preview::VisibleHeight));
        d.Key("Ctrl+Home");
        EXPECT_EQ(p.AbsolutePageNo(), 1);
        d.Select("RaruzoComboBox1", "50%");
        EXPECT_EQ(p.ZoomPercent(), 50);
        d.Select("RaruzoComboBox1", "Página Inteira");
        // Whole page has no fixed percentage and is reported as -1, so code that calculates with
        // ZoomPercent must handle that value first.
        EXPECT_EQ(p.ZoomPercent(), -1);
        // Choosing a zoom gives the focus back to the page number box.
        EXPECT_EQ(d.Form().ActiveControl(), p.NumEdit1);
        d.Click("B_Imprime");  // the print dialog cancelled: nothing is printed
        d.Key("Esc");
    });
    // Answers the print dialog that B_Imprime opens in the script above. It has to be queued
    // before Execute, which runs the preview to its end.
    script_.Print(false);
    preview->Execute(relatorio);
    script_.Verify();
}

// Report form whose handlers count their calls. The first clicks both buttons again while it is
// still running; the second fails with an exception.
struct TelaRelatorio : TF_Print_Form {
    int chamadas = 0;
    void B_VisualizaClick(ui::TObject*) override {
        ++chamadas;
        // Without the guard this click would enter the same handler again and never stop.
        B_Visualiza->Click();  // a second click while producing
        B_Imprime->Click();
    }
    void B_ImprimeClick(ui::TObject*) override {
        ++chamadas;
        throw rtl::Exception("sem impressora");
    }
};

// Checks the guard from both sides: clicks during a report are ignored, and the buttons work again
// afterwards.
TEST_F(RelatoriosTest, ClickGuardIgnoresClicksWhileAReportIsProduced) {
    auto tela = ui::MakeOwned<TelaRelatorio>("F_Relatorio");
    tela->Show();
    EXPECT_TRUE(tela->B_Visualiza->Enabled());
    tela->B_Visualiza->Click();
    // One call, not two or more: neither of the clicks made inside the handler got through.
    EXPECT_EQ(tela->chamadas, 1);
    EXPECT_FALSE(tela->BotaoClicadoAgora());
    // The exception passes through Click to the caller. The count of 2 shows that the guard of the
    // first report had been released.
    EXPECT_THROW(tela->B_Imprime->Click(), rtl::Exception);
    EXPECT_EQ(tela->chamadas, 2);
    EXPECT_FALSE(tela->BotaoClicadoAgora());  // cleared also when the handler failed
}

// Exports twice to a file that already exists, answering No and then Yes.
TEST_F(RelatoriosTest, PdfExportAsksBeforeOverwriting) {
    auto tela = ui::MakeOwned<TF_Print_Form5>("F_Print_Form5");
    TF_Listagem listagem;
    ui::TDBGrid& grid = Grade({{"CODIGO", 50}, {"NOME", 250}});
    listagem.CriaRelatorio(grid);
    const std::string arquivo = (pasta_ / "clientes.pdf").string();
    { std::ofstream(arquivo) << "anterior"; }
    script_.Message("Deseja sobrescrever o arquivo existente?", ui::mrNo);
    tela->exportar_pdf(listagem.Report, arquivo);
    // "anterior" has 8 bytes, so an unchanged size shows that No left the old file alone. The
    // inner block above closes the stream, which puts those bytes on disk before the export looks
    // at the file.
    EXPECT_EQ(std::filesystem::file_size(arquivo), 8u);
    script_.Message("Deseja sobrescrever o arquivo existente?", ui::mrYes).Message("Relatório exportado com sucesso");
    tela->exportar_pdf(listagem.Report, arquivo);
    // A PDF file begins with "%PDF-", so five bytes are enough to see that the old text was
    // replaced.
    std::ifstream in(arquivo);
    std::string inicio(5, '\0');
    in.read(inicio.data(), 5);
    EXPECT_EQ(inicio, "%PDF-");
    grid.SetDataSource(nullptr);
    script_.Verify();
}

// The file name given in the print dialog is enough to print to a PDF, even when the report's
// AllowPrintToFile is off.
TEST_F(RelatoriosTest, AnyReportPrintsToAPdfFileNamedInThePrintDialog) {
    print::TDBPipeline pipeline(q_);
    print::TReport relatorio;  // a report that names no file of its own
    relatorio.DataPipeline = &pipeline;
    relatorio.Detail.Add<print::TDBText>("T_Nome").DataField = "NOME";
    ASSERT_FALSE(relatorio.AllowPrintToFile);
    // The folder "saida" is not created by the fixture, so printing has to create it on the way.
    const std::string arquivo = (pasta_ / "saida" / "contrato.pdf").string();
    script_.Print(true, arquivo);
    EXPECT_TRUE(ImprimeRelatorio(relatorio));
    script_.Verify();
    std::ifstream in(arquivo);
    std::string inicio(5, '\0');
    in.read(inicio.data(), 5);
    EXPECT_EQ(inicio, "%PDF-");
}

// Covers both spreadsheet exports: the second offers to open the file, the first takes a number of
// columns. A failed export must show its message and leave no file.
TEST_F(RelatoriosTest, SpreadsheetExportWritesTheFileAndOffersToOpenIt) {
    auto tela = ui::MakeOwned<TF_Print_Form5>("F_Print_Form5");
    std::string aberto;
    // The opener is static and shared by all forms of this class, so the old one is kept and put
    // back at the end of the test.
    auto opener = TF_Print_Form5::AbreArquivoExterno;
    TF_Print_Form5::AbreArquivoExterno = [&](const std::string& f) {
        aberto = f;
        // Reports that the program did not start, which leads to the second message queued below.
        return false;
    };
    // Blanks and a semicolon are allowed in a file name. The opener must receive the whole path as
    // one unchanged string.
    const std::string arquivo = (pasta_ / "clientes; rm -rf x.xlsx").string();
    script_.Message("Exportação concluída!", ui::mrYes).Message("Não foi possível iniciar o Microsoft Excel");
    tela->exportar_excel2(q_, arquivo);
    EXPECT_TRUE(std::filesystem::exists(arquivo));
    EXPECT_EQ(aberto, arquivo);

    // the first export: numbers as numbers, only the columns asked for
    const std::string outro = (pasta_ / "dois.xlsx").string();
    script_.Message("Relatório exportado com sucesso");
    // 2 limits the export to CODIGO and NOME.
    tela->exportar_excel(q_, outro, 2);
    EXPECT_TRUE(std::filesystem::exists(outro));
    // An xlsx file is a zip archive. The sheet holds the numbers themselves, while a text cell,
    // marked t="s", holds an index into sharedStrings.xml, so both parts are read. This needs the
    // unzip command on the machine.
    const std::string folha = print::testing::RunCommand("unzip -p '" + outro + "' xl/worksheets/sheet1.xml");
    const std::string textos = print::testing::RunCommand("unzip -p '" + outro + "' xl/sharedStrings.xml");
    struct Trecho {
        const char* nome;
        const std::string& parte;
        const char* texto;
    } trechos[] = {
        {"the code is a number", folha, "<c r=\"A2\"><v>1</v></c>"},
        {"the last row", folha, "<c r=\"A6\"><v>5</v></c>"},
        {"the name is text", folha, "<c r=\"B2\" t=\"s\">"},
        {"a short label keeps the default width (8.43)", folha, "<col min=\"1\" max=\"1\" width=\"9.140625\"/>"},
        {"the longest name widens its column to 17 + 10", folha, "<col min=\"2\" max=\"2\" width=\"27.7109375\""},
        {"the labels", textos, "<t>CODIGO</t>"},
        {"a name", textos, "<t>MERCADO D'AVILA</t>"},
    };
    // Row 1 holds the labels, so the five clients fill rows 2 to 6 and the last code is in A6.
    for (const Trecho& t : trechos) EXPECT_NE(t.parte.find(t.texto), std::string::npos) << t.nome << "\n" << t.parte;
    // only the two columns asked for
    EXPECT_EQ(folha.find("r=\"C"), std::string::npos) << folha;
    // CHAPECO is a city, from the third column. It must be missing from the shared texts too, not
    // just from the cells.
    EXPECT_EQ(textos.find("CHAPECO"), std::string::npos) << textos;

    // a folder that does not exist: the message, and no file
    const std::string ruim = (pasta_ / "nao" / "existe.xlsx").string();
    script_.Message("Erro ao Gerar Arquivo!");
    tela->exportar_excel2(q_, ruim);
    EXPECT_FALSE(std::filesystem::exists(ruim));
    TF_Print_Form5::AbreArquivoExterno = opener;
    script_.Verify();
}

// The first click has no path: it gives a message, exports nothing and keeps the dialog open.
// After a path is typed, the second click exports.
TEST_F(RelatoriosTest, ExportDialogWithoutPathExportsNothing) {
    auto tela = ui::MakeOwned<TF_Print_Form5>("F_Relatorio5");
    script_
        .Modal("F_RelatorioExportar",
               [&](TFormDriver& d) {
                   EXPECT_EQ(d.Control("cxComboFormaExportar").Text(), "Excel");
                   d.Click("B_Localiza");
                   // The focus goes to the path field, where the user has to type.
                   EXPECT_EQ(d.Form().ActiveControl()->Name(), "caminho");
                   d.SetText("caminho", (pasta_ / "saida.xlsx").string());
                   d.Click("B_Localiza");
                   d.Click("B_Sair");
               })
        .Message("Não foi informado o caminho para salvar o arquivo.")
        .Message("Exportação concluída!", ui::mrNo);
    tela->exportar_relatorio(q_, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(pasta_ / "saida.xlsx"));
    // The export must leave the global form pointer null.
    EXPECT_EQ(F_Print_Form5, nullptr);
    script_.Verify();
}

// A title click writes the sort below the marker comments of the SQL, adding the markers when the
// query has none. A later click replaces the sort line instead of adding another.
TEST_F(RelatoriosTest, ConsultTitleClickSortsAscendingAtTheMarkers) {
    auto tela = ui::MakeOwned<TF_Consult_Form5>("F_Consulta");
    auto& grid = ui::CreateControl<ui::TDBGrid>(*tela, "Grade", tela.get());
    grid.SetDataSource(&ds_);
    grid.AddColumn("NOME");
    grid.AddColumn("CIDADE");
    grid.OnTitleClick = [&](ui::TColumn& c) { tela->CliqueTitulo(c); };
    // The fixture's query already ends in ORDER BY CODIGO, so it is exchanged for one without a
    // sort.
    q_.Close();
    q_.SQL().SetText("SELECT CODIGO, NOME, CIDADE, LIMITE FROM KORVA.DEMO_CLIENTE");
    q_.Open();
    tela->Show();
    // The form is shown, not modal, so the test drives it directly instead of queueing a script.
    TFormDriver d(*tela);
    d.ClickTitle("Grade", "NOME");
    EXPECT_EQ(q_.SQL().Lines(),
              (std::vector<std::string>{"SELECT CODIGO, NOME, CIDADE, LIMITE FROM KORVA.DEMO_CLIENTE",
                                        "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(q_.FieldByName("NOME").AsString(), "ACOUGUE BOM PRECO");
    d.ClickTitle("Grade", "CIDADE");
    d.ClickTitle("Grade", "CIDADE");  // always ascending, the sort line replaced
    // Still four lines after three clicks: the SELECT, two markers and one sort line, which is at
    // index 3.
    EXPECT_EQ(q_.SQL().Count(), 4);
    EXPECT_EQ(q_.SQL()[3], "ORDER BY \"CIDADE\"");
    EXPECT_EQ(q_.FieldByName("CIDADE").AsString(), "CHAPECO");
    grid.SetDataSource(nullptr);
    script_.Verify();
}

// Smallest usable editor: one edit bound to NOME that takes part in the tab order and has the
// focus at the start.
struct EditorCinco : TF_DetailGrid5 {
    ui::TDBEdit* E_Nome = nullptr;
    EditorCinco() {
        E_Nome = &ui::CreateControl<ui::TDBEdit>(*this, "E_Nome", this);
        E_Nome->SetTabStop(true);
        E_Nome->SetDataField("NOME");
        SetActiveControl(E_Nome);
    }
};

// Uses one editor for a delete, a change saved from the close box and a consult opening. Cached
// updates hold changes in the query until they are applied, so the results are read through banco_
// and not from q.
TEST_F(RelatoriosTest, FifthEditorDeletesOnTheCallersAnswerAndCommitsTypingBeforeAsking) {
    db::TQuery q("Q_Cliente");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT CODIGO, NOME FROM KORVA.DEMO_CLIENTE ORDER BY CODIGO");
    q.SetRequestLive(true);
    q.SetCachedUpdates(true);
    q.Open();
    db::TDataSource fonte(&q);
    auto editor = ui::MakeOwned<EditorCinco>("F_Editor");
    editor->E_Nome->SetDataSource(&fonte);
    // EditorCinco does not set FirstTabField; the base form found the edit by itself.
    EXPECT_EQ(editor->FirstTabField, editor->E_Nome);

    // The third argument is the answer to the delete question, so no message is scripted for these
    // two calls.
    editor->ExcluiRegistro(q, false, ui::mrNo);
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 5);
    // Deletes client 1, the first row by code. The query then stands on client 2, the record
    // changed below.
    editor->ExcluiRegistro(q, false, ui::mrYes);
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 4);

    // typed and closed with the close box: the value reaches the field, then the question
    script_
        .Modal("F_Editor",
               [](TFormDriver& d) {
                   d.SetText("E_Nome", "NOME DIGITADO");
                   // Closes while the cursor is still in the edit. The typed text must be passed
                   // to the field first, or the form would see no change and would not ask.
                   d.Close();
               })
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
    editor->AlteraRegistro(q);
    EXPECT_EQ(banco_.Valor("SELECT NOME FROM KORVA.DEMO_CLIENTE WHERE CODIGO = 2").AsString(), "NOME DIGITADO");

    // a consult opening gives the buttons back as they were
    editor->B_Novo->SetEnabled(false);
    // During a consult the save button is disabled, whatever its state was before.
    script_.Modal("F_Editor", [](TFormDriver& d) {
        EXPECT_FALSE(d.Control("B_Grava").Enabled());
        d.Click("B_Sair");
    });
    editor->ConsultaRegistro(q);
    EXPECT_TRUE(editor->B_Grava->Enabled());
    // B_Novo was disabled before the opening and must stay so: each button gets its own earlier
    // state back, they are not simply all enabled.
    EXPECT_FALSE(editor->B_Novo->Enabled());
    editor->E_Nome->SetDataSource(nullptr);
    script_.Verify();
}

}  // namespace
