// Every form built into the program or into this test executable, checked
// against its class; and what the check says of forms that do not fit theirs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "forms/TestScreens.h"
#include "platform/classes/Properties.h"
#include "reportview/OvcBase.h"
#include "shell/forms/ShellForms.h"
#include "tests/support/ui/FormCheck.h"

namespace {

using ::testing::IsEmpty;

// The program's forms are checked with the classes registered here: a
// screen of the program must be registered where this test runs.
TEST_F(FormTest, EveryEmbeddedFormLoadsWithEachFieldBoundAndEachHandlerFound) {
    TProgramLibraries Libraries;
    TFormCheck Program = CheckFormResources(kZelmorResources);
    EXPECT_THAT(Program.Problems, IsEmpty());
    TFormCheck Tests = CheckFormResources(kTestResources);
    EXPECT_THAT(Tests.Problems, IsEmpty());
    EXPECT_EQ(Tests.Forms, 5) << "each form file of tests/ui/forms is looked at";
}

// A form file may hold a component of any class the program registers, and
// keeps it: what is written out reads back in and is written out the same,
// but for the changes below that the classes make on purpose.
TEST_F(FormTest, EveryRegisteredClassIsWrittenToAFormFileAndReadBack) {
    TProgramLibraries Libraries;
    // Parts that another component makes and holds: refused anywhere else.
    const std::set<std::string> Parts = {
        "TOvcButtonHeaderSection", "TOvcDataRvField", "TOvcDbRvField", "TOvcRvField", "TOvcRVView",
        "TOvcRvViewField",         "TOvcSection",     "TwwNavButton"};
    // What the first load changes, by design. A button read from a form
    // leaves the tab order unless it is focusable, and its picture count,
    // 0 when new, reads as the 1 it behaves as. A reporting control writes
    // the controller it found on its form once it has found it.
    const std::vector<std::string> Button = {"-TabStop = True", "-NumGlyphs = 0"};
    const std::vector<std::string> Found = {"+Controller = Controller"};
    std::map<std::string, std::vector<std::string>> Settles = {{"TfcImageBtn", Button},
                                                               {"TfcShapeBtn", Button}};
    for (const char* Class :
         {"TOvcBorderedEdit", "TOvcBorderedNumberEdit", "TOvcClock", "TOvcComboBox", "TOvcDataReportView",
          "TOvcDbReportView", "TOvcDirectoryComboBox", "TOvcEdit", "TOvcFileComboBox", "TOvcListBox",
          "TOvcReportView", "TOvcViewComboBox", "TOvcVirtualListBox"})
        Settles[Class] = Found;
    // The reporting library's controls take the controller of their form.
    const auto Checks =
        CheckRegisteredClasses([](TForm& Holder) { (new TOvcController(&Holder))->SetName("Controller"); });
    for (const auto& [Class, Check] : Checks) {
        if (Parts.contains(Class)) continue;
        EXPECT_EQ(Check.Problem, "") << Class;
        // "." reads as the current folder; its own tests read its folder back.
        if (Class == "TOvcDirectoryComboBox") continue;
        auto It = Settles.find(Class);
        EXPECT_EQ(Check.Changed, It == Settles.end() ? std::vector<std::string>{} : It->second) << Class;
    }
    for (const std::string& Part : Parts) {
        EXPECT_NE(Checks.contains(Part) ? Checks.at(Part).Problem : "", "")
            << Part << " is refused on a form";
        // Its holder's form file still names its properties.
        EXPECT_NO_THROW(GetPropertyTable(FindClass(Part))) << Part;
    }
    EXPECT_GT(RegisteredClasses().size(), 150u) << "the libraries' classes are registered";
}

// The screen of Alumnos.zfm with one thing changed at a time.
TEST_F(FormTest, AFormThatDoesNotFitItsClassFailsTheCheck) {
    const std::string Header = "object AlumnosForm: TAlumnosForm\n"
                               "  OnCreate = FormCreate\n"
                               "  object Header: TTestPanel\n  end\n";
    const std::string EName = "  object EName: TTestEdit\n  end\n";
    const std::string BSave = "  object BSave: TTestButton\n    OnClick = BSaveClick\n  end\n";
    struct TCase {
        const char* Why;
        std::string Text;
        const char* Problem;  // null: none
    };
    const TCase Cases[] = {
        {"the whole form", Header + EName + BSave + "end\n", nullptr},
        {"a component the class declares is missing", Header + EName + "end\n",
         "forms/Roto.zfm: EComponentError: Field BSave of TAlumnosForm has no component in forms/Roto.zfm"},
        {"a handler the class lacks",
         Header + EName + "  object BSave: TTestButton\n    OnClick = BGrabarClick\n  end\nend\n",
         "forms/Roto.zfm: EMethodNotFound: forms/Roto.zfm, line 8: Method BGrabarClick for OnClick not found "
         "in TAlumnosForm"},
        {"a component of another class than its field's",
         Header + "  object EName: TTestButton\n  end\n" + BSave + "end\n",
         "forms/Roto.zfm: EComponentError: forms/Roto.zfm, line 5: Field EName of TAlumnosForm is a "
         "TTestEdit, "
         "not a TTestButton"},
        {"a class nobody registered", "object NadaForm: TNadaForm\nend\n",
         "forms/Roto.zfm: its class TNadaForm is not registered"},
        {"a plain form", "object Datos: TForm\nend\n",
         "forms/Roto.zfm: its root is a TForm: a screen has a form class of its own"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        const ZelmorResourceEntry Table[] = {
            {"forms/Roto.zfm", reinterpret_cast<const unsigned char*>(C.Text.data()), C.Text.size()},
            {nullptr, nullptr, 0}};
        TFormCheck Check = CheckFormResources(Table);
        EXPECT_EQ(Check.Forms, 1);
        if (C.Problem) {
            EXPECT_THAT(Check.Problems, ::testing::ElementsAre(C.Problem));
        } else {
            EXPECT_THAT(Check.Problems, IsEmpty());
        }
    }
    EXPECT_EQ(Screen->FormCount(), 0) << "every form made for the check is gone";
}

// The program names its screens in globals that CreateForm sets before the
// form is read: one that fails to read must not leave its global pointing at
// the freed form, nor be the main form.
TEST_F(FormTest, AScreenWhoseFormLacksAComponentIsNotCreated) {
    const std::string Text = "object AlumnosForm: TAlumnosForm\n  object Header: TTestPanel\n  end\nend\n";
    const ZelmorResourceEntry Table[] = {
        {"forms/Roto.zfm", reinterpret_cast<const unsigned char*>(Text.data()), Text.size()},
        {nullptr, nullptr, 0}};
    TResourceScope Broken(Table);
    TAlumnosForm* Global = nullptr;
    EXPECT_THROW(Application->CreateForm(Global), EComponentError);
    EXPECT_EQ(Global, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Screen->FormCount(), 0);
}

}  // namespace
