// The cashier: the user's cashier proposed and checked, the choices by its
// situation, each operation confirmed by the user's password and kept as a
// cashier event with the text printed for it (port bytes as golden files).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/db/engine/Senha.h"
#include "platform/rtl/DateTime.h"
#include "settlement/Controles.h"
#include "settlement/U_Liquidacao_Titulo_Caixa.h"
#include "settlement/tests/LiquidacaoFixture.h"
#include "settlement/tests/PortaCaixaTeste.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Each test starts from an empty event table. The rows it writes with Evento therefore decide what
// the dialog offers, and Ultima and porta_ show what a confirmed operation left behind.
class LiquidacaoCaixaTest : public LiquidacaoFixture {
protected:
    void SetUp() override {
        LiquidacaoFixture::SetUp();
        // The clock stands still at 17:05: 17 * 60 + 5 is 1025 minutes, divided by the 1440 of a
        // day and added to the date. The golden files are compared byte for byte, so a printed
        // time must not vary between runs.
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 10) + (17 * 60 + 5) / 1440.0; });
        Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1, AUTENTICA_DOCUMENTO_LIQUIDACAO = 1");
        conta_ = Valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = '56789'")
                     .AsInt64();
        Executa("DELETE FROM KORVA_FIN.CAIXA_FINANCEIRA");
        // the login the password check repeats, and Maria's stored credential
        db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
        banco.Params().SetValue("SERVER NAME", banco_.Path());
        banco.Params().SetValue("USER NAME", "MARIA");
        const std::string salt = "8f1c0d2e3b4a59687766554433221100";
        Executa("INSERT INTO KORVA.USUARIO_SENHA (USUARIO, SALT, HASH, ITERACOES) VALUES ('MARIA', :s, :h, 1000)",
                {Variant(salt), Variant(db::HashSenha("Segredo-42", salt, 1000))});
    }
    // The database found by name and the clock outlive the test object, so both are put back
    // before the base fixture is taken down.
    void TearDown() override {
        db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
        banco.Params().Clear();
        rtl::SetClock({});
        LiquidacaoFixture::TearDown();
    }
    // Writes the event straight into the table, without the dialog. The amount is passed positive
    // even for '-', as the type carries the sign. Ultima relies on the rising sequence key.
    void Evento(const char* tipo, double valor, int sequencial) {
        Executa("INSERT INTO KORVA_FIN.CAIXA_FINANCEIRA (ID_CAIXA_FINANCEIRA, SEQUENCIAL_CONTA_CORRENTE, VALOR, TIPO, "
                "SEQUENCIAL, USUARIO, DATA) VALUES (KORVA_FIN.SQ_CAIXA_FINANCEIRA.NEXTVAL, :c, :v, :t, :s, 'MARIA', "
                "SYSDATE)",
                {Variant(conta_), Variant(valor), Variant(std::string(tipo)), Variant(sequencial)});
    }
    // The cashier opened from the settlement screen; f drives it.
    void Caixa(std::function<void(TFormDriver&, TF_Liquidacao_Titulo_Caixa&)> f) {
        tela_ = ui::MakeOwned<TF_Liquidacao_Titulo>("F_Liquidacao_Titulo");
        tela_->Show();
        TFormDriver d(*tela_);
        // The handler is registered before the click, because the click opens the dialog modally.
        // An accepted operation closes the form itself, so Close is called just for one that is
        // still visible.
        script_.Modal("F_Liquidacao_Titulo_Caixa", [f](TFormDriver& c) {
            f(c, dynamic_cast<TF_Liquidacao_Titulo_Caixa&>(c.Form()));
            if (c.Form().Visible()) c.Close();
        });
        d.Click("B_Caixa");
        script_.Verify();
    }
    int64_t Linhas() { return Valor("SELECT COUNT(*) FROM KORVA_FIN.CAIXA_FINANCEIRA").AsInt64(); }
    // The newest event comes first through the descending key, and its value is the one taken. The
    // column name is joined into the text because SQL cannot bind a name as a parameter.
    std::string Ultima(const char* coluna) {
        return Valor(std::string("SELECT ") + coluna +
                     " FROM KORVA_FIN.CAIXA_FINANCEIRA ORDER BY ID_CAIXA_FINANCEIRA DESC")
            .AsString();
    }
    PortaCaixaTeste porta_;
    int64_t conta_ = 0;
};

TEST_F(LiquidacaoCaixaTest, UserWithoutEventsIsProposedAnInvalidAccount) {
    // The test body only looks at the controls, so this message comes from the dialog's own course
    // and has to be scripted before Caixa runs.
    script_.Message("Número de Conta Corrente Inválido !");
    Caixa([](TFormDriver&, TF_Liquidacao_Titulo_Caixa& f) {
        EXPECT_EQ(f.edCaixaRecebedor->Text(), "0");
        EXPECT_FALSE(f.B_OK->Enabled());
        EXPECT_EQ(f.L_Saldo->Caption(), "0,00");
    });
}

TEST_F(LiquidacaoCaixaTest, OpeningStoresNoValueNorNumberButPrintsTheLastNumber) {
    // The last event is a closing, so the cashier counts as closed and opening is the choice
    // offered. The 41 must not reach the stored row, which is expected to hold 0.
    Evento("F", 0, 41);
    Caixa([](TFormDriver& d, TF_Liquidacao_Titulo_Caixa& f) {
        EXPECT_EQ(f.edCaixaRecebedor->Text(), "56789");
        EXPECT_TRUE(f.RadioOperacao->ItemEnabled(0));
        EXPECT_FALSE(f.RadioOperacao->ItemEnabled(1));
        EXPECT_EQ(f.RadioOperacao->ItemIndex(), 0);
        d.SetText("Senha", "Segredo-42");
        d.Click("B_OK");
    });
    EXPECT_EQ(Ultima("TIPO"), "A");
    EXPECT_EQ(Ultima("VALOR"), "0");
    EXPECT_EQ(Ultima("SEQUENCIAL"), "0");
    EXPECT_EQ(Valor("SELECT KORVA_FIN.PKG_CAIXA_FINANCEIRA.SITUACAO(:c) FROM DUAL", {Variant(conta_)}).AsString(), "A");
    PortaCaixaTeste::ConfereGolden("caixa_abertura.bin", porta_.Bytes());
}

// The balance is 1000 + 334.5 - 100 = 1234.5, shown as "1.234,50" and stored as the value of the
// closing.
TEST_F(LiquidacaoCaixaTest, OpenCashierClosedWithItsBalanceAndBothSummaries) {
    Evento("A", 0, 0);
    Evento("+", 1000, 41);
    Evento("+", 334.5, 42);
    Evento("-", 100, 0);
    Caixa([](TFormDriver& d, TF_Liquidacao_Titulo_Caixa& f) {
        // an open cashier: only transfers and closings, the transfer chosen
        EXPECT_FALSE(f.RadioOperacao->ItemEnabled(0));
        for (int i : {1, 2, 3}) EXPECT_TRUE(f.RadioOperacao->ItemEnabled(i)) << i;
        EXPECT_EQ(f.RadioOperacao->ItemIndex(), 1);
        EXPECT_EQ(f.L_Saldo->Caption(), "1.234,50");
        d.Select("RadioOperacao", "Fechamento");
        // the transfer chosen first checked the automatic transfer
        EXPECT_TRUE(f.cbTransferir->Checked());
        // Unchecked so that the closing is confirmed without a transfer and without a destination
        // account.
        d.Check("cbTransferir", false);
        d.SetText("Senha", "Segredo-42");
        d.Click("B_OK");
    });
    EXPECT_EQ(Ultima("TIPO"), "F");
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.CAIXA_FINANCEIRA ORDER BY ID_CAIXA_FINANCEIRA DESC").AsFloat(),
                     1234.5);
    // The newest event before the closing has number 0, yet 42 is stored: the number comes from
    // the highest one used and not from the latest row.
    EXPECT_EQ(Ultima("SEQUENCIAL"), "42");
    // The printed amount has no thousands separator, unlike the caption. In the literal the hex
    // escape ends before P, which is no hex digit, so the bytes are ESC and then P.
    EXPECT_NE(Ultima("LINHA_IMPRESSA").find("      $1234,50F\x1BP"), std::string::npos);
    EXPECT_EQ(Valor("SELECT KORVA_FIN.PKG_CAIXA_FINANCEIRA.SALDO(:c) FROM DUAL", {Variant(conta_)}).AsFloat(), 0);
    PortaCaixaTeste::ConfereGolden("caixa_fechamento.bin", porta_.Bytes());
}

TEST_F(LiquidacaoCaixaTest, PartialClosingStoresNoNumberAndPrintsNoSummary) {
    Evento("A", 0, 0);
    Evento("+", 80, 7);
    Caixa([](TFormDriver& d, TF_Liquidacao_Titulo_Caixa&) {
        d.Select("RadioOperacao", "Fechamento Parcial");
        d.SetText("Senha", "Segredo-42");
        d.Click("B_OK");
    });
    EXPECT_EQ(Ultima("TIPO"), "P");
    // The event before had number 7, so the 0 shows that a partial closing does not take it over,
    // unlike the full closing.
    EXPECT_EQ(Ultima("SEQUENCIAL"), "0");
    EXPECT_EQ(porta_.Bytes().find("RESUMO"), std::string::npos);
}

TEST_F(LiquidacaoCaixaTest, WrongPasswordWritesNothing) {
    Evento("F", 0, 41);
    // Another letter case, an empty text and a trailing blank: the password is compared exactly,
    // neither folded nor trimmed.
    struct Caso {
        const char* senha;
    } casos[] = {{"segredo-42"}, {""}, {"Segredo-42 "}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.senha);
        const int64_t antes = Linhas();
        Caixa([&](TFormDriver& d, TF_Liquidacao_Titulo_Caixa& f) {
            script_.Message("Senha inválida !");
            d.SetText("Senha", c.senha);
            d.Click("B_OK");
            // A refusal keeps the dialog open, which leaves the closing to Caixa.
            EXPECT_TRUE(f.Visible());
        });
        EXPECT_EQ(Linhas(), antes);
        EXPECT_EQ(porta_.Bytes(), "");
    }
}

TEST_F(LiquidacaoCaixaTest, WithoutAuthenticationNothingGoesToThePortNotEvenTheSpacing) {
    Executa("UPDATE KORVA.CONFIG_KORVA SET AUTENTICA_DOCUMENTO_LIQUIDACAO = 0");
    Evento("F", 0, 41);
    Caixa([](TFormDriver& d, TF_Liquidacao_Titulo_Caixa&) {
        // This button would print the spacing. It is clicked before the confirmation so that both
        // ways to the port are covered by the one check for empty bytes.
        d.Click("SpeedButton1");
        d.SetText("Senha", "Segredo-42");
        d.Click("B_OK");
    });
    EXPECT_EQ(Ultima("TIPO"), "A");
    EXPECT_EQ(porta_.Bytes(), "");
}

TEST_F(LiquidacaoCaixaTest, ClosingWithTransferKeepsTheBalanceReadBeforeIt) {
    Evento("A", 0, 0);
    Evento("+", 500, 3);
    // Counted beforehand, as the fixture's data may already hold transfers; the check below is for
    // exactly one more.
    const int64_t transferencias = Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSFERENCIA_BANCARIA").AsInt64();
    const std::string destino =
        Valor("SELECT NUMERO_CONTA FROM KORVA_FIN.CONTA_CORRENTE WHERE CODIGO_EMPRESA = 1 AND NUMERO_CONTA <> '56789'")
            .AsString();
    Caixa([&](TFormDriver& d, TF_Liquidacao_Titulo_Caixa& f) {
        d.Select("RadioOperacao", "Fechamento");
        d.Check("cbTransferir", true);
        EXPECT_EQ(f.edValor->Text(), "500,00");
        d.SetText("edConta", destino);
        d.SetText("Senha", "Segredo-42");
        d.Click("B_OK");
    });
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSFERENCIA_BANCARIA").AsInt64(), transferencias + 1);
    EXPECT_EQ(Ultima("TIPO"), "F");
    // The transfer takes the 500 out of the cashier, so a balance read after it would no longer be
    // 500. The closing has to keep the amount read first.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.CAIXA_FINANCEIRA ORDER BY ID_CAIXA_FINANCEIRA DESC").AsFloat(),
                     500);
}

}  // namespace
