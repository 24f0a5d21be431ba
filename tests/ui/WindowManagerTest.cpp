#include <gtest/gtest.h>

#include <cstring>

#include "TestControls.h"
#include "WindowTestSupport.h"

namespace {

class WindowManagerTest : public ::testing::Test {
protected:
    TWindowLab Lab;
    // A top-level window without a frame, so client and surface coordinates agree.
    HWND Top = Lab.Make("top", nullptr, Bounds(100, 50, 200, 150), WS_VISIBLE | WS_CLIPCHILDREN);
    void SetUp() override {
        SetActiveWindow(Top);
        Lab.Log.clear();
    }
    // Runs what creation queued (the first paint) and starts a fresh log.
    void Settle() {
        Lab.Pump();
        Lab.Log.clear();
    }
    // Answers a WM_PAINT with BeginPaint and EndPaint, keeping in Seen what
    // BeginPaint handed out; any other message is left to the window.
    static bool KeepsThePaint(HWND W, UINT M, LRESULT& R, TPaintStruct& Seen) {
        if (M != WM_PAINT) return false;
        BeginPaint(W, Seen);
        EndPaint(W, Seen);
        R = 0;
        return true;
    }
    // A white child over the whole top window, painted, for a caret to show on.
    HWND WhitePage() {
        HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 100));
        Lab.PaintWith(A, clWhite);
        Lab.Pump();
        return A;
    }
};

TEST_F(WindowManagerTest, PaintsParentsBeforeChildrenAndLowerSiblingsFirst) {
    HWND Low = Lab.Make("low", Top, Bounds(10, 10, 50, 50));
    HWND High = Lab.Make("high", Top, Bounds(30, 30, 50, 50));  // created later: on top
    HWND Inner = Lab.Make("inner", Low, Bounds(5, 5, 10, 10));
    (void)High;
    (void)Inner;
    Lab.Watch({WM_PAINT, WM_ERASEBKGND});
    Lab.Pump();
    // BeginPaint, inside WM_PAINT, asks for the erase.
    EXPECT_EQ(Lab.Log, (Log{"top:PAINT", "top:ERASEBKGND", "low:PAINT", "low:ERASEBKGND", "inner:PAINT",
                            "inner:ERASEBKGND", "high:PAINT", "high:ERASEBKGND"}));
}

TEST_F(WindowManagerTest, UpdateWindowPaintsAtOnceWithoutALoop) {
    HWND Child = Lab.Make("child", Top, Bounds(10, 10, 50, 50));
    Lab.Pump();
    Lab.Watch({WM_PAINT});
    Lab.Log.clear();
    InvalidateRect(Top, nullptr, true);
    InvalidateRect(Child, nullptr, true);
    UpdateWindow(Top);
    EXPECT_EQ(Lab.Log, (Log{"top:PAINT", "child:PAINT"}));
    Lab.Log.clear();
    Lab.Pump();
    EXPECT_TRUE(Lab.Log.empty()) << "nothing is left to paint";
}

TEST_F(WindowManagerTest, PaintIsClippedToWhatCanBeSeen) {
    HWND Under = Lab.Make("under", Top, Bounds(0, 0, 100, 100), WS_VISIBLE | WS_CLIPCHILDREN);
    // A child of "under" that lies wholly beneath "over".
    HWND Hidden = Lab.Make("hidden", Under, Bounds(80, 80, 15, 15));
    HWND Over = Lab.Make("over", Top, Bounds(50, 50, 100, 100));
    TRegion Round = TRegion::Ellipse(TRect(0, 0, 100, 100));
    SetWindowRgn(Over, &Round, false);
    Lab.PaintWith(Under, clRed);
    Lab.PaintWith(Hidden, clFuchsia);
    Lab.PaintWith(Over, clBlue);
    Lab.PaintWith(Top, clLime);
    Lab.Pump();
    // "under" loses the corner "over" covers; "over" loses what its round region leaves out.
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFF0000u);
    EXPECT_EQ(Lab.PixelAt(Top, 95, 95), 0x0000FFu);
    EXPECT_EQ(Lab.PixelAt(Top, 52, 52), 0xFF0000u) << "outside the ellipse the window beneath shows";
    EXPECT_EQ(Lab.PixelAt(Top, 148, 52), 0x00FF00u) << "outside the ellipse and beyond \"under\": the parent";
    // Repainting the lower window alone cannot draw over the upper one.
    Lab.PaintWith(Under, clYellow);
    InvalidateRect(Under, nullptr, true);
    UpdateWindow(Under);
    EXPECT_EQ(Lab.PixelAt(Top, 95, 95), 0x0000FFu);
    EXPECT_EQ(Lab.PixelAt(Top, 88, 88), 0x0000FFu) << "nor over it where a child of its own lies beneath";
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFF00u);
}

TEST_F(WindowManagerTest, ParentWithoutClipChildrenRepaintsTheChildrenItCovers) {
    HWND Plain = Lab.Make("plain", nullptr, Bounds(0, 0, 100, 100), WS_VISIBLE);
    HWND Child = Lab.Make("child", Plain, Bounds(10, 10, 20, 20));
    Lab.PaintWith(Plain, clRed);
    Lab.PaintWith(Child, clBlue);
    Lab.Pump();
    InvalidateRect(Plain, nullptr, true);
    UpdateWindow(Plain);
    EXPECT_EQ(Lab.PixelAt(Plain, 15, 15), 0x0000FFu);
    (void)Child;
}

TEST_F(WindowManagerTest, FocusChangeTellsTheLoserFirstAndNamesTheOtherWindow) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 10, 10));
    HWND B = Lab.Make("b", Top, Bounds(20, 0, 10, 10));
    SetFocus(A);
    Lab.Log.clear();
    HWND SeenFocus = nullptr;
    WPARAM KillOther = 0, SetOther = 0;
    Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_KILLFOCUS) {
            SeenFocus = GetFocus();
            KillOther = WP;
        }
        return false;
    });
    Lab.On(B, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_SETFOCUS) SetOther = WP;
        return false;
    });
    EXPECT_EQ(SetFocus(B), A);
    EXPECT_EQ(Lab.Log, (Log{"a:KILLFOCUS", "b:SETFOCUS"}));
    EXPECT_EQ(WParamToHandle(KillOther), B);
    EXPECT_EQ(WParamToHandle(SetOther), A);
    EXPECT_EQ(SeenFocus, B) << "the focus has already moved when the loser hears of it";
}

TEST_F(WindowManagerTest, FocusLeavesHiddenDisabledAndDestroyedWindows) {
    HWND Panel = Lab.Make("panel", Top, Bounds(0, 0, 100, 100));
    HWND Edit = Lab.Make("edit", Panel, Bounds(0, 0, 10, 10));
    SetFocus(Edit);
    ShowWindow(Edit, SW_HIDE);
    EXPECT_EQ(GetFocus(), Panel) << "hiding passes the focus to the parent";
    ShowWindow(Edit, SW_SHOW);
    SetFocus(Edit);
    EnableWindow(Edit, false);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(Edit), nullptr) << "a disabled window cannot take the focus";
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(Edit, true);
    SetFocus(Edit);
    DestroyWindow(Panel);
    EXPECT_EQ(GetFocus(), Top);
    EXPECT_FALSE(IsWindow(Edit));
    EXPECT_FALSE(IsWindow(Panel));
}

TEST_F(WindowManagerTest, DestroyTellsParentsFirstAndForgetsTheHandles) {
    HWND Panel = Lab.Make("panel", Top, Bounds(0, 0, 100, 100));
    HWND Edit = Lab.Make("edit", Panel, Bounds(0, 0, 10, 10));
    PostMessage(Edit, WM_USER, 0, 0);
    Lab.Watch({WM_DESTROY, WM_NCDESTROY, WM_USER});
    DestroyWindow(Panel);
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"panel:DESTROY", "edit:DESTROY", "edit:NCDESTROY", "panel:NCDESTROY"}))
        << "and the message posted to a destroyed window is never delivered";
    EXPECT_FALSE(PostMessage(Edit, WM_USER, 0, 0));
    for (HWND Gone : {Edit, Panel, HWND(nullptr)})
        EXPECT_FALSE(DestroyWindow(Gone)) << "nothing left to destroy";
    HWND Fresh = Lab.Make("fresh", Top, Bounds(0, 0, 10, 10));
    EXPECT_NE(Fresh, Edit) << "handles are never reused";
    EXPECT_NE(Fresh, Panel);
}

TEST_F(WindowManagerTest, ClicksOutsideAWindowRegionFallThrough) {
    HWND Under = Lab.Make("under", Top, Bounds(0, 0, 100, 100));
    HWND Over = Lab.Make("over", Top, Bounds(0, 0, 100, 100));
    TRegion Left = TRegion(TRect(0, 0, 50, 100));
    SetWindowRgn(Over, &Left, true);
    // Screen = client + (100, 50) for this frameless top-level window.
    EXPECT_EQ(WindowFromPoint(TPoint(110, 60)), Over);
    EXPECT_EQ(WindowFromPoint(TPoint(170, 60)), Under);
    EXPECT_EQ(WindowFromPoint(TPoint(250, 60)), Top);
    SetWindowRgn(Over, nullptr, true);
    EXPECT_EQ(WindowFromPoint(TPoint(170, 60)), Over) << "removing the region restores the rectangle";
    Settle();
    // A window that calls itself transparent to hit tests lets the click through too.
    Lab.On(Over, [](HWND, UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_NCHITTEST) return false;
        R = HTTRANSPARENT;
        return true;
    });
    EXPECT_EQ(WindowFromPoint(TPoint(110, 60)), Under);
    InputMouseButton(0, true, TPoint(110, 60));
    InputMouseButton(0, false, TPoint(110, 60));
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"under:LBUTTONDOWN", "under:LBUTTONUP"}));
}

// A disabled child takes no mouse: its parent has the click, as if it were not there.
TEST_F(WindowManagerTest, AClickOnADisabledChildGoesToTheWindowUnderIt) {
    HWND Panel = Lab.Make("panel", Top, Bounds(0, 0, 100, 100));
    HWND Button = Lab.Make("button", Panel, Bounds(10, 10, 30, 30));
    Settle();
    EnableWindow(Button, false);
    Lab.Log.clear();
    EXPECT_EQ(WindowFromPoint(TPoint(120, 70)), Panel);
    InputMouseButton(0, true, TPoint(120, 70));
    InputMouseButton(0, false, TPoint(120, 70));
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"panel:LBUTTONDOWN", "panel:LBUTTONUP"}));
}

TEST_F(WindowManagerTest, CaptureTakesTheMouseWhereverItIs) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    HWND B = Lab.Make("b", Top, Bounds(60, 0, 50, 50));
    (void)B;
    Settle();
    SetCapture(A);
    InputMouseButton(0, true, TPoint(170, 60));  // over b
    Lab.Pump();
    ASSERT_EQ(Lab.Log, (Log{"a:LBUTTONDOWN"}));
    Lab.Watch({WM_CAPTURECHANGED});
    Lab.Log.clear();
    ReleaseCapture();
    EXPECT_EQ(Lab.Log, (Log{"a:CAPTURECHANGED"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowManagerTest, DoubleClicksNeedTheClassStyleTheTimeAndTheSameWindow) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    (void)A;
    Settle();
    auto Click = [&](int X) {
        InputMouseButton(0, true, TPoint(100 + X, 60));
        InputMouseButton(0, false, TPoint(100 + X, 60));
    };
    Click(10);
    Lab.Clock.Advance(100);
    Click(10);
    Lab.Clock.Advance(100);
    Click(10);  // a third click starts over
    Lab.Clock.Advance(GetDoubleClickTime() + 1);
    Click(10);  // too late to pair with the third
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"a:LBUTTONDOWN", "a:LBUTTONUP", "a:LBUTTONDBLCLK", "a:LBUTTONUP", "a:LBUTTONDOWN",
                            "a:LBUTTONUP", "a:LBUTTONDOWN", "a:LBUTTONUP"}));
}

// A second press as long after the first as the double-click time still pairs with it.
TEST_F(WindowManagerTest, ADoubleClickMayTakeTheWholeDoubleClickTime) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    (void)A;
    Settle();
    Lab.Watch({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    for (UINT Gap : {GetDoubleClickTime(), GetDoubleClickTime() + 1}) {
        Lab.Clock.Advance(10000);
        for (int I = 0; I < 2; ++I) {
            if (I) Lab.Clock.Advance(Gap);
            InputMouseButton(0, true, TPoint(110, 60));
            InputMouseButton(0, false, TPoint(110, 60));
        }
    }
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"a:LBUTTONDOWN", "a:LBUTTONDBLCLK", "a:LBUTTONDOWN", "a:LBUTTONDOWN"}));
}

// Taking the capture a window already holds tells it nothing; taking it
// from another tells the other whose it is now.
TEST_F(WindowManagerTest, TheCaptureChangesHandsWithoutTellingTheHolderItself) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    HWND B = Lab.Make("b", Top, Bounds(60, 0, 50, 50));
    Settle();
    std::vector<std::string> Told;
    for (HWND W : {A, B})
        Lab.On(W, [&, W](HWND, UINT M, WPARAM, LPARAM LP, LRESULT&) {
            if (M == WM_CAPTURECHANGED) Told.push_back(Lab.NameOf(W) + ">" + Lab.NameOf(LParamToHandle(LP)));
            return false;
        });
    SetCapture(A);
    SetCapture(A);
    EXPECT_TRUE(Told.empty());
    SetCapture(B);
    ReleaseCapture();
    EXPECT_EQ(Told, (std::vector<std::string>{"a>b", "b>-"}));
}

// A press in an inactive window asks WM_MOUSEACTIVATE: MA_ACTIVATEANDEAT
// activates and the press goes no further; MA_NOACTIVATE lets the press
// through and leaves the activation where it was. An active window is not asked.
TEST_F(WindowManagerTest, MouseActivateAnswersDecideActivationAndThePress) {
    HWND Other = Lab.Make("other", nullptr, Bounds(400, 50, 100, 100), WS_VISIBLE);
    HWND C = Lab.Make("c", Other, Bounds(0, 0, 50, 50));
    Settle();
    LRESULT Answer = MA_ACTIVATEANDEAT;
    Lab.On(C, [&](HWND, UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_MOUSEACTIVATE) return false;
        R = Answer;
        return true;
    });
    Lab.Watch({WM_LBUTTONDOWN});
    SetActiveWindow(Top);
    InputMouseButton(0, true, TPoint(410, 60));
    InputMouseButton(0, false, TPoint(410, 60));
    Lab.Pump();
    EXPECT_EQ(GetActiveWindow(), Other);
    EXPECT_TRUE(Lab.Log.empty()) << "the press was eaten";
    Lab.Clock.Advance(10000);
    InputMouseButton(0, true, TPoint(410, 60));
    InputMouseButton(0, false, TPoint(410, 60));
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"c:LBUTTONDOWN"})) << "the window is active: no question, no eating";
    Lab.Log.clear();
    SetActiveWindow(Top);
    Answer = MA_NOACTIVATE;
    Lab.Clock.Advance(10000);
    InputMouseButton(0, true, TPoint(410, 60));
    InputMouseButton(0, false, TPoint(410, 60));
    Lab.Pump();
    EXPECT_EQ(GetActiveWindow(), Top);
    EXPECT_EQ(Lab.Log, (Log{"c:LBUTTONDOWN"}));
}

TEST_F(WindowManagerTest, PostedMessagesGoBeforeInputAndQuitComesLast) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    Lab.Log.clear();
    InputKey('X', true);
    PostQuitMessage(3);
    PostMessage(A, WM_USER, 0, 0);
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_FALSE(GetMessage(M, nullptr, 0, 0));
    EXPECT_EQ(M.wParam, 3u);
    EXPECT_FALSE(PeekMessage(M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT is taken once";
}

// Mouse messages taken past a key still queued before them are the presses
// they came from: the button's state follows each and two clicks pair.
TEST_F(WindowManagerTest, MouseInputTakenPastAQueuedKeyKeepsItsButtonStateAndDoubleClicks) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    Settle();
    InputKey('X', true);
    for (int I = 0; I < 2; ++I) {
        InputMouseButton(0, true, TPoint(110, 60));
        InputMouseButton(0, false, TPoint(110, 60));
    }
    std::vector<UINT> Taken;
    std::vector<bool> ButtonDown;
    TMsg M;
    while (PeekMessage(M, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        Taken.push_back(M.message);
        ButtonDown.push_back(GetKeyState(VK_LBUTTON) < 0);
    }
    EXPECT_EQ(Taken, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(ButtonDown, (std::vector<bool>{true, false, true, false}));
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_KEYDOWN));
}

// A message posted or put in as input carries the tick it came at, however
// late it is taken; one the queue makes when it is asked for it (the quit, a
// paint, a timer) carries the tick it is taken at, whatever was taken before.
TEST_F(WindowManagerTest, EachMessageCarriesTheTickItCameAt) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    Settle();
    const struct {
        const char* Name;
        UINT Msg;
        std::function<void()> Queue;
        bool MadeWhenTaken;
    } Cases[] = {
        {"posted", WM_USER, [&] { PostMessage(A, WM_USER, 0, 0); }, false},
        {"a key", WM_KEYDOWN, [] { InputKey('X', true); }, false},
        {"the quit", WM_QUIT, [] { PostQuitMessage(0); }, true},
        {"a paint", WM_PAINT, [&] { InvalidateRect(A, nullptr, false); }, true},
        {"a timer", WM_TIMER, [&] { SetTimer(A, 1, 5, nullptr); }, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A message taken a while before sets the time of the last one taken.
        TMsg M;
        PostMessage(A, WM_USER + 1, 0, 0);
        Lab.Clock.Advance(10);
        ASSERT_TRUE(PeekMessage(M, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
        Lab.Clock.Advance(10);
        const DWORD Came = GetTickCount();
        C.Queue();
        Lab.Clock.Advance(10);
        ASSERT_TRUE(PeekMessage(M, nullptr, C.Msg, C.Msg, PM_REMOVE));
        EXPECT_EQ(M.time, C.MadeWhenTaken ? GetTickCount() : Came);
        KillTimer(A, 1);
        InputKey('X', false);
        Settle();
    }
}

TEST_F(WindowManagerTest, TranslateMessageTypesTheCharacterOfTheKey) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    std::string Typed;
    Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_CHAR) Typed += static_cast<char>(WP);
        return false;
    });
    struct {
        std::vector<WORD> Held;
        WORD Key;
        char Reported;
        char Expected;
    } Cases[] = {
        {{}, 'A', 0, 'a'},
        {{VK_SHIFT}, 'A', 0, 'A'},
        {{VK_SHIFT}, '1', 0, '!'},
        {{VK_CONTROL}, 'V', 0, 22},
        {{VK_CONTROL}, VK_RETURN, 0, '\n'},  // Ctrl+Enter types a line feed
        {{}, VK_OEM_MINUS, 0, '-'},
        {{}, VK_SUBTRACT, 0, '-'},  // the keypad's minus, as in a negative amount
        {{}, VK_RETURN, 0, '\r'},
        {{}, 'N', '\xF1', '\xF1'},  // the display's layout wins: n with tilde
        // Caps Lock turns on at a press and off at the next; Shift turns it round.
        {{VK_CAPITAL}, 'A', 0, 'A'},
        {{VK_SHIFT}, 'A', 0, 'a'},
        {{VK_CAPITAL}, 'A', 0, 'a'},
    };
    for (const auto& C : Cases) {
        Typed.clear();
        for (WORD H : C.Held) InputKey(H, true);
        InputKey(C.Key, true, C.Reported);
        InputKey(C.Key, false);
        for (WORD H : C.Held) InputKey(H, false);
        Lab.Pump();
        EXPECT_EQ(Typed, std::string(1, C.Expected)) << "key " << C.Key;
    }
}

// A key number maps to the character on its key, unshifted, and a letter
// to its capital, A to Z both included (an editor tells the keys it takes
// by that character).
TEST_F(WindowManagerTest, MapVirtualKeyGivesTheCharacterOnTheKey) {
    const std::pair<WORD, char> Cases[] = {{'A', 'A'},    {'M', 'M'},       {'Z', 'Z'},
                                           {'0', '0'},    {'9', '9'},       {VK_OEM_MINUS, '-'},
                                           {VK_ADD, '+'}, {VK_DIVIDE, '/'}, {VK_F1, 0}};
    for (const auto& [Key, Char] : Cases)
        EXPECT_EQ(MapVirtualKey(Key, MAPVK_VK_TO_CHAR), static_cast<UINT>(static_cast<unsigned char>(Char)))
            << "key " << Key;
}

TEST_F(WindowManagerTest, KeyStateFollowsTheMessagesTheThreadTakes) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    bool ShiftInTab = false;
    Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_KEYDOWN && WP == VK_TAB) ShiftInTab = GetKeyState(VK_SHIFT) < 0;
        return false;
    });
    InputKey(VK_SHIFT, true);
    InputKey(VK_TAB, true);
    InputKey(VK_TAB, false);
    InputKey(VK_SHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "nothing taken yet";
    Lab.Pump();
    EXPECT_TRUE(ShiftInTab) << "a handler reads the state as of its own message";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // The low bit tells whether a toggle key is on: each press turns it round.
    for (int Expected : {1, 0, 1}) {
        InputKey(VK_CAPITAL, true);
        InputKey(VK_CAPITAL, false);
        Lab.Pump();
        EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, Expected);
        EXPECT_GE(GetKeyState(VK_CAPITAL), 0) << "released";
    }
    uint8_t Keys[256] = {};
    Keys[VK_CONTROL] = 0x80;
    SetKeyboardState(Keys);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "a faked modifier is seen at once";
}

TEST_F(WindowManagerTest, KeyboardHooksSeeKeysBeforeTheFocusedWindowAndMayEatThem) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    HWND B = Lab.Make("b", Top, Bounds(60, 0, 50, 50));
    SetFocus(A);
    Lab.Log.clear();
    Lab.Watch({WM_KEYDOWN, WM_KEYUP});
    HHOOK Outer = nullptr;
    HHOOK Inner = nullptr;
    Outer = SetWindowsHookEx(WH_KEYBOARD, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
        Lab.Log.push_back("outer:" + std::to_string(WP));
        return CallNextHookEx(Outer, Code, WP, LP);
    });
    // Installed last, called first: it sends Tab presses to b instead.
    Inner = SetWindowsHookEx(WH_KEYBOARD, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
        Lab.Log.push_back("inner:" + std::to_string(WP));
        if (WP == VK_TAB && !(LP & KF_UP)) {
            PostMessage(B, WM_KEYDOWN, WP, LP);
            return 1;
        }
        return CallNextHookEx(Inner, Code, WP, LP);
    });
    InputKey('Q', true);
    InputKey(VK_TAB, true);
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"inner:81", "outer:81", "a:KEYDOWN", "inner:9", "b:KEYDOWN"}))
        << "the key posted by a hook is not seen by the hooks again";
    UnhookWindowsHookEx(Inner);
    UnhookWindowsHookEx(Outer);
    Lab.Log.clear();
    InputKey(VK_TAB, false);
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"a:KEYUP"}));
}

TEST_F(WindowManagerTest, MouseHooksSeeButtonsAndCanPostToAControl) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    HWND B = Lab.Make("b", Top, Bounds(60, 0, 50, 50));
    Settle();
    HHOOK Hook = nullptr;
    HWND SeenWnd = nullptr;
    Hook = SetWindowsHookEx(WH_MOUSE, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
        LRESULT R = CallNextHookEx(Hook, Code, WP, LP);
        auto* Info = LParamToPointer<TMouseHookStruct>(LP);
        if (WP == WM_LBUTTONDOWN) {
            SeenWnd = Info->hwnd;
            PostMessage(A, WM_USER, 0, 0);
        }
        return R;
    });
    InputMouseButton(0, true, TPoint(170, 60));
    Lab.Pump();
    EXPECT_EQ(SeenWnd, B);
    EXPECT_EQ(Lab.Log, (Log{"b:LBUTTONDOWN", "a:USER"}));
    UnhookWindowsHookEx(Hook);
}

TEST_F(WindowManagerTest, TimersFireWhenTheClockSaysSoAndOnlyOncePerWait) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    Lab.Pump();
    Lab.Log.clear();
    ASSERT_EQ(SetTimer(A, 1, 100, nullptr), 1u);
    Lab.Clock.Advance(99);
    Lab.Pump();
    EXPECT_TRUE(Lab.Log.empty());
    EXPECT_EQ(NextTimerDue(), 1);
    Lab.Clock.Advance(1);
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"a:TIMER"}));
    Lab.Clock.Advance(1000);
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"a:TIMER", "a:TIMER"})) << "a late timer fires once, not ten times";
    KillTimer(A, 1);
    Lab.Clock.Advance(1000);
    Lab.Pump();
    EXPECT_EQ(Lab.Log.size(), 2u);
    int Calls = 0;
    uintptr_t Id = SetTimer(nullptr, 0, 50, [&](HWND, UINT, uintptr_t, DWORD) { ++Calls; });
    EXPECT_NE(Id, 0u);
    Lab.Clock.Advance(50);
    Lab.Pump();
    EXPECT_EQ(Calls, 1) << "a thread timer calls its procedure";
    KillTimer(nullptr, Id);
}

// A timer is known by its window and its id together: another window's timer,
// or a thread timer, of the same id neither runs in its place nor steals its
// messages.
TEST_F(WindowManagerTest, ATimersMessageGoesToItsOwnWindowOrProcedureOnly) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    HWND B = Lab.Make("b", Top, Bounds(60, 0, 50, 50));
    Lab.Pump();
    Lab.Log.clear();
    std::vector<HWND> Calls;
    ASSERT_EQ(SetTimer(A, 7, 50, [&](HWND Wnd, UINT, uintptr_t, DWORD) { Calls.push_back(Wnd); }), 7u);
    ASSERT_EQ(SetTimer(B, 7, 50, nullptr), 7u);
    Lab.Clock.Advance(50);
    Lab.Pump();
    EXPECT_EQ(Calls, std::vector<HWND>{A}) << "b's message does not run a's procedure";
    EXPECT_EQ(Lab.Log, (Log{"b:TIMER"}));
    KillTimer(A, 7);
    KillTimer(B, 7);
    Lab.Log.clear();
    int ThreadCalls = 0;
    uintptr_t Id = SetTimer(nullptr, 0, 100, [&](HWND, UINT, uintptr_t, DWORD) { ++ThreadCalls; });
    ASSERT_NE(Id, 0u);
    ASSERT_EQ(SetTimer(A, Id, 50, nullptr), Id);
    Lab.Clock.Advance(50);
    Lab.Pump();
    EXPECT_EQ(Lab.Log, (Log{"a:TIMER"})) << "the window's timer reaches the window";
    EXPECT_EQ(ThreadCalls, 0) << "the thread timer is not due yet";
    KillTimer(A, Id);
    KillTimer(nullptr, Id);
}

// A look without PM_REMOVE takes nothing: the posted message, the quit and
// a due timer (its period included) are all still there to take.
TEST_F(WindowManagerTest, PeekingWithoutRemovingLeavesEverythingInPlace) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    Settle();
    TMsg M;
    PostMessage(A, WM_USER, 7, 0);
    for (UINT Remove : {PM_NOREMOVE, PM_NOREMOVE, PM_REMOVE}) {
        ASSERT_TRUE(PeekMessage(M, nullptr, 0, 0, Remove));
        EXPECT_EQ(M.message, static_cast<UINT>(WM_USER));
        EXPECT_EQ(M.wParam, 7u);
    }
    EXPECT_FALSE(PeekMessage(M, nullptr, WM_USER, WM_USER, PM_REMOVE));
    ASSERT_EQ(SetTimer(A, 1, 100, nullptr), 1u);
    Lab.Clock.Advance(100);
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    Lab.Clock.Advance(50);
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        << "the look did not start a new period";
    EXPECT_FALSE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "the take did";
    KillTimer(A, 1);
    PostQuitMessage(4);
    for (UINT Remove : {PM_NOREMOVE, PM_REMOVE}) {
        ASSERT_TRUE(PeekMessage(M, nullptr, 0, 0, Remove));
        EXPECT_EQ(M.message, static_cast<UINT>(WM_QUIT));
    }
    EXPECT_FALSE(PeekMessage(M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Of two due timers the later one goes first; setting a timer again starts
// its period again.
TEST_F(WindowManagerTest, TheMostOverdueTimerGoesFirstAndSettingAgainRestarts) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    Settle();
    SetTimer(A, 1, 100, nullptr);
    SetTimer(A, 2, 30, nullptr);
    Lab.Clock.Advance(100);
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(M.wParam, 2u) << "70 ms late against 0";
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(M.wParam, 1u);
    KillTimer(A, 2);
    Lab.Clock.Advance(80);
    SetTimer(A, 1, 100, nullptr);
    Lab.Clock.Advance(30);
    EXPECT_FALSE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        << "110 ms after the first period began";
    Lab.Clock.Advance(70);
    EXPECT_TRUE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(A, 1);
}

// A message a hook posts while eating a key goes before the keys still
// queued, at the very next look.
TEST_F(WindowManagerTest, WhatAHookPostsGoesBeforeTheNextKey) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    Settle();
    HHOOK Hook = SetWindowsHookEx(WH_KEYBOARD, [&](int, WPARAM WP, LPARAM LP) -> LRESULT {
        if (WP != 'E' || (LP & KF_UP)) return 0;
        PostMessage(A, WM_USER, 0, 0);
        return 1;
    });
    InputKey('E', true);
    InputKey('F', true);
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessage(M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(M.wParam, static_cast<WPARAM>('F'));
    UnhookWindowsHookEx(Hook);
}

TEST_F(WindowManagerTest, SetTimerReportsWhenNoTimerIsAvailable) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetTimerCapacity(1);
    EXPECT_EQ(SetTimer(A, 7, 100, nullptr), 7u);
    EXPECT_EQ(SetTimer(A, 7, 200, nullptr), 7u) << "resetting an existing timer needs no new one";
    EXPECT_EQ(SetTimer(A, 8, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(Top, 1, 100, nullptr), 0u);
    ResetWindowManager();
    for (int K = 0; K < 10000; ++K)
        ASSERT_NE(SetTimer(nullptr, 0, 100, nullptr), 0u)
            << "timer " << K << ": a reset gives the timers back";
    EXPECT_EQ(SetTimer(nullptr, 0, 100, nullptr), 0u) << "as many timers as a fresh start, no more";
}

TEST_F(WindowManagerTest, ScrollBarsFollowRangePageAndPosition) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 100));
    int Resized = 0;
    Lab.On(A, [&](HWND, UINT M, WPARAM, LPARAM LP, LRESULT&) {
        if (M == WM_SIZE) Resized = LoWord(static_cast<uintptr_t>(LP));
        return false;
    });
    TScrollInfo Info;
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Info.nMin = 0;
    Info.nMax = 99;
    Info.nPage = 10;
    Info.nPos = 95;
    EXPECT_EQ(SetScrollInfo(A, SB_VERT, Info, true), 90) << "the position stops where the last page begins";
    EXPECT_TRUE(GetWindowLong(A, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Resized, 100 - GetSystemMetrics(SM_CXVSCROLL)) << "the client area shrinks for the bar";
    Info.nPage = 100;
    SetScrollInfo(A, SB_VERT, Info, true);
    EXPECT_FALSE(GetWindowLong(A, GWL_STYLE) & WS_VSCROLL) << "a page that shows everything hides the bar";
    EXPECT_EQ(Resized, 100);
    Info.fMask |= SIF_DISABLENOSCROLL;
    ShowScrollBar(A, SB_VERT, true);
    SetScrollInfo(A, SB_VERT, Info, true);
    EXPECT_TRUE(GetWindowLong(A, GWL_STYLE) & WS_VSCROLL) << "disable-no-scroll keeps it, disabled";
    TScrollInfo Back;
    Back.fMask = SIF_ALL;
    GetScrollInfo(A, SB_VERT, Back);
    EXPECT_EQ(Back.nPos, 0);
    EXPECT_EQ(Back.nPage, 100u);
}

TEST_F(WindowManagerTest, DraggingTheThumbSendsTrackThenPosition) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 116));
    std::vector<std::pair<int, int>> Scrolls;
    Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_VSCROLL) Scrolls.push_back({LoWord(WP), HiWord(WP)});
        return false;
    });
    TScrollInfo Info;
    Info.fMask = SIF_RANGE | SIF_PAGE;
    Info.nMax = 83;  // 84 lines, 42 per page: the thumb fills half the 84-pixel track
    Info.nPage = 42;
    SetScrollInfo(A, SB_VERT, Info, true);
    // The bar sits at x 84..100 of the window; arrows 16 high; track y 16..100.
    InputMouseButton(0, true, TPoint(100 + 92, 50 + 20));
    InputMouseMove(TPoint(100 + 92, 50 + 41));
    InputMouseButton(0, false, TPoint(100 + 92, 50 + 41));
    Lab.Pump();
    std::vector<std::pair<int, int>> Expected = {
        {SB_THUMBTRACK, 21}, {SB_THUMBPOSITION, 21}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Scrolls, Expected);
    Scrolls.clear();
    InputMouseButton(0, true,
                     TPoint(100 + 92, 50 + 20));  // the thumb did not move: the position is the caller's
    InputMouseMove(TPoint(100 + 92, 50 + 200));
    InputMouseButton(0, false, TPoint(100 + 92, 50 + 200));
    Lab.Pump();
    Expected = {{SB_THUMBTRACK, 42}, {SB_THUMBPOSITION, 42}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Scrolls, Expected) << "dragging past the end stops at the last page";
    Scrolls.clear();
    InputMouseButton(0, true, TPoint(100 + 92, 50 + 5));  // the up arrow
    InputMouseButton(0, false, TPoint(100 + 92, 50 + 5));
    Lab.Pump();
    Expected = {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(Scrolls, Expected);
}

// The thumb is the page's share of the track, but never shorter than eight
// pixels: a press on its last pixel takes the thumb, one on the pixel below
// it pages down.
TEST_F(WindowManagerTest, TheThumbIsThePagesShareOfTheTrackAndNoLessThanEightPixels) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 116));
    std::vector<int> Codes;
    Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_VSCROLL && LoWord(WP) != SB_ENDSCROLL) Codes.push_back(LoWord(WP));
        return false;
    });
    struct {
        int Max;
        UINT Page;
        int Thumb;  // its length on the 84-pixel track
    } const Cases[] = {
        {999, 1, 8},   // a thousandth of the track: less than a pixel
        {41, 41, 82},  // 41 lines a page of 42: 84 * 41 / 42
        {83, 42, 42},
    };
    for (const auto& C : Cases) {
        TScrollInfo Info;
        Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        Info.nMax = C.Max;
        Info.nPage = C.Page;
        Info.nPos = 0;
        SetScrollInfo(A, SB_VERT, Info, true);
        for (int Pixel : {C.Thumb - 1, C.Thumb}) {
            Codes.clear();
            // The track begins under the 16-pixel arrow.
            InputMouseButton(0, true, TPoint(100 + 92, 50 + 16 + Pixel));
            InputMouseButton(0, false, TPoint(100 + 92, 50 + 16 + Pixel));
            Lab.Pump();
            ASSERT_FALSE(Codes.empty()) << C.Max << " " << C.Page << " at " << Pixel;
            EXPECT_EQ(Codes.front() == SB_PAGEDOWN, Pixel == C.Thumb)
                << C.Max << " " << C.Page << " at " << Pixel << ": " << Codes.front();
        }
    }
}

// Dropped between two positions, the thumb takes the one whose thumb stands nearest.
TEST_F(WindowManagerTest, ADraggedThumbTakesTheNearestPosition) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 116));
    std::vector<int> Tracked;
    Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_VSCROLL && LoWord(WP) == SB_THUMBPOSITION) Tracked.push_back(HiWord(WP));
        return false;
    });
    TScrollInfo Info;
    Info.fMask = SIF_RANGE | SIF_PAGE;
    Info.nMax =
        62;  // 63 lines, 42 a page: a 56-pixel thumb on the 84-pixel track, 28 pixels for 21 positions
    Info.nPage = 42;
    SetScrollInfo(A, SB_VERT, Info, true);
    const std::vector<std::pair<int, int>> Cases = {{1, 1}, {2, 2}, {14, 11}, {27, 20}, {28, 21}};
    for (auto [Pixels, Position] : Cases) {
        Tracked.clear();
        InputMouseButton(0, true, TPoint(100 + 92, 50 + 20));
        InputMouseMove(TPoint(100 + 92, 50 + 20 + Pixels));
        InputMouseButton(0, false, TPoint(100 + 92, 50 + 20 + Pixels));
        Lab.Pump();
        EXPECT_EQ(Tracked, std::vector<int>{Position}) << Pixels << " pixels";
    }
}

// A thumb taken where it stands, part way down its track, moves by the
// pixels dragged, on a horizontal bar as on a vertical one: it does not jump
// by the arrow before the track nor back to the track's start.
TEST_F(WindowManagerTest, AThumbDraggedFromPartWayMovesByThePixelsDraggedOnEitherBar) {
    struct {
        int Bar;
        TRect Place;
        TPoint Press;  // on the thumb, in the window: 16-pixel arrow, 10 positions in, 5 more
        TPoint Step;   // the drag
        int Position;
    } const Cases[] = {
        {SB_VERT, Bounds(0, 0, 100, 116), TPoint(92, 16 + 10 + 5), TPoint(0, 7), 17},
        {SB_HORZ, Bounds(0, 0, 116, 100), TPoint(16 + 10 + 5, 92), TPoint(7, 0), 17},
        {SB_VERT, Bounds(0, 0, 100, 116), TPoint(92, 16 + 10 + 5), TPoint(0, -4), 6},
        {SB_HORZ, Bounds(0, 0, 116, 100), TPoint(16 + 10 + 5, 92), TPoint(-4, 0), 6},
    };
    for (const auto& C : Cases) {
        HWND A = Lab.Make("a", Top, C.Place);
        const UINT Msg = C.Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        std::vector<int> Dropped;
        Lab.On(A, [&](HWND, UINT M, WPARAM WP, LPARAM, LRESULT&) {
            if (M == Msg && LoWord(WP) == SB_THUMBPOSITION) Dropped.push_back(HiWord(WP));
            return false;
        });
        TScrollInfo Info;
        Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        Info.nMax = 83;  // 84 lines, 42 a page: a 42-pixel thumb, one pixel a position
        Info.nPage = 42;
        Info.nPos = 10;
        SetScrollInfo(A, C.Bar, Info, true);
        const TPoint From(100 + C.Press.x, 50 + C.Press.y);
        const TPoint To(From.x + C.Step.x, From.y + C.Step.y);
        InputMouseButton(0, true, From);
        InputMouseMove(To);
        InputMouseButton(0, false, To);
        Lab.Pump();
        EXPECT_EQ(Dropped, std::vector<int>{C.Position})
            << (C.Bar == SB_VERT ? "vertical" : "horizontal") << " by " << C.Step.x + C.Step.y;
        DestroyWindow(A);
    }
}

TEST_F(WindowManagerTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 100));
    Lab.On(A, [](HWND W, UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_PAINT) return false;
        TPaintStruct PS;
        HDC DC = BeginPaint(W, PS);
        TBrush B;
        for (int Y = 0; Y < 100; Y += 10) {
            B.SetColor(RGB(Y, 0, 0));
            DC->FillRect(TRect(0, Y, 100, Y + 10), B);
        }
        EndPaint(W, PS);
        R = 0;
        return true;
    });
    Lab.Pump();
    ScrollWindow(A, 0, -20, nullptr, nullptr);
    EXPECT_EQ(Lab.PixelAt(Top, 5, 5), 0x140000u) << "row 20 moved up to row 0";
    TRect Update;
    ASSERT_TRUE(GetUpdateRect(A, &Update, false));
    EXPECT_EQ(Update, TRect(0, 80, 100, 100));
}

// BeginPaint tells the window whether the background still needs erasing:
// not when the class background was filled by the default erase, but yes
// when the window's own erase handler left it undone.
TEST_F(WindowManagerTest, BeginPaintSaysWhetherTheBackgroundStillNeedsErasing) {
    struct {
        const char* Name;
        bool OwnEraseDoesNothing;
        bool StillToErase;
    } Cases[] = {
        {"the class background filled by default", false, false},
        {"an erase handler that leaves it undone", true, true},
    };
    for (const auto& C : Cases) {
        HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 100));
        TPaintStruct Seen;
        Lab.On(A, [&](HWND W, UINT M, WPARAM, LPARAM, LRESULT& R) {
            if (M == WM_ERASEBKGND && C.OwnEraseDoesNothing) {
                R = 0;
                return true;
            }
            return KeepsThePaint(W, M, R, Seen);
        });
        Lab.Pump();
        Seen.fErase = !C.StillToErase;  // as no paint would leave it
        InvalidateRect(A, nullptr, true);
        Lab.Pump();
        EXPECT_EQ(Seen.fErase, C.StillToErase) << C.Name;
        DestroyWindow(A);
    }
}

// What is invalidated outside the client area (past its edges, or over a
// border) is no part of what waits to be painted: the update rectangle and
// the rectangle BeginPaint hands out keep to the client area.
TEST_F(WindowManagerTest, InvalidationKeepsToTheClientArea) {
    struct {
        const char* Name;
        DWORD Style;
        TRect Invalid, Pending;
    } Cases[] = {
        {"past the right and bottom", WS_VISIBLE, TRect(60, 70, 150, 130), TRect(60, 70, 100, 100)},
        {"from above the left", WS_VISIBLE, TRect(-20, -5, 30, 40), TRect(0, 0, 30, 40)},
        {"over a border", WS_VISIBLE | WS_BORDER, TRect(-1, -1, 99, 99), TRect(0, 0, 98, 98)},
    };
    for (const auto& C : Cases) {
        HWND A = Lab.Make("a", Top, Bounds(0, 0, 100, 100), C.Style);
        TPaintStruct Seen;
        Lab.On(A, [&](HWND W, UINT M, WPARAM, LPARAM, LRESULT& R) { return KeepsThePaint(W, M, R, Seen); });
        Lab.Pump();
        InvalidateRect(A, &C.Invalid, false);
        TRect Update;
        ASSERT_TRUE(GetUpdateRect(A, &Update, false)) << C.Name;
        EXPECT_EQ(Update, C.Pending) << C.Name;
        Lab.Pump();
        EXPECT_EQ(Seen.rcPaint, C.Pending) << C.Name;
        DestroyWindow(A);
    }
}

// A window wider than it is tall (a grid's rows, a memo's lines) scrolled
// either way shows every pixel it kept where the scroll put it, with its
// neighbours along the row: each row of the picture moves whole.
TEST_F(WindowManagerTest, ScrollWindowMovesEveryRowOfAWideWindowWhole) {
    // Each block of 6 columns of each row has its own colour.
    const auto Colour = [](int X, int Y) { return static_cast<uint32_t>((Y * 4) << 16 | (X / 6 * 8) << 8); };
    const int W = 180, H = 60;
    struct TCase {
        int Dx, Dy;
    };
    for (const TCase& C : {TCase{0, -20}, TCase{-30, 0}}) {
        HWND A = Lab.Make("a", Top, Bounds(0, 0, W, H));
        Lab.On(A, [&](HWND Wnd, UINT M, WPARAM, LPARAM, LRESULT& R) {
            if (M != WM_PAINT) return false;
            TPaintStruct PS;
            HDC DC = BeginPaint(Wnd, PS);
            TBrush B;
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; X += 6) {
                    const uint32_t P = Colour(X, Y);
                    B.SetColor(RGB(P >> 16, (P >> 8) & 0xFF, 0));
                    DC->FillRect(TRect(X, Y, X + 6, Y + 1), B);
                }
            EndPaint(Wnd, PS);
            R = 0;
            return true;
        });
        Lab.Pump();
        ASSERT_EQ(Lab.PixelAt(Top, W - 1, H - 1), Colour(W - 1, H - 1));
        ScrollWindow(A, C.Dx, C.Dy, nullptr, nullptr);
        int Wrong = 0;
        for (int Y = 0; Y < H + C.Dy; ++Y)
            for (int X = 0; X < W + C.Dx; ++X)
                if (Lab.PixelAt(Top, X, Y) != Colour(X - C.Dx, Y - C.Dy) && Wrong++ < 5)
                    ADD_FAILURE() << "by " << C.Dx << "," << C.Dy << ": pixel " << X << "," << Y;
        EXPECT_EQ(Wrong, 0) << "by " << C.Dx << "," << C.Dy;
        DestroyWindow(A);
    }
}

TEST_F(WindowManagerTest, ShownCaretInvertsItsRectangleAndSurvivesRepaints) {
    HWND A = WhitePage();
    ASSERT_TRUE(CreateCaret(A, 2, 10));
    SetCaretPos(10, 10);
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFFFFu) << "a new caret is hidden";
    ShowCaret(A);
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0x000000u);
    EXPECT_EQ(Lab.PixelAt(Top, 12, 10), 0xFFFFFFu);
    InvalidateRect(A, nullptr, true);
    UpdateWindow(A);
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0x000000u) << "painting over the caret puts it back after";
    Lab.Clock.Advance(GetCaretBlinkTime());
    Lab.Pump();
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFFFFu) << "it blinks";
    SetCaretPos(30, 10);
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0x000000u) << "moved while blinked off, it shows at once";
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFFFFu);
    SetCaretPos(10, 10);
    DestroyCaret();
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFFFFu);
}

// A control hides its caret while it draws or moves it; each hide takes one
// show, and until then neither a move, a repaint nor the blink brings it back.
TEST_F(WindowManagerTest, AHiddenCaretStaysOffThePageUntilShownAsOftenAsHidden) {
    HWND A = WhitePage();
    ASSERT_TRUE(CreateCaret(A, 2, 10));
    SetCaretPos(10, 10);
    ShowCaret(A);
    ASSERT_EQ(Lab.PixelAt(Top, 10, 10), 0x000000u);
    HideCaret(A);
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFFFFu);
    SetCaretPos(30, 10);
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0xFFFFFFu) << "moved while hidden";
    InvalidateRect(A, nullptr, true);
    UpdateWindow(A);
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0xFFFFFFu) << "repainted while hidden";
    Lab.Clock.Advance(GetCaretBlinkTime());
    Lab.Pump();
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0xFFFFFFu) << "no blink while hidden";
    HideCaret(A);
    ShowCaret(A);
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0xFFFFFFu) << "hidden twice, shown once";
    ShowCaret(A);
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0x000000u);
    DestroyCaret();
    EXPECT_EQ(Lab.PixelAt(Top, 30, 10), 0xFFFFFFu);
}

// A gray caret (an overwrite mark in the report view) flips the pixels under
// it by gray, so blinking off gives the page back as it was.
TEST_F(WindowManagerTest, AGrayCaretShowsAsAGrayInversionAndBlinksBackToThePage) {
    HWND A = WhitePage();
    ASSERT_TRUE(CreateGrayCaret(A, 2, 10));
    SetCaretPos(10, 10);
    ShowCaret(A);
    EXPECT_EQ(Lab.PixelAt(Top, 11, 19), 0x7F7F7Fu);
    EXPECT_EQ(Lab.PixelAt(Top, 12, 10), 0xFFFFFFu);
    Lab.Clock.Advance(GetCaretBlinkTime());
    Lab.Pump();
    EXPECT_EQ(Lab.PixelAt(Top, 11, 19), 0xFFFFFFu) << "blinked off";
    Lab.Clock.Advance(GetCaretBlinkTime());
    Lab.Pump();
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0x7F7F7Fu) << "and on again";
    DestroyCaret();
    EXPECT_EQ(Lab.PixelAt(Top, 10, 10), 0xFFFFFFu);
}

TEST_F(WindowManagerTest, SetWindowPosKeepsStayOnTopWindowsAboveTheOthers) {
    HWND Plain = Lab.Make("plain", nullptr, Bounds(0, 0, 10, 10), WS_VISIBLE);
    HWND Pinned = Lab.Make("pinned", nullptr, Bounds(0, 0, 10, 10), WS_VISIBLE);
    SetWindowPos(Pinned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(Plain);
    BringWindowToTop(Top);
    std::vector<HWND> Order = GetChildWindows(nullptr);
    ASSERT_GE(Order.size(), 3u);
    EXPECT_EQ(Order[0], Pinned);
    EXPECT_EQ(Order[1], Top);
    EXPECT_TRUE(GetWindowLong(Pinned, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(WindowFromPoint(TPoint(5, 5)), Pinned);
}

// A window made visible does not take the activation; the siblings run from
// the top one (the newest) down.
TEST_F(WindowManagerTest, NewWindowsShowWithoutActivationAndStackNewestFirst) {
    HWND Popup = Lab.Make("popup", nullptr, Bounds(400, 50, 50, 50), WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(Popup));
    EXPECT_EQ(GetActiveWindow(), Top);
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    HWND B = Lab.Make("b", Top, Bounds(10, 0, 50, 50));
    HWND C = Lab.Make("c", Top, Bounds(20, 0, 50, 50));
    EXPECT_EQ(GetWindow(Top, GW_CHILD), C);
    EXPECT_EQ(GetWindow(C, GW_HWNDNEXT), B);
    EXPECT_EQ(GetWindow(B, GW_HWNDNEXT), A);
    EXPECT_EQ(GetWindow(A, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(A, GW_HWNDPREV), B);
}

// The activation that leaves a window goes to its owner, unless the owner is
// disabled (as under a second modal window); then to another window.
TEST_F(WindowManagerTest, ADisabledOwnerIsPassedOverWhenTheActivationMovesOn) {
    HWND Owner = Lab.Make("owner", nullptr, Bounds(400, 50, 100, 100), WS_VISIBLE);
    HWND Owned = CreateWindowEx(0, "LabWindow", "owned", WS_VISIBLE, 420, 70, 50, 50, Owner, 0, nullptr);
    SetActiveWindow(Owned);
    DestroyWindow(Owned);
    EXPECT_EQ(GetActiveWindow(), Owner);
    Owned = CreateWindowEx(0, "LabWindow", "owned", WS_VISIBLE, 420, 70, 50, 50, Owner, 0, nullptr);
    SetActiveWindow(Owned);
    EnableWindow(Owner, false);
    DestroyWindow(Owned);
    EXPECT_NE(GetActiveWindow(), Owner);
    EXPECT_EQ(GetActiveWindow(), Top);
}

// Showing a window that shows already activates it only if the command
// says so; activating a window whose child holds the focus leaves it there.
TEST_F(WindowManagerTest, ShowingAndActivatingAVisibleWindow) {
    HWND Other = Lab.Make("other", nullptr, Bounds(400, 50, 100, 100), WS_VISIBLE);
    // It takes the activation without taking the focus.
    Lab.On(Other, [](HWND, UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_ACTIVATE) return false;
        R = 0;
        return true;
    });
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    SetFocus(A);
    ShowWindow(Other, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), Top);
    ShowWindow(Other, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), Other);
    ASSERT_EQ(GetFocus(), A);
    Lab.Log.clear();
    SetActiveWindow(Top);
    EXPECT_EQ(GetFocus(), A);
    EXPECT_TRUE(Lab.Log.empty()) << "no focus traffic";
}

// The close command closes whatever the low bits of its word hold.
TEST_F(WindowManagerTest, TheCloseCommandClosesWhateverItsLowBits) {
    HWND Popup = Lab.Make("popup", nullptr, Bounds(400, 50, 50, 50), WS_VISIBLE);
    SendMessage(Popup, WM_SYSCOMMAND, SC_CLOSE | 2, 0);
    EXPECT_FALSE(IsWindow(Popup));
}

// Alt+F4 typed in a control closes the window it stands in.
TEST_F(WindowManagerTest, AltF4InAControlClosesItsWindow) {
    HWND Popup = Lab.Make("popup", nullptr, Bounds(400, 50, 100, 100), WS_VISIBLE);
    HWND A = Lab.Make("a", Popup, Bounds(0, 0, 50, 50));
    HWND Inner = Lab.Make("inner", A, Bounds(0, 0, 20, 20));
    SendMessage(Inner, WM_SYSKEYDOWN, VK_F4, 0);
    EXPECT_FALSE(IsWindow(Popup));
    EXPECT_TRUE(IsWindow(Top));
}

// The close button takes the caption's last square, as wide as the caption is high.
TEST_F(WindowManagerTest, TheCloseButtonIsTheCaptionsLastSquare) {
    HWND W = Lab.Make("w", nullptr, Bounds(400, 50, 200, 100), WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    const TPoint Client = ClientOffsetFromStyles(WS_CAPTION | WS_SYSMENU, 0);
    const int Square = GetSystemMetrics(SM_CYCAPTION);
    const int Right = 400 + 200 - Client.x;  // the caption's right end on the screen
    const int Y = 50 + Client.y - Square / 2;
    EXPECT_EQ(SendMessage(W, WM_NCHITTEST, 0, MakeLParam(Right - Square, Y)), HTCLOSE);
    EXPECT_EQ(SendMessage(W, WM_NCHITTEST, 0, MakeLParam(Right - 1, Y)), HTCLOSE);
    EXPECT_EQ(SendMessage(W, WM_NCHITTEST, 0, MakeLParam(Right - Square - 1, Y)), HTCAPTION);
}

// A window whose text came out shorter than it said gives what it gave.
TEST_F(WindowManagerTest, GetWindowTextKeepsWhatTheWindowGave) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    Lab.On(A, [](HWND, UINT M, WPARAM WP, LPARAM LP, LRESULT& R) {
        if (M == WM_GETTEXTLENGTH) {
            R = 10;  // a guess, as the platform allows
            return true;
        }
        if (M != WM_GETTEXT || WP < 4) return false;
        std::memcpy(LParamToPointer<char>(LP), "abc", 4);
        R = 3;
        return true;
    });
    const AnsiString Text = GetWindowText(A);
    EXPECT_EQ(Text, "abc");
    EXPECT_EQ(Text.size(), 3u);
}

// A child moved without a redraw (the data-aware grid moves its cell editor
// so and paints the cells itself) still shows itself whole at its new place:
// its pixels are not carried along, so it must paint them there.
TEST_F(WindowManagerTest, AChildMovedWithoutARedrawPaintsItselfAtItsNewPlace) {
    HWND Child = Lab.Make("child", Top, Bounds(10, 10, 20, 20));
    Lab.PaintWith(Top, clLime);
    Lab.PaintWith(Child, clBlue);
    Lab.Pump();
    const struct {
        int X, Width;
        const char* What;
    } Moves[] = {{60, 20, "moved"}, {110, 30, "moved and widened"}};
    for (const auto& M : Moves) {
        MoveWindow(Child, M.X, 50, M.Width, 20, false);
        Lab.Pump();
        EXPECT_EQ(Lab.PixelAt(Top, M.X, 50), 0x0000FFu) << M.What;
        EXPECT_EQ(Lab.PixelAt(Top, M.X + M.Width - 1, 69), 0x0000FFu) << M.What;
    }
}

// SetWindowText tells its caller whether the window took the text: a window
// whose procedure refuses it keeps its own, and a handle that names no window
// any more takes nothing.
TEST_F(WindowManagerTest, SetWindowTextAnswersWhetherTheWindowTookTheText) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    EXPECT_TRUE(SetWindowText(A, "Grupo 1"));
    EXPECT_EQ(GetWindowText(A), "Grupo 1");
    Lab.On(A, [](HWND, UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_SETTEXT) return false;
        R = 0;
        return true;
    });
    EXPECT_FALSE(SetWindowText(A, "Grupo 2"));
    EXPECT_EQ(GetWindowText(A), "Grupo 1");
    DestroyWindow(A);
    EXPECT_FALSE(SetWindowText(A, "Grupo 3"));
}

// A window resized in place hears WM_SIZE but no WM_MOVE.
TEST_F(WindowManagerTest, ResizingInPlaceIsNoMove) {
    HWND A = Lab.Make("a", Top, Bounds(0, 0, 50, 50));
    Settle();
    Lab.Watch({WM_SIZE, WM_MOVE});
    SetWindowPos(A, nullptr, 0, 0, 60, 40, SWP_NOZORDER);
    EXPECT_EQ(Lab.Log, (Log{"a:SIZE"}));
    Lab.Log.clear();
    SetWindowPos(A, nullptr, 5, 0, 60, 40, SWP_NOZORDER);
    EXPECT_EQ(Lab.Log, (Log{"a:MOVE"}));
}

TEST_F(WindowManagerTest, RegisteredMessagesAreOnePerNameWhateverTheCase) {
    UINT A = RegisterWindowMessage("IPDATEPICKERDESTROYCALENDAR");
    UINT B = RegisterWindowMessage("IPEXPANDBUTTONDROPDOWN");
    EXPECT_GE(A, static_cast<UINT>(WM_REGISTERED_FIRST));
    EXPECT_NE(A, B);
    EXPECT_EQ(RegisterWindowMessage("ipdatepickerdestroycalendar"), A);
    ResetWindowManager();
    EXPECT_EQ(RegisterWindowMessage("IPDATEPICKERDESTROYCALENDAR"), A)
        << "libraries keep the number for good";
}

// A window class is known by its name whatever the case, taken away too: a
// control class that asks for other class styles takes its class away under
// the name it was made with and registers it again with the new ones.
TEST_F(WindowManagerTest, WindowClassesAreOnePerNameWhateverTheCase) {
    TWndClass C;
    C.Name = "LabPlain";
    C.Style = 0;
    ASSERT_TRUE(RegisterWindowClass(C));
    C.Style = CS_DBLCLKS;
    EXPECT_FALSE(RegisterWindowClass(C)) << "the name is taken";
    TWndClass Found;
    ASSERT_TRUE(GetWindowClassInfo("LABPLAIN", Found));
    EXPECT_EQ(Found.Style, 0u);
    EXPECT_TRUE(UnregisterWindowClass("labplain"));
    EXPECT_FALSE(GetWindowClassInfo("LabPlain", Found));
    EXPECT_FALSE(UnregisterWindowClass("LabPlain")) << "gone already";
    ASSERT_TRUE(RegisterWindowClass(C));
    ASSERT_TRUE(GetWindowClassInfo("labPLAIN", Found));
    EXPECT_EQ(Found.Style, static_cast<UINT>(CS_DBLCLKS));
}

// A window that refuses its creation, at WM_NCCREATE (zero) or at WM_CREATE
// (-1), is destroyed again, and its caller gets no handle to use.
TEST_F(WindowManagerTest, AWindowThatRefusesItsCreationIsNotMade) {
    struct TCase {
        UINT Refusing;
        LRESULT Answer;
    };
    for (const TCase& C : {TCase{WM_NCCREATE, 0}, TCase{WM_CREATE, -1}}) {
        SCOPED_TRACE(MessageName(C.Refusing));
        HWND Seen = nullptr;
        HWND H = CreateWindowEx(0, "LabWindow", "refused", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, Top, 0,
                                nullptr, [&](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
                                    Seen = W;
                                    if (M == C.Refusing) return C.Answer;
                                    return DefWindowProc(W, M, WP, LP);
                                });
        EXPECT_EQ(H, nullptr);
        ASSERT_NE(Seen, nullptr);
        EXPECT_FALSE(IsWindow(Seen));
        EXPECT_EQ(GetWindow(Top, GW_CHILD), nullptr) << "the parent keeps no child";
        if (IsWindow(Seen)) DestroyWindow(Seen);  // its procedure must not outlive this case
    }
}

TEST_F(WindowManagerTest, HiddenUtilityWindowsTakeMessagesAndTimers) {
    int Timers = 0, Users = 0;
    HWND H = AllocateHWnd([&](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M == WM_TIMER) ++Timers;
        if (M == WM_USER) ++Users;
        return DefWindowProc(W, M, WP, LP);
    });
    ASSERT_TRUE(IsWindow(H));
    EXPECT_FALSE(IsWindowVisible(H));
    SetTimer(H, 1, 55, nullptr);
    PostMessage(H, WM_USER, 0, 0);
    Lab.Clock.Advance(55);
    Lab.Pump();
    EXPECT_EQ(Timers, 1);
    EXPECT_EQ(Users, 1);
    DeallocateHWnd(H);
    EXPECT_FALSE(IsWindow(H));
    EXPECT_EQ(ActiveTimerCount(), 0u) << "its timers go with it";
}

TEST_F(WindowManagerTest, NonClientInsetsFollowTheStyles) {
    struct {
        DWORD Style, ExStyle;
        TRect Client;
    } Cases[] = {
        {WS_VISIBLE, 0, TRect(0, 0, 100, 80)},
        {WS_VISIBLE | WS_BORDER, 0, TRect(0, 0, 98, 78)},
        {WS_VISIBLE, WS_EX_CLIENTEDGE, TRect(0, 0, 96, 76)},
        {WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, TRect(0, 0, 84, 64)},
    };
    for (const auto& C : Cases) {
        HWND W = Lab.Make("w", Top, Bounds(5, 5, 100, 80), C.Style, C.ExStyle);
        TRect R;
        GetClientRect(W, R);
        EXPECT_EQ(R, C.Client) << std::hex << C.Style << " " << C.ExStyle;
        TPoint P(0, 0);
        ClientToScreen(W, P);
        TRect WR;
        GetWindowRect(W, WR);
        EXPECT_EQ(P.x - WR.Left, (100 - C.Client.Right - ((C.Style & WS_VSCROLL) ? 16 : 0)) / 2);
        DestroyWindow(W);
    }
}

}  // namespace

namespace {

TEST_F(WindowManagerTest, AChildMovedToTheDesktopBecomesATopLevelWindowAndComesBack) {
    HWND List = Lab.Make("list", Top, Bounds(10, 10, 50, 40));
    Lab.PaintWith(List, clBlue);
    Settle();
    // A drop-down list floats above its form: screen coordinates from now on.
    SetParent(List, HWND_DESKTOP);
    SetWindowPos(List, HWND_TOPMOST, 400, 300, 50, 40, SWP_NOACTIVATE);
    Lab.Pump();
    EXPECT_EQ(GetParent(List), nullptr);
    EXPECT_EQ(WindowFromPoint(TPoint(410, 310)), List);
    ASSERT_NE(WindowSurface(List), nullptr) << "a top-level window has pixels of its own";
    EXPECT_EQ(Lab.PixelAt(List, 5, 5), 0x0000FFu);
    EXPECT_EQ(WindowFromPoint(TPoint(115, 65)), Top) << "nothing is left where it was";
    SetParent(List, Top);
    SetWindowPos(List, nullptr, 10, 10, 50, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowSurface(List), nullptr);
    EXPECT_EQ(WindowFromPoint(TPoint(115, 65)), List);
    EXPECT_TRUE(IsChild(Top, List));
}

}  // namespace
