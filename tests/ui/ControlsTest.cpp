#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "FormTestSupport.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Offscreen.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timers.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr uint32_t Red = 0xFF0000, Blue = 0x0000FF, Lime = 0x00FF00;

TEST_F(FormTest, ParentsPaintBeforeTheirChildrenAndWindowlessChildrenPaintOnTheParent) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(10, 10, 200, 150));
    P->SetColor(clBlue);
    auto* S1 = Make<TTestShape>(F, P, "S1", Bounds(10, 10, 40, 40));
    auto* S2 = Make<TTestShape>(F, P, "S2", Bounds(30, 30, 40, 40));  // above S1
    S2->SetColor(clLime);
    auto* E = Make<TTestEdit>(F, P, "E", Bounds(100, 10, 50, 20));
    (void)E;
    F->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(EventLog(),
              (Log{"P:Enter", "E:Enter", "E:WM_SETFOCUS", "P:Paint", "S1:Paint", "S2:Paint", "E:Paint"}));
    EXPECT_EQ(PixelOf(Ui, F, 10 + 10 + 5, 10 + 10 + 5), Red);
    EXPECT_EQ(PixelOf(Ui, F, 10 + 35, 10 + 35), Lime) << "the later shape lies above";
    EXPECT_EQ(PixelOf(Ui, F, 10 + 75, 10 + 35), Blue) << "nothing outside the shape's bounds";
    // A shape repaints on its parent's pixels only: the parent repaints under it first.
    EventLog().clear();
    S1->Repaint();
    EXPECT_EQ(EventLog(), (Log{"P:Paint", "S1:Paint", "S2:Paint"}));
    EXPECT_EQ(PixelOf(Ui, F, 10 + 35, 10 + 35), Lime);
}

TEST_F(FormTest, ClicksOnAWindowlessControlReachItThroughItsParent) {
    TForm* F = NewPlainForm("F");
    auto* S = Make<TTestShape>(F, F, "S", Bounds(50, 50, 40, 40));
    int Clicks = 0, Down = 0;
    TPoint At;
    S->OnClick = [&](TObject*) { ++Clicks; };
    S->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        ++Down;
        At = TPoint(X, Y);
    };
    F->Show();
    Ui.RunUntilIdle();
    Ui.Click(S, TPoint(5, 7));
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(At, TPoint(5, 7)) << "in the shape's own coordinates";
    // Pressed on the shape and released outside it: no click.
    InputMouseButton(0, true, S->ClientToScreen(TPoint(5, 5)));
    InputMouseButton(0, false, S->ClientToScreen(TPoint(100, 100)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Down, 2);
}

TEST_F(FormTest, MouseEnterAndLeaveFollowTheControlUnderTheMouse) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 200, 200));
    auto* S = Make<TTestShape>(F, P, "S", Bounds(50, 50, 40, 40));
    std::vector<std::string> ParentHeard;
    P->WindowProc = [&, Old = P->WindowProc](TMessage& M) {
        // LParam names a child that was entered; 0 means the panel itself.
        if (M.Msg == CM_MOUSEENTER)
            ParentHeard.push_back(M.LParam ? LParamToPointer<TControl>(M.LParam)->Name() : "self");
        Old(M);
    };
    S->SetHint("Estado|Muestra si el curso se guard\xF3");
    std::vector<std::string> Hints;
    Application->OnHint = [&](TObject*) { Hints.push_back(Application->Hint()); };
    F->Show();
    Ui.RunUntilIdle();
    EventLog().clear();
    Ui.MoveTo(S->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    Ui.MoveTo(P->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(EventLog(), (Log{"S:MouseEnter", "S:MouseLeave"}));
    EXPECT_EQ(Hints, (Log{"Muestra si el curso se guard\xF3", ""}))
        << "the long part of the hint, for a status line";
    EXPECT_EQ(ParentHeard, (Log{"S", "self"})) << "the parent hears which control was entered";
    EXPECT_EQ(Application->MouseControl(), P);
}

TEST_F(FormTest, RefreshPaintsAtOnceWithoutALoop) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 100, 100));
    P->SetColor(clBlue);
    F->Show();
    Ui.RunUntilIdle();
    int Shown = Ui.PresentCount();
    P->SetColor(clRed);
    P->Refresh();
    const TSurface* S = WindowSurface(F->Handle());
    EXPECT_EQ(S->GetPixel(50, 50), Red);
    EXPECT_GT(Ui.PresentCount(), Shown) << "and hands the pixels to the display";
}

// A long task that lets the queue run now and then (a progress bar's form)
// hands the display what each message painted, though it never waits for a
// message the way the main loop does.
TEST_F(FormTest, ProcessMessagesHandsWhatItPaintedToTheDisplay) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 100, 100));
    P->SetColor(clBlue);
    F->Show();
    Ui.RunUntilIdle();
    int Shown = Ui.PresentCount();
    P->SetColor(clRed);
    Application->ProcessMessages();
    EXPECT_EQ(WindowSurface(F->Handle())->GetPixel(50, 50), Red);
    EXPECT_GT(Ui.PresentCount(), Shown);
}

TEST_F(FormTest, PaintToDrawsAControlAndItsChildrenAsAPictureAtAnOffset) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 60, 60));
    P->SetColor(clBlue);
    auto* S = Make<TTestShape>(F, P, "S", Bounds(10, 10, 20, 20));
    auto* Inner = Make<TTestPanel>(F, P, "Inner", Bounds(40, 40, 10, 10));
    Inner->SetColor(clLime);
    F->Show();
    Ui.RunUntilIdle();
    S->SawPaintCopy = false;
    TSurface Target(100, 100);
    TCanvas C(&Target);
    P->PaintTo(&C, 20, 30);
    EXPECT_EQ(Target.GetPixel(20 + 5, 30 + 5), Blue);
    EXPECT_EQ(Target.GetPixel(20 + 15, 30 + 15), Red);
    EXPECT_EQ(Target.GetPixel(20 + 45, 30 + 45), Lime) << "windowed children too";
    EXPECT_EQ(Target.GetPixel(20 + 65, 30 + 5), 0xFFFFFFu) << "nothing beyond the control";
    EXPECT_EQ(Target.GetPixel(5, 5), 0xFFFFFFu);
    EXPECT_TRUE(S->SawPaintCopy);
    EXPECT_FALSE(P->ControlState().Contains(csPaintCopy));
    EXPECT_FALSE(S->ControlState().Contains(csPaintCopy));
}

// An edit paints its text on the picture's canvas and leaves it as it found
// it: a window inside the edit comes out at its own place in the edit.
TEST_F(FormTest, PaintToDrawsTheWindowsInsideAnEditAtTheirPlaceInIt) {
    TForm* F = NewPlainForm("F");
    auto* E = Make<TEdit>(F, F, "E", Bounds(10, 10, 80, 24));
    auto* Inner = Make<TTestPanel>(F, E, "Inner", Bounds(50, 2, 8, 8));
    Inner->SetColor(clLime);
    F->Show();
    Ui.RunUntilIdle();
    TRect EditBox, InnerBox;
    GetWindowRect(E->Handle(), EditBox);
    GetWindowRect(Inner->Handle(), InnerBox);
    const TPoint At(20 + InnerBox.Left - EditBox.Left, 30 + InnerBox.Top - EditBox.Top);
    TSurface Target(120, 80);
    TCanvas C(&Target);
    E->PaintTo(&C, 20, 30);
    EXPECT_EQ(Target.GetPixel(At.x + 4, At.y + 4), Lime);
    EXPECT_EQ(Target.GetPixel(InnerBox.Left - EditBox.Left + 4, InnerBox.Top - EditBox.Top + 4), 0xFFFFFFu)
        << "nothing where the window would lie without the offset";
}

TEST_F(FormTest, AFramedChildHasItsFrameDrawnOnTheParentOnlyWhileShown) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 60, 60));
    P->SetColor(clBlue);
    auto* Inner = Make<TTestPanel>(F, P, "Inner", Bounds(20, 20, 20, 20));
    Inner->SetColor(clLime);
    Inner->SetControlStyle(Inner->ControlStyle().Include(csFramed));
    F->Show();
    Ui.RunUntilIdle();
    ASSERT_TRUE(Inner->Ctl3D());
    const uint32_t Shadow = ColorRefToPixel(ColorToRGB(clBtnShadow));
    const uint32_t Light = ColorRefToPixel(ColorToRGB(clBtnHighlight));
    auto Picture = [&] {
        auto Target = std::make_unique<TSurface>(60, 60);
        TCanvas C(Target.get());
        P->PaintTo(&C, 0, 0);
        return Target;
    };
    auto Shown = Picture();
    EXPECT_EQ(Shown->GetPixel(19, 19), Shadow);
    EXPECT_EQ(Shown->GetPixel(40, 40), Light);
    EXPECT_EQ(Shown->GetPixel(30, 30), Lime);
    Inner->Hide();
    Ui.RunUntilIdle();
    auto Hidden = Picture();
    for (auto [X, Y] : {std::pair{19, 19}, {40, 40}, {30, 19}, {19, 30}, {30, 30}})
        EXPECT_EQ(Hidden->GetPixel(X, Y), Blue) << "no frame around a hidden child at " << X << "," << Y;
}

TEST_F(FormTest, AlignPlacesTopBottomLeftRightThenClientAndFollowsResizes) {
    TForm* F = NewPlainForm("F", 300, 200);
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 300, 200));
    // As while a form loads: the alignment waits until every child is there.
    P->DisableAlign();
    auto Aligned = [&](const char* Name, TAlign A, TRect B) {
        auto* C = Make<TTestPanel>(F, P, Name, B);
        C->SetAlign(A);
        return C;
    };
    auto* Top2 = Aligned("Top2", alTop, Bounds(0, 50, 10, 30));
    auto* Top1 = Aligned("Top1", alTop, Bounds(0, 10, 10, 20));  // higher up: placed first
    auto* Bottom = Aligned("Bottom", alBottom, Bounds(0, 0, 10, 25));
    auto* Left = Aligned("Left", alLeft, Bounds(0, 0, 40, 10));
    auto* Right = Aligned("Right", alRight, Bounds(0, 0, 50, 10));
    auto* Client = Aligned("Client", alClient, Bounds(0, 0, 1, 1));
    auto* Pinned = Make<TTestPanel>(F, P, "Pinned", Bounds(200, 100, 20, 20));
    Pinned->SetAnchors({akRight, akBottom});
    auto* Stretched = Make<TTestPanel>(F, P, "Stretched", Bounds(10, 100, 100, 20));
    Stretched->SetAnchors({akLeft, akTop, akRight});
    P->EnableAlign();
    struct {
        TControl* C;
        TRect Expected;
    } Cases[] = {
        {Top1, Bounds(0, 0, 300, 20)},  {Top2, Bounds(0, 20, 300, 30)},    {Bottom, Bounds(0, 175, 300, 25)},
        {Left, Bounds(0, 50, 40, 125)}, {Right, Bounds(250, 50, 50, 125)}, {Client, Bounds(40, 50, 210, 125)},
    };
    for (const auto& C : Cases) EXPECT_EQ(C.C->BoundsRect(), C.Expected) << C.C->Name();
    int Resized = 0;
    P->OnResize = [&](TObject*) { ++Resized; };
    P->SetBounds(0, 0, 400, 260);
    EXPECT_EQ(Resized, 1);
    EXPECT_EQ(Client->BoundsRect(), Bounds(40, 50, 310, 185));
    EXPECT_EQ(Bottom->BoundsRect(), Bounds(0, 235, 400, 25));
    EXPECT_EQ(Pinned->BoundsRect(), Bounds(300, 160, 20, 20))
        << "right and bottom anchors keep their distance";
    EXPECT_EQ(Stretched->BoundsRect(), Bounds(10, 100, 200, 20));
    Top1->Hide();
    EXPECT_EQ(Top2->Top(), 0) << "a hidden control gives up its place";
}

// A control aligned to an edge may keep another size than the one the
// alignment gives it (here a bar whose own resize handler keeps it a fifth as
// thick as it is long): the control that fills the rest starts where the bar
// really ends, neither under it nor leaving a gap.
TEST_F(FormTest, TheRestOfAnAlignedParentFollowsTheSizeAnEdgeControlKeeps) {
    struct {
        TAlign Edge;
        TRect Bar, Client, WiderBar, WiderClient;
    } Cases[] = {
        {alTop, Bounds(0, 0, 300, 60), Bounds(0, 60, 300, 140), Bounds(0, 0, 400, 80),
         Bounds(0, 80, 400, 170)},
        {alLeft, Bounds(0, 0, 40, 200), Bounds(40, 0, 260, 200), Bounds(0, 0, 50, 250),
         Bounds(50, 0, 350, 250)},
        // On the bottom and right edges the bar stays against its edge with
        // the size it took, not hanging past it nor leaving a strip.
        {alBottom, Bounds(0, 140, 300, 60), Bounds(0, 0, 300, 140), Bounds(0, 170, 400, 80),
         Bounds(0, 0, 400, 170)},
        {alRight, Bounds(260, 0, 40, 200), Bounds(0, 0, 260, 200), Bounds(350, 0, 50, 250),
         Bounds(0, 0, 350, 250)},
    };
    for (const auto& C : Cases) {
        TForm* F = NewPlainForm("F", 500, 300);
        auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 300, 200));
        auto* Client = Make<TTestPanel>(F, P, "Client", Bounds(0, 0, 1, 1));
        Client->SetAlign(alClient);
        auto* Bar = Make<TTestPanel>(F, P, "Bar", Bounds(0, 0, 10, 10));
        Bar->OnResize = [Bar, Edge = C.Edge](TObject*) {
            if (Edge == alTop || Edge == alBottom) Bar->SetHeight(Bar->Width() / 5);
            else Bar->SetWidth(Bar->Height() / 5);
        };
        Bar->SetAlign(C.Edge);
        EXPECT_EQ(Bar->BoundsRect(), C.Bar) << int(C.Edge);
        EXPECT_EQ(Client->BoundsRect(), C.Client) << int(C.Edge);
        P->SetBounds(0, 0, 400, 250);
        EXPECT_EQ(Bar->BoundsRect(), C.WiderBar) << int(C.Edge) << " once the parent grows";
        EXPECT_EQ(Client->BoundsRect(), C.WiderClient) << int(C.Edge) << " once the parent grows";
        F->Free();
    }
}

// A windowless control hears of its new size as a windowed one does,
// whether code sizes it or its parent's alignment does; a library that
// subclasses it through WindowProc hears its new bounds as the window's
// message, and nothing when they stay.
TEST_F(FormTest, AWindowlessControlHearsOfItsNewSize) {
    TForm* F = NewPlainForm("F", 300, 200);
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 200, 100));
    auto* S = Make<TTestShape>(F, P, "S", Bounds(10, 10, 20, 20));
    int Resized = 0, PosChanged = 0;
    S->OnResize = [&](TObject*) { ++Resized; };
    S->WindowProc = [&, Old = S->WindowProc](TMessage& M) {
        if (M.Msg == WM_WINDOWPOSCHANGED) ++PosChanged;
        Old(M);
    };
    S->SetBounds(10, 10, 30, 40);
    EXPECT_EQ(Resized, 1);
    EXPECT_EQ(PosChanged, 1);
    S->SetBounds(10, 10, 30, 40);
    EXPECT_EQ(PosChanged, 1) << "the same bounds again";
    EXPECT_EQ(Resized, 1);
    S->SetAlign(alClient);
    EXPECT_EQ(S->BoundsRect(), Bounds(0, 0, 200, 100));
    EXPECT_EQ(Resized, 2);
    P->SetBounds(0, 0, 250, 120);
    EXPECT_EQ(S->BoundsRect(), Bounds(0, 0, 250, 120));
    EXPECT_EQ(Resized, 3);
}

// A control's constraints bound every size it is given, and one given at
// once where the control stands outside them; a minimum set above the
// maximum (or a maximum below the minimum) takes the other along.
TEST_F(FormTest, AControlKeepsItsSizeWithinItsConstraints) {
    TForm* F = NewPlainForm("F", 300, 200);
    auto* S = Make<TTestShape>(F, F, "S", Bounds(10, 10, 100, 80));
    TSizeConstraints* C = S->Constraints();
    C->SetMinWidth(40);
    C->SetMaxWidth(120);
    C->SetMinHeight(30);
    C->SetMaxHeight(90);
    const struct {
        int W, H, WantW, WantH;
    } Cases[] = {
        {10, 10, 40, 30}, {200, 200, 120, 90}, {50, 60, 50, 60}, {10, 200, 40, 90}, {200, 10, 120, 30}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(std::to_string(K.W) + "x" + std::to_string(K.H));
        S->SetBounds(10, 10, K.W, K.H);
        EXPECT_EQ(S->BoundsRect(), Bounds(10, 10, K.WantW, K.WantH));
    }
    C->SetMinHeight(100);
    EXPECT_EQ(C->MaxHeight(), 100);
    EXPECT_EQ(S->Height(), 100) << "the new minimum applies at once";
    C->SetMaxWidth(30);
    EXPECT_EQ(C->MinWidth(), 30);
    EXPECT_EQ(S->Width(), 30) << "the new maximum applies at once";
}

// A form made larger while it shows paints its new area: its picture grows
// with it.
TEST_F(FormTest, AFormMadeLargerPaintsItsNewArea) {
    TForm* F = NewPlainForm("F", 200, 100);
    F->SetColor(clRed);
    F->Show();
    Ui.RunUntilIdle();
    F->SetBounds(F->Left(), F->Top(), 300, 150);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.Picture(F).Width(), 300);
    EXPECT_EQ(Ui.Picture(F).Height(), 150);
    EXPECT_EQ(PixelOf(Ui, F, 250, 120), PixelOfColor(clRed));
}

TEST_F(FormTest, AControlAnchoredToNeitherSideKeepsItsPlaceAgainstTheMiddle) {
    struct TCase {
        TAnchors Anchors;
        TRect Expected;  // once the parent grows by 100 x 60
    };
    const TCase Cases[] = {
        {{akTop}, Bounds(150, 50, 40, 20)},   // half the new width goes to its left
        {{akLeft}, Bounds(100, 80, 40, 20)},  // half the new height above it
        {{}, Bounds(150, 80, 40, 20)},
        {{akLeft, akTop}, Bounds(100, 50, 40, 20)},
    };
    TForm* F = NewPlainForm("F", 300, 200);
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 300, 200));
    for (const TCase& C : Cases) {
        P->SetBounds(0, 0, 300, 200);
        auto* Floating = Make<TTestPanel>(F, P, "Floating", Bounds(100, 50, 40, 20));
        Floating->SetAnchors(C.Anchors);
        P->SetBounds(0, 0, 400, 260);
        EXPECT_EQ(Floating->BoundsRect(), C.Expected);
        Floating->Free();
    }
}

TEST_F(FormTest, FontAndColorFollowTheParentUntilTheControlSetsItsOwn) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 100, 100));
    auto* Follows = Make<TTestShape>(F, P, "Follows", Bounds(0, 0, 10, 10));
    auto* Own = Make<TTestShape>(F, P, "Own", Bounds(20, 0, 10, 10));
    Follows->SetParentColor(true);
    Own->Font()->SetName("Courier New");
    EXPECT_FALSE(Own->ParentFont());
    P->Font()->SetName("Arial");
    P->Font()->SetSize(12);
    P->SetColor(clYellow);
    EXPECT_EQ(Follows->Font()->Name(), "Arial");
    EXPECT_EQ(Follows->Font()->Size(), 12);
    EXPECT_TRUE(Follows->ParentFont());
    EXPECT_EQ(Own->Font()->Name(), "Courier New");
    EXPECT_EQ(Follows->Color(), clYellow);
    EXPECT_NE(Own->Color(), clYellow);
    Follows->SetParent(F);
    EXPECT_EQ(Follows->Font()->Name(), F->Font()->Name()) << "a new parent gives its own";
}

TEST_F(FormTest, AControlsWindowComesOnDemandAndItsHandleDiesWithIt) {
    TForm* F = NewPlainForm("F");
    auto* E = Make<TTestEdit>(F, F, "E", Bounds(0, 0, 50, 20));
    EXPECT_FALSE(E->HandleAllocated());
    HWND H = E->Handle();
    EXPECT_TRUE(F->HandleAllocated()) << "the parent's window comes first";
    EXPECT_EQ(FindControl(H), E);
    EXPECT_EQ(GetParent(H), F->Handle());
    E->SetCaption("texto");
    F->Show();
    E->SetFocus();
    E->RecreateWnd();
    EXPECT_NE(E->Handle(), H);
    EXPECT_EQ(FindControl(H), nullptr);
    EXPECT_EQ(GetWindowText(E->Handle()), "texto") << "the text survives a new window";
    EXPECT_TRUE(E->Focused()) << "and so does the focus";
    HWND Last = E->Handle();
    E->Free();
    EXPECT_EQ(FindControl(Last), nullptr);
    EXPECT_FALSE(IsWindow(Last));
    EXPECT_EQ(F->ActiveControl(), nullptr);
}

TEST_F(FormTest, SubclassedWindowClassesAnswerWhatTheControlLeavesToThem) {
    TWndClass Base;
    Base.Name = "LABBUTTON";
    Base.Style = CS_DBLCLKS;
    Base.WndProc = [](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M == WM_GETDLGCODE) return DLGC_BUTTON;
        return DefWindowProc(W, M, WP, LP);
    };
    RegisterWindowClass(Base);
    class TSub : public TWinControl {
    public:
        using TWinControl::TWinControl;

    protected:
        void CreateParams(TCreateParams& Params) override {
            TWinControl::CreateParams(Params);
            CreateSubClass(Params, "LABBUTTON");
            Params.Style |= BS_OWNERDRAW;
        }
    };
    TForm* F = NewPlainForm("F");
    auto* B = NewComponent<TSub>(F);
    B->SetParent(F);
    EXPECT_EQ(B->Perform(WM_GETDLGCODE), 0) << "without a window there is no class to ask";
    B->HandleNeeded();
    EXPECT_EQ(B->Perform(WM_GETDLGCODE), DLGC_BUTTON);
    EXPECT_EQ(GetWindowLong(B->Handle(), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_OWNERDRAW));
    UnregisterWindowClass("LABBUTTON");
}

TEST_F(FormTest, TimersFireInTheLoopWhenTheClockSaysSo) {
    TTimer* T = NewComponent<TTimer>(Application);
    int Ticks = 0;
    T->SetInterval(500);
    T->OnTimer = [&](TObject*) { ++Ticks; };
    Ui.RunUntilIdle();
    Clock.Advance(499);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ticks, 0);
    Clock.Advance(1);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ticks, 1);
    Clock.Advance(500);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ticks, 2);
    T->SetEnabled(false);
    Clock.Advance(5000);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ticks, 2);
    // A modal form's loop runs timers too: the organizer's clock ticks during its dialog.
    T->SetEnabled(true);
    TForm* D = NewPlainForm("D");
    Ui.Then([&] { Clock.Advance(500); });
    Ui.Then([&] { D->SetModalResult(mrOk); });
    D->ShowModal();
    EXPECT_EQ(Ticks, 3);
    T->Free();
}

TEST_F(FormTest, ATimerWithoutAnIntervalNeverFires) {
    TTimer* T = NewComponent<TTimer>(Application);
    int Ticks = 0;
    T->OnTimer = [&](TObject*) { ++Ticks; };
    T->SetInterval(0);
    for (int I = 0; I < 5; ++I) {
        Clock.Advance(1000);
        Ui.RunUntilIdle();
    }
    EXPECT_EQ(Ticks, 0);
    T->SetInterval(300);
    Clock.Advance(300);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ticks, 1);
    T->Free();
}

TEST_F(FormTest, ATimerSaysSoWhenNoTimerIsLeft) {
    SetTimerCapacity(ActiveTimerCount());
    EXPECT_THROW(NewComponent<TTimer>(Application), EOutOfResources);
    SetTimerCapacity(10000);
}

TEST_F(FormTest, MessageBoxesAreFormsThatAScriptCanAnswer) {
    struct {
        const char* Text;
        UINT Flags;
        const char* Press;
        int Expected;
    } Cases[] = {
        {"\xBF"
         "Continuar?",
         MB_OKCANCEL, "Cancel", IDCANCEL},
        {"\xBF"
         "Guardar?",
         MB_YESNOCANCEL, "No", IDNO},
        {"Proceso terminado", MB_OK, "OK", IDOK},
    };
    for (const auto& C : Cases) {
        TForm* Seen = nullptr;
        Ui.Then([&] {
            Seen = Screen->ActiveForm();
            Ui.Click(Seen, C.Press);
        });
        EXPECT_EQ(MessageBox(C.Text, "Atenci\xF3n", C.Flags), C.Expected) << C.Text;
        ASSERT_NE(Seen, nullptr);
    }
    // Enter takes the default button, Escape the cancel one.
    Ui.Then([&] { Ui.Key(VK_RETURN); });
    EXPECT_EQ(MessageBox("x", "y", MB_YESNO | MB_DEFBUTTON2), IDNO);
    Ui.Then([&] { Ui.Key(VK_ESCAPE); });
    EXPECT_EQ(MessageDlg("x", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0), mrCancel);
}

TEST_F(FormTest, TheInputBoxGivesWhatWasTypedOrItsDefault) {
    Ui.Then([&] {
        Ui.Type("Curso 2027");
        Ui.Key(VK_RETURN);
    });
    EXPECT_EQ(InputBox("Carpeta", "Nombre", "Nueva Carpeta"), "Curso 2027");
    Ui.Then([&] {
        Ui.Type("abc");
        Ui.Key(VK_ESCAPE);
    });
    EXPECT_EQ(InputBox("Carpeta", "Nombre", "Nueva Carpeta"), "Nueva Carpeta");
    AnsiString Secret = "old";
    Ui.Then([&] {
        Ui.Type("clave");
        Ui.Click(Screen->ActiveForm(), "OK");
    });
    EXPECT_TRUE(PasswordQuery("Acceso", "Clave", Secret));
    EXPECT_EQ(Secret, "clave");
}

// Enter presses the button with the focus, else the default one; Escape
// presses Cancel, and a box without one stays open. On the screen the
// buttons keep their usual order whichever is the default.
TEST_F(FormTest, AMessageBoxAnswersWithTheButtonTheKeysChoose) {
    struct {
        UINT Flags;
        std::vector<WORD> Keys;
        int Expected;
    } Cases[] = {
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},
        {MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {VK_TAB, VK_RETURN}, IDRETRY},
        {MB_OKCANCEL, {VK_TAB, VK_SPACE}, IDCANCEL},  // Space presses the button with the focus
        {MB_YESNO, {'N'}, IDNO},                      // a letter its underlined one
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Flags);
        // Each key when the box waits for the next one.
        for (WORD Key : C.Keys) Ui.Then([this, Key] { Ui.Key(Key); });
        EXPECT_EQ(MessageBox("\xBFGuardar?", "Alumnos", C.Flags), C.Expected);
        EXPECT_EQ(Ui.StepsLeft(), 0u) << "the box was answered by its last key";
    }
    std::vector<int> Lefts;
    Ui.Then([&] {
        for (const char* Name : {"Yes", "No", "Cancel"})
            Lefts.push_back(Ui.Find(Screen->ActiveForm(), Name)->Left());
        Ui.Key(VK_ESCAPE);
    });
    EXPECT_EQ(MessageBox("\xBFGuardar?", "Alumnos", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    ASSERT_EQ(Lefts.size(), 3u);
    EXPECT_LT(Lefts[0], Lefts[1]);
    EXPECT_LT(Lefts[1], Lefts[2]);
}

// A box shows the caption it is given; a message dialog without one is
// titled by its type, and one asked for no buttons has OK.
TEST_F(FormTest, AMessageBoxIsTitledByItsCaptionOrItsType) {
    AnsiString Title;
    auto TakeTitle = [&] {
        Ui.Then([&] {
            Title = Screen->ActiveForm()->Caption();
            Ui.Key(VK_RETURN);
        });
    };
    TakeTitle();
    EXPECT_EQ(MessageBox("Fin", "Alumnos", MB_OK), IDOK);
    EXPECT_EQ(Title, "Alumnos");
    const std::pair<TMsgDlgType, const char*> Types[] = {{mtWarning, "Advertencia"},
                                                         {mtError, "Error"},
                                                         {mtInformation, "Informaci\xF3n"},
                                                         {mtConfirmation, "Confirmar"}};
    for (auto [Type, Expected] : Types) {
        TakeTitle();
        EXPECT_EQ(MessageDlg("Fin", Type, TMsgDlgButtons{mbOK}, 0), mrOk);
        EXPECT_EQ(Title, Expected);
    }
    TakeTitle();
    EXPECT_EQ(MessageDlg("Fin", mtInformation, TMsgDlgButtons{}, 0), mrOk);
}

// A short text stands level with the middle of the icon, the buttons in the
// middle of the box, and an input box is wide enough for its edit.
TEST_F(FormTest, AMessageBoxLaysOutItsTextIconAndButtons) {
    const int Margin = 12, IconSize = 32;
    Ui.Then([&] {
        TForm* Box = Screen->ActiveForm();
        TControl* Text = Ui.Find(Box, "Message");
        TControl* Ok = Ui.Find(Box, "OK");
        EXPECT_EQ(Ui.Find(Box, "Icon")->Left(), Margin);
        EXPECT_EQ(Text->Left(), 2 * Margin + IconSize);
        EXPECT_LT(Text->Height(), IconSize);
        EXPECT_EQ(Text->Top(), Margin + (IconSize - Text->Height()) / 2);
        EXPECT_EQ(Ok->Left(), (Box->ClientWidth() - Ok->Width()) / 2);
        Ui.Key(VK_RETURN);
    });
    EXPECT_EQ(MessageBox("Fin", "Alumnos", MB_OK | MB_ICONASTERISK), IDOK);
    int Width = 0;
    Ui.Then([&] {
        Width = Screen->ActiveForm()->ClientWidth();
        Ui.Key(VK_RETURN);
    });
    InputBox("Carpeta", "Nombre", "");
    EXPECT_EQ(Width, 250 + 2 * Margin);
}

// Closed without a button, a box answers with the button that stands for "no".
TEST_F(FormTest, AMessageBoxClosedWithoutAButtonGivesItsCancelAnswer) {
    for (auto [Flags, Expected] :
         {std::pair{UINT(MB_YESNO), IDNO}, std::pair{UINT(MB_YESNOCANCEL), IDCANCEL},
          std::pair{UINT(MB_OK), IDOK}, std::pair{UINT(MB_ABORTRETRYIGNORE), IDIGNORE}}) {
        SCOPED_TRACE(Flags);
        Ui.Then([&] { Screen->ActiveForm()->Close(); });
        EXPECT_EQ(MessageBox("Fin", "Alumnos", Flags), Expected);
    }
}

// The password box shows a star for each character typed: it looks as an
// input box does with the stars typed into it.
TEST_F(FormTest, APasswordBoxShowsAStarForEachCharacter) {
    // Types Keys into the box on the screen, takes its picture and presses Enter.
    auto TypeAndTake = [&](const char* Keys, std::vector<uint8_t>& Picture) {
        Ui.Then([&, Keys] {
            Ui.Type(Keys);
            Ui.RunUntilIdle();
            const TSurface& P = Ui.Picture(Screen->ActiveForm());
            Picture.assign(P.Bits(), P.Bits() + P.ImageSize());
            Ui.Key(VK_RETURN);
        });
    };
    std::vector<uint8_t> Stars, Secret;
    TypeAndTake("**", Stars);
    AnsiString Value;
    EXPECT_TRUE(InputQuery("Acceso", "Clave", Value));
    EXPECT_EQ(Value, "**");
    TypeAndTake("ab", Secret);
    Value.clear();
    EXPECT_TRUE(PasswordQuery("Acceso", "Clave", Value));
    EXPECT_EQ(Value, "ab");
    ASSERT_FALSE(Stars.empty());
    EXPECT_TRUE(Stars == Secret);
}

TEST_F(FormTest, TheInputBoxEditsTheTextWithTheKeys) {
    struct {
        std::vector<WORD> Keys;  // after "Hola" is typed over the offered text
        const char* Expected;
    } Cases[] = {
        {{VK_LEFT, VK_BACK}, "Hoa"},
        {{VK_HOME, VK_DELETE}, "ola"},
        {{VK_HOME, VK_RIGHT, VK_BACK}, "ola"},
        {{VK_END, VK_BACK, VK_BACK}, "Ho"},
    };
    for (const auto& C : Cases) {
        Ui.Then([&] {
            Ui.Type("Hola");
            for (WORD Key : C.Keys) Ui.Key(Key);
            Ui.Key(VK_RETURN);
        });
        EXPECT_EQ(InputBox("Carpeta", "Nombre", "Nueva Carpeta"), C.Expected);
    }
    // Delete takes the offered text whole while it is all selected.
    Ui.Then([&] {
        Ui.Key(VK_DELETE);
        Ui.Key(VK_RETURN);
    });
    EXPECT_EQ(InputBox("Carpeta", "Nombre", "Nueva Carpeta"), "");
}

TEST_F(FormTest, AFormSavesAsAPngPicture) {
    TForm* F = NewPlainForm("F", 120, 80);
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(10, 10, 50, 50));
    P->SetColor(clRed);
    F->Show();
    Ui.RunUntilIdle();
    // A name of this process's own: other runs of the tests share the folder.
    std::string File =
        (std::filesystem::temp_directory_path() / ("zelmor-ui-form-" + std::to_string(getpid()) + ".png"))
            .string();
    Ui.SaveToPng(F, File);
    TSurface Back = LoadSurfaceFromPng(File);
    std::remove(File.c_str());
    EXPECT_EQ(Back.Width(), 120);
    EXPECT_EQ(Back.Height(), 80);
    EXPECT_EQ(Back.GetPixel(30, 30), Red);
    EXPECT_EQ(Back.GetPixel(100, 70), ColorRefToPixel(ColorToRGB(clBtnFace)));
}

}  // namespace

namespace {

TEST_F(FormTest, TheCursorIsTheScreensWhileSetElseTheControlsUnderTheMouse) {
    TForm* F = NewPlainForm("F");
    auto* Link = Make<TTestEdit>(F, F, "Link", Bounds(10, 10, 50, 20));
    auto* Plain = Make<TTestEdit>(F, F, "Plain", Bounds(10, 50, 50, 20));
    Link->SetCursor(crHandPoint);
    F->Show();
    Ui.RunUntilIdle();
    Ui.MoveTo(Link->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.CursorShown(), crHandPoint);
    Ui.MoveTo(Plain->ClientToScreen(TPoint(5, 5)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.CursorShown(), crArrow);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Ui.CursorShown(), crHourGlass) << "at once, for work that runs without the loop";
    Ui.MoveTo(Link->ClientToScreen(TPoint(6, 6)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.CursorShown(), crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Ui.CursorShown(), crHandPoint);
}

TEST(Backend, TheEnvironmentPicksTheDisplay) {
    struct {
        const char* Requested;
        const char* Display;
        const char* Expected;
    } Cases[] = {
        {nullptr, ":0", "x11"},           {nullptr, nullptr, "offscreen"}, {"", "", "offscreen"},
        {"offscreen", ":0", "offscreen"}, {"x11", nullptr, "x11"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ChooseBackend(C.Requested, C.Display), C.Expected)
            << (C.Requested ? C.Requested : "-") << " " << (C.Display ? C.Display : "-");
}

// An environment variable set for a scope, put back as it was after it.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* Name, const char* Value) : FName(Name) {
        if (const char* Old = std::getenv(Name)) FOld = Old;
        ::setenv(Name, Value, 1);
    }
    ~TEnvironmentVariable() {
        if (FOld) ::setenv(FName, FOld->c_str(), 1);
        else ::unsetenv(FName);
    }
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// The X display asked for where none can be opened is refused with a
// message the caller can show, and no display is installed in its place.
TEST(Backend, AnXDisplayThatCannotBeOpenedIsRefused) {
    ASSERT_FALSE(DisplayInstalled());
    TEnvironmentVariable Backend("ZELMOR_BACKEND", "x11"), Display("DISPLAY", "no-such-server");
    try {
        InstallBackend();
        ADD_FAILURE() << "an X display that cannot be opened was installed";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "Cannot open the X display");
    }
    EXPECT_FALSE(DisplayInstalled());
}

// The off-screen display gives the system metrics its size at once, and
// waits for a timer due now or later only while the machine's clock runs.
TEST(Backend, TheOffscreenDisplayTakesItsSizeAndWaitsOnlyOnARunningClock) {
    const int Width = GetSystemMetrics(SM_CXSCREEN), Height = GetSystemMetrics(SM_CYSCREEN);
    {
        TOffscreenDisplay D(640, 480);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
        EXPECT_NO_THROW(D.Wait(0)) << "a timer due now";
        EXPECT_NO_THROW(D.Wait(2));
        EXPECT_THROW(D.Wait(-1), EUiStalled) << "no timer at all";
        TManualClock Manual{0, 1000};
        TClockScope UseManual{Manual};
        EXPECT_THROW(D.Wait(0), EUiStalled) << "a clock that moves only when told";
    }
    SetSystemMetric(SM_CXSCREEN, Width);
    SetSystemMetric(SM_CYSCREEN, Height);
}

}  // namespace

namespace {

TEST_F(FormTest, AControlDeletedWithoutFreeStillLeavesItsParentAndWindow) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 100, 100));
    auto* E = Make<TTestEdit>(F, P, "E", Bounds(0, 0, 50, 20));
    auto* S = Make<TTestShape>(F, P, "S", Bounds(60, 0, 20, 20));
    F->Show();
    HWND H = E->Handle();
    delete E;
    delete S;
    EXPECT_EQ(P->ControlCount(), 0);
    EXPECT_FALSE(IsWindow(H));
    EXPECT_EQ(F->FindComponent("E"), nullptr);
    Ui.RunUntilIdle();  // and painting the panel touches neither
}

// A loop over a parent's children counts them with ControlCount and reads each
// with Controls: the windowless ones come first, then the windowed, and an index
// one past the end is refused rather than read from beyond the list.
TEST_F(FormTest, ChildrenAreNumberedWindowlessFirstAndAnIndexPastTheEndIsRefused) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 100, 100));
    auto* E = Make<TTestEdit>(F, P, "E", Bounds(0, 0, 50, 20));
    auto* S = Make<TTestShape>(F, P, "S", Bounds(60, 0, 20, 20));
    ASSERT_EQ(P->ControlCount(), 2);
    EXPECT_EQ(P->Controls(0), S);
    EXPECT_EQ(P->Controls(1), E);
    for (int Index : {-1, 2, 3}) EXPECT_THROW(P->Controls(Index), EListError) << Index;
}

}  // namespace

namespace {

TEST(Keys, AcceleratorsAndShortCutsReadTheirKeys) {
    struct {
        WORD Key;
        const char* Caption;
        bool Expected;
    } Cases[] = {
        {'S', "&Siguiente", true},  {'s', "&Siguiente", true},  {'I', "&Siguiente", false},
        {'A', "Tom && &Ana", true}, {'&', "Tom && Ana", false}, {'N', "N&o a todo", false},
        {'O', "N&o a todo", true},
    };
    for (const auto& C : Cases) EXPECT_EQ(IsAccel(C.Key, C.Caption), C.Expected) << C.Caption << " " << C.Key;
    TShortCut Save = ShortCut('S', {ssCtrl});
    EXPECT_EQ(Save, 0x4000 + 'S');
    WORD Key = 0;
    TShiftState Shift;
    ShortCutToKey(ShortCut(VK_INSERT, {ssShift, ssAlt}), Key, Shift);
    EXPECT_EQ(Key, VK_INSERT);
    EXPECT_EQ(Shift, (TShiftState{ssShift, ssAlt}));
}

}  // namespace
