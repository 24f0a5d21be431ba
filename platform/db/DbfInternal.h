#pragma once
// The engine's own parts, shared by its .cpp files (and its tests and fuzz
// targets): the table state behind TDbfTable, the record cache, the in-memory
// orders, and the value codecs of the file formats. Not for the data-set layer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/DbfTable.h"

class TMdxReader;

// --- codecs ---
// Numbers as dBase writes them: ASCII, '.' as the decimal point, whatever the
// locale. Parse gives false for text that is no number (blank included).
bool DbfParseNumber(std::string_view Text, double& Value);
// Fixed notation with Decimals digits; "" when it needs more than Width characters.
std::string DbfFormatNumber(double Value, int Width, int Decimals);
// "YYYYMMDD" <-> day number (days since 30 December 1899); false for a text
// that is no valid date.
bool DbfParseDate(std::string_view Text, double& DayNumber);
bool DbfFormatDate(double DayNumber, std::string& Text);
// The Julian day number dBase keeps in its date keys.
constexpr double DbfJulianOfDayNumber = 2415019.0;

// 8 bytes that compare with memcmp as the doubles compare.
void DbfEncodeOrderedDouble(double Value, uint8_t* Out);
double DbfDecodeOrderedDouble(const uint8_t* In);
// The 12-byte decimal key of numeric .mdx tags: byte 0 is 0x34 plus the
// position of the decimal point from the first digit, byte 1 holds the digit
// count times 4, bit 0x80 for a negative number and the low bits 01, then up
// to 20 digits, two to a byte, most significant first. Zero has no digits
// (34 01). The encoder writes no trailing zero digit; the decoder takes any
// count and either low bits, as other writers (and older files of ours) have
// them.
void DbfEncodeBcdKey(double Value, uint8_t* Out);
bool DbfDecodeBcdKey(const uint8_t* In, double& Value);

uint32_t DbfChecksum(const void* Data, size_t Count, uint32_t Seed = 2166136261u);

// Little-endian fields of the file headers, and today's date as they keep it
// (three bytes: years since 1900, month, day).
uint16_t DbfGet16(const uint8_t* P);
uint32_t DbfGet32(const uint8_t* P);
void DbfPut16(uint8_t* P, uint32_t V);
void DbfPut32(uint8_t* P, uint32_t V);
void DbfPutToday(uint8_t* P);

[[noreturn]] void DbfRaise(int Code, const AnsiString& Text);
[[noreturn]] void DbfRaiseDamaged(const std::string& Path, const AnsiString& What);

// --- keys ---
// One piece of a key: a field, how it enters the key and its width there.
struct TDbfKeyPart {
    int Field = 0;
    char Kind = 'C';  // 'C' text, 'S' a date as "YYYYMMDD" text, 'N' number, 'D' date, 'L' logical
    bool Upper = false;
    int Width = 0;  // bytes of the part in the in-memory key
};

// A key definition compiled against the fields of a table.
struct TDbfKeyDef {
    std::vector<TDbfKeyPart> Parts;
    char KeyType = 'C';  // of the .mdx tag: 'C', 'N' or 'D'
    int KeyLength = 0;   // in-memory bytes
    int FileKeyLength = 0;
    bool Storable = true;  // can live in a .mdx
};
// Compiles a dBase key expression (field names, '+', UPPER(...), DTOS(...)).
// False (with a reason) when it names a missing field or is beyond this engine.
bool DbfCompileKeyExpression(const std::vector<TDbfFieldDef>& Fields, std::string_view Expression,
                             TDbfKeyDef& Def, AnsiString& Why);
// The key of a ";"-separated field list (in-memory orders allow every kind but M).
bool DbfCompileKeyFields(const std::vector<TDbfFieldDef>& Fields, std::string_view FieldList, bool Upper,
                         TDbfKeyDef& Def, AnsiString& Why);
void DbfBuildKey(const TDbfKeyDef& Def, const std::vector<TDbfFieldDef>& Fields, const char* Record,
                 uint8_t* Out);
// In-memory key <-> .mdx key bytes.
void DbfKeyToFile(const TDbfKeyDef& Def, const uint8_t* Key, uint8_t* Out);
bool DbfKeyFromFile(const TDbfKeyDef& Def, const uint8_t* In, uint8_t* Key);
// Whether two .mdx keys hold the same value (a number may be written in more
// than one way); false when either cannot be read.
bool DbfSameFileKey(const TDbfKeyDef& Def, const uint8_t* A, const uint8_t* B);

// --- the records of a table laid out along one order ---
// The records of a walk along a tag lie scattered over the file, and each
// one costs the processor a trip to memory where a walk in record order
// streams. The copy keeps the records in the order's sequence as walks read
// them, so the next walk along the same order streams too. It holds for one
// generation of the record cache and one version of the order: a write, an
// emptying of the cache or a move in the order makes it start over, and the
// walk after that fills it again.
class TDbfAlongCopy {
public:
    // The record at position At of the order, if the copy holds it for
    // this generation, version and record length.
    const char* Find(size_t At, uint64_t Generation, uint64_t Version, uint32_t RecordLength) const {
        if (Generation != FGeneration || Version != FVersion || RecordLength != FRecordLength ||
            At >= FHeld.size() || !FHeld[At])
            return nullptr;
        return FBytes.get() + At * RecordLength;
    }
    // Whether Find would answer for At without asking the cache.
    bool Holds(size_t At, uint64_t Generation, uint64_t Version) const {
        return Generation == FGeneration && Version == FVersion && At < FHeld.size() && FHeld[At];
    }
    // Takes the record read for position At of an order of Count positions;
    // a copy larger than Budget bytes is not kept.
    void Keep(size_t At, size_t Count, const char* Bytes, uint64_t Generation, uint64_t Version,
              uint32_t RecordLength, size_t Budget);
    void Release();

private:
    std::unique_ptr<char[]> FBytes;  // FCapacity bytes, those of the records held set
    size_t FCapacity = 0;
    std::vector<uint8_t> FHeld;  // by position: the bytes are there
    uint64_t FGeneration = 0, FVersion = 0;
    uint32_t FRecordLength = 0;
};

// --- the record numbers of an order, in its sequence ---
// A list cut into blocks of at most BlockMost() entries, with the position
// at which each block starts: an entry put in or taken out moves the entries
// of its block and the starts of the blocks after it, never the whole list,
// so an order of a million records takes a change in about the time it takes
// one of ten thousand; an entry added at the end (a new record whose key
// sorts last, the common case) moves nothing. Blocks are never empty, and two
// neighbours together hold more than half a block (a removal merges them
// otherwise), so the blocks stay few. Reading a position finds its block by
// the starts and remembers it: reading the positions one after the other (a
// walk, the index writer) costs about what a plain array does. Named as the
// standard containers, which it stands in for.
class TDbfOrderList {
public:
    static constexpr size_t DefaultBlockMost = 4096;

    TDbfOrderList() = default;
    TDbfOrderList(const TDbfOrderList&) = delete;
    TDbfOrderList& operator=(const TDbfOrderList&) = delete;

    size_t size() const { return FStarts.back(); }
    bool empty() const { return size() == 0; }
    uint32_t operator[](size_t At) const {
        const size_t in = At - FSeenStart;  // wraps for a position before the block
        return in < FSeenCount ? FSeen[in] : Find(At);
    }
    uint32_t back() const { return FBlocks.back().back(); }
    // The first position whose entry does not answer Pred (Pred answers
    // true for the entries before some position and false from there on).
    template <class TPred>
    size_t partition_point(const TPred& Pred) const {
        const size_t at = size_t(std::partition_point(FBlocks.begin(), FBlocks.end(),
                                                      [&](const auto& B) { return Pred(B.back()); }) -
                                 FBlocks.begin());
        if (at == FBlocks.size()) return size();
        const std::vector<uint32_t>& block = FBlocks[at];
        return FStarts[at] + size_t(std::partition_point(block.begin(), block.end(), Pred) - block.begin());
    }
    void clear();
    void reserve(size_t Count) { FBlocks.reserve(Count / FBlockMost + 1); }
    void push_back(uint32_t RecNo) { insert(size(), RecNo); }
    // Puts RecNo in at position At (0 .. size()).
    void insert(size_t At, uint32_t RecNo);
    void erase(size_t At);
    // The list made of Sorted, in that sequence.
    void assign(const std::vector<uint32_t>& Sorted);
    // Another bound for the blocks, the entries cut anew by it (the tests
    // make it small to see blocks split and merge at a few entries).
    void SetBlockMost(size_t Most);
    size_t BlockMost() const { return FBlockMost; }

private:
    uint32_t Find(size_t At) const;
    // The block holding position At (the last block for At == size()).
    size_t BlockOf(size_t At) const;
    void Forget() const { FSeenCount = 0; }
    void Split(size_t Block);
    void Merge(size_t Block);  // with the block after it
    std::vector<std::vector<uint32_t>> FBlocks;
    std::vector<size_t> FStarts{0};  // block b starts at FStarts[b]; the last entry is the size
    size_t FBlockMost = DefaultBlockMost;
    // The block the last read found (its entries from position FSeenStart).
    mutable const uint32_t* FSeen = nullptr;
    mutable size_t FSeenStart = 0, FSeenCount = 0;
};

// --- an order and its live sorted list ---
class TDbfOrdering {
public:
    AnsiString Name;
    AnsiString Expression;
    AnsiString FieldList;  // ";"-joined plain fields, "" for an expression key
    bool Descending = false;
    bool CaseInsensitive = false;
    bool IsExpression = false;
    bool Stored = true;
    TDbfKeyDef Key;

    bool Loaded = false;
    std::vector<uint8_t> Keys;  // the key of record r at r * KeyLength (slot 0 unused)
    TDbfOrderList Order;        // record numbers in key order
    uint64_t Version = 0;       // grows with every change of Order
    // The moves of single records in Order since version EditsFrom, for
    // whoever keeps something by position along the order (the cursors'
    // position maps) to follow them instead of starting over. A sort, a load
    // or too long a log starts over from the new version.
    struct TEdit {
        uint64_t Version;
        uint32_t Position;
        bool Inserted;  // false: the entry at Position went
    };
    std::vector<TEdit> Edits;
    uint64_t EditsFrom = 0;
    TDbfAlongCopy Copy;  // the records along this order, as walks read them

    const uint8_t* KeyOf(uint32_t RecNo) const { return Keys.data() + size_t(RecNo) * Key.KeyLength; }
    // memcmp over Length bytes, turned for a descending order.
    int CompareKeys(const uint8_t* A, const uint8_t* B, size_t Length) const;
    bool Before(uint32_t A, uint32_t B) const;
    void Clear(uint32_t Count);
    void Sort();
    // First position whose key is not before Key (over Length bytes).
    size_t LowerBound(const uint8_t* Key, size_t Length) const;
    // First position whose key comes after Key (over Length bytes).
    size_t UpperBound(const uint8_t* Key, size_t Length) const;
    // Position of a record (its key as stored in Keys); Order.size() if absent.
    size_t PositionOf(uint32_t RecNo) const;
    void Insert(uint32_t RecNo, const uint8_t* NewKey);
    void Change(uint32_t RecNo, const uint8_t* NewKey);
    // A new Version that no edit leads to (after a sort or a load).
    void StartOver();

private:
    // Where a record absent from Order goes by its key as stored in Keys.
    size_t PlaceFor(uint32_t RecNo) const;
    // Puts it there and logs the move under the current Version.
    void Put(uint32_t RecNo);
};

// --- record cache: pages of records of the .dbf, written through ---
// A page is the run of whole records that fits PageBytes (one record when a
// record is longer), so a record never straddles two pages. A miss reads its
// page alone, unless the misses come one page after the other (a scan in
// record order, either way): then each read takes a longer run, up to
// RunPages pages, so a scan costs few reads. The pages of a table are kept up
// to BudgetBytes, which holds every row of a large school many times over;
// past it the pages that went longest unread make room (clock order).
class TDbfRecordCache {
public:
    static constexpr size_t PageBytes = 4096;
    static constexpr size_t RunPages = 16;
    static constexpr size_t BudgetBytes = size_t(32) << 20;

    // Record RecNo (1-based) of a file whose records start at HeaderLength:
    // its bytes in the cache, valid until the next call; null when the file
    // ends before the record does.
    const char* Find(TDbfFile& File, uint64_t HeaderLength, uint32_t RecordLength, uint32_t RecNo) {
        if (HeaderLength == FHeader && RecordLength == FRecordLength) {
            const uint32_t index = RecNo - 1, page = index / FPerPage;
            if (page < FEntries.size() && FEntries[page].Bytes) {
                TEntry& e = FEntries[page];
                e.Referenced = true;
                const size_t at = size_t(index - page * FPerPage) * FRecordLength;
                return at + FRecordLength <= e.Valid ? e.Bytes + at : nullptr;
            }
        }
        return Miss(File, HeaderLength, RecordLength, RecNo);
    }
    // Whether Find would give the record without reading the file.
    bool Has(uint64_t HeaderLength, uint32_t RecordLength, uint32_t RecNo) const {
        if (HeaderLength != FHeader || RecordLength != FRecordLength) return false;
        const uint32_t index = RecNo - 1, page = index / FPerPage;
        return page < FEntries.size() && FEntries[page].Bytes &&
               size_t(index - page * FPerPage) * FRecordLength + FRecordLength <= FEntries[page].Valid;
    }
    // Reads one byte of each memory line of a cached record and gives their
    // sum: a walk along an order touches the records it comes to next many
    // at a time, so that the processor fetches them at once instead of one
    // after the other (prefetch hints did not do it). 0 for a record that is
    // not cached: it is read when it is wanted.
    unsigned Touch(uint32_t RecNo) const {
        const uint32_t index = RecNo - 1, page = index / FPerPage;
        if (page >= FEntries.size() || !FEntries[page].Bytes) return 0;
        const unsigned char* at = reinterpret_cast<const unsigned char*>(FEntries[page].Bytes) +
                                  size_t(index - page * FPerPage) * FRecordLength;
        unsigned sum = at[FRecordLength - 1];
        for (size_t line = 0; line < FRecordLength; line += 64) sum += at[line];
        return sum;
    }
    // Bytes written to the file: the cached pages take them.
    void Wrote(uint64_t Offset, const char* Data, size_t Count);
    // A record (and the end mark) written at the end of the file: the same,
    // and when it starts a page, the page is cached from it (appended rows
    // are read back without a read of the file).
    void Appended(uint64_t Offset, const char* Data, size_t Count);
    void Drop();
    // Another budget (the tests make the cache small to see pages go).
    void SetBudget(size_t Bytes);
    size_t Budget() const { return FBudget; }
    // Grows whenever bytes handed out before may no longer be the file's
    // (a write, an emptying): copies taken from the cache hold only while it
    // stands still.
    uint64_t Generation() const { return FGeneration; }
    // Copies taken from the cache hold no longer (a batch changed rows it
    // keeps apart until it ends).
    void Bump() { ++FGeneration; }

private:
    static constexpr uint32_t NoPage = UINT32_MAX;
    // A page by its number: where its bytes are while it is cached.
    struct TEntry {
        char* Bytes = nullptr;
        uint32_t Valid = 0;  // bytes read (or written) from the page's start
        uint32_t Slot = 0;
        bool Referenced = false;
    };
    struct TSlot {
        uint32_t Page = NoPage;
        char* Bytes = nullptr;
    };
    // The pages' bytes live in chunks that grow with the cache, up to the
    // size of the processor's large pages: a walk along an order jumps
    // between pages, and few large pages keep the address translations at
    // hand where thousands of small ones would not.
    struct TChunkFree {
        void operator()(char* P) const;
    };
    std::vector<std::unique_ptr<char, TChunkFree>> FChunks;
    size_t FChunkSize = 0, FChunkLeft = 0;  // of the last chunk
    const char* Miss(TDbfFile& File, uint64_t HeaderLength, uint32_t RecordLength, uint32_t RecNo);
    void Shape(uint64_t HeaderLength, uint32_t RecordLength);
    void Load(TDbfFile& File, uint32_t Page);
    uint32_t Allocate();
    void Forget(uint32_t Page);

    uint64_t FHeader = 0;
    uint32_t FRecordLength = 0;
    uint32_t FPerPage = 1;  // records in a page
    size_t FPageBytes = 0;  // bytes of a page in the file
    size_t FMaxPages = 0;
    size_t FBudget = BudgetBytes;
    std::vector<TEntry> FEntries;  // by page number
    std::vector<TSlot> FSlots;
    size_t FHand = 0;
    uint32_t FLastMiss = NoPage;  // the last page of the last read
    bool FDescending = false;
    size_t FRun = 1;  // pages the next read in a run takes
    std::unique_ptr<char[]> FStaging;
    size_t FStagingSize = 0;
    uint64_t FGeneration = 1;
};

// --- bits that count: which records a cursor sees ---
// A bit set that tells how many bits are set before any place (Rank) and
// where the bit is that has K set bits before it (Select) in a few steps. The
// counts are kept per block of 512 bits and brought up to date lazily from
// the first block a change touched, so a change costs nothing until a count
// is asked for; Insert and Erase move the bits after them by one place.
class TDbfBits {
public:
    size_t Size() const { return FSize; }
    void Assign(size_t Size, bool Value);
    void Resize(size_t Size);  // new bits clear
    bool Get(size_t At) const { return (FWords[At >> 6] >> (At & 63)) & 1; }
    void Set(size_t At, bool Value);
    void Insert(size_t At, bool Value);
    void Erase(size_t At);
    // Set bits in [0, End).
    size_t Rank(size_t End);
    size_t Count() { return Rank(FSize); }
    // The place of the set bit with K set bits before it; Size() when there is none.
    size_t Select(size_t K);
    // Every word at once: the set bits of Other turned (for the bits below Size).
    void AssignNot(const TDbfBits& Other, size_t Size);

private:
    static constexpr size_t BlockWords = 8;
    void Touch(size_t At) { FCounted = std::min(FCounted, At / (BlockWords * 64)); }
    void CountUpTo(size_t Block);
    void ClearTail();
    std::vector<uint64_t> FWords;
    size_t FSize = 0;
    std::vector<uint32_t> FBefore{0};  // set bits before each block
    size_t FCounted = 0;               // FBefore[0 .. FCounted] are right
};

// --- the shared state of one open table ---

// A file system may keep one time for all the writes of a tick: FAT keeps
// whole seconds, two at a time. A look that finds a file's time, size and
// header as known tells nothing of a write made in the tick of that time.
// Whether such a tick is over since a state took the file's time is told by
// the program's tick count (GetTickCount, platform/rtl/Clock.h), which tests
// move on where a user would wait the tick out.
constexpr uint32_t DbfCoarsestTick = 2000;  // milliseconds

struct TDbfTableState {
    TDbfTable* Owner = nullptr;  // the table object whose state this is (none for a mending)
    TDbfFileSystem* Fs = nullptr;
    std::string Path;      // .dbf
    std::string MemoPath;  // "" when the table has no M field
    std::string MdxPath;   // where the .mdx is (or will be written)
    // Where the companions belong; they differ from MemoPath/MdxPath while a
    // read-only table uses files a crash left under other names.
    std::string MemoHome, MdxHome;
    std::unique_ptr<TDbfFile> File;
    bool Writable = false;

    // header
    std::array<uint8_t, 32> Header{};
    uint32_t Count = 0;
    int HeaderLength = 0;
    int RecordLength = 0;
    uint32_t TableId = 0;
    uint16_t Generation = 0;  // counts the write sessions; the .mdx carries the one it matches
    bool StaleMark = false;
    bool Strict = false;  // the file keeps every rule we write by (so it may carry an id)
    std::vector<TDbfFieldDef> Fields;
    // The first field of each name, upper-cased (made when first asked).
    mutable std::unordered_map<std::string, int> FieldsByName;
    mutable int RepeatedField = -1;    // made with FieldsByName
    std::vector<uint8_t> Descriptors;  // the raw descriptor area, for the checksum
    // The checksum of the structure as last computed, and the header bytes it
    // covers then (made when first asked; Descriptors never change).
    mutable std::optional<std::pair<std::array<uint8_t, 6>, uint32_t>> StructureSum;

    std::unique_ptr<TDbfMemo> Memo;

    std::vector<std::unique_ptr<TDbfOrdering>> Orders;
    int TagCount = 0;
    bool MdxTrusted = false;  // the .mdx on disk matches the table: tags may load from it
    // The .mdx found to fit the table when it was last taken in, read whole
    // (a small one): the tags that load later (a cursor's when it first
    // moves) come from it, not from another opening and reading of the file.
    // Let go when every tag is loaded, and when the index is distrusted or
    // written anew.
    std::shared_ptr<TMdxReader> FittingMdx;
    bool MdxNeedsWrite = false;
    bool SessionDirty = false;  // a write session is open: this state holds the write lock
    int Holds = 0;              // nested holds (TDbfTable::BeginHold): the read lock is kept

    // The .dbf as this state last took it in or wrote it: its size and time
    // and its header. They can tell that the file must be taken in again,
    // never that a write is safe: a write lands on a record only when the
    // file, read at that moment under the lock, holds there the row the
    // writer read (CheckFileRow).
    uint64_t KnownSize = 0;
    uint64_t KnownModified = 0;
    // This state took KnownModified while that time was not yet a tick old
    // by the machine's time of day, and has not taken the file in since
    // (RowsOwedSince: the tick count then): another program may have written
    // later in that tick, keeping the file's time, size and header, and no
    // look can tell. A reader's first look once the tick is over reads the
    // rows from the file, and so does a flush, which writes the index, at
    // once (TakeInChanges).
    bool RowsOwed = false;
    uint32_t RowsOwedSince = 0;
    // Takes the file's size and time as known (RowsOwed with them).
    void KnowFile(uint64_t Size, uint64_t Modified);
    // This state wrote to the .dbf since KnownSize and KnownModified were
    // taken (NoteOwnWrites takes them again after a change).
    bool WroteSinceKnown = false;
    // Rows were appended or emptied in a batch whose end has not written the
    // header's count yet (the session's flush writes it).
    bool CountOwed = false;
    // A change found the file holding other bytes than the view at a record
    // it read there: the view is taken in anew when the change ends.
    bool ViewStale = false;
    int ReadLocks = 0;  // nested holders of the read lock
    TDbfLockKind ReadLockKind = dbfUnlock;
    // Nested changes (TChange in DbfTable.cpp): only the
    // outermost looks at the file.
    int Changes = 0;

    // What a look found the file to be no longer: the table's file (another
    // file put in its place, or the file moved away or deleted: Replaced), or
    // of the layout this state reads it by (another program added, dropped
    // or changed fields: Relaid). From then on every write is refused with
    // the table's name (RaiseLoss), nothing is written to the file (neither
    // its header nor its index) and nothing more is taken in from it; reads
    // go on from what this state holds (a replaced file's records from the
    // file set aside; a relaid file's records only from the cache).
    enum class TLoss : uint8_t { None, Replaced, Relaid } Loss = TLoss::None;
    [[noreturn]] void RaiseLoss() const;

    // A record was asked for that the file no longer holds (RecordBytes):
    // another program may have shrunk it. TakeInShrink looks at the file
    // again and takes in what that program left; true when the view changed,
    // and the reader does again what the read was for.
    mutable bool ReadPastEnd = false;
    bool TakeInShrink();

    // The last look: the file's size and time, and its header with the
    // field descriptors (HeaderLength bytes, fewer when the file is shorter).
    TDbfFileLook Looked;
    std::vector<uint8_t> LookedHeader;
    // One look at the file: its size and time, whether its path still names
    // it, and its header, which then lies in LookedHeader. Lost when it is no
    // longer the table or of its layout (Loss set); Busy when it cannot be
    // taken in now: shorter than its header, or with a count of records the
    // file does not hold yet (being written anew, or a writer between its
    // record and its count); Known when size, time and header are the ones
    // this state holds.
    enum class TLookAt { Known, Changed, Busy, Lost };
    TLookAt LookAtFile();
    // Whether the header the last look read carries our mark, and the table
    // id it carries then (0 otherwise).
    bool LookedOurs() const;
    uint32_t LookedTableId() const;
    // The looks taken since the table was opened: what the tests count to
    // see that a change looks once.
    uint64_t Looks = 0;
    // Writes and cuts of the .dbf.
    void WriteFile(uint64_t Offset, const void* Data, size_t Count);
    void TruncateFile(uint64_t Size);
    // Record RecNo as the file holds it now, read past the cache into Out
    // (RecordLength bytes); false when the file ends before it. Marks the
    // view stale when the cache holds other bytes for it.
    bool ReadFileRecord(uint32_t RecNo, char* Out);

    uint64_t Version = 1;
    int64_t DeletedCount = -1;  // unknown until counted
    TDbfBits DeletedBits;       // bit RecNo-1: the record is deleted (known with DeletedCount)
    mutable TDbfRecordCache Cache;
    mutable std::vector<char> Scratch;

    // A batch (a hold) writes nothing until it ends: its rows and memos wait
    // here, and the view (RecordBytes, GetMemo, the orders) shows them. At
    // the end every row it changed is read from the file, a run at a time,
    // and compared with the row it began from; only when all of its tables
    // hold their rows as read is anything written (TDbfTable::EndHolds).
    struct TPendingRow {
        std::string Bytes;   // the row as the batch leaves it, deletion flag included
        std::string AsRead;  // the row its first change began from; "" for a row the batch appended
        // The texts of memo fields the batch replaced, as they were read.
        std::vector<std::pair<int, AnsiString>> MemosAsRead;
    };
    std::map<uint32_t, TPendingRow> Pending;  // by record number of the view
    // The records of the file the view showed when the batch began, and of
    // those the ones it still shows (none after an emptying): record numbers
    // above FileRows are rows the batch appends.
    uint32_t HoldRows = 0, FileRows = 0;
    bool PendingEmptied = false;
    // Memos of the batch by the block they take if nobody else writes the
    // memo file meanwhile; at the end they go where the file ends then, and
    // the rows' block numbers with them.
    std::map<uint32_t, std::string> PendingMemos;
    uint32_t PendingMemoEnd = 0;  // the block after the last pending memo (0: none yet)
    // The header a write session starts with (its stale mark), owed from
    // its opening until its first write (in a batch, until the batch is
    // written).
    bool SessionHeaderOwed = false;
    bool HasPending() const { return !Pending.empty() || PendingEmptied || !PendingMemos.empty(); }
    // A record changed by a write inside a hold (the row as the change began
    // from in AsRead, or the view's when none is given).
    void KeepPending(uint32_t RecNo, const char* Bytes, const char* AsRead,
                     const std::vector<std::pair<int, AnsiString>>* MemosAsRead);
    // Memo texts of a row: written now at the end of the memo file (its
    // blocks and the field's digits checked before a byte is written), or
    // kept for the batch's end (PendMemos); their blocks go into Buffer.
    void WriteMemos(char* Buffer, const TDbfMemoTexts& Memos);
    void PendMemos(char* Buffer, const TDbfMemoTexts& Memos);
    // Whether the record FileRow, as the file holds it now, is the row
    // AsRead: the same values, and the memo texts the file holds now the
    // ones read (for the fields MemosAsRead gives, whose blocks stayed).
    bool SameAsRead(const char* FileRow, const char* AsRead,
                    const std::vector<std::pair<int, AnsiString>>* MemosAsRead);
    // A memo's text as the memo file holds it now.
    AnsiString FileMemo(uint32_t Block);
    // A row as messages name it: " (N 12, EXPED 4797, NOMBRE ...)", by its
    // first three fields with a value; "" when all are blank.
    AnsiString RowName(const char* Row) const;
    // Records handed out by RecordBytes since the table was opened, cached or
    // not: what the benchmarks count to see that a screen's work does not
    // grow with the table.
    mutable uint64_t RecordsRead = 0;

    // What the cursors' position maps follow record by record: the records
    // appended, updated or deleted since the epoch began. Any other change of
    // the rows (emptied, another program's rows taken in, or more changes
    // than are worth following) starts a new epoch, and each map is made anew.
    uint64_t Epoch = 1;
    std::vector<uint32_t> Touched;
    void Touch(uint32_t RecNo);
    void NewEpoch();

    void ReadRecord(uint32_t RecNo, char* Out) const;
    // The record at position At of an order (RecNo, the order's record
    // there), through the order's copy where it holds.
    void ReadAlong(TDbfOrdering& Order, size_t At, uint32_t RecNo, char* Out) const;
    // The record's bytes in the cache, valid until the next read.
    const char* RecordBytes(uint32_t RecNo) const;
    void WriteHeader();
    // Opens the write session when none is (taking the write lock, or raising
    // dbeInUse) and leaves the read lock held exclusive for one change: the
    // caller lets it go with UnlockRead (TChange in DbfTable.cpp does both).
    // Outside a hold the file is looked at first and what another program
    // wrote taken in (a file that cannot be taken in now refuses the change,
    // dbeBusy). A file at the path that became another table (another mark,
    // or ours gone) is taken in as that table and ends the session; a Blind
    // change (one that compares no row with the file: an append, an
    // emptying, a batch) is then refused, dbeReplaced, since what it meant
    // for the table it read cannot be told to fit the one there now.
    void BeginWrite(bool Blind = true);
    // A change: BeginWrite, and after it (EndChange) the file taken as the
    // change left it and the read lock let go. Changes nest; only the
    // outermost looks at the file.
    void BeginChange(bool Blind = true);
    // Refused: the change ends by an exception.
    void EndChange(bool Refused = false) noexcept;
    // The first writes of a write session: the fields' index flags, and the
    // header with the stale mark and the session counted.
    void StartSessionWrites();
    // StartSessionWrites when the session still owes them: called right
    // before a change's first write.
    void PaySessionWrites();
    // Ends the write session without writing a byte more (the file is no
    // longer the one it began on, or its batch was dropped).
    void EndSessionUnwritten() noexcept;
    // Flags the fields that have a tag of their own in their descriptors
    // (byte 31, and byte 30 for a descending tag) and writes the
    // descriptors; the header (and its check) is the caller's to write.
    void FlagIndexedFields();
    void LockRead(TDbfLockKind Kind);
    void UnlockRead() noexcept;
    // Takes in what another program wrote since this state last looked, under
    // a shared read lock; nothing in a hold.
    void Reread();
    // The same for one record: read from the file past the cache, and the
    // view made again from the file when the cache holds it otherwise
    // (another program wrote it in place where no look could see it).
    void RereadRecord(uint32_t RecNo);
    // What a look made of the file (TakeInChanges): nothing new; taken in;
    // taken in as another table that now lies at the path (Adopted); not
    // taken in because it is being written (Busy) or is lost (Lost).
    enum class TTakeIn { Same, TookIn, Adopted, Busy, Lost };
    // What a look is for: a write, which compares every row it replaces
    // with the file; a reader, which takes the rows in from the file once
    // the tick of the known time is over (RowsOwed); the index a flush
    // writes, which takes them in while that tick may go on as well.
    enum class TLookFor { Writing, Reading, Indexing };
    // The look with the read lock held, and what it found taken in. With
    // Anyway the file is taken in even when it looks as known. A file taken
    // in though it looks as known is taken from its rows, never from an
    // index whose stamp that look would fit.
    TTakeIn TakeInChanges(bool Anyway = false, TLookFor For = TLookFor::Writing);
    // Whether the view holds every record as the file holds it now (read
    // past the cache, a run of records at a time): the cached ones byte for
    // byte, and each one by its keys in every order and by its deletion
    // mark where the marks are counted.
    bool ViewIsFile();
    // Takes KnownSize and KnownModified again after this state's own writes.
    void NoteOwnWrites() noexcept;
    // The view again from the file, as at the opening: the cache, the
    // deleted marks and the orders (from the .mdx when it fits the file,
    // unless FromRows: then from the rows, and the .mdx is written anew by
    // the next flush that may write it).
    void RefreshView(uint64_t Size, uint64_t Modified, bool FromRows = false);
    // The memo file at MemoPath opened (again) for this state.
    void OpenMemo(bool Write);
    // The memo file, made empty first when the table has none yet.
    TDbfMemo& MemoFile();
    // The memo file at the memo path is no longer the one this state holds
    // (another program put a copy in its place): it is opened again, and
    // true says so (the caller refuses the write it was about).
    bool MemoFileReplaced();
    // A batch's end (TDbfTable::EndHolds): Check reads every row the batch
    // changed from the file and compares it with the row it began from
    // (AnsiString() when all are as read, else what is not); Apply writes
    // the batch; DropPending forgets it and takes the file in as it is.
    AnsiString CheckPending();
    void ApplyPending();
    void DropPending() noexcept;
    // The batch's rows, memos and emptying forgotten, nothing else done.
    void ForgetPending() noexcept;
    bool MdxFits(TMdxReader& Reader, uint64_t Size, uint64_t Modified) const;
    void TryMoveCompanionsHome();
    void RemoveDeadSideFiles();
    void EnsureOrders();
    void EnsureOrder(int Index);
    // Keeps Reader as FittingMdx when it holds the whole file and a stored
    // tag is still to load.
    void KeepFittingMdx(std::unique_ptr<TMdxReader> Reader);
    void RebuildOrders();
    bool LoadOrderFromMdx(TMdxReader& Reader, int Index);
    std::unique_ptr<TDbfFile> WriteMdx();
    void MoveCompanionsHome();
    int64_t Deleted();
    uint32_t HeaderChecksum() const;

private:
    // What CheckPending read and ApplyPending writes: runs of records as the
    // file holds them, with the batch's rows put in.
    struct TRun {
        uint32_t First = 0;
        std::string Bytes;
    };
    std::vector<TRun> FRuns;
    uint32_t FFileHeld = 0;   // the records the file held when it was checked
    bool FFileMoved = false;  // another program wrote the file during the batch
};

// A memo file (.dbt): 512-byte blocks; block 0 is the header (next free block
// at byte 0, block size at byte 20 for the level-4 layout). A memo starts a
// block and is either the older layout's text ended by 0x1A 0x1A, or a level-4
// block: FF FF 08 00, the length (text + 8) and the text. We write the older
// layout (see DbfTable.cpp for why) unless the table is a level-4 memo table
// of another writer (version 0x8B); both are read.
//
// A new memo goes at the end of the file: its blocks say where the memos
// end. The header's pointer to the next free block is written after each
// memo, for other programs, but not trusted: one past the end of the file
// (a damaged header, FF FF FF FF, would put the memo terabytes away in a
// sparse file) or at block 0 (the header itself) is taken for the file's
// end, and the next memo puts it right; so is one that lags behind the end
// (a crash between the text and the header), which would lead to writing
// over memos. Reading needs no pointer at all.
class TDbfMemo {
public:
    // Strict: every memo must be whole (our own tables).
    TDbfMemo(std::unique_ptr<TDbfFile> File, bool Strict, bool Level4Blocks);
    // TableId goes into reserved header bytes 24..27, so that a memo file
    // separated from its table by a crash can be told apart and found again.
    static void WriteEmpty(TDbfFile& File, const std::string& TableBaseName, uint32_t TableId);
    // The id of the table the file was made for (0 when unknown).
    uint32_t TableId() const { return FTableId; }
    AnsiString Read(uint32_t Block);
    // Whether a text can be a memo of a file of that layout (dbeValueRange
    // naming the file if not), and the blocks a memo of it takes.
    static constexpr uint32_t DefaultBlockSize = 512;
    static void CheckText(std::string_view Text, bool Level4, const std::string& Path);
    static uint64_t BlocksOf(size_t Length, bool Level4, uint32_t BlockSize);
    void CheckText(std::string_view Text) const { CheckText(Text, FLevel4, FFile->Path()); }
    uint64_t BlocksOf(std::string_view Text) const { return BlocksOf(Text.size(), FLevel4, FBlockSize); }
    bool Level4() const { return FLevel4; }
    uint32_t BlockSize() const { return FBlockSize; }
    // The first block past what the file holds (at least 1): where a new
    // memo goes, whatever the header's pointer says.
    uint32_t EndBlock();
    // Writes the texts as memos one after the other from block Start, in one
    // write, and then the header's pointer to the block after them, so that
    // another program appends its memos after ours.
    void WriteAt(uint32_t Start, const std::vector<std::string_view>& Texts);
    void Reset();
    // The bytes read ahead go: another program may have written the file
    // (the table looks at its files again).
    void Forget() { FAheadLength = 0; }
    TDbfFile& File() { return *FFile; }

private:
    // Bytes of the file read ahead of the memos a scan reads one after the
    // other: a read that misses right where the last one ended takes twice
    // the bytes of that one, up to AheadMost. Good until the file is
    // written or Forget.
    static constexpr size_t AheadMost = size_t(32) << 10;
    size_t ReadAhead(uint64_t At, char* Out, size_t Count);
    uint64_t FAheadAt = 0;
    std::vector<char> FAhead;  // its first FAheadLength bytes
    size_t FAheadLength = 0, FAheadRun = 0;
    std::unique_ptr<TDbfFile> FFile;
    bool FStrict;
    bool FLevel4;
    uint32_t FBlockSize = 512;
    uint32_t FTableId = 0;
    // The bytes a memo of that text is stored as, padded to whole blocks.
    void Encode(std::string_view Text, std::vector<uint8_t>& Out) const;
};
