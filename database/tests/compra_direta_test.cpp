// Direct purchase orders in the database: the situation of the view, the
// supplier's pending payment preference and the distribution by a sharing table.
#include <gtest/gtest.h>

#include <cstdio>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "database/routines/DadosPagamentoFornecedor.h"

namespace {

using db::Connection;
using rtl::Variant;

// Runs statements on an in-memory model database and compares what the views and package routines
// answer with fixed expectations. SetUp opens a connection for each test, and the cases inside one
// test share it, so their changes add up. Situacao reads the view through One, which the other
// database tests also use for single values. The payment data test needs no connection: it passes
// records built by D straight to VerificaDadosPagamento.
class CompraDiretaSchemaTest : public ::testing::Test {
protected:
    // The schemas and the demo, as every script applied them.
    void SetUp() override { c = testes::AbreBancoModeloEmMemoria(true); }
    // A query without rows and a null in the first column both come back as Null, so a test that
    // must tell them apart has to count rows instead.
    Variant One(const std::string& sql) {
        auto st = c->Prepare(sql);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    // The view is searched by year and number together. The year is fixed, so an order of another
    // year is not found here even if its number matches.
    std::string Situacao(int numero) {
        return One("SELECT SITUACAO_COMPRA FROM KORVA_MAT.V_ORDEM_COMPRA_DIRETA WHERE ANO_ORDEM_COMPRA = 2026 "
                   "AND NUMERO_ORDEM_COMPRA = " + std::to_string(numero)).AsString();
    }
    std::unique_ptr<Connection> c;
};

// The cases build on each other: a statement changes just the columns it names and the rest stays
// as the earlier cases left it. Item 9031, inserted by "sent, forecast ahead", is the one whose
// received quantity later goes to 4, 10, null and 0. Moving or removing a case therefore changes
// what the following ones test.
TEST_F(CompraDiretaSchemaTest, SituationFollowsTheFirstRuleThatHolds) {
    struct Caso {
        const char* nome;
        // The updates of ORDEM_COMPRA are written without a WHERE; the loop below adds it, so that
        // they touch order 903 alone. Null means the order is read as it stands.
        const char* muda;  // applied to order 903 (pending, no items) before reading
        const char* situacao;
    } const casos[] = {
        {"new order", nullptr, "Pendente"},
        {"released to the workflow", "UPDATE KORVA_MAT.ORDEM_COMPRA SET WORKFLOW = 1", "Liberado Aprovação"},
        {"approved, not sent", "UPDATE KORVA_MAT.ORDEM_COMPRA SET APROVADO = 'S', ENVIADA = 0", "Aprovado"},
        {"rejected", "UPDATE KORVA_MAT.ORDEM_COMPRA SET APROVADO = 'N'", "Reprovado"},
        {"workflow empty", "UPDATE KORVA_MAT.ORDEM_COMPRA SET APROVADO = NULL, WORKFLOW = NULL", "Baixadas"},
        {"sent, forecast ahead",
         "BEGIN INSERT INTO KORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, QUANTIDADE, "
         "QUANTIDADE_RECEBIDA) VALUES (9031, 2026, 903, 10, 0); UPDATE KORVA_MAT.ORDEM_COMPRA SET WORKFLOW = 0, "
         "ENVIADA = 1, PREVISAO_ENTREGA = TRUNC(SYSDATE) + 10; END;",
         "Aguardando Recebimento"},
        {"sent, forecast past, no delivery", "UPDATE KORVA_MAT.ORDEM_COMPRA SET PREVISAO_ENTREGA = TRUNC(SYSDATE) - 1",
         "Recebimento em Atraso"},
        {"part received and a delivery recorded",
         "BEGIN UPDATE KORVA_MAT.ITEM_COMPRA SET QUANTIDADE_RECEBIDA = 4 WHERE ID_ITEM_COMPRA = 9031; "
         "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, ANO_ORDEM_COMPRA, "
         "NUMERO_ORDEM_COMPRA, DATA_ENTREGA) VALUES (1, 2026, 903, SYSDATE); END;",
         "Recebimento Parcial"},
        {"all received", "UPDATE KORVA_MAT.ITEM_COMPRA SET QUANTIDADE_RECEBIDA = 10 WHERE ID_ITEM_COMPRA = 9031",
         "Recebimento Integral"},
        {"an empty received quantity differs from nothing",
         "UPDATE KORVA_MAT.ITEM_COMPRA SET QUANTIDADE_RECEBIDA = NULL WHERE ID_ITEM_COMPRA = 9031", "Recebimento Integral"},
        {"closed with nothing received",
         "BEGIN UPDATE KORVA_MAT.ITEM_COMPRA SET QUANTIDADE_RECEBIDA = 0 WHERE ID_ITEM_COMPRA = 9031; "
         "UPDATE KORVA_MAT.ORDEM_COMPRA SET DATA_BAIXA = SYSDATE; END;",
         "Baixadas"},
        {"no configuration row", "BEGIN DELETE FROM KORVA.CONFIG_KORVA; UPDATE KORVA_MAT.ORDEM_COMPRA SET "
                                 "DATA_BAIXA = NULL, ENVIADA = 0, WORKFLOW = 1; END;",
         "Baixadas"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        if (k.muda) {
            std::string sql = k.muda;
            // Searching backwards from position 0 is a starts-with test. Such a text is a single
            // statement without a semicolon, so the condition can go at its end.
            if (sql.rfind("UPDATE KORVA_MAT.ORDEM_COMPRA", 0) == 0) sql += " WHERE NUMERO_ORDEM_COMPRA = 903";
            else for (size_t p = 0; (p = sql.find("UPDATE KORVA_MAT.ORDEM_COMPRA SET", p)) != std::string::npos;) {
                // Inside a block the condition belongs before the semicolon that ends the update.
                // This holds as long as no text literal in the update contains a semicolon.
                // Updates of ITEM_COMPRA do not match the search and keep their own WHERE.
                const size_t fim = sql.find(';', p);
                sql.insert(fim, " WHERE NUMERO_ORDEM_COMPRA = 903");
                // The old position of the semicolon is now the start of the inserted condition,
                // already past this update, so the search cannot find the same one again.
                p = fim;
            }
            c->Execute(sql);
        }
        EXPECT_EQ(Situacao(903), k.situacao);
    }
}

TEST_F(CompraDiretaSchemaTest, DemoOrdersOfTheExportOrder) {
    EXPECT_EQ(Situacao(901), "Pendente");
    EXPECT_EQ(Situacao(902), "Recebimento em Atraso");
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_MAT.V_ORDEM_COMPRA_DIRETA WHERE ID_ORDEM_VENDA = 5701").AsInt64(), 2);
    // Joining the four columns with a bar lets one comparison check them all, and a failure shows
    // which one differs.
    EXPECT_EQ(One("SELECT ORIGEM_DESCRICAO || '|' || DESCRICAO_CATEGORIA || '|' || CIFRA || '|' || LOCAL_ENTREGA "
                  "FROM KORVA_MAT.V_ORDEM_COMPRA_DIRETA WHERE NUMERO_ORDEM_COMPRA = 901").AsString(),
              "Ordem Venda|Compra emergencial|R$|Almoxarifado central");
}

// The routine answers 1 while the payment preference is pending and 0 when it is not; of these
// four suppliers, just number 1 has nothing pending.
TEST_F(CompraDiretaSchemaTest, PendingPaymentPreferenceOfTheSupplier) {
    struct Caso {
        int fornecedor;
        int64_t pendente;
    } const casos[] = {{1, 0}, {2, 1}, {3, 1}, {999, 1}};
    for (const Caso& k : casos)
        EXPECT_EQ(One("SELECT KORVA_MAT.PKG_FORNECEDOR.VERIFICA_PENDENCIA_FORMA_PAGTO(" + std::to_string(k.fornecedor) +
                      ") FROM KORVA.DUAL").AsInt64(), k.pendente) << k.fornecedor;
}

// The arguments follow the field order that the braces below fill. They are all strings, so the
// compiler would not notice if two of them were swapped here or in the structure.
database::DadosPagamentoFornecedor D(std::string forma = "", std::string banco = "", std::string agencia = "",
                                      std::string digitoAgencia = "", std::string conta = "", std::string digitoConta = "",
                                      std::string tipoChave = "", std::string chave = "") {
    return {forma, banco, agencia, digitoAgencia, conta, digitoConta, tipoChave, chave};
}

// Expects the check to stop at one field and name it. Key type 01 is tested as a phone of 14
// characters counting the plus sign, 02 as an e-mail and 03 as a CPF/CNPJ, where 11 digits pass
// and 12 do not.
TEST(DadosPagamento, FirstMissingOrMalformedDatum) {
    using database::CampoPagamento;
    struct Caso {
        const char* nome;
        database::DadosPagamentoFornecedor d;
        CampoPagamento campo;
        const char* mensagem;
    } const casos[] = {
        {"no form", D(), CampoPagamento::Forma, "Forma de Pagamento"},
        {"slip with a bank", D("B", "341"), CampoPagamento::Nenhum, ""},
        {"slip without bank", D("B"), CampoPagamento::Banco, "informar o Banco"},
        {"deposit complete", D("D", "341", "0321", "9", "00123", "1"), CampoPagamento::Nenhum, ""},
        {"deposit without branch digit", D("D", "341", "0321", "", "123", "1"), CampoPagamento::DigitoAgencia,
         "Digito da Agência"},
        {"account with a letter", D("D", "341", "0321", "9", "12A4", "1"), CampoPagamento::Conta, "somente números"},
        {"branch with a letter", D("D", "341", "03X1", "9", "124", "1"), CampoPagamento::Agencia, "somente números"},
        {"pix without key type", D("P"), CampoPagamento::TipoChave, "Tipo Chave Pix"},
        {"pix without key", D("P", "", "", "", "", "", "01"), CampoPagamento::Chave, "informar a Chave Pix"},
        {"phone of 14", D("P", "", "", "", "", "", "01", "+5563999887766"), CampoPagamento::Nenhum, ""},
        {"phone of 13", D("P", "", "", "", "", "", "01", "+556399988776"), CampoPagamento::Chave, "Telefone está incorreto"},
        {"CPF/CNPJ of 12", D("P", "", "", "", "", "", "03", "123456789012"), CampoPagamento::Chave, "CPF/CNPJ está incorreto"},
        {"CPF of 11", D("P", "", "", "", "", "", "03", "12345678901"), CampoPagamento::Nenhum, ""},
        {"e-mail without @", D("P", "", "", "", "", "", "02", "compras.empresa"), CampoPagamento::Chave, "E-mail"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const auto p = database::VerificaDadosPagamento(k.d);
        EXPECT_EQ(p.campo, k.campo);
        // The expected text is a fragment looked for anywhere in the message, so the wording
        // around it may change without breaking the case.
        EXPECT_NE(p.mensagem.find(k.mensagem), std::string::npos) << p.mensagem;
    }
}

// Three parts of 33.33 % of 100 give 33.33 twice, and the last row takes 100 - 66.66 = 33.34, so
// the rows still add up to the item's value.
TEST_F(CompraDiretaSchemaTest, SharingTableDistributesTheItemAndTheLastRowTakesTheRest) {
    c->Execute("INSERT INTO KORVA_GER.TABELA_RATEIO VALUES (2, 'Três partes')");
    for (int i = 1; i <= 3; ++i)
        c->Execute("INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM VALUES (" + std::to_string(10 + i) + ", 2, 57102, 5710, 33.33)");
    c->Execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_TOTAL) "
               "VALUES (7001, 2026, 903, 100)");
    struct Caso {
        int tabela;
        const char* valores;
    } const casos[] = {{2, "33.33;33.33;33.34"}, {1, "60.00;40.00"}};
    // Both tables are applied to the same item 7001. The second run expects two rows and not five,
    // so the routine has to replace the earlier distribution instead of adding to it.
    for (const Caso& k : casos) {
        c->Execute("BEGIN KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA(" + std::to_string(k.tabela) +
                   ", 7001); END;");
        std::string valores;
        // The order by key matters: the row that takes the rest must be read last for the joined
        // text to match.
        auto st = c->Prepare("SELECT VALOR FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = 7001 "
                             "ORDER BY ID_ITEM_COMPRA_CUSTO");
        while (st->Step()) {
            char texto[32];
            // Two fixed decimals make the float comparable as text, so 60 reads as "60.00".
            std::snprintf(texto, sizeof texto, "%.2f", st->Column(0).AsFloat());
            valores += (valores.empty() ? "" : ";") + std::string(texto);
        }
        EXPECT_EQ(valores, k.valores) << k.tabela;
    }
}

// Two days after Saturday the 19th is Monday the 21st, the first day past the weekend.
TEST_F(CompraDiretaSchemaTest, DueDateMovesPastTheWeekend) {
    // 19/12/2026 is a Saturday.
    EXPECT_EQ(One("SELECT TO_CHAR(KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(2, TO_DATE('19/12/2026', "
                  "'DD/MM/YYYY')), 'DD/MM/YYYY') FROM KORVA.DUAL").AsString(),
              "21/12/2026");
}

}  // namespace
