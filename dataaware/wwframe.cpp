/*
 * Draws a configurable border around edit controls, with separate border sets and styles for the
 * focused and unfocused states, and keeps the control's height, window style and background in
 * step with it. TwwEditFrame holds the settings and works on the control that owns it. Painting
 * runs from PaintFrame to DrawFrameEdges, which chooses borders and style by focus. Entering a
 * transparent frame drops its transparent window style, leaving restores it, and the windows
 * behind are invalidated so that they repaint what shows through. The free routines find a
 * control's frame or button effects by property name, so they work across unrelated control
 * classes.
 */
#include "dataaware/wwframe.h"

#include <algorithm>
#include <cstdlib>

#include "dataaware/wwhelpers.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_ENUM(TwwEditFrameEnabledType, "efLeftBorder", "efTopBorder", "efRightBorder",
                      "efBottomBorder")
ZELMOR_IMPLEMENT_ENUM(TwwEditFocusStyle, "efsFrameBox", "efsFrameSunken", "efsFrameRaised", "efsFrameEtched",
                      "efsFrameBump", "efsFrameSingle")
ZELMOR_IMPLEMENT_CLASS(TwwEditFrame, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwButtonEffects, TPersistent)

namespace {
const TwwEditFrameEnabledSet AllBorders{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};

// Measures on the screen's device context, so the control needs no window yet. The context is
// shared, hence the save and restore around selecting the font.
TTextMetric FontMetrics(TFont* Font) {
    HDC dc = GetDC(nullptr);
    TTextMetric metrics;
    dc->SaveDC();
    dc->Font()->Assign(Font);
    dc->GetTextMetrics(metrics);
    dc->RestoreDC(-1);
    ReleaseDC(nullptr, dc);
    return metrics;
}
}  // namespace

// ---------------------------------------------------------------- TwwEditFrame

TwwEditFrame::TwwEditFrame(TComponent* AOwner) : FControl(dynamic_cast<TWinControl*>(AOwner)) {}

void TwwEditFrame::DescribeProperties(TPropertyTable& T) {
    using F = TwwEditFrame;
    T.Property("Enabled", &F::Enabled, &F::SetEnabled).Default(false);
    T.Property("Transparent", &F::Transparent, &F::SetTransparent).Default(false);
    T.Property("AutoSizeHeightAdjust", &F::AutoSizeHeightAdjust, &F::SetAutoSizeHeightAdjust).Default(0);
    T.Property("FocusBorders", &F::FocusBorders, &F::SetFocusBorders).Default(AllBorders);
    T.Property("NonFocusBorders", &F::NonFocusBorders, &F::SetNonFocusBorders)
        .Default(TwwEditFrameEnabledSet{efBottomBorder});
    T.Property("FocusStyle", &F::FocusStyle, &F::SetFocusStyle).Default(efsFrameBox);
    T.Property("NonFocusStyle", &F::NonFocusStyle, &F::SetNonFocusStyle).Default(efsFrameBox);
    T.Property("NonFocusTextOffsetX", &F::NonFocusTextOffsetX, &F::SetNonFocusTextOffsetX).Default(0);
    T.Property("NonFocusTextOffsetY", &F::NonFocusTextOffsetY, &F::SetNonFocusTextOffsetY).Default(0);
    T.Property("NonFocusTransparentFontColor", &F::NonFocusTransparentFontColor,
               &F::SetNonFocusTransparentFontColor)
        .OfType(ColorTypeInfo())
        .Default(clNone);
    T.Property("NonFocusColor", &F::NonFocusColor, &F::SetNonFocusColor)
        .OfType(ColorTypeInfo())
        .Default(clNone);
    T.Property("NonFocusFontColor", &F::NonFocusFontColor, &F::SetNonFocusFontColor)
        .OfType(ColorTypeInfo())
        .Default(clNone);
    T.Property("MouseEnterSameAsFocus", &F::MouseEnterSameAsFocus, &F::SetMouseEnterSameAsFocus)
        .Default(false);
}

// The cast yields null for a null control too, so a true result also means FControl may be
// dereferenced. The setters rely on this as their null check.
bool TwwEditFrame::IsEdit() const { return dynamic_cast<TCustomEdit*>(FControl) != nullptr; }

// The flag is kept for a control of any kind, but the border, the height and the repaint are
// touched only for an edit.
void TwwEditFrame::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    if (!IsEdit()) return;
    // The frame takes the border's place; switching it off keeps the control borderless.
    if (Value) SetBorderStyleProp(FControl, false);
    // Comes after both the flag and the border style have changed, because AdjustHeight reads the
    // two of them.
    if (GetAutoSizeProp(FControl)) AdjustHeight();
    FControl->Invalidate();
}

void TwwEditFrame::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FUseTransparentStyle = Value;
        FTransparent = Value;
        ApplyTransparency();
    }
    // Stands outside the change test: a rich edit that has a window gets it made again on every
    // call, even when the value stays the same.
    if (FControl && FControl->HandleAllocated() && ::IsClassNamed(FControl, "TwwCustomRichEdit"))
        FControl->Perform(CM_RECREATEWND);
}

void TwwEditFrame::SetFocusBorders(TwwEditFrameEnabledSet Value) {
    FFocusBorders = Value;
    if (IsEdit()) FControl->Invalidate();
}

void TwwEditFrame::SetNonFocusBorders(TwwEditFrameEnabledSet Value) {
    FNonFocusBorders = Value;
    // Goes through InvalidateFrameArea because on a transparent frame the space left by a removed
    // border belongs to the parent's picture.
    if (IsEdit()) InvalidateFrameArea();
}

void TwwEditFrame::SetNonFocusStyle(TwwEditFocusStyle Value) {
    if (Value == FNonFocusStyle) return;
    FNonFocusStyle = Value;
    if (IsEdit()) FControl->Invalidate();
}

void TwwEditFrame::Assign(TPersistent* Source) {
    if (auto* frame = dynamic_cast<TwwEditFrame*>(Source)) {
        AssignFrom(frame, false);
        return;
    }
    TPersistent::Assign(Source);
}

// Enabled and Transparent are taken over in every case. When the source is disabled, the rest is
// copied only with Force, so a plain Assign from a disabled frame leaves this frame's borders,
// styles, offsets and colours as they were.
void TwwEditFrame::AssignFrom(TwwEditFrame* Source, bool Force) {
    SetEnabled(Source->Enabled());
    SetTransparent(Source->Transparent());
    if (!Force && !FEnabled) return;
    FTransparentClearsBackground = Source->FTransparentClearsBackground;
    FMouseEnterSameAsFocus = Source->FMouseEnterSameAsFocus;
    FAutoSizeHeightAdjust = Source->FAutoSizeHeightAdjust;
    SetFocusBorders(Source->FFocusBorders);
    SetNonFocusBorders(Source->FNonFocusBorders);
    FFocusStyle = Source->FFocusStyle;
    SetNonFocusStyle(Source->FNonFocusStyle);
    FNonFocusTextOffsetX = Source->FNonFocusTextOffsetX;
    FNonFocusTextOffsetY = Source->FNonFocusTextOffsetY;
    FNonFocusTransparentFontColor = Source->FNonFocusTransparentFontColor;
    FNonFocusColor = Source->FNonFocusColor;
    FNonFocusFontColor = Source->FNonFocusFontColor;
}

// A control placed directly in a grid gets no frame of its own. A null control gives false, so
// callers may use FControl after a true result.
bool TwwEditFrame::IsEffective() const {
    return FEnabled && FControl && !(FControl->Parent() && dynamic_cast<TCustomGrid*>(FControl->Parent()));
}

// These are the two styles that DrawFrameEdges draws with BF_MONO; the text offsets treat them as
// thinner than the others.
bool TwwEditFrame::IsMonoStyle(TwwEditFocusStyle Style) {
    return Style == efsFrameBox || Style == efsFrameSingle;
}

// R must come in as the full rectangle: Left and Top are overwritten, while Right is reduced from
// what it held and Bottom is left alone. For 0, 0, 100, 20 with a sunken style and a left border
// the result is 3, 3, 98, 20. Only the focused settings are read, so the margins stay put when the
// focus moves.
void TwwEditFrame::GetEditMargins(TRect& R) const {
    const bool left = FFocusBorders.Contains(efLeftBorder);
    switch (FFocusStyle) {
    case efsFrameBox:
        R.Left = 2;
        R.Top = 2;
        if (FFocusBorders.Contains(efRightBorder)) R.Right -= 1;
        break;
    case efsFrameSingle:
        R.Left = 2;
        R.Top = 2;
        break;
    case efsFrameSunken:
    case efsFrameBump:
        R.Left = left ? 3 : 1;
        R.Top = 3;
        R.Right -= 2;
        break;
    case efsFrameRaised:
    case efsFrameEtched:
        R.Left = left ? 2 : 1;
        R.Top = 3;
        R.Right -= 2;
        break;
    }
}

// Focused selects which borders and style count; the configured offsets are added in both states.
// With a box style and only a bottom border the base is X 1, Y 2; with a sunken style and all four
// borders it is 3 and 3.
void TwwEditFrame::GetNonFocusTextOffsets(int& X, int& Y, bool Focused) const {
    const TwwEditFrameEnabledSet borders = Focused ? FFocusBorders : FNonFocusBorders;
    const bool mono = IsMonoStyle(Focused ? FFocusStyle : FNonFocusStyle);
    X = borders.Contains(efLeftBorder) ? (mono ? 2 : 3) : 1;
    Y = borders.Contains(efTopBorder) && !mono ? 3 : 2;
    X += FNonFocusTextOffsetX;
    Y += FNonFocusTextOffsetY;
}

void TwwEditFrame::AdjustHeight() {
    if (!FControl) return;
    // New-style controls are always in force here: the extra room follows
    // the border alone, as the platform's own edits size themselves.
    int extra = GetSystemMetrics(SM_CYBORDER) * (FControl->Ctl3D() ? 8 : 6);
    // A borderless control gets a flat 6, whatever the system border. With a font height of 13 and
    // a system border of 1, a bordered Ctl3D control becomes 13 + 8 = 21 high, and a borderless
    // one with an enabled frame and an adjustment of 2 also becomes 13 + 6 + 2 = 21.
    if (!HasBorderStyleSingle(FControl)) extra = 6;
    if (FEnabled) extra += FAutoSizeHeightAdjust;
    FControl->SetHeight(FontMetrics(FControl->Font()).tmHeight + extra);
}

// Takes one of three ways: a transparent parent has the area behind the control invalidated, a
// windowless control behind it is repainted through the parent, and otherwise the parent's colour
// is filled in directly. Throughout, r is in the parent's coordinates and e in the control's own.
void TwwEditFrame::RefreshBackground(bool WholeClient, bool TextAreaOnly, bool Erase) {
    (void)Erase;
    if (!FControl || !FControl->Parent() || !FControl->HandleAllocated()) return;
    TWinControl* parent = FControl->Parent();
    TRect r = FControl->BoundsRect();
    TRect e;
    const bool noLeft = !FNonFocusBorders.Contains(efLeftBorder);
    if (!WholeClient) {
        // Fills e with the text rectangle. With WholeClient it stays unset, which is why that case
        // must return before e is used below.
        FControl->Perform(EM_GETRECT, 0, PointerToLParam(&e));
        if (!TextAreaOnly) {
            InflateRect(r, -2, -2);
            if (noLeft) r.Left -= 2;
            r.Bottom += 2;
        } else if (!HasBorderStyleSingle(FControl)) {
            InflateRect(r, -2, -2);
            if (noLeft) r.Left -= 2;
            // A drop-down's text stops short of its button.
            r.Right = r.Left + e.Right +
                      (GetButtonEffectsProp(FControl) && std::abs(e.Right - r.Right) > 8 ? 3 : 1);
        }
    }
    // A parent with the transparent style shows its own ancestors, so filling with its colour
    // would be wrong here; the request has to travel up the chain.
    if (ParentHasTransparentStyle(FControl)) {
        InvalidateControlBackground(FControl);
        return;
    }
    if (parent->ControlAtPos(TPoint(FControl->Left(), FControl->Top()), true, false)) {
        // The windowless control behind repaints itself there.
        if (parent->HandleAllocated()) InvalidateRect(parent->Handle(), &r, FTransparentClearsBackground);
        return;
    }
    HDC dc = GetDC(FControl->Handle());
    // Tied to the scope so that the early return for WholeClient gives the context back as well.
    TwwFinally release([this, dc] { ReleaseDC(FControl->Handle(), dc); });
    TBrush brush;
    brush.SetColor(parent->Color());
    const TRect client = FControl->ClientRect();
    if (WholeClient) {
        dc->FillRect(client, brush);
        return;
    }
    InflateRect(e, 1, 1);
    if (noLeft) e.Left = std::max(0, e.Left - 1);
    // The fill grows downwards only where room remains. A text rectangle ending at 15 is inflated
    // to 16; in a client area 20 high 20 >= 16 + 4 holds, so it ends at 18.
    if (client.Bottom >= e.Bottom + 4) e.Bottom += 2;
    dc->FillRect(e, brush);
}

// Behind a transparent frame the parent supplies the picture, so the parent's window is
// invalidated over the control's bounds, which are already in its coordinates. Without a parent
// window the control itself is repainted.
void TwwEditFrame::InvalidateFrameArea() {
    if (!FControl) return;
    if (FEnabled && FTransparent && FControl->Parent() && FControl->Parent()->HandleAllocated()) {
        TRect r = FControl->BoundsRect();
        InvalidateRect(FControl->Parent()->Handle(), &r, false);
        return;
    }
    FControl->Invalidate();
}

// IsEffective comes before IsDesigning because it rules out a null control.
bool TwwEditFrame::IsTransparentFrame() const {
    return FTransparent && IsEffective() && !IsDesigning(FControl);
}

void TwwEditFrame::DropTransparentStyle() {
    FUseTransparentStyle = false;
    if (!FControl || !FControl->HandleAllocated()) return;
    // Clears this single bit and writes the others back, so the window survives; the way back in
    // RestoreTransparentStyle makes the window again instead.
    SetWindowLong(FControl->Handle(), GWL_EXSTYLE,
                  GetWindowLong(FControl->Handle(), GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
    FControl->Invalidate();
}

void TwwEditFrame::RestoreTransparentStyle() {
    // Set before the window is made again, and also when that is skipped, so that whichever window
    // comes next finds the flag.
    FUseTransparentStyle = true;
    // Losing the focus while its window goes (made again for the style)
    // leaves the next window to take the style.
    if (FControl && !FControl->ControlState().Contains(csDestroyingHandle)) FControl->RecreateWnd();
}

// Acts only when transparency is on. WS_CLIPCHILDREN keeps a parent from painting beneath its
// children, so under such a parent the control's window is made again.
void TwwEditFrame::ApplyTransparency() {
    if (!FTransparent || !IsEffective() || IsDesigningComponent(FControl) || !FControl->HandleAllocated())
        return;
    TWinControl* parent = FControl->Parent();
    if (parent && parent->HandleAllocated() && (GetWindowLong(parent->Handle(), GWL_STYLE) & WS_CLIPCHILDREN))
        FControl->Perform(CM_RECREATEWND);
}

// Returns true when the frame is not in effect and nothing was drawn, false once it has drawn. A
// null DC means the window's own context, which covers the non-client area and starts at the
// window's corner, matching the Width and Height used below.
bool TwwEditFrame::PaintFrame(bool Focused, bool AlwaysTransparent, HDC DC) {
    if (!IsEffective()) return true;
    HDC dc = DC ? DC : GetWindowDC(FControl->Handle());
    // Only a context obtained here is released; one passed in stays with the caller.
    TwwFinally release([this, DC, dc] {
        if (!DC) ReleaseDC(FControl->Handle(), dc);
    });
    // A transparent frame skips the wipe, since it would cover the background showing through. The
    // exception is a focused one without AlwaysTransparent, which is painted as opaque.
    if (!::IsClassNamed(FControl, "TwwCheckBox") && !::IsClassNamed(FControl, "TwwRadioButton") &&
        (!FTransparent || (Focused && !AlwaysTransparent))) {
        // The two outer rings in the control's colour wipe the frame of the other state.
        const int saved = dc->SaveDC();
        dc->Brush()->SetStyle(bsSolid);
        dc->Brush()->SetColor(FControl->Color());
        const int w = FControl->Width(), h = FControl->Height();
        dc->FrameRect(TRect(0, 0, w, h));
        dc->FrameRect(TRect(1, 1, w - 1, h - 1));
        dc->RestoreDC(saved);
    }
    DrawFrameEdges(FControl, this, dc, Focused);
    return false;
}

// ---------------------------------------------------------------- TwwButtonEffects

void TwwButtonEffects::DescribeProperties(TPropertyTable& T) {
    T.Property("Transparent", &TwwButtonEffects::Transparent, &TwwButtonEffects::SetTransparent)
        .Default(false);
    T.Property("Flat", &TwwButtonEffects::Flat, &TwwButtonEffects::SetFlat).Default(false);
}

// Without a button only the flag is stored.
void TwwButtonEffects::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (!FButton) return;
    SetOrdPropByName(FButton, "Transparent", FFlat || FTransparent);
    SetOrdPropByName(FButton, "Flat", FFlat || FTransparent);
    Refresh();
    FButton->Invalidate();
}

void TwwButtonEffects::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    if (!FButton) return;
    // A transparent button must be flat, but a flat one need not be transparent.
    SetOrdPropByName(FButton, "Flat", FFlat || FTransparent);
    Refresh();
    FButton->Invalidate();
}

void TwwButtonEffects::Assign(TPersistent* Source) {
    if (auto* effects = dynamic_cast<TwwButtonEffects*>(Source)) {
        SetFlat(effects->Flat());
        SetTransparent(effects->Transparent());
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- routines

bool ParentHasTransparentStyle(TControl* Control) {
    TWinControl* parent = Control ? Control->Parent() : nullptr;
    return parent && parent->HandleAllocated() &&
           (GetWindowLong(parent->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
}

bool GetAutoSizeProp(TObject* Control) { return GetOrdPropByName(Control, "AutoSize") != 0; }

// A null control or a class without the property is passed over silently, so callers need not know
// which properties a control has.
void SetOrdPropByName(TObject* Control, std::string_view PropName, int64_t Value) {
    const TPropInfo* info = Control ? GetPropInfo(Control, PropName) : nullptr;
    if (info) info->SetOrd(Control, Value);
}

// "Frame" is tried first. A property of that name that holds something other than a TwwEditFrame,
// or null, does not end the search; "EditFrame" is then tried. Null when neither fits.
TwwEditFrame* GetFrameProp(TObject* Control) {
    for (const char* name : {"Frame", "EditFrame"}) {
        const TPropInfo* info = Control ? GetPropInfo(Control, name) : nullptr;
        if (info && info->Kind() == tkClass)
            if (auto* frame = dynamic_cast<TwwEditFrame*>(info->GetObject(Control))) return frame;
    }
    return nullptr;
}

TwwButtonEffects* GetButtonEffectsProp(TObject* Control) {
    const TPropInfo* info = Control ? GetPropInfo(Control, "ButtonEffects") : nullptr;
    return info && info->Kind() == tkClass ? dynamic_cast<TwwButtonEffects*>(info->GetObject(Control))
                                           : nullptr;
}

// Hot is handed on as the focused state, so a hovered control takes the focus borders and style. A
// control that really has the focus is left out because it already shows them.
void DrawHoverFrameEdges(TWinControl* Control, TwwEditFrame* Frame, bool Hot) {
    if (!Frame->IsEffective() || Control->Focused() || !Frame->MouseEnterSameAsFocus() ||
        !Control->HandleAllocated())
        return;
    HDC DC = GetWindowDC(Control->Handle());
    DrawFrameEdges(Control, Frame, DC, Hot);
    ReleaseDC(Control->Handle(), DC);
}

void FrameMouseLeft(TWinControl* Control, TwwEditFrame* Frame, bool Focused) {
    if (!Frame->IsEffective() || Focused || !Frame->MouseEnterSameAsFocus() || !Control->HandleAllocated())
        return;
    HDC DC = GetWindowDC(Control->Handle());
    DrawFrameEdges(Control, Frame, DC, false);
    ReleaseDC(Control->Handle(), DC);
    // The flag must be set before RecreateWnd, so that it is in place when the new window is
    // created.
    if (Frame->IsTransparentFrame()) Frame->SetUseTransparentStyle(true);
    Control->RecreateWnd();
}

void RefreshUnderButtonHolder(TWinControl* Editor, TControl* Holder) {
    if (ParentHasTransparentStyle(Editor)) {
        InvalidateControlBackground(Editor);
        return;
    }
    TWinControl* parent = Editor->Parent();
    if (!parent || !parent->HandleAllocated()) return;
    TRect r = Holder->BoundsRect();
    // The holder's position is relative to the editor; adding the editor's own position gives the
    // parent's coordinates. A holder at 80 in an editor at 10 lies at 90, or at 92 once a single
    // border's two pixels are added.
    OffsetRect(r, Editor->Left(), Editor->Top());
    if (HasBorderStyleSingle(Editor)) OffsetRect(r, 2, 2);
    InvalidateRect(parent->Handle(), &r, true);
}

void PaintParentUnderButtonHolder(TWinControl* Editor, TControl* Holder, bool& Updating) {
    TWinControl* parent = Editor->Parent();
    if (!parent || !parent->HandleAllocated()) return;
    TRect r = Holder->BoundsRect();
    OffsetRect(r, Editor->Left(), Editor->Top());
    InvalidateRect(parent->Handle(), &r, false);
    // Updating is true just while the parent paints. Update paints at once rather than through a
    // later message, so the picture is there on return, and the guard resets the flag on leaving
    // the scope.
    Updating = true;
    TwwFinally done([&Updating] { Updating = false; });
    parent->Update();
}

// The rectangle starts at 0, 0, so DC must have its origin at the control's outer corner, as a
// window context does. An empty border set draws nothing.
void DrawFrameEdges(TControl* Control, TwwEditFrame* Frame, HDC DC, bool Focused) {
    TRect r(0, 0, Control->Width(), Control->Height());
    const TwwEditFrameEnabledSet borders = Focused ? Frame->FocusBorders() : Frame->NonFocusBorders();
    const TwwEditFocusStyle style = Focused ? Frame->FocusStyle() : Frame->NonFocusStyle();
    // A transparent frame open on the right leaves room for what shows through there.
    if (!borders.Contains(efRightBorder) && Frame->Transparent()) r.Right -= 2;
    if (borders.Empty()) return;
    uint32_t edge = EDGE_SUNKEN, extra = 0;
    switch (style) {
    case efsFrameBox: extra = BF_MONO; break;
    case efsFrameSunken: break;
    case efsFrameRaised: edge = EDGE_RAISED; break;
    case efsFrameEtched: edge = EDGE_ETCHED; break;
    case efsFrameBump: edge = EDGE_BUMP; break;
    case efsFrameSingle:
        // Only the outer half of the sunken edge, which gives a thinner line than the full
        // EDGE_SUNKEN of the box style.
        edge = BDR_SUNKENOUTER;
        extra = BF_MONO;
        break;
    }
    // The set's bits serve directly as BF_ flags, so the enumerators must keep the order left,
    // top, right, bottom: 1, 2, 4, 8. Left and bottom together give 9. Reordering them would draw
    // the wrong sides.
    DC->DrawEdge(r, edge, borders.Bits() | extra);
}

void FrameFocusEntered(TWinControl* Control, TwwEditFrame* Frame) {
    // Opaque while it is typed into.
    if (Frame->IsTransparentFrame()) Frame->DropTransparentStyle();
    if (Frame->Enabled()) Control->Invalidate();
}

void FrameFocusLeft(TWinControl* Control, TwwEditFrame* Frame) {
    if (Frame->IsTransparentFrame()) Frame->RestoreTransparentStyle();
    if (Frame->Enabled()) {
        Control->Invalidate();
        // The control's own repaint does not cover what its parents draw behind it, so they are
        // invalidated as well.
        InvalidateControlBackground(Control);
    }
}

void InvalidateUnderControl(TControl* Control, bool Erase) {
    // The control's whole rectangle in each ancestor, also the part of a
    // control placed at a negative position: the window clips what lies
    // outside, and the visible part is always covered.
    TWinControl* parent = Control ? Control->Parent() : nullptr;
    if (!parent) return;
    TRect r = Control->BoundsRect();
    while (parent && parent->HandleAllocated()) {
        InvalidateRect(parent->Handle(), &r, Erase);
        TWinControl* next = parent->Parent();
        // The climb goes on only past a transparent window, since an opaque one hides everything
        // behind it.
        if (!next || !(GetWindowLong(parent->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT)) return;
        // Moves the rectangle into the next ancestor's client coordinates. Going through the
        // screen takes in the parent's borders and scrolling, which its Left and Top alone would
        // miss.
        const TPoint from = next->ScreenToClient(parent->ClientToScreen(TPoint(0, 0)));
        OffsetRect(r, from.x, from.y);
        parent = next;
    }
}

// Erasing is requested only by a frame with TransparentClearsBackground; a control without a frame
// is invalidated without it.
void InvalidateControlBackground(TControl* Control) {
    TwwEditFrame* frame = GetFrameProp(Control);
    InvalidateUnderControl(Control, frame && frame->TransparentClearsBackground());
}
