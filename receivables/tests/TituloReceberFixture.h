#pragma once
// The receivable tests' fixture: the demo database as MARIA (both companies),
// the error form, the search dialogs and the scripted interaction.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

class TituloReceberTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo lets MARIA work for company 1 only; these tests use both companies' titles.
        banco_.Host().Execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('MARIA', 2)");
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
    }
    void TearDown() override {
        lista_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    TF_Titulo_Receber_Novo& AbreLista() {
        lista_ = ui::MakeOwned<TF_Titulo_Receber_Novo>("F_Titulo_Receber_Novo");
        lista_->Show();
        return *lista_;
    }
    // The list standing on one title, as a search by key leaves it.
    void PoeNoTitulo(TF_Titulo_Receber_Novo& l, double chave) {
        db::TQuery& q = *l.Q_Titulo_Receber;
        q.Close();
        q.ParamByName("CHAVE").SetAsFloat(chave);
        q.ParamByName("EMPRESA").SetAsFloat(0);
        for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
    }
    // Opens the editor on the title and runs drive inside it.
    void EditaTitulo(double chave,
                     const std::function<void(ui::TFormDriver&, TF_Titulo_Receber_Novo_Detalhe&)>& drive) {
        TF_Titulo_Receber_Novo& l = lista_ ? *lista_ : AbreLista();
        PoeNoTitulo(l, chave);
        script_.Modal("F_Titulo_Receber_Novo_Detalhe",
                      [&](ui::TFormDriver& d) { drive(d, *l.F_Titulo_Receber_Novo_Detalhe); });
        ui::TFormDriver(l).Click("B_Altera");
        script_.Verify();
    }
    static bool Ativo(const TF_Titulo_Receber_Novo& l, const std::string& bloco) {
        return l.Q_Titulo_Receber->SQL().Text().find("/*" + bloco + "(I)*/") != std::string::npos;
    }

    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_Titulo_Receber_Novo> lista_;
};

