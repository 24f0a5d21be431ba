/*
 * Implements a pair of arrow buttons in one control and a number edit that carries such a pair
 * inside its right edge. A mouse press starts a timer that repeats the click, and a release, a
 * cancelled mode or the destructor stops it through StopRepeat. Clicks leave the button through
 * Fire and its events; the edit hooks these to its own UpClick and DownClick, where the arrow keys
 * arrive too. Each step reads the text as a number, adds the increment and writes it back through
 * CheckValue, so the text itself is the stored value.
 */
#include "platform/ui/Spin.h"

#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Sound.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_COMPONENT(TCSpinButton, TCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TCSpinEdit, TCustomEdit)

namespace {
constexpr uintptr_t RepeatTimerId = 1;
constexpr int NoButton = 0, UpButton = 1, DownButton = 2;
}  // namespace

// ---------------------------------------------------------------------------
// TCSpinButton
// ---------------------------------------------------------------------------

TCSpinButton::TCSpinButton(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Exclude(csSetCaption);
    FControlStyle.Include(csCaptureMouse);
    SetBounds(FLeft, FTop, 20, 25);
}

// The timer's callback holds this object, so the timer must be gone before the object is.
TCSpinButton::~TCSpinButton() { StopRepeat(); }

void TCSpinButton::DescribeProperties(TPropertyTable& T) {
    TControl::PublishStandard(T, {"Align", "Ctl3D", "DragCursor", "DragMode", "Enabled", "ParentCtl3D",
                                  "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                                  "OnEnter", "OnExit"});
    using B = TCSpinButton;
    T.Property("FocusControl", &B::FocusControl, &B::SetFocusControl);
    T.Event("OnDownClick", &B::OnDownClick);
    T.Event("OnUpClick", &B::OnUpClick);
}

// The free notification lets Notification clear the pointer when the other control is destroyed
// first; the old control's is withdrawn before the pointer moves on.
void TCSpinButton::SetFocusControl(TWinControl* Value) {
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// The split must match the one in Paint. With a height of 25 the half is 12: rows 0 to 11 are the
// up arrow, rows 12 to 24 the down arrow.
int TCSpinButton::ButtonAt(int X, int Y) const {
    if (X < 0 || X >= Width() || Y < 0 || Y >= Height()) return NoButton;
    return Y < Height() / 2 ? UpButton : DownButton;
}

void TCSpinButton::Paint() {
    int Half = Height() / 2;
    const TRect Rects[2] = {TRect(0, 0, Width(), Half), TRect(0, Half, Width(), Height())};
    for (int I = 0; I < 2; ++I) {
        int Which = I == 0 ? UpButton : DownButton;
        uint32_t State = (I == 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) |
                         (Pressed() == Which ? DFCS_PUSHED : 0u) | (Enabled() ? 0u : DFCS_INACTIVE);
        TRect R = Rects[I];
        Canvas()->DrawFrameControl(R, DFC_SCROLL, State);
    }
}

void TCSpinButton::Fire(int Which) {
    FLastPressed = Which;
    if (Which == UpButton) UpClick();
    else DownClick();
}

void TCSpinButton::UpClick() {
    if (Assigned(OnUpClick)) OnUpClick(this);
}

void TCSpinButton::DownClick() {
    if (Assigned(OnDownClick)) OnDownClick(this);
}

void TCSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    FPressed = ButtonAt(X, Y);
    FInside = FPressed != NoButton;
    if (!FPressed) return;
    FLastPressed = FPressed;
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() &&
        GetFocus() != FFocusControl->Handle())
        FFocusControl->SetFocus();
    else if (TabStop() && GetFocus() != Handle() && CanFocus()) SetFocus();
    Invalidate();
    // Held down, the arrow clicks again: first after the long pause, then
    // after the short one.
    FRepeating = false;
    StartRepeat(InitRepeatPause);
}

void TCSpinButton::StartRepeat(UINT Pause) {
    SetTimer(Handle(), RepeatTimerId, Pause, [this](HWND, UINT, uintptr_t, DWORD) { RepeatTick(); });
}

// The first tick comes after the long pause and sets the same timer anew with the short one. With
// the mouse off the arrow the timer runs on without firing, and the clicks resume when the mouse
// returns.
void TCSpinButton::RepeatTick() {
    if (!FRepeating) {
        FRepeating = true;
        StartRepeat(RepeatPause);
    }
    if (Pressed()) Fire(FPressed);
}

void TCSpinButton::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FPressed) return;
    bool Inside = ButtonAt(X, Y) == FPressed;
    if (Inside != FInside) {
        FInside = Inside;
        Invalidate();
    }
}

void TCSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !FPressed) return;
    // StopRepeat clears FPressed, so the arrow is remembered first. The release is a click of its
    // own: held for 650 ms, an arrow fires at 400, 500 and 600 ms and once more on release.
    int Which = FPressed;
    bool Click = ButtonAt(X, Y) == Which;
    StopRepeat();
    Invalidate();
    if (Click) Fire(Which);
}

void TCSpinButton::StopRepeat() {
    // Tested before FPressed is cleared, since a timer runs only while an arrow is held.
    if (FPressed && HandleAllocated()) KillTimer(Handle(), RepeatTimerId);
    FPressed = NoButton;
    FInside = false;
    FRepeating = false;
}

void TCSpinButton::WMCancelMode(TMessage& Message) {
    StopRepeat();
    Invalidate();
    TCustomControl::WMCancelMode(Message);
}

void TCSpinButton::CMEnabledChanged(TMessage& Message) {
    TCustomControl::CMEnabledChanged(Message);
    Invalidate();
}

void TCSpinButton::KeyDown(WORD& Key, TShiftState Shift) {
    switch (Key) {
    case VK_UP: Fire(UpButton); break;
    case VK_DOWN: Fire(DownButton); break;
    case VK_SPACE: Fire(FLastPressed); break;
    default: break;
    }
    TCustomControl::KeyDown(Key, Shift);
}

// Without this a dialog would take the arrow keys to move the focus, and KeyDown would not see
// them.
void TCSpinButton::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

// ---------------------------------------------------------------------------
// TCSpinEdit
// ---------------------------------------------------------------------------

TCSpinEdit::TCSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    FButton = NewComponent<TCSpinButton>(this);
    FButton->SetWidth(15);
    FButton->SetHeight(17);
    // Pressing an arrow then puts the focus into the edit, so typing can go on after a click.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject* Sender) { UpClick(Sender); };
    FButton->OnDownClick = [this](TObject* Sender) { DownClick(Sender); };
    FButton->SetParent(this);
    SetText("0");
    FControlStyle.Exclude(csSetCaption);
}

void TCSpinEdit::DescribeProperties(TPropertyTable& T) {
    PublishEditProperties(T);
    using S = TCSpinEdit;
    T.Property("EditorEnabled", &S::EditorEnabled, &S::SetEditorEnabled).Default(true);
    T.Property("Increment", &S::Increment, &S::SetIncrement).Default(1);
    T.Property("MaxValue", &S::MaxValue, &S::SetMaxValue);
    T.Property("MinValue", &S::MinValue, &S::SetMinValue);
    T.Property("Value", &S::Value, &S::SetValue);
}

void TCSpinEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // Multi-line, so the formatting rectangle can leave room for the button.
    Params.Style |= ES_MULTILINE;
    // Keeps the edit from painting over its child, the button.
    Params.Style |= WS_CLIPCHILDREN;
}

void TCSpinEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    PlaceButton();
}

void TCSpinEdit::SetEditRect() {
    if (!HandleAllocated()) return;
    // In a client area 121 wide with a button of 15 the text ends at 104. The message works for
    // multi-line edits only, hence the style set in CreateParams.
    TRect Loc(0, 0, ClientWidth() - FButton->Width() - 2, ClientHeight() + 1);
    SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Loc));
}

int TCSpinEdit::GetMinHeight() const {
    TTextMetric M = MetricsOf(const_cast<TCSpinEdit*>(this)->Font());
    // A font 13 high with a border of 1 gives 13 + 3 + 4 + 2 = 22.
    return M.tmHeight + M.tmHeight / 4 + GetSystemMetrics(SM_CYBORDER) * 4 + 2;
}

void TCSpinEdit::WMSize(TMessage& Message) {
    TCustomEdit::WMSize(Message);
    int MinHeight = GetMinHeight();
    // When the height is too small the button is not placed here, but in the pass that finds the
    // height large enough.
    if (Height() < MinHeight) SetHeight(MinHeight);
    else PlaceButton();
}

void TCSpinEdit::PlaceButton() {
    if (Ctl3D()) FButton->SetBounds(Width() - FButton->Width() - 5, 0, FButton->Width(), Height() - 5);
    else FButton->SetBounds(Width() - FButton->Width(), 1, FButton->Width(), Height() - 3);
    SetEditRect();
}

int TCSpinEdit::CheckValue(int NewValue) const {
    // Equal limits, as both are at the start with 0, mean no limits at all.
    if (FMaxValue == FMinValue) return NewValue;
    if (NewValue < FMinValue) return FMinValue;
    if (NewValue > FMaxValue) return FMaxValue;
    return NewValue;
}

int TCSpinEdit::Value() const {
    int V;
    return TryStrToInt(Text(), V) ? V : FMinValue;
}

void TCSpinEdit::SetValue(int NewValue) { SetText(IntToStr(CheckValue(NewValue))); }

void TCSpinEdit::Step(int Delta) {
    // With a maximum of 100, a value of 98 and a step of 5 end at 100, because SetValue applies
    // the limits.
    if (ReadOnly()) MessageBeep(0);
    else SetValue(Value() + Delta);
}

void TCSpinEdit::UpClick(TObject*) { Step(FIncrement); }

void TCSpinEdit::DownClick(TObject*) { Step(-FIncrement); }

void TCSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
    if (Key == VK_UP) UpClick(this);
    else if (Key == VK_DOWN) DownClick(this);
    TCustomEdit::KeyDown(Key, Shift);
}

bool TCSpinEdit::IsValidChar(char Key) const {
    bool Result = Key == FormatSettings().DecimalSeparator || Key == '+' || Key == '-' ||
                  (Key >= '0' && Key <= '9') || (static_cast<unsigned char>(Key) < 32 && Key != '\r');
    if (!FEditorEnabled && Result &&
        (static_cast<unsigned char>(Key) >= 32 || Key == static_cast<char>(VK_BACK) ||
         Key == static_cast<char>(VK_DELETE)))
        Result = false;
    return Result;
}

void TCSpinEdit::KeyPress(char& Key) {
    if (!IsValidChar(Key)) {
        // A zero key tells the caller that the key is used up; the inherited handler is then
        // skipped.
        Key = 0;
        MessageBeep(0);
    }
    if (Key) TCustomEdit::KeyPress(Key);
}

void TCSpinEdit::WMPaste(TMessage& Message) {
    // A paste does not come through KeyPress, so EditorEnabled has to be asked here as well.
    if (!FEditorEnabled || ReadOnly()) return;
    TCustomEdit::WMPaste(Message);
}

void TCSpinEdit::WMCut(TMessage& Message) {
    if (!FEditorEnabled || ReadOnly()) return;
    TCustomEdit::WMCut(Message);
}

void TCSpinEdit::CMEnter(TMessage& Message) {
    // The inherited handler leaves multi-line windows alone, and this window is one, so the
    // selection on entry is made here.
    if (AutoSelect() && !FControlState.Contains(csLButtonDown)) SelectAll();
    TCustomEdit::CMEnter(Message);
}

void TCSpinEdit::CMExit(TMessage& Message) {
    TCustomEdit::CMExit(Message);
    // The text is rewritten only when its number is out of range: 007 stays as typed within 1 to
    // 10, while 12 becomes 10.
    if (CheckValue(Value()) != Value()) SetValue(Value());
}

// Multi-line only to leave room for the button, it does not keep Escape as a
// multi-line edit does: Escape is the form's, for its cancel button. Enter
// stays its own (a key it refuses), as it always was.
void TCSpinEdit::WMGetDlgCode(TMessage& Message) {
    TCustomEdit::WMGetDlgCode(Message);
    Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
}

void TCSpinEdit::CMWantSpecialKey(TMessage& Message) {
    TCustomEdit::CMWantSpecialKey(Message);
    if (Message.CharCode() == VK_RETURN) Message.Result = 1;
}

void RegisterSpinControls() {
    RegisterClasses({&TCSpinEdit::StaticClassInfo(), &TCSpinButton::StaticClassInfo()});
}
