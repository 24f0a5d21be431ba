/*
 * Shows a modal form for choosing the printer, the copies and the page range. Execute asks the
 * dialog script first; without an answer it builds TPrintForm, which fills its controls from the
 * dialog's properties and from Printer(), and runs it. Check holds back a close with OK until the
 * entries are valid, and Answer then copies them out. A cancelled form therefore changes neither
 * the dialog's properties nor the selected printer.
 */
#include "platform/ui/PrintDialog.h"

#include "platform/classes/Properties.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_COMPONENT(TPrintDialog, TComponent)
ZELMOR_IMPLEMENT_ENUM(TPrintRange, "prAllPages", "prPageNums")

namespace {

// The form and the state of one run of the dialog.
class TPrintForm {
public:
    // D is read only during construction; the page limits are copied because Check needs them
    // later.
    explicit TPrintForm(const TPrintDialog& D) : FMin(D.MinPage()), FMax(D.MaxPage()) {
        FForm = NewDialogForm("Imprimir", [this] { return Check(); });

        TLabel* PrinterLabel = Label("Im&presora:", 8, 12);
        FPrinter = NewComponent<TComboBox>(FForm);
        FPrinter->SetName("Printer");
        FPrinter->SetParent(FForm);
        FPrinter->SetStyle(csDropDownList);
        FPrinter->SetBounds(90, 8, 222, 21);
        // The list goes in before the index, which selects among its items.
        FPrinter->Items()->Assign(Printer()->Printers());
        FPrinter->SetItemIndex(Printer()->PrinterIndex());
        PrinterLabel->SetFocusControl(FPrinter);

        TLabel* CopiesLabel = Label("&Copias:", 8, 44);
        FCopies = NewComponent<TCSpinEdit>(FForm);
        FCopies->SetName("Copies");
        FCopies->SetParent(FForm);
        FCopies->SetBounds(90, 40, 60, 22);
        FCopies->SetMinValue(1);
        FCopies->SetMaxValue(999);
        FCopies->SetValue(D.Copies());
        CopiesLabel->SetFocusControl(FCopies);

        Label("P\xE1ginas", 8, 76);
        FAll = Radio("AllPages", "&Todas", 24, 96);
        FRange = Radio("PageNums", "&Intervalo:", 24, 122);
        FFrom = Edit("FromPage", 150, 120);
        Label("&desde", 112, 124)->SetFocusControl(FFrom);
        FTo = Edit("ToPage", 244, 120);
        Label("&hasta", 206, 124)->SetFocusControl(FTo);
        // MinPage 1 with MaxPage 10 counts as known; 0 with 0, or 5 with 4, does not, and the
        // range controls are then left unfilled and disabled.
        bool Known = FMax >= FMin && FMax > 0;
        if (Known) {
            // A page of 0 or below is replaced by the limit on its side: 0 and 0 within 1 .. 10
            // show as 1 and 10.
            FFrom->SetText(IntToStr(D.FromPage() > 0 ? D.FromPage() : FMin));
            FTo->SetText(IntToStr(D.ToPage() > 0 ? D.ToPage() : FMax));
        }
        (Known && D.PrintRange() == prPageNums ? FRange : FAll)->SetChecked(true);
        for (TControl* C :
             {static_cast<TControl*>(FRange), static_cast<TControl*>(FFrom), static_cast<TControl*>(FTo)})
            C->SetEnabled(Known);
        // Typing a page chooses the range.
        FFrom->OnChange = FTo->OnChange = TNotifyEvent([this](TObject*) { FRange->SetChecked(true); });

        TButton* Ok = AddOkCancel(FForm, "Aceptar", 156, 160, 237, 160);
        FForm->SetClientSize(320, 194);
        // Enter prints as offered; the copies' spin edit would keep Enter for itself.
        FForm->SetActiveControl(Ok);
    }
    // Frees the form; copying is deleted because a second owner would free it again.
    ~TPrintForm() { FForm->Free(); }
    TPrintForm(const TPrintForm&) = delete;
    TPrintForm& operator=(const TPrintForm&) = delete;

    bool Run() { return FForm->ShowModal() == mrOk; }

    // To be called after Run returned true: Check has then parsed the same page texts, so the
    // fallback 0 is not expected. With all pages chosen, FromPage and ToPage keep their earlier
    // values.
    void Answer(TPrintDialog& D) const {
        Printer()->SetPrinterIndex(FPrinter->ItemIndex());
        D.SetCopies(FCopies->Value());
        if (FRange->Checked()) {
            D.SetPrintRange(prPageNums);
            D.SetFromPage(StrToIntDef(Trim(FFrom->Text()), 0));
            D.SetToPage(StrToIntDef(Trim(FTo->Text()), 0));
        } else {
            D.SetPrintRange(prAllPages);
        }
    }

private:
    // Closing with OK needs at least one copy and, for a range, pages that
    // exist, first to last.
    bool Check() {
        if (FForm->ModalResult() != mrOk) return true;
        int From = 0, To = 0;
        AnsiString Problem;
        if (FCopies->Value() < 1) Problem = "El n\xFAmero de copias debe ser 1 o m\xE1s.";
        else if (FRange->Checked() &&
                 (!TryStrToInt(Trim(FFrom->Text()), From) || !TryStrToInt(Trim(FTo->Text()), To) ||
                  From < FMin || To > FMax || From > To))
            Problem = "Las p\xE1ginas deben estar entre " + IntToStr(FMin) + " y " + IntToStr(FMax) +
                      ", la primera antes que la \xFAltima.";
        if (Problem.empty()) return true;
        MessageBox(Problem, "Imprimir", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    TLabel* Label(const char* Caption, int X, int Y) {
        return AddDialogControl<TLabel>(FForm, FForm, nullptr, Caption, X, Y, 80, 14);
    }
    TRadioButton* Radio(const char* Name, const char* Caption, int X, int Y) {
        auto* R = NewComponent<TRadioButton>(FForm);
        R->SetName(Name);
        R->SetParent(FForm);
        R->SetBounds(X, Y, 84, 17);
        R->SetCaption(Caption);
        return R;
    }
    TEdit* Edit(const char* Name, int X, int Y) {
        auto* E = NewComponent<TEdit>(FForm);
        E->SetName(Name);
        E->SetParent(FForm);
        E->SetBounds(X, Y, 48, 21);
        return E;
    }

    TForm* FForm;
    TComboBox* FPrinter = nullptr;
    TCSpinEdit* FCopies = nullptr;
    TRadioButton* FAll = nullptr;
    TRadioButton* FRange = nullptr;
    TEdit* FFrom = nullptr;
    TEdit* FTo = nullptr;
    int FMin, FMax;
};

}  // namespace

void TPrintDialog::DescribeProperties(TPropertyTable& T) {
    // These defaults match the initial values of the fields; keep the two in step.
    T.Property("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(1);
    T.Property("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0);
    T.Property("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0);
    T.Property("FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0);
    T.Property("ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0);
    T.Property("PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages);
}

bool TPrintDialog::Execute() {
    // Even a false from the script is an answer and ends the call before a form exists, so Check
    // and Answer do not run.
    if (auto Answer = AskDialogScript(this)) return *Answer;
    TPrintForm Form(*this);
    if (!Form.Run()) return false;
    Form.Answer(*this);
    return true;
}
