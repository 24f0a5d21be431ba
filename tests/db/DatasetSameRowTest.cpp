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
    const size_t header = size_t(uint8_t(bytes[8]) | (uint8_t(bytes[9]) << 8));
    EXPECT_EQ(bytes.substr(header + 1, 20), "  123456789012345678");
    EXPECT_EQ(bytes.substr(header + 21, 20), "-1234567890123456.78");
}
