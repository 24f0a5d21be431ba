// Fuzzes the memo file: a valid table whose rows point at memo blocks 1..8
// of a memo file made of the input. The first byte chooses a table of ours
// (strict about memos) or a foreign one. Whatever the memo file holds (its
// header's pointer to the next free block included), each new memo goes at
// the file's end and takes only the blocks it needs, the header then points
// past it, and the new memos read back, also once the table is opened again.
#include "DbFuzzSupport.h"

namespace {

uint64_t Blocks(uint64_t Bytes) { return (Bytes + 511) / 512; }

uint32_t Pointer(const TSparseBytes& Dbt) {
    uint8_t head[4] = {};
    Dbt.Read(0, head, 4);
    return uint32_t(head[0]) | (uint32_t(head[1]) << 8) | (uint32_t(head[2]) << 16) |
           (uint32_t(head[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    TMemoryFs fs;
    TDbfTable::Create("/m/t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {}, &fs);
    if (Data[0] & 1) {  // no mark: a foreign table
        std::string dbf = fs.Bytes("/m/t.dbf");
        dbf[24] = 0;
        fs.Put("/m/t.dbf", std::move(dbf));
    }
    {
        auto table = TDbfTable::Open("/m/t", dbfReadWrite, &fs);
        std::vector<char> buffer(size_t(table->RecordLength()));
        for (int block = 1; block <= 8; ++block) {
            table->BlankRecord(buffer.data());
            table->SetText(buffer.data(), 0, std::to_string(block));
            std::string number = std::to_string(block);
            std::memcpy(buffer.data() + table->Field(1).Offset + 10 - number.size(), number.data(),
                        number.size());
            table->Append(buffer.data());
        }
    }
    // A memo file of ours names its table's id: give the input that id.
    std::string memo(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    if (memo.size() >= 28) memo.replace(24, 4, fs.Bytes("/m/t.dbf").substr(16, 4));
    fs.Put("/m/t.dbt", std::move(memo));
    const std::string texts[] = {"a new memo", std::string(600, 'n')};
    try {
        auto table = TDbfTable::Open("/m/t", dbfReadWrite, &fs);
        ReadEverything(*table);
        std::vector<char> buffer(size_t(table->RecordLength()));
        for (const std::string& text : texts) {
            const uint64_t end = std::max<uint64_t>(Blocks(fs.Files.at("/m/t.dbt")->Size()), 1);
            table->BlankRecord(buffer.data());
            table->SetMemo(buffer.data(), 1, text);
            const TSparseBytes& dbt = *fs.Files.at("/m/t.dbt");
            if (dbt.Size() != (end + Blocks(text.size() + 2)) * 512) __builtin_trap();
            if (Pointer(dbt) != dbt.Size() / 512) __builtin_trap();
            table->Append(buffer.data());
            table->Read(table->PhysicalCount(), buffer.data());
            if (table->GetMemo(buffer.data(), 1) != text) __builtin_trap();
        }
    } catch (const EDatabaseError&) {
        return 0;
    }
    // Written whole: the memo file opens again and holds them.
    try {
        auto table = TDbfTable::Open("/m/t", dbfReadOnly, &fs);
        std::vector<char> buffer(size_t(table->RecordLength()));
        for (uint32_t i = 0; i < 2; ++i) {
            table->Read(table->PhysicalCount() - 1 + i, buffer.data());
            if (table->GetMemo(buffer.data(), 1) != texts[i]) __builtin_trap();
        }
    } catch (const EDatabaseError&) {
        __builtin_trap();
    }
    return 0;
}
