// The data set's bookmarks and deletions by the row as read: a bookmark
// says where to look and what it saw there, and a deletion during an edit
// is of the row the edit began from.
#include <gtest/gtest.h>

#include "DatasetFixture.h"
#include "DbTestSupport.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Fields.h"

namespace {

class DatasetSameRow : public DatasetFixture {
protected:
    // A row's note moved under a bookmark: a table of two rows with notes,
    // the window open on it and a bookmark of the first row read; another
    // program writes that row's note again with the same text (into other
    // blocks of the memo file), and the window goes to the bookmark, which
    // finds the row. Then that program writes another text of the note's
    // length in place over the note's former blocks (Former) or its blocks
    // now, and the window deletes the row (Deleting) or edits its GRUPO.
    // NoteFirst puts the note before the other fields, the table's first.
    // Gives the outcome of the change, and in Rows what python3-dbf reads of
    // the table afterwards.
    std::string ChangeOfAMovedNote(bool Deleting, bool Former, std::string& Rows, bool NoteFirst = false) {
        const std::string name =
            std::string(Deleting ? "borrada" : "editada") + (Former ? "1" : "2") + (NoteFirst ? "p" : "");
        if (NoteFirst) CreateTable(name, {{"NOTA", ftMemo}, {"N", ftFloat}, {"GRUPO", ftString, 2}});
        else CreateTable(name, {{"N", ftFloat}, {"NOTA", ftMemo}, {"GRUPO", ftString, 2}});
        AddRows(name, {{{"N", "1"}, {"NOTA", "primera"}}, {{"N", "2"}, {"NOTA", "segunda"}}});
        const std::string dbf = (Data / (name + ".dbf")).string(), dbt = (Data / (name + ".dbt")).string();
        TTable* t = NewTable(name);
        t->Open();
        const TBookmark mark = t->GetBookmark();
        OtherWriterWritesNow("python3-dbf", dbf, {"update:1:NOTA=primera"});
        OurTickEnds();
        t->Last();
        EXPECT_EQ(Outcome([&] { t->GotoBookmark(mark); }), "ok");
        EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");
        std::string memos = ReadBytes(dbt);
        const size_t before = memos.find("primera"), now = memos.rfind("primera");
        EXPECT_NE(before, now) << "the note in other blocks";
        memos.replace(Former ? before : now, 7, "otra de");
        WriteBytes(dbt, memos);
        const std::string outcome = Outcome([&] {
            if (Deleting) {
                t->Delete();
            } else {
                t->Edit();
                t->FieldByName("GRUPO")->SetAsString("Z");
                t->Post();
            }
        });
        t->Free();
        EXPECT_EQ(OtherWriterReads("python3-dbf", dbf, {"N", "NOTA", "GRUPO"}, Rows), 0) << Rows;
        return outcome;
    }

    // Five students, N 1 to 5, in record order.
    TTable* FiveStudents() {
        CreateTable("alumnos", {{"N", ftFloat}, {"NOMBRE", ftString, 10}, {"NOTA", ftFloat}}, {{"N", "N"}});
        AddRows("alumnos", {{{"N", "1"}, {"NOMBRE", "Ana"}},
                            {{"N", "2"}, {"NOMBRE", "Blas"}},
                            {{"N", "3"}, {"NOMBRE", "Carmen"}},
                            {{"N", "4"}, {"NOMBRE", "Dora"}},
                            {{"N", "5"}, {"NOMBRE", "Eva"}}});
        TTable* t = NewTable("alumnos");
        t->Open();
        return t;
    }
};

}  // namespace

// A bookmark of each of five rows read; another program deletes the second
// and packs (each row after it a record up). Going to the third row's
// bookmark lands on the third row where it is now, and an edit or a delete
// there reaches her; the second row's bookmark says it cannot find her, and
// nothing moves.
TEST_F(DatasetSameRow, ABookmarkFindsItsRowOrSaysItCannot) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(writer) + (deleting ? ", a delete" : ", an edit"));
            TTable* t = FiveStudents();
            std::vector<TBookmark> marks;
            for (t->First(); !t->Eof(); t->Next()) marks.push_back(t->GetBookmark());
            ASSERT_EQ(marks.size(), 5u);
            const std::string dbf = (Data / "alumnos.dbf").string();
            OtherWriterWritesInOurTick(writer, dbf, {"delete:2", "pack"});
            OurTickEnds();
            t->First();  // the screen shows the table as it is now
            // A bookmark is valid only while its record holds its row.
            EXPECT_TRUE(t->BookmarkValid(marks[0]));
            EXPECT_FALSE(t->BookmarkValid(marks[1]));
            t->GotoBookmark(marks[2]);
            EXPECT_EQ(t->FieldByName("NOMBRE")->AsString(), "Carmen");
            if (deleting) {
                EXPECT_EQ(Outcome([&] { t->Delete(); }), "ok");
                EXPECT_EQ(Column(t, "NOMBRE"), (std::vector<AnsiString>{"Ana", "Dora", "Eva"}));
            } else {
                t->Edit();
                t->FieldByName("NOMBRE")->SetAsString("GC");
                EXPECT_EQ(Outcome([&] { t->Post(); }), "ok");
                EXPECT_EQ(Column(t, "NOMBRE"), (std::vector<AnsiString>{"Ana", "GC", "Dora", "Eva"}));
            }
            t->First();
            const std::string gone = Outcome([&] { t->GotoBookmark(marks[1]); });
            EXPECT_EQ(Code(gone), std::to_string(dbeRowChanged)) << gone;
            EXPECT_NE(gone.find("Blas"), std::string::npos) << gone;
            EXPECT_EQ(t->FieldByName("NOMBRE")->AsString(), "Ana");
            t->Free();
        }
}

// A delete while the row is being edited is of the row the edit began from:
// with nobody else writing, it goes in (the values typed go with the row);
// where another program changed the row, it is refused naming the row as
// read, never the values typed.
TEST_F(DatasetSameRow, ADeleteDuringAnEditIsOfTheRowAsRead) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const bool otherWrites : {false, true}) {
        SCOPED_TRACE(otherWrites ? "another program changed the row" : "nobody else writes");
        TTable* t = FiveStudents();
        t->First();
        t->Next();
        t->Edit();
        t->FieldByName("NOMBRE")->SetAsString("Tecleado");
        if (otherWrites)
            OtherWriterWritesInOurTick("python3-dbf", (Data / "alumnos.dbf").string(), {"update:2:NOTA=7"});
        const std::string outcome = Outcome([&] { t->Delete(); });
        if (otherWrites) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
            EXPECT_NE(outcome.find("NOMBRE Blas"), std::string::npos) << outcome;
            EXPECT_EQ(outcome.find("Tecleado"), std::string::npos) << outcome;
            EXPECT_EQ(Column(t, "NOMBRE"), (std::vector<AnsiString>{"Ana", "Blas", "Carmen", "Dora", "Eva"}));
        } else {
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(Column(t, "NOMBRE"), (std::vector<AnsiString>{"Ana", "Carmen", "Dora", "Eva"}));
        }
        t->Free();
    }
}

// A number typed with more digits than a double keeps goes into its field as
// typed, in the regional form or the file's.
TEST_F(DatasetSameRow, ANumberTypedKeepsEveryDigit) {
    CreateTable("largos", {{"V", ftBCD, 0}, {"D", ftBCD, 2}});
    AddRows("largos", {{{"V", "1"}}});
    TTable* t = NewTable("largos");
    t->Open();
    t->Edit();
    t->FieldByName("V")->SetAsString("123456789012345678");
    t->FieldByName("D")->SetAsString("-1234567890123456,78");
    t->Post();
    t->Free();
    const std::string bytes = ReadBytes((Data / "largos.dbf").string());
    const size_t header = TableHeaderLength(bytes);
    EXPECT_EQ(bytes.substr(header + 1, 20), "  123456789012345678");
    EXPECT_EQ(bytes.substr(header + 21, 20), "-1234567890123456.78");
}

// A note shown for a row (its text as the window first read it) is the
// text an edit of that note replaces only while the row is the one it was
// shown with: another program changed the row and its note since, and the
// window read the row again without showing the note again; the note the
// user then types replaces the note the row holds now (the post goes in,
// the user's note kept), not the note shown for the row as it was (which
// the file no longer holds, and would refuse the post).
TEST_F(DatasetSameRow, ANoteShownForTheRowAsItWasIsNotTheOneReplaced) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    CreateTable("notas", {{"N", ftFloat}, {"NOTA", ftMemo}, {"GRUPO", ftString, 2}});
    AddRows("notas", {{{"N", "1"}, {"NOTA", "primera"}}, {{"N", "2"}, {"NOTA", "segunda"}}});
    TTable* t = NewTable("notas");
    t->Open();
    EXPECT_EQ(t->FieldByName("NOTA")->AsString(), "primera");  // shown
    OtherWriterWritesNow("python3-dbf", (Data / "notas.dbf").string(), {"update:1:GRUPO=B,NOTA=cambiada"});
    OurTickEnds();
    t->First();  // the window reads the row again; its note is not shown
    EXPECT_EQ(t->FieldByName("GRUPO")->AsString(), "B");
    t->Edit();
    t->FieldByName("NOTA")->SetAsString("la del usuario");
    EXPECT_EQ(Outcome([&] { t->Post(); }), "ok");
    std::string rows;
    ASSERT_EQ(OtherWriterReads("python3-dbf", (Data / "notas.dbf").string(), {"N", "NOTA", "GRUPO"}, rows), 0)
        << rows;
    EXPECT_EQ(rows, "1.0|la del usuario|B\n2.0|segunda|\n");
    t->Free();
}

// A bookmark's row whose note another program wrote into other blocks
// (the same text) is found by the bookmark; when that program then writes
// another text over the note where the row now has it, in place, the row
// has changed since the user went to it: an edit or a delete of it is
// refused, and the file keeps that program's note.
TEST_F(DatasetSameRow, ANoteRewrittenInPlaceAfterGoingToABookmarkRefusesTheChange) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "a delete" : "an edit");
        std::string rows;
        const std::string outcome = ChangeOfAMovedNote(deleting, false, rows);
        EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
        EXPECT_EQ(rows, "1.0|otra de|\n2.0|segunda|\n");
    }
}

// The same, but that program writes another text into the blocks the row's
// note had before (another row's note, say), the row's note where it is now
// as it was: the row has not changed, and an edit or a delete of it goes in
// (compared with the note's former blocks, it was refused), the note the
// table's first field or not.
TEST_F(DatasetSameRow, ANotesFormerBlocksWrittenAfterGoingToABookmarkRefuseNothing) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const bool noteFirst : {false, true})
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(deleting ? "a delete" : "an edit") +
                         (noteFirst ? ", the note first" : ""));
            std::string rows;
            EXPECT_EQ(ChangeOfAMovedNote(deleting, true, rows, noteFirst), "ok");
            EXPECT_EQ(rows, deleting ? "2.0|segunda|\n" : "1.0|primera|Z\n2.0|segunda|\n");
        }
}

// After a refused post, her record holds her row changed and a namesake
// holds her name too, her record first along the order of NOMBRE: neither
// is the row as read, so the window stands on her record and the message
// says the place cannot be told; the change typed again reaches her.
TEST_F(DatasetSameRow, ARefusalBetweenNamesakesSaysThePlaceCannotBeTold) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    CreateTable("alumnos", {{"N", ftFloat}, {"NOMBRE", ftString, 10}, {"NOTA", ftFloat}},
                {{"NOMBRE", "NOMBRE"}});
    AddRows("alumnos", {{{"N", "1"}, {"NOMBRE", "Ana"}},
                        {{"N", "2"}, {"NOMBRE", "Mismo"}},
                        {{"N", "3"}, {"NOMBRE", "Mismo"}},
                        {{"N", "4"}, {"NOMBRE", "Zoe"}}});
    TTable* t = NewTable("alumnos", "NOMBRE");
    t->Open();
    ASSERT_TRUE(t->Locate("N", TVariant(2), {}));
    t->Edit();
    t->FieldByName("NOTA")->SetAsString("9");
    OtherWriterWritesInOurTick("python3-dbf", (Data / "alumnos.dbf").string(), {"update:2:NOTA=5"});
    const std::string refused = Outcome([&] { t->Post(); });
    EXPECT_EQ(Code(refused), std::to_string(dbeRowChanged)) << refused;
    EXPECT_NE(refused.find("No se puede saber d\xF3nde est\xE1 ahora esa fila"), std::string::npos)
        << refused;
    EXPECT_EQ(t->FieldByName("N")->AsInteger(), 2);
    t->Edit();
    t->FieldByName("NOTA")->SetAsString("9");
    EXPECT_EQ(Outcome([&] { t->Post(); }), "ok");
    EXPECT_EQ(Column(t, "NOTA"), (std::vector<AnsiString>{"", "9", "", ""}));
    t->Free();
}

// Another program changes the table's last row while it is being edited: the
// refusal of the post tells that the row changed (it is there), never that
// it is gone.
TEST_F(DatasetSameRow, AChangeOfTheLastRowIsToldAsAChange) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTable* t = FiveStudents();
    t->Last();
    t->Edit();
    t->FieldByName("NOTA")->SetAsString("9");
    OtherWriterWritesInOurTick("python3-dbf", (Data / "alumnos.dbf").string(), {"update:5:NOTA=5"});
    const std::string refused = Outcome([&] { t->Post(); });
    EXPECT_EQ(Code(refused), std::to_string(dbeRowChanged)) << refused;
    EXPECT_NE(refused.find("(N 5, NOMBRE Eva) ha cambiado desde que se ley\xF3"), std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("ya no existe"), std::string::npos) << refused;
    t->Free();
}

// An edit that changes both notes of a row compares each with its own text
// as read: another program that wrote either note again in place (the row
// naming the same blocks) since the edit began refuses the post, and the
// row keeps both notes as that program left them.
TEST_F(DatasetSameRow, EachNoteAnEditChangesIsComparedWithItsTextAsRead) {
    for (const char* theirs : {"primera", "segunda"}) {
        SCOPED_TRACE(std::string("they wrote again the note ") + theirs);
        const std::string name = std::string("dos") + theirs;
        CreateTable(name, {{"N", ftFloat}, {"NOTA", ftMemo}, {"OTRA", ftMemo}});
        AddRows(name, {{{"N", "1"}, {"NOTA", "primera"}, {"OTRA", "segunda"}}});
        const std::string dbt = (Data / (name + ".dbt")).string();
        TTable* t = NewTable(name);
        t->Open();
        t->Edit();
        t->FieldByName("NOTA")->SetAsString("la nuestra 1");
        t->FieldByName("OTRA")->SetAsString("la nuestra 2");
        std::string memos = ReadBytes(dbt);
        const size_t at = memos.find(theirs);
        ASSERT_NE(at, std::string::npos);
        memos.replace(at, 7, "suya 77");
        WriteBytes(dbt, memos);
        const std::string outcome = Outcome([&] { t->Post(); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
        t->Cancel();
        t->Free();
        // The row as that program left it.
        t = NewTable(name);
        t->Open();
        const bool first = std::string(theirs) == "primera";
        EXPECT_EQ(t->FieldByName("NOTA")->AsString(), first ? "suya 77" : "primera");
        EXPECT_EQ(t->FieldByName("OTRA")->AsString(), first ? "segunda" : "suya 77");
        t->Free();
    }
}
