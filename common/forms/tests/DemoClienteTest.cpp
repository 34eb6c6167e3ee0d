// The demo client list and editor driven as a user would: rights, sort,
// save, failed save, read-only opening, close question, delete, filter,
// listing and row refresh.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BancoDemo.h"
#include "DemoCliente.h"
#include "common/errors/U_Erro.h"
#include "common/forms/C_FiltroGlobal.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;
using ui::TScriptedInteraction;

// Looks at the start of each trimmed line, so an ORDER BY in the middle of a line, such as inside
// a wrapped query, is not counted.
int ContaLinhasOrderBy(const db::TSQLStrings& sql) {
    int n = 0;
    for (const std::string& l : sql.Lines())
        if (rtl::Trim(l).rfind("ORDER BY", 0) == 0) ++n;
    return n;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Ocorrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (size_t at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1)) ++n;
    return n;
}

// Runs the list against the demo table, with script_ answering the dialogs. A modal form runs
// inside the click that opens it, so a test queues its answers first, then clicks, then calls
// Verify. Exceptions that reach the application go to the error form, which means an expected
// failure must be scripted as a "F_Erro" dialog of its own.
class DemoClienteTest : public ::testing::Test {
protected:
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        // The handler captures the fixture and uses erro_, so it has to be removed before that
        // form is freed.
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
    }
    void TearDown() override {
        // Order matters: the list goes while the database and the error handler still exist, then
        // the handler is cleared, and after that the form it uses is freed. The global F_Erro is
        // reset last so that it does not point at a freed form.
        lista_.reset();
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    // The list shown as the host shows it, not modal.
    TF_Demo_Cliente& AbreLista() {
        // A second call in one test replaces the earlier list. Show comes after the assignment, so
        // FormAtual ends up with the new list's name even though destroying the old form clears
        // it.
        lista_ = ui::MakeOwned<TF_Demo_Cliente>("F_Demo_Cliente");
        lista_->Show();
        return *lista_;
    }
    // Reads the table itself instead of the list's rows, which may hold cached changes that were
    // not written.
    std::string Nome(int codigo) {
        return banco_.Valor("SELECT NOME FROM KORVA.DEMO_CLIENTE WHERE CODIGO = :1", {rtl::Variant(codigo)}).AsString();
    }

    // Declared first and so destroyed last, after the members that work with it.
    testes::BancoDemo banco_;
    TScriptedInteraction script_;
    // Built from script_, so it must stay declared below it.
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_Demo_Cliente> lista_;
};

// Denying updates does not disable B_Altera; it stays enabled and becomes "&Visualiza", because
// the user may still look at the record. Denied inserts and deletes disable the button together
// with its menu item.
TEST_F(DemoClienteTest, RightsLabelAndEnableTheListCommands) {
    struct Caso {
        int noInsert, noUpdate, noDelete;
        const char* altera;
        bool novo, exclui;
    } casos[] = {
        {0, 0, 0, "&Altera", true, true},
        {1, 0, 0, "&Altera", false, true},
        {0, 1, 0, "&Visualiza", true, true},
        {0, 0, 1, "&Altera", true, false},
        {1, 1, 1, "&Visualiza", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.noInsert) + std::to_string(c.noUpdate) + std::to_string(c.noDelete));
        // Stored before the list is created, so that the form finds these rights when it opens.
        banco_.Direitos(c.noInsert, c.noUpdate, c.noDelete);
        TF_Demo_Cliente& lista = AbreLista();
        EXPECT_EQ(lista.B_Altera->Caption(), c.altera);
        EXPECT_EQ(lista.B_Novo->Enabled(), c.novo);
        EXPECT_EQ(lista.Novo1->Enabled(), c.novo);
        EXPECT_EQ(lista.B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(lista.Exclui1->Enabled(), c.exclui);
        EXPECT_TRUE(lista.B_Altera->Enabled());
        EXPECT_EQ(FormAtual, "F_Demo_Cliente");
        EXPECT_TRUE(lista.Q_Cliente->Active());
        EXPECT_EQ(lista.Q_Cliente->RecordCount(), 5);
    }
    // with inserts denied, Ins does nothing
    TFormDriver d(*lista_);
    // lista_ is still the list of the last case, where all three rights are denied.
    d.Focus("DBGrid1");
    d.Key("Ins");
    EXPECT_EQ(lista_->Q_Cliente->State(), db::dsBrowse);
    script_.Verify();
}

// Three clicks on one title give ascending, descending and ascending again. Every click must
// replace the previous sort line and reuse the existing wrapper, so the number of ORDER BY lines
// and of "SELECT * FROM (" stays at one however often the user clicks.
TEST_F(DemoClienteTest, TitleClicksSortAscDescAscWithOneOrderBy) {
    TF_Demo_Cliente& lista = AbreLista();
    TFormDriver d(lista);
    struct Passo {
        const char* sufixo;
        const char* primeiro;
    } passos[] = {
        {"ORDER BY \"NOME\" ASC /* ORDER ASC */", "ACOUGUE BOM PRECO"},
        {"ORDER BY \"NOME\" DESC /* ORDER DESC */", "MERCADO D'AVILA"},
        {"ORDER BY \"NOME\" ASC /* ORDER ASC */", "ACOUGUE BOM PRECO"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.sufixo);
        d.ClickTitle("DBGrid1", "NOME");
        const db::TSQLStrings& sql = lista.Q_Cliente->SQL();
        // The sort has to be the last line of the statement, after the wrapped query.
        EXPECT_EQ(sql[sql.Count() - 1], p.sufixo);
        EXPECT_EQ(ContaLinhasOrderBy(sql), 1);
        EXPECT_EQ(Ocorrencias(sql.Text(), "SELECT * FROM ("), 1);
        // The first row proves that the query was run again: in descending order MERCADO D'AVILA
        // leads the five names.
        EXPECT_EQ(lista.Q_Cliente->FieldByName("NOME").AsString(), p.primeiro);
    }
    // another column starts ascending; the next filter offers the sort
    d.ClickTitle("DBGrid1", "CIDADE");
    EXPECT_EQ(lista.Q_Cliente->SQL()[lista.Q_Cliente->SQL().Count() - 1], "ORDER BY \"CIDADE\" ASC /* ORDER ASC */");
    // Kept with its quotes but without the direction.
    EXPECT_EQ(lista.ULTIMO_ORDER_BY_Filtro, "\"CIDADE\"");
    script_.Verify();
}

TEST_F(DemoClienteTest, NewClientIsSavedInOneTransaction) {
    TF_Demo_Cliente& lista = AbreLista();
    // Starts at -1 so that a callback that did not run can be told from the value 0, which a save
    // reports. A delete reports 1.
    int commits = -1;
    lista.F_Demo_Cliente_Detalhe->OnCommit = [&](int tipo) { commits = tipo; };
    script_.Modal("F_Demo_Cliente_Detalhe", [](TFormDriver& d) {
        EXPECT_EQ(d.Form().ActiveControl()->Name(), "E_Nome");
        d.SetText("E_Codigo", "10");
        d.SetText("E_Nome", "CHARQUEADA NORTE");
        d.SetText("E_Cidade", "LAGES");
        d.Click("B_Grava");
    });
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    // The name comes from the table, while the checks below look at the list: nothing may be left
    // in its cache and it must be back in browse state.
    EXPECT_EQ(Nome(10), "CHARQUEADA NORTE");
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(lista.Q_Cliente->UpdatesPending());
    EXPECT_EQ(lista.Q_Cliente->State(), db::dsBrowse);
}

// The first save fails on the existing code 1 and the second succeeds with code 11. The F_Erro
// dialog is queued after the editor but runs inside the editor's first B_Grava click, while the
// editor is still open.
TEST_F(DemoClienteTest, FailedSaveKeepsValuesAndCacheAndShowsTheTranslatedError) {
    TF_Demo_Cliente& lista = AbreLista();
    script_
        .Modal("F_Demo_Cliente_Detalhe",
               [&](TFormDriver& d) {
                   d.SetText("E_Codigo", "1");  // the code of an existing client
                   d.SetText("E_Nome", "CLIENTE REPETIDO");
                   d.Click("B_Grava");
                   // still open, on the user's values, the change still cached
                   EXPECT_EQ(d.Form().ModalResult(), ui::mrNone);
                   EXPECT_EQ(lista.Q_Cliente->FieldByName("NOME").AsString(), "CLIENTE REPETIDO");
                   EXPECT_EQ(lista.F_Demo_Cliente_Detalhe->E_Nome->Text(), "CLIENTE REPETIDO");
                   // The refused record stays in the cache and the dataset goes back to edit
                   // state, so the user can correct it without typing it again.
                   EXPECT_TRUE(lista.Q_Cliente->UpdatesPending());
                   EXPECT_EQ(lista.Q_Cliente->State(), db::dsEdit);
                   // No transaction may stay open while the user is correcting the values.
                   EXPECT_FALSE(banco_.Database1().InTransaction());
                   // The code is the single value changed, so finding CLIENTE REPETIDO under code
                   // 11 shows that the name survived the failed attempt.
                   d.SetText("E_Codigo", "11");
                   d.Click("B_Grava");
               })
        .Modal("F_Erro", [](TFormDriver& d) {
            // the server's message for the unique key, without its code
            EXPECT_EQ(d.Component("Memo1").GetProperty("Text"), "unique constraint (KORVA.DEMO_CLIENTE.CODIGO) violated");
            d.Click("SpeedButton1");
        });
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(Nome(11), "CLIENTE REPETIDO");
    EXPECT_EQ(Nome(1), "ACOUGUE BOM PRECO");
}

// B_Novo in the editor posts the current record before starting another. The name is blank, so
// Q_ClienteBeforePost refuses and the dataset stays on the same insert, with code 12. Closing then
// asks about the unsaved record, and No discards it: the list is back to five rows.
TEST_F(DemoClienteTest, NovoWithAnInvalidRecordInsertsNothingNew) {
    TF_Demo_Cliente& lista = AbreLista();
    script_
        .Modal("F_Demo_Cliente_Detalhe",
               [&](TFormDriver& d) {
                   d.SetText("E_Codigo", "12");
                   d.Click("B_Novo");  // no name: the list's rule refuses
                   EXPECT_EQ(lista.Q_Cliente->State(), db::dsInsert);
                   EXPECT_EQ(lista.Q_Cliente->FieldByName("CODIGO").AsInteger(), 12);
                   d.Close();
               })
        .Message("Informe o nome do cliente.")
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 5);
    EXPECT_TRUE(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE WHERE CODIGO = 12").AsInteger() == 0);
}

// Without the update right the editor opens with saving and inserting disabled and the grid
// read-only. Leaving must stay possible, so B_Sair and Sair1 remain enabled.
TEST_F(DemoClienteTest, UserWithoutUpdateRightViewsReadOnlyAndIsNeverAsked) {
    banco_.Direitos(0, 1, 0);
    TF_Demo_Cliente& lista = AbreLista();
    TF_Demo_Cliente_Detalhe& editor = *lista.F_Demo_Cliente_Detalhe;
    script_.Modal("F_Demo_Cliente_Detalhe", [&](TFormDriver& d) {
        EXPECT_FALSE(editor.B_Novo->Enabled());
        EXPECT_FALSE(editor.B_Grava->Enabled());
        EXPECT_TRUE(editor.B_Sair->Enabled());
        EXPECT_FALSE(editor.Novo1->Enabled());
        EXPECT_FALSE(editor.Grava1->Enabled());
        EXPECT_FALSE(editor.Adiciona1->Enabled());
        EXPECT_TRUE(editor.Sair1->Enabled());
        EXPECT_TRUE(editor.G_Historico->ReadOnly());
        // The edit is read-only, so this text must not reach the record. No question is scripted
        // either: leaving has to close the editor at once.
        d.SetText("E_Nome", "NAO GRAVA");
        d.Click("B_Sair");
    });
    TFormDriver(lista).Click("B_Altera");
    script_.Verify();
    EXPECT_EQ(lista.B_Altera->Caption(), "&Visualiza");
    EXPECT_EQ(lista.Q_Cliente->State(), db::dsBrowse);
    EXPECT_EQ(Nome(1), "ACOUGUE BOM PRECO");

    // the next new record gives every control its state back
    banco_.Direitos(0, 0, 0);
    script_.Modal("F_Demo_Cliente_Detalhe", [&](TFormDriver& d) {
        EXPECT_TRUE(editor.B_Grava->Enabled());
        EXPECT_TRUE(editor.Novo1->Enabled());
        EXPECT_FALSE(editor.G_Historico->ReadOnly());
        // Leaving a new record on which nothing was typed asks no question.
        d.Click("B_Sair");
    });
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
}

// The same question is answered in three ways. Esc takes the first answer, Cancel, and the editor
// stays open; B_Sair takes the second, No, which drops the change. The second visit answers Yes,
// and the new name reaches the table.
TEST_F(DemoClienteTest, CloseQuestionCancelNoAndYes) {
    TF_Demo_Cliente& lista = AbreLista();
    script_
        .Modal("F_Demo_Cliente_Detalhe",
               [&](TFormDriver& d) {
                   d.SetText("E_Nome", "ACOUGUE NOVO NOME");
                   d.Key("Esc");
                   EXPECT_EQ(d.Form().ModalResult(), ui::mrNone);  // Cancel keeps it open
                   d.Click("B_Sair");
               })
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrCancel)
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(lista).Click("B_Altera");
    script_.Verify();
    EXPECT_EQ(Nome(1), "ACOUGUE BOM PRECO");
    // No must also restore the list's row, not just leave the table alone.
    EXPECT_EQ(lista.Q_Cliente->FieldByName("NOME").AsString(), "ACOUGUE BOM PRECO");

    script_.Modal("F_Demo_Cliente_Detalhe", [&](TFormDriver& d) {
               d.SetText("E_Nome", "ACOUGUE NOVO NOME");
               d.Close();
           })
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
    TFormDriver(lista).Click("B_Altera");
    script_.Verify();
    EXPECT_EQ(Nome(1), "ACOUGUE NOVO NOME");
}

// Answering No must leave the table untouched and must not call OnCommit, so commits is still -1.
// After Yes the table and the list both go from five rows to four, and OnCommit receives 1.
TEST_F(DemoClienteTest, DeleteAsksAndDeletesOnlyOnYes) {
    TF_Demo_Cliente& lista = AbreLista();
    int commits = -1;
    lista.F_Demo_Cliente_Detalhe->OnCommit = [&](int tipo) { commits = tipo; };
    script_.Message("Deseja excluir registro?", ui::mrNo);
    TFormDriver(lista).Click("B_Exclui");
    script_.Verify();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 5);
    EXPECT_EQ(commits, -1);

    script_.Message("Deseja excluir registro?", ui::mrYes);
    TFormDriver(lista).Click("B_Exclui");
    script_.Verify();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 4);
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 4);
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(lista.Q_Cliente->UpdatesPending());
}

// OnCommit runs before the transaction is committed, so an exception thrown there undoes the
// delete. The row must then be present in the table and in the list, with nothing left in the
// cache to be applied by a later save.
TEST_F(DemoClienteTest, FailedDeleteRollsBackAndKeepsTheRow) {
    TF_Demo_Cliente& lista = AbreLista();
    lista.F_Demo_Cliente_Detalhe->OnCommit = [](int) { throw rtl::Exception("Cliente com títulos em aberto"); };
    script_.Message("Deseja excluir registro?", ui::mrYes).Modal("F_Erro", [](TFormDriver& d) {
        EXPECT_NE(d.Component("Memo1").GetProperty("Text").find("Cliente com títulos em aberto"),
                  std::string::npos);
        d.Click("SpeedButton1");
    });
    TFormDriver(lista).Click("B_Exclui");
    script_.Verify();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 5);
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 5);
    EXPECT_FALSE(lista.Q_Cliente->UpdatesPending());
}

// The filter puts the base query inside "SELECT * FROM ( ... ) X" and adds the condition outside,
// so the base text needs no parsing. The first run has no criterion and must return the five rows.
TEST_F(DemoClienteTest, FilterWrapsTheBaseQueryAndBindsTypedValues) {
    TF_Demo_Cliente& lista = AbreLista();
    const std::string base = lista.GetSQLPrincipal();
    // an empty criterion: the base query wrapped, no condition
    script_.Modal("F_FiltroGlobal", [](TFormDriver& d) { d.Click("B_OK"); });
    TFormDriver(lista).Click("B_Filtro");
    script_.Verify();
    // The expected text goes through a string list so that its line breaks take the same form as
    // those of the query's own SQL text.
    EXPECT_EQ(lista.Q_Cliente->SQL().Text(), rtl::TStringList([&] {
                                                 rtl::TStringList l;
                                                 l.SetText("SELECT * FROM ( " + base + ") X");
                                                 return l;
                                             }())
                                                 .Text());
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 5);

    // A value is compared as a plain name, whatever it contains. "x' or '1'='1" matches no client
    // and gives 0 rows, not 5, and the apostrophe in MERCADO D'AVILA finds its one row.
    struct Caso {
        const char* valor;
        int linhas;
    } casos[] = {
        {"x' or '1'='1", 0},
        {"MERCADO D'AVILA", 1},
        {"FRIGORIFICO SUL", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        script_
            .Modal("F_FiltroGlobal",
                   [](TFormDriver& d) {
                       // The dialog opens with the previous criterion, so it is cleared before the
                       // next case adds its own.
                       d.Click("B_Limpar");
                       d.Select("ListFieldWhere", "NOME");
                       d.Click("B_Igual");
                       d.Click("B_OK");
                   })
            .Input("", c.valor);
        TFormDriver(lista).Click("B_Filtro");
        script_.Verify();
        EXPECT_EQ(lista.Q_Cliente->RecordCount(), c.linhas);
        const std::string texto = lista.Q_Cliente->SQL().Text();
        EXPECT_EQ(texto.find(c.valor), std::string::npos) << texto;
        // the memo shows the value as the user chose it; the query binds it
        EXPECT_EQ(lista.GetCriterioFiltro(), " \"NOME\" = " + db::QuoteString(c.valor));
        EXPECT_NE(texto.find("\"NOME\" = :pFiltro"), std::string::npos) << texto;
        EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 5);
    }
}

// A period asks for two dates. The first click uses 01/02 and 29/02/2024; the second stops at
// 31/02, which does not exist, and leaves the criterion as it was. The memo shows the dates as
// TO_DATE calls, while the returned SQL holds :pFiltro1 and :pFiltro2.
TEST_F(DemoClienteTest, FilterPeriodOnADateColumnBindsBothDates) {
    auto filtro = ui::MakeOwned<TF_FiltroGlobal>("F_FiltroGlobal");
    db::TQuery q("Q_Datas");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT CODIGO, DATA_CADASTRO FROM KORVA.DEMO_CLIENTE");
    q.Open();
    // The rest of the test is about date parameters, so it stops here if the column is not read as
    // a date.
    ASSERT_EQ(q.FieldByName("DATA_CADASTRO").DataType(), db::ftDateTime);
    // The text that Filtro wraps with the condition.
    filtro->SQL_MAINTABLE = q.SQL().Text();
    script_
        .Modal("F_FiltroGlobal",
               [](TFormDriver& d) {
                   d.Select("ListFieldWhere", "DATA_CADASTRO");
                   d.Click("B_Periodo");
                   d.Click("B_Periodo");  // a date that does not read: nothing appended
                   d.Click("B_OK");
               })
        .Input("", "01/02/2024")
        .Input("", "29/02/2024")
        .Input("", "31/02/2024")
        .Message("Data Inválida!");
    const std::string novo = filtro->Filtro(q, false);
    script_.Verify();
    EXPECT_EQ(filtro->MemoWhere->Text(), " \"DATA_CADASTRO\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND "
                                         "TO_DATE('29/02/2024', 'DD-MM-YYYY')");
    EXPECT_NE(novo.find(" \"DATA_CADASTRO\" BETWEEN :pFiltro1 AND :pFiltro2"), std::string::npos) << novo;
    ASSERT_EQ(filtro->ParametersValues.size(), 2u);
    EXPECT_EQ(filtro->ParametersValues[0].Tipo, db::ftDateTime);
    q.Close();
    q.SQL().SetText(novo);
    // Filtro returns just the statement. The values travel separately in ParametersValues, and the
    // caller has to bind each one by name, type included, before opening the query.
    for (const TParametroFiltro& p : filtro->ParametersValues) {
        q.ParamByName(p.Nome).SetDataType(p.Tipo);
        q.ParamByName(p.Nome).SetValue(p.Valor);
    }
    q.Open();
    // the 29th at nine is after the 29th at midnight, as with the original's dates
    EXPECT_EQ(q.RecordCount(), 1);
}

// A sort item ending in desc, in either case, is split into a quoted name and a lowercase desc.
// Another last word belongs to the name: "VALOR LIQUIDO" is quoted whole because of its space,
// while a plain CODIGO and a name already in quotes pass unchanged.
TEST_F(DemoClienteTest, FilterSortListAndPatternButtons) {
    auto filtro = ui::MakeOwned<TF_FiltroGlobal>("F_FiltroGlobal");
    struct Caso {
        std::vector<std::string> itens;
        const char* ordem;
    } casos[] = {
        {{"CODIGO", "NOME desc"}, "CODIGO,\"NOME\" desc"},
        {{"\"NOME\""}, "\"NOME\""},
        {{"VALOR LIQUIDO", "DATA DESC"}, "\"VALOR LIQUIDO\",\"DATA\" desc"},
    };
    for (const Caso& c : casos) {
        filtro->ListFieldOrderSelect->Items().Clear();
        for (const std::string& i : c.itens) filtro->ListFieldOrderSelect->Items().Add(i);
        EXPECT_EQ(filtro->FormataOrdem(), c.ordem);
    }
    // a pattern button without a column fails before asking anything
    db::TQuery q("Q_Nomes");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT CODIGO, NOME FROM KORVA.DEMO_CLIENTE");
    q.Open();
    // Emptied so that the sort items of the cases above do not add an ORDER BY to the statement
    // compared at the end.
    filtro->ListFieldOrderSelect->Items().Clear();
    filtro->SQL_MAINTABLE = q.SQL().Text();
    script_
        .Modal("F_FiltroGlobal",
               [](TFormDriver& d) {
                   // With no column selected this click ends in F_Erro and asks for no value, so
                   // the single scripted Input is left for the second click.
                   d.Click("B_Contendo");
                   d.Select("ListFieldWhere", "NOME");
                   d.Click("B_Contendo");
                   d.Click("B_OK");
               })
        .Modal("F_Erro", [](TFormDriver& d) {
            EXPECT_NE(d.Component("Memo1").GetProperty("Text").find("Nenhum campo foi selecionado !"),
                      std::string::npos);
            d.Click("SpeedButton1");
        })
        .Input("", " sul ");
    const std::string novo = filtro->Filtro(q, false);
    script_.Verify();
    // The typed " sul " is trimmed but keeps its case. The memo shows it as a literal, and the
    // same text is bound as :pFiltro1.
    EXPECT_EQ(filtro->MemoWhere->Text(), " \"NOME\" like '%sul%'");
    EXPECT_EQ(filtro->ParametersValues.back().Valor.AsString(), "%sul%");
    EXPECT_EQ(novo, "SELECT * FROM ( " + q.SQL().Text() + ") X where ( \"NOME\" like :pFiltro1)");
}

// Replaces the grid's own title handler with OrdenaPorColuna, which does not alternate: a second
// click on the same title writes the same line, without a direction or a marker comment. It still
// records the column for the next filter.
TEST_F(DemoClienteTest, OrdenaPorColunaIsAlwaysAscending) {
    TF_Demo_Cliente& lista = AbreLista();
    lista.DBGrid1->OnTitleClick = [&](ui::TColumn& c) { OrdenaPorColuna(*lista.DBGrid1, c); };
    TFormDriver d(lista);
    d.ClickTitle("DBGrid1", "NOME");
    d.ClickTitle("DBGrid1", "NOME");
    const db::TSQLStrings& sql = lista.Q_Cliente->SQL();
    EXPECT_EQ(sql[sql.Count() - 1], "ORDER BY \"NOME\"");
    EXPECT_EQ(ContaLinhasOrderBy(sql), 1);
    EXPECT_EQ(lista.Q_Cliente->FieldByName("NOME").AsString(), "ACOUGUE BOM PRECO");
    EXPECT_EQ(lista.ULTIMO_ORDER_BY_Filtro, "\"NOME\"");
    script_.Verify();
}

// Each text is typed straight into the memo, without the operator buttons. A refusal must show the
// message, keep the dialog open, and leave the list's statement, the table's five rows and the
// session's company as they were.
TEST_F(DemoClienteTest, FilterRefusesCriteriaThatLeaveTheCondition) {
    TF_Demo_Cliente& lista = AbreLista();
    // The statement and the company are noted before the first attempt, so a change made by one
    // case would also show in those after it.
    const std::string antes = lista.Q_Cliente->SQL().Text();
    const rtl::Variant empresa = EmpresaAtual();
    const char* criterios[] = {
        "1 = 1; DELETE KORVA.DEMO_CLIENTE",
        "1 = 1) UNION SELECT CODIGO, NOME, CIDADE, LIMITE, ATIVO FROM KORVA.DEMO_CLIENTE --",
        "NOME = 'A' /* resto",
        "COLUNA_QUE_NAO_EXISTE = 1",
        // SQLite reads [...] as a name, so the quote inside opens no literal
        "EXISTS (SELECT 1 [']) ) UNION SELECT CODIGO_BANCO, NUMERO_CONTA, 'x', 0, 1, NULL FROM "
        "\"KORVA_FIN.CONTA_CORRENTE\" --')",
        "NOME = `x'` OR 1 = 1",
        // a server procedure that would change the session's company
        "KORVA.PKG_KORVA.SET_EMPRESA(2) IS NULL",
        "CODIGO IN (SELECT CODIGO FROM KORVA.DEMO_CLIENTE)",
        "1 = 1 UNION SELECT 1, 'a', 'b', 1, 1, NULL FROM DUAL",
        "NOME = :pFiltro1",
        "UPPER(NOME) = 'A'; DELETE KORVA.DEMO_CLIENTE",
    };
    for (const char* criterio : criterios) {
        SCOPED_TRACE(criterio);
        script_
            .Modal("F_FiltroGlobal",
                   [&](TFormDriver& d) {
                       d.SetText("MemoWhere", criterio);
                       d.Click("B_OK");
                       EXPECT_EQ(d.Form().ModalResult(), ui::mrNone);  // stays open with the text
                       // The refused dialog has to be left by Cancel, which must not change the
                       // list's query.
                       d.Click("B_Cancela");
                   })
            .Message("Erro no filtro!");
        TFormDriver(lista).Click("B_Filtro");
        script_.Verify();
        EXPECT_EQ(lista.Q_Cliente->SQL().Text(), antes);
        EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA.DEMO_CLIENTE").AsInteger(), 5);
    }
    EXPECT_EQ(EmpresaAtual(), empresa);
    // The same call fails when it is run directly in a SELECT, outside the filter, and the company
    // is still the same afterwards.
    EXPECT_THROW(banco_.Valor("SELECT 1 FROM DUAL WHERE KORVA.PKG_KORVA.SET_EMPRESA(2) IS NULL"), rtl::Exception);
    EXPECT_EQ(EmpresaAtual(), empresa);
}

TEST_F(DemoClienteTest, FilterCriteriaTheButtonsAndTheUserWrite) {
    // What the operator buttons write, and what a user types by hand: all
    // pass the screening and select the same rows.
    struct Caso {
        const char* criterio;
        int linhas;
    } casos[] = {
        {" \"CIDADE\" = 'CHAPECO'", 2},
        {"CIDADE = 'CHAPECO' AND LIMITE > 2000", 1},
        {" \"NOME\" like '%SUL%' OR ( \"LIMITE\" <= 800 ) ", 3},
        {" \"CODIGO\" BETWEEN 2 AND 4", 3},
        {"UPPER(NOME) LIKE 'MERCADO D''%' AND ATIVO IN (0, 1) AND CIDADE IS NOT NULL", 1},
        {"NVL(LIMITE, 0) * 2 >= 5000 AND NOT ATIVO = 0", 1},
    };
    TF_Demo_Cliente& lista = AbreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.criterio);
        script_.Modal("F_FiltroGlobal", [&](TFormDriver& d) {
            // SetText replaces the whole memo, so the criterion left by the previous case needs no
            // clearing.
            d.SetText("MemoWhere", c.criterio);
            d.Click("B_OK");
        });
        TFormDriver(lista).Click("B_Filtro");
        script_.Verify();
        EXPECT_EQ(lista.Q_Cliente->RecordCount(), c.linhas);
        // The criterion is kept exactly as typed, with its leading and trailing spaces.
        EXPECT_EQ(lista.GetCriterioFiltro(), c.criterio);
    }
}

// A criterion built by the buttons runs with parameters, but once the text is edited by hand the
// whole memo runs literally, and no :pFiltro may remain in the statement.
TEST_F(DemoClienteTest, FilterEditedByHandRunsAsWritten) {
    TF_Demo_Cliente& lista = AbreLista();
    // The button binds the city; the criterion shown is reused next time as
    // written and selects the same rows.
    script_.Modal("F_FiltroGlobal", [](TFormDriver& d) {
        d.Select("ListFieldWhere", "CIDADE");
        d.Click("B_Igual");
        d.Click("B_OK");
    }).Input("", "CHAPECO");
    TFormDriver(lista).Click("B_Filtro");
    script_.Verify();
    EXPECT_EQ(lista.GetCriterioFiltro(), " \"CIDADE\" = 'CHAPECO'");
    EXPECT_NE(lista.Q_Cliente->SQL().Text().find("\"CIDADE\" = :pFiltro1"), std::string::npos);
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 2);

    // The user adds a condition by hand after a button: the whole memo runs as written.
    script_.Modal("F_FiltroGlobal", [](TFormDriver& d) {
        d.Select("ListFieldWhere", "LIMITE");
        d.Click("B_E");
        d.Click("B_Maior");
        // The text written so far is read back first, because SetText would otherwise drop the
        // conditions already in the memo.
        d.SetText("MemoWhere", d.Component("MemoWhere").GetProperty("Text") + " AND ATIVO = 1");
        d.Click("B_OK");
    }).Input("", "1000");
    TFormDriver(lista).Click("B_Filtro");
    script_.Verify();
    // The city comes from the first visit. B_E adds the AND and B_Maior starts its condition with
    // a space, hence the two spaces between them.
    EXPECT_EQ(lista.GetCriterioFiltro(), " \"CIDADE\" = 'CHAPECO' AND  \"LIMITE\" > 1000 AND ATIVO = 1");
    // Clients 1 and 4 are in CHAPECO with limits above 1000, and the condition added by hand
    // removes client 4, which is inactive.
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 1);
    EXPECT_EQ(lista.Q_Cliente->SQL().Text().find(":pFiltro"), std::string::npos);
}

// Here the condition comes from the program and no dialog opens. It is put in parentheses after
// the wrapped query and remembered in ULTIMA_CONDICAO_EXTRA. Clients 1 and 4 match.
TEST_F(DemoClienteTest, AplicaFiltroJoinsTheExtraCondition) {
    TF_Demo_Cliente& lista = AbreLista();
    lista.AplicaFiltro("CIDADE = 'CHAPECO'");
    EXPECT_EQ(lista.Q_Cliente->RecordCount(), 2);
    EXPECT_NE(lista.Q_Cliente->SQL().Text().find(" where (CIDADE = 'CHAPECO')"), std::string::npos);
    EXPECT_EQ(lista.ULTIMA_CONDICAO_EXTRA, "CIDADE = 'CHAPECO'");
    script_.Verify();
}

// The preview is checked through its page model. The title joins "Listagem" with the list's
// caption, "Clientes", and a client's name shows that the rows were printed too; both must be on
// page 1.
TEST_F(DemoClienteTest, ListingPreviewsTheGridColumns) {
    TF_Demo_Cliente& lista = AbreLista();
    script_.Modal("F_Preview", [](TFormDriver& d) {
        auto& preview = dynamic_cast<TF_Preview&>(d.Form());
        EXPECT_GE(preview.PageCount(), 1);
        EXPECT_EQ(preview.AbsolutePageNo(), 1);
        EXPECT_EQ(preview.Model()->FindPage("Listagem Clientes"), 1);
        EXPECT_EQ(preview.Model()->FindPage("MERCADO D'AVILA"), 1);
        d.Click("B_Sair");
    });
    TFormDriver(lista).Click("B_Print");
    script_.Verify();
}

// The row is changed through the host's connection, behind the list's back. AtualizaValueFields
// reads the current row again by its key and puts the values into the dataset without counting
// them as an edit, so a later save has nothing to write.
TEST_F(DemoClienteTest, RowRefreshShowsTheDatabaseValuesWithoutWriting) {
    TF_Demo_Cliente& lista = AbreLista();
    // Noted beforehand because a refresh must leave the update statement as it was; a changed text
    // would break the next save.
    const std::string modifica = lista.U_Cliente->ModifySQL().Text();
    banco_.Host().Execute("UPDATE KORVA.DEMO_CLIENTE SET NOME = 'ACOUGUE RENOVADO', LIMITE = 1750 WHERE CODIGO = 1");
    lista.AtualizaValueFields("CODIGO");
    EXPECT_EQ(lista.Q_Cliente->FieldByName("NOME").AsString(), "ACOUGUE RENOVADO");
    EXPECT_DOUBLE_EQ(lista.Q_Cliente->FieldByName("LIMITE").AsFloat(), 1750);
    EXPECT_FALSE(lista.Q_Cliente->UpdatesPending());
    EXPECT_EQ(lista.U_Cliente->ModifySQL().Text(), modifica);

    // a row deleted meanwhile changes nothing
    banco_.Host().Execute("DELETE KORVA.DEMO_CLIENTE WHERE CODIGO = 1");
    lista.AtualizaValueFields("CODIGO");
    EXPECT_EQ(lista.Q_Cliente->FieldByName("NOME").AsString(), "ACOUGUE RENOVADO");
    EXPECT_EQ(lista.U_Cliente->ModifySQL().Text(), modifica);
    script_.Verify();
}

}  // namespace
