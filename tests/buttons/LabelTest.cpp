// The effect label: the organizer dialog's two labels, sizing to the
// caption, transparency, and the accelerator that hands on the focus.
#include <gtest/gtest.h>

#include "ButtonsFixture.h"
#include "buttons/fcLabel.h"
#include "buttons/fcShapeBtn.h"
#include "platform/classes/Filer.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Each test puts labels on a 440 by 200 teal form, by hand through Make or from form text, then
// compares bounds, pixels or focus with values worked out in the test. Teal differs from the black
// captions, so a transparent label's background can be told from its ink. Text measures in the
// same Arial at -16 that Make sets, so expected sizes follow the font in use; change one and the
// other must follow.
struct Labels : ButtonsTest {
    TForm* Form = NewForm(440, 200);
    Labels() { Form->SetColor(clTeal); }
    // AutoSize is still on when the caption is set, so the label shrinks or grows to its text and
    // Bounds then fixes little more than the position. A test that needs an exact size turns
    // AutoSize off and sets the bounds again.
    TfcLabel* Make(const char* Caption, TRect Bounds) {
        auto* L = NewComponent<TfcLabel>(Form);
        L->SetParent(Form);
        L->Font()->SetName("Arial");
        L->Font()->SetHeight(-16);
        L->Font()->SetColor(clBlack);
        L->SetBoundsRect(Bounds);
        L->SetCaption(Caption);
        return L;
    }
    // The bitmap is there for its canvas; one pixel is enough because nothing is drawn, just
    // measured.
    TSize Text(const char* Caption, bool Bold = false) {
        TBitmap M(1, 1);
        M.Canvas()->Font()->SetName("Arial");
        M.Canvas()->Font()->SetHeight(-16);
        if (Bold) M.Canvas()->Font()->SetStyle({fsBold});
        return M.Canvas()->TextExtent(Caption);
    }
};

TEST_F(Labels, ACaptionSetAtRunTimeIsOnTheSurfaceAtOnceOverTheDialog) {
    // The form is read without a caption for the label, so the black ink found later can come from
    // the run-time assignment alone.
    ReadComponentFromText(
        Form, "object F: TForm\n  Color = clTeal\n  object LabTextoGen: TfcLabel\n"
              "    Left = 20\n    Top = 10\n    Width = 397\n    Height = 82\n    AutoSize = False\n"
              "    Font.Color = clBlack\n    Font.Height = -16\n    Font.Name = 'Arial'\n"
              "    Font.Style = [fsBold]\n    ParentFont = False\n    TextOptions.Alignment = taCenter\n"
              "    TextOptions.VAlignment = vaTop\n    TextOptions.Style = fclsLowered\n"
              "    Transparent = True\n  end\nend\n");
    auto* L = dynamic_cast<TfcLabel*>(Form->FindComponent("LabTextoGen"));
    ASSERT_NE(L, nullptr);
    EXPECT_TRUE(L->Transparent());
    EXPECT_FALSE(L->AutoSize());
    Form->Show();
    Ui.RunUntilIdle();
    L->SetCaption("Colocando alumnos");
    // Refresh has to paint before it returns. Running the message loop here would let a late
    // repaint pass the test.
    L->Refresh();
    // No message loop in between: what the surface holds now.
    const TSurface* S = WindowSurface(Form->Handle());
    ASSERT_NE(S, nullptr);
    // Bold, to match the streamed Font.Style; the plain width would shift the expected centre.
    TSize T = Text("Colocando alumnos", true);
    // Centred from the top of (20, 10, 417, 92).
    int X = 20 + 397 / 2 - T.cx / 2, Y = 10;
    TInk Ink = InkOf(*S, 0, TRect(20, 10, 417, 92));
    ASSERT_FALSE(Ink.empty());
    // A glyph's ink may start some columns right of its origin. The lambda draws the same caption
    // at x 0 to find that gap, and the label's first ink must lie at X plus the gap, where X is 20
    // + 198 - T.cx / 2.
    EXPECT_EQ(
        Ink.begin()->first, X + [&] {
            TBitmap R(400, 40);
            R.Canvas()->Font()->SetName("Arial");
            R.Canvas()->Font()->SetHeight(-16);
            R.Canvas()->Font()->SetStyle({fsBold});
            R.Canvas()->TextOut(0, 0, "Colocando alumnos");
            return InkOf(R.Surface(), 0, TRect(0, 0, 400, 40)).begin()->first;
        }());
    EXPECT_EQ(S->GetPixel(22, 80), PixelOfColor(clTeal)) << "the dialog shows behind the label";
    // The search box is two pixels larger on each side because the shade copy falls partly outside
    // the caption's own box.
    EXPECT_FALSE(
        InkOf(*S, PixelOfColor(clBtnShadow), TRect(X - 2, Y - 2, X + T.cx + 2, Y + T.cy + 2)).empty())
        << "lowered: a shade copy up and left";
}

TEST_F(Labels, AWordWrappedLabelBreaksItsCaptionWithinItsWidth) {
    TfcLabel* L = Make("DORVANEL M-3", TRect(20, 20, 115, 57));
    L->SetAutoSize(false);
    // Setting the caption in Make has already resized the label, so the 95 by 37 box is restored
    // once AutoSize is off.
    L->SetBoundsRect(TRect(20, 20, 115, 57));
    L->SetTransparent(true);
    L->TextOptions()->SetAlignment(taCenter);
    L->TextOptions()->SetWordWrap(true);
    L->TextOptions()->SetLineSpacing(2);
    Form->Show();
    Ui.RunUntilIdle();
    TInk Ink = InkOf(Ui.Picture(Form), 0, TRect(0, 0, 440, 200));
    ASSERT_FALSE(Ink.empty());
    // The starting values lie outside the form, so the first ink pixel replaces all four.
    int Top = 1000, Bottom = -1, Left = 1000, Right = -1;
    for (auto [x, y] : Ink) {
        Top = std::min(Top, y), Bottom = std::max(Bottom, y);
        Left = std::min(Left, x), Right = std::max(Right, x);
    }
    // One line's ink fits within the height of a line, so a taller span means the caption was
    // broken.
    EXPECT_GT(Bottom - Top, Text("M").cy) << "two lines";
    EXPECT_GE(Left, 20);
    EXPECT_LT(Right, 115);
    EXPECT_EQ(L->Width(), 95) << "no sizing to the caption";
}

TEST_F(Labels, AnAutoSizedLabelTakesItsCaptionsSizeKeepingItsAlignedEdge) {
    TfcLabel* L = Make("Corto", TRect(100, 20, 200, 40));
    EXPECT_EQ(L->Width(), Text("Corto").cx);
    EXPECT_EQ(L->Height(), Text("Corto").cy);
    // The hex escape ends at E1 because the s after it is no hex digit; a letter from a to f there
    // would be taken into the escape.
    L->SetCaption("Bastante m\xE1s largo");
    EXPECT_EQ(L->Width(), Text("Bastante m\xE1s largo").cx);
    EXPECT_EQ(L->Left(), 100);
    TfcLabel* R = Make("Corto", TRect(100, 60, 200, 80));
    R->TextOptions()->SetAlignment(taRightJustify);
    // The right edge is noted after the alignment and caption are set, so the check covers just
    // the growth that follows.
    R->SetCaption("Corto");
    int Right = R->Left() + R->Width();
    R->SetCaption("Bastante m\xE1s largo");
    EXPECT_EQ(R->Left() + R->Width(), Right) << "the right edge stays";
    R->SetAutoSize(false);
    R->SetCaption("x");
    // With AutoSize off the shorter caption leaves the width of the previous one.
    EXPECT_EQ(R->Width(), Text("Bastante m\xE1s largo").cx);
    R->SetAutoSize(true);
    EXPECT_EQ(R->Width(), Text("x").cx) << "sized again as soon as AutoSize is back";
    EXPECT_EQ(R->Left() + R->Width(), Right);
    L->Font()->SetHeight(-24);
    // Text is fixed at height -16, so the larger font needs a measuring canvas of its own.
    TBitmap M(1, 1);
    M.Canvas()->Font()->SetName("Arial");
    M.Canvas()->Font()->SetHeight(-24);
    const TSize Big = M.Canvas()->TextExtent("Bastante m\xE1s largo");
    EXPECT_EQ(L->Width(), Big.cx) << "and when the font changes";
    EXPECT_EQ(L->Height(), Big.cy);
}

// A label read from a form takes its caption's size once loaded, keeping
// the edge it is aligned to.
TEST_F(Labels, AStreamedAutoSizedLabelTakesItsCaptionsSize) {
    ReadComponentFromText(Form,
                          "object F: TForm\n  object L: TfcLabel\n    Left = 100\n    Top = 10\n"
                          "    Width = 200\n    Height = 40\n    Caption = 'Corto'\n"
                          "    Font.Color = clBlack\n    Font.Height = -16\n    Font.Name = 'Arial'\n"
                          "    ParentFont = False\n    TextOptions.Alignment = taRightJustify\n  end\nend\n");
    auto* L = dynamic_cast<TfcLabel*>(Form->FindComponent("L"));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Width(), Text("Corto").cx);
    EXPECT_EQ(L->Height(), Text("Corto").cy);
    // The streamed right edge is 100 + 200 = 300. Caption comes before the font and alignment in
    // the text, so sizing as soon as it was read would work from unfinished settings.
    EXPECT_EQ(L->Left() + L->Width(), 300);
}

TEST_F(Labels, TheAcceleratorHandsTheFocusOnAsLongAsItIsShown) {
    TfcLabel* L = Make("&Nombre", TRect(10, 10, 80, 30));
    auto* Edit = NewComponent<TEdit>(Form);
    Edit->SetBounds(90, 10, 100, 21);
    Edit->SetParent(Form);
    auto* Other = NewComponent<TEdit>(Form);
    Other->SetBounds(90, 40, 100, 21);
    Other->SetParent(Form);
    L->SetFocusControl(Edit);
    Form->Show();
    // The focus starts on the other edit, so that its arrival at Edit is a visible change.
    Other->SetFocus();
    Ui.Key('N', {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_TRUE(Edit->Focused());
    // The label must forget its focus control when that very component goes, not on the removal of
    // just any component.
    NewComponent<TEdit>(Form)->Free();
    EXPECT_EQ(L->FocusControl(), Edit) << "another component going leaves it";
    L->SetEnabled(false);
    Other->SetFocus();
    Ui.Key('N', {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_TRUE(Other->Focused()) << "a disabled label hands nothing on";
    L->SetEnabled(true);
    // Other still has the focus from the step before, so it need not be set again.
    L->TextOptions()->SetOptions({});
    Ui.Key('N', {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_TRUE(Other->Focused()) << "without the accelerator shown it does nothing";
    // The accelerator is shown again, which leaves the disabled edit as the one reason for the key
    // to do nothing.
    L->TextOptions()->SetOptions({toShowAccel});
    Edit->SetEnabled(false);
    Ui.Key('N', {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_TRUE(Other->Focused()) << "nor to a control that cannot take the focus";
    Edit->Free();
    // The pointer is compared and not followed, as Edit is gone by now.
    EXPECT_EQ(L->FocusControl(), nullptr);
}

// The label that takes its accelerator ends the key there: a button after it
// with the same accelerator is not clicked.
TEST_F(Labels, TheAcceleratorStopsAtTheLabelThatTakesIt) {
    TfcLabel* L = Make("&Nombre", TRect(10, 10, 80, 30));
    auto* Edit = NewComponent<TEdit>(Form);
    Edit->SetBounds(90, 10, 100, 21);
    Edit->SetParent(Form);
    L->SetFocusControl(Edit);
    // The button is created after the label and shares its N, so a key passed on would raise
    // Clicks.
    auto* B = NewComponent<TfcShapeBtn>(Form);
    B->SetBounds(10, 60, 60, 24);
    B->SetParent(Form);
    B->SetCaption("&No");
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    Form->Show();
    Ui.RunUntilIdle();
    Ui.Key('N', {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Clicks, 0);
}

// An auto-sized label that wraps its words wraps them within the width it
// has when its caption changes.
TEST_F(Labels, AnAutoSizedWrappingLabelWrapsWithinItsWidth) {
    TfcLabel* L = Make("uno", TRect(20, 20, 200, 40));
    L->TextOptions()->SetWordWrap(true);
    const int Line = Text("uno dos").cx;
    ASSERT_LT(Line, Text("uno dos tres").cx);
    // The width is set by hand before the caption changes, since Make left it at that of 'uno'.
    // The two spare pixels must go again: the label ends at the width of its longest line.
    L->SetBounds(20, 20, Line + 2, 40);
    L->SetCaption("uno dos tres");
    EXPECT_EQ(L->Width(), Line) << "'uno dos' on the first line, 'tres' on the second";
}

TEST_F(Labels, AnOpaqueLabelFillsItsColourAndATransparentOneDoesNot) {
    // The empty caption keeps text away from the sampled pixel.
    TfcLabel* L = Make("", TRect(10, 10, 60, 30));
    L->SetAutoSize(false);
    L->SetColor(clYellow);
    Form->Show();
    Ui.RunUntilIdle();
    // The literal is in red, green, blue order, unlike a TColor, which holds red in its low byte.
    EXPECT_EQ(PixelOf(Form, 20, 20), 0xFFFF00u);
    L->SetTransparent(true);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 20, 20), PixelOfColor(clTeal));
}

// A label made in code is 65 by 17; written and read back, it keeps its colour.
TEST_F(Labels, ALabelsSizeAndColourAsMadeAndReadBack) {
    auto* L = NewComponent<TfcLabel>(Form);
    EXPECT_EQ(L->Width(), 65);
    EXPECT_EQ(L->Height(), 17);
    EXPECT_EQ(L->Color(), clWindow);
    for (TColor C : {clWindow, clBtnFace, clYellow}) {
        TForm* F = NewForm();
        auto* A = NewComponent<TfcLabel>(F);
        // The name is what FindComponent looks up after reading back.
        A->SetName("A");
        A->SetParent(F);
        A->SetColor(C);
        // This local hides the fixture's Text method for the rest of the loop body.
        AnsiString Text = WriteComponentToText(F);
        TForm* G = TForm::CreateNew(Application);
        ReadComponentFromText(G, Text);
        auto* Back = dynamic_cast<TfcLabel*>(G->FindComponent("A"));
        ASSERT_NE(Back, nullptr);
        EXPECT_EQ(Back->Color(), C) << Text;
        G->Free();
        F->Free();
    }
}

// The caption's shadow keeps its colour through the form's text; the
// button shadow it starts with is left unwritten.
TEST_F(Labels, ALabelsShadowColourIsWrittenUnlessItIsTheButtonShadow) {
    for (TColor C : {clBtnShadow, clBtnHighlight, clRed}) {
        TForm* F = NewForm();
        auto* A = NewComponent<TfcLabel>(F);
        A->SetName("A");
        A->SetParent(F);
        A->TextOptions()->Shadow()->SetColor(C);
        AnsiString Text = WriteComponentToText(F);
        // Both sides are truth values, so this checks two directions: clBtnShadow must be missing
        // from the text, and clRed must be in it.
        EXPECT_EQ(Text.find("Shadow.Color") == AnsiString::npos, C == clBtnShadow) << Text;
        TForm* G = TForm::CreateNew(Application);
        ReadComponentFromText(G, Text);
        auto* Back = dynamic_cast<TfcLabel*>(G->FindComponent("A"));
        ASSERT_NE(Back, nullptr);
        // For clBtnShadow nothing was written, so the value read back is the one a new label
        // starts with.
        EXPECT_EQ(Back->TextOptions()->Shadow()->Color(), C) << Text;
        G->Free();
        F->Free();
    }
}

TEST_F(Labels, MouseEnterAndLeaveAreReported) {
    TfcLabel* L = Make("Hola", TRect(10, 10, 60, 30));
    std::vector<std::string> Heard;
    L->OnMouseEnter = [&](TObject*) { Heard.push_back("enter"); };
    L->OnMouseLeave = [&](TObject*) { Heard.push_back("leave"); };
    Form->Show();
    Ui.RunUntilIdle();
    Ui.MoveTo(L->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    Ui.MoveTo(TPoint(100 + 300, 100 + 150));
    Ui.RunUntilIdle();
    // Comparing the whole list checks the order and also that neither event is reported twice.
    EXPECT_EQ(Heard, (std::vector<std::string>{"enter", "leave"}));
}

}  // namespace
