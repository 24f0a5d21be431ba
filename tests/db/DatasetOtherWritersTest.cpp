// The row a screen holds while another dBase program (python3-dbf, Perl
// XBase, run as processes of their own) writes the table: on the sample
// school's students, a data set standing on N 10 (one change posted, so its
// write session is open) edits, posts or deletes after the other program
// packed, deleted, emptied or rewrote rows. Its change goes only into the
// row it read: a row gone or changed is refused in Spanish, naming the table
// and the student (and for a post the values it did not save), nothing is
// written, and the data set shows the rows as they are now. The other
// program writes in the very tick of our last write (its file's time kept as
// ours left it, as on a FAT stick, whose clock ticks every 2 s), where only
// the record read from the file tells a change in place; each case runs
// twice: with the step ended in that tick, and after it.
#include <gtest/gtest.h>

#include <filesystem>

#include "DatasetFixture.h"
#include "DbTestSupport.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Fields.h"

namespace {

// Record 10 of the sample's students, as the messages name it.
const std::string Ten = "N 10, EXPED 4551, NOMBRE Salcedo Pe\xF1"
                        "alver, Hugo";
const std::string Gone =
    " ya no existe; otro programa la ha borrado, o ha vaciado o reorganizado la tabla. Se muestran las filas "
    "como est\xE1n ahora.";
const std::string Changed =
    " ha cambiado desde que se ley\xF3; otro programa la ha modificado o ha puesto otra "
    "fila en su lugar. Se muestran las filas como est\xE1n ahora.";

enum class TStep { Edit, Post, Delete };

class DatasetOtherWriters : public DatasetFixture {
protected:
    TTable* Alum = nullptr;
    std::string Dbf;

    void SetUp() override {
        DatasetFixture::SetUp();
        Dbf = (Data / "alum.dbf").string();
    }
    // The sample's students afresh, open in the order of N with one change
    // posted (as after a first edit: the write session is open), standing
    // on N 10.
    void OpenAtTen() {
        if (Alum) Alum->Free();
        Alum = nullptr;
        for (const char* file : {"alum.dbf", "alum.mdx"})
            std::filesystem::copy_file(std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples" / "datos" / file,
                                       Data / file, std::filesystem::copy_options::overwrite_existing);
        Alum = NewTable("alum", "N");
        Alum->Open();
        Alum->Edit();
        Alum->FieldByName("GRUPO")->SetAsString("A");
        Alum->Post();
        Alum->SetRecNo(10);
        ASSERT_EQ(N(), 10);
    }
    int N() { return Alum->FieldByName("N")->AsInteger(); }
    // The step begun before the other program writes (a post's edit) and
    // the rest of it after.
    void Begin(TStep Step) {
        if (Step != TStep::Post) return;
        Alum->Edit();
        Alum->FieldByName("GRUPO")->SetAsString("Q");
    }
    void Finish(TStep Step) {
        switch (Step) {
        case TStep::Edit: Alum->Edit(); break;
        case TStep::Post: Alum->Post(); break;
        case TStep::Delete: Alum->Delete(); break;
        }
    }
    // The step whole, where the data set stands.
    void Do(TStep Step) {
        Begin(Step);
        Finish(Step);
    }
    // N 10 opened afresh, the step begun, the other program's Steps written
    // in our tick and the step ended (in that tick, or after it): refused
    // for Why, with nothing written and the data set browsing. Gives the
    // file as the other program left it.
    std::string RefusedAfter(const char* Writer, TStep Step, const std::vector<std::string>& Steps,
                             const std::string& Why, bool OurTick) {
        SCOPED_TRACE(std::string(Writer) + ", " + StepName(Step) +
                     (OurTick ? ", in our tick" : ", after our tick"));
        OpenAtTen();
        Begin(Step);
        OtherWriterWritesInOurTick(Writer, Dbf, Steps);
        if (!OurTick) OurTickEnds();
        const std::string written = ReadBytes(Dbf);
        EXPECT_EQ(Outcome([&] { Finish(Step); }), Refused(Step, Why));
        EXPECT_EQ(ReadBytes(Dbf), written) << "nothing written";
        EXPECT_EQ(Alum->State(), dsBrowse);
        return written;
    }
    static std::string StepName(TStep Step) {
        return Step == TStep::Edit ? "edit" : Step == TStep::Post ? "post" : "delete";
    }
    static std::string Refused(TStep Step, const std::string& Why) {
        const char* what = Step == TStep::Edit   ? "No se puede editar"
                           : Step == TStep::Post ? "No se ha guardado el cambio"
                                                 : "No se ha borrado nada";
        // The value a post did not save (Begin typed it).
        const std::string unsaved =
            Step == TStep::Post ? " No se han guardado estos valores: GRUPO \xABQ\xBB." : "";
        return std::to_string(dbeRowChanged) + " " + what + ": la fila de la tabla alum (" + Ten + ")" + Why +
               unsaved;
    }
    // N, NOMBRE and GRUPO of the rows from N 9 to N 12, as another table
    // object reads them.
    static std::vector<std::string> Around() {
        std::vector<std::string> rows;
        TTempTable t = OpenTempTable("Zelmor", "alum", "N");
        for (t->First(); !t->Eof(); t->Next()) {
            const int n = t->FieldByName("N")->AsInteger();
            if (n >= 9 && n <= 12)
                rows.push_back(t->FieldByName("N")->AsString() + " " + t->FieldByName("NOMBRE")->AsString() +
                               " [" + t->FieldByName("GRUPO")->AsString() + "]");
        }
        return rows;
    }
};

const std::string Sofia = "9 L\xF3pez Ben\xEDtez, Sof\xED"
                          "a []",
                  Hugo = "10 Salcedo Pe\xF1"
                         "alver, Hugo []",
                  HugoInGroupQ = "10 Salcedo Pe\xF1"
                                 "alver, Hugo [Q]",
                  Julia = "11 Bar\xF3 Ca\xF1izares, Julia []",
                  Veronica = "12 Hern\xE1ndez Casta\xF1o, Ver\xF3nica []";

}  // namespace

// The road on the sample school: the other program deletes record 3
// and packs, so N 11 moves into record 10. A delete, or the post of an edit
// begun before, is refused: N 11 stays, N 10 is not written twice, nothing
// in the file changes. The data set then stands on N 10 at its new place,
// and the user's repeated step reaches N 10 alone.
TEST_F(DatasetOtherWriters, ADeleteOrPostAfterAnotherProgramPacksTheTableLandsOnNoOtherStudent) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (TStep step : {TStep::Delete, TStep::Post})
            for (bool ourTick : {false, true}) {
                SCOPED_TRACE(std::string(writer) + ", " + StepName(step));
                RefusedAfter(writer, step, {"delete:3", "pack"}, Changed, ourTick);
                EXPECT_EQ(N(), 10);
                EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, Hugo, Julia, Veronica}));

                EXPECT_EQ(Outcome([&] { Do(step); }), "ok");
                if (step == TStep::Delete) {
                    EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, Julia, Veronica}));
                } else {
                    EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, HugoInGroupQ, Julia, Veronica}));
                }
                EXPECT_EQ(Alum->RecordCount(), step == TStep::Delete ? 198 : 199);
            }
}

// Another program changes the name of the student being edited: the post
// is refused and the name it wrote stays; the data set shows it, and the
// change repeated keeps both. An edit begun on the student after the other
// program's change (the screen still showing the old name) begins on the row
// as it is now, which the screen then shows. A row the other program rewrote
// with the values it had (Perl XBase writes its blank logicals anew as '?')
// is the same row: the post goes in.
TEST_F(DatasetOtherWriters, APostKeepsWhatAnotherProgramWroteIntoTheRow) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string renamed = "10 Otro Nombre []";
    for (const char* writer : OtherWriters)
        for (bool ourTick : {false, true}) {
            SCOPED_TRACE(std::string(writer) + (ourTick ? ", in our tick" : ", after our tick"));
            auto otherWrites = [&](const std::vector<std::string>& Steps) {
                OtherWriterWritesInOurTick(writer, Dbf, Steps);
                if (!ourTick) OurTickEnds();
            };
            RefusedAfter(writer, TStep::Post, {"update:10:NOMBRE=Otro Nombre"}, Changed, ourTick);
            EXPECT_EQ(Alum->FieldByName("NOMBRE")->AsString(), "Otro Nombre");
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, renamed, Julia, Veronica}));
            EXPECT_EQ(Outcome([&] { Do(TStep::Post); }), "ok");
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, "10 Otro Nombre [Q]", Julia, Veronica}));

            OpenAtTen();
            otherWrites({"update:10:NOMBRE=Otro Nombre"});
            EXPECT_EQ(Outcome([&] { Alum->Edit(); }), "ok");
            EXPECT_EQ(Alum->State(), dsEdit);
            EXPECT_EQ(N(), 10);
            EXPECT_EQ(Alum->FieldByName("NOMBRE")->AsString(), "Otro Nombre");
            Alum->FieldByName("GRUPO")->SetAsString("Q");
            EXPECT_EQ(Outcome([&] { Alum->Post(); }), "ok");
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, "10 Otro Nombre [Q]", Julia, Veronica}));

            OpenAtTen();
            Begin(TStep::Post);
            otherWrites({"update:10:GRUPO="});
            EXPECT_EQ(Outcome([&] { Finish(TStep::Post); }), "ok");
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, HugoInGroupQ, Julia, Veronica}));
        }
}

// Another program empties the table (python3-dbf zaps it; Perl XBase marks
// every row deleted) while the user edits N 10, or while the screen shows
// it: the post or the edit is refused (the post naming the value it did
// not save), the window is empty, and an edit of it after that begins a new
// row, blank: what was typed into the row that is gone never becomes one.
TEST_F(DatasetOtherWriters, AfterAnotherProgramEmptiedTheTableAnEditBeginsABlankRow) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (TStep step : {TStep::Post, TStep::Edit})
            for (bool ourTick : {false, true}) {
                const std::string emptied = RefusedAfter(writer, step, {"empty"}, Gone, ourTick);
                EXPECT_TRUE(Alum->IsEmpty());
                EXPECT_EQ(Outcome([&] { Alum->Edit(); }), "ok");
                EXPECT_EQ(Alum->State(), dsInsert);
                EXPECT_TRUE(Alum->FieldByName("GRUPO")->IsNull());
                EXPECT_TRUE(Alum->FieldByName("NOMBRE")->IsNull());
                Alum->Cancel();
                EXPECT_EQ(ReadBytes(Dbf), emptied) << "nothing written";
                EXPECT_EQ(Around(), std::vector<std::string>{});
            }
}

// A row another program deleted in place: edit, post and delete say so in
// Spanish, naming the table and the student, and the data set goes on to
// the next student; nothing is written.
TEST_F(DatasetOtherWriters, ARowAnotherProgramDeletedIsNamedInSpanish) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (TStep step : {TStep::Edit, TStep::Post, TStep::Delete})
            for (bool ourTick : {false, true}) {
                SCOPED_TRACE(std::string(writer) + ", " + StepName(step));
                RefusedAfter(writer, step, {"delete:10"}, Gone, ourTick);
                EXPECT_EQ(N(), 11);
                EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, Julia, Veronica}));
            }
}

// Where the data set stands after a refusal, and what the user's repeated
// step then reaches: the student it was refused for, never another.
class DatasetRefusedRow : public DatasetOtherWriters {
protected:
    // The sample's students afresh in the order of Index (none: record
    // order), standing on the student of N Standing.
    void OpenOn(const char* Index, int Standing) {
        if (Alum) Alum->Free();
        Alum = nullptr;
        for (const char* file : {"alum.dbf", "alum.mdx"})
            std::filesystem::copy_file(std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples" / "datos" / file,
                                       Data / file, std::filesystem::copy_options::overwrite_existing);
        Alum = NewTable("alum", Index);
        Alum->Open();
        ASSERT_TRUE(Alum->Locate("N", TVariant(Standing), {}));
    }
    // N, NOMBRE, EXPED and GRUPO of the student of N Number, as another table object reads them.
    static std::string Student(int Number) {
        TTempTable t = OpenTempTable("Zelmor", "alum", "N");
        if (!t->FindKey({TVarRec(Number)})) return "";
        return t->FieldByName("NOMBRE")->AsString() + " [" + t->FieldByName("EXPED")->AsString() + "] [" +
               t->FieldByName("GRUPO")->AsString() + "]";
    }
};

// Two students of one name, the screen in the order of NOMBRE: another
// program changes the file number of the later one (in record order) while
// the user edits her. The refused post leaves the screen on her, not on her
// namesake, and the change typed again reaches her alone.
TEST_F(DatasetRefusedRow, ARefusedPostStaysOnTheStudentNotOnANamesake) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (bool ourTick : {false, true}) {
        SCOPED_TRACE(ourTick ? "in our tick" : "after our tick");
        OpenOn("NOMBRE", 12);
        // Student 12 takes the name of student 3, an earlier record.
        Alum->Edit();
        Alum->FieldByName("NOMBRE")->SetAsString("Mismo Nombre, Ana");
        Alum->Post();
        ASSERT_TRUE(Alum->Locate("N", TVariant(3), {}));
        Alum->Edit();
        Alum->FieldByName("NOMBRE")->SetAsString("Mismo Nombre, Ana");
        Alum->Post();
        ASSERT_TRUE(Alum->Locate("N", TVariant(12), {}));
        Alum->Edit();
        Alum->FieldByName("GRUPO")->SetAsString("Q");
        OtherWriterWritesInOurTick("python3-dbf", Dbf, {"update:12:EXPED=9999"});
        if (!ourTick) OurTickEnds();
        EXPECT_EQ(Outcome([&] { Alum->Post(); }).substr(0, 5), std::to_string(dbeRowChanged));
        EXPECT_EQ(N(), 12);
        Alum->Edit();
        Alum->FieldByName("GRUPO")->SetAsString("Q");
        EXPECT_EQ(Outcome([&] { Alum->Post(); }), "ok");
        EXPECT_EQ(Student(12), "Mismo Nombre, Ana [9999] [Q]");
        EXPECT_EQ(Student(3), "Mismo Nombre, Ana [4538] []");
    }
}

// The screen in record order: another program deletes student 3 and packs,
// so student 10 moves a record up and student 11 takes record 10. A refused
// delete leaves the screen on student 10, and the delete repeated removes
// student 10, never student 11.
TEST_F(DatasetRefusedRow, ARefusedDeleteInRecordOrderStaysOnTheStudentAPackMoved) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (bool ourTick : {false, true}) {
            SCOPED_TRACE(std::string(writer) + (ourTick ? ", in our tick" : ", after our tick"));
            OpenOn("", 10);
            Alum->Edit();
            Alum->FieldByName("GRUPO")->SetAsString("A");  // our last write
            Alum->Post();
            OtherWriterWritesInOurTick(writer, Dbf, {"delete:3", "pack"});
            if (!ourTick) OurTickEnds();
            EXPECT_EQ(Outcome([&] { Alum->Delete(); }).substr(0, 5), std::to_string(dbeRowChanged));
            EXPECT_EQ(N(), 10);
            EXPECT_EQ(Outcome([&] { Alum->Delete(); }), "ok");
            EXPECT_EQ(Student(10), "");
            EXPECT_NE(Student(11), "");
        }
}

// Another program gives the student being edited another number, in the
// order of N: the record holds another key now, and no row is the one read.
// Where the student stands cannot be told, and the refusal says so.
TEST_F(DatasetRefusedRow, ARefusalThatCannotTellWhereTheRowIsSaysSo) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    OpenOn("N", 10);
    Alum->Edit();
    Alum->FieldByName("GRUPO")->SetAsString("Q");
    OtherWriterWritesInOurTick("python3-dbf", Dbf, {"update:10:N=300"});
    const std::string refused = Outcome([&] { Alum->Post(); });
    EXPECT_EQ(refused,
              Refused(TStep::Post, Changed).substr(0, Refused(TStep::Post, Changed).find(" No se han")) +
                  " No se puede saber d\xF3nde est\xE1 ahora esa fila: compruebe sobre qu\xE9 fila est\xE1 "
                  "antes de repetir el cambio. No se han guardado estos valores: GRUPO \xABQ\xBB.");
    EXPECT_EQ(Student(300), "Salcedo Pe\xF1"
                            "alver, Hugo [4551] []");
}

// A write-back by bookmark (the export's merge, the organizer's): the row
// bookmark of student 10 taken, another program deletes student 3 and packs
// (student 11 takes record 10), and the edit or the deletion that follows
// the move to the bookmark is refused: student 11 is neither changed nor
// deleted. A plain bookmark names the record alone, as a screen's does.
TEST_F(DatasetRefusedRow, AWriteByRowBookmarkAfterAPackIsRefused) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (TStep step : {TStep::Post, TStep::Delete}) {
            SCOPED_TRACE(std::string(writer) + ", " + StepName(step));
            OpenOn("N", 10);
            Alum->Edit();
            Alum->FieldByName("GRUPO")->SetAsString("A");  // our last write
            Alum->Post();
            const TBookmark row = Alum->GetRowBookmark(), place = Alum->GetBookmark();
            EXPECT_EQ(TDataSet::RecNoOfBookmark(row), TDataSet::RecNoOfBookmark(place));
            OtherWriterWritesInOurTick(writer, Dbf, {"delete:3", "pack"});
            Alum->First();  // the screen shows the table as it is now
            Alum->GotoBookmark(row);
            EXPECT_EQ(N(), 11);
            const std::string outcome = Outcome([&] {
                if (step == TStep::Delete) return Alum->Delete();
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                Alum->Post();
            });
            EXPECT_EQ(outcome.substr(0, 5), std::to_string(dbeRowChanged)) << outcome;
            EXPECT_EQ(Student(11), "Bar\xF3 Ca\xF1izares, Julia [4553] []");
            EXPECT_EQ(Student(10), "Salcedo Pe\xF1"
                                   "alver, Hugo [4551] [A]");
        }
}

// A write-back by bookmark whose record, after another program deleted
// student 3 and packed (in the tick of our last write) and the data set took
// that in, shows no row of the data set: the course's last student's record
// holds the next course's first student (out of a filter on the course, or
// of a range of N), or the last student's record is past the file's end. The
// move to the bookmark is refused as a changed row is, in Spanish, naming
// the student as read: nothing is written, and the data set stands on her
// where the pack moved her. A plain bookmark past the end is refused in
// Spanish too, naming the record.
TEST_F(DatasetRefusedRow, AMoveByRowBookmarkToARecordThatShowsNoRowOfTheDataSetIsRefusedInSpanish) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    enum class TView { Filter, Range, Whole };
    const std::string last = "N 84, EXPED 4707, NOMBRE L\xF3pez Alca\xF1iz, Paula",
                      end = "N 200, EXPED 4934, NOMBRE Ib\xE1\xF1"
                            "ez S\xE1nchez, Martina";
    const struct {
        const char* What;
        TView View;
        std::string Row, Why;
    } cases[] = {
        {"a filter on the course", TView::Filter, last, Changed},
        {"a range of N", TView::Range, last, Changed},
        {"past the end", TView::Whole, end, Gone},
    };
    for (const char* writer : OtherWriters)
        for (const auto& c : cases)
            for (const bool plain : {false, true}) {
                if (plain && c.View != TView::Whole) continue;
                SCOPED_TRACE(std::string(writer) + ", " + c.What + (plain ? ", a plain bookmark" : ""));
                OpenOn(c.View == TView::Range ? "N" : "", 1);
                if (c.View == TView::Filter) FilterEqual(*Alum, "TNC", Alum->FieldByName("TNC")->AsString());
                if (c.View == TView::Range) Alum->SetRange({TVarRec(1)}, {TVarRec(84)});
                Alum->Last();
                const int n = N();
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString(Alum->FieldByName("GRUPO")->AsString());
                Alum->Post();  // our last write
                const TBookmark mark = plain ? Alum->GetBookmark() : Alum->GetRowBookmark();
                OtherWriterWritesInOurTick(writer, Dbf, {"delete:3", "pack"});
                const std::string written = ReadBytes(Dbf);
                Alum->First();  // the screen shows the table as it is now
                const std::string outcome = Outcome([&] { Alum->GotoBookmark(mark); });
                EXPECT_EQ(outcome, plain ? std::to_string(dbeRowChanged) +
                                               " La fila 200 de la tabla alum ya no est\xE1 entre las que se "
                                               "muestran: otro programa puede haberla borrado o cambiado, o "
                                               "haber vaciado o reorganizado la tabla."
                                         : std::to_string(dbeRowChanged) +
                                               " No se ha guardado el cambio: la fila de la tabla alum (" +
                                               c.Row + ")" + c.Why);
                EXPECT_EQ(ReadBytes(Dbf), written) << "nothing written";
                EXPECT_EQ(Alum->State(), dsBrowse);
                if (!plain) {
                    EXPECT_EQ(N(), n);
                }
            }
}

// Where the screen stands, in the order of NOMBRE, after a refused post of
// N 11 whose name N 12 shares (records 11 and 12), and what the change typed
// again reaches. The student stands where that can be told: her row where a
// pack moved it, or her record holding her name still when no namesake is as
// near to the row as read. Where a namesake is as near, or nearer (another
// program packed and gave her another number: her namesake took her record
// and her name), or her name is no longer hers, the refusal says it cannot
// tell and the screen stands on the row nearest to hers: never on the
// namesake unsaid.
TEST_F(DatasetRefusedRow, ARefusedPostBetweenNamesakesStandsOnTheStudentOrSaysItCannotTell) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string untold = " No se puede saber d\xF3nde est\xE1 ahora esa fila";
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        int Standing, Namesake;  // by N, after the other program's steps
        bool Told;               // where she stands
    } cases[] = {
        {"renumbers both", {"update:11:N=311", "update:12:N=312"}, 311, 312, true},
        {"corrects her name", {"update:11:NOMBRE=Mismo Nombre Anabel"}, 11, 12, false},
        {"packs", {"delete:3", "pack"}, 11, 12, true},
        {"packs and renumbers her", {"delete:3", "pack", "update:10:N=311"}, 311, 12, false},
    };
    for (const char* writer : OtherWriters)
        for (const TCase& c : cases)
            for (bool ourTick : {false, true}) {
                SCOPED_TRACE(std::string(writer) + ", " + c.What + (ourTick ? ", in our tick" : ", later"));
                OpenOn("NOMBRE", 11);
                for (int n : {12, 11}) {
                    ASSERT_TRUE(Alum->Locate("N", TVariant(n), {}));
                    Alum->Edit();
                    Alum->FieldByName("NOMBRE")->SetAsString("Mismo Nombre, Ana");
                    Alum->Post();
                }
                ASSERT_EQ(N(), 11);
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                if (ourTick) OtherWriterWritesInOurTick(writer, Dbf, c.Steps);
                else OtherWriterWritesNow(writer, Dbf, c.Steps);
                const std::string refused = Outcome([&] { Alum->Post(); });
                EXPECT_EQ(refused.substr(0, 5), std::to_string(dbeRowChanged)) << refused;
                EXPECT_EQ(refused.find(untold) == std::string::npos, c.Told) << refused;
                EXPECT_EQ(N(), c.Standing);
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                EXPECT_EQ(Outcome([&] { Alum->Post(); }), "ok");
                EXPECT_EQ(Student(c.Standing).substr(Student(c.Standing).size() - 3), "[Q]");
                EXPECT_EQ(Student(c.Namesake).substr(Student(c.Namesake).size() - 2), "[]");
            }
}

// Another program deletes student 3 and packs: every student after it moves
// a record up. Typing into a student the screen (in the order of NOMBRE)
// still shows at her old record begins the edit on her where she is now,
// with no box, also when her namesake took her record; the post reaches her
// alone.
TEST_F(DatasetRefusedRow, AnEditAfterAPackBeginsOnTheStudentTheScreenShowsNeverOnANamesake) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (bool namesakes : {false, true})
            for (bool ourTick : {false, true}) {
                SCOPED_TRACE(std::string(writer) + (namesakes ? ", namesakes" : "") +
                             (ourTick ? ", in our tick" : ", later"));
                OpenOn("NOMBRE", 11);
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString("A");  // our last write
                if (namesakes) Alum->FieldByName("NOMBRE")->SetAsString("Mismo Nombre, Ana");
                Alum->Post();
                if (namesakes) {
                    ASSERT_TRUE(Alum->Locate("N", TVariant(12), {}));
                    Alum->Edit();
                    Alum->FieldByName("NOMBRE")->SetAsString("Mismo Nombre, Ana");
                    Alum->Post();
                    ASSERT_TRUE(Alum->Locate("N", TVariant(11), {}));
                }
                if (ourTick) OtherWriterWritesInOurTick(writer, Dbf, {"delete:3", "pack"});
                else OtherWriterWritesNow(writer, Dbf, {"delete:3", "pack"});
                EXPECT_EQ(Outcome([&] { Alum->Edit(); }), "ok");
                EXPECT_EQ(Alum->State(), dsEdit);
                EXPECT_EQ(N(), 11);
                EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), 10u);
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                EXPECT_EQ(Outcome([&] { Alum->Post(); }), "ok");
                EXPECT_EQ(Student(11).substr(Student(11).size() - 3), "[Q]");
                EXPECT_EQ(Student(12).substr(Student(12).size() - 2), "[]");
            }
}

// A refused post names every value it did not save whole: a text longer than
// a line and a note of many lines, as the user typed them, and nothing of
// them is written (the note's memo neither).
TEST_F(DatasetOtherWriters, ARefusedPostNamesALongTextAndANoteWhole) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    std::string note;
    for (int line = 1; line <= 40; ++line)
        note += "L\xED"
                "nea " +
                std::to_string(line) + " de la nota que el usuario ha escrito.\r\n";
    const std::string text(100, 'x');
    for (const char* writer : OtherWriters)
        for (bool ourTick : {false, true}) {
            SCOPED_TRACE(std::string(writer) + (ourTick ? ", in our tick" : ", later"));
            CreateTable("notas", {{"N", ftSmallint}, {"TEXTO", ftString, 120}, {"NOTA", ftMemo}},
                        {{"N", "N"}});
            AddRows("notas", {{{"N", "1"}, {"TEXTO", "uno"}, {"NOTA", "primera"}}, {{"N", "2"}}});
            TTable* notas = NewTable("notas", "N");
            notas->Open();
            notas->Edit();
            notas->FieldByName("TEXTO")->SetAsString("uno");  // our last write
            notas->Post();
            notas->Edit();
            notas->FieldByName("TEXTO")->SetAsString(text);
            notas->FieldByName("NOTA")->SetAsString(note);
            const std::string table = (Data / "notas.dbf").string(), memos = (Data / "notas.dbt").string();
            if (ourTick) OtherWriterWritesInOurTick(writer, table, {"update:1:N=7"});
            else OtherWriterWritesNow(writer, table, {"update:1:N=7"});
            const std::string before = ReadBytes(table), memosBefore = ReadBytes(memos);
            const std::string refused = Outcome([&] { notas->Post(); });
            const std::string unsaved =
                " No se han guardado estos valores: TEXTO \xAB" + text + "\xBB, NOTA \xAB" + note + "\xBB.";
            ASSERT_GE(refused.size(), unsaved.size()) << refused;
            EXPECT_EQ(refused.substr(refused.size() - unsaved.size()), unsaved);
            EXPECT_EQ(ReadBytes(table), before);
            EXPECT_EQ(ReadBytes(memos), memosBefore);
            notas->Free();
        }
}
