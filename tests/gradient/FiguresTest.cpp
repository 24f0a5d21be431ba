// The solid figures of the 3D canvas: which faces each draws from a given
// view, in which shade, and the edge cases of the flat figures. The canvas
// records the polygons it fills; the view is the panels' default oblique one
// (depth goes right and up) unless a case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <string>

#include "GradientTestSupport.h"

using namespace gradient_test;

namespace {

using TPoints = std::vector<TPoint>;
constexpr double Pi = std::numbers::pi;

// Runs the expected corners through the canvas's own projection, in the order given. The tests
// therefore check which corners a face has and in what order, not the projection arithmetic. The
// result depends on the view at the time of the call, so any rotation must be set first.
TPoints Project(TTeeCanvas3D& C, std::initializer_list<TPoint3D> Points) {
    TPoints P;
    for (const TPoint3D& Q : Points) P.push_back(C.Calculate3DPosition(Q.x, Q.y, Q.z));
    return P;
}

TEST(TeeFigures, ACubeShowsTheFacesTurnedToTheViewerEachShadedFromItsOwnColour) {
    const int L = 40, R = 120, T = 60, B = 140, Z0 = 0, Z1 = 100;
    struct TCase {
        const char* View;
        int Rotation, Elevation;  // 0, 0: the oblique view
        std::vector<const char*> Faces;
    };
    const TCase Cases[] = {
        {"oblique", 0, 0, {"front", "right", "top"}},
        {"turned left, seen from above", 30, 330, {"front", "left", "top"}},
        {"seen from below", 345, 15, {"front", "right"}},
    };
    for (const TCase& C : Cases) {
        TCanvasBench Bench;
        // Angles of 0, 0 skip the call, which leaves the bench in its oblique view instead of
        // rotating it by nothing.
        if (C.Rotation || C.Elevation) Bench.Rotate(C.Rotation, C.Elevation);
        TRecordingCanvas& K = Bench.Canvas;
        K.Brush()->SetColor(RGB(200, 150, 100));
        K.Cube(L, R, T, B, Z0, Z1, true);
        // Built after the rotation because Project reads the current view. Each entry pairs a loop
        // of corners, starting at a front corner, with the amount its brush is darkened. A name
        // missing here would make the lookup below insert an empty face, and the comparison would
        // then fail.
        std::map<std::string, std::pair<TPoints, int>> Known = {
            {"front", {Project(K, {{L, T, Z0}, {R, T, Z0}, {R, B, Z0}, {L, B, Z0}}), 0}},
            {"right", {Project(K, {{R, T, Z0}, {R, T, Z1}, {R, B, Z1}, {R, B, Z0}}), DarkerColorQuantity}},
            {"left", {Project(K, {{L, T, Z0}, {L, T, Z1}, {L, B, Z1}, {L, B, Z0}}), DarkerColorQuantity}},
            {"top", {Project(K, {{L, T, Z0}, {R, T, Z0}, {R, T, Z1}, {L, T, Z1}}), DarkColorQuantity}},
        };
        // Stops the case on a wrong count, because the loop below indexes Figures by the expected
        // number.
        ASSERT_EQ(K.Figures.size(), C.Faces.size()) << C.View;
        for (size_t I = 0; I < C.Faces.size(); ++I) {
            const auto& [Points, Dark] = Known[C.Faces[I]];
            EXPECT_EQ(K.Figures[I].Points, Points) << C.View << ": " << C.Faces[I];
            // The expected shade is always worked out from the brush's starting colour, so
            // darkening that built up from one face to the next would fail here.
            EXPECT_EQ(K.Figures[I].Brush, ApplyDark(RGB(200, 150, 100), Dark))
                << C.View << ": " << C.Faces[I];
        }
        EXPECT_EQ(K.Brush()->Color(), RGB(200, 150, 100)) << "the figure gives the brush back";
    }
}

// With a hatched brush the lines keep their colour and the background colour between them is
// darkened instead. Figure 1 is the right side, as in the oblique view the front is drawn first.
TEST(TeeFigures, AHatchedCubeShadesTheGapsOfItsSidesAndAPlainOneShadesNothing) {
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    K.Brush()->SetColor(clRed);
    K.Brush()->SetStyle(bsCross);
    K.SetBackColor(RGB(200, 200, 0));
    K.Cube(40, 120, 60, 140, 0, 50, true);
    ASSERT_EQ(K.Figures.size(), 3u);
    EXPECT_EQ(K.Figures[1].Back, ApplyDark(RGB(200, 200, 0), DarkerColorQuantity));
    EXPECT_EQ(K.Figures[1].Brush, clRed);
    // The canvas adds to Figures with every drawing call, so the list is emptied before the plain
    // cube is drawn.
    K.Figures.clear();
    K.Brush()->SetStyle(bsSolid);
    K.Cube(40, 120, 60, 140, 0, 50, false);
    for (const auto& F : K.Figures) EXPECT_EQ(F.Brush, clRed);
}

TEST(TeeFigures, ACylinderDrawsTheSidesTurnedToTheViewerAndItsCap) {
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    K.Brush()->SetColor(RGB(240, 240, 240));
    // Radius 40 across and in depth; generator k lies at (k - 4) * 22.5
    // degrees, and seen obliquely its x runs with sin a - cos a, which grows
    // from -45 to 135 degrees: the faces between generators 2 and 10.
    K.Cylinder(true, 40, 40, 120, 160, 0, 80, true);
    // Eight side faces lie between generators 2 and 10, and the cap makes nine.
    ASSERT_EQ(K.Figures.size(), 9u);
    // Face K2 lies between generators K2 - 1 and K2 and is stored at index K2 - 3. Its shade
    // deepens by 16 per face: face 3 is darkened by 16 * 1 = 16, face 10 by 16 * 8 = 128.
    for (int K2 = 3; K2 <= 10; ++K2) {
        const auto& F = K.Figures[static_cast<size_t>(K2 - 3)];
        EXPECT_EQ(F.Points.size(), 4u);
        EXPECT_EQ(F.Brush, ApplyDark(RGB(240, 240, 240), 16 * (K2 - 2))) << "face " << K2;
    }
    // The cap has one point per generator: 360 / 22.5 = 16.
    EXPECT_EQ(K.Figures.back().Points.size(), 16u) << "the cap";
    EXPECT_EQ(K.Figures.back().Brush, ApplyDark(RGB(240, 240, 240), DarkColorQuantity));
}

TEST(TeeFigures, AConeOfPercentZeroHasTheTopOfOneTenthOfTheBase) {
    // Returns the last polygon recorded, which is the cap. The lambda's deduced return type makes
    // this a copy, so the points outlive the bench that is destroyed on return.
    auto Cap = [](int Percent) {
        TCanvasBench Bench;
        Bench.Canvas.Cone(true, 40, 40, 120, 160, 0, 80, false, Percent);
        return Bench.Canvas.Figures.back().Points;
    };
    TPoints Default = Cap(0);
    EXPECT_EQ(Default, Cap(10));
    auto [Left, Right] =
        std::minmax_element(Default.begin(), Default.end(), [](TPoint A, TPoint B) { return A.x < B.x; });
    // A tenth of the base radius of 40 is 4, so the cap spans 8 across, and its depth of 8 may
    // shift it by as much again: 8 + 8 = 16. The check after it rules out a cap shrunk to a point.
    EXPECT_LE(Right->x - Left->x, 16) << "radius 4 across and in depth";
    EXPECT_GT(Right->x - Left->x, 0);
    // A horizontal cone lies along x, its cap at the right end.
    TCanvasBench Bench;
    Bench.Canvas.Cone(false, 40, 40, 160, 120, 0, 80, false, 50);
    for (TPoint P : Bench.Canvas.Figures.back().Points) EXPECT_GE(P.x, 160);
}

// Covers which triangles are drawn and how they are shaded, then the exact corners of a few
// shapes. Without extent along its axis a pyramid is reduced to its base, shaded by how that base
// lies: an upright one like a cube's side, a level one like a cube's top.
TEST(TeeFigures, APyramidShowsTheTrianglesTheViewerSees) {
    struct TCase {
        const char* Shape;
        bool Vertical;
        int L, T, R, B, Z0, Z1;
        std::vector<int> Darks;  // one per polygon: how much its brush is darkened
    };
    // For a standing pyramid T is the height of the apex and B that of the base, so T = 160 with B
    // = 40 turns it upside down. For a lying one the base is at L and the apex at R. In the flat
    // case the receding base rises above the apex on screen, so four side triangles are seen.
    const TCase Cases[] = {
        {"tall", true, 40, 40, 120, 160, 0, 80, {0, DarkerColorQuantity}},
        {"flat, its back above the apex",
         true,
         40,
         140,
         120,
         160,
         0,
         100,
         {0, 0, DarkerColorQuantity, DarkerColorQuantity}},
        {"upside down, with its base",
         true,
         40,
         160,
         120,
         40,
         0,
         80,
         {0, DarkerColorQuantity, DarkColorQuantity}},
        {"lying", false, 40, 40, 160, 120, 0, 80, {0, DarkColorQuantity}},
        {"lying, no length", false, 100, 40, 100, 120, 0, 80, {DarkerColorQuantity}},
        {"standing, no height", true, 40, 100, 120, 100, 0, 80, {DarkColorQuantity}},
    };
    for (const TCase& C : Cases) {
        TCanvasBench Bench;
        TRecordingCanvas& K = Bench.Canvas;
        K.Brush()->SetColor(RGB(250, 200, 150));
        K.Pyramid(C.Vertical, C.L, C.T, C.R, C.B, C.Z0, C.Z1, true);
        ASSERT_EQ(K.Figures.size(), C.Darks.size()) << C.Shape;
        for (size_t I = 0; I < C.Darks.size(); ++I)
            EXPECT_EQ(K.Figures[I].Brush, ApplyDark(RGB(250, 200, 150), C.Darks[I])) << C.Shape << " " << I;
    }
    // The tall one: the front triangle, then the right one.
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    K.Pyramid(true, 40, 40, 120, 160, 0, 80, false);
    // The apex sits over the middle of the base: x = (40 + 120) / 2 = 80 and depth (0 + 80) / 2 =
    // 40, at the top edge y = 40.
    TPoints Apex = Project(K, {{80, 40, 40}});
    EXPECT_EQ(K.Figures[0].Points,
              (TPoints{Project(K, {{40, 160, 0}})[0], Apex[0], Project(K, {{120, 160, 0}})[0]}));
    EXPECT_EQ(K.Figures[1].Points,
              (TPoints{Project(K, {{120, 160, 0}})[0], Apex[0], Project(K, {{120, 160, 80}})[0]}));
    // The lying one points right: its front triangle, then its top one, both
    // from the front top corner of its base at the left.
    K.Figures.clear();
    K.Pyramid(false, 40, 40, 160, 120, 0, 80, false);
    ASSERT_EQ(K.Figures.size(), 2u);
    // In order: the apex, then the front top, front bottom and rear top corners of the base. The
    // apex is at x = 160, halfway down (80) and halfway back (40).
    TPoints Lying = Project(K, {{160, 80, 40}, {40, 40, 0}, {40, 120, 0}, {40, 40, 80}});
    EXPECT_EQ(K.Figures[0].Points, (TPoints{Lying[1], Lying[0], Lying[2]})) << "the front triangle";
    EXPECT_EQ(K.Figures[1].Points, (TPoints{Lying[1], Lying[0], Lying[3]})) << "the top triangle";
    // Without length only its base is left: the square upright at the left,
    // from the front top corner back and down.
    K.Figures.clear();
    K.Pyramid(false, 100, 40, 100, 120, 0, 80, false);
    ASSERT_EQ(K.Figures.size(), 1u);
    EXPECT_EQ(K.Figures[0].Points, Project(K, {{100, 40, 0}, {100, 40, 80}, {100, 120, 80}, {100, 120, 0}}));
}

TEST(TeeFigures, ATruncatedPyramidDrawsItsSixFacesBackToFront) {
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    // The last two arguments are half the top face's extent across and in depth. Around the centre
    // x = 80, depth 40, a value of 10 for both gives 70 to 90 and 30 to 50.
    K.PyramidTrunc(TRect(40, 40, 120, 160), 0, 80, 10, 10);
    ASSERT_EQ(K.Figures.size(), 6u);
    EXPECT_EQ(K.Figures[0].Points, Project(K, {{40, 160, 0}, {120, 160, 0}, {120, 160, 80}, {40, 160, 80}}))
        << "the base first";
    EXPECT_EQ(K.Figures[5].Points, Project(K, {{70, 40, 30}, {90, 40, 30}, {90, 40, 50}, {70, 40, 50}}))
        << "the top face last";
    K.Figures.clear();
    K.PyramidTrunc(TRect(40, 40, 120, 160), 0, 80, 0, 10);
    EXPECT_EQ(K.Figures.size(), 5u) << "a top face without width is left out";
    K.Figures.clear();
    // Top and bottom are both 100, so the two level faces share a plane. The base must then come
    // last, where a taller figure has it first.
    K.PyramidTrunc(TRect(40, 100, 120, 100), 0, 80, 10, 10);
    ASSERT_EQ(K.Figures.size(), 6u);
    EXPECT_EQ(K.Figures[5].Points, Project(K, {{40, 100, 0}, {120, 100, 0}, {120, 100, 80}, {40, 100, 80}}))
        << "a flat one: the base last, over the top face it holds";
}

// Angles are in radians, with 0 to the right and growing anticlockwise. In the lower half, 21
// points are the centre and 20 on the rim, and 40 are those 20 along both edges of the curved
// side. Going a little past adds a rim point to the face (22) but not to the band, which stays at
// 40.
TEST(TeeFigures, APieSliceDrawsItsSidesAndTheRunsOfItsCurvedSideThatFaceTheViewer) {
    struct TCase {
        const char* Slice;
        double Start, End;
        std::vector<size_t> Sizes;  // the polygons drawn, by point count
    };
    const TCase Cases[] = {
        {"upper right quarter", 0, Pi / 2, {4, 12}},
        {"lower half", Pi, 2 * Pi, {21, 40}},
        // Its last point alone turns back: the run ends one point before it.
        {"lower half and a little past", Pi, 2 * Pi + 0.15, {22, 40}},
        {"left half", Pi / 2, 3 * Pi / 2, {4, 21, 0}},
        {"from the top round to the top", Pi / 2, 5 * Pi / 2, {4, 33, 0}},
        {"from the bottom round to the bottom", 3 * Pi / 2, 7 * Pi / 2, {4, 33, 0, 0}},
    };
    for (const TCase& C : Cases) {
        TCanvasBench Bench;
        TRecordingCanvas& K = Bench.Canvas;
        K.Pie3D(100, 100, 60, 60, 0, 20, C.Start, C.End, false, true);
        ASSERT_EQ(K.Figures.size(), C.Sizes.size()) << C.Slice;
        for (size_t I = 0; I < C.Sizes.size(); ++I) {
            // A size of 0 means the polygon must exist, as the count above requires, but its
            // number of points is left open.
            if (C.Sizes[I]) {
                EXPECT_EQ(K.Figures[I].Points.size(), C.Sizes[I]) << C.Slice << " " << I;
            }
        }
        // Every curved band rises from left to right along its top edge.
        for (const auto& F : K.Figures) {
            // Passes over the flat sides, which have 4 points, and the face, which starts at the
            // centre at depth 20. What remains is curved bands.
            if (F.Points.size() < 6 || F.Points[0] == K.Calculate3DPosition(100, 100, 20)) continue;
            // A band lists one edge and then returns along the other, so x is compared over the
            // first half only: points 0 to 19 of 40.
            size_t Half = F.Points.size() / 2;
            for (size_t I = 1; I < Half; ++I) EXPECT_GE(F.Points[I].x, F.Points[I - 1].x) << C.Slice;
        }
    }
}

// A flat side runs from the centre out along the front edge, back along the rear
// edge and in to the rear centre.
TEST(TeeFigures, APieSliceSideJoinsItsFrontAndRearEdges) {
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    K.Pie3D(100, 100, 60, 60, 0, 20, 0, Pi / 2, false, true);
    ASSERT_FALSE(K.Figures.empty());
    // The slice starts at angle 0, so its first side is level at y = 100 and reaches from the
    // centre to x = 100 + 60 = 160, at depths 20 and 0.
    const TPoints Side = {K.Calculate3DPosition(100, 100, 20), K.Calculate3DPosition(160, 100, 20),
                          K.Calculate3DPosition(160, 100, 0), K.Calculate3DPosition(100, 100, 0)};
    EXPECT_EQ(K.Figures[0].Points, Side);
}

TEST(TeeFigures, ARingHasAPointCountThatFollowsItsAngle) {
    struct TCase {
        double Angle;
        size_t Points;
    };
    // The count grows with the angle up to 256, which a half ring already reaches, so a full ring
    // gets no more. A sliver still has 4 points, two on each rim.
    for (const TCase& C : {TCase{Pi / 2, 128}, TCase{Pi, 256}, TCase{2 * Pi, 256}, TCase{0.001, 4}}) {
        TCanvasBench Bench;
        Bench.Canvas.Donut(100, 100, 60, 40, 0, C.Angle, 50);
        ASSERT_EQ(Bench.Canvas.Figures.size(), 1u);
        EXPECT_EQ(Bench.Canvas.Figures[0].Points.size(), C.Points) << C.Angle;
    }
    TCanvasBench Bench;
    Bench.Canvas.Donut(100, 100, 60, 40, 0, Pi, 50);
    const TPoints& P = Bench.Canvas.Figures[0].Points;
    EXPECT_EQ(P.front(), TPoint(160, 100)) << "the outer points first";
    EXPECT_EQ(P.back(), TPoint(130, 100)) << "the inner ones back, at half the radius";
    // Of the 256 points, 0 to 127 run along the outer rim, so 127 is its far end at angle Pi: x =
    // 100 - 60 = 40. The inner rim then returns to angle 0.
    EXPECT_EQ(P[127], TPoint(40, 100));
}

TEST(TeeFigures, AnArrowWithoutLengthDrawsNothingAndItsHeadIsNoLongerThanTheArrow) {
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    K.Arrow(true, TPoint(30, 30), TPoint(30, 30), 20, 10, 0);
    EXPECT_TRUE(K.Figures.empty());
    // The head's length is cut to the arrow's 40, so it starts at x = 0. The shaft has no length
    // left, yet its corners stay in the outline, which is why (0, 45) and (0, 55) occur twice and
    // the count is still seven.
    K.Arrow(true, TPoint(0, 50), TPoint(40, 50), 20, 100, 0);
    ASSERT_EQ(K.Figures.size(), 1u);
    EXPECT_EQ(K.Figures[0].Points, (TPoints{{0, 55}, {0, 45}, {0, 45}, {0, 40}, {40, 50}, {0, 60}, {0, 55}}))
        << "a head of 100 on an arrow of 40 starts at the tail";
    K.Figures.clear();
    K.Arrow(true, TPoint(0, 50), TPoint(40, 50), 20, 10, 0);
    // The head is 20 wide, so y runs from 40 to 60, and the shaft is half as wide, from 45 to 55.
    // The head of 10 begins at x = 40 - 10 = 30.
    EXPECT_EQ(K.Figures[0].Points,
              (TPoints{{0, 55}, {0, 45}, {30, 45}, {30, 40}, {40, 50}, {30, 60}, {30, 55}}));
    K.Figures.clear();
    K.Arrow(false, TPoint(0, 50), TPoint(40, 50), 20, 10, 0);
    EXPECT_TRUE(K.Figures.empty()) << "an open arrow is lines only";
    // Lines are not recorded as figures, so the shaft is looked for in the canvas's buffer,
    // halfway along the arrow.
    EXPECT_EQ(K.BufferBitmap()->Surface().GetPixel(20, 50), 0x000000u);
}

TEST(TeeFigures, AnEllipseIsTheDeviceEllipseUnlessTheViewIsRotated) {
    TCanvasBench Bench;
    TRecordingCanvas& K = Bench.Canvas;
    K.EllipseWithZ(40, 40, 120, 100, 10);
    EXPECT_TRUE(K.Figures.empty());
    Bench.Rotate(30, 330);
    K.EllipseWithZ(40, 40, 120, 100, 10);
    // Triangles that share the centre and follow on from one another need one outline point more
    // than their number: 31 triangles join 32 points.
    ASSERT_EQ(K.Figures.size(), 31u) << "filled as triangles from the centre";
    const TPoints Ends = Project(K, {{80, 70, 10}, {80, 100, 10}});
    EXPECT_EQ(K.Figures[0].Points[0], Ends[0]) << "the centre";
    EXPECT_EQ(K.Figures[0].Points[1], Ends[1]) << "the outline starts at the bottom";
    for (size_t I = 1; I < K.Figures.size(); ++I)
        EXPECT_EQ(K.Figures[I].Points[1], K.Figures[I - 1].Points[2]) << "each from where the last ended";
    K.Figures.clear();
    K.Brush()->SetStyle(bsClear);
    K.Sphere(100, 100, 50, 20.4);
    EXPECT_TRUE(K.Figures.empty()) << "a clear brush fills nothing";
}

// Without the 3D view a sphere is a circle from its centre less the radius
// to its centre plus the radius, both included: as wide on either side.
TEST(TeeFigures, AFlatSphereReachesItsRadiusOnEverySide) {
    // This test reads pixels from an ordinary canvas instead of recorded polygons, because a flat
    // sphere is drawn as a device ellipse.
    TBitmap Target(200, 200);
    TTeeCanvas3D K;
    K.InitWindow(Target.Canvas(), nullptr, clWhite, false, TRect(0, 0, 200, 200));
    K.Brush()->SetColor(clRed);
    // The pen matches the brush so that the outline counts as part of the circle when its
    // outermost pixels are read.
    K.Pen()->SetColor(clRed);
    K.Sphere(100, 80, 50, 20);
    const TSurface& S = K.BufferBitmap()->Surface();
    // Around (100, 80) with radius 20 the circle covers x from 80 to 120 and y from 60 to 100,
    // both ends included, so it is 41 pixels wide. The second loop looks one pixel further out on
    // every side, which catches a circle that is too large or shifted.
    for (auto [X, Y] : {std::pair{80, 80}, std::pair{120, 80}, std::pair{100, 60}, std::pair{100, 100}})
        EXPECT_EQ(S.GetPixel(X, Y), 0xFF0000u) << X << "," << Y;
    for (auto [X, Y] : {std::pair{79, 80}, std::pair{121, 80}, std::pair{100, 59}, std::pair{100, 101}})
        EXPECT_NE(S.GetPixel(X, Y), 0xFF0000u) << X << "," << Y;
}

}  // namespace
