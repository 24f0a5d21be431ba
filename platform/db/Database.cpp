/*
 * Keeps a process-wide list of database components and turns a database name into the folder its
 * tables are opened in. A component enters the session's list when constructed and leaves it when
 * destroyed, so a lookup by name finds living ones only. Connecting checks the folder and
 * remembers it; disconnecting first closes the data sets registered on the database. A data set's
 * name goes through FolderOf, which opens the matching component or else takes the name itself as
 * a path.
 */
#include "platform/db/Database.h"

#include <algorithm>
#include <filesystem>

#include "platform/db/Table.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

ZELMOR_IMPLEMENT_COMPONENT(TDatabase, TComponent)

namespace {
// The error_code overload makes a path that cannot be examined answer false instead of throwing.
bool IsFolder(const std::string& Path) {
    std::error_code error;
    return !Path.empty() && std::filesystem::is_directory(Path, error);
}
}  // namespace

TSession& Session() {
    // Built on first use, at the latest inside the first TDatabase constructor, so it outlives
    // even a static database, whose destructor still needs the list.
    static TSession session;
    return session;
}

// ---------------------------------------------------------------- TDatabase

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner), FParams(std::make_unique<TStringList>()) {
    Session().FDatabases.push_back(this);
}

TDatabase::~TDatabase() {
    // The list does not own the data sets; those that live on must not keep a pointer to a freed
    // database.
    for (TDBDataSet* dataSet : FDataSets) dataSet->FDatabase = nullptr;
    FDataSets.clear();
    auto& list = Session().FDatabases;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TDatabase::BeforeDestruction() {
    try {
        Close();
    } catch (...) {
        // A table that cannot post its pending edit still lets go of the database.
    }
    TComponent::BeforeDestruction();
}

void TDatabase::DescribeProperties(TPropertyTable& T) {
    // Each Default repeats the member's initial value in the class; change the two together.
    T.Property("Connected", &TDatabase::Connected, &TDatabase::SetConnected).Default(false);
    T.Property("DatabaseName", &TDatabase::DatabaseName, &TDatabase::SetDatabaseName);
    T.Property("DriverName", &TDatabase::DriverName, &TDatabase::SetDriverName);
    T.Property("KeepConnection", &TDatabase::KeepConnection, &TDatabase::SetKeepConnection).Default(true);
    T.Property("LoginPrompt", &TDatabase::LoginPrompt, &TDatabase::SetLoginPrompt).Default(true);
    T.Property("Params", &TDatabase::Params, &TDatabase::SetParams);
    T.Property("SessionName", &TDatabase::SessionName, &TDatabase::SetSessionName);
}

void TDatabase::Loaded() {
    TComponent::Loaded();
    // The inherited Loaded runs first: while csLoading is set, SetConnected would only store the
    // value again.
    if (FStreamedConnected) {
        FStreamedConnected = false;
        SetConnected(true);
    }
}

void TDatabase::SetDatabaseName(const AnsiString& Value) {
    if (Value == FDatabaseName) return;
    if (FConnected) DatabaseError("Cannot perform this operation on an open database", this);
    FDatabaseName = Value;
}

void TDatabase::SetDriverName(const AnsiString& Value) {
    if (Value == FDriverName) return;
    if (FConnected) DatabaseError("Cannot perform this operation on an open database", this);
    FDriverName = Value;
}

TStrings* TDatabase::Params() const { return FParams.get(); }

void TDatabase::SetParams(TStrings* Value) {
    if (Value) FParams->Assign(Value);
}

// Read from the parameters at each call, so a change made through Params() counts even while
// connected. "C:\DATA\" gives "C:\DATA"; no PATH gives an empty string, which Folder takes as the
// current folder.
AnsiString TDatabase::Directory() const {
    AnsiString path = Trim(FParams->Values("PATH"));
    // "C:\" keeps its backslash: without it the drive's current folder is meant.
    if (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
    return path;
}

std::string TDatabase::Folder() const {
    AnsiString directory = Directory();
    // Every table opened names its folder: while connected, the folder found
    // for the directory is kept, so that it is looked for once, not at each.
    if (FConnected && !FFolder.empty() && FFolderOf == directory) return FFolder;
    std::string folder = MapPath(directory.empty() ? AnsiString(".") : directory);
    if (FConnected) {
        FFolderOf = directory;
        FFolder = folder;
    }
    return folder;
}

void TDatabase::SetConnected(bool Value) {
    if (ComponentState().Contains(csLoading)) {
        FStreamedConnected = Value;
        return;
    }
    if (Value == FConnected) return;
    if (!Value) {
        // Closed before the flag falls: if a data set's Close throws, the database stays
        // connected.
        CloseDataSets();
        FConnected = false;
        FFolder.clear();
        return;
    }
    if (!FDriverName.empty() && !SameText(FDriverName, "STANDARD"))
        DatabaseErrorFmt(DBText::NotSupported, {"the driver " + FDriverName}, this);
    // FConnected is still false, so Folder looks the directory up afresh and keeps nothing; a
    // folder with a problem leaves the database closed.
    const std::string folder = Folder();
    const AnsiString problema = FolderProblem(folder);
    if (!problema.empty()) DatabaseError("La carpeta " + ShownPath(Directory()) + " " + problema + ".", this);
    FConnected = true;
    FFolderOf = Directory();
    FFolder = folder;
}

void TDatabase::CloseDataSets() {
    // Walks a copy, since a data set that unregisters while closing would change FDataSets under
    // the loop.
    for (TDBDataSet* dataSet : std::vector<TDBDataSet*>(FDataSets)) dataSet->Close();
}

void TDatabase::RegisterDataSet(TDBDataSet* DataSet) {
    if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end())
        FDataSets.push_back(DataSet);
}

void TDatabase::UnregisterDataSet(TDBDataSet* DataSet) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}

// ---------------------------------------------------------------- TSession

TDatabase* TSession::FindDatabase(std::string_view DatabaseName) const {
    if (DatabaseName.empty()) return nullptr;
    // With duplicate names the component created first wins.
    for (TDatabase* database : FDatabases)
        if (SameText(database->DatabaseName(), DatabaseName)) return database;
    return nullptr;
}

void TSession::GetDatabaseNames(TStrings& List) const {
    List.Clear();
    for (TDatabase* database : FDatabases)
        if (!database->DatabaseName().empty() && List.IndexOf(database->DatabaseName()) < 0)
            List.Add(database->DatabaseName());
}

void TSession::GetAliasNames(TStrings& List) const { GetDatabaseNames(List); }

void TSession::GetAliasParams(std::string_view AliasName, TStrings& List) const {
    List.Clear();
    if (TDatabase* database = FindDatabase(AliasName)) List.Add("PATH=" + database->Directory());
}

std::string TSession::FolderOf(std::string_view DatabaseName) {
    if (TDatabase* database = FindDatabase(DatabaseName)) {
        // Does nothing when already connected; otherwise the folder check may raise from here.
        database->Open();
        return database->Folder();
    }
    std::string folder = MapPath(DatabaseName.empty() ? std::string_view(".") : DatabaseName);
    if (!IsFolder(folder)) DatabaseErrorFmt(DBText::UnknownDatabase, {DatabaseName});
    return folder;
}
