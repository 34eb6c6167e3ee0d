// The settlement screen driven as a user would: criteria, gathering titles
// by key, number, bar code and reference, the title picker, and the guards
// of "&Baixar".
#include <gtest/gtest.h>

#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/print/Printers.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/ui/ScriptedInteraction.h"
#include "settlement/U_LiquidacaoTitulo_ImprimeRecibo.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/U_Liquidacao_Titulo_Seleciona_Titulo.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;
using ui::TFormDriver;

class LiquidacaoTituloTest : public ::testing::Test {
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
    TF_Liquidacao_Titulo& AbreTela() {
        tela_ = ui::MakeOwned<TF_Liquidacao_Titulo>("F_Liquidacao_Titulo");
        tela_->Show();
        return *tela_;
    }
    void Executa(const std::string& sql, const std::vector<Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    // An open title of company 1, local company 1.
    void NovoTitulo(int chave, const std::string& numero, int cliente, double valor, rtl::TDateTime vencimento,
                    int empresa = 1, int indice = 1) {
        Executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
            "VALOR, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (:c, :e, 1, :n, :cl, :i, :em, :v, :v2, :va, 1, "
            "'A')",
            {Variant(chave), Variant(empresa), Variant(numero), Variant(cliente), Variant(indice),
             Variant::FromDate(EncodeDate(2026, 11, 1)), Variant::FromDate(vencimento), Variant::FromDate(vencimento),
             Variant(valor)});
    }
    std::vector<double> Listados() {
        std::vector<double> r;
        db::TQuery& q = *tela_->Q_Titulo_Aberto;
        if (!q.Active()) return r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        return r;
    }
    std::vector<double> Chaves(int chave) {
        std::vector<double> r;
        auto st = banco_.Host().Prepare("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :c ORDER BY NUMERO");
        st->Bind(0, Variant(chave));
        while (st->Step()) r.push_back(st->Column(0).AsFloat());
        return r;
    }
    Variant Valor(const std::string& sql, const std::vector<Variant>& p = {}) { return banco_.Valor(sql, p); }

    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_Liquidacao_Titulo> tela_;
};

TEST_F(LiquidacaoTituloTest, OpeningSetsCompaniesDateAndCriteria) {
    TF_Liquidacao_Titulo& t = AbreTela();
    EXPECT_EQ(t.Local(), 1);
    EXPECT_EQ(t.Empresa(), 0);
    EXPECT_EQ(t.ComboBox1->Text(), "Chave");
    EXPECT_TRUE(t.Edit1->Visible());
    EXPECT_FALSE(t.Edit4->Visible());
    EXPECT_FALSE(t.b_baixar->Enabled());
    // Maria may change the base date
    EXPECT_FALSE(t.DataBase->ReadOnly());
    EXPECT_FALSE(t.B_Caixa->Visible());
    EXPECT_EQ(t.v_impressora_padrao, "");
    EXPECT_EQ(t.LbNacional->Caption(), "Nacional (R$) ");
    script_.Verify();
}

}  // namespace
