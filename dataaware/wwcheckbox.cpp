/*
 * Draws and runs a three-state check box that can follow a database field and can stand in a grid,
 * and an expand button built on it that opens a detail control under a grid row. Mouse and space
 * bar lead to Toggle, which changes the state; a bound box goes through its data link first, and
 * the link calls back to write the field. One PaintControl serves the live window and the copies a
 * grid paints for other records, told apart by csPaintCopy. For the expand button a state change
 * reaches Click, which calls Expand or Collapse to fit rows, records and focus. Flags for a
 * running toggle or click keep these paths from entering each other.
 */
#include "dataaware/wwcheckbox.h"

#include <algorithm>

#include "dataaware/Wwdbigrd.h"
#include "dataaware/Wwintl.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwpaintoptions.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_CLASS(TwwCustomCheckBox, TCustomCheckBox)
ZELMOR_IMPLEMENT_CLASS(TwwDBCustomCheckBox, TwwCustomCheckBox)
ZELMOR_IMPLEMENT_COMPONENT(TwwCheckBox, TwwDBCustomCheckBox)
ZELMOR_IMPLEMENT_CLASS(TwwExpandGridIndents, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TwwExpandButton, TwwDBCustomCheckBox)

namespace {

// With grey allowed the order is unchecked, grey, checked and back to unchecked; without it the
// grey step is left out. A box that is grey already goes on to checked either way.
TCheckBoxState Advanced(TCheckBoxState S, bool AllowGrayed) {
    switch (S) {
    case cbUnchecked: return AllowGrayed ? cbGrayed : cbChecked;
    case cbChecked: return cbUnchecked;
    default: return cbChecked;
    }
}

TRect Grown(const TRect& R, int By) { return TRect(R.Left - By, R.Top - By, R.Right + By, R.Bottom + By); }

// Reads a published property by its name, so the control's class need not be known here. A null
// object or a missing property gives 0.
int64_t OrdPropOr(TObject* O, std::string_view Name) {
    return O && GetPropInfo(O, Name) ? GetOrdProp(O, Name) : 0;
}

bool GridOptionIn(TControl* Grid, TwwDBGridOption Option) {
    // The option set travels as bits. A control without an Options property yields 0, which
    // contains no option.
    return TwwDBGridOptions::FromBits(static_cast<uint32_t>(OrdPropOr(Grid, "Options"))).Contains(Option);
}

TColor GridActiveRecordColor(TControl* Grid) {
    auto* Options = Grid && GetPropInfo(Grid, "PaintOptions")
                        ? dynamic_cast<TwwGridPaintOptions*>(GetObjectProp(Grid, "PaintOptions"))
                        : nullptr;
    // clNone stands for no special colour and is also the answer for a control without paint
    // options, so callers have one case to test.
    return Options ? Options->ActiveRecordColor() : clNone;
}

bool GridFocused(TControl* Grid) {
    auto* G = dynamic_cast<TwwCustomDBGrid*>(Grid);
    return G && G->GridFocused();
}

}  // namespace

// ---------------------------------------------------------------------------
// TwwCustomCheckBox
// ---------------------------------------------------------------------------

TwwCustomCheckBox::TwwCustomCheckBox(TComponent* AOwner)
    : TCustomCheckBox(AOwner), FFrame(std::make_unique<TwwEditFrame>(this)),
      FIndents(std::make_unique<TwwWinButtonIndents>(this)) {}

TwwCustomCheckBox::~TwwCustomCheckBox() {
    // The controller is told that this box leaves it, as it would otherwise keep a pointer to a
    // destroyed control. The local variable is there because the call works on a TComponent
    // pointer and FController has another type.
    TComponent* Slot = FController;
    if (Slot) RegisterWithController(Slot, nullptr, this);
}

bool TwwCustomCheckBox::IsTransparent() const { return FFrame->Transparent() && FFrame->IsEffective(); }

bool TwwCustomCheckBox::InCustomGrid() const { return Parent() && ::IsClassNamed(Parent(), "TCustomGrid"); }

void TwwCustomCheckBox::SetValueChecked(const AnsiString& Value) {
    FValueChecked = Value;
    // The field's text may match the new value or no longer match it, so the state is worked out
    // again at once.
    DataChange();
}

void TwwCustomCheckBox::SetValueUnchecked(const AnsiString& Value) {
    FValueUnchecked = Value;
    DataChange();
}

AnsiString TwwCustomCheckBox::DisplayValueChecked() const {
    return FDisplayValueChecked.empty() ? FValueChecked : FDisplayValueChecked;
}

void TwwCustomCheckBox::SetDisplayValueChecked(const AnsiString& Value) {
    FDisplayValueChecked = Value;
    Invalidate();
}

AnsiString TwwCustomCheckBox::DisplayValueUnchecked() const {
    return FDisplayValueUnchecked.empty() ? FValueUnchecked : FDisplayValueUnchecked;
}

void TwwCustomCheckBox::SetDisplayValueUnchecked(const AnsiString& Value) {
    FDisplayValueUnchecked = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetShowFocusRect(bool Value) {
    FShowFocusRect = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetDynamicCaption(bool Value) {
    FDynamicCaption = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetImages(TCustomImageList* Value) {
    FImages = Value;
    // The notification lets the box clear its pointer when the image list is destroyed before it;
    // Notification below does that.
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomCheckBox::SetShowText(bool Value) {
    FShowText = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetCenterTextVertically(bool Value) {
    FCenterTextVertically = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetShowAsButton(bool Value) {
    FShowAsButton = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetTextAlignment(TLeftRight Value) {
    FTextAlignment = Value;
    Invalidate();
}

void TwwCustomCheckBox::SetController(TwwController* Value) {
    if (Value == FController) return;
    TComponent* Slot = FController;
    RegisterWithController(Slot, Value, this);
    // The new controller is read back from the slot, not from Value, so the field holds what the
    // registration left there.
    FController = static_cast<TwwController*>(Slot);
    if (FController) {
        FFrame->Assign(FController->Frame());
        // Transparency is a window style that CreateParams sets, so a frame taken over from the
        // controller shows fully only with a new window. Without a handle the later creation sees
        // to it.
        if (HandleAllocated()) RecreateWnd();
    }
}

void TwwCustomCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomCheckBox::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FController) FController = nullptr;
}

void TwwCustomCheckBox::CreateParams(TCreateParams& Params) {
    TCustomCheckBox::CreateParams(Params);
    // The low four bits hold the button's type and have to be replaced as a whole. With the
    // owner-draw type the system leaves the painting to CNDrawItem.
    Params.Style = (Params.Style & ~static_cast<DWORD>(0xF)) | BS_OWNERDRAW;
    // Without these class styles a change of size does not repaint the whole window, which would
    // flicker.
    Params.WindowClass.Style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
    if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwCustomCheckBox::CreateWnd() {
    TCustomCheckBox::CreateWnd();
    if (IsTransparent() && Parent()) ClearWindowStyleBit(Parent());
}

TCanvas* TwwCustomCheckBox::GetPaintCanvas() {
    // Made on first use and then shared by the painting methods; PaintThrough lends it a device
    // context for each paint.
    if (!FPaintCanvas) {
        FPaintCanvas = std::make_unique<TControlCanvas>();
        FPaintCanvas->SetControl(this);
    }
    return FPaintCanvas.get();
}

void TwwCustomCheckBox::DrawFrameAfterPaint(HDC DC) {
    if (HandleAllocated() && FFrame->Enabled()) FFrame->PaintFrame(Focused(), FAlwaysTransparent, DC);
}

void TwwCustomCheckBox::PaintToDC(HDC DC) {
    // Called for its effect of creating FPaintCanvas, which the next line uses directly. The frame
    // comes last, so the background fill cannot cover it.
    GetPaintCanvas();
    FPaintCanvas->PaintThrough(DC, [this] { PaintControl(); });
    DrawFrameAfterPaint(DC);
}

void TwwCustomCheckBox::CNDrawItem(TMessage& Message) {
    if (auto* D = reinterpret_cast<TDrawItemStruct*>(Message.LParam)) PaintToDC(D->hDC);
    Message.Result = 1;
}

// The button's own click notification never toggles: the mouse and key handlers do.
void TwwCustomCheckBox::CNCommand(TMessage&) {}

void TwwCustomCheckBox::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    // This is an edit control's message, answered here so that a container can ask the box whether
    // the user changed it, as it would ask an editor.
    case EM_GETMODIFY: Message.Result = FModified ? 1 : 0; return;
    case BM_SETCHECK:
        // The inherited handling comes first, because the caption below depends on the new state.
        // A grey box gets an empty caption.
        TCustomCheckBox::WndProc(Message);
        if (FDynamicCaption) {
            TCheckBoxState S = State();
            SetCaption(S == cbChecked     ? DisplayValueChecked()
                       : S == cbUnchecked ? DisplayValueUnchecked()
                                          : "");
        } else if (IsTransparent() && (!Focused() || FAlwaysTransparent) && Parent() &&
                   Parent()->HandleAllocated()) {
            // A transparent box does not paint its own ground, so the old glyph would remain under
            // the new one. The parent has to redraw that spot, and the rectangle is moved into the
            // parent's coordinates for it.
            TRect B;
            GetButtonRect(B);
            OffsetRect(B, Left(), Top());
            InvalidateRect(Parent()->Handle(), &B, false);
        }
        Invalidate();
        return;
    default: TCustomCheckBox::WndProc(Message);
    }
}

void TwwCustomCheckBox::WMEraseBkgnd(TMessage& Message) {
    if (!ComponentState().Contains(csDesigning) &&
        (IsPaintingInInspector(this) || (IsTransparent() && !Focused()) || FAlwaysTransparent)) {
        // A result of 1 tells the system that the background is done, so whatever lies behind the
        // box stays visible. At design time the normal erasing applies.
        Message.Result = 1;
        return;
    }
    TCustomCheckBox::WMEraseBkgnd(Message);
}

void TwwCustomCheckBox::WMLButtonUp(TMessage& Message) {
    TCustomCheckBox::WMLButtonUp(Message);
    const TPoint P = MousePoint(Message.LParam);
    // In a grid a click must hit the glyph or the 3 pixels around it, so that a click elsewhere in
    // the cell selects the cell without changing data. Outside a grid the caption toggles too.
    if (InCustomGrid()) {
        if (::IsClassNamed(this, "TwwExpandButton") && !Focused() && Checked()) return;
        TRect B;
        GetButtonRect(B);
        if (PtInRect(Grown(B, 3), P)) Toggle();
    } else if (PtInRect(ClientRect(), P)) {
        Toggle();
    }
}

void TwwCustomCheckBox::WMSetFocus(TMessage& Message) {
    TCustomCheckBox::WMSetFocus(Message);
    // A space bar already held down when the focus arrives must not toggle this box when it is
    // released.
    FSpacePressed = false;
    if (IsTransparent() && !FAlwaysTransparent && HandleAllocated()) {
        // With the focus the box paints its own background, so it drops the transparent window
        // style; WMKillFocus sets it again and has the ground refreshed. Under FAlwaysTransparent
        // the style stays and the area below is repainted instead.
        SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
        Invalidate();
    } else if (IsTransparent() && FAlwaysTransparent) {
        InvalidateUnderControl(this, false);
    }
    Invalidate();
}

void TwwCustomCheckBox::WMKillFocus(TMessage& Message) {
    TCustomCheckBox::WMKillFocus(Message);
    if (IsTransparent() && HandleAllocated()) {
        SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        FFrame->RefreshBackground(true, false, true);
    }
    Invalidate();
}

void TwwCustomCheckBox::CMTextChanged(TMessage& Message) {
    // The ground is refreshed before the new caption is drawn, or the old text would show through
    // it.
    if (IsTransparent() && (!Focused() || FAlwaysTransparent)) FFrame->RefreshBackground(false, true, false);
    TCustomCheckBox::CMTextChanged(Message);
}

void TwwCustomCheckBox::CMMouseEnter(TMessage& Message) {
    TCustomCheckBox::CMMouseEnter(Message);
    DoMouseEnter();
}

void TwwCustomCheckBox::CMMouseLeave(TMessage& Message) {
    TPoint P;
    GetCursorPos(P);
    // The leave message can come while the cursor is still over the client area; taking it as real
    // would remove the hover edges too early.
    if (PtInRect(ClientRect(), ScreenToClient(P))) return;
    TCustomCheckBox::CMMouseLeave(Message);
    DoMouseLeave();
}

void TwwCustomCheckBox::DoMouseEnter() {
    try {
        if (Assigned(OnMouseEnter)) OnMouseEnter(this);
    } catch (...) {
        // An exception from the handler ends here and does not reach the message loop; the hover
        // edges are then left undrawn.
        return;
    }
    DrawHoverFrameEdges(this, FFrame.get(), true);
}

void TwwCustomCheckBox::DoMouseLeave() {
    try {
        if (Assigned(OnMouseLeave)) OnMouseLeave(this);
    } catch (...) {
        return;
    }
    // Takes back what DoMouseEnter drew. A focused box keeps its edges, since they are the look of
    // the focus as well.
    if (FFrame->IsEffective() && !Focused() && FFrame->MouseEnterSameAsFocus() && HandleAllocated()) {
        // The frame can lie outside the client area, so a context for the whole window is needed,
        // and it has to be released again.
        HDC DC = GetWindowDC(Handle());
        DrawFrameEdges(this, FFrame.get(), DC, false);
        ReleaseDC(Handle(), DC);
        if (IsTransparent()) {
            FFrame->SetUseTransparentStyle(true);
            RecreateWnd();
        }
    }
}

void TwwCustomCheckBox::CNKeyDown(TMessage& Message) {
    // A space is noted here as well as in KeyDown. KeyUp toggles only after a press noted by this
    // box, so a release that belongs to another control has no effect.
    if (!ComponentState().Contains(csDesigning) && Message.CharCode() == VK_SPACE) FSpacePressed = true;
    TCustomCheckBox::CNKeyDown(Message);
}

void TwwCustomCheckBox::KeyDown(WORD& Key, TShiftState Shift) {
    if (Key == VK_SPACE) FSpacePressed = true;
    // An unmodified box has nothing to cancel, so Escape goes to the grid along with the focus,
    // and Key is cleared to end its handling here. With a change pending, the key takes the normal
    // way, and KeyPress in the bound class restores the field's value.
    if (Key == VK_ESCAPE && InCustomGrid() && !FModified) {
        auto* Grid = Parent();
        Grid->SetFocus();
        if (Grid->Focused()) {
            if (auto* G = dynamic_cast<TwwCustomDBGrid*>(Grid)) G->Perform(WM_KEYDOWN, Key, 0);
        }
        Key = 0;
        return;
    }
    TCustomCheckBox::KeyDown(Key, Shift);
}

void TwwCustomCheckBox::KeyUp(WORD& Key, TShiftState Shift) {
    if (Key == VK_SPACE) {
        if (FSpacePressed) Toggle();
        FSpacePressed = false;
    }
    TCustomCheckBox::KeyUp(Key, Shift);
}

bool TwwCustomCheckBox::IsMouseOver(bool WithinGlyph) {
    if (!Parent() || !Parent()->HandleAllocated() || !HandleAllocated()) return false;
    TPoint P;
    GetCursorPos(P);
    TPoint InParent = Parent()->ScreenToClient(P);
    // Asks the parent which child is under the cursor, so a control lying over the box counts as
    // not being on it. A plain test against the bounds would miss that.
    if (ChildWindowFromPointEx(Parent()->Handle(), InParent, CWP_SKIPINVISIBLE) != Handle()) return false;
    if (!WithinGlyph) return true;
    TRect B;
    GetButtonRect(B);
    return PtInRect(Grown(B, 3), ScreenToClient(P));
}

// A glyph asked to stand in the middle stands in the middle: its centre is
// the client's (half the glyph's width less, as the other places count it).
void TwwCustomCheckBox::GetButtonRect(TRect& R) {
    // A box without images is 13 by 13. Left-placed with no indents or offset outside a grid, X is
    // 1 and the centre 7, so it spans 1 to 14; in a height of 17 it spans 2 to 15. Halving drops a
    // remainder, so an even-sized image gets a rectangle one pixel larger.
    int W = 13, H = 13;
    if (TCustomImageList* L = GetImages(); L && L->Count() > 0) {
        W = L->Width();
        H = L->Height();
    }
    int X = GetButtonLeftOffset() + FIndents->ButtonX() + 1 + (InCustomGrid() ? 1 : 0);
    // Keeps the glyph clear of a left border that the frame draws.
    if (FFrame->Enabled() && FFrame->FocusBorders().Contains(efLeftBorder)) X = std::max(X, 3);
    int C;
    // Alignment here is a code: 1 puts the glyph on the left, 0 on the right and anything else in
    // the middle. TwwExpandButton::GetAlignment returns these same values.
    switch (GetAlignment()) {
    case 1: C = X + W / 2; break;
    case 0: C = ClientWidth() - X - W / 2 - 2; break;
    default: C = ClientWidth() / 2; break;
    }
    const int M = Height() / 2;
    R = TRect(C - W / 2, M - H / 2 + FIndents->ButtonY(), C + W / 2 + 1, M + H / 2 + 1 + FIndents->ButtonY());
}

AnsiString TwwCustomCheckBox::GetDisplayCaption() {
    // A painted copy shows another record, while the Caption property belongs to the current one.
    // The text therefore comes from the state of the record being painted; a grey one has none.
    if (FDynamicCaption && FControlState.Contains(csPaintCopy)) {
        switch (GetState()) {
        case cbChecked: return DisplayValueChecked();
        case cbUnchecked: return DisplayValueUnchecked();
        default: return {};
        }
    }
    return Caption();
}

void TwwCustomCheckBox::GetCaptionRect(TRect& R) {
    TRect B;
    GetButtonRect(B);
    int TX = FIndents->TextX();
    if (FFrame->Enabled() && FFrame->FocusBorders().Contains(efLeftBorder)) TX = std::max(TX, 3);
    if (GetAlignment() == 1) R = TRect(B.Right + 4 + TX, 0, Width(), Height());
    else R = TRect(TX + 2, 0, B.Left, Height());
    AnsiString Text = GetDisplayCaption();
    if (FDynamicCaption) {
        AnsiString A = DisplayValueChecked(), U = DisplayValueUnchecked();
        // Measures the longer of the two texts, by characters, so the caption area keeps its size
        // when the box changes state.
        Text = U.size() > A.size() ? U : A;
    }
    // A bitmap of one pixel is enough to measure text in the control's font, and it works before
    // the control has a window.
    TBitmap Measure;
    Measure.SetSize(1, 1);
    Measure.Canvas()->Font()->Assign(Font());
    TRect T = R;
    Measure.Canvas()->DrawText(Text, T, DT_CALCRECT | GetExtraDrawFlags());
    const int TH = T.Height();
    R.Right = T.Right;
    // A text 13 high in a client height of 17 starts at 2 when centred, plus the text indent.
    // Otherwise it starts one pixel below the top.
    R.Top = FCenterTextVertically ? (ClientHeight() - TH) / 2 + FIndents->TextY() : FIndents->TextY() + 1;
    R.Bottom = R.Top + TH;
    if (Parent() && ::IsClassNamed(Parent(), "TwwDBGrid") && GridOptionIn(Parent(), dgRowLines)) ++R.Top;
}

bool TwwCustomCheckBox::RowTest(bool WithActiveRecordColor) {
    TWinControl* P = Parent();
    if (!::IsClassNamed(this, "TwwExpandbutton") || !P || !::IsClassNamed(P, "TwwCustomDBGrid")) return false;
    // The row counts as marked when the grid selects whole rows or, if the caller asks for it, has
    // a colour for the active record. The next line adds that the grid keeps its selection visible
    // or that the button has the focus.
    bool Row = GridOptionIn(P, dgRowSelect) || (WithActiveRecordColor && GridActiveRecordColor(P) != clNone);
    return Row && (GridOptionIn(P, dgAlwaysShowSelection) || Focused());
}

bool TwwCustomCheckBox::IsHighlighted() {
    TWinControl* P = Parent();
    return P && ::IsClassNamed(P, "TwwDBGrid") && (GridFocused(P) || RowTest(true));
}

void TwwCustomCheckBox::PaintControl() {
    TCanvas* C = GetPaintCanvas();
    const bool Copy = FControlState.Contains(csPaintCopy);
    const bool Highlighted = IsHighlighted();
    // The background is left alone in two cases: an unfocused transparent box lets its parent show
    // through, and a copy in a grid lies on a cell the grid has already coloured.
    if (!((FFrame->Enabled() && FFrame->Transparent() && (FAlwaysTransparent || !Focused())) ||
          (Copy && InCustomGrid()))) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        if (!IsTransparent() && FFrame->Enabled() && !Focused() && FFrame->NonFocusColor() != clNone)
            C->Brush()->SetColor(FFrame->NonFocusColor());
        if (Highlighted) {
            C->Brush()->SetColor(clHighlight);
            C->Font()->SetColor(clHighlightText);
            if (Parent() && ::IsClassNamed(Parent(), "TwwCustomDBGrid")) {
                TColor Active = GridActiveRecordColor(Parent());
                if (Active != clNone) C->Brush()->SetColor(Active);
                // The grid's colour calculation comes last, so it can override both the highlight
                // and the active record's colour. It changes this canvas's font and brush, which
                // the fill and the caption then use.
                if (TField* F = GetField())
                    if (auto* G = dynamic_cast<TwwCustomDBGrid*>(Parent()))
                        G->DoCalcCellColors(F, TGridDrawState{}, true, C->Font(), C->Brush());
            }
            C->FillRect(ClientRect());
        } else if (FillsBackground()) {
            C->FillRect(ClientRect());
        }
    }
    if (!IsButtonHidden()) DrawGlyph(C);
    if (FShowText) DrawCaption(C, Highlighted);
    // The focus mark belongs to the live control. A copy for another row goes without it, and so
    // does a row that is selected as a whole.
    if (Highlighted && !RowTest(false) && Parent() && GridFocused(Parent()) && !Copy) {
        C->Brush()->SetColor(clHighlight);
        C->FrameRect(ClientRect());
        C->SetTextColor(clHighlightText);
        C->SetBkColor(clHighlight);
        C->DrawFocusRect(ClientRect());
    }
}

void TwwCustomCheckBox::DrawGlyph(TCanvas* C) {
    TRect R;
    GetButtonRect(R);
    const bool Copy = FControlState.Contains(csPaintCopy);
    // A copy takes the state of the record being painted, through GetState; the window's own state
    // belongs to the current record.
    const TCheckBoxState S = Copy ? GetState() : State();
    uint32_t Flags = S == cbChecked  ? (DFCS_BUTTONCHECK | DFCS_CHECKED)
                     : S == cbGrayed ? (DFCS_BUTTON3STATE | DFCS_CHECKED)
                                     : DFCS_BUTTON3STATE;
    bool Pushed = false;
    if (!Copy && Focused()) {
        // Negative key states mean the button or key is down now. In a grid the mouse must also be
        // near the glyph, the same area that WMLButtonUp accepts, so the glyph looks pressed just
        // where a release would toggle it.
        Pushed = (GetKeyState(VK_LBUTTON) < 0 && IsMouseOver(InCustomGrid())) ||
                 (FSpacePressed && GetKeyState(VK_SPACE) < 0);
    }
    if (Pushed) Flags |= DFCS_PUSHED;
    TCustomImageList* L = GetImages();
    if (L && L->Count() > 0) {
        if (FBoxedGlyph) {
            TRect Box = Grown(R, 1);
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(clWhite);
            C->FillRect(Box);
            C->Brush()->SetColor(clBlack);
            C->FrameRect(Box);
        }
        if (FShowAsButton) {
            TRect Button = Grown(R, 2);
            C->DrawFrameControl(Button, DFC_BUTTON,
                                DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0u) |
                                    (Enabled() ? 0u : DFCS_INACTIVE));
        }
        // The images stand in the order unchecked, checked, grey. A list of two has no grey one;
        // the code then falls through and leaves a plain face-coloured area.
        const int Index = S == cbChecked ? 1 : S == cbGrayed ? 2 : 0;
        if (Index < L->Count()) {
            L->Draw(C, R.Left, R.Top, Index);
            return;
        }
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    // With an image list assigned, the system's check box is not drawn, not even when the list has
    // no picture for this state.
    if (L) return;
    if (!Enabled()) Flags |= DFCS_INACTIVE;
    C->DrawFrameControl(R, DFC_BUTTON, Flags);
}

void TwwCustomCheckBox::DrawCaption(TCanvas* C, bool Highlighted) {
    const TColor SavedBrush = C->Brush()->Color();
    const TColor SavedFont = C->Font()->Color();
    TRect R;
    GetCaptionRect(R);
    const AnsiString Text = GetDisplayCaption();
    const bool Copy = FControlState.Contains(csPaintCopy);
    if (Focused() && FShowFocusRect && (FDynamicCaption || !Text.empty()) && !Copy) {
        // The rectangle is no wider than the text itself, although the caption area may be sized
        // for a longer text. Its top and bottom are set just below.
        TRect F(R.Left - 2, 0, std::min(R.Right + 2, R.Left + C->TextWidth(Text) + 2), 0);
        if (InCustomGrid()) {
            F.Top = R.Top - 1;
            F.Bottom = R.Bottom + 1;
        } else {
            F.Top = std::max(R.Top - 2, 0);
            F.Bottom = R.Bottom + 2;
        }
        C->Brush()->SetColor(Color());
        C->FrameRect(F);
        C->SetTextColor(Highlighted ? clWhite : clBlack);
        C->SetBkColor(Highlighted ? clBlack : clWhite);
        C->DrawFocusRect(F);
        // The caption's colour is read from the canvas font further down, so what the focus
        // rectangle needed is undone first.
        C->Brush()->SetColor(SavedBrush);
        C->Font()->SetColor(SavedFont);
    }
    const int Old = C->SetBkMode(TRANSPARENT);
    R.Bottom += 2;
    TColor Text2 = C->Font()->Color();
    // A live box uses its own font colour. A copy keeps the canvas's colour, which WMPaint has set
    // to that of the grid's cell.
    if (!Highlighted && !Copy) Text2 = Font()->Color();
    // The frame's colours for an unfocused control come after the general choice, and the one for
    // transparent boxes goes before the plain one.
    if (!Focused()) {
        if (IsTransparent() && FFrame->NonFocusTransparentFontColor() != clNone)
            Text2 = FFrame->NonFocusTransparentFontColor();
        else if (FFrame->Enabled() && FFrame->NonFocusFontColor() != clNone)
            Text2 = FFrame->NonFocusFontColor();
    }
    uint32_t Flags = GetExtraDrawFlags();
    if (FTextAlignment == taRightJustify) {
        R.Right = ClientWidth() - 2;
        Flags |= DT_RIGHT;
    }
    if (!Enabled()) {
        // A disabled caption is drawn twice, light and one pixel down and to the right, then grey
        // on top, which gives the engraved look.
        TRect S(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
        C->SetTextColor(clBtnHighlight);
        C->DrawText(Text, S, Flags);
        Text2 = clGrayText;
    }
    C->SetTextColor(Text2);
    C->DrawText(Text, R, Flags);
    C->SetBkMode(Old);
}

// ---------------------------------------------------------------------------
// TwwDBCustomCheckBox
// ---------------------------------------------------------------------------

TwwDBCustomCheckBox::TwwDBCustomCheckBox(TComponent* AOwner)
    : TwwCustomCheckBox(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->SetControl(this);
    // The link calls DataChange when the record or field changes, and UpdateData when a changed
    // value has to be written into the field.
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    // Marks the control as one that can be painted repeatedly for different records, through the
    // csPaintCopy branch of WMPaint.
    FControlStyle.Include(csReplicatable);
    SetState(cbUnchecked);
}

// The link goes first, while the object its callbacks use is still whole. Destruction of the base
// can still ask for the field or send notifications, which is why GetField and Notification test
// the link for null.
TwwDBCustomCheckBox::~TwwDBCustomCheckBox() { FDataLink.reset(); }

TDataSource* TwwDBCustomCheckBox::DataSource() const { return FDataLink->DataSource(); }

void TwwDBCustomCheckBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

AnsiString TwwDBCustomCheckBox::DataField() const { return FDataLink->FieldName(); }
void TwwDBCustomCheckBox::SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }
bool TwwDBCustomCheckBox::ReadOnly() const { return FDataLink->ReadOnly(); }
void TwwDBCustomCheckBox::SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
TField* TwwDBCustomCheckBox::GetField() { return FDataLink ? FDataLink->Field() : nullptr; }

void TwwDBCustomCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomCheckBox::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

TCheckBoxState TwwDBCustomCheckBox::GetState() {
    TField* F = GetField();
    // A box set up for a field that cannot be found at present, as with a closed data set, shows
    // the state for blanks. An unbound box simply keeps its own state.
    if (!F) return DataSource() && !DataField().empty() ? NullAndBlankState() : State();
    if (F->IsNull()) return NullAndBlankState();
    if (F->DataType() == ftBoolean) return F->AsBoolean() ? cbChecked : cbUnchecked;
    const AnsiString Text = F->Text();
    // Compares the field's text with each item of a list separated by semicolons, ignoring case:
    // with "Yes;Y" the text "y" matches the second item. An empty list matches an empty text.
    auto Matches = [&](const AnsiString& List) {
        // Items up to each ";"; a trailing ";" adds no empty item.
        size_t Start = 0;
        while (Start < List.size() || (Start == 0 && List.empty())) {
            size_t End = List.find(';', Start);
            AnsiString Item = List.substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start);
            if (SameText(Item, Text)) return true;
            if (End == AnsiString::npos) break;
            Start = End + 1;
        }
        return false;
    };
    // The checked list is tried first, so a value that stands in both lists counts as checked. A
    // text in neither is treated like a blank.
    if (Matches(ValueChecked())) return cbChecked;
    if (Matches(ValueUnchecked())) return cbUnchecked;
    return NullAndBlankState();
}

void TwwDBCustomCheckBox::DataChange() {
    SetState(GetState());
    // While the record is being edited, the user's change has to stay marked; in browse state the
    // box shows what is stored and the mark can go.
    if (DataSource() && DataSource()->State() == dsBrowse) SetModifiedFlag(false);
}

void TwwDBCustomCheckBox::UpdateData() {
    TField* F = GetField();
    if (!F) return;
    // Grey is stored as null, which GetState reads back as the state for nulls and blanks.
    if (State() == cbGrayed) {
        F->Clear();
        return;
    }
    if (F->DataType() == ftBoolean) {
        F->SetAsBoolean(Checked());
        return;
    }
    const AnsiString& List = Checked() ? ValueChecked() : ValueUnchecked();
    // A list may accept several spellings, but the first one is written: "Yes;Y" stores "Yes".
    // Without a semicolon the whole value is taken.
    F->SetText(List.substr(0, List.find(';')));
}

void TwwDBCustomCheckBox::Toggle() {
    if (DataSource() && !DataField().empty()) {
        // The state changes after the record is in edit mode, because entering it may bring a
        // DataChange that sets the state from the field again. If editing is refused, the box
        // stays as it was.
        if (!FDataLink->Edit()) return;
        SetState(Advanced(State(), AllowGrayed()));
        // Tells the link that a value waits here, so that UpdateRecord has the box write it. Until
        // then the field keeps its old value.
        FDataLink->SetModified();
        SetModifiedFlag(true);
        return;
    }
    if (!ReadOnly()) SetState(Advanced(State(), AllowGrayed()));
}

void TwwDBCustomCheckBox::KeyPress(char& Key) {
    TwwCustomCheckBox::KeyPress(Key);
    if (Key == '\b' || Key == ' ') {
        FDataLink->Edit();
    } else if (Key == 27) {
        // Escape drops the pending change: the link is reset, so the field's value comes back, and
        // the box counts as unmodified.
        FDataLink->Reset();
        SetModifiedFlag(false);
    }
}

void TwwDBCustomCheckBox::WMPaint(TMessage& Message) {
    if (!FControlState.Contains(csPaintCopy)) {
        TwwCustomCheckBox::WMPaint(Message);
        DrawFrameAfterPaint(nullptr);
        return;
    }
    // A copy is painted into the context the caller passes with the message; without one there is
    // nowhere to paint.
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    if (!DC) return;
    const bool Disabled = ClicksDisabled();
    SetClicksDisabled(true);
    // The destructor sets the click flag back to its former value on each way out, an exception
    // from painting included.
    struct TRestore {
        TwwDBCustomCheckBox* Box;
        bool Disabled;
        ~TRestore() { Box->SetClicksDisabled(Disabled); }
    } Restore{this, Disabled};
    TCanvas* C = GetPaintCanvas();
    auto* Canvas = static_cast<TControlCanvas*>(C);
    // The cell's text colour is read before PaintThrough, since the canvas brings its own font and
    // colour into the context.
    const TColor CellText = static_cast<TColor>(DC->GetTextColor());
    Canvas->PaintThrough(DC, [&] {
        if (InCustomGrid()) C->Font()->SetColor(CellText);
        PaintControl();
    });
}

void TwwDBCustomCheckBox::WMSetFocus(TMessage& Message) {
    TwwCustomCheckBox::WMSetFocus(Message);
    // Editing starts afresh with the focus, so KeyDown can hand a first Escape on to the grid.
    if (GetField()) SetModifiedFlag(false);
}

void TwwDBCustomCheckBox::CMExit(TMessage& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // If the value is refused, the focus comes back to this box and the exception goes on, so
        // the user cannot leave with a bad value. The inherited exit handling is then not reached.
        SetFocus();
        throw;
    }
    TwwCustomCheckBox::CMExit(Message);
}

void TwwDBCustomCheckBox::CMGetDataLink(TMessage& Message) {
    // The result is a bare pointer for the asking control; the box still owns the link.
    Message.Result = PointerToLParam(FDataLink.get());
}

void TwwCheckBox::DescribeProperties(TPropertyTable& T) {
    using C = TwwDBCustomCheckBox;
    TControl::PublishStandard(
        T, {"Action",      "Anchors",     "BiDiMode",   "Caption",        "Color",       "Constraints",
            "Ctl3D",       "DragCursor",  "DragMode",   "Enabled",        "Font",        "ParentBiDiMode",
            "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",   "ShowHint",
            "TabOrder",    "Visible",     "OnClick",    "OnContextPopup", "OnEnter",     "OnExit",
            "OnKeyDown",   "OnKeyPress",  "OnKeyUp",    "OnMouseDown",    "OnMouseMove", "OnMouseUp"});
    T.PropertyOf<C>(
         "TabStop", [](C& X) { return X.TabStop(); }, [](C& X, bool V) { X.SetTabStop(V); })
        .Default(true);
    T.PropertyOf<C>(
         "Alignment", [](C& X) { return X.Alignment(); }, [](C& X, TLeftRight V) { X.SetAlignment(V); })
        .Default(taRightJustify);
    T.PropertyOf<C>(
         "AllowGrayed", [](C& X) { return X.AllowGrayed(); }, [](C& X, bool V) { X.SetAllowGrayed(V); })
        .Default(false);
    T.Property("AlwaysTransparent", &C::AlwaysTransparent, &C::SetAlwaysTransparent);
    T.Property("CenterTextVertically", &C::CenterTextVertically, &C::SetCenterTextVertically).Default(true);
    T.PropertyOf<C>(
         "Checked", [](C& X) { return X.Checked(); }, [](C& X, bool V) { X.SetChecked(V); })
        .Default(false);
    T.Property("Controller", &C::Controller, &C::SetController);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DisableThemes", &C::DisableThemes, &C::SetDisableThemes);
    T.Property("DisplayValueChecked", &C::DisplayValueChecked, &C::SetDisplayValueChecked);
    T.Property("DisplayValueUnchecked", &C::DisplayValueUnchecked, &C::SetDisplayValueUnchecked);
    T.Property("DynamicCaption", &C::DynamicCaption, &C::SetDynamicCaption).Default(false);
    T.Property("Frame", &C::Frame, &C::SetFrame);
    T.Property("Images", &C::Images, &C::SetImages);
    T.Property("Indents", &C::Indents, &C::SetIndents);
    T.Property("NullAndBlankState", &C::NullAndBlankState, &C::SetNullAndBlankState);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect).Default(true);
    T.Property("ShowText", &C::ShowText, &C::SetShowText).Default(true);
    T.PropertyOf<C>(
         "State", [](C& X) { return X.State(); }, [](C& X, TCheckBoxState V) { X.SetState(V); })
        .Default(cbUnchecked);
    T.Property("ValueChecked", &C::ValueChecked, &C::SetValueChecked);
    T.Property("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked);
    T.Event("OnMouseEnter", &C::OnMouseEnter);
    T.Event("OnMouseLeave", &C::OnMouseLeave);
}

// ---------------------------------------------------------------------------
// The expand button
// ---------------------------------------------------------------------------

void TwwExpandGridIndents::DescribeProperties(TPropertyTable& T) {
    T.Property("X", &TwwExpandGridIndents::X, &TwwExpandGridIndents::SetX).Default(0);
    T.Property("Y", &TwwExpandGridIndents::Y, &TwwExpandGridIndents::SetY).Default(0);
}

void TwwExpandGridIndents::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwExpandGridIndents*>(Source)) {
        FX = S->FX;
        FY = S->FY;
        return;
    }
    TPersistent::Assign(Source);
}

UINT ExpandButtonDropDownMessage() {
    // Registered once per process and then remembered. The system gives the same number for the
    // same text, so a sender can register the text itself and needs nothing from this unit.
    static const UINT Message = RegisterWindowMessage("IPEXPANDBUTTONDROPDOWN");
    return Message;
}

void SetExpandButtonState(TWinControl* Control, bool Expanded) {
    auto* Button = dynamic_cast<TwwExpandButton*>(Control);
    // Toggle reverses whatever state there is, so a button already in the wanted state has to be
    // left alone.
    if (!Button || Button->Checked() == Expanded) return;
    // Has the grid put its cell control in place before expanding, since Expand places the detail
    // by the button's own position.
    if (Expanded && Button->Parent() && ::IsClassNamed(Button->Parent(), "TwwDBGrid"))
        if (auto* Grid = dynamic_cast<TwwCustomDBGrid*>(Button->Parent())) Grid->PlaceCellControl();
    Button->Toggle();
}

bool GetExpandButtonState(TWinControl* Control) {
    auto* Button = dynamic_cast<TwwExpandButton*>(Control);
    return Button && Button->Checked();
}

bool ExpandButtonToggling(TWinControl* Control) {
    auto* Button = dynamic_cast<TwwExpandButton*>(Control);
    return Button && Button->Toggling();
}

bool ExpandButtonGlyphAt(TWinControl* Control, int X) {
    auto* Button = dynamic_cast<TwwExpandButton*>(Control);
    if (!Button) return false;
    TRect Glyph;
    Button->GetButtonRect(Glyph);
    // The glyph is widened by 4 pixels on each side and moved to the top, then tested at a fixed
    // height inside it, so X alone decides. A glyph of 13 becomes 19 high, and 7 lies within.
    InflateRect(Glyph, 4, 3);
    OffsetRect(Glyph, 0, -Glyph.Top);
    return PtInRect(Glyph, TPoint(X, 7));
}

// Passes the wanted row through a field of the button, because the way to Expand leads through
// Toggle, the state change and Click, which take no such argument. -1 means that no row is asked
// for.
void ExpandButtonAtRow(TWinControl* Control, int Row) {
    auto* Button = dynamic_cast<TwwExpandButton*>(Control);
    if (!Button) return;
    // The button forgets the row after it has expanded; a state that needs
    // no change must not leave it behind for a later expansion either.
    Button->SetDesiredRow(Row);
    try {
        SetExpandButtonState(Button, true);
    } catch (...) {
        Button->SetDesiredRow(-1);
        throw;
    }
    Button->SetDesiredRow(-1);
}

TwwExpandButton::TwwExpandButton(TComponent* AOwner)
    : TwwDBCustomCheckBox(AOwner), FGridIndents(std::make_unique<TwwExpandGridIndents>()) {
    SetShowText(false);
    FBoxedGlyph = true;
    // The plus goes in first and the minus second, as DrawGlyph takes image 0 for unchecked and 1
    // for checked. The list's size comes from the plus, and white becomes transparent.
    TBitmap Plus, Minus;
    Plus.LoadFromResourceName("WWEXPAND");
    Minus.LoadFromResourceName("WWCOLLAPSE");
    FExpandImages = std::make_unique<TImageList>(nullptr, Plus.Width(), Plus.Height());
    FExpandImages->AddMasked(&Plus, clWhite);
    FExpandImages->AddMasked(&Minus, clWhite);
    ExpandButtonDropDownMessage();
}

TwwExpandButton::~TwwExpandButton() = default;

void TwwExpandButton::DescribeProperties(TPropertyTable& T) {
    using C = TwwExpandButton;
    TControl::PublishStandard(
        T, {"BiDiMode",       "Caption",     "Color",          "Constraints",    "Enabled",   "Font",
            "ParentBiDiMode", "ParentColor", "ParentFont",     "ParentShowHint", "PopupMenu", "ShowHint",
            "TabOrder",       "Visible",     "OnContextPopup", "OnEnter",        "OnExit",    "OnKeyDown",
            "OnKeyPress",     "OnKeyUp",     "OnMouseDown",    "OnMouseMove",    "OnMouseUp"});
    T.PropertyOf<C>(
         "TabStop", [](C& X) { return X.TabStop(); }, [](C& X, bool V) { X.SetTabStop(V); })
        .Default(true);
    T.Property("AutoHideExpand", &C::AutoHideExpand, &C::SetAutoHideExpand).Default(false);
    T.Property("AutoShrink", &C::AutoShrink, &C::SetAutoShrink).Default(true);
    T.Property("ButtonAlignment", &C::ButtonAlignment, &C::SetButtonAlignment).Default(taLeftJustify);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("DisableThemes", &C::DisableThemes, &C::SetDisableThemes);
    T.Property("Grid", &C::Grid, &C::SetGrid);
    T.Property("GridIndents", &C::GridIndents, &C::SetGridIndents);
    T.Property("Images", &C::Images, &C::SetImages);
    T.Property("Indents", &C::Indents, &C::SetIndents);
    T.Property("ShowAsButton", &C::ShowAsButton, &C::SetShowAsButton).Default(false);
    T.Property("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect).Default(true);
    T.Property("ShowText", &C::ShowText, &C::SetShowText).Default(false);
    T.Property("TextAlignment", &C::TextAlignment, &C::SetTextAlignment).Default(taLeftJustify);
    T.Event("OnAfterCollapse", &C::OnAfterCollapse);
    T.Event("OnAfterExpand", &C::OnAfterExpand);
    T.Event("OnBeforeCollapse", &C::OnBeforeCollapse);
    T.Event("OnBeforeExpand", &C::OnBeforeExpand);
    T.Event("OnCheckVisibleButton", &C::OnCheckVisibleButton);
    T.Event("OnMouseEnter", &C::OnMouseEnter);
    T.Event("OnMouseLeave", &C::OnMouseLeave);
}

void TwwExpandButton::SetButtonAlignment(TAlignment Value) {
    FButtonAlignment = Value;
    Invalidate();
}

void TwwExpandButton::SetGrid(TWinControl* Value) {
    FGrid = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    // The detail stays out of sight until Expand shows it. The notification lets the button drop
    // the pointer if the detail is destroyed first.
    Value->Hide();
    if (::IsClassNamed(Value, "TwwDBGrid")) Value->SetCtl3D(false);
}

void TwwExpandButton::Notification(TComponent* AComponent, TOperation Operation) {
    TwwDBCustomCheckBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid) FGrid = nullptr;
}

void TwwExpandButton::DoBeforeExpand() {
    if (Assigned(OnBeforeExpand)) OnBeforeExpand(this);
}
void TwwExpandButton::DoBeforeCollapse() {
    if (Assigned(OnBeforeCollapse)) OnBeforeCollapse(this);
}
void TwwExpandButton::DoAfterExpand() {
    if (Assigned(OnAfterExpand)) OnAfterExpand(this);
}
void TwwExpandButton::DoAfterCollapse() {
    if (Assigned(OnAfterCollapse)) OnAfterCollapse(this);
}

// Images assigned by the user go before the built-in plus and minus.
TCustomImageList* TwwExpandButton::GetImages() { return Images() ? Images() : FExpandImages.get(); }

TCheckBoxState TwwExpandButton::GetState() {
    if (FControlState.Contains(csPaintCopy))
        return InCustomGrid() && FGrid && FGrid->Visible() && PaintingCurrentCell() ? cbChecked : cbUnchecked;
    return TwwDBCustomCheckBox::GetState();
}

// The master grid makes the painted cell's record its link's active record;
// the current cell's is the one in the grid's current row (the only record
// whose detail can be open: moving off it closes the detail).
bool TwwExpandButton::PaintingCurrentCell() const {
    auto* Master = dynamic_cast<TwwCustomDBGrid*>(Parent());
    if (!Master || !Master->DataLink()->Active()) return false;
    // Turns the grid's row into a record number. With one title row and no row offset, grid row 3
    // is record 2.
    return Master->DataLink()->ActiveRecord() == Master->Row() - Master->TitleOffset() - Master->RowOffset();
}

// Moving to another master record closes an open detail.
void TwwExpandButton::DataChange() {
    // Replaces the bound box's version, so a change of data does not set this state from the
    // field. FInClick matters because Expand moves through the data set itself and would otherwise
    // close the detail it is opening.
    if (DataSource() && DataSource()->State() == dsBrowse && !FInClick && State() != cbUnchecked) Toggle();
}

AnsiString TwwExpandButton::GetDisplayCaption() {
    TField* F = GetField();
    // The text needs an open data set; without one the button has no caption.
    return F && F->DataSet() && F->DataSet()->Active() ? F->DisplayText() : AnsiString();
}

bool TwwExpandButton::IsButtonHidden() {
    bool Hidden = false;
    if (!ComponentState().Contains(csDesigning) && AutoHideExpand()) {
        TField* F = GetField();
        // A null field or the text "0" means there is nothing to expand. A field counting the
        // detail records serves well for this.
        const bool Shows =
            F && F->DataSet() && F->DataSet()->Active() && !F->IsNull() && F->AsString() != "0";
        if (!Shows)
            Hidden = (FControlState.Contains(csPaintCopy) && InCustomGrid()) || (FGrid && !FGrid->Visible());
    }
    if (Assigned(OnCheckVisibleButton) && DataLink()->DataSet()) {
        // The handler starts from the button's own decision and has the last word on it.
        bool Show = !Hidden;
        OnCheckVisibleButton(this, DataLink()->DataSet(), Show);
        Hidden = !Show;
    }
    return Hidden;
}

int TwwExpandButton::GetAlignment() {
    switch (FButtonAlignment) {
    case taLeftJustify: return 1;
    case taRightJustify: return 0;
    default: return 2;
    }
}

// The caption is field data, so an ampersand in it is a character to show and not a mark for an
// underlined key.
uint32_t TwwExpandButton::GetExtraDrawFlags() { return DT_NOPREFIX; }

void TwwExpandButton::WndProc(TMessage& Message) {
    // The message number is known only at run time, so it cannot be a case label and is compared
    // here.
    if (Message.Msg == ExpandButtonDropDownMessage()) {
        SetExpandButtonState(this, true);
        return;
    }
    TwwDBCustomCheckBox::WndProc(Message);
}

void TwwExpandButton::WMEraseBkgnd(TMessage& Message) {
    if (InCustomGrid() && !Focused()) {
        Message.Result = 1;
        return;
    }
    TwwDBCustomCheckBox::WMEraseBkgnd(Message);
}

void TwwExpandButton::WMKillFocus(TMessage& Message) {
    if (!InCustomGrid()) {
        TwwDBCustomCheckBox::WMKillFocus(Message);
        return;
    }
    // In a grid the frame and transparency work of the inherited version is passed over. The grid
    // repaints the button's place instead, so the cell gets its own colours again.
    DefaultHandler(Message);
    if (Parent()->HandleAllocated()) {
        TRect B = BoundsRect();
        InvalidateRect(Parent()->Handle(), &B, false);
    }
}

void TwwExpandButton::Toggle() {
    // The events and the state change can lead back here, for instance through DataChange; a
    // second entry would reverse the state once more.
    if (FInToggle) return;
    const bool WasChecked = Checked();
    FInToggle = true;
    TwwCustomDBGrid* Master = Parent() && ::IsClassNamed(Parent(), "TwwDBGrid")
                                  ? dynamic_cast<TwwCustomDBGrid*>(Parent())
                                  : nullptr;
    if (Master) Master->SetExpanding(true);
    // Ends the toggling mark on the button and the expanding mark on the master however the method
    // is left, since an event handler may throw.
    struct TDone {
        TwwExpandButton* Button;
        TwwCustomDBGrid* Master;
        ~TDone() {
            Button->FInToggle = false;
            if (Master) Master->SetExpanding(false);
        }
    } Done{this, Master};
    if (WasChecked) DoBeforeCollapse();
    else DoBeforeExpand();
    // A handler of the before event may have changed the state itself; then it is not changed a
    // second time. The after event below follows the state finally reached.
    if (Checked() == WasChecked) {
        // Sets the state directly and not through the data link, so opening a detail does not put
        // the record into edit mode or change its field.
        switch (State()) {
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
        case cbUnchecked:
            if (AllowGrayed()) {
                SetState(cbGrayed);
            } else {
                // Expand measures rows and free space, so the master's usual row height has to be
                // back before the state change starts it.
                if (Master && Master->RowHeightPercent() != Master->SavedRowHeightPercent()) {
                    Master->RestoreRowHeightPercent();
                    Master->Repaint();
                }
                SetState(cbChecked);
            }
            break;
        }
    }
    if (Checked()) DoAfterExpand();
    else DoAfterCollapse();
}

void TwwExpandButton::SelectMasterRow(int Row) {
    auto* M = dynamic_cast<TwwCustomDBGrid*>(Parent());
    if (!M || Row < 0 || Row >= M->RowCount()) return;
    const int SavedLeft = Left();
    if (FGrid && !::IsClassNamed(FGrid, "TwwDBGrid")) FGrid->Repaint();
    // The row and the column may both move; the lock keeps the steps between off the screen. It
    // has to be released on the exception's way too, or the grid would stay unpainted.
    M->BeginRedrawLock();
    try {
        if (M->Row() != Row) M->SetRow(Row);
        TGridDrawInfo D;
        M->CalcGridDrawInfo(D);
        // The first scrolling column must not lie among the fixed ones.
        if (M->LeftCol() < D.Horz.FixedCellCount) M->SetLeftCol(D.Horz.FixedCellCount);
    } catch (...) {
        M->EndRedrawLock(false);
        throw;
    }
    M->EndRedrawLock(false);
    M->Invalidate();
    // Selecting a row can move the button sideways, so its former place is set again.
    SetLeft(SavedLeft);
}

// The master scrolls its records so that the detail fits under the row; a
// detail that cannot fit (the data set ends too soon) is cut by the master's
// edge. The rows themselves are never shifted.
void TwwExpandButton::Expand(int H, int Pitch, bool Leaf) {
    auto* M = dynamic_cast<TwwCustomDBGrid*>(Parent());
    // 0 tells Collapse that no outer grid was changed; the nested case further down sets it.
    FSavedMasterHeight = 0;
    // Keeps the height the detail had before its first shrinking. Each later expansion starts from
    // it again, as ShrinkToRows would otherwise only make the detail smaller.
    if (FRememberedHeight == 0) FRememberedHeight = FGrid->Height();
    FGrid->SetParent(M);
    auto* Detail = dynamic_cast<TwwCustomDBGrid*>(FGrid);
    if (Detail && ::IsClassNamed(Detail, "TwwDBGrid") && FAutoShrink) {
        if (Detail->HandleAllocated() &&
            (Detail->ScrollBars() == ssHorizontal || Detail->ScrollBars() == ssBoth))
            SetScrollRange(Detail->Handle(), SB_HORZ, 0, 0, true);
        Detail->SetHeight(FRememberedHeight);
        Detail->UpdateRowCount();
        Detail->ShrinkToRows();
    }
    TRect Cell;
    M->GetCellRect(M->LeftCol(), M->Row(), Cell);
    // Need is the part of the detail that would fall below the master's edge. A detail of 100 with
    // 50 pixels under the cell lacks 49; with a pitch of 18 that makes 49 / 18 + 1 = 3 rows. A
    // detail with expand buttons of its own is counted at full height, to leave room for what
    // opens inside it.
    const int Need = (Leaf ? FGrid->Height() : FRememberedHeight) - 1 - (M->ClientHeight() - Cell.Bottom);
    int Scroll = Need <= 0 ? 0 : Need / Pitch + 1;
    const int OrigDesired = FDesiredRow;
    if (M->Options().Contains(dgTitles) && FAutoShrink && !Leaf) {
        // The lowest row under which the full-size detail still fits. A client height of 300, a
        // detail of 150 and rows, title and button of 17 give 113 / 17 + 1 = 7.
        int Limit = (M->ClientHeight() - FRememberedHeight - Height() - 1 - M->RowHeights(0) - 2) / H + 1;
        FDesiredRow = FDesiredRow == -1 ? std::min(Limit, M->Row() - Scroll) : std::min(FDesiredRow, Limit);
    }
    // A requested row may be moved further up when room is short. Without a request a row is
    // worked out here, no higher than the first record's. If the detail fits and no row was asked
    // for, the value stays -1 and the records are not scrolled.
    if (FDesiredRow >= 0 && Scroll > 0) FDesiredRow = std::min(FDesiredRow, M->Row() - Scroll);
    if (FDesiredRow < 0 && Scroll > 0) FDesiredRow = std::max(M->TitleOffset(), M->Row() - Scroll);
    TwwGridDataLink* Link = M->DataLink();
    if (FDesiredRow >= 0) {
        FDesiredRow = std::max(FDesiredRow, M->TitleOffset());
        TDataSet* DS = Link->DataSet();
        const int ActiveBefore = Link->ActiveRecord();
        // Moving this far ahead and back makes the data set scroll its buffer while the current
        // record stays the same. With 10 records and row 4 wanted it moves 6 ahead: that record
        // becomes the last in view, so the current one stands at index 3, which is row 4 below one
        // title row.
        const int Asked = Link->BufferCount() - FDesiredRow;
        if (FDesiredRow != Link->BufferCount() && DS) {
            const int Moved = DS->MoveBy(Asked);
            DS->MoveBy(-Moved);
            const int Shift = Link->ActiveRecord() + M->TitleOffset() - FDesiredRow;
            // The data ended before the full move, and the current record stands higher than
            // wanted. Click catches this, puts the button back and passes the error on.
            if (Moved < Asked && Shift < 0) {
                throw EwwExpandError("Shift Amount: " + IntToStr(Shift) + "\rTrue Scroll Amount: " +
                                     IntToStr(Moved) + "\rOrigActiveRecord: " + IntToStr(ActiveBefore) +
                                     "\rDesiredRow: " + IntToStr(FDesiredRow) +
                                     "\rOrigDesiredRow: " + IntToStr(OrigDesired) + "\r");
            }
        }
        // The grid first follows the scrolled data, then the button moves to the row the record
        // now has. The detail is placed by the button's Top, so the order counts.
        M->SyncCurrentRow();
        SelectMasterRow(M->Row());
        TRect Current;
        M->GetCellRect(M->Col(), M->Row(), Current);
        SetTop(Current.Top);
        Show();
    }
    if (::IsClassNamed(FGrid, "TwwDBGrid")) FGrid->SetCtl3D(false);
    FGrid->SetParent(M);
    // The detail hangs directly below the button, 11 pixels in from its left side, with the user's
    // indents added.
    FGrid->SetBounds(Left() + 11 + FGridIndents->X(), Top() + Height() + FGridIndents->Y(), FGrid->Width(),
                     FGrid->Height());
    FGrid->Show();
    if (FGrid->CanFocus()) FGrid->SetFocus();
    if (auto* Outer = dynamic_cast<TwwCustomDBGrid*>(M->Parent());
        Outer && ::IsClassNamed(Outer, "TwwDBGrid")) {
        auto* OuterButton = dynamic_cast<TwwExpandButton*>(Outer->GetActiveExpandButton());
        if (OuterButton && OuterButton->AutoShrink()) {
            // The master is itself a detail of an outer grid and needs more room. It grows by the
            // new detail, but not beyond the height the outer button remembers, and the outer row
            // grows with it. Both old heights are kept for Collapse.
            const int N = std::min(OuterButton->FRememberedHeight, M->Height() + FGrid->Height());
            FSavedMasterHeight = M->Height();
            FSavedOuterRowHeight = Outer->RowHeights(Outer->Row());
            M->SetHeight(N);
            Outer->SetRowHeights(Outer->Row(), N + Outer->DefaultRowHeight() - 1);
        }
    }
    M->SetRowOffset(0);
    // The enlarged row is remembered by number, because the current row can be another one by the
    // time it has to shrink back.
    FExpandedRow = M->Row();
    // The row takes the detail's height on top of its own, so the following records are drawn
    // below the detail and not behind it.
    M->SetRowHeights(FExpandedRow, M->RowHeights(FExpandedRow) + FGrid->Height() - 1);
    SelectMasterRow(FExpandedRow);
}

void TwwExpandButton::Collapse(int H) {
    auto* M = dynamic_cast<TwwCustomDBGrid*>(Parent());
    // Details open inside this one are closed first, while their grid is still there, so each can
    // put back the heights it changed.
    for (int I = 0; I < FGrid->ControlCount(); ++I)
        if (auto* Inner = dynamic_cast<TwwExpandButton*>(FGrid->Controls(I)); Inner && Inner->Checked())
            SetExpandButtonState(Inner, false);
    FGrid->Hide();
    // The hidden detail may have held the focus, so the master takes it. During destruction the
    // focus is left alone.
    if (M->CanFocus() && !ComponentState().Contains(csDestroying)) M->SetFocus();
    // The master may have fewer rows now than when the detail was opened. H is the default row
    // height that Click passes.
    if (FExpandedRow < M->RowCount()) M->SetRowHeights(FExpandedRow, H);
    // The current record decides which row is selected, not the one that was expanded, since the
    // user may have moved on.
    if (M->DataLink()->DataSet()) SelectMasterRow(M->DataLink()->ActiveRecord() + M->TitleOffset());
    M->SetRowOffset(0);
    if (auto* Outer = dynamic_cast<TCustomGrid*>(M->Parent()); Outer && Outer->HandleAllocated()) {
        // Cancels the outer grid's pending repaint and asks for the master's area alone, below its
        // titles if it has them, which keeps the rest of the outer grid from flickering.
        ValidateRect(Outer->Handle(), nullptr);
        TRect B = M->BoundsRect();
        if (M->Options().Contains(dgTitles)) B.Top += M->RowHeights(0) + 2;
        InvalidateRect(Outer->Handle(), &B, false);
    }
    if (FSavedMasterHeight) {
        M->SetHeight(FSavedMasterHeight);
        if (auto* Outer = dynamic_cast<TwwCustomDBGrid*>(M->Parent()))
            Outer->SetRowHeights(Outer->Row(), FSavedOuterRowHeight);
        FSavedMasterHeight = 0;
    }
}

void TwwExpandButton::Click() {
    // Expanding can itself change states and come back here. Without a detail control there is
    // nothing to open or close.
    if (FInClick || !FGrid) return;
    TwwDBCustomCheckBox::Click();
    auto* M = dynamic_cast<TwwCustomDBGrid*>(Parent());
    // Looks at the detail again, because an event handler run by the inherited Click may have
    // removed it.
    if (!M || !FGrid) return;
    const int H = M->DefaultRowHeight();
    // The distance from one row to the next includes the line between them, while H is the row
    // alone, as the row heights count it.
    const int Pitch = H + (M->HasRowLines() ? 1 : 0);
    // A detail without expand buttons of its own is a leaf: it cannot grow later, so Expand
    // reserves just its present height.
    bool Leaf = true;
    for (int I = 0; I < FGrid->ControlCount(); ++I)
        if (dynamic_cast<TwwExpandButton*>(FGrid->Controls(I))) Leaf = false;
    FInClick = true;
    struct TDone {
        TwwExpandButton* B;
        ~TDone() {
            B->FInClick = false;
            // A wanted row is good for one click. Clearing it here keeps a later click by the user
            // from jumping to an old row.
            B->FDesiredRow = -1;
        }
    } Done{this};
    if (!Checked()) {
        Collapse(H);
        return;
    }
    try {
        Expand(H, Pitch, Leaf);
    } catch (const EwwExpandError&) {
        // The master stays as it was before the click: no detail over its
        // rows, and the button says so.
        FGrid->Hide();
        // The state goes back with clicks turned off, since this change is a correction and must
        // not count as the user collapsing the row.
        SetClicksDisabled(true);
        SetState(cbUnchecked);
        SetClicksDisabled(false);
        throw;
    }
}

void RegisterCheckBoxClasses() {
    // Lets both components be found by their class names, as when a form is loaded from a stream.
    RegisterClasses({&TwwCheckBox::StaticClassInfo(), &TwwExpandButton::StaticClassInfo()});
}
