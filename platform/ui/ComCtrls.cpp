/*
 * Lays out, draws and hit-tests a single row of tabs for two container controls, and paints a
 * status bar made of panels. Tab geometry is not cached: painting, clicks and TabRect each measure
 * the captions again, so the control's font must be on the canvas first. A left click goes from
 * MouseDown through TabAt to SelectPage or SelectTab, where OnChanging may refuse before the state
 * changes and OnChange follows. A page control and its sheets point at each other, and InsertPage
 * and RemovePage keep the two sides in step. Status panels report their changes through their
 * collection, which repaints the bar.
 */
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_ENUM(TTabPosition, "tpTop", "tpBottom")
ZELMOR_IMPLEMENT_COMPONENT(TTabSheet, TWinControl)
ZELMOR_IMPLEMENT_COMPONENT(TPageControl, TCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TTabControl, TCustomControl)
ZELMOR_IMPLEMENT_ENUM(TStatusPanelBevel, "pbNone", "pbLowered", "pbRaised")
ZELMOR_IMPLEMENT_COLLECTION_ITEM(TStatusPanel, TCollectionItem)
ZELMOR_IMPLEMENT_CLASS(TStatusPanels, TOwnedCollection)
ZELMOR_IMPLEMENT_COMPONENT(TStatusBar, TCustomControl)

// ---------------------------------------------------------------------------
// TTabRow
// ---------------------------------------------------------------------------

std::vector<TRect> TTabRow::Layout(TCanvas* Canvas, const std::vector<AnsiString>& Captions,
                                   const TRect& Client, TTabPosition Position) {
    std::vector<TRect> Tabs;
    // The row begins 2 pixels in, which leaves room for the chosen tab to widen by 2 when painted.
    // In a client area of (0, 0, 200, 100) with tabs on top, captions measuring 30 and 40 pixels
    // give (2, 0, 44, 20) and (44, 0, 96, 20).
    int X = Client.Left + 2;
    const int Top = Position == tpTop ? Client.Top : Client.Bottom - Height;
    for (const AnsiString& C : Captions) {
        const int W = Canvas->TextWidth(C) + 12;
        Tabs.push_back(TRect(X, Top, X + W, Top + Height));
        X += W;
    }
    return Tabs;
}

TRect TTabRow::DisplayRect(const TRect& Client, TTabPosition Position) {
    TRect R = Client;
    if (Position == tpTop) R.Top += Height;
    else R.Bottom -= Height;
    // The extra 2 pixels on each side keep the pages off the raised edge that Paint draws around
    // this area. A client area of (0, 0, 200, 100) with tabs on top gives (2, 22, 198, 98).
    InflateRect(R, -2, -2);
    return R;
}

void TTabRow::Paint(TCanvas* Canvas, const std::vector<AnsiString>& Captions, const TRect& Client,
                    TTabPosition Position, int Selected, bool Enabled) {
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(Client);
    TRect Page = Client;
    if (Position == tpTop) Page.Top += Height;
    else Page.Bottom -= Height;
    TRect Edge = Page;
    Canvas->DrawEdge(Edge, EDGE_RAISED, BF_RECT);
    std::vector<TRect> Tabs = Layout(Canvas, Captions, Client, Position);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(Enabled ? clBtnText : clGrayText);
    for (size_t I = 0; I < Tabs.size(); ++I) {
        TRect T = Tabs[I];
        // Selected may be -1 or one past the last tab; neither equals a loop index, so no tab is
        // drawn as chosen.
        const bool Chosen = int(I) == Selected;
        // The chosen tab stands a little out of the row and joins its page.
        if (!Chosen) {
            // These shifts are for drawing alone. TabAt tests the rectangles as Layout gives them,
            // so the clickable area does not change with the selection.
            if (Position == tpTop) T.Top += 2;
            else T.Bottom -= 2;
        } else {
            InflateRect(T, 2, 0);
        }
        TRect Frame = T;
        // The brush was left clear for the text of the tab before, so it must be solid again
        // before this fill.
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clBtnFace);
        Canvas->FillRect(Frame);
        Canvas->DrawEdge(Frame, EDGE_RAISED,
                         Position == tpTop ? BF_LEFT | BF_TOP | BF_RIGHT : BF_LEFT | BF_BOTTOM | BF_RIGHT);
        if (Chosen) {
            // No line between the chosen tab and its page.
            TRect Join = Position == tpTop ? TRect(T.Left + 1, T.Bottom - 1, T.Right - 1, T.Bottom + 1)
                                           : TRect(T.Left + 1, T.Top - 1, T.Right - 1, T.Top + 1);
            // The brush still has the face colour from the tab's fill, so this wipes a strip
            // across the page's edge. For a top tab whose Bottom is 20 it covers rows 19 and 20.
            Canvas->FillRect(Join);
        }
        Canvas->Brush()->SetStyle(bsClear);
        TRect Text = T;
        Canvas->DrawText(Captions[I], Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

int TTabRow::TabAt(TCanvas* Canvas, const std::vector<AnsiString>& Captions, const TRect& Client,
                   TTabPosition Position, TPoint P) {
    std::vector<TRect> Tabs = Layout(Canvas, Captions, Client, Position);
    // PtInRect leaves out the right and bottom edges, so neighbouring tabs never both claim a
    // point: where one tab ends at 44 and the next begins there, X = 44 belongs to the second. The
    // answer is a place in Captions, which for a page control is not the page index.
    for (size_t I = 0; I < Tabs.size(); ++I)
        if (PtInRect(Tabs[I], P)) return int(I);
    return -1;
}

// ---------------------------------------------------------------------------
// TTabSheet
// ---------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = {csAcceptsControls, csClickEvents, csSetCaption};
    SetAlign(alClient);
    // A sheet starts hidden and is shown by SetActivePage; without this, every added page would be
    // visible at once.
    SetVisible(false);
}

// Detaching takes the sheet out of the control's list, so no dangling page pointer stays there. If
// it was the active page, the first remaining one takes over.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::DescribeProperties(TPropertyTable& T) {
    using C = TTabSheet;
    TControl::PublishStandard(
        T, {"Caption", "Enabled", "Font", "ParentFont", "ParentShowHint", "ShowHint", "OnEnter", "OnExit"});
    T.Property("TabVisible", &C::TabVisible, &C::SetTabVisible).Default(true);
    // The setter does nothing and the value is not stored, so a page's place comes from the order
    // in which pages were inserted.
    T.PropertyOf<C>(
         "PageIndex", [](C& X) { return X.PageIndex(); }, [](C&, int) {})
        .Stored(false);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    if (FPageControl == Value) return;
    // The old control lets go first, which also clears FPageControl. The parent is set before
    // InsertPage because that call may activate the sheet at once, and showing and raising it
    // should happen under its new parent.
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(Value);
    if (Value) Value->InsertPage(this);
}

void TTabSheet::SetParentComponent(TComponent* Value) {
    // A page control as parent must go through SetPageControl, or the sheet would become a child
    // window without being listed in FPages and would have no tab.
    if (auto* P = dynamic_cast<TPageControl*>(Value)) SetPageControl(P);
    else TWinControl::SetParentComponent(Value);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    auto& Pages = FPageControl->FPages;
    // A sheet with FPageControl set is in that control's FPages, so the search finds it. The index
    // counts pages with hidden tabs too.
    return int(std::find(Pages.begin(), Pages.end(), this) - Pages.begin());
}

void TTabSheet::SetTabVisible(bool Value) {
    FTabVisible = Value;
    // Hiding a tab changes the row alone. FActivePage stays as it is, so an active page can go on
    // showing without a tab.
    if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // A new caption changes the width of its tab and moves those after it, so the whole control is
    // repainted.
    if (FPageControl) FPageControl->Invalidate();
}

// ---------------------------------------------------------------------------
// TPageControl
// ---------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(FLeft, FTop, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    // A sheet destroyed after this point finds no page control and returns from SetPageControl at
    // once, instead of calling RemovePage on an object that is gone.
    for (TTabSheet* P : FPages) P->FPageControl = nullptr;
}

void TPageControl::DescribeProperties(TPropertyTable& T) {
    using C = TPageControl;
    TControl::PublishStandard(T, {"Align", "Anchors", "Enabled", "Font", "ParentFont", "ParentShowHint",
                                  "ShowHint", "TabOrder", "TabStop", "Visible", "OnEnter", "OnExit"});
    TWinControl::PublishTabStopOn(T);
    T.Property("ActivePage", &C::ActivePage, &C::SetActivePage);
    T.Property("TabPosition", &C::TabPosition, &C::SetTabPosition).Default(tpTop);
    T.Event("OnChange", &C::OnChange);
    T.Event("OnChanging", &C::OnChanging);
}

void TPageControl::InsertPage(TTabSheet* Page) {
    FPages.push_back(Page);
    // The back pointer must be set before SetActivePage, which turns away a sheet that belongs to
    // another control. The first page inserted becomes the active one; later ones leave the choice
    // alone.
    Page->FPageControl = this;
    if (!FActivePage) SetActivePage(Page);
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    Page->FPageControl = nullptr;
    if (FActivePage == Page) {
        // Cleared before the next page is chosen, so that SetActivePage does not take the
        // departing sheet for the old page and hide it. The list has already lost that sheet, so
        // front() is a different page; with none left, no page is active.
        FActivePage = nullptr;
        if (!FPages.empty()) SetActivePage(FPages.front());
    }
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* Value) {
    // A page of another control is ignored, while null is accepted and leaves no page showing.
    // Neither OnChanging nor OnChange fires from here; they belong to SelectPage.
    if (Value && Value->FPageControl != this) return;
    if (FActivePage == Value) return;
    TTabSheet* Old = FActivePage;
    FActivePage = Value;
    if (Value) {
        // The new page is shown and raised before the old one is hidden, so a switch between two
        // pages has no moment with neither visible.
        Value->SetVisible(true);
        Value->BringToFront();
    }
    if (Old) Old->SetVisible(false);
    Realign();
    Invalidate();
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
    // An index out of range clears the choice rather than leaving it alone: with three pages, both
    // -1 and 3 deactivate the current page.
    SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

void TPageControl::SetTabPosition(TTabPosition Value) {
    if (FTabPosition == Value) return;
    FTabPosition = Value;
    // The page area moves to the other side of the tabs, so the sheets have to be laid out again
    // as well as repainted.
    Realign();
    Invalidate();
}

// Tab positions index this list, not FPages. With pages A, B and C where B hides its tab, tab 1 is
// C, whose page index is 2. Captions is built from the same list, so the two always match in order
// and length.
std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
    std::vector<TTabSheet*> Tabs;
    for (TTabSheet* P : FPages)
        if (P->TabVisible()) Tabs.push_back(P);
    return Tabs;
}

std::vector<AnsiString> TPageControl::Captions() const {
    std::vector<AnsiString> C;
    for (TTabSheet* P : VisibleTabs()) C.push_back(P->Caption());
    return C;
}

TRect TPageControl::TabRect(int PageIndex) {
    std::vector<TTabSheet*> Tabs = VisibleTabs();
    // Turns a page index into a tab position. An index out of range searches for null, which is
    // not in the list, and so ends in the empty rectangle just as a page with a hidden tab does.
    auto It = std::find(Tabs.begin(), Tabs.end(),
                        PageIndex >= 0 && PageIndex < PageCount() ? Pages(PageIndex) : nullptr);
    if (It == Tabs.end()) return TRect();
    Canvas()->Font()->Assign(Font());
    return TTabRow::Layout(Canvas(), Captions(), ClientRect(), FTabPosition)[size_t(It - Tabs.begin())];
}

// The incoming rectangle is ignored; the area is worked out from the client rectangle each time.
void TPageControl::AdjustClientRect(TRect& Rect) { Rect = TTabRow::DisplayRect(ClientRect(), FTabPosition); }

bool TPageControl::SelectPage(TTabSheet* Page) {
    // Choosing the page that is already active succeeds without either event. False means that
    // OnChanging refused, and then nothing has changed.
    if (Page == FActivePage) return true;
    bool Allow = true;
    if (Assigned(OnChanging)) OnChanging(this, Allow);
    if (!Allow) return false;
    SetActivePage(Page);
    if (Assigned(OnChange)) OnChange(this);
    return true;
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    Canvas()->Font()->Assign(Font());
    int I = TTabRow::TabAt(Canvas(), Captions(), ClientRect(), FTabPosition, TPoint(X, Y));
    // TabAt answers a position among the visible tabs, so the page is looked up in VisibleTabs and
    // not by page index.
    if (I >= 0) SelectPage(VisibleTabs()[size_t(I)]);
}

void TPageControl::Paint() {
    Canvas()->Font()->Assign(Font());
    std::vector<TTabSheet*> Tabs = VisibleTabs();
    // When there is no active page, or its tab is hidden, the search ends at Tabs.size() and no
    // tab is drawn as chosen.
    int Selected = int(std::find(Tabs.begin(), Tabs.end(), FActivePage) - Tabs.begin());
    TTabRow::Paint(Canvas(), Captions(), ClientRect(), FTabPosition, Selected, Enabled());
}

// ---------------------------------------------------------------------------
// TTabControl
// ---------------------------------------------------------------------------

TTabControl::TTabControl(TComponent* AOwner)
    : TCustomControl(AOwner), FTabs(std::make_unique<TStringList>()) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(FLeft, FTop, 289, 193);
    SetTabStop(true);
    // Keeps FTabIndex valid as the strings change. With index 2 of three tabs, deleting one moves
    // it to 1; emptying the list gives -1; adding to an empty list chooses tab 0. An index of -1
    // set by the program also becomes 0 at the next change to a list that has tabs. The field is
    // written directly, so the control's own OnChange does not fire.
    FTabs->OnChange = [this](TObject*) {
        if (FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
        if (FTabIndex < 0 && FTabs->Count() > 0) FTabIndex = 0;
        Invalidate();
    };
}

TTabControl::~TTabControl() = default;

void TTabControl::DescribeProperties(TPropertyTable& T) {
    using C = TTabControl;
    TControl::PublishStandard(T, {"Align", "Anchors", "Enabled", "Font", "ParentFont", "ParentShowHint",
                                  "ShowHint", "TabOrder", "TabStop", "Visible", "OnEnter", "OnExit"});
    TWinControl::PublishTabStopOn(T);
    T.Property("Tabs", &C::Tabs, &C::SetTabs);
    T.Property("TabIndex", &C::TabIndex, &C::SetTabIndex).Default(-1);
    T.Property("TabPosition", &C::TabPosition, &C::SetTabPosition).Default(tpTop);
    T.Event("OnChange", &C::OnChange);
    T.Event("OnChanging", &C::OnChanging);
}

void TTabControl::SetTabIndex(int Value) {
    // The check uses the present count, so an index set while the list is still empty becomes -1.
    // The strings have to be in place first.
    if (Value < -1 || Value >= FTabs->Count()) Value = -1;
    if (FTabIndex == Value) return;
    FTabIndex = Value;
    Invalidate();
}

void TTabControl::SetTabPosition(TTabPosition Value) {
    if (FTabPosition == Value) return;
    FTabPosition = Value;
    Realign();
    Invalidate();
}

std::vector<AnsiString> TTabControl::Captions() const {
    std::vector<AnsiString> C;
    for (int I = 0; I < FTabs->Count(); ++I) C.push_back(FTabs->Strings(I));
    return C;
}

TRect TTabControl::TabRect(int Index) {
    // Layout returns one rectangle per string and is indexed below without a check, so a bad index
    // must stop here.
    if (Index < 0 || Index >= FTabs->Count()) return TRect();
    Canvas()->Font()->Assign(Font());
    return TTabRow::Layout(Canvas(), Captions(), ClientRect(), FTabPosition)[size_t(Index)];
}

TRect TTabControl::DisplayRect() const { return TTabRow::DisplayRect(ClientRect(), FTabPosition); }

void TTabControl::AdjustClientRect(TRect& Rect) { Rect = DisplayRect(); }

bool TTabControl::SelectTab(int Index) {
    if (Index == FTabIndex) return true;
    bool Allow = true;
    if (Assigned(OnChanging)) OnChanging(this, Allow);
    if (!Allow) return false;
    // Index is not checked by this method; SetTabIndex turns one out of range into -1.
    SetTabIndex(Index);
    if (Assigned(OnChange)) OnChange(this);
    return true;
}

void TTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    Canvas()->Font()->Assign(Font());
    int I = TTabRow::TabAt(Canvas(), Captions(), ClientRect(), FTabPosition, TPoint(X, Y));
    // Unlike in the page control, every string has a tab, so the position is the tab index itself.
    if (I >= 0) SelectTab(I);
}

void TTabControl::Paint() {
    Canvas()->Font()->Assign(Font());
    TTabRow::Paint(Canvas(), Captions(), ClientRect(), FTabPosition, FTabIndex, Enabled());
}

// ---------------------------------------------------------------------------
// The status bar
// ---------------------------------------------------------------------------

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::Assign(TPersistent* Source) {
    if (auto* P = dynamic_cast<TStatusPanel*>(Source)) {
        // The fields are copied directly rather than through the setters, so the bar hears of one
        // change instead of up to four.
        FText = P->FText;
        FWidth = P->FWidth;
        FBevel = P->FBevel;
        FAlignment = P->FAlignment;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TStatusPanel::SetText(const AnsiString& Value) {
    if (FText == Value) return;
    FText = Value;
    Changed(false);
}

void TStatusPanel::SetWidth(int Value) {
    if (FWidth == Value) return;
    FWidth = Value;
    // A width moves the panels after it, so this reports true where the other setters report
    // false. TStatusPanels::Update ignores its argument and repaints the whole bar either way.
    Changed(true);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
    if (FBevel == Value) return;
    FBevel = Value;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Changed(false);
}

void TStatusPanel::DescribeProperties(TPropertyTable& T) {
    using P = TStatusPanel;
    T.Property("Alignment", &P::Alignment, &P::SetAlignment).Default(taLeftJustify);
    T.Property("Bevel", &P::Bevel, &P::SetBevel).Default(pbLowered);
    T.Property("Text", &P::Text, &P::SetText);
    T.Property("Width", &P::Width, &P::SetWidth);
}

TStatusPanels::TStatusPanels(TStatusBar* Owner)
    : TOwnedCollection(Owner, TStatusPanel::StaticClassInfo()), FStatusBar(Owner) {}

TStatusPanel* TStatusPanels::Items(int Index) const {
    // The cast relies on the constructor having given the collection TStatusPanel as its item
    // class.
    return static_cast<TStatusPanel*>(TCollection::Items(Index));
}

TStatusPanel* TStatusPanels::Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

void TStatusPanels::Update(TCollectionItem*) {
    if (FStatusBar) FStatusBar->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FPanels = std::make_unique<TStatusPanels>(this);
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetBounds(FLeft, FTop, 150, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

// The contents are assigned and the pointer is not kept: the bar goes on owning its own
// collection, and Value stays with the caller.
void TStatusBar::SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }

void TStatusBar::SetSimplePanel(bool Value) {
    if (FSimplePanel == Value) return;
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& Value) {
    if (FSimpleText == Value) return;
    FSimpleText = Value;
    // While the panels show, this text is not on screen. SetSimplePanel repaints when the mode
    // changes, so the new text appears then.
    if (FSimplePanel) Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
    if (FSizeGrip == Value) return;
    FSizeGrip = Value;
    Invalidate();
}

bool TStatusBar::GripShows() const {
    if (!FSizeGrip) return false;
    TCustomForm* Form = GetParentForm(this);
    // A bar that is not on a form yet shows no grip, nor does one on a form with any other border
    // style.
    return Form && (Form->BorderStyle() == bsSizeable || Form->BorderStyle() == bsSizeToolWin);
}

TRect TStatusBar::PanelRect(int Index) const {
    TRect C = ClientRect();
    // Panels stand 2 pixels below the top edge and 2 apart.
    int X = C.Left;
    for (int I = 0; I < FPanels->Count(); ++I) {
        int W = FPanels->Items(I)->Width();
        bool Last = I == FPanels->Count() - 1;
        // In a client area 300 wide, widths of 100, 50 and -1 give panels from 0 to 98, 100 to 148
        // and 150 to 298. Any negative width stretches the last panel; on an earlier one it counts
        // as 0.
        int Right = (Last && W < 0) ? C.Right : X + std::max(0, W);
        // The gap of 2 is taken from the panel's own width. The max keeps the rectangle from
        // turning inside out when the width is under 2, or when the earlier panels already reach
        // past the right edge.
        if (I == Index) return TRect(X, C.Top + 2, std::max(X, Right - 2), C.Bottom);
        X = Right;
    }
    return TRect(0, 0, 0, 0);
}

void TStatusBar::Paint() {
    TCanvas* C = Canvas();
    TRect Client = ClientRect();
    C->Brush()->SetColor(Color());
    C->FillRect(Client);
    C->Font()->Assign(Font());
    C->SetBkMode(TRANSPARENT);
    C->SetTextColor(Font()->Color());
    // R is taken by value, so the inset that keeps the text off the bevel does not alter the
    // caller's rectangle. DT_NOPREFIX shows an ampersand as it is, and text too long for its panel
    // ends in an ellipsis.
    auto Text = [&](TRect R, const AnsiString& S, TAlignment A) {
        InflateRect(R, -2, -1);
        uint32_t Align = A == taRightJustify ? uint32_t(DT_RIGHT) : A == taCenter ? uint32_t(DT_CENTER) : 0u;
        C->DrawText(S, R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | Align);
    };
    if (FSimplePanel) {
        TRect R(Client.Left, Client.Top + 2, Client.Right, Client.Bottom);
        C->DrawEdge(R, BDR_SUNKENOUTER, BF_RECT);
        Text(R, FSimpleText, taLeftJustify);
    } else {
        for (int I = 0; I < FPanels->Count(); ++I) {
            TStatusPanel* P = FPanels->Items(I);
            TRect R = PanelRect(I);
            // Panels of width 2 or less, and a stretched last panel with no room left, come back
            // empty and get neither bevel nor text.
            if (R.Width() <= 0) continue;
            if (P->Bevel() != pbNone) {
                TRect E = R;
                C->DrawEdge(E, P->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            }
            Text(R, P->Text(), P->Alignment());
        }
    }
    // Drawn last so that the ridges lie over the panel in that corner.
    if (GripShows()) {
        // Three diagonal ridges in the bottom-right corner.
        int R = Client.Right - 1, B = Client.Bottom - 1;
        for (int K = 0; K < 3; ++K) {
            // D is 3, 7 and 11. Each ridge is a light diagonal at distance D + 1 from the corner
            // with two dark ones at D and D - 1 inside it, so the first uses 4, 3 and 2, the
            // second 8, 7 and 6, and one line of background stays between them.
            int D = 4 * K + 3;
            C->Pen()->SetColor(clBtnHighlight);
            C->MoveTo(R - D - 1, B);
            C->LineTo(R, B - D - 1);
            C->Pen()->SetColor(clBtnShadow);
            C->MoveTo(R - D, B);
            C->LineTo(R, B - D);
            C->MoveTo(R - D + 1, B);
            C->LineTo(R, B - D + 1);
        }
    }
}

void TStatusBar::DescribeProperties(TPropertyTable& T) {
    using S = TStatusBar;
    TControl::PublishStandard(T,
                              {"Anchors", "Color", "Constraints", "Enabled", "Font", "ParentColor",
                               "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Visible", "OnClick",
                               "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize"});
    // Published here and not in the list above so that its default can be alBottom, the value the
    // constructor sets.
    T.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alBottom);
    T.Property("Panels", &S::Panels, &S::SetPanels);
    T.Property("SimplePanel", &S::SimplePanel, &S::SetSimplePanel).Default(false);
    T.Property("SimpleText", &S::SimpleText, &S::SetSimpleText);
    T.Property("SizeGrip", &S::SizeGrip, &S::SetSizeGrip).Default(true);
}

void RegisterComControls() {
    // Status panels are not listed, since their collection creates them from the item class it was
    // given.
    RegisterClasses({&TTabSheet::StaticClassInfo(), &TPageControl::StaticClassInfo(),
                     &TTabControl::StaticClassInfo(), &TStatusBar::StaticClassInfo()});
}
