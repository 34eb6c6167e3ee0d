// The payment dialog's other sources driven as a user would (the demo's
// client 3 is supplier 3, with receivables 8301 of 400,00 and 8302 of
// 1.200,00): advances of
// kind "A" with their ceilings and the check at OK, the offset against the
// supplier's receivable titles for kind "CD" and as proposed for a bank
// payment, and the proposal refused over titles of two suppliers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Adiantamento.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Credito.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao.h"
#include "payments/U_Pagamento_Titulo_Novo_Delathe_Liquidacao.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Fixture for paying titles 46001 and 46002 from sources other than the bank account alone. Paga
// selects titles and kind and runs a callback inside the payment dialog. Messages and pickers are
// scripted ahead of the click that raises them: those appearing before the payment dialog are
// queued ahead of Paga, the others inside its callback. The tests then read the tables to see
// which titles were settled, what is still open on the receivables and what money moved.
class FontesPagamento : public testes::TelaPagamentoTeste {
public:
    FontesPagamento() {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        // Rounds the two titles to 600 and 400 with nothing added or taken off, so that together
        // they owe exactly 1000 on whatever day they are paid. The totals in the offset tests rest
        // on this.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 600, MULTA = 0, MORA_DIARIA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 400, DESCONTO = 0, DESCONTO_DIARIO = 0, ABATIMENTO = 0 "
            "WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    }
    // The callback runs while Baixar is waiting on the dialog, so locals that a test captures by
    // reference are still alive. It has to end with a click that closes the dialog.
    void Paga(std::initializer_list<int> chaves, int tipo, std::function<void(TFormDriver&, TF_Pagamento_Titulo_Novo_Baixa&)> drive) {
        PorChave(chaves);
        Tipo(tipo);
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa", [drive](TFormDriver& d) {
            drive(d, static_cast<TF_Pagamento_Titulo_Novo_Baixa&>(d.Form()));
        });
        Baixar();
    }
    // Fills in what a payment from the bank account needs. The focus is moved after a text so that
    // its field is left, as when a user tabs on; the last move to dbNominal does this for the
    // document.
    static void Movimento(TFormDriver& d, const std::string& historico) {
        d.SetText("dbNumeroConta", "0098765");
        d.Focus("dbHistBanc");
        d.SetText("dbHistBanc", historico);
        d.Focus("dbDocumento");
        d.SetText("dbDocumento", "77");
        d.Focus("dbNominal");
    }
    // The movement of a payment by advances: the statement history and species.
    static void MovimentoAdiantamento(TFormDriver& d) {
        // There is no document to fill in, as that field is hidden for this kind. The last move
        // back to dbHistBanc just leaves the account field.
        d.Focus("dbEspMov");
        d.SetText("dbEspMov", "4");
        d.Focus("dbHistBanc");
        d.SetText("dbHistBanc", "30");
        d.Focus("dbNumeroConta");
        d.SetText("dbNumeroConta", "0098765");
        d.Focus("dbHistBanc");
    }
    // The offset picker: the receivables of the keys marked, then "&OK".
    void Escolhe(std::vector<int> receber) {
        // This just queues the answers; the picker opens at a later click or, for a bank payment,
        // ahead of the payment dialog. The keys are copied because the callback runs after this
        // method has returned.
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao", [receber](TFormDriver& d) {
            auto& f = static_cast<TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao&>(d.Form());
            db::TQuery& q = *f.Q_Titulos;
            for (int r : receber) {
                // A failed ASSERT leaves the callback alone, before "&OK" is clicked; the test
                // itself goes on.
                ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_RECEBER", Variant(r))) << r;
                q.Edit();
                // Sets the column behind the tick box and posts the row, which stands for the user
                // marking it.
                q.FieldByName("SELECIONADO").SetAsString("1");
                q.Post();
            }
            d.Click("btnAdiciona");
        });
    }
    double Aberto(int receber) {
        // Asks the database's own package for the open value as of today, so the tests compare
        // what the program would see and not a sum of their own.
        return Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(" + std::to_string(receber) +
                     ", SYSDATE) FROM DUAL")
            .AsFloat();
    }
    // The keys are placed in the IN list as they stand, separated by commas, and titles still open
    // are not counted.
    int Liquidados(const std::string& chaves) {
        return Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (" + chaves +
                     ") AND DATA_BAIXA IS NOT NULL");
    }
    // The payments made tab, with the right to cancel.
    void Pagos() {
        // Adds the employee if there is none yet; the UPDATE after it gives the right to one that
        // was there already. Both are needed to cover either start.
        Sql("INSERT INTO KORVA_RH.FUNCIONARIO (ID_FUNCIONARIO, ID_ENTIDADE, NOME, USERNAME, CANCELAR_LIQUIDACAO) "
            "SELECT KORVA_RH.SQ_FUNCIONARIO.NEXTVAL, 7, 'Administrador', 'KORVA', 1 FROM DUAL "
            "WHERE NOT EXISTS (SELECT 1 FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = 'KORVA')");
        Sql("UPDATE KORVA_RH.FUNCIONARIO SET CANCELAR_LIQUIDACAO = 1 WHERE USERNAME = 'KORVA'");
        // The right is also set on the form, whose own copy would not follow the change just made
        // in the table.
        Tela().permite_cancelar = 1;
        D().Select("PageControl1", "Títulos Pagos");
    }
    // What the offset left: its payments, receipts and links.
    int RestoCompensacao() {
        // Counts cannot be negative, so a sum of 0 means that payments, receipts and links are all
        // gone.
        return Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ORIGEM_LANCAMENTO = 'LTP'") +
               Conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE ORIGEM = 'LTP'") +
               Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR WHERE ID_PAGAMENTO_FATURA IS NOT NULL");
    }
    // Posting the row is what sets off the check against the ceiling, so an expected warning must
    // be queued before this call.
    static void MudaAdiantamento(TF_Pagamento_Titulo_Novo_Baixa& f, double valor) {
        db::TQuery& a = *f.Q_Adiantamentos;
        a.Edit();
        a.FieldByName("VALOR").SetAsFloat(valor);
        a.Post();
    }
};

// ------------------------------------------------------------- advances

TEST_F(FontesPagamento, AnAdvanceCoversWhatRemainsAndKeepsItsCeiling) {
    // Makes the advance larger than the title, 800 against 500, so that it shows which of the two
    // limits the proposed amount.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 800 WHERE SEQUENCIAL_TITULO_PAGAR = 46005");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 500 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    Paga({46001}, 4502, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        ASSERT_TRUE(f.gbAdiantamentos->Visible());
        EXPECT_FALSE(f.dbDocumento->Visible());
        // With no advance in the list, removing one gives a message and changes nothing.
        script_.Message("ATENÇÃO! Não existem adiantamentos lançados!");
        d.Click("b_exclui_receber");
        // The advance is added without typing an amount: the dialog proposes the 500 that the
        // title owes, not the 800 open on the advance.
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Adiantamento", [](TFormDriver& a) {
            a.Click("btnAdicionar");
        });
        d.Click("b_add_receber");
        db::TQuery& q = *f.Q_Adiantamentos;
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 500);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ABERTO_ADIANTAMENTO").AsFloat(), 800);
        EXPECT_EQ(q.FieldByName("NUMERO_TITULO").AsString(), "AD-46005");
        // above its open value: the warning, the old value kept and written
        script_.Message("ATENÇÃO! O Valor em aberto do Título de Adiantamento é de R$ 800,00");
        // One cent above the open value of 800, the smallest step that must be refused. The value
        // read back from the table is still 500.
        MudaAdiantamento(f, 800.01);
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS").AsFloat(), 500);
        // 450 is below the ceiling and is therefore written, although it no longer covers the
        // title; that is left to the check at OK.
        MudaAdiantamento(f, 450);
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS").AsFloat(), 450);
        MovimentoAdiantamento(d);
        script_.Message("ATENÇÃO! O Valor Total dos Adiantamentos é diferente do Valor Total dos Títulos.");
        d.Click("B_OK");
        // mrNone means that the dialog is still open after the refusal, so the amount can be
        // corrected and OK pressed again.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        MudaAdiantamento(f, 500);
        script_.Message("Confirma baixa do título!", ui::mrYes);
        d.Click("B_OK");
    });
    EXPECT_EQ(Liquidados("46001"), 1);
    // The work rows are cleared after the payment, so they cannot be taken for advances of the
    // next one.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS"), 0);
    EXPECT_DOUBLE_EQ(Valor("SELECT SUM(VALOR_LIQUIDO) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 46001")
                         .AsFloat(),
                     500);
    // Nothing leaves the bank account: the advance was paid earlier and is just used up here.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 0);
    // the advance used counts against it: 300 left
    EXPECT_DOUBLE_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(46005) FROM DUAL").AsFloat(), 500);
}

// Both sides are rounded to cents before they are compared, and a tie goes to the even cent. So
// 10.125 becomes 10.12 and 10.375 becomes 10.38, which match their titles, while 10.135 becomes
// 10.14 and does not match 10.13. Rounding ties upwards would turn 10.125 into 10.13 and fail the
// first case.
TEST_F(FontesPagamento, AdvancesAndLinesAreComparedInCentsHalfToEven) {
    struct Caso {
        double titulo, adiantamento;
        bool igual;
    } casos[] = {{10.12, 10.125, true}, {10.38, 10.375, true}, {10.12, 10.13, false}, {10.13, 10.135, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.adiantamento));
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 46001", {Variant(c.titulo)});
        Paga({46001}, 4502, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
            // Written straight into the work table to give the amount its third decimal. The fixed
            // id 1 can be reused in each case because closing the dialog empties the table, as
            // checked at the end of the loop.
            Sql("INSERT INTO KORVA_FIN.TEMP_PAG_ADIANTAMENTOS (ID_TEMP_PAG_ADIANTAMENTOS, VALOR, SEQUENCIAL_TITULO_PAGAR, "
                "SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR_ABERTO_ADIANTAMENTO) VALUES (1, :1, 46001, 46005, 1200)",
                {Variant(c.adiantamento)});
            MovimentoAdiantamento(d);
            // Which message appears is the result: the confirmation is reached when the amounts
            // agree, the warning when they differ. The confirmation is declined so that nothing is
            // settled and the same title serves the next case.
            if (c.igual)
                script_.Message("Confirma baixa do título!", ui::mrNo);
            else
                script_.Message("ATENÇÃO! O Valor Total dos Adiantamentos é diferente");
            d.Click("B_OK");
            // After the warning the dialog is still open and has to be cancelled for Baixar to
            // return.
            if (!c.igual) d.Click("B_Cancela");
            (void)f;
        });
        // Both ways out, declining and cancelling, must remove the header and the advance rows.
        EXPECT_EQ(Transacoes(), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS"), 0);
    }
}

// The dialog still believes that 1200 is open, but 800 of it is taken while it is shown, which
// leaves 400 for a payment of 500. The amounts agree with the title, so the check at OK passes,
// and the refusal has to come from the open value read again when saving.
TEST_F(FontesPagamento, AnAdvanceUsedElsewhereMeanwhileRefusesThePayment) {
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 500 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    Paga({46001}, 4502, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        Sql("INSERT INTO KORVA_FIN.TEMP_PAG_ADIANTAMENTOS (ID_TEMP_PAG_ADIANTAMENTOS, VALOR, SEQUENCIAL_TITULO_PAGAR, "
            "SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR_ABERTO_ADIANTAMENTO) VALUES (1, 500, 46001, 46005, 1200)");
        // another workstation's payment took 800 of the advance's 1.200,00
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_ADIANTAMENTO, "
            "SEQUENCIAL_TITULO_ADIANTAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (8399, 46005, 46002, 800)");
        MovimentoAdiantamento(d);
        // Order matters: the user confirms first and the refusal follows, because the advance is
        // checked while the payment is being written.
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("O valor do adiantamento ultrapassa o seu valor em aberto!");
        d.Click("B_OK");
        // The refused dialog stays open, which is why it is cancelled next.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        d.Click("B_Cancela");
    });
    EXPECT_EQ(Liquidados("46001"), 0);
    // Not even part of the payment may remain once the advance has been refused.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 46001"), 0);
}

// --------------------------------------------------------------- alerts

TEST_F(FontesPagamento, TheAlertsListTheSuppliersSettledAdvancesAndCredits) {
    // The alerts depend on this switch of the payment kind, so it is set before the dialog opens.
    Sql("UPDATE KORVA_FIN.TIPO_BAIXA SET EXIBIR_ALERTA_ADIANTAMENTO = 1 WHERE CODIGO_TIPO_BAIXA = 4501");
    Paga({46001}, 4501, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        // The title is held in TEMP_PAGAMENTO as long as the dialog is open.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_PAGAMENTO WHERE SEQUENCIAL_TITULO_PAGAR = 46001"), 1);
        ASSERT_TRUE(f.PanelAdiantamento->Visible());
        ASSERT_TRUE(f.PanelCredito->Visible());
        // the settled advance AD-46005, opened in the title editor
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Adiantamento", [&](TFormDriver& a) {
            auto& g = static_cast<TF_Pagamento_Titulo_Novo_Baixa_Adiantamento&>(a.Form());
            // The same form served as the picker of advances earlier; opened from the alert it
            // hides that grid and lists the titles through Q_Titulo.
            EXPECT_FALSE(g.grdAdiantamentos->Visible());
            ASSERT_TRUE(g.Q_Titulo->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46005)));
            // A dialog within a dialog within a dialog: the title editor is scripted here, right
            // before the button that opens it, and is left without changes.
            script_.Modal("F_Titulo_Pagar_Detalhe", [](TFormDriver& t) { t.Click("B_Sair"); });
            a.Click("btnDetalhes");
            a.Click("B_Sair");
        });
        d.Click("lbExistemAdiantamento");
        // the credit of 100,00 still pending
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Credito", [&](TFormDriver& c) {
            auto& g = static_cast<TF_Pagamento_Titulo_Novo_Baixa_Credito&>(c.Form());
            // Stops the callback if the list is not a single row, since the fields below are read
            // from the current one.
            ASSERT_EQ(g.Q_Credito->RecordCount(), 1);
            EXPECT_DOUBLE_EQ(g.Q_Credito->FieldByName("VALOR_PENDENTE").AsFloat(), 100);
            EXPECT_EQ(g.Q_Credito->FieldByName("DOCUMENTO").AsString(), "8390");
            c.Click("B_Sair");
        });
        d.Click("lbExistemCredito");
        d.Click("B_Cancela");
    });
    // Looking at the alerts and cancelling leaves no header behind.
    EXPECT_EQ(Transacoes(), 0);
}

// --------------------------------------------------------------- offset

TEST_F(FontesPagamento, AnOffsetAloneOpensOkOnlyWhenItCoversThePayment) {
    // The two titles owe 1000. With an offset as the sole source, OK depends on what is left to
    // pay: 1000 less 400 leaves 600 and keeps it disabled, and the second receivable brings it to
    // zero.
    Paga({46001, 46002}, 4504, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        ASSERT_TRUE(f.Pn_CompensacaoFinanceira->Visible());
        EXPECT_FALSE(f.B_OK->Enabled());
        Escolhe({8301});
        d.Click("btn_AdicionaCompensacao");
        EXPECT_EQ(f.lblTotalCompValor->Caption(), "400,00");
        EXPECT_EQ(f.lblLiquidoValor->Caption(), "600,00");
        EXPECT_FALSE(f.B_OK->Enabled());
        // 8302 is worth 1200 but just the 600 still missing are taken from it, so the total stops
        // at 1000 and the rest stays open on the receivable.
        Escolhe({8302});
        d.Click("btn_AdicionaCompensacao");
        // capped at the payment
        EXPECT_EQ(f.lblTotalCompValor->Caption(), "1.000,00");
        EXPECT_EQ(f.lblLiquidoValor->Caption(), "0,00");
        EXPECT_TRUE(f.B_OK->Enabled());
        // removing one gives its part back
        ASSERT_TRUE(f.Q_Titulo_Compensacao->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(8302)));
        // Removing the row asks first. The 600 that 8302 had covered are owed again, and OK is
        // disabled with them.
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("btn_ExcluiCompensacao");
        EXPECT_EQ(f.lblLiquidoValor->Caption(), "600,00");
        EXPECT_FALSE(f.B_OK->Enabled());
        // Chosen a second time, to show that a removed receivable can be picked again and gets the
        // same part.
        Escolhe({8302});
        d.Click("btn_AdicionaCompensacao");
        script_.Message("Confirma baixa do título!", ui::mrYes);
        d.Click("B_OK");
    });
    EXPECT_EQ(Liquidados("46001, 46002"), 2);
    EXPECT_DOUBLE_EQ(Aberto(8301), 0);
    // 1200 less the 600 used. 8301 was used up whole and has nothing open.
    EXPECT_DOUBLE_EQ(Aberto(8302), 600);
    // The 400 of 8301 go to 46001, then 8302 gives 200 to complete it and 400 to 46002. That makes
    // one payment per title, one receipt per receivable and three links between them.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ORIGEM_LANCAMENTO = 'LTP'"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE ORIGEM = 'LTP'"), 2);
    EXPECT_DOUBLE_EQ(Valor("SELECT SUM(VALOR_LIQUIDO) FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE ORIGEM = 'LTP'").AsFloat(), 1000);
    // The receivable used up whole is settled as well, so its date must be filled.
    EXPECT_NE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301").IsNull(), true);
    // one link per pair of receipt and payment: 400/600, 600 of 8302 over the rest of 46001 and 46002
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR WHERE ID_PAGAMENTO_FATURA IS NOT NULL"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 0);
}

TEST_F(FontesPagamento, ABankPaymentOffsetsWhatWasChosenAndPaysTheRestFromTheAccount) {
    // Makes the screen propose the offset for a payment from the bank account, where the kind
    // itself does not call for one.
    Sql("UPDATE KORVA_FIN.PARAMETROS SET UTILIZA_COMPENSACAO_FINANCEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    // The question and the picker come before the payment dialog, so they are queued ahead of
    // Paga, which adds the dialog after them.
    script_.Message("possui Títulos a Receber abertos. Deseja compensá-los?", ui::mrYes);
    Escolhe({8301});
    Paga({46001, 46002}, 4501, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa& f) {
        ASSERT_TRUE(f.Pn_CompensacaoFinanceira->Visible());
        // The receivable picked beforehand is already in the dialog when it opens, and just 600 of
        // the 1000 are left for the account.
        EXPECT_EQ(f.lblTotalCompValor->Caption(), "400,00");
        EXPECT_EQ(f.lblLiquidoValor->Caption(), "600,00");
        Movimento(d, "23");
        // The two questions come in this order after OK: the confirmation, then the cheque.
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        d.Click("B_OK");
    });
    EXPECT_EQ(Liquidados("46001, 46002"), 2);
    EXPECT_DOUBLE_EQ(Aberto(8301), 0);
    EXPECT_DOUBLE_EQ(Valor("SELECT SUM(VALOR_LIQUIDO) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ORIGEM_LANCAMENTO = 'LTP'").AsFloat(),
                     400);
    // The movement carries the 600 left after the offset. A movement of 1000 would pay the 400 a
    // second time.
    ASSERT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 1);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsFloat(), 600);
}

// A compensation among the payments made: its detail, its buttons, and its
// cancel, which takes the whole offset back on both sides.
TEST_F(FontesPagamento, AnOffsetAloneIsListedDetailedAndCancelledWhole) {
    // Both receivables are marked in one visit to the picker, which must lead to the same 1000 as
    // adding them one by one.
    Paga({46001, 46002}, 4504, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa&) {
        Escolhe({8301, 8302});
        d.Click("btn_AdicionaCompensacao");
        script_.Message("Confirma baixa do título!", ui::mrYes);
        d.Click("B_OK");
    });
    Pagos();
    TF_Pagamento_Titulo_Novo& t = Tela();
    ASSERT_TRUE(t.Q_Cheque->Locate("TIPO", Variant("CD")));
    // Trimmed before comparing, so that padding in the column does not matter.
    EXPECT_EQ(rtl::Trim(t.Q_Cheque->FieldByName("ORIGEM_LANCAMENTO").AsString()), "LTP");
    EXPECT_DOUBLE_EQ(t.Q_Cheque->FieldByName("VALOR").AsFloat(), 1000);
    EXPECT_TRUE(t.b_DetalheLiquidacao->Visible());
    // An offset alone has no bank movement behind it. These three buttons are disabled for it,
    // while cancelling with SpeedButton2 remains possible.
    for (ui::TSpeedButton* b : {t.b_modifica, t.SpeedButton4, t.b_estornar}) EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_TRUE(t.SpeedButton2->Enabled());
    EXPECT_EQ(t.DetalheAtual().RecordCount(), 2);

    script_.Modal("F_Pagamento_Titulo_Novo_Delathe_Liquidacao", [](TFormDriver& d) {
        auto& f = static_cast<TF_Pagamento_Titulo_Novo_Delathe_Liquidacao&>(d.Form());
        EXPECT_EQ(f.Caption(), "Detalhes da Liquidação por Compensação Financeira (Encontro de Contas)");
        EXPECT_EQ(f.Q_Detalhe->RecordCount(), 2);
        EXPECT_EQ(f.Q_Titulo_Compensacao->RecordCount(), 2);
        // The footers of both grids show the same 1.000,00: what was paid on the titles equals
        // what was received on the receivables, though 8302 alone is worth more.
        EXPECT_EQ(f.cxGridDetalheDBTV->FooterSummaryTextOf("VALOR_LIQUIDO"), "1.000,00");
        EXPECT_EQ(f.cxGridCompensacaoDBTV->FooterSummaryTextOf("VALOR_LIQUIDO"), "1.000,00");
        d.Click("B_Sair");
    });
    D().Click("b_DetalheLiquidacao");
    // Checks the script at this point, so that a detail dialog that did not open fails here and is
    // not confused with the cancelling below.
    script_.Verify();

    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    D().Click("SpeedButton2");
    script_.Verify();
    // Cancelling must clear both sides and the links between them, not just the payments.
    EXPECT_EQ(RestoCompensacao(), 0);
    EXPECT_EQ(Liquidados("46001, 46002"), 0);
    EXPECT_DOUBLE_EQ(Aberto(8301), 400);
    // Back to the full 1200, so the 600 used are available for another payment.
    EXPECT_DOUBLE_EQ(Aberto(8302), 1200);
    EXPECT_TRUE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301").IsNull());
    // The list is not reopened by the test: the screen itself has to drop the cancelled row.
    EXPECT_FALSE(t.Q_Cheque->Locate("TIPO", Variant("CD")));
}

// The offset inside a bank payment is a row of its own: cancelling it takes
// the offset back and leaves the movement.
TEST_F(FontesPagamento, TheOffsetOfABankPaymentIsCancelledWithoutItsMovement) {
    // The setup of the previous bank payment, 400 by offset and 600 from the account, this time
    // carried on into the payments made.
    Sql("UPDATE KORVA_FIN.PARAMETROS SET UTILIZA_COMPENSACAO_FINANCEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    script_.Message("possui Títulos a Receber abertos. Deseja compensá-los?", ui::mrYes);
    Escolhe({8301});
    Paga({46001, 46002}, 4501, [&](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa&) {
        Movimento(d, "23");
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        d.Click("B_OK");
    });
    Pagos();
    TF_Pagamento_Titulo_Novo& t = Tela();
    // The offset is looked up by its origin, as the same payment also has a movement. Its row must
    // show 400 alone and not the 1000 paid in all.
    ASSERT_TRUE(t.Q_Cheque->Locate("ORIGEM_LANCAMENTO", Variant("LTP")));
    EXPECT_DOUBLE_EQ(t.Q_Cheque->FieldByName("VALOR").AsFloat(), 400);
    EXPECT_TRUE(t.b_DetalheLiquidacao->Visible());
    EXPECT_FALSE(t.SpeedButton4->Enabled());
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    D().Click("SpeedButton2");
    script_.Verify();
    EXPECT_EQ(RestoCompensacao(), 0);
    EXPECT_DOUBLE_EQ(Aberto(8301), 400);
    // The movement keeps its 600, since the cancel took back the offset and nothing else.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsFloat(), 600);
    // the title the offset paid is open again; the one the movement paid alone stays settled
    EXPECT_EQ(Liquidados("46001, 46002"), 1);
    EXPECT_FALSE(t.Q_Cheque->Locate("ORIGEM_LANCAMENTO", Variant("LTP")));
}

TEST_F(FontesPagamento, AnOffsetOverTwoSuppliersCancelsThePayment) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET UTILIZA_COMPENSACAO_FINANCEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    // Gives the second title another supplier. An offset sets a supplier's payables against the
    // same supplier's receivables, so the two titles cannot share one.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    // The user accepts the proposal first, and the mixed suppliers are refused after that.
    script_.Message("possui Títulos a Receber abertos. Deseja compensá-los?", ui::mrYes);
    script_.Message("Operação não permitida! Os Títulos selecionados não são do mesmo Fornecedor!");
    // the dialog closes while it is being shown
    PorChave({46001, 46002});
    // Paga is not used here, because it would script a payment dialog whose callback gets no
    // chance to run.
    Tipo(4501);
    Baixar();
    // The header and the work lines made before the refusal must both be gone, leaving the titles
    // free for another payment.
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR"), 0);
}

}  // namespace
