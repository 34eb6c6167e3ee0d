// A new database made from the schema scripts, where a script's columns are
// added together, holds what running each statement on its own gives: the
// same objects with the same texts, columns and rows; and the demo, whose
// INSERT texts of one shape share their statement, the rows each text
// compiled on its own writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/Scripts.h"

namespace {

std::string Text(sqlite3_stmt* st, int i) {
    const unsigned char* v = sqlite3_column_text(st, i);
    return v ? reinterpret_cast<const char*>(v) : "<null>";
}

// Every object of the file with its text, then each table's columns and
// rows; the record of the scripts applied is left out (one way records each
// statement as a script of its own).
std::vector<std::string> Dump(db::Connection& c) {
    sqlite3* h = c.Handle();
    std::vector<std::string> out, tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema ORDER BY type, name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back(Text(st, 0) + "|" + Text(st, 1) + "|" + Text(st, 2) + "|" + Text(st, 3));
        if (Text(st, 0) == "table" && Text(st, 1) != "KORVA.VERSAO_SCRIPT") tables.push_back(Text(st, 1));
    }
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
        for (const std::string& sql : {"SELECT * FROM pragma_table_info('" + t + "')", "SELECT * FROM \"" + t + "\""}) {
            sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
            std::vector<std::string> rows;
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row = t + ":";
                for (int i = 0; i < sqlite3_column_count(st); ++i) row += Text(st, i) + ";";
                rows.push_back(row);
            }
            sqlite3_finalize(st);
            std::sort(rows.begin(), rows.end());
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

TEST(SchemaScripts, AddingAScriptsColumnsTogetherGivesWhatOneStatementAtATimeGives) {
    database::RegisterRoutines();
    auto together = db::Connection::Open(":memory:");
    database::CreateOrUpgrade(*together);

    // Each statement as a script of its own, in the same order and, as a new
    // database is made, in one transaction.
    std::deque<std::string> texts;
    std::vector<database::Script> one;
    for (const database::Script& s : database::SchemaScripts()) {
        const std::vector<std::string> statements = database::SplitStatements(s.text);
        for (size_t i = 0; i < statements.size(); ++i) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "#%05zu", i);
            texts.push_back(std::string(s.name) + suffix);
            const char* name = texts.back().c_str();
            texts.push_back(statements[i]);
            one.push_back({name, texts.back().c_str()});
        }
    }
    auto alone = db::Connection::Open(":memory:");
    alone->StartTransaction();
    database::ApplyScripts(*alone, one, "");
    alone->Commit();

    const std::vector<std::string> a = Dump(*together), b = Dump(*alone);
    ASSERT_GT(a.size(), 1000u);
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << "first difference:\n  together: " << a[i] << "\n  alone:    " << b[i];
            break;
        }
}

void ExpectSame(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    EXPECT_EQ(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << "first difference:\n  " << a[i] << "\n  " << b[i];
            break;
        }
}

TEST(SchemaScripts, TheDemoHoldsWhatEachTextCompiledOnItsOwnWrites) {
    database::RegisterRoutines();
    auto shared = db::Connection::Open(":memory:");
    database::CreateOrUpgrade(*shared);
    database::LoadDemo(*shared);
    db::OpenOptions own;
    own.shareInsertShapes = false;
    auto alone = db::Connection::Open(":memory:", own);
    database::CreateOrUpgrade(*alone);
    database::LoadDemo(*alone);
    const std::vector<std::string> a = Dump(*shared);
    ASSERT_GT(a.size(), 3000u);
    ExpectSame(a, Dump(*alone));
}

}  // namespace
