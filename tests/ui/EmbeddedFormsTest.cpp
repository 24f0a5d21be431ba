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

// The reporting library's controls take the controller of their form.
void GiveAController(TForm& Holder) { (new TOvcController(&Holder))->SetName("Controller"); }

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
    const auto Checks = CheckRegisteredClasses(GiveAController);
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

// A property of Class and of every class derived from it.
struct TPropertyEntry {
    const char* Class;
    const char* Property;
    const char* Why;
    mutable bool Met = false;
};

// Whether Class is the class named Name or derives from it; registered or not.
bool Derives(const TClassInfo* Class, std::string_view Name) {
    for (; Class; Class = Class->Parent)
        if (Class->Name == Name) return true;
    return false;
}

// Whether Entries name the loss; the entry is then met.
bool Listed(const std::vector<TPropertyEntry>& Entries, const TPropertyLoss& Loss) {
    for (const TPropertyEntry& E : Entries)
        if (Loss.Property == E.Property && Derives(Loss.Class, E.Class)) return E.Met = true;
    return false;
}

// A component that a form file holds inside another goes into one, and that
// one into its own holder, made on the component's form as a user would.
void PlaceInItsHolder(TComponent& Probe) {
    const std::pair<const char*, std::vector<const char*>> Holders[] = {
        {"TField", {"TTable"}},          {"TMenuItem", {"TMainMenu"}},
        {"TReportBand", {"TReport"}},    {"TReportControl", {"TReport", "TReportBand"}},
        {"TTabSheet", {"TPageControl"}},
    };
    for (const auto& [Class, Chain] : Holders) {
        if (!Derives(Probe.ClassInfo(), Class)) continue;
        TComponent* Holder = nullptr;
        for (const char* Name : Chain) {
            auto* Next = static_cast<TComponent*>(FindClass(Name).Create(Probe.Owner()));
            Next->SetName(std::string("Holder") + Name);
            if (auto* Control = dynamic_cast<TControl*>(Next))
                Control->SetParent(static_cast<TForm*>(Probe.Owner()));
            if (Holder) Next->SetParentComponent(Holder);
            Holder = Next;
        }
        Probe.SetParentComponent(Holder);
    }
}

// A value a user gives a component's property is what a form file keeps:
// each simple property of each class, and of the font, frame and options it
// owns, set to a value a new component does not have, holds that value and
// reads it back from the form file.
TEST_F(FormTest, EveryPublishedPropertySetOnAComponentIsKeptByItsFormFile) {
    TProgramLibraries Libraries;
    // Values a class does not take as they are, on purpose.
    const std::vector<TPropertyEntry> Settles = {
        {"TWinControl", "TabOrder", "a lone control's place in the tab order is the only one there is"},
        {"TCustomEdit", "Height", "an edit that sizes itself takes the height of its font when read"},
        {"TCustomLabel", "Width", "a label that sizes itself fits its caption when read"},
        {"TCustomLabel", "Height", "a label that sizes itself fits its caption when read"},
        {"TfcCustomLabel", "Width", "a label that sizes itself fits its caption when read"},
        {"TfcCustomLabel", "Height", "a label that sizes itself fits its caption when read"},
        {"TOvcBaseComboBox", "ItemHeight", "the row height follows the font once the form is read"},
        {"TSpeedButton", "Down", "a button stays down only in a group"},
        {"TwwComboButton", "Down", "a button stays down only in a group"},
        {"TfcCustomBitBtn", "Down", "a button stays down only in a group"},
        {"TfcCustomBitBtn", "NumGlyphs", "0, a new button's count, behaves as the 1 its form declares"},
        {"TwwIButton", "Left", "the grid places its indicator button itself"},
        {"TwwIButton", "Top", "the grid places its indicator button itself"},
        {"TStatusBar", "Left", "a status bar is aligned to the bottom of its form"},
        {"TStatusBar", "Top", "a status bar is aligned to the bottom of its form"},
        {"TStatusBar", "Width", "a status bar is aligned to the bottom of its form"},
        {"TCustomComboBox", "ItemIndex", "a list without items selects none"},
        {"TCustomRadioGroup", "ItemIndex", "a group without buttons selects none"},
        {"TwwCustomRadioGroup", "ItemIndex", "a group without buttons selects none"},
        {"TTabControl", "TabIndex", "a tab control without tabs selects none"},
        {"TTabSheet", "PageIndex", "a page control with one sheet has the one page"},
        {"TTabSheet", "Left", "a sheet fills its page control's page"},
        {"TTabSheet", "Top", "a sheet fills its page control's page"},
        {"TTabSheet", "Width", "a sheet fills its page control's page"},
        {"TTabSheet", "Height", "a sheet fills its page control's page"},
        {"TField", "Index", "a data set's one field has the first place"},
        {"TFloatField", "Precision", "a number field keeps 2 to 15 digits"},
        {"TOvcButtonHeader", "ItemIndex", "a header selects one of the sections it has"},
        {"TCustomGrid", "Options", "a grid that selects whole rows shows no editor"},
        {"TOvcComponent", "About", "the library's version, which a form does not change"},
        {"TOvcCustomControl", "About", "the library's version, which a form does not change"},
        {"TOvcBaseComboBox", "About", "the library's version, which a form does not change"},
        {"TOvcCustomEdit", "About", "the library's version, which a form does not change"},
        {"TOvcCustomListBox", "About", "the library's version, which a form does not change"},
        {"TOvcTimerPool", "About", "the library's version, which a form does not change"},
        {"TwwIntl", "LibraryVersion", "the library's version, which a form does not change"},
        {"TDataSet", "Active", "a data set opens only on a table it can read"},
        {"TOvcCustomVirtualListBox", "MultiSelect",
         "a list's selection model is chosen when it is made or read"},
        {"TOvcClock", "Active", "a clock runs on the controller it finds once the form is read"},
        {"TOvcCustomReportView", "ActiveView", "a report view shows one of the views it has"},
        {"TwwDBGrid", "FixedRows", "the fixed rows are fewer than the rows"},
        {"TOvcDirectoryComboBox", "Drive", "a drive is a letter; any other is the current folder's"},
        {"TWinControl", "LabelInfo.OffsetX",
         "the offsets place an attached label; without one they are not kept"},
        {"TWinControl", "LabelInfo.OffsetY",
         "the offsets place an attached label; without one they are not kept"},
        {"TOvcCustomSlider", "Min", "the least value stays below the greatest"},
        {"TOvcCustomSlider", "Position",
         "a position is a whole number of steps between the least and the greatest"},
        {"TwwDBCustomDateTimePicker", "Date", "the date is the day alone; the time of day is Time"},
        {"TwwDBCustomDateTimePicker", "Time", "the time is the time of day alone; the day is Date"},
        {"TwwMonthCalendar", "Date", "the date is the day alone; the time of day is Time"},
        {"TwwMonthCalendar", "Time", "the time is the time of day alone; the day is Date"},
    };
    const TPropertySweep Sweep = CheckPublishedProperties(GiveAController, PlaceInItsHolder);
    EXPECT_THAT(Sweep.Unwritten, IsEmpty())
        << "a form file holds each of them, in its holder if it needs one";
    EXPECT_GT(Sweep.Classes, 120);
    EXPECT_GT(Sweep.Tries, 4500);
    EXPECT_GT(Sweep.PartTries, 1500) << "the fonts, frames and options a component owns are set too";
    EXPECT_GT(Sweep.RealTries, 60) << "real numbers are set too";
    for (const TPropertyLoss& Loss : Sweep.Losses)
        if (!Listed(Settles, Loss))
            ADD_FAILURE() << Loss.Class->Name << "." << Loss.Property << ": " << Loss.What;
    for (const TPropertyEntry& E : Settles)
        EXPECT_TRUE(E.Met) << E.Class << "." << E.Property << " keeps its value now: remove its entry";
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
