// The record cache of a table: pages of whole records, read on a miss and
// kept up to date by every write of this program.
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/db/DbfInternal.h"

size_t TDbfRecordCache::DefaultBudget() {
    static const size_t budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
        const size_t memory = pages > 0 && size > 0 ? size_t(pages) * size_t(size) : 0;
        return std::clamp<size_t>(memory / 8, size_t(32) << 20, size_t(1) << 30);
    }();
    return budget;
}

void TDbfRecordCache::Shape(uint64_t HeaderLength, uint32_t RecordLength) {
    Drop();
    FHeader = HeaderLength;
    FRecordLength = RecordLength;
    FPerPage = uint32_t(std::max<size_t>(1, PageBytes / RecordLength));
    FPageBytes = size_t(FPerPage) * RecordLength;
    FMaxPages = std::max<size_t>(4 * RunPages, FBudget / FPageBytes);
}

void TDbfRecordCache::SetBudget(size_t Bytes) {
    FBudget = Bytes;
    FRecordLength = 0;  // shaped again on the next read
    Drop();
}

void TDbfRecordCache::Drop() {
    ++FGeneration;
    FEntries.clear();
    FSlots.clear();
    FChunks.clear();
    FChunkLeft = 0;
    FHand = 0;
    FLastMiss = NoPage;
    FRun = 1;
}

const char* TDbfRecordCache::Miss(TDbfFile& File, uint64_t HeaderLength, uint32_t RecordLength,
                                  uint32_t RecNo) {
    if (HeaderLength != FHeader || RecordLength != FRecordLength) Shape(HeaderLength, RecordLength);
    const uint32_t page = (RecNo - 1) / FPerPage;
    if (page >= FEntries.size() || !FEntries[page].Bytes) Load(File, page);
    return Find(File, HeaderLength, RecordLength, RecNo);
}

void TDbfRecordCache::Forget(uint32_t Page) {
    TEntry& e = FEntries[Page];
    FSlots[e.Slot].Page = NoPage;
    e = TEntry{};
}

void TDbfFreePages::operator()(char* P) const { std::free(P); }

namespace {

constexpr size_t LargePage = size_t(2) << 20;

char* PagesAligned(size_t Count, size_t Align) {
    const size_t size = (Count + Align - 1) / Align * Align;
    char* pages = static_cast<char*>(std::aligned_alloc(Align, size));
    if (!pages) throw std::bad_alloc();
    if (Align == LargePage) ::madvise(pages, size, MADV_HUGEPAGE);
    return pages;
}

}  // namespace

TDbfPages DbfPagedMemory(size_t Count) {
    return TDbfPages(PagesAligned(Count, Count >= LargePage ? LargePage : 4096));
}

void* DbfAllocatePagedMemory(size_t Count) {
    return Count >= LargePage ? PagesAligned(Count, LargePage) : ::operator new(Count);
}

void DbfFreePagedMemory(void* P, size_t Count) noexcept {
    if (Count >= LargePage) std::free(P);
    else ::operator delete(P);
}

uint32_t TDbfRecordCache::Allocate() {
    if (FSlots.size() < FMaxPages) {
        if (FChunkLeft < FPageBytes) {
            // Each chunk as large as the cache so far, from 16 pages up to a
            // large page: a small table takes little memory.
            constexpr size_t Large = size_t(2) << 20;
            size_t size = std::clamp<size_t>(FSlots.size() * FPageBytes, 16 * FPageBytes, Large);
            size = (size + 4095) / 4096 * 4096;
            FChunks.push_back(DbfPagedMemory(size));
            FChunkSize = size;
            FChunkLeft = size;
        }
        FSlots.emplace_back();
        FSlots.back().Bytes = FChunks.back().get() + (FChunkSize - FChunkLeft);
        FChunkLeft -= FPageBytes;
        return uint32_t(FSlots.size() - 1);
    }
    for (;;) {
        const uint32_t at = uint32_t(FHand);
        FHand = (FHand + 1) % FSlots.size();
        const uint32_t page = FSlots[at].Page;
        if (page == NoPage) return at;
        if (FEntries[page].Referenced) {
            FEntries[page].Referenced = false;
            continue;
        }
        Forget(page);
        return at;
    }
}

void TDbfRecordCache::Load(TDbfFile& File, uint32_t Page) {
    // Misses one page after the other are a scan: each read takes twice the
    // pages of the one before, up to RunPages, in the scan's direction.
    const bool up = FLastMiss != NoPage && Page == FLastMiss + 1;
    const bool down = FLastMiss != NoPage && Page + 1 == FLastMiss;
    if ((up && !FDescending) || (down && FDescending)) FRun = std::min(FRun * 2, RunPages);
    else if (up || down) FRun = 2;
    else FRun = 1;
    FDescending = down;
    // Pages already here end the run.
    auto cached = [this](uint32_t P) { return P < FEntries.size() && FEntries[P].Bytes; };
    uint32_t first = Page, count = 1;
    if (FDescending)
        while (count < FRun && first > 0 && !cached(first - 1)) --first, ++count;
    else
        while (count < FRun && !cached(Page + count)) ++count;
    FLastMiss = FDescending ? first : first + count - 1;

    const size_t want = FPageBytes * count;
    // Where the run's pages all take fresh room of the last chunk, one after
    // the other (as Allocate hands it out), the file is read straight into
    // that room; otherwise into the staging buffer, and copied to the slots.
    const bool direct = !FChunks.empty() && FChunkLeft >= want && FSlots.size() + count <= FMaxPages;
    char* into = nullptr;
    if (direct) {
        into = FChunks.back().get() + (FChunkSize - FChunkLeft);
    } else {
        if (FStagingSize < want) {
            FStaging.reset(new char[want]);  // read over whole: not cleared first
            FStagingSize = want;
        }
        into = FStaging.get();
    }
    const size_t got = File.Read(FHeader + uint64_t(first) * FPageBytes, into, want);
    if (FEntries.size() < size_t(first) + count) FEntries.resize(size_t(first) + count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t from = size_t(i) * FPageBytes;
        // Beyond the end of the file only the page asked for is kept (empty).
        if (from >= got && first + i != Page) continue;
        // The slot first: making room may forget a page, never one of this run.
        const uint32_t slot = Allocate();
        TEntry& e = FEntries[first + i];
        e.Bytes = FSlots[slot].Bytes;
        e.Slot = slot;
        e.Valid = uint32_t(from < got ? std::min(FPageBytes, got - from) : 0);
        e.Referenced = true;
        FSlots[slot].Page = first + i;
        // Read straight into its slot, a page that holds bytes is where it
        // was read (the pages before it in the run were kept too).
        if (!direct) std::memcpy(e.Bytes, into + from, e.Valid);
    }
}

void TDbfRecordCache::Appended(uint64_t Offset, const char* Data, size_t Count) {
    if (FPageBytes != 0 && Offset >= FHeader && (Offset - FHeader) % FPageBytes == 0) {
        const uint64_t page = (Offset - FHeader) / FPageBytes;
        if (page >= FEntries.size()) FEntries.resize(size_t(page) + 1);
        if (!FEntries[page].Bytes) {
            const uint32_t slot = Allocate();
            TEntry& e = FEntries[page];
            e.Bytes = FSlots[slot].Bytes;
            e.Slot = slot;
            e.Valid = 0;
            e.Referenced = true;
            FSlots[slot].Page = uint32_t(page);
        }
    }
    Wrote(Offset, Data, Count);
}

void TDbfRecordCache::Wrote(uint64_t Offset, const char* Data, size_t Count) {
    ++FGeneration;
    if (FPageBytes == 0 || Offset + Count <= FHeader) return;
    const uint64_t from = std::max(Offset, FHeader), to = Offset + Count;
    for (uint64_t page = (from - FHeader) / FPageBytes; page <= (to - 1 - FHeader) / FPageBytes; ++page) {
        if (page >= FEntries.size()) break;
        TEntry& e = FEntries[page];
        if (!e.Bytes) continue;
        const uint64_t start = FHeader + page * FPageBytes;
        const uint64_t a = std::max(from, start), b = std::min(to, start + FPageBytes);
        if (a > start + e.Valid) {
            // A gap between what the page holds and what was written: the
            // page is read again when it is wanted.
            Forget(uint32_t(page));
            continue;
        }
        std::memcpy(e.Bytes + (a - start), Data + (a - Offset), size_t(b - a));
        e.Valid = std::max(e.Valid, uint32_t(b - start));
    }
}

void TDbfAlongCopy::Keep(size_t At, size_t Count, const char* Bytes, uint64_t Generation, uint64_t Version,
                         uint32_t RecordLength, size_t Budget) {
    if (size_t(RecordLength) * Count > Budget) {
        if (FBytes) Release();
        return;
    }
    if (Generation != FGeneration || Version != FVersion || RecordLength != FRecordLength ||
        Count != FCount) {
        // A start-over clears only the positions held, unless they are many:
        // a write starts the copy over, and a flag cleared for every position
        // of a large table would cost each write more than the walk it helps.
        if (FHeld.size() == Count && FSet.size() <= Count / 8) {
            for (const size_t at : FSet) FHeld[at] = 0;
        } else {
            std::vector<uint8_t>().swap(FHeld);
        }
        FSet.clear();
        FSeen = 0;
        FGeneration = Generation;
        FVersion = Version;
        FRecordLength = RecordLength;
        FCount = Count;
    }
    // The rows a screen reads around the place it goes to come from the
    // record cache as fast: only a walk that goes on past a window's rows
    // is worth a copy.
    if (++FSeen <= WindowRows || At >= Count) return;
    if (FHeld.size() != Count) FHeld.assign(Count, 0);
    // Only the records held are ever read: the bytes are not cleared first.
    if (FCapacity < size_t(RecordLength) * Count) {
        FBytes.reset(new char[size_t(RecordLength) * Count]);
        FCapacity = size_t(RecordLength) * Count;
    }
    std::memcpy(FBytes.get() + At * RecordLength, Bytes, RecordLength);
    // Past an eighth of the positions a start-over clears them all: no more
    // need keeping.
    if (!FHeld[At] && FSet.size() <= Count / 8) FSet.push_back(At);
    FHeld[At] = 1;
}

void TDbfAlongCopy::Release() {
    FBytes.reset();
    FCapacity = 0;
    std::vector<uint8_t>().swap(FHeld);
    std::vector<size_t>().swap(FSet);
    FGeneration = FVersion = 0;
    FRecordLength = 0;
    FCount = 0;
    FSeen = 0;
}
