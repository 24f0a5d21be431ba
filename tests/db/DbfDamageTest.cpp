// Damaged, truncated and foreign files: a clear EDatabaseError naming the
// file, or the table exactly as it was; never a crash, an over-read or other values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "DbTestSupport.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Clock.h"

namespace {

class DbfDamage : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfTable::Create(Dir / "d", {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}},
                          {{"N", "N"}, {"NAME", "NAME", true}});
        {
            auto t = TDbfTable::Open(Dir / "d");
            AppendRow(*t, {{"N", "3"}, {"NAME", "carmen"}, {"NOTE", "first"}});
            AppendRow(*t, {{"N", "1"}, {"NAME", "blas"}, {"NOTE", std::string(600, 'm')}});
            AppendRow(*t, {{"N", "2"}, {"NAME", "alba"}});
        }
        Dbf = ReadBytes(Dir / "d.dbf");
        Mdx = ReadBytes(Dir / "d.mdx");
        Dbt = ReadBytes(Dir / "d.dbt");
        Original = State();
        ASSERT_EQ(Original.rfind("ok", 0), 0u) << Original;
    }
    void Restore() {
        WriteBytes(Dir / "d.dbf", Dbf);
        WriteBytes(Dir / "d.mdx", Mdx);
        WriteBytes(Dir / "d.dbt", Dbt);
    }
    // "ok" and everything a reader sees, or "refused" when the engine said
    // the file is damaged (checking that the message names a file of the table).
    std::string State() {
        try {
            auto t = TDbfTable::Open(Dir / "d", dbfReadOnly);
            std::string out = "ok\n";
            for (const auto& row : Snapshot(*t)) out += row + "\n";
            for (int o = 0; o < t->TagCount(); ++o) {
                TDbfOrderInfo info = t->OrderInfo(o);
                out += info.Name + " " + info.Expression + (info.Descending ? " desc\n" : "\n");
            }
            for (const auto& problem : CheckOrdersAgainstSort(*t)) out += problem + "\n";
            return out;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeDamaged) << e.Message();
            // In Spanish, naming the file as the program shows paths.
            EXPECT_EQ(e.Message().rfind("El fichero " + DbfShownPath(Dir / "d") + ".", 0), 0u) << e.Message();
            return "refused";
        }
    }

    // The table as we wrote it, then written again by another program with
    // Change made to its bytes (no longer answering our check), and
    // accepted as that program's.
    void WrittenAgainAndAccepted(const std::function<void(std::string&)>& Change) {
        Restore();
        std::string bytes = Dbf;
        Change(bytes);
        WriteBytes(Dir / "d.dbf", bytes);
        EXPECT_TRUE(TDbfTable::MeasureEnd(Dir / "d").Rewritten);
        TDbfTable::AcceptStructure(Dir / "d");
    }

    // Original with its first Rows rows only.
    std::string WithRows(uint32_t Rows) const {
        std::string out = "ok\n";
        size_t at = 3;
        for (uint32_t r = 0; r < 3; ++r) {
            const size_t end = Original.find('\n', at) + 1;
            if (r < Rows) out += Original.substr(at, end - at);
            at = end;
        }
        return out + Original.substr(at);
    }

    // Our index as a crafted file would have it: Change made to the entries
    // of its first tag (record and key, in the tag's order), and the sums
    // made right over the tags as they then stand, and the stamp fitting the
    // table as it stands now (its time too), so that an opening trusts it.
    using TEntries = std::vector<std::pair<uint32_t, std::string>>;
    void CraftFirstTag(const std::function<void(TEntries&)>& Change) {
        const auto in = TDbfFileSystem::Native().Open(Dir / "d.mdx", false);
        TMdxReader reader(*in);
        std::vector<TMdxTagOut> tags;
        std::vector<TEntries> entries;
        entries.reserve(reader.Tags().size());  // each tag's writer keeps its list
        for (const TMdxTagDef& def : reader.Tags()) {
            entries.emplace_back();
            auto& list = entries.back();
            reader.Walk(def, [&](uint32_t R, const uint8_t* Key) {
                list.emplace_back(R, std::string(reinterpret_cast<const char*>(Key), size_t(def.KeyLength)));
            });
            if (tags.empty()) Change(list);
            TMdxTagOut t{def.Name,     def.Expression, def.KeyType, def.Descending,
                         def.FieldTag, def.KeyLength,  list.size(), nullptr};
            t.Entry = [&list](size_t At, uint8_t* Key) {
                std::memcpy(Key, list[At].second.data(), list[At].second.size());
                return list[At].first;
            };
            tags.push_back(std::move(t));
        }
        std::remove((Dir / "d.mdx").c_str());
        const auto out = TDbfFileSystem::Native().Create(Dir / "d.mdx");
        TMdxStamp stamp = reader.Stamp();
        stamp.Modified = TDbfFileSystem::Native().Open(Dir / "d.dbf", false)->Modified();
        MdxWrite(*out, "d", tags, stamp);
    }

    TTempFolder Dir;
    std::string Dbf, Mdx, Dbt, Original;
};

}  // namespace

TEST_F(DbfDamage, EveryFlippedHeaderByteIsRefusedOrHarmless) {
    const size_t headerLength = TableHeaderLength(Dbf);
    int refused = 0;
    for (size_t at = 0; at < headerLength; ++at)
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            std::string bad = Dbf;  // only read from here on: the other files stay as they are
            bad[at] = char(bad[at] ^ mask);
            WriteBytes(Dir / "d.dbf", bad);
            std::string now = State();
            if (now == "refused") {
                ++refused;
                continue;
            }
            // A count lowered: the rows are those the header counts (the
            // others are no rows, as where another program removed them by
            // lowering the count), and the measure of its end says what
            // lies past them, for the opening of the folder to keep aside.
            const TDbfTableEnd end = TDbfTable::MeasureEnd(Dir / "d");
            if (end.Counted < 3) {
                EXPECT_TRUE(end.Damaged()) << "byte " << at << " ^ " << int(mask);
                EXPECT_EQ(now, WithRows(end.Counted)) << "byte " << at << " ^ " << int(mask);
            } else {
                EXPECT_EQ(now, Original) << "byte " << at << " ^ " << int(mask);
            }
        }
    EXPECT_GT(refused, int(headerLength));  // the count, the structure and the field list are guarded
}

TEST_F(DbfDamage, TruncatedTablesAreRefused) {
    const size_t headerLength = TableHeaderLength(Dbf);
    const size_t recordLength = TableRecordLength(Dbf);
    struct Case {
        size_t length;
        bool refused;
    } cases[] = {
        {0, true},
        {1, true},
        {31, true},
        {32, true},
        {headerLength - 1, true},
        {headerLength, true},
        {headerLength + recordLength / 2, true},
        {headerLength + 2 * recordLength + 7, true},
        {Dbf.size() - 1, false},  // without the end mark: nothing is missing
    };
    for (const Case& c : cases) {
        Restore();
        WriteBytes(Dir / "d.dbf", Dbf.substr(0, c.length));
        std::string now = State();
        EXPECT_EQ(now, c.refused ? std::string("refused") : Original) << c.length;
    }
    WriteBytes(Dir / "d.dbf", Dbf.substr(0, 20));
    try {
        TDbfTable::Open(Dir / "d", dbfReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), "El fichero " + DbfShownPath(Dir / "d.dbf") +
                                   " est\xE1 da\xF1"
                                   "ado: el fichero es demasiado corto para ser una tabla");
        // A file of the machine's own tree (under /tmp), named as this system writes it.
        EXPECT_EQ(DbfShownPath(Dir / "d.dbf"), Dir / "d.dbf");
    }
}

// The message says what is missing: a file cut inside the first 32 bytes
// is too short for a table, one holding those whole lacks the field list
// its header's length promises.
TEST_F(DbfDamage, ACutTableIsRefusedForWhatItLacks) {
    const struct {
        size_t length;
        const char* reason;
    } cases[] = {
        {31, "el fichero es demasiado corto para ser una tabla"},
        {32, "la longitud de la cabecera no es v\xE1lida"},
        {33, "la longitud de la cabecera no es v\xE1lida"},
    };
    for (const auto& c : cases) {
        WriteBytes(Dir / "d.dbf", Dbf.substr(0, c.length));
        try {
            TDbfTable::Open(Dir / "d", dbfReadOnly);
            ADD_FAILURE() << "opened at " << c.length;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Message(), "El fichero " + DbfShownPath(Dir / "d.dbf") +
                                       " est\xE1 da\xF1"
                                       "ado: " +
                                       c.reason)
                << c.length;
        }
    }
}

// What follows the last row: its end mark, or nothing, leaves the table
// whole; one stray byte in its place is something the rows do not account
// for, and the measure of the end says so.
TEST_F(DbfDamage, OnlyTheEndMarkOrNothingFollowsTheLastRowOfAWholeTable) {
    ASSERT_EQ(Dbf.back(), '\x1A');
    const std::string rows = Dbf.substr(0, Dbf.size() - 1);
    const std::pair<std::string, bool> cases[] = {{"\x1A", true}, {"", true}, {"X", false}, {" ", false}};
    for (const auto& [tail, whole] : cases) {
        WriteBytes(Dir / "d.dbf", rows + tail);
        const TDbfTableEnd end = TDbfTable::MeasureEnd(Dir / "d");
        EXPECT_EQ(end.Held, end.Counted) << int(tail.empty() ? -1 : tail[0]);
        EXPECT_EQ(end.Whole, whole) << int(tail.empty() ? -1 : tail[0]);
        EXPECT_EQ(end.Damaged(), !whole) << int(tail.empty() ? -1 : tail[0]);
    }
}

// A table of ours that another program wrote again as a dBase IV table
// (its version byte, the rest as it was) no longer keeps every rule we
// write by: it is taken as that program's, and its acceptance takes our
// mark from its header; a table as we wrote it keeps the mark.
TEST_F(DbfDamage, ATableOfOursWrittenAgainAsDbaseIVIsNoLongerOurs) {
    // As we wrote it, the table stays ours: not a byte changes.
    TDbfTable::AcceptStructure(Dir / "d");
    EXPECT_TRUE(ReadBytes(Dir / "d.dbf") == Dbf);
    std::string bytes = Dbf;
    bytes[0] = char(0x8B);
    WriteBytes(Dir / "d.dbf", bytes);
    EXPECT_TRUE(TDbfTable::MeasureEnd(Dir / "d").Rewritten);
    TDbfTable::AcceptStructure(Dir / "d");
    EXPECT_EQ(ReadBytes(Dir / "d.dbf").substr(24, 2), std::string(2, '\0'));
}

// A table of ours that another program wrote again in a layout that is not
// ours, the rest as it was (its header running a byte past the field
// list's end mark, or a field renamed with all eleven bytes of its place),
// is that program's from then on: its acceptance takes our mark from its
// header, and our writes since give it none again; its rows and notes read
// as they are.
TEST_F(DbfDamage, ATableOfOursWrittenAgainInALayoutNotOursStaysThatProgramsAfterOurWrites) {
    const size_t headerLength = TableHeaderLength(Dbf);
    const std::pair<const char*, std::function<void(std::string&)>> cases[] = {
        {"its header padded",
         [&](std::string& Bytes) {
             Bytes.insert(headerLength, 1, '\0');
             Bytes[8] = char(headerLength + 1);
             Bytes[9] = char((headerLength + 1) >> 8);
         }},
        {"its note field renamed with eleven bytes",
         [](std::string& Bytes) { std::memcpy(Bytes.data() + 32 + 2 * 32, "NOTEELEVENB", 11); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        WrittenAgainAndAccepted(change);
        AppendRow(*TDbfTable::Open(Dir / "d"), {{"N", "4"}, {"NAME", "dora"}});
        EXPECT_EQ(ReadBytes(Dir / "d.dbf").substr(24, 2), std::string(2, '\0'));
        EXPECT_FALSE(TDbfTable::MeasureEnd(Dir / "d").Rewritten);
        auto t = TDbfTable::Open(Dir / "d", dbfReadOnly);
        EXPECT_EQ(Snapshot(*t),
                  (std::vector<std::string>{"1:3|carmen|first", "2:1|blas|" + std::string(600, 'm'),
                                            "3:2|alba|", "4:4|dora|"}));
    }
}

// A table of ours whose header another program wrote so that it no longer
// answers our check (bytes of the header's reserved place written, or the
// version byte of a dBase IV table, put back later), the rest as it was, is
// accepted as that program's, and our next write session makes it ours
// again with a new table id: its memo file, which bore the id it had, takes
// the new one, and the table opens with its notes (the next opening refused
// it as damaged when the memo file kept the former id: "su fichero de memos
// es de otra tabla").
TEST_F(DbfDamage, ATableOfOursAcceptedAndWrittenAgainKeepsItsMemoFile) {
    const std::pair<const char*, std::function<void(std::string&)>> cases[] = {
        {"its reserved bytes written", [](std::string& Bytes) { Bytes[20] = char(Bytes[20] ^ 1); }},
        {"its version byte that of dBase IV", [](std::string& Bytes) { Bytes[0] = char(0x8B); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        WrittenAgainAndAccepted(change);
        // The version byte back as it was (that program, or another, wrote it so).
        std::string bytes = ReadBytes(Dir / "d.dbf");
        bytes[0] = Dbf[0];
        WriteBytes(Dir / "d.dbf", bytes);
        AppendRow(*TDbfTable::Open(Dir / "d"), {{"N", "4"}, {"NAME", "dora"}});
        EXPECT_EQ(State(), Original.substr(0, Original.find("alba|\n") + 6) + "4:4|dora|\n" +
                               Original.substr(Original.find("alba|\n") + 6));
    }
}

// A header another program is writing back as we wrote it (its version
// byte, the last it writes, still that of a dBase IV table at the first
// look) is no field list of its own: its measure and its acceptance look
// again until the file stays, and find the table ours, its mark kept.
TEST_F(DbfDamage, AHeaderAnotherProgramIsWritingBackAsOursKeepsOurMark) {
    std::string half = Dbf;
    half[0] = char(0x8B);
    for (const bool accepting : {false, true}) {
        SCOPED_TRACE(accepting ? "accepted" : "measured");
        WriteBytes(Dir / "d.dbf", half);
        TInterposedFs fs;
        fs.DuringPause = [&] { WriteBytes(Dir / "d.dbf", Dbf); };
        if (accepting) TDbfTable::AcceptStructure(Dir / "d", &fs);
        else EXPECT_FALSE(TDbfTable::MeasureEnd(Dir / "d", &fs).Rewritten);
        EXPECT_FALSE(fs.DuringPause) << "taken from a single look";
        EXPECT_TRUE(ReadBytes(Dir / "d.dbf") == Dbf);
    }
}

TEST_F(DbfDamage, ADamagedMissingOrForeignIndexIsRebuiltNeverEmptied) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* checked = nullptr;  // what the tag checker finds wrong with a file of ours
    } cases[] = {
        {"missing", [&] { std::remove((Dir / "d.mdx").c_str()); }},
        {"truncated", [&] { WriteBytes(Dir / "d.mdx", Mdx.substr(0, 700)); }},
        {"cut in its pages", [&] { WriteBytes(Dir / "d.mdx", Mdx.substr(0, Mdx.size() - 1000)); }},
        {"not an index", [&] { WriteBytes(Dir / "d.mdx", std::string(4096, 'x')); }},
        {"of another table",
         [&] {
             TTempFolder other;
             TDbfTable::Create(other / "d", {{"N", 'N', 6, 0}, {"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}},
                               {{"NAME", "NAME"}});
             WriteBytes(Dir / "d.mdx", ReadBytes(other / "d.mdx"));
         }},
        {"ours and fitting, a tag's entries out of order, its sums made right",
         [&] { CraftFirstTag([](TEntries& List) { std::reverse(List.begin(), List.end()); }); },
         "tag N: records 1 and 3 are out of order"},
        {"ours and fitting, a tag's last entry gone, its sums made right",
         [&] { CraftFirstTag([](TEntries& List) { List.pop_back(); }); }, "tag N: 2 entries for 3 records"},
        {"an older copy",
         [&] {
             auto t = TDbfTable::Open(Dir / "d");
             t->Update(3, Row(*t, {{"N", "-1"}, {"NAME", "zoe"}}).data());
             t->Update(3, Row(*t, {{"N", "2"}, {"NAME", "alba"}}).data());  // same rows, new generation
             t->Flush();
             t.reset();
             WriteBytes(Dir / "d.mdx", Mdx);
         }},
    };
    for (const Case& c : cases) {
        Restore();
        c.damage();
        if (c.checked) {
            EXPECT_EQ(TDbfTable::Open(Dir / "d", dbfReadOnly)->CheckTags(),
                      std::vector<AnsiString>{c.checked})
                << c.what;
        }
        EXPECT_EQ(State(), Original) << c.what;
        // Damage inside the pages shows when a tag is first used; the next flush repairs it.
        auto t = TDbfTable::Open(Dir / "d");
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{}) << c.what;
        AppendRow(*t, {{"N", "8"}});
        t->Flush();
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{}) << c.what;
    }
    // Flipped bytes anywhere in the index file.
    Restore();
    for (size_t at = 0; at < Mdx.size(); at += 13) {
        std::string bad = Mdx;
        bad[at] = char(bad[at] ^ 0x24);
        WriteBytes(Dir / "d.mdx", bad);
        EXPECT_EQ(State(), Original) << "index byte " << at;
    }
}

// A key rewritten in its page, the tag's order and the stamp as they were:
// the tag's sum tells it, and the tag is made again from the rows. A row
// added between the key as the rows have it and as the page has it goes
// where the rows say.
TEST_F(DbfDamage, AKeyRewrittenInItsPageIsNotTakenFromTheIndex) {
    const size_t at = Mdx.find("carmen");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(Mdx.find("carmen", at + 1), std::string::npos);
    std::string bad = Mdx;
    bad[at + 5] = 'o';  // carmeo: first along the descending tag still
    WriteBytes(Dir / "d.mdx", bad);
    const std::vector<AnsiString> problems = TDbfTable::Open(Dir / "d", dbfReadOnly)->CheckTags();
    EXPECT_NE(std::find(problems.begin(), problems.end(), "tag NAME: its pages do not match their checksum"),
              problems.end());
    auto t = TDbfTable::Open(Dir / "d");
    ASSERT_TRUE(t->State().MdxTrusted);
    AppendRow(*t, {{"N", "4"}, {"NAME", "carmenza"}});
    EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
}

TEST_F(DbfDamage, DamagedMemosAreRefusedWhenRead) {
    WriteBytes(Dir / "d.dbt", Dbt.substr(0, 700));  // the long memo loses its end
    EXPECT_EQ(State(), "refused");
    std::remove((Dir / "d.dbt").c_str());
    EXPECT_EQ(State(), "refused");
    // A header pointer that lags behind never lets a new memo overwrite an old one.
    Restore();
    std::string lagging = Dbt;
    lagging[0] = 1;
    lagging[1] = lagging[2] = lagging[3] = 0;
    WriteBytes(Dir / "d.dbt", lagging);
    {
        auto t = TDbfTable::Open(Dir / "d");
        AppendRow(*t, {{"N", "4"}, {"NAME", "dora"}, {"NOTE", "new"}});
    }
    auto t = TDbfTable::Open(Dir / "d", dbfReadOnly);
    auto rows = Snapshot(*t);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "1:3|carmen|first");
    EXPECT_EQ(rows[1], "2:1|blas|" + std::string(600, 'm'));
    EXPECT_EQ(rows[3], "4:4|dora|new");
}

// Files of other writers: unknown field kinds, wide character fields kept in
// the decimals byte, level-4 memo blocks, no end mark, bytes after the last record.
TEST(DbfForeign, OtherWritersTablesAreRead) {
    TTempFolder dir;
    // Fields: X (unknown kind, 3), WIDE (C 300 through the decimals byte), M (level-4 memo).
    std::string dbf = ForeignHeader(0x8B, 2, 3, 1 + 3 + 300 + 10);
    dbf += ForeignField("X", 'X', 3, 0) + ForeignField("WIDE", 'C', 300 & 0xFF, 300 >> 8) +
           ForeignField("M", 'M', 10, 0);
    dbf += '\r';
    dbf += " ab " + std::string("wide") + std::string(296, ' ') + "         1";
    dbf += "*zz " + std::string(300, 'w') + "          ";
    dbf += "trailing bytes of no record";
    WriteBytes(dir / "FOREIGN.DBF", dbf);
    std::string dbt(512, '\0');
    dbt[0] = 3;
    dbt[20] = 0;
    dbt[21] = 2;  // 512-byte blocks
    dbt += std::string("\xFF\xFF\x08\x00", 4) + std::string("\x0D\x00\x00\x00", 4) + "hello";
    dbt.resize(1024, '\0');
    // Block 2: a memo longer than its first block (8 + 700 bytes).
    std::string longMemo;
    for (int i = 0; i < 700; ++i) longMemo += char('a' + i % 26);
    dbt += std::string("\xFF\xFF\x08\x00", 4) + std::string("\xC4\x02\x00\x00", 4) + longMemo;
    dbt.resize(2048, '\0');
    // Block 4: an emptied memo, its head alone (8 bytes, no text).
    dbt += std::string("\xFF\xFF\x08\x00", 4) + std::string("\x08\x00\x00\x00", 4);
    dbt.resize(2560, '\0');
    WriteBytes(dir / "Foreign.DBT", dbt);

    auto t = TDbfTable::Open(dir / "foreign", dbfReadOnly);
    ASSERT_EQ(t->FieldCount(), 3);
    EXPECT_EQ(t->Field(1).Length, 300);
    EXPECT_EQ(DbfKindOf(t->Field(0)), TDbfKind::String);
    TDbfCursor c(t);
    ASSERT_TRUE(c.First());
    EXPECT_EQ(t->GetText(c.Record(), 0), "ab");
    EXPECT_EQ(t->GetText(c.Record(), 1), "wide");
    EXPECT_EQ(t->GetText(c.Record(), 2), "hello");
    std::string second(c.Record(), size_t(t->RecordLength()));
    second.replace(size_t(t->Field(2).Offset), 10, "         2");
    EXPECT_EQ(t->GetMemo(second.data(), 2), longMemo);
    second.replace(size_t(t->Field(2).Offset), 10, "         4");
    EXPECT_EQ(t->GetMemo(second.data(), 2), "");
    EXPECT_FALSE(c.Next());  // the second record is deleted
    EXPECT_EQ(t->TagCount(), 0);
}

// A dBase III table of another writer whose header runs past its field
// list's end mark (a byte of padding), with a character field wider than
// 255 (its high length byte in the decimals byte) and a field name that
// fills all eleven bytes of its place: it is read as that writer made it,
// never refused for a layout of ours it does not keep.
TEST(DbfForeign, APaddedDbaseIIIHeaderWithAWideFieldIsRead) {
    TTempFolder dir;
    std::string dbf = ForeignHeader(0x03, 1, 2, 1 + 300 + 4, 1);
    dbf += ForeignField("WIDE", 'C', 300 & 0xFF, 300 >> 8) + ForeignField("ELEVENBYTES", 'N', 4, 0);
    dbf += std::string("\x0D\0", 2);
    dbf += " wide" + std::string(296, ' ') + "  42";
    dbf += '\x1A';
    WriteBytes(dir / "padded.dbf", dbf);
    auto t = TDbfTable::Open(dir / "padded", dbfReadOnly);
    ASSERT_EQ(t->FieldCount(), 2);
    EXPECT_EQ(t->Field(0).Length, 300);
    EXPECT_EQ(t->Field(1).Name, "ELEVENBYTES");
    TDbfCursor c(t);
    ASSERT_TRUE(c.First());
    EXPECT_EQ(t->GetText(c.Record(), 0), "wide");
    EXPECT_EQ(t->GetText(c.Record(), 1), "42");
}

// A dBase III table of another writer with a character field whose decimals
// byte is not zero, though the widths as they stand make the record's
// length: the decimals byte is no part of the width there, and the other
// readers read the field at its width, whether the header ends at its field
// list's end mark or runs a byte or two past it (a header past the mark took
// the decimals byte as the width's high byte all the same, and the table was
// refused as damaged).
TEST(DbfForeign, ACharacterFieldsDecimalsByteIsNoWidthWhereTheWidthsMakeTheRecord) {
    for (const size_t padding : {size_t(0), size_t(1), size_t(2)}) {
        SCOPED_TRACE("padding " + std::to_string(padding));
        TTempFolder dir;
        std::string dbf = ForeignHeader(0x03, 2, 2, 1 + 6 + 4, padding);
        dbf += ForeignField("NAME", 'C', 6, 2) + ForeignField("N", 'N', 4, 0) + '\r' +
               std::string(padding, '\0');
        dbf += std::string(" abcdef  42") + " xyz      7" + '\x1A';
        WriteBytes(dir / "t.dbf", dbf);
        for (const char* writer : OtherWriters) {
            if (!OtherWriterAvailable(writer)) continue;
            std::string theirs;
            EXPECT_EQ(OtherWriterReads(writer, dir / "t.dbf", {"NAME", "N"}, theirs), 0) << writer << theirs;
            EXPECT_EQ(theirs, "abcdef|42\nxyz|7\n") << writer;
        }
        auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
        EXPECT_EQ(t->Field(0).Length, 6);
        EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:abcdef|42", "2:xyz|7"}));
    }
}

// A header whose field list fills it to its last byte leaves no place for
// the list's end mark: the table is refused as damaged, never read past its
// header.
TEST(DbfForeign, AFieldListThatFillsItsHeaderWithoutItsEndMarkIsRefused) {
    TTempFolder dir;
    std::string dbf = ForeignHeader(0x03, 1, 1, 1 + 4);
    dbf[8] = char(uint8_t(dbf[8]) - 1);  // the header ends right after the field
    dbf += ForeignField("NAME", 'C', 4, 0) + " abcd\x1A";
    WriteBytes(dir / "t.dbf", dbf);
    try {
        TDbfTable::Open(dir / "t", dbfReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), dbeDamaged);
        EXPECT_NE(e.Message().find("la lista de campos no tiene marca de fin"), std::string::npos)
            << e.Message();
    }
}

// Bytes another writer keeps in the header's reserved place that hold one
// half of our mark are no mark: the table is that writer's, and opens.
TEST(DbfForeign, HalfOurMarkIsNoMark) {
    for (const size_t at : {size_t(24), size_t(25)}) {
        SCOPED_TRACE(at);
        TTempFolder dir;
        std::string dbf = ForeignHeader(0x03, 1, 1, 1 + 4);
        dbf[at] = at == 24 ? 'Z' : '4';
        dbf += ForeignField("NAME", 'C', 4, 0) + "\r abcd\x1A";
        WriteBytes(dir / "half.dbf", dbf);
        EXPECT_FALSE(TDbfTable::MeasureEnd(dir / "half").Rewritten);
        auto t = TDbfTable::Open(dir / "half", dbfReadOnly);
        TDbfCursor c(t);
        ASSERT_TRUE(c.First());
        EXPECT_EQ(t->GetText(c.Record(), 0), "abcd");
    }
}

// Another writer's table whose record length is not the sum of its fields'
// widths (its deletion flag counted), longer or shorter, with a count the
// file holds, is damaged: its rows would be read out of place.
TEST(DbfForeign, ARecordLengthOtherThanItsFieldsWidthsIsRefused) {
    for (const size_t length : {size_t(6), size_t(4)}) {
        SCOPED_TRACE(length);
        TTempFolder dir;
        std::string dbf = ForeignHeader(0x03, 2, 1, length) + ForeignField("NAME", 'C', 4, 0) + "\r";
        dbf += std::string(2 * length, ' ') + "\x1A";
        WriteBytes(dir / "wrong.dbf", dbf);
        EXPECT_EQ(Code(Outcome([&] { TDbfTable::Open(dir / "wrong", dbfReadOnly); })),
                  std::to_string(dbeDamaged));
    }
}

// A dBase IV table of another writer whose memo file takes blocks of 1024
// bytes (a block size that program may set) reads its notes: only a memo
// file of ours keeps blocks of 512.
TEST(DbfForeign, AMemoFileOfLargerBlocksIsRead) {
    TTempFolder dir;
    std::string dbf = ForeignHeader(0x8B, 1, 2, 1 + 4 + 10);
    dbf += ForeignField("NAME", 'C', 4, 0) + ForeignField("NOTE", 'M', 10, 0) + "\r";
    dbf += " abcd         1\x1A";
    WriteBytes(dir / "big.dbf", dbf);
    std::string dbt(1024, '\0');
    dbt[0] = 2;
    dbt[21] = 4;  // 1024-byte blocks
    dbt += std::string("\xFF\xFF\x08\x00\x0D\x00\x00\x00", 8) + "hello";
    dbt.resize(2048, '\0');
    WriteBytes(dir / "big.dbt", dbt);
    auto t = TDbfTable::Open(dir / "big", dbfReadOnly);
    TDbfCursor c(t);
    ASSERT_TRUE(c.First());
    EXPECT_EQ(t->GetText(c.Record(), 1), "hello");
}

// Another writer's index is left as it is until the table is written to.
TEST(DbfForeign, AnotherWritersIndexIsOnlyRewrittenAfterAWrite) {
    TTempFolder dir;
    TDbfTable::Create(dir / "x", {{"N", 'N', 6, 0}}, {{"N", "N", true}});
    for (int i = 1; i <= 3; ++i) AppendRow(*TDbfTable::Open(dir / "x"), {{"N", std::to_string(i)}});
    std::string dbf = ReadBytes(dir / "x.dbf");
    dbf[24] = dbf[25] = 0;  // without our mark the files are another writer's
    WriteBytes(dir / "x.dbf", dbf);
    const std::string index = ReadBytes(dir / "x.mdx");
    {
        auto t = TDbfTable::Open(dir / "x");
        TDbfCursor c(t);
        c.SetOrder(0);
        EXPECT_EQ(Walk(c), (std::vector<uint32_t>{3, 2, 1}));
    }
    EXPECT_EQ(ReadBytes(dir / "x.mdx"), index);
    {
        auto t = TDbfTable::Open(dir / "x");
        AppendRow(*t, {{"N", "9"}});
    }
    EXPECT_NE(ReadBytes(dir / "x.mdx"), index);
    EXPECT_EQ(TDbfTable::Open(dir / "x")->CheckTags(), std::vector<AnsiString>{});
}

// A table damaged only at its end loses no row: cut short, or with a
// header that counts more or fewer records than its file holds, or with a
// part of a record after its last one. Its rows are the records its header
// counts: the engine opens a table that holds more whole records than it
// counts with those it counts (the others are no rows: another program
// removed them by lowering the count), and refuses one whose count goes
// past its end; the mending keeps every row the file holds whole, cuts
// what lies past them and writes the end mark, with the header as it was
// but for the count of those rows and today's date, after which the table
// opens, takes rows and keeps its tags whole.
TEST(DbfDamagedEnd, EveryRowTheFileHoldsIsKeptAndTheFileEndsRight) {
    const TSchoolTable& alum = SchoolTables()[6];
    TTempFolder dir;
    TManualClock clock(EncodeDate(2031, 7, 9) + 0.5);
    TClockScope scope(clock);
    TDbfTable::Create(dir / "alum", alum.Fields, alum.Indexes);
    {
        auto t = TDbfTable::Open(dir / "alum");
        // Some 290 KB of records: the mending copies them in more than one run.
        for (int r = 1; r <= 1500; ++r)
            AppendRow(
                *t, {{"N", std::to_string(r)}, {"NOMBRE", "Alumno " + std::to_string(r)}, {"TNC", "DESO4"}});
    }
    const std::string written = ReadBytes(dir / "alum.dbf");
    const size_t header = TableHeaderLength(written);
    const size_t length = TableRecordLength(written);
    ASSERT_EQ(written.size(), header + 1500 * length + 1);
    ASSERT_GT(written.size(), size_t(280) << 10);
    auto counting = [&](uint32_t Count) {
        std::string bytes = written;
        for (int i = 0; i < 4; ++i) bytes[4 + size_t(i)] = char(Count >> (8 * i));
        return bytes;
    };
    struct TCase {
        const char* What;
        std::string Bytes;
        uint32_t Counted, Held;
        bool Whole;
        bool Opens;     // before mending, with the rows the header counts
        uint32_t Rows;  // the rows: those the header counts that the file holds whole
    };
    const TCase cases[] = {
        {"as written", written, 1500, 1500, true, true, 1500},
        {"without its end mark", written.substr(0, written.size() - 1), 1500, 1500, true, true, 1500},
        {"700 bytes cut off", written.substr(0, written.size() - 700), 1500, 1496, false, false, 1496},
        {"cut inside its first record", written.substr(0, header + length / 2), 1500, 0, false, false, 0},
        {"a count 10 above", counting(1510), 1510, 1500, true, false, 1500},
        // Another program half way through its append: its count written,
        // its row not yet.
        {"a count 1 above", counting(1501), 1501, 1500, true, false, 1500},
        // Five whole records past the count: no rows (another program
        // removed them by lowering the count).
        {"a count 5 below", counting(1495), 1495, 1500, true, true, 1495},
        {"a part of a record after the last",
         written.substr(0, written.size() - 1) + " " + std::string(length / 2, 'x'), 1500, 1500, false, true,
         1500},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        WriteBytes(dir / "alum.dbf", c.Bytes);
        const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "alum");
        EXPECT_EQ(end.Fields.size(), alum.Fields.size());
        EXPECT_EQ(end.Counted, c.Counted);
        EXPECT_EQ(end.Held, c.Held);
        EXPECT_EQ(end.Whole, c.Whole);
        try {
            EXPECT_EQ(TDbfTable::Open(dir / "alum", dbfReadOnly)->PhysicalCount(), c.Rows);
            EXPECT_TRUE(c.Opens);
        } catch (const EDBEngineError& e) {
            EXPECT_FALSE(c.Opens) << e.Message();
            EXPECT_EQ(e.ErrorCode(), dbeDamaged);
        }
        std::string aside;  // where the file as it was goes
        const std::optional<uint32_t> kept =
            TDbfTable::RepairEnd(dir / "alum", [&](const std::string& Former) {
                aside = Former + ".bak";
                std::filesystem::rename(Former, aside);
            });
        const std::string mended = ReadBytes(dir / "alum.dbf");
        if (!end.Damaged()) {
            EXPECT_FALSE(kept);
            EXPECT_EQ(aside, "");
            EXPECT_EQ(mended, c.Bytes);  // nothing to mend: not a byte changes
            continue;
        }
        EXPECT_EQ(kept, std::optional<uint32_t>(c.Rows));
        EXPECT_TRUE(ReadBytes(aside) == c.Bytes) << "the file as it was, aside";
        std::filesystem::remove(aside);
        ASSERT_EQ(mended.size(), header + c.Rows * length + 1);
        std::string dated = c.Bytes.substr(0, header);
        dated.replace(1, 7, std::string{char(131), 7, 9, char(c.Rows), char(c.Rows >> 8), 0, 0});
        EXPECT_TRUE(mended.substr(0, header) == dated) << "the header, dated 9 July 2031";
        EXPECT_EQ(mended.back(), '\x1A');
        EXPECT_EQ(mended.substr(header, c.Rows * length), written.substr(header, c.Rows * length));
        EXPECT_FALSE(TDbfTable::MeasureEnd(dir / "alum").Damaged());
        auto t = TDbfTable::Open(dir / "alum");
        ASSERT_EQ(t->PhysicalCount(), c.Rows);
        AppendRow(*t, {{"N", "9999"}, {"NOMBRE", "Nuevo"}});
        t->Flush();
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
        if (PythonWith("dbfread").empty()) continue;
        std::string theirs;
        ASSERT_EQ(ReadOutside("dbfread", {t.get()}, theirs), 0);
        EXPECT_EQ(theirs, OutsideView(*t, t->FileName()));
    }
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
}

// cp copying a table of twelve students into the folder stalls after the
// header and the first two rows: as long as the stall lasts, the table
// looks cut short (its count past the end of its file). A mending then
// writes the two rows into a new file that takes the table's name, and
// moves the file the copy is writing aside whole: the copy's later writes,
// through the file it holds open, land there, never past the mended
// table's count. The table stays whole with its two rows, and the copy
// aside gets all twelve, as python3-dbf reads both. Where another program
// puts a table in the name while the file is aside, that table stays, and
// the mending, which leaves nothing of its own, says so.
TEST(DbfDamagedEnd, AMendingNeverWritesIntoTheFileAnotherProgramIsWriting) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTempFolder source;
    MakeStudents(source / "alum", 12);
    const std::string whole = ReadBytes(source / "alum.dbf");
    const size_t header = TableHeaderLength(whole);
    const size_t length = TableRecordLength(whole);
    auto read = [](const std::string& Dbf) {
        std::string rows;
        EXPECT_EQ(OtherWriterReads("python3-dbf", Dbf, {"EXPED"}, rows), 0) << rows;
        return rows;
    };
    std::string twelve;
    for (int r = 1; r <= 12; ++r) twelve += "E" + std::to_string(1000 + r) + "\n";
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "a table put in the name meanwhile" : "the name free");
        TTempFolder dir;
        // cp: the file made empty, then written from its start through one descriptor.
        auto copy = TDbfFileSystem::Native().Create(dir / "alum.dbf");
        copy->Write(0, whole.data(), header + 2 * length);
        std::string aside;

        const std::string outcome = Outcome([&] {
            const std::optional<uint32_t> kept =
                TDbfTable::RepairEnd(dir / "alum", [&](const std::string& Former) {
                    aside = Former + ".bak";
                    std::filesystem::rename(Former, aside);
                    if (taken) WriteBytes(dir / "alum.dbf", whole);
                });
            EXPECT_EQ(kept, std::optional<uint32_t>(2));
        });
        copy->Write(header + 2 * length, whole.data() + header + 2 * length,
                    whole.size() - header - 2 * length);
        copy.reset();

        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"alum.dbf", "alum.dbf.bak"}));
        EXPECT_TRUE(ReadBytes(aside) == whole) << "the copy, aside, whole";
        std::filesystem::copy_file(aside, dir / "copia.dbf");
        EXPECT_EQ(read(dir / "copia.dbf"), twelve);
        if (taken) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeTableExists)) << outcome;
            EXPECT_TRUE(ReadBytes(dir / "alum.dbf") == whole) << "the table put in the name, as it was";
            continue;
        }
        EXPECT_EQ(outcome, "ok");
        const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "alum");
        EXPECT_FALSE(end.Damaged()) << end.Counted << " counted, " << end.Held << " held";
        EXPECT_EQ(end.Counted, 2u);
        EXPECT_EQ(read(dir / "alum.dbf"), "E1001\nE1002\n");
        EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")).size(), 2u);
    }
}

namespace {

// The table Path of one number field, holding the rows 1 to 5.
void FiveRows(const std::string& Path) {
    TDbfTable::Create(Path, {{"N", 'N', 4, 0}}, {});
    auto t = TDbfTable::Open(Path);
    for (int n = 1; n <= 5; ++n) AppendRow(*t, {{"N", std::to_string(n)}});
}

}  // namespace

// A program that takes no lock packs a table: it lowers the count first,
// and while the engine waits to look again at the file whose records go
// past that count, it writes the rows that stay in place with the bytes
// they had. The file's bytes are then as the look before found them, its
// time is not: that is no settled file. The engine looks again and
// measures the table as the pack leaves it, never its half-written end as
// damage for the opening to mend.
TEST(DbfDamagedEnd, APackRewritingRowsInPlaceDuringTheWaitIsNoSettledEnd) {
    TTempFolder dir;
    FiveRows(dir / "t");
    const std::string dbf = dir / "t.dbf";
    std::string bytes = ReadBytes(dbf);
    const size_t header = TableHeaderLength(bytes);
    const size_t length = TableRecordLength(bytes);
    bytes[4] = 3;  // the pack's count: three rows, the five records still there
    WriteBytes(dbf, bytes);
    // A time an hour back: any write moves it.
    std::filesystem::last_write_time(dbf, std::filesystem::last_write_time(dbf) - std::chrono::hours(1));
    TInterposedFs fs;
    int waits = 0;
    std::function<void()> pack = [&] {
        if (++waits == 1) {
            std::fstream file(dbf, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(std::streamoff(header));
            file.write(bytes.data() + header, std::streamsize(length));  // row 1 as it was
            fs.DuringPause = pack;
            return;
        }
        WriteBytes(dbf, bytes.substr(0, header + 3 * length) + "\x1A");  // the pack's end
    };
    fs.DuringPause = pack;
    const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "t", &fs);
    EXPECT_EQ(waits, 2) << "the waits the engine took";
    EXPECT_FALSE(end.Damaged());
    EXPECT_EQ(end.Counted, 3u);
    EXPECT_EQ(end.Held, 3u);
}

// A program writing a table's rows in pieces, each landing while the
// engine waits to look again, the last during its last wait: every look
// but the last finds the end damaged and changed since the look before,
// and the engine waits for that program through all its waits, measuring
// the table as that program leaves it, never calling it busy.
TEST(DbfDamagedEnd, ARowsWriteEndingInTheLastWaitIsWaitedFor) {
    TTempFolder dir;
    FiveRows(dir / "t");
    const std::string dbf = dir / "t.dbf", whole = ReadBytes(dbf);
    const size_t header = TableHeaderLength(whole);
    const size_t length = TableRecordLength(whole);
    // The header counts five rows; the file holds two of them, then three, four, and all five.
    WriteBytes(dbf, whole.substr(0, header + 2 * length));
    TInterposedFs fs;
    size_t waits = 0;
    std::function<void()> writes = [&] {
        ++waits;
        if (waits < std::size(DbfParts::SettlePauses)) {
            WriteBytes(dbf, whole.substr(0, header + (2 + waits) * length));
            fs.DuringPause = writes;
        } else {
            WriteBytes(dbf, whole);
        }
    };
    fs.DuringPause = writes;
    const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "t", &fs);
    EXPECT_EQ(waits, std::size(DbfParts::SettlePauses)) << "the waits the engine took";
    EXPECT_FALSE(end.Damaged());
    EXPECT_EQ(end.Held, 5u);
}

// A program writing a table's rows on a file system whose clock keeps the
// file's time through a write: during the first wait it rewrites a row it
// already wrote, leaving the size, the header and the time as they were;
// during the second it writes the rest. Only the bytes tell the first wait's
// write: the engine looks again and measures the table as that program
// leaves it, never the half-written end as the table's.
TEST(DbfDamagedEnd, ARowRewrittenUnderAStillTimeIsNoSettledEnd) {
    TTempFolder dir;
    FiveRows(dir / "t");
    const std::string dbf = dir / "t.dbf", whole = ReadBytes(dbf);
    const size_t header = TableHeaderLength(whole);
    const size_t length = TableRecordLength(whole);
    // The header counts five rows; the file holds two of them and part of a third.
    std::string partial = whole.substr(0, header + 2 * length + length / 2);
    WriteBytes(dbf, partial);
    const auto time = std::filesystem::last_write_time(dbf);
    TInterposedFs fs;
    int waits = 0;
    std::function<void()> writes = [&] {
        if (++waits == 1) {
            partial[header + length - 1] = '9';  // row 1 written again, otherwise
            WriteBytes(dbf, partial);
            std::filesystem::last_write_time(dbf, time);
            fs.DuringPause = writes;
            return;
        }
        WriteBytes(dbf, whole);
    };
    fs.DuringPause = writes;
    const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "t", &fs);
    EXPECT_EQ(waits, 2) << "the waits the engine took";
    EXPECT_FALSE(end.Damaged()) << end.Counted << " counted, " << end.Held << " held";
    EXPECT_EQ(end.Held, 5u);
}
