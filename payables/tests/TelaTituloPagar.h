#pragma once
// The payable-title screens on the demo database: a fixed clock (18/12/2026
// 10:00), company 1 chosen, scripted interaction, the list made on first use.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"

namespace testes {

// The text of a PDF file as pdftotext lays it out.
inline std::string TextoPdf(const std::string& pdf) {
    std::string saida;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r"), pclose);
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p.get())) > 0;) saida.append(buf, n);
    return saida;
}

class TelaTituloPagar : public ::testing::Test {
protected:
    explicit TelaTituloPagar(const char* usuario = "KORVA") : banco_(usuario, true) {
        banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {rtl::Variant(1)});
    }
    ~TelaTituloPagar() override {
        lista_.reset();
        rtl::SetClock(nullptr);
    }
    TF_Titulo_Pagar& Lista() {
        if (!lista_) {
            lista_ = ui::MakeOwned<TF_Titulo_Pagar>("F_Titulo_Pagar");
            lista_->Show();
        }
        return *lista_;
    }
    // The list searched with every state box checked.
    db::TQuery& PesquisaTodos() {
        TF_Titulo_Pagar& l = Lista();
        l.CheckBox1->SetChecked(true);
        l.CheckBox2->SetChecked(true);
        l.CheckBox3->SetChecked(true);
        l.B_Pesquisa->Click();
        return *l.Q_TituloPagar;
    }
    // Every state listed, the row of `chave` current and in edit state.
    db::TQuery& EditaTitulo(int chave) {
        db::TQuery& q = PesquisaTodos();
        EXPECT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", rtl::Variant(chave)));
        q.Edit();
        return q;
    }
    void Sql(const std::string& s, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(s, p); }
    rtl::Variant Valor(const std::string& s) { return banco_.Valor(s); }

    BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    ui::TOwned<TF_Titulo_Pagar> lista_;
};

}  // namespace testes
