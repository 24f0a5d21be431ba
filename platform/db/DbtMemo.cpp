// The memo file (.dbt).
#include <algorithm>
#include <cstring>

#include "platform/db/DbfInternal.h"
#include "platform/rtl/Strings.h"

namespace {

constexpr uint32_t MemoBlock = 512;
constexpr uint8_t Level4Mark[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr char EndOfText = 0x1A;

}  // namespace

// Reads the first 28 bytes of the header and settles the block size by which Read, WriteAt and
// EndBlock turn block numbers into file positions. A file shorter than that is refused as damaged.
TDbfMemo::TDbfMemo(std::unique_ptr<TDbfFile> File, bool Strict, bool Level4Blocks)
    : FFile(std::move(File)), FStrict(Strict), FLevel4(Level4Blocks) {
    uint8_t head[28] = {};
    uint64_t size = FFile->Size();
    if (size < sizeof head || FFile->Read(0, head, sizeof head) != sizeof head)
        DbfRaiseDamaged(FFile->Path(), "el fichero de memos es demasiado corto");
    // Low byte first: the 512 that WriteEmpty stores as 0 and 2 comes back as 0 + 2 * 256.
    uint32_t blockSize = uint32_t(head[20]) | (uint32_t(head[21]) << 8);
    if (blockSize == 0 || !FLevel4) blockSize = MemoBlock;  // the older layout always has 512
    if (blockSize % MemoBlock != 0 || blockSize > 32768 || (FStrict && blockSize != MemoBlock))
        DbfRaiseDamaged(FFile->Path(), "el tama\xF1o de bloque de los memos no es v\xE1lido");
    FBlockSize = blockSize;
    // The header's pointer to the next free block is not read: the file's
    // blocks say where the memos end (see DbfInternal.h).
    FTableId = DbfGet32(head + 24);
}

// Makes a header of one whole block. The next free block is 1, since the header itself is block 0;
// the table's name goes in capitals, cut to 8 characters.
void TDbfMemo::WriteEmpty(TDbfFile& File, const std::string& TableBaseName, uint32_t TableId) {
    uint8_t head[MemoBlock] = {};
    DbfPut32(head, 1);
    DbfPut32(head + 24, TableId);
    std::string name = UpperCase(TableBaseName).substr(0, 8);
    std::memcpy(head + 8, name.data(), name.size());
    head[20] = uint8_t(MemoBlock & 0xFF);
    head[21] = uint8_t(MemoBlock >> 8);
    File.Write(0, head, sizeof head);
}

void TDbfMemo::WriteTableId(uint32_t Id) {
    uint8_t id[4];
    DbfPut32(id, Id);
    FFile->Write(24, id, sizeof id);
    FTableId = Id;
}

// Serves bytes from a window kept in memory. A request right at the window's end doubles the next
// read, up to AheadMost; a jump elsewhere starts again from Count. Reads of 512 bytes at 1024,
// 1536, 2048 and 2560 load 512, 1024, nothing and 2048 bytes, as far as AheadMost allows.
size_t TDbfMemo::ReadAhead(uint64_t At, char* Out, size_t Count) {
    const uint64_t end = FAheadAt + FAheadLength;
    if (At < FAheadAt || At + Count > end) {
        FAheadRun = FAheadLength > 0 && At == end ? std::min(FAheadRun * 2, AheadMost) : Count;
        if (FAhead.size() < std::max(Count, FAheadRun)) FAhead.resize(std::max(Count, FAheadRun));
        FAheadLength = FFile->Read(At, FAhead.data(), std::max(Count, FAheadRun));
        FAheadAt = At;
    }
    const size_t from = size_t(At - FAheadAt), got = std::min(Count, FAheadLength - from);
    std::memcpy(Out, FAhead.data() + from, got);
    return got;
}

AnsiString TDbfMemo::Read(uint32_t Block) {
    // One read of the block's first bytes serves most memos whole; the
    // file's end shows as a read that comes back short.
    const std::string& path = FFile->Path();
    uint64_t at = uint64_t(Block) * FBlockSize;
    char chunk[512];
    size_t n = Block == 0 ? 0 : ReadAhead(at, chunk, sizeof chunk);
    if (n == 0)
        DbfRaiseDamaged(path, "el bloque de memo " + std::to_string(Block) + " est\xE1 fuera del fichero");
    // The stored length counts the 8 bytes before the text too: 5 characters say 13. The test for
    // less than 8 comes first, so that length - 8 cannot wrap round. The file's size is asked only
    // when the text runs past this chunk.
    if (n >= 8 && std::memcmp(chunk, Level4Mark, 4) == 0) {
        const uint32_t length = DbfGet32(reinterpret_cast<const uint8_t*>(chunk) + 4);
        if (length < 8 || (length - 8 > n - 8 && at + length > FFile->Size()))
            DbfRaiseDamaged(path,
                            "la longitud del bloque de memo " + std::to_string(Block) + " no es v\xE1lida");
        if (length - 8 <= n - 8) return AnsiString(chunk + 8, length - 8);
        AnsiString text(length - 8, '\0');
        std::memcpy(text.data(), chunk + 8, n - 8);
        if (FFile->Read(at + n, text.data() + (n - 8), text.size() - (n - 8)) != text.size() - (n - 8))
            DbfRaiseDamaged(path, "el bloque de memo " + std::to_string(Block) + " est\xE1 cortado");
        return text;
    }
    // The older layout: the text runs to an end-of-text character.
    AnsiString text;
    while (n > 0) {
        const char* end = static_cast<const char*>(std::memchr(chunk, EndOfText, n));
        if (end) {
            text.append(chunk, size_t(end - chunk));
            return text;
        }
        text.append(chunk, n);
        at += n;
        n = ReadAhead(at, chunk, sizeof chunk);
    }
    // The file ended without an end character: damage when strict, otherwise the text read so far
    // is the memo.
    if (FStrict) DbfRaiseDamaged(path, "el bloque de memo " + std::to_string(Block) + " no tiene final");
    return text;
}

// The older layout stores no length, so Read would stop at a 26 inside the text and lose the rest.
// The size limit leaves room for the 8 extra bytes in the 32-bit length.
void TDbfMemo::CheckText(std::string_view Text, bool Level4, const std::string& Path) {
    if (Text.size() > 0x7FFFFFF0u) DbfRaise(dbeValueRange, "Memo demasiado largo para " + DbfShownPath(Path));
    if (!Level4 && Text.find(EndOfText) != std::string_view::npos)
        DbfRaise(dbeValueRange, "Un texto de memo no puede contener el car\xE1"
                                "cter de fin de texto (26): " +
                                    DbfShownPath(Path));
}

uint64_t TDbfMemo::BlocksOf(size_t Length, bool Level4, uint32_t BlockSize) {
    // With 512-byte blocks, one level 4 block holds up to 504 characters and 505 need two; the
    // older layout adds two end characters, so there one block holds up to 510.
    const uint64_t bytes = Level4 ? 8 + uint64_t(Length) : uint64_t(Length) + 2;
    return (bytes + BlockSize - 1) / BlockSize;
}

uint32_t TDbfMemo::EndBlock() {
    // A part block at the end counts as used: 1300 bytes in blocks of 512 give 3. The result is at
    // least 1, which keeps new memos off the header.
    const uint64_t used = (FFile->Size() + FBlockSize - 1) / FBlockSize;
    return uint32_t(std::min<uint64_t>(std::max<uint64_t>(used, 1), 0xFFFFFFFFu));
}

void TDbfMemo::Encode(std::string_view Text, std::vector<uint8_t>& Out) const {
    const size_t at = Out.size();
    if (FLevel4) {
        Out.resize(at + 8);
        std::memcpy(Out.data() + at, Level4Mark, 4);
        DbfPut32(Out.data() + at + 4, uint32_t(8 + Text.size()));
        Out.insert(Out.end(), Text.begin(), Text.end());
    } else {
        Out.insert(Out.end(), Text.begin(), Text.end());
        Out.push_back(EndOfText);
        Out.push_back(EndOfText);
    }
    Out.resize(at + size_t(BlocksOf(Text)) * FBlockSize, 0);
}

// Writes the texts one behind the other from Start, then points the header at the block after
// them. Forget comes first, as the ReadAhead window may hold bytes of the blocks being replaced.
void TDbfMemo::WriteAt(uint32_t Start, const std::vector<std::string_view>& Texts) {
    if (Texts.empty()) return;
    std::vector<uint8_t> data;
    for (std::string_view t : Texts) Encode(t, data);
    Forget();
    FFile->Write(uint64_t(Start) * FBlockSize, data.data(), data.size());
    uint8_t next[4];
    DbfPut32(next, uint32_t(Start + data.size() / FBlockSize));
    FFile->Write(0, next, 4);
}

void TDbfMemo::Reset() {
    Forget();
    uint8_t next[4];
    DbfPut32(next, 1);
    FFile->Write(0, next, 4);
    FFile->Truncate(FBlockSize);
}
