// The container's release, its undo and its copies as the database does them:
// the sales order and its items, the refusals, and several workstations
// releasing one container at once.
#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "database/testing/VariosProcessos.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// Each test starts from one order with two invoices and five containers, inserted with fixed keys
// that the tests then quote directly. The helpers insert rows or call the package through the same
// connection, so the assertions read back what the procedures left in the tables.
class PkgContainerTeste : public ::testing::Test {
protected:
    PkgContainerTeste() : banco_("KORVA", false, false) {}
    void SetUp() override {
        C().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, CODIGO_CLIENTE, MARCA)"
                    " VALUES (10, 1, 'OV-10', 77, 'MK')");
        // Invoice 100 bills through company 3, while 101 has no billing company, which makes the
        // release fall back to the order's company 1.
        Invoice(100, Variant(3));
        Invoice(101, Variant::Null());
        // The stuffing type decides which release is accepted: L takes flag 1, T takes flag 0, and
        // A takes either. Changing a type here changes which cases below are refused.
        Container(7000, 100, "L");
        Container(7001, 100, "T");
        Container(7002, 100, "A");
        Container(7003, 100, "L");  // no products
        Container(7004, 101, "A");
        // Product keys derive from the container key: 7002 gives 70021 for product 5 and 70022 for
        // product 6. Container 7003 is left out so that its release has nothing to work on.
        for (double c : {7000.0, 7001.0, 7002.0, 7004.0}) {
            // a weight product and a unit product stuffed in part
            Produto(c, c * 10 + 1, 5, "P", 7000, Variant::Null(), Variant::Null());
            Produto(c, c * 10 + 2, 6, "U", 40, Variant(38), Variant(950.5));
        }
        // Gives company 3 a last sales order number of 41, so the first release there must take
        // 42. It has no order key, so counts filtered by order 10 don't include it.
        C().Execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO) VALUES (1, 3, 41)");
    }
    db::Connection& C() { return banco_.Host(); }
    void Invoice(double id, const Variant& faturamento) {
        C().Execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, CODIGO_EMPRESA, NUMERO_INVOICE,"
                    " CODIGO_EMPRESA_FATURAMENTO) VALUES (:1, 10, 1, :2, :3)",
                    {Variant(id), Variant("INV-" + rtl::FormatFloat("0", id)), faturamento});
    }
    // The container number comes from the key, so 7002 becomes CONT7002, and the seal is always
    // L-1. The copy test compares against both texts.
    void Container(double id, double invoice, const char* tipo) {
        C().Execute("INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, NUMERO_CONTAINER, TIPO_ESTUFAGEM, LACRE,"
                    " SITUACAO) VALUES (:1, :2, :3, :4, 'L-1', NULL)",
                    {Variant(id), Variant(invoice), Variant("CONT" + rtl::FormatFloat("0", id)), Variant(tipo)});
    }
    // A null in unidades and peso means nothing has been stuffed yet. The key chave need not be
    // unique: the copy test inserts two rows with the same one.
    void Produto(double container, double chave, double produto, const char* tipo, double quantidade,
                 const Variant& unidades, const Variant& peso) {
        C().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                    " TIPO_UNIDADE, QUANTIDADE, VALOR, QUANTIDADE_EXPEDIDO, PESO_EXPEDIDO, CODIGO_EMPRESA)"
                    " VALUES (:1, :2, :3, :4, :5, 4.5, :6, :7, 1)",
                    {Variant(chave), Variant(container), Variant(produto), Variant(tipo), Variant(quantidade), unidades, peso});
    }
    // Flag 1 asks for release to expedition and 0 for release to billing. The invoice is passed as
    // well because the procedure refuses a container that belongs to a different one.
    void Libera(double invoice, double container, int flag) {
        C().Execute("BEGIN KORVA_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(:1, :2, :3); END;",
                    {Variant(invoice), Variant(container), Variant(flag)});
    }
    void Desfaz(double container) {
        C().Execute("BEGIN KORVA_VEN.PKG_CONTAINER.DESFAZER_LIBERAR_EXPED_FAT(:1); END;", {Variant(container)});
    }
    std::string Texto(const std::string& sql) { return banco_.Valor(sql).AsString(); }
    int64_t Numero(const std::string& sql) { return banco_.Valor(sql).AsInt64(); }
    testes::BancoTeste banco_;
};

TEST_F(PkgContainerTeste, LiberacaoCriaOPedidoDaEmpresaDeFaturamento) {
    Libera(100, 7000, 1);
    const int64_t pedido = Numero("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 7000");
    const std::string p = std::to_string(pedido);
    // the invoice's billing company, its next number, the order's client and mark
    EXPECT_EQ(Texto("SELECT CODIGO_EMPRESA || '/' || NUMERO_PEDIDO || '/' || CODIGO_CLIENTE || '/' || ID_ORDEM_VENDA || '/'"
                    " || MARCA FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + p),
              "3/42/77/10/MK");
    // NVL2 reduces the release date to the word 'data', so the check proves it was filled in
    // without depending on the clock.
    EXPECT_EQ(Texto("SELECT USUARIO_LIBERACAO_EXPEDICAO || '/' || NVL2(DATA_LIBERACAO_EXPEDICAO, 'data', '-')"
                    " FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 7000"),
              "KORVA/data");
    // one item per product row: ordered weight while nothing is stuffed, else the stuffed figures
    EXPECT_EQ(Texto("SELECT LISTAGG(I.SEQUENCIAL_PRODUTO || ':' || I.QUANTIDADE || ':' || I.PESO, ' ')"
                    " WITHIN GROUP (ORDER BY I.SEQUENCIAL_PRODUTO) FROM KORVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = " + p),
              "5:0:7000 6:38:950,5");
    // The join needs both the item key and the product to match, so links swapped between the two
    // products would not be counted. Both rows of 7000 must also carry the new sales order.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO CP JOIN KORVA_VEN.ITEM_PEDIDO I"
                     " ON I.SEQUENCIAL_ITEM_PEDIDO = CP.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO"
                     " WHERE CP.ID_CONTAINER = 7000 AND CP.SEQUENCIAL_PEDIDO = " + p),
              2);
    // without a billing company, the order's
    Libera(101, 7004, 0);
    EXPECT_EQ(Numero("SELECT P.CODIGO_EMPRESA FROM KORVA_VEN.PEDIDO P JOIN KORVA_VEN.CONTAINER C"
                     " ON C.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO WHERE C.ID_CONTAINER = 7004"),
              1);
}

TEST_F(PkgContainerTeste, LiberacaoRecusadaNaoDeixaNada) {
    // This release succeeds, to set up the "já liberado" case. It also accounts for the two linked
    // product rows that the last check expects.
    Libera(100, 7002, 0);
    // Each case breaks one rule and keeps the rest valid, so the message shows which rule refused
    // it. For instance, 7000 is of type L and is sent with flag 1, so under invoice 101 only the
    // invoice is wrong.
    struct Caso {
        const char* nome;
        double invoice, container;
        int flag;
        const char* mensagem;
    } casos[] = {
        {"já liberado", 100, 7002, 1, "já está liberado"},
        {"armazém para expedição", 100, 7001, 1, "não é liberado para expedição"},
        {"local para faturamento", 100, 7000, 0, "não é liberado para o faturamento"},
        {"sem produtos", 100, 7003, 1, "não possui produtos"},
        {"outra invoice", 101, 7000, 1, "não pertence à invoice"},
        {"inexistente", 100, 9999, 1, "não encontrado"},
    };
    const int64_t pedidos = Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            // A release that wrongly succeeds is recorded by ADD_FAILURE, which doesn't throw, so
            // the loop goes on to the remaining cases.
            Libera(caso.invoice, caso.container, caso.flag);
            ADD_FAILURE() << "liberou";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(caso.mensagem), std::string::npos) << e.what();
        }
        // The count was taken after the setup release, so any sales order left behind by a refusal
        // shows up here. The next check makes sure the refusal leaves no transaction open on the
        // connection.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO"), pedidos);
        EXPECT_FALSE(C().InTransaction());
    }
    // The two rows are those of 7002. A refused release that had linked products before failing
    // would raise the count.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE SEQUENCIAL_PEDIDO IS NOT NULL"), 2);
}

TEST_F(PkgContainerTeste, DesfazerRemovePedidoSoSemLotesNemNota) {
    Libera(100, 7000, 1);
    Libera(100, 7001, 0);
    Libera(100, 7002, 1);
    // Returns text, ready to be joined into the SQL. A container without a sales order gives "0"
    // instead of null, which also makes unreleased containers comparable.
    auto pedido = [&](int c) {
        return std::to_string(Numero("SELECT NVL(SEQUENCIAL_PEDIDO, 0) FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = " +
                                     std::to_string(c)));
    };
    // 7001's sales order has an output invoice, 7002's items have a batch
    C().Execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (1, 555, " +
                pedido(7001) + ")");
    // MIN picks one of the two items, so a batch on a single item is enough to block the undo of
    // the whole sales order.
    C().Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA)"
                " SELECT 1, MIN(SEQUENCIAL_ITEM_PEDIDO), '1' FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = " +
                pedido(7002));
    struct Caso {
        int container;
        const char* mensagem;  // null: undone
    } casos[] = {
        {7001, "já possui nota fiscal (555)"},
        {7002, "já foi iniciada"},
        {7003, "não está liberado"},
        {7000, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.container);
        // Kept before the undo, because a successful one clears the container's link and the
        // deleted sales order could no longer be looked up.
        const std::string antes = pedido(caso.container);
        if (caso.mensagem) {
            try {
                Desfaz(caso.container);
                ADD_FAILURE() << "desfez";
            } catch (const rtl::Exception& e) {
                EXPECT_NE(std::string(e.what()).find(caso.mensagem), std::string::npos) << e.what();
            }
            // A refusal must leave the link unchanged. For 7003, which was never released, this
            // compares "0" with "0".
            EXPECT_EQ(pedido(caso.container), antes);
            continue;
        }
        Desfaz(caso.container);
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = " + antes), 0);
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = " + antes), 0);
        // The three dashes stand for sales order, user and date, all null again. The container key
        // is fixed at 7000 here and below, so another case that expects success would need these
        // queries to use its own key.
        EXPECT_EQ(Texto("SELECT NVL(TO_CHAR(SEQUENCIAL_PEDIDO), '-') || NVL(USUARIO_LIBERACAO_EXPEDICAO, '-') ||"
                        " NVL2(DATA_LIBERACAO_EXPEDICAO, 'data', '-') FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = 7000"),
                  "---");
        // The product rows must survive the undo with both links cleared, otherwise they would
        // point at deleted items.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 7000"
                         " AND (SEQUENCIAL_PEDIDO IS NOT NULL OR SEQUENCIAL_ITEM_PEDIDO IS NOT NULL)"),
                  0);
    }
    // released again after the undo: a new sales order
    Libera(100, 7000, 1);
    EXPECT_NE(pedido(7000), "0");
}

TEST_F(PkgContainerTeste, CopiasComProdutosCertificadosEMarcasEmChavesNovas) {
    // The source is released first so that the test can show its sales order and release user are
    // not carried into the copies.
    Libera(100, 7002, 1);
    C().Execute("UPDATE KORVA_VEN.CONTAINER SET SITUACAO = 'F', MARCA = 'SM-1' WHERE ID_CONTAINER = 7002");
    // two rows of one product key share a new key in each copy
    Produto(7002, 70021, 7, "P", 10, Variant::Null(), Variant::Null());
    C().Execute("INSERT INTO KORVA_VEN.CONTAINER_CERTIFICADO (ID_CONTAINER_CERTIFICADO, ID_CONTAINER, NUMERO)"
                " VALUES (1, 7002, 'CS-9')");
    C().Execute("INSERT INTO KORVA_VEN.CONTAINER_SHIPING (ID_CONTAINER_SHIPING, ID_CONTAINER, SHIPING_MARK)"
                " VALUES (1, 7002, 'MARK A')");
    C().Execute("BEGIN KORVA_VEN.PKG_CONTAINER.COPIAR(:1, :2, :3); END;", {Variant(7002), Variant(101), Variant(3)});
    // Invoice 101 already holds 7004 from the setup, so it is excluded and only the new containers
    // are counted.
    const std::string copias = "(SELECT ID_CONTAINER FROM KORVA_VEN.CONTAINER WHERE ID_INVOICE = 101 AND ID_CONTAINER <> 7004)";
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM " + copias + " X"), 3);
    const std::string copiado = "NUMERO_CONTAINER || '/' || TIPO_ESTUFAGEM || '/' || MARCA || '/' || LACRE || '/' ||"
                                " NVL(TO_CHAR(SEQUENCIAL_PEDIDO), '-') || NVL(SITUACAO, '-') || NVL(USUARIO_LIBERACAO_EXPEDICAO, '-')";
    // One distinct value over the three copies means they are all alike, so the MIN in the next
    // check stands for every copy.
    EXPECT_EQ(Numero("SELECT COUNT(DISTINCT " + copiado + ") FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER IN " + copias), 1);
    // Number, type, mark and seal are copied. The three dashes show sales order, SITUACAO and
    // release user left null, although the source had 'F' and a release.
    EXPECT_EQ(Texto("SELECT MIN(" + copiado + ") FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER IN " + copias),
              "CONT7002/A/SM-1/L-1/---");
    // The source has three product rows, for products 5, 6 and 7, so three copies give 9.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER IN " + copias), 9);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER IN " + copias +
                     " AND (SEQUENCIAL_PEDIDO IS NOT NULL OR SEQUENCIAL_ITEM_PEDIDO IS NOT NULL)"),
              0);
    // two keys per copy, none of them the source's
    EXPECT_EQ(Numero("SELECT COUNT(DISTINCT ID_CONTAINER_PRODUTO) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER IN " +
                     copias),
              6);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER IN " + copias +
                     " AND ID_CONTAINER_PRODUTO IN (70021, 70022)"),
              0);
    // Counting distinct keys rather than rows proves that each copy has its own certificate row
    // with a new key.
    EXPECT_EQ(Numero("SELECT COUNT(DISTINCT ID_CONTAINER_CERTIFICADO) FROM KORVA_VEN.CONTAINER_CERTIFICADO"
                     " WHERE NUMERO = 'CS-9' AND ID_CONTAINER IN " + copias),
              3);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_SHIPING WHERE SHIPING_MARK = 'MARK A' AND ID_CONTAINER IN " +
                     copias),
              3);
    // the source stays as it was
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 7002"), 3);

    // The quantities 0 and 10000 lie just outside the 1 to 9999 that the copy dialog offers. The
    // other two cases name an invoice and a container that don't exist.
    struct Caso {
        Variant container, invoice, quantidade;
    } recusas[] = {
        {Variant(7002), Variant(101), Variant(0)},
        {Variant(7002), Variant(101), Variant(10000)},
        {Variant(7002), Variant(999), Variant(1)},
        {Variant(9999), Variant(101), Variant(1)},
    };
    for (const Caso& caso : recusas) {
        SCOPED_TRACE(caso.quantidade.AsString() + " " + caso.invoice.AsString() + " " + caso.container.AsString());
        EXPECT_THROW(C().Execute("BEGIN KORVA_VEN.PKG_CONTAINER.COPIAR(:1, :2, :3); END;",
                                 {caso.container, caso.invoice, caso.quantidade}),
                     rtl::Exception);
        // Still the three copies made earlier, so a refused call adds none to invoice 101.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM " + copias + " X"), 3);
    }
}

// Several workstations release the same containers at once: each container
// gets one sales order, and the sales orders' numbers are never repeated.
TEST_F(PkgContainerTeste, VariosProcessosLiberamUmaVezSo) {
    // Containers 2000 to 2011 get one product each, so the expected number of items equals the
    // number of containers.
    for (int i = 0; i < 12; ++i) {
        const double id = 2000 + i;
        Container(id, 100, "L");
        Produto(id, id * 10, 5, "P", 100, Variant::Null(), Variant::Null());
    }
    // The four processes open the same database by its path, each with its own connection. Every
    // line they write comes back in one list, so its size is the total of successful releases.
    const std::vector<std::string> liberados =
        testes::EmVariosProcessos(banco_.Path(), 4, [](db::Connection& c, std::ostream& out) {
            // All the processes walk the containers in the same order, which makes them compete
            // for the same rows.
            for (int i = 0; i < 12; ++i) {
                try {
                    c.Execute("BEGIN KORVA_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(100, :1, 1); END;",
                              {Variant(2000 + i)});
                    out << 2000 + i << "\n";
                } catch (const rtl::EDatabaseError&) {
                    // released by another workstation first
                }
            }
        });
    const int liberacoes = static_cast<int>(liberados.size());
    // Twelve successes over 48 attempts. A container released twice would push the total above 12,
    // and one never released would leave it below.
    EXPECT_EQ(liberacoes, 12);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO WHERE ID_ORDEM_VENDA = 10"), 12);
    // Twelve new numbers plus the 41 from the setup make 13 distinct ones. A number given to two
    // sales orders would lower the count.
    EXPECT_EQ(Numero("SELECT COUNT(DISTINCT NUMERO_PEDIDO) FROM KORVA_VEN.PEDIDO WHERE CODIGO_EMPRESA = 3"), 13);
    // NOT EXISTS also catches a container whose link is null, so zero means that each one points
    // to a sales order that exists.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER C WHERE C.ID_CONTAINER BETWEEN 2000 AND 2011 AND NOT EXISTS"
                     " (SELECT 1 FROM KORVA_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO)"),
              0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO I JOIN KORVA_VEN.PEDIDO P"
                     " ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO WHERE P.ID_ORDEM_VENDA = 10"),
              12);
}

}  // namespace
