#pragma once
// The machine's files with failures the test puts in: one move or removal
// that fails (a file in use, a full disk), a file made on a full disk, a
// machine that stops (every change from one on never happens, as when the
// process is killed there), a process that is killed at a change, and
// folders that answer "not writable" whoever runs the test.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbfFile.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"

class TFaultyFiles : public TDbfFileSystem {
public:
    // The FailRename-th rename fails, alone (0: none); so does the FailRemove-th removal.
    int FailRename = 0;
    int FailRemove = 0;
    // The FullRename-th rename fails as the machine's own does on a full
    // disk, in the engine's words (0: none).
    int FullRename = 0;
    // The process ends at once, as a killed one does, instead of the
    // KillAt-th change (0: never). Only for a child process of the test.
    int KillAt = 0;
    // From the StopAt-th change on (creates, removes, renames, writes), none happens (0: never).
    int StopAt = 0;
    // Machine paths that are not writable.
    std::set<std::string> ReadOnly;
    // A file of this name is made on a full disk: it is there, empty, and
    // every write to it fails as the machine's own do then (it is written
    // through /dev/full).
    std::string Full;

    int Renames = 0, Removes = 0, Changes = 0;
    // Every change asked for, in order: what and the path.
    std::vector<std::string> Log;
    bool Stopped() const { return StopAt && Changes >= StopAt; }

    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return std::make_unique<TFile>(Native().Open(Path, Writable), *this);
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        Change("create", Path);
        if (!Full.empty() && DbfNameOf(Path) == Full) return OnAFullDisk(Path);
        return std::make_unique<TFile>(Native().Create(Path), *this);
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        Change("create", Path);
        if (!Full.empty() && DbfNameOf(Path) == Full && !Exists(Path)) return OnAFullDisk(Path);
        auto f = Native().CreateNew(Path);
        return f ? std::make_unique<TFile>(std::move(f), *this) : nullptr;
    }
    bool Exists(const std::string& Path) override { return Native().Exists(Path); }
    bool IsWritable(const std::string& Path) override {
        return !ReadOnly.count(Path) && Native().IsWritable(Path);
    }
    void Remove(const std::string& Path) override {
        Change("remove", Path);
        if (++Removes == FailRemove) throw EDatabaseError("Cannot delete " + Path + ": injected failure");
        Native().Remove(Path);
    }
    void Rename(const std::string& From, const std::string& To) override {
        Renaming(From);
        Native().Rename(From, To);
    }
    bool RenameNew(const std::string& From, const std::string& To) override {
        Renaming(From);
        return Native().RenameNew(From, To);
    }
    std::vector<std::string> List(const std::string& Folder) override { return Native().List(Folder); }

    // A rename of From asked for: counted, and failed when told.
    void Renaming(const std::string& From) {
        Change("rename", From);
        if (++Renames == FailRename) throw EDatabaseError("Cannot rename " + From + ": injected failure");
        if (Renames == FullRename)
            throw EDBEngineError(dbeIO, "No se puede cambiar el nombre del fichero " + DbfShownPath(From) +
                                            ": " + SystemErrorText(ENOSPC));
    }
    void Change(const char* What, const std::string& Path) {
        ++Changes;
        if (Changes == KillAt) ::_exit(9);
        Log.push_back(std::string(What) + " " + Path);
        if (Stopped()) throw EDatabaseError(std::string("Stopped before ") + What + " " + Path);
    }

private:
    // The file Path made on a full disk: opened through a link, named as
    // the file; the link then gives way to the empty file a full disk leaves.
    std::unique_ptr<TDbfFile> OnAFullDisk(const std::string& Path) {
        std::error_code ec;
        std::filesystem::remove(Path, ec);
        std::filesystem::create_symlink("/dev/full", Path);
        auto f = Native().Create(Path);
        std::filesystem::remove(Path);
        Native().Create(Path);
        return std::make_unique<TFile>(std::move(f), *this);
    }

    class TFile : public TDbfFile {
    public:
        TFile(std::unique_ptr<TDbfFile> Inner, TFaultyFiles& Fs) : FInner(std::move(Inner)), FFs(Fs) {}
        size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
            return FInner->Read(Offset, Buffer, Count);
        }
        void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
            FFs.Change("write", FInner->Path());
            FInner->Write(Offset, Buffer, Count);
        }
        uint64_t Size() override { return FInner->Size(); }
        void Truncate(uint64_t Size) override {
            FFs.Change("truncate", FInner->Path());
            FInner->Truncate(Size);
        }
        const std::string& Path() const override { return FInner->Path(); }
        bool Lock(int Slot, TDbfLockKind Kind) override { return FInner->Lock(Slot, Kind); }
        bool LocksServed() override { return FInner->LocksServed(); }
        uint64_t Modified() override { return FInner->Modified(); }
        bool Replaced() override { return FInner->Replaced(); }

    private:
        std::unique_ptr<TDbfFile> FInner;
        TFaultyFiles& FFs;
    };
};

// The files above, where Hook runs once right before a file is made or
// renamed into a path Es takes (that path given): another program's file
// lands there in the moment before, and the change goes on as it was asked.
class TAntesDeOcupar : public TFaultyFiles {
public:
    std::function<bool(const std::string& Path)> Es;
    std::function<void(const std::string& Path)> Hook;
    // Es takes the path Path alone.
    void En(const std::string& Path) {
        Es = [Path](const std::string& P) { return P == Path; };
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        Antes(Path);
        return TFaultyFiles::Create(Path);
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        Antes(Path);
        return TFaultyFiles::CreateNew(Path);
    }
    void Rename(const std::string& From, const std::string& To) override {
        Antes(To);
        TFaultyFiles::Rename(From, To);
    }
    bool RenameNew(const std::string& From, const std::string& To) override {
        Antes(To);
        return TFaultyFiles::RenameNew(From, To);
    }

private:
    void Antes(const std::string& Path) {
        if (Hook && Es(Path)) std::exchange(Hook, nullptr)(Path);
    }
};
