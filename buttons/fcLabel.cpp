/*
 * Sizes and paints a caption that has no window of its own. The caption object made in the
 * constructor does the measuring and drawing; AdjustBounds and Paint hand it the canvas, font,
 * text and rectangle afresh before each use. Text, font and AutoSize changes, and callbacks from
 * the caption object, lead to AdjustBounds, which returns early while a form is read, so Loaded
 * runs it again. An accelerator typed in the dialog passes the focus to the linked control, whose
 * removal Notification watches for.
 */
#include "buttons/fcLabel.h"

#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_CLASS(TfcCustomLabel, TGraphicControl)
ZELMOR_IMPLEMENT_COMPONENT(TfcLabel, TfcCustomLabel)

TfcCustomLabel::TfcCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle += TControlStyle{csOpaque, csReplicatable};
    FTextOptions =
        std::make_unique<TfcCaptionText>([this] { return GetTextEnabled(); }, [this] { AdjustBounds(); },
                                         [this] { Invalidate(); }, Font(), Canvas());
    SetBounds(FLeft, FTop, 65, 17);
}

TfcCustomLabel::~TfcCustomLabel() = default;

void TfcLabel::DescribeProperties(TPropertyTable& T) {
    using L = TfcCustomLabel;
    // Before ParentColor: a form file gives the colour first, and a label that
    // takes its parent's colour then takes it again.
    T.Property("Color", &TControl::Color, &TControl::SetColor).OfType(ColorTypeInfo()).Default(clWindow);
    TControl::PublishStandard(T, {"Align", "Anchors", "Caption", "Constraints", "DragCursor", "DragMode",
                                  "Enabled", "Font", "ParentColor", "ParentFont", "ParentShowHint",
                                  "PopupMenu", "ShowHint", "Visible", "OnClick", "OnDblClick", "OnMouseDown",
                                  "OnMouseMove", "OnMouseUp"});
    T.Property("AutoSize", &L::AutoSize, &L::SetAutoSize).Default(true);
    T.Property("FocusControl", &L::FocusControl, &L::SetFocusControl);
    T.Property("TextOptions", &L::TextOptions, &L::SetTextOptions);
    T.Property("Transparent", &L::Transparent, &L::SetTransparent).Default(false);
    T.Event("OnMouseEnter", &L::OnMouseEnter);
    T.Event("OnMouseLeave", &L::OnMouseLeave);
}

void TfcCustomLabel::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    AdjustBounds();
    Invalidate();
}

void TfcCustomLabel::SetFocusControl(TWinControl* Value) {
    if (FFocusControl == Value) return;
    // The old control stops reporting to this label before the new one is asked to; Notification
    // relies on that report to drop the pointer.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TfcCustomLabel::SetTransparent(bool Value) {
    if (Transparent() == Value) return;
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    Invalidate();
}

void TfcCustomLabel::DoMouseEnter() {
    if (Assigned(OnMouseEnter)) OnMouseEnter(this);
}

void TfcCustomLabel::DoMouseLeave() {
    if (Assigned(OnMouseLeave)) OnMouseLeave(this);
}

void TfcCustomLabel::AdjustBounds() {
    if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !FAutoSize) return;
    // Measured on a context of the screen, as nothing may be painted yet.
    HDC DC = GetDC(nullptr);
    // The screen context is borrowed for the measuring alone: the former target goes back and the
    // context is released on the normal path and on the throwing one.
    TCanvas* Saved = FTextOptions->TargetCanvas;
    FTextOptions->TargetCanvas = DC;
    FTextOptions->OwnerFont = Font();
    FTextOptions->SetText(Caption());
    FTextOptions->LayoutRect = ClientRect();
    TRect R;
    try {
        R = FTextOptions->CalcRect(false);
    } catch (...) {
        FTextOptions->TargetCanvas = Saved;
        ReleaseDC(nullptr, DC);
        throw;
    }
    FTextOptions->TargetCanvas = Saved;
    ReleaseDC(nullptr, DC);
    // A right-aligned caption grows or shrinks to the left: with Left 100, Width 65 and a measured
    // width of 40, the new Left is 100 + 65 - 40 = 125 and the right edge stays at 165.
    int NewLeft = FTextOptions->Alignment() == taRightJustify ? Left() + Width() - R.Width() : Left();
    SetBounds(NewLeft, Top(), R.Width(), R.Height());
}

void TfcCustomLabel::Paint() {
    TCanvas* C = Canvas();
    if (!Transparent()) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        C->FillRect(ClientRect());
    }
    C->Brush()->SetStyle(bsClear);
    FTextOptions->TargetCanvas = C;
    FTextOptions->OwnerFont = Font();
    FTextOptions->SetText(Caption());
    FTextOptions->LayoutRect = ClientRect();
    FTextOptions->Draw();
}

void TfcCustomLabel::Loaded() {
    // The inherited call comes first, as it ends the loading state that makes AdjustBounds return
    // early.
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TfcCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TfcCustomLabel::CMTextChanged(TMessage&) {
    FTextOptions->SetText(Caption());
    AdjustBounds();
    // Repainted here as well, because AdjustBounds returns early without AutoSize, and a new
    // caption may measure the same as the old one.
    Invalidate();
}

void TfcCustomLabel::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    AdjustBounds();
}

void TfcCustomLabel::CMDialogChar(TMessage& Message) {
    // The character is taken only if all of these hold, and Result 1 marks it as handled;
    // otherwise the inherited handler gets it.
    if (FFocusControl && Enabled() && FTextOptions->Options().Contains(toShowAccel) &&
        IsAccel(Message.CharCode(), Caption()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(Message);
}

void TfcCustomLabel::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    DoMouseEnter();
}

void TfcCustomLabel::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    DoMouseLeave();
}
