/*
 * Keeps the modeless find and replace forms in step with their components. The form is built at
 * the first Execute, hidden on closing and used again until the destructor frees it. The fields
 * hold the state between uses: WriteForm copies them to the controls, and a button press calls
 * ReadForm to copy them back before the event fires. FOpen records whether a close is still to be
 * reported, also when a script answered and no form exists.
 */
#include "platform/ui/FindDialog.h"

#include "platform/classes/Properties.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The strings stand in the order of the TFindOption enumerators; keep both lists in step.
ZELMOR_IMPLEMENT_ENUM(TFindOption, "frDown", "frFindNext", "frHideMatchCase", "frHideWholeWord",
                      "frHideUpDown", "frMatchCase", "frDisableMatchCase", "frDisableUpDown",
                      "frDisableWholeWord", "frReplace", "frReplaceAll", "frWholeWord", "frShowHelp")
ZELMOR_IMPLEMENT_COMPONENT(TFindDialog, TCommonDialog)
ZELMOR_IMPLEMENT_COMPONENT(TReplaceDialog, TFindDialog)

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TFindDialog::~TFindDialog() {
    if (FForm) FForm->Free();
}

// The defaults repeat the initial values of FOptions, FLeft and FTop in the class; change both
// together.
void TFindDialog::DescribeProperties(TPropertyTable& T) {
    using D = TFindDialog;
    T.Property("FindText", &D::FindText, &D::SetFindText);
    T.Property("Options", &D::Options, &D::SetOptions).Default(TFindOptions{frDown});
    T.Property("Left", &D::Left, &D::SetLeft).Default(-1);
    T.Property("Top", &D::Top, &D::SetTop).Default(-1);
    T.Event("OnFind", &D::OnFind);
}

AnsiString TFindDialog::FindText() const { return FFindText; }

void TFindDialog::SetFindText(const AnsiString& Value) {
    FFindText = Value;
    // Before the first Execute there are no controls, so the text just waits in the field for
    // WriteForm.
    if (FFindEdit) WriteForm();
}

TFindOptions TFindDialog::Options() const { return FOptions; }

void TFindDialog::SetOptions(TFindOptions Value) {
    FOptions = Value;
    if (FForm) WriteForm();
}

TButton* TFindDialog::AddButton(const char* Name, const char* Caption, int Y) {
    return AddDialogControl<TButton>(FForm, FForm, Name, Caption, 300, Y, 100, 25);
}

// Called once, from Execute. FForm owns the controls, and UpdateButtons and the replace dialog
// find buttons by the names given here, so a renamed button must be renamed there too.
void TFindDialog::BuildForm() {
    FForm = TForm::CreateNew(Application);
    FForm->SetBorderStyle(bsDialog);
    FForm->SetBorderIcons(TBorderIcons{biSystemMenu});
    FForm->SetCaption("Buscar");
    FForm->SetKeyPreview(false);
    auto* FindLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Buscar:", 8, 12, 80, 14);
    FFindEdit = AddDialogControl<TEdit>(FForm, FForm, "FindText", nullptr, 96, 8, 196, 21);
    FindLabel->SetFocusControl(FFindEdit);
    FWholeWord =
        AddDialogControl<TCheckBox>(FForm, FForm, "WholeWord", "S\xF3lo palabras &completas", 8, 44, 170, 17);
    FMatchCase = AddDialogControl<TCheckBox>(FForm, FForm, "MatchCase", "&May\xFAsculas y min\xFAsculas", 8,
                                             66, 170, 17);
    FDirection = AddDialogControl<TGroupBox>(FForm, FForm, "Direction", "Direcci\xF3n", 184, 36, 108, 48);
    // Both radio buttons have the group box as parent, which makes them one group: checking one
    // clears the other. WriteForm depends on this, since it only ever checks and never unchecks.
    FUp = AddDialogControl<TRadioButton>(FForm, FDirection, "Up", "&Arriba", 8, 20, 48, 17);
    FDown = AddDialogControl<TRadioButton>(FForm, FDirection, "Down", "Aba&jo", 56, 20, 48, 17);
    FFindNextButton = AddButton("FindNext", "Buscar &siguiente", 8);
    // Enter presses this button, and Esc presses Cancel below.
    FFindNextButton->SetDefault(true);
    FFindNextButton->OnClick = [this](TObject*) { ClickFindNext(); };
    TButton* Cancel = AddButton("Cancel", "Cancelar", 38);
    Cancel->SetCancel(true);
    Cancel->OnClick = [this](TObject*) { CloseDialog(); };
    FFindEdit->OnChange = [this](TObject*) { UpdateButtons(); };
    // Handles the form being closed as a window. caHide keeps it for the next Execute, and FOpen
    // is cleared before DoClose, so a CloseDialog called from there does not report the closing
    // twice.
    FForm->OnClose = [this](TObject*, TCloseAction& Action) {
        Action = caHide;
        FOpen = false;
        DoClose();
    };
    FForm->SetClientSize(408, 92);
}

// Sets all the controls again from the fields. Hidden and disabled check boxes get their values
// too, so ReadForm later returns those options unchanged.
void TFindDialog::WriteForm() {
    if (!FForm) return;
    FFindEdit->SetText(FFindText);
    // Null in the plain find dialog, which has no second edit.
    if (FReplaceEdit) FReplaceEdit->SetText(FReplaceText);
    FWholeWord->SetChecked(FOptions.Contains(frWholeWord));
    FMatchCase->SetChecked(FOptions.Contains(frMatchCase));
    (FOptions.Contains(frDown) ? FDown : FUp)->SetChecked(true);
    FWholeWord->SetVisible(!FOptions.Contains(frHideWholeWord));
    FMatchCase->SetVisible(!FOptions.Contains(frHideMatchCase));
    // The replace dialog always searches down: it asks no direction.
    FDirection->SetVisible(!IsReplace() && !FOptions.Contains(frHideUpDown));
    FWholeWord->SetEnabled(!FOptions.Contains(frDisableWholeWord));
    FMatchCase->SetEnabled(!FOptions.Contains(frDisableMatchCase));
    FDirection->SetEnabled(!FOptions.Contains(frDisableUpDown));
    UpdateButtons();
}

void TFindDialog::UpdateButtons() {
    if (!FForm) return;
    // Nothing to look for: the buttons that search wait for a text.
    const bool Any = !FFindEdit->Text().empty();
    // Looking the buttons up by name lets one method serve both dialogs: in the find dialog the
    // two replace buttons are not found, the cast gives null and they are skipped.
    for (const char* Name : {"FindNext", "Replace", "ReplaceAll"})
        if (auto* B = dynamic_cast<TButton*>(FForm->FindComponent(Name))) B->SetEnabled(Any);
}

// Without a form, as after a script's answer, the texts and options stay as the program set them
// and only the button's flag changes.
void TFindDialog::ReadForm(TFindOption Pressed) {
    if (FForm) {
        FFindText = FFindEdit->Text();
        if (FReplaceEdit) FReplaceText = FReplaceEdit->Text();
        auto Set = [this](TFindOption O, bool On) {
            if (On) FOptions.Include(O);
            else FOptions.Exclude(O);
        };
        Set(frWholeWord, FWholeWord->Checked());
        Set(frMatchCase, FMatchCase->Checked());
        // Replacing has no visible direction, so frDown is forced on whatever the radio buttons
        // hold.
        Set(frDown, IsReplace() || FDown->Checked());
    }
    // The flag of the previous press goes first, so exactly one remains: {frDown, frReplaceAll}
    // followed by Find Next becomes {frDown, frFindNext}. Event handlers can therefore tell the
    // buttons apart by Options.
    FOptions = FOptions - TFindOptions{frFindNext, frReplace, frReplaceAll};
    FOptions.Include(Pressed);
}

bool TFindDialog::Execute() {
    if (auto Answer = AskDialogScript(this)) {
        // Answered by a script, the dialog counts as open until CloseDialog.
        FOpen = FOpen || *Answer;
        // A refusal by the script does not close a dialog that was already open.
        return *Answer;
    }
    FOpen = true;
    if (!FForm) BuildForm();
    WriteForm();
    // Both coordinates are needed: Left 100 with Top -1 still centres the form.
    if (FLeft >= 0 && FTop >= 0) FForm->SetBounds(FLeft, FTop, FForm->Width(), FForm->Height());
    else FForm->SetPosition(poScreenCenter);
    // Read before Show, which makes the form visible. DoShow thus runs only when the form was
    // hidden, not when Execute merely brings it to the front.
    const bool WasShowing = FForm->Visible();
    FForm->Show();
    // The focus can go only to a control that shows, hence after Show. The selected text lets the
    // user type over the last search.
    FFindEdit->SetFocus();
    FFindEdit->SelectAll();
    if (!WasShowing) DoShow();
    return true;
}

bool TFindDialog::Showing() const { return FForm && FForm->Visible(); }

// FOpen is saved and cleared before DoClose, so a second call, even from within DoClose, reports
// nothing. The form may be null when a script answered.
void TFindDialog::CloseDialog() {
    const bool WasOpen = FOpen;
    FOpen = false;
    if (FForm) FForm->Hide();
    if (WasOpen) DoClose();
}

void TFindDialog::ClickFindNext() {
    ReadForm(frFindNext);
    DoFind();
}

void TFindDialog::DoFind() {
    if (Assigned(OnFind)) OnFind(this);
}

// ---------------------------------------------------------------------------

TReplaceDialog::TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

void TReplaceDialog::DescribeProperties(TPropertyTable& T) {
    using D = TReplaceDialog;
    T.Property("ReplaceText", &D::ReplaceText, &D::SetReplaceText);
    T.Event("OnReplace", &D::OnReplace);
}

AnsiString TReplaceDialog::ReplaceText() const { return FReplaceText; }

// Like the find text, this waits in its field until a form exists.
void TReplaceDialog::SetReplaceText(const AnsiString& Value) {
    FReplaceText = Value;
    if (FForm) WriteForm();
}

// Extends the base form, so the base must build first. The second edit takes the place of the
// direction group, which WriteForm hides for this dialog; the check boxes move down from 44 and 66
// to 70 and 92.
void TReplaceDialog::BuildForm() {
    TFindDialog::BuildForm();
    FForm->SetCaption("Reemplazar");
    auto* ReplaceLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "Reem&plazar con:", 8, 38, 86, 14);
    FReplaceEdit = AddDialogControl<TEdit>(FForm, FForm, "ReplaceText", nullptr, 96, 34, 196, 21);
    ReplaceLabel->SetFocusControl(FReplaceEdit);
    // The options move down under the second text; the direction is not asked.
    FWholeWord->SetTop(70);
    FMatchCase->SetTop(92);
    TButton* Replace = AddButton("Replace", "&Reemplazar", 38);
    Replace->OnClick = [this](TObject*) { ClickReplace(); };
    TButton* All = AddButton("ReplaceAll", "Reemplazar &todo", 68);
    All->OnClick = [this](TObject*) { ClickReplaceAll(); };
    // Cancel gives its place at 38 to Replace. The cast is unchecked: it relies on the base form
    // having a TButton named "Cancel".
    static_cast<TButton*>(FForm->FindComponent("Cancel"))->SetTop(98);
    // Created last, the edit would come late in the tab order; position 1 puts it right after the
    // search text.
    FReplaceEdit->SetTabOrder(1);
    FForm->SetClientSize(408, 130);
}

void TReplaceDialog::ClickReplace() {
    ReadForm(frReplace);
    DoReplace();
}

// Both replace buttons fire the same event; only the flag in Options tells one replacement from
// all.
void TReplaceDialog::ClickReplaceAll() {
    ReadForm(frReplaceAll);
    DoReplace();
}

void TReplaceDialog::DoReplace() {
    if (Assigned(OnReplace)) OnReplace(this);
}

void RegisterFindDialogClasses() {
    RegisterClasses({&TFindDialog::StaticClassInfo(), &TReplaceDialog::StaticClassInfo()});
}
