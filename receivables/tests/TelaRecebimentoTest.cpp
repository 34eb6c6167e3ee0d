// The receipt screen driven as a user would: the search, each kind of
// receipt through its dialog, the dialogs' account look-ups, the settled
// receipts of page 2 with their cancellation and account change.
#include <gtest/gtest.h>

#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/print/tests/TestFiles.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Conversao.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;
using ui::TFormDriver;

// Every test gets its own fixture object, so database, script and screen start fresh. The pattern
// throughout is to store the titles and rights, open the screen, queue the answers to coming
// messages and dialogs in script_, then click. A queued dialog body runs inside that click, so its
// steps must be in the script beforehand.
class TelaRecebimentoTest : public ::testing::Test {
protected:
    // The forms are created through the application and published in the global pointers F_Erro,
    // F_PesquisaGlobal and F_PesquisaGlobal2. The dialogs' look-ups open F_PesquisaGlobal, so it
    // has to exist before a screen is driven.
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        F_PesquisaGlobal2 = &ui::Application().CreateForm<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
        // The handler captures this and goes through erro_, so it may not outlive either. TearDown
        // clears it before it frees the form.
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        // Gives MARIA, the user banco_ is opened with, the right to cancel receipts. A test of the
        // opposite case sets the column back to 0 before it opens the screen.
        banco_.Host().Execute("UPDATE KORVA_RH.FUNCIONARIO SET CANCELAR_LIQUIDACAO = 1 WHERE USERNAME = 'MARIA'");
    }
    // The order matters: the screen goes first, while the search forms, the exception handler and
    // the error form still exist. The handler is cleared before erro_ is freed, because it
    // dereferences that pointer. The globals return to null so that no later test finds a pointer
    // to a freed form.
    void TearDown() override {
        tela_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal2);
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    // tela_ owns the screen and the reference returned is valid only until tela_ is reset. Helpers
    // such as Junta and ListaLiquidados reach the screen through tela_, so this must have run
    // before them.
    TF_Recebimento_Titulo& AbreTela() {
        tela_ = ui::MakeOwned<TF_Recebimento_Titulo>("F_Recebimento_Titulo");
        tela_->Show();
        // Company 1 is the one NovoTitulo writes its titles for; under another company the
        // searches would not be looking where those titles are.
        tela_->DBLookupComboBox1->SetKeyValue(Variant(1));
        return *tela_;
    }
    // A new open title of company 1, due in the future.
    void NovoTitulo(int chave, int cliente, double valor) {
        // The title number is "T" and the key, so title 902 is "T902", the text the species
        // message later names. The due date of 1 February 2099 is what the period and month
        // searches are built around. Collection species 1 and commitment 3101 are the defaults
        // that single tests override.
        banco_.Host().Execute(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_EMPENHO) "
            "VALUES (:c, 1, 1, :n, :cl, :e, :v2, :v, 1, 3101)",
            {Variant(chave), Variant("T" + std::to_string(chave)), Variant(cliente),
             Variant::FromDate(EncodeDate(2026, 11, 1)), Variant::FromDate(EncodeDate(2099, 2, 1)), Variant(valor)});
    }
    // The titles gathered one by one by key, with the type chosen and every row marked.
    void Junta(TFormDriver& d, std::initializer_list<int> chaves, int tipo) {
        // The search runs when the focus leaves Edit1, hence the move to Edit3 after each key.
        // Keys add to whatever the list already holds, so a caller wanting a fresh list must clear
        // it first, as the goods return test does with clausula_in_titulo.
        for (int c : chaves) {
            d.SetText("Edit1", std::to_string(c));
            d.Focus("Edit3");
        }
        // The settlement type is likewise taken when its field loses the focus, here to the grid.
        d.SetText("Edit3", std::to_string(tipo));
        d.Focus("DBGrid3");
        // The option is read after the type was entered, and rows are marked only if the grid
        // allows several. Row numbers start at 1, so three keys mark rows 1 to 3; this takes for
        // granted that the list holds just these titles.
        if (tela_->DBGrid3->Options & ui::dgMultiSelect)
            for (int i = 1; i <= static_cast<int>(chaves.size()); ++i) d.MarkRow("DBGrid3", i);
    }
    Variant Valor(const std::string& sql, const std::vector<Variant>& p = {}) { return banco_.Valor(sql, p); }
    // A title counts as settled once DATA_BAIXA is filled. A partial receipt leaves it null. Valor
    // also gives null when no row is found, so a title that does not exist reads as not settled
    // too.
    bool Liquidado(double t) {
        return !Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t", {Variant(t)})
                    .IsNull();
    }
    // The text is pasted straight after FROM, so a caller can pass a condition along with the
    // table, as in "KORVA_FIN.CHEQUE_PRE WHERE NUMERO_CONTA = '436240'".
    int64_t Conta(const std::string& tabela) { return Valor("SELECT COUNT(*) FROM " + tabela).AsInt64(); }
    // A direct receipt of title 901 recorded today.
    void RecebeDireto(double bruto, double acrescimo1) {
        // Records the receipt without the screen, as a starting point for the page 2 and history
        // tests. Title 901 must be stored first. The net amount is the gross plus the addition:
        // 1000 and 113.72 give 1113.72, 100 and 5 give 105. No account is given for the addition.
        TLinhaRecebimento l;
        l.Titulo = 901;
        l.TipoBaixa = 5;
        l.Bruto = bruto;
        l.Acrescimo1 = acrescimo1;
        l.Liquido = bruto + acrescimo1;
        l.Data = rtl::Date();
        GravaRecebimentoFatura(l);
    }
    void RecebeTresTitulos();
    // Page 2 listing the receipts of the days around today.
    void ListaLiquidados(TFormDriver& d, int dias) {
        // Both dates are set before the button runs the list. The period reaches dias days to each
        // side of today, so 1 covers yesterday to tomorrow, enough to include a receipt dated
        // yesterday.
        d.Click("TabSheet2");
        tela_->RaruzoDateTimeEdit1->SetDate(rtl::Date() - dias);
        tela_->RaruzoDateTimeEdit2->SetDate(rtl::Date() + dias);
        d.Click("SpeedButton1");
    }

    // Members are destroyed in reverse order, so the database declared first outlives everything
    // that uses it, and script_ outlives the scope that refers to it. erro_ owns nothing: the
    // application created the form and TearDown has it freed.
    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_Recebimento_Titulo> tela_;
};

TEST_F(TelaRecebimentoTest, OpeningRunsNoDdlAndKeepsAnOpenTransaction) {
    db::TDatabase& banco = banco_.Database1();
    // The transaction is begun before the screen exists and title 901 is written inside it. If
    // opening the screen ran a statement that commits by itself, the transaction would be over and
    // the rollback below could no longer take the title away. Both signs are checked,
    // InTransaction and the missing row.
    banco.StartTransaction();
    NovoTitulo(901, 4, 100);
    TF_Recebimento_Titulo& t = AbreTela();
    EXPECT_TRUE(banco.InTransaction());
    EXPECT_EQ(t.ComboBox1->Text(), "Chave");
    EXPECT_FALSE(t.b_baixar->Enabled());
    EXPECT_FALSE(t.b_detalhes->Enabled());
    EXPECT_FALSE(t.Edit2->Visible());
    banco.Rollback();
    EXPECT_TRUE(Valor("SELECT 1 FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 901").IsNull());
    script_.Verify();
}

TEST_F(TelaRecebimentoTest, SearchesGatherTitlesAndRefuseUnknownOnes) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    // One message for three searches: 777777 is the one refused. It stands between the two good
    // keys to show that a refusal neither empties the list nor stops the next title from joining
    // it, which leaves 2 records.
    script_.Message("Título receber inexistente nesta empresa ou já liquidado !");
    for (const char* chave : {"901", "777777", "902"}) {
        d.SetText("Edit1", chave);
        d.Focus("DataBase");
    }
    ASSERT_TRUE(t.Q_Titulo_Aberto->Active());
    EXPECT_EQ(t.Q_Titulo_Aberto->RecordCount(), 2);
    EXPECT_TRUE(t.b_detalhes->Enabled());
    // another criterion starts over; a period the wrong way round is refused
    d.Select("ComboBox1", "Período");
    EXPECT_FALSE(t.Q_Titulo_Aberto->Active());
    EXPECT_TRUE(t.clausula_in_titulo.empty());
    // 1 March is later than 1 January, so the search is refused and the first date is emptied.
    // That is why the dates are typed again below.
    d.SetText("DateEdit1", "01/03/2099");
    d.SetText("DateEdit2", "01/01/2099");
    script_.Message("Data Inicial não pode ser maior que Data Final !");
    d.Click("b_executa");
    EXPECT_TRUE(t.DateEdit1->IsEmpty());
    // The period from 1 January to 28 February 2099 encloses the due date of both titles, 1
    // February 2099.
    d.SetText("DateEdit1", "01/01/2099");
    d.SetText("DateEdit2", "28/02/2099");
    d.Click("b_executa");
    EXPECT_EQ(t.Q_Titulo_Aberto->RecordCount(), 2);
    // the client criterion by due month
    d.Select("ComboBox1", "Cliente");
    d.SetText("Edit2", "4");
    // Leaving the client code fills Label2, which shows that the code was looked up before the
    // search runs.
    d.Focus("Edit_Mes");
    EXPECT_FALSE(t.Label2->Caption().empty());
    // Looks for the title itself instead of counting, so other titles of client 4 in the list do
    // not affect the result.
    const auto lista = [&](double chave) { return t.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(chave)); };
    struct Caso {
        const char* mes;
        // The titles fall due in February: month 2 lists them and month 3 does not. Month 0 lists
        // them as well, so it does not narrow the search to a month.
        bool listados;
    } casos[] = {{"0", true}, {"2", true}, {"3", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mes);
        d.SetText("Edit_Mes", c.mes);
        d.Click("b_executa");
        EXPECT_EQ(lista(901), c.listados);
        EXPECT_EQ(lista(902), c.listados);
    }
    script_.Verify();
}

TEST_F(TelaRecebimentoTest, SettlementTypeMessagesDisableBaixar) {
    NovoTitulo(901, 4, 100);
    // Type 7 exists but is of a kind the screen does not accept, which brings the message. Type 99
    // is the quiet case: the button is disabled and no message is expected.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (7, 'X', 'X', 1)");
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.SetText("Edit1", "901");
    d.Focus("DataBase");
    struct Caso {
        const char* tipo;
        const char* mensagem;
        bool baixar;
    } casos[] = {
        {"1", nullptr, true},
        {"7", "Só serão permitidas os tipos de baixa", false},
        {"99", nullptr, false},
        {"5", nullptr, true},
    };
    // The cases share one screen and their order counts. Type 1 enables the button, 7 and 99 leave
    // it disabled, and 5 shows that a good type enables it again after refusals.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        if (c.mensagem) script_.Message(c.mensagem);
        d.SetText("Edit3", c.tipo);
        d.Focus("DBGrid3");
        EXPECT_EQ(t.b_baixar->Enabled(), c.baixar);
    }
    // type 0 at "&Baixar"
    t.Edit3->SetText("0");
    script_.Message("Tipo de baixa inválida !");
    t.b_baixarClick();
    EXPECT_FALSE(t.b_baixar->Enabled());
    script_.Verify();
}

TEST_F(TelaRecebimentoTest, DirectReceiptThroughTheLineEditorUnderNet) {
    NovoTitulo(901, 4, 100);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 5);
    // Steps are queued in the order the screen meets them: an outer dialog first, then the
    // messages and dialogs that come up while its body runs. Here these are the refusal for the
    // addition, the account search, and the refusal for the discount. Capturing t by reference is
    // fine because the body runs inside the click on b_baixar, before the test returns.
    script_.Modal("F_Recebimento_Titulo_Banco_Detalhe", [&](TFormDriver& e) {
        auto& ed = static_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(e.Form());
        EXPECT_TRUE(ed.RaruzoDBDateTimeEdit1->Enabled());
        EXPECT_FALSE(ed.B_Novo->Enabled());
        // each field stands on its line beside its name
        const std::pair<const char*, const char*> rotulos[] = {
            {"RaruzoDBDateTimeEdit1", "Data"}, {"DBEdit1", "Valor Bruto"}, {"DBEdit6", "Valor Líquido"},
            {"DBEdit7", "Acréscimo 1"},        {"DBEdit11", "Conta Acréscimo 1"}, {"DBEdit10", "Desconto 2"},
            {"DBEdit14", "Conta Desconto 2"},  {"DBMemo1", "Observações"}};
        for (const auto& [nome, rotulo] : rotulos) {
            // Walks the dialog's components for a label whose FocusControl is this field. If none
            // is tied to it, achado stays empty and the comparison fails under the field's name.
            const ui::TControl& campo = e.Control(nome);
            std::string achado;
            for (int i = 0; i < ed.ComponentCount(); ++i)
                if (auto* l = dynamic_cast<ui::TLabel*>(ed.Components(i)); l && l->FocusControl() == &campo)
                    achado = l->Caption();
            EXPECT_EQ(achado, rotulo) << nome;
            EXPECT_GT(campo.LayoutLine(), 0) << nome;
        }
        // With the net amount chosen, the gross field is locked and the gross is worked out
        // backwards: net 100, less the addition of 5, plus the discount of 2, gives 97. Moving to
        // the memo makes the last typed amount take effect before the check.
        e.Click("Radio_Liquido");
        EXPECT_FALSE(ed.DBEdit1->Enabled());
        e.SetText("DBEdit6", "100");
        e.SetText("DBEdit7", "5");
        e.SetText("DBEdit9", "2");
        e.Focus("DBMemo1");
        EXPECT_DOUBLE_EQ(t.Q_Recebimento_Titulo->FieldByName("VALOR_BRUTO").AsFloat(), 97);
        // amounts the proposal did not have come without accounts
        e.Click("B_Grava");
        EXPECT_EQ(e.Form().ModalResult(), ui::mrNone);
        // the account look-up lists the local company's accounts and names the chosen one
        e.Click("b_ca1");
        EXPECT_EQ(ed.Label22->Caption(), "FRETE INTERNACIONAL");
        e.Click("B_Grava");
        EXPECT_EQ(e.Form().ModalResult(), ui::mrNone);
        // The discount's account is typed by its number instead of being looked up, so both ways
        // of giving an account are covered.
        e.SetText("DBEdit13", "4110103");
        e.Focus("DBMemo1");
        e.Click("B_Grava");
    });
    script_.Message("Falta Conta Acréscimo 1 !");
    script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
        auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
        // An ASSERT inside a dialog body leaves only that body, not the test. If the account were
        // not found, B_OK would not be clicked.
        ASSERT_TRUE(f.Query->Locate("Conta Contábil", Variant(4110101)));
        p.Click("B_OK");
    });
    script_.Message("Falta Conta Desconto 1 !");
    d.Click("b_baixar");
    script_.Verify();
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_BRUTO FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsFloat(),
                     97);
    // What is stored is the account's internal key, not the number the user sees: 4110101 chosen
    // in the search becomes 6401, and 4110103 typed becomes 6403.
    EXPECT_EQ(Valor("SELECT CONTA_ACRESCIMO1 FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsInt64(),
              6401);
    EXPECT_EQ(Valor("SELECT CONTA_DESCONTO1 FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsInt64(),
              6403);
    // a gross amount below the open value is a partial receipt: the title stays open
    EXPECT_FALSE(Liquidado(901));
    // The amount received on the title grows by the gross 97, not by the net 100 that was typed.
    // With 97 of 100 received, the title has 3 left open.
    EXPECT_DOUBLE_EQ(
        Valor("SELECT VALOR_RECEBIDO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsFloat(), 97);
}

TEST_F(TelaRecebimentoTest, BankCreditDialogLooksUpTheAccountAndWritesTheMovement) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    // Type 1 gets a default bank history, 11, and leave to change both account and history.
    // Without that leave the account button would be disabled, as the fixed account test shows.
    banco_.Host().Execute("UPDATE KORVA_FIN.TIPO_BAIXA SET CODIGO_HISTORICO_BANCARIO = 11, PERMITE_ALTERAR_CONTA = 1, "
                          "PERMITE_ALTERAR_HISTORICO = 1 WHERE CODIGO_TIPO_BAIXA = 1");
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901, 902}, 1);
    double movimento = 0;
    script_.Modal("F_Recebimento_Titulo_Banco", [&](TFormDriver& b) {
        auto& f = static_cast<TF_Recebimento_Titulo_Banco&>(b.Form());
        // With more than one title the document is proposed as "DIVERSOS", and the total is the
        // sum of both, 100 and 200.
        EXPECT_EQ(f.Edit7->Text(), "DIVERSOS");
        EXPECT_EQ(f.Label9->Caption(), "300,00");
        EXPECT_EQ(f.Edit6->Text(), "1");  // the history's species
        EXPECT_TRUE(f.b_conta->Enabled());
        // Account 999 is checked when the field loses the focus and gives the message queued
        // below. The look-up then replaces the number and fills in the account's name.
        b.SetText("Edit3", "999");
        b.Focus("Edit5");
        b.Click("b_conta");
        EXPECT_EQ(f.Edit3->Text(), "56789");
        EXPECT_EQ(f.Label12->Caption(), "BB movimento");
        b.Click("B_OK");
    });
    script_.Message("Número de Conta Corrente Inválido !");
    script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
        auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
        ASSERT_TRUE(f.Query->Locate("Conta", Variant("56789")));
        p.Click("B_OK");
    });
    d.Click("b_baixar");
    script_.Verify();
    // the receipt's own movement: the demo keeps movements of higher keys
    movimento = Valor("SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM KORVA_FIN.RECEBIMENTO_TITULO "
                      "WHERE SEQUENCIAL_TITULO_RECEBER = 902").AsFloat();
    // The two titles share a single bank movement carrying their total of 300, and both are
    // settled by it.
    EXPECT_DOUBLE_EQ(
        Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m", {Variant(movimento)}).AsFloat(), 300);
    EXPECT_TRUE(Liquidado(901));
    EXPECT_TRUE(Liquidado(902));

    // page 2: the movement is listed; one title out leaves the rest, the last out takes the movement
    ListaLiquidados(d, 30);
    // The list covers 30 days to each side and can hold other movements, so the row is found by
    // the movement's key rather than by position.
    ASSERT_TRUE(t.Q_Baixa->Locate("MOVIMENTO_BANCARIO", Variant(movimento)));
    // The scroll handler is called by hand so that the buttons and the receipt lines in
    // Q_Recebimento belong to the row just located before they are checked.
    t.Q_BaixaAfterScroll();
    EXPECT_TRUE(t.SpeedButton2->Enabled());
    EXPECT_EQ(t.Q_Recebimento->RecordCount(), 2);
    ASSERT_TRUE(t.Q_Recebimento->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(901)));
    // SpeedButton2 takes out the current receipt line alone, here title 901. That title is open
    // again and the movement drops from 300 to 200, with title 902 still settled through it.
    d.Click("SpeedButton2");
    EXPECT_FALSE(Liquidado(901));
    EXPECT_DOUBLE_EQ(
        Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m", {Variant(movimento)}).AsFloat(), 200);
    // The movement is located again, since taking out a line may have left the list on another
    // row. b_cancelar asks for confirmation, then cancels the rest; with no title left, the
    // movement's own row is deleted.
    ASSERT_TRUE(t.Q_Baixa->Locate("MOVIMENTO_BANCARIO", Variant(movimento)));
    script_.Message("Deseja Realmente Cancelar a Baixa ?", ui::mrYes);
    d.Click("b_cancelar");
    EXPECT_TRUE(Valor("SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m", {Variant(movimento)}).IsNull());
    EXPECT_FALSE(Liquidado(902));
    script_.Verify();
}

TEST_F(TelaRecebimentoTest, UserWithoutCancelRightCannotReachTheCancellations) {
    NovoTitulo(901, 4, 100);
    // Undoes the right given in SetUp. It is done before AbreTela, so the screen already opens for
    // a user without it.
    banco_.Host().Execute("UPDATE KORVA_RH.FUNCIONARIO SET CANCELAR_LIQUIDACAO = 0 WHERE USERNAME = 'MARIA'");
    RecebeDireto(100, 0);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    ListaLiquidados(d, 1);
    ASSERT_EQ(t.Q_Baixa->RecordCount(), 1);
    EXPECT_EQ(t.Q_Baixa->FieldByName("ESPECIE").AsString(), "T I T");
    EXPECT_FALSE(t.b_cancelar->Enabled());
    EXPECT_FALSE(t.SpeedButton2->Enabled());
    // Changing the accounts of a recorded receipt does not depend on the right to cancel, so this
    // button stays enabled while both cancellation buttons are disabled.
    EXPECT_TRUE(t.b_modifica->Enabled());
    EXPECT_EQ(t.DBText1->Caption(), "1");
    script_.Verify();
}

TEST_F(TelaRecebimentoTest, ChequesOfSeveralTitlesTakeOneChequeAndLinkIt) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    NovoTitulo(903, 4, 300);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901, 902, 903}, 2);
    script_.Modal("F_Recebimento_Titulo_Cheque", [&](TFormDriver& w) {
        auto& f = static_cast<TF_Recebimento_Titulo_Cheque&>(w.Form());
        // The total to cover is 100, 200 and 300 together.
        EXPECT_EQ(f.DBText1->Caption(), "600,00");
        EXPECT_TRUE(f.SpeedButton1->Enabled());
        w.SetText("Edit3", "56789");
        w.Focus("DBGrid2");
        EXPECT_EQ(f.Label12->Caption(), "BB movimento");
        w.Click("SpeedButton1");
        EXPECT_FALSE(f.SpeedButton1->Enabled());  // "Adiciona" disabled: one cheque for several titles
        EXPECT_EQ(f.lbTotalCheque->Caption(), "600,00");
        // The script holds one cheque dialog. If this click opened a second one, there would be no
        // step left to answer it.
        w.Click("SpeedButton1");  // disabled: nothing happens
        w.Click("B_OK");
    });
    script_.Modal("F_Recebimento_Titulo_Cheque_Detalhe", [&](TFormDriver& e) {
        EXPECT_DOUBLE_EQ(t.Q_Cheque_Pre->FieldByName("VALOR").AsFloat(), 600);  // the receipt's net total
        e.SetText("DBEdit1", "237");
        e.SetText("DBEdit7", "3184");
        e.SetText("DBEdit2", "436240");
        e.SetText("DBEdit3", "003489");
        e.SetText("DBDateEdit1", "10/01/2099");
        e.Focus("DBEdit5");
        e.Click("B_Grava");
    });
    d.Click("b_baixar");
    script_.Verify();
    // One cheque pays three titles, so there are three receipts and three links, one per title,
    // all to be met by the single cheque of 600.
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE"), 3);
    EXPECT_EQ(Conta("KORVA_FIN.LINK_RECEBIMENTO_CHEQUE"), 3);
    EXPECT_EQ(Valor("SELECT NUMERO_CONTA FROM KORVA_FIN.CHEQUE_PRE WHERE NUMERO_CHEQUE = '003489'").AsString(), "436240");
    for (double titulo : {901, 902, 903}) EXPECT_TRUE(Liquidado(titulo));
}

TEST_F(TelaRecebimentoTest, CancelledChequeWindowRemovesItsCheques) {
    NovoTitulo(901, 4, 1000);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 2);
    // Queues one cheque dialog. The inner body copies number and value, because it runs later,
    // when this helper has returned and its parameters are gone; captured by reference they would
    // dangle.
    const auto cheque = [&](const char* numero, const char* valor) {
        script_.Modal("F_Recebimento_Titulo_Cheque_Detalhe", [=](TFormDriver& e) {
            e.SetText("DBEdit1", "237");
            e.SetText("DBEdit3", numero);
            e.SetText("DBEdit9", valor);
            e.Focus("DBEdit5");
            e.Click("B_Grava");
        });
    };
    script_.Modal("F_Recebimento_Titulo_Cheque", [&](TFormDriver& w) {
        auto& f = static_cast<TF_Recebimento_Titulo_Cheque&>(w.Form());
        w.SetText("Edit3", "56789");
        w.Focus("DBGrid2");
        w.Click("SpeedButton1");
        EXPECT_TRUE(f.SpeedButton1->Enabled());  // one title: any number of cheques
        w.Click("SpeedButton1");
        // Both cheques are already in the table while the window is open. Checking this first
        // gives meaning to the count of 0 after the cancellation: they were stored and then
        // removed.
        EXPECT_EQ(Conta("KORVA_FIN.CHEQUE_PRE WHERE NUMERO_CHEQUE IN ('000001', '000002')"), 2);
        w.Click("B_Cancela");
    });
    // Queued after the window, since the two cheque dialogs open from inside it, in the order of
    // its two clicks.
    cheque("000001", "500");
    cheque("000002", "300");
    d.Click("b_baixar");
    script_.Verify();
    EXPECT_EQ(Conta("KORVA_FIN.CHEQUE_PRE WHERE NUMERO_CHEQUE IN ('000001', '000002')"), 0);
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE"), 0);
    EXPECT_FALSE(Liquidado(901));
}

TEST_F(TelaRecebimentoTest, ConversionProposesTheMissingAmountAndChecksTheCommitment) {
    NovoTitulo(901, 4, 600);
    NovoTitulo(902, 4, 400);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901, 902}, 3);
    // Queues one dialog for a new title: checks the proposed amount, then types value, commitment
    // and date. One body serves both outcomes. If the save is refused, ModalResult is still
    // mrNone, so it corrects the commitment to 3101 and saves again; if the save succeeds, that
    // branch is skipped.
    const auto novo = [&](double proposto, const char* valor, const char* empenho) {
        script_.Modal("F_Recebimento_Titulo_Conversao_Detalhe", [=](TFormDriver& e) {
            auto& ed = static_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(e.Form());
            EXPECT_DOUBLE_EQ(ed.MainTable->FieldByName("VALOR").AsFloat(), proposto);
            e.SetText("DBEdit4", valor);
            e.SetText("DBEdit3", empenho);
            e.SetText("DBDateEdit2", "10/01/2099");
            e.Focus("DBEdit4");
            e.Click("B_Grava");
            if (e.Form().ModalResult() == ui::mrNone) {  // refused: fix the commitment
                e.SetText("DBEdit3", "3101");
                e.Click("B_Grava");
            }
        });
    };
    script_.Modal("F_Recebimento_Titulo_Conversao", [&](TFormDriver& w) {
        auto& f = static_cast<TF_Recebimento_Titulo_Conversao&>(w.Form());
        EXPECT_EQ(f.DBText1->Caption(), "1.000,00");
        w.Click("b_adiciona");
        w.Click("b_adiciona");
        EXPECT_EQ(f.lbTotalTitulo->Caption(), "1.000,00");
        w.Click("B_OK");
    });
    // The source titles add up to 600 and 400, so the first new title is proposed at 1000. It is
    // lowered to 500, which leaves 1000 less 500, and the second is proposed at 500. The message
    // stands between the two because it appears during the first dialog.
    novo(1000, "500", "4101");  // an expense commitment is refused first
    script_.Message("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !");
    novo(500, "500", "3101");
    d.Click("b_baixar");
    script_.Verify();
    const Variant conversao = Valor("SELECT MAX(SEQUENCIAL_CONVERSAO) FROM KORVA_FIN.CONVERSAO_TITULO_RECEBER");
    // The conversion has one item per title on either side: the two source titles and the two new
    // ones.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :c", {conversao}).AsInt64(),
              4);
    EXPECT_TRUE(Liquidado(901));
    EXPECT_TRUE(Liquidado(902));
    // The new titles carry origin 'D' and take over client 4 from the source titles.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE ORIGEM = 'D' AND CODIGO_CLIENTE = 4 AND VALOR = 500")
                  .AsInt64(),
              2);
}

// The title editor opened from the receivable list on one title, as the
// settlement screens open it; drive runs inside it.
void EditorDoTitulo(ui::TScriptedInteraction& script, double chave,
                    const std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>& drive) {
    // The search form is created only if nobody has done so, and the same flag decides at the end
    // whether it is freed. A form made by someone else is left alone.
    const bool criaPesquisa = F_PesquisaGlobal5 == nullptr;
    if (criaPesquisa) F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    {
        // The list lives in its own block so that it is destroyed before the search form is freed
        // below.
        auto lista = ui::MakeOwned<TF_Titulo_Receber_Novo>("F_Titulo_Receber_Novo");
        lista->Show();
        db::TQuery& q = *lista->Q_Titulo_Receber;
        // The query is closed, given new parameters and opened again so that it lists this one
        // title. Company 0 does not exclude a title of company 1, and with all three state flags
        // at "S" the title is found whether open, settled or overdue.
        q.Close();
        q.ParamByName("CHAVE").SetAsFloat(chave);
        q.ParamByName("EMPRESA").SetAsFloat(0);
        for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1);
        script.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
            // An ASSERT that fails inside drive returns from drive alone, so the editor is still
            // closed and the modal loop ends.
            drive(*lista->F_Titulo_Receber_Novo_Detalhe);
            d.Close();
        });
        TFormDriver(*lista).Click("B_Altera");
        // The script is verified here, on each call, so a caller must not have other steps waiting
        // when it uses this helper.
        script.Verify();
    }
    if (criaPesquisa) {
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
    }
}

// Titles received in cash, by bank credit and by cheque: the editor's history
// shows each receipt with its amounts, dates, type and bank data as stored,
// and the summary shows the title's amounts and what was received.
// Title 901 received in cash (1.000,00 and 113,72 of interest) today, 902 by a
// bank credit of 500,00 yesterday into the Itaú account, 903 by a cheque of 300,00.
void TelaRecebimentoTest::RecebeTresTitulos() {
    NovoTitulo(901, 4, 1000);
    RecebeDireto(1000, 113.72);
    NovoTitulo(902, 4, 500);
    // GravaLinha stores the line and ConfirmaCreditoBancario then turns the waiting lines into a
    // receipt. The credit names no title itself, so the lines are cleared first to keep this
    // receipt to title 902. The cheque further down follows the same order.
    LimpaLinhas();
    TLinhaRecebimento banco;
    banco.Titulo = 902;
    banco.TipoBaixa = 1;
    banco.Bruto = banco.Liquido = 500;
    banco.Data = rtl::Date();
    GravaLinha(banco);
    TCreditoBancario credito;
    credito.ContaCorrente = 101;
    credito.Historico = 1;
    credito.Especie = "DEP";
    credito.Documento = "DOC77";
    // The line is dated today but the credit yesterday. The tests below expect yesterday for this
    // receipt, so the credit's date is the one that counts.
    credito.Data = rtl::Date() - 1;
    ConfirmaCreditoBancario(credito);
    NovoTitulo(903, 4, 300);
    // The cheque must exist beforehand, because ConfirmaCheques is given nothing but its key, 77.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, "
                          "NUMERO_CHEQUE, VALOR, DATA) VALUES (77, 341, '0123', '45678', '000451', 300, :d)",
                          {Variant::FromDate(rtl::Date())});
    LimpaLinhas();
    // Copied from the bank credit's line to keep its date; title, type and amounts are then
    // replaced.
    TLinhaRecebimento cheque = banco;
    cheque.Titulo = 903;
    cheque.TipoBaixa = 2;
    cheque.Bruto = cheque.Liquido = 300;
    GravaLinha(cheque);
    ConfirmaCheques({77});
}

TEST_F(TelaRecebimentoTest, HistoryAndSummaryShowEachReceiptAsStored) {
    RecebeTresTitulos();
    const rtl::TDateTime hoje = rtl::Date();
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_INDICE = 1 WHERE SEQUENCIAL_TITULO_RECEBER IN (901, 902, 903)");
    // One case per way of receiving, each stored in a table of its own. For 901 the document is
    // the title's number and there is no bank, for 902 the bank data belong to the account
    // credited, and for 903 they are those of the cheque. The received amount includes the
    // interest: 1000 and 113.72 make 1113.72, above the original 1000.
    struct Caso {
        double titulo;
        const char* tabela;  // where the receipt is stored
        rtl::TDateTime data, credito;  // credito 0: none
        const char *tipo, *especie, *documento, *banco, *agencia, *conta, *valor, *acrescimos, *liquido;
        double original, liquidado;
    } casos[] = {
        {901, "KORVA_FIN.RECEBIMENTO_FATURA", hoje, 0, "5", "FAT", "T901", "0", "", "0", "1.000,00", "113,72", "1.113,72",
         1000, 1113.72},
        {902, "KORVA_FIN.RECEBIMENTO_TITULO", hoje - 1, hoje - 1, "1", "DEP", "DOC77", "341", "0912", "12345", "500,00",
         "0,00", "500,00", 500, 500},
        {903, "KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE", hoje, 0, "2", "PRE", "000451", "341", "0123", "45678", "300,00",
         "0,00", "300,00", 300, 300},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        EXPECT_EQ(Valor(std::string("SELECT COUNT(*) FROM ") + c.tabela + " WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                        {Variant(c.titulo)})
                      .AsInt64(),
                  1);
        EditorDoTitulo(script_, c.titulo, [&](TF_Titulo_Receber_Novo_Detalhe& ed) {
            db::TQuery& h = *ed.Q_Baixa;
            ASSERT_EQ(h.RecordCount(), 1);
            EXPECT_EQ(h.FieldByName("DATA").AsDateTime(), c.data);
            // Only the bank credit has a credit date; for the direct receipt and the cheque the
            // column must be null, not a zero date.
            if (c.credito == 0) EXPECT_TRUE(h.FieldByName("DATA_LIQUIDACAO").IsNull());
            else EXPECT_EQ(h.FieldByName("DATA_LIQUIDACAO").AsDateTime(), c.credito);
            EXPECT_EQ(h.FieldByName("TIPO_BAIXA").AsString(), c.tipo);
            EXPECT_FALSE(h.FieldByName("DESCRICAO_BAIXA").AsString().empty());
            EXPECT_EQ(h.FieldByName("ESPECIE").AsString(), c.especie);
            EXPECT_EQ(h.FieldByName("DOCUMENTO").AsString(), c.documento);
            EXPECT_EQ(h.FieldByName("BANCO").AsString(), c.banco);
            EXPECT_EQ(h.FieldByName("AGENCIA").AsString(), c.agencia);
            EXPECT_EQ(h.FieldByName("CONTA").AsString(), c.conta);
            EXPECT_EQ(h.FieldByName("VALOR").DisplayText(), c.valor);
            EXPECT_EQ(h.FieldByName("ACRESCIMOS").DisplayText(), c.acrescimos);
            EXPECT_EQ(h.FieldByName("VALOR_LIQUIDO").DisplayText(), c.liquido);
            EXPECT_EQ(h.FieldByName("CIFRA").AsString(), "R$");
            // the summary: original, open and what was received, in reais
            EXPECT_DOUBLE_EQ(ed.txtOriginalNacional->Field()->AsFloat(), c.original);
            // Nothing is left open in any of the cases, even for 901, where more was received than
            // the title's value.
            EXPECT_DOUBLE_EQ(ed.txtEmAbertoNacional->Field()->AsFloat(), 0);
            EXPECT_DOUBLE_EQ(ed.txtLiquidadoNacional->Field()->AsFloat(), c.liquidado);
        });
    }
}

// The dates of the history ("Crédito Conta", NVL of the movement's date and
// the receipt's) and of the settled receipts ("Data", TRUNC of the receipt's
// date), read under SELECT * FROM (... UNION ALL ...), show as dates, not as
// day numbers.
TEST_F(TelaRecebimentoTest, HistoryAndSettledReceiptsShowTheirDatesAsDates) {
    RecebeTresTitulos();
    const rtl::TDateTime hoje = rtl::Date();
    EditorDoTitulo(script_, 902, [&](TF_Titulo_Receber_Novo_Detalhe& ed) {
        EXPECT_EQ(ed.Q_Baixa->FieldByName("DATA").DisplayText(), rtl::DateToStr(hoje - 1));
        EXPECT_EQ(ed.Q_Baixa->FieldByName("DATA_LIQUIDACAO").DisplayText(), rtl::DateToStr(hoje - 1));
    });
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    ListaLiquidados(d, 2);
    // One row for each of the three receipts. Two days to each side are enough, as the oldest is
    // dated yesterday.
    ASSERT_EQ(t.Q_Baixa->RecordCount(), 3);
    for (t.Q_Baixa->First(); !t.Q_Baixa->Eof(); t.Q_Baixa->Next()) {
        const std::string data = t.Q_Baixa->FieldByName("DATA").DisplayText();
        // Compares the text shown, not the value, because a day number would hold the right value
        // and still display wrongly.
        EXPECT_TRUE(data == rtl::DateToStr(hoje) || data == rtl::DateToStr(hoje - 1)) << data;
    }
}

// The summary's amounts show with two decimals, whole amounts too: the
// received amounts take their display format after their query opened.
TEST_F(TelaRecebimentoTest, SummaryAmountsTakeTheirDisplayFormat) {
    RecebeTresTitulos();
    EditorDoTitulo(script_, 902, [&](TF_Titulo_Receber_Novo_Detalhe& ed) {
        EXPECT_EQ(ed.txtOriginalNacional->Caption(), "500,00");
        EXPECT_EQ(ed.txtLiquidadoNacional->Caption(), "500,00");
    });
}

// The promissory note of a new title prints to PDF from the conversion window
// and, once the conversion is recorded, from its settled receipt on page 2.
TEST_F(TelaRecebimentoTest, PromissoryNotePrintsFromTheConversionAndTheSettledReceipt) {
    print::testing::TempDir pasta;
    NovoTitulo(901, 4, 1000);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 3);
    // Queues one printing: the preview prints and closes, and the print request that comes from it
    // is accepted and sent to the given PDF. It must be queued at the point where the preview will
    // open.
    const auto imprime = [&](const std::string& pdf) {
        script_.Modal("F_Preview", [](TFormDriver& p) {
            p.Click("B_Imprime");
            p.Close();
        });
        script_.Print(true, pdf);
    };
    const std::string janela = pasta.File("conversao.pdf"), liquidados = pasta.File("liquidados.pdf");
    // The window's three clicks need, in this order, the new title's dialog, then the preview with
    // its print, then nothing more. The steps queued below follow that order.
    script_.Modal("F_Recebimento_Titulo_Conversao", [&](TFormDriver& w) {
        w.Click("b_adiciona");
        w.Click("B_Imprime");
        w.Click("B_OK");
    });
    script_.Modal("F_Recebimento_Titulo_Conversao_Detalhe", [](TFormDriver& e) {
        e.SetText("DBDateEdit2", "10/01/2099");
        e.Click("B_Grava");
    });
    imprime(janela);
    d.Click("b_baixar");
    script_.Verify();
    ASSERT_TRUE(Liquidado(901));
    ListaLiquidados(d, 1);
    ASSERT_EQ(t.Q_Baixa->RecordCount(), 1);
    // Asserted before the click, since the button must be showing for this receipt of a
    // conversion.
    ASSERT_TRUE(t.B_Imprime->Visible());
    imprime(liquidados);
    d.Click("B_Imprime");
    script_.Verify();
    for (const std::string& pdf : {janela, liquidados}) {
        SCOPED_TRACE(pdf);
        // Needs the pdftotext program on the machine; the dash sends the text to standard output.
        // The amount of 1000 must appear in words as "mil reais", and the date typed as 10/01/2099
        // as the tenth of January 2099 in words.
        const std::string texto = print::testing::RunCommand("pdftotext " + pdf + " -");
        EXPECT_NE(texto.find("mil reais"), std::string::npos) << texto;
        EXPECT_NE(texto.find("dez dia(s) do mês de Janeiro do ano de dois mil e noventa e nove"), std::string::npos) << texto;
    }
}

TEST_F(TelaRecebimentoTest, CancelledConversionDeletesItsNewTitlesAndNothingLeftIsRefused) {
    NovoTitulo(901, 4, 600);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 3);
    // Taken before the window opens, as the table holds other titles. The new title is stored as
    // soon as its dialog saves, giving one more, and cancelling the window must bring the count
    // back to this value.
    const int64_t titulos = Conta("KORVA_FIN.TITULO_RECEBER");
    script_.Modal("F_Recebimento_Titulo_Conversao", [&](TFormDriver& w) {
        w.Click("b_adiciona");
        EXPECT_EQ(Conta("KORVA_FIN.TITULO_RECEBER"), titulos + 1);
        w.Click("B_Cancela");
    });
    script_.Modal("F_Recebimento_Titulo_Conversao_Detalhe", [](TFormDriver& e) {
        e.SetText("DBDateEdit2", "10/01/2099");
        e.Click("B_Grava");
    });
    d.Click("b_baixar");
    EXPECT_EQ(Conta("KORVA_FIN.TITULO_RECEBER"), titulos);
    EXPECT_FALSE(Liquidado(901));
    // the source title taken out and no new title: nothing to convert
    Junta(d, {901}, 3);
    // Taking out the source title asks for confirmation. B_OK is then refused with a message and
    // leaves the window open, so B_Cancela is still needed to close it.
    script_.Modal("F_Recebimento_Titulo_Conversao", [&](TFormDriver& w) {
        w.Click("b_exclui_origem");
        w.Click("B_OK");
        w.Click("B_Cancela");
    });
    script_.Message("Deseja excluir registro?", ui::mrYes);
    script_.Message("Dados inválidos ! Processo Cancelado.");
    d.Click("b_baixar");
    script_.Verify();
}

TEST_F(TelaRecebimentoTest, AccountChangeOfARecordedDirectReceipt) {
    NovoTitulo(901, 4, 100);
    RecebeDireto(100, 5);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    ListaLiquidados(d, 1);
    ASSERT_EQ(t.Q_Baixa->RecordCount(), 1);
    script_.Modal("F_Recebimento_Titulo_Banco_Detalhe", [](TFormDriver& e) {
        auto& ed = static_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(e.Form());
        // On a recorded receipt the amounts are locked and the accounts can be changed. The test
        // changes the addition's account and later checks that the net amount is still 105.
        EXPECT_TRUE(ed.DBEdit7->ReadOnly());
        e.SetText("DBEdit11", "4110102");
        e.Focus("DBEdit12");
        EXPECT_EQ(ed.Label22->Caption(), "DESPESAS PORTUARIAS");
        e.Click("B_Grava");
    });
    d.Click("b_modifica");
    script_.Verify();
    // Account 4110102 is stored under its internal key, 6402.
    EXPECT_EQ(Valor("SELECT CONTA_ACRESCIMO1 FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsInt64(),
              6402);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsFloat(),
                     105);
    // the screen's receipt lines are the work table again
    EXPECT_EQ(t.Q_Recebimento_Titulo->SQL().Text(), t.sql_anterior);
}

TEST_F(TelaRecebimentoTest, BankCreditDocumentNumberingAndAFixedAccount) {
    NovoTitulo(901, 4, 100);
    // Turns on numbering of bank documents, so the dialog proposes a number instead of taking the
    // document from the titles.
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET GERA_DOC_SEQUENCIAL_BANCARIO = 1");
    // Type 1 is tied to one account, found by its number, and to history 11, with neither open to
    // change. The dialog must therefore show the account filled in, read-only, with both look-up
    // buttons disabled.
    banco_.Host().Execute("UPDATE KORVA_FIN.TIPO_BAIXA SET SEQUENCIAL_CONTA_CORRENTE = (SELECT SEQUENCIAL_CONTA_CORRENTE "
                          "FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = '56789'), PERMITE_ALTERAR_CONTA = 0, "
                          "CODIGO_HISTORICO_BANCARIO = 11, PERMITE_ALTERAR_HISTORICO = 0 WHERE CODIGO_TIPO_BAIXA = 1");
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 1);
    // Kept outside the dialog body because the dialog is gone when the stored movement is compared
    // with it.
    std::string documento;
    script_.Modal("F_Recebimento_Titulo_Banco", [&](TFormDriver& b) {
        auto& f = static_cast<TF_Recebimento_Titulo_Banco&>(b.Form());
        // the document is the movement key drawn at show
        documento = f.Edit7->Text();
        EXPECT_EQ(documento, rtl::FormatFloat("0", f.seq_movimento_bancario));
        EXPECT_EQ(f.Edit3->Text(), "56789");
        EXPECT_TRUE(f.Edit3->ReadOnly());
        EXPECT_FALSE(f.b_conta->Enabled());
        EXPECT_FALSE(f.b_historico->Enabled());
        b.Click("B_OK");
    });
    d.Click("b_baixar");
    script_.Verify();
    // The document doubles as the key: the text is turned back into a number to find the movement,
    // whose DOCUMENTO must be that same text.
    EXPECT_EQ(Valor("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m",
                    {Variant(rtl::StrToFloat(documento))})
                  .AsString(),
              documento);
    EXPECT_TRUE(Liquidado(901));
}

TEST_F(TelaRecebimentoTest, ApprovalScreenOpensTheTitleReadOnlyAndRestartsItsTimer) {
    NovoTitulo(901, 4, 100);
    // Stands in for the calling screen with just what the call reads: a company row, a title row
    // and a timer. Both rows are posted before the call.
    hostscreens::TF_AprovacaoTituloPagar aprovacao;
    aprovacao.Q_Empresa.Append();
    aprovacao.Q_Empresa.FieldByName("CODIGO_EMPRESA").SetAsInteger(1);
    aprovacao.Q_Empresa.Post();
    aprovacao.Q_Titulo.Append();
    aprovacao.Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(901);
    aprovacao.Q_Titulo.Post();
    // Switched off beforehand so that finding it enabled at the end proves the call started it.
    aprovacao.Timer1.Enabled = false;
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [](TFormDriver& e) {
        auto& ed = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(e.Form());
        EXPECT_EQ(ed.MainTable->FieldByName("NUMERO_TITULO").AsString(), "T901");
        // Read-only here means that saving is disabled, its menu entry and the instalment button
        // are hidden, and leaving is the way out.
        EXPECT_FALSE(ed.B_Grava->Enabled());
        EXPECT_FALSE(ed.Grava1->Visible());
        EXPECT_FALSE(ed.b_parcela->Visible());
        EXPECT_TRUE(ed.B_Sair->Enabled());
        e.Click("B_Sair");
    });
    AbreTituloReceberAprovacao(aprovacao);
    script_.Verify();
    EXPECT_TRUE(aprovacao.Timer1.Enabled);
}

TEST_F(TelaRecebimentoTest, TypedChequeLineFillsTheChequeOnlyWhenItsDigitsHold) {
    NovoTitulo(901, 4, 100);
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_LEITOR_CHEQUE = 1");
    // The reader setting is stored per company and station. The row must carry the current
    // company, 0 if there is none, and the station's name in capitals, or it would not be this
    // machine's setting.
    banco_.Host().Execute("INSERT INTO KORVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR) VALUES (:e, :s, 'L')",
                          {Variant(EmpresaAtual().IsNull() ? 0 : static_cast<int>(EmpresaAtual().AsFloat())),
                           Variant(rtl::UpperCase(NomeEstacao()))});
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 2);
    script_.Modal("F_Recebimento_Titulo_Cheque", [&](TFormDriver& w) {
        w.SetText("Edit3", "56789");
        w.Focus("DBGrid2");
        w.Click("SpeedButton1");
        w.Click("B_Cancela");
    });
    script_.Modal("F_Recebimento_Titulo_Cheque_Detalhe", [&](TFormDriver& e) {
        auto& ed = static_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(e.Form());
        EXPECT_TRUE(ed.DBEdit1->ReadOnly());  // the bank data come from the line
        EXPECT_FALSE(ed.DBEdit4->ReadOnly());
        db::TDataSet& c = *t.Q_Cheque_Pre;
        // The two lines differ in one digit, 23731852 against 23731842. The changed one gives the
        // message and leaves the bank null, so a bad line fills nothing in. The good one yields
        // bank 237, branch 3184, cheque 003489 and account 436240.
        e.SetText("DBEdit4", "<23731852<0010034895>777504362409>");  // one digit changed
        e.Focus("DBEdit5");
        EXPECT_TRUE(c.FieldByName("CODIGO_BANCO").IsNull());
        e.SetText("DBEdit4", "<23731842<0010034895>777504362409>");
        e.Focus("DBEdit5");
        EXPECT_EQ(c.FieldByName("CODIGO_BANCO").AsString(), "237");
        EXPECT_EQ(c.FieldByName("CODIGO_AGENCIA").AsString(), "3184");
        EXPECT_EQ(c.FieldByName("NUMERO_CHEQUE").AsString(), "003489");
        EXPECT_EQ(c.FieldByName("NUMERO_CONTA").AsString(), "436240");
        e.Click("B_Grava");
    });
    script_.Message("Erro na leitura do cheque!");
    d.Click("b_baixar");
    script_.Verify();
    // The cheque was saved in its dialog, but the window was then cancelled, which removes it
    // again.
    EXPECT_EQ(Conta("KORVA_FIN.CHEQUE_PRE WHERE NUMERO_CONTA = '436240'"), 0);  // cancelled
}

TEST_F(TelaRecebimentoTest, GoodsReturnModePostsTheEditedLineAndAFullReturnIsZero) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901}, 5);
    // Set after the titles are gathered and before b_baixar, which is where the mode takes effect.
    t.devolucao = true;
    script_.Modal("F_Recebimento_Titulo_Banco_Detalhe", [](TFormDriver& e) {
        e.SetText("DBEdit1", "60");
        e.Focus("DBMemo1");
        e.Click("B_Grava");
    });
    d.Click("b_baixar");
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_BRUTO FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901").AsFloat(),
                     60);
    // a full return received on the one-title path: a line of zeros without accounts
    t.devolucao = false;
    t.clausula_in_titulo.clear();
    Junta(d, {902}, 5);
    t.devolucao = true;
    t.devolucao_integral = true;
    script_.Modal("F_Recebimento_Titulo_Banco_Detalhe", [&](TFormDriver& e) {
        // A full return proposes zero amounts. With nothing added or deducted no account is
        // required, so the save goes through without a message.
        EXPECT_DOUBLE_EQ(t.Q_Recebimento_Titulo->FieldByName("VALOR_BRUTO").AsFloat(), 0);
        EXPECT_TRUE(t.Q_Recebimento_Titulo->FieldByName("CONTA_ACRESCIMO1").IsNull());
        e.Click("B_Grava");
    });
    d.Click("b_baixar");
    script_.Verify();
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 902").AsFloat(),
                     0);
}

// "&Baixar" checks the collection species of every title it receives: the
// marked rows and the current row the screen marks itself (or the one title
// of a direct receipt). A refusal names the title and proposes nothing.
TEST_F(TelaRecebimentoTest, SpeciesCheckCoversTheMarkedAndTheCurrentRow) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    // Title 902 gets species 3, and the rows (1, 3) and (5, 3) make the types 1 and 5 refused for
    // that species. Title 901 keeps species 1 and must not be named.
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 3 WHERE SEQUENCIAL_TITULO_RECEBER = 902");
    banco_.Host().Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA VALUES (1, 3)");
    banco_.Host().Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA VALUES (5, 3)");
    struct Caso {
        const char* nome;
        int tipo;
        int marcada;  // row marked by the user (0: none)
        int atual;    // title of the current row
    } casos[] = {
        {"bank credit: the current row, not marked", 1, 1, 902},
        {"bank credit: a marked row, not current", 1, 2, 901},
        {"direct receipt: the current row", 5, 0, 902},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_Recebimento_Titulo& t = AbreTela();
        TFormDriver d(t);
        for (const char* chave : {"901", "902"}) {
            d.SetText("Edit1", chave);
            d.Focus("Edit3");
        }
        d.SetText("Edit3", std::to_string(c.tipo));
        d.Focus("DBGrid3");
        if (c.marcada) d.MarkRow("DBGrid3", c.marcada);
        // The current row is set after the marking, so that marking a row cannot move it away from
        // the one the case needs.
        ASSERT_TRUE(t.Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(c.atual)));
        script_.Message("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): T902!");
        d.Click("b_baixar");
        script_.Verify();
        // The refusal comes before any receipt line is written to the work table.
        EXPECT_EQ(Conta("WORK_RECEBIMENTO"), 0);
        EXPECT_FALSE(Liquidado(901));
        EXPECT_FALSE(Liquidado(902));
        // The screen is dropped so that the next case starts without the titles gathered in this
        // one.
        tela_.reset();
    }
}

TEST_F(TelaRecebimentoTest, BankCreditOfTheLinesLeftAfterARemovedOne) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    Junta(d, {901, 902}, 1);
    script_.Modal("F_Recebimento_Titulo_Banco", [&](TFormDriver& b) {
        auto& f = static_cast<TF_Recebimento_Titulo_Banco&>(b.Form());
        // b_exclui removes the line under the cursor, so the cursor is placed on 901 first. The
        // total falls from 300 to 200.
        ASSERT_TRUE(t.Q_Recebimento_Titulo->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(901)));
        b.Click("b_exclui");
        EXPECT_EQ(f.Label9->Caption(), "200,00");
        // Account and history are typed here because the type has been given no defaults in this
        // test.
        b.SetText("Edit3", "56789");
        b.SetText("Edit5", "11");
        b.Focus("Edit7");
        b.Click("B_OK");
    });
    script_.Message("Deseja excluir registro?", ui::mrYes);
    d.Click("b_baixar");
    script_.Verify();
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = "
                           "(SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM KORVA_FIN.RECEBIMENTO_TITULO "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = 902)")
                         .AsFloat(),
                     200);
    // A line taken out in the dialog leaves its title as it was, open, while the remaining one is
    // settled for its own 200.
    EXPECT_FALSE(Liquidado(901));
    EXPECT_TRUE(Liquidado(902));
}

// The keys of the screen and its dialogs: Insert gathers the typed title, F9
// runs the search only where the search button shows, a grid title orders
// the list, and a popup key acts only through an enabled button.
TEST_F(TelaRecebimentoTest, KeysGatherSearchAndOrder) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 50);
    TF_Recebimento_Titulo& t = AbreTela();
    TFormDriver d(t);
    for (const char* chave : {"901", "902"}) {
        d.SetText("Edit1", chave);
        d.Key("Insert");
        // After Insert the focus is still in the field and the field is empty, so the next key can
        // be typed at once.
        EXPECT_EQ(t.ActiveControl(), t.Edit1);
        EXPECT_TRUE(t.Edit1->Text().empty());
    }
    ASSERT_TRUE(t.Q_Titulo_Aberto->Active());
    EXPECT_EQ(t.Q_Titulo_Aberto->RecordCount(), 2);
    // Title 902 is worth 50 and 901 is worth 100, so ordering by value puts 902 first although it
    // was gathered second.
    d.ClickTitle("DBGrid3", "VALOR");
    t.Q_Titulo_Aberto->First();
    EXPECT_DOUBLE_EQ(t.Q_Titulo_Aberto->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), 902);
    // under "Chave" the search button is hidden: F9 runs nothing
    d.Focus("Edit1");
    d.Key("F9");
    EXPECT_EQ(t.Q_Titulo_Aberto->RecordCount(), 2);
    d.Select("ComboBox1", "Período");
    d.SetText("DateEdit1", "01/01/2099");
    d.SetText("DateEdit2", "28/02/2099");
    d.Key("F9");
    ASSERT_TRUE(t.Q_Titulo_Aberto->Active());
    EXPECT_EQ(t.Q_Titulo_Aberto->RecordCount(), 2);

    // the bank dialog: Ctrl+Del removes the line under the cursor while "Exclui" is enabled
    t.ComboBox1->SetItemIndex(0);
    // Setting the index in code is followed by a call to the change handler, so that the criterion
    // is switched as it would be by the user.
    t.ComboBox1Change();
    Junta(d, {901, 902}, 1);
    script_.Modal("F_Recebimento_Titulo_Banco", [&](TFormDriver& b) {
        auto& f = static_cast<TF_Recebimento_Titulo_Banco&>(b.Form());
        ASSERT_TRUE(t.Q_Recebimento_Titulo->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(902)));
        b.Focus("DBGrid1");
        // With the button disabled the key does nothing and the total stays 150. Once enabled, the
        // same key removes title 902 and leaves 100. One confirmation is queued, so the first key
        // press must not ask for any.
        f.b_exclui->SetEnabled(false);
        b.Key("Ctrl+Del");
        EXPECT_EQ(f.Label9->Caption(), "150,00");
        f.b_exclui->SetEnabled(true);
        b.Key("Ctrl+Del");
        EXPECT_EQ(f.Label9->Caption(), "100,00");
        b.Click("B_Cancela");
    });
    script_.Message("Deseja excluir registro?", ui::mrYes);
    d.Click("b_baixar");
    script_.Verify();
    EXPECT_FALSE(Liquidado(901));
    EXPECT_FALSE(Liquidado(902));
}

}  // namespace
