// Appends of ours beside another dBase program's (python3-dbf and Perl
// XBase, which take no locks), each landing at a known moment of ours: a
// file layer runs the other program at that moment. What each program reads
// afterwards tells which rows were kept, and the header must count the
// records the file holds whatever was lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"

namespace {

// Three students, N 1 to 3, flushed and closed; the table's path.
std::string ThreeStudents(const TTempFolder& Dir) {
    const TSchoolTable& alum = SchoolTables()[6];
    TDbfTable::Create(Dir / "alum", alum.Fields, alum.Indexes);
    auto t = TDbfTable::Open(Dir / "alum", dbfReadWrite);
    for (int n = 1; n <= 3; ++n) AppendRow(*t, {{"N", std::to_string(n)}, {"NOMBRE", "Alumno"}});
    t->Flush();
    return t->FileName();
}

// The names each outside program reads after the three students, one a
// line, and the header measured: "" when it counts what the file holds.
std::string AfterTheThree(const std::string& Dbf) {
    std::string out;
    for (const char* reader : OtherWriters) {
        std::string rows;
        EXPECT_EQ(OtherWriterReads(reader, Dbf, {"NOMBRE"}, rows), 0) << reader << ": " << rows;
        const std::string three = "Alumno\nAlumno\nAlumno\n";
        EXPECT_EQ(rows.substr(0, three.size()), three) << reader;
        out += std::string(reader) + ":\n" + rows.substr(std::min(rows.size(), three.size()));
    }
    const TDbfTableEnd end = TDbfTable::MeasureEnd(Dbf);
    if (end.Damaged())
        out += "counts " + std::to_string(end.Counted) + ", holds " + std::to_string(end.Held) +
               (end.Whole ? "" : " and more");
    return out;
}

std::string BothRead(const std::string& Rows) {
    return std::string(OtherWriters[0]) + ":\n" + Rows + OtherWriters[1] + ":\n" + Rows;
}

}  // namespace

// Our second append of a write session ("Nuestra Dos", after "Nuestra Una")
// with the other program's append ("Suya", the program started afresh, so
// that it reads the header then) landing at each moment of ours. The
// append measures where the records end right before it writes there (the
// header's count its look read, then the file's size, the count read again
// when the file grew since; records past the count make it look again a
// moment later), and the header's count is written only by
// the change that measured the records: a row appended before the measure
// goes before ours, one appended once our count is written, or as our
// session ends (the flush writes no count), after it; all are kept and
// counted. Left open: their append between our measure and our count
// costs a row, theirs when it lands before our record (ours goes over it)
// and ours when it lands between our record and our count (their count does
// not show our record yet, and their row goes over it). Whatever is lost,
// the header counts what the file holds.
TEST(DbfAppendsBesideOthers, EachRowIsKeptBarTheOneWindowAndTheCountAlwaysFitsTheFile) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    using TLand =
        std::function<void(TInterposedFs & Fs, const std::string& Dbf, const std::function<void()>& Theirs)>;
    struct TCase {
        const char* Moment;
        TLand Before;  // before our second append
        TLand After;   // after it, before our flush
        const char* Kept;
    };
    const TLand nothing = [](TInterposedFs&, const std::string&, const std::function<void()>&) {};
    const TCase cases[] = {
        {"right after the look our append begins with (it read the count our measure takes)",
         [](TInterposedFs& Fs, const std::string&, const std::function<void()>& Theirs) {
             Fs.AfterHeaderRead = Theirs;
         },
         nothing, "Nuestra Una\nSuya\nNuestra Dos\n"},
        {"during our pause over a record past the count that is no row",
         [](TInterposedFs& Fs, const std::string& Dbf, const std::function<void()>& Theirs) {
             // A row another program removed by lowering the count.
             auto t = TDbfTable::Open(Dbf, dbfReadOnly);
             std::vector<char> gone = Row(*t, {{"N", "8"}, {"NOMBRE", "Quitada"}});
             const uint64_t end = uint64_t(t->State().HeaderLength) + 4 * uint64_t(t->RecordLength());
             t.reset();
             std::string bytes =
                 ReadBytes(Dbf).substr(0, end) + std::string(gone.begin(), gone.end()) + "\x1A";
             WriteBytes(Dbf, bytes);
             Fs.DuringPause = Theirs;
         },
         nothing, "Nuestra Una\nSuya\nNuestra Dos\n"},
        {"between our measure and our record (the window: theirs goes)",
         [](TInterposedFs& Fs, const std::string&, const std::function<void()>& Theirs) {
             Fs.AfterHeaderRead = [&Fs, Theirs] { Fs.AfterSizeTaken = Theirs; };
         },
         nothing, "Nuestra Una\nNuestra Dos\n"},
        {"between our record and our count (the window: ours goes)",
         [](TInterposedFs& Fs, const std::string&, const std::function<void()>& Theirs) {
             Fs.AfterRecordWrite = Theirs;
         },
         nothing, "Nuestra Una\nSuya\n"},
        {"after our append, before our flush", nothing,
         [](TInterposedFs&, const std::string&, const std::function<void()>& Theirs) { Theirs(); },
         "Nuestra Una\nNuestra Dos\nSuya\n"},
        {"during our flush, right after its look", nothing,
         [](TInterposedFs& Fs, const std::string&, const std::function<void()>& Theirs) {
             Fs.AfterHeaderRead = Theirs;
         },
         "Nuestra Una\nNuestra Dos\nSuya\n"},
    };
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", " + c.Moment);
            TTempFolder dir;
            const std::string dbf = ThreeStudents(dir);
            TInterposedFs fs;
            auto t = TDbfTable::Open(dbf, dbfReadWrite, &fs);
            AppendRow(*t, {{"N", "4"}, {"NOMBRE", "Nuestra Una"}});
            bool landed = false;
            const std::function<void()> theirs = [&] {
                landed = true;
                std::string said;
                EXPECT_EQ(OtherWriterWrites(writer, dbf, {"append:N=9,NOMBRE=Suya"}, said), 0) << said;
            };
            c.Before(fs, dbf, theirs);
            AppendRow(*t, {{"N", "5"}, {"NOMBRE", "Nuestra Dos"}});
            c.After(fs, dbf, theirs);
            t->Flush();
            t.reset();
            EXPECT_TRUE(landed) << "no such moment of ours";
            EXPECT_EQ(AfterTheThree(dbf), BothRead(c.Kept));
        }
}

// A program that holds the table open appends at the count it read when it
// opened it: python3-dbf and Perl XBase, opened before our two appends and
// appending after them, write their row at that count, over our first, and
// count it; our second is past their count, no row. Their own fault: no
// program that takes no locks can be kept from it. Nor do they leave the
// end whole: python3-dbf writes its end mark at the end of the file and
// then cuts the file one byte past its row, where the byte left is our
// second record's first; Perl XBase writes its end mark right after its row
// and leaves the rest of our second record after it. The opening of the
// folder finds that end damaged as it stays, and mends it.
TEST(DbfAppendsBesideOthers, AProgramHoldingTheTableOpenAppendsOverOurRowsAtTheCountItFirstRead) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TTempFolder dir;
        const std::string dbf = ThreeStudents(dir);
        TOtherWriterHeld held(writer, dbf);
        ASSERT_TRUE(held.Opened()) << held.Said();
        {
            auto t = TDbfTable::Open(dbf, dbfReadWrite);
            AppendRow(*t, {{"N", "4"}, {"NOMBRE", "Nuestra Una"}});
            AppendRow(*t, {{"N", "5"}, {"NOMBRE", "Nuestra Dos"}});
            t->Flush();
        }
        ASSERT_EQ(held.Writes("append:N=9,NOMBRE=Suya"), "ok");
        std::string said;
        ASSERT_EQ(held.Close(said), 0) << said;
        EXPECT_EQ(AfterTheThree(dbf), BothRead("Suya\n") + "counts 4, holds 4 and more");
    }
}

// Whole records past the count are no rows (another program removed them
// by lowering the count): a batch's rows appended go over them, and the
// file ends right after its last row, more of them than it appends or not.
TEST(DbfAppendsBesideOthers, ABatchsAppendsEndTheFileRightAfterTheirRows) {
    for (const int past : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(past) + " records past the count");
        TTempFolder dir;
        const std::string dbf = ThreeStudents(dir);
        uint64_t header = 0, length = 0;
        {
            auto t = TDbfTable::Open(dir / "alum", dbfReadWrite);
            for (int n = 4; n <= 3 + past; ++n)
                AppendRow(*t, {{"N", std::to_string(n)}, {"NOMBRE", "Quitada"}});
            header = uint64_t(t->State().HeaderLength);
            length = uint64_t(t->RecordLength());
        }
        std::string bytes = ReadBytes(dbf);
        bytes[4] = 3;  // the count lowered to the three students
        WriteBytes(dbf, bytes);
        auto t = TDbfTable::Open(dir / "alum", dbfReadWrite);
        t->BeginHold(true);
        AppendRow(*t, {{"N", "9"}, {"NOMBRE", "Nuestra Una"}});
        AppendRow(*t, {{"N", "10"}, {"NOMBRE", "Nuestra Dos"}});
        t->EndHold();
        t.reset();
        bytes = ReadBytes(dbf);
        EXPECT_EQ(bytes.size(), header + 5 * length + 1);
        EXPECT_EQ(bytes.back(), '\x1A');
        EXPECT_EQ(uint8_t(bytes[4]), 5);
        auto again = TDbfTable::Open(dir / "alum", dbfReadOnly);
        std::string numbers;
        for (TDbfCursor c(again); c.Next();)
            numbers +=
                (numbers.empty() ? "" : " ") + Trim(again->GetText(c.Record(), again->FieldIndex("N")));
        EXPECT_EQ(numbers, "1 2 3 9 10");
    }
}
