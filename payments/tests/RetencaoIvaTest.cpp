// The IVA withholding receipt of the payment dialog (country 5860): the
// panel only where a line withholds, the number required at OK, one sum
// however many OKs, the receipt filled by the database after the payment and
// printed from the company's layout, which marks it printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/tests/TelaPagamentoTeste.h"

namespace {

using ui::TFormDriver;
using Dialogo = TF_Pagamento_Titulo_Novo_Baixa;

// Fixture for paying one title at a time in the real payment dialog. A test calls Paga with a
// handler; inside it Movimento fills the bank movement and Ok answers the questions, and
// afterwards the test reads the receipt table. The checks count or read that whole table, so they
// rely on no receipt being there beforehand.
class RetencaoIva : public testes::TelaPagamentoTeste {
public:
    // Country 5860 is the base for every test here; a test that needs another country overwrites
    // it before opening the dialog.
    RetencaoIva() {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        Sql("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
        AbreDialogoPagamento = nullptr;
    }
    // Only the printing test creates the folder; remove_all on a path that does not exist simply
    // returns 0, so the other tests need no check.
    ~RetencaoIva() override { std::filesystem::remove_all(pasta_); }
    // The modal handler is queued before Baixar because the dialog opens, and is driven, inside
    // that call. The handler's captures by reference are therefore used while the test's locals
    // still live. The cast is unchecked: the form name given to Modal has to be the one of the
    // Dialogo class.
    void Paga(int titulo, std::function<void(TFormDriver&, Dialogo&)> drive) {
        PorChave({titulo});
        Tipo(4501);
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa",
                      [drive](TFormDriver& d) { drive(d, static_cast<Dialogo&>(d.Form())); });
        Baixar();
    }
    // Focus moves on after each entry, as a clerk's would, so a field is left before the next one
    // is filled. The receipt number is not set here, which lets a test press OK without it.
    static void Movimento(TFormDriver& d, const std::string& documento) {
        d.SetText("dbNumeroConta", "0098765");
        d.Focus("dbHistBanc");
        d.SetText("dbHistBanc", "23");
        d.Focus("dbDocumento");
        d.SetText("dbDocumento", documento);
        d.Focus("dbNominal");
    }
    // "&OK" answered up to the receipt's print question.
    void Ok(TFormDriver& d, ui::TModalResult imprime) {
        // Answers are queued before the click, since the questions come up while B_OK is still
        // being handled.
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        script_.Message("Deseja Imprimir o Comprovante de Retenção?", imprime);
        d.Click("B_OK");
    }
    // Changes the payment line behind the open dialog. The UPDATE has no WHERE, so it touches
    // every line in the temporary table, which suits payments of a single title. The query is
    // reopened because an open dataset would go on showing the old values.
    void MudaLinha(const std::string& atribuicao) {
        Sql("UPDATE KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR SET " + atribuicao);
        db::TQuery& l = *Tela().Q_Pagamento_Titulo;
        l.Close();
        l.Open();
    }
    int Comprovantes() { return Conta("SELECT COUNT(*) FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA"); }
    // No WHERE here either: the answer is definite only while the table holds a single receipt.
    std::string Situacao() {
        return Valor("SELECT SITUACAO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsString();
    }
    // The process id keeps test processes running side by side out of each other's folder.
    std::string pasta_ = ::testing::TempDir() + "retencao_iva_" + std::to_string(::getpid());
};

TEST_F(RetencaoIva, NoPanelInAnotherCountryOrWithoutWithholding) {
    struct Caso {
        const char* nome;
        // Each case breaks just one of the two conditions: 84201 withholds but the country is
        // wrong, 46002 has the right country but withholds nothing.
        int pais;
        int titulo;
    } casos[] = {{"another country, a withholding title", 1058, 84201}, {"5860, no withholding", 5860, 46002}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = :p", {rtl::Variant(c.pais)});
        Paga(c.titulo, [&](TFormDriver& d, Dialogo& f) {
            EXPECT_FALSE(f.pnlComprovanteRetencao->Visible());
            EXPECT_EQ(f.existe_retencao, 0);
            d.Click("B_Cancela");
        });
        EXPECT_EQ(Comprovantes(), 0);
    }
    script_.Verify();
}

// OK is pressed three times in one dialog: without a number, with a line that a later check
// refuses, and finally with everything in order.
TEST_F(RetencaoIva, TheNumberIsRequiredAndTwoOksMakeOneSum) {
    Paga(84201, [&](TFormDriver& d, Dialogo& f) {
        ASSERT_TRUE(f.pnlComprovanteRetencao->Visible());
        EXPECT_EQ(f.lblTotalRetencao->Caption(), "100,00");
        EXPECT_EQ(f.lblSigla->Caption(), "Gs");
        // The receipt record already stands at "D" while the dialog is open, before any OK.
        EXPECT_EQ(f.Q_ComprovanteRetencao->FieldByName("SITUACAO").AsString(), "D");
        Movimento(d, "8401");
        script_.Message("ATENÇÃO! Este título possui retenção e o valor atingiu o piso estipulado, portanto é "
                        "obrigatório informar o comprovante de retenção!");
        d.Click("B_OK");
        EXPECT_EQ(f.ActiveControl(), f.dbComprovanteRetencao);
        d.SetText("dbComprovanteRetencao", "001-001-0000123");
        // a later check refuses the first OK; the line changes before the second
        MudaLinha("ACRESCIMO1 = 5, CONTA_ACRESCIMO1 = NULL");
        script_.Message("Falta digitar Conta Acréscimo 1 !");
        d.Click("B_OK");
        // The refused OK has already summed the line. If the next OK added to that sum instead of
        // starting again, the stored amount would be 200, not 100.
        EXPECT_DOUBLE_EQ(f.valor_retencao, 100);
        // A zero surcharge lifts the refusal although its account is still NULL.
        MudaLinha("ACRESCIMO1 = 0");
        Ok(d, ui::mrNo);
    });
    script_.Verify();
    ASSERT_EQ(Comprovantes(), 1);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_TRANSACAO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsFloat(), 100);
    EXPECT_EQ(Valor("SELECT NUMERO_COMPROVANTE_RETENCAO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsString(),
              "001-001-0000123");
    // filled from the settled payment: 30 % of 33,33 at 5 %, the rest at 10 %
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_RETENCAO5 FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsFloat(), 10);
    // 30 % of 33,33 is 9,999, kept as 10; the rest is 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_RETENCAO10 FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsFloat(), 90);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_TOTAL_RETENCAO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(Valor("SELECT CODIGO_FORNECEDOR FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").AsFloat(), 6403);
    // Both keys must match, the relationship and the payment transaction; a count of 1 also rules
    // out a doubled link.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIS.RELACIONAMENTO_COMPROVANTE R JOIN KORVA_FIS.COMPROVANTE_RETENCAO_IVA C "
                    "ON C.ID_RELACIONAMENTO_RETENCAO_IVA = R.ID_COMPROVANTE_RETENCAO AND C.ID_TRANSACAO_PAGAMENTO = "
                    "R.ID_TRANSACAO_PAGAMENTO"),
              1);
    // Printing was declined, so the state has not moved.
    EXPECT_EQ(Situacao(), "D");
}

// A 150,00 withholding on a 3.300,00 line is paid as 3.150,00 whether the
// clerk opened the line with "Modifica" or not: the receipt is for money
// withheld.
TEST_F(RetencaoIva, TheWithholdingComesOffTheLineOnEveryPath) {
    // The other reductions are set to zero so that only the withholding can explain the net: 3300
    // - 150 = 3150.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 3300, VALOR_RETENCAO = 150, DESCONTO = 0, DESCONTO_DIARIO = 0, "
        "ABATIMENTO = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    struct Caso {
        const char* nome;
        bool modifica;
        const char* documento;
        const char* comprovante;
    } casos[] = {{"the line as proposed", false, "8404", "001-001-0000127"},
                 {"the line opened with Modifica", true, "8405", "001-001-0000128"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Paga(46002, [&](TFormDriver& d, Dialogo&) {
            Movimento(d, c.documento);
            d.SetText("dbComprovanteRetencao", c.comprovante);
            if (c.modifica) {
                // the withholding stands in discount 1; the clerk gives its account
                script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [](TFormDriver& linha) {
                    linha.SetText("DBEdit13", "3410101");
                    linha.Click("B_Grava");
                });
                d.Click("b_modifica");
            }
            Ok(d, ui::mrNo);
        });
        script_.Verify();
        // Gross, discount 1, net and the bank movement are compared as one text; FM drops the
        // padding TO_CHAR would add.
        EXPECT_EQ(Valor("SELECT TO_CHAR(P.VALOR_BRUTO, 'FM9990.00') || ' ' || TO_CHAR(P.DESCONTO1, 'FM9990.00') || ' ' || "
                        "TO_CHAR(P.VALOR_LIQUIDO, 'FM9990.00') || ' ' || TO_CHAR(M.VALOR, 'FM9990.00') "
                        "FROM KORVA_FIN.PAGAMENTO_TITULO P JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                        "ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO WHERE M.DOCUMENTO = '" +
                        std::string(c.documento) + "'")
                      .AsString(),
                  "3300.00 150.00 3150.00 3150.00");
        // Looked up by number, because the first case's receipt is still in the table during the
        // second.
        EXPECT_EQ(Valor("SELECT TO_CHAR(VALOR_TRANSACAO, 'FM9990.00') FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA "
                        "WHERE NUMERO_COMPROVANTE_RETENCAO = '" +
                        std::string(c.comprovante) + "'")
                      .AsString(),
                  "150.00");
        // the title open again for the next path
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
        // The payment row and the title's own settlement marks both have to be undone before 46002
        // can be paid again. The receipt is left in place, hence a different document and receipt
        // number for each case.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, VALOR_PAGO = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    }
}

TEST_F(RetencaoIva, PrintingMarksTheReceiptAndAMissingLayoutLeavesIt) {
    std::filesystem::create_directories(pasta_);
    const std::string pdf = pasta_ + "/comprovante.pdf";
    Paga(84201, [&](TFormDriver& d, Dialogo&) {
        Movimento(d, "8402");
        d.SetText("dbComprovanteRetencao", "001-001-0000124");
        // The answers are written out instead of calling Ok, which clicks by itself: the print
        // step must be queued before the click.
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        script_.Message("Deseja Imprimir o Comprovante de Retenção?", ui::mrYes);
        script_.Print(true, pdf);
        d.Click("B_OK");
    });
    script_.Verify();
    EXPECT_EQ(Situacao(), "I");
    EXPECT_FALSE(Valor("SELECT DATA_IMPRESSO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA").IsNull());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(Valor("SELECT KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE("
                    "ID_RELACIONAMENTO_RETENCAO_IVA) FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA")
                  .AsString(),
              "NF-84201");

    // without a layout: the message, the receipt stays "D"
    Sql("UPDATE KORVA_FIS.PARAMETRO_RETENCAO_IVA SET ID_LAYOUT_COMPROVANTE_RETENCAO = 0");
    // The first receipt goes so that Situacao reads the second payment's alone.
    Sql("DELETE FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA");
    // 84201 is already settled, so 46002, which has no withholding of its own, is given one.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 330, VALOR_RETENCAO = 10 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    Paga(46002, [&](TFormDriver& d, Dialogo&) {
        Movimento(d, "8403");
        d.SetText("dbComprovanteRetencao", "001-001-0000125");
        script_.Message("Confirma baixa do título!", ui::mrYes);
        script_.Message("Deseja imprimir o Cheque?", ui::mrNo);
        script_.Message("Deseja Imprimir o Comprovante de Retenção?", ui::mrYes);
        script_.Message("Layout não informado no cadastro de parametros de retenção IVA! Por favor, verifique!");
        d.Click("B_OK");
    });
    script_.Verify();
    EXPECT_EQ(Situacao(), "D");
}

// A number is typed before cancelling, so that an edited receipt record, not just an untouched
// one, has to be dropped along with the payment.
TEST_F(RetencaoIva, CancelLeavesNoReceipt) {
    Paga(84201, [&](TFormDriver& d, Dialogo& f) {
        EXPECT_TRUE(f.pnlComprovanteRetencao->Visible());
        d.SetText("dbComprovanteRetencao", "001-001-0000126");
        d.Click("B_Cancela");
    });
    script_.Verify();
    EXPECT_EQ(Comprovantes(), 0);
    EXPECT_EQ(Transacoes(), 0);
}

}  // namespace
