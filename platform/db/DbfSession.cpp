// Locks, the write session and changes (see DbfTableState.h).
#include <algorithm>
#include <cassert>

#include "platform/db/DbfTableState.h"

using namespace DbfParts;

void TDbfTableState::WriteFile(uint64_t Offset, const void* Data, size_t Count) {
    if (DeferWrites) {
        DeferWrites->emplace_back(Offset, std::string(static_cast<const char*>(Data), Count));
        return;
    }
    FileWritten();
    File->Write(Offset, Data, Count);
}

void TDbfTableState::TruncateFile(uint64_t Size) {
    FileWritten();
    File->Truncate(Size);
}

uint32_t TDbfTableState::HeaderChecksum() const {
    // Every header write carries it: it is summed once, not at each row added.
    const std::array<uint8_t, 6> covered = {Header[8],  Header[9],  Header[10],
                                            Header[11], Header[28], Header[29]};
    if (!StructureSum || StructureSum->first != covered)
        StructureSum.emplace(covered, StructureChecksum(Header.data(), Descriptors));
    return StructureSum->second;
}

void TDbfTableState::WriteHeader() {
    // The bytes a write session keeps in the header, and only those: the
    // count (and the date written with it) is the file's, and another
    // program may have changed it since this state last looked.
    std::array<uint8_t, 32> h = Header;
    h[14] = StaleMark ? 1 : 0;
    if (TableId != 0) {
        DbfPut16(h.data() + 12, Generation);
        DbfPut32(h.data() + 16, TableId);
        DbfPut32(h.data() + 20, HeaderChecksum());
        h[24] = OwnMark[0];
        h[25] = OwnMark[1];
    }
    WriteFile(12, h.data() + 12, 18);
    Header = h;
}

void TDbfTableState::WriteCount(uint32_t Records) {
    std::array<uint8_t, 32> h = Header;
    DbfPutToday(h.data() + 1);
    DbfPut32(h.data() + 4, Records);
    WriteFile(1, h.data() + 1, 7);
    Header = h;
}

void TDbfTableState::LockRead(TDbfLockKind Kind) {
    if (ReadLocks > 0 && (ReadLockKind == dbfLockExclusive || Kind == dbfLockShared)) {
        ++ReadLocks;
        return;
    }
    // Another program holds it while it changes the file, or for as long
    // as its batch lasts: waited for a while, never for good (a program
    // stopped half way, a hung share), and then the table is named in use.
    if (!LockWithin(*Fs, *File, ReadSlot, Kind)) RaiseInUse(Path);
    ReadLockKind = Kind;
    ++ReadLocks;
}

void TDbfTableState::UnlockRead() noexcept {
    if (ReadLocks == 0 || --ReadLocks > 0) return;
    ReadLockKind = dbfUnlock;
    try {
        File->Lock(ReadSlot, dbfUnlock);
    } catch (const EDatabaseError&) {
        // Goes with the file at the latest.
    }
}

namespace DbfParts {

bool LockWithin(TDbfFileSystem& Fs, TDbfFile& File, int Slot, TDbfLockKind Kind) {
    if (File.Lock(Slot, Kind)) return true;
    for (const uint32_t pause : LockPauses) {
        Fs.Pause(pause);
        if (File.Lock(Slot, Kind)) return true;
    }
    return false;
}

void LetGoOfWriteLock(TDbfFile& File) noexcept {
    try {
        File.Lock(WriteSlot, dbfUnlock);
    } catch (const EDatabaseError&) {
        // Goes with the file at the latest.
    }
}

}  // namespace DbfParts

TDbfTableState::TWrite TDbfTableState::WriteState() const {
    if (Holds > 0) return FUndo.Begun ? TWrite::Applying : FUndo.Valid ? TWrite::LaidOut : TWrite::Holding;
    if (Changes > 0) return TWrite::Changing;
    return SessionDirty ? TWrite::Session : TWrite::Reading;
}

void TDbfTableState::Expect([[maybe_unused]] std::initializer_list<TWrite> Allowed) const {
    [[maybe_unused]] const TWrite state = WriteState();
    assert(std::find(Allowed.begin(), Allowed.end(), state) != Allowed.end());
}

void TDbfTableState::BeginChange(bool Blind) {
    BeginWrite(Blind);
    ++Changes;
}

void TDbfTableState::EndChange(bool Refused) noexcept {
    Expect({TWrite::Changing, TWrite::Holding});
    assert(Changes > 0);
    // A change refused in a session that has written nothing yet ends the
    // session: its write lock goes, and another program may write at once.
    if (Changes == 1 && Holds == 0 && Refused && SessionHeaderOwed) EndSessionUnwritten();
    if (--Changes == 0 && Holds == 0) {
        if (TakeViewStale()) {
            // The change read a record the view held otherwise: another
            // program wrote the file where no look could see it (in the same
            // tick of a coarse clock, keeping its size and header). The view
            // is made again from the file.
            try {
                TakeInChanges(true);
            } catch (const EDatabaseError&) {
                Cache.Drop();
                ForgetKnown();
            }
        } else {
            NoteOwnWrites();
        }
    }
    UnlockRead();
}

void TDbfTableState::RaiseLoss() const {
    if (Loss == TLoss::Relaid) RaiseRelaid(Path, true);
    RaiseReplaced(Path);
}

void TDbfTableState::BeginWrite(bool Blind) {
    Expect({TWrite::Reading, TWrite::Session, TWrite::Changing, TWrite::Holding});
    if (!Writable) DbfRaise(dbeReadOnly, "La tabla " + Quoted(Path) + " es de solo lectura");
    // A file that is no longer the table (or no longer of its layout) takes
    // nothing more: what is written into it would be lost, or would undo
    // what another program made of it.
    if (Loss != TLoss::None) RaiseLoss();
    if (HalfKept) RaiseHalfKept(Path);
    if (!SessionDirty && !File->Lock(WriteSlot, dbfLockExclusive)) RaiseInUse(Path);
    try {
        LockRead(dbfLockExclusive);
        try {
            // The session starts from what the last writer left; and since
            // programs that take no locks write while it is open, each change
            // starts from the file as it is (their rows appended, rewritten
            // or emptied), once, when it begins. A batch looks only when it
            // begins: its end compares every row it changed with the file.
            if (Holds == 0 && Changes == 0) {
                switch (TakeInWhenSettled()) {
                case TTakeIn::Lost: RaiseLoss();
                case TTakeIn::Busy: RaiseBusy(Path);
                case TTakeIn::Adopted:
                    // The session on the table that was there has ended.
                    if (Blind) RaiseAdopted(Path);
                    if (!File->Lock(WriteSlot, dbfLockExclusive)) RaiseInUse(Path);
                    break;
                default: break;
                }
            }
            const bool starting = !SessionDirty;
            if (starting) MoveCompanionsHome();
            EnsureOrders();
            if (starting) {
                SessionDirty = true;
                if (TagCount > 0) MdxNeedsWrite = true;
                // Its first writes wait for the change's first write: a
                // change refused (a row not as read, a batch dropped) leaves
                // the file as it found it.
                SessionHeaderOwed = true;
            }
        } catch (...) {
            UnlockRead();
            throw;
        }
    } catch (...) {
        if (!SessionDirty) LetGoOfWriteLock(*File);
        throw;
    }
    ++Version;
}

void TDbfTableState::StartSessionWrites() {
    if (TagCount > 0 && TableId == 0 && Strict) {
        // The memo file takes the new id first: until the header carries it,
        // the table has none, and any memo file beside it is its own. A memo
        // file left with the id the table had before another program wrote
        // its header would be another table's at the next opening.
        const uint32_t id = NewTableId();
        if (Memo) Memo->WriteTableId(id);
        TableId = id;
    }
    // Tags taken from an index file the header did not flag (a table another
    // program made anew): the index this session writes is the table's
    // production index from here on, and the fields it has tags on say so,
    // as in a table made here.
    if (TagCount > 0 && TableId != 0 && Header[28] == 0) {
        FlagIndexedFields();
        Header[28] = 1;
    }
    if (TableId != 0) {
        // Every session shows in the header, for the readers.
        StaleMark = TagCount > 0;
        ++Generation;
        WriteHeader();
    }
}

void TDbfTableState::PaySessionWrites() {
    if (!SessionHeaderOwed) return;
    // Owed until written: a change whose header write fails has written
    // nothing, and ends the session so (EndChange); the next one writes it.
    StartSessionWrites();
    SessionHeaderOwed = false;
}

void TDbfTableState::EndSessionWritten() noexcept {
    SessionDirty = false;
    LetGoOfWriteLock(*File);
}

void TDbfTableState::ClearStaleMark() {
    if (!StaleMark) return;
    StaleMark = false;
    try {
        WriteHeader();
    } catch (...) {
        // Still on the file: the next flush clears it.
        StaleMark = true;
        throw;
    }
}

void TDbfTableState::EndSessionUnwritten() noexcept {
    SessionHeaderOwed = false;
    if (!SessionDirty) return;
    SessionDirty = false;
    MdxNeedsWrite = false;
    LetGoOfWriteLock(*File);
}

void TDbfTableState::FlagIndexedFields() {
    std::vector<uint8_t> flagged = Descriptors;
    FlagFieldTags(flagged.data(), Fields.size(), Orders, size_t(TagCount));
    if (flagged == Descriptors) return;
    WriteFile(32, flagged.data(), flagged.size());
    Descriptors = std::move(flagged);
    StructureSum.reset();
}
