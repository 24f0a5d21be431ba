// Every visual control the program registers, new on a form, bears a user's
// keys, clicks, drags, wheel turns and odd sizes: nothing escapes the event
// loop but a clear data-set message, no loop hangs. The data-aware ones bear
// it linked to a table closed, empty, holding a row and opened read-only,
// and the read-only table's files keep every byte. Each data-aware one is
// also bound to a field of every kind the engine keeps and typed values the
// field cannot hold: each is refused with a message, and the file keeps only
// values its fields hold, for the engine and for another dBase reader.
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
#include "tests/support/DbfValues.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"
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

// The navigator on a table with a row, whatever the field.
const char* const kNavigatorAsks = "its Delete button asks first; the navigator keeps its buttons' size, so "
                                   "a click at its middle at any size "
                                   "asked lands on a button";

// Behaviour on purpose, the modal windows a step opens among it.
const std::vector<TListedNote> ByDesign = {
    {"TwwDBRichEdit", "", "key {F2}", "modal TwwRichEditForm", "F2 opens the rich text in its editor window"},
    {"TwwDBLookupComboDlg", "", "", "No lookup table specified!",
     "its drop-down (F4, Alt+Down, its button) warns that the form gave it no lookup table"},
    {"TwwDBGrid", "", "", "modal TwwMemoDlg \"OBS\"",
     "F2, a double-click or a press on the current memo cell opens the memo in its dialog"},
    {"TwwIncrementalSearch", "no data source", "", "DataSource not defined",
     "typing into a search box that searches no data set says so"},
    {"TwwDBNavigator", "one row", "", "Delete record?", kNavigatorAsks},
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

// The lists one sweep looks its notes up in.
struct TNoteLists {
    const std::vector<TListedNote>* Faults;
    const std::vector<TListedNote>* ByDesign;
    // Behaviour on purpose that another sweep lists and checks is met.
    const std::vector<TListedNote>* Shared = nullptr;
};

// A conversion error shown to the user: a value typed that its field cannot
// take, refused with a message that says so.
bool IsValueMessage(const std::string& What) {
    const std::string Prefix = "EConvertError: ";
    return What.starts_with(Prefix) && What.size() > Prefix.size();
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
    TTable* NewTableOn(TComponent* Owner, const char* Name = "alumnos") {
        auto* T = NewComponent<TTable>(Owner);
        T->SetDatabaseName("Sweep");
        T->SetTableName(Name);
        return T;
    }
    // The database "Sweep" on the data folder, owned by F.
    void OpenDatabaseOn(TForm& F) {
        auto* Database = NewComponent<TDatabase>(&F);
        Database->SetDatabaseName("Sweep");
        Database->SetDriverName("STANDARD");
        Database->Params()->Add("Path=datos");
        Database->Open();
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
        const std::string StateName = kStateNames.at(State);
        std::map<std::string, std::string> Before;
        TLink Link;
        if (State != TTableState::NoSource)
            Link = [&](TForm& F) {
                MakeTable(&F, State == TTableState::Empty ? 0 : 1);
                TTable* Table = NewTableOn(&F);
                Table->SetIndexName("NOMBRE");
                Table->SetReadOnly(State == TTableState::ReadOnly);
                if (State == TTableState::ReadOnly) Before = DataFiles();
                return TLinked{Table, FieldFor(Class), State != TTableState::Closed};
            };
        DriveOnForm(Class, StateName, {&KnownFaults, &ByDesign}, Link, {});
        if (State == TTableState::ReadOnly) {
            const auto After = DataFiles();
            for (const auto& [File, Bytes] : After)
                if (!Before.contains(File) || Before.at(File) != Bytes)
                    Note({&KnownFaults, &ByDesign}, Class.Name, StateName, "the files",
                         File + " was written");
        }
    }

    // What a sweep's link made: the table, the field to bind, whether the
    // table opens before the drive.
    struct TLinked {
        TTable* Table;
        std::string Field;
        bool Open;
        bool OnLastRow = false;  // the drive starts on the table's last row
    };
    using TLink = std::function<TLinked(TForm&)>;

    // The row being edited posted; a data-set or conversion message is what
    // the user sees of a refusal, anything else goes on.
    static void PostRefusingWithMessage(TDataSet& DataSet) {
        try {
            DataSet.CheckBrowseMode();
        } catch (const EDatabaseError&) {
        } catch (const EConvertError& E) {
            if (!IsValueMessage(std::string(E.ClassName()) + ": " + E.Message())) throw;
        }
    }

    // A note the lists do not name fails the test; a listed one is marked met.
    static void Note(const TNoteLists& Lists, const std::string& Class, const std::string& State,
                     const std::string& Step, const std::string& What) {
        const TListedNote* L = Listed(*Lists.Faults, Class, State, Step, What);
        if (!L) L = Listed(*Lists.ByDesign, Class, State, Step, What);
        if (!L && Lists.Shared) L = Listed(*Lists.Shared, Class, State, Step, What);
        if (L) {
            L->Met = true;
            return;
        }
        ADD_FAILURE() << Class << " (" << State << "), " << Step << ": " << What;
    }

    // A new control of Class on a new form, its data source linked by Link
    // (none without it), driven with the common steps and then Typed, the
    // row posted as a screen that closes posts it, the form freed.
    void DriveOnForm(const TClassInfo& Class, const std::string& StateName, const TNoteLists& Lists,
                     const TLink& Link, const std::vector<std::string>& Typed) {
        ++Runs;
        const std::string Name = Class.Name;
        auto Check = [&](const std::string& Step, const std::string& What) {
            Note(Lists, Name, StateName, Step, What);
        };
        TForm* F = NewPlainForm("SweepForm", 400, 300);
        try {
            (new TOvcController(F))->SetName("Controller");
            TDataSource* Source = nullptr;
            TLinked Linked{};
            if (Link) {
                OpenDatabaseOn(*F);
                Linked = Link(*F);
                Source = NewComponent<TDataSource>(F);
                Source->SetDataSet(Linked.Table);
            }
            auto* C = static_cast<TControl*>(Class.Create(F));
            C->SetName("Probe");
            C->SetParent(F);
            C->SetBounds(20, 20, 200, 80);
            if (Source) {
                SetObjectProp(C, "DataSource", Source);
                if (GetPropInfo(Class, "DataField")) SetStrProp(C, "DataField", Linked.Field);
                // A message as the table opens is shown, and the screen stays.
                if (Linked.Open) {
                    try {
                        Source->DataSet()->Open();
                        if (Linked.OnLastRow) Source->DataSet()->Last();
                    } catch (const Exception& E) {
                        const std::string What = std::string(E.ClassName()) + ": " + E.Message();
                        if (!dynamic_cast<const EDatabaseError*>(&E) && !IsValueMessage(What)) throw;
                        Check("opening the table", What);
                    }
                }
            }
            F->Show();
            Ui.RunUntilIdle();
            // Each value typed is posted, as leaving the row does; a value the
            // field cannot take is refused with its message.
            std::vector<TTypedStep> Steps;
            for (const std::string& Keys : Typed)
                Steps.push_back({Keys, [&] {
                                     if (Source) PostRefusingWithMessage(*Source->DataSet());
                                 }});
            const auto Notes = DriveControl(
                Ui, *F, *C,
                [&](const std::string& Step) {
                    for (const TListedNote& L : *Lists.Faults)
                        if (L.Skip && Matches(L, Name, StateName, Step, L.What)) return L.Met = true;
                    return false;
                },
                Steps);
            for (const TDriveNote& N : Notes)
                if (N.Kind != TDriveNoteKind::DataSetMessage && !IsValueMessage(N.What))
                    Check(N.Step, N.What);
            // The screen closes: what is being typed into the row is posted
            // (a read-only table, or a value the field cannot hold, refuses
            // with its message).
            if (Source) PostRefusingWithMessage(*Source->DataSet());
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
    }
};

// Each test marks anew what its sweep meets.
void ForgetMet(const std::vector<TListedNote>& List) {
    for (const TListedNote& L : List) L.Met = false;
}

// Each listed entry is met by the sweep, so the lists say what the program does now.
void ExpectEveryEntryMet(const std::vector<TListedNote>& List) {
    for (const TListedNote& L : List)
        EXPECT_TRUE(L.Met) << L.Class << " (" << L.State << "), " << L.Step << ": " << L.What
                           << " is listed but did not happen";
}

// Every control with no data first; then each data-aware one on its table in
// each state, its files unchanged where it is read-only.
TEST_F(ControlSweep, EveryControlBearsKeysClicksDragsWheelAndOddSizesOnEachStateOfItsTable) {
    for (const auto* List : {&KnownFaults, &ByDesign}) ForgetMet(*List);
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

// A field of each kind the engine keeps in a table, with the value its first
// row holds; the second row is blank throughout.
struct TKindField {
    const char* Kind;
    const char* Name;
    TFieldType Type;
    int Size;
    void (*Fill)(TField&);
};
const TKindField kKindFields[] = {
    {"character", "NOMBRE", ftString, 8, [](TField& F) { F.SetAsString("Mu\xF1oz"); }},
    {"small whole number", "PEQUENO", ftSmallint, 0, [](TField& F) { F.SetAsInteger(-12); }},
    {"whole number", "ENTERO", ftInteger, 0, [](TField& F) { F.SetAsInteger(123456); }},
    {"unsigned number", "PALABRA", ftWord, 0, [](TField& F) { F.SetAsInteger(7); }},
    {"counter", "CONTADOR", ftAutoInc, 0, [](TField& F) { F.SetAsInteger(5); }},
    {"float", "REAL", ftFloat, 0, [](TField& F) { F.SetAsFloat(2.5); }},
    {"currency", "MONEDA", ftCurrency, 0, [](TField& F) { F.SetAsFloat(10.25); }},
    {"two decimals", "DECIMAL", ftBCD, 2, [](TField& F) { F.SetAsFloat(3.14); }},
    {"date", "FECHA", ftDate, 0, [](TField& F) { F.SetAsDateTime(EncodeDate(2024, 3, 12)); }},
    {"logical", "ACTIVO", ftBoolean, 0, [](TField& F) { F.SetAsBoolean(true); }},
    {"memo", "OBS", ftMemo, 0, [](TField& F) { F.SetAsString("Atenci\xF3n"); }},
};

// What a user types that no field of some kind can hold, each over what the
// control shows: letters, a day February lacks, more digits than any field
// is wide and than any number field holds, a number below the smallest, and
// Windows-1252 letters past ASCII.
const std::vector<std::string> kUnfitting = {
    "{Home}{S+End}abc",
    "{Home}{S+End}31/02/2024",
    "{Home}{S+End}123456789012345678901234567890",
    "{Home}{S+End}-1234567",
    "{Home}{S+End}\xF1\xE1\xFC\x80\xBF",
};

// Faults of the code a control shows on a field of some kind; each says what
// the user sees.
const std::vector<TListedNote> KindFaults = {};

// Behaviour on purpose on a field of some kind.
const std::vector<TListedNote> KindByDesign = {
    {"TwwDBDateTimePicker", "", "opening the table", "as type DateTime",
     "a date editor bound to a field that holds no date says so as its table opens"},
    {"TwwDBDateTimePicker", "character, filled row", "opening the table", "no es una fecha v",
     "a date editor bound to a text that holds no date says so as it shows the row"},
    {"TwwDBNavigator", "", "", "Delete record?", kNavigatorAsks},
};

class ControlKindSweep : public ControlSweep {
protected:
    const std::filesystem::path Kept = Data.parent_path() / "guardadas";
    // Each binding's table as the drive left it, and its binding.
    std::vector<std::filesystem::path> KeptTables;
    std::vector<std::pair<std::string, std::string>> KeptBindings;
    const TNoteLists Lists{&KindFaults, &KindByDesign, &ByDesign};

    // The table "tipos": a field of each kind, the first row filled, the
    // second blank.
    void MakeKindsTable(TComponent* Owner) {
        auto* T = NewTableOn(Owner, "tipos");
        T->SetTableType(ttDBase);
        for (const TKindField& K : kKindFields) T->FieldDefs()->Add(K.Name, K.Type, K.Size);
        T->IndexDefs()->Add("NOMBRE", "NOMBRE", {});
        T->CreateTable();
        T->Open();
        T->Append();
        for (const TKindField& K : kKindFields) K.Fill(*T->FieldByName(K.Name));
        T->Post();
        T->Append();
        T->Post();
        T->Free();
    }

    // What the engine says reading back every value of every row; "" when
    // it reads them all.
    std::string EngineRefusal() {
        TForm* F = NewPlainForm("ReadBack");
        std::string Said;
        try {
            OpenDatabaseOn(*F);
            TTable* T = NewTableOn(F, "tipos");
            T->Open();
            for (T->First(); !T->Eof(); T->Next())
                for (TField* Field : T->Fields()->List()) (void)Field->AsString();
        } catch (const Exception& E) {
            Said = std::string(E.ClassName()) + ": " + E.Message();
        }
        F->Free();
        return Said;
    }

    // Class bound to Field (every field where it binds to none), driven with
    // the values that do not fit typed and posted, and the table's file then
    // checked value by value; a copy kept for the other reader.
    void SweepKind(const TClassInfo& Class, const TKindField* Field, bool OnFilledRow) {
        const std::string StateName =
            std::string(Field ? Field->Kind : "every kind") + (OnFilledRow ? ", filled row" : ", blank row");
        DriveOnForm(
            Class, StateName, Lists,
            [&](TForm& F) {
                MakeKindsTable(&F);
                TTable* Table = NewTableOn(&F, "tipos");
                Table->SetIndexName("NOMBRE");
                // The blank row sorts first, the filled one last.
                return TLinked{Table, Field ? Field->Name : "", true, OnFilledRow};
            },
            kUnfitting);
        for (const std::string& What : UnfitValues(ReadBytes(Data / "tipos.dbf"), 2))
            Note(Lists, Class.Name, StateName, "the file", What);
        if (const std::string Said = EngineRefusal(); !Said.empty())
            Note(Lists, Class.Name, StateName, "read back", Said);
        const auto Copy = Kept / std::to_string(KeptTables.size());
        std::filesystem::create_directories(Copy);
        for (const char* File : {"tipos.dbf", "tipos.dbt"})
            if (std::filesystem::exists(Data / File)) std::filesystem::copy_file(Data / File, Copy / File);
        KeptTables.push_back(Copy / "tipos.dbf");
        KeptBindings.push_back({Class.Name, StateName});
    }
};

// Each data-aware control bound in turn to a field of every kind the engine
// keeps, typed values its field cannot hold and posted: nothing escapes but a
// clear message, and the file keeps only values its fields hold, as the
// engine and another dBase reader read them.
TEST_F(ControlKindSweep, EveryDataAwareControlOnEveryKindOfFieldStoresOnlyValuesTheFieldHolds) {
    for (const auto* List : {&KindFaults, &KindByDesign, &ByDesign}) ForgetMet(*List);
    int Bound = 0;
    for (const TClassInfo* Class : VisualControlClasses()) {
        if (!IsDataAware(*Class)) continue;
        for (bool OnFilledRow : {false, true}) {
            if (!GetPropInfo(*Class, "DataField")) {
                SweepKind(*Class, nullptr, OnFilledRow);
                continue;
            }
            for (const TKindField& Field : kKindFields) {
                SweepKind(*Class, &Field, OnFilledRow);
                ++Bound;
            }
        }
    }
    EXPECT_GE(Bound, 2 * 10 * static_cast<int>(std::size(kKindFields)));
    ExpectEveryEntryMet(KindByDesign);
    RecordProperty("Runs", Runs);
    RecordProperty("Bound", Bound);
    ZELMOR_NEED_TOOL(!PythonWith("dbf").empty(), "python3-dbf");
    const auto Said = OtherReaderRefusals(KeptTables);
    for (size_t I = 0; I < Said.size(); ++I)
        if (!Said[I].empty())
            Note(Lists, KeptBindings[I].first, KeptBindings[I].second, "python3-dbf reads", Said[I]);
    ExpectEveryEntryMet(KindFaults);
}

}  // namespace
