// The order's money as a user works it from the order editor: the discounts
// of the "Financeiro" tab with their record editor and searches, the linked
// contracts, the summary, the interest titles and the payment orders.
#include "exportorders/orders/U_OrdemVendaExportacaoFinanceiro.h"

#include <gtest/gtest.h>

#include "common/forms/C_PesquisaGlobal5.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDesconto.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheDesconto.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "exportorders/orders/tests/FinanceiroOrdemVendaTeste.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// The handler for the modal editor is registered first and runs inside the click on
// b_AdicionaDesconto further down, so the checks after that click see the saved result. Two
// refused saves come before the good one in the same open editor, which shows that a refusal
// leaves the typed row usable.
TEST_F(FinanceiroOrdemVendaTeste, DiscountsAreCheckedAgainstTheOrdersInvoicesAndTitles) {
    Altera(5550, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Financeiro");
        TAbaDescontoOrdemVenda& a = *f.AbaFinanceiro->AbaDesconto;
        db::TQuery& q = *a.Q_Desconto;
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName("NUMERO_TITULO").AsString(), "5550-1");
        EXPECT_EQ(a.DTV_Desconto->FooterSummaryTextOf("VALOR_MOEDA_NACIONAL"), "271,61");
        script_.Modal("F_OrdemVendaExportacaoDetalheDesconto", [&](TFormDriver& e) {
            auto& ed = static_cast<TF_OrdemVendaExportacaoDetalheDesconto&>(e.Form());
            // a new discount: value 0, the currency's rate of today and the server's day
            EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TAXA_CAMBIO").AsFloat(), 5.4321);
            EXPECT_EQ(q.FieldByName("DATA_TAXA_CAMBIO").AsDateTime(), rtl::Date());
            EXPECT_EQ(ed.lblCifraMoeda->Caption(), "US$");
            EXPECT_EQ(ed.lblCifraMoedaNacional->Caption(), "R$");
            struct Caso {
                const char* invoice;
                const char* titulo;
                const char* mensagem;
            };
            // Each case breaks one link between order, invoice and title. In the first, title
            // 5550-1 is fine but invoice 5551/A is not of this order; in the second the invoice is
            // right and title 5551-1 is not one of its titles. The second case must stay last: it
            // leaves the valid 5550/A in the invoice box, and the good save below retypes just the
            // title.
            for (const Caso& c : {Caso{"5551/A", "5550-1", "Invoice inexistente ou não pertence a esta ordem de venda !"},
                                  Caso{"5550/A", "5551-1", "Título inexistente ou não pertence a invoice informada !"}}) {
                SCOPED_TRACE(c.invoice);
                e.SetText("edtInvoice", c.invoice);
                e.SetText("edtTitulo", c.titulo);
                script_.Message(c.mensagem);
                e.Click("B_Grava");
                // refused: the row stays in edit with the typed numbers
                EXPECT_EQ(q.State(), db::dsInsert);
                EXPECT_EQ(q.FieldByName("NUMERO_INVOICE").AsString(), c.invoice);
            }
            e.SetText("edtTitulo", "5550-1");
            e.SetText("edtValor", "1500");
            e.SetText("edtValorTaxa", "5,12345");
            // Moving the focus out of the rate box ends its edit, after which the row must hold
            // the product of both boxes: 1500 at 5.12345 gives 7685.175.
            e.Focus("mmMotivo");
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_MOEDA_NACIONAL").AsFloat(), 1500 * 5.12345);
            EXPECT_EQ(ed.txtValorNacional->Caption(), "7.685,175");
            e.Click("B_Grava");
        });
        d.Click("b_AdicionaDesconto");
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_EQ(q.FieldByName("VALOR_MOEDA_NACIONAL").DisplayText(), "7.685,175");
        const int nacional = a.DTV_Desconto->FindColumn("VALOR_MOEDA_NACIONAL");
        // 7685.175 lies halfway between two cents and its binary form can fall to either side, so
        // the last digit is left open. The text must begin with 7.685,1 and have 8 characters,
        // which allows 7.685,17 and 7.685,18 but not the three decimals of DisplayText.
        EXPECT_EQ(a.DTV_Desconto->CellText(nacional).substr(0, 7), "7.685,1");
        EXPECT_EQ(a.DTV_Desconto->CellText(nacional).size(), 8u);
        Sai(d);
    });
    script_.Verify();
    // The row stores keys, not the typed numbers: invoice 5550/A and title 5550-1 both became key
    // 5550. The rate keeps its five decimals and reads back with a comma, because the database
    // turns it to text in the session's number format.
    EXPECT_EQ(Texto("SELECT ID_INVOICE || '/' || SEQUENCIAL_TITULO_RECEBER || '/' || VALOR || '/' || VALOR_TAXA_CAMBIO"
                    " FROM KORVA_VEN.ORDEM_VENDA_DESCONTO WHERE ID_ORDEM_VENDA = 5550 AND VALOR = 1500"),
              "5550/5550/1500/5,12345");
}

// The number 12'A holds the character that ends an SQL literal, so a search that pasted it
// unescaped into its statement would fail. The rows below tie that invoice to a title: invoice
// 5559 has container 5559, the container has sales order 5559, and the sales order is related to
// title 5551.
TEST_F(FinanceiroOrdemVendaTeste, TitleSearchOfAnInvoiceNumberWithAQuote) {
    banco_.Host().Execute(
        "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, CODIGO_EMPRESA, NUMERO_INVOICE) VALUES (5559, 5550, 2, '12''A')");
    banco_.Host().Execute(
        "INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, NUMERO_CONTAINER, SEQUENCIAL_PEDIDO) VALUES (5559, 5559,"
        " 'MSKU5500090', 5559)");
    banco_.Host().Execute(
        "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (5551, 5559)");
    Altera(5550, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Financeiro");
        db::TQuery& q = *f.AbaFinanceiro->AbaDesconto->Q_Desconto;
        d.ClickNewItemRow("DTV_Desconto");
        // The invoice number goes in before the search button is used, because the search offers
        // the titles of the invoice in the row. Here that leaves one, 5551-1.
        d.TypeInCell("DTV_Desconto", "NUMERO_INVOICE", "12'A");
        script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& s) {
            auto& p = static_cast<TF_PesquisaGlobal5&>(s.Form());
            // An ASSERT inside a lambda returns from that lambda alone. The click on B_OK is then
            // skipped while the outer test goes on, so later failures may just be the result of
            // this one.
            ASSERT_EQ(p.Query->RecordCount(), 1);
            EXPECT_EQ(p.Query->Fields()[0].AsString(), "5551-1");
            s.Click("B_OK");
        });
        d.ClickCellButton("DTV_Desconto", "NUMERO_TITULO");
        EXPECT_EQ(q.FieldByName("NUMERO_TITULO").AsString(), "5551-1");
        d.TypeInCell("DTV_Desconto", "VALOR", "10");
        q.Post();
        EXPECT_EQ(Texto("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_VEN.ORDEM_VENDA_DESCONTO WHERE ID_INVOICE = 5559"), "5551");
        Sai(d);
    });
    script_.Verify();
}

using ResumoFinanceiroTeste = FinanceiroOrdemVendaTeste;

// The two payment rows carry a net value of 0, so both titles are tied to the payment transaction
// and still open in full. The rows are inserted before the editor opens, in time for its queries
// to read them.
TEST_F(ResumoFinanceiroTeste, ContractsSummaryAndInterestTitles) {
    // interest titles of the order: one in US$ (543.21 open is 100.00 at 5.4321), one in R$
    for (const char* sql :
         {"INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
          " DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE, ID_ORDEM_VENDA) VALUES (5550, 2, 5105, 'JR-5550',"
          " TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('10/01/2027', 'DD/MM/YYYY'), 543.21, 2, 5550)",
          "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
          " DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE, ID_ORDEM_VENDA) VALUES (5551, 2, 5105, 'JR-5551',"
          " TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('10/01/2027', 'DD/MM/YYYY'), 200, 1, 5550)",
          "INSERT INTO KORVA_FIN.TRANSACAO_RECEBER_PAGAR (ID_TRANSACAO_RECEBER_PAGAR, SEQUENCIAL_RECEBIMENTO_FATURA,"
          " ID_TRANSACAO_PAGAMENTO) VALUES (5550, 5550, 5550)",
          "INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO)"
          " VALUES (5550, 5550, 0)",
          "INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO)"
          " VALUES (5550, 5551, 0)"})
        banco_.Host().Execute(sql);
    Altera(5550, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Financeiro");
        TAbaFinanceiroOrdemVenda& a = *f.AbaFinanceiro;
        ASSERT_EQ(a.Q_ContratoCambio->RecordCount(), 2);
        EXPECT_EQ(a.Q_ContratoCambio->FieldByName("VALOR_TOTAL_APLICADO").AsFloat(), 800);
        EXPECT_EQ(a.DTVContratoCambio->FooterSummaryTextOf("VALOR"), "800,00");
        // the invoices sold 2 500.00; 800.00 is linked
        EXPECT_EQ(a.lbSaldoAplicacaoContrato->Caption(), "1.700,00");
        struct Caso {
            const char* campo;
            double valor;
        };
        // The expected figures tie together. The net forecast is 2500 + 10 credit - 35 debit =
        // 2475, and the net of the payment orders is 500 advance + 1000 balance + 10 - 35 = 1475.
        // One changed amount in the test data therefore moves several lines of this table.
        for (const Caso& c : {Caso{"VALOR_ESTIMADO_PREVISTO", 2500}, Caso{"VALOR_ADTO_PREVISTO", 0},
                              Caso{"VALOR_ADTO_RECEBIDO", 500}, Caso{"VALOR_SLD_RECEBIDO", 1000},
                              Caso{"VALOR_MOV_DEBITO", 35}, Caso{"VALOR_MOV_CREDITO", 10},
                              Caso{"VALOR_SALDO_PREVISTO", 2500}, Caso{"VALOR_SALDO_RECEBIDO", 1000},
                              Caso{"VALOR_TOTAL_LIQUIDO", 2475}, Caso{"VALOR_TOTAL_LIQUIDO_OP", 1475}}) {
            SCOPED_TRACE(c.campo);
            EXPECT_DOUBLE_EQ(a.Q_ResumoFinanceiro->FieldByName(c.campo).AsFloat(), c.valor);
        }
        db::TQuery& t = *a.Q_TitulosPagarJurosContrato;
        ASSERT_EQ(t.RecordCount(), 2);
        // Locate picks the title by key, so the check does not depend on the row order. The US$
        // title must show 543.21 / 5.4321 = 100, while the 200 of the R$ title is listed
        // unconverted.
        ASSERT_TRUE(t.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(5550)));
        EXPECT_DOUBLE_EQ(t.FieldByName("VALOR_ABERTO").AsFloat(), 100);
        ASSERT_TRUE(t.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(5551)));
        EXPECT_DOUBLE_EQ(t.FieldByName("VALOR_ABERTO").AsFloat(), 200);
        // the payment orders: 5550 is linked by an item and a movement and listed once
        d.Select("PageControl1", "Ordens Pagamento");
        ASSERT_EQ(a.Q_OrdensPagamento->RecordCount(), 2);
        EXPECT_EQ(a.lblAdiantamentos->Caption(), "Adiantamentos (US$)");
        EXPECT_EQ(a.lblTotalLiquido->Caption(), "Total Líquido (US$)");
        EXPECT_EQ(a.qryOPInvoice->FieldByName("DESCRICAO_CLASSE").AsString(), "Adiantamento");
        EXPECT_EQ(a.qryInvoiceContrato->FieldByName("NUMERO_CONTRATO").AsString(), "550001");
        EXPECT_EQ(a.qryMovimentacaoFinanceira->FieldByName("TIPO").AsString(), "DEB");
        // The detail queries follow the current payment order: this move alone must turn the class
        // from Adiantamento to Saldo and the movement from DEB to CRE. The checks also rely on the
        // advance being listed first.
        a.Q_OrdensPagamento->Next();
        EXPECT_EQ(a.qryOPInvoice->FieldByName("DESCRICAO_CLASSE").AsString(), "Saldo");
        EXPECT_EQ(a.qryMovimentacaoFinanceira->FieldByName("TIPO").AsString(), "CRE");
        EXPECT_EQ(a.qryResumoFinanceiroHistorico->RecordCount(), 2);
        Sai(d);
    });
    script_.Verify();
}

// The balance is the sale of the invoices less what the contracts have applied. Order 5301 has no
// contract, so its whole 57.314,96 stays to be linked; order 5551 loses its invoice before the
// editor opens and must show 0,00, not a blank.
TEST_F(ResumoFinanceiroTeste, OrdersWithoutContractsItemsOrInvoices) {
    struct Caso {
        int ordem;
        const char* preparo;
        const char* saldo;
    };
    // without contracts: the whole sale of the invoices; without invoices: nothing
    for (const Caso& c : {Caso{5301, "", "57.314,96"},
                          Caso{5551, "DELETE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5551", "0,00"}}) {
        SCOPED_TRACE(c.ordem);
        if (*c.preparo) banco_.Host().Execute(c.preparo);
        Altera(c.ordem, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
            d.Select("PageControl1", "Financeiro");
            TAbaFinanceiroOrdemVenda& a = *f.AbaFinanceiro;
            EXPECT_TRUE(a.Q_ContratoCambio->IsEmpty());
            EXPECT_EQ(a.lbSaldoAplicacaoContrato->Caption(), c.saldo);
            EXPECT_EQ(a.Q_ResumoFinanceiro->FieldByName("VALOR_ADTO_RECEBIDO").AsFloat(), 0);
            d.Select("PageControl1", "Ordens Pagamento");
            EXPECT_TRUE(a.Q_OrdensPagamento->IsEmpty());
            EXPECT_EQ(a.lblAdiantamentos->Caption(), "Adiantamentos ()");
            // The zero estimate holds just for the order whose invoice was deleted. Order 5301
            // keeps its invoices, so the same check would be wrong there.
            if (c.ordem == 5551) EXPECT_EQ(a.Q_ResumoFinanceiro->FieldByName("VALOR_ESTIMADO_PREVISTO").AsFloat(), 0);
            Sai(d);
        });
    }
    script_.Verify();
}

}  // namespace
