// The transparent panel and group box over a coloured form (and the group
// box on a grid, where it stays opaque), the transparent radio group on the
// group box, and the data-aware check box on a form of its own over a small
// table: field values mapped to its states, the grayed state, the value
// written back when it is clicked, and its glyph.
#include <gtest/gtest.h>

#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwcheckbox.h"
#include "dataaware/wwclearbuttongroup.h"
#include "dataaware/wwclearpanel.h"
#include "dataaware/wwradiogroup.h"
#include "platform/db/Fields.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Display.h"
#include "platform/win/WindowManager.h"
#include "tests/support/ui/ScreenSession.h"

namespace {

class ClearPanelCheckBox : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("marcas", {{"NOMBRE", ftString, 10}, {"ACTIVO", ftString, 2}, {"LOGICO", ftBoolean}});
        AddRows("marcas", {{{"NOMBRE", "Ana"}, {"ACTIVO", "S"}, {"LOGICO", "True"}},
                           {{"NOMBRE", "Luis"}, {"ACTIVO", "Si"}, {"LOGICO", "False"}},
                           {{"NOMBRE", "Eva"}, {"ACTIVO", "N"}},
                           {{"NOMBRE", "Pio"}, {"ACTIVO", "X"}},
                           {{"NOMBRE", "Rosa"}},
                           {{"NOMBRE", "Gil"}, {"ACTIVO", "si"}},
                           {{"NOMBRE", "Sol"}, {"ACTIVO", "n"}}});
        Fm = NewPlainForm("MarcasForm", 400, 300);
        Shown = Fm;
        Fm->SetColor(clYellow);
        T = NewComponent<TwwTable>(Fm);
        T->SetDatabaseName("Zelmor");
        T->SetTableName("marcas");
        S = NewComponent<TwwDataSource>(Fm);
        S->SetDataSet(T);
    }
    uint32_t PxOf(TControl* C, int X, int Y) {
        TCustomForm* Form = GetParentForm(C);
        const TPoint P = C->ClientToScreen(TPoint(X, Y));
        TRect Window;
        GetWindowRect(Form->Handle(), Window);
        return PixelOf(Ui(), Form, P.x - Window.Left, P.y - Window.Top) & 0xFFFFFFu;
    }
    uint32_t Middle(TControl* C) { return PxOf(C, C->Width() / 2, C->Height() / 2); }
    TwwCheckBox* NewCheckBox(const char* Field) {
        auto* Box = NewComponent<TwwCheckBox>(Fm);
        Box->SetParent(Fm);
        Box->SetBounds(10, 10, 120, 20);
        Box->SetCaption("Activo");
        Box->SetValueChecked("S;Si");
        Box->SetValueUnchecked("N");
        Box->SetNullAndBlankState(cbGrayed);
        Box->SetDataSource(S);
        Box->SetDataField(Field);
        return Box;
    }
    void GoTo(int RecNo) {
        T->First();
        T->MoveBy(RecNo - 1);
        Idle();
    }
    // The dark and the grey pixels of the box's glyph.
    int Ink(TwwCheckBox* Box, uint32_t Rgb) {
        TRect R;
        Box->GetButtonRect(R);
        int N = 0;
        for (int Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
            for (int X = R.Left + 2; X < R.Right - 2; ++X) N += PxOf(Box, X, Y) == Rgb ? 1 : 0;
        return N;
    }
    TForm* Fm = nullptr;
    TwwTable* T = nullptr;
    TwwDataSource* S = nullptr;
};

// Opaque, the panel and the group box fill their face; transparent, the
// form's colour shows through them. On a grid the group box stays opaque.
TEST_F(ClearPanelCheckBox, TransparentContainersShowTheirParent) {
    auto* Opaque = NewComponent<TwwCustomTransparentPanel>(Fm);
    Opaque->SetBounds(10, 10, 80, 60);
    Opaque->SetParent(Fm);
    auto* Clear = NewComponent<TwwCustomTransparentPanel>(Fm);
    Clear->SetTransparent(true);
    Clear->SetBounds(100, 10, 80, 60);
    Clear->SetParent(Fm);
    auto* Box = NewComponent<TwwCustomTransparentGroupBox>(Fm);
    Box->SetTransparent(true);
    Box->SetBounds(200, 10, 80, 60);
    Box->SetParent(Fm);
    T->Open();
    auto* Grid = NewComponent<TwwDBGrid>(Fm);
    Grid->SetBounds(10, 100, 300, 150);
    Grid->SetParent(Fm);
    Grid->SetDataSource(S);
    auto* OnGrid = NewComponent<TwwCustomTransparentGroupBox>(Fm);
    OnGrid->SetParent(Grid);
    OnGrid->SetTransparent(true);
    OnGrid->SetBounds(100, 40, 80, 60);
    Fm->Show();
    Idle();
    EXPECT_EQ(Middle(Opaque), RgbOf(clBtnFace));
    EXPECT_FALSE(Clear->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(Middle(Clear), RgbOf(clYellow));
    EXPECT_EQ(Middle(Box), RgbOf(clYellow));
    EXPECT_FALSE(OnGrid->PaintsTransparent());
    EXPECT_TRUE(OnGrid->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(Middle(OnGrid), RgbOf(OnGrid->Color()));
    // The bevel is drawn on the transparent panel: light on top, dark below.
    EXPECT_EQ(PxOf(Clear, 20, 0), RgbOf(clBtnHighlight));
    EXPECT_EQ(PxOf(Clear, 20, Clear->Height() - 1), RgbOf(clBtnShadow));
    Clear->SetTransparent(false);
    Idle();
    EXPECT_EQ(Middle(Clear), RgbOf(clBtnFace));
}

// Transparent, the panel and the group box draw their frames from the edge
// in: the outer bevel (lowered: dark on top, light below), the border in
// their own colour, the inner bevel (raised: light on top, dark below); the
// form shows through inside them.
TEST_F(ClearPanelCheckBox, TransparentFramesGoOuterBevelBorderInnerBevel) {
    auto* Panel = NewComponent<TwwCustomTransparentPanel>(Fm);
    Panel->SetTransparent(true);
    Panel->SetBounds(10, 10, 80, 60);
    Panel->SetParent(Fm);
    auto* Box = NewComponent<TwwCustomTransparentGroupBox>(Fm);
    Box->SetTransparent(true);
    Box->SetBounds(200, 10, 80, 60);
    Box->SetParent(Fm);
    Panel->SetBevelOuter(bvLowered);
    Panel->SetBevelInner(bvRaised);
    Panel->SetBorderWidth(2);
    Panel->SetColor(clRed);
    Box->SetBevelOuter(bvLowered);
    Box->SetBevelInner(bvRaised);
    Box->SetBorderWidth(2);
    Box->SetColor(clRed);
    Fm->Show();
    Idle();
    const uint32_t Dark = RgbOf(clBtnShadow), Light = RgbOf(clBtnHighlight), Red = 0xFF0000u,
                   Yellow = RgbOf(clYellow);
    for (TControl* C : {static_cast<TControl*>(Panel), static_cast<TControl*>(Box)}) {
        SCOPED_TRACE(C == Panel ? "panel" : "group box");
        const int H = C->Height();
        const std::vector<uint32_t> Top = {PxOf(C, 40, 0), PxOf(C, 40, 1), PxOf(C, 40, 2), PxOf(C, 40, 3),
                                           PxOf(C, 40, 4)};
        EXPECT_EQ(Top, (std::vector<uint32_t>{Dark, Red, Red, Light, Yellow}));
        const std::vector<uint32_t> Bottom = {PxOf(C, 40, H - 1), PxOf(C, 40, H - 2), PxOf(C, 40, H - 3),
                                              PxOf(C, 40, H - 4), PxOf(C, 40, H - 5)};
        EXPECT_EQ(Bottom, (std::vector<uint32_t>{Light, Red, Red, Dark, Yellow}));
    }
}

// A transparent radio group shows the form through its items, but for the
// item that has the focus: that one fills its face with the group's colour,
// so the user sees where the keys go. The item the focus leaves shows the
// form again at once, and so does the window painted anew (uncovered). The
// items take the group's item frame, which draws no side: no line under an
// item.
TEST_F(ClearPanelCheckBox, ATransparentRadioGroupFillsOnlyItsFocusedItem) {
    auto* Edit = NewComponent<TEdit>(Fm);
    Edit->SetBounds(200, 10, 80, 20);
    Edit->SetParent(Fm);
    auto* Group = NewComponent<TwwRadioGroup>(Fm);
    Group->SetBounds(10, 10, 160, 90);
    Group->SetColor(clAqua);
    Group->SetTransparent(true);
    static_cast<TControl*>(Group)->SetParent(Fm);
    for (const char* Item : {"Uno", "Dos", "Tres"}) Group->Items()->Add(Item);
    Fm->Show();
    Edit->SetFocus();
    Idle();
    ASSERT_EQ(Group->ButtonCount(), 3);
    // A point of each item's face right of its caption, as the move of the
    // focus left it or with the window painted anew.
    auto Faces = [&](bool Anew) {
        if (Anew) RedrawWindow(Fm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Idle();
        std::vector<uint32_t> Seen;
        for (int I = 0; I < Group->ButtonCount(); ++I) {
            TControl* B = Group->Buttons(I);
            Seen.push_back(PxOf(B, B->Width() - 6, B->Height() / 2));
        }
        return Seen;
    };
    auto BottomEdges = [&] {
        std::vector<uint32_t> Seen;
        for (int I = 0; I < Group->ButtonCount(); ++I) {
            TControl* B = Group->Buttons(I);
            Seen.push_back(PxOf(B, B->Width() - 6, B->Height() - 1));
        }
        return Seen;
    };
    const uint32_t Yellow = RgbOf(clYellow), Aqua = RgbOf(clAqua);
    EXPECT_EQ(Faces(true), (std::vector<uint32_t>{Yellow, Yellow, Yellow})) << "the focus in the edit";
    EXPECT_EQ(BottomEdges(), (std::vector<uint32_t>{Yellow, Yellow, Yellow})) << "no line under an item";
    const std::vector<std::vector<uint32_t>> Expected = {
        {Aqua, Yellow, Yellow}, {Yellow, Aqua, Yellow}, {Yellow, Yellow, Aqua}};
    for (int Focus : {1, 2, 0}) {
        SCOPED_TRACE(Focus);
        Ui().Click(Group->Buttons(Focus));
        Idle();
        ASSERT_TRUE(Group->Buttons(Focus)->Focused());
        EXPECT_EQ(Faces(false), Expected[static_cast<size_t>(Focus)]) << "as the focus moved";
        EXPECT_EQ(Faces(true), Expected[static_cast<size_t>(Focus)]) << "painted anew";
        EXPECT_EQ(PxOf(Group, Group->Width() / 2, Group->Height() - 4), Yellow) << "the group itself";
    }
    Ui().Click(Edit);
    Idle();
    for (bool Anew : {false, true})
        EXPECT_EQ(Faces(Anew), (std::vector<uint32_t>{Yellow, Yellow, Yellow}))
            << "the focus back in the edit";
}

// Each value of the field gives its state: the items of ValueChecked and
// ValueUnchecked (any case), anything else and a null the grayed state; a
// Boolean field by its value.
TEST_F(ClearPanelCheckBox, FieldValuesGiveTheStates) {
    TwwCheckBox* Box = NewCheckBox("ACTIVO");
    TwwCheckBox* Logic = NewCheckBox("LOGICO");
    Logic->SetTop(40);
    T->Open();
    Fm->Show();
    // The last two rows hold "si" and "n": the lists' items in another case.
    const std::vector<TCheckBoxState> Expected{cbChecked, cbChecked, cbUnchecked, cbGrayed,
                                               cbGrayed,  cbChecked, cbUnchecked};
    const std::vector<TCheckBoxState> Logical{cbChecked, cbUnchecked, cbGrayed, cbGrayed,
                                              cbGrayed,  cbGrayed,    cbGrayed};
    for (int R = 1; R <= 7; ++R) {
        GoTo(R);
        EXPECT_EQ(Box->State(), Expected[R - 1]) << R;
        EXPECT_EQ(Logic->State(), Logical[R - 1]) << R;
    }
    // The glyph: a check mark in the dark, the grayed state in grey.
    GoTo(1);
    const int CheckedInk = Ink(Box, 0);
    GoTo(3);
    EXPECT_GT(CheckedInk, 0);
    EXPECT_EQ(Ink(Box, 0), 0);
    GoTo(4);
    EXPECT_GT(Ink(Box, RgbOf(clBtnShadow)) + Ink(Box, RgbOf(clGrayText)), 0);
}

// A click edits the record and writes the first item of the state's list;
// with AllowGrayed the state goes on to grayed, which writes a null.
TEST_F(ClearPanelCheckBox, AClickWritesTheValueBack) {
    TwwCheckBox* Box = NewCheckBox("ACTIVO");
    T->Open();
    Fm->Show();
    GoTo(3);
    Ui().Click(Box);
    Idle();
    EXPECT_EQ(T->State(), dsEdit);
    EXPECT_EQ(Box->State(), cbChecked);
    T->Post();
    EXPECT_EQ(T->FieldByName("ACTIVO")->AsString(), "S");
    Ui().Click(Box);
    Idle();
    T->Post();
    EXPECT_EQ(T->FieldByName("ACTIVO")->AsString(), "N");
    Box->SetAllowGrayed(true);
    Ui().Click(Box);
    Idle();
    EXPECT_EQ(Box->State(), cbGrayed);
    T->Post();
    EXPECT_TRUE(T->FieldByName("ACTIVO")->IsNull());
    Box->SetReadOnly(true);
    Ui().Click(Box);
    Idle();
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_TRUE(T->FieldByName("ACTIVO")->IsNull());
}

// A text in neither list and an empty field show the box in its
// NullAndBlankState, here unchecked. A click on a grayed box checks it
// (with AllowGrayed or without) and writes the first checked item; on a
// logical field a click writes the value the box then shows.
TEST_F(ClearPanelCheckBox, AClickOnAGrayedOrLogicalBoxWritesWhatItShows) {
    TwwCheckBox* Box = NewCheckBox("ACTIVO");
    TwwCheckBox* Logic = NewCheckBox("LOGICO");
    Logic->SetTop(40);
    auto* Plain = NewCheckBox("ACTIVO");
    Plain->SetTop(70);
    Plain->SetNullAndBlankState(cbUnchecked);
    T->Open();
    Fm->Show();
    GoTo(4);
    EXPECT_EQ(Plain->State(), cbUnchecked) << "\"X\"";
    GoTo(5);
    EXPECT_EQ(Plain->State(), cbUnchecked) << "null";
    for (bool AllowGrayed : {false, true}) {
        SCOPED_TRACE(AllowGrayed);
        Box->SetAllowGrayed(AllowGrayed);
        GoTo(4);
        ASSERT_EQ(Box->State(), cbGrayed);
        Ui().Click(Box);
        Idle();
        EXPECT_EQ(Box->State(), cbChecked);
        T->Post();
        EXPECT_EQ(T->FieldByName("ACTIVO")->AsString(), "S");
        T->Edit();
        T->FieldByName("ACTIVO")->SetAsString("X");
        T->Post();
    }
    GoTo(1);
    ASSERT_EQ(Logic->State(), cbChecked);
    Ui().Click(Logic);
    Idle();
    EXPECT_EQ(Logic->State(), cbUnchecked);
    T->Post();
    EXPECT_EQ(T->FieldByName("LOGICO")->AsString(), "False");
    Ui().Click(Logic);
    Idle();
    T->Post();
    EXPECT_EQ(T->FieldByName("LOGICO")->AsString(), "True");
}

// Only a whole press of Space on the box, or a click that ends over it,
// toggles it: a lone key-up (the key went down elsewhere) and a press that
// is let go outside the box leave it, a form that takes the key's down
// stroke for itself does not. Escape brings back the record's own
// value; a read-only box, bound or not, takes no click.
TEST_F(ClearPanelCheckBox, OnlyAWholeClickOrSpaceTogglesAndEscapeTakesItBack) {
    TwwCheckBox* Box = NewCheckBox("ACTIVO");
    T->Open();
    Fm->Show();
    GoTo(3);
    Box->SetFocus();
    Idle();
    ASSERT_EQ(Box->State(), cbUnchecked);
    Ui().KeyUp(VK_SPACE);
    Idle();
    EXPECT_EQ(Box->State(), cbUnchecked) << "a key-up alone";
    Ui().KeyDown(VK_SHIFT);
    Ui().KeyUp(VK_SHIFT);
    Ui().KeyUp(VK_SPACE);
    Idle();
    EXPECT_EQ(Box->State(), cbUnchecked) << "a key-up after another key";
    EXPECT_EQ(T->State(), dsBrowse);
    const TPoint Inside = Box->ClientToScreen(TPoint(5, 10));
    const TPoint Outside = Box->ClientToScreen(TPoint(Box->Width() + 30, 10));
    InputMouseMove(Inside);
    InputMouseButton(0, true, Inside);
    Idle();
    InputMouseMove(Outside);
    InputMouseButton(0, false, Outside);
    Idle();
    EXPECT_EQ(Box->State(), cbUnchecked) << "let go outside";
    Keys("{Space}");
    EXPECT_EQ(Box->State(), cbChecked);
    EXPECT_EQ(T->State(), dsEdit);
    Keys("{Esc}");
    EXPECT_EQ(Box->State(), cbUnchecked) << "the record's own value";
    T->Post();
    EXPECT_EQ(T->FieldByName("ACTIVO")->AsString(), "N");
    // Read-only and bound: the record refuses the edit, the box stays.
    Box->SetReadOnly(true);
    Ui().Click(Box);
    Idle();
    EXPECT_EQ(Box->State(), cbUnchecked);
    EXPECT_EQ(T->State(), dsBrowse);
    // Read-only and bound to nothing.
    auto* Loose = NewComponent<TwwCheckBox>(Fm);
    Loose->SetParent(Fm);
    Loose->SetBounds(10, 40, 120, 20);
    Loose->SetCaption("Suelta");
    Loose->SetReadOnly(true);
    Idle();
    Ui().Click(Loose);
    Idle();
    EXPECT_EQ(Loose->State(), cbUnchecked);
    Loose->SetReadOnly(false);
    Ui().Click(Loose);
    Idle();
    EXPECT_EQ(Loose->State(), cbChecked);
    // A form that previews the keys and takes Space's down stroke for itself:
    // the press still went down on the box, and its release toggles it.
    Fm->SetKeyPreview(true);
    Fm->OnKeyDown = [](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_SPACE) Key = 0;
    };
    Loose->SetFocus();
    Idle();
    Keys("{Space}");
    EXPECT_EQ(Loose->State(), cbUnchecked) << "the form took the key's down stroke";
}

// With DynamicCaption the caption says the state: the display value of the
// checked or the unchecked state, each the state's stored value where no
// display value is given, and nothing when grayed.
TEST_F(ClearPanelCheckBox, ADynamicCaptionSaysTheState) {
    TwwCheckBox* Box = NewCheckBox("ACTIVO");
    Box->SetDisplayValueChecked("Activo");
    Box->SetDynamicCaption(true);
    T->Open();
    Fm->Show();
    const struct {
        int RecNo;
        const char* Caption;
    } Cases[] = {{1, "Activo"}, {3, "N"}, {4, ""}, {2, "Activo"}};
    for (const auto& C : Cases) {
        GoTo(C.RecNo);
        EXPECT_EQ(Box->Caption(), C.Caption) << C.RecNo;
    }
}

}  // namespace
