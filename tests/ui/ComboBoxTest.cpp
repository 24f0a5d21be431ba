// The combo box: its kinds, keys, the mouse over its dropped list, the CB_
// messages and the notifications it sends.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FormTestSupport.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Display.h"
#include "platform/win/StdWindows.h"
#include "tests/support/ui/KeyScript.h"

namespace {

// A combo box that writes down the notifications it hears.
class TLoggingCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    // Notification names in the order they arrive. Show() empties it, so a test that starts with
    // Show() compares only what its own steps caused.
    std::vector<std::string> Heard;

protected:
    // The notification code travels in the high word of WParam. Its name is noted before the
    // inherited handler runs, so the log keeps arrival order even if that handler sets off another
    // notification. Codes missing from the table leave no trace in Heard, but they are still
    // passed on.
    void CNCommand(TMessage& Message) override {
        static const std::map<WORD, const char*> Names = {
            {CBN_SELCHANGE, "SELCHANGE"}, {CBN_DROPDOWN, "DROPDOWN"},        {CBN_CLOSEUP, "CLOSEUP"},
            {CBN_SETFOCUS, "SETFOCUS"},   {CBN_KILLFOCUS, "KILLFOCUS"},      {CBN_EDITCHANGE, "EDITCHANGE"},
            {CBN_SELENDOK, "SELENDOK"},   {CBN_SELENDCANCEL, "SELENDCANCEL"}};
        auto It = Names.find(HiWord(Message.WParam));
        if (It != Names.end()) Heard.push_back(It->second);
        TComboBox::CNCommand(Message);
    }
};

// Holds a form with a logging combo box and an edit for Tab to reach. The tests name items by
// index: Bilbao 0, Barcelona 1, Madrid 2, Malaga 3, Murcia 4.
class ComboBoxTest : public FormTest {
protected:
    // The form is filled but not shown, so a test can still set the style, colour or items before
    // the first Show().
    ComboBoxTest() {
        Form = NewPlainForm("F", 400, 300);
        Combo = NewComponent<TLoggingCombo>(Form);
        Combo->SetName("C");
        Combo->SetBounds(10, 10, 150, 21);
        Combo->SetParent(Form);
        // This order is not alphabetical: sorting swaps the first two towns and leaves the other
        // three where they are. Changing it breaks the indexes and key steps expected below.
        for (const char* S : {"Bilbao", "Barcelona", "Madrid", "Malaga", "Murcia"}) Combo->Items()->Add(S);
        Combo->OnChange = [this](TObject*) { ++Changes; };
        Next = Make<TEdit>(Form, Form, "Next", Bounds(10, 100, 100, 0));
    }
    // Focus is given and the queue drained before the log is cleared, so the notices of gaining
    // focus stay out of the expected lists. Changes is not reset here.
    void Show() {
        Form->Show();
        Combo->SetFocus();
        Ui.RunUntilIdle();
        Combo->Heard.clear();
    }
    // Runs the queue dry after the script, so that posted messages and their notifications have
    // been handled before a test looks at the result.
    void Keys(const char* Script) {
        PlayKeys(Ui, Script);
        Ui.RunUntilIdle();
    }
    // Gives a screen point inside an item, 5 pixels from its left edge and halfway down. The
    // rectangle comes in the list's client coordinates and follows its scrolling, so ask again
    // after the list moves or scrolls.
    TPoint ListItem(int Index) {
        TRect R;
        SendMessage(Combo->ListHandle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), PointerToLParam(&R));
        TPoint P(R.Left + 5, R.Top + R.Height() / 2);
        ClientToScreen(Combo->ListHandle(), P);
        return P;
    }
    TForm* Form;
    TLoggingCombo* Combo;
    TEdit* Next;
    int Changes = 0;
};

TEST_F(ComboBoxTest, ADropDownListStepsThroughItsItemsByKeys) {
    Combo->SetStyle(csDropDownList);
    Show();
    // Nothing is chosen yet, so the first Down goes to item 0.
    Keys("{Down}");
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->Text(), "Bilbao");
    // From 0 the keys go to 1, 2 and back to 1. With the first Down that makes four changes, one
    // for each step.
    Keys("{Down}{Down}{Up}");
    EXPECT_EQ(Combo->Text(), "Barcelona");
    EXPECT_EQ(Changes, 4);
    Keys("{End}");
    EXPECT_EQ(Combo->ItemIndex(), 4);
    // The search starts after the current item: from 4 it wraps to Bilbao at 0, and the second "b"
    // goes on from 0 to Barcelona at 1.
    Keys("b");
    EXPECT_EQ(Combo->Text(), "Bilbao") << "a letter takes the next item it begins, wrapping round";
    Keys("b");
    EXPECT_EQ(Combo->Text(), "Barcelona");
    // Four arrow steps, End and two letters make seven. With the list closed, a choice sends no
    // SELENDOK or CLOSEUP.
    EXPECT_EQ(Combo->Heard, (std::vector<std::string>{"SELCHANGE", "SELCHANGE", "SELCHANGE", "SELCHANGE",
                                                      "SELCHANGE", "SELCHANGE", "SELCHANGE"}));
}

TEST_F(ComboBoxTest, F4DropsTheListAndEscapeTakesItBackUnchanged) {
    Combo->SetStyle(csDropDownList);
    Combo->SetItemIndex(2);
    int Drops = 0, Closes = 0;
    Combo->OnDropDown = [&](TObject*) { ++Drops; };
    Combo->OnCloseUp = [&](TObject*) { ++Closes; };
    Show();
    Keys("{F4}");
    EXPECT_TRUE(Combo->DroppedDown());
    EXPECT_TRUE(IsWindowVisible(Combo->ListHandle()));
    // The choice moves from 2 to 4 at once, without waiting for Return.
    Keys("{Down}{Down}");
    EXPECT_EQ(Combo->Text(), "Murcia") << "the keys choose while the list is down";
    Keys("{Esc}");
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(Combo->ListHandle()));
    EXPECT_EQ(Combo->Text(), "Madrid") << "Escape puts back the choice of before";
    // Escape left the choice at 2, so after Alt+Down drops the list a single Down reaches Malaga
    // at 3.
    Keys("{A+Down}{Down}{Enter}");
    EXPECT_EQ(Combo->Text(), "Malaga");
    EXPECT_EQ(Drops, 2);
    EXPECT_EQ(Closes, 2);
    // The third SELCHANGE is Escape going back from 4 to 2, and it comes before SELENDCANCEL.
    // Return adds no SELCHANGE, because Down had already made the choice; it sends only SELENDOK
    // and then CLOSEUP.
    EXPECT_EQ(Combo->Heard,
              (std::vector<std::string>{"DROPDOWN", "SELCHANGE", "SELCHANGE", "SELCHANGE", "SELENDCANCEL",
                                        "CLOSEUP", "DROPDOWN", "SELCHANGE", "SELENDOK", "CLOSEUP"}));
}

// Asking a list that is already down to drop changes nothing: no second
// notice, and Escape still goes back to the choice from before the first drop.
TEST_F(ComboBoxTest, DroppingAListAlreadyDownKeepsTheChoiceEscapeRestores) {
    Combo->SetStyle(csDropDownList);
    Combo->SetItemIndex(2);
    int Drops = 0;
    Combo->OnDropDown = [&](TObject*) { ++Drops; };
    Show();
    Keys("{F4}{Down}");
    // The choice is now 3. If this call noted the choice afresh, Escape would return to Malaga
    // instead of Madrid.
    Combo->SetDroppedDown(true);
    Ui.RunUntilIdle();
    EXPECT_TRUE(Combo->DroppedDown());
    EXPECT_EQ(Drops, 1);
    Keys("{Esc}");
    EXPECT_EQ(Combo->Text(), "Madrid");
}

// The dropped list paints with the combo box's own colour, as its edit does.
TEST_F(ComboBoxTest, TheDroppedListWearsTheComboBoxsColour) {
    Combo->SetStyle(csDropDownList);
    Combo->SetColor(clAqua);
    Combo->SetItemIndex(0);
    Show();
    Keys("{F4}");
    ASSERT_TRUE(Combo->DroppedDown());
    TRect R;
    // Item 4 is measured because item 0 is the chosen one and would be painted in the highlight
    // colours.
    SendMessage(Combo->ListHandle(), LB_GETITEMRECT, 4, PointerToLParam(&R));
    const TSurface* List = WindowSurface(Combo->ListHandle());
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->GetPixel(R.Right - 4, R.Top + R.Height() / 2), PixelOfColor(clAqua))
        << "an item that is not chosen, right of its text";
}

// A combo box with no items still drops its list down, and the list shows
// the combo box's colour over the whole of its client area, to its top row.
TEST_F(ComboBoxTest, AnEmptyDroppedListWearsTheComboBoxsColourToItsTopRow) {
    Combo->SetStyle(csDropDownList);
    Combo->SetColor(clAqua);
    Combo->Items()->Clear();
    Show();
    Keys("{F4}");
    ASSERT_TRUE(Combo->DroppedDown());
    const TSurface* List = WindowSurface(Combo->ListHandle());
    ASSERT_NE(List, nullptr);
    TRect C;
    GetClientRect(Combo->ListHandle(), C);
    TPoint Origin(0, 0);
    ClientToScreen(Combo->ListHandle(), Origin);
    TRect W;
    GetWindowRect(Combo->ListHandle(), W);
    // The surface is read from the window's corner, while the client rectangle starts at its own
    // 0, 0. Moving it by the difference skips the window's edge: with an edge one pixel wide,
    // C.Top becomes 1.
    OffsetRect(C, Origin.x - W.Left, Origin.y - W.Top);
    // An empty rectangle would let the loops below run zero times and the test pass without
    // looking at a pixel.
    ASSERT_FALSE(IsRectEmpty(C));
    std::vector<int> Wrong;  // the rows with a pixel of another colour
    for (int Y = C.Top; Y < C.Bottom; ++Y)
        for (int X = C.Left; X < C.Right; ++X)
            if (List->GetPixel(X, Y) != PixelOfColor(clAqua)) {
                // Rows count from the top of the client area, so 0 is the top row. Leaving the
                // inner loop lists each faulty row once, and a failure prints exactly which rows
                // they are.
                Wrong.push_back(Y - C.Top);
                break;
            }
    EXPECT_EQ(Wrong, std::vector<int>{});
}

TEST_F(ComboBoxTest, TheMouseChoosesAnItemOfTheDroppedList) {
    Combo->SetStyle(csDropDownList);
    Show();
    // A point 8 pixels in from the right edge, halfway down, which falls on the drop button.
    TPoint Button = Combo->ClientToScreen(TPoint(Combo->Width() - 8, Combo->Height() / 2));
    Ui.Click(Button);
    Ui.RunUntilIdle();
    ASSERT_TRUE(Combo->DroppedDown()) << "the list stays down after the click on the button";
    Ui.MoveTo(ListItem(3));
    Ui.Click(ListItem(3));
    Ui.RunUntilIdle();
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->Text(), "Malaga");
    // Dropping the list, moving over it and closing it add nothing; only the new choice counts.
    EXPECT_EQ(Changes, 1);
    // Pressed on the button, dragged to an item and released there.
    InputMouseMove(Button);
    // Press and release are sent apart, because a whole click would let the mouse button go where
    // it was pressed.
    InputMouseButton(0, true, Button);
    InputMouseMove(ListItem(1));
    InputMouseButton(0, false, ListItem(1));
    Ui.RunUntilIdle();
    EXPECT_EQ(Combo->Text(), "Barcelona");
    // A click elsewhere closes the list and changes nothing.
    Ui.Click(Button);
    Ui.RunUntilIdle();
    ASSERT_TRUE(Combo->DroppedDown());
    // Pointing at Murcia first shows that passing over an item does not by itself survive a close
    // from outside.
    Ui.MoveTo(ListItem(4));
    Ui.Click(Form->ClientToScreen(TPoint(350, 250)));
    Ui.RunUntilIdle();
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->Text(), "Barcelona");
}

// With the list down, the item under the mouse is the one Return takes,
// without a press of the button.
TEST_F(ComboBoxTest, TheMouseOverTheDroppedListPointsTheItemReturnTakes) {
    Combo->SetStyle(csDropDownList);
    Show();
    Keys("{F4}");
    ASSERT_TRUE(Combo->DroppedDown());
    Ui.MoveTo(ListItem(3));
    Ui.RunUntilIdle();
    Keys("{Enter}");
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->Text(), "Malaga");
}

// A list longer than its DropDownCount rows: it drops scrolled to the item
// chosen, and the page keys step by a page less one row.
TEST_F(ComboBoxTest, ALongDroppedListShowsTheChoiceAndPagesByItsRows) {
    Combo->SetStyle(csDropDownList);
    // With the five towns this makes 20 items, so index 15 is "Pueblo 10", well beyond the first
    // five rows.
    for (int I = 0; I < 15; ++I) Combo->Items()->Add("Pueblo " + std::to_string(I));
    Combo->SetDropDownCount(5);
    Show();
    Combo->SetItemIndex(15);
    Keys("{F4}");
    ASSERT_TRUE(Combo->DroppedDown());
    TRect Item, Client;
    SendMessage(Combo->ListHandle(), LB_GETITEMRECT, 15, PointerToLParam(&Item));
    GetClientRect(Combo->ListHandle(), Client);
    EXPECT_GE(Item.Top, Client.Top);
    EXPECT_LE(Item.Bottom, Client.Bottom) << "the item chosen shows in the dropped list";
    // Home on the closed list chooses item 0, so this drop starts at the top, ready to be scrolled
    // away.
    Keys("{Esc}{Home}{F4}");
    SendMessage(Combo->ListHandle(), WM_VSCROLL, SB_BOTTOM, 0);  // the user scrolls the list away
    Keys("{Esc}{F4}");
    SendMessage(Combo->ListHandle(), LB_GETITEMRECT, 0, PointerToLParam(&Item));
    EXPECT_EQ(Item.Top, Client.Top) << "dropped again, it shows the item chosen again";
    // Five rows less one is a step of four: 0 goes to 4. The keys after it go to 8, back to 4 and
    // back to 0.
    Keys("{Esc}{Home}{PgDn}");
    EXPECT_EQ(Combo->ItemIndex(), 4);
    Keys("{PgDn}{PgUp}{PgUp}");
    EXPECT_EQ(Combo->ItemIndex(), 0);
}

TEST_F(ComboBoxTest, TypingIntoADropDownFollowsTheItemsAndTheFormKeys) {
    int Defaults = 0;
    auto* Ok = Make<TTestButton>(Form, Form, "Ok", Bounds(200, 100, 75, 25));
    Ok->Default = true;
    Ok->OnClick = [&](TObject*) { ++Defaults; };
    std::vector<WORD> Down;
    Combo->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Down.push_back(Key); };
    std::string Pressed;
    Combo->OnKeyPress = [&](TObject*, char& Key) { Pressed += Key; };
    Show();
    EXPECT_TRUE(Combo->Focused());
    // Two views of focus: the combo box counts as the focused control, while the window that holds
    // the keyboard is its edit part.
    EXPECT_EQ(GetFocus(), Combo->EditHandle()) << "the edit part has the keyboard";
    Keys("mal");
    EXPECT_EQ(Combo->Text(), "mal");
    // One change for each letter typed. The text stays as typed and is not completed to "Malaga",
    // though that item is found: "mal" passes over Madrid at 2 and fits item 3.
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(Combo->ItemIndex(), 3) << "the first item the text begins";
    EXPECT_EQ(Pressed, "mal") << "the combo box hears the keys of its edit part";
    EXPECT_EQ(Down.size(), 3u);
    // Steps on from the item found, 3, to 4.
    Keys("{Down}");
    EXPECT_EQ(Combo->Text(), "Murcia");
    Keys("{Enter}");
    EXPECT_EQ(Defaults, 1) << "Return reaches the form's default button";
    Keys("{Tab}");
    EXPECT_TRUE(Next->Focused());
    EXPECT_EQ(Combo->Heard.back(), "KILLFOCUS");
}

TEST_F(ComboBoxTest, TheSelectionOfTheEditPartIsTheCombosToReadAndSet) {
    Show();
    Keys("Madrid");
    EXPECT_EQ(Combo->SelStart(), 6);
    EXPECT_EQ(Combo->SelLength(), 0);
    // The caret goes from 6 to 4, then Shift extends the selection to 2. SelStart is the lower
    // end, even though the selection was made leftwards.
    Keys("{Left}{Left}{S+Left}{S+Left}");
    EXPECT_EQ(Combo->SelStart(), 2);
    EXPECT_EQ(Combo->SelLength(), 2);
    EXPECT_EQ(Combo->SelText(), "dr");
    Combo->SetSelStart(1);
    Combo->SetSelLength(3);
    EXPECT_EQ(Combo->SelText(), "adr");
    // Replaces characters 1 to 3, "adr", so M, X and "id" remain, with the caret at 1 + 1 = 2.
    Combo->SetSelText("X");
    EXPECT_EQ(Combo->Text(), "MXid");
    EXPECT_EQ(Combo->SelStart(), 2) << "the caret after what went in";
}

TEST_F(ComboBoxTest, ItemsIgnoreCaseSortAndOutliveTheWindow) {
    // Asked before the form is shown, so the items must answer without a window on screen.
    EXPECT_EQ(Combo->Items()->IndexOf("MADRID"), 2);
    Combo->SetSorted(true);
    EXPECT_EQ(Combo->Items()->Strings(0), "Barcelona");
    // Sorted, the list runs Barcelona, Bilbao, Madrid, Malaga, Murcia, so 2 is still Madrid.
    Combo->SetItemIndex(2);
    Form->Show();
    EXPECT_EQ(Combo->Items()->IndexOf("malaga"), 3);
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_EQ(Combo->Text(), "Madrid");
    Combo->SetStyle(csDropDownList);  // a new window
    EXPECT_EQ(Combo->Items()->Count(), 5);
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_EQ(Combo->Text(), "Madrid");
    Combo->SetText("no such town");
    EXPECT_EQ(Combo->ItemIndex(), -1) << "a list kind shows only its items";
    EXPECT_EQ(Combo->Text(), "");
    // The match ignores case, and the text then reads as the item is spelled, not as the caller
    // wrote it.
    Combo->SetText("murcia");
    EXPECT_EQ(Combo->Text(), "Murcia");
}

// Emptying the text of either kind leaves no item chosen, not the first one.
TEST_F(ComboBoxTest, AnEmptyTextChoosesNoItem) {
    for (TComboBoxStyle Style : {csDropDown, csDropDownList}) {
        Combo->SetStyle(Style);
        Form->Show();
        // Chosen again for each style, so the -1 expected below has to come from a real change.
        Combo->SetItemIndex(2);
        ASSERT_EQ(Combo->Text(), "Madrid");
        Combo->SetText("");
        EXPECT_EQ(Combo->ItemIndex(), -1) << Style;
        EXPECT_EQ(Combo->Text(), "") << Style;
    }
}

TEST_F(ComboBoxTest, ComboMessagesFindSizeAndPlaceTheList) {
    Combo->SetDropDownCount(3);
    Form->Show();
    // An index of -1 searches from the first item. The match is by beginning and ignores case, so
    // Madrid at 2 comes before Malaga.
    EXPECT_EQ(Combo->Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), PointerToLParam("ma")), 2);
    // Murcia at 4 does not begin with "ma", so the search wraps through 0 and 1 to 2.
    EXPECT_EQ(Combo->Perform(CB_FINDSTRING, 3, PointerToLParam("ma")), 2) << "from after index 3, wrapping";
    EXPECT_EQ(Combo->Perform(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), PointerToLParam("MURCIA")), 4);
    EXPECT_EQ(Combo->Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), PointerToLParam("x")), CB_ERR);
    Combo->Perform(CB_SETDROPPEDWIDTH, 300);
    EXPECT_EQ(Combo->Perform(CB_GETDROPPEDWIDTH), 300);
    Combo->SetDroppedDown(true);
    TRect L;
    GetWindowRect(Combo->ListHandle(), L);
    TRect C;
    GetWindowRect(Combo->Handle(), C);
    EXPECT_EQ(L.Width(), 300);
    EXPECT_EQ(L.Top, C.Bottom) << "below the combo box";
    int ItemH = static_cast<int>(SendMessage(Combo->ListHandle(), LB_GETITEMHEIGHT, 0, 0));
    // The 2 is the list's edge, one pixel above and one below the three rows.
    EXPECT_EQ(L.Height(), 3 * ItemH + 2) << "DropDownCount rows";
    Combo->SetDroppedDown(false);
    int Before = Combo->Height();
    // Here -1 names the combo box's own field instead of an item of the list.
    Combo->Perform(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30);
    EXPECT_EQ(Combo->Height(), 30 + 6) << "the field's height and the sunken edge are the combo box's";
    EXPECT_NE(Before, Combo->Height());
    EXPECT_EQ(Combo->Perform(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)), 30);
    // Near the bottom of the work area the list opens above.
    Combo->SetTop(Screen->WorkAreaHeight() - 100 - 30);
    Combo->SetDroppedDown(true);
    GetWindowRect(Combo->ListHandle(), L);
    GetWindowRect(Combo->Handle(), C);
    EXPECT_EQ(L.Bottom, C.Top);
}

// A drop-down list gives its chosen item's text into the room the caller
// names, the closing null counted, and nothing at all into no room.
TEST_F(ComboBoxTest, TheTextOfADropDownListFillsOnlyTheRoomGiven) {
    Combo->SetStyle(csDropDownList);
    Combo->SetItemIndex(2);
    Form->Show();
    char room[8] = "#######";
    EXPECT_EQ(SendMessage(Combo->Handle(), WM_GETTEXT, 0, PointerToLParam(room)), 0);
    EXPECT_STREQ(room, "#######");
    // Room for 4 holds three letters and the closing null; the result, 3, leaves the null out.
    EXPECT_EQ(SendMessage(Combo->Handle(), WM_GETTEXT, 4, PointerToLParam(room)), 3);
    EXPECT_STREQ(room, "Mad");
    // Index 3 holds the null, so the marks from index 4 on must be untouched.
    EXPECT_STREQ(room + 4, "###");
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAndFieldAreTheControlsToDraw) {
    Combo->SetStyle(csOwnerDrawVariable);
    Combo->SetItemHeight(18);
    // Gives every item its own height, so item 3 measures 18 + 3 = 21, while the field keeps the
    // 18 set above.
    Combo->OnMeasureItem = [](TWinControl*, int Index, int& Height) { Height = 18 + Index; };
    std::vector<std::pair<int, bool>> Drawn;  // index, drawn as the field
    // The same handler draws the field and the list's items; odComboBoxEdit in the state tells
    // them apart.
    Combo->OnDrawItem = [&](TWinControl* C, int Index, TRect Rect, TOwnerDrawState State) {
        Drawn.emplace_back(Index, State.Contains(odComboBoxEdit));
        static_cast<TComboBox*>(C)->Canvas()->FillRect(Rect);
    };
    Combo->SetItemIndex(1);
    Show();
    ASSERT_FALSE(Drawn.empty());
    EXPECT_EQ(Drawn.back(), std::make_pair(1, true)) << "the field shows the chosen item";
    EXPECT_EQ(Combo->Perform(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)), 18);
    EXPECT_EQ(SendMessage(Combo->ListHandle(), LB_GETITEMHEIGHT, 3, 0), 21) << "each item measured";
    Drawn.clear();
    Combo->SetDroppedDown(true);
    // Paints the list at once, so its items are in Drawn without running the message queue.
    UpdateWindow(Combo->ListHandle());
    int ListItems = 0;
    // The field may be drawn again as the list drops, so only list items are counted, one for each
    // of the five.
    for (auto& [Index, Field] : Drawn)
        if (!Field) ++ListItems;
    EXPECT_EQ(ListItems, 5);
}

TEST_F(ComboBoxTest, ASimpleComboShowsItsListUnderTheEdit) {
    Combo->SetStyle(csSimple);
    Combo->SetHeight(120);
    Show();
    EXPECT_EQ(Combo->Height(), 120) << "a simple combo box keeps its height";
    EXPECT_TRUE(IsWindowVisible(Combo->ListHandle()));
    // In this style the list is a child window of the combo box, so a click can reach an item
    // without any drop.
    EXPECT_EQ(GetParent(Combo->ListHandle()), Combo->Handle());
    Ui.Click(ListItem(2));
    Ui.RunUntilIdle();
    EXPECT_EQ(Combo->Text(), "Madrid");
    EXPECT_EQ(Combo->ItemIndex(), 2);
    Combo->SetDroppedDown(true);
    EXPECT_FALSE(Combo->DroppedDown()) << "it has nothing to drop";
}

}  // namespace
