// The export order road through erphost on a copy of the demo: the order
// list opened as the host opens it (on the session's company), new orders of
// each category and type, and a new order's invoice and container typed on
// their editors and the container released; the stored rows are read
// afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/tests/RoadHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadExportOrder : RoadHost {
    void SetUp() override {
        RoadHost::SetUp();
        // the order locator keeps its preference there
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        RoadHost::TearDown();
    }
    int Orders(const std::string& script) {
        return Erphost({"screen", "Ex_F_OrdemVendaExportacao", "--plugin", "salesplug", "--modal", "--script", script});
    }
};

TEST_F(RoadExportOrder, ANewOrderOfEachCategoryAndType) {
    struct Caso {
        const char* categoria;
        const char* tipo;
        const char* gravada;  // "company category type"
    } casos[] = {
        {"Com Contrato", "Exportação Direta", "1 C ED"},
        {"Com Contrato", "Exportação Indireta (Estoque)", "1 C IE"},
        {"Com Contrato", "Exportação Indireta (Compra)", "1 C IC"},
        {"Com Contrato", "Venda Fins Exportação", "1 C FE"},
        {"Sem Contrato", "Exportação Direta", "1 S ED"},
        {"Sem Contrato", "Exportação Indireta (Estoque)", "1 S IE"},
        {"Sem Contrato", "Exportação Indireta (Compra)", "1 S IC"},
        {"Sem Contrato", "Venda Fins Exportação", "1 S FE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.categoria) + " " + c.tipo);
        Execute("DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA IN "
                "(SELECT ID_ORDEM_VENDA FROM KORVA_VEN.ORDEM_VENDA WHERE DESCRICAO = 'Nova ordem')");
        Execute("DELETE FROM KORVA_VEN.ORDEM_VENDA WHERE DESCRICAO = 'Nova ordem'");
        const std::string script = (dir / "ordem.txt").string();
        std::ofstream(script) << "click B_Localiza\nclick B_Novo\nselect rgCategoria \"" << c.categoria
                              << "\"\nselect rdgTipo \"" << c.tipo
                              << "\"\nset DBEdit1 \"Nova ordem\"\nset edtProforma PF-2026-001\nfocus DBEdit2\n"
                                 "click B_Grava\nanswer Yes\nclose OK\n";
        EXPECT_EQ(Orders(script), 0) << out << err;
        EXPECT_EQ(Value("SELECT CODIGO_EMPRESA || ' ' || CATEGORIA || ' ' || TIPO FROM KORVA_VEN.ORDEM_VENDA "
                        "WHERE DESCRICAO = 'Nova ordem'"),
                  c.gravada);
        EXPECT_NE(Value("SELECT COUNT(*) FROM KORVA_VEN.ORDEM_VENDA_ITEM I JOIN KORVA_VEN.ORDEM_VENDA O "
                        "ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA WHERE O.DESCRICAO = 'Nova ordem'"),
                  "0");
    }
}

// Items copied from another order of the company: a product the order has
// already refuses the whole copy by its code; no line is added.
TEST_F(RoadExportOrder, CopyingAProductTheOrderHasIsRefusedAndCopiesNothing) {
    ASSERT_EQ(Erphost({"screen", "Ex_F_OrdemVendaExportacao", "--plugin", "salesplug", "--modal", "--company", "2",
                       "--script", KORVA_SOURCE_DIR "/host/roads/ordem_venda_copia.txt"}),
              0)
        << out << err;
    EXPECT_NE(out.find("Ocorreu o seguinte erro: O produto 1002 já está na ordem de venda destino."), std::string::npos)
        << out;
    EXPECT_EQ(Value("SELECT COUNT(*) || ' ' || MIN(SEQUENCIAL_PRODUTO) FROM KORVA_VEN.ORDEM_VENDA_ITEM "
                    "WHERE ID_ORDEM_VENDA = 5550"),
              "1 5102");
}

TEST_F(RoadExportOrder, ANewOrdersInvoiceContainerAndRelease) {
    ASSERT_EQ(Orders(KORVA_SOURCE_DIR "/host/roads/ordem_venda_nova.txt"), 0) << out << err;
    EXPECT_EQ(Value("SELECT O.CODIGO_EMPRESA || ' ' || O.CODIGO_AGENTE || ' ' || I.NUMERO_RESERVA || ' ' || "
                    "C.NUMERO_CONTAINER || ' ' || R.CODIGO_PRODUTO || ' ' || P.QUANTIDADE "
                    "FROM KORVA_VEN.ORDEM_VENDA O JOIN KORVA_VEN.INVOICE I ON I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA "
                    "JOIN KORVA_VEN.CONTAINER C ON C.ID_INVOICE = I.ID_INVOICE "
                    "JOIN KORVA_VEN.CONTAINER_PRODUTO P ON P.ID_CONTAINER = C.ID_CONTAINER "
                    "JOIN KORVA_VEN.PRODUTO R ON R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
                    "WHERE O.DESCRICAO = 'Nova ordem'"),
              "1 5101 AWB-9 ABCU1234560 1002 100");
    // released for shipping: the container's own sales order of the export order
    EXPECT_EQ(Value("SELECT TO_CHAR(C.DATA_LIBERACAO_EXPEDICAO, 'DD/MM/YYYY') || ' ' || "
                    "CASE WHEN P.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA THEN 'pedido da ordem' ELSE 'outro' END "
                    "FROM KORVA_VEN.CONTAINER C JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO "
                    "JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE "
                    "JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA "
                    "WHERE C.NUMERO_CONTAINER = 'ABCU1234560'"),
              Dia() + " pedido da ordem");
}

}  // namespace
