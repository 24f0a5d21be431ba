/*
 * Implements a combo box, bound to a field or used alone, as an edit that keeps the focus and a
 * separate popup list that it fills, places and feeds with keys. Items are tab-separated lines
 * whose display and value parts are translated between edit and field. Field changes come in
 * through DataChange; choices go out through CloseUp or SelectItemFromKey, which ask for edit mode
 * before they write. The list is filled lazily from items and history, so code that needs its rows
 * calls EnsureListFilled or FillDropDownList first. DropDown sets the hint, hook and saved text
 * that CloseUp later uses or restores.
 */
#include "dataaware/Wwdbcomb.h"

#include <algorithm>

#include "dataaware/wwhelpers.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_CLASS(TwwComboStringList, TStringList)
ZELMOR_IMPLEMENT_CLASS(TwwPopupListbox, TCustomListBox)
ZELMOR_IMPLEMENT_CLASS(TwwDBCustomComboBox, TwwDBCustomCombo)
ZELMOR_IMPLEMENT_COMPONENT(TwwDBComboBox, TwwDBCustomComboBox)

namespace {

// Owner-drawn lists start a new search after this pause between keys.
constexpr uint32_t ListSearchPause = 1500;

// "display<TAB>value<TAB>...": the display part and the value part of an item line.
AnsiString DisplayPart(const AnsiString& Line) { return Line.substr(0, Line.find('\t')); }

// Takes the text between the first and second tab. For "Red<TAB>R<TAB>5" the tabs are at 3 and 5,
// so one character from position 4 is taken, "R". A line without a tab gives an empty value, which
// FillDropDownList treats as "no value, show the display part".
AnsiString ValuePart(const AnsiString& Line) {
    const size_t first = Line.find('\t');
    if (first == AnsiString::npos) return {};
    const size_t second = Line.find('\t', first + 1);
    return Line.substr(first + 1, second == AnsiString::npos ? AnsiString::npos : second - first - 1);
}

bool BeginsIgnoringCase(const AnsiString& Text, const AnsiString& Prefix) {
    // The length test comes first, so a prefix longer than the text fails without a comparison. An
    // empty prefix matches any text.
    return Prefix.size() <= Text.size() && EqualsIgnoreCase(Text.substr(0, Prefix.size()), Prefix);
}

}  // namespace

// ---------------------------------------------------------------- items

bool TwwComboStringList::HasListWindow() const {
    return FComboBox && FComboBox->PopupList() && FComboBox->PopupList()->HandleAllocated();
}

// Marks the popup rows as stale instead of refilling them, so many edits to the items cost one
// refill, made by the next EnsureListFilled.
void TwwComboStringList::Changed() {
    TStringList::Changed();
    if (FComboBox) FComboBox->FItemsChanged = true;
}

// ---------------------------------------------------------------- list

TwwPopupListbox::TwwPopupListbox(TComponent* AOwner) : TCustomListBox(AOwner) {}

// Null when the owner is some other component. The message handlers test for that;
// StepBackSelection and ApplyListSearch rely on KeyPress having tested it.
TwwDBCustomComboBox* TwwPopupListbox::Combo() const { return dynamic_cast<TwwDBCustomComboBox*>(Owner()); }

void TwwPopupListbox::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    // A top-level window owned by the combo: its notifications still reach
    // the combo, and it never takes the focus from the edit.
    Params.Style = (Params.Style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP | WS_BORDER;
    // Assigned, not combined, so extended styles set by the base class are dropped.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    // Windows keeps the screen area under the list and can restore it on hiding without repainting
    // the windows below.
    Params.WindowClass.Style |= CS_SAVEBITS;
}

void TwwPopupListbox::CreateWnd() {
    TCustomListBox::CreateWnd();
    // The list draws its selection in the focused colours while the focus stays in the edit.
    CallWindowProc(DefWndProc(), Handle(), WM_SETFOCUS, 0, 0);
}

void TwwPopupListbox::WndProc(TMessage& Message) {
    // A click in the list must leave the focus, and the active window, with the edit.
    if (Message.Msg == WM_MOUSEACTIVATE) {
        // The window stays inactive but the click is still delivered, so ListMouseUp can accept
        // the row.
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomListBox::WndProc(Message);
}

void TwwPopupListbox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TwwDBCustomComboBox* combo = Combo();
    if (!combo) {
        TCustomListBox::DrawItem(Index, Rect, State);
        return;
    }
    // Stays true while painting may go on. A handler that throws or a row painted in two columns
    // clears it, which stops the later painters for this row.
    bool drawn = true;
    TCanvas* canvas = Canvas();
    if (Assigned(combo->OnDrawItem) && combo->IsOwnerDraw()) {
        // Unselected rows are erased in the list's own colours before the handler runs; a selected
        // row keeps the colours already set on the canvas.
        if (!State.Contains(odSelected)) {
            canvas->Brush()->SetColor(Color());
            canvas->Font()->SetColor(Font()->Color());
            canvas->TextRect(Rect, Rect.Left, Rect.Top, "");
        }
        try {
            combo->OnDrawItem(combo, Index, Rect, State);
        } catch (...) {
            // An exception must not leave the paint code, so it ends the drawing of this row and
            // nothing more.
            drawn = false;
        }
    }
    // Without a set width the first column gets half the list: a list 200 wide splits at 100.
    const int w1 = combo->Column1Width() != 0 ? combo->Column1Width() : Width() / 2;
    if (combo->TwoColumnDisplay() && drawn && Index >= 0 && Index < Items()->Count()) {
        const AnsiString item = Items()->Strings(Index);
        canvas->FillRect(Rect);
        TRect first = Rect;
        first.Right = std::min(Rect.Right, Rect.Left + w1);
        canvas->TextRect(first, first.Left + 1, first.Top + 1, item);
        TRect second = Rect;
        second.Left = first.Right;
        // The row text is the display part under MapList and otherwise the value part, so the
        // second column shows the opposite one.
        canvas->TextRect(second, second.Left + 1, second.Top + 1,
                         combo->MapList() ? combo->DisplayToValue(item) : combo->ValueToDisplay(item));
        drawn = false;
    }
    if (drawn && !Assigned(combo->OnDrawItem)) TCustomListBox::DrawItem(Index, Rect, State);
    const int mru = combo->MRUCount();
    // The last recent row draws a line near its bottom and the first ordinary row one near its
    // top, giving a double separator. With three recent rows of height 20, row 2 draws at y 59 and
    // row 3 at y 61.
    if (mru > 0 && (Index == mru - 1 || Index == mru)) {
        canvas->Pen()->SetColor(clBtnShadow);
        const int y = Index == mru - 1 ? Rect.Bottom - 1 : Rect.Top + 1;
        canvas->MoveTo(0, y);
        canvas->LineTo(Width(), y);
    }
}

void TwwPopupListbox::WMKeyDown(TMessage& Message) {
    TwwDBCustomComboBox* combo = Combo();
    const WORD key = Message.CharCode();
    const bool moving = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    // The base handler moves the selection and the resulting LBN_SELCHANGE reaches CNCommand while
    // this flag is set. That is how CNCommand tells a move by key from a mouse selection. The flag
    // is cleared on leaving, even by an exception.
    if (combo && moving) combo->FListKeyMoving = true;
    TwwFinally done([combo, moving] {
        if (combo && moving) combo->FListKeyMoving = false;
    });
    TCustomListBox::WMKeyDown(Message);
}

void TwwPopupListbox::CNCommand(TMessage& Message) {
    TCustomListBox::CNCommand(Message);
    TwwDBCustomComboBox* combo = Combo();
    if (!combo || HiWord(Message.WParam) != LBN_SELCHANGE) return;
    // Rows chosen with the mouse are not copied here; they reach the edit when the button is
    // released and CloseUp accepts them.
    if (ItemIndex() < 0 || !combo->FListShowing || !combo->FListKeyMoving) return;
    // Moving through the list does not open the record for editing. A bound combo copies the row
    // only if its data link is editing already.
    if (combo->Field() && !combo->DataLink()->Editing()) return;
    if (combo->IsBound() || !combo->ReadOnly()) combo->SetText(Items()->Strings(ItemIndex()));
    combo->SelectAllIfCaret();
}

// Works out what the text will be once the key is applied, selects the first row beginning with it
// and lets ApplyListSearch bring edit and list into line. Owner-drawn combos have no typed text,
// so their search string is gathered here from key to key; the others start from the edit's text.
void TwwPopupListbox::KeyPress(char& Key) {
    TwwDBCustomComboBox* combo = Combo();
    const unsigned char code = static_cast<unsigned char>(Key);
    if (Key == '\x1B') FSearchText.clear();
    if (!combo || !(Key == '\b' || code >= 32)) {
        TCustomListBox::KeyPress(Key);
        return;
    }
    const bool ownerDraw = combo->IsOwnerDraw();
    if (ownerDraw) {
        const uint32_t now = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512, within the pause.
        if (now - FLastKeyTime > ListSearchPause) FSearchText.clear();
        FLastKeyTime = now;
    } else {
        FSearchText = combo->Text();
    }
    const int selStart = combo->SelStart();
    const int selLength = combo->SelLength();
    AnsiString search;
    if (ownerDraw) {
        search = FSearchText + Key;
    } else if (Key == '\b') {
        search = FSearchText;
        const int len = static_cast<int>(search.size());
        // With "Blue" and the caret at the end, min(5, 4) gives 4 and the last character goes,
        // leaving "Blu". With "lue" selected it gives 2, and three characters go, leaving "B".
        // Empty text gives 0 and nothing is erased.
        const int from = std::min(selStart + 1, len);  // 1-based
        if (from >= 1)
            search.erase(static_cast<size_t>(from - 1), static_cast<size_t>(std::max(selLength, 1)));
    } else {
        const size_t start = std::min(static_cast<size_t>(selStart), FSearchText.size());
        const size_t after = std::min(start + static_cast<size_t>(selLength), FSearchText.size());
        // The key replaces the selection: "Blue" with "lue" selected and "r" typed gives "Br".
        search = FSearchText.substr(0, start) + Key + FSearchText.substr(after);
    }
    if (ownerDraw) FSearchText = search;
    // Read before the search, because LB_SELECTSTRING moves the selection and ApplyListSearch may
    // have to put it back.
    const int oldIndex = ItemIndex();
    const int mru = combo->MRUCount();
    const AnsiString probe = search.substr(0, 255);
    // The message starts after the given row and wraps round at the end. With three recent rows it
    // gets 2 and begins at row 3, so ordinary rows are tried before the recent ones; with none it
    // gets -1 and begins at the top.
    const LRESULT found =
        Perform(LB_SELECTSTRING, static_cast<WPARAM>(mru - 1), PointerToLParam(probe.c_str()));
    const AnsiString foundText =
        found >= 0 && ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : AnsiString();
    if (!ownerDraw) FSearchText = search;
    ApplyListSearch(found >= 0, foundText, Key, oldIndex);
    // Cleared so that the list box does not run its own character search on the same key.
    Key = 0;
}

// Moves the start of the selection one to the left and selects from there to the end. In "Blue"
// with "e" selected, the start goes from 3 to 2 and "ue" is selected. At 0 it stays there with the
// whole text selected.
void TwwPopupListbox::StepBackSelection() {
    TwwDBCustomComboBox* combo = Combo();
    const int start = std::max(0, combo->SelStart() - 1);
    combo->SetSelStart(start);
    combo->SetSelLength(static_cast<int>(combo->Text().size()) - start);
}

// Settles edit and list after a search. A typed letter leaves the edit alone here, since the edit
// handles the same character itself. A backspace shortens the text where typing is free; in a
// list-only combo it keeps a whole item in the edit and widens the selected tail instead.
void TwwPopupListbox::ApplyListSearch(bool Found, const AnsiString& FoundText, char Key, int OldIndex) {
    TwwDBCustomComboBox* combo = Combo();
    const bool listOnly = combo->Style() == csDropDownList;
    const bool backspace = Key == '\b';
    auto textToSearch = [&] {
        combo->SetText(FSearchText);
        combo->SetSelStart(static_cast<int>(FSearchText.size()));
    };
    if (!Found) {
        if (backspace) {
            if (listOnly) {
                if (FSearchText.empty() && combo->ShowMatchText()) StepBackSelection();
            } else {
                combo->SetListSelection(-1);
                textToSearch();
            }
        } else if (!listOnly && combo->ListShowing()) {
            // No row begins with the typed text, so none stays selected; CloseUp would otherwise
            // replace the text with that row.
            combo->SetListSelection(-1);
        }
        return;
    }
    if (!backspace) return;
    if (listOnly) {
        const AnsiString text = combo->Text();
        if (EqualsIgnoreCase(text, FoundText)) {
            // The shortened text still leads to the item shown. For "Blue" with "e" selected the
            // search is "Blu", which finds "Blue" again, so just the selected tail grows.
            StepBackSelection();
        } else if (BeginsIgnoringCase(text, FoundText)) {
            combo->SetText(FoundText);
            combo->SetSelStart(static_cast<int>(FoundText.size()));
        } else {
            // The search landed on an unrelated item. The old row is selected again, so that a
            // backspace cannot change the choice.
            combo->SetListSelection(OldIndex);
            StepBackSelection();
        }
        return;
    }
    textToSearch();
    // "Blu" may have found "Blue", but unless both are equal the row is deselected, so that
    // closing the list keeps the typed "Blu".
    if (combo->ListShowing() && !EqualsIgnoreCase(FSearchText, FoundText)) combo->SetListSelection(-1);
}

// ---------------------------------------------------------------- combo box

TwwDBCustomComboBox::TwwDBCustomComboBox(TComponent* AOwner)
    : TwwDBCustomCombo(AOwner), FItems(std::make_unique<TwwComboStringList>(this)),
      FHistoryList(std::make_unique<TwwHistoryList>()) {
    FHistoryList->SetOwner(this);
    SetButtonStyle(cbsDownArrow);
}

TwwDBCustomComboBox::~TwwDBCustomComboBox() {
    // The hook is tied to the popup list and must be gone before that list is destroyed.
    RemoveMouseHook();
    FHistoryList.reset();
    // The list goes with the control's children.
}

void TwwDBCustomComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TwwDBCustomCombo::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupList) {
        // The list can be freed as an owned component before this object ends. Dropping the
        // pointer and the showing flag keeps later calls from using it.
        FPopupList = nullptr;
        FListShowing = false;
    }
}

void TwwDBCustomComboBox::SetItems(TStrings* Value) {
    FItems->Assign(Value);
    // The same field value may translate to another display text under the new items, so the edit
    // is refreshed.
    DataChange(this);
}

// Takes over the settings one by one and keeps the combo's own list object; the entries are not
// taken over. Null is ignored.
void TwwDBCustomComboBox::SetHistoryList(TwwHistoryList* Value) {
    if (!Value) return;
    FHistoryList->SetSection(Value->Section());
    FHistoryList->SetFileName(Value->FileName());
    FHistoryList->SetMaxSize(Value->MaxSize());
    FHistoryList->SetStorageType(Value->StorageType());
    FHistoryList->SetEnabled(Value->Enabled());
    FHistoryList->SetMRUEnabled(Value->MRUEnabled());
    FHistoryList->SetMRUMaxSize(Value->MRUMaxSize());
}

void TwwDBCustomComboBox::SetStyle(TComboBoxStyle Value) {
    // The button changes just when csSimple is entered or left, so a button hidden by the program
    // stays hidden across other style changes. The old style must be read before it is
    // overwritten.
    if (Value == csSimple) SetShowButton(false);
    else if (FStyle == csSimple) SetShowButton(true);
    FStyle = Value;
}

bool TwwDBCustomComboBox::IsBound() { return Field() != nullptr; }

bool TwwDBCustomComboBox::IsOwnerDraw() {
    return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
}

// False for owner-drawn combos and for list-only combos without ShowMatchText. Those paint their
// content as a whole and pick items by first letter, as KeyPress shows.
bool TwwDBCustomComboBox::ShowsCaret() {
    if (IsOwnerDraw()) return false;
    return !(FStyle == csDropDownList && !FShowMatchText);
}

bool TwwDBCustomComboBox::IsTypingAllowed() { return !IsOwnerDraw() && FStyle != csDropDownList; }

// Compares without regard to case and takes the first matching line, so "red" gives "R" for
// "Red<TAB>R". Unknown text comes back unchanged in two-column mode and as an empty value with
// MapList alone.
AnsiString TwwDBCustomComboBox::DisplayToValue(const AnsiString& Display) const {
    if (!FMapList && !FTwoColumnDisplay) return Display;
    AnsiString result = FTwoColumnDisplay ? Display : AnsiString();
    for (int i = 0; i < FItems->Count(); ++i) {
        const AnsiString line = FItems->Strings(i);
        if (EqualsIgnoreCase(DisplayPart(line), Display)) return ValuePart(line);
    }
    return result;
}

// Values are compared exactly, unlike display texts: "r" does not find "Red<TAB>R" and gives an
// empty display.
AnsiString TwwDBCustomComboBox::ValueToDisplay(const AnsiString& Value) const {
    if (!FMapList && !FTwoColumnDisplay) return Value;
    for (int i = 0; i < FItems->Count(); ++i) {
        const AnsiString line = FItems->Strings(i);
        if (ValuePart(line) == Value) return DisplayPart(line);
    }
    return {};
}

AnsiString TwwDBCustomComboBox::GetFieldText() {
    // Without this test, empty text could match a line with an empty display part and store that
    // line's value.
    if (FStyle == csDropDown && Text().empty()) return {};
    return DisplayToValue(Text());
}

bool TwwDBCustomComboBox::GetDisplayForValue(const AnsiString& Value, AnsiString& DisplayText) {
    // False tells the caller that no translation applies; DisplayText is then left untouched.
    if (!FMapList) return false;
    DisplayText = ValueToDisplay(Value);
    return true;
}

void TwwDBCustomComboBox::CreatePopupList() {
    // The combo is made the owner because TwwPopupListbox::Combo finds it that way.
    FPopupList = new TwwPopupListbox(this);
    FPopupList->SetVisible(false);
    FPopupList->SetIntegralHeight(true);
    // A provisional height; DropDown sets the real one before the list is shown.
    FPopupList->SetItemHeight(11);
    FPopupList->SetParent(this);
    FPopupList->SetParentShowHint(false);
    FPopupList->SetShowHint(false);
    FPopupList->HandleNeeded();
    SetWindowPos(FPopupList->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    FPopupList->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ListMouseUp(Sender, Button, Shift, X, Y);
    };
}

void TwwDBCustomComboBox::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft) return;
    // Releasing the button outside the rows after dragging leaves the list open and the choice
    // unmade.
    if (PtInRect(FPopupList->ClientRect(), TPoint(X, Y))) CloseUp(true);
}

void TwwDBCustomComboBox::EnsureListFilled() {
    if (!FPopupList) CreatePopupList();
    // An empty list is refilled even when the items are unchanged, so a combo without items does
    // this on each call.
    if (FPopupList->Items()->Count() == 0 || FItemsChanged) FillDropDownList();
    FItemsChanged = false;
}

// Rebuilds the rows. "Red<TAB>R" appears as "Red" with MapList and as "R" without it. History
// entries are merged in next, and the recent entries go on top last, so that sorting cannot
// scatter them.
void TwwDBCustomComboBox::FillDropDownList() {
    if (!FPopupList) CreatePopupList();
    TStrings* list = FPopupList->Items();
    list->BeginUpdate();
    TwwFinally endUpdate([list] { list->EndUpdate(); });
    list->Clear();
    for (int i = 0; i < FItems->Count(); ++i) {
        const AnsiString line = FItems->Strings(i);
        const AnsiString value = ValuePart(line);
        list->Add(FMapList || value.empty() ? DisplayPart(line) : value);
    }
    if (FHistoryList->Enabled()) FHistoryList->LoadAndMerge(list);
    if (FHistoryList->Enabled() && FHistoryList->MRUEnabled()) {
        TStringList copy;
        copy.Assign(list);
        if (Sorted()) copy.Sort();
        // The list's own sorting is switched off before the rows go back in and the recent entries
        // are inserted; the copy has been sorted already if Sorted is set.
        FPopupList->SetSorted(false);
        list->Assign(&copy);
        TStringList* entries = FHistoryList->Entries();
        const int n = entries->Count();
        const int m = FHistoryList->MRUCount();
        // Newer entries stand at the end of the history, so inserting each at row 0 puts the
        // newest on top. Entries a, b, c, d with two recent ones give d, c and then the ordinary
        // rows.
        for (int i = n - m; i < n; ++i) list->Insert(0, entries->Strings(i));
    }
    FItemsChanged = false;
}

// Until the popup list exists, the remembered index answers in its place.
int TwwDBCustomComboBox::ItemIndex() { return FPopupList ? FPopupList->ItemIndex() : FStoredItemIndex; }

// Selects a row and copies it to the edit without asking for edit mode or marking a change;
// callers acting for the user do both. -1 clears the text, while another index outside the rows
// leaves it as it is.
void TwwDBCustomComboBox::SetItemIndex(int Value) {
    FStoredItemIndex = Value;
    EnsureListFilled();
    SetListSelection(Value);
    if (Value >= 0 && Value < FPopupList->Items()->Count()) SetText(FPopupList->Items()->Strings(Value));
    else if (Value == -1) SetText("");
}

void TwwDBCustomComboBox::SetListSelection(int Index) {
    if (!FPopupList) return;
    // LB_SETCURSEL sends no LBN_SELCHANGE, so a selection made by code does not pass through
    // CNCommand. An index of -1 removes the selection.
    if (FPopupList->HandleAllocated()) FPopupList->Perform(LB_SETCURSEL, static_cast<WPARAM>(Index), 0);
    FPopupList->SetItemIndex(Index);
}

void TwwDBCustomComboBox::SelectAllIfCaret() {
    if (ShowsCaret()) SelectAll();
}

// Finds a row equal to the text, ignoring case, or returns -1. While the popup has no window or no
// rows the item lines are searched, and the index then refers to those.
int TwwDBCustomComboBox::FindListItem(const AnsiString& Text, int Start) {
    if (!FPopupList || !FPopupList->HandleAllocated() || FPopupList->Items()->Count() == 0) {
        for (int i = 0; i < FItems->Count(); ++i)
            if (EqualsIgnoreCase(FItems->Strings(i), Text)) return i;
        return -1;
    }
    TStrings* list = FPopupList->Items();
    const int count = list->Count();
    if (Start == 0) {
        for (int i = 0; i < count; ++i)
            if (EqualsIgnoreCase(list->Strings(i), Text)) return i;
        return -1;
    }
    for (int k = 0; k < count; ++k) {
        // Visits all rows once in a circle, whatever the start. With five rows, a start of 7 gives
        // 2, 3, 4, 0, 1 and a start of -1 gives 4, 0, 1, 2, 3.
        const int i = ((Start % count) + count + k) % count;
        if (EqualsIgnoreCase(list->Strings(i), Text)) return i;
    }
    return -1;
}

// Puts a text into the history and the open rows, or does nothing if it is blank after trimming.
// The event is asked about texts not yet held, and its refusal leaves both lists unchanged.
// Writing to storage is left to the caller.
void TwwDBCustomComboBox::AddHistoryItem(const AnsiString& Text, bool ToHistory) {
    AnsiString text = Text;
    TrimTrailingChars(text, TCharSet(" \t"));
    if (text.empty()) return;
    TStringList* entries = FHistoryList->Entries();
    int held = -1;
    for (int i = 0; i < entries->Count() && held < 0; ++i)
        if (EqualsIgnoreCase(entries->Strings(i), text)) held = i;
    if (held < 0 && Assigned(OnAddHistoryItem)) {
        bool accept = true;
        OnAddHistoryItem(this, text, accept);
        if (!accept) return;
    }
    if (ToHistory) {
        // Deleting and adding again moves a known text to the end, which makes it the most recent
        // entry.
        if (held >= 0) entries->Delete(held);
        entries->Add(text);
    }
    if (FPopupList && FPopupList->HandleAllocated()) {
        TStrings* list = FPopupList->Items();
        bool inList = false;
        for (int i = 0; i < list->Count() && !inList; ++i) inList = EqualsIgnoreCase(list->Strings(i), text);
        if (!inList) list->Add(text);
    }
}

void TwwDBCustomComboBox::RemoveHistoryItem(const AnsiString& Text, bool FromHistory) {
    if (FromHistory) {
        TStringList* entries = FHistoryList->Entries();
        for (int i = 0; i < entries->Count(); ++i)
            if (EqualsIgnoreCase(entries->Strings(i), Text)) {
                entries->Delete(i);
                break;
            }
    }
    if (FPopupList && FPopupList->HandleAllocated()) {
        TStrings* list = FPopupList->Items();
        // A text can stand both among the recent rows and in the ordinary part, so up to two rows
        // go. The index stays put after a deletion, because the next row slides into its place.
        for (int removed = 0, i = 0; i < list->Count() && removed < 2;) {
            if (EqualsIgnoreCase(list->Strings(i), Text)) {
                list->Delete(i);
                ++removed;
            } else {
                ++i;
            }
        }
    }
}

void TwwDBCustomComboBox::ClearHistory() {
    FHistoryList->Entries()->Clear();
    // Saved at once, unlike after AddHistoryItem and RemoveHistoryItem. The popup rows stay until
    // the next refill.
    FHistoryList->Save();
}

void TwwDBCustomComboBox::SetDroppedDown(bool Value) {
    if (Value) {
        if (!FListShowing) DropDown();
    } else if (FListShowing) {
        // Closing from code accepts the selected row, as a click would.
        CloseUp(true);
    }
}

void TwwDBCustomComboBox::DropDown() {
    if (FListShowing || FStyle == csSimple) return;
    Invalidate();
    // Filled before the event so that the handler finds current rows, and again afterwards because
    // the handler may have changed the items.
    FillDropDownList();
    FPopupList->SetColor(Color());
    FPopupList->Font()->Assign(Font());
    if (Assigned(OnDropDown)) {
        OnDropDown(this);
        // The flag is tested after the event, so a handler can set it and show something of its
        // own instead. FListShowing is still false on this path.
        if (FDisableDropDownList) return;
        FillDropDownList();
    } else if (FDisableDropDownList) {
        return;
    }
    const bool mru = FHistoryList->Enabled() && FHistoryList->MRUEnabled();
    if (FStyle == csOwnerDrawFixed) FPopupList->SetStyle(lbOwnerDrawFixed);
    else if (FStyle == csOwnerDrawVariable) FPopupList->SetStyle(lbOwnerDrawVariable);
    else if (mru || FTwoColumnDisplay) FPopupList->SetStyle(lbOwnerDrawFixed);
    // A sorted list box would move the recent rows out of their place at the top.
    FPopupList->SetSorted(mru ? false : Sorted());
    int rowHeight = FItemHeight;
    if (rowHeight == 0) {
        FPopupList->Canvas()->Font()->Assign(FPopupList->Font());
        rowHeight = FPopupList->Canvas()->TextHeight("A") + 2;
    }
    FPopupList->SetItemHeight(rowHeight);
    // Three rows of height 15 under a limit of eight give 3 * 15 + 4 = 49.
    const int h = std::min(FPopupList->Items()->Count(), FDropDownCount) * rowHeight + 4;
    int w = FDropDownWidth;
    // A first column of 80 gives a list of 120; without one the list is as wide as the combo.
    if (w == 0) w = FColumn1Width != 0 ? FColumn1Width * 3 / 2 : Width();
    if (IsOwnerDraw() && Field()) SetListSelection(FindListItem(Text(), 0));
    else SetListSelection(Text().empty() ? -1 : FindListItem(Text(), 0));
    const TPoint corner = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
    // With a border the list moves up one pixel, so that its frame overlaps the combo's bottom
    // edge.
    int y = corner.y + Height() - (BorderStyle() == bsNone ? 0 : 1);
    TRect work;
    GetWorkArea(work);
    // Without room below, the list goes above the combo: top 700 and height 124 give 576.
    if (y + h > work.Height()) y = corner.y - h;
    int x = corner.x;
    // A list running off the right edge is aligned with the combo's right side instead. On a
    // screen 1024 wide, a combo at 900 that is 100 wide with a list of 200 gives 900 + 100 - 1 -
    // 200 = 799.
    if (corner.x + w > GetSystemMetrics(SM_CXSCREEN)) x = corner.x + Width() - 1 - w;
    SetWindowPos(FPopupList->Handle(), HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FListShowing = true;
    FEditOnNextKey = true;
    if (HandleAllocated()) ::SetFocus(Handle());
    // When a typed key opened the list, selecting everything would make that key replace the whole
    // text.
    if (!FAutoDroppingDown) SelectAllIfCaret();
    if (ShowsCaret() && HandleAllocated()) ShowCaret(Handle());
    FSavedShowHint = ShowHint();
    SetShowHint(false);
    Invalidate();
    InstallMouseHook(FPopupList);
    // CloseUp compares with this text to decide whether anything changed, and puts it back on
    // Escape.
    FTextAtDropDown = Text();
}

// Hides the list and, if accepted, writes the choice to the edit. It may be called with the list
// closed, as WMKillFocus does; then it resets the index for an empty text and removes the hook.
void TwwDBCustomComboBox::CloseUp(bool Accept) {
    if (FListShowing) {
        AnsiString newText;
        // Ends a mouse capture, such as a drag in the list, before the list is hidden.
        if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
        const int selected = FPopupList->ItemIndex();
        if (Accept && !ReadOnly() && selected >= 0 && FPopupList->Items()->Count() > 0)
            newText = FPopupList->Items()->Strings(selected);
        else if (FStyle == csDropDown || (FStyle == csDropDownList && selected < 0)) newText = Text();
        SetWindowPos(FPopupList->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        // Cleared before any text is written, so code called from there finds the list closed and
        // cannot close it a second time.
        FListShowing = false;
        // Escape (the one way to close without accepting) discards what the
        // keys moving in the list copied into the edit, and ends its search.
        if (!Accept) {
            FPopupList->ClearSearch();
            if (Text() != FTextAtDropDown) SetText(FTextAtDropDown);
        }
        if (Accept && (IsBound() || !ReadOnly())) {
            // Entering edit mode can bring a data change notice. DataChange ignores it while this
            // flag is set, otherwise the field's old value would overwrite the choice.
            FWritingFromList = true;
            TwwFinally done([this] { FWritingFromList = false; });
            // Choosing the text already there neither opens the record for editing nor marks a
            // change.
            if (newText != FTextAtDropDown && EditCanModify()) {
                if (!newText.empty()) SetText(newText);
                else if (FStyle == csDropDownList || FMapList) SetText("");
                FStoredItemIndex = FPopupList->ItemIndex();
                SetModifiedState(true);
                if (FHistoryList->Enabled() && Modified()) {
                    AddHistoryItem(Text(), true);
                    FHistoryList->Save();
                }
            }
        }
        if (!ShowsCaret() && HandleAllocated()) HideCaret(Handle());
        Invalidate();
        SelectAllIfCaret();
        // Raised after the text is written and the list hidden, so the handler sees the final
        // state.
        DoCloseUp(Accept);
        SetShowHint(FSavedShowHint);
    } else if (Accept && !FMapList && Text().empty()) {
        SetItemIndex(-1);
    }
    RemoveMouseHook();
}

void TwwDBCustomComboBox::SetDisplayFromValue(const AnsiString& Value) {
    // Text already standing for the value is left alone, which spares caret and selection. An
    // empty mapped value is the exception: an unknown text such as "xyz" also translates to empty,
    // and would stay visible if this returned.
    if (Value == GetFieldText() && !(Value.empty() && FMapList)) return;
    // Free text needs no matching row, so the value is shown even when the search gives -1.
    if (FStyle == csDropDown && !FMapList) {
        SetText(Value);
        FStoredItemIndex = FindListItem(Value, 0);
        return;
    }
    int i = -1;
    if (FMapList) {
        for (int k = 0; k < FItems->Count(); ++k) {
            const AnsiString line = FItems->Strings(k);
            if (ValuePart(line) == Value) {
                i = FindListItem(DisplayPart(line), 0);
                SetText(DisplayPart(line));
                break;
            }
        }
    } else if (!Value.empty()) {
        i = FindListItem(Value, 0);
    }
    if (FPopupList && FPopupList->HandleAllocated()) SetItemIndex(i);
    else FStoredItemIndex = i;
    if (i < 0 && ItemIndex() < 0) SetText("");
}

void TwwDBCustomComboBox::DataChange(TObject* Sender) {
    // Notices are ignored while CloseUp is writing its choice and while the control is being
    // destroyed.
    if (FWritingFromList || ComponentState().Contains(csDestroying)) return;
    if (FMapList || FHistoryList->Enabled()) EnsureListFilled();
    if (FMapList) {
        SetDisplayFromValue(Field() ? Field()->AsString() : AnsiString());
        // The base handler is skipped for a mapped combo, since the edit must show the translated
        // text.
        return;
    }
    if (Field()) {
        SetDisplayFromValue(Field()->DisplayText());
        if (IsOwnerDraw()) {
            // The drawing handler receives this index for the closed combo, so it has to follow
            // the field's value.
            FStoredItemIndex = FindListItem(Field()->AsString(), 0);
            Invalidate();
        }
    }
    TwwDBCustomCombo::DataChange(Sender);
}

void TwwDBCustomComboBox::DrawDisplayText(TCanvas* Canvas, const TRect& R, const AnsiString& Text, int X,
                                          int Y) {
    // The canvas is lent for this one call; the guard clears the pointer even if drawing throws.
    FDrawCanvas = Canvas;
    TwwFinally done([this] { FDrawCanvas = nullptr; });
    if (Assigned(OnDrawItem) && IsOwnerDraw()) {
        if (FListShowing) {
            Canvas->Brush()->SetColor(Color());
            Canvas->Font()->SetColor(Font()->Color());
        }
        Canvas->TextRect(R, R.Left, R.Top, "");
        try {
            OnDrawItem(this, FStoredItemIndex, R, TOwnerDrawState{odFocused});
        } catch (...) {
        }
        return;
    }
    Canvas->TextRect(R, X, Y, Text);
}

// ---------------------------------------------------------------- keys

void TwwDBCustomComboBox::WndProc(TMessage& Message) {
    // Shares out key messages between edit and list while the edit has the focus. Drop-down keys
    // are tried first, then an open list gets the message, and what is left goes to the base
    // class, which leads to KeyDown and KeyPress.
    if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_CHAR && Message.Msg != WM_SYSKEYDOWN) {
        TwwDBCustomCombo::WndProc(Message);
        return;
    }
    const WORD k = Message.CharCode();
    const bool keyDown = Message.Msg == WM_KEYDOWN;
    // These keys move the caret in the edit even while the list is open.
    const bool staysInEdit =
        FListShowing && keyDown && (k == VK_HOME || k == VK_END || k == VK_LEFT || k == VK_RIGHT);
    if (!staysInEdit) {
        if (keyDown && k == VK_F4) {
            TwwDBCustomCombo::WndProc(Message);
            return;
        }
        // Only key-down messages carry drop-down keys: "s" typed (115) is no F4.
        if (Message.Msg == WM_CHAR && k == VK_ESCAPE && FEscapeClosedList) {
            // The character of the Escape that closed the list: the edit's own
            // Escape would undo its text once more.
            FEscapeClosedList = false;
            return;
        }
        if (Message.Msg != WM_CHAR) {
            WORD key = k;
            const bool wasShowing = FListShowing;
            // The key is passed by reference and comes back as 0 when it was used up; writing it
            // into the message ends the processing below.
            HandleDropDownKeys(key, KeyDataToShiftState(Message.KeyData()));
            FEscapeClosedList = wasShowing && k == VK_ESCAPE && key == 0;
            Message.SetCharCode(key);
        }
        if (Message.CharCode() != 0 && FListShowing && FPopupList)
            SendMessage(FPopupList->Handle(), Message.Msg, Message.WParam, Message.LParam);
        if (Message.CharCode() == 0) return;
    }
    // The list has already moved its selection for this arrow key. With Shift held the key goes on
    // to the edit.
    if (FListShowing && Message.Msg != WM_CHAR && GetKeyState(VK_SHIFT) >= 0 &&
        (Message.CharCode() == VK_UP || Message.CharCode() == VK_DOWN))
        return;
    TwwDBCustomCombo::WndProc(Message);
}

// Tells whether a key may change the value. A combo without a data source may always change. A
// calculated field cannot be opened through the link, so its data set is put into edit mode
// directly.
bool TwwDBCustomComboBox::PrepareKeyChange() {
    if (!DataSource()) return true;
    if (DataLink()->Edit()) return true;
    if (Field() && Field()->Calculated() && EditCanModify()) {
        if (TDataSet* ds = DataSource()->DataSet()) ds->Edit();
        return true;
    }
    return false;
}

void TwwDBCustomComboBox::SelectItemFromKey(int Index) {
    EnsureListFilled();
    if (Index < 0 || Index >= FPopupList->Items()->Count()) return;
    // Edit mode is asked for before the text changes, so a refusal leaves the edit as it was.
    if (!PrepareKeyChange()) return;
    SetItemIndex(Index);
    SetModifiedState(true);
}

void TwwDBCustomComboBox::KeyDown(WORD& Key, TShiftState Shift) {
    if (Key == VK_RETURN && FHistoryList->Enabled()) AddHistoryItem(Text(), true);
    if (!FListShowing && FAutoDropDown && IsCharacterKey(Key) && Key != VK_BACK && Key != VK_DELETE &&
        !Shift.Contains(ssAlt)) {
        FAutoDroppingDown = true;
        TwwFinally done([this] { FAutoDroppingDown = false; });
        DropDown();
    }
    // The live key state is merged in, because the shift state passed along may lack Alt.
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    const bool ctrlX = Key == 'X' && Shift.Contains(ssCtrl);
    // A list-only combo must keep a whole item in its edit, so deleting keys are used up here.
    // With AllowClearKey and all the text selected they clear the choice. A backspace still
    // arrives later as a character and shortens the match in KeyPress.
    if (FShowMatchText && FStyle == csDropDownList && (Key == VK_DELETE || Key == VK_BACK || ctrlX)) {
        if (FAllowClearKey && SelLength() == static_cast<int>(Text().size()) && (IsBound() || !ReadOnly())) {
            bool go = true;
            if (!Text().empty() && DataSource()) go = PrepareKeyChange();
            if (go) {
                SetItemIndex(-1);
                SetModifiedState(true);
            }
        }
        Key = 0;
        return;
    }
    // Inside a grid the arrows are left for the grid. Elsewhere they step through the items with
    // the list closed.
    if (!FListShowing && !(Parent() && ::IsClassNamed(Parent(), "TCustomGrid")) &&
        (Key == VK_DOWN || Key == VK_UP)) {
        if (IsBound() || !ReadOnly()) {
            EnsureListFilled();
            // With nothing chosen the index is -1, so Down picks row 0. Up from row 0 gives -1 and
            // is refused by the range test, so the choice does not wrap.
            const int next = FStoredItemIndex + (Key == VK_DOWN ? 1 : -1);
            if (next >= 0 && next < FPopupList->Items()->Count() && (!DataSource() || PrepareKeyChange())) {
                SetItemIndex(next);
                SetModifiedState(true);
                SelectAllIfCaret();
            }
        }
        // The base KeyDown is not reached on this path, so the handler is called here.
        if (Assigned(OnKeyDown)) OnKeyDown(this, Key, Shift);
        Key = 0;
        return;
    }
    // The first character after opening the list starts the edit; DropDown sets the flag again
    // next time.
    if (FListShowing && (FStyle != csDropDown || FAutoDropDown) && IsCharacterKey(Key) && FEditOnNextKey) {
        PrepareEdit();
        FEditOnNextKey = false;
    }
    TwwDBCustomCombo::KeyDown(Key, Shift);
}

void TwwDBCustomComboBox::KeyPress(char& Key) {
    const AnsiString text = Text();
    const int selStart = SelStart();
    const int selLength = SelLength();
    const size_t start = std::min(static_cast<size_t>(selStart), text.size());
    const size_t after = std::min(start + static_cast<size_t>(selLength), text.size());
    // The text as it would stand with the key applied, used to look for a match before the edit
    // changes.
    const AnsiString typed = text.substr(0, start) + Key + text.substr(after);
    EnsureListFilled();
    const unsigned char code = static_cast<unsigned char>(Key);
    if (Key == '\b' || Key == '\x18') {
        if (FListShowing) {
            // The open list received this character first and has already applied a backspace to
            // the text.
            Key = 0;
        } else if (FStyle == csDropDownList) {
            FillDropDownList();
            FPopupList->KeyPress(Key);
        }
    }
    // Completion works at the end of the text. With "lue" of "Blue" selected and "l" typed, the
    // result "Bl" has length 2 and the start 1 passes. A key typed at position 1 with nothing
    // selected gives five characters, and 1 is less than 4.
    if (Key != 0 && FShowMatchText && code >= 32 && code <= 254 && typed != text &&
        selStart >= static_cast<int>(typed.size()) - 1) {
        TStrings* list = FPopupList->Items();
        const int count = list->Count();
        const int first = MRUCount();
        int match = -1;
        for (int k = 0; k < count && match < 0; ++k) {
            // Starts behind the recent rows and wraps: with two of them among five rows the order
            // is 2, 3, 4, 0, 1. The ordinary row wins over its recent copy.
            const int i = (first + k) % count;
            if (BeginsIgnoringCase(list->Strings(i), typed)) match = i;
        }
        if (match >= 0) {
            SelectItemFromKey(match);
            if (!IsBound() || DataLink()->Editing()) {
                // The completed tail is selected so that the next key replaces it: after "Bl" the
                // edit holds "Blue" with "ue" selected.
                SetSelStart(static_cast<int>(typed.size()));
                SetSelLength(static_cast<int>(Text().size()) - static_cast<int>(typed.size()));
            }
            Key = 0;
        } else if (FStyle == csDropDownList) {
            // A list-only combo refuses a character that leads to no item.
            Key = 0;
        }
    } else if (Key != 0 && !ShowsCaret() && code >= 32 && code <= 254) {
        TStrings* list = FPopupList->Items();
        const int count = list->Count();
        int match = -1;
        for (int k = 1; k <= count && match < 0; ++k) {
            // The search begins after the current row and comes to that row last, so pressing the
            // same letter repeatedly steps through its items. With four rows and row 3 chosen it
            // starts at row 0.
            const int i = ((FStoredItemIndex + k) % count + count) % count;
            if (BeginsIgnoringCase(list->Strings(i), AnsiString(1, Key))) match = i;
        }
        if (match >= 0) SelectItemFromKey(match);
        if (FStyle == csDropDownList) Key = 0;
    }
    if (Key != 0) {
        const bool autoFill = AutoFillDate();
        // Date filling works on field values, but the edit of a mapped combo holds display texts,
        // so it is off for this call.
        if (FMapList) SetAutoFillDate(false);
        TwwFinally restore([this, autoFill] { SetAutoFillDate(autoFill); });
        TwwDBCustomCombo::KeyPress(Key);
        if (!FMapList && Field() && DataSource() && DataSource()->DataSet() &&
            DataSource()->DataSet()->State() == dsBrowse && Field()->AsString() != Field()->DisplayText() &&
            SelStart() == 0) {
            // The base handling left the caret at the start although the record is not being
            // edited, so the earlier selection is put back.
            SetSelStart(selStart);
            SetSelLength(selLength);
        }
    }
    if (Key == '\r') Key = 0;
}

void TwwDBCustomComboBox::KeyUp(WORD& Key, TShiftState Shift) {
    if (FAllowClearKey && (Key == VK_DELETE || Key == VK_BACK)) {
        if (FListShowing) {
            if (Text().empty()) SetItemIndex(-1);
        } else if (FStyle == csDropDownList && !FShowMatchText) {
            // KeyDown clears list-only combos that show matching text; those without a caret are
            // cleared here on release.
            PrepareEdit();
            SetText("");
            SetItemIndex(-1);
            SetModifiedState(true);
        }
    }
    TwwDBCustomCombo::KeyUp(Key, Shift);
}

// ---------------------------------------------------------------- messages

void TwwDBCustomComboBox::CMCancelMode(TMessage& Message) {
    auto* sender = LParamToPointer<TControl>(Message.LParam);
    // Clicks on the combo itself, its list or its button do not cancel. A click on any other
    // control closes the list and accepts the row.
    if (sender == this || (sender && (sender == FPopupList || sender == Button()))) return;
    CloseUp(true);
}

void TwwDBCustomComboBox::WMKillFocus(TMessage& Message) {
    TwwDBCustomCombo::WMKillFocus(Message);
    CloseUp(true);
    if (FHistoryList->Enabled() && Modified()) {
        AddHistoryItem(Text(), true);
        FHistoryList->Save();
    }
}

void TwwDBCustomComboBox::CNKeyDown(TMessage& Message) {
    const WORD key = Message.CharCode();
    if (FListShowing) {
        // Tab accepts the row before the focus moves on.
        if (key == VK_TAB) CloseUp(true);
        // Kept from the base handler so that a dialog's default or cancel button does not act on
        // them; the open list uses them instead.
        if (key == VK_RETURN || key == VK_ESCAPE) return;
    }
    TwwDBCustomCombo::CNKeyDown(Message);
}

void TwwDBCustomComboBox::WMCut(TMessage& Message) {
    // Cutting part of the text would leave something that is no item. WMClear keeps the same rule.
    if (FStyle == csDropDownList && FShowMatchText && !FAllowClearKey) {
        Message.Result = 1;
        return;
    }
    TwwDBCustomCombo::WMCut(Message);
}

void TwwDBCustomComboBox::WMClear(TMessage& Message) {
    if (FStyle == csDropDownList && FShowMatchText && !FAllowClearKey) {
        Message.Result = 1;
        return;
    }
    TwwDBCustomCombo::WMClear(Message);
}

void TwwDBCustomComboBox::WMPaste(TMessage& Message) {
    // Pasted text need not be an item, so list-only combos refuse it.
    if (FStyle == csDropDownList) return;
    TwwDBCustomCombo::WMPaste(Message);
}

void TwwDBCustomComboBox::CMEnter(TMessage& Message) {
    TwwDBCustomCombo::CMEnter(Message);
    // Rebuilt on entry so that the merged history is current before the user types.
    if (FHistoryList->Enabled()) FillDropDownList();
}

// ---------------------------------------------------------------- published

bool TwwDBComboBox::GlyphStored() const { return const_cast<TwwDBComboBox*>(this)->IsButtonGlyphStored(); }

void TwwDBComboBox::DoCloseUp(bool Accept) {
    if (Assigned(OnCloseUp)) OnCloseUp(this, Accept);
}

void TwwDBComboBox::DescribeProperties(TPropertyTable& T) {
    using C = TwwDBComboBox;
    PublishEditProperties(T);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("MapList", &C::MapList, &C::SetMapList).NoDefault();
    T.Property("Items", &C::Items, &C::SetItems);
    T.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount).NoDefault();
    T.Property("ItemHeight", &C::ItemHeight, &C::SetItemHeight).NoDefault();
    T.Property("AllowClearKey", &C::AllowClearKey, &C::SetAllowClearKey).NoDefault();
    T.Property("Sorted", &C::Sorted, &C::SetSorted).NoDefault();
    T.Property("Style", &C::Style, &C::SetStyle).NoDefault();
    T.Property("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).Default(false);
    T.Property("ShowMatchText", &C::ShowMatchText, &C::SetShowMatchText).Default(false);
    // Zero here, as for Column1Width, means that DropDown works the width out itself.
    T.Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
    T.Property("DisableDropDownList", &C::DisableDropDownList, &C::SetDisableDropDownList).Default(false);
    T.Property("Column1Width", &C::Column1Width, &C::SetColumn1Width).Default(0);
    T.Property("TwoColumnDisplay", &C::TwoColumnDisplay, &C::SetTwoColumnDisplay).Default(false);
    T.Property("HistoryList", &C::HistoryList, &C::SetHistoryList);
    T.Property("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle).Default(cbsDownArrow);
    T.Property("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth).Default(0);
    T.Property("ShowButton", &C::GetShowButton, &C::SetShowButton);
    T.Property("ButtonEffects", &C::ButtonEffects, &C::SetButtonEffects);
    T.Property("ButtonGlyph", &C::ButtonGlyph, &C::SetButtonGlyph).Stored(&C::GlyphStored);
    T.Event("OnDropDown", &C::OnDropDown);
    T.Event("OnCloseUp", &C::OnCloseUp);
    T.Event("OnDrawItem", &C::OnDrawItem);
    T.Event("OnMeasureItem", &C::OnMeasureItem);
    T.Event("OnAddHistoryItem", &C::OnAddHistoryItem);
}
