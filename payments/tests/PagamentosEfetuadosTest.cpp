// The payment screen's payments made, driven as a user would: the list of
// payments of a period and their titles, the cancellation of a payment row
// and of one title (cheques, conciliation, electronic payments, conversions,
// rights), the reversal with its history checks, the reversals' list and
// its undo, and the cheque swap.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Cheque 123 of 18/12/2026 from account 102 paid NF-46001 (600,00) and
// NF-46002 (400,00); the user may cancel payments.
class PagamentosEfetuados : public testes::TelaPagamentoTeste {
public:
    // Builds the state the tests start from. The movement's 1000 must equal the two payments, 600
    // + 400, because the tests follow how it shrinks. Key 8690 is both the movement and its first
    // payment, in different tables.
    PagamentosEfetuados() {
        // The update covers a user KORVA that already exists and the insert one that does not, so
        // the right is granted either way.
        Sql("UPDATE KORVA_RH.FUNCIONARIO SET CANCELAR_LIQUIDACAO = 1 WHERE USERNAME = 'KORVA'");
        Sql("INSERT INTO KORVA_RH.FUNCIONARIO (ID_FUNCIONARIO, ID_ENTIDADE, NOME, USERNAME, CANCELAR_LIQUIDACAO) "
            "SELECT KORVA_RH.SQ_FUNCIONARIO.NEXTVAL, 7, 'Administrador', 'KORVA', 1 FROM DUAL "
            "WHERE NOT EXISTS (SELECT 1 FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = 'KORVA')");
        // History 8691 is flagged to generate a bank movement; the reversal dialog has to refuse
        // it in TheReversalsHistoryIsChecked.
        Sql("INSERT INTO KORVA_FIN.HISTORICO_BANCARIO (CODIGO_HISTORICO_BANCARIO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, "
            "PERMITE_ALTERAR_ESPECIE, GERAR_MOVIMENTO_BANCARIO) VALUES (8691, 'ESTORNO COM MOVIMENTO', 1, 1, 1)");
        Movimento(8690, "CHE", "123", 1000);
        Paga(8690, 8690, 46001, 600);
        Paga(8691, 8690, 46002, 400);
    }
    // Account 102, the date 18/12/2026, situation 'N' and origin 'P' are fixed; a test that needs
    // another species, situation or document updates the row afterwards.
    void Movimento(int chave, const char* especie, const char* documento, double valor) {
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
            "DOCUMENTO, SITUACAO, DATA_MOVIMENTO, VALOR, CODIGO_HISTORICO, NOMINAL, CODIGO_EMPRESA, ORIGEM) VALUES "
            "(:1, 102, :2, :3, 'N', TO_DATE('18/12/2026', 'DD/MM/YYYY'), :4, 23, 'ACME', 1, 'P')",
            {Variant(chave), Variant(especie), Variant(documento), Variant(valor)});
    }
    // Settles a title in full under an existing movement, with gross and net value alike. It does
    // not touch the movement's VALOR, so the caller keeps the two in step.
    void Paga(int chave, int movimento, int titulo, double valor) {
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES "
            "(:1, :2, :3, TO_DATE('18/12/2026', 'DD/MM/YYYY'), 4501, :4, :5)",
            {Variant(chave), Variant(titulo), Variant(movimento), Variant(valor), Variant(valor)});
        // VALOR_PAGO is overwritten, not added to, so this suits a title with a single payment. A
        // title paid in parts needs its total written separately, as the test of 46003 does.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('18/12/2026', 'DD/MM/YYYY'), VALOR_PAGO = :1, "
            "CODIGO_TIPO_BAIXA = 4501 WHERE SEQUENCIAL_TITULO_PAGAR = :2",
            {Variant(valor), Variant(titulo)});
    }
    void Pagos() { D().Select("PageControl1", "Títulos Pagos"); }
    // A title counts as open when it has no settlement date; VALOR_PAGO is not looked at, so a
    // partly paid title can be open too.
    bool Aberto(int titulo) {
        return Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                     std::to_string(titulo))
            .IsNull();
    }
    // Gives -1 when the query yields NULL, which is how the tests recognise a movement that was
    // deleted. No amount used here is negative, so it cannot be mistaken for a value.
    double ValorMovimento(int m) {
        const Variant v =
            Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = " + std::to_string(m));
        return v.IsNull() ? -1 : v.AsFloat();
    }
    int Pagamentos() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690"); }
    // Queues the answer to the justification dialog, so it has to be called before the click that
    // opens it. The text is captured by value because the handler runs after this method has
    // returned.
    void Justifica(const std::string& texto) {
        script_.Modal("F_Pagamento_Titulo_Novo_Cancelar_Cheque", [texto](TFormDriver& d) {
            d.SetText("Memo1", texto);
            d.Click("SpeedButton2");
        });
    }
    // Reverses the current title with history 11 (credit) on 18/12/2026.
    void Estorna(int historico = 11, ui::TModalResult resposta = ui::mrYes, const char* mensagem = nullptr,
                 std::string pergunta = "Deseja estornar o pagamento do título ?") {
        // The handler is queued first and the button clicked last, since the dialog opens during
        // that click. With mensagem set the history is expected to be refused; otherwise pergunta
        // is answered with resposta.
        script_.Modal("F_Pagamento_Titulo_Novo_Estornar", [=, this](TFormDriver& d) {
            d.SetText("NumEdit1", std::to_string(historico));
            // Moving to the date field leaves the history field, as a user going on to the next
            // entry would.
            d.Focus("cxDateEdit1");
            // A refused history leaves the dialog open after OK, so it must be closed with
            // B_Cancela. The return keeps the confirmation from being scripted, as it is not
            // reached.
            if (mensagem) {
                script_.Message(mensagem);
                d.Click("B_OK");
                d.Click("B_Cancela");
                return;
            }
            script_.Message(pergunta, resposta);
            d.Click("B_OK");
        });
        D().Click("b_estornar");
    }
};

// Follows the cheque's value down as titles leave it: 1000 with both, 400 once the 600 of 46001 is
// cancelled, and no movement after the last one.
TEST_F(PagamentosEfetuados, AChequeOfTwoTitlesIsCancelledTitleByTitleThenWhole) {
    Pagos();
    EXPECT_EQ(Tela().Q_Cheque->FieldByName("DOCUMENTO").AsString(), "123");
    EXPECT_EQ(Tela().lbValorTotal->Caption(), "1.000,00");
    EXPECT_EQ(Tela().Q_Titulo->RecordCount(), 2);
    for (ui::TSpeedButton* b : {Tela().SpeedButton2, Tela().SpeedButton4, Tela().b_estornar, Tela().b_trocar,
                                Tela().b_modifica})
        EXPECT_TRUE(b->Enabled()) << b->Name();

    // While two titles hang on the cheque, cancelling the row is confirmed and then refused, and
    // both the payments and the movement stay as they were.
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    script_.Message("ATENÇÃO: Para o cancelamento deste movimento é necessário cancelar todos os títulos");
    D().Click("SpeedButton2");
    EXPECT_EQ(Pagamentos(), 2);
    EXPECT_DOUBLE_EQ(ValorMovimento(8690), 1000);

    // SpeedButton4 acts on the title selected in the detail grid, so the row is chosen before the
    // click.
    D().FindRow("cxGridDetalhe", "SEQUENCIAL_TITULO_PAGAR", "46001");
    Justifica("Cheque rasurado");
    D().Click("SpeedButton4");
    EXPECT_DOUBLE_EQ(ValorMovimento(8690), 400);
    EXPECT_TRUE(Aberto(46001));
    EXPECT_FALSE(Aberto(46002));
    // The cancelled cheque is recorded with its full value of 1000 from before the cancellation,
    // not with the 600 taken off or the 400 left.
    EXPECT_EQ(Valor("SELECT JUSTIFICATIVA || '/' || NUMERO_CHEQUE || '/' || TO_CHAR(VALOR) FROM KORVA_FIN.CHEQUE_CANCELADO")
                  .AsString(),
              "Cheque rasurado/123/1000");

    // With one title left the row can be cancelled whole. The confirmation is scripted ahead of
    // the justification, in the order the screen asks for them.
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    Justifica("Cheque rasurado");
    D().Click("SpeedButton2");
    // The movement itself is deleted here; it is not kept with a value of zero.
    EXPECT_DOUBLE_EQ(ValorMovimento(8690), -1);
    EXPECT_TRUE(Aberto(46001));
    EXPECT_TRUE(Aberto(46002));
    EXPECT_TRUE(Tela().Q_Cheque->IsEmpty());
    EXPECT_FALSE(Tela().SpeedButton2->Enabled());
}

// Each obstacle is set up alone, the cancellation is tried, and the payment, the title, the
// movement and the cancelled cheques are checked for change. The cases share one screen and one
// database, so the loop undoes its own preparation.
TEST_F(PagamentosEfetuados, RefusalsLeaveThePaymentAsItWas) {
    struct Caso {
        const char* nome;
        const char* preparo;
        bool pergunta;  // the confirmation comes first
        std::vector<const char*> mensagens;
    } casos[] = {
        {"conciliated", "UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET SITUACAO = 'C' WHERE SEQUENCIAL_MOVIMENTO = 8690",
         true, {"ATENÇÃO: Este pagamento está vinculado à um movimento bancário que esta conciliado!"}},
        {"electronic item returned C",
         "INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, RETORNO) "
         "VALUES (8690, 46002, 'C')",
         true,
         {"ATENÇÃO: Este pagamento está vinculado à um pagamento eletrônico e não poderá ser cancelado !",
          "ATENÇÃO: Este pagamento está vinculado à um pagamento eletrônico e não poderá ser cancelado !\r\rOperação "
          "cancelada!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.preparo);
        // Leaves 46002 as the cheque's sole title; with two, the refusal for several titles could
        // answer in place of the one under test. The second pass finds nothing more to delete.
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8690");
        Pagos();
        if (c.pergunta) script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
        // The electronic payment gives two messages in a row, the second repeating the first with
        // the note that the operation was cancelled, so both are scripted.
        for (const char* m : c.mensagens) script_.Message(m);
        D().Click("SpeedButton2");
        EXPECT_EQ(Pagamentos(), 1);
        EXPECT_FALSE(Aberto(46002));
        // The movement still reads 1000 although one payment of 400 is left, because the payment
        // above was removed by SQL without adjusting it.
        EXPECT_DOUBLE_EQ(ValorMovimento(8690), 1000);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_CANCELADO WHERE NUMERO_CHEQUE = '123'"), 0);
        // Both obstacles are cleared whichever case ran, so the next one meets nothing but its
        // own.
        Sql("DELETE FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_ITEM_PAGAMENTO = 8690");
        Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET SITUACAO = 'N' WHERE SEQUENCIAL_MOVIMENTO = 8690");
    }
}

// Covers both ways out of the justification dialog without a text, then a movement for which the
// dialog does not appear.
TEST_F(PagamentosEfetuados, TheJustificationOfACancelledChequeIsRequired) {
    Pagos();
    D().FindRow("cxGridDetalhe", "SEQUENCIAL_TITULO_PAGAR", "46001");
    script_.Modal("F_Pagamento_Titulo_Novo_Cancelar_Cheque", [this](TFormDriver& d) {
        // Spaces alone count as no justification. OK is refused and the dialog stays open, so the
        // handler goes on to leave it with SpeedButton1, which reports the operation as cancelled.
        d.SetText("Memo1", "   ");
        script_.Message("ATENÇÃO: É necessário informar a justificativa !");
        d.Click("SpeedButton2");
        script_.Message("Justificativa não informada.\r\rOperação cancelada!");
        d.Click("SpeedButton1");
    });
    D().Click("SpeedButton4");
    EXPECT_EQ(Pagamentos(), 2);
    EXPECT_FALSE(Aberto(46001));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_CANCELADO WHERE NUMERO_CHEQUE = '123'"), 0);

    // a movement without a cheque number asks for nothing
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '-' WHERE SEQUENCIAL_MOVIMENTO = 8690");
    // The list is searched again so the screen picks up the document changed by SQL, and the title
    // is then selected anew.
    D().Click("b_ExecutaTit");
    D().FindRow("cxGridDetalhe", "SEQUENCIAL_TITULO_PAGAR", "46001");
    D().Click("SpeedButton4");
    EXPECT_TRUE(Aberto(46001));
    // 1000 less the 600 of 46001. No justification was scripted and no cancelled cheque is
    // recorded.
    EXPECT_DOUBLE_EQ(ValorMovimento(8690), 400);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_CANCELADO WHERE NUMERO_CHEQUE = '123'"), 0);
}

// The right is checked at two levels: the buttons are disabled on the screen, and the operations
// refuse on their own when called directly.
TEST_F(PagamentosEfetuados, WithoutTheRightNothingIsCancelled) {
    Sql("UPDATE KORVA_RH.FUNCIONARIO SET CANCELAR_LIQUIDACAO = 0 WHERE USERNAME = 'KORVA'");
    Pagos();
    EXPECT_FALSE(Tela().SpeedButton2->Enabled());
    EXPECT_FALSE(Tela().SpeedButton4->Enabled());
    EXPECT_FALSE(Tela().b_estornar->Enabled());
    // The automated entry reports the missing right through its return value, while the button's
    // handler below shows a message and raises EAbort.
    EXPECT_FALSE(Tela().executarCancelamento(46001));
    // a click that reaches the operation anyway is refused there
    script_.Message("Usuário sem permissão");
    // The handler is called directly because its button is disabled.
    EXPECT_THROW(Tela().SpeedButton2Click(), rtl::EAbort);
    EXPECT_EQ(Pagamentos(), 2);
    EXPECT_FALSE(Aberto(46001));
}

// An automated cancellation: the screen prepared for the title, then the row cancelled.
TEST_F(PagamentosEfetuados, AnAutomatedCancellationOpensTheTitle) {
    // Removes the payment of 46001 and lowers the movement to 400, so it matches the one payment
    // left and the row can be cancelled whole.
    Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8690");
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET VALOR = 400 WHERE SEQUENCIAL_MOVIMENTO = 8690");
    TF_Pagamento_Titulo_Novo& t = Tela();
    // InicializaDados returns false when it finds no such payment, as for 46001 whose payment was
    // just removed. The cancellation relies on the true result for 46002, hence the ASSERT.
    EXPECT_FALSE(t.InicializaDados(1, 0, 46001, 4501, 0, rtl::EncodeDate(2026, 12, 18), "C"));
    ASSERT_TRUE(t.InicializaDados(1, 0, 46002, 4501, 0, rtl::EncodeDate(2026, 12, 18), "C"));
    // CHAVE holds the title's key here, not the key 8690 of the movement.
    EXPECT_EQ(t.Q_Cheque->FieldByName("CHAVE").AsInteger(), 46002);
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    // The automated path still asks for the confirmation and, for a cheque, the justification, so
    // both are scripted.
    Justifica("Pagamento em duplicidade");
    EXPECT_TRUE(t.executarCancelamento(46002));
    EXPECT_TRUE(Aberto(46002));
    EXPECT_DOUBLE_EQ(ValorMovimento(8690), -1);
}

// INV-46003 (US$ 800,00) paid in two transfers in reais at 5,0: R$ 500,00 on
// 10/12 (US$ 100,00) and R$ 1.000,00 on 18/12 (US$ 200,00). Cancelling the
// second takes its dollars from the paid value, not its reais.
TEST_F(PagamentosEfetuados, AForeignTitlesCancelledPaymentTakesItsOwnCurrencyFromThePaidValue) {
    // Adds a movement and a payment per transfer under the same key. The date goes into the SQL as
    // text because it is a literal of this test; key and value are bound.
    for (auto [chave, dia, valor] : {std::tuple{8692, "10/12/2026", 500.0}, std::tuple{8693, "18/12/2026", 1000.0}}) {
        const std::string data = std::string("TO_DATE('") + dia + "', 'DD/MM/YYYY')";
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
            "DOCUMENTO, SITUACAO, DATA_MOVIMENTO, VALOR, CODIGO_HISTORICO, NOMINAL, CODIGO_EMPRESA, ORIGEM) VALUES "
            "(:1, 102, 'TED', :2, 'N', " + data + ", :3, 23, 'ACME', 1, 'P')",
            {Variant(chave), Variant(std::to_string(chave)), Variant(valor)});
        // Bind names repeat here: :1 gives the payment and its movement the same key, and :2 makes
        // gross and net value equal. The rate of 5 is stored with the payment, so its dollars can
        // be worked out later.
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, "
            "VALOR_COTACAO) VALUES (:1, 46003, :1, " + data + ", 4501, :2, :2, 1, 5)",
            {Variant(chave), Variant(valor)});
    }
    // The paid value is kept in the title's currency: 500 / 5 + 1000 / 5 = 300 dollars.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 300 WHERE SEQUENCIAL_TITULO_PAGAR = 46003");
    TF_Pagamento_Titulo_Novo& t = Tela();
    ASSERT_TRUE(t.InicializaDados(1, 0, 46003, 4501, 0, rtl::EncodeDate(2026, 12, 18), "C"));
    // The title has two payments, and the date passed above picks 8693, the one of 18/12.
    EXPECT_EQ(t.Q_Cheque->FieldByName("DOCUMENTO").AsString(), "8693");
    // A 'TED' transfer is not a cheque, so the confirmation is scripted without a justification.
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    EXPECT_TRUE(t.executarCancelamento(46003));
    script_.Verify();
    // 300 - 1000 / 5 = 100; taking off the reais would give -700. The title reads as open although
    // 100 dollars remain paid.
    EXPECT_EQ(Valor("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM'), 'aberto') "
                    "FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46003")
                  .AsString(),
              "100.00 aberto");
    // The transfer of 10/12 is left untouched.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46003"), 1);
}

// A payment without a bank movement: an advance (kind "A") of NF-46004 and
// received cheques (kind "T") of transaction 8690 for NF-46001 and NF-46002.
class PagamentosSemMovimento : public PagamentosEfetuados {
public:
    // The base constructor has already paid two titles by cheque. Its payments and movement are
    // removed here, but 46001 and 46002 keep their settlement dates, so they read as settled until
    // a test changes them.
    PagamentosSemMovimento() {
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690");
        Sql("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = 8690");
        Fatura(8690, 46004, 4502, 250);
    }
    // The counterpart of Paga for a payment with no bank movement: it writes to PAGAMENTO_FATURA
    // and dates the title, but leaves VALOR_PAGO alone.
    void Fatura(int chave, int titulo, int tipo, double valor) {
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
            "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, TO_DATE('18/12/2026', 'DD/MM/YYYY'), :3, "
            ":4, :5)",
            {Variant(chave), Variant(titulo), Variant(tipo), Variant(valor), Variant(valor)});
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('18/12/2026', 'DD/MM/YYYY') "
            "WHERE SEQUENCIAL_TITULO_PAGAR = :1",
            {Variant(titulo)});
    }
};

TEST_F(PagamentosSemMovimento, AConvertedTitlesPaymentIsNotCancelled) {
    // Marks 46004 as the origin of a conversion, which is what blocks the cancellation.
    Sql("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, "
        "SEQUENCIAL_TITULO_ORIGEM) VALUES (8690, 1, 46004)");
    Pagos();
    EXPECT_EQ(Tela().Q_Cheque->FieldByName("CODIGO_ESPECIE").AsString(), "TIT");
    // The refusal comes before any confirmation, so no question is scripted.
    script_.Message("Atenção! Baixas realizadas atraves do processo de conversão não podem ser canceladas.");
    D().Click("SpeedButton2");
    EXPECT_FALSE(Aberto(46004));

    // With the conversion item gone the same row can be cancelled, which shows that the item was
    // the obstacle. Having no cheque, it asks for no justification.
    Sql("DELETE FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR");
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    D().Click("SpeedButton2");
    EXPECT_TRUE(Aberto(46004));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ID_PAGAMENTO_FATURA = 8690"), 0);
}

TEST_F(PagamentosSemMovimento, AReceivedChequesRowIsCancelledWhole) {
    // Clears the advance the constructor made and reopens its title, so the list holds nothing but
    // the transaction.
    Sql("DELETE FROM KORVA_FIN.PAGAMENTO_FATURA");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46004");
    Fatura(8691, 46001, 4503, 600);
    Fatura(8692, 46002, 4503, 400);
    // Ties each payment to transaction 8690, taking the title's key from the payment itself so the
    // two cannot disagree.
    for (int f : {8691, 8692})
        Sql("INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO, "
            "SEQUENCIAL_TITULO_PAGAR, ID_PAGAMENTO_FATURA) SELECT :1, 8690, SEQUENCIAL_TITULO_PAGAR, :2 "
            "FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ID_PAGAMENTO_FATURA = :3",
            {Variant(f), Variant(f), Variant(f)});
    Pagos();
    // one supplier: one row of the transaction, its total, both titles below
    ASSERT_EQ(Tela().Q_Cheque->RecordCount(), 1);
    // With no bank document to show, the row carries the transaction's number, and its value is
    // the sum 600 + 400.
    EXPECT_EQ(Tela().Q_Cheque->FieldByName("DOCUMENTO").AsString(), "8690");
    EXPECT_DOUBLE_EQ(Tela().Q_Cheque->FieldByName("VALOR").AsFloat(), 1000);
    EXPECT_EQ(Tela().DetalheAtual().RecordCount(), 2);
    // Cancelling a single title and reversing are both disabled for received cheques; the row can
    // be cancelled just as a whole.
    EXPECT_FALSE(Tela().SpeedButton4->Enabled());
    EXPECT_FALSE(Tela().b_estornar->Enabled());
    EXPECT_TRUE(Tela().pnlCheques->Visible());
    script_.Message("Você deseja realmente cancelar a baixa ?", ui::mrYes);
    // Unlike a bank cheque with two titles, this row is cancelled in one step and reopens both.
    D().Click("SpeedButton2");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA"), 0);
    EXPECT_TRUE(Aberto(46001));
    EXPECT_TRUE(Aberto(46002));
}

// Goes from reversal to undo and checks that the undo brings back the payments and settlements and
// removes what the reversal created.
TEST_F(PagamentosEfetuados, AChequesReversalReopensEveryTitleAndIsUndone) {
    Pagos();
    // For a cheque the question names all its titles, so the default text of Estorna does not fit.
    // The nullptr marks the reversal as one that should be accepted.
    Estorna(11, ui::mrYes, nullptr,
            "Este pagamento esta vinculado a um cheque e assim todos Títulos ligados ao mesmo serão estornados. "
            "Deseja estornar os pagamentos?");
    EXPECT_TRUE(Aberto(46001));
    EXPECT_TRUE(Aberto(46002));
    EXPECT_EQ(Pagamentos(), 0);
    // The two payments move to the reversal's own table, one row per title.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690"), 2);
    // One movement is generated for the whole cheque, with its full 1000 and the history 11 chosen
    // in the dialog.
    EXPECT_EQ(Valor("SELECT TO_CHAR(M.VALOR) || '/' || M.ESPECIE || '/' || TO_CHAR(M.CODIGO_HISTORICO) FROM "
                    "KORVA_FIN.ESTORNO_PAGAMENTO E JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = "
                    "E.ID_MOVIMENTO_GERADO WHERE E.ID_MOVIMENTO_ESTORNADO = 8690")
                  .AsString(),
              "1000/1/11");
    // the cheque stays, with nothing paid under it now
    EXPECT_DOUBLE_EQ(ValorMovimento(8690), 1000);
    EXPECT_TRUE(Tela().Q_Cheque->IsEmpty());

    D().Select("PageControl1", "Baixas Estornadas");
    // The list has one row for the reversed cheque, and its two titles appear in the detail.
    ASSERT_EQ(Tela().Qr_Estorno->RecordCount(), 1);
    EXPECT_EQ(Tela().Qr_TitulosEstornos->RecordCount(), 2);
    EXPECT_TRUE(Tela().SpdB_DesfazerBaixa->Enabled());
    // The scripted text stops where the reversal's key would follow.
    script_.Message("Deseja desfazer o estorno da baixa para a chave ", ui::mrYes);
    D().Click("SpdB_DesfazerBaixa");
    EXPECT_FALSE(Aberto(46001));
    EXPECT_FALSE(Aberto(46002));
    EXPECT_EQ(Pagamentos(), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690"), 0);
    // Movements generated by a reversal carry ORIGEM 'E' and the original document, which is how
    // this count finds them.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'E' AND DOCUMENTO = '123'"), 0);
    EXPECT_TRUE(Tela().Qr_Estorno->IsEmpty());
}

TEST_F(PagamentosEfetuados, TheReversalsHistoryIsChecked) {
    // A species other than cheque makes the reversal apply to the selected title and use the
    // default question of Estorna.
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET ESPECIE = 'DEB' WHERE SEQUENCIAL_MOVIMENTO = 8690");
    Pagos();
    struct Caso {
        int historico;
        const char* mensagem;
    } casos[] = {
        {0, "Histórico não cadastrado! Por favor Verifique."},
        {8691, "O Histórico não pode estar marcado que \"Gerar Movimento Bancário Correspondente\"! Por favor Verifique."},
        {20, "Espécie 2 não é do tipo \"Crédito\" ou \"Demonstrativo\"!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.historico);
        Estorna(c.historico, ui::mrYes, c.mensagem);
        EXPECT_EQ(Pagamentos(), 2);
    }
    // No closes the dialog with OK all the same
    Estorna(11, ui::mrNo);
    EXPECT_EQ(Pagamentos(), 2);
    // any other species reverses the one title
    D().FindRow("cxGridDetalhe", "SEQUENCIAL_TITULO_PAGAR", "46002");
    Estorna(11, ui::mrYes);
    EXPECT_TRUE(Aberto(46002));
    EXPECT_FALSE(Aberto(46001));
    EXPECT_EQ(Pagamentos(), 1);
}

TEST_F(PagamentosEfetuados, TheReversalsListHasTheLatestReversalOfATitleNotPaidAgain) {
    // Reverses through the database package, without the screen, so the date can be chosen freely.
    // It returns the highest reversal key of the movement, taken as the one just made.
    auto estorna = [this](int pagamento, int titulo, const char* data) {
        Sql(std::string("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.ESTORNAR_PAGAMENTO(8690, :1, TO_DATE('") + data +
                "', 'DD/MM/YYYY'), 11, 0, :2, '1'); END;",
            {Variant(titulo), Variant(pagamento)});
        return Conta("SELECT MAX(ID_ESTORNO_PAGAMENTO) FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690");
    };
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET ESPECIE = 'DEB' WHERE SEQUENCIAL_MOVIMENTO = 8690");
    // Title 46001 is reversed on 17/12, paid again and reversed on 18/12. Both dates lie in the
    // period searched, yet the later reversal alone is expected.
    estorna(8690, 46001, "17/12/2026");
    Paga(8698, 8690, 46001, 600);
    const int ultimo = estorna(8698, 46001, "18/12/2026");
    estorna(8691, 46002, "14/12/2026");  // outside the period
    D().Select("PageControl1", "Baixas Estornadas");
    D().SetText("Edt_DataInicial", "17/12/2026");
    D().SetText("Edt_DataFinal", "18/12/2026");
    D().Click("SpB_BaixasEstornadas");
    ASSERT_EQ(Tela().Qr_Estorno->RecordCount(), 1);
    EXPECT_EQ(Tela().Qr_Estorno->FieldByName("ID_ESTORNO_PAGAMENTO").AsInteger(), ultimo);

    // paid again: not listed
    Paga(8699, 8690, 46001, 600);
    // The new payment dated the title again, so its earlier reversals drop out of the list.
    D().Click("SpB_BaixasEstornadas");
    EXPECT_TRUE(Tela().Qr_Estorno->IsEmpty());

    // an undo that fails keeps the reversal and says why
    Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8699");
    // Deleting the payment by SQL does not reopen the title, so its date is cleared by hand to
    // bring the reversal back into the list.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    // Conciliating the generated movement is what makes the undo fail.
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET SITUACAO = 'C' WHERE ORIGEM = 'E' AND DOCUMENTO = '123'");
    D().Click("SpB_BaixasEstornadas");
    ASSERT_EQ(Tela().Qr_Estorno->RecordCount(), 1);
    script_.Message("Deseja desfazer o estorno", ui::mrYes);
    script_.Message("Ocorreu o erro no processo de desfazer o estorno\r");
    D().Click("SpdB_DesfazerBaixa");
    // The script gives just the start of the error message; the reason after it is looked for in
    // the text actually shown.
    EXPECT_NE(script_.Shown().back().find("O movimento do estorno está conciliado!."), std::string::npos)
        << script_.Shown().back();
    EXPECT_TRUE(Aberto(46001));
    EXPECT_EQ(Tela().Qr_Estorno->RecordCount(), 1);
}

TEST_F(PagamentosEfetuados, TheChequeSwap) {
    Pagos();
    ASSERT_TRUE(Tela().b_trocar->Enabled());
    // Each refusal isolates one rule. Fifteen characters are too few, since more than 15 are
    // needed; sixteen spaces are long enough but blank; 000123 equals 123 once read as a number.
    struct Caso {
        const char* motivo;
        const char* numero;
        const char* mensagem;
    } casos[] = {
        {"123456789012345", "456", "Atenção! A Justificativa precisa ter mais de 15 Caracteres. Verifique!"},
        {"                ", "456", "Atenção! Prencher a Justificativa para Trocar o Cheque."},
        {"Cheque extraviado", "  ", "Atenção! Prencher O Número Novo do Cheque para Trocar o Cheque."},
        {"Cheque extraviado", "45x", "Atenção! O Número Novo do Cheque não é um numero válido. Verifique!"},
        {"Cheque extraviado", "000123",
         "Atenção! O Número Novo do Cheque informado é o mesmo Número do Movimento Atual. Verifique!"},
    };
    // Capturing by reference works here because the dialog runs during the b_trocar click below,
    // while casos is still in scope.
    script_.Modal("F_Pagamento_Titulo_Novo_Trocar_Cheque", [&](TFormDriver& d) {
        // The dialog stays open after a refusal, so the five cases and the accepted swap run in
        // one opening.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.motivo);
            d.SetText("mMotivo", c.motivo);
            d.SetText("eNumeroCheque", c.numero);
            script_.Message(c.mensagem);
            d.Click("B_OK");
        }
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_CANCELADO WHERE NUMERO_CHEQUE = '123'"), 0);
        // Sixteen characters, the shortest justification accepted.
        d.SetText("mMotivo", "1234567890123456");
        d.SetText("eNumeroCheque", "456");
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        d.Click("B_OK");
    });
    D().Click("b_trocar");
    // The old number goes to the cancelled cheques with the reason, while the movement keeps its
    // key and takes the new number.
    EXPECT_EQ(Valor("SELECT NUMERO_CHEQUE || '/' || JUSTIFICATIVA FROM KORVA_FIN.CHEQUE_CANCELADO").AsString(),
              "123/1234567890123456");
    EXPECT_EQ(Valor("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsString(),
              "456");
    // The list already shows the new number without another search by the test.
    EXPECT_EQ(Tela().Q_Cheque->FieldByName("DOCUMENTO").AsString(), "456");

    // The conciliation date alone blocks the swap, with SITUACAO left unchanged. The list is not
    // searched again by the test, and the refusal comes before the dialog, so no handler is
    // queued.
    Sql("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = TO_DATE('18/12/2026', 'DD/MM/YYYY')");
    script_.Message("Atenção! Não é possível fazer a troca do Cheque pois o movimento já está conciliado! Verifique!");
    D().Click("b_trocar");
}

}  // namespace
