// The library frame: start-up and unload, the session hand-over, the show
// routine's clock check, the error handler and the data module's connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "common/data/U_Datamodule_Library.h"
#include "common/errors/U_Erro.h"
#include "common/errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/C_PesquisaGlobal5Report.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "finplug/frame/LibraryFrame.h"
#include "finplug/frame/tests/OrdemObjetos.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ScriptedInteraction.h"
#include "webservices/ServicosWeb.h"

using testes::BancoTeste;

namespace {

// An ErrorHandler is a plain function pointer and cannot capture, so the recording handler hands
// the text it received to the test through this variable.
std::string lastHandled;

void RecordingHandler(const std::exception& e) { lastHandled = e.what(); }

// Raises from within the handler itself. The reporting function is noexcept, so an exception
// passing through it would end the process; the failure has to be absorbed there.
void FailingHandler(const std::exception&) { throw rtl::Exception("handler broke"); }

// The library as the host sees it: loaded, and unloaded after each test.
struct FrameTest : testing::Test {
    // Creates the global objects directly instead of through EnsureLoaded, so every fixture test
    // starts with fresh instances.
    void SetUp() override { frame::CriaObjetosGlobais(); }
    void TearDown() override {
        // Also runs after tests that already called LibExit, so a second exit with the global
        // instances empty must do nothing; FreeGlobal returns early on nullptr for that case.
        frame::LibExit();
        // The clock test installs a lambda that refers to its own locals. Dropping it here keeps a
        // later test from calling it after those locals are gone.
        frame::SetLocalClock(nullptr);
        // The application object outlives each test, so the path set by the localiser test would
        // otherwise steer the next start-up.
        ui::Application().ExeName.clear();
    }
    // The host's rows, then DBSync.
    static void Sincroniza(BancoTeste& banco, const std::string& linhas) {
        // Starts from an empty table, so that DBSync sees the rows of this call alone. DBSync
        // leaves unmarked rows behind, and these would otherwise pile up between calls.
        banco.Host().Execute("DELETE KORVA.KORVA_SESSION");
        // linhas is a ready VALUES list such as "('A', 'x', 1), ('B', 'y', 2)". An empty string
        // skips the insert, because VALUES with nothing after it is not a valid statement.
        if (!linhas.empty()) banco.Host().Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES " + linhas);
        frame::DBSync(banco.Handle());
    }
    // Looks the database up through the global instance at each call, because LibExit and a new
    // start-up replace the data module. Valid only while the library is started.
    static db::TDatabase& Database1() { return *DataModule_Library->Database1; }
};

class TF_Teste : public ui::TForm {};

}  // namespace

// The bodies run through RunExport, so no start-up is involved and no handler is installed. The
// pending export is named by the argument of NotAvailableYet, while the foreign exception carries
// no text and is named by RunExport's own argument, "ex_x".
TEST(FrameErrors, ExportFailuresStayInsideAndReachStandardError) {
    struct Row {
        const char* name;
        void (*body)();
        const char* stderrText;
    } rows[] = {
        {"pending", [] { frame::NotAvailableYet("ex_gera_pagamento_eletronico_itau"); },
         "ex_gera_pagamento_eletronico_itau: not available yet\n"},
        {"database error", [] { throw rtl::EDatabaseError("ORA-00942"); }, "ORA-00942\n"},
        {"silent abort", [] { rtl::Abort(); }, ""},
        {"foreign exception", [] { throw 42; }, "ex_x: unknown error\n"},
        {"no failure", [] {}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Capturing anew for each row ties the output to that row; the abort and the successful
        // body must both leave it empty.
        testing::internal::CaptureStderr();
        frame::RunExport("ex_x", r.body);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.stderrText);
    }
}

// A failure that left the export (memory exhausted, the error form itself
// failing) is an "error: " line of the screen's transcript, which the host
// judges the run by; the silent abort leaves none.
TEST(FrameErrors, AFailureThatLeftTheExportIsWrittenToTheTranscript) {
    // The transcript line differs from the standard error text: the thrown 42 gives "error:
    // unknown error" here, without the export's name, and "ex_x: unknown error" there.
    const std::string transcript = testing::TempDir() + "transcricao_falha.txt";
    const struct Caso {
        const char* nome;
        void (*corpo)();
        const char* linhas;
    } casos[] = {
        {"memory", [] { throw std::bad_alloc(); }, "tela\nerror: std::bad_alloc\n"},
        {"foreign exception", [] { throw 42; }, "tela\nerror: unknown error\n"},
        {"silent abort", [] { rtl::Abort(); }, "tela\n"},
        {"no failure", [] {}, "tela\n"},
    };
    ::setenv("KORVA_SCREEN_TRANSCRIPT", transcript.c_str(), 1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The temporary stream closes at the end of this statement, so the line is on disk before
        // the export runs. It also truncates what the previous row left, and the surviving "tela"
        // proves that the failure is appended and does not overwrite the file.
        std::ofstream(transcript, std::ios::binary) << "tela\n";
        testing::internal::CaptureStderr();
        frame::RunExport("ex_x", c.corpo);
        // Ends the capture and drops the text; this test judges the transcript alone.
        testing::internal::GetCapturedStderr();
        std::ifstream in(transcript, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), c.linhas);
    }
    ::unsetenv("KORVA_SCREEN_TRANSCRIPT");
    std::remove(transcript.c_str());
}

// Follows one handler slot through its life: a working handler replaces standard error completely,
// a failing one falls back to it, and LibExit empties the slot.
TEST(FrameErrors, InstalledHandlerTakesTheErrorsUntilLibExit) {
    frame::SetErrorHandler(RecordingHandler);
    testing::internal::CaptureStderr();
    frame::RunExport("ex_x", [] { throw rtl::Exception("Título já baixado"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lastHandled, "Título já baixado");

    frame::SetErrorHandler(FailingHandler);
    testing::internal::CaptureStderr();
    frame::RunExport("ex_x", [] { throw rtl::Exception("original"); });
    // When the handler raises, neither failure is lost: its own message comes first, then the
    // error it was given.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "handler broke\noriginal\n");

    // After the unload a handler belonging to the application must no longer be called, so the
    // next error goes to standard error again.
    frame::LibExit();
    testing::internal::CaptureStderr();
    frame::RunExport("ex_x", [] { throw rtl::Exception("after exit"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after exit\n");
}

// The host may unload a library and load it again; when the library stays
// mapped in between, its next entry point must still find it started.
TEST(FrameLoad, ALibraryUsedAgainAfterLibExitStartsAgain) {
    // The second round is the one that matters: EnsureLoaded starts the library only once, so
    // LibExit has to reset that mark or the instances would stay nullptr.
    for (int round = 1; round <= 2; ++round) {
        frame::EnsureLoaded();
        EXPECT_NE(DataModule_Library, nullptr) << "round " << round;
        EXPECT_NE(F_Erro, nullptr) << "round " << round;
        frame::LibExit();
        EXPECT_EQ(DataModule_Library, nullptr) << "round " << round;
    }
}

// The library's SOAP declarations are registered by the start-up, before
// its global objects, once per load.
TEST(FrameLoad, StartUpRegistersTheServicesBeforeTheGlobalObjectsOncePerLoad) {
    int runs = 0;
    bool beforeGlobals = false;
    std::size_t types = 0;
    // The step captures the test's locals by reference, so it must be taken out again before they
    // go out of scope.
    frame::SetServiceRegistration([&] {
        ++runs;
        // Evaluated while the step runs. Both instances still being nullptr at that moment shows
        // that the registration comes before CriaObjetosGlobais.
        beforeGlobals = DataModule_Library == nullptr && F_Erro == nullptr;
        RegistraServicosWeb();
        types = soap::RemClassRegistry().UnitTypes("WSCargas").size();
    });
    // Both rounds start and end the library, yet the step is counted once: LibExit makes the
    // global objects due again, but not the registration.
    for (int round = 1; round <= 2; ++round) {
        frame::EnsureLoaded();
        frame::LibExit();
    }
    frame::SetServiceRegistration(nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(beforeGlobals);
    // The type count, 648 in total, was taken inside the step. Comparing it again after LibExit
    // and after a second registration shows that the registry keeps its entries and takes no
    // duplicates.
    EXPECT_EQ(types, 91u + 89u + 468u);
    EXPECT_EQ(soap::RemClassRegistry().UnitTypes("WSCargas").size(), types);
    // Asserted, not just expected, because the next check dereferences the interface found.
    ASSERT_NE(soap::InvRegistry().FindInterfaceByName("ICargas"), nullptr);
    EXPECT_EQ(soap::InvRegistry().FindInterfaceByName("ICargas")->Decl->Operations.size(), 101u);
    // Registering again, as a second load of a library that stayed mapped would, adds nothing.
    RegistraServicosWeb();
    EXPECT_EQ(soap::RemClassRegistry().UnitTypes("WSCargas").size(), types);
    EXPECT_EQ(soap::InvRegistry().UnitInterfaces("WSCargas").size(), 1u);
}

TEST_F(FrameTest, LibExitLeavesEveryGlobalInstanceEmpty) {
    EXPECT_NE(F_PesquisaGlobal, nullptr);
    EXPECT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "dd/mm/yyyy");

    frame::LibExit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    // An empty global pointer alone would not prove that the object was freed, so each name is
    // also looked up among the application's components.
    for (const char* name : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
                             "F_Erro", "DataModule_Library"})
        EXPECT_EQ(ui::Application().FindComponent(name), nullptr) << name;
    // The database name must disappear with the data module, or a later lookup by name would reach
    // a freed object.
    EXPECT_EQ(db::TDatabase::Find("Data_Base"), nullptr);
    EXPECT_EQ(frame::HostHandle(), nullptr);
}

// A screen shown without the modal flag and still open when the host unloads
// the library: closed and freed before the global objects its queries use.
TEST_F(FrameTest, LibExitClosesAScreenLeftOpenFirst) {
    // The application owns the form and LibExit frees it, so this reference is dead after that
    // call. What happened to the form is therefore read from the flag and from the watcher.
    auto& aberta = ui::Application().CreateForm<ui::TForm>("F_Aberta");
    bool fechada = false;
    aberta.OnClose = [&](ui::TObject*, ui::TCloseAction&) { fechada = true; };
    aberta.Show();
    // Has to exist before LibExit, since it records the names of objects as they are released.
    frame_teste::VigiaLiberacao vigia;
    frame::LibExit();
    EXPECT_TRUE(fechada);
    // Calling front() on an empty vector is undefined, so the list is asserted first.
    ASSERT_FALSE(vigia.Liberados.empty());
    EXPECT_EQ(vigia.Liberados.front(), "F_Aberta");
    EXPECT_TRUE(frame_teste::ObjetosDaAplicacao().empty());
}

// finplug and reportplug give no set of their own: the finance one, report search included.
TEST_F(FrameTest, FinanceSetIsCreatedAndFreedInTheOrderOfCreation) {
    // The search dialogs come first, then the error form, and the data module last. Since objects
    // are freed in the same order, the data module outlives the forms that use its database.
    const std::vector<std::string> ordem = {"F_PesquisaGlobal",        "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                            "F_PesquisaGlobal5Report", "F_Erro",            "DataModule_Library"};
    EXPECT_EQ(frame_teste::ObjetosDaAplicacao(), ordem);
    {
        frame_teste::VigiaLiberacao vigia;
        frame::LibExit();
        EXPECT_EQ(vigia.Liberados, ordem);
    }
    EXPECT_TRUE(frame_teste::ObjetosDaAplicacao().empty());

    // A set given and then emptied brings the finance set back.
    frame::SetSearchDialogs({frame::GlobalDialog(F_PesquisaGlobal, "F_PesquisaGlobal")});
    // The one-dialog set would give three objects; the empty set that follows must discard it and
    // give all six names again. Ending on the empty set also leaves the default in place for later
    // tests.
    frame::SetSearchDialogs({});
    frame::CriaObjetosGlobais();
    EXPECT_EQ(frame_teste::ObjetosDaAplicacao(), ordem);
}

TEST_F(FrameTest, HandOverReadsAndConsumesTheSessionRows) {
    BancoTeste banco("JOAO", false, false);
    Sincroniza(banco,
               "('*BDE*USER NAME', 'X', 2), ('*BDE*SERVER NAME', 'erp.db', 1), ('*BDE*DEFAULT *BDE*COMPANY', '3', 3), "
               "('*BDE*LANGUAGE', '2', 4), ('OUTRA', 'fica', 0)");
    // The parameters follow N_VALUE, not the order of insertion: USER NAME is inserted first but
    // carries 2, so SERVER NAME with 1 precedes it. The marker is removed wherever it occurs, so
    // '*BDE*DEFAULT *BDE*COMPANY' becomes DEFAULT COMPANY.
    EXPECT_EQ(Database1().Params().Text(), "SERVER NAME=erp.db\nUSER NAME=X\nDEFAULT COMPANY=3\nLANGUAGE=2\n");
    EXPECT_TRUE(Database1().Connected());
    EXPECT_TRUE(Database1().HandleAdopted());
    EXPECT_EQ(frame::HostHandle(), banco.Handle());
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'").AsInteger(), 0);
    // Five rows went in and the four marked ones were consumed. The unmarked 'OUTRA' is neither
    // copied to the parameters nor deleted.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInteger(), 1);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), ui::LangSpanish);
    // Adopting the handle runs none of the after-connect steps.
    EXPECT_TRUE(EmpresaAtual().IsNull());

    // A second hand-over consumes what the host wrote since; none left: empty parameters.
    Sincroniza(banco, "");
    // The parameters are replaced, not merged, so values of the previous session do not survive a
    // hand-over without rows; the language likewise falls back to Portuguese.
    EXPECT_EQ(Database1().Params().Count(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), ui::LangPortuguese);
}

TEST_F(FrameTest, HandOverLanguage) {
    BancoTeste banco("JOAO", false, false);
    struct Row {
        const char* linha;  // nullptr: no LANGUAGE row
        int idioma;
    } rows[] = {
        {"('*BDE*LANGUAGE', '2', 1)", ui::LangSpanish},  {"('*BDE*LANGUAGE', '3', 1)", ui::LangEnglish},
        {"('*BDE*LANGUAGE', 'abc', 1)", ui::LangPortuguese}, {"('*BDE*LANGUAGE', '7', 1)", ui::LangPortuguese},
        {"('*BDE*LANGUAGE', NULL, 1)", ui::LangPortuguese},  {nullptr, ui::LangPortuguese},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.linha ? r.linha : "none");
        // Sets a language other than the fallback before each hand-over, so that a Portuguese
        // result for 'abc', '7', NULL or no row must come from DBSync and cannot be a leftover of
        // the previous row.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(ui::LangEnglish);
        // The nullptr row is turned into an empty string because a std::string must not be built
        // from nullptr.
        Sincroniza(banco, r.linha ? r.linha : "");
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), r.idioma);
    }
}

TEST_F(FrameTest, HandOverFailureKeepsTheOldParameters) {
    BancoTeste banco("JOAO", false, false);
    Sincroniza(banco, "('*BDE*USER NAME', 'X', 1)");
    banco.Host().Execute("DROP TABLE KORVA.KORVA_SESSION");
    // DBSync is called directly, because the helper's own DELETE would already fail on the dropped
    // table. The frame function raises; turning the exception into a report is the job of the
    // export around it.
    EXPECT_THROW(frame::DBSync(banco.Handle()), rtl::EDatabaseError);
    // The parameters may be replaced only after the session rows were read successfully; clearing
    // them first would lose the old session here.
    EXPECT_EQ(Database1().Params().Text(), "USER NAME=X\n");
    EXPECT_TRUE(Database1().Connected());
    EXPECT_THROW(frame::DBSync(nullptr), rtl::EDatabaseError);
}

TEST_F(FrameTest, ShowRoutineChecksTheClockInModalMode) {
    BancoTeste banco("JOAO", false, false);
    Sincroniza(banco, "");
    // TDateTime counts in days, so a minute is 1/1440. The limit of 0.125 day is 180 minutes,
    // which the rows at 179 and 181 minutes enclose.
    const double minuto = 1.0 / (24 * 60);
    struct Row {
        const char* caso;
        double servidorAdiante;  // server clock minus local clock, in days
        bool modal;
        bool avisa;
        bool mostra;
    } rows[] = {
        {"server 2 h 59 min ahead", 179 * minuto, true, false, true},
        {"server 3 h 1 min behind", -181 * minuto, true, true, false},
        {"server 3 h 1 min ahead", 181 * minuto, true, true, false},
        {"server exactly 3 h ahead", 0.125, true, false, true},
        {"server exactly 3 h behind", -0.125, true, false, true},
        {"server 3 h and a second ahead", 0.125 + 1.0 / 86400, true, true, false},
        {"server 3 h and a second behind", -0.125 - 1.0 / 86400, true, true, false},
        {"same time", 0, true, false, true},
        {"non-modal never warns", -600 * minuto, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caso);
        // Derives the local time from the server time just read, so no time passes between the two
        // readings. With 0.125 the difference is exactly the limit and still passes, as only a
        // larger one is refused; one second more, about 0.0000116 day, triggers the warning.
        frame::SetLocalClock([&](rtl::TDateTime servidor) { return servidor - r.servidorAdiante; });
        ui::TScriptedInteraction interaction;
        ui::TInteractionScope scope(interaction);
        // The expected dialogs are scripted before the form is shown, since a modal call returns
        // only once it has been answered.
        if (r.avisa) interaction.Message("Data/hora do servidor é muito diferente do computador local.");
        if (r.mostra && r.modal) interaction.Modal("F_Teste", [](ui::TFormDriver& d) { d.Close(ui::mrOk); });
        auto& form = ui::Application().CreateForm<TF_Teste>("F_Teste");
        frame::ExibeFormulario(form, r.modal);
        interaction.Verify();
        // Looked up by name because in modal mode the form has been freed by now, even when the
        // warning kept it from being shown; the reference may be used only in the non-modal
        // branch.
        ui::TComponent* aberto = ui::Application().FindComponent("F_Teste");
        if (r.modal) {
            EXPECT_EQ(aberto, nullptr);  // freed, shown or not
        } else {
            ASSERT_NE(aberto, nullptr);
            EXPECT_TRUE(form.Visible());
            // The show routine leaves a non-modal form open, so the test frees it itself.
            ui::Application().FreeComponent(form);
        }
    }
}

// The error form treats a message containing CTB_ONLINE as an accounting failure: it shows the
// pending inconsistencies if there are some, shows nothing if there are none, and leaves both
// tables empty.
TEST_F(FrameTest, AccountingFailureShowsAndClearsTheInconsistencies) {
    BancoTeste banco("JOAO", true, false);
    Sincroniza(banco, "");
    ui::Clipboard().SetUseSystem(false);
    struct Row {
        const char* caso;
        const char* mensagem;
        int pendentes;
        const char* tela;  // the modal form expected, nullptr for none
    } rows[] = {
        {"CTB_ONLINE with rows", "ORA-20000: falha CTB_ONLINE na conta 1.1", 2, "F_ProcessarContabilizacaoInconsistencia"},
        {"CTB_ONLINE without rows", "CTB_ONLINE", 0, nullptr},
        {"lower case is another error", "ctb_online falhou", 1, "F_Erro"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caso);
        // Both tables are emptied so that the counts below depend on this row's inserts alone; the
        // lower-case row, for one, does not consume its inconsistency.
        banco.Host().Execute("DELETE KORVA_FIS.INCONSISTENCIA_PENDENTE");
        banco.Host().Execute("DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO");
        for (int i = 0; i < r.pendentes; ++i)
            banco.Host().Execute(
                "INSERT INTO KORVA_FIS.INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
                "DESCRICAO_ERRO) VALUES (1, SYSDATE, :1, 'NF', 'DOC', 'Conta sem contrapartida')",
                {rtl::Variant(std::to_string(i))});
        ui::TScriptedInteraction interaction;
        ui::TInteractionScope scope(interaction);
        // Stays at -1 when the inconsistency form never opens, which tells that case apart from a
        // form opened with no records.
        int linhasNaTela = -1;
        if (r.tela)
            interaction.Modal(r.tela, [&](ui::TFormDriver& d) {
                // One script serves both forms. The cast selects the inconsistency form; the
                // ordinary error form fails it and is simply closed below.
                if (auto* tela = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia*>(&d.Form())) {
                    // Read while the form is open, because it is freed once its modal show ends.
                    linhasNaTela = tela->Q_Inconsistencia->RecordCount();
                    // a single window of the fifth generation: "&Sair", Esc, the current form's name
                    EXPECT_NE(dynamic_cast<TF_Single_Form5*>(tela), nullptr);
                    EXPECT_EQ(FormAtual, "F_ProcessarContabilizacaoInconsistencia");
                    EXPECT_EQ(tela->B_Sair->Caption(), "&Sair");
                    EXPECT_EQ(tela->B_Imprime->Caption(), "&Imprime");
                    d.Key(ui::VK_ESCAPE);
                    // The Esc key alone must end the modal show, so the script returns without
                    // closing the form itself.
                    EXPECT_NE(d.Form().ModalResult(), ui::mrNone);
                    return;
                }
                d.Close(ui::mrOk);
            });
        F_Erro->Translate(nullptr, rtl::EDatabaseError(r.mensagem));
        interaction.Verify();
        // Searching backwards from position 0 tests for a prefix, which separates the two
        // CTB_ONLINE cases from the lower-case one.
        if (std::string(r.caso).rfind("CTB", 0) == 0) {
            // With two pending rows the form must list 2; with none it must not open, so the mark
            // stays -1.
            EXPECT_EQ(linhasNaTela, r.pendentes == 0 ? -1 : r.pendentes);
            EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").AsInteger(), 0);
            EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_PENDENTE").AsInteger(), 0);
            EXPECT_EQ(ui::Application().FindComponent("F_ProcessarContabilizacaoInconsistencia"), nullptr);
        } else {
            // The match is case-sensitive: the lower-case text reaches the ordinary error form and
            // is kept unchanged as the technical message.
            EXPECT_EQ(F_Erro->sMensagemTecnica, "ctb_online falhou");
        }
    }
}

// A failure of the database file itself: the error form says what to do, the
// engine's words stay as the technical detail; the database is not asked.
TEST_F(FrameTest, DatabaseFailuresShowWhatToDoWithTheRawTextAsDetail) {
    BancoTeste banco("JOAO", true, false);
    Sincroniza(banco, "");
    const struct {
        const char* bruto;
        const char* conselho;
    } rows[] = {
        {"database is locked", "aguarde alguns instantes e tente novamente"},
        {"database or disk is full", "libere espaço no disco"},
        {"database disk image is malformed", "restaure a cópia de segurança"},
        {"file is not a database", "restaure a cópia de segurança"},
        {"attempt to write a readonly database", "corrija as permissões"},
        {"no such savepoint: korva_row", "Faltou memória"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.bruto);
        ui::TScriptedInteraction interaction;
        ui::TInteractionScope scope(interaction);
        std::string memo;
        interaction.Modal("F_Erro", [&](ui::TFormDriver& d) {
            // The text is taken as the user sees it, while the form is open. Only a fragment of
            // the advice is compared, so the rest of the wording can change without breaking the
            // test.
            memo = d.Component("Memo1").GetProperty("Text");
            d.Close(ui::mrOk);
        });
        F_Erro->Translate(nullptr, rtl::EDatabaseError(r.bruto));
        interaction.Verify();
        EXPECT_NE(memo.find(r.conselho), std::string::npos) << memo;
        // The two texts must stay apart: the engine's words may not appear in the memo, but must
        // be kept whole in sMensagemTecnica.
        EXPECT_EQ(memo.find(r.bruto), std::string::npos) << memo;
        EXPECT_EQ(F_Erro->sMensagemTecnica, r.bruto);
    }
}

TEST_F(FrameTest, InconsistencyReportNamesCompanyAndPeriod) {
    BancoTeste banco("JOAO", true, false);
    Sincroniza(banco, "");
    // The company is chosen before the form is created, because the company name and period are
    // checked right after creation, before the query is opened.
    DataModule_Library->SetEmpresa(1);
    banco.Host().Execute(
        "INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
        "DESCRICAO_ERRO) VALUES (1, SYSDATE, 'K1', 'NF', '123', 'Conta 1.1 sem contrapartida')");
    auto& tela = ui::Application().CreateForm<TF_ProcessarContabilizacaoInconsistencia>("F_Inconsistencias");
    const std::string hoje = rtl::DateToStr(DataHoraServidor());
    EXPECT_EQ(tela.sEmpresaContabil, NomeEmpresa(1));
    EXPECT_FALSE(tela.sEmpresaContabil.empty());
    // Both ends of the period are the server's current day, so the same date appears twice around
    // " a ".
    EXPECT_EQ(tela.sPeriodoContabil, hoje + " a " + hoje);
    tela.Q_Inconsistencia->Open();
    print::TDocument doc = tela.GeraRelatorio();
    ASSERT_EQ(doc.Pages.size(), 1u);
    EXPECT_EQ(tela.pplbEmpresa->Caption, tela.sEmpresaContabil);
    EXPECT_EQ(tela.pplbPeriodo->Caption, hoje + " a " + hoje);
    ui::Application().FreeComponent(tela);
}

// The user sees only the readable part of a database message, without the code prefix and the
// following line, while the copy command puts both texts on the clipboard.
TEST_F(FrameTest, TranslatedMessageAndCopyOfBothTexts) {
    BancoTeste banco("JOAO", false, false);
    Sincroniza(banco, "");
    ui::Clipboard().SetUseSystem(false);
    ui::TScriptedInteraction interaction;
    ui::TInteractionScope scope(interaction);
    std::string mostrado;
    interaction.Modal("F_Erro", [&](ui::TFormDriver& d) {
        mostrado = F_Erro->Memo1->Text();
        // The copy is made while the form is open; the second menu item then closes it, which must
        // count as mrOk.
        d.Menu("Copiarinformaestcnicas1");
        d.Menu("Fechar1");
    });
    const std::string tecnica = "ORA-20001: Título já baixado\nORA-06512: at line 3";
    F_Erro->Translate(nullptr, rtl::EDatabaseError(tecnica));
    interaction.Verify();
    EXPECT_EQ(mostrado, "Título já baixado");
    EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
    rtl::TStringList linhas;
    linhas.SetText(ui::Clipboard().AsText());
    // Two headings, one line shown, one blank line and the two technical lines make six. Indexing
    // the lines below relies on this count.
    ASSERT_EQ(linhas.Count(), 6);  // the technical message holds two lines here
    EXPECT_EQ(linhas[0], "****** Mensagem Exibida ******");
    EXPECT_EQ(linhas[1], "Título já baixado");
    EXPECT_EQ(linhas[2], "");
    EXPECT_EQ(linhas[3], "****** Mensagem Técnica ******");
    EXPECT_EQ(linhas[4], "ORA-20001: Título já baixado");

    // A one-line message gives exactly five lines, the third empty.
    interaction.Modal("F_Erro", [&](ui::TFormDriver& d) {
        d.Menu("Copiarinformaestcnicas1");
        d.Close(ui::mrOk);
    });
    // A plain exception has no code prefix to remove, so the shown and technical texts are the
    // same single line: heading, text, blank, heading, text.
    F_Erro->Translate(nullptr, rtl::Exception("Valor inválido"));
    interaction.Verify();
    linhas.SetText(ui::Clipboard().AsText());
    ASSERT_EQ(linhas.Count(), 5);
    EXPECT_EQ(linhas[2], "");
    EXPECT_EQ(linhas[4], "Valor inválido");
}

// Opening from parameters, unlike adopting the host's handle, must itself choose the company, set
// the role and apply the number format.
TEST_F(FrameTest, OwnConnectionRunsTheAfterConnectSteps) {
    BancoTeste banco("JOAO", true, false);
    struct Row {
        const char* empresa;  // nullptr: no DEFAULT COMPANY
        int esperada;
    } rows[] = {{nullptr, 1}, {"2", 2}, {"abc", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.empresa ? r.empresa : "none");
        db::TDatabase& database = Database1();
        // Closed before its parameters change, so that Open makes a new connection and runs the
        // steps again for each row.
        database.Close();
        database.Params().Clear();
        database.Params().Add("SERVER NAME=" + banco.Path());
        database.Params().Add("USER NAME=maria");
        if (r.empresa) database.Params().Add(std::string("DEFAULT COMPANY=") + r.empresa);
        database.Open();
        EXPECT_FALSE(database.HandleAdopted());
        // A missing DEFAULT COMPANY and one that is no number both fall back to company 1.
        EXPECT_EQ(EmpresaAtual().AsInteger(), r.esperada);
        EXPECT_EQ(UsuarioBanco(), "MARIA");
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT ROLE FROM SESSION_ROLES");
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << "no SET ROLE after connecting";
        EXPECT_EQ(q.FieldByName("ROLE").AsString(), "KORVA_USER");
        q.Close();
        q.SQL().SetText("SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_NUMERIC_CHARACTERS'");
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << "no NLS settings after connecting";
        // The first character is the decimal separator and the second the group separator, so
        // numbers read as 1.234,56.
        EXPECT_EQ(q.FieldByName("VALUE").AsString(), ",.");
        q.Close();
        // Leaves a company that no row expects, so the next row cannot pass on the value of the
        // previous connection.
        DataModule_Library->SetEmpresa(5);
        EXPECT_EQ(EmpresaAtual().AsInteger(), 5);
    }
}

TEST_F(FrameTest, LocaliserReadsTheFileBesideTheHost) {
    EXPECT_FALSE(DataModule_Library->cxLocalizer->Active());  // no file beside the test program
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("korva_localizer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / "traducaodevexpress.ini") << "[Portugues]\nsFiltrar=Filtrar\n[Espanol]\nsFiltrar=Filtrar ES\n";
    // Only the folder part matters for finding the translation file; no program named erphost has
    // to exist there.
    ui::Application().ExeName = (pasta / "erphost").string();
    // The localiser looks for its file at start-up, so the library is restarted after the path has
    // changed.
    frame::LibExit();
    frame::CriaObjetosGlobais();
    EXPECT_TRUE(DataModule_Library->cxLocalizer->Active());
    EXPECT_EQ(DataModule_Library->cxLocalizer->LanguageIndex(), 1);
    std::filesystem::remove_all(pasta);
}

TEST_F(FrameTest, RolePasswordThatCouldChangeTheStatementIsRefused) {
    BancoTeste banco("JOAO", false, false);
    db::TDatabase& database = Database1();
    database.Close();
    database.Params().Clear();
    database.Params().Add("SERVER NAME=" + banco.Path());
    // Contains spaces and an equals sign, which the rule of letters and digits only excludes.
    const std::string senha = "X1 OR 1=1";
    ::setenv("KORVA_ROLE_PASSWORD", senha.c_str(), 1);
    std::string mensagem;
    try {
        database.Open();
    } catch (const rtl::EDatabaseError& e) {
        // Keeps the text for the check below; if Open raised nothing, the string would stay empty
        // and the comparison would fail.
        mensagem = e.what();
    }
    ::unsetenv("KORVA_ROLE_PASSWORD");
    EXPECT_EQ(mensagem, "The configured role password is not valid (letters and digits only)");
    // The refusal must also leave the database closed, not connected without its role.
    EXPECT_FALSE(database.Connected());
}
