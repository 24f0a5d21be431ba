/*
 * Checks that fonts, pens and brushes can be set through string-named properties and through
 * setters taking GDI values, and that colour, cursor and charset names convert to numbers and
 * back. Each test builds its own objects on the stack, so the tests share no state and can run in
 * any order. Within a test the order matters, because one font or pen is often reused and later
 * expectations depend on what earlier calls left behind. The name tests go both ways, from number
 * to name and from name to number, since a table can be right in one direction and wrong in the
 * other.
 */
#include <gtest/gtest.h>

#include "platform/classes/Properties.h"
#include "platform/gfx/Cursors.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Strings.h"

TEST(GraphicsProperties, FontPenAndBrushAreSetByNameAsFormsDo) {
    TFont font;
    int changes = 0;
    font.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    SetStrProp(&font, "Name", "Arial");
    SetOrdProp(&font, "Height", -16);
    SetSetProp(&font, "Style", "[fsBold,fsUnderline]");
    SetOrdProp(&font, "Color", clBtnText);
    SetEnumProp(&font, "Pitch", "fpFixed");
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Height(), -16);
    // Size is derived from the height: at 96 pixels per inch, 16 * 72 / 96 gives 12 points.
    EXPECT_EQ(font.Size(), 12);
    EXPECT_EQ(font.Style(), TFontStyles({fsBold, fsUnderline}));
    EXPECT_EQ(font.Color(), clBtnText);
    EXPECT_EQ(font.Pitch(), fpFixed);
    // One notification for each of the five writes by name, so a write through the property table
    // has to raise OnChange just as a direct setter call would.
    EXPECT_EQ(changes, 5);
    // Height is stored, Size never is.
    EXPECT_TRUE(IsStoredProp(&font, "Height"));
    EXPECT_FALSE(IsStoredProp(&font, "Size"));
    // Charset was not touched above, so it must still compare equal to its declared default.
    EXPECT_TRUE(IsDefaultPropValue(&font, "Charset"));

    TPen pen;
    SetEnumProp(&pen, "Style", "psDot");
    SetEnumProp(&pen, "Mode", "pmNotXor");
    SetOrdProp(&pen, "Width", 3);
    EXPECT_EQ(pen.Style(), psDot);
    EXPECT_EQ(pen.Mode(), pmNotXor);
    EXPECT_EQ(GetOrdProp(&pen, "Width"), 3);
    EXPECT_EQ(GetEnumProp(&pen, "Mode"), "pmNotXor");

    TBrush brush;
    SetEnumProp(&brush, "Style", "bsClear");
    EXPECT_EQ(brush.Style(), bsClear);
    // Only the style was written. Making the brush clear must leave its colour at the default.
    EXPECT_TRUE(IsDefaultPropValue(&brush, "Color"));
}

TEST(GraphicsProperties, ColourCursorAndCharsetNamesReadBothWays) {
    struct TCase {
        const TTypeInfo& Type;
        const char* Name;
        int64_t Value;
    } cases[] = {
        {ColorTypeInfo(), "clBtnFace", clBtnFace},
        {ColorTypeInfo(), "clNone", clNone},
        {ColorTypeInfo(), "clSilver", clSilver},  // written for clLtGray too: the first name wins
        {CursorTypeInfo(), "crHourGlass", crHourGlass},
        {CursorTypeInfo(), "crSizeAll", crSizeAll},
        {CharsetTypeInfo(), "DEFAULT_CHARSET", DEFAULT_CHARSET},
        {CharsetTypeInfo(), "OEM_CHARSET", OEM_CHARSET},
    };
    for (const TCase& c : cases) {
        AnsiString name;
        EXPECT_TRUE(IntToIdent(c.Type, c.Value, name)) << c.Name;
        EXPECT_EQ(name, c.Name);
        int64_t value = 0;
        // The lowered name must still be found, so reading ignores case, while the check above
        // demands the exact spelling when a name is written.
        EXPECT_TRUE(IdentToInt(c.Type, LowerCase(c.Name), value)) << c.Name;
        EXPECT_EQ(value, c.Value);
    }
    AnsiString name;
    // A colour without a name makes the lookup return false, which leaves the caller to write the
    // number itself.
    EXPECT_FALSE(IntToIdent(ColorTypeInfo(), 0x123456, name));
    int cursor = 0;
    // An assertion here, because the comparison that follows means nothing if the lookup failed.
    ASSERT_TRUE(IdentToCursor("crHandPoint", cursor));
    EXPECT_EQ(cursor, crHandPoint);
    EXPECT_FALSE(IdentToCursor("crTeeHand", cursor));
    ASSERT_TRUE(CursorToIdent(crDrag, name));
    EXPECT_EQ(name, "crDrag");
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clNone), 0xFFFFFFu);  // the low three bytes, when painted anyway
}

TEST(GraphicsProperties, PensBrushesAndFontsTakeTheOldCallsValuesAsMeant) {
    TPen pen;
    int penChanges = 0;
    pen.OnChange = TNotifyEvent([&](TObject*) { ++penChanges; });
    pen.SetColor(pen.Color());
    EXPECT_EQ(penChanges, 0) << "the same colour again is no change";
    pen.SetWidth(0);
    EXPECT_EQ(pen.Width(), 1) << "a pen is never thinner than a pixel";
    // PS_ENDCAP_ROUND is zero, so a style listed without cap bits has to come out as pcRound.
    struct TCase {
        uint32_t Style;
        TPenStyle Want;
        TPenCap Cap;
    } pens[] = {{PS_DOT | PS_ENDCAP_FLAT, psDot, pcFlat},
                {PS_DASHDOT | PS_ENDCAP_SQUARE, psDashDot, pcSquare},
                {PS_DASHDOTDOT, psDashDotDot, pcRound},
                {PS_INSIDEFRAME, psInsideFrame, pcRound},
                {PS_NULL, psClear, pcRound},
                {PS_ALTERNATE, psAlternate, pcRound}};
    for (const TCase& c : pens) {
        // Line style, cap and pen type share one word and must be masked apart: PS_DOT with a flat
        // cap and PS_GEOMETRIC is 0x10202, where the low digit 2 is the dot and 0x200 the cap. The
        // pen is reused between cases, so the third also shows that pcSquare from the second does
        // not linger.
        pen.SetExtended(c.Style | PS_GEOMETRIC, 3, clRed);
        EXPECT_EQ(pen.Style(), c.Want) << std::hex << c.Style;
        EXPECT_EQ(pen.Cap(), c.Cap) << std::hex << c.Style;
    }

    // A clear brush given a colour, even the one it had, paints solid.
    TBrush brush;
    brush.SetStyle(bsClear);
    // An early return on an equal colour, like the pen's, would leave the brush clear here.
    brush.SetColor(brush.Color());
    EXPECT_EQ(brush.Style(), bsSolid);

    TFont font;
    font.SetName("Courier New");
    TLogFont lf;
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = FIXED_PITCH;
    font.SetLogFont(lf);
    EXPECT_EQ(font.Name(), "Courier New") << "no face name keeps the font's";
    EXPECT_EQ(font.Pitch(), fpFixed);
    EXPECT_EQ(font.Style(), TFontStyles({fsBold}));
    // The same record goes in again with the opposite weight and pitch, so the second call must
    // remove fsBold and fpFixed and not merely add to what the font had.
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    lf.lfFaceName = "Arial";
    font.SetLogFont(lf);
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Pitch(), fpVariable);
    EXPECT_EQ(font.Style(), TFontStyles());
    // And back: a logical font of the font.
    font.SetStyle({fsItalic});
    font.SetPitch(fpFixed);
    // Italic has no part in the weight; only fsBold raises it to FW_BOLD.
    EXPECT_EQ(font.LogFont().lfWeight, FW_NORMAL);
    // Compared as a whole byte, so the pitch must come back with no family bits added.
    EXPECT_EQ(font.LogFont().lfPitchAndFamily, FIXED_PITCH);
    font.SetStyle({fsBold});
    font.SetPitch(fpVariable);
    EXPECT_EQ(font.LogFont().lfWeight, FW_BOLD);
    EXPECT_EQ(font.LogFont().lfPitchAndFamily, VARIABLE_PITCH);
}

// Every colour name a form file may hold stands for its own value, both
// ways; the system colours are 0x80000000 plus their index.
TEST(GraphicsProperties, EveryColourNameStandsForItsValue) {
    // The cast through int32_t makes the value negative before it is widened: index 15 gives
    // 0x8000000F, which is -2147483633. Without it the number would stay positive at 2147483663
    // and fail to match.
    auto Sys = [](uint32_t Index) { return int64_t(int32_t(0x80000000u | Index)); };
    // Plain colours hold red in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. System
    // index 25 has no name and is skipped.
    const std::pair<const char*, int64_t> Names[] = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"clScrollBar", Sys(0)},
        {"clBackground", Sys(1)},
        {"clActiveCaption", Sys(2)},
        {"clInactiveCaption", Sys(3)},
        {"clMenu", Sys(4)},
        {"clWindow", Sys(5)},
        {"clWindowFrame", Sys(6)},
        {"clMenuText", Sys(7)},
        {"clWindowText", Sys(8)},
        {"clCaptionText", Sys(9)},
        {"clActiveBorder", Sys(10)},
        {"clInactiveBorder", Sys(11)},
        {"clAppWorkSpace", Sys(12)},
        {"clHighlight", Sys(13)},
        {"clHighlightText", Sys(14)},
        {"clBtnFace", Sys(15)},
        {"clBtnShadow", Sys(16)},
        {"clGrayText", Sys(17)},
        {"clBtnText", Sys(18)},
        {"clInactiveCaptionText", Sys(19)},
        {"clBtnHighlight", Sys(20)},
        {"cl3DDkShadow", Sys(21)},
        {"cl3DLight", Sys(22)},
        {"clInfoText", Sys(23)},
        {"clInfoBk", Sys(24)},
        {"clHotLight", Sys(26)},
        {"clGradientActiveCaption", Sys(27)},
        {"clGradientInactiveCaption", Sys(28)},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
    };
    for (const auto& [Name, Value] : Names) {
        SCOPED_TRACE(Name);
        int64_t Read = 0;
        EXPECT_TRUE(IdentToInt(ColorTypeInfo(), Name, Read));
        EXPECT_EQ(Read, Value);
        AnsiString Written;
        EXPECT_TRUE(IntToIdent(ColorTypeInfo(), Value, Written));
        // This holds only for the name written first for a value, which is why second names are
        // kept out of the table and checked separately below.
        EXPECT_EQ(Written, Name);
    }
    // The aliases read as their colours and are written under the first names.
    for (const auto& [Alias, Value] :
         {std::pair<const char*, int64_t>{"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}}) {
        int64_t Read = 0;
        EXPECT_TRUE(IdentToInt(ColorTypeInfo(), Alias, Read)) << Alias;
        EXPECT_EQ(Read, Value) << Alias;
    }
    // The hints' background of the scheme the program was designed on: pale yellow.
    EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFFu);
}
