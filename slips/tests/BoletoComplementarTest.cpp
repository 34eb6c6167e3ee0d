// The complementary slip screen on the demo database, driven as a user
// would: the proposed number, the species that locks the bank, the bank and
// account checks, the conversion made and undone, and printing the new
// title's stored slip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "database/testing/BancoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"

namespace {

using ui::TFormDriver;

// Stands in for the screen at its last step only: the override notes the key of the title whose
// stored slip was asked for and reports success, so no slip is opened and the printing test can
// compare the recorded keys.
class Complementar : public TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar {
public:
    std::vector<double> abertos;
    bool AbreBoletoGerado(double SequencialNovo) override {
        abertos.push_back(SequencialNovo);
        return true;
    }
};

class BoletoComplementarTest : public ::testing::Test {
protected:
    // Prepares what the screen reaches through globals: the error form, the exception handler that
    // passes to it, and the search form. The handler captures this and reads erro_ when called, so
    // erro_ is filled first.
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        // Gives title 33004 an instalment after a slash. The proposed numbers follow from this
        // value: 7788/1 leads to 7788/2.
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = '7788/1' WHERE SEQUENCIAL_TITULO_RECEBER = 33004");
    }
    // Undoes SetUp from the screen outwards. The screen goes first, while the forms it may use
    // still exist, and the handler is removed before the error form is freed because it would
    // otherwise call through a dangling erro_.
    void TearDown() override {
        tela_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        F_PesquisaGlobal = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
        rtl::SetClock(nullptr);
    }
    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql) { return banco_.Valor(sql); }
    // Opens a new screen on the given title and keeps it in tela_. The title and company are set
    // before Show so that the screen has them while it loads. A second call replaces the first
    // screen, so a reference from an earlier call must not be used afterwards.
    Complementar& Abre(double titulo) {
        tela_ = ui::MakeOwned<Complementar>("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar");
        tela_->SequencialTitulo = titulo;
        tela_->CodigoEmpresaLista = 1;
        tela_->Show();
        return *tela_;
    }
    // Adds a title of company 1, the company Abre gives to the screen, under a chosen number, so
    // that this number counts as taken.
    void CopiaTitulo(double chave, const std::string& numero) {
        Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, "
             "NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, CODIGO_BANCO, VALOR) "
             "VALUES (:k, 1, :n, '.', 1, 3301, 4, 237, 10)",
             {rtl::Variant(chave), rtl::Variant(numero)});
    }

    // Members are destroyed in reverse order, so the database goes last, and script_ has to
    // precede scope_, which is built on it.
    testes::BancoTeste banco_{"JOAO", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    // Not owned here: the form belongs to ui::Application() and TearDown gives it back through
    // FreeComponent.
    TF_Erro* erro_ = nullptr;
    ui::TOwned<Complementar> tela_;
};

TEST_F(BoletoComplementarTest, ProposedNumberIsTheNextFreeInstalment) {
    EXPECT_EQ(Abre(33004).edtTitulo->Text(), "7788/2");
    // The proposal is only shown in the field; opening the screen has written no title under it.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '7788/2'").AsInt64(), 0);

    // With 7788/2 taken, the search goes one further and proposes 7788/3.
    CopiaTitulo(35001, "7788/2");
    EXPECT_EQ(Abre(33004).edtTitulo->Text(), "7788/3");

    // Without a third separator the instalment ends at -1 and the prefix is two characters short of its start.
    auto& t = *tela_;
    // The query is closed before its parameter changes and opened again, so the fields read below
    // come from a run for 33004.
    t.Q_NumeroTitulo->Close();
    t.Q_NumeroTitulo->ParamByName("sequencial").SetValue(rtl::Variant(33004.0));
    t.Q_NumeroTitulo->Open();
    EXPECT_EQ(t.Q_NumeroTitulo->FieldByName("FIM_PARCELA").AsInteger(), -1);
    // Positions count from 1: in "7788/1" the instalment digit is the sixth character, and the
    // prefix ends two before it, at 4.
    EXPECT_EQ(t.Q_NumeroTitulo->FieldByName("INICIO_PARCELA").AsInteger(), 6);
    EXPECT_EQ(t.Q_NumeroTitulo->FieldByName("PREFIXO").AsString(), "7788");
    EXPECT_TRUE(t.Q_NumeroTitulo->FieldByName("SUFIXO").IsNull());
    EXPECT_EQ(t.Q_NumeroTitulo->FieldByName("PARCELA").AsInteger(), 1);
}

// The species and bank fields are checked when the user leaves them, so each entry is followed by
// a move of the focus to edtTitulo before anything is expected.
TEST_F(BoletoComplementarTest, CollectionSpeciesLocksTheBankAndBankIsChecked) {
    auto& t = Abre(33004);
    TFormDriver d(t);
    d.SetText("edtEspecieCobranca", "5");  // Santander collection
    d.Focus("edtTitulo");
    // Species 5 fills in bank 33 by itself and disables the field, so the user can't pair this
    // species with another bank.
    EXPECT_EQ(t.edtBanco->Text(), "33");
    EXPECT_FALSE(t.edtBanco->Enabled());
    EXPECT_EQ(t.edtContaCorrente->Text(), "13000456");  // the bank's default account (conta_corrente_titulo_receber)
    d.SetText("edtEspecieCobranca", "1");  // wallet: no bank
    d.Focus("edtTitulo");
    EXPECT_TRUE(t.edtBanco->Enabled());

    // The expected box is scripted before the focus leaves the bank field, since it comes up
    // inside that call; Verify then checks that it did.
    script_.Message("Banco inválido! Verifique!");
    d.SetText("edtBanco", "999");
    d.Focus("edtTitulo");
    script_.Verify();
}

// One screen goes through the whole life of a conversion, and each stage starts from the rows and
// button captions the previous one left.
TEST_F(BoletoComplementarTest, ConversionMadeUndoneAndRefusedOnceItsSlipIsPrinted) {
    auto& t = Abre(33004);
    TFormDriver d(t);
    // An account of another bank is refused and nothing is written.
    d.SetText("edtBanco", "341");
    // The account typed next is accepted under bank 237 further down, so bank 341 is the only
    // reason for this refusal.
    d.Focus("edtContaCorrente");
    d.SetText("edtContaCorrente", "0098765");
    d.Focus("edtTitulo");
    script_.Message("Número da conta inválido ou não pertence ao Banco! Verifique!");
    d.Click("B_Gravar");
    script_.Verify();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER").AsInt64(), 0);

    d.SetText("edtBanco", "237");
    d.Focus("edtContaCorrente");
    d.SetText("edtContaCorrente", "0098765");
    d.Focus("edtTitulo");
    // The scripted text stops before the key, which isn't known until the row exists; the key is
    // looked up afterwards and searched for in the text that was shown.
    script_.Message("Conversão realizada com sucesso! Gerado a Chave ");
    d.Click("B_Gravar");
    script_.Verify();
    const rtl::Variant novo = Valor("SELECT SEQUENCIAL_TITULO_DESTINO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER "
                                    "WHERE SEQUENCIAL_TITULO_ORIGEM = 33004");
    // Stops the test here on a missing conversion, because the filter and all later checks are
    // built from this key.
    ASSERT_FALSE(novo.IsNull());
    EXPECT_EQ(script_.Shown().back().find(novo.AsString()) != std::string::npos, true) << script_.Shown().back();
    // The same button now undoes the conversion, which is why the later clicks on B_Gravar bring
    // up the undo question.
    EXPECT_EQ(t.B_Gravar->Caption(), "&Desfazer");
    EXPECT_TRUE(t.b_imprime->Enabled());
    const std::string filtro = " WHERE SEQUENCIAL_TITULO_RECEBER = " + novo.AsString();
    EXPECT_EQ(Valor("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER" + filtro).AsString(), "7788/2");
    EXPECT_EQ(Valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER" + filtro).AsString(), ".");
    // "Atualizado": 3,120.00 less its 5% discount, still due until 09/02/2027.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.TITULO_RECEBER" + filtro).AsFloat(), 2964.00);
    // The title stores the account's key, 102, and not the number 0098765 that was typed.
    EXPECT_DOUBLE_EQ(Valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.TITULO_RECEBER" + filtro).AsFloat(), 102);

    // With a slip row the undo is refused and the stored slip is what printing opens.
    Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
         "DATA_CRIACAO) VALUES (9100, :s, 'x.pdf', SYSDATE)", {novo});
    d.Click("b_imprime");
    // Printing asks for the new title's key, once, and not for that of the title being converted,
    // 33004.
    EXPECT_EQ(t.abertos, std::vector<double>{novo.AsFloat()});
    // The question comes first and the refusal after the Yes, so both boxes have to be scripted,
    // in this order.
    script_.Message("Deseja realmente desfazer a Conversão do Título?", ui::mrYes);
    script_.Message("Operação não permitida o boleto já foi impresso!");
    d.Click("B_Gravar");
    script_.Verify();
    EXPECT_FALSE(Valor("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER" + filtro).IsNull());

    // With the slip row gone, nothing else has changed, and the same click now goes through.
    Exec("DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO = 9100");
    script_.Message("Deseja realmente desfazer a Conversão do Título?", ui::mrYes);
    script_.Message("Conversão desfeita com sucesso!");
    d.Click("B_Gravar");
    script_.Verify();
    // The number was 7788/2 before, so a null here means that the undo deleted the new title's
    // row.
    EXPECT_TRUE(Valor("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER" + filtro).IsNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER").AsInt64(), 0);
    EXPECT_EQ(t.B_Gravar->Caption(), "&Gravar");
    EXPECT_FALSE(t.b_detalhe->Enabled());
}

// A substitute takes the place of its title: the title is settled by
// conversion for its open value and the undo opens it again; a complementary
// slip leaves it open.
TEST_F(BoletoComplementarTest, ASubstituteSettlesTheTitleItReplacesAndItsUndoReopensIt) {
    // A value of its own for this test, which the received value and the receipt below must
    // repeat: 2718.45.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 2718.45 WHERE SEQUENCIAL_TITULO_RECEBER = 33004");
    struct Caso {
        const char* origem;
        const char* depois;  // the title's settlement date and received value after the conversion
    } casos[] = {{"C", "aberto 0.00"}, {"S", "18/12/2026 2718.45"}};
    // Folds date and value into one text, with 'aberto' for a null date and 0 for a null value, so
    // an open title reads "aberto 0.00" and a settled one "18/12/2026 2718.45".
    const std::string situacao =
        "SELECT NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), 'aberto') || ' ' || TO_CHAR(NVL(VALOR_RECEBIDO, 0), 'FM9990.00') "
        "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 33004";
    // Both cases convert the same title, so the second depends on the undo at the end of the
    // first.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        auto& t = Abre(33004);
        // Set after the screen is shown and before the save, whose outcome it decides: "C" leaves
        // the title open, "S" settles it.
        t.v_origem_processo = c.origem;
        TFormDriver d(t);
        d.SetText("edtBanco", "237");
        d.Focus("edtContaCorrente");
        d.SetText("edtContaCorrente", "0098765");
        d.Focus("edtTitulo");
        // Chooses the open value, so the 5% discount seen in the previous test stays out and the
        // full 2718.45 is settled.
        d.Select("cxRadioGroupValor", "Aberto");
        script_.Message("Conversão realizada com sucesso! Gerado a Chave ");
        d.Click("B_Gravar");
        script_.Verify();
        EXPECT_EQ(Valor(situacao).AsString(), c.depois);
        if (std::string(c.origem) == "S")
            EXPECT_EQ(Valor("SELECT TO_CHAR(F.VALOR_BRUTO, 'FM9990.00') || ' ' || TO_CHAR(F.VALOR_LIQUIDO, 'FM9990.00') "
                            "|| ' ' || T.TIPO FROM KORVA_FIN.RECEBIMENTO_FATURA F JOIN KORVA_FIN.TIPO_BAIXA T "
                            "ON T.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA WHERE F.SEQUENCIAL_TITULO_RECEBER = 33004")
                          .AsString(),
                      "2718.45 2718.45 V");
        script_.Message("Deseja realmente desfazer a Conversão do Título?", ui::mrYes);
        script_.Message("Conversão desfeita com sucesso!");
        d.Click("B_Gravar");
        script_.Verify();
        EXPECT_EQ(Valor(situacao).AsString(), "aberto 0.00");
        // The undo removes the receipt row itself; it doesn't leave it beside a reopened title.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 33004")
                      .AsInt64(),
                  0);
    }
}

}  // namespace
