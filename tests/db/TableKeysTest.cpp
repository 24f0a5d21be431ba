// Orders, keys, ranges, Locate, filters and bookmarks of a table.
#include <gtest/gtest.h>

#include "DatasetFixture.h"
#include "platform/rtl/StringList.h"

namespace {

class TableKeys : public DatasetFixture {
protected:
    TTable* Table = nullptr;
    void SetUp() override {
        DatasetFixture::SetUp();
        MakeStudents();
        Table = NewTable("alumnos", "N");
        Table->Open();
    }
    AnsiString Name() const { return Table->FieldByName("NOMBRE")->AsString(); }
    // Makes the students the detail of a table of courses, by course, and
    // returns the master's data source. The last course, M2, has no student:
    // Juan's M2A only begins with its code.
    TDataSource* FollowCourses() {
        CreateTable("cursos", {{"TNC", ftString, 4}}, {{"TNC", "TNC"}});
        AddRows("cursos", {{{"TNC", "M1A"}}, {{"TNC", "M1B"}}, {{"TNC", "M2"}}});
        TTable* master = NewTable("cursos", "TNC");
        auto* source = NewComponent<TDataSource>(Form);
        source->SetDataSet(master);
        master->Open();
        Table->Close();
        Table->SetIndexName("TNC");
        Table->SetMasterSource(source);
        Table->SetMasterFields("TNC");
        Table->Open();
        return source;
    }
};

TEST_F(TableKeys, OrdersByTagsAndFieldLists) {
    struct TCase {
        const char* IndexName;
        const char* IndexFieldNames;
        TNames Names;
    };
    std::vector<TCase> cases = {
        {"", "", {"Luis", "Ana", "Pedro", "Eva", "Juan"}},  // record order
        {"NOMBRE", "", {"Ana", "Eva", "Juan", "Luis", "Pedro"}},
        {"nombre", "", {"Ana", "Eva", "Juan", "Luis", "Pedro"}},      // tag names in any case
        {"NOTAD", "", {"Ana", "Eva", "Luis", "Pedro", "Juan"}},       // descending; equal keys by record
        {"", "TNC;NOMBRE", {"Eva", "Luis", "Pedro", "Ana", "Juan"}},  // an order kept in memory
        {"", "TNC", {"Luis", "Pedro", "Eva", "Ana", "Juan"}},
    };
    for (const auto& c : cases) {
        if (*c.IndexFieldNames) Table->SetIndexFieldNames(c.IndexFieldNames);
        else Table->SetIndexName(c.IndexName);
        EXPECT_EQ(Column(Table, "NOMBRE"), c.Names) << c.IndexName << c.IndexFieldNames;
    }
    // A refused switch changes nothing, from a tag or from a field list:
    // neither the order nor the one the table opens in again.
    for (const auto& c : {cases[1], cases[5]}) {
        if (*c.IndexFieldNames) Table->SetIndexFieldNames(c.IndexFieldNames);
        else Table->SetIndexName(c.IndexName);
        EXPECT_THROW(Table->SetIndexName("NOEXISTE"), EDatabaseError);
        EXPECT_EQ(Table->IndexName(), c.IndexName);
        EXPECT_EQ(Table->IndexFieldNames(), c.IndexFieldNames);
        Table->Close();
        Table->Open();
        EXPECT_EQ(Column(Table, "NOMBRE"), c.Names) << c.IndexName << c.IndexFieldNames;
    }
}

TEST_F(TableKeys, SwitchingTheIndexKeepsTheCurrentRecord) {
    Table->Next();
    Table->Next();  // Pedro
    Table->SetIndexName("NOMBRE");
    EXPECT_EQ(Name(), "Pedro");
    Table->Prior();
    EXPECT_EQ(Name(), "Luis");
    EXPECT_EQ(Table->IndexFieldCount(), 1);
    EXPECT_EQ(Table->IndexFields(0), Table->FieldByName("NOMBRE"));
    EXPECT_TRUE(Table->MapsToIndex({Table->FieldByName("NOMBRE")}, false));
    EXPECT_FALSE(Table->MapsToIndex({Table->FieldByName("NOMBRE")}, true));  // the tag keeps case
    EXPECT_FALSE(Table->MapsToIndex({Table->FieldByName("TNC")}, false));
}

TEST_F(TableKeys, IndexDefsListTheTags) {
    Table->IndexDefs()->Update();
    ASSERT_EQ(Table->IndexDefs()->Count(), 4);
    TIndexDef* desc = Table->IndexDefs()->Find("notad");
    EXPECT_EQ(desc->Fields(), "NOTA");
    EXPECT_TRUE(desc->Options().Contains(ixDescending));
    EXPECT_EQ(Table->IndexDefs()->GetIndexForFields("nombre", false)->Name(), "NOMBRE");
    EXPECT_EQ(Table->IndexDefs()->GetIndexForFields("NOMBRE", true), nullptr);
    TStringList names;
    Table->GetIndexNames(names);
    EXPECT_EQ(names.Count(), 4);
}

// A table made from another's definitions, its field and index definitions
// assigned, gets the other's tags: each by its name, on its fields, in its
// direction; a tag on an expression keeps its expression.
TEST_F(TableKeys, ATableMadeFromAnothersDefinitionsHasItsTags) {
    Table->FieldDefs()->Update();
    Table->IndexDefs()->Update();
    Table->IndexDefs()->Add("TNCNOM", "TNC+NOMBRE", {ixExpression});
    TTable* copy = NewTable("copia");
    copy->SetTableType(ttDBase);
    copy->FieldDefs()->Assign(Table->FieldDefs());
    copy->SetIndexDefs(Table->IndexDefs());
    copy->CreateTable();
    copy->SetIndexName("NOTAD");
    copy->Open();
    copy->IndexDefs()->Update();
    TNames tags;
    for (int i = 0; i < copy->IndexDefs()->Count(); ++i) {
        const TIndexDef* def = copy->IndexDefs()->Items(i);
        tags.push_back(def->Name() + " " + def->Fields() +
                       (def->Options().Contains(ixDescending) ? " descending" : ""));
    }
    EXPECT_EQ(tags,
              (TNames{"N N", "NOMBRE NOMBRE", "TNC TNC", "NOTAD NOTA descending", "TNCNOM TNC;NOMBRE"}));
}

TEST_F(TableKeys, FindKeyAndFindNearest) {
    struct TCase {
        const char* Index;
        TKeyValues Key;
        bool Nearest;
        bool Found;
        const char* Name;  // where the table stands afterwards
    };
    std::vector<TCase> cases = {
        {"N", {3}, false, true, "Pedro"},
        {"N", {3.0}, false, true, "Pedro"},
        {"N", {"4"}, false, true, "Eva"},  // a text key on a numeric tag
        {"N", {9}, false, false, "Eva"},   // not found: no move
        {"NOMBRE", {"Juan"}, false, true, "Juan"},
        {"NOMBRE", {"Jua"}, false, false, "Juan"},  // exact means the whole text
        {"NOMBRE", {"Jua"}, true, true, "Juan"},
        {"NOMBRE", {"F"}, true, true, "Juan"},
        {"NOMBRE", {"Z"}, true, true, "Pedro"},  // after every key: the last record
        {"NOTAD", {7}, true, true, "Luis"},
        {"NOTAD", {8}, true, true, "Luis"},     // descending: the first key not before 8
        {"TNC", {"M1A"}, false, true, "Luis"},  // equal keys: the first in record order
    };
    for (const auto& c : cases) {
        Table->SetIndexName(c.Index);
        bool found = true;
        if (c.Nearest) Table->FindNearest(c.Key);
        else found = Table->FindKey(c.Key);
        EXPECT_EQ(found, c.Found) << c.Index << " " << c.Name;
        EXPECT_EQ(Name(), c.Name) << c.Index;
    }
    EXPECT_THROW(Table->FindKey({"M1A", "x"}), EDatabaseError);  // more values than fields
    Table->SetIndexName("");
    EXPECT_THROW(Table->FindKey({1}), EDatabaseError);  // no index
}

TEST_F(TableKeys, KeySearchesHonourTheFilter) {
    Table->SetIndexName("NOMBRE");
    Table->SetFilter("TNC='M1A'");
    Table->SetFiltered(true);
    EXPECT_FALSE(Table->FindKey({"Ana"}));  // M1B: filtered out
    EXPECT_TRUE(Table->FindKey({"Pedro"}));
    Table->FindNearest({"A"});
    EXPECT_EQ(Name(), "Eva");
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Eva", "Luis", "Pedro"}));
}

TEST_F(TableKeys, SetKeyGotoKeyAndEditKey) {
    Table->SetIndexName("NOMBRE");
    Table->SetKey();
    EXPECT_EQ(Table->State(), dsSetKey);
    Table->FieldByName("NOMBRE")->SetAsString("Eva");
    EXPECT_TRUE(Table->GotoKey());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Name(), "Eva");
    Table->EditKey();
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Eva");  // the key buffer keeps the last key
    Table->FieldByName("NOMBRE")->SetAsString("Lu");
    Table->GotoNearest();
    EXPECT_EQ(Name(), "Luis");
    Table->SetKey();
    Table->FieldByName("NOMBRE")->SetAsString("Zoe");
    Table->Cancel();  // the key typed is thrown away
    EXPECT_EQ(Table->State(), dsBrowse);
    Table->EditKey();
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Lu");
    Table->Cancel();
    // The key goes with the closing: the table opened again has none to go
    // to, and an edit of its key starts empty.
    Table->Close();
    Table->Open();
    Table->GotoNearest();
    EXPECT_EQ(Name(), "Ana");
    Table->EditKey();
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "");
    Table->Cancel();
}

// A text searched for the nearest is the start of a name: in a descending
// order "Lu" lands on the first name that begins with it, not past them all,
// whether typed into the key buffer or given as a value.
TEST_F(TableKeys, NearestTextIsAPrefixInADescendingOrder) {
    CreateTable("gente", {{"NOMBRE", ftString, 10}}, {{"NOMBRED", "NOMBRE", {ixDescending}}});
    AddRows("gente",
            {{{"NOMBRE", "Ana"}}, {{"NOMBRE", "Lucas"}}, {{"NOMBRE", "Luis"}}, {{"NOMBRE", "Pedro"}}});
    TTable* people = NewTable("gente", "NOMBRED");
    people->Open();
    for (bool typed : {true, false}) {
        people->First();
        if (typed) {
            people->SetKey();
            people->FieldByName("NOMBRE")->SetAsString("Lu");
            people->GotoNearest();
        } else {
            people->FindNearest({"Lu"});
        }
        EXPECT_EQ(people->FieldByName("NOMBRE")->AsString(), "Luis") << typed;
    }
}

TEST_F(TableKeys, RangesLimitRowsCountsAndKeys) {
    Table->SetIndexName("TNC");
    Table->SetRange({"M1A"}, {"M1A"});
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Luis", "Pedro", "Eva"}));
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_FALSE(Table->FindKey({"M1B"}));
    Table->CancelRange();
    EXPECT_EQ(Table->RecordCount(), 5);
    Table->SetRangeStart();
    Table->FieldByName("TNC")->SetAsString("M1B");
    Table->SetRangeEnd();  // left open
    Table->ApplyRange();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Ana", "Juan"}));
    // Locate and Lookup look inside a range open at either end too.
    for (bool openStart : {false, true}) {
        if (openStart) Table->SetRange({}, {"M1A"});
        const char* outside = openStart ? "Ana" : "Eva";
        EXPECT_FALSE(Table->Locate("NOMBRE", outside, {})) << openStart;
        EXPECT_TRUE(Table->Lookup("NOMBRE", outside, "TNC").IsNull()) << openStart;
        EXPECT_TRUE(Table->Locate("NOMBRE", openStart ? "Pedro" : "Juan", {})) << openStart;
    }
    Table->SetIndexName("NOMBRE");  // a switch of index drops the range
    EXPECT_EQ(Table->RecordCount(), 5);
}

// A range goes with the table's closing: the table opened again shows every
// row, and a cancel of the range it no longer has (as a search that narrows
// its table cancels one before each key) leaves the records and the
// controls on them as they are, with no notice to repaint.
TEST_F(TableKeys, ARangeEndsWithTheClosingAndItsCancelAfterReopeningChangesNothing) {
    Table->SetIndexName("TNC");
    Table->SetRange({"M1A"}, {"M1A"});
    ASSERT_EQ(Table->RecordCount(), 3);
    Table->Close();
    Table->Open();
    EXPECT_EQ(Table->RecordCount(), 5);
    Table->Next();
    auto* source = NewComponent<TDataSource>(Form);
    source->SetDataSet(Table);
    std::vector<std::string> log;
    TRecordingLink link(log);
    link.SetDataSource(source);
    log.clear();
    Table->CancelRange();
    EXPECT_EQ(log, (std::vector<std::string>{"CheckBrowseMode"}));
    EXPECT_EQ(Name(), "Pedro");
    link.SetDataSource(nullptr);
}

// A date typed into the key buffer is sought as the date it is: by a search
// (GotoKey, GotoNearest) and at a range's ends alike.
TEST_F(TableKeys, DatesTypedIntoTheKeyBufferFindTheirRows) {
    CreateTable("examenes", {{"NOMBRE", ftString, 10}, {"FECHA", ftDate}}, {{"FECHA", "FECHA"}});
    AddRows("examenes", {{{"NOMBRE", "Mates"}, {"FECHA", "15/03/2026"}},
                         {{"NOMBRE", "Lengua"}, {"FECHA", "02/02/2026"}},
                         {{"NOMBRE", "Historia"}, {"FECHA", "20/06/2026"}},
                         {{"NOMBRE", "Sin fecha"}}});
    TTable* exams = NewTable("examenes", "FECHA");
    exams->Open();
    auto type = [&](void (TTable::*Start)(), const char* Date) {
        (exams->*Start)();
        exams->FieldByName("FECHA")->SetAsString(Date);
    };
    type(&TTable::SetKey, "15/03/2026");
    EXPECT_TRUE(exams->GotoKey());
    EXPECT_EQ(exams->FieldByName("NOMBRE")->AsString(), "Mates");
    type(&TTable::SetKey, "01/03/2026");
    exams->GotoNearest();
    EXPECT_EQ(exams->FieldByName("NOMBRE")->AsString(), "Mates");
    type(&TTable::SetRangeStart, "01/02/2026");
    type(&TTable::SetRangeEnd, "31/03/2026");
    exams->ApplyRange();
    EXPECT_EQ(Column(exams, "NOMBRE"), (TNames{"Lengua", "Mates"}));
}

TEST_F(TableKeys, LocateAndLookup) {
    Table->Last();
    struct TCase {
        const char* Fields;
        TVariant Values;
        TLocateOptions Options;
        bool Found;
        const char* Name;
    };
    std::vector<TCase> cases = {
        {"NOMBRE", "Eva", {}, true, "Eva"},
        {"NOMBRE", "eva", {}, false, "Eva"},  // no move when not found
        {"NOMBRE", "PEDRO", {loCaseInsensitive}, true, "Pedro"},
        {"NOMBRE", "Lu", {loPartialKey}, true, "Luis"},
        {"NOMBRE", "Lu", {}, false, "Luis"},
        {"NOTA", 9, {}, true, "Ana"},
        {"NOTA", "9", {}, true, "Ana"},
        {"NOTA", TVariant::Null(), {}, true, "Juan"},
        {"TNC;NOTA", VarArrayOf({"M1A", 9}), {}, true, "Eva"},
        {"ACTIVO", true, {}, true, "Luis"},
        {"ACTIVO", TVariant(), {}, true, "Pedro"},  // no value at all finds an empty field, as a null does
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Table->Locate(c.Fields, c.Values, c.Options), c.Found) << c.Fields << " " << c.Name;
        EXPECT_EQ(Name(), c.Name) << c.Fields;
    }
    // Along NOMBRE a search for a name starts where the index puts it and
    // ends past the rows of its key, a part of a name's included.
    Table->SetIndexName("NOMBRE");
    for (const auto& c : cases) {
        if (std::string(c.Fields) != "NOMBRE") continue;
        EXPECT_EQ(Table->Locate(c.Fields, c.Values, c.Options), c.Found) << "NOMBRE " << c.Name;
        EXPECT_EQ(Name(), c.Name);
    }
    Table->SetIndexName("N");
    EXPECT_THROW(Table->Locate("TNC;NOTA", "M1A", {}), EDatabaseError);  // one value for two fields
    EXPECT_THROW(Table->Locate("TNC", VarArrayOf({"M1A", 9}), {}), EDatabaseError);  // two for one
    EXPECT_EQ(VarToStr(Table->Lookup("N", 3, "NOMBRE")), "Pedro");
    EXPECT_TRUE(Table->Lookup("N", 30, "NOMBRE").IsNull());
    EXPECT_EQ(Name(), "Luis");  // Lookup does not move
    // A field to give back that the table lacks is an error, not a blank.
    EXPECT_THROW(Table->Lookup("N", 3, "NOEXISTE"), EDatabaseError);
    Table->SetFilter("TNC='M1A'");
    Table->SetFiltered(true);
    EXPECT_FALSE(Table->Locate("NOMBRE", "Ana", {}));
}

// A name another program stored with leading blanks is another name: a search
// for "Ana" lands on the row that holds "Ana", in any order, and only the
// blanks typed find the other row.
TEST_F(TableKeys, LocateTakesLeadingBlanksAsPartOfTheText) {
    CreateTable("gente", {{"NOMBRE", ftString, 12}, {"N", ftFloat}},
                {{"NOMBRE", "NOMBRE"}, {"NOMBRED", "NOMBRE", {ixDescending}}});
    AddRows("gente", {{{"NOMBRE", "  Ana"}, {"N", "1"}},
                      {{"NOMBRE", " Anabel"}, {"N", "2"}},
                      {{"NOMBRE", "Ana"}, {"N", "3"}},
                      {{"NOMBRE", "Anabel"}, {"N", "4"}}});
    TTable* table = NewTable("gente");
    table->Open();
    struct TCase {
        const char* Value;
        TLocateOptions Options;
        int N;
    };
    const TCase cases[] = {
        {"Ana", {}, 3},
        {"ANA", {loCaseInsensitive}, 3},
        {"Anab", {loPartialKey}, 4},
        {"  Ana", {}, 1},
        {" anab", {loPartialKey, loCaseInsensitive}, 2},
    };
    for (const char* index : {"", "NOMBRE", "NOMBRED"}) {
        table->SetIndexName(index);
        for (const TCase& c : cases) {
            const std::string what = std::string(index) + " '" + c.Value + "'";
            table->First();
            ASSERT_TRUE(table->Locate("NOMBRE", c.Value, c.Options)) << what;
            EXPECT_EQ(table->FieldByName("N")->AsInteger(), c.N) << what;
            EXPECT_EQ(VarToStr(table->Lookup("NOMBRE", c.Value, "N")), c.Options.Empty() ? IntToStr(c.N) : "")
                << what;
        }
    }
}

TEST_F(TableKeys, FiltersAsProgramsWriteThem) {
    struct TCase {
        const char* Filter;
        TNames Names;
    };
    std::vector<TCase> cases = {
        {"TNC='M1A'", {"Luis", "Pedro", "Eva"}},
        {"TNC='M1A' and NOTA='9'", {"Eva"}},  // a quoted constant against a number
        {"TNC='m1a'", {}},                    // exact and case-sensitive
        {"TNC='M1'", {}},                     // the whole trimmed text
        {"TNC='M1*'", {"Luis", "Ana", "Pedro", "Eva"}},
        {"NOTA>=7 or NOMBRE='Juan'", {"Luis", "Ana", "Eva", "Juan"}},
    };
    for (const auto& c : cases) {
        Table->SetFilter(c.Filter);
        Table->SetFiltered(true);
        EXPECT_EQ(Column(Table, "NOMBRE"), c.Names) << c.Filter;
        EXPECT_EQ(Table->RecordCount(), static_cast<int>(c.Names.size())) << c.Filter;
        Table->SetFiltered(false);
    }
    Table->SetFiltered(true);
    EXPECT_THROW(Table->SetFilter("TNC=="), EDatabaseError);
    EXPECT_EQ(Table->Filter(), "NOTA>=7 or NOMBRE='Juan'");  // a bad filter leaves the old one
    EXPECT_FALSE(Table->IsSequenced());
}

TEST_F(TableKeys, RecordFilterCallbackSeesEachRecord) {
    Table->OnFilterRecord = [](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->State() == dsFilter && DataSet->FieldByName("NOMBRE")->AsString().size() <= 3;
    };
    Table->SetFiltered(true);
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Ana", "Eva"}));
    Table->SetFilter("TNC='M1A'");  // both apply
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Eva"}));
    Table->SetFiltered(false);
    EXPECT_EQ(Table->RecordCount(), 5);
}

// A record filter whose answers changed: Refresh takes them in, in the rows
// and in the count and places a grid's scroll bar shows.
TEST_F(TableKeys, RefreshAsksTheRecordFilterAgain) {
    size_t longest = 3;
    Table->OnFilterRecord = [&longest](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->FieldByName("NOMBRE")->AsString().size() <= longest;
    };
    Table->SetFiltered(true);
    EXPECT_EQ(Table->RecordCount(), 2);
    struct TCase {
        size_t Longest;
        TNames Names;
    };
    for (const TCase& c : {TCase{4, {"Luis", "Ana", "Eva", "Juan"}}, TCase{3, {"Ana", "Eva"}}}) {
        longest = c.Longest;
        Table->Refresh();
        EXPECT_EQ(Table->RecordCount(), static_cast<int>(c.Names.size())) << c.Longest;
        Table->Last();
        EXPECT_EQ(Table->RecNo(), static_cast<int>(c.Names.size())) << c.Longest;
        EXPECT_EQ(Column(Table, "NOMBRE"), c.Names) << c.Longest;
    }
}

TEST_F(TableKeys, BookmarksNameRecordsAndCompareByOrder) {
    Table->SetIndexName("NOTAD");  // Ana 9, Eva 9, Luis 7, Pedro 5, Juan blank
    Table->First();
    TBookmark ana = Table->GetBookmark();
    Table->Next();
    TBookmark eva = Table->GetBookmark();
    Table->Last();
    TBookmark juan = Table->GetBookmark();
    EXPECT_EQ(Table->CompareBookmarks(ana, eva), -1);  // equal keys: record order
    EXPECT_EQ(Table->CompareBookmarks(eva, ana), 1);
    EXPECT_EQ(Table->CompareBookmarks(juan, ana), 1);
    EXPECT_EQ(Table->CompareBookmarks(eva, eva), 0);
    EXPECT_EQ(Table->CompareBookmarks(TBookmark(), eva), -1);
    Table->GotoBookmark(eva);
    EXPECT_EQ(Name(), "Eva");
    EXPECT_TRUE(Table->BookmarkValid(ana));
    Table->GotoBookmark(ana);
    Table->Delete();
    EXPECT_FALSE(Table->BookmarkValid(ana));
    EXPECT_THROW(Table->GotoBookmark(ana), EDatabaseError);
    EXPECT_EQ(Name(), "Eva");
    EXPECT_TRUE(Table->BookmarkValid(juan));  // the table's last record
    Table->SetFilter("TNC='M1A'");
    Table->SetFiltered(true);
    EXPECT_FALSE(Table->BookmarkValid(juan));  // filtered out
    // A row being inserted has no place in the table a bookmark could name yet.
    Table->Insert();
    EXPECT_TRUE(Table->GetBookmark().empty());
    Table->Cancel();
}

TEST_F(TableKeys, RecNoCountsVisibleRecords) {
    Table->Next();
    Table->Next();
    EXPECT_EQ(Table->RecNo(), 3);
    Table->SetRecNo(5);
    EXPECT_EQ(Name(), "Juan");
    Table->SetRecNo(99);
    EXPECT_EQ(Name(), "Juan");
    // Below the first (RecNo's -1 of a data set without a record, say) is the first.
    for (int below : {0, -1, -99}) {
        Table->SetRecNo(below);
        EXPECT_EQ(Table->RecNo(), 1) << below;
    }
    EXPECT_TRUE(Table->IsSequenced());
    Table->Append();
    EXPECT_EQ(Table->RecNo(), -1);
    Table->Cancel();
}

TEST_F(TableKeys, GotoCurrentFollowsAnotherTableObject) {
    TTable* other = NewTable("alumnos", "NOMBRE");
    other->Open();
    other->FindKey({"Pedro"});
    Table->GotoCurrent(other);
    EXPECT_EQ(Name(), "Pedro");
    TTable* foreign = NewTable("kinds");
    CreateTable("kinds", {{"X", ftString, 1}});
    foreign->Open();
    EXPECT_THROW(Table->GotoCurrent(foreign), EDatabaseError);
}

TEST_F(TableKeys, DetailFollowsItsMaster) {
    TDataSet* master = FollowCourses()->DataSet();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Luis", "Pedro", "Eva"}));
    master->Next();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Ana"}));
    master->Next();
    EXPECT_TRUE(Table->IsEmpty());
    Table->Append();  // a new detail row starts with its master's key
    EXPECT_EQ(Table->FieldByName("TNC")->AsString(), "M2");
    Table->Cancel();
}

// A master put in edit keeps its detail; a new value typed into the field
// the detail follows narrows the detail to it at once, before any post.
TEST_F(TableKeys, EditingTheMastersLinkFieldMovesTheDetail) {
    TDataSet* master = FollowCourses()->DataSet();
    master->Edit();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Luis", "Pedro", "Eva"}));
    master->FieldByName("TNC")->SetAsString("M1B");
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Ana"}));
    master->Cancel();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Luis", "Pedro", "Eva"}));
}

TEST_F(TableKeys, FreeingTheMastersSourceUnlinksTheDetail) {
    TDataSource* source = FollowCourses();
    source->DataSet()->Last();  // a course without students
    EXPECT_TRUE(Table->IsEmpty());
    delete source;
    // The detail forgets the source that is gone and stops narrowing to it.
    EXPECT_EQ(Table->MasterSource(), nullptr);
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Luis", "Pedro", "Eva", "Ana", "Juan"}));
}
// The index for a list of fields is one whose fields begin with that list,
// in either direction, of the asked regard to case; an expression is no list
// of fields.
TEST(IndexDefs, TheIndexForFieldsIsOneTheyBegin) {
    TIndexDefs defs(nullptr);
    defs.Add("PORTNC", "TNC;NOMBRE", {});
    defs.Add("NOTAD", "NOTA", {ixDescending});
    defs.Add("NOMBREI", "NOMBRE", {ixCaseInsensitive});
    defs.Add("EXPR", "N", {ixExpression});
    defs.Items(3)->SetFields("N");  // a tag whose expression happens to name a field
    struct TCase {
        const char* Fields;
        bool CaseInsensitive;
        const char* Index;  // empty: none
    };
    std::vector<TCase> cases = {
        {"TNC", false, "PORTNC"},  {"TNC;", false, "PORTNC"}, {"tnc; nombre", false, "PORTNC"},
        {"NOMBRE;TNC", false, ""}, {"NOTA", false, "NOTAD"},  {"NOMBRE", true, "NOMBREI"},
        {"NOMBRE", false, ""},     {"N", false, ""},          {"", false, ""},
    };
    for (const auto& c : cases) {
        TIndexDef* def = defs.GetIndexForFields(c.Fields, c.CaseInsensitive);
        EXPECT_EQ(def ? def->Name() : AnsiString(), c.Index) << c.Fields;
    }
}

}  // namespace

namespace {
TEST_F(TableKeys, CaseInsensitiveAndExpressionTags) {
    CreateTable("nombres", {{"NOMBRE", ftString, 10}, {"ABREV", ftString, 4}},
                {{"NOMCI", "NOMBRE", {ixCaseInsensitive}}, {"NOMAB", "NOMBRE+ABREV", {ixExpression}}});
    // A key expression of plain fields joined is listed as those fields.
    AddRows("nombres", {{{"NOMBRE", "beta"}, {"ABREV", "B"}},
                        {{"NOMBRE", "Alfa"}, {"ABREV", "Z"}},
                        {{"NOMBRE", "Alfa"}, {"ABREV", "A"}}});
    TTable* names = NewTable("nombres", "NOMCI");
    names->Open();
    EXPECT_EQ(Column(names, "NOMBRE"), (TNames{"Alfa", "Alfa", "beta"}));
    EXPECT_TRUE(names->FindKey({"BETA"}));
    EXPECT_TRUE(names->MapsToIndex({names->FieldByName("NOMBRE")}, true));
    names->IndexDefs()->Update();
    EXPECT_TRUE(names->IndexDefs()->Find("NOMCI")->Options().Contains(ixCaseInsensitive));
    EXPECT_EQ(names->IndexDefs()->Find("NOMAB")->Fields(), "NOMBRE;ABREV");
    names->SetIndexName("NOMAB");
    EXPECT_EQ(Column(names, "ABREV"), (TNames{"A", "Z", "B"}));
    names->FindNearest({"Alfa", "X"});
    EXPECT_EQ(names->FieldByName("ABREV")->AsString(), "Z");
    EXPECT_TRUE(names->FindKey({"Alfa"}));  // fewer values: the leading fields
    EXPECT_EQ(names->FieldByName("ABREV")->AsString(), "A");
}

TEST_F(TableKeys, CancellingAnAppendReturnsToTheLastRecord) {
    Table->Append();
    Table->Cancel();
    EXPECT_EQ(Name(), "Juan");
    Table->First();
    Table->Insert();
    Table->Cancel();
    EXPECT_EQ(Name(), "Luis");
}

}  // namespace
