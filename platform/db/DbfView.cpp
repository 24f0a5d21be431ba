// The view a table state holds of its file: the records as read (through
// the cache, or a batch's rows), the deleted marks, the epochs the cursors
// follow, and the view made again from the file.
#include <algorithm>
#include <cstring>

#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Strings.h"

using namespace DbfParts;

const char* TDbfTableState::RecordBytes(uint32_t RecNo) const {
    if (RecNo < 1 || RecNo > Count)
        DbfRaise(dbeBadKey, "No existe el registro " + std::to_string(RecNo) + " en " + Quoted(Path));
    ++RecordsRead;
    // A batch's rows are where it left them: not in the file until it ends.
    if (!Pending.empty()) {
        auto it = Pending.find(RecNo);
        if (it != Pending.end()) return it->second.Bytes.data();
    }
    // A file of another layout now: what the view holds is read, the file
    // would be misread.
    if (Loss == TLoss::Relaid && !Cache.Has(uint64_t(HeaderLength), uint32_t(RecordLength), RecNo))
        RaiseRelaid(Path, false);
    const char* bytes = Cache.Find(*File, uint64_t(HeaderLength), uint32_t(RecordLength), RecNo);
    if (!bytes) {
        // Another program may have shrunk the file (a pack, an emptying):
        // the cursor that read it looks at the file again (TakeInShrink).
        // A batch's view no longer fits the file: the batch stops, and its
        // end writes none of it.
        ReadPastEnd = true;
        if (Holds > 0) RaiseBatchDropped({}, 0, Path, ShrunkUnderBatch);
        DbfRaiseDamaged(Path, "el registro " + std::to_string(RecNo) + " pasa del final del fichero");
    }
    return bytes;
}

void TDbfTableState::ReadRecord(uint32_t RecNo, char* Out) const {
    std::memcpy(Out, RecordBytes(RecNo), size_t(RecordLength));
}

void TDbfTableState::ReadAlong(TDbfOrdering& Order, size_t At, uint32_t RecNo, char* Out) const {
    const uint32_t length = uint32_t(RecordLength);
    if (const char* held = Order.Copy.Find(At, Cache.Generation(), Order.Version, length)) {
        ++RecordsRead;
        std::memcpy(Out, held, length);
        return;
    }
    const char* bytes = RecordBytes(RecNo);
    std::memcpy(Out, bytes, length);
    Order.Copy.Keep(At, Order.Order.size(), bytes, Cache.Generation(), Order.Version, length, Cache.Budget());
}

bool TDbfTableState::ReadFileRecord(uint32_t RecNo, char* Out) {
    const uint64_t at = uint64_t(HeaderLength) + uint64_t(RecNo - 1) * uint64_t(RecordLength);
    if (RecNo < 1 || File->Read(at, Out, size_t(RecordLength)) != size_t(RecordLength)) {
        ViewStale = true;
        return false;
    }
    if (RecNo <= Count && Pending.empty() &&
        Cache.Has(uint64_t(HeaderLength), uint32_t(RecordLength), RecNo) &&
        std::memcmp(Cache.Find(*File, uint64_t(HeaderLength), uint32_t(RecordLength), RecNo), Out,
                    size_t(RecordLength)) != 0)
        ViewStale = true;
    return true;
}

void TDbfTableState::Touch(uint32_t RecNo) {
    Touched.push_back(RecNo);
    // Past this, making the maps anew costs less than following the changes.
    if (Touched.size() > 4096 + Count / 2) NewEpoch();
}

void TDbfTableState::NewEpoch() {
    ++Epoch;
    Touched.clear();
}

void TDbfTableState::RefreshView(uint64_t Size, uint64_t Modified, bool FromRows) {
    // The view is the file's now: a reading of its rows may leave nothing
    // the tick of its time could hide.
    KnowFileTakenIn(Size, Modified, FromRows);
    ViewStale = false;
    Cache.Drop();
    if (Memo) {
        Memo->Forget();
        MemoFileReplaced();
    }
    DeletedCount = -1;
    NewEpoch();
    ++Version;
    // The orders held in memory are brought to the rows; the others come
    // from the index when it fits the file, else from the rows too, in the
    // same reading, starting from the index as it stands. A file that looks
    // as known but is not: an index whose stamp fits its time may lack a
    // row written in that tick.
    bool trusted = false;
    FittingMdx.reset();
    std::unique_ptr<TMdxReader> reader;
    std::unique_ptr<TDbfFile> mdx;
    if (TagCount > 0 && (!FromRows || (OrdersToLoad() && TableId != 0))) {
        try {
            mdx = Fs->Open(MdxPath, false);
            reader = std::make_unique<TMdxReader>(*mdx);
            trusted = !FromRows && MdxFits(*reader, Size, Modified);
            if (!trusted) StartOrdersFrom(*reader);
        } catch (const EDatabaseError&) {
        }
    }
    TakeInRows();
    if (trusted) KeepFittingMdx(std::move(reader));
    reader.reset();
    mdx.reset();
    MdxTrusted = trusted;
    // A session's own changes still owe the index too.
    MdxNeedsWrite = (!trusted && TableId != 0) || (SessionDirty && TagCount > 0);
    // Orders read from the index may lack a write made after it in the tick
    // of its time; the rest of the view is read from the file from now on.
    ViewCheckedAgainstRows(!(trusted && OrdersToLoad()));
    EnsureOrders();
}

namespace {

// Row(r, bytes) for each record the view counts, as the file holds it now,
// read past the cache a run at a time, until Row answers false; false when
// the file ends before the records do.
template <class TRow>
bool ReadRows(TDbfTableState& S, const TRow& Row) {
    const size_t length = size_t(S.RecordLength);
    const uint64_t header = uint64_t(S.HeaderLength);
    const uint32_t per = uint32_t(std::max<size_t>(1, RunMost / length));
    std::string run;
    for (uint32_t first = 1; first <= S.Count; first += per) {
        const uint32_t n = std::min(per, S.Count - first + 1);
        run.resize(size_t(n) * length);
        if (S.File->Read(header + uint64_t(first - 1) * length, run.data(), run.size()) != run.size())
            return false;
        for (uint32_t i = 0; i < n; ++i)
            if (!Row(first + i, run.data() + size_t(i) * length)) return true;
    }
    return true;
}

}  // namespace

void TDbfTableState::TakeInRows() {
    // Each order held in memory, with the records it holds (those the view
    // counted, or a batch's), is brought to the rows.
    TDbfOrdersToRows taking(Fields, Count);
    for (const auto& o : Orders)
        if (o->Loaded) taking.Add(*o, false);
    if (taking.Empty()) return;
    DeletedBits.Assign(Count, false);
    int64_t deleted = 0;
    const bool whole = ReadRows(*this, [&](uint32_t R, const char* Row) {
        if (TDbfTable::IsDeleted(Row)) {
            DeletedBits.Set(R - 1, true);
            ++deleted;
        }
        taking.Row(R, Row);
        return true;
    });
    if (!whole) {
        // Another program cut the file after the look: what the orders
        // hold is made again from the rows when they are next wanted.
        taking.Drop();
        DeletedCount = -1;
        ReadPastEnd = true;
        DbfRaiseDamaged(Path, "el fichero es m\xE1s corto que sus registros");
    }
    DeletedCount = deleted;
    taking.Finish();
}

bool TDbfTableState::ViewIsFile() {
    // An order still to load would come from an index stamped with this very
    // time: it is made from the rows when it is first wanted (the index is
    // not read for it), rather than read now to be compared.
    if (std::any_of(Orders.begin(), Orders.end(), [](const auto& O) { return !O->Loaded; })) {
        MdxTrusted = false;
        FittingMdx.reset();
        if (TableId != 0 && TagCount > 0) MdxNeedsWrite = true;  // written anew by the next flush
    }
    bool same = true;
    const bool whole = ReadRows(*this, [&](uint32_t R, const char* Row) { return same = ViewHolds(R, Row); });
    return whole && same;
}

bool TDbfTableState::ViewHolds(uint32_t RecNo, const char* Row) {
    const size_t length = size_t(RecordLength);
    const uint64_t header = uint64_t(HeaderLength);
    if (Cache.Has(header, uint32_t(length), RecNo) &&
        std::memcmp(Cache.Find(*File, header, uint32_t(length), RecNo), Row, length) != 0)
        return false;
    if (DeletedCount >= 0 && DeletedBits.Get(RecNo - 1) != TDbfTable::IsDeleted(Row)) return false;
    RowKeys.Make(Orders, Fields, Row);
    return RowKeys.Hold(RecNo);
}

void TDbfRowKeys::Make(const std::vector<std::unique_ptr<TDbfOrdering>>& Orders,
                       const std::vector<TDbfFieldDef>& Fields, const char* Row) {
    FOrders.clear();
    FKeys.clear();
    for (const auto& o : Orders) {
        if (!o->Loaded) continue;
        const size_t at = FKeys.size();
        FKeys.resize(at + size_t(o->Key.KeyLength));
        DbfBuildKey(o->Key, Fields, Row, FKeys.data() + at);
        FOrders.push_back(o.get());
    }
}

bool TDbfRowKeys::Hold(uint32_t RecNo) const {
    const uint8_t* key = FKeys.data();
    for (const TDbfOrdering* o : FOrders) {
        const size_t length = size_t(o->Key.KeyLength);
        if (o->Loaded && (size_t(RecNo) + 1) * length <= o->Keys.size() &&
            std::memcmp(key, o->KeyOf(RecNo), length) != 0)
            return false;
        key += length;
    }
    return true;
}

AnsiString TDbfTableState::RowName(const char* Row) const {
    AnsiString row;
    int shown = 0;
    for (const TDbfFieldDef& f : Fields) {
        if (shown == 3) break;
        if (f.Type == 'M') continue;
        const std::string text = Trim(std::string_view(Row + f.Offset, size_t(f.Length)));
        if (text.empty()) continue;
        row += (shown++ ? ", " : "") + f.Name + " " + text;
    }
    return row.empty() ? AnsiString() : " (" + row + ")";
}

int64_t TDbfTableState::Deleted() {
    if (DeletedCount < 0) {
        int64_t n = 0;
        DeletedBits.Assign(Count, false);
        for (uint32_t r = 1; r <= Count; ++r)
            if (RecordBytes(r)[0] == '*') {
                DeletedBits.Set(r - 1, true);
                ++n;
            }
        DeletedCount = n;
    }
    return DeletedCount;
}
