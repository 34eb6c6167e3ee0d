// The value routines of payable titles over a statement: a title's key in
// any form the database would match, and a statement over every title
// (read at once) answering what each title's own statement answers, the
// payee's name among them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database/Database.h"
#include "database/testing/TitulosComBaixas.h"
#include "platform/db/engine/Connection.h"

namespace {

using rtl::Variant;

std::unique_ptr<db::Connection> Demo() {
    database::RegisterRoutines();
    auto c = db::Connection::Open(":memory:");
    database::CreateOrUpgrade(*c);
    database::LoadDemo(*c);
    testes::InsereTitulosComBaixas(*c);
    return c;
}

const char* const Dia = "TO_DATE('18/12/2026', 'DD/MM/YYYY')";

TEST(ValorTituloPagar, AKeyInAnyFormTheDatabaseMatchesNamesTheTitle) {
    auto c = Demo();
    struct Caso {
        const char* nome;
        Variant chave;
        double atualizado, aberto;
    } const casos[] = {
        {"a whole number", Variant(97702), 602, 600},
        {"a whole float", Variant(97702.0), 602, 600},
        {"its text", Variant("97702"), 602, 600},
        {"its text between blanks", Variant(" 97702 "), 602, 600},
        {"a fraction names no title", Variant(97702.5), 0, 0},
        {"a word names no title", Variant("NF-97702"), 0, 0},
        {"no key", Variant::Null(), 0, 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        auto st = c->Prepare(std::string("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:1, ") + Dia +
                             "), KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:2, " + Dia + ") FROM DUAL");
        st->Bind(0, k.chave);
        st->Bind(1, k.chave);
        ASSERT_TRUE(st->Step());
        EXPECT_DOUBLE_EQ(st->Column(0).AsFloat(), k.atualizado);
        EXPECT_DOUBLE_EQ(st->Column(1).AsFloat(), k.aberto);
    }
}

// The payee: the client's name when the title names a client there is, else
// the supplier's; alone or in a statement over every title (whose names are
// then read at once), and for a key written as a text.
TEST(ValorTituloPagar, ThePayeeIsTheClientElseTheSupplier) {
    auto c = Demo();
    testes::InsereTitulosSemBaixas(*c, 160);
    auto cliente = c->Prepare("SELECT CODIGO_CLIENTE, RAZAO_SOCIAL FROM KORVA_FIN.CLIENTE ORDER BY CODIGO_CLIENTE");
    ASSERT_TRUE(cliente->Step());
    const Variant codigo = cliente->Column(0), nome = cliente->Column(1);
    c->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_CLIENTE = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 97703", {codigo});
    c->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_CLIENTE = 987654 WHERE SEQUENCIAL_TITULO_PAGAR = 97711");
    // 160 suppliers of their own: more than are read one by one
    c->Execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL)\n"
               "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < 160)\n"
               "SELECT 880000 + I, 'Fornecedor ' || I FROM N");
    c->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = SEQUENCIAL_TITULO_PAGAR + 782500 "
               "WHERE SEQUENCIAL_TITULO_PAGAR BETWEEN 97501 AND 97660");
    std::map<int64_t, Variant> esperados = {{97703, nome}, {97711, Variant("Agropecuária Boa Esperança Ltda")}};
    for (int i = 1; i <= 160; ++i) esperados[97500 + i] = Variant("Fornecedor " + std::to_string(i));
    std::map<int64_t, Variant> todos;
    auto st = c->Prepare("SELECT T.SEQUENCIAL_TITULO_PAGAR, KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR) "
                         "FROM KORVA_FIN.TITULO_PAGAR T");
    while (st->Step()) todos[st->Column(0).AsInt64()] = st->Column(1);
    for (const auto& [titulo, esperado] : esperados) {
        SCOPED_TRACE(titulo);
        EXPECT_EQ(todos.at(titulo).AsString(), esperado.AsString());
        auto um = c->Prepare("SELECT KORVA_FIN.DESCRICAO_TITULO(:1) FROM DUAL");
        um->Bind(0, Variant(titulo));
        ASSERT_TRUE(um->Step());
        EXPECT_EQ(um->Column(0).AsString(), esperado.AsString());
    }
    auto texto = c->Prepare("SELECT KORVA_FIN.DESCRICAO_TITULO('+97703') FROM DUAL");
    ASSERT_TRUE(texto->Step());
    EXPECT_EQ(texto->Column(0).AsString(), nome.AsString());
    // a key that names no title has no payee
    auto nenhum = c->Prepare("SELECT KORVA_FIN.DESCRICAO_TITULO(99999999) FROM DUAL");
    ASSERT_TRUE(nenhum->Step());
    EXPECT_TRUE(nenhum->Column(0).IsNull());
}

TEST(ValorTituloPagar, EveryTitleAtOnceAnswersWhatEachTitleAlone) {
    auto c = Demo();
    testes::InsereTitulosSemBaixas(*c, 160);
    const std::string valores =
        std::string("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, ") + Dia +
        ") || '/' || KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, " + Dia +
        ") || '/' || KORVA_FIN.PKG_TITULO_PAGAR.ENCARGOS_PAGOS(T.SEQUENCIAL_TITULO_PAGAR, " + Dia +
        ") || '/' || KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, " + Dia +
        ", 1) || '/' || KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR)";
    std::map<int64_t, std::string> juntos;
    auto todos =
        c->Prepare("SELECT T.SEQUENCIAL_TITULO_PAGAR, " + valores + " FROM KORVA_FIN.TITULO_PAGAR T");
    while (todos->Step()) juntos[todos->Column(0).AsInt64()] = todos->Column(1).AsString();
    ASSERT_GT(juntos.size(), 171u);
    EXPECT_EQ(juntos[97703], "200,2/205,2/0/550,15/Agropecuária Boa Esperança Ltda");
    EXPECT_EQ(juntos[97711], "750/751/12,5/250/Agropecuária Boa Esperança Ltda");
    for (const auto& [titulo, esperado] : juntos) {
        SCOPED_TRACE(titulo);
        auto um = c->Prepare("SELECT " + valores +
                             " FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :1");
        um->Bind(0, Variant(titulo));
        ASSERT_TRUE(um->Step());
        EXPECT_EQ(um->Column(0).AsString(), esperado);
    }
}

// A batch's open values read at once are each title's VALOR_ABERTO, on a day
// and today, for every way a title's settlements come; a title with two
// items of the batch is there once, one outside the batch not at all.
TEST(ValorTituloPagar, ABatchsOpenValuesAtOnceAreEachTitlesOwn) {
    auto c = Demo();
    testes::InsereTitulosSemBaixas(*c, 160);
    c->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
               "SEQUENCIAL_TITULO_PAGAR) SELECT 990000 + ROWNUM, 99001, SEQUENCIAL_TITULO_PAGAR "
               "FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 97702");
    c->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
               "SEQUENCIAL_TITULO_PAGAR) VALUES (999999, 99001, 97703)");
    for (const char* dia : {Dia, "NULL"}) {
        SCOPED_TRACE(dia);
        std::map<int64_t, double> cadaUm;
        auto um = c->Prepare(std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR, KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO("
                                         "T.SEQUENCIAL_TITULO_PAGAR, ") + dia + ") FROM KORVA_FIN.TITULO_PAGAR T "
                             "WHERE T.SEQUENCIAL_TITULO_PAGAR <> 97702");
        while (um->Step()) cadaUm[um->Column(0).AsInt64()] = um->Column(1).AsFloat();
        ASSERT_GT(cadaUm.size(), 171u);
        auto lote = c->Prepare(std::string("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_ABERTO FROM TABLE("
                                           "KORVA_FIN.PKG_TITULO_PAGAR.VALORES_ABERTOS_PAGAMENTO(99001, ") + dia + "))");
        std::map<int64_t, double> juntos;
        int64_t anterior = 0;
        while (lote->Step()) {
            const int64_t titulo = lote->Column(0).AsInt64();
            EXPECT_GT(titulo, anterior) << "in title order, each once";
            anterior = titulo;
            juntos[titulo] = lote->Column(1).AsFloat();
        }
        EXPECT_EQ(juntos, cadaUm);
        EXPECT_EQ(juntos.count(97702), 0u);
    }
}

}  // namespace

// Every open title's value read at once (VALORES_ABERTOS) is the title's own
// VALOR_ABERTO, in its currency and in the national one, on a day and today:
// the demo's titles and titles paid in parts, with charges, by an invoice,
// in another currency with and without a rate, after the day, with a
// cancelled payment, with a discount and in a batch waiting for its return.
// A liquidated title is not among them (its open value is 0).
TEST(ValorTituloPagar, EveryOpenTitlesValueAtOnceIsEachTitlesOwn) {
    auto c = Demo();
    testes::InsereTitulosSemBaixas(*c, 160);
    c->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
               "SEQUENCIAL_TITULO_PAGAR) VALUES (999998, 99001, 97701)");
    struct Caso {
        const char* dia;
        int nacional;
        std::map<int64_t, double> alguns;  // values known by hand
    } const casos[] = {
        {Dia, 0, {{97701, 1000}, {97702, 600}, {97703, 200.2}, {97707, 500}, {97709, 800}, {97711, 750}}},
        {Dia, 1, {{97701, 1000}, {97702, 600}, {97703, 200.2}}},
        {"NULL", 0, {}},
        {"NULL", 1, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.dia) + " / " + std::to_string(k.nacional));
        const std::string args = std::string(k.dia) + ", " + std::to_string(k.nacional);
        std::map<int64_t, double> juntos;
        auto todos = c->Prepare("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_ABERTO FROM TABLE("
                                "KORVA_FIN.PKG_TITULO_PAGAR.VALORES_ABERTOS(" + args + "))");
        int64_t anterior = 0;
        while (todos->Step()) {
            const int64_t titulo = todos->Column(0).AsInt64();
            EXPECT_GT(titulo, anterior) << "in title order, each once";
            anterior = titulo;
            juntos[titulo] = todos->Column(1).AsFloat();
        }
        std::map<int64_t, double> cadaUm;
        auto abertos = c->Prepare("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL");
        while (abertos->Step()) {
            const Variant titulo = abertos->Column(0);
            auto um = c->Prepare("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:1, " + args + ") FROM DUAL");
            um->Bind(0, titulo);
            ASSERT_TRUE(um->Step());
            cadaUm[titulo.AsInt64()] = um->Column(0).AsFloat();
        }
        ASSERT_GT(cadaUm.size(), 171u);
        EXPECT_EQ(juntos, cadaUm);
        EXPECT_EQ(juntos.count(97708), 0u) << "liquidated";
        for (const auto& [titulo, valor] : k.alguns) EXPECT_DOUBLE_EQ(juntos[titulo], valor) << titulo;
        // the dollar title's 750 open, in the national currency, at the dollar's rate
        if (k.nacional) EXPECT_GT(juntos[97711], 750);
    }
}
