// Captions with effects, drawn with a pinned font: every pass is compared, by
// position, with the canvas's own text drawn at the place worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "buttons/fcHelpers.h"
#include "buttons/fcText.h"
#include "platform/gfx/Bitmap.h"

namespace {

using TInk = std::set<std::pair<int, int>>;

TInk InkOf(const TBitmap& B, uint32_t Pixel) {
    TInk Out;
    // Only an exact colour match counts. The result is a set of positions, so two drawings in
    // different colours can still be compared point by point.
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            if (B.Surface().GetPixel(x, y) == Pixel) Out.insert({x, y});
    return Out;
}

TInk Shifted(const TInk& Ink, int Dx, int Dy) {
    TInk Out;
    for (auto [x, y] : Ink) Out.insert({x + Dx, y + Dy});
    return Out;
}

bool Within(const TInk& Part, const TInk& Whole) {
    // An empty part lies within anything, so the tests that use this also check that the ink is
    // there or that the passes add up to the expected whole.
    for (const auto& P : Part)
        if (!Whole.count(P)) return false;
    return true;
}

// A caption on a lime 200 by 100 bitmap, in black bold Arial 16 pixels high.
struct TCaption {
    TBitmap Bmp{200, 100};
    TFont Font;
    bool Enabled = true;
    // Adjusted counts the notices that the extent may have changed, Invalidated those that ask for
    // a new drawing; the tests compare them before and after a setter.
    int Adjusted = 0, Invalidated = 0;
    // Text comes last because it is given the font and the canvas of the members above: it is made
    // after them and destroyed before them. Its functions read this object when they are called,
    // so a test can still change Enabled after construction. They hold its address, so a TCaption
    // must not be copied.
    TfcCaptionText Text{[this] { return Enabled; }, [this] { ++Adjusted; }, [this] { ++Invalidated; }, &Font,
                        Bmp.Canvas()};
    TCaption() {
        Font.SetName("Arial");
        // A negative height asks for the height of the characters, a positive one for that of the
        // whole cell.
        Font.SetHeight(-16);
        Font.SetStyle({fsBold});
        Font.SetColor(clBlack);
        Bmp.Canvas()->Brush()->SetColor(clLime);
        Bmp.Canvas()->FillRect(TRect(0, 0, 200, 100));
        // The brush is cleared only after the fill, which needs the solid lime. From here on text
        // leaves the ground between its strokes alone, so each colour found is one that a pass has
        // drawn.
        Bmp.Canvas()->Brush()->SetStyle(bsClear);
    }
    void Draw(const AnsiString& Caption, TRect Layout = TRect(10, 10, 190, 90)) {
        Text.SetText(Caption);
        Text.LayoutRect = Layout;
        Text.Draw();
    }
    // The canvas's own drawing of one line at (X, Y) in this font.
    TInk Reference(std::string_view Line, int X, int Y, int Rotation = 0) {
        TBitmap R(200, 100);
        R.Canvas()->Font()->Assign(&Font);
        // The orientation is counted in tenths of a degree, so 90 degrees is passed as 900.
        R.Canvas()->Font()->SetOrientation(Rotation * 10);
        R.Canvas()->SetBkMode(TRANSPARENT);
        TRect At(X, Y, X + 200, Y + 100);
        R.Canvas()->DrawText(Line, At, DT_NOCLIP);
        // The reference is black on a fresh bitmap whatever colours the caption uses, so the same
        // positions also serve to check a pass in red or blue.
        return InkOf(R, 0x000000);
    }
    // The caption set for measuring on the bitmap in a layout of 500 by 500,
    // and its plain size.
    TSize Measured(const AnsiString& Caption) {
        Text.TargetCanvas = Bmp.Canvas();
        // The layout is far larger than the captions measured here, so wrapping and clipping do
        // not touch the extents.
        Text.LayoutRect = TRect(0, 0, 500, 500);
        Bmp.Canvas()->Font()->Assign(&Font);
        Text.SetText(Caption);
        return Measure(Caption);
    }
    TSize Measure(std::string_view Line) {
        // One pixel is enough, as TextExtent does not depend on the bitmap's size. A separate
        // canvas leaves the caption's own font and state undisturbed.
        TBitmap M(1, 1);
        M.Canvas()->Font()->Assign(&Font);
        return M.Canvas()->TextExtent(Line);
    }
};

// Surface pixels hold red in the high byte, the reverse of TColor, so text set to clRed is looked
// for as 0xFF0000.
const uint32_t Red = 0xFF0000, Blue = 0x0000FF, Black = 0;

TEST(fcCaptionText, RotationIsKeptWithinATurn) {
    TCaption C;
    struct {
        int Set, Kept;
    } Cases[] = {{450, 90}, {-90, 270}, {-360, 360}, {720, 0}, {30, 30}};
    for (auto K : Cases) {
        // Whole turns are dropped, and a negative angle then has 360 added: 450 becomes 90 and -90
        // becomes 270. That is why -360 is kept as 360 while 720 is kept as 0.
        C.Text.SetRotation(K.Set);
        EXPECT_EQ(C.Text.Rotation(), K.Kept) << K.Set;
    }
    int Adjusted = C.Adjusted;
    C.Text.SetRotation(30);
    // Rotation differs here from the setters in the table of SettersTellTheOwnerWhatChanged, which
    // do not ask for a new drawing when given the value they already have.
    EXPECT_EQ(C.Adjusted, Adjusted + 1) << "set again: the extent is reported again";
    // 360 draws like 0.
    TCaption Full, None;
    // The angle is kept as 360, so the two captions differ in their state and must still put black
    // on the same points.
    Full.Text.SetRotation(-360);
    Full.Draw("Salir");
    None.Draw("Salir");
    EXPECT_EQ(InkOf(Full.Bmp, Black), InkOf(None.Bmp, Black));
}

TEST(fcCaptionText, MeasuresWithoutAcceleratorsAndStacksLinesWithTheirSpacing) {
    TCaption C;
    // MeasureText is called here without a Draw before it, so the test supplies the canvas and its
    // font itself.
    C.Text.TargetCanvas = C.Bmp.Canvas();
    C.Bmp.Canvas()->Font()->Assign(&C.Font);
    C.Text.SetText("&Salir");
    EXPECT_EQ(C.Text.MeasureText().cx, C.Measure("Salir").cx);
    // Without options the ampersand is an ordinary character: it is measured, and DT_NOPREFIX
    // keeps the canvas from reading it as an accelerator mark.
    C.Text.SetOptions({});
    EXPECT_EQ(C.Text.MeasureText().cx, C.Measure("&Salir").cx);
    EXPECT_TRUE(C.Text.DrawFlags & DT_NOPREFIX);
    C.Text.SetText("A\r\nB");
    int H = C.Measure("A").cy;
    // The spacing lies between lines and not after the last one, so two lines have one gap, 5
    // pixels unless set otherwise.
    EXPECT_EQ(C.Text.MeasureText().cy, 2 * H + 5);
    C.Text.SetLineSpacing(2);
    EXPECT_EQ(C.Text.MeasureText().cy, 2 * H + 2);
    C.Text.SetText("Salir\r\nNo");
    EXPECT_EQ(C.Text.MeasureText().cx, C.Measure("Salir").cx) << "as wide as the widest line";
    C.Text.SetText("");
    EXPECT_EQ(C.Text.MeasureText().cx, 0);
    // An empty caption has no height either; it does not count as one blank line.
    EXPECT_EQ(C.Text.MeasureText().cy, 0);
}

TEST(fcCaptionText, ExtentsGrowWithEffectsAndTurnWithTheText) {
    TCaption C;
    TSize Plain = C.Measured("Todos");
    EXPECT_EQ(C.Text.GetExtent(false).cx, Plain.cx);
    C.Text.Shadow()->SetEnabled(true);
    C.Text.Shadow()->SetXOffset(8);
    C.Text.Shadow()->SetYOffset(4);
    EXPECT_EQ(C.Text.GetExtent(false).cx, Plain.cx + 8);
    EXPECT_EQ(C.Text.GetExtent(false).cy, Plain.cy + 4);
    // Each effect is switched off before the next is measured, so that every sum below starts from
    // the plain size.
    C.Text.Shadow()->SetEnabled(false);
    C.Text.SetStyle(fclsOutline);
    // The outline adds one pixel on either side, hence 2.
    EXPECT_EQ(C.Text.GetExtent(false).cx, Plain.cx + 2);
    C.Text.SetStyle(fclsDefault);
    C.Text.ExtrudeEffects()->SetEnabled(true);
    C.Text.ExtrudeEffects()->SetDepth(3);
    C.Text.ExtrudeEffects()->SetOrientation(fcTop);
    EXPECT_EQ(C.Text.GetExtent(false).cx, Plain.cx);
    // An extrusion straight up takes room on one axis only: the depth of 3 goes to the height and
    // the width stays plain.
    EXPECT_EQ(C.Text.GetExtent(false).cy, Plain.cy + 3);
    C.Text.ExtrudeEffects()->SetEnabled(false);
    C.Text.SetRotation(90);
    // After a quarter turn the width and the height change places.
    EXPECT_EQ(C.Text.GetExtent(false).cx, Plain.cy);
    EXPECT_EQ(C.Text.GetExtent(false).cy, Plain.cx);
    // The argument decides about clipping: true cuts the extent to this 10 by 12 rectangle, while
    // the calls above pass false and get the full size.
    C.Text.LayoutRect = TRect(0, 0, 10, 12);
    EXPECT_EQ(C.Text.GetExtent(true).cx, 10) << "clipped to the layout rectangle";
    EXPECT_EQ(C.Text.GetExtent(true).cy, 12);
}

// With an extrusion, a shadow of (8, 4) keeps its offset only on the axes
// where the extrusion trails towards the shadow's side or runs level; on the
// others the copies already take that room. A level axis counts as trailing
// towards the positive side.
TEST(fcCaptionText, AShadowWithAnExtrusionKeepsTheAxesThatTrailItsWay) {
    TCaption C;
    const TSize Plain = C.Measured("Todos");
    C.Text.Shadow()->SetEnabled(true);
    C.Text.Shadow()->SetXOffset(8);
    C.Text.Shadow()->SetYOffset(4);
    C.Text.ExtrudeEffects()->SetEnabled(true);
    C.Text.ExtrudeEffects()->SetDepth(3);
    struct {
        TfcOrientation Orientation;
        TPoint Shadow;  // the shadow's share of the extent
        TSize Extrusion;
    } Cases[] = {
        {fcTopLeft, {8, 4}, {3, 3}},     {fcTopRight, {0, 4}, {3, 3}}, {fcBottomLeft, {8, 0}, {3, 3}},
        {fcBottomRight, {0, 0}, {3, 3}}, {fcTop, {8, 4}, {0, 3}},      {fcRight, {0, 4}, {3, 0}},
        {fcLeft, {8, 4}, {3, 0}},        {fcBottom, {8, 0}, {0, 3}},
    };
    for (const auto& K : Cases) {
        C.Text.ExtrudeEffects()->SetOrientation(K.Orientation);
        // GetOffset gives the share left over beside the present extrusion, not the stored 8 and
        // 4, so it changes with the orientation although the shadow is not touched in this loop.
        EXPECT_EQ(C.Text.Shadow()->GetOffset(), K.Shadow) << int(K.Orientation);
        TSize E = C.Text.GetExtent(false);
        EXPECT_EQ(E.cx, Plain.cx + K.Extrusion.cx + K.Shadow.x) << int(K.Orientation);
        // For fcTopRight the width grows by 3 + 0 and the height by 3 + 4; for fcTop the width
        // grows by 0 + 8 and the height by 3 + 4.
        EXPECT_EQ(E.cy, Plain.cy + K.Extrusion.cy + K.Shadow.y) << int(K.Orientation);
    }
}

TEST(fcCaptionText, ALoweredCaptionIsShadeUpLeftLightDownRightThenText) {
    TCaption C;
    C.Text.SetStyle(fclsLowered);
    C.Text.SetShadeColor(clBlue);
    C.Text.SetHighlightColor(clRed);
    C.Text.SetAlignment(taCenter);
    C.Text.SetVAlignment(vaVCenter);
    C.Draw("&Todos");
    // Centred in (10, 10, 190, 90).
    TSize S = C.Measure("Todos");
    // The layout's middle is ((10 + 190) / 2, (10 + 90) / 2) = (100, 50), and half the text's size
    // is taken off with whole-number division. Another rounding would move the ink by a pixel and
    // fail the comparison.
    TInk Text = C.Reference("&Todos", 100 - S.cx / 2, 50 - S.cy / 2);
    // Black must match exactly because the text is drawn last. The two passes under it are partly
    // covered, so they can only be checked as parts of their shifted shapes.
    EXPECT_EQ(InkOf(C.Bmp, Black), Text);
    EXPECT_TRUE(Within(InkOf(C.Bmp, Blue), Shifted(Text, -1, -1)));
    EXPECT_TRUE(Within(InkOf(C.Bmp, Red), Shifted(Text, 1, 1)));
    // The three inks together must equal the text and its two shifted copies. This closes the gap
    // that the checks above leave: a pass that is missing points, apart from those covered by
    // another, would fail here.
    TInk All = Text;
    for (auto& P : Shifted(Text, -1, -1)) All.insert(P);
    for (auto& P : Shifted(Text, 1, 1)) All.insert(P);
    TInk Drawn = InkOf(C.Bmp, Black);
    for (auto& P : InkOf(C.Bmp, Blue)) Drawn.insert(P);
    for (auto& P : InkOf(C.Bmp, Red)) Drawn.insert(P);
    EXPECT_EQ(Drawn, All);

    TCaption NoLight;
    NoLight.Text.SetStyle(fclsLowered);
    NoLight.Text.SetShadeColor(clBlue);
    NoLight.Text.SetHighlightColor(clNone);
    NoLight.Draw("Todos");
    EXPECT_FALSE(InkOf(NoLight.Bmp, Blue).empty());
    // The low 24 bits of clNone are those of white, so a pass drawn in it by mistake would leave
    // white points on the lime ground.
    EXPECT_TRUE(InkOf(NoLight.Bmp, 0xFFFFFF).empty()) << "no lower pass in the none colour";
}

TEST(fcCaptionText, ADisabledPlainCaptionIsDrawnLoweredInTheDisabledColours) {
    TCaption C;
    C.Enabled = false;
    C.Text.DisabledColors()->SetHighlightColor(clRed);
    C.Text.DisabledColors()->SetShadeColor(clBlue);
    // The caption's own shade is yellow only so that its use would be noticed: while disabled, the
    // colours must come from DisabledColors.
    C.Text.SetShadeColor(clYellow);
    C.Draw("Salir");
    TInk Text = C.Reference("Salir", 10, 10);
    // The text matches exactly, so it is drawn after the red highlight, which keeps only the
    // points one down and right that the text does not cover.
    EXPECT_EQ(InkOf(C.Bmp, Blue), Text) << "the text in the disabled shade colour";
    EXPECT_TRUE(Within(InkOf(C.Bmp, Red), Shifted(Text, 1, 1)));
    EXPECT_FALSE(InkOf(C.Bmp, Red).empty());
    EXPECT_TRUE(InkOf(C.Bmp, 0xFFFF00).empty()) << "no upper pass while disabled";
}

TEST(fcCaptionText, AShadowIsDrawnAtItsFullOffset) {
    TCaption C;
    C.Text.Shadow()->SetEnabled(true);
    C.Text.Shadow()->SetXOffset(8);
    C.Text.Shadow()->SetYOffset(4);
    C.Text.Shadow()->SetColor(clBlue);
    C.Draw("Salir");
    TInk Text = C.Reference("Salir", 10, 10);
    EXPECT_EQ(InkOf(C.Bmp, Black), Text);
    TInk Shadow = InkOf(C.Bmp, Blue);
    EXPECT_TRUE(Within(Shadow, Shifted(Text, 8, 4)));
    // A point has one colour, so the counts of blue and black add up without overlap. If they
    // equal the size of the text joined with its shifted copy, the shadow is complete except where
    // the text lies over it.
    EXPECT_EQ(Shadow.size() + InkOf(C.Bmp, Black).size(), [&] {
        TInk U = Text;
        for (auto& P : Shifted(Text, 8, 4)) U.insert(P);
        return U.size();
    }());
}

// The extrusion's copies trail 1 to Depth steps behind the text, the far
// one first, and stay inside the room the extent reserves.
TEST(fcCaptionText, ExtrusionCopiesTrailBehindTheTextInsideItsExtent) {
    for (TAlignment Align : {taLeftJustify, taCenter}) {
        TCaption C;
        C.Text.SetAlignment(Align);
        C.Text.ExtrudeEffects()->SetEnabled(true);
        C.Text.ExtrudeEffects()->SetDepth(3);
        C.Text.ExtrudeEffects()->SetOrientation(fcBottomRight);
        C.Text.ExtrudeEffects()->SetFarColor(clRed);
        C.Text.ExtrudeEffects()->SetNearColor(clBlue);
        C.Draw("Salir");
        // Asked for after Draw, which has set the text and the layout that the room depends on.
        TRect Room = C.Text.CalcRect(true);
        TInk Text = InkOf(C.Bmp, Black);
        ASSERT_FALSE(Text.empty());
        // far + (near - far) / (Depth / i): the copies shade from red to blue.
        uint32_t Copies[3] = {0xAA0055, 0x5500AA, 0x0000FF};
        TInk All = Text;
        // Copy 1 is the farthest, 3 steps down and right, with red 255 - 85 = 170 (0xAA) and blue
        // 85 (0x55). Copy 3 is one step away in the full near colour. Drawn from far to near, each
        // copy is partly covered by the next, so it is checked only as a part of the shifted text.
        for (int i = 1; i <= 3; ++i) {
            TInk Copy = InkOf(C.Bmp, Copies[i - 1]);
            EXPECT_FALSE(Copy.empty()) << i;
            EXPECT_TRUE(Within(Copy, Shifted(Text, 4 - i, 4 - i))) << "copy " << i << " at +" << 4 - i;
            All.insert(Copy.begin(), Copy.end());
        }
        // The text and its copies together must stay in the room; Right and Bottom are the first
        // column and row outside it.
        for (auto [x, y] : All) {
            EXPECT_GE(x, Room.Left);
            EXPECT_LT(x, Room.Right) << Align;
            EXPECT_GE(y, Room.Top);
            EXPECT_LT(y, Room.Bottom);
        }
        TCaption Off;
        Off.Text.ExtrudeEffects()->SetDepth(3);
        Off.Text.ExtrudeEffects()->SetFarColor(clRed);
        Off.Draw("Salir");
        EXPECT_TRUE(InkOf(Off.Bmp, 0xAA0055).empty()) << "a disabled extrusion draws nothing";
    }
}

TEST(fcCaptionText, StriatedExtrusionDarkensEveryEvenCopy) {
    // far + i * ((near - far) div Depth), a quarter of it for even i: the step
    // is whole, so 200 in 3 steps of 66 ends at 198, short of the near colour.
    struct {
        // Depth 4 has a step of 200 / 4 = 50: the copies would be 50, 100, 150 and 200, and the
        // even ones drop to 25 and 50. Depth 3 has a step of 66, giving 66, 132 / 4 = 33 and 198.
        int Depth;
        std::vector<int> Grey;
    } Cases[] = {{4, {50, 25, 150, 50}}, {3, {66, 33, 198}}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Depth);
        TCaption C;
        C.Text.ExtrudeEffects()->SetEnabled(true);
        C.Text.ExtrudeEffects()->SetDepth(Case.Depth);
        C.Text.ExtrudeEffects()->SetOrientation(fcTopLeft);
        C.Text.ExtrudeEffects()->SetFarColor(RGB(0, 0, 0));
        C.Text.ExtrudeEffects()->SetNearColor(RGB(200, 200, 200));
        C.Text.ExtrudeEffects()->SetStriated(true);
        C.Draw("Salir");
        // Only the presence of each grey is checked, not its place; at depth 4, copies 1 and 4
        // share the grey 50 and one find answers for both.
        for (size_t i = 0; i < Case.Grey.size(); ++i)
            EXPECT_FALSE(InkOf(C.Bmp, uint32_t(Case.Grey[i] * 0x010101)).empty()) << "copy " << i + 1;
    }
}

TEST(fcCaptionText, AnOutlineSurroundsTheTextInAllEightDirections) {
    TCaption C;
    C.Text.SetStyle(fclsOutline);
    C.Text.SetOutlineColor(clBlue);
    C.Draw("Salir");
    TRect Room = C.Text.CalcRect(true);
    // The text starts at the corner of the room that CalcRect reports and not simply at the
    // layout's corner, since the outline needs its pixel on each side.
    TInk Text = C.Reference("Salir", Room.Left, Room.Top);
    EXPECT_EQ(InkOf(C.Bmp, Black), Text);
    TInk Around;
    // Every neighbour of a text point is expected blue, diagonals included, unless the text itself
    // lies there. The outline can be compared exactly because the text is all that covers it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy)
                for (auto& P : Shifted(Text, dx, dy))
                    if (!Text.count(P)) Around.insert(P);
    EXPECT_EQ(InkOf(C.Bmp, Blue), Around);
}

TEST(fcCaptionText, TurnedLinesFollowEachOtherAcrossTheTurn) {
    TCaption C;
    C.Text.SetRotation(90);
    C.Text.SetLineSpacing(3);
    C.Draw("A\r\nB", TRect(10, 10, 190, 95));
    TRect Room = C.Text.CalcRect(true);
    TSize Line = C.Measure("A");
    // The first line from the room's corner, the second one line (and the
    // spacing) to the right of it.
    TInk Want = C.Reference("A", Room.Left, Room.Top, 90);
    // Line.cy is the height of the unturned line. With the text turned by 90 degrees that height
    // runs along x, so it moves the second line sideways and leaves its top alone.
    for (auto& P : C.Reference("B", Room.Left + Line.cy + 3, Room.Top, 90)) Want.insert(P);
    EXPECT_EQ(InkOf(C.Bmp, Black), Want);
}

TEST(fcCaptionText, SettersTellTheOwnerWhatChanged) {
    TCaption C;
    struct {
        const char* Name;
        std::function<void(TfcCaptionText&)> Set;
        bool Extent;
    } Cases[] = {
        {"LineSpacing", [](TfcCaptionText& T) { T.SetLineSpacing(9); }, true},
        {"Style", [](TfcCaptionText& T) { T.SetStyle(fclsRaised); }, true},
        {"Options", [](TfcCaptionText& T) { T.SetOptions({toShowEllipsis}); }, true},
        {"ShadowOffset", [](TfcCaptionText& T) { T.Shadow()->SetXOffset(2); }, true},
        {"Depth", [](TfcCaptionText& T) { T.ExtrudeEffects()->SetDepth(4); }, true},
        {"HighlightColor", [](TfcCaptionText& T) { T.SetHighlightColor(clRed); }, false},
        {"FarColor", [](TfcCaptionText& T) { T.ExtrudeEffects()->SetFarColor(clRed); }, false},
        {"DisabledShade", [](TfcCaptionText& T) { T.DisabledColors()->SetShadeColor(clRed); }, false},
        {"WordWrap", [](TfcCaptionText& T) { T.SetWordWrap(true); }, false},
    };
    for (const auto& K : Cases) {
        // One caption serves all the rows and the settings pile up, so the counts are read afresh
        // for each row.
        int A = C.Adjusted, I = C.Invalidated;
        K.Set(C.Text);
        EXPECT_EQ(C.Adjusted, A + (K.Extent ? 1 : 0)) << K.Name;
        EXPECT_EQ(C.Invalidated, I + 1) << K.Name;
        // The same value again must not ask for a new drawing, or an owner that sets its
        // properties repeatedly would keep repainting.
        K.Set(C.Text);
        EXPECT_EQ(C.Invalidated, I + 1) << K.Name << " set again changes nothing";
    }
    // These flags come from rows of the table that are still in force: word wrap from the last
    // one, the ellipsis from the options. Those options replaced the former set, so the
    // accelerators went off and DT_NOPREFIX came on.
    EXPECT_TRUE(C.Text.DrawFlags & DT_WORDBREAK);
    EXPECT_TRUE(C.Text.DrawFlags & DT_END_ELLIPSIS);
    EXPECT_TRUE(C.Text.DrawFlags & DT_NOPREFIX);
}

TEST(fcCaptionText, CopiesTheLookButNotTheAlignment) {
    TCaption A, B;
    A.Text.SetStyle(fclsOutline);
    A.Text.SetRotation(45);
    // The alignment and the word wrap are set on the source only, so that B still having its left
    // alignment and no wrap shows that Assign passes them over.
    A.Text.SetAlignment(taRightJustify);
    A.Text.SetWordWrap(true);
    A.Text.Shadow()->SetEnabled(true);
    TfcExtrudeEffects* Extrude = A.Text.ExtrudeEffects();
    Extrude->SetEnabled(true);
    Extrude->SetDepth(7);
    Extrude->SetOrientation(fcTop);
    Extrude->SetFarColor(clRed);
    Extrude->SetNearColor(clBlue);
    Extrude->SetStriated(true);
    A.Text.SetText("x");
    B.Text.Assign(&A.Text);
    EXPECT_EQ(B.Text.Style(), fclsOutline);
    EXPECT_EQ(B.Text.Rotation(), 45);
    EXPECT_TRUE(B.Text.Shadow()->Enabled());
    const TfcExtrudeEffects* Copied = B.Text.ExtrudeEffects();
    EXPECT_TRUE(Copied->Enabled());
    EXPECT_EQ(Copied->Depth(), 7);
    EXPECT_EQ(Copied->Orientation(), fcTop);
    EXPECT_EQ(Copied->FarColor(), clRed);
    EXPECT_EQ(Copied->NearColor(), clBlue);
    EXPECT_TRUE(Copied->Striated());
    EXPECT_EQ(B.Text.Text(), "x");
    EXPECT_EQ(B.Text.Alignment(), taLeftJustify);
    EXPECT_FALSE(B.Text.WordWrap());
    // Effects copy only from their own kind; a shadow given an extrusion throws and does not take
    // over the settings both have.
    EXPECT_THROW(A.Text.Shadow()->Assign(A.Text.ExtrudeEffects()), EInvalidCast);
}

// Right-justified and at the bottom, each line ends at the layout's right edge
// and the last one sits on its bottom edge.
TEST(fcCaptionText, RightAndBottomAlignedLinesEndAtTheLayoutsEdges) {
    TCaption C;
    C.Text.SetAlignment(taRightJustify);
    C.Text.SetVAlignment(vaBottom);
    C.Draw("Salir\r\nNo");
    // The block is two lines and the default gap of 5 high, so it starts that far above the
    // layout's bottom at 90.
    int H = C.Measure("Salir").cy, Top = 90 - (2 * H + 5);
    // Each line is moved left from 190 by its own width, not by that of the widest line, so the
    // shorter "No" starts further right.
    TInk Want = C.Reference("Salir", 190 - C.Measure("Salir").cx, Top);
    for (auto& P : C.Reference("No", 190 - C.Measure("No").cx, Top + H + 5)) Want.insert(P);
    EXPECT_EQ(InkOf(C.Bmp, Black), Want);
}

// Centred with an extrusion of 3 to the bottom right: the room moves half the
// depth up and left, the text at its top-left corner and the copies trailing
// down and right of it.
TEST(fcCaptionText, ACentredExtrudedCaptionMovesBackByHalfTheDepth) {
    TCaption C;
    C.Text.SetAlignment(taCenter);
    C.Text.SetVAlignment(vaVCenter);
    C.Text.ExtrudeEffects()->SetEnabled(true);
    C.Text.ExtrudeEffects()->SetDepth(3);
    C.Text.ExtrudeEffects()->SetOrientation(fcBottomRight);
    // Far and near are both red, so the copies all have one colour and black is left to the text
    // alone, the only thing compared here.
    C.Text.ExtrudeEffects()->SetFarColor(clRed);
    C.Text.ExtrudeEffects()->SetNearColor(clRed);
    C.Draw("Salir");
    TSize S = C.Measure("Salir");
    // Half of the depth 3 is 1 in whole numbers, which is the extra 1 taken from the centre on
    // both axes.
    EXPECT_EQ(InkOf(C.Bmp, Black), C.Reference("Salir", 100 - 1 - S.cx / 2, 50 - 1 - S.cy / 2));
}

// A disabled outlined caption: the outline in the disabled shade, the text in the disabled highlight.
TEST(fcCaptionText, ADisabledOutlineIsShadeAroundHighlight) {
    TCaption C;
    C.Enabled = false;
    C.Text.SetStyle(fclsOutline);
    C.Text.DisabledColors()->SetHighlightColor(clRed);
    C.Text.DisabledColors()->SetShadeColor(clBlue);
    C.Draw("Salir");
    // As in the enabled outline test, the reference starts from the room's corner. Only the
    // colours change places: the highlight fills the letters and the shade surrounds them.
    TRect Room = C.Text.CalcRect(true);
    TInk Text = C.Reference("Salir", Room.Left, Room.Top);
    EXPECT_EQ(InkOf(C.Bmp, Red), Text);
    EXPECT_FALSE(InkOf(C.Bmp, Blue).empty());
}

// Word-wrapped, a caption is measured within the layout's width.
TEST(fcCaptionText, AWordWrappedCaptionIsMeasuredWithinTheLayoutWidth) {
    TCaption C;
    C.Text.TargetCanvas = C.Bmp.Canvas();
    C.Bmp.Canvas()->Font()->Assign(&C.Font);
    C.Text.SetWordWrap(true);
    // At 80 pixels the three words do not fit on one line, while the height of 500 leaves room for
    // as many lines as they need.
    C.Text.LayoutRect = TRect(0, 0, 80, 500);
    C.Text.SetText("Todos los alumnos");
    TSize M = C.Text.MeasureText();
    // A lower bound, because how many lines come out depends on the widths of the words in the
    // font.
    EXPECT_GE(M.cy, 2 * C.Measure("Todos").cy);
    // Lines that fit are measured each on its own, stacked with their spacing.
    C.Text.SetLineSpacing(3);
    C.Text.SetText("Uno\r\nDos\r\nTres");
    M = C.Text.MeasureText();
    // Three lines have two gaps of 3 between them. Word wrap adds no line here, as each of the
    // three is narrower than the layout.
    EXPECT_EQ(M.cy, 3 * C.Measure("Uno").cy + 2 * 3);
    EXPECT_EQ(M.cx, std::max({C.Measure("Uno").cx, C.Measure("Dos").cx, C.Measure("Tres").cx}));
}

}  // namespace
