// Tables that other dBase programs write in place: python3-dbf and Perl
// XBase append, rewrite, delete and empty the rows of our tables, leave the
// header bytes the format reserves as they found them and never touch the
// .mdx. Every row they wrote is read, by a program that had the table open
// as by one that opens it afterwards, and the stale index is rebuilt; a
// program that writes the table meanwhile loses none of them.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/db/DbfInternal.h"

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
// XBase append, rewrite, delete or empty rows between two of its changes.
// The session shows what they wrote when its cursor goes back to the start,
// its next changes start from the file as it is (appended after their rows,
// their deletions kept, a row read again before it is written back), and
// the index it leaves fits the rows, also at the next opening.
TEST(DbfOtherWriters, AWriteSessionTakesInWhatOtherWritersWroteBetweenTwoOfItsChanges) {
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        uint32_t Seen;     // visible rows after their write (the 27, and our first)
        const char* Name;  // a name they wrote, "" for none
    };
    const TCase cases[] = {
        {"one row appended",
         {"append:N=31,EXPED=E1031,NOMBRE=Ib\xE1\xF1"
          "ez Ruiz Ana,TNC=DESO4,REPITE=T,ASIG1=LEN,DIV1=B"},
         29,
         "Ib\xE1\xF1"
         "ez Ruiz Ana"},
        {"a row rewritten in place", {"update:2:NOMBRE=Zubiri Otra,REPITE=T"}, 28, "Zubiri Otra"},
        {"a row deleted in place", {"delete:3"}, 27, ""},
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

                    OtherWriterWritesLater(writer, t->FileName(), c.Steps);

                    if (looks) {
                        cursor.First();
                        EXPECT_EQ(cursor.RecordCount(), c.Seen);
                    }
                    AppendRow(*t, {{"N", "41"}, {"NOMBRE", "Mart\xEDn Segunda"}, {"TNC", "DESO4"}});
                    if (t->PhysicalCount() >= 3) {
                        // A row another screen edits: what it writes back is the row as it is now.
                        std::vector<char> row(size_t(t->RecordLength()));
                        t->Read(3, row.data());
                        t->SetText(row.data(), t->FieldIndex("GRUPO"), "B");
                        t->Update(3, row.data());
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

// A row rewritten in place after the session's last change, before its
// flush: the index written at the flush holds the row as it is now.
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
            OtherWriterWritesLater(writer, t->FileName(), {"update:2:NOMBRE=Zubiri Otra"});
        }  // the session ends
        auto t = TDbfTable::Open(dir / "alum");
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        EXPECT_TRUE(FindsName(*t, "Zubiri Otra"));
        EXPECT_FALSE(FindsName(*t, "Alonso 2"));
    }
}
