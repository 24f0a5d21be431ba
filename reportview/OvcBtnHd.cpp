/*
 * Draws a bar of button-like sections and turns mouse and keyboard input into selection, clicks
 * and width changes. Section setters report through Changed, which invalidates the header, and
 * Paint then redraws all sections into a bitmap and copies it to the screen. DetectBorder decides
 * whether the pointer is on a draggable border and leaves the section and pointer offset for the
 * mouse methods. A drag runs from MouseDown through MouseMove to MouseUp, held together by the
 * mouse capture and FResizing. Other presses go through SectionAt, and the style decides whether
 * the press or the release fires OnClick.
 */
#include "reportview/OvcBtnHd.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classes/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"
#include "platform/rtl/Format.h"
#include "reportview/OvcData.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_ENUM(TOvcBHDrawingStyle, "bhsDefault", "bhsThin", "bhsFlat", "bhsEtched")
ZELMOR_IMPLEMENT_ENUM(TOvcButtonHeaderStyle, "bhsNone", "bhsRadio", "bhsButton")
ZELMOR_IMPLEMENT_COMPONENT(TOvcButtonHeaderSection, TOvcCollectible)
ZELMOR_IMPLEMENT_COMPONENT(TOvcButtonHeader, TOvcCustomControl)

namespace {
// A border is found when the mouse is closer than this.
constexpr int BorderReach = 4;

// A section's right edge as it is painted: one ending within two pixels of
// the header's right edge is drawn to that edge.
int PaintedRight(int Right, int Width) { return Right >= Width - 2 ? Width : Right; }

}  // namespace

// --- sections ---

void TOvcButtonHeaderSection::DescribeProperties(TPropertyTable& T) {
    using S = TOvcButtonHeaderSection;
    // These defaults repeat the initial values of the fields in the class, so a change to one
    // calls for the same change to the other.
    T.Property("Alignment", &S::Alignment, &S::SetAlignment).Default(taLeftJustify);
    T.Property("AllowResize", &S::AllowResize, &S::SetAllowResize).Default(true);
    T.Property("Caption", &S::Caption, &S::SetCaption);
    T.Property("ImageIndex", &S::ImageIndex, &S::SetImageIndex).Default(-1);
    T.Property("Width", &S::Width, &S::SetWidth).Default(75);
}

TOvcButtonHeaderSection::TOvcButtonHeaderSection(TComponent* AOwner) : TOvcCollectible(AOwner) {}

void TOvcButtonHeaderSection::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Changed();
}

void TOvcButtonHeaderSection::SetAllowResize(bool Value) {
    if (Value == FAllowResize) return;
    FAllowResize = Value;
    Changed();
}

void TOvcButtonHeaderSection::SetCaption(const AnsiString& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    Changed();
}

void TOvcButtonHeaderSection::SetImageIndex(int32_t Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Changed();
}

// Stores the width as given. The limits on a dragged width are applied in MouseMove, before it
// calls this.
void TOvcButtonHeaderSection::SetWidth(int32_t Value) {
    if (Value == FWidth) return;
    FWidth = Value;
    Changed();
}

// Builds the label from the caption without its accelerator marks, so "&Name" gives "Name: " and
// the class name. A section with no caption shows its component name instead.
AnsiString TOvcButtonHeaderSection::GetDisplayText() const {
    if (FCaption.empty()) return Name() + ": " + ClassName();
    AnsiString caption = FCaption;
    std::erase(caption, '&');
    return caption + ": " + ClassName();
}

// The owner is looked up on each change, and a section without a header as owner simply skips the
// repaint.
void TOvcButtonHeaderSection::Changed() {
    TOvcCollectible::Changed();
    if (auto* header = dynamic_cast<TOvcButtonHeader*>(Owner())) header->Invalidate();
}

// Writes the fields directly and reports once at the end, where the setters would report up to
// five times. Rect is left alone, since it belongs to the target's own last painting.
void TOvcButtonHeaderSection::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TOvcButtonHeaderSection*>(Source)) {
        FAlignment = s->FAlignment;
        FAllowResize = s->FAllowResize;
        FCaption = s->FCaption;
        FImageIndex = s->FImageIndex;
        FWidth = s->FWidth;
        Changed();
        return;
    }
    TOvcCollectible::Assign(Source);
}

AnsiString TOvcButtonHeaderSection::GetBaseName() const { return GetRvLibStr(SSection); }

// --- the header ---

void TOvcButtonHeader::DescribeProperties(TPropertyTable& T) {
    using H = TOvcButtonHeader;
    TControl::PublishStandard(T, {"Align", "Enabled", "Font", "PopupMenu", "ShowHint", "TabOrder", "TabStop",
                                  "Visible", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    T.Property("AllowResize", &H::AllowResize, &H::SetAllowResize).Default(true);
    T.Property("BorderStyle", &H::BorderStyle, &H::SetBorderStyle).Default(bsNone);
    T.Property("DrawingStyle", &H::DrawingStyle, &H::SetDrawingStyle).Default(bhsDefault);
    T.Property("Images", &H::Images, &H::SetImages);
    T.Property("ItemIndex", &H::ItemIndex, &H::SetItemIndex).NoDefault();
    T.Property("Style", &H::Style, &H::SetStyle).Default(bhsRadio);
    T.Property("TextMargin", &H::TextMargin, &H::SetTextMargin).Default(0);
    T.Property("WordWrap", &H::WordWrap, &H::SetWordWrap).Default(false);
    T.Event("OnChangeTextAttr", &H::OnChangeTextAttr);
    T.Event("OnClick", &H::OnClick);
    T.Event("OnSized", &H::OnSized);
    T.Event("OnSizing", &H::OnSizing);
}

TOvcButtonHeader::TOvcButtonHeader(TComponent* AOwner) : TOvcCustomControl(AOwner) {
    RegisterClass(TOvcButtonHeaderSection::StaticClassInfo());
    FControlStyle.Include(csOpaque);
    SetTabStop(false);
    SetBounds(Left(), Top(), 250, 20);
    FSections = std::make_unique<TOvcCollection>(this, &TOvcButtonHeaderSection::StaticClassInfo());
    // Changes to the collection repaint the header as well, not only changes inside a section.
    FSections->OnChanged = [this](TObject*) { Invalidate(); };
    FSections->OnGetEditorCaption = [](AnsiString& Caption) { Caption = GetRvLibStr(SSectionsEditor); };
    FBitmap = std::make_unique<TBitmap>();
}

TOvcButtonHeader::~TOvcButtonHeader() {
    // The image list is not owned and may outlive the header, so the handler that captures this
    // has to be taken off it.
    if (FImages) FImages->OnChange = nullptr;
    // The sections are freed here, while the other members still exist, so anything their removal
    // calls on the header finds those intact.
    FSections.reset();
}

TOvcButtonHeaderSection* TOvcButtonHeader::GetSection(int Index) const {
    return static_cast<TOvcButtonHeaderSection*>(FSections->Item(Index));
}

void TOvcButtonHeader::SetSection(int Index, TOvcButtonHeaderSection* Value) {
    GetSection(Index)->Assign(Value);
}

TOvcButtonHeaderSection* TOvcButtonHeader::AddSection() {
    return static_cast<TOvcButtonHeaderSection*>(FSections->Add());
}

// The last section's stored width is ignored: it gets what the others leave. With a client width
// of 250 and three sections of 75, index 2 gives 100. An index out of range gives 0.
int TOvcButtonHeader::GetWidth(int Index) const {
    const int count = GetSectionCount();
    if (Index < 0 || Index >= count) return 0;
    if (Index < count - 1) return GetSection(Index)->Width();
    int w = ClientWidth();
    for (int i = 0; i < Index; ++i) w -= GetSection(i)->Width();
    return w;
}

void TOvcButtonHeader::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border is a window style picked in CreateParams, so an existing window must be rebuilt
    // to show it. Without a handle the value simply waits for the window's creation.
    if (HandleAllocated()) RecreateWnd();
}

void TOvcButtonHeader::SetDrawingStyle(TOvcBHDrawingStyle Value) {
    FDrawingStyle = Value;
    Invalidate();
}

void TOvcButtonHeader::SetImages(TCustomImageList* Value) {
    // Unhooks the old list before the pointer is replaced, or its later changes would still call
    // this header.
    if (FImages) FImages->OnChange = nullptr;
    FImages = Value;
    if (FImages) {
        FImages->OnChange = [this](TObject*) { Invalidate(); };
        // Asks the list to announce its destruction, which lets Notification clear the pointer
        // before painting could use it again.
        FImages->FreeNotification(this);
    }
    Invalidate();
}

// Selecting from code fires OnClick just as the mouse does in radio style. The current index and
// one past the last section are ignored without an event.
void TOvcButtonHeader::SetItemIndex(int32_t Value) {
    if (Value == FItemIndex || Value >= GetSectionCount()) return;
    FItemIndex = Value;
    DoOnClick();
}

void TOvcButtonHeader::SetStyle(TOvcButtonHeaderStyle Value) {
    FStyle = Value;
    Invalidate();
}

void TOvcButtonHeader::SetTextMargin(int32_t Value) {
    // A negative margin is ignored and the previous one stays.
    if (Value < 0) return;
    FTextMargin = Value;
    Invalidate();
}

void TOvcButtonHeader::SetWordWrap(bool Value) {
    FWordWrap = Value;
    Invalidate();
}

void TOvcButtonHeader::Click() {
    // The header fires OnClick itself (DoOnClick), by its style's rules.
}

// Invalidates before the event, so the new state is painted even when no handler is set.
void TOvcButtonHeader::DoOnClick() {
    Invalidate();
    if (OnClick) OnClick(this);
}

void TOvcButtonHeader::DoOnChangeTextAttr(TCanvas* Canvas, int32_t Index) {
    if (OnChangeTextAttr) OnChangeTextAttr(this, Canvas, Index);
}

void TOvcButtonHeader::DoOnSized(int32_t Section, int32_t Width) {
    if (OnSized) OnSized(this, Section, Width);
}

void TOvcButtonHeader::DoOnSizing(int32_t Section, int32_t Width) {
    if (OnSizing) OnSizing(this, Section, Width);
}

void TOvcButtonHeader::Notification(TComponent* AComponent, TOperation Operation) {
    TOvcCustomControl::Notification(AComponent, Operation);
    // Only the pointer is cleared; the list is on its way out, so its OnChange needs no reset.
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TOvcButtonHeader::CreateParams(TCreateParams& Params) {
    TOvcCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
}

// --- the mouse ---

bool TOvcButtonHeader::DetectBorder(int X) {
    // Walks the right edges as sums of the stored widths and stops at the first one within reach.
    // For a section 75 wide at the start, X from 72 to 78 matches. The search ends there even if
    // that section can't be resized, and the result is then false. In the designer both
    // AllowResize settings are passed over.
    FResizeSection = 0;
    int edge = 0;
    for (int i = 0; i < GetSectionCount(); ++i) {
        edge += GetSection(i)->Width();
        const int offset = edge - X;
        if (std::abs(offset) < BorderReach) {
            FResizeSection = i;
            FBorderOffset = offset;
            return (GetSection(i)->AllowResize() && FAllowResize) || ComponentState().Contains(csDesigning);
        }
    }
    return false;
}

int TOvcButtonHeader::SectionAt(int X) const {
    // The sections as they are painted, from x = 0.
    int right = 0;
    // Uses the painted edges, so a press matches what the user sees. With a client width of 150
    // and sections of 75 and 73, the second ends at 148, is drawn to 150, and is found at X = 149.
    for (int i = 0; i < GetSectionCount(); ++i) {
        right = PaintedRight(right + GetSection(i)->Width(), ClientWidth());
        if (right > X) return i;
    }
    return -1;
}

void TOvcButtonHeader::WMNCHitTest(TMessage& Message) {
    TOvcCustomControl::WMNCHitTest(Message);
    FHitPoint = ScreenToClient(TPoint(Message.XPos(), Message.YPos()));
}

void TOvcButtonHeader::WMSetCursor(TMessage& Message) {
    // The low word of LParam is the hit-test code. While the mouse is captured FResizing is left
    // alone, or a drag would end as soon as the pointer strayed from the border.
    if (LoWord(uintptr_t(Message.LParam)) == HTCLIENT && !MouseCapture()) {
        TPoint p;
        // The message carries no coordinates, so the pointer position is asked for separately.
        GetCursorPos(p);
        FResizing = DetectBorder(ScreenToClient(p).x);
    }
    if (FResizing) {
        ::SetCursor(LoadStandardCursor(crSizeWE));
        // A result of 1 tells Windows that the cursor has been set and stops further handling.
        Message.Result = 1;
        return;
    }
    TOvcCustomControl::WMSetCursor(Message);
}

// Relies on the FResizing that WMSetCursor left while hovering, so in the designer the header
// claims the mouse only over a border.
void TOvcButtonHeader::CMDesignHitTest(TMessage& Message) { Message.Result = FResizing ? 1 : 0; }

// Selects the section whose caption marks the typed letter with '&', ignoring case. "Si&ze"
// answers to z. Only the first '&' counts, one at the very end is ignored, and the lowest index
// wins when two sections share a letter. A disabled header leaves the key to the base class.
void TOvcButtonHeader::CMDialogChar(TMessage& Message) {
    if (Enabled()) {
        const char key = char(Message.WParam & 0xFF);
        for (int i = 0; i < GetSectionCount(); ++i) {
            const AnsiString& c = GetSection(i)->Caption();
            size_t amp = c.find('&');
            if (amp != AnsiString::npos && amp + 1 < c.size() &&
                AnsiUpperCase(AnsiString(1, c[amp + 1])) == AnsiUpperCase(AnsiString(1, key))) {
                SetItemIndex(i);
                Message.Result = 1;
                return;
            }
        }
    }
    TOvcCustomControl::CMDialogChar(Message);
}

void TOvcButtonHeader::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft) {
        TOvcCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Cleared up front and set only when the press lands on a section, so a release after a press
    // on a border or the filler can't count as a click.
    FClicked = false;
    // The press itself tells whether it is on a border that may be dragged.
    FResizing = DetectBorder(X);
    if (FResizing) {
        TOvcCustomControl::MouseDown(Button, Shift, X, Y);
        // The capture keeps the moves coming when the pointer leaves the header, and MouseMove
        // requires it before it resizes.
        SetMouseCapture(true);
        return;
    }
    int section = SectionAt(X);
    if (section < 0) return;
    TOvcCustomControl::MouseDown(Button, Shift, X, Y);
    switch (FStyle) {
    // Only the index moves here; OnClick waits for the release in MouseUp.
    case bhsNone: FItemIndex = section; break;
    case bhsRadio:
        // Radio style fires OnClick on the press, through SetItemIndex, and only when the section
        // changes.
        SetItemIndex(section);
        Invalidate();
        break;
    case bhsButton:
        // Draws the section as pushed until the release, which then fires OnClick.
        FPressedSection = section;
        FItemIndex = section;
        Invalidate();
        break;
    }
    FClicked = true;
}

void TOvcButtonHeader::MouseMove(TShiftState Shift, int X, int Y) {
    TOvcCustomControl::MouseMove(Shift, X, Y);
    // FResizing is also true while merely hovering over a border, so the capture is what marks a
    // real drag.
    if (!MouseCapture() || !FResizing) return;
    int left = 0;
    for (int i = 0; i < FResizeSection; ++i) left += GetSection(i)->Width();
    TOvcButtonHeaderSection* s = GetSection(FResizeSection);
    // The border keeps the distance from the pointer it had at the press,
    // and stays two pixels past its section's start, whatever section it
    // ends, and two before the header's right edge.
    const int border = std::max(left + 2, std::min(X + FBorderOffset, ClientWidth() - 2));
    // Take widths of 75 and 75 in a client width of 250, with the second border (150) pressed at X
    // = 148, an offset of 2. Moving to 170 puts the border at 172 and the width at 97. Moving to
    // 10 stops at 77, a width of 2. If the two limits conflict, the lower one wins, since max is
    // applied last.
    s->SetWidth(border - left);
    DoOnSizing(FResizeSection, s->Width());
    Invalidate();
}

void TOvcButtonHeader::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The test covers the whole header, not just the pressed section.
    const bool inside = X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight();
    if (FResizing) {
        SetMouseCapture(false);
        // Runs before FResizing is cleared, so a handler that calls GetResizeSection still gets
        // the section instead of -1.
        DoOnSized(FResizeSection, GetSection(FResizeSection)->Width());
        FResizing = false;
    } else if (FStyle == bhsButton) {
        // Released before OnClick runs, so a repaint caused by the handler already shows the
        // button up.
        FPressedSection = -1;
        if (FClicked && inside) DoOnClick();
        Invalidate();
    } else if (FStyle == bhsNone) {
        if (FClicked && inside) DoOnClick();
    }
    FClicked = false;
    TOvcCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- painting ---

void TOvcButtonHeader::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Composes the picture in a bitmap and copies it in one step, which avoids flicker together with
// the suppressed background erase. The bitmap is resized only when the client size changes.
void TOvcButtonHeader::Paint() {
    const int w = ClientWidth(), h = ClientHeight();
    if (w <= 0 || h <= 0) return;
    if (FBitmap->Width() != w || FBitmap->Height() != h) FBitmap->SetSize(w, h);
    PaintSections(FBitmap->Canvas(), w, h);
    Canvas()->Draw(0, 0, FBitmap.get());
}

void TOvcButtonHeader::PaintSections(TCanvas* C, int W, int H) {
    C->SetFont(Font());
    C->Brush()->SetColor(clBtnFace);
    C->SetBkMode(TRANSPARENT);
    // With a window border around a non-default style, the sections reach one pixel beyond the
    // client area above and below. For H = 20 they run from -1 to 21, so their outer lines are
    // clipped next to the window's own border.
    const bool grow = FBorderStyle == bsSingle && FDrawingStyle != bhsDefault;
    const int top = grow ? -1 : 0, bottom = grow ? H + 1 : H;
    auto vline = [C](TColor Color, int X, int Y1, int Y2) {
        C->Pen()->SetColor(Color);
        C->MoveTo(X, Y1);
        C->LineTo(X, Y2);
    };
    auto face = [&](TRect R, bool Down, bool Filler) {
        if (FDrawingStyle == bhsDefault) {
            C->DrawFrameControl(R, DFC_BUTTON,
                                DFCS_BUTTONPUSH | (Down || FStyle == bhsNone ? uint32_t(DFCS_PUSHED) : 0u));
            return;
        }
        // R is a copy, so the caller's rectangle keeps its size. The two extra pixels push the
        // right edge under the next section, which is drawn later and covers it.
        if (FDrawingStyle != bhsThin) R.Right += 2;
        if (Down) C->DrawEdge(R, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
        else if (FDrawingStyle == bhsEtched) C->DrawEdge(R, EDGE_ETCHED, BF_TOP | BF_BOTTOM | BF_MIDDLE);
        else C->DrawEdge(R, EDGE_ETCHED, BF_RECT | BF_MIDDLE);
        (void)Filler;
    };
    int x = 0;
    const int count = GetSectionCount();
    for (int i = 0; i < count; ++i) {
        TOvcButtonHeaderSection* s = GetSection(i);
        TRect r(x, top, PaintedRight(x + s->Width(), W), bottom);
        s->Rect = r;
        const bool down =
            (FStyle == bhsRadio && i == FItemIndex) || (FStyle == bhsButton && i == FPressedSection);
        // Left unchanged when no section is down, so it can hold the rectangle of an earlier
        // painting.
        if (down) DownRect = r;
        face(r, down, false);
        // Etched faces have only top and bottom edges, so the separators are drawn by hand as a
        // shadow line beside a highlight line.
        if (FDrawingStyle == bhsEtched && !down) {
            if (i == 0) {
                vline(clBtnShadow, r.Left, r.Top + 1, r.Bottom - 1);
                vline(clBtnHighlight, r.Left + 1, r.Top + 1, r.Bottom - 1);
            }
            // In radio style no separator is drawn just before the selected section, whose sunken
            // edge already marks the boundary.
            if (FStyle != bhsRadio || i + 1 != FItemIndex) {
                vline(clBtnShadow, r.Right - 2, r.Top + 3, r.Bottom - 3);
                vline(clBtnHighlight, r.Right - 1, r.Top + 3, r.Bottom - 3);
            }
        }
        // The content.
        TRect text(r.Left + 2, r.Top + 2, r.Right - 4, r.Bottom - 1);
        // An index outside the list draws no image and leaves the text its full room.
        if (FImages && s->ImageIndex() >= 0 && s->ImageIndex() < FImages->Count()) {
            // The image takes the right end. In a section from 0 to 75 the text spans 2 to 71; a
            // 16 pixel image cuts it to 53 and is drawn at 55. An image taller than the text area
            // starts at its top.
            text.Right -= FImages->Width() + 2;
            int iy = text.Top + std::max(0, (text.Height() - FImages->Height()) / 2);
            FImages->Draw(C, text.Right + 2, iy, s->ImageIndex());
        }
        // A margin that would use up the text area is left out. For a text width of 69, a margin
        // of 33 leaves 3 pixels, while 34 is not applied.
        if (FTextMargin < text.Width() / 2) {
            text.Left += FTextMargin;
            text.Right -= FTextMargin;
        }
        if (!s->Caption().empty()) {
            AnsiString caption =
                FWordWrap ? s->Caption() : GetDisplayString(C, s->Caption(), 1, text.Width());
            // Fires after the caption was prepared for the text width, so a font set by the
            // handler affects the drawing but not that step. The header's font is set once, before
            // the loop, so such a change carries over to later sections.
            DoOnChangeTextAttr(C, i);
            uint32_t flags = s->Alignment() == taRightJustify ? DT_RIGHT
                             : s->Alignment() == taCenter     ? DT_CENTER
                                                              : DT_LEFT;
            // Vertical centering works only with single-line text in DrawText, so wrapped captions
            // start at the top.
            flags |= FWordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
            C->DrawText(caption, text, flags);
        }
        // The next section starts at the painted edge, not at the sum of the stored widths.
        x = r.Right;
    }
    // A section ending within two pixels of the right edge was already stretched to it, so a
    // filler after a section is at least three pixels wide. With no sections it covers the whole
    // bar.
    if (x < W) {
        // The filler to the right edge.
        TRect r(x, top, W, bottom);
        face(r, false, true);
        if (FDrawingStyle == bhsEtched) vline(clBtnShadow, W - 1, r.Top + 1, r.Bottom - 1);
    }
}
