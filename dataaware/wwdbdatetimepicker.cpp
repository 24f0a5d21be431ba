/*
 * Edits a date, a time or both as one text made of parts, linked to a database field or standing
 * alone, with a drop-down calendar. The display format is expanded and split into tokens, and
 * these map the current part's number to its place in the text. Keys change a working copy of the
 * value, which then passes through SetFromParts and SetDateTime to FDateTime, the text and the
 * selection. Digits of an unfinished part stay in the text, marked by FDigitsPending, and must be
 * committed or dropped before the value, the part or the focus changes. DataChange loads the field
 * into FDateTime, and UpdateData writes it back when the record is updated or the editor is left
 * modified.
 */
#include "dataaware/wwdbdatetimepicker.h"

#include <algorithm>

#include "dataaware/wwcommon.h"
#include "dataaware/wwhelpers.h"
#include "platform/classes/Properties.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Sound.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MonthCal.h"

using wwdbdatetimepicker::DaysInMonth;

// ---------------------------------------------------------------------------
// Format tokens and parts
// ---------------------------------------------------------------------------

namespace {

bool IsQuote(char C) { return C == '\'' || C == '"'; }

// The position (1-based) of the quote that closes the one at Position, or the
// format's length when it is never closed.
int ClosingQuote(const AnsiString& Format, int Position) {
    // Position is 1-based, so used as a 0-based index it already points past the opening quote. In
    // "'x'y" with Position 1 the search starts at index 1, finds the quote at index 2 and returns
    // 3, the 1-based place of the closing quote. Only the same kind of quote closes it.
    const size_t close =
        Format.find(Format[static_cast<size_t>(Position - 1)], static_cast<size_t>(Position));
    return close == AnsiString::npos ? static_cast<int>(Format.size()) : static_cast<int>(close) + 1;
}

bool IsTokenLetter(char Upper) {
    return Upper == 'A' || Upper == 'D' || Upper == 'H' || Upper == 'M' || Upper == 'N' || Upper == 'S' ||
           Upper == 'Y';
}

// Width is a minimum: 7 in width 2 gives "07", while 123 in width 2 stays "123".
AnsiString Padded(int Value, size_t Width) {
    AnsiString s = IntToStr(Value);
    while (s.size() < Width) s.insert(s.begin(), '0');
    return s;
}

// The value split once for all tokens of a format. DOW counts from 1 for Sunday, so one is taken
// off before it indexes the day names.
struct TDecoded {
    int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0, DOW = 1;
};

TDecoded Decode(TDateTime Value) {
    TDecoded d;
    DecodeDate(Value, d.Y, d.M, d.D);
    DecodeTime(Value, d.H, d.N, d.S, d.MS);
    d.DOW = DayOfWeek(Value);
    return d;
}

// What a token shows for the value.
AnsiString TokenText(const AnsiString& Token, const TDecoded& V, bool AmPm) {
    // The token's first letter chooses the part and its length the style: one or two letters give
    // a number, three the short name, more the long name. Day names need a year other than 0 and
    // month names a month of at least 1; without them the token shows nothing, which also keeps
    // the month index from going below the array.
    const TFormatSettings& st = FormatSettings();
    const size_t n = Token.size();
    switch (AsciiUpper(Token[0])) {
    case 'D':
        if (n <= 2) return Padded(V.D, n);
        if (V.Y == 0) return {};
        return n == 3 ? st.ShortDayNames[static_cast<size_t>(V.DOW - 1)]
                      : st.LongDayNames[static_cast<size_t>(V.DOW - 1)];
    case 'M':
        if (n <= 2) return Padded(V.M, n);
        if (V.M < 1) return {};
        return n == 3 ? st.ShortMonthNames[static_cast<size_t>(V.M - 1)]
                      : st.LongMonthNames[static_cast<size_t>(V.M - 1)];
    // The year 2024 shows as "24" for a short token and as "2024" for a longer one.
    case 'Y': return n <= 2 ? Padded(V.Y % 100, 2) : Padded(V.Y, 4);
    case 'H': {
        int h = V.H;
        // On a twelve-hour clock 0 shows as 12 and 13 as 1, while 12 stays 12. AdjustHourForAmPm
        // makes the way back for typed hours.
        if (AmPm) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
        return Padded(h, n >= 2 ? 2 : 1);
    }
    case 'N': return Padded(V.N, n >= 2 ? 2 : 1);
    case 'S': return Padded(V.S, n >= 2 ? 2 : 1);
    case 'A': {
        // The three markers are told apart by length alone: "ampm" has 4 characters and takes the
        // regional strings, "am/pm" has 5 and "a/p" has 3. The last two are cut from the format
        // itself, so they keep its letter case: in the afternoon "AM/PM" gives "PM".
        const bool pm = V.H >= 12;
        if (n == 4) return pm ? st.TimePMString : st.TimeAMString;  // ampm
        if (n == 5) return Token.substr(pm ? 3 : 0, 2);             // am/pm
        return Token.substr(pm ? 2 : 0, 1);                         // a/p
    }
    default: return {};
    }
}

// Walks the format token by token. Visit(token, text) answers true to stop.
// Literals reach Literal(text).
template <typename TVisit, typename TLiteral>
void WalkFormat(const AnsiString& Format, TVisit Visit, TLiteral Literal) {
    // pos is 1-based. Each branch leaves it on the last character it used, and the loop's
    // increment then steps past that. Quotes are dropped from what Literal receives, while the
    // other literals arrive one character at a time.
    const TFormatSettings& st = FormatSettings();
    const int len = static_cast<int>(Format.size());
    for (int pos = 1; pos <= len; ++pos) {
        const char c = Format[static_cast<size_t>(pos - 1)];
        const char u = AsciiUpper(c);
        if (IsQuote(c)) {
            const int close = ClosingQuote(Format, pos);
            // A quote in the format's last place has close equal to pos, which would make the
            // count -1; the lower limit of 0 turns that into an empty literal.
            Literal(
                Format.substr(static_cast<size_t>(pos), static_cast<size_t>(std::max(0, close - pos - 1))));
            pos = close;
        } else if (IsTokenLetter(u)) {
            // The letter is handed over in lower case, so tokens come back in lower case whatever
            // the format uses, and later comparisons with "dd" or "yyyy" hold. The am/pm markers
            // are the exception, as they keep the format's case. An empty token means an "a" that
            // starts no marker; pos has not moved, so that one letter is shown as it is.
            const AnsiString token = ReadFormatToken(AsciiLower(u), Format, pos);
            if (token.empty()) Literal(AnsiString(1, c));
            else if (Visit(token)) return;
        } else if (c == '/') {
            // A slash or a colon in a format stands for the regional separator, so the text can
            // differ from the format here. Start positions are therefore counted in the shown text
            // and not in the format.
            Literal(AnsiString(1, st.DateSeparator));
        } else if (c == ':') {
            Literal(AnsiString(1, st.TimeSeparator));
        } else {
            Literal(AnsiString(1, c));
        }
    }
}

bool IsPartFor(const AnsiString& Token, TwwDTPartKinds Kinds) {
    return (Kinds.Date && IsDateToken(Token)) || (Kinds.Time && IsTimeToken(Token));
}

}  // namespace

AnsiString ReplaceAllText(const AnsiString& Text, const AnsiString& Pattern, const AnsiString& Replacement) {
    // An empty pattern would match at each place without moving on, and the loop would not end.
    // Replaced text is not searched again: "aaa" with "aa" replaced by "b" gives "ba".
    if (Pattern.empty()) return Text;
    AnsiString out;
    for (size_t i = 0; i < Text.size();) {
        if (Text.compare(i, Pattern.size(), Pattern) == 0) {
            out += Replacement;
            i += Pattern.size();
        } else {
            out += Text[i++];
        }
    }
    return out;
}

AnsiString ExpandDateTimeFormat(const AnsiString& Format) {
    const TFormatSettings& st = FormatSettings();
    // Longer codes go before the shorter ones they contain. Were "ddddd" replaced first, "dddddd"
    // would turn into the short date followed by a stray "d"; "tt" goes before "t" for the same
    // reason.
    AnsiString f = ReplaceAllText(Format, "c", st.ShortDateFormat + " " + st.LongTimeFormat);
    f = ReplaceAllText(f, "dddddd", st.LongDateFormat);
    f = ReplaceAllText(f, "ddddd", st.ShortDateFormat);
    f = ReplaceAllText(f, "tt", st.LongTimeFormat);
    return ReplaceAllText(f, "t", st.ShortTimeFormat);
}

// Reads the token that begins at Position (1-based) and leaves Position on its last character, as
// WalkFormat's loop expects. For "mm/dd" at 1 it returns "mm" and sets Position to 2. For an "a"
// that starts no am/pm marker it returns an empty text and does not move Position.
AnsiString ReadFormatToken(char Letter, const AnsiString& Format, int& Position) {
    const int len = static_cast<int>(Format.size());
    // Places outside the format read as a zero character, so the look-ahead and the look two
    // places back need no range checks of their own.
    auto at = [&](int P) { return P >= 1 && P <= len ? Format[static_cast<size_t>(P - 1)] : '\0'; };
    if (Letter == 'a') {
        // The format is lowered before the comparison, so What has to be given in lower case.
        const auto follows = [&](const char* What) {
            for (int i = 0; What[i]; ++i)
                if (AsciiLower(at(Position + 1 + i)) != What[i]) return false;
            return true;
        };
        int n = 0;
        if (follows("/p")) n = 3;
        else if (follows("m/pm")) n = 5;
        else if (follows("mpm")) n = 4;
        if (n == 0) return {};
        AnsiString token = Format.substr(static_cast<size_t>(Position - 1), static_cast<size_t>(n));
        Position += n - 1;
        return token;
    }
    const char upper = AsciiUpper(Letter);
    int n = 0;
    while (AsciiUpper(at(Position + n)) == upper) ++n;
    // Looks two characters back, past one separator, to tell minutes from months: in "hh:mm" the
    // second "m" run has an "h" there and becomes "nn", while in "mm/dd" it stays a month. Runs of
    // three or more are month names in either place. This has to be read before the next line
    // moves Position.
    const bool afterHour = AsciiUpper(at(Position - 2)) == 'H';
    Position += n - 1;
    // Year runs are brought to two forms, so the code that compares tokens meets "yy" or "yyyy"
    // and no other length.
    if (Letter == 'y') return n <= 2 ? "yy" : "yyyy";
    if (Letter == 'm' && afterHour && n <= 2) return AnsiString(static_cast<size_t>(n), 'n');
    return AnsiString(static_cast<size_t>(n), Letter);
}

// Expects an expanded format. A plain "t" or "c" is no token to WalkFormat, so an am/pm marker
// inside the regional time format behind it would not be seen.
bool FormatHasAmPm(const AnsiString& Format) {
    bool found = false;
    WalkFormat(
        Format,
        [&](const AnsiString& Token) {
            found = AsciiUpper(Token[0]) == 'A';
            return found;
        },
        [](const AnsiString&) {});
    return found;
}

bool FormatHasTimePart(const AnsiString& Format) {
    // An empty format counts as holding a time and, in FormatHasDatePart, a date as well, since
    // the default format shows both for a date-time.
    if (Format.empty()) return true;
    for (size_t i = 0; i < Format.size(); ++i) {
        if (IsQuote(Format[i])) {
            // ClosingQuote takes and returns 1-based places while i is 0-based, hence the one
            // added and the one taken off. The loop then steps past the closing quote, so letters
            // in quoted text do not count.
            i = static_cast<size_t>(ClosingQuote(Format, static_cast<int>(i) + 1)) - 1;
            continue;
        }
        const char u = AsciiUpper(Format[i]);
        if (u == 'H' || u == 'N' || u == 'S' || u == 'T' || u == 'C') return true;
    }
    return false;
}

bool FormatHasDatePart(const AnsiString& Format) {
    if (Format.empty()) return true;
    bool found = false;
    // The format is expanded first, so codes such as "c" count by what they stand for. Since
    // tokens are read and not letters, the minutes of "hh:mm" are not taken for a month, and that
    // format has no date part.
    WalkFormat(
        ExpandDateTimeFormat(Format),
        [&](const AnsiString& Token) {
            found = IsDateToken(Token);
            return found;
        },
        [](const AnsiString&) {});
    return found;
}

bool IsDateToken(const AnsiString& Token) {
    if (Token.empty()) return false;
    const char u = AsciiUpper(Token[0]);
    return u == 'D' || u == 'M' || u == 'Y';
}

bool IsTimeToken(const AnsiString& Token) {
    if (Token.empty()) return false;
    const char u = AsciiUpper(Token[0]);
    return u == 'H' || u == 'N' || u == 'S' || u == 'A';
}

int CountFormatParts(const AnsiString& ExpandedFormat, TwwDTPartKinds Kinds) {
    int count = 0;
    WalkFormat(
        ExpandedFormat,
        [&](const AnsiString& Token) {
            if (IsPartFor(Token, Kinds)) ++count;
            return false;
        },
        [](const AnsiString&) {});
    return count;
}

bool LocateFormatPart(const AnsiString& ExpandedFormat, TwwDTPartKinds Kinds, int N, TDateTime Value,
                      TwwDTPart& Part) {
    // The walk builds the shown text until it meets the Nth part of the wanted kinds. With
    // "mm/dd/yyyy", 2024-03-05, N of 2 and "/" as separator, Start is 3, Length 2 and Text
    // "03/05". Part is reset first, so a search that fails leaves nothing of an earlier one.
    // Tokens of other kinds still add to the text but do not count.
    Part = TwwDTPart();
    const TDecoded v = Decode(Value);
    const bool amPm = FormatHasAmPm(ExpandedFormat);
    AnsiString text;
    int count = 0;
    bool found = false;
    WalkFormat(
        ExpandedFormat,
        [&](const AnsiString& Token) {
            const AnsiString shown = TokenText(Token, v, amPm);
            if (IsPartFor(Token, Kinds) && ++count == N) {
                Part.Start = static_cast<int>(text.size());
                Part.Token = Token;
                Part.Length = static_cast<int>(shown.size());
                text += shown;
                // Text holds what is shown from the start through this part. Callers compare its
                // length with the editor's text to see whether the part is visible, and measure
                // its width to place a mouse click.
                Part.Text = text;
                found = true;
                return true;
            }
            text += shown;
            return false;
        },
        [&](const AnsiString& Literal) { text += Literal; });
    return found;
}

// ---------------------------------------------------------------------------
// Small calendar routines
// ---------------------------------------------------------------------------

int wwdbdatetimepicker::DaysInMonth(int Month, int Year) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 gives 0. Callers take the smaller of the day and this result, so a
    // bad month leads to day 0, which encodes to no date.
    if (Month < 1 || Month > 12) return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// Times of day are left out, so a value late on the last permitted day still passes a limit set at
// midnight.
bool DayNotBefore(TDateTime A, TDateTime B) { return DateOf(A) >= DateOf(B); }

// Keeps the time of day and lowers the day to the length of the new month: 2024-01-31 plus 1 gives
// 2024-02-29. When the year leaves 1 to 9999 it returns false and Result is not touched.
bool AddMonths(int Count, TDateTime Value, TDateTime& Result) {
    int y = 0, m = 0, d = 0;
    DecodeDate(Value, y, m, d);
    y += Count / 12;
    // The remainder lies between -11 and 11, so the month is at most one year off and one
    // correction is enough. From January 2024, -14 gives year 2023 and month -1, which the
    // correction turns into November 2022.
    m += Count % 12;
    if (m > 12) {
        ++y;
        m -= 12;
    } else if (m < 1) {
        --y;
        m += 12;
    }
    if (y < 1 || y > 9999) return false;
    TDateTime date = 0;
    if (!TryEncodeDate(y, m, std::min(d, DaysInMonth(m, y)), date)) return false;
    Result = ComposeDateTime(date, TimeOf(Value));
    return true;
}

int ExpandTwoDigitYear(int YY, int Epoch) {
    // YY is placed in the pivot's century and moved to the next one when it lies below the pivot's
    // own two digits. With 1950, 50 gives 1950, while 49 gives 1949 and then 2049.
    int year = YY + (Epoch / 100) * 100;
    if (YY < Epoch % 100) year += 100;
    return year;
}

bool IsDateTimeEditChar(unsigned char Char) {
    // The range from "0" to "o" covers the digits and the capital letters, which is the case
    // MapVirtualKey answers in. Keys without a character, such as the arrows, map to 0 and fail,
    // so BeforeEditChar leaves them alone.
    return Char == 8 || Char == ' ' || Char == '\'' || Char == '.' || (Char >= '0' && Char <= 'o') ||
           Char > 145;
}

// ===========================================================================
// The editor
// ===========================================================================

ZELMOR_IMPLEMENT_ENUM(TwwDTEditDataType, "wwDTEdtDateTime", "wwDTEdtDate", "wwDTEdtTime")
ZELMOR_IMPLEMENT_ENUM(TDTDateFormat, "dfShort", "dfLong")
ZELMOR_IMPLEMENT_ENUM(TwwDTCalAlignment, "wwdtaLeft", "wwdtaRight", "wwdtaCenter")
ZELMOR_IMPLEMENT_CLASS(TwwCalendarOptions, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwDTInterval, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwDateBtnWinControl, TWinControl)
ZELMOR_IMPLEMENT_CLASS(TwwDateComboButton, TwwComboButton)
ZELMOR_IMPLEMENT_CLASS(TwwDateComboButtonEffects, TwwButtonEffects)
ZELMOR_IMPLEMENT_CLASS(TwwPopupCalendar, TwwMonthCalendar)
ZELMOR_IMPLEMENT_CLASS(TwwDBCustomDateTimePicker, TCustomEdit)
ZELMOR_IMPLEMENT_COMPONENT(TwwDBDateTimePicker, TwwDBCustomDateTimePicker)

namespace {

TDateTime WholeDays(TDateTime V) { return DateOf(V); }

bool AltDown(TShiftState Shift) { return Shift.Contains(ssAlt) || GetKeyState(VK_MENU) < 0; }

TDateTime MakeDate(int Y, int M, int D) {
    TDateTime r = 0;
    // 0 stands for "no date" here, and callers test for it instead of catching an error.
    return TryEncodeDate(Y, M, D, r) ? r : 0;
}

// A date with the time of day added, the time subtracted before 1899-12-30.
TDateTime JoinDateTime(TDateTime Date, int H, int N, int S, int MS) {
    // Clamping keeps TryEncodeTime from refusing the parts. A date before 1899-12-30 is a negative
    // number whose fraction still counts the time forward, so the time has to be subtracted: day
    // -1 at 6:00 is -1.25, not -0.75.
    TDateTime t = 0;
    TryEncodeTime(std::clamp(H, 0, 23), std::clamp(N, 0, 59), std::clamp(S, 0, 59), std::clamp(MS, 0, 999),
                  t);
    return Date < 0 ? Date - t : Date + t;
}

// Key codes above 128 pass as letters too. They reach TypeLetter, which compares them with the
// first letters of names.
bool IsLetterKey(WORD Key) { return (Key >= 'A' && Key <= 'Z') || Key > 128; }
bool IsDigitKey(WORD Key) { return Key >= '0' && Key <= '9'; }

char TokenLetter(const AnsiString& Token) { return Token.empty() ? '\0' : AsciiUpper(Token[0]); }

// The digit at a place (0-based) of a text; 0 for anything else.
int DigitAt(const AnsiString& Text, int I) {
    if (I < 0 || I >= static_cast<int>(Text.size())) return 0;
    const char c = Text[static_cast<size_t>(I)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The first character of a name, in the locale's upper case.
char FirstLetter(const AnsiString& Name) { return Name.empty() ? '\0' : AnsiUpperCase(Name.substr(0, 1))[0]; }

}  // namespace

// ---------------------------------------------------------------------------
// Settings objects
// ---------------------------------------------------------------------------

TwwCalendarOptions::TwwCalendarOptions(TWinControl* Owner)
    : FColors(std::make_unique<TwwDateTimeColors>(Owner)), FFont(std::make_unique<TFont>()),
      FYearOptions(std::make_unique<TwwPopupYearOptions>()) {}

TwwCalendarOptions::~TwwCalendarOptions() = default;

void TwwCalendarOptions::DescribeProperties(TPropertyTable& T) {
    using O = TwwCalendarOptions;
    T.Property("Alignment", &O::Alignment, &O::SetAlignment).Default(wwdtaLeft);
    T.Property("Colors", &O::Colors, &O::SetColors);
    T.Property("Font", &O::Font, &O::SetFont);
    T.Property("Options", &O::Options, &O::SetOptions).Default(TwwMonthOptions{mdoDayState});
    T.Property("PopupYearOptions", &O::PopupYearOptions, &O::SetPopupYearOptions);
    T.Property("FirstDayOfWeek", &O::FirstDayOfWeek, &O::SetFirstDayOfWeek).Default(wwdowLocaleDefault);
}

void TwwDTInterval::DescribeProperties(TPropertyTable& T) {
    T.Property("MinutesInterval", &TwwDTInterval::MinutesInterval, &TwwDTInterval::SetMinutesInterval)
        .Default(1);
    T.Property("RoundMinutes", &TwwDTInterval::RoundMinutes, &TwwDTInterval::SetRoundMinutes).Default(false);
}

// StepPart divides by this number, so it has to be at least 1, and takes it from the minutes after
// adding 60, so it may be at most 60 for the result not to go below zero.
void TwwDTInterval::SetMinutesInterval(int Value) { FMinutesInterval = std::clamp(Value, 1, 60); }

// ---------------------------------------------------------------------------
// Button, holder, effects
// ---------------------------------------------------------------------------

TwwDBCustomDateTimePicker* TwwDateBtnWinControl::Editor() const {
    return dynamic_cast<TwwDBCustomDateTimePicker*>(Owner());
}

void TwwDateBtnWinControl::WMEraseBkgnd(TMessage& Message) {
    TwwDBCustomDateTimePicker* editor = Editor();
    // FUpdatingBackground is set while the parent's background is being painted under the holder.
    // Painting again from here would call the same routine inside itself, so the message is
    // answered as done.
    if (!editor || editor->FUpdatingBackground) {
        Message.Result = 1;
        return;
    }
    const bool inGridCopy = IsPaintingInCustomGrid(editor);
    const bool transparent = editor->IsTransparentFrame();
    // An opaque editor erases as usual. With a transparent frame the parent's picture is repainted
    // only under a flat button that is held down; otherwise the pixels stay as they are.
    if (!inGridCopy && !transparent) TWinControl::WMEraseBkgnd(Message);
    else if (transparent && editor->ButtonIsFlat() && editor->FButton && editor->FButton->State() == bsDown)
        PaintParentUnderButtonHolder(editor, this, editor->FUpdatingBackground);
    Message.Result = 1;
}

void TwwDateBtnWinControl::CMMouseLeave(TMessage& Message) {
    TWinControl::CMMouseLeave(Message);
    TwwDBCustomDateTimePicker* editor = Editor();
    // A flat button looks different under the mouse, so it needs a repaint when the mouse leaves.
    // With the focus in the editor its look does not depend on the mouse, and nothing is done.
    if (!editor || !editor->ButtonIsFlat() || editor->IsFocused()) return;
    if (editor->IsTransparentFrame()) RefreshUnderButtonHolder(editor, this);
    Invalidate();
}

TwwDBCustomDateTimePicker* TwwDateComboButton::Editor() const {
    return dynamic_cast<TwwDBCustomDateTimePicker*>(Owner());
}

void TwwDateComboButton::Paint() {
    TwwDBCustomDateTimePicker* editor = Editor();
    if (!editor) {
        TwwComboButton::Paint();
        return;
    }
    if (editor->FUpdatingBackground) return;
    // The copies a grid paints of its cells show no button.
    if (IsPaintCopy(editor->ControlState()) && IsInCustomGrid(editor)) return;
    // Stored before painting because DrawButton, called back below, reads it to decide whether the
    // button looks flat.
    editor->FButtonHot = MouseInside();
    PaintEditorButton({editor->FButtonHot, editor->IsFocused(), ParentNamed(editor, "TwwDBGrid"),
                       editor->ButtonEffects()->Transparent() && editor->ButtonStyle() == cbsDownArrow,
                       editor->ButtonEffects()->Flat()},
                      [editor](TCanvas* C, const TRect& R, TButtonState S, bool& DrawDefault) {
                          editor->DrawButton(C, R, S, editor->ControlState(), DrawDefault);
                      });
}

TwwDateComboButtonEffects::TwwDateComboButtonEffects(TwwDBCustomDateTimePicker* Control, TControl* Button)
    : TwwButtonEffects(Control, Button) {}

void TwwDateComboButtonEffects::Refresh() {
    if (auto* editor = dynamic_cast<TwwDBCustomDateTimePicker*>(Control())) editor->LoadDropDownGlyph();
}

// ---------------------------------------------------------------------------
// The drop-down calendar
// ---------------------------------------------------------------------------

TwwPopupCalendar::TwwPopupCalendar(TwwDBCustomDateTimePicker* Editor)
    : TwwMonthCalendar(Editor), FEditor(Editor) {
    SetControlStyle(ControlStyle().Include(csReplicatable));
}

void TwwPopupCalendar::CreateParams(TCreateParams& Params) {
    TwwMonthCalendar::CreateParams(Params);
    // The extended style and the class style are replaced, not added to. WS_EX_TOOLWINDOW keeps
    // the window off the taskbar, and CS_SAVEBITS lets the system restore what lay under the
    // calendar when it is hidden.
    Params.Style |= WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Params.WindowClass.Style = CS_SAVEBITS;
}

void TwwPopupCalendar::CreateWnd() {
    TwwMonthCalendar::CreateWnd();
    // A top-level window of its own: it may stand outside the editor's form.
    ::SetParent(Handle(), HWND_DESKTOP);
    // SetParent does not change these two style bits itself, so the child bit is taken off and the
    // popup bit added by hand to match the new parent.
    SetWindowLong(Handle(), GWL_STYLE,
                  (GetWindowLong(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CHILD)) |
                      static_cast<LONG_PTR>(WS_POPUP));
}

void TwwPopupCalendar::WndProc(TMessage& Message) {
    // A click on the calendar leaves the active window, and the focus, with
    // the editor: activating the calendar would take the focus from the
    // editor and close the calendar under the click.
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TwwMonthCalendar::WndProc(Message);
}

void TwwPopupCalendar::DoChange() {
    TwwMonthCalendar::DoChange();
    // The calendar may report a change while the value is not editable; the editor then keeps its
    // own value. PrepareEdit comes before the modified mark, because DataChange, which the data
    // link can run, clears that mark.
    if (!FEditor->CanEditValue()) return;
    FEditor->PrepareEdit();
    FEditor->SetModifiedState(true);
    // While this is set, Change marks the editor modified for text the calendar has caused. The
    // guard object clears it even when SetDate raises because of a limit.
    FEditor->FSettingFromCalendar = true;
    TwwFinally done([this] { FEditor->FSettingFromCalendar = false; });
    FEditor->SetDate(Date());
}

void TwwPopupCalendar::WMLButtonUp(TMessage& Message) {
    // The base class takes the release first, so a selection it makes is in place when
    // CloseUp(true) reads the date.
    TwwMonthCalendar::WMLButtonUp(Message);
    TMCHitTestInfo info;
    info.pt = TPoint(Message.XPos(), Message.YPos());
    // The hit code is tested as a family by its bits and then against two exact members, the
    // weekday headings and the week numbers, which leave the calendar open.
    const auto hit = static_cast<unsigned>(SendMessage(Handle(), MCM_HITTEST, 0, PointerToLParam(&info)));
    // Days (trailing ones too), the background and the today line close it; the title does not.
    if ((hit & MCHT_CALENDAR) == MCHT_CALENDAR && hit != MCHT_CALENDARDAY && hit != MCHT_CALENDARWEEKNUM)
        FEditor->CloseUp(true);
}

// ---------------------------------------------------------------------------
// Construction and properties
// ---------------------------------------------------------------------------

UINT TwwDBCustomDateTimePicker::DestroyCalendarMessage() {
    // Registered once per process. A registered number cannot clash with the messages the edit
    // window uses itself. DoExit posts it, and WndProc frees the calendar on it.
    static const UINT Message = RegisterWindowMessage("IPDATEPICKERDESTROYCALENDAR");
    return Message;
}

TwwDBCustomDateTimePicker::TwwDBCustomDateTimePicker(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetControlStyle(ControlStyle().Include(csReplicatable));
    FCalendarAttributes = std::make_unique<TwwCalendarOptions>(this);
    FDataLink = std::make_unique<TFieldDataLink>();
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    // At this point the link has no field, so a new editor counts as blank. GetDisplayText needs
    // this to tell "no value" from midnight, as both are 0.
    FIsBlank = FDataLink->Field() == nullptr;
    FButtonHolder = new TwwDateBtnWinControl(this);
    FButtonHolder->SetControlStyle(FButtonHolder->ControlStyle().Include(csReplicatable));
    FButtonHolder->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
    // The button sits in a small window of its own inside the edit, and LayoutButton places the
    // two together. The edit creates both, names itself as owner and finds them again through
    // Notification.
    FButtonHolder->SetParent(this);
    FButton = new TwwDateComboButton(this);
    FButton->SetControlStyle(FButton->ControlStyle().Include(csReplicatable));
    FButton->SetBounds(0, 0, FButtonHolder->Width(), FButtonHolder->Height());
    FButton->SetWidth(AutomaticButtonWidth());
    FButton->SetParent(FButtonHolder);
    FButton->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
    FEpoch = DefaultPivotYear();
    SetParentCtl3D(false);
    SetCtl3D(true);
    FFrame = std::make_unique<TwwEditFrame>(this);
    // The effects object keeps a pointer to the button, so the button has to exist first;
    // Notification clears that pointer when the button goes.
    FButtonEffects = std::make_unique<TwwDateComboButtonEffects>(this, FButton);
    FInterval = std::make_unique<TwwDTInterval>();
}

TwwDBCustomDateTimePicker::~TwwDBCustomDateTimePicker() {
    // The hook's callbacks use this object, so it goes first. The data link's handlers are cleared
    // before the link is released, so nothing can call back into an editor that is partly gone.
    RemoveMouseHook();
    FButtonEffects.reset();
    FDataLink->SetControl(nullptr);
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink.reset();
}

TDataSource* TwwDBCustomDateTimePicker::DataSource() const { return FDataLink->DataSource(); }

void TwwDBCustomDateTimePicker::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // FreeNotification makes Notification run when the data source is destroyed, and that clears
    // the link. An editor that loses its source returns to the date-time kind.
    if (Value) Value->FreeNotification(this);
    else FUnboundDataType = wwDTEdtDateTime;
}

AnsiString TwwDBCustomDateTimePicker::DataField() const { return FDataLink->FieldName(); }

void TwwDBCustomDateTimePicker::SetDataField(const AnsiString& Value) {
    FDataLink->SetFieldName(Value);
    if (Value.empty()) FUnboundDataType = wwDTEdtDateTime;
}

TField* TwwDBCustomDateTimePicker::Field() const { return FDataLink->Field(); }

bool TwwDBCustomDateTimePicker::ReadOnly() const { return FDataLink->ReadOnly(); }

void TwwDBCustomDateTimePicker::SetReadOnly(bool Value) {
    // The link's flag is the lasting one, and ReadOnly answers from it. The edit window's flag is
    // a working copy that KeyDown and DropDown set again from CanEditValue, so it may differ for a
    // while.
    FDataLink->SetReadOnly(Value);
    TCustomEdit::SetReadOnly(Value);
}

void TwwDBCustomDateTimePicker::SetDisplayFormat(const AnsiString& Value) {
    if (Value == FDisplayFormat) return;
    FDisplayFormat = Value;
    RefreshText();
}

void TwwDBCustomDateTimePicker::SetDateFormat(TDTDateFormat Value) {
    if (Value == FDateFormat) return;
    FDateFormat = Value;
    RefreshText();
}

void TwwDBCustomDateTimePicker::SetUnboundDataType(TwwDTEditDataType Value) {
    if (Value == FUnboundDataType) return;
    FUnboundDataType = Value;
    RefreshText();
}

void TwwDBCustomDateTimePicker::SetMaxDate(TDateTime Value) {
    // 0 stands for no limit, so the two limits are compared when both are set. A pair in the wrong
    // order raises and leaves the old limit in place. The value already held is not checked here.
    if (Value != 0 && FMinDate != 0 && Value < FMinDate) RaiseDateBelowMinimum(FMinDate);
    FMaxDate = Value;
}

void TwwDBCustomDateTimePicker::SetMinDate(TDateTime Value) {
    if (FMaxDate != 0 && Value > FMaxDate) RaiseDateAboveMaximum(FMaxDate);
    FMinDate = Value;
}

void TwwDBCustomDateTimePicker::SetCalendarAttributes(TwwCalendarOptions* Value) {
    if (Value == FCalendarAttributes.get() || !Value) return;
    FCalendarAttributes->SetAlignment(Value->Alignment());
    FCalendarAttributes->SetColors(Value->Colors());
    FCalendarAttributes->SetFont(Value->Font());
    FCalendarAttributes->SetOptions(Value->Options());
    FCalendarAttributes->SetPopupYearOptions(Value->PopupYearOptions());
    FCalendarAttributes->SetFirstDayOfWeek(Value->FirstDayOfWeek());
}

void TwwDBCustomDateTimePicker::SetInterval(TwwDTInterval* Value) {
    if (!Value || Value == FInterval.get()) return;
    FInterval->SetMinutesInterval(Value->MinutesInterval());
    FInterval->SetRoundMinutes(Value->RoundMinutes());
}

void TwwDBCustomDateTimePicker::SetButtonStyle(TwwComboButtonStyle Value) {
    if (Value == FButtonStyle) return;
    FButtonStyle = Value;
    LoadDropDownGlyph();
    FButton->Invalidate();
}

int TwwDBCustomDateTimePicker::AutomaticButtonWidth() const {
    return std::max(GetSystemMetrics(SM_CXVSCROLL), 15);
}

void TwwDBCustomDateTimePicker::SetButtonWidth(int Value) {
    if (Value == FButtonWidth) return;
    // 0 stays stored as "automatic", and the width is then taken from the system's scroll bar.
    // Loaded works it out again in that case.
    FButtonWidth = Value;
    FButton->SetWidth(Value != 0 ? Value : AutomaticButtonWidth());
    LayoutButton();
}

TBitmap* TwwDBCustomDateTimePicker::ButtonGlyph() const { return FButton->Glyph(); }

void TwwDBCustomDateTimePicker::SetButtonGlyph(TBitmap* Value) {
    FButton->SetGlyph(Value);
    FButton->Invalidate();
}

void TwwDBCustomDateTimePicker::SetController(TComponent* Value) {
    if (Value == FController) return;
    RegisterWithController(FController, Value, this);
    if (Value) {
        // The frame is read through the controller's published property, so its class need not be
        // known here. The window is made again because CreateParams decides the transparent style
        // from the frame.
        if (auto* frame = dynamic_cast<TwwEditFrame*>(GetObjectProp(Value, "Frame"))) FFrame->Assign(frame);
        if (HandleAllocated()) RecreateWnd();
    }
}

bool TwwDBCustomDateTimePicker::ButtonIsFlat() const {
    return FButtonEffects && (FButtonEffects->Flat() || FButtonEffects->Transparent());
}

void TwwDBCustomDateTimePicker::LoadDropDownGlyph() {
    // A custom button keeps the glyph it was given. The built-in arrow is loaded just for flat
    // looks.
    if (FButtonStyle == cbsCustom) return;
    if (FButtonStyle == cbsDownArrow && ButtonIsFlat()) {
        TBitmap glyph;
        glyph.LoadFromResourceName("WWDROPDOWN");
        FButton->SetGlyph(&glyph);
    }
}

void TwwDBCustomDateTimePicker::Loaded() {
    if (FButtonWidth == 0) FButton->SetWidth(AutomaticButtonWidth());
    if (Parent() || Owner()) LayoutButton();
    TCustomEdit::Loaded();
}

void TwwDBCustomDateTimePicker::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The link is tested first because DataSource reads through it. SetDataSource then also resets
    // the unbound kind. The other pointers are cleared so that later calls, which test them for
    // null, do not reach a freed object.
    if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
    if (AComponent == FController) FController = nullptr;
    if (AComponent == FCalendar) FCalendar = nullptr;
    if (AComponent == FButton) {
        FButton = nullptr;
        // The effects hold their own pointer to the button, and it has to go with the button.
        if (FButtonEffects) FButtonEffects->SetButton(nullptr);
    }
    if (AComponent == FButtonHolder) FButtonHolder = nullptr;
}

bool TwwDBCustomDateTimePicker::ExecuteAction(TBasicAction* Action) {
    return TCustomEdit::ExecuteAction(Action) || ExecuteActionOn(Action, DataSource());
}

bool TwwDBCustomDateTimePicker::UpdateAction(TBasicAction* Action) {
    return TCustomEdit::UpdateAction(Action) || UpdateActionOn(Action, DataSource());
}

// ---------------------------------------------------------------------------
// Kind and format
// ---------------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::Unlinked() const {
    // A source or a field name is set but leads to no field. Such an editor shows no text, takes
    // no keys and does not drop down, unlike one with neither set, which keeps a value of its own.
    return !Field() && (DataSource() != nullptr || !DataField().empty());
}

bool TwwDBCustomDateTimePicker::IsDateKind() const {
    TField* f = Field();
    return f ? f->DataType() == ftDate : FUnboundDataType == wwDTEdtDate;
}

bool TwwDBCustomDateTimePicker::IsDateTimeKind() const {
    TField* f = Field();
    return f ? f->DataType() == ftDateTime : FUnboundDataType == wwDTEdtDateTime;
}

bool TwwDBCustomDateTimePicker::EditsTimeOnly() const {
    TField* f = Field();
    if (!f) return FUnboundDataType == wwDTEdtTime;
    // A date-time field counts as time only when its format has no date part, for example "hh:nn".
    // Without a field the unbound kind alone decides and the format is not looked at. A time-only
    // editor hides its button and treats 0 as midnight.
    return f->DataType() == ftTime ||
           (f->DataType() == ftDateTime && !FormatHasDatePart(GetEffectiveFormat(true)));
}

bool TwwDBCustomDateTimePicker::EditsDateOnly() const {
    TField* f = Field();
    if (!f) return FUnboundDataType == wwDTEdtDate;
    return f->DataType() == ftDate ||
           (f->DataType() == ftDateTime && !FormatHasTimePart(GetEffectiveFormat(true)));
}

TwwDTPartKinds TwwDBCustomDateTimePicker::Kinds() const {
    // A date-time has both kinds, and its format decides which parts exist. For a pure date, time
    // tokens in the format are shown but are no parts, so the keys cannot stop on them.
    return TwwDTPartKinds{IsDateTimeKind() || IsDateKind(), IsDateTimeKind() || EditsTimeOnly()};
}

AnsiString TwwDBCustomDateTimePicker::GetEffectiveFormat(bool WithDefault) const {
    // The editor's own format comes first, then the field's, then a regional one chosen by kind
    // and style. Without WithDefault an empty result tells callers that no format was set.
    AnsiString format = FDisplayFormat;
    if (format.empty())
        if (auto* f = dynamic_cast<TDateTimeField*>(Field())) format = f->DisplayFormat();
    if (!format.empty() || !WithDefault) return format;
    const TFormatSettings& st = FormatSettings();
    TField* f = Field();
    const bool time = f ? f->DataType() == ftTime : FUnboundDataType == wwDTEdtTime;
    const bool date = f ? f->DataType() == ftDate : FUnboundDataType == wwDTEdtDate;
    if (time) return FDateFormat == dfLong ? st.LongTimeFormat : st.ShortTimeFormat;
    if (date) return FDateFormat == dfLong ? st.LongDateFormat : st.ShortDateFormat;
    // The "c" format leaves out the time at midnight. UsesGeneralFormat and the routines built on
    // it exist for this case.
    return FDateFormat == dfLong ? st.LongDateFormat + " " + st.LongTimeFormat : AnsiString("c");
}

AnsiString TwwDBCustomDateTimePicker::GetExpandedFormat() const {
    return ExpandDateTimeFormat(GetEffectiveFormat(true));
}

int TwwDBCustomDateTimePicker::CountParts() const { return CountFormatParts(GetExpandedFormat(), Kinds()); }

bool TwwDBCustomDateTimePicker::LocatePart(int N, TDateTime Value, TwwDTPart& Part) const {
    return LocateFormatPart(GetExpandedFormat(), Kinds(), N, Value, Part);
}

bool TwwDBCustomDateTimePicker::UsesGeneralFormat() const {
    // With the general format the text can have fewer parts than the format, as a midnight time is
    // not shown. GetLastPart, IsTextComplete and NextPart ask here before they trust the format's
    // count.
    if (Field()) {
        if (IsDateTimeKind() && GetEffectiveFormat(false).empty()) return true;
        auto* f = dynamic_cast<TDateTimeField*>(Field());
        return f && f->DisplayFormat() == "c";
    }
    return IsDateTimeKind() && (FDisplayFormat == "c" || (FDisplayFormat.empty() && FDateFormat == dfShort));
}

int TwwDBCustomDateTimePicker::GetLastPart() const {
    if (!UsesGeneralFormat()) return CountParts();
    // Finds the part at which the text built so far reaches the length of the text shown. For
    // "3/4/2024" at midnight the year already covers all 8 characters, so 3 is returned although
    // the format goes on with a time. The result is at least 1, even for a format without parts.
    const size_t length = Text().size();
    TwwDTPart part;
    int n = 1;
    for (; LocatePart(n, FDateTime, part); ++n)
        if (part.Text.size() >= length) return n;
    return std::max(1, n - 1);
}

bool TwwDBCustomDateTimePicker::IsTextComplete() const {
    if (!UsesGeneralFormat()) return true;
    TwwDTPart part;
    // Measures the text through the format's last part against the text shown; it is shorter when
    // the time is hidden.
    LocatePart(CountParts(), FDateTime, part);
    return Text().size() >= part.Text.size();
}

TDateTime TwwDBCustomDateTimePicker::GetUpperBound() const {
    // A limit whose day is 0 counts as not set. The default lower bound is day 1, 1899-12-31, so
    // 0, which stands for no date, falls outside the default range.
    return WholeDays(FMaxDate) != 0 ? FMaxDate : EncodeDate(9999, 12, 31);
}

TDateTime TwwDBCustomDateTimePicker::GetLowerBound() const {
    return WholeDays(FMinDate) != 0 ? FMinDate : EncodeDate(1899, 12, 31);
}

int TwwDBCustomDateTimePicker::AdjustHourForAmPm(int CurrentHour, int Typed) const {
    // Typed is the hour as read on the shown clock, and CurrentHour tells the half of the day.
    // With am/pm, 12 typed in the morning gives 0, and 3 typed in the afternoon gives 15. An hour
    // typed above 12 is returned as it is.
    if (!FormatHasAmPm(GetExpandedFormat())) return Typed;
    if (Typed == 12 && CurrentHour < 12) return 0;
    if (CurrentHour > 11 && Typed < 12) return Typed + 12;
    return Typed;
}

bool TwwDBCustomDateTimePicker::DecadeReachesMinDate(int TensDigit) const {
    // Takes the last year of the decade a first digit would open. With a pivot of 1950, 4 gives
    // 2049 and 5 gives 1959. The digit is of use when the end of that year is not before the
    // minimum: with 1980-01-01 as minimum, 6 ends in 1969 and is refused.
    const int year = (FEpoch / 100 + (TensDigit * 10 < FEpoch % 100 ? 1 : 0)) * 100 + TensDigit * 10 + 9;
    return DayNotBefore(EncodeDate(year, 12, 31), FMinDate);
}

void TwwDBCustomDateTimePicker::GetWeekStart(int& First, int& Last) const {
    const TwwCalDayOfWeek day = FCalendarAttributes->FirstDayOfWeek();
    // Days are numbered as DayOfWeek does, from 1 for Sunday. The enumeration and the locale both
    // count from 0 for Monday, so 2 is added, and Sunday is set apart. Last is the day before
    // First: a week that starts on 2 ends on 1.
    if (day == wwdowSunday) First = 1;
    else if (day != wwdowLocaleDefault) First = static_cast<int>(day) + 2;
    else {
        const AnsiString s = GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, "0");
        const int locale = s.empty() ? 0 : s[0] - '0';
        First = locale == 6 ? 1 : locale + 2;
    }
    Last = First == 1 ? 7 : First - 1;
}

// ---------------------------------------------------------------------------
// Value and text
// ---------------------------------------------------------------------------

TDateTime TwwDBCustomDateTimePicker::Date() {
    // Reading the property is not free of effects: digits still waiting are applied first, which
    // can change the value, the text and the modified mark.
    CommitPendingDigits();
    return EditsTimeOnly() ? 0 : WholeDays(FDateTime);
}

TDateTime TwwDBCustomDateTimePicker::Time() {
    CommitPendingDigits();
    return IsDateKind() ? 0 : TimeOf(FDateTime);
}

void TwwDBCustomDateTimePicker::SetDate(TDateTime Value) {
    if (EditsTimeOnly()) return;
    // The time of day already held is kept: 2024-03-05 14:30 set to 2024-04-01 09:00 becomes
    // 2024-04-01 14:30. The limits are checked before SetDateTime is called, so a refused date
    // changes nothing.
    if (Field() || Value != 0) {
        TDateTime value = FDateTime;
        if (WholeDays(Value) != WholeDays(FDateTime))
            value = ComposeDateTime(WholeDays(Value), TimeOf(FDateTime));
        if (value == 0) {
            SetDateTime(0);
            Invalidate();
            return;
        }
        // Whole days are compared: a kept time of day never refuses the last day.
        if (FMaxDate != 0 && WholeDays(value) > WholeDays(FMaxDate)) RaiseDateAboveMaximum(FMaxDate);
        if (FMinDate != 0 && WholeDays(value) < WholeDays(FMinDate)) RaiseDateBelowMinimum(FMinDate);
        SetDateTime(value);
        return;
    }
    FIsBlank = false;
    SetDateTime(0);
}

void TwwDBCustomDateTimePicker::SetTime(TDateTime Value) {
    if (IsDateKind()) return;
    TDateTime value = Value;
    if (Field() || Value != 0) {
        // The same time again changes nothing. A value of 0 is left out of this test, since an
        // editor with no value yet still has to take midnight. What follows keeps the date and
        // swaps the time.
        if (FDateTime != 0 && TimeOf(Value) == TimeOf(FDateTime)) return;
        value = ComposeDateTime(WholeDays(FDateTime), TimeOf(Value));
        if (value == 0) {
            SetDateTime(0);
            Invalidate();
            return;
        }
    } else {
        FIsBlank = false;
    }
    SetDateTime(value);
}

void TwwDBCustomDateTimePicker::SetDateTime(TDateTime Value) {
    // Setting the text can change the modified mark, so it is saved here and put back at the end.
    // Callers that act for the user set the mark themselves with SetModifiedState.
    const bool modified = Modified();
    if (Field() || Value != 0) {
        if (Value == FDateTime && FDateTime != 0) return;
    } else {
        FIsBlank = false;
    }
    if (Value == 0) {
        // In an editor that shows dates 0 means empty, and the text is cleared. In a time-only
        // editor 0 is midnight, so it goes on to be formatted and shown.
        FDateTime = 0;
        if (!EditsTimeOnly()) {
            if (!Text().empty()) SetText("");
            return;
        }
    } else {
        // A bare time in a time-only editor has day 0 and would fail a minimum date, so it is not
        // tested. The limits are also passed over while the field is null.
        const bool tested = WholeDays(Value) != 0 || !EditsTimeOnly();
        const bool nullField = Field() && Field()->IsNull();
        // A value outside the limits is refused: the old value and its text stay.
        if (tested && !nullField) {
            if (FMaxDate != 0 && WholeDays(Value) > WholeDays(FMaxDate)) RaiseDateAboveMaximum(FMaxDate);
            if (FMinDate != 0 && WholeDays(Value) < WholeDays(FMinDate)) RaiseDateBelowMinimum(FMinDate);
        }
    }
    FDateTime = Value;
    const AnsiString text = FormatValue(Value);
    if (text != Text()) SetText(text);
    SelectCurrentPart();
    SetModified(modified);
}

AnsiString TwwDBCustomDateTimePicker::FormatValue(TDateTime Value) const {
    if (Unlinked()) return {};
    // A time of day without a date shows nothing in an editor that edits dates. Change can leave
    // FDateTime in that state after the text is emptied.
    if (WholeDays(Value) == 0 && !EditsTimeOnly()) return {};
    // For a date-time in long style with no format set, a midnight time is left out, as "c" does
    // in short style.
    if (GetEffectiveFormat(false).empty() && FDateFormat == dfLong && TimeOf(Value) == 0)
        return FormatDateTime(FormatSettings().LongDateFormat, Value);
    return FormatDateTime(GetEffectiveFormat(true), Value);
}

AnsiString TwwDBCustomDateTimePicker::GetDisplayText(TDateTime Value) const {
    if (Unlinked()) return {};
    // A null field shows nothing unless the calendar is open; then the date chosen in it is shown.
    // CloseUp depends on this and fetches its text before it hides the calendar.
    if (Field() && Field()->IsNull() && !IsDroppedDown()) return {};
    // An unbound 0 is either midnight or no value, and FIsBlank tells which.
    if (!Field() && Value == 0 && FIsBlank) return {};
    return FormatValue(Value);
}

void TwwDBCustomDateTimePicker::RefreshText() {
    // A modified editor shows its working value, not the field's. Unmodified, it shows the value
    // when it has a field or stands wholly alone; an editor whose link leads to no field is
    // emptied.
    if (Modified()) SetText(FormatValue(FDateTime));
    else if (Field() || (FDateTime != 0 && !DataSource() && DataField().empty()))
        SetText(GetDisplayText(FDateTime));
    else SetText("");
    Invalidate();
}

void TwwDBCustomDateTimePicker::SetFromParts(int Year, int Month, int Day, int Hour, int Minute, int Second,
                                             int MSec) {
    // Puts a value together from edited parts without raising for bad parts or passed limits. What
    // cannot be encoded or lies outside the limits is dropped, and RefreshText writes the old
    // value over whatever was typed. In a time-only editor SetTime keeps the date.
    if (EditsTimeOnly()) {
        TDateTime t = 0;
        if (TryEncodeTime(Hour, Minute, Second, MSec, t)) SetTime(t);
        return;
    }
    // The day gives way to the month: a 31 with month 2 of 2024 becomes February 29. A month
    // outside 1 to 12 has length 0, so no date results.
    const TDateTime date = MakeDate(Year, Month, std::min(Day, DaysInMonth(Month, Year)));
    if (date == 0) {
        RefreshText();
        return;
    }
    const TDateTime value = JoinDateTime(date, Hour, Minute, Second, MSec);
    if (DayNotBefore(value, GetLowerBound()) && DayNotBefore(GetUpperBound(), value)) SetDateTime(value);
    else RefreshText();
}

void TwwDBCustomDateTimePicker::SelectCurrentPart() {
    if (!HandleAllocated()) return;
    // The selection shows the user which part the keys act on, and TypeDigit and
    // CommitPendingDigits read the caret relative to it. After a change of FCurrentPart or of the
    // text this has to run again.
    if (!CanEditValue()) SelectAll();
    else if (IsDroppedDown()) {
        SetSelStart(0);
        SetSelLength(0);
    } else {
        TwwDTPart part;
        LocatePart(FCurrentPart, FDateTime, part);
        SetSelStart(part.Start);
        SetSelLength(part.Length);
    }
}

void TwwDBCustomDateTimePicker::DropPendingDigits() {
    // FDigitsPending says the text holds digits that FDateTime does not have yet. FPendingValue is
    // the whole value those digits would give, or 0 when they give none within the limits. Both
    // end together here.
    FDigitsPending = false;
    FPendingValue = 0;
}

void TwwDBCustomDateTimePicker::CommitPendingDigits() {
    // Turns the digits of an unfinished part into a value. The digits are read from the text, and
    // the caret tells how many were typed. FDateTime still gives the right start of the part,
    // because typing has changed only the text from that place on. While the calendar is open the
    // call does nothing.
    if (IsDroppedDown() || !FDigitsPending) return;
    // From here the digits are applied or refused: what they stood for is spent either way.
    DropPendingDigits();
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(FDateTime, y, m, d);
    DecodeTime(FDateTime, h, n, s, ms);
    TwwDTPart part;
    LocatePart(FCurrentPart, FDateTime, part);
    const AnsiString& token = part.Token;
    // Only parts shown as numbers can hold waiting digits. For names and am/pm markers the flag is
    // dropped and nothing else changes.
    static const char* const Numeric[] = {"d", "dd", "m", "mm", "h",  "hh",
                                          "n", "nn", "s", "ss", "yy", "yyyy"};
    if (std::none_of(std::begin(Numeric), std::end(Numeric), [&](const char* t) { return token == t; }))
        return;
    const AnsiString text = Text();
    auto digitAt = [&](int I) { return DigitAt(text, I); };
    auto apply = [&](int Value) {
        switch (TokenLetter(token)) {
        case 'D':
            // A lone 0 typed for a day or a month is no value, so the old one stays.
            if (Value != 0) d = Value;
            break;
        case 'M':
            if (Value != 0) m = Value;
            break;
        case 'H': h = AdjustHourForAmPm(h, Value); break;
        case 'N': n = Value; break;
        case 'S': s = Value; break;
        case 'Y': y = Value; break;
        default: break;
        }
    };
    const int caret = SelStart();
    // A two-digit part with a moved caret holds exactly one digit, as the second one completes the
    // part in TypeDigit. For "yy" a typed 5 with a 1950 pivot gives 2005.
    if (token != "yyyy" && caret != part.Start) {
        const int digit = digitAt(part.Start);
        apply(token == "yy" ? ExpandTwoDigitYear(digit, FEpoch) : digit);
        SetFromParts(y, m, d, h, n, s, ms);
    } else {
        // k is the number of digits typed into a four-digit year. With a 1950 pivot, "2" gives
        // 2002 and "24" gives 2024, while "202" is taken as the year 202, which SetFromParts
        // refuses if it is below the limit. "000" is skipped. At k of 0 a day, month or hour keeps
        // its value.
        const int k = caret - part.Start;
        if (k <= 3) {
            int value = 0;
            bool skip = false;
            if (k == 1) value = ExpandTwoDigitYear(digitAt(part.Start), FEpoch);
            else if (k == 2)
                value = ExpandTwoDigitYear(digitAt(part.Start) * 10 + digitAt(part.Start + 1), FEpoch);
            else if (k == 3) {
                value = digitAt(part.Start) * 100 + digitAt(part.Start + 1) * 10 + digitAt(part.Start + 2);
                skip = value == 0;
            } else {
                switch (TokenLetter(token)) {
                case 'Y': value = ExpandTwoDigitYear(0, FEpoch); break;
                case 'D': value = d; break;
                case 'M': value = m; break;
                case 'H': value = h; break;
                default: value = 0;
                }
            }
            if (!skip) {
                // This hour is already on the 24-hour clock, so it needs no am/pm adjustment.
                if (TokenLetter(token) == 'H') h = value;
                else apply(value);
                SetFromParts(y, m, d, h, n, s, ms);
            }
        }
    }
    // The text is written again also when the digits were refused, so that no unfinished part
    // stays on show.
    RefreshText();
    SelectCurrentPart();
    SetModifiedState(true);
}

void TwwDBCustomDateTimePicker::SetModifiedState(bool State) {
    if (State) {
        // A read-only field cannot become modified. Setting the mark reaches both the data link
        // and the edit, while clearing it touches the edit alone.
        if (Field() && Field()->ReadOnly()) return;
        FDataLink->SetModified();
    }
    SetModified(State);
}

bool TwwDBCustomDateTimePicker::CanEditValue() const {
    if (ReadOnly()) return false;
    // Four things have to agree: the editor, the field, the dataset and the data source. A source
    // without automatic edit permits changes just while the record is already being edited or
    // inserted.
    if (TField* f = Field()) {
        if (f->ReadOnly() || !f->DataSet() || !f->DataSet()->CanModify()) return false;
    }
    if (TDataSource* source = DataSource())
        if (!source->AutoEdit()) return source->State() == dsEdit || source->State() == dsInsert;
    return true;
}

void TwwDBCustomDateTimePicker::RevertValue() {
    // With a field, the link loads the stored value again through DataChange. Without one the
    // value goes back to what it was when the editor was entered.
    if (Field()) FDataLink->Reset();
    else SetDateTime(FValueOnEnter);
    SetModifiedState(false);
    FCurrentPart = 1;
}

bool TwwDBCustomDateTimePicker::PrepareEdit() { return FDataLink->Edit(); }

bool TwwDBCustomDateTimePicker::EditCanModify() {
    TField* f = Field();
    if (!f) return true;
    TDataSet* ds = f->DataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) return true;
    // Calculated and lookup fields pass outside an edit state too, as long as their dataset can be
    // modified. UpdateData makes the same exception.
    if ((f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) && !f->ReadOnly() && !ReadOnly())
        return ds && ds->CanModify();
    return false;
}

// ---------------------------------------------------------------------------
// Data link
// ---------------------------------------------------------------------------

void TwwDBCustomDateTimePicker::DataChange(TObject*) {
    TField* f = Field();
    if (f) {
        // The text shows the field again: digits typed before (a post or a
        // move to another record while they waited) are gone with it.
        DropPendingDigits();
        if (f->Alignment() != FTextAlignment) {
            SetText("");
            FTextAlignment = f->Alignment();
        }
        const TDataSetState state = DataSource() ? DataSource()->State() : dsInactive;
        // A null field empties the editor. The part and the selection return to the start in
        // browse and insert states. In edit state they are left alone, so a change that arrives
        // while the user is working on a part does not move it.
        if (f->IsNull()) {
            FDateTime = 0;
            SetText("");
            if (state == dsBrowse || state == dsInsert) {
                FCurrentPart = 1;
                SelectAll();
            }
        } else {
            FDateTime = f->AsDateTime();
            SetText(GetDisplayText(FDateTime));
            if (state == dsBrowse) {
                FCurrentPart = 1;
                SelectAll();
            }
        }
        Invalidate();
        if (Text().empty()) SetText(GetDisplayText(f->AsDateTime()));
        // Cleared last, because setting the text above can run Change, and what is shown now comes
        // from the field and not from the user.
        SetModified(false);
    } else {
        FTextAlignment = taLeftJustify;
        // An editor with no link at all keeps its own value and text.
        if (DataSource() || !DataField().empty()) RefreshText();
    }
}

void TwwDBCustomDateTimePicker::UpdateData(TObject*) {
    TField* f = Field();
    // The data link calls this when the record is about to be written. An editor that was not
    // modified leaves the field alone, so looking at a record does not rewrite it. Outside an edit
    // state only calculated and lookup fields go on.
    if (ReadOnly() || !Modified() || !f) return;
    if (!FDataLink->Editing() && f->FieldKind() != fkCalculated && f->FieldKind() != fkLookup) return;
    // A record can be posted while digits still wait. The value they stand for is then stored,
    // although the part was never finished.
    if (FPendingValue != 0) {
        FDateTime = FPendingValue;
        FPendingValue = 0;
    }
    if (EditsTimeOnly()) {
        // The field's own date is kept: 2024-03-05 08:00 with 09:30 typed becomes 2024-03-05
        // 09:30. A 0 clears the field only when the text is empty too, since with text it is
        // midnight.
        FDateTime = ComposeDateTime(WholeDays(f->AsDateTime()), TimeOf(FDateTime));
        if (FDateTime == 0 && Text().empty()) f->Clear();
        else f->SetAsDateTime(FDateTime);
        return;
    }
    if (EditsDateOnly()) {
        // SetDateTime tests the limits again and may raise, which stops the update. Then the
        // field's time of day, which this editor does not show, is joined to the new date: 14:30
        // on the old day stays 14:30 on the new one.
        SetDateTime(FDateTime);
        FDateTime = ComposeDateTime(WholeDays(FDateTime), f->IsNull() ? 0 : TimeOf(f->AsDateTime()));
        if (FDateTime == 0) FIsBlank = true;
    }
    if (FDateTime != 0) f->SetAsDateTime(FDateTime);
    else if (FIsBlank || Text().empty()) f->Clear();
}

void TwwDBCustomDateTimePicker::PostToField() {
    const bool modified = Modified();
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // When the write fails the focus comes back and the modified mark is restored, so the user
        // can correct the value. The error is passed on and stops the caller, CMExit, before it
        // counts the editor as left.
        SelectCurrentPart();
        if (CanFocus()) SetFocus();
        SetModified(modified);
        throw;
    }
}

void TwwDBCustomDateTimePicker::SetFocused(bool Value) {
    if (Value == FIsFocused) return;
    FIsFocused = Value;
    if (FTextAlignment != taLeftJustify) Invalidate();
    // Loads the field again, which also clears the modified mark. CMExit therefore has to post
    // before it calls this.
    if (Field()) FDataLink->Reset();
}

void TwwDBCustomDateTimePicker::CMGetDataLink(TMessage& Message) {
    Message.Result = PointerToLParam(FDataLink.get());
}

// ---------------------------------------------------------------------------
// Window, layout, painting
// ---------------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::InGrid() const {
    return IsInCustomGrid(const_cast<TwwDBCustomDateTimePicker*>(this));
}

void TwwDBCustomDateTimePicker::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // The edit neither takes Enter as a line break nor scrolls down. WS_CLIPCHILDREN keeps its
    // painting off the button's window. SetEditRect sends EM_SETRECTNP, which Windows honours for
    // multiline edits only, so the borderless editor gets that style.
    Params.Style &= ~static_cast<DWORD>(ES_WANTRETURN | ES_AUTOVSCROLL);
    Params.Style |= WS_CLIPCHILDREN;
    if (BorderStyle() == bsNone) Params.Style |= ES_MULTILINE;
    if (IsTransparentFrame() && FFrame->UseTransparentStyle()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

bool TwwDBCustomDateTimePicker::IsTransparentFrame() const { return FFrame && FFrame->IsTransparentFrame(); }

void TwwDBCustomDateTimePicker::CreateWnd() {
    TCustomEdit::CreateWnd();
    SetEditRect();
    // The parent must not clip it away to be seen through it.
    if (IsTransparentFrame() && Parent()) ClearWindowStyleBit(Parent());
}

void TwwDBCustomDateTimePicker::SetShowButton(bool Value) {
    FShowButton = Value;
    if (FButtonHolder) FButtonHolder->SetVisible(Value);
    if (HandleAllocated()) {
        SetEditRect();
        Invalidate();
    }
}

void TwwDBCustomDateTimePicker::GetTextAreaRect(TRect& R) { R = ClientRect(); }

int TwwDBCustomDateTimePicker::GetButtonWidth() { return FButtonHolder ? FButtonHolder->Width() : 0; }

int TwwDBCustomDateTimePicker::GetButtonLeft() {
    return FButtonHolder ? FButtonHolder->Left() - 1 : ClientWidth();
}

void TwwDBCustomDateTimePicker::SetEditRect() {
    if (!HandleAllocated() || !FButtonHolder) return;
    TRect r;
    r.Bottom = ClientHeight() + 1;
    // The text has to end before the button, or it would run under it. Callers that move or hide
    // the button have to run this again, as LayoutButton and SetShowButton do.
    r.Right = FButtonHolder->Visible() ? FButtonHolder->Left() - 1 : ClientWidth() - 2;
    if (IsInInspector(this)) r.Left = r.Top = 1;
    else if (InGrid() && BorderStyle() == bsNone) {
        r.Left = 2;
        r.Top = 2;
    } else if (FFrame->IsEffective()) {
        // The frame works on the whole rectangle, so the right edge, which leaves room for the
        // button, is saved and put back.
        const int right = r.Right;
        FFrame->GetEditMargins(r);
        r.Right = right;
    } else if (BorderStyle() == bsSingle) {
        r.Left = r.Top = 0;
    } else {
        r.Left = r.Top = 1;
    }
    Perform(EM_SETRECTNP, 0, PointerToLParam(&r));
}

void TwwDBCustomDateTimePicker::LayoutButton() {
    if (!FButton || !FButtonHolder) return;
    const int m = FFrame->IsEffective() ? 2 : 0;
    const int w = FButton->Width();
    if (BorderStyle() == bsSingle && Ctl3D())
        FButtonHolder->SetBounds(Width() - w - 4, m, w, ClientHeight() - m);
    else FButtonHolder->SetBounds(Width() - w - m, m, w, ClientHeight() - 2 * m);
    if (BorderStyle() == bsSingle) FButton->SetBounds(FButton->Left(), 0, w, FButtonHolder->Height());
    else FButton->SetBounds(FButton->Left(), -1, w, FButtonHolder->Height() + 1);
    // Comes last because it reads the holder's new place.
    SetEditRect();
}

void TwwDBCustomDateTimePicker::WMSize(TMessage& Message) {
    TCustomEdit::WMSize(Message);
    LayoutButton();
}

void TwwDBCustomDateTimePicker::CMFontChanged(TMessage& Message) {
    TCustomEdit::CMFontChanged(Message);
    if (Owner() && !Owner()->ComponentState().Contains(csLoading)) SetEditRect();
}

void TwwDBCustomDateTimePicker::CMEnabledChanged(TMessage& Message) {
    TCustomEdit::CMEnabledChanged(Message);
    if (FButton) FButton->SetEnabled(Enabled());
}

void TwwDBCustomDateTimePicker::WMEraseBkgnd(TMessage& Message) {
    // A transparent editor without the focus leaves the background alone, so the parent shows
    // through. With the focus it is erased like an ordinary edit.
    if ((IsPaintCopy(ControlState()) && IsInInspector(this)) || (IsTransparentFrame() && !FIsFocused)) {
        Message.Result = 1;
        return;
    }
    TCustomEdit::WMEraseBkgnd(Message);
}

void TwwDBCustomDateTimePicker::CMTextChanged(TMessage& Message) {
    // The old text shows through no more.
    if (IsTransparentFrame() && !FIsFocused) FFrame->RefreshBackground(false, true, false);
    TCustomEdit::CMTextChanged(Message);
}

void TwwDBCustomDateTimePicker::DrawButton(TCanvas* Canvas, const TRect& R, TButtonState State,
                                           TControlState EditorState, bool& DefaultPaint) {
    // For a custom button DefaultPaint is left as it came, which hands the drawing back to the
    // button; the other styles draw here and turn it off.
    if (FButtonStyle == cbsCustom) return;
    DefaultPaint = false;
    const bool flat = FButton->Flat() && !FButtonHot && !FIsFocused;
    if (FButtonStyle == cbsDownArrow) DrawComboArrowButton(Canvas, R, State, EditorState, Enabled());
    else DrawEllipsisButton(Canvas, R, State, EditorState, FButtonEffects->Transparent(), flat, Enabled());
}

void TwwDBCustomDateTimePicker::DrawFrame(TCanvas* Canvas) {
    DrawFrameEdges(this, FFrame.get(), Canvas, FIsFocused);
}

void TwwDBCustomDateTimePicker::RepaintButtonArea() {
    // A flat button shows the parent's pixels, so the parent has to repaint that strip. The
    // holder's rectangle is relative to the editor and is moved by the editor's own place to fit
    // the parent.
    if (ButtonIsFlat() && Parent() && Parent()->HandleAllocated() && FButtonHolder) {
        TRect r = FButtonHolder->BoundsRect();
        OffsetRect(r, Left(), Top());
        InvalidateRect(Parent()->Handle(), &r, false);
        if (!ParentHasTransparentStyle(this)) Parent()->Update();
    }
    if (FButton) FButton->Invalidate();
}

void TwwDBCustomDateTimePicker::WMPaint(TMessage& Message) {
    if (FButtonHolder) {
        // Set at each paint because being time-only depends on the field and its format, and those
        // can change without SetShowButton being called.
        FButtonHolder->SetVisible(!EditsTimeOnly() && FShowButton);
        if (FButtonHolder->Visible() && FButton) FButton->Invalidate();
    }
    const bool copy = IsPaintCopy(ControlState());
    const bool editingInFocusedGrid = InGrid() && Parent()->Focused();
    // With the focus the edit window paints its own text, selection and caret, and just the frame
    // is added over the whole window. Without the focus, in a paint copy or while the grid around
    // it holds the focus, PaintSelf draws everything.
    if (FIsFocused && !editingInFocusedGrid && !copy) {
        TCustomEdit::WMPaint(Message);
        if (FFrame->IsEffective()) {
            HDC dc = GetWindowDC(Handle());
            DrawFrame(dc);
            ReleaseDC(Handle(), dc);
        }
        return;
    }
    PaintSelf(Message);
}

void TwwDBCustomDateTimePicker::PaintSelf(TMessage& Message) {
    if (!FPaintCanvas) {
        FPaintCanvas = std::make_unique<TControlCanvas>();
        FPaintCanvas->SetControl(this);
    }
    HDC given = reinterpret_cast<HDC>(Message.WParam);
    TPaintStruct paint;
    // A device context handed in with the message is painted on directly and not released here.
    // Without one, BeginPaint supplies it. The guard detaches the canvas on the way out, also
    // after an error, so it does not keep a dead handle.
    HDC dc = given ? given : BeginPaint(Handle(), paint);
    TwwFinally endPaint([this, given, &paint] {
        FPaintCanvas->SetHandle(nullptr);
        if (!given) EndPaint(Handle(), paint);
    });
    TControlCanvas* canvas = FPaintCanvas.get();
    canvas->SetHandle(dc);
    const bool copy = IsPaintCopy(ControlState());
    const bool inGrid = InGrid();
    const bool copyInGrid = copy && inGrid;
    canvas->Font()->Assign(Font());
    // Disabled gray comes first, then the colour the grid has set on the context for its cell
    // copy, then the grid's own font colour. Non-focus colours of the frame may still replace it
    // further down.
    if (!Enabled() && Font()->Color() != clGrayText) canvas->Font()->SetColor(clGrayText);
    else if (copyInGrid && given) canvas->Font()->SetColor(static_cast<TColor>(given->GetTextColor()));
    else if (inGrid) canvas->Font()->SetColor(Parent()->Font()->Color());
    const TRect client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    const bool seeThrough = IsTransparentFrame() && !FIsFocused;
    if (!copyInGrid && !IsTransparentFrame()) {
        canvas->Brush()->SetColor(FFrame->Enabled() && !FIsFocused && FFrame->NonFocusColor() != clNone
                                      ? FFrame->NonFocusColor()
                                      : Color());
        canvas->FillRect(client);
    }
    TRect r = client;
    if (FShowButton && !copyInGrid && !EditsTimeOnly()) GetTextAreaRect(r);
    InflateRect(r, -1, -1);
    AnsiString text;
    TField* f = Field();
    // A copy is painted for whatever record the dataset stands on at that moment, so it reads the
    // field and not FDateTime. An unbound or modified editor shows its working value.
    if (copy && f) text = GetDisplayText(f->IsNull() ? 0 : f->AsDateTime());
    else if (!f || Modified()) text = GetDisplayText(FDateTime);
    else if (f->IsNull() || FDateTime != 0) text = GetDisplayText(f->IsNull() ? 0 : f->AsDateTime());
    else text = FormatValue(0);
    const bool editingInFocusedGrid = inGrid && !copy && Parent()->Focused();
    if (editingInFocusedGrid) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    int top = ParentNamed(this, "TwwDBGrid") && GetOrdPropByName(Parent(), "LineStyle") >= 0 ? 2 : 1;
    int left = inGrid ? 2 : top;
    if (!inGrid && FFrame->IsEffective()) FFrame->GetNonFocusTextOffsets(left, top, FIsFocused);
    const int width = canvas->TextWidth(text);
    // Right-aligned text ends before the button when there is one. Centred text halves the room
    // left after the button: with edges at 1 and 101, a button of 20 and text 40 wide it starts at
    // 21.
    if (FTextAlignment == taRightJustify) left = (FShowButton ? GetButtonLeft() : r.Right) - width - top;
    else if (FTextAlignment == taCenter)
        left = (r.Left + r.Right - width - (FShowButton ? GetButtonWidth() : 0)) / 2;
    if (copy && !(inGrid && !IsInInspector(this))) left -= 1;
    if (seeThrough && FFrame->NonFocusTransparentFontColor() != clNone)
        canvas->Font()->SetColor(FFrame->NonFocusTransparentFontColor());
    else if (!FIsFocused && FFrame->Enabled() && FFrame->NonFocusFontColor() != clNone)
        canvas->Font()->SetColor(FFrame->NonFocusFontColor());
    DrawCellText(canvas, r, left - 1, top - 1, text, taLeftJustify, copyInGrid || seeThrough ? dctNoFill : 0);
    if (editingInFocusedGrid) DrawFocusRectangle(canvas, r);
    if (FFrame->IsEffective() && !copy) DrawFrame(canvas);
}

// ---------------------------------------------------------------------------
// Mouse and focus
// ---------------------------------------------------------------------------

// The user's handler first (what it raises ends the matter quietly), then
// the frame shows the look of the new state.
void TwwDBCustomDateTimePicker::DoMouseEnter() {
    if (MouseCrossed(OnMouseEnter) && FFrame->IsEffective() && !FIsFocused && FFrame->MouseEnterSameAsFocus())
        Invalidate();
}

void TwwDBCustomDateTimePicker::DoMouseLeave() {
    if (MouseCrossed(OnMouseLeave)) FrameMouseLeft(this, FFrame.get(), FIsFocused);
}

bool TwwDBCustomDateTimePicker::MouseCrossed(TNotifyEvent& Event) {
    try {
        if (Assigned(Event)) Event(this);
    } catch (...) {
        // An error in the user's handler ends here, and the false result makes the callers skip
        // the repaint that would follow.
        return false;
    }
    return true;
}

void TwwDBCustomDateTimePicker::CMMouseEnter(TMessage& Message) {
    TCustomEdit::CMMouseEnter(Message);
    DoMouseEnter();
}

void TwwDBCustomDateTimePicker::CMMouseLeave(TMessage& Message) {
    if (HandleAllocated()) {
        TPoint p;
        GetCursorPos(p);
        ::ScreenToClient(Handle(), p);
        // The pointer also "leaves" when it moves onto the button's window inside the editor. It
        // is then still within the client area, and the frame must not change to its left look.
        if (PtInRect(ClientRect(), p)) return;
    }
    TCustomEdit::CMMouseLeave(Message);
    DoMouseLeave();
}

void TwwDBCustomDateTimePicker::WMLButtonDown(TMessage& Message) {
    if (Text().empty()) {
        TCustomEdit::WMLButtonDown(Message);
        return;
    }
    // The press is not passed to the edit window, which would put the caret between characters.
    // Cancel mode, click state and focus, which the base class would handle, are therefore seen to
    // here.
    SendCancelMode(this);
    if (ControlStyle().Contains(csClickEvents)) SetControlState(ControlState().Include(csClicked));
    if (!Focused() && CanFocus()) SetFocus();
    // A complete value behind the waiting digits is taken as it is. Digits without one are left to
    // CommitPendingDigits. Both come before the parts are measured, since they can change the
    // text.
    if (FPendingValue != 0) {
        FDateTime = FPendingValue;
        RefreshText();
        DropPendingDigits();
    }
    CommitPendingDigits();
    const TDateTime value = IsDroppedDown() && FCalendar ? FCalendar->Date() : FDateTime;
    const AnsiString text = Text();
    TCanvas* measure = GetDC(nullptr);
    measure->Font()->Assign(Font());
    TwwDTPart part;
    // Picks the first part whose text, measured from the start, ends to the right of the click. A
    // click beyond the text stops at the last part shown, so a hidden time cannot be chosen.
    for (int n = 1; LocatePart(n, value, part); ++n) {
        FCurrentPart = n;
        if (part.Text.size() >= text.size() || Message.XPos() < measure->TextWidth(part.Text)) break;
    }
    ReleaseDC(nullptr, measure);
    MouseDown(mbLeft, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
    SelectCurrentPart();
}

void TwwDBCustomDateTimePicker::WMLButtonDblClk(TMessage& Message) {
    SendCancelMode(this);
    DblClick();
    MouseDown(mbLeft, KeysToShiftState(Message.Keys()) + TShiftState{ssDouble}, Message.XPos(),
              Message.YPos());
    SelectAll();
}

void TwwDBCustomDateTimePicker::WMLButtonUp(TMessage& Message) {
    if (GetCapture() == Handle()) ReleaseCapture();
    TCustomEdit::WMLButtonUp(Message);
}

void TwwDBCustomDateTimePicker::WMSetFocus(TMessage& Message) {
    TCustomEdit::WMSetFocus(Message);
    // The selected part marks the place, so the caret is hidden. It stays while digits are being
    // typed and in an empty editor, where nothing is selected.
    if (!InGrid() && (!Field() || !Field()->IsNull()) && !Text().empty() && !FDigitsPending)
        HideCaret(Handle());
}

void TwwDBCustomDateTimePicker::CMEnter(TMessage& Message) {
    SetEditRect();
    // Comes before the value is read, because it has the link load the field again.
    SetFocused(true);
    if (InGrid()) FCurrentPart = 1;
    if (Field() && Field()->IsNull()) {
        SetText("");
    } else {
        // Kept for Escape in an unbound editor, and for the year that replaces a typed "0000".
        FValueOnEnter = FDateTime;
        SetText(GetDisplayText(FDateTime));
        SelectCurrentPart();
    }
    DoEnter();
    if (FDateTime != 0 && !Text().empty()) {
        Invalidate();
        // When the button was clicked the calendar opens next, so the text is not selected first.
        if (!FDropDownFromButton) SelectAll();
    }
    if (!Field()) SetModified(false);
    if (ButtonIsFlat() && FButton) FButton->Invalidate();
    FrameFocusEntered(this, FFrame.get());
    Message.Result = 0;
}

void TwwDBCustomDateTimePicker::CMExit(TMessage& Message) {
    // The order matters: waiting digits become the value, the value is posted, and only then does
    // SetFocused load the field again. The other way round the user's input would be lost.
    CommitPendingDigits();
    if (Modified()) PostToField();
    DoExit();
    SetFocused(false);
    if (ButtonIsFlat() && FButton) FButton->Invalidate();
    const bool transparent = IsTransparentFrame();
    FrameFocusLeft(this, FFrame.get());
    if (transparent) SetEditRect();
    FPendingValue = 0;
    Invalidate();
    Message.Result = 0;
}

void TwwDBCustomDateTimePicker::DoExit() {
    TCustomEdit::DoExit();
    // The calendar is freed by a posted message, after the current one has ended, so it is not
    // destroyed in the middle of a call that may have come from it. WndProc leaves it alone if the
    // focus has returned by then.
    if (HandleAllocated()) PostMessage(Handle(), DestroyCalendarMessage(), 0, 0);
}

void TwwDBCustomDateTimePicker::WMKillFocus(TMessage& Message) {
    TCustomEdit::WMKillFocus(Message);
    // Losing the focus keeps the date shown in the calendar.
    CloseUp(true);
}

void TwwDBCustomDateTimePicker::CMCancelMode(TMessage& Message) {
    auto* sender = reinterpret_cast<TControl*>(Message.LParam);
    // A press on the calendar or the button belongs to this editor, so the calendar stays and just
    // the waiting digits are settled. A press elsewhere closes it and keeps its date.
    if (sender && (sender == FCalendar || sender == FButton)) CommitPendingDigits();
    else CloseUp(true);
}

void TwwDBCustomDateTimePicker::WMCut(TMessage& Message) {
    // Editing starts before the text changes. Whatever part was selected, the whole value goes
    // after a cut, since a date with a piece missing could not be read.
    PrepareEdit();
    TCustomEdit::WMCut(Message);
    if (!CanEditValue()) return;
    DropPendingDigits();
    SetDateTime(0);
    SetText("");
    Update();
    FCurrentPart = 1;
    FIsBlank = true;
    SetModifiedState(true);
}

void TwwDBCustomDateTimePicker::WMPaste(TMessage& Message) {
    if (!CanEditValue()) return;
    PrepareEdit();
    // The pasted text takes the place of any digits typed before it.
    DropPendingDigits();
    const AnsiString before = Text();
    // The edit window does the pasting over the whole text, and the result is read back from
    // there. A full date and time is tried first, then a date at the start, so "2024-03-05 noon"
    // can still give its date where the regional settings read it.
    SelectAll();
    TCustomEdit::WMPaste(Message);
    const AnsiString pasted = Text();
    TDateTime value = EditsTimeOnly() ? TimeTextToValue(pasted) : DateTimeTextToValue(pasted);
    if (value == 0 && !EditsTimeOnly()) value = DateTextToValue(pasted);
    if (value != 0) {
        try {
            SetDateTime(value);
        } catch (const EDateTimeError&) {
            // A value outside the limits is dropped; the old one stays.
            SetText(before);
        }
    }
    // Writes the text in the editor's own format. After text that could not be read, it shows the
    // value held so far.
    RefreshText();
    SelectCurrentPart();
    SetModifiedState(true);
}

void TwwDBCustomDateTimePicker::WndProc(TMessage& Message) {
    if (Message.Msg == DestroyCalendarMessage()) {
        if (!FIsFocused && FCalendar) {
            RemoveMouseHook();
            TwwPopupCalendar* calendar = FCalendar;
            // Cleared before the free, so that IsDroppedDown and the notification sent by the free
            // do not meet a calendar that is going.
            FCalendar = nullptr;
            calendar->Free();
        }
    } else if (Message.Msg == WM_KEYDOWN && IsDroppedDown()) {
        WORD key = static_cast<WORD>(Message.WParam);
        // With the calendar open the focus stays in the editor, so the keys arrive here and are
        // sent on to the calendar's window. Keys that open or close it are dealt with first and
        // come back as 0. Tab is left to the ordinary path.
        HandleDropDownKeys(key, KeyDataToShiftState(static_cast<int32_t>(Message.LParam)));
        if (key == 0) return;
        if (FCalendar && key != VK_TAB) {
            SendMessage(FCalendar->Handle(), WM_KEYDOWN, key, Message.LParam);
            if (CanEditValue()) {
                PrepareEdit();
                SetModifiedState(true);
                // The calendar has handled the key by now, as SendMessage waits for it, so its
                // date can be copied at once.
                SetDate(FCalendar->Date());
            }
            return;
        }
    }
    TCustomEdit::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

struct TwwDBCustomDateTimePicker::TWork {
    // The value in parts for the length of one key press. Handlers change the parts freely, and
    // SetFromParts tests and applies them afterwards. U and L are the upper and lower bounds with
    // their own parts, and P holds FDigitsPending as it was before the key.
    int Y = 0, M = 0, D = 0, h = 0, n = 0, s = 0, ms = 0;
    TDateTime U = 0, L = 0, E = 0;
    int UY = 0, UM = 0, UD = 0, LY = 0, LM = 0, LD = 0;
    TwwDTPart Part;
    bool P = false;
    // A day too large for the month is lowered. The result is 0 when the parts make no date.
    TDateTime Date() const { return MakeDate(Y, M, std::min(D, DaysInMonth(M, Y))); }
    void SetDate(TDateTime V) { DecodeDate(V, Y, M, D); }
};

void TwwDBCustomDateTimePicker::ReadWork(TWork& W) {
    // A snapshot of FDateTime. After CommitPendingDigits it is out of date and has to be read
    // again, as StepPart and HomeEndPart do.
    DecodeDate(FDateTime, W.Y, W.M, W.D);
    DecodeTime(FDateTime, W.h, W.n, W.s, W.ms);
    W.U = GetUpperBound();
    W.L = GetLowerBound();
    DecodeDate(W.U, W.UY, W.UM, W.UD);
    DecodeDate(W.L, W.LY, W.LM, W.LD);
    W.E = WholeDays(FDateTime);
    LocatePart(FCurrentPart, FDateTime, W.Part);
}

bool TwwDBCustomDateTimePicker::AllTextSelected() const {
    const int length = static_cast<int>(Text().size());
    // An empty text counts as wholly selected, since the lengths are all 0.
    return SelStart() + SelLength() == length && SelLength() == length;
}

bool TwwDBCustomDateTimePicker::IsTimePartOfGeneralText() const {
    if (!UsesGeneralFormat()) return false;
    TwwDTPart part, previous;
    LocatePart(FCurrentPart, FDateTime, part);
    const char c = TokenLetter(part.Token);
    if (c == 'D' || c == 'Y') return false;
    // An "m" that follows an hour part stands for minutes even where the token was not read as
    // "n", so the part before it is looked up.
    if (c == 'M')
        return FCurrentPart > 1 && LocatePart(FCurrentPart - 1, FDateTime, previous) &&
               TokenLetter(previous.Token) == 'H';
    return !part.Token.empty();
}

bool TwwDBCustomDateTimePicker::IsRequiredField() const { return Field() && Field()->Required(); }

void TwwDBCustomDateTimePicker::PassKeyToGrid(WORD& Key) { HandKeyToGrid(Parent(), Key); }

void TwwDBCustomDateTimePicker::FireGridOnKeyDown(WORD& Key, TShiftState Shift) {
    TWinControl* grid = Parent();
    // Enter and Tab may already have moved the focus, and then the grid's handler is not called
    // for them.
    if ((Key == VK_RETURN || Key == VK_TAB) && Screen && Screen->ActiveControl() != this) return;
    if (Assigned(grid->OnKeyDown)) grid->OnKeyDown(grid, Key, Shift);
}

void TwwDBCustomDateTimePicker::HandleDropDownKeys(WORD& Key, TShiftState Shift) {
    const bool alt = AltDown(Shift);
    // F4, or Alt with an up or down arrow, opens and closes the calendar. Enter closes it with the
    // chosen date and Escape without it. A key set to 0 is used up, and the callers stop there.
    if ((Key == VK_F4 && !alt) || (alt && (Key == VK_UP || Key == VK_DOWN))) {
        if (IsDroppedDown()) CloseUp(true);
        else DropDown();
        Key = 0;
    } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && IsDroppedDown()) {
        // The Escape character still follows in KeyPress. The flag makes it swallow that one, so
        // the key that closes the calendar does not also undo the edit.
        if (Key == VK_ESCAPE) FClosedByEscape = true;
        CloseUp(Key == VK_RETURN);
        Key = 0;
    }
}

void TwwDBCustomDateTimePicker::FirstKeyDefault(WORD Key) {
    PrepareEdit();
    if (EditsTimeOnly()) {
        // A first digit starts from midnight, so a typed hour is not joined to the minutes of the
        // clock; another key starts from the present time. The key has not been translated yet, so
        // digits of the number pad have to be tested too.
        const bool digit = IsDigitKey(Key) || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
        FDateTime = digit ? 0 : TimeOf(Now());
        FIsBlank = false;
        SetText(FormatValue(FDateTime));
    } else {
        const TDateTime today = ::Date();
        TDateTime value = today;
        if (FMinDate != 0 && WholeDays(today) < WholeDays(FMinDate)) value = FMinDate;
        else if (FMaxDate != 0 && WholeDays(today) > WholeDays(FMaxDate)) value = FMaxDate;
        else if (FAutoFillDateAndTime) value = EditsDateOnly() || UsesGeneralFormat() ? today : Now();
        else if (GetExpandedFormat().find_first_of("dD") == AnsiString::npos) {
            int y = 0, m = 0, d = 0;
            DecodeDate(today, y, m, d);
            value = EncodeDate(y, m, 1);
        }
        FDateTime = value;
        FIsBlank = false;
        SetText(FormatValue(value));
    }
    SetModifiedState(true);
    SelectCurrentPart();
    FCurrentPart = 1;
    SelectCurrentPart();
}

void TwwDBCustomDateTimePicker::ClearValue(TWork& W) {
    // While digits wait, the last one typed is taken out and the value stays as it was.
    if (FDigitsPending) {
        if (SelStart() > W.Part.Start) {
            SetSelStart(SelStart() - 1);
            SetSelLength(1);
            SetSelText("");
        }
        return;
    }
    // A date-time field shown as a time keeps its date: the time goes to midnight and the text is
    // emptied.
    if (EditsTimeOnly() && Field() && Field()->DataType() == ftDateTime) {
        SetDateTime(WholeDays(FDateTime));
        SetText("");
        FCurrentPart = 1;
        FIsBlank = true;
    } else if (EditsDateOnly()) {
        SetDate(0);
        SetText("");
        FCurrentPart = 1;
        // On the time of a general text, just the time goes. At midnight the text no longer shows
        // it, so the current part falls back to the last one still shown.
        FIsBlank = true;
    } else if (UsesGeneralFormat() && IsTextComplete() && IsTimePartOfGeneralText()) {
        SetDateTime(WholeDays(FDateTime));
        RefreshText();
        FCurrentPart = GetLastPart();
        SelectCurrentPart();
    } else {
        SetDateTime(0);
        SetText("");
        Update();
        FCurrentPart = 1;
        FIsBlank = true;
    }
}

void TwwDBCustomDateTimePicker::NextPart() {
    const int n = CountParts();
    if (FCurrentPart < n) {
        CommitPendingDigits();
        TwwDTPart next;
        LocatePart(FCurrentPart + 1, FDateTime, next);
        // With the general format a midnight time is hidden. Moving right from the year adds the
        // present time of day, which makes the text longer and gives the next part a place. With
        // no date held, today at midnight is set.
        if (UsesGeneralFormat() && GetLastPart() >= FCurrentPart && Text().size() < next.Text.size()) {
            // The next part is a time the text does not show yet.
            PrepareEdit();
            int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
            if (WholeDays(FDateTime) != 0) {
                DecodeDate(FDateTime, y, m, d);
                DecodeTime(Now(), h, mi, s, ms);
            } else {
                DecodeDate(::Date(), y, m, d);
            }
            const TDateTime date = MakeDate(y, m, std::min(d, DaysInMonth(m, y)));
            if (date != 0) SetDateTime(JoinDateTime(date, h, mi, s, ms));
            SetModifiedState(true);
        }
        // Limited to the parts on show: if the time is still hidden, the current part stays where
        // it was.
        FCurrentPart = std::min(FCurrentPart + 1, GetLastPart());
        SelectCurrentPart();
    } else if (FDigitsPending) {
        CommitPendingDigits();
        SelectCurrentPart();
    }
}

// Moves one part of W by Count and keeps to the limits, without touching FDateTime. With Wrap, as
// the arrows use it, a month turns over inside its year. Without it, as typed names use it, the
// whole new date is taken or refused. False means that the parts make no date or the step has no
// target.
bool TwwDBCustomDateTimePicker::StepDatePart(TWork& W, const AnsiString& Token, int Count, bool Wrap) {
    const char c = TokenLetter(Token);
    const TDateTime E = W.Date();
    if (E == 0) return false;
    if (c == 'D' && Token.size() <= 2) {
        // A step past the limit is refused before the parts are changed.
        if ((E > 0 && E + Count > WholeDays(W.U)) || (E < 0 && E + Count < WholeDays(W.L))) return false;
        if (Count > 0) {
            // Only the day is taken from the next date, so the month does not change: from January
            // 31, one up gives February 1 and hence January 1.
            int y = 0, m = 0, d = 0;
            DecodeDate(E + Count, y, m, d);
            W.D = d;
        } else {
            const int n = DaysInMonth(W.M, W.Y);
            // Going down wraps from the first day to the last: day 1 less 1 in a month of 31 gives
            // 0 and then 31. A result outside the limits becomes the limit's own date.
            const int k = std::abs(Count) % n;
            const int nd = W.D - k >= 1 ? W.D - k : n + W.D - k;
            const TDateTime t = MakeDate(W.Y, W.M, nd);
            if (t < WholeDays(W.L)) W.SetDate(W.L);
            else if (t > WholeDays(W.U)) W.SetDate(W.U);
            else W.D = nd;
        }
        return true;
    }
    if (c == 'D') {
        int first = 1, last = 7;
        // A weekday name moves by one day and stays inside its week: from the last day, up goes
        // back 6 days to the first. Only the sign of Count matters here. A limit inside the week
        // stops the move.
        GetWeekStart(first, last);
        const int dow = DayOfWeek(E);
        if (Count > 0) {
            if (dow == last) W.SetDate(E - 6 < WholeDays(W.L) ? WholeDays(W.L) : E - 6);
            else W.SetDate(E + 1 > WholeDays(W.U) ? WholeDays(W.U) : E + 1);
        } else {
            if (dow == first) W.SetDate(E + 6 > WholeDays(W.U) ? WholeDays(W.U) : E + 6);
            else W.SetDate(E - 1 < WholeDays(W.L) ? WholeDays(W.L) : E - 1);
        }
        return true;
    }
    if (c == 'M') {
        TDateTime e = 0;
        if (!AddMonths(Count, E, e)) return false;
        const bool within = Count <= 0 ? DayNotBefore(e, W.L) : DayNotBefore(W.U, e);
        if (Wrap) {
            if (within) {
                int y = 0, m = 0, d = 0;
                DecodeDate(e, y, m, d);
                // Only the month is taken, so December plus 1 is January of the same year. A day
                // too long for it is lowered later by SetFromParts.
                W.M = m;
            } else {
                W.SetDate(Count <= 0 ? W.L : W.U);
            }
        } else if (within) {
            W.SetDate(e);
        }
        return true;
    }
    if (c == 'Y') {
        TDateTime e = 0;
        if (!AddMonths(12 * Count, E, e)) return false;
        const bool within = Count <= 0 ? DayNotBefore(e, W.L) : DayNotBefore(W.U, e);
        if (within) {
            int y = 0, m = 0, d = 0;
            DecodeDate(e, y, m, d);
            W.Y = y;
        } else {
            // A year step over a limit lands on the limit's own date, not on the old value.
            W.SetDate(Count <= 0 ? W.L : W.U);
        }
        // February 29 stepped to a common year becomes February 28.
        W.D = std::min(W.D, DaysInMonth(W.M, W.Y));
        return true;
    }
    return false;
}

void TwwDBCustomDateTimePicker::StepPart(TWork& W, WORD Key) {
    if (FDigitsPending) {
        // Waiting digits count first, so an arrow steps from the number just typed. W is then out
        // of date and is read again.
        CommitPendingDigits();
        ReadWork(W);
    }
    const bool up = Key == VK_UP;
    const int I = FInterval->MinutesInterval();
    switch (TokenLetter(W.Part.Token)) {
    // Both arrows switch between morning and afternoon by 12 hours.
    case 'A': W.h = W.h < 12 ? W.h + 12 : W.h - 12; break;
    case 'D':
    case 'M':
    case 'Y': StepDatePart(W, W.Part.Token, up ? 1 : -1, true); break;
    case 'H': W.h = up ? (W.h + 1) % 24 : (W.h + 23) % 24; break;
    case 'N':
        if (up) {
            // Minutes turn over without touching the hour: 50 plus 15 gives 5. With rounding and
            // an interval of 15, 7 goes up to 22 and then back to 15; going down, 7 first drops to
            // 0, and 30 goes to 15.
            W.n = (W.n + I) % 60;
            if (FInterval->RoundMinutes()) W.n = I * (W.n / I);
        } else if (FInterval->RoundMinutes() && W.n % I != 0) {
            W.n = I * (W.n / I);
        } else {
            W.n = (W.n - I + 60) % 60;
        }
        break;
    case 'S': W.s = up ? (W.s + 1) % 60 : (W.s + 59) % 60; break;
    default: break;
    }
}

void TwwDBCustomDateTimePicker::HomeEndPart(TWork& W, WORD Key) {
    if (FDigitsPending) {
        CommitPendingDigits();
        ReadWork(W);
    }
    const bool home = Key == VK_HOME;
    const AnsiString& token = W.Part.Token;
    switch (TokenLetter(token)) {
    case 'A':
        if (home && W.h > 11) W.h -= 12;
        if (!home && W.h < 12) W.h += 12;
        break;
    case 'D':
        if (token.size() <= 2) {
            // Home and End reach the lowest and highest day the limits permit when the month is
            // the limit's own, and otherwise the ends of the month.
            if (home) W.D = W.Y == W.LY && W.M == W.LM ? W.LD : 1;
            else W.D = W.Y == W.UY && W.M == W.UM ? W.UD : DaysInMonth(W.M, W.Y);
        } else {
            int first = 1, last = 7;
            GetWeekStart(first, last);
            const TDateTime e = W.Date();
            // Days since the week began: with weeks from Monday (2), a Wednesday (4) gives 2. Home
            // then goes back 2 days and End forward 4, each stopped by the limit.
            const int offset = (DayOfWeek(e) - first + 7) % 7;
            if (home) W.SetDate(std::max(e - offset, WholeDays(W.L)));
            else W.SetDate(std::min(e + 6 - offset, WholeDays(W.U)));
        }
        break;
    case 'M':
        // In the limit's own year the limit's month is the end, unless the day kept would fall
        // outside it: with a minimum of 2024-03-15 and day 10, Home gives April and not March. The
        // year below is treated alike, with month and day compared.
        if (home) W.M = W.Y == W.LY ? W.LM + (W.D < W.LD ? 1 : 0) : 1;
        else W.M = W.Y == W.UY ? W.UM - (W.UD < W.D ? 1 : 0) : 12;
        break;
    case 'Y':
        if (home) W.Y = W.LY + ((W.M < W.LM || (W.M == W.LM && W.D < W.LD)) ? 1 : 0);
        else W.Y = W.UY - ((W.UM < W.M || (W.M == W.UM && W.UD < W.D)) ? 1 : 0);
        break;
    case 'H': W.h = home ? 0 : 23; break;
    case 'N': W.n = home ? 0 : 59; break;
    case 'S': W.s = home ? 0 : 59; break;
    default: break;
    }
}

bool TwwDBCustomDateTimePicker::TypeLetter(TWork& W, char Letter) {
    // True means the part takes letters, even when the letter changed nothing. False lets the
    // caller put the waiting-digit flag back and drop the key.
    const TFormatSettings& st = FormatSettings();
    const AnsiString& token = W.Part.Token;
    const char c = TokenLetter(token);
    if (c == 'M' && token.size() >= 3) {
        // Names are compared in the locale's upper case: the regional names may be written in lower case.
        auto matches = [&](int Month) {
            const auto& names = token.size() == 3 ? st.ShortMonthNames : st.LongMonthNames;
            return FirstLetter(names[static_cast<size_t>(Month - 1)]) == Letter;
        };
        // Repeating a letter goes round the months that start with it: with English names "J"
        // leads from January to June, to July and back to January. Later months come before
        // earlier ones.
        auto typeMonthName = [&](bool AnyDay) {
            const int before = W.M;
            // The first later month that matches ends this search, also when
            // the limits refuse it; then the earlier months are tried.
            for (int m = before + 1; m <= 12; ++m)
                if (matches(m) && (AnyDay || W.D <= DaysInMonth(m, W.Y))) {
                    StepDatePart(W, token, m - before, false);
                    break;
                }
            if (W.M != before) return true;
            for (int m = 1; m < before; ++m)
                if (matches(m) && (AnyDay || W.D <= DaysInMonth(m, W.Y))) {
                    StepDatePart(W, token, m - before, false);
                    if (W.M != before) return true;
                }
            return false;
        };
        // The first pass takes only months long enough for the day, and the second takes the
        // others with the day lowered. From January 31, "F" fails the first pass and reaches the
        // end of February in the second.
        if (!typeMonthName(false)) typeMonthName(true);
        return true;
    }
    if (c == 'D' && token.size() >= 3) {
        int first = 1, last = 7;
        GetWeekStart(first, last);
        const TDateTime e = W.Date();
        const int offset = (DayOfWeek(e) - first + 7) % 7;
        auto matches = [&](TDateTime Day) {
            const auto& names = token.size() == 3 ? st.ShortDayNames : st.LongDayNames;
            return FirstLetter(names[static_cast<size_t>(DayOfWeek(Day) - 1)]) == Letter;
        };
        // The week's later days are searched first, then its earlier ones; the present day is not
        // looked at. The first match ends the search even when a limit refuses it, so the date may
        // stay.
        for (int o = offset + 1; o <= 6; ++o)
            if (matches(e - offset + o)) {
                if (e - offset + o <= WholeDays(W.U)) W.SetDate(e - offset + o);
                return true;
            }
        for (int o = 0; o < offset; ++o)
            if (matches(e - offset + o)) {
                const TDateTime t = e - offset + o;
                if (t <= WholeDays(W.U) && t >= WholeDays(W.L)) W.SetDate(t);
                return true;
            }
        return true;
    }
    if (c == 'A') {
        const bool morning = W.h < 12;
        if (token.size() != 4) {
            if (morning && Letter == 'P') W.h += 12;
            else if (!morning && Letter == 'A') W.h -= 12;
        } else {
            const char am = FirstLetter(st.TimeAMString), pm = FirstLetter(st.TimePMString);
            // When both regional strings start alike, a letter cannot choose between them, so it
            // switches to the other half of the day.
            if (am == pm) W.h = morning ? W.h + 12 : W.h - 12;
            else if (morning && Letter == pm) W.h += 12;
            else if (!morning && Letter == am) W.h -= 12;
        }
        return true;
    }
    return false;
}

bool TwwDBCustomDateTimePicker::IsTerminalFirstDigit(const TWork& W, int Digit) const {
    // Tells whether a first digit already completes its part, because no valid two-digit number
    // starts with it. A 4 for a day is finished, while a 3 may become 30 or 31. An hour from 2 up
    // is finished with am/pm, but on the 24-hour clock 2 still waits. Years wait for more digits.
    switch (TokenLetter(W.Part.Token)) {
    case 'D': return Digit > 3;
    case 'M': return Digit > 1;
    case 'H': return FormatHasAmPm(GetExpandedFormat()) ? Digit > 1 : Digit > 2;
    case 'N':
    case 'S': return Digit > 5;
    default: return false;
    }
}

namespace {

int NextLeapYear(int Year) {
    // The next multiple of 4, or the one after when that is a century without a leap day: 2097
    // gives 2100, which is none, and then 2104.
    int y = (Year / 4 + 1) * 4;
    if (!IsLeapYear(y)) y += 4;
    return y;
}

}  // namespace

bool TwwDBCustomDateTimePicker::IsValidPartValue(TWork& W, int Value) {
    // Tests a finished number against the part's range and the limits. It may also change W: a
    // month or year that comes later in the format, and so is typed later, is adjusted to suit the
    // number just typed.
    const AnsiString f = UpperCase(GetExpandedFormat());
    const size_t dPos = f.find('D'), mPos = f.find('M'), yPos = f.find('Y');
    auto within = [&](int Y, int M, int D) {
        const TDateTime t = MakeDate(Y, M, D);
        return t != 0 && DayNotBefore(t, W.L) && DayNotBefore(W.U, t);
    };
    switch (TokenLetter(W.Part.Token)) {
    case 'D':
        if (Value < 1 || Value > 31) return false;
        // With the day before the month, 31 typed while the month is February moves to January,
        // the first month that is long enough. The user goes on to the month next.
        if (dPos < mPos && Value > DaysInMonth(W.M, W.Y))
            for (int m = 1; m <= 12; ++m)
                if (DaysInMonth(m, W.Y) >= Value) {
                    W.M = m;
                    break;
                }
        // February 29 in a common year moves to the next leap year when the year comes after the
        // day in the format: 2023 becomes 2024. With the year first it is refused.
        if (Value == 29 && W.M == 2 && !IsLeapYear(W.Y) && dPos < yPos) W.Y = NextLeapYear(W.Y);
        return Value <= DaysInMonth(W.M, W.Y) && within(W.Y, W.M, Value);
    case 'M':
        if (Value < 1 || Value > 12) return false;
        if (W.D == 29 && Value == 2 && !IsLeapYear(W.Y) && mPos < yPos) W.Y = NextLeapYear(W.Y);
        // A day too long for the new month is lowered before the limits are tested, so that month
        // 2 can be typed on a 31st.
        W.D = std::min(W.D, DaysInMonth(Value, W.Y));
        return within(W.Y, Value, W.D);
    case 'H': return FormatHasAmPm(GetExpandedFormat()) ? Value <= 12 : Value < 24;
    case 'N':
    case 'S': return Value < 60;
    case 'Y':
        if (W.Part.Token == "yy") return within(ExpandTwoDigitYear(Value, FEpoch), W.M, W.D);
        if (Value == 0) return false;
        {
            const TDateTime t = MakeDate(Value, W.M, W.D);
            return t != 0 && DayNotBefore(t, W.L) && (FMaxDate == 0 || DayNotBefore(W.U, t));
        }
    default: return false;
    }
}

// Puts one digit into the part and returns the number it has so far, or -1 when it is refused.
// EditPart has cleared FDigitsPending, so it is set again here only when the part waits for more;
// still clear, it tells the callers that the part is finished.
int TwwDBCustomDateTimePicker::TypeDigit(TWork& W, int Digit) {
    const AnsiString& token = W.Part.Token;
    const int start = W.Part.Start;
    const AnsiString text = Text();
    auto digitAt = [&](int I) { return DigitAt(text, I); };
    auto takePart = [&](int Value) {
        switch (TokenLetter(token)) {
        case 'D': W.D = Value; break;
        case 'M': W.M = Value; break;
        case 'Y': W.Y = token == "yy" ? ExpandTwoDigitYear(Value, FEpoch) : Value; break;
        case 'H': W.h = AdjustHourForAmPm(W.h, Value); break;
        case 'N': W.n = Value; break;
        case 'S': W.s = Value; break;
        default: break;
        }
    };
    static const char* const TwoDigit[] = {"d", "dd", "m", "mm", "h", "hh", "n", "nn", "s", "ss", "yy"};
    if (std::any_of(std::begin(TwoDigit), std::end(TwoDigit), [&](const char* t) { return token == t; })) {
        // A caret one place into the part means a first digit is waiting. "1" followed by 2 gives
        // 12, which finishes the part.
        if (SelStart() == start + 1) {
            const int v = 10 * digitAt(start) + Digit;
            if (!IsValidPartValue(W, v)) {
                MessageBeep(0);
                return -1;
            }
            takePart(v);
            SetFromParts(W.Y, W.M, W.D, W.h, W.n, W.s, W.ms);
            RefreshText();
            SelectCurrentPart();
            return v;
        }
        if (!IsTerminalFirstDigit(W, Digit)) {
            // A first digit whose decade ends before the minimum date cannot lead to a valid year,
            // so it is refused before it enters the text.
            if (token == "yy" && !DecadeReachesMinDate(Digit)) return -1;
            // The digit replaces the selected part, and the caret after it is what later marks it
            // as the first of two.
            SetSelText(AnsiString(1, static_cast<char>('0' + Digit)));
            SetSelStart(start + 1);
            SetSelLength(0);
            FDigitsPending = true;
            return Digit;
        }
        if (IsValidPartValue(W, Digit)) {
            SetSelStart(start);
            SetSelLength(W.Part.Length);
            // A two-letter token gets a leading zero, so 7 shows as "07" in a "dd" part. The
            // number is selected as finished, and the value follows in TakeDigitKey and ApplyKey.
            SetSelText((token.size() == 2 ? AnsiString("0") : AnsiString()) + static_cast<char>('0' + Digit));
            SetSelStart(start);
            SetSelLength(token.size() == 2 ? 2 : 1);
            return Digit;
        }
        MessageBeep(0);
        return -1;
    }
    if (token == "yyyy") {
        const int caret = SelStart();
        if (caret == start + 3) {
            int v = digitAt(start) * 1000 + digitAt(start + 1) * 100 + digitAt(start + 2) * 10 + Digit;
            // Four zeros are no year, so the year held when the editor was entered comes back.
            // Other numbers have to pass the limits, or the fourth digit is refused and the first
            // three remain.
            if (v == 0) {
                int y = 0, m = 0, d = 0;
                DecodeDate(FValueOnEnter, y, m, d);
                v = y;
            } else if (!IsValidPartValue(W, v)) {
                return -1;
            }
            SetFromParts(W.Y, W.M, W.D, W.h, W.n, W.s, W.ms);
            RefreshText();
            SelectCurrentPart();
            return v;
        }
        // The digits so far are read from the text, the new one is added and the run is replaced
        // as a whole. After "1", a 9 selects that "1" and writes "19". The first digit instead
        // replaces what was selected, normally the full year.
        AnsiString typed;
        for (int i = start; i < caret; ++i) typed += static_cast<char>('0' + digitAt(i));
        typed += static_cast<char>('0' + Digit);
        const int v = std::stoi(typed);
        if (caret == start) {
            const int length = SelLength();
            SetSelStart(start);
            SetSelLength(length);
        } else {
            SetSelStart(start);
            SetSelLength(caret - start);
        }
        SetSelText(typed);
        SetSelStart(start + static_cast<int>(typed.size()));
        SetSelLength(0);
        FDigitsPending = true;
        return v;
    }
    return -1;
}

// Decides which keys leave the editor for the grid around it. True means the key is used up and
// KeyDown stops.
bool TwwDBCustomDateTimePicker::RouteKeyToGrid(WORD& Key, TShiftState Shift) {
    TWinControl* grid = Parent();
    const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
    const bool inspector = IsInInspector(this);
    const bool alwaysShowEditor = GridOptionSet(grid, "dgAlwaysShowEditor") && !IsDroppedDown();
    const int length = static_cast<int>(Text().size());
    switch (Key) {
    case VK_ESCAPE:
        if (!Modified()) PassKeyToGrid(Key);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (!IsDroppedDown() && !alt) PassKeyToGrid(Key);
        break;
    case VK_END:
    case VK_HOME:
        // With the editor always shown, Home, End and the side arrows leave the cell with Ctrl or
        // when the selection reaches the text's edge; otherwise they move inside the text.
        if (alwaysShowEditor && (ctrl || AllTextSelected())) PassKeyToGrid(Key);
        break;
    case VK_LEFT:
        if (inspector) break;
        if (alwaysShowEditor && (ctrl || SelStart() == 0)) PassKeyToGrid(Key);
        break;
    case VK_RIGHT:
        if (inspector) break;
        if (alwaysShowEditor && (ctrl || SelStart() + SelLength() == length)) PassKeyToGrid(Key);
        break;
    case VK_UP:
    case VK_DOWN:
        // With the whole text selected the user is still moving through the grid, so the arrows go
        // there. With one part selected they step that part.
        if (ctrl || AllTextSelected()) PassKeyToGrid(Key);
        break;
    case VK_INSERT:
        if (!Shift.Contains(ssShift)) PassKeyToGrid(Key);
        break;
    case VK_DELETE:
        if (ctrl) PassKeyToGrid(Key);
        break;
    case VK_F2:
        FireGridOnKeyDown(Key, Shift);
        if (Key == VK_F2) {
            SetSelStart(0);
            SetSelLength(0);
            FCurrentPart = 1;
            SelectCurrentPart();
            return true;
        }
        break;
    default: break;
    }
    // A value that cannot be edited has no parts to move through, so these keys move the grid.
    if (Key != 0 && !CanEditValue() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT))
        PassKeyToGrid(Key);
    // The grid's handler sees what is left and may set it to 0, which ends the handling here.
    if (Key != 0) FireGridOnKeyDown(Key, Shift);
    return Key == 0;
}

bool TwwDBCustomDateTimePicker::RefusedByRequiredField(WORD& Key) {
    if (!IsRequiredField() || (Key != VK_BACK && Key != VK_DELETE)) return false;
    // Only the time of a general-format text may go.
    if (!AllTextSelected() && UsesGeneralFormat() && IsTextComplete() && IsTimePartOfGeneralText())
        return false;
    Key = 0;
    return true;
}

void TwwDBCustomDateTimePicker::BeforeEditChar(WORD Key) {
    if (!IsDateTimeEditChar(static_cast<unsigned char>(MapVirtualKey(Key, 2)))) return;
    // Only an editor that shows nothing is empty: a time editor at midnight
    // shows 00:00, and its keys edit the part they are typed into.
    if (Text().empty()) {
        // An empty editor has no parts to type into, so a starting value is put in first. With the
        // whole text selected, typing starts over at the first part.
        FirstKeyDefault(Key);
    } else if (SelText() == Text()) {
        FCurrentPart = 1;
        SelectCurrentPart();
    }
}

void TwwDBCustomDateTimePicker::TranslateKey(WORD& Key, TShiftState Shift) const {
    // Plus and equals step up and minus steps down. The number pad is turned into ordinary digits,
    // so later code has one range of digit keys to test.
    const char mapped = static_cast<char>(MapVirtualKey(Key, 2));
    if (mapped == '+' || mapped == '=') Key = VK_UP;
    else if (mapped == '-') Key = VK_DOWN;
    else if (mapped == '/' && FDigitsPending && FormatSettings().DateSeparator == '/') Key = VK_RIGHT;
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) Key = static_cast<WORD>('0' + (Key - VK_NUMPAD0));
    if (FDigitsPending) {
        // Typing a separator finishes the part.
        const int code = Key + (Shift.Contains(ssShift) ? 256 : 0);
        const int dateKey = VkKeyScan(FormatSettings().DateSeparator) & 0x1FF;
        const int timeKey = VkKeyScan(FormatSettings().TimeSeparator) & 0x1FF;
        if (code == dateKey || code == timeKey) Key = VK_RIGHT;
    }
}

void TwwDBCustomDateTimePicker::EditPart(WORD& Key, TShiftState Shift) {
    const bool editing = Key == VK_BACK || Key == VK_DELETE || Key == VK_UP || Key == VK_DOWN ||
                         Key == VK_HOME || Key == VK_END || IsLetterKey(Key) || IsDigitKey(Key);
    TWork W;
    if (editing) {
        FIsBlank = false;
        if (Shift.Contains(ssShift) && (Key == VK_HOME || Key == VK_END)) {
            SelectAll();
            Key = 0;
            return;
        }
        if (Key == VK_DELETE && FDigitsPending) {
            Key = 0;
            return;
        }
        if (IsLetterKey(Key) || IsDigitKey(Key)) {
            // The flag is moved into W. TypeDigit sets it again if the part waits for another
            // digit, and a refused key gets the old state back, so the earlier digits stay on show
            // and still count.
            W.P = FDigitsPending;
            FDigitsPending = false;
        }
        // Stepping an empty value starts from today, within the limits.
        if (FDateTime == 0 && (Key == VK_HOME || Key == VK_END || Key == VK_UP || Key == VK_DOWN)) {
            FDateTime = std::clamp(::Date(), WholeDays(GetLowerBound()), WholeDays(GetUpperBound()));
            SetText(FormatValue(FDateTime));
        }
        // W is filled for keys that change the value and stays empty for the rest. Space, left and
        // right work on FDateTime directly, and ApplyKey does not apply W for them.
        ReadWork(W);
        PrepareEdit();
    }
    const TDateTime oldValue = FDateTime;
    switch (Key) {
    case VK_BACK:
    case VK_DELETE: ClearValue(W); break;
    case VK_SPACE:
    case VK_RIGHT: NextPart(); break;
    case VK_LEFT:
        CommitPendingDigits();
        // The upper limit matters when the time has just been hidden: the current part may lie
        // beyond what the text shows.
        FCurrentPart = std::max(1, std::min(FCurrentPart - 1, GetLastPart()));
        SelectCurrentPart();
        break;
    case VK_UP:
    case VK_DOWN: StepPart(W, Key); break;
    case VK_HOME:
    case VK_END: HomeEndPart(W, Key); break;
    case VK_F2: SelectCurrentPart(); break;
    default:
        if (IsLetterKey(Key)) {
            if (!TypeLetter(W, static_cast<char>(Key))) {
                FDigitsPending = W.P;
                Key = 0;
            }
        } else if (IsDigitKey(Key)) {
            TakeDigitKey(W, Key);
        }
        break;
    }
    // Runs after the switch for every key that gets here. A refused key has become 0 by now and
    // applies nothing.
    ApplyKey(W, Key, oldValue);
}

void TwwDBCustomDateTimePicker::TakeDigitKey(TWork& W, WORD& Key) {
    const int result = TypeDigit(W, Key - '0');
    // A refused digit leaves the text and the earlier digits as they were.
    if (result < 0) {
        MessageBeep(0);
        FDigitsPending = W.P;
        Key = 0;
        return;
    }
    switch (TokenLetter(W.Part.Token)) {
    case 'D': W.D = result; break;
    case 'M': W.M = result; break;
    case 'Y':
        // A finished "yy" number becomes a full year now. While digits still wait the raw number
        // is kept, and NotePendingValue reads it as a short year.
        W.Y = W.Part.Token == "yy" && !FDigitsPending ? ExpandTwoDigitYear(result, FEpoch) : result;
        break;
    case 'N': W.n = result; break;
    case 'S': W.s = result; break;
    case 'H': W.h = AdjustHourForAmPm(W.h, result); break;
    default: break;
    }
    if (!FDigitsPending && FCurrentPart != GetLastPart()) {
        // The value is applied before moving on, because the next part is located by formatting
        // FDateTime. The last part stays selected when it is finished.
        SetFromParts(W.Y, W.M, W.D, W.h, W.n, W.s, W.ms);
        ++FCurrentPart;
        SelectCurrentPart();
    }
    if (FDigitsPending) NotePendingValue(W);
}

void TwwDBCustomDateTimePicker::NotePendingValue(TWork& W) {
    // Digits that stand for no date within the limits stand for nothing: no
    // value of earlier digits may outlive them.
    FPendingValue = 0;
    if (EditsTimeOnly()) {
        TDateTime t = 0;
        // A time-only editor needs no separate waiting value: each digit that makes a valid time
        // goes straight into FDateTime.
        if (TryEncodeTime(W.h, W.n, W.s, W.ms, t)) FDateTime = t;
        return;
    }
    // One or two digits of a year read as a two-digit year; three are the
    // year they spell, as applying them reads it.
    const bool shortYear = W.Part.Token != "yyyy" || SelStart() - W.Part.Start < 3;
    // With a 1950 pivot a typed "2" in "yyyy" counts as 2002 while more digits are awaited. "202"
    // stays the year 202, which the default lower bound refuses, so nothing waits for it.
    if (W.Y <= 99 && shortYear) W.Y = ExpandTwoDigitYear(W.Y, FEpoch);
    TDateTime date = 0;
    if (W.M != 0 && W.D != 0 && TryEncodeDate(W.Y, W.M, W.D, date)) {
        const TDateTime v = JoinDateTime(date, W.h, W.n, W.s, W.ms);
        if (DayNotBefore(v, W.L) && DayNotBefore(W.U, v)) FPendingValue = v;
    }
}

void TwwDBCustomDateTimePicker::ApplyKey(TWork& W, WORD Key, TDateTime OldValue) {
    // Digits that still wait are not applied. Backspace and Delete pass, but ClearValue has
    // already changed the value, so for them just the marks below are set.
    const bool applies = Key == VK_DELETE || Key == VK_BACK || Key == VK_UP || Key == VK_DOWN ||
                         Key == VK_HOME || Key == VK_END || (Key != 0 && IsLetterKey(Key)) ||
                         (IsDigitKey(Key) && !FDigitsPending);
    if (!applies) return;
    if (Key != VK_DELETE && Key != VK_BACK) {
        SetFromParts(W.Y, W.M, W.D, W.h, W.n, W.s, W.ms);
        int h = 0, n = 0, s = 0, ms = 0;
        DecodeTime(FDateTime, h, n, s, ms);
        // A general-format value whose time went to midnight no longer shows it.
        if (IsDateTimeKind() && UsesGeneralFormat() && TimeOf(OldValue) != 0 && h == 0 && n == 0 && s == 0) {
            FCurrentPart = GetLastPart();
            SelectCurrentPart();
        }
    }
    FPendingValue = 0;
    SetModifiedState(true);
}

void TwwDBCustomDateTimePicker::KeyDown(WORD& Key, TShiftState Shift) {
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    // Keys pass through stages, and each may use one up by setting it to 0: the calendar, the
    // grid, the user's handler through the base class, and then the editor itself.
    HandleDropDownKeys(Key, Shift);
    if (Key == 0) return;
    if (InGrid() && RouteKeyToGrid(Key, Shift)) return;
    TCustomEdit::KeyDown(Key, Shift);
    if (Key == 0) return;
    // Backspace steps back a part; only with all the text selected does it clear.
    if (Key == VK_BACK && !AllTextSelected()) Key = VK_LEFT;
    if (Unlinked() || RefusedByRequiredField(Key)) return;
    // From the first part, Shift with the right arrow selects the whole text.
    if (Shift.Contains(ssShift) && Key == VK_RIGHT && FCurrentPart == 1) {
        SelectAll();
        Key = 0;
        return;
    }
    // The edit window's own read-only state is brought in line with the record's state at each
    // key, as the dataset may have entered or left editing since the last one.
    TCustomEdit::SetReadOnly(!CanEditValue());
    if (!CanEditValue()) {
        Key = 0;
        return;
    }
    // Combinations with Ctrl are left to the edit window.
    if (Shift.Contains(ssCtrl) || (Key == VK_TAB && InGrid())) return;
    if (!IsDroppedDown()) {
        if (Shift.Contains(ssAlt)) return;
        // The key must still be untranslated here: FirstKeyDefault tests for number pad codes, and
        // MapVirtualKey needs the real key.
        BeforeEditChar(Key);
        TranslateKey(Key, Shift);
        EditPart(Key, Shift);
    }
    // What the editor did with is not the edit window's any more; a digit goes
    // on to KeyPress, which swallows it.
    if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN || Key == VK_HOME ||
        Key == VK_END)
        Key = 0;
    else if ((Key == VK_DELETE || Key == VK_BACK) && !FDigitsPending) Key = 0;
}

void TwwDBCustomDateTimePicker::KeyPress(char& Key) {
    const bool inGrid = InGrid();
    if (inGrid && ::IsClassNamed(static_cast<const TObject*>(Parent()), "TCustomGrid"))
        GridKeyPress(Parent(), Key);
    const auto code = static_cast<unsigned char>(Key);
    if ((code >= 32 || Key == '\b') && !CanEditValue()) {
        Key = 0;
        return;
    }
    TCustomEdit::KeyPress(Key);
    // A handler that takes the character counts as a change by the user.
    if (Key == 0) {
        SetModifiedState(true);
        return;
    }
    // A space in an empty editor puts in the present date and time.
    if (Key == ' ' && Text().empty()) {
        if (Unlinked()) {
            Key = 0;
            return;
        }
        PrepareEdit();
        SetDateTime(Now());
        SetModifiedState(true);
        SelectCurrentPart();
        Key = 0;
        return;
    }
    if (code >= 32 && Field() && !Field()->IsValidChar(Key)) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    switch (Key) {
    case '\r':
        // Enter finishes the waiting digits and is swallowed in a grid as well.
        if (!inGrid) {
            CommitPendingDigits();
            SelectCurrentPart();
        }
        Key = 0;
        return;
    case '\t':
        if (inGrid) Key = 0;
        return;
    case 27:
        if (FClosedByEscape) {
            FClosedByEscape = false;
            Key = 0;
            return;
        }
        // Escape first restores the value and the text. The waiting digits are then dropped, so
        // leaving the editor later cannot apply them.
        RevertValue();
        SetText(GetDisplayText(FDateTime));
        SelectCurrentPart();
        DropPendingDigits();
        Key = 0;
        if (!Text().empty()) FIsBlank = false;
        if (inGrid && !IsInInspector(this)) {
            if (Parent()->CanFocus()) Parent()->SetFocus();
        } else {
            SelectAll();
        }
        return;
    default:
        // Printable characters and backspace stop here, because KeyDown has already put their
        // effect into the text; passed on, they would be typed a second time.
        if (Key == '\b' || Key == 22 || Key == 24 || code >= 32) Key = 0;
        return;
    }
}

void TwwDBCustomDateTimePicker::Change() {
    if (FSettingFromCalendar) SetModified(true);
    TCustomEdit::Change();
    if (FDataLink) FDataLink->SetModified();
    // Emptied text removes the half of the value that was on show and keeps the other: a time-only
    // editor keeps its date, the others their time of day.
    if (Text().empty()) FDateTime = EditsTimeOnly() ? WholeDays(FDateTime) : TimeOf(FDateTime);
}

void TwwDBCustomDateTimePicker::CNKeyDown(TMessage& Message) {
    if (!ComponentState().Contains(csDesigning)) {
        const auto key = static_cast<WORD>(Message.WParam);
        // A result of 0 without the base class skips its shortcut handling and lets the key go on
        // to KeyDown, where RefusedByRequiredField deals with it. Enter and Escape take the same
        // way while the calendar is open, so that they close it.
        if (key == VK_DELETE && IsRequiredField()) {
            Message.Result = 0;
            return;
        }
        if (IsDroppedDown()) {
            if (key == VK_TAB) CloseUp(true);
            if (key == VK_RETURN || key == VK_ESCAPE) {
                Message.Result = 0;
                return;
            }
        }
        if (InGrid() && ((key == VK_TAB && GridOptionSet(Parent(), "goTabs")) || key == VK_RETURN)) {
            TWinControl* grid = Parent();
            // Moving the focus makes the editor post its value through CMExit. The key goes on to
            // the grid only if it really got the focus, so a value that could not be posted keeps
            // the user in the cell.
            if (grid->CanFocus()) grid->SetFocus();
            if (grid->Focused()) {
                WORD k = key;
                grid->Perform(WM_KEYDOWN, k, 0);
                Message.Result = 1;
                return;
            }
        }
    }
    TCustomEdit::CNKeyDown(Message);
}

void TwwDBCustomDateTimePicker::ButtonClick(TObject*) {
    RepaintButtonArea();
    if (IsDroppedDown()) {
        CloseUp(true);
        return;
    }
    // Tells CMEnter, which SetFocus can run, not to select the text. The guard clears it even if
    // an error ends the click.
    FDropDownFromButton = true;
    TwwFinally done([this] { FDropDownFromButton = false; });
    if (CanFocus()) SetFocus();
    TCustomForm* form = GetParentForm(this);
    if (form && form->FormStyle() == fsMDIChild) {
        // On an MDI child being the form's active control is enough; elsewhere the editor must
        // have the focus itself before it opens.
        if (Focused() || form->ActiveControl() == this) DropDown();
    } else if (Focused()) {
        DropDown();
    }
}

// ---------------------------------------------------------------------------
// Drop-down
// ---------------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::IsDroppedDown() const { return FCalendar && FCalendar->Visible(); }

void TwwDBCustomDateTimePicker::InstallMouseHook() {
    if (FMouseHook) return;
    // A press while the calendar's own month or year menu shows belongs to the menu.
    FMouseHook = InstallDropDownMouseHook(
        this, [this]() -> TWinControl* { return FCalendar; },
        [this] { return IsDroppedDown() && !FCalendar->IsMenuShowing(); });
}

void TwwDBCustomDateTimePicker::RemoveMouseHook() {
    if (!FMouseHook) return;
    UnhookWindowsHookEx(FMouseHook);
    FMouseHook = nullptr;
}

void TwwDBCustomDateTimePicker::DropDown() {
    if (IsDroppedDown() || Unlinked() || EditsTimeOnly()) return;
    if (!CanEditValue()) {
        if (HandleAllocated()) HideCaret(Handle());
        TCustomEdit::SetReadOnly(true);
        return;
    }
    TCustomEdit::SetReadOnly(false);
    // Saved before the waiting digits are applied, so Escape returns to the value from before they
    // were typed.
    FValueBeforeDropDown = FDateTime;
    CommitPendingDigits();
    DropPendingDigits();
    HideCaret(Handle());
    TRect window;
    GetWindowRect(Handle(), window);
    const int x = window.Left, top = window.Top;
    int y = top + Height() - (BorderStyle() == bsNone ? 0 : 1);
    const bool reused = FCalendar != nullptr;
    if (!FCalendar) {
        FCalendar = new TwwPopupCalendar(this);
        FCalendar->SetVisible(false);
        FCalendar->SetParent(this);
    }
    FCalendar->SetBorderStyle(bsSingle);
    FCalendar->SetCalColors(FCalendarAttributes->Colors());
    FCalendar->OnCalcBoldDay = OnCalcBoldDay;
    if (FCalendar->Options() != FCalendarAttributes->Options())
        FCalendar->SetOptions(FCalendarAttributes->Options());
    // The old minimum is lifted first, so the new maximum cannot clash with it; then both new
    // limits are set. One calendar window is used again for later openings, so limits from last
    // time may still stand.
    FCalendar->SetMinDate(0);
    FCalendar->SetMaxDate(GetUpperBound());
    FCalendar->SetMinDate(GetLowerBound());
    FCalendar->Font()->Assign(FCalendarAttributes->Font());
    FCalendar->SetPopupYearOptions(FCalendarAttributes->PopupYearOptions());
    FCalendar->SetFirstDayOfWeek(FCalendarAttributes->FirstDayOfWeek());
    TRect required;
    SendMessage(FCalendar->Handle(), MCM_GETMINREQRECT, 0, PointerToLParam(&required));
    // An empty editor takes a value as it opens, so the record goes into editing before anything
    // is chosen. Escape restores the empty state through FValueBeforeDropDown.
    if (Text().empty() || FDateTime == 0) {
        PrepareEdit();
        SetModifiedState(true);
        if (Text().empty()) {
            const TDateTime today = ::Date();
            // Outside the limits, today gives way to the nearer limit.
            if (!DayNotBefore(today, GetLowerBound())) SetDateTime(GetLowerBound());
            else if (!DayNotBefore(GetUpperBound(), today)) SetDateTime(GetUpperBound());
            else if (!FAutoFillDateAndTime) SetDateTime(today);
            else SetDateTime(EditsDateOnly() || UsesGeneralFormat() ? today : Now());
        }
    }
    SetText(FormatValue(FDateTime));
    if (FDateTime != 0) {
        try {
            FCalendar->SetDate(FDateTime);
        } catch (const EDateTimeError&) {
            // If the calendar refuses the date by an error, it is handed over by ApplyDate
            // instead, and the calendar still opens.
            FCalendar->ApplyDate(FDateTime);
        }
    }
    SetSelStart(0);
    SetSelLength(0);
    if (Assigned(OnDropDown)) OnDropDown(this);
    FSavedShowHint = ShowHint();
    SetShowHint(false);
    // The larger of the size one month needs, with 2 pixels for the border, and the size asked for
    // in the attributes.
    const int width = std::max(static_cast<int>(required.Right) + 2, FCalendarAttributes->Width);
    const int height = std::max(static_cast<int>(required.Bottom) + 2, FCalendarAttributes->Height);
    TRect work;
    GetWorkArea(work);
    // Opens upward when the room below is too small and there is enough above; otherwise it stays
    // below.
    if (y + height > work.Bottom && top - height > 0) y = top - height;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int b = std::max(GetSystemMetrics(SM_CXVSCROLL), 15);
    int left = x;
    switch (FCalendarAttributes->Alignment()) {
    case wwdtaLeft:
        // When the calendar would pass the screen's right edge it is aligned with the editor's
        // right side: with x 1800, an editor of 120, a calendar of 200 and a screen of 1920, left
        // is 1719.
        if (x + width >= screenWidth) left = x + Width() - width - 1;
        break;
    case wwdtaRight:
        left = x + width < screenWidth ? x + Width() - b - width - 1 : x + Width() - width - 1;
        left = std::max(0, left);
        break;
    case wwdtaCenter:
        left = x + width < screenWidth ? x + (Width() - width - b - 1) / 2 : x + Width() - width - 1;
        left = std::max(0, left);
        break;
    }
    FCalendar->SetBounds(left + 1, y, width, height);
    // Shown on top without being activated, so the focus and the keys stay with the editor.
    SetWindowPos(FCalendar->Handle(), HWND_TOPMOST, left + 1, y, width, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FCalendar->SetVisible(true);
    if (reused) BringWindowToTop(FCalendar->Handle());
    InstallMouseHook();
}

void TwwDBCustomDateTimePicker::CloseUp(bool Accept) {
    // Hiding the calendar and cancelling the capture can send messages that lead back here through
    // WMKillFocus or CMCancelMode. The guard ends the second call. The hook is removed on the way
    // out, even when no calendar was open.
    if (FInCloseUp) return;
    FInCloseUp = true;
    TwwFinally done([this] {
        FInCloseUp = false;
        RemoveMouseHook();
    });
    if (!FCalendar || !FCalendar->Visible()) return;
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    // Read while the calendar still shows: for a null field GetDisplayText gives the date only
    // then, and an empty text would clear the editor further down instead of setting the date.
    const TDateTime chosen = Accept ? FCalendar->Date() : 0;
    const AnsiString text = Accept ? GetDisplayText(chosen) : AnsiString();
    SetWindowPos(FCalendar->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    FCalendar->SetVisible(false);
    if (Accept && Field()) {
        // The texts are compared as shown, so choosing the date the field already has does not
        // mark the record modified. An unbound editor needs nothing here, as DoChange has set its
        // value with each selection.
        if (text != GetDisplayText(Field()->IsNull() ? 0 : Field()->AsDateTime()) && EditCanModify()) {
            if (text.empty()) SetText("");
            else SetDate(chosen);
            SetModifiedState(true);
        }
    } else if (!Accept) {
        // Closing without accepting brings back the value from before the opening, whatever was
        // selected since.
        SetDateTime(FValueBeforeDropDown);
        if (FValueBeforeDropDown == 0) SetText("");
    }
    if (Assigned(OnCloseUp)) OnCloseUp(this);
    SetShowHint(FSavedShowHint);
    Invalidate();
    SelectCurrentPart();
    SelectAll();
}

// ---------------------------------------------------------------------------
// Published class and registration
// ---------------------------------------------------------------------------

void TwwDBDateTimePicker::DescribeProperties(TPropertyTable& T) {
    using P = TwwDBCustomDateTimePicker;
    TCustomEdit::PublishEditProperties(T);
    // A new picker keeps its own 3D look.
    T.Property("ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Default(false);
    T.Property("DataSource", &P::DataSource, &P::SetDataSource);
    T.Property("DataField", &P::DataField, &P::SetDataField);
    T.Property("ReadOnly", &P::ReadOnly, &P::SetReadOnly).Default(false);
    T.Property("DisplayFormat", &P::DisplayFormat, &P::SetDisplayFormat);
    T.Property("DateFormat", &P::DateFormat, &P::SetDateFormat).Default(dfShort);
    T.Property("UnboundDataType", &P::UnboundDataType, &P::SetUnboundDataType).Default(wwDTEdtDateTime);
    T.Property("Epoch", &P::Epoch, &P::SetEpoch);
    T.Property("MaxDate", &P::MaxDate, &P::SetMaxDate);
    T.Property("MinDate", &P::MinDate, &P::SetMinDate);
    // After the kind and the limits, which the two setters read.
    T.Property("Date", &P::Date, &P::SetDate);
    T.Property("Time", &P::Time, &P::SetTime);
    T.Property("AutoFillDateAndTime", &P::AutoFillDateAndTime, &P::SetAutoFillDateAndTime).Default(false);
    T.Property("CalendarAttributes", &P::CalendarAttributes, &P::SetCalendarAttributes);
    T.Property("Interval", &P::Interval, &P::SetInterval);
    T.Property("Frame", &P::Frame, &P::SetFrame);
    T.Property("ButtonEffects", &P::ButtonEffects, &P::SetButtonEffects);
    T.Property("ButtonStyle", &P::ButtonStyle, &P::SetButtonStyle).Default(cbsDownArrow);
    T.Property("ButtonWidth", &P::ButtonWidth, &P::SetButtonWidth).Default(0);
    T.Property("ShowButton", &P::ShowButton, &P::SetShowButton);
    T.Property("DisableThemes", &P::DisableThemes, &P::SetDisableThemes).Default(false);
    T.Event("OnCalcBoldDay", &P::OnCalcBoldDay);
    T.Event("OnCloseUp", &P::OnCloseUp);
    T.Event("OnDropDown", &P::OnDropDown);
    T.Event("OnMouseEnter", &P::OnMouseEnter);
    T.Event("OnMouseLeave", &P::OnMouseLeave);
}

void RegisterDateTimePickerClasses() { RegisterClasses({&TwwDBDateTimePicker::StaticClassInfo()}); }
