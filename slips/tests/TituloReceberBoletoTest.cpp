// The title slip dialog on the demo database, driven as a user would: the
// entry checks, the base-date rules, the slip-run route (preview twice, then
// send), a failed opening, the web-service route against a local HTTPS
// server, the e-mail button and its layout, multi-title failures, and the
// complementary slip opening the dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "database/testing/BancoTeste.h"
#include "platform/net/testing/ServidorHttpsTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"
#include "slips/tests/ServicoPlugBoletoTeste.h"

namespace {

using net::testing::TPedidoTeste;
using net::testing::TRespostaTeste;
using net::testing::TServidorHttpsTeste;
using ui::TFormDriver;

// Clicks the dialog's own buttons and compares three results: the messages shown, the rows left in
// the database, and the calls the dialog makes on its surroundings. Abre builds a Dialogo whose
// slip run is the recording Impressao and links it to telas_, which stands for the list and the
// editor. Expected messages are queued in script_ before the click that shows them, and Verify
// follows the click. The database and telas_ live for a whole test while Abre replaces the dialog,
// so counts add up over the cases of a loop unless a test resets them. The derived fixture adds a
// local server for titles that take the web-service route.
const char* const kAvisoDataBase = "ATENÇÃO: É necessário informar a Data Base. Por favor verifique.";
const char* const kAvisoJustificativa =
    "ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.";
// Sending has a text of its own, not the same string as for preview and print, so the two
// constants can't be merged.
const char* const kAvisoJustificativaEnvio =
    "ATENÇÃO: Ajustificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.";
const char* const kEnvioGerado = "Notificação de Envio de E-mail gerado com sucesso!";

// The slip run with the desktop recorded instead of used.
class Impressao : public TF_eDocImpressaoBoleto {
public:
    // Paths in the order of the calls. They are recorded before the result is decided, so a failed
    // attempt counts too.
    std::vector<std::string> abertos, impressos;
    // One switch for both overrides: while it is true, opening and printing report failure.
    bool falhaAbertura = false;

protected:
    bool AbreArquivoBoleto(const std::string& c) override {
        abertos.push_back(c);
        return !falhaAbertura;
    }
    bool ImprimeArquivoBoleto(const std::string& c) override {
        impressos.push_back(c);
        return !falhaAbertura;
    }
};

class Dialogo : public TF_Titulo_Receber_Novo_Detalhe_Boleto {
public:
    // The cast holds because NovaImpressaoBoleto below makes the run an Impressao. Without that
    // override it would be undefined behaviour.
    Impressao& Run() { return static_cast<Impressao&>(*ImpressaoBoleto); }

protected:
    std::unique_ptr<TF_eDocImpressaoBoleto> NovaImpressaoBoleto() override { return std::make_unique<Impressao>(); }
};

// What the list and the editor were told.
struct Telas : TTelasTituloReceberBoleto {
    std::vector<std::string> escolhas;
    std::vector<std::string> inconsistencias;
    std::vector<bool> mostrou, erroHomologacao;
    int reaberturas = 0;
    // Flattens the four arguments into one line so that a test compares a single string, such as
    // "I 18/12/2026 lote de boletos 0". A date of zero or less is written as "-".
    void LembraEscolhaBoleto(const std::string& iv, rtl::TDateTime data, const std::string& just, int valor) override {
        escolhas.push_back(iv + " " + (data > 0 ? rtl::DateToStr(data) : std::string("-")) + " " + just + " " +
                           std::to_string(valor));
    }
    void InsereInconsistencia(double titulo, const std::string& msg) override {
        inconsistencias.push_back(rtl::FloatToStr(titulo) + ": " + msg);
    }
    void MostrouTelaImpressaoBoleto(bool v) override { mostrou.push_back(v); }
    void ErroHomologacao(bool v) override { erroHomologacao.push_back(v); }
    void ReabreBoletos() override { ++reaberturas; }
};

// Shared ground of the tests: the demo database, the scripted user, the error form and one dialog
// at a time. Members are destroyed in reverse order, so scope_ goes before the script_ it refers
// to, and banco_ goes last.
class TituloReceberBoletoTest : public ::testing::Test {
protected:
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        // Exceptions that reach the application go through the error form, which is how a database
        // error raised inside a click can arrive as a scripted message.
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
    }
    void TearDown() override {
        // The dialog goes first, while the error form and the handler are still in place. The
        // handler is then cleared before the form is freed, because its lambda uses erro_.
        dialogo_.reset();
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
        // The clock is global, so a replaced one would otherwise carry over into the next test.
        rtl::SetClock(nullptr);
    }

    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return banco_.Valor(sql, p); }
    int64_t Conta(const std::string& sql, double titulo) { return Valor(sql, {rtl::Variant(titulo)}).AsInt64(); }
    int64_t Boletos(double titulo) {
        return Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :1", titulo);
    }
    int64_t Notificacoes(double titulo) {
        // CHAVE is compared as text, hence the conversion of the title number.
        return Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_FIN.TITULO_RECEBER' "
                     "AND CHAVE = TO_CHAR(:1)", titulo);
    }
    // Title 34901 starts with "." here, which the service tests take to mean that no number has
    // been given yet.
    std::string NossoNumero(double titulo) {
        return Valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                     {rtl::Variant(titulo)}).AsString();
    }
    // The dialog of one title, shown as its opener shows it.
    Dialogo& Abre(double titulo, bool mostra = true) {
        dialogo_ = ui::MakeOwned<Dialogo>("F_Titulo_Receber_Novo_Detalhe_Boleto");
        // Linked before Show, because the dialog already calls MostrouTelaImpressaoBoleto while it
        // opens.
        dialogo_->LigaTelas(&telas_);
        dialogo_->setSequencialTitulo(titulo);
        // With mostra false the caller gets a hidden dialog, so it can set the multi-title flag
        // before showing it, or click its buttons without showing it at all.
        if (mostra) dialogo_->Show();
        return *dialogo_;
    }

    testes::BancoTeste banco_{"JOAO", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    Telas telas_;
    ui::TOwned<Dialogo> dialogo_;
};

// Runs refused clicks through the three buttons and checks that none of them stores a slip or
// closes the dialog. The first case has exactly ten characters, 4 + 2 + 4, so both characters of
// the line break count towards the minimum.
TEST_F(TituloReceberBoletoTest, EntryChecksOfPreviewPrintAndSend) {
    struct Caso {
        const char* nome;
        const char* botao;
        bool travada;  // the base date locked by the opener
        const char* data;
        const char* justificativa;
        const char* mensagem;  // the first message shown
    } casos[] = {
        // Passing the checks reaches the base-date rule of "Valor Atualizado".
        {"ten characters with a line break", "B_Visualiza", false, "17/12/2026", "abcd\r\nefgh",
         "A Data Base não pode ser menor que a data de vencimento!"},
        {"nine characters, preview", "B_Visualiza", false, "17/12/2026", "abcdefghi", kAvisoJustificativa},
        {"nine characters, print", "B_Imprime", false, "17/12/2026", "abcdefghi", kAvisoJustificativa},
        {"nine characters, send", "B_Envia", false, "17/12/2026", "abcdefghi", kAvisoJustificativaEnvio},
        {"empty base date, preview", "B_Visualiza", false, "", "abcdefghij", kAvisoDataBase},
        {"empty base date, send", "B_Envia", false, "", "abcdefghij", kAvisoDataBase},
        {"locked empty base date, send", "B_Envia", true, "", "", kAvisoDataBase},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Dialogo& d = Abre(33002);
        TFormDriver driver(d);
        driver.Select("rdgValorDocumento", "Valor Atualizado");
        // Typed after the choice, because choosing "Valor Atualizado" writes a date of its own
        // into the field. In the other order the empty-date cases would never be empty.
        driver.SetText("edtDataBase", c.data);
        d.mmJustificativa->SetText(c.justificativa);
        // Locked last, once the date and the justification have been set. In the locked case both
        // are empty, and the missing date is the message expected first.
        if (c.travada) d.habilitaOpcaoValorDocumento(true);
        script_.Message(c.mensagem);
        driver.Click(c.botao);
        script_.Verify();
        EXPECT_EQ(script_.Remaining(), 0);
        EXPECT_EQ(Boletos(33002), 0);
        EXPECT_FALSE(d.getNovoBoletoGerado());
        EXPECT_TRUE(d.Visible());
    }
    // Only the checks that passed remembered the choice on the list.
    ASSERT_EQ(telas_.escolhas.size(), 1u);
    EXPECT_EQ(telas_.escolhas[0], "V 17/12/2026 abcd\r\nefgh 2");

    // A base date locked by the opener is not checked by preview: the slip is made.
    Dialogo& d = Abre(33002);
    d.habilitaOpcaoValorDocumento(true);
    // The same empty, locked date is refused by B_Envia in the last case above, so the lock
    // relaxes preview but not sending. No justification is typed here either.
    d.edtDataBase->SetText("");
    EXPECT_FALSE(d.rdgValorDocumento->Enabled());
    TFormDriver(d).Click("B_Visualiza");
    script_.Verify();
    EXPECT_EQ(Boletos(33002), 1);
    EXPECT_TRUE(d.getNovoBoletoGerado());
}

// Today is 18/12/2026 in these cases. The field is expected to take the later of today and the due
// date: due on 23/12 it gives 23/12, due on 15/12 it gives 18/12. A typed 19/12 then falls before
// the first due date, and a typed 17/12 is after the second due date but before today, so the two
// cases meet different refusals.
TEST_F(TituloReceberBoletoTest, UpdatedValueTakesItsBaseDateAndRefusesAnEarlierOne) {
    struct Caso {
        const char* nome;
        int vencimento;     // days from today of the original due date
        const char* dataAposEscolha;
        const char* data;   // typed afterwards
        bool variosTitulos;
        const char* mensagem;
    } casos[] = {
        {"due in 5 days, base tomorrow", 5, "23/12/2026", "19/12/2026", false,
         "A Data Base não pode ser menor que a data de vencimento!"},
        {"due past, base yesterday", -3, "18/12/2026", "17/12/2026", false,
         "A Data Base não pode ser menor que a data corrente!"},
        {"multi-title mode records it", -3, "18/12/2026", "17/12/2026", true,
         "A Data Base não pode ser menor que a data corrente!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO_ORIGINAL = TO_DATE('18/12/2026', 'DD/MM/YYYY') + :1 "
             "WHERE SEQUENCIAL_TITULO_RECEBER = 33002", {rtl::Variant(c.vencimento)});
        // Emptied so that the lists below can be compared whole. The assignment keeps the object
        // in place, so the pointer held by a dialog stays valid.
        telas_ = Telas();
        Dialogo& d = Abre(33002);
        d.ImpressaoBoletoPelaTelaTituloReceber = c.variosTitulos;
        TFormDriver driver(d);
        driver.Select("rdgValorDocumento", "Valor Atualizado");
        EXPECT_EQ(d.edtDataBase->Text(), c.dataAposEscolha);
        driver.SetText("edtDataBase", c.data);
        d.mmJustificativa->SetText("valor atualizado");
        // Nothing is scripted for the multi-title case: the refusal must reach
        // InsereInconsistencia and no box may appear.
        if (!c.variosTitulos) script_.Message(c.mensagem);
        driver.Click("B_Visualiza");
        script_.Verify();
        // One box only: the refusal has told the user.
        EXPECT_EQ(script_.Remaining(), 0);
        EXPECT_EQ(Boletos(33002), 0);
        if (c.variosTitulos) {
            EXPECT_EQ(telas_.inconsistencias, std::vector<std::string>{std::string("33002: ") + c.mensagem});
            // The editor is told false for an ordinary refusal. True is kept for a homologation
            // divergence, as the test of that case shows.
            EXPECT_EQ(telas_.erroHomologacao, std::vector<bool>{false});
            EXPECT_FALSE(d.Visible());
        } else {
            EXPECT_TRUE(telas_.inconsistencias.empty());
            EXPECT_TRUE(d.Visible());
            EXPECT_TRUE(d.rdgValorDocumento->Enabled());
        }
    }
}

// Follows one title through three clicks. The first preview creates the row, the our-number and a
// notification, the second reuses what is stored, and sending adds a second notification to the
// same slip.
TEST_F(TituloReceberBoletoTest, EngineRoutePreviewTwiceThenSend) {
    Dialogo& d = Abre(33002);
    EXPECT_EQ(telas_.mostrou, std::vector<bool>{false});
    TFormDriver driver(d);
    d.mmJustificativa->SetText("pedido do cliente");
    driver.Click("B_Visualiza");
    script_.Verify();
    EXPECT_TRUE(d.getNovoBoletoGerado());
    EXPECT_EQ(Boletos(33002), 1);
    EXPECT_EQ(Notificacoes(33002), 1);  // the client is mailed with the new slip
    EXPECT_EQ(NossoNumero(33002), "2001");
    ASSERT_EQ(d.Run().abertos.size(), 1u);
    // Once a slip exists the value choice is locked, since another choice would no longer match
    // what was stored.
    EXPECT_FALSE(d.rdgValorDocumento->Enabled());
    EXPECT_EQ(Valor("SELECT JUSTIFICATIVA FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 33002")
                  .AsString(),
              "pedido do cliente");

    // The second preview shows the stored slip: no new row, no new our-number.
    driver.Click("B_Visualiza");
    script_.Verify();
    EXPECT_EQ(Boletos(33002), 1);
    EXPECT_EQ(NossoNumero(33002), "2001");
    ASSERT_EQ(d.Run().abertos.size(), 2u);
    // Reads the file from disk, so the path handed to the opener must still exist after the click
    // and hold a PDF.
    EXPECT_EQ(testes::LeArquivo(d.Run().abertos[1]).rfind("%PDF", 0), 0u);

    script_.Message(kEnvioGerado);
    driver.Click("B_Envia");
    script_.Verify();
    EXPECT_EQ(Notificacoes(33002), 2);
    // Three clicks but two remembered choices: one of them went through without calling
    // LembraEscolhaBoleto.
    EXPECT_EQ(telas_.escolhas.size(), 2u);
    EXPECT_TRUE(telas_.inconsistencias.empty());
}

// Making a slip by preview already queues a notification, and so does sending. When one click does
// both, the client must still get a single one, and two addresses don't double it.
TEST_F(TituloReceberBoletoTest, SendingWithoutASlipMakesItAndQueuesOneNotification) {
    struct Caso {
        const char* nome;
        double titulo;
        const char* mensagem;
        int64_t notificacoes;
    } casos[] = {
        {"client with two financial addresses", 33002, kEnvioGerado, 1},
        // Nothing queued for lack of a recipient is no success.
        {"client without an address", 33001, "Falha ao gerar Notificação de Envio de E-mail.", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Dialogo& d = Abre(c.titulo);
        d.mmJustificativa->SetText("envio ao cliente");
        script_.Message(c.mensagem);
        TFormDriver(d).Click("B_Envia");
        script_.Verify();
        EXPECT_TRUE(d.getNovoBoletoGerado());
        // Holds for the client without an address as well: the slip is made and kept although the
        // message reports a failure.
        EXPECT_EQ(Boletos(c.titulo), 1);
        EXPECT_EQ(Notificacoes(c.titulo), c.notificacoes);
        EXPECT_FALSE(d.rdgValorDocumento->Enabled());
    }
}

// Storing the slip and opening its file are separate steps, and a failure of the second must not
// undo or repeat the first. The later clicks therefore work on the stored row, and the our-number
// stays at 2001.
TEST_F(TituloReceberBoletoTest, ASlipStoredButNotOpenedIsShownAgainNotRemade) {
    Dialogo& d = Abre(33002);
    d.Run().falhaAbertura = true;
    d.mmJustificativa->SetText("pedido do cliente");
    TFormDriver driver(d);
    script_.Message("O boleto foi gerado, mas não foi possível visualizá-lo.");
    driver.Click("B_Visualiza");
    script_.Verify();
    EXPECT_TRUE(d.getNovoBoletoGerado());
    EXPECT_EQ(Boletos(33002), 1);
    EXPECT_FALSE(d.rdgValorDocumento->Enabled());

    script_.Message("Não foi possível imprimir o boleto gerado.");
    driver.Click("B_Imprime");
    script_.Verify();
    d.Run().falhaAbertura = false;
    // No message is scripted this time, so the retry has to succeed silently.
    driver.Click("B_Imprime");
    script_.Verify();
    EXPECT_EQ(Boletos(33002), 1);
    EXPECT_EQ(NossoNumero(33002), "2001");
    // Two, because the recorder also kept the attempt that failed.
    EXPECT_EQ(d.Run().impressos.size(), 2u);
}

TEST_F(TituloReceberBoletoTest, SendButtonFollowsTheCompanyAndTheToolbarClosesTheGap) {
    struct Caso {
        // Pasted into the SQL as it stands, so that NULL reaches the column as a real null. A null
        // setting hides the button just as 0 does.
        const char* valor;  // ENVIAR_EMAIL_BOLETO
        bool visivel;
    } casos[] = {{"1", true}, {"0", false}, {"NULL", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        // Changed before Abre, because the button's state is checked right after opening.
        Exec(std::string("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = ") + c.valor + " WHERE CODIGO_EMPRESA = 1");
        Dialogo& d = Abre(33002);
        EXPECT_EQ(d.B_Envia->Visible(), c.visivel);
        EXPECT_EQ(d.B_Envia->Enabled(), c.visivel);
        EXPECT_EQ(d.B_Visualiza->Left(), 0);
        EXPECT_EQ(d.B_Imprime->Left(), d.B_Visualiza->Width());
        // The last visible button before the separator. The cast gives both branches a common
        // pointer type, without which the conditional would not compile.
        const ui::TControl* antes = c.visivel ? static_cast<ui::TControl*>(d.B_Envia) : d.B_Imprime;
        if (c.visivel) {
            EXPECT_EQ(d.B_Envia->Left(), d.B_Imprime->Left() + d.B_Imprime->Width());
        }
        // Each control must start at the right edge of the one before it. With B_Envia hidden, the
        // separator moves up to B_Imprime and no gap remains.
        EXPECT_EQ(d.ToolButton1->Left(), antes->Left() + antes->Width());
        EXPECT_EQ(d.B_Sair->Left(), d.ToolButton1->Left() + d.ToolButton1->Width());
        EXPECT_FALSE(d.B_Exportar->Visible());
        // A hidden button does nothing even when clicked by code.
        if (!c.visivel) {
            // Calls the handler directly, past the button itself, so the handler must check for
            // itself. No message is scripted and no slip may appear.
            d.B_EnviaClick(nullptr);
        }
        EXPECT_EQ(Boletos(33002), 0);
        EXPECT_EQ(d.Caption(), "Impressão Boleto");
    }
}

// One dialog serves two titles in a row, as it does for a list of selected titles. The first is
// refused, which records the reason and closes the dialog, and the second must still be printed by
// the same object.
TEST_F(TituloReceberBoletoTest, MultiTitleModeRecordsAFailureAndGoesOnWithTheRememberedChoice) {
    // The first title is shown with the choice opened; a refusal of the run closes the dialog.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 33002");
    // Opened hidden, because the multi-title flag and the state of the fields have to be set
    // before Show.
    Dialogo& d = Abre(33002, false);
    d.ImpressaoBoletoPelaTelaTituloReceber = true;
    d.HabilitaDesabilitaComponentes(false);
    EXPECT_TRUE(d.edtDataBase->ReadOnly());
    EXPECT_FALSE(d.mmJustificativa->Enabled());
    d.HabilitaDesabilitaComponentes(true);
    EXPECT_FALSE(d.edtDataBase->ReadOnly());
    EXPECT_TRUE(d.mmJustificativa->Enabled());
    EXPECT_EQ(d.edtDataBase->Text(), "18/12/2026");
    d.Show();
    d.mmJustificativa->SetText("lote de boletos");
    TFormDriver(d).Click("B_Imprime");
    script_.Verify();
    ASSERT_EQ(telas_.inconsistencias.size(), 1u);
    // Checks the title number and the start of the reason, leaving the rest of the wording free.
    EXPECT_NE(telas_.inconsistencias[0].find("33002: Atenção! Não é permitido gerar Boleto"), std::string::npos)
        << telas_.inconsistencias[0];
    EXPECT_EQ(telas_.escolhas, std::vector<std::string>{"I 18/12/2026 lote de boletos 0"});
    EXPECT_FALSE(d.Visible());
    EXPECT_EQ(Boletos(33002), 0);

    // The next title is never shown: its opener sets the choice and clicks.
    d.setSequencialTitulo(33001);
    d.edtDataBase->SetDate(rtl::EncodeDate(2026, 12, 18));
    d.mmJustificativa->SetText("lote de boletos");
    d.rdgValorDocumento->SetItemIndex(0);
    d.B_Imprime->Click();
    // Leaving a dialog that is not on screen must be harmless, since the opener clicks it in the
    // same way.
    d.B_Sair->Click();
    script_.Verify();
    EXPECT_EQ(Boletos(33001), 1);
    // Still one, the entry of 33002: the second title added no failure.
    EXPECT_EQ(telas_.inconsistencias.size(), 1u);
    // One call for each title, the refused one and the printed one alike.
    EXPECT_EQ(telas_.erroHomologacao, (std::vector<bool>{false, false}));
    EXPECT_EQ(d.Run().impressos.size(), 1u);
}

// The first print stores a key of the account's settings, and the second compares the current
// settings with it. Changing the wallet in between makes them differ, so the print is refused
// although the title already has its slip.
TEST_F(TituloReceberBoletoTest, MultiTitleDivergenceIsToldToTheEditor) {
    // Account 102 in homologation for species 4: the first slip records the key.
    Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 102");
    Exec("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE, "
         "ID_ESPECIE_COBRANCA, HOMOLOGADO) VALUES (900, 102, 4, NULL)");
    Dialogo& d = Abre(33004, false);
    d.ImpressaoBoletoPelaTelaTituloReceber = true;
    // Sets the fields again on each call and clicks without showing the dialog, as the opener does
    // for a list of titles.
    auto imprime = [&d] {
        d.edtDataBase->SetDate(rtl::EncodeDate(2026, 12, 18));
        d.mmJustificativa->SetText("lote de boletos");
        d.B_Imprime->Click();
    };
    // This notice is shown even in multi-title mode, unlike a failure, which goes to the list.
    script_.Message("ATENÇÃO! Conta Corrente em Homologação!");
    imprime();
    script_.Verify();
    EXPECT_EQ(Boletos(33004), 1);
    // Homologated, then the wallet changed: refused, recorded, and the editor told.
    Exec("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = '1' WHERE ID_HOMOLOGACAO_BOLETO = 900");
    // The change comes after the first slip, so the stored key still holds the old wallet.
    Exec("UPDATE KORVA_FIN.CARTEIRA SET CARTEIRA = '19' WHERE ID_CARTEIRA = 3303");
    imprime();
    script_.Verify();
    EXPECT_EQ(Boletos(33004), 1);
    // The calls of the two prints in order. The true is what tells the editor that this was a
    // divergence and not an ordinary refusal.
    EXPECT_EQ(telas_.erroHomologacao, (std::vector<bool>{false, true}));
    EXPECT_EQ(telas_.inconsistencias,
              std::vector<std::string>{
                  "33004: Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"});
}

// The web-service route against the local server.
class TituloReceberBoletoServicoTest : public TituloReceberBoletoTest {
protected:
    // The base fixture comes first, then the environment that points the client at servidor_. It
    // has to be set before a dialog uses the service.
    void SetUp() override {
        TituloReceberBoletoTest::SetUp();
        ambiente_ = testes::ConfiguraPlugBoleto(servidor_);
        servidor_.Roteiro([](const TPedidoTeste& p) -> TRespostaTeste {
            if (p.Alvo == "/api/v1/boletos/lote") return {200, testes::SucessoPlugBoleto("W-34901")};
            // The question mark keeps this status query apart from the registration and print
            // addresses, which share the same beginning.
            if (p.Alvo.starts_with("/api/v1/boletos?"))
                return {200, "{\"_dados\":[{\"situacao\":\"SALVO\",\"idintegracao\":\"W-34901\"}]}"};
            if (p.Alvo == "/api/v1/boletos/impressao/lote") return {200, "{\"_dados\":{\"protocolo\":\"P7\"}}"};
            // Whatever is left gets a PDF, which serves the download of the printed file after the
            // protocol has been given.
            return {200, testes::Pdf("servico"), "application/pdf"};
        });
    }
    // Counts registrations alone. The comparison adds 1 for a matching address and 0 for the
    // others, such as status queries.
    size_t Registros() {
        size_t n = 0;
        for (const TPedidoTeste& p : servidor_.Pedidos()) n += p.Alvo == "/api/v1/boletos/lote";
        return n;
    }

    // Declared before ambiente_, so the settings that name this server are restored before the
    // server is destroyed.
    TServidorHttpsTeste servidor_;
    std::vector<std::unique_ptr<testes::Ambiente>> ambiente_;
    testes::Desktop desktop_;
};

// Follows one service title from no number to a printed slip. The order matters: the our-number
// must exist before registration, because it is sent in that request, and the id that comes back
// is used in the requests after it.
TEST_F(TituloReceberBoletoServicoTest, TitleWithoutOurNumberIsNumberedRegisteredStoredAndPrinted) {
    // Two invoices of the title: still one number and one registration.
    Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA) VALUES (34951, 1, 951)");
    Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA) VALUES (34952, 1, 952)");
    // Two related invoices would turn a join on the title into two rows, which could number or
    // register it twice.
    for (int nota : {34951, 34952})
        Exec("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (34901, :1)", {rtl::Variant(nota)});
    Dialogo& d = Abre(34901);
    // The two results go with the two routes: 34901 is handled by the web service, while 33002 is
    // handled by the slip run in the other tests.
    EXPECT_EQ(d.TipoRemessaTitulo(34901), "PM");
    EXPECT_EQ(d.TipoRemessaTitulo(33002), "");
    d.mmJustificativa->SetText("registro no banco");
    TFormDriver(d).Click("B_Imprime");
    script_.Verify();

    const std::string numero = NossoNumero(34901);
    EXPECT_NE(numero, ".");
    EXPECT_FALSE(numero.empty());
    EXPECT_EQ(Registros(), 1u);
    EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34901")
                  .AsString(),
              "W-34901");
    const auto pedidos = servidor_.Pedidos();
    // Registration, status query, print request and download make four. The check also guards the
    // indexes used below.
    ASSERT_GE(pedidos.size(), 4u);
    EXPECT_NE(pedidos[0].Corpo.find(numero), std::string::npos);
    EXPECT_EQ(pedidos[1].Alvo, "/api/v1/boletos?IdIntegracao=W-34901");
    EXPECT_EQ(pedidos[2].Corpo, "{\"TipoImpressao\":0,\"Boletos\":[\"W-34901\"]}");
    EXPECT_EQ(Boletos(34901), 1);
    EXPECT_EQ(Valor("SELECT ORIGEM || '|' || JUSTIFICATIVA FROM KORVA_FIN.TITULO_RECEBER_BOLETO "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = 34901").AsString(),
              "M|registro no banco");
    EXPECT_NE(desktop_.Registro().find("/QUILTORAPlugBoleto.pdf"), std::string::npos) << desktop_.Registro();
    EXPECT_EQ(telas_.reaberturas, 1);
    EXPECT_FALSE(d.rdgValorDocumento->Enabled());
    // The slip run was not asked for anything.
    EXPECT_TRUE(d.Run().impressos.empty());
    // The flag stays false although a row was stored, so it can't be used to tell whether a
    // service slip exists.
    EXPECT_FALSE(d.getNovoBoletoGerado());
}

TEST_F(TituloReceberBoletoServicoTest, AFailingOurNumberStopsTheRouteBeforeTheService) {
    // Makes the numbering itself fail for the title's bank, which is the step before the first
    // request.
    Exec("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = 'X' WHERE CODIGO_BANCO = 237");
    Dialogo& d = Abre(34901);
    d.mmJustificativa->SetText("registro no banco");
    script_.Message("GERANOSSONUMERO: tipo de numeração 'X' do banco 237 inválido");
    TFormDriver(d).Click("B_Visualiza");
    script_.Verify();
    // An empty request list proves that nothing was registered under a missing number.
    EXPECT_TRUE(servidor_.Pedidos().empty());
    EXPECT_EQ(NossoNumero(34901), ".");
    // The failure must not leave a transaction open, or later work on this connection would join
    // it.
    EXPECT_FALSE(banco_.Database1().InTransaction());
    EXPECT_EQ(telas_.reaberturas, 0);
    EXPECT_TRUE(d.rdgValorDocumento->Enabled());
}

// Calls the numbering twice. Inside the caller's transaction it must leave the commit to the
// caller, so the rollback brings back ".". With none open it starts its own and commits it, and
// the number stays.
TEST_F(TituloReceberBoletoServicoTest, OurNumberCommitsOnlyATransactionItStarted) {
    Dialogo& d = Abre(34901, false);
    banco_.Database1().StartTransaction();
    d.GeraNossoNumeroPlugBoleto(34901);
    EXPECT_TRUE(banco_.Database1().InTransaction());
    banco_.Database1().Rollback();
    EXPECT_EQ(NossoNumero(34901), ".");
    d.GeraNossoNumeroPlugBoleto(34901);
    EXPECT_FALSE(banco_.Database1().InTransaction());
    EXPECT_NE(NossoNumero(34901), ".");
}

// The complementary screen finds the new title and opens the slip dialog for it modally. The
// dialog is made by the application here, not by Abre, so the recording Impressao takes no part.
TEST_F(TituloReceberBoletoTest, ComplementarySlipOpensTheDialogForItsNewTitle) {
    // Created by hand and freed at the end, since the fixture knows nothing of this global form.
    F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
    // Title 33001 is the complementary title of 33004, its slip not issued yet.
    Exec("INSERT INTO KORVA_FIN.CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO, ORIGEM_PROCESSO) "
         "VALUES (9500, SYSDATE, 'JOAO', 'C')");
    // Origin and destination are in separate rows, so the two titles are linked by the shared
    // conversion number 9500 and not by a row that names both.
    Exec("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
         "SEQUENCIAL_TITULO_DESTINO) VALUES (9500, 33004, NULL)");
    Exec("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
         "SEQUENCIAL_TITULO_DESTINO) VALUES (9500, NULL, 33001)");
    // the homologation of 33001's account and species is this test's own, whatever the demo holds
    Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 100 AND ID_ESPECIE_COBRANCA = 2");
    Exec("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
         "HOMOLOGADO) VALUES (KORVA_FIN.SQ_HOMOLOGACAO_BOLETO.NEXTVAL, 100, 2, '1')");
    struct Caso {
        // Zero leaves the base date and value choice open; 1 must lock both.
        int descontoAbatimento;
        bool travada;
    } casos[] = {{0, false}, {1, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descontoAbatimento);
        auto tela = ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>(
            "F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar");
        tela->SequencialTitulo = 33004;
        tela->CodigoEmpresaLista = 1;
        tela->DescontoAbatimentoBoleto = c.descontoAbatimento;
        tela->Telas = &telas_;
        tela->Show();
        // Queued before the click, because the click does not return until the modal dialog has
        // closed. The handler runs while it is open and must end with B_Sair.
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&c](TFormDriver& f) {
            auto& d = static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f.Form());
            EXPECT_EQ(d.SequencialTitulo, 33001);
            EXPECT_EQ(d.edtDataBase->ReadOnly(), c.travada);
            EXPECT_EQ(d.rdgValorDocumento->Enabled(), !c.travada);
            EXPECT_EQ(d.edtDataBase->Text(), "18/12/2026");
            f.Click("B_Sair");
        });
        tela->b_imprimeClick();
        script_.Verify();
    }
    // One call for each dialog opened, which shows that the Telas pointer was passed on to both.
    EXPECT_EQ(telas_.mostrou, (std::vector<bool>{false, false}));
    ui::Application().FreeComponent(*F_PesquisaGlobal);
    F_PesquisaGlobal = nullptr;
}

}  // namespace
