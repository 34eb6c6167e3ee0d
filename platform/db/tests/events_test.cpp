// Event order and state details of a memory dataset: scrolls of a cancelled
// insert, Bof and Eof seen by AfterScroll, Post outside editing, refresh,
// required fields, defaults, calculated fields and partial filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/MemData.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// Records the events a memory dataset fires and compares them, with state and cursor, against what
// navigation, cancelling, posting and refreshing should produce. The fixture loads three records
// and returns to the first before it attaches its handlers, so the log starts empty. The handlers
// append to that one shared log, which a test clears just before the action it measures. Further
// tests use the same records for required fields, calculated fields and filters with a trailing
// star.
struct Events : ::testing::Test {
    TClientDataSet cds{"cdsTitulos"};
    std::vector<std::string> log;
    void SetUp() override {
        cds.AddField("CODIGO", ftInteger);
        cds.AddField("NOME", ftString, 40);
        cds.AddField("VALOR", ftFloat);
        cds.CreateDataSet();
        for (auto [code, name] : {std::pair{1, "Alfa"}, {2, "Beta"}, {3, "Gama"}}) {
            cds.Append();
            cds.FieldByName("CODIGO").SetAsInteger(code);
            cds.FieldByName("NOME").SetAsString(name);
            cds.Post();
        }
        cds.First();
        // Builds a handler that adds a fixed name to the log. It copies the name pointer, because
        // the handler runs after record has returned.
        auto record = [this](const char* name) {
            return [this, name](TDataSet&) { log.push_back(name); };
        };
        cds.BeforeScroll = record("BeforeScroll");
        // Bof and Eof are read while the event runs, so the suffix proves that the flags are
        // already settled when AfterScroll handlers see the cursor.
        cds.AfterScroll = [this](TDataSet& d) {
            log.push_back(std::string("AfterScroll") + (d.Bof() ? " bof" : "") + (d.Eof() ? " eof" : ""));
        };
        cds.BeforeCancel = record("BeforeCancel");
        cds.AfterCancel = record("AfterCancel");
        cds.BeforeRefresh = record("BeforeRefresh");
        cds.BeforePost = record("BeforePost");
    }
};

TEST_F(Events, ScrollEventsAndWhereTheySeeTheCursor) {
    struct Case {
        const char* name;
        // A plain function pointer: the actions cannot capture anything and work on the dataset
        // they are given.
        void (*action)(TDataSet&);
        std::vector<std::string> expected;
    } cases[] = {
        {"Cancel of an insert scrolls",
         [](TDataSet& d) {
             // Starting an insert and cancelling it each move the cursor, so two scroll pairs are
             // logged. After the cancel the cursor is back on record 1, but without "bof", as that
             // flag belongs to First or a failed Prior.
             d.Insert();
             d.Cancel();
         },
         {"BeforeScroll", "AfterScroll", "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {"Delete of an insert cancels it",
         [](TDataSet& d) {
             d.Append();
             // In insert state there is no stored record to remove, so Delete takes the path of
             // Cancel and logs the same events. The count of 3 checked below proves that no
             // neighbour was deleted.
             d.Delete();
         },
         {"BeforeScroll", "AfterScroll", "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {"Cancel of an edit does not scroll",
         [](TDataSet& d) {
             d.Edit();
             d.Cancel();
         },
         {"BeforeCancel", "AfterCancel"}},
        {"First", [](TDataSet& d) { d.First(); }, {"BeforeScroll", "AfterScroll bof"}},
        {"Last", [](TDataSet& d) { d.Last(); }, {"BeforeScroll", "AfterScroll eof"}},
        {"an untouched insert with defaults is dropped on a scroll",
         [](TDataSet& d) {
             // The log has no BeforePost: Next cancels the untouched insert and then makes its own
             // move from record 1 to 2, which adds the last scroll pair.
             d.Insert();
             d.Next();
         },
         {"BeforeScroll", "AfterScroll", "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll",
          "BeforeScroll", "AfterScroll"}},
        // BeforeScroll runs where there is nowhere to move; AfterScroll does not
        {"Next at the end",
         [](TDataSet& d) {
             d.Last();
             d.Next();
         },
         {"BeforeScroll", "AfterScroll eof", "BeforeScroll"}},
        {"Prior at the start", [](TDataSet& d) { d.Prior(); }, {"BeforeScroll"}},
        {"Locate found", [](TDataSet& d) { d.Locate("CODIGO", {rtl::Variant(2)}); }, {"BeforeScroll", "AfterScroll"}},
        {"Locate not found", [](TDataSet& d) { d.Locate("CODIGO", {rtl::Variant(9)}); }, {"BeforeScroll"}},
        {"Locate while editing scrolls first, then posts",
         [](TDataSet& d) {
             // Locate announces the scroll before it posts the pending edit, so BeforePost falls
             // between the two scroll events.
             d.Edit();
             d.FieldByName("VALOR").SetAsFloat(5);
             d.Locate("CODIGO", {rtl::Variant(3)});
         },
         {"BeforeScroll", "BeforePost", "AfterScroll"}},
        {"Lookup while editing posts and stays",
         [](TDataSet& d) {
             // Lookup posts the pending edit too, but it reads the other record without moving, so
             // no scroll is logged and CODIGO is still 1.
             d.Edit();
             d.FieldByName("VALOR").SetAsFloat(6);
             EXPECT_EQ(d.Lookup("CODIGO", {rtl::Variant(2)}, "NOME").AsString(), "Beta");
             EXPECT_EQ(d.FieldByName("CODIGO").AsInteger(), 1);
         },
         {"BeforePost"}},
    };
    // A default set here must not count as typed input, or the abandoned insert would be posted
    // with VALOR 10 in place of being dropped.
    cds.OnNewRecord = [](TDataSet& d) { d.FieldByName("VALOR").SetAsFloat(10); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one dataset, so each starts from record 1. The log is cleared after
        // First, whose own scroll would otherwise be recorded.
        cds.First();
        log.clear();
        c.action(cds);
        EXPECT_EQ(log, c.expected);
        // These two checks hold for the whole table: no action may leave a record behind or an
        // edit open, which the next case also relies on.
        EXPECT_EQ(cds.RecordCount(), 3);
        EXPECT_EQ(cds.State(), dsBrowse);
    }
}

TEST_F(Events, OpenPostAndRecordCountStates) {
    TClientDataSet copy;
    EXPECT_THROW(copy.RecordCount(), rtl::EDatabaseError);
    EXPECT_TRUE(copy.IsEmpty());
    // CopyFrom fills and opens a dataset that had no fields. The cursor must then stand on the
    // first record as after a normal Open, with Bof true and Eof false.
    copy.CopyFrom(cds);
    EXPECT_TRUE(copy.Bof()) << "right after Open";
    EXPECT_FALSE(copy.Eof());
    try {
        // The fixture leaves the dataset browsing, so there is nothing to post. Post raises and
        // does not pass silently, and the message starts with the dataset's name.
        cds.Post();
        FAIL() << "Post in browse state";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "cdsTitulos: Dataset not in edit or insert mode");
    }
    cds.Next();
    EXPECT_FALSE(cds.Bof());
}

// Refresh posts the pending edit itself, after BeforeRefresh has run. With the order on NOME, Beta
// stands at row 2; renamed to Zeta it sorts behind Gama, so the same record, CODIGO 2, ends at row
// 3.
TEST_F(Events, RefreshRunsBeforeTheImplicitPostAndKeepsTheRecord) {
    cds.FieldByName("CODIGO").SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    cds.SetIndexFieldNames("NOME");
    cds.Locate("CODIGO", 2);
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Zeta");  // moves to the end of the order
    // Drops the scroll events of the Locate above. The expected log therefore also shows that
    // Refresh reports no scroll, although the row number changes.
    log.clear();
    cds.Refresh();
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeRefresh", "BeforePost"}));
    EXPECT_EQ(cds.FieldByName("CODIGO").AsInteger(), 2) << "the same record, not the same row number";
    EXPECT_EQ(cds.RecNo(), 3);
}

// The message names the display label where one is set and the field name otherwise. A required
// field that is read-only does not block Post, since the user has no way to fill it in.
TEST_F(Events, RequiredFieldsNameTheirLabelAndSkipReadOnlyOnes) {
    struct Case {
        const char* field;
        bool readOnly;
        const char* message;  // empty: posts
    } cases[] = {
        {"NOME", false, "Campo 'Nome do titulo' deve ter um valor"},
        {"NOME", true, ""},
        {"VALOR", false, "Campo 'VALOR' deve ter um valor"},
    };
    cds.FieldByName("NOME").SetDisplayLabel("Nome do titulo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + std::string(c.readOnly ? " read-only" : ""));
        TField& f = cds.FieldByName(c.field);
        f.SetRequired(true);
        cds.Append();
        cds.FieldByName("CODIGO").SetAsInteger(9);
        f.SetReadOnly(c.readOnly);
        if (*c.message) {
            try {
                cds.Post();
                ADD_FAILURE() << "posted";
            } catch (const rtl::EDatabaseError& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            // The refused Post leaves the insert open, so it is cancelled here. The other branch
            // deletes its posted row for the same reason: the next case begins with the three
            // original records.
            cds.Cancel();
        } else {
            EXPECT_NO_THROW(cds.Post());
            cds.Delete();
        }
        // The flags outlive the case. If NOME stayed required, the VALOR case would have two empty
        // required fields and could raise the wrong message.
        f.SetRequired(false);
        f.SetReadOnly(false);
    }
}

// While AutoCalcFields is on, setting a field recalculates at once: VALOR 21 gives DOBRO 42 before
// there is a post, and 5 then gives 10.
TEST_F(Events, CalculatedFieldsFollowEveryChangeWhileEditing) {
    cds.Close();
    cds.AddField("DOBRO", ftFloat, 0, fkCalculated);
    int calculations = 0;
    cds.OnCalcFields = [&](TDataSet& d) {
        ++calculations;
        d.FieldByName("DOBRO").SetAsFloat(d.FieldByName("VALOR").AsFloat() * 2);
    };
    cds.Open();
    cds.Append();
    cds.FieldByName("VALOR").SetAsFloat(21);
    EXPECT_EQ(cds.FieldByName("DOBRO").AsFloat(), 42.0) << "before the post";
    cds.FieldByName("VALOR").SetAsFloat(5);
    EXPECT_EQ(cds.FieldByName("DOBRO").AsFloat(), 10.0);
    cds.Cancel();
    cds.SetAutoCalcFields(false);
    cds.Append();
    // Reset after Append, so that a calculation made while the new row was set up is not counted.
    // What follows measures the field change alone.
    calculations = 0;
    cds.FieldByName("VALOR").SetAsFloat(7);
    EXPECT_EQ(calculations, 0);
    cds.Post();
    EXPECT_EQ(cds.FieldByName("DOBRO").AsFloat(), 14.0) << "after the post in any case";
}

// A star at the end compares the beginning of the value: 'Al*' finds Alfa and <> gives the other
// two. The star alone leaves an empty beginning, which fits the three names. Without a star the
// whole text must match, so 'Alf' finds nothing.
TEST_F(Events, TrailingStarInAFilterComparesTheBeginning) {
    struct Case {
        const char* filter;
        std::vector<std::string> names;
    } cases[] = {
        {"NOME = 'Al*'", {"Alfa"}},
        {"NOME <> 'Al*'", {"Beta", "Gama"}},
        {"NOME = '*'", {"Alfa", "Beta", "Gama"}},
        {"NOME = 'Alfa'", {"Alfa"}},
        {"NOME = 'Alf'", {}},
    };
    cds.SetFiltered(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        cds.SetFilter(c.filter);
        std::vector<std::string> names;
        for (cds.First(); !cds.Eof(); cds.Next()) names.push_back(cds.FieldByName("NOME").AsString());
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
