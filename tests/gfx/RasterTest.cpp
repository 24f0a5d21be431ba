// Pixel rules of the canvas, checked against expectations computed here by formula.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace {

using TPixels = std::set<std::pair<int, int>>;

struct TSurfaceFixture {
    TBitmap Bmp;
    explicit TSurfaceFixture(int W = 16, int H = 16) {
        Bmp.SetPixelFormat(pf32bit);
        Bmp.SetSize(W, H);
        Bmp.Surface().Fill(0xFFFFFF);
    }
    TCanvas& C() { return *Bmp.Canvas(); }
    // The canvas with a black brush, a path begun on it.
    TCanvas& BlackPath() {
        C().Brush()->SetColor(clBlack);
        C().BeginPath();
        return C();
    }
    uint32_t At(int X, int Y) const { return Bmp.Surface().GetPixel(X, Y); }
    TPixels Changed() const {
        TPixels s;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (At(x, y) != 0xFFFFFF) s.insert({x, y});
        return s;
    }
};

TPixels Box(int L, int T, int R, int B) {
    TPixels s;
    for (int y = T; y < B; ++y)
        for (int x = L; x < R; ++x) s.insert({x, y});
    return s;
}

// Makes B a monochrome bitmap of one row of the given pixels (white or black).
void MonoRow(TBitmap& B, std::initializer_list<uint32_t> Pixels) {
    B.SetPixelFormat(pf1bit);
    B.SetSize(int(Pixels.size()), 1);
    int x = 0;
    for (uint32_t p : Pixels) B.Surface().SetPixel(x++, 0, p);
}

}  // namespace

TEST(Canvas, RectangleCoversItsHalfOpenBoxWithOutlineInside) {
    TSurfaceFixture f;
    f.C().Pen()->SetColor(clBlack);
    f.C().Brush()->SetColor(clRed);
    f.C().Rectangle(2, 3, 9, 8);
    EXPECT_EQ(f.Changed(), Box(2, 3, 9, 8));
    for (auto [x, y] : Box(2, 3, 9, 8)) {
        bool border = x == 2 || x == 8 || y == 3 || y == 7;
        EXPECT_EQ(f.At(x, y), border ? 0x000000u : 0xFF0000u) << x << "," << y;
    }
}

TEST(Canvas, RectangleWithoutPenFillsOnePixelLess) {
    TSurfaceFixture f;
    f.C().Pen()->SetStyle(psClear);
    f.C().Brush()->SetColor(clBlue);
    f.C().Rectangle(2, 3, 9, 8);
    EXPECT_EQ(f.Changed(), Box(2, 3, 8, 7));
}

TEST(Canvas, FillRectIgnoresPenAndCoversHalfOpenBox) {
    TSurfaceFixture f;
    f.C().Brush()->SetColor(clLime);
    f.C().FillRect({1, 1, 4, 6});
    EXPECT_EQ(f.Changed(), Box(1, 1, 4, 6));
}

TEST(Canvas, FrameRectPaintsTheOnePixelEdgeOfItsHalfOpenBoxWithTheBrush) {
    TSurfaceFixture f;
    f.C().Pen()->SetColor(clRed);  // the pen takes no part
    f.C().Brush()->SetColor(clBlack);
    f.C().FrameRect({2, 3, 9, 8});
    TPixels edge = Box(2, 3, 9, 8);
    for (auto p : Box(3, 4, 8, 7)) edge.erase(p);
    EXPECT_EQ(f.Changed(), edge);
    for (auto [x, y] : edge) EXPECT_EQ(f.At(x, y), 0x000000u) << x << "," << y;
}

TEST(Canvas, PolygonFillLeavesRightAndBottomEdgesOut) {
    // A right triangle: pixel (x, y) is inside when x + y < 8 (its left and top edges count).
    TSurfaceFixture f;
    f.C().Pen()->SetStyle(psClear);
    f.C().Brush()->SetColor(clBlack);
    TPoint tri[] = {{0, 0}, {8, 0}, {0, 8}};
    f.C().Polygon(tri);
    TPixels expected;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x + y < 8) expected.insert({x, y});
    EXPECT_EQ(f.Changed(), expected);
}

TEST(Canvas, PolygonOutlineCoversEveryVertex) {
    TSurfaceFixture f;
    f.C().Brush()->SetStyle(bsClear);
    TPoint quad[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    f.C().Polygon(quad);
    TPixels expected = Box(1, 1, 6, 5);
    for (auto p : Box(2, 2, 5, 4)) expected.erase(p);
    EXPECT_EQ(f.Changed(), expected);
}

TEST(Canvas, WindingFillKeepsTheInnerFigureThatAlternateLeavesOut) {
    // Two nested squares drawn in the same direction.
    TPoint pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
    int counts[] = {4, 4};
    for (int mode : {ALTERNATE, WINDING}) {
        TSurfaceFixture f;
        f.C().Pen()->SetStyle(psClear);
        f.C().Brush()->SetColor(clBlack);
        f.C().SetPolyFillMode(mode);
        f.C().PolyPolygon(pts, counts);
        EXPECT_EQ(f.At(5, 5) == 0, mode == WINDING);
        EXPECT_EQ(f.At(1, 1), 0u);
    }
}

TEST(Canvas, LinesFollowBresenhamAndLeaveOutTheirEndPoint) {
    struct TCase {
        int X0, Y0, X1, Y1;
    } cases[] = {{1, 1, 9, 1}, {1, 1, 1, 9}, {1, 1, 9, 4}, {9, 4, 1, 1}, {2, 12, 7, 1}, {0, 0, 6, 3},
                 {3, 3, 4, 9}, {9, 2, 1, 2}, {2, 9, 2, 1}, {4, 4, 4, 5}, {4, 5, 4, 4}};
    for (const TCase& c : cases) {
        TSurfaceFixture f;
        f.C().MoveTo(c.X0, c.Y0);
        f.C().LineTo(c.X1, c.Y1);
        // The pixel nearest the ideal line at each step of the major axis; a
        // half-way point goes to the start's side.
        TPixels expected;
        int dx = std::abs(c.X1 - c.X0), dy = std::abs(c.Y1 - c.Y0);
        int sx = c.X1 >= c.X0 ? 1 : -1, sy = c.Y1 >= c.Y0 ? 1 : -1;
        int major = std::max(dx, dy), minor = std::min(dx, dy);
        for (int i = 0; i < major; ++i) {
            int off = (2 * i * minor + major - 1) / (2 * major);
            if (dx >= dy) expected.insert({c.X0 + sx * i, c.Y0 + sy * off});
            else expected.insert({c.X0 + sx * off, c.Y0 + sy * i});
        }
        EXPECT_EQ(f.Changed(), expected) << c.X0 << "," << c.Y0 << " to " << c.X1 << "," << c.Y1;
        EXPECT_EQ(f.At(c.X1, c.Y1), 0xFFFFFFu);
        EXPECT_EQ(f.C().PenPos(), TPoint(c.X1, c.Y1));
    }
}

TEST(Canvas, DeviceOriginAndClipPlaceTheDrawingAndReadBackAsSet) {
    TSurfaceFixture f(16, 12);
    TCanvas& c = f.C();
    EXPECT_EQ(c.DeviceClip(), nullptr);
    TRegion visible = TRegion::Combine(TRegion(TRect{0, 0, 4, 4}), TRegion(TRect{6, 1, 9, 3}), RGN_OR);
    c.SetDeviceOrigin({5, 3});
    c.SetDeviceClip(&visible);
    ASSERT_NE(c.DeviceClip(), nullptr);
    EXPECT_EQ(*c.DeviceClip(), visible);
    EXPECT_EQ(c.DeviceOrigin(), TPoint(5, 3));
    c.Brush()->SetColor(clBlack);
    c.FillRect({-20, -20, 40, 40});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(f.At(x, y) == 0, visible.Contains(x - 5, y - 3)) << x << "," << y;
    c.SetDeviceClip(nullptr);
    EXPECT_EQ(c.DeviceClip(), nullptr);
    // Binding another surface starts with the whole of it visible at (0, 0).
    c.SetDeviceClip(&visible);
    c.SetSurface(&f.Bmp.Surface());
    EXPECT_EQ(c.DeviceClip(), nullptr);
    EXPECT_EQ(c.DeviceOrigin(), TPoint(0, 0));
}

TEST(Canvas, DottedPenAlternatesRunsOfThreePixels) {
    TSurfaceFixture f(32, 4);
    f.C().Pen()->SetStyle(psDot);
    f.C().SetBkMode(TRANSPARENT);
    f.C().MoveTo(0, 1);
    f.C().LineTo(30, 1);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(f.At(x, 1) == 0, (x / 3) % 2 == 0) << x;
}

// A wide pen's dashes and gaps grow with its width, as its ends do.
TEST(Canvas, AWideDashedPenStretchesItsDashesByItsWidth) {
    TSurfaceFixture f(100, 8);
    f.C().Pen()->SetStyle(psDash);
    f.C().Pen()->SetWidth(2);
    f.C().SetBkMode(TRANSPARENT);
    f.C().MoveTo(0, 3);
    f.C().LineTo(90, 3);
    // Each step stamps two pixels; a step is on while its place in the style,
    // counted in widths, falls in the 18-unit dash of the 24-unit pattern.
    auto On = [](int Step) { return Step >= 0 && (Step / 2) % 24 < 18; };
    for (int x = 0; x < 88; ++x) EXPECT_EQ(f.At(x, 3) == 0, On(x) || On(x - 1)) << x;
}

TEST(Canvas, EveryPenModeFollowsItsTruthTable) {
    // Pen bits 1100 and screen bits 1010 in every nibble: the result nibble is the mode's table.
    for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        TSurfaceFixture f(4, 4);
        f.Bmp.Surface().Fill(0xAAAAAA);
        f.C().Pen()->SetColor(RGB(0xCC, 0xCC, 0xCC));
        f.C().SetROP2(rop2);
        f.C().MoveTo(0, 0);
        f.C().LineTo(2, 0);
        uint32_t t = uint32_t(rop2 - 1), expected = (t | (t << 4)) * 0x010101u;
        EXPECT_EQ(f.At(0, 0), expected) << "R2 " << rop2;
        EXPECT_EQ(f.At(2, 0), 0xAAAAAAu);
    }
}

TEST(Canvas, EveryTernaryRasterOperationFollowsItsTruthTable) {
    // Pattern F0, source CC, destination AA in every byte: the result byte is the code itself.
    TBitmap src(2, 2);
    src.Surface().Fill(0xCCCCCC);
    for (int code = 0; code < 256; ++code) {
        TSurfaceFixture f(2, 2);
        f.Bmp.Surface().Fill(0xAAAAAA);
        f.C().Brush()->SetColor(RGB(0xF0, 0xF0, 0xF0));
        ASSERT_TRUE(f.C().BitBlt(0, 0, 2, 2, src.Canvas(), 0, 0, uint32_t(code) << 16));
        EXPECT_EQ(f.At(1, 1), uint32_t(code) * 0x010101u) << "code " << code;
    }
}

TEST(Canvas, PatBltInvertsAndBlackensWithoutASource) {
    TSurfaceFixture f(4, 4);
    f.Bmp.Surface().Fill(0x123456);
    f.C().PatBlt(0, 0, 2, 4, DSTINVERT);
    f.C().PatBlt(2, 0, 2, 4, BLACKNESS);
    EXPECT_EQ(f.At(0, 3), 0xEDCBA9u);
    EXPECT_EQ(f.At(3, 0), 0u);
}

TEST(Canvas, MonochromeSourceTakesTextAndBackgroundColours) {
    TBitmap mono;
    MonoRow(mono, {0x000000, 0xFFFFFF});
    TSurfaceFixture f(2, 1);
    f.C().SetTextColor(clRed);
    f.C().SetBkColor(clBlue);
    f.C().BitBlt(0, 0, 2, 1, mono.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(f.At(0, 0), 0xFF0000u);  // 0 -> text colour (red as a pixel word)
    EXPECT_EQ(f.At(1, 0), 0x0000FFu);  // 1 -> background colour (blue)
}

TEST(Canvas, ColourSourceBecomesWhiteWhereItHasItsBackgroundColour) {
    TBitmap colour(3, 1);
    colour.Surface().SetPixel(0, 0, 0x00FF00);
    colour.Surface().SetPixel(1, 0, 0xFF0000);
    colour.Surface().SetPixel(2, 0, 0x00FF00);
    colour.Canvas()->SetBkColor(clLime);
    TBitmap mono;
    mono.SetPixelFormat(pf1bit);
    mono.SetSize(3, 1);
    mono.Canvas()->BitBlt(0, 0, 3, 1, colour.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Surface().GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mono.Surface().GetPixel(1, 0), 0u);
    EXPECT_EQ(mono.Surface().GetPixel(2, 0), 0xFFFFFFu);
}

TEST(Canvas, CheckerPatternBrushAlternatesTextAndBackground) {
    static const uint16_t rows[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
    TSurfaceFixture f(12, 10);
    f.C().Brush()->SetPattern(TBrush::MonoPattern8(rows));
    f.C().SetTextColor(clBlack);
    f.C().SetBkColor(clWhite);
    f.C().FillRect({0, 0, 12, 10});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(f.At(x, y), ((x + y) % 2 == 0) ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST(Canvas, HatchGapsShowTheBackgroundOnlyWhenOpaque) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        TSurfaceFixture f(8, 8);
        f.C().Brush()->SetColor(clBlack);
        f.C().Brush()->SetStyle(bsHorizontal);
        f.C().SetBkColor(clYellow);
        f.C().SetBkMode(mode);
        f.C().FillRect({0, 0, 8, 8});
        EXPECT_EQ(f.At(3, 0), 0u);
        EXPECT_EQ(f.At(3, 3), mode == OPAQUE ? 0xFFFF00u : 0xFFFFFFu);
    }
}

TEST(Canvas, StretchBltRepeatsNearestPixels) {
    TBitmap src(2, 1);
    src.Surface().SetPixel(0, 0, 0x111111);
    src.Surface().SetPixel(1, 0, 0x222222);
    TSurfaceFixture f(4, 2);
    f.C().SetStretchBltMode(COLORONCOLOR);
    f.C().StretchBlt(0, 0, 4, 2, src.Canvas(), 0, 0, 2, 1, SRCCOPY);
    uint32_t expected[4] = {0x111111, 0x111111, 0x222222, 0x222222};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(f.At(x, y), expected[x]);
    // A negative width mirrors.
    f.C().StretchBlt(3, 0, -4, 1, src.Canvas(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(f.At(0, 0), 0x222222u);
    EXPECT_EQ(f.At(3, 0), 0x111111u);
}

TEST(Canvas, ClipRectanglesLimitDrawingAndRestoreWithTheSavedState) {
    TSurfaceFixture f(10, 10);
    f.C().Brush()->SetColor(clBlack);
    int saved = f.C().SaveDC();
    f.C().IntersectClipRect(2, 2, 8, 8);
    f.C().ExcludeClipRect(4, 4, 6, 6);
    EXPECT_TRUE(f.C().RectVisible({0, 0, 3, 3}));
    EXPECT_FALSE(f.C().RectVisible({4, 4, 6, 6}));
    TRect box;
    EXPECT_EQ(f.C().GetClipBox(box), COMPLEXREGION);
    EXPECT_EQ(box, TRect(2, 2, 8, 8));
    f.C().FillRect({0, 0, 10, 10});
    TPixels expected = Box(2, 2, 8, 8);
    for (auto p : Box(4, 4, 6, 6)) expected.erase(p);
    EXPECT_EQ(f.Changed(), expected);
    EXPECT_TRUE(f.C().RestoreDC(saved));
    TRegion none;
    EXPECT_EQ(f.C().GetClipRgn(none), 0);
    f.C().FillRect({0, 0, 10, 10});
    EXPECT_EQ(f.Changed(), Box(0, 0, 10, 10));
}

TEST(Canvas, DeviceOriginAndVisibleRegionPlaceAChildWindow) {
    TSurfaceFixture f(10, 10);
    f.C().SetDeviceOrigin({3, 2});
    TRegion visible(TRect{0, 0, 4, 4});
    f.C().SetDeviceClip(&visible);
    f.C().Brush()->SetColor(clBlack);
    f.C().FillRect({-5, -5, 20, 20});
    EXPECT_EQ(f.Changed(), Box(3, 2, 7, 6));
}

TEST(Canvas, AnisotropicMirrorMapsLogicalLeftToDeviceRight) {
    TSurfaceFixture f(20, 4);
    f.C().SetMapMode(MM_ANISOTROPIC);
    f.C().SetWindowOrg({20, 0});
    f.C().SetViewportExt({20, 4});
    f.C().SetWindowExt({-20, 4});
    EXPECT_EQ(f.C().LPtoDP(TPoint(0, 1)), TPoint(20, 1));
    EXPECT_EQ(f.C().LPtoDP(TPoint(5, 1)), TPoint(15, 1));
    EXPECT_EQ(f.C().DPtoLP(TPoint(15, 1)), TPoint(5, 1));
    f.C().Brush()->SetColor(clBlack);
    f.C().FillRect({2, 0, 5, 4});  // logical columns 2..4 are device columns 15..17
    EXPECT_EQ(f.Changed(), Box(15, 0, 18, 4));
}

// A scaled mode taken after another keeps the extents; the text mode goes
// back to one logical unit a pixel, and a scaled mode after it starts there.
TEST(Canvas, MapModesKeepTheirExtentsButTheTextModeUndoesThem) {
    TSurfaceFixture f;
    TCanvas& c = f.C();
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowExt({2, 2});
    c.SetViewportExt({1, 1});
    c.SetMapMode(MM_ISOTROPIC);
    EXPECT_EQ(c.LPtoDP(TPoint(4, 6)), TPoint(2, 3));
    c.SetMapMode(MM_TEXT);
    EXPECT_EQ(c.LPtoDP(TPoint(4, 6)), TPoint(4, 6));
    c.SetMapMode(MM_ANISOTROPIC);
    EXPECT_EQ(c.LPtoDP(TPoint(4, 6)), TPoint(4, 6));
}

// Code that draws into a canvas its caller has already scaled (a panel
// printed into a page) saves the extents it replaces and puts them back
// afterwards: each setter answers the extent it replaced, its own one, so
// the caller's drawing after it lands where it did before. A refused
// extent (0 across) answers the one that stays.
TEST(Canvas, ExtentSettersAnswerTheExtentTheyReplaceSoACallerCanPutItBack) {
    struct Case {
        int Mode;
        TSize Window, Viewport;
    };
    const Case cases[] = {
        {MM_ANISOTROPIC, {2, 2}, {1, 1}},
        {MM_ANISOTROPIC, {-20, 4}, {20, 4}},
        {MM_ISOTROPIC, {1, 3}, {4, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Mode);
        TSurfaceFixture f;
        TCanvas& c = f.C();
        c.SetMapMode(k.Mode);
        c.SetWindowExt(k.Window);
        c.SetViewportExt(k.Viewport);
        const TPoint before = c.LPtoDP(TPoint(6, -4));

        EXPECT_EQ(c.SetWindowExt({0, 5}), k.Window);
        EXPECT_EQ(c.SetViewportExt({5, 0}), k.Viewport);
        TSize oldWindow = c.SetWindowExt({7, 3});
        TSize oldViewport = c.SetViewportExt({5, 9});
        EXPECT_EQ(oldWindow, k.Window);
        EXPECT_EQ(oldViewport, k.Viewport);
        EXPECT_EQ(c.SetWindowExt(oldWindow), (TSize{7, 3}));
        EXPECT_EQ(c.SetViewportExt(oldViewport), (TSize{5, 9}));

        EXPECT_EQ(c.GetWindowExt(), k.Window);
        EXPECT_EQ(c.GetViewportExt(), k.Viewport);
        EXPECT_EQ(c.LPtoDP(TPoint(6, -4)), before);
    }
}

TEST(Canvas, FocusRectangleInvertsEveryOtherFramePixelAndUndoesItself) {
    TSurfaceFixture f(10, 8);
    f.C().DrawFocusRect({1, 1, 9, 7});
    TPixels expected;
    for (auto [x, y] : Box(1, 1, 9, 7))
        if ((x == 1 || x == 8 || y == 1 || y == 6) && (x + y) % 2 == 0) expected.insert({x, y});
    EXPECT_EQ(f.Changed(), expected);
    f.C().DrawFocusRect({1, 1, 9, 7});
    EXPECT_TRUE(f.Changed().empty());
}

TEST(Canvas, XorPenDrawnTwiceRestoresThePicture) {
    TSurfaceFixture f(12, 12);
    f.C().Pen()->SetMode(pmNotXor);
    f.C().Pen()->SetColor(clBlack);
    f.C().Brush()->SetStyle(bsClear);
    f.C().Rectangle(1, 1, 10, 9);
    EXPECT_FALSE(f.Changed().empty());
    f.C().Rectangle(1, 1, 10, 9);
    EXPECT_TRUE(f.Changed().empty());
}

TEST(Canvas, EllipseStaysInsideItsBoxAndIsSymmetric) {
    TSurfaceFixture f(20, 20);
    f.C().Brush()->SetColor(clBlack);
    f.C().Ellipse(2, 3, 15, 12);
    TPixels got = f.Changed();
    for (auto [x, y] : got) {
        EXPECT_TRUE(x >= 2 && x < 15 && y >= 3 && y < 12);
        EXPECT_TRUE(got.count({2 + 14 - x, y}));  // mirror in x: 2 + (15 - 1) - x
        EXPECT_TRUE(got.count({x, 3 + 11 - y}));
    }
    EXPECT_TRUE(got.count({8, 3}) && got.count({2, 7}) && got.count({14, 7}) && got.count({8, 11}));
    EXPECT_FALSE(got.count({2, 3}));
}

TEST(Canvas, Frame3DDrawsNestedFramesAndShrinksTheRectangle) {
    TSurfaceFixture f(10, 10);
    TRect r{1, 1, 9, 8};
    Frame3D(&f.C(), r, clWhite - 0x010101, clBlack, 2);
    EXPECT_EQ(r, TRect(3, 3, 7, 6));
    EXPECT_EQ(f.At(1, 1), 0xFEFEFEu);  // top-left corner: top colour
    EXPECT_EQ(f.At(8, 1), 0u);         // top-right corner: bottom colour
    EXPECT_EQ(f.At(1, 7), 0u);         // bottom-left corner belongs to the bottom side
    EXPECT_EQ(f.At(2, 2), 0xFEFEFEu);
    EXPECT_EQ(f.At(7, 6), 0u);
    EXPECT_EQ(f.At(3, 3), 0xFFFFFFu);
}

TEST(Canvas, AWidePenIsCentredOnTheRectangleEdgeWithItsOddPixelOutsideRightAndBottom) {
    // A pen of width w puts (w - 1) / 2 of its pixels outside the left and top
    // edges and the rest outside the right and bottom ones; the brush fills
    // what the pen leaves inside.
    struct TCase {
        int Width;
        TRect Outer;
    } cases[] = {{2, {2, 2, 13, 12}}, {3, {1, 1, 13, 12}}, {4, {1, 1, 14, 13}}};
    for (const TCase& c : cases) {
        TSurfaceFixture f;
        f.C().Pen()->SetWidth(c.Width);
        f.C().Pen()->SetColor(clBlack);
        f.C().Brush()->SetColor(clRed);
        f.C().Rectangle(2, 2, 12, 11);
        EXPECT_EQ(f.Changed(), Box(c.Outer.Left, c.Outer.Top, c.Outer.Right, c.Outer.Bottom)) << c.Width;
        TRect inner = c.Outer;
        InflateRect(inner, -c.Width, -c.Width);
        for (auto [x, y] : Box(c.Outer.Left, c.Outer.Top, c.Outer.Right, c.Outer.Bottom)) {
            bool in = x >= inner.Left && x < inner.Right && y >= inner.Top && y < inner.Bottom;
            EXPECT_EQ(f.At(x, y), in ? 0xFF0000u : 0u) << c.Width << ": " << x << "," << y;
        }
    }
}

// A line drawn with a wide pen of odd width, round or square ended, is as
// wide on each side of its path and reaches as far past each of its ends.
TEST(Canvas, AnOddWidePenLineIsSymmetricAboutItsPath) {
    for (TPenCap cap : {pcRound, pcSquare}) {
        TSurfaceFixture f(32, 24);
        f.C().Pen()->SetWidth(5);
        f.C().Pen()->SetCap(cap);
        f.C().MoveTo(10, 10);
        f.C().LineTo(20, 10);
        const TPixels painted = f.Changed();
        ASSERT_FALSE(painted.empty());
        EXPECT_TRUE(painted.count({8, 10}) && painted.count({22, 10}) && painted.count({15, 8}) &&
                    painted.count({15, 12}))
            << "half the width past each end and each side, cap " << int(cap);
        for (auto [x, y] : painted) {
            EXPECT_TRUE(painted.count({30 - x, y}))
                << x << "," << y << " has no mirror across, cap " << int(cap);
            EXPECT_TRUE(painted.count({x, 20 - y}))
                << x << "," << y << " has no mirror below, cap " << int(cap);
        }
    }
}

TEST(Canvas, AnArcWhoseEndsMeetIsTheWholeOutline) {
    TSurfaceFixture whole(20, 20), arc(20, 20);
    whole.C().Brush()->SetStyle(bsClear);
    whole.C().Ellipse(2, 3, 17, 14);
    arc.C().Arc(2, 3, 17, 14, 17, 8, 17, 8);
    EXPECT_FALSE(whole.Changed().empty());
    EXPECT_EQ(arc.Changed(), whole.Changed());
}

TEST(Canvas, AFocusRectangleOnePixelThinInvertsEachOfItsDotsOnce) {
    for (TRect r : {TRect{1, 2, 9, 3}, TRect{3, 1, 4, 7}, TRect{2, 2, 3, 3}}) {
        TSurfaceFixture f(10, 8);
        f.C().DrawFocusRect(r);
        TPixels expected;
        for (auto [x, y] : Box(r.Left, r.Top, r.Right, r.Bottom))
            if ((x + y) % 2 == 0) expected.insert({x, y});
        EXPECT_EQ(f.Changed(), expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

TEST(Canvas, ARectangleOnePixelThinInvertsEachOfItsPixelsOnceWithAnInvertingPen) {
    for (TRect r : {TRect{1, 2, 9, 3}, TRect{3, 1, 4, 7}, TRect{2, 2, 3, 3}}) {
        TSurfaceFixture f(10, 8);
        f.C().Pen()->SetMode(pmNot);
        f.C().Brush()->SetStyle(bsClear);
        f.C().Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        EXPECT_EQ(f.Changed(), Box(r.Left, r.Top, r.Right, r.Bottom))
            << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

TEST(Canvas, APieTakesThePixelsLyingOnEitherOfItsEdges) {
    // In a 20 by 20 box the centre is (10, 10) and the pixel centres lie half
    // a pixel off it, so the diagonals pass through pixel centres: a wedge
    // whose edge is a diagonal holds the pixels on it, at its start and at its
    // end alike. Twice the offsets of a pixel centre: X = 2x - 19, Y = 19 - 2y (up).
    struct TCase {
        const char* What;
        TPoint Start, End;
        bool (*In)(int X, int Y);
    } cases[] = {
        {"from the right to the upper right diagonal",
         {20, 10},
         {20, 0},
         [](int X, int Y) { return Y > 0 && Y <= X; }},
        {"from the left to the lower left diagonal",
         {0, 10},
         {0, 20},
         [](int X, int Y) { return Y < 0 && -Y <= -X; }},
        {"between the two upper diagonals",
         {20, 0},
         {0, 0},
         [](int X, int Y) { return Y > 0 && std::abs(X) <= Y; }},
    };
    TSurfaceFixture disc(20, 20);
    disc.C().Pen()->SetStyle(psClear);
    disc.C().Brush()->SetColor(clBlack);
    disc.C().Ellipse(0, 0, 20, 20);
    const TPixels all = disc.Changed();
    for (const TCase& c : cases) {
        TSurfaceFixture f(20, 20);
        f.C().Pen()->SetStyle(psClear);
        f.C().Brush()->SetColor(clBlack);
        f.C().Pie(0, 0, 20, 20, c.Start.x, c.Start.y, c.End.x, c.End.y);
        TPixels expected;
        for (auto [x, y] : all)
            if (c.In(2 * x - 19, 19 - 2 * y)) expected.insert({x, y});
        EXPECT_FALSE(expected.empty()) << c.What;
        EXPECT_EQ(f.Changed(), expected) << c.What;
    }
}

// The straight edges of a pie and a chord whose ends lie on a diameter run
// along it, across the box, and no pixel of the figure lies
// outside its box: an end on the box's right or bottom edge is drawn in the
// box's last pixel, and the two ends of a diameter lie on one row or column.
TEST(Canvas, APiesAndAChordsEdgesAlongADiameterStayInTheBoxOnOneLine) {
    const TRect box{2, 3, 22, 23};  // centre (12, 13)
    struct TCase {
        const char* What;
        bool Pie;
        TPoint Start, End;
        bool Row;  // the edge runs along row 13 (else along column 12)
    } cases[] = {
        {"pie, upper half", true, {22, 13}, {2, 13}, true},
        {"pie, lower half", true, {2, 13}, {22, 13}, true},
        {"pie, left half", true, {12, 3}, {12, 23}, false},
        {"pie, right half", true, {12, 23}, {12, 3}, false},
        {"chord, upper half", false, {22, 13}, {2, 13}, true},
        {"chord, lower half", false, {2, 13}, {22, 13}, true},
        {"chord, left half", false, {12, 3}, {12, 23}, false},
        {"chord, right half", false, {12, 23}, {12, 3}, false},
    };
    for (const TCase& c : cases) {
        TSurfaceFixture f(26, 27);
        f.C().Pen()->SetColor(clBlack);
        f.C().Brush()->SetStyle(bsClear);
        if (c.Pie)
            f.C().Pie(box.Left, box.Top, box.Right, box.Bottom, c.Start.x, c.Start.y, c.End.x, c.End.y);
        else f.C().Chord(box.Left, box.Top, box.Right, box.Bottom, c.Start.x, c.Start.y, c.End.x, c.End.y);
        const TPixels drawn = f.Changed();
        TPixels outside;
        for (auto [x, y] : drawn)
            if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) outside.insert({x, y});
        EXPECT_EQ(outside, TPixels{}) << c.What;
        TPixels missing;
        // Between the box's first and last pixels: the edge's last pixel is
        // left to the arc, whose sector it may fall just outside of.
        if (c.Row) {
            for (int x = box.Left + 1; x < box.Right - 1; ++x)
                if (!drawn.contains({x, 13})) missing.insert({x, 13});
        } else {
            for (int y = box.Top + 1; y < box.Bottom - 1; ++y)
                if (!drawn.contains({12, y})) missing.insert({12, y});
        }
        EXPECT_EQ(missing, TPixels{}) << c.What;
    }
}

TEST(Canvas, ShrinkingOneWayCombinesThePixelsThatFallTogetherByTheStretchMode) {
    // Green, red, blue, blue fall in pairs onto two pixels, along a row and down a column.
    const uint32_t line[4] = {0x00FF00, 0xFF0000, 0x0000FF, 0x0000FF};
    struct TCase {
        int Mode;
        uint32_t First, Second;
    } cases[] = {{BLACKONWHITE, 0x000000, 0x0000FF},
                 {WHITEONBLACK, 0xFFFF00, 0x0000FF},
                 {COLORONCOLOR, 0x00FF00, 0x0000FF},
                 {HALFTONE, 0x00FF00, 0x0000FF}};
    for (bool down : {false, true}) {
        TBitmap src(down ? 1 : 4, down ? 4 : 1);
        for (int i = 0; i < 4; ++i) src.Surface().SetPixel(down ? 0 : i, down ? i : 0, line[i]);
        for (const TCase& c : cases) {
            TSurfaceFixture f(2, 2);
            f.C().SetStretchBltMode(c.Mode);
            f.C().StretchBlt(0, 0, down ? 1 : 2, down ? 2 : 1, src.Canvas(), 0, 0, src.Width(), src.Height(),
                             SRCCOPY);
            EXPECT_EQ(f.At(0, 0), c.First) << c.Mode << (down ? " down" : " along");
            EXPECT_EQ(f.At(down ? 0 : 1, down ? 1 : 0), c.Second) << c.Mode << (down ? " down" : " along");
        }
    }
}

TEST(Canvas, MaskBltTakesTheForegroundOperationWhereTheMaskIsWhite) {
    TBitmap src(2, 1);
    src.Surface().Fill(0xFF0000);
    TBitmap mask;
    MonoRow(mask, {0xFFFFFF, 0x000000});
    TSurfaceFixture f(2, 1);
    f.Bmp.Surface().Fill(0x00FF00);
    // Foreground: the source copied; background: the destination kept (code AA).
    ASSERT_TRUE(f.C().MaskBlt(0, 0, 2, 1, src.Canvas(), 0, 0, &mask, 0, 0, 0xAA000000u | SRCCOPY));
    EXPECT_EQ(f.At(0, 0), 0xFF0000u);
    EXPECT_EQ(f.At(1, 0), 0x00FF00u);
}

TEST(Canvas, RestoringMinusOneBringsBackTheLatestSavedState) {
    TSurfaceFixture f;
    f.C().SetTextColor(clRed);
    f.C().SaveDC();
    f.C().SetTextColor(clBlue);
    f.C().SaveDC();
    f.C().SetTextColor(clLime);
    EXPECT_TRUE(f.C().RestoreDC(-1));
    EXPECT_EQ(f.C().GetTextColor(), ColorToRGB(clBlue));
    EXPECT_TRUE(f.C().RestoreDC(-1));
    EXPECT_EQ(f.C().GetTextColor(), ColorToRGB(clRed));
    EXPECT_FALSE(f.C().RestoreDC(-1)) << "none left";
}

TEST(Canvas, OffsettingTheClipMovesItAcrossAndDown) {
    TSurfaceFixture f;
    f.C().IntersectClipRect(1, 2, 5, 4);
    EXPECT_EQ(f.C().OffsetClipRgn(3, 6), SIMPLEREGION);
    TRect box;
    f.C().GetClipBox(box);
    EXPECT_EQ(box, TRect(4, 8, 8, 10));
    f.C().Brush()->SetColor(clBlack);
    f.C().FillRect({0, 0, 16, 16});
    EXPECT_EQ(f.Changed(), Box(4, 8, 8, 10));
}

TEST(Canvas, HatchesRepeatEveryEightPixelsFromTheWindowsOrigin) {
    // The line of each hatch within its 8 x 8 cell, counted from the
    // window's top left corner; "/" runs from the cell's bottom left to its top right.
    struct TCase {
        TBrushStyle Style;
        bool (*On)(int X, int Y);
    } cases[] = {
        {bsHorizontal, [](int, int Y) { return Y == 0; }},
        {bsVertical, [](int X, int) { return X == 0; }},
        {bsFDiagonal, [](int X, int Y) { return X == Y; }},
        {bsBDiagonal, [](int X, int Y) { return X + Y == 7; }},
        {bsCross, [](int X, int Y) { return X == 0 || Y == 0; }},
        {bsDiagCross, [](int X, int Y) { return X == Y || X + Y == 7; }},
    };
    for (const TCase& c : cases) {
        // A child window whose client area starts at (3, 2) of the surface.
        TSurfaceFixture f(20, 20);
        f.C().SetDeviceOrigin({3, 2});
        f.C().Brush()->SetColor(clBlack);
        f.C().Brush()->SetStyle(c.Style);
        f.C().SetBkMode(TRANSPARENT);
        f.C().FillRect({-3, -2, 17, 18});
        TPixels expected;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (c.On((x - 3 + 8) % 8, (y - 2 + 8) % 8)) expected.insert({x, y});
        EXPECT_EQ(f.Changed(), expected) << int(c.Style);
    }
}

TEST(Canvas, OnAMonochromeBitmapAColourIsWhiteFromHalfItsBrightnessUp) {
    // Brightness weighs red 30, green 59 and blue 11 in a hundred; 128 of
    // 255 is white.
    const std::pair<TColor, uint32_t> cases[] = {
        {TColor(0x808080), 0xFFFFFF}, {TColor(0x7F7F7F), 0x000000}, {clRed, 0x000000},
        {clBlue, 0x000000},           {clYellow, 0xFFFFFF},         {clWhite, 0xFFFFFF}};
    TBitmap mono;
    mono.SetPixelFormat(pf1bit);
    mono.SetSize(int(std::size(cases)), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        mono.Canvas()->Brush()->SetColor(cases[i].first);
        mono.Canvas()->FillRect({int(i), 0, int(i) + 1, 1});
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mono.Surface().GetPixel(int(i), 0), cases[i].second) << std::hex << cases[i].first;
}

TEST(Canvas, PolyPolylineDrawsEveryPolylineOfItsCounts) {
    TSurfaceFixture f;
    TPoint pts[] = {{1, 1}, {5, 1}, {7, 2}, {7, 6}};
    int counts[] = {2, 2};
    f.C().PolyPolyline(pts, counts);
    TPixels expected = Box(1, 1, 5, 2);
    for (auto p : Box(7, 2, 8, 6)) expected.insert(p);
    EXPECT_EQ(f.Changed(), expected);
}

TEST(Canvas, FrameRgnPaintsTheRegionsEdgeOfTheGivenWidthAndHeight) {
    TSurfaceFixture f;
    TBrush black;
    black.SetColor(clBlack);
    f.C().FrameRgn(TRegion(TRect{2, 2, 10, 8}), black, 2, 1);
    TPixels expected = Box(2, 2, 10, 8);
    for (auto p : Box(4, 3, 8, 7)) expected.erase(p);
    EXPECT_EQ(f.Changed(), expected);
}

TEST(Canvas, BrushCopyPaintsTheKeyColourWithTheBrushOrLeavesWhatIsBelow) {
    TBitmap src(3, 1);
    src.Surface().SetPixel(0, 0, 0xFF0000);
    src.Surface().SetPixel(1, 0, 0xFF00FF);
    src.Surface().SetPixel(2, 0, 0x0000FF);
    for (bool clear : {false, true}) {
        TSurfaceFixture f(4, 2);
        f.Bmp.Surface().Fill(0x808080);
        if (clear) f.C().Brush()->SetStyle(bsClear);
        else f.C().Brush()->SetColor(clLime);
        f.C().BrushCopy({1, 1, 4, 2}, &src, {0, 0, 3, 1}, clFuchsia);
        EXPECT_EQ(f.At(1, 1), 0xFF0000u) << clear;
        EXPECT_EQ(f.At(2, 1), clear ? 0x808080u : 0x00FF00u) << clear;
        EXPECT_EQ(f.At(3, 1), 0x0000FFu) << clear;
        EXPECT_EQ(f.At(1, 0), 0x808080u) << clear;
    }
    // Stretched, each row of the destination takes the source row it falls on.
    TBitmap tall(1, 2);
    tall.Surface().SetPixel(0, 0, 0xFF0000);
    tall.Surface().SetPixel(0, 1, 0x0000FF);
    TSurfaceFixture f(2, 4);
    f.C().Brush()->SetStyle(bsClear);
    f.C().BrushCopy({0, 0, 2, 4}, &tall, {0, 0, 1, 2}, clFuchsia);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(f.At(x, y), y < 2 ? 0xFF0000u : 0x0000FFu) << x << "," << y;
    // A source taller than wide: the brush reaches the key colour on its last row too.
    tall.Surface().SetPixel(0, 1, 0xFF00FF);
    TSurfaceFixture g(1, 2);
    g.C().Brush()->SetColor(clLime);
    g.C().BrushCopy({0, 0, 1, 2}, &tall, {0, 0, 1, 2}, clFuchsia);
    EXPECT_EQ(g.At(0, 0), 0xFF0000u);
    EXPECT_EQ(g.At(0, 1), 0x00FF00u);
}

TEST(Canvas, AChildWindowsClipQueriesAndExclusionsAreInItsOwnCoordinates) {
    // A child window at (3, 2) of a 10 x 10 surface, with no clip of its own.
    TSurfaceFixture f(10, 10);
    TCanvas& c = f.C();
    c.SetDeviceOrigin({3, 2});
    EXPECT_EQ(c.ClipRect(), TRect(-3, -2, 7, 8));
    EXPECT_TRUE(c.RectVisible({-3, -2, -1, -1}));
    EXPECT_FALSE(c.RectVisible({7, 0, 9, 1}));
    EXPECT_FALSE(c.RectVisible({0, 8, 1, 9}));
    c.ExcludeClipRect(0, 0, 2, 2);
    c.Brush()->SetColor(clBlack);
    c.FillRect({-3, -2, 7, 8});
    TPixels expected = Box(0, 0, 10, 10);
    for (auto p : Box(3, 2, 5, 4)) expected.erase(p);
    EXPECT_EQ(f.Changed(), expected);
}

TEST(Canvas, EveryModeOfThePenFollowsItsTruthTable) {
    // Pen bits 1100 and screen bits 1010 in every nibble; the result nibble of
    // each mode in declaration order, from its name.
    const uint32_t nibble[16] = {0x0, 0xF, 0xA, 0x5, 0xC, 0x3, 0xD, 0x4,
                                 0xB, 0x2, 0xE, 0x1, 0x8, 0x7, 0x6, 0x9};
    for (int mode = pmBlack; mode <= pmNotXor; ++mode) {
        TSurfaceFixture f(4, 4);
        f.Bmp.Surface().Fill(0xAAAAAA);
        f.C().Pen()->SetColor(RGB(0xCC, 0xCC, 0xCC));
        f.C().Pen()->SetMode(TPenMode(mode));
        f.C().MoveTo(0, 0);
        f.C().LineTo(2, 0);
        EXPECT_EQ(f.At(0, 0), (nibble[mode] | nibble[mode] << 4) * 0x010101u) << "mode " << mode;
    }
}

TEST(Canvas, AMonochromePatternOfWordsTakesItsFirstPixelFromTheTopBit) {
    // Each row $F000: the first four pixels are 1 (background), the other four 0 (text colour).
    static const uint16_t rows[8] = {0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000};
    TSurfaceFixture f(8, 2);
    f.C().Brush()->SetPattern(TBrush::MonoPattern8(rows));
    f.C().SetTextColor(clBlack);
    f.C().SetBkColor(clYellow);
    f.C().FillRect({0, 0, 8, 2});
    for (int x = 0; x < 8; ++x) EXPECT_EQ(f.At(x, 1), x < 4 ? 0xFFFF00u : 0u) << x;
}

TEST(Canvas, ScaledMappingsRoundHalfAwayFromZeroAndScaleWidthsAndOffsets) {
    TSurfaceFixture f(40, 40);
    TCanvas& c = f.C();
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowExt({2, 2});
    c.SetViewportExt({1, 1});
    EXPECT_EQ(c.LPtoDP(TPoint(3, -3)), TPoint(2, -2));
    EXPECT_EQ(c.LPtoDP(TPoint(5, 1)), TPoint(3, 1));
    // Twice as large: a pen two units wide is four pixels, two above the
    // path and one below it.
    c.SetWindowExt({1, 1});
    c.SetViewportExt({2, 2});
    c.Pen()->SetWidth(2);
    c.MoveTo(1, 5);
    c.LineTo(9, 5);
    for (int y = 7; y <= 12; ++y) EXPECT_EQ(f.At(10, y) == 0, y >= 9 && y <= 12) << y;
    // Three times as tall: a clip moved two units down moves six pixels.
    c.SetViewportExt({1, 3});
    c.IntersectClipRect(0, 0, 4, 1);
    c.OffsetClipRgn(0, 2);
    TRect box;
    c.GetClipBox(box);
    EXPECT_EQ(c.LPtoDP(box), TRect(0, 6, 4, 9));
}

TEST(Canvas, SelectingAClipAnswersTheKindOfRegionLeft) {
    TSurfaceFixture f;
    TCanvas& c = f.C();
    TRegion two = TRegion::Combine(TRegion(TRect{0, 0, 2, 2}), TRegion(TRect{4, 4, 6, 6}), RGN_OR);
    EXPECT_EQ(c.SelectClipRgn(&two), COMPLEXREGION);
    EXPECT_EQ(c.IntersectClipRect(0, 0, 3, 3), SIMPLEREGION);
    EXPECT_EQ(c.IntersectClipRect(5, 5, 9, 9), NULLREGION);
    EXPECT_EQ(c.SelectClipRgn(nullptr), SIMPLEREGION);
}

TEST(Canvas, APixelOutsideTheClipReadsAsInvalid) {
    TSurfaceFixture f;
    f.C().IntersectClipRect(0, 0, 2, 2);
    EXPECT_EQ(f.C().Pixel(1, 1), clWhite);
    EXPECT_EQ(f.C().Pixel(5, 5), TColor(-1));
    EXPECT_EQ(f.C().Pixel(100, 1), TColor(-1));
}

TEST(Canvas, CopyRectUsesTheCopyMode) {
    TBitmap src(2, 1);
    src.Surface().Fill(0x0F0F0F);
    TSurfaceFixture f(2, 1);
    f.Bmp.Surface().Fill(0x333333);
    f.C().SetCopyMode(SRCINVERT);
    f.C().CopyRect({0, 0, 2, 1}, src.Canvas(), {0, 0, 2, 1});
    EXPECT_EQ(f.At(0, 0), 0x3C3C3Cu);
    EXPECT_EQ(f.At(1, 0), 0x3C3C3Cu);
}

// The two triangles of the path tests filled on a 20 x 20 surface: one at
// the top left corner, 8 pixels along each side, and one of 4 at (10, 10).
TPixels TwoTrianglesFilled() {
    TPixels s;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x + y < 8 || (x >= 10 && y >= 10 && x + y < 24)) s.insert({x, y});
    return s;
}

TEST(Canvas, AMoveInAPathStartsANewFigure) {
    // Two open triangles: each is closed for the fill on its own.
    TSurfaceFixture f(20, 20);
    TCanvas& c = f.BlackPath();
    c.MoveTo(0, 0);
    c.LineTo(8, 0);
    c.LineTo(0, 8);
    c.MoveTo(10, 10);
    c.LineTo(14, 10);
    c.LineTo(10, 14);
    c.EndPath();
    c.FillPath();
    EXPECT_EQ(f.Changed(), TwoTrianglesFilled());
}

// Polygons drawn between BeginPath and EndPath are closed figures of the
// path, each of them, the last one too: the fill shows them all.
TEST(Canvas, EveryPolygonInAPathIsFilledWithIt) {
    const TPoint Points[] = {{0, 0}, {8, 0}, {0, 8}, {10, 10}, {14, 10}, {10, 14}};
    const int Counts[] = {3, 3};
    const std::span<const TPoint> All(Points);
    const struct {
        const char* Name;
        std::function<void(TCanvas&)> Draw;
    } Cases[] = {
        {"as one polygon pair", [&](TCanvas& c) { c.PolyPolygon(All, Counts); }},
        {"as two polygons",
         [&](TCanvas& c) {
             c.Polygon(All.first(3));
             c.Polygon(All.subspan(3));
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSurfaceFixture f(20, 20);
        TCanvas& c = f.BlackPath();
        C.Draw(c);
        c.EndPath();
        c.FillPath();
        EXPECT_EQ(f.Changed(), TwoTrianglesFilled());
    }
}

// Each polygon of a polygon set takes its points where the one before ended:
// the third of three, of other sizes than the first, too.
TEST(Canvas, EachPolygonOfASetIsFilledFromItsOwnPoints) {
    const TPoint Points[] = {{0, 0},  {8, 0},  {0, 8},   {10, 1},  {15, 1},
                             {15, 5}, {10, 5}, {10, 10}, {14, 10}, {10, 14}};
    const int Counts[] = {3, 4, 3};
    const struct {
        const char* Name;
        std::function<void(TCanvas&)> Draw;
    } Cases[] = {
        {"filled on the canvas",
         [&](TCanvas& c) {
             c.Pen()->SetStyle(psClear);
             c.PolyPolygon(Points, Counts);
         }},
        {"as a region",
         [&](TCanvas& c) { c.FillRgn(TRegion::PolyPolygon(Points, Counts, ALTERNATE), *c.Brush()); }},
    };
    TPixels Expected = TwoTrianglesFilled();
    Expected.merge(Box(10, 1, 15, 5));
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSurfaceFixture f(20, 20);
        f.C().Brush()->SetColor(clBlack);
        C.Draw(f.C());
        EXPECT_EQ(f.Changed(), Expected);
    }
}

namespace {

// The ways of drawing a path, each answering whether it drew.
struct TPathUse {
    const char* Name;
    bool (*Use)(TCanvas&);
};
const TPathUse PathDrawings[] = {
    {"fill", [](TCanvas& c) { return c.FillPath(); }},
    {"stroke", [](TCanvas& c) { return c.StrokePath(); }},
    {"stroke and fill", [](TCanvas& c) { return c.StrokeAndFillPath(); }},
};

// A path of one square, ended.
void SquarePath(TCanvas& C) {
    C.Rectangle(2, 2, 12, 12);
    C.EndPath();
}

}  // namespace

// Filling, stroking or taking the region of a path uses it up: a second
// fill or stroke has no path to work on and says so, drawing nothing.
TEST(Canvas, UsingAPathUsesItUp) {
    std::vector<TPathUse> Cases(std::begin(PathDrawings), std::end(PathDrawings));
    Cases.push_back({"region", [](TCanvas& c) { return !c.PathToRegion().Empty(); }});
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSurfaceFixture f(20, 20);
        TCanvas& c = f.BlackPath();
        SquarePath(c);
        ASSERT_TRUE(C.Use(c));
        f.Bmp.Surface().Fill(0xFFFFFF);
        EXPECT_FALSE(c.FillPath());
        EXPECT_FALSE(c.StrokePath());
        EXPECT_FALSE(c.StrokeAndFillPath());
        EXPECT_TRUE(c.PathToRegion().Empty());
        EXPECT_TRUE(f.Changed().empty());
    }
}

// Drawing a path on a bitmap's canvas tells the bitmap it changed, as any
// other drawing does, so a picture showing the bitmap paints it again.
TEST(Canvas, DrawingAPathTellsTheBitmapItChanged) {
    for (const auto& C : PathDrawings) {
        SCOPED_TRACE(C.Name);
        TSurfaceFixture f(20, 20);
        TCanvas& c = f.BlackPath();
        SquarePath(c);
        int Changes = 0;
        f.Bmp.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
        ASSERT_TRUE(C.Use(c));
        ASSERT_FALSE(f.Changed().empty());
        EXPECT_GT(Changes, 0);
    }
}

TEST(Canvas, AMirroredArcKeepsItsLogicalQuarter) {
    // Logical x runs right to left: the arc from the right point to the top
    // one, the upper right quarter, shows at the upper left of the device.
    TSurfaceFixture f(20, 20);
    TCanvas& c = f.C();
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowOrg({20, 0});
    c.SetViewportExt({20, 20});
    c.SetWindowExt({-20, 20});
    c.Arc(2, 2, 18, 18, 18, 10, 10, 2);
    TPixels ink = f.Changed();
    ASSERT_FALSE(ink.empty());
    for (auto [x, y] : ink) EXPECT_TRUE(x <= 11 && y <= 11) << x << "," << y;
}

TEST(Canvas, ShrinkingOneWayWhileStretchingTheOtherStillCombinesThePixels) {
    // Pairs of white and black fall on one pixel across, each source row on two down.
    TBitmap src(4, 1);
    for (int x = 0; x < 4; ++x) src.Surface().SetPixel(x, 0, x % 2 ? 0x000000 : 0xFFFFFF);
    TSurfaceFixture f(2, 2);
    f.C().SetStretchBltMode(BLACKONWHITE);
    f.C().StretchBlt(0, 0, 2, 2, src.Canvas(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(f.Changed(), Box(0, 0, 2, 2));
    EXPECT_EQ(f.At(0, 0), 0u);
    EXPECT_EQ(f.At(1, 1), 0u);
}

TEST(Canvas, MaskBltWithoutAMaskIsABitBltOfTheForegroundOperation) {
    TBitmap src(2, 1);
    src.Surface().Fill(0x0F0F0F);
    TSurfaceFixture f(2, 1);
    f.Bmp.Surface().Fill(0x333333);
    ASSERT_TRUE(f.C().MaskBlt(0, 0, 2, 1, src.Canvas(), 0, 0, nullptr, 0, 0, 0xAA000000u | SRCINVERT));
    EXPECT_EQ(f.At(0, 0), 0x3C3C3Cu);
    EXPECT_EQ(f.At(1, 0), 0x3C3C3Cu);
}

TEST(Canvas, AMonochromeBitmapBrushPaintsInTheTextAndBackgroundColours) {
    TBitmap mono;
    MonoRow(mono, {0xFFFFFF, 0x000000});
    TSurfaceFixture f(4, 1);
    f.C().Brush()->SetBitmap(&mono);
    f.C().SetTextColor(clRed);
    f.C().SetBkColor(clBlue);
    f.C().FillRect({0, 0, 4, 1});
    EXPECT_EQ(f.At(0, 0), 0x0000FFu);
    EXPECT_EQ(f.At(1, 0), 0xFF0000u);
    EXPECT_EQ(f.At(2, 0), 0x0000FFu);
    EXPECT_EQ(f.At(3, 0), 0xFF0000u);
}

TEST(Canvas, RegionsAndRectanglesTakeThePenModeOnlyWhereTheRulesSayTo) {
    // Screen 0x33 everywhere; the pen mode inverts.
    TRegion two = TRegion::Combine(TRegion(TRect{0, 0, 2, 1}), TRegion(TRect{3, 0, 4, 1}), RGN_OR);
    struct TCase {
        const char* What;
        std::function<void(TCanvas&)> Draw;
        uint32_t Inside;
    } cases[] = {
        {"PaintRgn paints with the pen mode", [&](TCanvas& C) { C.PaintRgn(two); }, 0xCCCCCC},
        {"InvertRgn inverts", [&](TCanvas& C) { C.InvertRgn(two); }, 0xCCCCCC},
        {"FillRgn copies the brush", [&](TCanvas& C) { C.FillRgn(two, *C.Brush()); }, 0x00FF00},
        {"FillRect copies the brush",
         [&](TCanvas& C) {
             C.FillRect({0, 0, 2, 1});
             C.FillRect({3, 0, 4, 1});
         },
         0x00FF00},
    };
    for (const TCase& c : cases) {
        TSurfaceFixture f(5, 1);
        f.Bmp.Surface().Fill(0x333333);
        f.C().Brush()->SetColor(clLime);
        f.C().Pen()->SetMode(pmNot);
        c.Draw(f.C());
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(f.At(x, 0), x == 2 || x == 4 ? 0x333333u : c.Inside) << c.What << " " << x;
    }
}

TEST(Canvas, ABrushTakesItsPatternAlongAndDropsItForAnEmptyBitmap) {
    static const uint16_t rows[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
    TBrush patterned;
    patterned.SetPattern(TBrush::MonoPattern8(rows));
    {
        TSurfaceFixture f(4, 2);
        f.C().Brush()->Assign(&patterned);
        f.C().SetTextColor(clBlack);
        f.C().SetBkColor(clWhite);
        f.C().FillRect({0, 0, 4, 2});
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(f.At(x, y), (x + y) % 2 ? 0u : 0xFFFFFFu) << x << "," << y;
    }
    {
        TSurfaceFixture f(4, 2);
        f.C().Brush()->Assign(&patterned);
        f.C().Brush()->SetColor(clRed);
        TBitmap empty;
        f.C().Brush()->SetBitmap(&empty);
        EXPECT_FALSE(f.C().Brush()->HasPattern());
        f.C().FillRect({0, 0, 4, 2});
        EXPECT_EQ(f.Changed(), Box(0, 0, 4, 2));
        EXPECT_EQ(f.At(1, 0), 0xFF0000u);
    }
}

TEST(Canvas, ARoundRectWithAFlatCornerIsARectangle) {
    TSurfaceFixture f;
    f.C().Pen()->SetColor(clBlack);
    f.C().Brush()->SetColor(clRed);
    f.C().RoundRect(2, 3, 12, 9, 6, 0);
    EXPECT_EQ(f.Changed(), Box(2, 3, 12, 9));
    for (auto [x, y] : Box(2, 3, 12, 9)) {
        bool border = x == 2 || x == 11 || y == 3 || y == 8;
        EXPECT_EQ(f.At(x, y), border ? 0x000000u : 0xFF0000u) << x << "," << y;
    }
}
