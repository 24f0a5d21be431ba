// The imager: its chain of effects in its fixed order, held back while
// updating, the room made for a turn, and the links that follow it.
#include <gtest/gtest.h>

#include "ButtonsFixture.h"
#include "buttons/fcImager.h"
#include "platform/sys/Clipboard.h"

namespace {

// An imager whose loading from a form can be begun and ended here.
struct TLoadedImager : TfcCustomImager {
    using TfcCustomImager::Loaded;
    using TfcCustomImager::Loading;
    using TfcCustomImager::TfcCustomImager;
};

struct Imagers : ButtonsTest {
    TForm* Form = NewForm(200, 200);
    TfcCustomImager* Imager = NewComponent<TfcCustomImager>(Form);
    // A 6 by 4 picture of distinct colours.
    TBitmap Picture{6, 4};
    Imagers() {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                Picture.Canvas()->SetPixel(x, y, RGB(30 * x, 50 * y + 20, 200 - 20 * x));
    }
};

TEST_F(Imagers, WithItsFirstSettingsTheResultIsThePicture) {
    Imager->Picture()->SetGraphic(&Picture);
    TfcBitmap* R = Imager->WorkBitmap();
    ASSERT_EQ(R->Width(), 6);
    TfcBitmap Want;
    Want.Assign(&Picture);
    EXPECT_EQ(PixelsOf(*R), PixelsOf(Want));
    Imager->BitmapOptions()->SetIntOption(1, 0);  // Saturation 0: grey
    for (TfcPixel P : PixelsOf(*R)) EXPECT_TRUE(P.Red == P.Green && P.Green == P.Blue);
    Imager->BitmapOptions()->SetIntOption(1, -1);  // off again
    EXPECT_EQ(PixelsOf(*R), PixelsOf(Want));
}

TEST_F(Imagers, TheEffectsRunInTheirFixedOrder) {
    Imager->Picture()->SetGraphic(&Picture);
    TfcBitmapOptions* O = Imager->BitmapOptions();
    // Set in another order than they run.
    O->SetBoolOption(1, true);  // Inverted
    O->SetColor(RGB(250, 150, 192));
    O->SetIntOption(0, 60);     // Lightness
    O->SetBoolOption(2, true);  // GrayScale
    O->SetTintColor(RGB(40, 20, 0));
    O->SetBoolOption(3, true);  // HorizontallyFlipped
    TfcBitmap Want;
    Want.Assign(&Picture);
    Want.GrayScale();
    Want.Lightness(60);
    Want.Colorize(250, 150, 192);
    Want.AddRGB(20, 10, 0);
    Want.Invert();
    Want.Flip(true);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Want));
    // Wave only with ratio and both divisors.
    O->Wave()->SetRatio(2);
    O->Wave()->SetXDiv(3);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Want));
    O->Wave()->SetYDiv(3);
    Want.Wave(false, 2, 3, 3);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Want));
}

TEST_F(Imagers, UpdatesAreHeldBackUntilTheMatchingEnd) {
    Imager->Picture()->SetGraphic(&Picture);
    int Changes = 0;
    TfcChangeLink Link;
    Link.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Imager->WorkBitmap());
        ++Changes;
    };
    Imager->AddChangeLink(&Link);
    TfcBitmapOptions* O = Imager->BitmapOptions();
    O->BeginUpdate();
    O->BeginUpdate();
    O->SetBoolOption(1, true);
    O->SetIntOption(4, 80);
    O->EndUpdate();
    EXPECT_EQ(Changes, 0) << "still held by the outer update";
    O->EndUpdate();
    EXPECT_EQ(Changes, 1) << "applied once at the end";
    TfcBitmap Want;
    Want.Assign(&Picture);
    Want.Invert();
    Want.Contrast(80);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Want));
    O->SetBoolOption(1, false);
    EXPECT_EQ(Changes, 2) << "the options apply again after the update";
    O->EndUpdate();
    EXPECT_EQ(O->UpdateLock(), 0);
    Imager->RemoveChangeLink(&Link);
}

TEST_F(Imagers, ATurnGetsASquareWithThePictureInItsMiddle) {
    // A wide picture stands in rows 25..74 of the square, a tall one in
    // columns 25..74, the rest in the top-left colour; turned a quarter,
    // dest (x, y) is src (y, 99 - x): the wide one then covers columns
    // 25..74 and the tall one rows 25..74; a quarter the other way too.
    for (int Angle : {90, -90})
        for (bool IsWide : {true, false}) {
            SCOPED_TRACE(Angle);
            TBitmap Source(IsWide ? 100 : 50, IsWide ? 50 : 100);
            Source.Canvas()->Brush()->SetColor(clGreen);
            Source.Canvas()->FillRect(TRect(0, 0, Source.Width(), Source.Height()));
            Source.Canvas()->SetPixel(0, 0, clFuchsia);
            Imager->BitmapOptions()->Rotation()->SetAngle(Angle);
            Imager->Picture()->SetGraphic(&Source);
            TfcBitmap* R = Imager->WorkBitmap();
            ASSERT_EQ(R->Width(), 100);
            ASSERT_EQ(R->Height(), 100);
            const TfcPixel Fill = fcColorToPixel(clFuchsia), Green = fcColorToPixel(clGreen);
            // Across the covered band and along it, in (x, y) of the wide case.
            auto At = [&](int Across, int Along) {
                return IsWide ? R->Pixel(Across, Along) : R->Pixel(Along, Across);
            };
            EXPECT_EQ(R->Pixel(0, 0), Fill) << IsWide;
            EXPECT_EQ(R->Pixel(99, 99), Fill) << IsWide;
            EXPECT_EQ(At(10, 50), Fill) << IsWide << " beside the turned picture";
            EXPECT_EQ(At(24, 50), Fill) << IsWide;
            EXPECT_EQ(At(25, 50), Green) << IsWide;
            EXPECT_EQ(At(74, 50), Green) << IsWide;
            EXPECT_EQ(At(75, 50), Fill) << IsWide;
            EXPECT_EQ(At(50, 1), Green) << IsWide << " the turned picture runs from edge to edge";
            EXPECT_EQ(At(50, 98), Green) << IsWide;
            EXPECT_EQ(At(50, 10), Green) << IsWide;
            EXPECT_EQ(At(50, 50), Green) << IsWide;
        }
}

TEST_F(Imagers, AnAlphaBlendOfAnotherSizeIsScaled) {
    Imager->Picture()->SetGraphic(&Picture);
    TfcBitmap Black;
    Black.SetSize(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) Black.SetPixel(x, y, TfcPixel{});
    Imager->BitmapOptions()->AlphaBlend()->SetBitmap(&Black);
    Imager->BitmapOptions()->AlphaBlend()->SetAmount(128);
    TfcBitmap Want;
    Want.Assign(&Picture);
    TfcBitmap Scaled;
    Scaled.SetSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) Scaled.SetPixel(x, y, TfcPixel{});
    Want.AlphaBlend(Scaled, 128, false);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Want));
}

TEST_F(Imagers, TheAlphaBlendAmountIsKeptWithinAByte) {
    struct {
        int Set, Kept;
    } Cases[] = {{300, 255}, {256, 255}, {255, 255}, {128, 128}, {0, 0}, {-5, 0}};
    for (const auto& C : Cases) {
        Imager->BitmapOptions()->AlphaBlend()->SetAmount(C.Set);
        EXPECT_EQ(Imager->BitmapOptions()->AlphaBlend()->Amount(), C.Kept) << C.Set;
    }
}

TEST_F(Imagers, TheResultGoesToTheClipboardAsABmpFile) {
    Imager->Picture()->SetGraphic(&Picture);
    Imager->CopyToClipboard();
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    std::vector<uint8_t> Bytes;
    ASSERT_TRUE(ClipboardStore().Get(CF_BITMAP, Bytes));
    ASSERT_GE(Bytes.size(), 2u);
    EXPECT_EQ(Bytes[0], 'B');
    EXPECT_EQ(Bytes[1], 'M');
}

TEST_F(Imagers, ThePaintShowsTheResult) {
    Imager->SetParent(Form);
    Imager->SetBounds(10, 10, 6, 4);
    Imager->Picture()->SetGraphic(&Picture);
    Form->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Form, 10 + 5, 10 + 3), PixelOfColor(RGB(150, 170, 100)));
}

// One update level holds the changes back too; the emboss, the wave's two
// divisors and the turn's centre each reach the result.
TEST_F(Imagers, OneUpdateHoldsBackAndEachSettingReachesTheResult) {
    Imager->Picture()->SetGraphic(&Picture);
    int Changes = 0;
    TfcChangeLink Link;
    Link.OnChange = [&](TObject*) { ++Changes; };
    Imager->AddChangeLink(&Link);
    TfcBitmapOptions* O = Imager->BitmapOptions();
    O->BeginUpdate();
    O->SetBoolOption(0, true);  // Embossed
    EXPECT_EQ(Changes, 0);
    O->EndUpdate();
    EXPECT_EQ(Changes, 1);
    TfcBitmap Want;
    Want.Assign(&Picture);
    Want.Emboss();
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Want));
    O->SetBoolOption(0, false);
    O->Wave()->SetRatio(2);
    O->Wave()->SetXDiv(1);
    O->Wave()->SetYDiv(3);
    TfcBitmap Waved;
    Waved.Assign(&Picture);
    Waved.Wave(false, 2, 3, 1);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Waved));
    O->Wave()->SetRatio(0);
    Imager->RemoveChangeLink(&Link);
    // A quarter turn about (30, 70) of the 100 by 100 square holding a 100 by 50 picture.
    TBitmap Source(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) Source.Canvas()->SetPixel(x, y, RGB(2 * x, 5 * y, 9));
    O->Rotation()->SetCenterX(30);
    O->Rotation()->SetCenterY(70);
    O->Rotation()->SetAngle(90);
    Imager->Picture()->SetGraphic(&Source);
    TfcBitmap Square;
    Square.SetSize(100, 100);
    TBrush Fill;
    Fill.SetColor(RGB(0, 0, 9));
    Square.Canvas()->FillRect(TRect(0, 0, 100, 100), Fill);
    Square.Canvas()->Draw(0, 25, &Source);
    Square.Rotate(TPoint(30, 70), 90);
    EXPECT_EQ(PixelsOf(*Imager->WorkBitmap()), PixelsOf(Square));
}

// A picture given while the imager loads waits; the first paint after the
// loading makes the result and shows it.
TEST_F(Imagers, APictureLoadedWithTheFormShowsAtTheFirstPaint) {
    auto* Loaded = NewComponent<TLoadedImager>(Form);
    Loaded->SetParent(Form);
    Loaded->SetBounds(10, 10, 6, 4);
    Loaded->Loading();
    Loaded->Picture()->SetGraphic(&Picture);
    Loaded->Loaded();
    EXPECT_TRUE(Loaded->WorkBitmap()->Empty()) << "nothing made while loading";
    Form->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(Loaded->WorkBitmap()->Width(), 6);
    EXPECT_EQ(PixelOf(Form, 10 + 5, 10 + 3), PixelOfColor(RGB(150, 170, 100)));
}

}  // namespace
