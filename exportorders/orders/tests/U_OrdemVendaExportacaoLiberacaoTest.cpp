// The release buttons of the invoice grid and the closing of the order's
// shipping, driven through the order editor as a user does.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <gtest/gtest.h>

#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoice.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "exportorders/orders/U_OrdemVendaLocalizaInvoice.h"
#include "platform/rtl/Registry.h"
#include "exportorders/orders/tests/ListaOrdemVendaTeste.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// The fixture opens the order editor on order 5311 and gives the tests three ways to act. Altera
// drives the form as a user, Escolhe puts the grid on a container, and Libera calls the database
// package directly, which stands for another workstation because the open form learns nothing of
// it. Texto and Numero read the stored state, to be compared with what the form shows.
class LiberacaoContainerTeste : public ListaOrdemVendaTeste {
protected:
    // Opens the editor on order 5311 of company 2 at the "Invoices" tab; drive runs inside it.
    void Altera(std::function<void(TFormDriver&, TF_OrdemVendaExportacaoDetalhe&)> drive) {
        // Some tests call Altera several times, so the list may be on screen already.
        if (!lista_->Visible()) lista_->Show();
        // Locate finds just the rows the list has loaded, so company and filters are set before
        // it.
        lista_->DBLookupComboBox1->SetKeyValue(Variant(2));
        lista_->rbComContrato->Click();
        lista_->RdBtnAmbas->Click();
        // If the order is missing, the ASSERT leaves Altera before the modal is scripted, and
        // drive never runs.
        ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", Variant(5311)));
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& d) {
            d.Select("PageControl1", "Invoices");
            drive(d, static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form()));
        });
        // This click opens the editor and returns once it is closed, so drive runs inside it.
        // Verify then checks the script of this one visit, before a later call of Altera adds to
        // it.
        TFormDriver(*lista_).Click("B_Altera");
        script_.Verify();
    }
    // Chooses a container of invoice 5311 in the grid.
    void Escolhe(TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f, double container) {
        // Containers are rows below an invoice, so the invoice row is expanded before its shown
        // rows are read.
        d.ExpandRow("DTVInvoice", 1);
        // ShownRows gives dataset row indexes in the order of the grid, while ChooseRow counts
        // grid rows from 1. The loop reads keys at those indexes without moving the dataset and
        // passes position + 1, so a sorted grid still gives the right container.
        const std::vector<int> linhas = f.Containers->DTVContainer->ShownRows();
        db::TDataSet& c = *f.Containers->Q_Container;
        for (size_t i = 0; i < linhas.size(); ++i)
            if (c.ValueAt(linhas[i], c.FieldByName("ID_CONTAINER")).AsFloat() == container) {
                d.ChooseRow("DTVContainer", static_cast<int>(i) + 1);
                return;
            }
        FAIL() << "container " << container << " not shown";
    }
    std::string Texto(const std::string& sql) { return banco_.Valor(sql).AsString(); }
    int64_t Numero(const std::string& sql) { return banco_.Valor(sql).AsInt64(); }
    // The flag picks the kind of release: the tests pass 1 for shipping and 0 for invoicing. The
    // order is fixed at 5311, so the container must be one of that order.
    void Libera(double container, int flag) {
        banco_.Host().Execute("BEGIN KORVA_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(5311, :1, :2); END;",
                              {Variant(container), Variant(flag)});
    }
};

TEST_F(LiberacaoContainerTeste, BotoesSeguemALinhaQueRecebeOFoco) {
    // a both-type container whose shipping started, beside the demo's three
    banco_.Host().Execute("INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, NUMERO_CONTAINER, TIPO_ESTUFAGEM, CAMBIO)"
                          " VALUES (5314, 5311, 'MSKU5314000', 'a', 'M')");
    banco_.Host().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                          " TIPO_UNIDADE, QUANTIDADE, VALOR, CODIGO_EMPRESA) VALUES (5314, 5314, 5102, 'U', 10, 6.5, 2)");
    // The release has to stand between the two inserts around it. It needs the product row above,
    // and the batch row below copies the sales order item from that product row, which was
    // inserted without one.
    Libera(5314, 1);
    banco_.Host().Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA)"
                          " SELECT 5314, SEQUENCIAL_ITEM_PEDIDO, '1' FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 5314");
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        TContainersOrdemVenda& cs = *f.Containers;
        struct Caso {
            double container;
            bool expedicao, faturamento;
            const char* dica;
        } casos[] = {
            {5311, true, true, "Liberar para expedição"},                // both places, open
            {5312, false, true, "Liberar para expedição"},               // warehouse: never for shipping
            {5313, true, false, "Desfazer liberação para expedição"},   // local, released, invoiced
            {5314, false, true, "Desfazer liberação para expedição"},   // both places, shipping started
        };
        // The rows are visited one after another in the same open grid, so each pass also shows
        // that nothing of the previous container's state is left on the buttons. Container 5313
        // turns invoicing off and 5314 turns shipping off, while both carry the undo hint: the
        // hint follows the release, the enabled state follows what may still be undone.
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.container);
            Escolhe(d, f, caso.container);
            EXPECT_EQ(cs.b_LiberarExpedicao->Enabled(), caso.expedicao);
            EXPECT_EQ(cs.b_LiberarFaturamento->Enabled(), caso.faturamento);
            EXPECT_EQ(cs.b_LiberarExpedicao->Hint(), caso.dica);
            EXPECT_EQ(cs.RecordContainer.AsFloat(), caso.container);
        }
        // a product row: both disabled, the menu entries do nothing
        Escolhe(d, f, 5313);
        // Product rows hang below a container, so the container is expanded first. The function
        // called on the spot finds its grid row, counted from 1, and gives 0 if 5313 is not shown.
        d.ExpandRow("DTVContainer", 0 + [&] {
            const std::vector<int> linhas = cs.DTVContainer->ShownRows();
            for (size_t i = 0; i < linhas.size(); ++i)
                if (cs.Q_Container->ValueAt(linhas[i], cs.Q_Container->FieldByName("ID_CONTAINER")).AsFloat() == 5313)
                    return static_cast<int>(i) + 1;
            return 0;
        }());
        d.ChooseRow("DTVContainerProduto", 1);
        EXPECT_FALSE(cs.b_LiberarExpedicao->Enabled());
        EXPECT_FALSE(cs.b_LiberarFaturamento->Enabled());
        // No question is scripted for these two menu entries. On a product row there is no
        // container to release, so they must end without asking anything.
        d.Menu("LiberarExpedicao1");
        d.Menu("LiberarFaturamento1");
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
}

// The releases and undos run through one open editor, alternating with changes made directly in
// the database. Together they show that the shipping command decides on the stored container and
// not on the row in the grid.
TEST_F(LiberacaoContainerTeste, LiberaEDesfazExpedicaoComARelidaDoBanco) {
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        TContainersOrdemVenda& cs = *f.Containers;
        Escolhe(d, f, 5311);
        script_.Message("Deseja liberar para expedição o container MSKU5311000 ?", ui::mrYes);
        script_.Message("Liberado para expedição com sucesso !");
        d.Click("b_LiberarExpedicao");
        // The number of the new sales order is kept, because the undo clears it from the container
        // and the test must still be able to check that this very sales order was deleted.
        const int64_t pedido = Numero("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 5311");
        EXPECT_GT(pedido, 0);
        // The release reads the containers again. The grid must come back to the container that
        // was released, or the next click would act on another one.
        EXPECT_EQ(cs.Q_Container->FieldByName("ID_CONTAINER").AsFloat(), 5311);
        EXPECT_EQ(cs.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), pedido);
        EXPECT_EQ(cs.b_LiberarExpedicao->Hint(), "Desfazer liberação para expedição");
        EXPECT_EQ(cs.b_LiberarExpedicao->Glyph, "Image2");
        EXPECT_EQ(Texto("SELECT USUARIO_LIBERACAO_EXPEDICAO FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 5311"), "KORVA");

        // the undo: the row shows no sales order at once, the sales order is gone
        script_.Message("Deseja cancelar a liberação da expedição do container MSKU5311000 ?", ui::mrYes);
        script_.Message("Cancelado a liberação da expedição com sucesso !");
        // The undo goes through the popup menu, while the release used the button: both lead to
        // the same command, which picks its direction from the container's state.
        d.Menu("LiberarExpedicao1");
        EXPECT_TRUE(cs.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
        EXPECT_EQ(cs.b_LiberarExpedicao->Hint(), "Liberar para expedição");
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido)), 0);
        EXPECT_TRUE(banco_.Valor("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 5311").IsNull());

        // released by another workstation meanwhile: the click reads it again and offers the undo
        Libera(5311, 1);
        // The form still shows no sales order, which proves the row is stale before the click. A
        // command that trusted it would ask to release; the scripted question is the one for the
        // undo.
        EXPECT_TRUE(cs.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
        script_.Message("Deseja cancelar a liberação da expedição do container MSKU5311000 ?", ui::mrNo);
        d.Click("b_LiberarExpedicao");
        // Order 5311 has 2 sales orders from its other containers, and the release by the package
        // makes 3. The answer No must leave all 3.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ORDEM_VENDA = 5311"), 3);

        // an undo the database refuses (an output invoice issued meanwhile) is shown with its prefix
        banco_.Host().Execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SITUACAO,"
                              " SEQUENCIAL_PEDIDO) SELECT 5319, 2, 9319, 'I', SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER"
                              " WHERE ID_CONTAINER = 5311");
        script_.Message("Deseja cancelar a liberação da expedição do container MSKU5311000 ?", ui::mrYes);
        script_.Message("Problemas ao cancelar a liberação da expedição!\nO pedido do container MSKU5311000 já possui nota"
                        " fiscal (9319)");
        d.Click("b_LiberarExpedicao");
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ORDEM_VENDA = 5311"), 3);
        d.Click("B_Sair");
    });
}

// Releasing for invoicing needs the invoice's place of origin, whose name depends on the transport
// mode. Unlike the shipping command, this one trusts the row in the grid, as the last part shows
// with a release the grid does not know.
TEST_F(LiberacaoContainerTeste, FaturamentoPedeOrigemEDecideNaLinhaDoGrid) {
    struct Caso {
        const char* modo;
        const char* mensagem;
    } casos[] = {
        {"M", "necessário informar o Porto Origem da invoice!"},
        {"A", "Antes de liberar o container para o faturamento, é necessário informar o Aeroporto Origem da invoice!"},
        {"R", "necessário informar o Local de Embarque da invoice!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.modo);
        // One column holds the origin for the three modes. It is cleared each time, and the mode
        // alone changes the wording: port for M, airport for A, place of loading for R.
        banco_.Host().Execute("UPDATE KORVA_VEN.INVOICE SET PORTO_ORIGEM = NULL, MODO_TRANSPORTE = :1 WHERE ID_INVOICE = 5311",
                              {Variant(caso.modo)});
        Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
            Escolhe(d, f, 5311);
            // The question comes before the check of the origin, so both messages are scripted, in
            // that order. Even after Yes nothing may be written: the count stays at 2 and the
            // container has no sales order.
            script_.Message("Deseja liberar para o faturamento o container MSKU5311000 ?", ui::mrYes);
            script_.Message(caso.mensagem);
            d.Click("b_LiberarFaturamento");
            d.Click("B_Sair");
        });
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ORDEM_VENDA = 5311"), 2);
        EXPECT_TRUE(banco_.Valor("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 5311").IsNull());
    }
    // The origin is put back while no editor is open, and the next Altera reads it afresh. Without
    // it the release below would end in one of the refusals above.
    banco_.Host().Execute("UPDATE KORVA_VEN.INVOICE SET PORTO_ORIGEM = 1, MODO_TRANSPORTE = 'M' WHERE ID_INVOICE = 5311");
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        TContainersOrdemVenda& cs = *f.Containers;
        Escolhe(d, f, 5311);
        script_.Message("Deseja liberar para o faturamento o container MSKU5311000 ?", ui::mrYes);
        script_.Message("Liberado para o faturamento com sucesso !");
        d.Click("b_LiberarFaturamento");
        EXPECT_FALSE(cs.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
        EXPECT_EQ(cs.b_LiberarFaturamento->Hint(), "Desfazer liberação para o Faturamento");
        script_.Message("Deseja cancelar a liberação do faturamento do container MSKU5311000 ?", ui::mrYes);
        script_.Message("Cancelado a liberação do faturamento com sucesso !");
        d.Click("b_LiberarFaturamento");
        EXPECT_TRUE(cs.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ORDEM_VENDA = 5311"), 2);
        // another workstation released it meanwhile: the stale row ends in the error, one sales order
        Libera(5311, 0);
        // The row still shows no sales order, so the form asks to release once more. The database
        // then raises the error, and the form shows it in the error dialog.
        script_.Message("Deseja liberar para o faturamento o container MSKU5311000 ?", ui::mrYes);
        script_.Modal("F_Erro", [](TFormDriver& e) {
            const std::string texto = e.Component("Memo1").GetProperty("Text");
            EXPECT_NE(texto.find("já está liberado"), std::string::npos) << texto;
            e.Click("SpeedButton1");
        });
        d.Click("b_LiberarFaturamento");
        // The 3 are the 2 of the other containers and the one created by Libera. A second sales
        // order for container 5311 would make 4.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ORDEM_VENDA = 5311"), 3);
        d.Click("B_Sair");
    });
}

// One button closes the shipping of the order and opens it again; its caption tells which of the
// two the next click does. Both clicks write at once, since the database is read while the editor
// is still open.
TEST_F(LiberacaoContainerTeste, EncerraEReabreAExpedicaoDaOrdem) {
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        EXPECT_EQ(f.SpeedButton15->Caption(), "&Encerrar Expedição");
        d.Click("SpeedButton15");
        // The day is compared with SYSDATE of the database and not with the clock of the test
        // machine, so the two may differ without failing the test.
        EXPECT_EQ(Texto("SELECT USUARIO_CONCLUSAO_EXPEDICAO || '/' || SITUACAO_CONCLUSAO_EXPEDICAO || '/' ||"
                        " TO_CHAR(DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY') FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 5311"),
                  "KORVA/1/" + Texto("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL"));
        // The closing time is read back to the second and then expected in FECHAMENTO, joined to
        // the user. The form must show the time the database stored and not one of its own.
        const std::string data = Texto("SELECT TO_CHAR(DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY HH24:MI:SS')"
                                       " FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 5311");
        EXPECT_EQ(f.MainTable->FieldByName("FECHAMENTO").AsString(), "KORVA - " + data);
        EXPECT_EQ(f.SpeedButton15->Caption(), "&Desfazer Encerramento Expedição");
        // Writing and reading the closing must leave the order in edit, so the user can go on
        // changing it.
        EXPECT_EQ(f.MainTable->State(), db::dsEdit);
        d.Click("SpeedButton15");
        // NVL puts a dash in place of the cleared user and date. Joined as they are, nulls would
        // vanish from the text and leave nothing to see between the slashes.
        EXPECT_EQ(Texto("SELECT NVL(USUARIO_CONCLUSAO_EXPEDICAO, '-') || '/' || SITUACAO_CONCLUSAO_EXPEDICAO || '/' ||"
                        " NVL(TO_CHAR(DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY'), '-') FROM KORVA_VEN.ORDEM_VENDA"
                        " WHERE ID_ORDEM_VENDA = 5311"),
                  "-/0/-");
        EXPECT_TRUE(f.MainTable->FieldByName("FECHAMENTO").IsNull());
        EXPECT_EQ(f.SpeedButton15->Caption(), "&Encerrar Expedição");
        d.Click("B_Sair");
    });
}

// A container may move to another invoice of the same order, provided its own data is complete.
// Four refusals run first and must leave both containers where they are, then one move goes
// through.
TEST_F(LiberacaoContainerTeste, MoverSoParaOutraInvoiceDaOrdem) {
    // a second invoice of the order; the warehouse container lost its carrier
    banco_.Host().Execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, CODIGO_EMPRESA, NUMERO_INVOICE,"
                          " MODO_TRANSPORTE, PORTO_ORIGEM) VALUES (5319, 5311, 2, '5311/B', 'M', 1)");
    // Without its carrier container 5312 fails the check of the required fields. The target 5311/B
    // is valid in that case, so the refusal comes from the container alone.
    banco_.Host().Execute("UPDATE KORVA_VEN.CONTAINER SET SEQUENCIAL_TRANSPORTADORA = NULL WHERE ID_CONTAINER = 5312");
    auto invoiceDe = [&](int container) {
        return Numero("SELECT ID_INVOICE FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = " + std::to_string(container));
    };
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        struct Caso {
            double container;
            const char* numero;
            const char* mensagem;
        } recusas[] = {
            {5311, "5311/A", "Este container já pertence a esta invoice !"},
            {5311, "5301/A", "Invoice inválida !"},  // another order's invoice
            {5311, "", "Invoice inválida !"},
            {5312, "5311/B", "Os campos: Armazenagem, Transportadora, Placa do Veículo e Lacre são obrigatórios!"},
        };
        for (const Caso& caso : recusas) {
            SCOPED_TRACE(caso.numero);
            Escolhe(d, f, caso.container);
            script_.Modal("F_OrdemVendaExportacaoDetalheMoverContainer", [&](TFormDriver& m) {
                EXPECT_EQ(m.Form().Caption(), "Mover Container...");
                m.SetText("edInvoice", caso.numero);
                script_.Message(caso.mensagem);
                m.Click("SpeedButton2");
                EXPECT_TRUE(m.Form().Visible());  // stays open
                m.Click("SpeedButton1");
            });
            d.Click("b_MoverContainer");
            // A refused move can leave the container query in edit. The edit is dropped here, so
            // that choosing the container of the next case does not post it.
            if (f.Containers->Q_Container->State() != db::dsBrowse) f.Containers->Q_Container->Cancel();
        }
        EXPECT_EQ(invoiceDe(5311), 5311);
        EXPECT_EQ(invoiceDe(5312), 5311);
        // the search lists the order's invoices; the chosen number is moved to
        Escolhe(d, f, 5311);
        script_.Modal("F_OrdemVendaExportacaoDetalheMoverContainer", [&](TFormDriver& m) {
            EXPECT_EQ(static_cast<ui::TEdit&>(m.Component("edInvoice")).Text(), "");
            script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& p) {
                auto& pesquisa = static_cast<TF_PesquisaGlobal5&>(p.Form());
                // The 2 are the order's invoices 5311/A and 5311/B. Invoice 5301/A, which is
                // refused when typed, must not be offered either.
                EXPECT_EQ(pesquisa.Query->RecordCount(), 2);
                ASSERT_TRUE(pesquisa.Query->Locate("Invoice", Variant("5311/B")));
                p.Click("B_OK");
            });
            // The key goes to the control that has the focus, so the invoice box is focused before
            // F3 opens the search.
            m.Focus("edInvoice");
            m.Key("F3");
            script_.Message("Container movido de invoice com sucesso !");
            m.Click("SpeedButton2");
        });
        d.Menu("MoverContainer1");
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    // The editor was left with the answer No, and the container is still in invoice 5319: the move
    // is stored when it is made and does not depend on saving the order.
    EXPECT_EQ(invoiceDe(5311), 5319);
}

// Copying into the container's own invoice is allowed, though moving it there is refused. The
// invoice total has to follow the copies while the editor is open.
TEST_F(LiberacaoContainerTeste, CopiarNaPropriaInvoiceRecalculaTotais) {
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        const double antes = f.Q_Invoice->FieldByName("VALOR_MOEDA_VENDA").AsFloat();
        Escolhe(d, f, 5311);
        script_.Modal("F_OrdemVendaExportacaoDetalheCopiarContainer", [&](TFormDriver& c) {
            auto& q = static_cast<ui::TSpinEdit&>(c.Component("RaruzoQuantidade"));
            EXPECT_EQ(q.Value(), 1);
            // The quantity has a lower limit of 1, so a typed 0 falls back to 1 and a copy of
            // nothing cannot be asked for.
            c.SetText("RaruzoQuantidade", "0");
            EXPECT_EQ(q.Value(), 1);
            c.SetText("RaruzoQuantidade", "3");
            c.SetText("edInvoice", "5311/A");
            script_.Message("Cópia efetuada com sucesso !");
            c.Click("SpeedButton2");
        });
        d.Menu("CopiarContainer1");
        // three copies of 300 units at 6.50
        EXPECT_DOUBLE_EQ(f.Q_Invoice->FieldByName("VALOR_MOEDA_VENDA").AsFloat(), antes + 3 * 1950);
        // After the totals are read again the grid must stand on the source container and not on
        // one of its copies, which carry the same container number.
        EXPECT_EQ(f.Containers->Q_Container->FieldByName("ID_CONTAINER").AsFloat(), 5311);
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
    // The source and its 3 copies make 4, and each has its product row of 300 units. They are
    // stored although the order itself was left with No.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER WHERE ID_INVOICE = 5311 AND NUMERO_CONTAINER = 'MSKU5311000'"), 4);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO P JOIN KORVA_VEN.CONTAINER C"
                     " ON C.ID_CONTAINER = P.ID_CONTAINER WHERE C.NUMERO_CONTAINER = 'MSKU5311000' AND P.QUANTIDADE = 300"),
              4);
}

// A product row's criteria may not add up to more than its quantity. The test goes up to that
// limit and past it, then changes, deletes and copies criteria, comparing the stored sum after
// each step. Three modal editors are nested, each scripted inside its parent before the click that
// opens it.
TEST_F(LiberacaoContainerTeste, CriteriosDeExpedicaoDoProduto) {
    // product row 5311 of 100 units with criteria of 60 and 30; a second product row 5319 of 100
    banco_.Host().Execute("UPDATE KORVA_VEN.CONTAINER_PRODUTO SET QUANTIDADE = 100 WHERE ID_CONTAINER_PRODUTO = 5311");
    banco_.Host().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                          " TIPO_UNIDADE, QUANTIDADE, VALOR, SEQUENCIA_EMBARQUE, CODIGO_EMPRESA, LOCAL_EXPEDICAO)"
                          " VALUES (5319, 5311, 5101, 'P', 100, 4.35, 1, 2, 'L')");
    // The criteria of 60 and 30 leave 10 of the 100 units free. The statement uses :2 twice for
    // one value in the list, so parameters are matched by name and not by place.
    for (auto [id, inicio, quantidade] : {std::tuple{5311, "01/02/2027", 60}, {5312, "05/02/2027", 30}})
        banco_.Host().Execute("INSERT INTO KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER (ID_CRITERIO_EXP_CONTAINER,"
                              " ID_CONTAINER_PRODUTO, ID_CONTAINER, CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, DATA_INICIAL, DATA_FINAL,"
                              " QUANTIDADE) VALUES (:1, 5311, 5311, 2, 5102, TO_DATE(:2, 'DD/MM/YYYY'),"
                              " TO_DATE(:2, 'DD/MM/YYYY') + 3, :3)",
                              {Variant(id), Variant(inicio), Variant(quantidade)});
    auto soma = [&](int produto) {
        return Numero("SELECT NVL(SUM(QUANTIDADE), 0) FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE ID_CONTAINER_PRODUTO = " +
                      std::to_string(produto));
    };
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        Escolhe(d, f, 5311);
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            auto& editor = static_cast<TF_OrdemVendaExportacaoDetalheContainer&>(c.Form());
            // The product editor works on the current product row. The container has two of them
            // now, so the wanted one is located before b_altera is clicked.
            ASSERT_TRUE(editor.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", Variant(5311)));
            script_.Modal("F_OrdemVendaExportacaoDetalheContainerProduto", [&](TFormDriver& p) {
                script_.Modal("F_OrdemVendaExportacaoCriterioExpedicaoContainer", [&](TFormDriver& k) {
                    auto& t = static_cast<TF_OrdemVendaExportacaoCriterioExpedicaoContainer&>(k.Form());
                    db::TQuery& q = *t.Q_CriterioExpedicao;
                    EXPECT_EQ(q.RecordCount(), 2);
                    EXPECT_EQ(t.Q_Produtos->RecordCount(), 2);
                    struct Caso {
                        const char* nome;
                        const char *inicio, *fim, *quantidade;
                        const char* mensagem;  // null: written
                    } casos[] = {
                        {"terceiro de 11", "01/03/2027", "01/03/2027", "11",
                         "A Soma das Quantidades informada nos critérios(101) ultrapassou a quantidade do item do container(100)!"},
                        {"terceiro de 10, um dia", "01/03/2027", "01/03/2027", "10", nullptr},
                        {"datas trocadas", "02/03/2027", "01/03/2027", "5", "A Data Final deverá ser maior que a Data Inicial! "},
                        {"quantidade 0", "02/03/2027", "03/03/2027", "0", "Informe todos os dados para poder gravar o registro !"},
                        {"sem data", "", "03/03/2027", "5", "Informe todos os dados para poder gravar o registro !"},
                    };
                    // The cases share rows. 90 + 11 = 101 is refused, then the same pending row is
                    // retyped with 10 and reaches exactly 100, which is accepted. Its equal start
                    // and end show that one day is a valid period, although the message for
                    // swapped dates speaks of a later end.
                    for (const Caso& caso : casos) {
                        SCOPED_TRACE(caso.nome);
                        // A refused row stays in insert and is typed over by the next case. A new
                        // one is begun just after a row was written.
                        if (q.State() == db::dsBrowse) k.Click("b_adiciona");
                        k.TypeInCell("DTVCriterio", "DATA_INICIAL", caso.inicio);
                        k.TypeInCell("DTVCriterio", "DATA_FINAL", caso.fim);
                        k.TypeInCell("DTVCriterio", "QUANTIDADE", caso.quantidade);
                        if (caso.mensagem) {
                            script_.Message(caso.mensagem);
                            // The query shows its message and then stops the post with EAbort,
                            // which has to be caught here because the test posts the query
                            // directly.
                            EXPECT_THROW(q.Post(), rtl::EAbort);
                        } else {
                            q.Post();
                        }
                    }
                    // The last case was refused and its row is still pending. It is dropped so
                    // that the sum and the later Locate calls see stored criteria.
                    q.Cancel();
                    EXPECT_EQ(soma(5311), 100);
                    EXPECT_EQ(Texto("SELECT USUARIO_CRIACAO || '/' || ID_CONTAINER || '/' || CODIGO_EMPRESA || '/' ||"
                                    " SEQUENCIAL_PRODUTO FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER WHERE QUANTIDADE = 10"),
                              "KORVA/5311/2/5102");
                    // the 10 removed, the 60 changed to 70 beside the 30 (its own old quantity is not counted)
                    ASSERT_TRUE(q.Locate("QUANTIDADE", Variant(10)));
                    script_.Message("Deseja excluir registro?", ui::mrYes);
                    k.Click("b_exclui");
                    // With the 10 gone, 70 + 30 = 100 just fits. If the old 60 were still counted
                    // beside the new 70, the sum would be 160 and the change would be refused.
                    ASSERT_TRUE(q.Locate("QUANTIDADE", Variant(60)));
                    k.TypeInCell("DTVCriterio", "QUANTIDADE", "70");
                    q.Post();
                    EXPECT_EQ(soma(5311), 100);
                    // the 30 copied to the other product row: under its own key, summed with its criteria
                    ASSERT_TRUE(q.Locate("QUANTIDADE", Variant(30)));
                    ASSERT_TRUE(t.Q_Produtos->Locate("ID_CONTAINER_PRODUTO", Variant(5319)));
                    k.TypeInCell("DTVProdutos", "ALTERAR", "on");
                    EXPECT_EQ(soma(5319), 30);
                    EXPECT_EQ(soma(5311), 100);
                    // The start date comes from the copied criterion, but the product must be
                    // 5101, that of row 5319. Keeping 5102 would mean the source's product was
                    // copied along.
                    EXPECT_EQ(Texto("SELECT ID_CONTAINER || '/' || CODIGO_EMPRESA || '/' || SEQUENCIAL_PRODUTO || '/' ||"
                                    " TO_CHAR(DATA_INICIAL, 'DD/MM/YYYY') FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER"
                                    " WHERE ID_CONTAINER_PRODUTO = 5319"),
                              "5311/2/5101/05/02/2027");
                    // the open product's list is unchanged; the tick reads back after a scroll
                    EXPECT_EQ(q.RecordCount(), 2);
                    // Scrolling the criteria makes the ticks be worked out again. The tick must
                    // return from the stored copy and not just from what was typed in the grid.
                    q.First();
                    q.Last();
                    ASSERT_TRUE(t.Q_Produtos->Locate("ID_CONTAINER_PRODUTO", Variant(5319)));
                    EXPECT_EQ(t.Q_Produtos->FieldByName("ALTERAR").AsInteger(), 1);
                    // its own row is not ticked from here; cleared, the copy goes
                    k.ChooseRow("DTVProdutos", t.Q_Produtos->RecNo());
                    EXPECT_FALSE(t.DTVProdutos->Columns(3).ReadOnly);
                    k.TypeInCell("DTVProdutos", "ALTERAR", "off");
                    EXPECT_EQ(soma(5319), 0);
                    ASSERT_TRUE(t.Q_Produtos->Locate("ID_CONTAINER_PRODUTO", Variant(5311)));
                    k.ChooseRow("DTVProdutos", t.Q_Produtos->RecNo());
                    EXPECT_TRUE(t.DTVProdutos->Columns(3).ReadOnly);
                    k.Click("B_Sair");
                });
                p.Click("B_Criterios");
                // The product row says whether it has criteria. The value must be up to date as
                // soon as the criteria window closes, without the product being saved.
                EXPECT_EQ(editor.Q_ContainerProduto->FieldByName("CRITERIOS").AsString(), "Sim");
                p.Click("B_Sair");
            });
            c.Click("b_altera");
            c.Click("B_Sair");
        });
        d.Click("b_modifica");
        d.Click("B_Sair");
    });
}

// The container editor's pages: the freight caption by the invoice's mode,
// a shipping mark needs its text, a certificate is sanitary, and the
// indirect export's supplier, incoming-invoice search and close check.
TEST_F(LiberacaoContainerTeste, EditorDoContainerMarcasCertificadosEExportacaoIndireta) {
    // Mode A is what makes the freight caption read Frete Aéreo. It is set before the editor
    // opens, because the caption is checked without any further action.
    banco_.Host().Execute("UPDATE KORVA_VEN.INVOICE SET MODO_TRANSPORTE = 'A' WHERE ID_INVOICE = 5311");
    banco_.Host().Execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) "
                          "VALUES (99055, '55', 'NF-e')");
    banco_.Host().Execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) "
                          "VALUES (99001, '01', 'Nota fiscal modelo 1')");
    // only 99501 may be offered: 99502 is not closed, 99503 of model 01, 99504 another supplier's, 99505 linked already
    const struct {
        int nota, fornecedor, modelo;
        const char* situacao;
    } notas[] = {{99501, 1, 99055, "F"}, {99502, 1, 99055, "A"}, {99503, 1, 99001, "F"}, {99504, 2, 99055, "F"},
                 {99505, 1, 99055, "F"}};
    // The note number is the same as its key, through :1 used twice. Notes 99502 to 99505 each
    // miss one condition of the search, so an offered row too many points to the condition that
    // failed.
    for (const auto& n : notas)
        banco_.Host().Execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                              "NUMERO_NOTA, DATA_ENTRADA, ESPECIE, SERIE, SITUACAO, ID_MODELO_DOCUMENTO_EFD) VALUES "
                              "(:1, 2, :2, :1, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 'NFE', '1', :3, :4)",
                              {Variant(n.nota), Variant(n.fornecedor), Variant(n.situacao), Variant(n.modelo)});
    // The container is already marked as indirect export with supplier 1 when the editor opens.
    // The supplier is part of the search for incoming invoices, so it must be there before
    // btnIncluiNota is clicked.
    banco_.Host().Execute("UPDATE KORVA_VEN.CONTAINER SET EXPORTACAO_INDIRETA = 1, CODIGO_FORNECEDOR_IND = 1 WHERE ID_CONTAINER = 5311");
    banco_.Host().Execute("INSERT INTO KORVA_VEN.CONTAINER_EXPORT_INDIRETA (ID_CONTAINER_EXPORT_INDIRETA, ID_CONTAINER, "
                          "SEQUENCIAL_NOTA_ENTRADA) VALUES (99505, 5311, 99505)");
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        Escolhe(d, f, 5311);
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheContainer&>(c.Form());
            EXPECT_EQ(e.lblFreteCompanhia->Caption(), "Frete Aéreo");
            c.Select("PageControl1", "Shipping Marks");
            c.Click("btnIncluiShiping");
            script_.Message("Informe o Shiping! ");
            c.Click("B_Grava");
            // Checking the script here confirms that the refusal came from this very click, before
            // the test goes on to other pages.
            script_.Verify();
            // "Grava" posts a new mark too: the empty one is refused and stays to be typed
            EXPECT_EQ(e.Q_ShipingMarks->State(), db::dsInsert);
            // The empty mark is still pending and would be refused again by a later save, so it is
            // dropped before the page changes.
            e.Q_ShipingMarks->Cancel();
            c.Select("PageControl1", "Certificados");
            c.Click("btnIncluiCertificado");
            EXPECT_EQ(e.Q_ContainerCertificado->FieldByName("TIPO").AsString(), "SA");
            e.Q_ContainerCertificado->Cancel();

            c.Select("PageControl1", "Exportação Indireta");
            EXPECT_TRUE(e.ckExportacaoIndireta->Checked());
            EXPECT_EQ(e.Q_ExportIndireta->RecordCount(), 1);
            script_.Modal("F_PesquisaGlobal5", [&](TFormDriver& p) {
                auto& s = static_cast<TF_PesquisaGlobal5&>(p.Form());
                EXPECT_EQ(s.Query->RecordCount(), 1);
                ASSERT_TRUE(s.Query->Locate("Chave", Variant(99501)));
                p.Click("B_OK");
            });
            c.Click("btnIncluiNota");
            EXPECT_EQ(e.Q_ExportIndireta->RecordCount(), 2);
            // unticked: the supplier and the links go at once
            c.Check("ckExportacaoIndireta", false);
            // The database is read while the editor is still open: removing the tick deletes the
            // link that was there and the one just added, without waiting for a save.
            EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = 5311"), 0);
            EXPECT_EQ(Texto("SELECT NVL(CODIGO_FORNECEDOR_IND, 0) || '/' || EXPORTACAO_INDIRETA FROM KORVA_VEN.CONTAINER "
                            "WHERE ID_CONTAINER = 5311"),
                      "0/0");
            // ticked again without incoming invoices: the editor does not close
            c.Check("ckExportacaoIndireta", true);
            c.SetText("edtFornecedor", "1");
            script_.Message("Este Container está marcado como Exportação Indireta e não foi informado nenhuma Nota de Entrada!");
            c.Click("B_Grava");
            script_.Verify();
            EXPECT_TRUE(e.Visible());
            // The tick is removed again because the check for missing incoming invoices would
            // otherwise keep the editor from closing.
            c.Check("ckExportacaoIndireta", false);
            c.Click("B_Sair");
        });
        d.Click("b_modifica");
        d.Click("B_Sair");
    });
    // a new mark typed and saved by "Grava" is stored with the container
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        Escolhe(d, f, 5311);
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            c.Select("PageControl1", "Shipping Marks");
            c.Click("btnIncluiShiping");
            c.TypeInCell("DTVShiping", "SHIPING_MARK", "VS ALIMENTOS - SHANGHAI");
            // No message is scripted and no B_Sair follows: this save posts the pending mark and
            // closes the editor by itself, unlike the two refused saves above.
            c.Click("B_Grava");
        });
        d.Click("b_modifica");
        d.Click("B_Sair");
    });
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_SHIPING WHERE ID_CONTAINER = 5311 "
                     "AND SHIPING_MARK = 'VS ALIMENTOS - SHANGHAI'"),
              1);
}

// A product row of the container editor refused before it is written: a
// product the order lacks, a value the order item does not have, a loading
// sequence another company holds in the container.
TEST_F(LiberacaoContainerTeste, ProdutoDoContainerRecusadoAntesDeGravar) {
    struct Caso {
        const char* nome;
        int empresa, sequencia, produto;
        const char* codigo;
        double valor;
        const char* mensagem;
    } const casos[] = {
        {"product not in the order", 2, 1, 9999, "9999", 6.5, "Produto inexistente nesta ordem de venda !"},
        {"value with a cent more", 2, 1, 5102, "1002", 6.51,
         "Valor Unitário de Venda digitado não pertence ao produto desta Ordem de Venda."},
        {"sequence of company 2", 1, 1, 5102, "1002", 6.5,
         "A sequência 1 já foi informada para a empresa 2 - Vale do Sertão Alimentos S.A."},
    };
    Altera([&](TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
        Escolhe(d, f, 5311);
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheContainer&>(c.Form());
            db::TDataSet& p = *e.Q_ContainerProduto;
            const int antes = p.RecordCount();
            for (const Caso& caso : casos) {
                SCOPED_TRACE(caso.nome);
                // The row is filled through the dataset and not through the product editor, so the
                // rules must hold at the post itself, whichever form writes the row. The product's
                // key and code are both set, as no lookup runs here to fill one from the other.
                p.Append();
                p.FieldByName("CODIGO_EMPRESA").SetValue(Variant(caso.empresa));
                p.FieldByName("SEQUENCIA_EMBARQUE").SetValue(Variant(caso.sequencia));
                p.FieldByName("SEQUENCIAL_PRODUTO").SetValue(Variant(caso.produto));
                p.FieldByName("CODIGO_PRODUTO").SetValue(Variant(caso.codigo));
                p.FieldByName("DESCRICAO_TIPO_UNIDADE").SetAsString("Unidade");
                p.FieldByName("QUANTIDADE").SetAsFloat(10);
                p.FieldByName("VALOR").SetAsFloat(caso.valor);
                p.FieldByName("VALOR_UNITARIO_FOB").SetAsFloat(6.2);
                script_.Message(caso.mensagem);
                EXPECT_THROW(p.Post(), rtl::EAbort);
                script_.Verify();
                // The refused row is still in insert. It is cancelled so that the next case
                // appends its own row and the count at the end equals the one at the start.
                p.Cancel();
            }
            EXPECT_EQ(p.RecordCount(), antes);
            c.Click("B_Sair");
        });
        d.Click("b_modifica");
        d.Click("B_Sair");
    });
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 5311"), 1);
}

// The order locator of the list, with the user's preference kept in a folder of the test's own.
class LocalizadorTeste : public ListaOrdemVendaTeste {
protected:
    // The locator keeps its choice in a file under the user's configuration folder, so the tests
    // point XDG_CONFIG_HOME to a folder of their own. The process id in its name keeps parallel
    // runs apart, and a leftover from an earlier process with the same id is removed, since the
    // tests begin with no stored choice.
    void SetUp() override {
        ListaOrdemVendaTeste::SetUp();
        pasta_ = std::filesystem::temp_directory_path() / ("korva_localizador_" + std::to_string(::getpid()));
        std::filesystem::remove_all(pasta_);
        const char* antigo = std::getenv("XDG_CONFIG_HOME");
        // The old value is copied before the variable is changed, because the pointer from getenv
        // may no longer be valid after setenv.
        antigo_ = antigo ? antigo : "";
        ::setenv("XDG_CONFIG_HOME", pasta_.c_str(), 1);
    }
    void TearDown() override {
        // The overload with an error code is used, so a folder that cannot be removed does not
        // throw and the steps after it still restore the environment.
        std::filesystem::remove_all(pasta_, falha_);
        if (antigo_.empty()) ::unsetenv("XDG_CONFIG_HOME");
        else ::setenv("XDG_CONFIG_HOME", antigo_.c_str(), 1);
        ListaOrdemVendaTeste::TearDown();
    }
    // The list is brought to a known company and filters before the locator opens, because the
    // jump to an editor goes through this list.
    TF_OrdemVendaExportacao& Lista(int empresa) {
        if (!lista_->Visible()) lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(Variant(empresa));
        lista_->rbComContrato->Click();
        lista_->RdBtnAmbas->Click();
        return *lista_;
    }
    // Opens the locator from the list; drive runs inside it.
    void Localiza(int empresa, std::function<void(TFormDriver&, TF_OrdemVendaLocalizaInvoice&)> drive) {
        // The locator is opened from the list's button and drive runs inside that click. The
        // script is not verified here, so each test calls Verify itself once the locator has
        // closed.
        TF_OrdemVendaExportacao& lista = Lista(empresa);
        script_.Modal("F_OrdemVendaLocalizaInvoice", [&](TFormDriver& d) {
            drive(d, static_cast<TF_OrdemVendaLocalizaInvoice&>(d.Form()));
        });
        TFormDriver(lista).Click("B_LocalizaInvoice");
    }
    // The preference is read straight from its file, by the path the registry class gives for the
    // key. If there is no file, getline fails and the result stays empty.
    std::string Preferencia() {
        std::ifstream in(rtl::TRegistry::KeyFile(TF_OrdemVendaLocalizaInvoice::ChavePreferencia));
        std::string linha;
        std::getline(in, linha);
        return linha;
    }
    std::filesystem::path pasta_;
    std::string antigo_;
    std::error_code falha_;
};

// The locator is opened twice: the first visit runs on the defaults and leaves a choice behind,
// the second must start from it.
TEST_F(LocalizadorTeste, PrimeiroUsoListaInvoicesEGuardaAEscolha) {
    Localiza(2, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        EXPECT_EQ(f.Caption(), "Localizar Invoice");
        EXPECT_EQ(f.cbOrigem->Text(), "INVOICE");
        EXPECT_EQ(f.cbAcao->Text(), "Invoice");
        // the keys stay out of the grid and of "Campo"
        EXPECT_NE(f.Q_Pesquisa->FindField("ID_INVOICE"), nullptr);
        // The keys have to be in the query, because the jump to an editor uses them, but the user
        // should not see them in the grid or pick them as a search field.
        EXPECT_EQ(f.DbtvPesquisa->FindColumn("ID_INVOICE"), -1);
        EXPECT_EQ(f.cbCampo->Items().IndexOf("ID_ORDEM_VENDA"), -1);
        EXPECT_EQ(f.DbtvPesquisa->Columns(0).FieldName, "N° OV");
        EXPECT_TRUE(f.Q_Pesquisa->Locate("N° Invoice", Variant("5311/A")));
        // typing moves to the first row starting with the text, ignoring case; no match leaves the row
        d.Select("cbCampo", "Nome Navio");
        // The lower-case text with its accent must find Atlântico Norte, so the comparison ignores
        // case for accented text as well.
        d.SetText("edtConteudo", "atlântico n");
        const std::string navio = f.Q_Pesquisa->FieldByName("Nome Navio").AsString();
        EXPECT_EQ(navio, "Atlântico Norte");
        const int linha = f.Q_Pesquisa->RecNo();
        d.SetText("edtConteudo", "zzz");
        EXPECT_EQ(f.Q_Pesquisa->RecNo(), linha);
        // The box is changed but nothing is confirmed. Leaving by B_Sair is enough to store the
        // choice, as the file shows after the locator closes.
        d.Select("cbAcao", "Container");
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(Preferencia(), "localizadorPrincipal=\"CONTAINER\"");
    // the next locator starts with containers in both boxes
    Localiza(2, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        // One stored word sets both boxes: CONTAINER selects the origin as written and the action
        // Container in its own spelling.
        EXPECT_EQ(f.cbOrigem->Text(), "CONTAINER");
        EXPECT_EQ(f.cbAcao->Text(), "Container");
        // The first container has no output invoice and must still be listed, with a blank number.
        // The second has one, 95451. A search that required an output invoice would lose the
        // first.
        EXPECT_TRUE(f.Q_Pesquisa->Locate("N° Container", Variant("MSKU5451002")));
        EXPECT_EQ(f.Q_Pesquisa->FieldByName("N° NF Faturamento").AsString(), "");
        EXPECT_TRUE(f.Q_Pesquisa->Locate("N° Container", Variant("TRLU5452000")));
        EXPECT_EQ(f.Q_Pesquisa->FieldByName("N° NF Faturamento").AsString(), "95451");
        EXPECT_EQ(f.Q_Pesquisa->FieldByName("Tipo Estufagem").AsString(), "Terceirizado");
        d.Click("B_Sair");
    });
    script_.Verify();
}

TEST_F(LocalizadorTeste, ConfirmaPedeAChaveDaTelaEscolhida) {
    Localiza(1, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        d.Select("cbOrigem", "ORDEM VENDA");
        // The new origin takes effect when the focus leaves its box. The locator then remembers
        // the old and the new one and searches again, so the rows are read after this step.
        d.Focus("cbCampo");
        EXPECT_EQ(f.vOrigemVelha, "INVOICE");
        EXPECT_EQ(f.vOrigemNova, "ORDEM VENDA");
        // order 501 and its two proformas
        int vezes = 0;
        // Each true comparison adds 1. Order 501 has two proformas and appears once for each of
        // them, so 2 is expected and not 1.
        for (f.Q_Pesquisa->First(); !f.Q_Pesquisa->Eof(); f.Q_Pesquisa->Next())
            vezes += f.Q_Pesquisa->FieldByName("ID_ORDEM_VENDA").AsInteger() == 501;
        EXPECT_EQ(vezes, 2);
        d.Select("cbAcao", "Container");
        // Rows of the origin ORDEM VENDA carry no container key, so the locator has nothing to
        // open the container editor with. It says so and stays open for another choice.
        script_.Message("Não foi encontrado a referência para o Container com a \"Origem\" escolhida.");
        d.Click("B_Confirma");
        EXPECT_TRUE(f.Visible());
        // a search with a blank field
        script_.Message("Informe a Origem, Campo, Operador e conteúdo a ser buscado!");
        d.Click("B_Localiza");
        d.Click("B_Sair");
    });
    script_.Verify();
    // a folder that cannot be written (a file in its place): the choice is lost without a message
    std::filesystem::remove_all(pasta_);
    std::filesystem::create_directories(pasta_);
    // A plain file named korva takes the place of the folder the preference would go in, so
    // neither reading nor writing can succeed. The locator must fall back to INVOICE when it opens
    // and close without a message.
    std::ofstream(pasta_ / "korva") << "x";
    Localiza(1, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        EXPECT_EQ(f.cbOrigem->Text(), "INVOICE");
        d.Click("B_Sair");
    });
    script_.Verify();
}

// Each kind of jump is followed to its editor, and after the jump to a single invoice the shared
// forms are checked to be back in their normal state. The last jump has no editor to reach.
TEST_F(LocalizadorTeste, SaltaParaOEditorEscolhido) {
    // origin "INVOICE", "Ordem Venda": the order editor opens on the invoice's order
    Localiza(2, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        ASSERT_TRUE(f.Q_Pesquisa->Locate("N° Invoice", Variant("5451/B")));
        d.Select("cbAcao", "Ordem Venda");
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& o) {
            // The locator moves the list to the order of the chosen invoice before the editor
            // opens, as the editor works on the list's current order.
            EXPECT_EQ(lista_->MainTable->FieldByName("ID_ORDEM_VENDA").AsInteger(), 5451);
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            o.Click("B_Sair");
        });
        d.Click("B_Confirma");
    });
    script_.Verify();
    // "Invoice": the invoice editor on that invoice alone, without "&Novo"
    Localiza(2, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        EXPECT_EQ(f.cbOrigem->Text(), "ORDEM VENDA");  // the last choice
        d.Select("cbOrigem", "INVOICE");
        // Changing the origin searches again and loses the position, so the focus is moved first
        // and the invoice located afterwards.
        d.Focus("cbCampo");
        ASSERT_TRUE(f.Q_Pesquisa->Locate("N° Invoice", Variant("5451/B")));
        d.Select("cbAcao", "Invoice");
        script_.Modal("F_OrdemVendaExportacaoDetalheInvoice", [&](TFormDriver& i) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheInvoice&>(i.Form());
            EXPECT_FALSE(e.B_Novo->Enabled());
            // Order 5451 has two invoices, but the editor reached this way holds just the chosen
            // one. A new invoice would need its order's context, so B_Novo is off.
            EXPECT_EQ(e.MainTable->RecordCount(), 1);
            EXPECT_EQ(e.MainTable->FieldByName("NUMERO_INVOICE").AsString(), "5451/B");
            i.Click("B_Sair");
        });
        // A double click on the row does the same as B_Confirma.
        d.DblClick("DbtvPesquisa");
    });
    script_.Verify();
    // The jump used the same invoice editor that belongs to the order editor, so the disabled
    // button and the limit to one invoice must be taken back when it closes. The button is checked
    // here and the limit below, where the order lists both of its invoices again.
    EXPECT_TRUE(lista_->Detalhe->F_OrdemVendaExportacaoDetalheInvoice->B_Novo->Enabled());
    // afterwards the order editor lists all invoices of an order
    ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", Variant(5451)));
    script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](TFormDriver& o) {
        auto& e = static_cast<TF_OrdemVendaExportacaoDetalhe&>(o.Form());
        EXPECT_EQ(e.Q_Invoice->RecordCount(), 2);
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        o.Click("B_Sair");
    });
    TFormDriver(*lista_).Click("B_Altera");
    // "Container": the container editor on the row's container
    Localiza(2, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice&) {
        d.Select("cbOrigem", "CONTAINER");
        d.Focus("cbCampo");
        d.Select("cbCampo", "N° Container");
        // The typed part of the number places the grid on the container, in lower case though it
        // is stored in capitals. The jump then takes the row where the search stopped, container
        // 5452.
        d.SetText("edtConteudo", "trlu5452");
        d.Select("cbAcao", "Container");
        script_.Modal("F_OrdemVendaExportacaoDetalheContainer", [&](TFormDriver& c) {
            auto& e = static_cast<TF_OrdemVendaExportacaoDetalheContainer&>(c.Form());
            EXPECT_FALSE(e.B_Novo->Enabled());
            EXPECT_EQ(e.MainTable->FieldByName("ID_CONTAINER").AsInteger(), 5452);
            c.Click("B_Sair");
        });
        d.Click("B_Confirma");
    });
    script_.Verify();
    // an order of the other category: the list is searched again and no editor opens
    Localiza(2, [&](TFormDriver& d, TF_OrdemVendaLocalizaInvoice& f) {
        d.Select("cbOrigem", "ORDEM VENDA");
        d.Focus("cbCampo");
        ASSERT_TRUE(f.Q_Pesquisa->Locate("ID_ORDEM_VENDA", Variant(503)));
        d.Select("cbAcao", "Ordem Venda");
        // No editor is scripted for this click, as order 503 cannot be shown in the current list.
        // The search made for it must not leave the list standing on that order.
        d.Click("B_Confirma");
    });
    script_.Verify();
    EXPECT_NE(lista_->MainTable->FieldByName("ID_ORDEM_VENDA").AsInteger(), 503);
}

}  // namespace
