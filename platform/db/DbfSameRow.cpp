// Whether a record holds the row a change began from, and the record a
// change writes: the one rule every write of a row keeps.
//
// A row has no identity of its own in a dBase file: another program that
// deletes and packs, or empties, a table puts another row, or none, at a
// record number, and an index key, a record number, a memo's block number
// or a file's time only say where to look. So a record is the row a change
// began from only when every byte of it is the same, the deletion flag
// included, but for a memo field, which is the same when its text is (one
// writer puts the same text into other blocks, another reuses the blocks it
// freed). No compare by value: a number compared as a double, or a text
// with its trailing blanks or NULs cut, lets a change of another program
// through (the last digits of an 18-digit number, an integer field stored
// in binary). A change lands only on such a record (Update, Delete and a
// batch's end read it from the file under the change's lock), and writes
// the fields it changed over the record as the file holds it (Land).
#include <cstring>

#include "platform/db/DbfTableState.h"

using namespace DbfParts;

namespace {

// The text of memo field F of Row for a compare; nullopt when it cannot be
// read (a damaged memo file): such a row is never taken for the same.
std::optional<AnsiString> TextOf(TDbfTableState& S, const char* Row, int Field,
                                 TDbfTableState::TMemoFrom From) {
    try {
        if (From == TDbfTableState::TMemoFrom::View) return S.ViewMemo(Row, Field);
        const uint64_t number = MemoNumberOf(S, Row, S.Fields[size_t(Field)]);
        return number > 0xFFFFFFFFu ? AnsiString() : S.FileMemo(uint32_t(number));
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

}  // namespace

bool TDbfTableState::SameRow(const char* Row, TMemoFrom RowFrom, const char* AsRead,
                             const std::vector<std::pair<int, AnsiString>>* MemosAsRead) {
    const size_t length = size_t(RecordLength);
    if (std::memcmp(Row, AsRead, length) == 0 && !MemosAsRead) return true;
    // Every byte but the memo fields', which are compared by their texts.
    size_t from = 0;
    auto sameUpTo = [&](size_t To) {
        const bool same = std::memcmp(Row + from, AsRead + from, To - from) == 0;
        return same;
    };
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TDbfFieldDef& f = Fields[i];
        if (f.Type != 'M') continue;
        if (!sameUpTo(size_t(f.Offset))) return false;
        from = size_t(f.Offset + f.Length);
        const AnsiString* asRead = nullptr;
        if (MemosAsRead)
            for (const auto& [field, text] : *MemosAsRead)
                if (field == int(i)) asRead = &text;
        if (!asRead && Raw(Row, f) == Raw(AsRead, f)) continue;
        const std::optional<AnsiString> now = TextOf(*this, Row, int(i), RowFrom);
        if (!now) return false;
        if (asRead) {
            if (*now != *asRead) return false;
            continue;
        }
        const std::optional<AnsiString> read = TextOf(*this, AsRead, int(i), TMemoFrom::View);
        if (!read || *now != *read) return false;
    }
    return sameUpTo(length);
}

void TDbfTableState::Land(char* Row, const char* Changed, const char* AsRead) const {
    if (Changed[0] != AsRead[0]) Row[0] = Changed[0];
    for (const TDbfFieldDef& f : Fields)
        if (Raw(Changed, f) != Raw(AsRead, f))
            std::memcpy(Row + f.Offset, Changed + f.Offset, size_t(f.Length));
}

AnsiString TDbfTableState::FileMemo(uint32_t Block) {
    if (Block == 0) return "";
    if (!Memo) DbfRaiseDamaged(Path, "falta su fichero de memos");
    Memo->Forget();  // as the file holds it now, not as read ahead
    return Memo->Read(Block);
}

namespace DbfParts {

// A change of record RecNo refused: the row is not in the file as the
// change read it.
[[noreturn]] void RaiseRowChanged(TDbfTableState& S, uint32_t RecNo, bool Gone) {
    const AnsiString row = "La fila " + std::to_string(RecNo) + " de la tabla " + DbfTableName(S.Path);
    if (Gone)
        DbfRaise(dbeRowChanged, row +
                                    " ya no existe: otro programa la ha borrado, o ha vaciado o reorganizado "
                                    "la tabla. No se ha escrito nada.");
    DbfRaise(dbeRowChanged,
             row + " ha cambiado desde que se ley\xF3: otro programa la ha modificado o ha puesto "
                   "otra fila en su lugar. No se ha escrito nada.");
}

// A change of record RecNo that began from the row AsRead (the view's row
// when none is given) goes ahead only while the file, read now, under the
// change's lock, holds that row there: the header's count read with the
// record (another program that removed the last rows by lowering the count
// since the change's look leaves their bytes), and the record. Out gets
// the record as the file holds it. Nothing else decides that the write is
// safe: neither the cache, nor the count of an earlier look, nor the
// file's size or time.
void CheckFileRow(TDbfTableState& S, uint32_t RecNo, const char* AsRead,
                  const std::vector<std::pair<int, AnsiString>>* MemosAsRead, std::string& Out) {
    if (RecNo < 1 || RecNo > S.Count) RaiseRowChanged(S, RecNo, true);
    const std::string view =
        AsRead ? std::string() : std::string(S.RecordBytes(RecNo), size_t(S.RecordLength));
    const char* expected = AsRead ? AsRead : view.data();
    uint8_t counted[4];
    if (S.File->Read(4, counted, 4) != 4 || DbfGet32(counted) < RecNo) RaiseRowChanged(S, RecNo, true);
    Out.resize(size_t(S.RecordLength));
    if (!S.ReadFileRecord(RecNo, Out.data())) RaiseRowChanged(S, RecNo, true);  // the view made again
    const bool gone = TDbfTable::IsDeleted(Out.data()) && !TDbfTable::IsDeleted(expected);
    if (gone || !S.SameRow(Out.data(), TDbfTableState::TMemoFrom::File, expected, MemosAsRead)) {
        // A view that holds the record otherwise than the file (another
        // program wrote it where no look could see it) is made again from
        // the file when the change ends; one that holds it as the file does
        // (the change's look took it in) only refuses a row read before.
        if (!S.ViewHolds(RecNo, Out.data())) S.MarkViewStale();
        RaiseRowChanged(S, RecNo, gone);
    }
}

// Inside a batch the row is the batch's view of it: a change that began from
// another row is refused at once.
const char* CheckViewRow(TDbfTableState& S, uint32_t RecNo, const char* AsRead,
                         const std::vector<std::pair<int, AnsiString>>* MemosAsRead) {
    if (RecNo < 1 || RecNo > S.Count) {
        S.MarkViewStale();
        RaiseRowChanged(S, RecNo, true);
    }
    const char* view = S.RecordBytes(RecNo);
    if (AsRead) {
        const std::string copy(view, size_t(S.RecordLength));
        if (!S.SameRow(copy.data(), TDbfTableState::TMemoFrom::View, AsRead, MemosAsRead)) {
            S.MarkViewStale();
            RaiseRowChanged(S, RecNo, TDbfTable::IsDeleted(copy.data()));
        }
    }
    return S.RecordBytes(RecNo);
}

}  // namespace DbfParts

bool TDbfTable::SameRow(const char* A, const char* B, const TDbfMemoTexts* MemosOfB) const {
    return FState->SameRow(A, TDbfTableState::TMemoFrom::View, B, MemosOfB);
}
