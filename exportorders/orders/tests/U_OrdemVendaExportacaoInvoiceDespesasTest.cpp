// The invoice editor's expense, dispatch and history pages on invoice 5550:
// forecast against realized per account, the forecast's account rule, the
// dispatches and the status that follows the history.
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceDespesas.h"

#include <gtest/gtest.h>

#include <tuple>

#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceHistorico.h"
#include "exportorders/orders/tests/FinanceiroOrdemVendaTeste.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

using DespesasInvoiceTeste = FinanceiroOrdemVendaTeste;

// The added accounts share the number 5553 and have 5550 as parent, which makes 5550 an account
// with sub-accounts. Their keys differ, 5563 for company 1 and 5564 for company 2, so the key kept
// in the forecast row tells which chart the rule chose. They are inserted before the editor opens
// and looks accounts up by number.
TEST_F(DespesasInvoiceTeste, SummaryAndTheForecastsAccountRule) {
    // number 5553 in the head office's chart and in the branch's own: the branch's is taken
    for (auto [codigo, empresa, descricao] :
         {std::tuple{5563, 1, "ARMAZENAGEM MATRIZ"}, std::tuple{5564, 2, "ARMAZENAGEM FILIAL"}})
        banco_.Host().Execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, "
                              "POSSUI_CENTRO_CUSTO, DESCRICAO, ATIVA, CLASSIFICACAO) VALUES (:c, 5553, :e, 5550, 0, :d, 1, "
                              "'4.1.05.003')",
                              {Variant(codigo), Variant(empresa), Variant(descricao)});
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.Select("PageControl1", "Despesas");
        TPaginaDespesasInvoice& p = *e.PaginaDespesas;
        EXPECT_EQ(p.pcDespesas->ActivePage(), p.tsDespesasPrevistas);
        ASSERT_EQ(p.Q_NotasDespesa->RecordCount(), 1);
        EXPECT_EQ(p.Q_NotasDespesa->FieldByName("VALOR").AsFloat(), 1200);
        // forecast 1 000, realized 1 200: the difference −200 in red
        ASSERT_EQ(p.Q_Despesas->RecordCount(), 1);
        EXPECT_EQ(p.Q_Despesas->FieldByName("DIFERENCA").AsFloat(), -200);
        // The red belongs to the negative difference and not to the whole row, so the forecast
        // column of the same row is checked to have kept another colour.
        EXPECT_EQ(p.DTVDespesas->CellStyle(p.DTVDespesas->FindColumn("DIFERENCA")).FontColor, ui::clRed);
        EXPECT_NE(p.DTVDespesas->CellStyle(p.DTVDespesas->FindColumn("PREVISTO")).FontColor, ui::clRed);
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao", [&](TFormDriver& f) {
            db::TQuery& q = *p.Q_DespesasPrevisao;
            EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
            struct Caso {
                const char* conta;
                Variant esperada;  // the account kept
                const char* descricao;
            };
            // an account with sub-accounts stays empty; the head office's leaf is accepted for the branch,
            // and where the branch has its own of that number, the branch's is taken
            for (const Caso& c : {Caso{"5550", Variant::Null(), ""}, Caso{"9999", Variant::Null(), ""},
                                  Caso{"5553", Variant(5564), "ARMAZENAGEM FILIAL"},
                                  Caso{"5552", Variant(5552), "DESPACHO ADUANEIRO"}}) {
                SCOPED_TRACE(c.conta);
                f.SetText("edtConta", c.conta);
                // The account is looked up when the focus leaves its box, so the row is read after
                // this step.
                f.Focus("edtValor");
                // The null state is compared before the number, since reading a null as an integer
                // would not tell an empty account from a zero one.
                EXPECT_EQ(q.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant().IsNull(), c.esperada.IsNull());
                if (!c.esperada.IsNull()) {
                    EXPECT_EQ(q.FieldByName("CODIGO_CONTA_CONTABIL").AsInteger(), c.esperada.AsInteger());
                    EXPECT_EQ(q.FieldByName("DESCRICAO_CONTA_CONTABIL").AsString(), c.descricao);
                }
            }
            f.SetText("edtValor", "300");
            f.Click("B_Grava");
        });
        i.Click("btnInserirDespesasPrevisao");
        EXPECT_EQ(p.Q_DespesasPrevisao->RecordCount(), 2);
    });
    script_.Verify();
    // The value 300 singles out the new forecast beside the existing one. Company 2 and the user
    // KORVA were never typed: the editor filled them in, and the stored row must have them.
    EXPECT_EQ(Texto("SELECT CODIGO_EMPRESA || '/' || CODIGO_CONTA_CONTABIL || '/' || VALOR || '/' || USUARIO_CRIACAO"
                    " FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE = 5550 AND VALOR = 300"),
              "2/5552/300/KORVA");
}

// Two situations are covered in one open editor: with a forecast present the command degrades to a
// read-only view, and with none there is nothing to show, so it does nothing.
TEST_F(DespesasInvoiceTeste, UnderOsgtWithoutInvoicePermissionForecastsAreOnlyShown) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.Select("PageControl1", "Despesas");
        TPaginaDespesasInvoice& p = *e.PaginaDespesas;
        p.ParametroExportacao = [](const char* c) { return Variant(std::string(c) == "UTILIZA_INTEGRACAO_OSGT" ? 1 : 0); };
        // with a forecast: "Inclui Item" shows the current one read-only
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao", [&](TFormDriver& f) {
            auto& ed = static_cast<TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao&>(f.Form());
            // Key 5550 is the forecast that was already stored, which shows that the click did not
            // start a new row.
            EXPECT_EQ(p.Q_DespesasPrevisao->FieldByName("ID_INVOICE_DESPESA_PREVISAO").AsInteger(), 5550);
            EXPECT_FALSE(ed.B_Grava->Enabled());
            EXPECT_FALSE(ed.edtConta->Enabled());
            EXPECT_FALSE(ed.btnContaContabil->Enabled());
            f.Click("B_Sair");
        });
        i.Click("btnInserirDespesasPrevisao");
        // without: nothing opens
        banco_.Host().Execute("DELETE FROM KORVA_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE = 5550");
        // The forecast was deleted by SQL behind the page's back, so the query is closed and
        // opened again; otherwise it would still hold the deleted row and the click below would
        // meet the first situation again.
        p.Q_DespesasPrevisao->Close();
        p.Q_DespesasPrevisao->Open();
        i.Select("PageControl1", "Despesas");
        // No modal is scripted for this click, because none may open.
        i.Click("btnInserirDespesasPrevisao");
    });
    script_.Verify();
}

// The invoice's status is followed through three states: 2 at the start, 1 after a new history
// entry, and 2 again once that entry is deleted. The invoice's own query is checked beside the
// database at the later steps, since the editor must show the change without being opened again.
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
            // The date and the text are filled in, so the missing status is the one reason for the
            // refusal. The editor stays open with the entry, and the test completes it there.
            script_.Message("É obrigatório informar a situação da Invoice!");
            f.Click("B_Grava");
            EXPECT_TRUE(ed.Visible());
            f.SetText("dbSituacao", "1");
            // Leaving the status box turns the typed key 1 into its description, before anything
            // is saved.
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
        // The delete command works on the current row. The list holds two entries by now, so the
        // new one is located first; deleting the other would leave the status at 1.
        ASSERT_TRUE(h.Q_OrdemVendaHistorico->Locate("DESCRICAO_SITUACAO", Variant(std::string("Em Aberto"))));
        script_.Message("Deseja excluir", ui::mrYes);
        i.Click("b_exl_Documento");
        EXPECT_EQ(Numero("SELECT ID_SITUACAO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5550"), 2);
        EXPECT_EQ(inv.FieldByName("DESCRICAO_SITUACAO").AsString(), "Documentos Enviados");
    });
    script_.Verify();
}

// A dispatch row belongs to an invoice, so starting one first saves what is pending on the invoice
// itself. The reservation number is typed and left unsaved for that reason.
TEST_F(DespesasInvoiceTeste, DispatchSavesTheEditedInvoiceFirst) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.SetText("edtNumeroReserva", "BK-5550");
        i.Select("PageControl1", "Envio de Documentos");
        TPaginaHistoricoInvoice& h = *e.PaginaHistorico;
        EXPECT_EQ(h.Q_InvoiceEnvioBanco->RecordCount(), 1);
        i.Click("b_adiciona");
        // The value is read from the database while the editor is still open and before the
        // dispatch row is posted, so it can have been written by the click on b_adiciona alone.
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
    // Ordered 10, shipped 8 and weight 80 are three different numbers, so a query that took the
    // wrong quantity column would be noticed when 8 is expected below.
    banco_.Host().Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                          "QUANTIDADE, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO) VALUES (99550, 5550, 5101, 10, 8, 80)");
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        db::TQuery& q = *e.PaginaHistorico->Q_PedidosGerados;
        // The query must still be closed here. Opening the invoice editor does not load the
        // generated orders; selecting their page does.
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

// A history entry whose typed status names no status is refused with the key
// in the message, and nothing is written.
TEST_F(DespesasInvoiceTeste, HistoryEntryWithAnUnknownStatusIsRefused) {
    // The test stands after the unnamed namespace has closed, but its fixture alias stays visible
    // within the same source file. The refusal comes at the save and not when the focus leaves the
    // status box: the message is scripted after the focus change and before the click on B_Grava.
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.Select("PageControl1", "Histórico");
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoiceHistorico", [&](TFormDriver& f) {
            auto& ed = static_cast<TF_OrdemVendaExportacaoDetalheInvoiceHistorico&>(f.Form());
            f.SetText("edtData", "17/12/2026");
            f.SetText("dbSituacao", "999");
            f.Focus("edtData");
            script_.Message("Situação da Invoice 999 não cadastrada!");
            f.Click("B_Grava");
            EXPECT_TRUE(ed.Visible());
            // After the refusal the focus is put back on the box to correct. The entry is still
            // pending then, so leaving asks about saving, and No drops it.
            EXPECT_EQ(f.Form().ActiveControl()->Name(), "dbSituacao");
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            f.Click("B_Sair");
        });
        i.Click("b_Add_Documento");
        EXPECT_EQ(e.PaginaHistorico->Q_OrdemVendaHistorico->RecordCount(), 1);
    });
    script_.Verify();
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_HISTORICO WHERE ID_INVOICE = 5550"), 1);
    EXPECT_EQ(Numero("SELECT ID_SITUACAO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5550"), 2);
}

// Company 2 under the OSGT integration with neither invoice nor contract
// editing allowed: every command that writes the invoice's rows is refused,
// by button, by popup menu and by shortcut, and no row changes.
TEST_F(DespesasInvoiceTeste, UnderOsgtWithoutPermissionsNoWriteOfTheInvoiceGoesThrough) {
    // The parameters are set in the table itself, before the editor opens, so the real path from
    // the database to Parametro_OSGT is covered and not just a replaced function.
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1, OSGT_PERMITE_EDITAR_INVOICE = 0,"
                          " OSGT_PERMITE_EDITAR_CONTRATO = 0 WHERE CODIGO_EMPRESA = 2");
    // the invoice's movements, history entries, dispatches, forecasts and status
    auto Linhas = [&] {
        // The lambda boils the invoice's rows down to one text that can be compared after each
        // command: four row counts and then the status. The starting text 2/1/1/1/2 means 2
        // contract movements, 1 history entry, 1 dispatch, 1 forecast and status 2. A status
        // change without a new row would show in the last part.
        std::string r;
        for (const char* t : {"KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO", "KORVA_VEN.ORDEM_VENDA_HISTORICO",
                              "KORVA_VEN.INVOICE_ENVIO_BANCO", "KORVA_VEN.INVOICE_DESPESA_PREVISAO"})
            r += Texto(std::string("SELECT COUNT(*) FROM ") + t + " WHERE ID_INVOICE = 5550") + "/";
        return r + Texto("SELECT ID_SITUACAO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5550");
    };
    const std::string antes = Linhas();
    EXPECT_EQ(antes, "2/1/1/1/2");
    struct Caso {
        const char* pagina;
        const char* comando;  // a button or a menu item
    } casos[] = {
        {"Contrato de Câmbio", "btnExcluirAdiantamentoContrato"},
        {"Contrato de Câmbio", "btnIncluirAdiantamentoContrato"},
        {"Contrato de Câmbio", "btnIncluirAplicacoesContrato"},
        {"Contrato de Câmbio", "btnExcluirAplicacoesContrato"},
        {"Contrato de Câmbio", "AdicionaAplicacao"},
        {"Contrato de Câmbio", "ExcluiAplicacao"},
        {"Histórico", "b_Add_Documento"},
        {"Histórico", "b_exl_Documento"},
        {"Histórico", "NovoHistorico"},
        {"Histórico", "ExcluirHistorico"},
        {"Envio de Documentos", "b_adiciona"},
        {"Envio de Documentos", "b_exclui"},
        {"Envio de Documentos", "Adiciona1"},
        {"Envio de Documentos", "Exclui1"},
        {"Despesas", "btnInserirDespesasPrevisao"},
        {"Despesas", "btnExcluirDespesasPrevisao"},
        {"Despesas", "B_Grava"},
        {"Despesas", "Grava1"},
    };
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        EXPECT_EQ(e.Parametro_OSGT, 1);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.comando);
            i.Select("PageControl1", c.pagina);
            i.Click(c.comando);
            // The comparison is made after every command, so the trace names the one that wrote.
            // Compared just once at the end, an added row could be hidden by a later deletion.
            EXPECT_EQ(Linhas(), antes);
            // nor a row begun on the page's grids
            for (db::TDataSet* q : std::initializer_list<db::TDataSet*>{
                     e.PaginaHistorico->Q_InvoiceEnvioBanco.get(), e.PaginaHistorico->Q_OrdemVendaHistorico.get()})
                EXPECT_NE(q->State(), db::dsInsert);
        }
        // the history's Insert key and the dispatch grid's menu keys do nothing either
        i.Select("PageControl1", "Histórico");
        i.Focus("DBTVHistoricoInvoice");
        i.Key(ui::VK_INSERT, 0);
        i.Key('S', ui::ssCtrl);
        EXPECT_EQ(Linhas(), antes);
        // leaving writes nothing under the integration: the editor asks, and No drops the edit
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    });
    script_.Verify();
    EXPECT_EQ(Linhas(), antes);
    // the same editor for an order whose company left the integration: every command is back
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 0 WHERE CODIGO_EMPRESA = 2");
    EditaInvoice(5550, [&](TFormDriver&, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        EXPECT_EQ(e.Parametro_OSGT, 0);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.comando);
            // The names in the table stand for buttons as well as menu items, so each is looked up
            // as a plain component. The menu items are tried first by dynamic_cast, and what is
            // not one is taken as a control. This second round reads the enabled state and clicks
            // nothing, so it needs no scripted answers.
            ui::TComponent* x = e.FindComponent(c.comando);
            ASSERT_NE(x, nullptr);
            if (auto* item = dynamic_cast<ui::TMenuItem*>(x)) EXPECT_TRUE(item->Enabled());
            else EXPECT_TRUE(static_cast<ui::TControl*>(x)->Enabled());
        }
    });
    script_.Verify();
}
