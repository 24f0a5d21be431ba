// Batches: the holds of a table and their end (see DbfTableState.h).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <random>
#include <signal.h>
#include <tuple>
#include <unistd.h>

#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"

using namespace DbfParts;

void TDbfTableState::KeepPending(uint32_t RecNo, const char* Bytes, const char* AsRead,
                                 const std::vector<std::pair<int, AnsiString>>* MemosAsRead) {
    auto it = Pending.find(RecNo);
    if (it == Pending.end()) {
        TPendingRow row;
        // A row of the file: what the batch's first change of it began from.
        if (RecNo <= FileRows) row.AsRead.assign(AsRead ? AsRead : RecordBytes(RecNo), size_t(RecordLength));
        it = Pending.emplace(RecNo, std::move(row)).first;
    }
    TPendingRow& row = it->second;
    if (MemosAsRead)
        for (const auto& m : *MemosAsRead)
            if (std::none_of(row.MemosAsRead.begin(), row.MemosAsRead.end(),
                             [&](const auto& Kept) { return Kept.first == m.first; }))
                row.MemosAsRead.push_back(m);
    row.Bytes.assign(Bytes, size_t(RecordLength));
    Cache.Bump();
}

AnsiString TDbfTableState::CheckPending() {
    FRuns.clear();
    FUndo = TDbfUndo();
    FFileMoved = false;
    FFileHeld = FileRows;
    if (!HasPending() && !ReadPastEnd) return {};
    // Another program between its rows and its count is done in a moment.
    TLookAt look = LookAtFile();
    for (uint32_t pause : SettlePauses) {
        if (look != TLookAt::Busy) break;
        Fs->Pause(pause);
        look = LookAtFile();
    }
    if (look == TLookAt::Lost)
        return Loss == TLoss::Relaid ? "otro programa ha cambiado sus campos"
                                     : "otro programa la ha sustituido por otro fichero";
    if (look == TLookAt::Busy) return "otro programa la est\xE1 escribiendo en este momento";
    const uint8_t* h = LookedHeader.data();
    if (TableId != 0 && LookedTableId() != TableId)
        return "otro programa ha puesto otra tabla en su lugar o ha cambiado su cabecera";
    FFileMoved = look == TLookAt::Changed;
    // The rows the file holds now: those its header counts.
    FFileHeld = DbfGet32(h + 4);
    // A read during the batch found the file shorter than the batch's view:
    // what the batch made of its rows may be made of other rows.
    if (ReadPastEnd) return ShrunkUnderBatch;
    const bool memos =
        !WaitingMemos.empty() || std::any_of(Pending.begin(), Pending.end(),
                                             [](const auto& P) { return !P.second.MemosAsRead.empty(); });
    if (memos && MemoFileReplaced()) return "otro programa ha sustituido su fichero de memos";
    if (PendingEmptied) return {};
    // Every row the batch changed, as the file holds it now, a run at a time.
    const size_t length = size_t(RecordLength);
    for (auto it = Pending.begin(); it != Pending.end() && it->first <= FileRows;) {
        const uint32_t first = it->first;
        auto last = it;
        for (auto next = std::next(it);
             next != Pending.end() && next->first <= FileRows && next->first - last->first <= RunGap &&
             size_t(next->first - first + 1) * length <= RunMost;
             ++next)
            last = next;
        // Only records the header counts are rows.
        const uint32_t counted = first > FFileHeld ? 0 : std::min(last->first, FFileHeld) - first + 1;
        TRun run{first, std::string(size_t(counted) * length, '\0')};
        const size_t got = counted == 0 ? 0
                                        : File->Read(uint64_t(HeaderLength) + uint64_t(first - 1) * length,
                                                     run.Bytes.data(), run.Bytes.size());
        run.Bytes.resize(got - got % length);
        for (auto p = it; p != std::next(last); ++p) {
            const size_t at = size_t(p->first - first) * length;
            const char* asRead = p->second.AsRead.data();
            const bool there = at + length <= run.Bytes.size();
            if (!there || TDbfTable::IsDeleted(run.Bytes.data() + at))
                if (!TDbfTable::IsDeleted(asRead))
                    return "otro programa ha borrado la fila" + RowName(asRead) +
                           ", o ha vaciado o reorganizado la tabla";
            if (!there || !SameRow(run.Bytes.data() + at, TMemoFrom::File, asRead, &p->second.MemosAsRead))
                return "otro programa ha cambiado la fila" + RowName(asRead) +
                       ", o ha puesto otra en su lugar";
        }
        FRuns.push_back(std::move(run));
        it = std::next(last);
    }
    return {};
}

namespace {

// Reads a whole file into Out.
void ReadWhole(TDbfFile& File, std::string& Out) {
    Out.resize(size_t(File.Size()));
    Out.resize(File.Read(0, Out.data(), Out.size()));
}

}  // namespace

void TDbfTableState::KeepUndo() {
    FUndo = TDbfUndo();
    if (!HasPending()) return;
    const uint64_t header = uint64_t(HeaderLength), length = uint64_t(RecordLength);
    FUndo.Valid = true;
    FUndo.OpensSession = SessionHeaderOwed;
    TDbfPutBack& dbf = FUndo.Dbf;
    dbf.Kept = true;
    dbf.Size = Looked.Size;
    if (PendingEmptied) {
        dbf.IsWhole = true;
        ReadWhole(*File, dbf.Whole);
    } else {
        // The header with the field descriptors (a session's first write
        // may flag their tags), the runs as read, and every byte from where
        // the appended rows go to the end of the file (they go over it, and
        // the file is cut after them).
        dbf.Head.assign(LookedHeader.begin(), LookedHeader.end());
        for (const TRun& run : FRuns)
            dbf.Regions.emplace_back(header + uint64_t(run.First - 1) * length, run.Bytes);
        const uint64_t at = header + uint64_t(FFileHeld) * length;
        if (Pending.upper_bound(FileRows) != Pending.end() && Looked.Size > at) {
            std::string tail(size_t(Looked.Size - at), '\0');
            tail.resize(File->Read(at, tail.data(), tail.size()));
            dbf.Regions.emplace_back(at, std::move(tail));
        }
    }
    // The memos go past the end of the memo file, and its pointer changes;
    // a table without one yet gets one.
    TDbfPutBack& memo = FUndo.Memo;
    if (Memo) {
        memo.Kept = true;
        memo.Size = Memo->File().Size();
        if (PendingEmptied) {
            memo.IsWhole = true;
            ReadWhole(Memo->File(), memo.Whole);
        } else {
            memo.Head.resize(4);
            memo.Head.resize(Memo->File().Read(0, memo.Head.data(), 4));
        }
    } else if (!WaitingMemos.empty()) {
        memo.Kept = memo.Absent = true;
    }
}

void TDbfTableState::ApplyPending() {
    if (!HasPending()) return;
    const uint64_t header = uint64_t(HeaderLength), length = uint64_t(RecordLength);
    PaySessionWrites();
    if (PendingEmptied) {
        // As an emptying outside a batch: the count first, then the rows.
        WriteCount(0);
        Cache.Drop();
        TruncateFile(header);
        const char eof = 0x1A;
        WriteFile(header, &eof, 1);
        if (Memo) Memo->Reset();
        FFileHeld = 0;
    }
    // The memos the batch's rows point at, by their stand-ins, after what
    // the memo file holds now (another program may have added memos since
    // the batch began); each block checked against its field first.
    std::map<uint64_t, uint32_t> placed;
    std::vector<std::string_view> texts;
    std::vector<std::pair<char*, const TDbfFieldDef*>> toPlace;
    if (!WaitingMemos.empty()) {
        TDbfMemo& memo = MemoFile();
        uint64_t block = memo.EndBlock();
        const uint32_t start = uint32_t(block);
        for (auto& [r, row] : Pending)
            for (const TDbfFieldDef& f : Fields) {
                if (f.Type != 'M') continue;
                const uint64_t number = MemoNumberOf(*this, row.Bytes.data(), f);
                auto waiting = WaitingMemos.find(number);
                if (waiting == WaitingMemos.end()) continue;
                auto [at, fresh] = placed.emplace(number, uint32_t(0));
                if (fresh) {
                    if (block + memo.BlocksOf(waiting->second) > 0xFFFFFFFFu) RaiseNoMoreMemos(*this, f);
                    at->second = uint32_t(block);
                    texts.push_back(waiting->second);
                    block += memo.BlocksOf(waiting->second);
                }
                if (at->second > LastMemoBlock(f)) RaiseNoMoreMemos(*this, f);
                toPlace.emplace_back(row.Bytes.data(), &f);
            }
        memo.WriteAt(start, texts);
        for (auto& [bytes, f] : toPlace) PutMemoBlock(bytes, *f, placed[MemoNumberOf(*this, bytes, *f)]);
    }
    // Each row the batch changed: the record as the file holds it (the
    // same row as the batch began from, checked), with the fields the batch
    // changed; the records between them go back as they were read.
    for (TRun& run : FRuns) {
        const uint32_t past = run.First + uint32_t(run.Bytes.size() / length);
        for (auto it = Pending.lower_bound(run.First); it != Pending.end() && it->first < past; ++it)
            Land(run.Bytes.data() + size_t(it->first - run.First) * length, it->second.Bytes.data(),
                 it->second.AsRead.data());
        const uint64_t at = header + uint64_t(run.First - 1) * length;
        WriteFile(at, run.Bytes.data(), run.Bytes.size());
        Cache.Wrote(at, run.Bytes.data(), run.Bytes.size());
    }
    // The rows appended go after the rows the file holds now, over whatever
    // lay past them (no rows), and the count follows.
    std::string rows;
    for (auto it = Pending.upper_bound(FileRows); it != Pending.end(); ++it) rows += it->second.Bytes;
    if (!rows.empty()) {
        if (FFileHeld != FileRows) FFileMoved = true;
        rows.push_back(0x1A);
        const uint64_t at = header + uint64_t(FFileHeld) * length;
        WriteFile(at, rows.data(), rows.size());
        if (Looked.Size > at + rows.size()) TruncateFile(at + rows.size());
        if (!FFileMoved) Cache.Wrote(at, rows.data(), rows.size());
        Count = FFileHeld + uint32_t((rows.size() - 1) / length);
        WriteCount(Count);
    } else if (PendingEmptied) {
        Count = 0;
    }
    for (const auto& [standIn, block] : placed) PlacedMemos[standIn] = block;
    ForgetPending();
    if (FFileMoved) {
        // Another program wrote the file meanwhile: it is taken in with the
        // batch's rows.
        TakeInChanges(true);
    } else {
        Cache.Bump();
        NoteOwnWrites();
    }
}

namespace {

// Bytes put back at Offset of File, where the file holds others now.
void PutBack(TDbfFile& File, uint64_t Offset, const std::string& Bytes) {
    std::string now(Bytes.size(), '\0');
    now.resize(File.Read(Offset, now.data(), now.size()));
    if (now != Bytes) File.Write(Offset, Bytes.data(), Bytes.size());
}

}  // namespace

void DbfParts::PutBackFile(TDbfFile& File, const TDbfPutBack& Undo) {
    if (Undo.IsWhole) {
        std::string now;
        ReadWhole(File, now);
        if (now == Undo.Whole) return;
        File.Truncate(Undo.Whole.size());
        File.Write(0, Undo.Whole.data(), Undo.Whole.size());
        return;
    }
    for (const auto& [at, bytes] : Undo.Regions) PutBack(File, at, bytes);
    if (File.Size() != Undo.Size) File.Truncate(Undo.Size);
    PutBack(File, 0, Undo.Head);
}

bool TDbfTableState::UndoApplied() noexcept {
    if (!FUndo.Valid) return true;
    const TDbfUndo undo = std::move(FUndo);
    FUndo = TDbfUndo();
    // Only what the file holds otherwise now is written back: a table whose
    // writes failed from the first (a full disk) takes no write here either.
    try {
        WroteSinceKnown = true;
        PutBackFile(*File, undo.Dbf);
        if (undo.Memo.Absent) {
            Memo.reset();
            Fs->Remove(MemoPath);
        } else if (undo.Memo.Kept && Memo) {
            PutBackFile(Memo->File(), undo.Memo);
            Memo->Forget();
        }
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void TDbfTableState::SyncFiles() {
    File->Sync();
    if (Memo) Memo->File().Sync();
}

void TDbfTableState::ForgetPending() noexcept {
    Pending.clear();
    WaitingMemos.clear();
    PendingEmptied = false;
    FRuns.clear();
}

void TDbfTableState::DropPending() noexcept {
    ForgetPending();
    // A session the batch opened wrote nothing: it ends so.
    if (SessionHeaderOwed) EndSessionUnwritten();
    Count = HoldRows;
    try {
        const TTakeIn in = TakeInChanges(true);
        if (in == TTakeIn::TookIn || in == TTakeIn::Adopted) return;
    } catch (const EDatabaseError&) {
    }
    // Not taken in (lost, being written): the view goes back to the rows
    // the file held when the batch began, read again when wanted.
    Cache.Drop();
    for (auto& o : Orders) o->Loaded = false;
    MdxTrusted = false;
    FittingMdx.reset();
    DeletedCount = -1;
    NewEpoch();
    ++Version;
    KnownModified = 0;
}

void TDbfTable::BeginHold(bool Write) {
    TDbfTableState& S = *FState;
    if (Write) {
        S.BeginWrite(true);  // leaves the read lock held exclusive
    } else {
        TReadLock lock(S, dbfLockShared);
        if (S.Holds == 0) S.TakeInChanges(false, TDbfTableState::TLookFor::Reading);
        S.LockRead(dbfLockShared);  // nested in the one above: no wait
    }
    if (S.Holds++ == 0) {
        S.HoldRows = S.FileRows = S.Count;
        S.ReadPastEnd = false;
    }
}

void TDbfTable::EndHold() { EndHolds({this}); }

void TDbfTable::EndHolds(const std::vector<TDbfTable*>& Tables, bool Keep) {
    std::vector<TDbfTableState*> ending;
    for (TDbfTable* t : Tables) {
        TDbfTableState& S = t->State();
        if (S.Holds == 0) continue;
        if (S.Holds > 1) {
            --S.Holds;
            S.UnlockRead();
        } else {
            ending.push_back(&S);
        }
    }
    // Every row the batch changed, in every one of its tables, is looked for
    // in the file first; only when all are there as read is anything written.
    AnsiString why;
    const TDbfTableState* changed = nullptr;
    if (Keep)
        for (TDbfTableState* S : ending) {
            try {
                why = S->CheckPending();
            } catch (const EDatabaseError& e) {
                why = AnsiString("no se ha podido leer: ") + e.Message();
            }
            if (!why.empty()) {
                changed = S;
                break;
            }
        }
    AnsiString written;
    int tables = 0;
    for (TDbfTableState* S : ending)
        if (S->HasPending()) written += (tables++ ? ", " : "") + DbfTableName(S->Path);
    std::exception_ptr first;
    if (Keep && !changed) {
        std::vector<TDbfTableState*> writing;
        for (TDbfTableState* S : ending)
            if (S->HasPending()) writing.push_back(S);
        // Before a byte of any table is written, what the batch writes over
        // in each is kept, in memory and in the batch's journal on the disk:
        // a program killed half-way (or a machine that stops) leaves the
        // journal, and the next opening of any of the tables puts every one
        // back (RollBackJournals). Written table by table; a table that
        // cannot be written (a full disk, a share gone) has every table
        // written before it, and itself, put back as they were read, so the
        // batch is kept whole or not at all. The journal goes once the
        // tables hold the batch whole, or none of it, on the disk.
        TDbfJournal journal;
        const TDbfTableState* failed = nullptr;
        AnsiString error;
        std::exception_ptr cause;
        bool journaled = false;
        try {
            for (TDbfTableState* S : writing) S->KeepUndo();
            if (!writing.empty()) journal.Write(writing);
            journaled = true;
        } catch (const EDatabaseError& e) {
            error = e.Message();
        } catch (...) {
            first = std::current_exception();
        }
        if (!journaled) {
            journal.Remove();
            for (TDbfTableState* S : ending) S->DropPending();
            if (!first) {
                try {
                    RaiseJournalNotWritten(written, tables, error);
                } catch (...) {
                    first = std::current_exception();
                }
            }
        } else {
            for (TDbfTableState* S : writing) {
                try {
                    S->ApplyPending();
                    S->SyncFiles();
                } catch (const EDatabaseError& e) {
                    failed = S;
                    error = e.Message();
                    cause = std::current_exception();
                } catch (...) {
                    failed = S;
                    first = std::current_exception();
                }
                if (failed) break;
            }
            // Whether every table holds the batch whole, or none of it, on
            // the disk. A table that could not be put back keeps the journal
            // (its process this one): an opening of the table once this
            // program has let go of it puts it back.
            bool whole = true;
            if (failed) {
                AnsiString kept;
                int keptTables = 0;
                for (TDbfTableState* S : writing)
                    if (!S->UndoApplied()) kept += (keptTables++ ? ", " : "") + DbfTableName(S->Path);
                whole = keptTables == 0;
                for (TDbfTableState* S : writing) {
                    try {
                        if (whole) S->SyncFiles();
                    } catch (const EDatabaseError&) {
                        whole = false;
                    }
                }
                for (TDbfTableState* S : ending) S->DropPending();
                // Every table put back: the table's own error says why the
                // batch was not written (none of it is kept). Otherwise the
                // tables left half written are named.
                if (!first && keptTables == 0) first = cause;
                if (!first) {
                    try {
                        RaiseBatchNotWritten(written, tables, failed->Path, error, kept, keptTables);
                    } catch (...) {
                        first = std::current_exception();
                    }
                }
            }
            if (whole) journal.Remove();
        }
    } else {
        for (TDbfTableState* S : ending) S->DropPending();
    }
    for (TDbfTableState* S : ending) {
        S->Holds = 0;
        try {
            S->Owner->Flush();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
        S->UnlockRead();
    }
    if (changed) RaiseBatchDropped(written, tables, changed->Path, why);
    if (first) std::rethrow_exception(first);
}
