/*
 * Keeps trees of menu items and shows them as a popup menu at a point or as drop-downs of a form's
 * menu bar, drawn and run by its own window and modal loop. Each showing is one TMenuSession,
 * shared by RunMenu, the window procedure and the keyboard hook, and it ends once Done is set. A
 * chosen item is not clicked there: its command number is posted to a hidden window, which looks
 * the item up in Commands and clicks it. TMainMenu::DropDown runs one session after another as the
 * keys or the mouse move along the bar. Short cuts need no window: the tree is searched and the
 * item clicked directly.
 */
#include "platform/ui/Menus.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/gfx/ImageList.h"
#include "platform/ui/Forms.h"
#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_ENUM(TPopupAlignment, "paLeft", "paRight", "paCenter")
ZELMOR_IMPLEMENT_COMPONENT(TMenuItem, TComponent)
ZELMOR_IMPLEMENT_CLASS(TMenu, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TPopupMenu, TMenu)
ZELMOR_IMPLEMENT_COMPONENT(TMainMenu, TMenu)

// ---------------------------------------------------------------------------
// Short cuts
// ---------------------------------------------------------------------------

TShortCut ShortCut(WORD Key, TShiftState Shift) {
    // The key takes the low byte and the modifiers are flags beside it, so a key code above 255
    // cannot be held and gives scNone.
    if (Key & 0xFF00) return scNone;
    TShortCut S = Key;
    if (Shift.Contains(ssShift)) S |= scShift;
    if (Shift.Contains(ssCtrl)) S |= scCtrl;
    if (Shift.Contains(ssAlt)) S |= scAlt;
    return S;
}

void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift) {
    Key = ShortCut & 0xFF;
    Shift = {};
    if (ShortCut & scShift) Shift.Include(ssShift);
    if (ShortCut & scCtrl) Shift.Include(ssCtrl);
    if (ShortCut & scAlt) Shift.Include(ssAlt);
}

namespace {

// The name of a key in short cut texts, empty for a key that has none. ShortCutToText and
// TextToShortCut both go through it, so a key added here can be both written and read.
AnsiString KeyName(WORD Key) {
    static const std::map<WORD, const char*> Names = {
        {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
        {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
        {VK_HOME, "Home"},   {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
        {VK_DOWN, "Down"},   {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};
    auto It = Names.find(Key);
    if (It != Names.end()) return It->second;
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return AnsiString(1, static_cast<char>(Key));
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return AnsiString(1, static_cast<char>('0' + Key - VK_NUMPAD0));
    // 23 past F1 is F24, the last function key.
    if (Key >= VK_F1 && Key <= VK_F1 + 23) return "F" + IntToStr(Key - VK_F1 + 1);
    return {};
}

}  // namespace

// The modifiers come in the fixed order Shift, Ctrl, Alt, whatever order the text was typed in. A
// key without a name gives an empty text, even when modifiers are set.
AnsiString ShortCutToText(TShortCut ShortCut) {
    AnsiString Name = KeyName(ShortCut & 0xFF);
    if (Name.empty()) return {};
    AnsiString R;
    if (ShortCut & scShift) R += "Shift+";
    if (ShortCut & scCtrl) R += "Ctrl+";
    if (ShortCut & scAlt) R += "Alt+";
    return R + Name;
}

// Takes the modifiers off the front in any order and any case, then tries each key code until
// KeyName gives the rest of the text. "ctrl+shift+f5" loses "ctrl+" in the first pass and "shift+"
// in the second; the third finds nothing, and "f5" is matched against the key names. A text that
// names no key gives scNone, and the modifiers are dropped too.
TShortCut TextToShortCut(std::string_view Text) {
    TShortCut Mods = 0;
    for (bool Found = true; Found;) {
        Found = false;
        for (auto [Prefix, Bit] :
             {std::pair<const char*, TShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
            size_t N = std::string_view(Prefix).size();
            // The text must be longer than the prefix, so a prefix is never taken when no key
            // would be left after it.
            if (Text.size() > N && SameText(Text.substr(0, N), Prefix)) {
                Mods |= Bit;
                Text.remove_prefix(N);
                Found = true;
            }
        }
    }
    // Codes are tried from low to high, so a name shared by two keys gives the lower code: "5" is
    // the key of the top row, not the one on the number pad.
    for (int Key = 1; Key < 256; ++Key) {
        AnsiString Name = KeyName(static_cast<WORD>(Key));
        if (!Name.empty() && SameText(Name, Text)) return static_cast<TShortCut>(Key | Mods);
    }
    return scNone;
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

namespace {

// Items by command number, for the WM_COMMAND that a popup menu posts.
std::unordered_map<WORD, TMenuItem*>& Commands() {
    static std::unordered_map<WORD, TMenuItem*> Map;
    return Map;
}

// Gives a number no living item uses. The WORD wraps after 65535, so 0 is skipped and numbers
// still in the map are passed over.
WORD NextCommand() {
    static WORD Next = 0;
    do {
        ++Next;
    } while (Next == 0 || Commands().count(Next));
    return Next;
}

// The caption as it reads on screen: a "&" is dropped and the character after it kept as it is, so
// "Save && E&xit" becomes "Save & Exit". A "&" at the very end has nothing to mark and stays.
AnsiString StripAccel(std::string_view Caption) {
    AnsiString R;
    for (size_t I = 0; I < Caption.size(); ++I) {
        if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
        R += Caption[I];
    }
    return R;
}

}  // namespace

// Every item gets a command number and an entry in Commands for its whole life, whether or not it
// is in a menu yet.
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
    FCommand = NextCommand();
    Commands()[FCommand] = this;
}

// Leaves the parent first, then frees the children, and gives up the command number last. A click
// posted before that finds no entry and is dropped.
TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) {
        TMenuItem* Child = FItems.back();
        FItems.pop_back();
        // The child is already out of the list, so its parent link must be cleared before Free:
        // otherwise its destructor would call Remove, which throws for an item it cannot find.
        Child->FParent = nullptr;
        Child->Free();
    }
    Commands().erase(FCommand);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("Menu index out of range (" + IntToStr(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

// An item has one parent at a time, so it must be removed from the old one before it goes into
// another. A null item is ignored, and an index outside the list is moved to the nearer end.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Only unlinks the item; it is not freed and may be inserted again.
void TMenuItem::Remove(TMenuItem* Item) {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It == FItems.end()) throw EInvalidOperation("Sub-menu is not in menu");
    FItems.erase(It);
    Item->FParent = nullptr;
}

// Takes the item out without freeing it, unlike Clear, which frees the children.
void TMenuItem::Delete(int Index) { Remove(Items(Index)); }

void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* Child = FItems.back();
        FItems.pop_back();
        // Cleared before Free for the same reason as in the destructor: the child must not try to
        // remove itself from a list it has left.
        Child->FParent = nullptr;
        Child->Free();
    }
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Value is the place in the list once the item has been taken out: in A, B, C, moving A to 1 gives
// B, A, C. Insert clamps it, so a large value puts the item last. An item without a parent is left
// alone.
void TMenuItem::SetMenuIndex(int Value) {
    if (!FParent) return;
    TMenuItem* P = FParent;
    P->Remove(this);
    P->Insert(Value, this);
}

// Looks at the direct children only and compares without the "&" marks on either side, so "File"
// finds "&File".
TMenuItem* TMenuItem::Find(std::string_view Caption) const {
    for (TMenuItem* I : FItems)
        if (AnsiSameText(StripAccel(I->FCaption), StripAccel(Caption))) return I;
    return nullptr;
}

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // Checking a radio item unchecks the other radio items of its group under the same parent.
    // Their field is set directly, so the whole change ends in one MenuChanged. Unchecking a radio
    // item checks no other in its place.
    if (Value && FRadioItem && FParent)
        for (TMenuItem* Sibling : FParent->FItems)
            if (Sibling != this && Sibling->FRadioItem && Sibling->FGroupIndex == FGroupIndex)
                Sibling->FChecked = false;
    MenuChanged();
}

void TMenuItem::SetCaption(const AnsiString& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    MenuChanged();
}

void TMenuItem::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    MenuChanged();
}

void TMenuItem::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    MenuChanged();
}

void TMenuItem::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    MenuChanged();
}

// Only the hidden root item that TMenu makes has FMenu set, so the climb has to reach the top. An
// item or subtree not yet in a menu gives null, and MenuChanged then does nothing.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* Root = this;
    while (Root->FParent) Root = Root->FParent;
    return Root->FMenu;
}

void TMenuItem::MenuChanged() {
    if (TMenu* Menu = GetParentMenu()) Menu->ItemChanged();
}

// The one way to OnClick, used by short cuts, by posted commands and by a top item about to drop
// down. Enabled is tested at this moment, so an item disabled after it was chosen does not fire.
void TMenuItem::Click() {
    if (FEnabled && Assigned(OnClick)) OnClick(this);
}

// Hides the root item: a first-level item reports the menu itself as its parent.
// SetParentComponent does the reverse and adds to the menu's root when given a menu.
TComponent* TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (FParent) FParent->Remove(this);
    if (auto* Menu = dynamic_cast<TMenu*>(Value)) Menu->Items()->Add(this);
    else if (auto* Item = dynamic_cast<TMenuItem*>(Value)) Item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
    for (TMenuItem* I : FItems) Proc(I);
}

void TMenuItem::DescribeProperties(TPropertyTable& T) {
    using M = TMenuItem;
    T.Property("Caption", &M::Caption, &M::SetCaption);
    T.Property("Checked", &M::Checked, &M::SetChecked).Default(false);
    T.Property("Default", &M::Default, &M::SetDefault).Default(false);
    T.Property("Enabled", &M::Enabled, &M::SetEnabled).Default(true);
    T.Property("GroupIndex", &M::GroupIndex, &M::SetGroupIndex).Default(0);
    T.Property("HelpContext", &M::HelpContext, &M::SetHelpContext).Default(0);
    T.Property("Hint", &M::Hint, &M::SetHint);
    T.Property("ImageIndex", &M::ImageIndex, &M::SetImageIndex).Default(-1);
    T.Property("RadioItem", &M::RadioItem, &M::SetRadioItem).Default(false);
    T.Property("ShortCut", &M::ShortCut, &M::SetShortCut).Default(0);
    T.Property("Visible", &M::Visible, &M::SetVisible).Default(true);
    T.Event("OnClick", &M::OnClick);
    T.Event("OnDrawItem", &M::OnDrawItem);
    T.Event("OnMeasureItem", &M::OnMeasureItem);
}

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // The root item is never shown; its children are the first level of the menu. Its FMenu is the
    // link by which GetParentMenu finds the menu from any depth.
    FItems = NewComponent<TMenuItem>(this);
    FItems->FMenu = this;
}

TMenu::~TMenu() = default;

void TMenu::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    FImages = Value;
    // Asks to be told when the list is destroyed, so that Notification can clear FImages before
    // anything draws with it.
    if (Value) Value->FreeNotification(this);
    ItemChanged();
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

namespace {

// Searches depth first, an item before its children. An invisible item is skipped with everything
// below it, so its short cuts do not work either. Disabled items are found; Click deals with them.
TMenuItem* FindIn(TMenuItem* Root, int Value, TFindItemKind Kind) {
    for (int I = 0; I < Root->Count(); ++I) {
        TMenuItem* Item = Root->Items(I);
        if (!Item->Visible()) continue;
        if ((Kind == fkCommand && Item->Command() == Value) ||
            (Kind == fkShortCut && Item->ShortCut() != scNone && Item->ShortCut() == Value))
            return Item;
        if (TMenuItem* Found = FindIn(Item, Value, Kind)) return Found;
    }
    return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItem(int Value, TFindItemKind Kind) const { return FindIn(FItems, Value, Kind); }

// Builds the short cut from the message and clicks the item that has it. Shift and Ctrl come from
// the keyboard state, where a negative value means the key is down; Alt comes from the message's
// own key data.
bool TMenu::IsShortCut(TMessage& Message) {
    TShortCut S = static_cast<TShortCut>(Message.CharCode() & 0xFF);
    if (S == 0 || (Message.CharCode() & 0xFF00)) return false;
    if (GetKeyState(VK_SHIFT) < 0) S |= scShift;
    if (GetKeyState(VK_CONTROL) < 0) S |= scCtrl;
    if (static_cast<uint32_t>(Message.KeyData()) & KF_ALTDOWN) S |= scAlt;
    TMenuItem* Item = FindItem(S, fkShortCut);
    if (!Item) return false;
    // The key is the menu's even when the item is disabled: nothing else acts on it.
    Item->Click();
    return true;
}

// The children of the root are given as the menu's own, so the root itself does not appear.
void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

// Asks the popup menus from the control outwards through its parents, then the form's main menu.
// The first one that knows the short cut takes it, so an inner popup menu wins over an outer one.
bool IsMenuKey(TWinControl* Control, TMessage& Message) {
    for (TControl* C = Control; C; C = C->Parent())
        if (TPopupMenu* Menu = C->PopupMenu())
            if (Menu->IsShortCut(Message)) return true;
    TCustomForm* Form = GetParentForm(Control);
    return Form && Form->Menu() && Form->Menu()->IsShortCut(Message);
}

bool IsMenuBarKey(TWinControl* Control, TMessage& Message) {
    TCustomForm* Form = GetParentForm(Control);
    return Form && Form->Menu() && Form->Menu()->IsBarKey(Message);
}

// ---------------------------------------------------------------------------
// The popup menu's window
// ---------------------------------------------------------------------------

namespace {

constexpr int CheckColumn = 18;  // room left of the captions for the check mark
constexpr int SeparatorHeight = 8;

// One showing of a menu: its items, the one under the keys or the mouse, and the choice.
struct TMenuSession {
    HWND Wnd = nullptr;
    TMenu* Menu = nullptr;
    std::vector<TMenuItem*> Items;  // the visible ones, in order
    // Where each item of Items stands, under the same index, in client coordinates of the menu's
    // window.
    std::vector<TRect> Rects;
    int Hot = -1;
    TMenuItem* Chosen = nullptr;
    bool Done = false;
    TFont Font;
    // Left edge of the short cut texts, set by MeasureMenu from the widest caption.
    int ShortCutX = 0;
    int Column = CheckColumn;
    // A main menu's drop-down: Left and Right leave for the next top item
    // (Side -1 or 1), and the mouse on another top item of the bar leaves for it.
    bool OnBar = false;
    int Side = 0;
    std::function<int(TPoint)> BarItemAt;  // screen point to top item, -1 for none
    // The bar index of the item dropped down now, which OtherBarItem must not report as another
    // one.
    int OwnItem = -1;
    // The bar index the mouse leaves for, -1 for none.
    int SwitchTo = -1;
    // Tells a press on the bar from a mere move along it; DropDown treats a top item without items
    // differently in the two cases.
    bool PressedOutside = false;
    // A top item without items, reached by Left or Right: Return chooses it.
    TMenuItem* Top = nullptr;
    // Keys that came after the menu was done with, for the drop-down it leaves for.
    std::vector<WORD> Pending;
};

// Leads from a window to its session, as MenuProc is given only the handle. Messages that come
// before the entry is made or after it is erased go to DefWindowProc.
std::unordered_map<HWND, TMenuSession*>& Sessions() {
    static std::unordered_map<HWND, TMenuSession*> Map;
    return Map;
}

// A disabled item counts as selectable: it can be lit by the keys or the mouse, and only Choose
// turns it down.
bool Selectable(const TMenuItem* Item) { return !Item->IsLine(); }

// Needs both the menu's OwnerDraw and a handler on the item; an item without a handler is drawn
// the usual way even in an owner-drawn menu.
bool DrawsItself(const TMenuSession& S, const TMenuItem* Item) {
    return S.Menu && S.Menu->OwnerDraw() && Assigned(Item->OnDrawItem);
}

// Lays out the items and gives the size of the window. With no images, captions up to 60 wide and
// short cuts up to 40, Width is 18 + 60 + 16 + 40 + 18 = 152, the short cuts start at 94, and the
// window ends up 154 wide. Without any short cut, their column and its gap are left out.
void MeasureMenu(TMenuSession& S, int& Width, int& Height) {
    HDC DC = GetDC(nullptr);
    DC->Font()->Assign(&S.Font);
    int TextH = DC->TextHeight("Wy");
    int ItemH = std::max(TextH + 6, 18);
    int CaptionW = 0, KeysW = 0;
    TCustomImageList* Images = S.Menu ? S.Menu->Images() : nullptr;
    S.Column = Images ? std::max(CheckColumn, Images->Width() + 6) : CheckColumn;
    for (TMenuItem* I : S.Items) {
        if (I->IsLine()) continue;
        TRect R(0, 0, 0, 0);
        DC->DrawText(I->Caption(), R, DT_CALCRECT | DT_SINGLELINE);
        CaptionW = std::max(CaptionW, R.Width());
        KeysW = std::max(KeysW, DC->TextWidth(ShortCutToText(I->ShortCut())));
    }
    Width = S.Column + CaptionW + (KeysW ? 16 + KeysW : 0) + 18;
    S.ShortCutX = S.Column + CaptionW + 16;
    // The heights are collected first because a handler may still widen the menu. The rectangles
    // are made after the last item is measured, so that all get the final width.
    std::vector<int> Heights;
    for (TMenuItem* I : S.Items) {
        int H = I->IsLine() ? SeparatorHeight : ItemH;
        if (S.Menu && S.Menu->OwnerDraw() && Assigned(I->OnMeasureItem)) {
            int W = Width - 4;
            // Set again for each item, since the handler before may have changed the font of the
            // shared DC.
            DC->Font()->Assign(&S.Font);
            I->OnMeasureItem(I, DC, W, H);
            Width = std::max(Width, W + 4);
        }
        Heights.push_back(H);
    }
    ReleaseDC(nullptr, DC);
    // The items are stacked below a 2 pixel edge: heights 19, 8 and 19 start at 2, 21 and 29, and
    // end at 48, which makes the window 50 high.
    int Y = 2;
    S.Rects.clear();
    for (int H : Heights) {
        S.Rects.emplace_back(2, Y, Width - 2, Y + H);
        Y += H;
    }
    Width += 2;
    Height = Y + 2;
}

void PaintItem(TMenuSession& S, HDC DC, TMenuItem* I, const TRect& R, bool Hot) {
    if (DrawsItself(S, I)) {
        // The state is saved around the handler, so that what it changes in the DC does not carry
        // over to the next items. The handler draws everything, the highlight included.
        int Saved = DC->SaveDC();
        DC->Font()->Assign(&S.Font);
        I->OnDrawItem(I, DC, R, Hot);
        DC->RestoreDC(Saved);
        return;
    }
    if (Hot) {
        TBrush H;
        H.SetColor(clHighlight);
        DC->FillRect(R, H);
    }
    DC->Font()->Assign(&S.Font);
    DC->Font()->SetStyle(I->Default() ? TFontStyles{fsBold} : TFontStyles{});
    DC->SetBkMode(TRANSPARENT);
    TRect T(R.Left + S.Column, R.Top, R.Right, R.Bottom);
    TRect Keys(S.ShortCutX, R.Top, R.Right - 8, R.Bottom);
    AnsiString KeyText = ShortCutToText(I->ShortCut());
    // Draws caption and short cut together, moved by D pixels right and down. A disabled item that
    // is not lit is drawn twice, a light copy at 1 and the grey one at 0, which gives the engraved
    // look.
    auto Text = [&](TColor Color, int D) {
        DC->SetTextColor(Color);
        TRect A = T, B = Keys;
        OffsetRect(A, D, D);
        OffsetRect(B, D, D);
        DC->DrawText(I->Caption(), A, DT_SINGLELINE | DT_VCENTER);
        if (!KeyText.empty()) DC->DrawText(KeyText, B, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    };
    if (!I->Enabled()) {
        if (!Hot) Text(clBtnHighlight, 1);
        Text(clGrayText, 0);
    } else {
        Text(Hot ? clHighlightText : clMenuText, 0);
    }
    TCustomImageList* Images = S.Menu ? S.Menu->Images() : nullptr;
    // An image index outside the list falls through to the plain check mark. With a valid image
    // there is no room for a tick, so a checked item gets a sunken frame around its image.
    if (Images && I->ImageIndex() >= 0 && I->ImageIndex() < Images->Count()) {
        // Centred in the check column: an image 16 wide makes the column 22, so it stands 3 pixels
        // in.
        int X = R.Left + (S.Column - Images->Width()) / 2, Y = R.Top + (R.Height() - Images->Height()) / 2;
        if (I->Checked()) {
            TRect Box(X - 2, Y - 2, X + Images->Width() + 2, Y + Images->Height() + 2);
            DC->DrawEdge(Box, BDR_SUNKENOUTER, BF_RECT);
        }
        Images->Draw(DC, X, Y, I->ImageIndex(), I->Enabled());
    } else if (I->Checked()) {
        // A tick (or a dot for a radio item) in the check column.
        DC->Pen()->SetColor(Hot ? clHighlightText : clMenuText);
        DC->Pen()->SetWidth(1);
        int X = R.Left + 5, Y = R.Top + R.Height() / 2;
        if (I->RadioItem()) {
            DC->Brush()->SetColor(Hot ? clHighlightText : clMenuText);
            DC->Ellipse(X + 1, Y - 3, X + 7, Y + 3);
        } else {
            // The same bent line three times, each a pixel lower, makes a tick three pixels thick.
            for (int D = 0; D < 3; ++D) {
                TPoint P[] = {TPoint(X, Y - 1 + D), TPoint(X + 2, Y + 1 + D), TPoint(X + 7, Y - 4 + D)};
                DC->Polyline(P);
            }
        }
    }
}

// Repaints the whole window, background first, which is why MenuProc can answer WM_ERASEBKGND
// without erasing.
void PaintMenu(TMenuSession& S, HDC DC) {
    TRect Client;
    GetClientRect(S.Wnd, Client);
    TBrush Face;
    Face.SetColor(clMenu);
    DC->FillRect(Client, Face);
    TRect Edge = Client;
    DC->DrawEdge(Edge, EDGE_RAISED, BF_RECT);
    for (size_t K = 0; K < S.Items.size(); ++K) {
        TMenuItem* I = S.Items[K];
        TRect R = S.Rects[K];
        // A line is drawn here as an etched groove at mid height, unless it has its own draw
        // handler.
        if (I->IsLine() && !DrawsItself(S, I)) {
            TRect L(R.Left + 1, R.Top + R.Height() / 2 - 1, R.Right - 1, R.Top + R.Height() / 2 + 1);
            DC->DrawEdge(L, EDGE_ETCHED, BF_TOP);
            continue;
        }
        PaintItem(S, DC, I, R, static_cast<int>(K) == S.Hot);
    }
}

// Gives lines and disabled items too, so callers test what they got; -1 when the point is on no
// item.
int ItemAt(const TMenuSession& S, TPoint ClientPoint) {
    for (size_t K = 0; K < S.Rects.size(); ++K)
        if (PtInRect(S.Rects[K], ClientPoint)) return static_cast<int>(K);
    return -1;
}

// The application's hint while a menu shows: the lit item's long hint.
void ShowHotHint(const TMenuSession& S) {
    if (!Application) return;
    const bool Lit = S.Hot >= 0 && S.Hot < static_cast<int>(S.Items.size());
    Application->SetHint(Lit ? TControl::GetLongHint(S.Items[static_cast<size_t>(S.Hot)]->Hint())
                             : AnsiString());
}

void SetHot(TMenuSession& S, int Index) {
    if (Index == S.Hot) return;
    S.Hot = Index;
    ShowHotHint(S);
    InvalidateRect(S.Wnd, nullptr, false);
}

// Only notes the choice and ends the session. The click is posted by whoever ran the menu, after
// its window is gone.
void Choose(TMenuSession& S, int Index) {
    if (Index < 0 || Index >= static_cast<int>(S.Items.size())) return;
    TMenuItem* I = S.Items[static_cast<size_t>(Index)];
    // A disabled item or a line does not close the menu.
    if (!Selectable(I) || !I->Enabled()) return;
    S.Chosen = I;
    S.Done = true;
}

// Moves the light to the next selectable item and wraps at the ends: with 4 items, down from 3 is
// (3 + 1 + 4) % 4 = 0 and up from 0 is 3. With nothing lit it starts at the first or the last
// item. At most N tries are made, so a menu of lines alone ends the search with nothing changed.
void Step(TMenuSession& S, int Direction) {
    int N = static_cast<int>(S.Items.size());
    if (N == 0) return;
    int I = S.Hot;
    for (int K = 0; K < N; ++K) {
        I = I < 0 ? (Direction > 0 ? 0 : N - 1) : (I + Direction + N) % N;
        if (Selectable(S.Items[static_cast<size_t>(I)])) {
            SetHot(S, I);
            return;
        }
    }
}

void MenuKey(TMenuSession& S, WORD Key) {
    switch (Key) {
    case VK_UP: Step(S, -1); return;
    case VK_DOWN: Step(S, 1); return;
    case VK_HOME:
        // With nothing lit, Step begins at the end it is going away from, which makes Home the
        // first selectable item and End the last.
        S.Hot = -1;
        Step(S, 1);
        return;
    case VK_END:
        S.Hot = -1;
        Step(S, -1);
        return;
    case VK_LEFT:
    case VK_RIGHT:
        if (S.OnBar) {
            S.Side = Key == VK_LEFT ? -1 : 1;
            S.Done = true;
        }
        return;
    case VK_RETURN:
        if (S.Items.empty() && S.Top && S.Top->Enabled()) {
            S.Chosen = S.Top;
            S.Done = true;
        }
        Choose(S, S.Hot);
        return;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10: S.Done = true; return;
    default: break;
    }
    // The underlined letter: one item takes it at once; several take turns.
    std::vector<int> Matches;
    for (size_t K = 0; K < S.Items.size(); ++K)
        if (Selectable(S.Items[K]) && IsAccel(Key, S.Items[K]->Caption()))
            Matches.push_back(static_cast<int>(K));
    if (Matches.size() == 1) {
        SetHot(S, Matches[0]);
        Choose(S, Matches[0]);
    } else if (!Matches.empty()) {
        // Matches is in ascending order, as upper_bound needs. With matches at 1 and 4, a light on
        // 1 goes to 4, and from 4 or from nothing it goes to 1.
        auto Next = std::upper_bound(Matches.begin(), Matches.end(), S.Hot);
        SetHot(S, Next == Matches.end() ? Matches[0] : *Next);
    }
}

// The top item of the bar under a point of the menu's window, other than the
// one dropped down; -1 for none.
int OtherBarItem(TMenuSession& S, TPoint ClientPoint) {
    if (!S.BarItemAt) return -1;
    TPoint P = ClientPoint;
    ClientToScreen(S.Wnd, P);
    int I = S.BarItemAt(P);
    return I == S.OwnItem ? -1 : I;
}

// Turns window messages into changes of the session. The window has the capture, so mouse messages
// from outside it come here too, with points outside the client area.
LRESULT MenuProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto It = Sessions().find(Wnd);
    if (It == Sessions().end()) return DefWindowProc(Wnd, Msg, WParam, LParam);
    TMenuSession& S = *It->second;
    switch (Msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        TPaintStruct PS;
        HDC DC = BeginPaint(Wnd, PS);
        if (DC) PaintMenu(S, DC);
        EndPaint(Wnd, PS);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int I = ItemAt(S, MousePoint(LParam));
        if (I >= 0 && Selectable(S.Items[static_cast<size_t>(I)])) SetHot(S, I);
        // Along the bar, the mouse takes the drop-down from item to item.
        int Other = I < 0 ? OtherBarItem(S, MousePoint(LParam)) : -1;
        if (Other >= 0) {
            S.SwitchTo = Other;
            S.Done = true;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        TRect R;
        GetClientRect(Wnd, R);
        // A press outside the menu closes it; on another top item of the bar, that one drops down.
        if (!PtInRect(R, MousePoint(LParam))) {
            S.SwitchTo = OtherBarItem(S, MousePoint(LParam));
            S.PressedOutside = true;
            S.Done = true;
        }
        return 0;
    }
    case WM_LBUTTONUP:
    // The choice falls on release, not on press. A release over no item gives -1, which Choose
    // ignores, so the menu stays open.
    case WM_RBUTTONUP: Choose(S, ItemAt(S, MousePoint(LParam))); return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the menu, since presses outside would no
        // longer reach it.
        if (LParamToHandle(LParam) != Wnd) S.Done = true;
        return 0;
    // Keeps a click in the menu from activating its window, so the focus stays where it was.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
}

void EnsureMenuClass() {
    TWndClass C;
    if (GetWindowClassInfo("PopupMenu", C)) return;
    C.Name = "PopupMenu";
    C.Style = CS_SAVEBITS | CS_DBLCLKS;
    C.WndProc = MenuProc;
    RegisterWindowClass(C);
}

// The hidden window that runs a chosen item's OnClick from the message loop.
HWND CommandWindow() {
    static HWND Wnd = nullptr;
    if (!Wnd || !IsWindow(Wnd))
        Wnd = AllocateHWnd([](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
            if (Msg != WM_COMMAND) return DefWindowProc(W, Msg, WParam, LParam);
            // The item is looked up by number on arrival, because it may have been freed after the
            // message was posted.
            auto It = Commands().find(LoWord(WParam));
            if (It == Commands().end()) return 0;
            // An EScriptError goes on to the caller of the message loop. Other exceptions are
            // handed to the application, or thrown on when there is none.
            try {
                It->second->Click();
            } catch (const EScriptError&) {
                throw;
            } catch (...) {
                if (!Application) throw;
                Application->HandleException(It->second);
            }
            return 0;
        });
    return Wnd;
}

// Posting lets the menu's window, capture and hook go before OnClick runs, so a handler may open a
// dialog or another menu.
void PostClick(TMenuItem* Item) { PostMessage(CommandWindow(), WM_COMMAND, Item->Command(), 0); }

// Shows the visible children of Parent (none for null) with the top-left corner at (X, Y)
// (moved in when it would leave the screen; Above is where a menu that
// cannot open downwards ends) and runs until the session is done.
void RunMenu(TMenuSession& S, TMenuItem* Parent, int X, int Y, int Above, std::vector<WORD> Replay = {}) {
    GetMenuFont(S.Font);
    for (int I = 0; Parent && I < Parent->Count(); ++I)
        if (Parent->Items(I)->Visible()) S.Items.push_back(Parent->Items(I));
    // A top item of the bar without items still takes the keys, with no window to show.
    if (S.Items.empty() && !S.OnBar) return;
    EnsureMenuClass();
    int W = 0, H = 0;
    if (!S.Items.empty()) MeasureMenu(S, W, H);
    // A menu that would leave the screen opens the other way.
    TRect Scr = ScreenRect();
    // Near the right edge, a drop-down of the bar slides left until it fits, while a popup menu
    // opens to the left of its point. On a screen 1024 wide, a menu of 150 at 1000 goes to 874 on
    // the bar and to 850 as a popup.
    if (X + W > Scr.Right) X = std::max(Scr.Left, S.OnBar ? Scr.Right - W : X - W);
    // Above is the point itself for a popup and the top of the bar item for a drop-down, which
    // therefore opens over the bar without covering the item.
    if (Y + H > Scr.Bottom) Y = std::max(Scr.Top, Above - H);
    if (X < Scr.Left) X = Scr.Left;
    S.Wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "PopupMenu", "", WS_POPUP, X,
                           Y, W, H, nullptr, 0, nullptr);
    if (!S.Wnd) return;
    // Must come before the window is shown, as MenuProc paints only what it finds in Sessions.
    Sessions()[S.Wnd] = &S;
    // Whatever happens in the loop, the window, the capture and the hook go.
    struct TCleanup {
        TMenuSession& S;
        HHOOK Hook = nullptr;
        ~TCleanup() {
            if (Application) Application->EndMenuHints();
            // The hook holds a reference to S, so it may not outlive this call.
            if (Hook) UnhookWindowsHookEx(Hook);
            // The entry goes before the capture and the window do, so the messages those two cause
            // no longer reach the session.
            Sessions().erase(S.Wnd);
            if (GetCapture() == S.Wnd) ReleaseCapture();
            if (IsWindow(S.Wnd)) DestroyWindow(S.Wnd);
        }
    } Cleanup{S};
    if (Application) Application->BeginMenuHints();
    ShowHotHint(S);
    SetWindowPos(S.Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Lets the present holder of the capture break off what it is doing before the menu takes the
    // capture away.
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
    SetCapture(S.Wnd);
    // The keys are the menu's while it shows, whoever has the focus.
    Cleanup.Hook = SetWindowsHookEx(WH_KEYBOARD, [&S](int Code, WPARAM Key, LPARAM Data) -> LRESULT {
        // Returning 0 passes the key on and 1 swallows it. Releases are swallowed too, even after
        // the menu is done.
        if (Code != HC_ACTION) return 0;
        if (static_cast<uint32_t>(Data) & KF_UP) return 1;
        // Keys typed ahead of a move along the bar belong to the next drop-down;
        // after a choice or an escape they go where they would have gone.
        if (S.Done) {
            if (S.Side == 0 && S.SwitchTo < 0) return 0;
            S.Pending.push_back(static_cast<WORD>(Key));
            return 1;
        }
        MenuKey(S, static_cast<WORD>(Key));
        return 1;
    });
    // Keys left over from the drop-down before are played first. With Right, Right, Down typed
    // quickly, the first Right ends one menu, the second ends the next during this replay, and
    // Down goes into Pending for the third.
    for (WORD Key : Replay) {
        if (S.Done) S.Pending.push_back(Key);
        else MenuKey(S, Key);
    }
    // The menu's own loop: a key the menu takes is no message, so the loop
    // looks at the menu before it waits for more.
    while (!S.Done && IsWindow(S.Wnd)) {
        Application->ProcessMessages();
        // Tested again because handling the messages may have ended the menu, and WaitMessage
        // would then wait for input nobody needs.
        if (S.Done || !IsWindow(S.Wnd) || Application->Terminated()) break;
        Application->Idle();
        WaitMessage();
    }
}

}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (Assigned(OnPopup)) OnPopup(Sender);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

// Returns when the menu has closed; the chosen item's OnClick runs later, from the message loop.
// OnPopup comes before the visible items are gathered, so its handler may still change them.
// FPopupPoint keeps the point asked for, not the one shifted for the alignment.
void TPopupMenu::Popup(int X, int Y) {
    FPopupPoint = TPoint(X, Y);
    DoPopup(this);
    TMenuSession S;
    S.Menu = this;
    if (FAlignment != paLeft) {
        // The width is known once laid out: a first pass measures it.
        TMenuSession Probe;
        Probe.Menu = this;
        GetMenuFont(Probe.Font);
        for (int I = 0; I < Items()->Count(); ++I)
            if (Items()->Items(I)->Visible()) Probe.Items.push_back(Items()->Items(I));
        int W = 0, H = 0;
        MeasureMenu(Probe, W, H);
        // With a width of 120 and X at 300, paRight starts the menu at 180 and paCenter at 240.
        // RunMenu may still move it to keep it on the screen.
        X -= FAlignment == paRight ? W : W / 2;
    }
    RunMenu(S, Items(), X, Y, Y);
    if (S.Chosen) PostClick(S.Chosen);
}

// ---------------------------------------------------------------------------
// The main menu and its bar
// ---------------------------------------------------------------------------

namespace {

constexpr int BarItemPadding = 7;  // each side of a top item's caption

}  // namespace

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

// The form must forget the menu, or it would go on using a menu that no longer exists.
TMainMenu::~TMainMenu() {
    if (FForm) FForm->SetMenu(nullptr);
}

int TMainMenu::BarHeight() { return GetSystemMetrics(SM_CYMENU); }

// The visible top items with their places, side by side from the left of Bar. Painting, hit
// testing and dropping down all use it, so they agree, and a bar index means a position in this
// list, not in Items(). A caption 30 wide takes 30 + 2 * 7 = 44 pixels.
std::vector<std::pair<TMenuItem*, TRect>> TMainMenu::BarItems(const TRect& Bar) const {
    std::vector<std::pair<TMenuItem*, TRect>> R;
    HDC DC = GetDC(nullptr);
    TFont Font;
    GetMenuFont(Font);
    DC->Font()->Assign(&Font);
    int X = Bar.Left;
    for (int I = 0; I < Items()->Count(); ++I) {
        TMenuItem* Item = Items()->Items(I);
        if (!Item->Visible()) continue;
        TRect T(0, 0, 0, 0);
        DC->DrawText(Item->Caption(), T, DT_CALCRECT | DT_SINGLELINE);
        int W = T.Width() + 2 * BarItemPadding;
        R.emplace_back(Item, TRect(X, Bar.Top, X + W, Bar.Bottom));
        X += W;
    }
    ReleaseDC(nullptr, DC);
    return R;
}

void TMainMenu::PaintBar(TCanvas* Canvas, const TRect& Bar) const {
    TBrush Face;
    Face.SetColor(clMenu);
    Canvas->FillRect(Bar, Face);
    TFont Font;
    GetMenuFont(Font);
    Canvas->Font()->Assign(&Font);
    Canvas->SetBkMode(TRANSPARENT);
    auto Items = BarItems(Bar);
    for (size_t K = 0; K < Items.size(); ++K) {
        auto [Item, R] = Items[K];
        // FDropped is a bar index too, -1 when nothing is dropped down.
        bool Open = static_cast<int>(K) == FDropped;
        if (Open) {
            TBrush H;
            H.SetColor(clHighlight);
            Canvas->FillRect(R, H);
        }
        TRect T = R;
        if (!Item->Enabled() && !Open) {
            Canvas->SetTextColor(clBtnHighlight);
            TRect E = T;
            OffsetRect(E, 1, 1);
            Canvas->DrawText(Item->Caption(), E, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        Canvas->SetTextColor(!Item->Enabled() ? clGrayText : Open ? clHighlightText : clMenuText);
        Canvas->DrawText(Item->Caption(), T, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
}

void TMainMenu::ItemChanged() {
    // SWP_FRAMECHANGED makes the window work out and repaint its frame, and the bar with it. Size,
    // place, order and activation are left alone.
    if (FForm && FForm->HandleAllocated())
        SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Drops down the item at a bar index and stays in the loop while the user moves along the bar, one
// session for each stop. ByKey lights the first selectable item. Along means the item was reached
// from a neighbour rather than directly, which decides what a top item without items does.
void TMainMenu::DropDown(int Index, bool ByKey) {
    bool Along = false;  // reached by Left or Right
    std::vector<WORD> Replay;
    if (!FForm || !FForm->HandleAllocated()) return;
    HWND Wnd = FForm->Handle();
    // Whatever ends the menu, the bar shows no item dropped down.
    struct TReset {
        TMainMenu* Menu;
        ~TReset() {
            Menu->FDropped = -1;
            Menu->ItemChanged();
        }
    } Reset{this};
    while (Index >= 0) {
        TRect Window;
        GetWindowRect(Wnd, Window);
        // Measured anew at each stop, as click handlers may have changed the items since the last
        // one.
        auto Items = BarItems(MenuBarRect(Wnd));
        if (Index >= static_cast<int>(Items.size())) return;
        TMenuItem* Top = Items[static_cast<size_t>(Index)].first;
        TRect R = Items[static_cast<size_t>(Index)].second;
        // The bar's rectangles count from the window's corner, but RunMenu wants screen
        // coordinates.
        OffsetRect(R, Window.Left, Window.Top);
        bool HasItems = false;
        for (int I = 0; I < Top->Count(); ++I) HasItems = HasItems || Top->Items(I)->Visible();
        // Reached directly, a top item without visible items is clicked like a button. Reached
        // along the bar it only shows as open, and Return chooses it.
        if (!HasItems && !Along) {
            if (Top->Enabled()) PostClick(Top);
            return;
        }
        // The top item's own click comes as its items are about to show, so
        // that it may bring their state up to date.
        if (HasItems && Top->Enabled()) Top->Click();
        FDropped = Index;
        ItemChanged();
        // Paints the bar at once, so the new item shows open before the menu appears.
        UpdateWindow(Wnd);
        TMenuSession S;
        S.Menu = this;
        S.OnBar = true;
        S.OwnItem = Index;
        S.Top = Top;
        S.BarItemAt = [this, Wnd](TPoint P) {
            TRect W;
            GetWindowRect(Wnd, W);
            TPoint InWindow(P.x - W.Left, P.y - W.Top);
            auto Items = BarItems(MenuBarRect(Wnd));
            for (size_t K = 0; K < Items.size(); ++K)
                if (PtInRect(Items[K].second, InWindow)) return static_cast<int>(K);
            return -1;
        };
        if (Top->Enabled()) {
            if (ByKey) {
                S.Hot = -1;
                // The first selectable item shows lit, as the keys left it.
                for (int I = 0, K = 0; I < Top->Count(); ++I) {
                    if (!Top->Items(I)->Visible()) continue;
                    if (Selectable(Top->Items(I))) {
                        S.Hot = K;
                        break;
                    }
                    ++K;
                }
            }
        }
        // A disabled top item drops down nothing, but the keys may pass over it.
        if (Top->Enabled() || Along)
            RunMenu(S, Top->Enabled() ? Top : nullptr, R.Left, R.Bottom, R.Top, std::move(Replay));
        if (S.Chosen) {
            PostClick(S.Chosen);
            return;
        }
        // The number of bar items, so that moving past either end wraps: with 3 items, Right from
        // 2 gives (2 + 1 + 3) % 3 = 0 and Left from 0 gives 2.
        int N = static_cast<int>(Items.size());
        Replay = std::move(S.Pending);
        if (S.Side != 0) {
            Index = (Index + S.Side + N) % N;
            ByKey = Along = true;
        } else if (S.SwitchTo >= 0) {
            Index = S.SwitchTo;
            ByKey = false;
            // A press on another top item counts as reaching it directly, so one without items is
            // clicked; sliding onto it with the mouse is not a click.
            Along = !S.PressedOutside;
        } else {
            return;
        }
    }
}

// F10 alone opens the first item, and Alt with an underlined letter opens the item that has it.
// DropDown runs its loop inside this call, so true comes back only when the menu has closed. A
// match on a disabled item still takes the key, though nothing drops down.
bool TMainMenu::IsBarKey(TMessage& Message) {
    WORD Key = Message.CharCode();
    bool Alt = (static_cast<uint32_t>(Message.KeyData()) & KF_ALTDOWN) != 0;
    if (Key == VK_F10 && !Alt && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        if (Items()->Count() == 0) return false;
        DropDown(0, true);
        return true;
    }
    // Alt together with Ctrl is left alone; on many keyboards that is AltGr, which types
    // characters.
    if (!Alt || GetKeyState(VK_CONTROL) < 0) return false;
    // Counts visible items only, to give the bar index that DropDown expects.
    int K = 0;
    for (int I = 0; I < Items()->Count(); ++I) {
        TMenuItem* Item = Items()->Items(I);
        if (!Item->Visible()) continue;
        if (IsAccel(Key, Item->Caption())) {
            DropDown(K, true);
            return true;
        }
        ++K;
    }
    return false;
}

void TPopupMenu::DescribeProperties(TPropertyTable& T) {
    using P = TPopupMenu;
    T.Property("Alignment", &P::Alignment, &P::SetAlignment).Default(paLeft);
    T.Property("AutoPopup", &P::AutoPopup, &P::SetAutoPopup).Default(true);
    T.Property("Images", &P::Images, &P::SetImages);
    T.Property("OwnerDraw", &P::OwnerDraw, &P::SetOwnerDraw).Default(false);
    T.Event("OnPopup", &P::OnPopup);
}

void TMainMenu::DescribeProperties(TPropertyTable& T) {
    using P = TMainMenu;
    T.Property("Images", &P::Images, &P::SetImages);
    T.Property("OwnerDraw", &P::OwnerDraw, &P::SetOwnerDraw).Default(false);
}

// Makes the item and the two menu classes known by name; TMenu, their common base, is not
// registered.
void RegisterMenuClasses() {
    RegisterClasses(
        {&TMenuItem::StaticClassInfo(), &TPopupMenu::StaticClassInfo(), &TMainMenu::StaticClassInfo()});
}
