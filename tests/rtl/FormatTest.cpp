/*
 * Checks how numbers and mixed arguments become text and how text becomes numbers again, under
 * Spanish settings with a decimal comma and a point for thousands. The tests cover Format with its
 * tagged TVarRec arguments, the FloatToStr family, display formats with sections, parsing, and the
 * fixed-point Currency type. They share the installed settings, which the fixture sets up anew for
 * every test; a test that needs others passes them as an argument or nests a second scope.
 * Malformed formats and numbers must raise EConvertError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"

namespace {

// Every case runs under the Spanish defaults, whatever another test left.
class FormatTest : public ::testing::Test {
protected:
    TFormatSettingsScope Spanish{TFormatSettings()};
};

// One call of Format and its result. The table of errors leaves Expected null, since its loop
// never reads it.
struct TextCase {
    const char* Fmt;
    std::vector<TVarRec> Args;
    const char* Expected;
};

}  // namespace

TEST_F(FormatTest, SpecifiersWidthsAndPrecisions) {
    // A "*" takes its width or precision from the arguments, ahead of the value. An index such as
    // "0:" also moves the position, so the plain "%s" after "%0:s" takes argument 1 and the row
    // ends in "b". Precision pads integers with zeros but cuts strings. For "%u" and "%x", -1
    // shows as its 32-bit pattern, and \x80 is the euro sign in the Windows Western code page.
    const TextCase cases[] = {
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%3.3d", {7}, "007"},
        {"%.3d", {-7}, "-007"},
        {"%d", {int64_t(1) << 40}, "1099511627776"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%.4x", {10}, "000A"},
        {"%-4s|", {"ab"}, "ab  |"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%s", {'x'}, "x"},
        {"%s", {AnsiString("Atenci\xF3n")}, "Atenci\xF3n"},
        {"%*d", {5, 42}, "   42"},
        {"%.*f", {2, 3.14159}, "3,14"},
        {"%f", {1.5}, "1,50"},
        {"%.0f", {2.5}, "3"},
        {"%g", {0.1 + 0.2}, "0,3"},
        {"%.3g", {3.14159}, "3,14"},
        {"%.0g", {1.5}, "2"},  // one digit, the least a number shows
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%n", {1234567.891}, "1.234.567,89"},
        {"%m", {1234.5}, "1.234,50 \x80"},
        {"%m", {-1234.5}, "-1.234,50 \x80"},
        {"%%d", {}, "%d"},
        {"%s%%%d", {"A", 3}, "A%3"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {" Colocando %d alumnos del tipo:\n", {12}, " Colocando 12 alumnos del tipo:\n"},
        {"[%d]", {3u}, "[3]"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Format(c.Fmt, c.Args), c.Expected) << c.Fmt;
    // A pointer is padded to its full width, two digits a byte: with 8-byte pointers, twelve zeros
    // and then 1234.
    EXPECT_EQ(Format("%p", {reinterpret_cast<void*>(0x1234)}),
              AnsiString(sizeof(void*) * 2 - 4, '0') + "1234");
}

TEST_F(FormatTest, MismatchedOrMissingArgumentsRaiseConvertError) {
    // Report columns carry formats that the user typed: every mistake must end
    // in EConvertError, never in reading an argument of the wrong kind.
    const TextCase cases[] = {
        {"%d", {"x"}, nullptr},     {"%s", {3}, nullptr},
        {"%f", {3}, nullptr},       {"%d", {1.5}, nullptr},
        {"%d", {}, nullptr},        {"%s %s", {"a"}, nullptr},
        {"%k", {1}, nullptr},       {"abc %", {1}, nullptr},
        {"%s", {true}, nullptr},    {"%p", {5}, nullptr},
        {"%*d", {"5", 1}, nullptr}, {"%5:d", {1}, nullptr},
        {"%x", {2.0}, nullptr},     {"%s", {TVarRec::Null()}, nullptr},
    };
    // Besides missing arguments and unknown or cut-off specifiers, the rows show that kinds are
    // not converted: "%f" refuses the integer 3 and "%d" refuses 1.5.
    for (const TextCase& c : cases) {
        try {
            Format(c.Fmt, c.Args);
            ADD_FAILURE() << "no error for " << c.Fmt;
        } catch (const EConvertError& e) {
            // The message quotes the whole format, not just the specifier that failed.
            EXPECT_EQ(e.Message(),
                      AnsiString("Format '") + c.Fmt + "' invalid or incompatible with argument");
        }
    }
}

TEST_F(FormatTest, FloatToStrShowsFifteenSignificantDigits) {
    // Fifteen digits hide the binary error of 0.1 + 0.2, which is slightly more than 0.3. Exponent
    // form starts when the whole part needs more than fifteen digits, as with 1234567890123456, or
    // when the value is as small as 0.00001; 0.0001 is still written out.
    struct {
        long double Value;
        const char* Expected;
    } cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-2.25, "-2,25"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1e20, "1E20"},
        {1.5e-7, "1,5E-7"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Expected);
}

TEST_F(FormatTest, FloatToStrFFormats) {
    // 2.675 is stored a little below that value, yet must give 2,68, so it has to be rounded to
    // its 15 digits before the cut to two decimals. In exponent form Precision counts the
    // significant digits and Digits is the least width of the exponent: 4 and 2 turn 12345.678
    // into 1,235E+04.
    struct {
        long double Value;
        TFloatFormat Fmt;
        int Precision, Digits;
        const char* Expected;
    } cases[] = {
        {1234.5, ffFixed, 15, 2, "1234,50"},
        {1234.5, ffNumber, 15, 2, "1.234,50"},
        {1234567, ffNumber, 15, 0, "1.234.567"},
        {-0.004, ffFixed, 15, 2, "0,00"},  // no "-0,00"
        {2.675, ffFixed, 15, 2, "2,68"},
        {0.125, ffFixed, 15, 2, "0,13"},
        {0.5, ffFixed, 15, 0, "1"},
        {-0.5, ffFixed, 15, 0, "-1"},
        {1e20, ffFixed, 15, 2, "1E20"},
        {123456789012345, ffFixed, 15, 2, "123456789012345,00"},  // as many digits as the precision
        {1234567890123456, ffFixed, 15, 2, "1,23456789012346E15"},
        {1234.5, ffCurrency, 15, 2, "1.234,50 \x80"},
        {-5, ffCurrency, 15, 2, "-5,00 \x80"},
        {12345.678, ffExponent, 4, 2, "1,235E+04"},
        {0.00012, ffExponent, 3, 0, "1,20E-4"},
        {1e20, ffGeneral, 15, 2, "1E20"},
        {1.5e-7, ffGeneral, 15, 3, "1,5E-007"},
        {12345.678, ffExponent, 4, 6, "1,235E+0004"},  // four exponent digits at most
        {1.5e-7, ffGeneral, 15, 9, "1,5E-0007"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, c.Fmt, c.Precision, c.Digits), c.Expected)
            << static_cast<double>(c.Value);
}

TEST_F(FormatTest, CurrencyLayoutsFollowTheSettings) {
    // Starts from the Spanish defaults, so the comma stays and only the symbol and the two layout
    // codes change. They go in as an argument, and the installed settings are left alone.
    TFormatSettings s;
    s.CurrencyString = "$";
    struct {
        // The two codes are independent and are merely paired here to save rows. They place the
        // symbol before or after the number, with or without a space; the negative code also
        // chooses between a minus sign and parentheses.
        int Positive, Negative;
        const char* Plus;
        const char* Minus;
    } cases[] = {
        {0, 0, "$1,00", "($1,00)"},
        {1, 5, "1,00$", "-1,00$"},
        {2, 12, "$ 1,00", "$ -1,00"},
        {3, 15, "1,00 $", "(1,00 $)"},
    };
    for (const auto& c : cases) {
        s.CurrencyFormat = static_cast<uint8_t>(c.Positive);
        s.NegCurrFormat = static_cast<uint8_t>(c.Negative);
        EXPECT_EQ(FloatToStrF(1, ffCurrency, 15, 2, s), c.Plus);
        EXPECT_EQ(FloatToStrF(-1, ffCurrency, 15, 2, s), c.Minus);
    }
}

TEST_F(FormatTest, DisplayFormatsAndTheirSections) {
    // Sections are for positive, negative and zero values, in that order. The negative one gets
    // the number without its sign, since the parentheses stand for it. The zero section also takes
    // 0.001, which would show as 0,00 in the first.
    const char* accounts = "#,##0.00;(#,##0.00);\"cero\"";
    // "0" always shows a digit and "#" only one that is needed, so 0 under "#" gives an empty
    // text. Digits beyond the places in the format are never dropped: "0" shows 123456 whole. Text
    // between places stays where it is, which makes 1234 into 12-34. An empty negative section
    // falls back on the first, with a minus sign.
    struct {
        const char* Fmt;
        long double Value;
        const char* Expected;
    } cases[] = {
        {"0.00", 2.675, "2,68"},
        {"0", 2.5, "3"},
        {"0", -0.4, "0"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0", 0, "0"},
        {"#", 0, ""},
        {"#.##", 0.5, ",5"},
        {".00", 12.5, "12,50"},
        {"000", 5, "005"},
        {"0", 123456, "123456"},
        {"0.0#", 1, "1,0"},
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.567, "1,57"},
        {"0.##", 5, "5"},
        {"00-00", 1234, "12-34"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0E-0", 0.00012, "1,2E-4"},
        {"0.00E+00", 0, "0,00E+00"},
        {"0.00e+00", 12345, "1,23e+04"},    // a small e is an exponent too, and keeps its case
        {"0.0E+00#0", 12345, "1,2E+04#0"},  // places after the exponent are text
        {"'Total: '0", 5, "Total: 5"},
        {"\"x\"#,##0", 1234, "x1.234"},
        {"\"a;b\"0", 5, "a;b5"},  // a ";" in quotes divides no sections, first character or not
        {"#,##0.00 \x80", 3, "3,00 \x80"},
        {accounts, 1234.5, "1.234,50"},
        {accounts, -1234.5, "(1.234,50)"},
        {accounts, 0, "cero"},
        {accounts, 0.001, "cero"},
        {"0.00;;", -3, "-3,00"},
        {"", 1.5, "1,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Fmt, c.Value), c.Expected) << c.Fmt;
}

TEST_F(FormatTest, StrToFloatUsesTheRegionalSeparator) {
    // Spaces around the number, a plus sign and a missing digit before the comma are accepted.
    struct {
        const char* Text;
        long double Value;
    } good[] = {{"1,5", 1.5}, {" -2,25 ", -2.25}, {"1E3", 1000}, {"1,5e-2", 0.015}, {",5", 0.5}, {"+7", 7}};
    for (const auto& c : good)
        EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(c.Text)), static_cast<double>(c.Value));

    // The thousands point is refused too, so "1.5" is an error and is never read as 15. An
    // exponent needs digits on both sides of its letter.
    for (const char* bad : {"1.5", "", " ", "abc", "1,5x", "1.000,5", "E5", "1e", "--1", "1,5,"}) {
        try {
            StrToFloat(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "\xAB" + AnsiString(bad) + "\xBB no es un n\xFAmero v\xE1lido");
        }
    }
    TFormatSettings dot;
    dot.DecimalSeparator = '.';
    // Replaces the fixture's settings until the end of the test. Being the later object it is
    // destroyed first, so the two scopes unwind in order.
    TFormatSettingsScope scope(dot);
    EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat("1.5")), 1.5);
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    long double v = 0;
    // The Try form reports the failure by its result instead of raising.
    EXPECT_FALSE(TryStrToFloat("1,5", v));
}

TEST_F(FormatTest, TextRoundTripsThroughFloatToStr) {
    // None of these values needs more than the fifteen digits that FloatToStr writes, so nothing
    // is lost on the way through the text.
    for (double v : {0.1, 1234.5678, -0.000123, 98765432.1, 1e-10, 3.14159265358979}) {
        EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(FloatToStr(v))), v);
    }
}

// Value is a whole number of ten-thousandths: 12,5 is 125000, and 1.23456 becomes 12345.6 and
// rounds to 12346. Halves go away from zero, so -0.00005 gives -1.
TEST_F(FormatTest, CurrencyKeepsFourDecimals) {
    EXPECT_EQ(DoubleToCurrency(1.23456).Value, 12346);
    EXPECT_EQ(DoubleToCurrency(-0.00005).Value, -1);
    EXPECT_EQ(StrToCurr("12,5").Value, 125000);
    EXPECT_EQ(CurrToStr(Currency{125000}), "12,5");
    // 1e16 would need 1e20 ten-thousandths, beyond the 9.2e18 or so that a 64-bit integer holds.
    EXPECT_THROW(DoubleToCurrency(1e16), EOverflow);
    EXPECT_EQ(Format("%m", {Currency{125000}}), "12,50 \x80");
}

TEST_F(FormatTest, VarRecKeepsTheKindOfItsValue) {
    EXPECT_EQ(TVarRec(5).Kind(), TVarRec::vtInteger);
    EXPECT_EQ(TVarRec(int64_t(5)).Kind(), TVarRec::vtInt64);
    // 4000000000 does not fit a signed 32-bit integer, so it is kept in 64 bits and does not turn
    // negative.
    EXPECT_EQ(TVarRec(4000000000u).Kind(), TVarRec::vtInt64);
    EXPECT_EQ(TVarRec(2.5f).Kind(), TVarRec::vtExtended);
    EXPECT_EQ(TVarRec('a').Kind(), TVarRec::vtChar);
    EXPECT_EQ(TVarRec(true).Kind(), TVarRec::vtBoolean);
    // A literal must not end up as a Boolean, which C++ would prefer over a conversion to a string
    // class if no overload took a character pointer.
    EXPECT_EQ(TVarRec("a").Kind(), TVarRec::vtString);
    EXPECT_EQ(TVarRec(static_cast<const void*>(nullptr)).Kind(), TVarRec::vtPointer);
    // Reals follow the decimal separator of the settings, and the null value gives an empty text.
    struct {
        TVarRec Value;
        const char* Text;
    } texts[] = {{12, "12"},     {2.5, "2,5"}, {true, "True"},       {false, "False"},
                 {"abc", "abc"}, {'z', "z"},   {TVarRec::Null(), ""}};
    for (const auto& t : texts) EXPECT_EQ(VarRecToText(t.Value), t.Text);
}
