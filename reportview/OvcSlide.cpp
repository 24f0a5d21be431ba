/*
 * Draws a slider and turns mouse, key and wheel input into a position. The static geometry
 * functions convert between positions and pixels, measured from the low end of the bar, and know
 * nothing of the control. User input ends in SetPosition, which snaps, clamps, repaints and fires
 * OnChange. Paint works out the thumb rectangle and stores it, and the mouse handlers test presses
 * against that stored rectangle, so they follow what was last drawn.
 */
#include "reportview/OvcSlide.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Messages.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_ENUM(TOvcSliderOrientation, "soHorizontal", "soVertical")
ZELMOR_IMPLEMENT_CLASS(TOvcCustomSlider, TOvcCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TOvcSlider, TOvcCustomSlider)

namespace {
// The nearest integer, halves to the even one.
double Nearest(double Value) { return std::nearbyint(Value); }
}  // namespace

// --- geometry ---

int TOvcSliderGeometry::ThumbLength(int L) {
    // For L = 150 this gives 12, made odd to 13, so that the thumb has a true middle pixel for its
    // centre line. For L = 5 the minimum of 7 is cut back to 5.
    int t = static_cast<int>(std::trunc(0.08 * L));
    if (t % 2 == 0) ++t;
    t = std::max(t, 7);
    // A bar shorter than the smallest thumb is all thumb.
    return std::max(std::min(t, L), 0);
}

int TOvcSliderGeometry::ThumbOffset(double Position, double Min, double Max, int L, int T) {
    // With L = 150 and T = 13 the travel is 136, so position 5 in 0..10 puts the edge at 68. The
    // clamp below covers a position that lies outside Min..Max.
    int travel = L - T - 1;
    if (travel <= 0 || Max - Min <= 0) return 0;
    double d = Nearest((Position - Min) / (Max - Min) * travel);
    return static_cast<int>(std::clamp(d, 0.0, double(L - T)));
}

double TOvcSliderGeometry::DragPosition(int X, double Min, double Max, double Step, int L, int T) {
    // The inverse of ThumbOffset. With L = 150, T = 13, range 0..10 and Step 1, X = 70 gives about
    // 5.15 and so 5. Snapping counts multiples from zero, not from Min, so the result can fall
    // outside the range; SetPosition clamps it.
    X = std::clamp(X, 0, std::max(L - T, 0));
    int travel = L - T - 1;
    if (travel <= 0 || Max - Min <= 0 || Step == 0) return Min;
    return Step * Nearest((Min + (Max - Min) / travel * X) / Step);
}

std::vector<int> TOvcSliderGeometry::Marks(double Min, double Max, double Step, int L, int T,
                                           int MinMarkSpacing) {
    std::vector<int> marks;
    if (Step <= 0 || Max - Min <= 0 || MinMarkSpacing < 1) return marks;
    double steps = std::trunc((Max - Min) / Step);
    // How many marks fit at the minimum spacing: for L = 150, T = 13 and spacing 5 it is 28. Ten
    // steps fit and get a mark each; a hundred do not, and the marks then run 6, 11, 16 up to 141,
    // whatever the step values are.
    int fit = (L - T / 2) / MinMarkSpacing;
    if (fit < steps) {
        for (int i = 0; i < fit; ++i) marks.push_back(T / 2 + i * MinMarkSpacing);
        return marks;
    }
    int travel = std::max(L - T - 1, 0);
    // The values are counted, not summed: a step that the values absorb (Min
    // 1e17, Step 1) would never move a sum on. The count stops one past the
    // whole steps, where the sum's rounding may still have given a mark.
    for (int i = 0; i <= int(steps) + 1; ++i) {
        double v = Min + i * Step;
        // The half step of slack keeps the mark at Max when rounding puts its value slightly
        // above. For 0..10 by 1, the value 11 exceeds 10.5 and ends the loop after eleven marks.
        if (v > Max + Step / 2) break;
        // Half a thumb is added so that a mark lines up with the centre line of a thumb standing
        // at that value.
        marks.push_back(static_cast<int>(Nearest((v - Min) / (Max - Min) * travel)) + T / 2);
    }
    return marks;
}

// --- the control ---

TOvcCustomSlider::TOvcCustomSlider(TComponent* AOwner) : TOvcCustomSlider(AOwner, false) {}

TOvcCustomSlider::TOvcCustomSlider(TComponent* AOwner, bool AsPopup)
    : TOvcCustomControl(AOwner), FPopup(AsPopup) {
    SetColor(clWindow);
    SetTabStop(false);
    SetBounds(Left(), Top(), 150, 20);
}

TOvcCustomSlider::~TOvcCustomSlider() = default;

int TOvcCustomSlider::BarLength() const {
    return FOrientation == TOvcSliderOrientation::soHorizontal ? ClientWidth() : ClientHeight();
}

void TOvcCustomSlider::DoOnChange() {
    if (OnChange) OnChange(this);
}

void TOvcCustomSlider::SetPosition(double Value) {
    if (Value == FPosition) return;
    // Clamping follows snapping because a multiple of the step may lie outside the range: with Min
    // 1 and Step 2, the value 1 snaps to 0 and is brought back to 1. The position can therefore be
    // a bound that is no multiple of the step.
    double p = FStep * Nearest(Value / FStep);
    if (p > FMax) p = FMax;
    if (p < FMin) p = FMin;
    FPosition = p;
    Invalidate();
    DoOnChange();
}

void TOvcCustomSlider::SetRangeHi(double Value) {
    if (Value == FMax) return;
    // The check is off during loading because the bounds arrive one at a time. A stored range of
    // -10..-5 sets Max to -5 while Min is still 0.
    if (Value <= FMin && !ComponentState().Contains(csLoading)) throw EOvcException(GetRvLibStr(30336));
    FMax = Value;
    Invalidate();
}

void TOvcCustomSlider::SetRangeLo(double Value) {
    if (Value == FMin) return;
    if (Value >= FMax && !ComponentState().Contains(csLoading)) throw EOvcException(GetRvLibStr(30336));
    FMin = Value;
    Invalidate();
}

void TOvcCustomSlider::SetStep(double Value) {
    // SetPosition divides by the step, so a zero must not be stored.
    FStep = Value == 0 ? 1 : Value;
    Invalidate();
}

void TOvcCustomSlider::SetOrientation(TOvcSliderOrientation Value) {
    if (Value == FOrientation) return;
    FOrientation = Value;
    // Swapping width and height turns the bar in place. During loading the size is left alone, or
    // the swap would turn the bounds being read.
    if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TOvcCustomSlider::SetDrawMarks(bool Value) {
    FDrawMarks = Value;
    Invalidate();
}

void TOvcCustomSlider::SetMarkColor(TColor Value) {
    FMarkColor = Value;
    Invalidate();
}

void TOvcCustomSlider::SetMinMarkSpacing(int Value) {
    if (Value < 1) return;
    FMinMarkSpacing = Value;
    Invalidate();
}

void TOvcCustomSlider::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border is a window style chosen in CreateParams, so an existing window has to be made
    // anew.
    if (HandleAllocated()) RecreateWnd();
}

void TOvcCustomSlider::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TOvcCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (HandleAllocated()) Invalidate();
}

void TOvcCustomSlider::CreateParams(TCreateParams& Params) {
    TOvcCustomControl::CreateParams(Params);
    if (FPopup) {
        // The style is assigned, not added to, which drops the child style and whatever else the
        // base class set. The early return means BorderStyle has no effect on a popup.
        Params.Style = WS_POPUP | WS_BORDER;
        Params.WindowClass.Style |= CS_SAVEBITS;
        return;
    }
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
    // Double clicks come as two single ones.
    Params.WindowClass.Style &= ~UINT(CS_DBLCLKS);
}

void TOvcCustomSlider::CMCtl3DChanged(TMessage& Message) {
    TOvcCustomControl::CMCtl3DChanged(Message);
    // Ctl3D only decides which kind of single border is used, so without a border the window can
    // stay.
    if (FBorderStyle == bsSingle && HandleAllocated()) RecreateWnd();
}

void TOvcCustomSlider::Paint() {
    int w = ClientWidth(), h = ClientHeight();
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    // The bitmap is kept between paints and resized only when the client size has changed.
    if (FBitmap->Width() != w || FBitmap->Height() != h) FBitmap->SetSize(w, h);
    TCanvas* c = FBitmap->Canvas();
    int l = BarLength();
    int t = TOvcSliderGeometry::ThumbLength(l);
    c->Brush()->SetColor(Color());
    c->FillRect(TRect(0, 0, w, h));
    int d = TOvcSliderGeometry::ThumbOffset(FPosition, FMin, FMax, l, t);
    // The thumb takes the half of the bar away from the marks. In a vertical slider the offset
    // counts up from the bottom, so higher values stand higher.
    if (FOrientation == TOvcSliderOrientation::soHorizontal) FThumbRect = TRect(d, h / 2, d + t, h);
    else FThumbRect = TRect(w / 2, h - d - t, w, h - d);
    TRect thumb = FThumbRect;
    c->DrawFrameControl(thumb, DFC_BUTTON, DFCS_BUTTONPUSH | (FDragging ? uint32_t(DFCS_PUSHED) : 0u));
    c->Pen()->SetColor(FMarkColor);
    const TRect& r = FThumbRect;
    if (FOrientation == TOvcSliderOrientation::soHorizontal) {
        int x = r.Left + t / 2;
        c->MoveTo(x, r.Top);
        c->LineTo(x, (r.Top + r.Bottom) / 2);
    } else {
        int y = r.Top + t / 2;
        c->MoveTo(r.Left, y);
        c->LineTo((r.Left + r.Right) / 2, y);
    }
    if (FDrawMarks)
        for (int m : TOvcSliderGeometry::Marks(FMin, FMax, FStep, l, t, FMinMarkSpacing)) {
            if (FOrientation == TOvcSliderOrientation::soHorizontal) {
                c->MoveTo(m, 0);
                c->LineTo(m, h / 4);
            } else {
                // Marks are measured from the low end, so a vertical bar flips them: mark 0 falls
                // on the bottom row, h - 1.
                c->MoveTo(0, h - 1 - m);
                c->LineTo(w / 4, h - 1 - m);
            }
        }
    if (Focused()) c->DrawFocusRect(TRect(r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3));
    // The finished picture reaches the screen in one copy, so the steps of drawing it do not
    // flicker.
    Canvas()->Draw(0, 0, FBitmap.get());
}

// Stepping past an end is harmless, as SetPosition clamps: from 10 with Max 10 and Step 1, 11
// becomes 10.
void TOvcCustomSlider::StepBy(int Direction) { SetPosition(FPosition + Direction * FStep); }

void TOvcCustomSlider::KeyDown(WORD& Key, TShiftState Shift) {
    TOvcCustomControl::KeyDown(Key, Shift);
    // Combinations with Shift, Ctrl or Alt do not move the thumb; they have only gone through the
    // base class.
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    switch (Key) {
    case VK_END: SetPosition(FMax); break;
    case VK_HOME: SetPosition(FMin); break;
    case VK_LEFT:
        if (FOrientation == TOvcSliderOrientation::soHorizontal) StepBy(-1);
        break;
    case VK_RIGHT:
        if (FOrientation == TOvcSliderOrientation::soHorizontal) StepBy(1);
        break;
    case VK_UP:
        if (FOrientation == TOvcSliderOrientation::soVertical) StepBy(1);
        break;
    case VK_DOWN:
        if (FOrientation == TOvcSliderOrientation::soVertical) StepBy(-1);
        break;
    default: break;
    }
}

void TOvcCustomSlider::KeyPress(char& Key) {
    TOvcCustomControl::KeyPress(Key);
    // Handled as characters, not key codes, so a plus typed with Shift works although KeyDown
    // ignores shifted keys.
    if (Key == '+') StepBy(1);
    else if (Key == '-') StepBy(-1);
}

void TOvcCustomSlider::DoOnMouseWheel(TShiftState Shift, uint16_t Delta, uint16_t XPos, uint16_t YPos) {
    TOvcCustomControl::DoOnMouseWheel(Shift, Delta, XPos, YPos);
    // The wheel delta is a signed value carried in an unsigned word: -120 arrives as 65416, and
    // without the cast every turn would count as upward. The size of the delta is ignored, so each
    // message moves one step.
    StepBy(static_cast<int16_t>(Delta) < 0 ? -1 : 1);
}

void TOvcCustomSlider::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FPopup && CanFocus()) SetFocus();
    TOvcCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (PtInRect(FThumbRect, TPoint(X, Y))) {
        FDragging = true;
        // The distance from the thumb's low edge to the pointer. MouseMove subtracts it, so the
        // thumb does not jump to the pointer: with the edge at 68, a press at 72 stores 4, and a
        // move to 74 asks for edge 70.
        FDragOffset =
            FOrientation == TOvcSliderOrientation::soHorizontal ? X - FThumbRect.Left : FThumbRect.Bottom - Y;
        Invalidate();
        return;
    }
    // Towards the press along the bar; a press across from the thumb (above a
    // horizontal one, beside a vertical one) is neither way and moves nothing.
    if (FOrientation == TOvcSliderOrientation::soHorizontal) {
        // Right and Bottom lie just outside the rectangle, as in PtInRect, hence the equality here
        // and for Bottom below.
        if (X >= FThumbRect.Right) StepBy(1);
        else if (X < FThumbRect.Left) StepBy(-1);
    } else if (Y < FThumbRect.Top) StepBy(1);
    else if (Y >= FThumbRect.Bottom) StepBy(-1);
}

void TOvcCustomSlider::MouseMove(TShiftState Shift, int X, int Y) {
    TOvcCustomControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    int l = BarLength();
    int t = TOvcSliderGeometry::ThumbLength(l);
    int edge = FOrientation == TOvcSliderOrientation::soHorizontal ? X - FDragOffset
                                                                   : ClientHeight() - Y - FDragOffset;
    SetPosition(TOvcSliderGeometry::DragPosition(edge, FMin, FMax, FStep, l, t));
}

void TOvcCustomSlider::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOvcCustomControl::MouseUp(Button, Shift, X, Y);
    if (FDragging) {
        FDragging = false;
        Invalidate();
    }
}

void TOvcCustomSlider::DoExit() {
    // Losing the focus ends a drag, or later mouse moves would go on changing the position.
    FDragging = false;
    TOvcCustomControl::DoExit();
}

void TOvcCustomSlider::WMGetDlgCode(TMessage& Message) {
    // A popup asks for all keys, so that Enter, Esc and Tab also reach it instead of being taken
    // by dialog handling.
    Message.Result =
        FPopup ? DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS : DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TOvcCustomSlider::WMSetFocus(TMessage& Message) {
    TOvcCustomControl::WMSetFocus(Message);
    // Paint draws the focus rectangle only while the control is focused, so gaining or losing the
    // focus needs a repaint.
    Invalidate();
}

void TOvcCustomSlider::WMKillFocus(TMessage& Message) {
    TOvcCustomControl::WMKillFocus(Message);
    Invalidate();
}

void TOvcSlider::DescribeProperties(TPropertyTable& T) {
    using S = TOvcCustomSlider;
    TControl::PublishStandard(
        T, {"Align",     "Color",     "Ctl3D",      "Enabled", "ParentColor", "ParentCtl3D", "ParentShowHint",
            "PopupMenu", "ShowHint",  "TabOrder",   "TabStop", "Visible",     "OnClick",     "OnEnter",
            "OnExit",    "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    T.Property("BorderStyle", &S::BorderStyle, &S::SetBorderStyle).NoDefault();
    T.Property("DrawMarks", &S::DrawMarks, &S::SetDrawMarks).NoDefault();
    // The default has to match the initial value of FMarkColor.
    T.Property("MarkColor", &S::MarkColor, &S::SetMarkColor).OfType(ColorTypeInfo()).Default(clBtnText);
    // The range, like the step, comes before the position, which is clamped to the bounds in force
    // when it is set.
    T.Property("Max", &S::Max, &S::SetRangeHi).NoDefault();
    T.Property("Min", &S::Min, &S::SetRangeLo).NoDefault();
    T.Property("Orientation", &S::Orientation, &S::SetOrientation).NoDefault();
    // The step before the position: a position read is snapped to the step in force.
    T.Property("Step", &S::Step, &S::SetStep).NoDefault();
    T.Property("Position", &S::Position, &S::SetPosition).NoDefault();
    T.PropertyOf<S>(
        "LabelInfo", [](S& C) { return C.LabelInfo(); }, [](S& C, TOvcLabelInfo* I) { C.SetLabelInfo(I); });
    T.Property("About", &S::About, &S::SetAbout);
    T.Event("OnChange", &S::OnChange);
    T.PropertyOf<S>(
        "AfterEnter", [](S& C) -> const TNotifyEvent& { return C.AfterEnter; },
        [](S& C, TNotifyEvent V) { C.AfterEnter = std::move(V); });
    T.PropertyOf<S>(
        "AfterExit", [](S& C) -> const TNotifyEvent& { return C.AfterExit; },
        [](S& C, TNotifyEvent V) { C.AfterExit = std::move(V); });
}
