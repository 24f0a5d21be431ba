// Batches' journals: what a batch's end writes over, kept on the disk
// beside its tables while it writes them, so that a program killed between
// two of its writes (or a machine that stops) leaves the tables whole at the
// next opening (see DbfTableState.h).
//
// The journal of a batch is one file, "<first table>.dbf.<process>.jnl"
// (ProcessFileTag: two programs never write one), in the folder of the first
// of its tables. Its body names each table's files (relative to that folder
// when they lie in it) and keeps, for each, what TDbfTableState::KeepUndo
// keeps: each file's size and the regions the end writes, as they were and
// the sums of what the batch leaves there (the bodies of both files whole
// for an emptying). The end writes the body, makes it reach the disk, then writes
// the header that says the journal is whole (with the body's length and
// sum) and makes that, and the journal's name in the folder, reach the
// disk; only then is a byte of a table written. Once the tables are written
// and on the disk, the journal goes, and its going reaches the disk before
// the tables are written again. The program that writes a journal holds its
// write lock until then.
//
// The header also keeps who wrote it: a sum of this machine's boot and the
// moment its process started (ProcessIdentity), which a process given the
// same number later, or after a restart, does not share. A journal found when
// a table it names is opened (RollBackJournals, before the table is read),
// whose program is gone (its lock is free, and no process of its number lives
// here, or the one that does is not its writer), is hot: each file it names
// is put back as the journal keeps it (below), writing only where the file
// holds other bytes, under each table's write lock and its read lock taken
// exclusive; each file put back reaches the disk, and then the journal goes.
// Killed during that, the next opening does it again. A journal that is not
// whole (the program was killed while it wrote it, before any table was
// touched) just goes.
//
// A table is put back only where it holds nothing but the batch's writes:
// the journal keeps, for each region the end writes (TDbfRegion: the
// header's units, each run, what lies past where the rows are appended, the
// memo file's pointer and what lies past its end), the bytes as they were
// and the sums of those each step of the batch leaves there, and every
// region must hold one or the other. Another dBase program knows nothing of the
// journal, and may have written a half-written table before this opening:
// a row of a run, a row or a memo appended (past what the batch wrote, or
// over it), the count; a program of ours writes its session's bytes in the
// header. Such a table is left whole as that program left it, with what
// the batch wrote in it: putting back the other regions around that
// program's bytes could leave its rows past a count put back, or its memo
// past the end of a file cut, and half a table of the batch is worth less
// than the batch's writes of it whole. The other tables are put back. The
// batch is then half kept (as it is when a batch whose write failed puts
// back a table around another program's write, UndoApplied): the lesser
// evil against losing what another program wrote. What that program wrote
// beside the batch's regions (a row the batch did not write) needs nothing:
// the table is put back around it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"

using namespace DbfParts;

namespace {

constexpr char JournalMagic[8] = {'Z', 'D', 'B', 'J', 'O', 'U', 'R', 'N'};
constexpr uint32_t JournalVersion = 2;
// The header: the magic, the version, the body's sum and length, the
// writer (0: not known, as older journals leave it); the body follows it.
constexpr size_t JournalHead = 32;
constexpr size_t JournalWriterAt = 24;
constexpr const char* JournalExt = ".jnl";
// The journal's writer holds this lock of it while the journal lives.
constexpr int JournalSlot = WriteSlot;

// --- the body, little-endian ---
class TBodyOut {
public:
    std::string Bytes;
    void U8(uint8_t V) { Bytes.push_back(char(V)); }
    void U32(uint32_t V) {
        uint8_t b[4];
        DbfPut32(b, V);
        Bytes.append(reinterpret_cast<const char*>(b), 4);
    }
    void U64(uint64_t V) {
        U32(uint32_t(V));
        U32(uint32_t(V >> 32));
    }
    void Text(const std::string& V) {
        U64(V.size());
        Bytes += V;
    }
};

class TBodyIn {
public:
    explicit TBodyIn(const std::string& Bytes) : FBytes(Bytes) {}
    bool Ok() const { return FOk; }
    bool AtEnd() const { return FAt == FBytes.size(); }
    uint8_t U8() { return Take(1) ? uint8_t(FBytes[FAt - 1]) : 0; }
    uint32_t U32() {
        return Take(4) ? DbfGet32(reinterpret_cast<const uint8_t*>(FBytes.data() + FAt - 4)) : 0;
    }
    uint64_t U64() {
        const uint64_t low = U32();
        return low | uint64_t(U32()) << 32;
    }
    std::string Text() {
        const uint64_t n = U64();
        if (!FOk || n > FBytes.size() - FAt) {
            FOk = false;
            return {};
        }
        FAt += size_t(n);
        return FBytes.substr(FAt - size_t(n), size_t(n));
    }

private:
    bool Take(size_t N) {
        if (FOk && N <= FBytes.size() - FAt) {
            FAt += N;
            return true;
        }
        FOk = false;
        return false;
    }
    const std::string& FBytes;
    size_t FAt = 0;
    bool FOk = true;
};

void WritePutBack(TBodyOut& Out, const TDbfPutBack& P) {
    Out.U8(uint8_t((P.Kept ? 1 : 0) | (P.Absent ? 2 : 0)));
    Out.U64(P.Size);
    Out.U64(P.Regions.size());
    for (const TDbfRegion& r : P.Regions) {
        Out.U64(r.At);
        Out.U8(uint8_t((r.ToEnd ? 1 : 0) | (r.AnyNow ? 2 : 0)));
        Out.Text(r.Before);
        Out.U64(r.Batch.size());
        for (const TDbfSum& b : r.Batch) {
            Out.U64(b.Length);
            Out.U32(b.First);
            Out.U32(b.Second);
        }
    }
}

TDbfPutBack ReadPutBack(TBodyIn& In) {
    TDbfPutBack p;
    const uint8_t flags = In.U8();
    p.Kept = flags & 1;
    p.Absent = flags & 2;
    p.Size = In.U64();
    for (uint64_t n = In.U64(); In.Ok() && n > 0; --n) {
        TDbfRegion r;
        r.At = In.U64();
        const uint8_t kind = In.U8();
        r.ToEnd = kind & 1;
        r.AnyNow = kind & 2;
        r.Before = In.Text();
        for (uint64_t m = In.U64(); In.Ok() && m > 0; --m) {
            TDbfSum b;
            b.Length = In.U64();
            b.First = In.U32();
            b.Second = In.U32();
            r.Batch.push_back(b);
        }
        p.Regions.push_back(std::move(r));
    }
    return p;
}

// A file as the journal names it: by its name in the journal's folder, or
// its whole path when it lies elsewhere.
std::string JournalName(const std::string& Folder, const std::string& Path) {
    return DbfFolderOf(Path) == Folder ? DbfNameOf(Path) : Path;
}
std::string JournalPath(const std::string& Folder, const std::string& Name) {
    return Name.find('/') == std::string::npos ? Folder + "/" + Name : Name;
}

// One table as a journal keeps it.
struct TJournalTable {
    std::string Dbf, Memo;  // paths
    TDbfPutBack DbfUndo, MemoUndo;
};

// The tables of a whole journal; false for one that is not whole.
bool ReadJournal(TDbfFile& File, const std::string& Folder, std::vector<TJournalTable>& Tables) {
    uint8_t head[JournalHead] = {};
    if (File.Read(0, head, JournalHead) != JournalHead || std::memcmp(head, JournalMagic, 8) != 0 ||
        DbfGet32(head + 8) != JournalVersion)
        return false;
    const uint64_t length = uint64_t(DbfGet32(head + 16)) | uint64_t(DbfGet32(head + 20)) << 32;
    if (length > File.Size() - JournalHead) return false;
    std::string body(size_t(length), '\0');
    if (File.Read(JournalHead, body.data(), body.size()) != body.size() ||
        DbfChecksum(body.data(), body.size()) != DbfGet32(head + 12))
        return false;
    TBodyIn in(body);
    for (uint32_t n = in.U32(); in.Ok() && n > 0; --n) {
        TJournalTable t;
        t.Dbf = JournalPath(Folder, in.Text());
        t.DbfUndo = ReadPutBack(in);
        if (in.U8() != 0) {
            t.Memo = JournalPath(Folder, in.Text());
            t.MemoUndo = ReadPutBack(in);
        }
        Tables.push_back(std::move(t));
    }
    return in.Ok() && in.AtEnd();
}

// "<pid>_<8 hex digits>" between the last two dots of a journal's name, as
// ProcessFileTag writes it: the process that wrote it (0 for another name).
long JournalProcess(const std::string& Name) {
    const std::string lower = LowerCase(Name);
    if (!lower.ends_with(JournalExt)) return 0;
    const std::string rest = lower.substr(0, lower.size() - std::strlen(JournalExt));
    const size_t dot = rest.find_last_of('.');
    if (dot == std::string::npos) return 0;
    const std::string tag = rest.substr(dot + 1);
    const size_t mark = tag.find('_');
    if (mark == std::string::npos || mark == 0 || tag.size() - mark - 1 != 8 ||
        tag.find_first_not_of("0123456789") != mark ||
        tag.find_first_not_of("0123456789abcdef", mark + 1) != std::string::npos)
        return 0;
    return std::strtol(tag.c_str(), nullptr, 10);
}

// Whether the process that wrote the journal File, whose name gives Pid,
// may still run here: a process of that number lives and, where the
// journal says who wrote it, it is that one.
bool JournalWriterMayLive(TDbfFile& File, long Pid) {
    uint8_t head[JournalHead] = {};
    if (File.Read(0, head, JournalHead) != JournalHead) return WriterMayLive(Pid, 0);
    const uint64_t wrote =
        uint64_t(DbfGet32(head + JournalWriterAt)) | uint64_t(DbfGet32(head + JournalWriterAt + 4)) << 32;
    return WriterMayLive(Pid, wrote);
}

bool MemoHoldsOnlyTheBatch(TDbfFileSystem& Fs, const TJournalTable& T) {
    const auto memo = Fs.Open(T.Memo, false);
    return HoldsOnlyTheBatch(*memo, T.MemoUndo);
}

// The opening of Opened waits for a rollback that another program's write
// of Busy keeps from being done now.
[[noreturn]] void RaiseRollBackBusy(const std::string& Opened, const std::string& Busy) {
    DbfRaise(dbeBusy, "La tabla " + DbfTableName(Opened) +
                          " tiene a medias un proceso de un programa que se interrumpi\xF3, y no se puede "
                          "deshacer mientras otro programa escribe la tabla " +
                          DbfTableName(Busy) + ". Vuelva a intentarlo dentro de un momento.");
}

// Puts back the tables of the hot journal at Path, each under its claim,
// and removes it; leaves it when a table cannot be written from here.
// dbeBusy while another program writes one.
void RollBack(TDbfFileSystem& Fs, const std::string& Opened, const std::vector<TJournalTable>& Tables,
              const std::string& Path) {
    std::vector<std::pair<const TJournalTable*, std::unique_ptr<TDbfFile>>> held;
    for (const TJournalTable& t : Tables) {
        if (!Fs.Exists(t.Dbf)) continue;  // removed since: nothing of it to put back
        std::unique_ptr<TDbfFile> claim;
        try {
            claim = ClaimTable(Fs, t.Dbf);
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode() == dbeInUse) RaiseRollBackBusy(Opened, t.Dbf);
            throw;
        }
        if (!claim) return;
        // No reader takes in half of it.
        if (!claim->Lock(ReadSlot, dbfLockExclusive, true)) RaiseRollBackBusy(Opened, t.Dbf);
        // Put back only where it holds nothing but the batch's writes: a
        // table another program wrote over them, or added to, since the
        // kill, is left as that program left it, the batch's writes in it
        // kept (the batch half kept: the lesser evil, against losing what
        // that program wrote); the others are put back.
        const bool memoBatchs =
            !t.MemoUndo.Kept || (Fs.Exists(t.Memo) ? MemoHoldsOnlyTheBatch(Fs, t) : t.MemoUndo.Absent);
        if (memoBatchs && HoldsOnlyTheBatch(*claim, t.DbfUndo)) held.emplace_back(&t, std::move(claim));
    }
    for (const auto& [t, dbf] : held) {
        PutBackFile(*dbf, t->DbfUndo);
        dbf->Sync();
        if (t->MemoUndo.Absent) {
            if (Fs.Exists(t->Memo)) Fs.Remove(t->Memo);
        } else if (t->MemoUndo.Kept) {
            const auto memo = Fs.Open(t->Memo, true);
            PutBackFile(*memo, t->MemoUndo);
            memo->Sync();
        }
    }
    // Gone while the tables are still held: no program writes them before.
    try {
        Fs.Remove(Path);
    } catch (const EDatabaseError&) {
        // Put back again by the next opening, which finds nothing to write.
    }
}

}  // namespace

namespace DbfParts {

TDbfJournal::~TDbfJournal() = default;

void TDbfJournal::Write(const std::vector<TDbfTableState*>& Tables) {
    const TDbfTableState& first = *Tables.front();
    const std::string folder = DbfFolderOf(first.Path);
    TBodyOut body;
    body.U32(uint32_t(Tables.size()));
    for (const TDbfTableState* S : Tables) {
        const TDbfUndo& undo = S->Undo();
        body.Text(JournalName(folder, S->Path));
        WritePutBack(body, undo.Dbf);
        body.U8(undo.Memo.Kept ? 1 : 0);
        if (undo.Memo.Kept) {
            body.Text(JournalName(folder, S->MemoPath));
            WritePutBack(body, undo.Memo);
        }
    }
    uint8_t head[JournalHead] = {};
    std::memcpy(head, JournalMagic, 8);
    DbfPut32(head + 8, JournalVersion);
    DbfPut32(head + 12, DbfChecksum(body.Bytes.data(), body.Bytes.size()));
    DbfPut32(head + 16, uint32_t(body.Bytes.size()));
    DbfPut32(head + 20, uint32_t(uint64_t(body.Bytes.size()) >> 32));
    const uint64_t writer = OwnProcessIdentity();
    DbfPut32(head + JournalWriterAt, uint32_t(writer));
    DbfPut32(head + JournalWriterAt + 4, uint32_t(writer >> 32));
    FFs = first.Fs;
    FPath = folder + "/" + DbfNameOf(first.Path) + "." + ProcessFileTag() + JournalExt;
    FFile = FFs->Create(FPath);
    FFile->Lock(JournalSlot, dbfLockExclusive, false);
    // The body on the disk before the header that says it is whole, and
    // both, with the journal's name, before a byte of a table.
    FFile->Write(JournalHead, body.Bytes.data(), body.Bytes.size());
    FFile->Sync();
    FFile->Write(0, head, JournalHead);
    FFile->Sync();
    FFs->SyncFolder(folder);
}

void TDbfJournal::Remove() noexcept {
    if (FPath.empty()) return;
    try {
        FFs->Remove(FPath);
        // Gone on the disk before the tables take another write (the
        // flush's header and index): a machine that stops later finds no
        // journal to put back tables that moved on.
        try {
            FFs->SyncFolder(DbfFolderOf(FPath));
        } catch (const EDatabaseError&) {
            // A share that cannot say: its server keeps the folder.
        }
    } catch (const EDatabaseError&) {
        // Not whole any more, it puts nothing back.
        try {
            const uint8_t none[JournalHead] = {};
            if (FFile) {
                FFile->Write(0, none, JournalHead);
                FFile->Sync();
            }
        } catch (const EDatabaseError&) {
            // Left whole: once this program is gone, an opening puts the
            // batch back in every table that holds nothing but its writes.
        }
    }
    FFile.reset();
    FPath.clear();
}

void RaiseJournalNotWritten(const AnsiString& Tables, int Count, const AnsiString& Error) {
    DbfRaise(
        dbeInterrupted,
        "No se ha guardado ning\xFAn cambio de este proceso" +
            (Count == 0 ? AnsiString() : AnsiString(Count > 1 ? " (tablas " : " (tabla ") + Tables + ")") +
            ": no se ha podido escribir la copia de lo que iba a cambiar, que permite deshacerlo si el "
            "programa se interrumpe (" +
            Error + "). Vuelva a hacerlo.");
}

void RollBackJournals(TDbfFileSystem& Fs, const std::string& DbfPath) {
    const std::string folder = DbfFolderOf(DbfPath);
    for (const std::string& name : FolderNames(Fs, folder)) {
        const long pid = JournalProcess(name);
        if (pid <= 0) continue;
        const std::string path = folder + "/" + name;
        std::unique_ptr<TDbfFile> journal;
        try {
            journal = Fs.Open(path, true);
        } catch (const EDatabaseError&) {
            continue;  // gone meanwhile, or not ours to write
        }
        // Its writer lives (on another machine, where the number tells nothing).
        if (!journal->Lock(JournalSlot, dbfLockExclusive, false)) continue;
        // A journal of a living process of this machine is being written,
        // or its batch is (on a share without locks too); one of this
        // process is not while the lock is free. A number another process
        // took since its writer was killed keeps nothing from being put back.
        if (pid != long(::getpid()) && JournalWriterMayLive(*journal, pid)) continue;
        std::vector<TJournalTable> tables;
        if (ReadJournal(*journal, folder, tables)) {
            const auto names = [&](const TJournalTable& T) { return T.Dbf == DbfPath; };
            const auto there = [&](const TJournalTable& T) { return Fs.Exists(T.Dbf); };
            if (std::none_of(tables.begin(), tables.end(), names) &&
                std::any_of(tables.begin(), tables.end(), there))
                continue;
            RollBack(Fs, DbfPath, tables, path);
            continue;
        }
        try {
            Fs.Remove(path);
        } catch (const EDatabaseError&) {
            // Another try at the next opening.
        }
    }
}

}  // namespace DbfParts
