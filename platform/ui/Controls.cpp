/*
 * Implements the base classes for everything on a form: windowless controls, drawn and fed by
 * their parent, and windowed ones that own a system window. A window's messages enter through
 * MainWndProc, pass WindowProc, WndProc and Dispatch to a handler, and fall back to
 * DefaultHandler. Mouse and paint messages go on from a window to its windowless children. Changes
 * of font, colour or visibility travel as CM_ messages, mostly from parent to child. The handle
 * map, the captured windowless control and the list of canvases holding a borrowed context are
 * shared by all controls here.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")
ZELMOR_IMPLEMENT_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
ZELMOR_IMPLEMENT_ENUM(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                      "bdRightToLeftReadingOnly")
ZELMOR_IMPLEMENT_ENUM(TDragMode, "dmManual", "dmAutomatic")
ZELMOR_IMPLEMENT_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")
ZELMOR_IMPLEMENT_ENUM(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle",
                      "ssDouble")
ZELMOR_IMPLEMENT_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                      "bsSizeToolWin")

ZELMOR_IMPLEMENT_CLASS(TSizeConstraints, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TControl, TComponent)
ZELMOR_IMPLEMENT_CLASS(TWinControl, TControl)
ZELMOR_IMPLEMENT_CLASS(TControlCanvas, TCanvas)
ZELMOR_IMPLEMENT_CLASS(TCustomControl, TWinControl)
ZELMOR_IMPLEMENT_CLASS(TGraphicControl, TControl)

namespace {

// Windows by handle, for FindControl. A control leaves the map when its window goes.
std::unordered_map<HWND, TWinControl*>& ControlMap() {
    // Being local to the function, the map is built at its first use, so it does not depend on the
    // order in which other static objects start.
    static std::unordered_map<HWND, TWinControl*> Map;
    return Map;
}

// The windowless control that has the mouse (its parent's window holds the capture).
TControl* CaptureControlPtr = nullptr;

// Control canvases that took a window's context outside painting.
std::vector<TControlCanvas*>& BoundCanvases() {
    static std::vector<TControlCanvas*> List;
    return List;
}

// Counts how many MainWndProc calls are nested at the moment. Borrowed device contexts are given
// back when it returns to zero, so an inner message cannot take away the context an outer handler
// is still drawing on.
int MessageDepth = 0;

// Removes each element equal to Value and keeps the order of the rest. A value that is not in the
// list leaves it unchanged, so callers need not check first.
template <class T>
void EraseValue(std::vector<T>& V, const T& Value) {
    V.erase(std::remove(V.begin(), V.end(), Value), V.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// helpers
// ---------------------------------------------------------------------------

TShiftState KeysToShiftState(UINT Keys) {
    // The MK_ flags of a mouse message carry Shift, Ctrl and the buttons but not Alt, so Alt is
    // asked from the keyboard state. GetKeyState gives a negative number while a key is down.
    TShiftState S;
    if (Keys & MK_SHIFT) S.Include(ssShift);
    if (Keys & MK_CONTROL) S.Include(ssCtrl);
    if (Keys & MK_LBUTTON) S.Include(ssLeft);
    if (Keys & MK_RBUTTON) S.Include(ssRight);
    if (Keys & MK_MBUTTON) S.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    return S;
}

// A key message carries no Shift or Ctrl state, so both are read from the keyboard as it stood
// when the current message was taken from the queue.
TShiftState KeyDataToShiftState(int32_t KeyData) {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    if (static_cast<uint32_t>(KeyData) & KF_ALTDOWN) S.Include(ssAlt);
    return S;
}

// Returns null for a null handle and for a window that belongs to no control in the map. Callers
// use this to tell their own windows from foreign ones.
TWinControl* FindControl(HWND Handle) {
    if (!Handle) return nullptr;
    auto It = ControlMap().find(Handle);
    return It == ControlMap().end() ? nullptr : It->second;
}

TWinControl* FindVCLWindow(TPoint ScreenPos) {
    HWND W = WindowFromPoint(ScreenPos);
    // The window under the point may be an inner window that no control owns. Climbing through the
    // parents finds the nearest one that does belong to a control.
    while (W) {
        if (TWinControl* C = FindControl(W)) return C;
        W = GetParent(W);
    }
    return nullptr;
}

// Prefers a child of the window at that point, windowless ones included, and falls back to the
// windowed control itself. Null means that no control's window lies there.
TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled) {
    TWinControl* W = FindVCLWindow(ScreenPos);
    if (!W) return nullptr;
    TControl* C = W->ControlAtPos(W->ScreenToClient(ScreenPos), AllowDisabled);
    return C ? C : W;
}

// Climbs to the topmost control and tests only that one. A form placed inside another form
// therefore yields the outer form, and a tree whose root is no form yields null.
TCustomForm* GetParentForm(const TControl* Control) {
    const TControl* C = Control;
    while (C && C->Parent()) C = C->Parent();
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(C));
}

// The form of GetParentForm for callers that cannot go on without one: it raises EInvalidOperation
// instead of returning null. A null Control is accepted and gives an empty name in the message.
TCustomForm* ValidParentForm(const TControl* Control) {
    TCustomForm* F = GetParentForm(Control);
    if (!F)
        throw EInvalidOperation("Control '" + (Control ? Control->Name() : AnsiString()) +
                                "' has no parent window");
    return F;
}

// The system knows only which window has the capture. If that window is the parent of
// CaptureControlPtr, the windowless child is the real holder; a pointer whose parent does not hold
// the capture is ignored.
TControl* GetCaptureControl() {
    TWinControl* W = FindControl(GetCapture());
    if (W && CaptureControlPtr && CaptureControlPtr->Parent() == W) return CaptureControlPtr;
    return W;
}

// Any earlier capture ends first, so passing null simply releases the mouse. A windowless control
// is remembered in CaptureControlPtr while its parent's window takes the system capture for it;
// without a parent there is no window to use and nothing is captured.
void SetCaptureControl(TControl* Control) {
    ReleaseCapture();
    CaptureControlPtr = nullptr;
    if (!Control) return;
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (!Win) {
        if (!Control->Parent()) return;
        CaptureControlPtr = Control;
        Win = Control->Parent();
    }
    SetCapture(Win->Handle());
}

// Moves the drawing origin by lowering the window origin. With an origin of (0,0) and a shift of
// (40,20) the new one is (-40,-20), so a point drawn at (0,0) lands at (40,20). Shifts add up,
// which lets nested controls each add their own position.
void MoveWindowOrg(HDC DC, int Dx, int Dy) {
    TPoint Org = DC->GetWindowOrg();
    DC->SetWindowOrg(TPoint(Org.x - Dx, Org.y - Dy));
}

void FreeDeviceContexts() {
    std::vector<TControlCanvas*> List;
    // FreeHandle erases its canvas from BoundCanvases. Swapping the list out first means the loop
    // runs over a vector that those calls do not change.
    List.swap(BoundCanvases());
    for (TControlCanvas* C : List) C->FreeHandle();
}

// ---------------------------------------------------------------------------
// TSizeConstraints
// ---------------------------------------------------------------------------

void TSizeConstraints::DescribeProperties(TPropertyTable& T) {
    T.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    T.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    T.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    T.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Tells the owning control, whose ConstraintsChanged then applies the new limits to its present
// size.
void TSizeConstraints::Change() {
    if (Assigned(OnChange)) OnChange(this);
}

// Zero means no limit. A maximum below the minimum pulls the minimum down: with a minimum of 100,
// setting the maximum to 80 leaves both at 80. The setters thus keep minimum <= maximum whenever a
// maximum is set.
void TSizeConstraints::SetMaxHeight(int Value) {
    if (Value == FMaxHeight) return;
    FMaxHeight = Value;
    if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
    Change();
}

void TSizeConstraints::SetMaxWidth(int Value) {
    if (Value == FMaxWidth) return;
    FMaxWidth = Value;
    if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
    Change();
}

// The mirror of SetMaxHeight: the value set last wins. With a maximum of 80, a minimum of 100
// raises the maximum to 100, while a maximum of 0 stays 0 because it sets no limit.
void TSizeConstraints::SetMinHeight(int Value) {
    if (Value == FMinHeight) return;
    FMinHeight = Value;
    if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
    Change();
}

void TSizeConstraints::SetMinWidth(int Value) {
    if (Value == FMinWidth) return;
    FMinWidth = Value;
    if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
    Change();
}

// Copies the four fields directly instead of through the setters, so the pairs do not adjust each
// other halfway and Change runs once. A source of another type is left to TPersistent.
void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
        FMinHeight = S->FMinHeight;
        FMaxHeight = S->FMaxHeight;
        FMinWidth = S->FMinWidth;
        FMaxWidth = S->FMaxWidth;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    EnsureApplication();
    WindowProc = [this](TMessage& M) { WndProc(M); };
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont = new TFont();
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
    FConstraints = new TSizeConstraints();
    FConstraints->OnChange = [this](TObject* Sender) { ConstraintsChanged(Sender); };
}

TControl::~TControl() {
    if (FParent) {
        // Deleted without Free: leave the parent at least.
        TWinControl* P = FParent;
        P->Remove(this);
    }
    // The global pointer must not survive the object, or the next mouse message for the parent's
    // window would be sent to freed memory.
    if (CaptureControlPtr == this) CaptureControlPtr = nullptr;
    delete FActionLink;
    delete FFont;
    delete FConstraints;
}

// Runs while the object is still whole, so its virtual methods still answer. The application
// forgets the control, then the capture ends, and only then does it leave its parent, because
// SetCaptureControl and GetCaptureControl look at the parent link.
void TControl::BeforeDestruction() {
    if (Application) Application->ControlDestroyed(this);
    if (CaptureControlPtr == this) SetCaptureControl(nullptr);
    SetParent(nullptr);
    TComponent::BeforeDestruction();
}

// Sends a message straight to the control and waits for its result; the message queue is not
// involved and no window is needed. Going through WindowProc lets a replaced procedure see these
// messages as well.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    if (WindowProc) WindowProc(M);
    else WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message) {
    // A reference, so that a changed message number is also what Dispatch and the handlers see.
    UINT& Msg = Message.Msg;
    if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) {
        // Without csDoubleClicks the second press of a fast pair counts as an ordinary press, so a
        // control that is clicked quickly gets two full clicks.
        if (!FControlStyle.Contains(csDoubleClicks)) {
            if (Msg == WM_LBUTTONDBLCLK) Msg = WM_LBUTTONDOWN;
            else if (Msg == WM_RBUTTONDBLCLK) Msg = WM_RBUTTONDOWN;
            else if (Msg == WM_MBUTTONDBLCLK) Msg = WM_MBUTTONDOWN;
        }
        switch (Msg) {
        case WM_MOUSEMOVE:
            if (Application) Application->HintMouseMessage(this, Message);
            break;
        case WM_LBUTTONDOWN:
        // This flag records that the button went down here and has not come up. WMCancelMode uses
        // it to decide whether a button release must be made up.
        case WM_LBUTTONDBLCLK: FControlState.Include(csLButtonDown); break;
        case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
        default: break;
        }
    }
    Dispatch(Message);
}

// Turns one entry of a handler list into a case that calls the method of that name. The same lists
// drive the definitions below, so a message and its handler stay paired.
#define ZELMOR_DISPATCH_CASE(Msg, Name)                                                                      \
    case Msg: Name(Message); break;

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        ZELMOR_PLAIN_HANDLERS(ZELMOR_DISPATCH_CASE)
        ZELMOR_OWN_HANDLERS(ZELMOR_DISPATCH_CASE)
    default: DefaultHandler(Message); break;
    }
}

// Gives each name on the plain list a TControl method that just passes the message on. A message
// on that list therefore ends in DefaultHandler unless a derived class answers it.
#define ZELMOR_DEFAULT_HANDLER(Msg, Name)                                                                    \
    void TControl::Name(TMessage& Message) { DefaultHandler(Message); }
ZELMOR_PLAIN_HANDLERS(ZELMOR_DEFAULT_HANDLER)

void TControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETTEXT: {
        char* Buffer = LParamToPointer<char>(Message.LParam);
        // WParam is the size of the buffer with its closing zero. A size of 0 has no room even for
        // that, and the subtraction below would wrap around.
        if (!Buffer || Message.WParam == 0) {
            Message.Result = 0;
            break;
        }
        // Copies what fits. With a text of 5 characters and a buffer of 4, three characters and
        // the zero are written and the result is 3.
        size_t N = std::min<size_t>(FText.size(), Message.WParam - 1);
        std::memcpy(Buffer, FText.data(), N);
        Buffer[N] = '\0';
        Message.Result = static_cast<LRESULT>(N);
        break;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); break;
    case WM_SETTEXT: {
        const char* Text = LParamToPointer<const char>(Message.LParam);
        FText = Text ? Text : "";
        Message.Result = 1;
        break;
    }
    default: break;
    }
}

// --- the tree ---

void TControl::SetParent(TWinControl* AParent) {
    // Setting the same parent again does nothing. Otherwise the control leaves the old parent
    // completely before it enters the new one, so it is never in two child lists.
    if (FParent == AParent) return;
    if (static_cast<TControl*>(AParent) == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // The anchors are measured from the new parent, so their reference must be taken again
        // once the control is inserted.
        UpdateAnchorRules();
    }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
    // Only a windowed control can hold children, so a value of another type, or null, leaves the
    // parent as it is.
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

// --- position ---

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    (void)NewWidth;
    (void)NewHeight;
    return true;
}

// Works on copies and returns false with the caller's values untouched if CanResize refuses.
// Otherwise the limits apply, 0 meaning none, and negative sizes become 0: with a minimum width of
// 50, a wanted width of 30 comes back as 50.
bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
    int W = NewWidth, H = NewHeight;
    if (!CanResize(W, H)) return false;
    const TSizeConstraints& C = *FConstraints;
    if (C.MinWidth() > 0 && W < C.MinWidth()) W = C.MinWidth();
    if (C.MaxWidth() > 0 && W > C.MaxWidth()) W = C.MaxWidth();
    if (C.MinHeight() > 0 && H < C.MinHeight()) H = C.MinHeight();
    if (C.MaxHeight() > 0 && H > C.MaxHeight()) H = C.MaxHeight();
    NewWidth = std::max(0, W);
    NewHeight = std::max(0, H);
    return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // The area is invalidated at the old place before the fields change, and again at the new
    // place after, so the parent repaints what the control uncovers as well as what it now covers.
    InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    // The parent may have to place the neighbours again. If the parent is itself aligning at this
    // moment, it only notes the request.
    RequestAlign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

// The same bounds are set again on purpose: CheckNewSize cuts them to the new limits, and if
// nothing has to change SetBounds returns early.
void TControl::ConstraintsChanged(TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); }

TRect TControl::ClientRect() const { return TRect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int Value) { SetClientSize(Value, ClientHeight()); }
void TControl::SetClientHeight(int Value) { SetClientSize(ClientWidth(), Value); }

void TControl::SetClientSize(int AWidth, int AHeight) {
    TRect C = ClientRect();
    // Adds the difference between outer and client size to the wanted client size. A control 104
    // wide with a client area of 100 becomes 204 wide when 200 is asked for.
    SetBounds(FLeft, FTop, FWidth - C.Width() + AWidth, FHeight - C.Height() + AHeight);
}

// Adds the positions up through the parents until a windowed one answers from its window.
// ClientToScreen and ScreenToClient both rest on this sum.
TPoint TControl::ClientOrigin() const {
    if (!FParent) return TPoint(FLeft, FTop);
    TPoint P = FParent->ClientOrigin();
    return TPoint(P.x + FLeft, P.y + FTop);
}

TPoint TControl::ClientToScreen(TPoint P) const {
    TPoint O = ClientOrigin();
    return TPoint(P.x + O.x, P.y + O.y);
}

TPoint TControl::ScreenToClient(TPoint P) const {
    TPoint O = ClientOrigin();
    return TPoint(P.x - O.x, P.y - O.y);
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    TAlign Old = FAlign;
    FAlign = Value;
    // Each alignment brings its matching anchors: a control on the top edge, for instance, holds
    // left, top and right. Anchors set before the alignment changes are replaced.
    FAnchors = (Value == alNone || Value == alCustom) ? TAnchors{akLeft, akTop}
               : Value == alTop                       ? TAnchors{akLeft, akTop, akRight}
               : Value == alBottom                    ? TAnchors{akLeft, akRight, akBottom}
               : Value == alLeft                      ? TAnchors{akLeft, akTop, akBottom}
               : Value == alRight                     ? TAnchors{akRight, akTop, akBottom}
                                                      : TAnchors{akLeft, akTop, akRight, akBottom};
    (void)Old;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    UpdateAnchorRules();
}

// Takes the present bounds and the parent's client size as the reference from which
// AnchorsFollowParent calculates. Without a parent there is none, and FAnchorsKnown says so.
void TControl::UpdateAnchorRules() {
    if (!FParent) {
        FAnchorsKnown = false;
        return;
    }
    // While the parent aligns its children, the old reference stays. If each step took a new one,
    // halved remainders and sizes cut to zero would build up over repeated resizing.
    if (FParent->AlignDisabled() && FAnchorsKnown) return;  // the parent is placing its children
    TRect C = FParent->ClientRect();
    FAnchorBounds = BoundsRect();
    FAnchorParentSize = TSize{C.Width(), C.Height()};
    FAnchorsKnown = true;
}

// Places an unaligned control from its reference bounds. At left 10 and width 80 in a parent that
// grows from 100 to 150, left and right anchors give width 130, the right one alone gives left 60,
// and neither gives left 35. Left and top alone need no move.
void TControl::AnchorsFollowParent() {
    if (!FParent || !FAnchorsKnown || FAlign != alNone) return;
    if (FAnchors == TAnchors{akLeft, akTop}) return;
    TRect C = FParent->ClientRect();
    int Dx = C.Width() - FAnchorParentSize.cx, Dy = C.Height() - FAnchorParentSize.cy;
    TRect B = FAnchorBounds;
    int L = B.Left, T = B.Top, W = B.Width(), H = B.Height();
    if (FAnchors.Contains(akRight)) {
        if (FAnchors.Contains(akLeft)) W += Dx;
        else L += Dx;
    } else if (!FAnchors.Contains(akLeft)) {
        L += Dx / 2;  // neither side: the control keeps its place relative to the middle
    }
    if (FAnchors.Contains(akBottom)) {
        if (FAnchors.Contains(akTop)) H += Dy;
        else T += Dy;
    } else if (!FAnchors.Contains(akTop)) {
        T += Dy / 2;
    }
    // A parent smaller than the margins would give a negative size, so it stops at 0. The
    // reference is kept, so the control gets its size back when the parent grows again.
    SetBounds(L, T, std::max(0, W), std::max(0, H));
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

// The last entry of FControls is the topmost: PaintControls draws it last and ControlAtPos asks it
// first. Bringing a control to the front therefore means moving it to the end of the list.
void TControl::SetZOrder(bool TopMost) {
    if (!FParent) return;
    auto& List = FParent->FControls;
    auto It = std::find(List.begin(), List.end(), this);
    if (It == List.end()) return;
    List.erase(It);
    if (TopMost) List.push_back(this);
    else List.insert(List.begin(), this);
    Invalidate();
}

void TControl::SetZOrderPosition(int Position) {
    if (!FParent) return;
    auto& List = FParent->FControls;
    auto It = std::find(List.begin(), List.end(), this);
    if (It == List.end()) return;
    List.erase(It);
    // The limit is taken after the control has left the list, so the highest position is the end.
    // Of three controls, position 9 becomes 2.
    Position = std::clamp(Position, 0, static_cast<int>(List.size()));
    List.insert(List.begin() + Position, this);
    Invalidate();
}

// --- state and looks ---

bool TControl::IsShowing() const {
    if (!FVisible) return false;
    return FParent ? FParent->IsShowing() : false;
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    // The control answers the change first, and then the parent aligns, because a hidden control
    // no longer takes part in the alignment and its space goes to the others.
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    RequestAlign();
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

// Reads the text through messages, not from FText, because with a window the text lives there. The
// buffer has one more character for the closing zero, and the string is cut to the number of
// characters really copied.
AnsiString TControl::GetText() const {
    TControl* Self = const_cast<TControl*>(this);
    LRESULT Length = Self->Perform(WM_GETTEXTLENGTH);
    if (Length <= 0) return {};
    std::string Buffer(static_cast<size_t>(Length) + 1, '\0');
    LRESULT Got = Self->Perform(WM_GETTEXT, Buffer.size(), PointerToLParam(Buffer.data()));
    Buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(Got, 0, Length)));
    return Buffer;
}

int TControl::GetTextLen() const {
    return static_cast<int>(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH));
}

void TControl::SetText(const AnsiString& Value) {
    // An unchanged text sends nothing, so setting the same caption again causes no repaint and no
    // CM_TEXTCHANGED.
    if (GetText() == Value) return;
    Perform(WM_SETTEXT, 0, PointerToLParam(Value.c_str()));
    Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // A colour of its own ends the following of the parent. The setters for Ctl3D, ShowHint and
    // BiDiMode treat their parent switch the same way.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

// Shared by the ParentXxx setters. Switching one on performs Notify, whose handler fetches the
// parent's value; switching it off keeps the present value. While properties are being read
// nothing is fetched, and Loaded catches up for colour, font and hints.
void TControl::SetParentSwitch(bool& Switch, bool Value, UINT Notify) {
    if (Switch == Value) return;
    Switch = Value;
    if (FParent && Value && !ComponentState().Contains(csReading)) Perform(Notify);
}

void TControl::SetParentColor(bool Value) { SetParentSwitch(FParentColor, Value, CM_PARENTCOLORCHANGED); }

// Runs when the control's own font object changes, which ends the following of the parent's font.
// CMParentFontChanged takes this handler off while it copies, so that an inherited font does not
// count as an own one.
void TControl::FontChanged(TObject*) {
    FParentFont = false;
    if (FControlState.Contains(csReadingState)) return;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value) { SetParentSwitch(FParentFont, Value, CM_PARENTFONTCHANGED); }

void TControl::SetCtl3D(bool Value) {
    if (FCtl3D == Value) return;
    FCtl3D = Value;
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool Value) { SetParentSwitch(FParentCtl3D, Value, CM_PARENTCTL3DCHANGED); }

void TControl::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
    SetParentSwitch(FParentShowHint, Value, CM_PARENTSHOWHINTCHANGED);
}

// Asks the menu to report its destruction, after which Notification clears the pointer. The
// request to the former menu is withdrawn first.
void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Null removes the link and with it the connection to the action. Otherwise the link is made once
// and reused for later actions, and the control takes over the action's values at once, sparing
// its own settings if the action is still loading.
void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        delete FActionLink;
        FActionLink = nullptr;
        FControlStyle.Exclude(csActionClient);
        return;
    }
    FControlStyle.Include(csActionClient);
    if (!FActionLink) FActionLink = CreateActionLink();
    FActionLink->SetAction(Value);
    FActionLink->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
    ActionChange(Value, Value->ComponentState().Contains(csLoading));
    Value->FreeNotification(this);
}

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::DoActionChange(TObject* Sender) {
    // A report from an action that is no longer the linked one is ignored.
    if (Sender == Action()) ActionChange(Sender, false);
}

// Copies the action's values to the control. With CheckDefaults, only properties still at their
// default are taken: a caption that is neither empty nor equal to the name stays, and so does a
// control already disabled or hidden.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
    if (!CheckDefaults || Enabled()) SetEnabled(action->Enabled());
    if (!CheckDefaults || Hint().empty()) SetHint(action->Hint());
    if (!CheckDefaults || Visible()) SetVisible(action->Visible());
    if (!CheckDefaults || HelpContext() == 0) SetHelpContext(action->HelpContext());
}

bool TControl::ExecuteAction(TBasicAction* Action) { return ExecuteActionOn(Action, this); }

bool TControl::UpdateAction(TBasicAction* Action) { return UpdateActionOn(Action, this); }

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool Value) {
    SetParentSwitch(FParentBiDiMode, Value, CM_PARENTBIDIMODECHANGED);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    // Releasing without holding the capture changes nothing, so a control cannot take the mouse
    // away from another one by clearing its own capture.
    if (MouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FPopupMenu && AComponent == FPopupMenu) FPopupMenu = nullptr;
    // When the linked action is destroyed, the link goes as well, so that Click does not execute
    // an action that no longer exists.
    if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
}

// The parent switches had no effect while the properties were read, since the parent's own values
// may not have been there yet. They are carried out now, and then the anchors take the loaded
// bounds as their reference.
void TControl::Loaded() {
    TComponent::Loaded();
    if (FParent) {
        if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
        if (FParentFont) Perform(CM_PARENTFONTCHANGED);
        if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
    }
    UpdateAnchorRules();
    Perform(CM_VISIBLECHANGED, FVisible ? 1 : 0, 0);
}

// --- painting ---

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
    TRect R = BoundsRect();
    bool Erase = !(IsOpaque || FParent->ControlStyle().Contains(csOpaque));
    InvalidateRect(FParent->Handle(), &R, Erase);
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
    // An opaque control covers what lies below it, so drawing can start with the control itself,
    // clipped to its rectangle, and go on with the siblings above. Any other control needs the
    // parent's background first and takes the usual way of invalidating.
    if (FControlStyle.Contains(csOpaque)) {
        HDC DC = GetDC(FParent->Handle());
        DC->IntersectClipRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight);
        FParent->PaintControls(DC, this);
        ReleaseDC(FParent->Handle(), DC);
        UpdateWindow(FParent->Handle());
    } else {
        Invalidate();
        Update();
    }
}

void TControl::ScaleBy(int M, int D) { ChangeScale(M, D); }

// Scales both edges and takes the width from their difference, so that touching controls still
// touch. At 4/3, left 5 and width 5 give edges 7 and 13, so width 6; a neighbour at 10 also moves
// to 13. Scaling the width alone would give 7 and overlap it.
void TControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FLeft + FWidth, M, D) - MulDiv(FLeft, M, D),
              MulDiv(FTop + FHeight, M, D) - MulDiv(FTop, M, D));
    // A font taken from the parent is left alone here: it changes when the parent's scaled font is
    // passed down, and scaling it as well would apply the factor twice.
    if (!FParentFont) FFont->SetSize(MulDiv(FFont->Size(), M, D));
}

// --- mouse ---

void TControl::SendCancelMode(TControl* Sender) {
    for (TControl* C = this; C; C = C->Parent())
        if (auto* F = dynamic_cast<TCustomForm*>(C)) F->SendCancelMode(Sender);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    // The shift state is built from the message, and the caller's extra flags are added; this is
    // how a second press brings ssDouble. csNoStdEvents keeps the event from being raised.
    MouseDown(Button, KeysToShiftState(Message.Keys()) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

// Open lists and the like are cancelled first. The capture makes sure that the release arrives
// here even outside the control, and csClicked remembers that the press began here, which
// WMLButtonUp needs for a click.
void TControl::WMLButtonDown(TMessage& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // The double click is reported on the second press. csClicked is not set here, so the release
    // that follows raises no further Click.
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(Message, mbLeft, {ssDouble});
}

// A click needs a press that began here and a release inside the client area; dragging out before
// letting go cancels it. The capture ends and csClicked is cleared before Click runs, so the
// handler starts with the mouse free. OnMouseUp comes after Click.
void TControl::WMLButtonUp(TMessage& Message) {
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        if (PtInRect(ClientRect(), MousePoint(Message.LParam))) Click();
    }
    DoMouseUp(Message, mbLeft);
}

// The right and middle buttons: the window's default, then the event.
void TControl::WMRButtonDown(TMessage& Message) { DefaultThenMouse(Message, mbRight, true, {}); }
void TControl::WMRButtonUp(TMessage& Message) { DefaultThenMouse(Message, mbRight, false, {}); }
void TControl::WMRButtonDblClk(TMessage& Message) { DefaultThenMouse(Message, mbRight, true, {ssDouble}); }
void TControl::WMMButtonDown(TMessage& Message) { DefaultThenMouse(Message, mbMiddle, true, {}); }
void TControl::WMMButtonUp(TMessage& Message) { DefaultThenMouse(Message, mbMiddle, false, {}); }
void TControl::WMMButtonDblClk(TMessage& Message) { DefaultThenMouse(Message, mbMiddle, true, {ssDouble}); }

// These buttons take no capture and raise no Click; they only report press and release.
void TControl::DefaultThenMouse(TMessage& Message, TMouseButton Button, bool Down, TShiftState Shift) {
    DefaultHandler(Message);
    if (Down) DoMouseDown(Message, Button, Shift);
    else DoMouseUp(Message, Button);
}

void TControl::WMMouseMove(TMessage& Message) {
    DefaultHandler(Message);
    if (!FControlStyle.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

// Unlike other mouse messages, the wheel message carries a screen position. The halves are read as
// signed numbers, because screens to the left of or above the main one have negative coordinates.
// If no handler takes it, the default treatment follows.
void TControl::WMMouseWheel(TMessage& Message) {
    TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
             static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
    TShiftState Shift = KeysToShiftState(LoWord(Message.WParam));
    if (!DoMouseWheel(Shift, Message.WheelDelta(), P)) DefaultHandler(Message);
    else Message.Result = 1;
}

void TControl::CMMouseWheel(TMessage& Message) {
    TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
             static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
    // The answer is only whether the wheel was used, so the sender can offer an unused turn to
    // another control.
    Message.Result = DoMouseWheel(KeysToShiftState(LoWord(Message.WParam)), Message.WheelDelta(), P) ? 1 : 0;
}

void TControl::WMCancelMode(TMessage& Message) {
    DefaultHandler(Message);
    if (MouseCapture()) {
        SetMouseCapture(false);
        // A press still in progress is ended with a made-up release at (-1,-1). That point lies
        // outside the client area, so WMLButtonUp clears its state without raising Click.
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, static_cast<LPARAM>(-1));
    } else {
        FControlState.Exclude(csLButtonDown);
    }
}

// Offers the event first and then the control's own menu. The position (-1,-1) stands for a
// request from the keyboard and is handed to the event unchanged instead of being converted. If
// neither takes it, the default treatment follows.
void TControl::WMContextMenu(TMessage& Message) {
    TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
             static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
    bool Handled = false;
    TPoint Local = (P.x == -1 && P.y == -1) ? TPoint(-1, -1) : ScreenToClient(P);
    DoContextPopup(Local, Handled);
    if (Handled) {
        Message.Result = 1;
        return;
    }
    if (FPopupMenu && FPopupMenu->AutoPopup()) {
        // From the keyboard the menu opens at the control's corner.
        if (P.x == -1 && P.y == -1) P = ClientToScreen(TPoint(0, 0));
        // Set before the menu opens, so that its handlers can ask which control it was opened for.
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(P.x, P.y);
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (Assigned(OnContextPopup)) OnContextPopup(this, MousePos, Handled);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Assigned(OnMouseDown)) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (Assigned(OnMouseMove)) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Assigned(OnMouseUp)) OnMouseUp(this, Button, Shift, X, Y);
}

// The general event comes first; the one for the direction is asked only if it was not handled. A
// negative delta means a turn towards the user, down.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = false;
    if (Assigned(OnMouseWheel)) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    if (!Handled)
        Handled = WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    return Handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool Handled = false;
    if (Assigned(OnMouseWheelDown)) OnMouseWheelDown(this, Shift, MousePos, Handled);
    return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool Handled = false;
    if (Assigned(OnMouseWheelUp)) OnMouseWheelUp(this, Shift, MousePos, Handled);
    return Handled;
}

void TControl::Click() {
    // A handler of the control's own comes before its action.
    if (Assigned(OnClick)) OnClick(this);
    else if (FActionLink && !ComponentState().Contains(csDesigning)) FActionLink->Execute(this);
}

void TControl::DblClick() {
    if (Assigned(OnDblClick)) OnDblClick(this);
}

void TControl::Resize() {
    if (Assigned(OnResize)) OnResize(this);
}

// A hint can hold two texts divided by a bar: "Save|Saves the file" gives "Save" here and "Saves
// the file" from GetLongHint. Without a bar both return the whole hint.
AnsiString TControl::GetShortHint(const AnsiString& Hint) {
    size_t P = Hint.find('|');
    return P == AnsiString::npos ? Hint : Hint.substr(0, P);
}

AnsiString TControl::GetLongHint(const AnsiString& Hint) {
    size_t P = Hint.find('|');
    return P == AnsiString::npos ? Hint : Hint.substr(P + 1);
}

// --- the handlers TControl answers itself ---

void TControl::WMPaint(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMEraseBkgnd(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMSize(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMMove(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMWindowPosChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMWindowPosChanging(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMSetFocus(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMKeyDown(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMKeyUp(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMChar(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMSysKeyDown(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMSetCursor(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMCommand(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMNotify(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMDrawItem(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMMeasureItem(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMHScroll(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMVScroll(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMSysColorChange(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMWinIniChange(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMNCDestroy(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMEnter(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMExit(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMRecreateWnd(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMCtl3DChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMShowingChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMDialogChar(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMDialogKey(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMFocusChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMChildKey(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMInvalidate(TMessage& Message) { DefaultHandler(Message); }
void TControl::CNKeyDown(TMessage& Message) { DefaultHandler(Message); }
void TControl::CNChar(TMessage& Message) { DefaultHandler(Message); }
void TControl::CNSysChar(TMessage& Message) { DefaultHandler(Message); }

void TControl::CMMouseEnter(TMessage& Message) {
    // The parents hear of it too, with the control that was entered.
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : PointerToLParam(this));
}

void TControl::CMMouseLeave(TMessage& Message) {
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : PointerToLParam(this));
}

void TControl::CMCancelMode(TMessage& Message) { DefaultHandler(Message); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) {
    // Visibility is passed as true because the control may just have been hidden, and its old area
    // must still be repainted. It counts as opaque only while it shows, so hiding it lets the
    // background be erased.
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

// Takes the font given in the message if WParam is set, otherwise the parent's. A control with
// ParentFont off does nothing, which stops the change from going further down that branch.
void TControl::CMParentFontChanged(TMessage& Message) {
    if (!FParentFont || !FParent) return;
    TFont* Source = Message.WParam ? LParamToPointer<TFont>(Message.LParam) : FParent->Font();
    auto Saved = FFont->OnChange;
    // With the handler in place, Assign would run FontChanged and clear FParentFont, and the
    // control would stop following its parent after the first change.
    FFont->OnChange = nullptr;
    FFont->Assign(Source);
    FFont->OnChange = Saved;
    FParentFont = true;
    Perform(CM_FONTCHANGED);
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!FParentColor || !FParent) return;
    // The field is written directly, because SetColor would clear FParentColor. CM_COLORCHANGED
    // then repaints the control and, on a windowed one, passes the change on to its children.
    FColor = Message.WParam ? static_cast<TColor>(Message.LParam) : FParent->Color();
    Perform(CM_COLORCHANGED);
}

void TControl::CMParentCtl3DChanged(TMessage&) {
    if (!FParentCtl3D || !FParent) return;
    if (FCtl3D == FParent->Ctl3D()) return;
    FCtl3D = FParent->Ctl3D();
    Perform(CM_CTL3DCHANGED);
}

void TControl::CMShowHintChanged(TMessage& Message) { DefaultHandler(Message); }

void TControl::CMParentShowHintChanged(TMessage&) {
    if (FParentShowHint && FParent && FShowHint != FParent->ShowHint()) {
        FShowHint = FParent->ShowHint();
        Perform(CM_SHOWHINTCHANGED);
    }
}

void TControl::CMSysColorChange(TMessage& Message) { DefaultHandler(Message); }
// A plain control takes the mouse over its whole rectangle. A result of 0 makes ControlAtPos look
// further below, so a derived class can let points through.
void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }
void TControl::CMCursorChanged(TMessage& Message) { DefaultHandler(Message); }

// --- publishing ---

void TControl::DescribeProperties(TPropertyTable& T) {
    T.Property("Left", &TControl::Left, &TControl::SetLeft);
    T.Property("Top", &TControl::Top, &TControl::SetTop);
    T.Property("Width", &TControl::Width, &TControl::SetWidth);
    T.Property("Height", &TControl::Height, &TControl::SetHeight);
    T.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).OfType(CursorTypeInfo()).Default(crDefault);
    T.Property("Hint", &TControl::Hint, &TControl::SetHint);
    T.Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
}

// Lets a class publish inherited properties and events by name. The catalogue is built at the
// first call and keyed in capitals, so the spelling in Names may differ in case. An unknown name
// raises EPropertyError; the names before it have been published by then.
void TControl::PublishStandard(TPropertyTable& T, std::initializer_list<const char*> Names) {
    using C = TControl;
    using W = TWinControl;
    static const std::map<AnsiString, std::function<void(TPropertyTable&)>> Catalog = {
        {"ALIGN", [](TPropertyTable& P) { P.Property("Align", &C::Align, &C::SetAlign).Default(alNone); }},
        {"ANCHORS",
         [](TPropertyTable& P) {
             P.Property("Anchors", &C::Anchors, &C::SetAnchors).Default(TAnchors{akLeft, akTop});
         }},
        {"BIDIMODE", [](TPropertyTable& P) { P.Property("BiDiMode", &C::BiDiMode, &C::SetBiDiMode); }},
        {"CAPTION", [](TPropertyTable& P) { P.Property("Caption", &C::Caption, &C::SetCaption); }},
        {"COLOR",
         [](TPropertyTable& P) { P.Property("Color", &C::Color, &C::SetColor).OfType(ColorTypeInfo()); }},
        {"CONSTRAINTS",
         [](TPropertyTable& P) { P.Property("Constraints", &C::Constraints, &C::SetConstraints); }},
        {"CTL3D", [](TPropertyTable& P) { P.Property("Ctl3D", &C::Ctl3D, &C::SetCtl3D); }},
        {"DRAGCURSOR",
         [](TPropertyTable& P) {
             P.Property("DragCursor", &C::DragCursor, &C::SetDragCursor)
                 .OfType(CursorTypeInfo())
                 .Default(crDrag);
         }},
        {"DRAGMODE",
         [](TPropertyTable& P) { P.Property("DragMode", &C::DragMode, &C::SetDragMode).Default(dmManual); }},
        {"ENABLED",
         [](TPropertyTable& P) { P.Property("Enabled", &C::Enabled, &C::SetEnabled).Default(true); }},
        {"FONT", [](TPropertyTable& P) { P.Property("Font", &C::Font, &C::SetFont); }},
        {"POPUPMENU", [](TPropertyTable& P) { P.Property("PopupMenu", &C::PopupMenu, &C::SetPopupMenu); }},
        {"ACTION", [](TPropertyTable& P) { P.Property("Action", &C::Action, &C::SetAction); }},
        {"PARENTBIDIMODE",
         [](TPropertyTable& P) {
             P.Property("ParentBiDiMode", &C::ParentBiDiMode, &C::SetParentBiDiMode).Default(true);
         }},
        {"PARENTCOLOR",
         [](TPropertyTable& P) { P.Property("ParentColor", &C::ParentColor, &C::SetParentColor); }},
        {"PARENTCTL3D",
         [](TPropertyTable& P) {
             P.Property("ParentCtl3D", &C::ParentCtl3D, &C::SetParentCtl3D).Default(true);
         }},
        {"PARENTFONT",
         [](TPropertyTable& P) {
             P.Property("ParentFont", &C::ParentFont, &C::SetParentFont).Default(true);
         }},
        {"PARENTSHOWHINT",
         [](TPropertyTable& P) {
             P.Property("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint).Default(true);
         }},
        {"SHOWHINT", [](TPropertyTable& P) { P.Property("ShowHint", &C::ShowHint, &C::SetShowHint); }},
        {"TEXT", [](TPropertyTable& P) { P.Property("Text", &C::Text, &C::SetText); }},
        {"VISIBLE",
         [](TPropertyTable& P) { P.Property("Visible", &C::Visible, &C::SetVisible).Default(true); }},
        {"TABORDER",
         [](TPropertyTable& P) {
             P.PropertyOf<W>(
                 "TabOrder", [](W& X) { return X.TabOrder(); }, [](W& X, int V) { X.SetTabOrder(V); });
         }},
        {"TABSTOP",
         [](TPropertyTable& P) { P.Property("TabStop", &W::TabStop, &W::SetTabStop).Default(false); }},
        {"ONCLICK", [](TPropertyTable& P) { P.Event("OnClick", &C::OnClick); }},
        {"ONDBLCLICK", [](TPropertyTable& P) { P.Event("OnDblClick", &C::OnDblClick); }},
        {"ONMOUSEDOWN", [](TPropertyTable& P) { P.Event("OnMouseDown", &C::OnMouseDown); }},
        {"ONMOUSEMOVE", [](TPropertyTable& P) { P.Event("OnMouseMove", &C::OnMouseMove); }},
        {"ONMOUSEUP", [](TPropertyTable& P) { P.Event("OnMouseUp", &C::OnMouseUp); }},
        {"ONMOUSEWHEEL", [](TPropertyTable& P) { P.Event("OnMouseWheel", &C::OnMouseWheel); }},
        {"ONRESIZE", [](TPropertyTable& P) { P.Event("OnResize", &C::OnResize); }},
        {"ONCONTEXTPOPUP", [](TPropertyTable& P) { P.Event("OnContextPopup", &C::OnContextPopup); }},
        {"ONENTER", [](TPropertyTable& P) { P.Event("OnEnter", &W::OnEnter); }},
        {"ONEXIT", [](TPropertyTable& P) { P.Event("OnExit", &W::OnExit); }},
        {"ONKEYDOWN", [](TPropertyTable& P) { P.Event("OnKeyDown", &W::OnKeyDown); }},
        {"ONKEYPRESS", [](TPropertyTable& P) { P.Event("OnKeyPress", &W::OnKeyPress); }},
        {"ONKEYUP", [](TPropertyTable& P) { P.Event("OnKeyUp", &W::OnKeyUp); }},
    };
    for (const char* Name : Names) {
        auto It = Catalog.find(UpperCase(Name));
        if (It == Catalog.end()) throw EPropertyError(AnsiString("No standard property named ") + Name);
        It->second(T);
    }
}

// ---------------------------------------------------------------------------
// TWinControl
// ---------------------------------------------------------------------------

void TWinControl::PublishTabStopOn(TPropertyTable& T) {
    // For controls that are tab stops by default. The entry in the catalogue has the default
    // false, so such a class uses this one instead.
    T.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FBrush = new TBrush();
    FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() {
    // Deleted without Free: leave the parent while the object is still a
    // windowed control, and let no window outlive the object that answers it.
    if (FParent) {
        // The form must let go of the focus while the parent link still exists, because
        // RemoveFocus finds the form through it.
        RemoveFocus(true);
        FParent->Remove(this);
    }
    if (FHandle) {
        // The map entry and FHandle go before the window does, so that a lookup during
        // DestroyWindow no longer finds this half-destroyed object.
        ControlMap().erase(FHandle);
        HWND H = FHandle;
        FHandle = nullptr;
        SubclassWindow(H, {});
        DestroyWindow(H);
    }
    // Children that outlive the parent lose their link, or their own destructors would call Remove
    // on a parent that is gone.
    for (TControl* C : FControls) C->FParent = nullptr;
    for (TWinControl* C : FWinControls) C->FParent = nullptr;
    delete FBrush;
}

// Marks the control as being destroyed first, which makes AlignControl return at once while the
// children leave. The focus is given up next, then the window goes, and only then are the children
// freed, from the last to the first.
void TWinControl::BeforeDestruction() {
    Destroying();
    if (FParent) RemoveFocus(true);
    if (FHandle) DestroyWindowHandle();
    while (ControlCount() > 0) {
        TControl* Child = Controls(ControlCount() - 1);
        // Taken off the lists before Free, so the count falls on each pass and the loop ends, and
        // the child's own SetParent(nullptr) finds nothing left to do.
        Remove(Child);
        Child->Free();
    }
    TControl::BeforeDestruction();
}

void TWinControl::DescribeProperties(TPropertyTable&) {}

// --- messages ---

void TWinControl::MainWndProc(TMessage& Message) {
    ++MessageDepth;
    try {
        if (WindowProc) WindowProc(Message);
        else WndProc(Message);
    } catch (...) {
        --MessageDepth;
        if (MessageDepth == 0) FreeDeviceContexts();
        if (Application) Application->HandleException(this);
        else throw;
        return;
    }
    if (--MessageDepth == 0) FreeDeviceContexts();
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* Form = GetParentForm(this);
        // The form may refuse the focus. The message is then dropped and the control does not
        // react as if it had been focused.
        if (Form && !Form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (FControlState.Contains(csFocusing)) return;
        break;
    case WM_NCHITTEST: {
        TControl::WndProc(Message);
        // A window that lets the mouse through would pass over its windowless children as well. If
        // an enabled one lies at the point, the answer is changed so that the window receives the
        // mouse for it.
        if (Message.Result == HTTRANSPARENT) {
            TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
                     static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
            if (ControlAtPos(ScreenToClient(P), false)) Message.Result = HTCLIENT;
        }
        return;
    }
    case WM_CANCELMODE:
        // The system cancels the window that holds the capture; the windowless child for which it
        // was taken must hear of it too.
        if (GetCapture() == FHandle && CaptureControlPtr && CaptureControlPtr->Parent() == this)
            CaptureControlPtr->Perform(WM_CANCELMODE);
        break;
    default:
        // Other mouse messages are offered to a windowless child first. The wheel is left out
        // because its position is in screen coordinates, not in those of this window. If the child
        // leaves the result at 0, the system's default treatment still runs for the window.
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
            IsControlMouseMsg(Message)) {
            if (Message.Result == 0 && FHandle)
                DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    }
    TControl::WndProc(Message);
}

// Without a window TControl keeps the text in FText. With one, the message goes to the procedure
// that the window class had before, which is where a standard control does its work.
void TWinControl::DefaultHandler(TMessage& Message) {
    if (!FHandle) {
        TControl::DefaultHandler(Message);
        return;
    }
    // The text lives in the window while there is one (DestroyWnd takes it
    // back): no copy of it here, which would hold a long memo's text twice.
    Message.Result = CallWindowProc(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// While this window holds the capture, the child that took it gets the mouse wherever the pointer
// is, and no other child is looked for. Otherwise the enabled child under the pointer gets it. The
// position is changed to the child's: (50,30) over a child at (40,20) arrives as (10,10).
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* Control = nullptr;
    if (GetCapture() == FHandle && FHandle) {
        if (CaptureControlPtr && CaptureControlPtr->Parent() == this) Control = CaptureControlPtr;
    } else {
        Control = ControlAtPos(MousePoint(Message.LParam), false);
    }
    if (!Control) return false;
    TPoint P = MousePoint(Message.LParam);
    P.x -= Control->Left();
    P.y -= Control->Top();
    Message.Result = Control->Perform(Message.Msg, Message.WParam, MakeLParam(P.x, P.y));
    return true;
}

// Sends a notification back to the child window it came from, moved up by CN_BASE so that it
// cannot be mistaken for a message meant for the child itself. False means the handle belongs to
// no control.
bool TWinControl::DoControlMsg(HWND ControlHandle, TMessage& Message) {
    TWinControl* Control = FindControl(ControlHandle);
    if (!Control) return false;
    Message.Result = Control->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
    return true;
}

// --- the window ---

HWND TWinControl::Handle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    // A child window needs its parent's window at creation, so the chain is built from the top
    // down.
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

// For a control placed in a window that is no control. It has no effect while there is a parent
// control. An existing window moves over only if there is both an old and a new parent window;
// otherwise it is destroyed and made again when it should show.
void TWinControl::SetParentWindow(HWND Value) {
    if (FParent || FParentWindow == Value) return;
    if (FHandle && FParentWindow && Value) {
        ::SetParent(FHandle, Value);
    } else {
        DestroyHandle();
    }
    FParentWindow = Value;
    UpdateControlState();
}

// Describes the window from the present fields and creates nothing. ClientRect and ClientOrigin
// also call it to learn the frame of a window that does not exist yet, so an override must be free
// of side effects.
void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams();
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!FEnabled) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    // CreateWnd makes the parent's window first; asking for the frame alone must not.
    Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
    Params.WindowClass.Style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WinClassName = ClassName();
}

// Builds on a window class that is already registered by taking its procedure, styles and
// background. CS_OWNDC is removed, so contexts of such a window come from the common stock. An
// unknown class name leaves Params as it was.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ClassName) {
    TWndClass Class;
    if (!GetWindowClassInfo(ClassName, Class)) return;
    Params.WindowClass.WndProc = Class.WndProc;
    Params.WindowClass.Style = Class.Style & ~static_cast<UINT>(CS_OWNDC);
    Params.WindowClass.Background = Class.Background;
}

void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    if (!Params.WndParent && (Params.Style & WS_CHILD)) {
        if (!FParent && !FParentWindow)
            throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    }
    // The class's own procedure is kept for DefaultHandler; the messages themselves come in
    // through the function given to CreateWindowEx.
    FDefWndProc = Params.WindowClass.WndProc;
    TWndClass Existing;
    Params.WindowClass.Name = Params.WinClassName;
    if (!GetWindowClassInfo(Params.WinClassName, Existing)) {
        RegisterWindowClass(Params.WindowClass);
    } else if (Existing.Style != Params.WindowClass.Style) {
        // Another control of this class asked for other class styles: re-register.
        UnregisterWindowClass(Params.WinClassName);
        RegisterWindowClass(Params.WindowClass);
    }
    // Marks the time in which messages already arrive but the window is not ready. The flag is
    // cleared on failure too, or the control would seem to be in creation for good.
    FControlState.Include(csCreating);
    try {
        CreateWindowHandle(Params);
    } catch (...) {
        FControlState.Exclude(csCreating);
        throw;
    }
    FControlState.Exclude(csCreating);
    if (!FHandle) throw EOutOfResources("No se puede crear la ventana");
    if (FParent) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont), 0);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    TWinControl* Self = this;
    HWND H = CreateWindowEx(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X,
                            Params.Y, Params.Width, Params.Height, Params.WndParent, 0, Params.Param,
                            [Self](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
                                if (!Self->FHandle) {
                                    // The first messages come before CreateWindowEx returns.
                                    Self->FHandle = Wnd;
                                    ControlMap()[Wnd] = Self;
                                }
                                TMessage M;
                                M.Msg = Msg;
                                M.WParam = WParam;
                                M.LParam = LParam;
                                Self->MainWndProc(M);
                                return M.Result;
                            });
    // Usually set already by the first message. The assignment also covers the failing case, where
    // a null result must replace a handle taken over during creation.
    FHandle = H;
    if (H) ControlMap()[H] = this;
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    if (FParent) {
        // The window's place among its siblings follows the control order.
        auto& Sibs = FParent->FWinControls;
        auto It = std::find(Sibs.begin(), Sibs.end(), this);
        HWND After = HWND_BOTTOM;
        for (auto J = It + 1; It != Sibs.end() && J != Sibs.end(); ++J)
            if ((*J)->FHandle) {
                After = (*J)->FHandle;
                break;
            }
        if (After == HWND_BOTTOM) {
            ::SetWindowPos(FHandle, HWND_BOTTOM, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
            // ... unless a later sibling has a window: then just below it.
        } else {
            ::SetWindowPos(FHandle, After, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        // The order above counts from the bottom; fix it from the top.
        std::vector<HWND> Order;
        // The last control in FWinControls is the topmost, so the list is read backwards and each
        // window is put just below the one before. The order {A, B, C} gives C on top, then B,
        // then A.
        for (auto R = Sibs.rbegin(); R != Sibs.rend(); ++R)
            if ((*R)->FHandle) Order.push_back((*R)->FHandle);
        HWND Prev = HWND_TOP;
        for (HWND H : Order) {
            ::SetWindowPos(H, Prev, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
            Prev = H;
        }
    }
    // The anchors may have been measured from a client area worked out from styles. Now that the
    // real window can tell its size, the children take their reference again.
    for (TControl* C : FControls) C->UpdateAnchorRules();
    for (TWinControl* C : FWinControls) C->UpdateAnchorRules();
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // The children go first, each through its own DestroyWnd, which saves its text. If only this
    // window were destroyed, the system would take the child windows along and their texts would
    // be lost.
    for (TWinControl* C : FWinControls) C->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd() {
    // The text lives in the window while there is one; keep it for the next.
    FText = GetText();
    FControlState.Include(csDestroyingHandle);
    DestroyWindowHandle();
    FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyWindowHandle() {
    HWND H = FHandle;
    if (!H) return;
    ::DestroyWindow(H);
    // As a rule WMNCDestroy has already cleared the handle during the call above. This covers a
    // window that went without the message reaching that handler, and the comparison protects a
    // handle set anew in the meantime.
    if (FHandle == H) {
        ControlMap().erase(H);
        FHandle = nullptr;
    }
    FShowing = false;
}

// The last message a window gets. The default treatment still needs the handle, so the map entry
// and the field go after it.
void TWinControl::WMNCDestroy(TMessage& Message) {
    DefaultHandler(Message);
    if (FHandle) ControlMap().erase(FHandle);
    FHandle = nullptr;
    FShowing = false;
}

void TWinControl::RecreateWnd() {
    if (FHandle) Perform(CM_RECREATEWND);
}

// The window comes back only if the control should show; otherwise it is made when next needed.
// The focus was lost with the old window and is set again only if there is a new one.
void TWinControl::CMRecreateWnd(TMessage&) {
    bool WasFocused = Focused();
    DestroyHandle();
    UpdateControlState();
    if (WasFocused && FHandle) ::SetFocus(FHandle);
}

void TWinControl::UpdateShowing() {
    // Only called on a control whose parents show (UpdateControlState makes
    // sure), so its own Visible decides.
    bool ShowControl = FVisible && !FControlState.Contains(csReadingState);
    if (ShowControl) {
        if (!FHandle) CreateHandle();
        // A copy, because creating or showing a child can run handlers that change the list.
        std::vector<TWinControl*> Kids = FWinControls;
        for (TWinControl* C : Kids) C->UpdateShowing();
    }
    // Reached after the children, so a window appears with its contents already in place. Hiding
    // keeps the window and does not visit the children. If the handler fails, FShowing returns to
    // its former value, so a later call tries again.
    if (FHandle && FShowing != ShowControl) {
        FShowing = ShowControl;
        try {
            Perform(CM_SHOWINGCHANGED);
        } catch (...) {
            FShowing = !ShowControl;
            throw;
        }
    }
}

// Does nothing as long as a parent is not showing; the control gets its turn when that parent
// does. The root must be a form or sit in a foreign window, so a loose tree of controls creates no
// windows.
void TWinControl::UpdateControlState() {
    const TWinControl* Control = this;
    while (Control->FParent) {
        Control = Control->FParent;
        if (!Control->Showing()) return;
    }
    if (dynamic_cast<const TCustomForm*>(Control) || Control->FParentWindow) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    static const UINT Flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, Flags | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    // The focus leaves before the window is hidden, so the keyboard does not stay with a control
    // that cannot be seen.
    if (!FVisible && FParent) RemoveFocus(false);
    UpdateControlState();
    (void)Message;
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
    if (!FEnabled && FParent) RemoveFocus(false);
    if (FHandle) EnableWindow(FHandle, FEnabled);
    (void)Message;
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont), 0);
    // A child with ParentFont on copies the font and performs CM_FONTCHANGED itself, which carries
    // the change down the tree. Other children ignore the message.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& Message) {
    FBrush->SetColor(FColor);
    TControl::CMColorChanged(Message);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMCtl3DChanged(TMessage&) {
    // The frame is drawn on the parent, one pixel around the control, so the rectangle to repaint
    // is one pixel larger on each side.
    if (FControlStyle.Contains(csFramed) && FParent && FParent->HandleAllocated()) {
        TRect R = BoundsRect();
        InflateRect(R, 1, 1);
        InvalidateRect(FParent->Handle(), &R, true);
    }
    if (FHandle) RecreateWnd();
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMSysColorChange(TMessage& Message) { Broadcast(Message); }

// The system asks for a cursor when the mouse moves. If the pointer already rests on this control,
// the question is repeated here so that the new cursor shows at once.
void TWinControl::CMCursorChanged(TMessage&) {
    if (!FHandle || !FShowing) return;
    TPoint P;
    GetCursorPos(P);
    if (FindDragTarget(P, false) == this) Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(FHandle), HTCLIENT);
}

void TWinControl::WMSysColorChange(TMessage& Message) {
    DefaultHandler(Message);
    Perform(CM_SYSCOLORCHANGE);
}

// --- geometry ---

TRect TWinControl::ClientRect() const {
    if (FHandle) {
        TRect R;
        GetClientRect(FHandle, R);
        return R;
    }
    // No window yet: the frame its styles will give.
    TCreateParams P;
    const_cast<TWinControl*>(this)->CreateParams(P);
    return ClientRectFromStyles(P.Style, P.ExStyle, FWidth, FHeight);
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle) {
        TPoint P(0, 0);
        ::ClientToScreen(FHandle, P);
        return P;
    }
    // Without a window the origin is built from the parent's origin, the position and the inset
    // that the styles' frame will have.
    TPoint Base = FParent ? FParent->ClientOrigin() : TPoint(0, 0);
    TCreateParams P;
    const_cast<TWinControl*>(this)->CreateParams(P);
    TPoint Inset = ClientOffsetFromStyles(P.Style, P.ExStyle);
    return TPoint(Base.x + FLeft + Inset.x, Base.y + FTop + Inset.y);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    if (FHandle) {
        const TRect Before = BoundsRect();
        ::SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The window answers with WM_WINDOWPOSCHANGED and WM_SIZE, which update
        // the fields; a handler there may have set other bounds (a spin edit
        // keeps its least height), which stand.
        if (BoundsRect() == Before) {
            FLeft = ALeft;
            FTop = ATop;
            FWidth = AWidth;
            FHeight = AHeight;
        }
    } else {
        // No window means no WM_SIZE, so the steps that WMSize would take are done here: the
        // children are aligned and Resize runs, but only if the size changed and not just the
        // place.
        bool Sized = AWidth != FWidth || AHeight != FHeight;
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        if (Sized) {
            Realign();
            if (!ComponentState().Contains(csLoading)) Resize();
        }
    }
    UpdateAnchorRules();
    RequestAlign();
}

// Reads the real bounds back from the window, which may differ from what was asked for. They come
// in screen coordinates and are turned into the parent's client coordinates; without a parent
// control they stay as they are.
void TWinControl::UpdateBounds() {
    if (!FHandle) return;
    TRect R;
    GetWindowRect(FHandle, R);
    if (FParent) {
        TPoint TL = FParent->ScreenToClient(R.TopLeft());
        R = Bounds(TL.x, TL.y, R.Width(), R.Height());
    }
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
    UpdateAnchorRules();
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
    const TWindowPos* Pos = LParamToPointer<const TWindowPos>(Message.LParam);
    // The frame at the old place is invalidated here, before UpdateBounds changes the fields,
    // since afterwards the old rectangle is no longer known.
    bool Framed =
        Ctl3D() && FControlStyle.Contains(csFramed) && FParent && Pos && !(Pos->flags & SWP_NOREDRAW);
    if (Framed && FParent->HandleAllocated()) {
        TRect R = BoundsRect();
        InflateRect(R, 1, 1);
        InvalidateRect(FParent->Handle(), &R, true);
    }
    if (Pos) UpdateBounds();
    DefaultHandler(Message);
}

// The fields are brought up to date first, because the default handler, the alignment and an
// OnResize handler all read the new size.
void TWinControl::WMSize(TMessage& Message) {
    UpdateBounds();
    DefaultHandler(Message);
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& Message) {
    DefaultHandler(Message);
    UpdateBounds();
}

// --- children ---

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw EListError("Control index out of bounds (" + IntToStr(Index) + ")");
    size_t I = static_cast<size_t>(Index);
    if (I < FControls.size()) return FControls[I];
    return FWinControls[I - FControls.size()];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    for (const TControl* C = Control; C; C = C->Parent())
        if (C == this) return true;
    return false;
}

// Returns the topmost child at a point in client coordinates, or null. Windowed children are asked
// before windowless ones, because their windows cover what the parent draws, and each list is read
// from its end, the top. The child has the last word through CM_HITTEST.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
    auto Takes = [&](TControl* C) {
        if (!C->Visible() || (!AllowDisabled && !C->Enabled())) return false;
        if (!PtInRect(C->BoundsRect(), Pos)) return false;
        return C->Perform(CM_HITTEST, 0, MakeLParam(Pos.x - C->Left(), Pos.y - C->Top())) != 0;
    };
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Takes(*It)) return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Takes(*It)) return *It;
    return nullptr;
}

// Passes on only children owned by Root. Those with another owner belong to a different component
// tree.
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* C = Controls(i); C->Owner() == Root) Proc(C);
}

// Offers one message to the direct children in turn and stops at the first that sets a result,
// which the caller then sees in Message. It runs over a copy of the list, since a handler may add
// or remove children.
void TWinControl::Broadcast(TMessage& Message) {
    std::vector<TControl*> All;
    for (int I = 0; I < ControlCount(); ++I) All.push_back(Controls(I));
    for (TControl* C : All) {
        if (!ContainsControl(C)) continue;  // a handler removed it meanwhile
        if (C->WindowProc) C->WindowProc(Message);
        else C->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage M;
    M.Msg = Msg;
    Broadcast(M);
}

// Only keeps the lists and the parent link; the messages belong to InsertControl. A windowed child
// also goes to the end of the tab order, and of either kind the newest child is topmost.
void TWinControl::Insert(TControl* AControl) {
    if (!AControl) return;
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(W);
        FTabList.push_back(W);
    } else {
        FControls.push_back(AControl);
    }
    AControl->FParent = this;
}

// The type decides which list is searched, and in a destructor the object's type shrinks step by
// step. That is why a windowed control leaves its parent in its own destructor and not in
// TControl's.
void TWinControl::Remove(TControl* AControl) {
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        EraseValue(FWinControls, W);
        EraseValue(FTabList, W);
    } else {
        EraseValue(FControls, AControl);
    }
    AControl->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    Insert(AControl);
    // While a child's properties are being read, its values are not final and Loaded does these
    // steps later. Otherwise it takes over what its parent switches ask for, is shown if the
    // parent shows, and is aligned last, when its font and size have settled.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED);
        AControl->Perform(CM_PARENTFONTCHANGED);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED);
        AControl->Perform(CM_PARENTBIDIMODECHANGED);
        if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
            AControl->Perform(CM_PARENTCTL3DCHANGED);
            W->UpdateControlState();
        } else if (FHandle) {
            AControl->Invalidate();
        }
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// The mirror of InsertControl. Focus and window must go while the parent link is still there,
// because the form is found through it. The old area is repainted, and after the removal the other
// children are aligned again to fill the space.
void TWinControl::RemoveControl(TControl* AControl) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        W->RemoveFocus(true);
        W->DestroyHandle();
    } else if (FHandle) {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    Remove(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    Realign();
}

void TWinControl::SetZOrder(bool TopMost) {
    if (!FParent) {
        // A window without a parent control has no list to reorder; only its place on the screen
        // changes.
        if (FHandle)
            ::SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    auto& List = FParent->FWinControls;
    auto It = std::find(List.begin(), List.end(), this);
    if (It == List.end()) return;
    List.erase(It);
    if (TopMost) List.push_back(this);
    else List.insert(List.begin(), this);
    if (FHandle)
        ::SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// --- alignment ---

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls of DisableAlign and EnableAlign may be nested. The last EnableAlign makes up for all
// requests in between with one Realign, and only if one was noted.
void TWinControl::EnableAlign() {
    if (--FAlignLevel == 0 && !ComponentState().Contains(csDestroying) &&
        FControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Aligns all children; AControl is the one that caused it and gets precedence among equals, null
// means none. While alignment is switched off or the control is loading, the request is only noted
// in csAlignmentNeeded.
void TWinControl::AlignControl(TControl* AControl) {
    if (ComponentState().Contains(csDestroying)) return;
    if (FAlignLevel != 0 || ComponentState().Contains(csLoading)) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    // Placing a child calls back here through RequestAlign. With the level raised these calls
    // return at once instead of starting an endless round.
    DisableAlign();
    try {
        TRect R = ClientRect();
        AlignControls(AControl, R);
    } catch (...) {
        FControlState.Exclude(csAlignmentNeeded);
        --FAlignLevel;
        throw;
    }
    // The note was left by the children placed just now and is already served. The level is
    // lowered directly, since EnableAlign is meant to answer such notes with another pass.
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
}

void TWinControl::AdjustClientRect(TRect&) {}

// Hands out the client area edge by edge. In an area of 200 by 100, a top control 20 high gets
// (0,0,200,20), then a left one 50 wide gets (0,20,50,80), and a client control gets the rest, 150
// by 80 at (50,20).
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    AdjustClientRect(Rect);
    std::vector<TControl*> All;
    for (int I = 0; I < ControlCount(); ++I) All.push_back(Controls(I));

    // Sorts controls on the same edge by their present position, so moving one past another
    // changes their order. On top, a control at 10 goes between those at 0 and 30.
    auto InsertBefore = [](TControl* C1, TControl* C2, TAlign A) {
        switch (A) {
        case alTop: return C1->Top() < C2->Top();
        case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
        case alLeft: return C1->Left() < C2->Left();
        case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
        default: return false;
        }
    };
    auto DoPosition = [&](TControl* C, TAlign A) {
        int L = Rect.Left, T = Rect.Top, W = Rect.Width(), H = Rect.Height();
        switch (A) {
        case alTop: H = C->Height(); break;
        case alBottom:
            H = C->Height();
            T = Rect.Bottom - H;
            break;
        case alLeft: W = C->Width(); break;
        case alRight:
            W = C->Width();
            L = Rect.Right - W;
            break;
        default: break;
        }
        C->SetBounds(L, T, W, H);
        // The control may have kept another size (constraints, or a handler
        // that keeps its proportions): one on the bottom or right edge stays
        // against that edge with the size it took, and the rest follows.
        switch (A) {
        case alTop: Rect.Top += C->Height(); break;
        case alBottom:
            if (C->Height() != H) C->SetTop(Rect.Bottom - C->Height());
            Rect.Bottom -= C->Height();
            break;
        case alLeft: Rect.Left += C->Width(); break;
        case alRight:
            if (C->Width() != W) C->SetLeft(Rect.Right - C->Width());
            Rect.Right -= C->Width();
            break;
        default: break;
        }
    };
    // The order of the edges is fixed: top and bottom take the full width before left and right
    // share the height that remains, and alClient gets what is left over.
    for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> List;
        // The control that caused the alignment enters the list first. On the top and left edges
        // another control goes before it only if it lies strictly nearer the edge, so at equal
        // positions the moved one wins.
        if (AControl && AControl->Visible() && AControl->Align() == A && ContainsControl(AControl) &&
            AControl->Parent() == this)
            List.push_back(AControl);
        for (TControl* C : All) {
            if (C->Align() != A || !C->Visible() || C == AControl) continue;
            size_t J = 0;
            while (J < List.size() && !InsertBefore(C, List[J], A)) ++J;
            List.insert(List.begin() + static_cast<std::ptrdiff_t>(J), C);
        }
        for (TControl* C : List) DoPosition(C, A);
    }
    // Anchored children depend on the parent's client area and not on what the aligned ones left
    // over, so they can follow at the end. The parent is checked again because a handler may have
    // moved a child elsewhere.
    for (TControl* C : All)
        if (C->Align() == alNone && C->Parent() == this) C->AnchorsFollowParent();
}

// --- focus and tab order ---

bool TWinControl::CanFocus() const {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return false;
    for (const TControl* C = this; C && C != static_cast<const TControl*>(Form); C = C->Parent())
        if (!C->Visible() || !C->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// The form decides about the focus within it. Outside a form only a control in a foreign window
// can take it directly; for any other, ValidParentForm raises the exception.
void TWinControl::SetFocus() {
    if (TCustomForm* Form = GetParentForm(this)) {
        Form->FocusControl(this);
    } else if (FParentWindow) {
        ::SetFocus(Handle());
    } else {
        ValidParentForm(this);
    }
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    // The style of an existing window is changed in place, so the window need not be made again. A
    // later one gets it from CreateParams.
    if (FHandle) {
        LONG_PTR Style = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(FHandle, GWL_STYLE,
                      Value ? (Style | WS_TABSTOP) : (Style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED);
}

// The position among the parent's windowed children, tab stops or not. It is -1 without a parent.
int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    const auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!FParent) return;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end()) return;
    int Count = static_cast<int>(L.size());
    // A value outside the range means the last place. The control leaves the list before it is put
    // back, so in {A, B, C}, moving A to 1 gives {B, A, C}.
    if (Value < 0 || Value >= Count) Value = Count - 1;
    L.erase(It);
    L.insert(L.begin() + Value, this);
}

// Lists each control directly followed by its own children, so the focus goes through a panel
// completely before it reaches the panel's next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

// Goes round the flattened tab order and returns the first control that passes the tests, or null.
// CheckParent admits direct children only. The starting control is tested last, so it can be the
// answer itself when nothing else fits.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty()) return nullptr;
    int Count = static_cast<int>(List.size());
    auto Found = std::find(List.begin(), List.end(), CurControl);
    // If the current control is not in the list, the start is set so that the first step reaches
    // an end: forward from the last entry to 0, backward from 0 to the last.
    int Start = Found == List.end() ? (GoForward ? Count - 1 : 0) : static_cast<int>(Found - List.begin());
    int I = Start;
    do {
        if (GoForward) {
            if (++I == Count) I = 0;
        } else {
            if (I == 0) I = Count;
            --I;
        }
        TWinControl* C = List[static_cast<size_t>(I)];
        if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // With tab stops the search covers the whole tree below, as for the Tab key; without them it
    // stays among the direct children, as for the arrow keys within a group.
    if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        Next->SetFocus();
}

void TWinControl::SelectFirst() {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return;
    TWinControl* C = FindNextControl(nullptr, true, true, false);
    // If no control is a tab stop, any one that can take the focus will do.
    if (!C) C = FindNextControl(nullptr, true, false, false);
    if (C) C->SetFocus();
}

void TWinControl::RemoveFocus(bool Removing) {
    if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, Removing);
}

void TWinControl::WMSetFocus(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::DoEnter() {
    if (Assigned(OnEnter)) OnEnter(this);
}

void TWinControl::DoExit() {
    if (Assigned(OnExit)) OnExit(this);
}

void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }

// --- keys ---

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (Assigned(OnKeyDown)) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (Assigned(OnKeyUp)) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (Assigned(OnKeyPress)) OnKeyPress(this, Key);
}

// A form that previews keys sees them first, through the same step.
bool TWinControl::FormPreviews(TMessage& Message, bool (TWinControl::*Step)(TMessage&)) {
    TCustomForm* Form = GetParentForm(this);
    // The form is left out when the control is the form itself, or it would call this step on
    // itself without end. A true result means the form used the key up and the control does not
    // see it.
    return Form && Form != static_cast<TControl*>(this) && Form->KeyPreview() && (Form->*Step)(Message);
}

// The handler gets the key by reference. Setting it to 0 uses it up and keeps it from the default
// treatment; any other change is written back, so the window works with the new key.
bool TWinControl::RunKeyEvent(TMessage& Message, bool Down) {
    if (FControlStyle.Contains(csNoStdEvents)) return false;
    WORD Key = Message.CharCode();
    if (Down) KeyDown(Key, KeyDataToShiftState(Message.KeyData()));
    else KeyUp(Key, KeyDataToShiftState(Message.KeyData()));
    Message.SetCharCode(Key);
    return Key == 0;
}

bool TWinControl::DoKeyDown(TMessage& Message) {
    return FormPreviews(Message, &TWinControl::DoKeyDown) || RunKeyEvent(Message, true);
}

bool TWinControl::DoKeyUp(TMessage& Message) {
    return FormPreviews(Message, &TWinControl::DoKeyUp) || RunKeyEvent(Message, false);
}

bool TWinControl::DoKeyPress(TMessage& Message) {
    if (FormPreviews(Message, &TWinControl::DoKeyPress)) return true;
    if (FControlStyle.Contains(csNoStdEvents)) return false;
    char Key = static_cast<char>(Message.CharCode());
    KeyPress(Key);
    Message.SetCharCode(static_cast<unsigned char>(Key));
    // As with RunKeyEvent, a character set to 0 counts as used, and a changed one goes on to the
    // window in its new form.
    return Key == 0;
}

void TWinControl::WMKeyDown(TMessage& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TMessage& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TMessage& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
    if (!DoKeyPress(Message)) DefaultHandler(Message);
}

// Sees a key before the control's normal handling. A result of 1 means it was used as a short cut
// or dialog key; 0 lets it go on as an ordinary key press.
void TWinControl::CNKeyDown(TMessage& Message) {
    Message.Result = 1;
    // A short cut of a popup menu this control (or a parent) names comes
    // first, then one of its form's main menu; F10 goes to the menu bar.
    if (IsMenuKey(this, Message) || IsMenuBarKey(this, Message)) return;
    // The parents are asked in turn, each passing the question further up until one sets a result,
    // so a container can catch keys of its children.
    if (Perform(CM_CHILDKEY, Message.CharCode(), PointerToLParam(this)) != 0) return;
    LRESULT Mask = 0;
    switch (Message.CharCode()) {
    case VK_TAB: Mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: Mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // A key such as Tab goes to the form for navigation only if the control does not claim it,
    // either through CM_WANTSPECIALKEY or with the matching bit of WM_GETDLGCODE. A memo that
    // wants Tab thus receives it, while elsewhere Tab moves the focus.
    if (Mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode(), Message.LParam) == 0 &&
        (Perform(WM_GETDLGCODE) & Mask) == 0) {
        TCustomForm* Form = GetParentForm(this);
        if (Form && Form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.LParam) != 0) return;
    }
    Message.Result = 0;
}

void TWinControl::CNSysKeyDown(TMessage& Message) {
    // Alt with a short cut, then Alt with a letter of the form's menu bar.
    Message.Result = 1;
    if (IsMenuKey(this, Message) || IsMenuBarKey(this, Message)) return;
    Message.Result = 0;
}

// A control that wants characters keeps them for typing. For others the form is asked through
// CM_DIALOGCHAR, so that a letter alone can work as an accelerator.
void TWinControl::CNChar(TMessage& Message) {
    Message.Result = 1;
    if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        TCustomForm* Form = GetParentForm(this);
        if (Form && Form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.LParam) != 0) return;
    }
    Message.Result = 0;
}

void TWinControl::CNSysChar(TMessage& Message) {
    // Alt and Space open the window's system menu, so the key is left to the system.
    if (Message.CharCode() == VK_SPACE) return;
    if (TCustomForm* Form = GetParentForm(this))
        Message.Result = Form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.LParam);
}

// Without a parent the question ends here, and the result stays as it was.
void TWinControl::CMChildKey(TMessage& Message) {
    if (FParent) Message.Result = FParent->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}

void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

// --- notifications from child windows ---

void TWinControl::WMCommand(TMessage& Message) {
    // Notifications go to the parent window although the child knows best what to do with them.
    // They are sent back to it here, and what comes from no known control gets the default
    // treatment.
    if (!DoControlMsg(LParamToHandle(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMNotify(TMessage& Message) {
    const TNMHdr* Hdr = LParamToPointer<const TNMHdr>(Message.LParam);
    if (!Hdr || !DoControlMsg(Hdr->hwndFrom, Message)) DefaultHandler(Message);
}

void TWinControl::WMDrawItem(TMessage& Message) {
    const TDrawItemStruct* D = LParamToPointer<const TDrawItemStruct>(Message.LParam);
    if (!D || !DoControlMsg(D->hwndItem, Message)) DefaultHandler(Message);
}

void TWinControl::WMMeasureItem(TMessage& Message) {
    const TMeasureItemStruct* M = LParamToPointer<const TMeasureItemStruct>(Message.LParam);
    if (!M || !DoControlMsg(M->hwndItem, Message)) DefaultHandler(Message);
}

void TWinControl::WMHScroll(TMessage& Message) {
    // A null LParam means a scroll bar that is part of this window itself, which has no control to
    // send the message back to.
    if (!Message.LParam || !DoControlMsg(LParamToHandle(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMVScroll(TMessage& Message) {
    if (!Message.LParam || !DoControlMsg(LParamToHandle(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMContextMenu(TMessage& Message) {
    // A windowless child under the mouse shows its own menu first.
    TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
             static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
    if (!(P.x == -1 && P.y == -1))
        if (TControl* Child = ControlAtPos(ScreenToClient(P), false)) {
            // The child gets the message with its screen position unchanged, since its own handler
            // converts it. A result of 0 means it had no menu, and this control goes on with its
            // own.
            Message.Result = Child->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
            if (Message.Result) return;
        }
    TControl::WMContextMenu(Message);
}

// --- the cursor ---

void TWinControl::WMSetCursor(TMessage& Message) {
    if (WParamToHandle(Message.WParam) == FHandle &&
        static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))) == HTCLIENT) {
        // The cursor for the whole screen goes before all others, which keeps a waiting cursor in
        // place. After it comes the windowless child under the pointer, then this control. If
        // crDefault is still left, the window's own treatment decides.
        TCursor C = Screen ? Screen->Cursor() : crDefault;
        if (C == crDefault) {
            TPoint P;
            GetCursorPos(P);
            if (TControl* Child = ControlAtPos(ScreenToClient(P), false)) C = Child->Cursor();
            if (C == crDefault) C = Cursor();
        }
        if (C != crDefault) {
            ::SetCursor(Screen ? Screen->Cursors(C) : LoadStandardCursor(C));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

// --- painting ---

void TWinControl::Invalidate() { Perform(CM_INVALIDATE); }

void TWinControl::CMInvalidate(TMessage& Message) {
    if (!FHandle) return;
    // WParam 1 tells the parents that a child was invalidated: they pass it on upwards but do not
    // invalidate themselves.
    if (FParent) FParent->Perform(CM_INVALIDATE, 1, 0);
    if (Message.WParam == 0) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// A standard control without windowless children paints itself. As soon as there are such
// children, or a class paints on its own, PaintHandler must combine the drawing.
void TWinControl::WMPaint(TMessage& Message) {
    if (!FControlState.Contains(csCustomPaint) && FControls.empty()) DefaultHandler(Message);
    else PaintHandler(Message);
}

void TWinControl::PaintHandler(TMessage& Message) {
    // A context in WParam means someone asks for the drawing on it, as PaintTo does. Without one
    // this is a real paint request, and BeginPaint and EndPaint must enclose it, the latter also
    // after an exception, or the area would stay invalid.
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    TPaintStruct PS;
    bool Own = DC == nullptr;
    if (Own) DC = BeginPaint(Handle(), PS);
    try {
        if (FControls.empty()) {
            PaintWindow(DC);
        } else {
            int Saved = DC->SaveDC();
            int Clip = SIMPLEREGION;
            // The areas of opaque children are cut out before the control itself draws, so they
            // are not painted twice and do not flicker. If nothing remains, the control's own
            // drawing is skipped. RestoreDC undoes the cuts, since the children need those areas
            // next.
            for (TControl* C : FControls)
                if (C->Visible() && C->ControlStyle().Contains(csOpaque)) {
                    Clip = DC->ExcludeClipRect(C->Left(), C->Top(), C->Left() + C->Width(),
                                               C->Top() + C->Height());
                    if (Clip == NULLREGION) break;
                }
            if (Clip != NULLREGION) PaintWindow(DC);
            DC->RestoreDC(Saved);
        }
        PaintControls(DC, nullptr);
    } catch (...) {
        if (Own) EndPaint(FHandle, PS);
        throw;
    }
    if (Own) EndPaint(FHandle, PS);
}

void TWinControl::PaintWindow(HDC DC) {
    TMessage M;
    M.Msg = WM_PAINT;
    M.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(M);
}

// Draws the windowless children from bottom to top, beginning with First if it is given. Each gets
// the context with the origin at its corner and clipped to its size, so it draws from (0,0) as if
// it had a window; saving and restoring keeps the children apart.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    size_t Start = 0;
    if (First) {
        auto It = std::find(FControls.begin(), FControls.end(), First);
        Start = It == FControls.end() ? 0 : static_cast<size_t>(It - FControls.begin());
    }
    std::vector<TControl*> List(FControls.begin() + static_cast<std::ptrdiff_t>(Start), FControls.end());
    for (TControl* C : List) {
        if (!C->Visible() || !ContainsControl(C)) continue;
        TRect R = C->BoundsRect();
        if (!DC->RectVisible(R)) continue;
        // Passes on that this is a copy into a foreign context. The flag is taken back after each
        // child, as it holds for this drawing only.
        if (FControlState.Contains(csPaintCopy)) C->FControlState.Include(csPaintCopy);
        int Saved = DC->SaveDC();
        MoveWindowOrg(DC, C->Left(), C->Top());
        DC->IntersectClipRect(0, 0, C->Width(), C->Height());
        C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        DC->RestoreDC(Saved);
        C->FControlState.Exclude(csPaintCopy);
    }
    PaintFrames(DC);
}

// The old 3D frame around framed windowed children, drawn on the parent.
void TWinControl::PaintFrames(HDC DC) {
    for (TWinControl* W : FWinControls) {
        if (!W->Ctl3D() || !W->ControlStyle().Contains(csFramed) || !W->Visible()) continue;
        TRect R = W->BoundsRect();
        InflateRect(R, 1, 1);
        Frame3D(DC, R, clBtnShadow, clBtnHighlight, 1);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    if (DC) DC->FillRect(ClientRect(), *FBrush);
    // Reports the background as erased, so the system does not fill it again.
    Message.Result = 1;
}

// Draws the control, its frame and all visible children on any context, for instance a bitmap. The
// windowed children draw themselves with the same method, at their place in the client area.
// Context and flag are restored on failure too.
void TWinControl::PaintTo(HDC DC, int X, int Y) {
    FControlState.Include(csPaintCopy);
    int Saved = DC->SaveDC();
    try {
        MoveWindowOrg(DC, X, Y);
        DC->IntersectClipRect(0, 0, FWidth, FHeight);
        if (FHandle) PaintNonClient(FHandle, *DC);
        TPoint Inset(0, 0);
        if (FHandle) {
            TPoint Origin(0, 0);
            ::ClientToScreen(FHandle, Origin);
            TRect WR;
            GetWindowRect(FHandle, WR);
            // The distance from the window's corner to its client area. A window at (100,100)
            // whose client area begins at (102,102) gives (2,2), and the contents move in by that
            // much behind the frame.
            Inset = TPoint(Origin.x - WR.Left, Origin.y - WR.Top);
        }
        MoveWindowOrg(DC, Inset.x, Inset.y);
        TRect C = ClientRect();
        DC->IntersectClipRect(0, 0, C.Width(), C.Height());
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        for (TWinControl* W : std::vector<TWinControl*>(FWinControls))
            if (W->Visible()) W->PaintTo(DC, W->Left(), W->Top());
    } catch (...) {
        DC->RestoreDC(Saved);
        FControlState.Exclude(csPaintCopy);
        throw;
    }
    DC->RestoreDC(Saved);
    FControlState.Exclude(csPaintCopy);
}

// --- scaling and loading ---

void TWinControl::ChangeScale(int M, int D) {
    // With alignment off, each child is scaled from its own bounds and not from a place it was
    // given halfway. The one alignment at the end then fits them all to the new size.
    DisableAlign();
    for (int I = 0; I < ControlCount(); ++I) Controls(I)->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

// AlignControl only noted requests while the control was loading. After the inherited part, the
// children are placed, and the bounds are first read from a window that already exists.
void TWinControl::Loaded() {
    TControl::Loaded();
    if (FHandle) UpdateBounds();
    if (FControlState.Contains(csAlignmentNeeded) || !FControls.empty() || !FWinControls.empty()) Realign();
}

// ---------------------------------------------------------------------------
// TControlCanvas
// ---------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
    if (FControl == Value) return;
    // The present context belongs to the old control's window and must go back before the control
    // changes.
    FreeHandle();
    FControl = Value;
}

// Takes a context that belongs to someone else. FOwnDC stays empty, so FreeHandle lets go of it
// without releasing it.
void TControlCanvas::SetHandle(HDC DC) {
    FreeHandle();
    if (!DC) return;
    AdoptDC(*this, DC);
}

// Lends the context of a paint request to the canvas while Paint runs, with the control's font and
// colours set. Afterwards the canvas lets go of it, also after an exception, because the context
// is not valid beyond the painting.
void TControlCanvas::PaintThrough(HDC DC, const std::function<void()>& Paint) {
    SetHandle(DC);
    if (FControl) {
        Font()->Assign(FControl->Font());
        SetTextColor(FControl->Font()->Color());
        Brush()->SetColor(FControl->Color());
    }
    try {
        Paint();
    } catch (...) {
        SetHandle(nullptr);
        throw;
    }
    SetHandle(nullptr);
}

void TControlCanvas::HandleNeeded() {
    // During painting the lent context is already there and is used as it is. Only drawing outside
    // a paint request has to borrow one from the window.
    if (Surface() || !FControl) return;
    TWinControl* Win = dynamic_cast<TWinControl*>(FControl);
    TPoint Offset(0, 0);
    if (!Win) {
        Win = FControl->Parent();
        Offset = TPoint(FControl->Left(), FControl->Top());
    }
    if (!Win) return;
    HWND Wnd = Win->Handle();
    HDC DC = GetDC(Wnd);
    if (!DC) return;
    if (Offset.x || Offset.y) {
        // The clipping is set in the parent's coordinates, so it must come before the origin is
        // moved to the windowless control's corner.
        DC->IntersectClipRect(Offset.x, Offset.y, Offset.x + FControl->Width(),
                              Offset.y + FControl->Height());
        MoveWindowOrg(DC, Offset.x, Offset.y);
    }
    AdoptDC(*this, DC);
    FOwnDC = DC;
    FDCWindow = Wnd;
    // Entered in the list so that FreeDeviceContexts gives the context back when the outermost
    // message ends. Code that draws outside painting need not release it itself.
    BoundCanvases().push_back(this);
}

void TControlCanvas::FreeHandle() {
    // Only a context borrowed by HandleNeeded is released, to the window it came from. A lent one
    // is just detached by the last line.
    if (FOwnDC) {
        ReleaseDC(FDCWindow, FOwnDC);
        FOwnDC = nullptr;
        FDCWindow = nullptr;
        EraseValue(BoundCanvases(), this);
    }
    AdoptDC(*this, nullptr);
}

// ---------------------------------------------------------------------------
// TCustomControl and TGraphicControl
// ---------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    FCanvas = new TControlCanvas();
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { delete FCanvas; }

// The canvas is ready for drawing at any time: in Paint with the lent context, otherwise with a
// borrowed one, for which the window is created if need be.
TCanvas* TCustomControl::Canvas() {
    FCanvas->HandleNeeded();
    return FCanvas;
}

void TCustomControl::WMPaint(TMessage& Message) {
    // Makes TWinControl::WMPaint choose PaintHandler even without windowless children, so that
    // PaintWindow and thus Paint are reached.
    FControlState.Include(csCustomPaint);
    try {
        TWinControl::WMPaint(Message);
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(HDC DC) {
    FCanvas->PaintThrough(DC, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    FCanvas = new TControlCanvas();
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

TCanvas* TGraphicControl::Canvas() {
    FCanvas->HandleNeeded();
    return FCanvas;
}

void TGraphicControl::WMPaint(TMessage& Message) {
    // The context comes from the parent's PaintControls, with origin and clipping already set.
    // Having no window, the control cannot begin a paint request itself, so without a context it
    // draws nothing.
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    if (DC) FCanvas->PaintThrough(DC, [this] { Paint(); });
}
