// The receivable title list and editor on the demo database: status blocks,
// search values and operators, ordering, a new title with its defaults and
// save rules, the due date moved to a business day, the species' figures.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/tests/TituloReceberFixture.h"

namespace {

using ui::TFormDriver;

// The query is opened directly with its parameters, without going through the search button, so
// the test sees how the values of ABERTO, LIQUIDADO, VENCIDO and CHAVE alone switch the named
// blocks of the SQL on and off.
TEST_F(TituloReceberTest, StatusFlagsChooseTheBlocks) {
    TF_Titulo_Receber_Novo& l = AbreLista();
    // Each row gives the three flags, the key and the exact set of blocks that must be active.
    // Open alone takes CRITERIO-A and CRITERIO-B, but open with overdue drops to CRITERIO-A. Three
    // flags alike, "S" or "N", take no status block. With key 3 the row S, N, N takes CRITERIO-01
    // and loses A and B, because a key replaces the status filter.
    struct Caso {
        const char *aberto, *liquidado, *vencido;
        double chave;
        std::vector<std::string> blocos;
    } casos[] = {
        {"S", "N", "N", 0, {"CRITERIO-A", "CRITERIO-B"}}, {"S", "S", "N", 0, {"CRITERIO-F"}},
        {"S", "N", "S", 0, {"CRITERIO-A"}},               {"N", "S", "N", 0, {"CRITERIO-D"}},
        {"N", "S", "S", 0, {"CRITERIO-C"}},               {"N", "N", "S", 0, {"CRITERIO-A", "CRITERIO-C"}},
        {"S", "S", "S", 0, {}},                            {"N", "N", "N", 0, {}},
        {"'S'", "'S'", "'S'", 0, {}},                      {"S", "N", "N", 3, {"CRITERIO-01"}},
    };
    // This lists every block name used in the table. The inner loop goes through this list and not
    // through the expected set, so a block that is active when it should not be fails as well.
    const char* const status[] = {"CRITERIO-A", "CRITERIO-B", "CRITERIO-C", "CRITERIO-D", "CRITERIO-F", "CRITERIO-01"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.aberto) + c.liquidado + c.vencido + " " + std::to_string(c.chave));
        db::TQuery& q = *l.Q_Titulo_Receber;
        // The query is closed before its parameters change and opened after the last one is set.
        // The blocks checked below belong to that opening.
        q.Close();
        q.ParamByName("ABERTO").SetAsString(c.aberto);
        q.ParamByName("LIQUIDADO").SetAsString(c.liquidado);
        q.ParamByName("VENCIDO").SetAsString(c.vencido);
        q.ParamByName("CHAVE").SetAsFloat(c.chave);
        // Company 0 is the "<Todas>" entry of the company combo, so the company does not narrow
        // the rows here.
        q.ParamByName("EMPRESA").SetAsFloat(0);
        q.Open();
        for (const char* b : status) {
            const bool esperado = std::find(c.blocos.begin(), c.blocos.end(), b) != c.blocos.end();
            EXPECT_EQ(Ativo(l, b), esperado) << b;
        }
        if (c.chave != 0) {
            EXPECT_EQ(q.RecordCount(), 1);  // the settled title, whatever the status
            EXPECT_NE(q.SQL().Text().find("SEQUENCIAL_TITULO_RECEBER = :CHAVE"), std::string::npos);
        }
    }
    script_.Verify();
}

// Company 2 is taken from MARIA's rights and later given back. The same open form has to follow
// both states, which shows that the rights are read when the query opens and are not kept from the
// form's creation.
TEST_F(TituloReceberTest, ListAndCompanyComboHoldOnlyTheUsersCompanies) {
    banco_.Host().Execute("DELETE FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = 'MARIA' AND CODIGO_EMPRESA = 2");
    TF_Titulo_Receber_Novo& l = AbreLista();
    // Reopens the list with no key, no company and the three flags at "S", a combination that adds
    // no status block. What then limits the companies seen is the user's rights. The set folds the
    // many titles of a company into one entry.
    auto empresas = [&] {
        db::TQuery& q = *l.Q_Titulo_Receber;
        q.Close();
        q.ParamByName("CHAVE").SetAsFloat(0);
        q.ParamByName("EMPRESA").SetAsFloat(0);
        for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
        q.Open();
        std::set<int> vistas;
        for (q.First(); !q.Eof(); q.Next()) vistas.insert(q.FieldByName("CODIGO_EMPRESA").AsInteger());
        return vistas;
    };
    EXPECT_EQ(empresas(), (std::set<int>{1}));
    // The combo's query is closed and opened again so that its rows are read fresh before they are
    // compared.
    l.Q_Empresa->Close();
    l.Q_Empresa->Open();
    std::set<int> combo;
    for (l.Q_Empresa->First(); !l.Q_Empresa->Eof(); l.Q_Empresa->Next())
        combo.insert(l.Q_Empresa->FieldByName("CODIGO_EMPRESA").AsInteger());
    EXPECT_EQ(combo, (std::set<int>{0, 1}));  // "<Todas>" and company 1
    banco_.Host().Execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('MARIA', 2)");
    EXPECT_EQ(empresas(), (std::set<int>{1, 2}));
    script_.Verify();
}

// Drives the search as a user does: ComboBox1 picks the column, ComboBox2 the operator,
// Word_Search holds the text and B_Pesquisa runs it. The checks look at the bound parameter and
// the SQL text as well as at the row count, since a count of zero alone would not show why nothing
// was found.
TEST_F(TituloReceberTest, SearchBindsTypedValuesAndOrdersByGridColumns) {
    // the credit identification demo's open title of this client stays out of the counts
    banco_.Host().Execute("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72304");
    // and so does the goods-return demo's open title of order 40901
    banco_.Host().Execute("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40901");
    // The related rows were deleted first because they carry this title's key; the title itself
    // goes last.
    banco_.Host().Execute("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40901");
    TF_Titulo_Receber_Novo& l = AbreLista();
    TFormDriver d(l);
    d.Select("ComboBox1", "Favorecido");
    d.Select("ComboBox2", "Contendo");
    d.SetText("Word_Search", "planalto");
    d.Click("B_Pesquisa");
    // "Contendo" wraps the text in percent signs and the default mode puts it in capitals, while
    // the column is compared as stored. "planalto" becomes %PLANALTO%, which does not match
    // "Planalto" in the client's name.
    EXPECT_EQ(l.Q_Titulo_Receber->ParamByName("FAVORECIDO").AsString(), "%PLANALTO%");
    EXPECT_NE(l.Q_Titulo_Receber->SQL().Text().find("C.RAZAO_SOCIAL LIKE :FAVORECIDO"), std::string::npos);
    EXPECT_EQ(l.Q_Titulo_Receber->RecordCount(), 0);  // LIKE is case-sensitive
    // With RadioIdentico checked the text is searched as typed, so "Planalto" now matches the
    // stored spelling.
    l.RadioIdentico->SetChecked(true);
    d.SetText("Word_Search", "Planalto");
    d.Click("B_Pesquisa");
    EXPECT_EQ(l.Q_Titulo_Receber->RecordCount(), 1);  // open and not yet due: the invoiced title of company 2

    // The typed word is brought to the exact spelling the GERADO column shows, whatever its case
    // and even without the accent.
    EXPECT_EQ(TF_Titulo_Receber_Novo::NormalizaGerado("nao"), "Não");
    EXPECT_EQ(TF_Titulo_Receber_Novo::NormalizaGerado("SIM"), "Sim");

    // Text that is not a number binds 0 for the Borderô column and raises no dialog. The Chave
    // column at the end of this test treats the same kind of input differently.
    d.Select("ComboBox1", "Borderô");
    d.SetText("Word_Search", "x");
    d.Click("B_Pesquisa");
    EXPECT_DOUBLE_EQ(l.Q_Titulo_Receber->ParamByName("BORDERO").Value().AsFloat(), 0);

    // The flag beside each column means descending. The text is compared exactly, and DESC carries
    // a trailing space, which is why a blank stands before the comma in the expected clause.
    l.OrdenaGrid({{"VALOR", true}, {"NUMERO_TITULO", false}});
    EXPECT_NE(l.Q_Titulo_Receber->SQL().Text().find(" ORDER BY VALOR DESC ,NUMERO_TITULO ASC"), std::string::npos);
    // Column names become part of the SQL text and cannot be bound as parameters, so a name that
    // is not a column has to raise an exception.
    EXPECT_THROW(l.OrdenaGrid({{"1; DROP TABLE X", false}}), rtl::Exception);

    d.Select("ComboBox1", "Chave");
    d.SetText("Word_Search", "12x");
    // The dialog opens inside the click, so its handler must be scripted before B_Pesquisa is
    // pressed. "12x" is not a valid key: the error form appears and the query stays closed, with
    // no old rows left on display.
    script_.Modal("F_Erro", [](TFormDriver& e) { e.Click("SpeedButton1"); });
    d.Click("B_Pesquisa");
    EXPECT_FALSE(l.Q_Titulo_Receber->Active());
    script_.Verify();
}

// The list's order: by company, then due date, titles due the same day in
// the order they were stored, whatever their keys; its count is that of the
// rows it lists.
TEST_F(TituloReceberTest, ListOrdersByCompanyDueDateAndTheOrderTitlesWereStored) {
    auto& h = banco_.Host();
    // The rows are inserted in this sequence, and the days count from today. Company 1 gives 99003
    // first (390 days), then 99002 and 99001, which share day 400 and keep the order of insertion
    // although their keys run the other way. Company 2's 99004 comes last in spite of its earlier
    // date, and 99005 drops out for lack of a local company.
    struct Caso {
        int chave, empresa, dias;
    } casos[] = {{99002, 1, 400}, {99001, 1, 400}, {99004, 2, 390}, {99003, 1, 390}, {99005, 1, 400}};
    // Client, species and index are copied from title 2, so the new titles have valid codes and
    // differ from one another just in key, number, company and due date.
    for (const Caso& c : casos)
        h.Execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                  "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, SEQUENCIAL_ESPECIE_TITULO, "
                  "CODIGO_INDICE) SELECT " + std::to_string(c.chave) + ", " + std::to_string(c.empresa) + ", " +
                  std::to_string(c.empresa) + ", 'ORD-" + std::to_string(c.chave) + "', CODIGO_CLIENTE, TRUNC(SYSDATE), "
                  "TRUNC(SYSDATE) + " + std::to_string(c.dias) + ", 10, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE "
                  "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    // one without a local company, which the list leaves out
    h.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA_LOCAL = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 99005");
    TF_Titulo_Receber_Novo& l = AbreLista();
    db::TQuery& q = *l.Q_Titulo_Receber;
    // "Linhas 1-60 de N" counts before any row past the window is read
    const int contadas = q.TotalRecordCount();
    std::vector<int> vistas;
    // Keys from 99001 up are the ones inserted above. The demo's own titles are skipped here and
    // have their order checked in the second loop.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("CHAVE").AsInteger() >= 99001) vistas.push_back(q.FieldByName("CHAVE").AsInteger());
    EXPECT_EQ(vistas, (std::vector<int>{99003, 99002, 99001, 99004}));
    // The count was taken before the walk and RecordCount is read after it, once the rows past the
    // first window are loaded. The two would differ if the count ignored a condition of the list,
    // such as the one that leaves out 99005.
    EXPECT_EQ(contadas, q.RecordCount());
    // the rows before them are in the same order
    double empresa = 0, vencimento = 0;
    // Each row is compared with the one before it: a higher company, or the same company with a
    // due date that is not earlier. Starting from 0 and 0 lets the first row pass.
    for (q.First(); !q.Eof(); q.Next()) {
        const double e = q.FieldByName("CODIGO_EMPRESA").AsFloat(), v = q.FieldByName("DATA_VENCIMENTO").AsFloat();
        EXPECT_TRUE(e > empresa || (e == empresa && v >= vencimento)) << q.FieldByName("CHAVE").AsString();
        empresa = e;
        vencimento = v;
    }
    script_.Verify();
}

// The slip columns of each title and the "Boleto Gerado" search: a title
// with a slip and no inconsistency is "Sim", one whose slip has
// inconsistencies or that has none is "Não", whichever titles stand beside.
TEST_F(TituloReceberTest, SlipColumnsAndTheBoletoGeradoSearchReadEachTitlesOwnRows) {
    auto& h = banco_.Host();
    // The counts are chosen so that mixed-up rows would show. Title 2 has two slips and one
    // inconsistency: joining both tables to the title would yield 2 x 1 = 2 rows and count two
    // inconsistencies, where the list must say 2 and 1. Title 4 has inconsistencies but no slip,
    // and title 5 has neither.
    struct Caso {
        double chave;
        int boletos, inconsistencias;
        const char* gerado;
    } casos[] = {{1, 1, 0, "Sim"}, {2, 2, 1, "Não"}, {4, 0, 2, "Não"}, {5, 0, 0, "Não"}};
    // One counter numbers the rows of both tables, beginning at 9601, so no identifier repeats.
    int id = 9600;
    for (const Caso& c : casos) {
        const std::string chave = std::to_string(static_cast<int>(c.chave));
        for (int i = 0; i < c.boletos; ++i)
            h.Execute("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
                      "DATA_CRIACAO, ORIGEM, VALOR_BOLETO, USUARIO_CRIACAO) VALUES (" +
                      std::to_string(++id) + ", " + chave + ", SYSDATE, 'M', 10, 'MARIA')");
        for (int i = 0; i < c.inconsistencias; ++i)
            h.Execute("INSERT INTO KORVA_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, "
                      "SEQUENCIAL_TITULO_RECEBER, MENSAGEM, DATA_CRIACAO) VALUES (" +
                      std::to_string(++id) + ", " + chave + ", 'Sem conta', SYSDATE)");
    }
    TF_Titulo_Receber_Novo& l = AbreLista();
    TFormDriver d(l);
    // With the three boxes checked the search takes in open, settled and overdue titles alike. The
    // total compared below needs this, as it counts titles whatever their status.
    for (ui::TCheckBox* c : {l.CheckBox1, l.CheckBox2, l.CheckBox3}) c->SetChecked(true);
    db::TQuery& q = *l.Q_Titulo_Receber;
    // each title's key and its columns, as the search lists them
    auto lista = [&](const std::string& gerado) {
        // The search goes through the form's controls. Every call reopens the same query, so the
        // rows are copied into a map before the next call replaces them.
        d.Select("ComboBox1", "Boleto Gerado");
        d.Select("ComboBox2", "=");
        d.SetText("Word_Search", gerado);
        d.Click("B_Pesquisa");
        // The map holds one entry per key, so its size counts titles. The value joins the three
        // columns, for example "Sim 1 0" for title 1 and "Não 2 1" for title 2.
        std::map<double, std::string> r;
        for (q.First(); !q.Eof(); q.Next())
            r[q.FieldByName("CHAVE").AsFloat()] = q.FieldByName("GERADO").AsString() + " " +
                                                  q.FieldByName("QTDE_BOLETOS").AsString() + " " +
                                                  q.FieldByName("QTDE_INCONSISTENCIAS").AsString();
        return r;
    };
    const std::map<double, std::string> sim = lista("sim"), nao = lista("nao");
    // The expected total applies the same permission function to the titles and leaves out the
    // slip tables.
    const int titulos = banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T "
                                     "WHERE KORVA.PERMISSAO_EMPRESA(T.CODIGO_EMPRESA) = 1").AsInteger();
    // The two answers together must cover all the user's titles. A title whose GERADO came out
    // null would be found by neither search and make the sum too small.
    EXPECT_EQ(static_cast<int>(sim.size() + nao.size()), titulos);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        const auto& lado = std::string(c.gerado) == "Sim" ? sim : nao;
        const auto& outro = std::string(c.gerado) == "Sim" ? nao : sim;
        // The assertion stops the test if the title is missing, because the at() call that follows
        // would throw.
        ASSERT_EQ(lado.count(c.chave), 1u);
        EXPECT_EQ(lado.at(c.chave), std::string(c.gerado) + " " + std::to_string(c.boletos) + " " +
                                        std::to_string(c.inconsistencias));
        EXPECT_EQ(outro.count(c.chave), 0u);
    }
    // Searching backwards from position 0 can match just at the start of the text, so this tests
    // for a prefix. It covers the demo's other titles too, which have no row in the table above.
    for (const auto& [chave, colunas] : sim) EXPECT_EQ(colunas.rfind("Sim ", 0), 0u) << chave;
    for (const auto& [chave, colunas] : nao) EXPECT_EQ(colunas.rfind("Não ", 0), 0u) << chave;
    script_.Verify();
}

// Follows a new title from B_Novo to the stored row. The editor works on the list's own query, so
// the defaults and the state of the insertion are read from Q_Titulo_Receber while the editor is
// open.
TEST_F(TituloReceberTest, NewTitleTakesDefaultsAndItsDueDateMovesToABusinessDay) {
    // The session company is set before the form opens. The list stands on "<Todas>", which is no
    // company a title could belong to, so the new title must take company 1 from the session.
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();  // "<Todas>": the session company
    // The handler is just registered here; it runs when B_Novo opens the editor further down. The
    // expected message is also scripted before that click, since it appears while the editor is
    // still open.
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        db::TQuery& q = *l.Q_Titulo_Receber;
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "D");
        EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE").AsString(), "TIT");  // the highest code
        EXPECT_EQ(q.FieldByName("NUMERO_TITULO_BANCO").AsString(), ".");
        EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO_APROVACAO").AsString(), "Pendente");
        EXPECT_EQ(l.F_Titulo_Receber_Novo_Detalhe->perfil, PerfilTitulo::Novo);
        d.SetText("DBEdit1", "9001");
        d.SetText("DBEdit3", "4101");  // an expense commitment: refused
        d.SetText("RaruzoDBDateTimeEdit2", "01/01/2027");
        d.SetText("RaruzoDBDateTimeEdit3", "01/01/2027");
        d.SetText("DBEdit4", "150");
        d.Click("B_Grava");
        // The refused save leaves the record in insertion with what was typed. Changing the
        // commitment is then enough for the second B_Grava to store it.
        EXPECT_EQ(q.State(), db::dsInsert);
        d.SetText("DBEdit3", "3101");
        d.Click("B_Grava");
    });
    script_.Message("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !");
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
    // The due date typed was 01/01/2027, a Friday and New Year's Day. The 2nd and 3rd are a
    // weekend, so the first business day is Monday the 4th.
    EXPECT_EQ(banco_.Valor("SELECT TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9001'")
                  .AsString(),
              "04/01/2027");
    EXPECT_EQ(banco_.Valor("SELECT CODIGO_EMPRESA FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9001'").AsInteger(), 1);
    EXPECT_EQ(banco_.Valor("SELECT MANUAL FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9001'").AsInteger(), 1);
    // company 1 sends no manual title to approval: it is approved by whoever saved it
    EXPECT_EQ(banco_.Valor("SELECT SITUACAO_APROVACAO || ' ' || USUARIO_APROVACAO || ' ' || "
                           "NVL2(DATA_APROVACAO, 'dated', 'undated') FROM KORVA_FIN.TITULO_RECEBER "
                           "WHERE NUMERO_TITULO = '9001'")
                  .AsString(),
              "A MARIA dated");
}

// The method decides how a species' figure is read: as a percentage of the title's value or as an
// amount. On 1000, a daily interest of 0.033 gives 0.33 as a percentage and 0.033 as it stands; a
// fine of 2 gives 20 as a percentage and 2 as it stands. Interest and fine have their own method
// each.
TEST_F(TituloReceberTest, SpeciesFiguresFollowTheSettingsMethods) {
    struct Caso {
        const char *mora, *multa;
        double moraDiaria, multaTitulo;
    } casos[] = {{"METODO_C", "METODO_C", 0.033, 20.0}, {"", "", 0.33, 2.0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mora);
        // Both results come back through reference parameters. They start at 0, which no case
        // expects, so a call that left one untouched would fail.
        double mora = 0, multa = 0;
        TF_Titulo_Receber_Novo_Detalhe::AplicaMoraMulta(1000, 0.033, 2, c.mora, c.multa, mora, multa);
        EXPECT_NEAR(mora, c.moraDiaria, 1e-9);
        EXPECT_NEAR(multa, c.multaTitulo, 1e-9);
    }
}

// Goes through the grid in one sitting: the bands, the filter switch, the row colours, the "Gerar"
// tick, sorting by title and the F9 key. The steps share one form, so the checked boxes, the
// sorting and the current row carry over from one step to the next.
TEST_F(TituloReceberTest, BandedGridColoursRowsFilterSwitchAndF9) {
    // The colours depend on today's date, so the clock is fixed at 10:00 on 15/12/2026; 10.0 / 24
    // is ten hours as a fraction of a day.
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 15) + 10.0 / 24; });
    TF_Titulo_Receber_Novo& l = AbreLista();
    ui::TcxGridDBBandedTableView& v = *l.view_TituloReceber;
    // The bands are read by index below, up to 3, so the test stops here if their number is
    // different.
    ASSERT_EQ(v.BandCount(), 4);
    EXPECT_EQ(v.Bands(1).Caption, "Boleto");
    EXPECT_EQ(v.Bands(3).Caption, "Ordem Venda");
    EXPECT_EQ(v.Columns(v.FindColumn("Gerar")).BandIndex, 1);
    EXPECT_EQ(v.Columns(v.FindColumn("No. Referência Cliente")).BandIndex, 3);
    EXPECT_TRUE(v.DataController.GridMode);  // the switch starts off

    // the filter switch loads every row; the search keeps its choice
    TFormDriver(l).Click("ToggleSwitchFiltros");
    EXPECT_FALSE(v.DataController.GridMode);
    for (ui::TCheckBox* c : {l.CheckBox1, l.CheckBox2, l.CheckBox3}) c->SetChecked(true);
    // F9 runs the search again, which reopens the query. The grid must stay out of grid mode
    // afterwards, as the user's choice on the switch left it.
    TFormDriver(l).Key(ui::VK_F9);
    EXPECT_FALSE(v.DataController.GridMode);
    db::TQuery& q = *l.Q_Titulo_Receber;
    EXPECT_EQ(q.RecordCount(), banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T "
                                            "WHERE KORVA.PERMISSAO_EMPRESA(T.CODIGO_EMPRESA) = 1").AsInteger());

    struct Caso {
        double chave;
        ui::TColor fonte;
    } casos[] = {{1, ui::clRed}, {2, ui::clBlue}, {3, ui::clBlack}};  // overdue, not due, settled
    const int coluna = v.FindColumn("NUMERO_TITULO");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        // The style is asked for the current record, so the query is placed on the title first.
        ASSERT_TRUE(q.Locate("CHAVE", rtl::Variant(c.chave)));
        // Selecting another column first lets the cell show its row's own font colour. Once the
        // cell itself is selected, white on navy takes over whatever the state of the title.
        v.SetSelectedIndex(0);
        EXPECT_EQ(v.CellStyle(coluna).FontColor, c.fonte);
        v.SetSelectedIndex(coluna);
        EXPECT_EQ(v.CellStyle(coluna).FontColor, ui::clWhite);
        EXPECT_EQ(v.CellStyle(coluna).Color, ui::clNavy);
    }

    // ticking "Gerar" in the grid posts at once and writes nothing to the title
    ASSERT_TRUE(q.Locate("CHAVE", rtl::Variant(2.0)));
    v.TypeInCell(v.FindColumn("Gerar"), "on");
    // Browse state shows that the tick is already posted; had the record stayed in edit, the mark
    // would be pending until the user left the row.
    EXPECT_EQ(q.State(), db::dsBrowse);
    EXPECT_EQ(q.FieldByName("check").AsInteger(), 1);
    EXPECT_FALSE(l.vSelecao);

    // a title click sorts by the column, a second one descending; "Gerar" does not sort
    v.TitleClick(v.FindColumn("VALOR"));
    // The ordering text is kept on the form and must match exactly, including the space after
    // DESC. It is also what the click on "Gerar" has to leave unchanged.
    EXPECT_EQ(l.OrdenacaoCxGrid, "VALOR ASC");
    v.TitleClick(v.FindColumn("VALOR"));
    EXPECT_EQ(l.OrdenacaoCxGrid, "VALOR DESC ");
    EXPECT_NE(q.SQL().Text().find(" ORDER BY VALOR DESC "), std::string::npos);
    v.TitleClick(v.FindColumn("Gerar"));
    EXPECT_EQ(l.OrdenacaoCxGrid, "VALOR DESC ");

    // F9 runs the search with what is typed
    l.ComboBox1->SetItemIndex(1);  // Chave
    // The index is set in code here and not picked through the driver, so the change handler is
    // called directly to bring the search controls in line with the new column.
    l.ComboBox1Change(l.ComboBox1);
    l.Word_Search->SetText("2");
    TFormDriver(l).Key(ui::VK_F9);
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("CHAVE").AsInteger(), 2);
    script_.Verify();
    // The clock is set through a free function and not on the form, so the fixed time is dropped
    // here to keep it from the tests that follow.
    rtl::SetClock({});
}

// The converted, updated and open columns of a title of 1.000,00 issued on
// 01/12/2026, by its currency: the real (national), the dollar (foreign
// currency 1, 5,4321 that day), the euro (6,20) as foreign currency 2 and as
// a currency outside the configuration, an invoiced title with its own rate,
// and a title with a gain of 50,00 booked in reais.
TEST_F(TituloReceberTest, ConvertedColumnsFollowTheTitlesCurrency) {
    banco_.Host().Execute("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (3, :d, 6.2)",
                          {rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 1))});
    // The expected amounts come from 1000 and the day's rate. For the dollar, 1000 x 5.4321 =
    // 5432.10 converted, and 1000 / 5.4321 = 184.09 in the dollar columns. For the configured
    // euro, 1000 / 6.2 = 161.29. Outside the configuration the euro turns round: the updated and
    // open columns hold 1000 x 6.2 = 6200 and the dollar columns keep 1000.
    struct Caso {
        const char* nome;
        int indice;
        const char* origem;
        // A rate of 0 is stored as null, meaning the title has none of its own. With 5, the
        // converted value is 5000, but the dollar columns and the issue quotation stay on the
        // day's 5.4321. A gain of 50 brings both converted totals to 1050 and leaves the updated
        // and open values alone.
        double cambioFaturamento, lucroPerda;
        bool euroConfigurado;
        const char* cambio;
        double convertido, totalConvertido, atualizado, atualizadoDolar, aberto, abertoDolar;
        const char* cotacaoEmissao;
    } casos[] = {
        {"real", 1, "D", 0, 0, true, "1,0000", 1000.00, 1000.00, 1000.00, 1000.00, 1000.00, 1000.00, "01/12/2026 - 1,00000"},
        {"dollar", 2, "D", 0, 0, true, "5,4321", 5432.10, 1000.00, 1000.00, 184.09, 1000.00, 184.09, "01/12/2026 - 5,43210"},
        {"euro, foreign currency 2", 3, "D", 0, 0, true, "6,2000", 6200.00, 1000.00, 1000.00, 161.29,
         1000.00, 161.29, "01/12/2026 - 6,20000"},
        {"euro outside the configuration", 3, "D", 0, 0, false, "6,2000", 6200.00, 1000.00, 6200.00,
         1000.00, 6200.00, 1000.00, "01/12/2026 - 6,20000"},
        {"invoiced dollar at its own rate", 2, "F", 5, 0, true, "5,0000", 5000.00, 1000.00, 1000.00,
         184.09, 1000.00, 184.09, "01/12/2026 - 5,43210"},
        {"dollar with a gain in reais", 2, "D", 0, 50, true, "5,4321", 1050.00, 1050.00, 1000.00, 184.09,
         1000.00, 184.09, "01/12/2026 - 5,43210"},
    };
    TF_Titulo_Receber_Novo& l = AbreLista();
    int chave = 9900;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The setting is written for every case, so none inherits the currency of the one before.
        // The form is already open by then, so the list must take up the change when it is loaded
        // again.
        banco_.Host().Execute(std::string("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA2 = ") +
                              (c.euroConfigurado ? "3" : "NULL"));
        // A braced list is evaluated from left to right, so the key is raised before the number is
        // built from it: key 9901 goes with "CV9901". The due date in 2099 keeps the title from
        // being overdue, so the updated columns show the conversion without late charges.
        banco_.Host().Execute(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE, ORIGEM, "
            "VALOR_CAMBIO_FATURAMENTO, VALOR_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, CODIGO_EMPENHO, "
            "SEQUENCIAL_ESPECIE_TITULO) VALUES (:c, 1, 1, :n, 4, :e, :v, 1000, :i, :o, :cf, :lp, 1, 3101, 1)",
            {rtl::Variant(++chave), rtl::Variant("CV" + std::to_string(chave)),
             rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 1)), rtl::Variant::FromDate(rtl::EncodeDate(2099, 2, 1)),
             rtl::Variant(c.indice), rtl::Variant(c.origem),
             c.cambioFaturamento ? rtl::Variant(c.cambioFaturamento) : rtl::Variant::Null(), rtl::Variant(c.lucroPerda)});
        // The list has to be placed on the title after the insertion and the change of setting, as
        // both affect the row it reads.
        PoeNoTitulo(l, chave);
        db::TQuery& q = *l.Q_Titulo_Receber;
        // The displayed text is compared here, so the four decimals are part of the check. The
        // amounts below are compared as numbers to within half a cent.
        EXPECT_EQ(q.FieldByName("VALOR_CAMBIO").DisplayText(), c.cambio);
        EXPECT_NEAR(q.FieldByName("VALOR_CONVERTIDO").AsFloat(), c.convertido, 0.005);
        EXPECT_NEAR(q.FieldByName("VALOR_TOTAL_CONVERTIDO").AsFloat(), c.totalConvertido, 0.005);
        EXPECT_NEAR(q.FieldByName("VALOR_ATUALIZADO").AsFloat(), c.atualizado, 0.005);
        EXPECT_NEAR(q.FieldByName("VALOR_ATUALIZADO_DOLAR").AsFloat(), c.atualizadoDolar, 0.005);
        EXPECT_NEAR(q.FieldByName("VALOR_ABERTO").AsFloat(), c.aberto, 0.005);
        EXPECT_NEAR(q.FieldByName("VALOR_ABERTO_DOLAR").AsFloat(), c.abertoDolar, 0.005);
        EXPECT_EQ(q.FieldByName("COTACAO_EMISSAO").AsString(), c.cotacaoEmissao);
    }
}

// Beside every code of the header the editor shows the name its look-up found,
// and the document tab the title's observation and bank numbers.
TEST_F(TituloReceberTest, EditorShowsTheNamesBesideItsCodes) {
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET OBSERVACAO = 'Entrega de dezembro', "
                          "NOSSO_NUMERO_BCOCORRESPONDENTE = '000123' WHERE SEQUENCIAL_TITULO_RECEBER = 1");
    EditaTitulo(1, [&](ui::TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        // Pairs each caption control with the text expected for title 1. The trace prints the
        // control's name, which tells a wrong caption apart from the others in a failure.
        struct Caso {
            ui::TDBText* texto;
            const char* esperado;
        } casos[] = {
            {ed.DBText33, "Supermercados Planalto Ltda"}, {ed.DBText3, "Venda de carne bovina"},
            {ed.DBText35, "Itaú Unibanco S.A."},          {ed.DBText34, "Frigorífico Vale do Sertão Ltda"},
            {ed.DBText10, "Duplicata"},                   {ed.DBText5, "Maria Aparecida Lima"},
            {ed.DBText4, "Cobrança Itaú"},                {ed.DBText23, "Frigorífico Vale do Sertão Ltda"},
            {ed.DBText11, "Real"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto->Name());
            EXPECT_EQ(c.texto->Caption(), c.esperado);
        }
        EXPECT_EQ(ed.DBMemo1->Text(), "Entrega de dezembro");
        EXPECT_EQ(ed.DBEdit10->Text(), ".");
        EXPECT_FALSE(ed.DBEdit10->Enabled());
        EXPECT_EQ(ed.DBEdit24->Text(), "000123");
        EXPECT_FALSE(ed.Panel8->Visible());      // no correspondent account
        EXPECT_FALSE(ed.pnNotaEntrada->Visible());  // no entry invoice
        // The handler has to close the editor itself, since the click that opened it does not
        // return while the form is modal.
        d.Close();
    });
}

// The invoice a title came from: the output invoice's number, species and
// series, and the entry invoice of the return it belongs to.
TEST_F(TituloReceberTest, InvoiceColumnsOfTheList) {
    banco_.Host().Execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE) "
                          "VALUES (77001, 1, 4521, 'NFE', '1')");
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_NOTA_SAIDA = 77001 WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    banco_.Host().Execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NOTA_ENTRADA, ESPECIE, "
                          "SERIE) VALUES (2, 880, 'NFE', '2')");
    TF_Titulo_Receber_Novo& l = AbreLista();
    PoeNoTitulo(l, 2);
    db::TQuery& q = *l.Q_Titulo_Receber;
    // The output invoice fills NOTA_SAIDA, ESPECIE_NOTA and SERIE_NOTA; the entry invoice fills
    // NOTA_ENTRADA, ESPECIE and SERIE. The two were given different numbers and series, so columns
    // taken from the wrong invoice would fail.
    EXPECT_EQ(q.FieldByName("NOTA_SAIDA").AsString(), "4521");
    EXPECT_EQ(q.FieldByName("ESPECIE_NOTA").AsString(), "NFE");
    EXPECT_EQ(q.FieldByName("SERIE_NOTA").AsString(), "1");
    EXPECT_EQ(q.FieldByName("NOTA_ENTRADA").AsString(), "880");
    EXPECT_EQ(q.FieldByName("ESPECIE").AsString(), "NFE");
    EXPECT_EQ(q.FieldByName("SERIE").AsString(), "2");
}

}  // namespace

namespace {

// Under the unified chart the same field takes a ledger account, and the refusal speaks of the
// "Conta Contábil" where the ordinary chart speaks of the commitment. As there, the refused record
// stays open and is saved with a second code.
TEST_F(TituloReceberTest, UnifiedChartFillsTheOnlyCostObjectAndRefusesOtherGroups) {
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // the expense commitment has a ledger account, so only the group rule refuses it
    banco_.Host().Execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO) "
                          "VALUES (3, 4101, 1, 0)");
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        d.SetText("DBEdit1", "9002");
        d.SetText("DBEdit3", "4101");
        d.SetText("RaruzoDBDateTimeEdit2", "10/03/2027");
        d.SetText("RaruzoDBDateTimeEdit3", "10/03/2027");
        d.SetText("DBEdit4", "80");
        d.Click("B_Grava");
        d.SetText("DBEdit3", "3101");  // its account has one cost object
        d.Click("B_Grava");
    });
    script_.Message("A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !");
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
    // No cost object was typed in the editor. The 10 in the stored row was filled in from the
    // account, which has just that one to offer.
    EXPECT_EQ(banco_.Valor("SELECT CODIGO_OBJETO_CUSTO FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9002'").AsInteger(), 10);
}

}  // namespace

namespace {

// The account's number is looked up when the user leaves the field, but its company is checked on
// saving. The test therefore sees the foreign account accepted on screen first and refused by
// B_Grava afterwards.
TEST_F(TituloReceberTest, AccountNumberIsLookedUpAndAnotherCompanysAccountRefused) {
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_EMPRESA_LOCAL = 1");
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        db::TQuery& q = *l.Q_Titulo_Receber;
        d.SetText("DBEdit1", "9003");
        d.SetText("DBEdit3", "3102");
        d.SetText("RaruzoDBDateTimeEdit2", "10/03/2027");
        d.SetText("RaruzoDBDateTimeEdit3", "10/03/2027");
        d.SetText("DBEdit4", "80");
        d.SetText("DBEdit27", "33");
        d.SetText("DBEdit17", "13000456");  // company 2's account
        // Typing the value again moves the focus away from the account number, and that runs the
        // look-up. The amounts 81 and 82 serve this purpose and are not checked.
        d.SetText("DBEdit4", "81");
        EXPECT_FALSE(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull());
        EXPECT_EQ(q.FieldByName("NOME_CONTA_CORRENTE").AsString(), "Santander movimento");
        d.Click("B_Grava");
        EXPECT_EQ(q.State(), db::dsInsert);
        d.SetText("DBEdit17", "");
        d.SetText("DBEdit4", "82");
        // Leaving the field empty must also clear the key found before. If the key stayed behind
        // the blank number, the second save would be refused like the first.
        EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull());
        d.Click("B_Grava");
    });
    script_.Message("A Conta Corrente informada pertence a outra empresa. Por favor verifique!");
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9003' "
                           "AND SEQUENCIAL_CONTA_CORRENTE IS NULL").AsInteger(), 1);
}

}  // namespace

namespace {

// The first half finds the edge of the emission window; the second marks and unmarks titles in the
// list and compares the table before and after.
TEST_F(TituloReceberTest, EmissionWindowAndGerarMarksWriteNothing) {
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    // The dates are counted from today so that the edge holds on whatever day the test runs: an
    // emission six days back is refused and one five days back is saved.
    const std::string seis = rtl::DateToStr(rtl::Date() - 6), cinco = rtl::DateToStr(rtl::Date() - 5);
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        db::TQuery& q = *l.Q_Titulo_Receber;
        d.SetText("DBEdit1", "9004");
        d.SetText("DBEdit3", "3102");
        d.SetText("RaruzoDBDateTimeEdit1", seis);
        d.SetText("RaruzoDBDateTimeEdit2", "10/03/2027");
        d.SetText("RaruzoDBDateTimeEdit3", "10/03/2027");
        d.SetText("DBEdit4", "80");
        d.Click("B_Grava");
        EXPECT_EQ(q.State(), db::dsInsert);
        d.SetText("RaruzoDBDateTimeEdit1", cinco);
        d.Click("B_Grava");
    });
    script_.Message("Data de Emissão não permitida!");
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '9004'").AsInteger(), 1);

    // The sum and the number of titles serve as a fingerprint of the table. It is taken after the
    // new title is saved, so the marks are the sole thing that could change it.
    const std::string antes = banco_.Valor("SELECT SUM(VALOR) || '/' || COUNT(*) FROM KORVA_FIN.TITULO_RECEBER").AsString();
    TFormDriver(l).Click("b_SelecionarTodos");
    // Without a row the loop below would check nothing and still pass.
    ASSERT_GT(l.Q_Titulo_Receber->RecordCount(), 0);
    for (l.Q_Titulo_Receber->First(); !l.Q_Titulo_Receber->Eof(); l.Q_Titulo_Receber->Next())
        EXPECT_EQ(l.Q_Titulo_Receber->FieldByName("check").AsInteger(), 1);
    // Every mark was 1, so inverting them must give 0; the first row is read to confirm it.
    TFormDriver(l).Click("b_InverterSelecao");
    l.Q_Titulo_Receber->First();
    EXPECT_EQ(l.Q_Titulo_Receber->FieldByName("check").AsInteger(), 0);
    EXPECT_FALSE(l.vSelecao);
    EXPECT_EQ(banco_.Valor("SELECT SUM(VALOR) || '/' || COUNT(*) FROM KORVA_FIN.TITULO_RECEBER").AsString(), antes);
    script_.Verify();
}

}  // namespace

namespace {

// Follows the exits that run one after another as the user fills in a new title. Each SetText
// moves the focus, and this runs the exit of the field left behind, so the order of the lines
// decides when a figure is ready to be checked.
TEST_F(TituloReceberTest, CollectionSpeciesAndDiscountExitsOnADiversosTitle) {
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        db::TQuery& q = *l.Q_Titulo_Receber;
        TF_Titulo_Receber_Novo_Detalhe& ed = *l.F_Titulo_Receber_Novo_Detalhe;
        // Bank 1 and its account are typed on purpose so that the species has something to
        // replace.
        d.SetText("DBEdit27", "1");
        d.SetText("DBEdit17", "56789");
        d.SetText("DBEdit8", "3");  // bank collection through bank 341
        d.SetText("DBEdit4", "1000");
        EXPECT_EQ(q.FieldByName("CODIGO_BANCO").AsInteger(), 341);
        // the typed BB account is gone; Itaú's default account is proposed
        EXPECT_EQ(q.FieldByName("NUMERO_CONTA").AsString(), "12345");
        EXPECT_EQ(q.FieldByName("NOME_CONTA_CORRENTE").AsString(), "Itaú cobrança");
        // The species fixes the bank, so neither typing nor the search button may change it.
        EXPECT_TRUE(ed.DBEdit27->ReadOnly());
        EXPECT_FALSE(ed.b_banco->Enabled());
        d.SetText("DBDateEdit4", "10/03/2027");  // leaving the value applies the species' figures
        EXPECT_NEAR(q.FieldByName("MORA_DIARIA").AsFloat(), 0.33, 1e-9);  // 0,033 % of 1.000,00
        EXPECT_NEAR(q.FieldByName("MULTA").AsFloat(), 2, 1e-9);
        EXPECT_TRUE(ed.DBEdit6->ReadOnly());
        // The discount is emptied, and moving on to DBEdit5 runs its exit. A null discount becomes
        // 0, and with no discount there is no date to keep, so the date is cleared and its edit
        // locked.
        d.SetText("DBEdit7", "");
        d.SetText("DBEdit5", "2");
        EXPECT_DOUBLE_EQ(q.FieldByName("DESCONTO").AsFloat(), 0);
        EXPECT_TRUE(q.FieldByName("DATA_DESCONTO").IsNull());
        EXPECT_TRUE(ed.DBDateEdit4->ReadOnly());
        d.Close();
    });
    // Closing a changed record asks whether to save it. Answering no ends the insertion without
    // storing the unfinished title.
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
}

}  // namespace

namespace {

// The profile decides what the editor lets the user change. The test opens existing titles one by
// one under different settings and reads the profile chosen for each.
TEST_F(TituloReceberTest, ProfileFollowsOriginApprovalAndTheUsersRight) {
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET ORIGEM = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 5");
    TF_Titulo_Receber_Novo& l = AbreLista();
    // The rows show which condition wins. An invoiced title is blocked whatever the settings.
    // Title 1 is blocked when approval is required and falls to the user's right when it is not.
    // Origin "P" gives Previsao even to a user without the right. Title 5 awaits approval, so the
    // right alone moves it from Restrito to Completo.
    struct Caso {
        int chave;
        const char* alterar;
        int exige;  // OBRIG_APROV_RECEBER_MANUAIS of company 1
        PerfilTitulo perfil;
    } casos[] = {
        {4, "0", 0, PerfilTitulo::Bloqueado},  // invoiced
        {1, "0", 1, PerfilTitulo::Bloqueado},  // manual "Diversos" approved where approval is required
        {1, "0", 0, PerfilTitulo::Restrito},   // no approval to protect: the user's right decides
        {2, "0", 0, PerfilTitulo::Previsao},
        {5, "0", 0, PerfilTitulo::Restrito},
        {5, "1", 0, PerfilTitulo::Completo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.chave << " requiring approval " << c.exige);
        // Both settings are written before B_Altera is clicked, because the profile is worked out
        // for that opening of the editor.
        banco_.Host().Execute("UPDATE KORVA_FIN.PARAMETROS SET OBRIG_APROV_RECEBER_MANUAIS = :e WHERE CODIGO_EMPRESA = 1",
                              {rtl::Variant(c.exige)});
        banco_.Host().Execute("UPDATE KORVA_RH.FUNCIONARIO SET ALTERAR_TITULO = :a WHERE USERNAME = 'MARIA'", {rtl::Variant(c.alterar)});
        db::TQuery& q = *l.Q_Titulo_Receber;
        q.Close();
        // The key brings the list down to the one title, so B_Altera opens exactly that record.
        q.ParamByName("CHAVE").SetAsFloat(c.chave);
        q.ParamByName("EMPRESA").SetAsFloat(0);
        for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
        script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
            EXPECT_EQ(l.F_Titulo_Receber_Novo_Detalhe->perfil, c.perfil);
            // Nothing was typed, so closing asks no question and no message is scripted here,
            // unlike in the tests that leave a new title unsaved.
            d.Close();
        });
        TFormDriver(l).Click("B_Altera");
        script_.Verify();
    }
}

}  // namespace

namespace {

// Four search dialogs open from within the editor: client, commitment, bank and account. They
// share the form name F_PesquisaGlobal, so their handlers are scripted in the same order as the
// calls in the editor's handler; exchanging two of them would answer the wrong search.
TEST_F(TituloReceberTest, SearchesStoreTheChosenCodeAndRunTheExit) {
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        db::TQuery& q = *l.Q_Titulo_Receber;
        TF_Titulo_Receber_Novo_Detalhe& ed = *l.F_Titulo_Receber_Novo_Detalhe;
        d.Click("b_cliente");
        EXPECT_EQ(q.FieldByName("CODIGO_CLIENTE").AsInteger(), 5);
        EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_CLIENTE").AsString(), "Distribuidora de Carnes Litoral S.A.");
        EXPECT_EQ(ed.Label32->Caption(), "45678901000175");
        EXPECT_EQ(q.FieldByName("CODIGO_CEDENTE").AsInteger(), 5);  // the client is its own assignor
        EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_CEDENTE").AsString(), "Distribuidora de Carnes Litoral S.A.");
        d.Click("b_empenho");
        // This search is cancelled, and a cancelled search must leave the field as it was, here
        // still null.
        EXPECT_TRUE(q.FieldByName("CODIGO_EMPENHO").IsNull());
        d.Click("b_banco");  // a bank chosen by search proposes its default account
        EXPECT_EQ(q.FieldByName("NOME_BANCO").AsString(), "Itaú Unibanco S.A.");
        EXPECT_EQ(q.FieldByName("NUMERO_CONTA").AsString(), "12345");
        // Called directly, this opens the fourth dialog and returns the number of the account
        // chosen there. Bank 341 has to be in place already, since it limits the accounts offered.
        EXPECT_EQ(ed.pesquisaContaCorrente(1).AsString(), "12345");
        d.Close();
    });
    script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
        auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
        ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant(5)));
        p.Click("B_OK");
    });
    // only revenue and non-operating commitments are offered
    script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
        auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
        std::set<int> oferecidos;
        // The code is read by position, from the second column of the search's result.
        for (f.Query->First(); !f.Query->Eof(); f.Query->Next()) oferecidos.insert(f.Query->Fields()[1].AsInteger());
        EXPECT_EQ(oferecidos, (std::set<int>{3101, 3102}));
        p.Click("B_Cancela");
    });
    script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
        auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
        ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant(341)));
        p.Click("B_OK");
    });
    // the account search lists the accounts of the title's bank
    script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
        auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
        EXPECT_EQ(f.Query->RecordCount(), 1);
        p.Click("B_OK");
    });
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
}

// Each refused code has its own message and keeps the user in the field. The editor is opened
// twice: once without the cost object, and again after the company's setting has made it
// compulsory.
TEST_F(TituloReceberTest, ExitsRefuseInactiveCommitmentsCostObjectsAndParties) {
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    // One obstacle is prepared for each refusal: commitment 3102 inactive, 3103 active but not
    // enabled for finance, cost object 11 inactive and entity 7 inactive. 9999 needs no
    // preparation, since it must not exist.
    banco_.Host().Execute("UPDATE KORVA_GER.EMPENHO SET ATIVO = 0 WHERE CODIGO_EMPENHO = 3102");
    banco_.Host().Execute("INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, "
                          "CODIGO_GRUPO_EMPENHO) VALUES (3103, 'Venda de sebo', 1, 0, 1)");
    banco_.Host().Execute("UPDATE KORVA_GER.OBJETO_CUSTO SET ATIVO = 0 WHERE CODIGO_OBJETO_CUSTO = 11");
    banco_.Host().Execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 7");
    struct Caso {
        const char *edit, *valor, *mensagem;
    } casos[] = {
        {"DBEdit3", "3102", "Empenho Desativado!!"},
        {"DBEdit3", "3103", "Empenho não ativado para Financeiro!!"},
        {"DBEdit3", "9999", "Empenho Desativado!!"},  // no such commitment
        {"DBEdit15", "11", "Objeto de Custo Desativado!!"},
        {"DBEdit16", "7", "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
    };
    // the cost object stands on the editor only for a company that requires one
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        EXPECT_FALSE(d.Control("DBEdit15").Visible());
        EXPECT_FALSE(d.Control("b_objeto_custo").Visible());
        d.Close();
    });
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
    // The setting changes while the list stays open, so the next opening of the editor has to read
    // it again and show the cost object.
    banco_.Host().Execute("UPDATE KORVA_FIN.PARAMETROS SET OBRIGATORIO_OBJETO_CUSTO = 1 WHERE CODIGO_EMPRESA = 1");
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        EXPECT_TRUE(d.Control("DBEdit15").Visible());
        EXPECT_TRUE(d.Control("b_objeto_custo").Visible());
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.edit) + " " + c.valor);
            d.SetText(c.edit, c.valor);
            d.SetText("DBEdit1", "x");  // leaving the edit runs its exit, which refuses and keeps the focus
            // The focus must still be on the field with the refused code, although the driver has
            // just moved to DBEdit1.
            EXPECT_EQ(d.Form().ActiveControl()->Name(), c.edit);
            // The code is emptied so that the next case can leave this field without raising the
            // same message a second time.
            d.SetText(c.edit, "");
        }
        d.Close();
    });
    // The messages are expected in the order of the table, one for each refused exit, followed by
    // the question asked on closing.
    for (const Caso& c : casos) script_.Message(c.mensagem);
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
}

// Under the unified chart the exit accepts just an account of the last level. 3101 is turned down
// because another account names it as parent, 4101 because the company has no such ledger account,
// and 3102 passes.
TEST_F(TituloReceberTest, UnifiedChartRefusesAParentAccountOnExit) {
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // Naming 3101 as parent of another account is what takes it off the last level. Without this
    // row the first refusal would not come.
    banco_.Host().Execute("UPDATE KORVA_FIS.CONTA_CONTABIL SET CONTA_PAI = 3101 WHERE CODIGO_CONTA_CONTABIL = 2");
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        // Both codes are refused, so the focus stays in DBEdit3 and the next code is typed over
        // the last one.
        for (const char* codigo : {"3101", "4101"}) {
            d.SetText("DBEdit3", codigo);
            d.SetText("DBEdit1", "x");
        }
        d.SetText("DBEdit3", "3102");
        d.SetText("DBEdit1", "y");
        // The focus reaching DBEdit1 is the sign that 3102 was accepted, as no message is scripted
        // for it.
        EXPECT_EQ(d.Form().ActiveControl()->Name(), "DBEdit1");
        EXPECT_EQ(l.F_Titulo_Receber_Novo_Detalhe->Label4->Caption(), "Conta Contábil");
        d.Close();
    });
    script_.Message("Não pode haver lançamentos para conta 3101 porque ela não é do Ultimo Nível");
    script_.Message("Conta Contábil Desativada!!");  // no ledger account of the company
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
}

}  // namespace
