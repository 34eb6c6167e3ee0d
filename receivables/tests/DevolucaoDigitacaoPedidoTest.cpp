// The order a goods return re-invoices, as a user types it: the wizard's
// order record and its checks, the return order entry with its items and
// prices, its close (loading list, deletion of an empty or unpriced order)
// and the return details that show an order read-only.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database/testing/BancoTeste.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/tests/DialogosGlobais.h"
#include "receivables/U_AprovacaoTituloPagarDetalhe.h"
#include "receivables/U_DevolucaoDigitacaoPedido.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// The number 40901 written in the tests' item statements is a SEQUENCIAL_ITEM_PEDIDO, the key of
// the item and not of the order, although both are the same.
constexpr int kDevolvido = 40901;  // the demo's returned order: client 4, agent 7, table 760

// Puts the wizard at the point where a return of order 40901 has been typed and its new order is
// still to come. Most tests open the entry as the user does, through GeraPedido and the wizard's
// button; those that need the entry without that button create it in tela_. The wizard owns the
// order record, Q_Pedido, and the key of the new order, pedido.
class PedidoDevolucaoTest : public ::testing::Test {
protected:
    // Fills the return screen and publishes it before the wizard is created. The key 7601 must be
    // the same in the DEVOLUCAO_PEDIDO row and in id_devolucao, since the tests look for the link
    // between return and new order under it.
    void SetUp() override {
        Executa("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        Executa("INSERT INTO KORVA_VEN.DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (7601, :p)",
                {Variant(kDevolvido)});
        devolucao_.pedido_devolvido = kDevolvido;
        devolucao_.cliente_devolucao = 4;
        devolucao_.DBLookupComboBox1.KeyValue = Variant(1);
        // The kind of return decides which table price an item keeps;
        // ItemPricesAgainstTheTableAndItsBase changes it to 0 to show the other way.
        devolucao_.RaruzoRadioGroup1.ItemIndex = 1;  // "Refaturamento"
        devolucao_.id_devolucao = 7601;
        // Plate, seal and carrier are expected again in the loading list that is created when the
        // order is saved.
        devolucao_.placa_veiculo = "QAB1C23";
        devolucao_.numero_lacre = "L-7788";
        devolucao_.sequencial_transportadora = 31;
        hostscreens::F_DevolucaoMercadoria = &devolucao_;
        assistente_ = ui::MakeOwned<TF_DevolucaoMercadoriaAssistente>("F_DevolucaoMercadoriaAssistente");
        F_DevolucaoMercadoriaAssistente = assistente_.get();
    }
    // The entry goes first, because it works on the wizard's record, and the wizard before the
    // screen it reads. The global pointer is cleared since devolucao_ ends with the fixture.
    void TearDown() override {
        tela_.reset();
        assistente_.reset();
        hostscreens::F_DevolucaoMercadoria = nullptr;
    }
    void Executa(const std::string& sql, const std::vector<Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    Variant Valor(const std::string& sql, const std::vector<Variant>& p = {}) { return banco_.Valor(sql, p); }
    int64_t Conta(const std::string& sql, const std::vector<Variant>& p = {}) { return Valor(sql, p).AsInt64(); }
    // A returned product; without a billing unit it comes unpriced.
    void Produto(double produto, double quantidade, double unitario, const char* unidadeFaturamento = "KG") {
        // Adds a row to the return's work table, as if the user had picked the product there. The
        // table price is 23.5 whatever the product, which is how the tests recognise a price that
        // was carried over. With a null unit the billing unit stays empty.
        db::TDataSet& w = devolucao_.Q_WorkItemPedido;
        w.Append();
        w.FieldByName("SEQUENCIAL_PRODUTO").SetAsFloat(produto);
        w.FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString("P");
        w.FieldByName("QUANTIDADE").SetAsFloat(quantidade);
        w.FieldByName("QUANTIDADE_CAIXAS").SetAsFloat(1);
        w.FieldByName("VALOR_UNITARIO").SetAsFloat(unitario);
        w.FieldByName("VALOR_UNITARIO_TABELA").SetAsFloat(23.5);
        if (unidadeFaturamento) w.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").SetAsString(unidadeFaturamento);
        w.Post();
    }
    // Page 4's "&Gerar Pedido" with the entry form driven by the test.
    void GeraPedido(std::function<void(TFormDriver&, TF_DevolucaoDigitacaoPedido&)> drive) {
        // The script must be in place before the click, because the click returns only after the
        // entry has closed. The tests' drives therefore end with B_Grava or B_Sair. Verify then
        // fails if the entry did not open or a scripted message did not come.
        script_.Modal("F_DevolucaoDigitacaoPedido", [drive](TFormDriver& d) {
            drive(d, static_cast<TF_DevolucaoDigitacaoPedido&>(d.Form()));
        });
        assistente_->b_PedidoClick();
        script_.Verify();
    }
    // The header as a user of the region types it; the region comes from the client.
    static void Cabecalho(TFormDriver& d) {
        // The payment condition is not typed: the entry finds it from the client. The last step
        // moves the focus away, so that dbEspecie is left as a user would leave it.
        d.SetText("dbRepresentante", "7");
        d.SetText("dbCliente", "4");
        d.SetText("dbCategoria", "1");
        d.SetText("dbTabelaPreco", "760");
        d.SetText("dbEspecie", "3");
        d.Focus("dbEmpresa");
    }
    // The order record of a new order outside the entry's show, filled as a valid order.
    db::TQuery& NovoRegistro() {
        // The query is opened on the returned order, but Insert starts a new record, and there the
        // new key is drawn and put in the wizard's pedido. Region and the internal keys of price
        // table and condition are left out on purpose, as Post has to find them. The record comes
        // back still in insert mode, so a test can spoil one field before posting.
        db::TQuery& p = *assistente_->Q_Pedido;
        p.Close();
        p.ParamByName("SEQUENCIAL_PEDIDO").SetValue(Variant(kDevolvido));
        p.Open();
        p.Insert();
        p.FieldByName("CODIGO_CLIENTE").SetValue(Variant(4));
        p.FieldByName("CODIGO_ENTIDADE_CLIENTE").SetValue(Variant(4));
        p.FieldByName("CODIGO_REPRESENTANTE").SetValue(Variant(7));
        p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").SetValue(Variant(7));
        p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").SetValue(Variant(1));
        p.FieldByName("NUMERO_TABELA").SetValue(Variant(760));
        p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValue(Variant(28));
        p.FieldByName("ID_ESPECIE_COBRANCA").SetValue(Variant(3));
        return p;
    }
    // The item of the product as the current row, in edit mode.
    static void Linha(TF_DevolucaoDigitacaoPedido& f, double produto) {
        // Moving to another row would post a pending edit and run its checks, so the edit is
        // dropped first. A product that is not found ends this helper, not the test that called
        // it.
        if (f.Q_Item_Pedido->State() == db::dsEdit) f.Q_Item_Pedido->Cancel();
        ASSERT_TRUE(f.Q_Item_Pedido->Locate("SEQUENCIAL_PRODUTO", Variant(produto)));
        f.Q_Item_Pedido->Edit();
    }
    // The key of the product's item in the new order, read from the database and not from the
    // grid. It expects the product once in the order.
    double Item(double produto) {
        return Valor("SELECT SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND "
                     "SEQUENCIAL_PRODUTO = :q",
                     {Variant(assistente_->pedido), Variant(produto)})
            .AsFloat();
    }

    // The order of these members counts: they are destroyed from the last to the first, so the
    // screens go before the script and the database they use, and scope_ goes before the script_
    // it refers to.
    testes::BancoTeste banco_{"KORVA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    testes::DialogosGlobais dialogos_;
    hostscreens::TF_DevolucaoMercadoria devolucao_;
    ui::TOwned<TF_DevolucaoMercadoriaAssistente> assistente_;
    ui::TOwned<TF_DevolucaoDigitacaoPedido> tela_;
};

// Cuts toward zero and does not round: 9.999 gives 9.99 and -2.567 gives -2.56, not -2.57. The
// case 1.15 guards against binary error: 1.15 x 100 is 114.99999999999999 as a double, and cutting
// that plainly would give 1.14.
TEST(TruncaValor, CutsTheDecimalValue) {
    struct Caso {
        double valor, esperado;
    } const casos[] = {{1.15, 1.15}, {9.999, 9.99}, {10.005, 10.00}, {10.004, 10.00}, {-2.567, -2.56}, {0.3, 0.3}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_DOUBLE_EQ(TF_DevolucaoDigitacaoPedido::TruncaValor(2, c.valor), c.esperado);
    }
}

// The checks of a new order, one failing at a time, each with its message;
// nothing of a refused order is kept.
TEST_F(PedidoDevolucaoTest, TheOrderChecksRefuseWithTheirMessages) {
    // The entry is created but not shown. It has to exist because its filter takes part in the
    // checks that run when the wizard's record is posted.
    tela_ = ui::MakeOwned<TF_DevolucaoDigitacaoPedido>("F_DevolucaoDigitacaoPedido");
    // The first case proves that the untouched record passes, so a later refusal comes from the
    // one thing its case changes. prepara changes the database before the record is made, ajusta
    // the record afterwards. "R" types orders by region and "E" by sales team. The block cases
    // show that the latest row of the history decides: blocked two days ago and released yesterday
    // passes. With category filter 3 the client's category is enough when the agent has none.
    struct Caso {
        const char* nome;
        const char* filtro;  // the company's way of typing orders
        std::vector<std::string> prepara;
        std::function<void(db::TQuery&)> ajusta;
        const char* mensagem;  // nullptr: the order passes
    } const casos[] = {
        {"valid", "R", {}, nullptr, nullptr},
        {"blocked client", "R",
         {"INSERT INTO KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, CODIGO_CLIENTE, DATA, TIPO) VALUES "
          "(7601, 4, SYSDATE - 1, 'B')"},
         nullptr, "Não é possível realizar esta operação com um Cliente Bloqueado!"},
        {"unblocked since", "R",
         {"INSERT INTO KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, CODIGO_CLIENTE, DATA, TIPO) VALUES "
          "(7601, 4, SYSDATE - 2, 'B')",
          "INSERT INTO KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, CODIGO_CLIENTE, DATA, TIPO) VALUES "
          "(7602, 4, SYSDATE - 1, 'D')"},
         nullptr, nullptr},
        {"another agent's client", "R", {},
         [](db::TQuery& p) { p.FieldByName("CODIGO_REPRESENTANTE").SetValue(Variant(5101)); },
         "Esse Cliente não é desse Representante!"},
        {"client without region", "R", {"UPDATE KORVA_FIN.CLIENTE SET SEQUENCIAL_REGIAO_VENDA = NULL WHERE CODIGO_CLIENTE = 4"},
         [](db::TQuery& p) { p.FieldByName("SEQUENCIAL_REGIAO_VENDA").SetValue(Variant(0)); },
         " Este cliente não tem uma região de venda cadastrada."},
        {"category not the agent's", "R", {},
         [](db::TQuery& p) { p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").SetValue(Variant(2)); },
         "Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!"},
        {"category of neither (filter 3 as 2)", "R", {"UPDATE KORVA_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = 3"},
         [](db::TQuery& p) { p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").SetValue(Variant(2)); },
         "Esta não é uma Categoria válida para o Agente/Cliente, ou não permitida para a Empresa do Pedido!!"},
        {"category of the client (filter 3)", "R",
         {"UPDATE KORVA_VEN.PARAMETROS SET FILTRO_CATEGORIA_PEDIDO = 3",
          "DELETE FROM KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = 7"},
         nullptr, nullptr},
        {"category not granted to the company", "R",
         {"UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET PERMISSAO_EMPRESA = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 1"}, nullptr,
         "Esta não é uma Categoria válida para o Agente, ou não permitida"},
        {"price table not the agent's", "R", {},
         [](db::TQuery& p) { p.FieldByName("NUMERO_TABELA").SetValue(Variant(700)); },
         "Essa Tabela de Preço não pertence a este Representante!"},
        {"payment condition of another situation", "R", {},
         [](db::TQuery& p) { p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValue(Variant(1)); },
         "Esta Condição de Pagamento não é autorizada para este Cliente!"},
        {"species not the agent's", "R", {},
         [](db::TQuery& p) { p.FieldByName("ID_ESPECIE_COBRANCA").SetValue(Variant(4)); },
         "Essa Espécie de Pagamento não é desse Representante!"},
        {"agent of a region the user does not work", "R",
         {"DELETE FROM KORVA_FIN.REGIAO_USUARIO WHERE USERNAME = 'KORVA'"}, nullptr, "Este não é um agente válido! "},
        {"section not the client's", "R",
         {"INSERT INTO KORVA_VEN.SECAO_COMERCIAL (ID_SECAO_COMERCIAL, DESCRICAO) VALUES (7601, 'Açougue')",
          "INSERT INTO KORVA_VEN.SECAO_COMERCIAL (ID_SECAO_COMERCIAL, DESCRICAO) VALUES (7602, 'Padaria')",
          "INSERT INTO KORVA_VEN.SECAO_COMERCIAL_CLIENTE (ID_SECAO_COMERCIAL, CODIGO_CLIENTE) VALUES (7601, 4)"},
         [](db::TQuery& p) { p.FieldByName("ID_SECAO_COMERCIAL").SetValue(Variant(7602)); },
         "Seção inválida para o cliente informado !"},
        {"team: none of the user's", "E", {}, nullptr, "em nenhuma Equipe de Venda."},
        {"team: several of the user's", "E",
         {"INSERT INTO KORVA_VEN.EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) VALUES (7601, 1, 'Norte')",
          "INSERT INTO KORVA_VEN.EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) VALUES (7602, 2, 'Sul')",
          "INSERT INTO KORVA_VEN.EQUIPE_VENDA_USUARIO (ID_EQUIPE_VENDA, USERNAME) VALUES (7601, 'KORVA')",
          "INSERT INTO KORVA_VEN.EQUIPE_VENDA_USUARIO (ID_EQUIPE_VENDA, USERNAME) VALUES (7602, 'KORVA')"},
         nullptr, "em várias Equipes de Vendas. Informe a Equipe de Vendas para continuar."},
        {"team: a code not the user's", "E",
         {"INSERT INTO KORVA_VEN.EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) VALUES (7601, 1, 'Norte')"},
         [](db::TQuery& p) { p.FieldByName("CODIGO_EQUIPE_VENDA").SetValue(Variant(1)); },
         "na Equipe de Venda informada ou a equipe de venda não existe."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case runs in a transaction of its own that is undone at the end, which lets several
        // cases insert rows under the same keys 7601 and 7602.
        banco_.Database1().StartTransaction();
        for (const std::string& sql : c.prepara) Executa(sql);
        tela_->vFiltro_digitacao_pedido = c.filtro;
        db::TQuery& p = NovoRegistro();
        // Runs after the valid values are in, so it replaces just what its case is about.
        if (c.ajusta) c.ajusta(p);
        if (c.mensagem) {
            // The answer must be scripted before Post, which shows the message. The refusal comes
            // as EAbort and the record stays in insert mode, so the user can correct it and try
            // again.
            script_.Message(c.mensagem);
            EXPECT_THROW(p.Post(), rtl::EAbort);
            EXPECT_EQ(p.State(), db::dsInsert);
        } else {
            p.Post();
            // None of these was set by NovoRegistro: Post takes the region from the client and
            // turns table 760 and condition 28 into their internal keys, both 7601 in this data.
            EXPECT_DOUBLE_EQ(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").AsFloat(), 7601);  // the client's
            EXPECT_EQ(p.FieldByName("FORMA_PEDIDO").AsString(), "N");
            EXPECT_EQ(p.FieldByName("NUMERO_PEDIDO").AsString(), p.FieldByName("SEQUENCIAL_PEDIDO").AsString());
            EXPECT_DOUBLE_EQ(p.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat(), 7601);
            EXPECT_DOUBLE_EQ(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").AsFloat(), 7601);
            EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO = :p",
                            {Variant(assistente_->pedido)}),
                      1);
        }
        // Checked inside the loop, so a message that did not come is reported under its own case.
        script_.Verify();
        // Cancel drops the refused insert and CancelUpdates the record that passed but was only
        // cached; the rollback then clears the database. Without the first two the next case would
        // find leftovers in the query.
        p.Cancel();
        p.CancelUpdates();
        banco_.Database1().Rollback();
    }
}

// Follows one new order from its key to its stored row: the key drawn on Insert, the team filled
// in on Post, the question about another order of the same day, and the write by ApplyUpdates.
TEST_F(PedidoDevolucaoTest, KeyNumberTeamAndTheSameDayQuestion) {
    tela_ = ui::MakeOwned<TF_DevolucaoDigitacaoPedido>("F_DevolucaoDigitacaoPedido");
    // no sequence of the company's own: KORVA_VEN.SQ_PEDIDO; an occurrence row at once
    Executa("UPDATE KORVA.CONFIG_KORVA SET CONTROLA_NUMERACAO_PEDIDO = 1");
    // Reading NEXTVAL uses up a number itself, so the order gets the one after it.
    const double proximo = Valor("SELECT KORVA_VEN.SQ_PEDIDO.NEXTVAL FROM DUAL").AsFloat() + 1;
    db::TQuery& p = NovoRegistro();
    // Key, number and defaults are there right after Insert, before any Post. The occurrence row
    // is in the database by then too, although the order itself is not.
    EXPECT_DOUBLE_EQ(assistente_->pedido, proximo);
    EXPECT_EQ(p.FieldByName("NUMERO_PEDIDO").AsString(), p.FieldByName("SEQUENCIAL_PEDIDO").AsString());
    EXPECT_EQ(p.FieldByName("SITUACAO").AsString(), "A");
    EXPECT_EQ(p.FieldByName("MERCADO").AsString(), "I");
    EXPECT_EQ(p.FieldByName("USUARIO_DIGITACAO").AsString(), "KORVA");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.OCORRENCIA_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND CODIGO_EMPRESA = 1 "
                    "AND STATUS_PEDIDO = 0",
                    {Variant(proximo)}),
              1);
    // a user in exactly one team gets it filled in silently
    Executa("INSERT INTO KORVA_VEN.EQUIPE_VENDA (ID_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO) VALUES (7601, 1, 'Norte')");
    Executa("INSERT INTO KORVA_VEN.EQUIPE_VENDA_USUARIO (ID_EQUIPE_VENDA, USERNAME) VALUES (7601, 'KORVA')");
    // Can be changed after Insert because the team is looked up on Post.
    tela_->vFiltro_digitacao_pedido = "E";
    // another order of the client today: asked for a new order, "No" keeps it unsaved
    Executa("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_EMISSAO) "
            "VALUES (7699, 1, 4, SYSDATE)");
    const char* pergunta = "Já existe pedido para este Cliente nesta mesma data! Deseja continuar?";
    // The same record is posted twice. "No" raises EAbort and leaves it in insert mode, so the
    // second Post asks again and goes through with "Yes".
    script_.Message(pergunta, ui::mrNo);
    EXPECT_THROW(p.Post(), rtl::EAbort);
    script_.Message(pergunta, ui::mrYes);
    p.Post();
    script_.Verify();
    EXPECT_DOUBLE_EQ(p.FieldByName("ID_EQUIPE_VENDA").AsFloat(), 7601);
    EXPECT_EQ(p.FieldByName("DESCRICAO_EQUIPE_VENDA").AsString(), "Norte");
    // Post only puts the order in the query's cache; the row can be counted after ApplyUpdates has
    // sent it. CommitUpdates then empties the cache, so the order is not sent a second time.
    p.ApplyUpdates();
    p.CommitUpdates();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND ID_EQUIPE_VENDA = 7601 AND "
                    "PEDIDO_CLIENTE = 'S/N' AND DESCONTO_ESPECIAL = 0",
                    {Variant(proximo)}),
              1);
    // an edited order is not asked about
    p.Edit();
    // The other order of today, 7699, is still there and no answer is scripted, so a question here
    // would make the test fail.
    p.FieldByName("OBSERVACAO").SetAsString("Refaturamento da devolução");
    p.Post();
    script_.Verify();
    // a company's own sequence that does not exist is named
    Executa("UPDATE KORVA_VEN.PARAMETROS SET SQ_PEDIDO = 'KORVA_VEN.SQ_PEDIDO_NORTE' WHERE CODIGO_EMPRESA = 1");
    // The key is drawn on Insert, so a wrong sequence name shows up there, before the user has
    // typed anything.
    EXPECT_THROW(p.Insert(), rtl::Exception);
}

// The whole entry: header, the returned products added as items, a price typed
// and checked, "&Grava" and the loading list of the close.
TEST_F(PedidoDevolucaoTest, TheEntryAddsTheReturnedProductsAndSavesWithALoadingList) {
    // One product with price and billing unit and one with neither, so a single run shows both the
    // price that is carried over and the one that must be typed.
    Produto(5101, 10, 21.90);
    Produto(5102, 5, 0, nullptr);  // unpriced
    GeraPedido([this](TFormDriver& d, TF_DevolucaoDigitacaoPedido& f) {
        // The state of a fresh entry in region mode. The button to the return belongs to the
        // history mode, and the composition needs an item to work on.
        EXPECT_TRUE(f.pnRegiao->Visible());
        EXPECT_FALSE(f.pnEquipe->Visible());
        EXPECT_FALSE(f.b_devolucao->Visible());
        EXPECT_FALSE(f.b_Composicao->Enabled());
        Cabecalho(d);
        EXPECT_EQ(f.MainTable->FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString(), "28");  // the client's only one
        EXPECT_DOUBLE_EQ(f.MainTable->FieldByName("CODIGO_CLIENTE").AsFloat(), 4);
        EXPECT_DOUBLE_EQ(f.MainTable->FieldByName("CODIGO_REPRESENTANTE").AsFloat(), 7);
        // the client's situation box: the returned order is still to be invoiced (40 × 21,90)
        EXPECT_DOUBLE_EQ(f.Q_Credito_Cliente->FieldByName("LIMITE_CREDITO").AsFloat(), 50000);
        EXPECT_DOUBLE_EQ(f.Q_Credito_Cliente->FieldByName("PEDIDOS_PENDENTES").AsFloat(), 876);
        EXPECT_EQ(f.Q_Credito_Cliente->FieldByName("DESCRICAO").AsString(), "Normal");
        EXPECT_EQ(f.dbLimiteCredito->Caption(), "50.000,00");
        EXPECT_EQ(f.dbSituacaoCliente->Caption(), "Normal");
        EXPECT_EQ(f.dbPedidosPendentes->Caption(), "876");
        // The open debt. With it the balance is 50.000,00 - 32.920,00 - 876,00 = 16.204,00.
        EXPECT_EQ(f.dbLimiteDebito->Caption(), "32.920,00");
        EXPECT_EQ(f.dbSaldo->Caption(), "16.204,00");  // 50.000,00 less the open debt and the pending order
        // The button stores the order and copies the return's products into it. The weight counts
        // both items, 10 + 5 = 15, while the total counts just the priced one.
        d.Click("b_adiciona");
        EXPECT_EQ(f.dbValorTotalPedido->Caption(), "219,00");  // 10 kg at 21,90; the other one unpriced
        EXPECT_EQ(f.dbPesoTotalPedido->Caption(), "15");
        // Switched off so the same products are not added twice; deleting an item switches it on
        // again.
        EXPECT_FALSE(f.b_adiciona->Enabled());
        EXPECT_TRUE(f.b_Composicao->Enabled());
        ASSERT_EQ(f.Q_Item_Pedido->RecordCount(), 2);
        // The row that ties the return to its new order is written when the products are added,
        // not when the order is saved.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE ID_DEVOLUCAO_PEDIDO = 7601 AND "
                        "SEQUENCIAL_PEDIDO = :p",
                        {Variant(assistente_->pedido)}),
                  1);
        // the re-invoiced item keeps the returned table price; the unpriced one is priced now
        Linha(f, 5102);
        // The typed price adds 5 x 31,20 = 156,00 to the 219,00. The weight stays at 15, since a
        // price does not change the quantity.
        d.TypeInCell("DBGrid1", "Unitário", "31,20");
        f.Q_Item_Pedido->Post();
        EXPECT_EQ(f.dbValorTotalPedido->Caption(), "375,00");  // and 5 kg at 31,20
        EXPECT_EQ(f.dbPesoTotalPedido->Caption(), "15");
        // Saves and closes the entry; the loading list checked below comes from this close.
        d.Click("B_Grava");
    });
    // The wizard still holds the key after the entry has closed, which is how the stored rows are
    // found.
    const Variant pedido(assistente_->pedido);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND SEQUENCIAL_PRODUTO = 5101 "
                    "AND QUANTIDADE = 10 AND VALOR_UNITARIO = 21.9 AND VALOR_UNITARIO_TABELA = 23.5 AND MODO_EMBARQUE = 'B'",
                    {pedido}),
              1);
    // Both items carry 23.5 as the table price: the one from the return row, and the one whose
    // unit price was typed here.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND SEQUENCIAL_PRODUTO = 5102 "
                    "AND VALOR_UNITARIO = 31.2 AND VALOR_UNITARIO_TABELA = 23.5",
                    {pedido}),
              1);
    // The order points to its loading list. A null would make the next query find nothing for the
    // wrong reason, so the test stops here in that case.
    const Variant romaneio = Valor("SELECT SEQUENCIAL_ROMANEIO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {pedido});
    ASSERT_FALSE(romaneio.IsNull());
    // Plate, seal and carrier are those SetUp gave the return screen, so the list was filled from
    // the return and not from the returned order.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :r AND PLACA_VEICULO = 'QAB1C23' "
                    "AND NUMERO_LACRE = 'L-7788' AND SEQUENCIAL_TRANSPORTADORA = 31 AND LIBERADO = 1 AND CODIGO_EMPRESA = 1",
                    {romaneio}),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND ORDEM_CARREGAMENTO = 0", {pedido}),
              1);
    // With the order created, the wizard's page 4 lets the user go forward but no longer back.
    EXPECT_FALSE(assistente_->Voltar[4]->Enabled());
    EXPECT_TRUE(assistente_->Avancar[4]->Enabled());
}

// The rebate of a returned product is its quantity times its price to the
// cent on their decimal values: 4,35 x 10,10 is 43,935, which is 43,94.
TEST_F(PedidoDevolucaoTest, TheReturnsRebateKeepsTheHalfCent) {
    // The price is changed on the returned item itself, because AdicionaProduto gets just the
    // product, the quantity and the number of boxes, and finds the price there.
    Executa("UPDATE KORVA_VEN.ITEM_PEDIDO SET VALOR_UNITARIO = 10.10 WHERE SEQUENCIAL_ITEM_PEDIDO = 40901");
    const double produto = Valor("SELECT SEQUENCIAL_PRODUTO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 40901").AsFloat();
    devolucao_.AdicionaProduto(produto, 4.35, 1);
    db::TDataSet& w = devolucao_.Q_WorkItemPedido;
    ASSERT_TRUE(w.Locate("SEQUENCIAL_PRODUTO", Variant(produto)));
    // Compared in whole cents: cutting 43,935, or rounding it from a binary value slightly below,
    // would give 4393. The total equals the rebate because this is the only product of the return.
    EXPECT_EQ(rtl::AmountToCents(w.FieldByName("DESCONTO").AsFloat()), 4394);
    EXPECT_EQ(rtl::AmountToCents(w.FieldByName("TOTAL_GERAL").AsFloat()), 4394);
}

// The only item priced in its cell and "&Grava" clicked without leaving the
// row: the price is saved with the order, which is kept with its loading list.
TEST_F(PedidoDevolucaoTest, AnItemPricedAndNotLeftIsSavedWithTheOrder) {
    // The single item starts without a price, so if the typed one were lost, the close would ask
    // about a zero price and delete the order.
    Produto(5102, 7, 0, nullptr);  // unpriced
    GeraPedido([this](TFormDriver& d, TF_DevolucaoDigitacaoPedido& f) {
        Cabecalho(d);
        d.Click("b_adiciona");
        ASSERT_EQ(f.Q_Item_Pedido->RecordCount(), 1);
        Linha(f, 5102);
        d.TypeInCell("DBGrid1", "Unitário", "32,47");
        // Makes sure the price is still a pending edit. If the row had already been posted, the
        // test would pass without touching the case it is for.
        ASSERT_TRUE(f.Q_Item_Pedido->Modified());
        d.Click("B_Grava");  // no question: nothing is unpriced
    });
    const Variant pedido(assistente_->pedido);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND SEQUENCIAL_PRODUTO = 5102 "
                    "AND VALOR_UNITARIO = 32.47",
                    {pedido}),
              1);
    // The link and the loading list together show that the close treated the order as complete and
    // did not delete it.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :p", {pedido}), 1);
    EXPECT_FALSE(Valor("SELECT SEQUENCIAL_ROMANEIO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {pedido}).IsNull());
}

// Prices against the table and its base table, cut to two decimals; the table
// price an item keeps by the kind of return.
TEST_F(PedidoDevolucaoTest, ItemPricesAgainstTheTableAndItsBase) {
    // Gives product 5103 a price in table 760, whose key is 7601, but none in its base table 700.
    // That separates the two lookups: 5103 fails on the base and 5901 already on the table.
    Executa("INSERT INTO KORVA_VEN.ITEM_PRECO (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO_MINIMO) VALUES (7601, 5103, 5)");
    Produto(5101, 10, 21.90);
    Produto(5102, 5, 30.00);
    Produto(5103, 2, 8.00);
    Produto(5901, 2, 8.00);  // a product the table does not price
    GeraPedido([this](TFormDriver& d, TF_DevolucaoDigitacaoPedido& f) {
        Cabecalho(d);
        d.Click("b_adiciona");
        struct Caso {
            double produto;
            const char* unitario;
            const char* mensagem;  // nullptr: the price passes
        } const casos[] = {
            {5101, "19,00", "Valor unitário não pode ser menor que 20,00 !"},  // the released price, below the base
            {5101, "19,999", "Valor unitário não pode ser menor que 20,00 !"},  // compared as 19,99
            {5101, "20,009", nullptr},                                          // compared as 20,00
            {5102, "29,00", "Valor unitário não pode ser menor que 29,90 !"},  // the promotion, below the base
            {5102, "29,95", nullptr},
            {5103, "9,00", "O Produto 2001 não está informado na Tabela Base 700 .Verifique!"},
            {5901, "9,00", "Este produto não pertence à esta tabela! "},
        };
        // A refused price leaves no trace, so the cases can follow one another on the same items.
        // 19,999 shows that the comparison cuts: rounded it would be 20,00 and pass. The cut
        // serves the comparison only, as 20,009 is stored whole.
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.unitario) + " " + std::to_string(c.produto));
            Linha(f, c.produto);
            d.TypeInCell("DBGrid1", "Unitário", c.unitario);
            if (c.mensagem) {
                script_.Message(c.mensagem);
                EXPECT_THROW(f.Q_Item_Pedido->Post(), rtl::EAbort);
                // The refusal leaves the row in edit with the wrong price in it, so Cancel brings
                // the stored one back before the next case.
                EXPECT_EQ(f.Q_Item_Pedido->State(), db::dsEdit);
                f.Q_Item_Pedido->Cancel();
            } else {
                f.Q_Item_Pedido->Post();
            }
            script_.Verify();
        }
        // the passing prices were stored, the refused ones not; "Refaturamento" keeps 23,50
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND "
                        "((SEQUENCIAL_PRODUTO = 5101 AND VALOR_UNITARIO = 20.009) OR (SEQUENCIAL_PRODUTO = 5102 AND "
                        "VALOR_UNITARIO = 29.95)) AND VALOR_UNITARIO_TABELA = 23.5 AND VALOR_UNITARIO_MINIMO > 0",
                        {Variant(assistente_->pedido)}),
                  2);
        // The refused 9,00 was not stored: the item still has the 8,00 it brought from the return.
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_UNITARIO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :i",
                               {Variant(Item(5103))})
                             .AsFloat(),
                         8);
        // another kind of return takes the table's minimum price
        devolucao_.RaruzoRadioGroup1.ItemIndex = 0;
        // The kind of return is read when the item is posted, not when it was added, so the same
        // item changes from 23,50 to 20,90. The typed 21,00 lies above the 20,00 limit and passes
        // without a message.
        Linha(f, 5101);
        d.TypeInCell("DBGrid1", "Unitário", "21,00");
        f.Q_Item_Pedido->Post();
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_UNITARIO_TABELA FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :i",
                               {Variant(Item(5101))})
                             .AsFloat(),
                         20.9);
        // Closes without a question, because every item has a price; 5103 and 5901 keep their
        // 8,00.
        d.Click("B_Grava");
    });
}

// Counts the items through adding, deleting, splitting and the limit: 2 after adding, 3 after the
// composition, then 10, which is allowed, and 11, which is not.
TEST_F(PedidoDevolucaoTest, ItemLimitCompositionAndAddingTwice) {
    Executa("UPDATE KORVA.CONFIG_KORVA SET LIMITE_ITENS_PEDIDO = 10");
    // Product 5102 gets two components, and 5101 none, which is the other case of the button
    // below.
    Executa("INSERT INTO KORVA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE) VALUES (5102, 5103, 2)");
    Executa("INSERT INTO KORVA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE) VALUES (5102, 5901, 3)");
    Produto(5101, 10, 21.90);
    Produto(5102, 5, 30.00);
    GeraPedido([this](TFormDriver& d, TF_DevolucaoDigitacaoPedido& f) {
        Cabecalho(d);
        d.Click("b_adiciona");
        ASSERT_EQ(f.Q_Item_Pedido->RecordCount(), 2);
        // deleting an item enables adding again, and only the missing product comes back
        Linha(f, 5102);
        // Deletes the current row, the one Linha has just moved to.
        d.Click("SpeedButton4");
        EXPECT_TRUE(f.b_adiciona->Enabled());
        d.Click("b_adiciona");
        EXPECT_EQ(f.Q_Item_Pedido->RecordCount(), 2);
        // Adding again does not write a second link between the return and the order.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :p",
                        {Variant(assistente_->pedido)}),
                  1);
        // the composition replaces the item by its components, with no quantity
        Linha(f, 5102);
        // Linha leaves the row in edit; the edit is dropped so that the button starts from a
        // stored item.
        f.Q_Item_Pedido->Cancel();
        d.Click("b_Composicao");
        const Variant pedido(assistente_->pedido);
        // 5102 is gone and its two components are in: 5101, 5103 and 5901 make 3. They start with
        // quantity 0, so the 2 and 3 of the composition are not taken over and the user has to
        // type them.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {pedido}), 3);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND SEQUENCIAL_PRODUTO IN "
                        "(5103, 5901) AND QUANTIDADE = 0 AND VALOR_UNITARIO = 0",
                        {pedido}),
                  2);
        Linha(f, 5101);
        f.Q_Item_Pedido->Cancel();
        script_.Message("Este produto não possui composição!");
        d.Click("b_Composicao");
        script_.Verify();
        // ten items can still be edited, eleven cannot
        for (int i = 0; i < 7; ++i)
            Executa("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                    "VALOR_UNITARIO) VALUES (KORVA_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :p, 5904, 1)",
                    {pedido});
        // 3 items and 7 new ones make 10, exactly the limit. The rows go straight into the
        // database, so the grid's query did not add them itself.
        Linha(f, 5101);
        d.TypeInCell("DBGrid1", "Unitário", "22,00");
        f.Q_Item_Pedido->Post();
        // The eleventh item. The check runs on Post, so even a price change on an item that was
        // there before is refused now.
        Executa("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                "VALOR_UNITARIO) VALUES (KORVA_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :p, 5904, 1)",
                {pedido});
        // The Post above ended the edit mode, and a cell can be typed in only while the row is
        // being edited.
        if (f.Q_Item_Pedido->State() != db::dsEdit) f.Q_Item_Pedido->Edit();
        d.TypeInCell("DBGrid1", "Unitário", "22,50");
        script_.Message("Quantidade de itens maior que a quantidade permitida.");
        EXPECT_THROW(f.Q_Item_Pedido->Post(), rtl::EAbort);
        script_.Verify();
        f.Q_Item_Pedido->Cancel();
        // Removes the items over the limit and the components without a price. Left in, the zero
        // prices would make the close ask and the order could be deleted.
        Executa("DELETE FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p AND SEQUENCIAL_PRODUTO <> 5101", {pedido});
        d.Click("B_Grava");
    });
}

// Two ways an order disappears on closing: its items have no price and the user agrees, or it has
// no items at all, which needs no consent.
TEST_F(PedidoDevolucaoTest, ClosingDeletesAnOrderWithoutItemsOrUnpriced) {
    // two unpriced items: asked once per item, "No" keeps all, "Yes" deletes the order
    Produto(5101, 10, 0, nullptr);
    Produto(5102, 5, 0, nullptr);
    const char* zerado = "Há produto(s) com valor unitário zerado! Se abandonar a tela seu pedido será excluído.";
    GeraPedido([&](TFormDriver& d, TF_DevolucaoDigitacaoPedido& f) {
        Cabecalho(d);
        d.Click("b_adiciona");
        ASSERT_EQ(f.Q_Item_Pedido->RecordCount(), 2);
        // No edit is pending when the entry is closed, so the questions that come are about the
        // prices alone.
        f.Q_Item_Pedido->Cancel();
        // One answer is enough here: the first "No" stops the close, and the second item is not
        // asked about.
        script_.Message(zerado, ui::mrNo);
        d.Click("B_Sair");
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p",
                        {Variant(assistente_->pedido)}),
                  2);
        // With "Yes" the close goes on to the next item, so the two unpriced items need two
        // answers.
        script_.Message(zerado, ui::mrYes).Message(zerado, ui::mrYes);
        d.Click("B_Sair");
    });
    // The wizard's pedido still holds the key of the deleted order, so it can be used to look for
    // what is left.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {Variant(assistente_->pedido)}), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {Variant(assistente_->pedido)}), 0);
    // Looked up by the plate from SetUp, since the order that would point to the list no longer
    // exists.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE PLACA_VEICULO = 'QAB1C23'"), 0);

    // an order stored without items is deleted even when the close question is cancelled
    devolucao_.Q_WorkItemPedido.First();
    while (!devolucao_.Q_WorkItemPedido.IsEmpty()) devolucao_.B_RetiraItemClick();
    // The return has no products left, so the entry opens on an order that will get no items.
    GeraPedido([&](TFormDriver& d, TF_DevolucaoDigitacaoPedido& f) {
        Cabecalho(d);
        d.Click("b_adiciona");
        // The button stores the order even when there is nothing to add, which is what leaves an
        // order without items behind.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {Variant(assistente_->pedido)}),
                  1);
        d.SetText("dbTabelaPreco", "760");
        // Changes the record so that the close has something to ask about.
        f.MainTable->FieldByName("OBSERVACAO_NOTA").SetAsString("Sem itens");
        // "Cancel" keeps the entry open, yet the order and its link to the return are already
        // gone: the answer decides about the typed data, not about the deletion.
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrCancel);
        d.Click("B_Sair");
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {Variant(assistente_->pedido)}),
                  0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :p",
                        {Variant(assistente_->pedido)}),
                  0);
        // The changes are still pending after "Cancel", so the second try asks again, and "No"
        // lets the entry close.
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    });
}

// The return details: "&Pedido" opens the order read-only on the entry; from
// the entry's history mode "&Pedido" is off.
TEST_F(PedidoDevolucaoTest, ReturnDetailsShowTheTitleAndTheOrder) {
    // A title of 876, the value of the returned order, tied to that order by the row below; the
    // details find the order through this relation.
    Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA) "
            "VALUES (976001, 1, 1, 'DV-1', 4, 7, SYSDATE, SYSDATE + 28, 876, 3)");
    Executa("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES "
            "(976001, :p)",
            {Variant(kDevolvido)});
    // Turns the order's item into a returned one. It is the row expected in Q_Comissao, where type
    // 'R' reads "Refaturamento" and reason 1 "Avaria no transporte".
    Executa("UPDATE KORVA_VEN.ITEM_PEDIDO SET DESCONTO = 12.5, QUANTIDADE_DEVOLVIDA = 4, CODIGO_MOTIVO_DEVOLUCAO = 1, "
            "TIPO_DEVOLUCAO = 'R' WHERE SEQUENCIAL_ITEM_PEDIDO = 40901");
    // The approval screen gives the details their company and title through its current rows. It
    // is a local object, so the global pointer to it is cleared before it ends.
    hostscreens::TF_AprovacaoTituloPagar aprovacao;
    aprovacao.Q_Empresa.Append();
    aprovacao.Q_Empresa.FieldByName("CODIGO_EMPRESA").SetAsFloat(1);
    aprovacao.Q_Empresa.Post();
    aprovacao.Q_Titulo.Append();
    aprovacao.Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(976001);
    aprovacao.Q_Titulo.Post();
    hostscreens::F_AprovacaoTituloPagar = &aprovacao;
    auto detalhe = ui::MakeOwned<TF_AprovacaoTituloPagarDetalhe>("F_AprovacaoTituloPagarDetalhe");
    // Scripted before ShowModal, which returns only when the details have been closed.
    script_.Modal("F_AprovacaoTituloPagarDetalhe", [this](TFormDriver& d) {
        auto& f = static_cast<TF_AprovacaoTituloPagarDetalhe&>(d.Form());
        EXPECT_EQ(f.Q_Detalhes->FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), kDevolvido);
        // The agent's code is shown with zeros in front, to eight digits.
        EXPECT_EQ(f.Q_Detalhes->FieldByName("REPRESENTANTE").AsString(), "00000007 - Maria Aparecida Lima");
        EXPECT_EQ(f.Q_Comissao->RecordCount(), 1);
        EXPECT_EQ(f.Q_Comissao->FieldByName("TIPO").AsString(), "Refaturamento");
        EXPECT_EQ(f.Q_Comissao->FieldByName("Motivo").AsString(), "Avaria no transporte");
        EXPECT_TRUE(f.b_imprime->Enabled());
        // Scripted from inside the details' own driver: the entry opens on top of them, and its
        // script must be there before the click.
        script_.Modal("F_DevolucaoDigitacaoPedido", [](TFormDriver& e) {
            auto& t = static_cast<TF_DevolucaoDigitacaoPedido&>(e.Form());
            EXPECT_EQ(t.MainTable->FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), kDevolvido);
            // Shown for reading: the order can be left but not saved.
            EXPECT_FALSE(t.B_Grava->Enabled());
            EXPECT_TRUE(t.B_Sair->Enabled());
            EXPECT_EQ(t.Q_Item_Pedido->RecordCount(), 1);
            e.Click("B_Sair");
        });
        d.Click("b_imprime");
        d.Close();
    });
    detalhe->ShowModal();
    script_.Verify();
    // The details are destroyed while the approval screen they read is still published.
    detalhe.reset();
    // the order was only shown: nothing of it changed
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :p", {Variant(kDevolvido)}), 1);
    hostscreens::F_AprovacaoTituloPagar = nullptr;

    // history mode, from the entry's "&Devolução"
    hostscreens::TF_Historico_Cliente_Detalhe historico;
    // In history mode the title comes from the client history screen; the pointer to the approval
    // screen has been cleared, so the details cannot take it from there.
    historico.Q_Titulo.Append();
    historico.Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(976001);
    historico.Q_Titulo.Post();
    hostscreens::F_Historico_Cliente_Detalhe = &historico;
    // The returned order is opened on the wizard's record without Insert, because the entry shows
    // an existing order here.
    db::TQuery& p = *assistente_->Q_Pedido;
    p.Close();
    p.ParamByName("SEQUENCIAL_PEDIDO").SetValue(Variant(kDevolvido));
    p.Open();
    tela_ = ui::MakeOwned<TF_DevolucaoDigitacaoPedido>("F_DevolucaoDigitacaoPedido");
    // Set before the entry is shown, as it decides whether the button to the return is visible.
    tela_->Historico_Pedido = true;
    script_.Modal("F_DevolucaoDigitacaoPedido", [this](TFormDriver& e) {
        EXPECT_TRUE(static_cast<TF_DevolucaoDigitacaoPedido&>(e.Form()).b_devolucao->Visible());
        script_.Modal("F_AprovacaoTituloPagarDetalhe", [](TFormDriver& d) {
            auto& f = static_cast<TF_AprovacaoTituloPagarDetalhe&>(d.Form());
            // The entry passes its mode on to the details. With "&Pedido" off, the user cannot
            // open the same order again from the details and go round in circles.
            EXPECT_TRUE(f.titulo_historico);
            EXPECT_FALSE(f.b_imprime->Enabled());
            EXPECT_EQ(f.Q_Detalhes->FieldByName("NUMERO_TITULO").AsString(), "DV-1");
            EXPECT_EQ(f.Q_Comissao->RecordCount(), 1);
            d.Close();
        });
        e.Click("b_devolucao");
        e.Click("B_Sair");
    });
    // Shows the entry and returns when it closes; the nested scripts above run inside this call.
    tela_->AlteraRegistro(p);
    script_.Verify();
    hostscreens::F_Historico_Cliente_Detalhe = nullptr;
}

}  // namespace
