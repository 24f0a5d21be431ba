/*
 * Builds a throwaway drive C: with an open database for each test, fills tables through the same
 * TTable calls a program would use, and turns data-set notices into lines of text that a test can
 * compare. Form owns the database and the tables made by NewTable, so freeing it releases whatever
 * a test left behind. CreateTable and AddRows each work through a short-lived table object of
 * their own, leaving only the files for the test to open. The recording half appends link notices
 * and event names to one shared list, so their relative order can be checked.
 */
#include "DatasetFixture.h"

#include "platform/db/DbfTable.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

void DatasetFixture::SetUp() {
    FMachine.emplace("dataset");
    Root = FMachine->Root();
    DriveC = FMachine->DriveC();
    // EnterProgram makes the program folder current, which the relative "Path=datos" below depends
    // on; the folder must also exist before Open, which refuses a missing one.
    Program = FMachine->EnterProgram("programa");
    Data = Program / "datos";
    std::filesystem::create_directories(Data);
    Form = new TComponent(nullptr);
    Database = NewComponent<TDatabase>(Form);
    Database->SetDatabaseName("Zelmor");
    Database->SetDriverName("STANDARD");
    Database->Params()->Add("Path=datos");
    Database->Open();
}

void DatasetFixture::TearDown() {
    // Components go first, while their files still exist; resetting the machine comes after. Form
    // is still null if SetUp failed before creating it, since the test framework runs TearDown
    // even then.
    if (Form) Form->Free();
    Form = nullptr;
    FMachine.reset();
}

TTable* DatasetFixture::NewTable(const AnsiString& TableName, const AnsiString& IndexName) {
    // The table is returned closed. A caller may free it early; otherwise it lasts until Form is
    // freed.
    auto* table = NewComponent<TTable>(Form);
    table->SetDatabaseName("Zelmor");
    table->SetTableName(TableName);
    table->SetIndexName(IndexName);
    return table;
}

void DatasetFixture::CreateTable(const AnsiString& TableName, const std::vector<TFieldSpecForTest>& Fields,
                                 const std::vector<TIndexSpecForTest>& Indexes) {
    TTable* table = NewTable(TableName);
    table->SetTableType(ttDBase);
    table->FieldDefs()->Clear();
    for (const auto& f : Fields) table->FieldDefs()->Add(f.Name, f.Type, f.Size);
    table->IndexDefs()->Clear();
    for (const auto& i : Indexes) table->IndexDefs()->Add(i.Name, i.Fields, i.Options);
    table->CreateTable();
    table->Free();
}

void DatasetFixture::AddRows(const AnsiString& TableName,
                             const std::vector<std::vector<std::pair<const char*, AnsiString>>>& Rows) {
    TTable* table = NewTable(TableName);
    table->Open();
    for (const auto& row : Rows) {
        table->Append();
        // Empty text is skipped rather than assigned, so the field stays as Append left it, just
        // like a field the row does not name.
        for (const auto& [name, value] : row)
            if (!value.empty()) table->FieldByName(name)->SetAsString(value);
        table->Post();
    }
    table->Free();
}

std::vector<AnsiString> DatasetFixture::Column(TDataSet* DataSet, const char* FieldName) {
    std::vector<AnsiString> values;
    // Moves the data set's own cursor and leaves it at the end; an empty data set gives an empty
    // list.
    DataSet->First();
    while (!DataSet->Eof()) {
        values.push_back(DataSet->FieldByName(FieldName)->AsString());
        DataSet->Next();
    }
    return values;
}

void DatasetFixture::MakeStudents(TFieldType Numbers) {
    CreateTable("alumnos",
                {{"N", Numbers},
                 {"NOMBRE", ftString, 10},
                 {"TNC", ftString, 4},
                 {"NOTA", Numbers},
                 {"ACTIVO", ftBoolean}},
                {{"N", "N"}, {"NOMBRE", "NOMBRE"}, {"TNC", "TNC"}, {"NOTAD", "NOTA", {ixDescending}}});
    // The rows hold deliberate edge cases: two share NOTA 9, three share TNC M1A, row 3 has no
    // ACTIVO, and row 5 has neither NOTA nor ACTIVO.
    AddRows("alumnos", {
                           {{"N", "1"}, {"NOMBRE", "Luis"}, {"TNC", "M1A"}, {"NOTA", "7"}, {"ACTIVO", "T"}},
                           {{"N", "2"}, {"NOMBRE", "Ana"}, {"TNC", "M1B"}, {"NOTA", "9"}, {"ACTIVO", "F"}},
                           {{"N", "3"}, {"NOMBRE", "Pedro"}, {"TNC", "M1A"}, {"NOTA", "5"}},
                           {{"N", "4"}, {"NOMBRE", "Eva"}, {"TNC", "M1A"}, {"NOTA", "9"}, {"ACTIVO", "T"}},
                           {{"N", "5"}, {"NOMBRE", "Juan"}, {"TNC", "M2A"}, {"NOTA", ""}},
                       });
}

AnsiString StateName(TDataSetState State) {
    // The null pointer only tells TypeInfoOf which enum is meant.
    return GetEnumName(TypeInfoOf(static_cast<TDataSetState*>(nullptr)), State);
}

// ---------------------------------------------------------------- recording link

void TRecordingLink::Hook(TDataSet* DataSet, TDataSource* Source, std::vector<std::string>& Log) {
    // Bound by their names, as a form file binds its handlers: each name
    // must reach the event it names.
    for (const char* name :
         {"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose", "BeforeInsert", "AfterInsert", "BeforeEdit",
          "AfterEdit", "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel", "BeforeDelete",
          "AfterDelete", "BeforeScroll", "AfterScroll", "OnNewRecord"})
        SetMethodProp(DataSet, name,
                      TMethod::Bind<void(TDataSet*)>(AnsiString("Note") + name,
                                                     [&Log, name](TDataSet*) { Log.push_back(name); }));
    // The handlers keep a reference to Log and the Source pointer, so both must outlive the
    // events. State is read when the event fires, so the entry shows the state just entered.
    Source->OnStateChange = [&Log, Source](TObject*) {
        Log.push_back("State " + StateName(Source->State()));
    };
}

// These overrides only record and do not call the inherited methods. Active() is read during the
// notice, which tells opening from closing.
void TRecordingLink::ActiveChanged() { FLog.push_back(Active() ? "ActiveChanged on" : "ActiveChanged off"); }
void TRecordingLink::CheckBrowseMode() { FLog.push_back("CheckBrowseMode"); }
void TRecordingLink::DataSetChanged() { FLog.push_back("DataSetChanged"); }
void TRecordingLink::DataSetScrolled(int Distance) {
    FLog.push_back("DataSetScrolled " + std::to_string(Distance));
}
void TRecordingLink::EditingChanged() {
    FLog.push_back(Editing() ? "EditingChanged on" : "EditingChanged off");
}
void TRecordingLink::LayoutChanged() { FLog.push_back("LayoutChanged"); }
// A null Field is logged as "RecordChanged nil", keeping it distinct from a notice about one named
// field.
void TRecordingLink::RecordChanged(TField* Field) {
    FLog.push_back("RecordChanged " + (Field ? Field->FieldName() : AnsiString("nil")));
}
void TRecordingLink::UpdateData() { FLog.push_back("UpdateData"); }
