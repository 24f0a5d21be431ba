// Index keys over the fields of tables other programs made, kept as they
// are: a key part reads the bytes of its own field and no others, whatever
// width the other program gave the field. A date field that is not 8
// characters wide holds no date, as reading its value says: it keys as a
// blank date, and DTOS gives its own bytes filled out with blanks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "DbTestSupport.h"

namespace {

// Perl XBase makes a table of the fields given, as "NAME TYPE WIDTH" split
// by ',', and of rows whose values, in field order, are split by '|'.
const char* const XBaseMaker = R"(use XBase;
my ($dbf, $fields, @rows) = @ARGV;
my (@names, @types, @widths);
for my $f (split /,/, $fields) {
    my ($n, $t, $w) = split / /, $f;
    push @names, $n; push @types, $t; push @widths, $w;
}
my $t = XBase->create(name => $dbf, field_names => \@names, field_types => \@types,
    field_lengths => \@widths, field_decimals => [map { 0 } @widths]) or die XBase->errstr;
my $n = 0;
for my $r (@rows) { $t->set_record($n++, split /\|/, $r, -1) or die $t->errstr; }
$t->close;
)";

void XBaseMakes(const std::string& Dbf, const std::vector<TDbfFieldSpec>& Fields,
                const std::vector<std::string>& Rows) {
    std::string fields;
    for (const TDbfFieldSpec& f : Fields)
        fields += (fields.empty() ? "" : ",") + f.Name + " " + f.Type + " " + std::to_string(f.Length);
    std::string command = "perl -e " + ShellWord(XBaseMaker) + " " + ShellWord(Dbf) + " " + ShellWord(fields);
    for (const std::string& row : Rows) command += " " + ShellWord(row);
    std::string said;
    ASSERT_EQ(RunCommand("(" + command + " 2>&1)", said), 0) << said;
}

// The record numbers along each tag, "TAG: 1 2 3", a tag a line.
std::string Orders(const std::shared_ptr<TDbfTable>& Table) {
    std::string out;
    TDbfCursor cursor(Table);
    for (int order = 0; order < Table->OrderCount(); ++order) {
        cursor.SetOrder(order);
        out += Table->OrderInfo(order).Name + ":";
        for (uint32_t r : Walk(cursor)) out += " " + std::to_string(r);
        out += "\n";
    }
    return out;
}

// What the tag check finds wrong with the tags' keys. The index file beside
// another program's table holds no stamp of ours, and the check calls it
// stale; it checks each tag's keys against the rows all the same.
std::vector<AnsiString> KeyProblems(TDbfTable& Table) {
    std::vector<AnsiString> problems = Table.CheckTags();
    problems.erase(std::remove(problems.begin(), problems.end(), "the index file is stale"), problems.end());
    return problems;
}

// Appends a row of raw field texts, as another program writes them (the
// engine refuses to set a date that a narrow field cannot hold).
void AppendRaw(TDbfTable& Table, const std::vector<std::string>& Values) {
    std::vector<char> row(size_t(Table.RecordLength()));
    Table.BlankRecord(row.data());
    for (int f = 0; f < Table.FieldCount(); ++f)
        std::memcpy(row.data() + Table.Field(f).Offset, Values[size_t(f)].data(),
                    std::min(Values[size_t(f)].size(), size_t(Table.Field(f).Length)));
    Table.Append(row.data());
}

}  // namespace

// A date field 4 wide, as the other program made it and filled it ("2001",
// "1999"), with tags on it: the engine's ordered read and the append (with
// no index file that fits the table, so that the keys are built from the
// rows) and the tag check all read the field's 4 bytes alone. Read 8 wide,
// the key took 4 bytes past the row (a sanitizer report when the date is
// the row's last field) or the next field's ("2001" + "0101" a date).
TEST(DbfForeignKeys, ANarrowDateFieldKeysFromItsOwnBytesAlone) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    struct {
        const char* What;
        std::vector<TDbfFieldSpec> Fields;
        // The tags of the index file the other program keeps beside the
        // table; none: the table flags its production index and the date
        // field's tag, and the index file is lost.
        std::vector<TDbfIndexSpec> Tags;
        std::vector<std::string> Rows;
        std::vector<std::string> Appended;
        std::string Before, After;
    } cases[] = {
        {"the date last in the row, its tag known by the field's flag",
         {{"NAME", 'C', 4, 0}, {"BORN", 'D', 4, 0}},
         {},
         {"ana|2001"},
         {"bea", "1999"},
         "BORN: 1\n",
         "BORN: 1 2\n"},
        {"a field after the date, the tags in the index file",
         {{"NAME", 'C', 4, 0}, {"BORN", 'D', 4, 0}, {"MD", 'C', 4, 0}},
         {{"BORN", "BORN"}, {"BORNNAME", "DTOS(BORN)+NAME", false, false, true}},
         {"ana|2001|0101", "bea|1999|0101", "cid|2001|0000"},
         {"dan", "2000", "9999"},
         // A blank date each; DTOS orders by "1999    bea", "2001    ana" ...
         "BORN: 1 2 3\nBORNNAME: 2 1 3\n",
         "BORN: 1 2 3 4\nBORNNAME: 2 4 1 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir;
        const std::string path = dir / "t";
        if (!c.Tags.empty()) {
            // The index file, made on the same fields with the date 8 wide.
            std::vector<TDbfFieldSpec> ours = c.Fields;
            for (TDbfFieldSpec& f : ours)
                if (f.Type == 'D') f.Length = 8;
            TDbfTable::Create(path, ours, c.Tags);
            std::remove((path + ".dbf").c_str());
        }
        XBaseMakes(path + ".dbf", c.Fields, c.Rows);
        if (c.Tags.empty()) {
            std::string bytes = ReadBytes(path + ".dbf");
            bytes[28] = 1;            // a production index
            bytes[32 + 32 + 31] = 1;  // with a tag on BORN
            WriteBytes(path + ".dbf", bytes);
        }
        {
            auto t = TDbfTable::Open(path);
            ASSERT_EQ(t->Field(1).Length, 4);
            std::vector<char> first(size_t(t->RecordLength()));
            t->Read(1, first.data());
            EXPECT_EQ(t->GetText(first.data(), 1), "") << "a narrow date holds no date";
            EXPECT_EQ(Orders(t), c.Before);
            AppendRaw(*t, c.Appended);
            EXPECT_EQ(Orders(t), c.After);
            t->Flush();
            EXPECT_EQ(KeyProblems(*t), std::vector<AnsiString>{});
        }
        auto again = TDbfTable::Open(path, dbfReadOnly);
        EXPECT_EQ(Orders(again), c.After);
        EXPECT_EQ(KeyProblems(*again), std::vector<AnsiString>{});
        // DTOS's blanks are in the key: a seek by its text finds the row.
        if (const int tag = again->FindTag("BORNNAME"); tag >= 0) {
            TDbfCursor cursor(again);
            cursor.SetOrder(tag);
            ASSERT_TRUE(cursor.Seek(again->MakeKey(tag, {TDbfValue::FromText("1999    bea")}), dbfSeekExact));
            EXPECT_EQ(cursor.RecNo(), 2u);
        }
    }
}

// A logical field of no width, last in the row: its key is F, read from no
// byte (one past the row before). The table is Perl XBase's, its logical
// field narrowed by hand: XBase always writes it 1 wide.
TEST(DbfForeignKeys, ALogicalFieldOfNoWidthKeysAsFalse) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    TTempFolder dir;
    const std::string path = dir / "t.dbf";
    XBaseMakes(path, {{"NAME", 'C', 4, 0}, {"FLAG", 'L', 1, 0}}, {});
    std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 32u + 64 + 1 + 1);
    bytes.resize(32 + 64 + 1);
    bytes[4] = 2;   // two rows
    bytes[10] = 5;  // of 5 bytes: the flag takes none
    bytes[32 + 32 + 16] = 0;
    bytes += " bea  ana\x1A";
    WriteBytes(path, bytes);
    auto t = TDbfTable::Open(path);
    ASSERT_EQ(t->Field(1).Length, 0);
    TDbfCursor cursor(t);
    cursor.SetOrder(t->OrderForFields("FLAG"));
    EXPECT_EQ(Walk(cursor), (std::vector<uint32_t>{1, 2}));
    cursor.SetOrder(t->OrderForFields("FLAG;NAME"));
    EXPECT_EQ(Walk(cursor), (std::vector<uint32_t>{2, 1}));
    // Its value is read from no byte and written into none: the byte past
    // the row (in a file, the next row's first) is neither.
    std::vector<char> row(size_t(t->RecordLength()) + 1, 'T');
    t->Read(1, row.data());
    bool null = false;
    EXPECT_FALSE(t->GetBoolean(row.data(), 1, &null));
    EXPECT_TRUE(null);
    const std::vector<char> before = row;
    const std::string refused = std::to_string(dbeValueRange) + " El campo FLAG no tiene sitio para un valor";
    EXPECT_EQ(Outcome([&] { t->SetBoolean(row.data(), 1, false); }), refused);
    EXPECT_EQ(Outcome([&] { t->SetText(row.data(), 1, "F"); }), refused);
    EXPECT_EQ(row, before);
}

// Values written into such fields: a date cannot go into a date field 4
// wide, nor one 7 wide (a byte short), nor a logical into one of no width.
// Each is refused with the buffer as it was (a write of 8 bytes, or of 1,
// went past the field, and past the row where the field is last); a date
// field wider than 8 takes the date and blanks after it.
TEST(DbfForeignKeys, AValueIsWrittenIntoItsOwnFieldOrRefused) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    TTempFolder dir;
    const std::string path = dir / "t.dbf";
    XBaseMakes(path, {{"NAME", 'C', 4, 0}, {"WIDE", 'D', 10, 0}, {"BORN", 'D', 4, 0}, {"SHORT", 'D', 7, 0}},
               {});
    auto t = TDbfTable::Open(path);
    ASSERT_EQ(t->Field(2).Length, 4);
    ASSERT_EQ(t->Field(3).Length, 7);
    std::vector<char> row(size_t(t->RecordLength()));
    t->BlankRecord(row.data());
    const std::vector<char> blank = row;
    for (int narrow : {2, 3}) {
        const std::string refused = std::to_string(dbeValueRange) + " Una fecha no cabe en el campo " +
                                    t->Field(narrow).Name + ", de " +
                                    std::to_string(t->Field(narrow).Length) + " caracteres";
        EXPECT_EQ(Outcome([&] { t->SetText(row.data(), narrow, "20010101"); }), refused);
        EXPECT_EQ(Outcome([&] { t->SetDate(row.data(), narrow, 36892); }), refused);
        EXPECT_EQ(row, blank);
    }
    t->SetText(row.data(), 1, "20010101");
    EXPECT_EQ(std::string(row.data() + t->Field(1).Offset, 10), "20010101  ");
    EXPECT_EQ(t->GetText(row.data(), 1), "20010101");
    // The wide field holding what the other program wrote there, which is
    // no date of ours ("1999-12-31"): the date set takes all ten bytes, so
    // that it reads back (its tail left behind, the field held no date).
    const std::function<void()> sets[] = {[&] { t->SetText(row.data(), 1, "20010101"); },
                                          [&] { t->SetDate(row.data(), 1, 36892); }};
    for (const auto& set : sets) {
        std::memcpy(row.data() + t->Field(1).Offset, "1999-12-31", 10);
        set();
        EXPECT_EQ(std::string(row.data() + t->Field(1).Offset, 10), "20010101  ");
        EXPECT_EQ(t->GetDate(row.data(), 1), 36892);
    }
}

// A character field wider than 255 in a table Perl XBase makes keeps its
// width's high byte in the field's decimals byte, in the plain layout: the
// table is read whole (not refused as damaged), takes our rows, and that
// program reads back every row as we read it.
TEST(DbfForeignKeys, AWideCharacterFieldOfThePlainLayoutIsReadWhole) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    TTempFolder dir;
    const std::string path = dir / "t.dbf", wide(300, 'w');
    XBaseMakes(path, {{"WIDE", 'C', 300, 0}, {"N", 'N', 4, 0}}, {"ancho|42", wide + "|7"});
    ASSERT_EQ(uint8_t(ReadBytes(path)[0]), 0x03);
    auto t = TDbfTable::Open(path);
    ASSERT_EQ(t->FieldCount(), 2);
    EXPECT_EQ(t->Field(0).Length, 300);
    EXPECT_EQ(t->Field(0).Decimals, 0);
    AppendRow(*t, {{"WIDE", "nuestra"}, {"N", "5"}});
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:ancho|42", "2:" + wide + "|7", "3:nuestra|5"}));
    t.reset();
    std::string theirs;
    ASSERT_EQ(OtherWriterReads("perl-xbase", path, {"WIDE", "N"}, theirs), 0) << theirs;
    EXPECT_EQ(theirs, "ancho|42\n" + wide + "|7\nnuestra|5\n");
}
