/*
 * Draws a windowless button from an image list and a caption, and repaints it as its state
 * changes. Setters built on Store invalidate only when the value differs; the mouse handlers
 * invalidate after the base class has run. Paint then asks Pressed and PictureIndex what to show,
 * so the look is worked out afresh at each repaint. The image list belongs to someone else and is
 * tracked by free notification, while the disabled caption's colours live in an owned object that
 * repaints the button.
 */
#include "dataaware/wwSpeedButton.h"

#include "platform/gfx/ImageList.h"
#include "platform/ui/ActnList.h"

ZELMOR_IMPLEMENT_CLASS(TwwDisabledTextColors, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TwwSpeedButton, TGraphicControl)

void TwwDisabledTextColors::DescribeProperties(TPropertyTable& T) {
    using C = TwwDisabledTextColors;
    T.Property("ShadeColor", &C::ShadeColor, &C::SetShadeColor);
    T.Property("HighlightColor", &C::HighlightColor, &C::SetHighlightColor);
}

// Goes through the setters so that the owning control repaints. The target keeps its own FControl;
// a null source or one of another type is left to the base class.
void TwwDisabledTextColors::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwDisabledTextColors*>(Source)) {
        SetShadeColor(S->FShadeColor);
        SetHighlightColor(S->FHighlightColor);
        return;
    }
    TPersistent::Assign(Source);
}

void TwwDisabledTextColors::SetShadeColor(TColor Value) {
    FShadeColor = Value;
    // FControl is null for an object made without a control, which then just holds the colours.
    if (FControl) FControl->Invalidate();
}

void TwwDisabledTextColors::SetHighlightColor(TColor Value) {
    FHighlightColor = Value;
    if (FControl) FControl->Invalidate();
}

TwwSpeedButton::TwwSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FDisabledTextColors(std::make_unique<TwwDisabledTextColors>(this)) {
    SetBounds(Left(), Top(), 25, 25);
    // A double click reaches the button as two clicks.
    FControlStyle.Exclude(csDoubleClicks);
}

TwwSpeedButton::~TwwSpeedButton() = default;

void TwwSpeedButton::DescribeProperties(TPropertyTable& T) {
    using C = TwwSpeedButton;
    TControl::PublishStandard(T, {"Action", "Caption", "Enabled", "Font", "ParentFont", "ShowHint",
                                  "ParentShowHint", "OnClick", "OnMouseDown", "OnMouseUp", "OnMouseMove"});
    // Uses the virtual accessors, so a descendant decides what is published: TwwNavButton reports
    // -1 while it shows a shared picture.
    T.PropertyOf<C>(
        "ImageIndex", [](C& X) { return X.GetImageIndex(); }, [](C& X, int V) { X.SetImageIndex(V); });
    // The defaults declared here must match the field initialisers in the header, or a value left
    // out of a saved form would load back differently.
    T.Property("Margin", &C::Margin, &C::SetMargin).Default(-1);
    T.PropertyOf<C>(
        "NumGlyphs", [](C& X) { return X.NumGlyphs(); }, [](C& X, int V) { X.SetNumGlyphs(V); });
    T.Property("ShowText", &C::ShowText, &C::SetShowText).Default(false);
    T.Property("Spacing", &C::Spacing, &C::SetSpacing);
    T.Property("Transparent", &C::Transparent, &C::SetTransparent).Default(true);
    T.Property("DisabledTextColors", &C::DisabledTextColors, &C::SetDisabledTextColors);
}

void TwwSpeedButton::SetImageIndex(int Value) { Store(FImageIndex, Value); }
void TwwSpeedButton::SetFlat(bool Value) { Store(FFlat, Value); }
void TwwSpeedButton::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // The list may be freed first: its notification clears the pointer.
    if (FImages) FImages->RemoveFreeNotification(this);
    if (Value) Value->FreeNotification(this);
    Store(FImages, Value);
}

void TwwSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // Clears the field directly, because SetImages would call into a list that is already being
    // destroyed.
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}
void TwwSpeedButton::SetMargin(int Value) { Store(FMargin, Value); }
void TwwSpeedButton::SetNumGlyphs(int Value) { Store(FNumGlyphs, Value); }
void TwwSpeedButton::SetShowText(bool Value) { Store(FShowText, Value); }
void TwwSpeedButton::SetSpacing(int Value) { Store(FSpacing, Value); }

void TwwSpeedButton::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // csOpaque tells the parent that this control covers its whole rectangle, so it must be off
    // while the parent should show through.
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    Invalidate();
}

// Dragging off the button while holding it lifts it, and coming back presses it again.
bool TwwSpeedButton::Pressed() const { return FControlState.Contains(csLButtonDown) && FMouseInside; }

// Disabled wins over pressed, and pressed over hot. With FImageIndex 6 and four glyphs the results
// are 7, 8 and 9, and 6 at rest; a state without a picture of its own falls back to 6. The field
// is read rather than GetImageIndex, whose override may answer -1 although a picture is shown.
int TwwSpeedButton::PictureIndex() const {
    int P = FImageIndex;
    if (P < 0) return -1;
    if (!Enabled()) return FNumGlyphs > 1 ? P + 1 : P;
    if (Pressed()) return FNumGlyphs > 2 ? P + 2 : P;
    if (FMouseInside && FNumGlyphs > 3) return P + 3;
    return P;
}

void TwwSpeedButton::Paint() {
    TCanvas* C = Canvas();
    const bool Down = Pressed();
    const bool Designing = ComponentState().Contains(csDesigning);
    TRect R = ClientRect();
    int Shift;
    if (!FFlat) {
        // DFCS_ADJUSTRECT shrinks R to the face inside the frame, so picture and caption are
        // placed within the border.
        C->DrawFrameControl(R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Down ? DFCS_PUSHED : 0u));
        Shift = 2;
    } else {
        // A flat button paints no background, only an edge while it is hot.
        if ((FMouseInside && Enabled()) || Designing) {
            TRect E = R;
            C->DrawEdge(E, Down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        Shift = 1;
    }
    // Set after the face is drawn, so that the caption's text does not fill its background.
    C->Brush()->SetStyle(bsClear);
    if (FMargin != -1) OffsetRect(R, FMargin, FMargin);
    if (Down) OffsetRect(R, Shift, Shift);

    TRect P = R;
    // Centres the picture: a 25 by 25 flat button with an 18 by 18 list insets P by 3, leaving it
    // 19 wide. The odd width moves it one pixel right and the fixed offset one down, so the
    // picture starts at (4, 4).
    if (FMargin == -1 && FImages)
        InflateRect(P, -((R.Width() - FImages->Width()) / 2), -((R.Height() - FImages->Height()) / 2));
    if (P.Width() % 2 != 0) OffsetRect(P, 1, 0);
    OffsetRect(P, 0, 1);

    const AnsiString& Text = Caption();
    const bool TextShown = FShowText && !Text.empty();
    // The font must be set before the text is measured, or the layout would use the canvas's
    // previous font.
    C->Font()->Assign(Font());
    // Picture and caption part by this much each way: text 13 high with spacing 4 gives 6 + 2 = 8
    // up and 8 down. Either one alone stays centred.
    const int Half = C->TextHeight(Text) / 2 + FSpacing / 2;
    if (TextShown) OffsetRect(P, 0, -Half);
    TRect T = R;
    if (FMargin == -1)
        InflateRect(T, -((R.Width() - C->TextWidth(Text)) / 2), -((R.Height() - C->TextHeight(Text)) / 2));
    const int Index = PictureIndex();
    const bool PictureDrawn = FImages && FImageIndex != -1;
    if (PictureDrawn) OffsetRect(T, 0, Half);

    // Drawn as enabled in every state, since PictureIndex has already picked the disabled picture.
    if (PictureDrawn) FImages->Draw(C, P.Left, P.Top, Index, true);
    if (TextShown) {
        const uint32_t Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (Enabled()) {
            C->Font()->SetColor(Font()->Color());
            C->DrawText(Text, T, Flags);
        } else {
            // The highlight goes first, one pixel down and right, so that the shade colour drawn
            // next lies on top.
            TRect H = T;
            OffsetRect(H, 1, 1);
            C->Font()->SetColor(FDisabledTextColors->HighlightColor());
            C->DrawText(Text, H, Flags);
            C->Font()->SetColor(FDisabledTextColors->ShadeColor());
            C->DrawText(Text, T, Flags);
        }
    }
}

void TwwSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    Invalidate();
}

void TwwSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    Invalidate();
}

void TwwSpeedButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    FMouseInside = true;
    Invalidate();
}

void TwwSpeedButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    FMouseInside = false;
    Invalidate();
}

void TwwSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    auto* Action = dynamic_cast<TCustomAction*>(Sender);
    if (!Action || !Action->ActionList()) return;
    TCustomImageList* List = Action->ActionList()->Images();
    // The action's index means something only in the action list's own images, so it is taken only
    // when the button draws from that same list and the index lies within it.
    if (List && List == FImages && Action->ImageIndex() >= 0 && Action->ImageIndex() < List->Count())
        SetImageIndex(Action->ImageIndex());
}
