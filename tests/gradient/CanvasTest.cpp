// The 3D canvas: its buffer, the projection and its inverse, the one-level
// clip, the 3D frames, text with shadow and outline, and the rules by which
// it takes pens, brushes and fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "GradientTestSupport.h"
#include "gradient/TeCanvas.h"
#include "tests/support/ReferencePicture.h"

using namespace gradient_test;

namespace {

// --- buffer ---

TEST(TeeCanvasBuffer, OneBitmapServesDrawsOfOneSizeAndANewOneComesWithANewSize) {
    // The canvas is declared before the window bitmap, so the window is destroyed first; the
    // canvas must not need the window canvas in its own destructor.
    TTeeCanvas3D Canvas;
    TBitmap Window(300, 200);
    // The rectangle is 100 x 50 at (10, 20). With the buffer on, the draw is handed the same size
    // moved to (0, 0), so callers must draw into the rectangle returned and not into the one they
    // passed.
    TRect R = Canvas.InitWindow(Window.Canvas(), nullptr, clWhite, false, TRect(10, 20, 110, 70));
    EXPECT_EQ(R, TRect(0, 0, 100, 50)) << "with the buffer on the draw goes to the buffer's own corner";
    TBitmap* First = Canvas.BufferBitmap();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Canvas.ReferenceCanvas(), First->Canvas());
    // Same size at another position: only the size decides whether the bitmap is kept, so the
    // pointer has to be the same one.
    Canvas.InitWindow(Window.Canvas(), nullptr, clWhite, false, TRect(0, 0, 100, 50));
    EXPECT_EQ(Canvas.BufferBitmap(), First);
    Canvas.InitWindow(Window.Canvas(), nullptr, clWhite, false, TRect(0, 0, 101, 50));
    ASSERT_NE(Canvas.BufferBitmap(), nullptr);
    // The width shows the change where a pointer comparison could not: a new bitmap may be given
    // the address of the one just freed.
    EXPECT_EQ(Canvas.BufferBitmap()->Width(), 101);

    // A clean buffer goes to the window in one copy; a dirty one does not.
    Canvas.Brush()->SetColor(clRed);
    Canvas.FillRect(TRect(0, 0, 101, 50));
    // ShowImage ends a draw: it copies the buffer to the target and marks it clean. The target is
    // 101 x 50 from (5, 5), so the pixel at x 4 has to keep the window's white.
    Canvas.ShowImage(Window.Canvas(), Window.Canvas(), TRect(5, 5, 106, 55));
    EXPECT_FALSE(Canvas.BufferDirty());
    EXPECT_EQ(Window.Surface().GetPixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Window.Surface().GetPixel(4, 5), 0xFFFFFFu);
    // The window is wiped first, so that red found on it afterwards can only have come from
    // ReDrawBitmap.
    Window.Canvas()->Brush()->SetColor(clWhite);
    Window.Canvas()->FillRect(TRect(0, 0, 300, 200));
    EXPECT_TRUE(Canvas.ReDrawBitmap());
    EXPECT_EQ(Window.Surface().GetPixel(0, 0), 0xFF0000u) << "the repaint copies to the surface's corner";
    // Invalidate only marks the buffer as out of date. ReDrawBitmap then returns false and copies
    // nothing, which tells the caller to draw the picture again.
    Canvas.Invalidate();
    Window.Canvas()->FillRect(TRect(0, 0, 300, 200));
    EXPECT_FALSE(Canvas.ReDrawBitmap());
    EXPECT_EQ(Window.Surface().GetPixel(0, 0), 0xFFFFFFu);

    // Without the buffer the canvas draws on the window itself, and every paint draws.
    Canvas.SetUseBuffer(false);
    EXPECT_EQ(Canvas.BufferBitmap(), nullptr);
    EXPECT_TRUE(Canvas.BufferDirty());
    EXPECT_EQ(Canvas.InitWindow(Window.Canvas(), nullptr, clWhite, false, TRect(10, 20, 110, 70)),
              TRect(10, 20, 110, 70));
    EXPECT_EQ(Canvas.ReferenceCanvas(), Window.Canvas());
    // With the buffer on, ShowImage would make the next ReDrawBitmap succeed. Without one there is
    // no picture to copy, so the answer stays false even after a finished draw.
    Canvas.ShowImage(Window.Canvas(), Window.Canvas(), TRect(10, 20, 110, 70));
    EXPECT_FALSE(Canvas.ReDrawBitmap());
}

TEST(TeeCanvasBuffer, AMonochromeChangeDirtiesTheBufferAndAnAssignedCanvasTakesIt) {
    TTeeCanvas3D A, B;
    // ShowImage marks the buffer clean even with null canvases and an empty rectangle. Starting
    // from clean, the dirty flag seen below can only come from SetMonochrome.
    A.ShowImage(nullptr, nullptr, TRect());
    EXPECT_FALSE(A.BufferDirty());
    A.SetMonochrome(true);
    EXPECT_TRUE(A.BufferDirty());
    B.Assign(&A);
    EXPECT_TRUE(B.GetMonochrome());
}

// --- projection ---

TEST(TeeCanvasProjection, TheObliqueViewMovesDepthRightAndUpByItsTangent) {
    struct TCase {
        int Angle, Zoom, X, Y, Z;
        TPoint Expected;
    };
    // The panel is 200 x 200: the centre is (100, 100).
    const TCase Cases[] = {
        {45, 100, 10, 20, 0, {10, 20}},      // depth 0 stays where it is
        {45, 100, 10, 20, 30, {40, -10}},    // z pixels right and z pixels up
        {90, 100, 10, 20, 30, {40, -10}},    // a cosine under 0.01: the tangent is 1
        {30, 100, 100, 100, 50, {150, 71}},  // tan 30 = 0.577: 28.9 up
        {45, 200, 110, 90, 0, {120, 80}},    // twice as far from the centre
        {45, 0, 10, 20, 30, {100, 100}},     // zoom 0 collapses onto the centre
        {45, 50, 103, 100, 0, {102, 100}},   // 1.5 rounds to the even 2
        {45, 50, 105, 100, 0, {102, 100}},   // 2.5 rounds to the even 2
    };
    // Zoom scales the distance from the centre, not the coordinate. At zoom 200, (110, 90) lies
    // (10, -10) off the centre, which becomes (20, -20) and lands at (120, 80). At 30 degrees,
    // depth 50 rises 50 * 0.577 = 28.9, so y 100 becomes 71, while x moves by the full 50.
    for (const TCase& C : Cases) {
        TCanvasBench B;
        B.Options.SetOrthoAngle(C.Angle);
        B.Options.SetZoom(C.Zoom);
        B.Reproject();
        EXPECT_EQ(B.Canvas.Calculate3DPosition(C.X, C.Y, C.Z), C.Expected)
            << "angle " << C.Angle << " zoom " << C.Zoom << " at (" << C.X << ", " << C.Y << ", " << C.Z
            << ")";
    }
}

TEST(TeeCanvasProjection, OffsetsMoveTheScreenCentreAndTheInverseUndoesTheObliqueView) {
    TCanvasBench B;
    B.Options.SetHorizOffset(7);
    B.Options.SetVertOffset(-3);
    B.Reproject();
    // At depth 0 the projection centre lands on the screen centre, so the two offsets show up
    // unscaled: 100 + 7 and 100 - 3.
    EXPECT_EQ(B.Canvas.Calculate3DPosition(100, 100, 0), TPoint(107, 97));
    for (int Z : {0, 10, 55})
        for (int X : {-20, 0, 37, 150})
            for (int Y : {-5, 0, 99, 180}) {
                TPoint P = B.Canvas.Calculate3DPosition(X, Y, Z);
                int BX = P.x, BY = P.y;
                // Calculate2DPosition overwrites the two coordinates it is given, hence the
                // copies. It needs the depth as well, because one screen pixel is the image of a
                // different point at each depth.
                B.Canvas.Calculate2DPosition(BX, BY, Z);
                EXPECT_EQ(TPoint(BX, BY), TPoint(X, Y)) << X << ", " << Y << ", " << Z;
            }
    // At zoom 0 every point projects onto the centre, so undoing it would mean dividing by zero.
    // The arguments have to come back unchanged.
    B.Options.SetZoom(0);
    B.Reproject();
    int X = 3, Y = 4;
    B.Canvas.Calculate2DPosition(X, Y, 10);
    EXPECT_EQ(TPoint(X, Y), TPoint(3, 4)) << "zoom 0 has no inverse: the point stays";
}

TEST(TeeCanvasProjection, TheRotatedViewTakesItsCoefficientsFromRotationElevationAndTilt) {
    struct TCase {
        int Rotation, Elevation, Tilt;
    };
    // The angles are picked by what they do to the two floored coefficients. The first two cases
    // stay above the floor, 0/90/0 brings YFromY down to it, and 120/200/45 makes both XFromX
    // (about -0.56) and YFromY (about -0.66) negative, so both are floored.
    for (const TCase& C : {TCase{30, 20, 10}, TCase{345, 345, 0}, TCase{0, 90, 0}, TCase{120, 200, 45}}) {
        TCanvasBench B;
        // No Reproject follows here, so the tilt has to be in the options before Rotate for the
        // coefficients to include it.
        B.Options.SetTilt(C.Tilt);
        B.Rotate(C.Rotation, C.Elevation);
        const double D = std::acos(-1.0) / 180;
        double S1 = std::sin(C.Rotation * D), C1 = std::cos(C.Rotation * D);
        double S2 = std::sin(C.Elevation * D), C2 = std::cos(C.Elevation * D);
        double S3 = std::sin(C.Tilt * D), C3 = std::cos(C.Tilt * D);
        const TTeeCanvas3D& K = B.Canvas;
        // XFromX and YFromY never fall below 0.00001, and a negative value is raised to that as
        // well. The other coefficients keep their sign and may be zero.
        EXPECT_NEAR(K.XFromX, std::max(S1 * S2 * S3 + C1 * C3, 0.00001), 1e-12);
        EXPECT_NEAR(K.XFromY, C2 * S3, 1e-12);
        EXPECT_NEAR(K.XFromZ, C1 * S2 * S3 - C3 * S1, 1e-12);
        EXPECT_NEAR(K.YFromX, C3 * S1 * S2 - C1 * S3, 1e-12);
        EXPECT_NEAR(K.YFromY, std::max(C2 * C3, 0.00001), 1e-12);
        EXPECT_NEAR(K.YFromZ, C1 * C3 * S2 + S1 * S3, 1e-12);
        EXPECT_NEAR(K.PerspectiveDX, C2 * S1, 1e-12);
        EXPECT_NEAR(K.PerspectiveDZ, C1 * C2, 1e-12);
        // A point on the projection centre at the middle depth stays on the screen centre.
        EXPECT_EQ(B.Canvas.Calculate3DPosition(100, 100, 50), TPoint(100, 100));
        // Off the centre, the point lands where the coefficients send it.
        double DX = 30, DY = -20, DZ = 25;
        // The point is (30, -20, 25) away from the centre (100, 100, 50). The sum is rounded first
        // and the centre added after. For 30/20/10, x is 30 * 0.8826 - 20 * 0.1632 - 25 * 0.4410 =
        // 12.19, rounded to 12, so the point lands at x 112.
        TPoint P = B.Canvas.Calculate3DPosition(130, 80, 75);
        EXPECT_EQ(P.x, static_cast<int>(std::nearbyint(DX * K.XFromX + DY * K.XFromY + DZ * K.XFromZ)) + 100);
        EXPECT_EQ(P.y, static_cast<int>(std::nearbyint(DX * K.YFromX + DY * K.YFromY + DZ * K.YFromZ)) + 100);
    }
    TCanvasBench Flat;
    Flat.Options.SetOrthogonal(false);
    Flat.Options.SetElevation(90);
    Flat.Options.SetRotation(0);
    Flat.Reproject();
    // The cosine of 90 degrees comes out near 6e-17 in a double, not as zero, so a test against
    // zero would miss it. The floor catches it, and the constant itself is what is stored, which
    // is why exact equality holds.
    EXPECT_EQ(Flat.Canvas.YFromY, 0.00001) << "seen from straight above, not a division by zero";
}

TEST(TeeCanvasProjection, TheInverseOfARotationWithoutTiltFindsThePointAgain) {
    TCanvasBench B;
    B.Rotate(30, 0);
    for (int X : {20, 100, 170})
        for (int Y : {10, 100, 190})
            for (int Z : {0, 50, 100}) {
                TPoint P = B.Canvas.Calculate3DPosition(X, Y, Z);
                int BX = P.x, BY = P.y;
                B.Canvas.Calculate2DPosition(BX, BY, Z);
                // Rounding to a pixel loses up to 0.5, and dividing by cos 30 = 0.866 stretches
                // that to 0.58, so x may come back one off. For X 20 at depth 0, -80 * 0.866 + 25
                // = -44.3 lands at 56; back again, (-44 - 25) / 0.866 = -79.7 gives 20.
                EXPECT_LE(std::abs(BX - X), 1) << X << ", " << Y << ", " << Z;
                // At elevation 0 without tilt, y depends on neither x nor depth and its own
                // coefficient is 1, so nothing is lost and y must match exactly.
                EXPECT_EQ(BY, Y);
            }
}

TEST(TeeCanvasProjection, PerspectiveShrinksWhatLiesFurtherAway) {
    TCanvasBench B;
    B.Options.SetOrthogonal(false);
    B.Options.SetRotation(0);
    B.Options.SetElevation(0);
    B.Options.SetPerspective(50);
    B.Reproject();
    // The 150.0 keeps the expected value in floating point; 50 / 150 in integers would be 0. The
    // factor here is about 0.00167.
    EXPECT_DOUBLE_EQ(B.Canvas.PerspectiveFactor, 50 / 150.0 / 200);
    TPoint Near = B.Canvas.Calculate3DPosition(180, 100, 0);
    TPoint Far = B.Canvas.Calculate3DPosition(180, 100, 100);
    // Both points lie right of the centre at x 100, so the distances compared are positive and the
    // smaller one is the more shrunken.
    EXPECT_GT(Near.x - 100, Far.x - 100);
}

// The perspective shrinks the zoomed picture: at twice the zoom each point
// lies twice as far from the centre as it does at the plain zoom.
TEST(TeeCanvasProjection, PerspectiveKeepsTheZoom) {
    // Gives the projected offsets from the centre of one point, 80 right and 40 up, at depth 0 and
    // at depth 100. A bench of its own for each zoom keeps the two measurements apart.
    auto Offsets = [](int Zoom) {
        TCanvasBench B;
        B.Options.SetOrthogonal(false);
        B.Options.SetRotation(0);
        B.Options.SetElevation(0);
        B.Options.SetPerspective(50);
        B.Options.SetZoom(Zoom);
        B.Reproject();
        std::vector<TPoint> Result;
        for (int Z : {0, 100}) {
            const TPoint P = B.Canvas.Calculate3DPosition(180, 60, Z);
            Result.push_back(TPoint(P.x - 100, P.y - 100));
        }
        return Result;
    };
    const std::vector<TPoint> Plain = Offsets(100), Double = Offsets(200);
    for (size_t I = 0; I < Plain.size(); ++I) {
        // Both results are rounded to whole pixels. Doubling the plain one doubles its error to at
        // most 1 and the other adds at most 0.5, so the two integers can differ by 1 and no more.
        EXPECT_NEAR(Double[I].x, 2 * Plain[I].x, 1) << I;
        EXPECT_NEAR(Double[I].y, 2 * Plain[I].y, 1) << I;
    }
}

// --- clipping ---

uint32_t BufferPixel(const TTeeCanvas3D& C, int X, int Y) {
    // Reads the buffer and not the window, so no ShowImage is needed, but the canvas must have its
    // buffer on. The value is 0xRRGGBB: clRed reads 0xFF0000 and clBlue 0x0000FF.
    return C.BufferBitmap()->Surface().GetPixel(X, Y);
}

// Fills the whole 200 x 200 panel, so that what stays unpainted shows the clip. On a smaller bench
// the excess falls off the edge. The canvas's brush keeps the colour afterwards.
void Paint(TTeeCanvas3D& C, TColor Color) {
    C.Brush()->SetColor(Color);
    C.FillRect(TRect(0, 0, 200, 200));
}

TEST(TeeCanvasClip, AnUnclipGivesBackTheClipInForceBeforeAndASecondClipReplacesWhatIsKept) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    C.ClipRectangle(TRect(10, 10, 50, 50));
    Paint(C, clRed);
    EXPECT_EQ(BufferPixel(C, 10, 10), 0xFF0000u);
    EXPECT_EQ(BufferPixel(C, 50, 10), 0xFFFFFFu) << "the right edge lies outside";
    C.UnClipRectangle();
    Paint(C, clLime);
    EXPECT_EQ(BufferPixel(C, 100, 100), 0x00FF00u) << "no clip was in force before";

    // One level: the second clip keeps the first as what to restore.
    C.ClipRectangle(TRect(0, 0, 100, 100));
    C.ClipRectangle(TRect(50, 50, 200, 200));
    Paint(C, clBlue);
    // The two clips overlap in pixels 50 to 99 both ways, and only those turn blue. (120, 120)
    // lies in the second clip but not in the first, so it keeps the lime of the unclipped fill.
    EXPECT_EQ(BufferPixel(C, 60, 60), 0x0000FFu);
    EXPECT_EQ(BufferPixel(C, 120, 120), 0x00FF00u) << "the second clip narrows the first";
    C.UnClipRectangle();
    // Red over the blue at (60, 60) and over the lime at (10, 10) shows the whole first clip back,
    // while (150, 150) outside it must still be lime.
    Paint(C, clRed);
    EXPECT_EQ(BufferPixel(C, 10, 10), 0xFF0000u) << "the first clip is in force again";
    EXPECT_EQ(BufferPixel(C, 60, 60), 0xFF0000u);
    EXPECT_EQ(BufferPixel(C, 150, 150), 0x00FF00u);
    C.UnClipRectangle();
}

TEST(TeeCanvasClip, RoundedAndPolygonClipsFollowTheirShapes) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    // The free clip functions work on the reference canvas, yet UnClipRectangle of the 3D canvas
    // takes them back, so both have to use the same store for the clip that was kept.
    ClipRoundRectangle(C.ReferenceCanvas(), TRect(0, 0, 100, 100), 40);
    Paint(C, clRed);
    C.UnClipRectangle();
    EXPECT_EQ(BufferPixel(C, 0, 0), 0xFFFFFFu) << "the corner is rounded off";
    EXPECT_EQ(BufferPixel(C, 50, 0), 0xFF0000u);
    TPoint Triangle[3] = {{0, 0}, {100, 0}, {0, 100}};
    // The long side runs along x + y = 100. (10, 10) sums to 20 and is inside; (60, 60) sums to
    // 120 and keeps the red of the rounded fill before.
    ClipPolygon(C.ReferenceCanvas(), Triangle);
    Paint(C, clBlue);
    C.UnClipRectangle();
    EXPECT_EQ(BufferPixel(C, 10, 10), 0x0000FFu);
    EXPECT_EQ(BufferPixel(C, 60, 60), 0xFF0000u) << "beyond the triangle's long side";
    TPoint Two[2] = {{0, 0}, {10, 10}};
    ClipPolygon(C.ReferenceCanvas(), Two);
    Paint(C, clLime);
    EXPECT_EQ(BufferPixel(C, 150, 150), 0x00FF00u) << "two points make no region: the clip stays as it was";
}

// The cube's clip used to replace the device clip without keeping it: the
// unclip after it then brought back whatever an older clip had kept. In
// every view the cube narrows the clip and its unclip takes it away again.
TEST(TeeCanvasClip, TheCubeClipIsUndoneLikeEveryOtherClipInEveryView) {
    struct TCase {
        const char* View;
        int Rotation, Elevation;  // 0, 0: the oblique view
        bool Is3D;
    };
    const TCase Cases[] = {
        {"oblique", 0, 0, true},
        {"rotated", 30, 340, true},
        {"from straight above", 360, 270, true},
        {"flat", 0, 0, false},
    };
    for (const TCase& V : Cases) {
        TCanvasBench B;
        TTeeCanvas3D& C = B.Canvas;
        if (V.Rotation || V.Elevation) B.Rotate(V.Rotation, V.Elevation);
        // The false switches 3D off. The size is the bench's own, so the buffer bitmap stays the
        // same and only the view changes.
        if (!V.Is3D) C.InitWindow(B.Target.Canvas(), &B.Options, clWhite, false, TRect(0, 0, 200, 200));
        // These steps leave a stale clip behind. ClipRectangle keeps the 150 x 150 window region
        // as what to restore, and the device clip is then removed directly, which the 3D canvas is
        // not told about. An unclip that fell back on the stale region would leave (190, 190)
        // unpainted.
        TRegion Window(TRect(0, 0, 150, 150));
        C.ReferenceCanvas()->SelectClipRgn(&Window);
        C.ClipRectangle(TRect(0, 0, 20, 20));  // keeps the window's clip
        C.UnClipRectangle();
        C.ReferenceCanvas()->SelectClipRgn(nullptr);  // a new draw without a clip

        Paint(C, clWhite);
        C.ClipCube(TRect(40, 60, 120, 140), 0, 50);
        Paint(C, clRed);
        // Adds up the pixels the clipped fill reached. The bounds are loose because they serve
        // four views: flat, the clip is 79 x 78 = 6162 pixels, and the oblique outline covers
        // roughly 80 * 80 + 2 * 80 * 50 = 14400, both between 1000 and 20000.
        int Red = 0;
        for (int Y = 0; Y < 200; ++Y)
            for (int X = 0; X < 200; ++X) Red += BufferPixel(C, X, Y) == 0xFF0000u;
        EXPECT_GT(Red, 1000) << V.View << ": the box's outline is painted";
        EXPECT_LT(Red, 200 * 200 / 2) << V.View << ": and nothing far outside it";
        C.UnClipRectangle();
        Paint(C, clBlue);
        EXPECT_EQ(BufferPixel(C, 190, 190), 0x0000FFu)
            << V.View << ": after the cube nothing clips, not the old window";
    }
}

TEST(TeeCanvasClip, TheCubeClipIsTheOutlineOfTheProjectedBox) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    // The front face spans (40, 60) to (120, 140) and the back face is the same shifted by (50,
    // -50). The outline is a hexagon with slanted sides along x + y = 100 at the top left and x +
    // y = 260 at the bottom right. So (45, 15), sum 60, and (160, 130), sum 290, are outside, and
    // (165, 70), sum 235, is inside.
    C.ClipCube(TRect(40, 60, 120, 140), 0, 50);
    Paint(C, clRed);
    C.UnClipRectangle();
    // The front face, the top face (depth up to 50 up) and the right face (50 right).
    EXPECT_EQ(BufferPixel(C, 41, 139), 0xFF0000u);
    EXPECT_EQ(BufferPixel(C, 160, 130), 0xFFFFFFu) << "below the right face's slanted bottom";
    EXPECT_EQ(BufferPixel(C, 165, 70), 0xFF0000u) << "the back of the right face";
    EXPECT_EQ(BufferPixel(C, 100, 15), 0xFF0000u) << "the back of the top face";
    EXPECT_EQ(BufferPixel(C, 45, 15), 0xFFFFFFu)
        << "above the front's top-left corner lies nothing of the box";
    // Without 3D the clip is the rectangle, one pixel in at the left, top and bottom.
    C.InitWindow(B.Target.Canvas(), &B.Options, clWhite, false, TRect(0, 0, 200, 200));
    // The panel size has not changed, so the buffer is still the bitmap with the red hexagon on
    // it, which must be wiped before the next clip is measured.
    Paint(C, clWhite);
    C.ClipCube(TRect(40, 60, 120, 140), 0, 50);
    Paint(C, clBlue);
    C.UnClipRectangle();
    // The rectangle that clips is (41, 61) to (120, 139) with the right and bottom edges excluded:
    // x 41 to 119, y 61 to 138. The right side alone is not drawn in by a pixel.
    EXPECT_EQ(BufferPixel(C, 40, 100), 0xFFFFFFu);
    EXPECT_EQ(BufferPixel(C, 41, 61), 0x0000FFu);
    EXPECT_EQ(BufferPixel(C, 119, 138), 0x0000FFu);
    EXPECT_EQ(BufferPixel(C, 119, 139), 0xFFFFFFu);
    // Seen from straight above the box is its top face, whose far edge the
    // projection puts higher on the surface than its near one: the clip is
    // the rectangle between the two, whichever way round they come.
    B.Rotate(360, 270);
    // At elevation 270 the sine is -1, so greater depth moves a point up the surface, and the
    // height of the box no longer counts. Depth 0 lands at y 150 and depth 50 at y 100, which puts
    // the far edge above the near one.
    TPoint Near = C.Calculate3DPosition(40, 60, 0), Far = C.Calculate3DPosition(120, 60, 50);
    ASSERT_GT(Near.y, Far.y);
    Paint(C, clWhite);
    C.ClipCube(TRect(40, 60, 120, 140), 0, 50);
    Paint(C, clBlue);
    C.UnClipRectangle();
    // Far supplies the top and Near the bottom. Taken the other way round, the rectangle would be
    // inverted and PtInRect would hold for no point.
    const TRect Top(Near.x, Far.y, Far.x, Near.y);
    for (int Y = 0; Y < 200; Y += 3)
        for (int X = 0; X < 200; X += 3)
            ASSERT_EQ(BufferPixel(C, X, Y), PtInRect(Top, TPoint(X, Y)) ? 0x0000FFu : 0xFFFFFFu)
                << X << ", " << Y;
}

// --- frames ---

TEST(TeeCanvasFrame, NestedFramesShrinkByOnePixelEachAndLeaveTheCallersRectangleAlone) {
    for (int Width : {1, 2, 3}) {
        // The bitmap is two pixels larger than the frame, so anything drawn past the right or
        // bottom edge of the frame is caught too.
        TCanvasBench B(12, 12);
        TTeeCanvas3D& C = B.Canvas;
        Paint(C, clWhite);
        const TRect R(0, 0, 10, 10);
        C.Frame3D(R, clRed, clBlue, Width);
        EXPECT_EQ(R, TRect(0, 0, 10, 10));
        for (int Y = 0; Y < 12; ++Y)
            for (int X = 0; X < 12; ++X) {
                uint32_t Expected = 0xFFFFFF;
                for (int I = Width - 1; I >= 0; --I) {
                    uint32_t P = BevelPixel(X - I, Y - I, 10 - 2 * I, 10 - 2 * I, clRed, clBlue);
                    bool Inside = X >= I && Y >= I && X < 10 - I && Y < 10 - I;
                    // 0xFFFFFFFF is BevelPixel's answer for a pixel not on the frame and differs
                    // from white, 0x00FFFFFF. The Inside test drops answers for coordinates beyond
                    // the inset frame.
                    if (Inside && P != 0xFFFFFFFFu) Expected = P;
                }
                ASSERT_EQ(BufferPixel(C, X, Y), Expected) << "width " << Width << " at " << X << ", " << Y;
            }
    }
}

// --- text ---

// The same picture drawn by hand with the plain canvas.
std::unique_ptr<TBitmap> TextByHand(TTeeFont& Font, int X, int Y, int ShadowX, int ShadowY,
                                    const char* Text) {
    // The size has to equal that of the bench the picture is compared with, 120 x 60.
    auto B = std::make_unique<TBitmap>(120, 60);
    TCanvas* C = B->Canvas();
    C->Font()->Assign(&Font);
    C->SetBkMode(TRANSPARENT);
    C->SetTextColor(clRed);
    // The shadow goes down first, so that the text covers it where they overlap.
    C->TextOut(X + ShadowX, Y + ShadowY, Text);
    C->SetTextColor(clBlack);
    // A negative shadow size moves the text and not the shadow. With -2, -2 the shadow stays at
    // (20, 20) and the text goes to (22, 22); with 3, -1 the shadow is at (23, 20) and the text at
    // (20, 21).
    C->TextOut(X + std::max(-Font.Shadow()->HorizSize(), 0), Y + std::max(-Font.Shadow()->VertSize(), 0),
               Text);
    return B;
}

TEST(TeeCanvasText, TheShadowLiesOnItsSideAndTheTextMovesAwayFromAShadowToTheTopOrLeft) {
    struct TCase {
        int H, V;
        TPoint Shadow;  // offsets from (20, 20)
    };
    for (const TCase& T : {TCase{2, 2, {2, 2}}, TCase{-2, -2, {0, 0}}, TCase{3, -1, {3, 0}}}) {
        TCanvasBench B(120, 60);
        TTeeCanvas3D& C = B.Canvas;
        Paint(C, clWhite);
        TTeeFont Font;
        Font.SetName("Arial");
        Font.SetSize(14);
        Font.Shadow()->SetColor(clRed);
        Font.Shadow()->SetHorizSize(T.H);
        Font.Shadow()->SetVertSize(T.V);
        C.AssignFont(&Font);
        // Matches the TRANSPARENT mode of the picture drawn by hand. In opaque mode the text's
        // background box would paint over the shadow.
        C.SetBackMode(cbmTransparent);
        C.TextOut(20, 20, "Wg");
        auto Expected = TextByHand(Font, 20, 20, T.Shadow.x, T.Shadow.y, "Wg");
        EXPECT_TRUE(SamePicture(Expected->Surface(), C.BufferBitmap()->Surface()))
            << "shadow " << T.H << ", " << T.V;
        // The shadow widens the measured text by its size whichever side it lies on, so -2 adds 2
        // just as 2 does.
        EXPECT_EQ(C.TextWidth("Wg"), C.ReferenceCanvas()->TextWidth("Wg") + std::abs(T.H));
        EXPECT_EQ(C.TextHeight("Wg"), C.ReferenceCanvas()->TextHeight("Wg") + std::abs(T.V));
    }
}

TEST(TeeCanvasText, AnOutlinedTextIsFilledInTheFontColourAndStrokedWithThePen) {
    TCanvasBench B(120, 60);
    TTeeCanvas3D& C = B.Canvas;
    Paint(C, clWhite);
    TTeeFont Font;
    Font.SetSize(20);
    Font.SetColor(clLime);
    Font.OutLine()->SetVisible(true);
    Font.OutLine()->SetColor(clBlue);
    C.AssignFont(&Font);
    C.TextOut(10, 10, "H");
    // Counts colours instead of naming pixels, since the shape of the letter depends on the font
    // and its rasteriser.
    int Lime = 0, Blue = 0;
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 120; ++X) {
            uint32_t P = BufferPixel(C, X, Y);
            Lime += P == 0x00FF00u;
            Blue += P == 0x0000FFu;
        }
    EXPECT_GT(Lime, 0);
    EXPECT_GT(Blue, 0);
    // A font freed before the canvas leaves it no dangling font.
    {
        // Passing is destroyed at the end of this inner block while the canvas lives on. The link
        // runs both ways, so the font's end must clear the canvas's pointer, and assigning Passing
        // must clear the owner held by Font.
        TTeeFont Passing;
        C.AssignFont(&Passing);
        EXPECT_EQ(C.CurrentTeeFont(), &Passing);
        EXPECT_EQ(Passing.OwnerCanvas(), &C);
    }
    EXPECT_EQ(C.CurrentTeeFont(), nullptr);
    EXPECT_EQ(Font.OwnerCanvas(), nullptr) << "the font replaced no longer points at the canvas";
}

// A font given to a canvas of another resolution takes the canvas's
// resolution and keeps its height in pixels.
TEST(TeeCanvasText, AFontTakesTheResolutionOfTheCanvasItIsGiven) {
    TCanvasBench B(120, 60);
    TTeeCanvas3D& C = B.Canvas;
    // The resolution is changed before the font is assigned, since the assignment is what carries
    // it over. Keeping the point size instead of the pixels would have turned -19 into about -59
    // (19 * 300 / 96).
    C.ReferenceCanvas()->SetPixelsPerInch(300);
    TTeeFont Font;
    Font.SetHeight(-19);
    ASSERT_EQ(Font.PixelsPerInch(), 96);
    C.AssignFont(&Font);
    EXPECT_EQ(Font.PixelsPerInch(), 300);
    EXPECT_EQ(C.Font()->PixelsPerInch(), 300);
    EXPECT_EQ(C.Font()->Height(), -19);
}

TEST(TeeCanvasText, RotatedAndZoomedTextTakesItsAngleAndItsHeight) {
    TCanvasBench B;
    TRecordingCanvas& C = B.Canvas;
    C.Font()->SetSize(10);
    // The orientation is in tenths of a degree and is wrapped to one turn: 90 gives 900, 450 less
    // 360 gives 900 again, and 45.5 gives 455.
    for (double Angle : {90.0, 450.0, 45.5}) C.RotateLabel(10, 10, "A", Angle);
    EXPECT_EQ(C.TextOrientations, (std::vector<int>{900, 900, 455}));
    EXPECT_EQ(C.Font()->Orientation(), 0) << "the font is put back";
    EXPECT_EQ(C.Brush()->Style(), bsClear);

    // Text at zoom 200 is drawn twice as high, unless the zoom leaves text alone.
    B.Options.SetZoom(200);
    B.Reproject();
    int Plain = C.Font()->Height();
    // The record is emptied so that it holds just the two TextOut3D calls compared at the end.
    C.TextHeights.clear();
    C.TextOut3D(10, 10, 0, "A");
    EXPECT_EQ(C.Font()->Height(), Plain);
    B.Options.SetZoomText(false);
    B.Reproject();
    C.TextOut3D(10, 10, 0, "A");
    // The zoom applies to the point size and not to the rounded height: 10 points at 96 per inch
    // make 13.3, rounded to 13, and 20 points make 26.7, rounded to 27. Doubling the height would
    // have given 26.
    EXPECT_EQ(C.TextHeights, (std::vector<int>{-27, -13}));
}

// --- pens, brushes and fonts ---

TEST(TeeCanvasTools, PensAreHiddenDottedOrCopiedAsTheirKindSays) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    TChartPen Pen;
    Pen.SetColor(clRed);
    Pen.SetWidth(3);
    Pen.SetMode(pmXor);
    C.AssignVisiblePen(&Pen);
    EXPECT_EQ(C.Pen()->Color(), clRed);
    EXPECT_EQ(C.Pen()->Width(), 3);
    EXPECT_EQ(C.Pen()->Mode(), pmXor);
    Pen.SetStyle(psDash);
    // The colour passed in replaces the pen's own red, while style and width still come from the
    // pen.
    C.AssignVisiblePenColor(&Pen, clBlue);
    EXPECT_EQ(C.Pen()->Style(), psDash);
    EXPECT_EQ(C.Pen()->Cap(), pcSquare) << "a wide styled pen gets square ends";
    EXPECT_EQ(C.Pen()->Color(), clBlue);
    // Small dots take precedence over the dash style and the width of 3, both of which are still
    // set on the pen.
    Pen.SetSmallDots(true);
    C.AssignVisiblePen(&Pen);
    EXPECT_EQ(C.Pen()->Style(), psAlternate);
    EXPECT_EQ(C.Pen()->Width(), 1);
    Pen.SetVisible(false);
    // Lime differs from the red of the hidden pen, so it would be lost if the assignment copied
    // more than the style.
    C.Pen()->SetColor(clLime);
    C.AssignVisiblePen(&Pen);
    EXPECT_EQ(C.Pen()->Style(), psClear);
    EXPECT_EQ(C.Pen()->Color(), clLime) << "a hidden pen changes nothing else";
    C.SetMonochrome(true);
    TPen Plain;
    Plain.SetColor(clRed);
    C.AssignVisiblePen(&Plain);
    // In monochrome a pen turns black whatever its own colour, and a solid brush turns white, so
    // outlines still stand out from their fills.
    EXPECT_EQ(C.Pen()->Color(), clBlack);
}

TEST(TeeCanvasTools, ABrushFillsInItsColourAndShowsTheBackColourInItsGaps) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    TChartBrush Brush;
    Brush.SetStyle(bsCross);
    C.AssignBrushColor(&Brush, clRed, clYellow);
    EXPECT_EQ(C.Brush()->Color(), clRed);
    EXPECT_EQ(C.Brush()->Style(), bsCross);
    // The gaps of a hatch show the back colour only in opaque mode, so the assignment has to set
    // the mode along with the colour.
    EXPECT_EQ(C.GetBackMode(), cbmOpaque);
    EXPECT_EQ(C.GetBackColor(), clYellow);
    // A brush with a picture fills with it.
    TBitmap Picture(8, 8);
    Picture.Canvas()->Brush()->SetColor(clBlue);
    Picture.Canvas()->FillRect(TRect(0, 0, 8, 8));
    Brush.Image()->SetGraphic(&Picture);
    // Red is asked for while the picture is blue, so the blue pixel below proves that the picture
    // wins over the colour.
    C.AssignBrush(&Brush, clRed);
    EXPECT_TRUE(C.Brush()->HasPattern());
    C.FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(BufferPixel(C, 5, 5), 0x0000FFu);
    Brush.Image()->SetGraphic(nullptr);
    // The brush has to be assigned again without its picture; this second assignment must also
    // clear the pattern that the first left on the canvas's brush.
    C.AssignBrush(&Brush, clRed);
    EXPECT_FALSE(C.Brush()->HasPattern());
    C.SetMonochrome(true);
    Brush.SetStyle(bsSolid);
    C.AssignBrush(&Brush, clRed);
    EXPECT_EQ(C.Brush()->Color(), clWhite);
}

// A thin pen sets the one projected pixel in the colour asked for; a wider
// pen draws a dot of its own colour and width there instead.
TEST(TeeCanvasTools, SetPixel3DSetsThePixelWithAThinPenAndDrawsAPenDotOtherwise) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    C.Pen()->SetColor(clBlue);
    const TPoint P = C.Calculate3DPosition(40, 40, 10);
    C.SetPixel3D(40, 40, 10, clRed);
    EXPECT_EQ(BufferPixel(C, P.x, P.y), 0xFF0000u) << "the colour asked for, not the pen's";
    EXPECT_EQ(BufferPixel(C, P.x + 1, P.y), 0xFFFFFFu) << "one pixel only";

    C.Pen()->SetWidth(5);
    const TPoint Q = C.Calculate3DPosition(120, 120, 10);
    C.SetPixel3D(120, 120, 10, clRed);
    EXPECT_EQ(BufferPixel(C, Q.x, Q.y), 0x0000FFu) << "the pen's colour";
    // A dot five wide reaches two pixels to each side of its centre, so the diagonal neighbour is
    // well within it, even if its corners are rounded.
    EXPECT_EQ(BufferPixel(C, Q.x + 1, Q.y + 1), 0x0000FFu) << "as wide as the pen";
}

// Each line of the 3D canvas runs between its two projected ends: along x,
// along y, and along the depth, which the oblique view shows right and up.
TEST(TeeCanvasTools, TheLinesOfThe3DCanvasRunBetweenTheirProjectedEnds) {
    // The ends are listed as full 3D points because the calls order their arguments differently:
    // HorizLine3D takes left, right, y, z; VertLine3D takes x, top, bottom, z; ZLine3D takes x, y
    // and the two depths.
    struct TCase {
        const char* Name;
        std::function<void(TTeeCanvas3D&)> Draw;
        int X0, Y0, Z0, X1, Y1, Z1;
    };
    const TCase Cases[] = {
        {"HorizLine3D", [](TTeeCanvas3D& C) { C.HorizLine3D(40, 80, 50, 10); }, 40, 50, 10, 80, 50, 10},
        {"VertLine3D", [](TTeeCanvas3D& C) { C.VertLine3D(50, 40, 80, 10); }, 50, 40, 10, 50, 80, 10},
        {"LineWithZ", [](TTeeCanvas3D& C) { C.LineWithZ(40, 40, 80, 80, 10); }, 40, 40, 10, 80, 80, 10},
        {"ZLine3D", [](TTeeCanvas3D& C) { C.ZLine3D(50, 100, 0, 40); }, 50, 100, 0, 50, 100, 40},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Name);
        TCanvasBench B;
        TTeeCanvas3D& C = B.Canvas;
        C.Pen()->SetColor(clBlue);
        // Three pixels of width absorb the rounding of the sampled points, which integer division
        // may put one pixel off the line.
        C.Pen()->SetWidth(3);
        const TPoint P0 = C.Calculate3DPosition(T.X0, T.Y0, T.Z0),
                     P1 = C.Calculate3DPosition(T.X1, T.Y1, T.Z1);
        // If both ends fell close together, all the samples would hit the same spot and a line in
        // the wrong direction could pass. ZLine3D, for example, has to run from (50, 100) to (90,
        // 60).
        ASSERT_GT(std::abs(P1.x - P0.x) + std::abs(P1.y - P0.y), 20) << "the ends lie apart";
        T.Draw(C);
        // Samples start at the first end and stop at three quarters; the far end itself is not
        // checked.
        for (int Step : {0, 1, 2, 3}) {
            const int X = P0.x + (P1.x - P0.x) * Step / 4, Y = P0.y + (P1.y - P0.y) * Step / 4;
            EXPECT_EQ(BufferPixel(C, X, Y), 0x0000FFu)
                << Step << " quarters of the way, at (" << X << ", " << Y << ")";
        }
    }
}

TEST(TeeCanvasTools, ResetStateGivesTheDrawingItsStartingTools) {
    TCanvasBench B;
    TTeeCanvas3D& C = B.Canvas;
    // Each value set here differs from the one expected after the reset, so a tool that ResetState
    // skipped would show.
    C.Pen()->SetColor(clRed);
    C.Pen()->SetWidth(4);
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetSize(20);
    C.SetBackMode(cbmOpaque);
    C.ResetState();
    EXPECT_EQ(C.Pen()->Color(), clBlack);
    EXPECT_EQ(C.Pen()->Width(), 1);
    EXPECT_EQ(C.Brush()->Color(), clWhite);
    EXPECT_EQ(C.Brush()->Style(), bsSolid);
    EXPECT_EQ(C.Font()->Size(), 10);
    EXPECT_EQ(C.GetBackMode(), cbmTransparent);
    EXPECT_EQ(C.GetBackColor(), clWhite);
}

TEST(TeeCanvasTools, TheAbstractCanvasesRaiseTheAbstractError) {
    // Both classes can be created because their methods raise at run time instead of being pure
    // virtual. A class derived from them that lacks a method therefore still compiles and fails
    // only when that method is called.
    TTeeCanvas Plain;
    TCanvas3D Projected;
    EXPECT_THROW(Plain.FillRect(TRect()), EAbstractError);
    EXPECT_THROW(Projected.Cube(0, 1, 0, 1, 0, 1, false), EAbstractError);
    EXPECT_THROW(Projected.GetSupportsFullRotation(), EAbstractError);
}

// The bare 3D canvas draws nothing of its own: each of its drawing calls
// raises, so that a canvas made on it that leaves one out says so at its
// first use instead of leaving that part of the picture blank.
TEST(TeeCanvasTools, EveryDrawingCallOfTheBare3DCanvasRaisesTheAbstractError) {
    TCanvas3D C;
    const TPoint P(1, 1), Q(5, 5);
    const TPoint Four[4] = {P, Q, TPoint(5, 1), TPoint(1, 5)};
    const TPoint3D Three[3] = {Point3D(0, 0, 0), Point3D(4, 0, 0), Point3D(0, 4, 2)};
    const TColor Colors[3] = {clRed, clGreen, clBlue};
    const TRect R(0, 0, 8, 8);
    // The list is kept by hand, so a drawing method added to TCanvas3D needs its line here. The
    // lambdas capture by reference, which holds because they run in this same scope and all they
    // use is declared above.
    const std::vector<std::pair<const char*, std::function<void()>>> Calls = {
        {"Arrow", [&] { C.Arrow(true, P, Q, 3, 3, 0); }},
        {"ClipCube", [&] { C.ClipCube(R, 0, 4); }},
        {"Cone", [&] { C.Cone(true, 0, 0, 8, 8, 0, 4, false, 0); }},
        {"Cylinder", [&] { C.Cylinder(true, 0, 0, 8, 8, 0, 4, false); }},
        {"HorizLine3D", [&] { C.HorizLine3D(0, 8, 1, 0); }},
        {"VertLine3D", [&] { C.VertLine3D(1, 0, 8, 0); }},
        {"ZLine3D", [&] { C.ZLine3D(1, 1, 0, 4); }},
        {"EllipseWithZ", [&] { C.EllipseWithZ(0, 0, 8, 8, 0); }},
        {"FrontPlaneBegin", [&] { C.FrontPlaneBegin(); }},
        {"FrontPlaneEnd", [&] { C.FrontPlaneEnd(); }},
        {"LineWithZ", [&] { C.LineWithZ(0, 0, 8, 8, 0); }},
        {"MoveTo3D", [&] { C.MoveTo3D(0, 0, 0); }},
        {"LineTo3D", [&] { C.LineTo3D(8, 8, 0); }},
        {"Pie3D", [&] { C.Pie3D(4, 4, 4, 4, 0, 4, 0, 1, false, true); }},
        {"Plane3D", [&] { C.Plane3D(P, Q, 0, 4); }},
        {"PlaneWithZ", [&] { C.PlaneWithZ(Four[0], Four[2], Four[1], Four[3], 0); }},
        {"PlaneFour3D", [&] { C.PlaneFour3D(Four, 0, 4); }},
        {"PolygonWithZ", [&] { C.PolygonWithZ(Four, 0); }},
        {"Pyramid", [&] { C.Pyramid(true, 0, 0, 8, 8, 0, 4, false); }},
        {"PyramidTrunc", [&] { C.PyramidTrunc(R, 0, 4, 2, 2); }},
        {"RectangleWithZ", [&] { C.RectangleWithZ(R, 0); }},
        {"RectangleY", [&] { C.RectangleY(0, 1, 8, 0, 4); }},
        {"RectangleZ", [&] { C.RectangleZ(1, 0, 8, 0, 4); }},
        {"RotateLabel3D", [&] { C.RotateLabel3D(1, 1, 0, "A", 90); }},
        {"Sphere", [&] { C.Sphere(4, 4, 0, 3); }},
        {"Surface3D", [&] { C.Surface3D(tcsSolid, true, 2, 2, {}); }},
        {"TextOut3D", [&] { C.TextOut3D(1, 1, 0, "A"); }},
        {"Triangle3D", [&] { C.Triangle3D(Three, Colors); }},
        {"TriangleWithZ", [&] { C.TriangleWithZ(P, Q, Four[2], 0); }},
        {"SetPixel3D", [&] { C.SetPixel3D(1, 1, 0, clRed); }},
    };
    // EXPECT_THROW lets the loop go on after a failure, so one run names every call that does not
    // raise.
    for (const auto& [Name, Call] : Calls) EXPECT_THROW(Call(), EAbstractError) << Name;
}

}  // namespace
