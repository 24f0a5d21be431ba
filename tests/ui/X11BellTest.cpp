// The beep on a real X server: it rings the display's bell, which another
// program on the server hears; a recorder installed over it takes the beeps
// instead (off screen there is no bell: the spin edit's tests record its beeps
// there). Skipped where no Xvfb can start.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"
#include "tests/support/ui/X11Peer.h"

namespace {

class XBell : public X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Other = std::make_unique<TX11Peer>(ServerName());
        ASSERT_TRUE(Other->Connected());
        ASSERT_TRUE(Other->HearBells()) << "the X server tells no bells";
        Form = NewPlainForm("F", 300, 200);
        Spin = Make<TCSpinEdit>(Form, Form, "Numero", Bounds(10, 10, 80, 0));
        Form->Show();
        Application->ProcessMessages();
        Spin->SetFocus();
        Application->ProcessMessages();
    }
    void TearDown() override { Other.reset(); }
    // The rings the other program heard since the last look.
    int Rung() {
        return Other->BellsRung([this] { ASSERT_TRUE(X11Sync(X(), Form->Handle())); });
    }
    void Press(unsigned long KeySymbol) {
        ASSERT_TRUE(X11SendKey(X(), Form->Handle(), true, KeySymbol));
        ASSERT_TRUE(X11SendKey(X(), Form->Handle(), false, KeySymbol));
        Application->ProcessMessages();
    }
    std::unique_ptr<TX11Peer> Other;
    TForm* Form = nullptr;
    TCSpinEdit* Spin = nullptr;
};

TEST_F(XBell, TheBeepRingsTheDisplaysBell) {
    EXPECT_EQ(Rung(), 0);
    MessageBeep(0);
    EXPECT_EQ(Rung(), 1);
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBeep(MB_ICONHAND);
    EXPECT_EQ(Rung(), 2) << "every kind of beep rings the one bell";
}

// A key the spin edit refuses rings the bell the user hears; one it takes does not.
TEST_F(XBell, AKeyAnEditRefusesRingsTheBell) {
    Spin->SetText("");
    Press(0x0031);  // 1
    EXPECT_EQ(Rung(), 0);
    Press(0x0061);  // a
    EXPECT_EQ(Spin->Text(), "1");
    EXPECT_EQ(Rung(), 1);
}

// A recorder over the X display takes the beeps while it lives; the bell
// rings again once it goes, also after another X display came and went
// under it.
TEST_F(XBell, ARecorderOverTheDisplayTakesTheBeepsWhileItLives) {
    {
        TBeepRecorder Beeps;
        Press(0x0061);
        MessageBeep(MB_ICONQUESTION);
        EXPECT_EQ(Beeps.Beeps(), (std::vector<unsigned>{0, MB_ICONQUESTION}));
        EXPECT_EQ(Rung(), 0);
    }
    MessageBeep(0);
    EXPECT_EQ(Rung(), 1);

    std::unique_ptr<TDisplay> Second = CreateX11Display(ServerName().c_str());
    ASSERT_NE(Second, nullptr);
    auto Beeps = std::make_unique<TBeepRecorder>();
    Second.reset();  // gone while the recorder holds the beep
    MessageBeep(0);
    EXPECT_EQ(Beeps->Beeps().size(), 1u);
    Beeps.reset();  // it puts back the gone display's bell
    MessageBeep(0);
    EXPECT_EQ(Rung(), 1) << "the bell of the display in force";
}

}  // namespace
