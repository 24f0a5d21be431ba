#pragma once
// The file layer under the dBase engine. Every byte the engine reads or writes
// goes through TDbfFileSystem / TDbfFile, so that a test can put a layer of
// its own underneath: one that cuts the writes short at the Nth write
// (crash test) or hands out damaged bytes.
//
// Paths are POSIX paths in UTF-8, as the data-set layer gives them.
// Errors of the operating system become EDatabaseError naming the file.
//
// Locks are the operating system's advisory record locks (fcntl on a byte
// range), which also reach the server of a folder shared over NFS or SMB;
// what the engine locks and when is told in DbfTable.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"

enum TDbfLockKind { dbfUnlock, dbfLockShared, dbfLockExclusive };
constexpr int DbfLockSlots = 4;

// A file as a look at it finds it (TDbfFile::Look).
struct TDbfFileLook {
    uint64_t Size = 0;
    uint64_t Modified = 0;
    bool Replaced = false;
};

class TDbfFile {
public:
    virtual ~TDbfFile() = default;
    // Reads up to Count bytes at Offset; fewer only at the end of the file.
    virtual size_t Read(uint64_t Offset, void* Buffer, size_t Count) = 0;
    // Writes all Count bytes at Offset (growing the file when needed).
    virtual void Write(uint64_t Offset, const void* Buffer, size_t Count) = 0;
    virtual uint64_t Size() = 0;
    virtual void Truncate(uint64_t Size) = 0;
    virtual const std::string& Path() const = 0;
    // Sets this file object's lock on byte Slot (0 .. DbfLockSlots-1) of a
    // range past the end of any table. False, at once, when another holder
    // keeps a lock that conflicts: it never waits (a caller that waits does
    // so between tries, for as long as it allows, LockWithin). Two file
    // objects of one process conflict as two processes do. A shared lock
    // needs the file open for reading, an exclusive one open for writing.
    // Files of other layers (tests, memory) have nobody else: every lock is
    // granted.
    virtual bool Lock(int /*Slot*/, TDbfLockKind /*Kind*/) { return true; }
    // Whether the last lock asked of this file was decided by a lock
    // service: a shared folder whose server has none grants every lock
    // (the tables go on working as they did before there were locks), and
    // a lock granted there tells nothing of another machine's holder.
    virtual bool LocksServed() { return true; }
    // When the file was last modified, in nanoseconds as its file system keeps
    // it; 0 when unknown.
    virtual uint64_t Modified() { return 0; }
    // Size() and Modified() together, in one look at the file where it can.
    virtual std::pair<uint64_t, uint64_t> SizeAndModified() { return {Size(), Modified()}; }
    // True when Path no longer names this file: another program moved it
    // away or deleted it, or put another file in its place. False when it
    // cannot be told.
    virtual bool Replaced() { return false; }
    // Size, Modified and Replaced at once: one look at the path where it
    // can (the file itself is looked at too only when the path names
    // another file or none).
    virtual TDbfFileLook Look() {
        const auto [size, modified] = SizeAndModified();
        return {size, modified, Replaced()};
    }
    // What was written to the file reaches the disk before this returns
    // (fsync): otherwise the system may write it later, in any order, and a
    // machine that stops loses what it had not written yet. Files of other
    // layers (tests, memory) have no disk: nothing to do.
    virtual void Sync() {}
};

// Every mutation counts as one "write" for the crash test: Write, Truncate,
// Create, CreateNew, Remove, Rename and RenameNew.
class TDbfFileSystem {
public:
    virtual ~TDbfFileSystem() = default;
    // Opens an existing file; Writable asks for read/write access.
    virtual std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) = 0;
    // Creates (or truncates) a file for read/write.
    virtual std::unique_ptr<TDbfFile> Create(const std::string& Path) = 0;
    // Creates a file for read/write only where nothing of that name is
    // (O_CREAT|O_EXCL): null when a file is there, made by another program
    // however short a moment before, which is then left as it is.
    virtual std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) = 0;
    virtual bool Exists(const std::string& Path) = 0;
    virtual bool IsWritable(const std::string& Path) = 0;
    // Removing a missing file is no error.
    virtual void Remove(const std::string& Path) = 0;
    // Replaces To when it exists.
    virtual void Rename(const std::string& From, const std::string& To) = 0;
    // Renames From to To only where nothing of the name To is: false, and
    // nothing moved, when something is there, however short a moment
    // before, which is then left as it is. Here a look at To right before
    // the rename; the machine's files refuse in the rename itself where
    // their file system can (see DbfFile.cpp).
    virtual bool RenameNew(const std::string& From, const std::string& To) {
        if (Exists(To)) return false;
        Rename(From, To);
        return true;
    }
    // Names (not paths) of the plain files in Folder; empty for a missing folder.
    virtual std::vector<std::string> List(const std::string& Folder) = 0;
    // Names of every entry of Folder, plain files or not: nothing is asked
    // of each, so it costs less than List.
    virtual std::vector<std::string> Names(const std::string& Folder) { return List(Folder); }
    // Waits a moment before the engine looks again at a file another
    // program is writing (a count of records it does not hold yet, records
    // half moved by a pack): the program's clock sleeps (a test's clock moves
    // on at once); a layer of a test may let the other program's write go on
    // there as well.
    virtual void Pause(uint32_t Milliseconds);
    // The files made and removed in Folder so far are there, or gone, on
    // the disk before this returns (an fsync of the folder), as Sync makes
    // sure of a file's bytes.
    virtual void SyncFolder(const std::string& /*Folder*/) {}

    // The operating system's files.
    static TDbfFileSystem& Native();
};

// Finds the file Name inside Folder without regard to letter case
// ("TIPOS.DBF" finds "tipos.dbf"); gives the path with the name as it exists
// on disk, or "" when there is none. An exact match wins over a case-folded
// one; among these the first in byte order.
std::string DbfFindFile(TDbfFileSystem& Fs, const std::string& Folder, const std::string& Name);
// The file of Folder that DbfFindFile takes for Name though its name is
// another letter case of it ("ALUM.DBF" beside "alum.dbf", on a file system
// that tells them apart), the first in byte order; "" when there is none.
std::string DbfFindOtherCase(TDbfFileSystem& Fs, const std::string& Folder, const std::string& Name);
// Makes the file Path for read/write only where no file of its name is, in
// any letter case: null where one is, however short a moment before, which
// is then left as it is (TDbfFileSystem::CreateNew, then a look for another
// case of the name: the file made here goes again when one is there).
std::unique_ptr<TDbfFile> DbfCreateNew(TDbfFileSystem& Fs, const std::string& Path);
// Renames From to To only where no file of To's name is, in any letter
// case: false where one is, From then left under its name and that file as
// it is (TDbfFileSystem::RenameNew, then a look for another case of the
// name: From goes back when one is there).
bool DbfRenameNew(TDbfFileSystem& Fs, const std::string& From, const std::string& To);

// A file as the user's messages name it (ShownMachinePath: "C:\QTEMP\alumnost.dbf"
// on a drive of its own, "/home/ana/zelmor/datos/alum.dbf" elsewhere), the
// side file the engine writes a file through named as the file it becomes.
AnsiString DbfShownPath(const std::string& Path);

// Splits "a/b/c.dbf" into "a/b" (or "." for a bare name) and "c.dbf".
std::string DbfFolderOf(const std::string& Path);
std::string DbfNameOf(const std::string& Path);
