/*
 * Runs the modal font dialog. Execute asks the dialog script first; otherwise a TFontForm fills
 * its controls from the component's font, keeps edits and lists in step while the user works, and
 * refuses OK until Check finds an installed face and an acceptable size. Answer then writes the
 * controls into the component's own font. It parses without checks of its own, so it may run only
 * after Run has returned true.
 */
#include "platform/ui/FontDialog.h"

#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_ENUM(TFontDialogOption, "fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly",
                      "fdForceFontExist", "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations", "fdNoSizeSel",
                      "fdNoStyleSel", "fdNoVectorFonts", "fdShowHelp", "fdWysiwyg", "fdLimitSize",
                      "fdScalableOnly", "fdApplyButton")
ZELMOR_IMPLEMENT_ENUM(TFontDialogDevice, "fdScreen", "fdPrinter", "fdBoth")
ZELMOR_IMPLEMENT_COMPONENT(TFontDialog, TCommonDialog)

const TFontDialogColor FontDialogColors[16] = {
    {clBlack, "Negro"},      {clMaroon, "Granate"},    {clGreen, "Verde"},        {clOlive, "Verde oliva"},
    {clNavy, "Azul marino"}, {clPurple, "P\xFArpura"}, {clTeal, "Verde azulado"}, {clGray, "Gris"},
    {clSilver, "Plata"},     {clRed, "Rojo"},          {clLime, "Lima"},          {clYellow, "Amarillo"},
    {clBlue, "Azul"},        {clFuchsia, "Fucsia"},    {clAqua, "Aguamarina"},    {clWhite, "Blanco"}};

namespace {

// The position is a pair of bits: 1 for italic, 2 for bold, so 3 is both. The constructor and
// Answer compute with it, so the order must not change.
const char* const StyleNames[4] = {"Normal", "Cursiva", "Negrita", "Negrita cursiva"};
// Suggestions for the list only; the edit takes other sizes as well, within the range Check
// allows.
const char* const Sizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                             "20", "22", "24", "26", "28", "36", "48", "72"};

// The form and the state of one run of the dialog.
class TFontForm {
public:
    // The lists are filled before the font is shown, because selecting an item needs the items to
    // be there. The handlers come last, so filling the controls does not run them.
    explicit TFontForm(const TFontDialog& D) : FDialog(D) {
        FForm = NewDialogForm("Fuente", [this] { return Check(); });
        auto* NameLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Fuente:", 8, 8, 150, 14);
        FName = AddDialogControl<TEdit>(FForm, FForm, "FontName", nullptr, 8, 24, 160, 21);
        NameLabel->SetFocusControl(FName);
        FNames = AddDialogControl<TListBox>(FForm, FForm, "FontNames", nullptr, 8, 46, 160, 110);
        auto* StyleLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Estilo:", 176, 8, 100, 14);
        FStyle = AddDialogControl<TListBox>(FForm, FForm, "FontStyle", nullptr, 176, 24, 110, 70);
        StyleLabel->SetFocusControl(FStyle);
        auto* SizeLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Tama\xF1o:", 294, 8, 60, 14);
        FSize = AddDialogControl<TEdit>(FForm, FForm, "FontSize", nullptr, 294, 24, 50, 21);
        SizeLabel->SetFocusControl(FSize);
        FSizes = AddDialogControl<TListBox>(FForm, FForm, "FontSizes", nullptr, 294, 46, 50, 110);
        FUnderline = AddDialogControl<TCheckBox>(FForm, FForm, "Underline", "&Subrayado", 176, 100, 110, 17);
        FStrikeOut = AddDialogControl<TCheckBox>(FForm, FForm, "StrikeOut", "Tac&hado", 176, 120, 110, 17);
        FColorLabel = AddDialogControl<TLabel>(FForm, FForm, nullptr, "&Color:", 176, 142, 60, 14);
        FColor = AddDialogControl<TComboBox>(FForm, FForm, "FontColor", nullptr, 176, 158, 110, 21);
        FColor->SetStyle(csDropDownList);
        FColorLabel->SetFocusControl(FColor);
        for (const TFontDialogColor& C : FontDialogColors) FColor->Items()->Add(C.Name);
        AddOkCancel(FForm, "Aceptar", 352, 24, 352, 56);
        FForm->SetClientSize(436, 190);

        for (const AnsiString& Face : InstalledFontNames()) FNames->Items()->Add(Face);
        for (const char* S : StyleNames) FStyle->Items()->Add(S);
        for (const char* S : Sizes) FSizes->Items()->Add(S);
        // Without fdEffects the effect controls are hidden but still filled below. The check boxes
        // thus carry the font's underline and strikeout through to Answer unchanged.
        const bool Effects = D.Options().Contains(fdEffects);
        for (TControl* C : {static_cast<TControl*>(FUnderline), static_cast<TControl*>(FStrikeOut),
                            static_cast<TControl*>(FColorLabel), static_cast<TControl*>(FColor)})
            C->SetVisible(Effects);

        TFont* F = D.Font();
        FName->SetText(F->Name());
        // Called directly, since OnChange is not assigned yet.
        ShowName();
        TFontStyles S = F->Style();
        // Bold counts 2 and italic 1, matching StyleNames: a bold italic font selects item 3.
        FStyle->SetItemIndex((S.Contains(fsBold) ? 2 : 0) + (S.Contains(fsItalic) ? 1 : 0));
        FUnderline->SetChecked(S.Contains(fsUnderline));
        FStrikeOut->SetChecked(S.Contains(fsStrikeOut));
        FSize->SetText(IntToStr(F->Size()));
        // A size not in the list, such as 13, gives index -1: nothing is selected and the edit
        // alone shows it.
        FSizes->SetItemIndex(FSizes->Items()->IndexOf(FSize->Text()));
        // Compared as RGB, so a system colour selects the entry that looks the same. A colour
        // outside the table selects nothing, and Answer then leaves the font's colour alone.
        for (int I = 0; I < 16; ++I)
            if (ColorToRGB(FontDialogColors[I].Color) == ColorToRGB(F->Color())) FColor->SetItemIndex(I);

        // The edits and their lists follow each other.
        FName->OnChange = [this](TObject*) { ShowName(); };
        FNames->OnClick = [this](TObject*) {
            if (FNames->ItemIndex() >= 0) FName->SetText(FNames->Items()->Get(FNames->ItemIndex()));
        };
        FSizes->OnClick = [this](TObject*) {
            if (FSizes->ItemIndex() >= 0) FSize->SetText(FSizes->Items()->Get(FSizes->ItemIndex()));
        };
        // Typing moves the selection to the same number, or clears it when the list has none.
        FSize->OnChange = [this](TObject*) {
            FSizes->SetItemIndex(FSizes->Items()->IndexOf(Trim(FSize->Text())));
        };
        FForm->SetActiveControl(FName);
    }
    // The form belongs to this object and its handlers capture "this", so copies are deleted.
    ~TFontForm() { FForm->Free(); }
    TFontForm(const TFontForm&) = delete;
    TFontForm& operator=(const TFontForm&) = delete;

    bool Run() { return FForm->ShowModal() == mrOk; }

    // Copies the controls into Font. Check must have passed: a face not in the list would leave
    // Index at -1, and StrToInt needs a valid number.
    void Answer(TFont* Font) const {
        int Index = -1;
        for (int I = 0; I < FNames->Items()->Count(); ++I)
            if (AnsiSameText(FNames->Items()->Get(I), Trim(FName->Text()))) Index = I;
        // Takes the list's spelling instead of the typed one: "arial" becomes "Arial" if the list
        // has it so.
        Font->SetName(FNames->Items()->Get(Index));
        Font->SetSize(StrToInt(Trim(FSize->Text())));
        TFontStyles S;
        // With no style selected the index is -1, which counts as 0, the normal style.
        const int Style = std::max(0, FStyle->ItemIndex());
        if (Style & 2) S.Include(fsBold);
        if (Style & 1) S.Include(fsItalic);
        if (FUnderline->Checked()) S.Include(fsUnderline);
        if (FStrikeOut->Checked()) S.Include(fsStrikeOut);
        Font->SetStyle(S);
        // A hidden or empty colour box must not change the colour the font had.
        if (FColor->Visible() && FColor->ItemIndex() >= 0)
            Font->SetColor(FontDialogColors[FColor->ItemIndex()].Color);
    }

private:
    // The list follows the typed face; a face not installed shows in red.
    void ShowName() {
        const AnsiString Typed = Trim(FName->Text());
        int Index = -1;
        // Stops at the first face that matches the whole text, without regard to case.
        for (int I = 0; I < FNames->Items()->Count() && Index < 0; ++I)
            if (AnsiSameText(FNames->Items()->Get(I), Typed)) Index = I;
        // While a name is half typed nothing matches, and the list keeps its last selection.
        if (Index >= 0) FNames->SetItemIndex(Index);
        // An empty edit counts as not yet typed and stays in the normal colour.
        FName->Font()->SetColor(Index >= 0 || Typed.empty() ? clWindowText : clRed);
    }
    // Decides whether the form may close: true lets it. Cancel passes unchecked. The tests run in
    // order of face, size as a number from 1 to 1638, then the component's limits, and only the
    // first problem is shown.
    bool Check() {
        if (FForm->ModalResult() != mrOk) return true;
        AnsiString Problem;
        int Size = 0;
        if (!IsFontInstalled(FName->Text()))
            Problem = "No hay ninguna fuente con ese nombre.\nElija una fuente de la lista.";
        else if (!TryStrToInt(Trim(FSize->Text()), Size) || Size < 1 || Size > 1638)
            Problem = "El tama\xF1o debe ser un n\xFAmero.";
        else if (FDialog.Options().Contains(fdLimitSize) &&
                 ((FDialog.MinFontSize() > 0 && Size < FDialog.MinFontSize()) ||
                  (FDialog.MaxFontSize() > 0 && Size > FDialog.MaxFontSize())))
            Problem = "El tama\xF1o debe estar entre " + IntToStr(FDialog.MinFontSize()) + " y " +
                      IntToStr(FDialog.MaxFontSize()) + " puntos.";
        if (Problem.empty()) return true;
        MessageBox(Problem, "Fuente", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    // A reference, so the component must outlive the form; Check reads its options and limits when
    // the form closes.
    const TFontDialog& FDialog;
    TForm* FForm;
    TEdit* FName = nullptr;
    TListBox* FNames = nullptr;
    TListBox* FStyle = nullptr;
    TEdit* FSize = nullptr;
    TListBox* FSizes = nullptr;
    TCheckBox* FUnderline = nullptr;
    TCheckBox* FStrikeOut = nullptr;
    TLabel* FColorLabel = nullptr;
    TComboBox* FColor = nullptr;
};

}  // namespace

// The component owns its font from the start, so the form can read it without a null test.
TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

void TFontDialog::DescribeProperties(TPropertyTable& T) {
    using D = TFontDialog;
    T.Property("Font", &D::Font, &D::SetFont);
    T.Property("Options", &D::Options, &D::SetOptions).Default(TFontDialogOptions{fdEffects});
    T.Property("Device", &D::Device, &D::SetDevice).Default(fdScreen);
    T.Property("MinFontSize", &D::MinFontSize, &D::SetMinFontSize).Default(0);
    T.Property("MaxFontSize", &D::MaxFontSize, &D::SetMaxFontSize).Default(0);
}

bool TFontDialog::Execute() {
    // A script's answer returns at once, without a form and without DoShow or DoClose.
    if (auto Answer = AskDialogScript(this)) return *Answer;
    TFontForm Form(*this);
    DoShow();
    const bool Ok = Form.Run();
    // Written before DoClose, so code called from there sees the new font; after Cancel the font
    // stays untouched.
    if (Ok) Form.Answer(FFont.get());
    DoClose();
    return Ok;
}

void RegisterFontDialogClasses() { RegisterClasses({&TFontDialog::StaticClassInfo()}); }
