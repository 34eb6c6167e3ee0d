// The order editor driven from the list as a user would: a new order built
// from a proforma, the tabs of a category, the "Venda" rules, the proforma
// checks, the OSGT queue and the all-or-nothing save.
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"

#include <gtest/gtest.h>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/orders/tests/ListaOrdemVendaTeste.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentos.h"
#include "exportorders/documents/U_OrdemVendaExportacaoNotas.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoice.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "exportorders/purchaseorders/U_OrdemVendaExportacaoOrdemCompra.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/U_Global_Library.h"

namespace {

using ui::TFormDriver;

// Drives the order editor through the list's own buttons. Lista chooses which orders the list
// holds, Altera opens one of them, and the checks read either the edited record through Campo or
// the stored data through Numero and banco_.
class EditorOrdemVendaTeste : public ListaOrdemVendaTeste {
protected:
    // The company and the contract choice decide which orders Altera can locate, so an order
    // without contract needs comContrato false. The list is shown only once, and later calls just
    // change the filter.
    TF_OrdemVendaExportacao& Lista(int empresa, bool comContrato = true) {
        if (!lista_->Visible()) lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
        (comContrato ? lista_->rbComContrato : lista_->rbSemContrato)->Click();
        lista_->RdBtnAmbas->Click();
        return *lista_;
    }
    // Opens the editor on an order of the list; drive runs inside it.
    void Altera(int empresa, int ordem, std::function<void(TFormDriver&, TF_OrdemVendaExportacaoDetalhe&)> drive,
                bool comContrato = true) {
        TF_OrdemVendaExportacao& lista = Lista(empresa, comContrato);
        // A failed ASSERT leaves only this helper, not the calling test: the editor is then not
        // opened and drive does not run, while the code after the Altera call goes on.
        ASSERT_TRUE(lista.MainTable->Locate("ID_ORDEM_VENDA", rtl::Variant(ordem)));
        // The window is scripted before the click because the editor is modal: B_Altera returns
        // only when it has closed, and drive has run inside that click.
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            drive(d, static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form()));
        });
        TFormDriver(lista).Click("B_Altera");
    }
    double Numero(const std::string& sql) { return banco_.Valor(sql).AsFloat(); }
    // Reads the list's main table, which is also the record the editor works on, so it shows
    // values that are typed but not yet saved.
    db::TField& Campo(const char* nome) { return lista_->MainTable->FieldByName(nome); }
};

// Typing a proforma number into a new order copies the proforma's data into the record and locks
// the copied fields. The production companies and the items are stored only by the save, which the
// counts taken before, during and after the editing show.
TEST_F(EditorOrdemVendaTeste, NewOrderFromAProformaTakesItsDataCompaniesAndItems) {
    TF_OrdemVendaExportacao& lista = Lista(1);
    // Taken before the editor opens, to compare with the count while the copied data is on screen
    // but not saved.
    const double linhasAntes = Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO");
    script_
        .Modal("F_OrdemVendaExportacaoDetalhe",
               [&](TFormDriver& d) {
                   auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
                   EXPECT_EQ(d.Form().ActiveControl()->Name(), "DBEdit1");
                   EXPECT_TRUE(f.rgCategoria->Enabled());
                   EXPECT_EQ(Campo("TIPO_EXPORTACAO_OSGT").AsString(), "01");
                   EXPECT_TRUE(f.B_Integrar_OSGT->Visible());
                   d.SetText("DBEdit1", "Cortes para Xangai");
                   d.SetText("edtProforma", "PF-2026-001");
                   // Leaving edtProforma is what looks the proforma up and copies it; the checks
                   // below depend on this move.
                   d.Focus("DBEdit2");
                   // the proforma's fields are copied and locked
                   EXPECT_EQ(Campo("CODIGO_CLIENTE").AsInteger(), 5101);
                   EXPECT_EQ(Campo("DESCRICAO_PAIS").AsString(), "China");
                   EXPECT_EQ(Campo("ID_DESTINO_ABATE").AsInteger(), 1);
                   EXPECT_TRUE(f.dbedtDestinoAbate->ReadOnly());
                   EXPECT_TRUE(f.tbContraMarca->TabVisible());
                   EXPECT_EQ(Campo("CODIGO_COMPRADOR").AsInteger(), 5101);
                   EXPECT_TRUE(f.DBEdit6->ReadOnly());
                   EXPECT_FALSE(f.b_moeda->Enabled());
                   EXPECT_FALSE(f.rgPrePagamento->Enabled());
                   // nothing written before the save
                   EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO"), linhasAntes);
                   d.Click("B_Grava");
               })
        .Message("O número do proforma foi alterado", ui::mrYes);
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    // The new order's key is not known to the test, so it is found as the highest one in the
    // table.
    const std::string chave = "(SELECT MAX(ID_ORDEM_VENDA) FROM KORVA_VEN.ORDEM_VENDA)";
    EXPECT_EQ(banco_.Valor("SELECT DESCRICAO || '/' || PAIS_DESTINO || '/' || PORTO_DESTINO || '/' || ID_INCOTERMS || '/' || "
                           "CODIGO_MOEDA || '/' || ID_PROFORMA || '/' || ID_DESTINO_ABATE || '/' || CODIGO_COMPRADOR || '/' || "
                           "TIPO_EXPORTACAO_OSGT || '/' || MARCA || '/' || TIPO_COMISSAO || '/' || CATEGORIA "
                           "FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " + chave)
                  .AsString(),
              "Cortes para Xangai/2/2/2/2/5101/1/5101/01/Vale do Sertão/G/C");
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE CODIGO_EMPRESA = 1 AND ID_ORDEM_VENDA = " +
                     chave),
              1);
    // Each item is written as product:quantity:price in product order, so one comparison covers
    // both rows. The prices 4.8 and 5.2 come out with a decimal comma because the database turns
    // them into text.
    EXPECT_EQ(banco_.Valor("SELECT LISTAGG(SEQUENCIAL_PRODUTO || ':' || QUANTIDADE || ':' || VALOR_UNITARIO, ' ') "
                           "WITHIN GROUP (ORDER BY SEQUENCIAL_PRODUTO) FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = " +
                           chave)
                  .AsString(),
              "5101:25000:4,8 5102:12500:5,2");
}

// Order 503 is reached only through the list's filter for orders without contract, hence the false
// at the end of the call. The editor changes the record by itself when it opens, which is why
// leaving it brings the save question although nothing was typed.
TEST_F(EditorOrdemVendaTeste, OrderWithoutContractHidesFiveTabsAndTheType) {
    Altera(
        2, 503,
        [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
            for (ui::TTabSheet* t : {f.TabInvoices, f.TabFinanceiro, f.TabDocumento, f.TabDocsAnexos, f.tabOrdensPagamento})
                EXPECT_FALSE(t->TabVisible()) << t->Name();
            EXPECT_FALSE(f.pnlTipo->Visible());
            EXPECT_FALSE(f.rgCategoria->Enabled());
            EXPECT_FALSE(f.B_Integrar_OSGT->Visible());
            // its country allows one market and none was stored: the editor proposed it
            EXPECT_EQ(Campo("ID_DESTINO_ABATE").AsString(), "1");
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            d.Click("B_Sair");
        },
        false);
    script_.Verify();
}

// Going to "Produtos" first tries to post the order's header. A new order has no description, so
// both attempts are refused with the same message, abriuProdutosInvoice stays false and the table
// stays in insert. Closing then asks about the unsaved order.
TEST_F(EditorOrdemVendaTeste, ProductsTabPostsTheHeaderFirstAndRetriesAfterARefusal) {
    TF_OrdemVendaExportacao& lista = Lista(1);
    script_
        .Modal("F_OrdemVendaExportacaoDetalhe",
               [&](TFormDriver& d) {
                   auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
                   d.Select("PageControl1", "Produtos");
                   EXPECT_FALSE(f.abriuProdutosInvoice);
                   EXPECT_EQ(lista.MainTable->State(), db::dsInsert);
                   // Going back to "Venda" and selecting "Produtos" again shows that the refusal
                   // is not remembered as an opening: the post is tried anew, which is the second
                   // of the two messages.
                   d.Select("PageControl1", "Venda");
                   d.Select("PageControl1", "Produtos");
                   EXPECT_FALSE(f.abriuProdutosInvoice);
                   d.Close();
               })
        .Message("ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.")
        .Message("ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.")
        .Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
}

TEST_F(EditorOrdemVendaTeste, CountryDecidesTheDestinationMarket) {
    struct Caso {
        const char* nome;
        const char* pais;
        const char* destino;  // expected ID_DESTINO_ABATE ("" for none)
        bool travado;
    } const casos[] = {
        {"one allowed destination locks it", "1600", "1", true},
        {"none clears and unlocks", "1058", "", false},
        {"two, none stored: the first one", "2496", "2", false},
    };
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        // showing the order keeps its stored market, allowed for its country
        EXPECT_EQ(Campo("ID_DESTINO_ABATE").AsString(), "3");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            d.SetText("DBEdit6", c.pais);
            // Leaving the country edit applies its rule, so the market and its lock are checked
            // after this move.
            d.Focus("DBEdit2");
            EXPECT_EQ(Campo("ID_DESTINO_ABATE").AsString(), c.destino);
            EXPECT_EQ(f.dbedtDestinoAbate->ReadOnly(), c.travado);
            EXPECT_EQ(f.btnDestinoAbate->Enabled(), !c.travado);
        }
        // Cancelling the record drops the countries typed, so B_Sair closes without a save
        // question.
        lista_->MainTable->Cancel();
        d.Click("B_Sair");
    });
    script_.Verify();
}

// The port is checked against the order's country when its edit is left, and the payment form
// decides whether the prepayment choice is open: ADV30 enables it and CAD disables it.
TEST_F(EditorOrdemVendaTeste, PortAndPaymentFormRules) {
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        // the order's country is Egypt: Santos is Brazilian
        script_.Message("Porto não cadastrado no Sistema ou não corresponte ao país informado!");
        d.Select("PageControl2", "Condições");
        d.SetText("edtPortoDestino", "1");
        d.Focus("DBEdit2");
        // A refused port takes the focus back to its own edit, so the user cannot go on to
        // DBEdit2.
        EXPECT_EQ(d.Form().ActiveControl()->Name(), "edtPortoDestino");
        // An empty port is accepted without a message, which is the way out after a refusal; its
        // description is cleared with it.
        d.SetText("edtPortoDestino", "");
        d.Focus("DBEdit2");
        EXPECT_TRUE(Campo("DESCRICAO_PORTO").IsNull());
        d.SetText("DBEdit10", "ADV30");
        d.Focus("DBEdit2");
        EXPECT_TRUE(f.rgPrePagamento->Enabled());
        d.SetText("DBEdit10", "CAD");
        d.Focus("DBEdit2");
        EXPECT_FALSE(f.rgPrePagamento->Enabled());
        lista_->MainTable->Cancel();
        d.Click("B_Sair");
    });
    script_.Verify();
}

// Runs five proforma numbers through one editing session of order 501. Four are refused and leave
// both proforma fields null, the last is accepted, and typing it again shows that an unchanged
// number does not copy the data a second time.
TEST_F(EditorOrdemVendaTeste, ProformaChecksRefuseWithTheirMessages) {
    // Gives proforma 5102 to order 502, so that the case of a proforma linked to another order has
    // such a link to find.
    banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET ID_PROFORMA = 5102 WHERE ID_ORDEM_VENDA = 502");
    struct Caso {
        const char* nome;
        const char* numero;
        const char* mensagem;  // nullptr: accepted
    } const casos[] = {
        {"linked to another order", "PF-2026-002",
         "Atenção! Proforma não localizada no Sistema ou relacionada a uma Ordem de Venda! Por favor, verifique!"},
        {"accepted on the web while the web process is off", "PF-2026-004",
         "Atenção! Proforma não localizada no Sistema ou relacionada a uma Ordem de Venda! Por favor, verifique!"},
        {"without items", "PF-2026-003",
         "Atenção! Não existem Itens Cadastrados na Proforma! Regularize o Cadastro da Proforma antes de prosseguir."},
        {"open proforma", "PF-2026-005",
         "Atenção! Proforma não localizada no Sistema ou relacionada a uma Ordem de Venda! Por favor, verifique!"},
        {"closed, regularised proforma", "PF-2026-001", nullptr},
    };
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            if (c.mensagem) script_.Message(c.mensagem);
            d.SetText("edtProforma", c.numero);
            d.Focus("DBEdit2");
            if (c.mensagem) {
                EXPECT_TRUE(Campo("NUMERO_PROFORMA").IsNull());
                EXPECT_TRUE(Campo("ID_PROFORMA").IsNull());
            } else {
                EXPECT_EQ(Campo("ID_PROFORMA").AsInteger(), 5101);
                // The editor remembers the accepted number here. When the same number is entered
                // again below, the customer reference changed to X is kept.
                EXPECT_EQ(f.numeroProformaOld, c.numero);
            }
        }
        // the same number again copies nothing: a value changed by hand stays
        Campo("NUMERO_REFERENCIA_CLIENTE").SetValue(rtl::Variant("X"));
        d.SetText("edtProforma", "PF-2026-001");
        d.Focus("DBEdit2");
        EXPECT_EQ(Campo("NUMERO_REFERENCIA_CLIENTE").AsString(), "X");
        lista_->MainTable->Cancel();
        d.Click("B_Sair");
    });
    script_.Verify();
    // closing without saving leaves the production companies as they were
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = 501"), 1);
}

// Order 501 of company 1: its inclusion is done, one production company, a
// buyer required; each save queues at most one pending update.
TEST_F(EditorOrdemVendaTeste, SaveWritesQueueAndDistributionAllOrNothing) {
    // Counts only pending updates of order 501, so a row drops out of the count as soon as its
    // status is no longer P.
    const std::string atualizacoes =
        "SELECT COUNT(*) FROM KORVA_VEN.INTEGRACAO_OSGT WHERE CHAVE = 501 AND TIPO_TRANSACAO = 'U' AND STATUS_INTEGRACAO = 'P'";
    const std::string distribuicao = "SELECT COUNT(*) FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = 501";
    banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET ID_PROFORMA = 5102 WHERE ID_ORDEM_VENDA = 501");
    // refused at the buyer rule: neither the distribution nor the update row stays
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) {
        script_.Message("É necessário informar o campo Comprador!");
        d.Click("B_Grava");
        // The refusal returns the user to a record still in edit. The two counts of zero further
        // down show that nothing of the attempted save stayed in the database.
        EXPECT_EQ(lista_->MainTable->State(), db::dsEdit);
        lista_->MainTable->Cancel();
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(Numero(distribuicao), 0);
    EXPECT_EQ(Numero(atualizacoes), 0);
    // The first round queues the update and writes the distribution of 20000. The second finds the
    // update still pending and adds no other, so the count is 1 both times.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) {
            d.SetText("dbeComprador", "5102");
            d.Click("B_Grava");
        });
        script_.Verify();
        EXPECT_EQ(Numero(atualizacoes), 1);
        EXPECT_EQ(Numero("SELECT QUANTIDADE FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO WHERE ID_ORDEM_VENDA = 501"), 20000);
    }
    // the consumer took the update: the next save queues another
    banco_.Host().Execute("UPDATE KORVA_VEN.INTEGRACAO_OSGT SET STATUS_INTEGRACAO = 'I' WHERE TIPO_TRANSACAO = 'U'");
    // With the earlier update marked I, this save queues a new one and the pending count is 1
    // again. The distribution is also still one row after three saves: it is not added again each
    // time.
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) { d.Click("B_Grava"); });
    script_.Verify();
    EXPECT_EQ(Numero(atualizacoes), 1);
    EXPECT_EQ(Numero(distribuicao), 1);
}

// While the order's inclusion is pending or has failed, a save must go through without queueing an
// update. Both states are set on the same queue row, 501, before the order is saved.
TEST_F(EditorOrdemVendaTeste, PendingOrFailedInclusionQueuesNoUpdate) {
    for (const char* estado : {"P", "E"}) {
        SCOPED_TRACE(estado);
        banco_.Host().Execute(std::string("UPDATE KORVA_VEN.INTEGRACAO_OSGT SET STATUS_INTEGRACAO = '") + estado +
                              "' WHERE ID_INTEGRACAO_OSGT = 501");
        // The buyer and the proforma are filled in directly, so that the save is accepted and the
        // zero below cannot come from a refused one.
        banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET CODIGO_COMPRADOR = 5102, ID_PROFORMA = 5102 "
                              "WHERE ID_ORDEM_VENDA = 501");
        Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) { d.Click("B_Grava"); });
        script_.Verify();
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.INTEGRACAO_OSGT WHERE TIPO_TRANSACAO = 'U'"), 0);
    }
}

// A first click without the export kind only gives a message and leaves the queue as it was. With
// the kind, the description and the proforma filled in, the second click saves the new order and
// queues its inclusion.
TEST_F(EditorOrdemVendaTeste, IntegrarOsgtNeedsTheExportKindAndQueuesOneInclusion) {
    TF_OrdemVendaExportacao& lista = Lista(1);
    script_
        .Modal("F_OrdemVendaExportacaoDetalhe",
               [&](TFormDriver& d) {
                   auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
                   Campo("TIPO_EXPORTACAO_OSGT").SetValue(rtl::Variant::Null());
                   d.Click("B_Integrar_OSGT");
                   // The one row is there before the click; the refused request added none.
                   EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.INTEGRACAO_OSGT"), 1);
                   Campo("TIPO_EXPORTACAO_OSGT").SetValue(rtl::Variant("01"));
                   d.SetText("DBEdit1", "Ordem integrada");
                   d.SetText("edtProforma", "PF-2026-001");
                   d.Focus("DBEdit2");
                   d.Click("B_Integrar_OSGT");
                   EXPECT_FALSE(f.B_Integrar_OSGT->Enabled());
                   EXPECT_EQ(f.Q_Integracao_OSGT->FieldByName("STATUS_INTEGRACAO").AsString(), "PENDENTE");
                   EXPECT_EQ(f.Q_Integracao_OSGT->FieldByName("TIPO_TRANSACAO").AsString(), "INCLUSÃO");
                   // The order was saved for the integration and put back in edit at once, so the
                   // user can go on; leaving then needs no save question.
                   EXPECT_EQ(lista.MainTable->State(), db::dsEdit);
                   d.Click("B_Sair");
               })
        .Message("Informe o tipo exportação!")
        .Message("O número do proforma foi alterado", ui::mrYes);
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.INTEGRACAO_OSGT WHERE TIPO_TRANSACAO = 'I' AND STATUS_INTEGRACAO = 'P'"), 1);
}

// The search shows the first 250 of the 300 characters, while the order must receive the whole
// text. Comparing with the full string catches a copy made from the search's shortened column.
TEST_F(EditorOrdemVendaTeste, RequirementTextIsShownCutAndCopiedWhole) {
    const std::string texto(300, 'x');
    banco_.Host().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA_EXIGENCIA (ID_ORDEM_VENDA_EXIGENCIA, OBSERVACAO) VALUES (5102, '" +
                          texto + "')");
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) {
        script_.Modal("F_PesquisaGlobal5", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal5&>(p.Form());
            ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant(5102)));
            EXPECT_EQ(f.Query->FieldByName("Observação").AsString().size(), 250u);
            p.Click("B_OK");
        });
        d.Select("PageControl2", "Exigências");
        d.Click("btnObservacaoExigencia");
        EXPECT_EQ(Campo("OBSERVACAO_EXIGENCIA").AsString(), texto);
        lista_->MainTable->Cancel();
        d.Click("B_Sair");
    });
    script_.Verify();
}

// The tab lists the order's purchase orders, newest first, and its button opens the chosen one in
// the purchase-order editor. The test follows the chosen row into that editor and then checks what
// is left behind when the command ends.
TEST_F(EditorOrdemVendaTeste, PurchaseOrderTabShowsTheOrdersPurchaseOrdersAndAltersTheChosenOne) {
    // the purchase-order list opens its own session with the host's
    auto& sessao = banco_.Database1().Params();
    sessao.SetValue("SERVER NAME", banco_.Path());
    sessao.SetValue("USER NAME", "KORVA");
    sessao.SetValue("PASSWORD", "segredo");
    sessao.SetValue("DEFAULT COMPANY", "2");
    Altera(2, 5701, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        ASSERT_TRUE(f.tabOrdemCompra->TabVisible()) << "type 'IC' shows the tab";
        d.Select("PageControl1", "Ordem Compra");
        db::TQuery& grade = *f.AbaOrdemCompra->Q_OrdemCompra;
        // Collected in grid order, because the position is used next: 902 comes first, so row 2 is
        // 901.
        std::vector<std::string> ordens;
        for (grade.First(); !grade.Eof(); grade.Next())
            ordens.push_back(grade.FieldByName("ANO_ORDEM_COMPRA").AsString() + "/" +
                             grade.FieldByName("NUMERO_ORDEM_COMPRA").AsString());
        EXPECT_EQ(ordens, (std::vector<std::string>{"2026/902", "2026/901"}));
        EXPECT_TRUE(f.AbaOrdemCompra->btnAlteraOrdemCompra->Visible());
        // the older one is chosen in the grid and opened in the purchase-order editor
        d.ChooseRow("grdOrdemCompra", 2);
        // Set inside the purchase-order window and read after the click. The initial 0 stays if
        // that window does not run, and the comparison with 901 then fails.
        int64_t aberta = 0;
        script_.Modal("F_OrdemCompraDiretaDetalhe", [&aberta](TFormDriver& e) {
            aberta = F_OrdemCompraDireta->MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsInteger();
            e.Click("B_Sair");
        });
        d.Click("btnAlteraOrdemCompra");
        EXPECT_EQ(aberta, 901);
        // The session belongs to the command and must be gone when it returns.
        EXPECT_EQ(Global_Library, nullptr) << "the list's session outlived the command";
        EXPECT_EQ(lista_->MainTable->State(), db::dsEdit) << "the order is saved and edited again";
        d.Click("B_Sair");
    });
    script_.Verify();
}

// For each invoice the test makes its row current and checks the calculated amounts, and that the
// grid's columns follow the row's transport: the fourth column's caption and whether the fifth is
// shown.
TEST_F(EditorOrdemVendaTeste, InvoicesTabShowsAmountsAndCaptionsByMode) {
    Altera(2, 5301, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        db::TQuery& q = *f.Q_Invoice;
        ASSERT_EQ(q.RecordCount(), 2);
        struct Caso {
            const char* numero;
            double venda, nacional, frete;
            const char* navio;
            bool deadLine;
        };
        // sea invoice: weight 11980.456 cut to 11980.45 x 4.35 and 800 units x 6.5; no output invoices
        const Caso casos[] = {{"5301/A", 57314.96, 0, 1500, "Navio", true},
                              {"5302/A", 0, 0, 0, "No. Veículo", false}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.numero);
            ASSERT_TRUE(q.Locate("NUMERO_INVOICE", rtl::Variant(c.numero)));
            EXPECT_NEAR(q.FieldByName("VALOR_MOEDA_VENDA").AsFloat(), c.venda, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_MOEDA_NACIONAL").AsFloat(), c.nacional, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_FRETE").AsFloat(), c.frete, 1e-6);
            EXPECT_EQ(f.DTVInvoice->Columns(3).TitleCaption, c.navio);
            EXPECT_EQ(f.DTVInvoice->Columns(4).Visible, c.deadLine);
        }
        EXPECT_EQ(f.DTVInvoice->FooterSummaryTextOf("VALOR_MOEDA_VENDA"), "57.314,96");
        // The loop ended on 5302/A, so the current row is the road invoice, and its carrier is
        // read from the same row.
        EXPECT_EQ(q.FieldByName("DESC_MODO_TRANSPORTE").AsString(), "Rodoviário");
        EXPECT_EQ(q.FieldByName("COMPANHIA_TRANSPORTE").AsString(), "Rodo Sul Transportes");
        // the editor proposed the country's market on showing the order
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    script_.Verify();
}

// The counter lives in company 1 although the order belongs to company 2. It stands at 5301, so
// 5302 is tried first; 5302/A exists, so 5303/A is given and the counter is stored as 5303.
TEST_F(EditorOrdemVendaTeste, BranchInvoiceTakesTheHeadOfficeNumberAndIsWrittenAtOnce) {
    // company 2 numbers automatically from the counter and suffix of its head office, company 1
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET NUMERACAO_AUTOMATICA_INVOICE = 1 WHERE CODIGO_EMPRESA = 2");
    banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET ULTIMO_NUMERO_INVOICE = 5301,"
                          " SUFIXO_NUMERACAO_INVOICE = 'A' WHERE CODIGO_EMPRESA = 1");
    Altera(2, 5301, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        db::TQuery& q = *f.Q_Invoice;
        q.Append();
        // The number is given only by Post. An appended row that is abandoned therefore has no
        // number yet.
        EXPECT_TRUE(q.FieldByName("NUMERO_INVOICE").IsNull());
        EXPECT_EQ(q.FieldByName("MODO_TRANSPORTE").AsString(), "M");
        EXPECT_EQ(q.FieldByName("TIPO_COMISSAO").AsString(), "S");
        // the last invoice has no ports: nothing of its transport is copied
        EXPECT_TRUE(q.FieldByName("ID_COMPANHIA_TRANSPORTE").IsNull());
        // The national value comes from these two on Post: 100 x 5 = 500.
        q.FieldByName("VALOR_MOEDA_VENDA").SetAsFloat(100);
        q.FieldByName("VALOR_TAXA_CAMBIO").SetAsFloat(5);
        q.Post();
        // 5302/A is taken: the counter skips it
        EXPECT_EQ(q.FieldByName("NUMERO_INVOICE").AsString(), "5303/A");
        EXPECT_EQ(q.FieldByName("VALOR_MOEDA_NACIONAL").AsFloat(), 500);
        // Answering No discards the order's changes only. The invoice and the counter were written
        // by the Post, as the two queries after the editor closes show.
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_VEN.INVOICE WHERE ID_ORDEM_VENDA = 5301 AND NUMERO_INVOICE = '5303/A'")
                  .AsInt64(),
              1);
    EXPECT_EQ(banco_.Valor("SELECT ULTIMO_NUMERO_INVOICE FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1")
                  .AsInt64(),
              5303);
}

// The importer is checked as soon as a row is appended: Append itself aborts, the count stays at
// 2, and the editor turns to the page where the importer can be filled in.
TEST_F(EditorOrdemVendaTeste, NewInvoiceNeedsTheImporter) {
    banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET CODIGO_CLIENTE = NULL WHERE ID_ORDEM_VENDA = 5301");
    Altera(2, 5301, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        script_.Message("É necessário informar o importador!");
        EXPECT_THROW(f.Q_Invoice->Append(), rtl::EAbort);
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabDados);
        EXPECT_EQ(f.Q_Invoice->RecordCount(), 2);
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    script_.Verify();
}

// The row (1 = first) of a view's shown rows whose field holds the value.
int Linha(ui::TcxGridDBTableView& v, const char* campo, double valor) {
    db::TDataSet& d = *v.DataSet();
    const std::vector<int> linhas = v.ShownRows();
    for (size_t i = 0; i < linhas.size(); ++i)
        if (d.ValueAt(linhas[i], d.FieldByName(campo)).AsFloat() == valor) return static_cast<int>(i) + 1;
    return 0;
}

// Builds an invoice, a container and a product through three nested editors, then reads all three
// back from the database. The same button, b_adiciona, adds at whichever grid level has the focus,
// so the test moves the focus between the clicks.
TEST_F(EditorOrdemVendaTeste, NewInvoiceContainerAndProductThroughTheScreens) {
    // Declared outside the editor's callback because the queries after the window has closed still
    // need the new key.
    double invoice = 0;
    Altera(2, 5311, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        // the invoice level is focused: "Inclui Item" opens the invoice editor
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoice", [&](TFormDriver& i) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheInvoice&>(i.Form());
            // the order's agent and commission; the number from the order's reference
            EXPECT_EQ(f.Q_Invoice->FieldByName("CODIGO_AGENTE").AsInteger(), 5101);
            EXPECT_EQ(f.Q_Invoice->FieldByName("RAZAO_SOCIAL").AsString(), "Orient Agents Ltd");
            EXPECT_EQ(f.Q_Invoice->FieldByName("PERCENTUAL_COMISSAO").AsFloat(), 3);
            EXPECT_EQ(e.lblValorVenda->Caption(), "Valor (US$)");
            // Choosing the air mode renames the labels at once; the captions are checked before
            // anything is saved.
            i.Select("cxDBRadioGroup1", "Aéreo");
            EXPECT_EQ(e.lblCompanhia->Caption(), "Companhia Aérea");
            EXPECT_EQ(e.lblPortoOrigem->Caption(), "Aeroporto Origem");
            EXPECT_EQ(e.lblNavio->Caption(), "No. Vôo");
            i.SetText("edtNumeroReserva", "AWB-1");
            i.Click("B_Grava");
        });
        d.Click("b_adiciona");
        // The key is read after the invoice editor has closed; it is used to find the new row in
        // the grid.
        invoice = f.Q_Invoice->FieldByName("ID_INVOICE").AsFloat();
        EXPECT_EQ(f.Q_Invoice->FieldByName("MODO_TRANSPORTE").AsString(), "A");
        // its container level: expand the new invoice and work in the (empty) container view
        d.ExpandRow("DTVInvoice", Linha(*f.DTVInvoice, "ID_INVOICE", invoice));
        EXPECT_EQ(f.Containers->DTVContainer->ChooserRowCount(), 0);
        // Without this the focus would still be on the invoice level and b_adiciona would open the
        // invoice editor again.
        d.Focus("DTVContainer");
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheContainer&>(c.Form());
            EXPECT_FALSE(e.edtArmazem->Enabled());  // a local container
            // a new container of an air invoice names its freight so at once
            EXPECT_EQ(e.lblFreteCompanhia->Caption(), "Frete Aéreo");
            c.SetText("edtNumeroContainer", "ABCU1234560");
            // "Inclui Item" stores the new container first, then opens the product editor
            script_.Modal("F_OrdemVendaExportacaoDetalheContainerProduto", [&](TFormDriver& p) {
                EXPECT_EQ(e.Q_ContainerProduto->FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
                EXPECT_EQ(e.Q_ContainerProduto->FieldByName("SEQUENCIA_EMBARQUE").AsInteger(), 1);
                // The product is found and priced as the edits are left. The price of 6.5 is not
                // typed, and 100 x 6.5 gives the total of 650.
                p.SetText("edtProduto", "1002");
                p.SetText("edtQuantidade", "100");
                p.Focus("edtDescricaoCliente");
                EXPECT_EQ(e.Q_ContainerProduto->FieldByName("VALOR").AsFloat(), 6.5);
                EXPECT_EQ(e.Q_ContainerProduto->FieldByName("VALOR_TOTAL").AsFloat(), 650);
                p.Click("B_Grava");
            });
            c.Click("b_adiciona");
            EXPECT_EQ(e.Q_ContainerProduto->RecordCount(), 1);
            EXPECT_EQ(e.DTVProdutos->FooterSummaryTextOf("VALOR_TOTAL"), "650,00");
            c.Click("B_Grava");
        });
        d.Click("b_adiciona");
        // The invoice's sale value is the sum of its containers' products, brought up to date when
        // the container editor closes.
        EXPECT_EQ(f.Q_Invoice->FieldByName("VALOR_MOEDA_VENDA").AsFloat(), 650);
        d.Click("B_Sair");
    });
    script_.Verify();
    // The key is held as a double; formatting with "0" writes it without decimals for use in the
    // SQL.
    const std::string inv = rtl::FormatFloat("0", invoice);
    EXPECT_EQ(banco_.Valor("SELECT NUMERO_INVOICE || '/' || MODO_TRANSPORTE || '/' || NUMERO_RESERVA || '/' || CODIGO_AGENTE"
                           " FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = " + inv).AsString(),
              "VS-5311/A/AWB-1/5101");
    // L is the local stuffing type, followed by the order's company 2 and the first shipping
    // sequence. The price appears as 6,5 because of the decimal comma.
    EXPECT_EQ(banco_.Valor("SELECT C.NUMERO_CONTAINER || '/' || C.TIPO_ESTUFAGEM || '/' || P.CODIGO_EMPRESA || '/' ||"
                           " P.SEQUENCIA_EMBARQUE || '/' || P.QUANTIDADE || '/' || P.VALOR FROM KORVA_VEN.CONTAINER C"
                           " JOIN KORVA_VEN.CONTAINER_PRODUTO P ON P.ID_CONTAINER = C.ID_CONTAINER WHERE C.ID_INVOICE = " + inv)
                  .AsString(),
              "ABCU1234560/L/2/1/100/6,5");
}

// Works through three containers of one invoice: 5311 released but without an invoice, 5312 a
// warehouse container filled from its note, and 5313 already invoiced. The order of the steps
// matters, since the edits made on 5311 and 5312 are what the deletions at the end find.
TEST_F(EditorOrdemVendaTeste, ContainerRulesOnTheInvoiceGrid) {
    // company 1 stuffed 500 of the released container's product too
    banco_.Host().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                          " TIPO_UNIDADE, QUANTIDADE, VALOR, PESO_EXPEDIDO, SEQUENCIA_EMBARQUE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
                          " VALUES (5399, 5313, 5101, 'P', 500, 4.35, 500, 2, 1, 5313)");
    // container 5311 is released for shipping: its sales order has no invoice yet
    banco_.Host().Execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, ID_ORDEM_VENDA) VALUES (5398, 2, 5311)");
    banco_.Host().Execute("UPDATE KORVA_VEN.CONTAINER SET SEQUENCIAL_PEDIDO = 5398 WHERE ID_CONTAINER = 5311");
    Altera(2, 5311, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        TContainersOrdemVenda& cs = *f.Containers;
        db::TQuery& c = *cs.Q_Container;
        // the released container's products: the order company's row net of the other's figures
        ASSERT_TRUE(cs.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", rtl::Variant(5313)));
        // The stored weight is 3000, less the 500 of company 1. The total follows the net figure:
        // 2500 x 4.35 = 10875.
        EXPECT_EQ(cs.Q_ContainerProduto->FieldByName("PESO_EXPEDIDO").AsFloat(), 2500);
        EXPECT_EQ(cs.Q_ContainerProduto->FieldByName("TIPO_EXPEDICAO").AsString(), "FATURAMENTO");
        EXPECT_EQ(cs.Q_ContainerProduto->FieldByName("VALOR_TOTAL").AsFloat(), 10875);
        ASSERT_TRUE(c.Locate("ID_CONTAINER", rtl::Variant(5313)));
        EXPECT_EQ(c.FieldByName("NUMERO_NOTA").AsString(), "9313");
        EXPECT_EQ(c.FieldByName("DESCRICAO_SITUACAO").AsString(), "Faturado");

        // a warehouse container without carrier is refused; posted as "Local" it loses warehouse, carrier and plate
        ASSERT_TRUE(c.Locate("ID_CONTAINER", rtl::Variant(5311)));
        c.Edit();
        c.FieldByName("DESC_TIPO_ESTUFAGEM").SetAsString("Armazem");
        c.FieldByName("SEQUENCIAL_TRANSPORTADORA").Clear();
        script_.Message("Os campos: Armazenagem, Transportadora, Placa do Veículo e Lacre são obrigatórios!");
        EXPECT_THROW(c.Post(), rtl::EAbort);
        // The refused Post left the row in edit, so it can be corrected and posted again. As
        // "Local" the fields that were required a moment ago are not only optional but cleared,
        // which the query shows as 0, 0 and a dash.
        c.FieldByName("DESC_TIPO_ESTUFAGEM").SetAsString("Local");
        c.Post();
        EXPECT_EQ(banco_.Valor("SELECT TIPO_ESTUFAGEM || '/' || NVL(ID_ARMAZEM_EXPORTACAO, 0) || '/' ||"
                               " NVL(SEQUENCIAL_TRANSPORTADORA, 0) || '/' || NVL(PLACA_VEICULO, '-')"
                               " FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 5311").AsString(),
                  "L/0/0/-");

        // the warehouse container's first post fills it from its remittance note
        ASSERT_TRUE(c.Locate("ID_CONTAINER", rtl::Variant(5312)));
        // Nothing is changed between Edit and Post: the post alone makes the product row from the
        // note, with its company, sequence, weights, quantity and both prices.
        c.Edit();
        c.Post();
        EXPECT_EQ(banco_.Valor("SELECT CODIGO_EMPRESA || '/' || SEQUENCIA_EMBARQUE || '/' || QUANTIDADE || '/' ||"
                               " QUANTIDADE_EXPEDIDO || '/' || PESO_EXPEDIDO || '/' || VALOR || '/' || VALOR_UNITARIO_FOB"
                               " FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 5312").AsString(),
                  "1/1/5000/250/5000/4,35/4,1");

        // the product level under a released container: an unknown company typed is refused, a product takes the item's data
        d.ExpandRow("DTVInvoice", Linha(*f.DTVInvoice, "ID_INVOICE", 5311));
        d.ExpandRow("DTVContainer", Linha(*cs.DTVContainer, "ID_CONTAINER", 5311));
        d.ChooseRow("DTVContainerProduto", Linha(*cs.DTVContainerProduto, "ID_CONTAINER_PRODUTO", 5311));
        EXPECT_EQ(f.cxGrid1->FocusedView(), cs.DTVContainerProduto);
        script_.Message("Empresa informada não foi localizada!");
        d.TypeInCell("DTVContainerProduto", "CODIGO_EMPRESA", "77");
        // The refused company was not taken over: the field keeps company 2 while the cell still
        // shows its editor.
        EXPECT_EQ(cs.Q_ContainerProduto->FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
        // the cell's editor takes Esc before the form's shortcuts: the refused value is abandoned
        cs.DTVContainerProduto->WndKeyDown(ui::VK_ESCAPE, 0);
        EXPECT_FALSE(cs.DTVContainerProduto->EditorMode());
        // Typing the product's code fills in the rest from the order's item: the key 5101, the
        // price 4.35 and the unit P.
        d.TypeInCell("DTVContainerProduto", "CODIGO_PRODUTO", "1001");
        EXPECT_EQ(cs.Q_ContainerProduto->FieldByName("VALOR").AsFloat(), 4.35);
        cs.Q_ContainerProduto->Post();
        EXPECT_EQ(banco_.Valor("SELECT SEQUENCIAL_PRODUTO || '/' || VALOR || '/' || TIPO_UNIDADE FROM KORVA_VEN.CONTAINER_PRODUTO"
                               " WHERE ID_CONTAINER_PRODUTO = 5311").AsString(),
                  "5101/4,35/P");
        // under an invoiced container the product is locked; a gross weight typed is written with the row's
        // own stuffed weight, not the net one shown
        d.ExpandRow("DTVContainer", Linha(*cs.DTVContainer, "ID_CONTAINER", 5313));
        d.ChooseRow("DTVContainerProduto", Linha(*cs.DTVContainerProduto, "ID_CONTAINER_PRODUTO", 5313));
        EXPECT_TRUE(cs.DTVContainerProduto->Columns(cs.DTVContainerProduto->FindColumn("CODIGO_PRODUTO")).ReadOnly);
        d.TypeInCell("DTVContainerProduto", "PESO_BRUTO_EXPEDIDO", "3100");
        cs.Q_ContainerProduto->Post();
        // 3000 and not the 2500 on the screen: writing the net figure back would take company 1's
        // 500 off the stored weight.
        EXPECT_EQ(banco_.Valor("SELECT PESO_EXPEDIDO || '/' || PESO_BRUTO_EXPEDIDO FROM KORVA_VEN.CONTAINER_PRODUTO"
                               " WHERE ID_CONTAINER_PRODUTO = 5313").AsString(),
                  "3000/3100");

        // deleting: a released container is refused; another goes with its products
        struct Caso {
            double container;
            bool recusado;
            int produtos;
        };
        for (const Caso& caso : {Caso{5311, true, 1}, Caso{5312, false, 0}}) {
            SCOPED_TRACE(caso.container);
            // The level is expanded and the row looked up afresh in each round, since the earlier
            // steps may have left another row or level current.
            d.ExpandRow("DTVInvoice", Linha(*f.DTVInvoice, "ID_INVOICE", 5311));
            d.ChooseRow("DTVContainer", Linha(*cs.DTVContainer, "ID_CONTAINER", caso.container));
            script_.Message("Deseja excluir registro?", ui::mrYes);
            // The release is checked only after the user has confirmed, so the refused case
            // scripts the question and then the refusal.
            if (caso.recusado) script_.Message("Container liberado! Desfaça a liberação antes de excluir.");
            d.Click("b_exclui");
            const std::string id = rtl::FormatFloat("0", caso.container);
            EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = " + id).AsInt64(),
                      caso.recusado ? 1 : 0);
            EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = " + id).AsInt64(),
                      caso.produtos);
        }
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    script_.Verify();
}

// Checks the invoice editor's totals with fixed sums, then the effect of the commission kind, then
// leaving with the save cancelled, and last an invoice for which no agent can be proposed.
TEST_F(EditorOrdemVendaTeste, InvoiceEditorTotalsAgentAndCommissionKind) {
    // The order's 5 per cent differs from the 3 stored on the invoice, so the totals show which
    // one was used. Removing the agent from the order here and from the invoice below leaves the
    // company's default as the only source.
    banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET PERCENTUAL_COMISSAO = 5, CODIGO_AGENTE = NULL WHERE ID_ORDEM_VENDA = 5311");
    banco_.Host().Execute("UPDATE KORVA_VEN.INVOICE SET CODIGO_AGENTE = NULL WHERE ID_INVOICE = 5311");
    Altera(2, 5311, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        auto& e = *f.F_OrdemVendaExportacaoDetalheInvoice;
        // Fixed sums take the place of the movements on the exchange-contract page, so the totals
        // depend only on the numbers in this test. They are set before the editor opens.
        e.SomaAdiantamentos = [] { return 200.0; };
        e.SomaAplicacoes = [] { return 300.0; };
        db::TQuery& q = *f.Q_Invoice;
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoice", [&](TFormDriver& i) {
            // no agent on the invoice nor the order: the company's default agent
            EXPECT_EQ(q.FieldByName("CODIGO_AGENTE").AsInteger(), 5101);
            q.FieldByName("VALOR_MOEDA_VENDA").SetAsFloat(1000);
            // Traced from 1000: less the advances of 200 is 800 net; 5 per cent of that is 40
            // commission, leaving 760; less the applications of 300 the balance is 460. Commission
            // is therefore taken on the value after advances.
            e.AtualizaTotais();
            struct Caso {
                const char* campo;
                double valor;
            };
            for (const Caso& c : {Caso{"VALOR_ADIANTAMENTO", 200}, Caso{"VALOR_LIQUIDO", 800}, Caso{"VALOR_COMISSAO", 40},
                                  Caso{"VALOR_TOTAL", 760}, Caso{"VALOR_SALDO", 460}}) {
                SCOPED_TRACE(c.campo);
                EXPECT_DOUBLE_EQ(e.Q_Total->FieldByName(c.campo).AsFloat(), c.valor);
            }
            // "Sem Comissão" zeroes and locks; "Remeter" unlocks and keeps the zero
            i.Select("rgTipoComissao", "Sem Comissão");
            EXPECT_EQ(q.FieldByName("PERCENTUAL_COMISSAO").AsFloat(), 0);
            EXPECT_TRUE(q.FieldByName("DADOS_BANCO_COMISSAO").IsNull());
            EXPECT_TRUE(e.edtPercentualComissao->ReadOnly());
            i.Select("rgTipoComissao", "Remeter");
            EXPECT_FALSE(e.edtPercentualComissao->ReadOnly());
            EXPECT_EQ(q.FieldByName("PERCENTUAL_COMISSAO").AsFloat(), 0);
            // leaving saves at once; the invoice's invoiced container asks about the commission: No cancels
            script_.Message("Deseja calcular comissão?", ui::mrNo).Message("Operação cancelada pelo Usuário");
            i.Click("B_Sair");
            EXPECT_EQ(q.State(), db::dsBrowse);
            // The first click ended in a cancelled save: the row went back to browse and the
            // window stayed open. With nothing left to save, the second click closes it.
            i.Click("B_Sair");
        });
        d.Click("b_modifica");
        // The stored percentage is still 3, so neither the order's 5 nor the zero of "Sem
        // Comissão" was written.
        EXPECT_EQ(banco_.Valor("SELECT PERCENTUAL_COMISSAO FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = 5311").AsFloat(), 3);
        // without a default agent the edit stays empty with the message
        banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETRO_EXPORTACAO SET CODIGO_AGENTE_PADRAO = NULL WHERE CODIGO_EMPRESA = 2");
        // This message is scripted ahead of the window because it appears while the edit is being
        // started, before the editor is on the screen.
        script_.Message("Agente Padrão não parametrizado no Parametros de Exportação!");
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoice", [&](TFormDriver& i) {
            EXPECT_TRUE(q.FieldByName("CODIGO_AGENTE").IsNull());
            i.Click("B_Sair");
        });
        d.Click("b_modifica");
        d.Click("B_Sair");
    });
    script_.Verify();
}

}  // namespace

namespace {

// The "Documentos" tab: templates of the user's document groups chosen for
// the order through the search (only those not on the order yet), each row
// written at once, the sending screen offered while the order has one.
TEST_F(EditorOrdemVendaTeste, DocumentsTabChoosesTemplatesOfTheUsersGroups) {
    auto executa = [&](const std::string& sql) { banco_.Host().Execute(sql); };
    // the order's templates and the user's groups are the test's own
    executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 5301");
    executa("DELETE FROM KORVA.GRUPO_DOCUMENTO_USUARIO");
    executa("INSERT INTO KORVA.GRUPO_DOCUMENTO VALUES (58001, 'Exportação')");
    executa("INSERT INTO KORVA.GRUPO_DOCUMENTO VALUES (58002, 'Diretoria')");
    executa("INSERT INTO KORVA.GRUPO_DOCUMENTO_USUARIO VALUES (58001, '" + banco_.Usuario() + "')");
    executa("INSERT INTO KORVA.GRUPO_DOCUMENTO_PASTA VALUES (58001, 'Comerciais', 58001)");
    executa("INSERT INTO KORVA.GRUPO_DOCUMENTO_PASTA VALUES (58002, 'Reservados', 58002)");
    executa("INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, ID_GRUPO_DOCUMENTO_PASTA, DESCRICAO, TIPO) "
            "VALUES (58010, 58001, 'Lista de embarque', 'R')");
    executa("INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, ID_GRUPO_DOCUMENTO_PASTA, DESCRICAO, TIPO) "
            "VALUES (58011, 58001, 'Carta de crédito', 'D')");
    // A template of the group the user is not in. It is never picked: it is there to make the
    // search's record counts wrong if it were offered.
    executa("INSERT INTO KORVA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, ID_GRUPO_DOCUMENTO_PASTA, DESCRICAO, TIPO) "
            "VALUES (58012, 58002, 'Margem', 'R')");
    Altera(2, 5301, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Documentos");
        TAbaDocumentosOrdemVenda& aba = *f.AbaDocumentos;
        EXPECT_FALSE(aba.B_ImprimeDocumento->Enabled());
        for (double modelo : {58010.0, 58011.0}) {
            d.Click("B_AdicionaDocumento");
            script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& p) {
                auto& s = static_cast<TF_PesquisaGlobal5&>(p.Form());
                // the other group's template and the ones already chosen are not offered
                EXPECT_EQ(s.Query->RecordCount(), modelo == 58010.0 ? 2 : 1);
                ASSERT_TRUE(s.Query->Locate("Código", rtl::Variant(modelo)));
                p.Click("B_OK");
            });
            // The search opens from the button in the cell, not from B_AdicionaDocumento, which
            // only adds the row. The chosen template goes into that row, and the Post below writes
            // it.
            d.ClickCellButton("cxGridDocumentoDBTableView1", "ID_MODELO_DOCUMENTO");
            aba.Q_OrdemVendaDocumento->Post();
        }
        // The current row is the second template, stored with type D and shown as a word.
        EXPECT_EQ(aba.Q_OrdemVendaDocumento->FieldByName("TIPO").AsString(), "Documento");
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 5301"), 2)
            << "written at once";
        EXPECT_TRUE(aba.B_ImprimeDocumento->Enabled());
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("B_ExcluiDocumento");
        // Each deletion asks its own question, and the button goes off only with the last
        // document.
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("B_ExcluiDocumento");
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 5301"), 0);
        EXPECT_FALSE(aba.B_ImprimeDocumento->Enabled());
        // the editor proposed the country's market on showing the order
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    script_.Verify();
}

}  // namespace

namespace {

// "&Imprimir" saves the order being edited before the print dialog opens.
TEST_F(EditorOrdemVendaTeste, PrintSavesTheOrderFirst) {
    banco_.Host().Execute("UPDATE KORVA_VEN.ORDEM_VENDA SET ID_PROFORMA = 5102 WHERE ID_ORDEM_VENDA = 501");
    Altera(1, 501, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe&) {
        // The order needs a buyer to be saved; without it the print command would stop at that
        // rule and the window would not open.
        d.SetText("dbeComprador", "5102");
        d.SetText("DBEdit1", "Contrato revisado para impressão");
        d.Focus("DBEdit2");
        script_.Modal("F_OrdemVendaImpressao", [&](TFormDriver& p) {
            EXPECT_EQ(banco_.Valor("SELECT DESCRICAO FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 501").AsString(),
                      "Contrato revisado para impressão");
            p.Click("B_Sair");
        });
        d.Click("B_Imprimir");
        // No question is scripted: the save made for printing left nothing pending.
        d.Click("B_Sair");
    });
    script_.Verify();
}

}  // namespace

namespace {

// The tabs that category and type decide, as the editor shows them.
std::string AbasVisiveis(TF_OrdemVendaExportacaoDetalhe& f) {
    std::string r;
    for (ui::TTabSheet* t : {f.TabLinhaProducao, f.tabOrdemCompra, f.TabInvoices, f.TabDocumento, f.TabDocsAnexos,
                             f.tabOrdensPagamento})
        if (t->TabVisible()) r += (r.empty() ? "" : ", ") + t->Caption();
    return r + (f.pnlTipo->Visible() ? " | Tipo" : "");
}

}  // namespace

// A new order of company 2: each choice of "Categoria" or "Tipo" shows the
// tabs of the choice just made, and an order of every type and category is
// saved with what was chosen.
TEST_F(EditorOrdemVendaTeste, CategoryAndTypeShowTheirTabsAsTheyAreChosen) {
    struct Passo {
        const char* grupo;
        const char* escolha;
        // Type "Exportação Indireta (Compra)" adds the purchase-order tab and "Exportação Direta"
        // the production tab; the other two types show neither. Each of these is entered from a
        // different choice, so a tab left over from the step before would show up in the text.
        const char* abas;
    } const passos[] = {
        {"rdgTipo", "Exportação Indireta (Estoque)", "Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
        {"rdgTipo", "Exportação Indireta (Compra)",
         "Ordem Compra, Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
        {"rdgTipo", "Exportação Direta", "Produção, Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
        {"rdgTipo", "Venda Fins Exportação", "Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
        {"rgCategoria", "Sem Contrato", ""},
        // back with contract the type's tabs are as the type left them
        {"rgCategoria", "Com Contrato", "Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
        {"rdgTipo", "Exportação Indireta (Compra)",
         "Ordem Compra, Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
        {"rdgTipo", "Exportação Direta", "Produção, Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo"},
    };
    TF_OrdemVendaExportacao& lista = Lista(2);
    script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
        auto& f = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
        // A new order starts with the tabs of a direct export, before anything is chosen.
        EXPECT_EQ(AbasVisiveis(f), "Produção, Invoices, Documentos, Documentos Anexos, Ordens Pagamento | Tipo");
        for (const Passo& p : passos) {
            SCOPED_TRACE(std::string(p.grupo) + " " + p.escolha);
            d.Select(p.grupo, p.escolha);
            EXPECT_EQ(AbasVisiveis(f), p.abas);
            d.Focus("DBEdit1");
            // Checked a second time after the focus has left the group, so that tabs shown
            // correctly on the click but changed on leaving the control are noticed too.
            EXPECT_EQ(AbasVisiveis(f), p.abas);
        }
        // Drops the unfinished order, so that leaving brings neither the required-field messages
        // nor the save question.
        lista.MainTable->Cancel();
        d.Click("B_Sair");
    });
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
}

// The container editor's header shows the labels' periods in six date
// displays the user cannot type into, and the container's billing under
// "Faturamento": the invoiced container 5313 of order 5311.
TEST_F(EditorOrdemVendaTeste, ContainerHeaderShowsTheLabelPeriodsAndItsBilling) {
    banco_.Host().Execute(
        "UPDATE KORVA_VEN.CONTAINER SET DATA_ABATE = TO_DATE('01/12/2026', 'DD/MM/YYYY'),"
        " DATA_ABATE_FINAL = TO_DATE('03/12/2026', 'DD/MM/YYYY'), DATA_PRODUCAO = TO_DATE('02/12/2026', 'DD/MM/YYYY'),"
        " DATA_PRODUCAO_FINAL = TO_DATE('04/12/2026', 'DD/MM/YYYY'), DATA_VALIDADE = TO_DATE('02/12/2027', 'DD/MM/YYYY'),"
        " DATA_VALIDADE_FINAL = TO_DATE('04/12/2027', 'DD/MM/YYYY') WHERE ID_CONTAINER = 5313");
    Altera(2, 5311, [&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        d.Select("PageControl1", "Invoices");
        d.ExpandRow("DTVInvoice", Linha(*f.DTVInvoice, "ID_INVOICE", 5311));
        // The container level has to hold the focus before the row is chosen and b_modifica
        // clicked, otherwise the button would open the invoice's editor.
        d.Focus("DTVContainer");
        d.ChooseRow("DTVContainer", Linha(*f.Containers->DTVContainer, "ID_CONTAINER", 5313));
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheContainer&>(c.Form());
            struct Caso {
                const char* edit;
                const char* texto;
            } const casos[] = {
                {"edtDataAbate", "01/12/2026"},    {"edtDataAbateFinal", "03/12/2026"},
                {"edtDataProducao", "02/12/2026"}, {"edtDataProducaoFinal", "04/12/2026"},
                {"edtDataValidade", "02/12/2027"}, {"edtDataValidadeFinal", "04/12/2027"},
            };
            for (const Caso& k : casos) {
                SCOPED_TRACE(k.edit);
                // The cast gives null both when the control is missing and when it is of another
                // kind, and the ASSERT then leaves the callback before the pointer is used.
                auto* de = dynamic_cast<ui::TDBDateEdit*>(e.FindComponent(k.edit));
                ASSERT_NE(de, nullptr);
                EXPECT_EQ(de->Text(), k.texto);
                EXPECT_FALSE(de->Enabled());
            }
            for (const char* l : {"lbl_edtDataAbate", "lbl_edtDataProducao", "lbl_edtDataValidade", "lbl_a_DataAbate"})
                EXPECT_NE(e.FindComponent(l), nullptr) << l;
            EXPECT_EQ(static_cast<ui::TLabel*>(e.FindComponent("lbl_edtDataProducao"))->Caption(), "Data Produção");
            EXPECT_EQ(static_cast<ui::TLabel*>(e.FindComponent("lbl_a_DataValidade"))->Caption(), "à");
            EXPECT_EQ(e.gbFaturamento->Caption(), "Faturamento");
            std::string faturamento;
            for (const char* l : {"NUMERO_NOTA", "RAZAO_TRANSPORTADORA_CONTAINER", "MOTORISTA", "PLACA_VEICULO_CONTAINER",
                                  "PLACA_CARRETA"}) {
                auto* rotulo = static_cast<ui::TLabel*>(e.FindComponent(std::string("lbl_txt_") + l));
                ASSERT_NE(rotulo, nullptr) << l;
                EXPECT_EQ(rotulo->Parent(), e.gbFaturamento);
                // The captions are gathered in the order of the names, so one comparison at the
                // end covers all five labels.
                faturamento += rotulo->Caption() + ";";
            }
            EXPECT_EQ(faturamento, "No. NF;Transportadora;Motorista;Placa Veículo;Placa Carreta;");
            EXPECT_EQ(static_cast<ui::TDBText*>(e.FindComponent("txt_NUMERO_NOTA"))->Caption(), "9313");
            // typing is refused: the period stays as stored
            c.Click("edtDataAbate");
            // A click on a disabled edit must not move the focus to it, so there is nowhere for
            // typed text to go.
            EXPECT_NE(c.Form().ActiveControl(), e.FindComponent("edtDataAbate"));
            c.Click("B_Sair");
        });
        d.Click("b_modifica");
        // Drops whatever is pending on the order, so B_Sair closes without a question.
        lista_->MainTable->Cancel();
        d.Click("B_Sair");
    });
    script_.Verify();
}
