// The library's drawing routines and its frame look, checked on bitmaps and
// off-screen controls against pixels and sizes the rules compute.
#include <gtest/gtest.h>

#include <functional>

#include "LibraryTestSupport.h"
#include "dataaware/Wwdbcomb.h"
#include "dataaware/Wwdbdlg.h"
#include "dataaware/Wwintl.h"
#include "dataaware/wwcheckbox.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwframe.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwradiogroup.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "tests/support/ui/ScreenSession.h"
#include "tests/support/ui/UiDriver.h"

namespace {

// A white 16 by 16 bitmap to draw a button on.
std::unique_ptr<TBitmap> White16() {
    auto bitmap = std::make_unique<TBitmap>(16, 16);
    bitmap->Canvas()->Brush()->SetColor(clWhite);
    bitmap->Canvas()->FillRect(TRect(0, 0, 16, 16));
    return bitmap;
}

// Right and bottom are excluded: a square of size 2 at column 3 covers columns 3 and 4, not 5.
bool InSquare(int X, int Y, int Left, int Top, int Size) {
    return X >= Left && X < Left + Size && Y >= Top && Y < Top + Size;
}

}  // namespace

TEST(DrawingRoutines, TheEllipsisButtonsDotsSitByTheButtonsState) {
    // Row and Columns give the top left pixel of the 2 by 2 dots. With the button up they cover
    // columns 3-4, 7-8 and 11-12; pressed, the whole group moves one pixel right and down.
    struct TDots {
        TButtonState State;
        bool Flat;
        int Row;
        int Columns[3];
    };
    // 16 pixels wide: dots of (16 + 1) div 8 = 2 pixels, two dot widths
    // apart; up they sit one pixel up and left of the pressed ones.
    for (const TDots& d : {TDots{bsUp, false, 7, {3, 7, 11}}, TDots{bsDown, false, 8, {4, 8, 12}},
                           TDots{bsUp, true, 7, {3, 7, 11}}}) {
        auto bitmap = White16();
        DrawEllipsisButton(bitmap->Canvas(), TRect(0, 0, 16, 16), d.State, {}, false, d.Flat, true);
        const TSurface& s = bitmap->Surface();
        // Rows and columns 2 to 13 leave out a two pixel ring, where the raised or pressed edge is
        // drawn.
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x) {
                const bool dot = InSquare(x, y, d.Columns[0], d.Row, 2) ||
                                 InSquare(x, y, d.Columns[1], d.Row, 2) ||
                                 InSquare(x, y, d.Columns[2], d.Row, 2);
                // Dots are black, pixel value 0. Between them a flat button leaves the white from
                // White16 showing, while the others are filled with the button face.
                EXPECT_EQ(s.GetPixel(x, y), dot ? 0u : PixelOfColor(d.Flat ? clWhite : clBtnFace))
                    << "state " << int(d.State) << " at " << x << "," << y;
            }
        // The raised edge's outer ring, flat when pressed, none when the button is flat.
        const uint32_t topLeft = d.Flat              ? PixelOfColor(clWhite)
                                 : d.State == bsDown ? PixelOfColor(clBtnShadow)
                                                     : PixelOfColor(cl3DLight);
        const uint32_t bottomRight = d.Flat              ? PixelOfColor(clWhite)
                                     : d.State == bsDown ? PixelOfColor(clBtnShadow)
                                                         : PixelOfColor(cl3DDkShadow);
        // Column or row 5 lies well away from the corners, where the light and dark sides of the
        // edge meet.
        EXPECT_EQ(s.GetPixel(5, 0), topLeft);
        EXPECT_EQ(s.GetPixel(0, 5), topLeft);
        EXPECT_EQ(s.GetPixel(5, 15), bottomRight);
        EXPECT_EQ(s.GetPixel(15, 5), bottomRight);
    }
}

TEST(DrawingRoutines, TheComboArrowTakesOneOfThreeLooks) {
    // Flags is the state expected to reach DrawFrameControl. Against the plain 0x5, a pressed
    // arrow adds 0x4200 and a disabled one adds 0x100, so a disabled control with bsDown still
    // gives 0x105.
    struct TArrow {
        TButtonState State;
        TControlState ControlState;
        bool Enabled;
        uint32_t Flags;
    };
    // A disabled control's arrow is inactive and never pressed, whatever the
    // button's state; a copy painted into a grid cell is never pressed either.
    for (const TArrow& a : {TArrow{bsUp, {}, true, 0x5}, TArrow{bsDown, {}, true, 0x4205},
                            TArrow{bsExclusive, {}, true, 0x4205}, TArrow{bsDown, {csPaintCopy}, true, 0x5},
                            TArrow{bsUp, {}, false, 0x105}, TArrow{bsDown, {}, false, 0x105}}) {
        // Both bitmaps start white, so pixels that neither call touches compare equal.
        auto drawn = White16(), expected = White16();
        DrawComboArrowButton(drawn->Canvas(), TRect(0, 0, 16, 16), a.State, a.ControlState, a.Enabled);
        TRect r(0, 0, 16, 16);
        expected->Canvas()->DrawFrameControl(r, DFC_SCROLL, a.Flags);
        bool same = true;
        // The flag stops both loops at the first difference, which gives one message per case
        // instead of up to 256.
        for (int y = 0; y < 16 && same; ++y)
            for (int x = 0; x < 16 && same; ++x)
                same = drawn->Surface().GetPixel(x, y) == expected->Surface().GetPixel(x, y);
        EXPECT_TRUE(same) << "state " << int(a.State) << ", enabled " << a.Enabled << ": flags " << std::hex
                          << a.Flags;
    }
}

TEST(DrawingRoutines, CellTextWrapsOnlyWhenTheCellHasRoomForASecondLine) {
    // Nothing fills this bitmap first. The count of ink below the cell relies on a new bitmap not
    // starting out black.
    TBitmap bitmap(200, 60);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clWhite);
    // Sizes are derived from the measured line height, so the test does not depend on the height
    // of a particular font.
    const int line = canvas->TextHeight("Ag");
    // One line high: the words stay on one line, side by side.
    const TRect oneLine(0, 0, 200, line + 2);
    DrawCellText(canvas, oneLine, 2, 1, "uno dos tres", taLeftJustify, dctWordWrap);
    // Starting at -1 makes the width check fail when no text was drawn at all.
    int inkRight = -1, inkBelow = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (bitmap.Surface().GetPixel(x, y) == 0) {
                inkRight = std::max(inkRight, x);
                // The cell ends at row line + 1, so ink counted here lies outside it. The text
                // starts at row 1 and a single line reaches no further than row line.
                if (y > line + 1) ++inkBelow;
            }
    EXPECT_GT(inkRight, canvas->TextWidth("uno dos")) << "all three words on the line";
    EXPECT_EQ(inkBelow, 0);

    // Room for three lines in a narrow cell: the words go one under the other.
    TBitmap narrow(40, 60);
    narrow.Canvas()->Brush()->SetColor(clWhite);
    DrawCellText(narrow.Canvas(), TRect(0, 0, 40, 3 * line + 4), 0, 0, "uno dos tres", taLeftJustify,
                 dctWordWrap);
    int lastInkRow = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x)
            if (narrow.Surface().GetPixel(x, y) == 0) lastInkRow = y;
    // A single line drawn from row 0 ends at row line - 1, so ink beyond row line must belong to a
    // later line.
    EXPECT_GT(lastInkRow, line) << "the words below each other";
}

TEST(DrawingRoutines, CellTextFillsTheCellUnlessAskedNotTo) {
    // The loop value is both the option passed and the switch for the expected colour: 0 expects
    // the fill, dctNoFill expects the old background.
    for (int options : {0, int(dctNoFill)}) {
        TBitmap bitmap(60, 20);
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect(0, 0, 60, 20));
        // The brush differs from the white background, and the text is empty, so the colour in the
        // middle of the cell depends on the fill alone.
        bitmap.Canvas()->Brush()->SetColor(clYellow);
        DrawCellText(bitmap.Canvas(), TRect(10, 2, 50, 18), 2, 1, "", taRightJustify, options);
        EXPECT_EQ(bitmap.Surface().GetPixel(30, 10), options ? PixelOfColor(clWhite) : PixelOfColor(clYellow))
            << options;
        EXPECT_EQ(bitmap.Surface().GetPixel(5, 10), PixelOfColor(clWhite)) << "outside the cell";
    }
}

TEST(DrawingRoutines, IntegerAndRectangleHelpers) {
    EXPECT_EQ(ScaleByPixelsPerInch(10, 120), 12);
    // Against the usual base of 96 the exact value is -12.5. Rounding down would give -13, so the
    // negative case tells truncation from flooring.
    EXPECT_EQ(ScaleByPixelsPerInch(-10, 120), -12) << "truncated toward zero";
    EXPECT_EQ(ClampInt(5, 1, 9), 5);
    EXPECT_EQ(ClampInt(-5, 1, 9), 1);
    EXPECT_EQ(ClampInt(15, 1, 9), 9);
    EXPECT_EQ(IntMax(3, -4), 3);
    EXPECT_EQ(IntMin(3, -4), -4);
    // Right and bottom are exclusive, so the width is 12 - 2 and the height 8 - 3, with no extra
    // pixel.
    EXPECT_EQ(RectWidth(TRect(2, 3, 12, 8)), 10);
    EXPECT_EQ(RectHeight(TRect(2, 3, 12, 8)), 5);
    // A null control is allowed and answers false.
    EXPECT_FALSE(IsThemed(nullptr));
}

TEST(DrawingRoutines, AFocusRectangleLeavesTheCanvasAsItWas) {
    TBitmap bitmap(20, 20);
    TCanvas* canvas = bitmap.Canvas();
    // Brush style, pen colour and text colour are set to distinctive values, so that a setting the
    // routine changed and did not put back shows up below.
    canvas->Brush()->SetStyle(bsDiagCross);
    canvas->Pen()->SetColor(clLime);
    canvas->SetTextColor(clNavy);
    DrawFocusRectangle(canvas, TRect(2, 2, 18, 18));
    EXPECT_EQ(canvas->Brush()->Style(), bsDiagCross);
    EXPECT_EQ(canvas->Pen()->Color(), clLime);
    EXPECT_EQ(canvas->GetTextColor(), ColorToRGB(clNavy));
    // The outline in the highlight colour, every other pixel of it inverted.
    int highlight = 0, inverted = 0;
    // Walks the top edge of the rectangle: row 2, columns 2 to 17, which is 16 pixels.
    for (int x = 2; x < 18; ++x) {
        const uint32_t p = bitmap.Surface().GetPixel(x, 2);
        // The inverse is masked to 24 bits because the complement also sets the top byte, which is
        // not part of the colour.
        if (p == PixelOfColor(clHighlight)) ++highlight;
        else if (p == (~PixelOfColor(clHighlight) & 0xFFFFFF)) ++inverted;
    }
    // Together the three checks demand that the whole edge uses the two colours and that both
    // occur, so a solid line fails.
    EXPECT_EQ(highlight + inverted, 16);
    EXPECT_GT(highlight, 0);
    EXPECT_GT(inverted, 0);
    EXPECT_EQ(bitmap.Surface().GetPixel(10, 10), PixelOfColor(clWhite)) << "the inside is left alone";
}

// ---------------------------------------------------------------- the frame

namespace {
// Library is declared before Form, so the library is up before the form is made. The destructor
// body frees the form while Library still exists, since members are destroyed after the body has
// run.
class FrameTest : public ::testing::Test {
protected:
    TLibraryScope Library;
    TForm* Form = NewPlainForm("FrameForm", 300, 200);
    ~FrameTest() override { Form->Free(); }
    // The form owns the edit, so a test can leave it for the fixture to free.
    TwwDBEdit* NewEdit() {
        auto* edit = NewComponent<TwwDBEdit>(Form);
        edit->SetParent(Form);
        return edit;
    }
};
}  // namespace

TEST_F(FrameTest, MarginsFollowTheFocusedStyleAndSides) {
    // The expected values are the edges of a 100 pixel wide rectangle after the margins are taken
    // off, so ExpectRight 98 means two pixels lost on the right.
    struct TMargins {
        TwwEditFocusStyle Style;
        bool Left, Right;
        int ExpectLeft, ExpectTop, ExpectRight;
    };
    // Dropping a side does not act alike in all styles. Without its right side the box gives the
    // pixel back, 99 to 100, while the etched frame keeps 98 with no right side. Without its left
    // side the sunken frame goes from 3 to 1, not to 0.
    for (const TMargins& m :
         {TMargins{efsFrameBox, true, true, 2, 2, 99}, TMargins{efsFrameBox, true, false, 2, 2, 100},
          TMargins{efsFrameSingle, true, true, 2, 2, 100}, TMargins{efsFrameSunken, true, true, 3, 3, 98},
          TMargins{efsFrameSunken, false, true, 1, 3, 98}, TMargins{efsFrameBump, true, true, 3, 3, 98},
          TMargins{efsFrameRaised, true, true, 2, 3, 98}, TMargins{efsFrameEtched, false, false, 1, 3, 98}}) {
        // The frame has no control here: margins come from its style and sides alone.
        TwwEditFrame frame(nullptr);
        frame.SetFocusStyle(m.Style);
        TwwEditFrameEnabledSet sides{efTopBorder, efBottomBorder};
        if (m.Left) sides.Include(efLeftBorder);
        if (m.Right) sides.Include(efRightBorder);
        frame.SetFocusBorders(sides);
        TRect r(0, 0, 100, 20);
        // The rectangle is changed in place, so a fresh one is made for each case.
        frame.GetEditMargins(r);
        EXPECT_EQ(r.Left, m.ExpectLeft) << int(m.Style);
        EXPECT_EQ(r.Top, m.ExpectTop) << int(m.Style);
        EXPECT_EQ(r.Right, m.ExpectRight) << int(m.Style);
    }
}

TEST_F(FrameTest, TextOffsetsOfAnUnfocusedFrame) {
    TwwEditFrame frame(nullptr);
    int x, y;
    // A new frame's defaults give these offsets. Both variables are uninitialised until the call
    // writes them.
    frame.GetNonFocusTextOffsets(x, y, false);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // The offsets are added to what the style and sides give, and may be negative: sunken gives 3
    // and 3, so the results are 7 and 2.
    frame.SetNonFocusTextOffsetX(4);
    frame.SetNonFocusTextOffsetY(-1);
    frame.SetNonFocusBorders({efLeftBorder, efTopBorder});
    frame.SetNonFocusStyle(efsFrameSunken);
    frame.GetNonFocusTextOffsets(x, y, false);
    EXPECT_EQ(x, 3 + 4);
    EXPECT_EQ(y, 3 - 1);
    // The extra offsets apply here too, although they are set through the NonFocus properties: box
    // gives 2 and 2, so the results are 6 and 1.
    frame.GetNonFocusTextOffsets(x, y, true);
    EXPECT_EQ(x, 2 + 4) << "focused: the box style with all four sides";
    EXPECT_EQ(y, 2 - 1);
}

TEST_F(FrameTest, EnablingTheFrameTakesTheBorderAndFitsTheHeight) {
    TwwDBEdit* edit = NewEdit();
    // Set before the frame is enabled, because the height checked below is the one fitted on
    // enabling.
    edit->Frame()->SetAutoSizeHeightAdjust(3);
    edit->Frame()->SetEnabled(true);
    EXPECT_EQ(edit->BorderStyle(), bsNone);
    // A one pixel bitmap supplies a canvas for measuring the edit's font without touching the
    // edit.
    TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(edit->Font());
    TTextMetric metrics;
    scratch.Canvas()->GetTextMetrics(metrics);
    // Text height plus 6, plus the adjustment of 3: a font 13 pixels high would give 22.
    EXPECT_EQ(edit->Height(), metrics.tmHeight + 6 + 3);
    edit->Frame()->SetEnabled(false);
    EXPECT_EQ(edit->BorderStyle(), bsNone) << "switching the frame off keeps the edit borderless";
}

TEST_F(FrameTest, AFrameInAGridCellCountsForNothing) {
    auto* grid = NewComponent<TStringGrid>(Form);
    grid->SetParent(Form);
    TwwDBEdit* edit = NewComponent<TwwDBEdit>(Form);
    // The parent is the grid although the form is the owner. It is the parent that makes this edit
    // count as a cell editor.
    edit->SetParent(grid);
    edit->Frame()->SetEnabled(true);
    EXPECT_FALSE(edit->Frame()->IsEffective());
    EXPECT_TRUE(edit->Frame()->PaintFrame(true, false, nullptr)) << "nothing drawn";
    // This edit sits on the form, not in a grid, so its frame is ineffective for the other reason:
    // it was never enabled.
    EXPECT_TRUE(NewEdit()->Frame()->IsEffective() == false) << "a disabled frame";
}

TEST_F(FrameTest, EdgesFollowTheSidesAndStopShortOfAnOpenRightSide) {
    TwwDBEdit* edit = NewEdit();
    // At 40 by 20 the last column is 39 and the last row is 19, the limits used in the pixel
    // checks below.
    edit->SetBounds(0, 0, 40, 20);
    TwwEditFrame* frame = edit->Frame();
    frame->SetNonFocusBorders({efLeftBorder, efTopBorder, efBottomBorder});
    frame->SetNonFocusStyle(efsFrameSingle);
    for (bool transparent : {false, true}) {
        frame->SetTransparent(transparent);
        TBitmap bitmap(40, 20);
        // Lime is a colour the frame does not use here, so a lime pixel means nothing was drawn
        // there.
        bitmap.Canvas()->Brush()->SetColor(clLime);
        bitmap.Canvas()->FillRect(TRect(0, 0, 40, 20));
        DrawFrameEdges(edit, frame, bitmap.Canvas(), false);
        const TSurface& s = bitmap.Surface();
        // A single line: the window frame's colour, no inner ring.
        EXPECT_EQ(s.GetPixel(0, 10), PixelOfColor(clWindowFrame));
        EXPECT_EQ(s.GetPixel(10, 0), PixelOfColor(clWindowFrame));
        EXPECT_EQ(s.GetPixel(1, 10), PixelOfColor(clLime));
        // With no right side, a transparent frame ends its bottom line at column 37 and leaves 38
        // untouched. Otherwise the line runs to column 39, and the next read, at 40, is off the
        // bitmap and expected to give 0.
        const int bottomEnd = transparent ? 37 : 39;
        EXPECT_EQ(s.GetPixel(bottomEnd, 19), PixelOfColor(clWindowFrame)) << transparent;
        EXPECT_EQ(s.GetPixel(bottomEnd + 1, 19), transparent ? PixelOfColor(clLime) : 0u) << transparent;
        EXPECT_EQ(s.GetPixel(39, 10), PixelOfColor(clLime)) << "no right side";
    }
    // The frame is still transparent from the last pass of the loop; now it has no sides either.
    frame->SetNonFocusBorders({});
    TBitmap untouched(40, 20);
    untouched.Canvas()->Brush()->SetColor(clLime);
    untouched.Canvas()->FillRect(TRect(0, 0, 40, 20));
    DrawFrameEdges(edit, frame, untouched.Canvas(), false);
    EXPECT_EQ(untouched.Surface().GetPixel(0, 19), PixelOfColor(clLime)) << "no side, no edge";
}

TEST_F(FrameTest, AssigningADisabledFrameCopiesOnlyEnabledAndTransparent) {
    // Target gets values of its own that differ from the source's, so each check shows whether a
    // property was copied or kept.
    TwwEditFrame source(nullptr), target(nullptr);
    target.SetEnabled(true);
    target.SetNonFocusColor(clAqua);
    source.SetTransparent(true);
    source.SetNonFocusColor(clRed);
    source.SetFocusStyle(efsFrameBump);
    // Source was never enabled, so this also switches target off. The red colour and the bump
    // style stay behind, and target keeps aqua and its default box style.
    target.Assign(&source);
    EXPECT_FALSE(target.Enabled());
    EXPECT_TRUE(target.Transparent());
    EXPECT_EQ(target.NonFocusColor(), clAqua);
    EXPECT_EQ(target.FocusStyle(), efsFrameBox);
    // The second argument lifts that limit, so the look is copied even though source is still
    // disabled.
    target.AssignFrom(&source, true);
    EXPECT_EQ(target.NonFocusColor(), clRed) << "forced: everything";
    EXPECT_EQ(target.FocusStyle(), efsFrameBump);
}

TEST_F(FrameTest, ButtonEffectsSetTheButtonsLookByName) {
    TwwDBEdit* owner = NewEdit();
    auto* button = NewComponent<TSpeedButton>(Form);
    button->SetParent(Form);
    // A known starting value, so that a change seen later must come from the effects object.
    button->SetTransparent(false);
    TwwButtonEffects effects(owner, button);
    effects.SetFlat(true);
    EXPECT_TRUE(button->Flat());
    EXPECT_FALSE(button->Transparent()) << "flat alone leaves the button's own transparency";
    // Flat is cleared first, so the flat button found below can come only from the transparent
    // setting.
    effects.SetFlat(false);
    effects.SetTransparent(true);
    EXPECT_TRUE(button->Transparent());
    EXPECT_TRUE(button->Flat()) << "a transparent button is flat";
}

// The plain edit and the drop-down ones alike: each forgets a controller
// that is freed, and can be given another.
TEST_F(FrameTest, AControllersFrameIsCopiedByTheEditsThatNameIt) {
    // Make returns the common base type and builds a new control at each call, since the loop
    // needs two of every kind.
    struct TCase {
        const char* Name;
        std::function<TwwDBCustomEdit*()> Make;
    };
    const TCase Cases[] = {
        {"edit", [&]() -> TwwDBCustomEdit* { return NewEdit(); }},
        {"combo box", [&]() -> TwwDBCustomEdit* { return NewComponent<TwwDBComboBox>(Form); }},
        {"lookup dialog combo",
         [&]() -> TwwDBCustomEdit* { return NewComponent<TwwDBLookupComboDlg>(Form); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* controller = NewComponent<TwwController>(Form);
        controller->Frame()->SetEnabled(true);
        controller->Frame()->SetNonFocusColor(clInfoBk);
        TwwDBCustomEdit* first = C.Make();
        first->SetParent(Form);
        TwwDBCustomEdit* second = C.Make();
        second->SetParent(Form);
        first->SetController(controller);
        second->SetController(controller);
        EXPECT_TRUE(first->Frame()->Enabled());
        EXPECT_EQ(first->Frame()->NonFocusColor(), clInfoBk);
        EXPECT_EQ(first->BorderStyle(), bsNone);
        // Setting the controller also puts the edit in its list. The list must lose edits that are
        // freed, or it would hold pointers to dead controls.
        EXPECT_EQ(controller->ControlList()->Count(), 2);
        second->Free();
        EXPECT_EQ(controller->ControlList()->Count(), 1);
        // The controller goes first while an edit still names it. The edit's pointer must become
        // null, or its later use would reach freed memory.
        controller->Free();
        EXPECT_EQ(first->Controller(), nullptr);
        EXPECT_TRUE(first->Frame()->Enabled()) << "the copy stays";
        auto* next = NewComponent<TwwController>(Form);
        first->SetController(next);
        EXPECT_EQ(next->ControlList()->Count(), 1);
        // Both are freed here rather than left to the form, so the drop to 0 can be seen and the
        // next case starts without them.
        first->Free();
        EXPECT_EQ(next->ControlList()->Count(), 0);
        next->Free();
    }
}

// The radio group and the check box take their controller's frame as the
// edits do, and leave its list when freed.
TEST_F(FrameTest, ARadioGroupAndACheckBoxTakeTheirControllersFrame) {
    auto* controller = NewComponent<TwwController>(Form);
    controller->Frame()->SetEnabled(true);
    controller->Frame()->SetNonFocusColor(clInfoBk);
    auto* group = NewComponent<TwwRadioGroup>(Form);
    // The cast makes the compiler look up SetParent in TControl rather than in the radio group's
    // own class.
    static_cast<TControl*>(group)->SetParent(Form);
    auto* box = NewComponent<TwwCheckBox>(Form);
    box->SetParent(Form);
    group->SetController(controller);
    box->SetController(controller);
    EXPECT_EQ(group->Controller(), controller);
    EXPECT_TRUE(group->Frame()->Enabled());
    EXPECT_EQ(group->Frame()->NonFocusColor(), clInfoBk);
    EXPECT_EQ(box->Controller(), controller);
    EXPECT_TRUE(box->Frame()->Enabled());
    EXPECT_EQ(controller->ControlList()->Count(), 2);
    // The group leaves the list on its own; the count of 1 is the check box, which stays attached
    // until the fixture frees the form.
    group->Free();
    EXPECT_EQ(controller->ControlList()->Count(), 1);
}

// A radio group given another controller, or none, leaves the old one's list.
TEST_F(FrameTest, ARadioGroupMovedToAnotherControllerLeavesTheOldList) {
    auto* first = NewComponent<TwwController>(Form);
    auto* second = NewComponent<TwwController>(Form);
    auto* group = NewComponent<TwwRadioGroup>(Form);
    static_cast<TControl*>(group)->SetParent(Form);
    group->SetController(first);
    group->SetController(second);
    EXPECT_EQ(first->ControlList()->Count(), 0);
    // An index of 0 shows that the entry is this very group and that it comes first in the list.
    EXPECT_EQ(second->ControlList()->IndexOf(group), 0);
    // Null detaches the group, which must also clear its entry from the list.
    group->SetController(nullptr);
    EXPECT_EQ(second->ControlList()->Count(), 0);
}
