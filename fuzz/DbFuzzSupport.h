#pragma once
// A file system in memory for the engine's fuzz targets: no disk work per run.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/DbfTable.h"

// A file of TMemoryFs: its length and the runs of bytes written, apart from
// one another; the rest reads as zeros. A write far past the end costs only
// its own bytes, as in a sparse file on disk, so the engine may write
// anywhere a file's offsets reach and the target sees where it wrote.
class TSparseBytes {
public:
    TSparseBytes() = default;
    explicit TSparseBytes(std::string Bytes) : FSize(Bytes.size()), FStored(Bytes.size()) {
        if (!Bytes.empty()) FRuns.emplace(0, std::move(Bytes));
    }
    uint64_t Size() const { return FSize; }
    size_t Read(uint64_t Offset, void* Buffer, size_t Count) const {
        if (Offset >= FSize) return 0;
        const size_t n = size_t(std::min<uint64_t>(Count, FSize - Offset));
        char* out = static_cast<char*>(Buffer);
        std::memset(out, 0, n);
        auto it = FRuns.upper_bound(Offset);
        if (it != FRuns.begin()) --it;
        for (; it != FRuns.end() && it->first < Offset + n; ++it) {
            const uint64_t from = std::max(it->first, Offset);
            const uint64_t to = std::min<uint64_t>(it->first + it->second.size(), Offset + n);
            if (from < to)
                std::memcpy(out + (from - Offset), it->second.data() + (from - it->first), to - from);
        }
        return n;
    }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) {
        if (Count == 0) return;
        if (Offset > UINT64_MAX - Count) throw EDBEngineError(dbeIO, "write past the largest offset");
        uint64_t low = Offset, high = Offset + Count;
        // The runs the write touches or meets end to end become one.
        auto first = FRuns.upper_bound(Offset);
        if (first != FRuns.begin() && std::prev(first)->first + std::prev(first)->second.size() >= Offset)
            --first;
        auto last = first;
        size_t replaced = 0;
        for (; last != FRuns.end() && last->first <= high; ++last) {
            low = std::min(low, last->first);
            high = std::max<uint64_t>(high, last->first + last->second.size());
            replaced += last->second.size();
        }
        // Memory is what is fuzzed here, not the disk: refuse absurd amounts.
        if (FStored - replaced + (high - low) > StoredMost) throw EDBEngineError(dbeIO, "file too large");
        std::string run;
        if (first != last && first->first == low) run = std::move(first->second);
        run.resize(size_t(high - low), '\0');
        for (auto it = first; it != last; ++it)
            if (it->first != low)
                std::memcpy(run.data() + (it->first - low), it->second.data(), it->second.size());
        std::memcpy(run.data() + (Offset - low), Buffer, Count);
        FRuns.erase(first, last);
        FRuns.emplace(low, std::move(run));
        FStored = FStored - replaced + size_t(high - low);
        FSize = std::max(FSize, Offset + Count);
    }
    void Truncate(uint64_t Size) {
        while (!FRuns.empty()) {
            auto last = std::prev(FRuns.end());
            if (last->first + last->second.size() <= Size) break;
            FStored -= last->second.size();
            if (last->first >= Size) {
                FRuns.erase(last);
                continue;
            }
            last->second.resize(size_t(Size - last->first));
            FStored += last->second.size();
            break;
        }
        FSize = Size;
    }
    // The whole file, holes as zeros: for the files a target makes itself.
    std::string Bytes() const {
        std::string all(size_t(FSize), '\0');
        Read(0, all.data(), all.size());
        return all;
    }

private:
    static constexpr size_t StoredMost = size_t(64) << 20;
    std::map<uint64_t, std::string> FRuns;
    uint64_t FSize = 0;
    size_t FStored = 0;
};

class TMemoryFs : public TDbfFileSystem {
public:
    std::map<std::string, std::shared_ptr<TSparseBytes>> Files;

    void Put(const std::string& Path, const uint8_t* Data, size_t Size) {
        Files[Path] = std::make_shared<TSparseBytes>(std::string(reinterpret_cast<const char*>(Data), Size));
    }
    void Put(const std::string& Path, std::string Bytes) {
        Files[Path] = std::make_shared<TSparseBytes>(std::move(Bytes));
    }
    // The bytes of a file the target made ("" when there is none).
    std::string Bytes(const std::string& Path) const {
        auto it = Files.find(Path);
        return it == Files.end() ? std::string() : it->second->Bytes();
    }
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool) override {
        auto it = Files.find(Path);
        if (it == Files.end()) throw EDBEngineError(dbeNotFound, "no file " + Path);
        return std::make_unique<TFile>(it->second, Path);
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        Files[Path] = std::make_shared<TSparseBytes>();
        return Open(Path, true);
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        return Files.count(Path) ? nullptr : Create(Path);
    }
    bool Exists(const std::string& Path) override { return Files.count(Path) != 0; }
    bool IsWritable(const std::string&) override { return true; }
    // Nobody else writes a file in memory: a look again finds it as it was.
    void Pause(uint32_t) override {}
    void Remove(const std::string& Path) override { Files.erase(Path); }
    void Rename(const std::string& From, const std::string& To) override {
        auto it = Files.find(From);
        if (it == Files.end()) throw EDBEngineError(dbeNotFound, "no file " + From);
        auto data = it->second;
        Files.erase(it);
        Files[To] = data;
    }
    std::vector<std::string> List(const std::string& Folder) override {
        std::vector<std::string> names;
        for (const auto& [path, data] : Files)
            if (path.size() > Folder.size() + 1 && path.compare(0, Folder.size() + 1, Folder + "/") == 0)
                names.push_back(path.substr(Folder.size() + 1));
        return names;
    }

private:
    class TFile : public TDbfFile {
    public:
        TFile(std::shared_ptr<TSparseBytes> Data, std::string Path)
            : FData(std::move(Data)), FPath(std::move(Path)) {}
        size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
            return FData->Read(Offset, Buffer, Count);
        }
        void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
            FData->Write(Offset, Buffer, Count);
        }
        uint64_t Size() override { return FData->Size(); }
        void Truncate(uint64_t Size) override { FData->Truncate(Size); }
        const std::string& Path() const override { return FPath; }

    private:
        std::shared_ptr<TSparseBytes> FData;
        std::string FPath;
    };
};

// Whether the bytes of a table list a memo field (type M) among its fields.
inline bool DbfHasMemoFields(std::string_view Dbf) {
    if (Dbf.size() < 32) return false;
    const size_t header =
        std::min<size_t>(Dbf.size(), size_t(uint8_t(Dbf[8])) | (size_t(uint8_t(Dbf[9])) << 8));
    for (size_t at = 32; at + 32 <= header && Dbf[at] != '\r'; at += 32)
        if (Dbf[at + 11] == 'M') return true;
    return false;
}

// A memo file with no memos yet for the table of those bytes: its header
// block (512-byte blocks, the next free one the first after it) names the
// table's id, as the memo file of a table of ours does.
inline std::string EmptyMemoFile(std::string_view Dbf) {
    std::string memo(512, '\0');
    memo[0] = 1;
    memo[21] = 2;
    if (Dbf.size() >= 20) memo.replace(24, 4, Dbf.substr(16, 4));
    return memo;
}

// Reads every visible record and field of a table along every order.
inline void ReadEverything(TDbfTable& Table) {
    TDbfCursor cursor(Table.shared_from_this());
    for (int order = -1; order < Table.OrderCount(); ++order) {
        cursor.SetOrder(order);
        for (bool on = cursor.First(); on; on = cursor.Next())
            for (int f = 0; f < Table.FieldCount(); ++f) {
                try {
                    Table.GetText(cursor.Record(), f);
                } catch (const EDatabaseError&) {
                }
            }
        cursor.RecordCount();
    }
}

// The indexed table of the index targets at /m/t: 40 rows of a number, a
// name NameWidth wide (a wider name makes more levels in its tags' trees)
// and a date, and four tags, one descending and one case-insensitive.
constexpr uint32_t IndexedRows = 40;
inline void MakeIndexedTable(TMemoryFs& Fs, int NameWidth, bool NumberedNames) {
    TDbfTable::Create("/m/t", {{"N", 'N', 6, 0}, {"NAME", 'C', NameWidth, 0}, {"BORN", 'D', 8, 0}},
                      {{"N", "N"}, {"NAME", "NAME", true}, {"UNAME", "NAME", false, true}, {"BORN", "BORN"}},
                      &Fs);
    auto table = TDbfTable::Open("/m/t", dbfReadWrite, &Fs);
    std::vector<char> buffer(size_t(table->RecordLength()));
    const char* names[] = {"ana", "Blas", "carmen", "Dora", "eva"};
    for (uint32_t i = 0; i < IndexedRows; ++i) {
        table->BlankRecord(buffer.data());
        table->SetNumber(buffer.data(), 0, (i * 7) % 13);
        std::string name = names[i % 5];
        if (NumberedNames) name += " " + std::to_string(i % 9);
        table->SetText(buffer.data(), 1, name);
        table->SetDate(buffer.data(), 2, 40000 + (i * 11) % 17);
        table->Append(buffer.data());
    }
}

// Every order of a table shows each visible record once (Visible in all), in
// key order; traps otherwise.
inline void CheckOrders(TDbfTable& Table, uint32_t Visible) {
    TDbfCursor cursor(Table.shared_from_this());
    for (int order = 0; order < Table.OrderCount(); ++order) {
        cursor.SetOrder(order);
        uint32_t seen = 0;
        bool descending = Table.OrderInfo(order).Descending;
        std::string last;
        for (bool on = cursor.First(); on; on = cursor.Next(), ++seen) {
            std::string key = Table.KeyOf(order, cursor.Record()).Bytes;
            if (seen > 0 && (descending ? key > last : key < last)) __builtin_trap();
            last = key;
        }
        if (seen != Visible) __builtin_trap();
    }
}
