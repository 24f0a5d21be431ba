// A window of ours on a real X server: where its X window is and what it
// shows, the mouse buttons and wheel the server reports, the window
// manager's close request, and the names the window shows the window manager. Skipped where no Xvfb can
// start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/WindowManager.h"

namespace {

// The right and middle buttons come as themselves; the wheel turned down one
// notch moves the list three rows down, and up again back, once for each
// notch (its release is no second notch).
TEST_F(X11Screen, TheMouseButtonsAndTheWheelComeAsTheUserUsedThem) {
    TForm* F = NewPlainForm("F", 300, 200);
    auto* L = Make<TListBox>(F, F, "L", Bounds(150, 10, 120, 100));
    for (int I = 0; I < 40; ++I) L->Items()->Add("Fila " + IntToStr(I));
    std::vector<std::string> Pressed;
    F->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState, int X, int Y) {
        Pressed.push_back(std::string(B == mbLeft    ? "left"
                                      : B == mbRight ? "right"
                                                     : "middle") +
                          " " + std::to_string(X) + "," + std::to_string(Y));
    };
    F->Show();
    Application->ProcessMessages();
    L->SetFocus();
    Application->ProcessMessages();
    auto Click = [&](unsigned Button, int Cx, int Cy) {
        ASSERT_TRUE(X11SendButton(X(), F->Handle(), true, Button, Cx, Cy));
        ASSERT_TRUE(X11SendButton(X(), F->Handle(), false, Button, Cx, Cy));
        Application->ProcessMessages();
    };
    Click(3, 20, 30);
    Click(2, 40, 50);
    Click(1, 60, 70);
    EXPECT_EQ(Pressed, (std::vector<std::string>{"right 20,30", "middle 40,50", "left 60,70"}));

    ASSERT_EQ(L->TopIndex(), 0);
    Click(5, 160, 20);  // the wheel turned down
    EXPECT_EQ(L->TopIndex(), 3);
    Click(5, 160, 20);
    EXPECT_EQ(L->TopIndex(), 6);
    Click(4, 160, 20);  // and up
    EXPECT_EQ(L->TopIndex(), 3);
}

// The server's press puts the button down and its release lets it up, each
// when it comes: a user holding a button down (to drag, or to see a pressed
// button) is seen holding it, and a click on a button presses it.
TEST_F(X11Screen, APressPutsTheButtonDownAndItsReleaseLetsItUp) {
    TForm* F = NewPlainForm("F", 300, 200);
    auto* B = Make<TButton>(F, F, "B", Bounds(150, 10, 100, 30));
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    std::vector<std::string> Seen;
    F->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Seen.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    };
    F->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Seen.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    };
    F->Show();
    Application->ProcessMessages();
    auto Send = [&](bool Press, int Cx, int Cy) {
        ASSERT_TRUE(X11SendButton(X(), F->Handle(), Press, 1, Cx, Cy));
        Application->ProcessMessages();
    };
    Send(true, 20, 30);
    EXPECT_EQ(Seen, std::vector<std::string>{"down 20,30"}) << "down while the button is held";
    Send(false, 60, 70);
    EXPECT_EQ(Seen, (std::vector<std::string>{"down 20,30", "up 60,70"}));

    Send(true, 200, 25);
    Send(false, 200, 25);
    EXPECT_EQ(Clicks, 1);
}

// The close box of the window manager's frame closes the form as the
// program closes it: its close query is asked, and a form that refuses stays.
TEST_F(X11Screen, TheWindowManagersCloseRequestClosesTheFormAsTheProgramWould) {
    TForm* F = TForm::CreateNew(Application);
    F->SetBounds(100, 100, 300, 200);
    bool Allow = false;
    int Asked = 0;
    F->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Asked;
        CanClose = Allow;
    };
    F->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(X11SendCloseRequest(X(), F->Handle()));
    Application->ProcessMessages();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(F->Visible()) << "the form refused";
    Allow = true;
    ASSERT_TRUE(X11SendCloseRequest(X(), F->Handle()));
    Application->ProcessMessages();
    EXPECT_EQ(Asked, 2);
    EXPECT_FALSE(F->Visible());
}

// The caption goes to the window manager in both its forms: UTF-8, and
// Latin-1 with a '?' for each sign of Windows-1252 that Latin-1 lacks.
TEST_F(X11Screen, TheCaptionReachesTheWindowManagerInBothEncodings) {
    TForm* F = TForm::CreateNew(Application);
    F->SetBounds(100, 100, 300, 200);
    F->SetCaption("Grupos de Se\xF1or \x80 \x93"
                  "A\x94 \xA0\xFF");
    F->Show();
    Application->ProcessMessages();
    std::string Latin, Utf8;
    ASSERT_TRUE(X11WindowNames(X(), F->Handle(), Latin, Utf8));
    EXPECT_EQ(Latin, "Grupos de Se\xF1or ? ?A? \xA0\xFF");
    EXPECT_EQ(Utf8, "Grupos de Se\xC3\xB1or \xE2\x82\xAC \xE2\x80\x9C"
                    "A\xE2\x80\x9D \xC2\xA0\xC3\xBF");
}

const char* const kMenuFormText = R"(object F: TForm
  Left = 100
  Top = 80
  Caption = 'Grupos'
  ClientHeight = 150
  ClientWidth = 300
  Color = clRed
  Menu = MainMenu1
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&Archivo'
    end
  end
end
)";

// A window with a frame: its X window holds the menu bar and the client
// area, where the form has them on the screen, all of it painted, also
// again after the server lost a part; resized by the window manager, the
// form's client area takes the new size less the bar.
TEST_F(X11Screen, AFramedWindowShowsItsMenuBarAndClientAreaWhereTheFormHasThem) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800) << "the X screen's size";
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    TForm* F = TForm::CreateNew(Application);
    ReadComponentFromText(F, kMenuFormText);
    F->Show();
    Application->ProcessMessages();
    UpdateWindow(F->Handle());
    const int Bar = GetMenuBarHeight(F->Handle());
    ASSERT_EQ(Bar, 19);
    const TPoint Client = F->ClientToScreen(TPoint(0, 0));
    TX11WindowState S;
    ASSERT_TRUE(X11WindowState(X(), F->Handle(), S));
    EXPECT_EQ(S.OnScreen, TRect(Client.x, Client.y - Bar, Client.x + 300, Client.y + 150));
    const uint32_t Red = 0xFF0000;
    auto PixelAt = [&](int Px, int Py) {
        uint32_t P = 0;
        EXPECT_TRUE(X11ReadBack(X(), F->Handle(), Px, Py, P));
        return P;
    };
    EXPECT_EQ(PixelAt(299, Bar + 149), Red) << "the bottom right corner of the client area";

    ASSERT_TRUE(X11Expose(X(), F->Handle(), 0, 0, 300, Bar + 150));
    EXPECT_EQ(PixelAt(299, Bar + 149), 0xFFFFFFu) << "the server cleared it";
    Application->ProcessMessages();
    ASSERT_TRUE(X11Sync(X(), F->Handle()));
    EXPECT_EQ(PixelAt(299, Bar + 149), Red) << "painted again";

    ASSERT_TRUE(X11Resize(X(), F->Handle(), 250, Bar + 120));
    Application->ProcessMessages();
    EXPECT_EQ(F->ClientWidth(), 250);
    EXPECT_EQ(F->ClientHeight(), 120);
    EXPECT_EQ(F->Left(), 100) << "where it was";
    EXPECT_EQ(F->Top(), 80);
}

// A form that stays on top asks the window manager for it, and stays over
// a form shown after it (as nobody else keeps it there on a
// server without a window manager); the other asks nothing of the kind.
// Forms without a frame are the window manager's to place and focus; a
// hint is placed past it.
TEST_F(X11Screen, AStayOnTopFormStaysAboveAndOnlyPopupsPassTheWindowManager) {
    TForm* Top = NewPlainForm("Top");
    Top->SetFormStyle(fsStayOnTop);
    TForm* Other = NewPlainForm("Other");
    Top->Show();
    Other->Show();
    Application->ProcessMessages();
    TX11WindowState T, O;
    ASSERT_TRUE(X11WindowState(X(), Top->Handle(), T));
    ASSERT_TRUE(X11WindowState(X(), Other->Handle(), O));
    EXPECT_TRUE(T.KeptAbove);
    EXPECT_FALSE(O.KeptAbove);
    EXPECT_GT(T.Stacking, O.Stacking);
    EXPECT_FALSE(T.OverrideRedirect);
    EXPECT_FALSE(O.OverrideRedirect);

    auto* Hint = NewComponent<THintWindow>(Other);
    Hint->ActivateHint(Bounds(120, 130, 80, 18), "Pista");
    Application->ProcessMessages();
    TX11WindowState H;
    ASSERT_TRUE(X11WindowState(X(), Hint->Handle(), H));
    EXPECT_TRUE(H.OverrideRedirect);
    EXPECT_EQ(H.OnScreen, Bounds(120, 130, 80, 18));
}

}  // namespace
