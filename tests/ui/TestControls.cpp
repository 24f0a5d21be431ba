/*
 * Controls that record what the UI framework does to them, so that the order of events can be
 * checked afterwards. The panel, the edit and the shape append lines to one shared log through
 * Note; the button writes none and acts on its form instead. Overridden message handlers log first
 * and then call the base class, so a control's own line stands ahead of anything the base handler
 * sets off. Counters and buffers such as Paints, KeysDown and Typed hold what the log leaves out.
 */
#include "TestControls.h"

#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_COMPONENT(TTestPanel, TCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TTestEdit, TCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TTestButton, TCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TTestShape, TGraphicControl)

void RegisterTestControls() {
    RegisterClasses({&TTestPanel::StaticClassInfo(), &TTestEdit::StaticClassInfo(),
                     &TTestButton::StaticClassInfo(), &TTestShape::StaticClassInfo()});
}

void TTestPanel::DescribeProperties(TPropertyTable& T) {
    TControl::PublishStandard(T, {"Align", "Anchors", "Caption", "Color", "Font", "ParentFont", "Visible",
                                  "OnClick", "OnEnter", "OnExit"});
}

void TTestEdit::DescribeProperties(TPropertyTable& T) {
    TControl::PublishStandard(T, {"Color", "Enabled", "TabOrder", "TabStop", "Text", "OnEnter", "OnExit",
                                  "OnKeyDown", "OnKeyPress"});
    // A new one is in the tab order: a form file names the one left out.
    T.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
}

void TTestButton::DescribeProperties(TPropertyTable& T) {
    TControl::PublishStandard(T, {"Caption", "Enabled", "TabOrder", "TabStop", "OnClick"});
    // This default matches the SetTabStop(true) in the constructor; change the two together.
    T.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    T.PropertyOf<TTestButton>(
        "ModalResult", [](TTestButton& B) { return B.ModalResult; },
        [](TTestButton& B, int V) { B.ModalResult = V; });
    T.PropertyOf<TTestButton>(
        "Default", [](TTestButton& B) { return B.Default; }, [](TTestButton& B, bool V) { B.Default = V; });
    T.PropertyOf<TTestButton>(
        "Cancel", [](TTestButton& B) { return B.Cancel; }, [](TTestButton& B, bool V) { B.Cancel = V; });
}

void TTestShape::DescribeProperties(TPropertyTable& T) { TControl::PublishStandard(T, {"Color", "OnClick"}); }

// Hands out a reference to the one log, built on the first call. Entries pile up across controls
// until a caller clears them through that reference.
std::vector<std::string>& EventLog() {
    static std::vector<std::string> Log;
    return Log;
}

// A control named "Inside" that paints adds "Inside:Paint".
void Note(const TComponent* Who, const std::string& What) { EventLog().push_back(Who->Name() + ":" + What); }

TTestPanel::TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle.Include(csAcceptsControls);
    SetColor(clBtnFace);
}

void TTestPanel::Paint() {
    ++Paints;
    Note(this, "Paint");
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TTestPanel::CMEnter(TMessage& M) {
    Note(this, "Enter");
    TCustomControl::CMEnter(M);
}

void TTestPanel::CMExit(TMessage& M) {
    Note(this, "Exit");
    TCustomControl::CMExit(M);
}

TTestEdit::TTestEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
}

void TTestEdit::Paint() {
    Note(this, "Paint");
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    Canvas()->TextOut(2, 2, Typed);
}

// The key is stored before the base class runs, because Key is a reference and may be changed
// there: KeysDown keeps the key as it arrived.
void TTestEdit::KeyDown(WORD& Key, TShiftState Shift) {
    KeysDown.push_back(Key);
    TCustomControl::KeyDown(Key, Shift);
}

// The reverse order of KeyDown: the base class goes first and may alter the character. An 'a'
// turned into 'A' is typed as 'A', and one set to 0 is dropped.
void TTestEdit::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key) Typed += Key;
}

// Claims characters and arrow keys but not Tab, which stays free for moving between controls.
void TTestEdit::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS; }

void TTestEdit::WMSetFocus(TMessage& M) {
    Note(this, "WM_SETFOCUS");
    TCustomControl::WMSetFocus(M);
}

void TTestEdit::WMKillFocus(TMessage& M) {
    Note(this, "WM_KILLFOCUS");
    TCustomControl::WMKillFocus(M);
}

void TTestEdit::CMEnter(TMessage& M) {
    Note(this, "Enter");
    TCustomControl::CMEnter(M);
}

void TTestEdit::CMExit(TMessage& M) {
    Note(this, "Exit");
    TCustomControl::CMExit(M);
}

TTestButton::TTestButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clBtnFace);
}

// The form gets its result before the base Click runs, so code called from there already finds it
// set and can replace it. Without a parent form only the base Click happens.
void TTestButton::Click() {
    if (TCustomForm* F = GetParentForm(this)) F->SetModalResult(ModalResult);
    TCustomControl::Click();
}

void TTestButton::Paint() {
    TRect R = ClientRect();
    Canvas()->DrawFrameControl(R, DFC_BUTTON, DFCS_BUTTONPUSH);
}

// Focus moves before the base class handles the press, so exit and enter events come first.
void TTestButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// Return clicks a button that is the default or has the focus; Escape needs Cancel, focused or
// not. A result of 1 marks the key as handled, and other keys go on to the base class.
void TTestButton::CMDialogKey(TMessage& M) {
    WORD K = M.CharCode();
    if ((K == VK_RETURN && (Default || Focused())) || (K == VK_ESCAPE && Cancel)) {
        Click();
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(M);
}

TTestShape::TTestShape(TComponent* AOwner) : TGraphicControl(AOwner) { SetColor(clRed); }

// SawPaintCopy stays true once a single paint has run with csPaintCopy set, even if later ones run
// without it.
void TTestShape::Paint() {
    ++Paints;
    if (ControlState().Contains(csPaintCopy)) SawPaintCopy = true;
    Note(this, "Paint");
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TTestShape::CMMouseEnter(TMessage& M) {
    Note(this, "MouseEnter");
    TGraphicControl::CMMouseEnter(M);
}

void TTestShape::CMMouseLeave(TMessage& M) {
    Note(this, "MouseLeave");
    TGraphicControl::CMMouseLeave(M);
}
