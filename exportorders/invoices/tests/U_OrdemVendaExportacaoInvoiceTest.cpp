// Invoice numbering (also with several processes drawing at once), the
// amounts of an invoice and the transport-mode captions.
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoice.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "database/testing/BancoTeste.h"
#include "database/testing/VariosProcessos.h"
#include "platform/rtl/SysUtils.h"

namespace {

class InvoiceTeste : public ::testing::Test {
protected:
    // Each test constructs its own fixture and with it its own banco_, so a test has to insert the
    // parameters and invoices it relies on.
    InvoiceTeste() : banco_("KORVA", false, false) {}
    db::Connection& C() { return banco_.Host(); }
    // Writes a company's parameters with automatic numbering switched on. A Null ultimo stores a
    // counter that was never set, a Null sufixo a numbering without suffix.
    void Parametro(int empresa, const rtl::Variant& ultimo, const rtl::Variant& sufixo) {
        C().Execute("INSERT INTO KORVA_VEN.PARAMETRO_EXPORTACAO (CODIGO_EMPRESA, NUMERACAO_AUTOMATICA_INVOICE,"
                    " ULTIMO_NUMERO_INVOICE, SUFIXO_NUMERACAO_INVOICE) VALUES (:1, 1, :2, :3)",
                    {rtl::Variant(empresa), ultimo, sufixo});
    }
    // Sets no company, so the stored numbers of all cases share one pool. taxa is the exchange
    // rate and matters only to the totals; the numbering tests leave it at 0.
    void Invoice(int64_t id, const std::string& numero, double taxa = 0) {
        C().Execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE, VALOR_TAXA_CAMBIO)"
                    " VALUES (:1, 700, :2, :3)",
                    {rtl::Variant(id), rtl::Variant(numero), rtl::Variant(taxa)});
    }
    double Numero(const std::string& sql) { return banco_.Valor(sql).AsFloat(); }
    testes::BancoTeste banco_;
};

TEST_F(InvoiceTeste, NumeracaoPulaNumerosUsados) {
    struct Caso {
        const char* nome;
        rtl::Variant ultimo, sufixo;
        std::vector<std::string> usados;
        std::string esperado;
        int64_t contador;
    };
    // The counter is raised until the complete text is free: from 41 with suffix A, "42/A" is
    // taken, so "43/A" is drawn and the counter lands on 43. A null counter starts as if it were
    // 0, and a blank suffix adds no slash. Only the whole text counts as used, so "10" and "10/A"
    // leave "10/B" free.
    const Caso casos[] = {
        {"sufixo, 42/A em uso", rtl::Variant(41), rtl::Variant("A"), {"42/A"}, "43/A", 43},
        {"sem sufixo", rtl::Variant(42), rtl::Variant::Null(), {}, "43", 43},
        {"sufixo em branco", rtl::Variant(42), rtl::Variant("  "), {}, "43", 43},
        {"contador nulo", rtl::Variant::Null(), rtl::Variant("X"), {"1/X", "2/X"}, "3/X", 3},
        {"número de outro sufixo não conta", rtl::Variant(9), rtl::Variant("B"), {"10", "10/A"}, "10/B", 10},
    };
    // Each case gets a company of its own, 11 to 15, so the parameter rows of earlier cases can
    // stay; id runs on over all cases.
    int empresa = 10;
    int64_t id = 1;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The used numbers of the previous case must go, as no company on the invoice tells them
        // apart.
        C().Execute("DELETE FROM KORVA_VEN.INVOICE");
        Parametro(++empresa, caso.ultimo, caso.sufixo);
        for (const std::string& n : caso.usados) Invoice(id++, n);
        const NumeroInvoice n = ProximoNumeroInvoice(C(), empresa);
        EXPECT_EQ(caso.esperado, n.numero);
        EXPECT_EQ(caso.contador, n.contador);
        // Reads the counter back from the table: the step has to be stored, not just returned.
        EXPECT_EQ(caso.contador, banco_.Valor("SELECT ULTIMO_NUMERO_INVOICE FROM KORVA_VEN.PARAMETRO_EXPORTACAO"
                                              " WHERE CODIGO_EMPRESA = :1", {rtl::Variant(empresa)})
                                     .AsInt64());
        // The caller opened no transaction, so the draw must have ended the one it worked in.
        EXPECT_FALSE(C().InTransaction());
    }
}

// Company 99 has no parameter row: the draw throws instead of starting a numbering at 1, and
// leaves no transaction open behind the exception.
TEST_F(InvoiceTeste, EmpresaSemParametrosRecusaENadaFicaAberto) {
    EXPECT_THROW(ProximoNumeroInvoice(C(), 99), rtl::Exception);
    EXPECT_FALSE(C().InTransaction());
}

// With a transaction already open, the draw must neither commit nor end it. It takes 8 after 7,
// and the caller's rollback puts the counter back to 7, so 8 can be drawn again.
TEST_F(InvoiceTeste, DentroDaTransacaoDeQuemChamaOPassoVaiComEla) {
    Parametro(5, rtl::Variant(7), rtl::Variant::Null());
    C().StartTransaction();
    EXPECT_EQ("8", ProximoNumeroInvoice(C(), 5).numero);
    EXPECT_TRUE(C().InTransaction());
    C().Rollback();
    EXPECT_EQ(7, Numero("SELECT ULTIMO_NUMERO_INVOICE FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 5"));
}

// Several workstations draw at once on one database file: every number is
// drawn once and the counter ends at the number of draws.
TEST_F(InvoiceTeste, VariosProcessosNuncaTiramOMesmoNumero) {
    Parametro(1, rtl::Variant(0), rtl::Variant("Z"));
    // 4 processes of 15 draws make 60 lines, 60 different numbers and a counter of 60. Being
    // constexpr, porProcesso can be read in the lambda without a capture.
    constexpr int processos = 4, porProcesso = 15;
    const std::vector<std::string> linhas =
        testes::EmVariosProcessos(banco_.Path(), processos, [](db::Connection& c, std::ostream& out) {
            for (int i = 0; i < porProcesso; ++i) out << ProximoNumeroInvoice(c, 1).numero << "\n";
        });
    // The set drops duplicates, so its size equals the line count only when no number came out
    // twice. The count itself is checked first, as a process that failed halfway would otherwise
    // go unnoticed.
    const std::set<std::string> numeros(linhas.begin(), linhas.end());
    const int total = static_cast<int>(linhas.size());
    EXPECT_EQ(processos * porProcesso, total);
    EXPECT_EQ(static_cast<size_t>(total), numeros.size());
    // Starting from 0 with no invoice stored, nothing has to be skipped: a counter above the
    // number of draws would mean lost steps.
    EXPECT_EQ(total, Numero("SELECT ULTIMO_NUMERO_INVOICE FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1"));
}

// The sale amount is 1000.55 × 2 + 3 × 10.5 = 2001.10 + 31.50 = 2032.60, and at rate 5 the
// national amount is 10163. Freight is the containers' 7.5 + 2.5 = 10, or on the FOB basis the
// products' 900 × 0.1 + 3 × 1 = 93, which uses the ordered quantity even for the product sold by
// weight.
TEST_F(InvoiceTeste, TotaisPelaRegraDaLista) {
    Invoice(1, "1", 5);
    // Sales order 900 links this container to the output invoices inserted in the loop; container
    // 11 has no order.
    C().Execute("INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, VALOR_FRETE, SEQUENCIAL_PEDIDO)"
                " VALUES (10, 1, 7.5, 900)");
    C().Execute("INSERT INTO KORVA_VEN.CONTAINER (ID_CONTAINER, ID_INVOICE, VALOR_FRETE) VALUES (11, 1, 2.5)");
    // 'P': stuffed weight cut to two decimals; 'U' without stuffed units: ordered quantity
    C().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                " TIPO_UNIDADE, QUANTIDADE, VALOR, VALOR_FRETE, PESO_EXPEDIDO) VALUES (1, 10, 1, 'P', 900, 2, 0.1, 1000.559)");
    C().Execute("INSERT INTO KORVA_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, SEQUENCIAL_PRODUTO,"
                " TIPO_UNIDADE, QUANTIDADE, VALOR, VALOR_FRETE) VALUES (2, 11, 2, 'U', 3, 10.5, 1)");
    struct Caso {
        const char* nome;
        bool fob;
        double notas;  // output invoices of the container's sales order; <0: none
        double venda, nacional, frete;
    };
    // Output invoices replace only the national amount; the sale amount and the freight stay as
    // they are. A sum of 0 counts like no output invoice, so the rate applies again.
    const Caso casos[] = {
        {"sem notas: venda × taxa", false, -1, 2001.10 + 31.5, (2001.10 + 31.5) * 5, 10},
        {"notas somando 0: venda × taxa", false, 0, 2032.60, 2032.60 * 5, 10},
        {"com notas", false, 1234.56, 2032.60, 1234.56, 10},
        {"frete dos produtos na base FOB", true, -1, 2032.60, 2032.60 * 5, 900 * 0.1 + 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        C().Execute("DELETE FROM KORVA_MAT.NOTA_SAIDA");
        // A value of 0 still inserts a row, which keeps "sums to 0" apart from "no row at all".
        if (caso.notas >= 0)
            C().Execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO,"
                        " VALOR_TOTAL) VALUES (1, 55, 900, :1)",
                        {rtl::Variant(caso.notas)});
        const TotaisInvoice t = CalculaTotaisInvoice(C(), 1, caso.fob);
        EXPECT_NEAR(caso.venda, t.valorMoedaVenda, 1e-9);
        EXPECT_NEAR(caso.nacional, t.valorMoedaNacional, 1e-6);
        EXPECT_NEAR(caso.frete, t.valorFrete, 1e-9);
    }
    // An unknown invoice is an error, not an invoice with zero totals.
    EXPECT_THROW(CalculaTotaisInvoice(C(), 404, false), rtl::Exception);
}

TEST(ModoTransporte, LegendasEDescricoes) {
    struct Caso {
        std::string modo, descricao, navio, numeroBl, dataBl;
        bool deadLine;
    };
    const Caso casos[] = {
        {"M", "Marítimo", "Navio", "Número BL", "Data BL", true},
        {"A", "Aéreo", "No. Vôo", "Número AWB", "Data AWB", true},
        {"R", "Rodoviário", "No. Veículo", "Número Doc. Transporte", "Data Doc. Transporte", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        const LegendasModoTransporte l = LegendasDoModo(c.modo);
        EXPECT_TRUE(l.conhecido);
        EXPECT_EQ(c.navio, l.navio);
        EXPECT_EQ(c.numeroBl, l.numeroBl);
        EXPECT_EQ(c.dataBl, l.dataBl);
        EXPECT_EQ(c.deadLine, l.deadLineVisivel);
        EXPECT_EQ(c.descricao, DescricaoModoTransporte(c.modo));
        // The fallback "X" is none of the modes, so a description that isn't found can't pass by
        // chance.
        EXPECT_EQ(c.modo, ModoTransporteDaDescricao(c.descricao, "X"));
    }
    EXPECT_FALSE(LegendasDoModo("").conhecido);
    // A description outside the table gives back the caller's fallback.
    EXPECT_EQ("A", ModoTransporteDaDescricao("Ferroviário", "A"));
}

}  // namespace
