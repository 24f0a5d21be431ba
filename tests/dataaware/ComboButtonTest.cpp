// The combo button: its glyph cells and shared image lists, mouse tracking
// and groups, its action, and its faces in every state, checked pixel by
// pixel on the off-screen display.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LibraryTestSupport.h"
#include "dataaware/wwcombobutton.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "tests/support/ui/ScreenSession.h"
#include "tests/support/ui/UiDriver.h"

namespace {

// A glyph strip of Cells cells of Size pixels: fuchsia (the transparent
// colour, at the bottom-left corner) round a black square two pixels in.
std::unique_ptr<TBitmap> Strip(int Cells, int Size) {
    auto bitmap = std::make_unique<TBitmap>(Cells * Size, Size);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(clFuchsia);
    canvas->FillRect(TRect(0, 0, Cells * Size, Size));
    canvas->Brush()->SetColor(clBlack);
    for (int c = 0; c < Cells; ++c) canvas->FillRect(TRect(c * Size + 2, 2, c * Size + Size - 2, Size - 2));
    return bitmap;
}

class ComboButtonTest : public ::testing::Test {
protected:
    ComboButtonTest() {
        Form->SetColor(clBtnFace);
        Form->Show();
    }
    ~ComboButtonTest() override { Form->Free(); }

    TwwComboButton* NewButton(int Left = 10, int Top = 10) {
        auto* button = NewComponent<TwwComboButton>(Form);
        button->SetParent(Form);
        button->SetLeft(Left);
        button->SetTop(Top);
        return button;
    }
    static TUiDriver& Ui() { return static_cast<TUiDriver&>(CurrentDisplay()); }
    // The button's pixels as the form shows them.
    TSurface Shown(TwwComboButton* Button) {
        const TSurface& picture = Ui().Picture(Form);
        TSurface s(Button->Width(), Button->Height());
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                s.SetPixel(x, y, picture.GetPixel(Button->Left() + x, Button->Top() + y));
        return s;
    }
    static void Press(TControl* Button, int X, int Y) {
        Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON,
                        MakeLParam(static_cast<uint16_t>(X), static_cast<uint16_t>(Y)));
    }
    static void Release(TControl* Button, int X, int Y) {
        Button->Perform(WM_LBUTTONUP, 0, MakeLParam(static_cast<uint16_t>(X), static_cast<uint16_t>(Y)));
    }

    TLibraryScope Library;
    TForm* Form = NewPlainForm("ButtonForm", 200, 100);
};

}  // namespace

TEST_F(ComboButtonTest, ANewButtonIsASmallTransparentPushButton) {
    TwwComboButton* button = NewButton();
    EXPECT_EQ(button->Width(), 23);
    EXPECT_EQ(button->Height(), 22);
    EXPECT_TRUE(button->Transparent());
    EXPECT_EQ(button->Margin(), -1);
    EXPECT_EQ(button->Spacing(), 4);
    EXPECT_EQ(button->ControlStyle(), (TControlStyle{csCaptureMouse, csDoubleClicks}));
    EXPECT_TRUE(button->Glyph()->Empty()) << "no glyph loaded";
}

TEST_F(ComboButtonTest, AStripOfSquareCellsSetsTheCellCount) {
    TwwComboButton* button = NewButton();
    button->SetNumGlyphs(2);
    struct TStrip {
        int Width, Height, Cells;
    };
    for (const TStrip& s : {TStrip{64, 16, 4}, TStrip{80, 16, 1}, TStrip{20, 16, 1}, TStrip{32, 16, 2}}) {
        TBitmap strip(s.Width, s.Height);
        button->SetGlyph(&strip);
        EXPECT_EQ(button->NumGlyphs(), s.Cells) << s.Width << "x" << s.Height;
    }
    TBitmap odd(20, 16);
    button->SetGlyph(&odd);
    EXPECT_EQ(button->NumGlyphs(), 2) << "a width that is no whole number of cells keeps the count";
    button->SetNumGlyphs(9);
    EXPECT_EQ(button->NumGlyphs(), 4);
    button->SetNumGlyphs(0);
    EXPECT_EQ(button->NumGlyphs(), 4);
}

TEST_F(ComboButtonTest, StatesWithoutACellOfTheirOwnShowTheUpCell) {
    TwwComboButton* button = NewButton();
    TwwComboButtonGlyph* glyph = button->GlyphObject();
    button->SetGlyph(Strip(2, 10).get());
    EXPECT_EQ(glyph->MakeStateImage(bsDown), glyph->MakeStateImage(bsUp))
        << "two cells: down is the up image";
    auto strip = Strip(3, 10);
    strip->Canvas()->Brush()->SetColor(clRed);
    strip->Canvas()->FillRect(TRect(2, 2, 8, 8));  // the up cell's square red
    button->SetGlyph(strip.get());
    const int exclusiveImage = glyph->MakeStateImage(bsExclusive), upImage = glyph->MakeStateImage(bsUp);
    TBitmap exclusive, up;
    glyph->ImageList()->GetBitmap(exclusiveImage, &exclusive);
    glyph->ImageList()->GetBitmap(upImage, &up);
    EXPECT_EQ(exclusive.Canvas()->Pixel(5, 5), clRed) << "three cells: exclusive shows the up cell";
    EXPECT_EQ(up.Canvas()->Pixel(5, 5), clRed);
}

TEST_F(ComboButtonTest, ButtonsOfOneImageSizeShareAnImageList) {
    TwwComboButton* first = NewButton();
    TwwComboButton* second = NewButton(40, 10);
    first->SetGlyph(Strip(1, 10).get());
    second->SetGlyph(Strip(1, 10).get());
    first->GlyphObject()->MakeStateImage(bsUp);
    second->GlyphObject()->MakeStateImage(bsUp);
    TGlyphList* shared = first->GlyphObject()->ImageList();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(second->GlyphObject()->ImageList(), shared);
    EXPECT_EQ(shared->UsedCount(), 2);
    first->Free();
    EXPECT_EQ(shared->UsedCount(), 1);
    EXPECT_NE(SharedGlyphCache(), nullptr);
    second->Free();
    EXPECT_EQ(SharedGlyphCache(), nullptr) << "the last glyph object takes the cache with it";
}

// A glyph given a transparent colour of its own shows through where that
// colour is, whatever colour its bottom-left pixel has: that pixel is drawn.
// Without one, each cell leaves out the colour of its own bottom-left
// pixel, not that of the first cell's.
TEST_F(ComboButtonTest, EachCellLeavesOutItsTransparentColour) {
    const struct {
        const char* Name;
        std::function<std::unique_ptr<TBitmap>()> Glyph;
        bool Down;  // shows the down cell, the third of three
        TColor Hidden, Drawn;
        int DrawnPixels;
    } Cases[] = {
        {"a colour of its own",
         [] {
             auto strip = Strip(1, 10);
             strip->Canvas()->SetPixel(0, 9, clRed);
             strip->SetTransparentColor(clFuchsia);
             return strip;
         },
         false, clFuchsia, clRed, 1},
        {"the down cell's own corner",
         [] {
             auto strip = Strip(3, 10);
             TCanvas* canvas = strip->Canvas();
             canvas->Brush()->SetColor(clLime);
             canvas->FillRect(TRect(20, 0, 30, 10));
             canvas->Brush()->SetColor(clFuchsia);
             canvas->FillRect(TRect(22, 2, 28, 8));
             return strip;
         },
         true, clLime, clFuchsia, 36},
    };
    for (const auto& c : Cases) {
        TwwComboButton* button = NewButton();
        button->SetGlyph(c.Glyph().get());
        if (c.Down) Press(button, 5, 5);
        const TSurface s = Shown(button);
        int hidden = 0, drawn = 0;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) {
                hidden += s.GetPixel(x, y) == PixelOfColor(c.Hidden);
                drawn += s.GetPixel(x, y) == PixelOfColor(c.Drawn);
            }
        EXPECT_EQ(hidden, 0) << c.Name;
        EXPECT_EQ(drawn, c.DrawnPixels) << c.Name;
        if (c.Down) Release(button, 50, 50);
        button->Free();
    }
}

TEST_F(ComboButtonTest, AReleaseOnTheBottomRowClicksButOneOnTheRightColumnDoesNot) {
    TwwComboButton* button = NewButton();
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    struct TRelease {
        int X, Y;
        bool Clicks;
    };
    for (const TRelease& r :
         {TRelease{5, button->ClientHeight(), true}, TRelease{button->ClientWidth(), 5, false},
          TRelease{button->ClientWidth() - 1, 0, true}, TRelease{5, -1, false}}) {
        clicks = 0;
        Press(button, 5, 5);
        EXPECT_EQ(button->State(), bsDown);
        Release(button, r.X, r.Y);
        EXPECT_EQ(clicks, r.Clicks ? 1 : 0) << r.X << "," << r.Y;
        EXPECT_EQ(button->State(), bsUp);
    }
}

TEST_F(ComboButtonTest, AGroupKeepsOneButtonDown) {
    TwwComboButton* a = NewButton(10, 10);
    TwwComboButton* b = NewButton(40, 10);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    Press(a, 5, 5);
    Release(a, 5, 5);
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), bsExclusive);
    Press(a, 5, 5);
    Release(a, 5, 5);
    EXPECT_TRUE(a->Down()) << "the down button of a group without AllowAllUp stays down";
    a->SetDown(false);
    EXPECT_TRUE(a->Down());
    b->SetDown(true);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down()) << "pressing another raises the first";
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp()) << "the whole group takes AllowAllUp";
    b->SetDown(false);
    EXPECT_FALSE(b->Down());
    TwwComboButton* alone = NewButton(70, 10);
    alone->SetDown(true);
    EXPECT_FALSE(alone->Down()) << "a button outside any group never stays down";
}

// A button not yet placed on a form takes its group and its state all the
// same, and joins the group's buttons once placed.
TEST_F(ComboButtonTest, AButtonWithoutAParentTakesItsGroupAndState) {
    auto* loose = NewComponent<TwwComboButton>(Form);
    loose->SetGroupIndex(1);
    loose->SetAllowAllUp(true);
    loose->SetDown(true);
    EXPECT_TRUE(loose->Down());
    loose->SetParent(Form);
    TwwComboButton* other = NewButton(40, 10);
    other->SetGroupIndex(1);
    other->SetDown(true);
    EXPECT_FALSE(loose->Down());
}

TEST_F(ComboButtonTest, ADoubleClickCountsOnlyWhileTheButtonIsDown) {
    TwwComboButton* button = NewButton();
    int doubles = 0;
    button->OnDblClick = [&doubles](TObject*) { ++doubles; };
    button->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 5));
    Release(button, 5, 5);
    EXPECT_EQ(doubles, 0);
    button->SetGroupIndex(3);
    button->SetDown(true);
    button->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 5));
    Release(button, 5, 5);
    EXPECT_EQ(doubles, 1);
}

TEST_F(ComboButtonTest, TheAcceleratorOfTheCaptionClicks) {
    TwwComboButton* button = NewButton();
    button->SetCaption("&Abrir");
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'a'), 1);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'b'), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ComboButtonTest, AnActionGivesItsImageAndFollowsTheGroupsDownButton) {
    auto* images = NewComponent<TImageList>(Form);
    images->SetSize(10, 10);
    images->AddMasked(Strip(2, 10).get(), clFuchsia);
    auto* list = NewComponent<TActionList>(Form);
    list->SetImages(images);
    auto* action = NewComponent<TAction>(Form);
    action->SetActionList(list);
    action->SetImageIndex(1);
    action->SetCaption("Ver");
    int runs = 0;
    action->OnExecute = [&runs](TObject*) { ++runs; };

    TwwComboButton* button = NewButton();
    button->SetGroupIndex(2);
    button->SetAllowAllUp(true);
    button->SetAction(action);
    EXPECT_EQ(button->Caption(), "Ver");
    ASSERT_EQ(button->Glyph()->Width(), 10) << "the action's image copied into the glyph";
    EXPECT_EQ(button->Glyph()->Canvas()->Pixel(5, 5), clBlack);
    EXPECT_EQ(button->Glyph()->Canvas()->Pixel(0, 0), clFuchsia);

    Press(button, 5, 5);
    Release(button, 5, 5);
    EXPECT_EQ(runs, 1) << "a click runs the action";
    EXPECT_TRUE(button->Down());
    action->SetChecked(true);
    action->SetChecked(false);
    EXPECT_FALSE(button->Down()) << "Checked is linked while it agrees with Down";

    TwwComboButton* other = NewButton(40, 10);
    other->SetGroupIndex(2);
    button->SetDown(true);
    action->SetChecked(true);
    other->SetDown(true);
    EXPECT_FALSE(button->Down());
    EXPECT_FALSE(action->Checked()) << "a raised button unchecks its action";
}

// ---------------------------------------------------------------- faces

namespace {
// The face of a 23 by 22 button, the glyph a 10 by 10 cell whose black
// square (6 by 6, two pixels in) stands where the layout puts it: centred
// in the face, and one pixel further right and down when pressed.
struct TFace {
    const char* Name;
    bool Flat, Transparent, Down, Exclusive, Hot, Enabled;
    int FaceLeft, FaceTop, FaceRight, FaceBottom;  // the area inside the edge
};
}  // namespace

TEST_F(ComboButtonTest, EachStateHasItsFace) {
    for (const TFace& f : {TFace{"raised up", false, true, false, false, false, true, 2, 2, 21, 20},
                           TFace{"raised down", false, true, true, false, false, true, 2, 2, 21, 20},
                           TFace{"flat transparent", true, true, false, false, false, true, 1, 1, 22, 21},
                           TFace{"flat opaque", true, false, false, false, false, true, 1, 1, 22, 21},
                           TFace{"flat hot", true, true, false, false, true, true, 1, 1, 22, 21},
                           TFace{"latched", false, true, false, true, false, true, 2, 2, 21, 20},
                           TFace{"flat latched", true, true, false, true, false, true, 1, 1, 22, 21},
                           TFace{"flat latched hot", true, true, false, true, true, true, 1, 1, 22, 21},
                           TFace{"disabled", false, true, false, false, false, false, 2, 2, 21, 20}}) {
        TwwComboButton* button = NewButton();
        button->SetGlyph(Strip(1, 10).get());
        button->SetFlat(f.Flat);
        button->SetTransparent(f.Transparent);
        if (f.Exclusive) {
            button->SetGroupIndex(5);
            button->SetDown(true);
        }
        if (f.Down) Press(button, 5, 5);
        if (f.Hot) button->Perform(CM_MOUSEENTER);
        button->SetEnabled(f.Enabled);
        Form->SetColor(f.Flat && f.Transparent ? clTeal : clBtnFace);
        const TSurface s = Shown(button);
        const bool pressed = f.Down || f.Exclusive;
        const int faceWidth = f.FaceRight - f.FaceLeft, faceHeight = f.FaceBottom - f.FaceTop;
        const int glyphX = f.FaceLeft + (faceWidth - 10 + 1) / 2 + (pressed ? 1 : 0);
        const int glyphY = f.FaceTop + (faceHeight - 10 + 1) / 2 + (pressed ? 1 : 0);
        const uint32_t back = PixelOfColor(f.Flat && f.Transparent ? clTeal : clBtnFace);
        for (int y = f.FaceTop; y < f.FaceBottom; ++y)
            for (int x = f.FaceLeft; x < f.FaceRight; ++x) {
                const bool square = x >= glyphX + 2 && x < glyphX + 8 && y >= glyphY + 2 && y < glyphY + 8;
                uint32_t expected = back;
                // The checker of a latched button lies on the form's pixel grid;
                // a flat one under the mouse shows its sunken edge alone.
                if (f.Exclusive && !(f.Flat && f.Hot))
                    expected = (button->Left() + x) % 2 == (button->Top() + y) % 2
                                   ? PixelOfColor(clBtnHighlight)
                                   : PixelOfColor(clBtnFace);
                if (square) expected = PixelOfColor(clBlack);
                if (!f.Enabled) {
                    // Embossed: the square in the shadow, its copy one pixel
                    // down and right in the highlight under it.
                    const bool copy = x >= glyphX + 3 && x < glyphX + 9 && y >= glyphY + 3 && y < glyphY + 9;
                    expected = square ? PixelOfColor(clBtnShadow)
                               : copy ? PixelOfColor(clBtnHighlight)
                                      : back;
                }
                ASSERT_EQ(s.GetPixel(x, y), expected) << f.Name << " at " << x << "," << y;
            }
        // The edge: a push button's frame raised or pressed, a flat button's
        // edge only while hot or latched, nothing at all on a transparent flat one.
        const uint32_t corner = s.GetPixel(0, 0);
        if (!f.Flat)
            EXPECT_EQ(corner, pressed ? PixelOfColor(clBtnShadow) : PixelOfColor(cl3DLight)) << f.Name;
        else if (pressed) EXPECT_EQ(corner, PixelOfColor(clBtnShadow)) << f.Name;
        else if (f.Hot) EXPECT_EQ(corner, PixelOfColor(clBtnHighlight)) << f.Name;
        else EXPECT_EQ(corner, back) << f.Name;
        if (f.Down) Release(button, 50, 50);
        button->Free();
    }
}

// The embossed glyph reads the glyph's own bitmap into its mask and leaves
// that bitmap as it was: read into a monochrome bitmap afterwards, by whoever
// takes the button's glyph, it gives the picture it gave before.
TEST_F(ComboButtonTest, TheEmbossedGlyphLeavesTheGlyphsBitmapAsItWas) {
    TwwComboButton* button = NewButton();
    button->SetGlyph(Strip(1, 10).get());
    auto monochrome = [button] {
        TBitmap mono(10, 10);
        mono.SetMonochrome(true);
        mono.Canvas()->Draw(0, 0, button->Glyph());
        std::vector<TColor> pixels;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) pixels.push_back(mono.Canvas()->Pixel(x, y));
        return pixels;
    };
    const std::vector<TColor> before = monochrome();
    button->SetEnabled(false);
    const TSurface s = Shown(button);
    ASSERT_EQ(s.GetPixel(10, 10), PixelOfColor(clBtnShadow)) << "the glyph is drawn embossed";
    EXPECT_EQ(monochrome(), before);
}

// A disabled caption is embossed as a disabled glyph is: the text in the
// shadow over its copy one pixel down and right in the highlight.
TEST_F(ComboButtonTest, ADisabledCaptionIsEmbossed) {
    TwwComboButton* button = NewButton();
    button->SetWidth(60);
    button->SetHeight(30);
    button->SetCaption("H");
    button->SetEnabled(false);
    const TSurface s = Shown(button);
    const uint32_t shadow = PixelOfColor(clBtnShadow), light = PixelOfColor(clBtnHighlight);
    int shadows = 0;
    // Inside the two-pixel edge, whose bottom and right are in the shadow too.
    for (int y = 2; y < s.Height() - 4; ++y)
        for (int x = 2; x < s.Width() - 4; ++x) {
            if (s.GetPixel(x, y) != shadow) continue;
            ++shadows;
            const uint32_t copy = s.GetPixel(x + 1, y + 1);
            EXPECT_TRUE(copy == shadow || copy == light) << "below right of " << x << "," << y;
        }
    EXPECT_GT(shadows, 0) << "the caption is drawn";
}

// A latched button disabled and enabled again is latched as before.
TEST_F(ComboButtonTest, ALatchedButtonEnabledAgainIsStillLatched) {
    TwwComboButton* button = NewButton();
    button->SetGroupIndex(5);
    button->SetDown(true);
    button->SetEnabled(false);
    Shown(button);
    EXPECT_EQ(button->State(), bsDisabled);
    button->SetEnabled(true);
    const TSurface s = Shown(button);
    EXPECT_EQ(button->State(), bsExclusive);
    // The checker inside the edge, on the form's pixel grid.
    for (int x = 3; x < 5; ++x)
        EXPECT_EQ(s.GetPixel(x, 3), (button->Left() + x) % 2 == (button->Top() + 3) % 2
                                        ? PixelOfColor(clBtnHighlight)
                                        : PixelOfColor(clBtnFace))
            << x;
}

// A margin of -1 centres the glyph, and a button can be given it back;
// below -1 no margin is taken.
TEST_F(ComboButtonTest, AMarginCanBeSetBackToCentred) {
    TwwComboButton* button = NewButton();
    button->SetGlyph(Strip(1, 10).get());
    // The face starts two pixels in: with a margin of 3 the square is at
    // 7 to 12, centred at 9 to 14.
    button->SetMargin(3);
    TSurface s = Shown(button);
    EXPECT_EQ(s.GetPixel(7, 10), PixelOfColor(clBlack));
    EXPECT_EQ(s.GetPixel(14, 10), PixelOfColor(clBtnFace));
    button->SetMargin(-1);
    EXPECT_EQ(button->Margin(), -1);
    s = Shown(button);
    EXPECT_EQ(s.GetPixel(7, 10), PixelOfColor(clBtnFace));
    EXPECT_EQ(s.GetPixel(14, 10), PixelOfColor(clBlack));
    button->SetMargin(-2);
    EXPECT_EQ(button->Margin(), -1);
}

TEST_F(ComboButtonTest, RightToLeftTextPutsALeftGlyphOnTheRight) {
    TwwComboButton* button = NewButton();
    button->SetGlyph(Strip(1, 10).get());
    TBitmap face(60, 20);
    face.Canvas()->Brush()->SetColor(clWhite);
    face.Canvas()->FillRect(TRect(0, 0, 60, 20));
    button->GlyphObject()->PaintContents(face.Canvas(), TRect(0, 0, 60, 20), TPoint(0, 0), "", blGlyphLeft, 2,
                                         4, bsUp, true, DT_RIGHT);
    EXPECT_EQ(face.Canvas()->Pixel(60 - 2 - 5, 10), clBlack) << "the glyph two pixels from the right";
    EXPECT_EQ(face.Canvas()->Pixel(2 + 5, 10), clWhite);
}
