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
    // the export orders' four, the statement's four, the one the demo purchase orders belong to and the
    // one shipped as two invoices
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA").AsInt64(), 11);
}

}  // namespace
