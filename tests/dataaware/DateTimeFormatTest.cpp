// The date-time editor's display formats: which tokens are parts, where each
// part stands in the shown text, and the small calendar routines the
// keyboard editing and the drop-down share.
#include <gtest/gtest.h>

#include "dataaware/wwdbdatetimepicker.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Regional.h"

namespace {

// The expected texts and offsets below depend on the default regional settings that this fixture
// puts in force. The calendar tests at the end compare numbers and dates, so they do without it.
class DateTimeFormat : public ::testing::Test {
protected:
    TFormatSettingsScope Spanish{TFormatSettings()};
};

// The first flag admits date parts and the second time parts. A token of a kind not admitted is
// skipped in the count but still takes its room in the shown text.
constexpr TwwDTPartKinds DateTimeKind{true, true};
constexpr TwwDTPartKinds DateKind{true, false};
constexpr TwwDTPartKinds TimeKind{false, true};

}  // namespace

// The meaning of mm depends on its place: after hh it is the minutes, so "dd/mm/yyyy hh:mm" has
// five parts, like the nn form. An AM/PM marker is one time part, and its slash separates nothing.
TEST_F(DateTimeFormat, PartsCountByTheEditorsKind) {
    struct Case {
        const char* Format;
        TwwDTPartKinds Kinds;
        int Parts;
    } cases[] = {
        {"dd/mm/yyyy", DateTimeKind, 3},
        {"dd/mm/yyyy hh:nn", DateTimeKind, 5},
        {"dd/mm/yyyy hh:mm", DateTimeKind, 5},
        {"dd/mm/yyyy hh:nn", DateKind, 3},
        {"dd/mm/yyyy hh:nn", TimeKind, 2},
        // The last character is a token of its own: all three parts count.
        {"d/m/y", DateTimeKind, 3},
        {"hh:nn am/pm", TimeKind, 3},
        {"hh:nn ampm", DateKind, 0},
        // Quoted letters are text, not tokens.
        {"dddd, d' de 'mmmm' de 'yyyy", DateKind, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountFormatParts(ExpandDateTimeFormat(c.Format), c.Kinds), c.Parts) << c.Format;
}

// N counts from 1 among the admitted parts, while Start counts characters from 0. With this value
// the long format shows "martes, 5 de marzo de 2024": the weekday, comma and space take 8
// characters, the day 1 and " de " 4, so mmmm starts at 13. The token comes back normalised: a
// lone y as "yy", minutes written mm as "nn".
TEST_F(DateTimeFormat, PartsStandWhereTheFormattedTextShowsThem) {
    const TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    struct Case {
        const char* Format;
        TwwDTPartKinds Kinds;
        int N;
        const char* Token;
        int Start, Length;
    } cases[] = {
        {"dd/mm/yyyy", DateTimeKind, 1, "dd", 0, 2},
        {"dd/mm/yyyy", DateTimeKind, 3, "yyyy", 6, 4},
        {"d/m/y", DateTimeKind, 3, "yy", 4, 2},
        {"hh:mm", TimeKind, 2, "nn", 3, 2},
        {"dd/mm/yyyy hh:nn", TimeKind, 1, "hh", 11, 2},
        {"h:nn am/pm", TimeKind, 3, "am/pm", 5, 2},
        {"h:nn AMPM", TimeKind, 1, "h", 0, 1},
        {"dddd, d' de 'mmmm' de 'yyyy", DateKind, 3, "mmmm", 13, 5},
        {"dddd, d' de 'mmmm' de 'yyyy", DateKind, 4, "yyyy", 22, 4},
        {"c", DateTimeKind, 5, "nn", 14, 2},
    };
    for (const Case& c : cases) {
        TwwDTPart part;
        // A fatal check, because the part's fields mean nothing when the search fails.
        ASSERT_TRUE(LocateFormatPart(ExpandDateTimeFormat(c.Format), c.Kinds, c.N, value, part)) << c.Format;
        EXPECT_EQ(part.Token, c.Token) << c.Format << " " << c.N;
        EXPECT_EQ(part.Start, c.Start) << c.Format << " " << c.N;
        EXPECT_EQ(part.Length, c.Length) << c.Format << " " << c.N;
        const AnsiString shown = FormatDateTime(ExpandDateTimeFormat(c.Format), value);
        // Text is not the part alone but all that is shown up to its end, so its width can tell
        // where the part ends on screen.
        EXPECT_EQ(part.Text, shown.substr(0, static_cast<size_t>(c.Start + c.Length))) << c.Format;
    }
    TwwDTPart none;
    // A number past the last part is refused, and the result keeps its empty text.
    EXPECT_FALSE(LocateFormatPart("dd/mm/yyyy", DateTimeKind, 4, value, none));
    EXPECT_TRUE(none.Text.empty());
}

// The text before a part shows the regional separators where the format
// has '/' and ':', as the formatted value does.
TEST_F(DateTimeFormat, APartsTextShowsTheRegionalSeparators) {
    TFormatSettings Dotted;
    Dotted.DateSeparator = '-';
    Dotted.TimeSeparator = '.';
    // Named so that it lives to the end of the test; a temporary would be gone before the loop
    // ran.
    TFormatSettingsScope Scope{Dotted};
    const TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    struct Case {
        const char* Format;
        TwwDTPartKinds Kinds;
        int N;
        const char* Text;
    } cases[] = {
        {"dd/mm/yyyy", DateKind, 3, "05-03-2024"},
        {"hh:nn:ss", TimeKind, 3, "14.07.09"},
        {"dd/mm/yyyy hh:nn", DateTimeKind, 5, "05-03-2024 14.07"},
    };
    for (const Case& c : cases) {
        TwwDTPart part;
        ASSERT_TRUE(LocateFormatPart(c.Format, c.Kinds, c.N, value, part)) << c.Format;
        EXPECT_EQ(part.Text, c.Text) << c.Format;
    }
}

// Hours 0 and 12 both show as 12, told apart by the marker. The am/pm and a/p forms print their
// own letters, while ampm takes the regional string, here "a.m.".
TEST_F(DateTimeFormat, TwelveHourTokensShowTheClockOfTheFormat) {
    struct Case {
        int Hour;
        const char* Format;
        const char* Text;
    } cases[] = {
        {0, "h am/pm", "12 am"}, {12, "h am/pm", "12 pm"}, {13, "hh a/p", "01 p"},
        {9, "h ampm", "9 a.m."}, {23, "hh:nn", "23:00"},
    };
    for (const Case& c : cases) {
        TwwDTPart part;
        const AnsiString f = c.Format;
        // Asking for the last part makes its Text the whole formatted string, which the table can
        // then give in full.
        const int parts = CountFormatParts(f, TimeKind);
        ASSERT_TRUE(LocateFormatPart(f, TimeKind, parts, EncodeTime(c.Hour, 0, 0, 0), part));
        EXPECT_EQ(part.Text, c.Text) << c.Format << " " << c.Hour;
    }
}

// An empty format counts as having both a date and a time, but no AM/PM. The letters of the quoted
// 'Sat' must not be taken for an AM/PM or date token.
TEST_F(DateTimeFormat, DateAndTimePartsOfAFormat) {
    struct Case {
        const char* Format;
        bool Date, Time, AmPm;
    } cases[] = {
        {"", true, true, false},          {"dd/mm/yyyy", true, false, false}, {"hh:mm", false, true, false},
        {"hh:nn a/p", false, true, true}, {"d/m/y", true, false, false},      {"c", true, true, false},
        {"'Sat' hh", false, true, false}, {"mmmm", true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatHasDatePart(c.Format), c.Date) << c.Format;
        EXPECT_EQ(FormatHasTimePart(c.Format), c.Time) << c.Format;
        EXPECT_EQ(FormatHasAmPm(c.Format), c.AmPm) << c.Format;
    }
}

// Longer shorthands have to be matched before shorter ones: "tt" read as two "t" would give the
// short time twice.
TEST_F(DateTimeFormat, ShorthandTokensExpandInOrder) {
    EXPECT_EQ(ExpandDateTimeFormat("c"), "dd/mm/yyyy h:nn:ss");
    EXPECT_EQ(ExpandDateTimeFormat("ddddd t"), "dd/mm/yyyy h:nn");
    EXPECT_EQ(ExpandDateTimeFormat("tt"), "h:nn:ss");
    // The replacement contains the text searched for, so the search must go on after what was
    // inserted; starting over would never end.
    EXPECT_EQ(ReplaceAllText("abab", "ab", "xab"), "xabxab");
}

// The day is only cut when the target month is too short, and an end of month does not stick: 30
// November plus 13 months is 30 December, not the 31st. The time of day is carried along, as the
// 0.25 and 0.5 show. Going back 13 months from January 2004 passes January 2003 and lands on
// December 2002.
TEST(DateTimeCalendar, AddMonthsKeepsTheDayWithinTheMonth) {
    struct Case {
        int Count;
        TDateTime From, To;
    } cases[] = {
        {1, EncodeDate(2004, 1, 31), EncodeDate(2004, 2, 29)},
        {-1, EncodeDate(2004, 3, 31), EncodeDate(2004, 2, 29)},
        {-13, EncodeDate(2004, 1, 15), EncodeDate(2002, 12, 15)},
        {12, EncodeDate(2024, 2, 29) + 0.25, EncodeDate(2025, 2, 28) + 0.25},
        {11, EncodeDate(2003, 12, 1), EncodeDate(2004, 11, 1)},
        // Landings on December, from the months before it and from December itself.
        {1, EncodeDate(2004, 11, 15), EncodeDate(2004, 12, 15)},
        {0, EncodeDate(2004, 12, 15), EncodeDate(2004, 12, 15)},
        {11, EncodeDate(2004, 1, 31), EncodeDate(2004, 12, 31)},
        {13, EncodeDate(2004, 11, 30), EncodeDate(2005, 12, 30)},
        {-12, EncodeDate(2004, 12, 31) + 0.5, EncodeDate(2003, 12, 31) + 0.5},
        {-1, EncodeDate(2005, 1, 31), EncodeDate(2004, 12, 31)},
        // Years wrapped both ways.
        {2, EncodeDate(2004, 11, 30), EncodeDate(2005, 1, 30)},
        {1, EncodeDate(2004, 12, 31), EncodeDate(2005, 1, 31)},
        {-2, EncodeDate(2005, 1, 31), EncodeDate(2004, 11, 30)},
        {25, EncodeDate(2004, 12, 1), EncodeDate(2007, 1, 1)},
        {-25, EncodeDate(2004, 1, 1), EncodeDate(2001, 12, 1)},
    };
    for (const Case& c : cases) {
        TDateTime r = 0;
        // A refusal is reported without ending the test, so the remaining rows still run, and r is
        // not compared when no result was given.
        if (!AddMonths(c.Count, c.From, r)) {
            ADD_FAILURE() << "refused: " << c.Count << " from " << DateToStr(c.From);
            continue;
        }
        EXPECT_DOUBLE_EQ(r, c.To) << c.Count << " from " << DateToStr(c.From);
    }
    // The 7 is a marker: a result past year 9999 is refused and must leave the caller's variable
    // untouched.
    TDateTime r = 7;
    EXPECT_FALSE(AddMonths(1, EncodeDate(9999, 12, 5), r));
    EXPECT_EQ(r, 7);
}

// The epoch is the first year of a hundred-year window. With 1980, 79 cannot be 1979, which lies
// before the window, so it becomes 2079.
TEST(DateTimeCalendar, TwoDigitYearsFallInTheEpochsCentury) {
    struct Case {
        int YY, Epoch, Year;
    } cases[] = {{49, 1950, 2049}, {50, 1950, 1950}, {0, 1950, 2000}, {99, 1950, 1999}, {79, 1980, 2079}};
    for (const Case& c : cases) EXPECT_EQ(ExpandTwoDigitYear(c.YY, c.Epoch), c.Year) << c.YY;
}

// The year 1900 divides by 100 but not by 400, so its February has 28 days.
TEST(DateTimeCalendar, MonthLengthsAndEditCharacters) {
    EXPECT_EQ(wwdbdatetimepicker::DaysInMonth(2, 2024), 29);
    EXPECT_EQ(wwdbdatetimepicker::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(wwdbdatetimepicker::DaysInMonth(4, 2023), 30);
    // Only whole days are compared: an earlier hour of the same day is not before it, while the
    // last hours of the previous day are.
    EXPECT_TRUE(DayNotBefore(EncodeDate(2024, 1, 1) + 0.1, EncodeDate(2024, 1, 1) + 0.9));
    EXPECT_FALSE(DayNotBefore(EncodeDate(2023, 12, 31) + 0.9, EncodeDate(2024, 1, 1)));
    // The codes are kept as int so that a failure prints a number. The cast to unsigned char keeps
    // 0xF1 at 241, where a signed char would make it negative.
    for (int c : {8, 32, 39, 46, 48, 65, 111, 0xF1})
        EXPECT_TRUE(IsDateTimeEditChar(static_cast<unsigned char>(c))) << c;
    for (int c : {112, 45, 9, 145}) EXPECT_FALSE(IsDateTimeEditChar(static_cast<unsigned char>(c))) << c;
}
