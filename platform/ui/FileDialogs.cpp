/*
 * Runs the modal open and save dialogs. Execute asks the dialog script first; without an answer it
 * builds a TFileForm for that one run, which copies the filter and starting file out of the
 * component and shows the current folder's contents. The OK path goes through Check, which
 * resolves the typed text to a full path and either refuses to close, changes the list, or stores
 * the path in FChosen. Execute then copies the path and filter number back to the component, so a
 * cancelled run leaves it unchanged.
 */
#include "platform/ui/FileDialogs.h"

#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The strings stand in the order of the TOpenOption enumerators; a new option needs its name at
// the same position here.
ZELMOR_IMPLEMENT_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir",
                      "ofShowHelp", "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent",
                      "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt", "ofShareAware",
                      "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
                      "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing")
ZELMOR_IMPLEMENT_COMPONENT(TOpenDialog, TCommonDialog)
ZELMOR_IMPLEMENT_COMPONENT(TSaveDialog, TOpenDialog)

namespace {

// Matches by recursion, consuming the mask and the name from the front. "*" tries each split, the
// empty one and the whole rest included; "?" takes exactly one character; others compare without
// regard to case. With "*.RTF" and "a.rtf" the star first takes nothing and fails on "a", then
// takes "a" and ".RTF" matches ".rtf".
bool WildMatch(std::string_view Mask, std::string_view Name) {
    if (Mask.empty()) return Name.empty();
    if (Mask[0] == '*') {
        for (size_t I = 0; I <= Name.size(); ++I)
            if (WildMatch(Mask.substr(1), Name.substr(I))) return true;
        return false;
    }
    if (Name.empty()) return false;
    if (Mask[0] != '?' && AnsiUpperCase(Mask.substr(0, 1)) != AnsiUpperCase(Name.substr(0, 1))) return false;
    return WildMatch(Mask.substr(1), Name.substr(1));
}

// Gives a folder that can be listed: an empty or missing one falls back to the current directory.
// The trailing backslash goes, because callers append "\\" and a name themselves.
AnsiString FolderOf(const AnsiString& Dir) {
    AnsiString D = Trim(Dir);
    if (D.empty() || !DirectoryExists(D)) D = GetCurrentDir();
    return ExcludeTrailingBackslash(ExpandFileName(D));
}

// The form and the state of one run of the dialog.
class TFileForm {
public:
    // Builds the controls, then the starting state, then the handlers. List reads FFolder and the
    // selected type, so both are set before its first call.
    TFileForm(const TOpenDialog& D, bool Save)
        : FDialog(D), FSave(Save), FFilters(TOpenDialog::ParseFilter(D.Filter())) {
        FForm = NewDialogForm(!D.Title().empty() ? D.Title()
                              : Save             ? AnsiString("Guardar como")
                                                 : AnsiString("Abrir"),
                              [this] { return Check(); });
        FFolderLabel = AddDialogControl<TLabel>(FForm, FForm, "Folder", nullptr, 8, 8, 340, 14);
        FFiles = AddDialogControl<TListBox>(FForm, FForm, "Files", nullptr, 8, 26, 340, 150);
        auto* NameLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Nombre:", 8, 188, 60, 14);
        FName = AddDialogControl<TEdit>(FForm, FForm, "FileName", nullptr, 80, 184, 268, 21);
        NameLabel->SetFocusControl(FName);
        auto* TypeLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Tipo:", 8, 216, 60, 14);
        FType = AddDialogControl<TComboBox>(FForm, FForm, "FileType", nullptr, 80, 212, 268, 21);
        TypeLabel->SetFocusControl(FType);
        FType->SetStyle(csDropDownList);
        for (auto& [Description, Masks] : FFilters) FType->Items()->Add(Description);
        AddOkCancel(FForm, Save ? "&Guardar" : "&Abrir", 356, 182, 356, 210);
        FForm->SetClientSize(440, 244);

        AnsiString Start = D.FileName();
        AnsiString Dir = ExtractFilePath(Start);
        FFolder = FolderOf(!Dir.empty() ? Dir : D.InitialDir());
        FName->SetText(ExtractFileName(Start));
        // FilterIndex counts from 1 and the combo box from 0. With two pairs, 5 becomes item 1 and
        // 0 becomes item 0. The test for an empty filter is needed because std::clamp requires its
        // upper bound not to be below the lower one.
        if (!FFilters.empty()) FType->SetItemIndex(std::clamp(D.FilterIndex(), 1, int(FFilters.size())) - 1);
        List();

        FType->OnChange = [this](TObject*) { List(); };
        FType->OnClick = [this](TObject*) { List(); };
        // Only file items go to the name edit; clicking a folder keeps the name typed so far.
        FFiles->OnClick = [this](TObject*) {
            int I = FFiles->ItemIndex();
            if (I >= 0 && !IsFolderItem(I)) FName->SetText(FFiles->Items()->Get(I));
        };
        // A double click on a folder opens it and the form stays. On a file it acts as OK, and
        // Check then reads the name from the edit, not from the list.
        FFiles->OnDblClick = [this](TObject*) {
            int I = FFiles->ItemIndex();
            if (I < 0) return;
            if (IsFolderItem(I)) Enter(FolderName(I));
            else FForm->SetModalResult(mrOk);
        };
        FForm->SetActiveControl(FName);
    }
    // The form belongs to this object and its handlers capture "this", which is why copying is
    // deleted below.
    ~TFileForm() { FForm->Free(); }
    TFileForm(const TFileForm&) = delete;
    TFileForm& operator=(const TFileForm&) = delete;

    bool Run() { return FForm->ShowModal() == mrOk; }
    AnsiString Chosen() const { return FChosen; }
    // 0 when no type is selected, as with an empty filter; Execute then keeps the old index.
    int FilterIndex() const { return FType->ItemIndex() + 1; }

private:
    // Brackets are the only mark of a folder in the list, so this test must agree with the way
    // List writes its items.
    bool IsFolderItem(int I) const {
        AnsiString S = FFiles->Items()->Get(I);
        return S.size() >= 2 && S.front() == '[' && S.back() == ']';
    }
    AnsiString FolderName(int I) const {
        AnsiString S = FFiles->Items()->Get(I);
        return S.substr(1, S.size() - 2);
    }
    // Without a selected filter each file is listed.
    AnsiString Masks() const {
        int I = FType->ItemIndex();
        return I >= 0 && I < int(FFilters.size()) ? FFilters[size_t(I)].second : AnsiString("*.*");
    }
    void Enter(const AnsiString& Name) {
        // FFolder has no trailing backslash, so ExtractFilePath drops its last part: from
        // "C:\Docs\Cartas" the parent is "C:\Docs\", and FolderOf then strips the backslash. A
        // target that does not exist leaves folder and list as they are.
        AnsiString Target = Name == ".." ? ExtractFilePath(FFolder) : FFolder + "\\" + Name;
        if (Target.empty() || !DirectoryExists(Target)) return;
        FFolder = FolderOf(Target);
        List();
    }
    // The folders, then the files the filter takes.
    void List() {
        FFolderLabel->SetCaption(ShownPath(FFolder));
        FFiles->Items()->BeginUpdate();
        FFiles->Items()->Clear();
        TSearchRec R;
        // Files wait here while folders go straight into the list, so that folders come first
        // whatever order the search returns them in.
        std::vector<AnsiString> Files;
        for (int Found = FindFirst(FFolder + "\\*.*", faDirectory, R); Found == 0; Found = FindNext(R)) {
            // ".." is not skipped: it becomes the "[..]" item that leads to the parent.
            if (R.Name == ".") continue;
            if (R.Attr & faDirectory) FFiles->Items()->Add("[" + R.Name + "]");
            else if (TOpenDialog::MatchesMasks(R.Name, Masks())) Files.push_back(R.Name);
        }
        FindClose(R);
        for (const AnsiString& F : Files) FFiles->Items()->Add(F);
        FFiles->Items()->EndUpdate();
    }
    // Decides whether the form may close: true lets it, false keeps it open. Any result but mrOk
    // passes unchecked, so Cancel works with a bad name in the edit. The order matters: a folder,
    // then masks, then the extension, and only then the tests on the finished path.
    bool Check() {
        if (FForm->ModalResult() != mrOk) return true;
        AnsiString Typed = Trim(FName->Text());
        if (Typed.empty()) return false;
        // A bare name belongs to the folder shown: "a.rtf" in "C:\Docs" gives "C:\Docs\a.rtf". A
        // name with a path of its own does not use FFolder.
        AnsiString Path = ExtractFilePath(Typed).empty() ? FFolder + "\\" + Typed : ExpandFileName(Typed);
        // A folder typed opens it.
        if (DirectoryExists(Path)) {
            FFolder = FolderOf(Path);
            FName->SetText("");
            List();
            return false;
        }
        // Masks typed become the filter of the list.
        if (Typed.find_first_of("*?") != AnsiString::npos) {
            // The typed masks hold for this listing only; the next List, for example after a type
            // is picked, uses the masks of the combo box again.
            FTypedMasks = Typed;
            ListTyped();
            return false;
        }
        // Only saving adds the extension: "carta" with DefaultExt "rtf" becomes "carta.rtf". It is
        // added before the overwrite question, so that the question is about the file really
        // returned.
        if (FSave && ExtractFileExt(Path).empty() && !FDialog.DefaultExt().empty())
            Path += "." + FDialog.DefaultExt();
        AnsiString Problem;
        // The folder has to exist whatever the options say; the file itself only when opening with
        // ofFileMustExist.
        if (!DirectoryExists(ExtractFilePath(Path)))
            Problem = "La carpeta no existe:\n" + ShownPath(ExtractFilePath(Path));
        else if (!FSave && FDialog.Options().Contains(ofFileMustExist) && !FileExists(Path))
            Problem = "No se encuentra el archivo:\n" + ShownPath(Path);
        if (!Problem.empty()) {
            MessageBox(Problem, FForm->Caption(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // The conditions run from left to right, so the question appears only for an existing
        // file. Any answer but yes returns to the dialog.
        if (FSave && FDialog.Options().Contains(ofOverwritePrompt) && FileExists(Path) &&
            MessageBox(Path + " ya existe.\n"
                              "\xBF"
                              "Desea reemplazarlo?",
                       FForm->Caption(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
        FChosen = Path;
        return true;
    }
    // Lists files only, without folders, since the search asks for no directories.
    void ListTyped() {
        FFiles->Items()->Clear();
        TSearchRec R;
        for (int Found = FindFirst(FFolder + "\\*.*", 0, R); Found == 0; Found = FindNext(R))
            if (TOpenDialog::MatchesMasks(R.Name, FTypedMasks)) FFiles->Items()->Add(R.Name);
        FindClose(R);
    }

    // A reference, not a copy: Check reads Options and DefaultExt from the component at the moment
    // of closing.
    const TOpenDialog& FDialog;
    bool FSave;
    std::vector<std::pair<AnsiString, AnsiString>> FFilters;
    TForm* FForm;
    TLabel* FFolderLabel = nullptr;
    TListBox* FFiles = nullptr;
    TEdit* FName = nullptr;
    TComboBox* FType = nullptr;
    // Kept without a trailing backslash; each assignment goes through FolderOf.
    AnsiString FFolder;
    // Set only when Check accepts a path, so it is meaningful only after Run returns true.
    AnsiString FChosen;
    AnsiString FTypedMasks;
};

}  // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TOpenDialog::~TOpenDialog() = default;

// The defaults for FilterIndex and Options repeat the initial values of the fields in the class;
// change both together.
void TOpenDialog::DescribeProperties(TPropertyTable& T) {
    using D = TOpenDialog;
    T.Property("DefaultExt", &D::DefaultExt, &D::SetDefaultExt);
    T.Property("FileName", &D::FileName, &D::SetFileName);
    T.Property("Filter", &D::Filter, &D::SetFilter);
    T.Property("FilterIndex", &D::FilterIndex, &D::SetFilterIndex).Default(1);
    T.Property("InitialDir", &D::InitialDir, &D::SetInitialDir);
    T.Property("Options", &D::Options, &D::SetOptions).Default(TOpenOptions{ofHideReadOnly});
    T.Property("Title", &D::Title, &D::SetTitle);
}

// Cuts at each "|" and joins the parts in twos: "A|*.a|B|*.b" gives (A, *.a) and (B, *.b). A last
// description without a partner is dropped, and an empty filter gives no pairs.
std::vector<std::pair<AnsiString, AnsiString>> TOpenDialog::ParseFilter(const AnsiString& Filter) {
    std::vector<std::pair<AnsiString, AnsiString>> R;
    std::vector<AnsiString> Parts;
    size_t Start = 0;
    while (Start <= Filter.size()) {
        size_t Bar = Filter.find('|', Start);
        if (Bar == AnsiString::npos) Bar = Filter.size();
        Parts.push_back(Filter.substr(Start, Bar - Start));
        Start = Bar + 1;
    }
    // A description without masks is left out.
    for (size_t I = 0; I + 1 < Parts.size(); I += 2)
        if (!Trim(Parts[I + 1]).empty()) R.emplace_back(Parts[I], Trim(Parts[I + 1]));
    return R;
}

// Tries the masks between the semicolons one by one, trimmed, so "*.RTF; *.TXT" works with the
// space. Empty masks are passed over, hence an empty list matches nothing.
bool TOpenDialog::MatchesMasks(const AnsiString& Name, const AnsiString& Masks) {
    size_t Start = 0;
    while (Start <= Masks.size()) {
        size_t Semi = Masks.find(';', Start);
        if (Semi == AnsiString::npos) Semi = Masks.size();
        AnsiString Mask = Trim(Masks.substr(Start, Semi - Start));
        // "*.*" takes names without a dot too.
        if (Mask == "*.*" || (!Mask.empty() && WildMatch(Mask, Name))) return true;
        Start = Semi + 1;
    }
    return false;
}

bool TOpenDialog::Execute() {
    // A script's answer ends the call here: no form is built, and neither DoShow nor DoClose runs.
    if (auto Answer = AskDialogScript(this)) return *Answer;
    // The form takes title, filter and starting file now, before DoShow; changing them there does
    // not alter this run's controls.
    TFileForm Form(*this, IsSave());
    DoShow();
    const bool Ok = Form.Run();
    if (Ok) {
        // Stored before DoClose, so that code called from there already sees the chosen file.
        FFileName = Form.Chosen();
        if (Form.FilterIndex() > 0) FFilterIndex = Form.FilterIndex();
    }
    DoClose();
    return Ok;
}

void RegisterFileDialogClasses() {
    RegisterClasses({&TOpenDialog::StaticClassInfo(), &TSaveDialog::StaticClassInfo()});
}
