/*
 * Wraps the Windows month calendar window as a control with date limits, single or range
 * selection, bold days and popup menus for month and year. The fields hold the settings, and
 * CreateWnd sends them to each new window, so a recreated window shows the same state. Code, keys
 * and menus change the date through SetDate, which checks the limits and hands over to ApplyDate.
 * User selections come back as notifications in WndProc and pass through SelectionChanged. WndProc
 * also takes title clicks and clicks on dates outside the limits before the window sees them, and
 * sends them to MouseDown.
 */
#include "dataaware/wwmonthcalendar.h"

#include <algorithm>
#include <vector>

#include "dataaware/Wwintl.h"
#include "dataaware/wwhelpers.h"
#include "platform/classes/Properties.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/OsInfo.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MonthCal.h"

ZELMOR_IMPLEMENT_ENUM(TwwMonthOption, "mdoDayState", "mdoWeekNumbers", "mdoNoToday", "mdoNoTodayCircle",
                      "mdoMultiSelect")
ZELMOR_IMPLEMENT_ENUM(TwwCalDayOfWeek, "wwdowMonday", "wwdowTuesday", "wwdowWednesday", "wwdowThursday",
                      "wwdowFriday", "wwdowSaturday", "wwdowSunday", "wwdowLocaleDefault")
ZELMOR_IMPLEMENT_CLASS(TwwDateTimeColors, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwPopupYearOptions, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TCalendarPopupMenu, TPopupMenu)
ZELMOR_IMPLEMENT_COMPONENT(TwwMonthCalendar, TWinControl)

namespace {

// Months of bold days, shared by every calendar; see the header.
std::vector<uint32_t>& DayStates() {
    // The list starts with 14 months and grows in DayStateRequested without shrinking again. It is
    // static because the window is handed a pointer into it.
    static std::vector<uint32_t> States(14, 0);
    return States;
}

// Limits and selections are compared through this, so 10:00 and 18:00 on one date count as the
// same day.
TDateTime Day(TDateTime V) { return DateOf(V); }

TSystemTime ToSystemTime(TDateTime V) {
    TSystemTime t;
    DateTimeToSystemTime(V, t);
    return t;
}

// The day of a month with the day lowered to the month's length.
TDateTime ClampedDate(int Year, int Month, int D) {
    // A result of 0 stands for no valid date, and several callers test for it. 31 January moved to
    // April gives 30 April, and moved to February 2023 gives the 28th. The range check comes first
    // because the month's length is looked up from the same year and month.
    TDateTime r = 0;
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return 0;
    TryEncodeDate(Year, Month, std::min(D, DaysInAMonth(Year, Month)), r);
    return r;
}

}  // namespace

void RaiseDateAboveMaximum(TDateTime Maximum) {
    throw EDateTimeError("La fecha no puede ser posterior al " + DateToStr(Maximum));
}

void RaiseDateBelowMinimum(TDateTime Minimum) {
    throw EDateTimeError("La fecha no puede ser anterior al " + DateToStr(Minimum));
}

// ---------------------------------------------------------------------------
// Colours, year options, menus
// ---------------------------------------------------------------------------

TwwDateTimeColors::TwwDateTimeColors(TWinControl* Owner)
    : FOwner(Owner), FColors{clWindow, clWindowText, clActiveCaption,
                             clWhite,  clWhite,      clInactiveCaptionText} {}

// These defaults repeat entries 1 to 5 of the constructor's colour list, so a colour nobody has
// changed counts as default. Change both places together.
void TwwDateTimeColors::DescribeProperties(TPropertyTable& T) {
    using C = TwwDateTimeColors;
    T.Property("TextColor", &C::TextColor, &C::SetTextColor).OfType(ColorTypeInfo()).Default(clWindowText);
    T.Property("TitleBackColor", &C::TitleBackColor, &C::SetTitleBackColor)
        .OfType(ColorTypeInfo())
        .Default(clActiveCaption);
    T.Property("TitleTextColor", &C::TitleTextColor, &C::SetTitleTextColor)
        .OfType(ColorTypeInfo())
        .Default(clWhite);
    T.Property("MonthBackColor", &C::MonthBackColor, &C::SetMonthBackColor)
        .OfType(ColorTypeInfo())
        .Default(clWhite);
    T.Property("TrailingTextColor", &C::TrailingTextColor, &C::SetTrailingTextColor)
        .OfType(ColorTypeInfo())
        .Default(clInactiveCaptionText);
}

// Index is the colour number that MCM_SETCOLOR expects, so the order of FColors is fixed by
// Windows. Other numbers are ignored.
void TwwDateTimeColors::SetColorByIndex(int Index, TColor Value) {
    if (Index < 0 || Index > 5) return;
    // ColorToRGB is needed because the window takes plain RGB values, while entries such as
    // clWindow name a system colour. With an owner of another type the colour is just stored.
    if (auto* calendar = dynamic_cast<TwwMonthCalendar*>(FOwner))
        SendMessage(calendar->Handle(), MCM_SETCOLOR, static_cast<WPARAM>(Index),
                    static_cast<LPARAM>(ColorToRGB(Value)));
    FColors[Index] = Value;
}

// A new window starts with colours of its own, so CreateWnd calls this to send the stored ones
// again.
void TwwDateTimeColors::ApplyColors() {
    for (int i = 0; i < 6; ++i) SetColorByIndex(i, FColors[i]);
}

void TwwDateTimeColors::Assign(TPersistent* Source) {
    auto* colors = dynamic_cast<TwwDateTimeColors*>(Source);
    if (!colors) {
        AssignError(Source);
        return;
    }
    for (int i = 1; i < 6; ++i) FColors[i] = colors->FColors[i];
}

void TwwPopupYearOptions::DescribeProperties(TPropertyTable& T) {
    using O = TwwPopupYearOptions;
    T.Property("YearsPerColumn", &O::YearsPerColumn, &O::SetYearsPerColumn).Default(10);
    T.Property("NumberColumns", &O::NumberColumns, &O::SetNumberColumns).Default(2);
    T.Property("StartYear", &O::StartYear, &O::SetStartYear).Default(1990);
    T.Property("ShowEditYear", &O::ShowEditYear, &O::SetShowEditYear).Default(false);
}

void TwwPopupYearOptions::Assign(TPersistent* Source) {
    if (auto* o = dynamic_cast<TwwPopupYearOptions*>(Source)) {
        FYearsPerColumn = o->FYearsPerColumn;
        FNumberColumns = o->FNumberColumns;
        FStartYear = o->FStartYear;
        FShowEditYear = o->FShowEditYear;
        return;
    }
    // Any other source, null included, ends up here, since the cast then gives null.
    TPersistent::Assign(Source);
}

// The flag is up for as long as the base call runs, which lets a click arriving meanwhile be
// recognised as one made with the menu open. It is lowered on both ways out, because a flag left
// up would make later title clicks look like attempts to close the menu.
void TCalendarPopupMenu::Popup(int X, int Y) {
    FPopping = true;
    try {
        TPopupMenu::Popup(X, Y);
    } catch (...) {
        FPopping = false;
        throw;
    }
    FPopping = false;
}

// Reads the version resource of comctl32.dll. When it can't be read, the answer is true, so the
// style is then set rather than withheld.
bool CommonControlsSupportNoToday() {
    uint32_t handle = 0;
    const uint32_t size = GetFileVersionInfoSize("comctl32.dll", handle);
    if (size == 0) return true;
    std::vector<uint8_t> block(size);
    if (!GetFileVersionInfo("comctl32.dll", handle, size, block.data())) return true;
    void* buffer = nullptr;
    uint32_t len = 0;
    if (!VerQueryValue(block.data(), "\\", &buffer, &len) || !buffer) return true;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(buffer);
    // The upper 16 bits hold the major version and the lower 16 the minor one: 0x00040047 is 4.71.
    return CommonControlsVersionSupportsNoToday(info->dwFileVersionMS >> 16, info->dwFileVersionMS & 0xFFFF);
}

// Compared as a version: 5.0 and 6.0 come after 4.71 as well.
bool CommonControlsVersionSupportsNoToday(uint32_t Major, uint32_t Minor) {
    return Major > 4 || (Major == 4 && Minor >= 71);
}

// ---------------------------------------------------------------------------
// TwwMonthCalendar
// ---------------------------------------------------------------------------

TwwMonthCalendar::TwwMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
    // This loads the window class that CreateParams builds on, so it has to succeed before a
    // window can be made.
    if (!InitCommonControlsEx(ICC_DATE_CLASSES))
        throw EComponentError("This control requires version 4.70 or greater of COMCTL32.DLL");
    FColors = std::make_unique<TwwDateTimeColors>(this);
    FYearOptions = std::make_unique<TwwPopupYearOptions>();
    // The current time is kept along with the date. SetDate later replaces the day and leaves this
    // time part alone.
    FDate = Now();
    SetControlStyle(TControlStyle{csClickEvents, csOpaque, csDoubleClicks, csFixedHeight});
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    // There is no window yet to ask for its minimum, so this width is taken as it is.
    // FitToMinimumSize widens the control once the window exists.
    SetCalendarWidth(155);
    FOptions = TwwMonthOptions{mdoDayState};
    FMonthMenu = NewComponent<TCalendarPopupMenu>(this);
    FMonthMenu->SetAlignment(paRight);
    // The items must stay in calendar order with these captions. ShowMonthMenu treats item i as
    // month i + 1, and MonthMenuClick finds the month by looking up the caption in the same list
    // of names.
    for (int m = 0; m < 12; ++m) {
        auto* item = NewComponent<TMenuItem>(FMonthMenu);
        item->SetCaption(FormatSettings().LongMonthNames[static_cast<size_t>(m)]);
        item->OnClick = [this](TObject* Sender) { MonthMenuClick(Sender); };
        FMonthMenu->Items()->Add(item);
    }
}

TwwMonthCalendar::~TwwMonthCalendar() = default;

void TwwMonthCalendar::DescribeProperties(TPropertyTable& T) {
    using C = TwwMonthCalendar;
    T.Property("BorderStyle", &C::BorderStyle, &C::SetBorderStyle).Default(bsNone);
    T.Property("CalColors", &C::CalColors, &C::SetCalColors);
    T.Property("Date", &C::Date, &C::SetDate);
    T.Property("Time", &C::Time, &C::SetTime);
    T.Property("Options", &C::Options, &C::SetOptions).Default(TwwMonthOptions{mdoDayState});
    T.Property("PopupYearOptions", &C::PopupYearOptions, &C::SetPopupYearOptions);
    T.Property("FirstDayOfWeek", &C::FirstDayOfWeek, &C::SetFirstDayOfWeek).Default(wwdowLocaleDefault);
    T.Property("MaxSelectCount", &C::MaxSelectCount, &C::SetMaxSelectCount).Default(31);
    T.Property("MaxDate", &C::MaxDate, &C::SetMaxDate);
    T.Property("MinDate", &C::MinDate, &C::SetMinDate);
    // Width and Height are published through the calendar's own setters, so sizes set as
    // properties are also held to the window's minimum.
    T.Property("Width", &C::CalendarWidth, &C::SetCalendarWidth);
    T.Property("Height", &C::CalendarHeight, &C::SetCalendarHeight);
    PublishStandard(T, {"Align",       "Anchors",    "Color",          "Enabled",    "Font",
                        "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",  "ShowHint",
                        "TabOrder",    "TabStop",    "Visible",        "OnClick",    "OnDblClick",
                        "OnEnter",     "OnExit",     "OnKeyDown",      "OnKeyPress", "OnKeyUp"});
    TWinControl::PublishTabStopOn(T);
    T.Event("OnCalcBoldDay", &C::OnCalcBoldDay);
    T.Event("OnChange", &C::OnChange);
    T.Event("OnMouseDown", &C::OnMouseDown);
    T.Event("OnMouseUp", &C::OnMouseUp);
    T.Event("OnMouseMove", &C::OnMouseMove);
}

// The options and the border turn into window styles here, which is why SetOptions and
// SetBorderStyle recreate the window instead of sending it a message.
void TwwMonthCalendar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, MONTHCAL_CLASS);
    if (FOptions.Contains(mdoDayState)) Params.Style |= MCS_DAYSTATE;
    if (FOptions.Contains(mdoMultiSelect)) Params.Style |= MCS_MULTISELECT;
    if (FOptions.Contains(mdoWeekNumbers)) Params.Style |= MCS_WEEKNUMBERS;
    if (FOptions.Contains(mdoNoTodayCircle)) Params.Style |= MCS_NOTODAYCIRCLE;
    if (FOptions.Contains(mdoNoToday) && CommonControlsSupportNoToday()) Params.Style |= MCS_NOTODAY;
    if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
    // Without the two redraw flags, a resize doesn't repaint the whole window. CS_DBLCLKS is
    // needed for the WM_LBUTTONDBLCLK that WndProc handles like a single press.
    Params.WindowClass.Style = (Params.WindowClass.Style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
}

void TwwMonthCalendar::CreateWnd() {
    TWinControl::CreateWnd();
    // The limits go first, so that the selection sent below is already judged against them.
    SendRange(FMinDate, FMaxDate);
    if (FOptions.Contains(mdoMultiSelect)) {
        // This must come before SelectRange. A new window allows a range of one week, so a stored
        // range of ten days would otherwise be refused.
        SendMessage(Handle(), MCM_SETMAXSELCOUNT, static_cast<WPARAM>(FMaxSelectCount), 0);
        // A stored range survives the recreation if both of its ends are set. Otherwise the
        // selection falls back to the single day in FDate.
        if (Day(FSelStart) != 0 && Day(FSelEnd) != 0) SelectRange(FSelStart, FSelEnd);
        else ApplyDate(FDate);
    } else {
        ApplyDate(FDate);
    }
    FColors->ApplyColors();
    SetFirstDayOfWeek(FFirstDayOfWeek);
    // This comes last because the size needed depends on the styles and font of the finished
    // window.
    FitToMinimumSize();
}

void TwwMonthCalendar::Loaded() {
    TWinControl::Loaded();
    // DayStateRequested ignores requests while csLoading is set. A fresh window asks for its bold
    // days again, now that loading is over.
    RecreateWnd();
}

void TwwMonthCalendar::DoChange() {
    if (Assigned(OnChange)) OnChange(this);
}

void TwwMonthCalendar::FocusIfVisible() {
    if (Visible() && CanFocus()) SetFocus();
}

bool TwwMonthCalendar::IsMenuShowing() const {
    // FYearMenu stays null until ShowYearMenu first builds it, hence the null check.
    return (FYearMenu && FYearMenu->IsPopping()) || (FMonthMenu && FMonthMenu->IsPopping());
}

void TwwMonthCalendar::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TwwMonthCalendar::SetCalColors(TwwDateTimeColors* Value) {
    // The settings are copied into the object this control owns. Value stays with the caller.
    if (Value != FColors.get()) FColors->Assign(Value);
}

void TwwMonthCalendar::SetPopupYearOptions(TwwPopupYearOptions* Value) {
    if (Value != FYearOptions.get()) FYearOptions->Assign(Value);
}

void TwwMonthCalendar::SetOptions(TwwMonthOptions Value) {
    // RecreateWnd runs even if nothing changed. FOptions must be stored first, because
    // CreateParams and CreateWnd read it while the new window is made.
    FOptions = Value;
    RecreateWnd();
}

void TwwMonthCalendar::SetFirstDayOfWeek(TwwCalDayOfWeek Value) {
    // The enumerators count from Monday as 0 to Sunday as 6, which is also how the window and the
    // locale setting count. A locale answer of "6" therefore becomes 6, Sunday, with no
    // conversion.
    int day = static_cast<int>(Value);
    if (Value == wwdowLocaleDefault) {
        const AnsiString s = GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, "0");
        day = s.empty() ? 0 : s[0] - '0';
    }
    // With neither a parent nor a window the value is only stored, and CreateWnd calls this method
    // again later.
    if (Parent() || HandleAllocated()) {
        HandleNeeded();
        SendMessage(Handle(), MCM_SETFIRSTDAYOFWEEK, 0, day);
    }
    // Stores wwdowLocaleDefault itself and not the day it led to, so the locale is read afresh for
    // each new window.
    FFirstDayOfWeek = Value;
}

void TwwMonthCalendar::SetMaxSelectCount(int Value) {
    if (Value == FMaxSelectCount) return;
    FMaxSelectCount = Value;
    if (Parent() || HandleAllocated())
        SendMessage(Handle(), MCM_SETMAXSELCOUNT, static_cast<WPARAM>(Value), 0);
}

void TwwMonthCalendar::SetCalendarWidth(int Value) { SetCalendarSize(Value, Height()); }

void TwwMonthCalendar::SetCalendarHeight(int Value) { SetCalendarSize(Width(), Value); }

// Neither side below what the window needs.
void TwwMonthCalendar::SetCalendarSize(int AWidth, int AHeight) {
    // An unchanged size must end here, since the path below recreates the window.
    if (AWidth == Width() && AHeight == Height()) return;
    TRect r;
    if (HandleAllocated() && SendMessage(Handle(), MCM_GETMINREQRECT, 0, PointerToLParam(&r))) {
        // Only a side that is being changed is raised. The rectangle starts at 0, so Right is the
        // width needed: if that is 180, a request for 100 becomes 180, while an untouched height
        // stays as it is.
        if (AWidth != Width()) AWidth = std::max(AWidth, static_cast<int>(r.Right));
        if (AHeight != Height()) AHeight = std::max(AHeight, static_cast<int>(r.Bottom));
    }
    SetBounds(Left(), Top(), AWidth, AHeight);
    if (HandleAllocated() && !ComponentState().Contains(csDesigning)) RecreateWnd();
}

// Enlarges the control where needed and doesn't shrink it. It uses SetBounds because
// SetCalendarSize would recreate the window, and this method runs from within CreateWnd.
void TwwMonthCalendar::FitToMinimumSize() {
    if (!HandleAllocated()) return;
    TRect r;
    if (!SendMessage(Handle(), MCM_GETMINREQRECT, 0, PointerToLParam(&r))) return;
    SetBounds(Left(), Top(), std::max(Width(), static_cast<int>(r.Right)),
              std::max(Height(), static_cast<int>(r.Bottom)));
}

// --- dates and limits ---

void TwwMonthCalendar::SetMaxDate(TDateTime Value) {
    // A limit of 0 means there is none. Both limits may fall on the same day, as times are left
    // out of the comparison, and the error is raised before anything is changed.
    if (Value != 0 && FMinDate != 0 && Day(Value) < Day(FMinDate)) RaiseDateBelowMinimum(FMinDate);
    if (Value == FMaxDate) return;
    SendRange(FMinDate, Value);
    FMaxDate = Value;
}

void TwwMonthCalendar::SetMinDate(TDateTime Value) {
    if (FMaxDate != 0 && Day(Value) > Day(FMaxDate)) RaiseDateAboveMaximum(FMaxDate);
    if (Value == FMinDate) return;
    SendRange(Value, FMaxDate);
    FMinDate = Value;
}

void TwwMonthCalendar::SendRange(TDateTime Minimum, TDateTime Maximum) {
    if (!HandleAllocated()) return;
    // The flags tell the window which of the two entries to read, so the entry of a missing limit
    // can stay unset.
    WPARAM flags = 0;
    TSystemTime range[2];
    if (Minimum != 0) {
        flags |= GDTR_MIN;
        range[0] = ToSystemTime(Minimum);
    }
    if (Maximum != 0) {
        flags |= GDTR_MAX;
        range[1] = ToSystemTime(Maximum);
    }
    if (flags) SendMessage(Handle(), MCM_SETRANGE, flags, PointerToLParam(range));
}

void TwwMonthCalendar::ApplyDate(TDateTime Value) {
    // Pulls the value inside the limits where SetDate would raise an error, because CreateWnd and
    // the recovery in SetDate need some date to show. With no minimum, a date below day 0 becomes
    // 31 December 1899.
    if (FMaxDate != 0 && Day(Value) > Day(FMaxDate)) Value = FMaxDate;
    else if (FMinDate != 0 && Day(Value) < Day(FMinDate)) Value = FMinDate;
    else if (FMinDate == 0 && Day(Value) < 0) Value = EncodeDate(1899, 12, 31);
    if (FOptions.Contains(mdoMultiSelect)) FSelStart = FSelEnd = Value;
    // FDate follows only if the window took the day. Without a window SelectDay reports success,
    // so the date is stored and CreateWnd shows it later.
    if (SelectDay(Value)) FDate = Value;
}

bool TwwMonthCalendar::SelectDay(TDateTime Value) {
    if (FOptions.Contains(mdoMultiSelect)) return SelectRange(Value, Value);
    if (!HandleAllocated()) return true;
    TSystemTime t = ToSystemTime(Value);
    return SendMessage(Handle(), MCM_SETCURSEL, 0, PointerToLParam(&t)) != 0;
}

bool TwwMonthCalendar::SelectRange(TDateTime Start, TDateTime End) {
    if (!FOptions.Contains(mdoMultiSelect)) return false;
    bool accepted = true;
    if (HandleAllocated()) {
        TSystemTime range[2] = {ToSystemTime(Start), ToSystemTime(End)};
        accepted = SendMessage(Handle(), MCM_SETSELRANGE, 0, PointerToLParam(range)) != 0;
    }
    // A range the window refused (longer than MaxSelectCount, past a limit)
    // is not the selection: the fields keep the one the window shows.
    if (!accepted) return false;
    // The ends may arrive in reverse. Shift+Down on a single selected 10th passes the 17th as
    // Start and the 10th as End, and the fields still get 10 and 17.
    FSelStart = std::min(Day(Start), Day(End));
    FSelEnd = std::max(Day(Start), Day(End));
    return accepted;
}

void TwwMonthCalendar::SetDate(TDateTime Value) {
    if (Day(Value) == Day(FDate)) return;
    // Takes the day from Value and the time from the current date: 5 March 14:30 set to 9 March
    // gives 9 March 14:30.
    const TDateTime value = ComposeDateTime(Day(Value), TimeOf(FDate));
    // Day 0 at midnight counts as no date, so the control is repainted and the old date stays.
    if (value == 0) {
        Invalidate();
        return;
    }
    try {
        if (FMaxDate != 0 && Day(value) > Day(FMaxDate)) RaiseDateAboveMaximum(FMaxDate);
        if (FMinDate != 0 && Day(value) < Day(FMinDate)) RaiseDateBelowMinimum(FMinDate);
    } catch (...) {
        // The window may already show the refused day, for example after a user's selection, so
        // the old date is put back before the error goes on to the caller.
        ApplyDate(FDate);
        throw;
    }
    ApplyDate(value);
}

void TwwMonthCalendar::SetTime(TDateTime Value) {
    if (TimeOf(Value) == TimeOf(FDate)) return;
    // Limits go by whole days, so a change of time needs no check of its own here. ApplyDate still
    // clamps the result.
    const TDateTime value = ComposeDateTime(Day(FDate), TimeOf(Value));
    if (value == 0) Invalidate();
    else ApplyDate(value);
}

void TwwMonthCalendar::SetSelectionStart(TDateTime Value) { SetSelectionEdge(FSelStart, Value); }

void TwwMonthCalendar::SetSelectionEnd(TDateTime Value) { SetSelectionEdge(FSelEnd, Value); }

// Edge refers to FSelStart or FSelEnd itself, so writing it changes the field that the last line
// then compares and sends.
void TwwMonthCalendar::SetSelectionEdge(TDateTime& Edge, TDateTime Value) {
    const TDateTime day = Day(Value);
    if (day == 0) {
        Invalidate();
        return;
    }
    if (FMaxDate != 0 && day > Day(FMaxDate)) {
        // The field is set to the limit before the error is raised, so it holds that limit when
        // the caller catches it.
        Edge = FMaxDate;
        RaiseDateAboveMaximum(FMaxDate);
    }
    if (FMinDate != 0 && day < Day(FMinDate)) {
        Edge = FMinDate;
        RaiseDateBelowMinimum(FMinDate);
    }
    Edge = day;
    // The window is told once both ends are set and differ. SelectRange does nothing without
    // mdoMultiSelect, so in single selection this just updates the fields.
    if (FSelStart != 0 && FSelEnd != 0 && FSelEnd != FSelStart) SelectRange(FSelStart, FSelEnd);
}

// --- notifications ---

void TwwMonthCalendar::SelectionChanged(TDateTime Start, TDateTime End) {
    const TDateTime oldStart = FSelStart, oldEnd = FSelEnd;
    // A start below the minimum becomes the minimum. Passing the limit itself through the setter
    // raises no error, as the setter objects only to days beyond it.
    if (FMinDate != 0 && Day(Start) < Day(FMinDate)) SetSelectionStart(FMinDate);
    else FSelStart = Day(Start);
    if (FOptions.Contains(mdoMultiSelect)) {
        if (FMinDate != 0 && Day(End) < Day(FMinDate)) SetSelectionEnd(FMinDate);
        else FSelEnd = Day(End);
        // A drag can send many of these notices. The flag lets MouseUp fire OnChange once when the
        // button is released.
        if (FSelStart != oldStart || FSelEnd != oldEnd) FSelectionChanged = true;
    } else {
        SetSelectionEnd(FSelStart);
    }
    // A single selected day becomes the control's date at once. A notice that repeats the current
    // date stops here, so it fires no OnChange.
    if (FSelStart == FSelEnd && FSelStart != Day(FDate)) {
        SetDate(FSelStart);
        DoChange();
    }
}

void TwwMonthCalendar::DayStateRequested(TNMDayState& Request) {
    if (ComponentState().Contains(csLoading)) return;
    std::vector<uint32_t>& states = DayStates();
    const int count = std::max(0, Request.cDayState);
    if (static_cast<int>(states.size()) < count) states.resize(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const int startMonth = Request.stStart.wMonth;
        int month = (startMonth + i) % 12;
        // The remainder is 0 for December. Starting in November, i = 1 gives 12 % 12 = 0, so month
        // 12 of the same year; i = 2 gives month 1, and 12 / 12 adds one year.
        if (month == 0) month = 12;
        const int year = Request.stStart.wYear + (startMonth + i - 1) / 12;
        // Dates end with the year 9999, so later months can't be encoded and the handler isn't
        // asked about them.
        if (year >= 10000) continue;
        uint32_t mask = 0;
        // Only the months the shared list held before it had to grow are
        // asked; the others stay empty.
        if (i < 14) {
            for (int d = 1; d <= DaysInAMonth(year, month); ++d) {
                bool accept = false;
                if (Assigned(OnCalcBoldDay))
                    OnCalcBoldDay(this, EncodeDate(year, month, d), month, d, year, accept);
                // Bit 0 stands for day 1, so bold days 1 and 15 give the mask 0x4001. Without a
                // handler accept stays false and the month gets no bold days.
                if (accept) mask |= 1u << (d - 1);
            }
        }
        states[static_cast<size_t>(i)] = mask;
    }
    // The window reads the masks after this method has returned, so they must lie in the static
    // list and not in a local one. The pointer is taken last because growing the list may move its
    // storage.
    Request.prgDayState = states.data();
}

// --- messages ---

bool TwwMonthCalendar::HitTest(int X, int Y, unsigned& Hit, TSystemTime& St) {
    TMCHitTestInfo info;
    info.pt = TPoint(X, Y);
    Hit = static_cast<unsigned>(SendMessage(Handle(), MCM_HITTEST, 0, PointerToLParam(&info)));
    St = info.st;
    // The result is true whatever was hit, which lets the menu methods call this inside a loop
    // condition and test Hit right after it.
    return true;
}

bool TwwMonthCalendar::OutsideLimits(const TSystemTime& St) const {
    // A hit without a usable day or year counts as inside the limits, so it is left to the normal
    // handling.
    if ((St.wDay < 1 || St.wDay > 31) || St.wYear < 1 || St.wYear > 9999) return false;
    const TDateTime d = ClampedDate(St.wYear, St.wMonth, St.wDay);
    return (FMaxDate != 0 && d > Day(FMaxDate)) || (FMinDate != 0 && d < Day(FMinDate));
}

void TwwMonthCalendar::WndProc(TMessage& Message) {
    if (Message.Msg == CN_NOTIFY) {
        auto* header = LParamToPointer<TNMHdr>(Message.LParam);
        // The two notifications below are answered here completely and don't reach the base class.
        // Others do.
        Message.Result = 0;
        if (header && header->code == MCN_SELCHANGE) {
            const auto* n = reinterpret_cast<const TNMSelChange*>(header);
            SelectionChanged(SystemTimeToDateTime(n->stSelStart), SystemTimeToDateTime(n->stSelEnd));
            return;
        }
        if (header && header->code == MCN_GETDAYSTATE) {
            DayStateRequested(*reinterpret_cast<TNMDayState*>(header));
            return;
        }
        TWinControl::WndProc(Message);
        return;
    }
    // In the designer, or while hidden, the control leaves mouse messages to the base class.
    const bool active =
        !ComponentState().Contains(csDesigning) && HandleAllocated() && IsWindowVisible(Handle());
    if (active && (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)) {
        // Notes whether a menu was open at the moment of the press. ShowYearMenu and ShowMonthMenu
        // use this so that a second click on the same title closes the menu instead of opening it
        // again.
        FYearMenuUp = FYearMenu && FYearMenu->IsPopping();
        FMonthMenuUp = FMonthMenu && FMonthMenu->IsPopping();
        unsigned hit = 0;
        TSystemTime st;
        HitTest(Message.XPos(), Message.YPos(), hit, st);
        const TShiftState shift = KeysToShiftState(Message.Keys());
        // The mask test also accepts days of the previous and next month, whose hit codes add a
        // flag to MCHT_CALENDARDATE.
        if (hit == MCHT_TITLEMONTH || hit == MCHT_TITLEYEAR || hit == MCHT_TITLEBTNNEXT ||
            hit == MCHT_TITLEBTNPREV || (hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) {
            // Days past the year 9999 can't be held as a date, so the click is swallowed without
            // even a mouse event.
            if ((hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE && st.wYear >= 10000) {
                Message.Result = 1;
                return;
            }
            // MouseDown is called directly and the message ends here, which keeps the window from
            // opening its own month menu or selecting a day outside the limits. A day within the
            // limits falls through to the base class.
            if ((hit & MCHT_CALENDARDATE) != MCHT_CALENDARDATE || OutsideLimits(st)) {
                MouseDown(mbLeft, shift, Message.XPos(), Message.YPos());
                Message.Result = 1;
                return;
            }
        }
    } else if (active && (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_LBUTTONUP)) {
        unsigned hit = 0;
        TSystemTime st;
        HitTest(Message.XPos(), Message.YPos(), hit, st);
        // Moves over a day outside the limits are held back, so a drag can't extend the selection
        // onto it.
        if ((hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE && st.wYear < 10000 && OutsideLimits(st)) {
            if (Message.Msg == WM_LBUTTONUP) {
                // The window doesn't get this button release, so the capture it took on the press
                // has to be given up here, or it would go on receiving the mouse.
                if (GetCapture() == Handle()) ReleaseCapture();
                MouseUp(mbLeft, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
            }
            Message.Result = 1;
            return;
        }
    }
    TWinControl::WndProc(Message);
}

void TwwMonthCalendar::CMColorChanged(TMessage& Message) {
    TWinControl::CMColorChanged(Message);
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, true);
}

void TwwMonthCalendar::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    // A larger font raises the size the window needs.
    FitToMinimumSize();
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, true);
}

void TwwMonthCalendar::CNKeyDown(TMessage& Message) {
    if (!ComponentState().Contains(csDesigning)) {
        const WORD key = static_cast<WORD>(Message.WParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
        // These keys skip the base class, which could use them for moving between controls, and go
        // on to KeyDown. With Ctrl held, that is done just for arrows inside a grid.
        if (((key == VK_PRIOR || key == VK_NEXT || arrow) && !ctrl) ||
            (arrow && ctrl && IsInCustomGrid(this))) {
            Message.Result = 0;
            return;
        }
    }
    TWinControl::CNKeyDown(Message);
}

void TwwMonthCalendar::CMShowingChanged(TMessage& Message) {
    TWinControl::CMShowingChanged(Message);
    // A closed flag left over from before would make the first title click after showing the
    // calendar again count as closing a menu.
    FYearMenuClosed = FMonthMenuClosed = false;
}

// --- keys ---

void TwwMonthCalendar::KeyDown(WORD& Key, TShiftState Shift) {
    // The base class goes first so that an OnKeyDown handler can change the key. If it sets Key to
    // 0, the test below ends the method.
    TWinControl::KeyDown(Key, Shift);
    if (Key != VK_PRIOR && Key != VK_NEXT && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP &&
        Key != VK_DOWN)
        return;
    TDateTime current = Day(FDate);
    const bool multi = FOptions.Contains(mdoMultiSelect);
    TDateTime first = current, last = current;
    if (multi) {
        TSystemTime range[2];
        // Asks the window for the range, as that is what the user sees. FDate stays the fixed end
        // while a range is extended with Shift.
        if (HandleAllocated() && SendMessage(Handle(), MCM_GETSELRANGE, 0, PointerToLParam(range))) {
            first = SystemTimeToDateTime(range[0]);
            last = SystemTimeToDateTime(range[1]);
        }
        // Page Up and Page Down are swallowed while several days are selected, because there is no
        // single day to move from.
        if (first == last) current = first;
        else if (Key == VK_PRIOR || Key == VK_NEXT) {
            Key = 0;
            return;
        }
    } else if (HandleAllocated()) {
        TSystemTime cur;
        if (SendMessage(Handle(), MCM_GETCURSEL, 0, PointerToLParam(&cur)))
            current = SystemTimeToDateTime(cur);
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(current, y, m, d);
    if (multi && Shift.Contains(ssShift) && Key != VK_PRIOR && Key != VK_NEXT) {
        const int step = Key == VK_RIGHT ? 1 : Key == VK_LEFT ? -1 : Key == VK_DOWN ? 7 : -7;
        // The end away from FDate moves. With FDate on the 10th and 10 to 12 selected, Shift+Right
        // gives 10 to 13 and Shift+Left gives 10 to 11. With 8 to 10 selected, Shift+Left gives 7
        // to 10.
        if (Day(last) > Day(FDate)) SelectRange(FDate, Day(last + step));
        else SelectRange(Day(first + step), FDate);
    } else if (Key == VK_PRIOR) {
        if (--m < 1) m = 12, --y;
        // The day is lowered to fit the month, so Page Up on 31 March 2023 gives 28 February.
        TDateTime target = ClampedDate(y, m, d);
        // Stops at the limit, because SetDate would raise an error for a day beyond it. Page Down
        // does the same at the maximum.
        if (FMinDate != 0 && target <= Day(FMinDate)) target = FMinDate;
        SetDate(target);
    } else if (Key == VK_NEXT) {
        if (++m > 12) m = 1, ++y;
        TDateTime target = ClampedDate(y, m, d);
        if (FMaxDate != 0 && target >= Day(FMaxDate)) target = FMaxDate;
        SetDate(target);
    } else if (Key == VK_LEFT) {
        if (FDate != FMinDate) SetDate(FDate - 1);
    } else if (Key == VK_RIGHT) {
        if (FDate != FMaxDate) SetDate(FDate + 1);
    } else if (Key == VK_UP) {
        // A week's step is left out if it would pass the limit. Unlike Page Up, it isn't shortened
        // to land on the limit.
        if (FMinDate == 0 || Day(FDate - 7) >= Day(FMinDate)) SetDate(FDate - 7);
    } else if (Key == VK_DOWN) {
        if (FMaxDate == 0 || Day(FDate + 7) <= Day(FMaxDate)) SetDate(FDate + 7);
    }
    // OnChange fires here even when a limit kept the date where it was.
    DoChange();
    // Marks the key as used, so the window doesn't move the selection a second time.
    Key = 0;
}

// --- mouse ---

void TwwMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbRight) {
        TWinControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // An owner of this class keeps the focus when its calendar is clicked.
    if (!::IsClassNamed(static_cast<const TObject*>(Owner()), "TwwDBCustomDateTimePicker") && CanFocus() &&
        !Focused())
        SetFocus();
    unsigned hit = 0;
    TSystemTime st;
    HitTest(X, Y, hit, st);
    if (Assigned(OnMouseDown)) {
        try {
            OnMouseDown(this, Button, Shift, X, Y, st.wMonth, st.wDay >= 1 && st.wDay <= 32 ? st.wDay : 0,
                        st.wYear);
        } catch (...) {
            // An exception from the handler cancels the click: it isn't passed on, and no menu
            // opens.
            FYearMenuClosed = FMonthMenuClosed = false;
            return;
        }
    }
    if ((hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) {
        FYearMenuClosed = FMonthMenuClosed = false;
        const TDateTime d = ClampedDate(st.wYear, st.wMonth, st.wDay);
        // WndProc sends clicks on days outside the limits here, and they move the date to the
        // nearest limit. For a day inside, nothing is needed, as the window selects it and sends a
        // notice.
        if (FMaxDate != 0 && d > Day(FMaxDate)) SetDate(FMaxDate);
        else if (FMinDate != 0 && d < Day(FMinDate)) SetDate(FMinDate);
        return;
    }
    switch (hit) {
    case MCHT_TITLEBTNPREV: TitleButton(false); return;
    case MCHT_TITLEBTNNEXT: TitleButton(true); return;
    case MCHT_TITLEYEAR: ShowYearMenu(X, Y, st); return;
    case MCHT_TITLEMONTH: ShowMonthMenu(X, Y, st); return;
    // A click elsewhere ends the memory of a closed menu, so the next title click opens one again.
    default: FYearMenuClosed = FMonthMenuClosed = false;
    }
}

void TwwMonthCalendar::MouseMove(TShiftState Shift, int X, int Y) {
    unsigned hit = 0;
    TSystemTime st;
    HitTest(X, Y, hit, st);
    if (Assigned(OnMouseMove)) OnMouseMove(this, Shift, X, Y, st.wMonth, st.wDay, st.wYear);
}

void TwwMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    unsigned hit = 0;
    TSystemTime st;
    HitTest(X, Y, hit, st);
    if (Assigned(OnMouseUp))
        OnMouseUp(this, Button, Shift, X, Y, st.wMonth, st.wDay >= 1 && st.wDay <= 32 ? st.wDay : 0,
                  st.wYear);
    if (FOptions.Contains(mdoMultiSelect)) {
        if (FSelectionChanged) DoChange();
        FSelectionChanged = false;
    }
}

void TwwMonthCalendar::VisibleRange(TSystemTime& First, TSystemTime& Last) {
    TSystemTime range[2];
    // GMR_VISIBLE counts months shown in full and leaves out those with just a few trailing days.
    // With one month on display, First and Last lie in the same month.
    SendMessage(Handle(), MCM_GETMONTHRANGE, GMR_VISIBLE, PointerToLParam(range));
    First = range[0];
    Last = range[1];
}

void TwwMonthCalendar::TitleButton(bool Next) {
    FYearMenuClosed = FMonthMenuClosed = false;
    TSystemTime first, last;
    VisibleRange(first, last);
    // This is the number of months the window moves per click. Unless it was set, that is the
    // number of months on display.
    const int step = static_cast<int>(SendMessage(Handle(), MCM_GETMONTHDELTA, 0, 0));
    int y = 0, m = 0, d = 0;
    DecodeDate(FDate, y, m, d);
    if (!Next) {
        // Counts back from the first visible month: January 2024 with a step of 2 gives -1, which
        // becomes November 2023. The day of FDate is kept where the month is long enough.
        int ty = first.wYear, tm = first.wMonth - step;
        while (tm <= 0) tm += 12, --ty;
        const TDateTime target = ClampedDate(ty, tm, d);
        // A target of 0 means the year fell below 1. Past the minimum, the date goes to the limit
        // itself and a beep says that there is nothing further.
        if (target == 0 || (FMinDate != 0 && target < Day(FMinDate))) {
            if (FMinDate != 0) SetDate(Day(FMinDate));
            MessageBeep(0);
        } else {
            SetDate(target);
        }
    } else {
        int ty = last.wYear, tm = last.wMonth + step;
        while (tm > 12) tm -= 12, ++ty;
        // The year needs a test of its own, since ClampedDate returns 0 past 9999 and 0 would pass
        // as being below the maximum.
        if (FMaxDate != 0 && (ty > 9999 || ClampedDate(ty, tm, d) > Day(FMaxDate))) {
            SetDate(Day(FMaxDate));
            MessageBeep(0);
        } else if (ty > 9999) {
            MessageBeep(0);
        } else {
            SetDate(ClampedDate(ty, tm, d));
        }
    }
    DoChange();
}

// Month 0 means the month of the current date. 29 February 2024 moved to 2023 gives 28 February.
TDateTime TwwMonthCalendar::DateInYear(int Year, int Month) const {
    int y = 0, m = 0, d = 0;
    DecodeDate(FDate, y, m, d);
    return ClampedDate(Year, Month == 0 ? m : Month, d);
}

bool TwwMonthCalendar::YearAllowed(int Year) const {
    // Tests the current day and month moved to that year, not the year as a whole. With a maximum
    // of 15 March 2025 and a date of 20 June 2024, the year 2025 is refused.
    const TDateTime d = DateInYear(Year, 0);
    if (d == 0) return false;
    if (FMaxDate != 0 && d > Day(FMaxDate)) return false;
    if (FMinDate != 0 ? d < Day(FMinDate) : d < EncodeDate(1899, 12, 30)) return false;
    return true;
}

void TwwMonthCalendar::ShowYearMenu(int X, int Y, const TSystemTime& St) {
    FMonthMenuClosed = false;
    // The click that closed the menu can arrive here too, and it must not open the menu again. The
    // month is compared because several months may be on display, each with its own title.
    if ((FYearMenuUp || FYearMenuClosed) && St.wMonth == FMenuMonth) {
        FYearMenuClosed = false;
        return;
    }
    FMenuMonth = St.wMonth;
    unsigned hit = 0;
    TSystemTime st;
    // Probes pixel by pixel for the lower and left edge of the year text, so the menu lines up
    // with the title wherever the click landed.
    int bottom = Y;
    while (bottom < Height() && HitTest(X, bottom + 1, hit, st) && hit == MCHT_TITLEYEAR) ++bottom;
    int left = X;
    while (left > 0 && HitTest(left - 1, bottom, hit, st) && hit == MCHT_TITLEYEAR) --left;
    if (!FYearMenu) FYearMenu = NewComponent<TCalendarPopupMenu>(this);
    // The menu is rebuilt each time, since the options, limits and current date may have changed.
    // An item is removed from the list before it is freed.
    while (FYearMenu->Items()->Count() > 0) {
        TMenuItem* item = FYearMenu->Items()->Items(0);
        FYearMenu->Items()->Remove(item);
        item->Free();
    }
    const TwwPopupYearOptions& o = *FYearOptions;
    auto add = [&](const AnsiString& Caption) {
        auto* item = NewComponent<TMenuItem>(FYearMenu);
        item->SetCaption(Caption);
        if (Caption != "-") item->OnClick = [this](TObject* Sender) { YearMenuClick(Sender); };
        FYearMenu->Items()->Add(item);
        return item;
    };
    // YearMenuClick recognises the edit item by comparing its caption with this label, so both
    // places must build the same text.
    const AnsiString label =
        DefaultIntl ? DefaultIntl->MonthCalendar()->PopupYearLabel() : AnsiString("Edit Year");
    if (o.ShowEditYear()) {
        add(label);
        add("-");
    }
    // 10 years per column and 2 columns starting at 1990 list 1990 to 2009.
    const int years = o.YearsPerColumn() * o.NumberColumns();
    for (int i = 0; i < years; ++i) {
        const int year = o.StartYear() + i;
        TMenuItem* item = add(IntToStr(year));
        item->SetChecked(year == St.wYear);
        const TDateTime t = DateInYear(year, 0);
        // A year is disabled if the current day and month would fall outside the limits there,
        // where SetDate would raise an error.
        item->SetEnabled(t != 0 && !(FMaxDate != 0 && t > Day(FMaxDate)) &&
                         !(FMinDate != 0 && t < Day(FMinDate)));
        // With 10 years per column, i = 10 starts the second column. If the edit item is shown,
        // the first year also starts a column, which leaves the edit item in one of its own.
        const bool newColumn = o.YearsPerColumn() > 0 && i % o.YearsPerColumn() == 0 && i > 0;
        const bool editColumn = i == 0 && o.ShowEditYear() && o.YearsPerColumn() != 1;
        if (newColumn || editColumn) item->SetBreak(mbBarBreak);
    }
    if (o.ShowEditYear() && o.YearsPerColumn() != 1) {
        int width = 0;
        if (TCustomForm* form = GetParentForm(this)) width = form->Canvas()->TextWidth(label);
        // Moves the menu left by about the width of the edit column, so the years stay under the
        // title. The 45 pixels are scaled from 96 dots per inch: 144 gives 67.
        left -= width + Screen->PixelsPerInch() * 45 / 96;
    }
    // Stored before the menu opens, because the click handlers and AskYear read the clicked month
    // and year from here.
    FTitleHit = St;
    FYearMenuClosed = false;
    const TPoint p = ClientToScreen(TPoint(left, bottom + 2));
    FYearMenu->Popup(p.x, p.y);
    // Popup returns once the menu has closed. The flag tells the next click on this title that the
    // menu was just open.
    FYearMenuClosed = true;
}

void TwwMonthCalendar::ShowMonthMenu(int X, int Y, const TSystemTime& St) {
    FYearMenuClosed = false;
    if ((FMonthMenuUp || FMonthMenuClosed) && FMenuMonth == St.wMonth) {
        FYearMenuClosed = FMonthMenuClosed = false;
        return;
    }
    FMenuMonth = St.wMonth;
    unsigned hit = 0;
    TSystemTime st;
    int bottom = Y;
    while (bottom < Height() && HitTest(X, bottom + 1, hit, st) && hit == MCHT_TITLEMONTH) ++bottom;
    // The probe runs to the right edge of the month name because this menu is aligned by its right
    // side.
    int right = X;
    while (right < Width() && HitTest(right + 1, bottom, hit, st) && hit == MCHT_TITLEMONTH) ++right;
    int y = 0, m = 0, d = 0;
    DecodeDate(FDate, y, m, d);
    for (int i = 0; i < 12; ++i) {
        TMenuItem* item = FMonthMenu->Items()->Items(i);
        item->SetChecked(i + 1 == St.wMonth);
        item->SetEnabled(true);
        // The day is fitted to each month before the limits are checked, so with the 31st
        // selected, April is judged by its 30th.
        const TDateTime target = ClampedDate(St.wYear, i + 1, d);
        if ((FMaxDate != 0 && target > Day(FMaxDate)) || (FMinDate != 0 && target < Day(FMinDate)))
            item->SetEnabled(false);
    }
    FTitleHit = St;
    FMonthMenuClosed = false;
    const TPoint p = ClientToScreen(TPoint(right, bottom + 2));
    FMonthMenu->Popup(p.x, p.y);
    FMonthMenuClosed = true;
}

bool TwwMonthCalendar::AskYear(int Lowest, int Highest, int& Year) {
    const AnsiString prompt =
        DefaultIntl ? DefaultIntl->MonthCalendar()->EnterYearPrompt() : AnsiString("Enter Valid Year");
    AnsiString caption = prompt, text;
    // A bound of 0 means there is none on that side. With 1990 and 2030 the caption ends in "
    // (1990-2030)".
    if (Lowest && Highest) caption += " (" + IntToStr(Lowest) + "-" + IntToStr(Highest) + ")";
    else if (Lowest) caption += " (>=" + IntToStr(Lowest) + ")", text = "Enter New Year:";
    else if (Highest) caption += " (<=" + IntToStr(Highest) + ")", text = "Enter New Year:";
    else text = " ";
    // False if a limit is set but gave no year. There is then nothing to correct an answer to, so
    // it is offered again as typed.
    const bool limitsHaveYears = (FMinDate == 0 || Lowest != 0) && (FMaxDate == 0 || Highest != 0);
    auto intoAllowed = [&](int Y) {
        if (!limitsHaveYears) return Y;
        const TDateTime d = DateInYear(Y, 0);
        if (FMaxDate != 0 && (d == 0 || d > Day(FMaxDate))) return Highest;
        if (FMinDate != 0 && (d == 0 || d < Day(FMinDate))) return Lowest;
        return Y;
    };
    AnsiString answer = IntToStr(intoAllowed(FTitleHit.wYear));
    for (;;) {
        // Cancel ends the question without a change.
        if (!InputQuery(caption, text, answer)) return false;
        int64_t value = 0;
        // The bounds also ensure that the value fits the int it is cast to below.
        const bool number =
            TryStrToInt64(answer, value) && value != -1 && value >= -100000 && value <= 100000;
        if (number && YearAllowed(static_cast<int>(value))) {
            Year = static_cast<int>(value);
            return true;
        }
        // The next question offers the nearest allowed year: with 1990 to 2030, an answer of 2050
        // comes back as 2030. Text that isn't a number is shown again unchanged.
        if (number && limitsHaveYears) answer = IntToStr(intoAllowed(static_cast<int>(value)));
    }
}

void TwwMonthCalendar::YearMenuClick(TObject* Sender) {
    FYearMenuClosed = FMonthMenuClosed = false;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    TSystemTime first, last;
    VisibleRange(first, last);
    int y = 0, m = 0, d = 0, ly = 0, lm = 0, ld = 0, hy = 0, hm = 0, hd = 0;
    DecodeDate(FDate, y, m, d);
    int lowest = 0, highest = 0;
    if (Day(FMinDate) != 0) {
        DecodeDate(FMinDate, ly, lm, ld);
        // The limit's own year counts only if the current day and month don't fall before it. With
        // a minimum of 15 March 1990 and a date of 1 February, the lowest year is 1991.
        lowest = ly + ((m < lm || (m == lm && d < ld)) ? 1 : 0);
    }
    if (Day(FMaxDate) != 0) {
        DecodeDate(FMaxDate, hy, hm, hd);
        // The same at the other end: a maximum of 15 March 2030 and a date of 20 June give 2029.
        highest = hy - ((m > hm || (m == hm && d > hd)) ? 1 : 0);
    }
    const AnsiString label =
        DefaultIntl ? DefaultIntl->MonthCalendar()->PopupYearLabel() : AnsiString("Edit Year");
    int year = 0;
    if (item->Caption() == label) {
        if (!AskYear(lowest, highest, year)) return;
    } else if (!TryStrToInt(item->Caption(), year)) {
        return;
    }
    const int shown = FTitleHit.wYear;
    // The comparison is with the year in the clicked title, which can differ from the year of
    // FDate when several months are shown.
    if (year == shown) return;
    // Moves the view first, by selecting the 1st of an outer visible month in the new year. With
    // January to March 2024 on display, 2026 selects 1 March 2026. FDate is untouched by this, and
    // the real date follows through SetDate.
    SelectDay(year > shown ? EncodeDate(year, last.wMonth, 1) : EncodeDate(year, first.wMonth, 1));
    SetDate(ClampedDate(year, m, d));
    DoChange();
}

void TwwMonthCalendar::MonthMenuClick(TObject* Sender) {
    FYearMenuClosed = FMonthMenuClosed = false;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    int y = 0, m = 0, d = 0;
    DecodeDate(FDate, y, m, d);
    TSystemTime first, last;
    VisibleRange(first, last);
    const auto& names = FormatSettings().LongMonthNames;
    // A caption that isn't among the names gives the position after the last one, which the test
    // for more than 12 turns away.
    const int chosen =
        static_cast<int>(std::find(names.begin(), names.end(), item->Caption()) - names.begin()) + 1;
    const int shownMonth = FTitleHit.wMonth, shownYear = FTitleHit.wYear;
    if (chosen > 12 || chosen == shownMonth) return;
    int ty = 0, tm = 0;
    // The view shifts by as many months as lie between the title and the choice. With November and
    // December 2024 on display, choosing December on the November title gives 12 + 1 = 13, so
    // January 2025 is selected first. December can then stand where November was.
    if (chosen > shownMonth) {
        ty = last.wYear;
        tm = last.wMonth + (chosen - shownMonth);
        if (tm > 12) tm -= 12, ++ty;
    } else {
        ty = first.wYear;
        tm = first.wMonth - (shownMonth - chosen);
        if (tm < 1) tm += 12, --ty;
    }
    SelectDay(EncodeDate(ty, tm, 1));
    // The year comes from the clicked title, not from ty, which may have moved into a neighbouring
    // year.
    SetDate(ClampedDate(shownYear, chosen, d));
    DoChange();
}

void RegisterMonthCalendarClasses() { RegisterClasses({&TwwMonthCalendar::StaticClassInfo()}); }
