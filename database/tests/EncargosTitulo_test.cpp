// The charges of a payable title on a date.
#include <gtest/gtest.h>

#include "database/routines/EncargosTitulo.h"

namespace {

using database::CalculaEncargos;
using database::TermosTitulo;
using rtl::EncodeDate;

// Each row changes only the terms it is about on a title of 1000 and gives the net that
// CalculaEncargos must return for the day. The rows pair up around an edge, such as a discount
// date of today against yesterday, so a comparison moved by one day fails one row of the pair.
TEST(EncargosTitulo, TermsGiveTheNetOnTheDay) {
    // Two weekdays are needed because lateness depends on them: three days before this Thursday is
    // a Monday, so no weekend comes in between, while the Monday rows are due on the Saturday or
    // Sunday just before and must carry neither fine nor interest.
    const double quinta = EncodeDate(2026, 12, 17);   // Thursday
    const double segunda = EncodeDate(2026, 12, 21);  // Monday
    struct Caso {
        const char* nome;
        double hoje;
        TermosTitulo t;
        double liquido;
    };
    // Terms a row leaves out keep the defaults of TermosTitulo, and the rows lean on them: a
    // discount of 10 gives 900 because it is a percentage unless descontoPercentual is cleared,
    // and a title without vencimentoOriginal is never late.
    auto com = [](auto f) {
        TermosTitulo t;
        t.valor = 1000;
        f(t);
        return t;
    };
    // The first row adds the fine once and the interest by the day: 1000 + 20 + 3 * 1.5 = 1024.5.
    // A daily discount works the other way, on the days still to run: 1000 - 5 * 2 = 990, and
    // nothing when due today. A settlement date brings the net to 0 whatever the other terms say.
    const Caso casos[] = {
        {"fine and interest, three days late", quinta,
         com([&](TermosTitulo& t) { t.multa = 20, t.moraDiaria = 1.5, t.vencimentoOriginal = quinta - 3; }), 1024.5},
        {"Monday, due the Saturday before", segunda,
         com([&](TermosTitulo& t) { t.multa = 20, t.moraDiaria = 1.5, t.vencimentoOriginal = segunda - 2; }), 1000},
        {"Monday, due the Sunday before", segunda,
         com([&](TermosTitulo& t) { t.multa = 20, t.moraDiaria = 1.5, t.vencimentoOriginal = segunda - 1; }), 1000},
        {"10 % until today", quinta, com([&](TermosTitulo& t) { t.desconto = 10, t.dataDesconto = quinta; }), 900},
        {"10 % until yesterday", quinta, com([&](TermosTitulo& t) { t.desconto = 10, t.dataDesconto = quinta - 1; }),
         1000},
        {"amount discount", quinta,
         com([&](TermosTitulo& t) { t.desconto = 30, t.descontoPercentual = false, t.dataDesconto = quinta; }), 970},
        {"daily discount, due in 5 days", quinta,
         com([&](TermosTitulo& t) { t.descontoDiario = 2, t.vencimentoOriginal = quinta + 5; }), 990},
        {"daily discount, due today", quinta,
         com([&](TermosTitulo& t) { t.descontoDiario = 2, t.vencimentoOriginal = quinta; }), 1000},
        {"abatement keeps the discount only", quinta, com([&](TermosTitulo& t) {
             // The abatement and the dated discount add up, and the daily discount of 5 * 2 is
             // left out: 1000 - 50 - 100 = 850. The 10 % is taken on the full 1000; on the 950
             // left after the abatement the net would be 855. In the next row no dated discount
             // applies, so the daily one counts: 1000 - 50 - 10 = 940.
             t.abatimento = 50, t.desconto = 10, t.dataDesconto = quinta, t.descontoDiario = 2,
             t.vencimentoOriginal = quinta + 5;
         }),
         850},
        {"abatement without discount takes the daily one", quinta,
         com([&](TermosTitulo& t) { t.abatimento = 50, t.descontoDiario = 2, t.vencimentoOriginal = quinta + 5; }),
         940},
        {"fixed interest and slip fee", quinta, com([&](TermosTitulo& t) { t.valorJuros = 7, t.taxaBoleto = 3.5; }),
         1010.5},
        {"settled", quinta, com([&](TermosTitulo& t) { t.multa = 20, t.dataBaixa = quinta - 1; }), 0},
        {"no original due date is not late", quinta, com([&](TermosTitulo& t) { t.multa = 20, t.moraDiaria = 1.5; }),
         1000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The added 0.75 is a time of day (18:00). A discount valid until today must still hold in
        // the evening, and the days late must not change with the hour.
        EXPECT_DOUBLE_EQ(CalculaEncargos(c.t, c.hoje + 0.75), c.liquido);
    }
}


// A payment line's charges, spread by the company's switches.
TEST(EncargosTitulo, LineChargesGoToTheBucketsTheSwitchesName) {
    using database::AcrescimosDescontos;
    using database::DestinoEncargos;
    using database::EncargosLinha;
    // The discount and due dates in the rows are relative to this day, but the days late are not
    // worked out from it: each line carries its own diasAtraso.
    const double pagamento = EncodeDate(2024, 3, 18);  // Monday
    struct Caso {
        const char* nome;
        EncargosLinha l;
        DestinoEncargos d;
        double a1, a2, d1, d2;
    };
    // With a gross of 1000, a 10 % discount comes to 100 and a value of 10 stays 10. Here the
    // discount is a value unless descontoPercentual is set, the reverse of TermosTitulo.
    auto linha = [](auto f) {
        EncargosLinha l;
        l.bruto = 1000;
        f(l);
        return l;
    };
    // Each kind of charge has two switches, one per bucket, and all start off. A charge whose two
    // switches are on goes whole into both buckets; it is not split between them.
    auto destino = [](auto f) {
        DestinoEncargos d;
        f(d);
        return d;
    };
    // The four figures are the two addition buckets, then the two discount buckets. The arrears
    // come as an amount already worked out, not a daily rate: a fine of 20 in both buckets and
    // arrears of 4.5 in the second give 20 and 24.5, with no multiplying by the 3 days. Interest
    // follows the switches of the arrears but does not need the line to be late.
    const Caso casos[] = {
        {"interest without days late still counts, arrears do not",
         linha([](EncargosLinha& l) { l.juros = 3, l.mora = 9, l.diasAtraso = 0; }),
         destino([](DestinoEncargos& d) { d.mora[0] = true; }), 3, 0, 0, 0},
        {"late: fine and arrears, both buckets for the fine",
         linha([](EncargosLinha& l) { l.multa = 20, l.mora = 4.5, l.diasAtraso = 3; }),
         destino([](DestinoEncargos& d) { d.multa[0] = d.multa[1] = true, d.mora[1] = true; }), 20, 24.5, 0, 0},
        {"expenses and slip fee together",
         linha([](EncargosLinha& l) { l.despesas = 7, l.taxaBoleto = 2.5; }),
         destino([](DestinoEncargos& d) { d.outros[1] = true; }), 0, 9.5, 0, 0},
        {"10 % until the payment day",
         linha([&](EncargosLinha& l) { l.desconto = 10, l.descontoPercentual = true, l.dataDesconto = pagamento; }),
         destino([](DestinoEncargos& d) { d.descontoAte[0] = true; }), 0, 0, 100, 0},
        {"a value of 10 until the payment day",
         linha([&](EncargosLinha& l) { l.desconto = 10, l.dataDesconto = pagamento; }),
         destino([](DestinoEncargos& d) { d.descontoAte[0] = true; }), 0, 0, 10, 0},
        {"discount date the day before: nothing",
         linha([&](EncargosLinha& l) { l.desconto = 10, l.descontoPercentual = true, l.dataDesconto = pagamento - 1; }),
         destino([](DestinoEncargos& d) { d.descontoAte[0] = true; }), 0, 0, 0, 0},
        {"no discount date: nothing", linha([](EncargosLinha& l) { l.desconto = 10; }),
         destino([](DestinoEncargos& d) { d.descontoAte[0] = true; }), 0, 0, 0, 0},
        {"rebate and value discount in one bucket",
         linha([&](EncargosLinha& l) { l.abatimento = 50, l.desconto = 30, l.dataDesconto = pagamento + 2; }),
         destino([](DestinoEncargos& d) { d.abatimento[0] = d.descontoAte[0] = true; }), 0, 0, 80, 0},
        {"daily 2, 10 days early, both daily switches",
         linha([&](EncargosLinha& l) { l.descontoDiario = 2, l.vencimentoOriginal = pagamento + 10; }),
         destino([](DestinoEncargos& d) { d.descontoDiario[0] = d.descontoDiario[1] = true; }), 0, 0, 20, 20},
        {"daily discount paid on the due day: 0 days",
         linha([&](EncargosLinha& l) { l.descontoDiario = 2, l.vencimentoOriginal = pagamento; }),
         destino([](DestinoEncargos& d) { d.descontoDiario[0] = true; }), 0, 0, 0, 0},
        {"no original due date: no daily discount", linha([](EncargosLinha& l) { l.descontoDiario = 2; }),
         destino([](DestinoEncargos& d) { d.descontoDiario[0] = true; }), 0, 0, 0, 0},
        {"switches off: nothing", linha([](EncargosLinha& l) { l.multa = 20, l.diasAtraso = 5, l.juros = 3; }),
         DestinoEncargos{}, 0, 0, 0, 0},
        // a further part: what earlier parts paid above their principal comes off the additions in order
        {"charges paid in full: no addition, the discounts stay",
         linha([&](EncargosLinha& l) {
             // The 46 already paid covers the fine and the arrears exactly (30 + 16), so both
             // addition buckets end at 0. The abatement of 40 is a discount and is not reduced by
             // it.
             l.multa = 30, l.mora = 16, l.diasAtraso = 8, l.abatimento = 40, l.encargosPagos = 46;
         }),
         destino([](DestinoEncargos& d) { d.mora[0] = true, d.multa[1] = true, d.abatimento[1] = true; }), 0, 0, 0, 40},
        {"the fine paid: the arrears remain",
         linha([](EncargosLinha& l) { l.multa = 30, l.mora = 16, l.diasAtraso = 8, l.encargosPagos = 30; }),
         destino([](DestinoEncargos& d) { d.mora[0] = true, d.multa[1] = true; }), 16, 0, 0, 0},
        {"expenses first, then part of the fine",
         linha([](EncargosLinha& l) {
             // The 19.5 paid first covers expenses and slip fee (7 + 2.5 = 9.5); the other 10
             // comes off the fine, leaving 20, and the arrears of 16 stay whole. In the next row
             // the fine of 20 sits in both buckets and so counts as 40: 30 paid leaves 10, or 5 in
             // each, and the second also takes the arrears, 4.5 + 5 = 9.5.
             l.despesas = 7, l.taxaBoleto = 2.5, l.multa = 30, l.mora = 16, l.diasAtraso = 8, l.encargosPagos = 19.5;
         }),
         destino([](DestinoEncargos& d) { d.outros[0] = true, d.mora[0] = true, d.multa[1] = true; }), 16, 20, 0, 0},
        {"a fine in both buckets was paid twice",
         linha([](EncargosLinha& l) { l.multa = 20, l.mora = 4.5, l.diasAtraso = 3, l.encargosPagos = 30; }),
         destino([](DestinoEncargos& d) { d.multa[0] = d.multa[1] = true, d.mora[1] = true; }), 5, 9.5, 0, 0},
        {"an addition no bucket takes was never paid",
         linha([](EncargosLinha& l) { l.despesas = 3, l.multa = 20, l.diasAtraso = 3, l.encargosPagos = 15; }),
         destino([](DestinoEncargos& d) { d.multa[0] = true; }), 5, 0, 0, 0},
        {"paid more than is owed now: nothing, never below 0",
         linha([](EncargosLinha& l) { l.multa = 20, l.diasAtraso = 3, l.encargosPagos = 50; }),
         destino([](DestinoEncargos& d) { d.multa[0] = true; }), 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The payment has a time of day as well, so a discount date equal to the payment day must
        // be compared by whole days to count.
        const AcrescimosDescontos r = database::DistribuiEncargos(c.l, c.d, pagamento + 0.4);
        EXPECT_DOUBLE_EQ(r.acrescimo[0], c.a1);
        EXPECT_DOUBLE_EQ(r.acrescimo[1], c.a2);
        EXPECT_DOUBLE_EQ(r.desconto[0], c.d1);
        EXPECT_DOUBLE_EQ(r.desconto[1], c.d2);
    }
}

// A due date on a weekend moves to Monday only when the payment is made on that Monday. Paid on
// Tuesday, a title due on Saturday is 3 days late, counted from the Saturday itself, and one due
// on Friday is 3 days late on Monday. Before the due date the result is negative.
TEST(EncargosTitulo, DaysLateSkipTheWeekendOnMonday) {
    const double segunda = EncodeDate(2024, 3, 18);
    struct Caso {
        double vencimento, hoje;
        int dias;
    } casos[] = {
        {EncodeDate(2024, 3, 16), segunda, 0},
        {EncodeDate(2024, 3, 17), segunda, 0},
        {EncodeDate(2024, 3, 15), segunda, 3},
        {EncodeDate(2024, 3, 16), segunda + 1, 3},
        {segunda + 10, segunda, -10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vencimento);
        // The time must be dropped from the date before subtracting: for the title due in 10 days
        // the raw difference is -9.4, which cut towards zero would give -9 instead of -10.
        EXPECT_EQ(database::DiasAtraso(c.vencimento, c.hoje + 0.6), c.dias);
    }
}

}  // namespace

#include "database/Database.h"

namespace {

// The server's updated value is the same rule less what was settled.
TEST(EncargosTitulo, ServerRoutinesUseTheSameRule) {
    // The routines are registered before the connection opens, as in BancoModelo, and the schemas
    // come before the demo rows that fill them. All of it runs on one connection, since a memory
    // database is private to it.
    database::RegisterRoutines();
    db::OpenOptions o;
    auto c = db::Connection::Open(":memory:", o);
    database::CreateOrUpgrade(*c);
    database::LoadDemo(*c);
    // A query without a row gives -1, which no check below expects, so it cannot pass for the 0 of
    // a settled title.
    auto valor = [&](const std::string& sql) {
        auto st = c->Prepare(sql);
        return st->Step() ? st->Column(0).AsFloat() : -1.0;
    };
    // NF-7002: 1000, fine 20, daily 1.5, due 10/12/2026; 18/12/2026 is 8 days late
    EXPECT_DOUBLE_EQ(valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(80002, TO_DATE('18/12/2026', "
                           "'DD/MM/YYYY')) FROM DUAL"),
                     1032);
    // The settled demo title has nothing left to pay, and the next check finds the 2500 as its
    // settled amount.
    EXPECT_DOUBLE_EQ(valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(80003, TO_DATE('18/12/2026', "
                           "'DD/MM/YYYY')) FROM DUAL"),
                     0);
    EXPECT_DOUBLE_EQ(valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(80003, TO_DATE('18/12/2026', "
                           "'DD/MM/YYYY'), 1) FROM DUAL"),
                     2500);
    // Index 2 has a rate for the day, while index 1 gives 1, so multiplying by it leaves an amount
    // unchanged.
    EXPECT_DOUBLE_EQ(valor("SELECT KORVA_FIN.VALOR_INDICE(2, TO_DATE('18/12/2026', 'DD/MM/YYYY')) FROM DUAL"), 5.4321);
    EXPECT_DOUBLE_EQ(valor("SELECT KORVA_FIN.VALOR_INDICE(1, TO_DATE('18/12/2026', 'DD/MM/YYYY')) FROM DUAL"), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT KORVA.PERMISSAO_EMPRESA(2) FROM DUAL"), 1);
    // companies 1 and 2, the certificates' plant (6), the export trading company, the southern plant (7) and
    // the labels' plant (54)
    EXPECT_DOUBLE_EQ(valor("SELECT COUNT(*) FROM KORVA.EMPRESAS_PERMITIDAS"), 6);
}

}  // namespace
