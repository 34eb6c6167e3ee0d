// The export order tables: schema and demo load, the company-rights routine and
// the rows the order screens rely on.
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"

namespace {

using db::Connection;
using rtl::Variant;

class OrdemVendaSchemaTest : public ::testing::Test {
protected:
    // The schemas and the demo, as every script applied them.
    void SetUp() override { c = testes::AbreBancoModeloEmMemoria(true); }
    Variant One(const std::string& sql) {
        auto st = c->Prepare(sql);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    std::unique_ptr<Connection> c;
};

TEST_F(OrdemVendaSchemaTest, DemoHoldsOrdersOfEachKind) {
    struct Caso {
        const char* sql;
        int64_t esperado;
    } casos[] = {
        // the statement's demo orders (1001, 1003, 1004) are sales without a contract
        {"SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA WHERE DATA_CONCLUSAO_EXPEDICAO IS NULL AND CODIGO_EMPRESA = 1"
         " AND CATEGORIA = 'C'", 1},
        {"SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA WHERE DATA_CONCLUSAO_EXPEDICAO IS NOT NULL AND CATEGORIA = 'C'", 1},
        {"SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA O JOIN KORVA_VEN.PARAMETRO_EXPORTACAO P"
         " ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA WHERE O.CODIGO_EMPRESA = 51", 0},
        {"SELECT COUNT(*) FROM KORVA_PEC.DESTINO_ABATE_PAIS WHERE ID_PAIS = 2", 1},
        {"SELECT COUNT(*) FROM KORVA_PEC.DESTINO_ABATE_PAIS WHERE ID_PAIS = 3", 2},
        {"SELECT COUNT(*) FROM KORVA_PEC.DESTINO_ABATE_PAIS WHERE ID_PAIS = 4", 0},
        {"SELECT COUNT(DISTINCT SITUACAO) FROM KORVA_VEN.PROFORMA", 4},
        {"SELECT KORVA.PERMISSAO_EMPRESA(1) FROM DUAL", 1},
        {"SELECT KORVA.PERMISSAO_EMPRESA(999) FROM DUAL", 0},
        {"SELECT COUNT(*) FROM KORVA_VEN.V_TIPO_EXPORTACAO_OSGT", 3},
        {"SELECT KORVA_VEN.SQ_ORDEM_VENDA.NEXTVAL FROM DUAL", 10000},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_EQ(One(caso.sql).AsInt64(), caso.esperado);
    }
}

TEST_F(OrdemVendaSchemaTest, UpgradeKeepsOrders) {
    const auto again = database::CreateOrUpgrade(*c);
    EXPECT_TRUE(again.empty());
    // the export orders' four, the statement's four, the one the demo purchase orders belong to, the
    // one shipped as two invoices, the container demo's one, the production demo's three, the
    // money demo's two and the released containers' one
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA").AsInt64(), 17);
}

TEST_F(OrdemVendaSchemaTest, AdvanceSwitchAndGrossWeightOfABox) {
    struct Caso {
        const char* sql;
        double esperado;
    } casos[] = {
        // the switch of the order's company (54: on; 2: off; an unknown order: off)
        {"SELECT KORVA_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(543) FROM DUAL", 1},
        {"SELECT KORVA_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(503) FROM DUAL", 0},
        {"SELECT KORVA_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(999999) FROM DUAL", 0},
        // net weight plus the packing's tare (0.8), pieces aside; no packing adds nothing
        {"SELECT KORVA_VEN.PESO_BRUTO_PRODUTO(5101, 27.1, 4) FROM DUAL", 27.9},
        {"SELECT KORVA_VEN.PESO_BRUTO_PRODUTO(5103, 25, 4) FROM DUAL", 25},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_DOUBLE_EQ(One(caso.sql).AsFloat(), caso.esperado);
    }
    EXPECT_TRUE(One("SELECT KORVA_VEN.PESO_BRUTO_PRODUTO(5101, NULL, 4) FROM DUAL").IsNull());
}

}  // namespace
