// The production index as other programs meet it: the shape of each tag's
// tree as tables grow past the point where a level is added, and the bytes of
// numeric keys.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DbTestSupport.h"
#include "platform/db/DbfInternal.h"
#include "platform/db/MdxFile.h"

namespace {

// A .mdx read straight from its bytes, apart from the engine's reader: the
// tests see the file as another program does.
class TRawMdx {
public:
    explicit TRawMdx(std::string Path) : FPath(std::move(Path)), FBytes(ReadBytes(FPath)) {}

    struct TTag {
        int Slot = 0;  // 0-based
        uint32_t Root = 0;
        int KeyLength = 0, MaxKeys = 0, ItemLength = 0;
        uint8_t HasKeys = 0;     // byte 246 of the tag header
        uint8_t Format = 0;      // byte 8 of the tag header: the key's format
        uint8_t SlotFormat = 0;  // byte 15 of the tag's slot: the same, in the tag table
        uint8_t SlotFixed = 0;   // byte 19 of the slot: 2 in every slot dBase IV writes
        uint8_t SlotType = 0;    // byte 20 of the slot: the key's type, C, N or D
    };
    TTag Tag(const std::string& Name) {
        for (int i = 0; i < DbfGet16(At(28)); ++i) {
            const uint8_t* slot = At(512 + 32 * (i + 1));
            if (Name != reinterpret_cast<const char*>(slot + 4)) continue;
            const uint8_t* head = At(size_t(DbfGet32(slot)) * 512);
            return {i,
                    DbfGet32(head),
                    DbfGet16(head + 12),
                    DbfGet16(head + 14),
                    DbfGet16(head + 18),
                    head[246],
                    head[8],
                    slot[15],
                    slot[19],
                    slot[20]};
        }
        ADD_FAILURE() << "no tag " << Name << " in " << FPath;
        return {};
    }
    // The pages of the whole file, as the header counts them (bytes 32..35),
    // and the file's size.
    uint32_t Pages() { return DbfGet32(At(32)); }
    size_t Size() const { return FBytes.size(); }
    // The slot of a tag found as a reader that looks tags up by name finds
    // it: down the binary tree of the tag slots from the first, left for a
    // smaller name, right for a larger one; 0 when not found. Checks each
    // link back to the parent on the way.
    int SlotByTree(const std::string& Name) {
        int slot = 1, parent = 0;
        for (int steps = 0; slot != 0 && steps <= 48; ++steps) {
            const uint8_t* s = At(512 + 32 * size_t(slot));
            EXPECT_EQ(s[18], parent) << "the parent link of slot " << slot;
            std::string here = reinterpret_cast<const char*>(s + 4);
            if (Name == here) return slot;
            parent = slot;
            slot = Name < here ? s[16] : s[17];
        }
        return 0;
    }
    // Levels from the root down to the leaves, along the first child.
    int Depth(const TTag& T) {
        int depth = 1;
        for (uint32_t page = T.Root; !IsLeaf(T, page); page = DbfGet32(At(size_t(page) * 512 + 8))) ++depth;
        return depth;
    }
    // The leaves' entries in order: record number and key bytes.
    std::vector<std::pair<uint32_t, std::string>> Entries(const TTag& T) {
        std::vector<std::pair<uint32_t, std::string>> out;
        Visit(T, [&](uint8_t* Item) {
            out.push_back(
                {DbfGet32(Item), std::string(reinterpret_cast<char*>(Item + 4), size_t(T.KeyLength))});
        });
        return out;
    }
    // The record a reader seeking a character key finds, as such a reader
    // goes: down from the root into the first child whose key (the last key
    // under it) is not below Key, else into the last child, which has no key
    // to compare; in the leaf, the first entry not below Key. 0 when none.
    uint32_t Seek(const TTag& T, std::string Key) {
        Key.resize(size_t(T.KeyLength), ' ');
        auto keyAt = [&](const uint8_t* B, uint32_t I) {
            return std::string(reinterpret_cast<const char*>(B + 8 + I * uint32_t(T.ItemLength) + 4),
                               size_t(T.KeyLength));
        };
        uint32_t page = T.Root;
        for (int level = 0; !IsLeaf(T, page); ++level) {
            if (level > 16) {
                ADD_FAILURE() << "a tree of over 16 levels in " << FPath;
                return 0;
            }
            const uint8_t* b = At(size_t(page) * 512);
            uint32_t i = 0;
            while (i < DbfGet32(b) && keyAt(b, i) < Key) ++i;
            page = DbfGet32(b + 8 + i * uint32_t(T.ItemLength));
        }
        const uint8_t* leaf = At(size_t(page) * 512);
        for (uint32_t i = 0; i < DbfGet32(leaf); ++i)
            if (keyAt(leaf, i) >= Key) return DbfGet32(leaf + 8 + i * uint32_t(T.ItemLength));
        return 0;
    }
    // Rewrites every key of a tag in place, stamps the checksum of its pages
    // again (as if the table's own writer had written these bytes) and saves
    // the file.
    void ChangeKeys(const TTag& T, const std::function<void(uint8_t* Key)>& Change) {
        ChangeEntries(T, [&](uint8_t* Item) { Change(Item + 4); });
    }
    // The same over each leaf entry whole: its record number, then its key.
    void ChangeEntries(const TTag& T, const std::function<void(uint8_t* Item)>& Change) {
        DbfPut32(At(76 + 4 * size_t(T.Slot)), Visit(T, Change));
        WriteBytes(FPath, FBytes);
    }

    // Sets byte 246 of every tag header, as older versions of ours left it
    // (0, keys or none), stamps the header's checksum again (over its own
    // bytes less the table name, then each tag header) and saves the file.
    void SetHasKeys(uint8_t Value) {
        std::vector<uint8_t*> heads;
        for (int i = 0; i < DbfGet16(At(28)); ++i)
            heads.push_back(At(size_t(DbfGet32(At(512 + 32 * size_t(i + 1)))) * 512));
        uint32_t sum = DbfChecksum(At(0), 4);
        sum = DbfChecksum(At(20), 28, sum);
        sum = DbfChecksum(At(512), 1536, sum);
        for (uint8_t* head : heads) {
            head[246] = Value;
            sum = DbfChecksum(head, 256, sum);
        }
        DbfPut32(At(68), sum);
        WriteBytes(FPath, FBytes);
    }

private:
    uint8_t* At(size_t Offset) {
        EXPECT_LE(Offset + 32, FBytes.size()) << FPath;
        return reinterpret_cast<uint8_t*>(FBytes.data()) + Offset;
    }
    bool IsLeaf(const TTag& T, uint32_t Page) {
        const uint8_t* b = At(size_t(Page) * 512);
        return DbfGet32(b + 8 + DbfGet32(b) * uint32_t(T.ItemLength)) == 0;
    }
    // Calls Leaf for each leaf item in order (changes are kept); gives the
    // checksum of the pages in the order the engine sums them: a word at a
    // time where the stamp's mark says so ("MTI3"), else a byte at a time.
    uint32_t Visit(const TTag& T, const std::function<void(uint8_t*)>& Leaf) {
        const bool words = FBytes.compare(264, 4, "MTI3") == 0;
        uint32_t sum = DbfChecksum(nullptr, 0);
        TDbfWordSum wordSum;
        std::function<void(uint32_t)> visit = [&](uint32_t page) {
            uint8_t* b = At(size_t(page) * 512);
            uint32_t n = DbfGet32(b);
            bool leaf = IsLeaf(T, page);
            if (leaf)
                for (uint32_t i = 0; i < n; ++i) Leaf(b + 8 + i * uint32_t(T.ItemLength));
            if (words) wordSum.Add(b, 1024);
            else sum = DbfChecksum(b, 1024, sum);
            if (!leaf)
                for (uint32_t i = 0; i <= n; ++i) visit(DbfGet32(b + 8 + i * uint32_t(T.ItemLength)));
        };
        visit(T.Root);
        return words ? wordSum.Value().first : sum;
    }

    std::string FPath;
    std::string FBytes;
};

// "35 05 10" as the 12 bytes of a numeric key.
std::string KeyBytes(const char* Hex) {
    std::string out;
    for (const char* p = Hex; *p; p += p[2] ? 3 : 2) out += char(std::stoi(std::string(p, 2), nullptr, 16));
    out.resize(12, '\0');
    return out;
}

std::string Hex(const std::string& Bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : Bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

}  // namespace

// A branch page holds as many keys as a leaf and one pointer more. Every tag
// is grown through the sizes where its tree gains a second and a third level
// and where the last child of a full branch first appears, and must read back
// whole in our checker and in an outside reader at each size. With keys of
// 40 characters that last pointer takes the last four bytes of its page.
TEST(MdxTrees, TagsStayWholeAcrossTheLevelBoundaries) {
    struct TStep {
        uint32_t Rows;
        int Depth;
    };
    // The key field "K" (a name of its own in each row trips a false
    // uninitialised-use warning of the optimiser).
    struct TKey {
        char Type;
        int Length, Decimals;
    };
    struct TWidth {
        const char* What;
        TKey Key;
        int KeysPerPage;
        std::function<std::string(uint32_t)> Value;
        std::vector<TStep> Steps;
    };
    // Values repeat (ties stand in record order) and come in no order.
    auto spread = [](uint32_t R, uint32_t Modulo) { return (R * 7919u) % Modulo; };
    const std::string pad(40, 'x');
    const std::vector<TWidth> widths = {
        {"numeric key",
         {'N', 8, 1},
         63,
         [&](uint32_t R) { return std::to_string(int(spread(R, 3001)) - 1500) + ".5"; },
         {{63, 1}, {64, 2}, {65, 2}, {3969, 2}, {3970, 2}, {4032, 2}, {4033, 3}, {4034, 3}}},
        {"20 characters",
         {'C', 20, 0},
         42,
         [&](uint32_t R) { return "Clave " + std::to_string(spread(R, 1499)); },
         {{42, 1}, {43, 2}, {44, 2}, {1764, 2}, {1765, 2}, {1806, 2}, {1807, 3}, {1808, 3}}},
        {"40 characters",
         {'C', 40, 0},
         23,
         [&](uint32_t R) { return "Mart\xEDnez " + std::to_string(spread(R, 307)); },
         {{23, 1}, {24, 2}, {25, 2}, {529, 2}, {530, 2}, {552, 2}, {553, 3}, {554, 3}}},
        {"50 characters",
         {'C', 50, 0},
         18,
         [&](uint32_t R) { return "Jim\xE9nez " + std::to_string(spread(R, 211)) + pad; },
         {{18, 1}, {19, 2}, {20, 2}, {324, 2}, {325, 2}, {342, 2}, {343, 3}, {344, 3}}},
        {"date key",
         {'D', 8, 0},
         84,
         [&](uint32_t R) {
             uint32_t d = spread(R, 3650);
             return std::to_string(2000 + d / 365) + (d % 12 < 9 ? "0" : "") + std::to_string(d % 12 + 1) +
                    std::to_string(10 + d % 18);
         },
         {{84, 1}, {85, 2}, {86, 2}, {7056, 2}, {7057, 2}, {7140, 2}, {7141, 3}, {7142, 3}}},
    };
    const bool perl = PerlHasXBase();
    for (const TWidth& w : widths) {
        SCOPED_TRACE(w.What);
        TTempFolder dir;
        TDbfTable::Create(dir / "t", {{"ID", 'N', 6, 0}, {"K", w.Key.Type, w.Key.Length, w.Key.Decimals}},
                          {{"K", "K"}});
        auto t = TDbfTable::Open(dir / "t");
        for (const TStep& step : w.Steps) {
            SCOPED_TRACE(std::to_string(step.Rows) + " rows");
            while (t->PhysicalCount() < step.Rows) {
                uint32_t r = t->PhysicalCount() + 1;
                AppendRow(*t, {{"ID", std::to_string(r)}, {"K", w.Value(r)}});
            }
            ASSERT_NO_THROW(t->Flush());
            EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
            TRawMdx mdx(dir / "t.mdx");
            TRawMdx::TTag tag = mdx.Tag("K");
            EXPECT_EQ(tag.MaxKeys, w.KeysPerPage);
            EXPECT_EQ(mdx.Depth(tag), step.Depth);
            EXPECT_EQ(mdx.Entries(tag).size(), step.Rows);
            EXPECT_EQ(tag.HasKeys, 1);
            TDbfCursor c(t);
            c.SetOrder(0);
            std::string ours;
            for (bool on = c.First(); on; on = c.Next()) ours += std::to_string(c.RecNo()) + "\n";
            if (!perl) continue;
            std::string theirs;
            ASSERT_EQ(PerlReadTag(t->FileName(), dir / "t.mdx", "K", "ID", theirs), 0);
            EXPECT_EQ(theirs, ours);
        }
    }
    ZELMOR_NEED_TOOL(perl, "the Perl XBase module (the trees were checked by our own reader only)");
}

// A reader that seeks a key goes down a tag's branches by the keys they
// hold, each the last key under its child: in trees of three and four
// levels every key leads to its first record, in our reading of the bytes
// and in an outside reader's.
TEST(MdxTrees, EveryKeyIsFoundDownTheBranchesByTheirKeys) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"ID", 'N', 6, 0}, {"K", 'C', 40, 0}}, {{"K", "K"}});
    auto value = [](uint32_t R) { return "Clave " + std::to_string((R * 7919u) % 4001u); };
    const bool perl = PerlHasXBase();
    auto t = TDbfTable::Open(dir / "t");
    for (const auto& [rows, depth] : {std::pair{600u, 3}, std::pair{14000u, 4}}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        t->BeginHold(true);
        while (t->PhysicalCount() < rows) {
            const uint32_t r = t->PhysicalCount() + 1;
            AppendRow(*t, {{"ID", std::to_string(r)}, {"K", value(r)}});
        }
        t->EndHold();
        // The first record of each key: ties stand in record order.
        std::map<std::string, uint32_t> first;
        for (uint32_t r = rows; r >= 1; --r) first[value(r)] = r;
        TRawMdx mdx(dir / "t.mdx");
        const TRawMdx::TTag tag = mdx.Tag("K");
        ASSERT_EQ(mdx.Depth(tag), depth);
        size_t wrong = 0;
        for (const auto& [key, record] : first)
            if (mdx.Seek(tag, key) != record && ++wrong <= 5)
                ADD_FAILURE() << key << " leads to record " << mdx.Seek(tag, key) << ", not " << record;
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(mdx.Seek(tag, "Clave 9999"), 0u) << "a key above every other";
        if (!perl) continue;
        // One key in seven, and one above every other.
        std::vector<std::string> keys;
        std::string ours, theirs;
        size_t n = 0;
        for (const auto& [key, record] : first)
            if (n++ % 7 == 0) {
                keys.push_back(key);
                ours += std::to_string(record) + "\n";
            }
        keys.push_back("Clave 9999");
        ours += "\n";
        ASSERT_EQ(PerlSeekTag(t->FileName(), dir / "t.mdx", "K", "ID", keys, theirs), 0);
        EXPECT_EQ(theirs, ours);
    }
    ZELMOR_NEED_TOOL(perl, "the Perl XBase module (the keys were sought in our own reading only)");
}

// Each tag header says whether the tag holds entries (byte 246), as dBase
// IV writers write it: 1 while it has keys, 0 when its table is empty. An
// index of ours from an older version, whose tags say they have none
// though they have, is not trusted: the tag checker says what is wrong
// with it, and the next flush writes it anew.
TEST(MdxTrees, TagHeadersSayWhetherTheTagHasKeys) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0}},
                      {{"N", "N"}, {"NAME", "NAME", true}, {"BORN", "BORN"}});
    auto hasKeys = [&] {
        TRawMdx mdx(dir / "t.mdx");
        std::string bytes;
        for (const char* tag : {"N", "NAME", "BORN"}) bytes += std::to_string(mdx.Tag(tag).HasKeys);
        return bytes;
    };
    EXPECT_EQ(hasKeys(), "000");
    auto t = TDbfTable::Open(dir / "t");
    AppendRow(*t, {{"N", "1"}, {"NAME", "ana"}, {"BORN", "20100304"}});
    t->Flush();
    EXPECT_EQ(hasKeys(), "111");
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    t.reset();
    TRawMdx(dir / "t.mdx").SetHasKeys(0);
    t = TDbfTable::Open(dir / "t");
    EXPECT_EQ(t->CheckTags(), (std::vector<AnsiString>{"tag N: its header says it has no keys",
                                                       "tag NAME: its header says it has no keys",
                                                       "tag BORN: its header says it has no keys"}));
    t->Flush();
    EXPECT_EQ(hasKeys(), "111");
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    t->Empty();
    t->Flush();
    EXPECT_EQ(hasKeys(), "000");
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

// The header counts the pages of the whole file (bytes 32..35): another
// dBase program that adds keys or a tag takes its new pages after them. So
// for a table made empty, and for trees of one level and of three.
TEST(MdxTrees, TheHeaderCountsThePagesOfTheWholeFile) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}}, {{"N", "N"}, {"NAME", "NAME"}});
    auto t = TDbfTable::Open(dir / "t");
    for (uint32_t rows : {0u, 5u, 4100u}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        t->BeginHold(true);
        while (t->PhysicalCount() < rows) {
            const uint32_t r = t->PhysicalCount() + 1;
            AppendRow(*t,
                      {{"N", std::to_string((r * 7919u) % 4999u)}, {"NAME", "n" + std::to_string(r % 97)}});
        }
        t->EndHold();
        ASSERT_NO_THROW(t->Flush());
        TRawMdx mdx(dir / "t.mdx");
        EXPECT_EQ(size_t(mdx.Pages()) * 512, mdx.Size());
        if (rows == 4100) {
            EXPECT_EQ(mdx.Depth(mdx.Tag("N")), 3);
        }
    }
}

// A tag on one field as it stands is marked so (0x10) in its slot of the
// tag table and in its header, as the table marks the field in its
// descriptor (byte 31): other dBase programs take such a tag for the
// field's own. A tag on a field raised to capitals, on several fields or
// on an expression is not marked, neither when the table is made nor when
// a flush writes the index anew. Every slot holds 2 in its byte 19 and
// the key's type in its byte 20, as dBase IV writes them.
TEST(MdxTrees, TagsOnOneFieldAsItStandsAreMarkedAsTheTableMarksTheirField) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t",
                      {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"BORN", 'D', 8, 0}, {"TNC", 'C', 3, 0}},
                      {{"N", "N"},
                       {"UNAME", "NAME", false, true},
                       {"BORN", "BORN", true},
                       {"NAMETNC", "NAME;TNC"},
                       {"BYTNC", "TNC+DTOS(BORN)", false, false, true}});
    // Per tag: the slot's mark and the header's, the slot's fixed byte and
    // its key type; then byte 31 of each field.
    auto marks = [&] {
        TRawMdx mdx(dir / "t.mdx");
        std::string out;
        for (const char* name : {"N", "UNAME", "BORN", "NAMETNC", "BYTNC"}) {
            const TRawMdx::TTag tag = mdx.Tag(name);
            out += std::string(name) + ":" + ((tag.SlotFormat & 0x10) ? "1" : "0") +
                   ((tag.Format & 0x10) ? "1" : "0") + std::to_string(tag.SlotFixed) + char(tag.SlotType) +
                   " ";
        }
        const std::string dbf = ReadBytes(dir / "t.dbf");
        for (size_t f = 0; f < 4; ++f) out += std::to_string(int(uint8_t(dbf[32 + 32 * f + 31])));
        return out;
    };
    const std::string expected = "N:112N UNAME:002C BORN:112D NAMETNC:002C BYTNC:002C 1010";
    EXPECT_EQ(marks(), expected);
    auto t = TDbfTable::Open(dir / "t");
    AppendRow(*t, {{"N", "1"}, {"NAME", "ana"}, {"BORN", "20100304"}, {"TNC", "1A"}});
    ASSERT_NO_THROW(t->Flush());
    EXPECT_EQ(marks(), expected);
}

// A character key of up to 100 bytes goes into the index, as dBase IV
// keeps it (a field of 100, or fields that add up to 100), and another
// program reads the rows in its order; a longer key is refused when the
// table is made.
TEST(MdxTrees, KeysOfAHundredCharactersAreKeptAndLongerOnesRefused) {
    TTempFolder dir;
    const std::vector<TDbfFieldSpec> fields = {{"N", 'N', 6, 0},
                                               {"NOTA", 'C', 100, 0},
                                               {"NOMBRE", 'C', 60, 0},
                                               {"APELLIDOS", 'C', 40, 0},
                                               {"X", 'C', 1, 0}};
    EXPECT_NE(Outcome([&] {
                  TDbfTable::Create(dir / "long", fields, {{"LONG", "NOMBRE;APELLIDOS;X"}});
              }).find("no cabe en un \xEDndice"),
              std::string::npos);
    TDbfTable::Create(dir / "t", fields, {{"NOTA", "NOTA"}, {"FULL", "NOMBRE;APELLIDOS"}});
    auto t = TDbfTable::Open(dir / "t");
    // The rows differ only in the last byte of each key.
    for (uint32_t r = 1; r <= 40; ++r) {
        const char last = char('a' + (r * 7) % 26);
        AppendRow(*t, {{"N", std::to_string(r)},
                       {"NOTA", std::string(99, 'n') + last},
                       {"NOMBRE", "Ana"},
                       {"APELLIDOS", std::string(39, 'p') + last}});
    }
    ASSERT_NO_THROW(t->Flush());
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    TRawMdx mdx(dir / "t.mdx");
    for (const char* tag : {"NOTA", "FULL"}) EXPECT_EQ(mdx.Tag(tag).KeyLength, 100) << tag;
    ZELMOR_NEED_TOOL(PerlHasXBase(), "the Perl XBase module");
    TDbfCursor c(t);
    for (const char* tag : {"NOTA", "FULL"}) {
        c.SetOrder(t->FindTag(tag));
        std::string ours;
        for (bool on = c.First(); on; on = c.Next()) ours += t->GetText(c.Record(), 0) + "\n";
        EXPECT_EQ(ours.substr(0, 3), "26\n") << tag;  // the one "a"
        std::string theirs;
        ASSERT_EQ(PerlReadTag(t->FileName(), dir / "t.mdx", tag, "N", theirs), 0) << tag;
        EXPECT_EQ(theirs, ours) << tag;
    }
}

// A table whose index cannot hold one of its keys is not made, and the
// message names the tag and the key as it reads, so that the user sees which
// of the table's indexes to shorten or split.
TEST(MdxTrees, AKeyTooLongOrOfMixedKindsIsRefusedNamingTheKey) {
    TTempFolder dir;
    const std::vector<TDbfFieldSpec> fields = {
        {"N", 'N', 6, 0}, {"NOMBRE", 'C', 60, 0}, {"APELLIDOS", 'C', 40, 0}, {"X", 'C', 1, 0}};
    struct TCase {
        TDbfIndexSpec Tag;
        std::string Key;
    } cases[] = {
        {{"LONG", "NOMBRE;APELLIDOS;X"}, "NOMBRE+APELLIDOS+X"},
        {{"MIXTA", "N;NOMBRE"}, "N+NOMBRE"},
        {{"UP", "UPPER(NOMBRE+APELLIDOS+X)", false, false, true}, "UPPER(NOMBRE+APELLIDOS+X)"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Tag.Name);
        EXPECT_EQ(Outcome([&] { TDbfTable::Create(dir / "t", fields, {k.Tag}); }),
                  std::to_string(dbeBadDefinition) + " \xCDndice " + k.Tag.Name +
                      ": la clave no cabe en un \xEDndice dBase: " + k.Key);
        EXPECT_FALSE(FileExists(dir / "t.dbf"));
    }
}

// A key expression with a part that cannot be a key (a field the table lacks,
// a memo, UPPER of a number, a function keys do not take), first or later, is
// refused for that part, whatever follows it: the table is not made with a
// key of the rest, and the message says what to change. So is a whole key
// followed by anything but blanks, even a single character.
TEST(MdxTrees, AKeyExpressionIsRefusedForAPartThatCannotBeAKey) {
    const std::vector<TDbfFieldSpec> fields = {
        {"N", 'N', 6, 0}, {"NOMBRE", 'C', 20, 0}, {"NOTA", 'M', 10, 0}};
    struct TCase {
        const char* Expression;
        std::string Why;
    } cases[] = {
        {"NOSUCH", "no hay campo NOSUCH para la clave"},
        {"NOSUCH+NOMBRE", "no hay campo NOSUCH para la clave"},
        {"NOMBRE+NOSUCH", "no hay campo NOSUCH para la clave"},
        {"UPPER(NOTA)+NOMBRE", "un campo de memo no puede ser clave de un \xEDndice: NOTA"},
        {"UPPER(N)+NOMBRE", "UPPER necesita un campo de caracteres: N"},
        {"LEFT(NOMBRE)", "las claves no admiten la funci\xF3n LEFT"},
        {"NOMBRE)", "texto inesperado en la expresi\xF3n de la clave"},
        {"UPPER(NOMBRE) N", "texto inesperado en la expresi\xF3n de la clave"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Expression);
        TTempFolder dir;  // each case on a folder of its own
        EXPECT_EQ(Outcome([&] {
                      TDbfTable::Create(dir / "t", fields, {{"K", k.Expression, false, false, true}});
                  }),
                  std::to_string(dbeBadDefinition) + " \xCDndice K: " + k.Why);
        EXPECT_FALSE(FileExists(dir / "t.dbf"));
    }
}

// Blanks around a key expression's parts are no part of the key: a tag
// typed with them, as other dBase programs keep it in their index, keys
// the rows as it would without them, made here and read back from the file.
TEST(MdxTrees, BlanksAroundAKeyExpressionsPartsAreNoPartOfTheKey) {
    for (const char* expression : {"UPPER(NOMBRE) ", " UPPER( NOMBRE )\t", "UPPER(NOMBRE)+N  "}) {
        SCOPED_TRACE(expression);
        TTempFolder dir;
        ASSERT_EQ(Outcome([&] {
                      TDbfTable::Create(dir / "t", {{"N", 'C', 2, 0}, {"NOMBRE", 'C', 10, 0}},
                                        {{"K", expression, false, false, true}});
                  }),
                  "ok");
        {
            auto t = TDbfTable::Open(dir / "t");
            for (const char* name : {"luis", "Ana", "eva"}) AppendRow(*t, {{"N", "1"}, {"NOMBRE", name}});
        }
        auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
        TDbfCursor c(t);
        c.SetOrder(t->FindTag("K"));
        EXPECT_EQ(Walk(c), (std::vector<uint32_t>{2, 3, 1})) << "Ana, eva, luis";
    }
}

// The tag slots form a binary tree by name, which readers that look a tag up
// by name walk: every tag is found down it, whatever order the tags were
// made in.
TEST(MdxTrees, EveryTagIsFoundDownTheTreeOfNames) {
    const std::vector<std::vector<const char*>> orders = {
        {"N", "EXPED", "NOMBRE", "TNC"},
        {"TNC", "NOMBRE", "N", "EXPED", "ASIG1", "DIV1", "ZONA", "B"},
        {"A", "B", "C", "D", "E"},
        {"E", "D", "C", "B", "A"},
    };
    for (const auto& names : orders) {
        TTempFolder dir;
        std::vector<TDbfFieldSpec> fields;
        std::vector<TDbfIndexSpec> tags;
        for (const char* name : names) {
            fields.push_back({name, 'C', 4, 0});
            tags.push_back({name, name});
        }
        TDbfTable::Create(dir / "t", fields, tags);
        TRawMdx mdx(dir / "t.mdx");
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(mdx.SlotByTree(names[i]), int(i + 1)) << names[i];
        EXPECT_EQ(mdx.SlotByTree("NOSUCH"), 0);
    }
}

// The students table of a large school, flushed and read back by every tag.
TEST(MdxTrees, AStudentsTableOfFiveThousandRowsIsFlushedAndReadBack) {
    TTempFolder dir;
    const TSchoolTable& alum = SchoolTables()[6];
    ASSERT_EQ(alum.Name, "alum");
    TDbfTable::Create(dir / "alum", alum.Fields, alum.Indexes);
    auto t = TDbfTable::Open(dir / "alum");
    const char* surnames[] = {"Jim\xE9nez", "Mart\xEDnez", "L\xF3pez", "S\xE1nchez",
                              "P\xE9rez",   "G\xF3mez",    "Mu\xF1oz", "\xC1lvarez"};
    const char* names[] = {"Ana", "Luis", "\xC1ngel", "Jos\xE9", "Ra\xFAl", "Pablo", "Irene"};
    for (uint32_t r = 1; r <= 5000; ++r) {
        std::string name = std::string(surnames[r % 8]) + " " + surnames[(r / 8) % 8] + ", " + names[r % 7];
        AppendRow(*t, {{"N", std::to_string(r)},
                       {"EXPED", std::to_string(20000 + (r * 7919) % 5000)},
                       {"NOMBRE", name},
                       {"TNC", "M" + std::to_string(1 + r % 4) + "ESO" + std::to_string(1 + r % 3)}});
    }
    ASSERT_NO_THROW(t->Flush());
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    t.reset();
    t = TDbfTable::Open(dir / "alum");
    EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    ZELMOR_NEED_TOOL(PerlHasXBase(), "the Perl XBase module");
    TDbfCursor c(t);
    for (const char* tag : {"N", "EXPED", "NOMBRE", "TNC"}) {
        c.SetOrder(t->FindTag(tag));
        std::string ours;
        for (bool on = c.First(); on; on = c.Next()) ours += t->GetText(c.Record(), 0) + "\n";
        std::string theirs;
        ASSERT_EQ(PerlReadTag(t->FileName(), dir / "alum.mdx", tag, "N", theirs), 0) << tag;
        EXPECT_EQ(theirs, ours) << tag;
    }
}

// Numeric keys are laid out as dBase IV writes them: the exponent byte, then
// the digit count times 4 with the sign in the top bit and the two low bits
// set, then the digits, two to a byte.
TEST(MdxNumericKeys, KeysHaveTheBytesDBaseWrites) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0", "34 01"},         {"1", "35 05 10"},  {"9", "35 05 90"},   {"10", "36 05 10"},
        {"123", "37 0D 12 30"}, {"-5", "35 85 50"}, {"2.5", "35 09 25"}, {"99999", "39 15 99 99 90"},
    };
    TTempFolder dir;
    TDbfTable::Create(dir / "n", {{"V", 'N', 10, 1}}, {{"V", "V"}});
    auto t = TDbfTable::Open(dir / "n");
    auto expectKey = [](const char* Value, const char* Bytes) {
        uint8_t key[12];
        double back = -1;
        DbfEncodeBcdKey(std::stod(Value), key);
        EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(key), 12)), Hex(KeyBytes(Bytes))) << Value;
        EXPECT_TRUE(DbfDecodeBcdKey(key, back));
        EXPECT_EQ(back, std::stod(Value));
    };
    for (const auto& [value, bytes] : cases) {
        AppendRow(*t, {{"V", value}});
        expectKey(value, bytes);
    }
    // Whole numbers up to fifteen digits and past them, and others, wider
    // than the field above.
    const std::vector<std::pair<const char*, const char*>> wide = {
        {"-120", "37 89 12"},
        {"100000000000000", "43 05 10"},
        {"123456789012345", "43 3D 12 34 56 78 90 12 34 50"},
        {"999999999999999", "43 3D 99 99 99 99 99 99 99 90"},
        {"1000000000000000", "44 05 10"},
        {"1234567.25", "3B 25 12 34 56 72 50"},
    };
    for (const auto& [value, bytes] : wide) expectKey(value, bytes);
    t->Flush();
    // And so they reach the file.
    TRawMdx mdx(dir / "n.mdx");
    auto entries = mdx.Entries(mdx.Tag("V"));
    ASSERT_EQ(entries.size(), cases.size());
    std::map<uint32_t, std::string> byRecord(entries.begin(), entries.end());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Hex(byRecord[uint32_t(i + 1)]), Hex(KeyBytes(cases[i].second))) << cases[i].first;
}

// Date keys are the Julian day number as an 8-byte little-endian double, as
// dBase IV writes them; the tag built from the rows is read back from the
// file and sought by date.
TEST(MdxDateKeys, KeysHaveTheBytesDBaseWritesAndAreSoughtByDate) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"20240229", "00 00 00 00 69 C5 42 41 "},  // Julian day 2460370
        {"20000101", "00 00 00 80 2C B4 42 41 "},  // 2451545
        {"18991231", "00 00 00 00 D6 6C 42 41 "},  // 2415020
        {"19991231", "00 00 00 00 2C B4 42 41 "},  // 2451544
    };
    TTempFolder dir;
    TDbfTable::Create(dir / "d", {{"N", 'N', 6, 0}, {"BORN", 'D', 8, 0}}, {{"BORN", "BORN"}});
    {
        auto t = TDbfTable::Open(dir / "d");
        for (size_t i = 0; i < cases.size(); ++i)
            AppendRow(*t, {{"N", std::to_string(i + 1)}, {"BORN", cases[i].first}});
    }
    TRawMdx mdx(dir / "d.mdx");
    auto entries = mdx.Entries(mdx.Tag("BORN"));
    ASSERT_EQ(entries.size(), cases.size());
    const std::vector<uint32_t> byDate = {3, 4, 2, 1};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].first, byDate[i]);
        EXPECT_EQ(Hex(entries[i].second), cases[entries[i].first - 1].second)
            << cases[entries[i].first - 1].first;
    }
    // Opened again, the tag comes from the file.
    auto t = TDbfTable::Open(dir / "d", dbfReadOnly);
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("BORN"));
    for (size_t i = 0; i < cases.size(); ++i) {
        double day = 0;
        ASSERT_TRUE(DbfParseDate(cases[i].first, day));
        ASSERT_TRUE(c.Seek(t->MakeKey(c.Order(), {TDbfValue::FromDate(day)}), dbfSeekExact))
            << cases[i].first;
        EXPECT_EQ(c.RecNo(), uint32_t(i + 1));
    }
}

// Other writers (and this engine before) lay out some numbers in other bytes
// of equal value: the low bits of the count clear, trailing zero digits
// kept (up to all twenty a key holds), zero as one digit 0. Such a file is
// read by value: its order is taken, the tag checker finds nothing wrong,
// and a real difference is still found.
TEST(MdxNumericKeys, OtherLayoutsOfTheSameNumberAreReadByValue) {
    auto count = [](const uint8_t* K) { return (K[1] >> 2) & 0x1F; };
    struct TLayout {
        const char* What;
        std::function<void(uint8_t*)> Change;
    } layouts[] = {
        {"low bits clear, zero as one digit",
         [&](uint8_t* K) {
             K[1] &= 0xFC;
             if (count(K) == 0) K[1] = 1 << 2;
         }},
        {"a trailing zero digit kept",
         [&](uint8_t* K) { K[1] = uint8_t(((count(K) + 1) << 2) | (K[1] & 0x83)); }},
        {"both", [&](uint8_t* K) { K[1] = uint8_t(((count(K) + 1) << 2) | (K[1] & 0x80)); }},
        {"zero digits up to all twenty a key holds",
         [&](uint8_t* K) { K[1] = uint8_t((20 << 2) | (K[1] & 0x83)); }},
    };
    for (const TLayout& layout : layouts) {
        SCOPED_TRACE(layout.What);
        TTempFolder dir;
        TDbfTable::Create(dir / "n", {{"V", 'N', 10, 1}}, {{"V", "V"}, {"VD", "V", true}});
        {
            auto t = TDbfTable::Open(dir / "n");
            for (const char* v : {"10", "0", "-5", "2.5", "123", "1", "-0.5", "0", "99999"})
                AppendRow(*t, {{"V", v}});
        }
        TRawMdx mdx(dir / "n.mdx");
        for (const char* tag : {"V", "VD"}) mdx.ChangeKeys(mdx.Tag(tag), layout.Change);
        const std::string changed = ReadBytes(dir / "n.mdx");
        {
            auto t = TDbfTable::Open(dir / "n");
            EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
            TDbfCursor c(t);
            c.SetOrder(t->FindTag("V"));
            EXPECT_EQ(Walk(c), (std::vector<uint32_t>{3, 7, 2, 8, 6, 4, 1, 5, 9}));
            c.SetOrder(t->FindTag("VD"));
            EXPECT_EQ(Walk(c),
                      (std::vector<uint32_t>{9, 5, 1, 4, 6, 2, 8, 7, 3}));  // equal keys in record order
        }
        // Taken as it is: a file found wanting would have been written anew.
        EXPECT_EQ(ReadBytes(dir / "n.mdx"), changed);
        TRawMdx spoiled(dir / "n.mdx");
        spoiled.ChangeKeys(spoiled.Tag("V"), [](uint8_t* K) {
            if (K[0] == 0x37) K[2] = 0x13;  // 123 becomes 133
        });
        auto t = TDbfTable::Open(dir / "n");
        auto problems = t->CheckTags();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], "tag V: record 5 has a key that differs from its fields");
    }
}

// A tree that lists one record twice and another not at all, its checksum
// stamped again as if its writer had written it so, is not taken: the
// order is made from the rows, each record once.
TEST(MdxReading, ATreeThatListsARecordTwiceIsMadeAgainFromTheRows) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"NAME", 'C', 10, 0}}, {{"NAME", "NAME"}});
    {
        auto t = TDbfTable::Open(dir / "t");
        for (const char* name : {"c", "a", "b"}) AppendRow(*t, {{"NAME", name}});
    }
    TRawMdx mdx(dir / "t.mdx");
    // a, b, c listed as records 1, 3, 1: each after the one before by its key.
    mdx.ChangeEntries(mdx.Tag("NAME"), [](uint8_t* Item) {
        if (DbfGet32(Item) == 2) DbfPut32(Item, 1);
    });
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("NAME"));
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{2, 3, 1}));
}

// A large index is read a run of blocks at a time as a tag's tree is
// walked (block by block this one takes over 500 reads): every entry comes
// out, in order, and the tree's sum is the one the index's stamp keeps.
TEST(MdxReading, ALargeIndexIsReadARunOfBlocksAtATime) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}}, {{"N", "N"}, {"NAME", "NAME"}});
    const uint32_t rows = 20000;
    std::vector<uint32_t> value(rows + 1);
    {
        auto t = TDbfTable::Open(dir / "t");
        t->BeginHold(true);
        for (uint32_t r = 1; r <= rows; ++r) {
            value[r] = (r * 7919u) % 5003u;  // values repeat: ties stand in record order
            char name[16];
            std::snprintf(name, sizeof name, "k%05u", value[r]);
            AppendRow(*t, {{"N", std::to_string(value[r])}, {"NAME", name}});
        }
        t->EndHold();
    }
    ASSERT_GT(ReadBytes(dir / "t.mdx").size(), 6 * TMdxReader::WholeBytes);
    std::vector<uint32_t> sorted(rows);
    for (uint32_t r = 1; r <= rows; ++r) sorted[r - 1] = r;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](uint32_t A, uint32_t B) { return value[A] < value[B]; });
    TReadLogFs fs(".mdx");
    const auto file = fs.Open(dir / "t.mdx", false);
    TMdxReader reader(*file);
    ASSERT_EQ(reader.Tags().size(), 2u);
    for (size_t i = 0; i < reader.Tags().size(); ++i) {
        SCOPED_TRACE(reader.Tags()[i].Name);
        std::vector<uint32_t> walked;
        const uint32_t sum =
            reader.Walk(reader.Tags()[i], [&](uint32_t R, const uint8_t*) { walked.push_back(R); });
        EXPECT_TRUE(walked == sorted);
        ASSERT_EQ(reader.Stamp().TagSums.size(), 2u);
        EXPECT_EQ(sum, reader.Stamp().TagSums[i]);
    }
    EXPECT_LT(fs.ReadCalls, 30);
}

// An index larger than the writer holds at once: a tag of 100-character
// keys, nine to a block, whose leaves go out in several runs, and its
// branches after them. Every entry is where the sort puts it, the sums the
// header keeps are those of the tree in the file, and another program reads
// the tag in the same order.
TEST(MdxTrees, ATreeOfMoreLeavesThanOneWriteHoldsIsWrittenWhole) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 6, 0}, {"NAME", 'C', 100, 0}}, {{"NAME", "NAME"}, {"N", "N"}});
    const uint32_t rows = 20000;
    std::vector<std::string> name(rows + 1);
    {
        auto t = TDbfTable::Open(dir / "t");
        t->BeginHold(true);
        for (uint32_t r = 1; r <= rows; ++r) {
            name[r] = "Alumno " + std::to_string((r * 7919u) % 6007u) + std::string(80, '.');
            AppendRow(*t, {{"N", std::to_string(r)}, {"NAME", name[r]}});
        }
        t->EndHold();
    }
    TRawMdx mdx(dir / "t.mdx");
    const TRawMdx::TTag tag = mdx.Tag("NAME");
    ASSERT_EQ(tag.MaxKeys, 9);
    EXPECT_GT(rows / 9, 2 * 1024u) << "leaves enough for several runs";
    EXPECT_EQ(mdx.Depth(tag), 5);
    EXPECT_EQ(size_t(mdx.Pages()) * 512, mdx.Size());

    std::vector<uint32_t> sorted(rows);
    for (uint32_t r = 1; r <= rows; ++r) sorted[r - 1] = r;
    std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t A, uint32_t B) { return name[A] < name[B]; });
    const auto file = TDbfFileSystem::Native().Open(dir / "t.mdx", false);
    TMdxReader reader(*file);
    ASSERT_EQ(reader.Tags().size(), 2u);
    ASSERT_EQ(reader.Stamp().TagSums.size(), 2u);
    std::vector<uint32_t> walked;
    EXPECT_EQ(reader.Walk(reader.Tags()[0], [&](uint32_t R, const uint8_t*) { walked.push_back(R); }),
              reader.Stamp().TagSums[0]);
    EXPECT_TRUE(walked == sorted);
    walked.clear();
    EXPECT_EQ(reader.Walk(reader.Tags()[1], [&](uint32_t R, const uint8_t*) { walked.push_back(R); }),
              reader.Stamp().TagSums[1]);
    EXPECT_EQ(walked.size(), rows);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));

    const bool perl = PerlHasXBase();
    if (perl) {
        std::string theirs, ours;
        for (uint32_t r : sorted) ours += std::to_string(r) + "\n";
        ASSERT_EQ(PerlReadTag(dir / "t.dbf", dir / "t.mdx", "NAME", "N", theirs), 0);
        EXPECT_EQ(theirs, ours);
    }
    ZELMOR_NEED_TOOL(perl, "the Perl XBase module (the tree was checked by our own reader only)");
}

// A table taken in reads its small index file whole, in one read, and the
// tags that load later, as cursors first move along them, come from those
// bytes: the file is neither opened nor read again. A large index is read
// as it is needed (AStudentsTableOfFiveThousandRowsIsFlushedAndReadBack).
TEST(MdxReading, ASmallIndexIsReadOnceForAllItsTags) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}}, {{"N", "N"}, {"NAME", "NAME"}});
    {
        auto t = TDbfTable::Open(dir / "t");
        for (int i = 0; i < 400; ++i)
            AppendRow(*t, {{"N", std::to_string((i * 37) % 400)},
                           {"NAME", std::string(1 + i % 9, char('a' + i % 26))}});
    }
    ASSERT_LT(ReadBytes(dir / "t.mdx").size(), TMdxReader::WholeBytes);
    TReadLogFs fs(".mdx");
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly, &fs);
    for (const char* tag : {"NAME", "N"}) {
        TDbfCursor c(t);
        c.SetOrder(t->FindTag(tag));
        EXPECT_EQ(Walk(c).size(), 400u) << tag;
    }
    EXPECT_EQ(fs.Opens, 1);
    EXPECT_EQ(fs.ReadCalls, 1);
    EXPECT_TRUE(CheckOrdersAgainstSort(*t).empty());
}
