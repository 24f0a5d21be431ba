// The rich edit's frame: the non-focus colour shown while another control
// has the focus, the formatting rectangle clear of the frame, the frame's
// sides drawn on the window and on a copy, the gutter painted again after a
// selection change that scrolled, the see-through style while unfocused,
// the controller's frame taken, and the frame kept in the form.
#include <gtest/gtest.h>

#include <array>

#include "RichNotesFixture.h"
#include "dataaware/Wwintl.h"
#include "dataaware/wwframe.h"
#include "dataaware/wwriched.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Lists.h"
#include "platform/ui/StdCtrls.h"

namespace {

class RichEditFrame : public RichNotesFixture {
protected:
    void SetUp() override {
        RichNotesFixture::SetUp();
        Other = NewComponent<TEdit>(Frm);
        Other->SetBounds(8, 212, 100, 22);
        Other->SetParent(Frm);
        Edit->SetColor(clWindow);
        Edit->Frame()->SetEnabled(true);
    }
    void ShowWith(TWinControl* Focus) {
        Frm->Show();
        Idle();
        Focus->SetFocus();
        Idle();
    }
    // A pixel of the control, at its client coordinates.
    uint32_t EditPx(int X, int Y, TControl* Control = nullptr) {
        if (!Control) Control = Edit;
        const TPoint P = Frm->ScreenToClient(Control->ClientToScreen(TPoint(X, Y)));
        const TPoint Origin = Frm->ClientToScreen(TPoint(0, 0));
        TRect Window;
        GetWindowRect(Frm->Handle(), Window);
        return PixelOf(Ui(), Frm, P.x + Origin.x - Window.Left, P.y + Origin.y - Window.Top) & 0xFFFFFFu;
    }
    TRect FormatRect() {
        TRect R;
        Edit->Perform(EM_GETRECT, 0, PointerToLParam(&R));
        return R;
    }
    bool SeeThroughStyle() { return (GetWindowLong(Edit->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }
    TEdit* Other = nullptr;
};

// Which frames show their NonFocusColor while the control has not the
// focus: an enabled, opaque one outside a grid; the control's own colour
// comes back with the focus, also after its window was made again while
// the other colour showed, or after the frame was switched off meanwhile.
TEST_F(RichEditFrame, AnUnfocusedControlShowsTheNonFocusColourAndGetsItsOwnBack) {
    struct TCase {
        const char* Name;
        bool Enabled, Transparent;
        TColor NonFocus;
        bool Shown;
    };
    const TCase Cases[] = {
        {"enabled", true, false, clYellow, true},
        {"no colour set", true, false, clNone, false},
        {"disabled", false, false, clYellow, false},
        {"see-through", true, true, clYellow, false},
    };
    Edit->SetVisible(false);
    ShowWith(Other);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* Own = NewComponent<TwwDBRichEdit>(Frm);
        Own->SetBounds(8, 8, 380, 200);
        Own->SetColor(clWindow);
        Own->Frame()->SetNonFocusColor(C.NonFocus);
        Own->Frame()->SetTransparent(C.Transparent);
        Own->Frame()->SetEnabled(C.Enabled);
        Own->SetParent(Frm);
        Idle();
        ASSERT_TRUE(Own->HandleAllocated());
        auto Middle = [&] { return EditPx(Own->ClientWidth() / 2, Own->ClientHeight() / 2, Own); };
        const TColor Unfocused = C.Shown ? clYellow : clWindow;
        EXPECT_EQ(Own->Color(), Unfocused) << "the window made while another control has the focus";
        if (!C.Transparent) {
            EXPECT_EQ(Middle(), RgbOf(Unfocused));
        }
        Own->RecreateWnd();
        Idle();
        ShowWith(Own);
        EXPECT_EQ(Own->Color(), clWindow) << "the control's own colour with the focus";
        EXPECT_EQ(Middle(), RgbOf(clWindow));
        ShowWith(Other);
        EXPECT_EQ(Own->Color(), Unfocused) << "leaving shows it again";
        ShowWith(Own);
        EXPECT_EQ(Own->Color(), clWindow);
        ShowWith(Other);
        Own->Free();
        Idle();
    }
    // A frame switched off while its colour shows gives the control's own
    // back with the focus all the same.
    Edit->SetVisible(true);
    Edit->Frame()->SetNonFocusColor(clYellow);
    ShowWith(Edit);
    ShowWith(Other);
    ASSERT_EQ(Edit->Color(), clYellow);
    Edit->Frame()->SetEnabled(false);
    ShowWith(Edit);
    EXPECT_EQ(Edit->Color(), clWindow);
}

// With an enabled frame the text keeps clear of the frame's focused sides:
// the frame's text margins, the gutter less two added to the left, the
// bottom two pixels up, and the top one pixel up while the window is
// see-through. The first character stands at the rectangle's corner.
TEST_F(RichEditFrame, TheFormattingRectangleKeepsClearOfTheFrame) {
    struct TCase {
        const char* Name;
        TwwEditFocusStyle Style;
        TwwEditFrameEnabledSet Borders;
        bool Transparent;
        int Left, Top, RightIn;  // margins before the gutter; RightIn: pixels off the right
    };
    const TwwEditFrameEnabledSet All{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};
    const TCase Cases[] = {
        {"box", efsFrameBox, All, false, 2, 2, 1},
        {"box open on the right", efsFrameBox, {efLeftBorder, efBottomBorder}, false, 2, 2, 0},
        {"sunken", efsFrameSunken, All, false, 3, 3, 2},
        {"sunken open on the left", efsFrameSunken, {efTopBorder, efBottomBorder}, false, 1, 3, 2},
        {"raised", efsFrameRaised, All, false, 2, 3, 2},
        {"see-through box", efsFrameBox, All, true, 2, 1, 1},
    };
    ShowWith(Other);
    Edit->SetText("uno");
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Edit->SetGutterWidth(12);
        Edit->Frame()->SetFocusStyle(C.Style);
        Edit->Frame()->SetFocusBorders(C.Borders);
        Edit->Frame()->SetTransparent(C.Transparent);
        Idle();
        Edit->UpdateFormatRect();
        ASSERT_EQ(SeeThroughStyle(), C.Transparent);
        const int W = Edit->ClientWidth(), H = Edit->Height();
        EXPECT_EQ(FormatRect(), TRect(C.Left + 10, C.Top, W - 2 - C.RightIn, H - 2));
        const auto At = static_cast<uintptr_t>(Edit->Perform(EM_POSFROMCHAR, 0));
        EXPECT_EQ(LoWord(At), C.Left + 10);
        EXPECT_EQ(HiWord(At), C.Top);
    }
    // With the focus a see-through control is opaque, and its text one pixel lower.
    ShowWith(Edit);
    EXPECT_FALSE(SeeThroughStyle());
    EXPECT_EQ(FormatRect().Top, 2);
}

// The frame's sides round the window: unfocused only its bottom (the
// frame's colour outside), focused the whole box; a copy painted on another
// canvas shows the unfocused frame even while the control has the focus.
TEST_F(RichEditFrame, TheFrameIsDrawnInTheLookOfTheFocus) {
    Edit->SetText("Hola");
    ShowWith(Other);
    const int W = Edit->Width(), H = Edit->Height();
    ASSERT_EQ(Edit->ClientWidth(), W) << "the frame takes the border's place";
    const uint32_t Line = RgbOf(clWindowFrame);
    auto Sides = [&](auto Pixel) {
        struct {
            bool Top, Bottom, Left, Right;
        } S{true, true, true, true};
        for (int X = 0; X < W; ++X) {
            S.Top &= Pixel(X, 0) == Line;
            S.Bottom &= Pixel(X, H - 1) == Line;
        }
        for (int Y = 0; Y < H; ++Y) {
            S.Left &= Pixel(0, Y) == Line;
            S.Right &= Pixel(W - 1, Y) == Line;
        }
        return std::array<bool, 4>{S.Top, S.Bottom, S.Left, S.Right};
    };
    auto OnScreen = [&](int X, int Y) { return EditPx(X, Y); };
    EXPECT_EQ(Sides(OnScreen), (std::array<bool, 4>{false, true, false, false})) << "unfocused";
    ShowWith(Edit);
    EXPECT_EQ(Sides(OnScreen), (std::array<bool, 4>{true, true, true, true})) << "focused";

    TBitmap Copy(W, H);
    Copy.Canvas()->Brush()->SetColor(clBtnFace);
    Copy.Canvas()->FillRect(TRect(0, 0, W, H));
    const TControlState State = Edit->ControlState();
    Edit->SetControlState(State + TControlState{csPaintCopy});
    Edit->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Copy.Canvas()), 0);
    Edit->SetControlState(State);
    auto OnCopy = [&](int X, int Y) { return static_cast<uint32_t>(RgbOf(Copy.Canvas()->Pixel(X, Y))); };
    EXPECT_EQ(Sides(OnCopy), (std::array<bool, 4>{false, true, false, false})) << "a copy";
}

// After a selection change with the focus here, the gutter strip (from two
// pixels in to the formatting rectangle) is painted again, without erasing,
// when the text scrolled or its line count changed; otherwise not. The
// test takes what the window invalidated for its own text as painted, as
// the selection event comes, and sees what is left to paint.
TEST_F(RichEditFrame, ASelectionChangeThatScrollsRepaintsTheGutter) {
    AnsiString Text;
    for (int N = 0; N < 60; ++N) Text += "linea " + IntToStr(N) + "\r\n";
    Edit->SetText(Text);
    Edit->SetGutterWidth(12);
    ShowWith(Edit);
    for (int At : {5, 0}) {
        Edit->SetSelStart(At);
        Idle();
    }
    Edit->OnSelectionChange = [this](TObject*) { ValidateRect(Edit->Handle(), nullptr); };
    auto Left = [&](WORD Key) {
        Edit->Perform(WM_KEYDOWN, Key, 0);
        TRect R;
        const bool Any = GetUpdateRect(Edit->Handle(), &R, false);
        Idle();
        return Any ? R : TRect();
    };
    const TRect Strip(2, 0, FormatRect().Left, Edit->ClientHeight());
    ASSERT_EQ(Strip.Right, 12);
    EXPECT_EQ(Left(VK_NEXT), Strip) << "a page down scrolls";
    EXPECT_EQ(Left(VK_DOWN), TRect()) << "a line down inside the page does not";
    EXPECT_EQ(Left(VK_UP), TRect());
    Edit->SetSelStart(0);
    Idle();
    EXPECT_EQ(Left(VK_END), TRect());
    EXPECT_EQ(Left(VK_NEXT), Strip);
    Edit->Frame()->SetEnabled(false);
    EXPECT_EQ(Left(VK_NEXT), TRect()) << "without a frame";
}

// A see-through frame: the window asks for WS_EX_TRANSPARENT while another
// control has the focus, and the parent shows through it, also where the
// text was before it changed; scrolling the control focuses it.
TEST_F(RichEditFrame, ASeeThroughFrameIsOpaqueOnlyWithTheFocus) {
    Edit->Frame()->SetTransparent(true);
    Edit->SetText("Hola");
    ShowWith(Other);
    EXPECT_TRUE(Edit->IsTransparent());
    EXPECT_TRUE(SeeThroughStyle());
    EXPECT_EQ(GetWindowLong(Frm->Handle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);
    // How many pixels of the text's first line are of the colour.
    const TRect Line(FormatRect().Left, FormatRect().Top, 60, FormatRect().Top + 14);
    auto Count = [&](TColor Color) {
        int N = 0;
        for (int Y = Line.Top; Y < Line.Bottom; ++Y)
            for (int X = Line.Left; X < Line.Right; ++X) N += EditPx(X, Y) == RgbOf(Color);
        return N;
    };
    const int Area = Line.Width() * Line.Height();
    EXPECT_EQ(Count(clWindow), 0) << "the form shows through";
    EXPECT_GT(Count(clBtnFace), Area / 2);
    EXPECT_GT(Count(clWindowText), 0) << "the text";
    Edit->SetText("");
    Idle();
    EXPECT_EQ(Count(clBtnFace), Area) << "the old text is gone from the background";
    Edit->SetText("Hola");
    Edit->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    Idle();
    EXPECT_TRUE(Edit->Focused()) << "scrolling it makes it the one typed into";
    ShowWith(Edit);
    EXPECT_FALSE(SeeThroughStyle());
    EXPECT_GT(Count(clWindow), Area / 2) << "opaque";
    Edit->RecreateWnd();
    Idle();
    EXPECT_FALSE(SeeThroughStyle()) << "a window made while it is typed into stays opaque";
    ShowWith(Other);
    EXPECT_TRUE(SeeThroughStyle());
    Edit->Frame()->SetEnabled(false);
    EXPECT_FALSE(Edit->IsTransparent()) << "only an enabled frame";
}

// Naming a controller registers the control and copies the controller's
// frame; the frame is kept in the form like the other edits' frames.
TEST_F(RichEditFrame, TheControllersFrameIsTakenAndTheFrameIsKeptInTheForm) {
    Edit->Frame()->SetEnabled(false);
    auto* Controller = NewComponent<TwwController>(Frm);
    Controller->Frame()->SetEnabled(true);
    Controller->Frame()->SetNonFocusColor(clAqua);
    Controller->Frame()->SetFocusStyle(efsFrameSunken);
    ShowWith(Other);
    Edit->SetController(Controller);
    Idle();
    EXPECT_EQ(Controller->ControlList()->IndexOf(Edit), 0);
    EXPECT_TRUE(Edit->Frame()->Enabled());
    EXPECT_EQ(Edit->Frame()->FocusStyle(), efsFrameSunken);
    EXPECT_EQ(Edit->Color(), clAqua) << "the window made anew shows the controller's colour";

    TForm* Sheet = OtherForm("Hoja");
    auto* Rico = NewComponent<TwwDBRichEdit>(Sheet);
    Rico->SetName("Rico");
    Rico->SetParent(Sheet);
    Rico->Frame()->SetEnabled(true);
    Rico->Frame()->SetNonFocusColor(clYellow);
    Rico->Frame()->SetNonFocusBorders({efLeftBorder, efBottomBorder});
    const AnsiString Form = WriteComponentToText(Sheet);
    EXPECT_NE(Form.find("Frame.Enabled = True"), AnsiString::npos) << Form;
    TForm* Again = OtherForm("Again");
    ReadComponentFromText(Again, Form);
    auto* Read = dynamic_cast<TwwDBRichEdit*>(Again->FindComponent("Rico"));
    ASSERT_NE(Read, nullptr);
    EXPECT_TRUE(Read->Frame()->Enabled());
    EXPECT_EQ(Read->Frame()->NonFocusColor(), clYellow);
    EXPECT_EQ(Read->Frame()->NonFocusBorders(), (TwwEditFrameEnabledSet{efLeftBorder, efBottomBorder}));
}

// The controller a rich edit names is kept in the form: read back, the edit
// names the form's own controller and is on its list.
TEST_F(RichEditFrame, TheControllerItNamesComesBackWithTheForm) {
    TForm* Sheet = OtherForm("Hoja");
    auto* Marcos = NewComponent<TwwController>(Sheet);
    Marcos->SetName("Marcos");
    auto* Rico = NewComponent<TwwDBRichEdit>(Sheet);
    Rico->SetName("Rico");
    Rico->SetParent(Sheet);
    Rico->SetController(Marcos);
    const AnsiString Form = WriteComponentToText(Sheet);
    EXPECT_NE(Form.find("Controller = Marcos"), AnsiString::npos) << Form;

    TForm* Again = OtherForm("Again");
    ReadComponentFromText(Again, Form);
    auto* Read = dynamic_cast<TwwDBRichEdit*>(Again->FindComponent("Rico"));
    auto* ReadMarcos = dynamic_cast<TwwController*>(Again->FindComponent("Marcos"));
    ASSERT_NE(Read, nullptr);
    ASSERT_NE(ReadMarcos, nullptr);
    EXPECT_EQ(Read->Controller(), ReadMarcos);
    EXPECT_EQ(ReadMarcos->ControlList()->IndexOf(Read), 0);
}

}  // namespace
