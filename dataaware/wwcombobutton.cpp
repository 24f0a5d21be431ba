/*
 * Implements a push button without a window of its own, which can be flat and can latch within a
 * group, and the glyph object that draws its picture and caption. Mouse handlers and SetDown
 * settle FState, and Paint turns that state into a frame, a pattern and an offset before the glyph
 * draws the contents. The glyph builds its state images when they are needed and keeps them in
 * lists that a global cache shares between glyphs of equal cell size. Buttons of a group reach
 * each other through a message broadcast by their common parent.
 */
#include "dataaware/wwcombobutton.h"

#include <algorithm>

#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_CLASS(TGlyphList, TImageList)
ZELMOR_IMPLEMENT_CLASS(TwwComboButtonGlyph, TObject)
ZELMOR_IMPLEMENT_CLASS(TwwComboButtonActionLink, TControlActionLink)
ZELMOR_IMPLEMENT_COMPONENT(TwwComboButton, TGraphicControl)

namespace {
// Null until a glyph is constructed, and null again once a destroyed glyph leaves the cache empty.
// Code that needs it calls EnsureGlyphCache, which makes a new one.
TGlyphCache* GlyphCache = nullptr;

TGlyphCache& EnsureGlyphCache() {
    if (!GlyphCache) GlyphCache = new TGlyphCache();
    return *GlyphCache;
}

// The pressed look of a latched button: clBtnHighlight where the column and
// the row are both even or both odd, clBtnFace elsewhere.
std::unique_ptr<TBitmap> CheckerPattern() {
    auto pattern = std::make_unique<TBitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern->Canvas()->SetPixel(x, y, x % 2 == y % 2 ? clBtnHighlight : clBtnFace);
    return pattern;
}
// Paints Color where the mask is white, moved by Offset; the rest stays.
void StampMask(TCanvas* Canvas, const TBitmap& Mask, int Offset, TColor Color) {
    // The brush first: choosing it resets the colours the mask is read with.
    Canvas->Brush()->SetColor(Color);
    // A monochrome source is blitted in the text and background colours of the destination, so
    // black and white here keep the mask black and white.
    Canvas->SetTextColor(clBlack);
    Canvas->SetBkColor(clWhite);
    Canvas->BitBlt(Offset, Offset, Mask.Width(), Mask.Height(), Mask.Canvas(), 0, 0, 0x00E20746);
}
}  // namespace

TGlyphCache* SharedGlyphCache() { return GlyphCache; }

// ---------------------------------------------------------------- TGlyphList and TGlyphCache

int TGlyphList::TakeSlot() {
    auto it = std::find(FUsed.begin(), FUsed.end(), false);
    int slot = static_cast<int>(it - FUsed.begin());
    // With the flags true, false, true, slot 1 is taken again. With no free slot, a blank image
    // and a flag are appended together, so that one number indexes both the image list and FUsed.
    if (it == FUsed.end()) {
        TBitmap blank(Width(), Height());
        Add(&blank, nullptr);
        FUsed.push_back(false);
    }
    FUsed[static_cast<size_t>(slot)] = true;
    return slot;
}

int TGlyphList::AddMaskedImage(const TBitmap* Image, TColor MaskColor) {
    const int slot = TakeSlot();
    // TakeSlot has made sure that an image exists at this index, so a replacement is enough for
    // new and reused slots alike.
    ReplaceMasked(slot, Image, MaskColor);
    ++FCount;
    return slot;
}

void TGlyphList::FreeSlot(int Index) {
    // A slot that is already free is ignored; otherwise a second release would lower FCount twice
    // and the list could look unused while another glyph still draws from it. The image itself
    // stays until the slot is taken again.
    if (Index < 0 || Index >= static_cast<int>(FUsed.size()) || !FUsed[static_cast<size_t>(Index)]) return;
    --FCount;
    FUsed[static_cast<size_t>(Index)] = false;
}

TGlyphCache::~TGlyphCache() {
    for (TGlyphList* list : FLists) delete list;
}

// Two buttons with 16 by 16 cells get the same list, while a 24 by 24 glyph gets another. A list
// is added only when no existing one has the size, so sizes do not repeat.
TGlyphList* TGlyphCache::ListForSize(int AWidth, int AHeight) {
    for (auto it = FLists.rbegin(); it != FLists.rend(); ++it)
        if ((*it)->Width() == AWidth && (*it)->Height() == AHeight) return *it;
    FLists.push_back(new TGlyphList(AWidth, AHeight));
    return FLists.back();
}

void TGlyphCache::ReleaseList(TGlyphList* List) {
    // A list stays as long as any glyph holds a slot in it.
    if (!List || List->UsedCount() != 0) return;
    auto it = std::find(FLists.begin(), FLists.end(), List);
    if (it == FLists.end()) return;
    FLists.erase(it);
    delete List;
}

// ---------------------------------------------------------------- TwwComboButtonGlyph

TwwComboButtonGlyph::TwwComboButtonGlyph(TwwComboButton* Button)
    : FBitmap(std::make_unique<TBitmap>()), FButton(Button) {
    // A change of the bitmap drops the state images made from its old pixels.
    FBitmap->OnChange = [this](TObject* Sender) { BitmapChanged(Sender); };
    EnsureGlyphCache();
}

TwwComboButtonGlyph::~TwwComboButtonGlyph() {
    // The handler is detached first, so that tearing down the bitmap cannot call back into a
    // half-destroyed glyph.
    FBitmap->OnChange = nullptr;
    FBitmap.reset();
    ReleaseImages();
    // Tested after ReleaseImages, which may have removed the last list. Another glyph without
    // images may still be alive here; MakeStateImage gets a new cache for it through
    // EnsureGlyphCache.
    if (GlyphCache && GlyphCache->IsEmpty()) {
        delete GlyphCache;
        GlyphCache = nullptr;
    }
}

// Gives back the slots before the list, because ReleaseList keeps a list with used slots. An index
// of -1 means that the image is not made yet, so the next drawing builds it again, possibly in a
// list of another cell size.
void TwwComboButtonGlyph::ReleaseImages() {
    for (int& index : FIndexes) {
        if (index != -1 && FList) FList->FreeSlot(index);
        index = -1;
    }
    if (FList && GlyphCache) GlyphCache->ReleaseList(FList);
    FList = nullptr;
}

void TwwComboButtonGlyph::BitmapChanged(TObject* Sender) {
    if (Sender != FBitmap.get()) return;
    FTransparentColor = FBitmap->TransparentColor();
    ReleaseImages();
    if (Assigned(OnChange)) OnChange(this);
}

void TwwComboButtonGlyph::SetBitmap(const TBitmap* Value) {
    ReleaseImages();
    FBitmap->Assign(const_cast<TBitmap*>(Value));
    // A null bitmap clears the picture but leaves the cell count as it was.
    if (!Value || Value->Height() <= 0) return;
    FTransparentColor = Value->TransparentColor();
    // A width that is no whole number of cells keeps the cell count.
    if (Value->Width() % Value->Height() == 0) {
        const int cells = Value->Width() / Value->Height();
        // A bitmap of 48 by 16 holds 3 cells. One of 80 by 16 would give 5, more than the 4
        // allowed, and is taken as a single wide cell.
        FCellCount = cells > 4 ? 1 : cells;
    }
}

void TwwComboButtonGlyph::SetCellCount(int Value) {
    if (Value == FCellCount || Value <= 0) return;
    // The cell width depends on the count, so images cut with the old count no longer fit.
    ReleaseImages();
    FCellCount = Value;
    BitmapChanged(FBitmap.get());
}

// Returns the list index of the image for State, building it on the first request, or -1 when the
// bitmap has no usable size. The result stays valid until ReleaseImages runs.
int TwwComboButtonGlyph::MakeStateImage(TButtonState State) {
    // Replaced before the index is looked up, so both states share the entry of bsUp and its slot
    // is never recorded, or released, twice.
    if (State == bsDown && FCellCount < 3) State = bsUp;
    int& index = FIndexes[State];
    if (index != -1) return index;
    if (FBitmap->Width() == 0 && FBitmap->Height() == 0) return -1;
    const int width = FBitmap->Width() / FCellCount, height = FBitmap->Height();
    if (width <= 0 || height <= 0) return -1;
    if (!FList) FList = EnsureGlyphCache().ListForSize(width, height);
    TBitmap work(width, height);
    work.Canvas()->Brush()->SetColor(clBtnFace);
    // A state without a cell of its own uses the first one. In a 48 by 16 bitmap with 3 cells,
    // cell 2 is copied from x 32 to 48.
    const int cell = State < FCellCount ? static_cast<int>(State) : 0;
    const TRect whole(0, 0, width, height);
    if (State != bsDisabled) {
        work.Canvas()->CopyRect(whole, FBitmap->Canvas(), TRect(cell * width, 0, (cell + 1) * width, height));
        // clDefault: the cell's own transparent colour (its bottom-left pixel).
        const TColor mask =
            FBitmap->TransparentMode() == tmFixed ? FTransparentColor : work.TransparentColor();
        index = FList->AddMaskedImage(&work, mask);
    } else {
        TCanvas* canvas = work.Canvas();
        if (FCellCount == 1) {
            // Embossed: the dark pixels stamped in the highlight one pixel
            // down and right, then in the shadow in place.
            TBitmap mono(width, height);
            mono.SetMonochrome(true);
            // The dark pixels become the mask's white: a monochrome glyph's white ones.
            TCanvas* source = FBitmap->Canvas();
            // A blit from colour to monochrome turns pixels of the source's background colour
            // white and the others black. The old colour is put back because the canvas belongs to
            // the glyph's own bitmap.
            const TColorRef back = source->SetBkColor(FBitmap->Monochrome() ? clWhite : clBlack);
            mono.Canvas()->BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);
            source->SetBkColor(static_cast<TColor>(back));
            canvas->FillRect(whole);
            StampMask(canvas, mono, 1, clBtnHighlight);
            StampMask(canvas, mono, 0, clBtnShadow);
        } else {
            // The disabled cell recoloured: white to the highlight, grey to
            // the shadow, the transparent colour to the face.
            const TRect source(cell * width, 0, (cell + 1) * width, height);
            canvas->CopyRect(whole, FBitmap->Canvas(), source);
            const std::pair<TColor, TColor> recolour[] = {{clWhite, clBtnHighlight},
                                                          {static_cast<TColor>(0x808080), clBtnShadow},
                                                          {FTransparentColor, clBtnFace}};
            for (const auto& [from, to] : recolour) {
                TBitmap mask(width, height);
                mask.SetMonochrome(true);
                // Each pass compares against a fresh copy of the original cell, not the partly
                // recoloured result, so a pixel already changed to one system colour is not caught
                // by a later pass.
                TBitmap original(width, height);
                original.Canvas()->CopyRect(whole, FBitmap->Canvas(), source);
                original.Canvas()->SetBkColor(static_cast<TColor>(ColorToRGB(from)));
                mask.Canvas()->BitBlt(0, 0, width, height, original.Canvas(), 0, 0, SRCCOPY);
                StampMask(canvas, mask, 0, to);
            }
        }
        index = FList->AddMaskedImage(&work, work.TransparentColor());
    }
    FBitmap->Dormant();
    return index;
}

void TwwComboButtonGlyph::DrawStateImage(TCanvas* Canvas, TPoint At, TButtonState State, bool Transparent) {
    if (FBitmap->Width() == 0 || FBitmap->Height() == 0) return;
    const int index = MakeStateImage(State);
    if (index < 0 || !FList) return;
    // The latched image is drawn transparent even on an opaque button, so that the pattern Paint
    // has filled in behind it stays visible.
    if (Transparent || State == bsExclusive)
        ImageList_DrawEx(FList, index, Canvas, At.x, At.y, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    else
        ImageList_DrawEx(FList, index, Canvas, At.x, At.y, 0, 0, ColorToRGB(clBtnFace), CLR_NONE, ILD_NORMAL);
}

void TwwComboButtonGlyph::DrawCaption(TCanvas* Canvas, const AnsiString& Caption, TRect Bounds,
                                      TButtonState State, uint32_t TextFlags) {
    Canvas->Brush()->SetStyle(bsClear);
    const uint32_t flags = DT_CENTER | DT_VCENTER | TextFlags;
    // A disabled caption is drawn twice: in the highlight one pixel down and right, then in the
    // shadow on top, which looks engraved. The canvas font keeps the shadow colour afterwards;
    // Paint assigns the button's font anew each time.
    if (State == bsDisabled) {
        TRect raised = Bounds;
        OffsetRect(raised, 1, 1);
        Canvas->Font()->SetColor(clBtnHighlight);
        Canvas->DrawText(Caption, raised, flags);
        Canvas->Font()->SetColor(clBtnShadow);
    }
    Canvas->DrawText(Caption, Bounds, flags);
}

void TwwComboButtonGlyph::PaintContents(TCanvas* Canvas, const TRect& Client, TPoint Offset,
                                        const AnsiString& Caption, TButtonLayout Layout, int Margin,
                                        int Spacing, TButtonState State, bool Transparent,
                                        uint32_t TextFlags) {
    // Right-to-left text puts the glyph on the other side.
    if (TextFlags & DT_RIGHT) {
        if (Layout == blGlyphLeft) Layout = blGlyphRight;
        else if (Layout == blGlyphRight) Layout = blGlyphLeft;
    }
    // The layout needs the size of one cell, not of the strip: 32 by 16 with 2 cells counts as 16
    // by 16.
    const TSize glyph =
        FBitmap->Empty() ? TSize{0, 0} : TSize{FBitmap->Width() / FCellCount, FBitmap->Height()};
    const TButtonLayoutResult placed =
        CalcButtonLayout(*Canvas, Client, Offset, Caption, glyph, Layout, Margin, Spacing);
    DrawStateImage(Canvas, placed.GlyphPos, State, Transparent);
    if (!Caption.empty()) DrawCaption(Canvas, Caption, placed.TextBounds, State, TextFlags);
}

// ---------------------------------------------------------------- TwwComboButtonActionLink

TwwComboButtonActionLink::TwwComboButtonActionLink(TwwComboButton* Client)
    : TControlActionLink(Client), FButton(Client) {}

// The action drives Down only for a grouped button that may be raised freely and whose Down agrees
// with the action at that moment. Without AllowAllUp, SetDown would refuse to raise it, and the
// two would drift apart.
bool TwwComboButtonActionLink::IsCheckedLinked() {
    auto* action = dynamic_cast<TCustomAction*>(Action());
    return TControlActionLink::IsCheckedLinked() && FButton->GroupIndex() != 0 && FButton->AllowAllUp() &&
           action && action->Checked() == FButton->Down();
}

void TwwComboButtonActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) FButton->SetDown(Value);
}

// ---------------------------------------------------------------- TwwComboButton

TwwComboButton::TwwComboButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TwwComboButtonGlyph>(this)) {
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 23, 22);
    // Capture keeps the mouse messages coming while the pointer is dragged off the button, which
    // the tracking in MouseMove and MouseUp relies on.
    FControlStyle = {csCaptureMouse, csDoubleClicks};
    SetParentFont(true);
    SetColor(clBtnFace);
}

TwwComboButton::~TwwComboButton() = default;

void TwwComboButton::DescribeProperties(TPropertyTable& T) {
    using B = TwwComboButton;
    TControl::PublishStandard(T, {"Action", "Anchors", "BiDiMode", "ParentBiDiMode", "Constraints"});
    T.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp).Default(false);
    T.Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex).Default(0);
    // SetDown forces false while the group index is 0, so code that sets both must set GroupIndex
    // first, the order used here.
    T.Property("Down", &B::Down, &B::SetDown).Default(false);
    TControl::PublishStandard(T, {"Caption", "Enabled"});
    T.Property("Flat", &B::Flat, &B::SetFlat).Default(false);
    TControl::PublishStandard(T, {"Font", "ParentFont"});
    T.Property("Glyph", &B::Glyph, &B::SetGlyph);
    T.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
    T.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
    T.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
    TControl::PublishStandard(T, {"PopupMenu", "ShowHint", "ParentShowHint"});
    T.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
    T.Property("Transparent", &B::Transparent, &B::SetTransparent).Default(true);
    TControl::PublishStandard(
        T, {"Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseUp", "OnMouseMove"});
}

void TwwComboButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    NotifyGroup();
}

void TwwComboButton::SetGroupIndex(int Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    NotifyGroup();
}

void TwwComboButton::SetDown(bool Value) {
    // A button outside a group cannot latch.
    if (FGroupIndex == 0) Value = false;
    // The down button of a group that keeps one down is raised only by another.
    if (Value == FDown || (FDown && !FAllowAllUp)) return;
    // Stored before NotifyGroup, because the receivers ask the sender's Down to decide whether
    // they must rise.
    FDown = Value;
    if (Value) {
        // After a mouse press FState is bsDown and nothing is invalidated here; MouseUp repaints
        // in that case.
        if (FState == bsUp) Invalidate();
        FState = bsExclusive;
        NotifyGroup();
    } else {
        FState = bsUp;
        Repaint();
    }
}

void TwwComboButton::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TwwComboButton::SetGlyph(TBitmap* Value) {
    FGlyph->SetBitmap(Value);
    Invalidate();
}

void TwwComboButton::SetLayout(TButtonLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TwwComboButton::SetMargin(int Value) {
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TwwComboButton::SetNumGlyphs(int Value) {
    // Counts above 4 become 4. Zero and negative counts pass on to SetCellCount, which ignores
    // them.
    Value = std::min(Value, 4);
    if (Value == FGlyph->CellCount()) return;
    FGlyph->SetCellCount(Value);
    Invalidate();
}

void TwwComboButton::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

void TwwComboButton::SetTransparent(bool Value) {
    FTransparent = Value;
    // An opaque control promises to fill its whole area, which a transparent one does not do.
    if (Value) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    Invalidate();
}

// Paints the button as part of an edit control. DrawFace draws the face first when there is no
// glyph or the look is hot, focused or in a grid, unless the arrow is transparent; the standard
// painting follows while drawDefault is true, and the edge comes last so that neither covers it.
void TwwComboButton::PaintEditorButton(const TEditorButtonLook& Look, const TDrawEditorFace& DrawFace) {
    const TRect r = ClientRect();
    bool drawDefault = true;
    const bool noGlyph = !Glyph() || Glyph()->Empty();
    if ((noGlyph || Look.Hot || Look.Focused || Look.InDBGrid) && !Look.TransparentArrow)
        DrawFace(Canvas(), r, State(), drawDefault);
    // The qualified call bypasses overrides, so a derived Paint can call this method without
    // recursing.
    if (drawDefault) TwwComboButton::Paint();
    if (Look.Hot || !Look.Flat || Look.Focused || Look.InDBGrid) {
        TRect edge = r;
        Canvas()->DrawEdge(edge, State() == bsDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
}

void TwwComboButton::Paint() {
    // Painting brings FState in line with Enabled. Disabling also ends tracking, so a later mouse
    // release makes no click; enabling again restores the latched look from FDown.
    if (!Enabled()) {
        FState = bsDisabled;
        FTracking = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    TRect r(0, 0, Width(), Height());
    const bool pressed = FState == bsDown || FState == bsExclusive;
    const bool designing = ComponentState().Contains(csDesigning);
    if (!FFlat) {
        // DFCS_ADJUSTRECT shrinks r to the area inside the frame; the flat branch takes off its
        // one pixel itself.
        canvas->DrawFrameControl(r, DFC_BUTTON,
                                 DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0u));
    } else {
        if (pressed || (FMouseInside && FState != bsDisabled) || designing) {
            TRect edge = r;
            canvas->DrawEdge(edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                             BF_RECT | (FTransparent ? 0u : BF_MIDDLE));
        } else if (!FTransparent) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(r);
        }
        InflateRect(r, -1, -1);
    }
    TPoint offset(0, 0);
    if (pressed) {
        // A flat latched button loses the pattern while the mouse is over it, which serves as its
        // hot look.
        if (FState == bsExclusive && (!FFlat || !FMouseInside)) {
            const std::unique_ptr<TBitmap> pattern = CheckerPattern();
            canvas->Brush()->SetBitmap(pattern.get());
            canvas->FillRect(r);
            // The brush lets go of the pattern before the bitmap is destroyed at the end of this
            // block.
            canvas->Brush()->SetBitmap(nullptr);
        }
        offset = TPoint(1, 1);
    }
    const uint32_t textFlags = UseRightToLeftAlignment() ? DT_RIGHT | DT_RTLREADING : 0u;
    FGlyph->PaintContents(canvas, r, offset, Caption(), FLayout, FMargin, FSpacing, FState, FTransparent,
                          textFlags);
}

void TwwComboButton::Loaded() {
    TGraphicControl::Loaded();
    // Builds the first image ahead of the first painting, once the loaded glyph and cell count are
    // known.
    FGlyph->MakeStateImage(Enabled() ? bsUp : bsDisabled);
}

bool TwwComboButton::InsideForClick(int X, int Y) const {
    return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
}

void TwwComboButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // A latched button keeps its look when pressed, but tracking starts all the same, so that the
    // release can raise it.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FTracking = true;
}

void TwwComboButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FTracking) {
        // While tracked, an unlatched button sinks inside its area and rises outside it, showing
        // whether a release would click. A latched one stays bsExclusive in both cases.
        TButtonState wanted = FDown ? bsExclusive : bsUp;
        if (InsideForClick(X, Y)) wanted = FDown ? bsExclusive : bsDown;
        if (wanted != FState) {
            FState = wanted;
            Invalidate();
        }
    } else if (!FMouseInside) {
        // Catches up on an enter message that was refused, for instance because another control
        // held the capture.
        RefreshHotState();
    }
}

void TwwComboButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FTracking) return;
    FTracking = false;
    const bool click = InsideForClick(X, Y);
    if (FGroupIndex == 0) {
        FState = bsUp;
        FMouseInside = false;
        if (click) Invalidate();
    } else if (click) {
        // In a group that keeps one down, SetDown refuses to raise the latched button, so a second
        // click leaves it down.
        SetDown(!FDown);
        if (FDown) Repaint();
    } else {
        if (FDown) FState = bsExclusive;
        Repaint();
    }
    // Runs after the state is settled, so a click handler already reads the new Down.
    if (click) Click();
    RefreshHotState();
}

void TwwComboButton::Click() { TGraphicControl::Click(); }

void TwwComboButton::RefreshHotState() {
    if (!FFlat || !Enabled()) return;
    TPoint cursor;
    GetCursorPos(cursor);
    // The handlers bring the flag to where it belongs and repaint.
    if (FindDragTarget(cursor, true) == this) {
        // Each flag is set to the opposite of the wanted value, because the enter and leave
        // handlers act only on a change and would otherwise skip the repaint.
        FMouseInside = false;
        Perform(CM_MOUSEENTER);
    } else {
        FMouseInside = true;
        Perform(CM_MOUSELEAVE);
    }
}

void TwwComboButton::NotifyGroup() {
    // Groups exist only among children of one parent, so equal indexes under different parents do
    // not affect each other.
    if (FGroupIndex == 0 || !Parent()) return;
    TMessage message;
    message.Msg = CM_BUTTONPRESSED;
    message.WParam = static_cast<WPARAM>(FGroupIndex);
    message.LParam = PointerToLParam(this);
    message.Result = 0;
    Parent()->Broadcast(message);
}

void TwwComboButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    GlyphFromActionImage(Sender, Glyph());
}

TControlActionLink* TwwComboButton::CreateActionLink() { return new TwwComboButtonActionLink(this); }

void TwwComboButton::WMLButtonDblClk(TMessage& Message) {
    TGraphicControl::WMLButtonDblClk(Message);
    // A double click is passed on only while the button is latched.
    if (FDown) DblClick();
}

void TwwComboButton::CMEnabledChanged(TMessage&) {
    FGlyph->MakeStateImage(Enabled() ? bsUp : bsDisabled);
    RefreshHotState();
    Repaint();
}

void TwwComboButton::CMButtonPressed(TMessage& Message) {
    auto* sender = LParamToPointer<TwwComboButton>(Message.LParam);
    if (static_cast<int>(Message.WParam) != FGroupIndex || !sender || sender == this) return;
    // The fields are written directly, since SetDown would refuse to raise a down button when the
    // group must keep one down.
    if (sender->Down() && FDown) {
        FDown = false;
        FState = bsUp;
        if (auto* action = dynamic_cast<TCustomAction*>(Action())) action->SetChecked(false);
        Invalidate();
    }
    // Spreads the sender's setting over the group. Going through SetAllowAllUp would make each
    // receiver broadcast again.
    FAllowAllUp = sender->AllowAllUp();
}

void TwwComboButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(static_cast<WORD>(Message.WParam), Caption()) && Enabled() && Visible() && Parent() &&
        Parent()->Showing()) {
        // The accelerator only clicks; it does not go through SetDown, so it does not latch the
        // button by itself.
        Click();
        Message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(Message);
}

void TwwComboButton::CMFontChanged(TMessage&) { Invalidate(); }
void TwwComboButton::CMTextChanged(TMessage&) { Invalidate(); }

void TwwComboButton::CMSysColorChange(TMessage&) {
    // The state images hold system colours.
    FGlyph->ReleaseImages();
    // Only the image for the current state is made at once; the others follow when they are drawn.
    FGlyph->MakeStateImage(FState);
}

void TwwComboButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    // No hot look appears while some window holds the mouse capture, with automatic dragging, or
    // at design time.
    if (FFlat && !FMouseInside && Enabled() && DragMode() != dmAutomatic && !GetCapture() &&
        !ComponentState().Contains(csDesigning)) {
        FMouseInside = true;
        Invalidate();
    }
}

void TwwComboButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    // While the button is tracked the hot flag is kept, and MouseUp sets it right through
    // RefreshHotState.
    if (FFlat && FMouseInside && Enabled() && !FTracking) {
        FMouseInside = false;
        Invalidate();
    }
}
