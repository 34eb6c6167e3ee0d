// Cheques and new titles of a settlement: the amounts the dialogs propose,
// the change handed back, the cheque's refusals (duplicates of the company
// and of this settlement included), the CMC-7 reader over a
// pseudo-terminal and typed into the code field, and the new titles'
// defaults, species and commitment checks.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "common/routines/U_Arquivos.h"
#include "platform/devices/testing/Pty.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Cheque.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Conversao.h"
#include "settlement/tests/EditorLiquidacaoFixture.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;
using Cheque = TF_Liquidacao_Titulo_Detalhe_Cheque;

// Three groups of 8, 10 and 12 digits. Without the signs they are the 30 digits the tests expect
// in CODIGO_BARRA. The bank is 237 and the agency 3184 at the start, the cheque number 003489 sits
// in the second group before its last digit, and the account 436240 in the third before its last
// digit.
const char* kLinha = "<23731842<0010034895>777504362409>";

// The dialog tests share these helpers: one scripts and opens the dialog, one fills it, and one
// counts what was stored, so that a check does not rest on what the screen shows.
class LiquidacaoChequeTest : public EditorLiquidacaoFixture {
protected:
    // One cheque added through the dialog: f fills it and saves or leaves.
    void NovoCheque(Editor& e, std::function<void(TFormDriver&, Cheque&)> f) {
        // The handler must be in place before the click, since the dialog is modal. A successful
        // save closes it. A refused one leaves it visible, and the Close here then raises the
        // question about changed data, which the test has to script inside f.
        script_.Modal("F_Liquidacao_Titulo_Detalhe_Cheque", [f](TFormDriver& c) {
            f(c, dynamic_cast<Cheque&>(c.Form()));
            if (c.Form().Visible()) c.Close();
        });
        e.b_novo_chequeClick();
    }
    // Fills only what identifies the cheque and its amount. The dates, species and issuer keep
    // what the dialog proposed, so a test can check or change them separately. Amounts are typed
    // with a decimal comma.
    static void Preenche(TFormDriver& c, const char* banco, const char* agencia, const char* conta,
                         const char* numero, const char* valor) {
        c.SetText("DBEdit1", banco);
        c.SetText("DBEdit7", agencia);
        c.SetText("DBEdit2", conta);
        c.SetText("DBEdit3", numero);
        c.SetText("DBEdit9", valor);
    }
    // Counts the receipts stored under the settlement through their payment lines, without looking
    // at the kind of line. That is why the test of the new titles can use it too.
    int64_t Cheques(Editor& e) {
        return Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA L ON "
                     "L.ID_TRANSACAO_TIPO_BAIXA = R.ID_TRANSACAO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id",
                     {Variant(e.v_id_transacao_liquidacao)})
            .AsInt64();
    }
};

// Follows the amount still missing: 1000 at first, 400 after a cheque of 600, and 0 once the
// second cheque covers the line.
TEST_F(LiquidacaoChequeTest, ProposedAmountsChangeAndEmptyCheque) {
    NovoTitulo(71201, 40001, 1000);
    Liquida({71201}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 2, "1000,00");
        // A failed ASSERT inside a lambda leaves only that lambda, and Liquida goes on with its
        // own closing steps.
        ASSERT_TRUE(e.Panel_Recebimento_Cheque->Visible());
        ASSERT_TRUE(e.b_novo_cheque->Enabled());
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            db::TDataSet& l = *f.MainTable;
            EXPECT_DOUBLE_EQ(l.FieldByName("VALOR").AsFloat(), 1000);
            EXPECT_EQ(l.FieldByName("CODIGO_ESPECIE").AsString(), "CHQ");
            EXPECT_EQ(l.FieldByName("DATA_EMISSAO").AsDateTime(),
                      e.Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime());
            EXPECT_TRUE(f.RaruzoDBDateTimeEdit1->ReadOnly());
            Preenche(c, "237", "3184", "436240", "003489", "600,00");
            // The bank's name was never typed: it is looked up from the code, and compared with
            // the stored name so that the test does not depend on its wording.
            EXPECT_EQ(l.FieldByName("NOME_BANCO").AsString(),
                      Valor("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 237").AsString());
            c.Click("B_Grava");
        });
        EXPECT_EQ(Cheques(e), 1);
        EXPECT_DOUBLE_EQ(e.Q_Total_Recebimento->FieldByName("TOTAL").AsFloat(), 600);
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            // The proposal is what the cheques do not cover yet: 1000 - 600 = 400.
            EXPECT_DOUBLE_EQ(f.MainTable->FieldByName("VALOR").AsFloat(), 400);
            Preenche(c, "237", "3184", "436240", "003490", "400,00");
            c.Click("B_Grava");
        });
        EXPECT_EQ(e.DBText9->Caption(), "1.000,00");
        // covered: 0 proposed, refused until changed
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            EXPECT_DOUBLE_EQ(f.MainTable->FieldByName("VALOR").AsFloat(), 0);
            Preenche(c, "237", "3184", "436240", "003491", "0");
            // Two messages are needed. The click is refused by the first, the dialog stays open,
            // and the second is raised when NovoCheque closes it after this body has returned.
            // Answering no drops the row, so the count stays at 2.
            script_.Message("O valor do cheque tem que ser maior que zero!");
            c.Click("B_Grava");
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        });
        EXPECT_EQ(Cheques(e), 2);
        // a cheque changed and one removed: the total follows the stored rows
        e.Q_Transacao_Recebimento_Cheque->Locate("NUMERO_CHEQUE", Variant("003490"));
        // Scripted without NovoCheque, because here the double click in the grid opens the dialog
        // on the located cheque instead of a new one.
        script_.Modal("F_Liquidacao_Titulo_Detalhe_Cheque", [](TFormDriver& c) {
            c.SetText("DBEdit9", "300,00");
            c.Click("B_Grava");
        });
        d.DblClick("DBGrid3");
        // The changed cheque counts with its new amount: 600 + 300 = 900.
        EXPECT_DOUBLE_EQ(e.Q_Total_Recebimento->FieldByName("TOTAL").AsFloat(), 900);
        // Located again so that the deletion does not depend on which row the save left current.
        e.Q_Transacao_Recebimento_Cheque->Locate("NUMERO_CHEQUE", Variant("003490"));
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("b_exclui_cheque");
        EXPECT_EQ(Cheques(e), 1);
        EXPECT_DOUBLE_EQ(e.Q_Total_Recebimento->FieldByName("TOTAL").AsFloat(), 600);
        // With the 300 gone the rest is again 1000 - 600 = 400. The deleted cheque's number can be
        // used once more, so a removed row no longer counts as a duplicate.
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            EXPECT_DOUBLE_EQ(f.MainTable->FieldByName("VALOR").AsFloat(), 400);
            Preenche(c, "237", "3184", "436240", "003490", "400,00");
            c.Click("B_Grava");
        });
        // the change handed back lowers the total
        d.SetText("DBEdit7", "50,00");
        // Moving the focus away commits the typed change. The total is read after that: 600 + 400
        // - 50 = 950.
        d.Focus("DBGrid1");
        EXPECT_DOUBLE_EQ(e.Q_Total_Recebimento->FieldByName("TOTAL").AsFloat(), 950);
        // the line set to 0 takes its cheques with it
        Digita(d, e, 2, "0");
        // The line was set to 0, so no receipt may stay behind without an amount to cover, and new
        // cheques are refused through the disabled button.
        EXPECT_EQ(Cheques(e), 0);
        EXPECT_FALSE(e.b_novo_cheque->Enabled());
    });
    script_.Verify();
}

// A cheque taken in a settlement is stored with the day it is collected on:
// the due date typed, else the date written on the cheque, which the dialog
// proposes as the settlement's day.
TEST_F(LiquidacaoChequeTest, TheStoredChequeAlwaysHasADueDate) {
    // The cases separate the ways a due date can arise: typed over the copied one, copied on
    // leaving the field, filled in at saving when the field was never left, and taken from the
    // settlement's day when nothing was typed.
    struct Caso {
        const char* numero;
        const char* original;    // typed into DBDateEdit1 ("" keeps the proposal)
        const char* vencimento;  // typed into DBDateEdit2
        bool sai;                // the original date left by the keyboard (copied into the due date)
        const char* vencimentoGravado;
        const char* originalGravado;  // "" for the settlement's day
    } casos[] = {
        {"004101", "10/01/2099", "15/01/2099", true, "15/01/2099", "10/01/2099"},
        {"004102", "10/01/2099", "", true, "10/01/2099", "10/01/2099"},
        {"004103", "10/01/2099", "", false, "10/01/2099", "10/01/2099"},
        {"004104", "", "", false, "", ""},
    };
    // Each case confirms its settlement, so it needs a title of its own: 71301 for the first and
    // one higher for each that follows.
    int titulo = 71301;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        NovoTitulo(titulo, 40001, 500);
        std::string diaDaBaixa;
        Liquida({titulo}, [&](TFormDriver& d, Editor& e) {
            // Kept outside the lambda because the expected dates are built after the editor has
            // gone. Reading it from the settlement avoids a mismatch with the day the test happens
            // to run on.
            diaDaBaixa = rtl::FormatDateTime("dd/mm/yyyy", e.Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime());
            // This is the editor's field and takes the account. The cheque dialog has a control of
            // the same name, which Preenche uses for the bank.
            d.SetText("DBEdit1", "56789");
            d.Focus("DBGrid1");
            Digita(d, e, 2, "500,00");
            NovoCheque(e, [&](TFormDriver& ch, Cheque&) {
                Preenche(ch, "237", "3184", "436240", c.numero, "500,00");
                if (*c.original) ch.SetText("DBDateEdit1", c.original);
                // Leaving the original date triggers the copy, so this comes before the due date
                // is typed. The first case then replaces the copied 10/01/2099 with 15/01/2099,
                // which must survive the save.
                if (c.sai) ch.Focus("DBEdit5");
                if (*c.vencimento) ch.SetText("DBDateEdit2", c.vencimento);
                ch.Click("B_Grava");
            });
            d.Focus("DBGrid1");
            // The cheques table is read afterwards, so the whole settlement has to be confirmed
            // and not just the dialog. The id of 0 shows that the editor no longer holds an open
            // settlement.
            d.Click("B_OK");
            EXPECT_EQ(e.v_id_transacao_liquidacao, 0);
        });
        script_.Verify();
        // Both dates are joined into one text for a single comparison. A missing due date cannot
        // pass, because the expected text has a date on each side of the blank.
        EXPECT_EQ(Valor("SELECT TO_CHAR(VENCIMENTO, 'DD/MM/YYYY') || ' ' || TO_CHAR(VENCIMENTO_ORIGINAL, 'DD/MM/YYYY') "
                        "FROM KORVA_FIN.CHEQUE_PRE WHERE NUMERO_CHEQUE = :n",
                        {Variant(c.numero)})
                      .AsString(),
                  std::string(*c.vencimentoGravado ? c.vencimentoGravado : diaDaBaixa.c_str()) + " " +
                      (*c.originalGravado ? c.originalGravado : diaDaBaixa));
        ++titulo;
    }
}

TEST_F(LiquidacaoChequeTest, RefusalsDuplicatesAndUnknownAgency) {
    NovoTitulo(71211, 40001, 1000);
    // Two cheques that differ in company and number. Only the one of company 1, in which the
    // settlement is made, may block a new cheque.
    Executa("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "NUMERO_CONTA, NUMERO_CHEQUE, VALOR) VALUES (71211, 1, 237, '3184', '436240', '100001', 10)");
    Executa("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "NUMERO_CONTA, NUMERO_CHEQUE, VALOR) VALUES (71212, 2, 237, '3184', '436240', '100002', 10)");
    const char* duplicado = "Atenção! Ja existe um Cheque cadastrado para este mesmo Banco, Agência, Conta e Número "
                            "Cheque!";
    Liquida({71211}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 2, "1000,00");
        // The order matters. The second case saves 100002, which is what makes the same number a
        // duplicate in the third, although the registered one belongs to another company.
        struct Caso {
            const char* nome;
            const char* numero;
            const char* mensagem;  // nullptr: saved
        } casos[] = {{"registered in the company", "100001", duplicado},
                     {"registered in another company", "100002", nullptr},
                     {"a second time in this settlement", "100002", duplicado},
                     {"a new number", "100003", nullptr}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            NovoCheque(e, [&](TFormDriver& f, Cheque&) {
                Preenche(f, "237", "3184", "436240", c.numero, "10,00");
                if (c.mensagem) {
                    // The refusal comes at the click and the question when NovoCheque closes the
                    // unsaved dialog, so they are scripted in that order.
                    script_.Message(c.mensagem);
                    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
                }
                f.Click("B_Grava");
            });
        }
        // The two cases without a message were saved. This count also supports the next check,
        // because MAX gives NULL for no rows as well as for a row without an agency key.
        EXPECT_EQ(Cheques(e), 2);
        // an agency the bank does not have: no agency key
        EXPECT_TRUE(Valor("SELECT MAX(SEQUENCIAL_AGENCIA) FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE NUMERO_CHEQUE = "
                          "'100003'")
                        .IsNull());
    });
    // ESCO: the issuer is required
    Executa("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'ESCO' WHERE CODIGO_EMPRESA = 1");
    // The first settlement was left without B_OK, so the same title can be settled again. The
    // branch of activity was changed before this one opens.
    Liquida({71211}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 2, "10,00");
        NovoCheque(e, [&](TFormDriver& f, Cheque&) {
            Preenche(f, "237", "3184", "436240", "100004", "10,00");
            // The first save is refused and the dialog stays open. Once the issuer is typed and
            // its field left, the same dialog saves without a further message, which leaves one
            // cheque.
            script_.Message("O emitente deve ser preenchido !");
            f.Click("B_Grava");
            f.SetText("DBEdit6", "40001");
            f.Focus("DBEdit9");
            f.Click("B_Grava");
        });
        EXPECT_EQ(Cheques(e), 1);
    });
    script_.Verify();
}

// Adds a workstation name and the switch for the cheque reader. The reader's settings are kept per
// workstation, so the name decides which row the dialog finds.
class LeitorLiquidacaoTest : public LiquidacaoChequeTest {
protected:
    void SetUp() override {
        LiquidacaoChequeTest::SetUp();
        ::setenv("ClientName", "LIQUIDACAO01", 1);
        Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_LEITOR_CHEQUE = 1");
    }
    // The environment belongs to the whole process, so the name is removed before the base fixture
    // ends and cannot reach later tests.
    void TearDown() override {
        ::unsetenv("ClientName");
        LiquidacaoChequeTest::TearDown();
    }
    // Updates an existing row for the workstation and inserts none, so it has no effect once that
    // row is deleted. Call it before the dialog opens, which is when the port is connected.
    void Leitor(const std::string& porta, const char* tipo) {
        Executa("UPDATE KORVA_PCP.PARAMETRO_BALANCA SET PORTA_LEITOR = :p, TIPO_LEITOR = :t, BITS_SEGUNDOS_LEITOR = "
                "115200, BITS_PARADA_LEITOR = '2', PARIDADE_LEITOR = 'par' WHERE CODIGO_EMPRESA = 1 AND ESTACAO = "
                "'LIQUIDACAO01'",
                {Variant(porta), Variant(tipo)});
    }
};

// The test plays the reader: the dialog opens the slave side of the pseudo-terminal as its port,
// and the test writes the frames from the other side.
TEST_F(LeitorLiquidacaoTest, FramedLineFromTheSerialReader) {
    testes::Pty pty;
    ASSERT_TRUE(pty.Ok());
    Leitor(pty.Slave(), "S");
    NovoTitulo(71221, 40001, 100);
    Liquida({71221}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 2, "100,00");
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            ASSERT_TRUE(f.Leitor->ComPort.Connected());
            EXPECT_EQ(f.ComLed1Hint(), "Leitor Ativado");
            // The port is expected at 2400 although the settings row holds 115200. The stop bits
            // follow the row's '2', and its 'par' is expected to end as space parity.
            EXPECT_EQ(f.Leitor->ComPort.BaudRate, 2400);
            EXPECT_EQ(f.Leitor->ComPort.StopBits, devices::TStopBits::sbTwoStopBits);
            EXPECT_EQ(f.Leitor->ComPort.Parity, devices::TParityBits::prSpace);
            // While the reader is connected the bank cannot be typed or looked up. The button for
            // the code field stays enabled as the way to enter a line by hand.
            EXPECT_TRUE(f.DBEdit1->ReadOnly());
            EXPECT_FALSE(f.b_banco->Enabled());
            EXPECT_TRUE(f.B_CodigoBarra->Enabled());
            db::TDataSet& l = *f.MainTable;
            // The frame is byte 2, a sign '<', the line, a colon and byte 3. The line brings its
            // own '<', so two stand at the start, and neither they nor the colon may reach the
            // stored code.
            pty.Write(std::string("\x02<") + kLinha + ":\x03");
            // The bytes arrive through the terminal and not at once, so the reader is served up to
            // five times. The loop ends early when the code is filled, and the limit keeps a
            // failure from hanging.
            for (int i = 0; i < 5 && l.FieldByName("CODIGO_BARRA").AsString().empty(); ++i) f.Leitor->Processa(200);
            EXPECT_EQ(l.FieldByName("CODIGO_BANCO").AsString(), "237");
            EXPECT_EQ(l.FieldByName("CODIGO_AGENCIA").AsString(), "3184");
            EXPECT_EQ(l.FieldByName("NUMERO_CHEQUE").AsString(), "003489");
            EXPECT_EQ(l.FieldByName("NUMERO_CONTA").AsString(), "436240");
            EXPECT_EQ(l.FieldByName("CODIGO_BARRA").AsString(), "237318420010034895777504362409");
            EXPECT_FALSE(l.FieldByName("NOME_BANCO").AsString().empty());
            // one digit changed: nothing filled
            l.FieldByName("CODIGO_BARRA").Clear();
            script_.Message("Erro na leitura do cheque!");
            // The second group ends in 4885 instead of 4895, with the same length and signs, so
            // the line is refused for its digits and not for its form.
            pty.Write(std::string("\x02<") + "<23731842<0010034885>777504362409>" + ":\x03");
            // An empty code is the expected result here and cannot end the wait, so the loop
            // watches for the scripted message to be used up.
            for (int i = 0; i < 5 && script_.Remaining() > 0; ++i) f.Leitor->Processa(200);
            EXPECT_TRUE(l.FieldByName("CODIGO_BARRA").IsNull());
            // The first line had already filled the row, so closing asks about changed data even
            // though the second line was refused.
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            c.Close();
        });
    });
    script_.Verify();
}

// Covers the dialog without a working port: the code typed by hand, then a port that fails on
// opening and again after its set-up.
TEST_F(LeitorLiquidacaoTest, TypedLinesAndPortsThatFail) {
    NovoTitulo(71231, 40001, 100);
    // no settings row for the workstation: no port, the code field opened by its button
    Executa("DELETE FROM KORVA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'LIQUIDACAO01'");
    Liquida({71231}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 2, "100,00");
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            EXPECT_FALSE(f.Leitor->ComPort.Connected());
            EXPECT_EQ(f.ComLed1Hint(), "Leitor Desativado");
            EXPECT_TRUE(f.DBEdit4->ReadOnly());
            // Without a reader the code field is still locked at first. The button opens it for
            // one entry, and it locks again once a line has been accepted.
            c.Click("B_CodigoBarra");
            EXPECT_FALSE(f.DBEdit4->ReadOnly());
            // The last group has 11 digits, so the line gives 8 + 10 + 11 = 29 instead of 30. The
            // check runs on leaving the field and sends the focus back to it.
            c.SetText("DBEdit4", "<23731842<0010034895>77750436240>");
            script_.Message("Quantidade de caracteres inválida para o código de barras !");
            c.Focus("DBEdit9");
            EXPECT_EQ(f.ActiveControl(), f.DBEdit4);
            // Typed lines take the same path as read ones: the signs are dropped, and bank and
            // account come out of the digits as in the serial test.
            c.SetText("DBEdit4", kLinha);
            c.Focus("DBEdit9");
            db::TDataSet& l = *f.MainTable;
            EXPECT_EQ(l.FieldByName("CODIGO_BANCO").AsString(), "237");
            EXPECT_EQ(l.FieldByName("NUMERO_CONTA").AsString(), "436240");
            EXPECT_EQ(l.FieldByName("CODIGO_BARRA").AsString(), "237318420010034895777504362409");
            EXPECT_TRUE(f.DBEdit4->ReadOnly());
            c.Click("B_CodigoBarra");
            // An emptied code field may be left without a message, so a user who opened it by
            // mistake is not held there.
            c.SetText("DBEdit4", "");
            c.Focus("DBEdit9");
            EXPECT_NE(f.ActiveControl(), f.DBEdit4);
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            c.Close();
        });
        // a port that cannot open: the message, the dialog usable by hand
        Executa("INSERT INTO KORVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, TIPO_LEITOR) VALUES (1, "
                "'LIQUIDACAO01', '/dev/sem-leitor', 'S')");
        // Scripted outside the body because the message comes while the dialog opens, before the
        // body gets control.
        script_.Message("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no "
                        "cadastro de parâmetros ou no botão \"Leitor\" desta Tela!");
        NovoCheque(e, [&](TFormDriver& c, Cheque& f) {
            EXPECT_FALSE(f.Leitor->ComPort.Connected());
            // the port's own set-up: a port that still cannot open is no error, the settings row stays
            script_.Modal("F_ConfiguraPortaSerial", [](TFormDriver& p) { p.Close(ui::mrOk); });
            // Accepting the set-up leads to no second message, as none is scripted here. The
            // stored port name must stay as it was, even though it cannot be opened.
            c.Click("B_Porta");
            EXPECT_FALSE(f.Leitor->ComPort.Connected());
            EXPECT_EQ(Valor("SELECT PORTA_LEITOR FROM KORVA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'LIQUIDACAO01'")
                          .AsString(),
                      "/dev/sem-leitor");
            c.Click("B_CodigoBarra");
            c.SetText("DBEdit4", kLinha);
            // Only the amount is typed besides the code. Bank, agency, account and number have to
            // come from the line, or the save would not give the one cheque counted below.
            c.SetText("DBEdit9", "100,00");
            c.Click("B_Grava");
        });
        EXPECT_EQ(Cheques(e), 1);
    });
    script_.Verify();
}

// Builds on the cheque fixture for its receipt count and adds the same kind of helper for the
// dialog that creates a new title.
class LiquidacaoConversaoTest : public LiquidacaoChequeTest {
protected:
    using Conversao = TF_Liquidacao_Titulo_Detalhe_Conversao;
    // Works like NovoCheque: the body runs inside the modal dialog, and one left open is closed
    // afterwards, so a refused save needs the question about changed data scripted too.
    void NovaConversao(Editor& e, std::function<void(TFormDriver&, Conversao&)> f) {
        script_.Modal("F_Liquidacao_Titulo_Detalhe_Conversao", [f](TFormDriver& c) {
            f(c, dynamic_cast<Conversao&>(c.Form()));
            if (c.Form().Visible()) c.Close();
        });
        e.b_novo_conversaoClick();
    }
};

TEST_F(LiquidacaoConversaoTest, NewTitlesDefaultsSpeciesAndLostKeys) {
    NovoTitulo(71241, 40001, 900);
    // The settled title gets a commitment so that the new title has one to take over; the dialog
    // is expected to propose the same 3101.
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_EMPENHO = 3101, ID_ESPECIE_COBRANCA = 4 WHERE "
            "SEQUENCIAL_TITULO_RECEBER = 71241");
    Liquida({71241}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 3, "900,00");
        ASSERT_TRUE(e.Panel_Recebimento_Conversao->Visible());
        EXPECT_FALSE(e.B_Imprime->Enabled());
        // Kept outside the dialog's body, because the key is needed later to find the stored row
        // and to compare with the keys of the next titles.
        double primeiro = 0;
        NovaConversao(e, [&](TFormDriver& c, Conversao& f) {
            db::TDataSet& r = *f.MainTable;
            EXPECT_DOUBLE_EQ(r.FieldByName("VALOR").AsFloat(), 900);
            for (const char* col : {"CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_EMPRESA_ORIGEM", "CODIGO_INDICE"})
                EXPECT_EQ(r.FieldByName(col).AsInteger(), 1) << col;
            EXPECT_EQ(r.FieldByName("ORIGEM").AsString(), "D");
            for (const char* col : {"MULTA", "MORA_DIARIA", "DESCONTO", "DESPESAS"})
                EXPECT_DOUBLE_EQ(r.FieldByName(col).AsFloat(), 0) << col;
            EXPECT_EQ(r.FieldByName("NUMERO_TITULO_BANCO").AsString(), ".");
            EXPECT_EQ(r.FieldByName("CODIGO_ESPECIE").AsString(), "CNV");
            EXPECT_EQ(r.FieldByName("CODIGO_EMPENHO").AsInteger(), 3101);
            // The title's number is its own key written without decimals, so a fresh key also
            // gives a fresh number.
            EXPECT_EQ(r.FieldByName("NUMERO_TITULO").AsString(),
                      rtl::FormatFloat("0", r.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
            EXPECT_TRUE(f.DBEdit13->ReadOnly());
            primeiro = r.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
            c.SetText("DBDateVencimentoOriginal", "10/01/2099");
            // Leaving the original due date copies it into the due date, which is locked and
            // cannot be made to differ.
            c.Focus("DBEditValor");
            EXPECT_EQ(r.FieldByName("DATA_VENCIMENTO").AsDateTime(), rtl::EncodeDate(2099, 1, 10));
            EXPECT_FALSE(f.DBDateVencimento->Enabled());
            c.Click("B_Grava");
        });
        // The receipt is found by the new title's key, which shows that the save linked the two
        // with the full 900.
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                               {Variant(primeiro)})
                             .AsFloat(),
                         900);
        EXPECT_EQ(e.DBText12->Caption(), "900,00");

        // a promissory note: its own species; an abandoned row loses its title key
        Digita(d, e, 3, "0");
        // The first line was set to 0 so that this other kind of payment stands alone. It creates
        // new titles as well, but with the species NP instead of CNV.
        Digita(d, e, 3907, "100,00");
        double abandonado = 0, segundo = 0;
        NovaConversao(e, [&](TFormDriver& c, Conversao& f) {
            EXPECT_EQ(f.MainTable->FieldByName("CODIGO_ESPECIE").AsString(), "NP");
            // The key is already assigned when the dialog opens, so it can be read before the row
            // is given up.
            abandonado = f.MainTable->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            c.Close();
        });
        NovaConversao(e, [&](TFormDriver& c, Conversao& f) {
            segundo = f.MainTable->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
            c.Click("B_Grava");
        });
        // Keys only rise: the abandoned one is not handed to the next title. A gap in the numbers
        // is therefore normal, and the query below finds no receipt for it.
        EXPECT_GT(abandonado, primeiro);
        EXPECT_GT(segundo, abandonado);
        EXPECT_TRUE(Valor("SELECT ID_TRANSACAO_RECEBIMENTO FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE "
                          "SEQUENCIAL_TITULO_RECEBER = :t",
                          {Variant(abandonado)})
                        .IsNull());
    });
    script_.Verify();
}

TEST_F(LiquidacaoConversaoTest, CommitmentChecks) {
    NovoTitulo(71251, 40001, 100);
    // of group 'R', active and financial, but no leaf account has its number
    Executa("INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, "
            "CODIGO_GRUPO_EMPENHO) VALUES (71251, 'Receita sem conta', 1, 1, 1)");
    // The chart setting selects both the wording and the checks. The missing commitment is refused
    // under the separate chart, while the unified chart first checks the group and then asks for a
    // leaf account. Only the last case passes, with no message.
    struct Caso {
        const char* nome;
        int unificado;
        Variant empenho;
        const char* mensagem;
    } casos[] = {
        {"no commitment", 0, Variant::Null(),
         "O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"},
        {"an expense commitment, unified chart", 1, Variant(4101),
         "A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"},
        {"unified chart, not a leaf account", 1, Variant(71251),
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro!"},
        {"unified chart, a leaf account", 1, Variant(3101), nullptr},
    };
    Liquida({71251}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 3, "100,00");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Set before the dialog opens, since the label already depends on it.
            Executa("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = :u", {Variant(c.unificado)});
            NovaConversao(e, [&](TFormDriver& f, Conversao& dlg) {
                EXPECT_EQ(dlg.LabelEmpenho->Caption(), c.unificado == 1 ? "Conta Contábil" : "Empenho");
                // Written straight to the dataset, so that the check made on saving is tested and
                // not one tied to the input control. It also allows the null of the first case.
                dlg.MainTable->FieldByName("CODIGO_EMPENHO").SetValue(c.empenho);
                if (c.mensagem) {
                    script_.Message(c.mensagem);
                    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
                }
                f.Click("B_Grava");
            });
        }
        // Of the four cases only the last is saved. The helper counts receipts of the settlement,
        // so the new title appears here as one.
        EXPECT_EQ(Cheques(e), 1);
    });
    script_.Verify();
}

}  // namespace
