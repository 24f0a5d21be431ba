// The library's month calendar: its limits on every path (the date writer,
// clicks on trailing days, the title buttons, the keys), bold days, the
// title's month and year menus and the year input box.
#include <gtest/gtest.h>

#include <utility>

#include "LibraryTestSupport.h"
#include "dataaware/Wwintl.h"
#include "dataaware/wwmonthcalendar.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Regional.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MonthCal.h"
#include "platform/win/Display.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/ui/KeyScript.h"
#include "tests/support/ui/UiDriver.h"

namespace {

class MonthCalendar : public ::testing::Test {
protected:
    TFormatSettingsScope Spanish{TFormatSettings()};
    TManualClock Clock{EncodeDate(2003, 6, 12) + 0.25};
    TClockScope ClockScope{Clock};
    TLibraryScope Library;
    TUiDriver& Ui = static_cast<TUiDriver&>(CurrentDisplay());
    TForm* Form = TForm::CreateNew(Application);
    TwwMonthCalendar* Cal = nullptr;
    int Changes = 0;

    MonthCalendar() {
        Form->SetBounds(20, 20, 500, 400);
        Cal = NewComponent<TwwMonthCalendar>(Form);
        Cal->SetParent(Form);
        Cal->SetLeft(10);
        Cal->SetTop(10);
        Cal->OnChange = [this](TObject*) { ++Changes; };
        Form->Show();
        Ui.RunUntilIdle();
    }
    ~MonthCalendar() override { Form->Free(); }

    // A second calendar on the form "Hoja", beside the fixture's, which is
    // named "Plain".
    TwwMonthCalendar* Beside(const char* Name) {
        Form->SetName("Hoja");
        Cal->SetName("Plain");
        auto* other = NewComponent<TwwMonthCalendar>(Form);
        other->SetName(Name);
        other->SetParent(Form);
        return other;
    }

    // The fixture's calendar's object in the form's text, where the calendar
    // Next follows it; empty (and a failure) when either is missing.
    static AnsiString PlainObject(const AnsiString& Text, const char* Next) {
        const auto plain = Text.find("object Plain"), next = Text.find(AnsiString("object ") + Next);
        EXPECT_NE(plain, AnsiString::npos) << Text;
        EXPECT_NE(next, AnsiString::npos) << Text;
        return plain == AnsiString::npos || next == AnsiString::npos ? AnsiString()
                                                                     : Text.substr(plain, next - plain);
    }

    // The form's text read into a new form, which Check sees before it goes.
    template <class TCheck>
    static void ReadBack(const AnsiString& Text, const TCheck& Check) {
        TForm* again = TForm::CreateNew(Application);
        ReadComponentFromText(again, Text);
        Check(*again);
        again->Free();
    }

    // Where the window shows a day (hit test, client coordinates).
    TPoint Where(TDateTime Day, unsigned Kind = MCHT_CALENDARDATE) {
        for (int y = 0; y < Cal->Height(); y += 2)
            for (int x = 0; x < Cal->Width(); x += 2) {
                TMCHitTestInfo info;
                info.pt = TPoint(x, y);
                const auto hit =
                    static_cast<unsigned>(SendMessage(Cal->Handle(), MCM_HITTEST, 0, PointerToLParam(&info)));
                if (hit == Kind && ((Kind != MCHT_CALENDARDATE && Kind != MCHT_CALENDARDATENEXT) ||
                                    SystemTimeToDateTime(info.st) == Day))
                    return TPoint(x, y);
            }
        ADD_FAILURE() << "not shown";
        return TPoint(0, 0);
    }
    void Click(TPoint P) {
        Ui.Click(Cal->ClientToScreen(P));
        Ui.RunUntilIdle();
    }
    void Keys(const char* Script) {
        Cal->SetFocus();
        PlayKeys(Ui, Script);
        Ui.RunUntilIdle();
    }
    // The range the window shows selected.
    std::pair<TDateTime, TDateTime> Range() {
        TSystemTime r[2];
        SendMessage(Cal->Handle(), MCM_GETSELRANGE, 0, PointerToLParam(r));
        return std::pair(SystemTimeToDateTime(r[0]), SystemTimeToDateTime(r[1]));
    }
    TDateTime Shown() {
        TSystemTime t;
        SendMessage(Cal->Handle(), MCM_GETCURSEL, 0, PointerToLParam(&t));
        return SystemTimeToDateTime(t);
    }
};

}  // namespace

TEST_F(MonthCalendar, ANewCalendarShowsNowWithItsDefaults) {
    TRect r;
    SendMessage(Cal->Handle(), MCM_GETMINREQRECT, 0, PointerToLParam(&r));
    EXPECT_EQ(Cal->Width(), std::max(155, static_cast<int>(r.Right)));
    EXPECT_EQ(Cal->Date(), EncodeDate(2003, 6, 12) + 0.25);
    EXPECT_EQ(Cal->Options(), TwwMonthOptions{mdoDayState});
    EXPECT_EQ(Cal->MaxSelectCount(), 31);
    EXPECT_EQ(Shown(), Ymd(2003, 6, 12));
    EXPECT_EQ(LoWord(SendMessage(Cal->Handle(), MCM_GETFIRSTDAYOFWEEK, 0, 0)),
              0);  // Monday, as the settings say
    EXPECT_TRUE(CommonControlsSupportNoToday());
}

TEST(MonthCalendarVersion, TheTodayLineHidesFromVersion471On) {
    struct Case {
        uint32_t Major, Minor;
        bool Hides;
    } cases[] = {{4, 70, false}, {4, 71, true}, {5, 0, true}, {5, 82, true}, {6, 0, true}, {3, 95, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CommonControlsVersionSupportsNoToday(c.Major, c.Minor), c.Hides)
            << c.Major << "." << c.Minor;
}

TEST_F(MonthCalendar, TheDateWriterKeepsTheLimits) {
    Cal->SetMaxDate(Ymd(2003, 6, 30));
    Cal->SetDate(Ymd(2003, 6, 12) + 0.9);  // the same day: nothing changes
    EXPECT_EQ(Cal->Date(), Ymd(2003, 6, 12) + 0.25);
    try {
        Cal->SetDate(Ymd(2003, 7, 1));
        FAIL();
    } catch (const EDateTimeError& e) {
        EXPECT_STREQ(e.what(), "La fecha no puede ser posterior al 30/06/2003");
    }
    EXPECT_EQ(Cal->Date(), Ymd(2003, 6, 12) + 0.25);
    EXPECT_EQ(Shown(), Ymd(2003, 6, 12));
    EXPECT_THROW(Cal->SetMinDate(Ymd(2003, 7, 1)), EDateTimeError);
    Cal->SetMinDate(Ymd(2003, 6, 2));
    try {
        Cal->SetMaxDate(Ymd(2003, 6, 1));
        FAIL();
    } catch (const EDateTimeError& e) {
        EXPECT_STREQ(e.what(), "La fecha no puede ser anterior al 02/06/2003");
    }
    Cal->SetTime(0.75);
    EXPECT_EQ(Cal->Date(), Ymd(2003, 6, 12) + 0.75);
}

TEST_F(MonthCalendar, ClicksAndTitleButtonsStopAtTheLimitsWithABeep) {
    TBeepRecorder beeps;
    Cal->SetMaxDate(Ymd(2003, 6, 30));
    Cal->SetMinDate(Ymd(2003, 5, 20));
    Click(Where(Ymd(2003, 7, 2), MCHT_CALENDARDATENEXT));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 6, 30));
    EXPECT_EQ(Shown(), Ymd(2003, 6, 30));
    Click(Where(0, MCHT_TITLEBTNNEXT));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 6, 30));
    EXPECT_EQ(beeps.Beeps().size(), 1u);
    Click(Where(0, MCHT_TITLEBTNPREV));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 5, 30));
    Click(Where(0, MCHT_TITLEBTNPREV));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 5, 20));
    EXPECT_EQ(beeps.Beeps().size(), 2u);
    EXPECT_EQ(Changes, 3);  // the buttons; a click outside the limits only moves the date
}

// A day beyond the limits never reaches the window, but the form still hears
// the button go down and up once each; moving over such a day is no release.
TEST_F(MonthCalendar, AClickBeyondTheLimitsStillTellsTheButtonGoingUp) {
    Cal->SetMaxDate(Ymd(2003, 6, 30));
    Ui.RunUntilIdle();
    int downs = 0, ups = 0;
    TDateTime upOn = 0;
    Cal->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int, int, int, int) { ++downs; };
    Cal->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int, int Month, int Day, int Year) {
        ++ups;
        upOn = Ymd(Year, Month, Day);
    };
    const TPoint beyond = Cal->ClientToScreen(Where(Ymd(2003, 7, 2), MCHT_CALENDARDATENEXT));
    Ui.MoveTo(beyond);
    Ui.RunUntilIdle();
    EXPECT_EQ(ups, 0);
    Ui.Click(beyond);
    Ui.RunUntilIdle();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(upOn, Ymd(2003, 7, 2));
    EXPECT_NE(GetCapture(), Cal->Handle());
}

// The last day allowed is a day the user may take: a click on it selects it
// as any other day, without a beep.
TEST_F(MonthCalendar, AClickOnTheMaximumDayTakesIt) {
    TBeepRecorder beeps;
    Cal->SetMaxDate(Ymd(2003, 6, 30));
    EXPECT_NO_THROW(Click(Where(Ymd(2003, 6, 30))));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 6, 30));
    EXPECT_EQ(Cal->SelectionStart(), Ymd(2003, 6, 30));
    EXPECT_EQ(Cal->SelectionEnd(), Ymd(2003, 6, 30));
    EXPECT_EQ(Shown(), Ymd(2003, 6, 30));
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(beeps.Beeps().empty());
}

TEST_F(MonthCalendar, ThePreviousButtonCutsTheDayToTheMonth) {
    Cal->SetDate(Ymd(2003, 3, 31));
    Click(Where(0, MCHT_TITLEBTNPREV));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 2, 28));
    Cal->SetDate(Ymd(2003, 1, 31));
    Click(Where(0, MCHT_TITLEBTNPREV));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2002, 12, 31));
}

TEST_F(MonthCalendar, KeysPageAndStepWithinTheLimits) {
    struct Step {
        const char* Keys;
        TDateTime Date;
    } steps[] = {
        {"{PgDn}", Ymd(2003, 7, 12)}, {"{PgUp}{PgUp}", Ymd(2003, 5, 12)}, {"{Left}", Ymd(2003, 5, 11)},
        {"{Down}", Ymd(2003, 5, 18)}, {"{Up}{Up}", Ymd(2003, 5, 4)},
    };
    for (const Step& s : steps) {
        Keys(s.Keys);
        EXPECT_EQ(DateOf(Cal->Date()), s.Date) << s.Keys;
    }
    Cal->SetDate(Ymd(2004, 1, 31));
    Keys("{PgDn}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 2, 29));
    Cal->SetDate(Ymd(2004, 3, 31));
    Keys("{PgUp}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 2, 29));
    // At the limits.
    Cal->SetMaxDate(Ymd(2004, 3, 10));
    Cal->SetMinDate(Ymd(2004, 2, 20));
    Cal->SetDate(Ymd(2004, 3, 5));
    Keys("{PgDn}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 3, 10));
    Keys("{Down}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 3, 10));
    const int before = Changes;
    Cal->SetDate(Ymd(2004, 3, 10));
    Cal->SetTime(0);  // the date equals the maximum exactly
    Keys("{Right}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 3, 10));
    EXPECT_EQ(Changes, before + 1);  // the key still tells
    Keys("{PgUp}{Left}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 2, 20));
    // A week from a limit exactly, Up and Down reach it.
    Cal->SetDate(Ymd(2004, 2, 27));
    Keys("{Up}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 2, 20));
    Cal->SetDate(Ymd(2004, 3, 3));
    Keys("{Down}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 3, 10));
}

// A page key counts from the day the window shows: after a new minimum has
// moved the shown day up to it, the month turns from there.
TEST_F(MonthCalendar, APageKeyTurnsTheMonthFromTheDayShown) {
    Cal->SetDate(Ymd(2004, 3, 5));
    Cal->SetMinDate(Ymd(2004, 3, 20));
    ASSERT_EQ(Shown(), Ymd(2004, 3, 20));
    Keys("{PgDn}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 4, 20));
    EXPECT_EQ(Shown(), Ymd(2004, 4, 20));
}

TEST_F(MonthCalendar, BoldDaysReachTheDayStateMasks) {
    Cal->OnCalcBoldDay = [](TObject*, TDateTime, int, int Day, int, bool& Accept) { Accept = Day == 1; };
    // As the window asks when months come into view: more than fourteen are answered too.
    TNMDayState n;
    n.nmhdr.hwndFrom = Cal->Handle();
    n.nmhdr.code = MCN_GETDAYSTATE;
    n.stStart.wYear = 2003;
    n.stStart.wMonth = 11;
    n.stStart.wDay = 1;
    n.cDayState = 20;
    SendMessage(Form->Handle(), WM_NOTIFY, 0, PointerToLParam(&n));
    ASSERT_NE(n.prgDayState, nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(n.prgDayState[i], i < 14 ? 1u : 0u) << i;
    // Each mask is its own month's, past December too: the day that numbers its month is bold.
    Cal->OnCalcBoldDay = [](TObject*, TDateTime, int Month, int Day, int, bool& Accept) {
        Accept = Day == Month;
    };
    SendMessage(Form->Handle(), WM_NOTIFY, 0, PointerToLParam(&n));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(n.prgDayState[i], 1u << ((10 + i) % 12)) << i;
    // And of its own year: the 3rd of November and December 2003, the 4th of 2004's months.
    Cal->OnCalcBoldDay = [](TObject*, TDateTime, int, int Day, int Year, bool& Accept) {
        Accept = Day == Year % 10;
    };
    SendMessage(Form->Handle(), WM_NOTIFY, 0, PointerToLParam(&n));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(n.prgDayState[i], i < 2 ? 1u << 2 : 1u << 3) << i;
}

TEST_F(MonthCalendar, TheMonthMenuMovesToTheChosenMonth) {
    Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEMONTH)));
    PlayKeys(Ui, "{Up}{Up}{Enter}");  // from the bottom: noviembre
    Ui.RunUntilIdle();
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 11, 12));
    EXPECT_FALSE(Cal->IsMenuShowing());
}

// The month menu offers the months whose same day lies within the limits,
// the limits' own months included.
TEST_F(MonthCalendar, TheMonthMenuOffersTheMonthsUpToTheLimitsThemselves) {
    Cal->SetMinDate(Ymd(2003, 3, 12));
    Cal->SetMaxDate(Ymd(2003, 9, 12));
    Ui.RunUntilIdle();
    Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEMONTH)));
    PlayKeys(Ui, "{Esc}");
    Ui.RunUntilIdle();
    ASSERT_NE(Cal->MonthMenu(), nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Cal->MonthMenu()->Items()->Items(i)->Enabled(), i >= 2 && i <= 8) << "month " << i + 1;
}

TEST_F(MonthCalendar, TheYearInputBoxIsAnsweredOrCancelled) {
    DefaultIntl->MonthCalendar()->SetPopupYearLabel("Edit Year");
    DefaultIntl->MonthCalendar()->SetEnterYearPrompt("Enter Valid Year");
    Cal->PopupYearOptions()->SetShowEditYear(true);
    Cal->SetMinDate(Ymd(2000, 3, 15));
    TScriptedDialogs dialogs;
    dialogs.Then(IDOK, "1999").Then(IDOK, "2005");
    Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEYEAR)));
    PlayKeys(Ui, "{Down}{Enter}");  // the edit item
    Ui.RunUntilIdle();
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2005, 6, 12));
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Enter Valid Year (>=2000)");
    EXPECT_EQ(dialogs.Asked()[0].Text, "Enter New Year:");
    EXPECT_EQ(dialogs.Asked()[0].Default, "2003");
    EXPECT_EQ(dialogs.Asked()[1].Default, "2000");  // the refused year brought into the allowed ones
    // Cancel ends it, even when no year is allowed.
    Cal->SetMaxDate(Ymd(2005, 6, 20));
    Cal->SetMinDate(Ymd(2005, 6, 14));
    TScriptedDialogs cancel;
    cancel.Then(IDCANCEL);
    Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEYEAR)));
    PlayKeys(Ui, "{Down}{Enter}");
    Ui.RunUntilIdle();
    EXPECT_EQ(cancel.Asked().size(), 1u);
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2005, 6, 12));
}

TEST_F(MonthCalendar, TheLocalesFirstDayOfTheWeekReachesTheWindow) {
    TFormatSettings sunday;
    sunday.FirstDayOfWeek = 6;
    TFormatSettingsScope scope(sunday);
    Cal->SetFirstDayOfWeek(wwdowLocaleDefault);
    EXPECT_EQ(LoWord(SendMessage(Cal->Handle(), MCM_GETFIRSTDAYOFWEEK, 0, 0)), 6);
    Cal->SetFirstDayOfWeek(wwdowWednesday);
    EXPECT_EQ(LoWord(SendMessage(Cal->Handle(), MCM_GETFIRSTDAYOFWEEK, 0, 0)), 2);
}

TEST_F(MonthCalendar, LooksAsDrawn) {
    Cal->SetOptions(TwwMonthOptions{mdoDayState, mdoWeekNumbers});
    Cal->OnCalcBoldDay = [](TObject*, TDateTime, int, int Day, int, bool& Accept) { Accept = Day % 10 == 0; };
    Cal->RecreateWnd();
    Cal->SetDate(Ymd(2003, 6, 20));
    Ui.RunUntilIdle();
    const std::string File = std::string(ZELMOR_SOURCE_DIR) + "/tests/dataaware/reference/monthcalendar.png";
    EXPECT_TRUE(MatchesReferencePicture(Ui.Picture(Form), File));
}

TEST_F(MonthCalendar, TheYearMenuMovesToTheChosenYear) {
    Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEYEAR)));
    ASSERT_EQ(Cal->YearMenu(), nullptr);                          // made by the first click on the year
    PlayKeys(Ui, "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");  // 1990 ... 1995
    Ui.RunUntilIdle();
    ASSERT_NE(Cal->YearMenu(), nullptr);
    EXPECT_EQ(Cal->YearMenu()->Items()->Count(), 20);
    EXPECT_EQ(Cal->YearMenu()->Items()->Items(10)->Break(), mbBarBreak);
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(1995, 6, 12));
    EXPECT_EQ(Shown(), Ymd(1995, 6, 12));
}

// A year menu closed with Esc swallows the next click on the year only
// until the user opens the month menu: after that, the year opens its menu again.
TEST_F(MonthCalendar, TheYearMenuOpensAgainAfterTheMonthMenu) {
    const TPoint year = Cal->ClientToScreen(Where(0, MCHT_TITLEYEAR));
    Ui.Click(year);
    PlayKeys(Ui, "{Esc}");
    Ui.RunUntilIdle();
    Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEMONTH)));
    PlayKeys(Ui, "{Esc}");
    Ui.RunUntilIdle();
    ASSERT_EQ(DateOf(Cal->Date()), Ymd(2003, 6, 12));
    Ui.Click(year);
    PlayKeys(Ui, "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");  // 1990 ... 1995
    Ui.RunUntilIdle();
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(1995, 6, 12));
    EXPECT_FALSE(Cal->IsMenuShowing());
}

// With the edit item the year menu opens further left, by the item's
// caption and a margin of 45 pixels at 96 dpi, so the years stay under the
// year in the title.
TEST_F(MonthCalendar, TheEditItemMovesTheYearMenuLeftByItsCaptionAndAMargin) {
    ASSERT_EQ(Screen->PixelsPerInch(), 96);
    DefaultIntl->MonthCalendar()->SetPopupYearLabel("Edit Year");
    const TPoint year = Cal->ClientToScreen(Where(0, MCHT_TITLEYEAR));
    auto poppedAt = [&] {
        Ui.Click(year);
        PlayKeys(Ui, "{Esc}");
        Ui.RunUntilIdle();
        EXPECT_NE(Cal->YearMenu(), nullptr);
        const TPoint at = Cal->YearMenu() ? Cal->YearMenu()->PopupPoint() : TPoint();
        Ui.Click(Cal->ClientToScreen(Where(0, MCHT_TITLEMONTH)));  // so that the year opens again
        PlayKeys(Ui, "{Esc}");
        Ui.RunUntilIdle();
        return at;
    };
    const TPoint plain = poppedAt();
    Cal->PopupYearOptions()->SetShowEditYear(true);
    const TPoint edit = poppedAt();
    EXPECT_EQ(edit.y, plain.y);
    EXPECT_EQ(plain.x - edit.x, Form->Canvas()->TextWidth("Edit Year") + 45);
}

// With multi-selection: Shift and an arrow move the far end of the range
// from the date; Page Up and Page Down do nothing on a range of several
// days; a click tells OnChange only when the selection really changed.
TEST_F(MonthCalendar, MultiSelectionMovesItsRangeAndTellsRealChanges) {
    Cal->SetOptions(TwwMonthOptions{mdoDayState, mdoMultiSelect});
    Ui.RunUntilIdle();
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 12), Ymd(2003, 6, 12)));
    Changes = 0;
    Keys("{S+Right}{S+Right}");
    EXPECT_EQ(Cal->SelectionStart(), Ymd(2003, 6, 12));
    EXPECT_EQ(Cal->SelectionEnd(), Ymd(2003, 6, 14));
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 12), Ymd(2003, 6, 14)));
    EXPECT_EQ(Changes, 2);
    Keys("{S+Left}");
    EXPECT_EQ(Cal->SelectionEnd(), Ymd(2003, 6, 13));
    Keys("{PgUp}{PgDn}");
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 6, 12));
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 12), Ymd(2003, 6, 13)));
    EXPECT_EQ(Changes, 3);
    // A click on another day selects it alone; a second click on it changes nothing.
    Click(Where(Ymd(2003, 6, 18)));
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 18), Ymd(2003, 6, 18)));
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2003, 6, 18));
    const int afterClick = Changes;
    EXPECT_GT(afterClick, 3);
    Click(Where(Ymd(2003, 6, 18)));
    EXPECT_EQ(Changes, afterClick);
}

// However the user stretches a range (a Shift+click, Shift and an arrow, a
// drag), it holds no more than MaxSelectCount days, on either side of where
// it started.
TEST_F(MonthCalendar, TheUserSelectsNoMoreDaysThanMaxSelectCount) {
    Cal->SetOptions(TwwMonthOptions{mdoDayState, mdoMultiSelect});
    Cal->SetMaxSelectCount(5);
    Ui.RunUntilIdle();
    auto ShiftClick = [this](TDateTime Day) {
        Ui.KeyDown(VK_SHIFT);
        Click(Where(Day));
        Ui.KeyUp(VK_SHIFT);
        Ui.RunUntilIdle();
    };
    Click(Where(Ymd(2003, 6, 10)));
    ShiftClick(Ymd(2003, 6, 25));
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 10), Ymd(2003, 6, 14)));
    EXPECT_EQ(Cal->SelectionEnd(), Ymd(2003, 6, 14));
    ShiftClick(Ymd(2003, 6, 2));
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 6), Ymd(2003, 6, 10)));
    // Within the count a Shift+click takes the day asked.
    ShiftClick(Ymd(2003, 6, 12));
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 10), Ymd(2003, 6, 12)));
    // Shift and the arrows, from a new anchor: a step that would pass the
    // count is refused whole.
    Click(Where(Ymd(2003, 6, 18)));
    Keys("{S+Right}{S+Right}{S+Right}{S+Right}{S+Right}{S+Right}");
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 18), Ymd(2003, 6, 22)));
    EXPECT_EQ(Cal->SelectionEnd(), Ymd(2003, 6, 22));
    Keys("{S+Up}{S+Up}");
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 15), Ymd(2003, 6, 18)));
    Keys("{S+Down}{S+Down}{S+Down}");
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 18), Ymd(2003, 6, 22)));
    // A drag from the 5th across the month, and back past its start.
    const TPoint from = Cal->ClientToScreen(Where(Ymd(2003, 6, 5)));
    InputMouseMove(from);
    InputMouseButton(0, true, from);
    InputMouseMove(Cal->ClientToScreen(Where(Ymd(2003, 6, 27))));
    Ui.RunUntilIdle();
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 5), Ymd(2003, 6, 9)));
    const TPoint back = Cal->ClientToScreen(Where(Ymd(2003, 6, 2)));
    InputMouseMove(back);
    InputMouseButton(0, false, back);
    Ui.RunUntilIdle();
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 2), Ymd(2003, 6, 5)));
}

// The mouse over days past the maximum reports nothing.
TEST_F(MonthCalendar, NoMouseMoveIsToldOverDaysOutsideTheLimits) {
    Cal->SetMaxDate(Ymd(2003, 6, 20));
    std::vector<int> days;
    Cal->OnMouseMove = [&](TObject*, TShiftState, int, int, int, int Day, int) { days.push_back(Day); };
    Ui.MoveTo(Cal->ClientToScreen(Where(Ymd(2003, 6, 16))));
    Ui.RunUntilIdle();
    Ui.MoveTo(Cal->ClientToScreen(Where(Ymd(2003, 6, 25))));
    Ui.RunUntilIdle();
    EXPECT_EQ(days, std::vector<int>{16});
}

// With multi-selection, Shift and the right arrow stretch the range up to
// the maximum day and no further: the days after it are not the user's to pick.
TEST_F(MonthCalendar, ShiftAndTheRightArrowStretchARangeNoFurtherThanTheMaximumDay) {
    Cal->SetOptions(TwwMonthOptions{mdoDayState, mdoMultiSelect});
    Cal->SetMaxDate(Ymd(2003, 6, 20));
    Ui.RunUntilIdle();
    Click(Where(Ymd(2003, 6, 18)));
    Keys("{S+Right}{S+Right}{S+Right}{S+Right}");
    EXPECT_EQ(Range(), std::pair(Ymd(2003, 6, 18), Ymd(2003, 6, 20)));
    EXPECT_EQ(Cal->SelectionEnd(), Ymd(2003, 6, 20));
}

// The form writes the border only when it is not the calendar's own (none),
// and reads back a single border: a form file keeps the frame it was given.
TEST_F(MonthCalendar, TheFormKeepsTheBorderStyle) {
    auto* Framed = Beside("Framed");
    Framed->SetBorderStyle(bsSingle);
    const AnsiString Text = WriteComponentToText(Form);
    EXPECT_EQ(PlainObject(Text, "Framed").find("BorderStyle"), AnsiString::npos) << Text;
    EXPECT_NE(Text.find("BorderStyle = bsSingle", Text.find("object Framed")), AnsiString::npos) << Text;

    ReadBack(Text, [](TForm& Again) {
        auto* ReadPlain = dynamic_cast<TwwMonthCalendar*>(Again.FindComponent("Plain"));
        auto* ReadFramed = dynamic_cast<TwwMonthCalendar*>(Again.FindComponent("Framed"));
        ASSERT_NE(ReadPlain, nullptr);
        ASSERT_NE(ReadFramed, nullptr);
        EXPECT_EQ(ReadPlain->BorderStyle(), bsNone);
        EXPECT_EQ(ReadFramed->BorderStyle(), bsSingle);
    });
}

// A calendar in its own colours writes none of them; every colour changed away
// from its own one is written and read back.
TEST_F(MonthCalendar, TheFormKeepsTheColoursThatDifferFromTheCalendarsOwn) {
    TwwDateTimeColors* C = Beside("Tinted")->CalColors();
    C->SetTextColor(clWindow);
    C->SetTitleBackColor(clWindow);
    C->SetTitleTextColor(clWindow);
    C->SetMonthBackColor(clWindow);
    C->SetTrailingTextColor(clWindow);
    const AnsiString Text = WriteComponentToText(Form);
    EXPECT_EQ(PlainObject(Text, "Tinted").find("CalColors"), AnsiString::npos) << Text;

    ReadBack(Text, [&](TForm& Again) {
        auto* Read = dynamic_cast<TwwMonthCalendar*>(Again.FindComponent("Tinted"));
        ASSERT_NE(Read, nullptr);
        const TwwDateTimeColors* R = Read->CalColors();
        EXPECT_EQ(R->TextColor(), clWindow) << Text;
        EXPECT_EQ(R->TitleBackColor(), clWindow) << Text;
        EXPECT_EQ(R->TitleTextColor(), clWindow) << Text;
        EXPECT_EQ(R->MonthBackColor(), clWindow) << Text;
        EXPECT_EQ(R->TrailingTextColor(), clWindow) << Text;
    });
}

// With two months in view, the month menu of the second title keeps that title's year.
TEST_F(MonthCalendar, TheMonthMenuOfTheSecondTitleKeepsItsYear) {
    Cal->SetDate(Ymd(2003, 12, 12));
    Cal->SetWidth(Cal->Width() * 2 + 20);
    Ui.RunUntilIdle();
    TPoint second(-1, -1);
    for (int y = 0; y < Cal->Height() && second.x < 0; y += 2)
        for (int x = Cal->Width() - 1; x >= 0 && second.x < 0; x -= 2) {
            TMCHitTestInfo info;
            info.pt = TPoint(x, y);
            if (static_cast<unsigned>(SendMessage(Cal->Handle(), MCM_HITTEST, 0, PointerToLParam(&info))) ==
                MCHT_TITLEMONTH)
                second = info.pt;
        }
    ASSERT_GE(second.x, Cal->Width() / 2);
    Ui.Click(Cal->ClientToScreen(second));
    PlayKeys(Ui, "{Up}{Up}{Enter}");  // from the bottom: noviembre
    Ui.RunUntilIdle();
    EXPECT_EQ(DateOf(Cal->Date()), Ymd(2004, 11, 12));
}
