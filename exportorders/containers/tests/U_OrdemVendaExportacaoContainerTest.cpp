// The rules of container products over the database: the loading sequence,
// the order item's values at five decimals, the key repair and the totals;
// the output-invoice numbers of a sales order.
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// GoogleTest builds a new fixture object for each TEST_F, so banco_ is constructed again for each
// case and a test sets up the rows it needs itself.
class ContainerTeste : public ::testing::Test {
protected:
    ContainerTeste() : banco_("KORVA", false, false) {}
    db::Connection& C() { return banco_.Host(); }
    // Stores one product row of a container. The key and the loading sequence are Variants so that
    // a test can leave either of them NULL, the state the key repair and the sequence rule have to
    // cope with. The parameters don't follow the column order: produto comes late because it has a
    // default, yet it is bound as :3, before the company.
    void Produto(const Variant& chave, double container, double empresa, const Variant& sequencia, double produto = 1,
                 const char* local = "L") {
        C().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                    " CODIGO_EMPRESA, SEQUENCIA_EMBARQUE, LOCAL_EXPEDICAO) VALUES (:1, :2, :3, :4, :5, :6)",
                    {chave, Variant(container), Variant(produto), Variant(empresa), sequencia, Variant(local)});
    }
    testes::BancoTeste banco_;
};

TEST_F(ContainerTeste, SequenciaSugeridaPorEmpresa) {
    Produto(Variant(1), 10, 5, Variant(1));
    Produto(Variant(2), 10, 7, Variant(2));
    Produto(Variant(3), 20, 5, Variant::Null());
    struct Caso {
        const char* nome;
        double empresa, container;
        int esperada;
    };
    // Container 10 holds sequences 1 and 2, so a new company gets 2 + 1 = 3, while company 7 gets
    // back the 2 it already has. Container 30 has no rows and starts at 1. Container 20 has one
    // row with a null sequence, which counts as 0 and gives 0 + 1 = 1.
    const Caso casos[] = {
        {"nova empresa depois de 1 e 2", 12, 10, 3},
        {"empresa que já está no container", 7, 10, 2},
        {"container vazio", 12, 30, 1},
        {"sequência nula conta como 0", 12, 20, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(SugereSequenciaEmpresa(C(), c.empresa, c.container), c.esperada);
    }
    // the first product of company 12 takes 3; a second one of 12 keeps 3
    Produto(Variant(4), 10, 12, Variant(SugereSequenciaEmpresa(C(), 12, 10)), 2);
    // The highest sequence is now 3, but it belongs to company 12 itself, so the answer stays 3
    // and does not move on to 4.
    EXPECT_EQ(SugereSequenciaEmpresa(C(), 12, 10), 3);
}

TEST_F(ContainerTeste, ValorDoItemComparadoEmCincoDecimais) {
    // The function is given the product code, while the order item holds the product's sequential
    // number; this row ties P901 to 901.
    C().Execute("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (901, 'P901', 'X')");
    C().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO,"
                " VALOR_UNITARIO, VALOR_UNITARIO_FOB) VALUES (1, 77, 901, 10.5, 9.12345)");
    struct Caso {
        const char* campo;
        Variant valor;
        double ordem;
        bool esperado;
    };
    // 9.12346 differs from the stored 9.12345 in the fifth decimal and fails, whereas 10.500001
    // differs from 10.5 only in the sixth and passes. Order 78 has no item and a null value
    // matches nothing, so both give false. The column name is accepted in either case.
    const Caso casos[] = {
        {"valor_unitario", Variant(10.50), 77, true},         {"valor_unitario", Variant(10.5), 77, true},
        {"valor_unitario", Variant(10.51), 77, false},        {"VALOR_UNITARIO", Variant(10.50000), 77, true},
        {"valor_unitario_fob", Variant(9.12345), 77, true},   {"valor_unitario_fob", Variant(9.12346), 77, false},
        {"valor_unitario", Variant(10.5), 78, false},         {"valor_unitario", Variant::Null(), 77, false},
        {"valor_unitario", Variant(10.500001), 77, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + (c.valor.IsNull() ? "null" : c.valor.AsString()));
        EXPECT_EQ(VerificaValorCampoOVItem(C(), "P901", c.campo, c.valor, c.ordem), c.esperado);
    }
    // only the two value columns: a name from elsewhere never reaches the SQL
    EXPECT_THROW(VerificaValorCampoOVItem(C(), "P901", "1=1 OR VALOR_UNITARIO", Variant(1), 77), rtl::Exception);
}

TEST_F(ContainerTeste, ChavesDadasAsLinhasAntigasECriteriosAcompanham) {
    Produto(Variant::Null(), 10, 5, Variant(1), 1, "L");
    Produto(Variant::Null(), 10, 5, Variant(1), 1, "L");  // same product, company and place: one key
    Produto(Variant::Null(), 10, 5, Variant(1), 1, "A");
    Produto(Variant::Null(), 10, 6, Variant(2), 2, "L");
    Produto(Variant(500), 10, 6, Variant(2), 3, "L");
    Produto(Variant::Null(), 11, 5, Variant(1), 1, "L");  // another container stays as it is
    C().Execute("INSERT INTO KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER (ID_CRITERIO_EXP_CONTAINER, ID_CONTAINER,"
                " CODIGO_EMPRESA, SEQUENCIAL_PRODUTO) VALUES (1, 10, 6, 2)");
    // Four rows of container 10 lack a key, but the first two share product, company and place, so
    // three keys are handed out: one for place L, one for place A and one for product 2 of company
    // 6.
    EXPECT_EQ(AtribuiChavesContainerProduto(C(), 10), 3);
    auto n = [&](const std::string& sql) { return banco_.Valor(sql).AsInt64(); };
    EXPECT_EQ(n("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 10 AND ID_CONTAINER_PRODUTO IS NULL"), 0);
    // The three new keys plus the existing 500, which must survive the repair, make four.
    EXPECT_EQ(n("SELECT COUNT(DISTINCT ID_CONTAINER_PRODUTO) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 10"), 4);
    EXPECT_EQ(n("SELECT COUNT(*) FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 11 AND ID_CONTAINER_PRODUTO IS NULL"), 1);
    // A difference of 0 shows that the criterion row, inserted without a key, received the same
    // key as the product row it belongs to.
    EXPECT_EQ(n("SELECT C.ID_CONTAINER_PRODUTO - P.ID_CONTAINER_PRODUTO FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER C"
                " JOIN KORVA_VEN.CONTAINER_PRODUTO P ON P.ID_CONTAINER = 10 AND P.SEQUENCIAL_PRODUTO = 2"),
              0);
    EXPECT_FALSE(C().InTransaction());
    // A second run finds no row without a key and returns 0, so the repair can be repeated.
    EXPECT_EQ(AtribuiChavesContainerProduto(C(), 10), 0);
}

TEST(TotaisProdutoContainer, QuantidadeEstufadaOuPedida) {
    struct Caso {
        const char* nome;
        Variant quantidade, unidades, peso;
        const char* tipo;
        double valor, fob, desconto;
        bool baseFob;
        TotaisProdutoContainer esperado;
    };
    const Variant nulo = Variant::Null();
    // With type P the stuffed weight counts: 1000.5 * 2 = 2001, and with the discount 1000.5 * (2
    // - 0.25) = 1750.875. With nothing stuffed the ordered 10 counts: 10 * 2 = 20, and on the FOB
    // side 10 * 1.5 = 15 and 10 * (1.5 - 0.5) = 10. With type U the 4 stuffed units count, not the
    // 10 ordered or the weight of 80: 4 * 3 = 12.
    const Caso casos[] = {
        {"peso estufado", Variant(10), nulo, Variant(1000.5), "P", 2, 0, 0.25, false, {2001, 1750.875, 0, 0}},
        {"nada estufado: quantidade pedida", Variant(10), nulo, nulo, "P", 2, 1.5, 0.5, true, {20, 15, 15, 10}},
        {"unidades estufadas", Variant(10), Variant(4), Variant(80), "U", 3, 0, 0, false, {12, 12, 0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TotaisProdutoContainer t =
            CalculaTotaisProdutoContainer(c.quantidade, c.unidades, c.peso, c.tipo, c.valor, c.fob, c.desconto, c.baseFob);
        EXPECT_DOUBLE_EQ(t.total, c.esperado.total);
        EXPECT_DOUBLE_EQ(t.totalTransferencia, c.esperado.totalTransferencia);
        EXPECT_DOUBLE_EQ(t.totalFob, c.esperado.totalFob);
        EXPECT_DOUBLE_EQ(t.totalFobTransferencia, c.esperado.totalFobTransferencia);
    }
}

TEST_F(ContainerTeste, NotasDoPedidoSeparadasPorVirgula) {
    // The rows arrive out of order and 302 appears twice, so the expected "301,302" checks both
    // the sorting and that a repeated number is listed once.
    for (auto [seq, nota] : {std::pair{1, 302}, {2, 301}, {3, 302}})
        C().Execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (:1, :2, 88)",
                    {Variant(seq), Variant(nota)});
    EXPECT_EQ(banco_.Valor("SELECT KORVA_VEN.NOTAS_PEDIDO(88) FROM DUAL").AsString(), "301,302");
    EXPECT_TRUE(banco_.Valor("SELECT KORVA_VEN.NOTAS_PEDIDO(89) FROM DUAL").IsNull());
}

}  // namespace
