// What every button of the library shares: the glyph and caption layout,
// the standard kinds, groups, keys, press and release, and change links.
// The shape button stands in for the base, which no form places.
#include <gtest/gtest.h>

#include <algorithm>

#include "ButtonsFixture.h"
#include "buttons/fcShapeBtn.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/ImageList.h"
#include "platform/sys/Help.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

TEST(fcPlaceGlyphAndText, PlacesBothAroundTheAnchorForEachLayout) {
    // Anchor (50, 20), a 16 by 10 glyph and a 30 by 12 caption.
    const TPoint A(50, 20);
    const TSize G{16, 10}, T{30, 12}, None{0, 0};
    struct {
        TButtonLayout Layout;
        int Spacing;
        TSize Glyph, Text;
        TRect WantGlyph, WantText;
    } Cases[] = {
        // Side by side: total 16 + 4 + 30 = 50 from x 25; the glyph (10 + 1) div 2 = 5 above the middle.
        {blGlyphLeft, 4, G, T, {25, 15, 41, 25}, {45, 14, 75, 26}},
        {blGlyphRight, 4, G, T, {59, 15, 75, 25}, {25, 14, 55, 26}},
        // Stacked: total 11 + 4 + 12 = 27 from y 7.
        {blGlyphTop, 4, G, T, {42, 7, 58, 17}, {35, 21, 65, 33}},
        {blGlyphBottom, 4, G, T, {42, 23, 58, 33}, {35, 7, 65, 19}},
        // A glyph alone, with the spacing 0 the layout gives it.
        {blGlyphLeft, 0, G, None, {42, 15, 58, 25}, {58, 20, 58, 20}},
        // No glyph: the spacing 0 becomes (0 - 6) div 2 = -3.
        {blGlyphLeft, 0, None, T, {37, 20, 37, 20}, {34, 14, 64, 26}},
        {blGlyphTop, 0, None, T, {50, 15, 50, 15}, {35, 12, 65, 24}},
    };
    for (const auto& C : Cases) {
        TRect Glyph, Text;
        fcPlaceGlyphAndText(A, C.Spacing, C.Layout, C.Glyph, C.Text, Glyph, Text);
        EXPECT_EQ(Glyph, C.WantGlyph) << int(C.Layout) << " glyph " << C.Glyph.cx << "," << C.Text.cx;
        EXPECT_EQ(Text, C.WantText) << int(C.Layout) << " text " << C.Glyph.cx << "," << C.Text.cx;
    }
}

struct Buttons : ButtonsTest {
    TForm* Form = NewForm(300, 120);
    TfcShapeBtn* Make(const char* Name, int Left, int Group = 0) {
        auto* B = NewComponent<TfcShapeBtn>(Form);
        B->SetName(Name);
        B->SetBounds(Left, 10, 60, 24);
        B->SetParent(Form);
        B->SetGroupIndex(Group);
        B->SetShadeStyle(fbsNormal);
        // As streamed buttons without Options are: out of the tab order.
        B->SetTabStop(false);
        return B;
    }
    void Show() {
        Form->Show();
        Ui.RunUntilIdle();
    }
    void ClickOn(TControl* C) {
        Clock.Advance(1000);
        Ui.Click(C);
        Ui.RunUntilIdle();
    }
};

TEST_F(Buttons, AKindSetsItsCaptionGlyphAndAnswers) {
    struct {
        TBitBtnKind Kind;
        bool Default, Cancel;
        TModalResult Result;
        const char* Caption;
        int GlyphHeight;
    } Kinds[] = {
        {bkOK, true, false, mrOk, "OK", 18},
        {bkCancel, false, true, mrCancel, "Cancel", 18},
        {bkHelp, false, false, 0, "&Help", 18},
        {bkYes, true, false, mrYes, "&Yes", 18},
        {bkNo, false, true, mrNo, "&No", 18},
        {bkClose, false, false, 0, "&Close", 18},
        {bkAbort, false, false, mrAbort, "Abort", 18},
        {bkRetry, false, false, mrRetry, "&Retry", 18},
        {bkIgnore, false, false, mrIgnore, "&Ignore", 18},
        {bkAll, false, false, mrAll, "&All", 19},
    };
    for (const auto& K : Kinds) {
        TfcShapeBtn* B = Make("B", 10);
        B->SetKind(K.Kind);
        EXPECT_EQ(B->Kind(), K.Kind);
        EXPECT_EQ(B->Default(), K.Default) << K.Caption;
        EXPECT_EQ(B->Cancel(), K.Cancel) << K.Caption;
        EXPECT_EQ(B->ModalResult(), K.Result) << K.Caption;
        EXPECT_EQ(B->Caption(), K.Caption);
        EXPECT_EQ(B->Glyph()->Width(), 36) << K.Caption;
        EXPECT_EQ(B->Glyph()->Height(), K.GlyphHeight) << K.Caption;
        EXPECT_EQ(B->NumGlyphs(), 2);
        EXPECT_FALSE(B->StoresGlyph()) << "a kind's glyph is not streamed";
        EXPECT_FALSE(B->StoresCaption()) << "nor its own caption";
        B->Free();
    }
    TfcShapeBtn* B = Make("B", 10);
    B->SetKind(bkOK);
    B->SetCaption("Vale");
    EXPECT_TRUE(B->StoresCaption());
    EXPECT_EQ(B->Kind(), bkOK);
    B->SetModalResult(mrCancel);
    EXPECT_EQ(B->Kind(), bkCustom) << "a changed answer makes it a custom button";
    EXPECT_TRUE(B->StoresGlyph());
    EXPECT_EQ(B->Caption(), "Vale");
    B->SetKind(bkCustom);
    EXPECT_EQ(B->Glyph()->Width(), 36) << "choosing custom keeps what there is";
}

// Changing any one of a kind's three answers makes the button a custom one,
// whose glyph is streamed from then on; a kind chosen at run time puts its
// caption over the one the button had.
TEST_F(Buttons, AnyChangedAnswerMakesAKindCustomAndALaterKindTakesItsCaption) {
    struct {
        const char* Name;
        void (*Change)(TfcShapeBtn*);
    } Changes[] = {
        {"Default", [](TfcShapeBtn* B) { B->SetDefault(false); }},
        {"Cancel", [](TfcShapeBtn* B) { B->SetCancel(true); }},
        {"ModalResult", [](TfcShapeBtn* B) { B->SetModalResult(mrNo); }},
    };
    for (const auto& C : Changes) {
        TfcShapeBtn* B = Make("B", 10);
        B->SetKind(bkOK);
        ASSERT_EQ(B->Kind(), bkOK);
        C.Change(B);
        EXPECT_EQ(B->Kind(), bkCustom) << C.Name;
        EXPECT_TRUE(B->StoresGlyph()) << C.Name;
        B->Free();
    }
    TfcShapeBtn* B = Make("B", 10);
    B->SetCaption("Vale");
    B->SetKind(bkCancel);
    EXPECT_EQ(B->Caption(), "Cancel");
    B->SetCaption("Salir");
    B->SetKind(bkCancel);
    EXPECT_EQ(B->Caption(), "Salir") << "the kind it has already changes nothing";
}

TEST_F(Buttons, AStreamedCaptionWinsOverTheKindsAndTheKindsGlyphIsNotWritten) {
    ReadComponentFromText(Form, "object F: TForm\n  object B: TfcShapeBtn\n    Caption = 'Aceptar'\n"
                                "    Kind = bkOK\n  end\nend\n");
    auto* B = dynamic_cast<TfcShapeBtn*>(Form->FindComponent("B"));
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Caption(), "Aceptar");
    EXPECT_EQ(B->Kind(), bkOK);
    AnsiString Text = WriteComponentToText(Form);
    EXPECT_NE(Text.find("Kind = bkOK"), AnsiString::npos);
    EXPECT_EQ(Text.find("Glyph.Data"), AnsiString::npos);
    EXPECT_NE(Text.find("Caption = 'Aceptar'"), AnsiString::npos);
}

// A kind's own caption is not written, so a button read back with only its
// kind shows the kind's caption.
TEST_F(Buttons, AStreamedKindWithoutACaptionShowsTheKindsCaption) {
    ReadComponentFromText(Form,
                          "object F: TForm\n  object C: TfcShapeBtn\n    Kind = bkCancel\n  end\nend\n");
    auto* C = dynamic_cast<TfcShapeBtn*>(Form->FindComponent("C"));
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->Caption(), "Cancel");
    EXPECT_EQ(C->Kind(), bkCancel);
    EXPECT_EQ(WriteComponentToText(Form).find("Caption"), AnsiString::npos);
}

// A caption aligned to a side keeps the margin from that side: 4 pixels
// by default (Margin -1), else the margin given; a centred one ignores it.
TEST_F(Buttons, ASideAlignedCaptionKeepsTheMarginFromItsSide) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetBounds(10, 10, 120, 24);
    B->SetCaption("Aceptar");
    Show();
    struct {
        TAlignment Alignment;
        int Margin, Shift;  // how far the caption lies from where margin 10 puts it
    } Cases[] = {
        {taLeftJustify, -1, -6}, {taLeftJustify, 4, -6}, {taLeftJustify, 9, -1},
        {taRightJustify, -1, 6}, {taRightJustify, 9, 1}, {taCenter, -1, 0},
    };
    for (const auto& C : Cases) {
        B->TextOptions()->SetAlignment(C.Alignment);
        B->SetMargin(10);
        Ui.RunUntilIdle();
        const TRect AtTen = B->TextRect;
        B->SetMargin(C.Margin);
        Ui.RunUntilIdle();
        EXPECT_EQ(B->TextRect.Left - AtTen.Left, C.Shift) << int(C.Alignment) << " margin " << C.Margin;
        EXPECT_EQ(B->TextRect.Width(), AtTen.Width());
    }
}

// A caption longer than its button is cut to the button and keeps to its
// middle along the way it runs; across, it is centred when it fits and starts
// at the button's edge (the top for a level caption, the left for a standing
// one) when it does not.
TEST_F(Buttons, ACaptionLongerThanItsButtonKeepsToItsMiddle) {
    const char* Text = "Aceptar todo";
    struct {
        int Width, Height, Rotation;
    } Cases[] = {{40, 24, 0}, {41, 25, 0}, {40, 9, 0}, {41, 10, 0}, {12, 40, 90}, {13, 41, 90}};
    for (const auto& C : Cases) {
        TfcShapeBtn* B = Make("B", 10);
        B->SetBounds(10, 10, C.Width, C.Height);
        B->Font()->SetName("Arial");
        B->Font()->SetHeight(-12);
        B->TextOptions()->SetRotation(C.Rotation);
        B->SetCaption(Text);
        Show();
        TBitmap R(C.Width, C.Height);
        R.Canvas()->Font()->Assign(B->Font());
        const TSize T = R.Canvas()->TextExtent(Text);
        R.Canvas()->Font()->SetOrientation(C.Rotation * 10);
        R.Canvas()->SetBkMode(TRANSPARENT);
        // Where the canvas starts the text: a standing one goes up from its origin.
        const TPoint At = C.Rotation == 0 ? TPoint((C.Width - T.cx) / 2, std::max(0, C.Height / 2 - T.cy / 2))
                                          : TPoint(0, C.Height / 2 + T.cx / 2);
        TRect Box(At.x, At.y, At.x + T.cx, At.y + T.cy);
        R.Canvas()->DrawText(Text, Box, DT_NOCLIP);
        // Within the bevel's two lines.
        const uint32_t Ink = PixelOfColor(clBtnText);
        TInk Want = Shifted(InkOf(R.Surface(), Ink, TRect(2, 2, C.Width - 2, C.Height - 2)), 10, 10);
        ASSERT_FALSE(Want.empty());
        EXPECT_EQ(InkOf(Ui.Picture(Form), Ink, TRect(12, 12, 8 + C.Width, 8 + C.Height)), Want)
            << C.Width << " by " << C.Height << " at " << C.Rotation << ", text " << T.cx << " by " << T.cy;
        B->Free();
    }
}

TEST_F(Buttons, SettersKeepTheirRanges) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetNumGlyphs(0);
    EXPECT_EQ(B->NumGlyphs(), 1);
    B->SetNumGlyphs(9);
    EXPECT_EQ(B->NumGlyphs(), 4);
    B->SetMargin(-5);
    EXPECT_EQ(B->Margin(), -1);
    B->SetMargin(3);
    EXPECT_EQ(B->Margin(), 3);
    B->SetDown(true);
    EXPECT_FALSE(B->Down()) << "only a group button stays down";
    ReadComponentFromText(Form, "object F: TForm\n  object S: TfcShapeBtn\n    Down = True\n  end\nend\n");
    EXPECT_TRUE(dynamic_cast<TfcShapeBtn*>(Form->FindComponent("S"))->Down()) << "while loading it is taken";
}

TEST_F(Buttons, AGroupKeepsOneButtonDown) {
    TfcShapeBtn* A = Make("A", 10, 1);
    TfcShapeBtn* B = Make("B", 80, 1);
    TfcShapeBtn* Other = Make("C", 150, 2);
    std::vector<std::string> Changes;
    for (TfcShapeBtn* X : {A, B, Other}) X->OnSelChange = [&, X](TObject*) { Changes.push_back(X->Name()); };
    Show();
    Other->SetDown(true);
    Changes.clear();
    ClickOn(A);
    EXPECT_TRUE(A->Down());
    ClickOn(B);
    EXPECT_TRUE(B->Down());
    EXPECT_FALSE(A->Down()) << "pressing the second raises the first";
    EXPECT_TRUE(Other->Down()) << "another group is left alone";
    EXPECT_NE(std::find(Changes.begin(), Changes.end(), "A"), Changes.end());
    EXPECT_EQ(Changes.back(), "B");
    ClickOn(B);
    EXPECT_TRUE(B->Down()) << "pressed again, a down button stays down";
    B->SetAllowAllUp(true);
    ClickOn(B);
    EXPECT_FALSE(B->Down()) << "unless all may be up";
    A->SetDown(true);
    B->SetDown(true);
    EXPECT_FALSE(A->Down());
    Changes.clear();
    B->SetDown(true);
    EXPECT_TRUE(Changes.empty()) << "setting the state it has already changes nothing";
}

// While a press is dragged off a group button, the button shows what a
// release there leaves: one that was up comes up again, one that was down
// already stays down, and the release outside keeps it so.
TEST_F(Buttons, APressDraggedOffAGroupButtonShowsWhatAReleaseThereLeaves) {
    const uint32_t DownEdge = PixelOfColor(clBlack), UpEdge = PixelOfColor(clBtnHighlight);
    for (bool DownBefore : {false, true}) {
        TfcShapeBtn* A = Make("A", 10, 1);
        TfcShapeBtn* B = Make("B", 80, 1);
        int Clicks = 0;
        A->OnClick = [&](TObject*) { ++Clicks; };
        Show();
        (DownBefore ? A : B)->SetDown(true);
        const TPoint In = A->ClientToScreen(TPoint(30, 12)), Off = Form->ClientToScreen(TPoint(40, 100));
        Clock.Advance(1000);
        PressAt(In);
        Ui.RunUntilIdle();
        EXPECT_TRUE(A->Down()) << DownBefore;
        MoveTo(Off);
        Ui.RunUntilIdle();
        EXPECT_EQ(A->Down(), DownBefore);
        EXPECT_EQ(PixelOf(Form, 10, 10 + 12), DownBefore ? DownEdge : UpEdge)
            << "the left edge, " << DownBefore;
        ReleaseAt(Off);
        Ui.RunUntilIdle();
        EXPECT_EQ(A->Down(), DownBefore);
        EXPECT_EQ(B->Down(), !DownBefore) << "the other stays as it was";
        EXPECT_EQ(PixelOf(Form, 10, 10 + 12), DownBefore ? DownEdge : UpEdge) << DownBefore;
        EXPECT_EQ(Clicks, 0);
        A->Free();
        B->Free();
    }
}

TEST_F(Buttons, OptionsMakeGroupButtonsBoldWhileDownOrToggleOnRelease) {
    TfcShapeBtn* A = Make("A", 10, 1);
    TfcShapeBtn* B = Make("B", 80, 1);
    A->SetOptions({boAutoBold});
    Show();
    A->SetDown(true);
    EXPECT_TRUE(A->Font()->Style().Contains(fsBold));
    B->SetDown(true);
    EXPECT_FALSE(A->Font()->Style().Contains(fsBold)) << "up again: plain";
    // Out of a group, the option has nothing to toggle: a press shows the button down at once.
    TfcShapeBtn* Plain = Make("Plain", 150);
    Plain->SetOptions({boToggleOnUp});
    PressAt(Plain->ClientToScreen(TPoint(30, 12)));
    Ui.RunUntilIdle();
    EXPECT_TRUE(Plain->Down());
    ReleaseAt(Plain->ClientToScreen(TPoint(30, 12)));
    Ui.RunUntilIdle();
    EXPECT_FALSE(Plain->Down());
    B->SetOptions({boToggleOnUp});
    TPoint In = B->ClientToScreen(TPoint(30, 12));
    Clock.Advance(1000);
    PressAt(In);
    Ui.RunUntilIdle();
    EXPECT_TRUE(B->Down()) << "down already, and a press alone changes nothing";
    B->SetAllowAllUp(true);
    ReleaseAt(In);
    Ui.RunUntilIdle();
    EXPECT_FALSE(B->Down()) << "the release toggles it";
}

// Bold comes and goes with the down state of a group button only, and a
// button already down turns bold as soon as it gets the option.
TEST_F(Buttons, AutoBoldIsForGroupButtonsAndShowsAtOnce) {
    TfcShapeBtn* A = Make("A", 10, 1);
    TfcShapeBtn* Plain = Make("Plain", 80);
    Plain->SetOptions({boAutoBold});
    Show();
    A->SetDown(true);
    A->SetOptions({boAutoBold});
    EXPECT_TRUE(A->Font()->Style().Contains(fsBold));
    const TPoint In = Plain->ClientToScreen(TPoint(30, 12));
    PressAt(In);
    Ui.RunUntilIdle();
    ASSERT_TRUE(Plain->Down());
    EXPECT_FALSE(Plain->Font()->Style().Contains(fsBold)) << "out of a group a pressed button stays plain";
    ReleaseAt(In);
    Ui.RunUntilIdle();
}

// A bar known by its class name: a program's own outlook bar.
class TfcCustomOutlookBar : public TPanel {
    ZELMOR_CLASS(TfcCustomOutlookBar, TPanel)
public:
    explicit TfcCustomOutlookBar(TComponent* AOwner) : TPanel(AOwner) {}
};
ZELMOR_IMPLEMENT_CLASS(TfcCustomOutlookBar, TPanel)

// On an outlook bar a group button pressed and released anywhere goes down;
// elsewhere a release off the button leaves it up.
TEST_F(Buttons, OnAnOutlookBarAReleaseOffAGroupButtonStillPutsItDown) {
    auto* Bar = NewComponent<TfcCustomOutlookBar>(Form);
    Bar->SetBounds(0, 0, 300, 60);
    Bar->SetParent(Form);
    for (bool OnBar : {false, true}) {
        TfcShapeBtn* A = Make("A", 10, 1);
        TfcShapeBtn* B = Make("B", 80, 1);
        if (OnBar) A->SetParent(Bar), B->SetParent(Bar);
        Show();
        B->SetDown(true);
        const TPoint In = A->ClientToScreen(TPoint(30, 12)), Off = Form->ClientToScreen(TPoint(40, 100));
        Clock.Advance(1000);
        PressAt(In);
        Ui.RunUntilIdle();
        MoveTo(Off);
        Ui.RunUntilIdle();
        ReleaseAt(Off);
        Ui.RunUntilIdle();
        EXPECT_EQ(A->Down(), OnBar);
        EXPECT_EQ(B->Down(), !OnBar);
        A->Free();
        B->Free();
    }
}

// A toggle-on-release group button shows nothing while the press moves over
// it: the release alone toggles it, wherever it happens.
TEST_F(Buttons, AToggleOnReleaseButtonStaysUpWhileThePressMovesOverIt) {
    TfcShapeBtn* B = Make("B", 10, 1);
    B->SetOptions({boToggleOnUp});
    Show();
    const TPoint In = B->ClientToScreen(TPoint(20, 12)), Further = B->ClientToScreen(TPoint(40, 12));
    PressAt(In);
    Ui.RunUntilIdle();
    EXPECT_FALSE(B->Down());
    MoveTo(Further);
    Ui.RunUntilIdle();
    EXPECT_FALSE(B->Down());
    ReleaseAt(Further);
    Ui.RunUntilIdle();
    EXPECT_TRUE(B->Down());
    // Released away from the button, the press still toggles and clicks it.
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    B->SetAllowAllUp(true);
    const TPoint Away = Form->ClientToScreen(TPoint(250, 100));
    Clock.Advance(1000);
    PressAt(In);
    MoveTo(Away);
    ReleaseAt(Away);
    Ui.RunUntilIdle();
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(Clicks, 1);
}

// A button without boFocusable leaves the tab order when it gets its
// options; one with it takes the focus when pressed.
TEST_F(Buttons, OnlyAFocusableButtonKeepsItsTabStopAndTakesTheFocus) {
    auto* Fresh = NewComponent<TfcShapeBtn>(Form);
    ASSERT_TRUE(Fresh->TabStop());
    Fresh->SetOptions({boFocusRect});
    EXPECT_FALSE(Fresh->TabStop());
    TfcShapeBtn* B = Make("B", 10);
    B->SetOptions({boFocusable});
    auto* Edit = NewComponent<TEdit>(Form);
    Edit->SetBounds(220, 10, 40, 24);
    Edit->SetParent(Form);
    Show();
    ASSERT_FALSE(B->Focused());
    ClickOn(B);
    EXPECT_TRUE(B->Focused());
}

// A flat button shows its bevel while the mouse is over it, unless it is disabled.
TEST_F(Buttons, AFlatButtonShowsItsBevelUnderTheMouseUnlessDisabled) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetShadeStyle(fbsFlat);
    Show();
    const TPoint Over = B->ClientToScreen(TPoint(30, 12)), Away = Form->ClientToScreen(TPoint(250, 100));
    Ui.MoveTo(Away);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnFace));
    Ui.MoveTo(Over);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnHighlight)) << "the bevel's outer light line";
    Ui.MoveTo(Away);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnFace));
    B->SetEnabled(false);
    Ui.MoveTo(Over);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnFace)) << "disabled";
}

TEST_F(Buttons, SpaceClicksAtKeyDownWithAWholePressAndRelease) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetOptions({boFocusable});
    int Clicks = 0;
    bool DownInClick = true;
    B->OnClick = [&](TObject*) {
        ++Clicks;
        DownInClick = B->Down();
    };
    Show();
    B->SetFocus();
    Ui.KeyDown(VK_SPACE);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(DownInClick) << "pressed and released before the click";
    Ui.KeyUp(VK_SPACE);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 1);
    // A group button goes down and stays down.
    TfcShapeBtn* G = Make("G", 80, 1);
    G->SetOptions({boFocusable});
    int Changes = 0;
    G->OnSelChange = [&](TObject*) { ++Changes; };
    G->SetFocus();
    Ui.Key(VK_SPACE);
    Ui.RunUntilIdle();
    EXPECT_TRUE(G->Down());
    EXPECT_EQ(Changes, 1);
}

TEST_F(Buttons, EnterEscapeAndAcceleratorsClickTheirButtons) {
    TfcShapeBtn* Ok = Make("Ok", 10);
    Ok->SetKind(bkOK);
    TfcShapeBtn* Cancel = Make("Cancel", 80);
    Cancel->SetKind(bkCancel);
    TfcShapeBtn* Help = Make("Ayuda", 150, 3);
    Help->SetCaption("A&yuda");
    auto* Edit = NewComponent<TEdit>(Form);
    Edit->SetBounds(220, 10, 40, 24);
    Edit->SetParent(Form);
    std::vector<std::string> Clicked;
    for (TfcShapeBtn* X : {Ok, Cancel, Help}) X->OnClick = [&, X](TObject*) { Clicked.push_back(X->Name()); };
    Show();
    ASSERT_TRUE(Edit->Focused());
    EXPECT_TRUE(Ok->IsDefaultActive) << "with no button focused, the default one answers Enter";
    EXPECT_FALSE(Cancel->IsDefaultActive);
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"Ok"}));
    EXPECT_EQ(Form->ModalResult(), mrOk);
    Ui.Key(VK_ESCAPE);
    Ui.Key(VK_RETURN, {ssShift});
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"Ok", "Cancel"})) << "no click with a shift key held";
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    Ui.Key('Y', {ssAlt});
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Ayuda");
    EXPECT_TRUE(Help->Down()) << "the accelerator toggles a group button";
    // A focused button of the library is the one Enter presses.
    Cancel->SetOptions({boFocusable});
    Cancel->SetFocus();
    Ui.RunUntilIdle();
    EXPECT_FALSE(Ok->IsDefaultActive);
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Cancel");
}

// Enter presses a button made the default on a form already shown, and one
// placed on the shown form as the default.
TEST_F(Buttons, ADefaultChosenOnAShownFormAnswersEnter) {
    TfcShapeBtn* Ok = Make("Ok", 10);
    auto* Edit = NewComponent<TEdit>(Form);
    Edit->SetBounds(220, 10, 40, 24);
    Edit->SetParent(Form);
    std::vector<std::string> Clicked;
    auto Record = [&](TfcShapeBtn* X) { X->OnClick = [&, X](TObject*) { Clicked.push_back(X->Name()); }; };
    Record(Ok);
    Show();
    ASSERT_TRUE(Edit->Focused());
    ASSERT_FALSE(Ok->IsDefaultActive);
    Ok->SetDefault(true);
    EXPECT_TRUE(Ok->IsDefaultActive);
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"Ok"}));
    // While a button of the library has the focus, it is the one Enter presses.
    TfcShapeBtn* Focusable = Make("Focusable", 150);
    Focusable->SetOptions({boFocusable});
    Record(Focusable);
    Ok->SetDefault(false);
    Focusable->SetFocus();
    Ui.RunUntilIdle();
    Ok->SetDefault(true);
    EXPECT_FALSE(Ok->IsDefaultActive);
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Focusable");
    Edit->SetFocus();
    Ui.RunUntilIdle();
    Clicked = {"Ok"};
    Ok->SetDefault(false);
    auto* Late = NewComponent<TfcShapeBtn>(Form);
    Late->SetName("Late");
    Late->SetBounds(80, 10, 60, 24);
    Late->SetDefault(true);
    Late->SetParent(Form);
    Record(Late);
    Ui.RunUntilIdle();
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"Ok", "Late"}));
}

// A disabled button answers neither its accelerator nor Enter or Escape.
TEST_F(Buttons, ADisabledButtonAnswersNoKey) {
    TfcShapeBtn* B = Make("B", 10, 3);
    B->SetCaption("A&yuda");
    TfcShapeBtn* Ok = Make("Ok", 80);
    Ok->SetKind(bkOK);
    TfcShapeBtn* Cancel = Make("Cancel", 150);
    Cancel->SetKind(bkCancel);
    auto* Edit = NewComponent<TEdit>(Form);
    Edit->SetBounds(220, 10, 40, 24);
    Edit->SetParent(Form);
    int Clicks = 0;
    for (TfcShapeBtn* X : {B, Ok, Cancel}) X->OnClick = [&](TObject*) { ++Clicks; };
    Show();
    for (TfcShapeBtn* X : {B, Ok, Cancel}) X->SetEnabled(false);
    Ui.Key('Y', {ssAlt});
    Ui.Key(VK_RETURN);
    Ui.Key(VK_ESCAPE);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 0);
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(Form->ModalResult(), 0);
}

// A caption that wraps its words wraps within the button less 2 pixels on each side.
TEST_F(Buttons, AWrappingCaptionWrapsWithinTheButtonLessTwoPixelsASide) {
    TBitmap M(1, 1);
    const TSize Line = M.Canvas()->TextExtent("Uno dos");
    TfcShapeBtn* B = Make("B", 10);
    B->SetCaption("Uno dos");
    B->TextOptions()->SetWordWrap(true);
    // One pixel short of the caption inside the 2-pixel edges, one more outside them.
    for (auto [Width, Lines] : {std::pair{Line.cx + 3, 2}, std::pair{Line.cx + 4, 1}}) {
        B->SetBounds(10, 10, Width, 60);
        Show();
        EXPECT_EQ(B->TextRect.Height(), Lines * Line.cy) << Width;
    }
}

TEST_F(Buttons, HelpAndCloseKindsDoTheirOwnWork) {
    THelpRecorder Help;
    TfcShapeBtn* H = Make("H", 10);
    H->SetKind(bkHelp);
    int Clicks = 0;
    H->OnClick = [&](TObject*) { ++Clicks; };
    Show();
    H->Click();
    EXPECT_EQ(Clicks, 1) << "nobody has a help context: the click is an ordinary one";
    Form->SetHelpContext(2004);
    H->Click();
    EXPECT_EQ(Clicks, 1);
    ASSERT_EQ(Help.Requests().size(), 1u);
    EXPECT_EQ(Help.Requests()[0].Data, 2004u);
    TfcShapeBtn* C = Make("C", 80);
    C->SetKind(bkClose);
    C->Click();
    Ui.RunUntilIdle();
    EXPECT_FALSE(Form->Visible());
}

TEST_F(Buttons, AFlatButtonLooksNormalWhileItsClickRuns) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetShadeStyle(fbsFlat);
    Show();
    uint32_t InClick = 0;
    B->OnClick = [&](TObject*) {
        B->Invalidate();
        InClick = PixelOf(Form, 10, 10);
    };
    EXPECT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnFace));
    B->Click();
    EXPECT_EQ(InClick, PixelOfColor(clBtnHighlight)) << "the bevel's outer light line";
    EXPECT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnFace));
}

// A glyph of four cells: the first when idle, the second when disabled, the
// third while down, the fourth while the mouse is over the button, which
// repaints when the mouse comes and goes.
TEST_F(Buttons, AFourCellGlyphShowsTheCellOfTheButtonsState) {
    // Cells of 10 by 8: red, green, blue, yellow, each with an olive bottom row
    // (the transparent colour). Without a caption the glyph stands in the middle.
    TBitmap Glyph(40, 8);
    const TColor Cells[4] = {clRed, clLime, clBlue, clYellow};
    for (int I = 0; I < 4; ++I) {
        Glyph.Canvas()->Brush()->SetColor(Cells[I]);
        Glyph.Canvas()->FillRect(TRect(10 * I, 0, 10 * I + 10, 7));
    }
    Glyph.Canvas()->Brush()->SetColor(clOlive);
    Glyph.Canvas()->FillRect(TRect(0, 7, 40, 8));
    TfcShapeBtn* B = Make("B", 10, 1);
    B->SetGlyph(&Glyph);
    B->SetNumGlyphs(4);
    std::vector<std::string> Heard;
    B->OnMouseEnter = [&](TObject*) { Heard.push_back("enter"); };
    B->OnMouseLeave = [&](TObject*) { Heard.push_back("leave"); };
    Show();
    const TPoint Middle(10 + 30, 10 + 10);  // in the form; the glyph covers (25, 8) .. (35, 15) of the button
    const TPoint Away = Form->ClientToScreen(TPoint(250, 100));
    Ui.MoveTo(Away);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, Middle.x, Middle.y), PixelOfColor(clRed)) << "idle";
    Ui.MoveTo(B->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, Middle.x, Middle.y), PixelOfColor(clYellow)) << "under the mouse";
    Ui.MoveTo(Away);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, Middle.x, Middle.y), PixelOfColor(clRed)) << "left again";
    EXPECT_EQ(Heard, (std::vector<std::string>{"enter", "leave"}));
    B->SetDown(true);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, Middle.x + 1, Middle.y + 1), PixelOfColor(clBlue)) << "down, moved by (1, 1)";
    B->SetEnabled(false);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, Middle.x + 1, Middle.y + 1), PixelOfColor(clLime)) << "disabled wins over down";
}

// The glyph's first and last columns stand exactly on its layout rectangle,
// whether that starts at an even column or at an odd one (where the image
// list, which draws at even columns only, needs a transparent column in
// front), up and down, enabled and disabled with a cell of its own.
TEST_F(Buttons, TheGlyphStandsOnItsRectangleAtEvenAndOddColumns) {
    // Cells of 10 by 8, red and the disabled one green, with an olive bottom
    // row, the transparent colour.
    auto Paint = [](TBitmap& G, int Cells) {
        G.Canvas()->Brush()->SetColor(clRed);
        G.Canvas()->FillRect(TRect(0, 0, 10, 7));
        G.Canvas()->Brush()->SetColor(clLime);
        G.Canvas()->FillRect(TRect(10, 0, 10 * Cells, 7));
        G.Canvas()->Brush()->SetColor(clOlive);
        G.Canvas()->FillRect(TRect(0, 7, 10 * Cells, 8));
    };
    struct {
        int Cells;
        bool Enabled;
        TColor Shown;
    } Cases[] = {{1, true, clRed}, {2, true, clRed}, {2, false, clLime}};
    TfcShapeBtn* B = Make("B", 10, 1);
    Show();
    // Without a caption the glyph is centred: from 25 in 60 pixels, from 26
    // in 62; pressed, one more (on the dithered face of a down group button).
    for (const auto& C : Cases)
        for (int Width : {60, 62})
            for (bool Down : {false, true}) {
                TBitmap G(10 * C.Cells, 8);
                Paint(G, C.Cells);
                B->SetGlyph(&G);
                B->SetNumGlyphs(C.Cells);
                B->SetEnabled(C.Enabled);
                B->SetBounds(10, 10, Width, 24);
                B->SetDown(Down);
                Ui.RunUntilIdle();
                const TRect R = B->GlyphRect;
                ASSERT_EQ(R.Left, (Width - 10) / 2 + (Down ? 1 : 0)) << Width << " " << Down;
                const int Y = 10 + R.Top + 3;
                const uint32_t Cell = PixelOfColor(C.Shown);
                EXPECT_NE(PixelOf(Form, 10 + R.Left - 1, Y), Cell) << C.Cells << C.Enabled << Width << Down;
                EXPECT_EQ(PixelOf(Form, 10 + R.Left, Y), Cell) << C.Cells << C.Enabled << Width << Down;
                EXPECT_EQ(PixelOf(Form, 10 + R.Right - 1, Y), Cell) << C.Cells << C.Enabled << Width << Down;
                EXPECT_NE(PixelOf(Form, 10 + R.Right, Y), Cell) << C.Cells << C.Enabled << Width << Down;
            }
}

// While down, glyph and caption both move by the TextDown offsets.
TEST_F(Buttons, GlyphAndCaptionMoveByTheDownOffsets) {
    TBitmap Glyph(10, 8);
    TfcShapeBtn* B = Make("B", 10, 1);
    B->SetBounds(10, 10, 120, 40);
    B->SetGlyph(&Glyph);
    B->SetCaption("Aceptar");
    B->Offsets()->SetTextDownX(2);
    B->Offsets()->SetTextDownY(3);
    Show();
    const TRect GlyphUp = B->GlyphRect, TextUp = B->TextRect;
    B->SetDown(true);
    Ui.RunUntilIdle();
    EXPECT_EQ(B->GlyphRect, TRect(GlyphUp.Left + 2, GlyphUp.Top + 3, GlyphUp.Right + 2, GlyphUp.Bottom + 3));
    EXPECT_EQ(B->TextRect, TRect(TextUp.Left + 2, TextUp.Top + 3, TextUp.Right + 2, TextUp.Bottom + 3));
}

// A disabled glyph of one cell is drawn greyed: its black pixels in the
// shadow colour with a highlight copy one pixel down and right.
TEST_F(Buttons, ADisabledGlyphOfOneCellIsGreyed) {
    // A black square over columns 2..7 and rows 1..5 on olive.
    TBitmap Glyph(10, 8);
    Glyph.Canvas()->Brush()->SetColor(clOlive);
    Glyph.Canvas()->FillRect(TRect(0, 0, 10, 8));
    Glyph.Canvas()->Brush()->SetColor(clBlack);
    Glyph.Canvas()->FillRect(TRect(2, 1, 8, 6));
    TfcShapeBtn* B = Make("B", 10);
    B->SetBounds(10, 10, 62, 24);
    B->SetGlyph(&Glyph);
    Show();
    // As made (no NumGlyphs given) and with NumGlyphs 1.
    for (bool Given : {false, true}) {
        if (Given) B->SetNumGlyphs(1);
        B->SetEnabled(true);
        Ui.RunUntilIdle();
        const TRect R = B->GlyphRect;
        ASSERT_EQ(R.Left, 26);
        EXPECT_EQ(PixelOf(Form, 10 + R.Left + 4, 10 + R.Top + 3), PixelOfColor(clBlack))
            << "enabled " << Given;
        B->SetEnabled(false);
        Ui.RunUntilIdle();
        EXPECT_EQ(PixelOf(Form, 10 + R.Left + 4, 10 + R.Top + 3), PixelOfColor(clBtnShadow)) << Given;
        EXPECT_EQ(PixelOf(Form, 10 + R.Left + 8, 10 + R.Top + 3), PixelOfColor(clBtnHighlight)) << Given;
        EXPECT_EQ(PixelOf(Form, 10 + R.Left + 1, 10 + R.Top + 3), PixelOfColor(clBtnFace)) << Given;
    }
}

// A focusable button with the focus rectangle option shows the focus as a
// dotted frame 2 pixels around its glyph and caption.
TEST_F(Buttons, TheFocusRectangleSurroundsGlyphAndCaption) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetBounds(10, 10, 120, 40);
    B->SetCaption("Aceptar");
    B->SetOptions({boFocusable, boFocusRect});
    Show();
    auto Frame = [&] {
        TRect F;
        UnionRect(F, B->TextRect, B->GlyphRect);
        InflateRect(F, 2, 2);
        return F;
    };
    // The frame inverts the face it is drawn on.
    const uint32_t Inverted = ~PixelOfColor(clBtnFace) & 0xFFFFFF;
    auto DarkOnTopEdge = [&] {
        TRect F = Frame();
        int Dark = 0;
        for (int X = F.Left; X < F.Right; ++X) Dark += PixelOf(Form, 10 + X, 10 + F.Top) == Inverted ? 1 : 0;
        return Dark;
    };
    EXPECT_EQ(DarkOnTopEdge(), 0) << "without the focus";
    B->SetFocus();
    Ui.RunUntilIdle();
    ASSERT_TRUE(B->Focused());
    int Dark = DarkOnTopEdge();
    EXPECT_GE(Dark, Frame().Width() / 2 - 1) << "every other pixel";
    EXPECT_LE(Dark, Frame().Width() / 2 + 1);
    // Without boFocusable there is no frame, even with the focus given by the program.
    B->SetOptions({boFocusRect});
    B->SetFocus();
    Ui.RunUntilIdle();
    ASSERT_TRUE(B->Focused());
    EXPECT_EQ(DarkOnTopEdge(), 0);
}

// The platform's cancel mode (another window taking the mouse) ends a press:
// the button comes up and lets the mouse go. It used to stay pressed: the
// window let the mouse go and forgot the button was down before the button
// could look.
TEST_F(Buttons, CancelModeEndsAPress) {
    TfcShapeBtn* B = Make("B", 10);
    Show();
    PressAt(B->ClientToScreen(TPoint(30, 12)));
    Ui.RunUntilIdle();
    ASSERT_TRUE(B->Down());
    ASSERT_TRUE(B->Tracking);
    B->Perform(WM_CANCELMODE);
    EXPECT_FALSE(B->Down());
    EXPECT_FALSE(B->Tracking);
    EXPECT_NE(GetCaptureControl(), B);
}

TEST_F(Buttons, ChangeLinksHearOfChangesGoingDownAndLoading) {
    TfcShapeBtn* A = Make("A", 10, 1);
    std::vector<std::string> Heard;
    TfcChangeLink Link;
    Link.OnChange = [&](TObject* S) { Heard.push_back("change " + dynamic_cast<TComponent*>(S)->Name()); };
    Link.OnDown = [&](TObject* S) { Heard.push_back("down " + dynamic_cast<TComponent*>(S)->Name()); };
    Link.OnLoaded = [&](TObject*) { Heard.push_back("loaded"); };
    A->AddChangeLink(&Link);
    A->SetDown(true);
    EXPECT_EQ(Heard, (std::vector<std::string>{"down A", "change A"}));
    A->Perform(CM_BUTTONPRESSED, 1, PointerToLParam(Make("B", 80, 1)));
    A->RemoveChangeLink(&Link);
    A->SetDown(false);
    EXPECT_EQ(Heard.size(), 2u)
        << "a button raised by another that is not down stays, and a removed link hears nothing";
    // Read from a form, the button tells its links it is loaded, naming itself.
    A->AddChangeLink(&Link);
    Link.OnLoaded = [&](TObject* S) { Heard.push_back(S == A ? "loaded A" : "loaded by another"); };
    ReadComponentFromText(A, "object A: TfcShapeBtn\n  Caption = 'Uno'\nend\n");
    EXPECT_EQ(Heard.back(), "loaded A");
    A->RemoveChangeLink(&Link);
}

// A link withdrawn by an earlier link's handler hears nothing of that change.
TEST(fcChangeLinks, ALinkWithdrawnDuringANotificationIsNotCalled) {
    TfcChangeLinks Links;
    TfcChangeLink First, Second;
    TObject Sender;
    std::vector<std::string> Heard;
    First.OnChange = [&](TObject*) {
        Heard.push_back("first");
        Links.Remove(&Second);
    };
    Second.OnChange = [&](TObject*) { Heard.push_back("second"); };
    Links.Add(&First);
    Links.Add(&Second);
    Links.Notify(&Sender, &TfcChangeLink::Changed);
    EXPECT_EQ(Heard, (std::vector<std::string>{"first"}));
}

TEST_F(Buttons, ShadeColorsDeriveFromOneColourAndAssignCopiesEverySetting) {
    TfcShapeBtn* B = Make("B", 10);
    B->DeriveShadeColors(RGB(100, 100, 100));
    EXPECT_EQ(B->ShadeColors()->BtnShadow(), RGB(50, 50, 50));
    EXPECT_EQ(B->ShadeColors()->BtnBlack(), RGB(25, 25, 25));
    EXPECT_EQ(B->ShadeColors()->Btn3DLight(), RGB(177, 177, 177));
    EXPECT_EQ(B->ShadeColors()->BtnHighlight(), RGB(216, 216, 216));
    // Another offsets object lends its values; the button keeps its own.
    TfcOffsets* Own = B->Offsets();
    {
        TfcOffsets Other(nullptr);
        Other.SetGlyphX(2);
        Other.SetGlyphY(5);
        Other.SetTextX(7);
        Other.SetTextY(4);
        Other.SetTextDownX(6);
        Other.SetTextDownY(3);
        B->SetOffsets(&Other);
    }
    EXPECT_EQ(B->Offsets(), Own);
    EXPECT_EQ(B->Offsets()->TextX(), 7);
    EXPECT_EQ(B->Offsets()->TextDownY(), 3);
    auto OffsetsOf = [](TfcCustomBitBtn* X) {
        TfcOffsets* O = X->Offsets();
        return std::vector<int>{O->GlyphX(), O->GlyphY(),    O->TextX(),
                                O->TextY(),  O->TextDownX(), O->TextDownY()};
    };
    EXPECT_EQ(OffsetsOf(B), (std::vector<int>{2, 5, 7, 4, 6, 3}));
    B->ShadeColors()->SetBtnFocus(clNavy);
    B->ShadeColors()->SetShadow(clMaroon);
    B->SetLayout(blGlyphBottom);
    B->SetMargin(6);
    B->SetSpacing(9);
    B->SetNumGlyphs(3);
    B->SetColor(clAqua);
    B->SetOptions({boFocusable, boAutoBold});
    B->SetTabStop(true);
    B->TextOptions()->SetLineSpacing(8);
    TfcShapeBtn* C = Make("C", 80);
    C->Assign(B);
    EXPECT_EQ(C->Color(), clAqua);
    EXPECT_EQ(C->Options(), (TfcButtonOptions{boFocusable, boAutoBold}));
    EXPECT_TRUE(C->TabStop());
    EXPECT_EQ(C->TextOptions()->LineSpacing(), 8);
    EXPECT_EQ(C->Offsets()->TextX(), 7);
    EXPECT_EQ(C->ShadeColors()->BtnBlack(), RGB(25, 25, 25));
    EXPECT_EQ(OffsetsOf(C), (std::vector<int>{2, 5, 7, 4, 6, 3}));
    TfcShadeColors* S = C->ShadeColors();
    EXPECT_EQ((std::vector<TColor>{S->BtnHighlight(), S->Btn3DLight(), S->BtnShadow(), S->BtnBlack(),
                                   S->BtnFocus(), S->Shadow()}),
              (std::vector<TColor>{RGB(216, 216, 216), RGB(177, 177, 177), RGB(50, 50, 50), RGB(25, 25, 25),
                                   clNavy, clMaroon}));
    EXPECT_EQ(C->Layout(), blGlyphBottom);
    EXPECT_EQ(C->Margin(), 6);
    EXPECT_EQ(C->Spacing(), 9);
    EXPECT_EQ(C->NumGlyphs(), 3);
    // Another shade-colours object lends its values as the offsets do, and
    // none at all changes nothing.
    {
        TfcShadeColors Other(nullptr);
        Other.SetBtnHighlight(clLime);
        Other.SetBtn3DLight(clOlive);
        Other.SetBtnShadow(clGray);
        Other.SetBtnBlack(clPurple);
        Other.SetBtnFocus(clTeal);
        Other.SetShadow(clGreen);
        C->SetShadeColors(&Other);
    }
    C->SetShadeColors(nullptr);
    EXPECT_EQ(C->ShadeColors(), S);
    EXPECT_EQ((std::vector<TColor>{S->BtnHighlight(), S->Btn3DLight(), S->BtnShadow(), S->BtnBlack(),
                                   S->BtnFocus(), S->Shadow()}),
              (std::vector<TColor>{clLime, clOlive, clGray, clPurple, clTeal, clGreen}));
}

// Offsets and shade colours changed on a shown button show at once.
TEST_F(Buttons, OffsetsAndShadeColoursChangedAtRunTimeShowAtOnce) {
    TfcShapeBtn* B = Make("B", 10);
    B->SetCaption("Aceptar");
    Show();
    const TRect Before = B->TextRect;
    B->Offsets()->SetTextX(7);
    Ui.RunUntilIdle();
    EXPECT_EQ(B->TextRect.Left, Before.Left + 7);
    ASSERT_EQ(PixelOf(Form, 10, 10), PixelOfColor(clBtnHighlight)) << "the bevel's outer light line";
    B->ShadeColors()->SetBtnHighlight(clLime);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 10, 10), 0x00FF00u);
    TBitmap Glyph(10, 8);
    B->SetGlyph(&Glyph);
    Ui.RunUntilIdle();
    const TRect GlyphBefore = B->GlyphRect;
    B->Offsets()->SetGlyphX(2);
    B->Offsets()->SetGlyphY(3);
    Ui.RunUntilIdle();
    EXPECT_EQ(B->GlyphRect, TRect(GlyphBefore.Left + 2, GlyphBefore.Top + 3, GlyphBefore.Right + 2,
                                  GlyphBefore.Bottom + 3));
}

// Every column of a glyph's cell shows, in its place, at an even column and at an odd one.
TEST_F(Buttons, EveryColumnOfTheGlyphShowsInItsPlace) {
    // Columns alternately red and blue, with an olive bottom row, the transparent colour.
    TBitmap Glyph(10, 8);
    for (int X = 0; X < 10; ++X) {
        Glyph.Canvas()->Brush()->SetColor(X % 2 ? clBlue : clRed);
        Glyph.Canvas()->FillRect(TRect(X, 0, X + 1, 7));
    }
    Glyph.Canvas()->Brush()->SetColor(clOlive);
    Glyph.Canvas()->FillRect(TRect(0, 7, 10, 8));
    TfcShapeBtn* B = Make("B", 10);
    B->SetGlyph(&Glyph);
    Show();
    for (int Width : {62, 60}) {
        B->SetBounds(10, 10, Width, 24);
        Ui.RunUntilIdle();
        const TRect R = B->GlyphRect;
        ASSERT_EQ(R.Left, (Width - 10) / 2);
        for (int X = 0; X < 10; ++X)
            EXPECT_EQ(PixelOf(Form, 10 + R.Left + X, 10 + R.Top + 3), X % 2 ? 0x0000FFu : 0xFF0000u)
                << Width << " column " << X;
    }
}

TEST_F(Buttons, AnActionGivesItsCaptionStateAndImageAndAClickRunsIt) {
    // One 12 by 12 image: fuchsia (transparent) around a black square 2 .. 9.
    auto* Images = NewComponent<TImageList>(Form);
    Images->SetSize(12, 12);
    TBitmap Strip(12, 12);
    Strip.Canvas()->Brush()->SetColor(clFuchsia);
    Strip.Canvas()->FillRect(TRect(0, 0, 12, 12));
    Strip.Canvas()->Brush()->SetColor(clBlack);
    Strip.Canvas()->FillRect(TRect(2, 2, 10, 10));
    Images->AddMasked(&Strip, clFuchsia);
    auto* List = NewComponent<TActionList>(Form);
    List->SetImages(Images);

    struct {
        const char* Name;
        int ImageIndex;
        bool OwnGlyph;
        int WantWidth;  // 0: the glyph stays empty
    } Cases[] = {
        {"image in range", 0, false, 12},
        {"no image", -1, false, 0},
        {"index past the list", 1, false, 0},
        {"a glyph of its own", 0, true, 5},
    };
    for (const auto& C : Cases) {
        auto* Action = NewComponent<TAction>(Form);
        Action->SetActionList(List);
        Action->SetImageIndex(C.ImageIndex);
        TfcShapeBtn* B = Make("B", 10);
        if (C.OwnGlyph) {
            TBitmap Own(5, 5);
            B->SetGlyph(&Own);
        }
        B->SetAction(Action);
        EXPECT_EQ(B->Glyph()->Width(), C.WantWidth) << C.Name;
        if (C.WantWidth == 12) {
            EXPECT_EQ(B->Glyph()->Height(), 12);
            EXPECT_EQ(B->Glyph()->Canvas()->Pixel(0, 11), clFuchsia) << "transparent where the image is";
            EXPECT_EQ(B->Glyph()->Canvas()->Pixel(5, 5), clBlack);
        }
        B->Free();
        Action->Free();
    }

    auto* Action = NewComponent<TAction>(Form);
    Action->SetActionList(List);
    Action->SetCaption("&Ver");
    Action->SetHint("Ver todo");
    int Runs = 0;
    Action->OnExecute = [&Runs](TObject*) { ++Runs; };
    TfcShapeBtn* B = Make("B", 10);
    B->SetAction(Action);
    EXPECT_EQ(B->Caption(), "&Ver");
    EXPECT_EQ(B->Hint(), "Ver todo");
    Show();
    ClickOn(B);
    EXPECT_EQ(Runs, 1) << "a click runs the action";
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'v'), 1);
    EXPECT_EQ(Runs, 2) << "and so does the caption's accelerator";

    Action->SetCaption("&Mirar");
    Action->SetEnabled(false);
    EXPECT_EQ(B->Caption(), "&Mirar");
    EXPECT_FALSE(B->Enabled());
    Action->SetEnabled(true);
    Action->SetVisible(false);
    EXPECT_TRUE(B->Enabled());
    EXPECT_FALSE(B->Visible());
    Action->SetVisible(true);

    int OwnClicks = 0;
    B->OnClick = [&OwnClicks](TObject*) { ++OwnClicks; };
    ClickOn(B);
    EXPECT_EQ(OwnClicks, 1);
    EXPECT_EQ(Runs, 2) << "the button's own OnClick comes before its action";
}

TEST_F(Buttons, AStreamedButtonTakesItsActionsCaptionUnlessItHasOne) {
    ReadComponentFromText(Form, "object F: TForm\n"
                                "  object L: TActionList\n"
                                "    object A: TAction\n      Caption = '&Siguiente'\n"
                                "      Hint = 'Paso siguiente'\n    end\n  end\n"
                                "  object B1: TfcShapeBtn\n    Action = A\n  end\n"
                                "  object B2: TfcShapeBtn\n    Action = A\n    Caption = 'Otro'\n  end\n"
                                "end\n");
    auto* B1 = dynamic_cast<TfcShapeBtn*>(Form->FindComponent("B1"));
    auto* B2 = dynamic_cast<TfcShapeBtn*>(Form->FindComponent("B2"));
    ASSERT_NE(B1, nullptr);
    ASSERT_NE(B2, nullptr);
    EXPECT_EQ(B1->Caption(), "&Siguiente");
    EXPECT_EQ(B1->Hint(), "Paso siguiente");
    EXPECT_EQ(B2->Caption(), "Otro") << "a streamed caption is kept";
    EXPECT_NE(WriteComponentToText(Form).find("Action = A"), AnsiString::npos);
}

}  // namespace
