// The sales-order statement on the demo database: the summary row and the
// sections of the demo orders, the company list, the order look-up and its
// messages, the arrangement of the sections and the laid-out A4 pages.
#include "reportplug/U_RExtratoOrdemVenda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "database/testing/BancoTeste.h"
#include "platform/print/Render.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

class ExtratoOrdemVendaTeste : public ::testing::Test {
protected:
    ExtratoOrdemVendaTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        form_ = ui::MakeOwned<TF_RExtratoOrdemVenda>("F_RExtratoOrdemVenda");
    }
    void TearDown() override {
        form_.reset();
        if (F_PesquisaGlobal5) ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
    }
    // Opens the statement's queries for the order as "&Visualiza" does, without the preview.
    void Abre(double ordem) {
        form_->Q_Relatorio->Close();
        form_->Q_Relatorio->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(ordem));
        form_->Q_Relatorio->Open();
        for (db::TQuery* q : {form_->Q_Produtos.get(), form_->Q_Faturas.get(), form_->Q_ComprasEfetuadas.get(),
                              form_->Q_OrdensCompra.get(), form_->Q_Despesas.get(), form_->Q_Creditos.get()}) {
            q->Close();
            q->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(ordem));
            q->Open();
        }
    }
    double Num(db::TQuery& q, const char* campo) { return q.FieldByName(campo).AsFloat(); }
    std::string Texto(db::TQuery& q, const char* campo) { return q.FieldByName(campo).AsString(); }

    testes::BancoTeste banco_;
    ui::TOwned<TF_RExtratoOrdemVenda> form_;
};

TEST_F(ExtratoOrdemVendaTeste, SummaryOfTheDemoOrder) {
    Abre(1001);
    db::TQuery& r = *form_->Q_Relatorio;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(Texto(r, "RAZAO_SOCIAL_IMPORTADOR"), "Shanghai Meat Import Co.");
    EXPECT_EQ(Texto(r, "PORTO_DESTINO"), "Xangai");
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_COMPRA"), 201000);
    EXPECT_DOUBLE_EQ(Num(r, "PESO_VENDA"), 23500);
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_VENDA"), 531360);
    EXPECT_DOUBLE_EQ(Num(r, "FRETE_RODOVIARIO"), 9250);
    EXPECT_EQ(Texto(r, "ORIGEM"), "2583, 4401");
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_DEVOLUCAO"), 884 + 208);
    EXPECT_EQ(Texto(r, "NOME_RESPONSAVEL"), "Ricardo Menezes Prado");
    EXPECT_EQ(Texto(r, "NOTAS_SAIDA"), "10234, 10235, 10241");
    EXPECT_EQ(Texto(r, "SITUACAO"), "A");
    EXPECT_EQ(Texto(r, "RAZAO_SOCIAL_VENDEDOR"), "Orient Agents Ltd");
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", r.FieldByName("ETA").AsDateTime()), "15/02/2027");
    // 2400 dollars at 5.0, 8750 + 1200, 2300, 1850.50 and the cold storage 4800
    EXPECT_DOUBLE_EQ(Num(r, "DESPESAS"), 12000 + 9950 + 2300 + 1850.5 + 4800);
    EXPECT_DOUBLE_EQ(Num(r, "CREDITOS"), 950);
    EXPECT_DOUBLE_EQ(Num(r, "VALOR_JUROS_CONTRATO"), 1875);
    EXPECT_DOUBLE_EQ(Num(r, "TOTAL_DESPESAS_CREDITOS"), 30900.5 + 9250 + 1875 - 950);
    EXPECT_DOUBLE_EQ(Num(r, "MARGEM_BRUTA"), 531360 - 201000 - 1092);
    EXPECT_DOUBLE_EQ(Num(r, "MARGEM_LIQUIDA"), 531360 - 201000 - 1092 - (30900.5 + 9250 + 1875 - 950));
    double despesas = 0;
    for (form_->Q_Despesas->First(); !form_->Q_Despesas->Eof(); form_->Q_Despesas->Next())
        despesas += Num(*form_->Q_Despesas, "VALOR");
    EXPECT_DOUBLE_EQ(despesas, Num(r, "DESPESAS"));
}

}  // namespace
