// Exchange-contract movements of invoice 5550 (sale value 2 500.00): the
// movement list's rules, its editor's balances, rates and undo, and the
// invoice editor's page with its inline rows and buttons.
#include "exportorders/invoices/U_MovimentoContratoCambio.h"

#include <gtest/gtest.h>

#include "exportorders/invoices/U_MovimentoContratoCambioDetalhe.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceContrato.h"
#include "exportorders/orders/tests/FinanceiroOrdemVendaTeste.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// The demo: advance 5550 of 500 on contract 5550 (1 500, Banco do Brasil),
// application 5551 of 300 on contract 5551 (800, Itaú), liquidated.
class MovimentoContratoTeste : public FinanceiroOrdemVendaTeste {
protected:
    // The base SetUp runs first because it creates F_Erro, F_PesquisaGlobal5 and the order list
    // and routes exceptions to F_Erro. The movement form is added on top of them, so it also
    // exists in the tests that go through EditaInvoice and do not call Lista.
    void SetUp() override {
        FinanceiroOrdemVendaTeste::SetUp();
        movimentos_ = &ui::Application().CreateForm<TF_MovimentoContratoCambio>("F_MovimentoContratoCambio");
    }
    void TearDown() override {
        // Teardown is the reverse of SetUp: the movement form goes while the error form and the
        // exception handler are still in place, and only then does the base release those.
        ui::Application().FreeComponent(*movimentos_);
        FinanceiroOrdemVendaTeste::TearDown();
    }
    // The list as the invoice editor drives it, on invoice 5550 of company 2.
    TF_MovimentoContratoCambio& Lista(bool adiantamento = true) {
        // The flags, the company and the invoice restriction are set before Abre, which opens the
        // movements for December 2026. With adiantamento true a row appended later starts with
        // ADIANTAMENTO 1. A test that needs a single movement calls RestringeMovimento and Abre
        // again on the form returned here.
        TF_MovimentoContratoCambio& l = *movimentos_;
        l.CadastroInvoice = true;
        l.vId_Invoice = 5550;
        l.vAdiantamentoInvoice = adiantamento;
        l.vPermitirLiquidar = true;
        l.Q_Empresa->Open();
        l.DBLookupComboBox1->SetKeyValue(Variant(2));
        l.RestringeInvoice(Variant(5550));
        l.Abre(0, rtl::EncodeDate(2026, 12, 1), rtl::EncodeDate(2026, 12, 31));
        return l;
    }
    // The invoice's sale value through its container's quantity (2.50 a unit).
    void VendaInvoice(int unidades) {
        // At 2.50 a unit, 520 units give a sale of 1300, 640 give 1600 and 320 give 800. The demo
        // already links 500 + 300 = 800 to the invoice, so these leave balances of 500, 800 and 0.
        banco_.Host().Execute("UPDATE KORVA_VEN.CONTAINER_PRODUTO SET QUANTIDADE = " + std::to_string(unidades) +
                              " WHERE ID_CONTAINER_PRODUTO = 5550");
    }
    // Owned by the application, not by the fixture: SetUp creates it and TearDown has to free it
    // explicitly.
    TF_MovimentoContratoCambio* movimentos_ = nullptr;
};

// Each case appends a row that breaks one rule, expects that rule's message and an EAbort from
// Post, and then drops the row. The list is opened once, before the quantities and contract values
// change, so the test also shows that the balances are worked out from the database after the
// opening.
TEST_F(MovimentoContratoTeste, ListRefusesEachRuleWithItsMessage) {
    TF_MovimentoContratoCambio& l = Lista();
    db::TQuery& m = *l.MainTable;
    // One refusal: SQL that prepares the database, the values typed in the new row and the exact
    // message. Empty strings leave the preparation, the liquidation date or the note out.
    struct Caso {
        const char* preparo;  // SQL run first (may be empty)
        double contrato;
        double valor;
        const char* liquidacao;  // dd/mm/yyyy or empty
        const char* nota;
        const char* mensagem;
    };
    // A case satisfies the rules it is not about. With the movement dated 10/12/2026, a
    // liquidation on 01/12 is too early, and that case carries a note so the note rule cannot be
    // the cause; 20/12 is late enough, so the missing note is what refuses it. Preparations add
    // up: contract 5551 stays at 600 for the last case, where a value of 1 fits the contract's 300
    // and only the invoice's balance of 800 - 800 = 0 stands in the way.
    const Caso casos[] = {
        {"", 0, 100, "", "", "Não Informado um Contrato de Câmbio, por favor verifique!"},
        {"", 5552, 100, "", "", "Este Contrato de Câmbio não pertence à empresa selecionada! "},
        {"", 5550, 100, "01/12/2026", "5550",
         "Operação não permitida!  A Data Liquidação deverá ser maior ou igual a Data de Movimento."},
        {"", 5550, 100, "20/12/2026", "", "Para a Liquidação precisa ser Informado o Número da Nota Fiscal."},
        {"", 5550, 0, "", "", "Informe o Valor Maior que 0."},
        // invoice balance 500 (sale 1 300 less 800 linked), contract balance 300
        {"UPDATE KORVA_FIN.CONTRATO_CAMBIO SET VALOR = 600 WHERE ID_CONTRATO_CAMBIO = 5551", 5551, 400, "", "",
         "O  valor vinculado (400)ultrapassa o Saldo disponível do Contrato (300)."},
        {"UPDATE KORVA_VEN.CONTAINER_PRODUTO SET QUANTIDADE = 320 WHERE ID_CONTAINER_PRODUTO = 5550", 5551, 1, "", "",
         "A Invoice não possui saldo a ser vinculado."},
    };
    VendaInvoice(520);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        if (*c.preparo) banco_.Host().Execute(c.preparo);
        m.Append();
        EXPECT_EQ(m.FieldByName("ID_INVOICE").AsInteger(), 5550);
        EXPECT_EQ(m.FieldByName("ADIANTAMENTO").AsInteger(), 1);
        EXPECT_EQ(m.FieldByName("DATA_MOVIMENTO").AsDateTime(), rtl::Date());
        // A new row is dated today, which changes with the day of the run. A fixed date makes the
        // comparison with the liquidation dates of the cases repeatable.
        m.FieldByName("DATA_MOVIMENTO").SetAsDateTime(rtl::EncodeDate(2026, 12, 10));
        m.FieldByName("ID_CONTRATO_CAMBIO").SetAsFloat(c.contrato);
        m.FieldByName("VALOR").SetAsFloat(c.valor);
        if (*c.liquidacao) m.FieldByName("DATA_LIQUIDACAO").SetAsString(c.liquidacao);
        if (*c.nota) m.FieldByName("NOTA_SAIDA").SetAsString(c.nota);
        script_.Message(c.mensagem);
        EXPECT_THROW(m.Post(), rtl::EAbort);
        // A refused Post leaves the row in insert with its values, so the Cancel below is needed
        // before the next case can start from a fresh row.
        EXPECT_EQ(m.State(), db::dsInsert);
        m.Cancel();
    }
    script_.Verify();
    // The two are the demo's own movements 5550 and 5551: none of the refused rows reached the
    // table.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 5550"), 2);
}

// The same inserted row is posted twice, first with a note number that is refused and then with
// one that belongs to the invoice. It ends by trying to delete the demo's liquidated movement,
// which has to survive.
TEST_F(MovimentoContratoTeste, UnknownOutputInvoiceIsRefusedAndLiquidatedOnesStay) {
    TF_MovimentoContratoCambio& l = Lista(false);
    db::TQuery& m = *l.MainTable;
    // an output invoice that no order of the invoice billed: refused, the number cleared, still in edit
    m.Append();
    m.FieldByName("ID_CONTRATO_CAMBIO").SetAsFloat(5550);
    m.FieldByName("VALOR").SetAsFloat(100);
    // Today is also the default movement date, and an equal date is allowed, so only the note
    // number can cause the refusal. The value of 100 fits both the invoice's balance of 1700 and
    // the contract's 1000.
    m.FieldByName("DATA_LIQUIDACAO").SetAsDateTime(rtl::Date());
    m.FieldByName("NOTA_SAIDA").SetAsString("4511");
    script_.Message("Nota Fiscal não localizada. Por favor verifique.");
    EXPECT_THROW(m.Post(), rtl::EAbort);
    EXPECT_EQ(m.State(), db::dsInsert);
    EXPECT_TRUE(m.FieldByName("NOTA_SAIDA").IsNull());
    EXPECT_TRUE(m.FieldByName("SEQUENCIAL_NOTA_SAIDA").IsNull());
    // its own output invoice: liquidated and written with the key and description
    m.FieldByName("NOTA_SAIDA").SetAsString("5550");
    // The contract, value and liquidation date survived the refusal; the note number was the one
    // thing to type again.
    m.Post();
    EXPECT_EQ(m.FieldByName("DESC_NOTA_SAIDA").AsString(), "NF: 5550 Serie: 1 Valor: R$ 13000");
    // Post alone keeps the row in the dataset's cache. ApplyUpdates writes it and CommitUpdates
    // clears the cache, so the query below can find it by its value of 100.
    m.ApplyUpdates();
    m.CommitUpdates();
    EXPECT_EQ(Numero("SELECT SEQUENCIAL_NOTA_SAIDA FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE VALOR = 100"), 5550);
    // a liquidated movement cannot be deleted
    ASSERT_TRUE(m.Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", Variant(5551)));
    script_.Message("Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.");
    EXPECT_THROW(m.Delete(), rtl::EAbort);
    script_.Verify();
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = 5551"), 1);
}

// Choosing a contract in the editor proposes the smaller of the invoice's and the contract's
// balance. For contract 5551 that is min(800, 800 - 300) = 500, for contract 5550 min(800, 1700 -
// 500) = 800.
TEST_F(MovimentoContratoTeste, NewAdvanceTakesTheSmallerBalance) {
    // invoice balance 800: sale 1 600 less the 800 linked
    VendaInvoice(640);
    banco_.Host().Execute("UPDATE KORVA_FIN.CONTRATO_CAMBIO SET VALOR = 1700 WHERE ID_CONTRATO_CAMBIO = 5550");
    TF_MovimentoContratoCambio& l = Lista();
    struct Caso {
        const char* contrato;
        double valor;  // contract 5551 holds 500 free, 5550 1 200
        bool grava;
    };
    // The order and the unsaved first case matter: had the 500 been written, the invoice would
    // have only 300 left and the second proposal would no longer be 800.
    for (const Caso& c : {Caso{"5551", 500, false}, Caso{"5550", 800, true}}) {
        SCOPED_TRACE(c.contrato);
        script_.Modal("F_MovimentoContratoCambioDetalhe", [&](TFormDriver& e) {
            auto& ed = static_cast<TF_MovimentoContratoCambioDetalhe&>(e.Form());
            EXPECT_TRUE(ed.chkAdiantamento->Checked());
            e.SetText("DBEdit1", c.contrato);
            // The contract is looked up when its edit loses the focus, so the value and the
            // currency in the caption are checked only after this move.
            e.Focus("cxDBDateEdit1");
            EXPECT_EQ(l.MainTable->FieldByName("VALOR").AsFloat(), c.valor);
            EXPECT_EQ(ed.lblValor->Caption(), "Valor (US$)");
            if (!c.grava) script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            e.Click(c.grava ? "B_Grava" : "B_Sair");
        });
        l.B_NovoClick(nullptr);
    }
    script_.Verify();
    // 500 + 300 + the saved 800 make 1600, the whole sale value of the invoice.
    EXPECT_EQ(Numero("SELECT SUM(VALOR) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 5550"), 1600);
}

// One editing session follows the contract lookup and the two sources of the conversion rate and
// is abandoned. A second one, on movement 5550, checks that the editor is locked when the
// integration parameters forbid editing contracts.
TEST_F(MovimentoContratoTeste, EditorContractRateAndPermissions) {
    TF_MovimentoContratoCambio& l = Lista();
    // another company's contract is not found; a 31/12/2000 liquidation date fetches no rate
    script_.Modal("F_MovimentoContratoCambioDetalhe", [&](TFormDriver& e) {
        auto& ed = static_cast<TF_MovimentoContratoCambioDetalhe&>(e.Form());
        e.SetText("DBEdit1", "5550");
        e.Focus("cxDBDateEdit1");
        EXPECT_EQ(ed.lblValor->Caption(), "Valor (US$)");
        script_.Message("Contrato Câmbio não localizado. Por favor verifique.");
        e.SetText("DBEdit1", "5552");
        e.Focus("cxDBDateEdit1");
        // A contract that is not found also takes away what the earlier one had filled in: the
        // currency leaves the caption and the contract number becomes null.
        EXPECT_EQ(ed.lblValor->Caption(), "Valor");
        EXPECT_TRUE(l.MainTable->FieldByName("NUMERO_CONTRATO").IsNull());
        e.SetText("DBEdit1", "5550");
        e.Focus("cxDBDateEdit2");
        e.SetText("cxDBDateEdit2", "31/12/2000");
        e.Focus("DBEdit3");
        EXPECT_TRUE(l.MainTable->FieldByName("TAXA_CONVERSAO").IsNull());
        // a real day: the index's value, or the contract's own rate when the company says so
        e.SetText("cxDBDateEdit2", "16/12/2026");
        e.Focus("DBEdit3");
        EXPECT_DOUBLE_EQ(l.MainTable->FieldByName("TAXA_CONVERSAO").AsFloat(), 5.4321);
        banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_LIQ_INVOICE_CONTRATO = 1 WHERE CODIGO_EMPRESA = 2");
        // The open editor still holds the parameter row read before the update, so the query is
        // closed and reopened to see the new setting.
        ed.Q_Parametro->Close();
        ed.Q_Parametro->Open();
        // The date text is unchanged; entering and leaving the field is enough to fetch the rate
        // again. It turns from the day's 5.4321 into the contract's 5.1234.
        e.Focus("cxDBDateEdit2");
        e.Focus("DBEdit3");
        EXPECT_DOUBLE_EQ(l.MainTable->FieldByName("TAXA_CONVERSAO").AsFloat(), 5.1234);
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        e.Click("B_Sair");
    });
    l.B_NovoClick(nullptr);
    // under OSGT without contract permission nothing can be changed
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
                          " OSGT_PERMITE_EDITAR_CONTRATO = 0 WHERE CODIGO_EMPRESA = 2");
    // The restriction is replaced by one movement and the list reopened after the parameters
    // changed, so the editor opens on 5550 under the new settings.
    l.RestringeMovimento(Variant(5550));
    l.Abre(0, rtl::EncodeDate(2026, 12, 1), rtl::EncodeDate(2026, 12, 31));
    script_.Modal("F_MovimentoContratoCambioDetalhe", [&](TFormDriver& e) {
        auto& ed = static_cast<TF_MovimentoContratoCambioDetalhe&>(e.Form());
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{ed.DBEdit1, ed.DBEdit2, ed.DBEdit3, ed.cxDBDateEdit1,
                                                                     ed.cxDBDateEdit2, ed.SpeedButton1, ed.SpeedButton2,
                                                                     ed.chkAdiantamento, ed.B_Grava, ed.B_Novo, ed.edtCotacao}) {
            SCOPED_TRACE(c->Name());
            EXPECT_FALSE(c->Enabled());
        }
        e.Click("B_Sair");
    });
    l.B_AlteraClick(nullptr);
    script_.Verify();
}

// Movement 5551 is opened twice. The first time it is saved although the invoice has nothing left
// (800 sold, 800 linked), with no message scripted. The second time its liquidation is undone,
// which unlocks the editor.
TEST_F(MovimentoContratoTeste, LiquidatedMovementSavesWithoutBalanceCheckAndUndoesItsLiquidation) {
    VendaInvoice(320);  // no invoice balance left
    TF_MovimentoContratoCambio& l = Lista(false);
    l.RestringeMovimento(Variant(5551));
    l.Abre(0, rtl::EncodeDate(2026, 12, 1), rtl::EncodeDate(2026, 12, 31));
    ASSERT_EQ(l.MainTable->RecordCount(), 1);
    script_.Modal("F_MovimentoContratoCambioDetalhe", [&](TFormDriver& e) {
        auto& ed = static_cast<TF_MovimentoContratoCambioDetalhe&>(e.Form());
        EXPECT_TRUE(ed.DBEdit3->ReadOnly());
        EXPECT_TRUE(ed.B_DesfazLiquidacao->Enabled());
        EXPECT_EQ(ed.txtDescNotaSaida->Caption(), "NF: 5550 Serie: 1 Valor: R$ 13.000,");
        // saved as it is: no balance question for a movement liquidated when opened
        e.Click("B_Grava");
    });
    l.B_AlteraClick(nullptr);
    script_.Modal("F_MovimentoContratoCambioDetalhe", [&](TFormDriver& e) {
        auto& ed = static_cast<TF_MovimentoContratoCambioDetalhe&>(e.Form());
        script_.Message("Deseja Desfazer a Liquidação do Movimento de Contrato de Câmbio?", ui::mrYes);
        e.Click("B_DesfazLiquidacao");
        EXPECT_FALSE(ed.B_DesfazLiquidacao->Enabled());
        EXPECT_FALSE(ed.DBEdit3->ReadOnly());
        EXPECT_EQ(ed.oldDataLiquidacao, 0);
        // No save question is scripted here, yet the query below finds the liquidation gone: the
        // undo is written by its own button and does not wait for B_Grava.
        e.Click("B_Sair");
    });
    l.B_AlteraClick(nullptr);
    script_.Verify();
    // NVL turns a null into a dash, so the expected text says that the date and the rate were
    // cleared while the link to output note 5550 was kept.
    EXPECT_EQ(Texto("SELECT NVL(TO_CHAR(DATA_LIQUIDACAO), '-') || '/' || NVL(TO_CHAR(TAXA_CONVERSAO), '-') || '/' ||"
                    " SEQUENCIAL_NOTA_SAIDA FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = 5551"),
              "-/-/5550");
}

// The page's two grids are worked from inside the invoice editor. The invoice's balance starts at
// 2500 - 500 - 300 = 1700, and contract 5550 has 1500 - 500 = 1000 free, so the contract is the
// tighter limit.
TEST_F(MovimentoContratoTeste, InvoicePageInlineRowsAndButtons) {
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice& e) {
        i.Select("PageControl1", "Contrato de Câmbio");
        TPaginaContratoCambioInvoice& p = *e.PaginaContrato;
        EXPECT_EQ(p.DTVAdiantamento->FooterSummaryTextOf("VALOR"), "500,00");
        EXPECT_EQ(e.Q_Total->FieldByName("VALOR_SALDO").AsFloat(), 1700);
        // a new advance starts from the order's preferred contract
        i.ClickNewItemRow("DTVAdiantamento");
        db::TQuery& a = *p.Q_Adiantamento;
        EXPECT_EQ(a.FieldByName("CODIGO_BANCO").AsInteger(), 1);
        EXPECT_EQ(a.FieldByName("NOME_BANCO").AsString(), "Banco do Brasil S.A.");
        EXPECT_EQ(a.FieldByName("NUMERO_CONTRATO").AsString(), "550001");
        a.Cancel();
        // applications: typed in the new row, a value above the contract's balance is refused
        db::TQuery& q = *p.Q_Aplicacao;
        i.ClickNewItemRow("DTVAplicacao");
        i.TypeInCell("DTVAplicacao", "CODIGO_BANCO", "1");
        i.TypeInCell("DTVAplicacao", "NUMERO_CONTRATO", "550001");
        i.TypeInCell("DTVAplicacao", "VALOR", "1200");
        EXPECT_EQ(q.FieldByName("NOME_BANCO").AsString(), "Banco do Brasil S.A.");
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TAXA").AsFloat(), 5.1234);
        // The value in reais follows the typed value at the contract's rate: 1200 x 5.1234 =
        // 6148.08.
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_REAIS").AsFloat(), 6148.08);
        script_.Message("O  valor vinculado (1200)ultrapassa o Saldo disponível do Contrato (1000).");
        EXPECT_THROW(q.Post(), rtl::EAbort);
        // Escape goes to the grid first because a cell editor may still hold the refused value;
        // the dataset is cancelled only if the row is still being edited afterwards.
        p.DTVAplicacao->WndKeyDown(ui::VK_ESCAPE, 0);
        if (q.State() != db::dsBrowse) q.Cancel();
        // a number only another bank holds; then 1 000 at 5.1234
        struct Caso {
            const char* banco;
            double valor;
            const char* mensagem;  // null: saved
        };
        // The contract number is looked up together with the bank, so 550001 under bank 341 does
        // not exist. The second case takes exactly the 1000 the contract has free: the limit
        // itself is allowed.
        for (const Caso& c : {Caso{"341", 100, "Contrato Câmbio inexistente !"}, Caso{"1", 1000, nullptr}}) {
            SCOPED_TRACE(c.banco);
            q.Append();
            q.FieldByName("CODIGO_BANCO").SetAsString(c.banco);
            q.FieldByName("NUMERO_CONTRATO").SetAsString("550001");
            q.FieldByName("VALOR").SetAsFloat(c.valor);
            if (c.mensagem) {
                script_.Message(c.mensagem);
                EXPECT_THROW(q.Post(), rtl::EAbort);
                q.Cancel();
            } else {
                q.Post();
                EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_REAIS").AsFloat(), 5123.40);
            }
        }
        // The footer now adds the demo's 300 and the new 1000, and the balance falls from 1700 to
        // 700.
        EXPECT_EQ(p.DTVAplicacao->FooterSummaryTextOf("VALOR"), "1.300,00");
        EXPECT_EQ(e.Q_Total->FieldByName("VALOR_SALDO").AsFloat(), 700);
        // "Exclui" on the liquidated application is refused before anything opens (the messages
        // above brought the editor back to "Geral")
        i.Select("PageControl1", "Contrato de Câmbio");
        ASSERT_TRUE(q.Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", Variant(5551)));
        script_.Message("Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.");
        i.Click("btnExcluirAplicacoesContrato");
        // "Altera" on the advance opens the editor on that movement only
        script_.Modal("F_MovimentoContratoCambioDetalhe", [&](TFormDriver& m) {
            auto& ed = static_cast<TF_MovimentoContratoCambioDetalhe&>(m.Form());
            EXPECT_EQ(ed.Lista.MainTable->RecordCount(), 1);
            EXPECT_EQ(ed.Lista.MainTable->FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO").AsInteger(), 5550);
            EXPECT_TRUE(ed.DBEdit2->ReadOnly());
            m.Click("B_Sair");
        });
        i.Select("PageControl1", "Contrato de Câmbio");
        i.Click("btnAlteraAdiantamentoContrato");
    });
    script_.Verify();
    // The saved row carries ADIANTAMENTO 0 because it was entered in the applications grid, and
    // bank 1 with number 550001 was resolved to contract 5550.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 5550 AND VALOR = 1000"
                     " AND ADIANTAMENTO = 0 AND ID_CONTRATO_CAMBIO = 5550"),
              1);
}

// No editor window is scripted: the message has to be the only reaction to the button, since the
// invoice's balance is 800 - 500 - 300 = 0.
TEST_F(MovimentoContratoTeste, IncludeWithoutBalanceOpensNothing) {
    VendaInvoice(320);  // 800 sold, 500 advanced, 300 applied
    EditaInvoice(5550, [&](TFormDriver& i, TF_OrdemVendaExportacaoDetalheInvoice&) {
        i.Select("PageControl1", "Contrato de Câmbio");
        script_.Message("Operação não permitida! A Invoice não possui Saldo.");
        i.Click("btnIncluirAdiantamentoContrato");
    });
    script_.Verify();
}

}  // namespace
