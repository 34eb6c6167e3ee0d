// The Oracle type of every result column, known before the first row: what a
// describe of the statement answers for table columns and for expressions.
#include <gtest/gtest.h>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/DateTime.h"

namespace {

using db::ColumnKind;
using db::Connection;

// The table and view shared by the tests below that need a database. No rows are inserted, so a
// type answered here cannot have been worked out from data.
std::unique_ptr<Connection> Titles() {
    auto c = Connection::Open(":memory:");
    // The numbers differ on purpose: without a scale (ID), with a scale (VALOR, TAXA) and with
    // neither precision nor scale (SALDO).
    c->Execute("CREATE TABLE KORVA_FIN.TITULO (ID NUMBER(9) PRIMARY KEY, VALOR NUMBER(15,2), TAXA NUMBER(7,4), "
               "SALDO NUMBER, NOME VARCHAR2(40), UF CHAR(2), VENCIMENTO DATE)");
    // Mixes columns passed on as they stand with expressions, so the types must be carried through
    // both. It reads TITULO and is therefore made after it.
    c->Execute("CREATE VIEW KORVA_FIN.V_TITULO AS SELECT ID, NOME, NVL(VALOR, 0) VALOR_LIQ, VENCIMENTO + 30 LIMITE, "
               "COUNT(*) OVER () QTDE, TO_CHAR(VENCIMENTO, 'DD/MM/YYYY') VENC_TXT FROM KORVA_FIN.TITULO");
    return c;
}

// The text and the kind are checked separately because one does not settle the other: COUNT(*) and
// SALDO both answer NUMBER, yet the first is Integer and the second Float.
struct TypeCase {
    const char* item;
    const char* declared;  // DeclaredTypeText of the answer; "" when the text cannot tell
    ColumnKind kind;
};

TEST(ColumnTypes, TableColumnsAndExpressionsAnswerTheirOracleTypes) {
    auto c = Titles();
    // Lengths are worked out from the parts: NOME || '-' || UF is 40 + 1 + 2 = 43, SUBSTR and LPAD
    // take their length argument, and the date mask gives 10. A star stands for a precision that
    // is not known while the scale is, as in ROUND(VALOR * TAXA, 2), and scale 0 makes the kind
    // Integer. A date plus a number stays a date, but the difference of two dates is a number.
    const TypeCase cases[] = {
        {"ID", "NUMBER(9,0)", ColumnKind::Integer},
        {"T.VALOR", "NUMBER(15,2)", ColumnKind::Float},
        {"SALDO", "NUMBER", ColumnKind::Float},
        {"NOME", "VARCHAR2(40)", ColumnKind::String},
        {"UF", "CHAR(2)", ColumnKind::String},
        {"VENCIMENTO", "DATE", ColumnKind::Date},
        {"COUNT(*) QTDE", "NUMBER", ColumnKind::Integer},
        {"SUM(VALOR) AS TOTAL", "NUMBER(*,2)", ColumnKind::Float},
        {"MAX(VENCIMENTO)", "DATE", ColumnKind::Date},
        {"NVL(VALOR, 0) V", "NUMBER(15,2)", ColumnKind::Float},
        {"NVL(NULL, NOME)", "VARCHAR2(40)", ColumnKind::String},
        {"DECODE(ID, 1, VENCIMENTO, NULL)", "DATE", ColumnKind::Date},
        {"DECODE(ID, 1, NULL, NOME)", "VARCHAR2(40)", ColumnKind::String},
        {"DECODE(UF, 'N', 'Pendente', 'R', 'Nao Aprovado')", "VARCHAR2(12)", ColumnKind::String},
        {"CASE WHEN ID = 1 THEN NULL ELSE VALOR END", "NUMBER(15,2)", ColumnKind::Float},
        {"CASE ID WHEN 1 THEN 'AB' ELSE 'ABC' END X", "VARCHAR2(2)", ColumnKind::String},
        {"ROUND(VALOR * TAXA, 2)", "NUMBER(*,2)", ColumnKind::Float},
        {"ROUND(VALOR)", "NUMBER(*,0)", ColumnKind::Integer},
        {"TRUNC(VENCIMENTO)", "DATE", ColumnKind::Date},
        {"TRUNC(:d, 'MM')", "DATE", ColumnKind::Date},
        {"VALOR * TAXA / 100", "NUMBER", ColumnKind::Float},
        {"ID + 1", "NUMBER", ColumnKind::Integer},
        {"VENCIMENTO + 1", "DATE", ColumnKind::Date},
        {"SYSDATE - VENCIMENTO", "NUMBER", ColumnKind::Float},
        {"-VALOR", "NUMBER(15,2)", ColumnKind::Float},
        {"NOME || '-' || UF", "VARCHAR2(43)", ColumnKind::String},
        {"SUBSTR(NOME, 1, 10)", "VARCHAR2(10)", ColumnKind::String},
        {"LPAD(ID, 6, '0')", "VARCHAR2(6)", ColumnKind::String},
        {"TO_CHAR(VENCIMENTO, 'DD/MM/YYYY')", "VARCHAR2(10)", ColumnKind::String},
        {"LENGTH(NOME)", "NUMBER(*,0)", ColumnKind::Integer},
        {"(SELECT MAX(VALOR) FROM KORVA_FIN.TITULO X WHERE X.ID < T.ID) ANTERIOR", "NUMBER(15,2)", ColumnKind::Float},
        {"(SELECT COUNT(*) FROM KORVA.DUAL)", "NUMBER", ColumnKind::Integer},
        {"TO_DATE('01/02/2024', 'DD/MM/YYYY')", "DATE", ColumnKind::Date},
        {"ADD_MONTHS(VENCIMENTO, 1)", "DATE", ColumnKind::Date},
        {"2.5", "NUMBER", ColumnKind::Float},
        {"7", "NUMBER(*,0)", ColumnKind::Integer},
        {"'abc'", "VARCHAR2(3)", ColumnKind::String},
        {"KORVA_FIN.TITULO_SEQ.NEXTVAL", "NUMBER(*,0)", ColumnKind::Integer},
    };
    // The NEXTVAL item names this sequence, so it must exist before the loop prepares that row.
    c->Execute("CREATE SEQUENCE KORVA_FIN.TITULO_SEQ");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.item);
        // The alias T is needed by the items that write T.VALOR or T.ID. The statement is never
        // stepped and :d stays unbound, so the type comes from the text and the declarations.
        auto st = c->Prepare(std::string("SELECT ") + row.item + " FROM KORVA_FIN.TITULO T");
        const db::ColumnType type = st->ColumnTypeOf(0);
        EXPECT_EQ(db::DeclaredTypeText(type), row.declared);
        // Cast to int so that a mismatch prints as two plain numbers.
        EXPECT_EQ(static_cast<int>(type.kind), static_cast<int>(row.kind));
    }
}

TEST(ColumnTypes, ViewColumnsKeepTheTypesOfTheirExpressions) {
    auto c = Titles();
    auto st = c->Prepare("SELECT V.ID, V.NOME, V.VALOR_LIQ, V.LIMITE, V.QTDE, V.VENC_TXT FROM KORVA_FIN.V_TITULO V");
    // In the order of the select list above, and read by column index, so a column added to the
    // query needs its entry here.
    const char* expected[] = {"NUMBER(9,0)", "VARCHAR2(40)", "NUMBER(15,2)", "DATE", "NUMBER", "VARCHAR2(10)"};
    for (int i = 0; i < st->ColumnCount(); ++i) {
        // Names the column in a failure message, since the loop index alone says little.
        SCOPED_TRACE(st->ColumnName(i));
        EXPECT_EQ(db::DeclaredTypeText(st->ColumnTypeOf(i)), expected[i]);
    }
    // a column the view reads as it stands keeps its table's declaration even through a star
    auto star = c->Prepare("SELECT * FROM KORVA_FIN.V_TITULO");
    EXPECT_EQ(db::DeclaredTypeText(star->ColumnTypeOf(1)), "VARCHAR2(40)");
}

TEST(ColumnTypes, ColumnsOfASubQueryInTheFromTakeTheTypesOfItsItems) {
    auto c = Titles();
    // This test also reads a row, so one is needed. ID 1 makes the CASE inside the sub-query give
    // the date instead of NULL.
    c->Execute("INSERT INTO KORVA_FIN.TITULO (ID, VALOR, NOME, VENCIMENTO) "
               "VALUES (1, 10.5, 'Um', TO_DATE('20/12/2026', 'DD/MM/YYYY'))");
    // Begins with a space because it is put straight after each item. The sub-query renames its
    // expressions, so the outer items reach the types only through the names VENC, VC and DOBRO.
    const std::string from =
        " FROM (SELECT T.ID, NVL(T.VENCIMENTO, SYSDATE) VENC, CASE WHEN T.ID = 1 THEN T.VENCIMENTO END VC, "
        "T.VALOR * 2 AS DOBRO, T.NOME FROM KORVA_FIN.TITULO T) D";
    // The outer expressions build on the inner types: NVL, CASE and + 1 over VENC or VC stay
    // dates. DOBRO is a product and loses the (15,2) of VALOR, while NOME and ID keep their
    // declarations.
    const TypeCase cases[] = {
        {"D.VENC", "DATE", ColumnKind::Date},
        {"VENC", "DATE", ColumnKind::Date},
        {"D.VC", "DATE", ColumnKind::Date},
        {"D.VENC + 1", "DATE", ColumnKind::Date},
        {"CASE WHEN D.ID = 1 THEN D.VC ELSE NULL END X", "DATE", ColumnKind::Date},
        {"NVL(D.VC, D.VENC)", "DATE", ColumnKind::Date},
        {"D.DOBRO", "NUMBER", ColumnKind::Float},
        {"D.NOME", "VARCHAR2(40)", ColumnKind::String},
        {"D.ID", "NUMBER(9,0)", ColumnKind::Integer},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.item);
        auto st = c->Prepare(std::string("SELECT ") + row.item + from);
        const db::ColumnType type = st->ColumnTypeOf(0);
        EXPECT_EQ(db::DeclaredTypeText(type), row.declared);
        EXPECT_EQ(static_cast<int>(type.kind), static_cast<int>(row.kind));
        // and the rows read back as what the type says: a date, not a day number
        ASSERT_TRUE(st->Step());
        if (row.kind == ColumnKind::Date) {
            EXPECT_TRUE(st->Column(0).IsDate());
        }
    }
    // VC is 20/12/2026 for the row with ID 1, and one day more is 21/12/2026. The value must still
    // be a date after arithmetic outside the sub-query.
    auto st = c->Prepare("SELECT D.VC + 1" + from);
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", st->Column(0).AsDateTime()), "21/12/2026");
}

TEST(ColumnTypes, DeclarationsParseBothWays) {
    // A part the declaration does not give is 0 for precision and length but -1 for scale, since 0
    // is a real scale. That is what tells NUMBER(5), an Integer with scale 0, from plain NUMBER, a
    // Float with scale -1. Lower case and a space after the comma are accepted, and an empty
    // declaration gives Unknown without an error.
    const struct {
        const char* declared;
        int precision, scale, length;
        ColumnKind kind;
    } cases[] = {
        {"NUMBER(15,2)", 15, 2, 0, ColumnKind::Float},   {"NUMBER(5)", 5, 0, 0, ColumnKind::Integer},
        {"NUMBER", 0, -1, 0, ColumnKind::Float},         {"VARCHAR2(60)", 0, -1, 60, ColumnKind::String},
        {"DATE", 0, -1, 0, ColumnKind::Date},            {"INTEGER", 0, 0, 0, ColumnKind::Integer},
        {"number(12, 4)", 12, 4, 0, ColumnKind::Float},  {"", 0, -1, 0, ColumnKind::Unknown},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.declared);
        const db::ColumnType t = db::ParseDeclaredType(row.declared);
        EXPECT_EQ(t.precision, row.precision);
        EXPECT_EQ(t.scale, row.scale);
        EXPECT_EQ(t.length, row.length);
        EXPECT_EQ(static_cast<int>(t.kind), static_cast<int>(row.kind));
    }
}

}  // namespace
