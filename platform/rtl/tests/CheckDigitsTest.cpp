/*
 * Checks that a bank slip can be given a new due day, both as a bar code and as a typeable line,
 * and that malformed slips or unusable days raise rtl::Exception. Each table row names its form,
 * and the loop sends it to the matching function.
 */
#include "platform/rtl/CheckDigits.h"

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

namespace {

// A slip moved to another due day keeps its bank, value and free field; only
// the factor and the general digit change (the expected texts worked out by hand).
TEST(CheckDigits, ASlipDueOnAnotherDayGetsItsFactorAndGeneralDigitAgain) {
    // The factor rises by one a day. From 21/12/2026 to 28/01/2028 is 403 days, so 1667 becomes
    // 2070 and the bar code's fifth digit goes from 1 to 8. Eleven days on gives 1678, where the
    // recomputed digit comes out as 1 again.
    struct Caso {
        const char* nome;
        bool linha;  // a typeable line, else a bar code
        const char* texto;
        int ano, mes, dia;
        const char* esperado;
    } casos[] = {
        {"bar code, same day", false, "34191166700000250001090000012345678901234567", 2026, 12, 21,
         "34191166700000250001090000012345678901234567"},
        {"bar code, a year on", false, "34191166700000250001090000012345678901234567", 2028, 1, 28,
         "34198207000000250001090000012345678901234567"},
        {"bar code of another bank, same day", false, "23797166700000250001234567890123456789012345", 2026, 12,
         21, "23797166700000250001234567890123456789012345"},
        {"formatted line, same day", true, "34191.09123 34567.812341 56789.010008 2 16670000152030", 2026, 12, 21,
         "34191.09123 34567.812341 56789.010008 2 16670000152030"},
        {"formatted line, a year on", true, "34191.09123 34567.812341 56789.010008 2 16670000152030", 2028, 1, 28,
         "34191.09123 34567.812341 56789.010008 1 20700000152030"},
        {"bare line, eleven days on", true, "34191234546789012345767890123457116670000025000", 2027, 1, 1,
         "34191234546789012345767890123457116780000025000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const rtl::TDateTime dia = rtl::EncodeDate(c.ano, c.mes, c.dia);
        // Whole texts are compared, so a formatted line must keep its dots and blanks and a bare
        // one must stay bare.
        EXPECT_EQ(c.linha ? rtl::LinhaDigitavelComVencimento(c.texto, dia) : rtl::CodigoBarrasComVencimento(c.texto, dia),
                  c.esperado);
    }
}

TEST(CheckDigits, WhatIsNoSlipIsRefused) {
    const rtl::TDateTime dia = rtl::EncodeDate(2026, 12, 21);
    // In turn: a bar code of 43 digits, a line without its last 14 digits, a letter in the 44th
    // place, and a well-formed bar code with a due day that is too early.
    EXPECT_THROW(rtl::CodigoBarrasComVencimento("3419116670000025000109000001234567890123456", dia), rtl::Exception);
    EXPECT_THROW(rtl::LinhaDigitavelComVencimento("34191.09123 34567.812341 56789.010008 2", dia), rtl::Exception);
    EXPECT_THROW(rtl::CodigoBarrasComVencimento("3419116670000025000109000001234567890123456X", dia), rtl::Exception);
    EXPECT_THROW(rtl::CodigoBarrasComVencimento("34191166700000250001090000012345678901234567",
                                                rtl::EncodeDate(1997, 10, 7)),
                 rtl::Exception);
}

}  // namespace
