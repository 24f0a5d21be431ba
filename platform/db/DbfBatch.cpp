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
    FFileMoved = false;
    FFileHeld = FileRows;
    if (!HasPending() && !ReadPastEnd) return {};
    const TLookAt look = LookAtFile();
    if (look == TLookAt::Lost)
        return Loss == TLoss::Relaid ? "otro programa ha cambiado sus campos"
                                     : "otro programa la ha sustituido por otro fichero";
    if (look == TLookAt::Busy) return "otro programa la est\xE1 escribiendo en este momento";
    const uint8_t* h = LookedHeader.data();
    if (TableId != 0 && LookedTableId() != TableId)
        return "otro programa ha puesto otra tabla en su lugar o ha cambiado su cabecera";
    FFileMoved = look == TLookAt::Changed;
    FFileHeld =
        RecordsHeld(*File, uint32_t(HeaderLength), uint32_t(RecordLength), Looked.Size, DbfGet32(h + 4));
    // A read during the batch found the file shorter than the batch's view:
    // what the batch made of its rows may be made of other rows.
    if (ReadPastEnd) return ShrunkUnderBatch;
    const bool memos =
        !PendingMemos.empty() || std::any_of(Pending.begin(), Pending.end(),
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
        TRun run{first, std::string(size_t(last->first - first + 1) * length, '\0')};
        const size_t got = first > FFileHeld
                               ? 0
                               : File->Read(uint64_t(HeaderLength) + uint64_t(first - 1) * length,
                                            run.Bytes.data(), run.Bytes.size());
        for (auto p = it; p != std::next(last); ++p) {
            const size_t at = size_t(p->first - first) * length;
            const char* asRead = p->second.AsRead.data();
            if (p->first > FFileHeld || got < at + length || TDbfTable::IsDeleted(run.Bytes.data() + at))
                if (!TDbfTable::IsDeleted(asRead))
                    return "otro programa ha borrado la fila" + RowName(asRead) +
                           ", o ha vaciado o reorganizado la tabla";
            if (got < at + length || !SameAsRead(run.Bytes.data() + at, asRead, &p->second.MemosAsRead))
                return "otro programa ha cambiado la fila" + RowName(asRead) +
                       ", o ha puesto otra en su lugar";
        }
        FRuns.push_back(std::move(run));
        it = std::next(last);
    }
    return {};
}

void TDbfTableState::ApplyPending() {
    if (!HasPending()) return;
    const uint64_t header = uint64_t(HeaderLength), length = uint64_t(RecordLength);
    const uint32_t view = Count;
    // The session's first writes, with the count of the rows the file holds.
    Count = FFileHeld;
    PaySessionWrites();
    Count = view;
    if (PendingEmptied) {
        // As an emptying outside a batch: the count first, then the rows.
        Count = 0;
        WriteHeader();
        Cache.Drop();
        TruncateFile(header);
        const char eof = 0x1A;
        WriteFile(header, &eof, 1);
        if (Memo) Memo->Reset();
        FFileHeld = 0;
        Count = view;
    }
    if (!PendingMemos.empty()) {
        // Where the memo file ends now: another program may have appended
        // memos of its own since the batch numbered its blocks.
        const uint32_t from = PendingMemos.begin()->first, start = MemoFile().EndBlock();
        if (start != from)
            for (auto& [r, row] : Pending)
                for (const TDbfFieldDef& f : Fields) {
                    if (f.Type != 'M') continue;
                    const uint32_t block = MemoBlockOf(*this, row.Bytes.data(), f);
                    if (block < from || block >= PendingMemoEnd) continue;
                    PutMemoBlock(row.Bytes.data(), f, uint64_t(block - from) + start);
                }
        std::vector<std::string_view> texts;
        for (const auto& [block, text] : PendingMemos) texts.push_back(text);
        Memo->WriteAt(start, texts);
    }
    for (TRun& run : FRuns) {
        const uint32_t past = run.First + uint32_t(run.Bytes.size() / length);
        for (auto it = Pending.lower_bound(run.First); it != Pending.end() && it->first < past; ++it)
            std::memcpy(run.Bytes.data() + size_t(it->first - run.First) * length, it->second.Bytes.data(),
                        size_t(length));
        const uint64_t at = header + uint64_t(run.First - 1) * length;
        WriteFile(at, run.Bytes.data(), run.Bytes.size());
        Cache.Wrote(at, run.Bytes.data(), run.Bytes.size());
    }
    // The rows appended go after the records the file holds now.
    std::string rows;
    for (auto it = Pending.upper_bound(FileRows); it != Pending.end(); ++it) rows += it->second.Bytes;
    if (!rows.empty()) {
        if (FFileHeld != FileRows) FFileMoved = true;
        rows.push_back(0x1A);
        const uint64_t at = header + uint64_t(FFileHeld) * length;
        WriteFile(at, rows.data(), rows.size());
        if (!FFileMoved) Cache.Wrote(at, rows.data(), rows.size());
        Count = FFileHeld + uint32_t((rows.size() - 1) / length);
        CountOwed = true;
    } else if (PendingEmptied) {
        Count = 0;
    }
    ForgetPending();
    if (FFileMoved) {
        // Another program wrote the file meanwhile: it is taken in with the
        // batch's rows, counted first.
        if (CountOwed) WriteHeader();
        CountOwed = false;
        TakeInChanges(true);
    } else {
        Cache.Bump();
        NoteOwnWrites();
    }
}

void TDbfTableState::ForgetPending() noexcept {
    Pending.clear();
    PendingMemos.clear();
    PendingMemoEnd = 0;
    PendingEmptied = false;
    FRuns.clear();
}

void TDbfTableState::DropPending() noexcept {
    ForgetPending();
    CountOwed = false;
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
    for (TDbfTableState* S : ending) {
        try {
            if (Keep && !changed) S->ApplyPending();
            else S->DropPending();
        } catch (...) {
            if (!first) first = std::current_exception();
            S->DropPending();
        }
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
