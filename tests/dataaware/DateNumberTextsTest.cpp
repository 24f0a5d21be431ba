// Dates, times and numbers typed as text, by the Spanish settings and by a
// month-day-year setting.
#include <gtest/gtest.h>

#include <string>

#include "LibraryTestSupport.h"
#include "dataaware/wwcommon.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Regional.h"

namespace {

// Starts from a default-constructed TFormatSettings, which holds the Spanish defaults, so any
// field not assigned here keeps its Spanish value.
TFormatSettings MonthDayYear() {
    TFormatSettings s;
    s.ShortDateFormat = "M/d/yyyy";
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return s;
}

class DateTexts : public ::testing::Test {
protected:
    // Members are built in declaration order, not list order: FClock comes first, so it exists
    // before FClockScope receives it and outlives that scope on teardown.
    DateTexts() : FScope(TFormatSettings()), FClockScope(FClock) {}
    // Noon on 14 September 2026, the half being half a day. The fixed year is what lets "5/3" and
    // CurrentYear() be checked against 2026.
    TManualClock FClock{EncodeDate(2026, 9, 14) + 0.5};

private:
    TFormatSettingsScope FScope;  // the Spanish defaults
    TClockScope FClockScope;
};

}  // namespace

TEST_F(DateTexts, SpanishDatesAndTheirYears) {
    struct Case {
        const char* Text;
        bool IsDate;
        // Since 0 stands for no date, 30 December 1899, whose value is 0, cannot be used as a row
        // here.
        TDateTime Value;  // of ParseDateText, 0 when it reads none
    } cases[] = {
        {"31/12/49", true, Ymd(2049, 12, 31)},
        {"1/1/50", true, Ymd(1950, 1, 1)},
        {"29/02/2001", false, 0},
        {"29/02/2000", true, Ymd(2000, 2, 29)},
        {"5/3", true, Ymd(2026, 3, 5)},  // the current year
        {"12/ene/2003", true, Ymd(2003, 1, 12)},
        {"31/12/2003  ", true, Ymd(2003, 12, 31)},
        {"31/12/2003x", false, Ymd(2003, 12, 31)},  // not a date, but read at the start
        {"31/13/2003", false, 0},
        {"/12/2003", false, 0},
        {"12345/1/1", false, 0},
        {"1/1/9999", true, Ymd(9999, 1, 1)},  // 999 read so far still takes the next digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDateText(c.Text), c.IsDate) << c.Text;
        // Reset for each row, because a failed parse is expected to leave 0 here.
        TDateTime value = 0;
        bool read = ParseDateText(c.Text, value);
        EXPECT_EQ(read, c.Value != 0) << c.Text;
        EXPECT_EQ(value, c.Value) << c.Text;
        // This follows the parser, not IsDateText: "31/12/2003x" still yields its date, and
        // unreadable text yields 0.
        EXPECT_EQ(DateTextToValue(c.Text), c.Value) << c.Text;
    }
    TDateTime value;
    // The pivot is the first year of the hundred-year window: from 1980, 79 would fall before it
    // as 1979 and so becomes 2079. The rows above fit a window starting at 1950.
    ASSERT_TRUE(ParseDateTextPivot("1/1/79", value, 1980));
    EXPECT_EQ(value, Ymd(2079, 1, 1));
}

TEST_F(DateTexts, TimesAndDateTimes) {
    EXPECT_TRUE(IsDateTimeText("31/12/2003 10:30"));
    EXPECT_FALSE(IsDateTimeText("31/12/2003 10:"));
    // Midnight has the value 0.0, which unreadable text also gives, so only IsTimeText can tell
    // the two apart.
    EXPECT_TRUE(IsTimeText("12:00 AM"));
    EXPECT_EQ(TimeTextToValue("12:00 AM"), 0.0);
    EXPECT_DOUBLE_EQ(TimeTextToValue("12:30 PM"), 12.5 / 24);
    // 7 plus 12 hours is 19, and 15 minutes is 0.25 of an hour.
    EXPECT_DOUBLE_EQ(TimeTextToValue("7:15 p.m."), (19 + 0.25) / 24);  // the regional mark
    EXPECT_FALSE(IsTimeText("13:00 PM"));
    EXPECT_FALSE(IsTimeText("24:00"));
    EXPECT_TRUE(IsTimeText("10:30:45"));
    EXPECT_FALSE(IsTimeText("10:30:"));
    EXPECT_DOUBLE_EQ(DateTimeTextToValue("31/12/2003 06:00"), Ymd(2003, 12, 31) + 0.25);
    // A date without a time gives 0.0 here, although IsDateText accepts the same text.
    EXPECT_EQ(DateTimeTextToValue("31/12/2003"), 0.0);
    // Before 30 December 1899 the days count backwards but the time of day forwards.
    EXPECT_DOUBLE_EQ(DateTimeTextToValue("1/1/1800 06:00"), Ymd(1800, 1, 1) - 0.25);
    EXPECT_EQ(TimeTextToValue("x"), 0.0);
}

TEST_F(DateTexts, IntegersAndNumbers) {
    struct Case {
        const char* Text;
        // Empty text passes both checks. Float accepts the decimal comma but no thousands dot, so
        // "1.234" fails here while ParseDisplayFloat reads such grouping.
        bool Integer, Float;
    } cases[] = {{"", true, true},        {"-12", true, true},   {"-", false, false},
                 {"1-2", false, false},   {"12,5", false, true}, {"12.5", false, false},
                 {"1.234", false, false}, {"abc", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntegerText(c.Text), c.Integer) << c.Text;
        EXPECT_EQ(IsFloatText(c.Text), c.Float) << c.Text;
    }
    // The 7 is a marker: empty text succeeds but leaves the caller's value untouched.
    long double value = 7;
    EXPECT_TRUE(ParseDisplayFloat("", value, ""));
    EXPECT_EQ(value, 7);
    // The parentheses make the amount negative, the dot groups thousands and the comma starts the
    // decimals.
    ASSERT_TRUE(ParseDisplayFloat("(1.234,50 \x80)", value, "#,##0.00 \x80"));
    EXPECT_EQ(value, -1234.5L);
    ASSERT_TRUE(ParseDisplayFloat("-1.234,5", value, ""));
    EXPECT_EQ(value, -1234.5L);
    EXPECT_FALSE(ParseDisplayFloat("abc", value, ""));
    // A format whose negative section shows no sign is told apart by its own text.
    ASSERT_TRUE(ParseDisplayFloat("5 neg", value, "0;0 neg"));
    EXPECT_EQ(value, -5);
    ASSERT_TRUE(ParseDisplayFloat("5", value, "0;0 neg"));
    EXPECT_EQ(value, 5);
    // Where both sections show the same text, the text is the positive amount.
    ASSERT_TRUE(ParseDisplayFloat("1.234", value, "#,##0;#,##0"));
    EXPECT_EQ(value, 1234);
}

TEST_F(DateTexts, PartAtTheCaret) {
    const char* text = "31/12/2003 10:30:45";
    struct Case {
        // A caret lies between characters, and one just before a separator still belongs to the
        // part on its left: 2 is the day, 3 the month. 19 is the end of the text.
        int Caret;
        TwwDateTimePart Part;
    } cases[] = {{0, dtpDay},     {2, dtpDay},     {3, dtpMonth},  {5, dtpMonth}, {6, dtpYear},
                 {10, dtpYear},   {11, dtpHour},   {12, dtpHour},  {13, dtpHour}, {14, dtpMinute},
                 {16, dtpMinute}, {17, dtpSecond}, {19, dtpSecond}};
    for (const Case& c : cases) EXPECT_EQ(DateTimePartAt(c.Caret, text, false), c.Part) << c.Caret;
    EXPECT_EQ(TimePartAt(0, "10:30"), dtpHour);
    EXPECT_EQ(TimePartAt(3, "10:30"), dtpMinute);
    EXPECT_EQ(TimePartAt(10, "10:30:45 PM"), dtpAmPm);
    EXPECT_EQ(TimePartAt(8, "10:30:45 PM"), dtpSecond);
    // With true as last argument the text is taken as a time alone, so caret 3 falls in the
    // minutes rather than in a month.
    EXPECT_EQ(DateTimePartAt(3, "10:30", true), dtpMinute);
    EXPECT_EQ(GetDateOrder("dd/mm/yyyy"), doDMY);
    EXPECT_EQ(GetDateOrder("yyyy-MM-dd"), doYMD);
    EXPECT_EQ(GetDateOrder("M/d/yy"), doMDY);
    // A format with no date letters falls back to month-day-year.
    EXPECT_EQ(GetDateOrder("---"), doMDY);
    EXPECT_EQ(CurrentYear(), 2026);
}

TEST_F(DateTexts, MonthDayYearSettings) {
    // Replaces the fixture's Spanish settings for this test; being local, it ends before the
    // fixture's own scope does.
    TFormatSettingsScope scope(MonthDayYear());
    TDateTime value;
    ASSERT_TRUE(ParseDateText("12/31/49", value));
    EXPECT_EQ(value, Ymd(2049, 12, 31));
    // 31 cannot be a month, and the parser does not try the other order.
    EXPECT_FALSE(IsDateText("31/12/2003"));
    ASSERT_TRUE(ParseDateText("3/5", value));
    EXPECT_EQ(value, Ymd(2026, 3, 5));  // month first
    ASSERT_TRUE(ParseDateText("Jan/12/2003", value));
    EXPECT_EQ(value, Ymd(2003, 1, 12));
    EXPECT_TRUE(IsFloatText("12.5"));
    EXPECT_FALSE(IsFloatText("12,5"));
    EXPECT_DOUBLE_EQ(TimeTextToValue("1:00 PM"), 13.0 / 24);
    // In month-day-year order the first piece is the month.
    EXPECT_EQ(DateTimePartAt(0, "12/31/2003", false), dtpMonth);
    EXPECT_EQ(DateTimePartAt(3, "12/31/2003", false), dtpDay);
    EXPECT_EQ(DateTimePartAt(6, "12/31/2003", false), dtpYear);
}
