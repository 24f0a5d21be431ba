// The buffered panel on a form: when it draws and when it only copies its
// buffer, its geometry, its bevels, its background and back image, the zoom
// rectangle, and the listeners that hear its mouse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GradientTestSupport.h"
#include "gradient/TeeDraw3D.h"
#include "platform/win/Display.h"
#include "tests/support/ReferencePicture.h"

using namespace gradient_test;

namespace {

// Stands in for the panel so a test can tell a real drawing from a mere copy of the buffer. The
// count rises before the inherited drawing runs, so a drawing that raises is counted too.
class TCountingDraw3D : public TDraw3D {
public:
    using TDraw3D::TDraw3D;
    int Draws = 0;
    void InternalDraw(const TRect& UserRect) override {
        ++Draws;
        TDraw3D::InternalDraw(UserRect);
    }
};

class GradientPanel : public GradientForms {
protected:
    // A frameless 300 x 200 form at (0, 0) filled by a gradient panel.
    TCountingDraw3D* NewPanel(int Width = 300, int Height = 200) {
        // Each call makes a new form and overwrites Form, so a test that loops over cases frees
        // the old form first. The border style goes before the bounds, and with no frame, form
        // coordinates equal panel pixels.
        Form = TForm::CreateNew(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, Width, Height);
        auto* P = FillWithGradient<TCountingDraw3D>(Form, ProgramStart, ProgramEnd);
        P->SetName("Panel");
        return P;
    }
    const TSurface& Shown() { return Ui.Picture(Form); }
    TForm* Form = nullptr;
};

// Gives null when the panel's canvas is of another class. The callers use the result at once, so
// call it only for a panel that still has a TTeeCanvas3D.
TTeeCanvas3D* CanvasOf(TCustomTeePanel* P) { return dynamic_cast<TTeeCanvas3D*>(P->Canvas3D()); }

TEST_F(GradientPanel, AnUncoveredPanelCopiesItsBufferAndAChangeOrAResizeRedrawsIt) {
    TCountingDraw3D* P = NewPanel();
    Form->Show();
    Ui.RunUntilIdle();
    // How many drawings the first showing takes is left open. The later checks therefore count
    // from Drawn and not from a fixed number.
    ASSERT_GE(P->Draws, 1);
    int Drawn = P->Draws;
    // The gradient runs upwards: the start colour is at the bottom and the end colour at the top.
    // Rows 198 and 1 are the outermost ones inside the one-pixel bevel on rows 199 and 0.
    EXPECT_EQ(Shown().GetPixel(150, 198), Pixel(ProgramStart));

    // Another window uncovering the panel: the window is painted, nothing is drawn.
    InvalidateRect(P->Handle(), nullptr, true);
    // UpdateWindow delivers the paint message before it returns, so the count can be compared
    // without running the message loop.
    UpdateWindow(P->Handle());
    EXPECT_EQ(P->Draws, Drawn);
    EXPECT_EQ(Shown().GetPixel(150, 198), Pixel(ProgramStart));
    EXPECT_EQ(Shown().GetPixel(150, 1), Pixel(ProgramEnd));

    P->Gradient()->SetStartColor(clRed);
    Ui.RunUntilIdle();
    EXPECT_EQ(P->Draws, Drawn + 1) << "a property change redraws once";
    EXPECT_EQ(Shown().GetPixel(150, 198), RowPixel(198, 200, clRed, ProgramEnd, true));

    TBitmap* Buffer = CanvasOf(P)->BufferBitmap();
    ASSERT_NE(Buffer, nullptr);
    EXPECT_EQ(Buffer->Width(), 300);
    Form->SetBounds(0, 0, 350, 260);
    Ui.RunUntilIdle();
    EXPECT_EQ(P->Draws, Drawn + 2) << "a resize redraws once";
    // The buffer is asked for again because the resize may have replaced the bitmap. The pointer
    // read before it must not be used here.
    Buffer = CanvasOf(P)->BufferBitmap();
    EXPECT_EQ(TPoint(Buffer->Width(), Buffer->Height()), TPoint(350, 260));
    EXPECT_EQ(Shown().GetPixel(340, 258), RowPixel(258, 260, clRed, ProgramEnd, true));
    // Column 349 is the last of 350. Had the old 300-pixel picture only been copied, the shadow
    // edge would still stand at column 299.
    EXPECT_EQ(Shown().GetPixel(349, 100), Pixel(static_cast<TColor>(GetSysColor(COLOR_BTNSHADOW))))
        << "the bevel moved with the edge";

    // Without the buffer every paint draws, straight onto the window.
    P->SetBufferedDisplay(false);
    EXPECT_EQ(CanvasOf(P)->BufferBitmap(), nullptr);
    // Counted after the switch. If the switch left an invalid area, it merges with the one from
    // the first InvalidateRect, so the two rounds below still make exactly two paints.
    int Before = P->Draws;
    for (int I = 0; I < 2; ++I) {
        InvalidateRect(P->Handle(), nullptr, true);
        UpdateWindow(P->Handle());
    }
    EXPECT_EQ(P->Draws, Before + 2);
    EXPECT_EQ(Shown().GetPixel(340, 258), RowPixel(258, 260, clRed, ProgramEnd, true));
    // Checked again after the paints, since painting without the buffer must not bring one back.
    EXPECT_EQ(CanvasOf(P)->BufferBitmap(), nullptr);
}

TEST_F(GradientPanel, AWindowShownBeforeALongComputationIsPaintedWithoutAMessageLoop) {
    TCountingDraw3D* P = NewPanel(320, 120);
    Form->Show();
    // Update paints at once. The message loop is deliberately never run in this test, as in a
    // program that starts computing right after Show.
    Form->Update();
    const TSurface* S = WindowSurface(Form->Handle());
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(P->Draws, 1);
    // Samples rows 1, 18, 35, 52, 69, 86 and 103, which keeps clear of the bevel on rows 0 and
    // 119.
    for (int Y = 1; Y < 119; Y += 17)
        EXPECT_EQ(S->GetPixel(160, Y), RowPixel(Y, 120, ProgramStart, ProgramEnd, true));
}

TEST_F(GradientPanel, TheInnerRectangleIsThePanelLessBorderAndMargins) {
    struct TCase {
        // The four margins are percentages of the panel's size, while Border is in pixels. On 400
        // x 250, a left margin of 3 gives 12 pixels and a top margin of 4 gives 10.
        int Left, Top, Right, Bottom, Border;
        TRect Inner;
    };
    // With margins of 60 the left edge is 240 and the right one 400 - 240 = 160, so the right
    // becomes 241. With 50 both edges are 200, and the right becomes 200 + 400 = 600. The last
    // case does the same vertically: 125 + 250 = 375.
    const TCase Cases[] = {
        {3, 4, 3, 4, 0, {12, 10, 388, 240}},     // the defaults on 400 x 250
        {0, 0, 0, 0, 2, {2, 2, 398, 248}},       // no margins: only the border
        {60, 4, 60, 4, 0, {240, 10, 241, 240}},  // crossing margins: one pixel at the left margin
        {50, 4, 50, 4, 0, {200, 10, 600, 240}},  // touching ones: the control's width from there
        {3, 50, 3, 50, 0, {12, 125, 388, 375}},
    };
    for (const TCase& C : Cases) {
        TCountingDraw3D* P = NewPanel();
        // The panel fills its 300 x 200 form by alignment. That has to be off before SetBounds, or
        // the form's layout would decide the size that the percentages are taken from.
        P->SetAlign(alNone);
        P->SetBounds(0, 0, 400, 250);
        P->SetMargin(0, C.Left);
        P->SetMargin(1, C.Top);
        P->SetMargin(2, C.Right);
        P->SetMargin(3, C.Bottom);
        P->SetBorderWidth(C.Border);
        TRect Bounds;
        // The handler keeps the rectangle it is given, which must be the whole panel and not the
        // inner one, whatever the margins are.
        P->OnPaint = [&](TObject*, const TRect& R) { Bounds = R; };
        TBitmap B(400, 250);
        P->Draw(B.Canvas(), TRect(0, 0, 400, 250));
        EXPECT_EQ(P->InnerRect, C.Inner) << C.Left << " " << C.Top << " " << C.Right << " " << C.Bottom;
        EXPECT_EQ(Bounds, TRect(0, 0, 400, 250));
        EXPECT_EQ(P->InnerWidth, C.Inner.Width());
        // The centre is a whole-number division: the one-pixel case gives (240 + 241) / 2 = 240.
        EXPECT_EQ(P->InnerXCenter, (C.Inner.Left + C.Inner.Right) / 2);
        // Frees the panel along with its form. Neither P nor Form may be used after this until
        // NewPanel sets them again.
        Form->Free();
    }
}

TEST_F(GradientPanel, ThePanelBevelsNestAsTheCanvasFramesDo) {
    TCountingDraw3D* P = NewPanel(60, 40);
    // With the gradient hidden the panel's plain colour fills the background, so the expected
    // picture can be built from one FillRect and three frames.
    P->Gradient()->SetVisible(false);
    P->SetColor(clTeal);
    P->SetBevelWidth(2);
    P->SetBorderWidth(3);
    P->SetBevelInner(bvLowered);
    TBitmap Panel(60, 40);
    P->Draw(Panel.Canvas(), TRect(0, 0, 60, 40));

    TBitmap Expected(60, 40);
    TTeeCanvas3D C;
    C.InitWindow(Expected.Canvas(), nullptr, clWhite, false, TRect(0, 0, 60, 40));
    C.Brush()->SetColor(clTeal);
    C.FillRect(TRect(0, 0, 60, 40));
    // Each frame starts where the last one ended: the outer bevel takes 2 pixels, the border 3, so
    // the inner bevel begins at 2 + 3 = 5. The border is a frame in the panel's own colour, and
    // the lowered bevel swaps highlight and shadow.
    C.Frame3D(TRect(0, 0, 60, 40), clBtnHighlight, clBtnShadow, 2);
    C.Frame3D(TRect(2, 2, 58, 38), clTeal, clTeal, 3);
    C.Frame3D(TRect(5, 5, 55, 35), clBtnShadow, clBtnHighlight, 2);
    C.ShowImage(Expected.Canvas(), Expected.Canvas(), TRect(0, 0, 60, 40));
    EXPECT_TRUE(SamePicture(Expected.Surface(), Panel.Surface()));
}

TEST_F(GradientPanel, APanelWithoutGradientOrColourKeepsWhatItsBufferHeld) {
    TCountingDraw3D* P = NewPanel();
    P->Gradient()->SetVisible(false);
    // The first drawing puts red into the buffer. Once the colour is clNone nothing paints over
    // it, so red at the centre afterwards can only be left from this drawing.
    P->SetColor(clRed);
    Form->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(Shown().GetPixel(150, 100), 0xFF0000u);
    P->SetColor(clNone);
    // Lowering the bevel turns the left edge to the shadow colour. This proves that the panel did
    // redraw, and that the red was not simply an old picture copied again.
    P->SetBevelOuter(bvLowered);
    Ui.RunUntilIdle();
    EXPECT_EQ(Shown().GetPixel(150, 100), 0xFF0000u) << "no background painted";
    EXPECT_EQ(Shown().GetPixel(0, 100), Pixel(static_cast<TColor>(GetSysColor(COLOR_BTNSHADOW))))
        << "but the new bevel";
}

TEST_F(GradientPanel, ABackImageIsTiledFromTheCornerOrCentredOrStretched) {
    struct TCase {
        TTeeBackImageMode Mode;
        int Side;  // of the square image
        // The top left corners of the copies, in drawing order, row by row; the comparison below
        // checks the order as well.
        std::vector<TPoint> At;
    };
    // All cases draw into a 25 x 25 rectangle. Tiles of 10 start at 0, 10 and 20 each way, the
    // last ones reaching past the edge. Centring gives (25 - 40) / 2 = -7, cut towards zero, and
    // (25 - 10) / 2 = 7. An image of size 0 must draw nothing, and the tiling must still come to
    // an end.
    const TCase Cases[] = {
        {pbmTile, 10, {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}, {0, 20}, {10, 20}, {20, 20}}},
        {pbmCenter, 40, {{-7, -7}}},
        {pbmCenter, 10, {{7, 7}}},
        {pbmTile, 0, {}},
    };
    for (const TCase& C : Cases) {
        TCountingDraw3D* P = NewPanel();
        auto* Recorder = new TRecordingCanvas;
        // The test hands the canvas over and does not delete it, but keeps the pointer to read the
        // record while the panel lives.
        P->SetInternalCanvas(Recorder);
        TBitmap Image(C.Side, C.Side);
        P->BackImage()->SetGraphic(C.Side ? &Image : nullptr);
        if (!C.Side) P->BackImage()->Bitmap();  // an empty bitmap
        P->SetBackImageMode(C.Mode);
        P->SetBackImageInside(true);  // drawn by the handler below, not by the panel
        P->OnPaint = [P](TObject*, const TRect&) { P->DrawBitmap(TRect(0, 0, 25, 25), 0); };
        TBitmap B(300, 200);
        P->Draw(B.Canvas(), TRect(0, 0, 300, 200));
        EXPECT_EQ(Recorder->Pictures, C.At) << int(C.Mode) << " " << C.Side;
        Form->Free();
    }
    // Here the mode and the inside setting stay at their defaults, so the panel itself draws the
    // image, once, over its whole area.
    TCountingDraw3D* P = NewPanel();
    auto* Recorder = new TRecordingCanvas;
    P->SetInternalCanvas(Recorder);
    TBitmap Image(10, 10);
    P->BackImage()->SetGraphic(&Image);
    TBitmap B(300, 200);
    P->Draw(B.Canvas(), TRect(0, 0, 300, 200));
    EXPECT_EQ(Recorder->StretchedPictures, (std::vector<TRect>{TRect(0, 0, 300, 200)}))
        << "the panel stretches its back image over itself";
}

// A back image tiled on a wall of the 3D view is clipped to the box's
// outline; what the panel draws after it must not stay clipped to anything
// an earlier clip left behind. A rotated view puts no picture on a wall, and
// a flat one tiles it within the wall's rectangle.
TEST_F(GradientPanel, DrawingAfterATiledBackImageOnAWallIsNotClipped) {
    struct TCase {
        const char* View;
        bool View3D, Orthogonal;
        std::vector<TPoint> Red, NotRed;  // where the wall's picture shows, and where it does not
    };
    // In the oblique view the wall moves to (90, 10, 170, 90), so x = 95 is red while 85 and 175
    // are not. In the flat view columns 41 to 119 and rows 61 to 138 show the picture; 40, 139 and
    // 120 are the first positions outside.
    const TCase Cases[] = {
        // The wall (40, 60, 120, 140) at depth 50 lies 50 right and 50 up.
        {"oblique", true, true, {{130, 50}, {95, 15}}, {{85, 15}, {175, 50}}},
        {"rotated", true, false, {}, {}},
        // The flat cube's clip: one pixel in at the left, top and bottom.
        {"flat", false, true, {{41, 61}, {119, 138}}, {{40, 100}, {100, 139}, {120, 100}}},
    };
    for (const TCase& C : Cases) {
        TCountingDraw3D* P = NewPanel();
        P->SetView3D(C.View3D);
        P->View3DOptions()->SetOrthogonal(C.Orthogonal);
        TBitmap Image(10, 10);
        Image.Canvas()->Brush()->SetColor(clRed);
        Image.Canvas()->FillRect(TRect(0, 0, 10, 10));
        P->BackImage()->SetGraphic(&Image);
        P->SetBackImageMode(pbmTile);
        P->SetBackImageInside(true);
        P->OnPaint = [P](TObject*, const TRect&) {
            TCanvas* Surface = P->Canvas3D()->ReferenceCanvas();
            // An earlier clip made while the device had one of its own.
            TRegion Window(TRect(0, 0, 100, 100));
            // The canvas makes and ends its clip while the device is limited to 100 x 100, and
            // then the device's clip is removed. If the canvas still held on to that region, the
            // tiled drawing could bring it back.
            Surface->SelectClipRgn(&Window);
            P->Canvas3D()->ClipRectangle(TRect(0, 0, 50, 50));
            P->Canvas3D()->UnClipRectangle();
            Surface->SelectClipRgn(nullptr);
            P->DrawBitmap(TRect(40, 60, 120, 140), 50);
            P->Canvas3D()->Brush()->SetColor(clLime);
            // This rectangle lies outside both the 100 x 100 region and the wall's outline, so a
            // clip left over from either would swallow it. Its centre, (230, 170), is checked
            // below.
            P->Canvas3D()->FillRect(TRect(200, 150, 260, 190));
        };
        TBitmap B(300, 200);
        P->Draw(B.Canvas(), TRect(0, 0, 300, 200));
        const TSurface& S = B.Surface();
        for (TPoint At : C.Red)
            EXPECT_EQ(S.GetPixel(At.x, At.y), 0xFF0000u) << C.View << " " << At.x << "," << At.y;
        for (TPoint At : C.NotRed)
            EXPECT_NE(S.GetPixel(At.x, At.y), 0xFF0000u) << C.View << " " << At.x << "," << At.y;
        // An empty Red list means that no picture may appear anywhere, so the whole bitmap is
        // searched instead of single points.
        if (C.Red.empty()) {
            int Red = 0;
            for (int Y = 0; Y < 200; ++Y)
                for (int X = 0; X < 300; ++X) Red += S.GetPixel(X, Y) == 0xFF0000u;
            EXPECT_EQ(Red, 0) << C.View;
        }
        EXPECT_EQ(S.GetPixel(230, 170), 0x00FF00u) << C.View << ": drawn after it, outside the box";
        Form->Free();
    }
}

// The zoom rectangle inverts what it covers; drawn again it is gone.
TEST_F(GradientPanel, TheZoomRectangleDrawnTwiceLeavesThePictureAsItWas) {
    TCountingDraw3D* P = NewPanel();
    auto Picture = [&] {
        auto B = std::make_unique<TBitmap>(300, 200);
        P->Draw(B->Canvas(), TRect(0, 0, 300, 200));
        return B;
    };
    auto Plain = Picture();
    // From here the panel draws the rectangle itself as part of each picture, as Once shows.
    P->Zoom()->Activate(20, 30);
    P->Zoom()->EndX = 120;
    P->Zoom()->EndY = 90;
    auto Once = Picture();
    // Adds a second drawing within the same picture. Inverting a pixel twice restores it, so Twice
    // must equal Plain.
    P->OnAfterDraw = [P](TObject*) { P->DrawZoomRectangle(); };
    auto Twice = Picture();
    int Differ = 0;
    for (int Y = 0; Y < 200; ++Y)
        for (int X = 0; X < 300; ++X) {
            // An assertion ends the test at the first wrong pixel; an expectation could report up
            // to 60000 of them.
            ASSERT_EQ(Twice->Surface().GetPixel(X, Y), Plain->Surface().GetPixel(X, Y)) << X << ", " << Y;
            Differ += Once->Surface().GetPixel(X, Y) != Plain->Surface().GetPixel(X, Y);
        }
    // The rectangle runs from 20 to 120 and from 30 to 90. The two horizontal lines have 100
    // pixels each, and the two vertical ones 60 less the 2 corners already counted, which makes
    // 316.
    EXPECT_EQ(Differ, 2 * 100 + 2 * 58) << "the outline only: the zoom brush is clear";
}

// A buffered panel shows its old picture until something invalidates it:
// a changed system colour and an undone zoom both do.
TEST_F(GradientPanel, ANewSystemColourAndAnUndoneZoomRedrawThePanel) {
    TCountingDraw3D* P = NewPanel();
    Form->Show();
    Ui.RunUntilIdle();
    const uint32_t OldShadow = Pixel(static_cast<TColor>(GetSysColor(COLOR_BTNSHADOW)));
    ASSERT_EQ(Shown().GetPixel(299, 100), OldShadow);
    SetSysColor(COLOR_BTNSHADOW, RGB(200, 0, 0));
    // Puts the system colours back however the test ends, so that the changed shadow colour does
    // not reach the tests that follow.
    struct TReset {
        ~TReset() { ResetSysColors(); }
    } Reset;
    InvalidateRect(P->Handle(), nullptr, false);
    UpdateWindow(P->Handle());
    EXPECT_EQ(Shown().GetPixel(299, 100), OldShadow) << "uncovered, the buffer is only copied";
    P->Perform(CM_SYSCOLORCHANGE);
    Ui.RunUntilIdle();
    // RGB keeps red in the lowest byte while the surface gives it in the highest, so RGB(200, 0,
    // 0) reads as 0xC80000.
    EXPECT_EQ(Shown().GetPixel(299, 100), 0xC80000u) << "the bevel in the new shadow colour";

    int Drawn = P->Draws;
    std::vector<std::string> Log;
    P->IsZoomed = true;
    P->UndoZoomNotify = [&](TObject* Sender) {
        Log.push_back(Sender == P ? "told" : "told by another");
        EXPECT_TRUE(P->IsZoomed) << "the owner hears before the zoom is gone";
    };
    P->UndoZoom();
    EXPECT_FALSE(P->IsZoomed);
    EXPECT_EQ(Log, (std::vector<std::string>{"told"}));
    Ui.RunUntilIdle();
    EXPECT_EQ(P->Draws, Drawn + 1);
}

// --- listeners ---

struct TListener : ITeeEventListener {
    TListener(std::vector<std::string>& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
    std::function<void(TTeeEvent*)> Then;
    void HandlePanelEvent(TTeeEvent* Event) override {
        std::string What = "view";
        // An event that is not a mouse event keeps the word "view".
        if (auto* M = dynamic_cast<TTeeMouseEvent*>(Event))
            What = M->Kind == meDown ? "down" : M->Kind == meUp ? "up" : "move";
        // Logged before Then runs, so a listener that removes itself or raises still leaves its
        // entry.
        FLog.push_back(FName + " " + What);
        if (Then) Then(Event);
    }
    std::vector<std::string>& FLog;
    std::string FName;
};

TEST_F(GradientPanel, ListenersHearTheMouseInOrderUntilOneStopsTheBroadcast) {
    TCountingDraw3D* P = NewPanel();
    Form->Show();
    Ui.RunUntilIdle();
    std::vector<std::string> Log;
    TListener A(Log, "A"), B(Log, "B");
    TPoint Seen;
    A.Then = [&](TTeeEvent* E) {
        auto* M = dynamic_cast<TTeeMouseEvent*>(E);
        EXPECT_EQ(E->SourcePanel, P);
        if (M && M->Kind == meDown) {
            Seen = TPoint(M->PosX, M->PosY);
            // Set on the press alone. The release therefore reaches B only if the panel clears the
            // flag itself.
            P->StopMouseBroadcast = true;
        }
    };
    P->Listeners().Add(&A);
    P->Listeners().Add(&B);
    Ui.Click(P, TPoint(30, 40));
    Ui.RunUntilIdle();
    std::vector<std::string> Clicks;
    // Moves are left out because the simulated click may bring some along, and their number is not
    // what is tested.
    for (const std::string& L : Log)
        if (L.find("move") == std::string::npos) Clicks.push_back(L);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"A down", "A up", "B up"}))
        << "B misses the press only: the flag is cleared at the next mouse event";
    EXPECT_EQ(Seen, TPoint(30, 40));
    // Remove returns the position the listener had, here 0 as A was added first, or -1 when it is
    // not in the list.
    EXPECT_EQ(P->Listeners().Remove(&A), 0);
    EXPECT_EQ(P->Listeners().Remove(&A), -1);
}

// A listener used to be able to remove listeners while the panel went over
// them by a count read before: the loop then ran past the end of the list.
TEST_F(GradientPanel, ListenersThatLeaveDuringABroadcastAreSafelySkipped) {
    TCountingDraw3D* P = NewPanel();
    std::vector<std::string> Log;
    TListener A(Log, "A"), B(Log, "B"), C(Log, "C"), D(Log, "D");
    A.Then = [&](TTeeEvent*) { P->Listeners().Remove(&A); };  // leaves itself
    B.Then = [&](TTeeEvent*) { P->Listeners().Remove(&C); };  // removes the next one
    for (TListener* L : {&A, &B, &C, &D}) P->Listeners().Add(L);
    // When A leaves, B moves up to its place and must still be heard. When B then removes C, D
    // moves up and C must not be called. B and D remain.
    P->BroadcastMouseEvent(meDown, mbLeft, {}, 1, 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"A down", "B down", "D down"}));
    Log.clear();
    D.Then = [&](TTeeEvent*) {
        P->Listeners().Remove(&B);
        P->Listeners().Remove(&D);
    };
    // B tries to remove C again, which does nothing as C has gone. D then removes B and itself, so
    // the second broadcast finds an empty list.
    P->BroadcastMouseEvent(meUp, mbLeft, {}, 1, 1);
    P->BroadcastMouseEvent(meUp, mbLeft, {}, 1, 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"B up", "D up"})) << "nobody is left for the second";
    EXPECT_EQ(P->Listeners().Count(), 0);

    // A listener that raises: the broadcast ends, the event is freed, the panel goes on.
    TListener E(Log, "E");
    E.Then = [](TTeeEvent*) { throw Exception("listener failed"); };
    P->Listeners().Add(&E);
    // The exception passes through the broadcast to its caller; the panel does not swallow it.
    EXPECT_THROW(P->BroadcastMouseEvent(meMove, mbLeft, {}, 1, 1), Exception);
}

TEST_F(GradientPanel, SettingView3DTellsTheListenersEvenWithoutAChange) {
    TCountingDraw3D* P = NewPanel();
    Form->Show();
    Ui.RunUntilIdle();
    std::vector<std::string> Log;
    TListener A(Log, "A");
    P->Listeners().Add(&A);
    // The buffer has to be clean at this point, or the next check could not tell whether setting
    // the same value had invalidated it.
    ASSERT_FALSE(CanvasOf(P)->BufferDirty());
    P->SetView3D(true);
    EXPECT_FALSE(CanvasOf(P)->BufferDirty()) << "the same value does not invalidate";
    P->SetView3D(false);
    EXPECT_TRUE(CanvasOf(P)->BufferDirty());
    EXPECT_EQ(Log, (std::vector<std::string>{"A view", "A view"}));
}

// --- small operations ---

TEST_F(GradientPanel, The3DPercentIsRefusedOutsideOneToAHundred) {
    TCountingDraw3D* P = NewPanel();
    // 0 and 101 are the nearest values outside the range. After each refusal the percentage must
    // still be the default 15, so the check has to come before the value is stored.
    for (int Bad : {0, 101, -5}) {
        try {
            P->Set3DPercent(Bad);
            ADD_FAILURE() << Bad << " was taken";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.what(), "3D effect percent must be between 1 and 100");
        }
        EXPECT_EQ(P->Chart3DPercent(), 15);
    }
    P->Set3DPercent(1);
    P->Set3DPercent(100);
    EXPECT_EQ(P->Chart3DPercent(), 100);
}

TEST_F(GradientPanel, TheWindowBackgroundIsNotErasedAndArrowKeysAreWanted) {
    TCountingDraw3D* P = NewPanel();
    Form->Show();
    Ui.RunUntilIdle();
    TBitmap Target(300, 200);
    Target.Canvas()->Brush()->SetColor(clRed);
    Target.Canvas()->FillRect(TRect(0, 0, 300, 200));
    // The message carries a canvas pointer where Windows would pass a device context. The answer 1
    // says that the erasing is done, though the red pixel shows that nothing was painted.
    EXPECT_EQ(P->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Target.Canvas())), 1);
    EXPECT_EQ(Target.Surface().GetPixel(5, 5), 0xFF0000u);
    TeeEraseBack = true;
    P->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Target.Canvas()));
    // The switch is global, so it is turned off again before the checks and cannot affect later
    // tests.
    TeeEraseBack = false;
    EXPECT_NE(Target.Surface().GetPixel(5, 5), 0xFF0000u);
    EXPECT_TRUE(P->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS);
}

TEST_F(GradientPanel, ACopiedPanelTakesTheDrawingSettingsAndAPictureTakesItsImage) {
    TCountingDraw3D* P = NewPanel();
    P->SetMargin(0, 9);
    P->SetPrintMargins(TRect(1, 2, 3, 4));
    P->SetPrintResolution(-20);
    P->SetMonochrome(true);
    P->Set3DPercent(40);
    P->View3DOptions()->SetZoom(80);
    P->Gradient()->SetDirection(gdFromCenter);
    P->SetBackImageMode(pbmTile);
    P->Zoom()->MinimumPixels = 3;
    P->Zoom()->AnimatedSteps = 5;
    P->Zoom()->MouseButton = mbRight;
    TForm* Other = TForm::CreateNew(Application);
    auto* Q = NewComponent<TDraw3D>(Other);
    Q->Assign(P);
    EXPECT_EQ(Q->MarginLeft(), 9);
    EXPECT_EQ(Q->PrintMargins(), TRect(1, 2, 3, 4));
    EXPECT_EQ(Q->PrintResolution(), -20);
    EXPECT_TRUE(Q->Monochrome());
    EXPECT_EQ(Q->Chart3DPercent(), 40);
    EXPECT_EQ(Q->View3DOptions()->Zoom(), 80);
    EXPECT_EQ(Q->Gradient()->Direction(), gdFromCenter);
    EXPECT_EQ(Q->BackImageMode(), pbmTile);
    EXPECT_EQ(Q->Zoom()->AnimatedSteps, 5);
    EXPECT_EQ(Q->Zoom()->MouseButton, mbRight);
    // 16 is the value Q had on its own; the 3 set on P must not arrive.
    EXPECT_EQ(Q->Zoom()->MinimumPixels, 16) << "the zoom's threshold is not copied";
    TPicture Picture;
    // The settings that would change the colours are undone first, so row 198 of the picture can
    // be compared with the plain start colour. The form is never shown: the panel draws itself for
    // the picture.
    P->SetMonochrome(false);
    P->Gradient()->SetDirection(gdTopBottom);
    Picture.Assign(P);
    ASSERT_NE(Picture.Graphic(), nullptr);
    EXPECT_EQ(Picture.Width(), 300);
    EXPECT_EQ(Picture.Bitmap()->Surface().GetPixel(150, 198), Pixel(ProgramStart));
}

TEST_F(GradientPanel, AnotherCanvasTakesOverWithTheSettingsOfTheOld) {
    TCountingDraw3D* P = NewPanel();
    P->SetMonochrome(true);
    // Passing null must not lose the settings: the canvas installed next still has to come up
    // monochrome.
    P->SetInternalCanvas(nullptr);
    auto* Recorder = new TRecordingCanvas;
    P->SetInternalCanvas(Recorder);
    EXPECT_EQ(P->Canvas3D(), Recorder);
    EXPECT_TRUE(Recorder->GetMonochrome());
    EXPECT_TRUE(P->CanClip());
    EXPECT_TRUE(P->IsScreenHighColor());
    TBitmap Palette(4, 4);
    Palette.SetPixelFormat(pf8bit);
    Recorder->SetCanvas(Palette.Canvas());
    EXPECT_FALSE(P->IsScreenHighColor()) << "256 colours";
    Recorder->SetMonochrome(false);
    TChartBrush Hatch;
    Hatch.SetStyle(bsCross);
    // Hatch lines in the colour of their background would vanish, so the brush takes a contrasting
    // colour: black on red, and white where the background is itself black.
    P->SetBrushCanvas(clRed, &Hatch, clRed);
    EXPECT_EQ(Recorder->Brush()->Color(), clBlack) << "a hatch stays visible on its own colour";
    P->SetBrushCanvas(clBlack, &Hatch, clBlack);
    EXPECT_EQ(Recorder->Brush()->Color(), clWhite);
}

TEST_F(GradientPanel, LeavingThePanelPutsItsCursorBackAndEndsADrag) {
    TCountingDraw3D* P = NewPanel();
    P->SetCursor(crHandPoint);
    P->PanningState()->Activate(5, 5);
    P->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(P->Cursor(), crDefault);
    EXPECT_FALSE(P->PanningState()->IsActive);
    TZoomPanning Z;
    Z.StartX = 9;
    Z.EndX = 3;
    Z.StartY = 1;
    Z.EndY = 2;
    // Each axis is put in order on its own: X is swapped from 9 and 3 to 3 and 9, while Y, already
    // 1 and 2, stays.
    Z.Check();
    EXPECT_EQ(TRect(Z.StartX, Z.StartY, Z.EndX, Z.EndY), TRect(3, 1, 9, 2));
    // The base panel has no drawing of its own and raises when asked for one, so a descendant has
    // to override InternalDraw.
    EXPECT_THROW(TCustomTeePanel(nullptr).InternalDraw(TRect()), EAbstractError);
}

TEST_F(GradientPanel, TheLibraryInstallsItsHandAsCursor2020UntilItEnds) {
    TSurface Image, Mask;
    TPoint HotSpot;
    ASSERT_TRUE(GetCursorImage(Screen->Cursors(crTeeHand), Image, Mask, HotSpot));
    EXPECT_EQ(HotSpot, TPoint(6, 0));
    EXPECT_EQ(Image.Width(), 32);
    TCountingDraw3D* P = NewPanel();
    P->SetCursor(crTeeHand);
    Form->Show();
    Ui.MoveTo(P->ClientToScreen(TPoint(40, 40)));
    // The cursor changes only once the panel's window has handled the mouse move, so the messages
    // must run before GetCursor is asked.
    Ui.RunUntilIdle();
    EXPECT_EQ(GetCursor(), Screen->Cursors(crTeeHand)) << "the panel shows the hand";
    DoneGradientPanel();
    EXPECT_FALSE(GetCursorImage(Screen->Cursors(crTeeHand), Image, Mask, HotSpot));
    // The hand must be installed again here, because the fixture's own ending expects to find it.
    InitGradientPanel();  // the fixture ends it again
}

}  // namespace
