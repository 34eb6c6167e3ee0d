// Rows a query reads are kept as the engine gives them: every way of reading
// them gives what a Variant of the value gives, and nothing is lost or left
// behind when rows are edited, filtered, sorted or closed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// Three rows give the tests their cases: one with every column filled, one with a negative amount
// and nulls in the last three columns, and one that names only three columns. Expected counts and
// positions in the tests rest on these rows.
struct RowStore : ::testing::Test {
    // Declared before database, so it is destroyed after it: the handle that database adopts stays
    // open until database is gone.
    std::unique_ptr<Connection> conn = Connection::Open(":memory:");
    TDatabase database;
    void SetUp() override {
        conn->Execute(
            "CREATE TABLE KORVA_FIN.NOTA (CHAVE NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER(12,2), "
            "EMISSAO DATE, ANEXO BLOB, TEXTO CLOB)");
        // The leading zero byte would end a C string at once, so a blob handled as text would come
        // back empty.
        const rtl::Blob bytes{0, 1, 2, 250};
        conn->Execute("INSERT INTO KORVA_FIN.NOTA VALUES (:1, :2, :3, :4, :5, :6)",
                      {rtl::Variant(1), rtl::Variant("Fornecedor de carnes nobres Ltda"), rtl::Variant(100.5),
                       rtl::Variant::FromDate(45322.5), rtl::Variant::FromBlob(bytes), rtl::Variant("texto longo o bastante")});
        conn->Execute("INSERT INTO KORVA_FIN.NOTA VALUES (:1, :2, :3, :4, :5, :6)",
                      {rtl::Variant(2), rtl::Variant("Beta"), rtl::Variant(-7), rtl::Variant::Null(),
                       rtl::Variant::Null(), rtl::Variant::Null()});
        // The name is text that also parses as a number, unlike the other two, and 3000000000 is
        // above 2147483647, the largest signed 32-bit value. Both make the number getters take
        // paths the first two rows don't reach. The columns left out are null.
        conn->Execute("INSERT INTO KORVA_FIN.NOTA (CHAVE, NOME, VALOR) VALUES (3, '12', 3000000000)");
        database.SetDatabaseName("Store_Base");
        // An in-memory database belongs to one connection, so the queries must share this handle;
        // a second connection to :memory: would find no table.
        database.AdoptHandle(conn->Handle());
    }
    // The database name must match the one given in SetUp. ORDER BY CHAVE fixes the positions the
    // tests count on: row 0 is CHAVE 1, row 2 is CHAVE 3.
    std::unique_ptr<TQuery> Notes(bool uniDirectional = false) {
        auto q = std::make_unique<TQuery>("Q_Nota");
        q->SetDatabaseName("Store_Base");
        q->SQL().SetText("SELECT CHAVE, NOME, VALOR, EMISSAO, ANEXO, TEXTO FROM KORVA_FIN.NOTA ORDER BY CHAVE");
        q->SetUniDirectional(uniDirectional);
        return q;
    }
};

// What each getter gives, or the error it raises, as text.
std::string Got(const std::function<std::string()>& get) {
    // An error becomes text like a value, so two readers can also be compared on the conversions
    // they refuse.
    try {
        return get();
    } catch (const std::exception& e) {
        return std::string("raises ") + e.what();
    }
}

// Each conversion runs in its own Got, so one that raises doesn't hide the ones after it. The list
// is evaluated left to right, so Value() is called before the other getters.
std::vector<std::string> Readings(TField& f) {
    return {f.Value().ToDebugString(),
            f.IsNull() ? "null" : "value",
            Got([&] { return f.AsString(); }),
            Got([&] { return rtl::FloatToStr(f.AsFloat()); }),
            Got([&] { return std::to_string(f.AsInteger()); }),
            Got([&] { return std::to_string(f.AsLargeInt()); }),
            Got([&] { return rtl::FloatToStr(f.AsDateTime()); }),
            Got([&] { return f.AsBoolean() ? "true" : "false"; }),
            Got([&] { return f.DisplayText(); })};
}

TEST_F(RowStore, KeptRowsReadAsTheRowReadOneAtATime) {
    // The one-row reader keeps Variants as the engine gives them: the kept rows must read the same.
    std::vector<std::vector<std::string>> expected;
    {
        // The readings are kept as text, row by row and field by field, so they outlive this
        // query, which ends with the block.
        auto one = Notes(true);
        one->Open();
        for (; !one->Eof(); one->Next())
            for (const auto& f : one->Fields()) expected.push_back(Readings(*f));
    }
    // Three rows of six fields. The loop below indexes expected without a check, so a short list
    // has to stop the test here. VALOR of the second row, for example, is at 6 + 2 = 8.
    ASSERT_EQ(expected.size(), 18u);
    auto q = Notes();
    q->Open();
    size_t i = 0;
    for (; !q->Eof(); q->Next())
        for (const auto& f : q->Fields()) {
            SCOPED_TRACE(f->FieldName() + " of row " + std::to_string(q->RecNo()));
            EXPECT_EQ(Readings(*f), expected[i]);
            ++i;
        }
    q->First();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Fornecedor de carnes nobres Ltda");
    EXPECT_EQ(q->FieldByName("VALOR").Value().Type(), rtl::VarType::Double);
    // Ten digits can pass the 32-bit range, hence Int64 for CHAVE.
    EXPECT_EQ(q->FieldByName("CHAVE").Value().Type(), rtl::VarType::Int64);
    EXPECT_EQ(q->FieldByName("EMISSAO").Value().Type(), rtl::VarType::Date);
    EXPECT_EQ(static_cast<TBlobField&>(q->FieldByName("ANEXO")).AsBytes(), (rtl::Blob{0, 1, 2, 250}));
    q->Last();
    EXPECT_TRUE(q->FieldByName("EMISSAO").IsNull());
    EXPECT_TRUE(q->FieldByName("EMISSAO").Value().IsNull());
    EXPECT_DOUBLE_EQ(q->FieldByName("VALOR").AsFloat(), 3000000000.0);
}

TEST_F(RowStore, ValuesHandedOutStayWhileOtherRowsAreRead) {
    auto q = Notes();
    q->Open();
    TField& nome = q->FieldByName("NOME");
    // Both references are taken before the walk and read only after it. A store that reused one
    // slot per field would show another row's name in them, such as 12 from the last row.
    const rtl::Variant& first = q->ValueAt(0, nome);
    const rtl::Variant& second = q->ValueAt(1, nome);
    for (q->First(); !q->Eof(); q->Next())
        for (const auto& f : q->Fields()) {
            f->Value();
            f->AsString();
            // RecNo counts from 1 and ValueAt from 0.
            q->ValueAt(q->RecNo() - 1, *f);
        }
    for (int row = 0; row < 3; ++row) q->ReadingRow(row, [&] { nome.DisplayText(); });
    EXPECT_EQ(first.AsString(), "Fornecedor de carnes nobres Ltda");
    EXPECT_EQ(second.AsString(), "Beta");
    EXPECT_EQ(q->ValueAt(2, nome).AsString(), "12");
}

TEST_F(RowStore, EditedRowsKeepWhatWasReadUntilCommitted) {
    auto q = Notes();
    q->SetRequestLive(true);
    // With cached updates the Post and the Delete below stay pending, which is what lets
    // CancelUpdates bring the rows back.
    q->SetCachedUpdates(true);
    q->Open();
    TField& nome = q->FieldByName("NOME");
    nome.AsString();  // read without a Variant first
    const rtl::Variant& seen = q->ValueAt(0, nome);  // a grid's reference follows the record
    q->Edit();
    EXPECT_EQ(nome.AsString(), "Fornecedor de carnes nobres Ltda");
    nome.SetAsString("Alfa");
    q->Post();
    EXPECT_EQ(nome.AsString(), "Alfa");
    EXPECT_EQ(seen.AsString(), "Alfa");
    EXPECT_EQ(nome.OldValue().AsString(), "Fornecedor de carnes nobres Ltda");
    // VALOR was not edited, but its row was: the old value must still be there for every field of
    // the record.
    EXPECT_EQ(q->FieldByName("VALOR").OldValue().AsFloat(), 100.5);
    q->Next();
    EXPECT_EQ(nome.OldValue().AsString(), "Beta");  // unchanged rows: the old value is the one read
    // Next has moved to the second row, so Beta is the one deleted.
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 2);
    q->CancelUpdates();
    ASSERT_EQ(q->RecordCount(), 3);
    std::vector<std::string> names;
    for (q->First(); !q->Eof(); q->Next()) names.push_back(nome.AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Fornecedor de carnes nobres Ltda", "Beta", "12"}));
    // The reference follows the record back as well: it showed Alfa after Post and shows the first
    // name again after the cancel.
    EXPECT_EQ(seen.AsString(), "Fornecedor de carnes nobres Ltda");
    EXPECT_FALSE(q->UpdatesPending());
}

TEST_F(RowStore, CalculatedFieldsFiltersOrderAndSearchReadKeptRows) {
    auto q = Notes();
    // The calculated field comes first and has no column, so field positions and column positions
    // differ by one here. CHAVE is declared as text over a number column, and Lookup below
    // searches it with text.
    auto& dobro = q->AddField<TFloatField>("DOBRO");
    dobro.SetFieldKind(fkCalculated);
    q->AddField<TStringField>("CHAVE");
    q->AddField<TStringField>("NOME", 60);
    q->AddField<TFloatField>("VALOR");
    q->AddField<TDateTimeField>("EMISSAO");
    q->AddField<TBlobField>("ANEXO");
    q->AddField<TMemoField>("TEXTO");
    q->OnCalcFields = [&](TDataSet& ds) { dobro.SetAsFloat(ds.FieldByName("VALOR").AsFloat() * 2); };
    q->Open();
    // The key differs in case and is only the start of the name, so the match needs both options.
    EXPECT_TRUE(q->Locate("NOME", rtl::Variant("fornecedor de carnes"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_DOUBLE_EQ(dobro.AsFloat(), 201.0);
    EXPECT_EQ(q->Lookup("CHAVE", {rtl::Variant("2")}, "VALOR").AsFloat(), -7.0);
    q->SetIndexFieldNames("NOME");
    std::vector<std::string> order;
    for (q->First(); !q->Eof(); q->Next()) order.push_back(q->FieldByName("NOME").AsString() + "=" + dobro.AsString());
    // The names sort as text, digits before letters. The doubled amounts show that the calculated
    // field follows the row after sorting: 3000000000 gives 6000000000 and -7 gives -14.
    EXPECT_EQ(order, (std::vector<std::string>{"12=6000000000", "Beta=-14", "Fornecedor de carnes nobres Ltda=201"}));
    q->OnFilterRecord = [](TDataSet& ds) { return ds.FieldByName("VALOR").AsFloat() > 0; };
    // The handler and the filter text must both accept a row: the handler drops Beta for its -7,
    // the text drops 12, and one row is left.
    q->SetFilter("NOME <> '12'");
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Fornecedor de carnes nobres Ltda");
    q->Close();
    q->Open();  // the pool is given back and used again
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("TEXTO").AsString(), "texto longo o bastante");
}

}  // namespace
