// A form written to our form text and read back: its controls come out
// inside their parents, with the components that are no controls beside them.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timers.h"

namespace {

TEST_F(FormTest, AFormWritesItsControlsInsideTheirParentsAndReadsThemBack) {
    RegisterTestControls();
    RegisterUiClasses();
    TForm* F = NewPlainForm("Alumnos");
    auto* Header = Make<TTestPanel>(F, F, "Header", Bounds(0, 0, 300, 30));
    Make<TTestButton>(F, Header, "BSave", Bounds(5, 3, 60, 24))->SetCaption("&Guardar");
    Make<TTestShape>(F, F, "Status", Bounds(10, 50, 20, 20));
    auto* Menu = NewComponent<TPopupMenu>(F);
    Menu->SetName("PopupMenu1");
    AnsiString Text = WriteComponentToText(F);
    EXPECT_NE(Text.find("  object Header: TTestPanel\n"), AnsiString::npos) << Text;
    EXPECT_NE(Text.find("    object BSave: TTestButton\n"), AnsiString::npos) << "inside its panel\n" << Text;
    EXPECT_NE(Text.find("  object PopupMenu1: TPopupMenu\n"), AnsiString::npos) << Text;

    TForm* Back = TForm::CreateNew(Application);
    ReadComponentFromText(Back, Text);
    auto* Save = dynamic_cast<TTestButton*>(Back->FindComponent("BSave"));
    ASSERT_NE(Save, nullptr);
    EXPECT_EQ(Save->Parent(), Back->FindComponent("Header"));
    EXPECT_EQ(Save->Caption(), "&Guardar");
    EXPECT_EQ(Save->BoundsRect(), Bounds(5, 3, 60, 24));
    EXPECT_NE(dynamic_cast<TPopupMenu*>(Back->FindComponent("PopupMenu1")), nullptr);
    // The first line names the form, which took another name beside the first one.
    AnsiString Again = WriteComponentToText(Back);
    EXPECT_EQ(Again.substr(Again.find('\n')), Text.substr(Text.find('\n'))) << "written again, the same text";
}

// A timer read with its form starts once the form is read.
TEST_F(FormTest, ATimerReadWithItsFormRuns) {
    RegisterUiClasses();
    TForm* F = NewPlainForm("Reloj");
    auto* T = NewComponent<TTimer>(F);
    T->SetName("Tick");
    T->SetInterval(200);
    AnsiString Text = WriteComponentToText(F);
    T->Free();
    TForm* Back = TForm::CreateNew(Application);
    ReadComponentFromText(Back, Text);
    auto* Tick = dynamic_cast<TTimer*>(Back->FindComponent("Tick"));
    ASSERT_NE(Tick, nullptr);
    int Ticks = 0;
    Tick->OnTimer = [&](TObject*) { ++Ticks; };
    Clock.Advance(200);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ticks, 1);
}

// An edit's flat look is kept in the form text: a form read back draws its
// edits as they were laid out, not raised.
TEST_F(FormTest, AnEditsFlatLookIsWrittenAndReadBack) {
    RegisterUiClasses();
    TForm* F = NewPlainForm("Datos");
    TCustomEdit* Edits[] = {Make<TEdit>(F, F, "Nombre", Bounds(5, 5, 100, 21)),
                            Make<TMemo>(F, F, "Notas", Bounds(5, 30, 100, 60))};
    for (TCustomEdit* E : Edits) E->SetCtl3D(false);
    AnsiString Text = WriteComponentToText(F);
    TForm* Back = TForm::CreateNew(Application);
    ReadComponentFromText(Back, Text);
    for (const char* Name : {"Nombre", "Notas"}) {
        auto* E = dynamic_cast<TCustomEdit*>(Back->FindComponent(Name));
        ASSERT_NE(E, nullptr) << Name;
        EXPECT_FALSE(E->Ctl3D()) << Name << "\n" << Text;
    }
}

// A control keeps the arrow cursor it was given through the form text, and a
// control left on the default cursor writes none.
TEST_F(FormTest, AControlsCursorIsWrittenOnlyWhenItIsNotTheDefault) {
    RegisterTestControls();
    RegisterUiClasses();
    TForm* F = NewPlainForm("Cursores");
    Make<TTestButton>(F, F, "Plain", Bounds(5, 5, 60, 24));
    Make<TTestButton>(F, F, "Pointer", Bounds(5, 35, 60, 24))->SetCursor(crArrow);
    AnsiString Text = WriteComponentToText(F);
    EXPECT_EQ(Text.find("crDefault"), AnsiString::npos) << Text;
    TForm* Back = TForm::CreateNew(Application);
    ReadComponentFromText(Back, Text);
    auto* Plain = dynamic_cast<TControl*>(Back->FindComponent("Plain"));
    auto* Pointer = dynamic_cast<TControl*>(Back->FindComponent("Pointer"));
    ASSERT_NE(Plain, nullptr);
    ASSERT_NE(Pointer, nullptr);
    EXPECT_EQ(Plain->Cursor(), crDefault);
    EXPECT_EQ(Pointer->Cursor(), crArrow) << Text;
}

}  // namespace
