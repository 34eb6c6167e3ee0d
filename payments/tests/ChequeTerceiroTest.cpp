// Paying with cheques received from clients (settlement type 4503): the
// search dialog's modes, the chosen cheques, OK's checks and the settlement
// that takes everything back when it fails; the CMC-7 reader of both
// dialogs over a pseudo-terminal and typed by hand.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/devices/ComPort.h"
#include "platform/devices/testing/Pty.h"
#include "platform/ui/Forms.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;
using Busca = TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro;
using Dialogo = TF_Pagamento_Titulo_Novo_Baixa;

// The demo cheque 84001 as its reader frames it, a cheque the reader test
// registers (237 3184 003489 436240), and a line whose check digits hold for
// a cheque nobody registered (Bradesco 3456, cheque 000101).
const char* const kLinha84001 = "<23731846<0010084015>700005512306>";
// In the CMC-7 layout each check digit stands outside the part it covers. The 7 that opens the
// third block covers 2373184, the 2 that ends the first covers 0010034895, and the final 9 covers
// the account part 7750436240. Changing a single digit therefore breaks a check in another place.
const char* const kLinhaLida = "<23731842<0010034895>777504362409>";
const char* const kLinhaAvulsa = "<23734566<0010001015>900000987651>";

// Titles 46001 and 46002 come to 600 and 400, the values of cheques 84001 and 84002, so the pair
// pays both titles exactly. The tests work inside nested modal dialogs: Paga scripts the payment
// dialog, and Adiciona scripts the search dialog opened from it.
class ChequeTerceiro : public testes::TelaPagamentoTeste {
public:
    // Charges on one title and discounts on the other are zeroed so that the net to pay is the
    // plain sum, 600 + 400 = 1000. Any of them left over would make OK's comparison with the
    // cheques fail.
    ChequeTerceiro() {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 600, MULTA = 0, MORA_DIARIA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 400, DESCONTO = 0, DESCONTO_DIARIO = 0, ABATIMENTO = 0 "
            "WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
        // Left null because these tests drive the payment dialog's own form, which Paga scripts by
        // name.
        AbreDialogoPagamento = nullptr;
    }
    // The handler must be registered before Baixar, which opens the dialog and runs `drive` while
    // it is open. Assertions about the settled result therefore belong after Paga returns. The
    // cast relies on the scripted name belonging to a form of type Dialogo.
    void Paga(int tipo, std::function<void(TFormDriver&, Dialogo&)> drive) {
        PorChave({46001, 46002});
        Tipo(tipo);
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa",
                      [drive](TFormDriver& d) { drive(d, static_cast<Dialogo&>(d.Form())); });
        Baixar();
    }
    // "Adicionar" of the payment dialog; `drive` works the search dialog.
    void Adiciona(TFormDriver& d, std::function<void(TFormDriver&, Busca&)> drive) {
        // One script serves one opening of the search dialog, so a test that clicks "Adicionar"
        // twice calls this twice.
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro",
                      [drive](TFormDriver& b) { drive(b, static_cast<Busca&>(b.Form())); });
        d.Click("btn_AdicionaCheque");
    }
    // The tests rely on leaving the field to start the lookup, which is why the focus moves to the
    // grid after the text is set. A message the lookup will raise has to be scripted before this
    // call.
    static void Chave(TFormDriver& b, int chave) {
        b.SetText("Edit1", std::to_string(chave));
        b.Focus("View_Cheques");
    }
    // Returns the keys in the dataset's order, not the order typed, and an empty list while the
    // query is closed. It also expects each row to be ticked, so it suits the key, number and bar
    // code modes but not client or period, whose rows arrive with FLAG 0. The cursor is left at
    // the end.
    static std::vector<int> Listados(Busca& b) {
        std::vector<int> r;
        db::TQuery& q = *b.Q_ChequesTerceiro;
        if (!q.Active()) return r;
        for (q.First(); !q.Eof(); q.Next()) {
            EXPECT_EQ(q.FieldByName("FLAG").AsInteger(), 1);
            r.push_back(q.FieldByName("CHAVE").AsInteger());
        }
        return r;
    }
    // Counts the numeric entries left under one list key of the shared table; rows with a null
    // NUMERO, such as the suppliers' CNPJs under key 9, are not counted.
    int Chaves(int chave) {
        return Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(chave) +
                     " AND NUMERO IS NOT NULL");
    }
    // A cheque counts as settled once DATA_BAIXA is filled, whatever amount was recorded.
    bool Liquidado(int cheque) {
        return !Valor("SELECT DATA_BAIXA FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = " + std::to_string(cheque))
                    .IsNull();
    }
};

TEST_F(ChequeTerceiro, KeysTypedOneAfterAnotherAreAddedAndPayTheTitles) {
    Paga(4503, [&](TFormDriver& d, Dialogo& f) {
        EXPECT_TRUE(f.Pn_ChequesSelecionados->Visible());
        EXPECT_FALSE(f.B_Porta->Visible());
        Adiciona(d, [&](TFormDriver& b, Busca& s) {
            EXPECT_FALSE(s.B_OK->Enabled());
            Chave(b, 84001);
            // The second key must add to the list instead of replacing it. Both rows come already
            // ticked, so the FLAG column stays hidden and OK can be pressed at once.
            Chave(b, 84002);
            EXPECT_EQ(Listados(s), (std::vector<int>{84001, 84002}));
            EXPECT_FALSE(s.View_ChequesFLAG->Visible);
            b.Click("B_OK");
        });
        EXPECT_EQ(f.Q_ChequesSelecionados->RecordCount(), 2);
        // TOTAL_VALOR is read from the current row yet holds the total of the whole selection: 600
        // + 400.
        EXPECT_DOUBLE_EQ(f.Q_ChequesSelecionados->FieldByName("TOTAL_VALOR").AsFloat(), 1000);
        // a chosen cheque is refused by every lookup; unknown and settled keys too
        Adiciona(d, [&](TFormDriver& b, Busca& s) {
            struct Caso {
                int chave;
                const char* mensagem;
            } casos[] = {{84001, "A Chave 84001 já foi selecionado pra esta liquidação.!"},
                         {8, "A Chave 8 inexistente ou já foi liquidado.!"},
                         {84005, "A Chave 84005 inexistente ou já foi liquidado.!"}};
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.chave);
                // The message is scripted first because the refusal appears during the lookup
                // itself. The field must come back empty, ready for the next key.
                script_.Message(c.mensagem);
                Chave(b, c.chave);
                EXPECT_EQ(s.Edit1->Text(), "");
            }
            b.Click("rbCodigoBarras");
            // The message shows the line without its separators: 23731846, 0010084015 and
            // 700005512306 joined into 30 digits. The cheque was chosen by key, so this also
            // proves that the duplicate check does not depend on the search mode.
            script_.Message("Esse Código de Barras 237318460010084015700005512306 já foi selecionado");
            b.SetText("Edit8", kLinha84001);
            b.Focus("View_Cheques");
            // nothing listed: "&OK" stays off
            EXPECT_FALSE(s.B_OK->Enabled());
            b.Close();
        });
        d.Click("B_OK");  // no question: path B
    });
    script_.Verify();
    EXPECT_TRUE(Liquidado(84001));
    EXPECT_TRUE(Liquidado(84002));
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_BAIXADO FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").AsFloat(),
                     600);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002)"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE ID_PAGAMENTO_FATURA IS NOT NULL"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002) "
                    "AND DATA_BAIXA IS NOT NULL"),
              2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO"), 2);
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE").AsString(), "L");
    // The working lists under keys 2 and 10 and the temporary transactions must be gone after a
    // successful payment, or they could mix with the next one.
    EXPECT_EQ(Chaves(2), 0);
    EXPECT_EQ(Chaves(10), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR"), 0);
}

// The second title becomes 400.01, so the net is 1000.01 against cheques of 1000.00. One cent is
// enough to refuse the payment.
TEST_F(ChequeTerceiro, OkNeedsChequesThatMatchTheNetToTheCent) {
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 400.01 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    Paga(4503, [&](TFormDriver& d, Dialogo& f) {
        script_.Message("ATENÇÃO! Nenhum Cheque foi informado. Por favor verifique.");
        d.Click("B_OK");
        Adiciona(d, [&](TFormDriver& b, Busca&) {
            Chave(b, 84001);
            Chave(b, 84002);
            b.Click("B_OK");
        });
        script_.Message("Operação não permitida! O valor líquido total do(s) título(s) R$1.000,01 não confere com o "
                        "valor total R$ 1.000,00 do(s) cheque(s).");
        d.Click("B_OK");
        // mrNone means the refused OK left the dialog open, so the selection can still be
        // corrected in the lines that follow.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        // "Exclui" keeps the other cheque and the suppliers' CNPJs of key 9
        const int cnpjs = Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO IS NULL");
        // The deletion acts on the current row. Going to the first one removes 84001 and leaves
        // 84002, as the key checked below shows.
        f.Q_ChequesSelecionados->First();
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("btn_ExcluiCheque");
        EXPECT_EQ(f.Q_ChequesSelecionados->RecordCount(), 1);
        EXPECT_EQ(f.Q_ChequesSelecionados->FieldByName("SEQUENCIAL_CHEQUE_PRE").AsInteger(), 84002);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO IS NULL"), cnpjs);
        d.Click("B_Cancela");
    });
    script_.Verify();
    EXPECT_FALSE(Liquidado(84001));
    EXPECT_EQ(Transacoes(), 0);
}

// The cheque is settled elsewhere after it was chosen, so the selection is already stale when OK
// is pressed. The failure must undo the whole payment, including the part that concerns the good
// cheque 84001, and leave the dialog usable for another try.
TEST_F(ChequeTerceiro, AFailedSettlementLeavesNothingOfThePayment) {
    Paga(4503, [&](TFormDriver& d, Dialogo& f) {
        Adiciona(d, [&](TFormDriver& b, Busca&) {
            Chave(b, 84001);
            Chave(b, 84002);
            b.Click("B_OK");
        });
        // another workstation settles one of the cheques meanwhile
        Sql("UPDATE KORVA_FIN.CHEQUE_PRE SET DATA_BAIXA = TO_DATE('18/12/2026', 'DD/MM/YYYY') "
            "WHERE SEQUENCIAL_CHEQUE_PRE = 84002");
        // Both the message and the zero counts are checked with the dialog still open, so the
        // undoing has to be finished when OK returns, not when the form closes.
        script_.Message("O cheque 84002 já foi liquidado!");
        d.Click("B_OK");
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002)"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002)"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO"), 0);
        EXPECT_FALSE(Liquidado(84001));
        EXPECT_EQ(Chaves(2), 0);
        EXPECT_EQ(Chaves(10), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002) "
                        "AND DATA_BAIXA IS NOT NULL"),
                  0);
        // the cheque back: the same OK now pays
        Sql("UPDATE KORVA_FIN.CHEQUE_PRE SET DATA_BAIXA = NULL WHERE SEQUENCIAL_CHEQUE_PRE = 84002");
        // The cheques are not chosen again: the dialog must have kept its selection through the
        // failed attempt.
        d.Click("B_OK");
    });
    script_.Verify();
    EXPECT_TRUE(Liquidado(84001));
    EXPECT_TRUE(Liquidado(84002));
    // Two rows, one for each title; four would mean that the first attempt had left its own
    // behind.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002)"), 2);
}

// One search dialog goes through the modes in turn, so each change of mode also tests that the
// earlier results are dropped. The final Cancel ends the test without a settlement.
TEST_F(ChequeTerceiro, NumberClientPeriodAndBarCodeModes) {
    Paga(4503, [&](TFormDriver& d, Dialogo&) {
        Adiciona(d, [&](TFormDriver& b, Busca& s) {
            b.Click("rbNumeroCheque");
            EXPECT_FALSE(s.Edit1->Enabled());
            EXPECT_TRUE(s.Edt_Banco->Enabled());
            // The lists grow from case to case. Number 000777 of bank 1 gives 84003 with agency
            // and account blank, then adds 84004 when both are filled. The last case adds 84001,
            // which comes first because the list follows the keys.
            struct Caso {
                const char *banco, *agencia, *conta, *cheque;
                std::vector<int> listados;
            } casos[] = {{"1", "", "", "000777", {84003}},
                         {"1", "1234", "998877", "000777", {84003, 84004}},
                         {"237", "3184", "551230", "008401", {84001, 84003, 84004}}};
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.cheque);
                b.SetText("Edt_Banco", c.banco);
                b.SetText("Edt_Agencia", c.agencia);
                b.SetText("Edt_Conta", c.conta);
                b.SetText("Edt_Cheque", c.cheque);
                b.Focus("View_Cheques");
                EXPECT_EQ(Listados(s), c.listados);
                // Only the cheque number is checked for being cleared after a hit; the loop fills
                // all the fields again for each case, so it depends on nothing left in the others.
                EXPECT_EQ(s.Edt_Cheque->Text(), "");
            }
            script_.Message("Cheque 008405 inexistente ou já foi liquidado.!");
            b.SetText("Edt_Banco", "237");
            b.SetText("Edt_Agencia", "3184");
            b.SetText("Edt_Conta", "551230");
            b.SetText("Edt_Cheque", "008405");
            b.Focus("View_Cheques");
            // a new mode starts a new list; client and period list unmarked rows to tick
            b.Click("rbCliente");
            EXPECT_TRUE(s.View_ChequesFLAG->Visible);
            b.SetText("Edt_Cliente", "5");
            b.Focus("View_Cheques");
            EXPECT_EQ(s.Lbl_Cliente->Caption(), "Distribuidora de Carnes Litoral S.A.");
            EXPECT_EQ(s.Q_ChequesTerceiro->RecordCount(), 4);
            // Rows found by client start unticked, since one search can bring several cheques and
            // the user has to pick among them.
            EXPECT_EQ(s.Q_ChequesTerceiro->FieldByName("FLAG").AsInteger(), 0);
            script_.Message("Não foi encontrado cheque para o cliente 6-Açougue e Mercearia São Jorge Ltda ou o cheque "
                            "já foi liquidados.!");
            b.SetText("Edt_Cliente", "6");
            b.Focus("View_Cheques");
            // Client 6 has nothing to list, so client 5 is searched again. OK then meets a filled
            // list with no ticks, a different case from an empty one.
            b.SetText("Edt_Cliente", "5");
            b.Focus("View_Cheques");
            // listed but none ticked
            script_.Message("ATENÇÃO! Nenhum cheque foi selecionado. Por favor verifique.");
            b.Click("B_OK");
            b.Click("rbPeriodo");
            b.SetText("Edt_DataInicio", "25/01/2027");
            b.SetText("Edt_DataFinal", "24/01/2027");
            // The start is one day after the end, which is refused. With both on 25/01/2027 the
            // range is valid and covers that single day.
            script_.Message("Data Inicial não pode ser maior que Data Final !");
            b.Focus("View_Cheques");
            b.SetText("Edt_DataFinal", "25/01/2027");
            b.Focus("View_Cheques");
            // An ASSERT, because the next steps need the rows. It leaves only this lambda, not the
            // whole test.
            ASSERT_EQ(s.Q_ChequesTerceiro->RecordCount(), 2);
            b.FindRow("View_Cheques", "CHAVE", "84004");
            // 84004 is ticked just before the mode changes. The list compared below holds 84001
            // alone, which proves that the tick did not survive the change.
            b.TypeInCell("View_Cheques", "FLAG", "on");
            b.Click("rbCodigoBarras");
            // The separators stand in other places than in kLinha84001, but removing them gives
            // the same 30 digits, 237318460010084015700005512306, and so the same cheque.
            b.SetText("Edit8", "<2373184!6001008401?5700005512306:");
            b.Focus("View_Cheques");
            EXPECT_EQ(Listados(s), (std::vector<int>{84001}));
            b.Click("B_OK");
        });
        d.Click("B_Cancela");
    });
    script_.Verify();
}

// Both letters Ç and ç must go whole: in UTF-8 each takes two bytes, and a leftover byte would
// spoil the comparison. Text that is already clean and empty text come back unchanged.
TEST(LimpaCodigoBarras, DropsTheSeparatorsAndKeepsTheDigitsInOrder) {
    struct Caso {
        const char *texto, *limpo;
    } casos[] = {{"<237>0001:", "2370001"}, {"!12?3Ç4ç5", "12345"}, {"2370001", "2370001"}, {"", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(LimpaCodigoBarras(c.texto), c.limpo);
    }
}

// Adds a configured reader to the cheque fixture. The station name in ClientName has to match the
// ESTACAO of the settings row, and both are prepared before any dialog opens.
class LeitorCheque : public ChequeTerceiro {
public:
    LeitorCheque() {
        ::setenv("ClientName", "PAGAMENTO01", 1);
        Sql("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_LEITOR_CHEQUE = 1");
        // the search dialog reads the settings of the screen's company, "<Todas>" (0) too
        Sql("INSERT INTO KORVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, "
            "BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR, TIPO_LEITOR) SELECT 0, "
            "ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, "
            "CONTROLE_FLUXO_LEITOR, TIPO_LEITOR FROM KORVA_PCP.PARAMETRO_BALANCA WHERE CODIGO_EMPRESA = 1 AND ESTACAO = "
            "'PAGAMENTO01'");
    }
    // The environment belongs to the whole process, so the station name is removed to keep it from
    // later tests.
    ~LeitorCheque() override { ::unsetenv("ClientName"); }
    // The update filters by station only, so it changes the row of company 1 and its copy for
    // company 0 alike. Call it before Paga: the search dialog has its port connected as soon as it
    // opens.
    void Porta(const std::string& porta, int velocidade = 9600) {
        Sql("UPDATE KORVA_PCP.PARAMETRO_BALANCA SET PORTA_LEITOR = :p, BITS_SEGUNDOS_LEITOR = :v WHERE ESTACAO = "
            "'PAGAMENTO01'",
            {Variant(porta), Variant(velocidade)});
    }
    // What arrived on the port reaches the dialog on the application's clock.
    static void Espera() { ui::Application().AdvanceTime(300); }
};

TEST_F(LeitorCheque, AReadChequeIsLookedUpAndADamagedLineFillsNothing) {
    testes::Pty pty;
    ASSERT_TRUE(pty.Ok());
    // The dialog opens the slave end as if it were the serial port, while the test writes to the
    // other end in the reader's place.
    Porta(pty.Slave());
    // Registers the cheque that kLinhaLida describes. The account is stored as 436240, without the
    // digits that precede it in the line's ten-digit account part.
    Sql("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, CODIGO_BANCO, CODIGO_AGENCIA, "
        "NUMERO_CONTA, NUMERO_CHEQUE, VALOR, VENCIMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_INDICE) VALUES "
        "(84011, 5, 237, '3184', '436240', '003489', 1000, TO_DATE('15/01/2027', 'DD/MM/YYYY'), 1, 1, 1)");
    Paga(4503, [&](TFormDriver& d, Dialogo& f) {
        // kind "T": the payment dialog has no reader
        EXPECT_FALSE(f.B_Porta->Visible());
        EXPECT_FALSE(f.Leitor->ComPort.Connected());
        Adiciona(d, [&](TFormDriver& b, Busca& s) {
            ASSERT_TRUE(s.Leitor->ComPort.Connected());
            EXPECT_TRUE(s.SB_Leitor->Visible());
            EXPECT_EQ(s.ComLed1Hint(), "Leitor Ativado");
            const devices::TComPort& p = s.Leitor->ComPort;
            // 9600 comes from Porta's default; the other settings come from the station's row,
            // copied for company 0 by the constructor.
            EXPECT_EQ(p.BaudRate, 9600);
            EXPECT_EQ(p.DataBits, 8);
            EXPECT_EQ(p.StopBits, devices::TStopBits::sbTwoStopBits);
            EXPECT_EQ(p.Parity, devices::TParityBits::prEven);
            EXPECT_EQ(p.FlowControl, devices::TFlowControl::fcHardware);
            b.Click("rbNumeroCheque");
            // Adding 1 to the pointer skips the constant's own "<", which is written here after
            // the STX byte. The frame then closes with ":" and ETX, and the dialog has to find the
            // line inside it.
            pty.Write(std::string("\x02<") + (kLinhaLida + 1) + ":\x03");
            Espera();
            EXPECT_EQ(Listados(s), (std::vector<int>{84011}));
            // one digit changed: the check digits refuse it
            script_.Message("Erro na leitura do cheque.!");
            // The digits of 0010034895, weighted 2 and 1 by turns from the right with two-digit
            // products summed, give 28, so the check digit is 2. With 0010034885 the sum is 27 and
            // asks for 3, but the line still carries 2.
            pty.Write(std::string("\x02<") + "23731842<0010034885>777504362409>" + ":\x03");
            Espera();
            EXPECT_EQ(s.Edt_Banco->Text(), "");
            // a sound line of a cheque nobody has: the lookup's message, then the read error
            script_.Message("Cheque 000101 inexistente ou já foi liquidado.!");
            // Scripted in the order they appear. The line itself is sound, so it gets as far as
            // the lookup, and the failed lookup is then reported as a read error too.
            script_.Message("Erro na leitura do cheque.!");
            pty.Write(std::string("\x02<") + (kLinhaAvulsa + 1) + ":\x03");
            Espera();
            b.Click("B_OK");
        });
        // Only 84011 was handed over: the two bad readings neither added a row nor lost the one
        // already listed.
        EXPECT_EQ(f.Q_ChequesSelecionados->RecordCount(), 1);
        d.Click("B_Cancela");
    });
    script_.Verify();
}

// Speed 1234 is not accepted and the port stays at 2400. The missing device leaves the reader
// disconnected, shown only by the hint; no message is scripted because none is expected.
TEST_F(LeitorCheque, ASpeedOutsideTheListKeepsTheDefaultAndAPortThatFailsIsIgnored) {
    Porta("/dev/sem-leitor", 1234);
    Paga(4503, [&](TFormDriver& d, Dialogo&) {
        Adiciona(d, [&](TFormDriver& b, Busca& s) {
            EXPECT_FALSE(s.Leitor->ComPort.Connected());
            EXPECT_EQ(s.Leitor->ComPort.BaudRate, 2400);
            EXPECT_EQ(s.ComLed1Hint(), "Leitor Desativado");
            b.Close();
        });
        d.Click("B_Cancela");
    });
    script_.Verify();
}

// With type 4501 the payment dialog itself has the reader and the manual entry, and the panel of
// chosen cheques is hidden. The port cannot be opened here, which must not prevent typing the
// line.
TEST_F(LeitorCheque, AnOwnChequeTypedByHandPicksTheAccountItIsDrawnOn) {
    Porta("/dev/sem-leitor");
    Paga(4501, [&](TFormDriver& d, Dialogo& f) {
        EXPECT_TRUE(f.B_Porta->Visible());
        EXPECT_TRUE(f.b_CodBarManual->Visible());
        EXPECT_FALSE(f.Pn_ChequesSelecionados->Visible());
        // The refusals come first and the accepted line last, so the final checks see its effect.
        // The first line is sound but matches no account. The second ends in 2, while its account
        // part 0000098765 sums to 29 and needs the check digit 1, as in kLinhaAvulsa.
        struct Caso {
            const char* linha;
            const char* mensagem;  // none: the account is taken
        } casos[] = {{kLinha84001, "Conta Corrente não encontrada."},
                     {"<23734566<0010001015>900000987652>", "Erro na leitura do cheque!"},
                     {kLinhaAvulsa, nullptr}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.linha);
            // The answer to the input box is queued before the click that opens it; a message, if
            // the case has one, follows it.
            script_.Input("Código de Barras", c.linha);
            if (c.mensagem) script_.Message(c.mensagem);
            d.Click("b_CodBarManual");
        }
        // The account found is 0098765, the last seven digits of the line's account part, and the
        // label shows the bank from its first three digits.
        EXPECT_EQ(Tela().Q_TransacaoPag->FieldByName("NUMERO_CONTA").AsString(), "0098765");
        EXPECT_EQ(f.Label16->Caption(), "237");
        d.Click("B_Cancela");
    });
    script_.Verify();
}

}  // namespace
