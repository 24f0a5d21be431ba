// The bitmap with effects: its pixel layout, sizing, copies and drawing, and
// each effect against the value its formula gives.
#include <gtest/gtest.h>

#include "dataaware/wwbitmap.h"
#include "platform/rtl/Streams.h"

namespace {

// A picture of one colour.
std::unique_ptr<TwwBitmap> Filled(int Width, int Height, TwwPixel24 Pixel) {
    // A new picture comes up white, so the loop has to write every pixel, not just those that
    // differ from some default.
    auto bitmap = std::make_unique<TwwBitmap>();
    bitmap->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) bitmap->Pixel(x, y) = Pixel;
    return bitmap;
}

// With the three channels equal, the byte order inside the pixel cannot affect a comparison.
TwwPixel24 Grey(uint8_t V) { return {V, V, V}; }

// Every pixel different: blue = x, green = y, red = 10x + y.
std::unique_ptr<TwwBitmap> Numbered(int Width, int Height) {
    // The red value must fit a byte to stay readable: the largest picture used here, 6 by 4, ends
    // at 10 * 5 + 3 = 53. Red alone tells pixels apart while there are at most ten rows, and
    // swapped axes show at once, since (1,0) has red 10 and (0,1) has red 1.
    auto bitmap = std::make_unique<TwwBitmap>();
    bitmap->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            bitmap->Pixel(x, y) = {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                   static_cast<uint8_t>(10 * x + y)};
    return bitmap;
}

}  // namespace

TEST(WwBitmap, RowsArePaddedToFourBytes) {
    TwwBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetSize(5, 3);
    // Five pixels of three bytes make 15, rounded up to 16; three such rows make the 48 bytes
    // below.
    EXPECT_EQ(bitmap.RowStride(), 16);
    EXPECT_EQ(bitmap.ImageSize(), 48);
    // The positive difference also fixes the row order: row 1 lies after row 0 in memory.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(bitmap.Row(1)) - reinterpret_cast<uint8_t*>(bitmap.Row(0)), 16);
    EXPECT_EQ(bitmap.Pixel(4, 2), Grey(255)) << "a new picture is white";
    // One zero dimension is enough to make the picture empty, whatever the other one is.
    bitmap.SetSize(0, 3);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(WwBitmap, SettingTheSameSizeKeepsThePixelsAndHeightKeepsTheWidth) {
    auto bitmap = Filled(4, 4, Grey(9));
    bitmap->SetDimensions(4, 4);
    EXPECT_EQ(bitmap->Pixel(3, 3), Grey(9));
    // A real change of size starts a new picture: (3,3) lies inside both the old and the new one,
    // yet its grey 9 is gone and it reads white.
    bitmap->SetHeight(7);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Height(), 7);
    EXPECT_EQ(bitmap->Pixel(3, 3), Grey(255));
}

TEST(WwBitmap, ColoursGoIntoTheirOwnBytes) {
    TwwPixel24 p;
    ColorToBGR(static_cast<TColor>(0x00332211), p);  // blue 0x33, green 0x22, red 0x11
    EXPECT_EQ(p.Red, 0x11);
    EXPECT_EQ(p.Green, 0x22);
    EXPECT_EQ(p.Blue, 0x33);
    // The field checks above would pass with the fields in another order; the raw byte pins the
    // layout in memory.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&p)[0], 0x33) << "blue first";
}

TEST(WwBitmap, ChannelEffectsFollowTheirTables) {
    struct TChannel {
        const char* Name;
        void (*Apply)(TwwBitmap&);
        uint8_t In, Out;
    };
    // The expected values are cut down to whole numbers and held within 0 to 255. Lighten by 64
    // takes 0 to 255 * 64 / 256 = 63.75, so 63, and by -64 takes 200 to 200 - 50 = 150. Contrast
    // moves values away from 128: 200 + 72 = 272 stops at 255. GrayScale divides each channel by 3
    // before adding, so 2 gives 0. Tint gives 100 * 255 / 256, so 99. Emboss on a flat picture
    // gives 255 >> 1 = 127.
    for (const TChannel& c :
         {TChannel{"Lighten 64", [](TwwBitmap& B) { B.Lighten(64); }, 0, 63},
          TChannel{"Lighten 64", [](TwwBitmap& B) { B.Lighten(64); }, 255, 255},
          TChannel{"Lighten -64", [](TwwBitmap& B) { B.Lighten(-64); }, 200, 150},
          TChannel{"Contrast 100", [](TwwBitmap& B) { B.Contrast(100); }, 128, 128},
          TChannel{"Contrast 256", [](TwwBitmap& B) { B.Contrast(256); }, 0, 0},
          TChannel{"Contrast 256", [](TwwBitmap& B) { B.Contrast(256); }, 200, 255},
          TChannel{"GrayScale", [](TwwBitmap& B) { B.GrayScale(); }, 255, 255},
          TChannel{"GrayScale", [](TwwBitmap& B) { B.GrayScale(); }, 2, 0},
          TChannel{"Invert", [](TwwBitmap& B) { B.Invert(); }, 55, 200},
          TChannel{"Tint 255", [](TwwBitmap& B) { B.TintChannels(255, 255, 255); }, 100, 99},
          TChannel{"Saturation 256", [](TwwBitmap& B) { B.Saturation(256); }, 90, 90},
          TChannel{"AddToChannels", [](TwwBitmap& B) { B.AddToChannels(10, 10, 10); }, 250, 255},
          TChannel{"Blur 0", [](TwwBitmap& B) { B.Blur(0); }, 77, 77},
          TChannel{"Sharpen 1", [](TwwBitmap& B) { B.Sharpen(1); }, 77, 77},
          TChannel{"Emboss", [](TwwBitmap& B) { B.Emboss(); }, 100, 127}}) {
        // In a 3 by 3 picture the centre has all its neighbours inside, so the effects that read
        // them meet no edge here.
        auto bitmap = Filled(3, 3, Grey(c.In));
        c.Apply(*bitmap);
        // The cast makes the message show a number; a uint8_t would be printed as a character.
        EXPECT_EQ(bitmap->Pixel(1, 1), Grey(c.Out)) << c.Name << " of " << int(c.In);
    }
}

TEST(WwBitmap, SaturationMovesTowardsOrAwayFromGrey) {
    auto bitmap = Filled(1, 1, {30, 60, 210});  // blue, green, red
    // 256 leaves a colour as it is, so 0 takes away the whole distance from grey and 512 doubles
    // it.
    bitmap->Saturation(0);
    // Grey = 210 div 3 + 60 div 3 + 30 div 3 = 100; no colour left.
    EXPECT_EQ(bitmap->Pixel(0, 0), Grey(100));
    auto stronger = Filled(1, 1, {30, 60, 210});
    stronger->Saturation(512);
    // Doubled distances from grey 100: blue 100 - 140 = -40, held at 0; green 100 - 80 = 20; red
    // 100 + 220 = 320, held at 255.
    EXPECT_EQ(stronger->Pixel(0, 0), (TwwPixel24{0, 20, 255}));
}

TEST(WwBitmap, TintingLeavesTheTransparentColour) {
    auto bitmap = Filled(2, 1, Grey(100));
    bitmap->Pixel(1, 0) = {0, 0xFF, 0};
    bitmap->SetTransparentColor(clLime);
    bitmap->TintChannels(255, 0, 0);
    EXPECT_EQ(bitmap->Pixel(0, 0), (TwwPixel24{0, 0, 99}));
    // Tinted like its neighbour, this pixel would have lost its green and turned black.
    EXPECT_EQ(bitmap->Pixel(1, 0), (TwwPixel24{0, 0xFF, 0}));
}

TEST(WwBitmap, FlipsSwapRowsAndColumns) {
    auto row = Numbered(3, 1);
    row->Flip(true);
    // Blue holds the column a pixel came from, and green, used for the rows below, the row it came
    // from.
    EXPECT_EQ(row->Pixel(0, 0).Blue, 2);
    EXPECT_EQ(row->Pixel(1, 0).Blue, 1) << "the middle stays";
    EXPECT_EQ(row->Pixel(2, 0).Blue, 0);
    auto rows = Numbered(1, 4);
    rows->Flip(false);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(rows->Pixel(0, y).Green, 3 - y);
}

// The point (-1, -1) stands for the picture's middle: taken as a real pivot, a half turn would
// carry every pixel out of the picture.
TEST(WwBitmap, RotationsTurnAboutTheMiddle) {
    auto same = Numbered(4, 4);
    same->Rotate(TPoint(-1, -1), 0);
    auto half = Numbered(4, 4);
    half->Rotate(TPoint(-1, -1), 180);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Rotate works in place, so the expected pixels come from a fresh picture.
            EXPECT_EQ(same->Pixel(x, y), Numbered(4, 4)->Pixel(x, y)) << x << "," << y;
            // The middle of an even-sized picture lies between pixels, so column x pairs with 3 -
            // x; turning about pixel 2 would pair it with 4 - x and push column 0 out.
            EXPECT_EQ(half->Pixel(x, y), Numbered(4, 4)->Pixel(3 - x, 3 - y)) << x << "," << y;
        }
}

TEST(WwBitmap, BlurReadsTheDiagonalsAlreadyBlurred) {
    auto bitmap = Filled(3, 1, Grey(0));
    bitmap->Pixel(2, 0) = Grey(200);
    bitmap->Blur(1);
    // (0,0): its four diagonals clamped are (1,0) twice and (0,0) twice: 0.
    // (1,0): (2,0) twice and (0,0) twice: 100. (2,0): (2,0) twice and the
    // blurred (1,0) twice: 150.
    EXPECT_EQ(bitmap->Pixel(0, 0), Grey(0));
    EXPECT_EQ(bitmap->Pixel(1, 0), Grey(100));
    // This pixel shows that the blur works in place: (200 + 200 + 100 + 100) / 4 = 150, where
    // reading an untouched copy would give (200 + 200 + 0 + 0) / 4 = 100.
    EXPECT_EQ(bitmap->Pixel(2, 0), Grey(150));
}

TEST(WwBitmap, NarrowPicturesEmbossAndStretchWithinThemselves) {
    auto column = Numbered(1, 3);
    // A column one pixel wide has no second pixel to the right; nothing is compared, the call just
    // has to come back.
    column->Emboss();
    auto line = Numbered(3, 1);
    line->Emboss();
    // The second pixel's blue is 1, inverted 254; added to this pixel's 0 and halved it gives 127.
    EXPECT_EQ(line->Pixel(0, 0).Blue, (0 + 255 - 1) >> 1) << "the saved copy's second pixel";
    auto single = Numbered(1, 2);
    // Smooth stretching mixes neighbouring pixels, and a source one column wide has no neighbour
    // to the right, even for the target's last column.
    single->SetSmoothStretching(true);
    TBitmap target(5, 6);
    target.Canvas()->StretchDraw(TRect(0, 0, 5, 6), single.get());
    EXPECT_EQ(target.Canvas()->Pixel(4, 0), static_cast<TColor>(0x000000)) << "column 0, row 0: all zero";
}

TEST(WwBitmap, MasksAndReplacementsWorkOnExactPixels) {
    auto bitmap = Numbered(2, 2);
    // The key is copied by value because the replacement overwrites the very pixel it was read
    // from.
    const TwwPixel24 key = bitmap->Pixel(1, 0);
    bitmap->ReplaceColor(key, Grey(7));
    EXPECT_EQ(bitmap->Pixel(1, 0), Grey(7));
    // The mask is black where the colour matches and white elsewhere.
    bitmap->MaskFromColor(Grey(7));
    EXPECT_EQ(bitmap->Pixel(1, 0), Grey(0));
    EXPECT_EQ(bitmap->Pixel(0, 1), Grey(255));
}

TEST(WwBitmap, UndoGivesBackThePicture) {
    auto bitmap = Numbered(5, 3);
    bitmap->SaveUndo();
    // SaveUndo moves the picture away instead of copying it, so the bitmap is empty until
    // RestoreUndo.
    EXPECT_TRUE(bitmap->Empty());
    bitmap->RestoreUndo();
    // A wrong width must stop the test here, before the loop reads pixels that would not exist.
    ASSERT_EQ(bitmap->Width(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap->Pixel(x, y), Numbered(5, 3)->Pixel(x, y));
    // Restoring uses up the saved picture.
    EXPECT_FALSE(bitmap->HasUndo());
}

TEST(WwBitmap, CopiesAndStreamsKeepThePixels) {
    auto source = Numbered(6, 4);
    TBitmap plain;
    // The first route goes through a plain bitmap and back, the second straight between two
    // bitmaps with effects, the third through a stream. Six pixels take 18 bytes, so the rows
    // carry padding that each route has to handle.
    plain.Assign(source.get());
    TwwBitmap back;
    back.Assign(&plain);
    TwwBitmap copy;
    copy.Assign(source.get());
    TMemoryStream stream;
    source->SaveToStream(stream);
    // Saving leaves the position at the end of the data, so it is wound back before loading.
    stream.SetPosition(0);
    TwwBitmap loaded;
    loaded.LoadFromStream(stream);
    for (const TwwBitmap* b : {&back, &copy, &loaded}) {
        ASSERT_EQ(b->Width(), 6);
        ASSERT_EQ(b->Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(b->Pixel(x, y), source->Pixel(x, y)) << x << "," << y;
    }
}

// A copy of a palette picture keeps the palette: saved, it gives the same
// depth and colour table as the picture it was copied from.
TEST(WwBitmap, ACopyOfAPalettePictureSavesItsColourTable) {
    const std::vector<uint32_t> Table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    TBitmap plain(4, 2);
    plain.SetPixelFormat(pf8bit);
    plain.SetColorTable(Table);
    TwwBitmap source;
    source.Assign(&plain);
    TwwBitmap copy;
    // The table has to survive two assignments and the stream, so a loss at any step shows in the
    // loaded bitmap.
    copy.Assign(&source);
    TMemoryStream stream;
    copy.SaveToStream(stream);
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.PixelFormat(), pf8bit);
    // The whole vector is compared, so the table must also keep its length of four and not grow to
    // the 256 entries that eight bits allow.
    EXPECT_EQ(loaded.ColorTable(), Table);
}

TEST(WwBitmap, DrawingTransparentlyLeavesTheKeyColoursPlace) {
    auto bitmap = Filled(4, 4, {0, 0xFF, 0});  // lime
    bitmap->Pixel(1, 1) = Grey(0);
    // No transparent colour is set, so the key comes from the picture itself.
    bitmap->SetTransparent(true);
    TBitmap target(4, 4);
    target.Canvas()->Brush()->SetColor(clNavy);
    target.Canvas()->FillRect(TRect(0, 0, 4, 4));
    target.Canvas()->Draw(0, 0, bitmap.get());
    EXPECT_EQ(target.Canvas()->Pixel(1, 1), clBlack);
    EXPECT_EQ(target.Canvas()->Pixel(2, 2), clNavy)
        << "the top-left pixel's colour lets the background through";
}

// Where the key colour was, each pixel shows the background pixel under it,
// wherever the picture is drawn and whatever its shape: a wide or a tall
// picture keeps its own pixels up to its far corner.
TEST(WwBitmap, DrawingTransparentlyShowsTheBackgroundPixelUnderEachKeyPixel) {
    // Besides the square, a wide and a tall shape make swapped width and height visible.
    const struct { int Width, Height; } shapes[] = {{4, 4}, {6, 3}, {3, 6}};
    // Each of the 100 target pixels gets its own colour, and the fixed blue of 100 keeps all of
    // them apart from black and from lime.
    auto background = [](int X, int Y) { return static_cast<TColor>(RGB(10 * X, 10 * Y, 100)); };
    for (const auto& shape : shapes) {
        auto bitmap = Filled(shape.Width, shape.Height, {0, 0xFF, 0});  // lime
        bitmap->Pixel(1, 1) = Grey(0);
        bitmap->Pixel(shape.Width - 1, shape.Height - 1) = Grey(0);
        bitmap->SetTransparent(true);
        TBitmap target(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) target.Canvas()->SetPixel(x, y, background(x, y));
        // The unequal offsets expose swapped axes or a background read from the target's origin:
        // under the picture's (0,0) lies RGB(20, 30, 100). The largest extents, 2 + 6 and 3 + 6,
        // stay within 10.
        target.Canvas()->Draw(2, 3, bitmap.get());
        for (int y = 0; y < shape.Height; ++y)
            for (int x = 0; x < shape.Width; ++x) {
                // Just these two pixels were painted black; the others hold the key colour.
                const bool black = (x == 1 && y == 1) || (x == shape.Width - 1 && y == shape.Height - 1);
                EXPECT_EQ(target.Canvas()->Pixel(2 + x, 3 + y), black ? clBlack : background(2 + x, 3 + y))
                    << shape.Width << "x" << shape.Height << " at " << x << "," << y;
            }
    }
}

TEST(WwBitmap, ListenersHearOfChanges) {
    struct TCount : TwwBitmapListener {
        int Heard = 0;
        void Change() override { ++Heard; }
    } listener;
    TwwBitmap bitmap;
    bitmap.AddListener(&listener);
    bitmap.SetSize(2, 2);
    EXPECT_EQ(listener.Heard, 1);
    // The bitmap puts itself in Sender, so one listener can tell which picture changed.
    EXPECT_EQ(listener.Sender, &bitmap);
    bitmap.Invert();
    EXPECT_EQ(listener.Heard, 1) << "effects do not call Changed";
    bitmap.RemoveListener(&listener);
    bitmap.SetSize(3, 3);
    // The second change of size would have made this 2 had the listener stayed registered.
    EXPECT_EQ(listener.Heard, 1);
}

TEST(WwBitmap, WavesAndNoiseOfNoStrengthChangeNothing) {
    auto waved = Numbered(5, 4);
    waved->Wave(false, 3, 2, 0);
    auto wrapped = Numbered(5, 4);
    wrapped->Wave(true, 3, 2, 0);
    auto noisy = Numbered(5, 4);
    noisy->AddNoise(0);
    auto untouched = Numbered(5, 4);
    // A zero in the second argument leaves the picture alone even though the last argument, the
    // strength, is 7.
    untouched->Wave(false, 0, 2, 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (const TwwBitmap* b : {waved.get(), wrapped.get(), noisy.get(), untouched.get()})
                EXPECT_EQ(b->Pixel(x, y), Numbered(5, 4)->Pixel(x, y)) << x << "," << y;
    // Without wrapping, what comes from beyond the picture is white.
    auto shifted = Numbered(5, 4);
    shifted->Wave(false, 1000000, 1, 2);
    // Column 4 would read column 6, past the last of the five, while column 0 below reads column
    // 2, which exists.
    EXPECT_EQ(shifted->Pixel(4, 1), Grey(255)) << "row 1 reads two columns further right";
    EXPECT_EQ(shifted->Pixel(0, 1), Numbered(5, 4)->Pixel(2, 1));
}
