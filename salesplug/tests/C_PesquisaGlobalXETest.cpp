/*
 * Runs the sales search dialog and the finance one side by side with the same SQL, keys and
 * clicks, and expects the same answers from both. Each search queues its steps under the form's
 * name and then calls Open, which returns the chosen ID or Null after a cancel. The sales dialog
 * needs its global pointer set before the library is opened, as it gets its connection at that
 * moment.
 */
#include "salesplug/C_PesquisaGlobalXE.h"

#include <gtest/gtest.h>

#include "common/forms/C_PesquisaGlobal5.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

// Keeps the database and the sales dialog; the tests create the finance dialog themselves. The
// dialog is declared last, so it goes before the database.
class PesquisaXETeste : public ::testing::Test {
protected:
    void SetUp() override {
        banco_.Host().Execute("CREATE TABLE KORVA.TESTE_FORNECEDOR (ID NUMBER(5), NOME VARCHAR2(40))");
        // The names are picked for the searches: ALFA and ALFAMA share a beginning and give two
        // matches, while D'AVILA is a single match with a quote in it.
        for (const char* l : {"(1, 'ALFA')", "(2, 'BETA')", "(3, 'D''AVILA')", "(4, 'ALFAMA')"})
            banco_.Host().Execute(std::string("INSERT INTO KORVA.TESTE_FORNECEDOR VALUES ") + l);
        dialogo_ = ui::MakeOwned<TF_PesquisaGlobalXE>("F_PesquisaGlobalXE");
        // Has to come before Abre, which reaches the dialog through this global. The assertion
        // below stops the test if no connection arrived.
        F_PesquisaGlobalXE = dialogo_.get();
        banco_.Abre();  // gives the dialog its connection
        ASSERT_NE(dialogo_->query->FDConnection(), nullptr);
    }
    // Clears the global before freeing the dialog, so it does not point to a destroyed form while
    // the library is shut down.
    void TearDown() override {
        F_PesquisaGlobalXE = nullptr;
        dialogo_.reset();
    }
    BancoVendas banco_;
    ui::TOwned<TF_PesquisaGlobalXE> dialogo_;
};

// "d'av" in lower case must find D'AVILA, and as the single match it closes the dialog with 3.
// "alfa" matches two rows, so the dialog waits and B_OK takes the first, 1. Cancelling gives Null,
// written as 0 in the table.
TEST_F(PesquisaXETeste, GivesWhatTheFinanceDialogGives) {
    auto financeiro = ui::MakeOwned<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    struct Caso {
        const char* nome;
        const char* digitado;  // nullptr: the user cancels
        int esperado;          // 0: Null
    } const casos[] = {
        {"one row closes at once", "d'av", 3},
        {"two rows: the first when confirmed", "alfa", 1},
        {"cancel", nullptr, 0},
    };
    const std::string sql = "SELECT ID, NOME FROM KORVA.TESTE_FORNECEDOR";
    for (const Caso& caso : casos) {
        rtl::Variant resultados[2];
        int i = 0;
        for (const char* nome : {"F_PesquisaGlobalXE", "F_PesquisaGlobal5"}) {
            ui::TScriptedInteraction script;
            ui::TInteractionScope scope(script);
            script.Modal(nome, [&caso](ui::TFormDriver& d) {
                if (!caso.digitado) return d.Click("B_Cancela");
                d.SetText("Word_Search", caso.digitado);
                d.Key("Enter");
                // mrNone after Enter means the dialog is still open with several matches. With one
                // match it has already closed itself, and no further click is due.
                if (d.Form().ModalResult() == ui::mrNone) d.Click("B_OK");
            });
            // Both calls take the same arguments, so a difference in the results can come from the
            // dialogs alone.
            resultados[i++] = std::string(nome) == "F_PesquisaGlobalXE"
                                  ? dialogo_->Open(sql, 1, 2, 3, pgWordSearch, "ID")
                                  : financeiro->Open(sql, 1, 2, 3, pgWordSearch, "ID");
            EXPECT_EQ(script.Problems(), "") << caso.nome << " in " << nome;
        }
        for (const rtl::Variant& r : resultados) {
            if (caso.esperado == 0) EXPECT_TRUE(r.IsNull()) << caso.nome;
            else EXPECT_EQ(r.AsInteger(), caso.esperado) << caso.nome;
        }
        // The result set must be closed after each search, cancelled ones included, so that the
        // next Open does not start on old rows.
        EXPECT_FALSE(dialogo_->cdsMain->Active()) << caso.nome;
    }
}

}  // namespace

namespace {

// Compares the two forms component by component, looked up by name, so a text or shortcut changed
// in one dialog alone fails here. The assertions on null come first because the lookups and casts
// can yield null, which the comparisons would dereference.
TEST_F(PesquisaXETeste, TextsKeysAndMenusOfTheFinanceDialog) {
    auto financeiro = ui::MakeOwned<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    EXPECT_EQ(dialogo_->Caption(), financeiro->Caption());
    EXPECT_EQ(dialogo_->KeyPreview(), financeiro->KeyPreview());
    for (const char* nome : {"B_OK", "B_Cancela", "B_Tabela", "B_Localiza"}) {
        SCOPED_TRACE(nome);
        auto* xe = dynamic_cast<ui::TControl*>(dialogo_->FindComponent(nome));
        auto* cinco = dynamic_cast<ui::TControl*>(financeiro->FindComponent(nome));
        ASSERT_NE(xe, nullptr);
        ASSERT_NE(cinco, nullptr);
        EXPECT_EQ(xe->Caption(), cinco->Caption());
        EXPECT_EQ(xe->Hint(), cinco->Hint());
        EXPECT_EQ(xe->Visible(), cinco->Visible());
    }
    for (const char* nome : {"Pesquisar1", "OK1", "Cancela1", "Localizar1"}) {
        SCOPED_TRACE(nome);
        auto* xe = dynamic_cast<ui::TMenuItem*>(dialogo_->FindComponent(nome));
        auto* cinco = dynamic_cast<ui::TMenuItem*>(financeiro->FindComponent(nome));
        ASSERT_NE(xe, nullptr);
        ASSERT_NE(cinco, nullptr);
        EXPECT_EQ(xe->Caption(), cinco->Caption());
        EXPECT_EQ(xe->ShortCut(), cinco->ShortCut());
    }
    // Esc cancels, Enter on the grid confirms, in both dialogs.
    const std::string sql = "SELECT ID, NOME FROM KORVA.TESTE_FORNECEDOR";
    for (const char* tecla : {"Esc", "Enter"}) {
        for (const char* nome : {"F_PesquisaGlobalXE", "F_PesquisaGlobal5"}) {
            SCOPED_TRACE(std::string(tecla) + " in " + nome);
            ui::TScriptedInteraction script;
            ui::TInteractionScope scope(script);
            // Starts as mrNone, so a key that does nothing fails the check below. The value is
            // read inside the steps, right after the key, to show that the key itself closed the
            // dialog.
            ui::TModalResult resultado = ui::mrNone;
            script.Modal(nome, [&](ui::TFormDriver& d) {
                // The grid gets the focus first, since Enter is meant to confirm from there; in
                // the search box it starts a search instead.
                d.Focus("DBGrid1");
                d.Key(tecla);
                resultado = d.Form().ModalResult();
            });
            const rtl::Variant r = std::string(nome) == "F_PesquisaGlobalXE"
                                       ? dialogo_->Open(sql, 1, 2, 3, pgSingle, "ID")
                                       : financeiro->Open(sql, 1, 2, 3, pgSingle, "ID");
            script.Verify();
            if (std::string(tecla) == "Esc") {
                EXPECT_EQ(resultado, ui::mrCancel);
                EXPECT_TRUE(r.IsNull());
            } else {
                EXPECT_EQ(resultado, ui::mrOk);
                EXPECT_EQ(r.AsInteger(), 1);
            }
        }
    }
}

}  // namespace
