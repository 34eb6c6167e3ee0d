/*
 * Builds one payment form per test on top of a test database, a fixed clock and a scripted set of
 * answers. The constructor prepares clock and company, the first call of Tela creates and shows
 * the form, and the first call of D wraps it in a driver. Tests act through the driver and read
 * the outcome back with SQL over the same banco_. The interaction scope lasts as long as the
 * fixture, and TearDown fails the test when the script reports problems.
 */
#pragma once
// The payment screen of the tests: the demo database on 18/12/2026 at 10:00
// with company 1, the screen shown on first use and driven as a user would;
// every message and dialog is expected by the fixture's script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace testes {

class TelaPagamentoTeste : public ::testing::Test {
public:
    TelaPagamentoTeste() : banco_("KORVA", true) {
        Relogio(rtl::EncodeDate(2026, 12, 18));
        banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {rtl::Variant(1)});
    }
    void TearDown() override { EXPECT_EQ(script_.Problems(), ""); }
    // The driver was built on the form, so it goes first. The payment dialog hook and the clock
    // live outside the fixture and would reach the next test if they were not reset.
    ~TelaPagamentoTeste() override {
        driver_.reset();
        tela_.reset();
        AbreDialogoPagamento = nullptr;
        rtl::SetClock(nullptr);
    }
    static void Relogio(rtl::TDateTime dia) {
        rtl::SetClock([dia] { return dia + rtl::EncodeTime(10, 0, 0); });
    }
    TF_Pagamento_Titulo_Novo& Tela() {
        if (!tela_) {
            tela_ = ui::MakeOwned<TF_Pagamento_Titulo_Novo>("F_Pagamento_Titulo_Novo");
            tela_->Show();
        }
        return *tela_;
    }
    ui::TFormDriver& D() {
        // Calling Tela here means a test that starts with D also gets the form created and shown.
        if (!driver_) driver_ = std::make_unique<ui::TFormDriver>(Tela());
        return *driver_;
    }
    void Sql(const std::string& s, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(s, p); }
    rtl::Variant Valor(const std::string& s) { return banco_.Valor(s); }
    int Conta(const std::string& s) { return static_cast<int>(Valor(s).AsInt64()); }
    // Keys typed one by one under "Chave".
    void PorChave(std::initializer_list<int> chaves) {
        D().Select("ComboBox1", "Chave");
        for (int c : chaves) {
            // The text alone is not enough: focus moves on to edtIndice so that the edit is left
            // after each key.
            D().SetText("Edit1", std::to_string(c));
            D().Focus("edtIndice");
        }
    }
    void Tipo(int tipo) {
        D().SetText("Edit2", std::to_string(tipo));
        D().Focus("edtIndice");
    }
    void Baixar() { D().Click("SpeedButton3"); }
    int Transacoes() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAMENTO"); }

    BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    ui::TOwned<TF_Pagamento_Titulo_Novo> tela_;
    std::unique_ptr<ui::TFormDriver> driver_;
};

}  // namespace testes
