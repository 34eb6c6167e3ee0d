// The export order's purchase-order tab, hosted by a bare form: the grid of
// the export order's orders, "Altera" and "Exclui" on the selected row, and
// tying and untying when the export parameters ask for it.
#include "exportorders/purchaseorders/U_OrdemVendaExportacaoOrdemCompra.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/U_Global_Library.h"

namespace {

using rtl::Variant;

// Drives the purchase-order tab against a test database on a bare form: the fixture sets
// Database1's connection parameters, then mounts the tab on a panel. Tests open export order 5701
// of company 2 with Abre and read the rows through Q_OrdemCompra. Two of them also click the tab's
// buttons and check the result both in the grid and by querying the database.
class AbaOrdemCompraTeste : public ::testing::Test {
protected:
    AbaOrdemCompraTeste() : banco_("KORVA", true) {
        auto& p = banco_.Database1().Params();
        p.SetValue("SERVER NAME", banco_.Path());
        p.SetValue("USER NAME", "KORVA");
        p.SetValue("PASSWORD", "segredo");
        p.SetValue("DEFAULT COMPANY", "2");
        editor_ = ui::MakeOwned<ui::TForm>("F_OrdemVendaExportacaoDetalhe");
        auto& aba = ui::CreateControl<ui::TPanel>(*editor_, "tsOrdemCompra", editor_.get());
        aba_.Monta(*editor_, aba);
    }
    // Walks the query to its end, so the cursor no longer stands on a chosen row: call First or
    // Locate before reading or acting on one.
    std::vector<int64_t> Grade() {
        std::vector<int64_t> n;
        auto& q = *aba_.Q_OrdemCompra;
        for (q.First(); !q.Eof(); q.Next()) n.push_back(q.FieldByName("NUMERO_ORDEM_COMPRA").AsVariant().AsInt64());
        return n;
    }
    // Wraps the tab's own search statement as a subquery, so the count follows any change to it;
    // the filter compares formatted text such as 2026/903, not the bare number 903.
    int64_t Livres(const char* numeroOrdem) {
        return banco_.Valor(std::string("SELECT COUNT(*) FROM (") + TAbaOrdemCompraOrdemVenda::SqlOrdensLivres +
                            ") WHERE \"Número Ordem\" = '" + numeroOrdem + "'").AsInt64();
    }

    // Declared first so that it is destroyed last, after the tab and the form that work on it.
    testes::BancoTeste banco_;
    ui::TOwned<ui::TForm> editor_;
    TAbaOrdemCompraOrdemVenda aba_;
};

TEST_F(AbaOrdemCompraTeste, GridShowsTheExportOrdersPurchaseOrdersNewestFirst) {
    aba_.Abre(5701, 2);
    EXPECT_EQ(Grade(), (std::vector<int64_t>{902, 901}));
    aba_.Q_OrdemCompra->First();
    EXPECT_EQ(aba_.Q_OrdemCompra->FieldByName("SITUACAO_COMPRA").AsString(), "Recebimento em Atraso");
    EXPECT_EQ(aba_.Q_OrdemCompra->FieldByName("DESCRICAO_MOEDA_CIFRA").AsString(), "(R$) Real");
    EXPECT_FALSE(aba_.InformarOrdemCompra);
}

TEST_F(AbaOrdemCompraTeste, AlterAndDeleteActOnTheSelectedOlderOrder) {
    aba_.Abre(5701, 2);
    ASSERT_TRUE(aba_.Q_OrdemCompra->Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    {
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        int64_t aberta = 0;
        // The handler runs while Click is still inside the modal form. The result tells failures
        // apart: 0 means the handler never ran, -1 that the form's global was null, 901 that the
        // selected row was opened.
        script.Modal("F_OrdemCompraDiretaDetalhe", [&aberta](ui::TFormDriver& d) {
            aberta = F_OrdemCompraDireta ? F_OrdemCompraDireta->MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsInteger() : -1;
            d.Click("B_Sair");
        });
        aba_.btnAlteraOrdemCompra->Click();
        script.Verify();
        EXPECT_EQ(aberta, 901);
        EXPECT_EQ(Global_Library, nullptr) << "the list's session outlived the command";
    }
    ASSERT_TRUE(aba_.Q_OrdemCompra->Locate("NUMERO_ORDEM_COMPRA", Variant(901)));
    {
        ui::TScriptedInteraction script;
        ui::TInteractionScope escopo(script);
        script.Message("Deseja excluir registro?", ui::mrYes);
        aba_.btnExcluiOrdemCompra->Click();
        script.Verify();
    }
    EXPECT_EQ(Grade(), (std::vector<int64_t>{902}));
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 901").AsInt64(), 0);
}

TEST_F(AbaOrdemCompraTeste, TieAndUntieWhenTheParametersAskForIt) {
    // Must precede Abre: without this setting the first test finds InformarOrdemCompra false after
    // opening.
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET INFORMAR_ORDEM_COMPRA = 1 WHERE CODIGO_EMPRESA = 2");
    aba_.Abre(5701, 2);
    ASSERT_TRUE(aba_.InformarOrdemCompra);
    EXPECT_EQ(Livres("2026/903"), 1);
    aba_.VinculaOrdemCompra(Variant("2026/903"));
    aba_.Abre(5701, 2);
    EXPECT_EQ(Grade(), (std::vector<int64_t>{903, 902, 901}));
    EXPECT_EQ(Livres("2026/903"), 0) << "a second export order's search still offers it";
    ASSERT_TRUE(aba_.Q_OrdemCompra->Locate("NUMERO_ORDEM_COMPRA", Variant(903)));
    // With the parameter on, the same button only unties: no question is scripted, and order 903
    // stays in ORDEM_COMPRA, whereas the previous test's deletion removes 901.
    aba_.btnExcluiOrdemCompra->Click();
    EXPECT_EQ(Grade(), (std::vector<int64_t>{902, 901}));
    EXPECT_EQ(Livres("2026/903"), 1);
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 903").AsInt64(), 1);
}

}  // namespace
