/*
 * Lets an installed script answer a dialog in place of the user, and builds the forms and buttons
 * that dialogs share. AskDialogScript hands the dialog to the current script; an empty result,
 * from the script or for want of one, means the form should show.
 */
#include "platform/ui/CommonDialogs.h"

#include "platform/classes/Properties.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_CLASS(TCommonDialog, TComponent)

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TCommonDialog::DescribeProperties(TPropertyTable& T) {
    T.Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
    T.Event("OnClose", &TCommonDialog::OnClose);
    T.Event("OnShow", &TCommonDialog::OnShow);
}

void TCommonDialog::DoShow() {
    if (Assigned(OnShow)) OnShow(this);
}

void TCommonDialog::DoClose() {
    if (Assigned(OnClose)) OnClose(this);
}

namespace {
TDialogScript*& CurrentScript() {
    // The script is not owned here: whoever installs one must keep it alive until it is replaced.
    static TDialogScript* Script = nullptr;
    return Script;
}
}  // namespace

TDialogScript* DialogScript() { return CurrentScript(); }

TDialogScript* SetDialogScript(TDialogScript* Script) {
    TDialogScript* Old = CurrentScript();
    CurrentScript() = Script;
    return Old;
}

std::optional<bool> AskDialogScript(TComponent* Dialog) {
    if (TDialogScript* S = CurrentScript()) return S->Answer(Dialog);
    return std::nullopt;
}

TScriptedDialogScript::TScriptedDialogScript() : FPrevious(SetDialogScript(this)) {}

// Puts back the script found at construction, so nested scripts must be destroyed in reverse
// order.
TScriptedDialogScript::~TScriptedDialogScript() { SetDialogScript(FPrevious); }

TScriptedDialogScript& TScriptedDialogScript::Then(std::function<bool(TComponent*)> Step) {
    FSteps.push_back(std::move(Step));
    return *this;
}

std::optional<bool> TScriptedDialogScript::Answer(TComponent* Dialog) {
    // Recorded before the queue is checked, so Asked also lists dialogs that had no step waiting.
    FAsked.push_back(Dialog->ClassName());
    if (FSteps.empty()) return std::nullopt;
    // The step leaves the queue before it runs, so a dialog opened from inside it gets the next
    // step and not the same one again.
    auto Step = std::move(FSteps.front());
    FSteps.pop_front();
    return Step(Dialog);
}

TForm* NewDialogForm(const AnsiString& Caption, std::function<bool()> CanClose) {
    TForm* form = TForm::CreateNew(Application);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(Caption);
    if (CanClose)
        form->OnCloseQuery = TCloseQueryEvent(
            [CanClose = std::move(CanClose)](TObject*, bool& MayClose) { MayClose = CanClose(); });
    return form;
}

TButton* AddOkCancel(TForm* Form, const char* OkCaption, int OkX, int OkY, int CancelX, int CancelY) {
    auto* ok = AddDialogControl<TButton>(Form, Form, "OK", OkCaption, OkX, OkY, 75, 25);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = AddDialogControl<TButton>(Form, Form, "Cancel", "Cancelar", CancelX, CancelY, 75, 25);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    return ok;
}
