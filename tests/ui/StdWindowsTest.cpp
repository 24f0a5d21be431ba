// The standard window classes (edit, list box, combo box, button) driven by
// their own messages, under a plain parent that writes down what it hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/gfx/Surface.h"
#include "platform/sys/Sound.h"
#include "platform/win/StdWindows.h"

namespace {

class StdWindowsTest : public ::testing::Test {
protected:
    // The notification codes the parent heard through WM_COMMAND, in order
    // (made before the lab, which tells the windows' last words as it goes).
    std::vector<WORD> Heard;
    TWindowLab Lab;
    HWND Top = Lab.Make("top", nullptr, Bounds(100, 50, 320, 240), WS_VISIBLE);

    StdWindowsTest() {
        EnsureStdWindowClasses();
        Lab.On(Top, [this](HWND, UINT M, WPARAM W, LPARAM, LRESULT& R) {
            if (M != WM_COMMAND) return false;
            Heard.push_back(HiWord(W));
            R = 0;
            return true;
        });
        SetActiveWindow(Top);
    }
    HWND Child(const char* Class, DWORD Style, TRect B, const char* Text = "") {
        return CreateWindowEx(0, Class, Text, WS_CHILD | WS_VISIBLE | Style, B.Left, B.Top, B.Width(),
                              B.Height(), Top, 7, nullptr);
    }
    static TPoint Unpack(LRESULT Packed) {
        const auto P = static_cast<uintptr_t>(Packed);
        return TPoint(static_cast<int16_t>(LoWord(P)), static_cast<int16_t>(HiWord(P)));
    }
    // Where the caret stands for Pos, in the edit's client area.
    static TPoint PosPoint(HWND Edit, int Pos) {
        return Unpack(SendMessage(Edit, EM_POSFROMCHAR, static_cast<WPARAM>(Pos), 0));
    }
    // The text area: the formatting rectangle less the margins.
    static TRect TextArea(HWND Edit) {
        TRect R;
        SendMessage(Edit, EM_GETRECT, 0, PointerToLParam(&R));
        const auto Margins = static_cast<uintptr_t>(SendMessage(Edit, EM_GETMARGINS, 0, 0));
        R.Left += LoWord(Margins);
        R.Right -= HiWord(Margins);
        return R;
    }
    static void Key(HWND Wnd, WORD Vk, int Times = 1) {
        for (int I = 0; I < Times; ++I) SendMessage(Wnd, WM_KEYDOWN, Vk, 0);
    }
    static void Type(HWND Wnd, std::string_view Text) {
        for (char C : Text) SendMessage(Wnd, WM_CHAR, static_cast<unsigned char>(C), 0);
    }
    static void Click(HWND Wnd, TPoint P, WPARAM Keys = 0) {
        SendMessage(Wnd, WM_LBUTTONDOWN, MK_LBUTTON | Keys, MakeLParam(P.x, P.y));
        SendMessage(Wnd, WM_LBUTTONUP, Keys, MakeLParam(P.x, P.y));
    }
    static std::pair<int, int> Selection(HWND Edit) {
        int Start = -1, End = -1;
        SendMessage(Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), PointerToLParam(&End));
        return {Start, End};
    }
    static AnsiString Text(HWND Wnd) { return GetWindowText(Wnd); }
    static int FirstLine(HWND Memo) {
        return static_cast<int>(SendMessage(Memo, EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    static int LineOf(HWND Memo, int Pos) {
        return static_cast<int>(SendMessage(Memo, EM_LINEFROMCHAR, static_cast<WPARAM>(Pos), 0));
    }
    // A memo of Count short lines "l0" .. and how many of them show whole.
    HWND LongMemo(int Count, int& Shown, DWORD Style = 0) {
        AnsiString S;
        for (int I = 0; I < Count; ++I) S += (I ? "\r\nl" : "l") + std::to_string(I);
        HWND M = Child("EDIT", ES_MULTILINE | ES_AUTOVSCROLL | Style, Bounds(10, 10, 200, 100), S.c_str());
        const int Height = PosPoint(M, 4).y - PosPoint(M, 0).y;
        TRect R;
        SendMessage(M, EM_GETRECT, 0, PointerToLParam(&R));
        Shown = R.Height() / Height;
        return M;
    }
};

// --- the edit ---

// The text stands at the left, in the middle or against the right of the
// text area, the caret after it still inside. A password edit places what
// it shows, its stars, not the wider letters under them: the stars of a
// right-aligned password end against the right side as any text does.
TEST_F(StdWindowsTest, AnEditAlignsItsTextInTheTextArea) {
    struct TCase {
        DWORD Style;
        const char* Name;
    };
    for (const TCase& C : {TCase{0, "left"}, TCase{ES_CENTER, "centre"}, TCase{ES_RIGHT, "right"},
                           TCase{ES_PASSWORD | ES_CENTER, "password, centre"},
                           TCase{ES_PASSWORD | ES_RIGHT, "password, right"}}) {
        HWND E = Child("EDIT", C.Style, Bounds(10, 10, 150, 24), "WWW");
        const TRect A = TextArea(E);
        const int Left = PosPoint(E, 0).x, Right = PosPoint(E, 3).x, W = Right - Left;
        ASSERT_GT(W, 0);
        const int Expected = C.Style & ES_RIGHT    ? A.Right - 1 - W
                             : C.Style & ES_CENTER ? A.Left + (A.Width() - W) / 2
                                                   : A.Left;
        EXPECT_EQ(Left, Expected) << C.Name;
        EXPECT_LT(Right, A.Right) << C.Name;
        DestroyWindow(E);
    }
}

// A new edit keeps its text off its frame from the start: its margins are
// those its font gives, the same as asking for them later, and the first
// character stands after the left one.
TEST_F(StdWindowsTest, ANewEditHasTheMarginsOfItsFont) {
    for (DWORD Style : {DWORD(0), DWORD(ES_MULTILINE)}) {
        HWND E = Child("EDIT", Style, Bounds(10, 10, 150, 60), "abc");
        const auto Given = static_cast<uintptr_t>(SendMessage(E, EM_GETMARGINS, 0, 0));
        EXPECT_GT(LoWord(Given), 0) << Style;
        TRect R;
        SendMessage(E, EM_GETRECT, 0, PointerToLParam(&R));
        EXPECT_EQ(PosPoint(E, 0).x, R.Left + LoWord(Given)) << Style;
        SendMessage(E, EM_SETMARGINS, EC_USEFONTINFO, 0);
        EXPECT_EQ(static_cast<uintptr_t>(SendMessage(E, EM_GETMARGINS, 0, 0)), Given) << Style;
        DestroyWindow(E);
    }
}

// A point picks the character boundary nearest to it; a point halfway
// between two takes the later one. The line of a memo comes in the high word.
TEST_F(StdWindowsTest, APointTakesTheNearestCharacterBoundary) {
    HWND E = Child("EDIT", 0, Bounds(10, 10, 200, 24), "Wide mill");
    const int Y = PosPoint(E, 0).y + 2;
    for (int I = 0; I < 9; ++I) {
        const int X0 = PosPoint(E, I).x, X1 = PosPoint(E, I + 1).x;
        for (int X = X0; X < X1; ++X) {
            const int Expected = 2 * (X - X0) >= X1 - X0 ? I + 1 : I;
            EXPECT_EQ(LoWord(static_cast<uintptr_t>(SendMessage(E, EM_CHARFROMPOS, 0, MakeLParam(X, Y)))),
                      Expected)
                << "x " << X << " between " << I << " (" << X0 << ") and " << I + 1 << " (" << X1 << ")";
        }
    }
    HWND M = Child("EDIT", ES_MULTILINE, Bounds(10, 40, 200, 100), "ab\r\ncd\r\nef");
    const TPoint P = PosPoint(M, 9);
    const auto Packed = static_cast<uintptr_t>(SendMessage(M, EM_CHARFROMPOS, 0, MakeLParam(P.x, P.y + 1)));
    EXPECT_EQ(LoWord(Packed), 9) << "the position";
    EXPECT_EQ(HiWord(Packed), 2) << "the line";
}

// The caret moving out at the left brings the text back a third of the
// width at a time, so that the caret stands a third into the text area.
TEST_F(StdWindowsTest, TheCaretLeavingAtTheLeftScrollsAThirdOfTheWidth) {
    AnsiString Long;
    for (int I = 0; I < 12; ++I) Long += "students ";
    HWND E = Child("EDIT", ES_AUTOHSCROLL, Bounds(10, 10, 120, 24), Long.c_str());
    SetFocus(E);
    const TRect A = TextArea(E);
    const int Length = static_cast<int>(Long.size());
    SendMessage(E, EM_SETSEL, static_cast<WPARAM>(Length), Length);
    ASSERT_LT(PosPoint(E, 0).x, A.Left - A.Width()) << "scrolled well past the first width";
    int Scrolls = 0;
    for (int Pos = Length; Pos > 0; --Pos) {
        const int StartBefore = PosPoint(E, 0).x;
        Key(E, VK_LEFT);
        ASSERT_EQ(Selection(E), std::make_pair(Pos - 1, Pos - 1));
        const int X = PosPoint(E, Pos - 1).x;
        EXPECT_GE(X, A.Left) << "caret at " << Pos - 1;
        if (PosPoint(E, 0).x == StartBefore) continue;
        // The text scrolled: the caret stands a third in, unless the text's start came first.
        if (PosPoint(E, 0).x < A.Left) {
            EXPECT_EQ(X, A.Left + A.Width() / 3) << "caret at " << Pos - 1;
            ++Scrolls;
        } else {
            EXPECT_EQ(PosPoint(E, 0).x, A.Left);
        }
    }
    EXPECT_GT(Scrolls, 0);
}

// A caret right on the left edge of the text area is in view: it does not
// scroll; one character before it brings the text back a third.
TEST_F(StdWindowsTest, ACaretOnTheLeftEdgeStaysWhereItShows) {
    AnsiString Long;
    for (int I = 0; I < 12; ++I) Long += "students ";
    HWND M = Child("EDIT", ES_MULTILINE | ES_AUTOHSCROLL, Bounds(10, 10, 200, 100), Long.c_str());
    SetFocus(M);
    const TRect A = TextArea(M);
    ASSERT_EQ(PosPoint(M, 0).x, A.Left);
    const int K = 30;
    SendMessage(M, WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, PosPoint(M, K).x - A.Left), 0);
    ASSERT_EQ(PosPoint(M, K).x, A.Left);
    SendMessage(M, EM_SETSEL, K, K);
    EXPECT_EQ(PosPoint(M, K).x, A.Left) << "the caret showed already";
    SendMessage(M, EM_SETSEL, K - 1, K - 1);
    EXPECT_EQ(PosPoint(M, K - 1).x, A.Left + A.Width() / 3);
}

// Page Down and Page Up move the caret by the lines that show whole.
TEST_F(StdWindowsTest, PageKeysMoveAMemoByTheLinesShown) {
    int Shown = 0;
    HWND M = LongMemo(30, Shown);
    ASSERT_GT(Shown, 2);
    SetFocus(M);
    SendMessage(M, EM_SETSEL, 0, 0);
    Key(M, VK_NEXT);
    int Caret = Selection(M).second;
    EXPECT_EQ(LineOf(M, Caret), Shown);
    EXPECT_EQ(Caret, static_cast<int>(SendMessage(M, EM_LINEINDEX, static_cast<WPARAM>(Shown), 0)))
        << "the column kept";
    Key(M, VK_NEXT);
    EXPECT_EQ(LineOf(M, Selection(M).second), 2 * Shown);
    Key(M, VK_PRIOR);
    EXPECT_EQ(LineOf(M, Selection(M).second), Shown);
}

// The wheel turned towards the user shows later lines, three a notch;
// EM_LINESCROLL scrolls by lines down and by characters to the right.
TEST_F(StdWindowsTest, TheWheelAndLineScrollMoveAMemosLines) {
    int Shown = 0;
    HWND M = LongMemo(30, Shown, ES_AUTOHSCROLL);
    ASSERT_EQ(FirstLine(M), 0);
    SendMessage(M, WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
    EXPECT_EQ(FirstLine(M), 3);
    SendMessage(M, WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
    EXPECT_EQ(FirstLine(M), 6);
    SendMessage(M, WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    EXPECT_EQ(FirstLine(M), 3);
    const TRect A = TextArea(M);
    SendMessage(M, EM_LINESCROLL, 0, 2);
    EXPECT_EQ(FirstLine(M), 5);
    const int Before = PosPoint(M, 0).x;
    ASSERT_EQ(Before, A.Left);
    SendMessage(M, EM_LINESCROLL, 2, 0);
    EXPECT_LT(PosPoint(M, 0).x, Before) << "the lines moved left";
    SendMessage(M, EM_LINESCROLL, static_cast<WPARAM>(-2), 0);
    EXPECT_EQ(PosPoint(M, 0).x, Before);
}

// A number edit takes the ten digits and beeps at anything else.
TEST_F(StdWindowsTest, ANumberEditTakesDigitsOnly) {
    HWND E = Child("EDIT", ES_NUMBER | ES_AUTOHSCROLL, Bounds(10, 10, 200, 24));
    TBeepRecorder Beeps;
    Type(E, "0123456789");
    EXPECT_EQ(Text(E), "0123456789");
    EXPECT_TRUE(Beeps.Beeps().empty());
    Type(E, "a:/-");
    EXPECT_EQ(Text(E), "0123456789");
    EXPECT_EQ(Beeps.Beeps().size(), 4u);
}

// A press with Shift held moves the caret and keeps the anchor.
TEST_F(StdWindowsTest, AShiftClickExtendsTheEditsSelection) {
    HWND E = Child("EDIT", ES_AUTOHSCROLL, Bounds(10, 10, 200, 24), "one two three");
    const int Y = PosPoint(E, 0).y + 2;
    Click(E, TPoint(PosPoint(E, 2).x, Y));
    EXPECT_EQ(Selection(E), std::make_pair(2, 2));
    Click(E, TPoint(PosPoint(E, 7).x, Y), MK_SHIFT);
    EXPECT_EQ(Selection(E), std::make_pair(2, 7));
    Click(E, TPoint(PosPoint(E, 4).x, Y));
    EXPECT_EQ(Selection(E), std::make_pair(4, 4)) << "a plain press starts again";
}

// EM_LINELENGTH of -1: the characters of the selected lines left out of the selection.
TEST_F(StdWindowsTest, LineLengthOfTheSelectionCountsWhatIsNotSelected) {
    HWND M = Child("EDIT", ES_MULTILINE, Bounds(10, 10, 200, 100), "abcdef\r\nghij\r\nk");
    SendMessage(M, EM_SETSEL, 2, 9);  // "cdef\r\ng": c on line 0 up to h on line 1
    EXPECT_EQ(SendMessage(M, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 2 + 3);
    SendMessage(M, EM_SETSEL, 9, 9);
    EXPECT_EQ(SendMessage(M, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 4);
    EXPECT_EQ(SendMessage(M, EM_LINELENGTH, 9, 0), 4) << "the line of character 9";
}

// EM_LINEINDEX of -1 is the start of the caret's line; any other number names
// its line, the first (0) too, wherever the caret stands.
TEST_F(StdWindowsTest, LineIndexNamesTheLineGivenAndMinusOneTheCaretsLine) {
    HWND M = Child("EDIT", ES_MULTILINE, Bounds(10, 10, 200, 100), "abcdef\r\nghij\r\nk");
    SendMessage(M, EM_SETSEL, 10, 10);  // the caret between "i" and "j", on line 1
    const struct { int Line, Start; } Cases[] = {{-1, 8}, {0, 0}, {1, 8}, {2, 14}, {3, -1}};
    for (const auto& C : Cases)
        EXPECT_EQ(SendMessage(M, EM_LINEINDEX, static_cast<WPARAM>(C.Line), 0), C.Start) << "line " << C.Line;
}

// The parent hears EN_SELCHANGE only after asking for it with the event mask.
TEST_F(StdWindowsTest, SelectionChangesAreToldOnlyWhenAskedFor) {
    HWND E = Child("EDIT", ES_AUTOHSCROLL, Bounds(10, 10, 200, 24), "abcdef");
    auto Count = [&] { return std::count(Heard.begin(), Heard.end(), static_cast<WORD>(EN_SELCHANGE)); };
    SendMessage(E, EM_SETSEL, 1, 3);
    Key(E, VK_RIGHT);
    EXPECT_EQ(Count(), 0);
    SendMessage(E, EM_SETEVENTMASK, 0, ENM_SELCHANGE);
    SendMessage(E, EM_SETSEL, 0, 2);
    EXPECT_EQ(Count(), 1);
    SendMessage(E, EM_SETSEL, 0, 2);
    EXPECT_EQ(Count(), 1) << "the same selection again is no change";
    Key(E, VK_RIGHT);
    EXPECT_EQ(Count(), 2);
}

// A selected line break shows as a highlighted room after its line.
TEST_F(StdWindowsTest, ASelectedLineBreakShowsHighlighted) {
    HWND M = Child("EDIT", ES_MULTILINE | ES_NOHIDESEL, Bounds(10, 10, 200, 100), "ab\r\ncd");
    const TPoint End0 = PosPoint(M, 2);
    const uint32_t Highlight = ColorRefToPixel(ColorToRGB(clHighlight));
    auto RoomAfterLine0 = [&] {
        UpdateWindow(Top);
        // The top row of the line, just right of its text, on the top window's surface.
        TPoint P(End0.x + 1, End0.y);
        ClientToScreen(M, P);
        return Lab.PixelAt(Top, P.x - 100, P.y - 50);
    };
    SendMessage(M, EM_SETSEL, 0, 1);
    EXPECT_NE(RoomAfterLine0(), Highlight) << "the break not selected";
    SendMessage(M, EM_SETSEL, 1, 4);  // "b\r\n": the break up to the next line's start
    EXPECT_EQ(RoomAfterLine0(), Highlight);
    SendMessage(M, EM_SETSEL, 0, 2);
    EXPECT_NE(RoomAfterLine0(), Highlight) << "the text selected, not the break";
}

// The edit's text messages keep to the caller's buffer and range: WM_GETTEXT
// leaves room for the terminator, EM_GETLINE answers nothing for a line past
// the last, EM_UNDO of a read-only edit undoes nothing and says so.
TEST_F(StdWindowsTest, EditTextMessagesKeepToTheirBuffersAndRanges) {
    HWND E = Child("EDIT", ES_AUTOHSCROLL, Bounds(10, 10, 200, 24), "abcdef");
    char Buffer[8];
    std::memset(Buffer, '#', sizeof Buffer);
    EXPECT_EQ(SendMessage(E, WM_GETTEXT, 4, PointerToLParam(Buffer)), 3);
    EXPECT_EQ(std::string(Buffer, 5), std::string("abc\0#", 5));
    HWND M = Child("EDIT", ES_MULTILINE, Bounds(10, 40, 200, 100), "one\r\ntwo");
    std::memset(Buffer, 0, sizeof Buffer);
    Buffer[0] = sizeof Buffer;
    EXPECT_EQ(SendMessage(M, EM_GETLINE, 1, PointerToLParam(Buffer)), 3);
    EXPECT_EQ(std::string(Buffer, 3), "two");
    std::memset(Buffer, 0, sizeof Buffer);
    Buffer[0] = sizeof Buffer;
    EXPECT_EQ(SendMessage(M, EM_GETLINE, 2, PointerToLParam(Buffer)), 0) << "past the last line";
    SendMessage(E, EM_SETSEL, 6, 6);
    Type(E, "g");
    ASSERT_EQ(SendMessage(E, EM_CANUNDO, 0, 0), 1);
    SendMessage(E, EM_SETREADONLY, 1, 0);
    EXPECT_EQ(SendMessage(E, EM_UNDO, 0, 0), 0);
    EXPECT_EQ(Text(E), "abcdefg");
}

// One tab stop given: the tabs stand at every multiple of it.
TEST_F(StdWindowsTest, OneTabStopRepeatsAcrossTheLine) {
    HWND M = Child("EDIT", ES_MULTILINE | ES_AUTOHSCROLL, Bounds(10, 10, 300, 100), "a\tb\tc\td");
    const int Stop = 16;  // dialog units, four average characters
    SendMessage(M, EM_SETTABSTOPS, 1, PointerToLParam(&Stop));
    const int Left = TextArea(M).Left;
    const int First = PosPoint(M, 2).x - Left;
    ASSERT_GT(First, PosPoint(M, 1).x - Left) << "b stands at the first stop, past a";
    EXPECT_EQ(PosPoint(M, 4).x - Left, 2 * First);
    EXPECT_EQ(PosPoint(M, 6).x - Left, 3 * First);
}

// --- the list box ---

class StdListTest : public StdWindowsTest {
protected:
    // A list of Count items "i0" .. of ItemHeight pixels, Rows of them tall.
    HWND List(DWORD Style, int Count, int Rows, int ItemHeight = 10) {
        HWND L = Child("LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | Style,
                       Bounds(10, 10, 150, ItemHeight * Rows));
        if (Style & LBS_OWNERDRAWVARIABLE) {
            Lab.On(Top, [this, ItemHeight](HWND, UINT M, WPARAM W, LPARAM LP, LRESULT& R) {
                if (M == WM_MEASUREITEM) {
                    LParamToPointer<TMeasureItemStruct>(LP)->itemHeight = static_cast<UINT>(ItemHeight);
                    R = 1;
                    return true;
                }
                if (M != WM_COMMAND) return false;
                Heard.push_back(HiWord(W));
                R = 0;
                return true;
            });
        } else {
            SendMessage(L, LB_SETITEMHEIGHT, 0, MakeLParam(ItemHeight, 0));
        }
        for (int I = 0; I < Count; ++I) {
            const std::string S = "i" + std::to_string(I);
            SendMessage(L, LB_ADDSTRING, 0, PointerToLParam(S.c_str()));
        }
        return L;
    }
    static int Cur(HWND L) { return static_cast<int>(SendMessage(L, LB_GETCURSEL, 0, 0)); }
    static int TopIndex(HWND L) { return static_cast<int>(SendMessage(L, LB_GETTOPINDEX, 0, 0)); }
    static std::vector<int> Selected(HWND L) {
        std::vector<int> Items(64);
        Items.resize(
            static_cast<size_t>(SendMessage(L, LB_GETSELITEMS, Items.size(), PointerToLParam(Items.data()))));
        return Items;
    }
};

// Page Down goes to the last item that shows whole and Page Up to the first,
// whether the items have one height or each its own.
TEST_F(StdListTest, PageKeysGoToTheEdgesOfThePage) {
    for (DWORD Style : {DWORD(0), DWORD(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS)}) {
        HWND L = List(Style, 20, 5);
        SendMessage(L, LB_SETCURSEL, 0, 0);
        Key(L, VK_NEXT);
        EXPECT_EQ(Cur(L), 4) << Style;
        EXPECT_EQ(TopIndex(L), 0) << Style;
        Key(L, VK_NEXT);
        EXPECT_EQ(Cur(L), 8) << Style;
        EXPECT_EQ(TopIndex(L), 4) << Style;
        Key(L, VK_PRIOR);
        EXPECT_EQ(Cur(L), 4) << Style;
        EXPECT_EQ(TopIndex(L), 4) << Style;
        Key(L, VK_PRIOR);
        EXPECT_EQ(Cur(L), 0) << Style;
        EXPECT_EQ(TopIndex(L), 0) << Style;
        DestroyWindow(L);
    }
}

// An item holds the rows from its top to the row before the next item's; a
// point right of the client area is outside.
TEST_F(StdListTest, ItemFromPointFollowsTheItemsRows) {
    HWND L = List(0, 20, 5);
    SendMessage(L, LB_SETTOPINDEX, 3, 0);
    TRect C;
    GetClientRect(L, C);
    struct TCase {
        int X, Y, Item;
        bool Outside;
    };
    for (const TCase& K :
         {TCase{0, 0, 3, false}, TCase{5, 9, 3, false}, TCase{5, 10, 4, false}, TCase{5, 19, 4, false},
          TCase{5, 20, 5, false}, TCase{5, 49, 7, false}, TCase{C.Right - 1, 12, 4, false},
          TCase{C.Right, 12, 4, true}, TCase{5, 50, 8, true}}) {
        const auto R = static_cast<uintptr_t>(SendMessage(L, LB_ITEMFROMPOINT, 0, MakeLParam(K.X, K.Y)));
        EXPECT_EQ(LoWord(R), K.Item) << K.X << "," << K.Y;
        EXPECT_EQ(HiWord(R), K.Outside ? 1 : 0) << K.X << "," << K.Y;
    }
}

// Dragged above the list, the selection goes on to the item before the
// first one shown, and the list scrolls to show it.
TEST_F(StdListTest, DraggingAboveTheListScrollsItBack) {
    HWND L = List(0, 20, 5);
    SendMessage(L, LB_SETTOPINDEX, 6, 0);
    SendMessage(L, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 15));
    EXPECT_EQ(Cur(L), 7);
    SendMessage(L, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, -4));
    EXPECT_EQ(Cur(L), 5);
    EXPECT_EQ(TopIndex(L), 5);
    SendMessage(L, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, -4));
    EXPECT_EQ(Cur(L), 4);
    EXPECT_EQ(TopIndex(L), 4);
    SendMessage(L, WM_LBUTTONUP, 0, MakeLParam(5, -4));
}

// The wheel turned towards the user shows later items, three a notch.
TEST_F(StdListTest, TheWheelScrollsThreeItemsANotch) {
    HWND L = List(0, 20, 5);
    SendMessage(L, WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
    EXPECT_EQ(TopIndex(L), 3);
    SendMessage(L, WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
    EXPECT_EQ(TopIndex(L), 6);
    SendMessage(L, WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    EXPECT_EQ(TopIndex(L), 3);
}

// An index one past the last item: a selection there is refused, an
// insertion there appends.
TEST_F(StdListTest, OnePastTheLastItemSelectsNothingButTakesAnInsertion) {
    HWND L = List(0, 3, 5);
    SendMessage(L, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessage(L, LB_SETCURSEL, 3, 0), LB_ERR);
    EXPECT_EQ(Cur(L), LB_ERR);
    EXPECT_EQ(SendMessage(L, LB_INSERTSTRING, 3, PointerToLParam("last")), 3);
    ASSERT_EQ(SendMessage(L, LB_GETCOUNT, 0, 0), 4);
    char Buffer[16] = {};
    SendMessage(L, LB_GETTEXT, 3, PointerToLParam(Buffer));
    EXPECT_STREQ(Buffer, "last");
    EXPECT_EQ(SendMessage(L, LB_INSERTSTRING, 5, PointerToLParam("far")), LB_ERR);
}

// In an extended list a press selects its item alone, Shift+press the run
// from the anchor; LB_GETCURSEL answers the caret item.
TEST_F(StdListTest, AShiftPressSelectsTheRunFromTheAnchor) {
    HWND L = List(LBS_EXTENDEDSEL, 10, 10);
    auto Press = [&](int Item, WPARAM Keys) {
        SendMessage(L, WM_LBUTTONDOWN, MK_LBUTTON | Keys, MakeLParam(5, Item * 10 + 5));
        SendMessage(L, WM_LBUTTONUP, Keys, MakeLParam(5, Item * 10 + 5));
    };
    Press(2, 0);
    EXPECT_EQ(Selected(L), (std::vector<int>{2}));
    Press(5, MK_SHIFT);
    EXPECT_EQ(Selected(L), (std::vector<int>{2, 3, 4, 5}));
    Press(0, MK_SHIFT);
    EXPECT_EQ(Selected(L), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Cur(L), 0) << "the caret item";
    Press(7, 0);
    EXPECT_EQ(Selected(L), (std::vector<int>{7}));
    EXPECT_EQ(Cur(L), 7);
}

// Scrolled sideways to its end, a list shows the right edge of its extent at
// the right edge of its client area.
TEST_F(StdListTest, AWideListScrollsSidewaysToTheEndOfItsExtent) {
    HWND L = List(WS_HSCROLL, 5, 5);
    SendMessage(L, LB_SETHORIZONTALEXTENT, 400, 0);
    TRect C;
    GetClientRect(L, C);
    ASSERT_LT(C.Width(), 400);
    for (int I = 0; I < 5; ++I) SendMessage(L, WM_HSCROLL, SB_PAGERIGHT, 0);
    TRect R;
    SendMessage(L, LB_GETITEMRECT, 0, PointerToLParam(&R));
    EXPECT_EQ(R.Left, C.Width() - 400);
    SendMessage(L, WM_HSCROLL, SB_LINELEFT, 0);
    SendMessage(L, LB_GETITEMRECT, 0, PointerToLParam(&R));
    EXPECT_EQ(R.Left, C.Width() - 400 + 8);
}

// With its extent back within its width a list drops its horizontal bar and
// gives the room back, unless it was made to keep the bar (disabled).
TEST_F(StdListTest, TheSidewaysBarGoesWhenTheItemsFitUnlessTheListKeepsIt) {
    for (bool Keep : {false, true}) {
        SCOPED_TRACE(Keep ? "kept" : "not kept");
        HWND L = List(WS_HSCROLL | (Keep ? DWORD(LBS_DISABLENOSCROLL) : DWORD(0)), 5, 5);
        SendMessage(L, LB_SETHORIZONTALEXTENT, 400, 0);
        ASSERT_TRUE(GetWindowLong(L, GWL_STYLE) & WS_HSCROLL);
        TRect Before;
        GetClientRect(L, Before);
        SendMessage(L, LB_SETHORIZONTALEXTENT, 0, 0);
        TRect After;
        GetClientRect(L, After);
        EXPECT_EQ(static_cast<bool>(GetWindowLong(L, GWL_STYLE) & WS_HSCROLL), Keep);
        EXPECT_EQ(After.Height(), Keep ? Before.Height() : Before.Height() + GetSystemMetrics(SM_CYHSCROLL));
    }
}

// A sorted list puts an item after those that compare equal to it (case
// aside), and deleting an item above the caret keeps the caret on its item.
TEST_F(StdListTest, EqualItemsKeepTheirOrderAndTheCaretFollowsItsItem) {
    HWND L = List(LBS_SORT, 0, 5);
    EXPECT_EQ(SendMessage(L, LB_ADDSTRING, 0, PointerToLParam("b")), 0);
    EXPECT_EQ(SendMessage(L, LB_ADDSTRING, 0, PointerToLParam("B")), 1);
    EXPECT_EQ(SendMessage(L, LB_ADDSTRING, 0, PointerToLParam("a")), 0);
    EXPECT_EQ(SendMessage(L, LB_ADDSTRING, 0, PointerToLParam("b")), 3);
    char Buffer[8] = {};
    SendMessage(L, LB_GETTEXT, 2, PointerToLParam(Buffer));
    EXPECT_STREQ(Buffer, "B");
    HWND M = List(LBS_MULTIPLESEL, 10, 5);
    SendMessage(M, LB_SETCARETINDEX, 6, 0);
    SendMessage(M, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessage(M, LB_GETCARETINDEX, 0, 0), 5) << "still on i6";
    SendMessage(M, LB_DELETESTRING, 7, 0);
    EXPECT_EQ(SendMessage(M, LB_GETCARETINDEX, 0, 0), 5) << "an item below does not move it";
}

// An owner-drawn list draws its selected item selected and its caret item
// with the focus, and nothing selected once the selection is taken away;
// every record names a list box and the list itself as where it comes from.
TEST_F(StdListTest, OwnerDrawnItemsAreDrawnWithTheirStates) {
    std::map<int, UINT> States;
    std::set<std::pair<UINT, HWND>> Sources;
    Lab.On(Top, [&](HWND, UINT M, WPARAM, LPARAM LP, LRESULT& R) {
        if (M == WM_MEASUREITEM) {
            LParamToPointer<TMeasureItemStruct>(LP)->itemHeight = 10;
            R = 1;
            return true;
        }
        if (M != WM_DRAWITEM) return false;
        const auto* D = LParamToPointer<const TDrawItemStruct>(LP);
        States[static_cast<int>(D->itemID)] = D->itemState;
        Sources.emplace(D->CtlType, D->hwndItem);
        R = 1;
        return true;
    });
    HWND L =
        Child("LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, Bounds(10, 10, 100, 50));
    for (const char* T : {"a", "b", "c"}) SendMessage(L, LB_ADDSTRING, 0, PointerToLParam(T));
    SetFocus(L);
    SendMessage(L, LB_SETCURSEL, 1, 0);
    UpdateWindow(Top);
    EXPECT_EQ(States, (std::map<int, UINT>{{0, 0}, {1, ODS_SELECTED | ODS_FOCUS}, {2, 0}}));
    SendMessage(L, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    States.clear();
    UpdateWindow(Top);
    EXPECT_EQ(States, (std::map<int, UINT>{{0, 0}, {1, ODS_FOCUS}, {2, 0}})) << "the caret stays, unselected";
    EXPECT_EQ(Sources, (std::set<std::pair<UINT, HWND>>{{ODT_LISTBOX, L}}));
}

// An item its owner measures as no height at all still takes a pixel, so
// the items after it keep their own places.
TEST_F(StdListTest, AnItemMeasuredAsNothingStillTakesAPixel) {
    Lab.On(Top, [](HWND, UINT M, WPARAM, LPARAM LP, LRESULT& R) {
        if (M != WM_MEASUREITEM) return false;
        auto* Measure = LParamToPointer<TMeasureItemStruct>(LP);
        Measure->itemHeight = Measure->itemID == 1 ? 0 : 10;
        R = 1;
        return true;
    });
    HWND L = Child("LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                   Bounds(10, 10, 100, 50));
    for (const char* T : {"a", "b", "c"}) SendMessage(L, LB_ADDSTRING, 0, PointerToLParam(T));
    EXPECT_EQ(SendMessage(L, LB_GETITEMHEIGHT, 1, 0), 1);
    TRect R;
    SendMessage(L, LB_GETITEMRECT, 2, PointerToLParam(&R));
    EXPECT_EQ(R.Top, 11);
}

// An item inserted at the caret pushes the caret down with its item;
// LB_GETSELITEMS fills no more than the caller's room.
TEST_F(StdListTest, InsertingAtTheCaretAndReadingTheSelectionKeepToTheirItems) {
    HWND M = List(LBS_MULTIPLESEL, 10, 5);
    SendMessage(M, LB_SETCARETINDEX, 3, 0);
    SendMessage(M, LB_INSERTSTRING, 3, PointerToLParam("new"));
    EXPECT_EQ(SendMessage(M, LB_GETCARETINDEX, 0, 0), 4) << "still on i3";
    SendMessage(M, LB_SETSEL, 1, static_cast<LPARAM>(-1));
    int Room[4] = {-1, -1, -1, -1};
    EXPECT_EQ(SendMessage(M, LB_GETSELITEMS, 2, PointerToLParam(Room)), 2);
    EXPECT_EQ(Room[0], 0);
    EXPECT_EQ(Room[1], 1);
    EXPECT_EQ(Room[2], -1) << "past the room given";
}

// --- the combo box ---

class StdComboTest : public StdWindowsTest {
protected:
    HWND Combo(DWORD Kind, int Count = 5) {
        HWND C = Child("COMBOBOX", Kind | WS_VSCROLL, Bounds(10, 10, 150, 200));
        static const char* const Names[] = {"Bilbao", "Barcelona", "Madrid", "Malaga", "Murcia"};
        for (int I = 0; I < Count; ++I) {
            const std::string S = I < 5 ? Names[I] : "Town " + std::to_string(I);
            SendMessage(C, CB_ADDSTRING, 0, PointerToLParam(S.c_str()));
        }
        return C;
    }
    static TComboBoxInfo Info(HWND C) {
        TComboBoxInfo I;
        SendMessage(C, CB_GETCOMBOBOXINFO, 0, PointerToLParam(&I));
        return I;
    }
    static int Cur(HWND C) { return static_cast<int>(SendMessage(C, CB_GETCURSEL, 0, 0)); }
    int Count(WORD Code) const { return static_cast<int>(std::count(Heard.begin(), Heard.end(), Code)); }
    // The middle of a list item, in the combo box's client coordinates.
    static TPoint ItemPoint(HWND C, int Index) {
        HWND L = Info(C).List;
        TRect R;
        SendMessage(L, LB_GETITEMRECT, static_cast<WPARAM>(Index), PointerToLParam(&R));
        TPoint P(R.Left + 5, R.Top + R.Height() / 2);
        ClientToScreen(L, P);
        ScreenToClient(C, P);
        return P;
    }
};

// Keys and the wheel step through the items; a step that cannot move (past
// either end) changes nothing and tells nothing.
TEST_F(StdComboTest, StepsThatDoNotMoveTellNothing) {
    HWND C = Combo(CBS_DROPDOWNLIST);
    SetFocus(C);
    SendMessage(C, CB_SETCURSEL, 4, 0);
    Heard.clear();
    Key(C, VK_DOWN);
    EXPECT_EQ(Cur(C), 4);
    EXPECT_EQ(Count(CBN_SELCHANGE), 0);
    Key(C, VK_UP);
    EXPECT_EQ(Cur(C), 3);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);
    Key(C, VK_HOME);
    Key(C, VK_HOME);
    EXPECT_EQ(Cur(C), 0);
    EXPECT_EQ(Count(CBN_SELCHANGE), 2);
    // The wheel turned towards the user goes to the next item.
    SendMessage(C, WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
    EXPECT_EQ(Cur(C), 1);
    SendMessage(C, WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    SendMessage(C, WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    EXPECT_EQ(Cur(C), 0);
    EXPECT_EQ(Count(CBN_SELCHANGE), 4);
}

// The edit of a drop-down combo box holds its whole text selected when the
// combo box takes the focus and when a key picks another item.
TEST_F(StdComboTest, TheEditPartSelectsItsTextOnFocusAndOnAPick) {
    HWND C = Combo(CBS_DROPDOWN);
    HWND E = Info(C).Item;
    ASSERT_TRUE(E);
    SetWindowText(C, "Madrid");
    SendMessage(E, EM_SETSEL, 2, 2);
    SetFocus(C);
    EXPECT_EQ(GetFocus(), E);
    EXPECT_EQ(Selection(E), std::make_pair(0, 6));
    SendMessage(E, EM_SETSEL, 3, 3);
    Key(E, VK_DOWN);
    EXPECT_EQ(Text(C), "Malaga");
    EXPECT_EQ(Selection(E), std::make_pair(0, 6));
}

// A text given to a combo box selects the item it names whole (in any case),
// never one it only begins; a drop-down list answers CB_ERR for a text it
// has not, and shows nothing.
TEST_F(StdComboTest, AGivenTextSelectsOnlyTheItemItNamesWhole) {
    HWND C = Combo(CBS_DROPDOWN);
    SetWindowText(C, "Ma");
    EXPECT_EQ(Cur(C), CB_ERR);
    EXPECT_EQ(Text(C), "Ma");
    SetWindowText(C, "madrid");
    EXPECT_EQ(Cur(C), 2);
    HWND D = Combo(CBS_DROPDOWNLIST);
    EXPECT_EQ(SendMessage(D, WM_SETTEXT, 0, PointerToLParam("Malaga")), 1);
    EXPECT_EQ(Cur(D), 3);
    EXPECT_EQ(SendMessage(D, WM_SETTEXT, 0, PointerToLParam("Ma")), CB_ERR);
    EXPECT_EQ(Cur(D), CB_ERR);
    EXPECT_EQ(Text(D), "");
}

// A press away from the dropped list closes it: on the combo box it keeps
// the item the list points at, anywhere else it takes the old choice back.
TEST_F(StdComboTest, APressAwayFromTheDroppedListClosesIt) {
    HWND C = Combo(CBS_DROPDOWNLIST);
    SetFocus(C);
    SendMessage(C, CB_SETCURSEL, 1, 0);
    struct TCase {
        TPoint At;
        int Expected;
        WORD End;
    };
    for (const TCase& K :
         {TCase{TPoint(400, 5), 1, CBN_SELENDCANCEL}, TCase{TPoint(5, 5), 3, CBN_SELENDOK}}) {
        SendMessage(C, CB_SHOWDROPDOWN, 1, 0);
        ASSERT_EQ(SendMessage(C, CB_GETDROPPEDSTATE, 0, 0), 1);
        const TPoint Over = ItemPoint(C, 3);
        SendMessage(C, WM_MOUSEMOVE, 0, MakeLParam(Over.x, Over.y));
        Heard.clear();
        SendMessage(C, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(K.At.x, K.At.y));
        EXPECT_EQ(SendMessage(C, CB_GETDROPPEDSTATE, 0, 0), 0) << K.At.x;
        EXPECT_EQ(Cur(C), K.Expected) << K.At.x;
        EXPECT_EQ(Count(K.End), 1) << K.At.x;
        EXPECT_EQ(Count(CBN_SELCHANGE), K.Expected == 1 ? 0 : 1) << K.At.x;
        SendMessage(C, WM_LBUTTONUP, 0, MakeLParam(K.At.x, K.At.y));
    }
}

// The button of a drop-down combo box drops its list.
TEST_F(StdComboTest, TheButtonOfADropDownDropsTheList) {
    HWND C = Combo(CBS_DROPDOWN);
    const TRect B = Info(C).ButtonRect;
    ASSERT_GT(B.Width(), 0);
    const TPoint P(B.Left + B.Width() / 2, B.Top + B.Height() / 2);
    SendMessage(C, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.x, P.y));
    EXPECT_EQ(SendMessage(C, CB_GETDROPPEDSTATE, 0, 0), 1);
    SendMessage(C, WM_LBUTTONUP, 0, MakeLParam(P.x, P.y));
    EXPECT_EQ(SendMessage(C, CB_GETDROPPEDSTATE, 0, 0), 1) << "released on the button, the list stays";
    SendMessage(C, CB_SHOWDROPDOWN, 0, 0);
}

// Deleting no item (an index of -1) leaves the typed text alone.
TEST_F(StdComboTest, DeletingNoItemKeepsTheTypedText) {
    HWND C = Combo(CBS_DROPDOWN);
    SetWindowText(C, "Zaragoza");
    ASSERT_EQ(Cur(C), CB_ERR);
    EXPECT_EQ(SendMessage(C, CB_DELETESTRING, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Text(C), "Zaragoza");
    SetWindowText(C, "Madrid");
    EXPECT_EQ(SendMessage(C, CB_DELETESTRING, 2, 0), 4);
    EXPECT_EQ(Text(C), "") << "the shown item went";
}

// The list drops below the combo box, or above it when there is no room
// below and just room above.
TEST_F(StdComboTest, TheListOpensAboveWhenItFitsThereOnly) {
    const TRect Work = WorkAreaRect();
    HWND C = Combo(CBS_DROPDOWNLIST, 80);
    TRect W, Drop;
    GetWindowRect(C, W);
    const int Field = W.Height();
    // As many rows as make the list taller than half the work area.
    for (int Rows = 1; Rows <= 80; ++Rows) {
        SendMessage(C, CB_SETMINVISIBLE, static_cast<WPARAM>(Rows), 0);
        SendMessage(C, CB_GETDROPPEDCONTROLRECT, 0, PointerToLParam(&Drop));
        if (2 * Drop.Height() + Field > Work.Height()) break;
    }
    const int H = Drop.Height();
    ASSERT_GT(2 * H + Field, Work.Height());
    ASSERT_LE(H + Field, Work.Height());
    for (int Room : {H, H - 1}) {
        // The combo box sits at (10, 10) of the frameless top window.
        SetWindowPos(Top, nullptr, 100, Work.Top + Room - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(C, W);
        ASSERT_EQ(W.Top, Work.Top + Room);
        SendMessage(C, CB_GETDROPPEDCONTROLRECT, 0, PointerToLParam(&Drop));
        EXPECT_EQ(Drop.Top, Room == H ? Work.Top : W.Bottom) << "room above " << Room;
        EXPECT_EQ(Drop.Height(), H);
    }
}

// An empty combo box still drops a list one row high; typing a text scrolls
// the list to the item it begins; the focus going from the edit part to the
// combo box itself (which hands it back) is no loss of focus.
TEST_F(StdComboTest, TheDroppedListFollowsWhatIsTypedAndShowsARowWhenEmpty) {
    HWND Empty = Combo(CBS_DROPDOWNLIST, 0);
    TRect Drop;
    SendMessage(Empty, CB_GETDROPPEDCONTROLRECT, 0, PointerToLParam(&Drop));
    EXPECT_EQ(Drop.Height(), 2 + static_cast<int>(SendMessage(Empty, CB_GETITEMHEIGHT, 0, 0)));
    HWND C = Combo(CBS_DROPDOWN, 30);
    HWND E = Info(C).Item;
    SetFocus(C);
    ASSERT_EQ(GetFocus(), E);
    Heard.clear();
    SetFocus(C);
    EXPECT_EQ(GetFocus(), E);
    EXPECT_EQ(Count(CBN_KILLFOCUS), 0);
    EXPECT_EQ(Count(CBN_SETFOCUS), 0);
    SendMessage(C, CB_SHOWDROPDOWN, 1, 0);
    Type(E, "Town 2");
    EXPECT_EQ(Cur(C), 20);
    EXPECT_EQ(SendMessage(Info(C).List, LB_GETTOPINDEX, 0, 0), 20) << "at the top of the rows shown";
    SendMessage(C, CB_SHOWDROPDOWN, 0, 0);
}

// An owner-drawn combo box has its parent measure and draw the items of its
// list, each named as the combo box's own; the heights measured are the
// list's.
TEST_F(StdComboTest, TheParentMeasuresAndDrawsTheListsItemsAsTheComboBoxs) {
    std::set<std::tuple<UINT, UINT, HWND>> Sources;  // type, id, window
    std::set<int> DrawnItems;
    Lab.On(Top, [&](HWND, UINT M, WPARAM, LPARAM LP, LRESULT& R) {
        if (M == WM_MEASUREITEM) {
            auto* Measure = LParamToPointer<TMeasureItemStruct>(LP);
            Sources.emplace(Measure->CtlType, Measure->CtlID, Measure->hwndItem);
            if (Measure->itemID != static_cast<UINT>(-1)) Measure->itemHeight = 12 + Measure->itemID;
        } else if (M == WM_DRAWITEM) {
            const auto* D = LParamToPointer<const TDrawItemStruct>(LP);
            Sources.emplace(D->CtlType, D->CtlID, D->hwndItem);
            if (!(D->itemState & ODS_COMBOBOXEDIT)) DrawnItems.insert(static_cast<int>(D->itemID));
        } else {
            return false;
        }
        R = 1;
        return true;
    });
    HWND C = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 3);
    HWND L = Info(C).List;
    for (int I = 0; I < 3; ++I) EXPECT_EQ(SendMessage(L, LB_GETITEMHEIGHT, I, 0), 12 + I) << "item " << I;
    SendMessage(C, CB_SHOWDROPDOWN, 1, 0);
    UpdateWindow(L);
    SendMessage(C, CB_SHOWDROPDOWN, 0, 0);
    EXPECT_EQ(DrawnItems, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(Sources, (std::set<std::tuple<UINT, UINT, HWND>>{{ODT_COMBOBOX, 7, C}}));
}

// --- the button ---

class StdButtonTest : public StdWindowsTest {
protected:
    HWND Button(DWORD Type, int Y = 10) { return Child("BUTTON", Type, Bounds(10, Y, 100, 20), "Choice"); }
    static int Check(HWND B) { return static_cast<int>(SendMessage(B, BM_GETCHECK, 0, 0)); }
    static bool Pushed(HWND B) { return (SendMessage(B, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }
    int Clicks() const { return static_cast<int>(std::count(Heard.begin(), Heard.end(), WORD(BN_CLICKED))); }
};

// A click on an automatic check box moves it on: a two-state one between
// unchecked and checked, a three-state one from unchecked to checked to grey.
TEST_F(StdButtonTest, AutomaticCheckBoxesStepThroughTheirStates) {
    struct TCase {
        DWORD Type;
        std::vector<int> States;
    };
    for (const TCase& C : {TCase{BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
                           TCase{BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}},
                           TCase{BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}}}) {
        HWND B = Button(C.Type);
        Heard.clear();
        for (size_t I = 0; I < C.States.size(); ++I) {
            Click(B, TPoint(5, 5));
            EXPECT_EQ(Check(B), C.States[I]) << C.Type << " click " << I + 1;
        }
        EXPECT_EQ(Clicks(), static_cast<int>(C.States.size())) << C.Type;
        DestroyWindow(B);
    }
}

// A grey box its owner turns into a two-state automatic one is not checked,
// so the user's next click checks it, as it does any box not checked, and
// the one after clears it.
TEST_F(StdButtonTest, AGreyBoxMadeTwoStateIsCheckedByTheNextClick) {
    HWND B = Button(BS_AUTO3STATE);
    SendMessage(B, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessage(B, BM_SETSTYLE, BS_AUTOCHECKBOX, 1);
    ASSERT_EQ(Check(B), BST_INDETERMINATE) << "still grey until clicked";
    Click(B, TPoint(5, 5));
    EXPECT_EQ(Check(B), BST_CHECKED);
    Click(B, TPoint(5, 5));
    EXPECT_EQ(Check(B), BST_UNCHECKED);
}

// A click on an automatic radio button checks it and unchecks the other
// automatic ones of its parent; a plain radio button keeps its state.
TEST_F(StdButtonTest, AnAutomaticRadioButtonUnchecksItsAutomaticSiblings) {
    HWND A = Button(BS_AUTORADIOBUTTON, 10), B = Button(BS_AUTORADIOBUTTON, 40),
         Plain = Button(BS_RADIOBUTTON, 70);
    SendMessage(B, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(Plain, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(A, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(A), BST_CHECKED);
    EXPECT_EQ(Check(B), BST_UNCHECKED);
    EXPECT_EQ(Check(Plain), BST_CHECKED);
    SendMessage(B, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(A), BST_UNCHECKED);
    EXPECT_EQ(Check(B), BST_CHECKED);
}

// Reached by the keyboard, a radio button is chosen (and says so) unless it
// already was; a double click on it is told as such, not taken as a press.
TEST_F(StdButtonTest, ARadioButtonReachedByTheKeyboardIsChosen) {
    HWND A = Button(BS_AUTORADIOBUTTON, 10), B = Button(BS_AUTORADIOBUTTON, 40);
    SendMessage(A, BM_SETCHECK, BST_CHECKED, 0);
    Heard.clear();
    SetFocus(A);
    EXPECT_EQ(Clicks(), 0) << "already chosen";
    SetFocus(B);
    EXPECT_EQ(Check(B), BST_CHECKED);
    EXPECT_EQ(Clicks(), 1);
    Heard.clear();
    SendMessage(B, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(Heard, (std::vector<WORD>{BN_DOUBLECLICKED}));
    EXPECT_FALSE(Pushed(B));
    EXPECT_NE(GetCapture(), B);
    EXPECT_NE(SendMessage(B, BM_GETSTATE, 0, 0) & BST_FOCUS, 0) << "the focused one says so";
    EXPECT_EQ(SendMessage(A, BM_GETSTATE, 0, 0) & BST_FOCUS, 0);
    // The whole state: the chosen one checked and focused; one never
    // checked, pushed or focused says nothing at all.
    EXPECT_EQ(SendMessage(B, BM_GETSTATE, 0, 0), LRESULT(BST_CHECKED | BST_FOCUS));
    HWND C = Button(BS_AUTORADIOBUTTON, 70);
    EXPECT_EQ(SendMessage(C, BM_GETSTATE, 0, 0), LRESULT(0));
}

// A radio button chosen by the mouse is chosen at the release over it,
// once: a press dragged off it chooses nothing, though it takes the focus.
TEST_F(StdButtonTest, ARadioButtonIsChosenByTheReleaseOverIt) {
    HWND A = Button(BS_AUTORADIOBUTTON, 10), B = Button(BS_AUTORADIOBUTTON, 40);
    SetFocus(A);
    Heard.clear();
    SendMessage(B, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(GetFocus(), B);
    EXPECT_EQ(Check(B), BST_UNCHECKED) << "not at the press";
    SendMessage(B, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(500, 5));
    SendMessage(B, WM_LBUTTONUP, 0, MakeLParam(500, 5));
    EXPECT_EQ(Check(B), BST_UNCHECKED);
    EXPECT_EQ(Clicks(), 0);
    SetFocus(A);
    SendMessage(A, BM_SETCHECK, BST_CHECKED, 0);
    Heard.clear();
    Click(B, TPoint(5, 5));
    EXPECT_EQ(Check(B), BST_CHECKED);
    EXPECT_EQ(Check(A), BST_UNCHECKED);
    EXPECT_EQ(Clicks(), 1);
}

// Space presses a button and its release clicks it; a release alone, a
// group box and a disabled button click nothing.
TEST_F(StdButtonTest, SpaceClicksOnlyWhatItPressed) {
    HWND P = Button(BS_PUSHBUTTON), G = Button(BS_GROUPBOX, 40);
    SendMessage(P, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(), 0) << "a release alone";
    SendMessage(P, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(Pushed(P));
    EXPECT_EQ(Clicks(), 0);
    SendMessage(P, WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(Pushed(P));
    EXPECT_EQ(Clicks(), 1);
    SendMessage(G, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(Pushed(G));
    SendMessage(G, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(), 1) << "a group box";
    // The focus leaving while Space is held lets the button go unclicked.
    SetFocus(P);
    SendMessage(P, WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(Pushed(P));
    SetFocus(G);
    EXPECT_FALSE(Pushed(P));
    SendMessage(P, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Clicks(), 1) << "a press the focus left";
    EnableWindow(P, false);
    SendMessage(P, BM_CLICK, 0, 0);
    EXPECT_EQ(Clicks(), 1) << "a disabled button";
}

// A held button shows pushed only while the mouse is over it.
TEST_F(StdButtonTest, AHeldButtonShowsPushedWhileTheMouseIsOverIt) {
    HWND P = Button(BS_PUSHBUTTON);
    SendMessage(P, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_TRUE(Pushed(P));
    SendMessage(P, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(150, 5));
    EXPECT_FALSE(Pushed(P));
    SendMessage(P, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(99, 19));
    EXPECT_TRUE(Pushed(P));
    SendMessage(P, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(100, 5));
    EXPECT_FALSE(Pushed(P));
    SendMessage(P, WM_LBUTTONUP, 0, MakeLParam(100, 5));
    EXPECT_EQ(Clicks(), 0);
}

// A check box's glyph stands against the left edge, or with BS_LEFTTEXT
// against the right one: the edge column is the glyph's, not the face.
TEST_F(StdButtonTest, TheCheckGlyphStandsAgainstItsEdge) {
    HWND L = Button(BS_AUTOCHECKBOX, 10), R = Button(BS_AUTOCHECKBOX | BS_LEFTTEXT, 40);
    UpdateWindow(Top);
    const uint32_t Face = ColorRefToPixel(ColorToRGB(clBtnFace));
    auto Column = [&](HWND B, int X) {
        TRect W;
        GetWindowRect(B, W);
        return Lab.PixelAt(Top, W.Left + X - 100, W.Top + W.Height() / 2 - 50);
    };
    EXPECT_NE(Column(L, 0), Face);
    EXPECT_NE(Column(R, 99), Face);
    EXPECT_EQ(Column(R, 99 - 13), Face) << "just left of the glyph";
}

// The default push button wears a dark frame, focused or not, and the
// focused push button wears it too.
TEST_F(StdButtonTest, TheFocusedPushButtonWearsTheDarkFrame) {
    HWND P = Button(BS_PUSHBUTTON), Q = Button(BS_PUSHBUTTON, 40), D = Button(BS_DEFPUSHBUTTON, 70);
    const uint32_t Frame = ColorRefToPixel(ColorToRGB(clWindowFrame));
    auto Corner = [&](HWND B) {
        UpdateWindow(Top);
        TRect R;
        GetWindowRect(B, R);
        return Lab.PixelAt(Top, R.Left + 2 - 100, R.Top - 50);
    };
    SetFocus(Q);
    EXPECT_NE(Corner(P), Frame);
    SetFocus(P);
    EXPECT_EQ(Corner(P), Frame);
    EXPECT_NE(Corner(Q), Frame);
    EXPECT_EQ(Corner(D), Frame) << "the default button, not focused";
}

}  // namespace
