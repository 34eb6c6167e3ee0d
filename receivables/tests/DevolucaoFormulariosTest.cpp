// The small forms of a goods return as a user works them: the return-reason
// register (a new reason's defaults, the weight-break lock, a reason moving
// between the active and inactive lists) and the manual shipped quantities.
#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/tests/DialogosGlobais.h"
#include "common/routines/U_RotinasGlobais.h"
#include "receivables/U_DevolucaoExportacaoProdutosManual.h"
#include "receivables/U_MotivoDevolucao.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Drives the small forms of a return with scripted clicks and typed text, then checks the outcome
// in their controls, queries and database rows. The handling of a modal form is queued in script_
// before the click that opens it, and Verify follows that click. The fixture holds the list form
// in its last member, so it is destroyed before the dialogs, script and database it works with.
// The manual quantities form is fed differently: it takes its order from shared list 0, which has
// to be set before the form is built.
class MotivoDevolucaoTest : public ::testing::Test {
protected:
    TF_MotivoDevolucao& Abre() {
        lista_ = ui::MakeOwned<TF_MotivoDevolucao>("F_MotivoDevolucao");
        lista_->Show();
        return *lista_;
    }
    // Locate also moves the query to the row it finds, so a successful call picks the reason that
    // a later B_Altera edits or FieldByName reads.
    bool Lista(TF_MotivoDevolucao& l, int codigo) { return l.Q_MotivoDevolucao->Locate("CODIGO_MOTIVO_DEVOLUCAO_VENDA", Variant(codigo)); }

    testes::BancoTeste banco_{"KORVA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    testes::DialogosGlobais dialogos_;
    ui::TOwned<TF_MotivoDevolucao> lista_;
};

TEST_F(MotivoDevolucaoTest, ANewReasonStartsActiveWithConfirmationAndWithoutWeightBreak) {
    TF_MotivoDevolucao& l = Abre();
    EXPECT_TRUE(Lista(l, 1));
    EXPECT_FALSE(Lista(l, 4));  // inactive
    script_.Modal("F_MotivoDevolucaoDetalhe", [](TFormDriver& d) {
        auto& f = static_cast<TF_MotivoDevolucaoDetalhe&>(d.Form());
        EXPECT_EQ(d.Form().ActiveControl()->Name(), "DBEdit1");
        EXPECT_TRUE(f.DBCheckBox3->Checked());
        EXPECT_TRUE(f.DBCheckBox2->Checked());
        EXPECT_FALSE(f.DBCheckBox1->Checked());
        EXPECT_FALSE(f.DBCheckBox1->ReadOnly());
        d.SetText("DBEdit1", "Embalagem violada");
        d.Click("B_Grava");
    });
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
    // The expected defaults are part of the WHERE clause, so a reason saved with a wrong flag
    // yields no row and stops at the null check, before AsInt64 is reached.
    const Variant codigo = banco_.Valor("SELECT CODIGO_MOTIVO_DEVOLUCAO_VENDA FROM KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA "
                                        "WHERE DESCRICAO = 'Embalagem violada' AND ATIVO = 1 AND CONFIRMAR_MOTIVO = 1 "
                                        "AND QUEBRA_PESO = 0");
    ASSERT_FALSE(codigo.IsNull());
    EXPECT_GE(codigo.AsInt64(), 1000);
    EXPECT_TRUE(Lista(l, static_cast<int>(codigo.AsInt64())));
    EXPECT_EQ(l.Q_MotivoDevolucao->FieldByName("DESCRICAO_CONFIRMAR").AsString(), "Sim");
}

TEST_F(MotivoDevolucaoTest, UncheckingActiveMovesTheReasonToTheInactiveList) {
    TF_MotivoDevolucao& l = Abre();
    ASSERT_TRUE(Lista(l, 3));  // a weight-break reason
    script_.Modal("F_MotivoDevolucaoDetalhe", [](TFormDriver& d) {
        auto& f = static_cast<TF_MotivoDevolucaoDetalhe&>(d.Form());
        EXPECT_TRUE(f.DBCheckBox1->ReadOnly());  // it cannot be turned back
        d.Check("DBCheckBox3", false);
        d.Click("B_Grava");
    });
    TFormDriver(l).Click("B_Altera");
    script_.Verify();
    EXPECT_FALSE(Lista(l, 3));
    // The index is set and the handler then called directly, so the list is refilled with inactive
    // reasons before the two lookups.
    l.rdgAtivos->SetItemIndex(1);
    l.rdgAtivosClick();
    EXPECT_TRUE(Lista(l, 3));
    EXPECT_TRUE(Lista(l, 4));
    EXPECT_EQ(banco_.Valor("SELECT ATIVO FROM KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = 3")
                  .AsInt64(),
              0);
}

TEST_F(MotivoDevolucaoTest, ManualQuantitiesOfTheReturnsOrder) {
    // no order in the list: order 0 and nothing listed
    LimpaClausulaIn(0);
    {
        // The inner block destroys this form before list 0 is filled, so the second form starts
        // afresh with the order.
        auto m = ui::MakeOwned<TF_DevolucaoExportacaoProdutosManual>("F_DevolucaoExportacaoProdutosManual");
        m->Show();
        EXPECT_DOUBLE_EQ(m->EditPedido->Value(), 0);
        // Passes both for a query that was left closed and for one that is open without rows.
        EXPECT_FALSE(m->Q_Item_Pedido->Active() && !m->Q_Item_Pedido->IsEmpty());
    }
    InsereClausulaIn(0, Variant(40901));  // the demo's returned order stands for a new one
    auto m = ui::MakeOwned<TF_DevolucaoExportacaoProdutosManual>("F_DevolucaoExportacaoProdutosManual");
    m->Show();
    EXPECT_EQ(m->Label4->Caption(), "Supermercados Planalto Ltda");
    // Typing below goes into the grid's current row, so a single row makes sure item 40901 is the
    // one edited.
    ASSERT_EQ(m->Q_Item_Pedido->RecordCount(), 1);
    TFormDriver d(*m);
    d.TypeInCell("DBGrid1", "Quantidade", "38");
    // The decimal separator is a comma as the user types it: 761,5 is stored as 761.5.
    d.TypeInCell("DBGrid1", "Peso", "761,5");
    // No save button is clicked, so both quantities must have reached the table by the time the
    // form has closed.
    m->Close();
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT QUANTIDADE_FATURAR FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 40901")
                         .AsFloat(),
                     38);
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT QUANTIDADE_PESO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 40901")
                         .AsFloat(),
                     761.5);
}

}  // namespace
