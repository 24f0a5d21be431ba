/*
 * Builds an edit control whose button sits in a child window, and ties layout, painting, mouse and
 * keys together. The combo owns both holder and button, which find it again by casting Owner() and
 * so have to cope with null. Changes of size or width go through LayoutButton, which ends in
 * SetEditRect to keep the text clear of the button. Button clicks, keys and, where typing is not
 * allowed, presses on the edit all end in DropDown or CloseUp, chosen by IsDroppedDown.
 */
#include "dataaware/Wwdotdot.h"

#include <algorithm>

#include "dataaware/wwhelpers.h"
#include "platform/db/DataSource.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_ENUM(TwwComboButtonStyle, "cbsEllipsis", "cbsDownArrow", "cbsCustom")
ZELMOR_IMPLEMENT_CLASS(TBtnWinControl, TWinControl)
ZELMOR_IMPLEMENT_CLASS(TwwComboDlgButton, TwwComboButton)
ZELMOR_IMPLEMENT_CLASS(TwwComboButtonEffects, TwwButtonEffects)
ZELMOR_IMPLEMENT_CLASS(TwwDBCustomCombo, TwwDBCustomEdit)

namespace {

bool ParentIsDBGrid(TControl* Control) {
    return Control->Parent() && IsClassNamed(Control->Parent(), "TwwDBGrid");
}

}  // namespace

// ---------------------------------------------------------------- holder

TBtnWinControl::TBtnWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

TwwDBCustomCombo* TBtnWinControl::Combo() const { return dynamic_cast<TwwDBCustomCombo*>(Owner()); }

// A result of 1 tells Windows that the background is done. While FUpdatingBackground is set the
// holder answers that way without painting, which keeps one background update from starting
// another. An opaque edit outside a grid copy gets the ordinary erase.
void TBtnWinControl::WMEraseBkgnd(TMessage& Message) {
    TwwDBCustomCombo* combo = Combo();
    if (!combo || combo->FUpdatingBackground) {
        Message.Result = 1;
        return;
    }
    const bool inGridCopy = IsPaintingInCustomGrid(combo);
    if (!inGridCopy && !combo->IsEditTransparent()) {
        TWinControl::WMEraseBkgnd(Message);
        return;
    }
    if (!inGridCopy && combo->ButtonIsFlat() && combo->Button()->State() == bsDown)
        PaintParentUnderButtonHolder(combo, this, combo->FUpdatingBackground);
    Message.Result = 1;
}

void TBtnWinControl::CMMouseLeave(TMessage& Message) {
    TWinControl::CMMouseLeave(Message);
    TwwDBCustomCombo* combo = Combo();
    if (combo && combo->ButtonIsFlat() && !combo->IsFocused() && combo->IsEditTransparent())
        RefreshUnderButtonHolder(combo, this);
    Invalidate();
}

// ---------------------------------------------------------------- button

TwwDBCustomCombo* TwwComboDlgButton::Combo() const { return dynamic_cast<TwwDBCustomCombo*>(Owner()); }

void TwwComboDlgButton::Paint() {
    TwwDBCustomCombo* combo = Combo();
    if (!combo) {
        TwwComboButton::Paint();
        return;
    }
    if (combo->FUpdatingBackground) return;
    if (IsPaintCopy(combo->ControlState()) && IsInCustomGrid(combo)) return;
    // Set before painting because DrawButton, called back from PaintEditorButton, reads FButtonHot
    // to decide on the flat look.
    combo->FButtonHot = MouseInside();
    PaintEditorButton({combo->FButtonHot, combo->IsFocused(), ParentIsDBGrid(combo),
                       combo->ButtonEffects()->Transparent() && combo->ButtonStyle() == cbsDownArrow,
                       combo->ButtonEffects()->Flat()},
                      [combo](TCanvas* C, const TRect& R, TButtonState S, bool& DrawDefault) {
                          combo->DrawButton(C, R, S, combo->ControlState(), DrawDefault);
                      });
}

void TwwComboDlgButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TwwComboButton::MouseDown(Button, Shift, X, Y);
    if (TwwDBCustomCombo* combo = Combo()) combo->RepaintButtonArea();
}

void TwwComboDlgButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TwwComboButton::MouseUp(Button, Shift, X, Y);
    if (TwwDBCustomCombo* combo = Combo()) combo->RepaintButtonArea();
}

TwwComboButtonEffects::TwwComboButtonEffects(TwwDBCustomCombo* Control, TControl* Button)
    : TwwButtonEffects(Control, Button) {}

void TwwComboButtonEffects::Refresh() {
    if (auto* combo = dynamic_cast<TwwDBCustomCombo*>(Control())) combo->RefreshButtonGlyph();
}

// ---------------------------------------------------------------- combo

TwwDBCustomCombo::TwwDBCustomCombo(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {
    FButtonHolder = new TBtnWinControl(this);
    FButtonHolder->SetControlStyle(FButtonHolder->ControlStyle().Include(csReplicatable));
    // With a 17 pixel scroll bar the holder starts 21 wide and the button 17; LayoutButton later
    // makes both the same width.
    FButtonHolder->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
    FButtonHolder->SetParent(this);
    FButton = new TwwComboDlgButton(this);
    FButton->SetControlStyle(FButton->ControlStyle().Include(csReplicatable));
    FButton->SetBounds(0, 0, FButtonHolder->Width(), FButtonHolder->Height());
    FButton->SetWidth(AutomaticButtonWidth());
    FButton->SetParent(FButtonHolder);
    FButton->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
    // Comes last because it takes the finished button. Until then FButtonEffects is null, which
    // ButtonIsFlat and Notification test for.
    FButtonEffects = std::make_unique<TwwComboButtonEffects>(this, FButton);
}

TwwDBCustomCombo::~TwwDBCustomCombo() {
    // The hook's callback captures this control, so the hook has to go before the object does.
    RemoveMouseHook();
    FButtonEffects.reset();
    // The holder and the button inside it go with the control's children.
}

void TwwDBCustomCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TwwDBCustomEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FButton) {
        FButton = nullptr;
        if (FButtonEffects) FButtonEffects->SetButton(nullptr);
    }
    if (AComponent == FButtonHolder) FButtonHolder = nullptr;
}

int TwwDBCustomCombo::AutomaticButtonWidth() const { return std::max(GetSystemMetrics(SM_CXVSCROLL), 15); }

bool TwwDBCustomCombo::ButtonIsFlat() const {
    return FButtonEffects && (FButtonEffects->Flat() || FButtonEffects->Transparent());
}

void TwwDBCustomCombo::Loaded() {
    if (FButtonWidth == 0) FButton->SetWidth(AutomaticButtonWidth());
    if (Parent() || Owner()) LayoutButton();
    TwwDBCustomEdit::Loaded();
}

bool TwwDBCustomCombo::GetShowButton() { return FButtonHolder->Visible(); }

void TwwDBCustomCombo::SetShowButton(bool Value) {
    if (Value == FButtonHolder->Visible()) return;
    FButtonHolder->SetVisible(Value);
    // While the owner is loading, the text rectangle is left to Loaded, whose LayoutButton call
    // sets it.
    if (!(Owner() && Owner()->ComponentState().Contains(csLoading))) SetEditRect();
    Invalidate();
}

void TwwDBCustomCombo::SetButtonStyle(TwwComboButtonStyle Value) {
    if (Value == FButtonStyle) return;
    FButtonStyle = Value;
    RefreshButtonGlyph();
    FButton->Invalidate();
}

TBitmap* TwwDBCustomCombo::ButtonGlyph() const { return FButton->Glyph(); }

void TwwDBCustomCombo::SetButtonGlyph(TBitmap* Value) {
    FButton->SetGlyph(Value);
    Invalidate();
}

void TwwDBCustomCombo::SetButtonWidth(int Value) {
    if (Value == FButtonWidth) return;
    FButtonWidth = Value;
    // FButtonWidth keeps the 0, so Loaded can still tell an automatic width from a chosen one.
    FButton->SetWidth(Value != 0 ? Value : AutomaticButtonWidth());
    LayoutButton();
}

int TwwDBCustomCombo::GetButtonWidth() { return FButtonHolder->Width(); }

int TwwDBCustomCombo::GetButtonLeft() { return FButtonHolder->Left() - 1; }

void TwwDBCustomCombo::RefreshButtonGlyph() {
    if (FButtonStyle == cbsCustom) return;
    if (FButtonStyle == cbsDownArrow && ButtonIsFlat()) {
        TBitmap glyph;
        glyph.LoadFromResourceName("WWDROPDOWN");
        FButton->SetGlyph(&glyph);
    }
}

// Places the holder at the right edge, then fits the button into it. For a Width of 121 and a
// button of 17 without a frame, the holder's left is 100 with a 3D border and 104 otherwise; an
// effective frame makes the latter 102. SetEditRect must come last, since it reads the holder's
// new position.
void TwwDBCustomCombo::LayoutButton() {
    const int bw = FButton->Width();
    const int f = Frame()->IsEffective() ? 2 : 0;
    if (BorderStyle() != bsNone && Ctl3D())
        FButtonHolder->SetBounds(Width() - bw - 4, f, bw, ClientHeight() - f);
    else FButtonHolder->SetBounds(Width() - bw - f, f, bw, ClientHeight() - 2 * f);
    // Without a border the button starts one pixel above the holder, which clips that row: in a
    // holder 20 high it runs from -1 to 20, so the bottom still fits.
    if (BorderStyle() == bsNone)
        FButton->SetBounds(FButton->Left(), -1, FButton->Width(), FButtonHolder->Height() + 1);
    else FButton->SetBounds(FButton->Left(), 0, FButton->Width(), FButtonHolder->Height());
    SetEditRect();
}

// A holder at 100 puts the right edge of the text at 98; with the button hidden it lies 2 short of
// the client width. EM_SETRECTNP does not redraw, so a caller that needs a repaint invalidates, as
// SetShowButton does.
void TwwDBCustomCombo::SetEditRect() {
    if (!HandleAllocated()) return;
    TRect r;
    r.Bottom = ClientHeight() + 1;
    r.Right = GetShowButton() ? FButtonHolder->Left() - 2 : ClientWidth() - 2;
    if (Frame()->IsEffective()) {
        Frame()->GetEditMargins(r);
    } else if (BorderStyle() == bsNone) {
        r.Left = r.Top = IsInInspector(this) ? 1 : 2;
    } else {
        r.Left = r.Top = 0;
    }
    Perform(EM_SETRECTNP, 0, PointerToLParam(&r));
}

void TwwDBCustomCombo::CreateParams(TCreateParams& Params) {
    TwwDBCustomEdit::CreateParams(Params);
    Params.Style &= ~static_cast<DWORD>(ES_WANTRETURN | ES_AUTOVSCROLL);
    Params.Style |= WS_CLIPCHILDREN;
    if (UseRightToLeftAlignment()) Params.Style |= ES_MULTILINE;
}

// For cbsCustom, DefaultPaint keeps the caller's value; the other styles are drawn here and clear
// it. An ellipsis loses its flat look while hot or focused.
void TwwDBCustomCombo::DrawButton(TCanvas* Canvas, const TRect& R, TButtonState State,
                                  TControlState ControlState, bool& DefaultPaint) {
    if (FButtonStyle == cbsCustom) return;
    DefaultPaint = false;
    const bool flat = FButton->Flat() && !FButtonHot && !IsFocused();
    if (FButtonStyle == cbsDownArrow) DrawComboArrowButton(Canvas, R, State, ControlState, Enabled());
    else DrawEllipsisButton(Canvas, R, State, ControlState, FButtonEffects->Transparent(), flat, Enabled());
}

// Does nothing without a handler. FDropDownRunning is set first because IsDroppedDown returns it,
// so a click while the handler runs goes to CloseUp. The cleanup is bound to leaving the scope, so
// the flag is cleared even if PrepareEdit or the handler throws. An unbound combo skips
// PrepareEdit.
void TwwDBCustomCombo::DropDown() {
    if (!Assigned(OnDropDownAction)) return;
    FDropDownRunning = true;
    Invalidate();
    TwwFinally done([this] {
        if (!ShowsCaret() && HandleAllocated()) HideCaret(Handle());
        Invalidate();
        FDropDownRunning = false;
    });
    if (DataSource() && DataSource()->DataSet()) PrepareEdit();
    OnDropDownAction(this);
}

// FDropDownRunning is not touched here: it is cleared when the handler in DropDown returns.
// Cancelling leaves Modified as it was.
void TwwDBCustomCombo::CloseUp(bool Accept) {
    if (Accept) SetModified(true);
}

void TwwDBCustomCombo::ButtonClick(TObject*) {
    if (IsDroppedDown()) {
        CloseUp(true);
        return;
    }
    if (CanFocus()) SetFocus();
    TCustomForm* form = GetParentForm(this);
    // In an MDI child it is enough to be the form's active control; elsewhere the combo must
    // really have the focus, so a refused SetFocus opens nothing.
    if (form && form->FormStyle() == fsMDIChild) {
        if (Focused() || form->ActiveControl() == this) DropDown();
    } else if (Focused()) {
        DropDown();
    }
}

void TwwDBCustomCombo::RepaintButtonArea() {
    if (ButtonIsFlat() && Parent() && Parent()->HandleAllocated()) {
        TRect r = FButtonHolder->BoundsRect();
        // The holder's rectangle is relative to the combo and the parent needs its own
        // coordinates: a combo at 50, 30 with a holder from 100, 0 to 117, 20 gives 150, 30 to
        // 167, 50.
        OffsetRect(r, Left(), Top());
        InvalidateRect(Parent()->Handle(), &r, false);
        if (!ParentHasTransparentStyle(this)) Parent()->Update();
    }
    FButton->Invalidate();
}

// Key is set to 0 once used, so the inherited KeyDown does not act on it again. Alt+F4 is left
// alone, and Return and Escape pass through while closed. Escape calls CloseUp(false), which does
// not mark the text modified.
void TwwDBCustomCombo::HandleDropDownKeys(WORD& Key, TShiftState Shift) {
    const bool alt = AltHeld(Shift);
    if ((Key == VK_F4 && !alt) || (alt && (Key == VK_UP || Key == VK_DOWN))) {
        if (IsDroppedDown()) CloseUp(true);
        else DropDown();
        Key = 0;
    } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && IsDroppedDown()) {
        CloseUp(Key == VK_RETURN);
        Key = 0;
    }
}

void TwwDBCustomCombo::KeyDown(WORD& Key, TShiftState Shift) {
    HandleDropDownKeys(Key, Shift);
    TwwDBCustomEdit::KeyDown(Key, Shift);
    if (!ShowsCaret() && IsCharacterKey(Key)) Key = 0;
}

void TwwDBCustomCombo::KeyPress(char& Key) {
    // A mask would take Tab for a character; the base edit never sees it.
    if (Key == '\t' && IsMasked()) {
        TCustomMaskEdit::KeyPress(Key);
        return;
    }
    TwwDBCustomEdit::KeyPress(Key);
}

void TwwDBCustomCombo::WMPaint(TMessage& Message) {
    TwwDBCustomEdit::WMPaint(Message);
    // The button lives in the holder's window, so painting the edit does not draw it.
    FButton->Invalidate();
    if (!IsInInspector(this)) FButton->Update();
}

void TwwDBCustomCombo::WMSize(TMessage& Message) {
    TwwDBCustomEdit::WMSize(Message);
    LayoutButton();
}

void TwwDBCustomCombo::WMSetFocus(TMessage& Message) {
    TwwDBCustomEdit::WMSetFocus(Message);
    Invalidate();
}

// Takes the place of the inherited press handler, so it sets csClicked and calls MouseDown itself.
// The drop-down comes first, and in this class DropDown returns only when its handler is done.
void TwwDBCustomCombo::MouseDropDown(TMessage& Message) {
    if (!(Parent() && ::IsClassNamed(Parent(), "TwwCustomDBGrid")) && CanFocus()) SetFocus();
    if (IsDroppedDown()) CloseUp(true);
    else DropDown();
    if (ControlStyle().Contains(csClickEvents)) SetControlState(ControlState().Include(csClicked));
    MouseDown(mbLeft, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TwwDBCustomCombo::WMLButtonDown(TMessage& Message) {
    if (IsTypingAllowed()) TwwDBCustomEdit::WMLButtonDown(Message);
    else MouseDropDown(Message);
}

// Windows sends the second of two quick presses as a double click; without this routing it would
// not toggle the drop-down.
void TwwDBCustomCombo::WMLButtonDblClk(TMessage& Message) {
    if (IsTypingAllowed()) TwwDBCustomEdit::WMLButtonDblClk(Message);
    else MouseDropDown(Message);
}

void TwwDBCustomCombo::WMLButtonUp(TMessage& Message) {
    if (!IsTypingAllowed()) ReleaseCapture();
    TwwDBCustomEdit::WMLButtonUp(Message);
}

void TwwDBCustomCombo::CMEnter(TMessage& Message) {
    TwwDBCustomEdit::CMEnter(Message);
    if (ButtonIsFlat()) {
        LayoutButton();
        FButton->Invalidate();
    }
}

// DrawButton looks at IsFocused, so leaving can change how a flat button looks.
void TwwDBCustomCombo::CMExit(TMessage& Message) {
    TwwDBCustomEdit::CMExit(Message);
    if (ButtonIsFlat()) FButton->Invalidate();
}

void TwwDBCustomCombo::CMEnabledChanged(TMessage& Message) {
    TwwDBCustomEdit::CMEnabledChanged(Message);
    FButton->SetEnabled(Enabled());
}

// While a hook is in place a second call is ignored, even with another List. List is captured as a
// pointer, so it must outlive the hook.
void TwwDBCustomCombo::InstallMouseHook(TWinControl* List) {
    if (FMouseHook) return;
    FMouseHook = InstallDropDownMouseHook(
        this, [List] { return List; }, [this] { return IsDroppedDown(); });
}

void TwwDBCustomCombo::RemoveMouseHook() {
    if (!FMouseHook) return;
    UnhookWindowsHookEx(FMouseHook);
    FMouseHook = nullptr;
}

// FButton and the effects point to the new button before the old one is deleted; in the other
// order, Notification would match the dying button and clear both.
void TwwDBCustomCombo::ReplaceButton(TwwComboDlgButton* NewButton) {
    TwwComboDlgButton* old = FButton;
    NewButton->SetControlStyle(NewButton->ControlStyle().Include(csReplicatable));
    NewButton->SetBounds(old->Left(), old->Top(), old->Width(), old->Height());
    NewButton->SetParent(FButtonHolder);
    FButton = NewButton;
    FButtonEffects->SetButton(NewButton);
    delete old;
}
