/*
 * Checks dates held as a day count with the time of day in the fraction: encoding, decoding,
 * formatting, parsing and the clocks behind Now and GetTickCount. The fixture installs Spanish
 * settings and a stopped clock, so expected texts and results that depend on the current year stay
 * the same on any machine. The two SystemClock tests leave the fixture out and compare the real
 * clock with the readings of the operating system. Expected values are written as literal day
 * counts where the encoding itself is on trial, and through EncodeDate and EncodeTime afterwards,
 * so a failure in the first tests can make later ones fail too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"

namespace {

// Spanish settings and a clock stopped on Saturday 15 March 2025, 10:30.
class DateTimeTest : public ::testing::Test {
protected:
    TFormatSettingsScope Spanish{TFormatSettings()};
    TManualClock Fixed{EncodeDate(2025, 3, 15) + EncodeTime(10, 30, 0, 0), 1000};
    // Must stay declared after the clock it installs: members are destroyed in reverse order, so
    // the scope ends while the clock still exists.
    TClockScope UseFixed{Fixed};
};

}  // namespace

// Pins the day count at both ends of the calendar, years 1 to 9999, and around the base day 0, 30
// December 1899. 1 March 1900 is 61 because 1 January is 2 and January and February add 31 + 28
// days: 1900 has no 29 February.
TEST_F(DateTimeTest, EncodeDateCountsFromTheLastDaysOf1899) {
    struct {
        int Y, M, D;
        double Value;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 29, -1}, {1900, 1, 1, 2},         {1900, 3, 1, 61},
        {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2025, 3, 15, 45731},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Value) << c.Y << "-" << c.M << "-" << c.D;
        int y, m, d;
        DecodeDate(c.Value, y, m, d);
        // Packs the three parts into one number, so 15 March 2025 compares as 20250315 and a
        // single check covers them.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.Y * 10000 + c.M * 100 + c.D);
        uint16_t wy, wm, wd;  // the word-sized parts decode alike
        DecodeDate(c.Value, wy, wm, wd);
        EXPECT_EQ(wy * 10000 + wm * 100 + wd, c.Y * 10000 + c.M * 100 + c.D);
    }
    // Impossible dates are refused, not carried into the next month: 31 April does not become 1
    // May. Years 0 and 10000 lie just outside the range.
    struct {
        int Y, M, D;
    } bad[] = {{1900, 2, 29}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
               {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
    for (const auto& c : bad) {
        try {
            EncodeDate(c.Y, c.M, c.D);
            // Reached only when nothing was thrown; it records the failure and lets the loop go on
            // with the next row.
            ADD_FAILURE() << c.Y << "-" << c.M << "-" << c.D;
        } catch (const EConvertError& e) {
            // The message shows day, month and year without leading zeros, as in 29/2/1900,
            // between the angle quotes that \xAB and \xBB are in the single-byte Western code
            // page.
            EXPECT_EQ(e.Message(), "\xAB" + IntToStr(c.D) + "/" + IntToStr(c.M) + "/" + IntToStr(c.Y) +
                                       "\xBB no es una fecha v\xE1lida");
        }
    }
}

// A value before the first day or beyond the calendar decodes to no date,
// and shows as zeros.
TEST_F(DateTimeTest, AValueOutsideTheCalendarDecodesToNoDate) {
    // NaN is in the list because every ordered comparison with it is false, so a range check that
    // only looks for values too low or too high would let it pass.
    for (double V : {MinDateTime - 1, MaxDateTime + 2, 1e12, std::nan("")}) {
        // Starting from -1 makes the packed number -10101, so the 0 expected below proves that
        // DecodeDate wrote the parts.
        int y = -1, m = -1, d = -1;
        DecodeDate(V, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, 0) << V;
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy", V), "00/00/0000") << V;
    }
}

TEST_F(DateTimeTest, EveryDayDecodesToWhatEncodedIt) {
    // Walks from 1 January of year 1 to 31 December 9999 in steps of 331 days, about 11,000 dates
    // instead of 3.6 million. The step is no multiple of a week or a year, so the samples drift
    // through the months.
    for (int day = -693593; day <= 2958465; day += 331) {
        int y, m, d;
        DecodeDate(day, y, m, d);
        // ASSERT stops at the first wrong day, where EXPECT could report thousands.
        ASSERT_EQ(EncodeDate(y, m, d), day);
    }
}

// A century year is a leap year only when 400 divides it, which separates 1900 from 2000.
// DayOfWeek counts from Sunday as 1 to Saturday as 7.
TEST_F(DateTimeTest, LeapYearsAndWeekdays) {
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DayOfWeek(0), 7);                       // 30 December 1899: Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // Monday
    // A Sunday just before midnight: the fraction must not push the weekday on to Monday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 10) + 0.99), 1);
    // The day is the whole part cut towards zero, -1. Rounding down would give -2, a Thursday, and
    // the answer 5.
    EXPECT_EQ(DayOfWeek(-1.75), 6);  // 29 December 1899, a Friday, at 18:00
}

// Below zero the whole part still names the day, and the size of the fraction, without its sign,
// is the time. So -1.25 is day -1, 29 December 1899, at 0.25 of a day, 06:00.
TEST_F(DateTimeTest, NegativeValuesKeepTheTimeOfDayInTheFraction) {
    int y, m, d, h, n, s, ms;
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
    // -0.5 is noon of the base day, as 0.5 is.
    DecodeDate(-0.5, y, m, d);
    DecodeTime(-0.5, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
    EXPECT_EQ(h, 12);
    // The time moves away from zero on a negative day: -1 and 0.25 give -1 - 0.25. A plain sum
    // would give -0.75, which is 18:00 of the base day.
    EXPECT_DOUBLE_EQ(ComposeDateTime(-1, 0.25), -1.25);
    // 28 December 1899 is day -2 and 18:00 is 0.75, hence -2.75.
    EXPECT_DOUBLE_EQ(ComposeDateTime(EncodeDate(1899, 12, 28), EncodeTime(18, 0, 0, 0)), -2.75);
    // A time taken whole from a date before the base day gives its time of
    // day (06:00 of -1.25), not the distance to the day below.
    EXPECT_DOUBLE_EQ(ComposeDateTime(5, -1.25), 5.25);
    // Only the 0.25 of the second value is used; its day, -1, is dropped, and the fraction then
    // takes the sign of day -3.
    EXPECT_DOUBLE_EQ(ComposeDateTime(-3, -1.25), -3.25);
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    // The time stamp keeps day and milliseconds apart, so coming back needs the same rule for the
    // sign of the fraction.
    EXPECT_DOUBLE_EQ(TimeStampToDateTime(DateTimeToTimeStamp(-1.25)), -1.25);
}

TEST_F(DateTimeTest, TimesEncodeToMillisecondsAndRefuseBadParts) {
    int h, n, s, ms;
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    // Packs the time as hhnnssmmm, so 23:59:59.999 reads 235959999.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
    DecodeTime(0.5, h, n, s, ms);
    EXPECT_EQ(h, 12);
    // Each row breaks one part and leaves the others at zero. The first four are the smallest
    // values past each upper limit, the last a negative hour.
    const std::array<int, 4> bad[] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& parts : bad)
        EXPECT_THROW(EncodeTime(parts[0], parts[1], parts[2], parts[3]), EConvertError);
    // A value a hair before midnight rounds into the next day, not to 24:00.
    TTimeStamp t = DateTimeToTimeStamp(1 - 1e-10);
    // The value lies about 8.6 microseconds before midnight, which rounds to a full day of
    // milliseconds. That day has to be carried into Date, leaving Time at 0. DateDelta is the
    // stamp's date for day 0.
    EXPECT_EQ(t.Date, DateDelta + 1);
    EXPECT_EQ(t.Time, 0);
}

TEST_F(DateTimeTest, SystemTimeAndFileDatesRoundTrip) {
    TDateTime v = EncodeDate(2024, 3, 6) + EncodeTime(14, 5, 8, 7);
    TSystemTime st;
    DateTimeToSystemTime(v, st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 6);
    // This count differs from DayOfWeek, which starts at 1 for Sunday and so gives 4 for a
    // Wednesday.
    EXPECT_EQ(st.wDayOfWeek, 3);  // Wednesday, Sunday being 0
    EXPECT_EQ(st.wMilliseconds, 7);
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(st), v);
    // A file date has no room for milliseconds: 14:05:08.007 comes back as 14:05:08. The seconds
    // are even here, so the check does not depend on how odd ones are kept.
    EXPECT_DOUBLE_EQ(FileDateToDateTime(DateTimeToFileDate(v)),
                     EncodeDate(2024, 3, 6) + EncodeTime(14, 5, 8, 0));
    // A day before 1980 gives 0 instead of an error.
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
}

// Now, Date and GetTickCount all read the clock the fixture installed. The checks of 10:30 come
// first because Advance moves that clock.
TEST_F(DateTimeTest, ClockIsInjected) {
    EXPECT_DOUBLE_EQ(Now(), EncodeDate(2025, 3, 15) + EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2025, 3, 15));
    // Places the tick 0x100 below the 32-bit limit, so that advancing by 0x200 passes it and
    // leaves 0x100.
    Fixed.SetTickCount(0xFFFFFF00u);
    Fixed.Advance(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);  // wrapped, as the 32-bit count does after 49.7 days
    // Unsigned subtraction wraps as well, so the time elapsed comes out right across the limit.
    EXPECT_EQ(GetTickCount() - 0xFFFFFF00u, 0x200u);
    // Advance moves the date and time together with the tick: 0x200 is 512 milliseconds.
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", Now()), "10:30:00.512");
}

// Brackets the reading of TSystemClock between two readings of the system's real-time clock, so no
// fixed tolerance for a slow machine is needed.
TEST(SystemClock, NowIsTheMachinesLocalDateAndTimeToTheMillisecond) {
    // The machine's local time of a reading, to the millisecond.
    auto local = [](const timespec& ts) {
        tm t{};
        localtime_r(&ts.tv_sec, &t);
        // The C library counts years from 1900 and months from 0. Its seconds can reach 60 in a
        // leap second, which EncodeTime refuses, so they are held to 59.
        return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
               EncodeTime(t.tm_hour, t.tm_min, std::min(t.tm_sec, 59),
                          static_cast<int>(ts.tv_nsec / 1000000));
    };
    timespec before{}, after{};
    clock_gettime(CLOCK_REALTIME, &before);
    TDateTime now = TSystemClock().Now();
    clock_gettime(CLOCK_REALTIME, &after);
    // One millisecond as a fraction of a day. Half of it is allowed on either side for rounding in
    // the doubles, too little to hide an error of a whole millisecond.
    const double ms = 1.0 / MSecsPerDay;
    EXPECT_GE(now, local(before) - ms / 2) << FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", now);
    EXPECT_LE(now, local(after) + ms / 2) << FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", now);
}

// The tick is the machine's monotonic time in milliseconds, cut to 32 bits.
TEST(SystemClock, TheTickIsTheMonotonicMillisecondsCutTo32Bits) {
    auto msecs = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    };
    uint64_t before = msecs();
    uint32_t tick = TSystemClock().TickCount();
    uint64_t after = msecs();
    // Both sides are cut to 32 bits before subtracting, so the check holds when the counter wraps:
    // from 0xFFFFFFFE to 1 is 3. A tick earlier than the first reading would give a huge
    // difference and fail.
    EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(before)), after - before) << tick;
}

TEST_F(DateTimeTest, FormatDateTimeTokens) {
    TDateTime v = EncodeDate(2024, 3, 6) + EncodeTime(14, 5, 9, 7);  // a Wednesday
    // "mm" means the month unless an hour came before it, as "mm/dd hh:mm" shows with both. An
    // am/pm mark turns the hour to twelve-hour form even though it stands after the hour. Only
    // "zzz" pads the milliseconds, an empty format acts as "c", and letters that form no token,
    // such as the "a" before "mmmm", are copied.
    struct {
        const char* Fmt;
        const char* Expected;
    } cases[] = {
        {"dd/mm/yyyy", "06/03/2024"},
        {"d/m/yy", "6/3/24"},
        {"ddd dddd", "mi\xE9 mi\xE9rcoles"},
        {"mmm mmmm", "mar marzo"},
        {"hh:mm", "14:05"},
        {"mm/dd hh:mm", "03/06 14:05"},
        {"h:nn:ss", "14:05:09"},
        {"hh:nn:ss.zzz", "14:05:09.007"},
        {"z", "7"},
        {"zz", "7"},
        {"h am/pm", "2 pm"},
        {"h AM/PM", "2 PM"},
        {"h a/p", "2 p"},
        {"hh ampm", "02 p.m."},
        {"c", "06/03/2024 14:05:09"},
        {"", "06/03/2024 14:05:09"},
        {"ddddd", "06/03/2024"},
        {"dddddd", "mi\xE9rcoles, 6 de marzo de 2024"},
        {"t", "14:05"},
        {"tt", "14:05:09"},
        {"'Hoy es' dddd", "Hoy es mi\xE9rcoles"},
        {"\"m\"m", "m3"},
        {"yyyy-mm-dd", "2024-03-06"},
        {"y", "24"},
        {"x?", "x?"},
        {"d a mmmm", "6 a marzo"},
        {"hh a/b", "14 a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Fmt, v), c.Expected) << c.Fmt;
    // "c" leaves the time out only when it is exactly midnight.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 6)), "06/03/2024");
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 6) + EncodeTime(0, 0, 0, 7)), "06/03/2024 0:00:00")
        << "seven milliseconds are a time of day";
    // Hour 0 is shown as 12 on the twelve-hour clock.
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDate(2024, 3, 6)), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeDate(2024, 3, 6) + EncodeTime(12, 30, 0, 0)), "12 pm")
        << "noon is twelve, not nought";
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", -1.25), "29/12/1899");
    EXPECT_EQ(DateToStr(v), "06/03/2024");
    EXPECT_EQ(TimeToStr(v), "14:05:09");
    EXPECT_EQ(DateTimeToStr(v), "06/03/2024 14:05:09");

    // "/" and ":" in a format stand for the separators of the settings. Passing settings as an
    // argument affects that call alone, without replacing the installed ones.
    TFormatSettings other;
    other.DateSeparator = '-';
    other.TimeSeparator = '.';
    EXPECT_EQ(FormatDateTime("dd/mm hh:nn", v, other), "06-03 14.05");
}

TEST_F(DateTimeTest, TextsToDates) {
    // These rows need the stopped clock. The window for two-digit years opens at 2025 - 50 = 1975
    // and spans a hundred years, so 75 stays in 1975 while 74 moves on to 2074.
    struct {
        const char* Text;
        TDateTime Value;
    } good[] = {
        {"6/3/2024", EncodeDate(2024, 3, 6)},   {" 06/03/2024 ", EncodeDate(2024, 3, 6)},
        {"06/03/24", EncodeDate(2024, 3, 6)},                                     // within 50 years of 2025
        {"6/3/80", EncodeDate(1980, 3, 6)},     {"6/3", EncodeDate(2025, 3, 6)},  // this year
        {"6/3/75", EncodeDate(1975, 3, 6)},     {"6/3/74", EncodeDate(2074, 3, 6)},  // window from 1975
        {"29/2/2024", EncodeDate(2024, 2, 29)},
    };
    for (const auto& c : good) EXPECT_DOUBLE_EQ(StrToDate(c.Text), c.Value) << c.Text;
    // The whole text must be a date: other separators, trailing words, a missing part or a time of
    // day are refused, as is the empty text.
    for (const char* bad :
         {"31/02/2024", "6-3-2024", "abc", "", "6/3/2024 x", "6/", "29/2/2023", "6/3/2024 14:05", "14:05"}) {
        try {
            StrToDate(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "\xAB" + AnsiString(bad) + "\xBB no es una fecha v\xE1lida");
        }
    }
    TFormatSettings us;
    // The short date format decides the order of the parts: "3/6/2024" is 6 March here and would
    // be 3 June under the Spanish order.
    us.ShortDateFormat = "mm/dd/yyyy";
    TDateTime d;
    // ASSERT, because d has no value of its own to compare if the parse fails.
    ASSERT_TRUE(TryStrToDate("3/6/2024", d, us));
    EXPECT_DOUBLE_EQ(d, EncodeDate(2024, 3, 6));
}

TEST_F(DateTimeTest, TextsToTimesAndDateTimes) {
    // Both the marks of the settings and plain AM and PM are read. Twelve is the special hour:
    // 12:00 AM is 0, and 12:30 pm stays at 12. An hour without minutes needs a mark, so "9 a.m."
    // passes and "14" below does not.
    struct {
        const char* Text;
        TDateTime Value;
    } good[] = {
        {"14:05", EncodeTime(14, 5, 0, 0)},
        {"14:05:09", EncodeTime(14, 5, 9, 0)},
        {"2:05 p.m.", EncodeTime(14, 5, 0, 0)},
        {"2:05 PM", EncodeTime(14, 5, 0, 0)},
        {"12:00 AM", 0},
        {"12:30 pm", EncodeTime(12, 30, 0, 0)},
        {"9 a.m.", EncodeTime(9, 0, 0, 0)},
        {"1:02:03.004", EncodeTime(1, 2, 3, 4)},
    };
    for (const auto& c : good) EXPECT_DOUBLE_EQ(StrToTime(c.Text), c.Value) << c.Text;
    // With a mark the hour must lie between 1 and 12, which rules out both "13:00 PM" and "0:10
    // AM".
    for (const char* bad : {"25:00", "14", "14:60", "13:00 PM", "0:10 AM", "14:05 x"}) {
        try {
            StrToTime(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "\xAB" + AnsiString(bad) + "\xBB no es una hora v\xE1lida");
        }
    }
    // Either half may be missing: a date alone means midnight, and a time alone falls on day 0.
    EXPECT_DOUBLE_EQ(StrToDateTime("6/3/2024 14:05:09"), EncodeDate(2024, 3, 6) + EncodeTime(14, 5, 9, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime("6/3/2024"), EncodeDate(2024, 3, 6));
    EXPECT_DOUBLE_EQ(StrToDateTime("14:05"), EncodeTime(14, 5, 0, 0));
    // A good date does not rescue a bad time; the whole text is refused.
    EXPECT_THROW(StrToDateTime("6/3/2024 99:00"), EConvertError);
    // What DateTimeToStr writes, StrToDateTime reads back.
    TDateTime v = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
    // The sample has no milliseconds because DateTimeToStr writes only whole seconds and would
    // lose them.
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v)), v);
}

// The month moves first and the day is then cut to its length: 31 January 2024 plus one month is
// 29 February, and thirteen months back from 31 March 2024 is 28 February 2023. The time of day is
// kept across the change of year.
TEST_F(DateTimeTest, IncMonthCutsTheDayToTheMonth) {
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 3, 31), -13), EncodeDate(2023, 2, 28));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 11, 15) + 0.5, 2), EncodeDate(2025, 1, 15) + 0.5);
}
