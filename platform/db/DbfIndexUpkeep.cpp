// The production index kept with the table: whether the .mdx fits the
// table, the orders loaded from it or rebuilt from the rows, the .mdx
// written at a flush, and the companions and side files crashes leave.
#include <algorithm>
#include <array>
#include <cstring>
#include <unistd.h>

#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Strings.h"

using namespace DbfParts;

namespace {

bool StillToLoad(const std::unique_ptr<TDbfOrdering>& O) { return !O->Loaded && O->Stored; }

// Use with a reader of our .mdx: the one kept when the file was found to
// fit, or the file opened and read now.
template <class TUse>
auto WithMdx(TDbfTableState& S, const TUse& Use) {
    if (S.FittingMdx) return Use(*S.FittingMdx);
    const auto file = S.Fs->Open(S.MdxPath, false);
    TMdxReader reader(*file);
    return Use(reader);
}

}  // namespace

bool TDbfTableState::OrdersToLoad() const { return std::any_of(Orders.begin(), Orders.end(), StillToLoad); }

bool TDbfTableState::MdxOurs(TMdxReader& Reader) const {
    const TMdxStamp& stamp = Reader.Stamp();
    if (!(TableId != 0 && stamp.Present && stamp.TableId == TableId && Reader.HeaderSumMatches()))
        return false;
    // A tag whose key compiles differently here than it was stored is not read from the file.
    for (const TMdxTagDef& t : Reader.Tags()) {
        TDbfKeyDef def;
        AnsiString why;
        if (!DbfCompileKeyExpression(Fields, t.Expression, def, why) || def.KeyType != t.KeyType ||
            def.FileKeyLength != t.KeyLength)
            return false;
        // Older files of ours say no tag has keys: written anew, they say what dBase IV does.
        if (t.HasKeys != (stamp.Count > 0)) return false;
    }
    return true;
}

bool TDbfTableState::MdxFits(TMdxReader& Reader, uint64_t Size, uint64_t Modified) const {
    const TMdxStamp& stamp = Reader.Stamp();
    return !StaleMark && stamp.Count == Count && stamp.DbfSize == Size && stamp.Generation == Generation &&
           stamp.HasModified && stamp.TakesInOthers && stamp.Modified == Modified && MdxOurs(Reader);
}

void TDbfTableState::StartOrdersFrom(TMdxReader& Reader) {
    const uint32_t was = Reader.Stamp().Count;
    if (Count == 0 || !OrdersToLoad() || !MdxOurs(Reader) || was > uint64_t(Count) + 4096 + Count / 32)
        return;
    for (size_t i = 0; i < Orders.size(); ++i)
        if (StillToLoad(Orders[i]) && !LoadOrderFromMdx(Reader, int(i))) Orders[i]->Clear(0);
}

void TDbfTableState::RebuildOrders() {
    std::vector<TDbfOrdering*> building;
    for (auto& o : Orders)
        if (!o->Loaded) building.push_back(o.get());
    if (TableId != 0 && OrdersToLoad()) {
        try {
            WithMdx(*this, [&](TMdxReader& Reader) { StartOrdersFrom(Reader); });
        } catch (const EDatabaseError&) {
        }
    }
    TDbfOrdersToRows taking(Fields, Count);
    for (TDbfOrdering* o : building) {
        taking.Add(*o, !o->Loaded);
        o->Loaded = false;
    }
    Scratch.resize(size_t(RecordLength));
    for (uint32_t r = 1; r <= Count; ++r) {
        ReadRecord(r, Scratch.data());
        taking.Row(r, Scratch.data());
    }
    taking.Finish();
    FittingMdx.reset();
}

bool TDbfTableState::LoadOrderFromMdx(TMdxReader& Reader, int Index) {
    TDbfOrdering& o = *Orders[size_t(Index)];
    int fileTag = -1;
    for (size_t t = 0; t < Reader.Tags().size(); ++t)
        if (SameText(Reader.Tags()[t].Name, o.Name)) fileTag = int(t);
    if (fileTag < 0 || size_t(fileTag) >= Reader.Stamp().TagSums.size()) return false;
    // The records the index was written for: the table's when it fits.
    const uint32_t count = Reader.Stamp().Count;
    try {
        o.Clear(0);
        o.Keys.resize((size_t(count) + 1) * size_t(o.Key.KeyLength));  // each record's is read below
        o.Order.reserve(count);
        std::vector<bool> seen(size_t(count) + 1, false);
        const size_t length = size_t(o.Key.KeyLength), fileLength = size_t(o.Key.FileKeyLength);
        if (fileLength > size_t(MdxMaxKeyLength)) return false;
        bool ok = true;
        uint32_t before = 0;
        // The tree lists the records in no order of their numbers, so each
        // key goes to a slot far from the last one's: a few keys wait here
        // while the slots they go to are fetched, all at once.
        struct TWaiting {
            uint32_t R;
            uint8_t Key[MdxMaxKeyLength];
        };
        constexpr size_t Ahead = 16;
        std::array<TWaiting, Ahead> waiting;
        size_t first = 0, held = 0;
        // Each record once, and each after the one before it in the order
        // (checked while that one's key is still at hand).
        auto place = [&] {
            const uint32_t r = waiting[first].R;
            if (!DbfKeyFromFile(o.Key, waiting[first].Key, o.Keys.data() + size_t(r) * length) ||
                (before != 0 && !o.Before(before, r)))
                ok = false;
            o.Order.push_back(r);
            before = r;
            first = (first + 1) % Ahead;
            --held;
        };
        uint32_t sum = Reader.Walk(Reader.Tags()[size_t(fileTag)], [&](uint32_t r, const uint8_t* key) {
            if (!ok || r == 0 || r > count || seen[r]) {
                ok = false;
                return;
            }
            seen[r] = true;
            __builtin_prefetch(o.Keys.data() + size_t(r) * length, 1);
            if (held == Ahead) place();
            TWaiting& w = waiting[(first + held++) % Ahead];
            w.R = r;
            std::memcpy(w.Key, key, fileLength);
        });
        while (ok && held > 0) place();
        if (!ok || o.Order.size() != count || sum != Reader.Stamp().TagSums[size_t(fileTag)]) return false;
    } catch (const EDatabaseError&) {
        return false;
    }
    o.StartOver();
    o.FileVersion = o.Version;
    o.Loaded = true;
    return true;
}

namespace {

// Load with a reader of the trusted .mdx (WithMdx). False when it cannot be
// read or Load fails, and then the index is not trusted any more.
template <class TLoad>
bool LoadFromMdx(TDbfTableState& S, const TLoad& Load) {
    bool loaded = false;
    try {
        // A file opened now (not the one kept when it was found to fit) may
        // have been put back by another program since: it is read only
        // while it still fits the table as last looked at.
        loaded = WithMdx(S, [&](TMdxReader& Reader) {
            if (&Reader != S.FittingMdx.get() && !S.MdxFits(Reader, S.KnownSize, S.KnownModified))
                return false;
            return Load(Reader);
        });
    } catch (const EDatabaseError&) {
        loaded = false;
    }
    if (!loaded) {
        S.MdxTrusted = false;
        S.MdxNeedsWrite = true;
    }
    if (!loaded || !S.OrdersToLoad()) S.FittingMdx.reset();
    return loaded;
}

}  // namespace

void TDbfTableState::KeepFittingMdx(std::unique_ptr<TMdxReader> Reader) {
    if (Reader->Whole() && OrdersToLoad()) FittingMdx = std::move(Reader);
    else FittingMdx.reset();
}

void TDbfTableState::EnsureOrder(int Index) {
    if (Orders[size_t(Index)]->Loaded) return;
    if (MdxTrusted && Orders[size_t(Index)]->Stored &&
        LoadFromMdx(*this, [&](TMdxReader& Reader) { return LoadOrderFromMdx(Reader, Index); }))
        return;
    RebuildOrders();
}

void TDbfTableState::EnsureOrders() {
    // One reading of the index file's header serves every tag still to load.
    if (MdxTrusted && OrdersToLoad())
        LoadFromMdx(*this, [&](TMdxReader& Reader) {
            for (size_t i = 0; i < Orders.size(); ++i)
                if (StillToLoad(Orders[i]) && !LoadOrderFromMdx(Reader, int(i))) return false;
            return true;
        });
    for (size_t i = 0; i < Orders.size(); ++i) EnsureOrder(int(i));
}

std::unique_ptr<TDbfFile> TDbfTableState::WriteMdx() {
    FittingMdx.reset();
    std::vector<TMdxTagOut> tags;
    for (int i = 0; i < TagCount; ++i) {
        const TDbfOrdering& o = *Orders[size_t(i)];
        TMdxTagOut t;
        t.Name = o.Name;
        t.Expression = o.Expression;
        t.KeyType = o.Key.KeyType;
        t.Descending = o.Descending;
        t.FieldTag = o.Key.Parts.size() == 1 && !o.IsExpression && !o.CaseInsensitive;
        t.KeyLength = o.Key.FileKeyLength;
        t.EntryCount = o.Order.size();
        t.Entry = [&o](size_t At, uint8_t* Key) {
            uint32_t r = o.Order[At];
            DbfKeyToFile(o.Key, o.KeyOf(r), Key);
            return r;
        };
        tags.push_back(std::move(t));
    }
    // Written whole beside the old one and renamed over it: the .mdx on disk
    // is always a complete file, old or new. An index the file holds already
    // (no order changed since it was read or written, and every byte of the
    // file found as it would be written) takes only its new stamp and dates,
    // in place (the header says it may be stale until then). Its stamp still
    // lacks the .dbf's modification time (the caller adds it once the header
    // is written).
    std::unique_ptr<TDbfFile> old;
    try {
        const bool unchanged = std::all_of(Orders.begin(), Orders.begin() + TagCount,
                                           [](const auto& O) { return O->FileVersion == O->Version; });
        if (unchanged && Fs->Exists(MdxPath)) old = Fs->Open(MdxPath, true);
    } catch (const EDatabaseError&) {
        // One that cannot be written in place is replaced.
    }
    std::string side = SidePath(MdxPath);
    std::unique_ptr<TDbfFile> file;
    try {
        TMdxStamp stamp;
        stamp.TableId = TableId;
        stamp.Count = Count;
        stamp.DbfSize = File->Size();
        stamp.Generation = Generation;
        const std::string base = DbfNameOf(StripExtension(Path));
        if (old && MdxWriteOver(*old, base, tags, stamp)) {
            file = std::move(old);
        } else {
            file = Fs->Create(side);
            MdxWrite(*file, base, tags, stamp);
            Fs->Rename(side, MdxPath);
        }
    } catch (...) {
        // A failed flush leaves no side file behind (the next one writes its own).
        file.reset();
        try {
            Fs->Remove(side);
        } catch (const EDatabaseError&) {
            // Swept when the table is next opened.
        }
        throw;
    }
    for (int i = 0; i < TagCount; ++i) Orders[size_t(i)]->FileVersion = Orders[size_t(i)]->Version;
    MdxTrusted = TableId != 0;
    return file;
}

void TDbfTableState::MoveCompanionsHome() {
    if (Memo && MemoPath != MemoHome) {
        Memo.reset();
        Fs->Rename(MemoPath, MemoHome);
        MemoPath = MemoHome;
        OpenMemo(true);
    }
    if (MdxPath != MdxHome) {
        Fs->Rename(MdxPath, MdxHome);
        MdxPath = MdxHome;
    }
}

std::vector<std::string> TDbfTableState::SideFilesOf(const std::vector<std::string>& FolderNames) const {
    std::vector<std::string> side;
    const std::string folder = DbfFolderOf(Path), base = LowerCase(DbfNameOf(StripExtension(Path)));
    for (const std::string& name : FolderNames) {
        // Every side file's name ends in ".new": the others are passed over first.
        if (name.size() < 4 || LowerCase(name.substr(name.size() - 4)) != ".new") continue;
        const std::string lower = LowerCase(name), path = folder + "/" + name;
        if (path == MdxPath || path == MemoPath) continue;  // a crash's companions, in use
        for (const char* ext : {"dbf", "dbt", "mdx"})
            if (IsSideFile(lower, ext) && lower.starts_with(base + "." + ext + ".")) {
                side.push_back(name);
                break;
            }
    }
    return side;
}

void TDbfTableState::RemoveDeadSideFiles(const std::vector<std::string>& Side) {
    const std::string folder = DbfFolderOf(Path), base = LowerCase(DbfNameOf(StripExtension(Path)));
    for (const std::string& name : Side) {
        const std::string lower = LowerCase(name);
        // "<base>.<ext>." before "<pid>_<random>_<identity>" and ".new"
        // (SidePath); older versions wrote "<pid>_<random>", and before them
        // "t.mdx.new", which names no process.
        const size_t prefix = base.size() + 5;
        const std::string tag =
            lower.size() > prefix + 4 ? lower.substr(prefix, lower.size() - prefix - 4) : std::string();
        long pid = 0;
        uint64_t writer = 0;
        SideFileWriter(tag, pid, writer);
        if (!tag.empty() && pid <= 0) continue;
        if (pid != 0 && pid != long(::getpid()) && WriterMayLive(pid, writer)) continue;
        try {
            Fs->Remove(folder + "/" + name);
        } catch (const EDatabaseError&) {
            // Another try at the next program's opening.
        }
    }
}

// Companions a crash left under other names go home, and side files of writes
// that never ended go, when no program writes the table (a writer may be
// writing one of them aside right now). A process killed while it flushed, or
// whose flush failed, left its side file: with the write lock free no flush
// is under way anywhere, and a side file stays only while its writer may live
// here (WriterMayLive: a process of its number that, where the name tells who
// wrote it, is that one; it may be another machine's, or a make of the table
// under way), as a batch's journal does. The folder's names are read without
// a look at each (TDbfFileSystem::Names), once for the opening's journals and
// its side files, so that every opening can afford it: a side file made since
// that listing is swept at a later opening. Where nothing of the table lies
// elsewhere, no lock is taken.
void TDbfTableState::TryMoveCompanionsHome(const std::vector<std::string>* FolderNames) {
    const std::vector<std::string> side =
        SideFilesOf(FolderNames ? *FolderNames : Fs->Names(DbfFolderOf(Path)));
    if (side.empty() && MdxPath == MdxHome && (!Memo || MemoPath == MemoHome)) return;
    if (!File->Lock(WriteSlot, dbfLockExclusive)) return;
    try {
        // Companions go home by name: that home may be another table's now.
        if (!File->Replaced()) {
            MoveCompanionsHome();
            RemoveDeadSideFiles(side);
        }
    } catch (...) {
        LetGoOfWriteLock(*File);
        throw;
    }
    LetGoOfWriteLock(*File);
}

namespace DbfParts {

// A companion file a crash left under another name (a side file of a
// create, or the old name of a rename), known by the table id it carries.
// Copies of a table share its id, so only files without a table of their
// own qualify.
std::string FindStray(TDbfFileSystem& Fs, const std::string& DbfPath, const std::string& Ext, uint32_t Id) {
    if (Id == 0) return "";
    std::string folder = DbfFolderOf(DbfPath);
    for (const std::string& name : Fs.List(folder)) {
        std::string lower = LowerCase(name);
        bool plain = lower.size() > Ext.size() + 1 && lower.ends_with("." + Ext);
        bool side = IsSideFile(lower, Ext);
        if (!plain && !side) continue;
        // Another living table's file is never taken, only orphans and side files.
        if (plain && !DbfFindFile(Fs, folder, name.substr(0, name.size() - Ext.size()) + "dbf").empty())
            continue;
        try {
            auto file = Fs.Open(folder + "/" + name, false);
            uint8_t head[64] = {};
            if (file->Read(0, head, sizeof head) != sizeof head) continue;
            uint32_t id = Ext == "mdx" ? (head[0] == 2 ? DbfGet32(head + 48) : 0) : DbfGet32(head + 24);
            if (id == Id) return folder + "/" + name;
        } catch (const EDatabaseError&) {
        }
    }
    return "";
}

void SetUpOrders(TDbfTableState& S, uint64_t FileSize, uint64_t Modified) {
    bool production = S.Header[28] != 0;
    std::vector<TDbfIndexSpec> fromFlags;
    for (size_t i = 0; i < S.Fields.size(); ++i) {
        const uint8_t* d = S.Descriptors.data() + 32 * i;
        if (d[DescIndexed] & 1) {
            TDbfIndexSpec spec;
            spec.Name = S.Fields[i].Name;
            spec.Fields = S.Fields[i].Name;
            spec.Descending = (d[DescDescending] & 1) != 0;
            fromFlags.push_back(spec);
        }
    }
    std::string found = FindCompanion(*S.Fs, S.Path, "mdx");
    S.MdxHome = found.empty() ? CompanionPath(S.Path, "mdx") : found;
    S.MdxPath = S.MdxHome;
    // Another dBase program that makes a table anew (its rows copied into a
    // new file of the same fields) writes no production flag, and leaves
    // the table's .mdx beside it: its tags are the table's still, their keys
    // made again from the rows. Our own tables always flag their tags.
    if (!production && fromFlags.empty() && (found.empty() || S.TableId != 0)) return;

    std::vector<TDbfIndexSpec> specs = fromFlags;
    bool trusted = false;
    std::unique_ptr<TMdxReader> fitting;
    // Takes the tag list of an index file unless it was made for another table.
    auto use = [&](const std::string& Path) {
        try {
            auto file = S.Fs->Open(Path, false);
            auto reader = std::make_unique<TMdxReader>(*file);
            const TMdxStamp& stamp = reader->Stamp();
            // Our table takes only an index file of its own whose header is whole.
            if (S.TableId != 0 &&
                !(stamp.Present && stamp.TableId == S.TableId && reader->HeaderSumMatches()))
                return false;
            specs.clear();
            for (const TMdxTagDef& t : reader->Tags()) {
                TDbfIndexSpec spec;
                spec.Name = t.Name;
                spec.Fields = t.Expression;
                spec.Expression = true;
                spec.Descending = t.Descending;
                specs.push_back(spec);
            }
            trusted = S.MdxFits(*reader, FileSize, Modified);
            if (trusted) fitting = std::move(reader);
            return true;
        } catch (const EDatabaseError&) {
            specs = fromFlags;
            trusted = false;
            return false;
        }
    };
    if (found.empty() || !use(found)) {
        std::string stray = FindStray(*S.Fs, S.Path, "mdx", S.TableId);
        if (!stray.empty() && use(stray)) S.MdxPath = stray;
    }
    for (const TDbfIndexSpec& spec : specs) {
        AnsiString why;
        auto o = MakeOrdering(S.Fields, spec, true, why);
        if (o && int(S.Orders.size()) < MdxMaxTags) S.Orders.push_back(std::move(o));
    }
    S.TagCount = int(S.Orders.size());
    S.MdxTrusted = trusted;
    if (fitting) S.KeepFittingMdx(std::move(fitting));
    // Our own index is repaired at the next flush; another writer's only
    // when the table is written to (it may hold tags this engine cannot keep).
    S.MdxNeedsWrite = !trusted && S.TableId != 0;
}

// Reads the header and the field list of the state's file (Size bytes
// long) into the state: dbeDamaged when they cannot be read. The record
// count is the header's, unchecked. A header with our mark over a structure
// that is not the one written with it is damaged too; with Rewritten it is

}  // namespace DbfParts
