// Memo fields of records: their texts written to the memo file, or kept
// for a batch's end, and read.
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

void TDbfTableState::OpenMemo(bool Write) {
    Memo =
        std::make_unique<TDbfMemo>(Fs->Open(MemoPath, Write), TableId != 0, Header[0] == VersionLevel4Memo);
}

TDbfMemo& TDbfTableState::MemoFile() {
    if (!Memo) {
        {
            auto created = Fs->Create(MemoPath);
            TDbfMemo::WriteEmpty(*created, DbfNameOf(StripExtension(Path)), TableId);
        }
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
    block = start;
    for (const auto& [f, text] : texts) {
        PutMemoBlock(Buffer, *f, block);
        block += Memo->BlocksOf(text);
    }
}

void TDbfTableState::PendMemos(char* Buffer, const TDbfMemoTexts& Memos) {
    const bool level4 = Memo ? Memo->Level4() : Header[0] == VersionLevel4Memo;
    const uint32_t blockSize = Memo ? Memo->BlockSize() : TDbfMemo::DefaultBlockSize;
    for (const auto& [f, text] : MemosToWrite(*this, Buffer, Memos)) {
        TDbfMemo::CheckText(text, level4, Memo ? Memo->File().Path() : MemoPath);
        // The block it takes if nobody else writes the memo file meanwhile.
        if (PendingMemoEnd == 0) PendingMemoEnd = PendingEmptied || !Memo ? 1 : Memo->EndBlock();
        const uint64_t blocks = TDbfMemo::BlocksOf(text.size(), level4, blockSize);
        if (PendingMemoEnd > LastMemoBlock(*f) || PendingMemoEnd + blocks > 0xFFFFFFFFu)
            RaiseNoMoreMemos(*this, *f);
        PutMemoBlock(Buffer, *f, PendingMemoEnd);
        PendingMemos.emplace(PendingMemoEnd, text);
        PendingMemoEnd += uint32_t(blocks);
    }
}

AnsiString TDbfTable::GetMemo(const char* Buffer, int Field) const {
    const TDbfTableState& S = *FState;
    const TDbfFieldDef& f = FieldOf(S, Field);
    if (f.Type != 'M') WrongKind(f, "de memo");
    uint32_t block = MemoBlockOf(S, Buffer, f);
    if (block == 0) return "";
    // A memo of a batch not yet written.
    if (!S.PendingMemos.empty()) {
        auto it = S.PendingMemos.find(block);
        if (it != S.PendingMemos.end()) return it->second;
    }
    if (!S.Memo) DbfRaiseDamaged(S.Path, "falta su fichero de memos");
    return S.Memo->Read(block);
}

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
