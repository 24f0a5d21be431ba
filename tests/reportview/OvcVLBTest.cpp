// The virtual list box and the button header on a form off screen: the
// scroll divisor, positions, keys, list-box messages and selection events
// of the list; the section geometry, border hits, styles and captions of
// the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "OvcTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcBtnHd.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcVLB.h"

namespace {

class VLB : public OvcFormTest {
protected:
    VLB() {
        F = NewPlainForm("F", 300, 200);
        NewComponent<TOvcController>(F);
        L = NewComponent<TOvcVirtualListBox>(F);
        L->SetBounds(10, 10, 200, 170);
        L->SetAutoRowHeight(false);
        L->SetRowHeight(17);
        L->SetParent(F);
        L->OnGetItem = [](TObject*, int32_t I, AnsiString& S) { S = "Fila " + IntToStr(I); };
    }
    // A list of 50 rows, placed as L is on a form of its own, with many
    // selections (a list takes that as it is read), kept in Selected.
    struct TManySelections {
        TForm* Form;
        TOvcVirtualListBox* List;
    };
    TManySelections ManySelections(std::vector<bool>& Selected) {
        TForm* G = ReadForm("object G: TForm\n  Width = 300\n  Height = 200\n"
                            "  object OvcController1: TOvcController\n  end\n"
                            "  object M: TOvcVirtualListBox\n    Left = 10\n    Top = 10\n    Width = 200\n"
                            "    Height = 170\n    AutoRowHeight = False\n    RowHeight = 17\n"
                            "    MultiSelect = True\n    NumItems = 50\n  end\n"
                            "end\n");
        auto* m = static_cast<TOvcVirtualListBox*>(G->FindComponent("M"));
        Selected.assign(50, false);
        m->OnIsSelected = [&Selected](TObject*, int32_t I, bool& S) { S = Selected[size_t(I)]; };
        m->OnSelect = [&Selected](TObject*, int32_t I, bool S) {
            if (I < 0) Selected.assign(Selected.size(), S);
            else Selected[size_t(I)] = S;
        };
        return {G, m};
    }
    TForm* F;
    TOvcVirtualListBox* L;
};

TEST_F(VLB, ScrollCountAndDivisorFollowTheItems) {
    F->Show();
    Ui.RunUntilIdle();
    struct Case {
        int32_t Items, Divisor, Count;
    };
    for (const Case& c : {Case{100000, 6, 100000 / 6}, Case{32767, 1, 32767}, Case{3, 1, 0}}) {
        L->SetNumItems(c.Items);
        EXPECT_EQ(L->ScrollDivisor(), c.Divisor) << c.Items;
        EXPECT_EQ(L->ScrollCount(), c.Count) << c.Items;
    }
    EXPECT_EQ(L->RowHeight(), 17);
    EXPECT_EQ(L->Rows(), L->ClientHeight() / 17);
}

TEST_F(VLB, ItemAtPosAndTheListBoxMessages) {
    L->SetNumItems(3);
    F->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(L->ItemAtPos(TPoint(5, 3 * 17 + 2), true), -1) << "below the last item";
    EXPECT_EQ(L->ItemAtPos(TPoint(5, 3 * 17 + 2), false), 2);
    EXPECT_EQ(L->ItemAtPos(TPoint(5, 17 + 2), true), 1);
    L->SetItemIndex(1);
    EXPECT_EQ(L->Perform(LB_GETCURSEL), 1);
    EXPECT_EQ(L->Perform(LB_SETCURSEL, WPARAM(-1)), -1);
    EXPECT_EQ(L->ItemIndex(), -1);
    EXPECT_EQ(L->Perform(LB_GETCOUNT), 3);
    EXPECT_EQ(L->Perform(LB_SETTOPINDEX, 7), -1);
    EXPECT_EQ(L->Perform(LB_SETSEL, 1, 0), -1) << "single selection";
    L->Perform(LB_RESETCONTENT);
    EXPECT_EQ(L->NumItems(), 0);
    L->SetMultiSelect(true);
    EXPECT_FALSE(L->MultiSelect()) << "decided when the list is made";
}

// A range of items is selected or deselected from one end to the other,
// both ends included, whichever end comes first.
TEST_F(VLB, ASelectedRangeTakesBothItsEnds) {
    std::vector<bool> selected;
    TOvcVirtualListBox* m = ManySelections(selected).List;
    struct TCase {
        bool Select;
        int First, Last;
        std::vector<int> Selected;
    };
    for (const TCase& C : {TCase{true, 3, 5, {3, 4, 5}}, TCase{true, 9, 7, {3, 4, 5, 7, 8, 9}},
                           TCase{false, 4, 8, {3, 9}}, TCase{true, 12, 12, {3, 9, 12}}}) {
        EXPECT_EQ(m->Perform(LB_SELITEMRANGE, C.Select ? 1 : 0, MakeLParam(C.First, C.Last)), 0);
        std::vector<int> now;
        for (int i = 0; i < 50; ++i)
            if (selected[size_t(i)]) now.push_back(i);
        EXPECT_EQ(now, C.Selected) << C.Select << " " << C.First << ".." << C.Last;
    }
}

TEST_F(VLB, KeysMoveTheActiveItemAndExtendOnlyAMultiSelection) {
    L->SetNumItems(50);
    std::vector<std::pair<int, bool>> selects;
    L->OnSelect = [&](TObject*, int32_t I, bool S) { selects.push_back({I, S}); };
    F->Show();
    Ui.RunUntilIdle();
    L->SetFocus();
    Ui.RunUntilIdle();
    L->SetItemIndex(0);
    Ui.Key(VK_DOWN);
    Ui.Key(VK_NEXT);
    Ui.RunUntilIdle();
    EXPECT_EQ(L->ItemIndex(), 1 + L->Rows() - 1);
    const int at = L->ItemIndex();
    Ui.Key(VK_DOWN, {ssShift});
    Ui.RunUntilIdle();
    EXPECT_EQ(L->ItemIndex(), at) << "no extending without multi-select";
    EXPECT_TRUE(selects.empty()) << "and no selection event";
    Ui.Key(VK_END);
    Ui.RunUntilIdle();
    EXPECT_EQ(L->ItemIndex(), 49);
    EXPECT_EQ(L->TopIndex(), 50 - L->Rows());
}

// A typed character goes to the handler whole, accented letters too; the
// row it picks becomes the active item, and no pick leaves it where it was.
TEST_F(VLB, ATypedCharacterMovesToTheRowItsHandlerPicks) {
    L->SetNumItems(5);
    const char* names[] = {"Ana", "Bruno", "\xC1lvaro", "\xD3scar", "Zoe"};
    L->OnCharToItem = [&](TObject*, char Ch, int32_t& Index) {
        for (int i = 0; i < 5; ++i)
            if (names[i][0] == Ch) Index = i;
    };
    F->Show();
    Ui.RunUntilIdle();
    L->SetItemIndex(0);
    struct Case {
        unsigned char Ch;
        int32_t Item;
    } cases[] = {{'B', 1}, {0xD3, 3}, {'x', 3}, {0xC1, 2}};
    for (const Case& c : cases) {
        L->Perform(WM_CHAR, c.Ch);
        EXPECT_EQ(L->ItemIndex(), c.Item) << int(c.Ch);
    }
}

TEST_F(VLB, AMultiSelectListNeedsItsEvents) {
    TForm* G = ReadForm("object G: TForm\n"
                        "  object OvcController1: TOvcController\n  end\n"
                        "  object M: TOvcVirtualListBox\n    MultiSelect = True\n    NumItems = 5\n  end\n"
                        "end\n");
    auto* m = static_cast<TOvcVirtualListBox*>(G->FindComponent("M"));
    EXPECT_TRUE(m->MultiSelect()) << "as the form has it";
    EXPECT_THROW(m->SelectAll(), EOnIsSelectedNotAssigned);
    m->OnIsSelected = [](TObject*, int32_t, bool&) {};
    EXPECT_THROW(m->SelectAll(), EOnSelectNotAssigned);
    EXPECT_THROW(m->EndUpdate(), Exception);
}

// Selecting or deselecting all repaints the rows shown whose state
// changed, though the rows at the start of the list, out of view, already
// stood as they end.
TEST_F(VLB, SelectingAllRepaintsTheRowsShownThatChanged) {
    std::vector<bool> selected;
    const TManySelections s = ManySelections(selected);
    TForm* G = s.Form;
    TOvcVirtualListBox* m = s.List;
    m->SelectColor()->SetBackColor(clRed);
    m->SetColor(clWhite);
    G->Show();
    Ui.RunUntilIdle();
    const TPoint at = G->ScreenToClient(m->ClientToScreen(TPoint(150, 17 + 8)));
    for (bool select : {true, false}) {
        SCOPED_TRACE(select);
        selected.assign(50, !select);
        std::fill_n(selected.begin(), 20, select);
        m->SetTopIndex(20);
        m->Invalidate();
        Ui.RunUntilIdle();
        ASSERT_EQ(PixelAt(G, at.x, at.y), PixelOfColor(select ? clWhite : clRed));
        if (select) m->SelectAll();
        else m->DeselectAll();
        Ui.RunUntilIdle();
        EXPECT_EQ(PixelAt(G, at.x, at.y), PixelOfColor(select ? clRed : clWhite));
    }
}

// Moving the active item repaints its old and its new row, and the rows
// between them at most: an owner-drawn list is asked to draw no row above
// or below the two.
TEST_F(VLB, MovingTheActiveItemRepaintsNoRowOutsideItsTwo) {
    L->SetNumItems(20);
    L->SetOwnerDraw(true);
    std::vector<int32_t> drawn;
    L->OnDrawItem = [&drawn](TObject*, int32_t I, const TRect&, const AnsiString&) { drawn.push_back(I); };
    F->Show();
    L->SetItemIndex(1);
    Ui.RunUntilIdle();
    drawn.clear();
    L->SetItemIndex(3);
    Ui.RunUntilIdle();
    std::sort(drawn.begin(), drawn.end());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 1);
    EXPECT_EQ(drawn.back(), 3);
}

// A press dragged over a multi-select list selects the rows from the one
// pressed to the one under the pointer; dragged back to the row pressed,
// that row alone stays selected and active.
TEST_F(VLB, APressDraggedBackToItsRowSelectsThatRowAlone) {
    std::vector<bool> selected;
    const TManySelections s = ManySelections(selected);
    TForm* G = s.Form;
    TOvcVirtualListBox* m = s.List;
    G->Show();
    Ui.RunUntilIdle();
    auto rowPoint = [m](int Row) { return m->ClientToScreen(TPoint(50, Row * 17 + 8)); };
    auto selectedRows = [&] {
        std::vector<int> rows;
        for (int i = 0; i < 50; ++i)
            if (selected[size_t(i)]) rows.push_back(i);
        return rows;
    };
    InputMouseMove(rowPoint(2));
    InputMouseButton(0, true, rowPoint(2));
    InputMouseMove(rowPoint(5));
    Ui.RunUntilIdle();
    EXPECT_EQ(m->ItemIndex(), 5);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4, 5}));
    InputMouseMove(rowPoint(2));
    Ui.RunUntilIdle();
    EXPECT_EQ(m->ItemIndex(), 2);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
    InputMouseButton(0, false, rowPoint(2));
    Ui.RunUntilIdle();
}

// Older forms store UseDefault with the colours: it is read and dropped,
// and the values after it are read as usual.
TEST_F(VLB, AFormWithTheOldUseDefaultOfTheColoursStillReads) {
    TForm* G = ReadForm("object G: TForm\n"
                        "  object OvcController1: TOvcController\n  end\n"
                        "  object M: TOvcVirtualListBox\n"
                        "    SelectColor.BackColor = clRed\n    SelectColor.UseDefault = False\n"
                        "    HeaderColor.UseDefault = True\n    NumItems = 5\n  end\n"
                        "end\n");
    auto* m = static_cast<TOvcVirtualListBox*>(G->FindComponent("M"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SelectColor()->BackColor(), clRed);
    EXPECT_EQ(m->NumItems(), 5);
    EXPECT_EQ(WriteComponentToText(G).find("UseDefault"), AnsiString::npos) << "nor is it written back";
}

// The active item scrolls into view: one just below the last row shown
// becomes the bottom row, one above the first becomes the top row.
TEST_F(VLB, TheActiveItemScrollsIntoViewAtTheNearEdge) {
    L->SetNumItems(50);
    F->Show();
    Ui.RunUntilIdle();
    const int rows = L->Rows();
    struct {
        int Top, Item, NewTop;
    } cases[] = {{0, rows - 1, 0}, {0, rows, 1}, {0, rows + 5, 6}, {10, 10, 10}, {10, 9, 9}, {10, 2, 2}};
    for (const auto& c : cases) {
        L->SetItemIndex(-1);
        L->SetTopIndex(c.Top);
        L->SetItemIndex(c.Item);
        EXPECT_EQ(L->TopIndex(), c.NewTop) << c.Top << " to " << c.Item;
    }
}

// Items inserted or deleted before the active item move it with them; an
// insertion at its own index moves it too; a deletion that takes it leaves none.
TEST_F(VLB, InsertedAndDeletedItemsCarryTheActiveItem) {
    L->SetNumItems(20);
    F->Show();
    Ui.RunUntilIdle();
    struct {
        bool Insert;
        int Count, Index, Active;
    } cases[] = {
        {true, 2, 4, 7},   {true, 2, 5, 7},   {true, 2, 6, 5},   // before, at and after item 5
        {false, 2, 2, 3},  {false, 2, 3, 3},                     // before it, ending just before it
        {false, 2, 4, -1}, {false, 2, 5, -1}, {false, 2, 6, 5},  // taking it, after it
    };
    for (const auto& c : cases) {
        L->SetNumItems(20);
        L->SetItemIndex(5);
        if (c.Insert) L->InsertItemsAt(c.Count, c.Index);
        else L->DeleteItemsAt(c.Count, c.Index);
        EXPECT_EQ(L->ItemIndex(), c.Active)
            << (c.Insert ? "insert " : "delete ") << c.Count << " at " << c.Index;
    }
}

// A page of the scroll bar keeps one row of the old page in view.
TEST_F(VLB, AScrollBarPageKeepsOneRowOfTheOldPage) {
    L->SetNumItems(100);
    F->Show();
    Ui.RunUntilIdle();
    const int rows = L->Rows();
    L->SetTopIndex(20);
    L->Perform(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(L->TopIndex(), 20 + rows - 1);
    L->Perform(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(L->TopIndex(), 20);
    L->Perform(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(L->TopIndex(), 21);
}

// Line, page and thumb all scroll as far as the last item on the last row,
// and no further.
TEST_F(VLB, TheScrollBarStopsWithTheLastItemOnTheLastRow) {
    L->SetNumItems(100);
    F->Show();
    Ui.RunUntilIdle();
    const int rows = L->Rows();
    struct TCase {
        const char* Name;
        WPARAM Code;
    };
    for (const TCase& C : {TCase{"line", SB_LINEDOWN}, TCase{"page", SB_PAGEDOWN},
                           TCase{"thumb", MakeWParam(SB_THUMBPOSITION, L->ScrollCount() - 1)}}) {
        SCOPED_TRACE(C.Name);
        L->SetTopIndex(0);
        for (int i = 0; i < 120; ++i) L->Perform(WM_VSCROLL, C.Code);
        EXPECT_EQ(L->TopIndex(), 100 - rows);
    }
}

// A new count of items shows the rows from their first character again,
// whatever horizontal scroll the old items had.
TEST_F(VLB, ANewItemCountUndoesTheHorizontalScroll) {
    L->SetNumItems(100);
    F->Show();
    Ui.RunUntilIdle();
    L->Perform(WM_HSCROLL, SB_PAGERIGHT);
    ASSERT_EQ(L->HorizontalOffset(), 10);
    L->SetNumItems(40);
    EXPECT_EQ(L->HorizontalOffset(), 0);
}

// A list cut down to fewer items than reach its last row scrolls back so
// that its new last item sits on the last row; a list still long enough
// keeps its rows where they were.
TEST_F(VLB, ACountCutBelowTheRowsShownScrollsBackToTheNewEnd) {
    F->Show();
    Ui.RunUntilIdle();
    const int rows = L->Rows();
    struct {
        int32_t Top, Items, NewTop;
    } cases[] = {
        {90, 40, 40 - rows},  // the rows shown are all gone
        {35, 40, 40 - rows},  // the count ends among the rows shown
        {10, 40, 10},         // every row shown is still there
    };
    for (const auto& c : cases) {
        L->SetNumItems(100);
        L->SetTopIndex(c.Top);
        ASSERT_EQ(L->TopIndex(), c.Top);
        L->SetNumItems(c.Items);
        EXPECT_EQ(L->TopIndex(), c.NewTop) << "top " << c.Top << ", " << c.Items << " items";
    }
}

// A box scrolled to its end and made taller shows more of the items
// before the end, its last item on its last row; also a box that counts
// the most items it can hold, as a new one does.
TEST_F(VLB, ABoxAtItsEndMadeTallerFillsItsRowsFromTheEnd) {
    for (int32_t items : {50, int32_t(TOvcVirtualListBox::MaxItems)}) {
        SCOPED_TRACE(items);
        L->SetBounds(10, 10, 200, 170);
        L->SetNumItems(items);
        F->Show();
        Ui.RunUntilIdle();
        L->SetFocus();
        Ui.Key(VK_END);
        Ui.RunUntilIdle();
        ASSERT_EQ(L->ItemIndex(), items - 1);
        L->SetBounds(10, 10, 200, 170 + 17 * 5);
        Ui.RunUntilIdle();
        EXPECT_EQ(L->TopIndex(), items - L->Rows());
        EXPECT_EQ(L->ItemAtPos(TPoint(5, (L->Rows() - 1) * 17 + 2), true), items - 1);
    }
}

class Header : public OvcFormTest {
protected:
    Header() {
        F = NewPlainForm("F", 300, 100);
        H = NewComponent<TOvcButtonHeader>(F);
        H->SetBounds(0, 0, 250, 20);
        H->SetParent(F);
    }
    void Sections(std::initializer_list<int> Widths) {
        for (int w : Widths) H->AddSection()->SetWidth(w);
    }
    TForm* F;
    TOvcButtonHeader* H;
};

TEST_F(Header, TheLastSectionReachesTheEdgeOnlyWhenItComesClose) {
    Sections({75, 75, 75});
    F->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(H->GetSection(2)->Rect.Right, 225) << "a filler takes the rest";
    EXPECT_EQ(H->GetWidth(2), 100);
    H->GetSection(2)->SetWidth(99);
    Ui.RunUntilIdle();
    EXPECT_EQ(H->GetSection(2)->Rect.Right, 250);
    EXPECT_EQ(H->GetWidth(7), 0);
}

// A section set from another takes that one's caption and width, and the
// sections after it move to follow; the other section stays as it was.
// The header's own setter copies as its collection does.
TEST_F(Header, ASectionSetFromAnotherTakesItsCaptionAndWidth) {
    Sections({75, 75, 75});
    auto* Other = NewComponent<TOvcButtonHeader>(F);
    TOvcButtonHeaderSection* From = Other->AddSection();
    From->SetCaption("Grupo");
    From->SetWidth(40);
    const struct {
        const char* Way;
        std::function<void()> Set;
    } Cases[] = {
        {"through the collection", [&] { H->Sections()->SetItem(1, From); }},
        {"through the header", [&] { H->SetSection(1, From); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Way);
        H->GetSection(1)->SetCaption("");
        H->GetSection(1)->SetWidth(75);
        C.Set();
        F->Show();
        Ui.RunUntilIdle();
        EXPECT_EQ(H->GetSection(1)->Caption(), "Grupo");
        EXPECT_EQ(H->GetSection(1)->Rect.Right, 115);
        EXPECT_EQ(H->GetSection(2)->Rect.Left, 115);
        EXPECT_EQ(From->Caption(), "Grupo");
        EXPECT_EQ(From->Width(), 40);
        EXPECT_EQ(H->GetSectionCount(), 3);
    }
}

// A single border frames the header, its window made again with the edge,
// and none takes the frame off.
TEST_F(Header, ASingleBorderFramesTheHeader) {
    F->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(H->ClientWidth(), 250);
    H->SetBorderStyle(bsSingle);
    Ui.RunUntilIdle();
    EXPECT_EQ(H->BorderStyle(), bsSingle);
    EXPECT_LT(H->ClientWidth(), 250);
    H->SetBorderStyle(bsNone);
    Ui.RunUntilIdle();
    EXPECT_EQ(H->BorderStyle(), bsNone);
    EXPECT_EQ(H->ClientWidth(), 250);
}

TEST_F(Header, BordersAreFoundWithinThreePixels) {
    Sections({75, 75});
    F->Show();
    Ui.RunUntilIdle();
    // The first section's right edge is at 75.
    std::vector<int> sized;
    H->OnSized = [&](TObject*, int S, int W) { sized.push_back(S * 1000 + W); };
    Ui.MoveTo(H->ClientToScreen(TPoint(75 - 3, 10)));
    Ui.RunUntilIdle();
    Ui.Click(H, TPoint(75 - 3, 10));
    Ui.RunUntilIdle();
    EXPECT_EQ(sized.size(), 1u) << "three pixels off: a border";
    Ui.Click(H, TPoint(75 - 4, 10));
    Ui.RunUntilIdle();
    EXPECT_EQ(sized.size(), 1u) << "four pixels off: a press on the section";
}

TEST_F(Header, EachStyleFiresItsClicks) {
    Sections({75, 75});
    F->Show();
    Ui.RunUntilIdle();
    int clicks = 0;
    H->OnClick = [&](TObject*) { ++clicks; };
    H->SetItemIndex(0);
    clicks = 0;
    Ui.Click(H, TPoint(20, 10));
    Ui.RunUntilIdle();
    EXPECT_EQ(clicks, 0) << "radio: the current section again";
    Ui.Click(H, TPoint(100, 10));
    Ui.RunUntilIdle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(H->ItemIndex(), 1);
    H->SetStyle(bhsNone);
    Ui.Click(H, TPoint(100, 10));
    Ui.RunUntilIdle();
    Ui.Click(H, TPoint(100, 10));
    Ui.RunUntilIdle();
    EXPECT_EQ(clicks, 3) << "none: every press released inside";
    H->SetTextMargin(3);
    H->SetTextMargin(-1);
    EXPECT_EQ(H->TextMargin(), 3);
    H->GetSection(0)->SetCaption("&Tipo");
    EXPECT_EQ(H->GetSection(0)->GetDisplayText(), "Tipo: TOvcButtonHeaderSection");
}
// An index past the last section is refused: the section pressed stays, and
// no click is told.
TEST_F(Header, AnIndexPastTheLastSectionIsRefused) {
    Sections({75, 75});
    int clicks = 0;
    H->OnClick = [&](TObject*) { ++clicks; };
    H->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    for (int bad : {2, 3}) {
        H->SetItemIndex(bad);
        EXPECT_EQ(H->ItemIndex(), 1) << bad;
    }
    EXPECT_EQ(clicks, 1);
}

// A button section pressed and released outside the header is not clicked;
// released inside it is.
TEST_F(Header, AButtonReleasedOutsideIsNoClick) {
    Sections({75, 75});
    H->SetStyle(bhsButton);
    F->Show();
    Ui.RunUntilIdle();
    int clicks = 0;
    H->OnClick = [&](TObject*) { ++clicks; };
    struct Case {
        TPoint Release;
        int Clicks;
    } cases[] = {{{100, 10}, 1}, {{260, 10}, 1}, {{100, 30}, 1}, {{120, 5}, 2}};
    for (const Case& c : cases) {
        SendMessage(H->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(100, 10));
        SendMessage(H->Handle(), WM_LBUTTONUP, 0, MakeLParam(c.Release.x, c.Release.y));
        EXPECT_EQ(clicks, c.Clicks) << c.Release.x << "," << c.Release.y;
        EXPECT_EQ(H->ItemIndex(), 1);
    }
}

// A press picks the section painted under it, from x = 0: with resizing
// off, on a section's first pixels too; with it on, a press within three
// pixels either side of a border sizes. A last section painted to the edge
// takes a press there; the filler right of the last section takes none.
TEST_F(Header, APressPicksTheSectionPaintedUnderIt) {
    Sections({75, 75, 75});
    F->Show();
    Ui.RunUntilIdle();
    int sized = 0;
    H->OnSized = [&](TObject*, int, int) { ++sized; };
    struct Case {
        bool Resize;
        int X;
        int Section;  // -1: sizes; -2: no section
    } cases[] = {{false, 0, 0},   {false, 74, 0},  {false, 75, 1},  {false, 76, 1},   {false, 149, 1},
                 {false, 150, 2}, {false, 151, 2}, {false, 224, 2}, {false, 225, -2}, {true, 71, 0},
                 {true, 72, -1},  {true, 75, -1},  {true, 78, -1},  {true, 79, 1}};
    for (const Case& c : cases) {
        H->SetAllowResize(c.Resize);
        H->SetItemIndex(c.Section == 0 ? 2 : 0);
        sized = 0;
        SendMessage(H->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(c.X, 10));
        SendMessage(H->Handle(), WM_LBUTTONUP, 0, MakeLParam(c.X, 10));
        const int expected = std::max(c.Section, 0);
        EXPECT_EQ(H->ItemIndex(), expected) << c.X << (c.Resize ? ", resizing" : "");
        EXPECT_EQ(sized, c.Section == -1 ? 1 : 0) << c.X << (c.Resize ? ", resizing" : "");
    }
    // A section that may not be sized is pressed on its border's pixels.
    H->SetAllowResize(true);
    H->GetSection(0)->SetAllowResize(false);
    H->SetItemIndex(0);
    SendMessage(H->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(75, 10));
    SendMessage(H->Handle(), WM_LBUTTONUP, 0, MakeLParam(75, 10));
    EXPECT_EQ(H->ItemIndex(), 1);
    H->GetSection(2)->SetWidth(98);
    H->SetAllowResize(false);
    SendMessage(H->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(249, 10));
    SendMessage(H->Handle(), WM_LBUTTONUP, 0, MakeLParam(249, 10));
    EXPECT_EQ(H->ItemIndex(), 2) << "the last section painted to the edge";
}

// A dragged border keeps its distance from the pointer, and stops two
// pixels past its section's start, the first section's as the others', and
// two pixels before the header's right edge.
TEST_F(Header, ADraggedBorderFollowsThePointerWithinItsLimits) {
    Sections({75, 75, 50});
    F->Show();
    Ui.RunUntilIdle();
    std::vector<int> sizing;
    H->OnSizing = [&](TObject*, int S, int W) { sizing.push_back(S * 1000 + W); };
    struct Case {
        int Press, Release, Section, Width;
    } cases[] = {{75, 80, 0, 80},   {72, 72, 0, 75}, {72, 77, 0, 80}, {78, 70, 0, 67}, {75, 0, 0, 2},
                 {150, 100, 1, 25}, {150, 0, 1, 2},  {147, 76, 1, 4}, {153, 0, 1, 2},  {150, 300, 1, 173}};
    for (const Case& c : cases) {
        H->GetSection(0)->SetWidth(75);
        H->GetSection(1)->SetWidth(75);
        sizing.clear();
        SendMessage(H->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(c.Press, 10));
        SendMessage(H->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(c.Release, 10));
        SendMessage(H->Handle(), WM_LBUTTONUP, 0, MakeLParam(c.Release, 10));
        const int other = c.Section == 0 ? 1 : 0;
        EXPECT_EQ(H->GetSection(c.Section)->Width(), c.Width) << c.Press << " to " << c.Release;
        EXPECT_EQ(H->GetSection(other)->Width(), 75) << c.Press << " to " << c.Release;
        EXPECT_EQ(sizing, std::vector<int>{c.Section * 1000 + c.Width}) << c.Press << " to " << c.Release;
    }
}

}  // namespace
