/*
 * Plays scripted user sessions against the row editor, the list form and the sales form base, then
 * compares what reached the database with the screen's own state. The editor tests share one
 * cached query on the library's second connection: edits wait in its cache until the editor
 * applies them, while the results are read back through the host's connection. Because the editor
 * opens modally, the dialog steps and message answers have to be queued before the call that opens
 * it. The last two tests build their own database, since they need no editor.
 */
#include "salesplug/C_DetailGridXE.h"

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/C_EntryGridXE.h"
#include "salesplug/C_Single_FormXE.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

// Holds a two-row table, a cached query over it and one editor for each test. The members are
// declared in order of dependence: the query needs the connection owned by banco_, so banco_ comes
// first and is destroyed last.
class EditorXETeste : public ::testing::Test {
protected:
    // Creates and fills the table through the host before the query opens, so the second
    // connection finds rows 1=A and 2=B. The query is left open on row 1, which is the row
    // AlteraRegistro edits when a test does not move the cursor.
    void SetUp() override {
        banco_.Host().Execute("CREATE TABLE KORVA.TESTE_OC (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20) NOT NULL)");
        banco_.Host().Execute("INSERT INTO KORVA.TESTE_OC VALUES (1, 'A')");
        banco_.Host().Execute("INSERT INTO KORVA.TESTE_OC VALUES (2, 'B')");
        TGlobal_Library& library = banco_.Abre();
        tabela_.SetConnection(library.DBXConnection.get());
        tabela_.SQL().SetText("SELECT ID, NOME FROM KORVA.TESTE_OC ORDER BY ID");
        // With cached updates a Post changes just the local rows. The save tests depend on this,
        // because several posted changes must reach the database together or not at all.
        tabela_.SetCachedUpdates(true);
        // The table name and the key tell the query where to write a cached row and how to find it
        // again. Both are set before Open.
        tabela_.UpdateOptions().UpdateTableName = "KORVA.TESTE_OC";
        tabela_.UpdateOptions().KeyFields = "ID";
        tabela_.Open();
        editor_ = ui::MakeOwned<TCF_DetailGridXE>("F_DetalheXE");
    }
    // Releases the editor while the query it worked on and the connection behind it still exist.
    void TearDown() override { editor_.reset(); }

    // Lists the stored rows in ID order as "1=A,2=B"; an empty table gives an empty string. It
    // reads through the host's connection and not through tabela_, whose cache would also show
    // changes that were never saved.
    std::string NoBanco() {
        std::string s;
        auto st = banco_.Host().Prepare("SELECT ID || '=' || NOME FROM KORVA.TESTE_OC ORDER BY ID");
        while (st->Step()) s += (s.empty() ? "" : ",") + st->Column(0).AsString();
        return s;
    }

    BancoVendas banco_;
    db::TFDQuery tabela_;
    ui::TOwned<TCF_DetailGridXE> editor_;
};

// Two changes of different kinds go out with one click: row 2 was posted to the cache as B2
// beforehand, and row 3 is typed in the editor. The expected "1=A,2=B2,3=C" needs both, and the
// last checks require an empty cache and no transaction left open.
TEST_F(EditorXETeste, SaveAppliesEveryPendingChangeAndCommits) {
    // A change the list made before opening the editor travels with the save.
    tabela_.Locate("ID", rtl::Variant(2));
    tabela_.Edit();
    tabela_.FieldByName("NOME").SetAsString("B2");
    tabela_.Post();

    // The scope has to be alive when NovoRegistro opens the form, so that the script answers in
    // place of a user.
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_DetalheXE", [this](ui::TFormDriver& d) {
        EXPECT_EQ(tabela_.State(), db::dsInsert);
        tabela_.FieldByName("ID").SetAsInteger(3);
        tabela_.FieldByName("NOME").SetAsString("C");
        d.Click("B_Grava");
    });
    editor_->NovoRegistro(tabela_);
    script.Verify();
    EXPECT_EQ(NoBanco(), "1=A,2=B2,3=C");
    EXPECT_FALSE(tabela_.UpdatesPending());
    EXPECT_FALSE(banco_.Abre().DBXConnection->InTransaction());
}

// The update of row 2 is valid but the new row repeats key 1, so the save as a whole must fail.
// The database has to stay at "1=A,2=B", while the cache keeps both changes for another attempt.
// Once the key becomes 4, the second click stores both, giving "1=A,2=B2,4=X".
TEST_F(EditorXETeste, AFailedSaveRollsBackAndKeepsTheUsersValues) {
    tabela_.Locate("ID", rtl::Variant(2));
    tabela_.Edit();
    tabela_.FieldByName("NOME").SetAsString("B2");
    tabela_.Post();

    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_DetalheXE", [this](ui::TFormDriver& d) {
        tabela_.FieldByName("ID").SetAsInteger(1);  // a key the table already has
        tabela_.FieldByName("NOME").SetAsString("X");
        d.Click("B_Grava");
        // The error was shown; the form is still open with the row in edit.
        EXPECT_EQ(tabela_.State(), db::dsEdit);
        // The refused key is still in the field: a rollback in the database must not undo what the
        // user typed.
        EXPECT_EQ(tabela_.FieldByName("ID").AsInteger(), 1);
        EXPECT_EQ(tabela_.FieldByName("NOME").AsString(), "X");
        EXPECT_TRUE(tabela_.UpdatesPending());
        EXPECT_EQ(NoBanco(), "1=A,2=B") << "part of a failed save reached the database";
        EXPECT_FALSE(banco_.Abre().DBXConnection->InTransaction());
        // Fixing the key saves everything that was pending.
        tabela_.FieldByName("ID").SetAsInteger(4);
        d.Click("B_Grava");
    });
    // The error appears while the modal steps are running, in the middle of the first B_Grava
    // click, so its answer is queued here, ahead of NovoRegistro.
    script.Message("ORA-00001: unique constraint", ui::mrOk);
    editor_->NovoRegistro(tabela_);
    script.Verify();
    EXPECT_EQ(NoBanco(), "1=A,2=B2,4=X");
}

// The second argument says whether to ask, and the third is the answer used when nothing is asked.
// The steps share one table and their order counts: "no" keeps both rows, "yes" removes row 1, and
// the final call removes row 2.
TEST_F(EditorXETeste, DeleteAsksAndCommitsOrRestores) {
    struct Caso {
        const char* nome;
        bool pergunta;
        int resposta;
        const char* esperado;
    } const casos[] = {
        {"no without asking", false, ui::mrNo, "1=A,2=B"},
        {"yes without asking", false, ui::mrYes, "2=B"},
    };
    for (const Caso& caso : casos) {
        // The query sorts by ID, so First selects the lowest ID left and makes the deleted row
        // predictable.
        tabela_.First();
        editor_->ExcluiRegistro(tabela_, caso.pergunta, caso.resposta);
        EXPECT_EQ(NoBanco(), caso.esperado) << caso.nome;
        EXPECT_FALSE(tabela_.UpdatesPending()) << caso.nome;
    }
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    // The user's answer must win over the argument: the call passes mrNo, yet the scripted mrYes
    // deletes the last row.
    script.Message("Deseja excluir registro?", ui::mrYes);
    tabela_.First();
    editor_->ExcluiRegistro(tabela_, true, ui::mrNo);
    script.Verify();
    EXPECT_EQ(NoBanco(), "");
}

// Leaving with B_Sair after a change brings up the question. "Yes" stores Z and "no" drops it, and
// in both cases the query must end in browse state, with no edit left hanging.
TEST_F(EditorXETeste, ClosingWithChangesAsks) {
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        const char* esperado;
    } const casos[] = {
        {"yes saves", ui::mrYes, "1=Z,2=B"},
        {"no discards", ui::mrNo, "1=A,2=B"},
    };
    for (const Caso& caso : casos) {
        // The "yes" case leaves Z in row 1. The name is put back and the query reopened, so that
        // the next case starts from A in the database and in the local rows.
        banco_.Host().Execute("UPDATE KORVA.TESTE_OC SET NOME = 'A' WHERE ID = 1");
        tabela_.Close();
        tabela_.Open();
        ui::TScriptedInteraction script;
        ui::TInteractionScope scope(script);
        script.Modal("F_DetalheXE", [this](ui::TFormDriver& d) {
            tabela_.FieldByName("NOME").SetAsString("Z");
            d.Click("B_Sair");
        });
        script.Message("Dados alterados. Deseja gravar o registro?", caso.resposta);
        editor_->AlteraRegistro(tabela_);
        script.Verify();
        EXPECT_EQ(NoBanco(), caso.esperado) << caso.nome;
        EXPECT_EQ(tabela_.State(), db::dsBrowse) << caso.nome;
    }
}

// A row with NO_UPDATE set to 1 takes the right to change away from JOAO. Saving and adding are
// disabled while leaving stays possible, and a value that still gets into the field must be
// cancelled on exit, both in the database and in the query.
TEST_F(EditorXETeste, WithoutTheRightToChangeTheEditorOnlyShows) {
    banco_.Host().Execute("INSERT INTO KORVA.PERMISSAO_FORMULARIO (USUARIO, FORMULARIO, NO_INSERT, NO_UPDATE, "
                          "NO_DELETE) VALUES ('JOAO', '*', 0, 1, 0)");
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_DetalheXE", [this](ui::TFormDriver& d) {
        EXPECT_FALSE(editor_->B_Grava->Enabled());
        EXPECT_FALSE(editor_->B_Novo->Enabled());
        EXPECT_FALSE(editor_->Grava1->Enabled());
        EXPECT_TRUE(editor_->B_Sair->Enabled());
        EXPECT_TRUE(editor_->Sair1->Enabled());
        tabela_.FieldByName("NOME").SetAsString("Z");
        d.Click("B_Sair");  // no question: nothing can be saved
    });
    editor_->AlteraRegistro(tabela_);
    script.Verify();
    EXPECT_EQ(NoBanco(), "1=A,2=B");
    EXPECT_EQ(tabela_.FieldByName("NOME").AsString(), "A") << "the change was not cancelled";

    // The next new record gives the buttons back.
    banco_.Host().Execute("DELETE KORVA.PERMISSAO_FORMULARIO");
    // The same editor object is used again, so the buttons disabled by the first opening must not
    // stay that way. The new row is left untouched and no answer is queued, as closing it should
    // ask nothing.
    script.Modal("F_DetalheXE", [this](ui::TFormDriver& d) {
        EXPECT_TRUE(editor_->B_Grava->Enabled());
        EXPECT_TRUE(editor_->Grava1->Enabled());
        d.Click("B_Sair");
    });
    editor_->NovoRegistro(tabela_);
    script.Verify();
}

// The click on B_Grava must first move the typed text into the field, then run the exit handler,
// then save. "novo" is stored as NOVO just when that order holds; a save ahead of the handler
// would store it in lower case.
TEST_F(EditorXETeste, TheTypedValueAndItsExitCheckComeBeforeTheSave) {
    auto& edit = ui::CreateControl<ui::TDBEdit>(*editor_, "E_Nome", editor_.get());
    db::TDataSource fonte(&tabela_);
    edit.SetDataSource(&fonte);
    edit.SetDataField("NOME");
    int saidas = 0;
    edit.OnExit = [&](ui::TObject*) {
        ++saidas;
        tabela_.FieldByName("NOME").SetAsString(rtl::UpperCase(tabela_.FieldByName("NOME").AsString()));
    };
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_DetalheXE", [&](ui::TFormDriver& d) {
        tabela_.FieldByName("ID").SetAsInteger(5);
        d.SetText("E_Nome", "novo");
        d.Click("B_Grava");
    });
    editor_->NovoRegistro(tabela_);
    script.Verify();
    EXPECT_EQ(NoBanco(), "1=A,2=B,5=NOVO");
    EXPECT_GE(saidas, 1);
    // The editor may take the handler away while it saves, but the control must have it again
    // afterwards, or later exits would go unchecked.
    EXPECT_TRUE(static_cast<bool>(edit.OnExit)) << "the exit handler was not given back";
}

// This edit has no data source, so its text reaches the row through the exit handler alone. NAME
// starts as "x", which would be stored if the save skipped the handler; the expected APELIDO
// proves it ran, and the count proves it ran once.
TEST_F(EditorXETeste, TheExitCheckOfAnyFocusedControlComesBeforeTheSave) {
    // A plain edit, not bound to the row: its exit check writes the name.
    auto& edit = ui::CreateControl<ui::TEdit>(*editor_, "E_Apelido", editor_.get());
    int saidas = 0;
    edit.OnExit = [&](ui::TObject*) {
        ++saidas;
        tabela_.FieldByName("NOME").SetAsString(rtl::UpperCase(edit.Text()));
    };
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    script.Modal("F_DetalheXE", [&](ui::TFormDriver& d) {
        tabela_.FieldByName("ID").SetAsInteger(6);
        tabela_.FieldByName("NOME").SetAsString("x");
        d.SetText("E_Apelido", "apelido");
        d.Focus("E_Apelido");
        d.Click("B_Grava");
    });
    editor_->NovoRegistro(tabela_);
    script.Verify();
    EXPECT_EQ(NoBanco(), "1=A,2=B,6=APELIDO");
    EXPECT_EQ(saidas, 1);
}

// On an empty list the actions that need a row are disabled and btnNovo stays available. Posting
// one row must enable them without reopening the query.
TEST(ListaXE, ToolbarFollowsTheRows) {
    BancoVendas banco;
    banco.Host().Execute("CREATE TABLE KORVA.TESTE_OC (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20))");
    // The library is opened before the list is created, and the test assigns no connection to
    // MainTable itself.
    banco.Abre();
    auto lista = ui::MakeOwned<TCF_EntryGridXE>("F_ListaXE");
    EXPECT_FALSE(lista->Localizar->Visible());
    EXPECT_FALSE(lista->LimparFiltro->Visible());
    lista->MainTable->SQL().SetText("SELECT ID, NOME FROM KORVA.TESTE_OC");
    lista->MainTable->UpdateOptions().KeyFields = "ID";
    lista->MainTable->Open();
    for (ui::TControl* b : {static_cast<ui::TControl*>(lista->btnAltera), static_cast<ui::TControl*>(lista->btnExclui),
                            static_cast<ui::TControl*>(lista->btnImprime)})
        EXPECT_FALSE(b->Enabled()) << b->Name() << " enabled on an empty list";
    EXPECT_FALSE(lista->Altera1->Enabled());
    EXPECT_TRUE(lista->btnNovo->Enabled());
    lista->MainTable->Append();
    lista->MainTable->FieldByName("ID").SetAsInteger(1);
    lista->MainTable->Post();
    EXPECT_TRUE(lista->btnAltera->Enabled());
    EXPECT_TRUE(lista->btnExclui->Enabled());
    EXPECT_TRUE(lista->Imprime1->Enabled());
}

// Key columns carry the update, where and key flags; OBS keeps just pfInUpdate. A generated update
// therefore finds its row by year and number, and a changed OBS cannot stop it from matching.
TEST(FormXE, SetFlagKeyLeavesOnlyTheKeysInTheWhere) {
    // The frame's own flags, seen through a sales form.
    BancoVendas banco;
    banco.Host().Execute(
        "CREATE TABLE KORVA.TESTE_OC (ANO_ORDEM_COMPRA NUMBER(4), NUMERO_ORDEM_COMPRA NUMBER(6), OBS VARCHAR2(20))");
    db::TFDQuery q;
    // The query borrows the connection. banco is declared before it and so outlives it.
    q.SetConnection(banco.Abre().DBXConnection.get());
    q.SQL().SetText("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, OBS FROM KORVA.TESTE_OC");
    q.Open();
    auto form = ui::MakeOwned<TCF_Single_FormXE>("F_OrdemCompraXE");
    form->SetFlagKey(q, {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA"});
    struct Caso {
        const char* campo;
        db::TProviderFlags flags;
    } const casos[] = {
        {"ANO_ORDEM_COMPRA", db::pfInUpdate | db::pfInWhere | db::pfInKey},
        {"NUMERO_ORDEM_COMPRA", db::pfInUpdate | db::pfInWhere | db::pfInKey},
        {"OBS", db::pfInUpdate},
    };
    for (const Caso& c : casos) EXPECT_EQ(q.FieldByName(c.campo).ProviderFlags(), c.flags) << c.campo;
    q.FieldByName("OBS").SetRequired(true);
    // Passing 0 clears the provider flags and also lifts Required, so a column that is not written
    // cannot block a Post when left empty.
    form->SetFlagField(q, {"OBS"}, 0);
    EXPECT_EQ(q.FieldByName("OBS").ProviderFlags(), 0u);
    EXPECT_FALSE(q.FieldByName("OBS").Required());
}

}  // namespace
