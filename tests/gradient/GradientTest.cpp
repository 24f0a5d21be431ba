// The gradient fill band by band, in every direction, with a middle colour,
// and the gradient settings' notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GradientTestSupport.h"
#include "gradient/TeeProcs.h"

using namespace gradient_test;

namespace {

// A canvas drawing into a white bitmap of its own.
struct TFillBench {
    TFillBench(int W, int H) : Target(W, H) {
        Canvas.InitWindow(Target.Canvas(), nullptr, clWhite, false, TRect(0, 0, W, H));
    }
    // Reads the canvas's own buffer, where the fills land; the tests do not copy it to Target.
    uint32_t At(int X, int Y) const { return Canvas.BufferBitmap()->Surface().GetPixel(X, Y); }
    // Declared before Canvas, so that it exists before the canvas is set up to draw for it and is
    // destroyed after it.
    TBitmap Target;
    TTeeCanvas3D Canvas;
};

// RowPixel works out each row's colour from the band rule by itself, so the fill is checked
// against a second calculation. The heights lie below, around and well above the limit of 256
// bands.
TEST(TeeGradientFill, VerticalBandsFollowTheRuleForEveryHeight) {
    for (int Height : {1, 2, 3, 100, 255, 256, 257, 300, 1000}) {
        for (TGradientDirection D : {gdTopBottom, gdBottomTop}) {
            TFillBench B(5, Height);
            B.Canvas.GradientFill(TRect(0, 0, 5, Height), ProgramStart, ProgramEnd, D);
            for (int Y = 0; Y < Height; ++Y)
                ASSERT_EQ(B.At(2, Y), RowPixel(Y, Height, ProgramStart, ProgramEnd, D == gdTopBottom))
                    << "height " << Height << " row " << Y << " direction " << int(D);
        }
    }
    // Plain numbers that do not depend on RowPixel. 40 rows make 40 bands counted from the bottom:
    // row 39 is band 0 in the start colour, row 0 is band 39 in the end colour.
    TFillBench B(3, 40);
    B.Canvas.GradientFill(TRect(0, 0, 3, 40), ProgramStart, ProgramEnd, gdTopBottom);
    EXPECT_EQ(B.At(1, 39), Pixel(RGB(128, 128, 255))) << "the start colour at the bottom";
    EXPECT_EQ(B.At(1, 0), Pixel(RGB(192, 220, 192))) << "the end colour at the top";
    // A single band has no distance to divide the colours over, as the number of bands less one is
    // zero, so it takes the first colour as it is.
    TFillBench One(3, 1);
    One.Canvas.GradientFill(TRect(0, 0, 3, 1), ProgramStart, ProgramEnd, gdTopBottom);
    EXPECT_EQ(One.At(1, 0), Pixel(ProgramStart)) << "one row: all in the first colour";
}

// Black to white in 256 bands gives each band its own grey, so runs of equal rows are the bands
// themselves. In 300 rows band k starts at k * 300 / 256 rounded: bands 1, 2 and 3 start at
// offsets 1, 2 and 4, so band 1 has one row and band 2 has two.
TEST(TeeGradientFill, ATallFillHas256BandsOfOneOrTwoRows) {
    TFillBench B(2, 300);
    B.Canvas.GradientFill(TRect(0, 0, 2, 300), clBlack, clWhite, gdTopBottom);
    std::vector<int> Runs;
    for (int Y = 0; Y < 300; ++Y) {
        // Row 0 opens the first run, so Runs.back() exists by the time a row is compared with the
        // one before it.
        if (Y > 0 && B.At(0, Y) == B.At(0, Y - 1)) ++Runs.back();
        else Runs.push_back(1);
    }
    EXPECT_EQ(Runs.size(), 256u);
    for (int Run : Runs) EXPECT_TRUE(Run == 1 || Run == 2);
    TFillBench Short(2, 100);
    Short.Canvas.GradientFill(TRect(0, 0, 2, 100), clBlack, clWhite, gdTopBottom);
    for (int Y = 1; Y < 100; ++Y) ASSERT_NE(Short.At(0, Y), Short.At(0, Y - 1)) << "one band a row";
}

TEST(TeeGradientFill, EachDirectionPutsItsColoursOnItsOwnSides) {
    struct TCase {
        TGradientDirection Direction;
        TPoint StartAt, EndAt;  // on a 61 x 41 fill: where each colour lies
    };
    // Except for gdFromCenter, the end colour lies at the side or corner the direction names
    // first: gdFromTopLeft has it at 0, 0 and the start colour at the opposite corner.
    // gdFromCenter has the start colour in the middle.
    const TCase Cases[] = {
        {gdTopBottom, {30, 40}, {30, 0}},     {gdBottomTop, {30, 0}, {30, 40}},
        {gdLeftRight, {60, 20}, {0, 20}},     {gdRightLeft, {0, 20}, {60, 20}},
        {gdFromCenter, {30, 20}, {0, 0}},     {gdFromTopLeft, {60, 40}, {0, 0}},
        {gdFromBottomLeft, {60, 0}, {0, 40}},
    };
    for (const TCase& C : Cases) {
        TFillBench B(61, 41);
        B.Canvas.GradientFill(TRect(0, 0, 61, 41), clRed, clBlue, C.Direction);
        EXPECT_EQ(B.At(C.EndAt.x, C.EndAt.y), 0x0000FFu) << int(C.Direction);
        // The banded fills reach the start colour; the nested and corner ones
        // stop a step or two short of it.
        uint32_t Start = B.At(C.StartAt.x, C.StartAt.y);
        // Relies on the order of the enumeration, in which the four banded directions come first.
        if (C.Direction <= gdRightLeft) {
            EXPECT_EQ(Start, 0xFF0000u) << int(C.Direction);
        }
        EXPECT_GE(Start >> 16, 245u) << int(C.Direction);
        EXPECT_LE(Start & 0xFF, 10u) << int(C.Direction);
    }
    // The nested frames: every pixel of a frame in one colour, moving inwards.
    TFillBench B(61, 41);
    B.Canvas.GradientFill(TRect(0, 0, 61, 41), clRed, clBlue, gdFromCenter);
    // Both points lie on the outermost frame. 5, 5 and 55, 35 are both five pixels in from their
    // edges, as 60 - 5 = 55 and 40 - 5 = 35, and 6, 6 belongs to the next frame.
    EXPECT_EQ(B.At(0, 17), B.At(60, 40));
    EXPECT_EQ(B.At(5, 5), B.At(55, 35));
    EXPECT_NE(B.At(5, 5), B.At(6, 6));
    TFillBench Bad(10, 10);
    // 9 is none of the directions tested above. The buffer has to stay white.
    Bad.Canvas.GradientFill(TRect(0, 0, 10, 10), clRed, clBlue, static_cast<TGradientDirection>(9));
    EXPECT_EQ(Bad.At(5, 5), 0xFFFFFFu) << "an unknown direction paints nothing";
}

// Wide or tall, every direction paints each pixel of its rectangle and not
// one pixel around it.
TEST(TeeGradientFill, EveryDirectionFillsItsRectangleAndNothingBeyond) {
    // The same size lying and standing, 61 x 41 and 41 x 61, with at least ten pixels of white
    // left on each side to show a fill that runs over.
    for (TRect R : {TRect(10, 20, 71, 61), TRect(20, 10, 61, 71)})
        for (TGradientDirection D : {gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdFromCenter,
                                     gdFromTopLeft, gdFromBottomLeft}) {
            TFillBench B(81, 81);
            B.Canvas.GradientFill(R, clRed, clBlue, D);
            for (int Y = 0; Y < 81; ++Y)
                for (int X = 0; X < 81; ++X) {
                    bool Inside = X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
                    // White can stand for "not painted" because a mix of red and blue has no green
                    // in it. The right and bottom edges are exclusive, as in Windows rectangles.
                    ASSERT_EQ(B.At(X, Y) == 0xFFFFFFu, !Inside)
                        << int(D) << " in " << R.Width() << " x " << R.Height() << " at " << X << "," << Y;
                }
        }
}

// The frames from the centre are the same for a wide rectangle and for the
// tall one it turns into, and the same mirrored left to right and top to
// bottom.
TEST(TeeGradientFill, TheFramesFromTheCentreAreTheSameTurnedOrMirrored) {
    // One pair with odd sides and one with even sides, since the frames end in the middle
    // differently for each. In the second pair the bench called Wide is the standing one.
    for (auto [W, H] : {std::pair{61, 41}, std::pair{40, 60}}) {
        TFillBench Wide(W, H), Tall(H, W);
        Wide.Canvas.GradientFill(TRect(0, 0, W, H), clRed, clBlue, gdFromCenter);
        Tall.Canvas.GradientFill(TRect(0, 0, H, W), clRed, clBlue, gdFromCenter);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                // Swapped coordinates compare the picture with its transpose.
                ASSERT_EQ(Tall.At(Y, X), Wide.At(X, Y)) << W << " x " << H << " at " << X << "," << Y;
                ASSERT_EQ(Wide.At(W - 1 - X, Y), Wide.At(X, Y)) << W << " x " << H << " at " << X << "," << Y;
                ASSERT_EQ(Wide.At(X, H - 1 - Y), Wide.At(X, Y)) << W << " x " << H << " at " << X << "," << Y;
            }
    }
}

TEST(TeeGradientFill, AReversedRectangleIsFilledAsIfOrderedAndAnEmptyOneNotAtAll) {
    TFillBench A(20, 50), B(20, 50);
    A.Canvas.GradientFill(TRect(0, 0, 20, 50), clRed, clBlue, gdTopBottom);
    B.Canvas.GradientFill(TRect(20, 50, 0, 0), clRed, clBlue, gdTopBottom);
    for (int Y = 0; Y < 50; ++Y) ASSERT_EQ(A.At(10, Y), B.At(10, Y));
    TFillBench Flat(20, 5);
    // One rectangle without height at row 2 and one without width at column 4; column 4 crosses
    // both places, so reading it catches either.
    Flat.Canvas.GradientFill(TRect(0, 2, 20, 2), clRed, clBlue, gdTopBottom);
    Flat.Canvas.GradientFill(TRect(4, 0, 4, 5), clRed, clBlue, gdLeftRight);
    for (int Y = 0; Y < 5; ++Y) EXPECT_EQ(Flat.At(4, Y), 0xFFFFFFu);
}

TEST(TeeGradientFill, TheFillGivesTheCanvasItsBrushBack) {
    TFillBench B(20, 20);
    // Colour and style both differ from what a plain fill would use, so a brush that was not put
    // back shows in either.
    B.Canvas.Brush()->SetColor(clTeal);
    B.Canvas.Brush()->SetStyle(bsDiagCross);
    B.Canvas.GradientFill(TRect(0, 0, 20, 20), clRed, clBlue, gdTopBottom);
    EXPECT_EQ(B.Canvas.Brush()->Color(), clTeal);
    EXPECT_EQ(B.Canvas.Brush()->Style(), bsDiagCross);
    // The system colours are the current ones; "no colour" is drawn as white.
    TFillBench S(4, 2);
    // With gdTopBottom the start colour is in the lower row and the end colour in the upper.
    S.Canvas.GradientFill(TRect(0, 0, 4, 2), clBtnFace, clNone, gdTopBottom);
    EXPECT_EQ(S.At(0, 1), ColorRefToPixel(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(S.At(0, 0), 0xFFFFFFu);
}

TEST(TeeGradient, AMiddleColourSplitsTheFillKeepingEachColoursSide) {
    struct TCase {
        TGradientDirection Direction;
        bool StartFirst;  // the start colour at the top or left
    };
    // An odd length gives the extra line to the second half.
    for (int Size : {100, 101})
        for (TCase C : {TCase{gdBottomTop, true}, TCase{gdTopBottom, false}, TCase{gdRightLeft, true},
                        TCase{gdLeftRight, false}}) {
            bool Vertical = C.Direction == gdTopBottom || C.Direction == gdBottomTop;
            TFillBench B(Size, Size);
            // The braces matter: with round brackets around TNotifyEvent() this would declare a
            // function and not a gradient.
            TChartGradient G{TNotifyEvent()};
            G.SetStartColor(clRed);
            G.SetMidColor(clLime);
            G.SetEndColor(clBlue);
            G.SetDirection(C.Direction);
            // The gradient is not made visible first: Draw has to paint whatever that setting
            // says.
            G.Draw(&B.Canvas, TRect(0, 0, Size, Size));
            auto At = [&](int I) { return Vertical ? B.At(50, I) : B.At(I, 50); };
            EXPECT_EQ(At(0), C.StartFirst ? 0xFF0000u : 0x0000FFu) << Size << " " << int(C.Direction);
            EXPECT_EQ(At(Size - 1), C.StartFirst ? 0x0000FFu : 0xFF0000u) << Size << " " << int(C.Direction);
            EXPECT_EQ(At(49), 0x00FF00u) << "the middle colour meets itself in the middle";
            EXPECT_EQ(At(50), 0x00FF00u) << Size << " " << int(C.Direction);
            EXPECT_NE(At(48), 0x00FF00u) << Size << " " << int(C.Direction);
            EXPECT_NE(At(51), 0x00FF00u) << Size << " " << int(C.Direction);
        }
    TFillBench B(10, 10);
    TChartGradient G{TNotifyEvent()};
    G.SetStartColor(clRed);
    G.SetEndColor(clBlue);
    G.SetMidColor(clLime);
    G.SetDirection(gdFromCenter);
    G.Draw(&B.Canvas, TRect(0, 0, 10, 10));
    // Only the middle colour could bring pure green into a fill from red to blue.
    for (int I = 0; I < 10; ++I) EXPECT_NE(B.At(I, 5), 0x00FF00u) << "ignored from the centre";
}

TEST(TeeGradient, ARoundedGradientLeavesItsCornersAndItsClip) {
    TFillBench B(60, 40);
    TChartGradient G{TNotifyEvent()};
    G.SetStartColor(clRed);
    // The same colour twice, so that the expected pixels do not depend on the bands.
    G.SetEndColor(clRed);
    G.Draw(&B.Canvas, TRect(0, 0, 60, 40), 16);
    EXPECT_EQ(B.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(B.At(59, 39), 0xFFFFFFu);
    EXPECT_EQ(B.At(30, 0), 0xFF0000u);
    // A fill of the whole area reaches the corner only if the rounded clip was taken off the
    // canvas again.
    B.Canvas.Brush()->SetColor(clLime);
    B.Canvas.FillRect(TRect(0, 0, 60, 40));
    EXPECT_EQ(B.At(0, 0), 0x00FF00u) << "the clip is gone";
}

TEST(TeeGradient, OnlyAChangedValueTellsTheOwnerAndAnAssignmentTellsNobody) {
    std::vector<std::string> Log;
    TChartGradient G([&](TObject* Sender) { Log.push_back(Sender->ClassName()); });
    EXPECT_EQ(G.StartColor(), clWhite);
    EXPECT_EQ(G.EndColor(), clYellow);
    EXPECT_EQ(G.MidColor(), clNone);
    EXPECT_FALSE(G.Visible());
    // These three are the values a new gradient already has, so setting them must not notify.
    G.SetStartColor(clWhite);
    G.SetDirection(gdTopBottom);
    G.SetVisible(false);
    EXPECT_TRUE(Log.empty());
    G.SetStartColor(clRed);
    G.SetMidColor(clLime);
    G.SetDirection(gdFromTopLeft);
    G.SetVisible(true);
    EXPECT_EQ(Log.size(), 4u);
    EXPECT_EQ(Log[0], "TChartGradient");
    Log.clear();
    TChartGradient Other{TNotifyEvent()};
    // Takes over the other gradient's values, changing red to white and visible to hidden, without
    // a call to the handler.
    G.Assign(&Other);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(G.StartColor(), clWhite);
    EXPECT_FALSE(G.Visible());
}

}  // namespace
