// "Impressão dos Cheques" driven as a user would, over the demo account 7901.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/forms/U_Preview.h"
#include "database/testing/BancoTeste.h"
#include "payments/batchcheques/U_Impressao_Cheque_Tirvane.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Holds one form and one driver, both made on first use so that a test can change the database or
// queue a message first. The fronts and backs end in a preview that shows nothing and the copies
// in copias_, where the assertions find them.
class TelaImpressaoChequeTest : public ::testing::Test {
public:
    TelaImpressaoChequeTest() : banco_("KORVA", true) {
        banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {Variant(1)});
    }
    // Checks the script once more at the end, so trouble after a test's last Verify fails it too.
    void TearDown() override { EXPECT_EQ(script_.Problems(), ""); }
    // The driver works on the form, so it goes first. Both are released here while copias_, which
    // the form's OnCopias writes to, still exists; as the last member it would otherwise be
    // destroyed before them.
    ~TelaImpressaoChequeTest() override {
        driver_.reset();
        tela_.reset();
        rtl::SetClock(nullptr);
    }
    TF_Impressao_Cheque_Tirvane& Tela() {
        if (!tela_) {
            tela_ = ui::MakeOwned<TF_Impressao_Cheque_Tirvane>("F_Impressao_Cheque_Tirvane");
            tela_->RDprint1.OpcoesPreview.Preview = true;
            tela_->RDprint1.OnPreview = [](print::TRDprint&) {};
            tela_->OnCopias = [this](const std::string& t) { copias_ = t; };
            tela_->Show();
        }
        return *tela_;
    }
    TFormDriver& D() {
        if (!driver_) driver_ = std::make_unique<TFormDriver>(Tela());
        return *driver_;
    }
    // Moving the focus makes the screen act on the field just left. The bank comes first since it
    // brings a default account, and b_executa last since it loads the batch of the account chosen.
    void Conta() {
        D().SetText("RaruzoSpinEdit1", "756");
        D().Focus("Edit1");
        // Sicoob's default account (3302) came first and proposed its own number.
        EXPECT_EQ(Tela().seq_conta, 3302);
        D().SetText("Edit1", "4417");
        // Zero clears the number proposed for 3302, so that account 41235 can propose its own.
        D().SetText("RaruzoSpinEdit3", "0");
        D().SetText("RaruzoSpinEdit2", "41235");
        D().Focus("RaruzoSpinEdit4");
        D().Click("b_executa");
    }
    int Linhas() { return Tela().TB_Work_Cheque->RecordCount(); }
    std::string Documento(int movimento) {
        return banco_.Valor("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = " +
                            std::to_string(movimento))
            .AsString();
    }

    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    ui::TOwned<TF_Impressao_Cheque_Tirvane> tela_;
    std::unique_ptr<TFormDriver> driver_;
    std::string copias_;
};

TEST_F(TelaImpressaoChequeTest, ChoosingTheAccountProposesTheNextNumberAndShowsTheBatch) {
    // Messages are queued before the step that raises them, because the dialog is answered during
    // that step.
    script_.Message("Banco Inexistente !");
    D().SetText("RaruzoSpinEdit1", "999");
    D().Focus("Edit1");
    script_.Verify();
    Conta();
    EXPECT_EQ(Tela().Edit2->Text(), "Banco Cooperativo Sicoob S.A.");
    EXPECT_EQ(Tela().RaruzoSpinEdit3->Value(), 1001);
    EXPECT_EQ(Linhas(), 5);
    EXPECT_EQ(Tela().Label_Total->Caption(), "4.302,11");
    EXPECT_TRUE(Tela().B_Print->Enabled());
}

TEST_F(TelaImpressaoChequeTest, PrintingWithoutFrontsNumbersTheWorkTableOnly) {
    Conta();
    D().SetText("RaruzoSpinEdit3", "1001");
    D().SetText("RaruzoSpinEdit4", "1003");
    // The range has three numbers for five cheques. Answering No to the fronts still numbers three
    // rows and takes them out, leaving two, while the movements keep "-".
    script_.Message("Deseja imprimir o(s) cheque(s) ?", ui::mrNo);
    script_.Message("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?", ui::mrNo);
    script_.Message("Deseja imprimir a(s) cópia(s) de cheque(s) ?", ui::mrNo);
    script_.Message("Deseja imprimir a relação de cheques emitidos ?", ui::mrNo);
    D().Click("B_Print");
    script_.Verify();
    EXPECT_EQ(Linhas(), 2);
    EXPECT_EQ(Documento(79001), "-");
}

TEST_F(TelaImpressaoChequeTest, PrintingTheFrontsBacksAndCopies) {
    Conta();
    script_.Message("Deseja imprimir o(s) cheque(s) ?", ui::mrYes);
    script_.Message("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?", ui::mrYes);
    script_.Message("Deseja imprimir a(s) cópia(s) de cheque(s) ?", ui::mrYes);
    // This dialog is queued between the copies and the list because it opens once the copies are
    // accepted; its 7 becomes the first copy number.
    script_.Modal("F_Impressao_Cheque_Tirvane_Numero", [](TFormDriver& d) {
        d.SetText("RaruzoSpinEdit1", "7");
        d.Click("B_OK");
    });
    script_.Message("Deseja imprimir a relação de cheques emitidos ?", ui::mrYes);
    int paginas = 0, fornecedor = 0, semTitulo = 0;
    // The figures are taken inside the handler, before B_Sair closes the preview.
    script_.Modal("F_Preview", [&](TFormDriver& p) {
        auto& v = static_cast<TF_Preview&>(p.Form());
        paginas = v.PageCount();
        fornecedor = v.Model()->FindPage("Embalagens Cerrado");
        semTitulo = v.Model()->FindPage("Posto Rodovia Norte");
        p.Click("B_Sair");
    });
    D().Click("B_Print");
    script_.Verify();
    EXPECT_EQ(Documento(79001), "1001");
    EXPECT_EQ(Documento(79005), "1005");
    EXPECT_EQ(Linhas(), 0);
    EXPECT_FALSE(Tela().B_Print->Enabled());
    EXPECT_NE(copias_.find("Copia: 7/1"), std::string::npos);
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(fornecedor, 1);
    // This payee's cheque pays no title, yet it must be listed.
    EXPECT_EQ(semTitulo, 1);
}

TEST_F(TelaImpressaoChequeTest, RangeRefusalsAndPayeeChange) {
    Conta();
    D().SetText("RaruzoSpinEdit3", "20");
    D().SetText("RaruzoSpinEdit4", "10");
    // Only the refusal is queued: the run must stop before the first print question.
    script_.Message("Número inicial não pode ser maior que o final !");
    D().Click("B_Print");
    script_.Verify();
    script_.Modal("F_Impressao_Cheque_Modifica_Tirvane", [](TFormDriver& d) {
        d.SetText("DBEdit2", "NOVO FAVORECIDO");
        d.Click("B_OK");
    });
    D().Click("b_modifica");
    script_.Verify();
    // The change applies to a single cheque, not to the whole batch.
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM WORK_CHEQUE WHERE NOMINAL = 'NOVO FAVORECIDO'").AsInt64(), 1);
}

TEST_F(TelaImpressaoChequeTest, AddingAPrintedChequeAndClosingEmptiesTheBatch) {
    Conta();
    script_.Modal("F_Impressao_Cheque_Adiciona_Tirvane", [](TFormDriver& d) {
        d.Select("RaruzoRadioGroup1", "Impressos");
        d.SetText("RaruzoDateTimeEdit1", "15/12/2026");
        d.SetText("RaruzoDateTimeEdit2", "15/12/2026");
        d.Click("b_executa");
        d.Click("B_OK");
        // B_OK adds the cheque and leaves the dialog open, so B_Cancela is needed to close it.
        d.Click("B_Cancela");
    });
    D().Click("b_adiciona");
    script_.Verify();
    EXPECT_EQ(Linhas(), 6);
    // Destroying the form empties the batch; banco_ outlives it, so the table can still be counted
    // on the same connection.
    driver_.reset();
    tela_.reset();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM WORK_CHEQUE").AsInt64(), 0);
}

TEST_F(TelaImpressaoChequeTest, TheBanksDefaultAccountFillsAgencyAndAccount) {
    // Changing the bank resets "Inicial", so the default account proposes its next number.
    banco_.Host().Execute("UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = 7901 WHERE CODIGO_BANCO = 756");
    // The typed 77 must give way to 1001 once the bank changes.
    D().SetText("RaruzoSpinEdit3", "77");
    D().SetText("RaruzoSpinEdit1", "756");
    D().Focus("Edit1");
    EXPECT_EQ(Tela().Edit1->Text(), "4417");
    EXPECT_EQ(Tela().Edit4->Text(), "SICOOB CHEQUES FORNECEDORES");
    EXPECT_EQ(Tela().seq_conta, 7901);
    EXPECT_EQ(Tela().RaruzoSpinEdit3->Value(), 1001);
}

TEST_F(TelaImpressaoChequeTest, ReceiptsOfTheSelectedCheques) {
    Conta();
    script_.Message("ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !");
    D().Click("SpeedButton2");
    script_.Verify();
    D().Click("B_selecionar");
    int paginas = 0, data = 0, extenso = 0;
    script_.Modal("F_Relatorio_Recibo", [&](TFormDriver& r) {
        // The preview opens while the receipt form is still showing, so it is queued from inside
        // that form's handler.
        script_.Modal("F_Preview", [&](TFormDriver& p) {
            auto& v = static_cast<TF_Preview&>(p.Form());
            paginas = v.PageCount();
            data = v.Model()->FindPage("ARAGUAÍNA, 15 de DEZEMBRO de 2026");
            // These words are 86,90, the amount of the cheque without titles; the check asks only
            // that they are found, not on which page.
            extenso = v.Model()->FindPage("OITENTA E SEIS REAIS E NOVENTA CENTAVOS");
            p.Click("B_Sair");
        });
        r.Click("B_Visualiza");
        r.Click("B_Sair");
    });
    D().Click("SpeedButton2");
    script_.Verify();
    // one page a receipt: five cheques, none with titles of different accounts
    EXPECT_EQ(paginas, 5);
    EXPECT_EQ(data, 1);
    EXPECT_GE(extenso, 1);
}

TEST(DetailGridTest, ShownWithoutAnOperationIsRefusedAndCloses) {
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope{script};
    auto f = ui::MakeOwned<TF_Impressao_Cheque_Modifica_Tirvane>("F_Impressao_Cheque_Modifica_Tirvane");
    // The form ends itself with mrCancel after the message, so no handler has to close it.
    script.Message("Procedimento inválido de ativação do formulário.");
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    script.Verify();
}

}  // namespace
