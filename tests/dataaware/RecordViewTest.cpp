// The record view on the students of the small school: where its labels and
// controls go in the vertical and the horizontal layout (computed here from
// the form's font), the modal and the modeless form, and the question before
// changes are thrown away.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbdlg.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwdbdatetimepicker.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwframe.h"
#include "dataaware/wwrcdvw.h"
#include "dataaware/wwriched.h"
#include "platform/classes/Filer.h"
#include "platform/db/Fields.h"
#include "platform/ui/Menus.h"
#include "platform/win/WindowManager.h"
#include "tests/support/OutsideTools.h"

namespace {

class RecordViewTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        MakeSchool();
        Table = NewWwTable("alum", "N");
        Source = NewComponent<TwwDataSource>(Form);
        Source->SetDataSet(Table);
        Dialog = NewComponent<TwwRecordViewDialog>(Form);
        Dialog->SetDataSource(Source);
        Table->Open();
    }
    void TearDown() override {
        if (Dialog->Form()) Dialog->Form()->Free();
        GridFixture::TearDown();
    }
    // Shows the dialog's form modeless and lets it settle: the form, or null
    // when the dialog did not show it.
    TwwRecordViewForm* ShowModeless() {
        Dialog->SetOptions(Dialog->Options() - TwwRecordViewOptions{rvoModalForm});
        if (!Dialog->Execute()) return nullptr;
        Idle();
        return Dialog->Form();
    }
    // The form's measures, as the layout takes them.
    int Zero() {
        TCanvas* C = Dialog->Form()->Canvas();
        C->Font()->Assign(Dialog->Form()->Font());
        return C->TextWidth("0");
    }
    int LabelWidth(const char* Text) {
        TCanvas* C = Dialog->Form()->Canvas();
        C->Font()->Assign(Dialog->LabelFont());
        return C->TextWidth(Text);
    }
    // Types "a" at the end of the name, in the form's edit of NOMBRE.
    void AppendToName() {
        auto* Edit = dynamic_cast<TwwDBEdit*>(ControlOf("NOMBRE"));
        ASSERT_NE(Edit, nullptr);
        Edit->SetFocus();
        Ui().Key(VK_END);
        Ui().Type("a");
        Idle();
    }
    // A label of its own, 80 by 20 at (10, 10) on the form, naming Control.
    static TwwLabel* LabelFor(TForm* Fm, const char* Caption, TWinControl* Control) {
        auto* Label = NewComponent<TwwLabel>(Fm);
        Label->SetParent(Fm);
        Label->SetAutoSize(false);
        Label->SetBounds(10, 10, 80, 20);
        Label->SetCaption(Caption);
        Label->SetFocusControl(Control);
        return Label;
    }
    // The grey pixels of a line of N pixels from (X0, Y0) of the label, a
    // step of (Dx, Dy) apart, as the form shows it now.
    int GreyDots(TwwLabel* Label, int X0, int Y0, int Dx, int Dy, int N) {
        auto* Fm = dynamic_cast<TForm*>(Label->Parent());
        const TPoint Origin = Fm->ClientToScreen(TPoint(Label->Left(), Label->Top()));
        TRect Window;
        GetWindowRect(Fm->Handle(), Window);
        const auto& Picture = Ui().Picture(Fm);
        int Count = 0;
        for (int I = 0; I < N; ++I)
            Count +=
                (Picture.GetPixel(Origin.x - Window.Left + X0 + I * Dx, Origin.y - Window.Top + Y0 + I * Dy) &
                 0xFFFFFFu) == 0x808080u;
        return Count;
    }
    TControl* ControlOf(const char* Field) {
        for (TControl* C : Dialog->Controls())
            if (GetDataFieldProp(C) == Field) return C;
        return nullptr;
    }
    // Shows the form, whose steps (Ui().Then) end in a post another program
    // refuses: the refusal keeps the form open, the row as it is now, and
    // it is closed. Gives what the user was told (the last box since
    // AskedBefore boxes, or the error Execute raised).
    AnsiString ExecuteRefused(size_t AskedBefore) {
        bool Open = false;
        Ui().Then([&] {
            Open = Dialog->Form() != nullptr;
            if (Open) Dialog->CancelAndClose();
        });
        AnsiString Told;
        try {
            Dialog->Execute();
        } catch (const EDBEngineError& E) {
            Told = E.Message();
        }
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        EXPECT_TRUE(Open);
        if (Told.empty() && Answers.Texts().size() > AskedBefore) Told = Answers.Texts().back();
        return Told;
    }
    TwwTable* Table = nullptr;
    TwwDataSource* Source = nullptr;
    TwwRecordViewDialog* Dialog = nullptr;
};

}  // namespace

// Vertical: labels right-aligned in a column as wide as the widest label,
// controls beside it at their natural width (a memo across the room left),
// one per line; a Selected line naming no field is passed over.
TEST_F(RecordViewTest, TheVerticalLayout) {
    for (const char* Line :
         {"NOMBRE\t20\tNombre\tF", "NOPE\t5\tNada\tF", "ABREV\t4\tAbrev~iatura\tF", "OBS\t30\tObs\tF"})
        Dialog->Selected()->Add(Line);
    TwwRecordViewForm* F = ShowModeless();
    ASSERT_NE(F, nullptr);
    const int Z = Zero();
    const int W = std::max({LabelWidth("Nombre"), LabelWidth("Abrev iatura"), LabelWidth("Obs")});
    const int L = 5 + W + 5;
    EXPECT_EQ(Dialog->LabelEdge(), L);
    ASSERT_EQ(Dialog->Controls().size(), 3u);
    ASSERT_EQ(Dialog->Labels().size(), 3u);
    const int Avail = F->Width() - L - 5 - 20;
    TControl* Nombre = ControlOf("NOMBRE");
    TControl* Abrev = ControlOf("ABREV");
    TControl* Obs = ControlOf("OBS");
    ASSERT_TRUE(Nombre && Abrev && Obs);
    EXPECT_EQ(Nombre->BoundsRect().Left, L);
    EXPECT_EQ(Nombre->Width(), std::min(Z * 21 + 3, Avail));
    EXPECT_EQ(Abrev->Width(), std::min(Z * 5 + 3, Avail));
    EXPECT_EQ(Obs->Width(), Avail) << "a memo takes the room left";
    TCanvas* C = F->Canvas();
    C->Font()->Assign(F->Font());
    EXPECT_EQ(Obs->Height(), C->TextHeight("0") * 2 + 8);
    EXPECT_EQ(Nombre->Top(), 5);
    EXPECT_EQ(Abrev->Top(), 5 + Nombre->Height() + 2);
    EXPECT_EQ(Obs->Top(), Abrev->Top() + Abrev->Height() + 2);
    EXPECT_EQ(Dialog->Labels()[1]->Left(), 5);
    EXPECT_EQ(Dialog->Labels()[1]->Width(), W);
    EXPECT_EQ(Dialog->Labels()[1]->Top(), Abrev->Top() + 4);
    const int Needed = F->RecordPanel->Left() + F->ScrollBox->Left() + L + Z * 31 + 3 + 5 + 14;
    EXPECT_EQ(Dialog->NeededWidth(), Needed);
    // Narrowed to the room, a wide field is cut to it.
    Dialog->Form()->Close();
    Idle();
    EXPECT_EQ(Dialog->Form(), nullptr) << "a modeless form frees itself";
}

// A flat navigator sits one pixel from the top of a panel just two pixels
// taller than itself; a raised one keeps its margin of 8 in the panel.
TEST_F(RecordViewTest, TheNavigatorPanelFitsAFlatNavigator) {
    for (const bool Flat : {true, false}) {
        SCOPED_TRACE(Flat ? "flat" : "raised");
        Dialog->SetNavigatorFlat(Flat);
        TwwRecordViewForm* F = ShowModeless();
        ASSERT_NE(F, nullptr);
        ASSERT_NE(F->Navigator, nullptr);
        EXPECT_EQ(F->Navigator->Flat(), Flat);
        EXPECT_EQ(F->Navigator->Top(), Flat ? 1 : 8);
        if (Flat) EXPECT_EQ(F->NavigatorPanel->Height(), F->Navigator->Height() + 2);
        else EXPECT_GE(F->NavigatorPanel->Height(), 8 + F->Navigator->Height());
        F->Free();
        Idle();
    }
}

// Each field gets the control of its kind: a date the date-time editor
// (wider by its button) unless rvoUseDateTimePicker is off, rich text the
// rich edit, a memo the memo (the framed memo edit while EditFrame is on),
// any other field the edit; every control with a frame takes a copy of
// EditFrame and is offered to OnSetControlEffects.
TEST_F(RecordViewTest, EachFieldGetsTheControlOfItsKind) {
    CreateTable("ficha", {{"NOMBRE", ftString, 10}, {"NACIDO", ftDate}, {"OBS", ftMemo}, {"RICO", ftMemo}});
    AddRows("ficha",
            {{{"NOMBRE", "Ana"}, {"NACIDO", "15/03/2010"}, {"OBS", "nota"}, {"RICO", "{\\rtf1 Hola}"}}});
    TwwTable* Ficha = NewWwTable("ficha");
    Source->SetDataSet(Ficha);
    Ficha->Open();
    for (const char* Line :
         {"NOMBRE\t10\tNombre\tF", "NACIDO\t10\tNacido\tF", "OBS\t20\tObs\tF", "RICO\t20\tRico\tF"})
        Dialog->Selected()->Add(Line);
    Dialog->SetOptions(Dialog->Options() - TwwRecordViewOptions{rvoModalForm});
    struct TCase {
        bool Picker, Frame;
        std::vector<std::string> Classes;
    };
    for (const TCase& C :
         {TCase{true, false, {"TwwDBEdit", "TwwDBDateTimePicker", "TwwDBMemo", "TwwDBRichEdit"}},
          TCase{false, true, {"TwwDBEdit", "TwwDBEdit", "TwwDBEditMemo", "TwwDBRichEdit"}}}) {
        SCOPED_TRACE(C.Picker ? "picker" : "framed");
        TwwRecordViewOptions O = Dialog->Options();
        if (C.Picker) O.Include(rvoUseDateTimePicker);
        else O.Exclude(rvoUseDateTimePicker);
        Dialog->SetOptions(O);
        Dialog->EditFrame()->SetEnabled(C.Frame);
        std::vector<std::string> Effects;
        Dialog->OnSetControlEffects = [&](TwwRecordViewForm*, TField* F, TControl*, TwwEditFrame* Frame,
                                          TwwButtonEffects*) {
            Effects.push_back(F->FieldName());
            EXPECT_EQ(Frame->Enabled(), C.Frame);
        };
        ASSERT_TRUE(Dialog->Execute());
        Idle();
        std::vector<std::string> Classes;
        for (TControl* Control : Dialog->Controls()) Classes.push_back(Control->ClassName());
        EXPECT_EQ(Classes, C.Classes);
        EXPECT_FALSE(Effects.empty());
        EXPECT_EQ(Effects[0], "NOMBRE");
        const int Z = Zero();
        TCanvas* Canvas = Dialog->Form()->Canvas();
        Canvas->Font()->Assign(Dialog->Form()->Font());
        const int MemoHeight = Canvas->TextHeight("0") * 2 + 8;
        TControl* Nacido = ControlOf("NACIDO");
        const int Avail = Dialog->Form()->Width() - Dialog->LabelEdge() - 5 - 20;
        if (auto* Picker = dynamic_cast<TwwDBDateTimePicker*>(Nacido))
            EXPECT_EQ(Nacido->Width(), std::min(Z * 11 + 3 + Picker->Button()->Width(), Avail));
        else EXPECT_EQ(Nacido->Width(), std::min(Z * 11 + 3, Avail));
        EXPECT_EQ(ControlOf("RICO")->Height(), MemoHeight) << "rich text is a multi-line control";
        EXPECT_EQ(ControlOf("RICO")->Width(), Avail);
        EXPECT_EQ(ControlOf("OBS")->Height(), MemoHeight);
        Dialog->Form()->Close();
        Idle();
    }
}

// A selected line may stop after any of its parts: the field alone, or
// without the read-only flag, gives an edit the user may type in.
TEST_F(RecordViewTest, ASelectedLineMayStopAfterAnyPart) {
    for (const char* Line : {"NOMBRE", "ABREV\t4\tAbrev", "TNC\t4\tTnc\tT"}) Dialog->Selected()->Add(Line);
    ASSERT_NE(ShowModeless(), nullptr);
    for (const auto& [Field, ReadOnly] : {std::pair("NOMBRE", false), {"ABREV", false}, {"TNC", true}}) {
        auto* Edit = dynamic_cast<TwwDBEdit*>(ControlOf(Field));
        ASSERT_NE(Edit, nullptr) << Field;
        EXPECT_EQ(Edit->Enabled(), !ReadOnly) << Field;
    }
}

// A position of the form from 1 on is where it goes; 0 centres it in the
// work area.
TEST_F(RecordViewTest, TheFormGoesWhereItsPositionSaysOrCentred) {
    Dialog->Selected()->Add("NOMBRE\t20\tNombre\tF");
    Dialog->SetOptions(Dialog->Options() - TwwRecordViewOptions{rvoModalForm});
    TRect Work;
    GetWorkArea(Work);
    for (const int At : {1, 0}) {
        SCOPED_TRACE(At);
        Dialog->FormPosition()->SetLeft(At);
        Dialog->FormPosition()->SetTop(At);
        ASSERT_TRUE(Dialog->Execute());
        Idle();
        TwwRecordViewForm* F = Dialog->Form();
        EXPECT_EQ(F->Left(), At ? At : Work.Left + (Work.Width() - F->Width()) / 2);
        EXPECT_EQ(F->Top(), At ? At : Work.Top + (Work.Height() - F->Height()) / 2);
        F->Close();
        Idle();
    }
}

// Clamping and the work area: a field wider than the screen makes a form
// as wide as the work area allows and is cut to the room
// (rvoShortenEditBox); rvoConsistentEditWidth widens a short field to it;
// a record taller than the work area gives a form 12 pixels lower than it
// (and a horizontal scroll bar higher when its controls are wider).
TEST_F(RecordViewTest, WidthsAreClampedAndTheFormStaysInTheWorkArea) {
    Dialog->Selected()->Add("NOMBRE\t300\tNombre\tF");
    Dialog->Selected()->Add("ABREV\t4\tAbrev\tF");
    Dialog->Selected()->Add("OBS\t10\tObs\tF");
    Dialog->SetLinesPerMemoControl(300);
    TRect Work;
    GetWorkArea(Work);
    struct TCase {
        TwwRecordViewOptions Options;
        bool Shorten, Consistent;
    };
    const TwwRecordViewOptions Base =
        Dialog->Options() - TwwRecordViewOptions{rvoModalForm, rvoShortenEditBox};
    for (const TCase& C :
         {TCase{Base + TwwRecordViewOptions{rvoShortenEditBox}, true, false}, TCase{Base, false, false},
          TCase{Base + TwwRecordViewOptions{rvoConsistentEditWidth}, false, true}}) {
        SCOPED_TRACE(std::string(C.Shorten ? "shorten" : "") + (C.Consistent ? "consistent" : ""));
        Dialog->SetOptions(C.Options);
        ASSERT_TRUE(Dialog->Execute());
        Idle();
        TwwRecordViewForm* F = Dialog->Form();
        const int Z = Zero();
        EXPECT_GT(Dialog->NeededWidth(), Work.Width());
        const int VBar = GetSystemMetrics(SM_CXVSCROLL);
        EXPECT_EQ(F->Width(), Work.Width() - 5 - 14 + VBar) << "widened for the vertical scroll bar";
        EXPECT_GT(Dialog->NeededHeight(), Work.Height());
        const int Avail = F->Width() - VBar - Dialog->LabelEdge() - 5 - 20;
        // rvoConsistentEditWidth gives every control the room again when the form is sized.
        EXPECT_EQ(ControlOf("NOMBRE")->Width(), C.Shorten || C.Consistent ? Avail : Z * 301 + 3);
        EXPECT_EQ(ControlOf("ABREV")->Width(), C.Consistent ? Avail : Z * 5 + 3);
        // Laid out wider than the form (not cut to the room), the form grows
        // by a horizontal scroll bar.
        EXPECT_EQ(F->Height(), Work.Height() - 12 + (C.Shorten ? 0 : GetSystemMetrics(SM_CYHSCROLL)));
        // The scroll box scrolls over the record: down to its last control
        // (a memo's line step), across to the widest control, less the
        // vertical bar as the form was cut to the work area.
        TControlScrollBar* Vert = F->ScrollBox->VertScrollBar();
        TControl* Obs = ControlOf("OBS");
        EXPECT_EQ(Vert->Range(), Obs->Top() + Obs->Height() + 5);
        EXPECT_EQ(Vert->Increment(), 2 + Obs->Height());
        EXPECT_TRUE(Vert->IsScrollBarVisible());
        const int Widest = C.Shorten ? Avail : Z * 301 + 3;
        TControlScrollBar* Horz = F->ScrollBox->HorzScrollBar();
        EXPECT_EQ(Horz->Range(), (C.Consistent ? Widest : Dialog->LabelEdge() + Widest + 5) - VBar);
        EXPECT_EQ(Horz->IsScrollBarVisible(), !C.Shorten);
        // Scrolling brings the controls up with it, at most to the range's end.
        const int Top = Obs->Top();
        Vert->SetPosition(10);
        EXPECT_EQ(Vert->Position(), 10);
        EXPECT_EQ(Obs->Top(), Top - 10);
        Vert->SetPosition(Vert->Range() * 2);
        EXPECT_EQ(Vert->Position(), Vert->Range() - F->ScrollBox->ClientHeight());
        F->Close();
        Idle();
    }
}

// The dialog's Menu shows as the form's bar when it has items, and the form
// is taller by the bar; a click on a top item runs it; the bar goes when the
// form closes. A menu without items, or a dialog frame, adds nothing.
TEST_F(RecordViewTest, TheDialogsMenuShowsAsTheFormsBar) {
    Dialog->Selected()->Add("NOMBRE\t10\tNombre\tF");
    ASSERT_NE(ShowModeless(), nullptr);
    const int Bare = Dialog->NeededHeight();
    Dialog->Form()->Close();
    Idle();
    auto* Menu = NewComponent<TMainMenu>(Form);
    Dialog->SetMenu(Menu);
    ASSERT_TRUE(Dialog->Execute());
    Idle();
    EXPECT_EQ(Dialog->Form()->Menu(), nullptr) << "a menu without items is not shown";
    EXPECT_EQ(Dialog->NeededHeight(), Bare);
    Dialog->Form()->Close();
    Idle();
    auto* Item = NewComponent<TMenuItem>(Menu);
    Item->SetCaption("&Marcar");
    int Clicks = 0;
    Item->OnClick = [&](TObject*) { ++Clicks; };
    Menu->Items()->Add(Item);
    for (TFormBorderStyle Border : {bsSizeable, bsDialog}) {
        SCOPED_TRACE(int(Border));
        Dialog->SetBorderStyle(Border);
        ASSERT_TRUE(Dialog->Execute());
        Idle();
        TwwRecordViewForm* F = Dialog->Form();
        EXPECT_EQ(F->Menu(), Menu);
        EXPECT_EQ(Dialog->NeededHeight(), Bare + (Border == bsDialog ? 0 : GetSystemMetrics(SM_CYMENU)));
        EXPECT_EQ(F->Height(), Dialog->NeededHeight());
        TRect W;
        GetWindowRect(F->Handle(), W);
        const TRect R = Menu->BarItems(MenuBarRect(F->Handle())).at(0).second;
        const int Before = Clicks;
        Ui().Click(TPoint(W.Left + (R.Left + R.Right) / 2, W.Top + (R.Top + R.Bottom) / 2));
        Idle();
        EXPECT_EQ(Clicks, Before + 1);
        F->Close();
        Idle();
        EXPECT_EQ(Menu->Form(), nullptr) << "the bar goes with the form";
    }
}

// Horizontal: label above control, fields side by side; a Selected line
// naming no field breaks the row.
TEST_F(RecordViewTest, TheHorizontalLayoutBreaksRows) {
    Dialog->SetStyle(rvsHorizontal);
    for (const char* Line :
         {"NOMBRE\t10\tNombre\tF", "ABREV\t4\tAbrev\tF", "NOPE\t5\tNada\tF", "TNC\t4\tCurso\tF"})
        Dialog->Selected()->Add(Line);
    ASSERT_NE(ShowModeless(), nullptr);
    const int Z = Zero();
    TControl* Nombre = ControlOf("NOMBRE");
    TControl* Abrev = ControlOf("ABREV");
    TControl* Tnc = ControlOf("TNC");
    ASSERT_TRUE(Nombre && Abrev && Tnc);
    const int LabelHeight = Dialog->Labels()[0]->Height();
    EXPECT_EQ(Nombre->Left(), 5);
    EXPECT_EQ(Nombre->Top(), 5 + 1 + LabelHeight);
    EXPECT_EQ(Nombre->Width(), Z * 11 + 3);
    EXPECT_EQ(Abrev->Left(), 5 + std::max(Nombre->Width(), LabelWidth("Nombre") + 1) + 5);
    EXPECT_EQ(Abrev->Top(), Nombre->Top());
    EXPECT_EQ(Tnc->Left(), 5) << "a new row";
    EXPECT_EQ(Tnc->Top(), Nombre->Top() + 1 + Nombre->Height() + 2 + LabelHeight);
    EXPECT_GE(Dialog->NeededWidth(), 400);
    // The scroll box reaches down to the last row, a row and its spacing a
    // line, and across to the widest control; a record this small needs no bar.
    TControlScrollBar* Vert = Dialog->Form()->ScrollBox->VertScrollBar();
    EXPECT_EQ(Vert->Range(), Tnc->Top() + Tnc->Height() + 5);
    EXPECT_EQ(Vert->Increment(), Tnc->Height() + 2);
    EXPECT_FALSE(Vert->IsScrollBarVisible());
    EXPECT_EQ(Dialog->Form()->ScrollBox->HorzScrollBar()->Range(), 5 + Nombre->Width() + 5);
}

// The modal form answers whether it closed with OK; the close button,
// OK and Escape end it as the options say.
TEST_F(RecordViewTest, ModalFormCloses) {
    struct TCase {
        const char* How;
        bool CloseIsCancel;
        bool Ok;
    };
    for (const TCase& C : {TCase{"OK", true, true}, TCase{"close button", true, false},
                           TCase{"close button, not cancel", false, true}, TCase{"Escape", true, false}}) {
        SCOPED_TRACE(C.How);
        TwwRecordViewOptions O = Dialog->Options();
        if (C.CloseIsCancel) O.Include(rvoCloseIsCancel);
        else O.Exclude(rvoCloseIsCancel);
        Dialog->SetOptions(O);
        Ui().Then([&] {
            TwwRecordViewForm* F = Dialog->Form();
            ASSERT_NE(F, nullptr);
            const std::string How = C.How;
            if (How == "OK") {
                Ui().Key(VK_RETURN, TShiftState{ssCtrl});
            } else if (How == "Escape") {
                Ui().Key(VK_ESCAPE);
            } else {
                F->Close();
            }
            Idle();
        });
        EXPECT_EQ(Dialog->Execute(), C.Ok);
        EXPECT_EQ(Dialog->Form(), nullptr);
    }
}

// Changes thrown away are asked about: Yes keeps them (posted, the form
// answers OK), No cancels the record, Cancel keeps the form open. The
// close button asks when it counts as Cancel (rvoCloseIsCancel) and posts
// without a question otherwise; OK never asks.
TEST_F(RecordViewTest, TheCloseQuestion) {
    Dialog->Selected()->Add("NOMBRE\t20\tNombre\tF");
    struct TCase {
        const char* How;
        bool CloseIsCancel;
        int Answer;  // mrNone: no question expected
        const char* Stored;
        bool Result;
    };
    const TCase Cases[] = {
        {"close button", true, mrYes, "luisa", true},
        {"close button", true, mrNo, "luis", false},
        {"close button", true, mrCancel, "luis", false},
        {"close button", false, mrNone, "luisa", true},
        {"OK", true, mrNone, "luisa", true},
        {"Cancel", true, mrYes, "luisa", true},
        {"Cancel", true, mrNo, "luis", false},
        {"Cancel", false, mrCancel, "luis", false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.How) + (C.CloseIsCancel ? ", close is cancel" : "") + ", answer " +
                     std::to_string(C.Answer));
        TwwRecordViewOptions O = Dialog->Options();
        if (C.CloseIsCancel) O.Include(rvoCloseIsCancel);
        else O.Exclude(rvoCloseIsCancel);
        Dialog->SetOptions(O);
        Table->First();
        const size_t AskedBefore = Answers.Asked().size();
        if (C.Answer != mrNone) Answers.Then(C.Answer);
        // After Cancel in the box, the form is still there and Cancel with No ends it.
        if (C.Answer == mrCancel) Answers.Then(mrNo);
        Ui().Then([&] {
            AppendToName();
            EXPECT_EQ(Table->State(), dsEdit);
            const std::string How = C.How;
            if (How == "OK") Dialog->PostAndClose();
            else if (How == "Cancel") Dialog->CancelAndClose();
            else Dialog->Form()->Close();
        });
        if (C.Answer == mrCancel)
            Ui().Then([&] {
                EXPECT_NE(Dialog->Form(), nullptr) << "Cancel keeps the form";
                Dialog->CancelAndClose();
            });
        EXPECT_EQ(Dialog->Execute(), C.Result);
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        const size_t Asked = Answers.Asked().size() - AskedBefore;
        EXPECT_EQ(Asked, C.Answer == mrNone ? 0u : C.Answer == mrCancel ? 2u : 1u);
        if (Asked > 0) {
            EXPECT_EQ(Answers.Texts().back(), "Changes have been made!  Do you wish to save your changes?");
            EXPECT_EQ(Answers.Asked().back().DlgType, mtConfirmation);
        }
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), C.Stored);
        // Back to the first name for the next case.
        if (std::string(C.Stored) == "luisa") {
            Table->Edit();
            Table->FieldByName("NOMBRE")->SetAsString("luis");
            Table->Post();
        }
    }
}

// Without rvokAutoPostRec OK posts nothing, and without rvokAutoCancelRec
// Cancel throws nothing away: the record stays in editing, as the form left
// it, for the caller to post or cancel.
TEST_F(RecordViewTest, WithoutTheirAutoOptionsOKAndCancelLeaveTheRecordInEditing) {
    Dialog->Selected()->Add("NOMBRE\t20\tNombre\tF");
    Dialog->SetOptions(Dialog->Options() - TwwRecordViewOptions{rvoConfirmCancel});
    for (const bool OK : {true, false}) {
        SCOPED_TRACE(OK ? "OK" : "Cancel");
        TwwRecordViewOKCancelOptions O{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec};
        O.Exclude(OK ? rvokAutoPostRec : rvokAutoCancelRec);
        Dialog->SetOKCancelOptions(O);
        Table->First();
        Ui().Then([&] {
            AppendToName();
            if (OK) Dialog->PostAndClose();
            else Dialog->CancelAndClose();
        });
        Dialog->Execute();
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        EXPECT_EQ(Table->State(), dsEdit);
        EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "luisa");
        Table->Cancel();
        EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "luis");
    }
}

// The label of the field that has the focus is framed by a grey dotted line
// inside its edges, on all four sides.
TEST_F(RecordViewTest, TheFocusedFieldsLabelIsFramedOnAllFourSides) {
    TForm* Fm = NewPlainForm("LabelFrameForm", 300, 100);
    Shown = Fm;
    auto* Edit = NewComponent<TwwDBEdit>(Fm);
    Edit->SetParent(Fm);
    Edit->SetBounds(120, 10, 100, 24);
    TwwLabel* Label = LabelFor(Fm, "Nombre", Edit);
    Fm->Show();
    Edit->SetFocus();
    Label->Invalidate();
    Idle();
    const int W = Label->Width(), H = Label->Height();
    // A dotted line has every other pixel of its side grey.
    EXPECT_GE(GreyDots(Label, 0, 0, 1, 0, W), W / 2 - 1) << "top";
    EXPECT_GE(GreyDots(Label, 0, H - 1, 1, 0, W), W / 2 - 1) << "bottom";
    // The sides between the corners, which the top and bottom lines reach.
    EXPECT_GE(GreyDots(Label, 0, 1, 0, 1, H - 2), (H - 2) / 2 - 1) << "left";
    EXPECT_GE(GreyDots(Label, W - 1, 1, 0, 1, H - 2), (H - 2) / 2 - 1) << "right";
}

// A check box tells its label when it takes and loses the focus: the label
// is framed while the box has the focus, and plain again once it leaves.
TEST_F(RecordViewTest, ACheckBoxsLabelIsFramedOnlyWhileTheBoxHasTheFocus) {
    TForm* Fm = NewPlainForm("CheckLabelForm", 300, 100);
    Shown = Fm;
    auto* Edit = NewComponent<TwwDBEdit>(Fm);
    Edit->SetParent(Fm);
    Edit->SetBounds(120, 40, 100, 24);
    auto* Box = NewComponent<TwwDBCheckBox>(Fm);
    Box->SetParent(Fm);
    Box->SetBounds(120, 10, 20, 20);
    TwwLabel* Label = LabelFor(Fm, "Activo", Box);
    Box->Label = Label;
    Fm->Show();
    Edit->SetFocus();
    Idle();
    auto GreyOnTop = [&] { return GreyDots(Label, 0, 0, 1, 0, Label->Width()); };
    EXPECT_EQ(GreyOnTop(), 0);
    Box->SetFocus();
    Idle();
    EXPECT_GE(GreyOnTop(), Label->Width() / 2 - 1) << "framed on entering the box";
    Edit->SetFocus();
    Idle();
    EXPECT_EQ(GreyOnTop(), 0) << "plain on leaving it";
}

// Another program (python3-dbf, Perl XBase) changes the row while its note
// is typed into the record view: OK's post is refused, the form stays open
// on the row as it is now, and the box names the note typed, whole; nothing
// is written.
TEST_F(RecordViewTest, ARefusedPostNamesEveryValueTyped) {
    for (const char* Writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(Writer), Writer);
    Dialog->Selected()->Add("OBS\t30\tObs\tF");
    const std::string Dbf = (Data / "alum.dbf").string();
    for (const char* Writer : OtherWriters) {
        SCOPED_TRACE(Writer);
        Table->Refresh();
        Table->First();
        const size_t AskedBefore = Answers.Texts().size();
        Ui().Then([&] {
            auto* Note = dynamic_cast<TWinControl*>(ControlOf("OBS"));
            ASSERT_NE(Note, nullptr);
            Note->SetFocus();
            Idle();
            Ui().Key(VK_END, TShiftState{ssCtrl});
            Ui().Type(" y muy puntual en todas las clases de la semana, sin faltar ninguna vez");
            Idle();
            OtherWriterWritesInOurTick(Writer, Dbf, {"update:1:ABREV=" + std::string(Writer).substr(0, 2)});
            Dialog->PostAndClose();
        });
        const AnsiString Told = ExecuteRefused(AskedBefore);
        EXPECT_NE(Told.find(" No se han guardado estos valores: OBS \xAB"
                            "Buen alumno y muy puntual en todas las clases de la semana, sin faltar ninguna "
                            "vez\xBB."),
                  AnsiString::npos)
            << Told;
        EXPECT_EQ(Table->State(), dsBrowse);
        TTable* Other = NewTable("alum", "N");
        Other->Open();
        EXPECT_EQ(Other->FieldByName("OBS")->AsString(), "Buen alumno");
        Other->Free();
    }
}

// The record view shows the note; another program writes it again in its
// own blocks (the row keeps its bytes), and adds a row, which another table
// object of ours takes in, in the tick of our last write: the engine reads
// the memo file anew from then on. The user then types into the note and
// posts: the post is refused, the form stays open naming the note typed,
// and the other program's note stays.
TEST_F(RecordViewTest, ANoteWrittenAgainInItsBlocksIsNotReplacedByTheFormsPost) {
    for (const char* Writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(Writer), Writer);
    Dialog->Selected()->Add("OBS\t30\tObs\tF");
    const std::string Dbf = (Data / "alum.dbf").string(), Dbt = (Data / "alum.dbt").string();
    for (const char* Writer : OtherWriters) {
        SCOPED_TRACE(Writer);
        Table->Refresh();
        Table->First();
        Table->Edit();
        Table->FieldByName("ABREV")->SetAsString("LU");
        Table->Post();  // our last write
        const std::string Note = "Otra nota " + std::string(Writer).substr(0, 2);
        const size_t AskedBefore = Answers.Texts().size();
        Ui().Then([&] {
            auto* Obs = dynamic_cast<TWinControl*>(ControlOf("OBS"));
            ASSERT_NE(Obs, nullptr);
            ASSERT_EQ(Obs->Text(), "Buen alumno");
            std::ifstream In(Dbt, std::ios::binary);
            const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            const size_t At = Bytes.find("Buen alumno\x1A");
            ASSERT_NE(At, std::string::npos);
            InOurTick(Dbt, [&] {
                std::FILE* F = std::fopen(Dbt.c_str(), "r+b");
                ASSERT_NE(F, nullptr);
                ASSERT_EQ(std::fseek(F, long(At), SEEK_SET), 0);
                const std::string Written = Note + "\x1A\x1A";
                ASSERT_EQ(std::fwrite(Written.data(), 1, Written.size(), F), Written.size());
                std::fclose(F);
            });
            OtherWriterWritesInOurTick(Writer, Dbf, {"append:N=9,NOMBRE=Otro"});
            TTable* Other = NewTable("alum", "N");
            Other->Open();
            Other->Last();
            EXPECT_EQ(Other->FieldByName("NOMBRE")->AsString(), "Otro");
            Other->Free();
            Obs->SetFocus();
            Idle();
            Ui().Key(VK_END, TShiftState{ssCtrl});
            Ui().Type(" y puntual");
            Idle();
            Dialog->PostAndClose();
        });
        const AnsiString Told = ExecuteRefused(AskedBefore);
        // The note as typed, named whole: the edit's start showed the note
        // as the file holds it now, and the typing went there.
        EXPECT_NE(Told.find(" No se han guardado estos valores: OBS \xAB y puntual" + Note + "\xBB."),
                  AnsiString::npos)
            << Told;
        EXPECT_EQ(Table->State(), dsBrowse);
        TTable* Other = NewTable("alum", "N");
        Other->Open();
        EXPECT_EQ(Other->FieldByName("OBS")->AsString(), Note);
        Other->Free();
        // Back as it was for the next writer.
        Table->Refresh();
        Table->First();
        Table->Edit();
        Table->FieldByName("OBS")->SetAsString("Buen alumno");
        Table->Post();
    }
}

// A lookup combo of a grid named by a ControlType line is borrowed for the
// form, with a border and the form's button look, and goes back into the
// grid without a border and with its own button look, each of its two
// settings as it was.
TEST_F(RecordViewTest, ABorrowedLookupComboGoesBackToItsGrid) {
    struct TLook {
        bool Flat, Transparent;
    };
    for (const TLook Look : {TLook{true, true}, TLook{true, false}, TLook{false, true}}) {
        SCOPED_TRACE(std::string("flat ") + (Look.Flat ? "on" : "off") + ", transparent " +
                     (Look.Transparent ? "on" : "off"));
        TForm* Frm = NewPlainForm("GridForm", 400, 200);
        Shown = Frm;
        auto* Grid = NewComponent<TwwDBGrid>(Frm);
        Grid->SetBounds(0, 0, 300, 150);
        Grid->SetParent(Frm);
        auto* Combo = NewComponent<TwwDBLookupComboDlg>(Frm);
        Combo->SetName("AsigCombo");
        Combo->SetParent(Grid);
        Combo->SetVisible(false);
        SetBorderStyleProp(Combo, false);
        // The grid's button look.
        TObject* Effects = GetObjectProp(Combo, "ButtonEffects");
        SetOrdProp(Effects, "Flat", Look.Flat);
        SetOrdProp(Effects, "Transparent", Look.Transparent);
        const TRect Bounds = Combo->BoundsRect();
        auto* View = NewComponent<TwwRecordViewDialog>(Frm);
        View->SetDataSource(Source);
        View->ControlType()->Add("ASIG;LookupCombo;AsigCombo");
        View->Selected()->Add("ASIG\t4\tAsignatura\tF");
        bool BorrowedWithBorder = false, FlatMeanwhile = true, TransparentMeanwhile = true;
        TWinControl* ParentMeanwhile = nullptr;
        Ui().Then([&] {
            ParentMeanwhile = Combo->Parent();
            BorrowedWithBorder = HasBorderStyleSingle(Combo) && Combo->Visible();
            FlatMeanwhile = GetOrdProp(Effects, "Flat") != 0;
            TransparentMeanwhile = GetOrdProp(Effects, "Transparent") != 0;
            View->CancelAndClose();
        });
        View->Execute();
        EXPECT_NE(ParentMeanwhile, Grid);
        EXPECT_TRUE(BorrowedWithBorder);
        EXPECT_EQ(Combo->Parent(), Grid);
        EXPECT_FALSE(Combo->Visible());
        EXPECT_FALSE(HasBorderStyleSingle(Combo)) << "back in the grid without a border";
        EXPECT_EQ(Combo->BoundsRect(), Bounds);
        EXPECT_FALSE(FlatMeanwhile) << "the form's button look: rvcFlatButtons is off";
        EXPECT_FALSE(TransparentMeanwhile) << "the form's button look: rvcTransparentButtons is off";
        EXPECT_EQ(GetOrdProp(Effects, "Flat"), Look.Flat ? 1 : 0) << "the grid's button look comes back";
        EXPECT_EQ(GetOrdProp(Effects, "Transparent"), Look.Transparent ? 1 : 0);
        Shown = nullptr;
        Frm->Free();
    }
}

// rvoHideReadOnly leaves out the fields that cannot be changed: read-only
// by their Selected line or by the field itself; without it they are shown.
TEST_F(RecordViewTest, HideReadOnlyLeavesOutEveryReadOnlyField) {
    for (const char* Line : {"NOMBRE\t20\tNombre\tF", "ABREV\t4\tAbrev\tT", "OBS\t30\tObs\tF"})
        Dialog->Selected()->Add(Line);
    Table->FieldByName("NOMBRE")->SetReadOnly(true);
    struct TCase {
        bool Hide;
        std::vector<AnsiString> Shown;
    };
    for (const TCase& C : {TCase{false, {"NOMBRE", "ABREV", "OBS"}}, TCase{true, {"OBS"}}}) {
        SCOPED_TRACE(C.Hide);
        const TwwRecordViewOptions Modeless = Dialog->Options() - TwwRecordViewOptions{rvoModalForm};
        Dialog->SetOptions(C.Hide ? Modeless + TwwRecordViewOptions{rvoHideReadOnly}
                                  : Modeless - TwwRecordViewOptions{rvoHideReadOnly});
        ASSERT_TRUE(Dialog->Execute());
        Idle();
        std::vector<AnsiString> Shown;
        for (TControl* Control : Dialog->Controls()) Shown.push_back(GetDataFieldProp(Control));
        EXPECT_EQ(Shown, C.Shown);
        Dialog->Form()->Close();
        Idle();
    }
}

// Tab and Shift+Tab go round the fields alone: OK and Cancel (Ctrl+Enter,
// Escape or a click) take no turn, so tabbing past the last field comes
// back to the first, and back from the first to the last: a space typed
// after a Tab goes into a field, never presses a button.
TEST_F(RecordViewTest, TabGoesRoundTheFieldsPassingOverOKAndCancel) {
    for (const char* Line : {"NOMBRE\t20\tNombre\tF", "ABREV\t4\tAbrev\tF"}) Dialog->Selected()->Add(Line);
    const std::vector<AnsiString> Round = {"ABREV", "NOMBRE", "ABREV"};
    for (const bool Back : {false, true}) {
        SCOPED_TRACE(Back ? "Shift+Tab" : "Tab");
        std::vector<AnsiString> Reached;
        Ui().Then([&] {
            auto* First = dynamic_cast<TWinControl*>(ControlOf("NOMBRE"));
            EXPECT_NE(First, nullptr);
            if (First) First->SetFocus();
            Idle();
            for (size_t i = 0; First && i < Round.size(); ++i) {
                Ui().Key(VK_TAB, Back ? TShiftState{ssShift} : TShiftState{});
                Idle();
                TWinControl* Active = Dialog->Form()->ActiveControl();
                Reached.push_back(!Active                            ? AnsiString("(none)")
                                  : GetDataFieldProp(Active).empty() ? Active->ClassName()
                                                                     : GetDataFieldProp(Active));
            }
            Dialog->CancelAndClose();
        });
        Dialog->Execute();
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        EXPECT_EQ(Reached, Round);
    }
}

// The spacing of each layout is its own in a form file: what is written for
// the horizontal layout is read back into the horizontal layout, and the
// vertical one keeps its own numbers.
TEST_F(RecordViewTest, AFormFileKeepsEachLayoutsSpacingApart) {
    TForm* Sheet = TForm::CreateNew(Application);
    auto* Ficha = NewComponent<TwwRecordViewDialog>(Sheet);
    Ficha->SetName("Ficha");
    Ficha->EditSpacing()->VerticalView()->SetBetweenRow(3);
    Ficha->EditSpacing()->HorizontalView()->SetBetweenRow(9);
    Ficha->EditSpacing()->HorizontalView()->SetLabelIndent(4);
    const std::string Text = WriteComponentToText(Sheet);
    EXPECT_NE(Text.find("EditSpacing.HorizontalView.BetweenRow = 9"), std::string::npos) << Text;
    TForm* Again = TForm::CreateNew(Application);
    ASSERT_NO_THROW(ReadComponentFromText(Again, Text, "record view form"));
    auto* Read = dynamic_cast<TwwRecordViewDialog*>(Again->FindComponent("Ficha"));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->EditSpacing()->VerticalView()->BetweenRow(), 3);
    EXPECT_EQ(Read->EditSpacing()->VerticalView()->BetweenLabelEdit(), 5);
    EXPECT_EQ(Read->EditSpacing()->HorizontalView()->BetweenRow(), 9);
    EXPECT_EQ(Read->EditSpacing()->HorizontalView()->LabelIndent(), 4);
    Again->Free();
    Sheet->Free();
}

// The form shows in the dialog's Font, and the dialog keeps the font it was
// given.
TEST_F(RecordViewTest, TheFormTakesTheDialogsFont) {
    Dialog->Font()->SetName("Arial");
    Dialog->Font()->SetSize(14);
    Dialog->Font()->SetStyle({fsBold});
    Dialog->Selected()->Add("NOMBRE\t20\tNombre\tF");
    ASSERT_NE(ShowModeless(), nullptr);
    for (TFont* Font : {Dialog->Form()->Font(), Dialog->Font()}) {
        EXPECT_EQ(Font->Name(), "Arial");
        EXPECT_EQ(Font->Size(), 14);
        EXPECT_EQ(Font->Style(), TFontStyles{fsBold});
    }
    Dialog->Form()->Close();
    Idle();
}

// An edit's width counts characters of the form's font: a label font much
// larger than it widens the label column only.
TEST_F(RecordViewTest, EditsAreMeasuredInTheFormsFontNotTheLabels) {
    Dialog->LabelFont()->SetSize(24);
    Dialog->LabelFont()->SetStyle({fsBold});
    Dialog->Selected()->Add("ABREV\t4\tAbrev\tF");
    ASSERT_NE(ShowModeless(), nullptr);
    ASSERT_GT(LabelWidth("0"), Zero());
    TControl* Abrev = ControlOf("ABREV");
    ASSERT_NE(Abrev, nullptr);
    EXPECT_EQ(Abrev->Width(), Zero() * 5 + 3);
    Dialog->Form()->Close();
    Idle();
}
