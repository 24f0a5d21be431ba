// The library's 24-bit bitmap: its row layout, its BMP stream, scaling,
// transparent drawing, and letting the image go while keeping the pixels.
#include <gtest/gtest.h>

#include <vector>

#include "buttons/fcBitmap.h"
#include "platform/gfx/Bmp.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"

namespace {

// A picture whose pixel (x, y) is (10x + y, 20 + y, 200 - x): every pixel differs.
void Paint(TfcBitmap& B, int W, int H) {
    // The size comes first because a new size brings a new white image, so pixels set before it
    // would be lost. A whole Paint counts as one change for the listeners: the link test sees its
    // counter rise by one for a 2 by 2 painting.
    B.SetSize(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) B.SetPixel(x, y, fcMakePixel(10 * x + y, 20 + y, 200 - x));
}

uint32_t SurfacePixel(const TSurface& S, int X, int Y) { return S.GetPixel(X, Y); }
// Packs red into the high byte, the order a surface's pixels use, so the two can be compared
// directly: (0, 20, 200) becomes 0x0014C8.
uint32_t Rgb(TfcPixel P) { return (uint32_t(P.Red) << 16) | (uint32_t(P.Green) << 8) | P.Blue; }

TEST(fcBitmap, RowsArePaddedToFourBytesAndANewImageIsWhite) {
    // A row is three bytes a pixel, rounded up to a multiple of four. Width 5 gives 15 bytes, 1 of
    // padding and a stride of 16, so two rows take 32; width 4 gives 12 bytes and needs no
    // padding. The widths cover each padding from 0 to 3.
    struct {
        int W, H, Padding, Stride, Size;
    } Cases[] = {{5, 2, 1, 16, 32}, {1, 1, 1, 4, 4}, {4, 3, 0, 12, 36}, {3, 2, 3, 12, 24}, {6, 1, 2, 20, 20}};
    for (const auto& C : Cases) {
        TfcBitmap B;
        B.SetSize(C.W, C.H);
        EXPECT_EQ(B.RowPadding(), C.Padding) << C.W;
        EXPECT_EQ(B.RowStride(), C.Stride) << C.W;
        EXPECT_EQ(B.ImageSize(), C.Size) << C.W;
        // The remainder picks row 1, or row 0 again for an image one row high, so no row past the
        // end is asked for. The difference is positive: rows lie top down in memory, one stride
        // apart.
        EXPECT_EQ(B.ScanLine(1 % C.H) - B.ScanLine(0), (1 % C.H) * C.Stride);
        EXPECT_EQ(B.Pixel(C.W - 1, C.H - 1), fcMakePixel(255, 255, 255));
    }
    TfcBitmap E;
    // One side of zero is enough to make the picture empty, whatever the other side is.
    E.SetSize(0, 10);
    EXPECT_TRUE(E.Empty());
    TfcBitmap T;
    Paint(T, 10, 10);
    // SetHeight keeps the width but not the pixels: (3, 3) held (33, 23, 197) before this call.
    T.SetHeight(20);
    EXPECT_EQ(T.Width(), 10);
    EXPECT_EQ(T.Height(), 20);
    EXPECT_EQ(T.Pixel(3, 3), fcMakePixel(255, 255, 255)) << "a new size is a new white image";
}

TEST(fcBitmap, AnEightBitPictureSavesAsEightBitWithItsColourTable) {
    // A 7 by 3 picture of four colours out of a 256-entry table.
    std::vector<uint32_t> Table(256);
    // The multiplier is odd, so the products stay distinct after the cut to 24 bits and a colour
    // names exactly one table entry.
    for (int i = 0; i < 256; ++i) Table[size_t(i)] = uint32_t(i * 0x010203) & 0xFFFFFF;
    TSurface Pixels(7, 3);
    // The indices used are 0, 40, 80 and 120. A width of 7 makes each 8-bit row in the file need a
    // byte of padding, so a reader or writer that ignored it would shift the later rows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) Pixels.SetPixel(x, y, Table[size_t((x + y) % 4 * 40)]);
    TMemoryStream File;
    WriteBmp(File, Pixels, 8, Table);
    // Writing leaves the stream at its end, so it is rewound before it is read.
    File.SetPosition(0);

    TfcBitmap B;
    B.LoadFromStream(File);
    EXPECT_EQ(B.PixelFormat(), pf8bit);
    EXPECT_TRUE(B.ColorTableValid());
    // Pixel (2, 1) uses index (2 + 1) % 4 * 40 = 120. The table keeps red in the high byte and
    // TColor keeps it in the low one, hence the conversion.
    EXPECT_EQ(B.Pixel(2, 1), fcColorToPixel(TColor(PixelToColorRef(Table[120]))));

    TMemoryStream Saved;
    B.SaveToStream(Saved);
    Saved.SetPosition(0);
    TBmpImage Back = ReadBmp(Saved);
    EXPECT_EQ(Back.BitCount, 8);
    // All 256 entries must come back in their places, not just the four the picture uses;
    // otherwise the saved indices could point at other colours.
    EXPECT_EQ(Back.ColorTable, Table);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(SurfacePixel(Back.Pixels, x, y), SurfacePixel(Pixels, x, y)) << x << "," << y;
}

TEST(fcBitmap, AStreamThatIsNoBmpLeavesThePictureAsItWas) {
    TfcBitmap B;
    Paint(B, 3, 2);
    TStringStream Junk("not a bitmap at all");
    // Loading has to fail before the old image is given up: the size and pixel (2, 1), painted as
    // (21, 21, 198), are checked after the throw.
    EXPECT_THROW(B.LoadFromStream(Junk), Exception);
    EXPECT_EQ(B.Width(), 3);
    EXPECT_EQ(B.Pixel(2, 1), fcMakePixel(21, 21, 198));
}

TEST(fcBitmap, AssigningAnEmptyPlatformBitmapClearsAndTellsTheLinks) {
    TfcBitmap B;
    Paint(B, 4, 4);
    int Changes = 0, Linked = 0;
    B.OnChange = [&](TObject*) { ++Changes; };
    TfcChangeLink Link;
    Link.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &B);
        ++Linked;
    };
    B.AddChangeLink(&Link);
    TBitmap Empty;
    // Clearing through Assign is one change, not one for dropping the old image and another for
    // taking the new one, so both counters stop at 1.
    B.Assign(&Empty);
    EXPECT_TRUE(B.Empty());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Linked, 1);
    B.RemoveChangeLink(&Link);
    Paint(B, 2, 2);
    EXPECT_EQ(Linked, 1) << "a withdrawn link hears nothing";
    B.ChangesSuppressed = true;
    Paint(B, 3, 3);
    // The 2 by 2 painting took the count from 1 to 2 although it made one SetSize and four
    // SetPixel calls; the 3 by 3 painting under ChangesSuppressed added nothing.
    EXPECT_EQ(Changes, 2);
}

TEST(fcBitmap, ReleaseAndRestoreGiveBackEveryPixelForEveryWidth) {
    // Widths 1 to 6 run through paddings of 1, 2, 3, 0, 1 and 2 bytes, so packing and unpacking
    // the rows is tried with each possible padding.
    for (int W = 1; W <= 6; ++W) {
        TfcBitmap B;
        Paint(B, W, 3);
        // The bytes are copied out now because the image behind Bits is let go by SaveAndRelease.
        std::vector<uint8_t> Before(B.Bits(), B.Bits() + B.ImageSize());
        B.SaveAndRelease();
        EXPECT_TRUE(B.Empty());
        EXPECT_TRUE(B.HasSavedPixels());
        B.Restore();
        // An assertion, not an expectation: with a wrong width the loops below would read pixels
        // outside the image.
        ASSERT_EQ(B.Width(), W);
        EXPECT_FALSE(B.HasSavedPixels());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(B.Pixel(x, y), fcMakePixel(10 * x + y, 20 + y, 200 - x))
                    << W << ": " << x << "," << y;
        // This compares the raw buffer, so the padding bytes at the row ends must come back as
        // well as the pixels.
        EXPECT_TRUE(std::equal(Before.begin(), Before.end(), B.Bits())) << W;
    }
}

TEST(fcBitmap, TransparentDrawingLeavesTheKeyColourUndrawn) {
    TfcBitmap B;
    B.SetSize(4, 3);
    TfcPixel Red = fcMakePixel(255, 0, 0), Blue = fcMakePixel(0, 0, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) B.SetPixel(x, y, (x + y) % 2 ? Blue : Red);
    // No key colour has been set, so the top-left pixel supplies it. That is red, since (0 + 0) %
    // 2 is 0, and the red squares of the checkerboard let the lime through.
    B.SetTransparent(true);
    TBitmap Target(6, 5);
    Target.Canvas()->Brush()->SetColor(clLime);
    Target.Canvas()->FillRect(TRect(0, 0, 6, 5));
    // Drawing at (1, 1) shows that the key test follows the source's coordinates and not the
    // target's; the loop below adds 1 to both.
    Target.Canvas()->Draw(1, 1, &B);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(SurfacePixel(Target.Surface(), x + 1, y + 1), (x + y) % 2 ? 0x0000FFu : 0x00FF00u)
                << x << "," << y;
    // A fixed key colour instead of the top-left pixel.
    B.SetTransparentColor(RGB(0, 0, 255));
    // A new bitmap is white, so blue (1, 0), now the key, shows as white, while red (0, 0),
    // undrawn before, now appears.
    TBitmap Again(4, 3);
    Again.Canvas()->Draw(0, 0, &B);
    EXPECT_EQ(SurfacePixel(Again.Surface(), 1, 0), 0xFFFFFFu);
    EXPECT_EQ(SurfacePixel(Again.Surface(), 0, 0), 0xFF0000u);
}

TEST(fcBitmap, PlainStretchingTakesTheNearestPixel) {
    TfcBitmap B;
    Paint(B, 3, 2);
    TBitmap Target(7, 5);
    // Neither side is a whole multiple, which brings out the rounding: x * 3 / 7 sends columns 0
    // to 2 to source 0, 3 and 4 to source 1, 5 and 6 to source 2. Rows 0 to 2 come from source row
    // 0, rows 3 and 4 from row 1.
    Target.Canvas()->StretchDraw(TRect(0, 0, 7, 5), &B);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(SurfacePixel(Target.Surface(), x, y), Rgb(B.Pixel(x * 3 / 7, y * 2 / 5)))
                << x << "," << y;
}

TEST(fcBitmap, SmoothStretchingBlendsNeighboursInFixedPoint) {
    // Two columns, black and white: halfway the channels meet in the middle.
    TfcBitmap B;
    B.SetSize(2, 1);
    B.SetPixel(0, 0, fcMakePixel(0, 0, 0));
    B.SetPixel(1, 0, fcMakePixel(255, 255, 255));
    B.SetSmoothStretch(true);
    TBitmap Target(4, 1);
    Target.Canvas()->StretchDraw(TRect(0, 0, 4, 1), &B);
    // xstep = 32768 / 4; column i blends by i / 4.
    for (int i = 0; i < 4; ++i) {
        int Fx = i * 8192, Rt = Fx;  // wt = 32768 on the only row
        // The division cuts off the fraction, so the four columns are 0, 63, 127 and 191. The last
        // column stops at three quarters and does not reach the white source pixel.
        int V = (255 * Rt) / 32768;
        EXPECT_EQ(SurfacePixel(Target.Surface(), i, 0), uint32_t(V * 0x010101)) << i;
    }
}

TEST(fcBitmap, SmoothStretchingStaysInsideOnePixelWideAndEmptyTargets) {
    TfcBitmap Narrow;
    Narrow.SetSize(1, 3);
    for (int y = 0; y < 3; ++y) Narrow.SetPixel(0, y, fcMakePixel(40 * y, 0, 0));
    Narrow.SetSmoothStretch(true);
    TBitmap Target(5, 3);
    // With a single source column there is no right neighbour to blend with. Row 0 of the source
    // is black and the target starts white, so black in all five columns shows that they were
    // drawn.
    Target.Canvas()->StretchDraw(TRect(0, 0, 5, 2), &Narrow);
    // One source column: every destination column is that column.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(SurfacePixel(Target.Surface(), x, 0), 0x000000u) << x;
    // The ground is painted lime again so that a stray pixel from either empty rectangle, one
    // without width and one without height, would show at the corner.
    Target.Canvas()->Brush()->SetColor(clLime);
    Target.Canvas()->FillRect(TRect(0, 0, 5, 3));
    Target.Canvas()->StretchDraw(TRect(0, 0, 0, 3), &Narrow);
    Target.Canvas()->StretchDraw(TRect(0, 0, 5, 0), &Narrow);
    EXPECT_EQ(SurfacePixel(Target.Surface(), 0, 0), 0x00FF00u) << "an empty target draws nothing";
}

TEST(fcBitmap, ACopyKeepsPixelsAndSettingsAndAPlatformBitmapGetsThePixels) {
    TfcBitmap A;
    Paint(A, 5, 4);
    A.SetTransparentColor(clRed);
    A.SetSmoothStretch(true);
    TfcBitmap B;
    B.Assign(&A);
    EXPECT_EQ(B.TransparentColor(), clRed);
    EXPECT_TRUE(B.SmoothStretch());
    // The last pixel of the last row is the one that moves furthest if a copy gets the row padding
    // wrong; five pixels a row need one byte of it.
    EXPECT_EQ(B.Pixel(4, 3), A.Pixel(4, 3));
    TBitmap P;
    P.Assign(&A);
    EXPECT_EQ(P.Width(), 5);
    EXPECT_EQ(SurfacePixel(P.Surface(), 4, 3), Rgb(A.Pixel(4, 3)));
    TStringList NotAGraphic;
    // A source that is no picture is refused with an exception of its own kind, not taken as an
    // empty picture.
    EXPECT_THROW(B.Assign(&NotAGraphic), EConvertError);
}

// Tiles start at the rectangle's corner moved back by its left and top, and
// run while their start lies before its right and bottom.
TEST(fcBitmap, TilesRepeatThePictureFromTheRectanglesCorner) {
    TfcBitmap Tile;
    Paint(Tile, 3, 2);
    TBitmap Target(10, 8);
    // With left 2 and a tile 3 wide, the tiles begin at X = -2, 1 and 4 and end before 7; with top
    // 1 and height 2 they begin at Y = -1, 1 and 3 and end before 5. The rest of the target stays
    // white.
    Tile.TileDraw(Target.Canvas(), TRect(2, 1, 8, 6));
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 10; ++X) {
            uint32_t Want = X < 7 && Y < 5 ? Rgb(Tile.Pixel((X + 2) % 3, (Y + 1) % 2)) : 0xFFFFFFu;
            ASSERT_EQ(SurfacePixel(Target.Surface(), X, Y), Want) << X << "," << Y;
        }
}

TEST(fcBitmap, ResizeScalesTheImage) {
    TfcBitmap A;
    Paint(A, 2, 2);
    // Read before Resize, which replaces the image. Each source pixel then covers a 2 by 2 block,
    // so (2, 2) and (3, 3) both come from (1, 1).
    TfcPixel Corner = A.Pixel(1, 1);
    A.Resize(4, 4);
    EXPECT_EQ(A.Width(), 4);
    EXPECT_EQ(A.Pixel(3, 3), Corner);
    EXPECT_EQ(A.Pixel(2, 2), Corner);
}

// A transparent picture saved as a file keeps its key colour's pixels;
// transparency comes along from a platform bitmap and goes into a copy.
TEST(fcBitmap, TransparencyTravelsWithThePixels) {
    TfcBitmap A;
    Paint(A, 3, 2);  // the top-left pixel is (0, 20, 200)
    A.SetTransparent(true);
    TMemoryStream File;
    A.SaveToStream(File);
    File.SetPosition(0);
    TBmpImage Saved = ReadBmp(File);
    // Transparency acts when the picture is drawn, not when it is saved, so the file must hold (0,
    // 20, 200) here.
    EXPECT_EQ(SurfacePixel(Saved.Pixels, 0, 0), 0x0014C8u) << "the key colour's pixels are saved";
    TBitmap P(2, 2);
    P.SetTransparent(true);
    TfcBitmap Back;
    Back.Assign(&P);
    EXPECT_TRUE(Back.Transparent());
    TfcBitmap Copy;
    Copy.Assign(&A);
    EXPECT_TRUE(Copy.Transparent());
}

// Stretching in one direction only still stretches; a transparent picture
// stretches by the nearest pixel and leaves its key colour undrawn.
TEST(fcBitmap, StretchingOneWayAndTransparentStretching) {
    TfcBitmap B;
    Paint(B, 3, 2);
    TBitmap Tall(3, 4);
    // The width stays at 3 while the height doubles, so a test for equal size has to look at both
    // sides before it falls back on plain drawing.
    Tall.Canvas()->StretchDraw(TRect(0, 0, 3, 4), &B);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(SurfacePixel(Tall.Surface(), x, y), Rgb(B.Pixel(x, y / 2))) << x << "," << y;
    B.SetTransparent(true);
    TBitmap Wide(6, 4);
    Wide.Canvas()->Brush()->SetColor(clLime);
    Wide.Canvas()->FillRect(TRect(0, 0, 6, 4));
    Wide.Canvas()->StretchDraw(TRect(0, 0, 6, 4), &B);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Only source pixel (0, 0) has the key colour, since Paint gives each pixel its own;
            // doubled, it leaves a 2 by 2 block of lime.
            uint32_t Want = x < 2 && y < 2 ? 0x00FF00u : Rgb(B.Pixel(x / 2, y / 2));
            EXPECT_EQ(SurfacePixel(Wide.Surface(), x, y), Want) << x << "," << y;
        }
    // Smoothly stretched, a fixed key colour (blue, below a red top row) is what stays undrawn.
    TfcBitmap S;
    S.SetSize(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            S.SetPixel(x, y, y == 0 ? fcMakePixel(255, 0, 0) : fcMakePixel(0, 0, 255));
    S.SetSmoothStretch(true);
    // The key is set to blue because the top-left pixel is red: were that pixel still the key, the
    // two corners checked below would change places.
    S.SetTransparentColor(clBlue);
    S.SetTransparent(true);
    TBitmap Smooth(6, 6);
    Smooth.Canvas()->Brush()->SetColor(clLime);
    Smooth.Canvas()->FillRect(TRect(0, 0, 6, 6));
    Smooth.Canvas()->StretchDraw(TRect(0, 0, 6, 6), &S);
    EXPECT_EQ(SurfacePixel(Smooth.Surface(), 0, 0), 0xFF0000u);
    EXPECT_EQ(SurfacePixel(Smooth.Surface(), 5, 5), 0x00FF00u);
}

// Packed bytes fewer than the image leave the rest of it white.
TEST(fcBitmap, PackedBytesFewerThanTheImageFillOnlyItsStart) {
    std::vector<uint8_t> Bytes(64, 0);
    TfcBitmap B;
    // The count of 3 bytes covers one pixel, so only (0, 0) turns black. The buffer holds 64 zero
    // bytes, more than the image needs, so it is the count and not the buffer's end that must stop
    // the copying.
    B.LoadFromPackedBits(Bytes.data(), 3, 2, 2);
    EXPECT_EQ(B.Pixel(0, 0), fcMakePixel(0, 0, 0));
    EXPECT_EQ(B.Pixel(1, 0), fcMakePixel(255, 255, 255));
    EXPECT_EQ(B.Pixel(1, 1), fcMakePixel(255, 255, 255));
}

}  // namespace
