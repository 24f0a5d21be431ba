// A window of ours on a real X server: the mouse buttons and wheel the
// server reports, the window manager's close request, and the names the
// window shows the window manager. Skipped where no Xvfb can start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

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

}  // namespace
