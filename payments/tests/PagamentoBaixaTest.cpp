// The payment dialog driven as a user would, from "&Baixar" of the payment
// screen: the movement fields, "&OK" with its checks and the settlement on
// the server, "&Cancela" and the close box; the cheque printers (TSP bytes
// on a port, the drivers through a recording table and through their
// stand-ins) and the payment receipts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "payments/U_Impressora_Cheque_Driver.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/devices/PrinterPort.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Base of the dialog tests. A test describes the user's actions in a lambda handed to Paga, queues
// the answers to message boxes on script_ before the action that raises them, and then reads the
// tables. The queue has to be filled first because a click returns only after its message boxes
// have been answered.
class DialogoPagamento : public testes::TelaPagamentoTeste {
public:
    // Brings the two titles most tests pay to plain amounts, so that 600 + 400 gives exactly the
    // 1.000,00 which the captions and movements are compared with.
    DialogoPagamento() {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        // 600,00 and 400,00 without charges
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 600, MULTA = 0, MORA_DIARIA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // Discounts and the abatement are zeroed too; otherwise the open value would differ from
        // VALOR and the expected totals would no longer hold.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 400, DESCONTO = 0, DESCONTO_DIARIO = 0, ABATIMENTO = 0 "
            "WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
        // A test starts without a replacement for the opening of the dialog; the test of an
        // operation other than new installs its own afterwards.
        AbreDialogoPagamento = nullptr;
    }
    ~DialogoPagamento() override {
        // Tests pass the address of a driver table that is local to their body. That table is gone
        // when this destructor runs, so the replacement is withdrawn before another test can print
        // through it.
        pagamento::SubstituiDriverBematech(nullptr);
        pagamento::SubstituiDriverSchalter(nullptr);
    }
    // "&Baixar" of the titles by key with the bank type; `drive` works the dialog.
    void Paga(std::initializer_list<int> chaves, std::function<void(TFormDriver&, TF_Pagamento_Titulo_Novo_Baixa&)> drive) {
        // The titles are selected and the type set before "&Baixar", which acts on what the screen
        // holds at that moment.
        PorChave(chaves);
        Tipo(4501);
        // Queued before Baixar, since the dialog is modal and drive works it from inside that
        // call. The cast relies on the form registered under this name being a
        // TF_Pagamento_Titulo_Novo_Baixa.
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa", [drive](TFormDriver& d) {
            drive(d, static_cast<TF_Pagamento_Titulo_Novo_Baixa&>(d.Form()));
        });
        // Returns when the dialog has been left, so what a test checks after Paga is the final
        // state. An exception thrown by drive comes out through here as well.
        Baixar();
    }
    // The movement of a payment by cheque from the Bradesco account.
    static void Movimento(TFormDriver& d, const std::string& documento) {
        // Setting a text does not start the check of a field; moving the focus away does. Hence
        // the Focus after each SetText, and the last one to dbNominal, which makes the document
        // field run its exit. A new field added here needs the same pair.
        d.SetText("dbNumeroConta", "0098765");
        d.Focus("dbHistBanc");
        d.SetText("dbHistBanc", "23");
        d.Focus("dbDocumento");
        d.SetText("dbDocumento", documento);
        d.Focus("dbNominal");
    }
    // Sets a column of a work line on the server and shows the lines again.
    void MudaLinha(int titulo, const std::string& atribuicao) {
        // The assignment goes into the statement as it stands, so it must be valid SQL, such as
        // "VALOR_BRUTO = 600", and may set several columns separated by commas.
        Sql("UPDATE KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR SET " + atribuicao + " WHERE SEQUENCIAL_TITULO_PAGAR = " +
            std::to_string(titulo));
        db::TQuery& l = *Tela().Q_Pagamento_Titulo;
        // The open query still holds the rows fetched earlier; closing and opening it brings in
        // the value just written.
        l.Close();
        l.Open();
    }
    // Counts the whole table without a filter by transaction, so 0 also proves that no earlier
    // payment of the same test left lines behind.
    int LinhasTrabalho() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR"); }
    // Counts payment movements only. The cheque printing fixture inserts one with this same
    // origin, so there the count starts at 1 and not at 0.
    int Movimentos() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"); }
};

// ------------------------------------------------------------------- OK

TEST_F(DialogoPagamento, YesPaysBothTitlesWithOneChequeMovement) {
    bool ok = true;
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        // 600,00 + 400,00, the amounts set by the fixture.
        EXPECT_EQ(f.Label9->Caption(), "1.000,00");
        Movimento(d, "123");
        // The bank code belongs to the account typed in Movimento and is filled in when that field
        // is left. In the same way history 23 brings the cheque species and the description
        // checked below.
        EXPECT_EQ(f.Label16->Caption(), "237");
        EXPECT_TRUE(f.EspecieCheque());
        EXPECT_EQ(Tela().Q_TransacaoPag->FieldByName("DESCRICAO_HISTORICO").AsString(), "PAGAMENTO A FORNECEDOR EM CHEQUE");
        // The two questions are queued in the order they appear. No to the second skips the
        // printing alone: the payment is still expected in full below.
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        // The whole settlement, with both questions, runs inside this click, so the modal result
        // can be read on the next line.
        d.Click("B_OK");
        ok = f.ModalResult() != ui::mrNone;
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(Movimentos(), 1);
    // One movement carries the sum of both titles; the join below shows the two payments hanging
    // on that single movement.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsFloat(), 1000);
    EXPECT_EQ(Valor("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsString(), "123");
    EXPECT_EQ(Valor("SELECT ESPECIE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsString(), "CHE");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO P JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                    "ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO WHERE M.ORIGEM = 'P'"),
              2);
    // One effected row per title here, because a single cheque covers both. A title paid by two
    // cheques gets two rows, as the last test shows.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002) "
                    "AND DATA_BAIXA IS NOT NULL"),
              2);
    // After a payment the work lines are gone while the transaction header stays; after a
    // cancellation both are gone.
    EXPECT_EQ(LinhasTrabalho(), 0);
    EXPECT_EQ(Transacoes(), 1);
    // the list no longer offers them
    EXPECT_TRUE(Tela().Q_Titulo_Aberto->IsEmpty() ||
                !Tela().Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46001)));
}

// No B_Cancela follows the click: the answer No is enough for header and lines to be gone once
// Paga returns.
TEST_F(DialogoPagamento, NoAtTheConfirmationRemovesHeaderAndLines) {
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa&) {
        Movimento(d, "124");
        script_.Message("Confirma baixa do título!", ui::mrNo);
        d.Click("B_OK");
    });
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(LinhasTrabalho(), 0);
    EXPECT_EQ(Movimentos(), 0);
}

TEST_F(DialogoPagamento, CancelAndTheCloseBoxCancelTheTransaction) {
    // The same title is paid twice in this test, so the second round also depends on the first
    // having left it open for payment.
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa&) { d.Click("B_Cancela"); });
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(LinhasTrabalho(), 0);
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa&) { d.Close(); });
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(LinhasTrabalho(), 0);
}

// A dialog left without OK or Cancel (the script or the workstation gone
// while it is open, here after a refused payment) leaves no draft behind.
TEST_F(DialogoPagamento, ADialogAbandonedLeavesNoDraft) {
    // The lambda leaves by an exception while the form is still open, which is neither OK nor
    // Cancel. The counts after it therefore look at what the unwinding itself cleaned up.
    EXPECT_THROW(Paga({46001, 46002},
                      [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa&) {
                          Movimento(d, "127");
                          // Done after the dialog has opened, when 46002 already has its work
                          // line; the refusal then comes from the settlement and not from the
                          // selection of the titles.
                          Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('17/12/2026', 'DD/MM/YYYY') "
                              "WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
                          script_.Message("Confirma baixa do título!", ui::mrYes);
                          script_.Message("NF-46002 já está liquidado!");
                          d.Click("B_OK");
                          // Thrown after the refused OK, so the draft being cleaned has already
                          // been through one rolled back settlement.
                          throw ui::EInteractionFailure("the script ended while the form was open");
                      }),
                 ui::EInteractionFailure);
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(LinhasTrabalho(), 0);
    EXPECT_EQ(Movimentos(), 0);
}

// Each check of "&OK": its message, the dialog open, nothing paid.
TEST_F(DialogoPagamento, EachCheckStopsWithItsMessage) {
    // A row names the case, spoils one thing in a movement that is otherwise complete, and gives
    // the message expected. Movimento runs before prepara, so the remaining checks have what they
    // need and the message can be put down to the one change.
    struct Caso {
        const char* nome;
        std::function<void(DialogoPagamento&, TFormDriver&)> prepara;
        const char* mensagem;
    } casos[] = {
        {"document blank",
         [](DialogoPagamento&, TFormDriver&) {
             // Written straight into the dataset, because leaving dbDocumento blank would already
             // replace it with "-" and OK would find a document. A single space has to count as
             // blank.
             F_Pagamento_Titulo_Novo->Q_TransacaoPag->FieldByName("DOCUMENTO").SetAsString(" ");
         },
         "É necessário informar o Documento !"},
        {"pre-dated without a date",
         [](DialogoPagamento&, TFormDriver& d) {
             // The panel is shown before the click on CbDtVencimento. With that box ticked and no
             // date given, OK has to stop.
             static_cast<TF_Pagamento_Titulo_Novo_Baixa&>(d.Form()).PanelChequePre->SetVisible(true);
             d.Click("CbDtVencimento");
         },
         "É necessário informar a data vencimento !"},
        {"earlier payments leave 500,00",
         [](DialogoPagamento& t, TFormDriver&) {
             // With 100 already paid, 600 - 100 leaves the 500,00 named in the message. The row is
             // inserted while the dialog is open, and its key 7301 is what the end of the loop
             // deletes.
             t.Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
                   "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (7301, 46001, TO_DATE('01/12/2026', 'DD/MM/YYYY'), "
                   "100, 100)");
             // The line asks for the full 600 again, which is more than the 500 still open.
             t.MudaLinha(46001, "VALOR_BRUTO = 600");
         },
         "O Valor da Baixa do Título NF-46001 ultrapassa o Valor Aberto! O Saldo disponível é R$ 500,00"},
        {"an addition without its account",
         [](DialogoPagamento& t, TFormDriver&) { t.MudaLinha(46002, "ACRESCIMO1 = 2, CONTA_ACRESCIMO1 = NULL"); },
         "Falta digitar Conta Acréscimo 1 !\rVerifique os Parâmetros Financeiro da Empresa (1), na aba \"Liquidação "
         "Título\", ou clique em Modifica e informe a Conta."},
        {"a history of a credit species",
         [](DialogoPagamento&, TFormDriver&) {
             // Set on the field and not typed, so the exit check of dbHistBanc is not involved and
             // OK has to refuse the history by itself.
             F_Pagamento_Titulo_Novo->Q_TransacaoPag->FieldByName("CODIGO_HISTORICO_BANCARIO").SetAsInteger(11);
         },
         "Apenas é permitido informar histórico bancário que possua espécie de tipo 'Débito'"},
    };
    // The rounds share both titles and one database, so each has to end with everything undone
    // before the next selects the titles again.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        bool aberto = false;
        Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
            Movimento(d, "125");
            c.prepara(*this, d);
            script_.Message(c.mensagem);
            d.Click("B_OK");
            // Read before the Cancel below, which closes the dialog and would hide whether OK had
            // left it open.
            aberto = f.ModalResult() == ui::mrNone;
            d.Click("B_Cancela");
        });
        EXPECT_TRUE(aberto);
        EXPECT_EQ(Movimentos(), 0);
        EXPECT_EQ(Transacoes(), 0);
        // Matches a row in the third case alone. Without it the later cases would start with
        // 500,00 open on 46001 and not 600,00.
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 7301");
    }
}

// A title settled meanwhile by another workstation: the server refuses, the
// whole payment rolls back and the dialog stays open.
TEST_F(DialogoPagamento, AFailedSettlementLeavesNothingAndKeepsTheDialog) {
    bool aberto = false;
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        Movimento(d, "126");
        // Settles the second title behind the open dialog. Its work line still stands, so the
        // conflict shows up when the settlement reaches the server, after the user has confirmed.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('17/12/2026', 'DD/MM/YYYY') "
            "WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("NF-46002 já está liquidado!");
        d.Click("B_OK");
        aberto = f.ModalResult() == ui::mrNone;
        // The flag reads false once the refused click has returned, with the dialog still in use.
        EXPECT_FALSE(f.VerificaExcecao);
        EXPECT_EQ(Movimentos(), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR"), 1);  // the demo's statement line
        // 46001 could have been paid on its own, yet it must stay open too: the payment succeeds
        // or fails for the titles together.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001 "
                        "AND DATA_BAIXA IS NOT NULL"),
                  0);
        // The refusal keeps the header and the lines so that the user may try again; it is this
        // Cancel that brings the transaction count to 0.
        d.Click("B_Cancela");
    });
    EXPECT_TRUE(aberto);
    EXPECT_EQ(Transacoes(), 0);
}

TEST_F(DialogoPagamento, AnOperationOtherThanNewLocksTheMovement) {
    // Replaces the opening of the dialog in order to hand it another operation. The form needs the
    // same name that Paga scripts, or the queued handler would not match it.
    AbreDialogoPagamento = [](TF_Pagamento_Titulo_Novo&, const TEntregaPagamento& e) {
        auto f = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Baixa>("F_Pagamento_Titulo_Novo_Baixa");
        f->Label9->SetCaption(e.Label9);
        // Set before ShowModal, because that call returns only when the dialog is over.
        f->operacao = "X";
        f->ShowModal();
    };
    bool travado = false;
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& g) {
        // Seven controls have to be disabled together. The result is a single flag, so a failure
        // does not tell which of them stayed enabled.
        travado = !g.dbNumeroConta->Enabled() && !g.dbEspMov->Enabled() && !g.dbdDataBaixa->Enabled() &&
                  !g.dbdVencimento->Enabled() && !g.b_especie->Enabled() && !g.b_exclui->Enabled() &&
                  !g.b_conta->Enabled();
        d.Click("B_Cancela");
    });
    EXPECT_TRUE(travado);
    EXPECT_EQ(Transacoes(), 0);
}

// ------------------------------------------------------------- fields

TEST_F(DialogoPagamento, AnUnknownAccountIsRefusedAndTurnsOkOff) {
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        d.SetText("dbNumeroConta", "999");
        // Queued between the typing and the change of focus: the account is looked up when the
        // field is left, and the message appears inside the Focus call.
        script_.Message("Número de Conta Corrente Inválido !");
        d.Focus("dbNominal");
        EXPECT_FALSE(f.B_OK->Enabled());
        // The key stays null as well, so a transaction with an unknown number does not point to
        // any account.
        EXPECT_TRUE(Tela().Q_TransacaoPag->FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull());
        d.Click("B_Cancela");
    });
    EXPECT_EQ(Transacoes(), 0);
}

TEST_F(DialogoPagamento, AnAccountInTheSecondForeignCurrencyCannotPayANationalTitle) {
    // The account exists and is found this time; it is its currency, index 3, that gets it refused
    // for a title in national currency.
    Sql("UPDATE KORVA_FIN.CONTA_CORRENTE SET CODIGO_INDICE = 3 WHERE NUMERO_CONTA = '12345'");
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        d.SetText("dbNumeroConta", "12345");
        script_.Message("A moeda cadastrada nesta conta não pode ser utilizada para pagamento !");
        d.Focus("dbNominal");
        EXPECT_FALSE(f.B_OK->Enabled());
        d.Click("B_Cancela");
    });
}

TEST_F(DialogoPagamento, FieldsCheckTheirValues) {
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        db::TQuery& tr = *Tela().Q_TransacaoPag;
        Movimento(d, "127");
        EXPECT_TRUE(f.B_OK->Enabled());
        // an empty history: the message, the description cleared, no abort
        d.SetText("dbHistBanc", "");
        // The message comes from leaving the field, so it is queued after the text has been
        // emptied and before the focus moves.
        script_.Message("Histórico Inexistente !");
        d.Focus("dbDocumento");
        EXPECT_TRUE(tr.FieldByName("DESCRICAO_HISTORICO").IsNull());
        EXPECT_EQ(d.Form().ActiveControl(), f.dbHistBanc);  // back to the history
        // The history is put back before going on; left empty, it would raise its message again on
        // the next exit.
        d.SetText("dbHistBanc", "23");
        // a blank document becomes "-"
        d.SetText("dbDocumento", "");
        script_.Message("Documento não pode ficar em branco!");
        d.Focus("dbNominal");
        // The document is replaced and not refused, unlike the history above: the field is left
        // with a value that can be stored.
        EXPECT_EQ(tr.FieldByName("DOCUMENTO").AsString(), "-");
        // the own-cheque value: thousands points read, two decimals shown
        f.EdtValor->SetText("1.234,5");
        // The exit handler is called directly, without moving the focus. "1.234,5" loses its
        // point, the comma becomes the decimal mark, and 1234.5 is shown again as "1.234,50".
        f.EdtValorExit();
        EXPECT_EQ(f.EdtValor->Text(), "1.234,50");
        f.EdtValor->SetText("abc");
        // Text that is no number gets the same message as a value of zero or below.
        script_.Message("Atenção! Informe o valor do cheque!");
        f.EdtValorExit();
        d.Click("B_Cancela");
    });
}

TEST_F(DialogoPagamento, AnAccountInAForeignCurrencyRecomputesTheLines) {
    // an account of the Itaú in the first foreign currency at 5,00
    Sql("UPDATE KORVA_FIN.CONTA_CORRENTE SET CODIGO_INDICE = 2 WHERE NUMERO_CONTA = '12345'");
    // The rate is what turns the 600,00 of the title into the currency of the account: 600 / 5 =
    // 120.
    Sql("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('18/12/2026', 'DD/MM/YYYY'), 5)");
    Paga({46001}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        d.SetText("dbNumeroConta", "12345");
        d.Focus("dbHistBanc");
        db::TQuery& l = *Tela().Q_Pagamento_Titulo;
        // Leaving the account field is enough to change the currency and the value of the line;
        // nothing else is clicked before these checks.
        EXPECT_EQ(l.FieldByName("MOEDA_PAGAMENTO").AsInteger(), 2);
        EXPECT_EQ(Tela().indice_conta_default, 2);
        EXPECT_NEAR(l.FieldByName("VALOR_BRUTO").AsFloat(), 120, 0.001);
        EXPECT_EQ(f.Label9->Caption(), "120,00");
        d.Click("B_Cancela");
    });
}

// The typed exchange rate converts only the lines in a currency the company
// does not keep; the total adds both.
TEST_F(DialogoPagamento, TheRateChangesOnlyTheLinesOfAThirdCurrency) {
    // A currency of its own for 46003, with a rate of 2 on file, so that the typed rate of 3 can
    // be told from the stored one.
    Sql("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (4, 'Peso', '$', ',0.00')");
    Sql("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (4, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 2)");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_INDICE = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 46003");
    Paga({46001, 46003}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        db::TQuery& l = *Tela().Q_Pagamento_Titulo;
        ASSERT_TRUE(l.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46003)));
        // The open value in the currency of the title, kept before the rate changes, as the base
        // for the values expected below.
        const double aberto = l.FieldByName("F_VALOR_ABERTO").AsFloat();
        db::TQuery& tr = *Tela().Q_TransacaoPag;
        // The rate goes into the dataset and the exit handler is then called by hand, in that
        // order, because the handler works with the value stored in the field.
        tr.FieldByName("TC_VALOR").SetAsFloat(3);
        f.dbTcValorExit();
        // The row is sought again so that the reads do not depend on where the handler left the
        // query.
        ASSERT_TRUE(l.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46003)));
        // The new value is the open amount times 3 and not the former value times 3, so the stored
        // rate of 2 does not enter into it.
        EXPECT_NEAR(l.FieldByName("VALOR_BRUTO").AsFloat(), aberto * 3, 0.001);
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_COTACAO").AsFloat(), 3);
        // The title in national currency keeps its 600 although the same handler ran over the
        // payment.
        ASSERT_TRUE(l.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46001)));
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_BRUTO").AsFloat(), 600);
        // If 100 were open on 46003, the total would be 600 + 100 * 3 = 900,00.
        EXPECT_EQ(f.Label9->Caption(), rtl::FormatFloat("#,###,###,##0.00", 600 + aberto * 3));
        d.Click("B_Cancela");
    });
}

// ------------------------------------------------------ cheque printing

class ImpressaoCheque : public DialogoPagamento {
protected:
    // Adds the movement 7301, which the printer tests print by its key. The values are chosen to
    // tell formats apart: 1234.56 shows separators and cents, the accent in the name shows the
    // code page, and the two dates show whether a printer gets the movement date or the due date.
    ImpressaoCheque() {
        // 1.234,56 of 05/03/2024, due 12/03/2024, to JOÃO, from the Banco do Brasil account
        Sql("UPDATE KORVA_FIN.BANCO SET DIGITO_IMPRESSORA_CHEQUE = '01' WHERE CODIGO_BANCO = 1");
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, "
            "DATA_MOVIMENTO, DATA_VENCIMENTO, VALOR, NOMINAL, ORIGEM) VALUES (7301, 100, 'CHE', '555', "
            "TO_DATE('05/03/2024', 'DD/MM/YYYY'), TO_DATE('12/03/2024', 'DD/MM/YYYY'), 1234.56, 'JOÃO', 'P')");
    }
    // Sets brand and port on the screen itself, so the next Impressao_Cheque goes to that printer.
    // The brand is taken with its exact case.
    void Impressora(const std::string& marca, const std::string& porta) {
        Tela().vParametrizacaoImpressoraCheque.MarcaImpressora = marca;
        Tela().vParametrizacaoImpressoraCheque.PortaImpressao = porta;
    }
    // Calls recorded by the replaced drivers, in order. Comparing the whole vector checks the
    // sequence as well as the arguments.
    std::vector<std::string> chamadas_;
};

// Joins the escape byte at run time. Written as one literal, "\x1BB" would read the B as another
// hexadecimal digit, and the same goes for the C and D commands.
std::string Esc(const std::string& s) { return "\x1B" + s; }

TEST_F(ImpressaoCheque, TspSendsItsSevenCommandsToAPseudoTerminal) {
    int mestre = -1, escravo = -1;
    char nome[256] = {};
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    // Raw mode keeps the terminal layer from changing the bytes on their way from the printing
    // code to the reading end.
    termios t{};
    tcgetattr(escravo, &t);
    cfmakeraw(&t);
    tcsetattr(escravo, TCSANOW, &t);
    Tela().Q_Empresa->Locate("CODIGO_EMPRESA", Variant(0));  // "<Todas>": no city
    Impressora("TSP", nome);
    EXPECT_TRUE(Tela().Impressao_Cheque(7301));
    std::string lido;
    char buf[512];
    // Drains the terminal until nothing is left. The end called escravo stays open until the loop
    // is over, so the line is not hung up before its bytes have been read.
    for (;;) {
        // Without this the last read would wait for bytes that are not coming, and the test would
        // hang.
        fcntl(mestre, F_SETFL, O_NONBLOCK);
        const ssize_t n = read(mestre, buf, sizeof buf);
        if (n <= 0) break;
        lido.append(buf, static_cast<size_t>(n));
    }
    close(escravo);
    close(mestre);
    // The date is that of the movement, 05/03/2024, as 050324. The value 1234.56 goes without
    // separators as 123456, the Ã is the single byte C3, and the missing city leaves just the
    // closing "$" after its command.
    EXPECT_EQ(lido, Esc("@") + Esc("m") + "REAL$REAIS$" + Esc("B") + "01" + Esc("N") + "JO\xC3O$" + Esc("C") + "$" +
                        Esc("D") + "050324" + Esc("v") + "123456$");
}

TEST_F(ImpressaoCheque, TspAppendsToAnExistingFileAndRefusesAMissingPath) {
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("cheque_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const auto arquivo = pasta / "porta.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the printing opens it.
    std::ofstream(arquivo) << "antes";
    Impressora("TSP", arquivo.string());
    EXPECT_TRUE(Tela().Impressao_Cheque(7301));
    std::stringstream s;
    s << std::ifstream(arquivo).rdbuf();
    // rfind from position 0 tests for a prefix: the old content comes first and the commands
    // follow it directly.
    EXPECT_EQ(s.str().rfind("antes\x1B@", 0), 0u);
    EXPECT_NE(s.str().find("123456$"), std::string::npos);

    // A port that does not exist is an error and must not be created as a file; a mistyped port
    // would otherwise swallow cheques unnoticed.
    const auto falta = pasta / "nao_existe.txt";
    Impressora("TSP", falta.string());
    EXPECT_THROW(Tela().Impressao_Cheque(7301), devices::EPortaImpressora);
    EXPECT_FALSE(std::filesystem::exists(falta));
    std::filesystem::remove_all(pasta);
}

TEST_F(ImpressaoCheque, SchalterGetsPortBankCityDateNameAndCents) {
    // Longer than the printer's field on purpose. The call expected below holds the first 20
    // characters, including the space after CAMPOS, with Ã and É counted as one each.
    Sql("UPDATE KORVA_FIS.EMPRESA SET CIDADE = 'SÃO JOSÉ DOS CAMPOS NORTE' WHERE CODIGO_EMPRESA = 1");
    // Opened again so that the query holds the new city, then placed on company 1, whose city is
    // the one expected.
    Tela().Q_Local->Close();
    Tela().Q_Local->Open();
    Tela().Q_Local->Locate("CODIGO_EMPRESA", Variant(1));
    pagamento::TDriverSchalter d;
    // The functions return 1, the result of a call that succeeded, so the printing goes through
    // all six of them.
    d.ChangePort = [this](int p) { chamadas_.push_back("porta " + std::to_string(p)); return 1; };
    d.SendBank = [this](const char* s) { chamadas_.push_back(std::string("banco ") + s); return 1; };
    d.SendCity = [this](const char* s) { chamadas_.push_back(std::string("cidade ") + s); return 1; };
    d.SendDate = [this](int z, const char* a, const char* b, const char* c) {
        chamadas_.push_back("data " + std::to_string(z) + " " + a + " " + b + " " + c);
        return 1;
    };
    d.SendName = [this](const char* s) { chamadas_.push_back(std::string("nome ") + s); return 1; };
    d.SendValor = [this](const char* s) { chamadas_.push_back(std::string("valor ") + s); return 1; };
    pagamento::SubstituiDriverSchalter(&d);
    Impressora("SCHALTER", "COM2");
    EXPECT_TRUE(Tela().Impressao_Cheque(7301));
    // COM2 is passed as 1, one less than its number. The date is the due date, 12/03/2024, in
    // three parts, and the value is in cents filled with zeros to 14 digits.
    EXPECT_EQ(chamadas_, (std::vector<std::string>{"porta 1", "banco 001", "cidade " + rtl::ToCp1252("SÃO JOSÉ DOS CAMPOS "),
                                                   "data 0 12 03 24", "nome " + rtl::ToCp1252("JOÃO"),
                                                   "valor 00000000123456"}));
    chamadas_.clear();
    // Outside the four ports the driver handles: the cheque is refused before the first call, so
    // not even a port change is recorded.
    Impressora("SCHALTER", "COM5");
    script_.Message("trabalha nas portas COM1 a COM4");
    EXPECT_FALSE(Tela().Impressao_Cheque(7301));
    EXPECT_TRUE(chamadas_.empty());
}

TEST_F(ImpressaoCheque, BematechResultsAreToldApart) {
    // porta and resultado are what the replaced driver returns on opening the port and on
    // printing. In the last row the port fails but the cheque is still sent and accepted: the user
    // gets the message and the result is true.
    struct Caso {
        int porta, resultado;
        const char* mensagem;
        bool impresso;
    } casos[] = {{1, 1, nullptr, true},
                 {1, -2, "Parâmetro Inválido. Verifique!", false},
                 {1, 0, "Erro de comunicação com a Impressora. Verifique!", false},
                 {1, -3, "Banco não encontrado no arquivo de bancos. Verifique!", false},
                 {0, 1, "ERRO ao abrir a Porta COM9. Verifique!", true}};
    Tela().Q_Local->Locate("CODIGO_EMPRESA", Variant(1));
    const std::string cidade = Tela().Q_Local->FieldByName("CIDADE").AsString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado);
        chamadas_.clear();
        pagamento::TDriverBematech d;
        d.IniciaPorta = [&](const char* p) { chamadas_.push_back(std::string("inicia ") + p); return c.porta; };
        // The last argument arrives null and is recorded as "NULL"; building a string from a null
        // pointer would be undefined.
        d.ImprimeCheque = [&](const char* a, const char* b, const char* n, const char* ci, const char* dt, const char* x) {
            chamadas_.push_back(std::string(a) + "|" + b + "|" + n + "|" + ci + "|" + dt + "|" + (x ? x : "NULL"));
            return c.resultado;
        };
        d.FechaPorta = [&] { chamadas_.push_back("fecha"); return 1; };
        pagamento::SubstituiDriverBematech(&d);
        Impressora("BEMATECH", "COM9");
        if (c.mensagem) script_.Message(c.mensagem);
        EXPECT_EQ(Tela().Impressao_Cheque(7301), c.impresso);
        // The same three calls are expected in every case, so the port is closed again even when
        // the printing or the opening failed. The value keeps its separators here, unlike the
        // cents of the Schalter.
        EXPECT_EQ(chamadas_, (std::vector<std::string>{
                                 "inicia COM9",
                                 "001|1.234,56|" + rtl::ToCp1252("JOÃO") + "|" + rtl::ToCp1252(cidade) + "|050324|NULL",
                                 "fecha"}));
        // Keeps the driver's own number, -3 for instance, where the return value of the printing
        // is just true or false.
        EXPECT_EQ(pagamento::UltimoResultadoDriverCheque, c.resultado);
    }
    // a brand in lower case prints nothing
    chamadas_.clear();
    // The result is true all the same, so true does not by itself mean that a cheque was printed.
    Impressora("bematech", "COM9");
    EXPECT_TRUE(Tela().Impressao_Cheque(7301));
    EXPECT_TRUE(chamadas_.empty());
}

TEST_F(ImpressaoCheque, TheStandInDriversLogTheirCalls) {
    const auto log = std::filesystem::temp_directory_path() / ("driver_cheque_" + std::to_string(::getpid()) + ".log");
    // The log is searched for text, so one left by an earlier process with the same number could
    // satisfy the checks.
    std::filesystem::remove(log);
    ::setenv("KORVA_CHEQUE_DRIVER_LOG", log.c_str(), 1);
    // the stand-ins are built beside the plug-ins
    ::setenv("KORVA_PLUGIN_DIR", KORVA_BINARY_DIR "/bin", 0);
    Impressora("BEMATECH", "COM1");
    EXPECT_TRUE(Tela().Impressao_Cheque(7301));
    Impressora("SCHALTER", "COM1");
    EXPECT_TRUE(Tela().Impressao_Cheque(7301));
    ::unsetenv("KORVA_CHEQUE_DRIVER_LOG");
    std::stringstream s;
    s << std::ifstream(log).rdbuf();
    // The checks look for parts of the log and not for its whole text; on a failure the log is
    // printed to show what did arrive.
    EXPECT_NE(s.str().find("Bematech_DP_IniciaPorta(\"COM1\")"), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("Bematech_DP_ImprimeCheque(\"001\", \"1.234,56\""), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("Bematech_DP_FechaPorta()"), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("cmdsSendValor(\"00000000123456\")"), std::string::npos) << s.str();
    std::filesystem::remove(log);
}

// The dialog prints after the payment is committed: a printer that fails on
// the second of three cheques leaves the payment, naming the cheque.
TEST_F(ImpressaoCheque, ChequesPrintOneByOneAndAFailureKeepsThePayment) {
    // Gives 7302 the document 556 and 7303 the document 557, following 7301 with 555.
    for (int i : {1, 2})
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, "
            "DATA_MOVIMENTO, VALOR, NOMINAL, ORIGEM) VALUES (:m, 100, 'CHE', :d, TO_DATE('05/03/2024', 'DD/MM/YYYY'), 10, "
            "'JOÃO', 'P')",
            {Variant(7301 + i), Variant("55" + std::to_string(5 + i))});
    // Number of cheques sent to the driver in the current run.
    int impressos = 0;
    // Number of the cheque that shall fail. 0 means none, because the count is already at 1 when
    // the first one is compared.
    int falha = 0;
    pagamento::TDriverBematech d;
    d.IniciaPorta = [](const char*) { return 1; };
    d.ImprimeCheque = [&](const char*, const char*, const char*, const char*, const char*, const char*) {
        ++impressos;
        return impressos == falha ? 0 : 1;
    };
    pagamento::SubstituiDriverBematech(&d);
    Impressora("BEMATECH", "COM1");
    Paga({46001}, [&](TFormDriver& dlg, TF_Pagamento_Titulo_Novo_Baixa& f) {
        // three movements staged under the transaction
        const double id = Tela().seqTransacaoPag;
        // Ties the three movements to the transaction of the open dialog, which is what leads
        // ImprimeCheques to them without a settlement having been run.
        for (int m : {7301, 7302, 7303})
            Sql("INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO, "
                "SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR) VALUES (:e, :t, :m, 46001)",
                {Variant(m), Variant(id), Variant(m)});
        // The message after a cheque also asks whether to go on: Cancel ends the run after the
        // first of the three.
        script_.Message("Cheque n°555 impresso!", ui::mrCancel);
        f.ImprimeCheques();
        EXPECT_EQ(impressos, 1);
        // Counted from zero again, so that falha = 2 means the second cheque of this new run.
        impressos = 0;
        falha = 2;
        // OK leads on to the second cheque. The driver answers 0 for it, which gives the driver's
        // own message first and then the one naming document 556; the third cheque is not tried,
        // so the count stops at 2.
        script_.Message("Cheque n°555 impresso!", ui::mrOk);
        script_.Message("Erro de comunicação com a Impressora. Verifique!");
        script_.Message("O cheque nº 556 não foi impresso.");
        f.ImprimeCheques();
        EXPECT_EQ(impressos, 2);
        dlg.Click("B_Cancela");
    });
    // effected payments keep their header
    EXPECT_EQ(Transacoes(), 1);
}

// ------------------------------------------------------------ receipts

TEST_F(DialogoPagamento, ReceiptsListTheLinesAndChooseTheLayout) {
    std::vector<int> chaves;
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        // With no layout configured the receipt opens in the preview, which the next line closes
        // from inside the call.
        Sql("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_RECIBO_PAGAR = NULL");
        script_.Modal("F_Preview", [](TFormDriver& p) { p.Click("B_Sair"); });
        f.ImprimeRecibosPagamento();
        // Counted after the first receipt and before the layout changes. The result expected at
        // the end is two rows under 0, two under 99 and one under 12.
        for (int k : {0, 99, 12}) chaves.push_back(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(k)));
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO IN (46001, 46002)"), 2);
        // a title settled only by cancellation has no payment day for layout C
        Sql("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_RECIBO_PAGAR = 'LAYOUT_C'");
        // 46002 gets a settlement of another type, 4505, which is not a payment of the day. Layout
        // C then finds nothing to print for it.
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
            "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (7301, 46002, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 4505, "
            "10, 10)");
        // The message comes first and EAbort follows. The method is called directly here, so the
        // exception reaches the test and has to be caught by it.
        script_.Message("Não existe Pagamento nesta data!");
        EXPECT_THROW(f.ImprimeRecibosPagamento(), rtl::EAbort);
        d.Click("B_Cancela");
    });
    EXPECT_EQ(chaves, (std::vector<int>{2, 2, 1}));
}


// ------------------------------------------------------- own cheques in parts

class ChequesProprios : public DialogoPagamento {
public:
    // Runs after the base constructor and before a dialog is opened, so the dialog comes up with
    // the field for the value per cheque.
    ChequesProprios() { Sql("UPDATE KORVA_FIN.PARAMETROS SET LIQUIDA_VARIOS_CHEQUES = 1"); }
    // The per-cheque value typed and left.
    static void ValorCheque(TFormDriver& d, const std::string& valor) {
        // The focus goes into the field and out again, because the list of cheques is worked out
        // on leaving it.
        d.Focus("EdtValor");
        d.SetText("EdtValor", valor);
        d.Focus("dbNominal");
    }
    // The cheque list as "valor documento" rows, in the list's order.
    static std::vector<std::string> Lista(TF_Pagamento_Titulo_Novo_Baixa& f) {
        // Moves the dialog's own query and leaves it at its end; a caller that needs a certain row
        // afterwards has to position it again.
        std::vector<std::string> r;
        db::TQuery& q = *f.Q_Cheques;
        for (q.First(); !q.Eof(); q.Next())
            r.push_back(rtl::FormatFloat("#,##0.00", q.FieldByName("VALOR").AsFloat()) + " " +
                        q.FieldByName("DOCUMENTO").AsString());
        return r;
    }
};

TEST_F(ChequesProprios, TheSplitGivesTheLastChequeTheRemainderAndNumbersDownwards) {
    // titulo1 and titulo2 are the title values, valor the amount per cheque, and cheques the list
    // from top to bottom. For 1500 + 1000 by 1.000,00, two full cheques leave 500, which takes the
    // highest number, 103, and comes first. 3000 divides evenly and gets no fourth cheque, "-"
    // cannot be counted up and is repeated, and 3 * 333,33 = 999,99 leaves a cheque of 0,01.
    struct Caso {
        double titulo1, titulo2;
        std::string documento, valor, quantidade;
        std::vector<std::string> cheques;
    } casos[] = {
        {1500, 1000, "101", "1.000,00", "3", {"500,00 103", "1.000,00 102", "1.000,00 101"}},
        {2000, 1000, "101", "1.000,00", "3", {"1.000,00 103", "1.000,00 102", "1.000,00 101"}},
        {1500, 1000, "-", "1.000,00", "3", {"500,00 -", "1.000,00 -", "1.000,00 -"}},
        {600, 400, "77", "333,33", "4", {"0,01 80", "333,33 79", "333,33 78", "333,33 77"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento + " " + c.valor);
        // Changed before Paga, since the work lines take their values from the title when the
        // payment starts.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 46001", {Variant(c.titulo1)});
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 46002", {Variant(c.titulo2)});
        Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
            Movimento(d, c.documento);
            EXPECT_TRUE(f.pnlQtdeValorCheque->Visible());
            // The field starts with the whole total, which stands for a single cheque.
            EXPECT_EQ(f.EdtValor->Text(), f.Label9->Caption());
            ValorCheque(d, c.valor);
            EXPECT_TRUE(f.grpCheques->Visible());
            EXPECT_EQ(f.lblQtdCheques->Caption(), c.quantidade);
            EXPECT_EQ(Lista(f), c.cheques);
            // Cancelled so that the next round can select the same two titles with other values.
            d.Click("B_Cancela");
        });
        EXPECT_EQ(Transacoes(), 0);
    }
}

TEST_F(ChequesProprios, AValueEqualHidesTheListAboveOrZeroIsRefused) {
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        Movimento(d, "101");
        // 1.000,00 by 500,00 gives two cheques; the list has to be visible first for its
        // disappearance below to mean something.
        ValorCheque(d, "500");
        ASSERT_TRUE(f.grpCheques->Visible());
        EXPECT_EQ(f.lblQtdCheques->Caption(), "2");
        // Equal to the total means one cheque, so there is nothing to list and no message either.
        ValorCheque(d, "1.000,00");
        EXPECT_FALSE(f.grpCheques->Visible());
        // One cent above the total is already refused, and the list stays hidden.
        script_.Message("O valor do(s) cheque(s) é maior que o total do(s) título(s), favor verificar!");
        ValorCheque(d, "1.000,01");
        EXPECT_FALSE(f.grpCheques->Visible());
        // Zero would give no end of cheques and a negative value none that add up; both are turned
        // away before a split is made.
        for (const char* v : {"0", "-10"}) {
            SCOPED_TRACE(v);
            script_.Message("Atenção! Informe o valor do cheque!");
            ValorCheque(d, v);
            EXPECT_FALSE(f.grpCheques->Visible());
        }
        d.Click("B_Cancela");
    });
}

TEST_F(ChequesProprios, OkRefusesChequesThatDoNotAddUpToThePayment) {
    bool aberto = false;
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        Movimento(d, "101");
        ValorCheque(d, "500");
        // The row is changed in the query itself. Going through the field would split the total
        // again and put the sum right.
        db::TQuery& q = *f.Q_Cheques;
        q.First();
        q.Edit();
        // 500,00 + 499,99 = 999,99, one cent short: the sum has to match exactly.
        q.FieldByName("VALOR").SetAsFloat(499.99);
        q.Post();
        script_.Message("A somatória dos Cheques 999,99 deve ser igual ao valor total do Pagamento 1.000,00 . Por "
                        "Favor verifique!");
        d.Click("B_OK");
        // OK stops before the confirmation question, which is why none is queued here.
        aberto = f.ModalResult() == ui::mrNone;
        EXPECT_EQ(Movimentos(), 0);
        d.Click("B_Cancela");
    });
    EXPECT_TRUE(aberto);
    EXPECT_EQ(Transacoes(), 0);
}

// 600,00 and 400,00 by cheques of 700,00: the first cheque (300,00, the
// remainder) pays part of the first title, the second the rest of it and the
// second title; the crossing line gets a settlement row under each cheque.
TEST_F(ChequesProprios, EachChequeIsAMovementAndACrossingLineIsSplit) {
    // Values passed to the driver, one entry for each cheque printed.
    std::vector<std::string> impressos;
    pagamento::TDriverBematech driver;
    driver.IniciaPorta = [](const char*) { return 1; };
    driver.ImprimeCheque = [&](const char*, const char* valor, const char*, const char*, const char*, const char*) {
        impressos.push_back(valor);
        return 1;
    };
    pagamento::SubstituiDriverBematech(&driver);
    // Set directly, because this fixture does not derive from the one that has Impressora.
    Tela().vParametrizacaoImpressoraCheque.MarcaImpressora = "BEMATECH";
    Tela().vParametrizacaoImpressoraCheque.PortaImpressao = "COM1";
    Paga({46001, 46002}, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        Movimento(d, "500");
        ValorCheque(d, "700");
        // The typed number goes to the full cheque: 500 has 700,00, and 501 has the remaining
        // 300,00 and stands first in the list.
        EXPECT_EQ(Lista(f), (std::vector<std::string>{"300,00 501", "700,00 500"}));
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrYes);
        // The message comes between two cheques: after 500 it asks whether to go on, and 501,
        // being the last, brings none. A single answer is therefore queued for two cheques.
        script_.Message("Cheque n°500 impresso!", ui::mrOk);
        d.Click("B_OK");
        EXPECT_NE(f.ModalResult(), ui::mrNone);
    });
    // both cheques printed, in document order
    EXPECT_EQ(impressos.size(), 2u);
    EXPECT_EQ(Movimentos(), 2);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P' AND DOCUMENTO = '501'")
                         .AsFloat(),
                     300);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P' AND DOCUMENTO = '500'")
                         .AsFloat(),
                     700);
    // per cheque, what it paid of each title
    EXPECT_EQ(Valor("SELECT LISTAGG(M.DOCUMENTO || ':' || P.SEQUENCIAL_TITULO_PAGAR || ':' || P.VALOR_LIQUIDO, ' ') "
                    "WITHIN GROUP (ORDER BY M.DOCUMENTO DESC, P.SEQUENCIAL_TITULO_PAGAR) "
                    "FROM KORVA_FIN.PAGAMENTO_TITULO P JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                    "ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO WHERE M.ORIGEM = 'P'")
                  .AsString(),
              "501:46001:300 500:46001:300 500:46002:400");
    // One row under each cheque for the title that crosses them: 300 from 501 and 300 from 500.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE SEQUENCIAL_TITULO_PAGAR = 46001"), 2);
    // Both titles count as settled, the first although no single cheque covers it.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (46001, 46002) "
                    "AND DATA_BAIXA IS NOT NULL"),
              2);
    // The two parts add up on the title: 300 + 300 = 600, its full value.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_PAGO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001").AsFloat(),
                     600);
}

}  // namespace
