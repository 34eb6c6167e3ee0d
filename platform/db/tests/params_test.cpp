// Parameter names of SQL texts and typed parameter values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// Names come back in order of first appearance, and a repeat in another case is dropped: ":X",
// ":x" and ":X" give the single name "X". Colons inside quotes or comments, doubled colons and the
// ":=" of a block give no name. Digits do count as a name, so ":1, :2, :1" gives "1" and "2".
TEST(ParseParamNames, WhatCountsAsAParameter) {
    struct Row {
        const char* sql;
        std::vector<std::string> names;
    } rows[] = {
        {"SELECT * FROM T WHERE A = :EMPRESA AND B = :chave", {"EMPRESA", "chave"}},
        {"WHERE A = :X OR B = :x OR C = :X", {"X"}},
        {"SELECT ':inside' FROM DUAL WHERE A = 'a:b'", {}},
        {"WHERE HORA = '10::30' AND A = B::x", {}},
        {"BEGIN v := :P; w:=1; END;", {"P"}},
        {"-- :linha\n/* :bloco */ SELECT \"A:B\" FROM T WHERE X = :e", {"e"}},
        {"/*CRITERIO-A(R) AND T.CODIGO = ::CODIGO CRITERIO-A(R)*/ WHERE 1 = :um", {"um"}},
        {"INSERT INTO T VALUES (:1, :2, :1)", {"1", "2"}},
        {"SELECT * FROM T", {}},
    };
    for (const auto& r : rows) EXPECT_EQ(ParseParamNames(r.sql), r.names) << r.sql;
}

TEST(ParseParamNames, UnterminatedTextRaises) {
    EXPECT_THROW(ParseParamNames("SELECT 'abc FROM T"), rtl::EDatabaseError);
}

TEST(TParam, TypedValuesAndConversions) {
    TParams params;
    params.SetOwnerName("Q_Titulo");
    params.Rebuild({"D", "N", "S"});
    TParam& d = params.ParamByName("d");
    d.SetDataType(ftDate);
    d.SetValue("29/02/2024");
    EXPECT_EQ(d.Value().Type(), rtl::VarType::Date);
    EXPECT_EQ(d.AsDateTime(), rtl::EncodeDate(2024, 2, 29));
    // The message has to carry both the refused text and the parameter's name. The name is quoted
    // as Rebuild received it, 'D', although the lookup above asked for "d".
    try {
        d.SetValue("31/02/2024");
        FAIL() << "an impossible date was taken";
    } catch (const rtl::EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("31/02/2024"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'D'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.AsDateTime(), rtl::EncodeDate(2024, 2, 29)) << "a refused value changes nothing";

    TParam& n = params.ParamByName("N");
    // Setting a float also sets the parameter's type, and later texts are converted to that type:
    // "7,25" becomes 7.25, and a word raises.
    n.SetAsFloat(12.5);
    EXPECT_EQ(n.DataType(), ftFloat);
    n.SetValue("7,25");
    EXPECT_EQ(n.AsFloat(), 7.25);
    EXPECT_THROW(n.SetValue("sete"), rtl::EConvertError);

    TParam& s = params.ParamByName("S");
    // Bound and null are different states. A new parameter has no value at all, while Clear gives
    // it one, namely null.
    EXPECT_FALSE(s.Bound());
    s.Clear();
    EXPECT_TRUE(s.Bound());
    EXPECT_TRUE(s.IsNull());
}

TEST(TParams, UnknownNameRaisesNamingParameterAndOwner) {
    TParams params;
    params.SetOwnerName("Q_Titulo");
    params.Rebuild({"A"});
    try {
        params.ParamByName("EMPRESA");
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Q_Titulo: Parameter 'EMPRESA' not found");
    }
}

TEST(TParams, RebuildKeepsValuesByName) {
    TParams params;
    params.Rebuild({"EMPRESA", "CHAVE"});
    params.ParamByName("EMPRESA").SetAsInteger(5);
    params.ParamByName("CHAVE").SetAsString("X1");
    // The new list has another order, other spellings and one new name. Values and types follow
    // the name without regard to case, so CHAVE's "X1" moves to index 0 and EMPRESA's 5 to index
    // 2. The name reported afterwards is the new spelling, and NOVO starts unbound.
    params.Rebuild({"chave", "NOVO", "Empresa"});
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params[0].Name(), "chave");
    EXPECT_EQ(params[0].AsString(), "X1");
    EXPECT_FALSE(params[1].Bound());
    EXPECT_EQ(params[2].AsInteger(), 5);
    EXPECT_EQ(params[2].DataType(), ftInteger);
}

}  // namespace
