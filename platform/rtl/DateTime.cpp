/*
 * Converts between TDateTime, a day count whose fraction is the time of day, and calendar parts,
 * time stamps, packed dates and text. Decoding goes through DateTimeToTimeStamp, which rounds to
 * whole milliseconds once, so the date and the time read from one value agree. Before day 0 the
 * fraction still counts forward from midnight: -1.25 is day -1 at 06:00. Year 0 from DecodeDate
 * marks a value without a calendar date, and callers test for it. Formatting walks a format string
 * over the decoded parts, and parsing reads through a Scanner, both guided by TFormatSettings.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace {

// Days from 1 January of the year 1 (day 1) for a valid date.
int64_t DayNumber(int Y, int M, int D) {
    // Count from 1 March so the leap day falls at the end of the year.
    int64_t y = M <= 2 ? Y - 1 : Y;
    int64_t mp = M <= 2 ? M + 9 : M - 3;
    // (153 * mp + 2) / 5 gives the days before month mp, counted from March: 0 for March, 31 for
    // April, 61 for May. For 1 January of the year 1, y is 0 and mp is 10, so the sum is 306 + 1.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + (153 * mp + 2) / 5 + D;
    // 1 January of the year 1 is day 1: shift by the March-based count of that day.
    return days - 306;
}

// The divisions round towards zero, so z must not be negative; DecodeDate passes only days from 1
// on.
void CivilFromDayNumber(int64_t N, int& Y, int& M, int& D) {
    // Inverse of DayNumber over the 400-year cycle (146097 days).
    int64_t z = N + 305;  // days since 1 March of year 0
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of the cycle, doe 146096,
    // this is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would come to year
    // 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    D = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    M = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    Y = static_cast<int>(yoe + era * 400 + (M <= 2 ? 1 : 0));
}

// Milliseconds of the whole value, rounded; days towards zero.
void Split(TDateTime V, int64_t& Days, int& MSec) {
    // Rounds the whole value before splitting it, so a time within half a millisecond of midnight
    // carries into the next day instead of giving 86400000 ms.
    long double ms = std::round(std::fabs(static_cast<long double>(V)) * MSecsPerDay);
    int64_t total = static_cast<int64_t>(ms);
    Days = total / MSecsPerDay;
    MSec = static_cast<int>(total % MSecsPerDay);
    // Only the day takes the sign; the milliseconds stay a forward count from midnight. -1.25
    // gives Days -1 and MSec 21600000.
    if (V < 0) Days = -Days;
}

// Also keeps NaN and infinities away from Split, where the cast to an integer would be undefined.
bool ValidRange(TDateTime V) { return std::isfinite(V) && V >= MinDateTime - 1 && V < MaxDateTime + 1; }

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInAMonth(int Year, int Month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12) return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

// Date is written only on success. The year limits match those DecodeDate can give back.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month))
        return false;
    Date = static_cast<double>(DayNumber(Year, Month, Day) - DateDelta);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime d;
    if (!TryEncodeDate(Year, Month, Day, d))
        RaiseNotValid(IntToStr(Day) + "/" + IntToStr(Month) + "/" + IntToStr(Year), TConvertKind::Date);
    return d;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        return false;
    Time = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    TDateTime t;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, t))
        RaiseNotValid(IntToStr(Hour) + ":" + IntToStr(Min) + ":" + IntToStr(Sec) + "." + IntToStr(MSec),
                      TConvertKind::Time);
    return t;
}

// Takes the day from Date and the fraction from Time, whatever else they hold. Before day 0 the
// time is subtracted, the form Split undoes: day -1 with 0.25 becomes -1.25.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
    double day = std::trunc(Date);
    double time = std::fabs(Time - std::trunc(Time));
    return day < 0 ? day - time : day + time;
}

TTimeStamp DateTimeToTimeStamp(TDateTime Value) {
    TTimeStamp t;
    if (!ValidRange(Value)) return t;
    int64_t days;
    Split(Value, days, t.Time);
    t.Date = static_cast<int>(days + DateDelta);
    return t;
}

TDateTime TimeStampToDateTime(const TTimeStamp& S) {
    double days = static_cast<double>(S.Date) - DateDelta;
    double time = static_cast<double>(S.Time) / MSecsPerDay;
    return days < 0 ? days - time : days + time;
}

// A double holds these counts exactly: even at year 9999 they stay far below 2^53.
double TimeStampToMSecs(const TTimeStamp& S) { return static_cast<double>(S.Date) * MSecsPerDay + S.Time; }

TTimeStamp MSecsToTimeStamp(double MSecs) {
    TTimeStamp t;
    // Rounding down keeps Time from going negative: -1 ms is day -1 at 86399999 ms.
    double days = std::floor(MSecs / MSecsPerDay);
    t.Date = static_cast<int>(days);
    t.Time = static_cast<int>(MSecs - days * MSecsPerDay);
    return t;
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
    TTimeStamp t = DateTimeToTimeStamp(Date);
    // Rounding can carry the last moment of 31 December 9999 into the next day, so the stamp is
    // checked, not the value passed in. All three parts become 0 when there is no date.
    if (t.Date <= 0 || t.Date > DayNumber(9999, 12, 31)) {
        Year = Month = Day = 0;
        return;
    }
    CivilFromDayNumber(t.Date, Year, Month, Day);
}

void DecodeDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
    int y, m, d;
    DecodeDate(Date, y, m, d);
    Year = static_cast<uint16_t>(y);
    Month = static_cast<uint16_t>(m);
    Day = static_cast<uint16_t>(d);
}

// Cuts up the rounded milliseconds since midnight: 3661001 gives 1, 1, 1 and 1.
void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec) {
    int ms = DateTimeToTimeStamp(Time).Time;
    Hour = ms / 3600000;
    Min = ms / 60000 % 60;
    Sec = ms / 1000 % 60;
    MSec = ms % 1000;
}

void DecodeTime(TDateTime Time, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
    int h, m, s, ms;
    DecodeTime(Time, h, m, s, ms);
    Hour = static_cast<uint16_t>(h);
    Min = static_cast<uint16_t>(m);
    Sec = static_cast<uint16_t>(s);
    MSec = static_cast<uint16_t>(ms);
}

int DayOfWeek(TDateTime Date) {
    // Day 1 (1 January of the year 1) was a Monday.
    int d = DateTimeToTimeStamp(Date).Date;
    // Sunday is 1 and Saturday 7: day 1, a Monday, gives 1 % 7 + 1 = 2. Adding 7 keeps the result
    // in range for negative days.
    return ((d % 7) + 7) % 7 + 1;
}

// Passing through the stamp rounds first, so a value a hair below midnight yields the next day, in
// step with TimeOf giving 0.
TDateTime DateOf(TDateTime Value) { return TimeStampToDateTime({0, DateTimeToTimeStamp(Value).Date}); }
TDateTime TimeOf(TDateTime Value) {
    return DateTimeToTimeStamp(Value).Time / static_cast<double>(MSecsPerDay);
}

TDateTime IncMonth(TDateTime Date, int Months) {
    int y, m, d;
    DecodeDate(Date, y, m, d);
    if (y == 0) return Date;
    // Counts months from zero so that adding and taking away cross years alike: January 2023 plus
    // 1 is 24277, which is year 2023, remainder 1, February.
    int total = y * 12 + (m - 1) + Months;
    y = total / 12;
    m = total % 12 + 1;
    // The 31st shortens to the last day of the new month. The step can't be reversed: 31 January
    // goes to 28 February, and one month back is 28 January.
    if (d > DaysInAMonth(y, m)) d = DaysInAMonth(y, m);
    // A year moved out of 1 to 9999 is refused by EncodeDate.
    return ComposeDateTime(EncodeDate(y, m, d), TimeOf(Date));
}

TDateTime Now() { return Clock().Now(); }
TDateTime Date() { return DateOf(Clock().Now()); }
TDateTime Time() { return TimeOf(Clock().Now()); }

void DateTimeToSystemTime(TDateTime Value, TSystemTime& S) {
    int y, m, d, h, n, s, ms;
    DecodeDate(Value, y, m, d);
    DecodeTime(Value, h, n, s, ms);
    S.wYear = static_cast<uint16_t>(y);
    S.wMonth = static_cast<uint16_t>(m);
    S.wDay = static_cast<uint16_t>(d);
    // Counts from Sunday as 0, one less than DayOfWeek; without a date it stays 0 like the other
    // date fields.
    S.wDayOfWeek = static_cast<uint16_t>(y ? DayOfWeek(Value) - 1 : 0);
    S.wHour = static_cast<uint16_t>(h);
    S.wMinute = static_cast<uint16_t>(n);
    S.wSecond = static_cast<uint16_t>(s);
    S.wMilliseconds = static_cast<uint16_t>(ms);
}

// The day of the week is not read, so a wrong one does no harm.
TDateTime SystemTimeToDateTime(const TSystemTime& S) {
    return ComposeDateTime(EncodeDate(S.wYear, S.wMonth, S.wDay),
                           EncodeTime(S.wHour, S.wMinute, S.wSecond, S.wMilliseconds));
}

int32_t DateTimeToFileDate(TDateTime Value) {
    int y, m, d, h, n, s, ms;
    DecodeDate(Value, y, m, d);
    // The year has seven bits counted from 1980, so 2107 is the last that fits.
    if (y < 1980 || y > 2107) return 0;
    DecodeTime(Value, h, n, s, ms);
    uint32_t date = static_cast<uint32_t>(((y - 1980) << 9) | (m << 5) | d);
    // Seconds are stored halved to fit five bits: 59 is kept as 29 and reads back as 58.
    uint32_t time = static_cast<uint32_t>((h << 11) | (n << 5) | (s >> 1));
    return static_cast<int32_t>((date << 16) | time);
}

TDateTime FileDateToDateTime(int32_t FileDate) {
    // Dates from 2044 on set the top bit and make the number negative; working unsigned keeps the
    // sign out of the shifted year.
    uint32_t v = static_cast<uint32_t>(FileDate);
    uint32_t date = v >> 16, time = v & 0xFFFF;
    TDateTime d, t;
    // A packed 0 has month 0 and day 0, so it fails here and comes back as 0, the same value
    // DateTimeToFileDate gives for years it can't hold.
    if (!TryEncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15),
                       static_cast<int>(date & 31), d) ||
        !TryEncodeTime(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63),
                       static_cast<int>((time & 31) * 2), 0, t))
        return 0;
    return ComposeDateTime(d, t);
}

// --- FormatDateTime ---
namespace {

// Width is a minimum: longer numbers are never cut, which is why the two-digit year is reduced by
// % 100 first.
AnsiString Pad(int V, int Width) {
    AnsiString s = IntToStr(V);
    while (static_cast<int>(s.size()) < Width) s.insert(s.begin(), '0');
    return s;
}

bool StartsWithNoCase(std::string_view S, size_t I, std::string_view What) {
    return S.size() - I >= What.size() && SameText(S.substr(I, What.size()), What);
}

// Whether an am/pm token follows position I (outside quotes): it makes the
// hours of an h or hh run count from 1 to 12.
bool AmPmFollows(std::string_view F, size_t I) {
    for (; I < F.size(); ++I) {
        char c = F[I];
        if (c == '\'' || c == '"') {
            size_t j = F.find(c, I + 1);
            // An unclosed quote takes the rest of the format as literal text, as Append does.
            if (j == std::string_view::npos) return false;
            I = j;
            continue;
        }
        if (StartsWithNoCase(F, I, "am/pm") || StartsWithNoCase(F, I, "a/p") ||
            StartsWithNoCase(F, I, "ampm"))
            return true;
    }
    return false;
}

// The value taken apart once by FormatDateTime and shared by the nested Append calls. Y, M, D and
// DOW are 0 when there is no date; otherwise DOW runs from 1, Sunday.
struct DateParts {
    int Y, M, D, H, N, S, MS, DOW;
    TDateTime Value;
};

void Append(AnsiString& Out, std::string_view F, const DateParts& P, const TFormatSettings& st, int Depth) {
    if (Depth > 2) return;  // a regional format that names itself ends here
    char last = 0;          // previous letter token, upper case
    for (size_t i = 0; i < F.size();) {
        char c = F[i];
        char u = AsciiUpper(c);
        if (u >= 'A' && u <= 'Z') {
            // An M whose previous letter token was an hour means minutes. Separators and quoted
            // text leave last alone, so "hh:mm" works; a further "mm" follows N and is the month
            // again.
            if (u == 'M' && last == 'H') u = 'N';
            last = u;
        }
        // Consumes the run of one letter in either case and returns its length, moving i past it.
        auto run = [&](char letter) {
            size_t n = 0;
            while (i < F.size() && AsciiUpper(F[i]) == letter) ++i, ++n;
            return n;
        };
        switch (u) {
        case 'Y': {
            size_t n = run('Y');
            Out += n <= 2 ? Pad(P.Y % 100, 2) : Pad(P.Y, 4);
            break;
        }
        case 'M': {
            size_t n = run('M');
            // Month names need a real month: with no date P.M is 0 and would index before the
            // table, so nothing is printed.
            if (n <= 2) Out += Pad(P.M, static_cast<int>(n));
            else if (P.M >= 1) Out += n == 3 ? st.ShortMonthNames[P.M - 1] : st.LongMonthNames[P.M - 1];
            break;
        }
        case 'D': {
            size_t n = run('D');
            // One or two letters give the number, three or four the day's name, five the short
            // date format and more the long one. Names are skipped without a date, as DOW - 1
            // would be -1.
            if (n <= 2) Out += Pad(P.D, static_cast<int>(n));
            else if (n <= 4) {
                if (P.Y) Out += n == 3 ? st.ShortDayNames[P.DOW - 1] : st.LongDayNames[P.DOW - 1];
            } else Append(Out, n == 5 ? st.ShortDateFormat : st.LongDateFormat, P, st, Depth + 1);
            break;
        }
        case 'H': {
            // Must look ahead before run moves i; the am/pm token may stand anywhere later in the
            // format.
            bool twelve = AmPmFollows(F, i);
            size_t n = run('H');
            int h = P.H;
            // Midnight and noon both show as 12, and 13 becomes 1.
            if (twelve) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
            Out += Pad(h, n >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            // "m" after an hour is read here too.
            size_t n = AsciiUpper(F[i]) == 'M' ? run('M') : run('N');
            Out += Pad(P.N, n >= 2 ? 2 : 1);
            break;
        }
        case 'S': {
            size_t n = run('S');
            Out += Pad(P.S, n >= 2 ? 2 : 1);
            break;
        }
        case 'Z': {
            size_t n = run('Z');
            // One or two letters print the number unpadded: 7 ms is "7" with "z" and "007" with
            // "zzz".
            Out += Pad(P.MS, n >= 3 ? 3 : 1);
            break;
        }
        case 'T': {
            size_t n = run('T');
            Append(Out, n == 1 ? st.ShortTimeFormat : st.LongTimeFormat, P, st, Depth + 1);
            break;
        }
        case 'C': {
            ++i;
            Append(Out, st.ShortDateFormat, P, st, Depth + 1);
            // Midnight to the millisecond prints the date alone.
            if (P.H || P.N || P.S || P.MS) {
                Out += ' ';
                Append(Out, st.LongTimeFormat, P, st, Depth + 1);
            }
            break;
        }
        case 'A': {
            bool pm = P.H >= 12;
            if (StartsWithNoCase(F, i, "am/pm")) {
                // The letters are copied from the format, so its case decides: "AM/PM" gives "PM"
                // and "am/pm" gives "pm". The "ampm" token below uses the texts of the settings
                // instead.
                Out.append(F.substr(pm ? i + 3 : i, 2));
                i += 5;
            } else if (StartsWithNoCase(F, i, "a/p")) {
                Out += F[pm ? i + 2 : i];
                i += 3;
            } else if (StartsWithNoCase(F, i, "ampm")) {
                Out += pm ? st.TimePMString : st.TimeAMString;
                i += 4;
            } else {
                Out += c;
                ++i;
            }
            break;
        }
        default:
            if (c == '\'' || c == '"') {
                size_t j = F.find(c, i + 1);
                size_t end = j == std::string_view::npos ? F.size() : j;
                Out.append(F.substr(i + 1, end - i - 1));
                // After an unclosed quote this is one past the size, which ends the loop.
                i = end + 1;
            } else if (c == '/') {
                Out += st.DateSeparator;
                ++i;
            } else if (c == ':') {
                Out += st.TimeSeparator;
                ++i;
            } else {
                Out += c;
                ++i;
            }
        }
    }
}

}  // namespace

AnsiString FormatDateTime(std::string_view F, TDateTime Value, const TFormatSettings& st) {
    DateParts p{};
    p.Value = Value;
    DecodeDate(Value, p.Y, p.M, p.D);
    DecodeTime(Value, p.H, p.N, p.S, p.MS);
    p.DOW = p.Y ? DayOfWeek(Value) : 0;
    AnsiString out;
    // An empty format counts as "c". Depth starts at 0 and grows with each regional format
    // entered.
    Append(out, F.empty() ? std::string_view("c") : F, p, st, 0);
    return out;
}

AnsiString FormatDateTime(std::string_view F, TDateTime Value) {
    return FormatDateTime(F, Value, FormatSettings());
}
AnsiString DateToStr(TDateTime Value) { return FormatDateTime("ddddd", Value); }
AnsiString TimeToStr(TDateTime Value) { return FormatDateTime("tt", Value); }
AnsiString DateTimeToStr(TDateTime Value) { return FormatDateTime("c", Value); }

// --- texts to dates ---
namespace {

// A cursor over the text being read. Each reader skips blanks first, and one that fails has moved
// past blanks at most, so another can be tried at the same place.
struct Scanner {
    std::string_view S;
    size_t I = 0;
    void SkipBlanks() {
        while (I < S.size() && S[I] == ' ') ++I;
    }
    bool Number(int& V, int& Digits) {
        SkipBlanks();
        size_t start = I;
        int64_t v = 0;
        while (I < S.size() && S[I] >= '0' && S[I] <= '9' && I - start < 9) v = v * 10 + (S[I++] - '0');
        // At most nine digits are taken, so the value fits an int; a tenth is left for the next
        // reader. The count includes leading zeros, which lets ScanDate tell "05" from "0005".
        Digits = static_cast<int>(I - start);
        if (!Digits) return false;
        V = static_cast<int>(v);
        return true;
    }
    bool Char(char C) {
        SkipBlanks();
        if (I < S.size() && S[I] == C) {
            ++I;
            return true;
        }
        return false;
    }
    bool Text(std::string_view T) {
        SkipBlanks();
        // An empty text never matches, or an unset am/pm string would be found everywhere.
        if (T.empty() || S.size() - I < T.size() || !AnsiSameText(S.substr(I, T.size()), T)) return false;
        I += T.size();
        return true;
    }
    bool AtEnd() {
        SkipBlanks();
        return I >= S.size();
    }
};

bool ScanDate(Scanner& sc, const TFormatSettings& st, TDateTime& Out) {
    // The order of the parts comes from the short date format.
    char order = 'D';
    // The first d, m or y in the format decides the order.
    for (char c : st.ShortDateFormat) {
        char u = AsciiUpper(c);
        if (u == 'D' || u == 'M' || u == 'Y') {
            order = u;
            break;
        }
    }
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Char(st.DateSeparator) || !sc.Number(n2, l2)) return false;
    bool three = false;
    // A missing third part is no error: the cursor returns to just after the second number, where
    // a time may follow.
    size_t save = sc.I;
    if (sc.Char(st.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        three = true;
    } else sc.I = save;
    int y, m, d, yl;
    int thisYear;
    {
        int tm, td;
        // Serves as the missing year and as the base of the century window, so the installed clock
        // affects the result.
        DecodeDate(Now(), thisYear, tm, td);
    }
    if (!three) {
        y = thisYear;
        // Four digits keep the current year clear of the century rule below.
        yl = 4;
        if (order == 'M') m = n1, d = n2;
        else if (order == 'Y') m = n1, d = n2;
        else d = n1, m = n2;
    } else if (order == 'M') {
        m = n1, d = n2, y = n3, yl = l3;
    } else if (order == 'Y') {
        y = n1, yl = l1, m = n2, d = n3;
    } else {
        d = n1, m = n2, y = n3, yl = l3;
    }
    // Places a year of one or two digits within the hundred years starting at the pivot. In 2024
    // with a window of 50 the pivot is 1974: 80 becomes 1980, while 30 becomes 1930 and then 2030.
    // A window of 0 uses the current century. "0005" stays year 5.
    if (y <= 99 && yl <= 2) {
        int window = st.TwoDigitYearCenturyWindow;
        int pivot = thisYear - window;
        y += pivot / 100 * 100;
        if (window > 0 && y < pivot) y += 100;
    }
    return TryEncodeDate(y, m, d, Out);
}

bool ScanTime(Scanner& sc, const TFormatSettings& st, TDateTime& Out) {
    // Tries the texts of the settings, then plain AM and PM, and puts the cursor back when neither
    // is there.
    auto ampm = [&](int& Which) {
        // 0 none, 1 morning, 2 afternoon
        size_t save = sc.I;
        if ((!st.TimeAMString.empty() && sc.Text(st.TimeAMString)) || sc.Text("AM")) Which = 1;
        else if ((!st.TimePMString.empty() && sc.Text(st.TimePMString)) || sc.Text("PM")) Which = 2;
        else {
            sc.I = save;
            Which = 0;
        }
    };
    int before;
    ampm(before);
    int h, n = 0, s = 0, ms = 0, l;
    if (!sc.Number(h, l)) return false;
    bool colon = false;
    if (sc.Char(st.TimeSeparator)) {
        colon = true;
        if (!sc.Number(n, l)) return false;
        if (sc.Char(st.TimeSeparator)) {
            if (!sc.Number(s, l)) return false;
            if (sc.Char('.') && !sc.Number(ms, l)) return false;
        }
    }
    int after = 0;
    // Only one designator is accepted; a second one stays unread and fails the caller's AtEnd
    // test.
    if (!before) ampm(after);
    int designator = before ? before : after;
    // A bare number is no time: "10" is refused, "10:00" and "10 PM" are taken.
    if (!colon && !designator) return false;
    if (designator) {
        // With a designator the hour runs from 1 to 12. 12 AM becomes 0, 12 PM stays 12, and 1 PM
        // becomes 13.
        if (h > 12 || h == 0) return false;
        if (designator == 1 && h == 12) h = 0;
        else if (designator == 2 && h < 12) h += 12;
    }
    return TryEncodeTime(h, n, s, ms, Out);
}

}  // namespace

bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& st) {
    Scanner sc{S};
    TDateTime d;
    // Text left over after the date makes the whole string invalid, and Value keeps its old
    // content.
    if (!ScanDate(sc, st, d) || !sc.AtEnd()) return false;
    Value = d;
    return true;
}

bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& st) {
    Scanner sc{S};
    TDateTime t;
    if (!ScanTime(sc, st, t) || !sc.AtEnd()) return false;
    Value = t;
    return true;
}

bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& st) {
    Scanner sc{S};
    TDateTime d, t = 0;
    if (ScanDate(sc, st, d)) {
        // Once a date was read, the rest must be a complete time or nothing.
        if (!sc.AtEnd() && (!ScanTime(sc, st, t) || !sc.AtEnd())) return false;
        Value = ComposeDateTime(d, t);
        return true;
    }
    // Starts again from the beginning, since the failed date scan has moved its own cursor. A time
    // alone gives a value on day 0.
    return TryStrToTime(S, Value, st);
}

bool TryStrToDate(std::string_view S, TDateTime& Value) { return TryStrToDate(S, Value, FormatSettings()); }
bool TryStrToTime(std::string_view S, TDateTime& Value) { return TryStrToTime(S, Value, FormatSettings()); }
bool TryStrToDateTime(std::string_view S, TDateTime& Value) {
    return TryStrToDateTime(S, Value, FormatSettings());
}

TDateTime StrToDate(std::string_view S) {
    TDateTime v;
    if (!TryStrToDate(S, v)) RaiseNotValid(S, TConvertKind::Date);
    return v;
}

TDateTime StrToTime(std::string_view S) {
    TDateTime v;
    if (!TryStrToTime(S, v)) RaiseNotValid(S, TConvertKind::Time);
    return v;
}

TDateTime StrToDateTime(std::string_view S) {
    TDateTime v;
    if (!TryStrToDateTime(S, v)) RaiseNotValid(S, TConvertKind::DateTime);
    return v;
}

TDateTime StrToDateDef(std::string_view S, TDateTime Default) {
    TDateTime v;
    // Default stands in for unreadable text, where StrToDate calls RaiseNotValid.
    return TryStrToDate(S, v) ? v : Default;
}
