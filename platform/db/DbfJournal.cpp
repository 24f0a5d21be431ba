// Batches' journals: what a batch's end writes over, kept on the disk
// beside its tables while it writes them, so that a program killed between
// two of its writes (or a machine that stops) leaves the tables whole at the
// next opening (see DbfTableState.h and DbfPutBack.h).
//
// The journal of a batch is one file, "<first table>.dbf.<process>.jrn"
// (ProcessFileTag: two programs never write one), in the folder of its
// tables: a batch over tables of two folders is refused. Its body names each
// table's files by their names in that folder and keeps, for each, what
// TDbfTableState::KeepUndo keeps: each file's size and the regions the end
// writes, as they were, the sums of what the batch leaves there, and the
// sum of each record it writes. Its header says who wrote it (the machine's
// boot, the namespace of process numbers, the number and the moment the
// process started), the body's length and sum, and its own sum.
//
// The end writes the journal whole under a passing name ("….jrn.new"),
// having taken its lock first, makes it reach the disk, and only then
// renames it to its name and makes the folder reach the disk: a journal is
// seen only once it is whole and its lock is held, and a journal under its
// name that is not whole was damaged since (or made by hand), never left
// unfinished. Then the tables are written, each reaching the disk; then the
// journal goes, and its going reaches the disk before the tables are
// written again. The writer holds the journal's write lock until then. On a
// folder whose server serves no locks, the writer also counts a beat in the
// journal's header while it lives (TBeat), and before each table it writes
// it makes sure the journal is still its own: another machine that took it
// for a killed writer's and put the tables back stops the batch.
//
// Any file can be put in a folder, by a careless program or a hostile user:
// a journal is read as outside input. It acts only on the tables it names
// by bare names in its own folder (a .dbf, and its .dbt), every region and
// size bounded by the table as the batch found it (MaxTableFile), and a
// journal that fails a check acts on nothing, stays where it is, and is
// named to the user with what to do (TakeNotices). Older versions wrote
// "<first table>.dbf.<process>.jnl" directly under its name, its header
// last: such a journal that is not whole was never finished and goes; one
// that is whole is checked and put back as this version's journals are.
//
// Whether a journal is hot (its writer gone, its batch half written) is
// decided in one routine (WriterOf), from the journal as it is now: its
// write lock granted by a lock service says its writer is gone, held says
// it lives; where no lock service answers, the writer is judged by its
// process where its number means here what it meant to it (this machine,
// this namespace of numbers), else by its beat: one that does not move
// over JournalBeatWait is gone. An older journal, which has no beat, whose
// writer cannot be judged so is left alone, and the user is told. Two
// openings over one journal take turns (its put-back lock, waited for as
// every lock is): the second finds it gone.
//
// A hot journal that names the table being opened is put back, before the
// table is read, under each table's write lock and its read lock taken
// exclusive, a record at a time where the file still holds the batch's
// bytes (PutBackWhereOurs): another dBase program knows nothing of the
// journal and may have written a half-written table before this opening;
// what it wrote over the batch's writes is left as it left it, and so is
// what runs to the end when it added rows or memos there (the count with
// it); a table the batch emptied gets its rows back before the rows that
// program added since, where its memo file holds nothing of that program's.
// A table another file took the place of, or whose fields changed, is left
// as it is. Each file put back reaches the disk, and then the journal goes.
// Whatever was left half written is named, table and rows, to the user,
// through the folder's opening (TakeNotices), as is a journal that cannot be
// put back from here (its tables cannot be written). Killed during a put
// back, the next opening does it again. A put back whose write fails stops
// the opening, naming the journal; it is done again at the next one.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"

using namespace DbfParts;

namespace {

constexpr char JournalMagic[8] = {'Z', 'D', 'B', 'J', 'O', 'U', 'R', 'N'};
constexpr uint32_t JournalVersion = 3;
constexpr const char* JournalExt = ".jrn";
constexpr const char* PassingExt = ".new";
// Older versions' journals: their header of 32 bytes (the magic, the
// version, the body's sum and length, the writer's ProcessIdentity).
constexpr uint32_t OlderVersion = 2;
constexpr const char* OlderExt = ".jnl";
constexpr size_t OlderHead = 32;

// This version's header: the magic, the version, the body's sum and
// length, the writer's ProcessIdentity (as older versions kept it), the
// machine's boot (36 characters), the namespace of process numbers, the
// process number, its start, the header's sum of the bytes before the
// beat, and the beat. The body follows it.
constexpr size_t HeadBoot = 32, HeadBootLength = 40;
constexpr size_t HeadNamespace = 72, HeadPid = 80, HeadStart = 88, HeadSum = 96, HeadBeat = 104;
constexpr size_t JournalHead = 128;

// The writer holds the write lock of its journal while the journal lives;
// an opening that would put it back holds its put-back lock meanwhile.
constexpr int WriterSlot = WriteSlot;
constexpr int PutBackSlot = 2;

// The writer's beat, where no lock service tells that it lives: counted
// every JournalBeatPeriod milliseconds; a beat that does not move over
// JournalBeatWait says the writer is gone.
constexpr uint32_t JournalBeatPeriod = 500;
constexpr uint32_t JournalBeatWait = 3000;

uint64_t Get64(const uint8_t* P) { return uint64_t(DbfGet32(P)) | uint64_t(DbfGet32(P + 4)) << 32; }
void Put64(uint8_t* P, uint64_t V) {
    DbfPut32(P, uint32_t(V));
    DbfPut32(P + 4, uint32_t(V >> 32));
}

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
    void Sum(const TDbfSum& V) {
        U64(V.Length);
        U32(V.First);
        U32(V.Second);
    }
};

class TBodyIn {
public:
    explicit TBodyIn(const std::string& Bytes) : FBytes(Bytes) {}
    bool Ok() const { return FOk; }
    bool AtEnd() const { return FAt == FBytes.size(); }
    void Fail() { FOk = false; }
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
    TDbfSum Sum() {
        TDbfSum s;
        s.Length = U64();
        s.First = U32();
        s.Second = U32();
        return s;
    }
    // A count of things of at least Each bytes that the rest can hold.
    uint64_t Count(size_t Each) {
        const uint64_t n = U64();
        if (FOk && n > (FBytes.size() - FAt) / Each) FOk = false;
        return FOk ? n : 0;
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

constexpr size_t SumBytes = 16;

void WritePutBack(TBodyOut& Out, const TDbfPutBack& P) {
    Out.U8(uint8_t((P.Kept ? 1 : 0) | (P.Absent ? 2 : 0)));
    Out.U64(P.Size);
    Out.U64(P.Regions.size());
    for (const TDbfRegion& r : P.Regions) {
        Out.U64(r.At);
        Out.U8(uint8_t((r.ToEnd ? 1 : 0) | (r.AnyNow ? 2 : 0) | (r.Emptied ? 4 : 0)));
        Out.Text(r.Before);
        Out.U64(r.Batch.size());
        for (const TDbfSum& b : r.Batch) Out.Sum(b);
        Out.U64(r.Records.size());
        for (const TDbfSum& b : r.Records) Out.Sum(b);
    }
}

TDbfPutBack ReadPutBack(TBodyIn& In, uint32_t Version) {
    TDbfPutBack p;
    const uint8_t flags = In.U8();
    p.Kept = flags & 1;
    p.Absent = flags & 2;
    p.Older = Version < JournalVersion;
    p.Size = In.U64();
    for (uint64_t n = In.Count(17); In.Ok() && n > 0; --n) {
        TDbfRegion r;
        r.At = In.U64();
        const uint8_t kind = In.U8();
        r.ToEnd = kind & 1;
        r.AnyNow = kind & 2;
        r.Emptied = kind & 4;
        r.Before = In.Text();
        for (uint64_t m = In.Count(SumBytes); In.Ok() && m > 0; --m) r.Batch.push_back(In.Sum());
        if (Version >= JournalVersion)
            for (uint64_t m = In.Count(SumBytes); In.Ok() && m > 0; --m) r.Records.push_back(In.Sum());
        p.Regions.push_back(std::move(r));
    }
    return p;
}

// One table as a journal keeps it: its files by their names in the
// journal's folder, and what the batch writes over in each.
struct TJournalTable {
    std::string Dbf, Memo;  // names
    TDbfPutBack DbfUndo, MemoUndo;
};

// A journal as read: its writer and its tables.
struct TJournal {
    uint32_t Version = 0;
    bool Ended = false;  // its writer ended it but could not remove it
    TDbfWriter Writer;
    uint64_t Identity = 0;  // the writer's ProcessIdentity (older versions')
    uint64_t Beat = 0;
    std::vector<TJournalTable> Tables;
};

// What a look at a journal's file finds.
enum class TJournalRead {
    Whole,       // read and checked: Journal holds it
    Unfinished,  // an older version's that its writer never finished
    Damaged,     // whole once (its name says so), its bytes now other
    Refused,     // whole, but it names or bounds what no journal of ours would
};

// --- the checks of what a journal names and bounds ---

// The largest body of a journal, which is read whole: a batch that would
// keep more (the emptying of a table larger than that) is refused.
constexpr uint64_t JournalBodyMost = uint64_t(1) << 30;

// A bare name of a file in the journal's folder, of one of the kinds a
// table has (Ext: "dbf" or "dbt"; a memo file a crash left aside is a
// side file of one).
bool BareName(const std::string& Name, const char* Ext) {
    if (Name.empty() || Name == "." || Name == ".." ||
        Name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return false;
    const std::string lower = LowerCase(Name);
    const std::string ext = std::string(".") + Ext;
    return (lower.size() > ext.size() && lower.ends_with(ext)) || IsSideFile(lower, Ext);
}

// Whether what P puts back is bounded by the file as the batch found it:
// its size within the largest a table's file may have, each region inside
// it, one running to the end reaching it exactly, every step of the batch
// within that bound too. For a .dbf (Length its records' length, Header
// its header's), the header's units inside the header, each run whole
// records, with a sum for each or none.
bool Bounded(const TDbfPutBack& P, uint64_t Header, uint64_t Length) {
    if (!P.Kept) return P.Regions.empty() && !P.Absent;
    if (P.Size > MaxTableFile) return false;
    for (const TDbfRegion& r : P.Regions) {
        if (r.At > P.Size || r.Before.size() > P.Size - r.At) return false;
        if (r.ToEnd && r.At + r.Before.size() != P.Size) return false;
        for (const TDbfSum& b : r.Batch)
            if (b.Length > MaxTableFile) return false;
        if (Length == 0) {
            if (!r.Records.empty()) return false;
            continue;
        }
        if (r.ToEnd) {
            if (r.At < Header || r.Records.size() > 1 ||
                (!r.Records.empty() &&
                 (r.Records.front().Length % Length != 0 || r.Records.front().Length > MaxTableFile)))
                return false;
            continue;
        } else if (r.At >= Header) {
            if ((r.At - Header) % Length != 0 || r.Before.size() % Length != 0 ||
                !(r.Records.empty() || r.Records.size() * Length == r.Before.size()))
                return false;
        } else if (r.At + r.Before.size() > Header || !r.Records.empty()) {
            return false;
        }
        for (const TDbfSum& b : r.Records)
            if (b.Length != Length) return false;
    }
    return true;
}

// The header length and record length of a .dbf as the batch found it:
// what its unit of bytes 8..31 kept. False when it kept none, or lengths no
// table has.
bool FoundLengths(const TDbfPutBack& P, uint64_t& Header, uint64_t& Length) {
    for (const TDbfRegion& r : P.Regions)
        if (!r.ToEnd && r.At == 8 && r.Before.size() >= 4) {
            const auto* b = reinterpret_cast<const uint8_t*>(r.Before.data());
            Header = DbfGet16(b);
            Length = DbfGet16(b + 2);
            return Header >= 33 && Length >= 1 && Header <= P.Size;
        }
    return false;
}

// Why a journal's tables cannot be what a batch of ours wrote ("" when
// they can).
AnsiString WhyRefused(const std::vector<TJournalTable>& Tables) {
    std::set<std::string> names;
    for (const TJournalTable& t : Tables) {
        if (!BareName(t.Dbf, "dbf") || (t.MemoUndo.Kept && !BareName(t.Memo, "dbt")))
            return "nombra un fichero que no es de una tabla de su carpeta";
        if (!names.insert(LowerCase(t.Dbf)).second ||
            (t.MemoUndo.Kept && !names.insert(LowerCase(t.Memo)).second))
            return "nombra dos veces un mismo fichero";
        uint64_t header = 0, length = 0;
        if (!t.DbfUndo.Kept || t.DbfUndo.Absent || !FoundLengths(t.DbfUndo, header, length) ||
            !Bounded(t.DbfUndo, header, length) || !Bounded(t.MemoUndo, 0, 0))
            return "guarda tama\xF1os o lugares que no caben en sus tablas";
    }
    return {};
}

// --- reading a journal ---

bool OlderName(const std::string& Lower) { return Lower.ends_with(OlderExt); }
bool PassingName(const std::string& Lower) { return Lower.ends_with(std::string(JournalExt) + PassingExt); }

// The "<pid>_<8 hex digits>" tag between the last two dots before a
// journal's extension, as ProcessFileTag writes it: the process that wrote
// it (0 for another name, which is no journal of ours).
long TaggedProcess(const std::string& Name) {
    std::string lower = LowerCase(Name);
    if (PassingName(lower)) lower.resize(lower.size() - std::strlen(PassingExt));
    if (!lower.ends_with(JournalExt) && !OlderName(lower)) return 0;
    const std::string rest = lower.substr(0, lower.size() - 4);
    const size_t dot = rest.find_last_of('.');
    if (dot == std::string::npos) return 0;
    const std::string tag = rest.substr(dot + 1);
    const size_t mark = tag.find('_');
    if (mark == std::string::npos || mark == 0 || mark > 9 || tag.size() - mark - 1 != 8 ||
        tag.find_first_not_of("0123456789") != mark ||
        tag.find_first_not_of("0123456789abcdef", mark + 1) != std::string::npos)
        return 0;
    return std::strtol(tag.c_str(), nullptr, 10);
}

// Reads the journal in File (Older: under an older version's name).
TJournalRead ReadJournal(TDbfFile& File, bool Older, TJournal& Journal) {
    const uint64_t size = File.Size();
    uint8_t head[JournalHead] = {};
    const size_t got = File.Read(0, head, JournalHead);
    const bool magic = got >= OlderHead && std::memcmp(head, JournalMagic, 8) == 0;
    Journal.Version = magic ? DbfGet32(head + 8) : 0;
    // An older version wrote its header last: one without it, or whose
    // body does not fit it, was never finished.
    const auto notWhole = Older ? TJournalRead::Unfinished : TJournalRead::Damaged;
    if (!magic) return notWhole;
    const size_t headLength = Journal.Version == OlderVersion ? OlderHead : JournalHead;
    if ((Journal.Version != OlderVersion && Journal.Version != JournalVersion) || got < headLength)
        return notWhole;
    Journal.Identity = Get64(head + 24);
    if (Journal.Version == JournalVersion) {
        if (DbfChecksum(head, HeadSum) != DbfGet32(head + HeadSum)) return notWhole;
        const char* boot = reinterpret_cast<const char*>(head + HeadBoot);
        Journal.Writer.Boot.assign(boot, strnlen(boot, HeadBootLength));
        Journal.Writer.Namespace = Get64(head + HeadNamespace);
        Journal.Writer.Pid = Get64(head + HeadPid);
        Journal.Writer.Start = Get64(head + HeadStart);
        Journal.Beat = Get64(head + HeadBeat);
    }
    const uint64_t length = Get64(head + 16);
    if (length > size - headLength || length > JournalBodyMost) return notWhole;
    // Ended by its writer, which could not remove it: nothing to put back.
    if (length == 0 && DbfGet32(head + 12) == 0) {
        Journal.Ended = true;
        return TJournalRead::Whole;
    }
    std::string body(size_t(length), '\0');
    if (File.Read(headLength, body.data(), body.size()) != body.size() ||
        DbfChecksum(body.data(), body.size()) != DbfGet32(head + 12))
        return notWhole;
    TBodyIn in(body);
    for (uint64_t n = in.U32(); in.Ok() && n > 0; --n) {
        TJournalTable t;
        t.Dbf = in.Text();
        t.DbfUndo = ReadPutBack(in, Journal.Version);
        if (in.U8() != 0) {
            t.Memo = in.Text();
            t.MemoUndo = ReadPutBack(in, Journal.Version);
            if (!t.MemoUndo.Kept) in.Fail();
        }
        Journal.Tables.push_back(std::move(t));
    }
    if (!in.Ok() || !in.AtEnd()) return notWhole;
    // An older version named a file of another folder by its whole path:
    // one of its own folder is taken by its name.
    if (Journal.Version == OlderVersion) {
        const std::string folder = DbfFolderOf(File.Path());
        for (TJournalTable& t : Journal.Tables)
            for (std::string* name : {&t.Dbf, &t.Memo})
                if (name->find('/') != std::string::npos && DbfFolderOf(*name) == folder)
                    *name = DbfNameOf(*name);
    }
    return WhyRefused(Journal.Tables).empty() ? TJournalRead::Whole : TJournalRead::Refused;
}

// --- what the openings tell the user ---

std::mutex& NoticesMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::map<std::string, std::vector<AnsiString>>& Notices() {
    static auto* notices = new std::map<std::string, std::vector<AnsiString>>;
    return *notices;
}

void Notice(const std::string& Folder, const AnsiString& Text) {
    std::lock_guard<std::mutex> guard(NoticesMutex());
    std::vector<AnsiString>& texts = Notices()[Normalize(Folder)];
    if (std::find(texts.begin(), texts.end(), Text) == texts.end()) texts.push_back(Text);
}

AnsiString Tables(const std::vector<TJournalTable>& Tables) {
    std::vector<std::string> names;
    for (const TJournalTable& t : Tables) names.push_back(DbfTableName(t.Dbf));
    return (names.size() == 1 ? "la tabla " : "las tablas ") + ListText(names);
}

// --- whether the writer of a journal is gone ---

enum class TWriter { Gone, Lives, CannotTell };

// The beat of the journal at Path, read from the file as the folder holds
// it now (opened anew: a share's client may keep what it read before); -1
// when it is gone or cannot be read.
int64_t BeatNow(TDbfFileSystem& Fs, const std::string& Path) {
    try {
        const auto file = Fs.Open(Path, false);
        uint8_t beat[8];
        if (file->Read(HeadBeat, beat, 8) != 8) return -1;
        return int64_t(Get64(beat) & INT64_MAX);
    } catch (const EDatabaseError&) {
        return -1;
    }
}

// Whether the program that wrote the journal at Path (File, opened for
// writing when the folder may be written; Journal as read, or only its
// name's process for one that could not be read) may still write it.
TWriter WriterOf(TDbfFileSystem& Fs, TDbfFile& File, const std::string& Path, const TJournal& Journal,
                 long NamedPid) {
    if (!File.Lock(WriterSlot, dbfLockExclusive)) return TWriter::Lives;
    if (File.LocksServed()) return TWriter::Gone;
    // No lock service answers: the writer's process, where its number
    // means here what it meant to it.
    if (Journal.Version == JournalVersion) {
        if (WriterHere(Journal.Writer)) {
            // This process's own journal is not being written while it opens a table.
            if (Journal.Writer.Pid == uint64_t(::getpid())) return TWriter::Gone;
            return WriterLives(Journal.Writer) ? TWriter::Lives : TWriter::Gone;
        }
        const int64_t before = BeatNow(Fs, Path);
        Fs.Pause(JournalBeatWait);
        const int64_t after = BeatNow(Fs, Path);
        return before >= 0 && after == before ? TWriter::Gone : TWriter::Lives;
    }
    if (NamedPid == long(::getpid())) return TWriter::Gone;
    if (Journal.Identity != 0 && NamedPid > 0 && ProcessIdentity(NamedPid) == Journal.Identity)
        return TWriter::Lives;
    return TWriter::CannotTell;
}

// Waits after each of LockPauses for the living writer of the journal at
// Path to remove it; dbeBusy, naming the table opened, when it does not.
void WaitForWriter(TDbfFileSystem& Fs, const std::string& Path, const std::string& Opened) {
    for (const uint32_t pause : LockPauses) {
        Fs.Pause(pause);
        if (!Fs.Exists(Path)) return;
    }
    DbfRaise(dbeBusy, "Otro programa est\xE1 guardando un proceso en la tabla " + DbfTableName(Opened) +
                          " en este momento. Vuelva a intentarlo dentro de un momento.");
}

// --- putting back ---

// The opening of Opened waits for a rollback that another program's write
// of Busy keeps from being done now.
[[noreturn]] void RaiseRollBackBusy(const std::string& Opened, const std::string& Busy) {
    DbfRaise(dbeBusy, "La tabla " + DbfTableName(Opened) +
                          " tiene a medias un proceso de un programa que se interrumpi\xF3, y no se puede "
                          "deshacer mientras otro programa escribe la tabla " +
                          DbfTableName(Busy) + ". Vuelva a intentarlo dentro de un momento.");
}

// A table of a journal held for its put back: its files as they are now,
// its .dbf claimed (State.File), and its structure read, to name its rows.
struct THeld {
    const TJournalTable* Table = nullptr;
    std::string Memo;  // path
    std::unique_ptr<TDbfFile> MemoFile;
    TDbfTableState State;
};

// Whether the table held is the one the batch wrote: its header's layout
// with the session's bytes (the table's id among them) and its field list
// as the batch found them, or as it left them. Another copy of the table
// put in its place, a table made anew, fields another program changed and
// a session of ours since all leave other bytes there. Its structure is
// read then, to name its rows.
bool SameTable(THeld& H) {
    for (const TDbfRegion& r : H.Table->DbfUndo.Regions) {
        if (r.ToEnd || (r.At != 8 && r.At != 32)) continue;
        if (!HeldAsBeforeOrByTheBatch(H.Table->DbfUndo, r, ReadAt(*H.State.File, r.At, r.Before.size())))
            return false;
    }
    try {
        ReadStructure(H.State, H.State.File->Size());
    } catch (const EDatabaseError&) {
        H.State.Fields.clear();
    }
    return true;
}

// Puts back the tables of the hot journal at Path (Opened: the table whose
// opening found it), each under its claim, names to the user what is left
// half written, and removes the journal. dbeBusy while another program
// writes one of its tables; a put back that cannot be written stops the
// opening, naming the journal.
void RollBack(TDbfFileSystem& Fs, const std::string& Opened, const TJournal& Journal,
              const std::string& Path) {
    const std::string folder = DbfFolderOf(Path);
    std::vector<std::unique_ptr<THeld>> held;
    std::vector<AnsiString> left;
    for (const TJournalTable& t : Journal.Tables) {
        auto h = std::make_unique<THeld>();
        h->Table = &t;
        h->State.Fs = &Fs;
        h->State.Path = folder + "/" + t.Dbf;
        h->Memo = t.MemoUndo.Kept ? folder + "/" + t.Memo : std::string();
        const std::string& dbf = h->State.Path;
        if (!Fs.Exists(dbf)) continue;  // removed since: nothing of it to put back
        try {
            h->State.File = ClaimTable(Fs, dbf);
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode() == dbeInUse) RaiseRollBackBusy(Opened, dbf);
            throw;
        }
        if (!h->State.File) {
            Notice(folder,
                   "La tabla " + DbfTableName(dbf) +
                       " tiene a medias un proceso de un programa que se interrumpi\xF3 (lo guarda el "
                       "fichero " +
                       FromUtf8(DbfNameOf(Path)) +
                       "), y no se puede deshacer porque no se puede escribir en ella: se muestra tal "
                       "como qued\xF3. Para deshacerlo, abra la carpeta donde se pueda escribir.");
            return;
        }
        // No reader takes in half of it.
        if (!LockWithin(Fs, *h->State.File, ReadSlot, dbfLockExclusive)) RaiseRollBackBusy(Opened, dbf);
        held.push_back(std::move(h));
    }
    try {
        for (const auto& h : held) {
            const TJournalTable& t = *h->Table;
            TDbfFile& file = *h->State.File;
            if (!SameTable(*h)) {
                left.push_back(
                    "la tabla " + DbfTableName(h->State.Path) +
                    ", que otro programa ha sustituido o cuyos campos ha cambiado, queda como est\xE1");
                continue;
            }
            const bool memoThere = t.MemoUndo.Kept && Fs.Exists(h->Memo);
            if (memoThere) h->MemoFile = Fs.Open(h->Memo, true);
            const bool memoOurs = !t.MemoUndo.Kept || (memoThere ? HoldsOnlyTheBatch(*h->MemoFile, t.MemoUndo)
                                                                 : t.MemoUndo.Absent);
            uint64_t header = 0, length = 0;
            FoundLengths(t.DbfUndo, header, length);
            const TDbfLeft dbf = PutBackWhereOurs(file, t.DbfUndo, header, size_t(length), false, memoOurs);
            file.Sync();
            TDbfLeft memo;
            if (memoThere && dbf.KeepsMemoFile()) {
                memo.End = true;
            } else if (t.MemoUndo.Absent && memoThere) {
                if (memoOurs) {
                    h->MemoFile.reset();
                    Fs.Remove(h->Memo);
                } else {
                    memo.End = true;
                }
            } else if (memoThere) {
                memo = PutBackWhereOurs(*h->MemoFile, t.MemoUndo, UINT64_MAX, 0, false);
                h->MemoFile->Sync();
            }
            const AnsiString text = LeftText(dbf, memo, header, size_t(length), [&](std::string_view Row) {
                return h->State.RowName(std::string(Row).c_str());
            });
            if (!text.empty()) left.push_back("en la tabla " + DbfTableName(h->State.Path) + ", " + text);
        }
    } catch (const EDatabaseError& e) {
        DbfRaise(dbeIO,
                 "No se ha podido deshacer el proceso que un programa dej\xF3 a medias al interrumpirse en " +
                     Tables(Journal.Tables) + " (lo guarda el fichero " + FromUtf8(DbfNameOf(Path)) + "): " +
                     e.Message() + ". Las tablas pueden haber quedado a medias; vuelva a intentarlo.");
    }
    // Gone while the tables are still held: no program writes them before.
    try {
        Fs.Remove(Path);
        Fs.SyncFolder(folder);
    } catch (const EDatabaseError&) {
        // Put back again by the next opening, which finds nothing to write.
    }
    if (!left.empty()) {
        AnsiString text;
        for (size_t i = 0; i < left.size(); ++i) text += (i == 0 ? "" : "; ") + left[i];
        Notice(folder, "Un programa se interrumpi\xF3 con un proceso a medias en " + Tables(Journal.Tables) +
                           ". Se ha deshecho, salvo lo que otro programa escribi\xF3 despu\xE9s encima, que "
                           "queda como lo dej\xF3 ese programa: " +
                           text + ". Compru\xE9" + (Journal.Tables.size() > 1 ? "belas" : "bela") +
                           " antes de seguir.");
    }
}

// --- the beat ---

}  // namespace

namespace DbfParts {

// The writer's beat: counted in the journal's header every
// JournalBeatPeriod, by a thread of its own, for as long as it lives.
class TDbfJournal::TBeat {
public:
    explicit TBeat(TDbfFile& File) : FFile(File), FThread([this] { Run(); }) {}
    ~TBeat() {
        {
            std::lock_guard<std::mutex> guard(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(FMutex);
        for (uint64_t beat = 1;; ++beat) {
            if (FWake.wait_for(lock, std::chrono::milliseconds(JournalBeatPeriod), [this] { return FStop; }))
                return;
            uint8_t bytes[8];
            Put64(bytes, beat);
            try {
                FFile.Write(HeadBeat, bytes, 8);
            } catch (const EDatabaseError&) {
                // A beat that does not move: another machine may take the
                // batch for a killed one; the writer finds out before its
                // next table.
            }
        }
    }
    TDbfFile& FFile;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

TDbfJournal::TDbfJournal() = default;

TDbfJournal::~TDbfJournal() { FBeat.reset(); }

void TDbfJournal::Write(const std::vector<TDbfTableState*>& Tables) {
    const TDbfTableState& first = *Tables.front();
    const std::string folder = DbfFolderOf(first.Path);
    TBodyOut body;
    body.U32(uint32_t(Tables.size()));
    for (const TDbfTableState* S : Tables) {
        // One journal serves one folder: it names nothing elsewhere.
        if (DbfFolderOf(S->Path) != folder || (S->Undo().Memo.Kept && DbfFolderOf(S->MemoPath) != folder))
            DbfRaise(dbeIO, "sus tablas est\xE1n en carpetas distintas");
        const TDbfUndo& undo = S->Undo();
        body.Text(DbfNameOf(S->Path));
        WritePutBack(body, undo.Dbf);
        body.U8(undo.Memo.Kept ? 1 : 0);
        if (undo.Memo.Kept) {
            body.Text(DbfNameOf(S->MemoPath));
            WritePutBack(body, undo.Memo);
        }
    }
    if (body.Bytes.size() > JournalBodyMost)
        DbfRaise(dbeIO, "lo que cambia es demasiado grande para guardar c\xF3mo deshacerlo");
    uint8_t head[JournalHead] = {};
    std::memcpy(head, JournalMagic, 8);
    DbfPut32(head + 8, JournalVersion);
    DbfPut32(head + 12, DbfChecksum(body.Bytes.data(), body.Bytes.size()));
    Put64(head + 16, body.Bytes.size());
    Put64(head + 24, OwnProcessIdentity());
    const TDbfWriter me = OwnWriter();
    std::memcpy(head + HeadBoot, me.Boot.data(), std::min(me.Boot.size(), HeadBootLength));
    Put64(head + HeadNamespace, me.Namespace);
    Put64(head + HeadPid, me.Pid);
    Put64(head + HeadStart, me.Start);
    DbfPut32(head + HeadSum, DbfChecksum(head, HeadSum));
    FFs = first.Fs;
    FPath = folder + "/" + DbfNameOf(first.Path) + "." + ProcessFileTag() + JournalExt;
    const std::string passing = FPath + PassingExt;
    // Made and locked under a passing name no opening puts back: seen under
    // its name only once it is whole, and its writer holds its lock.
    FFile = FFs->CreateNew(passing);
    if (!FFile) DbfRaise(dbeIO, "ya hay un fichero " + FromUtf8(DbfNameOf(passing)));
    if (!FFile->Lock(WriterSlot, dbfLockExclusive))
        DbfRaise(dbeIO, "otro programa ha tomado el fichero " + FromUtf8(DbfNameOf(passing)));
    FServed = FFile->LocksServed();
    FHead.assign(reinterpret_cast<const char*>(head), HeadSum);
    std::string bytes(reinterpret_cast<const char*>(head), JournalHead);
    bytes += body.Bytes;
    FFile->Write(0, bytes.data(), bytes.size());
    FFile->Sync();
    if (!FServed) FBeat = std::make_unique<TBeat>(*FFile);
    // Its name is this process's; a file another put there is left as it is.
    if (!DbfRenameNew(*FFs, passing, FPath))
        DbfRaise(dbeIO, "ya hay un fichero " + FromUtf8(DbfNameOf(FPath)));
    FVisible = true;
    FFs->SyncFolder(folder);
}

bool TDbfJournal::Taken() {
    if (FServed || !FVisible) return false;
    // The journal its name gives now, whose header is still the one this
    // writer wrote (the file object keeps the name it was made under).
    try {
        const auto now = FFs->Open(FPath, false);
        std::string head(HeadSum, '\0');
        return now->Read(0, head.data(), head.size()) != head.size() || head != FHead;
    } catch (const EDatabaseError&) {
        return true;
    }
}

bool TDbfJournal::Remove() noexcept {
    FBeat.reset();
    if (FPath.empty()) return true;
    bool gone = true;
    try {
        // Under its passing name where the end stopped before its rename.
        FFs->Remove(FVisible ? FPath : FPath + PassingExt);
        // Gone on the disk before the tables take another write (the
        // flush's header and index): a machine that stops later finds no
        // journal to put back tables that moved on.
        try {
            FFs->SyncFolder(DbfFolderOf(FPath));
        } catch (const EDatabaseError&) {
            // A share that cannot say: its server keeps the folder.
        }
    } catch (const EDatabaseError&) {
        // Ended: an opening finds nothing to put back, and removes it.
        try {
            uint8_t head[JournalHead] = {};
            std::memcpy(head, JournalMagic, 8);
            DbfPut32(head + 8, JournalVersion);
            DbfPut32(head + HeadSum, DbfChecksum(head, HeadSum));
            if (FFile) {
                FFile->Write(0, head, JournalHead);
                try {
                    FFile->Sync();
                } catch (const EDatabaseError&) {
                    // Written: an opening here finds it ended.
                }
            } else {
                gone = false;
            }
        } catch (const EDatabaseError&) {
            // Left whole: an opening once this program has let go of its
            // tables puts the batch back in every table that holds nothing
            // but its writes.
            gone = false;
        }
    }
    FFile.reset();
    FPath.clear();
    FVisible = false;
    return gone;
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

void RaiseJournalTaken(const AnsiString& Tables, int Count, bool AllWritten) {
    DbfRaise(
        dbeInterrupted,
        "Este proceso no se ha guardado entero" +
            (Count == 0 ? AnsiString() : AnsiString(Count > 1 ? " (tablas " : " (tabla ") + Tables + ")") +
            ": otro programa lo ha tomado por uno interrumpido mientras se guardaba" +
            (AllWritten ? AnsiString(" y puede haber deshecho parte de lo escrito")
                        : AnsiString(" y ha deshecho lo que ya hab\xED"
                                     "a escrito; no se ha escrito nada m\xE1s")) +
            ". Compruebe las tablas y vuelva a hacerlo.");
}

void RaiseJournalNotRemoved(const AnsiString& Tables, int Count) {
    DbfRaise(
        dbeInterrupted,
        "No se ha guardado ning\xFAn cambio de este proceso" +
            (Count == 0 ? AnsiString() : AnsiString(Count > 1 ? " (tablas " : " (tabla ") + Tables + ")") +
            ": no se ha podido borrar la copia de lo que iba a cambiar, y se deshar\xE1 cuando se "
            "vuelvan a abrir las tablas. Ci\xE9rrelas, vuelva a abrirlas y vuelva a hacerlo.");
}

std::vector<std::string> RollBackJournals(TDbfFileSystem& Fs, const std::string& DbfPath) {
    const std::string folder = DbfFolderOf(DbfPath);
    // The folder as it is now: a journal made in the tick of an earlier
    // listing is seen too.
    std::vector<std::string> names = Fs.Names(folder);
    for (const std::string& name : names) {
        const long pid = TaggedProcess(name);
        if (pid <= 0) continue;
        const std::string lower = LowerCase(name), path = folder + "/" + name;
        std::unique_ptr<TDbfFile> journal;
        bool writable = true;
        try {
            journal = Fs.Open(path, true);
        } catch (const EDatabaseError&) {
            try {
                journal = Fs.Open(path, false);
                writable = false;
            } catch (const EDatabaseError&) {
                continue;  // gone meanwhile
            }
        }
        // Two openings take turns; the second finds it gone.
        if (writable && !LockWithin(Fs, *journal, PutBackSlot, dbfLockExclusive))
            DbfRaise(dbeBusy,
                     "Otro programa est\xE1 deshaciendo el proceso que un programa dej\xF3 a medias en la "
                     "carpeta " +
                         Quoted(folder) + ". Vuelva a intentarlo dentro de un momento.");
        if (journal->Replaced()) continue;
        TJournal j;
        if (PassingName(lower)) {
            // Never finished: no table was touched. Goes once its writer has.
            ReadJournal(*journal, false, j);
            if (writable && WriterOf(Fs, *journal, path, j, pid) == TWriter::Gone) {
                try {
                    Fs.Remove(path);
                } catch (const EDatabaseError&) {
                }
            }
            continue;
        }
        const TJournalRead read = ReadJournal(*journal, OlderName(lower), j);
        const AnsiString shown =
            "En la carpeta " + Quoted(folder) + " hay un fichero " + FromUtf8(name) +
            ", que guarda c\xF3mo deshacer un proceso de este programa si se interrumpe, ";
        if (read == TJournalRead::Damaged || read == TJournalRead::Refused) {
            Notice(folder,
                   shown +
                       (read == TJournalRead::Damaged ? AnsiString("pero est\xE1 da\xF1"
                                                                   "ado")
                                                      : "pero " + WhyRefused(j.Tables)) +
                       ": no se ha hecho nada con \xE9l. Si lo dej\xF3 un programa que se interrumpi\xF3, "
                       "las tablas que escrib\xED"
                       "a pueden haber quedado a medias: compru\xE9"
                       "belas. Cuando no lo necesite, b\xF3rrelo.");
            continue;
        }
        const bool names = std::any_of(j.Tables.begin(), j.Tables.end(), [&](const TJournalTable& T) {
            return folder + "/" + T.Dbf == DbfPath;
        });
        const bool there = std::any_of(j.Tables.begin(), j.Tables.end(), [&](const TJournalTable& T) {
            return Fs.Exists(folder + "/" + T.Dbf);
        });
        // Another table's journal waits for that table's opening.
        if (read == TJournalRead::Whole && !j.Ended && !names && there) continue;
        if (!writable) {
            if (read == TJournalRead::Whole && !j.Ended && names)
                Notice(folder,
                       shown + "y la tabla " + DbfTableName(DbfPath) +
                           " tiene a medias ese proceso, que no se puede deshacer porque no se puede "
                           "escribir en la carpeta: se muestra tal como qued\xF3. Para deshacerlo, abra la "
                           "carpeta donde se pueda escribir.");
            continue;
        }
        const TWriter writer = WriterOf(Fs, *journal, path, j, pid);
        if (writer == TWriter::Lives) {
            // A lock service keeps readers out of the tables it writes
            // (their locks are waited for); on a share without one, the
            // opening waits a while for the journal to go, and otherwise
            // takes the table as being written.
            if (!journal->LocksServed() && read == TJournalRead::Whole && !j.Ended && names)
                WaitForWriter(Fs, path, DbfPath);
            continue;
        }
        if (writer == TWriter::CannotTell) {
            if (read == TJournalRead::Whole && !j.Ended)
                Notice(folder,
                       shown + "y ese proceso ha quedado a medias en " + Tables(j.Tables) +
                           ". La carpeta no atiende bloqueos, y no se puede "
                           "saber si el programa que lo escribe sigue en marcha en otro ordenador: no se "
                           "ha deshecho. Cuando ning\xFAn otro ordenador tenga abierta la carpeta, "
                           "vuelva a abrirla para deshacerlo.");
            continue;
        }
        if (read == TJournalRead::Whole && !j.Ended && !j.Tables.empty()) {
            RollBack(Fs, DbfPath, j, path);
            continue;
        }
        try {
            Fs.Remove(path);
        } catch (const EDatabaseError&) {
            // Another try at the next opening.
        }
    }
    return names;
}

std::vector<AnsiString> TakeNotices(const std::string& Folder) {
    std::lock_guard<std::mutex> guard(NoticesMutex());
    auto it = Notices().find(Normalize(Folder));
    if (it == Notices().end()) return {};
    std::vector<AnsiString> texts = std::move(it->second);
    Notices().erase(it);
    return texts;
}

}  // namespace DbfParts
