#pragma once
// The shared state of one open table, and the engine's pieces that its
// files share. The state's work lies in one file per concern:
//   DbfSession.cpp   locks, the write session, changes
//   DbfLooks.cpp     looks at the file and what another program wrote
//   DbfView.cpp      the records as this state holds them
//   DbfSameRow.cpp   whether the file holds a row as read; whether a write lands
//   DbfBatch.cpp     batches (holds) and their end
//   DbfJournal.cpp   batches' journals, and their rollback at an opening
//   DbfPutBack.cpp   putting back what a batch wrote (its undo and its journal's)
//   DbfMemoFields.cpp memo texts of records
//   DbfIndexUpkeep.cpp the .mdx, the orders, companions and side files
//   DbfLoad.cpp      reading the structure, loading, mending a closed table
// Not for the data-set layer.
//
// Each file sets only its own flags of the state; the others read them and
// call it to change them:
//   DbfSession.cpp   SessionDirty, SessionHeaderOwed, ReadLocks, ReadLockKind,
//                    Changes (EndSessionWritten, EndSessionUnwritten,
//                    OweSessionHeader, ClearStaleMark; LockRead, UnlockRead;
//                    TChange)
//   DbfLooks.cpp     the known file and its tick: KnownSize, KnownModified,
//                    RowsOwed, RowsOwedSince, KnownSince, KnownTaken,
//                    SettledModified, ViewChecked, OthersSince, OthersTaken,
//                    WroteSinceKnown, Looked, LookedHeader, Looks, LookFresh
//                    (FileWritten, ForgetKnown, KnowOwnWrites, KnowFileTakenIn,
//                    NoteOwnWrites, ViewCheckedAgainstRows)
//   DbfView.cpp      ViewStale (MarkViewStale, TakeViewStale)
//   DbfBatch.cpp     Holds, Pending, WaitingMemos, PendingEmptied, DeferWrites and
//                    the batch's undo (BeginHold, EndHolds, DropHolds, ForgetUndo)
// The header's own fields (TableId, Generation, StaleMark) are set where a
// header is read (DbfLoad.cpp, DbfLooks.cpp) and by the session that writes
// it (DbfSession.cpp); a batch whose end laid out its session's header and
// wrote nothing puts them back as they were (DbfBatch.cpp). Where the write
// protocol stands is WriteState (TWrite), which each entry checks (Expect).
#include <initializer_list>
#include <utility>

#include "platform/db/DbfInternal.h"
#include "platform/db/DbfPutBack.h"

// --- the shared state of one open table ---

// A file system may keep one time for all the writes of a tick: FAT keeps
// whole seconds, two at a time. A look that finds a file's time, size and
// header as known tells nothing of a write made in the tick of that time.
// The file's time is the file system's clock, which may run ahead of the
// machine's or behind it by any amount: the engine never compares the two.
// What it knows is that when it took a time, the file system's clock had
// reached it, so that tick is over at most DbfCoarsestTick later by the
// program's own tick count (GetTickCount, platform/rtl/Clock.h, which tests
// move on where a user would wait the tick out).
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
    // Where the state stands in writing its table, as its session, its
    // counters and its batch's undo tell it: the one protocol of its writes.
    //   Reading   no write session: this program writes nothing of it now
    //   Session   a write session (the write lock held) between changes
    //   Changing  inside a change outside a batch (BeginChange .. EndChange)
    //   Holding   a batch collects its rows (changes inside it write nothing)
    //   LaidOut   the batch's end laid out its writes and kept what they go
    //             over (KeepUndo), checked them (MovedSinceMeasured)
    //   Applying  the batch's end writes the table (ApplyPending)
    // Each entry of the protocol names the states it may be entered in
    // (Expect): another is a fault of the engine's own code, never of a file.
    enum class TWrite : uint8_t { Reading, Session, Changing, Holding, LaidOut, Applying };
    TWrite WriteState() const;
    void Expect(std::initializer_list<TWrite> Allowed) const;

    // The .dbf as this state last took it in or wrote it: its size and time
    // and its header. They can tell that the file must be taken in again,
    // never that a write is safe: a write lands on a record only when the
    // file, read at that moment under the lock, holds there the row the
    // writer read (CheckFileRow).
    uint64_t KnownSize = 0;
    uint64_t KnownModified = 0;
    // The tick of KnownModified may still hide a write: this state took
    // that time (RowsOwedSince: the tick count then) and has not yet read
    // the rows once the tick was over. Another program may have written
    // later in that tick, keeping the file's time, size and header, and no
    // look can tell. A reader's first look once DbfCoarsestTick has gone by
    // reads the rows from the file and compares them with the view (then
    // SettledModified is that time, and taking it again owes nothing), and
    // a flush, which writes the index, reads them at once (TakeInChanges).
    // Whatever the clocks say, a time costs the readers one such reading at
    // most, but for the seeks that miss while another program may still be
    // writing in its tick (TakeInAfterMiss). A file system that keeps no
    // time for the file (0) never tells a write: the rows are owed again a
    // tick after each reading.
    bool RowsOwed = false;
    uint32_t RowsOwedSince = 0;
    uint32_t KnownSince = 0;  // the tick count when KnownModified was first taken
    bool KnownTaken = false;
    uint64_t SettledModified = 0;
    // The view holds every row as the file held it when the rows were last
    // read (compared with the view, or taken in from them), and as this
    // state's own writes left them since: a write another program made
    // before that reading is in it; one it made since, in the tick of the
    // known time, may not be.
    bool ViewChecked = false;
    // The tick count when this state first took the last time it did not
    // give the file itself (at the opening, or taking in another program's
    // write). Until that time's tick is over, the program whose write gave
    // it may still be writing, keeping that time.
    uint32_t OthersSince = 0;
    bool OthersTaken = false;
    // The rows were read from the file and found as the view holds them (or
    // taken in from them): owed no more once the tick of the known time is
    // over, else due again when it is.
    void RowsRead();
    // Takes the file's size and time as known (RowsOwed with them); Ours:
    // this state's own write left them.
    void KnowFile(uint64_t Size, uint64_t Modified, bool Ours);
    // Whether the tick of the earliest time RowsOwed is for is over.
    bool TickOver() const;
    // Whether the tick of the last time another program gave the file (or
    // that the opening found) may still go on.
    bool OthersInTick() const;
    // This state wrote to the .dbf since KnownSize and KnownModified were
    // taken (NoteOwnWrites takes them again after a change).
    bool WroteSinceKnown = false;
    // A write of this state's reached its files: what the last look found
    // is not what they hold now (DbfLooks.cpp).
    void FileWritten() noexcept;
    // Forgets the file's known time: the next look takes the file in whole.
    void ForgetKnown() noexcept;
    // Takes the file's size and time as this state's own writes left them,
    // or as the view taken in anew found them (FromRows: from the rows,
    // which leaves no reading owed).
    void KnowOwnWrites(uint64_t Size, uint64_t Modified);
    void KnowFileTakenIn(uint64_t Size, uint64_t Modified, bool FromRows);
    // The view was (or was not) checked against the rows the last look
    // found (ViewChecked).
    void ViewCheckedAgainstRows(bool Checked) noexcept;
    // A change found the file holding other bytes than the view at a record
    // it read there: the view is taken in anew when the change ends
    // (MarkViewStale; TakeViewStale, which forgets it).
    bool ViewStale = false;
    void MarkViewStale() noexcept { ViewStale = true; }
    bool TakeViewStale() noexcept { return std::exchange(ViewStale, false); }
    int ReadLocks = 0;  // nested holders of the read lock
    TDbfLockKind ReadLockKind = dbfUnlock;
    // Nested changes (TChange, below): only the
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
    // A batch could not be put back from this table, which keeps its half
    // for the batch's journal, or from another of its tables, or its
    // journal could not be removed: the next opening once this state lets
    // go of the table puts it back, where the table is as the batch left
    // it. So nothing more is written to it from here (its index and header
    // neither: a session of ours since would leave the half in it, and a
    // row written since as the batch left it would be put back); a change
    // is refused, saying so.
    bool HalfKept = false;

    // A record was asked for that the file no longer holds (RecordBytes):
    // another program may have shrunk it. TakeInShrink looks at the file
    // again and takes in what that program left; true when the view changed,
    // and the reader does again what the read was for.
    mutable bool ReadPastEnd = false;
    bool TakeInShrink();
    // A seek found no record with its key (or an empty range): the view
    // only says what the file held at the last look, and another program
    // may have written the key since, in the tick of the known time too. A
    // look at the file, and what changed taken in; while that tick may hide
    // a write, the rows read and compared with the view too, unless the
    // view was checked against them since the file last changed otherwise
    // than by this state's own writes, and no other program's write may
    // still go on in its tick (OthersInTick: then every miss reads them).
    // True when the view changed, and the seek is made again (outside a
    // hold, whose view is its own). A file another program is half way
    // through writing (a count of records it does not hold yet) is looked
    // at again after each of SettlePauses, as for a write; what stays so
    // leaves the view as it is.
    bool TakeInAfterMiss();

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
    // Nothing was written (to the table or its memo file) since the last
    // look: what it found is what an append measures right before its write.
    bool LookFresh = false;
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
    // Kept from one write to the next: the row an append writes, with its
    // end mark, and a key built for an order.
    std::vector<char> AppendRow;
    std::vector<uint8_t> KeyScratch;
    TDbfRowKeys RowKeys;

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
    // A memo text a batch writes waits for its end. Meanwhile the memo
    // field holds a stand-in for a block: a number no block of the memo file
    // takes (counting down from the largest the field's digits hold, beyond
    // the block numbers a memo file can reach), and WaitingMemos its text.
    // The end writes the text of each stand-in a row of the batch holds,
    // after what the memo file holds then, and puts its block in that row's
    // field: only those fields, so that no block another program wrote is
    // ever taken for one of the batch's. A copy of the row taken before the
    // end (a window of a data set) still reads its text, and compares as
    // the row written: PlacedMemos keeps the block each stand-in went to.
    std::map<uint64_t, std::string> WaitingMemos;
    std::map<uint64_t, uint32_t> PlacedMemos;
    uint64_t StandIns = 0;  // stand-ins given out so far
    // The header a write session starts with (its stale mark), owed from
    // its opening until its first write (in a batch, until the batch is
    // written).
    bool SessionHeaderOwed = false;
    // Set, writes of the header go there instead of the file (a batch's
    // end lays out its session's writes before its journal).
    std::vector<std::pair<uint64_t, std::string>>* DeferWrites = nullptr;
    bool HasPending() const { return !Pending.empty() || PendingEmptied || !WaitingMemos.empty(); }
    // A record changed by a write inside a hold (the row as the change began
    // from in AsRead, or the view's when none is given).
    void KeepPending(uint32_t RecNo, const char* Bytes, const char* AsRead,
                     const std::vector<std::pair<int, AnsiString>>* MemosAsRead);
    // Memo texts of a row: written now at the end of the memo file (its
    // blocks and the field's digits checked before a byte is written), or
    // kept for the batch's end (PendMemos); their blocks go into Buffer.
    void WriteMemos(char* Buffer, const TDbfMemoTexts& Memos);
    void PendMemos(char* Buffer, const TDbfMemoTexts& Memos);
    // The one answer to "is this the same row" (DbfSameRow.cpp): every byte
    // of the two records equal, the deletion flag included, but for a memo
    // field, which is the same when its text is. Row's memo texts are read
    // from the memo file as it is now (RowFrom File: a record just read from
    // the file) or as the view shows them (View: waiting memos of a batch
    // included); AsRead's as the view shows them, or, for the fields
    // MemosAsRead gives, those texts (the texts as first read).
    enum class TMemoFrom { File, View };
    bool SameRow(const char* Row, TMemoFrom RowFrom, const char* AsRead,
                 const std::vector<std::pair<int, AnsiString>>* MemosAsRead = nullptr);
    // The one place a change of a row of the file is made (DbfSameRow.cpp):
    // Row, the record the file holds now (the same row as AsRead, checked
    // first), takes from Changed the bytes of each field the change made
    // other than AsRead and the deletion flag when it changed; every other
    // byte stays the file's (a memo field the change left keeps the block
    // the file holds now).
    void Land(char* Row, const char* Changed, const char* AsRead) const;
    // A memo's text as the memo file holds it now.
    AnsiString FileMemo(uint32_t Block);
    // A memo field's text as the view shows it (a waiting memo's, or one a
    // stand-in was placed at).
    AnsiString ViewMemo(const char* Buffer, int Field);
    // A stand-in for the block of a memo of Field that waits for a batch's end.
    uint64_t NewStandIn(const TDbfFieldDef& Field);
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
    // The header bytes this state keeps (12..29: the session count, the
    // stale mark, the table id, the structure's checksum, our mark, the
    // production flag and the code page), never the count.
    void WriteHeader();
    // The count (and the date): written only by a change that measured, in
    // the file under the lock, the records it counts.
    void WriteCount(uint32_t Records);
    // Opens the write session when none is (taking the write lock, or raising
    // dbeInUse) and leaves the read lock held exclusive for one change: the
    // caller lets it go with UnlockRead (TChange, below, does both).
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
    // Ends the write session once its writes are done (a flush): its write
    // lock goes.
    void EndSessionWritten() noexcept;
    // The session's first writes are owed again (a batch that laid them out
    // wrote nothing).
    void OweSessionHeader() noexcept { SessionHeaderOwed = true; }
    // The stale mark cleared and the header written with it, when it is set
    // (a flush that wrote the index).
    void ClearStaleMark();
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
    // writes, which takes them in while that tick may go on as well; a
    // seek that missed, likewise (TakeInAfterMiss).
    enum class TLookFor { Writing, Reading, Indexing, Missed };
    // The look with the read lock held, and what it found taken in. With
    // Anyway the file is taken in even when it looks as known. A file taken
    // in though it looks as known is taken from its rows, never from an
    // index whose stamp that look would fit.
    TTakeIn TakeInChanges(bool Anyway = false, TLookFor For = TLookFor::Writing, bool FromRows = false);
    // The file taken in from its rows, never from the index (a record
    // landed on by a key that is not its own: the index holds keys the rows
    // no longer have, under a stamp that fits the file).
    void TakeInFromRows();
    // The same for a write: a file being written (Busy) is looked at again
    // after each of SettlePauses, and Busy only when it stays so.
    TTakeIn TakeInWhenSettled(bool Anyway = false);
    // The records an append goes after, measured in the file under the
    // change's lock right before it writes: the header's count. Records past
    // it are a row another program is adding, whose count comes within a
    // moment (the count is read again after SettlePauses), or, when they
    // stay, no rows: the append goes over them, and Looked.Size tells how
    // far they reach. A count past the file's end that stays is dbeBusy.
    uint32_t RowsToAppendAfter();
    // Whether the view holds every record as the file holds it now (read
    // past the cache, a run of records at a time): the cached ones byte for
    // byte, and each one by its keys in every order and by its deletion
    // mark where the marks are counted.
    bool ViewIsFile();
    // Whether the view holds record RecNo as Row (its bytes as the file
    // holds them now): the cached bytes, its deletion mark where the marks
    // are counted, and its key in every order loaded.
    bool ViewHolds(uint32_t RecNo, const char* Row);
    // Takes KnownSize and KnownModified again after this state's own writes.
    void NoteOwnWrites() noexcept;
    // The view again from the file: the cache and the deleted marks, the
    // orders held in memory brought to the rows (TakeInRows), the others as
    // at the opening (from the .mdx when it fits the file, unless FromRows:
    // then from the rows in the same reading, starting from the .mdx as it
    // stands, and the .mdx is written anew by the next flush that may write
    // it).
    void RefreshView(uint64_t Size, uint64_t Modified, bool FromRows = false);
    // The orders held in memory brought to the rows as the file holds them
    // now (read a run at a time), with the deleted marks: each record whose
    // key changed moved to its place, a record added put in, one gone taken
    // out; an order where too many moved is sorted anew instead. A file
    // shorter than its records leaves them to be made again when next
    // wanted (dbeDamaged, ReadPastEnd).
    void TakeInRows();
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
    // (AnsiString() when all are as read, else what is not); KeepUndo lays
    // out every write Apply will make (the session's header, the memos'
    // blocks, the runs with the batch's rows in them, the rows appended)
    // and keeps what they go over and what they leave (Undo), before a
    // byte of any table of the batch is written; Apply makes those writes; UndoApplied puts back what
    // it wrote when another table of the batch could not be written, and
    // says whether it could; SyncFiles makes what was written reach the
    // disk; DropPending forgets the batch and takes the file in as it is.
    AnsiString CheckPending();
    void KeepUndo();
    // Right before Apply: every stretch of the files Apply writes or relies
    // on (where the rows end and the count, each run, where the memo file
    // ends and its pointer) read again, and compared with what KeepUndo
    // kept of it; AnsiString() when all still hold that, else what another
    // program may have done (and nothing of it is to be put back).
    AnsiString MovedSinceMeasured();
    const TDbfUndo& Undo() const { return FUndo; }
    void ApplyPending();
    // Cut: the table whose own write failed, put back whole (what it holds
    // otherwise there is taken as the batch's, cut short). A table written
    // whole is put back only where it holds what the batch wrote: what
    // another program wrote over that since is left as it is, and Left
    // names it ("la fila (N 5, …) y las filas añadidas al final").
    bool UndoApplied(bool Cut, AnsiString& Left) noexcept;
    void SyncFiles();
    // The batch is over: what its end kept of its writes goes with it.
    void ForgetUndo() noexcept { FUndo = TDbfUndo(); }
    // A batch never ended (its table closed while it held): none of it is
    // written, and the holds go.
    void DropHolds() noexcept;
    void DropPending() noexcept;
    // The batch's rows, memos and emptying forgotten, nothing else done.
    void ForgetPending() noexcept;
    // The .mdx is this table's, whole, with the tags as this engine makes
    // their keys (for the rows as they were when it was written).
    bool MdxOurs(TMdxReader& Reader) const;
    // And written for the file as it is now.
    bool MdxFits(TMdxReader& Reader, uint64_t Size, uint64_t Modified) const;
    // FolderNames: the names of the table's folder as the opening listed
    // them a moment before; null to list them here.
    void TryMoveCompanionsHome(const std::vector<std::string>* FolderNames = nullptr);
    // The names among FolderNames of this table's side files (SidePath),
    // but those it uses as companions.
    std::vector<std::string> SideFilesOf(const std::vector<std::string>& FolderNames) const;
    void RemoveDeadSideFiles(const std::vector<std::string>& Side);
    // Whether an order the .mdx keeps is not loaded yet.
    bool OrdersToLoad() const;
    void EnsureOrders();
    void EnsureOrder(int Index);
    // Keeps Reader as FittingMdx when it holds the whole file and a stored
    // tag is still to load.
    void KeepFittingMdx(std::unique_ptr<TMdxReader> Reader);
    // Our index as it stands, for the rows as they were when it was
    // written, is where the orders not loaded start: the rows then move
    // what changed since (TDbfOrdersToRows), which costs less than a sort.
    // An index not ours or not whole, or for rows too far from these, is
    // left aside.
    void StartOrdersFrom(TMdxReader& Reader);
    // The orders not loaded made from the rows (read through the view),
    // starting from our index as it stands.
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
    // The writes KeepUndo laid out for ApplyPending: the session's header
    // writes (made in memory, the file's deferred: the session is put back
    // in memory when the batch writes nothing, FSessionSaved), the memos'
    // first block, their texts and the blocks each stand-in goes to, and
    // the rows appended with the end mark after them.
    struct TSessionSaved {
        std::array<uint8_t, 32> Header{};
        std::vector<uint8_t> Descriptors;
        uint32_t TableId = 0;
        uint16_t Generation = 0;
        bool StaleMark = false;
    };
    std::optional<TSessionSaved> FSessionSaved;
    std::vector<std::pair<uint64_t, std::string>> FSessionWrites;
    uint32_t FMemoStart = 0;
    std::vector<std::string_view> FMemoTexts;
    std::map<uint64_t, uint32_t> FPlaced;
    std::string FRows;
    // The batch wrote the .dbf, the memo file (or put them back): SyncFiles
    // makes those reach the disk.
    bool FDbfWritten = false, FMemoWritten = false;
    // What ApplyPending writes over and leaves: the .dbf's header units,
    // the runs it writes (FRuns as read, then with the batch's rows), what
    // its appended rows go over or cut; the memo file's pointer and what
    // its memos go past the end of; for an emptying, both files' bodies.
    TDbfUndo FUndo;
};

// The engine's pieces shared by its files (DbfTableParts.cpp and the files
// named above).
namespace DbfParts {

// Windows ANSI (code page 1252) in the dBase language-driver numbering; the
// usual readers map it to cp1252 (as they do 0x03, 0x58 and 0x59, accepted too).
inline constexpr uint8_t LanguageAnsi = 0x57;
inline constexpr uint8_t VersionPlain = 0x03;
// A table with memos is written with the version byte 0x83 and its memos in
// the older layout (text ended by 0x1A 0x1A): the level-4 memo block (0x8B
// tables) is read two ways by the usual readers (with and without its 8-byte
// head in the length), and some readers refuse 0x8B tables outright, while
// every reader takes 0x83 with these memos. Both are read.
inline constexpr uint8_t VersionWithMemo = 0x83;
inline constexpr uint8_t VersionLevel4Memo = 0x8B;
// Our mark in header bytes 24..25 (see DbfTableParts.cpp).
inline constexpr uint8_t OwnMark[2] = {'Z', '4'};
// Field descriptor byte 31 says "this field has a tag in the production
// index"; byte 30 (reserved) is our note that the tag is descending, so a lost
// .mdx can be rebuilt with the right direction.
inline constexpr int DescIndexed = 31;
inline constexpr int DescDescending = 30;
// The lock slots of a .dbf (see DbfSession.cpp).
inline constexpr int ReadSlot = 0;
inline constexpr int WriteSlot = 1;
// A batch's end and a reading of every row read the file a run at a time:
// a run takes along up to RunGap records between two wanted ones, up to
// RunMost bytes.
inline constexpr uint32_t RunGap = 4;
inline constexpr size_t RunMost = size_t(256) << 10;
// The moments (milliseconds) the engine waits before it looks again at a
// file another program is writing, and after which it takes what it finds
// as the file's settled state, or refuses the change as "being written".
inline constexpr uint32_t SettlePauses[] = {50, 100, 200};
// The moments (milliseconds) the engine waits for a lock another program
// holds (its change, or its batch for as long as the batch lasts) before it
// takes the table as in use: some six seconds in all.
inline constexpr uint32_t LockPauses[] = {20, 50, 100, 200, 400, 800, 1600, 3200};
// Takes the lock Kind on Slot of File, waiting after each of LockPauses
// while another holder keeps it (never blocking in the system: a holder
// that never lets go is waited for no longer than that); false when it
// still does.
bool LockWithin(TDbfFileSystem& Fs, TDbfFile& File, int Slot, TDbfLockKind Kind);
// Look (a look at the file, answering an enum with Busy) taken again after
// each of SettlePauses while it finds another program half way through its
// write; what it answers last.
template <class TLook>
auto LookWhenSettled(TDbfFileSystem& Fs, const TLook& Look) {
    auto in = Look();
    for (uint32_t pause : SettlePauses) {
        if (in != decltype(in)::Busy) break;
        Fs.Pause(pause);
        in = Look();
    }
    return in;
}

bool KnownVersion(uint8_t V);
bool ValidFieldName(std::string_view Name);
bool ValidWidth(char Type, int Length, int Decimals);
std::string Normalize(const std::string& Path);
using TRegistryKey = std::pair<TDbfFileSystem*, std::string>;
using TRegistry = std::map<TRegistryKey, std::weak_ptr<TDbfTable>>;
// The tables open in this program, by file system and normalized path.
TRegistry& Registry();
std::shared_ptr<TDbfTable> OpenInstance(TDbfFileSystem& Fs, const std::string& Real);
std::string StripExtension(const std::string& Path);
std::string ExtensionOf(const std::string& Path);
std::string CompanionPath(const std::string& DbfPath, const char* Ext);
std::string FindCompanion(TDbfFileSystem& Fs, const std::string& DbfPath, const char* Ext);

[[noreturn]] void RaiseInUse(const std::string& Path);
[[noreturn]] void RaiseReplaced(const std::string& Path);
[[noreturn]] void RaiseHalfKept(const std::string& Path);
[[noreturn]] void RaiseRelaid(const std::string& Path, bool Writing);
[[noreturn]] void RaiseBusy(const std::string& Path);
[[noreturn]] void RaiseAdopted(const std::string& Path);
[[noreturn]] void RaiseMemoReplaced(const std::string& Path);
[[noreturn]] void RaiseBatchDropped(const AnsiString& Tables, int Count, const std::string& Path,
                                    const AnsiString& Why);
// A batch whose write failed on the table at Path (Error, the system's
// words), of which the tables of Kept could not be put back as read, and
// of whose writes Left names what another program wrote over since ("en la
// tabla t, la fila (…)"; LeftCount tables), left as that program left it.
[[noreturn]] void RaiseBatchNotWritten(const AnsiString& Tables, int Count, const std::string& Path,
                                       const AnsiString& Error, const AnsiString& Kept, int KeptCount,
                                       const AnsiString& Left = {}, int LeftCount = 0);
extern const char* const ShrunkUnderBatch;
// What a batch says of a table whose memo file another program emptied or
// packed under it.
extern const char* const MemosGoneUnderBatch;
// What follows "otro programa ha cambiado la fila (…)" in a batch's refusal.
extern const char* const RowReplaced;

std::string SidePath(const std::string& Path);
bool IsSideFile(const std::string& LowerName, const std::string& Ext);
std::unique_ptr<TDbfFile> ClaimTable(TDbfFileSystem& Fs, const std::string& Real);
uint32_t NewTableId();
uint32_t RecordsHeld(TDbfFile& File, uint32_t HeaderLength, uint32_t RecordLength, uint64_t Size,
                     uint32_t Counted);
uint32_t StructureChecksum(const uint8_t* Header, const std::vector<uint8_t>& Descriptors);
// Whether the checksum in Header (bytes 20..23) is StructureChecksum's of
// this header and these descriptors, the language driver (byte 29) aside:
// another program that sets the table's code page changes that byte alone.
bool StructureMatches(const uint8_t* Header, const std::vector<uint8_t>& Descriptors);
AnsiString Quoted(const std::string& Path);
std::string FieldsExpression(const std::vector<std::string>& Names, bool Upper);
std::vector<std::string> SplitFields(std::string_view List);
std::unique_ptr<TDbfOrdering> MakeOrdering(const std::vector<TDbfFieldDef>& Fields, const TDbfIndexSpec& Spec,
                                           bool Stored, AnsiString& Why);
void FlagFieldTags(uint8_t* Descriptors, size_t Fields,
                   const std::vector<std::unique_ptr<TDbfOrdering>>& Orders, size_t Tags);

// Field number Field of the table (dbeFieldNotFound when it has none), and
// its bytes in a record buffer: asked for every value read, so inline.
[[noreturn]] void RaiseNoField(const TDbfTableState& S, int Field);
inline const TDbfFieldDef& FieldOf(const TDbfTableState& S, int Field) {
    if (Field < 0 || size_t(Field) >= S.Fields.size()) RaiseNoField(S, Field);
    return S.Fields[size_t(Field)];
}
inline std::string_view Raw(const char* Buffer, const TDbfFieldDef& F) {
    return {Buffer + F.Offset, size_t(F.Length)};
}
// The number a memo field's digits hold (0 when blank): a block of the memo
// file, or a stand-in of a batch's memo (beyond any block).
uint64_t MemoNumberOf(const TDbfTableState& S, const char* Buffer, const TDbfFieldDef& F);
// The largest number a memo field's digits hold, and the largest block.
uint64_t LargestMemoNumber(const TDbfFieldDef& F);
uint64_t LastMemoBlock(const TDbfFieldDef& F);
[[noreturn]] void RaiseNoMoreMemos(const TDbfTableState& S, const TDbfFieldDef& F);
void PutMemoBlock(char* Buffer, const TDbfFieldDef& F, uint64_t Block);
// A value asked of a field of another kind (Wanted: "num\xE9rico" ...).
[[noreturn]] void WrongKind(const TDbfFieldDef& F, const char* Wanted);

// The read lock held for a scope.
class TReadLock {
public:
    TReadLock(TDbfTableState& S, TDbfLockKind Kind) : FState(S) { S.LockRead(Kind); }
    ~TReadLock() { FState.UnlockRead(); }
    TReadLock(const TReadLock&) = delete;
    TReadLock& operator=(const TReadLock&) = delete;

private:
    TDbfTableState& FState;
};

// One change to the table's files: the write session opened (or refused) and
// readers kept out until the change is whole. Outside a hold the file is
// looked at when the change begins and taken as the change left it when it
// ends, before another program may change it. A change inside another
// (a memo written for a row) is part of it: the outer one looked. Blind: the change
// compares no row of the file with a row as read (see BeginWrite).
class TChange {
public:
    explicit TChange(TDbfTableState& S, bool Blind = true) : FState(S), FRaising(std::uncaught_exceptions()) {
        S.BeginChange(Blind);
    }
    ~TChange() { FState.EndChange(std::uncaught_exceptions() > FRaising); }
    TChange(const TChange&) = delete;
    TChange& operator=(const TChange&) = delete;

private:
    TDbfTableState& FState;
    int FRaising;  // exceptions under way when the change began
};

void LetGoOfWriteLock(TDbfFile& File) noexcept;

[[noreturn]] void RaiseRowChanged(TDbfTableState& S, uint32_t RecNo, bool Gone);
void CheckFileRow(TDbfTableState& S, uint32_t RecNo, const char* AsRead,
                  const std::vector<std::pair<int, AnsiString>>* MemosAsRead, std::string& Out);
const char* CheckViewRow(TDbfTableState& S, uint32_t RecNo, const char* AsRead,
                         const std::vector<std::pair<int, AnsiString>>* MemosAsRead = nullptr);

// Loading (DbfLoad.cpp, DbfIndexUpkeep.cpp).
void ReadStructure(TDbfTableState& S, uint64_t Size, bool* Rewritten = nullptr);
TDbfTableEnd MeasureFileEnd(TDbfTableState& S, uint64_t Size);
// The structure read and the end measured as they stay: a file whose
// header does not fit its records (a count past its end, records or bytes
// past the counted ones, a field list that cannot be read or does not fit
// our mark) is looked at again after each of SettlePauses; what stays the
// same across two looks is the file as it is (its damage raised, dbeDamaged,
// or its end given), and what keeps changing is being written (dbeBusy).
// Size and Modified: the file's at the last look.
TDbfTableEnd SettledEnd(TDbfTableState& S, uint64_t& Size, uint64_t& Modified, bool* Rewritten);
std::unique_ptr<TDbfTableState> LoadState(TDbfFileSystem& Fs, const std::string& Path, bool Writable);
// The process Pid of this machine as a number no other process shares: a
// sum of the machine's boot and the moment the process started, as /proc
// tells them; 0 when they cannot be read. OwnProcessIdentity: this
// process's.
uint64_t ProcessIdentity(long Pid);
uint64_t OwnProcessIdentity();
// A process as a file it wrote keeps it (a batch's journal): the machine's
// boot, the namespace its number belongs to, the number and the moment it
// started (in the system's ticks since the boot; 0 when unknown).
struct TDbfWriter {
    std::string Boot;
    uint64_t Namespace = 0, Pid = 0, Start = 0;
};
TDbfWriter OwnWriter();
// Whether Writer is a process of this machine whose number means here what
// it meant to it (the same boot, the same namespace of numbers): only then
// does WriterLives tell whether it still runs.
bool WriterHere(const TDbfWriter& Writer);
bool WriterLives(const TDbfWriter& Writer);
// Whether the process of this machine that left a file of ours (a batch's
// journal, a side file), the process number Pid its name gives, may still
// run: a process of that number lives here and, where the file tells who
// wrote it (Writer: that process's ProcessIdentity; 0 where the file does
// not say, as older versions wrote them), it is that one. A number the
// system gave again to another process since keeps nothing.
bool WriterMayLive(long Pid, uint64_t Writer);
// The process number and ProcessIdentity (0 when the name carries none)
// that a side file's tag, the part of its name between its table's file
// name and ".new", gives; Pid 0 for a tag that names no process.
void SideFileWriter(const std::string& Tag, long& Pid, uint64_t& Writer);

// Batches' journals (DbfJournal.cpp). A batch's end writes, before a byte of
// any of its tables, one journal beside them with what the batch writes
// over in each (their Undo), and removes it once the tables are written and
// on the disk.
class TDbfJournal {
public:
    TDbfJournal();
    ~TDbfJournal();  // lets go of the file, leaving it as it is
    TDbfJournal(const TDbfJournal&) = delete;
    TDbfJournal& operator=(const TDbfJournal&) = delete;
    // Writes the journal of Tables (KeepUndo done; all in one folder) and
    // makes it reach the disk, whole, under its name, before it returns;
    // raises what the file system raises.
    void Write(const std::vector<TDbfTableState*>& Tables);
    // Where no lock service serves the folder: whether another program has
    // taken the journal away since (it judged the batch killed, and put its
    // tables back). The batch then writes nothing more.
    bool Taken();
    // Removes it (or, failing that, marks it ended: it puts nothing back);
    // false when it could do neither, and the journal is left whole.
    bool Remove() noexcept;

private:
    class TBeat;
    TDbfFileSystem* FFs = nullptr;
    std::string FPath;
    bool FVisible = false;  // under its name (not the passing one)
    bool FServed = true;    // a lock service answered for it
    std::string FHead;      // its header as written, but for its beat
    std::unique_ptr<TDbfFile> FFile;
    std::unique_ptr<TBeat> FBeat;  // goes before the file
};
// A batch that could not write its journal: none of it was written.
[[noreturn]] void RaiseJournalNotWritten(const AnsiString& Tables, int Count, const AnsiString& Error);
// A batch whose journal another program took away while it wrote its
// tables (TDbfJournal::Taken): before it wrote them all, or once it had
// (AllWritten).
[[noreturn]] void RaiseJournalTaken(const AnsiString& Tables, int Count, bool AllWritten);
// A batch written whole whose journal could be neither removed nor marked
// ended: the next opening of its tables puts it back.
[[noreturn]] void RaiseJournalNotRemoved(const AnsiString& Tables, int Count);
// Puts back the batches a program of ours left half-written (killed between
// two writes of a batch's end) whose journals name the table at DbfPath,
// before the table is read (see DbfJournal.cpp). dbeBusy, with the journal
// left for later, while another program writes a table it names. What is
// left half written, and journals that act on nothing, are told through
// TakeNotices. The names of the table's folder, as listed for this
// (journals it removed among them).
std::vector<std::string> RollBackJournals(TDbfFileSystem& Fs, const std::string& DbfPath);
// What the openings of tables in Folder found of batches left half written
// that they could not make whole, for the user; each told once.
std::vector<AnsiString> TakeNotices(const std::string& Folder);
std::string FindStray(TDbfFileSystem& Fs, const std::string& DbfPath, const std::string& Ext, uint32_t Id);
void SetUpOrders(TDbfTableState& S, uint64_t FileSize, uint64_t Modified);

}  // namespace DbfParts
