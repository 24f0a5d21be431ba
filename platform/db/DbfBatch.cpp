// Batches: the holds of a table and their end (see DbfTableState.h).
#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/db/DbfTableState.h"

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
    Expect({TWrite::Holding});
    FRuns.clear();
    FUndo = TDbfUndo();
    FFileMoved = false;
    FFileHeld = FileRows;
    if (!HasPending() && !ReadPastEnd) return {};
    // Another program between its rows and its count is done in a moment.
    const TLookAt look = LookWhenSettled(*Fs, [&] { return LookAtFile(); });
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
                return "otro programa ha cambiado la fila" + RowName(asRead) + RowReplaced;
        }
        FRuns.push_back(std::move(run));
        it = std::next(last);
    }
    return {};
}

namespace {

// A memo file as the batch's writes will leave it, laid out in memory: its
// first block as the file holds it (or none, for one the batch makes), its
// size, and the blocks written past its end. The memo's own code writes
// into it (TDbfMemo::WriteEmpty, Reset, WriteAt), so that what the journal
// keeps as the batch's bytes is what the batch writes.
class TLaidOutMemo : public TDbfFile {
public:
    TLaidOutMemo(const std::string& Path, std::string Head, uint64_t Size)
        : FPath(Path), FHead(std::move(Head)), FSize(Size) {}
    size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
        if (Offset >= FHead.size()) return 0;
        const size_t n = std::min(Count, FHead.size() - size_t(Offset));
        std::memcpy(Buffer, FHead.data() + Offset, n);
        return n;
    }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        const char* bytes = static_cast<const char*>(Buffer);
        if (Offset == 0) {
            if (FHead.size() < Count) FHead.resize(Count);
            FHead.replace(0, Count, bytes, Count);
        } else {
            Blocks.assign(bytes, Count);
            BlocksAt = Offset;
        }
        FSize = std::max<uint64_t>(FSize, Offset + Count);
    }
    uint64_t Size() override { return FSize; }
    void Truncate(uint64_t Size) override {
        FSize = Size;
        if (FHead.size() > Size) FHead.resize(size_t(Size));
    }
    const std::string& Path() const override { return FPath; }
    const std::string& Head() const { return FHead; }
    std::string Blocks;  // the memos written, at BlocksAt
    uint64_t BlocksAt = 0;

private:
    std::string FPath, FHead;
    uint64_t FSize;
};

// A region of the header the batch may write, as it was and as the batch
// leaves it (when that differs).
TDbfRegion HeaderUnit(const std::string& Before, const std::string& After, size_t At, size_t Count) {
    TDbfRegion unit(At, false, false, Before.substr(std::min(At, Before.size()), Count));
    const std::string written = After.substr(std::min(At, After.size()), Count);
    if (written != unit.Before) unit.Batch.push_back(TDbfSum::Of(written));
    return unit;
}

}  // namespace

void TDbfTableState::KeepUndo() {
    Expect({TWrite::Holding});
    FUndo = TDbfUndo();
    FSessionWrites.clear();
    FSessionSaved.reset();
    FMemoTexts.clear();
    FPlaced.clear();
    FRows.clear();
    FMemoStart = 0;
    if (!HasPending()) return;
    const uint64_t header = uint64_t(HeaderLength), length = uint64_t(RecordLength);
    FUndo.Valid = true;
    // The session's first header writes (a batch opens its session), made
    // in memory now and in the file by ApplyPending.
    if (SessionHeaderOwed) {
        FSessionSaved = TSessionSaved{Header, Descriptors, TableId, Generation, StaleMark};
        DeferWrites = &FSessionWrites;
        try {
            PaySessionWrites();
        } catch (...) {
            DeferWrites = nullptr;
            throw;
        }
        DeferWrites = nullptr;
    }
    const std::string headBefore(LookedHeader.begin(), LookedHeader.end());
    std::string headAfter = headBefore;
    for (const auto& [at, bytes] : FSessionWrites)
        if (at < headAfter.size())
            headAfter.replace(size_t(at), std::min(bytes.size(), headAfter.size() - size_t(at)), bytes, 0,
                              std::min(bytes.size(), headAfter.size() - size_t(at)));

    // The memos the batch's rows point at, by their stand-ins, after what
    // the memo file holds now (another program may have added memos since
    // the batch began); each block checked against its field first. Laid
    // out on the memo file as the batch will leave it.
    std::unique_ptr<TDbfMemo> planned;
    TLaidOutMemo* laid = nullptr;
    std::string memoHead;
    uint64_t memoSize = 0;
    if ((PendingEmptied && Memo) || !WaitingMemos.empty()) {
        if (Memo) {
            memoSize = Memo->File().Size();
            memoHead = ReadAt(Memo->File(), 0, std::min<uint64_t>(memoSize, TDbfMemo::DefaultBlockSize));
        }
        auto file = std::make_unique<TLaidOutMemo>(MemoPath, memoHead, memoSize);
        laid = file.get();
        if (!Memo) {
            TDbfMemo::WriteEmpty(*file, DbfNameOf(StripExtension(Path)), TableId);
            memoHead = file->Head();
            memoSize = file->Size();
        }
        planned = std::make_unique<TDbfMemo>(std::move(file), TableId != 0, Header[0] == VersionLevel4Memo);
        if (PendingEmptied) planned->Reset();
    }
    if (!WaitingMemos.empty()) {
        TDbfMemo& memo = *planned;
        uint64_t block = memo.EndBlock();
        FMemoStart = uint32_t(block);
        std::vector<std::pair<char*, const TDbfFieldDef*>> toPlace;
        for (auto& [r, row] : Pending)
            for (const TDbfFieldDef& f : Fields) {
                if (f.Type != 'M') continue;
                const uint64_t number = MemoNumberOf(*this, row.Bytes.data(), f);
                auto waiting = WaitingMemos.find(number);
                if (waiting == WaitingMemos.end()) continue;
                auto [at, fresh] = FPlaced.emplace(number, uint32_t(0));
                if (fresh) {
                    if (block + memo.BlocksOf(waiting->second) > 0xFFFFFFFFu) RaiseNoMoreMemos(*this, f);
                    at->second = uint32_t(block);
                    FMemoTexts.push_back(waiting->second);
                    block += memo.BlocksOf(waiting->second);
                }
                if (at->second > LastMemoBlock(f)) RaiseNoMoreMemos(*this, f);
                toPlace.emplace_back(row.Bytes.data(), &f);
            }
        memo.WriteAt(FMemoStart, FMemoTexts);
        for (auto& [bytes, f] : toPlace) PutMemoBlock(bytes, *f, FPlaced[MemoNumberOf(*this, bytes, *f)]);
    }
    if (planned) {
        // Its pointer, and what lies past its end (past its first block for
        // an emptying, which cuts it there).
        TDbfPutBack& memo = FUndo.Memo;
        memo.Kept = true;
        memo.Absent = !Memo;
        memo.Size = memoSize;
        TDbfRegion pointer = HeaderUnit(memoHead, laid->Head(), 0, 4);
        if (PendingEmptied && Memo) {
            uint8_t one[4];
            DbfPut32(one, 1);
            pointer.Batch.push_back(TDbfSum::Of(std::string_view(reinterpret_cast<const char*>(one), 4)));
        }
        const uint64_t from =
            PendingEmptied && Memo ? std::min<uint64_t>(planned->BlockSize(), memoSize) : memoSize;
        TDbfRegion rest(from, true, false, {});
        if (PendingEmptied && Memo) {
            rest.Before = ReadAt(Memo->File(), from, memoSize - from);
            rest.Batch.push_back(TDbfSum::Of({}));
        }
        if (!laid->Blocks.empty())
            rest.Batch.push_back(
                TDbfSum::Of({std::string(size_t(laid->BlocksAt - from), '\0'), laid->Blocks}));
        memo.Regions.push_back(std::move(pointer));
        memo.Regions.push_back(std::move(rest));
    }

    // The .dbf: the units of its header the batch may write (the count and
    // date only when it writes them; the layout with the session's bytes
    // and the descriptors always: a table put back is the one the batch
    // wrote, with no session of ours since), each run with the batch's rows
    // landed in it (the same row as the batch began from, checked; the
    // records between them as they were read), and what lies from where
    // the appended rows go (or from the end of the file) to the end.
    TDbfPutBack& dbf = FUndo.Dbf;
    dbf.Kept = true;
    dbf.Size = Looked.Size;
    const uint32_t held = PendingEmptied ? 0 : FFileHeld;
    for (auto it = Pending.upper_bound(FileRows); it != Pending.end(); ++it) FRows += it->second.Bytes;
    const uint32_t appended = uint32_t(FRows.size() / length);
    if (!FRows.empty()) FRows.push_back(0x1A);
    if (!FRows.empty() || PendingEmptied) {
        dbf.Regions.emplace_back(1, false, true, headBefore.substr(1, 3));
        TDbfRegion count = HeaderUnit(headBefore, headBefore, 4, 4);
        count.Batch.clear();
        for (const uint32_t rows : {0u, held + appended}) {
            if (rows != 0 && FRows.empty()) continue;
            if (rows == 0 && !PendingEmptied) continue;
            uint8_t bytes[4];
            DbfPut32(bytes, rows);
            count.Batch.push_back(TDbfSum::Of(std::string_view(reinterpret_cast<const char*>(bytes), 4)));
        }
        dbf.Regions.push_back(std::move(count));
    }
    dbf.Regions.push_back(HeaderUnit(headBefore, headAfter, 8, 24));
    if (headBefore.size() > 32)
        dbf.Regions.push_back(HeaderUnit(headBefore, headAfter, 32, headBefore.size() - 32));
    for (TRun& run : FRuns) {
        TDbfRegion region(header + uint64_t(run.First - 1) * length, false, false, run.Bytes);
        const uint32_t past = run.First + uint32_t(run.Bytes.size() / length);
        for (auto it = Pending.lower_bound(run.First); it != Pending.end() && it->first < past; ++it)
            Land(run.Bytes.data() + size_t(it->first - run.First) * length, it->second.Bytes.data(),
                 it->second.AsRead.data());
        region.Batch.push_back(TDbfSum::Of(run.Bytes));
        for (size_t at = 0; at + length <= run.Bytes.size(); at += length)
            region.Records.push_back(TDbfSum::Of(std::string_view(run.Bytes).substr(at, length)));
        region.Written = run.Bytes;
        dbf.Regions.push_back(std::move(region));
    }
    const uint64_t end = PendingEmptied  ? header
                         : FRows.empty() ? Looked.Size
                                         : header + uint64_t(held) * length;
    TDbfRegion tail(end, true, false, ReadAt(*File, end, Looked.Size > end ? Looked.Size - end : 0));
    tail.Emptied = PendingEmptied;
    if (!FRows.empty())
        tail.Records.push_back(TDbfSum::Of(std::string_view(FRows).substr(0, FRows.size() - 1)));
    if (PendingEmptied) {
        tail.Batch.push_back(TDbfSum::Of({}));
        tail.Batch.push_back(TDbfSum::Of("\x1A"));
    }
    if (!FRows.empty()) {
        if (tail.Before.size() > FRows.size())
            tail.Batch.push_back(TDbfSum::Of({FRows, std::string_view(tail.Before).substr(FRows.size())}));
        tail.Batch.push_back(TDbfSum::Of(FRows));
    }
    dbf.Regions.push_back(std::move(tail));
}

AnsiString TDbfTableState::MovedSinceMeasured() {
    Expect({TWrite::Holding, TWrite::LaidOut});
    if (!FUndo.Valid) return {};
    const AnsiString rows = "otro programa ha a\xF1"
                            "adido o quitado filas, o ha vaciado o reorganizado la tabla";
    AnsiString why;
    const size_t length = size_t(RecordLength);
    for (const TDbfRegion& r : FUndo.Dbf.Regions) {
        if (r.AnyNow) continue;
        if (r.ToEnd) {
            // An emptying goes over whatever rows lie there: only where they end.
            if (File->Size() != r.At + r.Before.size() ||
                (!PendingEmptied && ReadAt(*File, r.At, r.Before.size()) != r.Before))
                why = rows;
        } else if (const std::string now = ReadAt(*File, r.At, r.Before.size()); now != r.Before) {
            if (r.At >= uint64_t(HeaderLength)) {
                // The first record of the run that differs.
                size_t at = 0;
                while (at + length < r.Before.size() && now.size() >= at + length &&
                       now.compare(at, length, r.Before, at, length) == 0)
                    at += length;
                why = "otro programa ha cambiado la fila" + RowName(r.Before.data() + at) + RowReplaced;
            } else {
                why = r.At == 4 ? rows : AnsiString("otro programa ha cambiado su cabecera");
            }
        }
        if (!why.empty()) break;
    }
    // A memo file the batch would make that another program made since.
    if (why.empty() && FUndo.Memo.Absent && Fs->Exists(MemoPath))
        why = "otro programa ha creado su fichero de memos";
    if (why.empty() && FUndo.Memo.Kept && !FUndo.Memo.Absent && Memo) {
        TDbfFile& memo = Memo->File();
        const auto moved = [&](const TDbfRegion& R) {
            return !R.ToEnd && ReadAt(memo, R.At, R.Before.size()) != R.Before;
        };
        if (memo.Size() != FUndo.Memo.Size ||
            std::any_of(FUndo.Memo.Regions.begin(), FUndo.Memo.Regions.end(), moved))
            why = "otro programa ha a\xF1"
                  "adido o quitado memos";
    }
    // Nothing of this table is written: nothing of it is put back either.
    if (!why.empty()) FUndo = TDbfUndo();
    return why;
}

void TDbfTableState::ApplyPending() {
    Expect({TWrite::LaidOut});
    if (!HasPending()) return;
    FUndo.Begun = true;
    FDbfWritten = true;
    const uint64_t header = uint64_t(HeaderLength), length = uint64_t(RecordLength);
    // The session's header, as KeepUndo laid it out.
    if (FSessionSaved) {
        FSessionSaved.reset();
        for (const auto& [at, bytes] : FSessionWrites) WriteFile(at, bytes.data(), bytes.size());
    }
    PaySessionWrites();
    if (PendingEmptied) {
        // As an emptying outside a batch: the count first, then the rows.
        WriteCount(0);
        Cache.Drop();
        TruncateFile(header);
        const char eof = 0x1A;
        WriteFile(header, &eof, 1);
        if (Memo) {
            Memo->Reset();
            FMemoWritten = true;
        }
        FFileHeld = 0;
    }
    if (!WaitingMemos.empty()) {
        MemoFile().WriteAt(FMemoStart, FMemoTexts);
        FMemoWritten = true;
    }
    for (const TRun& run : FRuns) {
        const uint64_t at = header + uint64_t(run.First - 1) * length;
        WriteFile(at, run.Bytes.data(), run.Bytes.size());
        Cache.Wrote(at, run.Bytes.data(), run.Bytes.size());
    }
    // The rows appended go after the rows the file holds now, over whatever
    // lay past them (no rows), and the count follows.
    if (!FRows.empty()) {
        if (FFileHeld != FileRows) FFileMoved = true;
        const uint64_t at = header + uint64_t(FFileHeld) * length;
        WriteFile(at, FRows.data(), FRows.size());
        if (Looked.Size > at + FRows.size()) TruncateFile(at + FRows.size());
        if (!FFileMoved) Cache.Wrote(at, FRows.data(), FRows.size());
        Count = FFileHeld + uint32_t((FRows.size() - 1) / length);
        WriteCount(Count);
    } else if (PendingEmptied) {
        Count = 0;
    }
    for (const auto& [standIn, block] : FPlaced) PlacedMemos[standIn] = block;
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

bool TDbfTableState::UndoApplied(bool Cut, AnsiString& Left) noexcept {
    Expect({TWrite::Holding, TWrite::LaidOut, TWrite::Applying});
    Left.clear();
    if (!FUndo.Valid) return true;
    const TDbfUndo undo = std::move(FUndo);
    FUndo = TDbfUndo();
    // A table the end had not begun to write holds nothing of the batch.
    if (!undo.Begun) return true;
    // Only what the file holds otherwise now is written back: a table whose
    // writes failed from the first (a full disk) takes no write here either.
    FDbfWritten = true;
    try {
        FileWritten();
        TDbfLeft dbf, memo;
        // A memo file another program added to keeps the table's own rows
        // from being put back before that program's.
        const bool memoOurs = !undo.Memo.Kept || !Memo || HoldsOnlyTheBatch(Memo->File(), undo.Memo);
        if (Cut) PutBackFile(*File, undo.Dbf);
        else
            dbf = PutBackWhereOurs(*File, undo.Dbf, uint64_t(HeaderLength), size_t(RecordLength), true,
                                   memoOurs);
        if (Memo && undo.Memo.Kept && dbf.KeepsMemoFile()) {
            memo.End = true;
        } else if (undo.Memo.Absent) {
            if (Memo && !Cut && !memoOurs) {
                memo.End = true;
            } else {
                Memo.reset();
                if (Fs->Exists(MemoPath)) Fs->Remove(MemoPath);
            }
        } else if (undo.Memo.Kept && Memo) {
            FMemoWritten = true;
            if (Cut) PutBackFile(Memo->File(), undo.Memo);
            else memo = PutBackWhereOurs(Memo->File(), undo.Memo, UINT64_MAX, 0, true);
            Memo->Forget();
        }
        Left = LeftText(dbf, memo, uint64_t(HeaderLength), size_t(RecordLength),
                        [&](std::string_view Row) { return RowName(std::string(Row).c_str()); });
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void TDbfTableState::SyncFiles() {
    // Only what the batch wrote: a file it left alone has nothing to make sure of.
    if (FDbfWritten) File->Sync();
    if (Memo && FMemoWritten) Memo->File().Sync();
    FDbfWritten = FMemoWritten = false;
}

void TDbfTableState::ForgetPending() noexcept {
    Pending.clear();
    WaitingMemos.clear();
    PendingEmptied = false;
    FRuns.clear();
    FMemoTexts.clear();
    FPlaced.clear();
    FRows.clear();
    FSessionWrites.clear();
}

void TDbfTableState::DropPending() noexcept {
    Expect({TWrite::Holding, TWrite::LaidOut, TWrite::Applying});
    // A session whose header KeepUndo laid out, never written: as it was.
    if (FSessionSaved) {
        Header = FSessionSaved->Header;
        Descriptors = FSessionSaved->Descriptors;
        TableId = FSessionSaved->TableId;
        Generation = FSessionSaved->Generation;
        StaleMark = FSessionSaved->StaleMark;
        StructureSum.reset();
        OweSessionHeader();
        FSessionSaved.reset();
    }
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
    ForgetKnown();
}

void TDbfTableState::DropHolds() noexcept {
    if (Holds == 0) return;
    DropPending();
    Holds = 0;
    ForgetUndo();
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
        // cannot be written (a full disk, a share gone) is put back as it
        // was read, and so is every table written before it, where it still
        // holds what the batch wrote: what another program wrote over that
        // since is left as it left it, and named. The journal goes once the
        // tables hold the batch whole, or none of it but what another
        // program kept, on the disk.
        TDbfJournal journal;
        const TDbfTableState* failed = nullptr;
        AnsiString error;
        std::exception_ptr cause;
        bool journaled = false;
        // Each table's writes laid out first: one that cannot be (a memo
        // block its field cannot hold) refuses the batch with its own
        // error, as its write would, nothing written.
        for (TDbfTableState* S : writing) {
            try {
                S->KeepUndo();
            } catch (const EDatabaseError& e) {
                failed = S;
                cause = std::current_exception();
            } catch (...) {
                failed = S;
                first = std::current_exception();
            }
            if (failed) break;
        }
        try {
            if (!failed && !writing.empty()) journal.Write(writing);
            journaled = !failed;
        } catch (const EDatabaseError& e) {
            error = e.Message();
        } catch (...) {
            first = std::current_exception();
        }
        if (!journaled) {
            journal.Remove();
            for (TDbfTableState* S : ending) S->DropPending();
            if (!first) first = cause;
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
                    // What the end measured of the table may be stale by
                    // now (the journal and the tables before it were
                    // written since): measured again right before its write.
                    if (const AnsiString moved = S->MovedSinceMeasured(); !moved.empty())
                        RaiseBatchDropped(written, tables, S->Path, moved);
                    // Where no lock service keeps other machines out, one
                    // may have taken the batch for a killed one.
                    if (journal.Taken()) RaiseJournalTaken(written, tables, false);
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
            if (!failed && !first && journal.Taken()) {
                try {
                    RaiseJournalTaken(written, tables, true);
                } catch (...) {
                    first = std::current_exception();
                }
            }
            // Whether every table holds the batch whole, or none of it, on
            // the disk. A table that could not be put back keeps the journal
            // (its process this one): an opening of the table once this
            // program has let go of it puts it back.
            bool whole = true;
            if (failed) {
                AnsiString kept, left;
                int keptTables = 0, leftTables = 0;
                for (TDbfTableState* S : writing) {
                    AnsiString there;
                    if (!S->UndoApplied(S == failed, there))
                        kept += (keptTables++ ? ", " : "") + DbfTableName(S->Path);
                    else if (!there.empty())
                        left += (leftTables++ ? "; " : "") + ("en la tabla " + DbfTableName(S->Path) + ", ") +
                                there;
                }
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
                if (!first && keptTables == 0 && leftTables == 0) first = cause;
                if (!first) {
                    try {
                        RaiseBatchNotWritten(written, tables, failed->Path, error, kept, keptTables, left,
                                             leftTables);
                    } catch (...) {
                        first = std::current_exception();
                    }
                }
            }
            // A journal that stays puts back, at the next opening of the
            // batch's tables, whatever in them holds what the batch left
            // there: nothing more goes into any of them from here, for a
            // write of ours since could be put back (a table without a
            // session mark holding a row as the batch left it) or make the
            // put-back pass over the table (a flush's header), leaving a
            // half. A batch written whole whose journal stays is not saved.
            if (!whole || !journal.Remove()) {
                for (TDbfTableState* S : writing) S->HalfKept = true;
                if (!failed && !first) {
                    try {
                        RaiseJournalNotRemoved(written, tables);
                    } catch (...) {
                        first = std::current_exception();
                    }
                }
            }
        }
    } else {
        for (TDbfTableState* S : ending) S->DropPending();
    }
    for (TDbfTableState* S : ending) {
        S->Holds = 0;
        S->ForgetUndo();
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
