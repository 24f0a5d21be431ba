// Bit buttons and speed buttons: kinds, glyph layout, groups.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/win/Display.h"
#include "tests/support/ui/KeyScript.h"

namespace {

// Cells squares of one colour; the bottom-left pixel (the transparent colour) is white.
std::unique_ptr<TBitmap> SolidGlyph(int Cells, int Size, TColor Color) {
    auto B = std::make_unique<TBitmap>(Cells * Size, Size);
    B->Canvas()->Brush()->SetColor(Color);
    B->Canvas()->FillRect(TRect(0, 0, Cells * Size, Size));
    // The fill would otherwise make this pixel, and with it the transparent colour, the same as
    // the rest, and nothing of the glyph would show.
    B->Canvas()->SetPixel(0, Size - 1, clWhite);
    return B;
}

struct TLayoutCase {
    // A Margin of -1 centres glyph and caption together. If Spacing is -1 as well, the free width
    // is shared out evenly before, between and after the two.
    TButtonLayout Layout;
    int Margin, Spacing;
    // Expected glyph position and text left/top, from the client size, the glyph (16) and the text size.
    std::function<TPoint(int W, int H, int TW, int TH)> Glyph;
    std::function<TPoint(int W, int H, int TW, int TH)> Text;
};

TEST(ButtonLayoutTest, GlyphAndCaptionGoWhereTheLayoutSays) {
    TBitmap Scratch(1, 1);
    TCanvas& C = *Scratch.Canvas();
    // The lambdas in the table capture nothing; they can use G because it is a const int with a
    // constant value. W and H reach them as parameters.
    const int W = 120, H = 40, G = 16;
    // The caption is measured, not assumed, so the expected places hold for whatever font the
    // canvas has.
    TSize Text = C.TextExtent("Siguiente");
    const int TW = Text.cx, TH = Text.cy;
    // The + 1 before halving rounds an odd remainder up: for the glyph's top, (40 - 16 + 1) / 2
    // gives 12. With blGlyphRight and a margin of 5 the glyph starts at 120 - 5 - 16 = 99 and the
    // text ends 2 pixels before it. In the last row a text 50 wide leaves 54 free pixels, so each
    // gap is 18: the glyph stands at 18 and the text at 18 * 2 + 16 = 52.
    std::vector<TLayoutCase> Cases = {
        {blGlyphLeft, -1, 4,
         [](int W, int H, int TW, int) { return TPoint((W - (G + 4 + TW) + 1) / 2, (H - G + 1) / 2); },
         [](int W, int H, int TW, int TH) {
             return TPoint((W - (G + 4 + TW) + 1) / 2 + G + 4, (H - TH + 1) / 2);
         }},
        {blGlyphRight, 5, 2, [](int W, int H, int, int) { return TPoint(W - 5 - G, (H - G + 1) / 2); },
         [](int W, int, int TW, int) { return TPoint(W - 5 - G - 2 - TW, 0); }},
        {blGlyphTop, -1, 0,
         [](int W, int H, int, int TH) { return TPoint((W - G + 1) / 2, (H - (G + TH) + 1) / 2); },
         [](int W, int H, int TW, int TH) { return TPoint((W - TW + 1) / 2, (H - (G + TH) + 1) / 2 + G); }},
        {blGlyphBottom, 3, 1, [](int W, int H, int, int) { return TPoint((W - G + 1) / 2, H - 3 - G); },
         [](int W, int H, int TW, int TH) { return TPoint((W - TW + 1) / 2, H - 3 - G - 1 - TH); }},
        {blGlyphLeft, -1, -1,
         [](int W, int H, int TW, int) { return TPoint((W - (G + TW)) / 3, (H - G + 1) / 2); },
         [](int W, int, int TW, int) { return TPoint((W - (G + TW)) / 3 * 2 + G, 0); }},
    };
    for (const TLayoutCase& L : Cases) {
        TButtonLayoutResult R = CalcButtonLayout(C, TRect(0, 0, W, H), TPoint(0, 0), "Siguiente", TSize{G, G},
                                                 L.Layout, L.Margin, L.Spacing);
        EXPECT_EQ(R.GlyphPos, L.Glyph(W, H, TW, TH)) << int(L.Layout) << " " << L.Margin << " " << L.Spacing;
        TPoint T = L.Text(W, H, TW, TH);
        EXPECT_EQ(R.TextBounds.Left, T.x) << int(L.Layout);
        // The text's top is compared only where glyph and caption are stacked, so the tops given
        // in the side-by-side rows have no effect.
        if (L.Layout == blGlyphTop || L.Layout == blGlyphBottom) {
            EXPECT_EQ(R.TextBounds.Top, T.y);
        }
        EXPECT_EQ(R.TextBounds.Width(), TW);
    }
    // Offsets move both (a pressed button).
    TButtonLayoutResult A =
        CalcButtonLayout(C, TRect(0, 0, W, H), TPoint(0, 0), "x", TSize{G, G}, blGlyphLeft, -1, 4);
    TButtonLayoutResult B =
        CalcButtonLayout(C, TRect(0, 0, W, H), TPoint(1, 1), "x", TSize{G, G}, blGlyphLeft, -1, 4);
    EXPECT_EQ(B.GlyphPos, TPoint(A.GlyphPos.x + 1, A.GlyphPos.y + 1));
    EXPECT_EQ(B.TextBounds.Top, A.TextBounds.Top + 1);
}

class BitBtnTest : public FormTest {
protected:
    // The edit is made before any button, so it has the focus when the dialog shows and the
    // buttons start unfocused. Without a border, a control's position on the form is also its
    // position in the form's picture.
    BitBtnTest() {
        Dialog = TForm::CreateNew(Application);
        Dialog->SetBorderStyle(bsNone);
        Dialog->SetBounds(100, 100, 300, 150);
        Edit = Make<TEdit>(Dialog, Dialog, "E", Bounds(10, 10, 100, 0));
    }
    TForm* Dialog;
    TEdit* Edit;
};

TEST_F(BitBtnTest, AKindSetsCaptionResultDefaultCancelAndGlyph) {
    // Expected properties of each kind. OK and Yes answer Enter, Cancel and No answer Escape. Help
    // and Close carry no modal result, since they act on the help and on the form itself.
    struct TKind {
        TBitBtnKind Kind;
        const char* Caption;
        TModalResult Result;
        bool Default, Cancel;
    };
    for (const TKind& K : std::initializer_list<TKind>{{bkOK, "OK", mrOk, true, false},
                                                       {bkCancel, "Cancel", mrCancel, false, true},
                                                       {bkYes, "&Yes", mrYes, true, false},
                                                       {bkNo, "&No", mrNo, false, true},
                                                       {bkAbort, "Abort", mrAbort, false, false},
                                                       {bkRetry, "&Retry", mrRetry, false, false},
                                                       {bkIgnore, "&Ignore", mrIgnore, false, false},
                                                       {bkAll, "&All", mrAll, false, false},
                                                       {bkHelp, "&Help", mrNone, false, false},
                                                       {bkClose, "&Close", mrNone, false, false}}) {
        auto* B = Make<TBitBtn>(Dialog, Dialog, "", Bounds(10, 50, 75, 25));
        B->SetKind(K.Kind);
        EXPECT_EQ(B->Caption(), K.Caption);
        EXPECT_EQ(B->ModalResult(), K.Result) << K.Caption;
        EXPECT_EQ(B->Default(), K.Default) << K.Caption;
        EXPECT_EQ(B->Cancel(), K.Cancel) << K.Caption;
        EXPECT_FALSE(B->Glyph()->Empty()) << K.Caption;
        // Freed before the next kind, which is put at the same place.
        B->Free();
    }
}

// A kind's glyph holds its up and its disabled picture side by side, as
// the kinds' bitmaps do: a button that says it has two glyphs (the dialog
// buttons of the data-aware library do) draws the same whole picture as one
// that only took the kind, and its disabled picture is etched grey.
TEST_F(BitBtnTest, AKindsGlyphIsAStripOfItsUpAndDisabledPictures) {
    for (TBitBtnKind Kind : {bkOK, bkCancel, bkHelp, bkAll}) {
        SCOPED_TRACE(int(Kind));
        auto* A = Make<TBitBtn>(Dialog, Dialog, "", Bounds(10, 50, 90, 30));
        auto* B = Make<TBitBtn>(Dialog, Dialog, "", Bounds(150, 50, 90, 30));
        A->SetKind(Kind);
        B->SetKind(Kind);
        // B states the count that A gets from its kind alone; the two must end up alike.
        B->SetNumGlyphs(2);
        EXPECT_EQ(A->NumGlyphs(), 2);
        EXPECT_EQ(A->Glyph()->Width(), 2 * A->Glyph()->Height());
        // Some of these kinds make their button the default one, which draws a ring. Clearing it
        // on both leaves the pictures as the thing compared.
        A->SetDefault(false);
        B->SetDefault(false);
        Dialog->Show();
        Ui.RunUntilIdle();
        int Differ = 0;
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 90; ++X)
                Differ += PixelOf(Ui, Dialog, 10 + X, 50 + Y) != PixelOf(Ui, Dialog, 150 + X, 50 + Y);
        EXPECT_EQ(Differ, 0);
        // The disabled picture: no colour of the up one, only the etched greys.
        TBitmap* G = A->Glyph();
        const TColor Key = G->TransparentColor();
        // The strip has two cells of 18 by 18, so columns 18 to 35 are the second, disabled one.
        // Pixels of the transparent colour are skipped, as they are not part of the drawing.
        for (int Y = 0; Y < 18; ++Y)
            for (int X = 18; X < 36; ++X) {
                const TColor P = G->Canvas()->Pixel(X, Y);
                if (ColorToRGB(P) == ColorToRGB(Key)) continue;
                EXPECT_TRUE(ColorToRGB(P) == ColorToRGB(clBtnShadow) ||
                            ColorToRGB(P) == ColorToRGB(clBtnHighlight))
                    << X << "," << Y;
            }
        A->Free();
        B->Free();
        Dialog->Hide();
    }
}

// Choosing the kind a button already has changes nothing: the caption and
// picture given to it since (a form that reads its kind again) stay.
TEST_F(BitBtnTest, TheKindItAlreadyHasKeepsItsOwnCaptionAndGlyph) {
    auto* B = Make<TBitBtn>(Dialog, Dialog, "", Bounds(10, 50, 75, 25));
    B->SetKind(bkOK);
    B->SetCaption("Guardar");
    // The bitmap is destroyed at the end of this statement, so the pixel read further down depends
    // on the button having its own copy.
    B->SetGlyph(SolidGlyph(1, 16, clRed).get());
    B->SetKind(bkOK);
    EXPECT_EQ(B->Caption(), "Guardar");
    // 16 is the width of the glyph given above; a kind's own strip would be 36 wide.
    EXPECT_EQ(B->Glyph()->Width(), 16);
    EXPECT_EQ(B->Glyph()->Canvas()->Pixel(8, 8), clRed);
    B->SetKind(bkCancel);
    EXPECT_EQ(B->Caption(), "Cancel") << "another kind puts its own caption";
}

TEST_F(BitBtnTest, OkAndCancelKindsAnswerReturnAndEscape) {
    auto* Ok = Make<TBitBtn>(Dialog, Dialog, "Ok", Bounds(10, 50, 75, 25));
    Ok->SetKind(bkOK);
    auto* Cancel = Make<TBitBtn>(Dialog, Dialog, "Cancel", Bounds(90, 50, 75, 25));
    Cancel->SetKind(bkCancel);
    // The edit has the focus, so the key has to find its button through the form's default and
    // cancel handling. The dialog is used twice, and the second run must not answer with the mrOk
    // of the first.
    Ui.Then([this] { PlayKeys(Ui, "{Enter}"); });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    Ui.Then([this] { PlayKeys(Ui, "{Esc}"); });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
}

// The help and ignore kinds' pictures are their sign in bold navy on the
// olive ground: a question mark for help, an exclamation mark for ignore.
TEST_F(BitBtnTest, TheHelpAndIgnoreKindsShowTheirOwnSign) {
    struct TSign {
        TBitBtnKind Kind;
        const char* Text;
    };
    for (const TSign& S : {TSign{bkHelp, "?"}, TSign{bkIgnore, "!"}}) {
        SCOPED_TRACE(S.Text);
        // The expected sign is drawn here by the same text calls a canvas offers, so the test
        // carries no table of pixels and follows whatever font the machine supplies.
        TBitmap Want(18, 18);
        TCanvas* C = Want.Canvas();
        C->Brush()->SetColor(clOlive);
        C->FillRect(TRect(0, 0, 18, 18));
        C->Font()->SetName("Arial");
        // A negative height asks for the size of the characters themselves, without the extra
        // space above them.
        C->Font()->SetHeight(-14);
        C->Font()->SetStyle({fsBold});
        C->SetTextColor(clNavy);
        C->SetBkMode(TRANSPARENT);
        TRect R(0, 0, 18, 18);
        C->DrawText(S.Text, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        auto* B = Make<TBitBtn>(Dialog, Dialog, "", Bounds(10, 50, 75, 25));
        B->SetKind(S.Kind);
        int Navy = 0, Differ = 0;
        for (int Y = 0; Y < 17; ++Y)
            for (int X = 0; X < 18; ++X) {
                // Only whether a pixel is navy is compared, so the ground and whatever else the
                // picture holds do not count as differences.
                const bool Expected = ColorToRGB(C->Pixel(X, Y)) == ColorToRGB(clNavy);
                Navy += Expected;
                Differ += Expected != (ColorToRGB(B->Glyph()->Canvas()->Pixel(X, Y)) == ColorToRGB(clNavy));
            }
        // Two pictures without any navy would agree perfectly; this makes sure that a sign was
        // really drawn.
        EXPECT_GT(Navy, 10);
        EXPECT_EQ(Differ, 0);
        B->Free();
    }
}

// The close kind's picture is a teal door in a frame one pixel thin.
TEST_F(BitBtnTest, TheCloseKindsDoorHasAThinFrame) {
    auto* B = Make<TBitBtn>(Dialog, Dialog, "Close", Bounds(10, 50, 75, 25));
    B->SetKind(bkClose);
    // Read from the glyph's own surface, so no form has to be shown. Pixels are red, green, blue
    // from the high byte down, which makes 0x008080 teal. The frame's sides are at columns 5 and
    // 13, and the door begins right beside them at 6 and ends at 12.
    const TSurface& G = B->Glyph()->Surface();
    EXPECT_EQ(G.GetPixel(5, 3), 0x000000u) << "the frame";
    EXPECT_EQ(G.GetPixel(13, 3), 0x000000u);
    EXPECT_EQ(G.GetPixel(6, 3), 0x008080u) << "the door just inside it";
    EXPECT_EQ(G.GetPixel(12, 14), 0x008080u);
}

TEST_F(BitBtnTest, CloseAndHelpKindsActOnTheFormAndTheHelp) {
    auto* Close = Make<TBitBtn>(Dialog, Dialog, "Close", Bounds(10, 50, 75, 25));
    Close->SetKind(bkClose);
    auto* Help = Make<TBitBtn>(Dialog, Dialog, "Help", Bounds(90, 50, 75, 25));
    Help->SetKind(bkHelp);
    Dialog->SetHelpContext(2005);
    std::vector<intptr_t> Asked;
    // Setting CallHelp to false keeps the request from going on to the help system, so the test
    // only records the number asked for.
    Application->OnHelp = [&](WORD, intptr_t Data, bool& CallHelp) {
        Asked.push_back(Data);
        CallHelp = false;
        return true;
    };
    int Closes = 0;
    // The handler leaves the action as it came, so the form closes in its usual way and is hidden.
    Dialog->OnClose = [&](TObject*, TCloseAction&) { ++Closes; };
    Dialog->Show();
    Ui.RunUntilIdle();
    Ui.Click(Help);
    Ui.RunUntilIdle();
    EXPECT_EQ(Asked, std::vector<intptr_t>{2005}) << "the nearest help context, the form's";
    Ui.Click(Close);
    Ui.RunUntilIdle();
    EXPECT_EQ(Closes, 1);
    EXPECT_FALSE(Dialog->Visible());
}

TEST_F(BitBtnTest, AGlyphStripCountsItsPicturesAndTheDisabledOneIsEtched) {
    auto* B = Make<TBitBtn>(Dialog, Dialog, "B", Bounds(10, 50, 100, 40));
    // The count comes from the shape: 32 by 16 holds two squares, and the 16 by 16 glyph set next
    // holds one, so the count must also go back down.
    B->SetGlyph(SolidGlyph(2, 16, clRed).get());
    EXPECT_EQ(B->NumGlyphs(), 2) << "a strip of two squares";
    B->SetGlyph(SolidGlyph(1, 16, clRed).get());
    EXPECT_EQ(B->NumGlyphs(), 1);
    B->SetLayout(blGlyphTop);
    B->SetMargin(4);
    Dialog->Show();
    Ui.RunUntilIdle();
    // Glyph on top: centred across, 4 pixels below the face's edge (2 pixels of frame and 1 of default ring).
    TRect Face = B->ClientRect();
    InflateRect(Face, -2, -2);
    // The client area of 100 by 40 shrinks to a face of 96 by 36 at (2, 2). The glyph's left is
    // then 10 + 2 + (96 - 16 + 1) / 2 = 52 and its top 50 + 2 + 4 = 56. The pixel read is 8
    // further each way, in the middle of the glyph.
    int X = 10 + Face.Left + (Face.Width() - 16 + 1) / 2, Y = 50 + Face.Top + 4;
    EXPECT_EQ(PixelOf(Ui, Dialog, X + 8, Y + 8), 0xFF0000u);
    B->SetEnabled(false);
    Ui.RunUntilIdle();
    TColorRef Shadow = ColorToRGB(clBtnShadow);
    // A TColorRef has red in its low byte, while the form's picture has red in the high one, so
    // the parts are put together again in the picture's order.
    uint32_t Grey =
        (uint32_t(GetRValue(Shadow)) << 16) | (uint32_t(GetGValue(Shadow)) << 8) | GetBValue(Shadow);
    // The glyph set last has just one square, so this grey is not a picture supplied with it but
    // one made from the red one.
    EXPECT_EQ(PixelOf(Ui, Dialog, X + 8, Y + 8), Grey) << "the disabled picture is grey";
}

// The top-left pixel of Color inside the control's box, in form picture
// coordinates; (-1, -1) when the box shows none.
TPoint FirstPixelOf(TUiDriver& Ui, TCustomForm* Form, TControl* C, uint32_t Color) {
    // The control's Left and Top are used directly as picture coordinates, so it must stand
    // straight on the form and not inside a panel. Rows are searched from the top, so the answer
    // is the leftmost match in the highest row that has one.
    const TSurface& Picture = Ui.Picture(Form);
    for (int Y = C->Top(); Y < C->Top() + C->Height(); ++Y)
        for (int X = C->Left(); X < C->Left() + C->Width(); ++X)
            if (Picture.GetPixel(X, Y) == Color) return TPoint(X, Y);
    return TPoint(-1, -1);
}

// Only the mouse held on a button sinks it: its picture moves one pixel
// right and down and comes back up with the release. Having the focus (the
// button the user tabbed to) does not sink it.
TEST_F(BitBtnTest, OnlyAPressSinksThePictureNotTheFocus) {
    auto* B = Make<TBitBtn>(Dialog, Dialog, "", Bounds(10, 50, 100, 40));
    B->SetGlyph(SolidGlyph(1, 16, clRed).get());
    Dialog->Show();
    Ui.RunUntilIdle();
    const TPoint Rest = FirstPixelOf(Ui, Dialog, B, 0xFF0000u);
    // If the glyph weren't drawn at all, the comparisons below would find (-1, -1) each time and
    // agree by accident.
    ASSERT_NE(Rest, TPoint(-1, -1));
    B->SetFocus();
    Ui.RunUntilIdle();
    ASSERT_TRUE(B->Focused());
    EXPECT_EQ(FirstPixelOf(Ui, Dialog, B, 0xFF0000u), Rest) << "focused, not pressed";
    // The middle of the button. The input calls take screen coordinates, so the point is converted
    // first.
    const TPoint At = B->ClientToScreen(TPoint(50, 20));
    InputMouseMove(At);
    // Pressed and released as separate steps, because the picture has to be looked at while the
    // button is still held.
    InputMouseButton(0, true, At);
    Ui.RunUntilIdle();
    EXPECT_EQ(FirstPixelOf(Ui, Dialog, B, 0xFF0000u), TPoint(Rest.x + 1, Rest.y + 1)) << "held down";
    InputMouseButton(0, false, At);
    Ui.RunUntilIdle();
    EXPECT_EQ(FirstPixelOf(Ui, Dialog, B, 0xFF0000u), Rest) << "released";
}

class SpeedButtonTest : public FormTest {
protected:
    // Three buttons in a row at 10, 40 and 70, joined by sharing the group index 1. Each handler
    // keeps its own copy of I, so Clicked records the order in which they were clicked. The form
    // is shown and settled here, so a test can click at once.
    SpeedButtonTest() {
        Form = NewPlainForm("F", 300, 100);
        for (int I = 0; I < 3; ++I) {
            auto* B = Make<TSpeedButton>(Form, Form, "", Bounds(10 + 30 * I, 10, 25, 25));
            B->SetGroupIndex(1);
            B->OnClick = [this, I](TObject*) { Clicked.push_back(I); };
            Group.push_back(B);
        }
        Form->Show();
        Ui.RunUntilIdle();
    }
    // A snapshot of the whole group, so one comparison shows both which button is down and that
    // the others are up.
    std::vector<bool> Downs() const {
        std::vector<bool> D;
        for (TSpeedButton* B : Group) D.push_back(B->Down());
        return D;
    }
    TForm* Form;
    std::vector<TSpeedButton*> Group;
    std::vector<int> Clicked;
};

TEST_F(SpeedButtonTest, AGroupKeepsOneButtonDown) {
    Ui.Click(Group[1]);
    Ui.RunUntilIdle();
    EXPECT_EQ(Downs(), (std::vector<bool>{false, true, false}));
    Ui.Click(Group[2]);
    Ui.RunUntilIdle();
    EXPECT_EQ(Downs(), (std::vector<bool>{false, false, true}));
    Ui.Click(Group[2]);
    Ui.RunUntilIdle();
    EXPECT_EQ(Downs(), (std::vector<bool>{false, false, true})) << "without AllowAllUp it stays down";
    // Set on one button and read from another: the setting belongs to the group, so the button
    // that is down can now be clicked up.
    Group[0]->SetAllowAllUp(true);
    EXPECT_TRUE(Group[2]->AllowAllUp()) << "the group shares AllowAllUp";
    Ui.Click(Group[2]);
    Ui.RunUntilIdle();
    EXPECT_EQ(Downs(), (std::vector<bool>{false, false, false}));
    // A click is reported even when it changes nothing: the second of the three clicks on button 2
    // left it down and is still in the list.
    EXPECT_EQ(Clicked, (std::vector<int>{1, 2, 2, 2}));
    Group[0]->SetDown(true);
    EXPECT_EQ(Downs(), (std::vector<bool>{true, false, false}));
}

TEST_F(SpeedButtonTest, AButtonWithoutAGroupComesBackUpAndAReleaseOutsideIsNoClick) {
    // No group index is set, so this button stands apart from the three in the fixture.
    auto* B = Make<TSpeedButton>(Form, Form, "Free", Bounds(150, 10, 25, 25));
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    Ui.Click(B);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(B->Down());
    // Asking for it from code is ignored just as a click leaves it up.
    B->SetDown(true);
    EXPECT_FALSE(B->Down()) << "only a grouped button stays down";
    InputMouseMove(B->ClientToScreen(TPoint(5, 5)));
    InputMouseButton(0, true, B->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(B->State(), bsDown);
    // The button is 25 wide, so x = 60 is well outside it while the mouse is still held. The
    // release there must not count as a click, which leaves Clicks at the 1 from before.
    InputMouseMove(B->ClientToScreen(TPoint(60, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(B->State(), bsUp) << "dragged off, it shows up";
    InputMouseButton(0, false, B->ClientToScreen(TPoint(60, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 1);
}

// Alt with the caption's letter clicks a button only while the panels around
// it show: a panel shown again inside a hidden one stays hidden with it.
TEST_F(SpeedButtonTest, AnAcceleratorClicksOnlyAButtonWhosePanelsShow) {
    auto* Outer = Make<TPanel>(Form, Form, "Outer", Bounds(150, 10, 140, 80));
    auto* Middle = Make<TPanel>(Form, Outer, "Middle", Bounds(5, 5, 120, 60));
    auto* Inner = Make<TPanel>(Form, Middle, "Inner", Bounds(5, 5, 100, 40));
    auto* B = Make<TSpeedButton>(Form, Inner, "B", Bounds(5, 5, 60, 25));
    B->SetCaption("&Borrar");
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    // Alt goes down before the letter and comes up after it, so the letter arrives as an
    // accelerator and not as typing. The queue is run at the end, which lets each count be read
    // straight after the call.
    auto AltB = [&] {
        InputKey(VK_MENU, true);
        InputKey('B', true, 'b');
        InputKey('B', false);
        InputKey(VK_MENU, false);
        Ui.RunUntilIdle();
    };
    Ui.RunUntilIdle();
    AltB();
    EXPECT_EQ(Clicks, 1);
    // The order matters. Inner is hidden and shown again while Outer is hidden, so Inner's own
    // setting says visible although it can't be seen. The accelerator must go by the whole chain
    // of parents, with Middle in between.
    Inner->Hide();
    Outer->Hide();
    Inner->Show();
    EXPECT_FALSE(Inner->Showing()) << "its grandparent is hidden";
    AltB();
    EXPECT_EQ(Clicks, 1) << "no click on a button out of sight";
    // Showing Outer is enough: Inner was already set visible and appears with it, and the letter
    // works again.
    Outer->Show();
    EXPECT_TRUE(Inner->Showing());
    AltB();
    EXPECT_EQ(Clicks, 2);
}

TEST_F(SpeedButtonTest, AFlatButtonShowsItsEdgeOnlyUnderTheMouse) {
    auto* B = Make<TSpeedButton>(Form, Form, "Flat", Bounds(150, 10, 25, 25));
    B->SetFlat(true);
    // White stands out from the button's face, so a face drawn by mistake would show in the pixel
    // read below.
    Form->SetColor(clWhite);
    // The pointer is put away from the button first, since where it stands decides how a flat
    // button is drawn.
    Ui.MoveTo(TPoint(0, 0));
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Ui, Form, 150, 10), 0xFFFFFFu) << "no edge, no face";
    Ui.MoveTo(B->ClientToScreen(TPoint(10, 10)));
    Ui.RunUntilIdle();
    EXPECT_TRUE(B->MouseInControl());
    TColorRef Light = ColorToRGB(clBtnHighlight);
    // (150, 10) is the button's top left corner, where a raised edge has its light colour. The
    // colour is rebuilt with red in the high byte to match the picture's pixels.
    EXPECT_EQ(PixelOf(Ui, Form, 150, 10),
              (uint32_t(GetRValue(Light)) << 16) | (uint32_t(GetGValue(Light)) << 8) | GetBValue(Light));
    // Moving away must clear the button's mouse state and also repaint it, so both are checked.
    Ui.MoveTo(TPoint(0, 0));
    Ui.RunUntilIdle();
    EXPECT_FALSE(B->MouseInControl());
    EXPECT_EQ(PixelOf(Ui, Form, 150, 10), 0xFFFFFFu);
}

}  // namespace
