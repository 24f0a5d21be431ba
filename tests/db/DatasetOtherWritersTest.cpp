// The row a screen holds while another dBase program (python3-dbf, Perl
// XBase, run as processes of their own) writes the table: on the sample
// school's students, a data set standing on N 10 (one change posted, so its
// write session is open) edits, posts or deletes after the other program
// packed, deleted, emptied or rewrote rows. Its change goes only into the
// row it read, the same in every byte: a row gone or changed is refused in
// Spanish, naming the table and the student (and for a post the values it
// did not save), nothing is written, and the data set shows the rows as they
// are now. An edit begins on the row the window shows; it is refused itself
// only where the table's view took the other program's change in first. The other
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
// What a refusal adds where no record holds the row as read any more.
const std::string Untold = " No se puede saber d\xF3nde est\xE1 ahora esa fila: compruebe sobre qu\xE9 fila "
                           "est\xE1 antes de repetir el cambio.";

// A change of the row the data set stands on: the post of an edit begun
// before the other program wrote; an edit begun after it, on the row the
// window still shows, and posted; the same edit once another table object
// read the table after our tick (the table's view took the other program's
// change in); a delete.
enum class TOurStep { Post, Edit, EditAfterALook, Delete };
struct TRun {
    TOurStep Step;
    bool OurTick;
};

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
    // the rest of it after. An edit begun after it begins on the row the
    // window shows, as the user chose it, unless the view took the change in.
    void Begin(TOurStep Step) {
        if (Step != TOurStep::Post) return;
        Alum->Edit();
        Alum->FieldByName("GRUPO")->SetAsString("Q");
    }
    void Finish(TOurStep Step) {
        switch (Step) {
        case TOurStep::EditAfterALook: Around(); [[fallthrough]];
        case TOurStep::Edit: {
            const std::string shown = Alum->FieldByName("NOMBRE")->AsString();
            Alum->Edit();
            EXPECT_EQ(Alum->State(), dsEdit);
            EXPECT_EQ(Alum->FieldByName("NOMBRE")->AsString(), shown) << "the row the window showed";
            Alum->FieldByName("GRUPO")->SetAsString("Q");
            Alum->Post();
            break;
        }
        case TOurStep::Post: Alum->Post(); break;
        case TOurStep::Delete: Alum->Delete(); break;
        }
    }
    // Each step ended in the tick of our last write and after it; an edit
    // after a look only after it (a look in that tick may not see a change
    // that kept the file's size).
    static std::vector<TRun> Runs(std::initializer_list<TOurStep> Steps) {
        std::vector<TRun> runs;
        for (TOurStep step : Steps)
            for (bool ourTick : {false, true})
                if (step != TOurStep::EditAfterALook || !ourTick) runs.push_back({step, ourTick});
        return runs;
    }
    // The step whole, where the data set stands.
    void Do(TOurStep Step) {
        Begin(Step);
        Finish(Step);
    }
    // N 10 opened afresh, the step begun, the other program's Steps written
    // in our tick and the step ended (in that tick, or after it): refused
    // for Why, with nothing written and the data set browsing. Gives the
    // file as the other program left it.
    std::string RefusedAfter(const char* Writer, TOurStep Step, const std::vector<std::string>& Steps,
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
    static std::string StepName(TOurStep Step) {
        return Step == TOurStep::Post             ? "post"
               : Step == TOurStep::Edit           ? "edit"
               : Step == TOurStep::EditAfterALook ? "edit after a look"
                                                  : "delete";
    }
    // An edit after a look is refused itself; an edit the view let begin is
    // refused at its post.
    static std::string Refused(TOurStep Step, const std::string& Why) {
        const bool posted = Step == TOurStep::Post || Step == TOurStep::Edit;
        const char* what = posted                             ? "No se ha guardado el cambio"
                           : Step == TOurStep::EditAfterALook ? "No se puede editar"
                                                              : "No se ha borrado nada";
        // The value a post did not save (typed before it).
        const std::string unsaved = posted ? " No se han guardado estos valores: GRUPO \xABQ\xBB." : "";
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

// On the sample school: the other program deletes record 3 and packs, so
// N 11 moves into record 10. A delete, the post of an edit begun before, an
// edit begun after on the row the window shows (refused at its post) and an
// edit once a look took the pack in (refused itself) go into no student: N 11
// stays, N 10 is not written twice, nothing in the file changes. The data
// set then stands on N 10 at its new place, and the user's repeated step
// reaches N 10 alone.
TEST_F(DatasetOtherWriters, ADeleteOrPostAfterAnotherProgramPacksTheTableLandsOnNoOtherStudent) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const TRun run :
             Runs({TOurStep::Delete, TOurStep::Post, TOurStep::Edit, TOurStep::EditAfterALook})) {
            SCOPED_TRACE(std::string(writer) + ", " + StepName(run.Step));
            RefusedAfter(writer, run.Step, {"delete:3", "pack"}, Changed, run.OurTick);
            EXPECT_EQ(N(), 10);
            EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), 9u);
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, Hugo, Julia, Veronica}));

            EXPECT_EQ(Outcome([&] { Do(run.Step); }), "ok");
            if (run.Step == TOurStep::Delete) {
                EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, Julia, Veronica}));
            } else {
                EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, HugoInGroupQ, Julia, Veronica}));
            }
            EXPECT_EQ(Alum->RecordCount(), run.Step == TOurStep::Delete ? 198 : 199);
        }
}

// Another program writes into the row of the student being edited, or shown:
// a row changed in any byte is another row, and no record holds the row as
// read any more, so the refusal says that where she stands cannot be told.
// It changes her name: the post of an edit begun before, or of one begun
// after on the row the window still shows, is refused naming GRUPO, and the
// name it wrote stays; an edit begun once a look took the change in is
// refused itself. The data set shows her row as it is now, and the change
// repeated keeps both. Perl XBase rewrites her row with the values it had,
// its blank logicals written anew as '?': other bytes, so the post is refused
// in the same way; python3-dbf writes the very bytes again, and the post goes
// in.
TEST_F(DatasetOtherWriters, APostKeepsWhatAnotherProgramWroteIntoTheRow) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string renamed = "10 Otro Nombre []";
    for (const char* writer : OtherWriters) {
        for (const TRun run : Runs({TOurStep::Post, TOurStep::Edit, TOurStep::EditAfterALook})) {
            SCOPED_TRACE(std::string(writer) + ", " + StepName(run.Step));
            RefusedAfter(writer, run.Step, {"update:10:NOMBRE=Otro Nombre"}, Changed + Untold, run.OurTick);
            EXPECT_EQ(N(), 10);
            EXPECT_EQ(Alum->FieldByName("NOMBRE")->AsString(), "Otro Nombre");
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, renamed, Julia, Veronica}));
            EXPECT_EQ(Outcome([&] { Do(run.Step); }), "ok");
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, "10 Otro Nombre [Q]", Julia, Veronica}));
        }
        const bool sameBytes = std::string(writer) == "python3-dbf";
        for (bool ourTick : {false, true}) {
            SCOPED_TRACE(std::string(writer) + ", the row rewritten" +
                         (ourTick ? ", in our tick" : ", after our tick"));
            if (!sameBytes) {
                RefusedAfter(writer, TOurStep::Post, {"update:10:GRUPO="}, Changed + Untold, ourTick);
                EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, Hugo, Julia, Veronica}));
                EXPECT_EQ(Outcome([&] { Do(TOurStep::Post); }), "ok");
            } else {
                OpenAtTen();
                const std::string before = ReadBytes(Dbf);
                Begin(TOurStep::Post);
                OtherWriterWritesInOurTick(writer, Dbf, {"update:10:GRUPO="});
                if (!ourTick) OurTickEnds();
                EXPECT_EQ(ReadBytes(Dbf).substr(32), before.substr(32)) << "the same bytes";
                EXPECT_EQ(Outcome([&] { Finish(TOurStep::Post); }), "ok");
            }
            EXPECT_EQ(Around(), (std::vector<std::string>{Sofia, HugoInGroupQ, Julia, Veronica}));
        }
    }
}

// Another program empties the table (python3-dbf zaps it; Perl XBase marks
// every row deleted) while the user edits N 10, or while the screen shows
// it: the post of the edit, begun before or after, is refused naming the
// value it did not save, and an edit begun once a look took the emptying in
// is refused itself. The window is empty, and an edit of it after that
// begins a new row, blank: what was typed into the row that is gone never
// becomes one.
TEST_F(DatasetOtherWriters, AfterAnotherProgramEmptiedTheTableAnEditBeginsABlankRow) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const TRun run : Runs({TOurStep::Post, TOurStep::Edit, TOurStep::EditAfterALook})) {
            SCOPED_TRACE(std::string(writer) + ", " + StepName(run.Step));
            const std::string emptied = RefusedAfter(writer, run.Step, {"empty"}, Gone, run.OurTick);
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

// A row another program deleted in place: the post of an edit begun before
// or after it, an edit begun once a look took the deletion in, and a delete
// say so in Spanish, naming the table and the student, and the data set goes
// on to the next student; nothing is written.
TEST_F(DatasetOtherWriters, ARowAnotherProgramDeletedIsNamedInSpanish) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const TRun run :
             Runs({TOurStep::Post, TOurStep::Edit, TOurStep::EditAfterALook, TOurStep::Delete})) {
            SCOPED_TRACE(std::string(writer) + ", " + StepName(run.Step));
            RefusedAfter(writer, run.Step, {"delete:10"}, Gone, run.OurTick);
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
    EXPECT_EQ(
        refused,
        Refused(TOurStep::Post, Changed).substr(0, Refused(TOurStep::Post, Changed).find(" No se han")) +
            " No se puede saber d\xF3nde est\xE1 ahora esa fila: compruebe sobre qu\xE9 fila est\xE1 "
            "antes de repetir el cambio. No se han guardado estos valores: GRUPO \xABQ\xBB.");
    EXPECT_EQ(Student(300), "Salcedo Pe\xF1"
                            "alver, Hugo [4551] []");
}

// A write-back by bookmark (the export's merge, the organizer's): the
// bookmark of student 10 taken (a bookmark carries the row as read, whichever
// call takes it), another program deletes student 3 and packs (student 11
// takes record 10), and the move to the bookmark finds student 10 where the
// pack moved her: the edit or the deletion that follows reaches her, and
// student 11 is neither changed nor deleted. A bookmark of the record alone
// still names the record, whoever holds it.
TEST_F(DatasetRefusedRow, AWriteByRowBookmarkAfterAPackReachesTheStudentWhereThePackMovedHer) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    const std::string julia = "Bar\xF3 Ca\xF1izares, Julia [4553] []";
    for (const char* writer : OtherWriters)
        for (TOurStep step : {TOurStep::Post, TOurStep::Delete}) {
            SCOPED_TRACE(std::string(writer) + ", " + StepName(step));
            OpenOn("N", 10);
            Alum->Edit();
            Alum->FieldByName("GRUPO")->SetAsString("A");  // our last write
            Alum->Post();
            const TBookmark row = Alum->GetRowBookmark();
            EXPECT_EQ(Alum->GetBookmark(), row);
            OtherWriterWritesInOurTick(writer, Dbf, {"delete:3", "pack"});
            Alum->First();  // the screen shows the table as it is now
            EXPECT_EQ(Outcome([&] { Alum->GotoBookmark(row); }), "ok");
            EXPECT_EQ(N(), 10);
            EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), 9u);
            const std::string outcome = Outcome([&] {
                if (step == TOurStep::Delete) return Alum->Delete();
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                Alum->Post();
            });
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(Student(10), step == TOurStep::Delete ? std::string()
                                                            : "Salcedo Pe\xF1"
                                                              "alver, Hugo [4551] [Q]");
            EXPECT_EQ(Student(11), julia);
            Alum->GotoBookmark(TDataSet::BookmarkOfRecNo(10));
            EXPECT_EQ(N(), 11);
        }
}

// A move by bookmark after another program changed the table (in the tick
// of our last write), once the data set took that in. Where the pack moved
// the student the bookmark read (the course's last student, in a filter on
// the course or a range of N, or the last student of the table), the move
// goes to her, inside the filter or range. Where no record holds her as read
// (moved to another course, out of the filter; given a number out of the
// range; deleted and packed away), the move is refused as a changed row is,
// in Spanish, naming her as read and, for a row changed, that where she is
// cannot be told; nothing is written, and the data set stands by her record,
// on its nearest row. A bookmark of the record alone past the end is refused
// in Spanish too, naming the record.
TEST_F(DatasetRefusedRow, AMoveByRowBookmarkGoesToTheRowWhereItIsNowOrIsRefusedInSpanish) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    enum class TView { Filter, Range, Whole };
    const std::string last = "N 84, EXPED 4707, NOMBRE L\xF3pez Alca\xF1iz, Paula",
                      end = "N 200, EXPED 4934, NOMBRE Ib\xE1\xF1"
                            "ez S\xE1nchez, Martina";
    const std::vector<std::string> pack = {"delete:3", "pack"};
    const struct {
        const char* What;
        TView View;
        std::vector<std::string> Steps;
        std::string Row, Why;  // no Why: the move goes to her
        int Standing;          // by N
        uint32_t At;           // the record the data set stands on
    } cases[] = {
        {"a filter on the course, packed", TView::Filter, pack, last, "", 84, 83},
        {"a range of N, packed", TView::Range, pack, last, "", 84, 83},
        {"the whole table, packed", TView::Whole, pack, end, "", 200, 199},
        {"a filter on the course, moved to another course",
         TView::Filter,
         {"update:84:TNC=DBACH1"},
         last,
         Changed + Untold,
         83,
         83},
        {"a range of N, renumbered", TView::Range, {"update:84:N=300"}, last, Changed + Untold, 83, 83},
        {"the whole table, deleted and packed", TView::Whole, {"delete:200", "pack"}, end, Gone, 199, 199},
    };
    for (const char* writer : OtherWriters)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer) + ", " + c.What);
            OpenOn(c.View == TView::Range ? "N" : "", 1);
            if (c.View == TView::Filter) FilterEqual(*Alum, "TNC", Alum->FieldByName("TNC")->AsString());
            if (c.View == TView::Range) Alum->SetRange({TVarRec(1)}, {TVarRec(84)});
            Alum->Last();
            Alum->Edit();
            Alum->FieldByName("GRUPO")->SetAsString(Alum->FieldByName("GRUPO")->AsString());
            Alum->Post();  // our last write
            const TBookmark mark = Alum->GetRowBookmark();
            OtherWriterWritesInOurTick(writer, Dbf, c.Steps);
            OurTickEnds();
            const std::string written = ReadBytes(Dbf);
            Alum->First();  // the screen shows the table as it is now
            const std::string outcome = Outcome([&] { Alum->GotoBookmark(mark); });
            // Refused, the window stays where it was: on the first row.
            EXPECT_EQ(
                outcome,
                c.Why.empty() ? "ok"
                : c.Why == Gone
                    ? std::to_string(dbeRowChanged) + " No se encuentra la fila de la tabla alum (" + c.Row +
                          "): otro programa la ha borrado, o ha vaciado o reorganizado la tabla."
                    : std::to_string(dbeRowChanged) + " No se encuentra la fila de la tabla alum (" + c.Row +
                          "): ha cambiado desde que se ley\xF3 (otro programa la ha modificado o ha "
                          "puesto otra fila en su lugar), o ya no est\xE1 entre las que se muestran.");
            EXPECT_EQ(ReadBytes(Dbf), written) << "nothing written";
            EXPECT_EQ(Alum->State(), dsBrowse);
            EXPECT_EQ(N(), c.Why.empty() ? c.Standing : 1);
            EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), c.Why.empty() ? c.At : 1u);
            if (c.View != TView::Whole) continue;
            EXPECT_EQ(
                Outcome([&] { Alum->GotoBookmark(TDataSet::BookmarkOfRecNo(200)); }),
                std::to_string(dbeRowChanged) +
                    " La fila 200 de la tabla alum ya no est\xE1 entre las que se muestran: otro programa "
                    "puede haberla borrado o cambiado, o haber vaciado o reorganizado la tabla.");
            EXPECT_EQ(N(), c.Why.empty() ? c.Standing : 1);
        }
}

// Where the screen stands, in the order of NOMBRE, after a refused post of
// N 11 whose name N 12 shares (records 11 and 12), and what the change typed
// again reaches. Where a pack moved her row, the screen stands on her there,
// and the change reaches her alone. Where another program changed her row in
// any field (renumbered her, corrected her name, or packed and renumbered
// her), no record holds her as read: the refusal says that where she stands
// cannot be told, the screen stands on her record, whoever holds it now (her
// namesake, after the pack), and the change typed again goes into the row it
// shows there, and into no other.
TEST_F(DatasetRefusedRow, ARefusedPostBetweenNamesakesStandsOnTheStudentOrSaysItCannotTell) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        int Standing, Other;  // by N, after the other program's steps
        bool Told;            // where she stands
    } cases[] = {
        {"renumbers both", {"update:11:N=311", "update:12:N=312"}, 311, 312, false},
        {"corrects her name", {"update:11:NOMBRE=Mismo Nombre Anabel"}, 11, 12, false},
        {"packs", {"delete:3", "pack"}, 11, 12, true},
        {"packs and renumbers her", {"delete:3", "pack", "update:10:N=311"}, 12, 311, false},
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
                EXPECT_EQ(refused.find(Untold) == std::string::npos, c.Told) << refused;
                EXPECT_EQ(N(), c.Standing);
                Alum->Edit();
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                EXPECT_EQ(Outcome([&] { Alum->Post(); }), "ok");
                EXPECT_EQ(Student(c.Standing).substr(Student(c.Standing).size() - 3), "[Q]");
                EXPECT_EQ(Student(c.Other).substr(Student(c.Other).size() - 2), "[]");
            }
}

// Another program deletes student 3 and packs: every student after it moves
// a record up. Typing into a student the screen (in the order of NOMBRE)
// still shows at her old record begins the edit on the row the screen shows;
// its post is refused (her record holds the next student, her namesake where
// they share a name), naming the value not saved, and the screen then stands
// on her where the pack moved her: the change typed again reaches her alone,
// never the namesake.
TEST_F(DatasetRefusedRow, AnEditAfterAPackIsRefusedAtItsPostThenReachesTheStudentNeverANamesake) {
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
                const std::string name = Alum->FieldByName("NOMBRE")->AsString();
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
                EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), 11u);
                Alum->FieldByName("GRUPO")->SetAsString("Q");
                EXPECT_EQ(
                    Outcome([&] { Alum->Post(); }),
                    std::to_string(dbeRowChanged) +
                        " No se ha guardado el cambio: la fila de la tabla alum (N 11, EXPED 4553, NOMBRE " +
                        name + ")" + Changed + " No se han guardado estos valores: GRUPO \xABQ\xBB.");
                EXPECT_EQ(Alum->State(), dsBrowse);
                EXPECT_EQ(N(), 11);
                EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), 10u);
                Alum->Edit();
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
