/*
 * A combo box whose rows start with a block of recently used entries (MRU) and which can also
 * complete typed text, draw itself flat until the mouse reaches it and carry line borders. Items()
 * holds the MRU block first and the list proper after it; MRUCount() is the offset between the
 * two, so FMRUList and the top rows have to change together. Picks, searches and removal of the
 * selected row end in SelectionChanged, which matches the selection to the text again. The search
 * and hot tracking run on triggers in the controller's timer pool, whose handles must be given up
 * before the controller or the box goes.
 */
#include "reportview/OvcCmbx.h"

#include <algorithm>

#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcExcpt.h"

ZELMOR_IMPLEMENT_ENUM(TOvcComboStyle, "ocsDropDown", "ocsDropDownList")
ZELMOR_IMPLEMENT_CLASS(TOvcHTColors, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TOvcBaseComboBox, TCustomComboBox)
ZELMOR_IMPLEMENT_COMPONENT(TOvcComboBox, TOvcBaseComboBox)

// --- hot-track colours and the MRU list ---

void TOvcHTColors::DescribeProperties(TPropertyTable& T) {
    T.Property("Highlight", &TOvcHTColors::Highlight, &TOvcHTColors::SetHighlight).OfType(ColorTypeInfo());
    T.Property("Shadow", &TOvcHTColors::Shadow, &TOvcHTColors::SetShadow).OfType(ColorTypeInfo());
}

// Another TOvcHTColors has its two fields copied directly; a source of a different class, or null,
// is left to the inherited Assign.
void TOvcHTColors::Assign(TPersistent* Source) {
    auto* from = dynamic_cast<TOvcHTColors*>(Source);
    if (!from) {
        TPersistent::Assign(Source);
        return;
    }
    FHighlight = from->FHighlight;
    FShadow = from->FShadow;
}

// Entries beyond the new limit go at once, the least recent first; a limit of 0 or less empties
// the list.
void TOvcMRUList::SetMaxItems(int Value) {
    FMaxItems = Value;
    Shrink();
}

// The newest entry is at index 0 and a string occurs once. A known string only moves to the front
// and keeps the object it was first stored with; Obj is then ignored. With a limit of 3, adding D
// to C, B, A gives D, C, B.
void TOvcMRUList::NewItem(const AnsiString& S, TObject* Obj) {
    for (int i = 0; i < FItems.Count(); ++i)
        if (FItems.Get(i) == S) {
            FItems.Move(i, 0);
            return;
        }
    // Inserted before trimming, so with a limit of 0 the new entry is itself the one that Shrink
    // drops.
    FItems.InsertObject(0, S, Obj);
    Shrink();
}

// Returns whether S was there, which tells the combo box if its MRU block has a row too many.
bool TOvcMRUList::RemoveItem(const AnsiString& S) {
    for (int i = 0; i < FItems.Count(); ++i)
        if (FItems.Get(i) == S) {
            FItems.Delete(i);
            return true;
        }
    return false;
}

void TOvcMRUList::Shrink() {
    while (FItems.Count() > std::max(FMaxItems, 0)) FItems.Delete(FItems.Count() - 1);
}

// --- the combo box ---

void TOvcBaseComboBox::DescribeProperties(TPropertyTable& T) {
    using B = TOvcBaseComboBox;
    T.Property("About", &B::About, &B::SetAbout).Stored(false);
    T.Property("Borders", &B::Borders, &B::SetBorders);
    T.Property("Controller", &B::Controller, &B::SetController);
    T.Property("HotTrackBorder", &B::HotTrackBorder, &B::SetHTBorder).NoDefault();
    T.Property("HotTrackColors", &B::HotTrackColors, &B::SetHTColors);
}

// The four borders report their changes to BorderChanged through callbacks that capture this; the
// borders belong to this object.
TOvcBaseComboBox::TOvcBaseComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), TOvcLabelled(this), FBorders(std::make_unique<TOvcBorders>()),
      FHotTrackColors(std::make_unique<TOvcHTColors>()), FMRUList(std::make_unique<TOvcMRUList>()),
      FWorkList(std::make_unique<TStringList>()) {
    for (TOvcBorder* b :
         {FBorders->BottomBorder(), FBorders->LeftBorder(), FBorders->RightBorder(), FBorders->TopBorder()})
        b->OnChange = [this](TObject*) { BorderChanged(); };
    // Every row is drawn here: the MRU block's rows and separator among them.
    SetStyle(csOwnerDrawVariable);
}

TOvcBaseComboBox::~TOvcBaseComboBox() = default;

// Both timer callbacks capture this, so their triggers have to leave the pool before the object is
// gone. A label that is already being destroyed is not touched; only the pointer to it is cleared.
void TOvcBaseComboBox::BeforeDestruction() {
    if (TOvcAttachedLabel* label = LabelInfo()->ALabel) {
        if (!label->ComponentState().Contains(csDestroying)) LabelInfo()->SetVisible(false);
        LabelInfo()->ALabel = nullptr;
    }
    StopTimer(FSearchTimer);
    StopTimer(FHotTimer);
    TCustomComboBox::BeforeDestruction();
}

TCustomForm* TOvcBaseComboBox::LabelForm() const { return GetParentForm(this); }

// --- the MRU block ---

TStrings* TOvcBaseComboBox::GetList() {
    // The result is a copy owned by the combo box and refilled on each call, also by
    // SelectionChanged. Changing it does not change Items(), and a caller that keeps the pointer
    // sees its contents replaced by the next call.
    FWorkList->Clear();
    for (int i = MRUCount(); i < Items()->Count(); ++i)
        FWorkList->AddObject(Items()->Get(i), Items()->Objects(i));
    return FWorkList.get();
}

// Index counts the list without the MRU block. With 3 MRU rows, 0 selects row 3; a negative index
// or one past the end selects nothing.
void TOvcBaseComboBox::SetListIndex(int Index) {
    const int at = Index + MRUCount();
    SetItemIndex(Index < 0 || at >= Items()->Count() ? -1 : at);
}

// Rebuilds the block from FMRUList. Old is the number of rows the block occupies in Items() now,
// which can differ from MRUCount() when FMRUList has already changed; a wrong number would delete
// rows of the list proper or leave stale copies behind.
void TOvcBaseComboBox::MRUListUpdate(int Old) {
    // Taken before the rows are touched, since the selection is found again by this text at the
    // end.
    const AnsiString text = Text();
    for (int i = 0; i < Old && Items()->Count() > 0; ++i) Items()->Delete(0);
    FMRUList->Shrink();
    const TStringList& mru = FMRUList->Items();
    // Inserted last to first, each at row 0, so the order comes out right: for A, B first B goes
    // in, then A above it.
    for (int i = mru.Count() - 1; i >= 0; --i) Items()->InsertObject(0, mru.Get(i), mru.Objects(i));
    const int m = MRUCount();
    // The last row of the block has room for its separator.
    if (m > 0 && HandleAllocated()) Perform(CB_SETITEMHEIGHT, static_cast<WPARAM>(m - 1), FItemHeight + 3);
    // The search starts behind the block, so the list's own row is selected and not its MRU copy.
    // If no row has the text, nothing is selected.
    int select = -1;
    for (int i = m; i < Items()->Count(); ++i)
        if (Items()->Get(i) == text) {
            select = i;
            break;
        }
    SetItemIndex(select);
}

// Returns the new row's index without the MRU block, or -1 if the string is already a row. With 3
// MRU rows and 5 others, the new row is the ninth: 9 - 1 - 3 = 5.
int TOvcBaseComboBox::AddItem(const AnsiString& S, TObject* Obj) {
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Get(i) == S) return -1;
    Items()->AddObject(S, Obj);
    UpdateMRUList();
    RecalcHeight();
    return Items()->Count() - 1 - MRUCount();
}

void TOvcBaseComboBox::InsertItem(int Index, const AnsiString& S, TObject* Obj) {
    // Index must name an existing row of the list proper, so it cannot append: with 4 such rows, 4
    // is ignored and 3 inserts before the last. Two MRU rows turn index 1 into row 3.
    if (Index >= 0 && Index < Items()->Count() - MRUCount()) {
        Items()->InsertObject(Index + MRUCount(), S, Obj);
        UpdateMRUList();
    }
    RecalcHeight();
}

void TOvcBaseComboBox::RemoveItem(const AnsiString& S) {
    // The MRU block loses the row too: one more old row than it now holds goes.
    if (FMRUList->RemoveItem(S)) MRUListUpdate(MRUCount() + 1);
    // The MRU copy is gone by now, so the first match is the row in the list proper.
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Get(i) == S) {
            // Read before the deletion, after which ItemIndex() no longer tells whether this row
            // was the selected one.
            const bool selected = i == ItemIndex();
            Items()->Delete(i);
            if (selected) {
                SetText("");
                SelectionChanged();
            }
            break;
        }
    UpdateMRUList();
    RecalcHeight();
}

void TOvcBaseComboBox::AssignItems(TStrings* Source) {
    Items()->Clear();
    Items()->Assign(Source);
    RecalcHeight();
}

// The MRU list has to be emptied as well, or MRUCount() would go on counting rows that Clear has
// removed.
void TOvcBaseComboBox::ClearItems() {
    ClearMRUList();
    Clear();
}

void TOvcBaseComboBox::ClearMRUList() {
    // The rows go while MRUCount() still knows how many there are; with FMRUList cleared first,
    // the loop would delete none.
    for (int i = 0; i < MRUCount() && Items()->Count() > 0; ++i) Items()->Delete(0);
    FMRUList->Clear();
}

// Index counts rows of Items(), MRU block included. An index of -1, as when nothing is selected,
// is ignored.
void TOvcBaseComboBox::AddItemToMRUList(int Index) {
    if (Index < 0 || Index >= Items()->Count()) return;
    const int before = MRUCount();
    const AnsiString text = Items()->Get(Index);
    TObject* obj = Items()->Objects(Index);
    FMRUList->NewItem(text, obj);
    // A row is added only if the MRU list grew, which keeps the block as long as MRUCount(). If
    // the entry merely moved up or pushed out the oldest, the rows keep their former order until
    // the block is next rebuilt.
    if (MRUCount() > before) Items()->InsertObject(0, text, obj);
}

// Without an MRU block the row that equals the text is selected, provided AutoSearch is on; with
// one, the rebuild of the block does the selecting. OnSelectionChange is raised last, when rows
// and selection agree.
void TOvcBaseComboBox::SelectionChanged() {
    if (FMRUListCount <= 0) {
        if (GetList()->Count() > 0 && FAutoSearch) {
            const AnsiString text = Text();
            for (int i = 0; i < Items()->Count(); ++i)
                if (Items()->Get(i) == text) {
                    SetItemIndex(i);
                    break;
                }
        }
    } else {
        UpdateMRUList();
    }
    if (OnSelectionChange) OnSelectionChange(this);
}

void TOvcBaseComboBox::SetMRUListCount(int Value) {
    // A form being read has no rows to clear yet, but the count it stores is
    // the block's size all the same: a picker streamed with 4 keeps 4.
    if (!ComponentState().Contains(csLoading)) ClearMRUList();
    FMRUList->SetMaxItems(Value);
    FMRUListCount = Value;
}

// --- properties ---

void TOvcBaseComboBox::SetController(TOvcController* Value) {
    if (Value == FController) return;
    // StopTimer removes a trigger through FController, so both have to stop while that still
    // points to the old controller.
    StopTimer(FSearchTimer);
    StopTimer(FHotTimer);
    FController = Value;
    // Asks to be told when the controller is destroyed, so that Notification can clear the
    // pointer.
    if (Value) Value->FreeNotification(this);
}

// -1 stands for the default width and goes to the control as 0. Without a window the value is only
// kept, and CreateWnd applies it.
void TOvcBaseComboBox::SetDroppedWidth(int Value) {
    if (HandleAllocated()) Perform(CB_SETDROPPEDWIDTH, Value == -1 ? 0 : static_cast<WPARAM>(Value));
    FDroppedWidth = Value;
}

// FItemHeight is the height of a plain row; the base class gets 3 pixels more, the same extra that
// the block's last row has for its separator.
void TOvcBaseComboBox::SetOvcItemHeight(int Value) {
    if (Value <= 0) return;
    FItemHeight = Value;
    TCustomComboBox::SetItemHeight(Value + 3);
}

void TOvcBaseComboBox::SetOcbStyle(TOvcComboStyle Value) {
    if (Value == FOcbStyle) return;
    FOcbStyle = Value;
    // The drop-down style is fixed when the window is created, so the change needs a new window.
    RecreateWnd();
}

// Derives the row height from the font: a text height of 16 gives 15. The screen's DC is used, so
// no window is needed.
void TOvcBaseComboBox::RecalcHeight() {
    if (ComponentState().Contains(csLoading)) return;
    HDC dc = GetDC(nullptr);
    dc->Font()->Assign(Font());
    const int height = dc->TextHeight("Wy") - 1;
    ReleaseDC(nullptr, dc);
    if (height != FItemHeight) SetOvcItemHeight(height);
}

void TOvcBaseComboBox::SetHotTrack(bool Value) {
    if (Value == FHotTrack) return;
    FHotTrack = Value;
    // While a form is read only the flag is stored; Loaded starts the timer once there is a
    // controller.
    if (ComponentState().Contains(csLoading)) return;
    // The pool raises the 1 ms asked for here to its shortest period.
    if (Value) StartHotTimer(1);
    else StopTimer(FHotTimer);
    Invalidate();
}

void TOvcBaseComboBox::SetHTBorder(bool Value) {
    if (Value)
        for (TOvcBorder* b : {FBorders->LeftBorder(), FBorders->RightBorder(), FBorders->TopBorder(),
                              FBorders->BottomBorder()})
            b->SetEnabled(false);
    // Stored after the loop, because switching off a border can call BorderChanged, which sets
    // this field to false.
    FHotTrackBorder = Value;
    Invalidate();
}

// Line borders and the hot-track border exclude each other, so a change to the former clears the
// latter. Any enabled border makes the box flat and hot-tracked; with none left it goes back to
// the 3D look.
void TOvcBaseComboBox::BorderChanged() {
    // While a form is read its values stand as it stores them.
    if (ComponentState().Contains(csLoading)) return;
    FHotTrackBorder = false;
    if (FBorders->AnyEnabled()) {
        FHotTrack = true;
        SetCtl3D(false);
    } else {
        SetCtl3D(true);
        FHotTrack = false;
        StopTimer(FHotTimer);
    }
    // CreateParams turns Ctl3D into a window style, so the window has to be made again.
    RecreateWnd();
}

void TOvcBaseComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Posted, not sent, so the label is placed after the current move or resize has finished.
    if (HandleAllocated()) PostMessage(Handle(), OM_POSITIONLABEL, 0, 0);
}

// --- the window ---

void TOvcBaseComboBox::CreateParams(TCreateParams& Params) {
    TCustomComboBox::CreateParams(Params);
    // CBS_DROPDOWNLIST has the bits of both CBS_SIMPLE and CBS_DROPDOWN, so clearing it removes
    // whatever type was set before the one for FOcbStyle goes in.
    Params.Style &= ~static_cast<DWORD>(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT);
    Params.Style |= static_cast<DWORD>(WS_VSCROLL) | CBS_HASSTRINGS | CBS_AUTOHSCROLL |
                    CBS_OWNERDRAWVARIABLE | (FOcbStyle == ocsDropDown ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (Sorted()) Params.Style |= CBS_SORT;
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TOvcBaseComboBox::CreateWnd() {
    // Looked up in a local variable so that a new controller goes through SetController, which
    // stops the old timers and asks for the removal notice.
    TOvcController* controller = FController;
    LookUpController(this, controller);
    if (controller != FController) SetController(controller);
    TCustomComboBox::CreateWnd();
    // A new window starts with the default width, so a stored one has to be sent again each time.
    if (FDroppedWidth != -1) Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDroppedWidth));
}

void TOvcBaseComboBox::Loaded() {
    TCustomComboBox::Loaded();
    // A box read from a form has to end up with a controller: its own, or one found by way of the
    // parent form. If there is neither, loading fails with ENoControllerAssigned.
    if (!FController) {
        SetController(FindController(GetParentForm(this)));
        if (!FController) throw ENoControllerAssigned();
    }
    if (FHotTrack) StartHotTimer(100);
    // RecalcHeight does nothing while a form is read, so the font's effect on the row height is
    // worked out here.
    RecalcHeight();
}

void TOvcBaseComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        LabelGone(AComponent);
        if (AComponent == FController) {
            // Its pool goes with it, and the triggers kept there.
            FController = nullptr;
            FSearchTimer = FHotTimer = -1;
        }
    } else if (!FController) {
        if (auto* c = dynamic_cast<TOvcController*>(AComponent)) SetController(c);
    }
}

// The edit part is a window of its own inside the combo box, so both handles count as being over
// the box.
bool TOvcBaseComboBox::IsPartOf(HWND Wnd) const {
    return Wnd && HandleAllocated() && (Wnd == FHandle || Wnd == EditHandle());
}

void TOvcBaseComboBox::WndProc(TMessage& Message) {
    if (LibraryMessage(Message)) return;
    switch (Message.Msg) {
    case WM_PAINT:
        if (FHotTrack) {
            TPaintStruct ps;
            // A DC passed in WParam belongs to the sender and is drawn on as it is. BeginPaint and
            // EndPaint are used only without one, and they also mark the window as painted.
            HDC dc = reinterpret_cast<HDC>(Message.WParam);
            if (!dc) dc = BeginPaint(FHandle, ps);
            PaintHot(dc);
            if (!Message.WParam) EndPaint(FHandle, ps);
            PaintBorders();
            Message.Result = 1;
            return;
        }
        TCustomComboBox::WndProc(Message);
        PaintBorders();
        return;
    case WM_NCHITTEST:
        TCustomComboBox::WndProc(Message);
        // Hit tests arrive as the mouse moves over the window, so the first one turns the box hot;
        // HotTimer turns it cold again. It does not light up while the application is inactive.
        if (FHotTrack && !FHot && Application && Application->Active()) {
            FHot = true;
            Invalidate();
        }
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomComboBox::WndProc(Message);
        // The handle is checked again because focus handlers may have destroyed the window. The
        // message is posted so that it is handled once the focus change is complete.
        if (HandleAllocated())
            PostMessage(FHandle, Message.Msg == WM_SETFOCUS ? OM_AFTERENTER : OM_AFTEREXIT, 0, 0);
        return;
    default: TCustomComboBox::WndProc(Message);
    }
}

// Over a child window, such as the edit part, hit tests go to that window and not to WndProc, so
// the hot state has to be started here too.
void TOvcBaseComboBox::ComboWndProc(TMessage& Message, HWND ComboWnd, const TWndProc& ComboProc) {
    TCustomComboBox::ComboWndProc(Message, ComboWnd, ComboProc);
    if (Message.Msg == WM_NCHITTEST && FHotTrack && !FHot && Application && Application->Active()) {
        FHot = true;
        Invalidate();
    }
}

void TOvcBaseComboBox::CNCommand(TMessage& Message) {
    switch (HiWord(Message.WParam)) {
    // Remembered so that PaintHot can go on showing this item in the closed part while the user
    // moves through the open list.
    case CBN_DROPDOWN: FItemIndexAtDropDown = ItemIndex(); break;
    case CBN_CLOSEUP:
        if (int index = ItemIndex(); index >= 0) {
            // The text is copied first because AddItemToMRUList can insert a row at the top, after
            // which index means another row. SelectionChanged comes last and finds the row again
            // by this text.
            const AnsiString text = Items()->Get(index);
            AddItemToMRUList(index);
            SetText(text);
            Click();
            SelectionChanged();
        }
        if (FHotTrack) Invalidate();
        break;
    case CBN_SETFOCUS:
    case CBN_KILLFOCUS:
        FFocused = HiWord(Message.WParam) == CBN_SETFOCUS;
        if (FHotTrack) Invalidate();
        break;
    default: break;
    }
    TCustomComboBox::CNCommand(Message);
}

void TOvcBaseComboBox::CNDrawItem(TMessage& Message) {
    auto* item = reinterpret_cast<TDrawItemStruct*>(Message.LParam);
    // DrawItem needs to know whether it paints the closed part of the box or a row of the list, as
    // only the latter gets the separator.
    FEditPartDrawing = item && (item->itemState & ODS_COMBOBOXEDIT);
    TCustomComboBox::CNDrawItem(Message);
}

void TOvcBaseComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas* c = Canvas();
    const int m = MRUCount();
    TColor back = State.Contains(odSelected) ? clHighlight : Index < m ? FMRUListColor : Color();
    // The selection colour comes before the MRU colour, so a selected MRU row looks like any other
    // selected row.
    c->Brush()->SetColor(back);
    c->FillRect(Rect);
    if (Index >= 0 && Index < Items()->Count()) {
        const AnsiString text = Items()->Get(Index);
        c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
        c->SetBkMode(TRANSPARENT);
        // Centres the text vertically: in a row of 18 pixels, text 14 high starts 2 pixels down.
        const int top = Rect.Top + (Rect.Height() - c->TextHeight(text)) / 2;
        c->TextOut(Rect.Left + 2, top, text);
    }
    // Under the last row of the MRU block, in the dropped list: its separator.
    if (Index == m - 1 && DroppedDown() && !FEditPartDrawing) {
        c->Pen()->SetColor(clGrayText);
        c->Pen()->SetWidth(1);
        c->Brush()->SetColor(FMRUListColor);
        // Fills the 3 extra pixels that MeasureItem gives this row. The rectangle reaches a pixel
        // past both sides, so only its top and bottom lines show within the row.
        c->Rectangle(Rect.Left - 1, Rect.Bottom - 3, Rect.Right + 1, Rect.Bottom);
    }
}

void TOvcBaseComboBox::MeasureItem(int Index, int& Height) {
    // The test for 0 matters when the block is empty: MRUCount() - 1 is then -1, which an Index of
    // -1 would match.
    Height = Index >= 0 && Index == MRUCount() - 1 ? FItemHeight + 3 : FItemHeight;
}

void TOvcBaseComboBox::CMVisibleChanged(TMessage& Message) {
    TCustomComboBox::CMVisibleChanged(Message);
    LabelVisibility();
}

void TOvcBaseComboBox::CMFontChanged(TMessage& Message) {
    TCustomComboBox::CMFontChanged(Message);
    RecalcHeight();
}

void TOvcBaseComboBox::WMMouseWheel(TMessage& Message) {
    TCustomComboBox::WMMouseWheel(Message);
    const auto w = static_cast<uintptr_t>(Message.WParam);
    const auto l = static_cast<uintptr_t>(Message.LParam);
    // Keys and wheel delta come in the two halves of WParam, the position in those of LParam. The
    // values stay unsigned: a delta of -120 reaches the handler as 65416, so it has to be
    // converted to a signed 16-bit number to show its direction.
    DoOnMouseWheel(KeysToShiftState(LoWord(w)), HiWord(w), LoWord(l), HiWord(l));
}

void TOvcBaseComboBox::DoOnMouseWheel(TShiftState Shift, uint16_t Delta, uint16_t XPos, uint16_t YPos) {
    if (OnMouseWheel) OnMouseWheel(this, Shift, Delta, XPos, YPos);
}

void TOvcBaseComboBox::DoExit() {
    // Leaving the box counts as using the selected item; with nothing selected the index is -1 and
    // is ignored.
    AddItemToMRUList(ItemIndex());
    TCustomComboBox::DoExit();
}

// --- keys and the incremental search ---

void TOvcBaseComboBox::KeyDown(WORD& Key, TShiftState Shift) {
    // Cleared on each key, so it tells whether the latest key was Backspace. SearchTimer checks
    // it, or completion would put back what was just deleted.
    FBackspaced = false;
    const bool shifted = Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
    switch (Key) {
    case VK_BACK: FBackspaced = true; break;
    case VK_RETURN:
    case SearchKey: {
        const int m = MRUCount();
        const AnsiString typed = Text();
        // CB_FINDSTRING looks for a row that begins with the text, ignoring case, starting behind
        // the given row. With 3 MRU rows the start is 2, so row 3, the first of the list proper,
        // is tried first; the search wraps round to the MRU rows at the end. -1 starts at the top.
        LRESULT found = Perform(CB_FINDSTRING, m > 0 ? static_cast<WPARAM>(m - 1) : static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(typed.c_str()));
        if (found != CB_ERR) {
            const AnsiString text = Items()->Get(static_cast<int>(found));
            SetText(text);
            // Only Enter counts as a click, and only Enter beeps when nothing matches; a timed
            // search stays quiet in both cases.
            if (Key == VK_RETURN) Click();
            SetSelLength(static_cast<int>(text.size()) - SelStart());
            SelectionChanged();
        } else if (Key == VK_RETURN) {
            MessageBeep(0);
        }
        break;
    }
    case VK_ESCAPE:
        SetItemIndex(0);
        Change();
        break;
    case VK_END:
    case VK_HOME:
        // Home and End pick the first and last row, MRU block included, unless FStandardHomeEnd is
        // set or a modifier key is down.
        if (!FStandardHomeEnd && !shifted) {
            SetItemIndex(Key == VK_END ? Items()->Count() - 1 : 0);
            Change();
        }
        break;
    default: {
        // Mouse buttons, editing, shift, page, arrow and function keys start no search.
        const bool silent = (Key >= 1 && Key <= 4) || Key == VK_TAB || Key == 12 ||
                            (Key >= 16 && Key <= 20) || (Key >= 33 && Key <= 47) ||
                            (Key >= 112 && Key <= 135) || Key == VK_NUMLOCK || Key == VK_SCROLL;
        if (!silent && FAutoSearch && FController) {
            // Each key restarts the wait, so the search runs FKeyDelay milliseconds after the last
            // one and not once per key.
            StopTimer(FSearchTimer);
            FSearchTimer = FController->TimerPool()->AddOneTime(
                [this](TObject*, int32_t Handle, uint32_t, int32_t) { SearchTimer(Handle); },
                static_cast<uint32_t>(FKeyDelay));
        }
    }
    }
    TCustomComboBox::KeyDown(Key, Shift);
}

void TOvcBaseComboBox::SearchTimer(int32_t) {
    // The trigger fires once and has just done so; a handle kept any longer would make StopTimer
    // remove a trigger that is no longer this one.
    FSearchTimer = -1;
    if (FBackspaced) return;
    // KeyDown replaces the text, so the caret is read first and put back afterwards with the
    // completed part selected. For "Lo" completed to "London" the caret returns to 2 and the last
    // 4 characters are selected, so the next key typed replaces them.
    const int caret = SelStart();
    WORD key = SearchKey;
    KeyDown(key, {});
    SetSelStart(caret);
    SetSelLength(static_cast<int>(Text().size()) - caret);
}

// -1 means no trigger. The caller's field is reset through the reference, so a second call does
// nothing.
void TOvcBaseComboBox::StopTimer(int32_t& Handle) {
    if (Handle >= 0 && FController) FController->TimerPool()->Remove(Handle);
    Handle = -1;
}

// --- hot tracking ---

void TOvcBaseComboBox::StartHotTimer(uint32_t Interval) {
    // A running trigger is left as it is, so at most one exists, with the interval it was first
    // given.
    if (!FController || FHotTimer >= 0) return;
    FHotTimer =
        FController->TimerPool()->Add([this](TObject*, int32_t, uint32_t, int32_t) { HotTimer(); }, Interval);
}

// Polls the cursor while the box is hot and turns it cold once the cursor is over another window.
// FInHotTimer keeps a nested call from doing the work twice.
void TOvcBaseComboBox::HotTimer() {
    if (FInHotTimer || !FHot) return;
    FInHotTimer = true;
    TPoint at;
    GetCursorPos(at);
    if (!IsPartOf(WindowFromPoint(at))) {
        FHot = false;
        Invalidate();
    }
    FInHotTimer = false;
}

void TOvcBaseComboBox::PaintHot(HDC DC) {
    // The button begins 15 pixels from the right edge: in a box 100 wide, b is 85 and the button
    // spans 85 to 97.
    const int w = Width(), h = Height(), b = w - 15, mid = h / 2;
    const bool lit = DroppedDown() || FHot || FFocused;
    auto line = [&](TColor Color, std::initializer_list<TPoint> Points) {
        DC->Pen()->SetColor(Color);
        DC->Pen()->SetWidth(1);
        DC->Pen()->SetStyle(psSolid);
        const TPoint* p = Points.begin();
        DC->MoveTo(p->x, p->y);
        for (++p; p != Points.end(); ++p) DC->LineTo(p->x, p->y);
    };
    auto arrow = [&](std::initializer_list<TPoint> Points) {
        DC->Pen()->SetColor(clBlack);
        DC->Brush()->SetColor(clBlack);
        DC->Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
    };
    auto selectedItem = [&](bool Focused) {
        // With ocsDropDown the edit window shows the text itself, so the item is painted here only
        // for the list style.
        if (FOcbStyle != ocsDropDownList || ItemIndex() < 0) return;
        TOwnerDrawState state;
        if (Focused) state.Include(odFocused);
        if (Focused && ItemIndex() >= 0) state.Include(odSelected);
        // DrawItem paints on Canvas(), so the canvas borrows this DC for the call and has to let
        // go of it afterwards, before the caller ends the paint.
        AdoptDC(*Canvas(), DC);
        DrawItem(ItemIndex(), TRect(4, 4, b - 1, h - 3), state);
        AdoptDC(*Canvas(), nullptr);
    };
    DC->Brush()->SetColor(Color());
    DC->FillRect(TRect(0, 0, w, h));
    if (lit) {
        if (FHotTrackBorder) {
            line(FHotTrackColors->Shadow(), {{1, h - 2}, {1, 1}, {w - 1, 1}});
            line(FHotTrackColors->Highlight(), {{w - 2, 1}, {w - 2, h - 2}, {1, h - 2}});
            DC->Brush()->SetColor(Color());
            DC->FrameRect(TRect(2, 2, w - 3, h - 3));
        }
        TRect button(b, 3, w - 3, h - 3);
        DC->DrawEdge(button, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if (DroppedDown()) {
            // One pixel further right and down than the arrow of the closed box, and the edge
            // colours below are swapped, so the button looks pressed.
            arrow({{b + 4, mid}, {b + 6, mid + 2}, {b + 8, mid}});
            line(clBtnHighlight, {{b, h - 4}, {w - 4, h - 4}, {w - 4, 3}});
            line(clBtnShadow, {{b, h - 4}, {b, 3}, {w - 4, 3}});
            if (FOcbStyle == ocsDropDownList && FItemIndexAtDropDown >= 0) {
                AdoptDC(*Canvas(), DC);
                // Drawn with an empty state, hence without the selection colours, which belong to
                // the open list at this moment.
                DrawItem(FItemIndexAtDropDown, TRect(4, 4, b - 1, h - 3), {});
                AdoptDC(*Canvas(), nullptr);
            }
        } else {
            arrow({{b + 3, mid - 1}, {b + 5, mid + 1}, {b + 7, mid - 1}});
            line(Color(), {{b, h - 4}, {b, 3}, {w - 4, 3}});
            selectedItem(FFocused);
        }
        line(Color(), {{b - 2, 3}, {b - 2, h - 3}});
    } else {
        DC->Brush()->SetColor(Color());
        DC->FillRect(TRect(2, 2, w - 2, h - 2));
        DC->FillRect(TRect(b, 4, w - 4, h - 4));
        arrow({{b + 3, mid - 1}, {b + 5, mid + 1}, {b + 7, mid - 1}});
        line(Color(), {{2, h - 3}, {w - 3, h - 3}});
        selectedItem(false);
    }
    DC->Brush()->SetColor(Color());
}

// Called after the box has been painted, since that would cover the lines. It takes a DC of its
// own, as the one used for painting may already be released.
void TOvcBaseComboBox::PaintBorders() {
    if (!HandleAllocated() || !FBorders->AnyEnabled()) return;
    HDC dc = GetDC(FHandle);
    // The borders stop short of the drop-down button, which stays outside the frame.
    const int right = Width() - (FHotTrack ? 17 : 19);
    auto side = [&](TOvcBorder* Border, TPoint From, TPoint To) {
        if (!Border->Enabled()) return;
        dc->Pen()->SetColor(Border->PenColor());
        dc->Pen()->SetWidth(Border->PenWidth());
        dc->Pen()->SetStyle(Border->PenStyle());
        dc->MoveTo(From.x, From.y);
        dc->LineTo(To.x, To.y);
    };
    // A thick line is centred on its coordinates, so it moves inwards by half its width: a left
    // border 4 wide is drawn at x = 2 and is not cut off.
    auto half = [](TOvcBorder* Border) { return Border->PenWidth() / 2; };
    side(FBorders->LeftBorder(), {half(FBorders->LeftBorder()), 0}, {half(FBorders->LeftBorder()), Height()});
    side(FBorders->RightBorder(), {right - half(FBorders->RightBorder()), 0},
         {right - half(FBorders->RightBorder()), Height()});
    side(FBorders->TopBorder(), {0, half(FBorders->TopBorder())}, {right, half(FBorders->TopBorder())});
    side(FBorders->BottomBorder(), {0, Height() - half(FBorders->BottomBorder())},
         {right - 1, Height() - half(FBorders->BottomBorder())});
    ReleaseDC(FHandle, dc);
}

// --- the published class ---

void TOvcComboBox::DescribeProperties(TPropertyTable& T) {
    using B = TOvcBaseComboBox;
    // The base class lists only About, Borders, Controller and the two hot-track entries; the
    // others are listed here, so another descendant of TOvcBaseComboBox can publish a different
    // set.
    TControl::PublishStandard(T, {"Anchors",    "Color",      "Ctl3D",       "ParentCtl3D",    "Enabled",
                                  "Font",       "ParentFont", "ParentColor", "ParentShowHint", "PopupMenu",
                                  "ShowHint",   "TabOrder",   "TabStop",     "Visible",        "OnClick",
                                  "OnDblClick", "OnEnter",    "OnExit",      "OnKeyDown",      "OnKeyPress",
                                  "OnKeyUp"});
    TWinControl::PublishTabStopOn(T);
    T.Event("OnChange", &TCustomComboBox::OnChange);
    T.Event("OnDropDown", &TCustomComboBox::OnDropDown);
    T.Property("AutoSearch", &B::AutoSearch, &B::SetAutoSearch).Default(true);
    T.Property("Style", &B::OcbStyle, &B::SetOcbStyle).Default(ocsDropDown);
    T.Property("DroppedWidth", &B::DroppedWidth, &B::SetDroppedWidth).Default(-1);
    T.Property("HotTrack", &B::HotTrack, &B::SetHotTrack).Default(false);
    T.Property("ItemHeight", &B::OvcItemHeight, &B::SetOvcItemHeight).NoDefault();
    T.Property("KeyDelay", &B::KeyDelay, &B::SetKeyDelay).Default(500);
    T.PropertyOf<B>(
        "LabelInfo", [](B& C) { return C.LabelInfo(); }, [](B& C, TOvcLabelInfo* I) { C.SetLabelInfo(I); });
    T.Property("MRUListColor", &B::MRUListColor, &B::SetMRUListColor)
        .OfType(ColorTypeInfo())
        .Default(clWindow);
    T.Property("MRUListCount", &B::MRUListCount, &B::SetMRUListCount).Default(3);
    T.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    T.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
    T.PropertyOf<B>(
        "Text", [](B& C) { return C.Text(); }, [](B& C, AnsiString V) { C.SetText(V); });
    T.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
        .Default(8);
    T.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
    T.PropertyOf<B>(
        "AfterEnter", [](B& C) -> const TNotifyEvent& { return C.AfterEnter; },
        [](B& C, TNotifyEvent V) { C.AfterEnter = std::move(V); });
    T.PropertyOf<B>(
        "AfterExit", [](B& C) -> const TNotifyEvent& { return C.AfterExit; },
        [](B& C, TNotifyEvent V) { C.AfterExit = std::move(V); });
    T.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
    T.Event("OnSelectionChange", &B::OnSelectionChange);
}
