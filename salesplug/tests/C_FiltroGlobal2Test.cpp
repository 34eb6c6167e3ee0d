/*
 * Checks how the filter dialog turns rows of criteria into the WHERE part of a list's SQL, and
 * what happens to the list when criteria are refused or cancelled. The tests queue the typing
 * first and then call Filtro, which opens the dialog and runs those steps. They judge the result
 * by the codes the list returns, by its SQL text and by the OK flag. The condition goes between
 * two marker comments in the SQL, so the inner query, its parameter and the sort have to survive
 * each filter.
 */
#include "salesplug/C_FiltroGlobal2.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

// One row as typed into the dialog. All values are text, even for numbers and dates, so the
// conversion is left to the dialog.
struct Criterio {
    const char* conector;
    const char* campo;
    const char* operador;
    const char* valor1;
    const char* valor2;
};

// Owns the list being filtered and one dialog that is used again for each case of a test.
class FiltroTeste : public ::testing::Test {
protected:
    // The rows are chosen to separate the operators: a name with a quote, empty OBS values, dates
    // on both sides of the end of January, and a negative code with no date.
    void SetUp() override {
        banco_.Host().Execute(
            "CREATE TABLE KORVA.TESTE_FILTRO (CODIGO NUMBER(5), NOME VARCHAR2(60), DATA DATE, OBS VARCHAR2(20))");
        const char* linhas[] = {
            "INSERT INTO KORVA.TESTE_FILTRO VALUES (1, 'ALFA', TO_DATE('05/01/2024','DD/MM/YYYY'), NULL)",
            "INSERT INTO KORVA.TESTE_FILTRO VALUES (2, 'BETA', TO_DATE('20/01/2024','DD/MM/YYYY'), 'X')",
            "INSERT INTO KORVA.TESTE_FILTRO VALUES (3, 'D''AVILA', TO_DATE('03/02/2024','DD/MM/YYYY'), 'Y')",
            "INSERT INTO KORVA.TESTE_FILTRO VALUES (4, 'GAMA', TO_DATE('31/01/2024','DD/MM/YYYY'), NULL)",
            "INSERT INTO KORVA.TESTE_FILTRO VALUES (-5, 'OCULTO', NULL, NULL)",
        };
        for (const char* l : linhas) banco_.Host().Execute(l);
        // The list reads through the host's connection under its database name, so the sales
        // library is not opened here.
        lista_.SetDatabaseName("Data_Base");
        lista_.SQL().SetText(
            "SELECT * FROM (SELECT CODIGO, NOME, DATA, OBS FROM KORVA.TESTE_FILTRO WHERE CODIGO > :MINIMO)\n"
            "/* Clausula WHERE */\n"
            "WHERE 1 = 1\n"
            "/* Clausula ORDER BY */\n"
            "ORDER BY CODIGO DESC");
        // The parameter belongs to the inner query and not to the filter. At -100 it lets all five
        // rows through, including -5.
        lista_.ParamByName("MINIMO").SetAsInteger(-100);
        lista_.Open();
        // The date criteria depend on the column being reported as a date type; if it is not, the
        // test stops here and names the type found.
        ASSERT_TRUE(lista_.FieldByName("DATA").DataType() == db::ftDateTime ||
                    lista_.FieldByName("DATA").DataType() == db::ftDate)
            << db::FieldTypeName(lista_.FieldByName("DATA").DataType());
        dialogo_ = ui::MakeOwned<TF_FiltroGlobal2>("F_FiltroGlobal2");
    }

    // Runs the filter with the rows typed into the dialog, confirmed with OK.
    void Filtra(std::vector<Criterio> criterios, ui::TScriptedInteraction& script) {
        // Queues the steps and returns; they run when the caller invokes Filtro. The criteria are
        // captured by value because the parameter no longer exists by then.
        script.Modal("F_FiltroGlobal2", [this, criterios](ui::TFormDriver& d) {
            // The dialog is shared between cases, so rows left from an earlier one are removed
            // before the new ones are typed.
            db::TQuery& q = *dialogo_->Q_Criterio;
            while (!q.IsEmpty()) q.Delete();
            for (const Criterio& c : criterios) {
                q.Append();
                q.FieldByName("CONECTOR").SetAsString(c.conector);
                q.FieldByName("CAMPO").SetAsString(c.campo);
                q.FieldByName("OPERADOR").SetAsString(c.operador);
                q.FieldByName("VALOR1").SetAsString(c.valor1);
                q.FieldByName("VALOR2").SetAsString(c.valor2);
                q.Post();
            }
            d.Click("B_OK");
        });
    }

    // Joins the codes in the list's own order, so a lost sort shows up as well as a wrong row. No
    // match gives an empty string.
    std::string Codigos() {
        std::string s;
        for (lista_.First(); !lista_.Eof(); lista_.Next()) s += (s.empty() ? "" : ",") + lista_.FieldByName("CODIGO").AsString();
        return s;
    }

    BancoVendas banco_;
    db::TQuery lista_;
    ui::TOwned<TF_FiltroGlobal2> dialogo_;
};

// The cases filter the same list one after another, so each condition must replace the one before
// and not add to it. With no criteria the old WHERE line goes too, and all rows return in
// descending order.
TEST_F(FiltroTeste, CriteriaFilterTheListAndKeepItsSort) {
    struct Caso {
        const char* nome;
        std::vector<Criterio> criterios;
        const char* codigos;
    };
    // For "OU NULO", BETA gives code 2 and the empty OBS values give 4, 1 and -5, hence
    // "4,2,1,-5". ENTRE includes its upper date, since code 4 falls on 31/01. DENTRO accepts a
    // space after a comma, and the unmatched 9 does no harm.
    const Caso casos[] = {
        {"no rows: all rows, sort kept", {}, "4,3,2,1,-5"},
        {"IGUAL", {{"E", "NOME", "IGUAL", "BETA", ""}}, "2"},
        {"a quote matches literally", {{"E", "NOME", "IGUAL", "D'AVILA", ""}}, "3"},
        {"CONTENDO with a quote", {{"E", "NOME", "CONTENDO", "'A", ""}}, "3"},
        {"INICIADO", {{"E", "NOME", "INICIADO", "GA", ""}}, "4"},
        {"FINALIZADO", {{"E", "NOME", "FINALIZADO", "TA", ""}}, "2"},
        {"MAIOR IGUAL on a number", {{"E", "CODIGO", "MAIOR IGUAL", "3", ""}}, "4,3"},
        {"DIFERENTE", {{"E", "CODIGO", "DIFERENTE", "3", ""}}, "4,2,1,-5"},
        {"ENTRE dates: January", {{"E", "DATA", "ENTRE", "01/01/2024", "31/01/2024"}}, "4,2,1"},
        {"DENTRO", {{"E", "CODIGO", "DENTRO", "1, 4,9", ""}}, "4,1"},
        {"OU NULO", {{"E", "NOME", "IGUAL", "BETA", ""}, {"OU", "OBS", "NULO", "", ""}}, "4,2,1,-5"},
        {"E of two", {{"E", "CODIGO", "MENOR", "4", ""}, {"E", "OBS", "NULO", "", ""}}, "1,-5"},
        {"injection stays a value", {{"E", "NOME", "IGUAL", "X' OR '1'='1", ""}}, ""},
    };
    for (const Caso& caso : casos) {
        ui::TScriptedInteraction script;
        ui::TInteractionScope scope(script);
        Filtra(caso.criterios, script);
        dialogo_->Filtro(lista_);
        EXPECT_TRUE(dialogo_->OK) << caso.nome;
        EXPECT_EQ(Codigos(), caso.codigos) << caso.nome << "\n" << lista_.SQL().Text();
        EXPECT_EQ(lista_.SQL()[lista_.SQL().Count() - 1], "ORDER BY CODIGO DESC") << caso.nome;
        EXPECT_EQ(lista_.SQL().Text().find("WHERE 1 = 1"), std::string::npos) << "old condition kept: " << caso.nome;
        // Rewriting the SQL text must not lose the value of a parameter that was already there.
        EXPECT_EQ(lista_.ParamByName("MINIMO").AsInteger(), -100) << caso.nome;
        script.Verify();
    }
}

// Fixes the exact text: values become numbered parameters, NULO takes none, and the connector of
// the first row is left out because nothing precedes it. Both markers stay, so the next filter can
// find the place again.
TEST_F(FiltroTeste, TheLinesOfTheCondition) {
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    Filtra({{"E", "NOME", "IGUAL", "BETA", ""}, {"OU", "OBS", "NULO", "", ""}}, script);
    dialogo_->Filtro(lista_);
    script.Verify();
    EXPECT_EQ(lista_.SQL().Text(),
              "SELECT * FROM (SELECT CODIGO, NOME, DATA, OBS FROM KORVA.TESTE_FILTRO WHERE CODIGO > :MINIMO)\n"
              "/* Clausula WHERE */\n"
              "WHERE \n"
              "  \"NOME\" = :FILTRO_1\n"
              "OR  \"OBS\" IS NULL\n"
              "/* Clausula ORDER BY */\n"
              "ORDER BY CODIGO DESC\n");
}

// Covers a day that does not exist, a wrong format in the second date, text for a number and a
// column the list lacks. Each shows its message and leaves OK false, with the list open on the
// same SQL and rows.
TEST_F(FiltroTeste, RefusedCriteriaLeaveTheListAsItWas) {
    struct Caso {
        const char* nome;
        Criterio criterio;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"impossible date", {"E", "DATA", "IGUAL", "31/02/2024", ""}, "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {"second date of ENTRE", {"E", "DATA", "ENTRE", "01/01/2024", "2024-01-31"}, "Data Inválida!"},
        {"not a number", {"E", "CODIGO", "IGUAL", "doze", ""}, "Erro no Critério de Seleção!"},
        {"unknown column", {"E", "NAO_EXISTE", "IGUAL", "1", ""}, "Erro no Critério de Seleção!"},
    };
    // Taken once before the loop, so a change left behind by one case would also show in the later
    // ones.
    const std::string antes = lista_.SQL().Text();
    for (const Caso& caso : casos) {
        ui::TScriptedInteraction script;
        ui::TInteractionScope scope(script);
        Filtra({caso.criterio}, script);
        script.Message(caso.mensagem, ui::mrOk);
        dialogo_->Filtro(lista_);
        EXPECT_EQ(script.Problems(), "") << caso.nome;
        EXPECT_FALSE(dialogo_->OK) << caso.nome;
        EXPECT_EQ(lista_.SQL().Text(), antes) << caso.nome;
        EXPECT_TRUE(lista_.Active()) << caso.nome;
        EXPECT_EQ(Codigos(), "4,3,2,1,-5") << caso.nome;
    }
}

// Cancelling is checked separately from refusal: no message is expected, and OK must be false for
// the caller.
TEST_F(FiltroTeste, CancelChangesNothing) {
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    const std::string antes = lista_.SQL().Text();
    script.Modal("F_FiltroGlobal2", [](ui::TFormDriver& d) { d.Click("B_Cancela"); });
    dialogo_->Filtro(lista_);
    script.Verify();
    EXPECT_FALSE(dialogo_->OK);
    EXPECT_EQ(lista_.SQL().Text(), antes);
}

// A new row is ready to use with E, IGUAL and the list's first column. Choosing NULO empties both
// values, since a test for null compares with nothing.
TEST_F(FiltroTeste, NewRowsAndOperatorChanges) {
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_FiltroGlobal2", [this](ui::TFormDriver& d) {
        db::TQuery& q = *dialogo_->Q_Criterio;
        q.Append();
        EXPECT_EQ(q.FieldByName("CONECTOR").AsString(), "E");
        EXPECT_EQ(q.FieldByName("OPERADOR").AsString(), "IGUAL");
        EXPECT_EQ(q.FieldByName("CAMPO").AsString(), "CODIGO") << "the list's first column";
        q.FieldByName("VALOR1").SetAsString("1");
        q.FieldByName("VALOR2").SetAsString("2");
        // Goes through the combo box and not the field, because it is the user's choice of
        // operator that has to clear the values.
        d.Select("DBComboBox2", "NULO");
        EXPECT_TRUE(q.FieldByName("VALOR1").IsNull());
        EXPECT_TRUE(q.FieldByName("VALOR2").IsNull());
        d.Click("B_Cancela");
    });
    dialogo_->Filtro(lista_);
    script.Verify();
}

}  // namespace
