// Shipped boxes moved between orders as a user would: the order and item
// checks, moves and moves back with their transfer record, matches through
// compositions, boxes without a matching item, and a move into the MASTER
// database, whole or not at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/testing/BancoModelo.h"
#include "database/testing/BancoTeste.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/tests/DialogosGlobais.h"
#include "receivables/U_ExportacaoProdutosExpedidos.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// The same numbers are keys in several tables: 40101 is order A, product P1 and the id of box CX1.
// Item keys are built from their order, so 401012 is the second item of order 40101, and a box's
// item key also tells its order.
constexpr int kA = 40101, kB = 40102, kC = 40103;  // kC lives in the MASTER file

// The MASTER database: a copy of the schemas, named to the connection by the environment.
struct Master {
    // The process id in the file name keeps parallel runs apart. A file left under that name is
    // removed first, as copy_file without options fails when the target exists. The variable has
    // to be set before the connection is opened, so the fixture declares this object ahead of its
    // database.
    Master() {
        path = (std::filesystem::temp_directory_path() / ("korva_master_" + std::to_string(::getpid()) + ".db")).string();
        std::filesystem::remove(path);
        std::filesystem::copy_file(testes::BancoModelo(false), path);
        setenv("KORVA_DBLINK_MASTER", path.c_str(), 1);
    }
    // Runs after the fixture's database object is gone. SQLite may leave write-ahead,
    // shared-memory or journal files beside the database; remove merely returns false for one that
    // is not there.
    ~Master() {
        unsetenv("KORVA_DBLINK_MASTER");
        for (const char* s : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + s);
    }
    std::string path;
};

// Member order is part of the setup: the MASTER copy exists before the database object, the script
// before the scope that refers to it, and the screen comes last so that it goes first.
class ExportacaoCaixasTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* onde : {"", "@MASTER"}) {
            const std::string o = onde;
            // P1 plain; P2 made of P3, P3 made of P4 (a component of a component); P5 nowhere in the destinations
            int n = 40101;
            // n starts again at 40101 for each database, so code 401 has key 40101 and code 405
            // key 40105 on both sides, and a product key means the same product in either.
            for (const char* codigo : {"401", "402", "403", "404", "405"})
                Executa("INSERT INTO KORVA_VEN.PRODUTO" + o +
                            " (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (:s, :c, :d)",
                        {Variant(n++), Variant(codigo), Variant(std::string("Produto ") + codigo)});
            Executa("INSERT INTO KORVA_VEN.COMPOSICAO" + o +
                    " (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO) VALUES (40102, 40103)");
            // Completes the chain 40102 to 40103 to 40104: P4 is reached from P2 in two steps,
            // which a lookup of direct children would miss.
            Executa("INSERT INTO KORVA_VEN.COMPOSICAO" + o +
                    " (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO) VALUES (40103, 40104)");
        }
        Pedido(kA, "");
        Pedido(kB, "");
        Pedido(kC, "@MASTER");
        // Order A has P1, P4 and P5; B has P1 and P2; C has P1 alone. P1 thus matches directly, P4
        // in B only through P2's composition, and P5 not at all.
        Item(401011, kA, 40101, "");
        Item(401012, kA, 40104, "");
        Item(401013, kA, 40105, "");
        Item(401021, kB, 40101, "");
        Item(401022, kB, 40102, "");
        Item(401031, kC, 40101, "@MASTER");
        Caixa(40101, 401011, "CX1", 40101);
        Caixa(40102, 401012, "CX2", 40104);
        Caixa(40103, 401013, "CX3", 40105);
        Caixa(40104, 401013, "CX4", 40105);
    }
    void TearDown() override {
        tela_.reset();
    }
    void Executa(const std::string& sql, const std::vector<Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    int64_t Conta(const std::string& sql) { return banco_.Valor(sql).AsInt64(); }
    void Pedido(int p, const std::string& onde) {
        Executa("INSERT INTO KORVA_VEN.PEDIDO" + onde +
                    " (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, SITUACAO) VALUES (:p, 1, :p, 4, 'A')",
                {Variant(p)});
    }
    void Item(int item, int pedido, int produto, const std::string& onde) {
        Executa("INSERT INTO KORVA_VEN.ITEM_PEDIDO" + onde +
                    " (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (:i, :p, :s, 1)",
                {Variant(item), Variant(pedido), Variant(produto)});
    }
    void Caixa(int id, int item, const char* numero, int produto) {
        Executa("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, "
                "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:id, :i, :n, :p, 1, 10.5)",
                {Variant(id), Variant(item), Variant(numero), Variant(produto)});
    }
    // Typing alone checks nothing: the screen looks an order up when the focus leaves its field,
    // hence a Focus on the next control after each text. The origin goes first because the
    // destination is compared with it. The screen belongs to tela_, so the reference lasts until
    // the next reset.
    TF_ExportacaoProdutosExpedidos& Abre(int origem, int destino) {
        tela_ = ui::MakeOwned<TF_ExportacaoProdutosExpedidos>("F_ExportacaoProdutosExpedidos");
        tela_->Show();
        TFormDriver d(*tela_);
        d.SetText("nedtPedOrigem", std::to_string(origem));
        d.Focus("nedtPedDestino");
        d.SetText("nedtPedDestino", std::to_string(destino));
        d.Focus("Edt_ItemOrigem");
        return *tela_;
    }
    // Both lists, for the products given ("0": every item).
    void Itens(TFormDriver& d, const char* origem, const char* destino) {
        d.SetText("Edt_ItemOrigem", origem);
        d.Focus("Edt_ItemDestino");
        d.SetText("Edt_ItemDestino", destino);
        d.Focus("Edt_ItemOrigem");
    }
    int64_t ItemDaCaixa(const std::string& caixa, const std::string& onde = "") {
        return Conta("SELECT SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO_LOTE" + onde + " WHERE NUMERO_CAIXA = '" +
                     caixa + "'");
    }
    const char* kTodas = "Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?";

    Master master_;
    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    testes::DialogosGlobais dialogos_;
    ui::TOwned<TF_ExportacaoProdutosExpedidos> tela_;
};

TEST_F(ExportacaoCaixasTest, MovesMatchThroughCompositionsAndAMoveBackCancelsTheRecord) {
    TF_ExportacaoProdutosExpedidos& t = Abre(kA, kB);
    TFormDriver d(t);
    Itens(d, "0", "0");
    ASSERT_EQ(t.Q_Origem->RecordCount(), 4);
    EXPECT_TRUE(t.btnOrigemDestinoTodos->Enabled());
    EXPECT_FALSE(t.btnDestinoOrigem->Enabled());
    // P5 has no item in B: listed once for its two boxes; the others move and are recorded
    script_.Message(kTodas, ui::mrYes);
    // Queued before the click, because the dialogs open inside it. The code is padded to eight
    // digits, 405 giving 00000405.
    script_.Message("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r"
                    "00000405 - Produto 405\r");
    d.Click("btnOrigemDestinoTodos");
    script_.Verify();
    EXPECT_EQ(ItemDaCaixa("CX1"), 401021);
    EXPECT_EQ(ItemDaCaixa("CX2"), 401022);  // P4 is a component of a component of P2
    EXPECT_EQ(ItemDaCaixa("CX3"), 401013);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_ORIGEM = 40101 AND "
                    "SEQUENCIAL_PEDIDO_DESTINO = 40102"),
              2);
    // CX1 is one box of quantity 1, so the receiving item goes up to 1.
    EXPECT_EQ(Conta("SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 401021"), 1);
    EXPECT_EQ(t.Q_Destino->RecordCount(), 2);
    // back again: the records cancel
    script_.Message(kTodas, ui::mrYes);
    d.Click("btnDestinoOrigemTodos");
    script_.Verify();
    EXPECT_EQ(ItemDaCaixa("CX1"), 401011);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ETIQUETA"), 0);
}

// Builds the screen itself instead of through Abre, since the refusals come while the two order
// fields are being filled in.
TEST_F(ExportacaoCaixasTest, OrderAndItemChecks) {
    tela_ = ui::MakeOwned<TF_ExportacaoProdutosExpedidos>("F_ExportacaoProdutosExpedidos");
    tela_->Show();
    TFormDriver d(*tela_);
    d.SetText("nedtPedOrigem", std::to_string(kA));
    d.Focus("nedtPedDestino");
    EXPECT_EQ(tela_->lblPedidoOrigem->Caption(), "Supermercados Planalto Ltda");
    d.SetText("nedtPedDestino", std::to_string(kA));
    script_.Message("Pedido de Origem e Destino iguais, verifique!");
    d.Focus("Edt_ItemOrigem");
    script_.Verify();
    d.SetText("nedtPedDestino", "999999");
    script_.Message("Pedido Inexistente, Cancelado ou já Faturado!");
    d.Focus("Edt_ItemOrigem");
    script_.Verify();
    d.SetText("nedtPedDestino", std::to_string(kB));
    d.Focus("Edt_ItemOrigem");
    // an order with a composite product moves item by item
    Item(401014, kA, 40102, "");
    d.SetText("Edt_ItemOrigem", "0");
    script_.Message("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
    d.Focus("Edt_ItemDestino");
    script_.Verify();
    // so does one whose product is shipped as a composition on the loading list
    Executa("DELETE FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 401014");
    // With the composite line gone the same entry passes: P4 is a component, but has no children
    // of its own.
    d.SetText("Edt_ItemOrigem", "0");
    d.Focus("Edt_ItemDestino");
    EXPECT_EQ(tela_->lb_ItemOrigem->Caption(), "<Todos>");
    // P5 has no row in COMPOSICAO; the flag alone is enough to refuse the whole order.
    Executa("UPDATE KORVA_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 40105");
    d.SetText("Edt_ItemOrigem", "0");
    script_.Message("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
    d.Focus("Edt_ItemDestino");
    script_.Verify();
    // with an origin item a destination item is needed
    d.SetText("Edt_ItemOrigem", "401");
    // Naming one item avoids the whole-order refusal, though P5 still carries the flag.
    d.Focus("Edt_ItemDestino");
    EXPECT_EQ(tela_->lb_ItemOrigem->Caption(), "Produto 401");
    d.SetText("Edt_ItemDestino", "0");
    d.Focus("Edt_ItemOrigem");
    ASSERT_TRUE(tela_->btnOrigemDestinoTodos->Enabled());
    script_.Message(kTodas, ui::mrYes);
    // The missing item is reported after the question has been answered with yes, and CX1 stays
    // where it was.
    script_.Message("Selecione o item de destino!");
    d.Click("btnOrigemDestinoTodos");
    script_.Verify();
    EXPECT_EQ(ItemDaCaixa("CX1"), 401011);
}

TEST_F(ExportacaoCaixasTest, ABoxMovedToTheMasterGetsItsIdThereAndLeavesHere) {
    TF_ExportacaoProdutosExpedidos& t = Abre(kA, kC);
    // C is inserted in the MASTER alone, so leaving the destination field also settles which
    // database the move writes to.
    EXPECT_EQ(t.link_PedidoDestino, "REMOTO");
    TFormDriver d(t);
    Itens(d, "401", "401");
    script_.Message(kTodas, ui::mrYes);
    d.Click("btnOrigemDestinoTodos");
    script_.Verify();
    // Across databases a moved box has to appear there and vanish here, so both sides are checked.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE NUMERO_CAIXA = 'CX1'"), 0);
    EXPECT_EQ(ItemDaCaixa("CX1", "@MASTER"), 401031);
    EXPECT_GE(Conta("SELECT ID_ITEM_PEDIDO_LOTE FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA = 'CX1'"), 1000);
    // Each database keeps its own replication flag, and both must read 0 when the move is over,
    // here and after a failure.
    EXPECT_EQ(Conta("SELECT LIGADA FROM KORVA.REPLICACAO"), 0);
    EXPECT_EQ(Conta("SELECT LIGADA FROM KORVA.REPLICACAO@MASTER"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA = 'CX1'"), 1);
}

TEST_F(ExportacaoCaixasTest, AFailureInTheMasterMovesNothing) {
    // the MASTER refuses every new box
    {
        // A second connection plants the trigger straight in the file, before the screen opens.
        // Schema and table form one quoted identifier there. The connection is closed before the
        // move, and the trigger disappears with the file.
        sqlite3* m = nullptr;
        ASSERT_EQ(sqlite3_open(master_.path.c_str(), &m), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m,
                               "CREATE TRIGGER recusa BEFORE INSERT ON \"KORVA_VEN.ITEM_PEDIDO_LOTE\" "
                               "BEGIN SELECT RAISE(ABORT, 'caixa recusada'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(m);
    }
    TF_ExportacaoProdutosExpedidos& t = Abre(kA, kC);
    TFormDriver d(t);
    Itens(d, "401", "401");
    script_.Message(kTodas, ui::mrYes);
    // The failure reaches the user through the OnException handler that DialogosGlobais installs.
    // The memo is searched for the trigger's text, not compared with it, so other wording around
    // it does no harm.
    script_.Modal("F_Erro", [](TFormDriver& e) {
        EXPECT_NE(e.Component("Memo1").GetProperty("Text").find("caixa recusada"), std::string::npos) << e.Component("Memo1").GetProperty("Text");
        e.Click("SpeedButton1");
    });
    d.Click("btnOrigemDestinoTodos");
    script_.Verify();
    // RAISE(ABORT) undoes just the failing insert and leaves the transaction open, so the
    // unchanged rows and the ended transaction checked below require a rollback of the whole move.
    EXPECT_EQ(ItemDaCaixa("CX1"), 401011);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER"), 0);
    EXPECT_EQ(Conta("SELECT LIGADA FROM KORVA.REPLICACAO"), 0);
    EXPECT_EQ(Conta("SELECT LIGADA FROM KORVA.REPLICACAO@MASTER"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ETIQUETA"), 0);
    EXPECT_FALSE(banco_.Database1().InTransaction());
}

}  // namespace
