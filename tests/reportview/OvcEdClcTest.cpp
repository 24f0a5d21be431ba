// The number edit: where its calculator opens, typing a sum into it that
// comes back as the edit's text, the keys it takes, steps with AllowIncDec,
// its value from text and its button's width.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OvcTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sound.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcEdClc.h"

namespace {

TEST(OvcPopupPlace, BelowAboveAndPulledLeft) {
    TRect work(0, 0, 800, 600);
    TSize calc{200, 140};
    struct Case {
        TPoint Anchor;
        TPoint At;
    } cases[] = {
        {{100, 120}, {100, 120}},             // room below
        {{100, 500}, {100, 500 - 140 - 21}},  // near the bottom: above the edit
        {{700, 120}, {800 - 200 - 1, 120}},   // near the right edge: pulled left
        {{-3, 120}, {1, 120}},                // never left of the work area
        {{100, 459}, {100, 459}},             // its bottom one above the work area's
        {{100, 460}, {100, 460 - 140 - 21}},  // reaching the bottom: above
        {{599, 120}, {599, 120}},             // its right edge one short of the work area's
        {{600, 120}, {800 - 200 - 1, 120}},   // reaching the right edge: pulled left
        {{0, 120}, {1, 120}},                 // on the left edge: one in
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacePopup(c.Anchor, calc, 21, work), c.At) << c.Anchor.x << "," << c.Anchor.y;
}

class OvcNumberEdit : public OvcFormTest {
protected:
    OvcNumberEdit() {
        F = NewPlainForm("F", 400, 300);
        NewComponent<TOvcController>(F);
        N = NewComponent<TOvcNumberEdit>(F);
        N->SetName("Number");
        N->SetBounds(20, 20, 120, 21);
        N->SetParent(F);
        Other = NewComponent<TOvcEdit>(F);
        Other->SetBounds(20, 200, 120, 21);
        Other->SetParent(F);
        F->Show();
        Ui.RunUntilIdle();
    }
    void Type(std::string_view Text) {
        Ui.Type(Text);
        Ui.RunUntilIdle();
    }
    TForm* F;
    TOvcNumberEdit* N;
    TOvcEdit* Other;
};

TEST_F(OvcNumberEdit, TheCalculatorOpensBelowAndItsEqualsFillsTheEdit) {
    std::vector<std::string> events;
    N->OnPopupOpen = [&](TObject*) { events.push_back("open"); };
    N->OnPopupClose = [&](TObject*) { events.push_back("close"); };
    N->SetFocus();
    Ui.Click(N->Button());
    Ui.RunUntilIdle();
    TOvcCalculator* calc = N->Calculator();
    ASSERT_TRUE(calc->Visible());
    TPoint expected = N->ClientToScreen(TPoint(-3, N->Height() - 4));
    TRect r;
    GetWindowRect(calc->Handle(), r);
    EXPECT_EQ(TPoint(r.Left, r.Top), expected);
    EXPECT_EQ(FindControl(GetFocus()), calc);
    Type("12+3=");
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(N->Text(), "15");
    EXPECT_TRUE(N->Modified());
    EXPECT_EQ(FindControl(GetFocus()), N);
    EXPECT_EQ(N->SelStart(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
    // The edit's value is the first operand the next time.
    Ui.Click(N->Button());
    Ui.RunUntilIdle();
    Type("*2=");
    EXPECT_EQ(N->Text(), "30");
    // Escape closes without a value.
    Ui.Click(N->Button());
    Ui.RunUntilIdle();
    Type("7");
    Ui.Key(VK_ESCAPE);
    Ui.RunUntilIdle();
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(N->Text(), "30");
}

// Alt+Down opens the calculator from the edit; Alt+Up and Tab close it, the
// first back into the edit, the second on to the next control.
TEST_F(OvcNumberEdit, AltArrowsAndTabOpenAndCloseTheCalculator) {
    TOvcCalculator* calc = N->Calculator();
    N->SetFocus();
    Ui.RunUntilIdle();
    Ui.Key(VK_DOWN);
    Ui.RunUntilIdle();
    EXPECT_FALSE(calc->Visible()) << "Down alone does not open it";
    Ui.Key(VK_DOWN, {ssAlt});
    Ui.RunUntilIdle();
    ASSERT_TRUE(calc->Visible());
    Ui.Key(VK_UP, {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(FindControl(GetFocus()), N);
    Ui.Key(VK_DOWN, {ssAlt});
    Ui.RunUntilIdle();
    ASSERT_TRUE(calc->Visible());
    // A Tab the calculator's key-down sees closes it and goes on from the edit.
    WORD tab = VK_TAB;
    calc->OnKeyDown(calc, tab, {});
    Ui.RunUntilIdle();
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(FindControl(GetFocus()), Other) << "the Tab goes on from the edit";
    // A Tab pressed in the calculator is the form's: the calculator loses the
    // focus and closes, and the edit takes the focus back.
    N->SetFocus();
    Ui.Key(VK_DOWN, {ssAlt});
    Ui.RunUntilIdle();
    ASSERT_TRUE(calc->Visible());
    Ui.Key(VK_TAB);
    Ui.RunUntilIdle();
    EXPECT_FALSE(calc->Visible());
}

// What SetAsFloat writes, GetAsFloat reads back: the text holds only what
// the edit takes from the keyboard (no exponent, which the reader drops).
TEST_F(OvcNumberEdit, ValuesWrittenReadBackTheSame) {
    struct Case {
        double Value;
        std::string Text;
    } cases[] = {
        {1e20, "100000000000000000000"},
        {1e-5, "0,00001"},
        {-2.5e-7, "-0,00000025"},
        {1.5, "1,5"},
        {0, "0"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0,3"},
        {1.7e308, "17" + std::string(307, '0')},
        {-1.25e-300, "-0," + std::string(299, '0') + "125"},
    };
    for (const Case& c : cases) {
        N->SetAsFloat(c.Value);
        EXPECT_EQ(N->Text(), c.Text) << c.Value;
        EXPECT_DOUBLE_EQ(N->GetAsFloat(), c.Value) << c.Text << ": 15 digits, as FloatToStr keeps";
    }
    N->SetText("12");
    EXPECT_THROW(N->SetAsFloat(HUGE_VAL), EOverflow);
    EXPECT_THROW(N->SetAsFloat(std::nan("")), EInvalidOp);
    EXPECT_EQ(N->Text(), "12") << "nothing written";
}

// The calculator's "=" writes its result to the edit only when the edit can
// hold it: on "30" alone it gives 30 back; an error or a result beyond a
// double stays in the calculator.
TEST_F(OvcNumberEdit, EqualsWritesBackOnlyWhatTheEditHolds) {
    TOvcCalculator* calc = N->Calculator();
    N->SetText("30");
    N->SetFocus();
    Ui.Click(N->Button());
    Ui.RunUntilIdle();
    ASSERT_TRUE(calc->Visible());
    Type("=");
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(N->Text(), "30") << "= on the edit's value alone gives it back";

    TBeepRecorder beeps;
    N->SetText("1" + std::string(200, '0'));
    N->SetModified(false);
    Ui.Click(N->Button());
    Ui.RunUntilIdle();
    Type("*=");
    EXPECT_TRUE(calc->Visible()) << "1e400 is no double: the calculator keeps it";
    EXPECT_EQ(beeps.Beeps().size(), 1u);
    EXPECT_EQ(N->Text(), "1" + std::string(200, '0'));
    EXPECT_FALSE(N->Modified());
    Ui.Key(VK_ESCAPE);
    Ui.RunUntilIdle();
    EXPECT_FALSE(calc->Visible());
    EXPECT_EQ(N->Text(), "1" + std::string(200, '0'));

    N->SetText("5");
    Ui.Click(N->Button());
    Ui.RunUntilIdle();
    Type("/0=");
    EXPECT_TRUE(calc->Visible()) << "the error display is no value";
    EXPECT_EQ(calc->DisplayStr(), "****** ");
    EXPECT_EQ(N->Text(), "5");
    Ui.Key(VK_ESCAPE);
    Ui.RunUntilIdle();
    EXPECT_EQ(N->Text(), "5");
}

TEST_F(OvcNumberEdit, NearTheBottomOpensAboveAndNearTheRightIsPulledLeft) {
    TRect work = Screen->WorkAreaRect();
    F->SetBounds(work.Right - 150, work.Bottom - 80, 150, 80);
    N->SetBounds(10, 10, 120, 21);
    Ui.RunUntilIdle();
    N->SetFocus();
    N->PopupOpen();
    Ui.RunUntilIdle();
    TOvcCalculator* calc = N->Calculator();
    TRect r;
    GetWindowRect(calc->Handle(), r);
    TPoint anchor = N->ClientToScreen(TPoint(-3, N->Height() - 4));
    EXPECT_EQ(r.Top, anchor.y - calc->Height() - N->Height()) << "above the edit";
    EXPECT_EQ(r.Left, work.Right - calc->Width() - 1) << "pulled left";
    N->PopupClose();
}

TEST_F(OvcNumberEdit, KeysStepsAndValues) {
    N->SetFocus();
    Ui.RunUntilIdle();
    TBeepRecorder beeps;
    Type("a");
    EXPECT_EQ(N->Text(), "");
    EXPECT_EQ(beeps.Beeps().size(), 1u);
    N->SetAllowIncDec(true);
    Type("+");
    EXPECT_EQ(N->Text(), "1");
    Type("--");
    EXPECT_EQ(N->Text(), "-1");
    N->SetText("19");
    N->SetSelStart(1);
    N->SetSelLength(1);
    Type("+");
    EXPECT_EQ(N->Text(), "20");
    EXPECT_EQ(N->SelStart(), 1) << "stepping keeps the selection";
    EXPECT_EQ(N->SelLength(), 1);
    N->SetAllowIncDec(false);
    N->SetText("");
    Type("+");
    EXPECT_TRUE(N->Calculator()->Visible()) << "+ opens the calculator";
    EXPECT_EQ(N->Calculator()->Engine()->LastOperation, coAdd) << "with + pressed";
    N->PopupClose();

    N->SetText("");
    EXPECT_THROW(N->GetAsFloat(), EConvertError) << "an empty text raises";
    N->SetText("1.234,5");
    EXPECT_DOUBLE_EQ(N->GetAsFloat(), 1234.5) << "the thousands separator is dropped";
    EXPECT_EQ(N->GetAsInteger(), 1235);

    EXPECT_EQ(N->Button()->Width(), std::max(GetSystemMetrics(SM_CXVSCROLL), 11 + 4));
    TBitmap wide;
    wide.SetSize(30, 11);
    N->SetButtonGlyph(&wide);
    EXPECT_EQ(N->Button()->Width(), 34);
    N->SetShowButton(false);
    EXPECT_EQ(N->Button()->Width(), 0);
    N->SetReadOnly(true);
    EXPECT_FALSE(N->Button()->Enabled());
}

// The button stands at the right of the edit: inside the 2-pixel sunken
// border as high as the client area; with a flat border one pixel lower, two
// shorter and three further right; flush with the edge without a border. A
// glyph 30 wide makes it 34 wide.
TEST_F(OvcNumberEdit, TheButtonStandsAtTheRightInsideTheBorder) {
    TBitmap wide;
    wide.SetSize(30, 11);
    N->SetButtonGlyph(&wide);
    struct Case {
        bool Ctl3D;
        TBorderStyle Border;
        TRect Button;  // in the edit's client coordinates; the edit is 120 x 21
    } cases[] = {
        {true, bsSingle, TRect(82, 0, 116, 17)},
        {false, bsSingle, TRect(85, 1, 119, 18)},
        {true, bsNone, TRect(86, 0, 120, 21)},
    };
    for (const Case& c : cases) {
        N->SetCtl3D(c.Ctl3D);
        N->SetBorderStyle(c.Border);
        N->SetBounds(20, 20, 120, 21);
        Ui.RunUntilIdle();
        EXPECT_EQ(N->Button()->BoundsRect(), c.Button) << "Ctl3D " << c.Ctl3D << ", border " << int(c.Border);
    }
}

// Enter or Escape pressed while the calculator is open close it, and the
// form does not see the key (no default or cancel button fires).
TEST_F(OvcNumberEdit, EnterAndEscapeCloseTheOpenCalculator) {
    for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
        N->SetFocus();
        N->PopupOpen();
        Ui.RunUntilIdle();
        ASSERT_TRUE(N->Calculator()->Visible());
        EXPECT_EQ(N->Perform(CM_DIALOGKEY, key), 1) << key;
        Ui.RunUntilIdle();
        EXPECT_FALSE(N->Calculator()->Visible()) << key;
    }
}

// A read-only edit read from a form file shows its button disabled.
TEST_F(OvcNumberEdit, AReadOnlyEditFromAFileHasItsButtonDisabled) {
    TForm* G = ReadForm("object G: TForm\n  object C: TOvcController\n  end\n"
                        "  object N: TOvcNumberEdit\n    ReadOnly = True\n  end\n"
                        "  object M: TOvcNumberEdit\n  end\nend\n");
    G->Show();
    Ui.RunUntilIdle();
    auto* ro = dynamic_cast<TOvcNumberEdit*>(G->FindComponent("N"));
    auto* rw = dynamic_cast<TOvcNumberEdit*>(G->FindComponent("M"));
    ASSERT_TRUE(ro && rw);
    EXPECT_FALSE(ro->Button()->Enabled());
    EXPECT_TRUE(rw->Button()->Enabled());
    G->Free();
}

// Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste as in any edit, without a beep.
TEST_F(OvcNumberEdit, TheClipboardKeysCopyCutAndPaste) {
    N->SetFocus();
    Ui.RunUntilIdle();
    TBeepRecorder beeps;
    N->SetText("1234");
    N->SetSelStart(1);
    N->SetSelLength(2);
    struct Case {
        WORD Key;
        const char* Clipboard;
        const char* Text;
    } cases[] = {{'C', "23", "1234"}, {'X', "23", "14"}, {'V', "23", "1234"}};
    for (const Case& c : cases) {
        Ui.Key(c.Key, {ssCtrl});
        Ui.RunUntilIdle();
        EXPECT_EQ(ClipboardGetText(), c.Clipboard) << char(c.Key);
        EXPECT_EQ(N->Text(), c.Text) << char(c.Key);
    }
    EXPECT_TRUE(beeps.Beeps().empty());
}

// The edit takes the decimal separator and Backspace as it takes digits,
// without a beep.
TEST_F(OvcNumberEdit, TheSeparatorAndBackspaceAreTypedLikeDigits) {
    N->SetFocus();
    Ui.RunUntilIdle();
    TBeepRecorder beeps;
    Type("12,5");
    EXPECT_EQ(N->Text(), "12,5");
    Ui.Key(VK_BACK);
    Ui.RunUntilIdle();
    EXPECT_EQ(N->Text(), "12,");
    EXPECT_TRUE(beeps.Beeps().empty());
}

}  // namespace
