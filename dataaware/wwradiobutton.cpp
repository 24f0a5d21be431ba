/*
 * Paints a radio button as an owner-drawn window, with optional image lists for the glyph and for
 * a picture beside the caption, and a frame that can let the parent show through. Drawing requests
 * reach PaintControl through the paint canvas. It asks the rectangle methods for its layout, and
 * these build on each other: the caption is placed from the button and the glyph picture from the
 * caption. The focus, key, mouse and check handlers do no face painting of their own. They update
 * state and invalidate, and where the button is transparent they also refresh the windows
 * underneath, since its own repaint does not restore what lies behind it.
 */
#include "dataaware/wwradiobutton.h"

#include <algorithm>

#include "dataaware/wwhelpers.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_CLASS(TwwWinButtonIndents, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwCustomRadioButton, TRadioButton)
ZELMOR_IMPLEMENT_COMPONENT(TwwRadioButton, TwwCustomRadioButton)

// ---------------------------------------------------------------------------
// TwwWinButtonIndents
// ---------------------------------------------------------------------------

void TwwWinButtonIndents::DescribeProperties(TPropertyTable& T) {
    using C = TwwWinButtonIndents;
    T.Property("ButtonX", &C::ButtonX, &C::SetButtonX).Default(0);
    T.Property("ButtonY", &C::ButtonY, &C::SetButtonY).Default(0);
    T.Property("TextX", &C::TextX, &C::SetTextX).Default(0);
    T.Property("TextY", &C::TextY, &C::SetTextY).Default(0);
}

// Every setter ends here, and an unchanged value still triggers a repaint. Without a control the
// value is only stored.
void TwwWinButtonIndents::Set(int& Field, int Value) {
    Field = Value;
    if (FControl) Changed(FControl);
}

void TwwWinButtonIndents::SetButtonX(int Value) { Set(FButtonX, Value); }
void TwwWinButtonIndents::SetButtonY(int Value) { Set(FButtonY, Value); }
void TwwWinButtonIndents::SetTextX(int Value) { Set(FTextX, Value); }
void TwwWinButtonIndents::SetTextY(int Value) { Set(FTextY, Value); }

void TwwWinButtonIndents::Changed(TWinControl* Control) { Control->Invalidate(); }

// Copies through the setters, so an attached control is invalidated as well. Any other source
// type, or null, goes to the inherited Assign.
void TwwWinButtonIndents::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwWinButtonIndents*>(Source)) {
        SetButtonX(S->FButtonX);
        SetButtonY(S->FButtonY);
        SetTextX(S->FTextX);
        SetTextY(S->FTextY);
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwCustomRadioButton
// ---------------------------------------------------------------------------

TwwCustomRadioButton::TwwCustomRadioButton(TComponent* AOwner)
    : TRadioButton(AOwner), FFrame(std::make_unique<TwwEditFrame>(this)),
      FIndents(std::make_unique<TwwWinButtonIndents>(this)) {
    SetTabStop(false);
}

TwwCustomRadioButton::~TwwCustomRadioButton() = default;

void TwwRadioButton::DescribeProperties(TPropertyTable& T) {
    using C = TwwCustomRadioButton;
    TControl::PublishStandard(
        T, {"Action",      "Anchors",     "BiDiMode",   "Caption",        "Color",          "Constraints",
            "Ctl3D",       "DragCursor",  "DragMode",   "Enabled",        "Font",           "ParentBiDiMode",
            "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",      "ShowHint",
            "TabOrder",    "TabStop",     "Visible",    "OnClick",        "OnContextPopup", "OnEnter",
            "OnExit",      "OnKeyDown",   "OnKeyPress", "OnKeyUp",        "OnMouseDown",    "OnMouseMove",
            "OnMouseUp",   "OnDblClick"});
    T.PropertyOf<C>(
         "Alignment", [](C& X) { return X.Alignment(); }, [](C& X, TLeftRight V) { X.SetAlignment(V); })
        .Default(taRightJustify);
    T.Property("AlwaysTransparent", &C::AlwaysTransparent, &C::SetAlwaysTransparent);
    // The lambdas call through C, so setting the property runs SetChecked of this class, including
    // its tab stop handling.
    T.PropertyOf<C>(
         "Checked", [](C& X) { return X.Checked(); }, [](C& X, bool V) { X.SetChecked(V); })
        .Default(false);
    T.Property("Frame", &C::Frame, &C::SetFrame);
    T.Property("GlyphImages", &C::GlyphImages, &C::SetGlyphImages);
    T.Property("Images", &C::Images, &C::SetImages);
    T.Property("Indents", &C::Indents, &C::SetIndents);
    T.Property("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect).Default(true);
    T.Property("ValueChecked", &C::ValueChecked, &C::SetValueChecked);
    T.Property("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked);
    T.Property("WordWrap", &C::WordWrap, &C::SetWordWrap).Default(false);
    T.Event("OnMouseEnter", &C::OnMouseEnter);
    T.Event("OnMouseLeave", &C::OnMouseLeave);
}

// A transparent setting alone is not enough: the frame must also be in effect. Painting, erasing,
// window creation and the focus handlers all rely on this one test.
bool TwwCustomRadioButton::IsTransparent() const { return FFrame->Transparent() && FFrame->IsEffective(); }

// Looks at the grandparent, because the direct parent is expected to be a container inside the
// grid. A true result also guarantees that Parent()->Parent() is not null, which PaintControl
// relies on.
bool TwwCustomRadioButton::InGrid() const {
    return Parent() && Parent()->Parent() && ::IsClassNamed(Parent()->Parent(), "TCustomGrid");
}

void TwwCustomRadioButton::SetShowFocusRect(bool Value) {
    FShowFocusRect = Value;
    Invalidate();
}

void TwwCustomRadioButton::SetImages(TCustomImageList* Value) {
    FImages = Value;
    // The list is not owned. Asking for its free notification lets Notification clear the pointer
    // before a later paint could use a destroyed list.
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomRadioButton::SetGlyphImages(TCustomImageList* Value) {
    FGlyphImages = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomRadioButton::SetWordWrap(bool Value) {
    FWordWrap = Value;
    Invalidate();
}

// The group, not its buttons, is the tab stop.
void TwwCustomRadioButton::SetChecked(bool Value) {
    TRadioButton::SetChecked(Value);
    // Done after the inherited call, so that whatever tab stop state it leaves behind is
    // overridden for a button in a group.
    if (Parent() && ::IsClassNamed(Parent(), "TwwCustomRadioGroup")) SetTabStop(false);
}

void TwwCustomRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
    TRadioButton::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Two separate tests, because the same list may serve both fields. A notice from a list that
    // was replaced earlier matches neither and changes nothing.
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FGlyphImages) FGlyphImages = nullptr;
}

void TwwCustomRadioButton::CreateParams(TCreateParams& Params) {
    TRadioButton::CreateParams(Params);
    // The button type is a number held in the low four bits, not a set of flags, so the old type
    // must be cleared before BS_OWNERDRAW goes in. Merely or-ing it in could yield a different
    // type. Owner drawing is what makes Windows send the draw requests CNDrawItem answers.
    Params.Style = (Params.Style & ~static_cast<DWORD>(0xF)) | BS_OWNERDRAW;
    // Without these class styles a change of size does not by itself invalidate the whole window.
    Params.WindowClass.Style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
    if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwCustomRadioButton::CreateWnd() {
    TRadioButton::CreateWnd();
    if (IsTransparent() && Parent()) ClearWindowStyleBit(Parent());
}

// Created on first use and kept for the button's lifetime. Callers that use FPaintCanvas directly
// call this first so that the pointer is set.
TCanvas* TwwCustomRadioButton::GetPaintCanvas() {
    if (!FPaintCanvas) {
        FPaintCanvas = std::make_unique<TControlCanvas>();
        FPaintCanvas->SetControl(this);
    }
    return FPaintCanvas.get();
}

void TwwCustomRadioButton::DrawFrame(HDC DC) {
    if (HandleAllocated() && FFrame->Enabled()) FFrame->PaintFrame(Focused(), FAlwaysTransparent, DC);
}

// The frame is drawn after the face, since PaintControl may fill the whole client area and would
// cover it.
void TwwCustomRadioButton::PaintToDC(HDC DC) {
    GetPaintCanvas();
    FPaintCanvas->PaintThrough(DC, [this] { PaintControl(); });
    DrawFrame(DC);
}

void TwwCustomRadioButton::CNDrawItem(TMessage& Message) {
    auto* D = reinterpret_cast<TDrawItemStruct*>(Message.LParam);
    if (D) PaintToDC(D->hDC);
    Message.Result = 1;
}

void TwwCustomRadioButton::WMPaint(TMessage& Message) {
    // A paint copy brings its own DC in WParam and gets the face only, without the frame. The
    // inherited painting and its window DC are bypassed.
    if (FControlState.Contains(csPaintCopy) && Message.WParam) {
        GetPaintCanvas();
        FPaintCanvas->PaintThrough(reinterpret_cast<HDC>(Message.WParam), [this] { PaintControl(); });
        return;
    }
    TRadioButton::WMPaint(Message);
    DrawFrame(nullptr);
}

void TwwCustomRadioButton::WMEraseBkgnd(TMessage& Message) {
    // Result 1 tells Windows the background is already erased, which keeps the class brush from
    // covering what should show through. At design time the inherited erase always runs. A focused
    // transparent button is erased too, unless FAlwaysTransparent is set or its parent is being
    // painted in an inspector or grid.
    if (!ComponentState().Contains(csDesigning) &&
        ((Parent() && (IsPaintingInInspector(Parent()) || IsPaintingInDBGrid(Parent()))) ||
         (IsTransparent() && !Focused()) || FAlwaysTransparent)) {
        Message.Result = 1;
        return;
    }
    TRadioButton::WMEraseBkgnd(Message);
}

// Centres the glyph vertically and puts it at the left for taRightJustify, otherwise at the right.
// With the 13 by 13 default, no indents and a height of 17, C is 6 and M is 8, giving (0, 2, 13,
// 15). The added 1 makes up for the halving of odd sizes; an even size such as 16 yields a
// rectangle 17 wide.
void TwwCustomRadioButton::GetButtonRect(TRect& R) {
    int W = 13, H = 13;
    if (FImages && FImages->Count() > 0) {
        W = FImages->Width();
        H = FImages->Height();
    }
    int X = FIndents->ButtonX();
    // Keeps at least one pixel free at the left when the focus frame has a left border, so the
    // glyph does not sit on it.
    if (FFrame->Enabled() && FFrame->FocusBorders().Contains(efLeftBorder)) X = std::max(X, 1);
    const int C = Alignment() == taRightJustify ? X + W / 2 : ClientWidth() - X - W / 2 - 2;
    const int M = Height() / 2;
    R = TRect(C - W / 2, M - H / 2 + FIndents->ButtonY(), C + W / 2 + 1, M + H / 2 + 1 + FIndents->ButtonY());
}

// Starts from the space beside the button, lets DT_CALCRECT shrink or extend it to the caption,
// then centres the measured height. A text 13 high in a client height of 17 gets Top 2 and Bottom
// 15, before TextY.
void TwwCustomRadioButton::GetTextRect(TRect& R) {
    TRect B;
    GetButtonRect(B);
    if (Alignment() == taRightJustify) R = TRect(B.Right + 2 + FIndents->TextX(), 0, Width(), Height());
    else R = TRect(FIndents->TextX() + 2, 0, B.Left, Height());
    if (FGlyphImages) R.Left += FGlyphImages->Width() + 2;
    TCanvas* C = GetPaintCanvas();
    // The rectangles are also needed outside painting, when the canvas may have no DC. A one-pixel
    // bitmap with the same font then does the measuring, and DT_CALCRECT draws nothing on it.
    if (!C->HandleAllocated()) {
        TBitmap Measure;
        Measure.SetSize(1, 1);
        Measure.Canvas()->Font()->Assign(Font());
        Measure.Canvas()->DrawText(Caption(), R, DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0u));
    } else {
        C->Font()->Assign(Font());
        C->DrawText(Caption(), R, DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0u));
    }
    const int TH = R.Height();
    R.Top = (ClientHeight() - TH) / 2 + FIndents->TextY();
    R.Bottom = R.Top + TH;
}

// Takes the room GetTextRect reserved to the left of the caption. With a 16 pixel picture and the
// button ending at 13, the text starts at 33 and this gives 15 to 33, the last two pixels being
// the gap. Without a valid glyph index the caption's rectangle is returned unchanged.
void TwwCustomRadioButton::GetGlyphRect(TRect& R) {
    GetTextRect(R);
    if (!FGlyphImages || GetGlyphIndex() < 0 || GetGlyphIndex() >= FGlyphImages->Count()) return;
    R.Right = R.Left;
    R.Left = R.Right - FGlyphImages->Width() - 2;
    R.Top = (ClientHeight() - FGlyphImages->Height()) / 2;
    R.Bottom = R.Top + FGlyphImages->Height();
}

void TwwCustomRadioButton::PaintControl() {
    TCanvas* C = GetPaintCanvas();
    // A paint copy shows the neutral look: no background fill, no pushed state, no focus mark and
    // no highlighted text.
    const bool Copy = FControlState.Contains(csPaintCopy);
    const bool Grid = InGrid();
    const bool Focus = Focused();
    // The face stays unfilled while the parent must show through. A focused transparent button is
    // filled unless FAlwaysTransparent is set. GetBackgroundColor wins over the frame's
    // NonFocusColor, which wins over the control's own colour.
    if (!(IsTransparent() && (FAlwaysTransparent || !Focus)) && !Copy) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        if (GetBackgroundColor() != clNone) C->Brush()->SetColor(GetBackgroundColor());
        else if (!IsTransparent() && !Focus && FFrame->NonFocusColor() != clNone)
            C->Brush()->SetColor(FFrame->NonFocusColor());
        C->FillRect(ClientRect());
    }
    // The glyph.
    TRect R;
    GetButtonRect(R);
    uint32_t State = DFCS_BUTTONRADIO;
    if (GetPaintChecked()) State |= DFCS_CHECKED;
    bool Pushed = false;
    if (!Copy && Focus) {
        TPoint P;
        GetCursorPos(P);
        P = ScreenToClient(P);
        TRect Near(R.Left - 3, R.Top - 3, R.Right + 3, R.Bottom + 3);
        // In a grid only the glyph and three pixels around it react to the mouse, matching the
        // narrow click area in WMLButtonDown; elsewhere the whole client area does.
        bool Over = Grid ? PtInRect(Near, P) : PtInRect(ClientRect(), P);
        // A negative GetKeyState means the key is down now. Testing it along with FSpacePressed
        // stops the button from looking pushed if the key release never reached KeyUp.
        Pushed = (GetKeyState(VK_LBUTTON) < 0 && Over) || (FSpacePressed && GetKeyState(VK_SPACE) < 0);
    }
    if (Pushed) State |= DFCS_PUSHED;
    // Image 0 is the unchecked and image 1 the checked glyph. A list that lacks the needed one
    // falls back to the system glyph, so with a single image only the unchecked state uses it.
    const int Needed = GetPaintChecked() ? 1 : 0;
    if (FImages && FImages->Count() > Needed) {
        FImages->Draw(C, R.Left, R.Top, Needed);
    } else {
        if (!Enabled()) State |= DFCS_INACTIVE;
        C->DrawFrameControl(R, DFC_BUTTON, State);
    }
    // The picture beside the caption.
    if (FGlyphImages && GetGlyphIndex() >= 0 && GetGlyphIndex() < FGlyphImages->Count()) {
        TRect G;
        GetGlyphRect(G);
        FGlyphImages->Draw(C, G.Left, G.Top, GetGlyphIndex());
    }
    // The caption.
    C->Font()->Assign(Font());
    TRect T;
    GetTextRect(T);
    const bool HasCaption = !Caption().empty() && GetShowText();
    if (Focus && FShowFocusRect && (HasCaption || FGlyphImages) && !Copy) {
        TRect F;
        if (HasCaption)
            F = TRect(T.Left - 2, T.Top - 2, std::min(T.Right + 2, T.Left + C->TextWidth(Caption()) + 2),
                      T.Bottom + 2);
        else GetGlyphRect(F);
        // DrawFocusRect inverts the pixels it covers, so the ring is first painted in a plain
        // colour to make the dotted line come out the same over any background.
        C->Brush()->SetColor(Color());
        C->FrameRect(F);
        C->SetTextColor(clBlack);
        C->SetBkColor(clWhite);
        C->DrawFocusRect(F);
    }
    if (!HasCaption) return;
    int Old = C->SetBkMode(TRANSPARENT);
    T.Bottom += 2;
    // Later choices override earlier ones: the font's colour, the highlight colour in a focused
    // grid, GetFontColor, the frame's colours while unfocused, and finally grey when disabled.
    TColor Text = Font()->Color();
    if (Grid && Parent()->Parent()->Focused() && !Copy) Text = clHighlightText;
    if (GetFontColor() != clNone) Text = GetFontColor();
    if (!Focus) {
        if (IsTransparent() && FFrame->NonFocusTransparentFontColor() != clNone)
            Text = FFrame->NonFocusTransparentFontColor();
        else if (FFrame->Enabled() && FFrame->NonFocusFontColor() != clNone)
            Text = FFrame->NonFocusFontColor();
    }
    const uint32_t Format = FWordWrap ? DT_WORDBREAK : 0u;
    if (!Enabled() || (Parent() && !Parent()->Enabled())) {
        // A disabled caption is drawn twice, first in the highlight colour one pixel down and to
        // the right, then in grey on top, which gives the embossed look.
        TRect S(T.Left + 1, T.Top + 1, T.Right + 1, T.Bottom + 1);
        C->SetTextColor(clBtnHighlight);
        C->DrawText(Caption(), S, Format);
        Text = clGrayText;
    }
    C->SetTextColor(Text);
    C->DrawText(Caption(), T, Format);
    C->SetBkMode(Old);
}

// Marks areas in the grandparent's window, not in the button's own, so that what lies beneath gets
// repainted. Does nothing until that window has a handle. The glyph is included only when it comes
// from FImages.
void TwwCustomRadioButton::InvalidateParts(bool Glyph, bool Caption, bool Ring) {
    if (!HandleAllocated() || !Parent() || !Parent()->Parent() || !Parent()->Parent()->HandleAllocated())
        return;
    TWinControl* Under = Parent()->Parent();
    // Both corners go through screen coordinates, because the two windows have no direct offset to
    // each other here.
    auto Map = [&](TRect R) {
        TPoint A = ClientToScreen(TPoint(R.Left, R.Top)), B = ClientToScreen(TPoint(R.Right, R.Bottom));
        A = Under->ScreenToClient(A);
        B = Under->ScreenToClient(B);
        return TRect(A.x, A.y, B.x, B.y);
    };
    if (Caption) {
        TRect T;
        GetTextRect(T);
        T = Map(TRect(T.Left - 2, T.Top - 2, T.Right + 2, T.Bottom + 2));
        InvalidateRect(Under->Handle(), &T, false);
    }
    if (Glyph && FImages) {
        TRect B;
        GetButtonRect(B);
        B = Map(B);
        InvalidateRect(Under->Handle(), &B, false);
    }
    if (Ring) {
        TRect Whole = Map(ClientRect());
        TRect Inside(Whole.Left + 2, Whole.Top + 2, Whole.Right - 2, Whole.Bottom - 2);
        InvalidateRect(Under->Handle(), &Whole, false);
        // Taking the inside back out leaves a band two pixels wide: for a button at (10, 10, 110,
        // 30) the part from (12, 12) to (108, 28) is validated again.
        ValidateRect(Under->Handle(), &Inside);
    }
}

void TwwCustomRadioButton::WndProc(TMessage& Message) {
    // The inherited handling comes first, so that the repaint requested afterwards already finds
    // the new check state.
    if (Message.Msg == BM_SETCHECK) {
        TRadioButton::WndProc(Message);
        if (IsTransparent() && Parent()) {
            if (ParentHasTransparentStyle(this)) InvalidateParts(true, Focused() && FShowFocusRect, false);
            else InvalidateUnderControl(this, true);
        }
        Invalidate();
        return;
    }
    TRadioButton::WndProc(Message);
}

void TwwCustomRadioButton::WMLButtonDown(TMessage& Message) {
    SetTabStop(false);
    if (Parent() && ::IsClassNamed(Parent(), "TCustomGrid")) {
        TRect B;
        GetButtonRect(B);
        TRect Near(B.Left - 3, B.Top - 3, B.Right + 3, B.Bottom + 3);
        // The casts to int16_t keep the sign, as mouse coordinates can be negative.
        TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
                 static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
        // A click away from the glyph in a grid only moves the focus and leaves the check state
        // alone, as the inherited handler is not reached. For a glyph at (0, 2, 13, 15) the area
        // is (-3, -1, 16, 18); PtInRect excludes the right and bottom edges, so x = 15 counts and
        // x = 16 does not.
        if (!PtInRect(Near, P)) {
            if (CanFocus()) SetFocus();
            return;
        }
    }
    TRadioButton::WMLButtonDown(Message);
}

void TwwCustomRadioButton::WMKillFocus(TMessage& Message) {
    TRadioButton::WMKillFocus(Message);
    if (IsTransparent()) {
        // Focused, the item filled its face: without the focus, what lies
        // under all of it shows through again, focus mark included.
        if (ParentHasTransparentStyle(this) && FAlwaysTransparent)
            InvalidateParts(true, FShowFocusRect, FFrame->IsEffective());
        else InvalidateUnderControl(this, true);
    }
    Invalidate();
}

void TwwCustomRadioButton::WMSetFocus(TMessage& Message) {
    TRadioButton::WMSetFocus(Message);
    // A space key already held when the focus arrives was pressed in another control and must not
    // show this button as pushed.
    FSpacePressed = false;
    // Needed only with FAlwaysTransparent; otherwise the focused button fills its own face in
    // PaintControl.
    if (IsTransparent() && FAlwaysTransparent) InvalidateUnderControl(this, false);
    Invalidate();
}

void TwwCustomRadioButton::CMTextChanged(TMessage& Message) {
    // Skipped when the button is focused and fills its face itself, since the fill already wipes
    // out the old caption.
    if (IsTransparent() && (!Focused() || FAlwaysTransparent)) FFrame->RefreshBackground(false, true, false);
    TRadioButton::CMTextChanged(Message);
}

void TwwCustomRadioButton::CMMouseEnter(TMessage& Message) {
    TRadioButton::CMMouseEnter(Message);
    DoMouseEnter();
}

void TwwCustomRadioButton::CMMouseLeave(TMessage& Message) {
    TPoint P;
    GetCursorPos(P);
    // A leave message that comes while the cursor is still inside is dropped, so neither the
    // inherited handler nor OnMouseLeave sees it.
    if (PtInRect(ClientRect(), ScreenToClient(P))) return;
    TRadioButton::CMMouseLeave(Message);
    DoMouseLeave();
}

// An exception from the event handler ends here and is not passed on; the hover frame is then not
// drawn. DoMouseLeave treats its handler the same way.
void TwwCustomRadioButton::DoMouseEnter() {
    try {
        if (Assigned(OnMouseEnter)) OnMouseEnter(this);
    } catch (...) {
        return;
    }
    DrawHoverFrameEdges(this, FFrame.get(), true);
}

void TwwCustomRadioButton::DoMouseLeave() {
    try {
        if (Assigned(OnMouseLeave)) OnMouseLeave(this);
    } catch (...) {
        return;
    }
    // Only a frame that shows hovering like focus has something to undo, and a focused button
    // keeps that look after the mouse has gone.
    if (FFrame->IsEffective() && FFrame->MouseEnterSameAsFocus() && !Focused()) {
        FFrame->RefreshBackground(true, false, true);
        Invalidate();
        if (FFrame->Transparent()) InvalidateParts(true, false, true);
    }
}

void TwwCustomRadioButton::CNKeyDown(TMessage& Message) {
    // Set before the inherited handler runs, so a repaint it causes can already show the pushed
    // state. KeyUp clears the flag in the same order.
    if (!ComponentState().Contains(csDesigning) && Message.CharCode() == VK_SPACE) FSpacePressed = true;
    TRadioButton::CNKeyDown(Message);
}

void TwwCustomRadioButton::KeyUp(WORD& Key, TShiftState Shift) {
    if (Key == VK_SPACE) FSpacePressed = false;
    TRadioButton::KeyUp(Key, Shift);
}
