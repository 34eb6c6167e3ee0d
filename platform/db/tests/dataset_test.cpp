// States, events, navigation, fields and cached bookkeeping on a memory dataset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/MemData.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// Three titles: code, name, amount, due date.
struct Titles : ::testing::Test {
    // The name given here opens the dataset's error messages, so the unknown-field test expects
    // "cdsTitulos: Field 'NAO_EXISTE' not found". Renaming the dataset breaks that text.
    TClientDataSet cds{"cdsTitulos"};
    // Fields have to be declared before CreateDataSet, which raises on a dataset without fields.
    // Posting leaves the cursor on the new row, so the closing First puts the tests on record 1
    // with Bof true and the state at dsBrowse.
    void SetUp() override {
        cds.AddField("CODIGO", ftInteger);
        cds.AddField("NOME", ftString, 40);
        cds.AddField("VALOR", ftFloat).SetDisplayFormat("###,###,##0.00");
        cds.AddField("VENCIMENTO", ftDate);
        cds.CreateDataSet();
        AddRow(1, "Alfa", 1234.5, rtl::EncodeDate(2024, 1, 31));
        AddRow(2, "Beta", 10, rtl::EncodeDate(2024, 2, 29));
        AddRow(3, "gama", 0.5, rtl::EncodeDate(2024, 3, 1));
        cds.First();
    }
    // Adds a row the way a user would, through Append, the field setters and Post, so events,
    // calculated fields and cached updates take part. The cursor stays on the new row, and later
    // tests read UpdateStatus or call Delete right after it.
    void AddRow(int code, const std::string& name, double value, rtl::TDateTime due) {
        cds.Append();
        cds.FieldByName("CODIGO").SetAsInteger(code);
        cds.FieldByName("NOME").SetAsString(name);
        cds.FieldByName("VALOR").SetAsFloat(value);
        cds.FieldByName("VENCIMENTO").SetAsDateTime(due);
        cds.Post();
    }
    // Walks the visible rows in their current order and moves the cursor: afterwards it rests on
    // the last row with Eof true. A test that needs a position must set it again.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (cds.First(); !cds.Eof(); cds.Next()) out.push_back(cds.FieldByName("NOME").AsString());
        return out;
    }
};

// AsString gives the plain value with a decimal comma, while DisplayText also applies the display
// format. For 1234.5 in VALOR that is "1234,5" against "1.234,50"; the fields without a format
// show the same text both ways.
TEST_F(Titles, FieldConversionsAndDisplay) {
    struct Row {
        const char* field;
        const char* asString;
        const char* display;
    } rows[] = {
        {"CODIGO", "1", "1"},
        {"NOME", "Alfa", "Alfa"},
        {"VALOR", "1234,5", "1.234,50"},
        {"VENCIMENTO", "31/01/2024", "31/01/2024"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(cds.FieldByName(r.field).AsString(), r.asString) << r.field;
        EXPECT_EQ(cds.FieldByName(r.field).DisplayText(), r.display) << r.field;
    }
    // 1234.5 lies exactly between 1234 and 1235 and goes to the even neighbour. Rounding halves
    // upwards would give 1235 here.
    EXPECT_EQ(cds.FieldByName("VALOR").AsInteger(), 1234) << "1234.5 rounds half to even";
    EXPECT_DOUBLE_EQ(cds.FieldByName("CODIGO").AsFloat(), 1.0);
    EXPECT_EQ(cds.FieldByName("VENCIMENTO").AsDateTime(), rtl::EncodeDate(2024, 1, 31));
}

// Text is parsed by the type of the field: blanks around a number are dropped, so " 7 " becomes 7,
// while "4x" and 31 February are refused. The setters need the Edit on the first line, since a
// field cannot be set in browse state.
TEST_F(Titles, TextAssignedToTypedFields) {
    cds.Edit();
    struct Row {
        const char* field;
        const char* text;
        const char* stored;  // AsString afterwards; nullptr: refused
    } rows[] = {
        {"CODIGO", "42", "42"},
        {"CODIGO", " 7 ", "7"},
        {"CODIGO", "4x", nullptr},
        {"VALOR", "12,75", "12,75"},
        {"VALOR", "abc", nullptr},
        {"VENCIMENTO", "29/02/2024", "29/02/2024"},
        {"VENCIMENTO", "31/02/2024", nullptr},
        {"NOME", "", ""},
    };
    for (const auto& r : rows) {
        TField& f = cds.FieldByName(r.field);
        // A refused text must raise EConvertError, and the message must quote the text so that the
        // user can see what was wrong. The refusal leaves the dataset in edit, so the following
        // rows can go on setting fields.
        if (!r.stored) {
            try {
                f.SetAsString(r.text);
                ADD_FAILURE() << r.field << " accepted " << r.text;
            } catch (const rtl::EConvertError& e) {
                EXPECT_NE(std::string(e.what()).find(r.text), std::string::npos) << e.what();
            }
            continue;
        }
        f.SetAsString(r.text);
        EXPECT_EQ(f.AsString(), r.stored) << r.field << " <- " << r.text;
    }
    // The table's last row stored "" in NOME. Empty text and null are the same thing to a string
    // field.
    EXPECT_TRUE(cds.FieldByName("NOME").IsNull());
    cds.Cancel();
}

// The typed getters turn null into 0 or "", so IsNull is what tells a null from a stored zero.
// DisplayText shows a null number as empty text and not as "0,00".
TEST_F(Titles, NullReadsAsZeroAndEmpty) {
    cds.Edit();
    for (const char* name : {"CODIGO", "NOME", "VALOR", "VENCIMENTO"}) cds.FieldByName(name).Clear();
    EXPECT_EQ(cds.FieldByName("CODIGO").AsInteger(), 0);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "");
    EXPECT_EQ(cds.FieldByName("VALOR").AsFloat(), 0.0);
    EXPECT_EQ(cds.FieldByName("VALOR").DisplayText(), "");
    EXPECT_EQ(cds.FieldByName("VENCIMENTO").AsDateTime(), 0.0);
    EXPECT_TRUE(cds.FieldByName("VENCIMENTO").IsNull());
}

TEST_F(Titles, UnknownFieldNamesFieldAndDataSet) {
    try {
        cds.FieldByName("NAO_EXISTE");
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "cdsTitulos: Field 'NAO_EXISTE' not found");
    }
    // FindField answers nullptr for an unknown name where FieldByName raises. Names are matched
    // without regard to case, and the addresses below show that both spellings reach the same
    // field object.
    EXPECT_EQ(cds.FindField("nao_existe"), nullptr);
    EXPECT_EQ(&cds.FieldByName("nome"), &cds.FieldByName("NOME"));
}

// The fixture leaves the dataset in dsBrowse, so the setter has no open edit to write into and
// raises.
TEST_F(Titles, SettingAFieldOutsideEditRaises) {
    EXPECT_THROW(cds.FieldByName("NOME").SetAsString("x"), rtl::EDatabaseError);
}

// Eof means that a move found nothing further, not that the cursor is on the last record. Two
// calls of Next reach record 3 with Eof still false; the third cannot move and sets it.
TEST_F(Titles, NavigationEofBofRecNo) {
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_TRUE(cds.Bof());
    EXPECT_EQ(cds.RecNo(), 1);
    cds.Next();
    cds.Next();
    EXPECT_FALSE(cds.Eof());
    EXPECT_EQ(cds.RecNo(), 3);
    cds.Next();
    EXPECT_TRUE(cds.Eof());
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "gama");  // stays on the last record
    // Last sets Eof at once, although reaching the same record through Next does not.
    cds.Last();
    EXPECT_TRUE(cds.Eof());
    std::vector<std::string> back;
    // The mirror image of the usual Eof loop: Bof turns true when Prior finds nothing before
    // "Alfa", so the first record is still collected.
    for (; !cds.Bof(); cds.Prior()) back.push_back(cds.FieldByName("NOME").AsString());
    EXPECT_EQ(back, (std::vector<std::string>{"gama", "Beta", "Alfa"}));
    cds.SetRecNo(2);
    EXPECT_EQ(cds.FieldByName("CODIGO").AsInteger(), 2);
}

// Values are compared by content and not by variant type, so 2.0 finds the integer 2. Several
// field names are separated by semicolons and paired with the values in order, and both must
// match: 1 with "Beta" finds nothing. loPartialKey alone still minds case, so "Be" matches and
// "be" does not.
TEST_F(Titles, LocateAndLookup) {
    struct Row {
        const char* fields;
        std::vector<rtl::Variant> values;
        TLocateOptions options;
        int found;  // CODIGO of the record found, 0 for none
    } rows[] = {
        {"CODIGO", {2}, 0, 2},
        {"CODIGO", {2.0}, 0, 2},
        {"NOME", {"GAMA"}, 0, 0},
        {"NOME", {"GAMA"}, loCaseInsensitive, 3},
        {"NOME", {"Be"}, loPartialKey, 2},
        {"NOME", {"be"}, loPartialKey, 0},
        {"CODIGO;NOME", {1, "Alfa"}, 0, 1},
        {"CODIGO;NOME", {1, "Beta"}, 0, 0},
        {"CODIGO", {9}, 0, 0},
    };
    for (const auto& r : rows) {
        // Starting from record 1 keeps one row's find out of the next, and gives the failed
        // searches a known position to be checked against.
        cds.First();
        bool ok = cds.Locate(r.fields, r.values, r.options);
        EXPECT_EQ(ok, r.found != 0) << r.fields << " " << r.values[0].AsString();
        if (r.found) {
            EXPECT_EQ(cds.FieldByName("CODIGO").AsInteger(), r.found) << r.fields;
        } else {
            EXPECT_EQ(cds.RecNo(), 1) << "a failed locate moves nothing";
        }
    }
    cds.First();
    // Lookup returns the value of the result field without moving the cursor. Where no record
    // matches it returns a null variant, so a caller cannot tell that from a record whose field is
    // null.
    EXPECT_EQ(cds.Lookup("CODIGO", {3}, "NOME").AsString(), "gama");
    EXPECT_TRUE(cds.Lookup("CODIGO", {7}, "NOME").IsNull());
    EXPECT_EQ(cds.RecNo(), 1);
}

// A bookmark belongs to the record and not to the row number. Beta is marked at row 2 and pushed
// to row 3 by the insert before Alfa, yet the bookmark still leads to it. Once Beta is deleted,
// BookmarkValid reports false and GotoBookmark raises.
TEST_F(Titles, BookmarksSurviveInsertsAndFailWhenRecordGone) {
    cds.SetRecNo(2);
    TBookmark b = cds.GetBookmark();
    cds.First();
    cds.Insert();
    cds.FieldByName("CODIGO").SetAsInteger(0);
    cds.Post();
    cds.GotoBookmark(b);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Beta");
    cds.Delete();
    EXPECT_FALSE(cds.BookmarkValid(b));
    EXPECT_THROW(cds.GotoBookmark(b), rtl::EDatabaseError);
}

// Cancel brings back the values from before Edit and drops a row that was being inserted, so
// neither the names nor the count change.
TEST_F(Titles, StatesThroughEditInsertCancel) {
    EXPECT_EQ(cds.State(), dsBrowse);
    cds.Edit();
    EXPECT_EQ(cds.State(), dsEdit);
    cds.FieldByName("NOME").SetAsString("Changed");
    cds.Cancel();
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Alfa");
    cds.Insert();
    EXPECT_EQ(cds.State(), dsInsert);
    cds.Cancel();
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alfa", "Beta", "gama"}));
    cds.Close();
    EXPECT_EQ(cds.State(), dsInactive);
    // On a closed dataset the two questions differ: RecordCount raises, while IsEmpty simply
    // answers true.
    EXPECT_THROW(cds.RecordCount(), rtl::EDatabaseError);
    EXPECT_TRUE(cds.IsEmpty());
}

TEST_F(Titles, ScrollWhileEditingPostsTheChange) {
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Alfa 2");
    cds.Next();
    // Checked before Names is called, because Names moves the cursor itself and could hide that it
    // was Next that posted the change.
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alfa 2", "Beta", "gama"}));
}

// NOME is left null, so Post refuses. The dataset stays in dsInsert, which lets the user fill in
// the field and post again.
TEST_F(Titles, RequiredFieldRefusesPost) {
    cds.FieldByName("NOME").SetRequired(true);
    cds.Append();
    cds.FieldByName("CODIGO").SetAsInteger(4);
    EXPECT_THROW(cds.Post(), rtl::EDatabaseError);
    EXPECT_EQ(cds.State(), dsInsert);
}

// Fixes the order in which handlers run, since application code depends on it. Append scrolls to
// the new row, so the scroll pair surrounds OnNewRecord and AfterInsert. Cancelling an edit does
// not move and logs no scroll, while Delete does.
TEST_F(Titles, EventOrderOfInsertAndPost) {
    std::vector<std::string> log;
    // The returned handler runs long after rec has returned, so it copies the name pointer and
    // holds a reference to log alone, which lives as long as the test.
    auto rec = [&](const char* name) { return [&log, name](TDataSet&) { log.push_back(name); }; };
    cds.BeforeInsert = rec("BeforeInsert");
    // Sets a field as real default-value handlers do, which works because the dataset already
    // accepts writes when OnNewRecord runs.
    cds.OnNewRecord = [&](TDataSet& ds) {
        log.push_back("OnNewRecord");
        ds.FieldByName("VALOR").SetAsFloat(0);
    };
    cds.AfterInsert = rec("AfterInsert");
    cds.BeforePost = rec("BeforePost");
    cds.AfterPost = rec("AfterPost");
    cds.BeforeScroll = rec("BeforeScroll");
    cds.AfterScroll = rec("AfterScroll");
    cds.BeforeEdit = rec("BeforeEdit");
    cds.AfterEdit = rec("AfterEdit");
    cds.BeforeDelete = rec("BeforeDelete");
    cds.AfterDelete = rec("AfterDelete");
    cds.BeforeCancel = rec("BeforeCancel");
    cds.Append();
    cds.FieldByName("CODIGO").SetAsInteger(4);
    cds.Post();
    cds.Edit();
    cds.Cancel();
    // The cursor is still on the record posted above, so this removes CODIGO 4 and the count
    // returns from 4 to 3.
    cds.Delete();
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                             "AfterScroll", "BeforePost", "AfterPost", "BeforeEdit", "AfterEdit",
                                             "BeforeCancel", "BeforeDelete", "BeforeScroll", "AfterDelete",
                                             "AfterScroll"}));
    EXPECT_EQ(cds.RecordCount(), 3);
}

// A handler vetoes an action by calling Abort, and the EAbort leaves Post. Nothing typed is lost:
// the state stays dsEdit with "Typed" and -1 in place, so correcting VALOR to 5 is enough for the
// second Post to pass.
TEST_F(Titles, AbortInBeforePostKeepsEditStateAndTypedValues) {
    cds.BeforePost = [](TDataSet& ds) {
        if (ds.FieldByName("VALOR").AsFloat() <= 0) rtl::Abort();
    };
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Typed");
    cds.FieldByName("VALOR").SetAsFloat(-1);
    EXPECT_THROW(cds.Post(), rtl::EAbort);
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Typed");
    EXPECT_EQ(cds.FieldByName("VALOR").AsFloat(), -1.0);
    cds.FieldByName("VALOR").SetAsFloat(5);
    cds.Post();
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Typed");
}

// An Abort in a Before handler must leave state, count and position as they were. The handlers
// stay attached from step to step, so those that would stop a later step first are set back to
// nullptr below.
TEST_F(Titles, AbortInOtherBeforeEventsStopsTheAction) {
    cds.BeforeDelete = [](TDataSet&) { rtl::Abort(); };
    EXPECT_THROW(cds.Delete(), rtl::EAbort);
    EXPECT_EQ(cds.RecordCount(), 3);
    cds.BeforeInsert = [](TDataSet&) { rtl::Abort(); };
    EXPECT_THROW(cds.Append(), rtl::EAbort);
    EXPECT_EQ(cds.State(), dsBrowse);
    cds.BeforeEdit = [](TDataSet&) { rtl::Abort(); };
    EXPECT_THROW(cds.Edit(), rtl::EAbort);
    EXPECT_EQ(cds.State(), dsBrowse);
    cds.BeforeScroll = [](TDataSet&) { rtl::Abort(); };
    EXPECT_THROW(cds.Next(), rtl::EAbort);
    EXPECT_EQ(cds.RecNo(), 1);
    // Both SetRecNo and Insert scroll, so this handler has to go before the OnNewRecord step can
    // reach its own Abort.
    cds.BeforeScroll = nullptr;
    cds.OnNewRecord = [](TDataSet&) { rtl::Abort(); };
    cds.BeforeInsert = nullptr;
    // By the time OnNewRecord aborts, the insert has already begun and must be undone. Row 2 is
    // used so that a return to the right record differs from a fall back to the first.
    cds.SetRecNo(2);
    EXPECT_THROW(cds.Insert(), rtl::EAbort);
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.RecNo(), 2);
}

// During an edit OldValue keeps the value from before it, 1234.5, while NewValue gives the 99 just
// set.
TEST_F(Titles, OldAndNewValueWhileEditing) {
    cds.Edit();
    cds.FieldByName("VALOR").SetAsFloat(99);
    EXPECT_EQ(cds.FieldByName("VALOR").OldValue().AsFloat(), 1234.5);
    EXPECT_EQ(cds.FieldByName("VALOR").NewValue().AsFloat(), 99.0);
    EXPECT_TRUE(cds.Modified());
    cds.Post();
    EXPECT_EQ(cds.FieldByName("VALOR").OldValue().AsFloat(), 99.0);  // no cache: posted is old
}

TEST_F(Titles, CalculatedFieldsFollowRecordsAndPosts) {
    // Closing a memory dataset drops its rows, so after Open it holds just the two added below.
    // The calculated field is declared while the dataset is closed.
    cds.Close();
    cds.AddField("DOBRO", ftFloat, 0, fkCalculated);
    cds.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName("DOBRO").SetAsFloat(ds.FieldByName("VALOR").AsFloat() * 2);
    };
    cds.Open();
    AddRow(1, "Alfa", 3, 0);
    AddRow(2, "Beta", 4, 0);
    cds.First();
    EXPECT_EQ(cds.FieldByName("DOBRO").AsFloat(), 6.0);
    cds.Next();
    EXPECT_EQ(cds.FieldByName("DOBRO").AsFloat(), 8.0);
    cds.Edit();
    // A calculated field takes values inside OnCalcFields and refuses them elsewhere, even in edit
    // state. The refused write leaves the edit open for the line that follows.
    EXPECT_THROW(cds.FieldByName("DOBRO").SetAsFloat(1), rtl::EDatabaseError);
    cds.FieldByName("VALOR").SetAsFloat(10);
    cds.Post();
    EXPECT_EQ(cds.FieldByName("DOBRO").AsFloat(), 20.0);
}

// Modified of a blob field tells whether the cache holds a change to it, kept per field: setting
// ANEXO leaves OBS unmodified. Post does not clear the flag, as the change is still waiting;
// CommitUpdates does.
TEST_F(Titles, BlobModifiedUntilCommit) {
    cds.Close();
    cds.AddField<TBlobField>("ANEXO");
    cds.AddField<TMemoField>("OBS");
    cds.SetCachedUpdates(true);
    cds.Open();
    AddRow(1, "Alfa", 3, 0);
    cds.CommitUpdates();
    auto& anexo = static_cast<TBlobField&>(cds.FieldByName("ANEXO"));
    EXPECT_FALSE(anexo.Modified());
    cds.Edit();
    anexo.SetAsBytes({1, 2, 3});
    EXPECT_TRUE(anexo.Modified());
    EXPECT_FALSE(static_cast<TBlobField&>(cds.FieldByName("OBS")).Modified());
    cds.Post();
    EXPECT_TRUE(anexo.Modified());
    EXPECT_EQ(anexo.AsBytes(), (rtl::Blob{1, 2, 3}));
    cds.CommitUpdates();
    EXPECT_FALSE(anexo.Modified());
}

// Follows one modified, one deleted and one inserted record through the cache. CancelUpdates must
// undo the three kinds together, with Beta back in its old place between the others.
TEST_F(Titles, CachedBookkeepingAndCancelUpdates) {
    cds.Close();
    cds.SetCachedUpdates(true);
    cds.Open();
    AddRow(1, "Alfa", 1, 0);
    AddRow(2, "Beta", 2, 0);
    AddRow(3, "gama", 3, 0);
    // Turns the three inserts into the starting point. Without it they would still be pending, and
    // CancelUpdates would have no committed rows to return to.
    cds.CommitUpdates();
    EXPECT_FALSE(cds.UpdatesPending());

    cds.SetRecNo(1);
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Alfa 2");
    cds.Post();
    EXPECT_EQ(cds.UpdateStatus(), usModified);
    // With cached updates on, OldValue still gives the committed value after Post, unlike in the
    // test without a cache, where the posted value becomes the old one.
    EXPECT_EQ(cds.FieldByName("NOME").OldValue().AsString(), "Alfa");
    cds.SetRecNo(2);
    cds.Delete();
    AddRow(4, "Delta", 4, 0);
    EXPECT_EQ(cds.UpdateStatus(), usInserted);
    EXPECT_TRUE(cds.UpdatesPending());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alfa 2", "gama", "Delta"}));

    cds.CancelUpdates();
    EXPECT_FALSE(cds.UpdatesPending());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alfa", "Beta", "gama"}));
}

// The insert was never committed, so deleting it removes the pending entry altogether. No deletion
// is left to apply.
TEST_F(Titles, DeleteOfACachedInsertLeavesNothingPending) {
    cds.Close();
    cds.SetCachedUpdates(true);
    cds.Open();
    AddRow(1, "Alfa", 1, 0);
    EXPECT_TRUE(cds.UpdatesPending());
    cds.Delete();
    EXPECT_FALSE(cds.UpdatesPending());
}

// A data-aware control as the UI layer builds it.
struct RecordingLink : TDataLink {
    std::vector<TDataEvent> events;
    // The request to post pending edits is no change of data.
    void DataEvent(TDataEvent e, TField*) override {
        if (e != deCheckBrowseMode) events.push_back(e);
    }
};

// Follows a change from the dataset through the data source to its link and its own handlers. A
// scroll reaches the link as one event, and a field change hands the field itself to OnDataChange.
TEST_F(Titles, DataSourceEventsAndDisableControls) {
    TDataSource ds(&cds);
    RecordingLink link;
    link.SetDataSource(&ds);
    int dataChanges = 0, stateChanges = 0;
    TField* changed = nullptr;
    ds.OnDataChange = [&](TDataSource&, TField* f) {
        ++dataChanges;
        changed = f;
    };
    ds.OnStateChange = [&](TDataSource&) { ++stateChanges; };

    cds.Next();
    EXPECT_EQ(link.events, (std::vector<TDataEvent>{deDataSetScroll}));
    cds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    cds.FieldByName("NOME").SetAsString("x");
    EXPECT_EQ(changed, &cds.FieldByName("NOME"));
    cds.Cancel();
    // Browse to edit and back makes two changes of state; the lower bound leaves room for further
    // notices.
    EXPECT_GE(stateChanges, 2);

    link.events.clear();
    dataChanges = 0;
    // The calls nest, so two of them need two calls of EnableControls. The loop in between scrolls
    // over three rows unheard, and the first EnableControls still delivers nothing.
    cds.DisableControls();
    cds.DisableControls();
    for (cds.First(); !cds.Eof(); cds.Next()) {
    }
    cds.EnableControls();
    EXPECT_TRUE(link.events.empty());
    // The outermost call tells the controls once that the data changed, in place of the scroll
    // events held back, so a grid redraws a single time after a long loop.
    cds.EnableControls();
    EXPECT_EQ(link.events, (std::vector<TDataEvent>{deDataSetChange}));
    EXPECT_EQ(dataChanges, 1);
}

// Either side may be destroyed first. A source that goes away clears the pointer in its link, and
// a dataset that goes away clears the one in its source, which then reports dsInactive.
TEST_F(Titles, LinksOutliveOrPrecedeTheirSource) {
    RecordingLink link;
    {
        TDataSource ds(&cds);
        link.SetDataSource(&ds);
    }
    EXPECT_EQ(link.DataSource(), nullptr);
    auto other = std::make_unique<TClientDataSet>();
    TDataSource ds2(other.get());
    other.reset();
    EXPECT_EQ(ds2.DataSet(), nullptr);
    EXPECT_EQ(ds2.State(), dsInactive);
}

// ValueAt counts rows from 0, unlike RecNo, which starts at 1. Row 0 is being edited and shows the
// unposted 7, while rows 3 and -1 lie outside the data and show as empty text. Reading must
// neither scroll nor post, or painting a grid would end the user's edit.
TEST_F(Titles, GridReadsOtherRowsWithoutScrolling) {
    int scrolls = 0;
    cds.AfterScroll = [&](TDataSet&) { ++scrolls; };
    TField& valor = cds.FieldByName("VALOR");
    cds.Edit();
    valor.SetAsFloat(7);
    struct Row {
        int row;
        const char* shown;
    } rows[] = {{0, "7,00"}, {1, "10,00"}, {2, "0,50"}, {3, ""}, {-1, ""}};
    for (const auto& r : rows) EXPECT_EQ(valor.FormatValue(cds.ValueAt(r.row, valor)), r.shown) << r.row;
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(cds.State(), dsEdit);
}

TEST(MemData, CopyFromAnotherDataSetAndEmpty) {
    TClientDataSet source;
    source.AddField("N", ftInteger);
    source.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        source.Append();
        source.FieldByName("N").SetAsInteger(i * 10);
        source.Post();
    }
    TMemTable copy;
    // The target has no fields and was never created: CopyFrom brings the structure as well as the
    // rows and leaves it open. EmptyDataSet later removes the rows and keeps it active.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.RecordCount(), 3);
    copy.Last();
    EXPECT_EQ(copy.FieldByName("N").AsInteger(), 30);
    copy.EmptyDataSet();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(copy.Active());
}

TEST(MemData, NoFieldsNoDataSet) {
    TClientDataSet cds("cdsVazio");
    EXPECT_THROW(cds.CreateDataSet(), rtl::EDatabaseError);
}

}  // namespace

namespace {

// Cheques of two accounts, some marked for printing.
struct Cheques : ::testing::Test {
    TClientDataSet cds{"TB_Work_Cheque"};
    void SetUp() override {
        cds.AddField("DOCUMENTO", ftInteger);
        cds.AddField("IMPRIME", ftInteger);
        cds.AddField("CONTA", ftInteger);
        cds.AddField("NOMINAL", ftString, 40);
        cds.AddField("EMISSAO", ftDate);
        cds.CreateDataSet();
        struct Row {
            int doc, imprime, conta;
            const char* nominal;
            int day;
        } rows[] = {{1, 1, 12, "Ana", 1}, {2, 0, 12, "Bruno", 2}, {3, 1, 13, "Carla", 3},
                    {4, 1, 12, nullptr, 4}, {5, 0, 13, "Davi", 5}};
        for (const auto& r : rows) {
            cds.Append();
            cds.FieldByName("DOCUMENTO").SetAsInteger(r.doc);
            cds.FieldByName("IMPRIME").SetAsInteger(r.imprime);
            cds.FieldByName("CONTA").SetAsInteger(r.conta);
            // Document 4 has no payee, so NOMINAL stays null. The null filters and the "null
            // first" sort depend on that row.
            if (r.nominal) cds.FieldByName("NOMINAL").SetAsString(r.nominal);
            cds.FieldByName("EMISSAO").SetAsDateTime(rtl::EncodeDate(2024, 3, r.day));
            cds.Post();
        }
    }
    // Joins the document numbers of the visible rows in order. They must stay single digits,
    // because the filter test takes the length of this text as the number of rows.
    std::string Docs() {
        std::string out;
        for (cds.First(); !cds.Eof(); cds.Next()) out += cds.FieldByName("DOCUMENTO").AsString();
        return out;
    }
};

// Field names and keywords match in either case, and numbers use a decimal point. IMPRIME 1 holds
// for 1, 3 and 4 and CONTA 12 for 1, 2 and 4, so "and" leaves "14". A null meets neither = nor <>
// against a text: document 4 is absent from both Carla rows and is found through NULL.
TEST_F(Cheques, FilterTexts) {
    struct Row {
        const char* filter;
        const char* docs;
    } rows[] = {
        {"(imprime = 1) and (conta = 12)", "14"},
        {"IMPRIME = 1 OR CONTA = 13", "1345"},
        {"not (imprime = 1)", "25"},
        {"NOMINAL = 'Carla'", "3"},
        {"NOMINAL <> 'Carla'", "125"},
        {"NOMINAL = NULL", "4"},
        {"NOMINAL IS NOT NULL", "1235"},
        {"DOCUMENTO >= 2 and DOCUMENTO < 4", "23"},
        {"DOCUMENTO > -1 and CONTA <= 12.5", "124"},
        {"EMISSAO > '03/03/2024'", "45"},
        {"[CONTA] = DOCUMENTO", ""},
    };
    // Switched on before there is a text: each SetFilter in the loop then takes effect at once,
    // and RecordCount counts the visible rows alone.
    cds.SetFiltered(true);
    for (const auto& r : rows) {
        cds.SetFilter(r.filter);
        EXPECT_EQ(Docs(), r.docs) << r.filter;
        EXPECT_EQ(cds.RecordCount(), static_cast<int>(std::string(r.docs).size())) << r.filter;
    }
    cds.SetFiltered(false);
    EXPECT_EQ(Docs(), "12345");
}

TEST_F(Cheques, UnreadableFilterRaisesAndKeepsTheOldOne) {
    cds.SetFilter("IMPRIME = 1");
    cds.SetFiltered(true);
    for (const char* bad : {"IMPRIME ==", "(IMPRIME = 1", "IMPRIME 1", "", "NOMINAL > NULL"}) {
        // An empty text is no mistake but the way to remove a filter, as the end of the test
        // shows, so it is left out of the ones that must raise.
        if (!*bad) continue;
        EXPECT_THROW(cds.SetFilter(bad), rtl::EDatabaseError) << bad;
    }
    EXPECT_EQ(Docs(), "134");
    // This text is well formed but names a field the dataset lacks. It is refused when set, and
    // both the old text and its result stay in force.
    EXPECT_THROW(cds.SetFilter("SALDO = 1"), rtl::EDatabaseError);
    EXPECT_EQ(cds.Filter(), "IMPRIME = 1");
    EXPECT_EQ(Docs(), "134");
    cds.SetFilter("");
    cds.SetFiltered(true);
    EXPECT_EQ(Docs(), "12345");
}

TEST_F(Cheques, OnFilterRecordAndChangesWhileFiltered) {
    // The handler returns true for a record to be shown. It takes the place of a filter text and
    // needs SetFiltered in the same way.
    cds.OnFilterRecord = [](TDataSet& ds) { return ds.FieldByName("CONTA").AsInteger() == 13; };
    cds.SetFiltered(true);
    EXPECT_EQ(Docs(), "35");
    cds.First();
    cds.Insert();  // goes before 3, stays there when the filter is lifted
    cds.FieldByName("DOCUMENTO").SetAsInteger(9);
    cds.FieldByName("CONTA").SetAsInteger(12);
    cds.Post();
    EXPECT_EQ(Docs(), "935") << "a posted record stays visible";
    // Record 9 has CONTA 12 and fails the handler, but posting does not hide it. Lifting the
    // filter shows where it really went: before 3 in the full order, and so after the hidden 1 and
    // 2.
    cds.SetFiltered(false);
    EXPECT_EQ(Docs(), "129345");
}

// The one pending insert has CONTA 12 and is hidden by the filter. UpdatesPending and
// CancelUpdates must look at hidden rows too, or changes would be lost from sight or left behind
// after a cancel.
TEST_F(Cheques, CachedChangesOfHiddenRowsStayPending) {
    cds.Close();
    cds.SetCachedUpdates(true);
    cds.Open();
    cds.Append();
    cds.FieldByName("DOCUMENTO").SetAsInteger(1);
    cds.FieldByName("CONTA").SetAsInteger(12);
    cds.Post();
    cds.SetFilter("CONTA = 13");
    cds.SetFiltered(true);
    EXPECT_TRUE(cds.IsEmpty());
    EXPECT_TRUE(cds.UpdatesPending());
    cds.CancelUpdates();
    EXPECT_FALSE(cds.UpdatesPending());
    cds.SetFiltered(false);
    EXPECT_TRUE(cds.IsEmpty());
}

}  // namespace

namespace {

// Fields separated by semicolons sort by the first, then the next: CONTA 12 holds 1, 2, 4 and
// CONTA 13 holds 3, 5, giving "12435". The rows run in sequence, as the last one expects the order
// the third left.
TEST_F(Cheques, IndexFieldNamesSortsAndKeepsSorted) {
    struct Row {
        const char* index;
        const char* docs;
    } rows[] = {
        {"NOMINAL", "41235"},  // null first
        {"CONTA;DOCUMENTO", "12435"},
        {"IMPRIME;EMISSAO", "25134"},
        {"", "25134"},  // no index: the order stays as it is
    };
    for (const auto& r : rows) {
        cds.SetIndexFieldNames(r.index);
        EXPECT_EQ(Docs(), r.docs) << r.index;
    }
    cds.SetIndexFieldNames("DOCUMENTO");
    cds.SetRecNo(2);
    cds.Edit();
    // The post moves the record to its new place: document 2 becomes 9 and goes from the second
    // row to the last.
    cds.FieldByName("DOCUMENTO").SetAsInteger(9);
    cds.Post();
    EXPECT_EQ(Docs(), "13459");
    cds.SetFilter("CONTA = 13");
    cds.SetFiltered(true);
    // Sorting covers hidden rows as well. Only 3 and 5 are visible now, but lifting the filter
    // shows the whole set by NOMINAL: null, Ana, Bruno (now 9), Carla, Davi.
    cds.SetIndexFieldNames("NOMINAL");
    EXPECT_EQ(Docs(), "35");
    cds.SetFiltered(false);
    EXPECT_EQ(Docs(), "41935");
    EXPECT_THROW(cds.SetIndexFieldNames("SALDO"), rtl::EDatabaseError);
}

}  // namespace
