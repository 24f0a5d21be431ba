// The library's helpers: words, cut texts, number texts, keyboard state,
// naming, and the drawing helpers checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcMisc.h"

namespace {

// The library's helper functions are checked one group at a time. The text, number, clock and
// keyboard helpers are called directly on small inputs. The drawing helpers work on a bitmap
// canvas or the screen, and their results are read back as pixels or compared with widths measured
// in the same font. The clock, the keyboard state and the system metrics are shared by the whole
// program, so the tests that change them do so through a scope or reset them.
TEST(OvcMisc, WordsOfAText) {
    const TCharSet delimiters(" ,");
    const char* text = "  ab,,cd";
    EXPECT_EQ(WordCount(text, delimiters), 2);
    // Positions count from 1: two blanks, ab and two commas fill places 1 to 6, so cd starts at 7.
    // That leaves 0 free to mean that there is no such word. Delimiters in a row do not make empty
    // words.
    EXPECT_EQ(WordPosition(2, text, delimiters), 7);
    EXPECT_EQ(ExtractWord(2, text, delimiters), "cd");
    EXPECT_EQ(ExtractWord(3, text, delimiters), "");
    EXPECT_EQ(WordPosition(3, text, delimiters), 0);
    EXPECT_EQ(WordCount("", delimiters), 0);
    EXPECT_EQ(WordCount(" , ", delimiters), 0);
    EXPECT_EQ(WordCount("uno dos,tres", delimiters), 3) << "each word once, however long";
    EXPECT_EQ(WordCount("a b", delimiters), 2) << "words of one letter";
    EXPECT_EQ(ExtractWord(1, "Grid1.Columns[0]", TCharSet(".")), "Grid1");
}

TEST(OvcMisc, SmallComparisons) {
    EXPECT_TRUE(PartialCompare("Abc", "aBCDEF"));
    // The comparison covers the length of the shorter text, whichever side it is on, and ignores
    // case for accented letters too. An empty text would match everything that way, so it is
    // refused.
    EXPECT_TRUE(PartialCompare("\xC1rbol", "\xE1R"));
    EXPECT_FALSE(PartialCompare("", "a"));
    EXPECT_FALSE(PartialCompare("ab", "ac"));
    // As signed bytes 0x80 would be -128 and the first block would compare as the lower one. With
    // a length of 2 the differing byte is left out and the blocks are equal.
    const unsigned char a[] = {1, 2, 0x80}, b[] = {1, 2, 0x7F};
    EXPECT_EQ(CompStruct(a, b, 3), 1) << "bytes compare unsigned";
    EXPECT_EQ(CompStruct(b, a, 3), -1);
    EXPECT_EQ(CompStruct(a, b, 2), 0);
    EXPECT_EQ(CompStruct(a, b, 0), 0);
    const char block[100] = {};
    const void* p = block;
    PtrInc(p, 40);
    EXPECT_EQ(PtrDiff(p, block), 40);
    PtrDec(p, 15);
    EXPECT_EQ(PtrDiff(p, block), 25);
}

TEST(OvcMisc, TheEpochIsTheStartOfTheCentury) {
    // A fixed clock keeps the result independent of the day the tests run. The epoch is the year
    // less its last two digits: 2026 gives 2000, and 2100 gives itself.
    TManualClock clock(EncodeDate(2026, 5, 1));
    TClockScope use(clock);
    EXPECT_EQ(DefaultEpoch(), 2000);
    clock.SetNow(EncodeDate(2100, 1, 1));
    EXPECT_EQ(DefaultEpoch(), 2100);
    clock.SetNow(EncodeDate(1999, 12, 31));
    EXPECT_EQ(DefaultEpoch(), 1900);
}

TEST(OvcMisc, ComponentNamesTakeTheFirstFreeNumber) {
    TComponent owner(nullptr);
    EXPECT_EQ(GenerateComponentName(&owner, "Edit1Label"), "Edit1Label1");
    // The component belongs to owner, which deletes it. Its name differs from the proposed one
    // only in case and still takes number 1.
    auto* c = new TComponent(&owner);
    c->SetName("edit1label1");
    EXPECT_EQ(GenerateComponentName(&owner, "Edit1Label"), "Edit1Label2") << "names compare without case";
    // A name cannot begin with a digit. The error is caught by hand because its text is checked as
    // well as its type.
    try {
        GenerateComponentName(&owner, "1Label");
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "'1Label' is not a valid component name");
    }
}

TEST(OvcMisc, KeyboardStateAndTheMouseButtons) {
    ResetWindowManager();
    uint8_t keys[256] = {};
    SetKeyboardState(keys);
    EXPECT_EQ(GetShiftFlags(), 0);
    // The high bit of an entry means that the key is down. The flags add up: 2 for Shift, 4 for
    // Ctrl and 8 for Alt.
    keys[VK_SHIFT] = 0x80;
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    EXPECT_EQ(GetShiftFlags(), 2 | 8);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EXPECT_EQ(GetShiftFlags(), 2 | 4 | 8);
    ResetWindowManager();

    EXPECT_EQ(GetLeftButton(), VK_LBUTTON);
    // With the buttons swapped, the physical right button does the work of the left one. The
    // metric is reset afterwards so that later tests see the usual order.
    SetSystemMetric(SM_SWAPBUTTON, 1);
    EXPECT_EQ(GetLeftButton(), VK_RBUTTON);
    ResetSystemMetrics();
}

TEST(OvcMisc, NumberTextsForTheConversion) {
    // Decimal is the separator the user types, and Out is a text with a point that can be
    // converted to a number. Blanks are dropped, a missing leading zero is added and an empty text
    // becomes 0. A trailing separator goes away, as in "12,", but a point typed while the
    // separator is a comma gives "3.0".
    struct Case {
        const char* In;
        char Decimal;
        const char* Out;
    } cases[] = {{"  ", ',', "0"},          {"1,5", ',', "1.5"},  {".5", '.', "0.5"},   {"-,5", ',', "-0.5"},
                 {"12,", ',', "12"},        {"3.", ',', "3.0"},   {"-.5", '.', "-0.5"}, {" 7 ", ',', "7"},
                 {"1E5", '.', "1.00000E5"}, {"1 , 5", ',', "1.5"}};
    for (const Case& c : cases) {
        char b[64];
        // The text is rewritten in place and can grow, as 1E5 does, so it is copied into a larger
        // buffer first.
        std::strcpy(b, c.In);
        EXPECT_STREQ(FixRealPrim(b, c.Decimal), c.Out) << c.In;
    }
    // Four places hold three characters and the closing zero, so 1.00000E5 ends as 1.0.
    char small[4];
    std::strcpy(small, "1E5");
    EXPECT_STREQ(FixRealPrim(small, '.'), "1.0") << "cut to the buffer";

    char dest[16];
    // A lone line feed becomes a carriage return and line feed, while a pair already there is not
    // doubled.
    EXPECT_STREQ(FixTextBuffer("a\nb\r\nc", dest, 15), "a\r\nb\r\nc");
    // The limit counts the characters after that change, so it can fall between the two of a pair.
    EXPECT_STREQ(FixTextBuffer("a\nb", dest, 2), "a\r");
    // The size of the array also limits the copy: three places hold two characters and the closing
    // zero, although 100 are allowed.
    char two[3];
    EXPECT_STREQ(FixTextBuffer("abcdef", two, 100), "ab");
}

TEST(OvcMisc, DebugOutputGoesToStandardErrorInUtf8) {
    testing::internal::CaptureStderr();
    // The text comes in the single-byte Windows code page: \xF3 goes out as the two bytes C3 B3. A
    // line feed follows each text, and the long one is cut at 255 characters first.
    DebugOutput("Atenci\xF3n");
    DebugOutput(std::string(300, 'x'));
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Atenci\xC3\xB3n\n" + std::string(255, 'x') + "\n");
}

// --- texts cut to a width ---

class OvcMiscDrawing : public ::testing::Test {
protected:
    // A named font is set so that the helpers and the expected widths measure with the same one.
    OvcMiscDrawing() : Picture(200, 50) { Picture.Canvas()->Font()->SetName("Arial"); }
    TCanvas* C() { return Picture.Canvas(); }
    TBitmap Picture;
};

TEST_F(OvcMiscDrawing, DisplayStringsKeepTheirMinimumAndLoseTheirDotsLast) {
    const AnsiString text = "Asignaturas del curso";
    const int full = C()->TextWidth(text);
    // The third argument is the least number of characters to keep and the fourth the width in
    // pixels. A text exactly as wide as the limit still fits.
    EXPECT_EQ(GetDisplayString(C(), text, 3, full), text) << "a text that fits comes back without dots";
    // Cut to a width: the longest start that fits with the dots.
    const int max = full / 2;
    AnsiString expected = text;
    while (C()->TextWidth(expected) > max - C()->TextWidth("...")) expected.pop_back();
    EXPECT_EQ(GetDisplayString(C(), text, 3, max), expected + "...");
    // Never below the minimum: then the dots go first.
    AnsiString kept = text.substr(0, 10) + "...";
    while (C()->TextWidth(kept) > 20 && kept.size() > 10) kept.pop_back();
    // Twenty pixels are too few for ten letters of this text. The ten stay even so, and the result
    // may be wider than asked.
    EXPECT_EQ(GetDisplayString(C(), text, 10, 20), kept);
    // Narrower than the dots and no minimum: fewer than three dots.
    AnsiString tiny = GetDisplayString(C(), text, 0, C()->TextWidth("..") - 1);
    EXPECT_LT(tiny.size(), 3u);
    EXPECT_EQ(tiny, AnsiString(tiny.size(), '.'));
}

TEST_F(OvcMiscDrawing, PathsLoseTheirLeadingFoldersFirst) {
    // PathEllipsis gets no canvas. The expected widths are therefore measured on the screen in the
    // menu font, and the canvas is released at the end.
    TCanvas& M = *GetDC(nullptr);
    TFont menu;
    GetMenuFont(menu);
    M.Font()->Assign(&menu);
    const AnsiString path = "C:\\Zelmor\\datos\\curso2026\\alum.dbf";
    // A width of 0 means no limit, not an empty result.
    EXPECT_EQ(PathEllipsis(path, 0), path);
    EXPECT_EQ(PathEllipsis(path, M.TextWidth(path)), path);
    const AnsiString one = "C:\\Zelmor\\datos\\...\\alum.dbf";
    const AnsiString two = "C:\\Zelmor\\...\\alum.dbf";
    // The path with one folder replaced fits exactly. With one pixel less, the next folder to the
    // left goes too, and the drive and the file name stay.
    EXPECT_EQ(PathEllipsis(path, M.TextWidth(one)), one);
    EXPECT_EQ(PathEllipsis(path, M.TextWidth(one) - 1), two);
    // Down to the drive, and then the end is cut.
    const AnsiString drive = "C:\\...\\alum.dbf";
    AnsiString cut = drive;
    const int narrow = M.TextWidth(drive) - 10;
    while (!cut.empty() && M.TextWidth(cut + "...") > narrow) cut.pop_back();
    EXPECT_EQ(PathEllipsis(path, narrow), cut + "...");
    // A file at the root of its drive has no folder to give way: only its end is cut.
    const AnsiString root = "C:\\alumnos.dbf";
    AnsiString end = root;
    const int tight = M.TextWidth(root) - 5;
    while (!end.empty() && M.TextWidth(end + "...") > tight) end.pop_back();
    EXPECT_EQ(PathEllipsis(root, tight), end + "...");
    ReleaseDC(nullptr, &M);
}

TEST_F(OvcMiscDrawing, ButtonFramesFromOutsideIn) {
    // Frames is the number of one-pixel frames drawn. Flat buttons have one, so their Inner
    // colours are not looked at.
    struct Case {
        bool Down, Flat;
        TButtonStyle Style;
        TColor Outer[2];  // top-left, bottom-right of each frame from the outside
        TColor Inner[2];
        int Frames;
    } cases[] = {
        {false, false, bsNew, {clBtnHighlight, clWindowFrame}, {clBtnFace, clBtnShadow}, 2},
        {false, true, bsNew, {clBtnHighlight, clBtnShadow}, {}, 1},
        {true, false, bsNew, {clWindowFrame, clBtnHighlight}, {clBtnShadow, clBtnFace}, 2},
        {true, true, bsAutoDetect, {clWindowFrame, clBtnHighlight}, {}, 1},
        {false, false, bsWin31, {clWindowFrame, clWindowFrame}, {clBtnHighlight, clBtnShadow}, 2},
        {false, true, bsWin31, {clBtnHighlight, clWindowFrame}, {}, 1},
    };
    for (const Case& c : cases) {
        C()->Brush()->SetColor(clLime);
        // The area is painted again for each case, so that no frame of the previous one is left
        // and an untouched pixel shows as lime.
        C()->FillRect(TRect(0, 0, 200, 50));
        TRect inside = DrawButtonFrame(C(), TRect(10, 10, 60, 40), c.Down, c.Flat, c.Style);
        // The rectangle returned lies one pixel further in than the frames: with two of them, 10,
        // 10, 60, 40 becomes 13, 13, 57, 37.
        EXPECT_EQ(inside, TRect(10 + c.Frames + 1, 10 + c.Frames + 1, 60 - c.Frames - 1, 40 - c.Frames - 1));
        auto rgb = [](TColor X) { return static_cast<TColor>(ColorToRGB(X)); };
        EXPECT_EQ(C()->Pixel(10, 20), rgb(c.Outer[0]));
        // The right and bottom edges of a rectangle are not part of it, so the last column is 59.
        // The inner frame's bottom row is likewise 38, just above row 39.
        EXPECT_EQ(C()->Pixel(59, 20), rgb(c.Outer[1]));
        if (c.Frames == 2) {
            EXPECT_EQ(C()->Pixel(20, 11), rgb(c.Inner[0]));
            EXPECT_EQ(C()->Pixel(20, 38), rgb(c.Inner[1]));
        }
        EXPECT_EQ(C()->Pixel(30, 25), static_cast<TColor>(ColorToRGB(clLime))) << "the inside is not painted";
    }
}

TEST_F(OvcMiscDrawing, DisabledPicturesAreEmbossed) {
    TBitmap glyph(4, 4);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(TRect(0, 0, 4, 4));
    glyph.Canvas()->SetPixel(1, 1, clBlack);
    auto disabled = CreateDisabledBitmap(&glyph, clFuchsia);
    const TCanvas* d = disabled->Canvas();
    // A dark pixel is drawn in the shadow colour at its own place and in the highlight colour one
    // pixel down and to the right, so the black at 1, 1 also lights up 2, 2. The key colour turns
    // into the button face.
    EXPECT_EQ(d->Pixel(1, 1), static_cast<TColor>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(d->Pixel(2, 2), static_cast<TColor>(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(d->Pixel(0, 0), static_cast<TColor>(ColorToRGB(clBtnFace)));
    EXPECT_EQ(d->Pixel(3, 3), static_cast<TColor>(ColorToRGB(clBtnFace)));
}

TEST_F(OvcMiscDrawing, TransparentPicturesLeaveTheirKeyColourUnpainted) {
    TBitmap glyph(2, 2);
    glyph.Canvas()->SetPixel(0, 0, clRed);
    glyph.Canvas()->SetPixel(1, 0, clBlue);
    glyph.Canvas()->SetPixel(0, 1, clBlue);  // the bottom-left pixel
    glyph.Canvas()->SetPixel(1, 1, clRed);
    // clDefault takes the colour of the bottom-left pixel as the key. That pixel is blue here, so
    // both keys must give the same picture.
    for (TColor key : {TColor(clBlue), TColor(clDefault)}) {
        C()->Brush()->SetColor(clWhite);
        C()->FillRect(TRect(0, 0, 200, 50));
        DrawTransparentBitmap(C(), 10, 10, 4, 4, TRect(), &glyph, key);
        EXPECT_EQ(C()->Pixel(10, 10), static_cast<TColor>(ColorToRGB(clRed)));
        // Doubled in size, the blue pixel at 1, 0 covers columns 12 and 13 of rows 10 and 11.
        EXPECT_EQ(C()->Pixel(12, 10), static_cast<TColor>(ColorToRGB(clWhite))) << "blue stays unpainted";
        EXPECT_EQ(C()->Pixel(13, 13), static_cast<TColor>(ColorToRGB(clRed))) << "stretched to 4 x 4";
    }
    // A width and height of 0 draw the picture in its own size, so column 11 holds its second
    // pixel.
    DrawTransparentBitmap(C(), 10, 10, 0, 0, TRect(), &glyph, clNone);
    EXPECT_EQ(C()->Pixel(11, 10), static_cast<TColor>(ColorToRGB(clBlue))) << "clNone draws it opaque";

    TBitmap mask(2, 2);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(TRect(0, 0, 2, 2));
    mask.Canvas()->SetPixel(1, 1, clWhite);
    C()->Brush()->SetColor(clWhite);
    C()->FillRect(TRect(0, 0, 200, 50));
    // Black in the mask lets the source through. The source is red at 1, 1 too, so the white found
    // at 3, 3 can only come from the mask.
    TransStretchBlt(C(), 0, 0, 4, 4, glyph.Canvas(), 0, 0, 2, 2, &mask, 0, 0);
    EXPECT_EQ(C()->Pixel(1, 1), static_cast<TColor>(ColorToRGB(clRed)));
    EXPECT_EQ(C()->Pixel(3, 3), static_cast<TColor>(ColorToRGB(clWhite)))
        << "white in the mask keeps the destination";
}

TEST_F(OvcMiscDrawing, RotatedFontsAndTextMargins) {
    TFont f;
    f.SetName("Arial");
    f.SetStyle({fsBold, fsItalic});
    auto turned = CreateRotatedFont(&f, 90);
    // The angle is given in degrees, but a font's orientation is in tenths of a degree.
    EXPECT_EQ(turned->Orientation(), 900);
    EXPECT_EQ(turned->Name(), "Arial");
    EXPECT_EQ(turned->Style(), (TFontStyles{fsBold, fsItalic}));

    TTextMetric own, sys;
    C()->Font()->Assign(&f);
    C()->GetTextMetrics(own);
    TFont system;
    GetSystemFont(system);
    C()->Font()->Assign(&system);
    C()->GetTextMetrics(sys);
    // The margin is worked out from the smaller of the two font heights, so the control heights
    // below are given as T plus a few pixels.
    const int T = std::min(own.tmHeight, sys.tmHeight);
    EXPECT_EQ(GetTopTextMargin(&f, bsNone, T + 3, true), 0);
    EXPECT_EQ(GetTopTextMargin(&f, bsNone, T + 2, true), (2 - 2) / 2 - (2 & 1));
    EXPECT_EQ(GetTopTextMargin(&f, bsSingle, T + 5, true), 1);
    // Whole-number division in C++ drops towards zero, so (3 - 4) / 2 is 0 and the margin is -1: a
    // control that is too low gets a negative margin. The next line expects the same with the last
    // argument false.
    EXPECT_EQ(GetTopTextMargin(&f, bsSingle, T + 3, true), (3 - 4) / 2 - 1);
    EXPECT_EQ(GetTopTextMargin(&f, bsSingle, T + 3, false), (3 - 4) / 2 - (3 & 1));
}

}  // namespace

// The library finds its cursors among the program's resources, and says which
// one is missing.
TEST(OvcMisc, ACursorOfTheResourcesOrAClearError) {
    EXPECT_NE(LoadBaseCursor("TEE_CURSOR_HAND"), nullptr);
    // Reaching the line after the call counts as a failure, since a missing resource must end in
    // EResNotFound and its message must give the name that was asked for.
    try {
        LoadBaseCursor("OVC_NO_SUCH_CURSOR");
        ADD_FAILURE() << "a missing cursor was answered";
    } catch (const EResNotFound& E) {
        EXPECT_EQ(E.Message(), "Cursor resource OVC_NO_SUCH_CURSOR not found");
    }
}
