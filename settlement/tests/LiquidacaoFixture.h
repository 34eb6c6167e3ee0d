#pragma once
// What the settlement tests share: the demo database under Maria with company
// 1 as the session's company, the error form and search dialogs, no default
// printer, the scripted interaction and the settlement screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "database/testing/BancoTeste.h"
#include "platform/print/Printers.h"
#include "platform/ui/ScriptedInteraction.h"
#include "settlement/U_Liquidacao_Titulo.h"

class LiquidacaoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        F_PesquisaGlobal2 = &ui::Application().CreateForm<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        print::SetDefaultPrinterForTesting(std::string());
        // the company the host's session names (DBSync)
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        q.ExecSQL();
    }
    void TearDown() override {
        tela_.reset();
        print::SetDefaultPrinterForTesting(std::nullopt);
        ui::Application().FreeComponent(*F_PesquisaGlobal2);
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    void Executa(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return banco_.Valor(sql, p); }

    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_Liquidacao_Titulo> tela_;
};
