// A batch's end stopped at any of its writes (the program killed, or the
// machine stopped) leaves its tables whole at their next opening: each one
// byte for byte as before the batch, or every one as after it.
//
// The file layer below counts every mutation of the batch's end (writes,
// cuts, creations, removals, renames) and stops it at the Nth: a forked
// program kills itself there, a program of the test pauses there, or the
// test's own program crashes there (that mutation and every later one, and
// every sync, raise, as a program that is gone writes nothing more). It
// also keeps what the disk of a machine that stopped may hold: each file as
// it was when the batch's end began or at its last Sync, there or not as
// the folder was then or at its last SyncFolder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include <unistd.h>

#include "DbTestSupport.h"
#include "platform/sys/Files.h"
#include "tests/support/OutsideTools.h"

namespace {

class TStoppingFs : public TNativeFsLayer {
public:
    int Cut = 0;  // 0: never
    std::function<void()> OnStop;
    int Mutations = 0;
    std::vector<std::string> Log;  // the name of each mutation's file
    bool Dead = false;
    // Once dead, the files it refuses (by name; all when not given).
    std::function<bool(const std::string&)> Refused;

    // Counts from now on, and takes the files of Dir as on the disk.
    void Arm(const std::string& Dir) {
        FDir = Dir;
        FArmed = true;
        FDisk.clear();
        for (const auto& e : std::filesystem::directory_iterator(Dir))
            FDisk[e.path().filename().string()] = {true, ReadBytes(e.path().string())};
    }
    // A program whose files fail from the Nth mutation on.
    void CrashAt(int N) {
        Cut = N;
        OnStop = [this] {
            Dead = true;
            Refuse();
        };
    }
    void Mutating(const std::string& Path) {
        if (!FArmed) return;
        if (Refuses(Path)) Refuse();
        Log.push_back(std::filesystem::path(Path).filename().string());
        if (++Mutations == Cut && OnStop) OnStop();
    }
    void Synced(const std::string& Path) {
        if (Refuses(Path)) Refuse();
        if (FArmed && DbfFolderOf(Path) == FDir) FDisk[DbfNameOf(Path)].Bytes = ReadBytes(Path);
    }
    void SyncFolder(const std::string& Folder) override {
        if (Dead) Refuse();
        if (!FArmed || Folder != FDir) return;
        for (auto& [name, disk] : FDisk) disk.There = false;
        for (const auto& e : std::filesystem::directory_iterator(Folder))
            FDisk[e.path().filename().string()].There = true;
    }
    // The folder as a machine that stopped now may find it: the files Lost
    // names as on its disk, the others with every write they took.
    std::map<std::string, std::string> Stopped(const std::function<bool(const std::string&)>& Lost) const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(FDir)) {
            const std::string name = e.path().filename().string();
            if (!Lost(name)) files[name] = ReadBytes(e.path().string());
        }
        for (const auto& [name, disk] : FDisk)
            if (Lost(name) && disk.There) files[name] = disk.Bytes;
        return files;
    }

    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override;
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        Mutating(Path);
        return Wrap(Native().Create(Path));
    }
    void Remove(const std::string& Path) override {
        Mutating(Path);
        Native().Remove(Path);
    }
    void Rename(const std::string& From, const std::string& To) override {
        Mutating(To);
        Native().Rename(From, To);
    }

private:
    bool Refuses(const std::string& Path) const { return Dead && (!Refused || Refused(DbfNameOf(Path))); }
    [[noreturn]] static void Refuse() { throw EDBEngineError(dbeIO, "El programa se ha parado"); }
    std::unique_ptr<TDbfFile> Wrap(std::unique_ptr<TDbfFile> Inner);
    struct TOnDisk {
        bool There = false;
        std::string Bytes;
    };
    std::string FDir;
    bool FArmed = false;
    std::map<std::string, TOnDisk> FDisk;
};

class TStoppingFile : public TForwardingFile {
public:
    TStoppingFile(std::unique_ptr<TDbfFile> Inner, TStoppingFs& Fs)
        : TForwardingFile(std::move(Inner)), FFs(Fs) {}
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        FFs.Mutating(Path());
        TForwardingFile::Write(Offset, Buffer, Count);
    }
    void Truncate(uint64_t Size) override {
        FFs.Mutating(Path());
        TForwardingFile::Truncate(Size);
    }
    void Sync() override { FFs.Synced(Path()); }

private:
    TStoppingFs& FFs;
};

std::unique_ptr<TDbfFile> TStoppingFs::Wrap(std::unique_ptr<TDbfFile> Inner) {
    return std::make_unique<TStoppingFile>(std::move(Inner), *this);
}
std::unique_ptr<TDbfFile> TStoppingFs::Open(const std::string& Path, bool Writable) {
    return Wrap(Native().Open(Path, Writable));
}

// The operating system's files on a share without a lock service: every
// lock is granted.
class TNoLocksFile : public TForwardingFile {
public:
    using TForwardingFile::TForwardingFile;
    bool Lock(int, TDbfLockKind, bool) override { return true; }
};
class TNoLocksFs : public TNativeFsLayer {
public:
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return std::make_unique<TNoLocksFile>(Native().Open(Path, Writable));
    }
};

// --- the batch ---

// Three tables as the organizer's write-back holds them: counts of types,
// the rows of the groups with their notes, and a working table.
const char* const BatchTables[] = {"tipos", "tipgrup", "conex"};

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

std::vector<std::string> JournalsIn(const std::string& Dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir))
        if (e.path().extension() == ".jnl") names.push_back(e.path().filename().string());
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

// The folder before the batch and the tables' rows after it.
struct TBatchStates {
    std::map<std::string, std::string> Before;
    std::map<std::string, std::string> BeforeFiles;  // of the tables
    std::string AfterRows;
    int Mutations = 0;             // of the batch's end
    std::vector<std::string> Log;  // the file of each
    int JournalGone = 0;           // the mutation that removes the journal
};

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
        for (size_t i = 0; i < fs.Log.size(); ++i)
            if (std::filesystem::path(fs.Log[i]).extension() == ".jnl") s.JournalGone = int(i) + 1;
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

}  // namespace

// A batch's end stopped at each of its writes in turn, the program crashed
// there (every later write and sync refused, as a program that is gone
// writes nothing more), the disk holding of each file all it was written
// (the program was killed), or the journal only what was synced (the tables
// all they were written: the machine stopped), or one table only what was
// synced (the rest all): when the tables are opened again, every table is as
// before the batch, or every table as after it. The journal is on the disk,
// whole, before a table is written, and the tables are on the disk before
// the journal goes; killed while the tables were being written, the journal
// puts them back.
TEST(DbfJournal, ABatchStoppedAtAnyWriteOfItsEndIsWholeOrNoneAtTheNextOpening) {
    const TBatchStates& states = BatchStates();
    ASSERT_GT(states.JournalGone, 10) << "the tables are written between the journal and its removal";
    const std::pair<const char*, std::function<bool(const std::string&)>> disks[] = {
        {"killed", [](const std::string&) { return false; }},
        {"the journal as synced", [](const std::string& N) { return N.ends_with(".jnl"); }},
        {"tipos as synced", [](const std::string& N) { return N == "tipos.dbf"; }},
        {"tipgrup as synced", [](const std::string& N) { return N == "tipgrup.dbf" || N == "tipgrup.dbt"; }},
        {"conex as synced", [](const std::string& N) { return N == "conex.dbf" || N == "conex.dbt"; }},
    };
    int putBack = 0;
    std::string previous = "before";
    for (int cut = 1; cut <= states.Mutations; ++cut) {
        TTempFolder dir;
        TStoppingFs fs;
        CrashBatch(dir.Path(), fs, cut);
        for (const auto& [disk, lost] : disks) {
            SCOPED_TRACE("stopped at write " + std::to_string(cut) + " of " +
                         std::to_string(states.Mutations) + " (" + states.Log[size_t(cut - 1)] + "), " +
                         disk);
            TTempFolder after;
            PutFolder(fs.Stopped(lost), after.Path());
            const bool touched = BatchTableFiles(after.Path()) != states.BeforeFiles;
            const std::string outcome = BatchOutcome(after.Path());
            EXPECT_TRUE(outcome == "before" || outcome == "after") << outcome;
            if (disk != disks[0].first) continue;
            EXPECT_TRUE(outcome == previous || previous == "before") << "after, and then before again";
            if (touched && outcome == "before") ++putBack;
            previous = outcome;
        }
    }
    EXPECT_EQ(previous, "after");
    EXPECT_GT(putBack, 10) << "tables the program had begun to write, put back";
}

// The same, a forked program killed at a write of each step of the batch's
// end: in its journal, in each table, at the journal's removal and after
// it; its number then names no process, and the system let go of its locks.
TEST(DbfJournal, ABatchKilledHalfWayIsWholeOrNoneForTheNextProgram) {
    const TBatchStates& states = BatchStates();
    const auto first = [&](const std::string& File) {
        return int(std::find(states.Log.begin(), states.Log.end(), File) - states.Log.begin()) + 1;
    };
    const std::pair<int, const char*> cuts[] = {
        {2, "before"},
        {first("tipos.dbf") + 1, "before"},
        {first("tipgrup.dbt") + 1, "before"},
        {first("conex.dbf") + 2, "before"},
        {states.JournalGone, "before"},
        {states.JournalGone + 1, "after"},
        {0, "after"},
    };
    for (const auto& c : cuts) {
        const int cut = c.first;
        const char* expected = c.second;
        SCOPED_TRACE("killed at write " + std::to_string(cut) + " of " + std::to_string(states.Mutations) +
                     (cut > 0 ? " (" + states.Log[size_t(cut - 1)] + ")" : std::string()));
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TPeer program([&](TPeer&) {
            TStoppingFs fs;
            fs.Cut = cut;
            fs.OnStop = [] { ::raise(SIGKILL); };
            RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); });
        });
        EXPECT_EQ(program.Finish(), cut > 0 ? 128 + SIGKILL : 0);
        EXPECT_EQ(BatchOutcome(dir.Path()), expected);
    }
}

// A batch whose journal cannot be written (at its making, its body or its
// header: a full disk) writes nothing in any table, and says so; what was
// made of the journal goes at the next opening.
TEST(DbfJournal, ABatchWhoseJournalCannotBeWrittenWritesNoTable) {
    const TBatchStates& states = BatchStates();
    for (int cut = 1; cut <= 3; ++cut) {
        SCOPED_TRACE("refused at write " + std::to_string(cut) + " (" + states.Log[size_t(cut - 1)] + ")");
        ASSERT_TRUE(states.Log[size_t(cut - 1)].ends_with(".jnl"));
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TStoppingFs fs;
        fs.CrashAt(cut);
        fs.Refused = [](const std::string& N) { return N.ends_with(".jnl"); };
        const std::string outcome = Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); });
        EXPECT_EQ(outcome,
                  std::to_string(dbeInterrupted) +
                      " No se ha guardado ning\xFAn cambio de este proceso (tablas tipos, tipgrup, "
                      "conex): no se ha podido escribir la copia de lo que iba a cambiar, que permite "
                      "deshacerlo si el programa se interrumpe (El programa se ha parado). Vuelva a "
                      "hacerlo.");
        EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
        EXPECT_EQ(BatchOutcome(dir.Path()), "before");
    }
}

// A batch whose write fails on a table, when a table it wrote before cannot
// be put back either (the share refuses its writes), says so, and keeps its
// journal: once the program has let go of the tables and they can be
// written again, their next opening puts every one back.
TEST(DbfJournal, ATableABatchCouldNotPutBackIsPutBackAtItsNextOpening) {
    const TBatchStates& states = BatchStates();
    TTempFolder dir;
    PutFolder(states.Before, dir.Path());
    TStoppingFs fs;
    fs.CrashAt(int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1);
    fs.Refused = [](const std::string& N) {
        return N == "tipos.dbf" || N == "tipgrup.dbf" || N == "tipgrup.dbt";
    };
    const std::string outcome = Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
    EXPECT_NE(outcome.find("no se ha podido deshacer lo ya escrito en la tabla tipos,"), std::string::npos)
        << outcome;
    EXPECT_EQ(JournalsIn(dir.Path()).size(), 1u);
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A journal that is not whole goes at the next opening, and no table is
// written: the program was killed before its header said it was whole (no
// table was touched yet), or its header reached the disk and a part of its
// body did not (its sum tells).
TEST(DbfJournal, AJournalThatIsNotWholeGoesWithoutATableWritten) {
    const TBatchStates& states = BatchStates();
    ASSERT_EQ(std::filesystem::path(states.Log[0]).extension(), ".jnl");
    for (const bool torn : {false, true}) {
        SCOPED_TRACE(torn ? "its body torn" : "killed before its header");
        TTempFolder dir;
        TStoppingFs fs;
        CrashBatch(dir.Path(), fs, torn ? 4 : 3);  // the first write of a table, or the journal's header
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        ASSERT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
        if (torn) {
            // A byte of the header of tipos (its layout and session) as the
            // journal keeps it.
            const std::string journal = dir / JournalsIn(dir.Path()).front();
            std::string bytes = ReadBytes(journal);
            const size_t at = bytes.find(states.BeforeFiles.at("tipos.dbf").substr(8, 24));
            ASSERT_NE(at, std::string::npos);
            bytes[at + 1] ^= 0x40;
            WriteBytes(journal, bytes);
        }
        TStoppingFs opening;
        opening.Arm(dir.Path());
        TDbfTable::Open(dir / "tipgrup", dbfReadOnly, &opening);
        // One write: the journal removed.
        ASSERT_EQ(opening.Log.size(), 1u);
        EXPECT_TRUE(opening.Log[0].ends_with(".jnl")) << opening.Log[0];
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
        EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
    }
}

// A rollback stopped at any of its writes, by a kill or by a machine that
// stops (the tables holding only what was synced), is done at the next
// opening: every table as before the batch.
TEST(DbfJournal, ARollBackStoppedHalfWayIsDoneAtTheNextOpening) {
    const TBatchStates& states = BatchStates();
    TTempFolder crashed;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(crashed.Path());
    ASSERT_NE(BatchTableFiles(crashed.Path()), states.BeforeFiles);
    int writes = 0;
    {
        TTempFolder probe;
        PutFolder(half, probe.Path());
        TStoppingFs fs;
        fs.Arm(probe.Path());
        TDbfTable::Open(probe / "tipgrup", dbfReadOnly, &fs);
        writes = fs.Mutations;
        EXPECT_EQ(BatchTableFiles(probe.Path()), states.BeforeFiles);
    }
    ASSERT_GT(writes, 5);
    const std::pair<const char*, std::function<bool(const std::string&)>> disks[] = {
        {"killed", [](const std::string&) { return false; }},
        {"the tables as synced",
         [](const std::string& N) { return N.ends_with(".dbf") || N.ends_with(".dbt"); }},
    };
    // Stopped at each write, and right after the last (the journal gone).
    for (int cut = 1; cut <= writes + 1; ++cut) {
        TTempFolder dir;
        PutFolder(half, dir.Path());
        TStoppingFs fs;
        fs.Arm(dir.Path());
        fs.CrashAt(cut);
        Outcome([&] { TDbfTable::Open(dir / "tipgrup", dbfReadOnly, &fs); });
        for (const auto& [disk, lost] : disks) {
            SCOPED_TRACE("stopped at write " + std::to_string(cut) + " of " + std::to_string(writes) + ", " +
                         disk);
            TTempFolder after;
            PutFolder(fs.Stopped(lost), after.Path());
            EXPECT_EQ(BatchOutcome(after.Path()), "before");
        }
    }
}

// The journal of a program that is still writing its batch is left alone
// by another program's opening, even on a share without a lock service
// (the program's number tells that it lives); the batch then ends whole.
TEST(DbfJournal, AJournalOfAProgramStillWritingIsLeftAlone) {
    const TBatchStates& states = BatchStates();
    const int pause =
        int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    ASSERT_LT(pause, states.JournalGone);
    TTempFolder dir;
    PutFolder(states.Before, dir.Path());
    TPeer program([&](TPeer& P) {
        TStoppingFs fs;
        fs.Cut = pause;
        fs.OnStop = [&] {
            P.Say("paused");
            P.Hear();
        };
        RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); });
        P.Say("written");
    });
    ASSERT_EQ(program.Hear(), "paused");
    ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
    const std::map<std::string, std::string> half = FolderBytes(dir.Path());
    ASSERT_NE(BatchTableFiles(dir.Path()), states.BeforeFiles);
    {
        TNoLocksFs noLocks;
        auto t = TDbfTable::Open(dir / "tipos", dbfReadOnly, &noLocks);
    }
    EXPECT_EQ(FolderBytes(dir.Path()), half);
    program.Say("go on");
    EXPECT_EQ(program.Hear(), "written");
    EXPECT_EQ(program.Finish(), 0);
    EXPECT_EQ(BatchOutcome(dir.Path()), "after");
}

// A journal whose writer holds its lock (a program of another machine,
// whose number tells nothing here) is left alone; once the lock is free,
// the next opening puts the tables back.
TEST(DbfJournal, AJournalWhoseWriterHoldsItsLockIsLeftAlone) {
    TTempFolder dir;
    CrashAtTheJournalsRemoval(dir.Path());
    ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
    // No process has that number here.
    const std::string elsewhere = dir / "tipos.dbf.999999999_0badcafe.jnl";
    std::filesystem::rename(dir / JournalsIn(dir.Path()).front(), elsewhere);
    const std::map<std::string, std::string> half = FolderBytes(dir.Path());
    {
        auto writer = TDbfFileSystem::Native().Open(elsewhere, true);
        ASSERT_TRUE(
            writer->Lock(1, dbfLockExclusive, false));  // the write slot, as a table's writer holds it
        TDbfTable::Open(dir / "tipos", dbfReadOnly);
        EXPECT_EQ(FolderBytes(dir.Path()), half);
    }
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A journal whose number another process of this machine took after its
// writer was killed (a number the system gives again) is put back at the
// next opening, on a share with locks and on one without; the journal of
// a living writer is left alone (above).
TEST(DbfJournal, AJournalWhoseNumberAnotherProcessTookIsPutBack) {
    TPeer other([](TPeer& P) {
        P.Say(std::to_string(::getpid()));
        P.Hear();
    });
    const std::string pid = other.Hear();
    TNoLocksFs noLocks;
    for (TDbfFileSystem* fs : {&TDbfFileSystem::Native(), static_cast<TDbfFileSystem*>(&noLocks)}) {
        SCOPED_TRACE(fs == &noLocks ? "a share without locks" : "a share with locks");
        TTempFolder dir;
        CrashAtTheJournalsRemoval(dir.Path());
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        std::filesystem::rename(dir / JournalsIn(dir.Path()).front(),
                                dir / ("tipos.dbf." + pid + "_0badcafe.jnl"));
        TDbfTable::Open(dir / "tipos", dbfReadOnly, fs);
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
        EXPECT_EQ(BatchTableFiles(dir.Path()), BatchStates().BeforeFiles);
    }
    other.Say("done");
    EXPECT_EQ(other.Finish(), 0);
}

// A journal one of whose tables another program of ours is writing is left
// for later, and the opening is refused as busy, naming that table, with
// nothing written; once that program has let go, the opening puts every
// table back.
TEST(DbfJournal, AnOpeningWhoseJournalsTableAnotherProgramWritesIsBusy) {
    TTempFolder dir;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(dir.Path());
    TPeer writer([&](TPeer& P) {
        // The journal's program (this test's) lives: its journal is left alone here.
        auto t = TDbfTable::Open(dir / "tipgrup");
        t->Reserve();
        P.Say("writing");
        P.Hear();
    });
    ASSERT_EQ(writer.Hear(), "writing");
    const std::string outcome = Outcome([&] { TDbfTable::Open(dir / "tipos", dbfReadOnly); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeBusy)) << outcome;
    EXPECT_NE(outcome.find("otro programa escribe la tabla tipgrup"), std::string::npos) << outcome;
    EXPECT_EQ(FolderBytes(dir.Path()), half);
    writer.Say("done");
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A table of a hot journal that is no longer the file the batch wrote is not
// put back, the others are: one another program of ours wrote since (its
// row kept), another copy of the table put in its place (its own table id
// in the header), one made anew with other fields.
TEST(DbfJournal, ATableChangedSinceIsNotPutBack) {
    const TBatchStates& states = BatchStates();
    const std::pair<const char*, std::function<void(const std::string&)>> changes[] = {
        {"written by another program of ours",
         [](const std::string& Dir) {
             TPeer other([&](TPeer& P) {
                 auto t = TDbfTable::Open(Dir + "/tipos");  // the journal's program lives
                 AppendRow(*t, {{"N", "70"}, {"NOMBRE", "suyo"}});
                 P.Say("written");
             });
             EXPECT_EQ(other.Hear(), "written");
             EXPECT_EQ(other.Finish(), 0);
         }},
        {"another copy put in its place",
         [](const std::string& Dir) {
             std::string bytes = ReadBytes(Dir + "/tipos.dbf");
             bytes[16] = char(bytes[16] ^ 1);
             WriteBytes(Dir + "/tipos.dbf", bytes);
         }},
        {"made anew with other fields",
         [](const std::string& Dir) {
             TDbfTable::Create(Dir + "/tipos", {{"N", 'N', 4, 0}}, {});
         }},
    };
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        TTempFolder dir;
        CrashAtTheJournalsRemoval(dir.Path());
        make(dir.Path());
        const std::string tipos = ReadBytes(dir / "tipos.dbf");
        RowsOfTheBatch(dir.Path());
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
        EXPECT_EQ(ReadBytes(dir / "tipos.dbf"), tipos);
        for (const char* file : {"tipgrup.dbf", "tipgrup.dbt", "conex.dbf", "conex.dbt"})
            EXPECT_EQ(ReadBytes(dir / file), states.BeforeFiles.at(file)) << file;
    }
}

// Another dBase program, which knows nothing of our journal, writes a table
// the killed batch left half done, before our next opening: what it wrote
// survives the rollback. A table where it wrote over the batch's writes (a
// row of a run, the memos past the end the batch wrote to, the rows
// appended) is left as it left it, the batch's writes in it kept; a table
// where it wrote beside them is put back around its row; the other tables
// are put back.
TEST(DbfJournal, AnotherProgramsChangeAfterTheKillSurvivesTheRollBack) {
    const TBatchStates& states = BatchStates();
    const int tipgrupWritten =
        int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    const std::pair<const char*, int> kills[] = {{"killed before tipgrup was written", tipgrupWritten},
                                                 {"killed at the journal's removal", states.JournalGone}};
    struct TCase {
        const char* Table;
        std::vector<std::string> Steps;
        const char* Row;  // as the tables, opened anew, show it
        bool PutBack;     // the table put back around it
    };
    const TCase cases[] = {
        {"tipos", {"update:3:NALUM=77"}, "3:3|tipo 3|77", false},
        {"tipos", {"update:30:NOMBRE=suyo"}, "30:30|suyo|30", true},
        {"tipos", {"append:N=70,NOMBRE=suyo"}, ":70|suyo|", false},
        {"tipgrup", {"update:5:NOTA=suya"}, "5:5|A|45|suya", false},
    };
    for (const char* writer : OtherWriters) {
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        for (const auto& [kill, cut] : kills)
            for (const TCase& c : cases) {
                // tipgrup is not written yet: the batch's memos are not there.
                if (std::string(c.Table) == "tipgrup" && cut == tipgrupWritten) continue;
                SCOPED_TRACE(std::string(writer) + ", " + kill + ", " + c.Steps.front() + " in " + c.Table);
                TTempFolder dir;
                TStoppingFs fs;
                CrashBatch(dir.Path(), fs, cut);
                ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
                const std::string batchs = ReadBytes(dir / (std::string(c.Table) + ".dbf"));
                OtherWriterWritesNow(writer, dir / (std::string(c.Table) + ".dbf"), c.Steps);
                const std::string rows = RowsOfTheBatch(dir.Path());
                EXPECT_TRUE(JournalsIn(dir.Path()).empty());
                EXPECT_NE(rows.find(c.Row), std::string::npos) << rows;
                EXPECT_EQ(rows.find("order:"), std::string::npos) << rows;
                for (const char* table : BatchTables) {
                    if (table == std::string(c.Table)) continue;
                    const std::string name = std::string(table) + ".dbf";
                    EXPECT_EQ(ReadBytes(dir / name), states.BeforeFiles.at(name)) << name;
                }
                // tipos as the batch left it shows its second row appended.
                if (std::string(c.Table) == "tipos") {
                    EXPECT_EQ(rows.find("62|nuevo|90") != std::string::npos, !c.PutBack) << rows;
                }
                if (c.PutBack) {
                    EXPECT_NE(ReadBytes(dir / (std::string(c.Table) + ".dbf")), batchs);
                }
            }
    }
}

// What a batch's end makes or cuts goes, or comes back, when it is put back:
// the memo file of a table that had none yet (it had no rows), and the
// records past the count a table's file held (no rows: another program
// dropped them by lowering the count) where the file is cut after the rows
// the batch appends. Put back by the next opening (the program stopped once
// every table was written) or by the batch itself (the write of its rows
// refused).
TEST(DbfJournal, WhatABatchMadeOrCutIsPutBack) {
    TTempFolder made;
    TDbfTable::Create(made / "t", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}}, {});
    std::filesystem::remove(made / "t.dbt");
    TTempFolder cut;
    TDbfTable::Create(cut / "t", {{"N", 'N', 4, 0}}, {});
    {
        auto t = TDbfTable::Open(cut / "t");
        for (int n = 1; n <= 5; ++n) AppendRow(*t, {{"N", std::to_string(n)}});
    }
    std::string counted = ReadBytes(cut / "t.dbf");
    counted[4] = 3;
    WriteBytes(cut / "t.dbf", counted);
    for (const TTempFolder* before : {&made, &cut}) {
        const bool memo = before == &made;
        const std::map<std::string, std::string> files = FolderBytes(before->Path());
        const auto run = [&](const TTempFolder& At, TStoppingFs& Fs) {
            PutFolder(files, At.Path());
            Outcome([&] {
                auto t = TDbfTable::Open(At / "t", dbfReadWrite, &Fs);
                t->BeginHold(true);
                std::vector<char> row = Row(*t, {{"N", "9"}});
                const TDbfMemoTexts note{{1, "la primera"}};
                t->Append(row.data(), memo ? &note : nullptr);
                Fs.Arm(At.Path());
                t->EndHold();
            });
        };
        TStoppingFs written;
        {
            TTempFolder probe;
            run(probe, written);
        }
        int removal = 0, rows = 0;
        for (size_t w = 0, dbf = 0; w < written.Log.size(); ++w) {
            if (written.Log[w].ends_with(".jnl")) removal = int(w) + 1;
            if (written.Log[w] == "t.dbf" && ++dbf == 2) rows = int(w) + 1;  // after the session's header
        }
        for (const bool stopped : {true, false}) {
            SCOPED_TRACE(std::string(memo ? "its memo file made" : "records past the count cut") +
                         (stopped ? ", stopped at the journal's removal" : ", the rows' write refused"));
            TTempFolder at;
            TStoppingFs fs;
            if (stopped) {
                fs.CrashAt(removal);
            } else {
                fs.CrashAt(rows);
                fs.Refused = [](const std::string&) { return false; };
            }
            run(at, fs);
            EXPECT_EQ(JournalsIn(at.Path()).size(), stopped ? 1u : 0u);
            if (memo) {
                EXPECT_EQ(FileExists(at / "t.dbt"), stopped) << "made before the journal goes";
            }
            auto t = TDbfTable::Open(at / "t", dbfReadOnly);
            EXPECT_EQ(ReadBytes(at / "t.dbf"), files.at("t.dbf"));
            EXPECT_FALSE(FileExists(at / "t.dbt"));
        }
    }
}

// A batch that changes a few rows of a large table journals those rows'
// runs, not the table.
TEST(DbfJournal, ABatchOfAFewRowsOfALargeTableJournalsTheirRuns) {
    TTempFolder dir;
    TDbfTable::Create(dir / "alum", {{"N", 'N', 6, 0}, {"NOMBRE", 'C', 40, 0}, {"GRUPO", 'C', 2, 0}},
                      {{"N", "N"}});
    {
        auto t = TDbfTable::Open(dir / "alum");
        t->BeginHold(true);
        for (int n = 1; n <= 3000; ++n) {
            std::vector<char> row =
                Row(*t, {{"N", std::to_string(n)}, {"NOMBRE", "alumno " + std::to_string(n)}});
            t->Append(row.data());
        }
        t->EndHold();
    }
    TStoppingFs fs;
    uintmax_t journal = 0;
    fs.OnStop = [&] { journal = std::filesystem::file_size(dir / JournalsIn(dir.Path()).front()); };
    fs.Cut = 4;  // the first write of the table: the journal is whole
    auto t = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
    t->BeginHold(true);
    for (uint32_t r : {10u, 2900u}) {
        const std::vector<char> row = RecordOf(*t, r);
        t->Update(r, WithText(*t, row, "GRUPO", "B").data(), row.data());
    }
    std::vector<char> added = Row(*t, {{"N", "3001"}});
    t->Append(added.data());
    fs.Arm(dir.Path());
    t->EndHold();
    EXPECT_EQ(fs.Log[size_t(fs.Cut - 1)], "alum.dbf");
    EXPECT_GT(std::filesystem::file_size(dir / "alum.dbf"), 100000u);
    EXPECT_GT(journal, 0u);
    EXPECT_LT(journal, 1024u);
}
