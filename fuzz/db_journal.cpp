// Fuzzes a batch's journal found in a data folder: the input (after its
// first byte, which chooses this version's name or an older version's, a
// read-only opening or not, and whether its sums are made right for it) is
// a journal whose writer is gone, beside two tables of the folder, one with
// memos, and a table outside the folder. Whatever it says, the openings of
// the folder's tables write no file outside the folder, make no file there
// but the engine's own, and grow no file by more than the journal holds;
// the tables open, or are refused with the engine's own error.
#include <unistd.h>

#include "DbFuzzSupport.h"
#include "platform/db/DbfInternal.h"

namespace {

void MakeTables(TMemoryFs& Fs) {
    TDbfTable::Create("/m/t", {{"N", 'N', 4, 0}, {"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}}, {{"N", "N"}},
                      &Fs);
    TDbfTable::Create("/m/u", {{"A", 'C', 4, 0}}, {}, &Fs);
    auto t = TDbfTable::Open("/m/t", dbfReadWrite, &Fs);
    auto u = TDbfTable::Open("/m/u", dbfReadWrite, &Fs);
    std::vector<char> row(size_t(t->RecordLength())), other(size_t(u->RecordLength()));
    for (int n = 1; n <= 12; ++n) {
        t->BlankRecord(row.data());
        t->SetNumber(row.data(), 0, n);
        t->SetText(row.data(), 1, "fila " + std::to_string(n));
        const TDbfMemoTexts note{{2, "nota " + std::to_string(n)}};
        t->Append(row.data(), &note);
        if (n > 5) continue;
        u->BlankRecord(other.data());
        u->SetText(other.data(), 0, "u" + std::to_string(n));
        u->Append(other.data());
    }
}

// The sums of a journal made right for what it holds (the header's, and
// the body's of the length it gives), so that the fuzzer reaches what the
// journal says past the checks of its sums.
void FixSums(std::string& Journal) {
    if (Journal.size() < 32) return;
    auto* b = reinterpret_cast<uint8_t*>(Journal.data());
    const bool older = DbfGet32(b + 8) == 2;
    const size_t head = older ? 32 : 128;
    if (Journal.size() < head) return;
    const uint64_t length = uint64_t(DbfGet32(b + 16)) | uint64_t(DbfGet32(b + 20)) << 32;
    if (length <= Journal.size() - head) DbfPut32(b + 12, DbfChecksum(b + head, size_t(length)));
    if (!older) DbfPut32(b + 96, DbfChecksum(b, 96));
}

void Open(TMemoryFs& Fs, const char* Path, TDbfOpenMode Mode) {
    try {
        auto table = TDbfTable::Open(Path, Mode, &Fs);
        ReadEverything(*table);
    } catch (const EDatabaseError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    TMemoryFs fs;
    MakeTables(fs);
    fs.Put("/outside.dbf", fs.Bytes("/m/u.dbf"));
    const std::string journal =
        "/m/t.dbf." + std::to_string(::getpid()) + "_0badcafe" + (Data[0] & 1 ? ".jnl" : ".jrn");
    std::string bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    if (Data[0] & 4) FixSums(bytes);
    fs.Put(journal, std::move(bytes));
    std::map<std::string, uint64_t> before;
    for (const auto& [path, bytes] : fs.Files) before[path] = bytes->Size();
    const std::string outside = fs.Bytes("/outside.dbf");
    Open(fs, "/m/t", Data[0] & 2 ? dbfReadOnly : dbfReadWrite);
    Open(fs, "/m/u", dbfReadWrite);
    TDbfTable::TakeHalfBatchNotices("/m");
    if (fs.Bytes("/outside.dbf") != outside) __builtin_trap();
    for (const auto& [path, bytes] : fs.Files) {
        if (path.rfind("/m/", 0) != 0 && path != "/outside.dbf") __builtin_trap();
        const auto was = before.find(path);
        // The engine's own files come and go (an index written anew); a
        // table's file grows by no more than the journal holds.
        if (was != before.end() && bytes->Size() > was->second + Size + 4096) __builtin_trap();
    }
    return 0;
}
