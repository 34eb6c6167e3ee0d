// The goods-return wizard driven over the host's goods-return form: the
// route of each return kind, the update of the returned order as one
// transaction, the cancel, the instruction step and the rebate order.
#include <gtest/gtest.h>

#include <string>

#include "database/testing/BancoTeste.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/tests/DialogosGlobais.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Seeds one client with three orders, their titles and two invoices, then walks the return wizard
// through its pages against that data. The host form devolucao_ is the shared state: the wizard
// takes the order, return kind and work items from it, and hands back the id of the return and the
// finished flag. Most walks follow one order: open with a kind, give the reason on page 6, go
// forward, run the update on page 0, and go forward again to the page that the kind asks for.
// Dialogs have to be queued in script_ before the click that raises them. Results are read from
// the wizard, the host form and the tables.
constexpr int kPedido = 40001;     // the returned order, of client 4
constexpr int kEntrega = 40002;    // a grouped delivery's order
constexpr int kAbatimento = 40003; // another open sale of the client

class DevolucaoAssistenteTest : public ::testing::Test {
protected:
    // The company is set before any row is written, and rows that others refer to go in first:
    // reason and categories, then orders, then their items, invoices and titles.
    void SetUp() override {
        Executa("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        Executa("INSERT INTO KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO) "
                "VALUES (4001, 'AVARIA NO TRANSPORTE')");
        // The two categories differ in OPERACAO, and kind 4 depends on it: with 4001 the wizard
        // finishes after the update, with 4002 it goes on to page 1.
        Executa("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO) "
                "VALUES (4001, 'BONIFICACAO', 'B')");
        Executa("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO) "
                "VALUES (4002, 'VENDA', 'V')");
        // The named parameter :p is bound once and fills both the key and the order number, so
        // order 40001 also has number 40001.
        for (int p : {kPedido, kEntrega, kAbatimento})
            Executa("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, "
                    "DATA_PEDIDO, CODIGO_REPRESENTANTE, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (:p, 1, :p, 4, SYSDATE, 1, 4002)",
                    {Variant(p)});
        Executa("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                "QUANTIDADE) VALUES (40001, :p, 1, 50)",
                {Variant(kPedido)});
        Executa("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) "
                "VALUES (40001, 1, 4001, :p)",
                {Variant(kPedido)});
        // The delivery order gets an invoice of its own, 40002, so a grouped return can be told
        // from a plain one by the invoice it records.
        Executa("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) "
                "VALUES (40002, 1, 4002, :p)",
                {Variant(kEntrega)});
        for (int p : {kPedido, kEntrega, kAbatimento}) NovoTitulo(p, p);
        // Value 7 is given to CODIGO_BONIFICACAO alone among the instruction settings, so an
        // instruction form showing 7 instead of 2 proves which setting was used.
        Executa("UPDATE KORVA_FIN.PARAMETROS SET CODIGO_INSTRUCAO_INTEGRAL = 2, CODIGO_INSTRUCAO_PARCIAL = 2, "
                "CLASSIFICACAO_SEM_ENVIO = 6, CODIGO_BONIFICACAO = 7, DEVOLUCAO_OUTRA_VENDA_S_ENVIO = 2");

        devolucao_.pedido_devolvido = kPedido;
        devolucao_.nota_devolvida = 40001;
        devolucao_.cliente_devolucao = 4;
        devolucao_.DBLookupComboBox1.KeyValue = Variant(1);
        // The company parameter must have its value before Open, since the query runs with what it
        // holds at that moment.
        devolucao_.Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(Variant(1));
        devolucao_.Q_Parametros.Open();
        // Each test starts with one work item: 10 units of product 1, well within the 50 that were
        // ordered.
        Produto(1, 10, 5);
        hostscreens::F_DevolucaoMercadoria = &devolucao_;
    }
    // The wizard is destroyed first, while the host form pointer is still set.
    void TearDown() override {
        assistente_.reset();
        hostscreens::F_DevolucaoMercadoria = nullptr;
    }
    void Executa(const std::string& sql, const std::vector<Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    Variant Valor(const std::string& sql, const std::vector<Variant>& p = {}) { return banco_.Valor(sql, p); }
    int64_t Conta(const std::string& sql) { return Valor(sql).AsInt64(); }
    // A title of the order; its key stays clear of the demo's titles.
    void NovoTitulo(int chave, int pedido) {
        // For example, order 40003 gets title 943003 minus 3000, that is 900000 + 40003 = 940003,
        // with the number D40003.
        const int titulo = 900000 + chave;
        Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA) "
                "VALUES (:c, 1, 1, :n, 4, SYSDATE, SYSDATE + 30, 500, 3)",
                {Variant(titulo), Variant("D" + std::to_string(chave))});
        // This row is what ties the title to the order; the title itself carries just the client.
        Executa("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) "
                "VALUES (:c, :p)",
                {Variant(titulo), Variant(pedido)});
    }
    // Post leaves the new row as the current one. Items are added before the wizard opens, as the
    // host form's user would have done.
    void Produto(double produto, double quantidade, double desconto) {
        db::TDataSet& w = devolucao_.Q_WorkItemPedido;
        w.Append();
        w.FieldByName("SEQUENCIAL_PRODUTO").SetAsFloat(produto);
        w.FieldByName("QUANTIDADE").SetAsFloat(quantidade);
        w.FieldByName("DESCONTO").SetAsFloat(desconto);
        w.Post();
    }
    // The kind and its extension go into the host form before the wizard is built, because the
    // first page depends on them: kind 2 starts on page 5, the others tested here on page 6. The
    // new wizard is built before the assignment drops the old one, so a test that opens several
    // resets assistente_ in between. The returned reference is valid until that reset.
    TF_DevolucaoMercadoriaAssistente& Abre(int tipo, int extensao = 0) {
        devolucao_.RaruzoRadioGroup1.ItemIndex = tipo;
        devolucao_.RaruzoRadioGroup2.ItemIndex = extensao;
        assistente_ = ui::MakeOwned<TF_DevolucaoMercadoriaAssistente>("F_DevolucaoMercadoriaAssistente");
        F_DevolucaoMercadoriaAssistente = assistente_.get();
        assistente_->Show();
        return *assistente_;
    }
    // Page 6 with a reason, then forward.
    void Motivo(TFormDriver& d) {
        d.SetText("CurrencyEdit1", "4001");
        // Setting the text is not enough: the exit handler looks up the reason and frees the
        // forward button. The page does not change here, so callers still click SpeedButton14.
        assistente_->CurrencyEdit1Exit();
    }
    // Page 0's update, confirmed.
    void Atualiza(TFormDriver& d) {
        // Both dialogs are queued in the order they appear, question first. This fits a successful
        // update only; a test that expects a failure queues its own dialogs.
        script_.Message("Confirma atualização do pedido? ", ui::mrYes);
        script_.Message("Processamento Concluído!");
        d.Click("B_GerarPedido");
        script_.Verify();
    }

    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    testes::DialogosGlobais dialogos_;
    hostscreens::TF_DevolucaoMercadoria devolucao_;
    // Declared last, so even without TearDown it would be destroyed before the host form, script
    // and database above it.
    ui::TOwned<TF_DevolucaoMercadoriaAssistente> assistente_;
};

TEST_F(DevolucaoAssistenteTest, EachReturnKindTakesItsRoute) {
    // One row for each route. Kind 1 appears twice to show that the checkbox changes the return
    // type from R to Q but not the page, and kind 4 twice to show that the order's category
    // decides between finishing and page 1. The caption is null where no page follows.
    struct Caso {
        int tipo;
        bool quebra;
        int categoria;      // of the returned order
        int aposAtualizar;  // page after page 0's forward; -1: the wizard finished
        const char* legenda;
        const char* tipoDevolucao;
    } casos[] = {
        {0, false, 4002, 1, "&Concluir", "D"}, {3, false, 4002, 1, "&Concluir", "B"},
        {1, false, 4002, 4, "&Avançar >", "R"}, {6, false, 4002, 9, "&Concluir", "D"},
        {4, false, 4001, -1, nullptr, "B"},     {4, false, 4002, 1, "&Avançar >", "B"},
        {1, true, 4002, 4, "&Avançar >", "Q"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + (c.quebra ? " quebra" : ""));
        // The cases share one database and one host form, so whatever a case depends on is set
        // again here, including the finished flag that an earlier case may have left true.
        Executa("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_CATEGORIA_PEDIDO = :c WHERE SEQUENCIAL_PEDIDO = :p",
                {Variant(c.categoria), Variant(kPedido)});
        devolucao_.CheckBox1.Checked = c.quebra;
        devolucao_.concluido = false;
        TF_DevolucaoMercadoriaAssistente& a = Abre(c.tipo);
        TFormDriver d(a);
        EXPECT_EQ(a.PaginaAtual(), 6);
        EXPECT_FALSE(a.Avancar[6]->Enabled());
        EXPECT_EQ(devolucao_.assistente_ativo, 1);
        Motivo(d);
        EXPECT_EQ(a.Label16->Caption(), "AVARIA NO TRANSPORTE");
        d.Click("SpeedButton14");
        // An assertion that stops the test, since the update button clicked next belongs to page
        // 0.
        ASSERT_EQ(a.PaginaAtual(), 0);
        // Forward stays locked until the update has run, so the route cannot go on without a
        // recorded return.
        EXPECT_FALSE(a.Avancar[0]->Enabled());
        Atualiza(d);
        EXPECT_EQ(a.tipo_devolucao, c.tipoDevolucao);
        // The update button locks after success, which keeps the same return from being recorded
        // twice.
        EXPECT_FALSE(a.B_GerarPedido->Enabled());
        d.Click("SpeedButton2");
        if (c.aposAtualizar < 0) {
            EXPECT_TRUE(devolucao_.concluido);
        } else {
            EXPECT_EQ(a.PaginaAtual(), c.aposAtualizar);
            // For page 9 the page number alone is compared.
            if (c.aposAtualizar != 9) {
                EXPECT_EQ(a.Avancar[c.aposAtualizar]->Caption(), c.legenda);
                EXPECT_FALSE(a.Avancar[c.aposAtualizar]->Enabled());
            }
        }
        script_.Verify();
        // Drops this wizard before the next case changes the order and opens a new one.
        assistente_.reset();
    }
    // kind 2 starts on page 5, its finishing button usable only after the instruction
    TF_DevolucaoMercadoriaAssistente& a = Abre(2);
    EXPECT_EQ(a.PaginaAtual(), 5);
    // Page 5 is the first page for this kind, so there is nothing to go back to.
    EXPECT_FALSE(a.Voltar[5]->Enabled());
    EXPECT_EQ(a.Avancar[5]->Caption(), "&Concluir");
    EXPECT_FALSE(a.Avancar[5]->Enabled());
}

TEST_F(DevolucaoAssistenteTest, TheUpdateIsOneTransactionAndAFailureIsShown) {
    // The valid product 1 comes first in the work list and the stray one second, so the update has
    // valid work to undo when it fails.
    Produto(99, 3, 1);  // a product the order does not have
    TF_DevolucaoMercadoriaAssistente& a = Abre(0);
    TFormDriver d(a);
    Motivo(d);
    d.Click("SpeedButton14");
    // Only the question is queued, without the completion message, because the error form takes
    // its place.
    script_.Message("Confirma atualização do pedido? ", ui::mrYes);
    script_.Modal("F_Erro", [](TFormDriver& e) {
        EXPECT_NE(e.Component("Memo1").GetProperty("Text").find("O produto 99 não pertence ao pedido 40001"),
                  std::string::npos);
        e.Click("SpeedButton1");
    });
    d.Click("B_GerarPedido");
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO"), 0);
    // SUM gives NULL when no item has a returned quantity, and NVL turns that into 0. A total of
    // 10 here would mean that product 1 was kept although product 99 failed.
    EXPECT_EQ(Conta("SELECT NVL(SUM(QUANTIDADE_DEVOLVIDA), 0) FROM KORVA_VEN.ITEM_PEDIDO"), 0);
    EXPECT_DOUBLE_EQ(devolucao_.id_devolucao, 0);
    EXPECT_FALSE(a.atualiza_item);
    // After a failure the page is as before the attempt: update free, forward locked, no
    // transaction left open. That is what makes the retry below possible.
    EXPECT_TRUE(a.B_GerarPedido->Enabled());
    EXPECT_FALSE(a.Avancar[0]->Enabled());
    EXPECT_FALSE(banco_.Database1().InTransaction());
    // without the stray product the user tries again and it goes through
    devolucao_.Q_WorkItemPedido.Last();
    devolucao_.B_RetiraItemClick();
    Atualiza(d);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO WHERE SEQUENCIAL_PEDIDO = 40001 AND "
                    "SEQUENCIAL_NOTA_SAIDA = 40001 AND TIPO_DEVOLUCAO = 'D' AND CODIGO_MOTIVO_DEVOLUCAO = 4001"),
              1);
    // Exactly 10 after two attempts: the failed one added nothing.
    EXPECT_DOUBLE_EQ(Valor("SELECT QUANTIDADE_DEVOLVIDA FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 40001")
                         .AsFloat(),
                     10);
    // The host form receives the generated key of the return, which was still 0 after the failure.
    EXPECT_DOUBLE_EQ(devolucao_.id_devolucao,
                     Valor("SELECT ID_DEVOLUCAO_PEDIDO FROM KORVA_VEN.DEVOLUCAO_PEDIDO").AsFloat());
    EXPECT_TRUE(a.Avancar[0]->Enabled());
}

TEST_F(DevolucaoAssistenteTest, GroupedDeliveryAndRebateOrder) {
    // The delivery's header carries order 40002 and its item row the returned order 40001. Through
    // this pair the wizard gets from the returned order to the delivery's invoice.
    Executa("INSERT INTO KORVA_VEN.DISTRIBUICAO_PEDIDO (ID_DISTRIBUICAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (40001, :e)",
            {Variant(kEntrega)});
    Executa("INSERT INTO KORVA_VEN.ITEM_DISTRIBUICAO_PEDIDO (ID_DISTRIBUICAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (40001, :p)",
            {Variant(kPedido)});
    // Marks the order as part of a grouped delivery, and has to be set before the wizard opens.
    devolucao_.pedido_agrupado = 1;
    TF_DevolucaoMercadoriaAssistente& a = Abre(8);
    TFormDriver d(a);
    Motivo(d);
    d.Click("SpeedButton14");
    // Kind 8 puts page 10, the choice of the rebate order, between the reason and the update.
    ASSERT_EQ(a.PaginaAtual(), 10);
    EXPECT_FALSE(a.Avancar[10]->Enabled());
    // an order of another client is not offered
    a.CurrencyEdit2->SetValue(99999);
    a.CurrencyEdit2Exit();
    EXPECT_FALSE(a.Avancar[10]->Enabled());
    a.CurrencyEdit2->SetValue(kAbatimento);
    // The order is checked in the exit handler, so it is called after each new value; without it
    // the button would still reflect the previous number.
    a.CurrencyEdit2Exit();
    EXPECT_TRUE(a.Avancar[10]->Enabled());
    d.Click("SpeedButton39");
    ASSERT_EQ(a.PaginaAtual(), 0);
    Atualiza(d);
    // the delivery's invoice, the rebate order to the package, the returned order's item updated
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO WHERE SEQUENCIAL_PEDIDO = 40001 AND "
                    "SEQUENCIAL_NOTA_SAIDA = 40002 AND TIPO_DEVOLUCAO = 'O' AND SEQUENCIAL_PEDIDO_ABATIMENTO = 40003"),
              1);
    EXPECT_DOUBLE_EQ(Valor("SELECT QUANTIDADE_DEVOLVIDA FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 40001")
                         .AsFloat(),
                     10);
    d.Click("SpeedButton2");
    EXPECT_EQ(a.PaginaAtual(), 5);
    // kind 8: the instruction lists the rebate order's titles
    EXPECT_DOUBLE_EQ(a.PedidoDosTitulos(), kAbatimento);
    script_.Modal("F_Instrucao_Titulo", [](TFormDriver& i) {
        auto& t = static_cast<TF_Instrucao_Titulo&>(i.Form());
        EXPECT_TRUE(t.devolucao);
        EXPECT_EQ(t.Edit_Instrucao->Text(), "2");
        EXPECT_EQ(t.Q_Titulo->RecordCount(), 1);
        // The title expected is 900000 + 40003 = 940003, that of the rebate order and not 940001
        // of the returned one.
        EXPECT_EQ(t.Q_Titulo->FieldByName("Chave").AsInteger(), 900000 + kAbatimento);
        EXPECT_FALSE(t.B_Pesquisa->Enabled());
        // Closing the form without applying an instruction is enough to free the finishing button.
        i.Close();
    });
    d.Click("SpeedButton4");
    script_.Verify();
    EXPECT_TRUE(a.Avancar[5]->Enabled());
    d.Click("SpeedButton8");
    EXPECT_TRUE(devolucao_.concluido);
}

TEST_F(DevolucaoAssistenteTest, ARebateOrderSearchWithoutAgentIsEmpty) {
    // The agent is removed from the returned order, not from the rebate order, and before the
    // wizard opens.
    Executa("UPDATE KORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = NULL WHERE SEQUENCIAL_PEDIDO = :p", {Variant(kPedido)});
    TF_DevolucaoMercadoriaAssistente& a = Abre(8);
    TFormDriver d(a);
    Motivo(d);
    d.Click("SpeedButton14");
    script_.Modal("F_PesquisaGlobal2", [](TFormDriver& p) {
        // Without an agent the search form still opens, but its query has no rows.
        EXPECT_EQ(static_cast<TF_PesquisaGlobal2&>(p.Form()).Query->RecordCount(), 0);
        p.Close();
    });
    d.Click("SpeedButton38");
    script_.Verify();
    // Typing the number by hand gives no way round the empty search: order 40003, accepted in the
    // grouped delivery test, is refused here.
    a.CurrencyEdit2->SetValue(kAbatimento);
    a.CurrencyEdit2Exit();
    EXPECT_FALSE(a.Avancar[10]->Enabled());
}

TEST_F(DevolucaoAssistenteTest, CancelEmptiesTheWorkListAndSaysWhatStays) {
    // A second item, so that the cancel has more than one row to remove.
    Produto(2, 1, 0);
    // page 6 cancels without asking
    TF_DevolucaoMercadoriaAssistente& a = Abre(0);
    TFormDriver(a).Click("SpeedButton13");
    EXPECT_TRUE(devolucao_.Q_WorkItemPedido.IsEmpty());
    // A cancelled return must not look finished to the host form.
    EXPECT_FALSE(devolucao_.concluido);
    assistente_.reset();
    // elsewhere it asks, and "No" changes nothing
    Produto(1, 10, 5);
    TF_DevolucaoMercadoriaAssistente& b = Abre(0);
    TFormDriver d(b);
    Motivo(d);
    d.Click("SpeedButton14");
    const char* pergunta = "Os passos já concluídos permanecem gravados; apenas os itens da devolução serão retirados. "
                           "Deseja Continuar o Cancelamento? ";
    // Each answer is queued right before its click, since the same button raises the same question
    // twice.
    script_.Message(pergunta, ui::mrNo);
    d.Click("SpeedButton25");
    EXPECT_EQ(devolucao_.Q_WorkItemPedido.RecordCount(), 1);
    script_.Message(pergunta, ui::mrYes);
    d.Click("SpeedButton25");
    script_.Verify();
    EXPECT_TRUE(devolucao_.Q_WorkItemPedido.IsEmpty());
}

// The longer routes: kind 1 through the new order and the boxes to the
// choice page, kind 4 of a sale through the instruction to page 7, kind 7
// to the refund payable title (closed unsaved: no link row, try again).
TEST_F(DevolucaoAssistenteTest, RoutesThroughTheOrderTheRefundAndTheReceivableTitle) {
    TF_DevolucaoMercadoriaAssistente& a = Abre(1);
    TFormDriver d(a);
    Motivo(d);
    d.Click("SpeedButton14");
    Atualiza(d);
    d.Click("SpeedButton2");
    ASSERT_EQ(a.PaginaAtual(), 4);
    // The button of page 4 is locked on arrival, so the handler is called directly instead of
    // clicking.
    a.AvancarClick(4);  // as after "&Gerar Pedido"
    ASSERT_EQ(a.PaginaAtual(), 8);
    d.Click("SpeedButton23");
    ASSERT_EQ(a.PaginaAtual(), 11);
    EXPECT_TRUE(a.Voltar[11]->Enabled());
    d.Click("SpeedButton42");  // "Instrução"
    EXPECT_EQ(a.PaginaAtual(), 1);
    // Reached from the choice page, page 1 is the last step, so its button finishes; for kind 4 of
    // a sale the same page leads on to page 7.
    EXPECT_EQ(a.Avancar[1]->Caption(), "&Concluir");
    assistente_.reset();

    // The order still has sale category 4002 from SetUp, which sends kind 4 to page 1 instead of
    // finishing.
    TF_DevolucaoMercadoriaAssistente& b = Abre(4);
    TFormDriver e(b);
    Motivo(e);
    e.Click("SpeedButton14");
    Atualiza(e);
    e.Click("SpeedButton2");
    ASSERT_EQ(b.PaginaAtual(), 1);
    script_.Modal("F_Instrucao_Titulo", [](TFormDriver& i) {
        EXPECT_EQ(static_cast<TF_Instrucao_Titulo&>(i.Form()).Edit_Instrucao->Text(), "7");  // the bonus instruction
        i.Close();
    });
    e.Click("B_Instrucao");
    script_.Verify();
    e.Click("SpeedButton3");
    EXPECT_EQ(b.PaginaAtual(), 7);
    // Locked until the title editor has been opened from this page.
    EXPECT_FALSE(b.Avancar[7]->Enabled());
    assistente_.reset();

    // Supplier and amount for the refund title are given to the host form before the wizard opens.
    devolucao_.fornecedor_devolucao = 1;
    devolucao_.valor_devolucao = 300;
    TF_DevolucaoMercadoriaAssistente& c = Abre(7);
    TFormDriver f(c);
    Motivo(f);
    f.Click("SpeedButton14");
    Atualiza(f);
    // Two dialogs come from one click: the editor is closed, then its question about unsaved data
    // is answered with "No".
    script_.Modal("F_Titulo_Pagar_Detalhe", [](TFormDriver& t) {
        t.Close();
    });
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    f.Click("SpeedButton2");
    script_.Verify();
    // With nothing saved the key stays 0, no link is written, and both forward and cancel remain
    // usable, so the user can try again or give up.
    EXPECT_DOUBLE_EQ(c.gerou_titulo, 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_PAGAR"), 0);
    EXPECT_EQ(c.Avancar[0]->Caption(), "&Avançar");
    EXPECT_TRUE(c.Avancar[0]->Enabled());
    EXPECT_TRUE(c.Cancelar[0]->Enabled());
    EXPECT_FALSE(devolucao_.concluido);
    // the second try saves the refund: its title, and only it, is linked to the return
    script_.Modal("F_Titulo_Pagar_Detalhe", [this](TFormDriver& t) {
        t.SetText("DBEdit1", "DEV-40");
        t.SetText("DBEdit13", "1");
        t.SetText("DBDateEdit2", "21/12/2026");
        t.SetText("DBDateEdit3", "21/12/2026");
        // Queued from inside the handler, because the question is raised by the B_Sair click that
        // follows while the editor is still open.
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
        t.Click("B_Sair");
    });
    f.Click("SpeedButton2");
    script_.Verify();
    const Variant titulo = Valor("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'DEV-40'");
    ASSERT_FALSE(titulo.IsNull());
    EXPECT_DOUBLE_EQ(c.gerou_titulo, titulo.AsFloat());
    // The id is held as a double and is cast to an integer first; otherwise to_string would write
    // 12 as 12.000000 into the SQL.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                    std::to_string(titulo.AsInt64()) + " AND ID_DEVOLUCAO_PEDIDO = " +
                    std::to_string(static_cast<int64_t>(devolucao_.id_devolucao))),
              1);
    EXPECT_EQ(c.Avancar[0]->Caption(), "&Concluir");
    // Once the refund title exists the cancel is locked, and the same button that opened the
    // editor now finishes the wizard.
    EXPECT_FALSE(c.Cancelar[0]->Enabled());
    f.Click("SpeedButton2");
    EXPECT_TRUE(devolucao_.concluido);
}

// The refund's payable title saved with "&Grava": one save, and the editor
// closes without asking again; the title is linked to the return.
TEST_F(DevolucaoAssistenteTest, RefundSavedWithGravaClosesWithoutAsking) {
    devolucao_.fornecedor_devolucao = 1;
    devolucao_.valor_devolucao = 300;
    TF_DevolucaoMercadoriaAssistente& c = Abre(7);
    TFormDriver f(c);
    Motivo(f);
    f.Click("SpeedButton14");
    Atualiza(f);
    // No question is queued this time: B_Grava saves and the editor has to close by itself.
    script_.Modal("F_Titulo_Pagar_Detalhe", [](TFormDriver& t) {
        t.SetText("DBEdit1", "DEV-41");
        t.SetText("DBEdit13", "1");
        t.SetText("DBDateEdit2", "21/12/2026");
        t.SetText("DBDateEdit3", "21/12/2026");
        t.Click("B_Grava");
    });
    f.Click("SpeedButton2");
    script_.Verify();
    const Variant titulo = Valor("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'DEV-41'");
    ASSERT_FALSE(titulo.IsNull());
    // Counts by number to show that saving and closing did not write the title twice.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'DEV-41'"), 1);
    EXPECT_DOUBLE_EQ(c.gerou_titulo, titulo.AsFloat());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                    std::to_string(titulo.AsInt64())),
              1);
}

// Page 7's receivable title: its editor works inside the return, so it
// saves with a plain post and apply on "&Grava" and closes without asking.
TEST_F(DevolucaoAssistenteTest, TheReceivableTitleOfPageSevenIsEditedInsideTheReturn) {
    const std::string conta = "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '40777'";
    TF_DevolucaoMercadoriaAssistente& a = Abre(4);
    // Runs the editor once and either saves or closes it. The captures by reference hold because
    // the click below runs the handler before this lambda returns.
    auto titulo = [&](bool grava) {
        script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& e) {
            auto& ed = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(e.Form());
            EXPECT_TRUE(ed.titulo_devolucao);
            e.SetText("DBEdit1", "40777");
            e.SetText("DBEdit3", "3101");
            e.SetText("RaruzoDBDateTimeEdit2", "01/02/2027");
            e.SetText("RaruzoDBDateTimeEdit3", "01/02/2027");
            e.SetText("DBEdit4", "120");
            if (grava) e.Click("B_Grava");
            else e.Close();  // no "Dados alterados" question
        });
        // The button is clicked straight after opening, without walking to page 7, since the
        // editor can be tested without an update.
        a.SpeedButton20->Click();
        script_.Verify();
        // Both hold whether or not the title was saved: opening the editor is what counts.
        EXPECT_TRUE(a.titulo_devolucao);
        EXPECT_TRUE(a.Avancar[7]->Enabled());
    };
    // The unsaved run comes first, so the count of 0 shows that closing wrote nothing and the
    // later 1 comes from the save alone.
    titulo(false);
    EXPECT_EQ(Conta(conta), 0);
    titulo(true);
    EXPECT_EQ(Conta(conta), 1);
}

TEST_F(DevolucaoAssistenteTest, StoredProcedureGivesItsOutputParameter) {
    // Calls the package procedure without the wizard, so a failure here points to the procedure or
    // its parameters and not to the pages.
    db::TStoredProc p("StoredProc1");
    p.SetDatabaseName("Data_Base");
    p.SetStoredProcName("KORVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO");
    p.Params().CreateParam(db::ftFloat, "P_SEQUENCIAL_PEDIDO").SetValue(Variant(kPedido));
    p.Params().CreateParam(db::ftFloat, "P_SEQUENCIAL_NOTA_SAIDA").SetValue(Variant(40001));
    p.Params().CreateParam(db::ftFloat, "P_CODIGO_MOTIVO_DEVOLUCAO").SetValue(Variant(4001));
    p.Params().CreateParam(db::ftString, "P_TIPO_DEVOLUCAO").SetValue(Variant("D"));
    // A plain return has no rebate order, so the parameter is passed as NULL, but it is still
    // declared.
    p.Params().CreateParam(db::ftFloat, "P_SEQUENCIAL_PEDIDO_ABATIMENTO").SetValue(Variant::Null());
    // Declared as output and given no value; it can be read once ExecProc has returned.
    p.Params().CreateParam(db::ftFloat, "P_ID_DEVOLUCAO_PEDIDO", db::ptOutput);
    p.ExecProc();
    const double id = p.ParamByName("P_ID_DEVOLUCAO_PEDIDO").AsFloat();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = " +
                    std::to_string(static_cast<int64_t>(id))),
              1);
    // The name is refused as soon as it is set, before any execution, because it is more than a
    // plain procedure name.
    EXPECT_ANY_THROW(p.SetStoredProcName("X; DROP TABLE Y"));
}

}  // namespace
