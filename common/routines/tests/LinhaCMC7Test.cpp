// The CMC-7 line: cleaned, split into its fields, guarded by its three digits.
#include "common/routines/LinhaCMC7.h"

#include <gtest/gtest.h>

namespace {

TEST(LinhaCMC7, FieldsOfAValidLine) {
    struct Caso {
        const char* linha;
    } casos[] = {
        {"<23731842<0010034895>777504362409>"},
        {"237318420010034895777504362409"},
        {"<23731842<0010034895>777504362409Ç"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        const auto l = DivideCMC7(c.linha);
        ASSERT_TRUE(l);
        // The fields are cut by position from the 30 cleaned digits: 1-3 bank, 4-7 agency, 12-17
        // cheque, 24-29 account. Digits 8, 19 and 30 are the check digits and belong to no field.
        EXPECT_EQ(l->Banco, "237");
        EXPECT_EQ(l->Agencia, "3184");
        EXPECT_EQ(l->Cheque, "003489");
        EXPECT_EQ(l->Conta, "436240");
        EXPECT_EQ(l->Codigo, "237318420010034895777504362409");
    }
}

// The three changed rows still clean to 30 digits with one digit altered, so nothing but the check
// digit named in the row can refuse them; the others fail on length or on a character that is no
// digit.
TEST(LinhaCMC7, RefusedLines) {
    struct Caso {
        const char* nome;
        const char* linha;
    } casos[] = {
        {"29 digits", "<23731842<0010034895>77750436240>"},
        {"31 digits", "<23731842<0010034895>7775043624091>"},
        {"a letter", "<23731842<0010034895>77750436240A>"},
        {"bank changed (digit 19)", "<33731842<0010034895>777504362409>"},
        {"cheque changed (digit 8)", "<23731842<0010034995>777504362409>"},
        {"account changed (digit 30)", "<23731842<0010034895>777504362419>"},
        {"empty", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(DivideCMC7(c.linha));
    }
}

}  // namespace
