// The report view control on a form off screen: views and view fields with
// their storage, activation, the focus across changes of the lines, keys,
// clicks on group lines and headers, key search on the manual clock, the
// drawing of lines to the pixel, horizontal scrolling and hover hints.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "RvFixture.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"
#include "platform/sys/Sound.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcExcpt.h"

using namespace rvtest;

namespace {

class RvControl : public RvFixture {
protected:
    // The grouped view shown with the focus, the keys that reach OnKeyPress recorded.
    void FocusGroupedView() {
        Show();
        RV->SetActiveView("G");
        RV->SetFocus();
        Run();
        RV->OnKeyPress = [this](TObject*, char& Key) { Keys.push_back(static_cast<unsigned char>(Key)); };
    }
    // The plain view shown with the focus, its first three lines selected
    // by Home and Shift with Down twice.
    void SelectFirstThreeLines() {
        Show();
        RV->SetActiveView("P");
        RV->SetFocus();
        Run();
        Ui.Key(VK_HOME);
        Ui.Key(VK_DOWN, {ssShift});
        Ui.Key(VK_DOWN, {ssShift});
        Run();
    }
    std::vector<int> Keys;
};

TEST_F(RvControl, ActivationBuildsTheLinesHeaderAndFooter) {
    AddRows("b1 a2 a1 c1", {4, 5, 6, 7});
    Show();
    RV->SetActiveView("G");
    EXPECT_EQ(Lines(), (Texts{"G:a", "G:b", "G:c"}));
    TOvcRVHeader* h = RV->Header();
    ASSERT_EQ(h->GetSectionCount(), 3);
    EXPECT_EQ(h->GetSection(0)->Caption(), "") << "a grouping column shows no caption";
    EXPECT_EQ(h->GetSection(1)->Caption(), "Ye");
    EXPECT_EQ(h->GetSection(2)->Alignment(), taRightJustify);
    EXPECT_EQ(h->GetSection(0)->ImageIndex(), 0) << "ascending arrow on the sort column";
    EXPECT_TRUE(RV->HeaderPanel()->Visible());
    EXPECT_FALSE(RV->FooterPanel()->Visible());
    EXPECT_EQ(RV->ListBox()->ListFillColor(), RV->GroupColor());
    RV->SetActiveViewByTitle("Plana");
    EXPECT_EQ(RV->ActiveView(), "P");
    EXPECT_EQ(Lines(), (Texts{"I:a1", "I:a2", "I:b1", "I:c1"}));
    EXPECT_EQ(RV->ListBox()->ListFillColor(), RV->Options()->ListColor());
    EXPECT_THROW(RV->SetActiveViewByTitle("Nada"), EReportViewError);
    EXPECT_THROW(RV->SetActiveView("Z"), EUnknownView);
}

TEST_F(RvControl, TheFocusFollowsItsItemAcrossSortsAndUpdates) {
    auto rows = AddRows("b1 a2 a1 c1", {4, 1, 6, 7});
    Show();
    RV->SetActiveView("P");
    RV->SetCurrentItem(rows[1]);  // a2, line 1
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 1);
    RV->SetSortColumn(2);  // by N: a2 first
    EXPECT_EQ(RV->GetCurrentItem(), rows[1]);
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 0);
    RV->BeginUpdate();
    rows[1]->N = 10;
    RV->ChangeData(rows[1]);
    EXPECT_THROW(RV->GetCurrentItem(), EUpdatePending);
    RV->EndUpdate();
    EXPECT_EQ(RV->GetCurrentItem(), rows[1]);
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 3);
    // In a grouped view the item's group opens when it must be shown.
    RV->SetActiveView("G");
    RV->ExpandAll(false);
    RV->SetCurrentItem(rows[3]);
    EXPECT_EQ(Lines(), (Texts{"G:a", "G:b", "G:c+", "I:c1"}));
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 3);
}

TEST_F(RvControl, CollapsingAllLeavesTheFocusedLineNumberOnAGroup) {
    auto rows = AddRows("a1 a2 b1 b2");
    Show();
    RV->SetActiveView("G");
    RV->ExpandAll(true);
    RV->SetCurrentItem(rows[3]);  // b2 on line 5
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 5);
    RV->ExpandAll(false);
    EXPECT_EQ(RV->ListBox()->ItemIndex(), -1) << "beyond the two lines left";
    RV->ExpandAll(true);
    RV->SetCurrentItem(rows[0]);  // a1 on line 1
    RV->ExpandAll(false);
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 1);
    EXPECT_EQ(RV->GetCurrentItem(), nullptr);
    ASSERT_NE(RV->GetCurrentGroup(), nullptr);
    EXPECT_EQ(RV->GetCurrentGroup()->GetData(), rows[2]) << "the group now on that line";
}

TEST_F(RvControl, NestedUpdatesSignalBusyOnce) {
    std::vector<bool> busy;
    RV->OnSignalBusy = [&](TObject*, bool B) { busy.push_back(B); };
    Show();
    RV->SetActiveView("P");
    busy.clear();
    RV->BeginUpdate();
    RV->BeginUpdate();
    RV->EndUpdate();
    EXPECT_TRUE(RV->LockUpdate());
    RV->EndUpdate();
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(RvControl, KeysToggleGroupsAndSearchTheSortColumn) {
    auto rows = AddRows("br1 a1 r1 bx1");
    FocusGroupedView();
    RV->ListBox()->SetItemIndex(0);
    Ui.Key(VK_RETURN);
    Run();
    EXPECT_EQ(Lines(), (Texts{"G:a+", "I:a1", "G:b", "G:r"}));
    EXPECT_EQ(RV->ListBox()->ItemIndex(), 0) << "the focus stays on the group's line";
    EXPECT_EQ(Keys, (std::vector<int>{0})) << "the key was consumed";
    RV->ListBox()->SetItemIndex(1);
    Ui.Key(VK_RETURN);
    Run();
    EXPECT_EQ(Keys.back(), 13) << "on an item line Enter goes on unchanged";
    // A letter in a grouped view beeps.
    RV->SetKeySearch(true);
    {
        TBeepRecorder beeps;
        Ui.Type("b");
        Run();
        EXPECT_EQ(beeps.Beeps(), (std::vector<unsigned>{MB_ICONHAND}));
    }
    // In a plain view the typed text goes to OnKeySearch, joined within the timeout.
    std::vector<std::pair<int, std::string>> searches;
    RV->OnKeySearch = [&](TObject*, int32_t Column, const AnsiString& Key) {
        searches.push_back({Column, Key});
    };
    RV->SetActiveView("P");
    Ui.Type("b");
    Run();
    Clock.Advance(900);
    Ui.Type("r");
    Run();
    Clock.Advance(1001);
    Ui.Type("r");
    Run();
    EXPECT_EQ(searches, (std::vector<std::pair<int, std::string>>{{0, "b"}, {0, "br"}, {0, "r"}}));
    RV->SetSortDescending(true);
    Clock.Advance(1001);
    Ui.Type("z");
    Run();
    EXPECT_EQ(searches.back().second, "z" + std::string(254, '\xFF'));
    (void)rows;
}

TEST_F(RvControl, AClickOnAGroupsBoxTogglesIt) {
    AddRows("a1 a2 b1");
    Show();
    RV->SetActiveView("G");
    TOvcRVListBox* lb = RV->ListBox();
    const int box = RV->Header()->GetSection(0)->Width() - 2;
    Ui.Click(lb, LinePoint(0, box));
    Run();
    EXPECT_EQ(Lines(), (Texts{"G:a+", "I:a1", "I:a2", "G:b"}));
    Clock.Advance(1000);  // not a double click
    Ui.Click(lb, LinePoint(0, box));
    Run();
    EXPECT_EQ(Lines(), (Texts{"G:a", "G:b"}));
    // Right of the box's column only focuses the line.
    Clock.Advance(1000);
    Ui.Click(lb, LinePoint(1, box + 40));
    Run();
    EXPECT_EQ(Lines(), (Texts{"G:a", "G:b"}));
    EXPECT_EQ(lb->ItemIndex(), 1);
    EXPECT_EQ(RV->GetCurrentGroup()->GetData(), Rows[2].get());
}

TEST_F(RvControl, HeaderClicksSortAndReverse) {
    AddRows("b1 a2 c0");
    RV->GetField(2)->SetCanSort(false);
    Show();
    RV->SetActiveView("P");
    TOvcRVHeader* h = RV->Header();
    auto click = [&](int Section) {
        int x = 0;
        for (int i = 0; i < Section; ++i) x += h->GetSection(i)->Width();
        Ui.Click(h, TPoint(x + 20, h->ClientHeight() / 2));
        Run();
    };
    click(0);
    EXPECT_EQ(RV->Engine().SortColumn(), -1) << "the sort column again: descending";
    EXPECT_EQ(h->GetSection(0)->ImageIndex(), 1);
    EXPECT_EQ(Lines(), (Texts{"I:c0", "I:b1", "I:a2"}));
    click(1);
    EXPECT_EQ(RV->Engine().SortColumn(), 2);
    EXPECT_EQ(h->GetSection(0)->ImageIndex(), -1);
    EXPECT_EQ(h->GetSection(1)->ImageIndex(), 0);
    click(2);
    EXPECT_EQ(RV->Engine().SortColumn(), 2) << "a column that cannot sort only takes the focus";
    EXPECT_TRUE(RV->Focused());
}

// Only a position among the view's view fields is a default sort column;
// any other falls back to the first column, ascending.
TEST_F(RvControl, TheDefaultSortColumnIsTakenOnlyWithinTheView) {
    AddRows("b1 a2 c0", {1, 3, 2});
    Show();
    auto* p = static_cast<TOvcRVView*>(RV->FindView("P"));
    struct {
        int Default;
        bool Descending;
        int EngineColumn;
        Texts Lines;
    } cases[] = {
        {0, false, 1, {"I:a2", "I:b1", "I:c0"}}, {2, false, 3, {"I:b1", "I:c0", "I:a2"}},
        {2, true, -3, {"I:a2", "I:c0", "I:b1"}}, {1, true, -2, {"I:a2", "I:b1", "I:c0"}},
        {3, false, 1, {"I:a2", "I:b1", "I:c0"}}, {3, true, 1, {"I:a2", "I:b1", "I:c0"}},
        {-1, true, 1, {"I:a2", "I:b1", "I:c0"}}, {9, false, 1, {"I:a2", "I:b1", "I:c0"}},
    };
    for (const auto& c : cases) {
        p->SetDefaultSortColumn(c.Default);
        p->SetDefaultSortDescending(c.Descending);
        RV->SetActiveView("G");
        RV->SetActiveView("P");
        EXPECT_EQ(RV->Engine().SortColumn(), c.EngineColumn) << c.Default << (c.Descending ? " desc" : "");
        EXPECT_EQ(Lines(), c.Lines) << c.Default << (c.Descending ? " desc" : "");
        const int arrowed = std::abs(c.EngineColumn) - 1;
        EXPECT_EQ(RV->Header()->GetSection(arrowed)->ImageIndex(), c.EngineColumn > 0 ? 0 : 1) << c.Default;
    }
}

// The view's cached indexes belong to the view, whatever its name: renamed
// it keeps them, freed it takes them along, and a new view under its old
// name starts its own.
TEST_F(RvControl, ARenamedViewKeepsItsIndexesAndTakesThemWhenFreed) {
    AddRows("b1 a2 a1");
    Show();
    RV->SetActiveView("G");
    RV->SetActiveView("P");
    TOvcAbstractRvView* g = RV->FindView("G");
    g->SetName("H");
    RV->FindView("P")->SetName("Q");  // the active view: shown again under its new name
    EXPECT_EQ(RV->ActiveView(), "Q");
    EXPECT_EQ(RV->Engine().IndexKeys(), (std::vector<AnsiString>{"H%1", "Q%1"}));
    AddView("G", "Otra", {{"Y"}, {"X"}});
    RV->SetActiveView("G");
    EXPECT_EQ(Lines(), (Texts{"I:a1", "I:b1", "I:a2"})) << "sorted on Y, not the old G's groups";
    g->Free();
    EXPECT_EQ(RV->Engine().IndexKeys(), (std::vector<AnsiString>{"G%1", "Q%1"}));
    AddRows("c0");  // the update walks every cached index
    EXPECT_EQ(Lines(), (Texts{"I:c0", "I:a1", "I:b1", "I:a2"}));
    RV->SetActiveView("Q");
    EXPECT_EQ(Lines(), (Texts{"I:a1", "I:a2", "I:b1", "I:c0"}));
}

// Each owner-drawn cell is told the selection of its own line: "*" after a
// line's text when every owner-drawn cell of it was told it is selected,
// "?" when they were told different things.
struct OwnerDrawCase {
    const char* Name;
    const char* View;
    bool MultiSelect;
    std::vector<int> Selected;
    int Focus;
    Texts Told;
};

class RvOwnerDraw : public RvFixture, public ::testing::WithParamInterface<OwnerDrawCase> {};

TEST_P(RvOwnerDraw, EachCellIsToldItsOwnLinesSelection) {
    const OwnerDrawCase& c = GetParam();
    AddRows("a1 a2 b1");
    for (const char* name : {"G", "P"}) {
        auto* v = static_cast<TOvcRVView*>(RV->FindView(name));
        for (int i = 0; i < v->ViewFields()->Count(); ++i) v->GetViewField(i)->SetOwnerDraw(true);
    }
    std::map<std::string, std::set<bool>> told;
    RV->OnDrawViewFieldEx = [&](TObject*, TCanvas*, TOvcRvField*, TOvcRvViewField*, uint32_t&,
                                bool IsSelected, bool IsGroupLine, void* Data, const TRect&,
                                const AnsiString&, const AnsiString&, bool&) {
        auto* row = static_cast<Row*>(Data);
        told[IsGroupLine ? "G:" + row->X : "I:" + row->Name].insert(IsSelected);
    };
    RV->SetMultiSelect(c.MultiSelect);
    Show();
    RV->SetActiveView(c.View);
    RV->ExpandAll(true);
    RV->ListBox()->SetItemIndex(c.Focus);
    if (c.MultiSelect) {
        RV->SelectAll(false);
        for (int line : c.Selected) RV->SetSelected(line, true);
    }
    told.clear();
    RV->ListBox()->Invalidate();
    Run();
    Texts texts;
    for (const auto& [line, values] : told)
        texts.push_back(line + (values.size() > 1 ? "?" : (*values.begin() ? "*" : "")));
    EXPECT_EQ(texts, c.Told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RvOwnerDraw,
    ::testing::Values(
        OwnerDrawCase{"SingleSelectOnlyTheFocusedLine", "P", false, {}, 1, {"I:a1", "I:a2*", "I:b1"}},
        OwnerDrawCase{"MultiSelectEachLineItsOwn", "P", true, {0, 2}, 1, {"I:a1*", "I:a2", "I:b1*"}},
        OwnerDrawCase{"AGroupLineAndItsItems", "G", true, {3}, 1, {"G:a", "G:b*", "I:a1", "I:a2", "I:b1*"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A handler that changes the canvas font for its cell changes it for that
// cell alone: every owner-drawn cell starts with the view's own font.
TEST_F(RvControl, AnOwnerDrawnCellsFontStaysInThatCell) {
    AddRows("a1 a2 b1");
    auto* v = static_cast<TOvcRVView*>(RV->FindView("P"));
    for (int i = 0; i < v->ViewFields()->Count(); ++i) v->GetViewField(i)->SetOwnerDraw(true);
    int cells = 0, changed = 0;
    RV->OnDrawViewFieldEx = [&](TObject*, TCanvas* Canvas, TOvcRvField*, TOvcRvViewField*, uint32_t&, bool,
                                bool, void*, const TRect&, const AnsiString&, const AnsiString&, bool&) {
        ++cells;
        if (Canvas->Font()->Color() == clFuchsia) ++changed;
        Canvas->Font()->SetColor(clFuchsia);
    };
    Show();
    RV->SetActiveView("P");
    RV->ListBox()->Invalidate();
    Run();
    EXPECT_GT(cells, 3);
    EXPECT_EQ(changed, 0);
}

TEST_F(RvControl, ViewsAndWidthsGoThroughAStore) {
    auto* store = NewComponent<TMemoryStore>(F);
    TOvcRVView* g = static_cast<TOvcRVView*>(RV->FindView("G"));
    g->GetViewField(1)->SetWidth(120);
    RV->SaveViewToStorage(store, g);
    auto& s = store->Sections;
    EXPECT_EQ(s["RV"]["ViewFields"], "3");
    EXPECT_EQ(s["RV"]["Title"], "Grupos");
    EXPECT_EQ(s["RV"]["ShwGrpTot"], "1");
    EXPECT_EQ(s["RV"]["Header"], "1") << "the view shows its header";
    EXPECT_EQ(s["RV"]["Footer"], "0") << "and no footer";
    EXPECT_EQ(s["RV_0"]["GroupBy"], "1");
    EXPECT_EQ(s["RV_1"]["Width"], "120");
    EXPECT_EQ(s["RV_2"]["CompTotals"], "1");
    EXPECT_EQ(s["RV_2"]["FieldName"], "N");
    EXPECT_EQ(s["RV_0"]["Width"], "50") << "the report field's default width";
    // Loaded into another report view's empty view.
    auto* other = NewComponent<TOvcReportView>(F);
    for (const char* n : {"X", "Y", "N"}) static_cast<TOvcRvField*>(other->Fields()->Add())->SetName(n);
    auto* v = static_cast<TOvcRVView*>(other->Views()->Add());
    v->SetName("Q");
    s["RV"].erase("DefSort");
    v->LoadFromStorage(store, "RV");
    ASSERT_EQ(v->ViewFields()->Count(), 3);
    EXPECT_EQ(v->GetViewField(0)->Name(), "G_X");
    EXPECT_TRUE(v->GetViewField(0)->GroupBy());
    EXPECT_EQ(v->GetViewField(1)->GetWidth(), 120);
    EXPECT_EQ(v->DefaultSortColumn(), 1) << "a missing DefSort reads as 1";
    EXPECT_EQ(v->Title(), "Grupos");
    // A view field whose report field does not exist fails.
    s["RV_0"]["FieldName"] = "Nada";
    auto* w = static_cast<TOvcRVView*>(other->Views()->Add());
    w->SetName("W");
    EXPECT_THROW(w->LoadFromStorage(store, "RV"), EReportViewError);
    // Column widths of the active view, in the section of form, view and report view.
    RV->SetFieldWidthStore(store);
    Show();
    RV->SetActiveView("G");
    EXPECT_EQ(RV->WidthSection(), "F.RV.G");
    RV->Header()->GetSection(2)->SetWidth(77);
    RV->ResizeColumn();
    RV->SetActiveView("P");
    EXPECT_EQ(s["F.RV.G"]["2"], "77");
}

// A header border the user drags sizes the column for good: the view field
// takes the width (the view shown again keeps it) and the footer's total
// under the column moves with it.
TEST_F(RvControl, ADraggedHeaderBorderSizesTheColumnForGood) {
    AddRows("a1 b2");
    static_cast<TOvcRVView*>(RV->FindView("G"))->SetShowFooter(true);
    Show();
    RV->SetActiveView("G");
    TOvcRVHeader* h = RV->Header();
    ASSERT_TRUE(RV->FooterPanel()->Visible());
    const int edge = h->GetSection(0)->Width() + h->GetSection(1)->Width(),
              wide = h->GetSection(1)->Width() + 30;
    // While the border moves, a line across the body shows where the column will end.
    TOvcRVListBox* lb = RV->ListBox();
    auto BodyPixel = [&](int X) {
        const TPoint P = F->ScreenToClient(lb->ClientToScreen(TPoint(X, lb->ClientHeight() - 3)));
        return PixelAt(F, P.x, P.y);
    };
    const uint32_t before = BodyPixel(edge + 29);
    SendMessage(h->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(edge, 5));
    SendMessage(h->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(edge + 30, 5));
    ASSERT_TRUE(h->SizerShown());
    EXPECT_EQ(h->SizerX(), edge + 29);
    EXPECT_NE(BodyPixel(edge + 29), before) << "the sizing line is drawn over the body";
    SendMessage(h->Handle(), WM_LBUTTONUP, 0, MakeLParam(edge + 30, 5));
    ASSERT_EQ(h->GetSection(1)->Width(), wide);
    EXPECT_EQ(RV->ActiveViewObject()->GetViewField(1)->GetWidth(), wide);
    EXPECT_EQ(RV->Footer()->GetSection(1)->Width(), wide);
    RV->SetActiveView("P");
    RV->SetActiveView("G");
    EXPECT_EQ(h->GetSection(1)->Width(), wide) << "the view shown again";
}

TEST_F(RvControl, ViewFieldsFollowTheirFieldsNameAndWidth) {
    Show();
    RV->SetActiveView("G");
    TOvcRVView* g = RV->ActiveViewObject();
    EXPECT_EQ(g->GetViewField(1)->GetWidth(), 50);
    g->GetViewField(1)->SetWidth(120);
    EXPECT_EQ(RV->Header()->GetSection(1)->Width(), 120) << "at once";
    EXPECT_TRUE(RV->WidthChanged());
    RV->GetField(1)->SetName("Y2");
    EXPECT_EQ(g->GetViewField(1)->FieldName(), "Y2");
    EXPECT_EQ(static_cast<TOvcRVView*>(RV->FindView("P"))->GetViewField(1)->FieldName(), "Y2");
    // A copy of a view gets free names.
    auto* copy = static_cast<TOvcRVView*>(RV->Views()->Add());
    copy->Assign(g);
    EXPECT_EQ(copy->Name(), "G_1");
    EXPECT_EQ(copy->GetViewField(0)->Name(), "G_X_1");
    EXPECT_TRUE(copy->GetViewField(0)->GroupBy());
    EXPECT_TRUE(copy->GetViewField(2)->ComputeTotals()) << "the copy sums N as the view does";
}

// A field's print width of an inch is left out of the form text; any other
// width is written and read back, and the fields left alone read as an inch.
TEST_F(RvControl, AFieldsPrintWidthIsWrittenOnlyWhenNotAnInchAndReadsBack) {
    RV->GetField(0)->SetDefaultPrintWidth(720);
    const std::string Text = WriteComponentToText(F);
    size_t Count = 0;
    for (size_t At = Text.find("DefaultPrintWidth"); At != std::string::npos;
         At = Text.find("DefaultPrintWidth", At + 1))
        ++Count;
    EXPECT_EQ(Count, 1u) << Text;
    EXPECT_NE(Text.find("DefaultPrintWidth = 720\n"), std::string::npos) << Text;
    TForm* Back = ReadForm(Text);
    auto* rv = dynamic_cast<TOvcReportView*>(Back->FindComponent("RV"));
    ASSERT_NE(rv, nullptr);
    EXPECT_EQ(rv->GetField(0)->DefaultPrintWidth(), 720);
    EXPECT_EQ(rv->GetField(1)->DefaultPrintWidth(), 1440);
    EXPECT_EQ(rv->GetField(2)->DefaultPrintWidth(), 1440);
}

// A view copied from another report view keeps its own names and its
// fields' where this report has none of them; a name this report has
// already gets "_1" (the copy within one report view, above).
TEST_F(RvControl, AViewCopiedFromAnotherReportKeepsTheNamesThatAreFree) {
    auto* other = NewComponent<TOvcReportView>(F);
    other->SetName("Other");
    for (const char* name : {"X", "Y"}) static_cast<TOvcRvField*>(other->Fields()->Add())->SetName(name);
    auto* source = static_cast<TOvcRVView*>(other->Views()->Add());
    source->SetName("Q");
    for (const char* name : {"X", "Y"}) {
        auto* field = static_cast<TOvcRvViewField*>(source->ViewFields()->Add());
        field->SetName(std::string("Q_") + name);
        field->SetFieldName(name);
    }
    source->GetViewField(1)->SetName("G_Y");  // the name of a field of this report's view G

    auto* copy = static_cast<TOvcRVView*>(RV->Views()->Add());
    copy->Assign(source);
    EXPECT_EQ(copy->Name(), "Q");
    ASSERT_EQ(copy->ViewFields()->Count(), 2);
    EXPECT_EQ(copy->GetViewField(0)->Name(), "Q_X");
    EXPECT_EQ(copy->GetViewField(1)->Name(), "G_Y_1");
    EXPECT_EQ(copy->GetViewField(1)->FieldName(), "Y");
}

TEST_F(RvControl, TitlesAndViewsTellThePickers) {
    std::vector<TRvChangeEvent> told;
    int selects = 0;
    RV->OnViewSelect = [&](TObject*) { ++selects; };
    RV->RegisterChangeNotification(F, [&](TOvcCustomReportView*, TRvChangeEvent E) { told.push_back(E); });
    Show();
    RV->SetActiveView("G");
    RV->ActiveViewObject()->SetTitle("Otra");
    EXPECT_EQ(RV->ActiveView(), "G");
    EXPECT_EQ(RV->ActiveTitle(), "Otra");
    // A new view is told when made and again when it takes its title.
    AddView("Z", "Zeta", {{"X"}});
    RV->FindView("Z")->Free();
    EXPECT_EQ(told, (std::vector<TRvChangeEvent>{rvViewSelect, rvViewSelect, rvViewSelect, rvViewDestroy,
                                                 rvViewCreate, rvViewCreate, rvViewDestroy, rvViewCreate,
                                                 rvViewDestroy}));
    EXPECT_EQ(selects, 3);
    RV->UnRegisterChangeNotification(F);
    EXPECT_THROW(RV->UnRegisterChangeNotification(F), Exception);
}

TEST_F(RvControl, PlainViewDefaultsAndErrors) {
    RV->OnGetFieldAsString = nullptr;
    EXPECT_EQ(RV->GetFieldAsString(nullptr, 0), "[0]");
    RV->OnEnumerate = [](TObject*, void*, bool&, void*) {};
    EXPECT_THROW(RV->EnumerateSelected(nullptr), ENotMultiSelect);
    RV->OnEnumerate = nullptr;
    EXPECT_THROW(RV->Enumerate(nullptr), EReportViewError);
}

TEST_F(RvControl, ColumnsWiderThanTheViewScrollSideways) {
    AddView("W", "Ancha", {{"X", false, false, 100}, {"Y", false, false, 100}, {"N", false, false, 100}});
    RV->SetAlign(alNone);
    RV->SetBounds(0, 0, 200, 150);
    RV->SetScrollBars(ssBoth);
    Show();
    RV->SetActiveView("W");
    EXPECT_EQ(RV->HExtent(), 300 - RV->ClientWidth() + 20);
    RV->Perform(WM_HSCROLL, WPARAM(SB_THUMBPOSITION | (120 << 16)));
    EXPECT_EQ(RV->HScrollPos(), std::min(120, RV->HExtent()));
    EXPECT_EQ(RV->Header()->Left(), -RV->HScrollPos()) << "the header moves with the body";
    RV->Perform(WM_HSCROLL, WPARAM(SB_THUMBPOSITION));
    EXPECT_EQ(RV->Header()->Left(), 0);
}

// Made wider, the view paints its lines across the new width: the selected
// line's colour reaches the body's right edge.
TEST_F(RvControl, AWiderViewPaintsItsLinesToTheNewEdge) {
    AddRows("a1 a2");
    RV->SetAlign(alNone);
    RV->SetBounds(0, 0, 200, 150);
    Show();
    RV->SetActiveView("P");
    RV->ListBox()->SetItemIndex(0);
    Run();
    const uint32_t Selected = PixelOfColor(RV->ListBox()->SelectColor()->BackColor());
    RV->SetBounds(0, 0, 320, 150);
    Run();
    auto AtFormPoint = [&](int X) {
        const TPoint P = F->ScreenToClient(RV->ListBox()->ClientToScreen(LinePoint(0, X)));
        return PixelAt(F, P.x, P.y);
    };
    EXPECT_EQ(AtFormPoint(5), Selected);
    EXPECT_EQ(AtFormPoint(RV->ListBox()->ClientWidth() - 3), Selected);
}

// Below its last line the body is filled with the view's colour: the group
// colour in a grouped view, the list colour in a plain one.
TEST_F(RvControl, BelowTheLastLineTheBodyShowsTheViewsFillColour) {
    AddRows("a1 a2");
    RV->SetGroupColor(clYellow);
    RV->Options()->SetListColor(clAqua);
    Show();
    TOvcRVListBox* lb = RV->ListBox();
    for (const char* view : {"G", "P"}) {
        RV->SetActiveView(view);
        Run();
        ASSERT_LT(int(Lines().size()) * lb->RowHeight(), lb->ClientHeight() - 2) << view;
        const TPoint p = F->ScreenToClient(lb->ClientToScreen(TPoint(5, lb->ClientHeight() - 2)));
        EXPECT_EQ(PixelAt(F, p.x, p.y), PixelOfColor(view[0] == 'G' ? clYellow : clAqua)) << view;
    }
}

// A group's total stands at the height of its items' values in the column
// below it, whatever the line height: the digits line up down the column.
TEST_F(RvControl, AGroupsTotalStandsAtTheHeightOfItsItemsValues) {
    AddRows("a1 a2", {4, 3});  // G:a totals 7 over the values 4 and 3
    // The group's text ends before the totals' column.
    AddView("T", "Totales", {{"X", true}, {"Y", false, false, 160}, {"N", false, true}})
        ->SetShowGroupTotals(true);
    Show();
    RV->SetActiveView("T");
    RV->ExpandAll(true);
    RV->Options()->SetListAutoRowHeight(false);
    TOvcRVListBox* lb = RV->ListBox();
    const uint32_t text = PixelOfColor(lb->Font()->Color());
    TOvcRVHeader* h = RV->Header();
    const int left = h->GetSection(0)->Width() + h->GetSection(1)->Width(),
              right = left + h->GetSection(2)->Width();
    // The first and last rows of the line that hold the text's colour in the totals' column.
    auto InkRows = [&](int Line) {
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < lb->RowHeight(); ++y)
            for (int x = left; x < right; ++x) {
                const TPoint p = F->ScreenToClient(lb->ClientToScreen(TPoint(x, Line * lb->RowHeight() + y)));
                if (PixelAt(F, p.x, p.y) != text) continue;
                if (rows.first < 0) rows.first = y;
                rows.second = y;
            }
        return rows;
    };
    for (int height : {17, 18, 19, 20}) {
        RV->Options()->SetListRowHeight(height);
        lb->SetItemIndex(-1);
        Run();
        ASSERT_EQ(Lines(), (Texts{"G:a+", "I:a1", "I:a2"}));
        const std::pair<int, int> total = InkRows(0), value = InkRows(1);
        ASSERT_GE(value.first, 0) << height;
        EXPECT_EQ(total, value) << height;
    }
}

TEST_F(RvControl, ACutCellShowsItsTextAsAHintUntilThreeSecondsPass) {
    auto rows = AddRows("a1");
    rows[0]->Y = "un texto bastante largo para la columna";
    RV->ChangeData(rows[0]);
    RV->SetController(Ctl);
    Show();
    RV->SetActiveView("P");
    Run();
    TOvcRVListBox* lb = RV->ListBox();
    auto rest = [&](TPoint P) {
        Ui.MoveTo(lb->ClientToScreen(P));
        Run();
        Clock.Advance(300);
        Run();
    };
    auto showing = [&] {
        return RV->HintWindow() && RV->HintWindow()->HandleAllocated() && RV->HintWindow()->Visible();
    };
    rest(TPoint(20, 7));  // the X cell: "a" fits
    EXPECT_FALSE(showing());
    rest(TPoint(70, 7));  // the Y cell is cut
    ASSERT_TRUE(showing());
    EXPECT_EQ(RV->HintWindow()->Caption(), "un texto bastante largo para la columna");
    Clock.Advance(3000);
    Run();
    EXPECT_FALSE(showing()) << "gone after three seconds";
    EXPECT_TRUE(RV->HintSuppressed());
    rest(TPoint(70, 9));  // only one coordinate moved
    EXPECT_FALSE(showing());
    rest(TPoint(72, 8));
    EXPECT_TRUE(showing()) << "back after a move in both directions";
}

// The hover hints run on a trigger of the view's controller; a view that
// leaves it, or goes, takes its trigger out of the pool, the first one the
// pool handed out included.
TEST_F(RvControl, AViewTakesItsHoverTriggerAlongWhenItLeavesItsController) {
    ASSERT_EQ(Ctl->TimerPool()->TriggerCount(), 0);
    RV->SetController(Ctl);
    Show();
    Run();
    ASSERT_EQ(Ctl->TimerPool()->TriggerCount(), 1);
    RV->SetController(nullptr);
    EXPECT_EQ(Ctl->TimerPool()->TriggerCount(), 0);
    RV->SetController(Ctl);
    ASSERT_EQ(Ctl->TimerPool()->TriggerCount(), 1);
    RV->Free();
    RV = nullptr;
    EXPECT_EQ(Ctl->TimerPool()->TriggerCount(), 0);
}

// The hint of a cut group line is the group's text as drawn but for the
// count of its items, which the line shows after it.
TEST_F(RvControl, AGroupLinesHintIsItsTextWithoutTheCount) {
    auto rows = AddRows("a1 a2");
    const std::string key(80, 'k');  // wider than the line
    for (Row* r : rows) {
        r->X = key;
        RV->ChangeData(r);
    }
    static_cast<TOvcRVView*>(RV->FindView("G"))->SetShowGroupCounts(true);
    Show();
    RV->SetActiveView("G");
    EXPECT_EQ(RV->ListBox()->GetStringAtPos(LinePoint(0, 100)), "Equis : " + key);
}

TEST_F(RvControl, ScaledColumnsFitTheirTexts) {
    auto rows = AddRows("a1 b2");
    rows[1]->Y = "mucho mas ancho";
    RV->ChangeData(rows[1]);
    Show();
    RV->SetActiveView("G");
    RV->ScaleColumnWidths();
    TCanvas* c = RV->ListBox()->Canvas();
    c->SetFont(RV->Font());
    TOvcRVView* g = RV->ActiveViewObject();
    EXPECT_EQ(g->GetViewField(0)->GetWidth(), 10 + c->TextWidth("W"))
        << "a group column, whatever its caption";
    EXPECT_EQ(g->GetViewField(1)->GetWidth(), c->TextWidth("mucho mas ancho") + c->TextWidth("W"));
    EXPECT_EQ(g->GetViewField(2)->GetWidth(), c->TextWidth("Ene") + 10 + c->TextWidth("W"))
        << "a caption wider than the texts, with room around it";
}

TEST_F(RvControl, ASwitchOfViewsClearsTheSelectionOfEveryCachedIndex) {
    AddRows("a1 a2 b1");
    RV->SetMultiSelect(true);
    Show();
    RV->SetActiveView("G");
    RV->SetSelected(0, true);  // group a
    EXPECT_EQ(RV->GetSelectionCount(), 2);
    RV->SetActiveView("P");
    RV->SetActiveView("G");
    EXPECT_FALSE(RV->GetSelected(0)) << "the group selected before does not come back";
    EXPECT_EQ(RV->GetSelectionCount(), 0);
}

TEST_F(RvControl, AFieldFreedWhileNamedUnbindsItsViewFields) {
    AddRows("a1 b2");
    Show();
    RV->SetActiveView("P");
    AddView("S", "Solo", {{"X"}, {"N"}});
    RV->SetActiveView("S");
    RV->GetField(1)->Free();  // Y: P names it, S does not
    EXPECT_EQ(RV->ActiveView(), "S") << "the view that did not show it stays";
    EXPECT_EQ(Lines(), (Texts{"I:a1", "I:b2"}));
    auto* p = static_cast<TOvcRVView*>(RV->FindView("P"));
    EXPECT_EQ(p->GetViewField(1)->BoundField(), nullptr);
    RV->SetActiveView("P");
    EXPECT_EQ(RV->Header()->GetSectionCount(), 2) << "a view field without its field shows no column";
    try {
        RV->SetSortColumn(1);
        ADD_FAILURE() << "no error";
    } catch (const EReportViewError& e) {
        EXPECT_EQ(e.Message(), "Unable to resolve view field Y");
    }
}

// A stored view written without the items that hold defaults (an older
// program's, or one written by hand) reads as a plain view: no filter, no
// totals, no grouping.
TEST_F(RvControl, ItemsMissingFromAStoredViewReadAsTheirDefaults) {
    AddRows("b1 a2");
    auto* store = NewComponent<TMemoryStore>(F);
    store->Sections["RV"]["ViewFields"] = "2";
    store->Sections["RV_0"]["FieldName"] = "X";
    store->Sections["RV_0"]["Name"] = "Q_X";
    store->Sections["RV_1"]["FieldName"] = "N";
    store->Sections["RV_1"]["Name"] = "Q_N";
    auto* v = static_cast<TOvcRVView*>(RV->Views()->Add());
    v->SetName("Q");
    v->LoadFromStorage(store, "RV");
    EXPECT_EQ(v->FilterIndex(), -1);
    ASSERT_EQ(v->ViewFields()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(v->GetViewField(i)->ComputeTotals()) << i;
        EXPECT_FALSE(v->GetViewField(i)->GroupBy()) << i;
    }
    Show();
    RV->SetActiveView("Q");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"I:b1", "I:a2"})) << "every row, on N as DefSort 1 says";
}

TEST_F(RvControl, LoadingAViewAppendsToItsViewFields) {
    auto* store = NewComponent<TMemoryStore>(F);
    auto* g = static_cast<TOvcRVView*>(RV->FindView("G"));
    RV->SaveViewToStorage(store, g);
    auto* v = static_cast<TOvcRVView*>(RV->Views()->Add());
    v->SetName("L");
    store->Sections["RV_0"]["Name"] = "L0";
    store->Sections["RV_1"]["Name"] = "L1";
    store->Sections["RV_2"]["Name"] = "L2";
    v->LoadFromStorage(store, "RV");
    EXPECT_EQ(v->ViewFields()->Count(), 3);
    for (int i = 0; i < 3; ++i) store->Sections["RV_" + std::to_string(i)]["Name"] = "M" + std::to_string(i);
    v->LoadFromStorage(store, "RV");
    EXPECT_EQ(v->ViewFields()->Count(), 6) << "the fields there stay";
}

// The current item moves by Navigate from item to item and stops at the
// ends; a focus moved below the last row shown scrolls it up to the bottom
// row; the scroll steps move only the view.
TEST_F(RvControl, NavigationStopsAtTheEndsAndScrollsTheFocusIntoView) {
    std::string names;
    for (char c = 'a'; c <= 'z'; ++c) names += std::string(1, c) + "1 ";
    auto items = AddRows(names);
    Show();
    RV->SetActiveView("P");
    TOvcRVListBox* lb = RV->ListBox();
    const int rows = lb->Rows(), last = 25, bottom = 26 - rows;
    ASSERT_LT(rows + 1, last);
    struct {
        int From;
        TRvCurrentPosition Step;
        int Line, Top;
    } cases[] = {
        {3, rvpMoveToFirst, 0, 0},           {0, rvpMoveToPrevious, 0, 0},
        {rows - 1, rvpMoveToNext, rows, 1},  {0, rvpMoveToLast, last, bottom},
        {last, rvpMoveToNext, last, bottom}, {last, rvpMoveToPrevious, last - 1, bottom},
        {last, rvpScrollToTop, last, 0},     {0, rvpScrollToBottom, 0, bottom},
    };
    for (const auto& c : cases) {
        RV->SetCurrentItem(nullptr);
        lb->SetTopIndex(0);
        RV->SetCurrentItem(items[size_t(c.From)]);
        RV->Navigate(c.Step);
        EXPECT_EQ(lb->ItemIndex(), c.Line) << c.From << " step " << int(c.Step);
        EXPECT_EQ(lb->TopIndex(), c.Top) << c.From << " step " << int(c.Step);
    }
}

// A group opened from the keyboard scrolls the view until its last item
// shows on the bottom row, but never past its own line.
TEST_F(RvControl, AnOpenedGroupScrollsUntilItsLastItemShows) {
    Show();
    RV->SetActiveView("G");  // the rows under its header
    const int rows = RV->ListBox()->Rows();
    ASSERT_LT(rows, 24);
    struct {
        int Line, Items, Top;
    } cases[] = {
        {rows - 3, 2, 0},  // its items fit below it
        {rows - 2, 2, 1},  // its last item one line past the bottom
        {rows - 1, 3, 3},  // on the bottom row
        {2, rows + 3, 2},  // longer than the view: its own line stays on top
    };
    for (const auto& c : cases) {
        RV->SetActiveView("");
        RV->Clear();
        Rows.clear();
        std::string names;
        for (int i = 0; i < c.Line; ++i) names += std::string(1, char('a' + i)) + "1 ";
        for (int i = 0; i < c.Items; ++i) names += "z" + std::to_string(i) + " ";
        AddRows(names);
        RV->SetActiveView("G");
        RV->SetFocus();
        RV->ListBox()->SetItemIndex(c.Line);
        Ui.Key(VK_RETURN);
        Run();
        ASSERT_EQ(Lines()[size_t(c.Line)], "G:z+") << c.Line;
        EXPECT_EQ(RV->ListBox()->TopIndex(), c.Top) << c.Line << " with " << c.Items;
    }
}

// "+" opens a group and "-" closes it, whatever it was; neither reaches
// OnKeyPress.
TEST_F(RvControl, PlusOpensAndMinusClosesAGroup) {
    AddRows("a1 a2 b1");
    FocusGroupedView();
    struct {
        bool Open;
        char Key;
        Texts Lines;
    } cases[] = {
        {false, '+', {"G:a+", "I:a1", "I:a2", "G:b"}},
        {true, '+', {"G:a+", "I:a1", "I:a2", "G:b+", "I:b1"}},
        {true, '-', {"G:a", "G:b+", "I:b1"}},
        {false, '-', {"G:a", "G:b"}},
    };
    for (const auto& c : cases) {
        RV->ExpandAll(c.Open);
        RV->ListBox()->SetItemIndex(0);
        Ui.Type(std::string(1, c.Key));
        Run();
        EXPECT_EQ(Lines(), c.Lines) << (c.Open ? "open, " : "closed, ") << c.Key;
    }
    EXPECT_EQ(Keys, (std::vector<int>{0, 0, 0, 0})) << "each key was consumed";
}

// A click on a group line toggles it up to the right edge of the group's
// own column, that pixel included; further right it only takes the focus.
TEST_F(RvControl, AGroupLineTogglesUpToItsColumnsEdge) {
    AddRows("a1 b1");
    Show();
    RV->SetActiveView("G");
    TOvcRVListBox* lb = RV->ListBox();
    const int edge = RV->Header()->GetSection(0)->Width();
    struct {
        int X;
        Texts Lines;
    } cases[] = {{edge, {"G:a+", "I:a1", "G:b"}}, {edge + 1, {"G:a", "G:b"}}};
    for (const auto& c : cases) {
        RV->ExpandAll(false);
        Clock.Advance(1000);  // not a double click
        Ui.Click(lb, LinePoint(0, c.X));
        Run();
        EXPECT_EQ(Lines(), c.Lines) << c.X;
    }
}

// The column under a point of the header or the body, three pixels of
// slack before a column and two after it, the earlier column first.
TEST_F(RvControl, TheColumnAtAnOffsetTakesTheBordersSlack) {
    Show();
    RV->SetActiveView("P");  // three columns of 50 from x = 1
    struct {
        int X;
        const char* Field;
    } cases[] = {{-3, nullptr}, {-2, "X"},  {53, "X"},  {54, "Y"},
                 {103, "Y"},    {104, "N"}, {153, "N"}, {154, nullptr}};
    for (const auto& c : cases) {
        TOvcRvField* f = RV->ColumnFromOffset(c.X);
        EXPECT_EQ(f ? f->Name() : AnsiString("-"), c.Field ? AnsiString(c.Field) : AnsiString("-")) << c.X;
    }
}

// Collapsing every group keeps the focused line number while there is such
// a line, on the group now there; the line just past the last group, and
// any beyond it, leave no line focused.
TEST_F(RvControl, CollapsingAllKeepsTheFocusedLineOnlyWithinTheGroupLines) {
    auto rows = AddRows("a1 a2 b1");  // open: G:a, a1, a2, G:b, b1
    Show();
    RV->SetActiveView("G");
    struct {
        int Item, Line;
        Row* Group;
    } cases[] = {{0, 1, rows[2]}, {1, -1, nullptr}, {2, -1, nullptr}};
    for (const auto& c : cases) {
        RV->ExpandAll(true);
        RV->SetCurrentItem(rows[size_t(c.Item)]);
        RV->ExpandAll(false);
        EXPECT_EQ(RV->ListBox()->ItemIndex(), c.Line) << rows[size_t(c.Item)]->Name;
        TOvcRvIndexGroup* g = RV->GetCurrentGroup();
        EXPECT_EQ(g ? g->GetData() : nullptr, c.Group) << rows[size_t(c.Item)]->Name;
    }
}

// Shift with an arrow key selects every line from the anchor to the focus,
// both ends included.
TEST_F(RvControl, ShiftAndArrowsSelectFromTheAnchorToTheFocusInclusive) {
    AddRows("a1 b1 c1 d1");
    RV->SetMultiSelect(true);
    RV->SetController(Ctl);
    SelectFirstThreeLines();
    EXPECT_EQ(Lines(), (Texts{"I:a1*", "I:b1*", "I:c1*", "I:d1"}));
    EXPECT_EQ(RV->GetSelectionCount(), 3);
}

// With the selection hidden while the view has no focus, every selected line
// shows selected again once it takes the focus back, not the focused one alone.
TEST_F(RvControl, TheFocusComingBackShowsEverySelectedLineAgain) {
    AddRows("a1 b1 c1 d1");
    RV->SetMultiSelect(true);
    RV->SetHideSelection(true);
    RV->SetController(Ctl);
    auto* other = NewComponent<TEdit>(F);
    other->SetAlign(alBottom);
    other->SetParent(F);
    SelectFirstThreeLines();
    ASSERT_EQ(Lines(), (Texts{"I:a1*", "I:b1*", "I:c1*", "I:d1"}));
    const uint32_t Selected = PixelOfColor(RV->ListBox()->SelectColor()->BackColor());
    auto LineColour = [&](int Line) {
        const TPoint P = F->ScreenToClient(RV->ListBox()->ClientToScreen(LinePoint(Line, 5)));
        return PixelAt(F, P.x, P.y);
    };
    other->SetFocus();
    Run();
    for (int line : {0, 1, 2}) EXPECT_NE(LineColour(line), Selected) << "hidden, line " << line;
    RV->SetFocus();
    Run();
    for (int line : {0, 1, 2}) EXPECT_EQ(LineColour(line), Selected) << "shown, line " << line;
    EXPECT_NE(LineColour(3), Selected);
}

}  // namespace
