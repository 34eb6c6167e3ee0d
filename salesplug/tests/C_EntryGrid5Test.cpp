/*
 * Exercises the sales list form as a user would: its toolbar, its filter dialog, sorting by a
 * column title and the printed listing. A list gets its SQL before Show and is then driven by
 * clicks, and the results are read from its buttons, its query or the preview. Dialogs opened by a
 * click are modal, so their steps are queued first. Access rights come from a permission table
 * that a test fills before creating the list it checks.
 */
#include "salesplug/C_EntryGrid5.h"

#include <gtest/gtest.h>

#include "common/forms/U_Preview.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/C_FiltroGlobal2.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

// Keeps a database with two clients and one list over them. The list is declared after banco_ and
// is therefore destroyed before the database it reads.
class ListaVendasTeste : public ::testing::Test {
protected:
    // Sets the SQL but does not show the form, so a test can still change the caption or the grid
    // first. The SQL has no WHERE or ORDER BY markers, which the title test relies on.
    void SetUp() override {
        banco_.Host().Execute("CREATE TABLE KORVA.TESTE_OV (ID NUMBER(5), CLIENTE VARCHAR2(20))");
        banco_.Host().Execute("INSERT INTO KORVA.TESTE_OV VALUES (1, 'ALFA')");
        banco_.Host().Execute("INSERT INTO KORVA.TESTE_OV VALUES (2, 'BETA')");
        lista_ = ui::MakeOwned<TF_EntryGrid5>("F_OrdemVendaTeste");
        lista_->MainTable->SQL().SetText("SELECT ID, CLIENTE FROM KORVA.TESTE_OV");
    }
    // The columns hold denials: 1 takes a right away and 0 leaves it. The row is inserted for
    // JOAO, the default user of BancoVendas, with '*' as the form.
    void Direitos(int insere, int altera, int exclui) {
        banco_.Host().Execute("INSERT INTO KORVA.PERMISSAO_FORMULARIO (USUARIO, FORMULARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
                              "VALUES ('JOAO', '*', :1, :2, :3)",
                              {rtl::Variant(insere), rtl::Variant(altera), rtl::Variant(exclui)});
    }
    BancoVendas banco_;
    ui::TOwned<TF_EntryGrid5> lista_;
};

// Deleting needs both the right and a row, changing and printing need a row, and adding needs just
// the right. With no rows and all rights, B_Novo is thus the one button of the four still enabled.
TEST_F(ListaVendasTeste, RightsAndRowsSetTheToolbar) {
    struct Caso {
        const char* nome;
        int noInsert, noDelete;
        bool linhas;
        bool novo, altera, exclui;
    } const casos[] = {
        {"all rights, rows", 0, 0, true, true, true, true},
        {"no delete", 0, 1, true, true, true, false},
        {"no insert", 1, 0, true, false, true, true},
        {"no rows", 0, 0, false, true, false, false},
    };
    for (const Caso& c : casos) {
        // The previous case's denials are removed first, and a new list is created after the
        // insert, so that each case sees its own rights.
        banco_.Host().Execute("DELETE KORVA.PERMISSAO_FORMULARIO");
        Direitos(c.noInsert, 0, c.noDelete);
        auto lista = ui::MakeOwned<TF_EntryGrid5>("F_OrdemVendaTeste");
        lista->MainTable->SQL().SetText(std::string("SELECT ID, CLIENTE FROM KORVA.TESTE_OV") +
                                        (c.linhas ? "" : " WHERE 1 = 0"));
        lista->Show();
        EXPECT_EQ(lista->B_Novo->Enabled(), c.novo) << c.nome;
        EXPECT_EQ(lista->B_Altera->Enabled(), c.altera) << c.nome;
        EXPECT_EQ(lista->B_Exclui->Enabled(), c.exclui) << c.nome;
        EXPECT_EQ(lista->Exclui1->Enabled(), c.exclui) << c.nome;
        EXPECT_EQ(lista->B_Print->Enabled(), c.linhas) << c.nome;
    }
}

// Three clicks open the dialog three times. The first confirms BETA, which leaves one row; the
// other two change the value to ALFA and cancel. The criterion and the list must both still say
// BETA at the end.
TEST_F(ListaVendasTeste, TheCriteriaStayForTheNextFilterAndACancelKeepsThem) {
    lista_->Show();
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_FiltroGlobal2", [](ui::TFormDriver& d) {
        auto& dialogo = static_cast<TF_FiltroGlobal2&>(d.Form());
        dialogo.Q_Criterio->Append();
        // Only the column and the value are filled in; the connector and the operator keep the
        // defaults of a new row.
        dialogo.Q_Criterio->FieldByName("CAMPO").SetAsString("CLIENTE");
        dialogo.Q_Criterio->FieldByName("VALOR1").SetAsString("BETA");
        dialogo.Q_Criterio->Post();
        d.Click("B_OK");
    });
    // Two cancelled openings are needed: the second shows whether the ALFA typed in the first was
    // really dropped. vez is captured by value because these steps run after the loop has ended.
    for (int vez = 0; vez < 2; ++vez)
        script.Modal("F_FiltroGlobal2", [vez](ui::TFormDriver& d) {
            auto& dialogo = static_cast<TF_FiltroGlobal2&>(d.Form());
            EXPECT_EQ(dialogo.Q_Criterio->RecordCount(), 1) << "opening " << vez;
            EXPECT_EQ(dialogo.Q_Criterio->FieldByName("VALOR1").AsString(), "BETA") << "opening " << vez;
            dialogo.Q_Criterio->Edit();
            dialogo.Q_Criterio->FieldByName("VALOR1").SetAsString("ALFA");
            dialogo.Q_Criterio->Post();
            d.Click("B_Cancela");
        });
    lista_->B_Filtro->Click();
    EXPECT_EQ(lista_->MainTable->RecordCount(), 1);
    lista_->B_Filtro->Click();
    lista_->B_Filtro->Click();
    script.Verify();
    EXPECT_EQ(lista_->MainTable->FieldByName("CLIENTE").AsString(), "BETA");
    EXPECT_EQ(lista_->FindComponent("F_FiltroGlobal2"), nullptr) << "the dialog is released after each filter";
}

// Sorting a query that lacks the markers adds both of them and then the ORDER BY line, which makes
// four lines with the SELECT. A second click has to replace the sort line, so the count stays at
// four.
TEST_F(ListaVendasTeste, TitleClickOnAQueryWithoutMarkers) {
    lista_->Show();
    ui::TDBGrid& grade = ui::CreateControl<ui::TDBGrid>(*lista_, "Grid1", lista_.get());
    grade.SetDataSource(lista_->DS_MainTable.get());
    ui::TColumn& coluna = grade.AddColumn("CLIENTE");
    lista_->CliqueTitulo(coluna);
    EXPECT_EQ(lista_->MainTable->SQL().Text(),
              "SELECT ID, CLIENTE FROM KORVA.TESTE_OV\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
              "ORDER BY \"CLIENTE\"\n");
    lista_->CliqueTitulo(coluna);
    EXPECT_EQ(lista_->MainTable->SQL().Count(), 4) << "a second click must not pile up lines";
    EXPECT_TRUE(lista_->MainTable->Active());
}

}  // namespace

namespace {

// The listing title is a word in the current language followed by the form's caption, as in
// "Listagem Ordens". One list serves all three languages, so the title must be built again for
// each print.
TEST_F(ListaVendasTeste, ListingTitleInTheUsersLanguage) {
    lista_->SetCaption("Ordens");
    auto& grade = ui::CreateControl<ui::TDBGrid>(*lista_, "DBGrid1", lista_.get());
    grade.SetDataSource(lista_->DS_MainTable.get());
    grade.AddColumn("CLIENTE", "Cliente", 120);
    lista_->Grid = &grade;
    lista_->Show();
    struct Caso {
        int idioma;
        const char* titulo;
    } casos[] = {{ui::LangPortuguese, "Listagem Ordens"}, {ui::LangSpanish, "Listado Ordens"}, {ui::LangEnglish, "Report Ordens"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        lista_->siLang_F_EntryGrid5->SetLanguage(c.idioma);
        ui::TScriptedInteraction script;
        ui::TInteractionScope scope(script);
        script.Modal("F_Preview", [&](ui::TFormDriver& d) {
            auto& preview = dynamic_cast<TF_Preview&>(d.Form());
            // FindPage has to return 1 for both texts, which puts the title and the row with BETA
            // on the first page.
            EXPECT_EQ(preview.Model()->FindPage(c.titulo), 1);
            EXPECT_EQ(preview.Model()->FindPage("BETA"), 1);
            // Closing the preview lets the B_Print click below return.
            d.Click("B_Sair");
        });
        ui::TFormDriver(*lista_).Click("B_Print");
        script.Verify();
    }
}

}  // namespace
