#pragma once
// The order list on a copy of the demo database, with the error form and the
// global search the editor's pages open, under a scripted interaction.
#include <gtest/gtest.h>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "platform/ui/ScriptedInteraction.h"

class ListaOrdemVendaTeste : public ::testing::Test {
protected:
    ListaOrdemVendaTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        lista_ = ui::MakeOwned<TF_OrdemVendaExportacao>("F_OrdemVendaExportacao");
    }
    void TearDown() override {
        lista_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }

    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_OrdemVendaExportacao> lista_;
};
