// Tables that other dBase programs write in place: python3-dbf and Perl
// XBase append, rewrite, delete and empty the rows of our tables, leave the
// header bytes the format reserves as they found them and never touch the
// .mdx. Every row they wrote is read, by a program that had the table open
// as by one that opens it afterwards, and the stale index is rebuilt; a
// program that writes the table meanwhile loses none of them.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

#include "DbTestSupport.h"
#include "platform/db/DbfTableState.h"

namespace {

// The students' table as the program makes it, with 30 rows (three of them
// deleted), flushed and closed.
void MakeStudentsTable(const TTempFolder& Dir) {
    const TSchoolTable& alum = SchoolTables()[6];
    TDbfTable::Create(Dir / "alum", alum.Fields, alum.Indexes);
    auto t = TDbfTable::Open(Dir / "alum");
    for (int r = 1; r <= 30; ++r) {
        uint32_t recno =
            AppendRow(*t, {{"N", std::to_string(r)},
                           {"EXPED", "E" + std::to_string(1000 + r)},
                           {"NOMBRE", std::string(r % 2 ? "Jim\xE9nez " : "Alonso ") + std::to_string(r)},
                           {"TNC", r % 3 ? "DESO4" : "DBAC1"},
                           {"REPITE", r % 4 ? "F" : "T"},
                           {"ASIG1", "MAT"},
                           {"DIV1", "A"}});
        if (r % 10 == 5) t->Delete(recno);
    }
}

// What another reader (python3-dbfread) makes of the table, in OutsideView's form.
std::string TheirView(TDbfTable& Table) {
    std::string out;
    EXPECT_EQ(ReadOutside("dbfread", {&Table}, out), 0);
    return out;
}

}  // namespace

TEST(DbfOtherWriters, RowsAppendedRewrittenDeletedOrEmptiedByOtherWritersAreAllRead) {
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        uint32_t Visible;  // of the 27 visible before
    };
    const TCase cases[] = {
        {"one row appended",
         {"append:N=31,EXPED=E1031,NOMBRE=Ib\xE1\xF1"
          "ez Ruiz Ana,TNC=DESO4,REPITE=T,ASIG1=LEN,DIV1=B"},
         28},
        {"a row rewritten in place", {"update:2:NOMBRE=Zubiri Otra,REPITE=T"}, 27},
        {"a row deleted in place", {"delete:3"}, 26},
        {"emptied", {"empty"}, 0},
        {"all at once",
         {"append:N=31,NOMBRE=Abad Uno,TNC=DESO4", "append:N=32,NOMBRE=Abad Dos,TNC=DBAC1",
          "update:1:NOMBRE=Zapata Primero", "delete:4"},
         28},
    };
    int ran = 0;
    for (const char* writer : OtherWriters) {
        if (!OtherWriterAvailable(writer) || PythonWith("dbfread").empty()) {
            if (OutsideToolsRequired()) ADD_FAILURE() << writer << " or python3-dbfread is missing";
            continue;
        }
        ++ran;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", " + c.What);
            TTempFolder dir;
            MakeStudentsTable(dir);
            {
                // A program that has the table open while the other writes
                // takes the rows in when its cursor goes back to the start.
                auto held = TDbfTable::Open(dir / "alum", dbfReadOnly);
                TDbfCursor cursor(held);
                ASSERT_EQ(cursor.RecordCount(), 27u);
                std::string said;
                ASSERT_EQ(OtherWriterWrites(writer, held->FileName(), c.Steps, said), 0) << said;
                cursor.First();
                EXPECT_EQ(cursor.RecordCount(), c.Visible);
                EXPECT_EQ(OutsideView(*held, held->FileName()), TheirView(*held));
                EXPECT_EQ(CheckOrdersAgainstSort(*held), std::vector<std::string>{});
            }
            // One that opens it afterwards reads the same, and its next write
            // leaves an index our checker and another reader find whole.
            auto t = TDbfTable::Open(dir / "alum");
            TDbfCursor cursor(t);
            EXPECT_EQ(cursor.RecordCount(), c.Visible);
            EXPECT_EQ(OutsideView(*t, t->FileName()), TheirView(*t));
            EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
            AppendRow(*t, {{"N", "99"}, {"NOMBRE", "Mart\xEDn Cuarenta"}, {"TNC", "DESO4"}});
            t->Flush();
            EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
            EXPECT_EQ(OutsideView(*t, t->FileName()), TheirView(*t));
            if (!PerlHasXBase()) continue;
            cursor.SetOrder(t->FindTag("NOMBRE"));
            std::string ours, theirs;
            for (bool on = cursor.First(); on; on = cursor.Next())
                ours += t->GetText(cursor.Record(), 0) + "\n";
            ASSERT_EQ(PerlReadTag(t->FileName(), dir / "alum.mdx", "NOMBRE", "N", theirs), 0);
            EXPECT_EQ(theirs, ours);
        }
    }
    ZELMOR_NEED_TOOL(ran == 2, "python3-dbf, Perl XBase and python3-dbfread");
}

namespace {

// Whether the tag NOMBRE finds the name.
bool FindsName(TDbfTable& Table, const std::string& Name) {
    TDbfCursor c(Table.shared_from_this());
    c.SetOrder(Table.FindTag("NOMBRE"));
    return c.Seek(Table.MakeKey(Table.FindTag("NOMBRE"), {TDbfValue::FromText(Name)}), dbfSeekExact);
}

// Record numbers whose deletion byte is neither blank nor '*': rows no
// writer wrote (a hole in the file).
std::vector<uint32_t> StrangeRows(TDbfTable& Table) {
    std::vector<uint32_t> strange;
    std::vector<char> buf(size_t(Table.RecordLength()));
    for (uint32_t r = 1; r <= Table.PhysicalCount(); ++r) {
        Table.Read(r, buf.data());
        if (buf[0] != ' ' && buf[0] != '*') strange.push_back(r);
    }
    return strange;
}

}  // namespace

// A write session stays open from its first change until the table is let
// go, and programs that take no locks write meanwhile: python3-dbf and Perl
// XBase append, rewrite, delete or empty rows between two of its changes,
// in the very tick of its last one (the file's time, and for a change in
// place its size, as ours left them), and the session goes on after that
// tick. The session shows what they wrote when its cursor goes back to the
// start, its next changes start from the file as it is (appended after
// their rows, their deletions kept, a row compared with the file before it
// is written back), and the index it leaves fits the rows, also at the next
// opening.
TEST(DbfOtherWriters, AWriteSessionTakesInWhatOtherWritersWroteBetweenTwoOfItsChanges) {
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        uint32_t Seen;              // visible rows after their write (the 27, and our first)
        const char* Name;           // a name they wrote, "" for none
        bool ThreeInPlace = false;  // they change record 3 in place
    };
    const TCase cases[] = {
        {"one row appended",
         {"append:N=31,EXPED=E1031,NOMBRE=Ib\xE1\xF1"
          "ez Ruiz Ana,TNC=DESO4,REPITE=T,ASIG1=LEN,DIV1=B"},
         29,
         "Ib\xE1\xF1"
         "ez Ruiz Ana"},
        {"a row rewritten in place", {"update:2:NOMBRE=Zubiri Otra,REPITE=T"}, 28, "Zubiri Otra"},
        {"a row deleted in place", {"delete:3"}, 27, "", true},
        {"emptied", {"empty"}, 0, ""},
    };
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases)
            for (bool looks : {true, false}) {
                SCOPED_TRACE(std::string(writer) + ", " + c.What +
                             (looks ? ", looked at before the next change" : ", the next change first"));
                TTempFolder dir;
                MakeStudentsTable(dir);
                {
                    auto t = TDbfTable::Open(dir / "alum");
                    TDbfCursor cursor(t);
                    ASSERT_EQ(Snapshot(*t).size(), 27u);  // every row read, as a screen shows them
                    AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Mart\xEDn Primera"}, {"TNC", "DESO4"}});

                    // In the tick of our append, keeping the file's time; we go on after it.
                    OtherWriterWritesInOurTick(writer, t->FileName(), c.Steps);
                    OurTickEnds();

                    if (looks) {
                        cursor.First();
                        EXPECT_EQ(cursor.RecordCount(), c.Seen);
                    }
                    AppendRow(*t, {{"N", "41"}, {"NOMBRE", "Mart\xEDn Segunda"}, {"TNC", "DESO4"}});
                    if (t->PhysicalCount() >= 3) {
                        // A row another screen edits: what it writes back is the row as it is now.
                        const auto editThree = [&] {
                            std::vector<char> row(size_t(t->RecordLength()));
                            t->Read(3, row.data());
                            t->SetText(row.data(), t->FieldIndex("GRUPO"), "B");
                            t->Update(3, row.data());
                        };
                        // A view that no reader's look has brought up to a
                        // row they changed in place (an append compares no
                        // row; the header may not tell) begins the edit
                        // from the row as it was: the post is refused, the
                        // view taken in, and the edit made again goes in.
                        const std::string edited = Outcome(editThree);
                        if (edited != "ok") {
                            EXPECT_TRUE(!looks && c.ThreeInPlace) << edited;
                            EXPECT_EQ(edited.substr(0, 5), std::to_string(dbeRowChanged)) << edited;
                            EXPECT_EQ(Outcome(editThree), "ok");
                        }
                    }
                    cursor.First();
                    EXPECT_EQ(cursor.RecordCount(), c.Seen + 1);
                    EXPECT_EQ(StrangeRows(*t), std::vector<uint32_t>{});
                    EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
                    EXPECT_TRUE(FindsName(*t, "Mart\xEDn Segunda"));
                    if (*c.Name) {
                        EXPECT_TRUE(FindsName(*t, c.Name));
                    }
                    t->Flush();
                    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
                    EXPECT_EQ(OutsideView(*t, t->FileName()), TheirView(*t));
                }  // let go: the next opening reads the files anew

                auto again = TDbfTable::Open(dir / "alum", dbfReadOnly);
                EXPECT_TRUE(again->State().MdxTrusted);
                EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
                EXPECT_EQ(TDbfCursor(again).RecordCount(), c.Seen + 1);
                EXPECT_EQ(OutsideView(*again, again->FileName()), TheirView(*again));
            }
}

// A row rewritten in place after the session's last change, in its very
// tick, before its flush: the index written at the flush holds the row as it
// is now.
TEST(DbfOtherWriters, TheIndexAWriteSessionLeavesHoldsARowRewrittenAfterItsLastChange) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TTempFolder dir;
        MakeStudentsTable(dir);
        {
            auto t = TDbfTable::Open(dir / "alum");
            ASSERT_EQ(Snapshot(*t).size(), 27u);
            AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Mart\xEDn Primera"}, {"TNC", "DESO4"}});
            OtherWriterWritesInOurTick(writer, t->FileName(), {"update:2:NOMBRE=Zubiri Otra"});
        }  // the session ends
        auto t = TDbfTable::Open(dir / "alum");
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        EXPECT_TRUE(FindsName(*t, "Zubiri Otra"));
        EXPECT_FALSE(FindsName(*t, "Alonso 2"));
    }
}

namespace {

// What each write a screen makes raises, tried one after the other on the
// students' table: an append, a rewrite, a deletion, an emptying.
std::vector<std::string> EveryWrite(TDbfTable& Table) {
    return {Outcome([&] {
                AppendRow(Table, {{"N", "50"}, {"NOMBRE", "Nadie Nuevo"}});
            }),
            Outcome([&] {
                Table.Update(1, Row(Table, {{"N", "1"}, {"NOMBRE", "Nadie Cambiado"}}).data());
            }),
            Outcome([&] { Table.Delete(2); }), Outcome([&] { Table.Empty(); })};
}

// The rows python3-dbf reads in a table (the deleted ones left out), as
// "N NOMBRE", one a line, in record order, in Windows-1252.
std::string PythonRows(const std::string& Dbf) {
    const char* script = "import sys, dbf\n"
                         "t = dbf.Table(sys.argv[1])\n"
                         "t.open(dbf.READ_ONLY)\n"
                         "for r in t:\n"
                         "    if not dbf.is_deleted(r):\n"
                         "        line = '%d %s\\n' % (int(r.n), r.nombre.strip())\n"
                         "        sys.stdout.buffer.write(line.encode('cp1252'))\n"
                         "t.close()\n";
    std::string out;
    EXPECT_EQ(RunCommand(PythonWith("dbf") + " -c " + ShellWord(script) + " " + ShellWord(Dbf), out), 0)
        << out;
    return out;
}

// The sample school's students' table as shipped (200 students), in Dir.
void CopySampleStudents(const TTempFolder& Dir) {
    for (const char* file : {"alum.dbf", "alum.mdx"})
        std::filesystem::copy_file(std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples" / "datos" / file,
                                   Dir / file);
}

// The students' tables the tests below run on.
struct TStudentsTable {
    const char* What;
    void (*Make)(const TTempFolder& Dir);
};
const TStudentsTable StudentsTables[] = {{"a table made here", MakeStudentsTable},
                                         {"the sample's", CopySampleStudents}};

}  // namespace

// Perl XBase remakes the students' table (writes it anew beside it and
// renames the new file over it) while this program holds it: only reading
// it, with a write session open, or in a batch; on a table made here and on
// the sample's. Every write from then on is refused naming the table, at
// whichever look finds the other file (a session's first change, any later
// one, a batch's end); the rows this program holds are still read; and the
// table in its place, with its index, stays as the other program made it:
// its rows are every row this program reported written, and no other.
// Opened again, the table takes writes.
TEST(DbfOtherWriters, WritesAfterAnotherProgramReplacedTheTableAreRefusedAndLandNowhere) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("perl-xbase"), "Perl XBase");
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const std::string replaced =
        std::to_string(dbeReplaced) +
        " La tabla alum ha sido sustituida por otro programa mientras estaba abierta: el "
        "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla.";
    const std::string batchDropped =
        std::to_string(dbeInterrupted) +
        " No se ha guardado ning\xFAn cambio de este proceso (tabla alum): mientras "
        "se preparaban, en la tabla alum otro programa la ha sustituido por otro "
        "fichero. Las tablas quedan como las dej\xF3 el otro programa; vuelva a "
        "hacerlo.";
    enum TWhile { Reading, Writing, InABatch };
    for (const TStudentsTable& table : StudentsTables)
        for (const TWhile w : {Reading, Writing, InABatch}) {
            SCOPED_TRACE(std::string(table.What) + ", " +
                         (w == Reading   ? "only read"
                          : w == Writing ? "a write session open"
                                         : "in a batch"));
            TTempFolder dir;
            table.Make(dir);
            std::string dbf, mdx;
            uint32_t visible = 0;
            {
                auto t = TDbfTable::Open(dir / "alum");
                TDbfCursor cursor(t);
                visible = cursor.RecordCount();
                if (w == InABatch) t->BeginHold(true);
                if (w != Reading)
                    AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Mart\xEDn Primera"}, {"TNC", "DESO4"}});
                std::string said;
                ASSERT_EQ(OtherWriterChangesLayout("perl-xbase", t->FileName(), {}, said), 0) << said;
                dbf = ReadBytes(dir / "alum.dbf");
                mdx = ReadBytes(dir / "alum.mdx");
                if (w == InABatch) {
                    AppendRow(*t, {{"N", "41"}, {"NOMBRE", "Mart\xEDn Segunda"}, {"TNC", "DESO4"}});
                    EXPECT_EQ(Outcome([&] { t->EndHold(); }), batchDropped);
                }
                for (const std::string& refused : EveryWrite(*t)) EXPECT_EQ(refused, replaced);
                cursor.First();
                EXPECT_EQ(cursor.RecordCount(), visible + (w == Writing ? 1 : 0));
                EXPECT_EQ(Outcome([&] { t->Flush(); }), "ok");
                // An opening meanwhile takes the table in the place, not the one this program held.
                auto other = TDbfTable::Open(dir / "alum");
                EXPECT_NE(other, t);
                EXPECT_EQ(TDbfCursor(other).RecordCount(), visible + (w == Writing ? 1 : 0));
            }
            EXPECT_EQ(ReadBytes(dir / "alum.dbf"), dbf);
            EXPECT_EQ(ReadBytes(dir / "alum.mdx"), mdx);
            const std::string theirs = PythonRows(dir / "alum.dbf");
            EXPECT_EQ(theirs.find("Nadie"), std::string::npos);
            EXPECT_EQ(theirs.find("Mart\xEDn Primera") != std::string::npos, w == Writing);
            EXPECT_EQ(theirs.find("Mart\xEDn Segunda"), std::string::npos);

            auto again = TDbfTable::Open(dir / "alum");
            EXPECT_EQ(TDbfCursor(again).RecordCount(), visible + (w == Writing ? 1 : 0));
            AppendRow(*again, {{"N", "42"}, {"NOMBRE", "Mart\xEDn Tercera"}, {"TNC", "DESO4"}});
            again->Flush();
            EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
            EXPECT_TRUE(FindsName(*again, "Mart\xEDn Tercera"));
        }
}

// python3-dbf changes the layout of the students' table in place (a field
// added, one dropped, one retyped to another type of the same width, which
// moves it last; python3-dbf takes every deleted row back meanwhile) while
// this program has it open, with a write session or only reading; a table
// made here and the sample's. The program never writes its own layout over
// the new one: every write is refused naming the table, the rows it holds
// are still read, and when it lets the table go the file and its index are
// byte for byte as the other program left them, every row there for it.
TEST(DbfOtherWriters, ALayoutAnotherProgramChangedIsNeverWrittenOver) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const std::string relaid =
        std::to_string(dbeRelaid) +
        " Otro programa ha cambiado los campos de la tabla alum mientras estaba abierta: el "
        "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla.";
    const std::vector<std::string> changes[] = {{"add:EXTRA C 10"}, {"drop:OPCION"}, {"retype:OPCION L"}};
    for (const TStudentsTable& table : StudentsTables)
        for (const auto& change : changes)
            for (const bool writing : {true, false}) {
                SCOPED_TRACE(std::string(table.What) + ", " + change.front() +
                             (writing ? ", a write session open" : ", only read"));
                TTempFolder dir;
                table.Make(dir);
                std::string dbf, mdx, rows;
                {
                    auto t = TDbfTable::Open(dir / "alum");
                    if (writing)
                        AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Mart\xEDn Primera"}, {"TNC", "DESO4"}});
                    const std::vector<std::string> held = Snapshot(*t);
                    std::string said;
                    ASSERT_EQ(OtherWriterChangesLayout("python3-dbf", t->FileName(), change, said), 0)
                        << said;
                    dbf = ReadBytes(dir / "alum.dbf");
                    mdx = ReadBytes(dir / "alum.mdx");
                    rows = PythonRows(dir / "alum.dbf");
                    for (const std::string& refused : EveryWrite(*t)) EXPECT_EQ(refused, relaid);
                    EXPECT_EQ(Snapshot(*t), held);
                    EXPECT_EQ(Outcome([&] { t->Flush(); }), "ok");
                }
                EXPECT_EQ(ReadBytes(dir / "alum.dbf"), dbf);
                EXPECT_EQ(ReadBytes(dir / "alum.mdx"), mdx);
                EXPECT_EQ(PythonRows(dir / "alum.dbf"), rows);
                EXPECT_EQ(rows.find("Mart\xEDn Primera") != std::string::npos, writing);
            }
}

// python3-dbf packs or empties a table while a batch of this program holds
// it (BeginHold), between two of its changes, in the tick of our last write
// (the batch ends within that tick, or after it). The batch goes on by the
// rows it knew and writes nothing before its end, which reads the rows it
// changed from the file: they are no longer as read, so none of its changes
// is written (its row appended neither), it says so naming the row, and the
// file is byte for byte as the other program left it, every row of it read
// by that program as before (the student that took record 20 is not
// overwritten by ours), with an index that fits.
TEST(DbfOtherWriters, ABatchAnotherProgramPackedOrEmptiedWritesNothingOfIt) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        uint32_t Left;    // the rows the other program leaves
        const char* Why;  // what the end says of the table
    };
    const TCase cases[] = {
        {"packed",
         {"delete:1", "delete:2", "delete:4", "pack"},
         24,
         "otro programa ha cambiado la fila (N 3, EXPED E1003, NOMBRE Jim\xE9nez 3), o ha puesto otra en su "
         "lugar al borrar filas, o al vaciar o reorganizar la tabla"},
        {"emptied",
         {"empty"},
         0,
         "otro programa ha borrado la fila (N 3, EXPED E1003, NOMBRE Jim\xE9nez 3), o ha vaciado o "
         "reorganizado la tabla"},
    };
    for (const TCase& c : cases)
        for (bool ourTick : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (ourTick ? ", ending in our tick" : ", ending after it"));
            TTempFolder dir;
            MakeStudentsTable(dir);
            std::string theirs, theirRows;
            {
                auto t = TDbfTable::Open(dir / "alum");
                ASSERT_EQ(Snapshot(*t).size(), 27u);
                t->BeginHold(true);
                t->Update(20, Row(*t, {{"N", "20"}, {"NOMBRE", "Zamora Veinte"}, {"TNC", "DESO4"}}).data());
                OtherWriterWritesInOurTick("python3-dbf", t->FileName(), c.Steps);
                if (!ourTick) OurTickEnds();
                theirs = ReadBytes(dir / "alum.dbf");
                theirRows = PythonRows(dir / "alum.dbf");
                AppendRow(*t, {{"N", "41"}, {"NOMBRE", "Mart\xEDn Segunda"}, {"TNC", "DESO4"}});
                t->Update(3, Row(*t, {{"N", "3"}, {"NOMBRE", "Zamora Tres"}, {"TNC", "DESO4"}}).data());
                EXPECT_EQ(Outcome([&] { t->EndHold(); }),
                          std::to_string(dbeInterrupted) +
                              " No se ha guardado ning\xFAn cambio de este proceso (tabla alum): mientras se "
                              "preparaban, en la tabla alum " +
                              c.Why +
                              ". Las tablas quedan como las dej\xF3 el otro programa; vuelva a hacerlo.");
                EXPECT_EQ(ReadBytes(dir / "alum.dbf"), theirs);
                EXPECT_EQ(PythonRows(dir / "alum.dbf"), theirRows);
                EXPECT_EQ(t->PhysicalCount(), c.Left);
                EXPECT_EQ(StrangeRows(*t), std::vector<uint32_t>{});
                EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
                EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
                EXPECT_EQ(OutsideView(*t, t->FileName()), TheirView(*t));
            }
            EXPECT_EQ(ReadBytes(dir / "alum.dbf"), theirs);
            auto again = TDbfTable::Open(dir / "alum", dbfReadOnly);
            EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
            EXPECT_EQ(TDbfCursor(again).RecordCount(), c.Left);
            EXPECT_EQ(CheckOrdersAgainstSort(*again), std::vector<std::string>{});
        }
}

// A table another program made anew (Perl XBase remaking it) keeps its
// index beside it but flags neither that index as the table's production
// index (header byte 28) nor the fields it has tags on (byte 31 of their
// descriptors). The first write session of this program flags both, the
// fields as a table made here has them (a descending tag noted in byte 30),
// so other dBase readers find the index again; the students' table and
// the types' table, whose NALUM tag is descending.
TEST(DbfOtherWriters, AWriteSessionFlagsTheIndexedFieldsOfATableAnotherProgramMadeAnew) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    for (const size_t which : {size_t(6), size_t(7)}) {
        const TSchoolTable& table = SchoolTables()[which];
        SCOPED_TRACE(table.Name);
        TTempFolder dir;
        const std::string path = dir / table.Name;
        TDbfTable::Create(path, table.Fields, table.Indexes);
        // Rows numbered N (and counting N students, in the types' table).
        auto append = [&](TDbfTable& T, const char* N) {
            std::vector<char> row = Row(T, {{"N", N}, {"TNC", "DESO4"}});
            if (T.FieldIndex("NALUM") >= 0) T.SetText(row.data(), T.FieldIndex("NALUM"), N);
            T.Append(row.data());
        };
        {
            auto t = TDbfTable::Open(path);
            for (const char* n : {"2", "1"}) append(*t, n);
        }
        // Bytes 30 and 31 of each field's descriptor.
        auto flags = [&](const std::string& Dbf) {
            std::string f;
            for (size_t i = 0; i < table.Fields.size(); ++i) f += Dbf.substr(32 + 32 * i + 30, 2);
            return f;
        };
        const std::string made = ReadBytes(path + ".dbf");
        ASSERT_EQ(made[28], 1);
        ASSERT_NE(flags(made), std::string(2 * table.Fields.size(), '\0'));
        std::string said;
        ASSERT_EQ(OtherWriterChangesLayout("perl-xbase", path + ".dbf", {}, said), 0) << said;
        const std::string remade = ReadBytes(path + ".dbf");
        ASSERT_EQ(remade[28], 0);
        ASSERT_EQ(flags(remade), std::string(2 * table.Fields.size(), '\0'));

        {
            // An order of this program's own, on a field no tag is on, is
            // no tag of the index and marks nothing.
            auto t = TDbfTable::Open(path);
            size_t untagged = 0;
            while (untagged < table.Fields.size() &&
                   (made[32 + 32 * untagged + 31] != 0 || table.Fields[untagged].Type != 'C'))
                ++untagged;
            ASSERT_LT(untagged, table.Fields.size());
            t->OrderForFields(table.Fields[untagged].Name);
            append(*t, "3");
        }
        const std::string written = ReadBytes(path + ".dbf");
        EXPECT_EQ(written[28], 1);
        EXPECT_EQ(flags(written), flags(made));
        auto t = TDbfTable::Open(path, dbfReadOnly);
        EXPECT_TRUE(t->State().MdxTrusted);
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        std::string numbers;
        ASSERT_EQ(PerlReadTag(path + ".dbf", path + ".mdx", "N", "N", numbers), 0);
        EXPECT_EQ(numbers, "1\n2\n3\n");
    }
}

namespace {

// The seeks a screen makes for the key "Zubiri Nueva" / 77 on the table
// KeyedNotes makes: what each lands on ("" for nothing).
struct TKeySeek {
    const char* What;
    const char* Tag;
    bool Nearest;
    std::function<TDbfValue()> Value;
    bool Partial = false;
    const char* Before = "";  // what it lands on before the key is written
};

// A table of ten rows (N 1 to 10, NOMBRE "Alonso 01" ...) with a field tag,
// a descending tag and an expression tag, written and closed: its .mdx
// carries the stamp of the file as we left it.
void KeyedNotes(const std::string& Path) {
    TDbfTable::Create(
        Path, {{"N", 'N', 4, 0}, {"NOMBRE", 'C', 20, 0}},
        {{"NOMBRE", "NOMBRE"}, {"NDESC", "N", true}, {"NOMUP", "UPPER(NOMBRE)", false, false, true}});
    auto t = TDbfTable::Open(Path);
    for (int n = 1; n <= 10; ++n)
        AppendRow(*t, {{"N", std::to_string(n)},
                       {"NOMBRE", "Alonso " + std::string(n < 10 ? "0" : "") + std::to_string(n)}});
}

std::string LandsOn(TDbfTable& Table, const TKeySeek& Seek) {
    TDbfCursor c(Table.shared_from_this());
    const int order = Table.FindTag(Seek.Tag);
    c.SetOrder(order);
    const bool found = c.Seek(Table.MakeKey(order, {Seek.Value()}, Seek.Partial),
                              Seek.Nearest ? dbfSeekNearest : dbfSeekExact);
    if (!found || !c.OnRecord()) return "";
    return Table.GetText(c.Record(), Table.FieldIndex("NOMBRE"));
}

}  // namespace

// python3-dbf and Perl XBase add a row with a key, or give an existing row
// that key, after our last look, and never touch the .mdx: in the tick of
// our last write (the file's time kept), or setting the file's time far
// behind or ahead of the machine's clock. A seek for that key, exact or
// nearest (partial, or one that lands past the key on another row), on a
// field tag, a descending one or an expression, finds the row: by a
// program that held the table open with its orders read, and by one that
// opens it afterwards (where the .mdx still carries a stamp that fits a
// file changed in place in our tick). No tick of our clock goes by: a miss
// looks at the file whatever the clock says. A hit costs no look; a miss
// one at most.
TEST(DbfOtherWriters, ASeekFindsAKeyAnotherProgramWroteSinceOurLastLook) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const TKeySeek seeks[] = {
        // First: a seek before it would take the change in.
        {"nearest, past the key", "NDESC", true, [] { return TDbfValue::FromNumber(77); }, false,
         "Alonso 10"},
        {"exact", "NOMBRE", false, [] { return TDbfValue::FromText("Zubiri Nueva"); }},
        {"nearest, partial", "NOMBRE", true, [] { return TDbfValue::FromText("Zub"); }, true},
        {"descending", "NDESC", false, [] { return TDbfValue::FromNumber(77); }},
        {"expression", "NOMUP", false, [] { return TDbfValue::FromText("ZUBIRI NUEVA"); }},
    };
    const std::pair<const char*, const char*> changes[] = {
        {"appended", "append:N=77,NOMBRE=Zubiri Nueva"}, {"renumbered", "update:4:N=77,NOMBRE=Zubiri Nueva"}};
    enum TTime { OurTick, Behind, Ahead };
    for (const char* writer : OtherWriters)
        for (const auto& [what, step] : changes)
            for (TTime time : {OurTick, Behind, Ahead})
                for (bool held : {true, false}) {
                    SCOPED_TRACE(std::string(writer) + ", " + what +
                                 (time == OurTick  ? ", in our tick"
                                  : time == Behind ? ", time behind"
                                                   : ", time ahead") +
                                 (held ? ", held open" : ", opened afterwards"));
                    TTempFolder dir;
                    const std::string path = dir / "notas";
                    KeyedNotes(path);
                    std::shared_ptr<TDbfTable> t;
                    if (held) {
                        t = TDbfTable::Open(path, dbfReadOnly);
                        for (const TKeySeek& s : seeks) EXPECT_EQ(LandsOn(*t, s), s.Before) << s.What;
                    }
                    const std::string dbf = path + ".dbf";
                    if (time == OurTick) {
                        OtherWriterWritesInOurTick(writer, dbf, {step});
                    } else {
                        OtherWriterWritesNow(writer, dbf, {step});
                        const time_t now = ::time(nullptr);
                        const timespec when[2] = {
                            {0, UTIME_OMIT}, {time == Behind ? now - 400 * 86400 : now + 400 * 86400, 0}};
                        ASSERT_EQ(::utimensat(AT_FDCWD, dbf.c_str(), when, 0), 0);
                    }
                    if (!held) t = TDbfTable::Open(path, dbfReadOnly);
                    for (const TKeySeek& s : seeks) {
                        const uint64_t looks = t->State().Looks;
                        EXPECT_EQ(LandsOn(*t, s), "Zubiri Nueva") << s.What;
                        EXPECT_LE(t->State().Looks - looks, 1u) << s.What;
                    }
                    // Found, the key costs no look.
                    const uint64_t looks = t->State().Looks;
                    for (const TKeySeek& s : seeks) EXPECT_EQ(LandsOn(*t, s), "Zubiri Nueva") << s.What;
                    EXPECT_EQ(t->State().Looks, looks);
                }
}

// What a seek costs: a hit reads nothing from the file and takes no look;
// a miss takes one look, which on a file whose time is settled reads its
// header alone, and while the tick of the file's time may still hide
// another program's write reads the rows as well.
TEST(DbfOtherWriters, ASeekThatMissesLooksOnceAndReadsTheRowsOnlyWhileTheTickMayHideAWrite) {
    TTempFolder dir;
    const std::string path = dir / "notas";
    KeyedNotes(path);
    TReadLogFs fs;
    auto t = TDbfTable::Open(path, dbfReadOnly, &fs);
    const TKeySeek hit{"hit", "NOMBRE", false, [] { return TDbfValue::FromText("Alonso 04"); }};
    const TKeySeek miss{"miss", "NOMBRE", false, [] { return TDbfValue::FromText("Zubiri Nueva"); }};
    ASSERT_EQ(LandsOn(*t, hit), "Alonso 04");  // the orders come in
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "in the tick of the file's time");
        if (settled) {
            OurTickEnds();
            TDbfCursor(t).First();  // a reader's look reads the rows once
        }
        const uint64_t looks = t->State().Looks;
        fs.ReadCalls = 0;
        EXPECT_EQ(LandsOn(*t, hit), "Alonso 04");
        EXPECT_EQ(t->State().Looks, looks);
        EXPECT_EQ(fs.ReadCalls, 0);
        EXPECT_EQ(LandsOn(*t, miss), "");
        EXPECT_EQ(t->State().Looks, looks + 1);
        if (settled) EXPECT_EQ(fs.ReadCalls, 1);
        else EXPECT_GT(fs.ReadCalls, 1);
    }
}

namespace {

// The operating system's files on a file system that keeps no time for
// them (Modified 0: unknown).
class TTimelessFile : public TForwardingFile {
public:
    using TForwardingFile::TForwardingFile;
    uint64_t Modified() override { return 0; }
    std::pair<uint64_t, uint64_t> SizeAndModified() override { return {Size(), 0}; }
    TDbfFileLook Look() override {
        TDbfFileLook look = TForwardingFile::Look();
        look.Modified = 0;
        return look;
    }
};
class TTimelessFs : public TNativeFsLayer {
public:
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return std::make_unique<TTimelessFile>(Native().Open(Path, Writable));
    }
};

}  // namespace

// On a file system that keeps no time for its files, nothing but the rows
// can tell that another program rewrote one in place, its header as it was:
// a seek for the key it wrote finds the row, and a reader's look once the
// tick is over shows it; not once, but after each such write.
TEST(DbfOtherWriters, AWriteInPlaceIsTakenInWhereTheFileSystemKeepsNoTimes) {
    const TKeySeek zubiri{"exact", "NOMBRE", false, [] { return TDbfValue::FromText("Zubiri Nueva"); }};
    const TKeySeek otra{"exact", "NOMBRE", false, [] { return TDbfValue::FromText("Zubiri Otra"); }};
    for (const bool seek : {true, false}) {
        SCOPED_TRACE(seek ? "a seek for the key" : "a reader's look once the tick is over");
        TTempFolder dir;
        const std::string path = dir / "notas";
        KeyedNotes(path);
        TTimelessFs fs;
        auto t = TDbfTable::Open(path, dbfReadOnly, &fs);
        EXPECT_EQ(LandsOn(*t, zubiri), "");
        const uint64_t at = uint64_t(t->State().HeaderLength) + 3 * uint64_t(t->RecordLength()) + 5;
        const auto rewrite = [&](const std::string& Name) {
            auto other = TDbfFileSystem::Native().Open(path + ".dbf", true);
            std::string bytes = Name;
            bytes.resize(20, ' ');
            other->Write(at, bytes.data(), bytes.size());
        };
        const auto fourth = [&] {
            TDbfCursor c(t);
            for (int i = 0; i < 4; ++i) c.Next();
            return t->GetText(c.Record(), t->FieldIndex("NOMBRE"));
        };
        for (const auto& [name, key] :
             {std::pair{"Zubiri Nueva", &zubiri}, std::pair{"Zubiri Otra", &otra}}) {
            SCOPED_TRACE(name);
            OurTickEnds();
            rewrite(name);
            if (seek) {
                EXPECT_EQ(LandsOn(*t, *key), name);
            } else {
                OurTickEnds();
                EXPECT_EQ(fourth(), name);
            }
        }
    }
}

// A row another program rewrote in the tick of the file's time, where the
// view never read it, is told from the view by its keys alone: a key that
// differs only in its last byte is taken in as any other.
TEST(DbfOtherWriters, ASeekFindsAKeyAnotherProgramChangedOnlyInItsLastByte) {
    const std::string name = "Alonso 04          X";  // the field's 20 bytes
    const TKeySeek last{"exact", "NOMBRE", false, [&] { return TDbfValue::FromText(name); }};
    TTempFolder dir;
    const std::string path = dir / "notas";
    KeyedNotes(path);
    auto t = TDbfTable::Open(path, dbfReadOnly);
    EXPECT_EQ(LandsOn(*t, last), "");  // the orders come from the index; no row is read
    const uint64_t end4 = uint64_t(t->State().HeaderLength) + 4 * uint64_t(t->RecordLength());
    InOurTick(path + ".dbf",
              [&] { TDbfFileSystem::Native().Open(path + ".dbf", true)->Write(end4 - 1, "X", 1); });
    EXPECT_EQ(LandsOn(*t, last), name);
}

// A seek that misses right after this program's own write reads no row
// when the view was checked against the rows before that write and no
// other program's time is in its tick: nothing another program wrote
// before our write is missing from the view. It reads them while the
// tick of the time the opening found may go on (the program that wrote
// last may still be writing), every time; once when they were never read
// since the opening; and once when the tick of our write is over, for
// what another program may have written in it after us.
TEST(DbfOtherWriters, ASeekThatMissesAfterOurOwnWriteReadsTheRowsOnlyWhenTheViewMayLackAWrite) {
    struct TCase {
        const char* What;
        bool OpeningTickOver;     // the tick of the time the opening found is over before our write
        bool Checked;             // and a reader's look read the rows then
        bool OurTickOver;         // the tick of our write is over before the misses
        std::vector<bool> Reads;  // whether each miss after our write reads the rows
    };
    const TCase cases[] = {
        {"the view checked", true, true, false, {false, false}},
        {"the rows not read since the opening", true, false, false, {true, false}},
        {"in the tick of the opening's time", false, false, false, {true, true}},
        {"the view checked, the tick of our write over", true, true, true, {true, false}},
    };
    const TKeySeek hit{"hit", "NOMBRE", false, [] { return TDbfValue::FromText("Alonso 04"); }};
    const TKeySeek miss{"miss", "NOMBRE", false, [] { return TDbfValue::FromText("Zubiri Nueva"); }};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir;
        const std::string path = dir / "notas";
        KeyedNotes(path);
        // A day back: our write gives the file another time for sure.
        const std::string dbf = path + ".dbf";
        const timespec dayBack[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 86400, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dbf.c_str(), dayBack, 0), 0);
        TReadLogFs fs;
        auto t = TDbfTable::Open(path, dbfReadWrite, &fs);
        ASSERT_EQ(LandsOn(*t, hit), "Alonso 04");  // the orders come in
        if (c.OpeningTickOver) OurTickEnds();
        if (c.Checked) TDbfCursor(t).First();  // a reader's look reads the rows once
        const std::vector<char> asRead = RecordOf(*t, 3);
        t->Update(3, WithText(*t, asRead, "NOMBRE", "Alonso 03 bis").data(), asRead.data());
        ASSERT_TRUE(t->State().RowsOwed);
        if (c.OurTickOver) OurTickEnds();
        for (size_t i = 0; i < c.Reads.size(); ++i) {
            SCOPED_TRACE("miss " + std::to_string(i + 1));
            const uint64_t looks = t->State().Looks;
            fs.ReadCalls = 0;
            EXPECT_EQ(LandsOn(*t, miss), "");
            EXPECT_EQ(t->State().Looks, looks + 1);
            if (c.Reads[i]) EXPECT_GT(fs.ReadCalls, 1);
            else EXPECT_EQ(fs.ReadCalls, 1);  // the header alone
        }
    }
}

namespace {

// What another program's write makes of the bytes of a table of Rows rows
// (N 1 .. Rows, NOMBRE "Alonso 0001" ...), given where its records start
// and how long each is, and where NOMBRE and N lie in a record.
struct TTheirWrite {
    const char* What;
    uint32_t Rows;
    std::function<void(std::string& Bytes, size_t Header, size_t Length, size_t Name, size_t Number)> Write;
    uint32_t Seen;      // rows shown afterwards
    const char* Finds;  // a name a seek finds afterwards
    const char* Gone;   // a name no seek finds afterwards ("" for none)
};

std::string Padded(const std::string& Text, size_t Width) {
    std::string out = Text.substr(0, Width);
    out.resize(Width, ' ');
    return out;
}

// The record count in the header set to Count, the file cut or grown to its
// records and end mark.
void CountRecords(std::string& Bytes, size_t Header, size_t Length, uint32_t Count) {
    Bytes.resize(Header + size_t(Count) * Length);
    Bytes += '\x1A';
    for (int i = 0; i < 4; ++i) Bytes[4 + size_t(i)] = char((Count >> (8 * i)) & 0xFF);
}

}  // namespace

// Another program rewrites keys in place, appends rows, cuts rows off the
// end, deletes rows, or rewrites most of the keys, while we hold the table
// with every order in memory; its write gives the file another time. A
// reader's look takes the rows in: each order holds every row at its key's
// place (a few moved where they go, or the order sorted anew where most
// keys changed), the deleted rows are not shown, and a seek finds a name
// that program wrote and none it took away.
TEST(DbfOtherWriters, ATakenInChangeKeepsEveryOrderInStepWithTheRows) {
    const auto name = [](uint32_t I) {
        char text[16];
        std::snprintf(text, sizeof text, "%04u", I);
        return std::string(text);
    };
    const auto rewrite = [&](std::string& B, size_t Header, size_t Length, size_t Name, size_t Number,
                             uint32_t Row, const std::string& To, uint32_t N) {
        const size_t at = Header + size_t(Row - 1) * Length;
        B.replace(at + Name, 20, Padded(To, 20));
        B.replace(
            at + Number, 6,
            Padded(std::string(6 - std::min<size_t>(6, std::to_string(N).size()), ' ') + std::to_string(N),
                   6));
    };
    const TTheirWrite cases[] = {
        {"three keys rewritten in place", 120,
         [&](std::string& B, size_t H, size_t L, size_t Name, size_t Number) {
             for (uint32_t r : {1u, 50u, 120u})
                 rewrite(B, H, L, Name, Number, r, "Zubiri " + name(r), 900 + r);
         },
         120, "Zubiri 0050", "Alonso 0050"},
        {"rows appended", 120,
         [&](std::string& B, size_t H, size_t L, size_t Name, size_t Number) {
             CountRecords(B, H, L, 130);
             for (uint32_t r = 121; r <= 130; ++r) {
                 B.replace(H + size_t(r - 1) * L, L, std::string(L, ' '));
                 rewrite(B, H, L, Name, Number, r, "Casas " + name(r), r);
             }
         },
         130, "Casas 0125", ""},
        {"rows cut off the end", 120,
         [&](std::string& B, size_t H, size_t L, size_t, size_t) { CountRecords(B, H, L, 100); }, 100,
         "Alonso 0100", "Alonso 0110"},
        {"rows deleted", 120,
         [&](std::string& B, size_t H, size_t L, size_t, size_t) {
             for (uint32_t r = 2; r <= 120; r += 30) B[H + size_t(r - 1) * L] = '*';
         },
         116, "Alonso 0003", "Alonso 0032"},
        {"most keys rewritten", 6000,
         [&](std::string& B, size_t H, size_t L, size_t Name, size_t Number) {
             for (uint32_t r = 1; r <= 5000; ++r)
                 rewrite(B, H, L, Name, Number, r, "Zubiri " + name(6000 - r), r);
         },
         6000, "Zubiri 4321", "Alonso 1679"},
    };
    for (const TTheirWrite& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir;
        const std::string path = dir / "notas";
        TDbfTable::Create(path, {{"N", 'N', 6, 0}, {"NOMBRE", 'C', 20, 0}},
                          {{"NOMBRE", "NOMBRE"}, {"NDESC", "N", true}});
        auto t = TDbfTable::Open(path);
        t->BeginHold(true);
        for (uint32_t r = 1; r <= c.Rows; ++r)
            AppendRow(*t, {{"N", std::to_string(r)}, {"NOMBRE", "Alonso " + name(r)}});
        t->EndHold();
        ASSERT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});  // every order in memory
        const std::string dbf = t->FileName();
        std::string bytes = ReadBytes(dbf);
        c.Write(bytes, size_t(t->State().HeaderLength), size_t(t->RecordLength()),
                size_t(t->Field(t->FieldIndex("NOMBRE")).Offset),
                size_t(t->Field(t->FieldIndex("N")).Offset));
        WriteBytes(dbf, bytes);
        const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 400 * 86400, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dbf.c_str(), later, 0), 0);

        TDbfCursor reader(t);
        reader.First();  // a reader's look takes the file in
        EXPECT_EQ(reader.RecordCount(), c.Seen);
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
        const auto seek = [&](const char* Name) {
            return LandsOn(*t, {"name", "NOMBRE", false, [&] { return TDbfValue::FromText(Name); }});
        };
        EXPECT_EQ(seek(c.Finds), c.Finds);
        if (*c.Gone) {
            EXPECT_EQ(seek(c.Gone), "");
        }
    }
}

// python3-dbf sets the code page of a table of ours that nobody holds open
// (its header's byte 29, the language driver, and the date of its last
// write, no other byte): on a table made here and on the sample's, as an
// earlier version wrote it. The table is taken with the code page that program gave it, neither refused
// as damaged nor taken for one whose fields another program changed (our
// mark stays, and with it the index); it takes our writes and keeps that
// code page. A field's descriptor changed as well is still refused.
TEST(DbfOtherWriters, ACodePageAnotherProgramSetsIsTakenWithTheTable) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    struct TCodePage {
        const char* Name;
        uint8_t Driver;
    };
    const TCodePage codePages[] = {{"cp850", 0x02}, {"cp437", 0x01}, {"cp1252", 0x03}};
    for (const TStudentsTable& table : StudentsTables)
        for (const TCodePage& page : codePages) {
            SCOPED_TRACE(std::string(table.What) + ", " + page.Name);
            TTempFolder dir;
            table.Make(dir);
            const std::string dbf = dir / "alum.dbf";
            std::vector<std::string> rows;
            {
                auto t = TDbfTable::Open(dir / "alum", dbfReadOnly);
                rows = Snapshot(*t);
            }
            const std::string before = ReadBytes(dbf);
            std::string said;
            ASSERT_EQ(OtherWriterWrites("python3-dbf", dbf, {std::string("codepage:") + page.Name}, said), 0)
                << said;
            const std::string changed = ReadBytes(dbf);
            ASSERT_EQ(uint8_t(changed[29]), page.Driver);
            // Beside the date of its last write (bytes 1 to 3).
            ASSERT_TRUE(changed[0] + changed.substr(4, 25) + changed.substr(30) ==
                        before[0] + before.substr(4, 25) + before.substr(30));

            const TDbfTableEnd end = TDbfTable::MeasureEnd(dir / "alum");
            EXPECT_FALSE(end.Rewritten);
            EXPECT_FALSE(end.Damaged());
            {
                auto t = TDbfTable::Open(dir / "alum");
                EXPECT_EQ(t->LanguageDriver(), page.Driver);
                EXPECT_EQ(Snapshot(*t), rows);
                EXPECT_TRUE(CheckOrdersAgainstSort(*t).empty());
                AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nueva"}, {"TNC", "DESO4"}});
            }
            EXPECT_EQ(uint8_t(ReadBytes(dbf)[29]), page.Driver);
            std::string leidos;
            EXPECT_EQ(OtherWriterReads("python3-dbf", dbf, {"N", "NOMBRE"}, leidos), 0) << leidos;
            EXPECT_NE(leidos.find("40|Nueva\n"), std::string::npos);
            {
                auto t = TDbfTable::Open(dir / "alum", dbfReadOnly);
                EXPECT_EQ(Snapshot(*t).size(), rows.size() + 1);
                EXPECT_TRUE(CheckOrdersAgainstSort(*t).empty());
            }

            // The first field's name, another valid name in the same width,
            // as a flipped byte leaves it.
            std::string flipped = ReadBytes(dbf);
            flipped[32] = char(flipped[32] ^ 0x01);
            WriteBytes(dbf, flipped);
            EXPECT_EQ(Code(Outcome([&] { TDbfTable::Open(dir / "alum", dbfReadOnly); })),
                      std::to_string(dbeDamaged));
        }
}

// python3-dbf and Perl XBase caught half way through an append, after our
// last look: the header already counts their row, the file does not hold it
// yet. A seek for its key that misses, or a range of that key that shows no
// record, then waits a moment and looks again, as a write does, and finds
// the row once the file holds it; while the file stays half way it looks a
// few times at most and answers from what it holds, with no error, and
// finds the row the next time once it is whole.
TEST(DbfOtherWriters, ASeekThatMissesWhileAnotherProgramIsHalfWayFindsItsRowOnceWritten) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const TKeySeek miss{"exact", "NOMBRE", false, [] { return TDbfValue::FromText("Zubiri Nueva"); }};
    const auto ranged = [](TDbfTable& Table) {
        TDbfCursor c(Table.shared_from_this());
        const int order = Table.FindTag("NOMBRE");
        c.SetOrder(order);
        const TDbfKey key = Table.MakeKey(order, {TDbfValue::FromText("Zubiri Nueva")});
        c.SetRange(&key, &key);
        return c.First() ? Table.GetText(c.Record(), Table.FieldIndex("NOMBRE")) : std::string();
    };
    struct TWay {
        const char* What;
        std::function<std::string(TDbfTable&)> LandsOn;
        uint64_t FirstLooks;  // before the miss's
    };
    const TWay ways[] = {{"a seek", [&](TDbfTable& Table) { return LandsOn(Table, miss); }, 0},
                         {"a range", ranged, 1}};
    for (const char* writer : OtherWriters)
        for (const TWay& way : ways)
            for (bool whole : {true, false}) {
                SCOPED_TRACE(std::string(writer) + ", " + way.What +
                             (whole ? ", its row written while we wait" : ", half way through every wait"));
                TTempFolder dir;
                const std::string path = dir / "notas", dbf = path + ".dbf";
                KeyedNotes(path);
                TInterposedFs fs;
                auto t = TDbfTable::Open(path, dbfReadOnly, &fs);
                ASSERT_EQ(way.LandsOn(*t), "");  // the orders come in
                const std::string before = ReadBytes(dbf);
                OtherWriterWritesNow(writer, dbf, {"append:N=77,NOMBRE=Zubiri Nueva"});
                const std::string after = ReadBytes(dbf);
                ASSERT_GT(after.size(), before.size());
                // Its header first, counting the row; the records as they were.
                WriteBytes(dbf, after.substr(0, 32) + before.substr(32));
                if (whole) fs.DuringPause = [&] { WriteBytes(dbf, after); };
                const uint64_t looks = t->State().Looks;
                EXPECT_EQ(way.LandsOn(*t), whole ? "Zubiri Nueva" : "");
                EXPECT_FALSE(fs.DuringPause) << "no wait of ours to land in";
                EXPECT_LE(t->State().Looks - looks, way.FirstLooks + 1 + std::size(DbfParts::SettlePauses));
                if (whole) continue;
                WriteBytes(dbf, after);
                EXPECT_EQ(way.LandsOn(*t), "Zubiri Nueva");
            }
}
