// Carets: looks fitted to their cells by shape and alignment, shared looks
// that live while held, linking only with a window, the blink time applied
// while linked, and the grey and picture carets the platform draws.
#include <gtest/gtest.h>

#include "OvcTestSupport.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcCaret.h"

namespace {

class OvcCaret : public OvcFormTest {
protected:
    OvcCaret() {
        F = NewPlainForm("F", 200, 100);
        F->SetColor(clWhite);
        F->Show();
        Ui.RunUntilIdle();
    }
    TForm* F;
};

TEST_F(OvcCaret, LooksFitTheirCells) {
    struct Case {
        TOvcCaretShape Shape;
        TOvcCaretAlign Align;  // after the shape
        int CellH, CellW;
        int H, W, X, Y;
    } cases[] = {
        {csBlock, caLeft, 16, 8, 16, 8, 0, 0},      {csHalfBlock, caBottom, 16, 8, 8, 8, 0, 8},
        {csVertLine, caCenter, 16, 8, 16, 2, 3, 0}, {csHorzLine, caBottom, 16, 8, 2, 8, 0, 14},
        {csVertLine, caRight, 16, 8, 16, 2, 6, 0},  {csHorzLine, caTop, 15, 9, 2, 9, 0, 0},
        {csCustom, caCenter, 16, 8, 10, 2, 3, 3},   {csVertLine, caTop, 16, 8, 16, 2, 3, 0},
        {csCustom, caLeft, 16, 8, 10, 2, 0, 3},     {csCustom, caRight, 16, 8, 10, 2, 6, 3},
    };
    for (const Case& c : cases) {
        TOvcSingleCaret caret(F);
        caret.CaretType()->SetShape(c.Shape);
        caret.CaretType()->SetAlign(c.Align);
        caret.SetCellHeight(c.CellH);
        caret.SetCellWidth(c.CellW);
        caret.Reinit();
        EXPECT_EQ(caret.CaretType()->CaretHeight(), c.H) << int(c.Shape);
        EXPECT_EQ(caret.CaretType()->CaretWidth(), c.W) << int(c.Shape);
        EXPECT_EQ(caret.Offset(), TPoint(c.X, c.Y)) << int(c.Shape);
    }
    TOvcSingleCaret caret(F);
    caret.SetCellHeight(0);
    caret.SetCellHeight(-3);
    EXPECT_EQ(caret.CellHeight(), 10);
}

// A shape brings its own alignment and, for the lines, its thickness; a
// picture look takes the picture's size, and its hot spot is the point of the
// picture that goes to the alignment point.
TEST_F(OvcCaret, ShapesBringTheirAlignmentAndSize) {
    TBitmap picture;
    picture.SetSize(5, 3);
    struct Case {
        TOvcCaretShape Shape;
        bool WithPicture;
        TOvcCaretAlign Align;
        int H, W;
    } cases[] = {
        {csBlock, false, caLeft, 7, 9},    {csHalfBlock, false, caBottom, 7, 9},
        {csVertLine, false, caLeft, 7, 2}, {csHorzLine, false, caBottom, 2, 9},
        {csBitmap, true, caCenter, 3, 5},  {csBitmap, false, caCenter, 7, 9},
    };
    for (const Case& c : cases) {
        TOvcCaret look;
        look.SetShape(csCustom);
        look.SetAlign(caCenter);
        look.SetCaretHeight(7);
        look.SetCaretWidth(9);
        look.SetCaretHeight(0);  // sizes of 0 and below are ignored
        look.SetCaretWidth(-1);
        if (c.WithPicture) look.SetBitmap(&picture);
        look.SetShape(c.Shape);
        EXPECT_EQ(look.Align(), c.Align) << int(c.Shape);
        EXPECT_EQ(look.CaretHeight(), c.H) << int(c.Shape);
        EXPECT_EQ(look.CaretWidth(), c.W) << int(c.Shape);
    }

    // A 4 x 6 picture centred in a 16 x 8 cell has its corner at (2, 5); the
    // hot spot (1, 2) moves it up and left by as much.
    TOvcSingleCaret caret(F);
    caret.SetCellHeight(16);
    caret.SetCellWidth(8);
    TBitmap arrow;
    arrow.SetSize(4, 6);
    TOvcCaret* look = caret.CaretType();
    look->SetBitmap(&arrow);
    look->SetBitmapX(1);
    look->SetBitmapY(2);
    look->SetAlign(caCenter);
    look->SetShape(csBitmap);
    EXPECT_EQ(caret.Offset(), TPoint(1, 3));
    look->SetBitmapX(3);
    EXPECT_EQ(caret.Offset(), TPoint(-1, 3)) << "a new hot spot of a picture look moves the caret at once";

    // The overtype look is a block the size of the cell.
    TOvcCaretPair pair(F);
    pair.SetCellHeight(16);
    pair.SetCellWidth(8);
    pair.SetInsMode(false);
    EXPECT_EQ(pair.CaretType()->CaretHeight(), 16);
    EXPECT_EQ(pair.CaretType()->CaretWidth(), 8);
    EXPECT_EQ(pair.Offset(), TPoint(0, 0));
}

TEST_F(OvcCaret, LinkedOnlyWithAWindowAndBlinkingAsTheLookSays) {
    auto* loose = NewComponent<TPanel>(F);  // no parent: no window
    TOvcSingleCaret early(loose);
    early.SetLinked(true);
    EXPECT_FALSE(early.Linked());

    UINT system = GetCaretBlinkTime();
    TOvcCaretPair pair(F);
    pair.SetCellHeight(12);
    pair.SetPos(TPoint(20, 30));
    pair.SetLinked(true);
    EXPECT_TRUE(pair.Linked());
    EXPECT_EQ(GetCaretBlinkTime(), system) << "a blink time of 0 keeps the system's";
    TPoint at;
    ASSERT_TRUE(GetCaretPos(at));
    EXPECT_EQ(at, TPoint(20, 30));
    pair.InsCaretType()->SetBlinkTime(200);
    EXPECT_TRUE(pair.Linked()) << "a changed look relinks";
    EXPECT_EQ(GetCaretBlinkTime(), 200u);
    pair.SetInsMode(false);
    EXPECT_EQ(pair.CaretType(), pair.OvrCaretType());
    EXPECT_EQ(GetCaretBlinkTime(), system) << "the overtype look blinks as the system does";
    pair.SetPos(TPoint(-1, 5));
    ASSERT_TRUE(GetCaretPos(at));
    EXPECT_EQ(at.x, TOvcSingleCaret::Hidden);
    pair.SetPos(TPoint(0, 5));
    ASSERT_TRUE(GetCaretPos(at));
    EXPECT_EQ(at, TPoint(0, 5)) << "the left edge is no hidden place";
    pair.SetLinked(false);
    EXPECT_FALSE(GetCaretPos(at));

    // A look shared by two carets lives while either holds it.
    auto* shared = new TOvcCaret;
    {
        TOvcCaretPair a(F), b(F);
        a.SetInsCaretType(shared);
        b.SetInsCaretType(shared);
        EXPECT_EQ(shared->RefCount(), 4) << "each pair holds it as its insert look and as its current one";
    }
}

// The linked caret on the window: at its cell position plus its offset in
// the cell, inverting the pixels (grey for a grey look), shown and hidden as
// Visible says, and shown again when a changed look makes it anew.
TEST_F(OvcCaret, ALinkedCaretIsDrawnAtItsOffsetAsTheLookSays) {
    const UINT before = GetCaretBlinkTime();
    SetCaretBlinkTime(400);
    TOvcSingleCaret caret(F);
    TOvcCaret* look = caret.CaretType();
    look->SetShape(csCustom);  // 2 wide, 10 high
    look->SetAlign(caCenter);
    caret.SetCellHeight(16);
    caret.SetCellWidth(8);  // offset (3, 3)
    caret.SetPos(TPoint(20, 0));
    caret.SetVisible(true);
    caret.SetLinked(true);
    ASSERT_TRUE(caret.Linked());
    TPoint at;
    ASSERT_TRUE(GetCaretPos(at));
    EXPECT_EQ(at, TPoint(23, 3)) << "the top row is no hidden place";
    Ui.RunUntilIdle();
    struct Probe {
        int X, Y;
        bool Inside;
    } probes[] = {{23, 3, true},  {24, 12, true}, {22, 3, false},
                  {25, 3, false}, {23, 2, false}, {23, 13, false}};
    auto expectCaret = [&](uint32_t Inside, const char* What) {
        for (const Probe& p : probes)
            EXPECT_EQ(PixelAt(F, p.X, p.Y), p.Inside ? Inside : 0xFFFFFFu)
                << What << " at " << p.X << "," << p.Y;
    };
    expectCaret(0x000000u, "white inverted");
    look->SetIsGray(true);
    Ui.RunUntilIdle();
    expectCaret(0x7F7F7Fu, "grey look, shown again after it was made anew");
    caret.SetVisible(false);
    Ui.RunUntilIdle();
    expectCaret(0xFFFFFFu, "hidden");
    caret.SetVisible(true);
    Ui.RunUntilIdle();
    expectCaret(0x7F7F7Fu, "shown");
    caret.SetLinked(false);
    EXPECT_EQ(GetCaretBlinkTime(), 400u) << "the system's blink time, as it was before the caret";
    SetCaretBlinkTime(before);
}

// A pair shows the look of its mode: a look given for the other mode waits
// for that mode.
TEST_F(OvcCaret, APairShowsTheLookOfItsMode) {
    TOvcCaretPair pair(F);
    auto* ins = new TOvcCaret;
    auto* ovr = new TOvcCaret;
    pair.SetInsMode(false);
    pair.SetInsCaretType(ins);
    EXPECT_EQ(pair.CaretType(), pair.OvrCaretType());
    pair.SetOvrCaretType(ovr);
    EXPECT_EQ(pair.CaretType(), ovr);
    pair.SetInsMode(true);
    EXPECT_EQ(pair.CaretType(), ins);
}

// One look may serve both modes: the other mode's look given to a mode is
// taken, shown at once in that mode and kept through a change of mode, and
// held once for each use.
TEST_F(OvcCaret, APairTakesTheOtherModesLookForBothModes) {
    for (const bool Insert : {true, false}) {
        SCOPED_TRACE(Insert ? "insert look given the overtype look" : "overtype look given the insert look");
        TOvcCaretPair pair(F);
        pair.SetInsMode(Insert);
        TOvcCaret* other = Insert ? pair.OvrCaretType() : pair.InsCaretType();
        const TOvcCaretShape shape = other->Shape();
        ASSERT_NE(shape, pair.CaretType()->Shape());
        if (Insert) pair.SetInsCaretType(other);
        else pair.SetOvrCaretType(other);
        EXPECT_EQ(pair.InsCaretType(), other);
        EXPECT_EQ(pair.OvrCaretType(), other);
        EXPECT_EQ(pair.CaretType(), other);
        EXPECT_EQ(pair.CaretType()->Shape(), shape);
        EXPECT_EQ(other->RefCount(), 3) << "the insert look, the overtype look and the current one";
        pair.SetInsMode(!Insert);
        EXPECT_EQ(pair.CaretType(), other);
    }
}

TEST_F(OvcCaret, GreyAndPictureCaretsTurnThePixelsUnderThem) {
    HWND wnd = F->Handle();
    ASSERT_TRUE(CreateGrayCaret(wnd, 4, 6));
    SetCaretPos(10, 10);
    ShowCaret(wnd);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelAt(F, 11, 11), 0xFFFFFFu ^ 0x808080u);
    EXPECT_EQ(PixelAt(F, 14, 11), 0xFFFFFFu);
    DestroyCaret();
    EXPECT_EQ(PixelAt(F, 11, 11), 0xFFFFFFu);

    TBitmap picture;
    picture.SetSize(3, 2);
    picture.Canvas()->Brush()->SetColor(clBlack);
    picture.Canvas()->FillRect(TRect(0, 0, 3, 2));
    picture.Canvas()->SetPixel(1, 0, TColor(0x0000FF));  // red in the colour's byte order
    ASSERT_TRUE(CreateCaret(wnd, &picture));
    SetCaretPos(20, 20);
    ShowCaret(wnd);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelAt(F, 21, 20), 0x00FFFFu) << "white xor red";
    EXPECT_EQ(PixelAt(F, 20, 20), 0xFFFFFFu) << "black leaves the window";
    DestroyCaret();
}

}  // namespace
