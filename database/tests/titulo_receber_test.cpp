// The receivable value rule in cents, its server routines, business-day due
// dates on the demo database.
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/ValorTituloReceber.h"
#include "platform/rtl/DateTime.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;

TEST(ValorTituloReceber, FineInterestAndUpdatedValueInCents) {
    database::TituloReceberValores t;
    t.valor = 100000;
    t.vencimento = EncodeDate(2026, 3, 10);
    t.multa = 2;
    t.moraDiaria = 0.33;
    struct Caso {
        const char* nome;
        int64_t recebido;
        int dia;
        int64_t multa, mora, atualizado;
    } casos[] = {
        {"on the due date", 0, 10, 0, 0, 100000},
        {"five days late", 0, 15, 2000, 165, 102165},
        {"400 received, five days late", 40000, 15, 1200, 99, 61299},
        {"settled", 100000, 15, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto s = database::CalculaSaldoTituloReceber(t, c.recebido, EncodeDate(2026, 3, c.dia));
        EXPECT_EQ(s.aberto, t.valor - c.recebido);
        EXPECT_EQ(s.multa, c.multa);
        EXPECT_EQ(s.mora, c.mora);
        EXPECT_EQ(s.atualizado, c.atualizado);
    }
}

TEST(ValorTituloReceber, MethodCDiscountAndAbatement) {
    database::TituloReceberValores t;
    t.valor = 100000;
    t.vencimento = EncodeDate(2026, 3, 10);
    t.multa = 20;          // an amount on the value
    t.moraDiaria = 0.033;  // percent a day
    t.multaMetodoC = t.moraMetodoC = true;
    auto s = database::CalculaSaldoTituloReceber(t, 50000, EncodeDate(2026, 3, 15));
    EXPECT_EQ(s.multa, 1000);  // 20,00 x 500 / 1000
    EXPECT_EQ(s.mora, 83);     // 5 x 500,00 x 0,033 % = 0,825
    t.multa = t.moraDiaria = 0;
    t.desconto = 5;
    t.dataDesconto = EncodeDate(2026, 3, 1);
    t.abatimento = 1000;
    EXPECT_EQ(database::CalculaSaldoTituloReceber(t, 0, EncodeDate(2026, 3, 1)).atualizado, 100000 - 5000 - 1000);
    EXPECT_EQ(database::CalculaSaldoTituloReceber(t, 0, EncodeDate(2026, 3, 2)).atualizado, 100000 - 1000);
    t.abatimento = 200000;
    EXPECT_EQ(database::CalculaSaldoTituloReceber(t, 0, EncodeDate(2026, 3, 2)).atualizado, 0);
}

class TituloReceberRoutinesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database::RegisterRoutines(); }
    void SetUp() override {
        c_ = db::Connection::Open(":memory:", db::OpenOptions{});
        database::CreateOrUpgrade(*c_);
        database::LoadDemo(*c_);
    }
    Variant One(const std::string& sql, const std::vector<Variant>& params = {}) {
        auto st = c_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    std::unique_ptr<db::Connection> c_;
};

TEST_F(TituloReceberRoutinesTest, PackageAnswersTheRuleOnTheDemoTitle) {
    const Variant dia = Variant::FromDate(EncodeDate(2026, 3, 15));
    // demo title 1: 1.000,00 due 10/03/2026, 400,00 received on 12/03
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(1, :d) FROM DUAL", {dia}).AsFloat(), 612.99);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(1, :d) FROM DUAL", {dia}).AsFloat(), 12.0);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(1, :d) FROM DUAL", {dia}).AsFloat(), 0.99);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(1, :d, 1) FROM DUAL", {dia}).AsFloat(), 400);
    const Variant antes = Variant::FromDate(EncodeDate(2026, 3, 11));
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(1, :d, 1) FROM DUAL", {antes}).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1) FROM DUAL").AsFloat(), 600);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(1) FROM DUAL").AsFloat(), 0);
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1, 4, :d, 100.1, 100.1)", {dia});
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(1) FROM DUAL").AsFloat(), 100.1);
    EXPECT_TRUE(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(999) FROM DUAL").IsNull());
}

TEST_F(TituloReceberRoutinesTest, DueDateMovesPastWeekendsAndHolidays) {
    struct Caso {
        rtl::TDateTime data, esperado;
    } casos[] = {
        {EncodeDate(2026, 12, 18), EncodeDate(2026, 12, 18)},  // a Friday
        {EncodeDate(2026, 12, 19), EncodeDate(2026, 12, 21)},  // Saturday to Monday
        {EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 4)},      // holiday on a Friday
        {EncodeDate(2026, 4, 21), EncodeDate(2026, 4, 22)},    // holiday on a Tuesday
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(rtl::DateToStr(c.data));
        EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, :d) FROM DUAL",
                             {Variant::FromDate(c.data)})
                             .AsFloat(),
                         c.esperado);
    }
}

}  // namespace
