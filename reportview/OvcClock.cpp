/*
 * Draws an analog clock that shows either the time of day or the time elapsed since it was
 * started. Activating it adds a trigger to the controller's timer pool; each trigger calls Tick,
 * which works out the time by the mode and gives it to SetTime. SetTime raises the hour, minute
 * and second events and invalidates the control, and Paint then draws face, marks and hands into
 * an off-screen picture before copying it to the window. FTrigger and FPool belong together: they
 * are set when the trigger is added and cleared when it goes. The elapsed values are read from the
 * pool on request and keep their last reading once the trigger is stopped.
 */
#include "reportview/OvcClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/gfx/Region.h"
#include "platform/rtl/Clock.h"
#include "reportview/OvcExcpt.h"

ZELMOR_IMPLEMENT_ENUM(TOvcClockMode, "cmClock", "cmTimer")
ZELMOR_IMPLEMENT_CLASS(TOvcHandOptions, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TOvcCustomClock, TOvcCustomControlEx)
ZELMOR_IMPLEMENT_COMPONENT(TOvcClock, TOvcCustomClock)

namespace {

// Halves go to the even neighbour, as the clock's drawing has always rounded.
int RoundToInt(double Value) { return static_cast<int>(std::nearbyint(Value)); }

double Radians(int Degrees) { return Degrees * std::numbers::pi / 180.0; }

// The angle of a hand or mark at Value (0 to 59 around the face), in degrees.
int AngleOf(double Value) { return (RoundToInt(Value * 6) + 90) % 360; }

}  // namespace

// Whole days go to the integer part and the rest of the day to the fraction; milliseconds are
// dropped. 90061000 gives 90061 seconds, so 1 day and a remainder of 3661, which is 01:01:01.
TDateTime OvcMSecsToDateTime(int64_t MSecs) {
    int64_t s = MSecs / 1000;
    int64_t days = s / 86400, r = s % 86400;
    return EncodeTime(static_cast<int>(r / 3600), static_cast<int>(r % 3600 / 60), static_cast<int>(r % 60),
                      0) +
           static_cast<double>(days);
}

// --- hand options ---

void TOvcHandOptions::DescribeProperties(TPropertyTable& T) {
    using H = TOvcHandOptions;
    T.Property("HourHandColor", &H::HourHandColor, &H::SetHourHandColor).OfType(ColorTypeInfo());
    T.Property("HourHandLength", &H::HourHandLength, &H::SetHourHandLength).NoDefault();
    T.Property("HourHandWidth", &H::HourHandWidth, &H::SetHourHandWidth).NoDefault();
    T.Property("MinuteHandColor", &H::MinuteHandColor, &H::SetMinuteHandColor).OfType(ColorTypeInfo());
    T.Property("MinuteHandLength", &H::MinuteHandLength, &H::SetMinuteHandLength).NoDefault();
    T.Property("MinuteHandWidth", &H::MinuteHandWidth, &H::SetMinuteHandWidth).NoDefault();
    T.Property("SecondHandColor", &H::SecondHandColor, &H::SetSecondHandColor).OfType(ColorTypeInfo());
    T.Property("SecondHandLength", &H::SecondHandLength, &H::SetSecondHandLength).NoDefault();
    T.Property("SecondHandWidth", &H::SecondHandWidth, &H::SetSecondHandWidth).NoDefault();
    T.Property("ShowSecondHand", &H::ShowSecondHand, &H::SetShowSecondHand).NoDefault();
    T.Property("SolidHands", &H::SolidHands, &H::SetSolidHands).NoDefault();
}

void TOvcHandOptions::Assign(TPersistent* Source) {
    auto* from = dynamic_cast<TOvcHandOptions*>(Source);
    // A source of another class, or none, is left to the base class.
    if (!from) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly so that OnChange is raised once, at the end, rather than for
    // each value. OnChange itself is not copied, so this object keeps its own listener.
    FHourHandColor = from->FHourHandColor;
    FHourHandLength = from->FHourHandLength;
    FHourHandWidth = from->FHourHandWidth;
    FMinuteHandColor = from->FMinuteHandColor;
    FMinuteHandLength = from->FMinuteHandLength;
    FMinuteHandWidth = from->FMinuteHandWidth;
    FSecondHandColor = from->FSecondHandColor;
    FSecondHandLength = from->FSecondHandLength;
    FSecondHandWidth = from->FSecondHandWidth;
    FShowSecondHand = from->FShowSecondHand;
    FSolidHands = from->FSolidHands;
    if (OnChange) OnChange(this);
}

// --- the clock ---

TOvcCustomClock::TOvcCustomClock(TComponent* AOwner)
    : TOvcCustomControlEx(AOwner), FClockFace(std::make_unique<TBitmap>()),
      FHandOptions(std::make_unique<TOvcHandOptions>()), FPicture(std::make_unique<TBitmap>()) {
    // A change to a hand only needs a repaint, since PaintFace reads the options afresh each time.
    FHandOptions->OnChange = [this](TObject*) { Invalidate(); };
    // Also sizes FPicture, which the initializer list has already made.
    SetBounds(Left(), Top(), 150, 150);
}

TOvcCustomClock::~TOvcCustomClock() = default;

void TOvcCustomClock::BeforeDestruction() {
    // The pool's callback captures this object, so the trigger must be gone before destruction
    // begins.
    StopTrigger();
    FActive = false;
    TOvcCustomControlEx::BeforeDestruction();
}

// FActive is left unchanged, which lets SetController move a running clock from one pool to
// another.
void TOvcCustomClock::StopTrigger() {
    if (FTrigger >= 0 && FPool) {
        // The elapsed time can be read only while the trigger exists, so a last reading is taken
        // before it is removed.
        UpdateElapsed();
        FPool->Remove(FTrigger);
    }
    FTrigger = -1;
    FPool = nullptr;
}

void TOvcCustomClock::SetActive(bool Value) {
    // While the component is being read its controller may not be set yet, so the flag is only
    // stored and Loaded does the starting.
    if (ComponentState().Contains(csLoading)) {
        FActive = Value;
        return;
    }
    if (Value == FActive) return;
    if (Value) {
        // Checked before anything is changed, so after the exception the clock is still inactive.
        if (!Controller()) throw ENoControllerAssigned();
        if (FTrigger < 0) {
            FPool = Controller()->TimerPool();
            FTrigger = FPool->Add([this](TObject* S, int32_t H, uint32_t I, int32_t E) { Tick(S, H, I, E); },
                                  TickInterval);
        }
        FActive = true;
        // Written directly and not through SetTime, so starting raises no change events. A timer
        // starts from zero.
        FTime = FClockMode == cmTimer ? TDateTime(0) : Clock().Now();
    } else {
        StopTrigger();
        FActive = false;
    }
    Invalidate();
}

void TOvcCustomClock::SetController(TOvcController* Value) {
    if (Value == Controller()) return;
    // A running clock keeps its trigger in the pool of its controller.
    bool running = FActive && FTrigger >= 0;
    // The handle in FTrigger is meaningful only to the pool that gave it, so it is returned there
    // before the controller changes.
    if (running) StopTrigger();
    TOvcCustomControlEx::SetController(Value);
    if (running && Value) {
        FPool = Value->TimerPool();
        FTrigger = FPool->Add([this](TObject* S, int32_t H, uint32_t I, int32_t E) { Tick(S, H, I, E); },
                              TickInterval);
    }
}

void TOvcCustomClock::Notification(TComponent* AComponent, TOperation Operation) {
    // The controller goes with its pool, and the trigger with it.
    if (Operation == opRemove && AComponent == Controller()) {
        // Only the fields are cleared; Remove is not called on a pool that is going away. The
        // elapsed values stay as last read.
        FTrigger = -1;
        FPool = nullptr;
    }
    TOvcCustomControlEx::Notification(AComponent, Operation);
}

void TOvcCustomClock::Loaded() {
    // The base class ends the loading state; before that SetActive would merely store the flag
    // again.
    TOvcCustomControlEx::Loaded();
    // A clock streamed active starts now.
    bool streamed = FActive;
    // SetActive ignores a value equal to FActive, so the flag is lowered first to make it do the
    // start. A clock streamed active without a controller raises ENoControllerAssigned here.
    FActive = false;
    SetActive(streamed);
}

// The pool's elapsed milliseconds are the time shown in timer mode; in clock mode they are ignored
// and the system time is read, so late triggers add up to no error.
void TOvcCustomClock::Tick(TObject*, int32_t, uint32_t, int32_t ElapsedTime) {
    SetTime(FClockMode == cmTimer ? OvcMSecsToDateTime(ElapsedTime) : ClockModeTime(Clock().Now()));
}

// Shifts the time of day by both offsets and drops the date. At 10:10 with a minute offset of -30,
// m is -20, carry is -79 / 60 = -1 and minute becomes 40, so the result is 9:40.
TDateTime TOvcCustomClock::ClockModeTime(TDateTime Now) const {
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(Now, hour, minute, second, msec);
    int m = minute + FMinuteOffset;
    // The hours m runs past 0 to 59, one less when it is negative.
    int carry = m >= 0 ? m / 60 : (m - 59) / 60;
    minute = m - carry * 60;
    hour += FTimeOffset + carry;
    // One correction is enough because the setters limit the offsets: the hour lies between 0 - 12
    // - 1 = -13 and 23 + 12 + 1 = 36.
    if (hour > 23) hour -= 24;
    if (hour < 0) hour += 24;
    return EncodeTime(hour, minute, second, msec);
}

void TOvcCustomClock::SetTime(TDateTime Value) {
    int oh = 0, om = 0, os = 0, oms = 0, h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(FTime, oh, om, os, oms);
    DecodeTime(Value, h, m, s, ms);
    // Times within the same second are dropped, which avoids needless repaints when triggers come
    // more often than once a second. The date takes no part in the comparison.
    if (h == oh && m == om && s == os) return;
    // Stored before the events, so their handlers already read the new time. From 10:59:59 to
    // 11:00:00 all three are raised, the hour first.
    FTime = Value;
    if (h != FLastHour) {
        FLastHour = h;
        if (OnHourChange) OnHourChange(this);
    }
    if (m != FLastMinute) {
        FLastMinute = m;
        if (OnMinuteChange) OnMinuteChange(this);
    }
    if (s != FLastSecond) {
        FLastSecond = s;
        if (OnSecondChange) OnSecondChange(this);
    }
    Invalidate();
}

// Splits the trigger's running time into days, hours, minutes and seconds; FSecondsTotal is the
// whole span in seconds. 90061000 ms gives 1, 1, 1 and 1, with a total of 90061. Without a trigger
// the last values stay.
void TOvcCustomClock::UpdateElapsed() {
    if (FTrigger < 0 || !FPool) return;
    int32_t ms = FPool->ElapsedTriggerTime(FTrigger);
    TDateTime t = OvcMSecsToDateTime(ms);
    int h = 0, m = 0, s = 0, x = 0;
    DecodeTime(t, h, m, s, x);
    FDays = static_cast<int32_t>(std::floor(t));
    FHours = h;
    FMinutes = m;
    FSeconds = s;
    FSecondsTotal = ms / 1000;
}

// Like the other elapsed getters it takes a fresh reading first; on a stopped clock it returns
// what StopTrigger saved.
int32_t TOvcCustomClock::GetElapsedDays() {
    UpdateElapsed();
    return FDays;
}

int32_t TOvcCustomClock::GetElapsedHours() {
    UpdateElapsed();
    return FHours;
}

int32_t TOvcCustomClock::GetElapsedMinutes() {
    UpdateElapsed();
    return FMinutes;
}

int32_t TOvcCustomClock::GetElapsedSeconds() {
    UpdateElapsed();
    return FSeconds;
}

int32_t TOvcCustomClock::GetElapsedSecondsTotal() {
    UpdateElapsed();
    return FSecondsTotal;
}

void TOvcCustomClock::SetClockFace(TBitmap* Value) {
    // Passing nullptr leaves an empty bitmap, not a null pointer, because PaintFace calls Empty on
    // it without a check.
    if (Value) FClockFace->Assign(Value);
    else FClockFace = std::make_unique<TBitmap>();
    Invalidate();
}

void TOvcCustomClock::SetClockMode(TOvcClockMode Value) {
    if (Value == FClockMode) return;
    // The trigger keeps running and FTime stays as it is; the next Tick fills it according to the
    // new mode.
    FClockMode = Value;
    Invalidate();
}

void TOvcCustomClock::SetDrawMarks(bool Value) {
    if (Value == FDrawMarks) return;
    FDrawMarks = Value;
    Invalidate();
}

void TOvcCustomClock::SetTimeOffset(int Value) {
    // Values outside -12 to 12 are ignored. ClockModeTime relies on this limit, and the one below,
    // for its single correction by 24 hours.
    if (Value == FTimeOffset || std::abs(Value) > 12) return;
    FTimeOffset = Value;
    Invalidate();
}

void TOvcCustomClock::SetMinuteOffset(int Value) {
    // With -60 to 60 allowed, minute plus offset lies between -60 and 119, so the carry is -1, 0
    // or 1.
    if (Value == FMinuteOffset || std::abs(Value) > 60) return;
    FMinuteOffset = Value;
    Invalidate();
}

void TOvcCustomClock::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TOvcCustomControlEx::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The off-screen picture follows the control's size; negative sizes are taken as 0.
    if (FPicture) FPicture->SetSize(std::max(Width(), 0), std::max(Height(), 0));
    Invalidate();
}

// Reports the background as erased. Paint covers the whole client area, and erasing it first would
// make the clock flicker at each tick.
void TOvcCustomClock::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Presents the clock to dialogs as a static control, which wants no keyboard input.
void TOvcCustomClock::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_STATIC; }

void TOvcCustomClock::Paint() {
    // The picture must match the control exactly, as PaintFace works out its geometry from Width
    // and Height and not from the picture.
    if (FPicture->Width() != Width() || FPicture->Height() != Height()) FPicture->SetSize(Width(), Height());
    PaintFace(FPicture->Canvas());
    Canvas()->Draw(0, 0, FPicture.get());
}

void TOvcCustomClock::PaintFace(TCanvas* C) {
    const TRect client(0, 0, Width(), Height());
    C->Brush()->SetColor(Color());
    C->FillRect(client);

    if (!FClockFace->Empty()) {
        TRect face = client;
        // Leaves a border of 3 pixels so that the marks stand clear of the face picture.
        if (FDrawMarks) InflateRect(face, -3, -3);
        TRegion round = TRegion::Ellipse(face);
        // The clip to the ellipse must be undone before the marks and hands are drawn, or they
        // would be cut to it as well.
        int saved = C->SaveDC();
        C->SelectClipRgn(&round);
        C->StretchDraw(face, FClockFace.get());
        C->RestoreDC(saved);
    }

    // At least 1, because the hands are scaled by the ratio of these two and a tiny control would
    // otherwise divide by zero.
    const int hw = std::max(client.Width() / 2, 1), hh = std::max(client.Height() / 2, 1);
    if (FDrawMarks) {
        const TColor silver = RGB(192, 192, 192), grey = RGB(128, 128, 128), white = RGB(255, 255, 255);
        const TColor blue = RGB(0, 0, 255), black = RGB(0, 0, 0);
        for (int i = 0; i < 60; ++i) {
            // Angles are measured so that 0 on the dial is 90 degrees and 15 is 180. Mark 0 thus
            // falls at x = hw near the top edge, and mark 15 at 1.98 * hw near the right edge.
            // Separate half widths put the marks on an ellipse when the control is not square.
            const double a = Radians(AngleOf(i));
            const int x = RoundToInt((1 - std::cos(a) * 0.98) * hw),
                      y = RoundToInt((1 - std::sin(a) * 0.98) * hh);
            const bool hour = i % 5 == 0;
            // A bevelled dot: lit from the top left for minutes, a blue and black stud for hours.
            const TColor up = hour ? blue : grey, down = hour ? black : white;
            C->SetPixel(x, y, hour ? grey : silver);
            C->SetPixel(x, y - 1, up);
            C->SetPixel(x - 1, y, up);
            C->SetPixel(x - 1, y - 1, up);
            C->SetPixel(x, y + 1, down);
            C->SetPixel(x + 1, y, down);
            C->SetPixel(x + 1, y + 1, down);
            // Minute dots leave these two corners open; filling them makes the hour mark a full
            // square of 3 by 3 pixels.
            if (hour) {
                C->SetPixel(x - 1, y + 1, blue);
                C->SetPixel(x + 1, y - 1, black);
            }
        }
    }

    const int cx = hw, cy = hh, radius = std::min(cx, cy);
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(FTime, hour, minute, second, msec);
    const TOvcHandOptions& o = *FHandOptions;

    // The seven points of a hand pointing up, turned to its angle.
    auto hand = [&](double Value, uint8_t Percent, int HandWidth, TColor HandColor, int Hollow) {
        // The percentage refers to the shorter half axis: a radius of 75 and 60 percent give 45,
        // and the widest point then lies at 11 from the centre. Hands narrower than 2 have that
        // point at the centre itself.
        const int length = static_cast<int>(radius * Percent / 100.0);
        const int d = HandWidth >= 2 ? static_cast<int>(length * 0.25) : 0;
        // AngleOf gives 90 for a hand pointing up, so 90 is taken off to get the turn from
        // upright. Value 15 turns by 90 degrees and carries the tip from (0, -45) to (45, 0).
        const double turn = Radians(AngleOf(Value) - 90);
        const double sn = std::sin(turn), cs = std::cos(turn);
        auto place = [&](int Dx, int Dy) {
            // Rotation comes first and stretching second, so the hands follow the same ellipse as
            // the marks. With cx = 100 and cy = 50 a point 25 to the right ends 50 to the right,
            // while its height is unchanged.
            int x = RoundToInt(cs * Dx - sn * Dy), y = RoundToInt(sn * Dx + cs * Dy);
            // A face wider than high (or higher than wide) stretches the shorter axis.
            if (cy < cx) x = RoundToInt(x * double(cx) / cy);
            else y = RoundToInt(y * double(cy) / cx);
            return TPoint(cx + x, cy + y);
        };
        const TPoint centre = place(0, 0), inner = place(0, -d), tip = place(0, -length),
                     left = place(-HandWidth, -d), right = place(HandWidth, -d);
        // One closed path through both halves: passing centre, inner and tip draws the middle
        // line, and returning to centre and tip closes the left and right sides.
        const std::array<TPoint, 7> points{centre, inner, tip, left, centre, right, tip};
        C->Pen()->SetColor(HandColor);
        C->Pen()->SetWidth(1);
        C->Pen()->SetStyle(psSolid);
        C->Brush()->SetColor(o.SolidHands() ? HandColor : Color());
        C->Polygon(points);
        if (!o.SolidHands()) {
            // Two of the four triangles lit, after where the hand points.
            enum { LowerLeft = 1, LowerRight = 2, UpperLeft = 4, UpperRight = 8 };
            C->Brush()->SetColor(clWhite);
            // Bit t of Hollow selects triangle t, so the order here must match the values of the
            // enum above.
            const std::array<std::array<TPoint, 3>, 4> triangles{
                {{centre, inner, left}, {centre, inner, right}, {inner, tip, left}, {inner, tip, right}}};
            for (int t = 0; t < 4; ++t)
                if (Hollow & (1 << t)) C->Polygon(triangles[size_t(t)]);
        }
        C->Brush()->SetColor(Color());
    };
    // Left and right are those of the hand when upright. At 3 its left side faces up and at 9 its
    // right side, so the lit pair changes with the direction. The remainder by 12 treats 15 like
    // 3.
    auto hourLit = [](int Hour) {
        switch (Hour % 12) {
        case 4:
        case 5: return 1 | 2;
        case 6:
        case 7:
        case 8:
        case 9: return 2 | 8;
        case 10:
        case 11: return 4 | 8;
        default: return 4 | 1;
        }
    };
    // The same choice on the scale of 60: the left side up to 15, the lower half to 25, the right
    // side to 50, then the upper half.
    auto valueLit = [](int Value) {
        if (Value < 16) return 4 | 1;
        if (Value <= 25) return 1 | 2;
        if (Value <= 50) return 2 | 8;
        return 4 | 8;
    };
    // The hour hand moves one mark for every 12 minutes by integer division: 10:30 gives 50 + 2 =
    // 52. Afternoon hours run past 59, but AngleOf wraps them, so 15:00 gives 75 and the same
    // angle as 15. The later hands are drawn over the earlier ones.
    hand(minute / 12 + hour * 5, o.HourHandLength(), o.HourHandWidth(), o.HourHandColor(), hourLit(hour));
    hand(minute, o.MinuteHandLength(), o.MinuteHandWidth(), o.MinuteHandColor(), valueLit(minute));
    if (o.ShowSecondHand())
        hand(second, o.SecondHandLength(), o.SecondHandWidth(), o.SecondHandColor(), valueLit(second));

    // Drawn last to cover the point where the hands meet, in the colour of the topmost hand. A
    // radius of 75 gives 3 + 1 = 4.
    const int cap = RoundToInt(radius * 0.04) + 1;
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetColor(o.ShowSecondHand() ? o.SecondHandColor() : o.MinuteHandColor());
    C->Ellipse(cx - cap, cy - cap, cx + cap, cy + cap);
    C->Brush()->SetColor(Color());
}

void TOvcClock::DescribeProperties(TPropertyTable& T) {
    using K = TOvcCustomClock;
    TControl::PublishStandard(T, {"Align", "Color", "PopupMenu", "ShowHint", "Visible", "OnClick",
                                  "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    // Active may be read before Controller without harm, since SetActive only stores the flag
    // during loading.
    T.Property("Active", &K::Active, &K::SetActive).NoDefault();
    T.PropertyOf<K>(
        "Controller", [](K& C) { return C.Controller(); },
        [](K& C, TOvcController* V) { C.SetController(V); });
    T.Property("ClockFace", &K::ClockFace, &K::SetClockFace);
    T.Property("ClockMode", &K::ClockMode, &K::SetClockMode).NoDefault();
    T.Property("DrawMarks", &K::DrawMarks, &K::SetDrawMarks).NoDefault();
    T.Property("HandOptions", &K::HandOptions, &K::SetHandOptions);
    T.PropertyOf<K>(
        "LabelInfo", [](K& C) { return C.LabelInfo(); }, [](K& C, TOvcLabelInfo* I) { C.SetLabelInfo(I); });
    T.Property("MinuteOffset", &K::MinuteOffset, &K::SetMinuteOffset).NoDefault();
    T.Property("TimeOffset", &K::TimeOffset, &K::SetTimeOffset).NoDefault();
    T.Event("OnHourChange", &K::OnHourChange);
    T.Event("OnMinuteChange", &K::OnMinuteChange);
    T.Event("OnSecondChange", &K::OnSecondChange);
}
