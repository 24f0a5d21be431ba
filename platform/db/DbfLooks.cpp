// Looks at the file: what another program wrote since this state last
// looked, and taking it in.
#include <algorithm>
#include <cstring>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Clock.h"

using namespace DbfParts;

namespace {

// Whether the fields a record is read by are the same in two descriptor
// areas: each field's name, type, width and decimals, and the end mark after
// the last. The other bytes of a descriptor (the index flag, reserved bytes
// other programs use) may differ.
bool SameLayout(const uint8_t* Ours, const uint8_t* Theirs, size_t Fields, bool Ended) {
    // Descriptors alike byte for byte (every look of a file no one else
    // touched) need no compare field by field.
    const bool alike = std::memcmp(Ours, Theirs, 32 * Fields) == 0;
    for (size_t i = 0; i < Fields && !alike; ++i) {
        const uint8_t* a = Ours + 32 * i;
        const uint8_t* b = Theirs + 32 * i;
        if (std::memcmp(a, b, 12) != 0 || a[16] != b[16] || a[17] != b[17]) return false;
    }
    return !Ended || Theirs[32 * Fields] == 0x0D;
}

}  // namespace

void TDbfTableState::Reread() {
    if (Memo) Memo->Forget();  // memos are read again from here on
    if (Holds > 0) return;     // the batch's view is its own until it ends
    TReadLock lock(*this, dbfLockShared);
    TakeInChanges(false, TLookFor::Reading);
}

void TDbfTableState::FileWritten() noexcept {
    WroteSinceKnown = true;
    LookFresh = false;
}

void TDbfTableState::ForgetKnown() noexcept { KnownModified = 0; }

void TDbfTableState::KnowFileTakenIn(uint64_t Size, uint64_t Modified, bool FromRows) {
    KnowFile(Size, Modified, false);
    if (FromRows && RowsOwed) RowsRead();
    WroteSinceKnown = false;
}

void TDbfTableState::KnowOwnWrites(uint64_t Size, uint64_t Modified) {
    KnowFile(Size, Modified, true);
    WroteSinceKnown = false;
}

void TDbfTableState::NoteOwnWrites() noexcept {
    if (!WroteSinceKnown) return;
    try {
        const auto [size, modified] = File->SizeAndModified();
        KnowOwnWrites(size, modified);
    } catch (const EDatabaseError&) {
        // The next look takes the file in whole, as another program's.
    }
}

void TDbfTableState::ViewCheckedAgainstRows(bool Checked) noexcept { ViewChecked = Checked; }

void TDbfTableState::RereadRecord(uint32_t RecNo) {
    if (Holds > 0 || Loss != TLoss::None || RecNo < 1 || RecNo > Count) return;
    // One read, without the lock: a record read half written by another
    // program of ours only differs, and the file is then taken in under it.
    // Not cached: the next read of it reads the file.
    Scratch.resize(size_t(RecordLength));
    const bool stale = TakeViewStale();
    const bool asViewed = ReadFileRecord(RecNo, Scratch.data()) && !TakeViewStale();
    if (stale) MarkViewStale();
    if (asViewed) return;
    TReadLock lock(*this, dbfLockShared);
    TakeInChanges(true);
}

bool TDbfTableState::TakeInShrink() {
    // In a hold nothing is taken in: its end refuses the batch.
    if (!ReadPastEnd || Holds > 0) return false;
    ReadPastEnd = false;
    const uint64_t version = Version;
    Reread();
    return Version != version;
}

bool TDbfTableState::TakeInAfterMiss() {
    if (Holds > 0 || Loss != TLoss::None) return false;
    const uint64_t version = Version;
    const auto look = [&] {
        TReadLock lock(*this, dbfLockShared);
        return TakeInChanges(false, TLookFor::Missed);
    };
    // Another program between its count and its rows is done in a moment:
    // the look is taken again after each of SettlePauses, as a write's is,
    // without the read lock meanwhile (a writer of ours need not wait for a
    // reader). What stays so is answered from the view.
    LookWhenSettled(*Fs, look);
    return Version != version;
}

void TDbfTableState::KnowFile(uint64_t Size, uint64_t Modified, bool Ours) {
    // The tick of a time is over DbfCoarsestTick after this state first
    // took it, by the program's own tick count: the file system's clock had
    // reached it then, whatever the machine's clock says. A reading owed
    // for an earlier time stays owed, due when that time's tick is over: a
    // write of ours since gave the file another time, but the view still
    // lacks what that tick may hide.
    if (Modified != KnownModified || !KnownTaken) KnownSince = GetTickCount();
    KnownTaken = true;
    KnownSize = Size;
    KnownModified = Modified;
    if (!RowsOwed && (Modified != SettledModified || Modified == 0)) {
        RowsOwed = true;
        RowsOwedSince = KnownSince;
    }
    if (!Ours) {
        OthersSince = KnownSince;
        OthersTaken = true;
    }
}

bool TDbfTableState::TickOver() const { return uint32_t(GetTickCount() - RowsOwedSince) >= DbfCoarsestTick; }

bool TDbfTableState::OthersInTick() const {
    return OthersTaken && uint32_t(GetTickCount() - OthersSince) < DbfCoarsestTick;
}

void TDbfTableState::RowsRead() {
    ViewChecked = true;
    // A file system that keeps no time for the file (0): nothing but its
    // rows can tell another program's write, at any time. The reading is
    // owed again a tick after this one.
    if (KnownModified == 0) {
        RowsOwed = true;
        RowsOwedSince = GetTickCount();
        return;
    }
    // Nothing the tick of the known time can hide is left once it is over;
    // until then the next reading is due when it is.
    if (uint32_t(GetTickCount() - KnownSince) >= DbfCoarsestTick) {
        RowsOwed = false;
        SettledModified = KnownModified;
    } else {
        RowsOwedSince = KnownSince;
    }
}

TDbfTableState::TLookAt TDbfTableState::LookAtFile() {
    if (Loss != TLoss::None) return TLookAt::Lost;
    Looked = File->Look();
    ++Looks;
    LookFresh = true;
    if (Looked.Replaced) {
        Loss = TLoss::Replaced;
        return TLookAt::Lost;
    }
    // The header is read at every look: the file's size and time may stay
    // as they were through another program's write (a coarse clock keeps
    // one time for a second or two, and a rewrite in place keeps the size).
    LookedHeader.resize(size_t(HeaderLength));
    LookedHeader.resize(File->Read(0, LookedHeader.data(), LookedHeader.size()));
    const std::vector<uint8_t>& h = LookedHeader;
    const size_t fields = Fields.size();
    // Another layout: another version, header or record length, or other
    // fields in the same lengths.
    if (h.size() >= 12 && (h[0] != Header[0] || DbfGet16(h.data() + 8) != uint32_t(HeaderLength) ||
                           DbfGet16(h.data() + 10) != uint32_t(RecordLength)))
        Loss = TLoss::Relaid;
    else if (h.size() == size_t(HeaderLength) &&
             !SameLayout(Descriptors.data(), h.data() + 32, fields, size_t(HeaderLength) > 32 * fields + 32))
        Loss = TLoss::Relaid;
    if (Loss != TLoss::None) return TLookAt::Lost;
    // A file shorter than its header is being written anew; a count of more
    // records than the file holds is a writer between its rows and its
    // count (or a file cut short): neither can be taken in now.
    if (h.size() < size_t(HeaderLength) ||
        uint64_t(HeaderLength) + uint64_t(DbfGet32(h.data() + 4)) * uint64_t(RecordLength) > Looked.Size)
        return TLookAt::Busy;
    const bool same = Looked.Size == KnownSize && Looked.Modified == KnownModified &&
                      std::equal(Header.begin(), Header.end(), h.begin()) &&
                      std::equal(Descriptors.begin(), Descriptors.end(), h.begin() + 32);
    return same ? TLookAt::Known : TLookAt::Changed;
}

bool TDbfTableState::LookedOurs() const {
    return LookedHeader.size() >= 32 && LookedHeader[24] == OwnMark[0] && LookedHeader[25] == OwnMark[1];
}

uint32_t TDbfTableState::LookedTableId() const {
    return LookedOurs() ? DbfGet32(LookedHeader.data() + 16) : 0;
}

TDbfTableState::TTakeIn TDbfTableState::TakeInChanges(bool Anyway, TLookFor For, bool FromRows) {
    const TLookAt look = LookAtFile();
    if (look == TLookAt::Lost) {
        // Nothing more goes to that file: the session ends with no write.
        EndSessionUnwritten();
        return TTakeIn::Lost;
    }
    if (look == TLookAt::Busy) return TTakeIn::Busy;
    // A file as known may still hold another program's write of the tick
    // of its time: its rows are compared with the view, for a reader once
    // that tick is over, for the index a flush writes, and for a seek that
    // missed, and taken in when they differ. A write needs no more: it
    // compares the rows it replaces with the file. Within the tick a seek
    // that missed needs no more either after this state's own write to a
    // view checked against the rows: nothing another program wrote before
    // that write is missing from the view, and what it writes after it in
    // that tick is taken in once the tick is over, as if it came then. Only
    // while the program whose write gave the file a time may still be
    // writing in its tick is every miss a reading.
    const bool unseen = look == TLookAt::Known;
    if (unseen && !Anyway) {
        const bool missOwed = TickOver() || !ViewChecked || OthersInTick();
        const bool rowsOwed =
            RowsOwed && (For == TLookFor::Indexing || (For == TLookFor::Missed && missOwed) ||
                         (For == TLookFor::Reading && TickOver()));
        if (!rowsOwed || ViewIsFile()) {
            if (rowsOwed) {
                // What was made of rows read before the cache last held
                // them (the cursors' maps under a filter, the copies along
                // the orders) is made again from the rows as they are.
                Cache.Bump();
                NewEpoch();
                RowsRead();
            }
            WroteSinceKnown = false;
            return TTakeIn::Same;
        }
    }
    const uint8_t* h = LookedHeader.data();
    const bool own = LookedOurs();
    const uint32_t id = LookedTableId();
    // A table of ours whose header has lost its mark or carries another id:
    // another table copied over this one (the same file), or a program that
    // cleared the header's reserved bytes. Which of the two cannot be told
    // from the header; the file is taken in as the table it is now, and the
    // session that began on the other ends without another byte.
    const bool adopted = TableId != 0 && id != TableId;
    if (adopted) EndSessionUnwritten();
    // The header's other bytes, and the descriptors' (the index flags,
    // reserved bytes), as the file has them now: another program may set
    // them (a code page, a date, its own marks) without changing the layout,
    // which the look compared.
    Descriptors.assign(h + 32, h + 32 + Descriptors.size());
    StructureSum.reset();
    std::copy(h, h + 32, Header.begin());
    // The rows are those the header counts: whole records past the count
    // are no rows (another program removed them by lowering the count, or
    // is adding one and has not counted it yet).
    Count = DbfGet32(h + 4);
    TableId = id;
    if (own) Generation = DbfGet16(h + 12);
    StaleMark = own && h[14] != 0;
    // A file that changed but kept the time whose tick may still hide a
    // write (another program's header written in place, the date of its
    // change): an index stamped with that time cannot tell that it holds
    // that write, and the orders are made from the rows.
    const bool tickHides = RowsOwed && Looked.Modified == KnownModified;
    try {
        RefreshView(Looked.Size, Looked.Modified, unseen || FromRows || tickHides);
    } catch (const EDBEngineError& e) {
        // The file grew shorter after the look (a pack of a program that
        // takes no lock): it is being written. The next look takes it in.
        if (e.ErrorCode() != dbeDamaged || !ReadPastEnd) throw;
        KnownModified = 0;
        return TTakeIn::Busy;
    }
    return adopted ? TTakeIn::Adopted : TTakeIn::TookIn;
}

TDbfTableState::TTakeIn TDbfTableState::TakeInWhenSettled(bool Anyway) {
    // Another program between its rows and its count, or writing the file
    // anew, is done in a moment: the look is taken again a few times before
    // the change is refused.
    return LookWhenSettled(*Fs, [&] { return TakeInChanges(Anyway); });
}

uint32_t TDbfTableState::RowsToAppendAfter() {
    const uint64_t header = uint64_t(HeaderLength), length = uint64_t(RecordLength);
    uint8_t counted[4];
    uint32_t previous = 0;
    uint64_t previousSize = 0;
    for (size_t look = 0;; ++look) {
        // The file's size right before the write; its count as the change's
        // own look read it when nothing was written since and the size is
        // still the one that look found (another program's row, whole or
        // not yet counted, makes the file longer), else read again.
        const uint64_t size = File->Size();
        if (look > 0 || !LookFresh || LookedHeader.size() < 8 || size != Looked.Size) {
            if (File->Read(4, counted, 4) != 4) RaiseBusy(Path);
        } else {
            std::copy(LookedHeader.begin() + 4, LookedHeader.begin() + 8, counted);
        }
        Looked.Size = size;
        const uint32_t count = DbfGet32(counted);
        const uint64_t end = header + uint64_t(count) * length;
        // A count of records the file does not hold: a writer between its
        // count and its rows, or a file being cut.
        const bool short_ = end > Looked.Size;
        // Records past the count: another program adding a row (its record
        // written, its count not yet), or no rows at all (a row removed by
        // lowering the count, or a pack that left the file long).
        const bool past = Looked.Size > end + 1;
        if (!short_ && !past) return count;
        // What stays so across the looks is the file as it is, not a write
        // under way: records past the count are then no rows, and the new
        // row goes over them. A count past the end that stays is refused.
        if (look > 0 && count == previous && Looked.Size == previousSize && !short_) return count;
        if (look == std::size(SettlePauses)) RaiseBusy(Path);
        previous = count;
        previousSize = Looked.Size;
        Fs->Pause(SettlePauses[look]);
    }
}

void TDbfTableState::TakeInFromRows() {
    if (Holds == 0) {
        TReadLock lock(*this, dbfLockShared);
        const TTakeIn in = TakeInChanges(true, TLookFor::Reading, true);
        if (in == TTakeIn::TookIn || in == TTakeIn::Adopted) return;
    }
    // A batch's view stays its own (and so does the view of a file that
    // cannot be taken in now): only its orders are made again, from its rows.
    MdxTrusted = false;
    if (TableId != 0 && TagCount > 0) MdxNeedsWrite = true;
    for (auto& o : Orders) o->Loaded = false;
    RebuildOrders();
    NewEpoch();
    ++Version;
}
