// The entry fields' regional settings under the Spanish defaults and a
// US-style set: what is read and how it is mended, the pictures made for the
// fields, dates, times and names to text and back, the settings read again
// on WM_WININICHANGE, and the user mask data.
#include <gtest/gtest.h>

#include "platform/rtl/Regional.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcIntl.h"
#include "reportview/OvcUser.h"

namespace {
using namespace Ovcdate;

// The tests drive a TOvcIntlSup object through regional settings, either the Spanish defaults or
// the US set built here. A fresh object takes its separators, currency texts and date and time
// pictures from the settings in force when it is constructed, so a TFormatSettingsScope has to
// stand before the object. ResetInternationalInfo or WM_WININICHANGE makes an existing object read
// them again. From the pictures it builds the ones for the entry fields, and the conversions then
// match a picture with a text position by position. The user mask data is tested by itself at the
// end.
TFormatSettings UsSettings() {
    TFormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    s.ListSeparator = ',';
    s.CurrencyString = "$";
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    s.ShortDateFormat = "m/d/yyyy";
    s.LongDateFormat = "dddd, mmmm dd, yyyy";
    s.LongTimeFormat = "h:nn:ss am/pm";
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.CountryName = "United States";
    return s;
}

// No scope is opened here, so the object reads the defaults. They are also what the later tests
// without a scope rely on.
TEST(OvcIntlSup, SpanishDefaultsAsRead) {
    TOvcIntlSup intl;
    EXPECT_EQ(intl.DecimalSep, ',');
    EXPECT_EQ(intl.ThousandsSep, '.');
    EXPECT_EQ(intl.ListSep, ';');
    EXPECT_EQ(intl.GetCountry(), "Espa\xF1"
                                 "a");
    EXPECT_EQ(intl.CurrencyFormat, 3);
    EXPECT_EQ(intl.GetCurrencyLtStr(), "\x80");
    EXPECT_EQ(intl.GetCurrencyRtStr(), " \x80")
        << "format 3: the space goes before the symbol after the amount";
    EXPECT_EQ(intl.NegCurrencyFormat, 8);
    EXPECT_EQ(intl.ShortDatePicture, "dd/MM/yyyy");
    EXPECT_EQ(intl.InternationalDate(false), "dd/mm/yyyy");
    // The runs of f and g stand for the literal texts between day, month and year, and they are as
    // long as those texts: " de " has four characters, so it takes ffff and gggg. LongDateLiterals
    // holds the texts themselves.
    EXPECT_EQ(intl.LongDatePicture, "wwww, dffffnnnnggggyyyy");
    EXPECT_EQ(intl.LongDateLiterals[0], " de ");
    EXPECT_EQ(intl.LongDateLiterals[1], " de ");
    EXPECT_EQ(intl.LongDateLiterals[2], "");
    EXPECT_EQ(intl.AmText, "a.m.");
    EXPECT_FALSE(intl.TwelveHourClock);
    EXPECT_FALSE(intl.TimeLeadingZero);
    // The capital H marks an hour without a leading zero, which is padded with a blank. It follows
    // from TimeLeadingZero being false.
    EXPECT_EQ(intl.InternationalTime(true), "Hh:mm:ss");
    EXPECT_EQ(intl.InternationalTime(false), "Hh:mm");
    EXPECT_EQ(intl.YesLetter, 'Y');
    EXPECT_EQ(intl.FalseLetter, 'F');
    // The library creates its own object at start-up.
    ASSERT_NE(OvcIntlSup, nullptr);
    EXPECT_EQ(OvcIntlSup->DecimalSep, ',');
    ASSERT_NE(OvcUserData, nullptr);
}

TEST(OvcIntlSup, SettingsMendedAsRead) {
    TFormatSettings s = UsSettings();
    s.ThousandSeparator = '.';
    // Both separators are a point here. The decimal one is kept and the thousands one gives way to
    // a comma, so that the two differ.
    s.DecimalSeparator = '.';
    s.CurrencyString = "ABCDEFG";
    s.CurrencyFormat = 2;
    s.DateSeparator = '-';
    s.ShortDateFormat = "d-m-yyyy";
    TFormatSettingsScope scope(s);
    TOvcIntlSup intl;
    EXPECT_EQ(intl.DecimalSep, '.');
    EXPECT_EQ(intl.ThousandsSep, ',');
    EXPECT_EQ(intl.GetCurrencyLtStr(), "ABCDE") << "a symbol of five keeps it all, without the space";
    EXPECT_EQ(intl.ShortDatePicture, "d/M/yyyy") << "the date separator becomes the picture's /";
    EXPECT_EQ(intl.InternationalDate(false), "DD/MM/yyyy");
    // The slashes of the picture come out as the date separator of the settings, and the capital
    // DD and MM pad with a blank: day 5 and month 3 give " 5- 3-2026".
    EXPECT_EQ(intl.DateToDateString(intl.InternationalDate(true), DMYtoStDate(5, 3, 2026, 0), false),
              " 5- 3-2026");
    s.CurrencyString = "Kr";
    // Changing s alone has no effect on intl. The new scope puts the settings in force and
    // ResetInternationalInfo reads them. With two letters the symbol leaves room for the space
    // that format 2 puts between symbol and amount.
    TFormatSettingsScope scope2(s);
    intl.ResetInternationalInfo();
    EXPECT_EQ(intl.GetCurrencyLtStr(), "Kr ");
    EXPECT_TRUE(intl.TwelveHourClock);
}

TEST(OvcIntlSup, ShortPicturesForTheFields) {
    TOvcIntlSup intl;
    // System is the picture as the settings give it, Century asks for a four-digit year, and Field
    // is the picture expected for the entry field.
    struct Case {
        const char* System;
        bool Century;
        const char* Field;
    } cases[] = {
        {"d/M/yyyy", false, "DD/MM/yyyy"},   {"dd/MM/yy", false, "dd/mm/yy"},
        {"dd/MM/yy", true, "dd/mm/yyyy"},    {"M/d/yy", false, "MM/DD/yy"},
        {"MM/dd/yyyy", false, "mm/dd/yyyy"}, {"yyyy/MM/dd", false, "yyyy/mm/dd"},
        {"d/MM/y", true, "DD/mm/yyyy"},
    };
    for (const Case& c : cases) {
        // The public member is overwritten so that the conversion can be tried without new
        // settings. A single d or M becomes a pair of capitals, while a pair already there turns
        // to lower case: d/MM/y with the century gives DD/mm/yyyy. A four-digit year stays as it
        // is when no century is asked for.
        intl.ShortDatePicture = c.System;
        EXPECT_EQ(intl.InternationalDate(c.Century), c.Field) << c.System;
    }
}

TEST(OvcIntlSup, LongPicturesAndNames) {
    TOvcIntlSup intl;
    // The longest Spanish day name is 9 letters (mi\xE9rcoles), the longest month 10 (septiembre).
    EXPECT_EQ(intl.InternationalLongDate(false, false), "wwwwwwwww, DDffffnnnnnnnnnnggggyyyy");
    // The first argument shortens the names to three letters. The second, tried next, drops the
    // day name together with the comma and blank after it.
    EXPECT_EQ(intl.InternationalLongDate(true, false), "www, DDffffnnnggggyyyy");
    EXPECT_EQ(intl.InternationalLongDate(true, true), "DDffffnnnggggyyyy");
    TStDate day = DMYtoStDate(11, 12, 2026, 0);
    // The last argument packs the result. Without it "viernes" would keep two blanks in its field
    // of nine letters, and "diciembre" one in its field of ten.
    EXPECT_EQ(intl.DateToDateString(intl.InternationalLongDate(false, false), day, true),
              "viernes, 11 de diciembre de 2026");
    EXPECT_EQ(intl.DateToDateString(intl.InternationalLongDate(true, false), day, false),
              "vie, 11 de dic de 2026");
    // Capitals in a name field give the name in capitals, whereas in a number field they choose
    // blank padding.
    EXPECT_EQ(intl.DateToDateString("WWW DD", day, false), "VIE 11");
    // A bad date empties the fields but keeps the separators, the same shape that
    // DateStringIsBlank accepts as blank.
    EXPECT_EQ(intl.DateToDateString("dd/mm/yy", BadDate, false), "  /  /  ");
    // The epoch is the first year of the hundred that a two-digit year can mean. From 1950, 49
    // would fall before it as 1949 and so moves on to 2049.
    EXPECT_EQ(intl.DMYtoDateString("dd/mm/yyyy", 1, 2, 49, false, 1950), "01/02/2049");
    EXPECT_EQ(intl.DMYtoDateString("dd/mm/yyyy", 1, 2, 50, false, 1950), "01/02/1950")
        << "the epoch's own year";
    EXPECT_EQ(intl.DMYtoDateString("DD/MM/yy", 1, 2, 2049, false, 0), " 1/ 2/49")
        << "the low digits of a long year";
    // The second argument is the number of letters compared, so "ene" finds enero. Case is ignored
    // and 0 means that no month matched.
    EXPECT_EQ(intl.MonthStringToMonth("ene", 3), 1);
    EXPECT_EQ(intl.MonthStringToMonth("DICIEMBRE", 9), 12);
    EXPECT_EQ(intl.MonthStringToMonth("xyz", 3), 0);
    // A month outside 1 to 12 gives an empty text. Days of the week count from 0 for Sunday.
    EXPECT_EQ(intl.MonthToString(13), "");
    EXPECT_EQ(intl.DayOfWeekToString(0), "domingo");
}

TEST(OvcIntlSup, CurrencyPictures) {
    TFormatSettingsScope us(UsSettings());
    TOvcIntlSup intl;
    // Digits counts the places before the decimal point, without the separators, and the pictures
    // add two decimals. Format and NegFormat are the positive and negative currency formats of the
    // settings.
    struct Case {
        char Fill;
        int Digits;
        bool Floating, Separators, Negative;
        uint8_t Format, NegFormat;
        const char* Picture;
    } cases[] = {
        {'#', 7, false, true, false, 0, 0, "c#,###,###.##"},
        {'#', 7, true, true, false, 0, 0, "$#,###,###.##"},
        {'#', 7, false, false, true, 0, 0, "c#######.##p"},
        {'9', 4, true, true, true, 1, 7, "9,999.99Cg"},
        {'#', 3, false, true, true, 0, 6, "c###.##g"},
        {'#', 0, false, true, true, 0, 0, ""},
        {'#', 6, true, true, false, 3, 3, "###,###.##C"},
    };
    for (const Case& c : cases) {
        intl.CurrencyFormat = c.Format;
        intl.NegCurrencyFormat = c.NegFormat;
        // A fixed symbol on the left is written c. A floating one is $ on the left and C on the
        // right. The mark for negative amounts, p for format 0 and g for formats 6 and 7, appears
        // only when Negative is set. Four digits of 9 with separators, a floating symbol on the
        // right and format 7 give 9,999.99Cg. With no digits there is no picture at all.
        EXPECT_EQ(intl.InternationalCurrency(c.Fill, c.Digits, c.Floating, c.Separators, c.Negative),
                  c.Picture)
            << c.Picture;
    }
}

TEST(OvcIntlSup, TextsBackToDates) {
    TFormatSettingsScope us(UsSettings());
    TOvcIntlSup intl;
    EXPECT_EQ(intl.DateStringToDate("mm/dd/yy", "01/31/49", 1950), DMYtoStDate(31, 1, 2049, 0));
    EXPECT_EQ(intl.DateStringToDate("mm/dd/yy", "01/31/50", 1950), DMYtoStDate(31, 1, 1950, 0));
    EXPECT_EQ(intl.DateStringToDate("mm/dd/yy", "01/31/5", 1950), BadDate) << "lengths differ";
    // The text fits its picture, but February has no day 30, so the values are checked as a date
    // too.
    EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "02/30/2001", 0), BadDate);
    // A field of n takes a month name, compared with the names of the settings in force without
    // regard to case: "mar" is found in "March".
    EXPECT_EQ(intl.DateStringToDate("dd nnn yyyy", "05 mar 2001", 0), DMYtoStDate(5, 3, 2001, 0));
    EXPECT_EQ(intl.DateStringToDate("dd nnn yyyy", "05 xyz 2001", 0), BadDate);
    EXPECT_TRUE(intl.DateStringIsBlank("mm/dd/yy", "  /  /  "));
    EXPECT_EQ(intl.DateStringToDate("mm/dd/yy", "  /  /  ", 1950), BadDate);
    // One digit in one field is enough for the text not to be blank, even though it is not a
    // complete date.
    EXPECT_FALSE(intl.DateStringIsBlank("mm/dd/yy", "  /3 /  "));
    // The picture dd has no month and no year, so both come from these two variables, which are
    // shared with the library. That makes 17 the 17th of June 2030.
    DefaultYear = 2030;
    DefaultMonth = 6;
    EXPECT_EQ(intl.DateStringToDate("dd", "17", 0), DMYtoStDate(17, 6, 2030, 0)) << "month and year of today";
    int d, m, y;
    // The month field holds letters. The function reports failure through its result and leaves -1
    // in the month.
    EXPECT_FALSE(intl.DateStringToDMY("mm/dd/yy", "ab/01/20", d, m, y, 1950));
    EXPECT_EQ(m, -1);
}

TEST(OvcIntlSup, TwelveHourTimes) {
    TFormatSettingsScope us(UsSettings());
    TOvcIntlSup intl;
    EXPECT_EQ(intl.InternationalTime(false), "Hh:mm tt");
    // Times are seconds from midnight: 01:05 PM is 3900 seconds for one hour and five minutes,
    // plus twelve hours. 12 AM is hour 0 and 12 PM stays 12. Hour 00 is taken with PM, as 12:30,
    // but refused with AM.
    struct Case {
        const char* Text;
        TStTime Time;
    } cases[] = {
        {"12:00 AM", 0},
        {"00:30 AM", BadTime},
        {"00:30 PM", HMStoStTime(12, 30, 0)},
        {"12:15 pm", HMStoStTime(12, 15, 0)},
        {"01:05 PM", 3900 + 12 * 3600},
        {"13:00 PM", BadTime},
        {"01:00 XX", BadTime},
        {"01:00   ", BadTime},
    };
    for (const Case& c : cases) EXPECT_EQ(intl.TimeStringToTime("hh:mm tt", c.Text), c.Time) << c.Text;
    EXPECT_EQ(intl.TimeToTimeString("hh:mm tt", HMStoStTime(13, 5, 0), false), "01:05 PM");
    EXPECT_EQ(intl.TimeToTimeString("hh:mm tt", HMStoStTime(0, 5, 0), false), "12:05 AM");
    // With a bad time the digits are left blank, yet the AM text is still written.
    EXPECT_EQ(intl.TimeToTimeString("HH:mm tt", BadTime, false), "  :   AM");
    EXPECT_EQ(intl.TimeToTimeString("HH:mm:ss", HMStoStTime(9, 5, 7), true), "9:05:07");
    // With both texts empty the tt field no longer means a twelve-hour clock. Hours run to 23, and
    // a blank tt is accepted on the way back, which was refused above while the texts were set.
    intl.AmText = intl.PmText = "";
    EXPECT_EQ(intl.TimeToTimeString("hh:mm tt", HMStoStTime(13, 5, 0), true), "13:05") << "no designators";
    EXPECT_EQ(intl.TimeStringToTime("hh:mm tt", "13:05   "), HMStoStTime(13, 5, 0));
    // The picture has no tt field. This function appends a one-letter mark of its own and uses
    // twelve hours, even with AmText and PmText empty.
    EXPECT_EQ(intl.TimeToAmPmString("hh:mm", HMStoStTime(13, 5, 0), false), "01:05P");
}

// A time with any of its fields left blank is no time.
TEST(OvcIntlSup, BlankTimeFieldsAreNoTime) {
    TOvcIntlSup intl;
    // A blank field is not read as zero: a missing hour with 05:07 after it is a bad time and not
    // five minutes past midnight.
    struct Case {
        const char* Text;
        TStTime Time;
    } cases[] = {
        {"09:05:07", HMStoStTime(9, 5, 7)},
        {"  :05:07", BadTime},
        {"09:  :07", BadTime},
        {"09:05:  ", BadTime},
    };
    for (const Case& c : cases) EXPECT_EQ(intl.TimeStringToTime("hh:mm:ss", c.Text), c.Time) << c.Text;
}

TEST(OvcIntlSup, PicturePrimitives) {
    TOvcIntlSup intl;
    // The count is the length of the first run, so the d after the hyphen does not add to the
    // four.
    EXPECT_EQ(TOvcIntlSup::isMaskCharCount("xxdddd-d", 'd'), 4);
    EXPECT_EQ(TOvcIntlSup::isMaskCharCount("xx", 'd'), 0);
    AnsiString dest = "abcdefgh";
    // The text goes into the run of f in the picture, at the same positions of dest. The run has
    // four places, so "12" is followed by two blanks, which overwrite the old letters there.
    TOvcIntlSup::isMergePictureSt("xxffffxx", dest, 'f', "12");
    EXPECT_EQ(dest, "ab12  gh");
    AnsiString pic = "dDmd";
    // The character is replaced in both cases, d and D.
    TOvcIntlSup::isSubstChar(pic, 'd', '*');
    EXPECT_EQ(pic, "**m*");
    EXPECT_EQ(TOvcIntlSup::isPackResult("HH:mm tt", " 9:05   "), "9:05");
    // Packing removes the padding inside a field and keeps the blanks of the picture: MAY leaves
    // one blank in its field of four, and the blank before dd stays.
    EXPECT_EQ(TOvcIntlSup::isPackResult("NNNN dd", "MAY  05"), "MAY 05");
    // Texts longer than a field's buffer are cut at 255; a caller's buffer is never overrun.
    AnsiString longPicture(300, 'd');
    EXPECT_EQ(intl.DateToDateString(longPicture, DMYtoStDate(1, 1, 2000, 0), false).size(), 255u);
    char small[5];
    // Five places hold four characters and the closing zero, so 01/01/2000 ends as 01/0.
    intl.DateToDatePChar(small, "dd/mm/yyyy", DMYtoStDate(1, 1, 2000, 0), false);
    EXPECT_STREQ(small, "01/0");
    intl.SetCurrencyLtStr("1234567");
    EXPECT_EQ(intl.GetCurrencyLtStr(), "12345");
}

TEST(OvcIntlSup, ReadsAgainOnWinIniChange) {
    TOvcIntlSup intl;
    // The window that receives the message exists while automatic updating is on, so this comes
    // before asking for its handle.
    intl.SetAutoUpdate(true);
    HWND wnd = intl.AutoUpdateWindow();
    ASSERT_TRUE(IsWindow(wnd));
    {
        TFormatSettingsScope us(UsSettings());
        SendMessage(wnd, WM_WININICHANGE, 0, 0);
        EXPECT_EQ(intl.DecimalSep, '.');
        int calls = 0;
        // From here on the message calls the handler. It holds calls by reference, so no further
        // message may reach it once this block is left.
        intl.OnIntlChange = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &intl);
            ++calls;
        };
        // The settings go back to a decimal comma before the second message. If the object still
        // read them by itself, the point expected below would be gone.
        ResetFormatSettings();
        SendMessage(wnd, WM_WININICHANGE, 0, 0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(intl.DecimalSep, '.') << "the handler replaces the reading";
    }
    intl.SetAutoUpdate(false);
    EXPECT_FALSE(IsWindow(wnd));
}

TEST(OvcUserData, SetsCasesAndSubstitutions) {
    TOvcUserData data;
    TCharSet set;
    data.GetUserCharSet('1', set);
    EXPECT_FALSE(set.Contains('\0'));
    EXPECT_EQ(set.Count(), 255u);
    // The length is given because a plain literal would end at the zero, and then the refusal of
    // code 0 would not be tested.
    data.SetUserCharSet('8', TCharSet(std::string("ab\0", 3)));
    data.GetUserCharSet('8', set);
    EXPECT_EQ(set, TCharSet("ab")) << "code 0 is never accepted";
    TCharSet untouched("z");
    // There is no set for '9'. The caller's set is left as it was and not emptied, so it needs a
    // value beforehand.
    data.GetUserCharSet('9', untouched);
    EXPECT_EQ(untouched, TCharSet("z"));
    data.SetForceCase('3', mcUpperCase);
    EXPECT_EQ(data.GetForceCase('3'), mcUpperCase);
    EXPECT_EQ(data.GetForceCase('0'), mcNoChange);
    // A substitution character that has not been set stands for itself. The last usable one is
    // \xF8: setting \xF9 is ignored and reading it gives 0.
    EXPECT_EQ(data.GetSubstChar('\xF1'), '\xF1');
    data.SetSubstChar('\xF8', 'x');
    EXPECT_EQ(data.GetSubstChar('\xF8'), 'x');
    data.SetSubstChar('\xF9', 'y');
    EXPECT_EQ(data.GetSubstChar('\xF9'), '\0');
}

}  // namespace
