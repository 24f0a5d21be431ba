// Text with the pinned fonts: rectangles computed by DrawText against the
// widths and metrics the same font reports, and edges by formula.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/gfx/Bitmap.h"
#include "tests/support/FontCacheScope.h"
#include "tests/support/ReferencePicture.h"

namespace {

struct TTextFixture {
    TBitmap Bmp{200, 80};
    TCanvas& C;
    TTextMetric Tm;
    TTextFixture() : C(*Bmp.Canvas()) {
        C.Font()->SetName("Arial");
        C.Font()->SetHeight(-12);
        C.GetTextMetrics(Tm);
    }
    TRect Calc(std::string_view Text, uint32_t Flags, TRect R = {0, 0, 200, 80}) {
        C.DrawText(Text, R, Flags | DT_CALCRECT);
        return R;
    }
};

bool Touched(const TBitmap& B, const TRect& Inside, bool& Outside) {
    bool any = false;
    Outside = false;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            if (B.Surface().GetPixel(x, y) != 0xFFFFFF) {
                any = true;
                if (!PtInRect(Inside, {x, y})) Outside = true;
            }
    return any;
}

}  // namespace

TEST(Text, SubstitutesThePinnedFaces) {
    EXPECT_EQ(SubstituteFontName("Arial"), "Liberation Sans");
    EXPECT_EQ(SubstituteFontName("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(SubstituteFontName("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(SubstituteFontName("Courier New"), "Liberation Mono");
    EXPECT_EQ(SubstituteFontName("Terminal"), "DejaVu Sans Mono");
}

TEST(Text, MetricsAreConsistent) {
    TTextFixture f;
    EXPECT_EQ(f.Tm.tmHeight, f.Tm.tmAscent + f.Tm.tmDescent);
    EXPECT_GE(f.Tm.tmHeight, 12);
    EXPECT_EQ(f.Tm.tmInternalLeading, f.Tm.tmHeight - 12);
    EXPECT_GT(f.Tm.tmAveCharWidth, 0);
    EXPECT_GE(f.Tm.tmMaxCharWidth, f.C.TextWidth("W"));
    EXPECT_TRUE(f.Tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set for a variable pitch
    EXPECT_EQ(f.C.TextHeight("W"), f.Tm.tmHeight);
    EXPECT_EQ(f.C.TextWidth("ab"), f.C.TextWidth("a") + f.C.TextWidth("b"));
    int plain = f.C.TextWidth("ab");
    f.C.SetTextCharacterExtra(2);
    EXPECT_EQ(f.C.TextWidth("ab"), plain + 4);
    // A fixed-pitch face has one width for every character.
    f.C.Font()->SetName("Courier New");
    TTextMetric mono;
    f.C.GetTextMetrics(mono);
    EXPECT_FALSE(mono.tmPitchAndFamily & TMPF_FIXED_PITCH);
    f.C.SetTextCharacterExtra(0);
    EXPECT_EQ(f.C.TextWidth("iiii"), f.C.TextWidth("WWWW"));
    // Size in points at 96 pixels per inch.
    TFont font;
    font.SetSize(8);
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
}

// A face the program does not map, installed or made up, draws in its own
// proportional letters at the default or a variable pitch, and in a
// fixed-pitch face, one width for every character, when a fixed pitch is asked.
TEST(Text, AnUnmappedFaceIsMonospacedOnlyWhenAFixedPitchIsAsked) {
    for (const char* Name : {"Liberation Sans", "Fuente Inventada"})
        for (TFontPitch Pitch : {fpDefault, fpVariable, fpFixed}) {
            TTextFixture f;
            f.C.Font()->SetName(Name);
            f.C.Font()->SetPitch(Pitch);
            const bool Mono = f.C.TextWidth("iiii") == f.C.TextWidth("WWWW");
            EXPECT_EQ(Mono, Pitch == fpFixed) << Name << " pitch " << int(Pitch);
        }
}

TEST(Text, CalcRectMeasuresLinesPrefixesAndTabs) {
    TTextFixture f;
    int h = f.Tm.tmHeight;
    struct TCase {
        const char* Text;
        uint32_t Flags;
        int Width, Height;
    } cases[] = {
        {"Salir", DT_SINGLELINE, f.C.TextWidth("Salir"), h},
        {"&Salir", DT_SINGLELINE, f.C.TextWidth("Salir"), h},
        {"&Salir", DT_SINGLELINE | DT_NOPREFIX, f.C.TextWidth("&Salir"), h},
        {"A&&B", 0, f.C.TextWidth("A&B"), h},
        {"Uno\r\nDos largo", 0, f.C.TextWidth("Dos largo"), 2 * h},
        {"Uno\r\nDos", DT_SINGLELINE, f.C.TextWidth("UnoDos"), h},
        {"", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        TRect r = f.Calc(c.Text, c.Flags, {10, 20, 210, 100});
        EXPECT_EQ(r, TRect(10, 20, 10 + c.Width, 20 + c.Height)) << c.Text;
    }
    // Tabs expand to stops every eight average characters.
    TRect r = f.Calc("a\tb", DT_EXPANDTABS | DT_SINGLELINE);
    EXPECT_GE(r.Width(), 8 * f.Tm.tmAveCharWidth + f.C.TextWidth("b"));
    EXPECT_LT(r.Width(), 8 * f.Tm.tmAveCharWidth + f.C.TextWidth("b") + f.C.TextWidth(" "));
}

TEST(Text, WordBreakKeepsLinesWithinTheWidth) {
    TTextFixture f;
    const char* text = "El organizador coloca los alumnos de cada tipo en los grupos";
    int width = f.C.TextWidth("El organizador coloca");
    TRect r = f.Calc(text, DT_WORDBREAK, {0, 0, width, 0});
    EXPECT_LE(r.Width(), width);
    EXPECT_EQ(r.Height() % f.Tm.tmHeight, 0);
    EXPECT_GE(r.Height(), 3 * f.Tm.tmHeight);
    // A word longer than the line stays whole, unless the text is an edit control's.
    TRect wide = f.Calc("Supercalifragilistico", DT_WORDBREAK, {0, 0, 30, 0});
    EXPECT_EQ(wide.Width(), f.C.TextWidth("Supercalifragilistico"));
    TRect edit = f.Calc("Supercalifragilistico", DT_WORDBREAK | DT_EDITCONTROL, {0, 0, 30, 0});
    EXPECT_LE(edit.Width(), 30);
    EXPECT_GT(edit.Height(), f.Tm.tmHeight);
}

TEST(Text, EllipsisShortensTheLineToTheWidth) {
    TTextFixture f;
    int width = f.C.TextWidth("Asignaturas");
    TRect r = f.Calc("Asignaturas y divisiones", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, width, 20});
    EXPECT_LE(r.Width(), width);
    EXPECT_GE(r.Width(), width - f.C.TextWidth("W..."));
    TRect p = f.Calc("C:\\QTEMP\\datos\\alumnos.dbf", DT_SINGLELINE | DT_PATH_ELLIPSIS,
                     {0, 0, f.C.TextWidth("C:\\...\\alumnos.dbf"), 20});
    EXPECT_LE(p.Width(), f.C.TextWidth("C:\\...\\alumnos.dbf"));
    // The folders keep every letter that fits: a rectangle just as wide as
    // the shortened path shows all of it.
    const int fits = f.C.TextWidth("C:\\QTEMP\\dat...\\alumnos.dbf");
    EXPECT_EQ(
        f.Calc("C:\\QTEMP\\datos\\alumnos.dbf", DT_SINGLELINE | DT_PATH_ELLIPSIS, {0, 0, fits, 20}).Width(),
        fits);
}

TEST(Text, DrawingStaysInsideTheCalculatedRectangle) {
    for (uint32_t flags : {uint32_t(DT_LEFT), uint32_t(DT_CENTER), uint32_t(DT_RIGHT)}) {
        TTextFixture f;
        f.C.SetBkMode(TRANSPARENT);
        TRect r{5, 5, 190, 70};
        TRect calc = f.Calc("Anterior\r\nSiguiente", flags, r);
        f.C.DrawText("Anterior\r\nSiguiente", r, flags);
        int dx = flags == DT_CENTER  ? (r.Width() - calc.Width()) / 2
                 : flags == DT_RIGHT ? r.Width() - calc.Width()
                                     : 0;
        // Centred lines may sit half a pixel apart; allow one pixel around the calculated box.
        TRect inside{calc.Left + dx - 1, calc.Top, calc.Right + dx + 1, calc.Bottom};
        bool outside;
        EXPECT_TRUE(Touched(f.Bmp, inside, outside));
        EXPECT_FALSE(outside) << "flags " << flags;
    }
}

TEST(Text, ClippingKeepsTextInsideItsRectangleUnlessNoClip) {
    TTextFixture f;
    f.C.SetBkMode(TRANSPARENT);
    TRect r{10, 10, 30, 40};
    f.C.DrawText("Texto largo que no cabe", r, DT_SINGLELINE);
    bool outside;
    EXPECT_TRUE(Touched(f.Bmp, r, outside));
    EXPECT_FALSE(outside);
    f.C.DrawText("Texto largo que no cabe", r, DT_SINGLELINE | DT_NOCLIP);
    Touched(f.Bmp, r, outside);
    EXPECT_TRUE(outside);
}

// DrawText clips to its rectangle exactly: every pixel inside is what the
// unclipped text gives, every pixel outside untouched, whether the text ends
// well inside the rectangle, on its edge or a pixel past it. The edges swept
// are those that do not place the text (the right one of left-aligned text,
// the left one of right-aligned text, the bottom one of text at the top and
// the top one of text at the bottom), opaque or transparent, with and without
// an underlined prefix and a line break, and in an underlined or struck-out
// font, whose line runs the whole advance of the text past its last glyph.
TEST(Text, ClippingCutsAtTheRectangleToThePixel) {
    struct TCase {
        const char* Text;
        uint32_t Flags;
        int Mode;
        TFontStyles Style = {};
    } cases[] = {
        {"Ejemplo jq", DT_LEFT | DT_SINGLELINE, TRANSPARENT},
        {"jEjemplo", DT_RIGHT | DT_SINGLELINE, TRANSPARENT},
        {"Ejemplo jq", DT_LEFT | DT_SINGLELINE, OPAQUE},
        {"Ejemplo j", DT_RIGHT | DT_SINGLELINE | DT_BOTTOM, OPAQUE},
        {"&Ejemplo jq", DT_LEFT | DT_SINGLELINE, TRANSPARENT},
        {"&Eme", DT_LEFT | DT_SINGLELINE, TRANSPARENT},
        {"jW\r\nqy", DT_LEFT, TRANSPARENT},
        {"Ejemplo jq", DT_LEFT | DT_SINGLELINE | DT_BOTTOM, TRANSPARENT},
        {"Ejemplo l", DT_LEFT | DT_SINGLELINE, TRANSPARENT, {fsStrikeOut}},
        {"Ejemplo l", DT_LEFT | DT_SINGLELINE, TRANSPARENT, {fsUnderline}},
    };
    const TRect Base(20, 20, 180, 70);
    for (const TCase& c : cases) {
        TTextFixture probe;
        probe.C.Font()->SetStyle(c.Style);
        const TRect Calc = probe.Calc(c.Text, c.Flags, Base);
        const int X0 = (c.Flags & DT_RIGHT) ? Base.Right - Calc.Width() : Base.Left;
        const int Y0 = (c.Flags & DT_BOTTOM) ? Base.Bottom - Calc.Height() : Base.Top;
        for (bool Across : {true, false})
            for (int D = -3; D <= 3; ++D) {
                TRect R = Base;
                if (Across && (c.Flags & DT_RIGHT)) R.Left = X0 + D;
                else if (Across) R.Right = X0 + Calc.Width() + D;
                else if (c.Flags & DT_BOTTOM) R.Top = Y0 + D;
                else R.Bottom = Y0 + Calc.Height() + D;
                TTextFixture clipped, whole;
                for (TTextFixture* f : {&clipped, &whole}) {
                    f->C.Font()->SetStyle(c.Style);
                    f->C.SetBkMode(c.Mode);
                    f->C.SetBkColor(clYellow);
                }
                TRect A = R, B = R;
                clipped.C.DrawText(c.Text, A, c.Flags);
                whole.C.DrawText(c.Text, B, c.Flags | DT_NOCLIP);
                int Wrong = 0;
                for (int y = 0; y < clipped.Bmp.Height(); ++y)
                    for (int x = 0; x < clipped.Bmp.Width(); ++x) {
                        const uint32_t Want =
                            PtInRect(R, {x, y}) ? whole.Bmp.Surface().GetPixel(x, y) : 0xFFFFFFu;
                        if (clipped.Bmp.Surface().GetPixel(x, y) != Want) ++Wrong;
                    }
                EXPECT_EQ(Wrong, 0) << c.Text << " flags " << c.Flags << " mode " << c.Mode
                                    << (Across ? " across by " : " down by ") << D;
            }
    }
}

// The opaque cell behind a line reaches above its small letters. Drawn into a
// rectangle that cuts the cell but none of the letters (a grid row's text
// pushed up against the row above), the background stops at the rectangle as
// well: the row above keeps its colour. Opaque may come from a solid brush
// just given, which the canvas selects only when the text is drawn, or from
// the mode set directly after a clear brush.
TEST(Text, OpaqueCellIsCutAtTheRectangleWhereNoLetterReaches) {
    struct TCase {
        const char* What;
        std::function<void(TCanvas&)> Set;
    } cases[] = {
        {"a solid brush given after the transparent mode",
         [](TCanvas& c) {
             c.SetBkMode(TRANSPARENT);
             c.Brush()->SetColor(clYellow);
         }},
        {"the opaque mode set after a clear brush",
         [](TCanvas& c) {
             c.Brush()->SetStyle(bsClear);
             c.SetBkMode(OPAQUE);
             c.SetBkColor(clYellow);
         }},
    };
    TTextFixture probe;
    const int W = probe.C.TextWidth("ocaso"), H = probe.Tm.tmHeight;
    // The line's cell is (20, 10) to (20 + W, 10 + H); the rectangle cuts its top two rows.
    const TRect R(15, 12, 20 + W + 5, 10 + H);
    for (const TCase& c : cases) {
        TTextFixture clipped, whole;
        for (TTextFixture* f : {&clipped, &whole}) c.Set(f->C);
        TRect A = R, B = R;
        clipped.C.DrawText("ocaso", A, DT_BOTTOM | DT_SINGLELINE);
        whole.C.DrawText("ocaso", B, DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
        ASSERT_EQ(whole.Bmp.Surface().GetPixel(20, 10), 0xFFFF00u) << c.What << ": the cell reaches above";
        int Wrong = 0;
        for (int y = 0; y < clipped.Bmp.Height(); ++y)
            for (int x = 0; x < clipped.Bmp.Width(); ++x) {
                const uint32_t Want = PtInRect(R, {x, y}) ? whole.Bmp.Surface().GetPixel(x, y) : 0xFFFFFFu;
                Wrong += clipped.Bmp.Surface().GetPixel(x, y) != Want;
            }
        EXPECT_EQ(Wrong, 0) << c.What;
        EXPECT_EQ(clipped.Bmp.Surface().GetPixel(20, 12), 0xFFFF00u) << c.What << ": the cell inside";
    }
}

TEST(Text, OpaqueBackgroundFillsTheTextCell) {
    TTextFixture f;
    f.C.SetBkMode(OPAQUE);
    f.C.SetBkColor(clYellow);
    f.C.TextOut(3, 4, "Hola");
    int w = f.C.TextWidth("Hola");
    // Every pixel of the cell is either the background or the text colour.
    for (int y = 4; y < 4 + f.Tm.tmHeight; ++y)
        for (int x = 3; x < 3 + w; ++x) {
            uint32_t p = f.Bmp.Surface().GetPixel(x, y);
            EXPECT_TRUE(p == 0xFFFF00u || p == 0u) << x << "," << y;
        }
    EXPECT_EQ(f.Bmp.Surface().GetPixel(3 + w, 4), 0xFFFFFFu);
    EXPECT_EQ(f.C.PenPos(), TPoint(3 + w, 4));
}

// Turned text starts at the rectangle's corner and runs along the turned
// baseline; the accelerator's underline follows that baseline too.
TEST(Text, TurnedTextRunsFromTheCornerAlongItsBaseline) {
    auto Draw = [](std::string_view Text, int Orientation, bool ByDrawText) {
        auto B = std::make_unique<TBitmap>(120, 120);
        TCanvas& C = *B->Canvas();
        C.Font()->SetName("Arial");
        C.Font()->SetHeight(-16);
        C.Font()->SetOrientation(Orientation);
        C.SetBkMode(TRANSPARENT);
        TRect R(40, 100, 110, 110);
        if (ByDrawText) C.DrawText(Text, R, DT_NOCLIP);
        else C.TextOut(40, 100, Text);
        return B;
    };
    TTextMetric Tm;
    int Advance;
    {
        TBitmap M(1, 1);
        M.Canvas()->Font()->SetName("Arial");
        M.Canvas()->Font()->SetHeight(-16);
        M.Canvas()->GetTextMetrics(Tm);
        Advance = M.Canvas()->TextWidth("S");
    }
    auto Ink = [](const TBitmap& B) {
        std::vector<TPoint> Out;
        for (int y = 0; y < B.Height(); ++y)
            for (int x = 0; x < B.Width(); ++x)
                if (B.Surface().GetPixel(x, y) != 0xFFFFFF) Out.push_back({x, y});
        return Out;
    };
    // A quarter turn: the text goes up from (40, 100), its tops to the left.
    auto Turned = Draw("SS", 900, true);
    EXPECT_EQ(Ink(*Turned), Ink(*Draw("SS", 900, false)));
    for (TPoint P : Ink(*Turned)) {
        EXPECT_GE(P.x, 40);
        EXPECT_LT(P.x, 40 + Tm.tmHeight);
        EXPECT_LE(P.y, 100);
        EXPECT_GT(P.y, 100 - 2 * Advance - 2);
    }
    // The underline of "&S": beyond the baseline (right of it), along the first S.
    auto Marked = Draw("&SS", 900, true);
    std::vector<TPoint> Line;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (Marked->Surface().GetPixel(x, y) != Turned->Surface().GetPixel(x, y)) Line.push_back({x, y});
    ASSERT_FALSE(Line.empty());
    for (TPoint P : Line) {
        EXPECT_GE(P.x, 40 + Tm.tmAscent) << P.x << "," << P.y;
        EXPECT_LT(P.x, 40 + Tm.tmHeight) << P.x << "," << P.y;
        EXPECT_LE(P.y, 100) << P.x << "," << P.y;
        EXPECT_GT(P.y, 100 - Advance - 1) << P.x << "," << P.y;
    }
}

TEST(Text, AlignmentMovesTheReferencePoint) {
    TTextFixture f;
    f.C.SetBkMode(OPAQUE);
    f.C.SetBkColor(clBlue);
    int w = f.C.TextWidth("Zelmor");
    f.C.SetTextAlign(TA_RIGHT | TA_BASELINE);
    f.C.TextOut(100, 40, "Zelmor");
    // The cell ends at x 100 and its baseline is y 40.
    EXPECT_NE(f.Bmp.Surface().GetPixel(100 - w, 40 - f.Tm.tmAscent), 0xFFFFFFu);
    EXPECT_EQ(f.Bmp.Surface().GetPixel(100, 40), 0xFFFFFFu);
    EXPECT_EQ(f.Bmp.Surface().GetPixel(100 - w - 1, 40), 0xFFFFFFu);
    EXPECT_EQ(f.Bmp.Surface().GetPixel(100 - w, 40 - f.Tm.tmAscent - 1), 0xFFFFFFu);
}

TEST(Text, DrawTextLeavesTheCallersAlignmentInPlace) {
    // A form paints a caption with DrawText between two right-aligned
    // columns of figures; the second column must still end at its point.
    TTextFixture f;
    f.C.SetBkMode(OPAQUE);
    f.C.SetBkColor(clBlue);
    EXPECT_EQ(f.C.SetTextAlign(TA_RIGHT | TA_BASELINE), uint32_t(TA_LEFT | TA_TOP));
    TRect r{0, 60, 100, 90};
    f.C.DrawText("Zelmor", r, DT_SINGLELINE);
    EXPECT_EQ(f.C.GetTextAlign(), uint32_t(TA_RIGHT | TA_BASELINE));
    int w = f.C.TextWidth("Zelmor");
    f.C.TextOut(150, 40, "Zelmor");
    EXPECT_NE(f.Bmp.Surface().GetPixel(150 - w, 40 - f.Tm.tmAscent), 0xFFFFFFu);
    EXPECT_EQ(f.Bmp.Surface().GetPixel(150, 40), 0xFFFFFFu);
}

TEST(Text, TabbedExtentCountsFromTheStops) {
    TTextFixture f;
    int stops[] = {50, 120};
    uint32_t ext = f.C.GetTabbedTextExtent("a\tb\tc", stops);
    EXPECT_EQ(int(ext & 0xFFFF), 120 + f.C.TextWidth("c"));
    EXPECT_EQ(int(ext >> 16), f.Tm.tmHeight);
}

TEST(Text, PathOfTextFillsLikeTheGlyphs) {
    TTextFixture f;
    f.C.Font()->SetHeight(-24);
    f.C.SetBkMode(TRANSPARENT);
    f.C.BeginPath();
    f.C.TextOut(5, 5, "O");
    f.C.EndPath();
    TRegion r = f.C.PathToRegion();
    ASSERT_FALSE(r.Empty());
    TRect box = r.Box();
    // The outline of an O has a hole in its middle.
    EXPECT_FALSE(r.Contains((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
    EXPECT_TRUE(r.Contains(box.Left + 1, (box.Top + box.Bottom) / 2));
}

namespace {

// A canvas on a grey surface, and what a line of text did to it.
struct TCellFixture {
    static constexpr uint32_t Grey = 0x808080;
    TBitmap Bmp{120, 40};
    TCanvas& C;
    TCellFixture() : C(*Bmp.Canvas()) {
        Bmp.Surface().Fill(Grey);
        C.Font()->SetName("Arial");
        C.Font()->SetHeight(-12);
    }
    TRect Cell(int X, int Y, std::string_view Text) const {
        return {X, Y, X + C.TextWidth(Text), Y + C.TextHeight(Text)};
    }
    // Every pixel inside Cell is the text colour or Back, at least one of each
    // (Back may be the untouched grey); every pixel outside is grey.
    ::testing::AssertionResult Shows(const TRect& Cell, uint32_t Text, uint32_t Back) const {
        int texts = 0, backs = 0;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x) {
                uint32_t p = Bmp.Surface().GetPixel(x, y);
                if (!PtInRect(Cell, {x, y})) {
                    if (p != Grey)
                        return ::testing::AssertionFailure() << "outside the cell at " << x << "," << y;
                    continue;
                }
                if (p == Text) ++texts;
                else if (p == Back) ++backs;
                else
                    return ::testing::AssertionFailure()
                           << std::hex << p << " at " << std::dec << x << "," << y;
            }
        if (!texts || !backs)
            return ::testing::AssertionFailure() << texts << " text and " << backs << " back pixels";
        return ::testing::AssertionSuccess();
    }
};

uint32_t Px(TColor C) { return ColorRefToPixel(ColorToRGB(C)); }

}  // namespace

// A font is measured without drawing, and makes a character's glyph when
// the character is first drawn: a font at a large size costs the few
// characters it shows.
TEST(Text, AFontMakesEachGlyphWhenItsCharacterIsFirstDrawn) {
    TBitmap bmp(300, 300);
    TCanvas& c = *bmp.Canvas();
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-233);  // a size no other test draws
    const int width = c.TextWidth("Hola");
    const size_t measured = FontCacheUse().GlyphBytes;
    TTextMetric tm;
    c.GetTextMetrics(tm);
    TRect r{0, 0, 300, 300};
    c.DrawText("Hola mundo", r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(width, 0);
    EXPECT_GE(tm.tmMaxCharWidth, c.TextWidth("W"));
    EXPECT_EQ(FontCacheUse().GlyphBytes, measured) << "measuring makes no glyph";
    c.TextOut(0, 0, "o");
    const size_t o = FontCacheUse().GlyphBytes - measured;
    EXPECT_GT(o, 0u);
    c.TextOut(0, 0, "ooo");
    EXPECT_EQ(FontCacheUse().GlyphBytes, measured + o) << "a glyph is made once";
    c.TextOut(0, 0, "ol");
    EXPECT_GT(FontCacheUse().GlyphBytes, measured + o);
}

namespace {

// The picture of a word in Font.
TSurface Word(TFont& Font) {
    TBitmap b(120, 60);
    b.Canvas()->Font()->Assign(&Font);
    b.Canvas()->TextOut(2, 2, "Mundo");
    return b.Surface();
}

}  // namespace

// The cache keeps the latest fonts within its bounds and gives back the
// rest, by their number and by the bytes of their glyphs; a font that a font
// object holds stays, and draws as it did.
TEST(Text, TheFontCacheKeepsTheLatestFontsWithinItsBounds) {
    TFont held;
    held.SetName("Times New Roman");
    held.SetHeight(-31);
    held.Resource();
    const TSurface before = Word(held);
    TBitmap bmp(200, 200);
    TCanvas& c = *bmp.Canvas();
    c.Font()->SetName("Arial");
    {
        TFontCacheScope bounds({8, size_t{1} << 30});
        EXPECT_LE(FontCacheUse().Cached, 8u);
        // The fonts alive that the cache does not hold, and the held one
        // once the cache gives it back.
        const size_t others = FontCacheUse().Fonts - FontCacheUse().Cached + 1;
        int first = 0;
        for (int k = 0; k < 40; ++k) {
            c.Font()->SetHeight(-(20 + k));
            c.TextOut(0, 0, "x");
            if (k == 0) first = c.TextWidth("x");
            EXPECT_LE(FontCacheUse().Cached, 8u) << k;
            EXPECT_LE(FontCacheUse().Fonts, 8u + others) << k;
        }
        // A font the cache gave back is made again when asked for.
        c.Font()->SetHeight(-20);
        EXPECT_EQ(c.TextWidth("x"), first);
    }
    {
        // Glyphs of more bytes than the bound: each font made gives back
        // those made before it that nothing holds.
        TFontCacheScope bounds({256, 1});
        for (int k = 0; k < 5; ++k) {
            c.Font()->SetHeight(-(60 + k));
            c.TextOut(0, 0, "W");
            if (k > 0) {
                EXPECT_EQ(FontCacheUse().Cached, 1u) << k;
            }
        }
    }
    EXPECT_TRUE(SamePicture(Word(held), before));
}

TEST(CanvasText, TextOutDrawsInTheFontColourOnTheBrush) {
    struct TCase {
        TBrushStyle Style;
        TColor Brush, Font;
        uint32_t Back;  // what the cell shows behind the text
    } cases[] = {
        {bsSolid, clYellow, clRed, Px(clYellow)},
        {bsSolid, clBtnFace, clNavy, Px(clBtnFace)},  // system colours resolved
        {bsClear, clYellow, clBlue, TCellFixture::Grey},
        {bsCross, clYellow, clBlue, TCellFixture::Grey},  // any pattern but solid leaves the background
    };
    for (const TCase& c : cases) {
        TCellFixture f;
        f.C.Brush()->SetColor(c.Brush);
        f.C.Brush()->SetStyle(c.Style);
        f.C.Font()->SetColor(c.Font);
        f.C.TextOut(3, 4, "Hola");
        EXPECT_TRUE(f.Shows(f.Cell(3, 4, "Hola"), Px(c.Font), c.Back)) << "brush style " << int(c.Style);
    }
}

TEST(CanvasText, TextRectFillsItsRectangleUnlessTheBrushIsClear) {
    for (TBrushStyle style : {bsSolid, bsClear}) {
        TCellFixture f;
        f.C.Brush()->SetColor(clAqua);
        f.C.Brush()->SetStyle(style);
        f.C.Font()->SetColor(clMaroon);
        // The text runs past the rectangle's right edge and is cut there.
        TRect r{10, 5, 10 + f.C.TextWidth("Grupo") - 3, 30};
        f.C.TextRect(r, 12, 8, "Grupo");
        TRect cell = f.Cell(12, 8, "Grupo");
        EXPECT_TRUE(f.Shows(style == bsSolid ? r : TRect{12, 8, r.Right, cell.Bottom}, Px(clMaroon),
                            style == bsSolid ? Px(clAqua) : TCellFixture::Grey))
            << "brush style " << int(style);
    }
}

// The canvas is also the device context of the direct calls: a colour set
// directly holds until the font or the brush changes, which selects it anew.
TEST(CanvasText, DirectColoursHoldUntilTheFontOrBrushChanges) {
    enum TCall { Out, Ext, Draw };
    struct TCase {
        const char* Name;
        std::function<void(TCanvas&)> Set;
        TCall Call;
        TColor Text;
        uint32_t Back;
    } cases[] = {
        {"direct colour after the font",
         [](TCanvas& c) {
             c.Font()->SetColor(clRed);
             c.SetTextColor(clBlue);
         },
         Ext, clBlue, Px(clWhite)},
        {"direct colour kept by TextOut",
         [](TCanvas& c) {
             c.Font()->SetColor(clRed);
             c.SetTextColor(clBlue);
         },
         Out, clBlue, Px(clWhite)},
        {"font after the direct colour",
         [](TCanvas& c) {
             c.SetTextColor(clBlue);
             c.Font()->SetColor(clRed);
         },
         Out, clRed, Px(clWhite)},
        {"transparent mode after the brush",
         [](TCanvas& c) {
             c.Brush()->SetColor(clYellow);
             c.SetBkMode(TRANSPARENT);
         },
         Out, clWindowText, TCellFixture::Grey},
        {"brush after the transparent mode",
         [](TCanvas& c) {
             c.SetBkMode(TRANSPARENT);
             c.Brush()->SetColor(clYellow);
         },
         Out, clWindowText, Px(clYellow)},
        {"direct colours in DrawText",
         [](TCanvas& c) {
             c.Font()->SetColor(clRed);
             c.SetTextColor(clGreen);
             c.SetBkColor(clSilver);
         },
         Draw, clGreen, Px(clSilver)},
        {"Refresh selects the font and brush again",
         [](TCanvas& c) {
             c.SetTextColor(clBlue);
             c.SetBkMode(TRANSPARENT);
             c.Refresh();
         },
         Out, clWindowText, Px(clWhite)},
        {"RestoreDC brings back a direct colour",
         [](TCanvas& c) {
             c.SetTextColor(clBlue);
             int saved = c.SaveDC();
             c.Font()->SetColor(clRed);
             c.RestoreDC(saved);
         },
         Out, clBlue, Px(clWhite)},
    };
    for (const TCase& c : cases) {
        TCellFixture f;
        c.Set(f.C);
        TRect r = f.Cell(3, 4, "Hola");
        if (c.Call == Out) f.C.TextOut(3, 4, "Hola");
        else if (c.Call == Ext) f.C.ExtTextOut(3, 4, 0, nullptr, "Hola");
        else f.C.DrawText("Hola", r, DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_TRUE(f.Shows(f.Cell(3, 4, "Hola"), Px(c.Text), c.Back)) << c.Name;
    }
}

// Opaque text sits on the colour of what was set last: a brush given after
// SetBkColor puts its own colour behind the text, a SetBkColor after the brush
// holds over it, and a text drawn in between changes neither. A grid that
// paints a selected row with a brush and a highlighted cell with SetBkColor
// relies on both, with every call that draws text.
TEST(CanvasText, OpaqueTextSitsOnTheBackgroundSetLast) {
    enum TCall { Out, Ext, Draw, Rect };
    struct TCase {
        const char* Name;
        std::function<void(TCanvas&)> Set;
        TColor Back;
    } cases[] = {
        {"SetBkColor after the brush",
         [](TCanvas& c) {
             c.Brush()->SetColor(clYellow);
             c.SetBkColor(clSilver);
         },
         clSilver},
        {"the brush after SetBkColor",
         [](TCanvas& c) {
             c.SetBkColor(clSilver);
             c.Brush()->SetColor(clYellow);
         },
         clYellow},
        {"the brush, a text drawn with it, and another",
         [](TCanvas& c) {
             c.SetBkColor(clSilver);
             c.Brush()->SetColor(clYellow);
             TRect r{3, 4, 100, 30};
             c.DrawText("Hola", r, DT_SINGLELINE | DT_NOPREFIX);
         },
         clYellow},
    };
    for (const TCase& c : cases)
        for (TCall call : {Out, Ext, Draw, Rect}) {
            TCellFixture f;
            c.Set(f.C);
            TRect r = f.Cell(3, 4, "Hola");
            if (call == Out) f.C.TextOut(3, 4, "Hola");
            else if (call == Ext) f.C.ExtTextOut(3, 4, 0, nullptr, "Hola");
            else if (call == Draw) f.C.DrawText("Hola", r, DT_SINGLELINE | DT_NOPREFIX);
            else f.C.TextRect(r, 3, 4, "Hola");
            EXPECT_TRUE(f.Shows(f.Cell(3, 4, "Hola"), Px(clWindowText), Px(c.Back)))
                << c.Name << ", call " << call;
        }
}

TEST(CanvasText, ColourReadersSeeTheSelectedFontAndBrush) {
    TCellFixture f;
    f.C.SetTextColor(clBlue);
    f.C.Font()->SetColor(clRed);
    f.C.Brush()->SetStyle(bsClear);
    EXPECT_EQ(f.C.GetTextColor(), ColorToRGB(clRed));
    EXPECT_EQ(f.C.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(f.C.SetTextColor(clBlue), ColorToRGB(clRed));
    EXPECT_EQ(f.C.GetTextColor(), ColorToRGB(clBlue));
}

TEST(Edge, RaisedAndSunkenEdgesFollowTheirColours) {
    auto px = [](int idx) { return ColorRefToPixel(GetSysColor(idx)); };
    struct TCase {
        uint32_t Edge;
        int OuterTL, OuterBR, InnerTL, InnerBR;
    } cases[] = {
        {EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
        {EDGE_ETCHED, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {EDGE_BUMP, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    for (const TCase& c : cases) {
        TBitmap b(8, 7);
        b.Surface().Fill(0x123456);
        TRect r{0, 0, 8, 7};
        b.Canvas()->DrawEdge(r, c.Edge, BF_RECT | BF_ADJUST | BF_MIDDLE);
        EXPECT_EQ(r, TRect(2, 2, 6, 5));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 8; ++x) {
                // Ring k holds the pixels k steps in; bottom and right sides own the corners they share.
                int ring = std::min({x, y, 7 - x, 6 - y});
                uint32_t expected;
                bool br = x == 7 - ring || y == 6 - ring;
                if (ring == 0) expected = br ? px(c.OuterBR) : px(c.OuterTL);
                else if (ring == 1) expected = br ? px(c.InnerBR) : px(c.InnerTL);
                else expected = px(COLOR_BTNFACE);
                EXPECT_EQ(b.Surface().GetPixel(x, y), expected)
                    << "edge " << c.Edge << " at " << x << "," << y;
            }
    }
}

TEST(Edge, SelectedSidesOnlyAndFlatLook) {
    TBitmap b(6, 6);
    b.Surface().Fill(0x123456);
    TRect r{0, 0, 6, 6};
    b.Canvas()->DrawEdge(r, BDR_SUNKENOUTER, BF_BOTTOM | BF_FLAT | BF_ADJUST);
    EXPECT_EQ(r, TRect(0, 0, 6, 5));
    EXPECT_EQ(b.Surface().GetPixel(3, 5), ColorRefToPixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(b.Surface().GetPixel(0, 0), 0x123456u);
    EXPECT_EQ(b.Surface().GetPixel(5, 4), 0x123456u);
}

// A radio or check box given a rectangle that is not square is drawn in the
// square of its shorter side, in the middle of it: the same picture as when
// given that square, and nothing painted beside it.
TEST(FrameControl, ABoxInALongRectangleIsTheBoxOfTheSquareInItsMiddle) {
    struct TCase {
        const char* Name;
        uint32_t State;
        TRect Long, Square;
    };
    const TCase cases[] = {
        {"radio, wide", DFCS_BUTTONRADIO, {2, 3, 32, 16}, {10, 3, 23, 16}},
        {"radio, tall", DFCS_BUTTONRADIO | DFCS_CHECKED, {4, 1, 17, 31}, {4, 9, 17, 22}},
        {"check box, wide", DFCS_BUTTONCHECK | DFCS_CHECKED, {2, 3, 32, 16}, {10, 3, 23, 16}},
        {"check box, tall", DFCS_BUTTONCHECK, {4, 1, 17, 31}, {4, 9, 17, 22}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TBitmap inLong(40, 40), inSquare(40, 40);
        inLong.Surface().Fill(0x123456);
        inSquare.Surface().Fill(0x123456);
        TRect r = k.Long, s = k.Square;
        ASSERT_TRUE(inLong.Canvas()->DrawFrameControl(r, DFC_BUTTON, k.State));
        ASSERT_TRUE(inSquare.Canvas()->DrawFrameControl(s, DFC_BUTTON, k.State));
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                differing += inLong.Surface().GetPixel(x, y) != inSquare.Surface().GetPixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_NE(inSquare.Surface().GetPixel((s.Left + s.Right) / 2, s.Top + 1), 0x123456u)
            << "the box is drawn";
    }
}

// Frame controls and text have no formula; their looks are kept as a
// reference picture. TickTheSecondBox false draws the picture a box that
// lost its tick would give.
void DrawFrameControlsAndText(TBitmap& b, bool TickTheSecondBox = true) {
    b.Surface().Fill(ColorRefToPixel(GetSysColor(COLOR_BTNFACE)));
    TCanvas& c = *b.Canvas();
    struct TControl {
        TRect R;
        uint32_t Type, State;
    } controls[] = {
        {{2, 2, 17, 17}, DFC_BUTTON, DFCS_BUTTONCHECK},
        {{20, 2, 35, 17}, DFC_BUTTON, DFCS_BUTTONCHECK | (TickTheSecondBox ? DFCS_CHECKED : 0u)},
        {{38, 2, 53, 17}, DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED},
        {{56, 2, 71, 17}, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
        {{74, 2, 87, 15}, DFC_BUTTON, DFCS_BUTTONRADIO},
        {{92, 2, 105, 15}, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
        {{110, 2, 126, 18}, DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
        {{130, 2, 146, 18}, DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED},
        {{150, 2, 166, 18}, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},
        {{2, 22, 60, 44}, DFC_BUTTON, DFCS_BUTTONPUSH},
        {{64, 22, 122, 44}, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
    };
    for (auto& k : controls) c.DrawFrameControl(k.R, k.Type, k.State);
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-12);
    c.Font()->SetStyle({fsBold});
    c.SetBkMode(TRANSPARENT);
    TRect t{2, 22, 60, 44};
    c.DrawText("&Salir", t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c.Font()->SetStyle({});
    c.Font()->SetName("MS Sans Serif");
    c.Font()->SetHeight(-11);
    c.TextOut(126, 26, "Atenci\xF3n");
    c.Font()->SetName("Courier New");
    c.Font()->SetOrientation(900);
    c.TextOut(164, 58, "1A");
}

const std::string ControlsPicture = std::string(ZELMOR_SOURCE_DIR) + "/tests/gfx/reference/controls.png";

TEST(Reference, FrameControlsAndTextMatchTheirImages) {
    TBitmap b(180, 60);
    DrawFrameControlsAndText(b);
    EXPECT_TRUE(MatchesReferencePicture(b.Surface(), ControlsPicture));
}

// A check box without its tick differs from the reference in a few dozen
// pixels, far fewer than one in a hundred: only an exact comparison sees it.
TEST(Reference, APictureThatLostATickDoesNotMatch) {
    TBitmap ticked(180, 60), unticked(180, 60);
    DrawFrameControlsAndText(ticked);
    DrawFrameControlsAndText(unticked, false);
    int differing = 0;
    for (int y = 0; y < ticked.Height(); ++y)
        for (int x = 0; x < ticked.Width(); ++x) {
            if (ticked.Surface().GetPixel(x, y) == unticked.Surface().GetPixel(x, y)) continue;
            ++differing;
            EXPECT_TRUE(PtInRect(TRect(20, 2, 35, 17), TPoint(x, y))) << x << ", " << y;
        }
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, ticked.Width() * ticked.Height() / 100);
    EXPECT_FALSE(SamePicture(LoadSurfaceFromPng(ControlsPicture), unticked.Surface()));
    EXPECT_TRUE(SamePicture(ticked.Surface(), ticked.Surface()));
    TBitmap narrower(179, 60);
    DrawFrameControlsAndText(narrower);
    EXPECT_FALSE(SamePicture(ticked.Surface(), narrower.Surface())) << "a picture of another size";
}

// A grid hands its cells' fonts to one canvas in turn: a font that differs
// from the canvas's only by its turn is drawn turned.
TEST(Text, AFontAssignedThatDiffersOnlyInItsTurnIsDrawnTurned) {
    TBitmap B(120, 120);
    TCanvas& C = *B.Canvas();
    C.Font()->SetName("Arial");
    C.Font()->SetHeight(-16);
    C.SetBkMode(TRANSPARENT);
    C.TextOut(0, 0, "SSSS");
    TTextMetric Tm;
    C.GetTextMetrics(Tm);
    B.Surface().Fill(0xFFFFFF);
    TFont Turned;
    Turned.Assign(C.Font());
    Turned.SetOrientation(900);
    C.Font()->Assign(&Turned);
    C.TextOut(40, 100, "SSSS");
    int Inked = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (B.Surface().GetPixel(x, y) != 0xFFFFFF) {
                ++Inked;
                EXPECT_TRUE(x >= 40 && x < 40 + Tm.tmHeight && y <= 100) << x << "," << y;
            }
    EXPECT_GT(Inked, 0);
}

namespace {

// The fixture with an opaque blue background: each line's cell shows as
// blue wherever its characters leave it.
struct TOpaqueCells : TTextFixture {
    TOpaqueCells() {
        C.SetBkMode(OPAQUE);
        C.SetBkColor(clBlue);
    }
    bool Blue(int X, int Y) const { return Bmp.Surface().GetPixel(X, Y) == 0x0000FF; }
    bool White(int X, int Y) const { return Bmp.Surface().GetPixel(X, Y) == 0xFFFFFF; }
};

}  // namespace

TEST(Text, CalcRectBreaksAndShortensExactlyAtTheWidth) {
    TTextFixture f;
    int h = f.Tm.tmHeight;
    auto w = [&](const char* Text) { return f.C.TextWidth(Text); };
    struct TCase {
        const char* What;
        const char* Text;
        uint32_t Flags;
        int Limit, Width, Height;
    } cases[] = {
        {"words that fill the line exactly stay on it", "aa bb c", DT_WORDBREAK, w("aa bb"), w("aa bb"),
         2 * h},
        {"the spaces where a line breaks are not part of it", "WW  i", DT_WORDBREAK, w("WW") + 1, w("WW"),
         2 * h},
        {"an edit control breaks a word at every character when none fits", "abc",
         DT_WORDBREAK | DT_EDITCONTROL, 1, std::max({w("a"), w("b"), w("c")}), 3 * h},
        {"a text that fits exactly keeps its end", "Zelmor", DT_SINGLELINE | DT_END_ELLIPSIS, w("Zelmor"),
         w("Zelmor"), h},
        {"a shortened text keeps every letter that fits exactly with its dots", "Asignaturas",
         DT_SINGLELINE | DT_END_ELLIPSIS, w("Asig..."), w("Asig..."), h},
    };
    for (const TCase& c : cases) {
        TRect r = f.Calc(c.Text, c.Flags, {0, 0, c.Limit, 0});
        EXPECT_EQ(r, TRect(0, 0, c.Width, c.Height)) << c.What;
    }
    // Margins widen the calculated rectangle on their own sides.
    TDrawTextParams params;
    params.iLeftMargin = 3;
    params.iRightMargin = 5;
    TRect r{10, 20, 200, 80};
    f.C.DrawTextEx("Zelmor", r, DT_SINGLELINE | DT_CALCRECT, &params);
    EXPECT_EQ(r, TRect(10, 20, 10 + 3 + w("Zelmor") + 5, 20 + h));
    EXPECT_EQ(params.uiLengthDrawn, 6);
    // A path too long even with its folders left out loses its end too.
    const int narrow = w("C:\\...\\alu...");
    TRect p = f.Calc("C:\\QTEMP\\datos\\alumnos.dbf", DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS,
                     {0, 0, narrow, 0});
    EXPECT_LE(p.Width(), narrow);
    EXPECT_GT(p.Width(), 0);
}

TEST(Text, ASingleLineSitsInItsRectangleByTheFlags) {
    // The rectangle is seven pixels taller than a line: centred, the line
    // starts three below its top.
    const int extra = 7;
    struct TCase {
        uint32_t Flags;
        int Top;  // of the line, from the rectangle's top
    } cases[] = {{DT_TOP, 0}, {DT_VCENTER, extra / 2}, {DT_BOTTOM, extra}};
    for (const TCase& c : cases) {
        TOpaqueCells f;
        TRect r{10, 10, 110, 10 + f.Tm.tmHeight + extra};
        f.C.DrawText(" x", r, DT_SINGLELINE | c.Flags);
        const int top = 10 + c.Top;
        EXPECT_TRUE(f.White(11, top - 1)) << c.Flags;
        EXPECT_TRUE(f.Blue(11, top)) << c.Flags;
        EXPECT_TRUE(f.Blue(11, top + f.Tm.tmHeight - 1)) << c.Flags;
        EXPECT_TRUE(f.White(11, top + f.Tm.tmHeight)) << c.Flags;
    }
    // Right aligned, the line's cell ends at the rectangle's right edge.
    TOpaqueCells f;
    TRect r{10, 10, 110, 40};
    f.C.DrawText("x ", r, DT_SINGLELINE | DT_RIGHT);
    EXPECT_TRUE(f.Blue(109, 11));
    EXPECT_TRUE(f.White(110, 11));
}

TEST(Text, TextOutAlignsItsCellAndMovesThePenAsAsked) {
    {
        // The cell's bottom row is the one above the reference point.
        TOpaqueCells f;
        f.C.SetTextAlign(TA_BOTTOM);
        f.C.TextOut(20, 50, " x");
        EXPECT_TRUE(f.Blue(21, 49));
        EXPECT_TRUE(f.White(21, 50));
        EXPECT_TRUE(f.Blue(21, 50 - f.Tm.tmHeight));
        EXPECT_TRUE(f.White(21, 49 - f.Tm.tmHeight));
    }
    {
        // Centred: half the width each side of the point, a half pixel rounded away from it.
        TOpaqueCells f;
        f.C.SetTextAlign(TA_CENTER);
        const int w = f.C.TextWidth(" x "), left = int(std::lround(100 - w / 2.0));
        f.C.TextOut(100, 10, " x ");
        EXPECT_TRUE(f.White(left - 1, 11));
        EXPECT_TRUE(f.Blue(left, 11));
        EXPECT_TRUE(f.Blue(left + w - 1, 11));
        EXPECT_TRUE(f.White(left + w, 11));
    }
    {
        // Without the current position the pen goes to the end of the text.
        TTextFixture f;
        f.C.TextOut(5, 6, "ab");
        EXPECT_EQ(f.C.PenPos(), TPoint(5 + f.C.TextWidth("ab"), 6));
    }
    {
        // With it, the text starts at the pen and moves it on; aligned right
        // it ends at the pen and moves it back.
        TOpaqueCells f;
        const int w = f.C.TextWidth(" x");
        f.C.SetTextAlign(TA_UPDATECP);
        f.C.MoveTo(30, 20);
        f.C.TextOut(0, 0, " x");
        EXPECT_TRUE(f.White(29, 21));
        EXPECT_TRUE(f.Blue(30, 21));
        EXPECT_EQ(f.C.PenPos(), TPoint(30 + w, 20));
        f.C.SetTextAlign(TA_UPDATECP | TA_RIGHT);
        f.C.SetBkColor(clRed);
        f.C.TextOut(0, 0, " x");
        EXPECT_EQ(f.Bmp.Surface().GetPixel(30, 21), 0xFF0000u);
        EXPECT_EQ(f.C.PenPos(), TPoint(30, 20));
        // Centred on the pen, it leaves the pen where it is.
        f.C.SetTextAlign(TA_UPDATECP | TA_CENTER);
        f.C.TextOut(0, 0, " x");
        EXPECT_EQ(f.C.PenPos(), TPoint(30, 20));
    }
    {
        // A mapping that runs right to left reads left alignment as right:
        // the cell ends at the point.
        TOpaqueCells f;
        const int w = f.C.TextWidth(" x");
        f.C.SetMapMode(MM_ANISOTROPIC);
        f.C.SetWindowOrg({200, 0});
        f.C.SetViewportExt({200, 80});
        f.C.SetWindowExt({-200, 80});
        f.C.TextOut(100, 10, " x");  // device x 100
        EXPECT_TRUE(f.White(100, 11));
        EXPECT_TRUE(f.Blue(99, 11));
        EXPECT_TRUE(f.Blue(100 - w, 11));
        EXPECT_TRUE(f.White(99 - w, 11));
    }
}

TEST(Text, TabsGoToTheNextStopBeyondTheText) {
    TTextFixture f;
    auto w = [&](const char* Text) { return f.C.TextWidth(Text); };
    auto extent = [&](const char* Text, std::initializer_list<int> Stops) {
        return int(f.C.GetTabbedTextExtent(Text, std::span<const int>(Stops.begin(), Stops.size())) & 0xFFFF);
    };
    ASSERT_LT(w("a"), 8 * f.Tm.tmAveCharWidth);
    // No stops: every eight average characters.
    EXPECT_EQ(extent("a\tb", {}), 8 * f.Tm.tmAveCharWidth + w("b"));
    // A stop right where the text ends is not the next one.
    EXPECT_EQ(extent("a\tb", {w("a"), 120}), 120 + w("b"));
    // Past the last stop, the stops go on at the last one's distance.
    const int x = w("aaaaaaaaaa");
    ASSERT_GT(x, 50);
    ASSERT_NE(x % 50, 0);
    EXPECT_EQ(extent("aaaaaaaaaa\tb", {20, 50}), (x / 50 + 1) * 50 + w("b"));
    // A stop counts by its distance, whatever its sign: one stop alone repeats too.
    EXPECT_EQ(extent("a\tb", {-50}), 50 + w("b"));
    EXPECT_EQ(extent("aaaaaaaaaa\tb", {-50}), (x / 50 + 1) * 50 + w("b"));
    // TabbedTextOut answers the width it drew from where it started, and the height.
    const int stops[] = {50};
    ASSERT_LT(w("a"), 50);
    const int32_t drawn = f.C.TabbedTextOut(30, 10, "a\tb", stops, 30);
    EXPECT_EQ(drawn & 0xFFFF, 50 + w("b"));
    EXPECT_EQ(drawn >> 16, f.Tm.tmHeight);
}

TEST(Text, AFontOfNoHeightIsEightPointsAndAPositiveHeightIsTheCell) {
    TBitmap b(1, 1);
    TCanvas& c = *b.Canvas();
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-11);  // 8 points at 96 pixels per inch
    TTextMetric eight;
    c.GetTextMetrics(eight);
    const int width = c.TextWidth("Zelmor");
    c.Font()->SetHeight(0);
    TTextMetric none;
    c.GetTextMetrics(none);
    EXPECT_EQ(none.tmHeight, eight.tmHeight);
    EXPECT_EQ(c.TextWidth("Zelmor"), width);
    EXPECT_EQ(none.tmCharSet, ANSI_CHARSET) << "the default character set is the Windows one";
    c.Font()->SetHeight(20);
    TTextMetric cell;
    c.GetTextMetrics(cell);
    EXPECT_EQ(cell.tmHeight, 20);
}

TEST(Text, TheBackgroundIsTheOpaqueRectangleWhenGivenElseTheCell) {
    TOpaqueCells f;
    TRect r{10, 10, 14, 14};
    f.C.ExtTextOut(10, 10, ETO_OPAQUE, &r, "WWW", {});
    for (int y = 0; y < f.Bmp.Height(); ++y)
        for (int x = 0; x < f.Bmp.Width(); ++x)
            if (f.Blue(x, y)) {
                EXPECT_TRUE(PtInRect(r, {x, y})) << x << "," << y;
            }
    EXPECT_TRUE(f.Blue(10, 10) || f.Blue(11, 10));
    // A rectangle only to clip to leaves the cell its background.
    TOpaqueCells g;
    TRect clip{0, 0, 100, 40};
    g.C.ExtTextOut(10, 10, ETO_CLIPPED, &clip, " x", {});
    EXPECT_TRUE(g.White(9, 11));
    EXPECT_TRUE(g.Blue(10, 11));
    EXPECT_TRUE(g.Blue(10, 10 + g.Tm.tmHeight - 1));
}

TEST(Text, GivenAdvancesAreScaledByTheMapping) {
    TOpaqueCells f;
    f.C.SetMapMode(MM_ANISOTROPIC);
    f.C.SetWindowExt({1, 1});
    f.C.SetViewportExt({2, 1});
    const int dx[] = {10, 10};
    f.C.ExtTextOut(0, 0, 0, nullptr, "  ", dx);
    EXPECT_TRUE(f.Blue(39, 1));
    EXPECT_TRUE(f.White(40, 1));
}

TEST(Text, AChildWindowsTextIsClippedToWhatShowsOfIt) {
    // A child window 30 pixels down, of which the first 10 rows show.
    TTextFixture f;
    f.C.SetBkMode(TRANSPARENT);
    f.C.SetDeviceOrigin({0, 30});
    TRegion visible(TRect{0, -30, 200, 10});
    f.C.SetDeviceClip(&visible);
    f.C.TextOut(5, 2, "Zelmor");
    bool above = false;
    for (int y = 0; y < f.Bmp.Height(); ++y)
        for (int x = 0; x < f.Bmp.Width(); ++x)
            if (f.Bmp.Surface().GetPixel(x, y) != 0xFFFFFF) {
                EXPECT_LT(y, 40) << x << "," << y;
                above = true;
            }
    EXPECT_TRUE(above);
}

TEST(Text, PrefixMarksOnlyUnderlineACharacterThatIsShown) {
    // Each text draws as the plain one drawn without prefixes.
    TTextFixture measure;
    const int ellipsis = measure.C.TextWidth("Zelm...");
    struct TCase {
        const char* What;
        const char* Text;
        uint32_t Flags;
        const char* Plain;
        int Width;
    } cases[] = {
        {"a doubled ampersand is one, not underlined", "A&&B", DT_SINGLELINE, "A&B", 200},
        {"a hidden prefix draws no line", "&Salir", DT_SINGLELINE | DT_HIDEPREFIX, "Salir", 200},
        {"a marked character cut by the ellipsis takes its line with it", "Zelm&or",
         DT_SINGLELINE | DT_END_ELLIPSIS, "Zelmor", ellipsis},
    };
    for (const TCase& c : cases) {
        TTextFixture a, b;
        a.C.SetBkMode(TRANSPARENT);
        b.C.SetBkMode(TRANSPARENT);
        TRect ra{0, 0, c.Width, 40}, rb = ra;
        a.C.DrawText(c.Text, ra, c.Flags);
        b.C.DrawText(c.Plain, rb, c.Flags | DT_NOPREFIX);
        EXPECT_TRUE(SamePicture(a.Bmp.Surface(), b.Bmp.Surface())) << c.What;
    }
}

TEST(Text, ClippedTextStaysInsideTheCanvasClipToo) {
    TTextFixture f;
    f.C.SetBkMode(TRANSPARENT);
    f.C.IntersectClipRect(0, 0, 50, 80);
    TRect r{40, 10, 150, 40};
    f.C.ExtTextOut(40, 10, ETO_CLIPPED, &r, "WWWWWW", {});
    bool any = false;
    for (int y = 0; y < f.Bmp.Height(); ++y)
        for (int x = 0; x < f.Bmp.Width(); ++x)
            if (f.Bmp.Surface().GetPixel(x, y) != 0xFFFFFF) {
                any = true;
                EXPECT_LT(x, 50) << x << "," << y;
            }
    EXPECT_TRUE(any);
}

TEST(Text, TheOpaqueAndClipRectanglesHoldUnderAMappingThatRunsBackwards) {
    // Each mapping puts its logical rectangle on the device rectangle
    // {60, 20, 100, 50}, turned round: a report laid out upwards or a
    // right-to-left form still gets its cell filled and its text cut there.
    const TRect device{60, 20, 100, 50};
    struct TCase {
        const char* What;
        TPoint Org;
        TSize Ext;
        TRect Logical;
    } cases[] = {
        {"right to left", {200, 0}, {-200, 80}, {100, 20, 140, 50}},
        {"bottom to top", {0, 80}, {200, -80}, {60, 30, 100, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto mapped = [&](TOpaqueCells& f) {
            f.C.SetMapMode(MM_ANISOTROPIC);
            f.C.SetWindowOrg(c.Org);
            f.C.SetViewportExt({200, 80});
            f.C.SetWindowExt(c.Ext);
        };
        auto onlyInside = [&](const TOpaqueCells& f) {
            int blue = 0;
            for (int y = 0; y < f.Bmp.Height(); ++y)
                for (int x = 0; x < f.Bmp.Width(); ++x)
                    if (!f.White(x, y)) {
                        EXPECT_TRUE(PtInRect(device, {x, y})) << x << "," << y;
                        blue += f.Blue(x, y);
                    }
            return blue;
        };
        TOpaqueCells opaque;
        mapped(opaque);
        opaque.C.ExtTextOut(c.Logical.Left, c.Logical.Top, ETO_OPAQUE, &c.Logical, "", {});
        EXPECT_EQ(onlyInside(opaque), device.Width() * device.Height());

        // A long opaque line from the middle of the rectangle is cut at its edges.
        TOpaqueCells clipped;
        mapped(clipped);
        const TPoint mid{(c.Logical.Left + c.Logical.Right) / 2, (c.Logical.Top + c.Logical.Bottom) / 2};
        clipped.C.ExtTextOut(mid.x, mid.y, ETO_CLIPPED, &c.Logical, "WWWWWWWWWWWW", {});
        EXPECT_GT(onlyInside(clipped), 0);
    }
}

// The widest character a font reports is sought over the whole code page: a
// field sized by it holds any one character a user types, the per-mille sign,
// the dash and the ligatures beyond the plain letters included.
TEST(Text, TheWidestCharacterCountsTheLettersAndSignsBeyondPlainAscii) {
    TBitmap bmp(10, 10);
    TCanvas& c = *bmp.Canvas();
    for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
        c.Font()->SetName(name);
        c.Font()->SetHeight(-40);
        TTextMetric tm;
        c.GetTextMetrics(tm);
        for (const char* wide : {"W", "M", "@", "\x89", "\x97", "\xC6", "\x8C", "\xBE"})
            EXPECT_GE(tm.tmMaxCharWidth, c.TextWidth(wide)) << name << " " << int(uint8_t(wide[0]));
    }
}
