/*
 * Checks the regional settings as programs see them through profile keys, locale queries and date
 * pictures, and then the rounding, random and checked arithmetic routines. The regional answers
 * are derived from the installed TFormatSettings, so replacing it through a scope changes them at
 * once, and the end of the scope brings the old ones back. The number tests need no settings, but
 * the random ones share a single seed and set it before they draw.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Regional.h"

TEST(Regional, SpanishDefaultsAnswerTheOldProfileKeys) {
    TFormatSettingsScope spanish{TFormatSettings()};
    // The country name is split into two literals because a hex escape takes in as many hex digits
    // as follow, and the "a" after \xF1 would be one.
    struct {
        const char* Key;
        const char* Value;
    } cases[] = {
        {"sDecimal", ","},
        {"sThousand", "."},
        {"iCurrDigits", "2"},
        {"iNegCurr", "8"},
        {"sList", ";"},
        {"sCountry", "Espa\xF1"
                     "a"},
        {"sCurrency", "\x80"},
        {"iCurrency", "3"},
        {"iTLZero", "0"},
        {"sTime", ":"},
        {"sDate", "/"},
        {"s1159", "a.m."},
        {"s2359", "p.m."},
        {"sShortDate", "dd/MM/yyyy"},
        {"SLONGDATE", "dddd, d' de 'MMMM' de 'yyyy"},  // keys ignore case
        {"sTimeFormat", "H:mm:ss"},
        {"iDate", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetProfileString("intl", c.Key, "?"), c.Value) << c.Key;
    EXPECT_EQ(GetProfileString("intl", "sNoSuchKey", "dflt"), "dflt");
    // The section counts as well as the key: outside "intl" the default comes back even for a
    // known key.
    EXPECT_EQ(GetProfileString("windows", "sDecimal", "dflt"), "dflt");
    EXPECT_EQ(GetProfileInt("INTL", "iCurrDigits", 7), 2);
    // The country is text, not a number, so the default 7 is returned.
    EXPECT_EQ(GetProfileInt("intl", "sCountry", 7), 7);
}

// Day names run from Monday, so the base constant plus 6 is Sunday, and 0 as first day of the week
// means Monday. DayOfWeek in the date routines counts from Sunday instead.
TEST(Regional, LocaleQueriesCountDaysFromMonday) {
    TFormatSettingsScope spanish{TFormatSettings()};
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK), "0");
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1), "lunes");
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1 + 6), "domingo");
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + 5), "s\xE1"
                                                                             "b");
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + 8), "septiembre");
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + 11), "dic");
    EXPECT_EQ(GetLocaleStr(LOCALE_SYSTEM_DEFAULT, LOCALE_SSHORTDATE), "dd/MM/yyyy");
    // An unknown query gives the caller's default.
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, 0x7777, "none"), "none");
}

// Every day and month has its name, the last of each included.
TEST(Regional, LocaleQueriesNameEveryDayAndMonth) {
    TFormatSettingsScope spanish{TFormatSettings()};
    const char* const days[][2] = {{"lunes", "lun"},
                                   {"martes", "mar"},
                                   {"mi\xE9rcoles", "mi\xE9"},
                                   {"jueves", "jue"},
                                   {"viernes", "vie"},
                                   {"s\xE1"
                                    "bado",
                                    "s\xE1"
                                    "b"},
                                   {"domingo", "dom"}};
    // The names are reached by adding to the first constant, so the seven day constants must be
    // consecutive, and likewise the twelve months below. The "?" default makes a gap show up in
    // the failure.
    for (LCTYPE i = 0; i < 7; ++i) {
        EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1 + i, "?"), days[i][0]) << i;
        EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + i, "?"), days[i][1]) << i;
    }
    const char* const months[][2] = {{"enero", "ene"},   {"febrero", "feb"},   {"marzo", "mar"},
                                     {"abril", "abr"},   {"mayo", "may"},      {"junio", "jun"},
                                     {"julio", "jul"},   {"agosto", "ago"},    {"septiembre", "sep"},
                                     {"octubre", "oct"}, {"noviembre", "nov"}, {"diciembre", "dic"}};
    for (LCTYPE i = 0; i < 12; ++i) {
        EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + i, "?"), months[i][0]) << i;
        EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + i, "?"), months[i][1]) << i;
    }
}

// There is no outer scope here: the last check relies on the Spanish defaults being in force
// before the block, and so on other tests having restored them.
TEST(Regional, ReplacedSettingsAreSeenAtOnceAndRestored) {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.LongTimeFormat = "hh:nn:ss ampm";
    s.ShortDateFormat = "yyyy-mm-dd";
    {
        TFormatSettingsScope scope(s);
        EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1), "1,234.5");
        EXPECT_EQ(GetProfileString("intl", "sDecimal", ""), ".");
        // Derived from the time format: "hh" asks for a leading zero, and the am/pm mark makes
        // iTime 0, the twelve-hour clock.
        EXPECT_EQ(GetProfileString("intl", "iTLZero", ""), "1");
        EXPECT_EQ(GetProfileString("intl", "iTime", ""), "0");
        EXPECT_EQ(GetProfileString("intl", "sTimeFormat", ""), "hh:mm:ss tt");
        // The year comes first in this short date; the day-first Spanish format answers 1.
        EXPECT_EQ(GetProfileString("intl", "iDate", ""), "2");
    }
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1), "1.234,5");
}

TEST(Regional, TheLanguageIsTheSettingsOwn) {
    // The low ten bits of the identifier are the language and the rest the variant: 0x0c0a gives
    // 0x0A, while 0x0411 gives 0x11 and variant 1.
    EXPECT_EQ(PRIMARYLANGID(GetSystemDefaultLangID()), 0x0A) << "Spanish";
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE), "0c0a");
    TFormatSettings s;
    s.LanguageId = 0x0411;
    TFormatSettingsScope scope(s);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), 0x11) << "Japanese";
    EXPECT_EQ(SUBLANGID(GetSystemDefaultLangID()), 1);
    EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE), "0411");
}

TEST(Regional, PicturesConvertBothWays) {
    // Pictures tell month from minutes by case, "MM" and "mm", where the formats use "m" and "n".
    // The case of the hour shows the clock: "H" for 24 hours, and "h" when an am/pm mark is
    // present, even one that comes later in the text. Quoted text passes through unchanged.
    struct {
        const char* Format;
        const char* Picture;
    } cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy"},
        {"h:nn:ss", "H:mm:ss"},
        {"hh:nn ampm", "hh:mm tt"},
        {"dddd, d' de 'mmmm", "dddd, d' de 'MMMM"},
        {"d \"Mes\" mm \"Hora\" h", "d \"Mes\" MM \"Hora\" H"},  // double quotes keep their text too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFormatToPicture(c.Format), c.Picture);
        EXPECT_EQ(PictureToDateFormat(c.Picture), c.Format);
    }
    // Checked one way only, because the minutes of a picture come back as "nn", not as "mm".
    EXPECT_EQ(DateFormatToPicture("hh:mm"), "HH:mm");  // "m" right after the hour is minutes
}

// The marks of the morning and the afternoon are found at the end of a
// format as well, in each of their spellings.
TEST(Regional, AmPmMarksAtTheEndOfATimeFormat) {
    // The time format and the picture the old profile key answers for it.
    const std::pair<const char*, const char*> cases[] = {
        {"h:nn ampm", "h:mm tt"},
        {"h:nn AM/PM", "h:mm tt"},
        {"h:nn a/p", "h:mm t"},
        {"hh:nn:ss am/pm", "hh:mm:ss tt"},
    };
    // The one-letter mark "a/p" becomes a single "t", the longer ones "tt".
    for (const auto& [format, picture] : cases) {
        EXPECT_EQ(DateFormatToPicture(format), picture) << format;
        TFormatSettings s;
        s.LongTimeFormat = format;
        TFormatSettingsScope scope(s);
        EXPECT_EQ(GetProfileString("intl", "sTimeFormat", ""), picture) << format;
        EXPECT_EQ(GetProfileString("intl", "iTime", ""), "0") << format;
    }
}

TEST(Numbers, RoundingRules) {
    // Round sends halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. RoundHalfUp moves
    // them away from zero, also below it: -2.5 gives -3. The last row has a half that a double
    // still holds exactly at 1e15, which catches a loss of precision on the way.
    struct {
        long double Value;
        int64_t Banker, HalfUp, Truncated;
    } cases[] = {
        {2.5, 2, 3, 2},
        {3.5, 4, 4, 3},
        {-2.5, -2, -3, -2},
        {-3.5, -4, -4, -3},
        {2.4999, 2, 2, 2},
        {2.75, 3, 3, 2},
        {-2.25, -2, -2, -2},
        {-0.5, 0, -1, 0},
        {1e15 + 0.5, 1000000000000000, 1000000000000001, 1000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.Value), c.Banker) << static_cast<double>(c.Value);
        EXPECT_EQ(RoundHalfUp(c.Value), c.HalfUp);
        EXPECT_EQ(Trunc(c.Value), c.Truncated);
    }
    // The fraction keeps the sign of the number, so Int and Frac add up to it again: -2 - 0.75.
    EXPECT_DOUBLE_EQ(static_cast<double>(Frac(-2.75L)), -0.75);
    EXPECT_DOUBLE_EQ(static_cast<double>(Int(-2.75L)), -2.0);
    // Neither 1e30 nor NaN has a 64-bit integer, so both raise instead of returning a meaningless
    // number.
    EXPECT_THROW(Round(1e30), EInvalidOp);
    EXPECT_THROW(Trunc(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

TEST(Numbers, MulDivRoundsHalfAwayFromZeroWith64BitProduct) {
    // The product is formed in 64 bits: 100000 * 100000 passes the 32-bit range, but the quotient
    // fits again. A zero divisor or a quotient out of range gives -1. Halves go away from zero, so
    // 5/2 is 3 and -5/2 is -3.
    struct {
        int A, B, C, Expected;
    } cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {7, 1, 3, 2},
        {100000, 100000, 100000, 100000},
        {1, 1, 0, -1},
        {2147483647, 2, 1, -1},
        {-2147483647 - 1, 1, 1, -2147483647 - 1},
        {255, 3, 7, 109},
        {0, 5, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST(Numbers, RandomFollowsTheSeedOnly) {
    SetRandSeed(1234);
    int a[8];
    for (int& v : a) v = Random(100);
    // Setting the same seed again must replay the eight numbers just drawn.
    SetRandSeed(1234);
    for (int v : a) EXPECT_EQ(Random(100), v);
    // The upper bound is excluded in both forms: 0 to 6 for Random(7), and below 1 for the real
    // one. The two are drawn in turn from the same seed.
    for (int i = 0; i < 1000; ++i) {
        int r = Random(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
        double f = Random();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
    // An empty range gives 0 instead of a division by zero or an error.
    EXPECT_EQ(Random(0), 0);
}

// The generator is the class library's: a picture effect or a shuffle made
// from a seed comes out as the other programs make it from the same seed, and
// a seed of 0 (the value it starts with) gives a run of numbers, never 0 alone.
TEST(Numbers, RandomGivesTheClassLibrarysSequenceFromASeed) {
    // The seed is set even though 0 is the starting value, because earlier draws in the same
    // process have moved it.
    SetRandSeed(0);
    const int Expected[8] = {0, 3, 86, 20, 27, 67, 31, 16};
    for (int v : Expected) EXPECT_EQ(Random(100), v);
}

// Three errors are told apart: a number over zero is EZeroDivide, zero over zero has no value and
// is EInvalidOp, and a result too large is EOverflow.
TEST(Numbers, FloatErrorsRaiseInsteadOfInfinity) {
    EXPECT_THROW(FloatDivide(1, 0), EZeroDivide);
    EXPECT_THROW(FloatDivide(0, 0), EInvalidOp);
    // The operands fit the 80-bit long double, but their quotient, 1e8000, passes its limit of
    // about 1.2e4932.
    EXPECT_THROW(FloatDivide(1e4000L, 1e-4000L), EOverflow);
    EXPECT_DOUBLE_EQ(static_cast<double>(FloatDivide(1, 4)), 0.25);
    EXPECT_THROW(CheckFloat(std::numeric_limits<double>::infinity()), EOverflow);
    EXPECT_THROW(IntDivide(1, 0), EDivByZero);
    // Quotient and remainder belong together: -3 * 2 - 1 = -7. Rounding down would give -4 and 1.
    EXPECT_EQ(IntDivide(-7, 2), -3);  // div truncates
    EXPECT_EQ(IntModulo(-7, 2), -1);
}
