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
// A number written as plain decimal digits, more of them than a double
// holds ("-123456789012345678.5": over 15 significant digits), put into a
// field of that width and decimals digit by digit, rounded half away from
// zero: Out is the field's bytes, or "" when the number needs more than
// Width characters. False for a text that is no plain decimal number (an
// exponent, a blank), or one a double holds: the caller goes through a
// double.
bool DbfFormatDecimalText(std::string_view Text, int Width, int Decimals, std::string& Out);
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

// A sum of bytes taken a byte at a time (what older files of ours carry).
uint32_t DbfChecksum(const void* Data, size_t Count, uint32_t Seed = 2166136261u);
// A sum of bytes taken a 64-bit word at a time (little-endian), in pieces
// of any length: two lanes over the words, the last word padded with zeros,
// each mixed at the end with the length.
class TDbfWordSum {
public:
    void Add(const void* Data, size_t Count);
    uint64_t Length() const { return FLength; }
    // The two lanes, 32 bits of each.
    std::pair<uint32_t, uint32_t> Value() const;

private:
    void Take(uint64_t W) {
        FA = (FA ^ W) * 0x9E3779B97F4A7C15u;
        FA ^= FA >> 32;
        FB = (FB + W) * 0xC2B2AE3D27D4EB4Fu;
        FB = (FB << 31) | (FB >> 33);
    }
    uint64_t FA = 0x243F6A8885A308D3u, FB = 0x13198A2E03707344u, FLength = 0, FWord = 0;
    size_t FFilled = 0;
};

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
// emptying of the cache or a move in the order makes it start over, and a
// walk after that which goes on past a screen's window of rows fills it
// again.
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
    // Records a walk reads after a start-over before the copy takes any:
    // more than a screen's window of rows.
    static constexpr size_t WindowRows = 128;
    void Release();

private:
    std::unique_ptr<char[]> FBytes;  // FCapacity bytes, those of the records held set
    size_t FCapacity = 0;
    std::vector<uint8_t> FHeld;  // by position: the bytes are there
    std::vector<size_t> FSet;    // the positions held, in the order taken, up to one past an eighth
    uint64_t FGeneration = 0, FVersion = 0;
    uint32_t FRecordLength = 0;
    size_t FCount = 0;  // positions of the order
    size_t FSeen = 0;   // records offered since the copy started over
};

// --- memory in the processor's pages ---
// At least Count bytes, in the processor's large pages (2 MB) where the
// system gives them when Count takes one or more, else in whole small
// pages: a few large pages keep the address translations at hand, and come
// in with a few faults where thousands of small ones would take one each.
struct TDbfFreePages {
    void operator()(char* P) const;
};
using TDbfPages = std::unique_ptr<char, TDbfFreePages>;
TDbfPages DbfPagedMemory(size_t Count);
// The same for a container whose storage grows large (an order's keys: tens
// of megabytes for a million records, all of it touched as it is filled):
// a block of a large page or more comes in large pages, a smaller one from
// the usual heap. DbfFreePagedMemory takes the Count it was given. A
// container of TDbfPagedAllocator leaves the elements a resize adds unset
// (they are written over next): where they must be zero, say so.
void* DbfAllocatePagedMemory(size_t Count);
void DbfFreePagedMemory(void* P, size_t Count) noexcept;
template <class T>
struct TDbfPagedAllocator {
    using value_type = T;
    TDbfPagedAllocator() = default;
    template <class U>
    TDbfPagedAllocator(const TDbfPagedAllocator<U>&) noexcept {}
    T* allocate(size_t N) { return static_cast<T*>(DbfAllocatePagedMemory(N * sizeof(T))); }
    void deallocate(T* P, size_t N) noexcept { DbfFreePagedMemory(P, N * sizeof(T)); }
    template <class U, class... TArgs>
    void construct(U* P, TArgs&&... Args) {
        if constexpr (sizeof...(TArgs) == 0) ::new (static_cast<void*>(P)) U;
        else ::new (static_cast<void*>(P)) U(std::forward<TArgs>(Args)...);
    }
    template <class U>
    bool operator==(const TDbfPagedAllocator<U>&) const noexcept {
        return true;
    }
};
using TDbfKeyBytes = std::vector<uint8_t, TDbfPagedAllocator<uint8_t>>;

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
    TDbfKeyBytes Keys;     // the key of record r at r * KeyLength (slot 0 unused)
    TDbfOrderList Order;   // record numbers in key order
    uint64_t Version = 0;  // grows with every change of Order
    // The Version at which Order was what the index file holds (read from
    // it, or written to it); at any other a key may have changed since.
    uint64_t FileVersion = UINT64_MAX;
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
    // Takes a record out of Order (its key stays in Keys).
    void Remove(uint32_t RecNo);
    // A new Version that no edit leads to (after a sort or a load).
    void StartOver();

private:
    // Where a record absent from Order goes by its key as stored in Keys.
    size_t PlaceFor(uint32_t RecNo) const;
    // Puts it there and logs the move under the current Version.
    void Put(uint32_t RecNo);
};

// A row's key in each order held, made once, to tell at a glance the
// records that cannot hold that row: a key is made of bytes of the record
// (never of a memo's text), so a record whose key held in an order is
// another is another row (TDbfTable::SameRow), and need not be read.
class TDbfRowKeys {
public:
    void Make(const std::vector<std::unique_ptr<TDbfOrdering>>& Orders,
              const std::vector<TDbfFieldDef>& Fields, const char* Row);
    // Whether each order held when they were made, and held still, gives
    // record RecNo the row's key (an order that holds no key for it cannot
    // tell otherwise).
    bool Hold(uint32_t RecNo) const;

private:
    std::vector<const TDbfOrdering*> FOrders;
    std::vector<uint8_t> FKeys;  // each order's key in turn
};

// Orders brought to the rows, read once, a record at a time. An order
// that holds keys for its records (Held of them) keeps each record whose
// key the rows leave as it is, and moves each one whose key changed (one
// new to it goes in, one past the rows comes out); past a few thousand
// moves (and a thirty-second of the rows) a sort costs less, and the order
// is sorted anew from the keys of the rows, as an order that held no keys.
class TDbfOrdersToRows {
public:
    TDbfOrdersToRows(const std::vector<TDbfFieldDef>& Fields, uint32_t Count);
    // Anew: O holds no keys to keep, and is sorted from the rows' keys.
    void Add(TDbfOrdering& O, bool Anew);
    bool Empty() const { return FTaking.empty(); }
    // Record R of the rows, R = 1 .. Count in turn.
    void Row(uint32_t R, const char* Row);
    // Each order as the rows have it, and loaded.
    void Finish();
    // The rows could not be read: each order is made again when next wanted.
    void Drop();

private:
    struct TTaking {
        TDbfOrdering* Order;
        uint32_t Held;
        std::vector<uint32_t> Moved;
        std::vector<uint8_t> Keys;  // the keys of Moved, now
        bool Sort = false;
    };
    void SortAnew(TTaking& T);
    const std::vector<TDbfFieldDef>& FFields;
    uint32_t FCount;
    size_t FMost;
    std::vector<TTaking> FTaking;
    std::vector<uint8_t> FKey;
};

// --- record cache: pages of records of the .dbf, written through ---
// A page is the run of whole records that fits PageBytes (one record when a
// record is longer), so a record never straddles two pages. A miss reads its
// page alone, unless the misses come one page after the other (a scan in
// record order, either way): then each read takes a longer run, up to
// RunPages pages, so a scan costs few reads. The pages of a table are kept up
// to a budget of an eighth of the machine's memory, from 32 MB (every row of
// a large school many times over) to 1 GB (a table of a million long rows):
// a screen's window of a large table, read again after each change, then
// comes from memory instead of a read of the file for each of its rows.
// Past the budget the pages that went longest unread make room (clock
// order).
class TDbfRecordCache {
public:
    static constexpr size_t PageBytes = 4096;
    static constexpr size_t RunPages = 16;
    static size_t DefaultBudget();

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
    std::vector<TDbfPages> FChunks;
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
    size_t FBudget = DefaultBudget();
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
    void WriteTableId(uint32_t Id);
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
