// The host's goods-return, payable-approval and client-history forms as the
// receipt screens reach them: through the global instances a test assigns.
#include "platform/host/TF_DevolucaoMercadoria.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "platform/rtl/DateTime.h"

namespace {

using namespace hostscreens;
using rtl::Variant;

// Screens reach the form by the global pointer, which borrows a local object here and is therefore
// cleared before that object goes.
TEST(FormulariosHost, GoodsReturnFormThroughItsGlobalInstance) {
    testes::BancoTeste banco("KORVA", true);
    TF_DevolucaoMercadoria devolucao;
    F_DevolucaoMercadoria = &devolucao;
    F_DevolucaoMercadoria->RaruzoRadioGroup2.ItemIndex = 1;  // "Integral"
    for (double produto : {10.0, 20.0}) {
        F_DevolucaoMercadoria->Q_WorkItemPedido.Append();
        F_DevolucaoMercadoria->Q_WorkItemPedido.FieldByName("SEQUENCIAL_PRODUTO").SetAsFloat(produto);
        F_DevolucaoMercadoria->Q_WorkItemPedido.Post();
    }
    // After the last Post the cursor stands on product 20. First moves it to 10, the row
    // B_RetiraItemClick then removes, leaving 20.
    F_DevolucaoMercadoria->Q_WorkItemPedido.First();
    F_DevolucaoMercadoria->B_RetiraItemClick();
    EXPECT_EQ(F_DevolucaoMercadoria->Q_WorkItemPedido.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(F_DevolucaoMercadoria->Q_WorkItemPedido.FieldByName("SEQUENCIAL_PRODUTO").AsFloat(), 20);

    // the open titles of the return: LOCAL 0 takes every local company
    db::TQuery& q = F_DevolucaoMercadoria->Q_Titulo_Aberto;
    q.ParamByName("DATA_BASE").SetAsDate(rtl::EncodeDate(2026, 12, 10));
    q.ParamByName("EMPRESA").SetAsInteger(0);
    q.ParamByName("LOCAL").SetAsInteger(0);
    q.Open();
    bool titulo1 = false, titulo3 = false;
    for (q.First(); !q.Eof(); q.Next()) {
        // The |= keeps a hit from any row, so the result depends neither on the order of the rows
        // nor on other titles in the model database.
        titulo1 |= q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger() == 1;
        titulo3 |= q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger() == 3;  // settled
    }
    EXPECT_TRUE(titulo1);
    EXPECT_FALSE(titulo3);
    F_DevolucaoMercadoria = nullptr;
}

// No database object is made here: Q_Titulo takes a row in memory by Append and Post, and the
// history query, left unopened, counts as empty. Both pointers are cleared before the local forms
// go.
TEST(FormulariosHost, ApprovalAndHistoryRows) {
    TF_AprovacaoTituloPagar aprovacao;
    TF_Historico_Cliente_Detalhe historico;
    F_AprovacaoTituloPagar = &aprovacao;
    F_Historico_Cliente_Detalhe = &historico;
    F_AprovacaoTituloPagar->Q_Titulo.Append();
    F_AprovacaoTituloPagar->Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(7);
    F_AprovacaoTituloPagar->Q_Titulo.Post();
    F_AprovacaoTituloPagar->Timer1.Enabled = false;
    EXPECT_DOUBLE_EQ(F_AprovacaoTituloPagar->Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), 7);
    EXPECT_TRUE(F_Historico_Cliente_Detalhe->Q_Titulo.IsEmpty());
    F_AprovacaoTituloPagar = nullptr;
    F_Historico_Cliente_Detalhe = nullptr;
}

}  // namespace
