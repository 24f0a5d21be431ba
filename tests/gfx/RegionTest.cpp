/*
 * Checks regions as sets of pixels: they are built from rectangles, polygons, ellipses or bytes,
 * combined, and then asked for their points, box, kind or rectangle list. Expected results come
 * from a second route where there is one, such as a boolean rule for each point, a detour through
 * larger regions, or the pixels a canvas paints. The byte tests send a region through Data and
 * FromData, sometimes changing or cutting the bytes in between. The tests share no state, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Region.h"

TEST(Region, CombiningFollowsEachModeAtEveryPoint) {
    // The squares share 3..6 on both axes, so the grid below meets points in both, in one only and
    // in neither. It runs from -1 to 9 to include a ring of points outside the joint box 0..9.
    TRegion a(TRect{0, 0, 6, 6}), b(TRect{3, 3, 9, 9});
    struct TCase {
        int Mode;
        bool (*Expect)(bool, bool);
    } cases[] = {
        {RGN_AND, [](bool x, bool y) { return x && y; }}, {RGN_OR, [](bool x, bool y) { return x || y; }},
        {RGN_XOR, [](bool x, bool y) { return x != y; }}, {RGN_DIFF, [](bool x, bool y) { return x && !y; }},
        {RGN_COPY, [](bool x, bool) { return x; }},
    };
    for (const TCase& c : cases) {
        TRegion r;
        int kind = CombineRgn(r, a, b, c.Mode);
        EXPECT_EQ(kind, r.Kind());
        for (int y = -1; y < 10; ++y)
            for (int x = -1; x < 10; ++x)
                EXPECT_EQ(PtInRegion(r, x, y), c.Expect(a.Contains(x, y), b.Contains(x, y)))
                    << "mode " << c.Mode << " at " << x << "," << y;
    }
    // One destination serves all four calls: each result replaces the last, so the complex region
    // of the first union must not leak into the simple one after it.
    TRegion u;
    EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(u, a, TRegion(TRect{6, 0, 8, 6}), RGN_OR),
              SIMPLEREGION);  // touching rectangles join
    // Column 6 belongs to neither rectangle, because the first one ends before x = 6 and the
    // second starts at 7.
    EXPECT_EQ(CombineRgn(u, a, TRegion(TRect{7, 0, 9, 6}), RGN_OR), COMPLEXREGION);  // side by side, apart
    EXPECT_EQ(CombineRgn(u, a, a, RGN_DIFF), NULLREGION);
}

// Two rectangles have in common what the bands of larger regions holding
// them give: the same bands, empty when they only touch or miss.
TEST(Region, TwoRectanglesHaveInCommonWhatTheBandsGive) {
    // Far must stay clear of every case, whose coordinates lie between -5 and 9; if it overlapped
    // one, removing it at the end would also cut the expected result.
    const TRect Far{100, 100, 101, 101};
    const TRect Cases[][2] = {
        {{0, 0, 6, 6}, {3, 3, 9, 9}},       {{0, 0, 6, 6}, {6, 0, 9, 6}},   {{0, 0, 6, 6}, {0, 6, 6, 9}},
        {{0, 0, 6, 6}, {1, 1, 2, 2}},       {{2, -3, 4, 9}, {-5, 1, 9, 3}}, {{0, 0, 6, 6}, {7, 7, 9, 9}},
        {{0, 0, 6, 6}, {0, 0, 6, 6}},       {{0, 0, 6, 6}, {3, 0, 9, 6}},   {{0, 0, 0, 6}, {0, 0, 6, 6}},
        {{-4, -4, -1, -1}, {-2, -3, 5, 5}},
    };
    for (const auto& C : Cases) {
        const TRegion A(C[0]), B(C[1]);
        // A second rectangle far from both makes the regions no rectangles.
        const TRegion Banded = TRegion::Combine(TRegion::Combine(A, TRegion(Far), RGN_OR),
                                                TRegion::Combine(B, TRegion(Far), RGN_OR), RGN_AND);
        // (A or Far) and (B or Far) is (A and B) or Far, so taking Far away leaves the common
        // part. For the first pair that is 3,3,6,6.
        const TRegion Expected = TRegion::Combine(Banded, TRegion(Far), RGN_DIFF);
        EXPECT_TRUE(TRegion::Combine(A, B, RGN_AND) == Expected)
            << C[0].Left << "," << C[0].Top << " and " << C[1].Left << "," << C[1].Top;
        EXPECT_TRUE(A.Intersected(C[1]) == Expected);
    }
    EXPECT_TRUE(TRegion::Combine(TRegion(), TRegion(TRect{0, 0, 3, 3}), RGN_AND).Empty());
}

TEST(Region, RightAndBottomEdgesAreOutside) {
    TRegion r(TRect{1, 2, 4, 5});
    EXPECT_TRUE(r.Contains(1, 2));
    EXPECT_TRUE(r.Contains(3, 4));
    EXPECT_FALSE(r.Contains(4, 4));
    EXPECT_FALSE(r.Contains(3, 5));
    // The two rectangles share just the pixel 3,4, which is enough. The next one covers the same
    // rows but starts at x = 4, the first column outside.
    EXPECT_TRUE(RectInRegion(r, {3, 4, 10, 10}));
    EXPECT_FALSE(RectInRegion(r, {4, 0, 10, 10}));
}

TEST(Region, OffsetAndBoxFollowTheRectangles) {
    TRegion r = TRegion::Combine(TRegion(TRect{0, 0, 2, 2}), TRegion(TRect{5, 5, 7, 8}), RGN_OR);
    TRect box;
    EXPECT_EQ(GetRgnBox(r, box), COMPLEXREGION);
    EXPECT_EQ(r.RectCount(), 2u);
    EXPECT_EQ(box, TRect(0, 0, 7, 8));
    OffsetRgn(r, 10, -1);
    // The second rectangle has moved from 5,5,7,8 to 15,4,17,7, so its first pixel is now 15,4 and
    // the old one at 5,5 is free.
    EXPECT_TRUE(r.Contains(15, 4));
    EXPECT_FALSE(r.Contains(5, 5));
    EXPECT_EQ(r.Box(), TRect(10, -1, 17, 7));
}

TEST(Region, DataBlockHasTheStreamedLayout) {
    // The one-rectangle region of an 85-pixel button: 32-byte header and one rectangle.
    TRegion r(TRect{1, 2, 83, 32});
    std::vector<uint8_t> d = r.Data();
    ASSERT_EQ(d.size(), 48u);
    // Reads a signed 32-bit value, low byte first. The top byte is made unsigned before the shift,
    // so that a set high bit is not shifted into the sign of an int.
    auto le = [&](size_t at) {
        return int32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24);
    };
    // The header fields in order: its own size, the type, the number of rectangles and their size
    // in bytes (1 * 16). The bounding box follows at 16 and the rectangles start at 32.
    EXPECT_EQ(le(0), 32);
    EXPECT_EQ(le(4), 1);
    EXPECT_EQ(le(8), 1);
    EXPECT_EQ(le(12), 16);
    EXPECT_EQ(TRect(le(16), le(20), le(24), le(28)), TRect(1, 2, 83, 32));
    EXPECT_EQ(TRect(le(32), le(36), le(40), le(44)), TRect(1, 2, 83, 32));
}

TEST(Region, DataRoundTripGivesTheSameRegion) {
    // The star's edges cross, so the modes give different regions: ALTERNATE leaves the middle out
    // and WINDING fills it.
    TPoint star[] = {{10, 0}, {13, 20}, {0, 7}, {20, 7}, {7, 20}};
    for (int mode : {ALTERNATE, WINDING}) {
        TRegion r = TRegion::Polygon(star, mode);
        TRegion back = TRegion::FromData(r.Data());
        EXPECT_TRUE(EqualRgn(r, back));
        EXPECT_EQ(back.Rects(), r.Rects());
    }
    EXPECT_TRUE(TRegion::FromData(TRegion().Data()).Empty());
}

// Rectangles left of or above the origin, and far out, come back from the
// data as they went in.
TEST(Region, DataKeepsNegativeAndFarCoordinates) {
    // The values need the upper bytes of a field and the sign: 16777216 is 2^24, with only its top
    // byte set, and 33554433 is 2^25 + 1, with its top and bottom bytes set.
    const TRect Cases[] = {
        {-5, -3, 4, 2}, {-70000, -20000000, -65536, -16777216}, {16777216, 1, 33554433, 9}};
    for (const TRect& R : Cases) {
        TRegion back = TRegion::FromData(TRegion(R).Data());
        EXPECT_EQ(back.Rects(), std::vector<TRect>{R}) << R.Left << "," << R.Top;
    }
}

TEST(Region, DataThatDoesNotHoldItsRectanglesIsRefused) {
    std::vector<uint8_t> d = TRegion(TRect{0, 0, 5, 5}).Data();
    // Of the 48 bytes, 40 hold the whole header but half of the rectangle it announces. The last
    // check, with 10 bytes, lacks even a full header.
    EXPECT_THROW(TRegion::FromData(std::span(d).first(40)), EInvalidOperation);
    std::vector<uint8_t> wrongType = d;
    // Byte 4 is the low byte of the type field, which is 1 in valid data.
    wrongType[4] = 2;
    EXPECT_THROW(TRegion::FromData(wrongType), EInvalidOperation);
    EXPECT_THROW(TRegion::FromData(std::span(d).first(10)), EInvalidOperation);
}

TEST(Region, UnorderedRectanglesInDataAreUnited) {
    // Rows 2 and 3 lie between the rectangles, so they stay two entries of 16 bytes, at 32 and 48.
    std::vector<uint8_t> d =
        TRegion::Combine(TRegion(TRect{0, 0, 2, 2}), TRegion(TRect{0, 4, 2, 6}), RGN_OR).Data();
    // Swap the two rectangles: still the same region.
    std::swap_ranges(d.begin() + 32, d.begin() + 48, d.begin() + 48);
    TRegion r = TRegion::FromData(d);
    EXPECT_TRUE(r.Contains(1, 1));
    EXPECT_TRUE(r.Contains(1, 5));
    EXPECT_FALSE(r.Contains(1, 3));
}

TEST(Region, PolygonRegionCoversWhatThePolygonFillPaints) {
    // Interior points of a polygon edge test: a shape button relies on this.
    TPoint arrow[] = {{0, 7}, {20, 0}, {40, 7}, {30, 7}, {30, 23}, {10, 23}, {10, 7}};
    TRegion r = TRegion::Polygon(arrow);
    // One pixel is left beyond the largest coordinates, 40 and 23, so the comparison also covers
    // the outside of the right and bottom edges.
    TBitmap b(41, 24);
    // An outline would paint pixels on the edges that the region does not hold, so only the brush
    // may draw.
    b.Canvas()->Pen()->SetStyle(psClear);
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->Polygon(arrow);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 41; ++x)
            EXPECT_EQ(r.Contains(x, y), b.Surface().GetPixel(x, y) == 0) << x << "," << y;
    EXPECT_TRUE(r.Contains(10, 7));
    EXPECT_FALSE(r.Contains(30, 10));  // right edge outside
    EXPECT_FALSE(r.Contains(20, 23));  // bottom edge outside
}

// A polygon covers the rows down to its lowest vertex whichever vertex its
// list of points starts from.
TEST(Region, PolygonReachesEveryVertexWhereverItsPointsStart) {
    const TPoint Diamond[] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    for (int Start = 0; Start < 4; ++Start) {
        std::vector<TPoint> Points;
        // Rotates the list without changing its direction: Start = 2 gives 10,20, then 0,10, 10,0
        // and 20,10.
        for (int i = 0; i < 4; ++i) Points.push_back(Diamond[(Start + i) % 4]);
        for (int mode : {ALTERNATE, WINDING}) {
            TRegion r = TRegion::Polygon(Points, mode);
            // The box starts at row 1 because the diamond has no width at its top vertex in row 0.
            // Its edges never cross, so both modes must agree.
            EXPECT_EQ(r.Box(), TRect(0, 1, 20, 20)) << "from vertex " << Start << ", mode " << mode;
            EXPECT_TRUE(r.Contains(10, 19)) << "from vertex " << Start << ", mode " << mode;
        }
    }
}

TEST(Region, EllipseAndRoundRectStayInsideTheirBox) {
    TRegion e = TRegion::Ellipse({0, 0, 10, 6});
    // The curve reaches all four sides of its box, while the corner pixel stays out.
    EXPECT_EQ(e.Box(), TRect(0, 0, 10, 6));
    EXPECT_FALSE(e.Contains(0, 0));
    EXPECT_TRUE(e.Contains(5, 3));
    TRegion rr = TRegion::RoundRect({0, 0, 20, 10}, 6, 6);
    EXPECT_EQ(rr.Box(), TRect(0, 0, 20, 10));
    EXPECT_FALSE(rr.Contains(0, 0));
    EXPECT_TRUE(rr.Contains(10, 0));
    EXPECT_TRUE(rr.Contains(0, 5));
}

TEST(Region, SelectedClipRegionIsACopy) {
    TBitmap b(6, 6);
    TRegion clip(TRect{0, 0, 3, 3});
    b.Canvas()->SelectClipRgn(&clip);
    // The variable now covers the whole bitmap. If the canvas still looked at it, the fill would
    // reach 4,4, which must stay white.
    clip = TRegion(TRect{0, 0, 6, 6});
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect({0, 0, 6, 6});
    EXPECT_EQ(b.Surface().GetPixel(2, 2), 0u);
    EXPECT_EQ(b.Surface().GetPixel(4, 4), 0xFFFFFFu);
}

// Other writers store a rectangle of a band cut in two where it touches the
// next: read back, it is the one rectangle.
TEST(Region, TouchingRectanglesOfABandInDataJoin) {
    std::vector<uint8_t> d(64, 0);
    auto put = [&](size_t At, int32_t V) {
        for (int k = 0; k < 4; ++k) d[At + size_t(k)] = uint8_t(uint32_t(V) >> (8 * k));
    };
    // Eight header fields, with two rectangles and the box 0,0,6,3, then 0,0,2,3 and 2,0,6,3. Both
    // span rows 0 to 3 and meet at x = 2.
    const int32_t fields[] = {32, 1, 2, 32, 0, 0, 6, 3, 0, 0, 2, 3, 2, 0, 6, 3};
    for (size_t i = 0; i < std::size(fields); ++i) put(4 * i, fields[i]);
    TRegion r = TRegion::FromData(d);
    EXPECT_EQ(r.Kind(), SIMPLEREGION);
    EXPECT_TRUE(r == TRegion(TRect{0, 0, 6, 3}));
    // Comparing the list itself shows that the stored cut is gone, not merely that the same points
    // are covered.
    EXPECT_EQ(r.Rects(), std::vector<TRect>{TRect(0, 0, 6, 3)});
}
