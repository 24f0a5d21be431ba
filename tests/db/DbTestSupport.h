#pragma once
// Shared pieces of the engine tests: a scratch folder, row helpers and the
// twelve school tables.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbfTable.h"
#include "tests/db/Outcome.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"  // the outside readers
#include "tests/support/Peer.h"          // another program on the same files

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

void WriteBytes(const std::string& Path, const std::string& Bytes);
bool FileExists(const std::string& Path);
// Our clock passes the tick of our last write (two seconds, a FAT stick's),
// as a user's next look comes after it: what another program wrote in that
// tick, keeping the file's time, size and header, is taken in at the next
// look of a reader. The program's clock stands still in these tests
// otherwise.
void OurTickEnds();
// Our clock moves on by MSecs (a part of a tick, or more).
void OurClockMoves(uint32_t MSecs);

// The operating system's files, every call passed on (Names through List):
// a test's layer derives from it and changes only what it is about.
class TNativeFsLayer : public TDbfFileSystem {
public:
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return Native().Open(Path, Writable);
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override { return Native().Create(Path); }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override { return Native().CreateNew(Path); }
    bool Exists(const std::string& Path) override { return Native().Exists(Path); }
    bool IsWritable(const std::string& Path) override { return Native().IsWritable(Path); }
    void Remove(const std::string& Path) override { Native().Remove(Path); }
    void Rename(const std::string& From, const std::string& To) override { Native().Rename(From, To); }
    bool RenameNew(const std::string& From, const std::string& To) override {
        return Native().RenameNew(From, To);
    }
    std::vector<std::string> List(const std::string& Folder) override { return Native().List(Folder); }
};

// A folder that cannot be written (a read-only share, a disc): every file
// opens for reading alone, and one asked for writing is refused, as the
// system refuses it there (the tests run as a user whom file modes do not
// stop).
class TReadOnlyFs : public TNativeFsLayer {
public:
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        if (Writable) throw EDBEngineError(dbeIO, "No se puede abrir el fichero: solo lectura");
        return Native().Open(Path, false);
    }
    bool IsWritable(const std::string&) override { return false; }
};

// A file of a test's layer: every call passed on to the file it wraps; the
// layer's file derives from it and changes only what it is about.
class TForwardingFile : public TDbfFile {
public:
    explicit TForwardingFile(std::unique_ptr<TDbfFile> Inner) : FInner(std::move(Inner)) {}
    size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
        return FInner->Read(Offset, Buffer, Count);
    }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        FInner->Write(Offset, Buffer, Count);
    }
    uint64_t Size() override { return FInner->Size(); }
    void Truncate(uint64_t Size) override { FInner->Truncate(Size); }
    const std::string& Path() const override { return FInner->Path(); }
    bool Lock(int Slot, TDbfLockKind Kind) override { return FInner->Lock(Slot, Kind); }
    bool LocksServed() override { return FInner->LocksServed(); }
    uint64_t Modified() override { return FInner->Modified(); }
    std::pair<uint64_t, uint64_t> SizeAndModified() override { return FInner->SizeAndModified(); }
    bool Replaced() override { return FInner->Replaced(); }
    TDbfFileLook Look() override { return FInner->Look(); }
    void Sync() override { FInner->Sync(); }

private:
    std::unique_ptr<TDbfFile> FInner;
};

// A file of a test's layer whose writes, and cuts, are first shown to
// Check (the file; where the write goes and how many bytes, or the cut's
// new size; whether it is a cut), which throws to refuse them.
class TCheckedFile : public TForwardingFile {
public:
    using TCheck = std::function<void(TDbfFile& File, uint64_t Offset, size_t Count, bool Cut)>;
    TCheckedFile(std::unique_ptr<TDbfFile> Inner, TCheck Check)
        : TForwardingFile(std::move(Inner)), FCheck(std::move(Check)) {}
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        FCheck(*this, Offset, Count, false);
        TForwardingFile::Write(Offset, Buffer, Count);
    }
    void Truncate(uint64_t Size) override {
        FCheck(*this, Size, 0, true);
        TForwardingFile::Truncate(Size);
    }

private:
    TCheck FCheck;
};

// The operating system's files, with a log of the files whose names end in
// Extension: how many were opened, every read (ReadCalls), how many bytes
// each read past the file's first byte took (Reads: for a table, those of
// its records, not its header), and each write past byte 32 (Writes: for a
// table, past its header). RefuseWrites refuses every write to any file, as
// a full disk would.
class TReadLogFs : public TNativeFsLayer {
public:
    explicit TReadLogFs(std::string Extension = ".dbf") : FExtension(std::move(Extension)) {}
    int Opens = 0;
    int ReadCalls = 0;
    std::vector<size_t> Reads;
    std::vector<size_t> Writes;
    bool RefuseWrites = false;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override;

private:
    std::string FExtension;
};

// The operating system's files, where another program's write lands at the
// moment a race puts it: right after a write of ours to a record of a
// table's .dbf (past its header) AfterRecordWrite runs, and right after a
// read of a .dbf's header (a look at the file) AfterHeaderRead does; each
// once, and then it is forgotten, as one write of a program that takes no
// locks.
class TInterposedFs : public TNativeFsLayer {
public:
    // DuringPause runs when the engine waits before it looks again at a file
    // another program is writing (TDbfFileSystem::Pause): that program's
    // write goes on there.
    std::function<void()> AfterRecordWrite, AfterHeaderRead, DuringPause;
    // AfterSizeTaken runs right after the file's size is taken: where an
    // append measures where the records end, right before it writes there.
    std::function<void()> AfterSizeTaken;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override;
    void Pause(uint32_t Milliseconds) override;
};

// A record buffer with the named fields set from texts (memo fields through SetMemo).
std::vector<char> Row(TDbfTable& Table, std::initializer_list<std::pair<const char*, std::string>> Values);
// Record RecNo as the table's view holds it.
std::vector<char> RecordOf(TDbfTable& Table, uint32_t RecNo);
// Row with the text of Field set to Text.
std::vector<char> WithText(TDbfTable& Table, std::vector<char> Row, const char* Field,
                           const std::string& Text);
// The error code an Outcome names (its first word; "ok" when none).
inline std::string Code(const std::string& Outcome) { return Outcome.substr(0, Outcome.find(' ')); }
// Appends such a row; gives its number.
uint32_t AppendRow(TDbfTable& Table, std::initializer_list<std::pair<const char*, std::string>> Values);
// The record numbers a cursor visits from First to the end.
std::vector<uint32_t> Walk(TDbfCursor& Cursor);
// Every visible record in physical order as "recno:field|field|..." (memo texts included).
std::vector<std::string> Snapshot(TDbfTable& Table);
// Each order's records (visible ones) against a sort of the same rows by the
// order's key with ties by record number; gives the problems found.
std::vector<std::string> CheckOrdersAgainstSort(TDbfTable& Table);

// A table as the outside readers' script below prints it: "# Path", then
// each visible row, its fields tab-separated (texts without trailing
// blanks, numbers with four decimals, "null" for a blank number, date or
// logical).
std::string OutsideView(TDbfTable& Table, const std::string& Path);
// What the Python reader Module (dbfread or dbf) makes of the tables, in
// that form; gives its exit status.
int ReadOutside(const std::string& Module, const std::vector<TDbfTable*>& Tables, std::string& Output);

// A field descriptor of another writer's table (Name up to its 11 bytes).
std::string ForeignField(const char* Name, char Type, int Length, int Decimals);
// Another writer's header of a table of Fields fields, its length taking
// Padding bytes after the field list's end mark.
std::string ForeignHeader(uint8_t Version, uint32_t Count, size_t Fields, size_t RecordLength,
                          size_t Padding = 0);

// The twelve school tables as the program creates them.
struct TSchoolTable {
    std::string Name;
    std::vector<TDbfFieldSpec> Fields;
    std::vector<TDbfIndexSpec> Indexes;
};
const std::vector<TSchoolTable>& SchoolTables();
// Rows students of the school's layout, N and EXPED from 1 (E1001 ...),
// NOMBRE "Alumno 01" ...; written in one batch, flushed and closed.
void MakeStudents(const std::string& Path, int Rows, TDbfFileSystem* Fs = nullptr);
