/*
 * Fills a combo box with the folders from the root down to the current one, followed by the
 * sub-folders found there, and draws them as an indented tree. A new folder, drive or mask, a
 * choice in the list and the end of loading all lead to Populate, which rebuilds the items behind
 * the most recently used ones. Each item it adds carries a number instead of a real object, and
 * DrawItem reads the indent and the picture from it. A choice is handed to the linked file combo
 * box before the list is rebuilt.
 */
#include "reportview/OvcDrCbx.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/gfx/FileIcons.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_COMPONENT(TOvcDirectoryComboBox, TOvcBaseComboBox)

namespace {
// What an item carries: 64 + its level for the chain, the attributes for a sub-folder.
int ItemTag(TStrings* Items, int Index) { return int(reinterpret_cast<intptr_t>(Items->Objects(Index))); }
TObject* AsObject(int Value) { return reinterpret_cast<TObject*>(intptr_t(Value)); }

// The path's components: "C:", "datos", "2026".
std::vector<AnsiString> PathComponents(const AnsiString& Path) {
    // Empty pieces are dropped, so a trailing or doubled backslash adds no component: "C:\datos\"
    // gives "C:" and "datos".
    std::vector<AnsiString> parts;
    size_t start = 0;
    for (;;) {
        size_t at = Path.find('\\', start);
        AnsiString part = Path.substr(start, at == AnsiString::npos ? AnsiString::npos : at - start);
        if (!part.empty()) parts.push_back(part);
        if (at == AnsiString::npos) break;
        start = at + 1;
    }
    return parts;
}
}  // namespace

TOvcDirectoryComboBox::TOvcDirectoryComboBox(TComponent* AOwner)
    : TOvcBaseComboBox(AOwner), FOpen(LoadBaseBitmap("ORFOLDEROPEN")),
      FClosed(LoadBaseBitmap("ORFOLDERCLOSED")) {
    SetOvcItemHeight(16);
}

TOvcDirectoryComboBox::~TOvcDirectoryComboBox() = default;

void TOvcDirectoryComboBox::SetDirectory(const AnsiString& Value) {
    FDirectory = (Value.empty() || Value == "." || Value == "\\") ? GetCurrentDir() : Value;
    Populate();
}

void TOvcDirectoryComboBox::SetDrive(char Letter) {
    // Drive is stored as the folder's first character: for "." (the folder
    // a new combo starts with) or a network path that is no drive letter,
    // and reading it back must not turn the folder into ".:\".
    if (Letter == Drive() || !std::isalpha(static_cast<unsigned char>(Letter))) return;
    SetDirectory(AnsiString(1, Letter) + ":\\");
}

void TOvcDirectoryComboBox::SetMask(const AnsiString& Value) {
    if (Value == FMask) return;
    FMask = Value;
    Populate();
}

void TOvcDirectoryComboBox::SetFileComboBox(TOvcFileComboBox* Value) {
    FFileComboBox = Value;
    // Asks to be told when the linked box is destroyed; Notification then clears the pointer,
    // which would otherwise dangle.
    if (Value) Value->FreeNotification(this);
}

void TOvcDirectoryComboBox::Populate() {
    // While loading, folder and mask may be only half read. Loaded calls SetDirectory, which comes
    // back here with both in place.
    if (ComponentState().Contains(csLoading)) return;
    AnsiString path = OvcSearchPath(FDirectory, FMask);
    std::vector<std::pair<AnsiString, int>> subs;
    TSearchRec f;
    int r = FindFirst(path, faDirectory | faHidden | faSysFile, f);
    if (r != 0) {
        FindClose(f);
        return;  // a folder that cannot be searched leaves the list as it was
    }
    AnsiString base = FDirectory.empty() ? GetCurrentDir() : FDirectory;
    if (base.back() != '\\') base += '\\';
    for (; r == 0; r = FindNext(f))
        if ((f.Attr & faDirectory) && f.Name != "." && f.Name != "..")
            subs.emplace_back(base + f.Name, f.Attr);
    FindClose(f);
    // Pairs compare by path first, so the sub-folders come out in the order of their names.
    std::sort(subs.begin(), subs.end());
    std::vector<AnsiString> parts = PathComponents(path);
    // The depth is the number of backslashes in the search path. For "C:\datos\2026\*.*" it is 3,
    // which takes in "C:", "datos" and "2026" and leaves the mask, the fourth component, out of
    // the chain.
    FDepth = int(std::count(path.begin(), path.end(), '\\'));
    while (Items()->Count() > MRUCount()) Items()->Delete(Items()->Count() - 1);
    SetText("");
    AnsiString chain;
    for (int level = 1; level <= FDepth && level <= int(parts.size()); ++level) {
        chain =
            level == 1 ? parts[0] : (chain.back() == '\\' ? chain : chain + "\\") + parts[size_t(level - 1)];
        // A bare "C:" would mean the current folder of that drive, so the root gets its backslash.
        // The next level sees it and adds no second one.
        if (level == 1 && chain.size() == 2 && chain[1] == ':') chain += '\\';
        Items()->AddObject(chain, AsObject(64 + level));
    }
    for (auto& [name, attr] : subs) Items()->AddObject(name, AsObject(attr | faDirectory));
    // Selects the last entry of the chain, the current folder: with 2 recent items and a depth of
    // 3 that is index 4.
    if (FDepth > 0) SetItemIndex(MRUCount() + FDepth - 1);
}

void TOvcDirectoryComboBox::SelectionChanged() {
    int i = ItemIndex();
    if (i >= 0 && i < Items()->Count()) {
        // The text is taken before Populate deletes the items it comes from.
        FDirectory = Items()->Get(i);
        if (FFileComboBox) FFileComboBox->SetDirectory(FDirectory);
        Populate();
    }
    TOvcBaseComboBox::SelectionChanged();
}

void TOvcDirectoryComboBox::Loaded() {
    TOvcBaseComboBox::Loaded();
    // Going through the setter turns "." or an empty folder into a real path and fills the list,
    // which Populate refused to do during loading.
    SetDirectory(FDirectory);
}

void TOvcDirectoryComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TOvcBaseComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFileComboBox) FFileComboBox = nullptr;
}

void TOvcDirectoryComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (Index < MRUCount() || Index >= Items()->Count()) {
        TOvcBaseComboBox::DrawItem(Index, Rect, State);
        return;
    }
    TCanvas* c = Canvas();
    c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
    c->FillRect(Rect);
    int h = Rect.Height(), half = h / 2;
    int tag = ItemTag(Items(), Index);
    bool chain = tag >= 64;
    bool inEdit = State.Contains(odComboBoxEdit);
    // Each level moves half a row to the right. With rows of 16, level 1 starts at 1 and level 3
    // at 17, and the sub-folders of a depth of 3 at 25. The edit part shows one entry without its
    // tree, so it has a fixed indent of 8.
    int indent = inEdit ? half : chain ? half * (tag - 64 - 1) + 1 : half * FDepth + 1;
    std::vector<AnsiString> parts = PathComponents(Items()->Get(Index));
    AnsiString text = parts.empty() ? Items()->Get(Index) : parts.back();
    TRect pic(Rect.Left + indent, Rect.Top, Rect.Left + indent + h, Rect.Bottom);
    if (!(tag & faDirectory) && !chain) DrawFileIcon(c, pic, false);
    else
        DrawTransparentBitmap(c, pic.Left, pic.Top, 0, 0, TRect(), chain ? FOpen.get() : FClosed.get(),
                              clWhite);
    c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
    c->SetBkMode(TRANSPARENT);
    c->TextOut(pic.Right, Rect.Top + (h - c->TextHeight(text)) / 2, text);
}

void TOvcDirectoryComboBox::DescribeProperties(TPropertyTable& T) {
    using D = TOvcDirectoryComboBox;
    T.Property("Directory", &D::Directory, &D::SetDirectory);
    // The drive is the first letter of the folder; read after it, it is the same.
    T.Property("Drive", &D::Drive, &D::SetDrive);
    T.Property("Mask", &D::Mask, &D::SetMask);
    T.PropertyOf<D>(
        "FileComboBox", [](D& C) { return C.FileComboBox(); },
        [](D& C, TOvcFileComboBox* V) { C.SetFileComboBox(V); });
}
