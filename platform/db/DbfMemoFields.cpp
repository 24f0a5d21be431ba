// Memo fields of records: their texts written to the memo file, or kept
// for a batch's end, and read.
#include <cstring>

#include "platform/db/DbfTableState.h"

using namespace DbfParts;

void TDbfTableState::OpenMemo(bool Write) {
    Memo =
        std::make_unique<TDbfMemo>(Fs->Open(MemoPath, Write), TableId != 0, Header[0] == VersionLevel4Memo);
}

TDbfMemo& TDbfTableState::MemoFile() {
    if (!Memo) {
        // Made only where no file of its name is: one another program made
        // since this state looked (its rows' notes in it) is the table's
        // memo file, never written over by an empty one.
        if (auto created = DbfCreateNew(*Fs, MemoPath))
            TDbfMemo::WriteEmpty(*created, DbfNameOf(StripExtension(Path)), TableId);
        OpenMemo(true);
    }
    return *Memo;
}

bool TDbfTableState::MemoFileReplaced() {
    if (!Memo || !Memo->File().Replaced()) return false;
    try {
        OpenMemo(Writable);
    } catch (const EDatabaseError&) {
        Memo.reset();  // made again by the next memo written
    }
    return true;
}

namespace {

// The memo fields of Memos that get a text, with it; the field of an empty
// text is blanked in Buffer. A field that is not a memo is refused.
std::vector<std::pair<const TDbfFieldDef*, std::string_view>>
MemosToWrite(const TDbfTableState& S, char* Buffer, const TDbfMemoTexts& Memos) {
    std::vector<std::pair<const TDbfFieldDef*, std::string_view>> texts;
    for (const auto& [field, text] : Memos) {
        const TDbfFieldDef& f = FieldOf(S, field);
        if (f.Type != 'M') DbfRaise(dbeValueRange, "El campo " + f.Name + " no es de memo");
        if (text.empty()) std::memset(Buffer + f.Offset, ' ', size_t(f.Length));
        else texts.emplace_back(&f, text);
    }
    return texts;
}

}  // namespace

void TDbfTableState::WriteMemos(char* Buffer, const TDbfMemoTexts& Memos) {
    const auto texts = MemosToWrite(*this, Buffer, Memos);
    if (texts.empty()) return;
    if (MemoFileReplaced()) RaiseMemoReplaced(Path);
    MemoFile();
    // At the end of what the memo file holds, whatever its header says;
    // each memo's block checked against its field before a byte is written.
    const uint32_t start = Memo->EndBlock();
    uint64_t block = start;
    std::vector<std::string_view> written;
    for (const auto& [f, text] : texts) {
        Memo->CheckText(text);
        if (block > LastMemoBlock(*f) || block + Memo->BlocksOf(text) > 0xFFFFFFFFu)
            RaiseNoMoreMemos(*this, *f);
        block += Memo->BlocksOf(text);
        written.push_back(text);
    }
    Memo->WriteAt(start, written);
    FileWritten();
    block = start;
    for (const auto& [f, text] : texts) {
        PutMemoBlock(Buffer, *f, block);
        block += Memo->BlocksOf(text);
    }
}

uint64_t TDbfTableState::NewStandIn(const TDbfFieldDef& Field) {
    // Counting down from the largest number the field holds: beyond every
    // block of a memo file in a field of ten digits or more (blocks are
    // 32-bit numbers), and in a narrower one beyond the blocks the memo
    // file holds now (it would have to grow by many gigabytes to reach them).
    const uint64_t largest = LargestMemoNumber(Field);
    if (StandIns >= largest) RaiseNoMoreMemos(*this, Field);
    const uint64_t standIn = largest - StandIns;
    // Past the largest block number there is (a 32-bit one) the file's end
    // cannot reach it, and is not measured.
    if (standIn <= 0xFFFFFFFFu && standIn <= (Memo ? Memo->EndBlock() : 1)) RaiseNoMoreMemos(*this, Field);
    ++StandIns;
    return standIn;
}

void TDbfTableState::PendMemos(char* Buffer, const TDbfMemoTexts& Memos) {
    const bool level4 = Memo ? Memo->Level4() : Header[0] == VersionLevel4Memo;
    for (const auto& [f, text] : MemosToWrite(*this, Buffer, Memos)) {
        TDbfMemo::CheckText(text, level4, Memo ? Memo->File().Path() : MemoPath);
        const uint64_t standIn = NewStandIn(*f);
        PutMemoBlock(Buffer, *f, standIn);
        WaitingMemos.emplace(standIn, text);
    }
}

AnsiString TDbfTableState::ViewMemo(const char* Buffer, int Field) {
    const TDbfFieldDef& f = FieldOf(*this, Field);
    if (f.Type != 'M') WrongKind(f, "de memo");
    uint64_t number = MemoNumberOf(*this, Buffer, f);
    if (number == 0) return "";
    if (number > uint64_t(0xFFFFFFFFu) || StandIns > 0) {
        // A stand-in: the text of a batch still waiting, or the block it went to.
        auto waiting = WaitingMemos.find(number);
        if (waiting != WaitingMemos.end()) return waiting->second;
        auto placed = PlacedMemos.find(number);
        if (placed != PlacedMemos.end()) number = placed->second;
    }
    if (number > uint64_t(0xFFFFFFFFu)) return "";
    if (!Memo) DbfRaiseDamaged(Path, "falta su fichero de memos");
    if (Holds == 0) return Memo->Read(uint32_t(number));
    try {
        return Memo->Read(uint32_t(number));
    } catch (const EDBEngineError& e) {
        if (e.ErrorCode() != dbeDamaged) throw;
        // Another program may have emptied or packed the memo file under
        // the batch, as it may the rows (RecordBytes): the batch stops, and
        // its end writes none of it.
        ReadPastEnd = true;
        RaiseBatchDropped({}, 0, Path, MemosGoneUnderBatch);
    }
}

AnsiString TDbfTable::GetMemo(const char* Buffer, int Field) const { return FState->ViewMemo(Buffer, Field); }

void TDbfTable::SetMemo(char* Buffer, int Field, std::string_view Text) {
    TDbfTableState& S = *FState;
    const TDbfFieldDef& f = FieldOf(S, Field);
    if (f.Type != 'M') WrongKind(f, "de memo");
    if (Text.empty()) return SetBlank(Buffer, Field);
    TChange change(S);
    const TDbfMemoTexts one{{Field, AnsiString(Text)}};
    if (S.Holds > 0) return S.PendMemos(Buffer, one);
    S.PaySessionWrites();
    S.WriteMemos(Buffer, one);
}
