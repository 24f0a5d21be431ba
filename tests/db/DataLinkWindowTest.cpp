// The record window the data links see: rows of a grid, every record of a
// report view, the active record set from outside, and the field data link.
#include <gtest/gtest.h>

#include <functional>

#include "DatasetFixture.h"

namespace {

// A link that only remembers the scroll distances it was told.
class TScrollLink : public TDataLink {
public:
    std::vector<int> Scrolls;
    int Changes = 0;

protected:
    void DataSetScrolled(int Distance) override { Scrolls.push_back(Distance); }
    void DataSetChanged() override { ++Changes; }
};

class DataLinkWindow : public DatasetFixture {
protected:
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    void SetUp() override {
        DatasetFixture::SetUp();
        MakeStudents();
        Table = NewTable("alumnos", "N");
        Source = NewComponent<TDataSource>(Form);
        Source->SetDataSet(Table);
    }
    // The N of every row of a link's window, read as a grid paints them.
    static TNames Rows(TDataLink& Link) {
        TNames rows;
        int saved = Link.ActiveRecord();
        for (int i = 0; i < Link.RecordCount(); ++i) {
            Link.SetActiveRecord(i);
            rows.push_back(Link.DataSet()->FieldByName("N")->AsString());
        }
        Link.SetActiveRecord(saved);
        return rows;
    }
};

TEST_F(DataLinkWindow, GridRowsScrollByTheDistanceMoved) {
    TScrollLink grid;
    grid.SetDataSource(Source);
    grid.SetBufferCount(3);
    Table->Open();
    EXPECT_EQ(Table->BufferCount(), 3);
    EXPECT_EQ(Rows(grid), (TNames{"1", "2", "3"}));
    Table->Next();
    Table->Next();
    EXPECT_EQ(grid.ActiveRecord(), 2);
    Table->Next();  // past the last row: the rows move up one
    EXPECT_EQ(grid.Scrolls, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Rows(grid), (TNames{"2", "3", "4"}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    Table->MoveBy(-3);  // two rows up inside the window, then one more record
    EXPECT_EQ(grid.Scrolls.back(), -1);
    EXPECT_EQ(Rows(grid), (TNames{"1", "2", "3"}));
    EXPECT_EQ(grid.ActiveRecord(), 0);
    Table->Last();
    EXPECT_EQ(Rows(grid), (TNames{"3", "4", "5"}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    EXPECT_EQ(Table->FieldByName("N")->AsString(), "5");
    // A move answers the rows it went, short of the asked where the table ends
    // (a grid that moves back by the answer returns to the row it left).
    Table->First();
    EXPECT_EQ(Table->MoveBy(3), 3);  // two inside the window, one read past it
    EXPECT_EQ(Table->MoveBy(5), 1);
    EXPECT_EQ(Table->MoveBy(-6), -4);
    EXPECT_EQ(Table->FieldByName("N")->AsString(), "1");
}

TEST_F(DataLinkWindow, SettingTheActiveRecordReadsAnotherRowWithoutMovingTheCursor) {
    TScrollLink grid;
    grid.SetDataSource(Source);
    grid.SetBufferCount(5);
    Table->Open();
    grid.SetActiveRecord(3);
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Eva");
    grid.SetActiveRecord(99);  // no such row: nothing changes
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Eva");
    // The cursor is brought there when the record is edited.
    Table->Edit();
    Table->FieldByName("NOMBRE")->SetAsString("Eva2");
    Table->Post();
    EXPECT_EQ(Column(Table, "NOMBRE"), (TNames{"Luis", "Ana", "Pedro", "Eva2", "Juan"}));
}

// A row set active from outside must be one the window holds: in a grid taller
// than the table, the row just past the last record is no row.
TEST_F(DataLinkWindow, TheRowJustPastTheRecordsOfATallGridIsNoRow) {
    TScrollLink grid;
    grid.SetDataSource(Source);
    grid.SetBufferCount(8);
    Table->Open();
    ASSERT_EQ(grid.RecordCount(), 5);
    struct TCase {
        int Row;
        const char* Name;
        int Active;  // the row the grid stands on after
    };
    std::vector<TCase> cases = {{4, "Juan", 4}, {5, "Juan", 4}, {1, "Ana", 1}, {-1, "Ana", 1}};
    for (const auto& c : cases) {
        grid.SetActiveRecord(c.Row);
        EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), c.Name) << c.Row;
        EXPECT_EQ(grid.ActiveRecord(), c.Active) << c.Row;
    }
}

// A record found by Locate, by its key (exact or nearest) or by a bookmark
// stands in the middle of the grid, the upper one of the two middle rows when
// the grid has an even number of them.
TEST_F(DataLinkWindow, AFoundRecordStandsInTheMiddleOfTheGrid) {
    struct TCase {
        int Rows;
        TNames Shown;
        int Active;
    };
    std::vector<TCase> cases = {{2, {"3", "4"}, 0}, {3, {"2", "3", "4"}, 1}, {4, {"2", "3", "4", "5"}, 1}};
    struct TFind {
        const char* Name;
        std::function<bool(TTable&)> Go;  // from the first row, to Pedro (N 3)
    };
    const std::vector<TFind> finds = {
        {"Locate", [](TTable& t) { return t.Locate("NOMBRE", "Pedro", {}); }},
        {"FindKey", [](TTable& t) { return t.FindKey({3}); }},
        {"FindNearest",
         [](TTable& t) {
             t.FindNearest({2.5});
             return true;
         }},
        {"GotoBookmark",
         [](TTable& t) {
             t.MoveBy(2);
             const TBookmark pedro = t.GetBookmark();
             t.First();
             t.GotoBookmark(pedro);
             return true;
         }},
    };
    for (const auto& find : finds) {
        for (const auto& c : cases) {
            TScrollLink grid;
            grid.SetDataSource(Source);
            grid.SetBufferCount(c.Rows);
            Table->Open();
            ASSERT_TRUE(find.Go(*Table)) << find.Name;
            EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Pedro") << find.Name;
            EXPECT_EQ(Rows(grid), c.Shown) << find.Name << " " << c.Rows;
            EXPECT_EQ(grid.ActiveRecord(), c.Active) << find.Name << " " << c.Rows;
            Table->Close();
        }
    }
}

TEST_F(DataLinkWindow, ResizingTheWindowKeepsTheActiveRecord) {
    TScrollLink grid;
    grid.SetDataSource(Source);
    grid.SetBufferCount(2);
    Table->Open();
    Table->Last();
    EXPECT_EQ(Rows(grid), (TNames{"4", "5"}));
    grid.SetBufferCount(4);  // a taller grid shows the records before as well
    EXPECT_EQ(Rows(grid), (TNames{"2", "3", "4", "5"}));
    EXPECT_EQ(grid.ActiveRecord(), 3);
    grid.SetBufferCount(10);
    EXPECT_EQ(grid.RecordCount(), 5);
    grid.SetBufferCount(1);
    EXPECT_EQ(Rows(grid), (TNames{"5"}));
    EXPECT_EQ(Table->FieldByName("N")->AsString(), "5");
}

// A new row cancelled leaves the window on the row it stood on before: the
// last one after an append, in a window of one row (no grid) or of a few;
// after an insert, the row it was made at, in its place in the window, even
// where the new row pushed that row out of a full window (a form of single
// fields, a grid's last line). A row inserted once the user has moved past
// the last one (Eof) is made at the last row, and its cancel goes back there,
// in a full window too.
TEST_F(DataLinkWindow, ACancelledNewRowLeavesTheWindowOnTheRowBeforeIt) {
    struct TCase {
        int Buffers;
        bool Append;
        TNames Rows;
        AnsiString Current;
        int Active;
        bool PastLast = false;  // an insert made at Eof
    } cases[] = {
        {1, true, {"5"}, "5", 0},
        {3, true, {"3", "4", "5"}, "5", 2},
        {10, false, {"1", "2", "3", "4", "5"}, "3", 2},
        {1, false, {"3"}, "3", 0},
        {3, false, {"1", "2", "3"}, "3", 2},
        {4, false, {"1", "2", "3", "4"}, "3", 2},
        {10, false, {"1", "2", "3", "4", "5"}, "5", 4, true},
        // A full window: the new row pushed the last row out of it.
        {2, false, {"4", "5"}, "5", 1, true},
        {3, false, {"3", "4", "5"}, "5", 2, true},
        {1, false, {"5"}, "5", 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Buffers) + (c.Append     ? " rows, append"
                                                  : c.PastLast ? " rows, insert at Eof"
                                                               : " rows, insert"));
        TScrollLink grid;
        grid.SetDataSource(Source);
        grid.SetBufferCount(c.Buffers);
        Table->Open();
        if (c.Append) {
            Table->Last();
            Table->Append();
        } else if (c.PastLast) {
            Table->Last();
            Table->Next();
            ASSERT_TRUE(Table->Eof());
            Table->Insert();
        } else {
            Table->MoveBy(2);
            Table->Insert();
        }
        Table->Cancel();
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->FieldByName("N")->AsString(), c.Current);
        EXPECT_EQ(Rows(grid), c.Rows);
        EXPECT_EQ(grid.ActiveRecord(), c.Active);
        Table->Close();
    }
}

TEST_F(DataLinkWindow, TwoLinksOfDifferentHeightsFollowTheSameRecord) {
    TScrollLink tall, short_;
    tall.SetDataSource(Source);
    short_.SetDataSource(Source);
    tall.SetBufferCount(4);
    short_.SetBufferCount(2);
    Table->Open();
    EXPECT_EQ(Table->BufferCount(), 4);
    Table->MoveBy(3);
    EXPECT_EQ(tall.ActiveRecord(), 3);
    EXPECT_EQ(short_.ActiveRecord(), 1);
    EXPECT_EQ(Rows(short_), (TNames{"3", "4"}));
    tall.SetDataSource(nullptr);
    EXPECT_EQ(Table->BufferCount(), 2);
    EXPECT_EQ(Table->FieldByName("N")->AsString(), "4");
}

// A taller link that grows the window at the last record brings in the records
// before it; a shorter link still shows the rows it showed, on the same record.
TEST_F(DataLinkWindow, AGrowingLinkLeavesTheRowsOfAShorterOneWhereTheyWere) {
    TScrollLink tall, short_;
    tall.SetDataSource(Source);
    short_.SetDataSource(Source);
    short_.SetBufferCount(2);
    Table->Open();
    Table->Last();
    ASSERT_EQ(Rows(short_), (TNames{"4", "5"}));
    tall.SetBufferCount(4);
    EXPECT_EQ(Rows(tall), (TNames{"2", "3", "4", "5"}));
    EXPECT_EQ(Rows(short_), (TNames{"4", "5"}));
    EXPECT_EQ(short_.ActiveRecord(), 1);
    EXPECT_EQ(Table->FieldByName("N")->AsString(), "5");
}

TEST_F(DataLinkWindow, ReportViewWindowHoldsEveryRecordAndSurvivesEditsInAnEnumeration) {
    TScrollLink view;
    view.SetDataSource(Source);
    Table->Open();
    int count = 0;
    {
        TControlsDisabled quiet(Table);
        Table->First();
        while (!Table->Eof()) {
            ++count;
            Table->Next();
        }
    }
    view.SetBufferCount(count);  // the window covers the whole data set
    ASSERT_EQ(view.RecordCount(), 5);
    EXPECT_EQ(Rows(view), (TNames{"1", "2", "3", "4", "5"}));
    // Selected items 2 and 4, handled from the last: the row is made active,
    // the data set refreshed there, then edited and posted.
    for (int item : {4, 2}) {
        view.SetActiveRecord(item - 1);
        Table->Refresh();
        Table->Edit();
        Table->FieldByName("ACTIVO")->SetAsBoolean(true);
        Table->Post();
        EXPECT_EQ(Rows(view), (TNames{"1", "2", "3", "4", "5"})) << item;
        EXPECT_EQ(view.ActiveRecord(), item - 1);
    }
    TNames active;
    for (int i = 0; i < 5; ++i) {
        view.SetActiveRecord(i);
        active.push_back(Table->FieldByName("ACTIVO")->AsString());
    }
    EXPECT_EQ(active, (TNames{"True", "True", "", "True", ""}));
}

TEST_F(DataLinkWindow, DataSourceSwitchesAndAutoEdit) {
    std::vector<std::string> log;
    TRecordingLink link(log);
    link.SetDataSource(Source);
    Table->Open();
    EXPECT_TRUE(link.Active());
    Source->SetEnabled(false);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(Source->State(), dsInactive);
    Source->SetEnabled(true);
    EXPECT_TRUE(link.Active());
    Source->SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Table->State(), dsBrowse);
    Source->SetAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    link.SetReadOnly(true);
    EXPECT_FALSE(link.Editing());
    Table->Cancel();
    TField* changed = nullptr;
    int calls = 0;
    Source->OnDataChange = [&](TObject*, TField* Field) {
        changed = Field;
        ++calls;
    };
    Table->Edit();
    Table->FieldByName("NOTA")->SetAsFloat(3);
    EXPECT_EQ(changed, Table->FieldByName("NOTA"));
    Table->Cancel();
    EXPECT_EQ(changed, nullptr);
    EXPECT_GT(calls, 1);
}

TEST_F(DataLinkWindow, FreeingTheDataSetOrTheSourceDetachesTheOthers) {
    TScrollLink link;
    link.SetDataSource(Source);
    Table->Open();
    Table->Free();
    EXPECT_EQ(Source->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    Source->Free();
    EXPECT_EQ(link.DataSource(), nullptr);
}

TEST_F(DataLinkWindow, FieldDataLinkFollowsItsField) {
    std::vector<std::string> log;
    TFieldDataLink link;
    auto* control = NewComponent<TComponent>(Form);
    link.SetControl(control);
    link.SetFieldName("NOMBRE");
    link.OnDataChange = [&](TObject*) {
        log.push_back("data " + (link.Field() ? link.Field()->AsString() : "-"));
    };
    link.OnEditingChange = [&](TObject*) { log.push_back(link.Editing() ? "editing" : "browsing"); };
    link.OnActiveChange = [&](TObject*) { log.push_back(link.Active() ? "active" : "inactive"); };
    link.OnUpdateData = [&](TObject*) {
        log.push_back("update");
        link.Field()->SetAsString("Typed");
    };
    link.SetDataSource(Source);
    Table->Open();
    EXPECT_EQ(link.Field(), Table->FieldByName("NOMBRE"));
    Table->Next();
    EXPECT_TRUE(link.Edit());
    link.SetModified();                         // the control's text changed
    Table->FieldByName("NOTA")->SetAsFloat(1);  // another field: no data change
    Table->Post();
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Typed");
    link.Reset();
    Table->Close();
    // The link's own write during "update" comes back to it only with the post.
    EXPECT_EQ(log,
              (std::vector<std::string>{"data Luis", "active", "data Ana", "editing", "data Ana", "update",
                                        "browsing", "data Typed", "data Typed", "data -", "inactive"}));
}

TEST_F(DataLinkWindow, FieldDataLinkEditsOnlyModifiableFields) {
    TFieldDataLink link;
    link.SetFieldName("N");
    link.SetDataSource(Source);
    Table->Open();
    Table->FieldByName("N")->SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_THROW(link.SetFieldName("NOEXISTE"), EDatabaseError);
}

TEST_F(DataLinkWindow, FocusRequestsReachTheControlOfTheField) {
    TComponent* focused = nullptr;
    SetFieldFocusHook([&focused](TComponent* Control) {
        focused = Control;
        return true;
    });
    TFieldDataLink link;
    auto* control = NewComponent<TComponent>(Form);
    link.SetControl(control);
    link.SetFieldName("NOMBRE");
    link.SetDataSource(Source);
    Table->Open();
    Table->FieldByName("NOTA")->FocusControl();
    EXPECT_EQ(focused, nullptr);
    Table->FieldByName("NOMBRE")->FocusControl();
    EXPECT_EQ(focused, control);
    SetFieldFocusHook(nullptr);
}

// The source's own events: each change of state is told; a source that
// comes out of inactive tells a data change with it (its records appear),
// one that goes inactive tells none. Editing tells the record's change.
TEST_F(DataLinkWindow, TheSourceTellsADataChangeWhenItsRecordsAppear) {
    std::vector<std::string> log;
    Source->OnStateChange = [&](TObject*) {
        const TDataSetState S = Source->State();
        log.push_back(S == dsInactive ? "inactive"
                      : S == dsBrowse ? "browse"
                      : S == dsEdit   ? "edit"
                                      : "other");
    };
    Source->OnDataChange = [&](TObject*, TField* Field) { log.push_back(Field ? "field" : "data"); };
    Table->Open();
    log.push_back("|");
    Table->Edit();
    log.push_back("|");
    Source->SetEnabled(false);
    log.push_back("|");
    Source->SetEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"browse", "data", "|", "edit", "data", "|", "inactive", "|",
                                             "edit", "data"}));
    Table->Cancel();
}

// What the source's OnUpdateData writes as a record is posted goes with it.
TEST_F(DataLinkWindow, TheSourcesUpdateDataWritesIntoThePostedRecord) {
    Table->Open();
    Source->OnUpdateData = [&](TObject*) { Table->FieldByName("NOMBRE")->SetAsString("Puesto"); };
    Table->Edit();
    Table->Post();
    Source->OnUpdateData = nullptr;
    Table->Close();
    Table->Open();
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Puesto");
}

// A link asked for no rows (a grid too low for one) still holds one: the
// current record.
TEST_F(DataLinkWindow, ALinkHoldsAtLeastOneRow) {
    TScrollLink link;
    link.SetBufferCount(0);
    EXPECT_EQ(link.BufferCount(), 1);
    link.SetDataSource(Source);
    Table->Open();
    link.SetBufferCount(-3);
    EXPECT_EQ(link.BufferCount(), 1);
    EXPECT_EQ(link.RecordCount(), 1);
    EXPECT_EQ(Rows(link), TNames{Table->FieldByName("N")->AsString()});
}

// A read-only link does not start editing the record.
TEST_F(DataLinkWindow, AReadOnlyLinkDoesNotEdit) {
    TScrollLink link;
    link.SetDataSource(Source);
    Table->Open();
    link.SetReadOnly(true);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Table->State(), dsBrowse);
    link.SetReadOnly(false);
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Cancel();
}

// Of two controls of one field, the first that takes the focus ends the
// request; one that cannot take it leaves it to the next.
TEST_F(DataLinkWindow, TheFirstControlThatTakesTheFocusEndsTheRequest) {
    std::vector<TComponent*> asked;
    TComponent* refusing = nullptr;
    SetFieldFocusHook([&](TComponent* Control) {
        asked.push_back(Control);
        return Control != refusing;
    });
    TFieldDataLink first, second;
    auto* one = NewComponent<TComponent>(Form);
    auto* two = NewComponent<TComponent>(Form);
    first.SetControl(one);
    second.SetControl(two);
    for (TFieldDataLink* link : {&first, &second}) {
        link->SetFieldName("NOMBRE");
        link->SetDataSource(Source);
    }
    Table->Open();
    Table->FieldByName("NOMBRE")->FocusControl();
    EXPECT_EQ(asked, (std::vector<TComponent*>{one}));
    asked.clear();
    refusing = one;
    Table->FieldByName("NOMBRE")->FocusControl();
    EXPECT_EQ(asked, (std::vector<TComponent*>{one, two}));
    SetFieldFocusHook(nullptr);
}

// A disabled source tells its own handler nothing of the records moving.
TEST_F(DataLinkWindow, ADisabledSourceTellsNoDataChange) {
    Table->Open();
    int changes = 0;
    Source->OnDataChange = [&](TObject*, TField*) { ++changes; };
    Source->SetEnabled(false);
    Table->Next();
    EXPECT_EQ(changes, 0);
    Source->SetEnabled(true);
    EXPECT_EQ(changes, 1);
    Table->Next();
    EXPECT_EQ(changes, 2);
}

// One link of two made lower keeps the active record in its window: the
// rows just before it and the record itself.
TEST_F(DataLinkWindow, ALowerLinkOfTwoKeepsTheActiveRecordInItsWindow) {
    TScrollLink tall, grid;
    tall.SetDataSource(Source);
    grid.SetDataSource(Source);
    tall.SetBufferCount(5);
    grid.SetBufferCount(5);
    Table->Open();
    Table->Last();
    EXPECT_EQ(Rows(grid), (TNames{"1", "2", "3", "4", "5"}));
    grid.SetBufferCount(2);
    EXPECT_EQ(Rows(grid), (TNames{"4", "5"}));
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_EQ(Rows(tall), (TNames{"1", "2", "3", "4", "5"}));
}

// A link taken off its source and put back (a grid given another source
// and then this one again) shows the rows a link new to the source shows,
// the record where it was in the window: nothing of its former window.
TEST_F(DataLinkWindow, ALinkPutBackShowsTheWindowOfANewLink) {
    TScrollLink tall, grid, fresh;
    tall.SetDataSource(Source);
    tall.SetBufferCount(5);
    grid.SetDataSource(Source);
    grid.SetBufferCount(2);
    Table->Open();
    Table->Next();
    grid.SetDataSource(nullptr);
    grid.SetDataSource(Source);
    fresh.SetBufferCount(2);
    fresh.SetDataSource(Source);
    EXPECT_EQ(Rows(fresh), (TNames{"1", "2"}));
    EXPECT_EQ(Rows(grid), Rows(fresh));
    EXPECT_EQ(grid.ActiveRecord(), 1);
}

// While a key is being set the links see one row, the key's.
TEST_F(DataLinkWindow, WhileAKeyIsSetTheLinksSeeOneRow) {
    TScrollLink grid;
    grid.SetDataSource(Source);
    grid.SetBufferCount(3);
    Table->Open();
    Table->Next();
    Table->SetKey();
    EXPECT_EQ(Source->State(), dsSetKey);
    EXPECT_EQ(grid.RecordCount(), 1);
    EXPECT_EQ(grid.ActiveRecord(), 0);
    Table->Cancel();
    EXPECT_EQ(grid.RecordCount(), 3);
    EXPECT_EQ(grid.ActiveRecord(), 1);
}

// A read-only field link answers that its field cannot be changed, though
// the field itself could be.
TEST_F(DataLinkWindow, AReadOnlyFieldLinkCannotModify) {
    TFieldDataLink link;
    link.SetFieldName("NOMBRE");
    link.SetDataSource(Source);
    Table->Open();
    EXPECT_TRUE(link.CanModify());
    link.SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Table->State(), dsBrowse);
}

}  // namespace
