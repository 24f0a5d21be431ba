// The pixel effects on tiny pictures whose every result is worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ButtonsFixture.h"
#include "buttons/fcBitmap.h"
#include "platform/rtl/Numbers.h"

namespace {

// A picture made of a pixel formula.
struct TPic : TfcBitmap {
    // Of is called once per pixel with column first and row second. SetSize has to come first,
    // because SetPixel writes into the picture it lays out.
    TPic(int W, int H, const std::function<TfcPixel(int, int)>& Of) {
        SetSize(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) SetPixel(x, y, Of(x, y));
    }
};

// Three pixels in a row: dark, mid grey-ish, light.
struct TThree : TPic {
    // A fresh TThree holds the untouched picture again, so tests change one copy and compare it
    // with a new TThree().
    TThree() : TPic(3, 1, [](int x, int) { return P[x]; }) {}
    // The initializers run blue, green, red, while fcMakePixel takes red, green, blue. The middle
    // pixel is therefore red 100, green 150, blue 200.
    static constexpr TfcPixel P[3] = {{20, 10, 0}, {200, 150, 100}, {1, 250, 255}};
};

// Every channel of Three through a per-channel formula.
std::vector<TfcPixel> Mapped(const std::function<int(int)>& F) {
    // Builds the expected pixels without running any effect. F sees one channel value at a time,
    // so this only fits effects that never mix channels.
    std::vector<TfcPixel> Out;
    for (TfcPixel P : PixelsOf(TThree())) Out.push_back(fcMakePixel(F(P.Red), F(P.Green), F(P.Blue)));
    return Out;
}

TEST(fcBitmapEffects, ToneTablesFollowTheirFormulas) {
    // Each case pairs an effect with the formula a single channel must follow. The name is printed
    // on failure to tell which row broke.
    struct {
        const char* Name;
        std::function<void(TfcBitmap&)> Apply;
        std::function<int(int)> Channel;
    } Cases[] = {
        {"Lightness 0", [](TfcBitmap& B) { B.Lightness(0); }, [](int c) { return c; }},
        {"Lightness 255", [](TfcBitmap& B) { B.Lightness(255); },
         [](int c) { return c + (((255 - c) * 255) >> 8); }},
        {"Lightness -100", [](TfcBitmap& B) { B.Lightness(-100); },
         [](int c) { return c - ((c * 100) >> 8); }},
        {"Contrast 0", [](TfcBitmap& B) { B.Contrast(0); }, [](int c) { return c; }},
        {"Contrast 200", [](TfcBitmap& B) { B.Contrast(200); },
         [](int c) {
             // Moves c away from 128 by 200/256 of its distance: 100 gives 100 - 28 * 200 / 256 =
             // 79. The ends leave the byte range, 0 giving -100 and 255 giving 354, so the
             // expected pixel also depends on how fcMakePixel narrows them.
             return c <= 126 ? c - (std::abs(128 - c) * 200) / 256 : c + (std::abs(128 - c) * 200) / 256;
         }},
        {"Contrast -90", [](TfcBitmap& B) { B.Contrast(-90); },
         [](int c) {
             // A negative amount pulls values towards 128: 100 becomes 109, as 28 * -90 / 256 is
             // -9. Division truncates towards zero here; a right shift would round down to -10 and
             // expect 110.
             return c <= 126 ? c - (std::abs(128 - c) * -90) / 256 : c + (std::abs(128 - c) * -90) / 256;
         }},
        {"Invert", [](TfcBitmap& B) { B.Invert(); }, [](int c) { return 255 - c; }},
    };
    for (const auto& C : Cases) {
        TThree B;
        C.Apply(B);
        std::vector<TfcPixel> Want = Mapped(C.Channel);
        EXPECT_EQ(PixelsOf(B), Want) << C.Name;
    }
    TThree L;
    // Full lightness does not quite reach white from black: (255 * 255) >> 8 is 254, because the
    // shift divides by 256 and not by 255.
    L.Lightness(255);
    EXPECT_EQ(L.Pixel(0, 0).Red, 254) << "0 becomes 254";
    EXPECT_EQ(L.Pixel(2, 0).Red, 255);
}

TEST(fcBitmapEffects, ContrastTakesGreysUpTo126DownAndFrom127Up) {
    // At full contrast each step away from 128 moves a value one more.
    TPic B(5, 1, [](int x, int) { return fcMakePixel(125 + x, 125 + x, 125 + x); });
    // 125 lies 3 below 128 and drops to 122, and 126 drops to 124. 127 is also below 128 but is
    // moved up by 1, so it meets the unchanged 128; 129 goes to 130.
    B.Contrast(256);
    std::vector<TfcPixel> Want;
    for (int c : {122, 124, 128, 128, 130}) Want.push_back(fcMakePixel(c, c, c));
    EXPECT_EQ(PixelsOf(B), Want);
}

TEST(fcBitmapEffects, ColourOperationsWorkPerPixel) {
    TThree G;
    G.GrayScale();
    // Each channel is divided by 3 before the sum, so remainders are lost: 149 here, where
    // dividing the sum 450 would give 150. The same rounding turns (1, 1, 1) black below, while
    // 255 divides evenly and white stays white.
    EXPECT_EQ(G.Pixel(1, 0), fcMakePixel(33 + 50 + 66, 33 + 50 + 66, 33 + 50 + 66));
    TPic W(2, 1, [](int x, int) { return x ? fcMakePixel(1, 1, 1) : fcMakePixel(255, 255, 255); });
    W.GrayScale();
    EXPECT_EQ(W.Pixel(0, 0), fcMakePixel(255, 255, 255));
    EXPECT_EQ(W.Pixel(1, 0), fcMakePixel(0, 0, 0));

    // 256 is the neutral amount and must return the picture unchanged; 0 must leave three equal
    // channels in every pixel.
    TThree S0, S256;
    S0.Saturation(0);
    S256.Saturation(256);
    EXPECT_EQ(PixelsOf(S256), PixelsOf(TThree()));
    for (TfcPixel P : PixelsOf(S0)) EXPECT_TRUE(P.Red == P.Green && P.Green == P.Blue);
    TThree S384;
    // Above 256 the channels spread away from the grey level. With g = 149 the table gives u[g] =
    // 223, so red is 149 + 150 - 223 = 76, green 151 and blue 226.
    S384.Saturation(384);
    // g + u[c] - u[g], u[i] = 384 i >> 8.
    int g = 100 / 3 + 150 / 3 + 200 / 3;
    EXPECT_EQ(S384.Pixel(1, 0),
              fcMakePixel(g + (384 * 100 >> 8) - (384 * g >> 8), g + (384 * 150 >> 8) - (384 * g >> 8),
                          g + (384 * 200 >> 8) - (384 * g >> 8)));

    TThree A;
    // The amounts are signed and the sums are held to 0..255: green 10 - 20 ends at 0 and blue 200
    // + 300 at 255.
    A.AddRGB(10, -20, 300);
    EXPECT_EQ(A.Pixel(1, 0), fcMakePixel(110, 130, 255));
    EXPECT_EQ(A.Pixel(0, 0), fcMakePixel(10, 0, 255));

    TThree M;
    // The pixel equal to the given colour turns black and the others white.
    M.MakeMask(fcMakePixel(100, 150, 200));
    EXPECT_EQ(PixelsOf(M), (std::vector<TfcPixel>{fcMakePixel(255, 255, 255), fcMakePixel(0, 0, 0),
                                                  fcMakePixel(255, 255, 255)}));
    TThree R;
    // Only an exact match on all three channels is replaced, so the middle pixel must stay as it
    // was.
    R.ReplaceColor(fcMakePixel(0, 10, 20), fcMakePixel(7, 8, 9));
    EXPECT_EQ(R.Pixel(0, 0), fcMakePixel(7, 8, 9));
    EXPECT_EQ(R.Pixel(1, 0), TThree().Pixel(1, 0));
}

TEST(fcBitmapEffects, ColorizeAddsTheDistanceFrom192AndSparesTheTransparentColour) {
    TThree B;
    // The distances from 192 are +48, +9 and -26, added to red, green and blue and clamped. The
    // first pixel (0, 10, 20) becomes (48, 19, 0), its blue stopping at 0 instead of -6.
    B.Colorize(240, 201, 166);
    EXPECT_EQ(PixelsOf(B), (std::vector<TfcPixel>{fcMakePixel(48, 19, 0), fcMakePixel(148, 159, 174),
                                                  fcMakePixel(255, 255, 0)}));
    TThree K;
    // The key equals the middle pixel, which must come through untouched while its neighbour is
    // still shifted.
    K.SetTransparentColor(RGB(100, 150, 200));
    K.Colorize(240, 201, 166);
    EXPECT_EQ(K.Pixel(1, 0), fcMakePixel(100, 150, 200));
    EXPECT_EQ(K.Pixel(0, 0), fcMakePixel(48, 19, 0));
    TThree N;
    // 192 in every channel is a distance of zero, so nothing may change.
    N.Colorize(192, 192, 192);
    EXPECT_EQ(PixelsOf(N), PixelsOf(TThree()));
}

TEST(fcBitmapEffects, FlipsTurnRowsAndColumns) {
    // Red holds the column and green the row, so a pixel's colour tells where it came from.
    auto Of = [](int x, int y) { return fcMakePixel(x, y, 7); };
    TPic H(3, 2, Of), V(3, 3, Of);
    // True mirrors the columns and false the rows. With three columns or rows the middle one maps
    // onto itself, and a second flip must restore the picture.
    H.Flip(true);
    V.Flip(false);
    EXPECT_EQ(H.Pixel(0, 1), Of(2, 1));
    EXPECT_EQ(H.Pixel(1, 0), Of(1, 0));
    EXPECT_EQ(V.Pixel(2, 0), Of(2, 2));
    EXPECT_EQ(V.Pixel(0, 1), Of(0, 1));
    H.Flip(true);
    V.Flip(false);
    EXPECT_EQ(PixelsOf(H), PixelsOf(TPic(3, 2, Of)));
    EXPECT_EQ(PixelsOf(V), PixelsOf(TPic(3, 3, Of)));
}

TEST(fcBitmapEffects, BlurAndSharpenReadTheirNeighboursInPlace) {
    // One bright pixel in the middle of a 3 by 3 black square.
    auto Dot = [](int x, int y) {
        return x == 1 && y == 1 ? fcMakePixel(200, 200, 200) : fcMakePixel(0, 0, 0);
    };
    // The expected values rely on the pass running left to right over the picture it is writing.
    // Reading from an untouched copy would give 0 at (1, 0) instead of 50 >> 2 = 12.
    TPic B(3, 3, Dot);
    B.BlurOnce(1);
    // (0, 0) averages (1, 1), (1, 0), (0, 1), (0, 0): 200 / 4.
    EXPECT_EQ(B.Pixel(0, 0).Red, 50);
    // (1, 0) averages (2, 1), (2, 0), (0, 1), (0, 0): the last already blurred.
    EXPECT_EQ(B.Pixel(1, 0).Red, (0 + 0 + 0 + 50) >> 2);
    TPic S(3, 3, Dot);
    S.Sharpen(1);
    // (0, 0): 256 * 0 - 16 * 200 = -3200, raised by 127 and shifted: -24, clamped to 0.
    EXPECT_EQ(S.Pixel(0, 0).Red, 0);
    // (1, 1): its neighbours at that point are 0 but (0, 0) .. already written as 0.
    EXPECT_EQ(S.Pixel(1, 1).Red, 255);
    // A flat grey shows whether the weights of each filter balance: if they did not, the level 90
    // would drift up or down even with no detail to work on.
    TPic Flat(3, 3, [](int, int) { return fcMakePixel(90, 90, 90); });
    Flat.Sharpen(1);
    Flat.GaussianBlur(2);
    EXPECT_EQ(Flat.Pixel(1, 1), fcMakePixel(90, 90, 90)) << "an even picture stays as it is";
}

TEST(fcBitmapEffects, EmbossPairsEachPixelWithItsLowerRightNeighbour) {
    auto Of = [](int x, int y) { return fcMakePixel(10 * x + 40 * y, 0, 255); };
    TPic B(3, 4, Of);
    B.Emboss();
    // Averages a pixel with the inverse of its partner, so two equal values give 127. Red at (0,
    // 0) is 0 and its partner at (1, 1) is 50: (0 + 205) >> 1 = 102.
    auto E = [](int P, int Q) { return (P + (255 - Q)) >> 1; };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            // In the upper two rows the partner is one right and one down, with the column held at
            // the last one. Rows 2 and 3 both use the fixed pixel (1, 3), so (0, 2) gives (80 +
            // 125) >> 1 = 102.
            int Qx = y < 2 ? std::min(x + 1, 2) : 1, Qy = y < 2 ? y + 1 : 3;
            EXPECT_EQ(B.Pixel(x, y).Red, E(Of(x, y).Red, Of(Qx, Qy).Red)) << x << "," << y;
            EXPECT_EQ(B.Pixel(x, y).Blue, E(255, 255));
        }
}

TEST(fcBitmapEffects, RotationTurnsAboutTheMiddleAndFillsWithTheTopLeftColour) {
    // A 4 by 4 picture turned by 90 degrees about (2, 2).
    auto Of = [](int x, int y) { return fcMakePixel(x * 40, y * 40, 9); };
    TPic B(4, 4, Of);
    // A centre of (-1, -1) asks for the default, the middle of the picture.
    B.Rotate(TPoint(-1, -1), 90);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // theta = -90 degrees: source = (2 + (nearest(u cos - v sin) - 1) div 2, ...)
            int U = 2 * x - 4 + 1, V = 2 * y - 4 + 1;
            // U and V are odd, so both halvings are exact. For (0, 0) they are -3 and -3, giving
            // source (0, 3): each target row is read from a source column, bottom to top.
            int SX = 2 + (V - 1) / 2, SY = 2 + (-U - 1) / 2;
            TfcPixel Want = SX >= 0 && SX < 4 && SY >= 0 && SY < 4 ? Of(SX, SY) : Of(0, 0);
            EXPECT_EQ(B.Pixel(x, y), Want) << x << "," << y;
        }
}

TEST(fcBitmapEffects, WaveShiftsRowsAndColumnsAndWrapsWhenAsked) {
    auto Of = [](int x, int y) { return fcMakePixel(x * 30, y * 30, 5); };
    TPic Same(4, 3, Of);
    Same.Wave(false, 3, 0, 2);
    EXPECT_EQ(PixelsOf(Same), PixelsOf(TPic(4, 3, Of))) << "a zero divisor changes nothing";

    // Ratio 2, divisors 1: s[i] = nearest(2 sin i), f(d) = nearest(2 sin d).
    auto S = [](int i) { return int(std::nearbyint(2 * std::sin(double(i)))); };
    TPic B(4, 3, Of);
    B.Wave(false, 2, 1, 1);
    for (int j = 0; j < 3; ++j)
        for (int d = 0; d < 4; ++d) {
            // The row decides the sideways shift and the column the vertical one. (1, 0) reads (1,
            // 2), while (2, 1) asks for column 4, which is outside and so white.
            int G = d + S(j), Row = S(d) + j;
            TfcPixel Want = G >= 0 && G < 4 && Row >= 0 && Row < 3 ? Of(G, Row) : fcMakePixel(255, 255, 255);
            EXPECT_EQ(B.Pixel(d, j), Want) << d << "," << j;
        }
    TPic W(4, 3, Of);
    W.Wave(true, 2, 1, 1);
    for (int j = 0; j < 3; ++j)
        for (int d = 0; d < 4; ++d) {
            int G = d + S(j), F = S(d);
            G = G < 0 ? 4 - ((-G) % 4) - 1 : G % 4;
            // The start row is brought into the picture first and j is added afterwards, modulo
            // the height. For (1, 2) the column is 1 + 2 = 3 and the row (2 + 2) % 3 = 1.
            F = F < 0 ? 3 - ((-F) % 3) - 1 : F >= 3 ? F % 2 : F;
            EXPECT_EQ(W.Pixel(d, j), Of(G, (F + j) % 3)) << d << "," << j;
        }
}

TEST(fcBitmapEffects, AWrappedWaveOnOneRowStartsAtThatRow) {
    auto Of = [](int x, int) { return fcMakePixel(x * 50, 1, 2); };
    TPic B(4, 1, Of);
    // Ratio 5, x divisor 1: start rows nearest(5 sin d) = 0, 4, 5, 1, all beyond a single row.
    B.Wave(true, 5, 1, 1);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(B.Pixel(d, 0), Of(d, 0)) << d;
}

TEST(fcBitmapEffects, SpongeMovesPixelsWithinItsReach) {
    auto Of = [](int x, int y) { return fcMakePixel(x * 20, y * 20, 3); };
    // Seeding again before the replay below makes both runs draw the same random numbers.
    SetRandSeed(1234);
    TPic B(6, 6, Of);
    B.Sponge(2);
    SetRandSeed(1234);
    std::vector<TfcPixel> Want;
    {
        TPic Copy(6, 6, Of);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // The draws must keep this number and order, C, then DX, then DY, to stay in step
                // with Sponge. The two later ones are made even when C is 0.
                int C = Random(2), DX = Random(2 * C), DY = Random(2 * C);
                // Reads from the picture being written, so a pixel moved earlier can be picked up
                // again. The clamp keeps sources inside the 6 by 6 area.
                Copy.SetPixel(x, y, Copy.Pixel(std::clamp(x + C - DX, 0, 5), std::clamp(y + C - DY, 0, 5)));
            }
        Want = PixelsOf(Copy);
    }
    EXPECT_EQ(PixelsOf(B), Want);
}

TEST(fcBitmapEffects, AlphaBlendMovesEachChannelTowardsTheOther) {
    TThree A;
    TPic O(3, 1, [](int, int) { return fcMakePixel(200, 0, 100); });
    TThree Zero;
    Zero.AlphaBlend(O, 0, false);
    EXPECT_EQ(PixelsOf(Zero), PixelsOf(TThree()));
    A.AlphaBlend(O, 255, false);
    // Weight 255 stops just short of the other picture, since steps are divided by 256: red 0
    // towards 200 reaches (255 * 200) >> 8 = 199. Hence the tolerance of 1.
    for (TfcPixel P : PixelsOf(A)) {
        EXPECT_LE(std::abs(P.Red - 200), 1);
        EXPECT_LE(std::abs(P.Green - 0), 1);
        EXPECT_LE(std::abs(P.Blue - 100), 1);
    }
    TThree Half;
    // Half way gives (150, 75, 150). The differences are signed, so channels above the other
    // picture's value come down.
    Half.AlphaBlend(O, 128, false);
    EXPECT_EQ(Half.Pixel(1, 0),
              fcMakePixel(100 + ((128 * 100) >> 8), 150 + ((128 * -150) >> 8), 200 + ((128 * -100) >> 8)));
    TPic Small(1, 1, [](int, int) { return fcMakePixel(0, 0, 0); });
    TThree Other;
    // Pictures of different sizes are refused unless the last argument asks for scaling, as the
    // next call does.
    EXPECT_THROW(Other.AlphaBlend(Small, 100, false), EInvalidOperation);
    Other.AlphaBlend(Small, 256, true);
    EXPECT_EQ(Other.Pixel(2, 0), fcMakePixel(0, 0, 0)) << "scaled over the whole picture";
    // A transparent blend picture leaves its top-left colour's pixels alone.
    TPic Keyed(3, 1, [](int x, int) { return x == 1 ? fcMakePixel(9, 9, 9) : fcMakePixel(0, 0, 0); });
    Keyed.SetTransparent(true);
    TThree T;
    // Weight 256 is a full replacement, so the middle pixel becomes exactly (9, 9, 9).
    T.AlphaBlend(Keyed, 256, false);
    EXPECT_EQ(T.Pixel(0, 0), TThree().Pixel(0, 0));
    EXPECT_EQ(T.Pixel(1, 0), fcMakePixel(9, 9, 9));
}

TEST(fcBitmapEffects, AnEmptyPictureIsLeftAlone) {
    // A picture without a size has no pixel to read, not even a top-left one. Wave gets non-zero
    // divisors, as zero ones leave a picture of any size unchanged.
    TfcBitmap E;
    E.Lightness(50);
    E.GrayScale();
    E.BlurOnce(1);
    E.Sharpen(1);
    E.Emboss();
    E.Flip(true);
    E.Flip(false);
    E.Rotate(TPoint(-1, -1), 30);
    E.Wave(true, 3, 2, 2);
    E.Sponge(3);
    EXPECT_TRUE(E.Empty());
}

// A picture wider than it is high turns about (width / 2, height / 2) by default.
TEST(fcBitmapEffects, TheDefaultTurnCentreIsTheMiddleOfAWidePicture) {
    auto Of = [](int x, int y) { return fcMakePixel(x * 30, y * 60, 7); };
    // A square picture could not tell half the width from half the height; 6 by 2 gives the centre
    // (3, 1).
    TPic A(6, 2, Of), B(6, 2, Of);
    A.Rotate(TPoint(-1, -1), 90);
    B.Rotate(TPoint(3, 1), 90);
    EXPECT_EQ(PixelsOf(A), PixelsOf(B));
}

// Waves wrap negative shifts and starts back into the picture, a start past
// the last row modulo one row less, and without wrapping a column just past
// the right edge is white.
TEST(fcBitmapEffects, WavesWrapBothWaysAndLeaveWhatFallsOutsideWhite) {
    auto Of = [](int x, int y) { return fcMakePixel(x * 30, y * 40, 5); };
    // Ratio 2 shifts by at most 2, while ratio 6 reaches 5 and -6, enough to pass the five rows in
    // both directions.
    for (int Ratio : {2, 6})
        for (bool Wrap : {false, true}) {
            const int W = 6, H = 5;
            TPic B(W, H, Of);
            B.Wave(Wrap, Ratio, 1, 1);
            auto S = [&](int i) { return int(std::nearbyint(Ratio * std::sin(double(i)))); };
            for (int j = 0; j < H; ++j)
                for (int d = 0; d < W; ++d) {
                    int G = d + S(j), F = S(d);
                    TfcPixel Want;
                    if (Wrap) {
                        // Negative columns count back from the right edge with one extra step: -1
                        // lands on 4 and -5 on 0. Columns past the right edge use the plain
                        // remainder.
                        G = G < 0 ? W - ((-G) % W) - 1 : G % W;
                        // With ratio 6, column 1 starts at row 5, which becomes 5 % 4 = 1, and
                        // column 5 starts at -6, which becomes 5 - 1 - 1 = 3.
                        F = F < 0 ? H - ((-F) % H) - 1 : F >= H ? F % (H - 1) : F;
                        Want = Of(G, (F + j) % H);
                    } else {
                        int Row = F + j;
                        Want =
                            G >= 0 && G < W && Row >= 0 && Row < H ? Of(G, Row) : fcMakePixel(255, 255, 255);
                    }
                    EXPECT_EQ(B.Pixel(d, j), Want) << Ratio << Wrap << " " << d << "," << j;
                }
        }
}

// A transparent blend picture of another size keeps its key colour out of the blend once scaled.
TEST(fcBitmapEffects, AScaledTransparentBlendPictureSparesItsKeyColour) {
    TPic Grey(4, 1, [](int, int) { return fcMakePixel(100, 100, 100); });
    TPic Keyed(2, 1, [](int x, int) { return x == 0 ? fcMakePixel(255, 255, 255) : fcMakePixel(0, 0, 0); });
    Keyed.SetTransparent(true);
    // Scaling from 2 to 4 pixels makes each source pixel cover two. The white key half leaves the
    // grey alone, and the black half replaces it at full weight.
    Grey.AlphaBlend(Keyed, 256, true);
    EXPECT_EQ(Grey.Pixel(0, 0), fcMakePixel(100, 100, 100));
    EXPECT_EQ(Grey.Pixel(1, 0), fcMakePixel(100, 100, 100));
    EXPECT_EQ(Grey.Pixel(3, 0), fcMakePixel(0, 0, 0));
}

}  // namespace
