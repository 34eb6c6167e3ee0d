// The search dialogs over the demo clients: operators, bound values, one
// condition line per search, cancel, the single-row shortcut, the caller's
// query of the first dialog, the title sort and the multi-select dialog.
#include <gtest/gtest.h>

#include <string>

#include "BancoDemo.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/C_PesquisaGlobal5Report.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;
using ui::TScriptedInteraction;

// Every name on the SELECT list is also a position for Open, counted from 1: result field 1 gives
// CODIGO and 2 gives NOME. Reordering this list changes what the tests below expect.
const std::string SqlClientes = "SELECT CODIGO, NOME, CIDADE, ATIVO FROM KORVA.DEMO_CLIENTE";

// Counts the lines that begin with inicio. rfind with position 0 can match at the start of the
// line and nowhere else, so the same words further along a line are not counted.
int LinhasCom(const db::TSQLStrings& sql, const std::string& inicio) {
    int n = 0;
    for (const std::string& l : sql.Lines())
        if (l.rfind(inicio, 0) == 0) ++n;
    return n;
}

class PesquisaTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. scope_ refers to script_, so it
    // must stay declared after it.
    testes::BancoDemo banco_;
    TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

// Operator numbers are not shared between the dialogs: 1 means "Contendo" in the second and
// "Iniciado" in the fifth, while 9 is "<>" in both. A caller that moves from one dialog to the
// other must translate its number.
TEST_F(PesquisaTest, OperatorOneDiffersBetweenTheSecondAndFifthDialogs) {
    auto segundo = ui::MakeOwned<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
    auto quinto = ui::MakeOwned<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    struct Caso {
        int operador;
        const char* noSegundo;
        const char* noQuinto;
    } casos[] = {{1, "Contendo", "Iniciado"}, {2, "Iniciado", "Finalizado"}, {3, "Finalizado", "Contendo"}, {9, "<>", "<>"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operador);
        // The script for a dialog is queued before Open, because Open runs the dialog modally and
        // returns after the script has closed it.
        script_.Modal("F_PesquisaGlobal2", [&](TFormDriver& d) {
            EXPECT_EQ(d.Control("ComboBox2").Text(), c.noSegundo);
            // The third argument of Open, 2, picks the second SELECT column as the field to
            // search, hence NOME.
            EXPECT_EQ(d.Control("ComboBox1").Text(), "NOME");
            d.Click("B_Cancela");
        });
        EXPECT_TRUE(segundo->Open(SqlClientes, 1, 2, c.operador, pgWordSearch).IsNull());
        script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& d) {
            EXPECT_EQ(d.Control("ComboBox2").Text(), c.noQuinto);
            d.Click("B_Cancela");
        });
        EXPECT_TRUE(quinto->Open(SqlClientes, 1, 2, c.operador, pgWordSearch, "").IsNull());
    }
    script_.Verify();
}

// Searches twice in one opening. The second search must replace the condition line of the first,
// otherwise both conditions would apply and "d'avila" would be looked for among the "sul" rows.
TEST_F(PesquisaTest, RepeatedSearchesKeepOneConditionAndQuotesAreValues) {
    auto dialogo = ui::MakeOwned<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
    script_.Modal("F_PesquisaGlobal2", [&](TFormDriver& d) {
        // Two names contain "sul": FRIGORIFICO SUL and CASA DE CARNES SUL.
        d.SetText("Word_Search", "sul");
        d.Click("B_Pesquisa");
        EXPECT_EQ(dialogo->Query->RecordCount(), 2);
        d.SetText("Word_Search", "d'avila");
        d.Key("Enter");  // Enter in the search text searches
        EXPECT_EQ(dialogo->Query->RecordCount(), 1);
        EXPECT_EQ(LinhasCom(dialogo->Query->SQL(), "WHERE "), 1);
        EXPECT_EQ(LinhasCom(dialogo->Query->SQL(), "/* Clausula WHERE */"), 1);
        // The typed word must not appear in the SQL text, since it travels as a bound value. Both
        // spellings are checked because the case mode may fold the word before it is bound.
        EXPECT_EQ(dialogo->Query->SQL().Text().find("avila"), std::string::npos);
        EXPECT_EQ(dialogo->Query->SQL().Text().find("AVILA"), std::string::npos);
        // A search that finds rows moves the focus to the grid. The next Enter depends on this: in
        // the search text it would search again instead of confirming.
        EXPECT_EQ(d.Form().ActiveControl(), &d.Control("DBGrid1"));
        d.Key("Enter");  // Enter in the grid confirms
    });
    EXPECT_EQ(dialogo->Open(SqlClientes, 1, 2, 1, pgWordSearch).AsInteger(), 3);
    // Open hands back the value and leaves the query closed.
    EXPECT_FALSE(dialogo->Query->Active());
    script_.Verify();
}

// Each case sets mode, operator and text, then compares the row count over the five clients. "="
// with "frigorifico sul" finds 1 row in upper-case mode and 0 in identical mode, because the names
// are stored in upper case. "<>" with EMPORIO CENTRAL leaves 5 - 1 = 4.
TEST_F(PesquisaTest, CaseModesAndOperatorsBindTheValue) {
    auto dialogo = ui::MakeOwned<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
    struct Caso {
        const char* modo;
        const char* operador;
        const char* texto;
        int linhas;
    } casos[] = {
        {"RB_Maiusculas", "=", "frigorifico sul", 1},
        {"RB_Identico", "=", "frigorifico sul", 0},
        {"RB_Identico", "=", "FRIGORIFICO SUL", 1},
        {"RB_Minusculas", "Iniciado", "CASA", 1},
        {"RB_Maiusculas", "Finalizado", "sul", 2},
        {"RB_Maiusculas", ">", "M", 1},
        {"RB_Maiusculas", "<>", "EMPORIO CENTRAL", 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.operador + " " + c.texto);
        script_.Modal("F_PesquisaGlobal2", [&](TFormDriver& d) {
            // Mode and operator are chosen again on every pass, so a case does not depend on what
            // the previous opening left in the same dialog object.
            d.Click(c.modo);
            d.Select("ComboBox2", c.operador);
            d.SetText("Word_Search", c.texto);
            d.Click("B_Pesquisa");
            EXPECT_EQ(dialogo->Query->RecordCount(), c.linhas);
            d.Click("B_Cancela");
        });
        dialogo->Open(SqlClientes, 1, 2, 1, pgWordSearch);
    }
    script_.Verify();
}

// Esc counts as cancel, so the result must be null although row 2 is the current one.
TEST_F(PesquisaTest, CancelReturnsNullEvenWithARowSelected) {
    auto dialogo = ui::MakeOwned<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    script_.Modal("F_PesquisaGlobal5", [](TFormDriver& d) {
        d.ChooseRow("DBGrid1", 2);
        d.Key("Esc");
    });
    EXPECT_TRUE(dialogo->Open(SqlClientes, 1, 2, 1, pgWordSearch, "").IsNull());
    script_.Verify();
}

// A search that finds exactly one row closes the dialog with that row; with two rows the user
// still has to choose. Both paths run on the same dialog object.
TEST_F(PesquisaTest, FifthDialogReturnsASingleFoundRowAtOnce) {
    auto dialogo = ui::MakeOwned<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& d) {
        // The search button follows the text: disabled while it is empty, enabled once something
        // is typed.
        EXPECT_FALSE(dialogo->B_Localiza->Enabled());
        d.SetText("Word_Search", "c");  // CASA DE CARNES SUL only
        EXPECT_TRUE(dialogo->B_Localiza->Enabled());
        d.Key("Enter");
        // The search itself has set mrOk, with no click on B_OK. "c" is enough because operator 1
        // is "Iniciado" here; as "Contendo" it would also match names such as MERCADO D'AVILA.
        EXPECT_EQ(d.Form().ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(dialogo->Open(SqlClientes, 2, 2, 1, pgWordSearch, "NOME").AsString(), "CASA DE CARNES SUL");
    script_.Verify();

    // two rows: the dialog stays on the first one
    script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& d) {
        d.Select("ComboBox1", "CIDADE");
        d.SetText("Word_Search", "chap");
        d.Click("B_Localiza");
        // mrNone means the dialog is still open, so the script has to confirm with B_OK.
        EXPECT_EQ(d.Form().ModalResult(), ui::mrNone);
        EXPECT_EQ(dialogo->Query->RecNo(), 1);
        EXPECT_EQ(dialogo->Query->RecordCount(), 2);
        d.Click("B_OK");
    });
    EXPECT_EQ(dialogo->Open(SqlClientes, 2, 2, 1, pgWordSearch, "NOME").AsString(), "ACOUGUE BOM PRECO");
    script_.Verify();
}

// This dialog takes its SQL from the caller, who must put the parameter :wordsearch in it. The
// radio buttons change the value bound to that parameter: "sul" finds 2 rows anywhere in the name,
// 0 at the start and 2 at the end.
TEST_F(PesquisaTest, FirstDialogRunsTheCallersQueryWithTheBoundWord) {
    auto dialogo = ui::MakeOwned<TF_PesquisaGlobal>("F_PesquisaGlobal");
    dialogo->Query->SQL().SetText("SELECT CODIGO, NOME FROM KORVA.DEMO_CLIENTE WHERE NOME LIKE :wordsearch ORDER BY CODIGO");
    dialogo->ResultField = 2;
    dialogo->WordSearch = true;
    script_.Modal("F_PesquisaGlobal", [&](TFormDriver& d) {
        EXPECT_EQ(dialogo->Query->RecordCount(), 5);  // the empty text finds all
        d.SetText("Word_Search", "sul");
        d.Click("B_Pesquisa");
        EXPECT_EQ(dialogo->Query->RecordCount(), 2);
        d.Click("RB_Iniciado");
        d.Click("B_Pesquisa");
        EXPECT_EQ(dialogo->Query->RecordCount(), 0);
        d.Click("RB_Finalizado");
        d.Click("B_Pesquisa");
        EXPECT_EQ(dialogo->Query->RecordCount(), 2);
        // The caller's ORDER BY CODIGO puts CASA DE CARNES SUL, code 5, second of the two rows
        // found.
        d.ChooseRow("DBGrid1", 2);
        d.Click("B_OK");
    });
    EXPECT_EQ(dialogo->Open().AsString(), "CASA DE CARNES SUL");
    // Other columns of the chosen row can still be read after Open, although the query is already
    // closed by then.
    EXPECT_EQ(dialogo->GetResults(1).AsInteger(), 5);
    EXPECT_FALSE(dialogo->Query->Active());
    script_.Verify();
}

// Each call on the same column reverses the title sort. The caller's ORDER BY CODIGO gives way to
// the new clause, and the trailing comment names the direction now in force.
TEST_F(PesquisaTest, AlternaOrdemGridTogglesAndRestoresOnError) {
    db::TQuery q("Q_Clientes");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT CODIGO, NOME FROM KORVA.DEMO_CLIENTE WHERE CODIGO > :minimo ORDER BY CODIGO");
    // Leaves the codes 2 to 5, so 4 rows. Changing the SQL text must not lose this value, or the
    // count below would differ.
    q.ParamByName("minimo").SetAsInteger(1);
    q.Open();
    db::TDataSource ds(&q);
    auto form = ui::MakeOwned<ui::TForm>("F_Teste");
    auto& grid = ui::CreateControl<ui::TDBGrid>(*form, "Grade", form.get());
    grid.SetDataSource(&ds);
    grid.AddColumn("NOME");
    struct Passo {
        const char* primeiro;
        const char* fim;
    } passos[] = {
        {"CASA DE CARNES SUL", "order by \"NOME\" ASC /* ORDER ASC */"},
        {"MERCADO D'AVILA", "order by \"NOME\" DESC /* ORDER DESC */"},
        {"CASA DE CARNES SUL", "order by \"NOME\" ASC /* ORDER ASC */"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.fim);
        AlternaOrdemGrid(grid, grid.Columns(0));
        EXPECT_EQ(q.FieldByName("NOME").AsString(), p.primeiro);
        EXPECT_EQ(q.RecordCount(), 4);  // the parameter came back
        // Trailing line breaks are trimmed so that the end of the text can be compared with the
        // expected clause.
        const std::string texto = rtl::TrimRight(q.SQL().Text());
        EXPECT_EQ(texto.substr(texto.size() - std::string(p.fim).size()), p.fim);
    }
    grid.SetDataSource(nullptr);

    // an "order by" inside a text cuts the query where it cannot run: the old text comes back
    q.Close();
    q.SQL().SetText("SELECT 'order by' LUGAR, CODIGO, NOME FROM KORVA.DEMO_CLIENTE");
    q.Open();
    grid.SetDataSource(&ds);
    const std::string antes = q.SQL().Text();
    script_.Message("Erro no filtro!");
    // The failure reaches the user as the message and the caller as EAbort. By then the old SQL is
    // back and the query is open again.
    EXPECT_THROW(AlternaOrdemGrid(grid, grid.Columns(0)), rtl::EAbort);
    EXPECT_EQ(q.SQL().Text(), antes);
    EXPECT_TRUE(q.Active());
    grid.SetDataSource(nullptr);
    script_.Verify();
}

// Three openings of one dialog: several ticked rows, a single row returned at once, and a cancel.
// Open resets parametrosPesquisa, so the SQL is set again before each opening.
TEST_F(PesquisaTest, ReportDialogReturnsTickedRowsAndFiltersActiveOnes) {
    auto dialogo = ui::MakeOwned<TF_PesquisaGlobal5Report>("F_PesquisaGlobal5Report");
    dialogo->parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM KORVA.DEMO_CLIENTE ORDER BY CODIGO";
    dialogo->parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialogo->parametrosPesquisa.DefaultField = rtl::Variant(2);
    script_.Modal("F_PesquisaGlobal5Report", [&](TFormDriver& d) {
        EXPECT_TRUE(dialogo->pnlAtivo->Visible());  // the SELECT has ATIVO
        EXPECT_TRUE(dialogo->pnlMultiplasSelecao->Visible());
        EXPECT_EQ(dialogo->Query->RecordCount(), 4);  // active ones first
        EXPECT_EQ(dialogo->ComboBox1->Items().IndexOf("SEL"), -1);
        EXPECT_EQ(dialogo->ComboBox1->Items().IndexOf("ATIVO"), -1);
        d.Click("b_SelecionarTodos");
        d.ChooseRow("cxGrid1DBTableView1", 2);
        // Inverting twice brings back the selection of all four active rows, which gives
        // "1,2,3,5"; code 4 is the inactive client.
        d.Click("b_InverterSelecao");
        d.Click("b_InverterSelecao");
        d.Click("B_OK");
    });
    auto valores = dialogo->Open();
    ASSERT_TRUE(valores.has_value());
    EXPECT_EQ(valores->CommaText(), "1,2,3,5");
    // Ticking rows and confirming must leave the table with its five clients.
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 5);
    // the parameters are back to their reset values
    EXPECT_TRUE(dialogo->parametrosPesquisa.Sql.empty());
    EXPECT_EQ(dialogo->parametrosPesquisa.DefaultOperator.AsInteger(), 3);
    script_.Verify();

    // only inactive rows: one row comes back at once
    dialogo->parametrosPesquisa.Sql = "SELECT CODIGO, NOME, ATIVO FROM KORVA.DEMO_CLIENTE";
    script_.Modal("F_PesquisaGlobal5Report", [&](TFormDriver& d) {
        // Inactive is ticked before active is unticked. In the other order neither would be ticked
        // for a moment, which brings up the message tested further down.
        d.Check("chkInativos", true);
        // This leaves client 4 alone in the result, so the dialog closes by itself and the script
        // needs no B_OK.
        d.Check("chkAtivos", false);
    });
    valores = dialogo->Open();
    ASSERT_TRUE(valores.has_value());
    EXPECT_EQ(valores->CommaText(), "4");
    script_.Verify();

    // neither situation: a message and nothing searched; cancel gives none
    dialogo->parametrosPesquisa.Sql = "SELECT CODIGO, NOME, ATIVO FROM KORVA.DEMO_CLIENTE";
    script_
        .Modal("F_PesquisaGlobal5Report",
               [&](TFormDriver& d) {
                   d.Check("chkAtivos", false);
                   d.Click("B_Cancela");
               })
        .Message("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    // A cancelled dialog gives an empty optional, which a caller can tell apart from a list of
    // values.
    EXPECT_FALSE(dialogo->Open().has_value());
    EXPECT_TRUE(dialogo->parametrosPesquisa.nomeCampoAtivo.empty());
    script_.Verify();
}

}  // namespace
