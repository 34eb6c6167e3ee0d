// The invoice editor's expense, dispatch and history pages on invoice 5550:
// forecast against realized per account, the forecast's account rule, the
// dispatches and the status that follows the history.
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceDespesas.h"

#include <gtest/gtest.h>

#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceHistorico.h"
#include "exportorders/orders/tests/FinanceiroOrdemVendaTeste.h"
#include "platform/ui/Graphics.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

using DespesasInvoiceTeste = FinanceiroOrdemVendaTeste;

TEST_F(DespesasInvoiceTeste, SummaryAndTheForecastsAccountRule) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.Select("PageControl1", "Despesas");
        TPaginaDespesasInvoice& p = *e.PaginaDespesas;
        EXPECT_EQ(p.pcDespesas->ActivePage(), p.tsDespesasPrevistas);
        ASSERT_EQ(p.Q_NotasDespesa->RecordCount(), 1);
        EXPECT_EQ(p.Q_NotasDespesa->FieldByName("VALOR").AsFloat(), 1200);
        // forecast 1 000, realized 1 200: the difference −200 in red
        ASSERT_EQ(p.Q_Despesas->RecordCount(), 1);
        EXPECT_EQ(p.Q_Despesas->FieldByName("DIFERENCA").AsFloat(), -200);
        EXPECT_EQ(p.DTVDespesas->CellStyle(p.DTVDespesas->FindColumn("DIFERENCA")).FontColor, ui::clRed);
        EXPECT_NE(p.DTVDespesas->CellStyle(p.DTVDespesas->FindColumn("PREVISTO")).FontColor, ui::clRed);
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao", [&](TFormDriver& f) {
            db::TQuery& q = *p.Q_DespesasPrevisao;
            EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
            struct Caso {
                const char* conta;
                Variant esperada;  // the account kept
            };
            // an account with sub-accounts stays empty; the head office's leaf is accepted for the branch
            for (const Caso& c : {Caso{"5550", Variant::Null()}, Caso{"9999", Variant::Null()}, Caso{"5552", Variant(5552)}}) {
                SCOPED_TRACE(c.conta);
                f.SetText("edtConta", c.conta);
                f.Focus("edtValor");
                EXPECT_EQ(q.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant().IsNull(), c.esperada.IsNull());
                if (!c.esperada.IsNull())
                    EXPECT_EQ(q.FieldByName("DESCRICAO_CONTA_CONTABIL").AsString(), "DESPACHO ADUANEIRO");
            }
            f.SetText("edtValor", "300");
            f.Click("B_Grava");
        });
        i.Click("btnInserirDespesasPrevisao");
        EXPECT_EQ(p.Q_DespesasPrevisao->RecordCount(), 2);
    });
    script_.Verify();
    EXPECT_EQ(Texto("SELECT CODIGO_EMPRESA || '/' || CODIGO_CONTA_CONTABIL || '/' || VALOR || '/' || USUARIO_CRIACAO"
                    " FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE = 5550 AND VALOR = 300"),
              "2/5552/300/KORVA");
}

TEST_F(DespesasInvoiceTeste, UnderOsgtWithoutInvoicePermissionForecastsAreOnlyShown) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.Select("PageControl1", "Despesas");
        TPaginaDespesasInvoice& p = *e.PaginaDespesas;
        p.ParametroExportacao = [](const char* c) { return Variant(std::string(c) == "UTILIZA_INTEGRACAO_OSGT" ? 1 : 0); };
        // with a forecast: "Inclui Item" shows the current one read-only
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao", [&](TFormDriver& f) {
            auto& ed = static_cast<TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao&>(f.Form());
            EXPECT_EQ(p.Q_DespesasPrevisao->FieldByName("ID_INVOICE_DESPESA_PREVISAO").AsInteger(), 5550);
            EXPECT_FALSE(ed.B_Grava->Enabled());
            EXPECT_FALSE(ed.edtConta->Enabled());
            EXPECT_FALSE(ed.btnContaContabil->Enabled());
            f.Click("B_Sair");
        });
        i.Click("btnInserirDespesasPrevisao");
        // without: nothing opens
        banco_.Host().Execute("DELETE FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE = 5550");
        p.Q_DespesasPrevisao->Close();
        p.Q_DespesasPrevisao->Open();
        i.Select("PageControl1", "Despesas");
        i.Click("btnInserirDespesasPrevisao");
    });
    script_.Verify();
}

TEST_F(DespesasInvoiceTeste, HistoryEntryNeedsAStatusAndTheInvoiceFollowsTheLatest) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        db::TQuery& inv = static_cast<db::TQuery&>(*e.DS_Invoice.DataSet());
        EXPECT_EQ(inv.FieldByName("DESCRICAO_SITUACAO").AsString(), "Documentos Enviados");
        i.Select("PageControl1", "Histórico");
        TPaginaHistoricoInvoice& h = *e.PaginaHistorico;
        ASSERT_EQ(h.Q_OrdemVendaHistorico->RecordCount(), 1);
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoiceHistorico", [&](TFormDriver& f) {
            auto& ed = static_cast<TF_OrdemVendaExportacaoDetalheInvoiceHistorico&>(f.Form());
            f.SetText("edtData", "17/12/2026");
            f.SetText("mmDescricao", "Documentos devolvidos pelo banco para correção");
            script_.Message("É obrigatório informar a situação da Invoice!");
            f.Click("B_Grava");
            EXPECT_TRUE(ed.Visible());
            f.SetText("dbSituacao", "1");
            f.Focus("edtData");
            EXPECT_EQ(h.Q_OrdemVendaHistorico->FieldByName("DESCRICAO_SITUACAO").AsString(), "Em Aberto");
            f.Click("B_Grava");
        });
        i.Click("b_Add_Documento");
        // the latest entry's status is the invoice's, shown on "Geral"
        EXPECT_EQ(Numero("SELECT ID_SITUACAO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5550"), 1);
        EXPECT_EQ(inv.FieldByName("DESCRICAO_SITUACAO").AsString(), "Em Aberto");
        // deleting it gives the invoice the status of the entry before
        i.Select("PageControl1", "Histórico");
        h.AbreHistorico();
        ASSERT_TRUE(h.Q_OrdemVendaHistorico->Locate("DESCRICAO_SITUACAO", Variant(std::string("Em Aberto"))));
        script_.Message("Deseja excluir", ui::mrYes);
        i.Click("b_exl_Documento");
        EXPECT_EQ(Numero("SELECT ID_SITUACAO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5550"), 2);
        EXPECT_EQ(inv.FieldByName("DESCRICAO_SITUACAO").AsString(), "Documentos Enviados");
    });
    script_.Verify();
}

TEST_F(DespesasInvoiceTeste, DispatchSavesTheEditedInvoiceFirst) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.SetText("edtNumeroReserva", "BK-5550");
        i.Select("PageControl1", "Envio de Documentos");
        TPaginaHistoricoInvoice& h = *e.PaginaHistorico;
        EXPECT_EQ(h.Q_InvoiceEnvioBanco->RecordCount(), 1);
        i.Click("b_adiciona");
        EXPECT_EQ(Texto("SELECT NUMERO_RESERVA FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5550"), "BK-5550");
        i.TypeInCell("cxGrid1DBTableView1", "NUMERO_COURRIER", "9876543210");
        h.Q_InvoiceEnvioBanco->Post();
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.INVOICE_ENVIO_BANCO WHERE ID_INVOICE = 5550"), 2);
    });
    script_.Verify();
}

// "Pedidos Gerados": the sales order of the invoice's container with its
// item, product and output invoice, opened when the page shows.
TEST_F(DespesasInvoiceTeste, GeneratedOrdersOfTheInvoicesContainers) {
    banco_.Host().Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                          "QUANTIDADE, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO) VALUES (99550, 5550, 5101, 10, 8, 80)");
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        db::TQuery& q = *e.PaginaHistorico->Q_PedidosGerados;
        EXPECT_FALSE(q.Active());
        i.Select("PageControl1", "Pedidos Gerados");
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName("NOTA_SAIDA").AsString(), "5550");
        EXPECT_EQ(q.FieldByName("CODIGO_PRODUTO").AsString(), "1001");
        EXPECT_EQ(q.FieldByName("QUANTIDADE_EXPEDIDO").AsFloat(), 8);
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 5550);
        EXPECT_EQ(e.PaginaHistorico->DBTVPedidosGerados->ChooserRowCount(), 1);
    });
    script_.Verify();
}

}  // namespace
