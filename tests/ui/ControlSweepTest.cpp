// Every visual control the program registers, new on a form, bears a user's
// keys, clicks, drags, wheel turns and odd sizes: nothing escapes the event
// loop but a clear data-set message, no loop hangs. The data-aware ones bear
// it linked to a table closed, empty, holding a row and opened read-only,
// and the read-only table's files keep every byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FormTestSupport.h"
#include "platform/classes/Properties.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "reportview/OvcBase.h"
#include "shell/forms/ShellForms.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempMachine.h"
#include "tests/support/ui/ControlDrive.h"

namespace {

// What a control met in the drive that is not a data-set message: a fault
// of the code, written up, or a behaviour chosen on purpose. Class names a
// class exactly; State ("" any), Step (its start, "" any) and What (a part
// of the note, "" any) narrow it. A fault that brings the program down names
// its step with Skip, so the drive leaves that step out.
struct TListedNote {
    const char* Class;
    const char* State;
    const char* Step;
    const char* What;
    const char* Why;
    bool Skip = false;
    mutable bool Met = false;
};

bool Matches(const TListedNote& L, const std::string& Class, const std::string& State,
             const std::string& Step, const std::string& What) {
    return Class == L.Class && (!*L.State || State == L.State) && Step.starts_with(L.Step) &&
           What.find(L.What) != std::string::npos;
}

// Faults in the code, listed so that the sweep passes while they stand; each
// says what the user sees.
const std::vector<TListedNote> KnownFaults = {};

// Behaviour on purpose, the modal windows a step opens among it.
const std::vector<TListedNote> ByDesign = {
    {"TwwDBRichEdit", "", "key {F2}", "modal TwwRichEditForm", "F2 opens the rich text in its editor window"},
    {"TwwDBLookupComboDlg", "", "", "No lookup table specified!",
     "its drop-down (F4, Alt+Down, its button) warns that the form gave it no lookup table"},
    {"TwwDBGrid", "", "", "modal TwwMemoDlg \"OBS\"",
     "F2, a double-click or a press on the current memo cell opens the memo in its dialog"},
    {"TwwIncrementalSearch", "no data source", "", "DataSource not defined",
     "typing into a search box that searches no data set says so"},
    {"TwwDBNavigator", "one row", "", "Delete record?",
     "its Delete button asks first; the navigator keeps its buttons' size, so a click at its middle at any "
     "size asked lands on a button"},
    {"TOvcSection", "no data source", "setting up", "Owner must be a TOvcComponent",
     "a section of a button header is made by its header alone"},
    {"TwwNavButton", "no data source", "setting up", "EAbort",
     "a navigator's button is made by its navigator alone"},
};

const TListedNote* Listed(const std::vector<TListedNote>& List, const std::string& Class,
                          const std::string& State, const std::string& Step, const std::string& What) {
    for (const TListedNote& L : List)
        if (Matches(L, Class, State, Step, What)) return &L;
    return nullptr;
}

// The states a data-aware control meets its table in.
enum class TTableState { NoSource, Closed, Empty, OneRow, ReadOnly };
const std::map<TTableState, std::string> kStateNames = {{TTableState::NoSource, "no data source"},
                                                        {TTableState::Closed, "closed"},
                                                        {TTableState::Empty, "empty"},
                                                        {TTableState::OneRow, "one row"},
                                                        {TTableState::ReadOnly, "read-only"}};

// The field a control of Class shows: one of its own kind where the table
// has one (a logical for a check box, a date for a date editor, the memo for
// a memo, a rich edit or a picture), else the name.
const char* FieldFor(const TClassInfo& Class) {
    const std::string Name = Class.Name;
    if (Name.find("Check") != std::string::npos) return "ACTIVO";
    if (Name.find("Date") != std::string::npos) return "FECHA";
    if (Name.find("Memo") != std::string::npos || Name.find("Rich") != std::string::npos ||
        Name.find("Image") != std::string::npos)
        return "OBS";
    return "NOMBRE";
}

bool IsDataAware(const TClassInfo& Class) { return GetPropInfo(Class, "DataSource") != nullptr; }

class ControlSweep : public FormTest {
protected:
    TTempMachine Machine{"controlsweep"};
    std::filesystem::path Data = Machine.EnterProgram("programa") / "datos";
    TProgramLibraries Libraries;
    int Runs = 0;

    ControlSweep() { std::filesystem::create_directories(Data); }

    // The table "alumnos" made anew, holding Rows rows (0 or 1).
    void MakeTable(TComponent* Owner, int Rows) {
        auto* T = NewTableOn(Owner);
        T->SetTableType(ttDBase);
        T->FieldDefs()->Add("N", ftSmallint);
        T->FieldDefs()->Add("NOMBRE", ftString, 10);
        T->FieldDefs()->Add("FECHA", ftDate);
        T->FieldDefs()->Add("ACTIVO", ftBoolean);
        T->FieldDefs()->Add("OBS", ftMemo);
        T->IndexDefs()->Add("NOMBRE", "NOMBRE", {});
        T->CreateTable();
        if (Rows) {
            T->Open();
            T->Append();
            T->FieldByName("N")->SetAsInteger(1);
            T->FieldByName("NOMBRE")->SetAsString("Mu\xF1oz");
            T->FieldByName("FECHA")->SetAsDateTime(EncodeDate(2024, 3, 12));
            T->FieldByName("ACTIVO")->SetAsBoolean(true);
            T->FieldByName("OBS")->SetAsString("Atenci\xF3n");
            T->Post();
        }
        T->Free();
    }
    TTable* NewTableOn(TComponent* Owner) {
        auto* T = NewComponent<TTable>(Owner);
        T->SetDatabaseName("Sweep");
        T->SetTableName("alumnos");
        return T;
    }
    std::map<std::string, std::string> DataFiles() {
        std::map<std::string, std::string> Files;
        for (const auto& Entry : std::filesystem::directory_iterator(Data))
            Files[Entry.path().filename().string()] = ReadBytes(Entry.path());
        return Files;
    }

    // A new control of Class on a new form, linked in State, driven, freed;
    // what went wrong that the lists do not name is a failure.
    void Sweep(const TClassInfo& Class, TTableState State) {
        ++Runs;
        const std::string Name = Class.Name, StateName = kStateNames.at(State);
        auto Check = [&](const std::string& Step, const std::string& What) {
            const TListedNote* L = Listed(KnownFaults, Name, StateName, Step, What);
            if (!L) L = Listed(ByDesign, Name, StateName, Step, What);
            if (L) {
                L->Met = true;
                return;
            }
            ADD_FAILURE() << Name << " (" << StateName << "), " << Step << ": " << What;
        };
        TForm* F = NewPlainForm("SweepForm", 400, 300);
        std::map<std::string, std::string> Before;
        try {
            (new TOvcController(F))->SetName("Controller");
            TDataSource* Source = nullptr;
            if (State != TTableState::NoSource) {
                auto* Database = NewComponent<TDatabase>(F);
                Database->SetDatabaseName("Sweep");
                Database->SetDriverName("STANDARD");
                Database->Params()->Add("Path=datos");
                Database->Open();
                MakeTable(F, State == TTableState::Empty ? 0 : 1);
                TTable* Table = NewTableOn(F);
                Table->SetIndexName("NOMBRE");
                Table->SetReadOnly(State == TTableState::ReadOnly);
                Source = NewComponent<TDataSource>(F);
                Source->SetDataSet(Table);
                if (State == TTableState::ReadOnly) Before = DataFiles();
            }
            auto* C = static_cast<TControl*>(Class.Create(F));
            C->SetName("Probe");
            C->SetParent(F);
            C->SetBounds(20, 20, 200, 80);
            if (Source) {
                SetObjectProp(C, "DataSource", Source);
                if (GetPropInfo(Class, "DataField")) SetStrProp(C, "DataField", FieldFor(Class));
                if (State != TTableState::Closed) Source->DataSet()->Open();
            }
            F->Show();
            Ui.RunUntilIdle();
            const auto Notes = DriveControl(Ui, *F, *C, [&](const std::string& Step) {
                for (const TListedNote& L : KnownFaults)
                    if (L.Skip && Matches(L, Name, StateName, Step, L.What)) return L.Met = true;
                return false;
            });
            for (const TDriveNote& N : Notes)
                if (N.Kind != TDriveNoteKind::DataSetMessage) Check(N.Step, N.What);
            // The screen closes: what is being typed into the row is posted
            // (a read-only table refuses with its message).
            if (Source) {
                try {
                    Source->DataSet()->CheckBrowseMode();
                } catch (const EDatabaseError&) {
                }
            }
        } catch (const Exception& E) {
            Check("setting up or closing", std::string(E.ClassName()) + ": " + E.Message());
        } catch (const std::exception& E) {
            Check("setting up or closing", E.what());
        }
        try {
            F->Free();
            Ui.RunUntilIdle();
        } catch (const std::exception& E) {
            Check("freeing the form", E.what());
        }
        if (State == TTableState::ReadOnly) {
            const auto After = DataFiles();
            for (const auto& [File, Bytes] : After)
                if (!Before.contains(File) || Before.at(File) != Bytes)
                    Check("the files", File + " was written");
        }
    }
};

// Each listed entry is met by the sweep, so the lists say what the program does now.
void ExpectEveryEntryMet(const std::vector<TListedNote>& List) {
    for (const TListedNote& L : List)
        EXPECT_TRUE(L.Met) << L.Class << " (" << L.State << "), " << L.Step << ": " << L.What
                           << " is listed but did not happen";
}

// Every control with no data first; then each data-aware one on its table in
// each state, its files unchanged where it is read-only.
TEST_F(ControlSweep, EveryControlBearsKeysClicksDragsWheelAndOddSizesOnEachStateOfItsTable) {
    const auto Classes = VisualControlClasses();
    int DataAware = 0;
    for (const TClassInfo* Class : Classes) Sweep(*Class, TTableState::NoSource);
    for (const TClassInfo* Class : Classes) {
        if (!IsDataAware(*Class)) continue;
        ++DataAware;
        for (TTableState State :
             {TTableState::Closed, TTableState::Empty, TTableState::OneRow, TTableState::ReadOnly})
            Sweep(*Class, State);
    }
    EXPECT_GE(Classes.size(), 70u) << "the libraries' controls are registered";
    EXPECT_GE(DataAware, 15);
    ExpectEveryEntryMet(KnownFaults);
    ExpectEveryEntryMet(ByDesign);
    RecordProperty("Runs", Runs);
}

}  // namespace
