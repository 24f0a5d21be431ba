#include "tests/db/JournalFixture.h"

#include "platform/db/DbfTable.h"

namespace JournalFixture {

const char* const BatchTables[3] = {"tipos", "tipgrup", "conex"};

void MakeBatchTables(const std::string& Dir) {
    TDbfTable::Create(Dir + "/tipos", {{"N", 'N', 4, 0}, {"NOMBRE", 'C', 20, 0}, {"NALUM", 'N', 4, 0}},
                      {{"N", "N"}});
    TDbfTable::Create(Dir + "/tipgrup",
                      {{"N", 'N', 4, 0}, {"GRUPO", 'C', 2, 0}, {"NALUM", 'N', 4, 0}, {"NOTA", 'M', 10, 0}},
                      {{"N", "N"}});
    TDbfTable::Create(Dir + "/conex", {{"A", 'C', 4, 0}, {"NOTA", 'M', 10, 0}}, {});
    auto tipos = TDbfTable::Open(Dir + "/tipos");
    for (int n = 1; n <= 60; ++n)
        AppendRow(*tipos,
                  {{"N", std::to_string(n)}, {"NOMBRE", "tipo " + std::to_string(n)}, {"NALUM", "30"}});
    auto tipgrup = TDbfTable::Open(Dir + "/tipgrup");
    for (int n = 1; n <= 8; ++n)
        AppendRow(*tipgrup, {{"N", std::to_string(n)},
                             {"GRUPO", "A"},
                             {"NALUM", "45"},
                             {"NOTA", "nota " + std::to_string(n)}});
    auto conex = TDbfTable::Open(Dir + "/conex");
    for (int n = 1; n <= 5; ++n)
        AppendRow(*conex, {{"A", "c" + std::to_string(n)}, {"NOTA", "enlace " + std::to_string(n)}});
}

// The batch, on the tables opened on Fs: in tipos two counts far apart, a
// row deleted and two appended; in tipgrup a count with its note and a row
// appended with one; conex emptied and filled anew. Arm runs right before
// its end.
void RunBatch(const std::string& Dir, TDbfFileSystem& Fs, const std::function<void()>& Arm) {
    std::vector<std::shared_ptr<TDbfTable>> t;
    for (const char* name : BatchTables) t.push_back(TDbfTable::Open(Dir + "/" + name, dbfReadWrite, &Fs));
    for (auto& table : t) table->BeginHold(true);
    TDbfTable& tipos = *t[0];
    TDbfTable& tipgrup = *t[1];
    TDbfTable& conex = *t[2];
    for (uint32_t r : {3u, 52u}) {
        const std::vector<char> row = RecordOf(tipos, r);
        tipos.Update(r, WithText(tipos, row, "NALUM", "90").data(), row.data());
    }
    tipos.Delete(7, RecordOf(tipos, 7).data());
    for (const char* n : {"61", "62"}) {
        std::vector<char> row = Row(tipos, {{"N", n}, {"NOMBRE", "nuevo"}, {"NALUM", "90"}});
        tipos.Append(row.data());
    }
    const std::vector<char> two = RecordOf(tipgrup, 2);
    const TDbfMemoTexts note{{3, "contados de nuevo"}};
    tipgrup.Update(2, WithText(tipgrup, two, "NALUM", "90").data(), two.data(), &note);
    std::vector<char> added = Row(tipgrup, {{"N", "9"}, {"GRUPO", "B"}, {"NALUM", "90"}});
    const TDbfMemoTexts addedNote{{3, std::string(700, 'n')}};
    tipgrup.Append(added.data(), &addedNote);
    conex.Empty();
    for (const char* a : {"x1", "x2", "x3"}) {
        std::vector<char> row = Row(conex, {{"A", a}});
        const TDbfMemoTexts link{{1, std::string("de nuevo ") + a}};
        conex.Append(row.data(), &link);
    }
    Arm();
    TDbfTable::EndHolds({&tipos, &tipgrup, &conex});
}

// The .dbf and .dbt files of the tables, byte for byte.
std::map<std::string, std::string> BatchTableFiles(const std::string& Dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".dbf" || ext == ".dbt")
            files[e.path().filename().string()] = ReadBytes(e.path().string());
    }
    return files;
}

// A batch's journals, under their names or the passing one they are made
// under.
bool IsJournal(const std::string& Name) { return Name.find(".jrn") != std::string::npos; }
std::vector<std::string> JournalsIn(const std::string& Dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir))
        if (IsJournal(e.path().filename().string())) names.push_back(e.path().filename().string());
    return names;
}

void PutFolder(const std::map<std::string, std::string>& Files, const std::string& Dir) {
    for (const auto& [name, bytes] : Files) WriteBytes(Dir + "/" + name, bytes);
}
std::map<std::string, std::string> FolderBytes(const std::string& Dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir))
        files[e.path().filename().string()] = ReadBytes(e.path().string());
    return files;
}

// Every table's rows (memo texts included), the tables opened anew as
// another run of the program opens them, each order checked.
std::string RowsOfTheBatch(const std::string& Dir) {
    std::string rows;
    for (const char* name : BatchTables) {
        auto t = TDbfTable::Open(Dir + "/" + name, dbfReadOnly);
        rows += std::string(name) + ":\n";
        for (const std::string& row : Snapshot(*t)) rows += row + "\n";
        for (const std::string& problem : CheckOrdersAgainstSort(*t)) rows += "order: " + problem + "\n";
    }
    return rows;
}

int JournalRemoval(const std::vector<std::string>& Log) {
    int removal = 0;
    for (size_t i = 0; i < Log.size(); ++i)
        if (IsJournal(Log[i])) removal = int(i) + 1;
    return removal;
}

const TBatchStates& BatchStates() {
    static const TBatchStates states = [] {
        TBatchStates s;
        TTempFolder dir;
        MakeBatchTables(dir.Path());
        s.Before = FolderBytes(dir.Path());
        s.BeforeFiles = BatchTableFiles(dir.Path());
        TStoppingFs fs;
        RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); });
        s.Mutations = fs.Mutations;
        s.Log = fs.Log;
        s.JournalGone = JournalRemoval(fs.Log);
        s.AfterRows = RowsOfTheBatch(dir.Path());
        return s;
    }();
    return states;
}

// What the tables of Dir hold once opened anew: "before" when every file
// is byte for byte as before the batch, "after" when every table's rows are
// as after it; otherwise the rows (and a journal left is named).
std::string BatchOutcome(const std::string& Dir) {
    const std::string rows = RowsOfTheBatch(Dir);
    if (!JournalsIn(Dir).empty()) return "a journal left: " + JournalsIn(Dir).front();
    if (BatchTableFiles(Dir) == BatchStates().BeforeFiles) return "before";
    if (rows == BatchStates().AfterRows) return "after";
    return "neither:\n" + rows;
}

// The batch's end crashed, in this program, at its Cut-th mutation, in Dir
// (the folder before the batch put there first); Fs keeps what its disk
// holds. The tables are closed again.
void CrashBatch(const std::string& Dir, TStoppingFs& Fs, int Cut) {
    PutFolder(BatchStates().Before, Dir);
    Fs.CrashAt(Cut);
    try {
        RunBatch(Dir, Fs, [&] { Fs.Arm(Dir); });
    } catch (const EDBEngineError&) {
    }
}

// The batch's end crashed in Dir at the journal's removal: every table
// written, the journal whole. Gives the folder as it left it.
std::map<std::string, std::string> CrashAtTheJournalsRemoval(const std::string& Dir) {
    TStoppingFs fs;
    CrashBatch(Dir, fs, BatchStates().JournalGone);
    return FolderBytes(Dir);
}

}  // namespace JournalFixture
