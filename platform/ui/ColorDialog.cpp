/*
 * Lets the user pick one colour and edit sixteen saved ones in a modal form built in code for each
 * run. Execute turns the stored text lines into an array, hands it with the starting colour to
 * TColorForm, and copies both back only after OK. Within the form, a swatch click goes through
 * Choose and typing goes through PartsChanged; both set FColor and the preview swatch, and Choose
 * also rewrites the three edits. The form works on copies, so cancelling also drops colours added
 * to the slots.
 */
#include "platform/ui/ColorDialog.h"

#include <algorithm>
#include <array>

#include "platform/classes/Properties.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_COMPONENT(TColorDialog, TComponent)

const TColor BasicDialogColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

namespace {

// Index must be 0..15 to match the stored names: 0 gives "ColorA", 15 gives "ColorP".
AnsiString CustomName(int Index) { return AnsiString("Color") + static_cast<char>('A' + Index); }

// A square of one colour the user clicks; the chosen one has a thick frame.
class TColorSwatch : public TGraphicControl {
    ZELMOR_CLASS(TColorSwatch, TGraphicControl)
public:
    explicit TColorSwatch(TComponent* AOwner) : TGraphicControl(AOwner) {
        // csOpaque holds because Paint fills the whole client area, so nothing behind the swatch
        // has to show through.
        FControlStyle = {csClickEvents, csOpaque};
        SetBounds(0, 0, 20, 18);
    }
    void SetChosen(bool Value) {
        if (FChosen == Value) return;
        FChosen = Value;
        Invalidate();
    }

protected:
    void Paint() override {
        TCanvas* C = Canvas();
        TRect R = ClientRect();
        C->Brush()->SetColor(clBtnFace);
        C->FillRect(R);
        // The 2-pixel margin left here is where the two nested frames of a chosen swatch go, so
        // they don't cover its colour.
        InflateRect(R, -2, -2);
        TRect Frame = R;
        ::Frame3D(C, Frame, clBtnShadow, clBtnHighlight, 1);
        C->Brush()->SetColor(Color());
        C->FillRect(Frame);
        if (FChosen) {
            C->Brush()->SetColor(clWindowText);
            TRect Outer = ClientRect();
            C->FrameRect(Outer);
            InflateRect(Outer, -1, -1);
            C->FrameRect(Outer);
        }
    }

private:
    bool FChosen = false;
};
ZELMOR_IMPLEMENT_CLASS(TColorSwatch, TGraphicControl)

// The form and the state of one run of the dialog.
class TColorForm {
public:
    // The order matters: Choose writes to FCurrent and FParts, and SelectSlot goes through
    // FCustomSwatches, so both are called only once those controls exist. The click handlers use
    // the members, not the parameter Custom, which is gone by the time they run.
    TColorForm(TColor Start, std::array<TColor, 16> Custom) : FCustom(Custom) {
        FForm = NewDialogForm("Color");
        auto Swatch = [&](const AnsiString& Name, TColor Color, int X, int Y, auto OnClick) {
            auto* S = NewComponent<TColorSwatch>(FForm);
            S->SetName(Name);
            S->SetParent(FForm);
            S->SetBounds(X, Y, 22, 20);
            S->SetColor(Color);
            S->OnClick = OnClick;
            return S;
        };
        Label("Colores b\xE1sicos:", 8, 6);
        // Eight swatches to a row, 26 pixels apart across and 24 down: I = 13 is column 5 of row
        // 1, at X = 138, Y = 46.
        for (int I = 0; I < 48; ++I)
            Swatch("Basic" + IntToStr(I), BasicDialogColors[I], 8 + (I % 8) * 26, 22 + (I / 8) * 24,
                   [this, I](TObject*) { Choose(BasicDialogColors[I]); });
        Label("Colores personalizados:", 8, 170);
        for (int I = 0; I < 16; ++I)
            FCustomSwatches[static_cast<size_t>(I)] =
                Swatch("Custom" + IntToStr(I), Custom[static_cast<size_t>(I)], 8 + (I % 8) * 26,
                       186 + (I / 8) * 24, [this, I](TObject*) {
                           // Clicking a slot also loads its colour, so to replace a given slot the
                           // user clicks it first and mixes the new colour afterwards.
                           SelectSlot(I);
                           Choose(FCustom[static_cast<size_t>(I)]);
                       });
        FCurrent = Swatch("Current", Start, 228, 22, [](TObject*) {});
        FCurrent->SetBounds(228, 22, 72, 44);
        const char* Parts[3] = {"Red", "Green", "Blue"};
        const char* Captions[3] = {"&Rojo:", "&Verde:", "A&zul:"};
        for (int I = 0; I < 3; ++I) {
            TLabel* Caption = Label(Captions[I], 228, 80 + I * 28);
            auto* E = NewComponent<TEdit>(FForm);
            E->SetName(Parts[I]);
            E->SetParent(FForm);
            E->SetBounds(270, 76 + I * 28, 40, 21);
            E->OnChange = [this](TObject*) { PartsChanged(); };
            Caption->SetFocusControl(E);
            FParts[static_cast<size_t>(I)] = E;
        }
        auto* Add = AddDialogControl<TButton>(FForm, FForm, "AddCustom",
                                              "&Agregar a los colores personalizados", 8, 240, 290, 25);
        Add->OnClick = [this](TObject*) { AddCustom(); };
        AddOkCancel(FForm, "Aceptar", 144, 274, 225, 274);
        FForm->SetClientSize(320, 308);
        Choose(Start);
        SelectSlot(0);
    }
    // The form owns the controls created with it as owner, so the raw pointers kept here are not
    // freed one by one.
    ~TColorForm() { FForm->Free(); }
    // The handlers capture this, and the destructor frees the form; a copy would share both.
    TColorForm(const TColorForm&) = delete;
    TColorForm& operator=(const TColorForm&) = delete;

    bool Run() { return FForm->ShowModal() == mrOk; }
    TColor Chosen() const { return FColor; }
    const std::array<TColor, 16>& Custom() const { return FCustom; }

private:
    TLabel* Label(const char* Caption, int X, int Y) {
        return AddDialogControl<TLabel>(FForm, FForm, nullptr, Caption, X, Y, 200, 14);
    }
    void Choose(TColor Color) {
        // A system colour is resolved to plain RGB first, since its red, green and blue can't be
        // read from the symbolic value.
        FColor = static_cast<TColor>(ColorToRGB(Color));
        FCurrent->SetColor(FColor);
        // An OnChange raised by SetText would rebuild FColor from one new part and two old ones,
        // and the lines that follow still read FColor.
        FUpdating = true;
        FParts[0]->SetText(IntToStr(GetRValue(static_cast<TColorRef>(FColor))));
        FParts[1]->SetText(IntToStr(GetGValue(static_cast<TColorRef>(FColor))));
        FParts[2]->SetText(IntToStr(GetBValue(static_cast<TColorRef>(FColor))));
        FUpdating = false;
    }
    // A part typed out of 0..255, or not a number, counts as its nearest value.
    void PartsChanged() {
        if (FUpdating) return;
        int V[3];
        // "300" counts as 255, "-5" as 0, and an empty or non-numeric text as 0. The edit keeps
        // what was typed; only FColor is limited.
        for (int I = 0; I < 3; ++I)
            V[I] = std::clamp(StrToIntDef(FParts[static_cast<size_t>(I)]->Text(), 0), 0, 255);
        FColor = RGB(V[0], V[1], V[2]);
        FCurrent->SetColor(FColor);
    }
    void SelectSlot(int Index) {
        FSlot = Index;
        for (int I = 0; I < 16; ++I) FCustomSwatches[static_cast<size_t>(I)]->SetChosen(I == Index);
    }
    // The current colour goes to the chosen slot; the next slot is chosen then.
    void AddCustom() {
        FCustom[static_cast<size_t>(FSlot)] = FColor;
        FCustomSwatches[static_cast<size_t>(FSlot)]->SetColor(FColor);
        // Wraps round: after slot 15 comes slot 0, so a seventeenth addition in a row overwrites
        // the first.
        SelectSlot((FSlot + 1) % 16);
    }

    TForm* FForm;
    TColor FColor = clBlack;
    std::array<TColor, 16> FCustom;
    std::array<TColorSwatch*, 16> FCustomSwatches{};
    std::array<TEdit*, 3> FParts{};
    TColorSwatch* FCurrent = nullptr;
    int FSlot = 0;
    bool FUpdating = false;
};

}  // namespace

// The list exists from construction on, because SetCustomColors and Execute use it without a null
// check.
TColorDialog::TColorDialog(TComponent* AOwner)
    : TComponent(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TColorDialog::~TColorDialog() = default;

void TColorDialog::DescribeProperties(TPropertyTable& T) {
    // The default declared here equals the initial value of FColor; change them together.
    T.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor)
        .OfType(ColorTypeInfo())
        .Default(clBlack);
    T.Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
}

bool TColorDialog::Execute() {
    // A scripted answer ends the call here, so no form opens and the storing steps below are
    // skipped.
    if (auto Answer = AskDialogScript(this)) return *Answer;
    std::array<TColor, 16> Custom;
    for (int I = 0; I < 16; ++I) {
        AnsiString Value = FCustomColors->Values(CustomName(I));
        // The text is read as hexadecimal with blue first: "0080FF" gives red 255, green 128, blue
        // 0. Text that doesn't parse becomes white, like a missing line.
        Custom[static_cast<size_t>(I)] = Value.empty() ? clWhite : StrToIntDef("$" + Value, clWhite);
    }
    TColorForm Form(FColor, Custom);
    if (!Form.Run()) return false;
    FColor = Form.Chosen();
    // The list is rebuilt from scratch, so after OK it has exactly sixteen lines, and any others
    // it held are gone. Six digits keep leading zeros, so pure red is written as "0000FF".
    FCustomColors->Clear();
    for (int I = 0; I < 16; ++I)
        FCustomColors->Add(CustomName(I) + "=" + IntToHex(Form.Custom()[static_cast<size_t>(I)], 6));
    return true;
}
