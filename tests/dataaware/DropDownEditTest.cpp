// The drop-down edit base: where its button sits, the keys and the click
// that open and close it, the button's width and glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "LibraryTestSupport.h"
#include "dataaware/Wwdbcomb.h"
#include "dataaware/Wwdotdot.h"
#include "platform/classes/Properties.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Forms.h"
#include "tests/support/ui/KeyScript.h"
#include "tests/support/ui/UiDriver.h"

namespace {

// Runs a drop-down edit on a real shown form and checks its button layout, opening and closing,
// glyph and painting. Each test starts with a fresh dialog holding one focused combo, whose
// drop-down handler counts its runs and notes whether the combo counted as dropped down at that
// moment. Tests then send keys or clicks, or call the combo directly, and compare its state,
// rectangles or pixels with values worked out in the test. Input and repaints take effect only
// once the message queue has been run until idle, so that comes before the checks that depend on
// them.
class DropDownEdit : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the library scope has to outlive
    // the form, and the form must exist before the combo that is given it as owner.
    TLibraryScope Library;
    TUiDriver& Ui = static_cast<TUiDriver&>(CurrentDisplay());
    TForm* Dialog = TForm::CreateNew(Application);
    TwwDBCustomCombo* Combo = NewComponent<TwwDBCustomCombo>(Dialog);
    int Runs = 0;
    bool DroppedInside = false;

    DropDownEdit() {
        Dialog->SetBounds(50, 50, 300, 200);
        Combo->SetParent(Dialog);
        Combo->SetBounds(10, 10, 120, 24);
        Combo->OnDropDownAction = [this](TObject*) {
            ++Runs;
            DroppedInside = Combo->IsDroppedDown();
        };
        Dialog->Show();
        Combo->SetFocus();
        Ui.RunUntilIdle();
    }
    // The body runs before any member is destroyed, so the form goes while the library scope is
    // still alive.
    ~DropDownEdit() override { Dialog->Free(); }
    void Keys(std::string_view Script) {
        PlayKeys(Ui, Script);
        Ui.RunUntilIdle();
    }
    // The scroll bar's width, but at least 15: a system width of 17 gives 17, one of 12 gives 15.
    static int AutoWidth() { return std::max(GetSystemMetrics(SM_CXVSCROLL), 15); }
};

TEST_F(DropDownEdit, TheButtonSitsAtTheRightEdgeInsideBorderAndFrame) {
    struct TCase {
        bool Frame, Border;
        int Inset;  // from the top
    };
    for (const TCase& c :
         {TCase{false, true, 0}, TCase{true, true, 2}, TCase{false, false, 0}, TCase{true, false, 2}}) {
        Combo->Frame()->SetEnabled(c.Frame);
        Combo->SetBorderStyle(c.Border ? bsSingle : bsNone);
        // Set again in each case so that every layout is measured from the same size, whatever the
        // change of style did to it.
        Combo->SetBounds(10, 10, 120, 24);
        Combo->LayoutButton();
        const int bw = AutoWidth();
        const TRect holder = Combo->ButtonHolder()->BoundsRect();
        // A border takes 4 pixels off the right with or without a frame; otherwise only the
        // frame's inset counts. Framed and borderless, 120 - 2 = 118, so a button 17 wide spans
        // 101 to 118.
        const int right = c.Border ? Combo->Width() - 4 : Combo->Width() - c.Inset;
        // With a border the inset comes off once, so the holder reaches the client's bottom edge;
        // without one it comes off twice, leaving the same gap below as above.
        const int height = c.Border ? Combo->ClientHeight() - c.Inset : Combo->ClientHeight() - 2 * c.Inset;
        EXPECT_EQ(holder, TRect(right - bw, c.Inset, right, c.Inset + height)) << c.Frame << c.Border;
        EXPECT_EQ(Combo->Button()->Width(), bw);
        EXPECT_EQ(Combo->Button()->Top(), c.Border ? 0 : -1);
        EXPECT_EQ(Combo->GetButtonLeft(), holder.Left - 1);
    }
}

// The text ends short of the button, or of the client's right edge without
// one; a frame takes its own right margin off that as well.
TEST_F(DropDownEdit, TheTextEndsBeforeTheButtonAndTheFramesRightMargin) {
    struct TCase {
        bool Frame;
        TwwEditFocusStyle Style;
        bool Button;
        int Left, Top, RightMargin;
    };
    for (const TCase& c :
         {TCase{false, efsFrameBox, true, 0, 0, 0}, TCase{false, efsFrameBox, false, 0, 0, 0},
          TCase{true, efsFrameBox, true, 2, 2, 1}, TCase{true, efsFrameSunken, true, 3, 3, 2},
          TCase{true, efsFrameSunken, false, 3, 3, 2}, TCase{true, efsFrameSingle, true, 2, 2, 0}}) {
        Combo->Frame()->SetEnabled(c.Frame);
        Combo->Frame()->SetFocusStyle(c.Style);
        Combo->SetShowButton(c.Button);
        Combo->LayoutButton();
        TRect r;
        Combo->Perform(EM_GETRECT, 0, PointerToLParam(&r));
        // With no button, a client 116 wide and the sunken frame's margin of 2, the text ends at
        // 116 - 2 - 2 = 112.
        const int right = c.Button ? Combo->ButtonHolder()->Left() - 2 : Combo->ClientWidth() - 2;
        EXPECT_EQ(r, TRect(c.Left, c.Top, right - c.RightMargin, Combo->ClientHeight() + 1))
            << c.Frame << " " << c.Style << " " << c.Button;
    }
}

TEST_F(DropDownEdit, F4AndAltArrowsRunTheDropDown) {
    struct TStep {
        const char* Keys;
        int Runs;
    };
    // The counts add up over the steps, so the last one, still 3, shows that a plain Down does not
    // open anything.
    for (const TStep& s : {TStep{"{F4}", 1}, TStep{"{A+Down}", 2}, TStep{"{A+Up}", 3}, TStep{"{Down}", 3}}) {
        Keys(s.Keys);
        EXPECT_EQ(Runs, s.Runs) << s.Keys;
    }
    // Holds what the latest run saw: dropped down while the handler ran, and no longer so once it
    // returned.
    EXPECT_TRUE(DroppedInside);
    EXPECT_FALSE(Combo->IsDroppedDown());
    EXPECT_FALSE(Combo->DropDownRunning());
}

// A drop-down closed with its choice taken marks the text modified, so that
// it is written to the field; one closed without leaves the mark alone.
TEST_F(DropDownEdit, OnlyAnAcceptedCloseMarksTheTextModified) {
    for (const bool accept : {false, true}) {
        // Cleared on each pass, so the mark read afterwards can only come from this CloseUp.
        Combo->SetModified(false);
        Combo->CloseUp(accept);
        EXPECT_EQ(Combo->Modified(), accept) << accept;
    }
}

TEST_F(DropDownEdit, AClickOnTheButtonRunsTheDropDown) {
    Ui.Click(Combo->Button());
    Ui.RunUntilIdle();
    EXPECT_EQ(Runs, 1);
    EXPECT_TRUE(Combo->Focused());
}

TEST_F(DropDownEdit, AnErrorOfTheDropDownLeavesItNotRunning) {
    Combo->OnDropDownAction = [](TObject*) { throw Exception("no"); };
    // The exception must reach the caller, and the dropped-down state must still be undone on its
    // way out.
    EXPECT_THROW(Combo->DropDown(), Exception);
    EXPECT_FALSE(Combo->IsDroppedDown());
}

TEST_F(DropDownEdit, ButtonWidthZeroIsTheAutomaticWidth) {
    Combo->SetButtonWidth(30);
    EXPECT_EQ(Combo->Button()->Width(), 30);
    EXPECT_EQ(Combo->ButtonHolder()->Width(), 30);
    // Zero drops the fixed 30 and brings the computed width back.
    Combo->SetButtonWidth(0);
    EXPECT_EQ(Combo->Button()->Width(), AutoWidth());
    Combo->SetShowButton(false);
    EXPECT_FALSE(Combo->ButtonHolder()->Visible());
}

TEST_F(DropDownEdit, AFlatArrowButtonTakesTheDropDownGlyph) {
    Combo->SetButtonStyle(cbsDownArrow);
    EXPECT_TRUE(Combo->ButtonGlyph()->Empty());
    Combo->ButtonEffects()->SetFlat(true);
    // An assertion rather than an expectation, as the pixel checks below need a glyph to read.
    ASSERT_FALSE(Combo->ButtonGlyph()->Empty());
    EXPECT_EQ(Combo->ButtonGlyph()->Width(), 10);
    EXPECT_EQ(Combo->ButtonGlyph()->Height(), 8);
    // A black triangle pointing down, 7, 5, 3 and 1 pixels wide, centred on the fifth column.
    const TSurface& glyph = Combo->ButtonGlyph()->Surface();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // Rows 2 to 5 give 7, 5, 3 and 1; the other rows are blank.
            const int width = y >= 2 && y <= 5 ? 7 - 2 * (y - 2) : 0;
            // Width 7 blackens columns 1 to 7, width 1 only column 4. The test for a width above
            // zero keeps column 4 white in blank rows, where 0 <= 0 would hold.
            const bool black = width > 0 && std::abs(x - 4) <= width / 2;
            EXPECT_EQ(glyph.GetPixel(x, y) == 0, black) << x << "," << y;
        }
}

TEST_F(DropDownEdit, AnEdgeFramesTheButtonUnlessFlatAndIdle) {
    // A second control to take the focus, so that the first combo can be tested idle.
    auto* other = NewComponent<TwwDBCustomCombo>(Dialog);
    other->SetParent(Dialog);
    other->SetBounds(10, 60, 120, 24);
    const uint32_t dark = ColorRefToPixel(GetSysColor(COLOR_3DDKSHADOW));
    struct TCase {
        bool Flat, Focused, Framed;
    };
    // Only flat without the focus goes unframed.
    for (const TCase& c : {TCase{false, false, true}, TCase{true, false, false}, TCase{true, true, true},
                           TCase{false, true, true}}) {
        Combo->ButtonEffects()->SetFlat(c.Flat);
        (c.Focused ? static_cast<TWinControl*>(Combo) : other)->SetFocus();
        Combo->Button()->Invalidate();
        Ui.RunUntilIdle();
        TwwComboDlgButton* button = Combo->Button();
        // The picture is in window coordinates, frame included.
        TPoint corner = button->ClientToScreen(TPoint(button->Width() - 1, button->Height() - 1));
        TRect window;
        GetWindowRect(Dialog->Handle(), window);
        corner.x -= window.Left;
        corner.y -= window.Top;
        EXPECT_EQ(Ui.Picture(Dialog).GetPixel(corner.x, corner.y) == dark, c.Framed)
            << "flat " << c.Flat << " focused " << c.Focused;
    }
}

TEST_F(DropDownEdit, TheGlyphIsStoredOnlyForACustomButton) {
    auto* combo = NewComponent<TwwDBComboBox>(Dialog);
    EXPECT_EQ(combo->ButtonStyle(), cbsDownArrow);
    EXPECT_FALSE(IsStoredProp(combo, "ButtonGlyph"));
    // The same combo changes its answer with the style alone; no glyph is assigned in between.
    combo->SetButtonStyle(cbsCustom);
    EXPECT_TRUE(IsStoredProp(combo, "ButtonGlyph"));
}

}  // namespace
