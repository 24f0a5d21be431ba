// Push buttons, check boxes, radio buttons, radio groups and labels.
#include <gtest/gtest.h>

#include <functional>

#include "FormTestSupport.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/StdWindows.h"
#include "tests/support/ui/KeyScript.h"

namespace {

class DialogButtons : public FormTest {
protected:
    DialogButtons() {
        Dialog = TForm::CreateNew(Application);
        Dialog->SetBorderStyle(bsDialog);
        Dialog->SetBounds(100, 100, 300, 150);
        Name = Make<TEdit>(Dialog, Dialog, "Name", Bounds(10, 10, 150, 0));
        Ok = Make<TButton>(Dialog, Dialog, "Ok", Bounds(10, 60, 75, 25));
        Ok->SetCaption("&Aceptar");
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Cancel = Make<TButton>(Dialog, Dialog, "Cancel", Bounds(90, 60, 75, 25));
        Cancel->SetCaption("Cancelar");
        Cancel->SetCancel(true);
        Cancel->SetModalResult(mrCancel);
        Other = Make<TButton>(Dialog, Dialog, "Other", Bounds(170, 60, 75, 25));
        Other->SetCaption("&Siguiente");
        Other->OnClick = [this](TObject*) { ++OtherClicks; };
    }
    TModalResult RunWithKeys(const char* Keys) {
        Ui.Then([this, Keys] { PlayKeys(Ui, Keys); });
        return Dialog->ShowModal();
    }
    TForm* Dialog;
    TEdit* Name;
    TButton* Ok;
    TButton* Cancel;
    TButton* Other;
    int OtherClicks = 0;
};

TEST_F(DialogButtons, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    EXPECT_EQ(RunWithKeys("abc{Enter}"), mrOk);
    EXPECT_EQ(Name->Text(), "abc");
    EXPECT_EQ(RunWithKeys("{Esc}"), mrCancel);
}

// The key a button takes goes no further: the edit with the focus sees
// neither the Enter that pressed the default button nor the Escape of the
// cancel one.
TEST_F(DialogButtons, TheKeyAButtonTakesReachesNoOtherControl) {
    std::vector<WORD> Seen;
    Name->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Seen.push_back(Key); };
    Name->OnKeyPress = [&](TObject*, char& Key) { Seen.push_back(static_cast<WORD>(Key)); };
    EXPECT_EQ(RunWithKeys("{Enter}"), mrOk);
    EXPECT_EQ(RunWithKeys("{Esc}"), mrCancel);
    EXPECT_EQ(RunWithKeys("x{Enter}"), mrOk);
    EXPECT_EQ(Seen, (std::vector<WORD>{'X', 'x'})) << "only the letter";
}

TEST_F(DialogButtons, EnterPressesTheFocusedButtonRatherThanTheDefault) {
    Ui.Then([this] { Other->SetFocus(); });
    Ui.Then([this] {
        EXPECT_EQ(GetWindowLong(Ok->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON)
            << "the default look moved";
        EXPECT_EQ(GetWindowLong(Other->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        PlayKeys(Ui, "{Enter}");
    });
    Ui.Then([this] {
        EXPECT_EQ(OtherClicks, 1);
        Name->SetFocus();
    });
    Ui.Then([this] { PlayKeys(Ui, "{Enter}"); });
    EXPECT_EQ(Dialog->ShowModal(), mrOk) << "back in the edit, Enter is the default button's again";
}

TEST_F(DialogButtons, AcceleratorsClickTheirButtons) {
    EXPECT_EQ(RunWithKeys("{A+S}{A+A}"), mrOk);
    EXPECT_EQ(OtherClicks, 1);
    // Where the focus takes no characters, the plain letter does it too.
    Ui.Then([this] { Cancel->SetFocus(); });
    EXPECT_EQ(RunWithKeys("s{A+A}"), mrOk);
    EXPECT_EQ(OtherClicks, 2);
}

TEST_F(DialogButtons, TheModalResultStandsEvenWhenTheClickHandlerFails) {
    TScriptedDialogs Boxes;
    Ok->OnClick = [](TObject*) { throw Exception("No se pudo grabar"); };
    EXPECT_EQ(RunWithKeys("{Enter}"), mrOk);
    EXPECT_EQ(Boxes.Texts(), std::vector<AnsiString>{"No se pudo grabar."});
}

TEST_F(DialogButtons, AMouseClickPressesAndReleasesOverTheButton) {
    Ui.Then([this] {
        Ui.Click(Other);
        // Pressed on the button and released beside it: no click.
        InputMouseButton(0, true, Other->ClientToScreen(TPoint(5, 5)));
        InputMouseButton(0, false, Other->ClientToScreen(TPoint(-20, 5)));
    });
    Ui.Then([this] { Ui.Click(Ok); });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    EXPECT_EQ(OtherClicks, 1);
}

// Escape goes from every one-line edit to the cancel button, whatever the
// edit is made of (a spin edit is multi-line inside, to leave room for its
// arrows), and Enter to the default button but from a spin edit, where it
// is no dialog key. The controls that use them keep them: a multi-line
// memo, a drop-down list that is down, a masked edit with a change to take
// back.
TEST_F(DialogButtons, EscapeReachesTheCancelButtonFromEveryOneLineEdit) {
    auto* Spin = Make<TCSpinEdit>(Dialog, Dialog, "Spin", Bounds(170, 10, 60, 0));
    auto* Masked = Make<TMaskEdit>(Dialog, Dialog, "Masked", Bounds(10, 35, 60, 0));
    Masked->SetEditMask("99;1;_");
    auto* Combo = Make<TComboBox>(Dialog, Dialog, "Combo", Bounds(80, 35, 80, 0));
    Combo->Items()->Add("Madrid");
    Combo->Items()->Add("Murcia");
    auto* Memo = Make<TMemo>(Dialog, Dialog, "Memo", Bounds(240, 10, 50, 45));
    struct TCase {
        TWinControl* Control;
        bool WantReturns;  // of the memo
        const char* Before;
        // What Escape and Enter typed after Before do; mrIgnore: the dialog stays open.
        TModalResult Escape, Enter;
    };
    const TCase Cases[] = {
        {Name, true, "ab", mrCancel, mrOk},
        {Spin, true, "5", mrCancel, mrIgnore},
        {Masked, true, "", mrCancel, mrOk},
        {Masked, true, "1", mrIgnore, mrOk},  // Escape puts back the text of before
        {Combo, true, "", mrCancel, mrOk},
        {Combo, true, "{F4}", mrIgnore, mrIgnore},  // either closes the list
        {Memo, true, "", mrIgnore, mrIgnore},       // Enter makes a new line
        {Memo, false, "", mrCancel, mrOk},
    };
    for (const TCase& C : Cases) {
        Memo->SetWantReturns(C.WantReturns);
        for (auto [Key, Result] : {std::pair{"{Esc}", C.Escape}, std::pair{"{Enter}", C.Enter}}) {
            const std::string Keys = C.Before + std::string(Key);
            SCOPED_TRACE(C.Control->Name() + " " + Keys);
            Ui.Then([&] {
                C.Control->SetFocus();
                Ui.RunUntilIdle();
                PlayKeys(Ui, Keys.c_str());
                Ui.RunUntilIdle();
                if (Dialog->ModalResult() == mrNone) Dialog->SetModalResult(mrIgnore);
            });
            EXPECT_EQ(Dialog->ShowModal(), Result);
            EXPECT_EQ(Ui.StepsLeft(), 0u);
        }
    }
}

class Choices : public FormTest {
protected:
    Choices() {
        Form = NewPlainForm("F", 400, 300);
        Form->Show();
    }
    TForm* Form;
};

TEST_F(Choices, ACheckBoxTogglesByClickSpaceAndAccelerator) {
    auto* A = Make<TCheckBox>(Form, Form, "A", Bounds(10, 10, 120, 17));
    A->SetCaption("&Repite");
    std::vector<TCheckBoxState> Seen;
    A->OnClick = [&](TObject* Sender) { Seen.push_back(static_cast<TCheckBox*>(Sender)->State()); };
    Ui.Click(A);
    Ui.RunUntilIdle();
    EXPECT_TRUE(A->Checked());
    PlayKeys(Ui, " ");
    Ui.RunUntilIdle();
    EXPECT_FALSE(A->Checked()) << "Space toggles the focused box";
    PlayKeys(Ui, "{A+R}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Seen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked}));
    EXPECT_EQ(A->Perform(BM_GETCHECK), BST_CHECKED) << "the window shows the state";
}

TEST_F(Choices, AllowGrayedCyclesThroughTheGreyStateAndProgramChangesClickToo) {
    auto* A = Make<TCheckBox>(Form, Form, "A", Bounds(10, 10, 120, 17));
    A->SetAllowGrayed(true);
    std::vector<TCheckBoxState> Seen;
    A->OnClick = [&](TObject*) { Seen.push_back(A->State()); };
    for (int I = 0; I < 3; ++I) {
        Ui.Click(A);
        Ui.RunUntilIdle();
    }
    EXPECT_EQ(Seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    A->SetChecked(true);
    EXPECT_EQ(Seen.back(), cbChecked) << "a state set by the program fires OnClick";
    A->SetChecked(true);
    EXPECT_EQ(Seen.size(), 4u) << "but only when it changes";
    A->SetState(cbGrayed);
    EXPECT_EQ(A->Perform(BM_GETCHECK), BST_INDETERMINATE);
    EXPECT_FALSE(A->Checked());
}

TEST_F(Choices, OneHandlerServesManyCheckBoxesThroughSender) {
    std::vector<std::string> Clicked;
    TNotifyEvent Shared = [&](TObject* Sender) {
        Clicked.push_back(static_cast<TComponent*>(Sender)->Name());
    };
    auto* A = Make<TCheckBox>(Form, Form, "A", Bounds(10, 10, 120, 17));
    auto* B = Make<TCheckBox>(Form, Form, "B", Bounds(10, 30, 120, 17));
    A->OnClick = Shared;
    B->OnClick = Shared;
    Ui.Click(B);
    Ui.Click(A);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"B", "A"}));
}

TEST_F(Choices, ACheckBoxWithLeftAlignmentPutsItsBoxAtTheRight) {
    auto* A = Make<TCheckBox>(Form, Form, "A", Bounds(10, 10, 120, 17));
    A->SetState(cbChecked);
    auto* B = Make<TCheckBox>(Form, Form, "B", Bounds(10, 40, 120, 17));
    B->SetState(cbChecked);
    B->SetAlignment(taLeftJustify);
    Ui.RunUntilIdle();
    // The box is the window colour inside a sunken frame; at its middle stands the check mark or the window
    // colour.
    uint32_t Window = 0xFFFFFF;
    // The box is 13 pixels square, centred in the 17-pixel height, with a 2-pixel sunken edge.
    EXPECT_EQ(PixelOf(Ui, Form, 10 + 2, 10 + 4), Window) << "inside A's box, at the left";
    EXPECT_EQ(PixelOf(Ui, Form, 10 + 120 - 13 + 2, 40 + 4), Window) << "inside B's box, at the right";
    EXPECT_NE(PixelOf(Ui, Form, 10 + 2, 40 + 4), Window) << "B has nothing white at the left";
}

TEST_F(Choices, ARadioButtonWithLeftAlignmentPutsItsCircleAtTheRight) {
    auto* A = Make<TRadioButton>(Form, Form, "A", Bounds(10, 10, 120, 17));
    auto* B = Make<TRadioButton>(Form, Form, "B", Bounds(10, 40, 120, 17));
    B->SetAlignment(taLeftJustify);
    Ui.RunUntilIdle();
    EXPECT_EQ(A->Alignment(), taRightJustify);
    EXPECT_EQ(B->Alignment(), taLeftJustify);
    // The circle is 13 pixels across, centred in the 17-pixel height; an
    // unchecked one is the window colour at its middle.
    uint32_t Window = 0xFFFFFF;
    EXPECT_EQ(PixelOf(Ui, Form, 10 + 6, 10 + 8), Window) << "A's circle, at the left";
    EXPECT_EQ(PixelOf(Ui, Form, 10 + 120 - 13 + 6, 40 + 8), Window) << "B's circle, at the right";
    EXPECT_NE(PixelOf(Ui, Form, 10 + 6, 40 + 8), Window) << "B has no circle at the left";
    B->SetAlignment(taRightJustify);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Ui, Form, 10 + 6, 40 + 8), Window) << "and back";
}

TEST_F(Choices, RadioButtonsUncheckTheirSiblingsOnly) {
    auto* P1 = Make<TPanel>(Form, Form, "P1", Bounds(0, 0, 200, 100));
    auto* P2 = Make<TPanel>(Form, Form, "P2", Bounds(200, 0, 200, 100));
    auto* A = Make<TRadioButton>(Form, P1, "A", Bounds(10, 10, 100, 17));
    auto* B = Make<TRadioButton>(Form, P1, "B", Bounds(10, 30, 100, 17));
    auto* C = Make<TRadioButton>(Form, P2, "C", Bounds(10, 10, 100, 17));
    A->SetChecked(true);
    C->SetChecked(true);
    Ui.Click(B);
    Ui.RunUntilIdle();
    EXPECT_TRUE(B->Checked());
    EXPECT_FALSE(A->Checked());
    EXPECT_TRUE(C->Checked()) << "another parent, another group";
    EXPECT_TRUE(B->TabStop());
    EXPECT_FALSE(A->TabStop()) << "only the checked button is reached by Tab";
    EXPECT_EQ(A->Perform(BM_GETCHECK), BST_UNCHECKED);
}

TEST_F(Choices, ArrowsMoveAmongRadioButtonsAndCheckThem) {
    auto* A = Make<TRadioButton>(Form, Form, "A", Bounds(10, 10, 100, 17));
    auto* B = Make<TRadioButton>(Form, Form, "B", Bounds(10, 30, 100, 17));
    auto* C = Make<TRadioButton>(Form, Form, "C", Bounds(10, 50, 100, 17));
    int Clicks = 0;
    for (TRadioButton* R : {A, B, C}) R->OnClick = [&](TObject*) { ++Clicks; };
    A->SetChecked(true);
    Clicks = 0;
    A->SetFocus();
    PlayKeys(Ui, "{Down}{Down}");
    Ui.RunUntilIdle();
    EXPECT_TRUE(C->Focused());
    EXPECT_TRUE(C->Checked());
    EXPECT_FALSE(A->Checked());
    EXPECT_FALSE(B->Checked());
    EXPECT_EQ(Clicks, 2);
    PlayKeys(Ui, "{Up}");
    Ui.RunUntilIdle();
    EXPECT_TRUE(B->Checked());
}

TEST_F(Choices, ArrowsStayAmongTheButtonsOfOneParent) {
    auto* A = Make<TRadioButton>(Form, Form, "A", Bounds(10, 10, 100, 17));
    auto* B = Make<TRadioButton>(Form, Form, "B", Bounds(10, 30, 100, 17));
    auto* G = Make<TGroupBox>(Form, Form, "G", Bounds(150, 10, 200, 80));
    auto* C = Make<TRadioButton>(Form, G, "C", Bounds(10, 20, 100, 17));
    auto* D = Make<TRadioButton>(Form, G, "D", Bounds(10, 40, 100, 17));
    A->SetChecked(true);
    C->SetChecked(true);
    A->SetFocus();
    // Up from the first button goes round past the group box's own buttons.
    PlayKeys(Ui, "{Up}");
    Ui.RunUntilIdle();
    EXPECT_FALSE(D->Focused());
    EXPECT_FALSE(D->Checked());
    EXPECT_TRUE(C->Checked()) << "the other group keeps its choice";
    EXPECT_TRUE(A->Checked());
    EXPECT_FALSE(B->Checked());
}

// The arrows go round the radio buttons of a group box, checking each one
// reached, and never leave the box for a button of the form beside it: a
// user choosing a shift with the arrows stays on the shifts.
TEST_F(Choices, ArrowsGoRoundTheButtonsInsideAGroupBox) {
    auto* G = Make<TGroupBox>(Form, Form, "G", Bounds(10, 10, 200, 100));
    auto* M = Make<TRadioButton>(Form, G, "M", Bounds(10, 20, 100, 17));
    auto* T = Make<TRadioButton>(Form, G, "T", Bounds(10, 40, 100, 17));
    auto* N = Make<TRadioButton>(Form, G, "N", Bounds(10, 60, 100, 17));
    auto* Ok = Make<TButton>(Form, Form, "Ok", Bounds(220, 10, 75, 25));
    const struct {
        TRadioButton* From;
        const char* Keys;
        TRadioButton* Then;
    } Cases[] = {
        {M, "{Down}", T}, {T, "{Right}", N}, {N, "{Down}", M}, {M, "{Up}", N}, {T, "{Left}", M},
    };
    for (const auto& C : Cases) {
        C.From->SetChecked(true);
        C.From->SetFocus();
        PlayKeys(Ui, C.Keys);
        Ui.RunUntilIdle();
        const AnsiString Where = C.From->Name() + " " + C.Keys;
        TWinControl* Focused = Screen->ActiveControl();
        EXPECT_EQ(Focused ? Focused->Name() : AnsiString("(none)"), C.Then->Name()) << Where;
        EXPECT_TRUE(C.Then->Checked()) << Where;
        EXPECT_FALSE(Ok->Focused()) << Where;
    }
}

TEST_F(Choices, ARadioGroupLaysOutItsColumnsAndKeepsItsItemIndex) {
    auto* G = Make<TRadioGroup>(Form, Form, "G", Bounds(10, 10, 310, 100));
    G->SetColumns(3);
    for (const char* S : {"Uno", "Dos", "Tres", "Cuatro", "Cinco"}) G->Items()->Add(S);
    ASSERT_EQ(G->ButtonCount(), 5);
    // Two rows: the items go down the first column, then the next.
    EXPECT_EQ(G->Buttons(0)->Left(), G->Buttons(1)->Left());
    EXPECT_LT(G->Buttons(0)->Top(), G->Buttons(1)->Top());
    EXPECT_EQ(G->Buttons(2)->Left(), 8 + (310 - 10) / 3);
    EXPECT_EQ(G->Buttons(2)->Top(), G->Buttons(0)->Top());
    EXPECT_EQ(G->Buttons(4)->Left(), 8 + 2 * ((310 - 10) / 3));
    int Clicks = 0;
    G->OnClick = [&](TObject*) { ++Clicks; };
    G->SetItemIndex(1);
    EXPECT_TRUE(G->Buttons(1)->Checked());
    EXPECT_EQ(Clicks, 0) << "the program's choice is no click";
    Ui.RunUntilIdle();
    Ui.Click(G->Buttons(3));
    Ui.RunUntilIdle();
    EXPECT_EQ(G->ItemIndex(), 3);
    EXPECT_FALSE(G->Buttons(1)->Checked());
    EXPECT_EQ(Clicks, 1);
    G->Items()->Delete(4);
    G->Items()->Delete(3);
    EXPECT_EQ(G->ItemIndex(), 2) << "an index beyond the items comes back to the last";
    G->SetItemIndex(-1);
    for (int I = 0; I < G->ButtonCount(); ++I) EXPECT_FALSE(G->Buttons(I)->Checked());
}

// A radio group that may not change its choice now (a data-aware one on data
// it cannot edit) keeps it against a click and against an arrow key: no button
// of it shows checked but the chosen one, in its window as in its state.
class TLockedRadioGroup : public TRadioGroup {
public:
    using TRadioGroup::TRadioGroup;
    bool Locked = false;

protected:
    bool CanModify() override { return !Locked; }
};

TEST_F(Choices, ARadioGroupThatMayNotChangeKeepsItsChoiceAndShowsIt) {
    auto* G = Make<TLockedRadioGroup>(Form, Form, "G", Bounds(10, 10, 200, 100));
    for (const char* S : {"Uno", "Dos", "Tres"}) G->Items()->Add(S);
    G->SetItemIndex(0);
    G->Locked = true;
    Ui.RunUntilIdle();
    const struct {
        const char* Name;
        std::function<void()> Try;
    } Cases[] = {
        {"a click", [&] { Ui.Click(G->Buttons(2)); }},
        {"Down",
         [&] {
             G->Buttons(0)->SetFocus();
             PlayKeys(Ui, "{Down}");
         }},
    };
    for (const auto& C : Cases) {
        C.Try();
        Ui.RunUntilIdle();
        EXPECT_EQ(G->ItemIndex(), 0) << C.Name;
        for (int I = 0; I < G->ButtonCount(); ++I) {
            const int Shown = I == 0 ? BST_CHECKED : BST_UNCHECKED;
            EXPECT_EQ(G->Buttons(I)->Checked(), I == 0) << C.Name << ", button " << I;
            EXPECT_EQ(G->Buttons(I)->Perform(BM_GETCHECK), Shown) << C.Name << ", the window of button " << I;
        }
    }
}

// A radio group hands out only the buttons of its items: an index past the
// last one is a list error naming it, not some control beyond them.
TEST_F(Choices, ARadioGroupHasNoButtonPastItsLastItem) {
    auto* G = Make<TRadioGroup>(Form, Form, "G", Bounds(10, 10, 200, 100));
    for (const char* S : {"Uno", "Dos", "Tres"}) G->Items()->Add(S);
    ASSERT_EQ(G->ButtonCount(), 3);
    EXPECT_NE(G->Buttons(2), nullptr);
    for (int Index : {-1, 3}) {
        try {
            G->Buttons(Index);
            ADD_FAILURE() << Index << " gave a button";
        } catch (const EListError& E) {
            EXPECT_NE(E.Message().find("(" + std::to_string(Index) + ")"), AnsiString::npos) << E.Message();
        }
    }
}

TEST_F(Choices, ALabelsAcceleratorFocusesItsControl) {
    auto* L = Make<TLabel>(Form, Form, "L", Bounds(10, 10, 0, 0));
    auto* E = Make<TEdit>(Form, Form, "E", Bounds(100, 10, 100, 0));
    auto* Other = Make<TEdit>(Form, Form, "O", Bounds(100, 50, 100, 0));
    L->SetCaption("&Nombre");
    L->SetFocusControl(E);
    Other->SetFocus();
    PlayKeys(Ui, "{A+N}");
    Ui.RunUntilIdle();
    EXPECT_TRUE(E->Focused());
    E->Free();
    EXPECT_EQ(L->FocusControl(), nullptr) << "a freed control is forgotten";
}

TEST_F(Choices, ALabelSizesItselfToItsCaption) {
    auto* L = Make<TLabel>(Form, Form, "L", Bounds(10, 10, 0, 0));
    L->SetCaption("Corto");
    int Short = L->Width();
    L->SetCaption("Bastante m\xE1s largo");
    EXPECT_GT(L->Width(), Short);
    L->SetCaption("&A");
    int WithAmpersand = L->Width();
    L->SetShowAccelChar(false);
    L->SetCaption("&B");
    EXPECT_GT(L->Width(), WithAmpersand) << "without accelerators the ampersand is shown";
    L->SetAlignment(taRightJustify);
    int Right = L->Left() + L->Width();
    L->SetCaption("&Mucho m\xE1s largo");
    EXPECT_EQ(L->Left() + L->Width(), Right) << "a right-aligned label grows to the left";
}

TEST_F(Choices, ALabelRepaintsAtOnceOnRefresh) {
    auto* L = Make<TLabel>(Form, Form, "L", Bounds(10, 10, 50, 20));
    L->SetAutoSize(false);
    L->SetBounds(10, 10, 50, 20);
    L->SetColor(clRed);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelOf(Ui, Form, 10 + 45, 10 + 15), 0xFF0000u);
    L->SetColor(clLime);
    L->Refresh();  // no loop runs in between
    EXPECT_EQ(WindowSurface(Form->Handle())->GetPixel(10 + 45, 10 + 15), 0x00FF00u);
    L->SetTransparent(true);
    Form->SetColor(clBlue);
    L->Refresh();
    EXPECT_EQ(WindowSurface(Form->Handle())->GetPixel(10 + 45, 10 + 15), 0x0000FFu);
}

// A disabled label shows its caption engraved: the dark copy where the
// enabled label puts its text, over a light copy one pixel right of it and
// one pixel below, so that every stroke has a light edge on its right and
// bottom. The enabled label above it shows where the text's pixels are.
TEST_F(Choices, ADisabledLabelShowsItsCaptionEngravedWithTheLightCopyOnePixelRightAndBelow) {
    Form->SetColor(clBtnFace);
    auto* Shown = Make<TLabel>(Form, Form, "Shown", Bounds(10, 10, 0, 0));
    auto* Disabled = Make<TLabel>(Form, Form, "Disabled", Bounds(10, 60, 0, 0));
    for (TLabel* L : {Shown, Disabled}) {
        L->Font()->SetColor(clBlack);
        L->SetCaption("Nombre y apellidos");
    }
    Disabled->SetEnabled(false);
    Ui.RunUntilIdle();
    const TSurface& S = Ui.Picture(Form);
    const int Dy = Disabled->Top() - Shown->Top();
    auto IsText = [&](int X, int Y) { return S.GetPixel(X, Y) == 0x000000u; };
    int TextPixels = 0, Wrong = 0;
    for (int Y = Shown->Top() - 2; Y < Shown->Top() + Shown->Height() + 2; ++Y)
        for (int X = Shown->Left() - 2; X < Shown->Left() + Shown->Width() + 2; ++X) {
            uint32_t Expected = IsText(X, Y)           ? PixelOfColor(clBtnShadow)
                                : IsText(X - 1, Y - 1) ? PixelOfColor(clBtnHighlight)
                                                       : PixelOfColor(clBtnFace);
            TextPixels += IsText(X, Y);
            if (S.GetPixel(X, Y + Dy) != Expected && Wrong++ == 0)
                ADD_FAILURE() << "at (" << X << ", " << Y << ") of the text: " << std::hex
                              << S.GetPixel(X, Y + Dy) << " shown, " << Expected << " expected";
        }
    EXPECT_GT(TextPixels, 20) << "the enabled label shows its text";
    EXPECT_EQ(Wrong, 0);
}

}  // namespace
