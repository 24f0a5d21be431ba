#pragma once
// What the tests of batches' journals share: a file layer that stops a
// batch's end at its Nth mutation and keeps what the disk of a machine that
// stopped may hold, a share without a lock service, and a batch on three
// tables with the states before and after it.
//
// The file layer counts every mutation of the batch's end (writes, cuts,
// creations, removals, renames) and stops it at the Nth: a forked program
// kills itself there, a program of the test pauses there, or the test's own
// program crashes there (that mutation and every later one, and every sync,
// raise, as a program that is gone writes nothing more). It also keeps what
// the disk of a machine that stopped may hold: each file as it was when the
// batch's end began or at its last Sync, there or not as the folder was
// then or at its last SyncFolder.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/db/DbTestSupport.h"

namespace JournalFixture {

class TStoppingFs : public TNativeFsLayer {
public:
    int Cut = 0;  // 0: never
    std::function<void()> OnStop;
    int Mutations = 0;
    std::vector<std::string> Log;  // the name of each mutation's file
    // Each sync once armed, in its order: a file's name, or "folder".
    std::vector<std::string> Syncs;
    bool Dead = false;
    // Once dead, the files it refuses (by name; all when not given).
    std::function<bool(const std::string&)> Refused;
    // On a share whose server serves no locks: every lock granted.
    bool NoLocks = false;
    // The files whose removal the share refuses (by name), the program alive.
    std::function<bool(const std::string&)> RemoveRefused;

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
        if (FArmed) Syncs.push_back(DbfNameOf(Path));
        if (FArmed && DbfFolderOf(Path) == FDir) FDisk[DbfNameOf(Path)].Bytes = ReadBytes(Path);
    }
    void SyncFolder(const std::string& Folder) override {
        if (Dead) Refuse();
        if (!FArmed) return;
        Syncs.push_back(Folder == FDir ? "folder" : Folder);
        if (Folder != FDir) return;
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
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        Mutating(Path);
        auto file = Native().CreateNew(Path);
        return file ? Wrap(std::move(file)) : nullptr;
    }
    void Remove(const std::string& Path) override {
        Mutating(Path);
        if (RemoveRefused && RemoveRefused(DbfNameOf(Path)))
            throw EDBEngineError(dbeIO, "No se puede borrar el fichero");
        Native().Remove(Path);
    }
    void Rename(const std::string& From, const std::string& To) override {
        Mutating(To);
        Native().Rename(From, To);
        Moved(From, To);
    }
    bool RenameNew(const std::string& From, const std::string& To) override {
        Mutating(To);
        if (!Native().RenameNew(From, To)) return false;
        Moved(From, To);
        return true;
    }

private:
    // What reached the disk of a file goes with it to its new name.
    void Moved(const std::string& From, const std::string& To) {
        if (FArmed && DbfFolderOf(To) == FDir) FDisk[DbfNameOf(To)].Bytes = FDisk[DbfNameOf(From)].Bytes;
    }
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
    bool Lock(int Slot, TDbfLockKind Kind) override {
        return FFs.NoLocks || TForwardingFile::Lock(Slot, Kind);
    }
    bool LocksServed() override { return !FFs.NoLocks && TForwardingFile::LocksServed(); }

private:
    TStoppingFs& FFs;
};

inline std::unique_ptr<TDbfFile> TStoppingFs::Wrap(std::unique_ptr<TDbfFile> Inner) {
    return std::make_unique<TStoppingFile>(std::move(Inner), *this);
}
inline std::unique_ptr<TDbfFile> TStoppingFs::Open(const std::string& Path, bool Writable) {
    return Wrap(Native().Open(Path, Writable));
}

// The operating system's files on a share without a lock service: every
// lock is granted.
class TNoLocksFile : public TForwardingFile {
public:
    using TForwardingFile::TForwardingFile;
    bool Lock(int, TDbfLockKind) override { return true; }
    bool LocksServed() override { return false; }
};
class TNoLocksFs : public TNativeFsLayer {
public:
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return std::make_unique<TNoLocksFile>(Native().Open(Path, Writable));
    }
};

// --- the batch ---

// Three tables as the organizer's write-back holds them: counts of types,
// the rows of the groups with their notes, and a working table, made in Dir.
extern const char* const BatchTables[3];
void MakeBatchTables(const std::string& Dir);

// The batch, on the tables opened on Fs: in tipos two counts far apart, a
// row deleted and two appended; in tipgrup a count with its note and a row
// appended with one; conex emptied and filled anew. Arm runs right before
// its end.
void RunBatch(const std::string& Dir, TDbfFileSystem& Fs, const std::function<void()>& Arm);

// The .dbf and .dbt files of the tables, byte for byte.
std::map<std::string, std::string> BatchTableFiles(const std::string& Dir);

// A batch's journals, under their names or the passing one they are made
// under.
bool IsJournal(const std::string& Name);
// The mutation of a batch's end (from 1) that removes its journal: the last
// one on a journal in Log, the file of each; 0 when none is.
int JournalRemoval(const std::vector<std::string>& Log);
std::vector<std::string> JournalsIn(const std::string& Dir);
// The files of a folder, byte for byte, and put back there.
std::map<std::string, std::string> FolderBytes(const std::string& Dir);
void PutFolder(const std::map<std::string, std::string>& Files, const std::string& Dir);

// Every table's rows (memo texts included), the tables opened anew as
// another run of the program opens them, each order checked.
std::string RowsOfTheBatch(const std::string& Dir);

// The folder before the batch and the tables' rows after it.
struct TBatchStates {
    std::map<std::string, std::string> Before;
    std::map<std::string, std::string> BeforeFiles;  // of the tables
    std::string AfterRows;
    int Mutations = 0;             // of the batch's end
    std::vector<std::string> Log;  // the file of each
    int JournalGone = 0;           // the mutation that removes the journal
};

const TBatchStates& BatchStates();

// What the tables of Dir hold once opened anew: "before" when every file
// is byte for byte as before the batch, "after" when every table's rows are
// as after it; otherwise the rows (and a journal left is named).
std::string BatchOutcome(const std::string& Dir);

// The batch's end crashed, in this program, at its Cut-th mutation, in Dir
// (the folder before the batch put there first); Fs keeps what its disk
// holds. The tables are closed again.
void CrashBatch(const std::string& Dir, TStoppingFs& Fs, int Cut);

// The batch's end crashed in Dir at the journal's removal: every table
// written, the journal whole. Gives the folder as it left it.
std::map<std::string, std::string> CrashAtTheJournalsRemoval(const std::string& Dir);

}  // namespace JournalFixture
