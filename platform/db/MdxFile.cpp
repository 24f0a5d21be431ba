#include "platform/db/MdxFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/db/DbfInternal.h"
#include "platform/rtl/Strings.h"

namespace {

constexpr uint32_t PageBytes = 512;
constexpr uint32_t WriteBlockBytes = 1024;
constexpr uint32_t HeaderBytes = 2048;  // header page and the 48 tag slots
constexpr int MaxTreeDepth = 24;
constexpr size_t HasKeysAt = 246;  // in a tag header

int ItemLengthFor(int KeyLength) { return (KeyLength + 4 + 3) & ~3; }
int MaxKeysFor(int ItemLength) { return int(WriteBlockBytes - 12) / ItemLength; }

// The walk shared by the reader and by the writer (which stamps the sums the
// reader will find).
using TBlockSource = std::function<const uint8_t*(uint32_t Page)>;

// WordSums: the tag's sum is taken a word at a time (TMdxStamp::WordSums),
// else a byte at a time.
uint32_t WalkTree(const TBlockSource& Block, uint32_t Root, int ItemLength, uint32_t BlockBytes,
                  const std::function<void(uint32_t, const uint8_t*)>& Entry, const std::string& Path,
                  bool WordSums) {
    uint32_t sum = DbfChecksum(nullptr, 0);
    TDbfWordSum words;
    std::set<uint32_t> seen;
    const uint32_t capacity = (BlockBytes - 8) / uint32_t(ItemLength);
    std::function<void(uint32_t, int)> visit = [&](uint32_t page, int depth) {
        if (depth > MaxTreeDepth) DbfRaiseDamaged(Path, "el \xE1rbol del \xEDndice tiene demasiados niveles");
        if (!seen.insert(page).second) DbfRaiseDamaged(Path, "una p\xE1gina del \xEDndice se usa dos veces");
        const uint8_t* b = Block(page);
        if (!b) DbfRaiseDamaged(Path, "una p\xE1gina del \xEDndice est\xE1 fuera del fichero");
        if (WordSums) words.Add(b, BlockBytes);
        else sum = DbfChecksum(b, BlockBytes, sum);
        uint32_t n = DbfGet32(b);
        if (n > capacity) DbfRaiseDamaged(Path, "una p\xE1gina del \xEDndice tiene demasiadas claves");
        uint32_t trailing = 0;
        if (8 + n * uint32_t(ItemLength) + 4 <= BlockBytes) trailing = DbfGet32(b + 8 + n * ItemLength);
        if (trailing == 0) {
            if (!Entry) return;  // the sum alone
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* item = b + 8 + i * ItemLength;
                Entry(DbfGet32(item), item + 4);
            }
            return;
        }
        // Copy the child pointers first: Block may reuse its buffer.
        std::vector<uint32_t> children;
        for (uint32_t i = 0; i <= n; ++i) children.push_back(DbfGet32(b + 8 + i * ItemLength));
        for (uint32_t child : children) visit(child, depth + 1);
    };
    visit(Root, 0);
    return WordSums ? words.Value().first : sum;
}

// The mark of the stamp's modification time and where it lies (past the
// sums of 47 tags). Outside the header checksum: it is written last, in place.
// Files written before the tags' sums were taken a word at a time carry the
// mark before it (TMdxStamp::WordSums); those written before the engine
// took in other programs' writes during its own write sessions, the one
// before that (TMdxStamp::TakesInOthers).
constexpr uint8_t ModifiedMark[4] = {'M', 'T', 'I', '3'};
constexpr uint8_t ByteSumsMark[4] = {'M', 'T', 'I', '2'};
constexpr uint8_t OlderModifiedMark[4] = {'M', 'T', 'I', 'M'};
constexpr size_t ModifiedAt = 264;

void PutModified(uint8_t* At, uint64_t Modified) {
    std::memcpy(At, ModifiedMark, 4);
    DbfPut32(At + 4, uint32_t(Modified));
    DbfPut32(At + 8, uint32_t(Modified >> 32));
}

// The table name (bytes 4..19) is left out: renaming a table rewrites it.
uint32_t HeaderSum(const uint8_t* Header, const std::vector<const uint8_t*>& TagHeaders) {
    uint32_t sum = DbfChecksum(Header, 4);
    sum = DbfChecksum(Header + 20, 28, sum);
    sum = DbfChecksum(Header + PageBytes, HeaderBytes - PageBytes, sum);
    for (const uint8_t* t : TagHeaders) sum = DbfChecksum(t, 256, sum);
    return sum;
}

}  // namespace

const uint8_t* TMdxReader::Bytes(uint64_t Offset, size_t Count, std::vector<uint8_t>& Buffer) {
    if (Offset + Count > FSize) return nullptr;
    if (Offset + Count <= FHave) return FBytes.get() + Offset;
    Buffer.resize(Count);
    return FFile.Read(Offset, Buffer.data(), Count) == Count ? Buffer.data() : nullptr;
}

TMdxReader::TMdxReader(TDbfFile& File) : FFile(File), FPath(File.Path()) {
    const std::string& path = FPath;
    // A read that comes back short is the whole file, and tells its size.
    FBytes.reset(new uint8_t[WholeBytes]);
    FHave = File.Read(0, FBytes.get(), WholeBytes);
    FSize = FHave < WholeBytes ? FHave : File.Size();
    if (FHave < HeaderBytes) DbfRaiseDamaged(path, "el fichero de \xEDndices es demasiado corto");
    const uint8_t* head = FBytes.get();
    if (head[0] != 2) DbfRaiseDamaged(path, "no es un fichero de \xEDndices dBase IV");
    FBlockBytes = DbfGet16(head + 22);
    uint32_t adder = DbfGet16(head + 20);
    if (FBlockBytes < PageBytes || FBlockBytes > 32768 || FBlockBytes % PageBytes != 0 ||
        adder != FBlockBytes / PageBytes)
        DbfRaiseDamaged(path, "el tama\xF1o de bloque del \xEDndice no es v\xE1lido");
    if (head[26] != 32 || head[25] < 1 || head[25] > 48)
        DbfRaiseDamaged(path, "la tabla de etiquetas del \xEDndice no es v\xE1lida");
    uint32_t tags = DbfGet16(head + 28);
    if (tags > uint32_t(MdxMaxTags) || tags >= head[25])
        DbfRaiseDamaged(path, "el n\xFAmero de etiquetas del \xEDndice no es v\xE1lido");

    std::vector<std::vector<uint8_t>> tagHeaders;
    for (uint32_t i = 1; i <= tags; ++i) {
        const uint8_t* slot = head + PageBytes + 32 * i;
        TMdxTagDef tag;
        tag.HeaderPage = DbfGet32(slot);
        size_t nameLength = 0;
        while (nameLength < 11 && slot[4 + nameLength] != 0) ++nameLength;
        tag.Name.assign(reinterpret_cast<const char*>(slot + 4), nameLength);
        if (nameLength == 0 || nameLength > 10)
            DbfRaiseDamaged(path, "un nombre de etiqueta del \xEDndice no es v\xE1lido");
        if (tag.HeaderPage < HeaderBytes / PageBytes ||
            uint64_t(tag.HeaderPage) * PageBytes + PageBytes > FSize)
            DbfRaiseDamaged(path, "la cabecera de una etiqueta est\xE1 fuera del fichero");
        std::vector<uint8_t> read;
        const uint8_t* at = Bytes(uint64_t(tag.HeaderPage) * PageBytes, PageBytes, read);
        if (!at) DbfRaiseDamaged(path, "la cabecera de una etiqueta est\xE1 fuera del fichero");
        std::vector<uint8_t> th(at, at + PageBytes);
        tag.RootPage = DbfGet32(th.data());
        uint8_t format = th[8];
        tag.Descending = (format & 0x08) != 0;
        tag.FieldTag = (format & 0x10) != 0;
        tag.KeyType = char(th[9]);
        tag.HasKeys = th[HasKeysAt] != 0;
        tag.KeyLength = DbfGet16(th.data() + 12);
        tag.MaxKeys = DbfGet16(th.data() + 14);
        tag.ItemLength = DbfGet16(th.data() + 18);
        bool typeOk = (tag.KeyType == 'C' && tag.KeyLength >= 1 && tag.KeyLength <= MdxMaxKeyLength) ||
                      (tag.KeyType == 'N' && tag.KeyLength == 12) ||
                      (tag.KeyType == 'D' && tag.KeyLength == 8);
        if (!typeOk) DbfRaiseDamaged(path, "la clave de la etiqueta " + tag.Name + " no es v\xE1lida");
        if (tag.ItemLength < tag.KeyLength + 4 || tag.ItemLength > int(FBlockBytes) - 12)
            DbfRaiseDamaged(path, "la longitud de clave de la etiqueta " + tag.Name + " no es v\xE1lida");
        size_t exprLength = 0;
        while (exprLength < 221 && th[24 + exprLength] != 0) ++exprLength;
        if (exprLength == 0 || exprLength > 220)
            DbfRaiseDamaged(path, "la expresi\xF3n de la etiqueta " + tag.Name + " no es v\xE1lida");
        tag.Expression.assign(reinterpret_cast<const char*>(th.data() + 24), exprLength);
        FTags.push_back(std::move(tag));
        tagHeaders.push_back(std::move(th));
    }

    FStamp.TableId = DbfGet32(head + 48);
    FStamp.Count = DbfGet32(head + 52);
    FStamp.DbfSize = uint64_t(DbfGet32(head + 56)) | (uint64_t(DbfGet32(head + 60)) << 32);
    uint32_t stampedTags = DbfGet32(head + 64);
    FStamp.HeaderSum = DbfGet32(head + 68);
    FStamp.Generation = DbfGet32(head + 72);
    FStamp.Present = FStamp.TableId != 0 && stampedTags == tags;
    const uint8_t* modified = head + ModifiedAt;
    FStamp.WordSums = std::memcmp(modified, ModifiedMark, 4) == 0;
    FStamp.TakesInOthers = FStamp.WordSums || std::memcmp(modified, ByteSumsMark, 4) == 0;
    FStamp.HasModified = FStamp.TakesInOthers || std::memcmp(modified, OlderModifiedMark, 4) == 0;
    if (FStamp.HasModified)
        FStamp.Modified = uint64_t(DbfGet32(modified + 4)) | (uint64_t(DbfGet32(modified + 8)) << 32);
    if (FStamp.Present)
        for (uint32_t i = 0; i < tags; ++i) FStamp.TagSums.push_back(DbfGet32(head + 76 + 4 * i));
    std::vector<const uint8_t*> thp;
    for (auto& t : tagHeaders) thp.push_back(t.data());
    FHeaderSumOk = FStamp.Present && HeaderSum(head, thp) == FStamp.HeaderSum;
}

namespace {

// A tree's blocks read a run at a time, the last few runs kept: a walk goes
// along a few rows of blocks at once (its leaves, and each level of its
// branches), each mostly in the order the blocks lie in the file, as this
// engine writes them. Another program's layout only costs more reads.
class TBlockRuns {
public:
    TBlockRuns(TDbfFile& File, uint64_t Size) : FFile(File), FSize(Size) { FRuns.reserve(Kept); }
    // Count bytes at Offset, which the caller keeps within the file's size;
    // null where the file is shorter now. Valid until the next call.
    const uint8_t* Get(uint64_t Offset, size_t Count) {
        for (TRun& r : FRuns)
            if (Offset >= r.At && Offset + Count <= r.At + r.Bytes.size()) {
                r.Used = ++FClock;
                return r.Bytes.data() + (Offset - r.At);
            }
        TRun* run = FRuns.size() < Kept
                        ? &FRuns.emplace_back()
                        : &*std::min_element(FRuns.begin(), FRuns.end(),
                                             [](const TRun& A, const TRun& B) { return A.Used < B.Used; });
        run->Bytes.resize(size_t(std::min<uint64_t>(std::max(RunBytes, Count), FSize - Offset)));
        const size_t got = FFile.Read(Offset, run->Bytes.data(), run->Bytes.size());
        run->At = Offset;
        run->Used = ++FClock;
        run->Bytes.resize(got);
        return got < Count ? nullptr : run->Bytes.data();
    }

private:
    static constexpr size_t RunBytes = size_t(128) << 10;
    static constexpr size_t Kept = 4;
    struct TRun {
        uint64_t At = 0;
        uint64_t Used = 0;
        std::vector<uint8_t> Bytes;
    };
    TDbfFile& FFile;
    uint64_t FSize;
    uint64_t FClock = 0;
    std::vector<TRun> FRuns;
};

}  // namespace

uint32_t TMdxReader::Walk(const TMdxTagDef& Tag, const std::function<void(uint32_t, const uint8_t*)>& Entry) {
    TBlockRuns runs(FFile, FSize);
    auto source = [&](uint32_t page) -> const uint8_t* {
        if (page < HeaderBytes / PageBytes) return nullptr;
        const uint64_t at = uint64_t(page) * PageBytes;
        if (at + FBlockBytes > FSize) return nullptr;
        if (at + FBlockBytes <= FHave) return FBytes.get() + at;
        return runs.Get(at, FBlockBytes);
    };
    return WalkTree(source, Tag.RootPage, Tag.ItemLength, FBlockBytes, Entry, FPath, FStamp.WordSums);
}

namespace {

// A tag's tree as MdxWrite lays it out after the tag's header block, bottom
// up: its leaves, filled evenly, then each level of branches (up to maxKeys
// + 1 children each) up to the root, the last block. Leaves are made as the
// sum's walk comes to them, left to right, which is the order they lie in
// the file: they go out a run at a time and only the branches, a small part
// of the tree, are held whole.
class TTreeOut {
public:
    TTreeOut(TDbfFile& File, const TMdxTagOut& Tag, uint32_t HeaderPage)
        : FFile(File), FTag(Tag), FItemLength(ItemLengthFor(Tag.KeyLength)),
          FMaxKeys(MaxKeysFor(FItemLength)), FHeaderPage(HeaderPage) {
        FLeaves = Tag.EntryCount == 0 ? 1 : (Tag.EntryCount + size_t(FMaxKeys) - 1) / size_t(FMaxKeys);
        FBlocks = FLeaves;
        for (size_t level = FLeaves; level > 1;) {
            level = (level + size_t(FMaxKeys)) / (size_t(FMaxKeys) + 1);
            FBlocks += level;
        }
        MakeBranches();
    }

    int ItemLength() const { return FItemLength; }
    int MaxKeys() const { return FMaxKeys; }
    // The root is the last block; the tag's pages run from its header block
    // to the end of the root.
    uint32_t Root() const { return PageOf(FBlocks); }
    uint32_t Pages() const { return uint32_t(FBlocks + 1) * PagesPerBlock; }

    // The tag's header block, which goes out with the first run.
    void Begin(const std::vector<uint8_t>& HeaderBlock) {
        FRunBytes = (std::min(FLeaves, RunBlocks) + 1) * WriteBlockBytes;
        FRun.reserve(FRunBytes);
        FRun.assign(HeaderBlock.begin(), HeaderBlock.end());
    }

    // The block at Page, for the sum's walk (which asks for the leaves in
    // their order): a leaf is made when the walk comes to it and written
    // with its run. Null for a page that is none of the tree's blocks.
    const uint8_t* Block(uint32_t Page) {
        if (Page <= FHeaderPage || (Page - FHeaderPage) % PagesPerBlock != 0) return nullptr;
        const size_t block = (Page - FHeaderPage) / PagesPerBlock;  // 1-based: 0 is the tag's header
        if (block > FBlocks) return nullptr;
        if (block > FLeaves) return FBranches.data() + (block - 1 - FLeaves) * WriteBlockBytes;
        if (block - 1 != FMade) throw std::logic_error("index leaves asked for out of their order");
        if (FRun.size() >= FRunBytes) WriteRun();
        FRun.resize(FRun.size() + WriteBlockBytes, 0);
        uint8_t* leaf = FRun.data() + FRun.size() - WriteBlockBytes;
        const size_t take = Take(FMade, FLeaves, FTag.EntryCount);
        DbfPut32(leaf, uint32_t(take));
        for (size_t k = 0; k < take; ++k, ++FEntry) {
            uint8_t* item = leaf + 8 + k * size_t(FItemLength);
            DbfPut32(item, FTag.Entry(FEntry, item + 4));
        }
        ++FMade;
        return leaf;
    }

    // Once the walk is done: the last leaves, then the branches; a tree
    // that fits one run goes out whole in one write.
    void Finish() {
        if (FMade != FLeaves) throw std::logic_error("index leaves left unwritten");
        if (FWritten == 0) {
            FRun.insert(FRun.end(), FBranches.begin(), FBranches.end());
            WriteRun();
            return;
        }
        WriteRun();
        if (!FBranches.empty())
            FFile.Write(uint64_t(PageOf(FLeaves + 1)) * PageBytes, FBranches.data(), FBranches.size());
    }

private:
    static constexpr uint32_t PagesPerBlock = WriteBlockBytes / PageBytes;
    static constexpr size_t RunBlocks = 1024;

    // Of Count things shared evenly among Parts, how many part I takes.
    static size_t Take(size_t I, size_t Parts, size_t Count) {
        return Count / Parts + (I < Count % Parts ? 1 : 0);
    }
    uint32_t PageOf(size_t Block) const { return FHeaderPage + uint32_t(Block) * PagesPerBlock; }

    // The branches of every level, made from the last key of each leaf. A
    // branch holds up to maxKeys keys and one pointer more, to its last
    // child; the block size less 12 that maxKeys comes from leaves room for
    // that pointer but not for the last child's key. That key is only a copy
    // readers pass over, written where it fits, as small trees always had it.
    void MakeBranches() {
        FBranches.assign((FBlocks - FLeaves) * WriteBlockBytes, 0);
        if (FLeaves < 2) return;
        const size_t keyLength = size_t(FTag.KeyLength);
        std::vector<uint8_t> lastKeys(FLeaves * keyLength);
        for (size_t l = 0, end = 0; l < FLeaves; ++l) {
            end += Take(l, FLeaves, FTag.EntryCount);
            FTag.Entry(end - 1, lastKeys.data() + l * keyLength);
        }
        // A node of the level being made: its block, and the leaf whose
        // last key is its own.
        struct TNode {
            size_t Block;
            size_t LastLeaf;
        };
        std::vector<TNode> level;
        for (size_t l = 0; l < FLeaves; ++l) level.push_back({l + 1, l});
        size_t next = FLeaves + 1;
        while (level.size() > 1) {
            const size_t branches = (level.size() + size_t(FMaxKeys)) / (size_t(FMaxKeys) + 1);
            std::vector<TNode> upper;
            for (size_t b = 0, child = 0; b < branches; ++b, ++next) {
                const size_t take = Take(b, branches, level.size());
                uint8_t* block = FBranches.data() + (next - 1 - FLeaves) * WriteBlockBytes;
                DbfPut32(block, uint32_t(take - 1));
                for (size_t k = 0; k < take; ++k, ++child) {
                    const size_t offset = 8 + k * size_t(FItemLength);
                    DbfPut32(block + offset, PageOf(level[child].Block));
                    if (offset + 4 + keyLength <= WriteBlockBytes)
                        std::memcpy(block + offset + 4, lastKeys.data() + level[child].LastLeaf * keyLength,
                                    keyLength);
                }
                upper.push_back({next, level[child - 1].LastLeaf});
            }
            level = std::move(upper);
        }
    }

    void WriteRun() {
        if (FRun.empty()) return;
        FFile.Write(uint64_t(PageOf(FWritten)) * PageBytes, FRun.data(), FRun.size());
        FWritten += FRun.size() / WriteBlockBytes;
        FRun.clear();
    }

    TDbfFile& FFile;
    const TMdxTagOut& FTag;
    const int FItemLength, FMaxKeys;
    const uint32_t FHeaderPage;
    size_t FLeaves = 0, FBlocks = 0;
    std::vector<uint8_t> FBranches;  // every branch block, in their order
    std::vector<uint8_t> FRun;       // blocks made and not yet written
    size_t FRunBytes = 0;            // a run's bytes, the tag's header with the first
    size_t FMade = 0;                // leaves made
    size_t FWritten = 0;             // blocks written, the tag's header first
    size_t FEntry = 0;               // the next entry to go into a leaf
};

}  // namespace

void MdxWrite(TDbfFile& File, const std::string& TableBaseName, const std::vector<TMdxTagOut>& Tags,
              const TMdxStamp& Stamp) {
    std::vector<uint8_t> header(HeaderBytes, 0);
    uint8_t* head = header.data();
    head[0] = 2;
    DbfPutToday(head + 1);
    std::string base = UpperCase(TableBaseName).substr(0, 15);
    std::memcpy(head + 4, base.data(), base.size());
    DbfPut16(head + 20, WriteBlockBytes / PageBytes);
    DbfPut16(head + 22, WriteBlockBytes);
    head[24] = 1;
    head[25] = 48;
    head[26] = 32;
    DbfPut16(head + 28, uint32_t(Tags.size()));
    DbfPutToday(head + 44);

    // The tag slots form a binary tree by name (left, right, parent).
    std::vector<std::array<uint8_t, 3>> links(Tags.size() + 1, {0, 0, 0});
    for (size_t i = 2; i <= Tags.size(); ++i) {
        size_t at = 1;
        while (true) {
            bool left = Tags[i - 1].Name < Tags[at - 1].Name;
            uint8_t& next = links[at][left ? 0 : 1];
            if (next == 0) {
                next = uint8_t(i);
                links[i][2] = uint8_t(at);
                break;
            }
            at = next;
        }
    }

    std::vector<uint32_t> sums;
    std::vector<std::vector<uint8_t>> tagHeaders;
    uint32_t page = HeaderBytes / PageBytes;
    // One tag at a time: its header block, its tree summed as it is walked
    // and written as it is made.
    for (size_t t = 0; t < Tags.size(); ++t) {
        const TMdxTagOut& tag = Tags[t];
        const uint32_t headerPage = page;
        TTreeOut tree(File, tag, headerPage);
        page += tree.Pages();
        std::vector<uint8_t> th(WriteBlockBytes, 0);
        DbfPut32(th.data(), tree.Root());
        DbfPut32(th.data() + 4, tree.Pages());
        th[8] = uint8_t((tag.FieldTag ? 0x10 : 0x00) | (tag.Descending ? 0x08 : 0x00));
        th[9] = uint8_t(tag.KeyType);
        DbfPut16(th.data() + 12, uint32_t(tag.KeyLength));
        DbfPut16(th.data() + 14, uint32_t(tree.MaxKeys()));
        DbfPut16(th.data() + 18, uint32_t(tree.ItemLength()));
        std::string expr = tag.Expression.substr(0, 220);
        std::memcpy(th.data() + 24, expr.data(), expr.size());
        th[HasKeysAt] = tag.EntryCount > 0 ? 1 : 0;
        tree.Begin(th);
        tagHeaders.emplace_back(th.begin(), th.begin() + PageBytes);

        uint8_t* slot = head + PageBytes + 32 * (t + 1);
        DbfPut32(slot, headerPage);
        std::string name = UpperCase(tag.Name).substr(0, 10);
        std::memcpy(slot + 4, name.data(), name.size());
        slot[15] = tag.FieldTag ? 0x10 : 0x00;
        slot[16] = links[t + 1][0];
        slot[17] = links[t + 1][1];
        slot[18] = links[t + 1][2];
        slot[19] = 0x02;
        slot[20] = uint8_t(tag.KeyType);

        sums.push_back(WalkTree([&](uint32_t p) { return tree.Block(p); }, tree.Root(), tree.ItemLength(),
                                WriteBlockBytes, {}, File.Path(), true));
        tree.Finish();
    }
    DbfPut32(head + 32, page);
    DbfPut32(head + 48, Stamp.TableId);
    DbfPut32(head + 52, Stamp.Count);
    DbfPut32(head + 56, uint32_t(Stamp.DbfSize));
    DbfPut32(head + 60, uint32_t(Stamp.DbfSize >> 32));
    DbfPut32(head + 64, uint32_t(Tags.size()));
    DbfPut32(head + 72, Stamp.Generation);
    if (Stamp.HasModified) PutModified(head + ModifiedAt, Stamp.Modified);
    for (size_t i = 0; i < sums.size(); ++i) DbfPut32(head + 76 + 4 * i, sums[i]);
    std::vector<const uint8_t*> thp;
    for (const std::vector<uint8_t>& th : tagHeaders) thp.push_back(th.data());
    DbfPut32(head + 68, HeaderSum(head, thp));
    File.Write(0, header.data(), header.size());
}

void MdxWriteModified(TDbfFile& File, uint64_t Modified) {
    uint8_t bytes[12];
    PutModified(bytes, Modified);
    File.Write(ModifiedAt, bytes, sizeof bytes);
}

namespace {

// The bytes of the first sector that a write of the same index may change:
// the dates (1..3, 44..46), the stamp with the tags' sums, and the .dbf's
// modification time. Everything else is the index as readers find it.
constexpr uint64_t DatesTo = 4, StampFrom = 44, StampTo = ModifiedAt + 12;

// A write of MdxWriteOver met a byte the old file does not hold.
struct TIndexDiffers {};

// An old file that cannot be read is written anew.
template <class TLook>
auto Guarded(const TLook& Look) {
    try {
        return Look();
    } catch (const EDatabaseError&) {
        throw TIndexDiffers{};
    }
}

// What MdxWrite writes, compared with the old file as it goes; nothing is
// written. The first write that differs ends the comparison (TIndexDiffers).
class TSameAsOld final : public TDbfFile {
public:
    explicit TSameAsOld(TDbfFile& Old) : FOld(Old), FOldSize(Guarded([&] { return Old.Size(); })) {}
    size_t Read(uint64_t, void*, size_t) override { return 0; }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        const auto* bytes = static_cast<const uint8_t*>(Buffer);
        if (Offset > FOldSize || Count > FOldSize - Offset) throw TIndexDiffers{};
        for (size_t done = 0; done < Count;) {
            const size_t n = std::min(Count - done, size_t(1) << 20);
            FScratch.resize(n);
            if (Guarded([&] { return FOld.Read(Offset + done, FScratch.data(), n); }) != n ||
                !SameOutsideStamp(Offset + done, bytes + done, FScratch.data(), n))
                throw TIndexDiffers{};
            done += n;
        }
        if (Offset == 0) FHeader.assign(bytes, bytes + std::min<size_t>(Count, StampTo));
        FEnd = std::max(FEnd, Offset + Count);
    }
    uint64_t Size() override { return FEnd; }
    void Truncate(uint64_t) override { throw TIndexDiffers{}; }
    const std::string& Path() const override { return FOld.Path(); }

    // The new first bytes of the header, once every byte of the file is
    // known to be the old one's; empty otherwise.
    const std::vector<uint8_t>& Header() const {
        static const std::vector<uint8_t> none;
        return FEnd == FOldSize && FHeader.size() == StampTo ? FHeader : none;
    }

private:
    // Whether A and B (Count bytes from Offset in the file) agree outside
    // the dates and the stamp.
    static bool SameOutsideStamp(uint64_t Offset, const uint8_t* A, const uint8_t* B, size_t Count) {
        const uint64_t end = Offset + Count;
        const auto same = [&](uint64_t From, uint64_t To) {
            From = std::max(From, Offset);
            To = std::min(To, end);
            return From >= To ||
                   std::memcmp(A + (From - Offset), B + (From - Offset), size_t(To - From)) == 0;
        };
        return same(0, 1) && same(DatesTo, StampFrom) && same(StampTo, end);
    }

    TDbfFile& FOld;
    const uint64_t FOldSize;
    uint64_t FEnd = 0;
    std::vector<uint8_t> FScratch, FHeader;
};

}  // namespace

bool MdxWriteOver(TDbfFile& Old, const std::string& TableBaseName, const std::vector<TMdxTagOut>& Tags,
                  const TMdxStamp& Stamp) {
    try {
        TSameAsOld same(Old);
        MdxWrite(same, TableBaseName, Tags, Stamp);
        const std::vector<uint8_t>& header = same.Header();
        if (header.empty()) return false;
        Old.Write(0, header.data(), header.size());
        return true;
    } catch (const TIndexDiffers&) {
        return false;
    }
}
