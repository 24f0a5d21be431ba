// Where new memos go in a memo file (.dbt) whatever its header says, and a
// memo whose block number no pointer can hold: refused, naming the table,
// with nothing written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "DbTestSupport.h"
#include "tests/db/DatasetFixture.h"
#include "tests/support/OutsideTools.h"

namespace {

uint32_t Pointer(const std::string& Dbt) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(Dbt[size_t(i)]);
    return v;
}

void SetPointer(const std::string& Path, uint32_t Value) {
    std::string dbt = ReadBytes(Path);
    for (int i = 0; i < 4; ++i) dbt[size_t(i)] = char(Value >> (8 * i));
    WriteBytes(Path, dbt);
}

uint64_t SizeOf(const std::string& Path) { return std::filesystem::file_size(Path); }

// The first and the last block of a file: all of a memo file that a refused
// write could have touched, where the file is too big to compare whole.
std::string Ends(const std::string& Path) {
    std::string ends(1024, '\0');
    FILE* f = std::fopen(Path.c_str(), "rb");
    if (!f) return "";
    size_t got = std::fread(ends.data(), 1, 512, f);
    std::fseek(f, -512, SEEK_END);
    got += std::fread(ends.data() + 512, 1, 512, f);
    std::fclose(f);
    return got == 1024 ? ends : "";
}

// Grows a file to Size bytes without writing them (a sparse file); false
// where the file system cannot.
bool Grow(const std::string& Path, uint64_t Size) {
    std::error_code ec;
    std::filesystem::resize_file(Path, Size, ec);
    return !ec;
}

const std::string Long(600, 'm');
const std::string Longer(700, 'x');

}  // namespace

// A pointer to the next free block past the file's end (a damaged header:
// FF FF FF FF once sent the memo 2 TiB away, in a sparse file, and wrapped
// the pointer to 0), at block 0 or lagging behind the end: the memo goes at
// the end of the file all the same, the pointer is put right, and every memo
// reads back, in our tables and in other writers', in a batch or not.
TEST(DbfMemoFile, NewMemosGoAtTheFilesEndWhateverTheHeaderSays) {
    const uint32_t pointers[] = {0xFFFFFFFFu, 0x80000000u, 0x00800000u, 5, 4, 0, 1};
    for (bool ours : {true, false})
        for (bool held : {false, true})
            for (uint32_t pointer : pointers) {
                SCOPED_TRACE((ours ? "ours, " : "foreign, ") + std::string(held ? "held, " : "") +
                             "pointer " + std::to_string(pointer));
                TTempFolder dir;
                TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
                {
                    auto t = TDbfTable::Open(dir / "t");
                    AppendRow(*t, {{"N", "1"}, {"NOTE", "first"}});
                    AppendRow(*t, {{"N", "2"}, {"NOTE", Long}});
                }
                if (!ours) {
                    std::string dbf = ReadBytes(dir / "t.dbf");
                    dbf[24] = dbf[25] = 0;  // without our mark the files are another writer's
                    WriteBytes(dir / "t.dbf", dbf);
                }
                const uint64_t before = SizeOf(dir / "t.dbt");
                ASSERT_EQ(before, 4u * 512);  // the header, one block and two
                SetPointer(dir / "t.dbt", pointer);
                {
                    auto t = TDbfTable::Open(dir / "t");
                    if (held) t->BeginHold(true);
                    AppendRow(*t, {{"N", "3"}, {"NOTE", "third"}});
                    AppendRow(*t, {{"N", "4"}, {"NOTE", Longer}});
                    if (held) t->EndHold();
                }
                // The size first: a memo sent past the end leaves a file of terabytes.
                ASSERT_EQ(SizeOf(dir / "t.dbt"), before + 3 * 512);
                EXPECT_EQ(Pointer(ReadBytes(dir / "t.dbt")), before / 512 + 3);
                auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
                EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|first", "2:2|" + Long, "3:3|third",
                                                                  "4:4|" + Longer}));
            }
}

// Block numbers at the limits: a field of one digit points at blocks 1 to 9,
// and the memo file's header holds a 32-bit pointer to the block past the
// last memo. The memo that would pass either is refused naming the table,
// and neither file changes; the one before it is written.
TEST(DbfMemoFile, AMemoPastTheLastBlockAPointerHoldsIsRefusedAndNothingIsWritten) {
    auto refused = [](TDbfTable& T, const std::string& Field) {
        try {
            AppendRow(T, {{"N", "9"}, {"NOTE", "one too many"}});
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeValueRange);
            EXPECT_NE(e.Message().find("La tabla t no admite m\xE1s memos en el campo " + Field),
                      std::string::npos)
                << e.Message();
            return true;
        }
        return false;
    };

    // A table of another writer whose memo field has one digit.
    const auto oneDigit = [](const TTempFolder& dir) {
        WriteBytes(dir / "t.dbf", ForeignHeader(0x83, 0, 2, 1 + 4 + 1) + ForeignField("N", 'N', 4, 0) +
                                      ForeignField("NOTE", 'M', 1, 0) + "\r\x1A");
        std::string dbt(512, '\0');
        dbt[0] = 1;
        WriteBytes(dir / "t.dbt", dbt);
    };
    {
        TTempFolder dir;
        oneDigit(dir);
        auto t = TDbfTable::Open(dir / "t");
        for (int i = 1; i <= 9; ++i)
            AppendRow(*t, {{"N", std::to_string(i)}, {"NOTE", "memo " + std::to_string(i)}});
        const std::string dbfBefore = ReadBytes(dir / "t.dbf"), dbtBefore = ReadBytes(dir / "t.dbt");
        EXPECT_EQ(dbtBefore.size(), 10u * 512);
        EXPECT_TRUE(refused(*t, "NOTE"));
        EXPECT_EQ(ReadBytes(dir / "t.dbt"), dbtBefore);
        EXPECT_EQ(ReadBytes(dir / "t.dbf"), dbfBefore);
        EXPECT_EQ(t->PhysicalCount(), 9u);
        EXPECT_EQ(Snapshot(*t).back(), "9:9|memo 9");
    }
    // In a batch each memo waits under a number counted down from the
    // largest the field holds (9, 8, ...) until the batch's end places it:
    // one whose number the memo file's blocks reach (the fifth, with four
    // memos there) is refused, and the batch writes the others.
    {
        TTempFolder dir;
        oneDigit(dir);
        auto t = TDbfTable::Open(dir / "t");
        for (int i = 1; i <= 4; ++i)
            AppendRow(*t, {{"N", std::to_string(i)}, {"NOTE", "memo " + std::to_string(i)}});
        t->BeginHold(true);
        for (int i = 5; i <= 8; ++i)
            AppendRow(*t, {{"N", std::to_string(i)}, {"NOTE", "memo " + std::to_string(i)}});
        EXPECT_TRUE(refused(*t, "NOTE"));
        t->EndHold();
        t.reset();
        t = TDbfTable::Open(dir / "t", dbfReadOnly);
        EXPECT_EQ(t->PhysicalCount(), 8u);
        EXPECT_EQ(Snapshot(*t).back(), "8:8|memo 8");
        EXPECT_EQ(SizeOf(dir / "t.dbt"), 9u * 512);
    }

    // Our table's memo file grown, sparse, to two blocks short of the
    // pointer's end: one more memo fits (the pointer after it is FFFFFFFF).
    {
        TTempFolder dir;
        TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
        if (!Grow(dir / "t.dbt", uint64_t(0xFFFFFFFEu) * 512))
            GTEST_SKIP() << "the file system keeps no sparse file of 2 TiB";
        auto t = TDbfTable::Open(dir / "t");
        AppendRow(*t, {{"N", "1"}, {"NOTE", "the last block"}});
        EXPECT_EQ(SizeOf(dir / "t.dbt"), uint64_t(0xFFFFFFFFu) * 512);
        EXPECT_EQ(Pointer(Ends(dir / "t.dbt")), 0xFFFFFFFFu);
        const std::string dbfBefore = ReadBytes(dir / "t.dbf"), dbtEnds = Ends(dir / "t.dbt");
        EXPECT_TRUE(refused(*t, "NOTE"));
        EXPECT_EQ(SizeOf(dir / "t.dbt"), uint64_t(0xFFFFFFFFu) * 512);
        EXPECT_EQ(Ends(dir / "t.dbt"), dbtEnds);
        EXPECT_EQ(ReadBytes(dir / "t.dbf"), dbfBefore);
        EXPECT_EQ(Snapshot(*t), std::vector<std::string>{"1:1|the last block"});
    }
}

namespace {

// A table of two rows with memos, as another dBase program makes it: its
// own memo file, the memos unpadded at its end. Given the table's path
// without its extension.
const char* const PythonMakes = R"(import sys, dbf
t = dbf.Table(sys.argv[1], "n N(4,0); note M", codepage="cp1252", dbf_type="db3")
t.open(dbf.READ_WRITE)
t.append({"n": 1, "note": "hola"})
t.append({"n": 2, "note": "x" * 700})
t.close()
)";
const char* const PerlMakes = R"(use XBase;
my $t = XBase->create(name => $ARGV[0], field_names => ["N", "NOTE"], field_types => ["N", "M"],
    field_lengths => [4, 10], field_decimals => [0, 0]) or die XBase->errstr;
$t->set_record(0, 1, "hola") or die $t->errstr;
$t->set_record(1, 2, "x" x 700) or die $t->errstr;
$t->close or die $t->errstr;
)";
// The rows as that program reads them: "N|memo", one a line.
const char* const PythonReads = R"(import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    if not dbf.is_deleted(r):
        print("%d|%s" % (r.n, r.note))
t.close()
)";
const char* const PerlReads = R"(use XBase;
my $t = new XBase $ARGV[0] or die XBase->errstr;
for my $r (0 .. $t->last_record) {
    my ($deleted, $n, $note) = $t->get_record($r);
    print "$n|$note\n" unless $deleted;
}
)";

int RunScript(const std::string& Writer, const char* Python, const char* Perl, const std::string& Path,
              std::string& Output) {
    const std::string command = Writer == "python3-dbf" ? PythonWith("dbf") + " -c " + ShellWord(Python)
                                                        : "perl -e " + ShellWord(Perl);
    return RunCommand("(" + command + " " + ShellWord(Path) + " 2>&1)", Output);
}

}  // namespace

// The same on a memo file another dBase program wrote: with FF FF FF FF in
// its header, rows appended with memos keep every memo, for us and for that
// program, which then appends after them.
TEST(DbfMemoFile, AnotherWritersMemoFileWithABadHeaderKeepsEveryMemo) {
    for (const std::string writer : OtherWriters) {
        SCOPED_TRACE(writer);
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        TTempFolder dir;
        std::string said;
        ASSERT_EQ(RunScript(writer, PythonMakes, PerlMakes, dir / "t", said), 0) << said;
        const uint64_t before = SizeOf(dir / "t.dbt");
        ASSERT_GT(before, 512u);
        SetPointer(dir / "t.dbt", 0xFFFFFFFFu);
        {
            auto t = TDbfTable::Open(dir / "t");
            AppendRow(*t, {{"N", "3"}, {"NOTE", "tercera"}});
            AppendRow(*t, {{"N", "4"}, {"NOTE", Long}});
        }
        ASSERT_EQ(SizeOf(dir / "t.dbt"), ((before + 511) / 512 + 3) * 512);
        EXPECT_EQ(Pointer(ReadBytes(dir / "t.dbt")), (before + 511) / 512 + 3);
        ASSERT_EQ(OtherWriterWrites(writer, dir / "t.dbf", {"append:N=5,NOTE=quinta"}, said), 0) << said;

        const std::string expected = "1|hola\n2|" + Longer + "\n3|tercera\n4|" + Long + "\n5|quinta\n";
        ASSERT_EQ(RunScript(writer, PythonReads, PerlReads, dir / "t.dbf", said), 0) << said;
        EXPECT_EQ(said, expected);
        auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
        EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|hola", "2:2|" + Longer, "3:3|tercera",
                                                          "4:4|" + Long, "5:5|quinta"}));
    }
}

// A memo file another dBase program wrote anew carries no table mark of
// ours (bytes 24 to 27 of its header, which other programs leave zero): it
// is still the table's own, whose notes are read and which takes new ones.
TEST(DbfMemoFile, AMemoFileWithoutOurTableMarkIsTheTablesOwn) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
    AppendRow(*TDbfTable::Open(dir / "t"), {{"N", "1"}, {"NOTE", "hola"}});
    std::string dbt = ReadBytes(dir / "t.dbt");
    ASSERT_NE(dbt.substr(24, 4), std::string(4, '\0'));  // ours carries the table's mark
    dbt.replace(24, 4, std::string(4, '\0'));
    WriteBytes(dir / "t.dbt", dbt);
    auto t = TDbfTable::Open(dir / "t");
    AppendRow(*t, {{"N", "2"}, {"NOTE", Long}});
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|hola", "2:2|" + Long}));
}

namespace {

// Another dBase program's table of one row whose note, Text, is in block 1
// of its memo file, blocks of Used bytes, in the older layout (Version
// 0x83) or dBase IV's (0x8B); the memo file's header holds HeaderSays in
// its bytes 20 and 21, where dBase IV keeps its block size. A dBase IV
// block's head gives Length (by default that of the head and the text).
// Unpadded, the file ends with the note.
void WriteForeignNote(const std::string& Base, uint8_t Version, uint16_t HeaderSays, uint32_t Used,
                      const std::string& Text = "hola", int64_t Length = -1, bool Padded = true) {
    const std::string dbf = ForeignHeader(Version, 1, 1, 1 + 10) + ForeignField("NOTE", 'M', 10, 0) + "\r" +
                            "          1" + "\x1A";
    WriteBytes(Base + ".dbf", dbf);
    std::string dbt(Used, '\0');
    dbt[0] = 2;
    dbt[20] = char(HeaderSays & 0xFF);
    dbt[21] = char(HeaderSays >> 8);
    if (Version == 0x8B) {
        const uint32_t length = Length < 0 ? uint32_t(8 + Text.size()) : uint32_t(Length);
        dbt += std::string("\xFF\xFF\x08\x00", 4);
        for (int i = 0; i < 4; ++i) dbt += char(length >> (8 * i));
        dbt += Text;
    } else {
        dbt += Text + "\x1A\x1A";
    }
    if (Padded) dbt.resize((dbt.size() + Used - 1) / Used * Used, '\0');
    WriteBytes(Base + ".dbt", dbt);
}

}  // namespace

// The older memo layout has 512-byte blocks whatever its header's bytes 20
// and 21 hold (a writer's leftovers); dBase IV's takes the block size they
// give, 512 when they say none, and a memo file whose size there is no
// number of 512-byte sectors, or over 32768, is damaged: the table is
// refused, never read with its notes taken from the wrong places.
TEST(DbfMemoFile, TheBlockSizeIsTheHeadersOnlyInTheLayoutThatHasOne) {
    struct TCase {
        const char* Name;
        uint8_t Version;
        uint16_t HeaderSays;
        uint32_t Used;
        bool Damaged;
    };
    const TCase cases[] = {
        {"older layout, 1024 in its header", 0x83, 1024, 512, false},
        {"older layout, 300 in its header", 0x83, 300, 512, false},
        {"dBase IV, 1024", 0x8B, 1024, 1024, false},
        {"dBase IV, 32768", 0x8B, 32768, 32768, false},
        {"dBase IV, none", 0x8B, 0, 512, false},
        {"dBase IV, 256", 0x8B, 256, 512, true},
        {"dBase IV, 513", 0x8B, 513, 512, true},
        {"dBase IV, 33280", 0x8B, 33280, 512, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder dir;
        WriteForeignNote(dir / "t", c.Version, c.HeaderSays, c.Used);
        std::vector<std::string> rows;
        const std::string outcome =
            Outcome([&] { rows = Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)); });
        if (c.Damaged) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
            EXPECT_NE(outcome.find("el tama\xF1o de bloque de los memos no es v\xE1lido"), std::string::npos)
                << outcome;
        } else {
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(rows, std::vector<std::string>{"1:hola"});
        }
    }
}

// A dBase IV memo block whose length says less than its own 8-byte head is
// damaged: its note is refused when read, naming its block; a head of 8
// bytes alone is an empty note.
TEST(DbfMemoFile, ALevel4BlockShorterThanItsHeadIsDamaged) {
    for (const uint8_t length : {0, 4, 7, 8, 12}) {
        SCOPED_TRACE(int(length));
        TTempFolder dir;
        WriteForeignNote(dir / "t", 0x8B, 512, 512, "hola", length);
        std::vector<std::string> rows;
        const std::string outcome =
            Outcome([&] { rows = Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)); });
        if (length < 8) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
            EXPECT_NE(outcome.find("la longitud del bloque de memo 1 no es v\xE1lida"), std::string::npos)
                << outcome;
        } else {
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(rows, std::vector<std::string>{length == 8 ? "1:" : "1:hola"});
        }
    }
}

namespace {

// The operating system's files, where another program cuts the memo file
// to CutTo bytes right after we take its size, once a note's first block
// has been read: the rest of the note, which the size said was there, is no
// longer in the file when we read it.
class TMemoCutWhileReadFs : public TNativeFsLayer {
public:
    explicit TMemoCutWhileReadFs(uint64_t CutTo) : FCutTo(CutTo) {}
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        auto inner = TNativeFsLayer::Open(Path, Writable);
        if (std::filesystem::path(Path).extension() != ".dbt") return inner;
        return std::make_unique<TFile>(std::move(inner), FCutTo);
    }

private:
    class TFile : public TForwardingFile {
    public:
        TFile(std::unique_ptr<TDbfFile> Inner, uint64_t CutTo)
            : TForwardingFile(std::move(Inner)), FCutTo(CutTo) {}
        size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
            FNoteRead = FNoteRead || Offset >= 512;
            return TForwardingFile::Read(Offset, Buffer, Count);
        }
        uint64_t Size() override {
            const uint64_t size = TForwardingFile::Size();
            if (FNoteRead && !FCut) {
                FCut = true;
                std::filesystem::resize_file(Path(), FCutTo);
            }
            return size;
        }

    private:
        uint64_t FCutTo;
        bool FNoteRead = false, FCut = false;
    };
    uint64_t FCutTo;
};

}  // namespace

// A dBase IV note longer than its first read whose memo file another
// program cuts while we read it: the note is damaged, naming its block,
// never shown with its missing end read as NULs.
TEST(DbfMemoFile, ALevel4NoteCutWhileItIsReadIsDamaged) {
    TTempFolder dir;
    const std::string text(700, 'n');
    WriteForeignNote(dir / "t", 0x8B, 512, 512, text);
    TMemoCutWhileReadFs fs(512 + 8 + 600);
    std::vector<std::string> rows;
    const std::string outcome =
        Outcome([&] { rows = Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly, &fs)); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
    EXPECT_NE(outcome.find("el bloque de memo 1 est\xE1 cortado"), std::string::npos) << outcome;
    EXPECT_TRUE(rows.empty());
}

// A dBase IV table of another program with no rows and no memo file yet:
// the memo file made for its first note says in its header the 512-byte
// blocks it is written in, and the note, in a dBase IV block, reads back.
TEST(DbfMemoFile, TheMemoFileMadeForADBaseIVTableSaysItsBlockSize) {
    TTempFolder dir;
    WriteForeignNote(dir / "t", 0x8B, 512, 512);
    std::string dbf = ReadBytes(dir / "t.dbf");
    dbf[4] = 0;  // no records
    WriteBytes(dir / "t.dbf", dbf.substr(0, 32 + 32 + 1) + "\x1A");
    std::filesystem::remove(dir / "t.dbt");
    AppendRow(*TDbfTable::Open(dir / "t"), {{"NOTE", Long}});
    const std::string dbt = ReadBytes(dir / "t.dbt");
    ASSERT_EQ(dbt.size(), 3 * 512u);
    EXPECT_EQ(dbt.substr(20, 2), std::string("\x00\x02", 2));
    EXPECT_EQ(dbt.substr(512, 4), std::string("\xFF\xFF\x08\x00", 4));
    EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)), std::vector<std::string>{"1:" + Long});
}

// Another program's table whose memo file is missing never takes a memo
// file of no table beside it (which carries no table mark, as no other
// program's does): it is damaged, and the other file is left alone.
TEST(DbfMemoFile, AnotherWritersTableWithoutItsMemoFileTakesNoOrphanOne) {
    TTempFolder dir;
    WriteForeignNote(dir / "t", 0x83, 0, 512);
    std::filesystem::rename(dir / "t.dbt", dir / "other.dbt");
    const std::string other = ReadBytes(dir / "other.dbt");
    const std::string outcome = Outcome([&] { Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
    EXPECT_NE(outcome.find("falta su fichero de memos"), std::string::npos) << outcome;
    EXPECT_TRUE(ReadBytes(dir / "other.dbt") == other);
}

// A note that ends the memo file, its last block unpadded (as other
// programs leave their last note), reads whole, however many blocks it
// takes, in either layout; an empty one (a dBase IV block of its head
// alone) reads empty.
TEST(DbfMemoFile, ANoteThatEndsTheFileUnpaddedReadsWhole) {
    for (const uint8_t version : {0x83, 0x8B})
        for (const size_t length : {0u, 4u, 504u, 505u, 700u, 1100u}) {
            SCOPED_TRACE(std::to_string(version) + ", " + std::to_string(length));
            TTempFolder dir;
            const std::string text(length, 'n');
            WriteForeignNote(dir / "t", version, 512, 512, text, -1, false);
            std::vector<std::string> rows;
            EXPECT_EQ(Outcome([&] { rows = Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)); }), "ok");
            EXPECT_EQ(rows, std::vector<std::string>{"1:" + text});
        }
}

// A note in the older layout whose end mark is missing (the file ends in
// its text): another program's table gives the text to the file's end; one
// of ours, which always writes the mark, is damaged there, naming the block.
TEST(DbfMemoFile, ANoteWithoutItsEndMarkIsDamagedOnlyInOurTables) {
    const std::string text(600, 'n');
    {
        TTempFolder dir;
        WriteForeignNote(dir / "t", 0x83, 0, 512, text, -1, false);
        const std::string dbt = ReadBytes(dir / "t.dbt");
        WriteBytes(dir / "t.dbt", dbt.substr(0, dbt.size() - 2));
        EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)), std::vector<std::string>{"1:" + text});
    }
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
    AppendRow(*TDbfTable::Open(dir / "t"), {{"N", "1"}, {"NOTE", text}});
    WriteBytes(dir / "t.dbt", ReadBytes(dir / "t.dbt").substr(0, 512 + text.size()));
    const std::string outcome = Outcome([&] { Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
    EXPECT_NE(outcome.find("el bloque de memo 1 no tiene final"), std::string::npos) << outcome;
}

// A row whose note names a block the memo file does not reach, in either
// layout: the note is damaged when read, naming its block, up to the last
// block a memo file's pointer can name (4294967295, two terabytes in) and
// at a block whose place in the file is past four gigabytes (8388609), of
// which no note of a block near the start is read instead. A number past
// every block a memo file can have names no note there, and reads empty.
TEST(DbfMemoFile, ANoteNamingABlockPastTheFilesEndIsDamagedNamingItsBlock) {
    const struct {
        const char* Block;  // the row's field, ten digits wide
        const char* Damage;
    } cases[] = {
        {"         2", "el bloque de memo 2 est\xE1 fuera del fichero"},
        {"   8388609", "el bloque de memo 8388609 est\xE1 fuera del fichero"},
        {"4294967295", "el bloque de memo 4294967295 est\xE1 fuera del fichero"},
        {"4294967296", nullptr},
        {"9999999999", nullptr},
    };
    for (const uint8_t version : {0x83, 0x8B})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(version) + ", " + c.Block);
            TTempFolder dir;
            WriteForeignNote(dir / "t", version, 512, 512);
            std::string dbf = ReadBytes(dir / "t.dbf");
            ASSERT_EQ(dbf.substr(66, 10), "         1");
            WriteBytes(dir / "t.dbf", dbf.replace(66, 10, c.Block));
            std::vector<std::string> rows;
            const std::string outcome =
                Outcome([&] { rows = Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)); });
            if (c.Damage) {
                EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
                EXPECT_NE(outcome.find(c.Damage), std::string::npos) << outcome;
            } else {
                EXPECT_EQ(outcome, "ok");
                EXPECT_EQ(rows, std::vector<std::string>{"1:"});
            }
        }
}

// A note holding the end-of-text character (26): dBase IV's blocks, which
// carry their length, take it and give it back; the older layout, where it
// would end the note, refuses it, the table left as it was.
TEST(DbfMemoFile, ANoteWithTheEndOfTextCharacterGoesOnlyIntoBlocksThatCarryTheirLength) {
    const std::string text = "antes\x1A"
                             "despu\xE9s";
    for (const uint8_t version : {0x83, 0x8B}) {
        SCOPED_TRACE(int(version));
        TTempFolder dir;
        WriteForeignNote(dir / "t", version, 512, 512);
        const std::string dbf = ReadBytes(dir / "t.dbf"), dbt = ReadBytes(dir / "t.dbt");
        const std::string outcome = Outcome([&] {
            AppendRow(*TDbfTable::Open(dir / "t"), {{"NOTE", text}});
        });
        if (version == 0x8B) {
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)),
                      (std::vector<std::string>{"1:hola", "2:" + text}));
            continue;
        }
        EXPECT_EQ(Code(outcome), std::to_string(dbeValueRange)) << outcome;
        EXPECT_TRUE(ReadBytes(dir / "t.dbf") == dbf);
        EXPECT_TRUE(ReadBytes(dir / "t.dbt") == dbt);
    }
}

// The notes of two memo fields of one row, written with it at once (an
// append, then an update that changes both): each goes into blocks of its
// own, after the other's, and each field reads back its own note; one
// emptied so leaves its field blank.
TEST(DbfMemoFile, TwoNotesOfOneRowWrittenTogetherEachKeepTheirOwnBlocks) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}, {"OTHER", 'M', 10, 0}}, {});
    auto t = TDbfTable::Open(dir / "t");
    std::vector<char> row(size_t(t->RecordLength()));
    t->BlankRecord(row.data());
    t->SetText(row.data(), 0, "1");
    const TDbfMemoTexts first{{1, Long}, {2, "segunda"}};
    const uint32_t r = t->Append(row.data(), &first);
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|" + Long + "|segunda"}));
    const std::vector<char> asRead = RecordOf(*t, r);
    const TDbfMemoTexts second{{1, "tercera"}, {2, Longer}}, replaced{{1, Long}, {2, "segunda"}};
    t->Update(r, asRead.data(), asRead.data(), &second, &replaced);
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|tercera|" + Longer}));
    // A note emptied in such a write leaves its field blank: no note.
    const std::vector<char> now = RecordOf(*t, r);
    const TDbfMemoTexts cleared{{1, ""}, {2, "cuarta"}}, before{{1, "tercera"}, {2, Longer}};
    t->Update(r, now.data(), now.data(), &cleared, &before);
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1||cuarta"}));
    EXPECT_TRUE(t->IsBlank(RecordOf(*t, r).data(), 1));
}

// A table just made, or with notes emptied, alone or in a batch: its memo
// file holds its header alone, whose pointer names block 1 as the next free
// one. Another program that appends a row with a note after it puts the
// note there, and the note and the header both read back, for it and for us.
TEST(DbfMemoFile, AnEmptiedTablesMemoFileTakesAnotherWritersNoteAfterItsHeader) {
    for (const std::string how : {"made", "emptied", "emptied in a batch"})
        for (const std::string writer : OtherWriters) {
            SCOPED_TRACE(writer + ", " + how);
            ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
            TTempFolder dir;
            TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
            if (how != "made") {
                const bool batch = how == "emptied in a batch";
                auto t = TDbfTable::Open(dir / "t");
                AppendRow(*t, {{"N", "1"}, {"NOTE", "hola"}});
                AppendRow(*t, {{"N", "2"}, {"NOTE", Long}});
                if (batch) t->BeginHold(true);
                t->Empty();
                if (batch) t->EndHold();
            }
            ASSERT_EQ(SizeOf(dir / "t.dbt"), 512u);
            EXPECT_EQ(Pointer(ReadBytes(dir / "t.dbt")), 1u);
            std::string said;
            ASSERT_EQ(OtherWriterWrites(writer, dir / "t.dbf", {"append:N=3,NOTE=tercera"}, said), 0) << said;
            ASSERT_EQ(RunScript(writer, PythonReads, PerlReads, dir / "t.dbf", said), 0) << said;
            EXPECT_EQ(said, "3|tercera\n");
            auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
            EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:3|tercera"}));
        }
}

// Memos whose text and its two end marks fill their last block to the
// byte, or pass it by one byte, each followed by another memo: each ends
// with both marks, and reads back whole in python3-dbf and in our tables,
// never running on into the next memo. (Perl XBase looks for the two marks
// within one block, and reads a memo whose marks straddle two blocks, its
// own such memos too, on into the next: it is not asked here.)
TEST(DbfMemoFile, AMemoEndsWithBothMarksWhateverBlockItFills) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const std::vector<size_t> lengths = {510, 511, 1022, 1023};
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
    std::string expected;
    {
        auto t = TDbfTable::Open(dir / "t");
        for (size_t i = 0; i < lengths.size(); ++i) {
            const std::string text(lengths[i], char('a' + i)), n = std::to_string(i + 1);
            AppendRow(*t, {{"N", n}, {"NOTE", text}});
            expected += n + "|" + text + "\n";
        }
        AppendRow(*t, {{"N", "5"}, {"NOTE", "fin"}});
        expected += "5|fin\n";
    }
    std::string said;
    ASSERT_EQ(RunScript("python3-dbf", PythonReads, PerlReads, dir / "t.dbf", said), 0) << said;
    EXPECT_EQ(said, expected);
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    std::string ours;
    for (const std::string& row : Snapshot(*t)) ours += row.substr(row.find(':') + 1) + "\n";
    EXPECT_EQ(ours, expected);
}

// A note takes as many blocks as its text and its two end marks need, and no
// more: one that fills its last block to the byte leaves no empty block
// behind it, and the next note starts right after it.
TEST(DbfMemoFile, ANoteTakesOnlyTheBlocksItFills) {
    struct {
        size_t Length;
        uint64_t Blocks;
    } const cases[] = {{1, 1}, {510, 1}, {511, 2}, {1022, 2}, {1023, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        TTempFolder dir;
        TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
        auto t = TDbfTable::Open(dir / "t");
        AppendRow(*t, {{"N", "1"}, {"NOTE", std::string(c.Length, 'a')}});
        EXPECT_EQ(SizeOf(dir / "t.dbt"), (1 + c.Blocks) * 512);
        EXPECT_EQ(Pointer(ReadBytes(dir / "t.dbt")), 1 + c.Blocks);
        AppendRow(*t, {{"N", "2"}, {"NOTE", "fin"}});
        EXPECT_EQ(SizeOf(dir / "t.dbt"), (2 + c.Blocks) * 512);
        EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|" + std::string(c.Length, 'a'), "2:2|fin"}));
    }
}

// A note of more than 64 KiB (a long report pasted in) is taken, written
// over blocks one after another, and reads back whole, for us and for the
// other programs.
TEST(DbfMemoFile, ANoteOfMoreThan64KiBReadsBackWhole) {
    std::string text(70000, ' ');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i / 512 % 26);
    TTempFolder dir;
    TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}, {});
    {
        auto t = TDbfTable::Open(dir / "t");
        AppendRow(*t, {{"N", "1"}, {"NOTE", text}});
        AppendRow(*t, {{"N", "2"}, {"NOTE", "fin"}});
    }
    const std::vector<std::string> expected{"1:1|" + text, "2:2|fin"};
    EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)), expected);
    for (const std::string writer : OtherWriters) {
        SCOPED_TRACE(writer);
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        std::string said;
        ASSERT_EQ(RunScript(writer, PythonReads, PerlReads, dir / "t.dbf", said), 0) << said.substr(0, 300);
        EXPECT_TRUE(said == "1|" + text + "\n2|fin\n") << said.size();
    }
}

namespace {

class MemoPost : public DatasetFixture {
protected:
    // Another program writes the first row's note again, "SUYA", in the
    // blocks it was in (from block 1), in the tick of our last write.
    static void WriteNoteAgainInItsBlocks(const std::string& Dbt) {
        InOurTick(Dbt, [&] {
            std::FILE* f = std::fopen(Dbt.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fseek(f, 512, SEEK_SET), 0);
            ASSERT_EQ(std::fwrite("SUYA\x1A\x1A", 1, 6, f), 6u);
            std::fclose(f);
        });
    }
    // The edit of the row replaces the note with Ours (none when empty): its
    // post is refused, names the note not saved, leaves the rows as Rows
    // were, and the other program's note stays.
    static void PostOfOurNoteIsRefused(TTable& T, const std::string& Dbf, const std::string& Rows,
                                       const AnsiString& Ours = "nuestra");
};

// The bytes of a table's rows: what a post writes (a write session also
// counts itself in the header).
std::string RecordBytes(const std::string& Dbf) {
    const std::string bytes = ReadBytes(Dbf);
    return bytes.size() < 10 ? bytes : bytes.substr(TableHeaderLength(bytes));
}

void MemoPost::PostOfOurNoteIsRefused(TTable& T, const std::string& Dbf, const std::string& Before,
                                      const AnsiString& Ours) {
    T.FieldByName("NOTA")->SetAsString(Ours);
    const std::string outcome = Outcome([&] { T.Post(); });
    EXPECT_EQ(outcome.substr(0, 5), std::to_string(dbeRowChanged)) << outcome;
    EXPECT_NE(outcome.find("No se han guardado estos valores: NOTA \xAB" + Ours + "\xBB."), std::string::npos)
        << outcome;
    EXPECT_EQ(RecordBytes(Dbf), Before);
    T.Close();
    T.Open();
    EXPECT_EQ(T.FieldByName("NOTA")->AsString(), "SUYA");
}

}  // namespace

// A post whose memo no pointer can hold fails whole: the row keeps its
// fields and its memo, the appended row is not there, the files are as
// they were.
TEST_F(MemoPost, ARowWhoseMemoCannotBeWrittenIsNotPosted) {
    CreateTable("notas", {{"N", ftSmallint}, {"NOMBRE", ftString, 10}, {"NOTA", ftMemo}});
    AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"NOTA", "primera"}}});
    const std::string dbt = (Data / "notas.dbt").string(), dbf = (Data / "notas.dbf").string();
    if (!Grow(dbt, uint64_t(0xFFFFFFFFu) * 512))
        GTEST_SKIP() << "the file system keeps no sparse file of 2 TiB";
    const std::string rowsBefore = RecordBytes(dbf), dbtEnds = Ends(dbt);

    TTable* t = NewTable("notas");
    t->Open();
    auto post = [&] {
        t->FieldByName("NOMBRE")->SetAsString("Blas");
        t->FieldByName("NOTA")->SetAsString("segunda");
        try {
            t->Post();
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find("La tabla notas no admite m\xE1s memos en el campo NOTA"),
                      std::string::npos)
                << e.Message();
            t->Cancel();
            return false;
        }
        return true;
    };
    t->Edit();
    EXPECT_FALSE(post());
    t->Append();
    EXPECT_FALSE(post());
    t->Close();
    t->Open();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("NOMBRE")->AsString(), "Ana");
    EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");
    EXPECT_EQ(RecordBytes(dbf), rowsBefore);
    EXPECT_EQ(SizeOf(dbt), uint64_t(0xFFFFFFFFu) * 512);
    EXPECT_EQ(Ends(dbt), dbtEnds);
}

// A note posted in a batch goes to its blocks when the batch ends, and the
// window still shows the row as the batch left it in its view. An edit of
// that row then begins from the row as the table holds it now, note and
// all: its post, of another field, keeps the note where it went, for us and
// for the other programs, never a number that names no block.
TEST_F(MemoPost, AnEditAfterABatchThatPostedTheNoteKeepsTheNote) {
    CreateTable("notas", {{"N", ftSmallint}, {"NOMBRE", ftString, 10}, {"NOTA", ftMemo}});
    AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"NOTA", "primera"}}});
    TTable* t = NewTable("notas");
    t->Open();
    {
        TTableHold lote("Zelmor", {"notas"});
        t->Edit();
        t->FieldByName("NOTA")->SetAsString("otra nota");
        t->Post();
        lote.End();
    }
    t->Edit();
    t->FieldByName("NOMBRE")->SetAsString("Eva");
    t->Post();
    EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "otra nota");
    auto table = TDbfTable::Open((Data / "notas").string(), dbfReadOnly);
    EXPECT_EQ(Snapshot(*table), (std::vector<std::string>{"1:1|Eva|otra nota"}));
    for (const std::string writer : OtherWriters) {
        SCOPED_TRACE(writer);
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        std::string said;
        ASSERT_EQ(OtherWriterReads(writer, (Data / "notas.dbf").string(), {"NOMBRE", "NOTA"}, said), 0)
            << said;
        EXPECT_EQ(said, "Eva|otra nota\n");
    }
}

// A note shown on the screen, which another program writes again in the
// blocks it was in while the user edits the row (the row itself keeps its
// bytes: it names the same block), in the tick of our last write. The
// post that replaces or empties the note began from the note as shown: it
// is refused, names the note not saved, and the other program's note stays.
TEST_F(MemoPost, APostOfANoteAnotherProgramWroteAgainInItsBlocksIsRefused) {
    // The note replaced, or emptied: either is named as not saved.
    for (const AnsiString ours : {"nuestra", ""}) {
        SCOPED_TRACE("\"" + ours + "\"");
        CreateTable("notas", {{"N", ftSmallint}, {"NOMBRE", ftString, 10}, {"NOTA", ftMemo}});
        AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"NOTA", "primera"}},
                          {{"N", "2"}, {"NOMBRE", "Blas"}, {"NOTA", "segunda"}}});
        const std::string dbt = (Data / "notas.dbt").string(), dbf = (Data / "notas.dbf").string();
        ASSERT_EQ(ReadBytes(dbt).substr(512, 9), std::string("primera\x1A\x1A"));
        TTable* t = NewTable("notas");
        t->Open();
        EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");
        t->Edit();
        const std::string rows = RecordBytes(dbf);
        WriteNoteAgainInItsBlocks(dbt);
        PostOfOurNoteIsRefused(*t, dbf, rows, ours);
        t->Free();
    }
}

// The same when the user began a new row and dropped it (an insert, or an
// append, cancelled) before the note was shown, and the table was read anew
// (a move to the first row) before the edit: the window's buffer that held
// the new row showed the note, and the post still began from the note as
// shown, so it is refused and the other program's note stays.
TEST_F(MemoPost, ANoteShownAfterACancelledNewRowIsTheOneThePostBeganFrom) {
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "an insert cancelled" : "an append cancelled");
        TearDown();
        SetUp();
        CreateTable("notas", {{"N", ftSmallint}, {"NOMBRE", ftString, 10}, {"NOTA", ftMemo}});
        AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"NOTA", "primera"}}});
        const std::string dbt = (Data / "notas.dbt").string(), dbf = (Data / "notas.dbf").string();
        TTable* t = NewTable("notas");
        t->Open();
        if (insert) t->Insert();
        else t->Append();
        t->Cancel();                                               // the window shows the row again
        EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");  // the note shown
        WriteNoteAgainInItsBlocks(dbt);
        t->First();  // reads the table anew
        t->Edit();
        const std::string rows = RecordBytes(dbf);
        PostOfOurNoteIsRefused(*t, dbf, rows);
        t->Free();
    }
}

// Another program points the row's note elsewhere, in the tick of our last
// look: at a block past the memo file's end, whose note cannot be read, or
// at a block number no memo file has, whose low 32 bits name the note's own
// block. Neither is the note shown, so the row is not taken for the one the
// edit began from, and the post of its name is refused, the table left as
// that program left it.
TEST_F(MemoPost, APostIsRefusedWhenTheRowsNoteIsNoLongerOneItCanRead) {
    for (const char* pointer : {"       999", "4294967297"}) {
        SCOPED_TRACE(pointer);
        TearDown();
        SetUp();
        CreateTable("notas", {{"N", ftSmallint}, {"NOMBRE", ftString, 10}, {"NOTA", ftMemo}});
        AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"NOTA", "primera"}},
                          {{"N", "2"}, {"NOMBRE", "Blas"}, {"NOTA", "segunda"}}});
        const std::string dbf = (Data / "notas.dbf").string();
        TTable* t = NewTable("notas");
        t->Open();
        EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");
        t->Edit();
        t->FieldByName("NOMBRE")->SetAsString("Ana Mar\xED"
                                              "a");
        // The note's block number, in the record after the flag, N and NOMBRE.
        const std::string bytes = ReadBytes(dbf);
        const size_t note = TableHeaderLength(bytes) + 1 + 6 + 10;
        ASSERT_EQ(bytes.substr(note, 10), "         1");
        InOurTick(dbf, [&] {
            std::FILE* f = std::fopen(dbf.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fseek(f, long(note), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(pointer, 1, 10, f), 10u);
            std::fclose(f);
        });
        const std::string rows = RecordBytes(dbf);
        const std::string outcome = Outcome([&] { t->Post(); });
        EXPECT_EQ(outcome.substr(0, 5), std::to_string(dbeRowChanged)) << outcome;
        EXPECT_EQ(RecordBytes(dbf), rows);
        t->Free();
    }
}

// The same note written again in its blocks after the screen showed it, and
// then something makes the data set read the table anew, which drops what
// the engine had read of the memo file: a move to the first row, or another
// table object on the table taking in another row's change by
// python3-dbf or Perl XBase (a row added), each in the tick of our last
// write. The edit, begun before the note was written again or after the
// table was read anew, began from the note as shown: its post is refused,
// names the note not saved, and the other program's note stays.
TEST_F(MemoPost, ANoteWrittenAgainInItsBlocksIsKeptWhenTheTableWasReadAnewBeforeThePost) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    // Each way, and whether the edit began before it (a move ends an edit
    // first).
    const struct {
        const char* What;
        const char* Writer;  // another table object takes its row in
        bool BegunBefore;
    } cases[] = {
        {"a move to the first row", nullptr, false},
        {"another table object, python3-dbf", "python3-dbf", false},
        {"another table object, python3-dbf", "python3-dbf", true},
        {"another table object, Perl XBase", "perl-xbase", false},
        {"another table object, Perl XBase", "perl-xbase", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.What) +
                     (c.BegunBefore ? ", the edit begun before" : ", the edit begun after"));
        TearDown();
        SetUp();
        const std::string dbt = (Data / "notas.dbt").string(), dbf = (Data / "notas.dbf").string();
        CreateTable("notas", {{"N", ftSmallint}, {"NOMBRE", ftString, 10}, {"NOTA", ftMemo}});
        AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"NOTA", "primera"}},
                          {{"N", "2"}, {"NOMBRE", "Blas"}, {"NOTA", "segunda"}}});
        ASSERT_EQ(ReadBytes(dbt).substr(512, 9), std::string("primera\x1A\x1A"));
        TTable* t = NewTable("notas");
        t->Open();
        t->Edit();
        t->FieldByName("NOMBRE")->SetAsString("Ana");
        t->Post();                                                 // our last write
        EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");  // the note shown
        if (c.BegunBefore) t->Edit();
        WriteNoteAgainInItsBlocks(dbt);
        if (c.Writer) {
            OtherWriterWritesInOurTick(c.Writer, dbf, {"append:N=3,NOMBRE=Carla"});
            TTable* second = NewTable("notas");
            second->Open();
            second->Last();
            EXPECT_EQ(second->FieldByName("NOMBRE")->AsString(), "Carla");
            second->Free();
        } else {
            t->First();
        }
        if (!c.BegunBefore) t->Edit();
        const std::string rows = RecordBytes(dbf);
        PostOfOurNoteIsRefused(*t, dbf, rows);
    }
}

// python3-dbf writes a table of version 0x30 with its notes in a memo file
// of another layout (.fpt), which this engine does not read. The table is
// not damaged: its opening, for reading or for writing, with notes or none
// yet, is refused naming the memo file it does not read, and neither file
// changes, nor is a memo file of ours made beside it. Its end measures
// whole. So is the same table under the other version bytes of that layout.
TEST(DbfMemoFile, ATableWhoseNotesAreInAMemoFileOfAnotherLayoutNamesItNeverDamaged) {
    ZELMOR_NEED_TOOL(!PythonWith("dbf").empty(), "python3-dbf");
    const char* script = "import sys, dbf\n"
                         "t = dbf.Table(sys.argv[1], 'NOMBRE C(10); NOTA M', dbf_type='vfp')\n"
                         "t.open(dbf.READ_WRITE)\n"
                         "for n in sys.argv[2:]:\n"
                         "    t.append({'nombre': n, 'nota': 'la nota de ' + n})\n"
                         "t.close()\n";
    for (const std::vector<std::string>& rows : {std::vector<std::string>{"Ana", "Blas"}, {}}) {
        SCOPED_TRACE(rows.size());
        TTempFolder dir;
        std::string command =
            PythonWith("dbf") + " -c " + ShellWord(script) + " " + ShellWord(dir / "notas.dbf");
        for (const std::string& r : rows) command += " " + r;
        std::string said;
        ASSERT_EQ(RunCommand("(" + command + " 2>&1)", said), 0) << said;
        const std::string dbf = ReadBytes(dir / "notas.dbf"), fpt = ReadBytes(dir / "notas.fpt");
        ASSERT_EQ(uint8_t(dbf[0]), 0x30);
        // The same table under each version byte that keeps its memos so.
        for (const uint8_t version : {0x30, 0x31, 0x32, 0xF5}) {
            SCOPED_TRACE(int(version));
            std::string versioned = dbf;
            versioned[0] = char(version);
            WriteBytes(dir / "notas.dbf", versioned);
            const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "notas");
            EXPECT_FALSE(end.Damaged());
            EXPECT_EQ(end.Counted, rows.size());
            for (const TDbfOpenMode mode : {dbfReadOnly, dbfReadWrite})
                EXPECT_EQ(Outcome([&] { TDbfTable::Open(dir / "notas", mode); }),
                          std::to_string(dbeNotSupported) +
                              " La tabla notas guarda sus memos en el fichero " +
                              DbfShownPath(dir / "notas.fpt") + ", de un formato que este programa no lee.");
            EXPECT_TRUE(ReadBytes(dir / "notas.dbf") == versioned);
            EXPECT_TRUE(ReadBytes(dir / "notas.fpt") == fpt);
            EXPECT_FALSE(FileExists(dir / "notas.dbt"));
        }
    }
}

// A table with memo fields and no rows has no memo file yet: the first note
// written makes it. A memo file another program put there first (a user's
// copy, after this program's look) keeps what it holds: a row's note goes
// after its notes, never into a memo file made anew over it; a batch that
// would make it is refused with nothing written.
TEST(DbfMemoFile, AMemoFileAnotherProgramMadeSinceTheLookIsNeverMadeAnew) {
    TTempFolder elsewhere;
    TDbfTable::Create(elsewhere / "t", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}}, {});
    AppendRow(*TDbfTable::Open(elsewhere / "t"), {{"N", "2"}, {"NOTA", "la suya"}});
    const std::string theirs = ReadBytes(elsewhere / "t.dbt");
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "a batch" : "a row");
        TTempFolder dir;
        TDbfTable::Create(dir / "t", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}}, {});
        std::filesystem::remove(dir / "t.dbt");
        TInterposedFs fs;
        auto ours = TDbfTable::Open(dir / "t", dbfReadWrite, &fs);
        std::vector<char> row = Row(*ours, {{"N", "1"}});
        const TDbfMemoTexts note{{1, "la nuestra"}};
        const auto copy = [&] { WriteBytes(dir / "t.dbt", theirs); };
        if (batch) {
            ours->BeginHold(true);
            ours->Append(row.data(), &note);
            copy();
            const std::string outcome = Outcome([&] { ours->EndHold(); });
            EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
            EXPECT_NE(outcome.find("otro programa ha creado su fichero de memos"), std::string::npos)
                << outcome;
            EXPECT_TRUE(ReadBytes(dir / "t.dbt") == theirs);
            ours.reset();
            EXPECT_TRUE(Snapshot(*TDbfTable::Open(dir / "t", dbfReadOnly)).empty());
            continue;
        }
        // Right after our append's look.
        fs.AfterHeaderRead = copy;
        ours->Append(row.data(), &note);
        ASSERT_FALSE(fs.AfterHeaderRead) << "no look before the write";
        const std::string now = ReadBytes(dir / "t.dbt");
        EXPECT_TRUE(now.size() > theirs.size() && now.compare(512, theirs.size() - 512, theirs, 512) == 0)
            << "their notes written over";
        EXPECT_EQ(ours->GetMemo(RecordOf(*ours, 1).data(), 1), "la nuestra");
    }
}
