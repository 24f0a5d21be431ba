// A write lands on a record only when the file, read at that moment under
// the lock, holds there the row the writer read: whatever the engine's cache
// holds, and whatever the file's size and time say. Other dBase programs
// (python3-dbf, Perl XBase, a plain copy) write in the very tick of our last
// write, as on a FAT stick whose clock ticks every 2 s (the file's time is
// set back to ours), or right after one of our writes (a file layer lands
// their write there), and none of what they wrote is ever written over.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

#include "DbTestSupport.h"
#include "platform/db/DbfInternal.h"
#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"
#include "tests/db/JournalFixture.h"

namespace {

// Rows students (thirty unless told), none deleted: N and EXPED from 1
// (E1001 ...), NOMBRE "Alumno 01" ...; flushed and closed. A school's
// students are written in one batch.
void MakeThirty(const TTempFolder& Dir, TDbfFileSystem* Fs = nullptr, int Rows = 30,
                const std::string& Name = "alum") {
    MakeStudents(Dir / Name, Rows, Fs);
}

// A change of ours to record RecNo, begun from the row as the view holds it.
void OurChange(TDbfTable& Table, uint32_t RecNo, const char* Field, const std::string& Text) {
    const std::vector<char> asRead = RecordOf(Table, RecNo);
    Table.Update(RecNo, WithText(Table, asRead, Field, Text).data(), asRead.data());
}

// What Writer reads of the table: "N|EXPED|NOMBRE|GRUPO" a row.
std::string TheirRows(const std::string& Writer, const std::string& Dbf) {
    std::string out;
    EXPECT_EQ(OtherWriterReads(Writer, Dbf, {"N", "EXPED", "NOMBRE", "GRUPO"}, out), 0) << out;
    return out;
}

// The rows as this program's view shows them, as TheirRows gives them.
std::string OurRows(TDbfTable& Table) {
    std::string out;
    TDbfCursor c(Table.shared_from_this());
    for (bool on = c.First(); on; on = c.Next()) {
        std::string line;
        for (const char* f : {"N", "EXPED", "NOMBRE", "GRUPO"}) {
            std::string text = ToUtf8(Table.GetText(c.Record(), Table.FieldIndex(f)));
            if (std::string(f) == "N") text = std::to_string(int(Table.GetNumber(c.Record(), 0)));
            line += (line.empty() ? "" : "|") + text;
        }
        out += line + "\n";
    }
    return out;
}

// The rows of MakeThirty's table, as TheirRows gives them, with the group
// TThirtyOpen's change gave student 1; Change gives each row's name and
// group as the programs that wrote the table meant to leave them.
std::string
ThirtyAsMeant(int Rows, const std::function<void(int Row, std::string& Nombre, std::string& Grupo)>& Change) {
    std::string out;
    for (int r = 1; r <= Rows; ++r) {
        char name[16];
        std::snprintf(name, sizeof name, "Alumno %02d", r % 100);
        std::string nombre = name, grupo = r == 1 ? "A" : "";
        Change(r, nombre, grupo);
        out += std::to_string(r) + "|E" + std::to_string(1000 + r) + "|" + nombre + "|" + grupo + "\n";
    }
    return out;
}

// What another process does to a file, with Bytes in a file of its own
// first: Command gets that file's path. A descriptor of the file opened and
// closed in this process would let go of this process's locks on it.
void ElsewhereWith(const std::string& Bytes, const std::function<std::string(const std::string&)>& Command) {
    TTempFolder aside;
    const std::string bytes = aside / "bytes";
    WriteBytes(bytes, Bytes);
    std::string said;
    ASSERT_EQ(RunCommand(Command(bytes), said), 0) << said;
}

// Writes bytes at Offset of a file, as a program that takes no locks does.
void WriteInPlace(const std::string& Path, uint64_t Offset, const std::string& Bytes) {
    ElsewhereWith(Bytes, [&](const std::string& From) {
        return "dd if=" + ShellWord(From) + " of=" + ShellWord(Path) +
               " bs=1 seek=" + std::to_string(Offset) + " conv=notrunc status=none";
    });
}

// Copies Bytes over the file in place, as cp does (the same file, cut and
// written again).
void CopyOver(const std::string& Path, const std::string& Bytes) {
    ElsewhereWith(Bytes,
                  [&](const std::string& From) { return "cp " + ShellWord(From) + " " + ShellWord(Path); });
}

// The bytes that hold a table's rows: its count and what follows the first
// 32 bytes of its header (a write session's own header bytes, its stale mark
// and count of sessions, left out).
std::string RowBytes(const std::string& Dbf) {
    const std::string bytes = ReadBytes(Dbf);
    return bytes.size() < 32 ? bytes : bytes.substr(4, 4) + bytes.substr(32);
}

// The thirty students open, every row read (as a screen shows them) and one
// change of ours posted: the time of that write is our last tick.
struct TThirtyOpen {
    TTempFolder Dir;
    std::shared_ptr<TDbfTable> T;
    std::string Dbf;
    explicit TThirtyOpen(TDbfFileSystem* Fs = nullptr, int Rows = 30) : TThirtyOpen(Fs, Rows, nullptr) {}
    // A second table, alum2, beside First's: a batch's tables lie in one folder.
    TThirtyOpen(const TThirtyOpen& First, TDbfFileSystem* Fs = nullptr) : TThirtyOpen(Fs, 30, &First) {}

private:
    TThirtyOpen(TDbfFileSystem* Fs, int Rows, const TThirtyOpen* First) {
        const TTempFolder& dir = First ? First->Dir : Dir;
        const std::string name = First ? "alum2" : "alum";
        MakeThirty(dir, Fs, Rows, name);
        T = TDbfTable::Open(dir / name, dbfReadWrite, Fs);
        Dbf = T->FileName();
        EXPECT_EQ(Snapshot(*T).size(), size_t(Rows));
        OurChange(*T, 1, "GRUPO", "A");
    }
};

// Body on the thirty students (TThirtyOpen) held in a batch, for each other
// writer: held for writing, and for reading as the placing holds its tables
// (its write session taken at its first change).
void InEveryHold(const std::function<void(const char* Writer, TThirtyOpen& Open)>& Body) {
    for (const char* writer : OtherWriters)
        for (const bool reading : {false, true}) {
            SCOPED_TRACE(std::string(writer) + (reading ? ", held for reading" : ", held for writing"));
            TThirtyOpen open;
            open.T->BeginHold(!reading);
            Body(writer, open);
        }
}

}  // namespace

// The faults of a coarse clock: another program deletes a student, packs
// the table and appends one (30 rows again, N 13 now in record 12), renames
// student 12 or deletes it in place, all in the tick of our last write. Our
// edit or deletion of student 12, begun from the row as read, is refused
// (nothing written: the file stays byte for byte as that program left it,
// and it reads its rows as it wrote them), and the view then shows the rows
// as they are.
TEST(DbfWritesCheckTheFile, AChangeAnotherProgramMadeInOurTickIsNeverWrittenOver) {
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
    };
    const TCase cases[] = {
        {"deleted, packed and appended",
         {"delete:5", "pack", "append:N=31,EXPED=E1031,NOMBRE=Alumno 31,TNC=DESO4"}},
        {"renamed in place", {"update:12:NOMBRE=Otro Nombre"}},
        {"deleted in place", {"delete:12"}},
    };
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases)
            for (const bool deleting : {false, true}) {
                SCOPED_TRACE(std::string(writer) + ", " + c.What +
                             (deleting ? ", our delete" : ", our edit"));
                TThirtyOpen open;  // our last write: the tick the other program writes in
                auto& t = open.T;
                const std::string& dbf = open.Dbf;
                const std::vector<char> asRead = RecordOf(*t, 12);
                OtherWriterWritesInOurTick(writer, dbf, c.Steps);
                const std::string theirs = ReadBytes(dbf), rows = TheirRows(writer, dbf);

                const std::string outcome =
                    deleting ? Outcome([&] { t->Delete(12, asRead.data()); }) : Outcome([&] {
                        t->Update(12, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data());
                    });
                EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
                EXPECT_TRUE(ReadBytes(dbf) == theirs) << "the other program's file changed";
                EXPECT_EQ(TheirRows(writer, dbf), rows);
                EXPECT_EQ(OurRows(*t), rows);
                EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
            }
}

// A write refused because another program changed its row takes the file
// in again only when the view held that row otherwise than the file: when
// the change's own look took in that program's write (the file's time
// moved on), the refusal looks no more; when the write came in our tick,
// where no look tells it, the view is made again from the file, whether
// the view held the row's bytes or only its keys. Either way the view then
// holds the row as the file does.
TEST(DbfWritesCheckTheFile, ARefusedWriteTakesTheFileInAgainOnlyWhenTheViewHeldTheRowOtherwise) {
    struct TCase {
        const char* What;
        bool OurTick;    // their write keeps the file's time
        bool Cached;     // the view holds the row's bytes, not only its keys
        uint64_t Looks;  // the refused write's looks at the file
    };
    const TCase cases[] = {
        {"their time, the row's bytes held", false, true, 1},
        {"their time, its keys alone held", false, false, 1},
        {"in our tick, the row's bytes held", true, true, 2},
        {"in our tick, its keys alone held", true, false, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TThirtyOpen open;
        auto& t = open.T;
        const std::vector<char> asRead = RecordOf(*t, 12);
        if (!c.Cached) t->State().Cache.Drop();
        const TDbfFieldDef& name = t->Field(t->FieldIndex("NOMBRE"));
        std::string theirs = "Otro Nombre";
        theirs.resize(size_t(name.Length), ' ');
        const uint64_t at =
            uint64_t(t->State().HeaderLength) + 11 * uint64_t(t->RecordLength()) + uint64_t(name.Offset);
        if (c.OurTick) {
            InOurTick(open.Dbf, [&] { WriteInPlace(open.Dbf, at, theirs); });
        } else {
            WriteInPlace(open.Dbf, at, theirs);
            const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 400 * 86400, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, open.Dbf.c_str(), later, 0), 0);
        }
        const uint64_t looks = t->State().Looks;
        const std::string outcome =
            Outcome([&] { t->Update(12, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data()); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
        EXPECT_EQ(t->State().Looks - looks, c.Looks);
        EXPECT_EQ(t->GetText(RecordOf(*t, 12).data(), t->FieldIndex("NOMBRE")), "Otro Nombre");
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    }
}

// Another table copied over ours in place (the same file, the same size),
// in our tick: one of ours with another id, and one another program made,
// without our mark. The first write after it, an edit of a row or an
// append, is refused: nothing is written into that table, our mark does not
// go into its header, and the view shows its rows as they are; and the
// write lock is let go, so that another program of ours may write the table
// at once. A write after that, on the rows as shown, goes in.
TEST(DbfWritesCheckTheFile, ATableCopiedOverOursInOurTickTakesNoWriteMeantForOurs) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const bool marked : {true, false})
        for (const bool appending : {true, false}) {
            SCOPED_TRACE(
                std::string(marked ? "a table of ours with another id" : "a table without our mark") +
                (appending ? ", an append first" : ", an edit first"));
            TTempFolder dir, other;
            // Another program of ours, started before this one opens a table:
            // told "append", it appends a row and says how that went.
            TPeer peer([&](TPeer& P) {
                P.Hear();
                auto mine = TDbfTable::Open(dir / "alum");
                P.Say(Outcome([&] { AppendRow(*mine, {{"N", "50"}, {"NOMBRE", "Del otro"}}); }));
            });
            MakeThirty(dir);
            MakeThirty(other);
            {
                auto o = TDbfTable::Open(other / "alum");
                for (uint32_t r = 1; r <= 30; ++r) OurChange(*o, r, "NOMBRE", "Otro " + std::to_string(r));
            }
            if (!marked) WriteInPlace(other / "alum.dbf", 24, std::string(2, '\0'));
            auto t = TDbfTable::Open(dir / "alum");
            const std::string dbf = t->FileName();
            ASSERT_EQ(Snapshot(*t).size(), 30u);
            OurChange(*t, 1, "GRUPO", "A");
            const std::vector<char> asRead = RecordOf(*t, 12);
            struct stat before {};
            ASSERT_EQ(::stat(dbf.c_str(), &before), 0);
            // The copy, and every look at the file's bytes while this program
            // holds the table, come from other processes: a descriptor of
            // the file opened and closed here would let go of this process's
            // locks on it.
            std::string said;
            InOurTick(dbf, [&] {
                ASSERT_EQ(RunCommand("cp " + ShellWord(other / "alum.dbf") + " " + ShellWord(dbf), said), 0);
            });
            struct stat after {};
            ASSERT_EQ(::stat(dbf.c_str(), &after), 0);
            ASSERT_EQ(after.st_ino, before.st_ino);
            ASSERT_EQ(after.st_size, before.st_size);
            if (appending) {
                EXPECT_EQ(
                    Outcome([&] {
                        AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
                    }),
                    std::to_string(dbeReplaced) +
                        " La tabla alum ya no es la que se ley\xF3: otro programa ha puesto otra tabla en su "
                        "lugar o ha cambiado su cabecera. No se ha guardado nada; se muestran las filas como "
                        "est\xE1n ahora.");
            } else {
                EXPECT_EQ(Code(Outcome([&] {
                              t->Update(12, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data());
                          })),
                          std::to_string(dbeRowChanged));
            }
            EXPECT_EQ(RunCommand("cmp -s " + ShellWord(other / "alum.dbf") + " " + ShellWord(dbf), said), 0)
                << "the other program's file changed";
            EXPECT_NE(OurRows(*t).find("Otro 12"), std::string::npos);
            // Nobody here holds the table for writing now.
            peer.Say("append");
            EXPECT_EQ(peer.Hear(), "ok");
            EXPECT_EQ(peer.Finish(), 0);
            EXPECT_EQ(Outcome([&] { AppendRow(*t, {{"N", "41"}, {"NOMBRE", "Nuevo"}}); }), "ok");
            const std::string rows = TheirRows("python3-dbf", dbf);
            EXPECT_NE(rows.find("Del otro"), std::string::npos);
            EXPECT_NE(rows.find("41||Nuevo|"), std::string::npos);
            EXPECT_NE(rows.find("Otro 30"), std::string::npos);
        }
}

// Another table of ours is copied over ours in place, in our tick, holding
// the very row we read at record 12. Our edit of that row, begun from it,
// goes in, and holds the table for writing as any write does: another
// program of ours that appends meanwhile is refused until our session ends,
// and then appends.
TEST(DbfWritesCheckTheFile, AWriteOnATableCopiedOverOursHoldsItForWriting) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTempFolder dir, other;
    // Another program of ours, started before this one opens a table: told
    // "append", it appends a row and says how that went.
    TPeer peer([&](TPeer& P) {
        std::shared_ptr<TDbfTable> mine;
        while (P.Hear() == "append") {
            if (!mine) mine = TDbfTable::Open(dir / "alum");
            P.Say(Outcome([&] { AppendRow(*mine, {{"N", "50"}, {"NOMBRE", "Del otro"}}); }));
        }
    });
    MakeThirty(dir);
    MakeThirty(other);
    {
        auto o = TDbfTable::Open(other / "alum");
        for (uint32_t r = 1; r <= 30; ++r)
            if (r != 12) OurChange(*o, r, "NOMBRE", "Otro " + std::to_string(r));
    }
    auto t = TDbfTable::Open(dir / "alum");
    const std::string dbf = t->FileName();
    OurChange(*t, 1, "GRUPO", "A");
    const std::vector<char> asRead = RecordOf(*t, 12);
    std::string said;
    InOurTick(dbf, [&] {
        ASSERT_EQ(RunCommand("cp " + ShellWord(other / "alum.dbf") + " " + ShellWord(dbf), said), 0);
    });
    EXPECT_EQ(Outcome([&] { t->Update(12, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data()); }),
              "ok");
    peer.Say("append");
    EXPECT_EQ(Code(peer.Hear()), std::to_string(dbeInUse));
    t->Flush();
    peer.Say("append");
    EXPECT_EQ(peer.Hear(), "ok");
    peer.Say("end");
    EXPECT_EQ(peer.Finish(), 0);
    const std::string rows = TheirRows("python3-dbf", dbf);
    EXPECT_NE(rows.find("12|E1012|Alumno 12|B\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Otro 30"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Del otro"), std::string::npos) << rows;
}

// Two programs of ours on a coarse clock: the other one changes a student
// twice and closes the table, all in the tick of our last write. The view
// here takes in what it wrote at its next look (the header's session count
// tells it), and our post of the student as we read it before is refused:
// its values stay.
TEST(DbfWritesCheckTheFile, AnotherProgramOfOursInOurTickIsSeenAndNeverWrittenOver) {
    TTempFolder place;
    // The other program, started before this one opens a table.
    TPeer other([&](TPeer& P) {
        P.Hear();
        auto mine = TDbfTable::Open(place / "alum");
        OurChange(*mine, 7, "NOMBRE", "Cambiado Una");
        OurChange(*mine, 7, "GRUPO", "C");
        P.Say("ok");
    });
    MakeThirty(place);
    auto t = TDbfTable::Open(place / "alum");
    const std::string dbf = t->FileName();
    ASSERT_EQ(Snapshot(*t).size(), 30u);
    OurChange(*t, 1, "GRUPO", "A");
    t->Flush();
    const std::vector<char> asRead = RecordOf(*t, 7);
    InOurTick(dbf, [&] {
        other.Say("write");
        ASSERT_EQ(other.Hear(), "ok");
        ASSERT_EQ(other.Finish(), 0);
    });
    TDbfCursor c(t);
    c.First();
    EXPECT_EQ(t->GetText(RecordOf(*t, 7).data(), t->FieldIndex("NOMBRE")), "Cambiado Una");
    EXPECT_EQ(Code(Outcome([&] { t->Update(7, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data()); })),
              std::to_string(dbeRowChanged));
    EXPECT_EQ(OurRows(*t).find("7|E1007|Cambiado Una|C\n") != std::string::npos, true) << OurRows(*t);
}

// A program that takes no locks writes right after one of our writes,
// before we take the file's time (on ext4 and tmpfs as on any disk): its
// rename of student 7 (python3-dbf, Perl XBase) lands right after our write
// to student 3, as a file layer places it. Our later edit of student 7,
// begun from the row as read before, is refused and the name it wrote
// stays; the view shows it, also along the names' tag, and so does the
// index the session leaves.
TEST(DbfWritesCheckTheFile, AWriteLandingRightAfterOursIsNeverWrittenOver) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TInterposedFs fs;
        TThirtyOpen open(&fs);
        auto& t = open.T;
        const std::string& dbf = open.Dbf;
        const std::vector<char> seven = RecordOf(*t, 7);
        fs.AfterRecordWrite = [&] {
            std::string said;
            ASSERT_EQ(OtherWriterWrites(writer, dbf, {"update:7:NOMBRE=Suyo Siete"}, said), 0) << said;
        };
        OurChange(*t, 3, "GRUPO", "A");
        ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
        EXPECT_EQ(
            Code(Outcome([&] { t->Update(7, WithText(*t, seven, "GRUPO", "B").data(), seven.data()); })),
            std::to_string(dbeRowChanged));
        EXPECT_EQ(OurRows(*t), TheirRows(writer, dbf));
        EXPECT_NE(OurRows(*t).find("7|E1007|Suyo Siete|\n"), std::string::npos);
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
        t->Flush();
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    }
}

// Another program removes the last student by lowering the header's count
// (its bytes left past the count, as a pack leaves them before it cuts the
// file) right after our change's look read the header. Our update or
// deletion of that student, begun from the row as read, is refused as a
// row gone, with nothing written: the record past the count stays no row
// for every reader, ours and the other programs'.
TEST(DbfWritesCheckTheFile, AChangeOfARowRemovedSinceTheChangesLookIsRefused) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "a deletion" : "an update");
        TInterposedFs fs;
        TThirtyOpen open(&fs);
        auto& t = open.T;
        const std::vector<char> last = RecordOf(*t, 30);
        std::string theirs;
        fs.AfterHeaderRead = [&] {
            WriteInPlace(open.Dbf, 4, std::string("\x1D\0\0\0", 4));
            theirs = ReadBytes(open.Dbf);
        };

        const std::string outcome = Outcome([&] {
            if (deleting) t->Delete(30, last.data());
            else t->Update(30, WithText(*t, last, "GRUPO", "B").data(), last.data());
        });

        ASSERT_FALSE(fs.AfterHeaderRead) << "no look of ours to land after";
        EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
        EXPECT_NE(outcome.find("ya no existe"), std::string::npos) << outcome;
        EXPECT_TRUE(ReadBytes(open.Dbf) == theirs) << "written into a record past the count";
        const std::string rows = ThirtyAsMeant(29, [](int, std::string&, std::string&) {});
        EXPECT_EQ(OurRows(*t), rows);
        for (const char* reader : OtherWriters) EXPECT_EQ(TheirRows(reader, open.Dbf), rows) << reader;
    }
}

// A reader's first look once our tick is over finds what another program
// changed in place in it, also where nothing the engine keeps holds the row
// any more: at a school's size the record cache has let the row's page go
// and the field is in no order's key, but a count under a filter was made
// from the row as it was.
TEST(DbfWritesCheckTheFile, AReaderTakesInAChangeInOurTickThatOnlyAFilterSaw) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TThirtyOpen open(nullptr, 3000);
    auto& t = open.T;
    t->State().Cache.SetBudget(0);  // as few pages as it keeps
    const int grupo = t->FieldIndex("GRUPO");
    TDbfCursor c(t);
    c.AddFilter([&](const char* Row) { return t->GetText(Row, grupo) == "Z"; });
    ASSERT_EQ(c.RecordCount(), 0u);
    OtherWriterWritesInOurTick("python3-dbf", open.Dbf, {"update:5:GRUPO=Z"});
    OurTickEnds();
    ASSERT_TRUE(c.First());
    EXPECT_EQ(c.RecNo(), 5u);
    EXPECT_EQ(c.RecordCount(), 1u);
}

// The same for a row another program deleted in our tick: the cache has
// let its page go and its keys stand as they were, but the count of the
// deleted rows was made from the row as it was.
TEST(DbfWritesCheckTheFile, AReaderTakesInARowDeletedInOurTickThatOnlyTheCountSaw) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TThirtyOpen open(nullptr, 3000);
    auto& t = open.T;
    t->State().Cache.SetBudget(0);  // as few pages as it keeps
    TDbfCursor c(t);
    ASSERT_EQ(c.RecordCount(), 3000u);
    OtherWriterWritesInOurTick("python3-dbf", open.Dbf, {"delete:5"});
    OurTickEnds();
    ASSERT_TRUE(c.First());
    EXPECT_EQ(c.RecordCount(), 2999u);
    ASSERT_TRUE(c.GotoSequenceNumber(5));
    EXPECT_EQ(c.RecNo(), 6u);
}

// Another program appends beside ours, right after our change's look read
// the header: python3-dbf and Perl XBase append a row whole, and a writer
// caught halfway has written its record past the count, its count not yet
// (it writes it while we wait a moment and look again). Our row goes after
// theirs: both rows are there, each whole, the header counts both, and both
// programs read them. Records past the count that stay so across our looks
// are no rows (another program removed them by lowering the count): our row
// goes over the first, the file ends with our row and its end mark, and none
// of them ever comes back as a row.
TEST(DbfWritesCheckTheFile, AnAppendGoesAfterARowAnotherProgramIsAdding) {
    const char* halfway = "a record past the count, its count written a moment later";
    const char* removed = "a record past the count that stays";
    const char* removedTwo = "two records past the count that stay";
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* adder : {OtherWriters[0], OtherWriters[1], halfway, removed, removedTwo}) {
        SCOPED_TRACE(adder);
        TInterposedFs fs;
        TThirtyOpen open(&fs);
        auto& t = open.T;
        const std::string& dbf = open.Dbf;
        const std::vector<char> theirs = Row(*t, {{"N", "31"}, {"EXPED", "E1031"}, {"NOMBRE", "Suyo Nuevo"}});
        const uint64_t end = uint64_t(t->State().HeaderLength) + 30 * uint64_t(t->RecordLength());
        fs.AfterHeaderRead = [&] {
            const std::string record(theirs.begin(), theirs.end());
            if (adder == removedTwo) return WriteInPlace(dbf, end, record + record + "\x1A");
            if (adder == halfway || adder == removed) return WriteInPlace(dbf, end, record + "\x1A");
            std::string said;
            ASSERT_EQ(OtherWriterWrites(adder, dbf, {"append:N=31,EXPED=E1031,NOMBRE=Suyo Nuevo"}, said), 0)
                << said;
        };
        if (adder == halfway) fs.DuringPause = [&] { WriteInPlace(dbf, 4, std::string("\x1F\0\0\0", 4)); };
        AppendRow(*t, {{"N", "32"}, {"EXPED", "E1032"}, {"NOMBRE", "Mio Nuevo"}});
        ASSERT_FALSE(fs.AfterHeaderRead) << "no look of ours to land after";
        ASSERT_FALSE(fs.DuringPause) << "no wait of ours to land in";
        const TDbfTableEnd measured = TDbfTable::MeasureEnd(dbf);
        EXPECT_FALSE(measured.Damaged());
        if (adder == removed || adder == removedTwo) {
            EXPECT_EQ(measured.Counted, 31u);
            EXPECT_EQ(ReadBytes(dbf).size(), end + t->RecordLength() + 1);
            EXPECT_EQ(t->GetText(RecordOf(*t, 31).data(), t->FieldIndex("NOMBRE")), "Mio Nuevo");
            for (const char* reader : OtherWriters) {
                const std::string rows = TheirRows(reader, dbf);
                EXPECT_NE(rows.find("30|E1030|Alumno 30|\n32|E1032|Mio Nuevo|\n"), std::string::npos)
                    << reader;
                EXPECT_EQ(rows.find("Suyo"), std::string::npos) << reader;
            }
            continue;
        }
        EXPECT_EQ(measured.Counted, 32u);
        // Their row is in our orders as well as ours, as a screen shows them.
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
        EXPECT_EQ(t->GetText(RecordOf(*t, 31).data(), t->FieldIndex("NOMBRE")), "Suyo Nuevo");
        EXPECT_EQ(t->GetText(RecordOf(*t, 32).data(), t->FieldIndex("NOMBRE")), "Mio Nuevo");
        for (const char* reader : OtherWriters) {
            const std::string rows = TheirRows(reader, dbf);
            EXPECT_NE(rows.find("31|E1031|Suyo Nuevo|\n32|E1032|Mio Nuevo|\n"), std::string::npos) << reader;
        }
    }
}

// A look that finds the file being written anew, or a header counting rows
// the file does not hold yet, takes no write: a post, a deletion and an
// append are refused with a Spanish message, and not a byte is written
// (a file cut to nothing stays so, and nothing it cannot read is made of
// it). Once the other program has written it whole, the write goes in.
TEST(DbfWritesCheckTheFile, AFileBeingWrittenAnewTakesNoWrite) {
    const std::string busy =
        std::to_string(dbeBusy) +
        " Otro programa est\xE1 escribiendo la tabla alum en este momento: no se ha guardado "
        "nada. Vuelva a intentarlo dentro de un momento.";
    struct TCase {
        const char* What;
        std::function<std::string(const std::string& Whole)> Made;
    };
    const TCase cases[] = {
        {"cut to nothing", [](const std::string&) { return std::string(); }},
        {"shorter than its header", [](const std::string& Whole) { return Whole.substr(0, 200); }},
        {"counting rows it does not hold",
         [](const std::string& Whole) {
             std::string h = Whole;
             DbfPut32(reinterpret_cast<uint8_t*>(h.data()) + 4, 40);
             return h;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TThirtyOpen open;
        auto& t = open.T;
        const std::string& dbf = open.Dbf;
        const std::string whole = ReadBytes(dbf);
        const std::vector<char> asRead = RecordOf(*t, 12);
        CopyOver(dbf, c.Made(whole));
        const std::string midway = ReadBytes(dbf);
        EXPECT_EQ(Outcome([&] { t->Update(12, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data()); }),
                  busy);
        EXPECT_EQ(Outcome([&] { t->Delete(12, asRead.data()); }), busy);
        EXPECT_EQ(Outcome([&] { AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}}); }), busy);
        EXPECT_TRUE(ReadBytes(dbf) == midway) << "written while being written anew";
        CopyOver(dbf, whole);
        EXPECT_EQ(Outcome([&] { t->Update(12, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data()); }),
                  "ok");
    }
}

// Header bytes other dBase programs set without changing the layout, in
// the tick of our last write: the code page (python3-dbf), and the reserved
// bytes 16 to 27 cleared. Neither blinds the engine nor makes it refuse for
// good: the code page is taken in at the next change; a pack and an append
// that program makes in the tick of that change are taken in at a reader's
// look once the tick is over, and our edit of a row then goes in while the
// row is as read. With the reserved bytes cleared, an append (which
// compares no row) is refused once, and the next goes in.
TEST(DbfWritesCheckTheFile, HeaderBytesOtherProgramsSetNeitherBlindNorBlockTheEngine) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    {
        SCOPED_TRACE("the code page");
        TThirtyOpen open;
        auto& t = open.T;
        const std::string& dbf = open.Dbf;
        OtherWriterWritesInOurTick("python3-dbf", dbf, {"codepage:cp850"});
        OurChange(*t, 2, "GRUPO", "A");
        EXPECT_EQ(t->LanguageDriver(), 0x02);
        OtherWriterWritesInOurTick("python3-dbf", dbf, {"delete:5", "pack", "append:N=31,NOMBRE=Alumno 31"});
        OurTickEnds();
        TDbfCursor c(t);
        EXPECT_EQ(c.RecordCount(), 30u);
        EXPECT_EQ(OurRows(*t), TheirRows("python3-dbf", dbf));
        OurChange(*t, 12, "GRUPO", "B");
        EXPECT_NE(TheirRows("python3-dbf", dbf).find("13|E1013|Alumno 13|B"), std::string::npos);
    }
    {
        SCOPED_TRACE("the reserved bytes cleared");
        TThirtyOpen open;
        auto& t = open.T;
        const std::string& dbf = open.Dbf;
        for (const bool appendFirst : {true, false}) {
            InOurTick(dbf, [&] { WriteInPlace(dbf, 16, std::string(12, '\0')); });
            if (appendFirst) {
                EXPECT_EQ(Code(Outcome([&] {
                              AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
                          })),
                          std::to_string(dbeReplaced));
                EXPECT_EQ(Outcome([&] { AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}}); }), "ok");
            }
            EXPECT_EQ(Outcome([&] { OurChange(*t, appendFirst ? 12 : 13, "GRUPO", "B"); }), "ok");
            EXPECT_EQ(Outcome([&] { AppendRow(*t, {{"N", "41"}, {"NOMBRE", "Otro nuevo"}}); }), "ok");
        }
        const std::string rows = TheirRows("python3-dbf", dbf);
        EXPECT_NE(rows.find("12|E1012|Alumno 12|B"), std::string::npos);
        EXPECT_NE(rows.find("13|E1013|Alumno 13|B"), std::string::npos);
        EXPECT_NE(rows.find("40||Nuevo|"), std::string::npos);
        t->Flush();
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    }
}

namespace {

// Another program writes Value at Offset of the table's header in place, in
// our tick: a change of the table's layout, so a rewrite and an append are
// both refused as such, and the file stays byte for byte as it left it.
void EveryWriteIsRefusedAsRelaid(TThirtyOpen& Open, uint64_t Offset, char Value) {
    auto& t = Open.T;
    const std::string& dbf = Open.Dbf;
    InOurTick(dbf, [&] { WriteInPlace(dbf, Offset, std::string(1, Value)); });
    const std::string theirs = ReadBytes(dbf);
    const std::vector<char> asRead = RecordOf(*t, 12);
    EXPECT_EQ(
        Code(Outcome([&] { t->Update(12, WithText(*t, asRead, "NOMBRE", "X").data(), asRead.data()); })),
        std::to_string(dbeRelaid));
    EXPECT_EQ(Code(Outcome([&] { AppendRow(*t, {{"NOMBRE", "Nuevo"}}); })), std::to_string(dbeRelaid));
    t->Flush();
    EXPECT_TRUE(ReadBytes(dbf) == theirs) << "the other program's file changed";
}

}  // namespace

// One field retyped alone (its name, place and width kept), or its
// decimals alone changed, by a program that rewrites the descriptor in
// place: every write is refused as a layout changed, nothing written.
TEST(DbfWritesCheckTheFile, AFieldRetypedOrRescaledAloneRefusesEveryWrite) {
    struct TCase {
        const char* What;
        const char* Field;
        int Byte;  // in the field's descriptor
        char Value;
    };
    const TCase cases[] = {{"GRUPO retyped N", "GRUPO", 11, 'N'}, {"N given a decimal", "N", 17, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TThirtyOpen open;
        const uint64_t descriptor = 32 + 32 * uint64_t(open.T->FieldIndex(c.Field));
        EveryWriteIsRefusedAsRelaid(open, descriptor + uint64_t(c.Byte), c.Value);
    }
}

// After another program retyped a field in place, a change is refused
// saying it was not kept, and a read of a row the view no longer holds says
// only that the table changed: the user is never told a mere read lost a
// change.
TEST(DbfWritesCheckTheFile, ARelaidTableSaysAChangeWasNotKeptOnlyWhenOneWasRefused) {
    TThirtyOpen open(nullptr, 3000);
    auto& t = open.T;
    t->State().Cache.SetBudget(0);  // as few pages as it keeps
    const uint64_t descriptor = 32 + 32 * uint64_t(t->FieldIndex("GRUPO"));
    InOurTick(open.Dbf, [&] { WriteInPlace(open.Dbf, descriptor + 11, "N"); });
    const std::string said = std::to_string(dbeRelaid) +
                             " Otro programa ha cambiado los campos de la tabla alum mientras estaba abierta";
    const std::string reopen = " Ci\xE9rrela y vuelva a abrirla.";
    EXPECT_EQ(Outcome([&] { OurChange(*t, 12, "NOMBRE", "X"); }),
              said + ": el cambio no se ha guardado." + reopen);
    EXPECT_EQ(Outcome([&] { RecordOf(*t, 2500); }), said + "." + reopen);
}

// --- batches ---

// A batch changes students 10 and 13; another program renames student 11 in
// place meanwhile, in our tick. The end writes the batch's two rows, and
// student 11 as that program left it: the records between two changed ones
// go back as the file holds them when the batch ends, never as the cache
// held them.
TEST(DbfWritesCheckTheFile, ABatchWritesTheRowsBetweenItsChangesAsTheFileHoldsThem) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    InEveryHold([](const char* writer, TThirtyOpen& open) {
        auto& t = open.T;
        OurChange(*t, 10, "GRUPO", "B");
        OurChange(*t, 13, "GRUPO", "B");
        OtherWriterWritesInOurTick(writer, open.Dbf, {"update:11:NOMBRE=Suyo Once"});
        EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
        const std::string rows = TheirRows(writer, open.Dbf);
        EXPECT_EQ(rows, ThirtyAsMeant(30, [](int R, std::string& Nombre, std::string& Grupo) {
                      if (R == 10 || R == 13) Grupo = "B";
                      if (R == 11) Nombre = "Suyo Once";
                  }));
        EXPECT_EQ(OurRows(*t), rows);
    });
}

// At a school's size: a batch changes every third of 3,000 students (its
// runs of records many, long and one after the other), while another
// program rewrites in place, in our tick, a student between two of them
// near the end (kept), or one the batch changed (the batch refused whole).
TEST(DbfWritesCheckTheFile, ABatchAtASchoolsSizeChecksEveryRunAgainstTheFile) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const bool changedByBoth : {false, true}) {
        SCOPED_TRACE(changedByBoth ? "a row the batch changed" : "a row between two the batch changed");
        TThirtyOpen open(nullptr, 3000);
        auto& t = open.T;
        t->BeginHold(true);
        for (uint32_t r = 3; r <= 3000; r += 3) OurChange(*t, r, "GRUPO", "B");
        const uint32_t theirs = changedByBoth ? 2997 : 2998;
        OtherWriterWritesInOurTick("python3-dbf", open.Dbf,
                                   {"update:" + std::to_string(theirs) + ":GRUPO=Z"});
        const std::string before = RowBytes(open.Dbf);
        const std::string outcome = Outcome([&] { t->EndHold(); });
        const std::string rows = TheirRows("python3-dbf", open.Dbf);
        if (changedByBoth) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
            EXPECT_TRUE(RowBytes(open.Dbf) == before);
        } else {
            EXPECT_EQ(outcome, "ok");
        }
        EXPECT_TRUE(rows == ThirtyAsMeant(3000,
                                          [&](int R, std::string&, std::string& Grupo) {
                                              if (R % 3 == 0 && !changedByBoth) Grupo = "B";
                                              if (R == int(theirs)) Grupo = "Z";
                                          }))
            << "a row is not as the two programs meant to leave it";
        EXPECT_EQ(OurRows(*t), rows);
    }
}

// A batch that began before another program packed the table (the placing
// reads its rows in a hold held for reading, then writes the groups it
// found): its writes go by the record numbers it read, which now hold other
// students. The end compares and writes nothing; the batch's appended row
// neither, and the refusal says what that program may have done.
TEST(DbfWritesCheckTheFile, ABatchBegunBeforeAPackWritesNothing) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    InEveryHold([](const char* writer, TThirtyOpen& open) {
        auto& t = open.T;
        OtherWriterWritesInOurTick(writer, open.Dbf, {"delete:3", "pack"});
        const std::string theirs = RowBytes(open.Dbf);
        OurChange(*t, 10, "GRUPO", "B");
        AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
        const std::string outcome = Outcome([&] { t->EndHold(); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted));
        // What that program may have done, and the table.
        EXPECT_NE(
            outcome.find("en la tabla alum otro programa ha cambiado la fila (N 10, EXPED E1010, NOMBRE "
                         "Alumno 10), o ha puesto otra en su lugar al borrar filas, o al vaciar o "
                         "reorganizar la tabla."),
            std::string::npos)
            << outcome;
        EXPECT_TRUE(RowBytes(open.Dbf) == theirs) << "a row of the other program's file changed";
        EXPECT_EQ(OurRows(*t), TheirRows(writer, open.Dbf));
    });
}

// Another program deletes a student after a screen read the rows, before a
// change of that student, in a batch or on its own: a batch's look takes the
// deletion in, and a change on its own reads the record from the file. The
// change or deletion of that student, begun from the row as read, is refused
// at once, saying the row no longer exists (not that it changed), with
// nothing written.
TEST(DbfWritesCheckTheFile, AChangeOfARowAnotherProgramDeletedSaysItIsGone) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const bool held : {true, false})
            for (const bool deleting : {false, true}) {
                SCOPED_TRACE(std::string(writer) + (held ? ", in a batch" : ", on its own") +
                             (deleting ? ", a deletion" : ", an update"));
                TThirtyOpen open;
                auto& t = open.T;
                const std::vector<char> twelve = RecordOf(*t, 12);
                OtherWriterWritesNow(writer, open.Dbf, {"delete:12"});
                const std::string theirs = RowBytes(open.Dbf);
                if (held) t->BeginHold(true);
                const std::string outcome = Outcome([&] {
                    if (deleting) t->Delete(12, twelve.data());
                    else t->Update(12, WithText(*t, twelve, "GRUPO", "B").data(), twelve.data());
                });
                EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
                EXPECT_NE(outcome.find("La fila 12 de la tabla alum ya no existe"), std::string::npos)
                    << outcome;
                if (held) {
                    EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
                }
                EXPECT_TRUE(RowBytes(open.Dbf) == theirs) << "a row of the other program's file changed";
            }
}

// Another program packs the table after a batch began and before it read
// the rows (the placing holds its tables, then reads the students): the
// batch's read of a record the file no longer holds stops it, saying that
// none of its changes is kept, never that the file is damaged; and code
// that goes on after that and ends the batch has it refused whole.
TEST(DbfWritesCheckTheFile, ABatchWhoseReadsFindTheFileShrunkStopsAndWritesNothing) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string shrunk = std::to_string(dbeInterrupted) +
                               " No se ha guardado ning\xFAn cambio de este proceso%s: mientras se "
                               "preparaban, en la tabla alum otro "
                               "programa ha borrado filas, o ha vaciado o reorganizado la tabla. Las tablas "
                               "quedan como las dej\xF3 el "
                               "otro programa; vuelva a hacerlo.";
    auto with = [&](const std::string& Tables) {
        std::string m = shrunk;
        return m.replace(m.find("%s"), 2, Tables);
    };
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TTempFolder dir;
        MakeThirty(dir);
        auto t = TDbfTable::Open(dir / "alum");
        t->BeginHold(true);
        OtherWriterWritesInOurTick(writer, t->FileName(), {"delete:3", "pack"});
        const std::string theirs = RowBytes(t->FileName());
        EXPECT_EQ(Outcome([&] { Snapshot(*t); }), with(""));
        OurChange(*t, 5, "GRUPO", "B");
        EXPECT_EQ(Outcome([&] { t->EndHold(); }), with(" (tabla alum)"));
        EXPECT_TRUE(RowBytes(t->FileName()) == theirs) << "a row of the other program's file changed";
        // The thirty students but the third, none in a group.
        std::string left;
        for (int r = 1; r <= 30; ++r)
            if (r != 3)
                left += std::to_string(r) + "|E" + std::to_string(1000 + r) + "|Alumno " +
                        (r < 10 ? "0" : "") + std::to_string(r) + "|\n";
        EXPECT_EQ(TheirRows(writer, t->FileName()), left);
    }
}

// The same, when the read that finds the file shrunk is a cursor's walk:
// the walk stops, and the end of the batch refuses it whole.
TEST(DbfWritesCheckTheFile, ABatchWhoseCursorWalkFindsTheFileShrunkIsRefusedWhole) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTempFolder dir;
    MakeThirty(dir);
    auto t = TDbfTable::Open(dir / "alum");
    t->BeginHold(true);
    OtherWriterWritesInOurTick("python3-dbf", t->FileName(), {"delete:3", "pack"});
    const std::string theirs = RowBytes(t->FileName());
    EXPECT_EQ(Code(Outcome([&] {
                  TDbfCursor c(t);
                  for (bool on = c.First(); on;) on = c.Next();
              })),
              std::to_string(dbeInterrupted));
    OurChange(*t, 5, "GRUPO", "B");
    EXPECT_EQ(Code(Outcome([&] { t->EndHold(); })), std::to_string(dbeInterrupted));
    EXPECT_TRUE(RowBytes(t->FileName()) == theirs) << "a row of the other program's file changed";
}

// One batch on two tables; another program changes a row the batch changed
// in one of them. Neither table gets any of the batch, whichever of the two
// it is; the message names the row, the table, and the batch's tables.
TEST(DbfWritesCheckTheFile, ABatchOnTwoTablesIsWrittenWholeOrNotAtAll) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const int changed : {0, 1}) {
            SCOPED_TRACE(std::string(writer) +
                         (changed == 0 ? ", the first table changed" : ", the second table changed"));
            TThirtyOpen first, second(first);
            std::vector<TDbfTable*> tables{first.T.get(), second.T.get()};
            for (TDbfTable* t : tables) t->BeginHold(true);
            for (TDbfTable* t : tables) {
                OurChange(*t, 5, "GRUPO", "B");
                AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
            }
            TThirtyOpen& other = changed == 0 ? first : second;
            OtherWriterWritesInOurTick(writer, other.Dbf, {"update:5:NOMBRE=Suyo Cinco"});
            const std::string before[2] = {RowBytes(first.Dbf), RowBytes(second.Dbf)};
            const std::string outcome = Outcome([&] { TDbfTable::EndHolds(tables); });
            EXPECT_EQ(
                outcome,
                std::to_string(dbeInterrupted) +
                    " No se ha guardado ning\xFAn cambio de este proceso (tablas alum, alum2): mientras se "
                    "preparaban, en la tabla " +
                    std::string(changed == 0 ? "alum" : "alum2") +
                    " otro programa ha cambiado la fila (N 5, EXPED E1005, "
                    "NOMBRE "
                    "Alumno 05), o ha puesto otra en su lugar al borrar filas, o al vaciar o reorganizar la "
                    "tabla. Las tablas quedan como las dej\xF3 el otro "
                    "programa; vuelva a hacerlo.");
            EXPECT_TRUE(RowBytes(first.Dbf) == before[0]);
            EXPECT_TRUE(RowBytes(second.Dbf) == before[1]);
            for (TThirtyOpen* o : {&first, &second})
                EXPECT_EQ(TheirRows(writer, o->Dbf),
                          ThirtyAsMeant(30, [&](int R, std::string& Nombre, std::string&) {
                              if (R == 5 && o == &other) Nombre = "Suyo Cinco";
                          }));
            EXPECT_EQ(OurRows(*first.T), TheirRows(writer, first.Dbf));
            EXPECT_EQ(OurRows(*second.T), TheirRows(writer, second.Dbf));
        }
}

namespace {

const char* const RowsMoved = "otro programa ha a\xF1"
                              "adido o quitado filas, o ha vaciado o reorganizado la tabla";
const char* const MemosMoved = "otro programa ha a\xF1"
                               "adido o quitado memos";

// The refusal of a batch on Tables ("tablas alum, alum2") whose end found
// Table changed since it measured it, for Why.
std::string Dropped(const std::string& Tables, const std::string& Table, const std::string& Why) {
    return std::to_string(dbeInterrupted) + " No se ha guardado ning\xFAn cambio de este proceso (" + Tables +
           "): mientras se preparaban, en la tabla " + Table + " " + Why +
           ". Las tablas quedan como las dej\xF3 el otro programa; vuelva a hacerlo.";
}

}  // namespace

// A batch on two tables: right after its end wrote the first table (the
// second's rows checked already), another program writes the second. What
// the end measured of the second (where its rows end, its count, the
// records around its changes) is measured again right before its write:
// nothing of that program's is written over, the batch is refused whole,
// the first table put back as it was, and the message names the table and
// what that program may have done.
TEST(DbfWritesCheckTheFile, ABatchsEndMeasuresEachTableAgainRightBeforeItsWrite) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string thirty = ThirtyAsMeant(30, [](int, std::string&, std::string&) {});
    struct TCase {
        std::vector<std::string> Steps;
        std::string Why;     // in the message
        std::string Theirs;  // the second table's rows as that program reads them
    };
    const TCase cases[] = {
        {{"append:N=41,EXPED=E1041,NOMBRE=Suyo"}, RowsMoved, thirty + "41|E1041|Suyo|\n"},
        {{"update:6:NOMBRE=Suyo Seis"},
         "otro programa ha cambiado la fila (N 6, EXPED E1006, NOMBRE Alumno 06), o ha puesto otra en su "
         "lugar al borrar filas, o al vaciar o reorganizar la tabla",
         ThirtyAsMeant(30,
                       [](int R, std::string& Nombre, std::string&) {
                           if (R == 6) Nombre = "Suyo Seis";
                       })},
        {{"delete:3", "pack"}, RowsMoved, std::string(thirty).erase(thirty.find("\n3|") + 1, 19)},
    };
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", " + c.Steps.front());
            TInterposedFs fs;
            TThirtyOpen first(&fs), second(first, &fs);
            std::vector<TDbfTable*> tables{first.T.get(), second.T.get()};
            const std::string firstBefore = RowBytes(first.Dbf);
            for (TDbfTable* t : tables) t->BeginHold(true);
            for (TDbfTable* t : tables) {
                OurChange(*t, 5, "GRUPO", "B");
                OurChange(*t, 7, "GRUPO", "B");
                AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
            }
            fs.AfterRecordWrite = [&] {
                std::string said;
                ASSERT_EQ(OtherWriterWrites(writer, second.Dbf, c.Steps, said), 0) << said;
            };
            const std::string outcome = Outcome([&] { TDbfTable::EndHolds(tables); });
            ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
            EXPECT_EQ(outcome, Dropped("tablas alum, alum2", "alum2", c.Why));
            EXPECT_TRUE(RowBytes(first.Dbf) == firstBefore) << "the first table put back";
            EXPECT_EQ(TheirRows(writer, first.Dbf), thirty);
            EXPECT_EQ(TheirRows(writer, second.Dbf), c.Theirs);
            EXPECT_EQ(OurRows(*first.T), thirty);
            EXPECT_EQ(OurRows(*second.T), c.Theirs);
        }
}

// The same, where what the second table holds past its rows changes while
// the end writes the first: another program adds bytes after the end mark
// (the byte where the rows end kept), or rewrites in place the bytes it had
// left past the end mark before the batch began. The batch's append would
// write over them: it is refused whole, and those bytes stay.
TEST(DbfWritesCheckTheFile, ABatchsEndMeasuresWhatLiesPastTheRowsAgainRightBeforeItsWrite) {
    const std::string thirty = ThirtyAsMeant(30, [](int, std::string&, std::string&) {});
    struct TCase {
        const char* What;
        std::string Before;  // past the end mark before the batch begins
        std::string Theirs;  // there once the end wrote the first table
    };
    const TCase cases[] = {
        {"bytes added after the end mark", "", "SUYOS"},
        {"bytes past the end mark rewritten in place", "XXXXX", "YYYYY"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TInterposedFs fs;
        TThirtyOpen first(&fs), second(first, &fs);
        WriteBytes(second.Dbf, ReadBytes(second.Dbf) + c.Before);
        std::vector<TDbfTable*> tables{first.T.get(), second.T.get()};
        const std::string firstBefore = RowBytes(first.Dbf);
        for (TDbfTable* t : tables) t->BeginHold(true);
        for (TDbfTable* t : tables) AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
        std::string theirs;
        fs.AfterRecordWrite = [&] {
            std::string bytes = ReadBytes(second.Dbf);
            ASSERT_EQ(bytes.substr(bytes.size() - 1 - c.Before.size()), "\x1A" + c.Before);
            bytes.replace(bytes.size() - c.Before.size(), c.Before.size(), c.Theirs);
            WriteBytes(second.Dbf, bytes);
            theirs = bytes;
        };
        const std::string outcome = Outcome([&] { TDbfTable::EndHolds(tables); });
        ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
        EXPECT_EQ(outcome, Dropped("tablas alum, alum2", "alum2", RowsMoved));
        EXPECT_TRUE(RowBytes(first.Dbf) == firstBefore) << "the first table put back";
        // The rows and what lies past them as that program left them (the
        // header's session bytes are ours).
        EXPECT_TRUE(RowBytes(second.Dbf) == theirs.substr(4, 4) + theirs.substr(32))
            << "the other program's bytes written over";
        EXPECT_EQ(OurRows(*second.T), thirty);
    }
}

namespace {

// The operating system's files, where every write to a file whose path
// begins with Full is refused, as a full disk refuses it, once Armed;
// BeforeRefusal runs at the first write refused.
class TFullDiskFs : public TNativeFsLayer {
public:
    std::string Full;
    bool Armed = false;
    std::function<void()> BeforeRefusal;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return OnTheDisk(Native().Open(Path, Writable));
    }
    // A full disk takes nothing into a new file either.
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        return OnTheDisk(Native().Create(Path));
    }

private:
    std::unique_ptr<TDbfFile> OnTheDisk(std::unique_ptr<TDbfFile> File) {
        return std::make_unique<TCheckedFile>(std::move(File),
                                              [this](TDbfFile& F, uint64_t, size_t, bool Cut) {
                                                  if (Cut || !Armed || !F.Path().starts_with(Full)) return;
                                                  if (BeforeRefusal) std::exchange(BeforeRefusal, nullptr)();
                                                  throw EDBEngineError(dbeIO, "no queda espacio en el disco");
                                              });
    }
};

}  // namespace

// A batch on two tables whose write of the second fails (a full disk) puts
// back the first, which it wrote whole, where the first still holds what
// the batch wrote: another program that wrote the first table in between
// keeps what it wrote (a row the batch changed, a row beside the batch's,
// a row appended after the batch's, a pack), and the message names what of
// the batch's writes is left as that program left it.
TEST(DbfWritesCheckTheFile, ABatchPutBackKeepsWhatAnotherProgramWroteOverItsWrites) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const auto rows =
        [](const std::function<void(int Row, std::string& Nombre, std::string& Grupo)>& Change) {
            return ThirtyAsMeant(30, Change);
        };
    const auto same = [](int, std::string&, std::string&) {};
    const auto ours = [](int R, std::string&, std::string& Grupo) {
        if (R == 5 || R == 7) Grupo = "B";
    };
    const std::string full = std::to_string(dbeIO) + " no queda espacio en el disco";
    const auto left = [](const std::string& What) {
        return std::to_string(dbeInterrupted) +
               " Este proceso no se ha guardado entero (tablas alum, alum2): no se ha podido escribir la "
               "tabla "
               "alum2 (no queda espacio en el disco), y otro programa ha escrito despu\xE9s en lo que este "
               "proceso ya hab\xED"
               "a escrito, que queda como lo dej\xF3 ese programa: en la tabla alum, " +
               What + ". Lo dem\xE1s se ha deshecho. Compru\xE9" + "bela antes de seguir.";
    };
    struct TCase {
        std::vector<std::string> Steps;
        std::string Outcome;
        std::string First;  // the first table's rows then
    };
    std::string packed = rows(ours) + "40||Nuevo|\n";
    packed.erase(packed.find("\n3|") + 1, 19);
    const TCase cases[] = {
        {{"update:5:NOMBRE=Suyo Cinco"},
         left("la fila (N 5, EXPED E1005, NOMBRE Alumno 05)"),
         rows([](int R, std::string& Nombre, std::string& Grupo) {
             if (R == 5) Nombre = "Suyo Cinco", Grupo = "B";
         })},
        {{"update:6:NOMBRE=Suyo Seis"}, full, rows([](int R, std::string& Nombre, std::string&) {
             if (R == 6) Nombre = "Suyo Seis";
         })},
        {{"append:N=41,EXPED=E1041,NOMBRE=Suyo"},
         left("las filas a\xF1"
              "adidas al final"),
         rows(same) + "40||Nuevo|\n41|E1041|Suyo|\n"},
        {{"delete:3", "pack"},
         left("la fila (N 5, EXPED E1005, NOMBRE Alumno 05), la fila (N 7, EXPED E1007, NOMBRE Alumno 07) y "
              "las filas a\xF1"
              "adidas al final"),
         packed},
    };
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", " + c.Steps.front());
            TFullDiskFs fs;
            TThirtyOpen first(&fs), second(first, &fs);
            fs.Full = second.Dbf;
            std::vector<TDbfTable*> tables{first.T.get(), second.T.get()};
            const std::string secondBefore = RowBytes(second.Dbf);
            for (TDbfTable* t : tables) t->BeginHold(true);
            for (TDbfTable* t : tables) {
                OurChange(*t, 5, "GRUPO", "B");
                OurChange(*t, 7, "GRUPO", "B");
                AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
            }
            fs.Armed = true;
            fs.BeforeRefusal = [&] {
                ASSERT_EQ(TheirRows(writer, first.Dbf), rows(ours) + "40||Nuevo|\n") << "the first written";
                std::string said;
                ASSERT_EQ(OtherWriterWrites(writer, first.Dbf, c.Steps, said), 0) << said;
            };
            EXPECT_EQ(Outcome([&] { TDbfTable::EndHolds(tables); }), c.Outcome);
            ASSERT_FALSE(fs.BeforeRefusal) << "no write refused";
            fs.Armed = false;
            EXPECT_EQ(TheirRows(writer, first.Dbf), c.First);
            EXPECT_TRUE(RowBytes(second.Dbf) == secondBefore) << "the second as it was";
            EXPECT_EQ(OurRows(*first.T), c.First);
        }
}

// A batch on three tables whose write of the last fails, where another
// program wrote after the batch in both tables written whole (a row
// appended to the first, a row of the batch's changed in the second): the
// message names what is left in each, table by table, and tells the user
// to check both. What one table keeps is a list of its own, so the tables
// are set apart by "; ".
TEST(DbfWritesCheckTheFile, ABatchPutBackNamesWhatIsLeftInEachTableApart) {
    const char* const writer = OtherWriters[0];
    ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    TFullDiskFs fs;
    TThirtyOpen first(&fs), second(first, &fs);
    MakeThirty(first.Dir, &fs, 30, "alum3");
    auto third = TDbfTable::Open(first.Dir / "alum3", dbfReadWrite, &fs);
    fs.Full = third->FileName();
    std::vector<TDbfTable*> tables{first.T.get(), second.T.get(), third.get()};
    for (TDbfTable* t : tables) t->BeginHold(true);
    for (TDbfTable* t : tables) {
        OurChange(*t, 5, "GRUPO", "B");
        AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
    }
    fs.Armed = true;
    fs.BeforeRefusal = [&] {
        std::string said;
        ASSERT_EQ(OtherWriterWrites(writer, first.Dbf, {"append:N=41,EXPED=E1041,NOMBRE=Suyo"}, said), 0)
            << said;
        ASSERT_EQ(OtherWriterWrites(writer, second.Dbf, {"update:5:NOMBRE=Suyo Cinco"}, said), 0) << said;
    };
    EXPECT_EQ(Outcome([&] { TDbfTable::EndHolds(tables); }),
              std::to_string(dbeInterrupted) +
                  " Este proceso no se ha guardado entero (tablas alum, alum2, alum3): no se ha podido "
                  "escribir la tabla alum3 (no queda espacio en el disco), y otro programa ha escrito "
                  "despu\xE9s en lo que este proceso ya hab\xED"
                  "a escrito, que queda como lo dej\xF3 ese programa: en la tabla alum, las filas a\xF1"
                  "adidas al final; en la tabla alum2, la fila (N 5, EXPED E1005, NOMBRE Alumno 05). Lo "
                  "dem\xE1s se ha deshecho. Compru\xE9"
                  "belas antes de seguir.");
    ASSERT_FALSE(fs.BeforeRefusal) << "no write refused";
    fs.Armed = false;
    EXPECT_EQ(TheirRows(writer, first.Dbf),
              ThirtyAsMeant(30, [](int, std::string&, std::string&) {}) + "40||Nuevo|\n41|E1041|Suyo|\n");
    EXPECT_EQ(TheirRows(writer, second.Dbf),
              ThirtyAsMeant(30, [](int R, std::string& Nombre, std::string& Grupo) {
                  if (R == 5) Nombre = "Suyo Cinco", Grupo = "B";
              }));
}

// A table whose file holds two records past its header's count (another
// program wrote them and stopped before it wrote its count): they are no
// rows, for us as for the other dBase programs. A batch over it whose write
// of its second table fails puts it back with no row lost or made up: where
// the batch changed a row and appended, the file comes back byte for byte,
// those two records with it (a count that program writes late finds its
// rows there); where the batch emptied the table and another program added
// a row after it, the rows the header counted come back before that row,
// counted with it, and the two records are none of them; where another
// program took the batch's appended row away again (its count as it was,
// the file cut right after its rows), the two records the batch's row went
// over stay gone, the file as that program left it, and the user is told.
TEST(DbfWritesCheckTheFile, ABatchPutBackMakesNoRowOfRecordsPastTheCount) {
    const std::string thirty =
        ThirtyAsMeant(30, [](int, std::string&, std::string& Grupo) { Grupo.clear(); });
    enum class TMeanwhile { Nothing, AppendAfterEmptying, CutAfterRows };
    for (const char* writer : OtherWriters)
        for (const TMeanwhile meanwhile :
             {TMeanwhile::Nothing, TMeanwhile::AppendAfterEmptying, TMeanwhile::CutAfterRows}) {
            ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
            const bool emptying = meanwhile == TMeanwhile::AppendAfterEmptying;
            SCOPED_TRACE(std::string(writer) + (emptying                                ? ", emptied"
                                                : meanwhile == TMeanwhile::CutAfterRows ? ", cut"
                                                                                        : ", changed"));
            TFullDiskFs fs;
            TTempFolder dir;
            MakeThirty(dir, &fs, 30, "alum");
            MakeThirty(dir, &fs, 30, "alum2");
            const std::string dbf = dir / "alum.dbf";
            std::string bytes = ReadBytes(dbf);
            const size_t header = DbfGet16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8);
            const size_t length = DbfGet16(reinterpret_cast<const uint8_t*>(bytes.data()) + 10);
            ASSERT_EQ(bytes.size(), header + 30 * length + 1);
            std::string past;
            for (const char* name : {"Fuera 31 ", "Fuera 32 "}) {
                std::string record = bytes.substr(header + 29 * length, length);
                const size_t at = record.find("Alumno 30");
                ASSERT_NE(at, std::string::npos);
                record.replace(at, 9, name);
                past += record;
            }
            bytes.insert(header + 30 * length, past);
            WriteBytes(dbf, bytes);
            ASSERT_EQ(TheirRows(writer, dbf), thirty);
            auto first = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
            auto second = TDbfTable::Open(dir / "alum2", dbfReadWrite, &fs);
            fs.Full = second->FileName();
            std::vector<TDbfTable*> tables{first.get(), second.get()};
            for (TDbfTable* t : tables) t->BeginHold(true);
            if (emptying) first->Empty();
            else OurChange(*first, 5, "GRUPO", "B");
            AppendRow(*first, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
            OurChange(*second, 5, "GRUPO", "B");
            fs.Armed = true;
            fs.BeforeRefusal = [&] {
                if (meanwhile == TMeanwhile::CutAfterRows) {
                    std::string now = ReadBytes(dbf);
                    ASSERT_EQ(DbfGet32(reinterpret_cast<const uint8_t*>(now.data()) + 4), 31u);
                    now.replace(4, 4, bytes.substr(4, 4));
                    WriteBytes(dbf, now.substr(0, header + 30 * length));
                }
                if (!emptying) return;
                std::string said;
                ASSERT_EQ(OtherWriterWrites(writer, dbf, {"append:N=41,EXPED=E1041,NOMBRE=Suyo"}, said), 0)
                    << said;
            };
            const std::string outcome = Outcome([&] { TDbfTable::EndHolds(tables); });
            ASSERT_FALSE(fs.BeforeRefusal) << "no write refused";
            fs.Armed = false;
            const std::string rows = thirty + (emptying ? "41|E1041|Suyo|\n" : "");
            EXPECT_EQ(TheirRows(writer, dbf), rows);
            EXPECT_EQ(OurRows(*first), rows);
            const std::string now = ReadBytes(dbf);
            if (emptying) {
                EXPECT_NE(outcome.find("en la tabla alum, las filas que ten\xED"
                                       "a antes de vaciarla, que vuelven a estar delante de la que otro "
                                       "programa a\xF1"
                                       "adi\xF3 despu\xE9s"),
                          std::string::npos)
                    << outcome;
                EXPECT_EQ(DbfGet32(reinterpret_cast<const uint8_t*>(now.data()) + 4), 31u);
                EXPECT_EQ(now.size(), header + 31 * length + 1);
                EXPECT_EQ(now.find("Fuera"), std::string::npos) << "a record past the count taken for a row";
            } else if (meanwhile == TMeanwhile::CutAfterRows) {
                EXPECT_NE(outcome.find("en la tabla alum, las filas a\xF1"
                                       "adidas al final. Lo dem\xE1s se ha deshecho"),
                          std::string::npos)
                    << outcome;
                // The rows and their end as that program left them (the
                // header's session bytes are ours).
                EXPECT_TRUE(RowBytes(dbf) == bytes.substr(4, 4) + bytes.substr(32, header + 30 * length - 32))
                    << "the records past the count brought back";
            } else {
                EXPECT_EQ(outcome, std::to_string(dbeIO) + " no queda espacio en el disco");
                EXPECT_TRUE(now == bytes) << "the file as it was, the records past the count with it";
            }
        }
}

// --- memos ---

namespace {

const std::vector<TDbfFieldSpec> NoteFields{{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"NOTE", 'M', 10, 0}};

// Ten rows with a note each ("nota de fila 1" ...), flushed and closed.
std::string MakeNotes(const TTempFolder& Dir, const std::string& Name = "notas") {
    TDbfTable::Create(Dir / Name, NoteFields, {{"N", "N"}});
    auto t = TDbfTable::Open(Dir / Name);
    for (int r = 1; r <= 10; ++r)
        AppendRow(*t, {{"N", std::to_string(r)},
                       {"NAME", "fila " + std::to_string(r)},
                       {"NOTE", "nota de fila " + std::to_string(r)}});
    return t->FileName();
}

// The notes tables "notas" and "notas2", ten rows each, open for writing on Fs.
void OpenTwoNotesTables(const TTempFolder& Dir, TDbfFileSystem& Fs, std::shared_ptr<TDbfTable> (&T)[2]) {
    for (int i = 0; i < 2; ++i) {
        T[i] = TDbfTable::Open(MakeNotes(Dir, i == 0 ? "notas" : "notas2"), dbfReadWrite, &Fs);
        ASSERT_EQ(Snapshot(*T[i]).size(), 10u);
    }
}

// What Writer reads: "N|NAME|NOTE" a row.
std::string TheirNotes(const std::string& Writer, const std::string& Dbf) {
    std::string out;
    EXPECT_EQ(OtherWriterReads(Writer, Dbf, {"N", "NAME", "NOTE"}, out), 0) << out;
    return out;
}

// A row as a change begins from it: its record and its note, read now.
struct TNoteRow {
    std::vector<char> Row;
    AnsiString Note;
};
TNoteRow ReadNoteRow(TDbfTable& Table, uint32_t RecNo) {
    TNoteRow r{RecordOf(Table, RecNo), {}};
    r.Note = Table.GetMemo(r.Row.data(), Table.FieldIndex("NOTE"));
    return r;
}

// Our change of a row's note, begun from the row (and its note) as read.
void OurNote(TDbfTable& Table, uint32_t RecNo, const TNoteRow& AsRead, const AnsiString& Text) {
    const int note = Table.FieldIndex("NOTE");
    const TDbfMemoTexts memos{{note, Text}}, asRead{{note, AsRead.Note}};
    Table.Update(RecNo, AsRead.Row.data(), AsRead.Row.data(), &memos, &asRead);
}

std::string Dbt(const std::string& Dbf) { return Dbf.substr(0, Dbf.size() - 3) + "dbt"; }

// The ten rows with notes open, every row read.
struct TNotesOpen {
    TTempFolder Dir;
    std::string Dbf = MakeNotes(Dir);
    std::shared_ptr<TDbfTable> T = TDbfTable::Open(Dbf);
    TNotesOpen() { EXPECT_EQ(Snapshot(*T).size(), 10u); }
};

// Body on the ten rows with notes, made anew for each other writer.
void OnNotesForEachWriter(const std::function<void(const char* Writer, TNotesOpen& Open)>& Body) {
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TNotesOpen open;
        Body(writer, open);
    }
}

// The block a row of the notes' table names for its note.
uint32_t NoteBlock(const std::vector<char>& Row) {
    return uint32_t(std::stoul(Trim(std::string(Row.data() + 1 + 6 + 12, 10))));
}

}  // namespace

// A batch writes new notes for two rows while another program appends a row
// with a note of its own (where the memo file's header says the next free
// block is), in our tick. Both programs' notes are read whole afterwards, by
// that program and by us: the batch owes the header's pointer no longer
// than its own write of the memos.
TEST(DbfWritesCheckTheFile, ABatchsMemosAndAnotherProgramsAreBothKept) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    OnNotesForEachWriter([](const char* writer, TNotesOpen& open) {
        const std::string& dbf = open.Dbf;
        auto& t = open.T;
        t->BeginHold(true);
        OurNote(*t, 2, ReadNoteRow(*t, 2), "nota nueva de la fila 2");
        OurNote(*t, 3, ReadNoteRow(*t, 3), std::string(1500, 'x'));
        OtherWriterWritesInOurTick(writer, dbf, {"append:N=11,NAME=suya,NOTE=nota suya"});
        EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
        // And after the batch: where the memo file's header says it ends.
        OtherWriterWritesInOurTick(writer, dbf, {"append:N=12,NAME=suya otra,NOTE=otra nota suya"});
        // Every row's note, each whole: none written over another.
        std::string all;
        for (int r = 1; r <= 10; ++r)
            all += std::to_string(r) + "|fila " + std::to_string(r) + "|" +
                   (r == 2   ? std::string("nota nueva de la fila 2")
                    : r == 3 ? std::string(1500, 'x')
                             : "nota de fila " + std::to_string(r)) +
                   "\n";
        all += "11|suya|nota suya\n12|suya otra|otra nota suya\n";
        EXPECT_EQ(TheirNotes(writer, dbf), all);
        TDbfCursor c(t);
        ASSERT_TRUE(c.GotoRecord(11));
        EXPECT_EQ(t->GetMemo(c.Record(), t->FieldIndex("NOTE")), "nota suya");
    });
}

// A post refused because another program changed its row writes no memo:
// twenty refused posts of a 1,000-byte note leave the memo file as it was.
// A note another program wrote again, in our tick, is not replaced by a
// post that began from the old note: in other blocks, as python3-dbf and
// Perl XBase write a note, or in its own blocks, as a program that writes
// the bytes in place does (the row then names the same block).
TEST(DbfWritesCheckTheFile, ARefusedPostWritesNoMemoAndANoteRewrittenInPlaceIsKept) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    OnNotesForEachWriter([](const char* writer, TNotesOpen& open) {
        const std::string& dbf = open.Dbf;
        auto& t = open.T;
        const TNoteRow four = ReadNoteRow(*t, 4);
        OtherWriterWritesInOurTick(writer, dbf, {"update:4:NAME=suya"});
        const std::string memos = ReadBytes(Dbt(dbf));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(Code(Outcome([&] { OurNote(*t, 4, four, std::string(1000, 'y')); })),
                      std::to_string(dbeRowChanged));
        EXPECT_TRUE(ReadBytes(Dbt(dbf)) == memos) << "a refused post wrote into the memo file";

        const TNoteRow six = ReadNoteRow(*t, 6), seven = ReadNoteRow(*t, 7);
        OtherWriterWritesInOurTick(writer, dbf, {"update:6:NOTE=NOTA SUYA 6"});
        InOurTick(Dbt(dbf), [&] {
            WriteInPlace(Dbt(dbf), uint64_t(NoteBlock(seven.Row)) * 512,
                         std::string("NOTA SUYA 7\x1A\x1A", 13));
        });
        EXPECT_EQ(Code(Outcome([&] { OurNote(*t, 6, six, "la nuestra"); })), std::to_string(dbeRowChanged));
        EXPECT_EQ(Code(Outcome([&] { OurNote(*t, 7, seven, "la nuestra"); })), std::to_string(dbeRowChanged));
        const std::string notes = TheirNotes(writer, dbf);
        EXPECT_NE(notes.find("6|fila 6|NOTA SUYA 6\n"), std::string::npos) << notes;
        EXPECT_NE(notes.find("7|fila 7|NOTA SUYA 7\n"), std::string::npos) << notes;
    });
}

// The same in a batch, whose memos wait for its end: a batch refused
// because another program changed a row of it writes no memo; a note
// another program wrote again, in its blocks or elsewhere, refuses the
// batch that replaces it; and a memo file copied into place alone refuses
// it as well, nothing written into either file, and the next batch goes
// into the file in place.
TEST(DbfWritesCheckTheFile, ABatchsMemosAreWrittenOnlyWhenItsRowsAndNotesAreAsRead) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string interrupted =
        std::to_string(dbeInterrupted) +
        " No se ha guardado ning\xFAn cambio de este proceso (tabla notas): mientras se "
        "preparaban, en la tabla notas ";
    struct TCase {
        const char* What;
        uint32_t Row;
        // What the other program does; Block: the first block of the row's note.
        std::function<void(const std::string& Writer, const std::string& Dbf, uint32_t Block)> Other;
        const char* Why;  // what the end says of the table
    };
    const TCase cases[] = {
        {"its row changed", 4,
         [](const std::string& Writer, const std::string& Dbf, uint32_t) {
             OtherWriterWritesInOurTick(Writer, Dbf, {"update:4:NAME=suya"});
         },
         "otro programa ha cambiado la fila (N 4, NAME fila 4), o ha puesto otra en su lugar al borrar "
         "filas, o al "
         "vaciar o reorganizar la tabla"},
        {"its note written again", 6,
         [](const std::string& Writer, const std::string& Dbf, uint32_t) {
             OtherWriterWritesInOurTick(Writer, Dbf, {"update:6:NOTE=NOTA SUYA 6"});
         },
         "otro programa ha cambiado la fila (N 6, NAME fila 6), o ha puesto otra en su lugar al borrar "
         "filas, o al "
         "vaciar o reorganizar la tabla"},
        {"its note written again in its own blocks", 7,
         [](const std::string&, const std::string& Dbf, uint32_t Block) {
             InOurTick(Dbt(Dbf), [&] {
                 WriteInPlace(Dbt(Dbf), uint64_t(Block) * 512, std::string("NOTA SUYA 7\x1A\x1A", 13));
             });
         },
         "otro programa ha cambiado la fila (N 7, NAME fila 7), o ha puesto otra en su lugar al borrar "
         "filas, o al "
         "vaciar o reorganizar la tabla"},
        {"the memo file copied into place", 2,
         [](const std::string&, const std::string& Dbf, uint32_t) {
             std::filesystem::copy_file(Dbt(Dbf), Dbt(Dbf) + ".copia");
             std::filesystem::rename(Dbt(Dbf) + ".copia", Dbt(Dbf));
         },
         "otro programa ha sustituido su fichero de memos"},
    };
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", " + c.What);
            TNotesOpen open;
            const std::string& dbf = open.Dbf;
            auto& t = open.T;
            t->BeginHold(true);
            OurNote(*t, 3, ReadNoteRow(*t, 3), std::string(1500, 'x'));
            const TNoteRow row = ReadNoteRow(*t, c.Row);
            OurNote(*t, c.Row, row, std::string(1000, 'y'));
            c.Other(writer, dbf, NoteBlock(row.Row));
            const std::string rows = RowBytes(dbf), memos = ReadBytes(Dbt(dbf)),
                              notes = TheirNotes(writer, dbf);
            EXPECT_EQ(Outcome([&] { t->EndHold(); }),
                      interrupted + c.Why +
                          ". Las tablas quedan como las dej\xF3 el otro programa; vuelva a hacerlo.");
            EXPECT_TRUE(RowBytes(dbf) == rows) << "the refused batch wrote a row";
            EXPECT_TRUE(ReadBytes(Dbt(dbf)) == memos) << "the refused batch wrote into the memo file";
            EXPECT_EQ(memos.find(std::string(1000, 'y')), std::string::npos) << "a note of the refused batch";
            EXPECT_EQ(TheirNotes(writer, dbf), notes);
            // Done again on the rows as they are now, it goes in.
            t->BeginHold(true);
            OurNote(*t, 2, ReadNoteRow(*t, 2), "nota nueva");
            EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
            t.reset();
            auto again = TDbfTable::Open(dbf);
            EXPECT_EQ(again->GetMemo(RecordOf(*again, 2).data(), again->FieldIndex("NOTE")), "nota nueva");
            EXPECT_EQ(again->GetMemo(RecordOf(*again, 3).data(), again->FieldIndex("NOTE")),
                      "nota de fila 3");
        }
}

// A batch writes a new note in each of two tables; right after its end
// wrote the first, another program writes a note again in the second, in
// a row the batch did not change, at the end of the memo file (where the
// batch measured that the file ends and would write its note). The end
// measures the memo file again right before its write: the batch is
// refused, the first table put back, and that program's note is whole.
TEST(DbfWritesCheckTheFile, ABatchsEndMeasuresTheMemoFileAgainRightBeforeItsWrite) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const auto notes = [](int Changed, const std::string& Text) {
        std::string all;
        for (int r = 1; r <= 10; ++r)
            all += std::to_string(r) + "|fila " + std::to_string(r) + "|" +
                   (r == Changed ? Text : "nota de fila " + std::to_string(r)) + "\n";
        return all;
    };
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TInterposedFs fs;
        TTempFolder dir;
        std::shared_ptr<TDbfTable> t[2];
        ASSERT_NO_FATAL_FAILURE(OpenTwoNotesTables(dir, fs, t));
        const std::string firstRows = RowBytes(t[0]->FileName()),
                          firstNotes = ReadBytes(Dbt(t[0]->FileName()));
        for (auto& table : t) table->BeginHold(true);
        for (auto& table : t) OurNote(*table, 2, ReadNoteRow(*table, 2), std::string(700, 'n'));
        fs.AfterRecordWrite = [&] {
            std::string said;
            ASSERT_EQ(OtherWriterWrites(writer, t[1]->FileName(), {"update:9:NOTE=nota suya nueva"}, said), 0)
                << said;
        };
        const std::string outcome = Outcome([&] { TDbfTable::EndHolds({t[0].get(), t[1].get()}); });
        ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
        EXPECT_EQ(outcome, Dropped("tablas notas, notas2", "notas2", MemosMoved));
        EXPECT_TRUE(RowBytes(t[0]->FileName()) == firstRows) << "the first table put back";
        EXPECT_TRUE(ReadBytes(Dbt(t[0]->FileName())) == firstNotes) << "the first memo file put back";
        EXPECT_EQ(TheirNotes(writer, t[1]->FileName()), notes(9, "nota suya nueva"));
        EXPECT_EQ(TheirNotes(writer, t[0]->FileName()), notes(0, ""));
    }
}

// A batch writes a new note in each of two tables, and its write of the
// second fails (a full disk). Another program wrote a note again in the
// first meanwhile, in a row the batch did not change, after the batch's
// note at the end of the memo file: the first table's row goes back to its
// old note, and the memo file keeps that program's note whole (the memos
// past its old end are left, and named).
TEST(DbfWritesCheckTheFile, ABatchPutBackKeepsANoteAnotherProgramWroteAfterItsNotes) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TFullDiskFs fs;
        TTempFolder dir;
        std::shared_ptr<TDbfTable> t[2];
        ASSERT_NO_FATAL_FAILURE(OpenTwoNotesTables(dir, fs, t));
        fs.Full = dir / "notas2";
        const std::string before = TheirNotes(writer, t[0]->FileName());
        for (auto& table : t) table->BeginHold(true);
        for (auto& table : t) OurNote(*table, 2, ReadNoteRow(*table, 2), std::string(700, 'n'));
        fs.Armed = true;
        fs.BeforeRefusal = [&] {
            std::string said;
            ASSERT_EQ(OtherWriterWrites(writer, t[0]->FileName(), {"update:9:NOTE=nota suya nueva"}, said), 0)
                << said;
        };
        EXPECT_EQ(
            Outcome([&] {
                TDbfTable::EndHolds({t[0].get(), t[1].get()});
            }),
            std::to_string(dbeInterrupted) +
                " Este proceso no se ha guardado entero (tablas notas, notas2): no se ha podido escribir la "
                "tabla notas2 (no queda espacio en el disco), y otro programa ha escrito despu\xE9s en lo "
                "que este proceso ya hab\xED"
                "a escrito, que queda como lo dej\xF3 ese programa: en la tabla notas, los memos a\xF1"
                "adidos al final. Lo dem\xE1s se ha deshecho. Compru\xE9"
                "bela antes de seguir.");
        ASSERT_FALSE(fs.BeforeRefusal) << "no write refused";
        fs.Armed = false;
        std::string theirs = before;
        theirs.replace(theirs.find("nota de fila 9"), 14, "nota suya nueva");
        EXPECT_EQ(TheirNotes(writer, t[0]->FileName()), theirs);
        EXPECT_EQ(TheirNotes(writer, t[1]->FileName()), before);
    }
}

// A batch writes a new note in each of two tables, and its write of the
// second fails: the disk is full, for every file from then on, so the first
// table cannot be put back either (though what it holds reaches the disk).
// The batch says so and keeps its journal; once the disk has room again,
// the next opening puts the first table back: neither table keeps a write
// of the batch.
TEST(DbfWritesCheckTheFile, ABatchWhosePutBackTheFullDiskRefusesKeepsItsJournalForTheNextOpening) {
    TFullDiskFs fs;
    TTempFolder dir;
    std::shared_ptr<TDbfTable> t[2];
    std::string rows[2], notes[2];
    for (int i = 0; i < 2; ++i) {
        t[i] = TDbfTable::Open(MakeNotes(dir, i == 0 ? "notas" : "notas2"), dbfReadWrite, &fs);
        rows[i] = RowBytes(t[i]->FileName());
        notes[i] = ReadBytes(Dbt(t[i]->FileName()));
    }
    const std::string files[2] = {t[0]->FileName(), t[1]->FileName()};
    fs.Full = dir / "notas2";
    for (auto& table : t) table->BeginHold(true);
    for (auto& table : t) OurNote(*table, 2, ReadNoteRow(*table, 2), std::string(700, 'n'));
    fs.Armed = true;
    fs.BeforeRefusal = [&] { fs.Full = dir.Path(); };
    const std::string outcome = Outcome([&] { TDbfTable::EndHolds({t[0].get(), t[1].get()}); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
    EXPECT_NE(outcome.find("no se ha podido deshacer lo ya escrito en la tabla notas"), std::string::npos)
        << outcome;
    EXPECT_EQ(JournalFixture::JournalsIn(dir.Path()).size(), 1u) << "kept for the next opening";
    fs.Armed = false;
    // The disk has room again, and the first table still holds the batch's
    // half: nothing more goes into it (a change, or its index and header
    // when it closes), or the journal would take it for written since and
    // leave the half in it.
    const std::string half = ReadBytes(files[0]);
    EXPECT_EQ(
        Outcome([&] { OurNote(*t[0], 3, ReadNoteRow(*t[0], 3), "otra nota"); }),
        std::to_string(dbeInterrupted) +
            " La tabla notas tiene a medias un proceso que no se ha podido deshacer: el cambio no se ha "
            "guardado. Ci\xE9rrela y vuelva a abrirla, y se deshar\xE1 ese proceso.");
    t[0].reset();
    EXPECT_TRUE(ReadBytes(files[0]) == half);
    t[1].reset();
    TDbfTable::Open(files[0], dbfReadOnly);
    EXPECT_TRUE(JournalFixture::JournalsIn(dir.Path()).empty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(RowBytes(files[i]) == rows[i]) << files[i];
        EXPECT_EQ(ReadBytes(Dbt(files[i])).find(std::string(700, 'n')), std::string::npos) << files[i];
    }
}

// A batch written whole whose journal the share, gone for a moment, lets
// neither be removed nor marked ended: the journal puts the batch back at
// the next opening of its tables. The batch is not saved, and says so, and
// nothing more goes into its tables (a flush's header and index among it):
// the put-back then takes every table back, the indexed one with the one
// without an index, and none keeps a half of the batch.
TEST(DbfWritesCheckTheFile, ABatchWhoseJournalCannotBeRemovedIsPutBackWholeAtTheNextOpening) {
    // The journal's files on a share that goes away at its removal: every
    // call on them fails then, until the test brings the share back.
    class TGoneAtRemovalFs : public TNativeFsLayer {
    public:
        bool Armed = false, Gone = false;
        std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
            auto file = Native().CreateNew(Path);
            if (!file) return file;
            return std::make_unique<TGoneFile>(std::move(file), *this);
        }
        void Remove(const std::string& Path) override {
            if (Armed && Path.ends_with(".jrn")) Gone = true;
            if (Gone) throw EDBEngineError(dbeIO, "error de entrada/salida");
            Native().Remove(Path);
        }

    private:
        class TGoneFile : public TForwardingFile {
        public:
            TGoneFile(std::unique_ptr<TDbfFile> Inner, TGoneAtRemovalFs& Fs)
                : TForwardingFile(std::move(Inner)), FFs(Fs) {}
            void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
                if (FFs.Gone) throw EDBEngineError(dbeIO, "error de entrada/salida");
                TForwardingFile::Write(Offset, Buffer, Count);
            }
            void Sync() override {
                if (FFs.Gone) throw EDBEngineError(dbeIO, "error de entrada/salida");
                TForwardingFile::Sync();
            }

        private:
            TGoneAtRemovalFs& FFs;
        };
    } fs;
    TTempFolder dir;
    TDbfTable::Create(dir / "sueltas", NoteFields, {});
    {
        auto plain = TDbfTable::Open(dir / "sueltas");
        for (int r = 1; r <= 3; ++r)
            AppendRow(*plain, {{"N", std::to_string(r)}, {"NAME", "fila " + std::to_string(r)}});
    }
    std::shared_ptr<TDbfTable> t[2] = {TDbfTable::Open(MakeNotes(dir), dbfReadWrite, &fs),
                                       TDbfTable::Open(dir / "sueltas", dbfReadWrite, &fs)};
    const std::string files[2] = {t[0]->FileName(), t[1]->FileName()};
    std::string rows[2], notes[2];
    for (int i = 0; i < 2; ++i) {
        rows[i] = RowBytes(files[i]);
        notes[i] = ReadBytes(Dbt(files[i]));
    }
    for (auto& table : t) table->BeginHold(true);
    for (auto& table : t) OurNote(*table, 2, ReadNoteRow(*table, 2), "guardada");
    fs.Armed = true;
    EXPECT_EQ(Outcome([&] {
                  TDbfTable::EndHolds({t[0].get(), t[1].get()});
              }),
              std::to_string(dbeInterrupted) +
                  " No se ha guardado ning\xFAn cambio de este proceso (tablas notas, sueltas): no se ha "
                  "podido borrar la copia de lo que iba a cambiar, y se deshar\xE1 cuando se vuelvan a "
                  "abrir las tablas. Ci\xE9rrelas, vuelva a abrirlas y vuelva a hacerlo.");
    fs.Armed = fs.Gone = false;
    t[0].reset();
    t[1].reset();
    TDbfTable::Open(files[0], dbfReadOnly);
    EXPECT_TRUE(JournalFixture::JournalsIn(dir.Path()).empty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(RowBytes(files[i]) == rows[i]) << files[i];
        EXPECT_EQ(ReadBytes(Dbt(files[i])).find("guardada"), std::string::npos) << files[i];
    }
}

// A batch whose journal stays (a table it emptied that the full disk has
// no room to fill again) over a table another program made (no mark of
// ours, no index: no session shows in its header) that it put back: the
// put-back at the next opening would undo whatever there holds what the
// batch left, a change the user made since among it. Nothing more goes
// into any of the batch's tables until they are opened again, and the
// next opening takes them all back as they were, here while the program
// still has the others open (they let go of their write lock).
TEST(DbfWritesCheckTheFile, TheTablesOfAJournalThatStaysTakeNoChangeItsPutBackWouldUndo) {
    // A full disk: no write past a file's end, in the folder, from the
    // first refused.
    class TNoGrowthFs : public TNativeFsLayer {
    public:
        std::string Full;
        bool Armed = false;
        std::function<void()> BeforeRefusal;
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            return std::make_unique<TCheckedFile>(
                Native().Open(Path, Writable), [this](TDbfFile& F, uint64_t Offset, size_t Count, bool Cut) {
                    if (Cut || !Armed || !F.Path().starts_with(Full) || Offset + Count <= F.Size()) return;
                    if (BeforeRefusal) std::exchange(BeforeRefusal, nullptr)();
                    throw EDBEngineError(dbeIO, "no queda espacio en el disco");
                });
        }
    } fs;
    TTempFolder dir;
    const std::string emptied = MakeNotes(dir, "vaciada"), failing = MakeNotes(dir, "falla");
    TDbfTable::Create(dir / "ajena", {{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}}, {});
    const std::string theirs = TDbfTable::Find(dir / "ajena");
    {
        auto t = TDbfTable::Open(theirs);
        for (int r = 1; r <= 3; ++r)
            AppendRow(*t, {{"N", std::to_string(r)}, {"NAME", "fila " + std::to_string(r)}});
    }
    {
        // As another dBase program leaves its header: nothing of ours in
        // its reserved bytes.
        std::string dbf = ReadBytes(theirs);
        std::fill(dbf.begin() + 12, dbf.begin() + 28, '\0');
        WriteBytes(theirs, dbf);
    }
    const std::string files[3] = {emptied, theirs, failing};
    std::string rows[3];
    for (int i = 0; i < 3; ++i) rows[i] = RowBytes(files[i]);
    std::shared_ptr<TDbfTable> t[3];
    for (int i = 0; i < 3; ++i) t[i] = TDbfTable::Open(files[i], dbfReadWrite, &fs);
    for (auto& table : t) table->BeginHold(true);
    t[0]->Empty();
    OurChange(*t[1], 2, "NAME", "guardada");
    OurNote(*t[2], 2, ReadNoteRow(*t[2], 2), std::string(700, 'n'));
    fs.Full = dir / "falla";
    fs.Armed = true;
    fs.BeforeRefusal = [&] { fs.Full = dir.Path(); };
    EXPECT_EQ(Outcome([&] {
                  TDbfTable::EndHolds({t[0].get(), t[1].get(), t[2].get()});
              }),
              std::to_string(dbeInterrupted) +
                  " Este proceso no se ha guardado entero (tablas vaciada, ajena, falla): no se ha podido "
                  "escribir la tabla falla (no queda espacio en el disco), y no se ha podido deshacer lo ya "
                  "escrito en la tabla vaciada, que queda con los cambios de este proceso a medias. "
                  "Compru\xE9"
                  "bela antes de seguir.");
    ASSERT_EQ(JournalFixture::JournalsIn(dir.Path()).size(), 1u);
    fs.Armed = false;
    // The disk has room again, and the user makes the batch's change to the
    // table it put back by hand.
    EXPECT_TRUE(RowBytes(theirs) == rows[1]);
    const std::string redone = Outcome([&] { OurChange(*t[1], 2, "NAME", "guardada"); });
    EXPECT_EQ(
        redone,
        std::to_string(dbeInterrupted) +
            " La tabla ajena tiene a medias un proceso que no se ha podido deshacer: el cambio no se ha "
            "guardado. Ci\xE9rrela y vuelva a abrirla, y se deshar\xE1 ese proceso.");
    // The emptied table opened again while the others are still open here
    // puts the batch back.
    t[0].reset();
    EXPECT_EQ(Outcome([&] { t[0] = TDbfTable::Open(emptied, dbfReadWrite, &fs); }), "ok");
    for (auto& table : t) table.reset();
    EXPECT_TRUE(JournalFixture::JournalsIn(dir.Path()).empty());
    // A change said to be saved stays saved.
    if (redone == "ok") {
        EXPECT_NE(RowBytes(theirs).find("guardada"), std::string::npos);
    }
    for (int i = 0; i < 3; ++i) {
        if (i != 1 || redone != "ok") {
            EXPECT_TRUE(RowBytes(files[i]) == rows[i]) << files[i];
        }
    }
}

// A batch on one table whose journal the disk has no room for writes nothing,
// leaves no journal, and names its one table to the user.
TEST(DbfWritesCheckTheFile, ABatchOnOneTableWhoseJournalCannotBeWrittenSaysSoNamingIt) {
    // A disk with no room left for a new file.
    class TNoRoomFs : public TNativeFsLayer {
    public:
        bool Armed = false;
        std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
            if (Armed) throw EDBEngineError(dbeIO, "no queda espacio en el disco");
            return Native().CreateNew(Path);
        }
    } fs;
    TThirtyOpen open(&fs);
    const std::string rows = RowBytes(open.Dbf);
    open.T->BeginHold(true);
    OurChange(*open.T, 5, "GRUPO", "B");
    fs.Armed = true;
    EXPECT_EQ(
        Outcome([&] { open.T->EndHold(); }),
        std::to_string(dbeInterrupted) +
            " No se ha guardado ning\xFAn cambio de este proceso (tabla alum): no se ha podido escribir "
            "la copia de lo que iba a cambiar, que permite deshacerlo si el programa se interrumpe (no "
            "queda espacio en el disco). Vuelva a hacerlo.");
    EXPECT_TRUE(RowBytes(open.Dbf) == rows);
    EXPECT_TRUE(JournalFixture::JournalsIn(open.Dir.Path()).empty());
}

// Another program empties the table, its memo file with it, after a batch
// began and before it read a note (python3-dbf; Perl XBase marks the rows
// deleted and keeps their notes): the batch's read stops it, saying what
// that program may have done and naming the table, never that the memo
// file is damaged; code that goes on after that and ends the batch has it
// refused whole, nothing written.
TEST(DbfWritesCheckTheFile, ABatchWhoseNoteReadFindsTheMemosGoneStopsAndWritesNothing) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const auto refused = [](const std::string& Tables, const std::string& Why) {
        return std::to_string(dbeInterrupted) + " No se ha guardado ning\xFAn cambio de este proceso" +
               Tables + ": mientras se preparaban, en la tabla notas otro programa ha borrado filas" + Why +
               ", o ha vaciado o reorganizado la tabla. Las tablas quedan como las dej\xF3 el otro programa; "
               "vuelva a hacerlo.";
    };
    TNotesOpen open;
    auto& t = open.T;
    t->BeginHold(true);
    OtherWriterWritesInOurTick("python3-dbf", open.Dbf, {"empty"});
    const std::string rows = RowBytes(open.Dbf), memos = ReadBytes(Dbt(open.Dbf));
    EXPECT_EQ(Outcome([&] { ReadNoteRow(*t, 1); }), refused("", " con sus memos"));
    AppendRow(*t, {{"N", "11"}, {"NAME", "nueva"}, {"NOTE", "nota nueva"}});
    EXPECT_EQ(Outcome([&] { t->EndHold(); }), refused(" (tabla notas)", ""));
    EXPECT_TRUE(RowBytes(open.Dbf) == rows) << "the refused batch wrote a row";
    EXPECT_TRUE(ReadBytes(Dbt(open.Dbf)) == memos) << "the refused batch wrote into the memo file";
    EXPECT_EQ(TheirNotes("python3-dbf", open.Dbf), "");
}

// The memo file copied into place alone (a restore, or a compaction that
// writes it anew and renames it over the old one): a post that only clears
// a note writes nothing into either file and goes in; a post that writes a
// note is refused, nothing goes into the file set aside or the new one, and
// the next post goes into the file in place, where it is read again.
TEST(DbfWritesCheckTheFile, AMemoFileReplacedAloneIsTakenInAndNeverWrittenAside) {
    TTempFolder dir;
    const std::string dbf = MakeNotes(dir);
    auto t = TDbfTable::Open(dbf);
    ASSERT_EQ(Snapshot(*t).size(), 10u);
    const std::string copy = dir / "notas.dbt.copia";
    std::filesystem::copy_file(Dbt(dbf), copy);
    std::filesystem::rename(copy, Dbt(dbf));
    const std::string memos = ReadBytes(Dbt(dbf));
    EXPECT_EQ(Outcome([&] { OurNote(*t, 4, ReadNoteRow(*t, 4), ""); }), "ok");
    EXPECT_TRUE(ReadBytes(Dbt(dbf)) == memos) << "a cleared note wrote into the memo file";
    EXPECT_EQ(
        Outcome([&] { OurNote(*t, 2, ReadNoteRow(*t, 2), "nota nueva"); }),
        std::to_string(dbeReplaced) +
            " Otro programa ha sustituido el fichero de memos de la tabla notas: no se ha guardado nada. Se "
            "leer\xE1 de nuevo; repita el cambio si sigue haciendo falta.");
    EXPECT_TRUE(ReadBytes(Dbt(dbf)) == memos);
    EXPECT_EQ(Outcome([&] { OurNote(*t, 2, ReadNoteRow(*t, 2), "nota nueva"); }), "ok");
    t.reset();
    auto again = TDbfTable::Open(dbf);
    EXPECT_EQ(again->GetMemo(RecordOf(*again, 2).data(), again->FieldIndex("NOTE")), "nota nueva");
    EXPECT_EQ(again->GetMemo(RecordOf(*again, 3).data(), again->FieldIndex("NOTE")), "nota de fila 3");
    EXPECT_EQ(again->GetMemo(RecordOf(*again, 4).data(), again->FieldIndex("NOTE")), "");
}

// Another program appends a student while a batch that appends one of its
// own is under way: the batch's end puts its row after the rows the file
// counts then, never over that program's, and counts both.
TEST(DbfWritesCheckTheFile, ABatchsAppendedRowGoesAfterARowAnotherProgramAppendedMeanwhile) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    InEveryHold([](const char* writer, TThirtyOpen& open) {
        auto& t = open.T;
        OurChange(*t, 10, "GRUPO", "B");
        AppendRow(*t, {{"N", "40"}, {"EXPED", "E1040"}, {"NOMBRE", "Nuevo"}});
        OtherWriterWritesInOurTick(writer, open.Dbf, {"append:N=41,EXPED=E1041,NOMBRE=Suyo"});
        EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
        const std::string rows = TheirRows(writer, open.Dbf);
        EXPECT_EQ(rows, ThirtyAsMeant(30, [](int R, std::string&, std::string& Grupo) {
                            if (R == 10) Grupo = "B";
                        }) + "41|E1041|Suyo|\n40|E1040|Nuevo|\n");
        EXPECT_EQ(OurRows(*t), rows);
        const std::string bytes = ReadBytes(open.Dbf);
        EXPECT_EQ(DbfGet32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 32u);
    });
}

// Another program removes the last student by lowering the header's count
// (its bytes left past the count) while a batch changes it and the one
// before it: the record past the count is no row, and the batch is refused
// whole, nothing written, saying the row is gone.
TEST(DbfWritesCheckTheFile, ABatchsChangeOfARecordNowPastTheCountIsRefused) {
    TThirtyOpen open;
    auto& t = open.T;
    t->BeginHold(true);
    OurChange(*t, 29, "GRUPO", "B");
    OurChange(*t, 30, "GRUPO", "B");
    InOurTick(open.Dbf, [&] { WriteInPlace(open.Dbf, 4, std::string("\x1D\0\0\0", 4)); });
    const std::string theirs = RowBytes(open.Dbf);
    EXPECT_EQ(
        Outcome([&] { t->EndHold(); }),
        Dropped("tabla alum", "alum",
                "otro programa ha borrado la fila (N 30, EXPED E1030, NOMBRE Alumno 30), o ha vaciado o "
                "reorganizado la tabla"));
    EXPECT_TRUE(RowBytes(open.Dbf) == theirs) << "written into a record past the count";
    EXPECT_EQ(OurRows(*t), ThirtyAsMeant(29, [](int, std::string&, std::string&) {}));
}

// A batch holds two tables, reads one and changes the other; another
// program packs the one it reads, and the read stops. Code that goes on
// and ends the batch has it refused whole: the change of the other table,
// made from rows read from a file that is no longer there, is not written.
TEST(DbfWritesCheckTheFile, ABatchIsRefusedWholeWhenItsReadFoundATableItDidNotChangeShrunk) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTempFolder dir;
    MakeThirty(dir);
    MakeThirty(dir, nullptr, 30, "alum2");
    auto read = TDbfTable::Open(dir / "alum"), written = TDbfTable::Open(dir / "alum2");
    read->BeginHold(false);
    written->BeginHold(true);
    OtherWriterWritesInOurTick("python3-dbf", read->FileName(), {"delete:3", "pack"});
    EXPECT_EQ(Code(Outcome([&] { Snapshot(*read); })), std::to_string(dbeInterrupted));
    OurChange(*written, 5, "GRUPO", "B");
    const std::string before = RowBytes(written->FileName());
    EXPECT_EQ(
        Outcome([&] {
            TDbfTable::EndHolds({read.get(), written.get()});
        }),
        std::to_string(dbeInterrupted) +
            " No se ha guardado ning\xFAn cambio de este proceso (tabla alum2): mientras se preparaban, en "
            "la tabla alum otro programa ha borrado filas, o ha vaciado o reorganizado la tabla. Las "
            "tablas quedan como las dej\xF3 el otro programa; vuelva a hacerlo.");
    EXPECT_TRUE(RowBytes(written->FileName()) == before) << "the refused batch wrote a row";
}

// A read outside a batch found the file shorter than the view (another
// program packed it): the next batch looks at the file as it begins, and
// its change of the rows as they are now is written.
TEST(DbfWritesCheckTheFile, AReadThatFoundTheFileShrunkBeforeABatchBeganDoesNotRefuseIt) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTempFolder dir;
    MakeThirty(dir);
    auto t = TDbfTable::Open(dir / "alum");
    OtherWriterWritesNow("python3-dbf", t->FileName(), {"delete:3", "pack"});
    std::vector<char> row(size_t(t->RecordLength()));
    EXPECT_EQ(Code(Outcome([&] { t->Read(30, row.data()); })), std::to_string(dbeDamaged));
    t->BeginHold(true);
    OurChange(*t, 5, "GRUPO", "B");
    EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
    std::string rows =
        ThirtyAsMeant(30, [](int R, std::string&, std::string& Grupo) { Grupo = R == 6 ? "B" : ""; });
    rows.erase(rows.find("\n3|") + 1, 19);
    EXPECT_EQ(TheirRows("python3-dbf", t->FileName()), rows);
}

// A batch over three tables whose write of the second fails (a full disk):
// the first, written whole, is put back, the memo file the batch made for
// it (it had none) removed; the third, which the end had not begun to
// write, is left as it is. Nothing is left of the batch, and the table's
// own error says why.
TEST(DbfWritesCheckTheFile, ABatchPutBackRemovesTheMemoFileItMadeAndLeavesATableNotBegunAlone) {
    TFullDiskFs fs;
    TTempFolder dir;
    TDbfTable::Create(dir / "notas", NoteFields, {});
    std::filesystem::remove(dir / "notas.dbt");
    MakeThirty(dir, &fs, 30, "alum");
    MakeThirty(dir, &fs, 30, "alum2");
    auto notes = TDbfTable::Open(dir / "notas", dbfReadWrite, &fs);
    auto first = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
    auto last = TDbfTable::Open(dir / "alum2", dbfReadWrite, &fs);
    fs.Full = first->FileName();
    std::vector<TDbfTable*> tables{notes.get(), first.get(), last.get()};
    std::vector<std::string> before;
    for (TDbfTable* t : tables) before.push_back(RowBytes(t->FileName()));
    for (TDbfTable* t : tables) t->BeginHold(true);
    AppendRow(*notes, {{"N", "1"}, {"NAME", "nueva"}, {"NOTE", "nota nueva"}});
    OurChange(*first, 5, "GRUPO", "B");
    AppendRow(*last, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
    fs.Armed = true;
    EXPECT_EQ(Outcome([&] { TDbfTable::EndHolds(tables); }),
              std::to_string(dbeIO) + " no queda espacio en el disco");
    fs.Armed = false;
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_TRUE(RowBytes(tables[i]->FileName()) == before[i]) << tables[i]->FileName();
    EXPECT_FALSE(FileExists(dir / "notas.dbt")) << "the memo file the batch made";
}

// A batch on two tables empties the second; right after its end wrote the
// first, another program writes the second. The emptying goes over a row
// that program changed in place (the user asked for every row to go), but
// not over one it appended after the rows the end measured: the batch is
// refused whole, the first table put back, and that program's row kept.
TEST(DbfWritesCheckTheFile, ABatchsEmptyingMeasuresWhereTheRowsEndAgainRightBeforeItsWrite) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string thirty = ThirtyAsMeant(30, [](int, std::string&, std::string&) {});
    for (const char* writer : OtherWriters)
        for (const bool appending : {true, false}) {
            SCOPED_TRACE(std::string(writer) + (appending ? ", a row appended" : ", a row changed in place"));
            TInterposedFs fs;
            TThirtyOpen first(&fs), second(first, &fs);
            std::vector<TDbfTable*> tables{first.T.get(), second.T.get()};
            for (TDbfTable* t : tables) t->BeginHold(true);
            OurChange(*first.T, 5, "GRUPO", "B");
            second.T->Empty();
            fs.AfterRecordWrite = [&] {
                std::string said;
                ASSERT_EQ(OtherWriterWrites(writer, second.Dbf,
                                            {appending ? "append:N=41,EXPED=E1041,NOMBRE=Suyo"
                                                       : "update:6:NOMBRE=Suyo Seis"},
                                            said),
                          0)
                    << said;
            };
            const std::string outcome = Outcome([&] { TDbfTable::EndHolds(tables); });
            ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
            if (appending) {
                EXPECT_EQ(outcome, Dropped("tablas alum, alum2", "alum2", RowsMoved));
                EXPECT_EQ(TheirRows(writer, first.Dbf), thirty);
                EXPECT_EQ(TheirRows(writer, second.Dbf), thirty + "41|E1041|Suyo|\n");
            } else {
                EXPECT_EQ(outcome, "ok");
                EXPECT_EQ(TheirRows(writer, first.Dbf),
                          ThirtyAsMeant(30, [](int R, std::string&, std::string& Grupo) {
                              if (R == 5) Grupo = "B";
                          }));
                EXPECT_EQ(TheirRows(writer, second.Dbf), "");
            }
            EXPECT_EQ(OurRows(*first.T), TheirRows(writer, first.Dbf));
            EXPECT_EQ(OurRows(*second.T), TheirRows(writer, second.Dbf));
        }
}

// A batch writes a note in each of two tables; right after its end wrote
// the first, another program writes in the second's memo file where the
// batch measured that the file ends and would write its note: it adds a
// note there without moving the header's pointer to the next free block,
// or it is caught between its two writes, the pointer moved on past the
// blocks it takes and its note not yet written (the file's size as it
// was). The end measures the memo file again: the batch is refused, and
// what that program wrote stays.
TEST(DbfWritesCheckTheFile, ABatchsEndSeesAMemoAddedPastTheFilesEndWhateverItsHeaderSays) {
    const std::string theirs("NOTA SUYA\x1A\x1A", 11);
    struct TCase {
        const char* What;
        bool Pointer;  // the pointer moved on, no note written
    };
    for (const TCase c : {TCase{"a note past the end, the pointer as it was", false},
                          TCase{"the pointer moved on, its note not yet written", true}}) {
        SCOPED_TRACE(c.What);
        TInterposedFs fs;
        TTempFolder dir;
        std::shared_ptr<TDbfTable> t[2];
        ASSERT_NO_FATAL_FAILURE(OpenTwoNotesTables(dir, fs, t));
        const std::string memo = Dbt(t[1]->FileName());
        uint64_t end = 0;
        std::string after;  // the memo file as that program left it
        for (auto& table : t) table->BeginHold(true);
        for (auto& table : t) OurNote(*table, 2, ReadNoteRow(*table, 2), "nota nueva");
        fs.AfterRecordWrite = [&] {
            const std::string before = ReadBytes(memo);
            end = before.size();
            ASSERT_EQ(end % 512, 0u);
            if (c.Pointer) {
                uint8_t next[4];
                DbfPut32(next, uint32_t(end / 512 + 1));
                WriteInPlace(memo, 0, std::string(reinterpret_cast<const char*>(next), 4));
                ASSERT_NE(ReadBytes(memo).substr(0, 4), before.substr(0, 4));
            } else {
                WriteInPlace(memo, end, theirs);
                ASSERT_EQ(ReadBytes(memo).substr(0, 4), before.substr(0, 4));
            }
            after = ReadBytes(memo);
        };
        EXPECT_EQ(Outcome([&] {
                      TDbfTable::EndHolds({t[0].get(), t[1].get()});
                  }),
                  Dropped("tablas notas, notas2", "notas2", MemosMoved));
        ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
        EXPECT_TRUE(ReadBytes(memo) == after) << "the memo file as that program left it";
        EXPECT_EQ(ReadBytes(memo).find("nota nueva"), std::string::npos);
    }
}

// The memo file copied into place alone while a batch changes a row's
// other fields: the batch writes no note, so it goes in, and the row keeps
// the note the memo file in place holds for it.
TEST(DbfWritesCheckTheFile, ABatchThatWritesNoNoteGoesInOverAMemoFileReplacedAlone) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TNotesOpen open;
    auto& t = open.T;
    const std::string before = TheirNotes("python3-dbf", open.Dbf);
    t->BeginHold(true);
    const std::vector<char> four = RecordOf(*t, 4);
    t->Update(4, WithText(*t, four, "NAME", "cuatro").data(), four.data());
    std::filesystem::copy_file(Dbt(open.Dbf), Dbt(open.Dbf) + ".copia");
    std::filesystem::rename(Dbt(open.Dbf) + ".copia", Dbt(open.Dbf));
    EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
    std::string notes = before;
    notes.replace(notes.find("4|fila 4|"), 9, "4|cuatro|");
    EXPECT_EQ(TheirNotes("python3-dbf", open.Dbf), notes);
}

// A batch that empties a table with notes and appends a row with a note:
// the memo file starts anew with that note, right after its header block.
TEST(DbfWritesCheckTheFile, ABatchThatEmptiesATableStartsItsMemoFileAnew) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TNotesOpen open;
    auto& t = open.T;
    t->BeginHold(true);
    t->Empty();
    AppendRow(*t, {{"N", "1"}, {"NAME", "nueva"}, {"NOTE", "nota nueva"}});
    EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
    const std::string memos = ReadBytes(Dbt(open.Dbf));
    EXPECT_EQ(DbfGet32(reinterpret_cast<const uint8_t*>(memos.data())), 2u) << "the next free block";
    ASSERT_EQ(memos.size(), 1024u);
    EXPECT_EQ(memos.substr(512, 12), std::string("nota nueva\x1A\x1A", 12));
    EXPECT_EQ(TheirNotes("python3-dbf", open.Dbf), "1|nueva|nota nueva\n");
}

// A batch changes a table with notes, and its write of a second table fails
// (a full disk); in between another program wrote into the first table.
// - The batch empties the table and appends a row with a note; the program
//   appends a row with a note of its own. The memo file then holds that
//   program's note after the batch's, where the old rows' notes were: the
//   rows the table had before the emptying cannot come back (their notes
//   would read other rows' texts), and the message says so.
// - The batch gives a row a new note; the program renames that row, keeping
//   the note the batch gave it. That row stays as the program left it, and
//   so does the note it reads: the put back cuts away no note a row points
//   at.
// Every row left reads its own note.
TEST(DbfWritesCheckTheFile, ABatchPutBackLeavesEveryRowItsOwnNoteBesideAnotherProgramsWrite) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const struct {
        const char* Name;
        std::function<void(TDbfTable&)> Batch;
        const char* Theirs;
        std::string Outcome;  // the whole message, or a part of it (Part)
        bool Part;
        std::string Notes;  // the whole of what python3-dbf reads, or a row of it (Part)
    } cases[] = {
        {"emptied, and a row appended by each",
         [](TDbfTable& T) {
             T.Empty();
             AppendRow(T, {{"N", "11"}, {"NAME", "nueva"}, {"NOTE", "nota nueva"}});
         },
         "append:N=12,NAME=suya,NOTE=nota suya",
         std::to_string(dbeInterrupted) +
             " Este proceso no se ha guardado entero (tablas notas, notas2): no se ha podido escribir la "
             "tabla notas2 (no queda espacio en el disco), y otro programa ha escrito despu\xE9s en lo que "
             "este proceso ya hab\xED"
             "a escrito, que queda como lo dej\xF3 ese programa: en la tabla notas, las filas a\xF1"
             "adidas al final y los memos a\xF1"
             "adidos al final. Lo dem\xE1s se ha deshecho. Compru\xE9"
             "bela antes de seguir.",
         false, "11|nueva|nota nueva\n12|suya|nota suya\n"},
        {"a note changed, and the row renamed by the other",
         [](TDbfTable& T) { OurNote(T, 2, ReadNoteRow(T, 2), "nota nueva"); }, "update:2:NAME=suya",
         "en la tabla notas, la fila (N 2, NAME fila 2)", true, "\n2|suya|nota nueva\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFullDiskFs fs;
        TTempFolder dir;
        std::shared_ptr<TDbfTable> t[2];
        ASSERT_NO_FATAL_FAILURE(OpenTwoNotesTables(dir, fs, t));
        fs.Full = dir / "notas2";
        for (auto& table : t) table->BeginHold(true);
        c.Batch(*t[0]);
        OurNote(*t[1], 2, ReadNoteRow(*t[1], 2), "otra nota");
        fs.Armed = true;
        fs.BeforeRefusal = [&] {
            std::string said;
            ASSERT_EQ(OtherWriterWrites("python3-dbf", t[0]->FileName(), {c.Theirs}, said), 0) << said;
        };
        const std::string outcome = Outcome([&] { TDbfTable::EndHolds({t[0].get(), t[1].get()}); });
        ASSERT_FALSE(fs.BeforeRefusal) << "no write refused";
        fs.Armed = false;
        const std::string notes = TheirNotes("python3-dbf", t[0]->FileName());
        if (c.Part) {
            EXPECT_NE(outcome.find(c.Outcome), std::string::npos) << outcome;
            EXPECT_NE(notes.find(c.Notes), std::string::npos) << notes;
        } else {
            EXPECT_EQ(outcome, c.Outcome);
            EXPECT_EQ(notes, c.Notes);
        }
    }
}

// Right after an append's look read the header, another program cuts the
// file in the middle of its last counted record, and it stays so: a count
// past the end of the file is no place to append after. The append is
// refused as the file being written, and nothing is written into it.
TEST(DbfWritesCheckTheFile, AnAppendIntoAFileCutShortOfItsCountIsRefused) {
    TInterposedFs fs;
    TThirtyOpen open(&fs);
    auto& t = open.T;
    const std::string& dbf = open.Dbf;
    const uint64_t cut = uint64_t(t->State().HeaderLength) + 29 * uint64_t(t->RecordLength()) + 10;
    const std::string whole = ReadBytes(dbf);
    fs.AfterHeaderRead = [&] { std::filesystem::resize_file(dbf, cut); };
    EXPECT_EQ(Outcome([&] {
                  AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
              }),
              std::to_string(dbeBusy) +
                  " Otro programa est\xE1 escribiendo la tabla alum en este momento: no se ha guardado nada. "
                  "Vuelva a intentarlo dentro de un momento.");
    ASSERT_FALSE(fs.AfterHeaderRead) << "no look of ours to land after";
    EXPECT_TRUE(ReadBytes(dbf) == whole.substr(0, size_t(cut))) << "written into a file cut short";
}

// Another program renames a student in place in the tick of our last
// write, where no look tells it: a screen's refresh of the row it shows
// reads that record from the file, the last one as any other.
TEST(DbfWritesCheckTheFile, ARefreshReadsItsRecordFromTheFileTheLastOneToo) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const uint32_t r : {12u, 30u}) {
        SCOPED_TRACE(r);
        TThirtyOpen open;
        auto& t = open.T;
        TDbfCursor c(t);
        ASSERT_TRUE(c.GotoRecord(r));
        OtherWriterWritesInOurTick("python3-dbf", open.Dbf, {"update:" + std::to_string(r) + ":NOMBRE=Suyo"});
        EXPECT_TRUE(c.Refresh());
        EXPECT_EQ(c.RecNo(), r);
        EXPECT_EQ(Trim(t->GetText(c.Record(), t->FieldIndex("NOMBRE"))), "Suyo");
    }
}

// A batch on two tables opened afresh (its end writes each table's session
// bytes in the header, the code page's byte among them); right after its
// end wrote the first, python3-dbf sets the second's code page. The end
// measures the second's header again: the batch is refused, the first put
// back, and the code page that program set is kept.
TEST(DbfWritesCheckTheFile, ABatchsEndKeepsACodePageAnotherProgramSetRightBeforeItsWrite) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TInterposedFs fs;
    TTempFolder dir;
    MakeThirty(dir, &fs, 30, "alum");
    MakeThirty(dir, &fs, 30, "alum2");
    auto first = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
    auto second = TDbfTable::Open(dir / "alum2", dbfReadWrite, &fs);
    const std::string firstBefore = RowBytes(first->FileName());
    std::vector<TDbfTable*> tables{first.get(), second.get()};
    for (TDbfTable* t : tables) t->BeginHold(true);
    for (TDbfTable* t : tables) OurChange(*t, 5, "GRUPO", "B");
    char theirs = 0;
    fs.AfterRecordWrite = [&] {
        std::string said;
        ASSERT_EQ(OtherWriterWrites("python3-dbf", second->FileName(), {"codepage:cp850"}, said), 0) << said;
        theirs = ReadBytes(second->FileName())[29];
    };
    EXPECT_EQ(
        Outcome([&] { TDbfTable::EndHolds(tables); }),
        std::to_string(dbeInterrupted) +
            " No se ha guardado ning\xFAn cambio de este proceso (tablas alum, alum2): mientras se "
            "preparaban, en la tabla alum2 otro programa ha cambiado su cabecera. Las tablas quedan como "
            "las dej\xF3 el otro programa; vuelva a hacerlo.");
    ASSERT_FALSE(fs.AfterRecordWrite) << "no write of ours to land after";
    EXPECT_NE(theirs, 0);
    EXPECT_EQ(ReadBytes(second->FileName())[29], theirs) << "the code page that program set";
    EXPECT_TRUE(RowBytes(first->FileName()) == firstBefore) << "the first table put back";
    const std::string thirty =
        ThirtyAsMeant(30, [](int, std::string&, std::string& Grupo) { Grupo.clear(); });
    EXPECT_EQ(TheirRows("python3-dbf", first->FileName()), thirty);
    EXPECT_EQ(TheirRows("python3-dbf", second->FileName()), thirty);
}

// A batch replaces one row's note, read just before; another program then
// writes that note again in its own blocks, in our tick. The end reads the
// note from the file as it is now, never as this program last read it: the
// batch is refused, and that program's note is kept.
TEST(DbfWritesCheckTheFile, ABatchsEndReadsTheNoteItReplacesFromTheFile) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    OnNotesForEachWriter([](const char* writer, TNotesOpen& open) {
        auto& t = open.T;
        t->BeginHold(true);
        const TNoteRow seven = ReadNoteRow(*t, 7);
        OurNote(*t, 7, seven, "la nuestra");
        InOurTick(Dbt(open.Dbf), [&] {
            WriteInPlace(Dbt(open.Dbf), uint64_t(NoteBlock(seven.Row)) * 512,
                         std::string("NOTA SUYA 7\x1A\x1A", 13));
        });
        const std::string memos = ReadBytes(Dbt(open.Dbf));
        EXPECT_EQ(Code(Outcome([&] { t->EndHold(); })), std::to_string(dbeInterrupted));
        EXPECT_TRUE(ReadBytes(Dbt(open.Dbf)) == memos) << "the refused batch wrote into the memo file";
        const std::string notes = TheirNotes(writer, open.Dbf);
        EXPECT_NE(notes.find("7|fila 7|NOTA SUYA 7\n"), std::string::npos) << notes;
    });
}

// The version byte alone changed by another program, in our tick (a table
// marked as of another dBase level, whose memos that level reads in its
// own layout): the table's layout is another, and every write is refused,
// nothing written.
TEST(DbfWritesCheckTheFile, AVersionChangedAloneRefusesEveryWrite) {
    TThirtyOpen open;
    EveryWriteIsRefusedAsRelaid(open, 0, char(ReadBytes(open.Dbf)[0] ^ 0x80));
}

// A batch whose journal cannot be written (the folder refuses the write)
// writes no table, and the rows shown then are those the file holds: none
// of the batch's changes is left in the view as if it had been saved.
TEST(DbfWritesCheckTheFile, ABatchWhoseJournalCannotBeWrittenShowsTheRowsAsTheFileHoldsThem) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    JournalFixture::TStoppingFs fs;
    TTempFolder dir;
    MakeThirty(dir, &fs);
    auto t = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
    ASSERT_EQ(Snapshot(*t).size(), 30u);
    const std::string rows = RowBytes(t->FileName());
    t->BeginHold(true);
    OurChange(*t, 5, "GRUPO", "B");
    AppendRow(*t, {{"N", "40"}, {"NOMBRE", "Nuevo"}});
    fs.Cut = 1;
    fs.OnStop = [] { throw EDBEngineError(dbeIO, "No se puede escribir en la carpeta"); };
    fs.Arm(dir.Path());
    EXPECT_EQ(Code(Outcome([&] { t->EndHold(); })), std::to_string(dbeInterrupted));
    fs.Cut = 0;
    EXPECT_TRUE(RowBytes(t->FileName()) == rows) << "a table written";
    const std::string thirty =
        ThirtyAsMeant(30, [](int, std::string&, std::string& Grupo) { Grupo.clear(); });
    EXPECT_EQ(OurRows(*t), thirty);
    EXPECT_EQ(TheirRows("python3-dbf", t->FileName()), thirty);
}

// A batch refused names the row it could not write by its first three
// fields that hold something: a blank one is passed over.
TEST(DbfWritesCheckTheFile, ARefusedBatchNamesItsRowByFieldsThatHoldSomething) {
    TThirtyOpen open;
    auto& t = open.T;
    OurChange(*t, 29, "EXPED", "");
    t->BeginHold(true);
    OurChange(*t, 29, "GRUPO", "B");
    InOurTick(open.Dbf, [&] { WriteInPlace(open.Dbf, 4, std::string("\x1C\0\0\0", 4)); });
    EXPECT_EQ(
        Outcome([&] { t->EndHold(); }),
        std::to_string(dbeInterrupted) +
            " No se ha guardado ning\xFAn cambio de este proceso (tabla alum): mientras se preparaban, en "
            "la tabla alum otro programa ha borrado la fila (N 29, NOMBRE Alumno 29, TNC DESO4), o ha "
            "vaciado o reorganizado la tabla. Las tablas quedan como las dej\xF3 el otro programa; "
            "vuelva a hacerlo.");
}

namespace {

// The operating system's files on a share that goes away: once Armed, the
// first Passing writes (writes and cuts, of any file) still reach it, and
// every one after them fails, as every call does when the share is gone.
class TShareGoneFs : public TNativeFsLayer {
public:
    bool Armed = false;
    int Passing = 0;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return Gone(Native().Open(Path, Writable));
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        Check();
        return Gone(Native().Create(Path));
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        Check();
        auto f = Native().CreateNew(Path);
        return f ? Gone(std::move(f)) : nullptr;
    }
    void Check() {
        if (Armed && Passing-- <= 0) throw EDBEngineError(dbeIO, "error de entrada/salida");
    }

private:
    std::unique_ptr<TDbfFile> Gone(std::unique_ptr<TDbfFile> File) {
        return std::make_unique<TCheckedFile>(std::move(File),
                                              [this](TDbfFile&, uint64_t, size_t, bool) { Check(); });
    }
};

}  // namespace

// The share goes away half way through an emptying of the thirty students,
// after each of its writes in turn. Whatever the file was left holding, the
// view shows the rows python3-dbf reads in it, and once the share is back a
// change of ours and the close leave the file as the view showed it.
TEST(DbfWritesCheckTheFile, AnEmptyingCutShortShowsTheRowsTheFileHolds) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (int passing = 0; passing < 4; ++passing) {
        SCOPED_TRACE("writes passing: " + std::to_string(passing));
        TShareGoneFs fs;
        TThirtyOpen open(&fs);
        auto& t = open.T;
        fs.Passing = passing;
        fs.Armed = true;
        const std::string outcome = Outcome([&] { t->Empty(); });
        fs.Armed = false;
        if (Code(outcome) == "ok") continue;
        EXPECT_EQ(Code(outcome), std::to_string(dbeIO)) << outcome;
        const std::string held = TheirRows("python3-dbf", open.Dbf);
        EXPECT_EQ(OurRows(*t), held);
        // Every order walks the rows the file holds, now and, by the index
        // the close wrote, at the next opening.
        const size_t rows = size_t(std::count(held.begin(), held.end(), '\n'));
        const auto walkEveryOrder = [&](const char* When) {
            for (int order = -1; order < t->TagCount(); ++order)
                EXPECT_EQ(Outcome([&] {
                              TDbfCursor c(t);
                              c.SetOrder(order);
                              EXPECT_EQ(Walk(c).size(), rows);
                              EXPECT_EQ(c.RecordCount(), rows);
                          }),
                          "ok")
                    << When << ", order " << order;
        };
        walkEveryOrder("after the failure");
        t.reset();
        EXPECT_EQ(TheirRows("python3-dbf", open.Dbf), held);
        t = TDbfTable::Open(open.Dbf, dbfReadWrite);
        walkEveryOrder("opened again");
        AppendRow(*t, {{"N", "31"}, {"EXPED", "E1031"}, {"NOMBRE", "Nuevo"}});
        t.reset();
        EXPECT_EQ(TheirRows("python3-dbf", open.Dbf), held + "31|E1031|Nuevo|\n");
    }
}

// A write session's first write is its header's mark that the index may be
// stale (byte 14). Where the share goes away right then, the change fails
// with nothing written; once it is back, the next change marks the header
// before it writes its row: a crash before the close must find the index
// marked, never trusted without that row's key. The close then clears it.
TEST(DbfWritesCheckTheFile, AChangeAfterAFailedSessionStartStillMarksTheIndexStale) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const std::vector<std::pair<const char*, std::function<void(TDbfTable&)>>> failing = {
        {"update", [](TDbfTable& T) { OurChange(T, 2, "GRUPO", "B"); }},
        {"delete", [](TDbfTable& T) { T.Delete(2, RecordOf(T, 2).data()); }},
        {"append",
         [](TDbfTable& T) {
             AppendRow(T, {{"N", "31"}, {"EXPED", "E1031"}, {"NOMBRE", "Nuevo"}});
         }},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.first);
        const std::function<void(TDbfTable&)>& change = c.second;
        TShareGoneFs fs;
        TThirtyOpen open(&fs);
        auto& t = open.T;
        const auto mark = [&] { return int(ReadBytes(open.Dbf).at(14)); };
        t->Flush();
        ASSERT_EQ(mark(), 0);
        const std::string before = ReadBytes(open.Dbf);
        fs.Armed = true;
        EXPECT_EQ(Code(Outcome([&] { change(*t); })), std::to_string(dbeIO));
        fs.Armed = false;
        EXPECT_TRUE(ReadBytes(open.Dbf) == before);
        OurChange(*t, 3, "GRUPO", "C");
        EXPECT_EQ(mark(), 1);
        t.reset();
        EXPECT_EQ(mark(), 0);
        EXPECT_EQ(TheirRows("python3-dbf", open.Dbf),
                  ThirtyAsMeant(30, [](int R, std::string&, std::string& Grupo) {
                      if (R == 3) Grupo = "C";
                  }));
    }
}

namespace {

// The operating system's files on a disk that fills up: once Armed, a
// write that would make a file whose path ends in one of Full longer is
// refused, and so is a new file; writes inside a file, and cuts, still go.
class TGrowthRefusedFs : public TNativeFsLayer {
public:
    bool Armed = false;
    std::vector<std::string> Full;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        return std::make_unique<TCheckedFile>(Native().Open(Path, Writable),
                                              [this](TDbfFile& F, uint64_t Offset, size_t Count, bool Cut) {
                                                  if (Cut || !Armed || Offset + Count <= F.Size()) return;
                                                  for (const std::string& end : Full)
                                                      if (F.Path().ends_with(end)) Refuse();
                                              });
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        if (Armed) Refuse();
        return Native().Create(Path);
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        if (Armed) Refuse();
        return Native().CreateNew(Path);
    }
    [[noreturn]] static void Refuse() { throw EDBEngineError(dbeIO, "no queda espacio en el disco"); }
};

}  // namespace

// An append of a row with a note on a full disk (the memo file full too, or
// only the table), and a new note for a row there: each is refused, and the
// rows stay as they were, for us and for the other dBase programs. Once the
// disk has room the same append goes in once, its note its own, and the
// table opened again has its rows and an index that fits them.
TEST(DbfWritesCheckTheFile, AChangeRefusedByAFullDiskLeavesTheRowsAndTheNextGoesInOnce) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    struct TCase {
        const char* Name;
        std::vector<std::string> Full;
        bool Append;
    };
    const TCase cases[] = {{"append, disk full", {".dbf", ".dbt"}, true},
                           {"append, room for its note only", {".dbf"}, true},
                           {"new note, disk full", {".dbf", ".dbt"}, false}};
    std::string ten;
    for (int r = 1; r <= 10; ++r)
        ten += std::to_string(r) + "|fila " + std::to_string(r) + "|nota de fila " + std::to_string(r) + "\n";
    const auto append = [](TDbfTable& T) {
        AppendRow(T, {{"N", "11"}, {"NAME", "nueva"}, {"NOTE", "nota de la nueva " + std::string(600, 'n')}});
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder dir;
        TGrowthRefusedFs fs;
        const std::string dbf = MakeNotes(dir);
        auto t = TDbfTable::Open(dbf, dbfReadWrite, &fs);
        ASSERT_EQ(Snapshot(*t).size(), 10u);
        fs.Full = c.Full;
        fs.Armed = true;
        const std::string outcome = Outcome([&] {
            if (c.Append) append(*t);
            else OurNote(*t, 4, ReadNoteRow(*t, 4), std::string(900, 'x'));
        });
        EXPECT_EQ(Code(outcome), std::to_string(dbeIO)) << outcome;
        for (const char* writer : OtherWriters) EXPECT_EQ(TheirNotes(writer, dbf), ten) << writer;
        EXPECT_EQ(Snapshot(*t).size(), 10u);
        fs.Armed = false;
        append(*t);
        EXPECT_EQ(Snapshot(*t).size(), 11u);
        t.reset();
        const std::string eleven = ten + "11|nueva|nota de la nueva " + std::string(600, 'n') + "\n";
        for (const char* writer : OtherWriters) EXPECT_EQ(TheirNotes(writer, dbf), eleven) << writer;
        t = TDbfTable::Open(dbf, dbfReadOnly);
        TDbfCursor byN(t);
        byN.SetOrder(0);
        EXPECT_EQ(Walk(byN), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    }
}

// The share goes away half way through an append to the thirty students,
// after each of its writes in turn (the record, the count). Once it is back
// the view shows the rows python3-dbf reads, the same append made again goes
// in once, and the table opened again walks every order over those rows.
TEST(DbfWritesCheckTheFile, AnAppendCutShortByTheShareGoesInOnceWhenMadeAgain) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const std::string thirty = ThirtyAsMeant(30, [](int, std::string&, std::string&) {});
    for (int passing = 0; passing < 4; ++passing) {
        SCOPED_TRACE("writes passing: " + std::to_string(passing));
        TShareGoneFs fs;
        TThirtyOpen open(&fs);
        auto& t = open.T;
        const auto append = [&] { AppendRow(*t, {{"N", "31"}, {"EXPED", "E1031"}, {"NOMBRE", "Nuevo"}}); };
        fs.Passing = passing;
        fs.Armed = true;
        const std::string outcome = Outcome(append);
        fs.Armed = false;
        if (Code(outcome) == "ok") break;
        EXPECT_EQ(Code(outcome), std::to_string(dbeIO)) << outcome;
        EXPECT_EQ(TheirRows("python3-dbf", open.Dbf), thirty);
        EXPECT_EQ(Outcome([&] { EXPECT_EQ(OurRows(*t), thirty); }), "ok");
        EXPECT_EQ(Outcome(append), "ok");
        const std::string after = thirty + "31|E1031|Nuevo|\n";
        EXPECT_EQ(TheirRows("python3-dbf", open.Dbf), after);
        EXPECT_EQ(OurRows(*t), after);
        t.reset();
        EXPECT_EQ(TheirRows("python3-dbf", open.Dbf), after);
        t = TDbfTable::Open(open.Dbf, dbfReadOnly);
        for (int order = -1; order < t->TagCount(); ++order) {
            TDbfCursor c(t);
            c.SetOrder(order);
            EXPECT_EQ(Walk(c).size(), 31u) << "order " << order;
        }
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    }
}

// A batch on two tables whose write of the second fails, while another
// program changes the first one's layout: the first table can no longer be
// taken in, and a read of a row the batch had written says so, in place of
// showing the batch's change that was never kept.
TEST(DbfWritesCheckTheFile, ARowOfABatchPutBackOnATableRelaidMeanwhileIsNotShown) {
    TFullDiskFs fs;
    TThirtyOpen first(&fs), second(first, &fs);
    fs.Full = second.Dbf;
    std::vector<TDbfTable*> tables{first.T.get(), second.T.get()};
    for (TDbfTable* t : tables) t->BeginHold(true);
    for (TDbfTable* t : tables) OurChange(*t, 5, "GRUPO", "B");
    fs.Armed = true;
    fs.BeforeRefusal = [&] {
        const char version = ReadBytes(first.Dbf)[0];
        WriteInPlace(first.Dbf, 0, std::string(1, char(version ^ 0x80)));
    };
    EXPECT_EQ(Code(Outcome([&] { TDbfTable::EndHolds(tables); })), std::to_string(dbeIO));
    ASSERT_FALSE(fs.BeforeRefusal) << "no write refused";
    fs.Armed = false;
    EXPECT_EQ(Code(Outcome([&] { RecordOf(*first.T, 5); })), std::to_string(dbeRelaid));
}

// A program that takes no locks marks a row deleted in place, or rewrites a
// name, in our tick, after every row was read: once our tick is over the
// rows shown are the file's. The deletion mark is in no order's key and no
// count of deleted rows was made, so only the rows the view holds tell it.
TEST(DbfWritesCheckTheFile, ARowChangedInPlaceInOurTickIsShownAsTheFileHoldsIt) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "row 3 deleted" : "row 3 renamed");
        TThirtyOpen open;
        const std::string header = ReadBytes(open.Dbf).substr(0, 12);
        const auto* h = reinterpret_cast<const uint8_t*>(header.data());
        const uint64_t third = DbfGet16(h + 8) + 2 * uint64_t(DbfGet16(h + 10));
        std::string bytes = "*";
        if (!deleted) {
            const std::vector<char> renamed =
                WithText(*open.T, RecordOf(*open.T, 3), "NOMBRE", "Zubiri Otra");
            bytes.assign(renamed.begin(), renamed.end());
        }
        InOurTick(open.Dbf, [&] { WriteInPlace(open.Dbf, third, bytes); });
        OurTickEnds();
        std::string meant = ThirtyAsMeant(30, [&](int Row, std::string& Nombre, std::string&) {
            if (Row == 3 && !deleted) Nombre = "Zubiri Otra";
        });
        const std::string row3 = "3|E1003|Alumno 03|\n";
        if (deleted) meant.erase(meant.find(row3), row3.size());
        EXPECT_EQ(OurRows(*open.T), meant);
    }
}
