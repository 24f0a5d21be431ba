// The splitter of the record screens: read from form data without a
// controller, its panes' bounds, its frames and bar to the pixel, and the
// bar dragged with the mouse.
#include <gtest/gtest.h>

#include <string>

#include "OvcTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/ui/Grids.h"
#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcSplit.h"

namespace {

// A record screen: the grid in the left pane, a second splitter (one pane
// above the other, scaled) in the right one. No controller on the form.
const char* const RecordScreen = "object AlumnosForm: TForm\n"
                                 "  Left = 0\n"
                                 "  Top = 60\n"
                                 "  Width = 792\n"
                                 "  Height = 490\n"
                                 "  BorderStyle = bsNone\n"
                                 "  Color = clBtnFace\n"
                                 "  object OvcSplitter1: TOvcSplitter\n"
                                 "    Left = 0\n"
                                 "    Top = 0\n"
                                 "    Width = 792\n"
                                 "    Height = 490\n"
                                 "    Align = alClient\n"
                                 "    Color = clBtnFace\n"
                                 "    Ctl3D = True\n"
                                 "    ParentCtl3D = False\n"
                                 "    AllowResize = True\n"
                                 "    AutoScale = False\n"
                                 "    AutoUpdate = False\n"
                                 "    BorderStyle = bsNone\n"
                                 "    ColorLeft = clBlack\n"
                                 "    ColorRight = clBtnFace\n"
                                 "    Orientation = soVertical\n"
                                 "    Position = 237\n"
                                 "    ShowHandle = False\n"
                                 "    SplitterColor = clWindowText\n"
                                 "    SplitterSize = 3\n"
                                 "    object SPL1OvcSplitter1AlumnosForm: TOvcSection\n"
                                 "      Color = clBlack\n"
                                 "      object Grid: TStringGrid\n"
                                 "        Left = 0\n"
                                 "        Top = 0\n"
                                 "        Width = 234\n"
                                 "        Height = 487\n"
                                 "        Align = alClient\n"
                                 "      end\n"
                                 "    end\n"
                                 "    object SPL2OvcSplitter1AlumnosForm: TOvcSection\n"
                                 "      Color = clBtnFace\n"
                                 "      object OvcSplitter2: TOvcSplitter\n"
                                 "        Left = 0\n"
                                 "        Top = 0\n"
                                 "        Width = 552\n"
                                 "        Height = 490\n"
                                 "        Align = alClient\n"
                                 "        Color = clBtnFace\n"
                                 "        Ctl3D = True\n"
                                 "        AllowResize = True\n"
                                 "        AutoScale = True\n"
                                 "        AutoUpdate = False\n"
                                 "        BorderStyle = bsNone\n"
                                 "        ColorLeft = clBtnFace\n"
                                 "        ColorRight = clWhite\n"
                                 "        Orientation = soHorizontal\n"
                                 "        Position = 245\n"
                                 "        ShowHandle = False\n"
                                 "        SplitterColor = clWindowText\n"
                                 "        SplitterSize = 3\n"
                                 "        object SPL1OvcSplitter2AlumnosForm: TOvcSection\n"
                                 "          Color = clBtnFace\n"
                                 "        end\n"
                                 "        object SPL2OvcSplitter2AlumnosForm: TOvcSection\n"
                                 "          Color = clWhite\n"
                                 "        end\n"
                                 "      end\n"
                                 "    end\n"
                                 "  end\n"
                                 "end\n";

// Fixture shared by the tests below: it builds splitters and steers them with simulated mouse
// input. Its helpers take client coordinates of a control, while PixelAt reads pixels of the form,
// so the tests add the splitter's offset themselves. Show and the mouse calls leave work in the
// message queue; a test has to run the queue until idle before it looks at bounds or pixels, which
// Screen1, Press, Drag and Release do on their own.
class OvcSplitter : public OvcFormTest {
protected:
    // RecordScreen names its controls by class name, so TStringGrid has to be registered before
    // ReadForm meets the Grid object in the text.
    OvcSplitter() {
        RegisterStdControls();
        RegisterClass(TStringGrid::StaticClassInfo());
    }
    // Returns the form shown and settled: running the queue lets layout and painting finish, so
    // callers can compare bounds and pixels at once. A test that needs the state before the window
    // exists calls ReadForm itself instead.
    TForm* Screen1() {
        TForm* F = ReadForm(RecordScreen);
        F->Show();
        Ui.RunUntilIdle();
        return F;
    }
    // Joins the four values into one rectangle relative to the control's parent, so a single
    // comparison covers position and size. The last two arguments of Bounds are width and height,
    // not the right and bottom edges.
    static TRect BoundsOf(const TControl* C) { return Bounds(C->Left(), C->Top(), C->Width(), C->Height()); }
    // A plain splitter of 200 x 100 at (10, 10) of a form, bar at 100.
    TOvcSplitter* Plain(TForm* F) {
        // The order matters for the fraction: with the size set first and no window yet, position
        // 100 of width 200 is also kept as the fraction 0.5. The bar is 3 pixels by default and
        // covers x 100 to 102, which is 110 to 112 on the form.
        auto* s = NewComponent<TOvcSplitter>(F);
        s->SetName("Plain");
        s->SetBounds(10, 10, 200, 100);
        s->SetParent(F);
        s->SetPosition(100);
        return s;
    }
    // Moves the pointer to the spot before button 0 goes down there, so the splitter has already
    // seen the mouse at the place where the press arrives.
    void Press(TControl* C, int X, int Y) {
        TPoint p = C->ClientToScreen(TPoint(X, Y));
        InputMouseMove(p);
        InputMouseButton(0, true, p);
        Ui.RunUntilIdle();
    }
    // Only moves the pointer and leaves the button as it is. After Press this is a drag; without a
    // press it is plain hovering, which the cursor test relies on.
    void Drag(TControl* C, int X, int Y) {
        InputMouseMove(C->ClientToScreen(TPoint(X, Y)));
        Ui.RunUntilIdle();
    }
    // Lets the button go without moving the pointer first. A test that wants the bar at a new
    // place must call Drag before this.
    void Release(TControl* C, int X, int Y) {
        TPoint p = C->ClientToScreen(TPoint(X, Y));
        InputMouseButton(0, false, p);
        Ui.RunUntilIdle();
    }
};

TEST_F(OvcSplitter, ARecordScreenWithoutAControllerLoadsItsPanes) {
    TForm* F = Screen1();
    auto* outer = dynamic_cast<TOvcSplitter*>(F->FindComponent("OvcSplitter1"));
    auto* inner = dynamic_cast<TOvcSplitter*>(F->FindComponent("OvcSplitter2"));
    // These checks stop the test when a name or class does not match, since the lines after them
    // dereference both pointers.
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(outer->HandleAllocated());
    EXPECT_EQ(outer->Controller(), nullptr);
    ASSERT_EQ(outer->SectionCount(), 2) << "the streamed panes replace the two default ones";
    EXPECT_EQ(outer->GetSection(0)->Name(), "SPL1OvcSplitter1AlumnosForm");
    // Owner and parent differ on purpose here: the pane belongs to its splitter, while Grid,
    // though it sits inside that pane, belongs to the form. That is why the form's FindComponent
    // finds Grid and OvcSplitter2 by name however deeply they are nested.
    EXPECT_EQ(outer->GetSection(0)->Owner(), outer);
    EXPECT_EQ(outer->GetSection(0)->Color(), clBlack);
    EXPECT_EQ(F->FindComponent("Grid")->Owner(), F);
    EXPECT_EQ(dynamic_cast<TControl*>(F->FindComponent("Grid"))->Parent(), outer->GetSection(0));
    EXPECT_EQ(inner->Parent(), outer->GetSection(1));

    // Ctl3D insets a pane 2 pixels at the top and left and 1 at the bottom
    // and right; a pane that holds a splitter is not inset.
    EXPECT_EQ(outer->Position(), 237);
    // With the bar at 237 the left pane is 237 - 2 - 1 = 234 wide and 490 - 2 - 1 = 487 high. The
    // right pane holds OvcSplitter2, so it starts directly after the bar at 237 + 3 = 240 and
    // takes the remaining 792 - 240 = 552.
    EXPECT_EQ(BoundsOf(outer->GetSection(0)), Bounds(2, 2, 234, 487));
    EXPECT_EQ(BoundsOf(outer->GetSection(1)), Bounds(240, 0, 552, 490));
    EXPECT_EQ(BoundsOf(inner), Bounds(0, 0, 552, 490));
    EXPECT_EQ(BoundsOf(inner->GetSection(0)), Bounds(2, 2, 549, 245 - 3));
    // The lower pane begins below the bar and its own inset, 245 + 3 + 2 = 250, and is 490 - 245 -
    // 3 - 3 = 239 high: the last two subtractions are the bar and the inset of 2 + 1 pixels.
    EXPECT_EQ(BoundsOf(inner->GetSection(1)), Bounds(2, 245 + 3 + 2, 549, 490 - 245 - 3 - 3));
}

// Walks one splitter through both settings of Ctl3D and both orientations. Neither pane holds a
// splitter, so unlike in the record screen both are inset when Ctl3D is on.
TEST_F(OvcSplitter, PaneBoundsFollowTheTable) {
    TForm* F = NewPlainForm("F", 800, 500);
    auto* s = NewComponent<TOvcSplitter>(F);
    s->SetBounds(0, 0, 792, 490);
    s->SetParent(F);
    s->SetPosition(237);
    F->Show();
    Ui.RunUntilIdle();
    struct Case {
        bool Ctl3D;
        TSplitterOrientation Orientation;
        TRect First, Second;
    } cases[] = {
        {true, soVertical, Bounds(2, 2, 234, 487), Bounds(242, 2, 549, 487)},
        {true, soHorizontal, Bounds(2, 2, 789, 234), Bounds(2, 242, 789, 247)},
        {false, soVertical, Bounds(0, 0, 237, 490), Bounds(240, 0, 552, 490)},
        {false, soHorizontal, Bounds(0, 0, 792, 237), Bounds(0, 240, 792, 250)},
    };
    // The position stays 237 throughout and is measured along x or y depending on the orientation.
    // For the second pane, vertical with Ctl3D, left is 237 + 3 + 2 = 242 and width 792 - 237 - 3
    // - 3 = 549; without Ctl3D they are 240 and 552.
    for (const Case& c : cases) {
        s->SetCtl3D(c.Ctl3D);
        s->SetOrientation(c.Orientation);
        Ui.RunUntilIdle();
        EXPECT_EQ(BoundsOf(s->GetSection(0)), c.First) << c.Ctl3D << " " << c.Orientation;
        EXPECT_EQ(BoundsOf(s->GetSection(1)), c.Second) << c.Ctl3D << " " << c.Orientation;
    }
    // The last case left the splitter horizontal, so the limit comes from the height: 490 less the
    // bar of 3 and 2 more pixels is 485. At the other end the position stops at 1, not 0.
    s->SetPosition(5000);
    EXPECT_EQ(s->Position(), 490 - 3 - 2);
    s->SetPosition(0);
    EXPECT_EQ(s->Position(), 1);
}

TEST_F(OvcSplitter, FramesAndBarAreDrawnLineByLine) {
    TForm* F = Screen1();
    // Each sunken frame is three lines of three points; lines leave out their end point.
    const int P = 237, S = 3, CW = 792, CH = 490;
    auto px = [&](int X, int Y) { return PixelAt(F, X, Y); };
    const uint32_t light = PixelOfColor(clBtnHighlight), dark = PixelOfColor(clBtnShadow), black = 0,
                   face = PixelOfColor(clBtnFace);
    // The light line runs along the bottom row and up the column just before the bar, x = 236. The
    // dark and black lines take the first two rows and columns, which leaves x 2 to 235 and y 2 to
    // 488 for the pane: the 234 x 487 that the bounds tests expect.
    for (int y : {1, 100, CH - 1}) EXPECT_EQ(px(P - 1, y), light) << y;
    for (int x : {0, 100, P - 2}) EXPECT_EQ(px(x, CH - 1), light) << x;
    EXPECT_EQ(px(P - 1, 0), dark) << "the end point of the light line belongs to the top line";
    for (int y : {1, 200, CH - 2}) EXPECT_EQ(px(0, y), dark) << y;
    for (int x : {0, 100, P - 1}) EXPECT_EQ(px(x, 0), dark) << x;
    for (int y : {2, 200, CH - 2}) EXPECT_EQ(px(1, y), black) << y;
    for (int x : {1, 100, P - 2}) EXPECT_EQ(px(x, 1), black) << x;
    for (int x = P; x < P + S; ++x)
        for (int y : {0, 245, CH - 1}) EXPECT_EQ(px(x, y), face) << x << "," << y << ": the bar";
    // The right pane holds a splitter: no frame of its own, the inner splitter's frames instead.
    const int X0 = P + S, IP = 245, ICW = CW - P - S;
    // The inner splitter fills the right pane from x = 240, so its coordinates are shifted by X0,
    // while y needs no shift. Its right edge is 240 + 552 - 1 = 791, the last column of the form.
    EXPECT_EQ(px(X0 + ICW - 1, 100), light) << "the inner top pane's right edge";
    EXPECT_EQ(px(X0 + 100, IP - 1), light) << "the inner top pane's bottom edge";
    EXPECT_EQ(px(X0 + 0, 100), dark);
    EXPECT_EQ(px(X0 + 1, 100), black);
    for (int y = IP; y < IP + S; ++y) EXPECT_EQ(px(X0 + 200, y), face) << y << ": the inner bar";
    // The lower frame starts at y = 245 + 3 = 248 with the dark row, followed by the black one at
    // 249; the pane itself begins at 250, so the sample at 258 lies well inside it.
    EXPECT_EQ(px(X0 + 0, IP + S), dark) << "the inner bottom pane's frame starts under the bar";
    EXPECT_EQ(px(X0 + 100, IP + S + 1), black);
    EXPECT_EQ(px(X0 + 100, CH - 1), light);
    EXPECT_EQ(px(X0 + 100, IP + S + 10), PixelOfColor(clWhite)) << "the inner bottom pane in its colour";
}

TEST_F(OvcSplitter, WithoutCtl3DOnlyTheBarIsDrawnInItsColour) {
    TForm* F = NewPlainForm("F");
    // Form, bar and pane get three different colours, so a pixel that shows the wrong one of them
    // tells which part was drawn too far or not far enough.
    F->SetColor(clWhite);
    TOvcSplitter* s = Plain(F);
    s->SetCtl3D(false);
    s->SetSplitterColor(clRed);
    s->GetSection(0)->SetColor(clLime);
    F->Show();
    Ui.RunUntilIdle();
    // The splitter stands at (10, 10), so the bar's columns 100 to 102 are 110 to 112 on the form.
    // Without Ctl3D there is no inset, and the pane's colour must reach 109 and also fill the top
    // left corner.
    for (int x = 100; x < 103; ++x) EXPECT_EQ(PixelAt(F, 10 + x, 50), PixelOfColor(clRed)) << x;
    EXPECT_EQ(PixelAt(F, 10 + 99, 50), PixelOfColor(clLime)) << "the pane reaches the bar";
    EXPECT_EQ(PixelAt(F, 10 + 0, 10 + 0), PixelOfColor(clLime));
}

TEST_F(OvcSplitter, TheHandleStandsInTheMiddleOfTheBar) {
    TForm* F = NewPlainForm("F");
    TOvcSplitter* s = Plain(F);
    s->SetShowHandle(true);
    F->Show();
    const uint32_t white = 0xFFFFFF, grey = 0x808080;
    // Runs the queue before each reading, so a change of property made just before is painted by
    // then, and turns the splitter's coordinates into the form's.
    auto at = [&](int X, int Y) {
        Ui.RunUntilIdle();
        return PixelAt(F, 10 + X, 10 + Y);
    };
    // Vertical with Ctl3D: M = 100 + 3 div 2, D = 2; x from M + D - 2 to
    // M + D, y from 100 div 3 to 2 x (100 div 3); lit at the left and top.
    const int m = 101, d = 2, top = 33, bottom = 66;
    // With these numbers the handle's left side is at x = 101, its right side at 103, and the
    // bar's colour shows between them at 102. It is lit at the left and top and shaded at the
    // right and bottom, so it looks raised.
    EXPECT_EQ(at(m + d - 2, 50), white) << "left side";
    EXPECT_EQ(at(m + d - 1, top), white) << "top side";
    EXPECT_EQ(at(m + d, 50), grey) << "right side";
    EXPECT_EQ(at(m + d - 1, bottom), grey) << "bottom side";
    EXPECT_EQ(at(m + d - 1, 50), PixelOfColor(s->Color())) << "the bar inside";
    // Horizontal without Ctl3D: M = 50 + 1, D = 1; x from 200 div 3 to 2 x (200 div 3).
    s->SetCtl3D(false);
    // Turned, the handle spans rows 50 to 52 and columns 66 to 132. Its sides are sampled at row
    // 51, between the top and bottom lines.
    s->SetOrientation(soHorizontal);
    s->SetPosition(50);
    const int hm = 51, hd = 1, left = 66, right = 132;
    EXPECT_EQ(at(100, hm - 2 + hd), white) << "top side";
    EXPECT_EQ(at(left, hm - 1 + hd), white) << "left side";
    EXPECT_EQ(at(100, hm + hd), grey) << "bottom side";
    EXPECT_EQ(at(right, hm - 1 + hd), grey) << "right side";
}

TEST_F(OvcSplitter, TheCursorShowsAtSplitterSizeButADragStartsOnlyNearer) {
    TForm* F = NewPlainForm("F");
    TOvcSplitter* s = Plain(F);
    F->Show();
    Ui.RunUntilIdle();
    // No button is down, so this only hovers. 97 and 103 are both 3 pixels from the bar's
    // position, exactly SplitterSize, and still count as near; 104 is one too far.
    for (int x : {97, 103}) {
        Drag(s, x, 50);
        EXPECT_EQ(Ui.CursorShown(), crHSplit) << x;
    }
    Drag(s, 104, 50);
    EXPECT_NE(Ui.CursorShown(), crHSplit);
    // The distance that shows the cursor is not enough to start a drag: a press has to be nearer
    // than SplitterSize. At 103 the distance is 3 and nothing moves, whereas the ghost bar test
    // presses at 102 and does drag.
    Press(s, 103, 50);
    Drag(s, 150, 50);
    EXPECT_EQ(s->Position(), 100) << "pressed three pixels away: no drag";
    Release(s, 150, 50);
    EXPECT_EQ(s->Position(), 100);
    s->SetOrientation(soHorizontal);
    s->SetPosition(50);
    Drag(s, 30, 53);
    EXPECT_EQ(Ui.CursorShown(), crVSplit);
}

TEST_F(OvcSplitter, TheGhostBarIsInvertedAndInvertedBack) {
    TForm* F = NewPlainForm("F");
    TOvcSplitter* s = Plain(F);
    F->Show();
    Ui.RunUntilIdle();
    // Taken before the press as the reference for the comparisons below: a band inverted once
    // shows the complement of these pixels, one inverted twice shows them again.
    const TSurface before = Ui.Picture(F);
    auto at = [&](const TSurface& Picture, int X, int Y) { return Picture.GetPixel(10 + X, 10 + Y); };
    Press(s, 102, 50);
    // The capture keeps mouse moves coming to the splitter while the pointer is over its panes.
    // Without it the drag below would prove nothing, so the test stops here if it is missing.
    ASSERT_EQ(GetCapture(), s->Handle());
    TSurface ghost = Ui.Picture(F);
    // The band begins at the pointer and is 3 - 1 = 2 pixels wide, x 102 and 103. The mask keeps
    // the three colour bytes, since the complement also sets the top byte.
    for (int x : {102, 103}) EXPECT_EQ(at(ghost, x, 50), ~at(before, x, 50) & 0xFFFFFF) << x;
    EXPECT_EQ(at(ghost, 104, 50), at(before, 104, 50)) << "a band of SplitterSize - 1 pixels";
    Drag(s, 150, 60);
    TSurface moved = Ui.Picture(F);
    for (int x : {102, 103})
        EXPECT_EQ(at(moved, x, 50), at(before, x, 50)) << x << ": inverted twice, restored";
    for (int y : {0, 99}) EXPECT_EQ(at(moved, 150, y), ~at(before, 150, y) & 0xFFFFFF) << "the whole height";
    // Position follows the pointer during the drag, although the panes are not laid out yet: the
    // first one still has 100 - 3 = 97 pixels. Code that reads Position in mid drag sees a value
    // the panes do not show.
    EXPECT_EQ(s->Position(), 150);
    EXPECT_EQ(s->GetSection(0)->Width(), 100 - 3) << "the panes wait for the release";
    Release(s, 150, 60);
    EXPECT_EQ(GetCapture(), nullptr);
    // The release lays out the panes, 150 - 3 = 147 for the first, and stores 150 / 200 = 0.75 as
    // the new fraction, so a later scaled resize starts from where the user left the bar.
    EXPECT_EQ(s->GetSection(0)->Width(), 150 - 3);
    EXPECT_DOUBLE_EQ(s->Fraction(), 150.0 / 200);
    TSurface after = Ui.Picture(F);
    EXPECT_EQ(at(after, 150, 50), PixelOfColor(s->Color())) << "the bar, drawn again at its place";
}

TEST_F(OvcSplitter, AutoUpdateMovesTheBarLive) {
    TForm* F = NewPlainForm("F");
    TOvcSplitter* s = Plain(F);
    s->SetAutoUpdate(true);
    F->Show();
    Ui.RunUntilIdle();
    // Kept for an exact comparison at the end: the bar finishes at 60 of 200, which would be 0.3,
    // but the stored fraction has to remain what it was before the drag.
    const double fraction = s->Fraction();
    Press(s, 101, 50);
    Drag(s, 60, 50);
    EXPECT_EQ(s->Position(), 60);
    EXPECT_EQ(s->GetSection(0)->Width(), 60 - 3) << "the panes follow during the drag";
    EXPECT_EQ(PixelAt(F, 10 + 61, 50), PixelOfColor(s->Color())) << "the bar at its new place";
    Release(s, 60, 50);
    EXPECT_EQ(s->Fraction(), fraction) << "a live drag leaves the fraction";
}

TEST_F(OvcSplitter, AutoScaleKeepsTheFractionOnResize) {
    TForm* F = ReadForm(RecordScreen);
    auto* inner = dynamic_cast<TOvcSplitter*>(F->FindComponent("OvcSplitter2"));
    // The fraction is already there after reading, before the form is shown: 245 of the 490 pixels
    // of height.
    EXPECT_DOUBLE_EQ(inner->Fraction(), 245.0 / 490);
    F->Show();
    Ui.RunUntilIdle();
    // The form has no border and its children fill it, so the inner splitter gets the full 300
    // pixels and its bar moves to 0.5 x 300 = 150.
    F->SetBounds(0, 60, 792, 300);
    Ui.RunUntilIdle();
    EXPECT_EQ(inner->Height(), 300);
    EXPECT_EQ(inner->Position(), 150);
    // The window exists now, so this moves the bar but keeps the fraction at 0.5. The next resize
    // therefore gives 0.5 x 600 = 300, not the 100 / 300 of the position set here.
    inner->SetPosition(100);
    F->SetBounds(0, 60, 792, 600);
    Ui.RunUntilIdle();
    EXPECT_EQ(inner->Position(), 300) << "a position set in code leaves the fraction";
    auto* outer = dynamic_cast<TOvcSplitter*>(F->FindComponent("OvcSplitter1"));
    EXPECT_EQ(outer->Position(), 237) << "without AutoScale the bar stays";
}

// A height of 0 gives nothing to divide the position by. The 40 is kept as read, the fraction
// stays at 0.5, and the first real height of 120 puts the bar at 60.
TEST_F(OvcSplitter, APositionReadBeforeASizeLeavesTheFraction) {
    TForm* F = ReadForm("object F: TForm\n"
                        "  object S: TOvcSplitter\n"
                        "    Height = 0\n"
                        "    Orientation = soHorizontal\n"
                        "    Position = 40\n"
                        "  end\n"
                        "end\n");
    auto* s = dynamic_cast<TOvcSplitter*>(F->FindComponent("S"));
    EXPECT_EQ(s->Position(), 40);
    EXPECT_DOUBLE_EQ(s->Fraction(), 0.5);
    s->SetParent(F);
    s->SetBounds(0, 0, 100, 120);
    EXPECT_EQ(s->Position(), 60) << "scaled by the fraction it kept";
}

// A position set in code before the splitter has its window is kept as the
// fraction of the splitter's size too, which the bar keeps when the splitter
// is sized later.
TEST_F(OvcSplitter, APositionSetBeforeTheWindowBecomesTheFraction) {
    TForm* F = NewPlainForm("F");
    auto* s = NewComponent<TOvcSplitter>(F);
    s->SetBounds(10, 10, 200, 100);
    s->SetParent(F);
    // The rule tested here holds only while there is no window: 80 of 200 becomes the fraction
    // 0.4, and the width of 400 later puts the bar at 160. With a window, a position set in code
    // would leave the fraction alone.
    ASSERT_FALSE(s->HandleAllocated());
    s->SetPosition(80);
    EXPECT_EQ(s->Position(), 80);
    EXPECT_DOUBLE_EQ(s->Fraction(), 0.4);
    F->Show();
    Ui.RunUntilIdle();
    s->SetBounds(10, 10, 400, 100);
    Ui.RunUntilIdle();
    EXPECT_EQ(s->Position(), 160);
}

// A bar set at 0 or before the left edge, before the splitter has its window,
// stands at 1 as it does afterwards; the panes are laid out from there.
TEST_F(OvcSplitter, ABarSetBeforeTheEdgeStandsAtOne) {
    TForm* F = NewPlainForm("F");
    auto* s = NewComponent<TOvcSplitter>(F);
    s->SetBounds(10, 10, 200, 100);
    s->SetParent(F);
    s->SetCtl3D(false);
    ASSERT_FALSE(s->HandleAllocated());
    for (int at : {0, -5}) {
        s->SetPosition(at);
        EXPECT_EQ(s->Position(), 1) << at;
    }
    F->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(s->Position(), 1);
    // The first pane is one pixel wide, and the second starts after the bar at 1 + 3 = 4 with the
    // remaining 200 - 4 = 196. Ctl3D is off, so no inset hides these numbers.
    EXPECT_EQ(BoundsOf(s->GetSection(0)), Bounds(0, 0, 1, 100));
    EXPECT_EQ(BoundsOf(s->GetSection(1)), Bounds(4, 0, 196, 100));
}

// The bar follows a drag to the far edge and stops where the second pane
// keeps its two pixels; the mouse past the edges moves nothing.
TEST_F(OvcSplitter, ABarDraggedToTheEdgeStopsBeforeIt) {
    TForm* F = NewPlainForm("F");
    TOvcSplitter* s = Plain(F);
    F->Show();
    Ui.RunUntilIdle();
    Press(s, 101, 50);
    // The steps run in one drag, so their order counts. A pointer at 200 still moves the bar, up
    // to 200 - 3 - 2 = 195, and 0 brings it to 1. After that 201 and -1 lie outside and are
    // ignored: if 201 were limited like 200, the bar would jump back to 195.
    struct Step {
        int X, Position;
    } steps[] = {{150, 150}, {200, 200 - 3 - 2}, {120, 120}, {0, 1}, {201, 1}, {-1, 1}};
    for (const Step& step : steps) {
        Drag(s, step.X, 50);
        EXPECT_EQ(s->Position(), step.Position) << step.X;
    }
    Release(s, 0, 50);
}

}  // namespace
