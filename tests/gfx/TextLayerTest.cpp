// Text kept as text: what a canvas hands to a device that writes documents
// instead of painting glyphs, and what it still paints.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/CanvasImpl.h"
#include "platform/gfx/Graphics.h"

namespace {

bool AllWhite(const TSurface& S, TRect R) {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            if ((S.GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

// The runs as a document shows them on a white page of the test page's size,
// pixel by pixel in rows (0x00RRGGBB).
std::vector<uint32_t> ShownOnWhite(const TTextLayer& Runs) {
    cairo_surface_t* Image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 80);
    cairo_t* Cr = cairo_create(Image);
    cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
    ShowTextRuns(Cr, Runs);
    cairo_destroy(Cr);
    cairo_surface_flush(Image);
    const unsigned char* Data = cairo_image_surface_get_data(Image);
    const int Stride = cairo_image_surface_get_stride(Image);
    std::vector<uint32_t> Pixels(size_t(240 * 80));
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 240; ++X) {
            uint32_t Px;
            std::memcpy(&Px, Data + size_t(Y) * size_t(Stride) + size_t(X) * 4, 4);
            Pixels[size_t(Y * 240 + X)] = Px & 0xFFFFFF;
        }
    cairo_surface_destroy(Image);
    return Pixels;
}

struct TPage {
    TSurface Surface{240, 80};
    TCanvas Canvas{&Surface};
    TTextLayer Layer;
    TPage() {
        Canvas.Brush()->SetColor(clWhite);
        Canvas.FillRect(TRect(0, 0, 240, 80));
        Canvas.Font()->SetName("Arial");
        Canvas.Font()->SetHeight(-20);
        Canvas.Font()->SetColor(clNavy);
        Canvas.SetBkMode(TRANSPARENT);
        Canvas.SetTextLayer(&Layer);
    }
};

TEST(TextLayer, TextGoesToTheLayerWithItsPlaceAdvancesAndColourNotToThePixels) {
    TPage P;
    P.Canvas.TextOut(10, 5, "Hola");
    TTextMetric Tm;
    P.Canvas.GetTextMetrics(Tm);
    EXPECT_TRUE(AllWhite(P.Surface, TRect(0, 0, 240, 80)));
    ASSERT_EQ(P.Layer.size(), 1u);
    const TDeviceTextRun& Run = P.Layer[0];
    EXPECT_EQ(Run.Text, "Hola");
    EXPECT_EQ(Run.X, 10);
    EXPECT_EQ(Run.Y, 5 + Tm.tmAscent) << "the baseline";
    EXPECT_EQ(Run.Color, ColorToRGB(clNavy));
    int Sum = 0;
    for (int A : Run.Advances) Sum += A;
    EXPECT_EQ(Sum, P.Canvas.TextWidth("Hola"));
    EXPECT_FALSE(Run.Clip.has_value()) << "wholly visible";

    // Without the layer the same call paints glyphs again.
    P.Canvas.SetTextLayer(nullptr);
    P.Canvas.TextOut(10, 40, "Hola");
    EXPECT_FALSE(AllWhite(P.Surface, TRect(10, 40, 10 + Sum, 40 + Tm.tmHeight)));
    EXPECT_EQ(P.Layer.size(), 1u);
}

TEST(TextLayer, ClippedTextKeepsItsClipAndHiddenTextIsDropped) {
    TPage P;
    TRect Half(0, 0, 30, 80);
    P.Canvas.ExtTextOut(10, 5, ETO_CLIPPED, &Half, "Hola");
    TRect Away(200, 0, 240, 80);
    P.Canvas.ExtTextOut(10, 40, ETO_CLIPPED, &Away, "Hola");
    ASSERT_EQ(P.Layer.size(), 1u) << "the text outside its clip is dropped";
    ASSERT_TRUE(P.Layer[0].Clip.has_value());
    EXPECT_EQ(P.Layer[0].Clip->Box(), Half);
}

// What is no glyph stays pixels: the background of opaque text and the underline.
TEST(TextLayer, BackgroundsAndUnderlinesArePaintedAsBefore) {
    TPage P;
    P.Canvas.Font()->SetStyle({fsUnderline});
    P.Canvas.SetBkMode(OPAQUE);
    P.Canvas.SetBkColor(clYellow);
    P.Canvas.TextOut(10, 5, "Hola");
    TTextMetric Tm;
    P.Canvas.GetTextMetrics(Tm);
    int W = P.Canvas.TextWidth("Hola");
    ASSERT_EQ(P.Layer.size(), 1u);
    int Yellow = 0, Text = 0;
    for (int Y = 5; Y < 5 + Tm.tmHeight; ++Y)
        for (int X = 10; X < 10 + W; ++X) {
            uint32_t Px = P.Surface.GetPixel(X, Y) & 0xFFFFFF;
            Yellow += Px == ColorRefToPixel(clYellow);
            Text += Px == ColorRefToPixel(clNavy);
        }
    EXPECT_GT(Yellow, 0);
    EXPECT_GT(Text, 0);
    EXPECT_EQ(Text % W, 0) << "whole underline rows of the text's width, no glyph";
}

// A document shows each run in its own colour: red text on white keeps the
// red channel full and the blue channel with the green, at every pixel its
// edges blend.
TEST(TextLayer, ShownRunsKeepTheirColour) {
    TPage P;
    P.Canvas.Font()->SetColor(clRed);
    P.Canvas.TextOut(10, 5, "MWM");
    ASSERT_EQ(P.Layer.size(), 1u);
    const std::vector<uint32_t> Shown = ShownOnWhite(P.Layer);
    int Inked = 0;
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 240; ++X) {
            const uint32_t Px = Shown[size_t(Y * 240 + X)];
            const int R = int((Px >> 16) & 0xFF), G = int((Px >> 8) & 0xFF), B = int(Px & 0xFF);
            EXPECT_GE(R, 250) << X << "," << Y;
            EXPECT_LE(std::abs(B - G), 2) << X << "," << Y;
            Inked += G < 64;
        }
    EXPECT_GT(Inked, 0);
}

// A listing printed to a document keeps its text as text, and a name too
// long for its column is drawn in the column's rectangle: the document must
// cut it at that rectangle as the screen does, on every side, or it runs into
// the next column and the row above.
TEST(TextLayer, TextInARectangleIsShownCutAtItsEdges) {
    const TRect Cut(24, 12, 70, 26);
    auto Shown = [&](bool Clipped) {
        TPage P;
        P.Canvas.Brush()->SetStyle(bsClear);
        if (Clipped) P.Canvas.TextRect(Cut, 20, 5, "Wolfgang");
        else P.Canvas.TextOut(20, 5, "Wolfgang");
        return ShownOnWhite(P.Layer);
    };
    const std::vector<uint32_t> Clipped = Shown(true), Whole = Shown(false);
    // The whole text's ink reaches past every edge of the rectangle.
    TRect Ink(240, 80, 0, 0);
    int InkInside = 0, Wrong = 0;
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 240; ++X) {
            const size_t At = size_t(Y * 240 + X);
            const bool Inside = PtInRect(Cut, {X, Y});
            if (Whole[At] != 0xFFFFFF) {
                Ink = TRect(std::min(Ink.Left, X), std::min(Ink.Top, Y), std::max(Ink.Right, X + 1),
                            std::max(Ink.Bottom, Y + 1));
                InkInside += Inside;
            }
            Wrong += Clipped[At] != (Inside ? Whole[At] : 0xFFFFFFu);
        }
    EXPECT_EQ(Wrong, 0)
        << "pixels that differ from the whole text inside the rectangle or are not white outside";
    EXPECT_GT(InkInside, 0);
    EXPECT_LT(Ink.Left, Cut.Left);
    EXPECT_LT(Ink.Top, Cut.Top);
    EXPECT_GT(Ink.Right, Cut.Right);
    EXPECT_GT(Ink.Bottom, Cut.Bottom);
}

}  // namespace

TEST(TextLayer, AChildWindowsTextIsKeptWhereItShowsOnThePage) {
    TPage P;
    P.Canvas.SetDeviceOrigin({30, 20});
    P.Canvas.TextOut(10, 5, "Hola");
    TTextMetric Tm;
    P.Canvas.GetTextMetrics(Tm);
    ASSERT_EQ(P.Layer.size(), 1u);
    EXPECT_EQ(P.Layer[0].X, 40);
    EXPECT_EQ(P.Layer[0].Y, 25 + Tm.tmAscent);
}
