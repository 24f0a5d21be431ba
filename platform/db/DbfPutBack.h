#pragma once
// What a batch's writes go over in one file, and how it is put back: by the
// batch itself when another of its tables cannot be written
// (TDbfTableState::UndoApplied), and from the batch's journal when the
// program that wrote it stopped half way (DbfJournal.cpp). Both put back
// through the routines below, so that a table holds the same after either.
//
// A region is a stretch of the file the batch writes: a unit of the header
// (the count, the session's bytes, the field descriptors), a run of
// records, or what lies from a point to the file's end (the rows appended
// and what they go over or cut, the memos added past the memo file's end,
// the body of a table emptied). It keeps the bytes as they were and the
// sums of the bytes the batch's writes leave there, at each of its steps
// (their length and two sums: a bulk of appended rows costs the journal no
// copy): the file holds only the batch's writes in that region when it
// holds one of them, or the bytes as they were (HoldsOnlyTheBatch). A run
// of records, and the rows a batch appends, keep the sum of each record as
// the batch writes it as well, so that they go back a record at a time:
// a record another program wrote over since stays as it left it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TDbfFile;

// The length of some bytes and two 32-bit sums of them. Of: the sums a
// batch's end takes now, a word at a time, of the pieces given one after
// the other (as of the bytes they make together). OfOlder: those journals
// of older versions keep (two byte-at-a-time sums), which their put back
// compares with.
struct TDbfSum {
    uint64_t Length = 0;
    uint32_t First = 0, Second = 0;
    static TDbfSum Of(std::string_view Bytes) { return Of({Bytes}); }
    static TDbfSum Of(std::initializer_list<std::string_view> Pieces);
    static TDbfSum OfOlder(std::string_view Bytes);
    bool operator==(const TDbfSum&) const = default;
};

struct TDbfRegion {
    TDbfRegion() = default;
    TDbfRegion(uint64_t At, bool ToEnd, bool AnyNow, std::string Before)
        : At(At), ToEnd(ToEnd), AnyNow(AnyNow), Before(std::move(Before)) {}
    uint64_t At = 0;
    bool ToEnd = false;   // from At to the end of the file, its size with it
    bool AnyNow = false;  // the header's date: any date may stand there
    std::string Before;
    std::vector<TDbfSum> Batch;
    // Records of the table as the batch writes them: of a run, the sum of
    // each; of a region running to the end, one sum of all the rows it
    // appends there (none when it appends none).
    std::vector<TDbfSum> Records;
    // A run of records as the batch writes it, in this program only (the
    // journal keeps the sums): what names a row the put back leaves.
    std::string Written;
    bool Emptied = false;  // running to the end: the body of a table the batch emptied
};

struct TDbfPutBack {
    bool Kept = false;    // the batch writes the file
    bool Absent = false;  // the batch makes it: put back, it goes
    bool Older = false;   // its sums are TDbfSum::OfOlder's (an older version's journal)
    uint64_t Size = 0;    // as it was
    std::vector<TDbfRegion> Regions;
};

// What a batch writes over in a table: its .dbf and its memo file.
struct TDbfUndo {
    bool Valid = false;
    bool Begun = false;  // the batch's end began to write the table
    TDbfPutBack Dbf, Memo;
};

// What a put back left as another program left it in a file.
struct TDbfLeft {
    // Records the batch wrote that hold neither its bytes nor the former
    // ones: the region and the record's place in it.
    std::vector<std::pair<const TDbfRegion*, size_t>> Records;
    // What runs to the end (the rows or memos appended) holds more than
    // the batch's: left as it is.
    bool End = false;
    // The rows of a table the batch emptied, put back before the rows
    // another program added after the emptying (Kept: how many of them).
    bool Merged = false;
    uint32_t Kept = 0;
    // A record left as another program wrote it over the batch's may point
    // at a memo the batch wrote: the table's memo file then stays as it is,
    // so that no row points past its end.
    bool KeepsMemoFile() const { return !Records.empty(); }
};

namespace DbfParts {

// The largest size of a table's file: dBase files stop at 2 GB, and the
// engine's locks lie past that (DbfFile.cpp).
inline constexpr uint64_t MaxTableFile = 0x7FFFFFF0u;

// The bytes of File from Offset up to Count (fewer at its end).
std::string ReadAt(TDbfFile& File, uint64_t Offset, uint64_t Count);
// Puts back the bytes of a file as Undo keeps them, writing only where the
// file holds other bytes now: the regions running to the end first (cut at
// their start, then written), the others, then the file's size.
void PutBackFile(TDbfFile& File, const TDbfPutBack& Undo);
// Whether Now, what a region of Undo holds in the file now, is its bytes
// as they were or as one of the batch's steps left them.
bool HeldAsBeforeOrByTheBatch(const TDbfPutBack& Undo, const TDbfRegion& Region, std::string_view Now);
// Whether every region of Undo holds, in File, the bytes as they were or
// those one of the batch's steps left (or, running to the end, nothing: a
// put-back cut there).
bool HoldsOnlyTheBatch(TDbfFile& File, const TDbfPutBack& Undo);
// Puts back, in File, each region of Undo that holds what the batch left
// there (or holds it as it was): a region another program wrote over
// since is left as that program left it. Records (of Length bytes, from
// Header on; Length 0 for a memo file) go back a record at a time: a
// record the batch wrote that holds neither is left; one between the
// batch's changes holds nothing of the batch's. The header's count goes
// back only with the rows past it; a table the batch emptied and another
// program added rows to since gets its rows back before those rows, its
// count theirs and its own (where its memo file holds nothing of that
// program's: MemoOurs). Whole: the batch wrote the file whole (else it may
// have stopped anywhere in it): what runs to the end holding the bytes as
// they were then says that another program took away what the batch wrote
// there, and the count stays as it is.
TDbfLeft PutBackWhereOurs(TDbfFile& File, const TDbfPutBack& Undo, uint64_t Header, size_t Length, bool Whole,
                          bool MemoOurs = true);
// What a put back left of a table's writes, for the user ("la fila (N 5,
// …) y las filas añadidas al final"; "" for nothing): Dbf and Memo, what
// PutBackWhereOurs left in its two files (records of Length bytes from
// Header on); RowName names a record of a run (" (N 5, …)"), as the batch
// wrote it where Written keeps that, else as it was; a record it gives no
// name is named by its number.
std::string LeftText(const TDbfLeft& Dbf, const TDbfLeft& Memo, uint64_t Header, size_t Length,
                     const std::function<std::string(std::string_view)>& RowName);
// Parts as the user reads a list of them: "a", "a y b", "a, b y c".
std::string ListText(const std::vector<std::string>& Parts);

}  // namespace DbfParts
