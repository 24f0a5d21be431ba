// The list box: keys, mouse, type-ahead, the LB_ messages, sorting,
// multiple selection and owner drawing.
#include <gtest/gtest.h>

#include <functional>

#include "FormTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ui/KeyScript.h"

namespace {

// Drives a TListBox on a plain form with simulated keys, mouse clicks, messages and a test clock,
// then checks selection, scrolling, item order and painting. The fixture builds the form and the
// list but leaves the form hidden, so a test can set styles, items and handlers before the list
// has a window. Input goes through the driver's queue, so it has to be settled with RunUntilIdle
// before a result is read; messages sent with Perform are checked straight away. googletest builds
// a new fixture for every test, so neither the items nor the click count carry over.
class ListBoxTest : public FormTest {
protected:
    ListBoxTest() {
        Form = NewPlainForm("F", 400, 300);
        List = Make<TListBox>(Form, Form, "L", Bounds(10, 10, 150, 100));
        List->OnClick = [this](TObject*) { ++Clicks; };
    }
    // Adds the texts one at a time through Items(), so a sorted list places them as they arrive,
    // and a list without a window can be filled as well.
    void Fill(std::initializer_list<const char*> Texts) {
        for (const char* T : Texts) List->Items()->Add(T);
    }
    // Shows the form before asking for the focus, because a control on a hidden form cannot take
    // it. Tests that send keys call this first, since keys go to the focused control.
    void Focus() {
        Form->Show();
        List->SetFocus();
        Ui.RunUntilIdle();
    }
    // Plays a key script and settles the queue, so the caller can check the list on the next line.
    // It does not advance the clock itself, which matters to the type-ahead test.
    void Keys(const char* Script) {
        PlayKeys(Ui, Script);
        Ui.RunUntilIdle();
    }
    // Gives a screen point inside the item, 5 pixels from its left edge and halfway down. It asks
    // for the item's rectangle at the time of the call, so the item should be in view when the
    // point is clicked.
    TPoint ItemPoint(int Index) {
        TRect R = List->ItemRect(Index);
        return List->ClientToScreen(TPoint(R.Left + 5, R.Top + R.Height() / 2));
    }
    TForm* Form;
    TListBox* List;
    int Clicks = 0;
};

TEST_F(ListBoxTest, ArrowsHomeEndAndPagesMoveTheSelection) {
    Fill({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"});
    Focus();
    struct TStep {
        const char* Keys;
        int Index;
    };
    // The steps build on each other. With nothing selected the first Down goes to item 0, and
    // Right moves on by one just as Down does. The second Up is tried at item 0 and must stay
    // there, which is why seven keys give six clicks.
    for (const TStep& S : std::initializer_list<TStep>{{"{Down}", 0},
                                                       {"{Down}", 1},
                                                       {"{End}", 12},
                                                       {"{Up}", 11},
                                                       {"{Home}", 0},
                                                       {"{Up}", 0},
                                                       {"{Right}", 1}}) {
        Keys(S.Keys);
        EXPECT_EQ(List->ItemIndex(), S.Index) << S.Keys;
    }
    EXPECT_EQ(Clicks, 6) << "a click for every change, none where nothing moved";
    // The number of whole rows in view. The first PgDn from the top goes to the last of them,
    // index Page - 1, without scrolling; only the next one has to move the top.
    int Page = List->ClientHeight() / List->ItemHeight();
    Keys("{Home}{PgDn}");
    EXPECT_EQ(List->ItemIndex(), Page - 1);
    EXPECT_EQ(List->TopIndex(), 0);
    Keys("{PgDn}");
    EXPECT_GT(List->TopIndex(), 0) << "the list scrolled to show the selection";
}

// A list lower than one item still pages and scrolls an item at a time, and
// never past its last item.
TEST_F(ListBoxTest, AListLowerThanOneItemScrollsByWholeItems) {
    Fill({"a", "b", "c", "d", "e"});
    Focus();
    // Height less ClientHeight is what the frame takes, so adding half an item leaves a client
    // area half a row high. Dividing that by the item height gives 0 whole rows, the case where a
    // page must still count as one item.
    List->SetHeight(List->Height() - List->ClientHeight() + List->ItemHeight() / 2);
    Ui.RunUntilIdle();
    ASSERT_LT(List->ClientHeight(), List->ItemHeight());
    List->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(List->TopIndex(), 1);
    // With five items the last index is 4, and it has to become the top one, as no more than one
    // row is in view.
    List->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(List->TopIndex(), 4) << "the last item shows";
    // In a taller list PgDn from the top stops at the last visible row. Here that row is item 0
    // itself, so the key has to step on to item 1 and scroll with it, or it would never get
    // anywhere.
    Keys("{Home}{PgDn}");
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(List->TopIndex(), 1);
}

TEST_F(ListBoxTest, TypingFindsItemsByTheirFirstLetters) {
    Fill({"Bilbao", "Barcelona", "Madrid", "Malaga", "Murcia"});
    Focus();
    Keys("m");
    EXPECT_EQ(List->ItemIndex(), 2);
    // Lets the typed prefix lapse. Without the pause the next m would make the prefix "mm", which
    // none of the items begins with.
    Clock.Advance(2000);
    Keys("m");
    EXPECT_EQ(List->ItemIndex(), 3) << "a new search starts after the selected item";
    Clock.Advance(2000);
    // M moves from Malaga to Murcia, and U then narrows the prefix to "MU", which Murcia still
    // matches, so the selection stays at 4.
    Keys("MU");
    EXPECT_EQ(List->ItemIndex(), 4);
    Clock.Advance(2000);
    Keys("ma");
    EXPECT_EQ(List->ItemIndex(), 2) << "from Murcia, m wraps to Madrid and ma stays there";
    Keys("l");
    EXPECT_EQ(List->ItemIndex(), 3) << "typed quickly, mal is one prefix";
}

TEST_F(ListBoxTest, AClickSelectsAndADoubleClickReportsIt) {
    Fill({"uno", "dos", "tres"});
    int Double = 0;
    List->OnDblClick = [&](TObject*) { ++Double; };
    Form->Show();
    Ui.RunUntilIdle();
    // Only the form was shown, without SetFocus on the list, so the focus checked below comes from
    // the click itself.
    Ui.Click(ItemPoint(1));
    Ui.RunUntilIdle();
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_TRUE(List->Focused());
    Ui.DoubleClick(ItemPoint(2));
    Ui.RunUntilIdle();
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(Double, 1);
    // Three rows of text end well above y = 90, so this point is inside the list but on no item.
    Ui.Click(List->ClientToScreen(TPoint(5, 90)));
    Ui.RunUntilIdle();
    EXPECT_EQ(List->ItemIndex(), 2) << "a click below the items changes nothing";
}

TEST_F(ListBoxTest, ListMessagesAnswerAsTheLibrariesExpect) {
    Fill({"Alfa", "beta", "Gamma", "delta", "Beta2"});
    // The fillers bring the count to 20, so the list has rows to scroll through when the top index
    // is set to 2 further down.
    for (int I = 0; I < 15; ++I) List->Items()->Add("relleno");
    Form->Show();
    EXPECT_EQ(List->Perform(LB_GETCOUNT), 20);
    // A start of -1 searches from the first item. The exact search ignores case but wants the
    // whole text, so "BETA" finds "beta" at 1; the prefix searches below also accept "Beta2" at 4.
    EXPECT_EQ(List->Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), PointerToLParam("BETA")), 1);
    EXPECT_EQ(List->Perform(LB_FINDSTRING, 1, PointerToLParam("be")), 4)
        << "a search starts after the index given";
    EXPECT_EQ(List->Perform(LB_FINDSTRING, 4, PointerToLParam("be")), 1) << "and wraps round";
    EXPECT_EQ(List->Perform(LB_FINDSTRING, static_cast<WPARAM>(-1), PointerToLParam("x")), LB_ERR);
    EXPECT_EQ(List->Perform(LB_SELECTSTRING, 1, PointerToLParam("ga")), 2);
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(List->Perform(LB_GETCURSEL), 2);
    EXPECT_EQ(List->Perform(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR) << "clearing answers LB_ERR";
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_EQ(List->Perform(LB_GETSEL, 99), LB_ERR);
    int H = static_cast<int>(List->Perform(LB_GETITEMHEIGHT));
    List->Perform(LB_SETTOPINDEX, 2);
    EXPECT_EQ(List->Perform(LB_GETTOPINDEX), 2);
    TRect R;
    EXPECT_EQ(List->Perform(LB_GETITEMRECT, 3, PointerToLParam(&R)), 1);
    EXPECT_EQ(R.Top, H) << "one row below the top item";
    EXPECT_EQ(R.Height(), H);
    EXPECT_EQ(R.Width(), List->ClientWidth());
    // The top item is 2 and y = H + 2 falls in the second visible row, so the low word is item 3.
    // A high word of 0 says the point is inside the client area.
    LRESULT Hit = List->Perform(LB_ITEMFROMPOINT, 0, MakeLParam(5, H + 2));
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(Hit)), 3);
    EXPECT_EQ(HiWord(static_cast<uintptr_t>(Hit)), 0);
    List->Perform(LB_SETITEMDATA, 0, 77);
    EXPECT_EQ(List->Perform(LB_GETITEMDATA, 0), 77);
    // Deleting answers the number of items left, 19 of 20. Inserting at -1 then appends and
    // answers the new item's index, which is 19 as well.
    EXPECT_EQ(List->Perform(LB_DELETESTRING, 0), 19);
    EXPECT_EQ(List->Perform(LB_INSERTSTRING, static_cast<WPARAM>(-1), PointerToLParam("last")), 19);
    EXPECT_EQ(List->Items()->Strings(19), "last");
    List->Perform(LB_RESETCONTENT);
    EXPECT_EQ(List->Items()->Count(), 0);
    EXPECT_EQ(List->Perform(LB_GETCURSEL), LB_ERR);
}

TEST_F(ListBoxTest, AHorizontalExtentWiderThanTheListBringsAScrollBar) {
    Fill({"short"});
    Form->Show();
    int Before = List->ClientHeight();
    List->Perform(LB_SETHORIZONTALEXTENT, 500);
    EXPECT_EQ(List->Perform(LB_GETHORIZONTALEXTENT), 500);
    EXPECT_LT(List->ClientHeight(), Before) << "the bar takes room at the bottom";
    TScrollInfo SI;
    SI.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(List->Handle(), SB_HORZ, SI));
    // The scroll range runs from 0 to the extent less one, so 500 pixels give a maximum of 499.
    EXPECT_EQ(SI.nMax, 499);
    // Scrolling to 100 shifts the items left by as much, so an item's rectangle starts at -100 in
    // client coordinates.
    List->Perform(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 100), 0);
    TRect R;
    List->Perform(LB_GETITEMRECT, 0, PointerToLParam(&R));
    EXPECT_EQ(R.Left, -100);
    List->Perform(LB_SETHORIZONTALEXTENT, 0);
    EXPECT_EQ(List->ClientHeight(), Before);
}

TEST_F(ListBoxTest, SortedListsKeepTheirOrderAndItemsOutliveTheWindow) {
    List->SetSorted(true);
    Fill({"pera", "Manzana", "uva", "higo"});
    EXPECT_EQ(List->Items()->Strings(0), "higo") << "sorted before there is a window";
    // The list pointer serves only as a recognisable value to store with the item; it must stay
    // with "kiwi" through sorting and through the change of window.
    List->Items()->AddObject("kiwi", reinterpret_cast<TObject*>(List));
    // The order is now higo, kiwi, Manzana, pera, uva, so index 3 is "pera". Adding "caqui" in
    // front later moves it to 4 and "kiwi" to 2.
    List->SetItemIndex(3);
    Form->Show();
    std::vector<AnsiString> Got;
    for (int I = 0; I < List->Items()->Count(); ++I) Got.push_back(List->Items()->Strings(I));
    EXPECT_EQ(Got, (std::vector<AnsiString>{"higo", "kiwi", "Manzana", "pera", "uva"}));
    EXPECT_EQ(List->ItemIndex(), 3);
    EXPECT_EQ(List->Items()->Objects(1), reinterpret_cast<TObject*>(List));
    List->Items()->Add("caqui");
    EXPECT_EQ(List->Items()->IndexOf("CAQUI"), 0) << "the window sorts too, and IndexOf ignores case";
    List->SetSorted(false);  // a new window
    EXPECT_EQ(List->Items()->Count(), 6);
    EXPECT_EQ(List->ItemIndex(), 4) << "the selection came along";
    EXPECT_EQ(List->Items()->Objects(2), reinterpret_cast<TObject*>(List));
    // With sorting off the new item goes to the end, at 6; a sorted list would have put "anon"
    // first.
    List->Items()->Add("anon");
    EXPECT_EQ(List->Items()->Strings(6), "anon");
}

// Items put in or taken out around the selected one leave it selected, at
// its new place; taken out itself, nothing is selected. The same holds while
// the list has no window yet and keeps its items itself.
TEST_F(ListBoxTest, TheSelectionStaysWithItsItemWhileItemsComeAndGo) {
    for (bool Shown : {false, true}) {
        SCOPED_TRACE(Shown ? "with its window" : "before it has a window");
        if (Shown) {
            // The second pass works on a new list, as the first one has already been changed. The
            // fixture's member is replaced so that Fill and the steps below act on the new list.
            List = Make<TListBox>(Form, Form, "Shown", Bounds(10, 120, 150, 100));
            Form->Show();
        }
        Fill({"a", "b", "c", "d"});
        List->SetItemIndex(2);
        // The steps run in order on the same items, and each index follows from the one before.
        // "c" starts at 2, goes to 3 and 4 with the two inserts at or above it, and comes back to
        // 3 and 2 with the two deletes above it.
        struct {
            const char* Step;
            std::function<void()> Do;
            int Index;
        } Steps[] = {
            {"insert at its place", [&] { List->Items()->Insert(2, "new"); }, 3},
            {"insert above", [&] { List->Items()->Insert(0, "first"); }, 4},
            {"insert below", [&] { List->Items()->Insert(5, "after"); }, 4},
            {"delete above", [&] { List->Items()->Delete(0); }, 3},
            {"delete the one above", [&] { List->Items()->Delete(2); }, 2},
            {"delete below", [&] { List->Items()->Delete(3); }, 2},
        };
        for (const auto& S : Steps) {
            S.Do();
            EXPECT_EQ(List->ItemIndex(), S.Index) << S.Step;
            EXPECT_EQ(List->Items()->Strings(List->ItemIndex()), "c") << S.Step;
        }
        List->Items()->Delete(2);
        EXPECT_EQ(List->ItemIndex(), -1) << "the selected item itself went";
        // On the first pass this also shows that none of the steps made a window behind the test's
        // back.
        EXPECT_EQ(List->HandleAllocated(), Shown);
    }
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsShiftAndCtrl) {
    List->SetMultiSelect(true);
    Fill({"a", "b", "c", "d", "e", "f"});
    Focus();
    Ui.Click(ItemPoint(1));
    Ui.RunUntilIdle();
    // The click sets the anchor at item 1, and the two Shift moves stretch the selection from
    // there to item 3.
    Keys("{S+Down}{S+Down}");
    auto Selection = [&] {
        std::vector<int> S;
        for (int I = 0; I < List->Items()->Count(); ++I)
            if (List->Selected(I)) S.push_back(I);
        return S;
    };
    EXPECT_EQ(Selection(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(List->SelCount(), 3);
    EXPECT_EQ(List->ItemIndex(), 3) << "a multi-selection list's index is its caret";
    // Ctrl must be down while the click is sent and up again before the next keys, or the plain Up
    // below would be a Ctrl+Up.
    InputKey(VK_CONTROL, true);
    Ui.Click(ItemPoint(5));
    InputKey(VK_CONTROL, false);
    Ui.RunUntilIdle();
    EXPECT_EQ(Selection(), (std::vector<int>{1, 2, 3, 5}));
    // The Ctrl click left the caret on item 5, so Up goes to 4 and drops the earlier selection.
    Keys("{Up}");
    EXPECT_EQ(Selection(), (std::vector<int>{4})) << "a plain move selects one item";
    // The range 0 to 2 is packed as low and high word, and selecting it adds to item 4 instead of
    // replacing it.
    EXPECT_EQ(List->Perform(LB_SELITEMRANGE, 1, MakeLParam(0, 2)), 0);
    EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2, 4}));
    int Buffer[8] = {};
    EXPECT_EQ(List->Perform(LB_GETSELITEMS, 8, PointerToLParam(Buffer)), 4);
    EXPECT_EQ(Buffer[3], 4);
    // An index of -1 addresses all the items, and the 0 deselects them.
    List->Perform(LB_SETSEL, 0, -1);
    EXPECT_EQ(List->SelCount(), 0);
    EXPECT_EQ(List->Perform(LB_SETCURSEL, 1), LB_ERR) << "not for a multi-selection list";
}

TEST_F(ListBoxTest, SpaceTogglesTheCaretItemOfAMultipleSelection) {
    List->SetMultiSelect(true);
    List->SetExtendedSelect(false);
    Fill({"a", "b", "c"});
    Focus();
    // In this list the first Down lands on item 1, not on item 0 as with a single selection. Space
    // selects 1, then 2, and after Up the last Space takes 1 off again, which leaves only item 2.
    Keys("{Down}{Space}{Down}{Space}{Up}{Space}");
    EXPECT_FALSE(List->Selected(1));
    EXPECT_TRUE(List->Selected(2));
    EXPECT_FALSE(List->Selected(0));
}

// A list not shown yet answers which item is selected from what it keeps,
// and gives the same answer once its window holds the items.
TEST_F(ListBoxTest, TheSelectedItemIsKnownBeforeTheListIsShown) {
    Fill({"a", "b", "c"});
    List->SetItemIndex(1);
    ASSERT_FALSE(List->HandleAllocated());
    for (bool Shown : {false, true}) {
        if (Shown) Focus();
        EXPECT_FALSE(List->Selected(0)) << Shown;
        EXPECT_TRUE(List->Selected(1)) << Shown;
        EXPECT_FALSE(List->Selected(2)) << Shown;
    }
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheControl) {
    List->SetStyle(lbOwnerDrawVariable);
    Fill({"one", "two", "three"});
    // Gives heights of 10, 15 and 20, so the items start at 0, 10 and 25 and end at 45. The
    // rectangles and hit tests below follow from these sums.
    List->OnMeasureItem = [](TWinControl*, int Index, int& Height) { Height = 10 + 5 * Index; };
    struct TDrawn {
        int Index;
        TRect Rect;
        bool Selected;
    };
    std::vector<TDrawn> Drawn;
    List->OnDrawItem = [&](TWinControl* C, int Index, TRect Rect, TOwnerDrawState State) {
        Drawn.push_back({Index, Rect, State.Contains(odSelected)});
        static_cast<TListBox*>(C)->Canvas()->FillRect(Rect);
    };
    List->SetItemIndex(1);
    Form->Show();
    Ui.RunUntilIdle();
    // One paint is expected to draw each of the three items once and in order, which lets the
    // checks below use the position in Drawn as the item's index.
    ASSERT_EQ(Drawn.size(), 3u);
    EXPECT_EQ(Drawn[0].Rect.Height(), 10);
    EXPECT_EQ(Drawn[1].Rect.Top, 10);
    EXPECT_EQ(Drawn[1].Rect.Height(), 15);
    EXPECT_EQ(Drawn[2].Rect.Top, 25);
    EXPECT_TRUE(Drawn[1].Selected);
    EXPECT_FALSE(Drawn[0].Selected);
    EXPECT_EQ(List->ItemRect(2).Height(), 20);
    EXPECT_EQ(List->ItemAtPos(TPoint(5, 26), true), 2);
    EXPECT_EQ(List->ItemAtPos(TPoint(5, 80), true), -1);
    // A point below the last item answers -1 when only existing items are wanted, and otherwise
    // the count, 3, the place after the last item.
    EXPECT_EQ(List->ItemAtPos(TPoint(5, 80), false), 3);
}

// An owner-drawn list whose owner draws nothing itself shows each item's
// text two pixels in from the item's left edge: the data-aware combo's
// drop-down with its history is drawn so, and the longest item, as wide as
// the list less those two pixels, shows whole to its last column.
TEST_F(ListBoxTest, AnOwnerDrawnListDrawsItsTextsTwoPixelsInWhenItsOwnerDoesNot) {
    const std::vector<AnsiString> Texts = {"CURSO", "TERCERO B"};
    List->SetStyle(lbOwnerDrawFixed);
    List->SetItemHeight(18);
    for (const AnsiString& T : Texts) List->Items()->Add(T);
    // A bitmap of one pixel is enough, as its canvas only measures text; it needs the list's font
    // to give the list's widths.
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(List->Font());
    const int Widest = Measure.Canvas()->TextWidth(Texts[1]);
    Form->Show();
    Ui.RunUntilIdle();
    // Takes off the present item width, which leaves what surrounds the items, and adds 2 pixels
    // plus the longest text. That text then ends exactly at the item's right edge.
    List->SetWidth(List->Width() - List->ItemRect(0).Width() + 2 + Widest);
    Ui.RunUntilIdle();
    const TPoint Origin = Form->ScreenToClient(List->ClientToScreen(TPoint(0, 0)));
    const uint32_t Ink = PixelOfColor(List->Font()->Color());
    for (int I = 0; I < 2; ++I) {
        TRect R = List->ItemRect(I);
        ASSERT_EQ(R.Width(), 2 + Widest);
        // Item rectangles are in the list's client coordinates, while the pixels are looked up on
        // the form, so the rectangle is moved by the list's origin there.
        OffsetRect(R, Origin.x, Origin.y);
        // The item's outer lines, where the focus frame runs, are left out.
        const TRect Inner(1, 1, R.Width() - 1, R.Height() - 1);
        EXPECT_EQ(ShownInkColumns(Ui, Form, R, Inner, Ink),
                  WrittenInkColumns(List->Font(), Texts[size_t(I)], TPoint(2, 2), R, Inner))
            << Texts[size_t(I)];
    }
}

TEST_F(ListBoxTest, IntegralHeightShowsWholeItemsOnly) {
    List->SetStyle(lbOwnerDrawFixed);
    List->SetItemHeight(18);
    List->SetIntegralHeight(true);
    List->SetHeight(100);
    Form->Show();
    EXPECT_EQ(List->ClientHeight() % 18, 0);
    // The frame takes 4 of the 100 pixels and leaves 96; five rows of 18 fill 90, and the odd 6
    // are given up.
    EXPECT_EQ(List->ClientHeight(), 90);
    List->SetIntegralHeight(false);
    // The height has to be set again, because keeping whole items had cut it down from 100.
    List->SetHeight(100);
    EXPECT_EQ(List->ClientHeight(), 96);
}

// Two quick clicks make a double-click only while the second falls within
// two pixels of the first, across and down.
TEST_F(ListBoxTest, TwoClicksMakeADoubleClickOnlyWithinTwoPixelsOfEachOther) {
    Fill({"uno", "dos", "tres"});
    int Double = 0;
    List->OnDblClick = [&](TObject*) { ++Double; };
    Form->Show();
    Ui.RunUntilIdle();
    const TPoint P = ItemPoint(1);
    struct TCase {
        int Dx, Dy;
        // The allowed distance includes 2 itself and counts in both directions on each axis, so
        // (-2, -2) is still a double-click, while 3 on one axis alone is too far.
        bool IsDouble;
    } Cases[] = {{2, 0, true}, {0, 2, true}, {-2, -2, true}, {3, 0, false}, {0, -3, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Dx << "," << C.Dy);
        Double = 0;
        // Without this gap the first click of a case could pair up with the last click of the case
        // before.
        Clock.Advance(5000);  // long after the last click
        Ui.Click(P);
        Ui.Click(TPoint(P.x + C.Dx, P.y + C.Dy));
        Ui.RunUntilIdle();
        EXPECT_EQ(Double, C.IsDouble ? 1 : 0);
    }
}

}  // namespace
