// Whether the file holds a row as it was read, and whether a change of it may land.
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

namespace DbfParts {

bool SameValues(const TDbfTable& T, const TDbfTableState& S, const char* A, const char* B, bool Memos) {
    if (std::memcmp(A, B, size_t(S.RecordLength)) == 0) return true;
    if (TDbfTable::IsDeleted(A) != TDbfTable::IsDeleted(B)) return false;
    for (int i = 0; i < int(S.Fields.size()); ++i) {
        const TDbfFieldDef& f = S.Fields[size_t(i)];
        if (Raw(A, f) == Raw(B, f)) continue;
        bool nullA = false, nullB = false;
        switch (f.Type) {
        case 'N':
        case 'F':
            if (T.GetNumber(A, i, &nullA) != T.GetNumber(B, i, &nullB) || nullA != nullB) return false;
            break;
        case 'L':
            if (T.GetBoolean(A, i, &nullA) != T.GetBoolean(B, i, &nullB) || nullA != nullB) return false;
            break;
        case 'D':
            if (T.GetDate(A, i, &nullA) != T.GetDate(B, i, &nullB) || nullA != nullB) return false;
            break;
        case 'M':
            if (!Memos) break;
            // Another writer may have put the same text into other blocks.
            try {
                if (T.GetMemo(A, i) != T.GetMemo(B, i)) return false;
            } catch (const EDatabaseError&) {
                return false;
            }
            break;
        default:
            if (DbfTextOf(A + f.Offset, size_t(f.Length)) != DbfTextOf(B + f.Offset, size_t(f.Length)))
                return false;
        }
    }
    return true;
}

// A change of record RecNo refused: the row is not in the file as the
// change read it.
[[noreturn]] void RaiseRowChanged(TDbfTableState& S, uint32_t RecNo, bool Gone) {
    S.ViewStale = true;  // the view is made again from the file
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
// change's lock, holds that row there; Out gets the record as the file
// holds it. Nothing else decides that the write is safe: neither the cache
// nor the file's size or time.
void CheckFileRow(TDbfTableState& S, uint32_t RecNo, const char* AsRead,
                  const std::vector<std::pair<int, AnsiString>>* MemosAsRead, std::string& Out) {
    if (RecNo < 1 || RecNo > S.Count) RaiseRowChanged(S, RecNo, true);
    const std::string view =
        AsRead ? std::string() : std::string(S.RecordBytes(RecNo), size_t(S.RecordLength));
    const char* expected = AsRead ? AsRead : view.data();
    Out.resize(size_t(S.RecordLength));
    if (!S.ReadFileRecord(RecNo, Out.data()) ||
        (TDbfTable::IsDeleted(Out.data()) && !TDbfTable::IsDeleted(expected)))
        RaiseRowChanged(S, RecNo, true);
    if (!S.SameAsRead(Out.data(), expected, MemosAsRead)) RaiseRowChanged(S, RecNo, false);
}

// Inside a batch the row is the batch's view of it: a change that began from
// another row is refused at once.
const char* CheckViewRow(const TDbfTable& T, TDbfTableState& S, uint32_t RecNo, const char* AsRead) {
    if (RecNo < 1 || RecNo > S.Count) RaiseRowChanged(S, RecNo, true);
    const char* view = S.RecordBytes(RecNo);
    if (AsRead && !T.SameRow(view, AsRead)) RaiseRowChanged(S, RecNo, TDbfTable::IsDeleted(view));
    return view;
}

}  // namespace DbfParts

AnsiString TDbfTableState::FileMemo(uint32_t Block) {
    if (Block == 0) return "";
    if (!Memo) DbfRaiseDamaged(Path, "falta su fichero de memos");
    Memo->Forget();  // as the file holds it now, not as read ahead
    return Memo->Read(Block);
}

bool TDbfTableState::SameAsRead(const char* FileRow, const char* AsRead,
                                const std::vector<std::pair<int, AnsiString>>* MemosAsRead) {
    if (!SameValues(*Owner, *this, FileRow, AsRead, false)) return false;
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TDbfFieldDef& f = Fields[i];
        if (f.Type != 'M') continue;
        const uint32_t inFile = MemoBlockOf(*this, FileRow, f), read = MemoBlockOf(*this, AsRead, f);
        try {
            if (inFile != read) {
                // Another writer may have put the same text into other blocks.
                if (FileMemo(inFile) != Owner->GetMemo(AsRead, int(i))) return false;
                continue;
            }
            // The same blocks: their text may have been written again in
            // place. That matters where the change replaces the text, whose
            // text as read the caller gives.
            if (MemosAsRead)
                for (const auto& [field, text] : *MemosAsRead)
                    if (field == int(i) && FileMemo(inFile) != text) return false;
        } catch (const EDatabaseError&) {
            return false;
        }
    }
    return true;
}

bool TDbfTable::SameRow(const char* A, const char* B) const { return SameValues(*this, *FState, A, B, true); }
