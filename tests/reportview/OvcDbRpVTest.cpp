// The data-aware report view over small tables made by the test: report
// fields from the data set's fields, items as record numbers, enumeration
// with the table positioned on each selected record (and editing it), key
// search, typed values, reloading, renaming, the load cap and a reload
// asked from within another view's reload.
#include <gtest/gtest.h>

#include "OvcTestSupport.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ActnList.h"
#include "reportview/OvcDbRpV.h"
#include "reportview/OvcExcpt.h"
#include "tests/db/DatasetFixture.h"

namespace {

// The data-set tests' machine, used from a screen test.
class TDbMachine : public DatasetFixture {
public:
    using DatasetFixture::AddRows;
    using DatasetFixture::CreateTable;
    using DatasetFixture::Database;
    using DatasetFixture::NewTable;
    using DatasetFixture::SetUp;
    using DatasetFixture::TearDown;
    // gtest leaves TestBody pure virtual, so without this empty body the class could not be
    // created as a plain member of another fixture.
    void TestBody() override {}
};

// Each test starts with the table closed, one report view RV on the form and its grouped view "A"
// active. The tests open the table themselves, because the report fields are only made at that
// point.
class RvDb : public OvcFormTest {
protected:
    void SetUp() override {
        Db.SetUp();
        Db.CreateTable("tipos", {{"N", ftSmallint},
                                 {"NALUM", ftSmallint},
                                 {"GRUPO", ftString, 2},
                                 {"TEXTO", ftString, 20},
                                 {"NOTAS", ftMemo},
                                 {"HORAS", ftFloat},
                                 {"FECHA", ftDate},
                                 {"SELEC", ftBoolean}});
        // Values are written with a decimal comma and the day first, so 03/02/2024 is 3 February.
        // Columns left out stay blank: record 4 has no HORAS, and records 2 to 4 have neither
        // FECHA nor SELEC. Several tests rely on these blanks.
        Db.AddRows("tipos", {{{"N", "1"},
                              {"NALUM", "4"},
                              {"GRUPO", "B"},
                              {"TEXTO", "br"},
                              {"HORAS", "1,5"},
                              {"FECHA", "03/02/2024"},
                              {"SELEC", "T"}},
                             {{"N", "2"}, {"NALUM", "3"}, {"GRUPO", "A"}, {"TEXTO", "ab"}, {"HORAS", "2"}},
                             {{"N", "3"}, {"NALUM", "5"}, {"GRUPO", "B"}, {"TEXTO", "Ac"}, {"HORAS", "0,25"}},
                             {{"N", "4"}, {"NALUM", "1"}, {"GRUPO", "A"}, {"TEXTO", "zz"}}});
        F = NewPlainForm("F", 420, 300);
        Ctl = NewComponent<TOvcController>(F);
        Table = NewComponent<TTable>(F);
        Table->SetDatabaseName("Zelmor");
        Table->SetTableName("tipos");
        Source = NewComponent<TDataSource>(F);
        Source->SetDataSet(Table);
        RV = NewView("RV");
    }
    // The form goes first, because the table, the data source and the report views were created
    // with it as their owner and work on the database torn down after it.
    void TearDown() override {
        F->Free();
        Db.TearDown();
    }
    // Builds a report view holding two views: "A", grouped on GRUPO with NALUM totalled, and "P",
    // a flat list. Report fields are addressed as view name plus column name, so with Name "RV"
    // the column GRUPO is RVGRUPO. The name passed here therefore decides what the view fields
    // must refer to.
    TOvcDbReportView* NewView(const char* Name) {
        auto* rv = NewComponent<TOvcDbReportView>(F);
        rv->SetName(Name);
        rv->SetBorderStyle(bsNone);
        rv->SetAlign(alClient);
        rv->SetParent(F);
        rv->SetDataSource(Source);
        // Views of form data name report fields that do not exist yet.
        auto* v = static_cast<TOvcRVView*>(rv->Views()->Add());
        v->SetName("A");
        v->SetTitle("Simple");
        v->SetShowGroupTotals(true);
        for (auto [field, group, totals] :
             {std::tuple{"GRUPO", true, false}, std::tuple{"NALUM", false, true},
              std::tuple{"TEXTO", false, false}}) {
            auto* vf = static_cast<TOvcRvViewField*>(v->ViewFields()->Add());
            vf->SetName(std::string("A_") + Name + field);
            vf->SetFieldName(std::string(Name) + field);
            vf->SetGroupBy(group);
            vf->SetComputeTotals(totals);
        }
        auto* p = static_cast<TOvcRVView*>(rv->Views()->Add());
        p->SetName("P");
        p->SetTitle("Plana");
        // TEXTO is in both views, so the prefixes A_ and P_ keep the view fields' own names apart
        // while their field names are the same.
        for (const char* field : {"TEXTO", "N", "FECHA"}) {
            auto* vf = static_cast<TOvcRvViewField*>(p->ViewFields()->Add());
            vf->SetName(std::string("P_") + Name + field);
            vf->SetFieldName(std::string(Name) + field);
        }
        rv->SetActiveView("A");
        return rv;
    }
    // The record numbers on the lines ("G:B" for a group of GRUPO B).
    Texts Lines(TOvcDbReportView* V = nullptr) {
        V = V ? V : RV;
        Texts lines;
        TOvcRvEngine& e = V->Engine();
        for (int i = 0; i < e.GetLines(); ++i) {
            // An element is returned for a group heading only; for a record's line it is null and
            // the line's data is the record number. A heading's text is read from the record the
            // group keeps as its data, at the column it groups on.
            if (TOvcRvIndexGroup* g = e.GetElementAtLine(i))
                lines.push_back("G:" + V->GetFieldAsString(g->GetData(), g->KeyField()));
            else lines.push_back(std::to_string(reinterpret_cast<intptr_t>(e.GetData(i))));
        }
        return lines;
    }
    // The pointer carries the record number itself and points at nothing, so it may be compared
    // but must not be dereferenced.
    static void* Item(intptr_t N) { return reinterpret_cast<void*>(N); }

    TDbMachine Db;
    // These pointers are stale once TearDown has freed the form.
    TForm* F = nullptr;
    TOvcController* Ctl = nullptr;
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TOvcDbReportView* RV = nullptr;
};

TEST_F(RvDb, ReportFieldsComeFromTheDataSetsFields) {
    Table->Open();
    Texts names;
    for (int i = 0; i < RV->Fields()->Count(); ++i) names.push_back(RV->Fields()->Item(i)->Name());
    // The order here fixes the field indexes that other tests pass as bare numbers: N 0, NALUM 1,
    // GRUPO 2, TEXTO 3, HORAS 4, FECHA 5, SELEC 6. Because NOTAS is skipped, they differ from the
    // table's own column positions from HORAS on.
    EXPECT_EQ(names, (Texts{"RVN", "RVNALUM", "RVGRUPO", "RVTEXTO", "RVHORAS", "RVFECHA", "RVSELEC"}))
        << "the memo has no report field";
    EXPECT_EQ(RV->GetField(2)->Caption(), "GRUPO");
    EXPECT_EQ(RV->GetField(1)->Alignment(), taRightJustify);
    EXPECT_EQ(RV->ItemCount(), 4);
    EXPECT_EQ(RV->CreateValidFieldName("V1A"), "V1A");
    EXPECT_EQ(RV->CreateValidFieldName("VA B"), "VA_B");
    // A leading digit is replaced by the underscore, not put after it, so the name keeps its
    // length.
    EXPECT_EQ(RV->CreateValidFieldName("1A"), "_A");
    EXPECT_EQ(RV->CreateValidFieldName("RVN"), "RVN_1") << "a name taken gets _1";
}

TEST_F(RvDb, ItemsAreRecordNumbersAndGroupLinesHaveNone) {
    Table->Open();
    F->Show();
    Ui.RunUntilIdle();
    // Groups start closed, so only the headings count as lines until ExpandAll.
    EXPECT_EQ(Lines(), (Texts{"G:A", "G:B"}));
    RV->ExpandAll(true);
    EXPECT_EQ(Lines(), (Texts{"G:A", "2", "4", "G:B", "1", "3"})) << "sorted on GRUPO, ties on N";
    EXPECT_EQ(RV->GetFieldAsString(Item(3), 0), "3") << "field 0 is N";
    EXPECT_EQ(RV->GetFieldAsString(Item(3), 2), "B");
    RV->ListBox()->SetItemIndex(0);
    EXPECT_EQ(RV->GetCurrentItem(), nullptr);
    EXPECT_EQ(RV->GetCurrentGroup()->GetData(), Item(2));
    RV->ListBox()->SetItemIndex(2);
    EXPECT_EQ(RV->GetCurrentItem(), Item(4));
    EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 4) << "a line taken moves the table to its record";
    // Group totals by the field's kind.
    EXPECT_EQ(RV->DoGetGroupString(1, RV->GetTotalRef()), "13");
    // 1.5 + 2 + 0.25 makes 3.75; the blank HORAS of record 4 adds nothing.
    EXPECT_EQ(RV->DoGetGroupString(4, RV->GetTotalRef()), "3,75");
    // The point in the display format stands for the decimal separator, so the total must still
    // come out with a comma.
    static_cast<TFloatField*>(Table->FieldByName("HORAS"))->SetDisplayFormat("0.00");
    EXPECT_EQ(RV->DoGetGroupString(4, RV->GetTotalRef()), "3,75");
    EXPECT_EQ(RV->DoGetGroupString(2, RV->GetTotalRef()), "") << "texts have no total";
}

TEST_F(RvDb, DatesAndLogicalsReadAsWhatTheyAre) {
    Table->Open();
    EXPECT_EQ(RV->GetFieldAsDateTime(Item(1), 5), EncodeDate(2024, 2, 3));
    EXPECT_TRUE(RV->GetFieldAsBoolean(Item(1), 6));
    // A blank logical reads as false, not as an error.
    EXPECT_FALSE(RV->GetFieldAsBoolean(Item(2), 6));
    EXPECT_EQ(RV->GetFieldAsDateTime(Item(2), 5), 0) << "no date";
    // A date is stored as a number, but reading it as a float gives 0, so a date column cannot end
    // up in a total.
    EXPECT_EQ(RV->GetFieldAsFloat(Item(1), 5), 0) << "totals read numbers only";
    EXPECT_EQ(RV->GetFieldAsFloat(Item(1), 1), 4);
}

TEST_F(RvDb, EnumerationPositionsTheTableOnEachSelectedRecord) {
    Table->Open();
    RV->SetMultiSelect(true);
    RV->ExpandAll(true);
    std::vector<int> seen;
    // The handler edits and posts through the very table the enumeration is moving, so the walk
    // has to survive changes made under it.
    RV->OnEnumerate = [&](TObject*, bool&, void*) {
        seen.push_back(Table->FieldByName("N")->AsInteger());
        Table->Edit();
        Table->FieldByName("SELEC")->SetAsBoolean(true);
        Table->Post();
    };
    RV->EnumerateSelected(nullptr);
    EXPECT_TRUE(seen.empty()) << "nothing selected: not even the focused record";
    RV->SetSelected(2, true);  // record 4
    RV->SetSelected(5, true);  // record 3
    RV->EnumerateSelected(nullptr);
    EXPECT_EQ(seen, (std::vector<int>{3, 4})) << "the later line first";
    // The posts kept the window: item n is still record n.
    EXPECT_EQ(RV->GetFieldAsString(Item(3), 0), "3");
    std::vector<int> marked;
    RV->MoveDataPointer(Item(2));
    EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 2);
    // A separate table component reads the rows back, so the check rests on what was stored and
    // not on the state of the view's own table.
    TTable* check = Db.NewTable("tipos");
    check->Open();
    while (!check->Eof()) {
        if (check->FieldByName("SELEC")->AsBoolean()) marked.push_back(check->FieldByName("N")->AsInteger());
        check->Next();
    }
    EXPECT_EQ(marked, (std::vector<int>{1, 3, 4})) << "1 was marked before";
    RV->OnEnumerate = nullptr;
    // With no handler assigned the call raises an error; it does not pass quietly over the
    // selection.
    EXPECT_THROW(RV->EnumerateSelected(nullptr), EReportViewError);
}

TEST_F(RvDb, KeySearchLandsOnTheFirstRecordAtOrAfterTheText) {
    Table->Open();
    F->Show();
    Ui.RunUntilIdle();
    RV->SetActiveView("P");  // sorted on TEXTO: ab, Ac, br, zz
    EXPECT_EQ(Lines(), (Texts{"2", "3", "1", "4"}));
    RV->SetFocus();
    Ui.RunUntilIdle();
    // The table goes to the record found, as a click on its line takes it
    // there: the controls on the same data show what the view marks (the
    // search compared rows by moving over them).
    auto landsOn = [this](int N, const char* Why) {
        EXPECT_EQ(RV->GetCurrentItem(), Item(N)) << Why;
        EXPECT_EQ(Table->FieldByName("N")->AsInteger(), N) << Why << ": the table is on the record found";
    };
    // The keys add up to one search text: "A" alone would stop at "ab", record 2, while "AC" goes
    // on to "Ac", record 3.
    Ui.Type("AC");
    Ui.RunUntilIdle();
    landsOn(3, "case does not count");
    Clock.Advance(1001);
    Ui.Type("b");
    Ui.RunUntilIdle();
    landsOn(1, "b");
    // The pause makes the next key start a new text. Had "c" been added to the "b" before it, "bc"
    // would still find "br", record 1, and not "zz", record 4.
    Clock.Advance(1001);
    Ui.Type("c");
    Ui.RunUntilIdle();
    landsOn(4, "the first record after the text");
    EXPECT_EQ(RV->Engine().ItemCount(), 4) << "the probe is gone";
    // On a number column typing moves nothing.
    RV->SetSortColumn(1);
    // Starting from record 2 makes a wrong move visible, since a record with N equal to 3 exists
    // and a search would land on it.
    RV->SetCurrentItem(Item(2));
    Clock.Advance(1001);
    Ui.Type("3");
    Ui.RunUntilIdle();
    EXPECT_EQ(RV->GetCurrentItem(), Item(2));
}

TEST_F(RvDb, ReopeningShowsTheNewRowsAndTheFocusFollowsTheTable) {
    Table->Open();
    F->Show();
    Ui.RunUntilIdle();
    RV->SetActiveView("P");
    Table->Close();
    EXPECT_EQ(RV->Engine().GetLines(), 0);
    Db.AddRows("tipos", {{{"N", "5"}, {"GRUPO", "C"}, {"TEXTO", "aa"}}});
    Table->Open();
    RV->BeginUpdate();
    RV->EndUpdate();
    // The new row's "aa" sorts before "ab", so record 5 heads the list although it was added last.
    EXPECT_EQ(Lines(), (Texts{"5", "2", "3", "1", "4"}));
    Table->First();
    Table->Next();
    Ui.RunUntilIdle();
    EXPECT_EQ(RV->GetCurrentItem(), Item(2)) << "the table's second record";
    Table->Locate("N", 4, {});
    EXPECT_EQ(RV->GetCurrentItem(), Item(4));
    // In a grouped view the focus opens the record's group.
    RV->SetActiveView("A");
    // All groups are closed first, so that the next Locate has to open one. Record 3 is in group
    // B; A and C must stay closed.
    RV->ExpandAll(false);
    Table->Locate("N", 3, {});
    EXPECT_EQ(RV->GetCurrentItem(), Item(3));
    EXPECT_EQ(Lines(), (Texts{"G:A", "G:B", "1", "3", "G:C"}));
}

// A data-set action as a program writes one: it serves a data source whose
// data set is open, moves to the next record, and is enabled until the end.
// With ServesViews it serves a report view as well, which then answers first.
class TNextRecord : public TAction {
public:
    explicit TNextRecord(TComponent* AOwner) : TAction(AOwner) {}
    // A data source without a data set, or with a closed one, is turned down. The two methods
    // below use DataSet() without testing it, so they depend on this check having been made first.
    bool HandlesTarget(TObject* Target) override {
        if (ServesViews && dynamic_cast<TOvcCustomReportView*>(Target)) return true;
        auto* source = dynamic_cast<TDataSource*>(Target);
        return source && source->DataSet() && source->DataSet()->Active();
    }
    // Every target is recorded, but the table moves only when the target is a data source. A
    // report view that takes the action thus leaves the record where it is.
    void ExecuteTarget(TObject* Target) override {
        Targets.push_back(Target);
        if (auto* source = dynamic_cast<TDataSource*>(Target)) source->DataSet()->Next();
    }
    void UpdateTarget(TObject* Target) override {
        if (auto* source = dynamic_cast<TDataSource*>(Target)) SetEnabled(!source->DataSet()->Eof());
    }
    bool ServesViews = false;
    // Targets in the order the action ran on them; the pointers are not owned.
    std::vector<TObject*> Targets;
};

TEST_F(RvDb, TheDataSourceServesTheActionsTheViewDoesNot) {
    Table->Open();
    F->Show();
    Ui.RunUntilIdle();
    RV->SetActiveView("P");
    RV->SetFocus();
    Ui.RunUntilIdle();
    // The form owns the action and frees it in TearDown.
    auto* next = new TNextRecord(F);
    Table->First();
    EXPECT_TRUE(next->Execute());
    EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 2);
    EXPECT_EQ(next->Targets, (std::vector<TObject*>{Source}));
    Ui.RunUntilIdle();
    EXPECT_EQ(RV->GetCurrentItem(), Item(2)) << "the view follows the table";

    while (!Table->Eof()) Table->Next();
    // Update's result says that a target was found, not that the action may run: it is true here
    // although the action ends up disabled.
    EXPECT_TRUE(next->Update()) << "the data source refreshes the action";
    EXPECT_FALSE(next->Enabled());
    EXPECT_FALSE(next->Execute());
    EXPECT_EQ(next->Targets.size(), 1u) << "a disabled action does not run";

    next->ServesViews = true;
    // The action was left disabled by the Update at the end of the table, and going back to the
    // first record does not by itself enable it before Execute is called.
    next->SetEnabled(true);
    Table->First();
    EXPECT_TRUE(next->Execute());
    EXPECT_EQ(next->Targets.back(), RV) << "the view's own answer comes first";
    // The table is still on the first record, so the data source was not given the action as well.
    EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 1);

    next->ServesViews = false;
    next->Targets.clear();
    // The first round has a data source whose table is closed; the second opens the table again
    // and takes the data source away. Either way no target is left, and Targets must stay empty.
    for (bool closed : {true, false}) {
        if (closed) Table->Close();
        else {
            Table->Open();
            RV->SetDataSource(nullptr);
        }
        EXPECT_FALSE(next->Update()) << (closed ? "closed" : "no data source");
        EXPECT_FALSE(next->Execute()) << (closed ? "closed" : "no data source");
    }
    EXPECT_TRUE(next->Targets.empty());
}

TEST_F(RvDb, RenamingTheViewRenamesItsFields) {
    Table->Open();
    RV->SetName("X");
    EXPECT_EQ(RV->Fields()->Item(1)->Name(), "XNALUM");
    // View fields refer to report fields by name, so a rename has to change both sides together.
    // The binding must still lead to the same field, and the two group lines must still be there.
    auto* a = static_cast<TOvcRVView*>(RV->FindView("A"));
    EXPECT_EQ(a->GetViewField(1)->FieldName(), "XNALUM");
    EXPECT_EQ(a->GetViewField(1)->BoundField(), RV->Fields()->Item(1));
    EXPECT_EQ(RV->Engine().GetLines(), 2);
}

TEST_F(RvDb, AViewFieldOfNoFieldLeavesTheViewEmpty) {
    auto* a = static_cast<TOvcRVView*>(RV->FindView("A"));
    // Field 2 of view "A" is the TEXTO one. The bad name is accepted here because the table is
    // closed; it is only matched against real fields on opening, where the error is raised.
    a->GetViewField(2)->SetFieldName("RVNADA");
    EXPECT_THROW(Table->Open(), EReportViewError);
    // The failed opening takes back the fields it had made, so no half-built set remains.
    EXPECT_EQ(RV->Fields()->Count(), 0);
    EXPECT_EQ(RV->ItemCount(), 0);
}

TEST_F(RvDb, EachViewReloadsEvenWhenAskedWithinAnotherOnesReload) {
    // A second view on another table of the same form: the first view's
    // reload, while it walks its table, opens the second's.
    Db.CreateTable("conex", {{"CON", ftString, 3}, {"NALUM", ftSmallint}});
    Db.AddRows("conex", {{{"CON", "a"}, {"NALUM", "2"}}, {{"CON", "b"}, {"NALUM", "3"}}});
    TTable* other = Db.NewTable("conex");
    auto* source = NewComponent<TDataSource>(F);
    source->SetDataSet(other);
    auto* second = NewComponent<TOvcDbReportView>(F);
    // The names are built by hand because NewView's views refer to columns of "tipos" that this
    // table lacks. "RC" plus CON gives the RCCON used below.
    second->SetName("RC");
    second->SetParent(F);
    second->SetDataSource(source);
    auto* v = static_cast<TOvcRVView*>(second->Views()->Add());
    v->SetName("A");
    auto* vf = static_cast<TOvcRvViewField*>(v->ViewFields()->Add());
    vf->SetName("A_RCCON");
    vf->SetFieldName("RCCON");
    second->SetActiveView("A");
    // Scrolling happens on each step of the first view's reload, so the Active test lets only the
    // first of them open the other table.
    Table->AfterScroll = [&](TDataSet*) {
        if (!other->Active()) other->Open();
    };
    Table->Open();
    EXPECT_EQ(RV->ItemCount(), 4);
    EXPECT_EQ(second->ItemCount(), 2);
    EXPECT_EQ(second->Engine().GetLines(), 2);
}

TEST_F(RvDb, TheLoadStopsAfterTheFirstRecordBeyondTheCap) {
    for (int extra : {0, 1}) {
        Db.CreateTable("muchos", {{"N", ftInteger}});
        TTable* fill = Db.NewTable("muchos");
        fill->Open();
        // The first round has one record more than MaxDataCount and loads without error; the
        // second has two more and raises it. In both rounds the line count equals the record
        // count, so the record that triggers the error has been added already.
        const int count = TOvcDbReportView::MaxDataCount + 1 + extra;
        for (int i = 1; i <= count; ++i) {
            fill->Append();
            fill->FieldByName("N")->SetAsInteger(i);
            fill->Post();
        }
        fill->Close();
        TTable* t = Db.NewTable("muchos");
        auto* source = NewComponent<TDataSource>(F);
        source->SetDataSet(t);
        auto* big = NewComponent<TOvcDbReportView>(F);
        // The view's name is part of its field names, so the view field below is built from Name()
        // and refers to B0N or B1N.
        big->SetName(extra ? "B1" : "B0");
        big->SetDataSource(source);
        auto* v = static_cast<TOvcRVView*>(big->Views()->Add());
        v->SetName("A");
        auto* vf = static_cast<TOvcRvViewField*>(v->ViewFields()->Add());
        vf->SetName(std::string("A_") + big->Name() + "N");
        vf->SetFieldName(big->Name() + "N");
        big->SetActiveView("A");
        if (extra) {
            // Written out as try and catch because the message is checked too; ADD_FAILURE reports
            // an opening that raises nothing.
            try {
                t->Open();
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), "Maximum data count for the data aware report view reached");
            }
        } else t->Open();
        EXPECT_EQ(big->Engine().GetLines(), count) << "the records added are indexed and shown";
        // The view goes before the table it has been reading.
        big->Free();
        t->Free();
    }
}

// A number posted (or an edit cancelled) through the view's own table is
// in the group and footer totals at once, and after the screen's update
// pair; the record stays where it was until the table is reopened.
TEST_F(RvDb, NumbersPostedInPlaceAreInTheGroupAndFooterTotals) {
    static_cast<TOvcRVView*>(RV->FindView("A"))->SetShowFooter(true);
    Table->Open();
    F->Show();
    Ui.RunUntilIdle();
    // Gives each group heading as its GRUPO text and NALUM total, then the footer's caption for
    // the same column, so one comparison covers both kinds of total.
    auto totals = [&] {
        Texts texts;
        TOvcRvEngine& e = RV->Engine();
        for (int i = 0; i < e.GetLines(); ++i)
            if (TOvcRvIndexGroup* g = e.GetElementAtLine(i))
                texts.push_back(RV->GetFieldAsString(g->GetData(), 2) + "=" + RV->DoGetGroupString(1, g));
        texts.push_back("footer=" + RV->Footer()->GetSection(1)->Caption());
        return texts;
    };
    // Group A holds records 2 and 4, 3 + 1; group B holds records 1 and 3, 4 + 5.
    EXPECT_EQ(totals(), (Texts{"A=4", "B=9", "footer=13"}));
    Table->Locate("N", 2, {});
    Table->Edit();
    Table->FieldByName("NALUM")->SetAsInteger(10);
    Table->Post();
    // Record 2 went from 3 to 10, so A is 10 + 1 and the footer 11 + 9.
    EXPECT_EQ(totals(), (Texts{"A=11", "B=9", "footer=20"})) << "posted";
    Ui.RunUntilIdle();
    RV->BeginUpdate();
    RV->EndUpdate();
    EXPECT_EQ(totals(), (Texts{"A=11", "B=9", "footer=20"})) << "after the update pair";
    Table->Edit();
    // The 0 exists only in the pending edit. After Cancel the record counts as 10 again, so A must
    // return to 11 and not stay at 1.
    Table->FieldByName("NALUM")->SetAsInteger(0);
    Table->Cancel();
    EXPECT_EQ(totals(), (Texts{"A=11", "B=9", "footer=20"})) << "cancelled";
    Table->Locate("N", 3, {});
    Table->Edit();
    // Record 3 goes from 5 to -5: B becomes 4 - 5 = -1 and the footer 11 - 1 = 10. A total may
    // fall below zero.
    Table->FieldByName("NALUM")->SetAsInteger(-5);
    Table->Post();
    EXPECT_EQ(totals(), (Texts{"A=11", "B=-1", "footer=10"}));
}

TEST_F(RvDb, AnUpdatePairReadsNothingAndTextsStayCachedUntilTheTableIsOpenedAgain) {
    Table->Open();
    RV->SetActiveView("P");
    // This first read puts the text in the cache; the later check for the old "ab" depends on it.
    EXPECT_EQ(RV->GetFieldAsString(Item(2), 3), "ab");
    // A record changed and one added behind the view's back.
    TTable* other = Db.NewTable("tipos");
    other->Open();
    other->Locate("N", 2, {});
    other->Edit();
    other->FieldByName("TEXTO")->SetAsString("nuevo");
    other->Post();
    other->Append();
    other->FieldByName("N")->SetAsInteger(9);
    other->Post();
    other->Close();
    RV->BeginUpdate();
    RV->EndUpdate();
    EXPECT_EQ(RV->Engine().GetLines(), 4) << "the pair reads no records";
    EXPECT_EQ(RV->GetFieldAsString(Item(2), 3), "ab") << "the text shown before";
    // Closing and opening again drops the cached texts and reads the records anew, which the
    // update pair above does not do.
    Table->Close();
    Table->Open();
    EXPECT_EQ(RV->Engine().GetLines(), 5);
    EXPECT_EQ(RV->GetFieldAsString(Item(2), 3), "nuevo");
}

// A logical field sorts its true records before its false ones.
TEST_F(RvDb, LogicalsSortTrueFirst) {
    Table->Open();
    // A negative result puts the first item ahead. This is the reverse of comparing the values as
    // numbers, where false would come before true.
    EXPECT_LT(RV->DoCompareFields(Item(1), Item(2), 6), 0) << "T before F";
    EXPECT_GT(RV->DoCompareFields(Item(2), Item(1), 6), 0);
    // Both records leave SELEC blank, and blanks count as false, so they tie.
    EXPECT_EQ(RV->DoCompareFields(Item(2), Item(3), 6), 0);
}

}  // namespace
