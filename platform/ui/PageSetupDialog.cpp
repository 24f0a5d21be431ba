/*
 * Runs the modal page setup form and carries values between it and a TPageSetupDialog. Execute
 * asks the dialog script first; without an answer it builds TPageSetupForm, whose constructor
 * copies the dialog's properties into the controls, and shows it. When the form is about to close,
 * Check parses and tests the controls and stores the results only after the last test, so a
 * refused or cancelled attempt leaves the properties as they were. Paper sizes and printable
 * offsets are converted to integers in the dialog's units before margins are compared with them.
 */
#include "platform/ui/PageSetupDialog.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_ENUM(TPageMeasureUnits, "pmInches", "pmMillimeters")
ZELMOR_IMPLEMENT_ENUM(TPageSetupOption, "psoDisableMargins", "psoDisableOrientation", "psoDisablePaper")
ZELMOR_IMPLEMENT_COMPONENT(TPageSetupDialog, TCommonDialog)

namespace {

// The table entry for a paper code, or null when no entry has it. The pointer goes into the list
// PaperSizes() returns, so that list must outlive the call.
const TPaperSize* PaperOf(int Code) {
    for (const TPaperSize& P : PaperSizes())
        if (P.Code == Code) return &P;
    return nullptr;
}

// Tenths of a millimetre in the dialog's units.
int FromTenthsMm(int Tenths, TPageMeasureUnits Units) {
    // A width of 2100 tenths gives 2100 * 1000 / 254 = 8267.7, rounded to 8268 thousandths of an
    // inch, or 21000 hundredths of a millimetre.
    return Units == pmInches ? static_cast<int>(std::lround(Tenths * 1000.0 / 254.0)) : Tenths * 10;
}

class TPageSetupForm {
public:
    explicit TPageSetupForm(TPageSetupDialog& D) : FDialog(D) {
        // The form must exist first, since the controls below are added to it. Its callback
        // captures this, so the object must stay at its address while the form lives.
        FForm = NewDialogForm("Configurar p\xE1gina", [this] { return Check(); });
        auto* PaperLabel =
            AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Tama\xF1o del papel:", 8, 12, 110, 14);
        FPaper = AddDialogControl<TComboBox>(FForm, FForm, "Paper", nullptr, 120, 8, 180, 21);
        PaperLabel->SetFocusControl(FPaper);
        FPaper->SetStyle(csDropDownList);
        for (const TPaperSize& P : PaperSizes()) FPaper->Items()->Add(P.Name);
        FPortrait = AddDialogControl<TRadioButton>(FForm, FForm, "Portrait", "&Vertical", 8, 40, 90, 17);
        FLandscape =
            AddDialogControl<TRadioButton>(FForm, FForm, "Landscape", "&Horizontal", 120, 40, 90, 17);
        const char* Unit = D.Units() == pmInches ? "pulgadas" : "cm";
        AddDialogControl<TLabel>(FForm, FForm, nullptr, (AnsiString("M\xE1rgenes (") + Unit + ")").c_str(), 8,
                                 70, 150, 14);
        FLeft = Margin("LeftMargin", "&Izquierdo:", 8, 90);
        FRight = Margin("RightMargin", "&Derecho:", 160, 90);
        FTop = Margin("TopMargin", "&Superior:", 8, 118);
        FBottom = Margin("BottomMargin", "In&ferior:", 160, 118);
        TButton* Ok = AddOkCancel(FForm, "Aceptar", 144, 152, 225, 152);
        FForm->SetClientSize(310, 186);

        int Code = D.PaperCode() ? D.PaperCode() : Printer()->PaperCode();
        // The combo box lists the papers in table order, so a table index is also an item index. A
        // code without an entry selects nothing here, and Check then keeps the dialog's own code.
        for (size_t I = 0; I < PaperSizes().size(); ++I)
            if (PaperSizes()[I].Code == Code) FPaper->SetItemIndex(static_cast<int>(I));
        (D.Orientation() == poLandscape ? FLandscape : FPortrait)->SetChecked(true);
        FLeft->SetText(Text(D.MarginLeft()));
        FRight->SetText(Text(D.MarginRight()));
        FTop->SetText(Text(D.MarginTop()));
        FBottom->SetText(Text(D.MarginBottom()));
        FPaper->SetEnabled(!D.Options().Contains(psoDisablePaper));
        FPortrait->SetEnabled(!D.Options().Contains(psoDisableOrientation));
        FLandscape->SetEnabled(!D.Options().Contains(psoDisableOrientation));
        // Check reads disabled edits too, so a locked margin passes through the same parsing and
        // minimum as a typed one.
        for (TEdit* E : {FLeft, FRight, FTop, FBottom})
            E->SetEnabled(!D.Options().Contains(psoDisableMargins));
        FForm->SetActiveControl(Ok);
    }
    ~TPageSetupForm() { FForm->Free(); }
    TPageSetupForm(const TPageSetupForm&) = delete;
    TPageSetupForm& operator=(const TPageSetupForm&) = delete;

    bool Run() { return FForm->ShowModal() == mrOk; }

private:
    // Check reverses this by multiplying by 1000 and rounding: 1234 shows as 1.234 and returns as
    // 1234.
    static AnsiString Text(int Value) { return FloatToStr(Value / 1000.0); }
    TEdit* Margin(const char* Name, const char* Caption, int X, int Y) {
        auto* L = AddDialogControl<TLabel>(FForm, FForm, nullptr, Caption, X, Y + 4, 64, 14);
        auto* E = AddDialogControl<TEdit>(FForm, FForm, Name, nullptr, X + 68, Y, 72, 21);
        L->SetFocusControl(E);
        return E;
    }
    bool Check() {
        // Leaving by anything but OK skips the tests, so bad input cannot hold up a cancel.
        // Returning false further down keeps the form open.
        if (FForm->ModalResult() != mrOk) return true;
        int Values[4];
        // The indexes into Values below rely on this order: left, top, right, bottom. The fields
        // are declared in a different one.
        TEdit* Edits[4] = {FLeft, FTop, FRight, FBottom};
        for (int I = 0; I < 4; ++I) {
            double V = 0;
            AnsiString T = Trim(Edits[I]->Text());
            // Point and comma both count as the decimal separator: where that is a comma, 2.5
            // becomes 2,5 and yields 2500.
            for (char& C : T)
                if (C == '.' || C == ',') C = FormatSettings().DecimalSeparator;
            if (!TryStrToFloat(T, V) || V < 0 || V > 1000) {
                MessageBox("El margen no es un n\xFAmero v\xE1lido.", FForm->Caption(),
                           MB_OK | MB_ICONEXCLAMATION);
                Edits[I]->SetFocus();
                return false;
            }
            Values[I] = static_cast<int>(std::lround(V * 1000));
        }
        const int Index = FPaper->ItemIndex();
        const int Code = Index >= 0 ? PaperSizes()[static_cast<size_t>(Index)].Code : FDialog.PaperCode();
        const TPrinterOrientation O = FLandscape->Checked() ? poLandscape : poPortrait;
        // Below the printable offset a margin becomes the offset.
        const int MinX = FDialog.MinMarginX(), MinY = FDialog.MinMarginY();
        const int Left = std::max(Values[0], MinX), Top = std::max(Values[1], MinY),
                  Right = std::max(Values[2], MinX), Bottom = std::max(Values[3], MinY);
        // Equality is refused too: on a paper 8268 wide, 4000 and 4268 leave a width of 0. The
        // raised margins are tested, not the typed ones, because those are what gets stored.
        if (Left + Right >= FDialog.PaperWidthOf(Code, O) || Top + Bottom >= FDialog.PaperHeightOf(Code, O)) {
            MessageBox("Los m\xE1rgenes no dejan sitio en el papel.", FForm->Caption(),
                       MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        FDialog.SetMarginLeft(Left);
        FDialog.SetMarginTop(Top);
        FDialog.SetMarginRight(Right);
        FDialog.SetMarginBottom(Bottom);
        FDialog.SetPaperCode(Code);
        FDialog.SetOrientation(O);
        return true;
    }

    TPageSetupDialog& FDialog;
    TForm* FForm;
    TComboBox* FPaper = nullptr;
    TRadioButton* FPortrait = nullptr;
    TRadioButton* FLandscape = nullptr;
    TEdit *FLeft = nullptr, *FRight = nullptr, *FTop = nullptr, *FBottom = nullptr;
};

}  // namespace

TPageSetupDialog::TPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

void TPageSetupDialog::DescribeProperties(TPropertyTable& T) {
    using D = TPageSetupDialog;
    // The defaults repeat the initial values of the fields in the class; change both together.
    T.Property("Units", &D::Units, &D::SetUnits).Default(pmInches);
    T.Property("MarginLeft", &D::MarginLeft, &D::SetMarginLeft).Default(1000);
    T.Property("MarginTop", &D::MarginTop, &D::SetMarginTop).Default(1000);
    T.Property("MarginRight", &D::MarginRight, &D::SetMarginRight).Default(1000);
    T.Property("MarginBottom", &D::MarginBottom, &D::SetMarginBottom).Default(1000);
    T.Property("PaperCode", &D::PaperCode, &D::SetPaperCode).Default(0);
    T.Property("Options", &D::Options, &D::SetOptions).Default(TPageSetupOptions{});
}

namespace {
// Printer pixels in the dialog's units.
int FromPrinterPixels(int Pixels, TPageMeasureUnits Units) {
    const TPrinter* P = Printer();
    // 100 pixels at 600 per inch are 167 thousandths of an inch or 423 hundredths of a millimetre.
    return static_cast<int>(std::lround(Pixels * (Units == pmInches ? 1000.0 : 2540.0) / P->PixelsPerInch()));
}
}  // namespace

int TPageSetupDialog::MinMarginX() const { return FromPrinterPixels(Printer()->PrintableOffsetX(), FUnits); }

int TPageSetupDialog::MinMarginY() const { return FromPrinterPixels(Printer()->PrintableOffsetY(), FUnits); }

int TPageSetupDialog::PaperWidthOf(int Code, TPrinterOrientation Orientation) const {
    const TPaperSize* P = PaperOf(Code);
    // Sizes are taken as upright, so landscape swaps them: 2100 by 2970 tenths has a landscape
    // width of 2970. A code without an entry uses the printer's current paper.
    int W = P ? P->Width : Printer()->PaperWidth(), H = P ? P->Height : Printer()->PaperHeight();
    return FromTenthsMm(Orientation == poPortrait ? W : H, FUnits);
}

int TPageSetupDialog::PaperHeightOf(int Code, TPrinterOrientation Orientation) const {
    const TPaperSize* P = PaperOf(Code);
    int W = P ? P->Width : Printer()->PaperWidth(), H = P ? P->Height : Printer()->PaperHeight();
    return FromTenthsMm(Orientation == poPortrait ? H : W, FUnits);
}

void TPageSetupDialog::ClampMargins() {
    FMarginLeft = std::max(FMarginLeft, MinMarginX());
    FMarginRight = std::max(FMarginRight, MinMarginX());
    FMarginTop = std::max(FMarginTop, MinMarginY());
    FMarginBottom = std::max(FMarginBottom, MinMarginY());
}

bool TPageSetupDialog::Execute() {
    // An empty answer leads on to the form, while a held false is an answer too and is returned as
    // it is.
    if (auto Answer = AskDialogScript(this)) {
        // Whatever the script answered, margins stay printable.
        if (*Answer) ClampMargins();
        return *Answer;
    }
    TPageSetupForm Form(*this);
    DoShow();
    const bool Ok = Form.Run();
    DoClose();
    return Ok;
}

void RegisterPageSetupDialogClasses() { RegisterClasses({&TPageSetupDialog::StaticClassInfo()}); }
