// The receivable value rule in cents, its server routines, business-day due
// dates on the demo database.
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/DateTime.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;

// 1.000,00 due 10/03/2026, fine 2 and daily interest 0,33, both methods.
TEST(ValorTituloReceber, FineInterestAndUpdatedValueInCents) {
    // Amounts are in cents and dia is a day of March 2026. With 400.00 received, the open 600.00
    // carries a fine of 12.00 and interest of 0.33 x 0.6 = 0.198 a day, rounded to 0.20; five days
    // make 1.00. Rounding only at the end would give 0.99, so the expected 100 pins down the daily
    // rounding.
    struct Caso {
        const char* nome;
        bool metodoC;
        int64_t recebido;
        int dia;
        int64_t aberto, multa, mora, atualizado;
    } casos[] = {
        {"on the due date", false, 0, 10, 100000, 0, 0, 100000},
        {"five days late", false, 0, 15, 100000, 2000, 165, 102165},
        {"METODO_C: amount fine, percent interest", true, 0, 15, 100000, 2000, 165, 102165},
        {"400 received: charges follow the open part", false, 40000, 15, 60000, 1200, 100, 61300},
        {"METODO_C after 400 received", true, 40000, 15, 60000, 1200, 100, 61300},
        {"settled", false, 100000, 15, 0, 0, 0, 0},
        {"received more than the value", false, 120000, 15, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        database::TituloReceberValores t;
        t.valor = 100000;
        t.vencimento = EncodeDate(2026, 3, 10);
        // The two methods read the numbers differently but are set to agree: 2 is a percentage and
        // 20 an amount, and on 1,000.00 both give a fine of 20.00.
        t.multa = c.metodoC ? 20 : 2;
        // Here the roles are reversed: 0.33 is an amount per day and 0.033 a percentage per day,
        // both 0.33 a day on 1,000.00.
        t.moraDiaria = c.metodoC ? 0.033 : 0.33;
        t.multaMetodoC = t.moraMetodoC = c.metodoC;
        const auto s = database::CalculaSaldoTituloReceber(t, c.recebido, EncodeDate(2026, 3, c.dia));
        // The open value stops at zero: 1,200.00 received on a title of 1,000.00 gives 0, not a
        // negative amount, and no charges.
        EXPECT_EQ(s.aberto, c.aberto);
        EXPECT_EQ(s.multa, c.multa);
        EXPECT_EQ(s.mora, c.mora);
        EXPECT_EQ(s.atualizado, c.atualizado);
    }
}

// 200,00 with 10 % off until 05/03/2026 and a rebate.
TEST(ValorTituloReceber, DiscountUntilItsDateAndRebate) {
    // The discount still holds on its last day, the 5th, and is gone on the 6th. It is taken from
    // the full value, not from what the rebate leaves: 20000 - 2000 - 1500 = 16500.
    struct Caso {
        int dia;
        int64_t abatimento, desconto, atualizado;
    } casos[] = {
        {5, 0, 2000, 18000},
        {6, 0, 0, 20000},
        {5, 1500, 2000, 16500},
        {6, 1500, 0, 18500},
        {6, 30000, 0, 0},  // never below zero
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.dia) + "/03 rebate " + std::to_string(c.abatimento));
        database::TituloReceberValores t;
        t.valor = 20000;
        // Due well after the days tested, so fine and interest can't mix into the results.
        t.vencimento = EncodeDate(2026, 3, 31);
        t.desconto = 10;
        t.dataDesconto = EncodeDate(2026, 3, 5);
        t.abatimento = c.abatimento;
        const auto s = database::CalculaSaldoTituloReceber(t, 0, EncodeDate(2026, 3, c.dia));
        // The discount is checked apart from the total, because with the 300.00 rebate the total
        // is cut off at 0 and would hide a wrong discount.
        EXPECT_EQ(s.desconto, c.desconto);
        EXPECT_EQ(s.atualizado, c.atualizado);
    }
}

// The proposed receipt line always nets the updated value.
TEST(PropostaBaixa, SwitchesPlaceChargesAndTheDifferenceGoesToSlotOne) {
    // Two balances feed the cases: a late title with charges of 2000 + 165, updated value 102165,
    // and an early one with discount 2000 and rebate 1500, updated value 16500.
    database::TituloReceberValores t;
    t.valor = 100000;
    t.vencimento = EncodeDate(2026, 3, 10);
    t.multa = 2;
    t.moraDiaria = 0.33;
    const auto atrasado = database::CalculaSaldoTituloReceber(t, 0, EncodeDate(2026, 3, 15));
    database::TituloReceberValores d;
    d.valor = 20000;
    d.vencimento = EncodeDate(2026, 3, 31);
    d.desconto = 10;
    d.dataDesconto = EncodeDate(2026, 3, 5);
    d.abatimento = 1500;
    const auto antecipado = database::CalculaSaldoTituloReceber(d, 0, EncodeDate(2026, 3, 5));
    using R = database::RegraPropostaBaixa;
    // Builds a rule from pointers to its bool members, so a case names just the switches it turns
    // on and the others keep the defaults of R.
    const auto regra = [](std::initializer_list<bool R::*> ligados) {
        R r;
        for (auto campo : ligados) r.*campo = true;
        return r;
    };
    // The switches decide which slot takes a charge or deduction, and what then fails to add up
    // goes to slot 1. With no switch the missing 2165 lands in surcharge 1. With the fine in both
    // slots, 100000 + 2000 + 2000 is 1835 above 102165, so discount 1 takes 1835.
    struct Caso {
        const char* nome;
        database::SaldoTituloReceber saldo;
        // The rebate is handed to PropostaBaixa as its own argument, so it must be the same amount
        // the balance was calculated with, 1500 for the early title.
        int64_t abatimento;
        R regra;
        int64_t bruto, a1, a2, d1, d2, liquido;
    } casos[] = {
        {"fine and interest in slot 1", atrasado, 0, regra({&R::acrescimo1Multa, &R::acrescimo1Mora}), 100000, 2165, 0, 0, 0,
         102165},
        {"fine in 1, interest in 2", atrasado, 0, regra({&R::acrescimo1Multa, &R::acrescimo2Mora}), 100000, 2000, 165, 0, 0,
         102165},
        {"no switch: the difference", atrasado, 0, regra({}), 100000, 2165, 0, 0, 0, 102165},
        {"fine twice: discount 1 gives it back", atrasado, 0, regra({&R::acrescimo1Multa, &R::acrescimo2Multa}), 100000,
         2000, 2000, 1835, 0, 102165},
        {"discount in 1, rebate in 2", antecipado, 1500, regra({&R::desconto1DescontoAte, &R::desconto2Abatimento}), 20000,
         0, 0, 2000, 1500, 16500},
        {"on time, charges switched on: none", database::CalculaSaldoTituloReceber(t, 0, EncodeDate(2026, 3, 10)), 0,
         regra({&R::acrescimo1Multa, &R::acrescimo1Mora}), 100000, 0, 0, 0, 0, 100000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto p = database::PropostaBaixa(c.saldo, c.abatimento, c.regra);
        EXPECT_EQ(p.bruto, c.bruto);
        EXPECT_EQ(p.acrescimo1, c.a1);
        EXPECT_EQ(p.acrescimo2, c.a2);
        EXPECT_EQ(p.desconto1, c.d1);
        EXPECT_EQ(p.desconto2, c.d2);
        EXPECT_EQ(p.liquido, c.liquido);
        // Holds whatever the switches say: gross plus surcharges less discounts is the net value.
        // A new case has to satisfy this as well as its own numbers.
        EXPECT_EQ(p.bruto + p.acrescimo1 + p.acrescimo2 - p.desconto1 - p.desconto2, p.liquido);
    }
}

// Gives each test its own in-memory copy of the demo, so receipts added in one test don't alter
// the balances another one reads.
class TituloReceberRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::OpenOptions o;
        o.copyOf = testes::BancoModelo(true, "KORVA");
        c_ = db::Connection::Open(":memory:", o);
    }
    // Binds by position from 0 and returns the first column of the first row, or Null when there
    // is no row.
    Variant One(const std::string& sql, const std::vector<Variant>& params = {}) {
        auto st = c_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    std::unique_ptr<db::Connection> c_;
};

// The routines answer in currency units, not cents, but must agree with the calculation above: 600
// open + 12 fine + 1 interest = 613 on 15/03.
TEST_F(TituloReceberRoutinesTest, PackageAnswersTheRuleOnTheDemoTitle) {
    const Variant dia = Variant::FromDate(EncodeDate(2026, 3, 15));
    // demo title 1: 1.000,00 due 10/03/2026, 400,00 received on 12/03
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(1, :d) FROM DUAL", {dia}).AsFloat(), 613.0);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(1, :d) FROM DUAL", {dia}).AsFloat(), 12.0);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(1, :d) FROM DUAL", {dia}).AsFloat(), 1.0);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(1, :d, 1) FROM DUAL", {dia}).AsFloat(), 400);
    // One day before the receipt of 12/03, so the 400 must not count yet.
    const Variant antes = Variant::FromDate(EncodeDate(2026, 3, 11));
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(1, :d, 1) FROM DUAL", {antes}).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1) FROM DUAL").AsFloat(), 600);
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(1) FROM DUAL").AsFloat(), 0);
    // A receipt of type 4 counts as cancelled value, which goes from 0 to 100.1. The odd ten cents
    // show that cents aren't lost on the way.
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1, 4, :d, 100.1, 100.1)", {dia});
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(1) FROM DUAL").AsFloat(), 100.1);
    // An unknown title gives NULL rather than 0, so it can't be mistaken for a settled one.
    EXPECT_TRUE(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(999) FROM DUAL").IsNull());
}

// The open value counts the receipt rows of bank credits, cheques and direct
// receipts dated up to the day.
TEST_F(TituloReceberRoutinesTest, OpenValueFollowsEveryKindOfReceiptByDate) {
    const auto dia = [](int d) { return Variant::FromDate(EncodeDate(2026, 3, d)); };
    // Gross 100 and net 90 differ on purpose of the checks: the open value and
    // VALOR_RECEBIDO_NOMINAL use the gross, VALOR_RECEBIDO the net. In the other added receipt
    // both are 50.
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (3901, 1, 2, :d, 100, 90)",
                {dia(13)});
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (3902, 1, 5, :d, 50, 50)",
                {dia(14)});
    // The demo receipt of 400 on the 12th and the two added ones bring the open value from 1000 to
    // 600, 500 and 450. On the 14th the nominal total is 400 + 100 + 50 = 550 and the net total
    // 540. The fine follows the open part: 2 % of 450 is 9.
    struct Caso {
        const char* funcao;
        int dia;
        double esperado;
    } casos[] = {
        {"VALOR_ABERTO", 11, 1000},          {"VALOR_ABERTO", 12, 600},          {"VALOR_ABERTO", 13, 500},
        {"VALOR_ABERTO", 14, 450},           {"VALOR_RECEBIDO_NOMINAL", 14, 550}, {"VALOR_RECEBIDO", 14, 540},
        {"VALOR_RECEBIDO_NOMINAL", 11, 0},   {"VALOR_MULTA", 14, 9},             {"VALOR_ATUALIZADO", 10, 1000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.funcao) + " " + std::to_string(c.dia));
        EXPECT_DOUBLE_EQ(
            One(std::string("SELECT KORVA_FIN.PKG_TITULO_RECEBER.") + c.funcao + "(1, :d) FROM DUAL", {dia(c.dia)}).AsFloat(),
            c.esperado);
    }
}

// A date that falls on a business day stays as it is; otherwise it moves forward until one is
// found. The holiday on Friday 01/01/2027 shows that one step isn't enough: it must also pass the
// weekend and end on Monday the 4th.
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
        // Dates are compared as their day numbers, so a result with a time of day in it would fail
        // too.
        EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, :d) FROM DUAL",
                             {Variant::FromDate(c.data)})
                             .AsFloat(),
                         c.esperado);
    }
}

}  // namespace
