// A descendant's own record filters on the cursor and its clones, and Locate
// that finds its first candidate through the current index.
#include <gtest/gtest.h>

#include "DatasetFixture.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/Strings.h"

namespace {

// Checks that filters added with AddOwnFilter hide rows wherever the table is read, and that
// Locate under an index lands on the row a full walk would find first. A filter receives a raw
// record and hands it to JudgeFilterRecord, which lets the field objects read that record while
// the judge runs. The handle from AddOwnFilter switches or removes the filter later. Each test
// starts from the open students table ordered by NOMBRE, so expected names are alphabetical.
class OwnFilters : public DatasetFixture {
protected:
    TTable* Table = nullptr;
    void SetUp() override {
        DatasetFixture::SetUp();
        MakeStudents();
        Table = NewTable("alumnos", "NOMBRE");
        Table->Open();
    }
    // Keeps the rows whose TNC begins with M1A, reading it through the field.
    int KeepM1A() {
        return Table->AddOwnFilter([this](const char* Record) {
            return Table->JudgeFilterRecord(
                Record, [this] { return Table->FieldByName("TNC")->AsString() == "M1A"; });
        });
    }
};

TEST_F(OwnFilters, HideRecordsOnTheCursorAndOnItsClones) {
    int handle = KeepM1A();
    ASSERT_GT(handle, 0);
    Table->Refresh();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Eva", "Luis", "Pedro"}));
    EXPECT_EQ(Table->RecordCount(), 3);
    // Locate and Lookup read a clone of the cursor: the filter holds there too,
    // whatever Filtered says.
    EXPECT_FALSE(Table->Filtered());
    // Ana is one of the five students but not in M1A, so the filter alone makes this search fail.
    EXPECT_FALSE(Table->Locate("NOMBRE", "Ana", {}));
    EXPECT_TRUE(Table->Lookup("NOMBRE", "Ana", "N").IsNull());
    EXPECT_TRUE(Table->Locate("NOMBRE", "Pedro", {}));
    // A text filter on top combines with it.
    Table->SetFilter("NOTA > 6");
    Table->SetFiltered(true);
    // Pedro passes the own filter but not NOTA > 6, so a row must satisfy both.
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Eva", "Luis"}));
    Table->SetFiltered(false);

    // Switching off keeps the filter registered: the same handle brings it back below, and the
    // count goes 3, 5, 3.
    Table->SetOwnFilterActive(handle, false);
    Table->Refresh();
    EXPECT_EQ(Table->RecordCount(), 5);
    EXPECT_TRUE(Table->Locate("NOMBRE", "Ana", {}));
    Table->SetOwnFilterActive(handle, true);
    Table->First();
    EXPECT_EQ(Table->RecordCount(), 3);
    Table->RemoveOwnFilter(handle);
    Table->First();
    EXPECT_EQ(Table->RecordCount(), 5);
}

TEST_F(OwnFilters, GoWithTheCursorAndNeedOne) {
    KeepM1A();
    Table->Close();
    Table->Open();
    EXPECT_EQ(Table->RecordCount(), 5);  // a new cursor starts without them
    Table->Close();
    // A closed table has no cursor to hold the filter, so the handle is 0; real handles are
    // positive.
    EXPECT_EQ(Table->AddOwnFilter([](const char*) { return false; }), 0);
}

TEST_F(OwnFilters, JudgeReadsTheJudgedRecordAndLeavesTheCurrentOne) {
    Table->Locate("NOMBRE", "Juan", {});
    std::vector<AnsiString> judged;
    Table->AddOwnFilter([&](const char* Record) {
        return Table->JudgeFilterRecord(Record, [&] {
            judged.push_back(Table->FieldByName("NOMBRE")->AsString());
            return true;
        });
    });
    Table->Refresh();
    // Proves the judge ran; otherwise the two checks below would pass without testing anything.
    EXPECT_FALSE(judged.empty());
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Juan");
    EXPECT_EQ(Table->State(), dsBrowse);
}

// A judge that looks up another row of the same table (the look-up judges
// the rows it reads too) still reads its own record afterwards.
TEST_F(OwnFilters, AJudgeThatLooksUpAnotherRowKeepsItsOwnRecord) {
    // Lookup runs this same filter on the rows it reads. The flag makes those nested calls accept
    // every row, which stops endless recursion and lets Ana be found although the outer judge
    // rejects her.
    bool inner = false;
    std::vector<AnsiString> changed;
    Table->AddOwnFilter([&](const char* Record) {
        if (inner) return Table->JudgeFilterRecord(Record, [&] { return true; });
        return Table->JudgeFilterRecord(Record, [&] {
            const AnsiString before = Table->FieldByName("NOMBRE")->AsString();
            inner = true;
            const TVariant tnc = Table->Lookup("NOMBRE", "Ana", "TNC");
            inner = false;
            const AnsiString after = Table->FieldByName("NOMBRE")->AsString();
            // An entry such as "Luis -> Ana" would mean the fields stayed on the looked-up row; a
            // null TNC means the lookup missed Ana.
            if (after != before || tnc.IsNull()) changed.push_back(before + " -> " + after);
            return after != "Ana";
        });
    });
    Table->Refresh();
    EXPECT_EQ(changed, std::vector<AnsiString>{});
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_EQ(Table->State(), dsBrowse);
}

// Locate through the index finds what a walk of every record finds: the first
// matching record in the current order.
TEST_F(OwnFilters, LocateByTheIndexFindsTheFirstMatchInOrder) {
    CreateTable("gente", {{"NOMBRE", ftString, 12}, {"N", ftFloat}},
                {{"NOMBRE", "NOMBRE"},
                 {"NOMBREI", "NOMBRE", {ixCaseInsensitive}},
                 {"NOMBRED", "NOMBRE", {ixDescending}},
                 {"N", "N"}});
    // Holds repeated names, names differing only in case or accent, a longer name sharing a
    // prefix, and a repeated N, so several searches have more than one candidate.
    AddRows("gente", {{{"NOMBRE", "ana"}, {"N", "3"}},
                      {{"NOMBRE", "Ana"}, {"N", "1"}},
                      {{"NOMBRE", "Anabel"}, {"N", "2"}},
                      {{"NOMBRE", "Bea"}, {"N", "2"}},
                      {{"NOMBRE", "\xC1ngel"}, {"N", "5"}},
                      {{"NOMBRE", "\xE1ngel"}, {"N", "4"}},
                      {{"NOMBRE", "Ana"}, {"N", "6"}}});
    TTable* table = NewTable("gente");
    table->Open();
    struct Case {
        const char* Field;
        TVariant Value;
        TLocateOptions Options;
    } cases[] = {
        {"NOMBRE", "Ana", {}},
        {"NOMBRE", "ana", {}},
        {"NOMBRE", "An", {loPartialKey}},
        {"NOMBRE", "an", {loPartialKey, loCaseInsensitive}},
        {"NOMBRE", "ANA", {loCaseInsensitive}},
        {"NOMBRE", "\xE1ng", {loPartialKey, loCaseInsensitive}},
        {"NOMBRE", "Zoe", {}},
        {"NOMBRE", "", {loPartialKey}},
        {"N", "2", {}},
        {"N", 6.0, {}},
        {"N", "2,0", {}},
        {"N", "x", {}},
    };
    // Every search runs under every order, so the searched field is often not the one the index is
    // built on.
    for (const char* index : {"", "NOMBRE", "NOMBREI", "NOMBRED", "N"}) {
        table->SetIndexName(index);
        for (const Case& c : cases) {
            const std::string what = std::string(index) + " " + c.Field + "=" + VarToStr(c.Value);
            table->First();
            bool found = table->Locate(c.Field, c.Value, c.Options);
            // The same question, asked of every record in the table's order.
            AnsiString expected;
            // Taken before the walk below moves the cursor; an empty bookmark stands for not
            // found.
            TBookmark bookmark = found ? table->GetBookmark() : TBookmark();
            for (table->First(); !table->Eof(); table->Next()) {
                TField* field = table->FieldByName(c.Field);
                AnsiString value = field->AsString(), wanted = VarToStr(c.Value);
                bool match;
                if (field->DataType() == ftFloat) {
                    double number;
                    // A text must parse first: "2,0" equals 2, while "x" fails and matches no row.
                    match = c.Value.VarType() == varString
                                ? TextToFloat(wanted, number) && number == field->AsFloat()
                                : c.Value.AsFloat() == field->AsFloat();
                } else {
                    if (c.Options.Contains(loCaseInsensitive)) {
                        value = AnsiUpperCase(value);
                        wanted = AnsiUpperCase(wanted);
                    }
                    // "An" is compared with the first two characters of "Anabel"; an empty partial
                    // key compares none and matches the first row.
                    match = c.Options.Contains(loPartialKey) ? value.compare(0, wanted.size(), wanted) == 0
                                                             : value == wanted;
                }
                if (match) {
                    expected = table->GetBookmark();
                    break;
                }
            }
            EXPECT_EQ(found, !expected.empty()) << what;
            // Bookmarks tell apart rows with equal names: under index N, "Ana" must be the row
            // with N 1, not N 6.
            EXPECT_EQ(bookmark, expected) << what;
        }
    }
}
}  // namespace
