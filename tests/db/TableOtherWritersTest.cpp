// Screens on tables that other dBase programs write while the screens hold
// them: Perl XBase puts a new file in the table's place, python3-dbf empties
// or packs it. What a screen is told is done is in the table on disk, and a
// screen that only reads follows the table as the other program left it.
// And a screen's post is one change: the file is looked at once for it.
#include <gtest/gtest.h>

#include <functional>

#include "DatasetFixture.h"
#include "DbTestSupport.h"
#include "platform/db/DbfTableState.h"

namespace {

class TableOtherWriters : public DatasetFixture {
protected:
    std::string DbfPath(const char* Name) const { return (Data / (std::string(Name) + ".dbf")).string(); }
    // NOMBRE of each row python3-dbf reads in the table (deleted ones left
    // out), with NOTA after it when it has one, in record order.
    std::vector<std::string> TheirNames(const char* Name) const {
        const char* script =
            "import sys, dbf\n"
            "t = dbf.Table(sys.argv[1])\n"
            "t.open(dbf.READ_ONLY)\n"
            "for r in t:\n"
            "    if not dbf.is_deleted(r):\n"
            "        nota = '' if r.nota is None else ' %g' % r.nota\n"
            "        sys.stdout.buffer.write((r.nombre.strip() + nota + '\\n').encode('cp1252'))\n"
            "t.close()\n";
        std::string out;
        EXPECT_EQ(
            RunCommand(PythonWith("dbf") + " -c " + ShellWord(script) + " " + ShellWord(DbfPath(Name)), out),
            0);
        std::vector<std::string> names;
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            names.push_back(out.substr(at, end - at));
        return names;
    }
};

// The message of the database error an action raised; "" when it raised none.
AnsiString RefusalOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

// Perl XBase remakes the students' table (a new file renamed over it) while
// a screen that has posted a change holds it open. The screen's append and
// its edit from then on are refused with the table's name, the data set
// counts the rows it had, and the table on disk is the other program's: the
// change posted before it is there, none after. Opened again, the screen
// reads and writes the table in its place.
TEST_F(TableOtherWriters, AppendsAndEditsAfterAnotherProgramReplacedTheTableAreRefused) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const AnsiString replaced =
        "La tabla alumnos ha sido sustituida por otro programa mientras estaba abierta: el "
        "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla.";
    MakeStudents();
    TTable* table = NewTable("alumnos", "NOMBRE");
    table->Open();
    table->First();  // Ana
    table->Edit();
    table->FieldByName("NOTA")->SetAsFloat(10);
    table->Post();
    std::string said;
    ASSERT_EQ(OtherWriterChangesLayout("perl-xbase", DbfPath("alumnos"), {}, said), 0) << said;

    table->Append();
    table->FieldByName("N")->SetAsInteger(6);
    table->FieldByName("NOMBRE")->SetAsString("Zoe");
    // The refusal ends the insert and the edit: nothing is left to post
    // again, and the screen that shows the table can be closed.
    // The refusal names every value it did not save.
    EXPECT_EQ(RefusalOf([&] { table->Post(); }), replaced + " No se han guardado estos valores: N \xAB"
                                                            "6\xBB, NOMBRE \xABZoe\xBB.");
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 5);
    table->Last();  // Pedro
    table->Edit();
    table->FieldByName("NOTA")->SetAsFloat(1);
    EXPECT_EQ(RefusalOf([&] { table->Post(); }),
              replaced + " El cambio era de la fila (N 3, NOMBRE Pedro, TNC M1A). No "
                         "se han guardado estos valores: NOTA \xAB"
                         "1\xBB.");
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->FieldByName("NOTA")->AsFloat(), 5);
    table->Close();
    EXPECT_EQ(TheirNames("alumnos"),
              (std::vector<std::string>{"Luis 7", "Ana 10", "Pedro 5", "Eva 9", "Juan"}));

    table->Open();
    EXPECT_EQ(Column(table, "NOMBRE"), (std::vector<AnsiString>{"Ana", "Eva", "Juan", "Luis", "Pedro"}));
    table->Append();
    table->FieldByName("N")->SetAsInteger(6);
    table->FieldByName("NOMBRE")->SetAsString("Zoe");
    table->Post();
    table->Close();
    EXPECT_EQ(TheirNames("alumnos").back(), "Zoe");
}

// python3-dbf changes the fields of the students' table (adds one, drops
// one) while a screen edits a row of it: the post is refused naming the
// table, the row as it was read and every value it did not save, and the
// edit ends.
TEST_F(TableOtherWriters, AnEditRefusedBecauseAnotherProgramChangedTheFieldsNamesItsRow) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const AnsiString relaid = "Otro programa ha cambiado los campos de la tabla alumnos mientras estaba "
                              "abierta: el cambio no se ha "
                              "guardado. Ci\xE9rrela y vuelva a abrirla. El cambio era de la fila (N 2, "
                              "NOMBRE Ana, TNC M1B). No se "
                              "han guardado estos valores: TNC \xABM3B\xBB, NOTA \xAB"
                              "10\xBB.";
    for (const char* change : {"add:EXTRA C 10", "drop:ACTIVO"}) {
        SCOPED_TRACE(change);
        MakeStudents(ftSmallint);  // numbers python3-dbf takes: it reads no N wider than 19
        TTable* table = NewTable("alumnos", "NOMBRE");
        table->Open();
        table->First();  // Ana
        table->Edit();
        table->FieldByName("TNC")->SetAsString("M3B");
        table->FieldByName("NOTA")->SetAsFloat(10);
        std::string said;
        ASSERT_EQ(OtherWriterChangesLayout("python3-dbf", DbfPath("alumnos"), {change}, said), 0) << said;
        EXPECT_EQ(RefusalOf([&] { table->Post(); }), relaid);
        EXPECT_EQ(table->State(), dsBrowse);
        table->Free();
    }
}

// python3-dbf empties (zaps) a table, or packs it after deleting most of its
// rows, while a screen shows it from its last row, only reading: a
// read-only table, or one the screen has not written yet. The screen's next
// moves take the shrink in, as a screen that writes does at its next change:
// none says the file is damaged, the screen counts and shows the rows the
// other program left, and an edit of one goes into that row.
TEST_F(TableOtherWriters, AScreenThatOnlyReadsTakesInATableAnotherProgramShrank) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    std::vector<std::vector<std::pair<const char*, AnsiString>>> rows;
    std::vector<std::string> packing;
    std::vector<AnsiString> packed;
    for (int i = 1; i <= 400; ++i) {
        const AnsiString name = "A" + std::to_string(1000 + i);
        rows.push_back({{"N", std::to_string(i)}, {"NOMBRE", name}});
        if (i % 4 == 0) packed.push_back(name);
        else packing.push_back("delete:" + std::to_string(i));
    }
    packing.push_back("pack");
    struct TCase {
        const char* What;
        std::vector<std::string> Steps;
        std::vector<AnsiString> Left;
    };
    const TCase cases[] = {{"emptied", {"empty"}, {}}, {"packed", packing, packed}};
    for (const TCase& c : cases)
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (readOnly ? ", read-only" : ", not written yet"));
            CreateTable("alumnos", {{"N", ftFloat}, {"NOMBRE", ftString, 10}, {"NOTA", ftFloat}},
                        {{"N", "N"}, {"NOMBRE", "NOMBRE"}});
            AddRows("alumnos", rows);
            TTable* table = NewTable("alumnos", "NOMBRE");
            table->SetReadOnly(readOnly);
            table->Open();
            table->Last();
            std::string said;
            ASSERT_EQ(OtherWriterWrites("python3-dbf", DbfPath("alumnos"), c.Steps, said), 0) << said;

            EXPECT_EQ(RefusalOf([&] {
                          table->Prior();
                          table->Prior();
                          table->Next();
                      }),
                      "");
            int count = -1;
            EXPECT_EQ(RefusalOf([&] { count = table->RecordCount(); }), "");
            EXPECT_EQ(count, int(c.Left.size()));
            EXPECT_EQ(RefusalOf([&] { table->Last(); }), "");
            EXPECT_EQ(Column(table, "NOMBRE"), c.Left);
            if (!readOnly && !c.Left.empty()) {
                table->First();
                table->Edit();
                table->FieldByName("NOTA")->SetAsFloat(3);
                table->Post();
                table->Close();
                const std::vector<std::string> theirs = TheirNames("alumnos");
                ASSERT_EQ(theirs.size(), c.Left.size());
                EXPECT_EQ(theirs.front(), c.Left.front() + " 3");
                EXPECT_EQ(theirs[1], c.Left[1]);
            }
            table->Free();
        }
}

// A post is one change: the table is taken for writing and the file looked
// at once, for the row as it is now, for its memo and for the row written
// after it; an append with its memo as well. The edit's start reads its row
// again from the file, and takes no look.
TEST_F(TableOtherWriters, APostLooksAtTheFileOnce) {
    CreateTable("notas", {{"N", ftFloat}, {"NOMBRE", ftString, 10}, {"TEXTO", ftMemo}}, {{"N", "N"}});
    AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"TEXTO", "uno"}}});
    TTable* table = NewTable("notas", "N");
    table->Open();
    auto looks = [&] { return table->Handle()->Table().State().Looks; };
    for (int round = 0; round < 2; ++round) {  // the first post opens the write session
        SCOPED_TRACE(round);
        table->First();
        uint64_t before = looks();
        table->Edit();  // reads its record alone
        EXPECT_EQ(looks() - before, 0u);
        table->FieldByName("NOMBRE")->SetAsString("Ana " + std::to_string(round));
        table->FieldByName("TEXTO")->SetAsString("texto " + std::to_string(round));
        before = looks();
        table->Post();
        EXPECT_EQ(looks() - before, 1u);

        table->Append();
        table->FieldByName("N")->SetAsInteger(10 + round);
        table->FieldByName("TEXTO")->SetAsString("nuevo");
        before = looks();
        table->Post();
        EXPECT_EQ(looks() - before, 1u);
    }
    table->Close();
    table->Open();
    EXPECT_EQ(Column(table, "TEXTO"), (std::vector<AnsiString>{"texto 1", "nuevo", "nuevo"}));
}

// A deletion, and a post that takes its row out of the rows the screen
// shows, look at the file once, for the change: the place the window then
// takes, where that row stood along the order, is no search for another
// program's row and costs no look. The window stands on the row after it.
TEST_F(TableOtherWriters, AChangeThatTakesItsRowFromTheWindowLooksAtTheFileOnce) {
    struct TCase {
        const char* What;
        bool Filtered;
        std::function<void(TTable*)> Change;
    };
    const TCase cases[] = {
        {"deleted", false, [](TTable* T) { T->Delete(); }},
        {"posted out of the filter", true,
         [](TTable* T) {
             T->Edit();
             T->FieldByName("GRUPO")->SetAsString("Z");
             T->Post();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        CreateTable("notas", {{"N", ftFloat}, {"NOMBRE", ftString, 10}, {"GRUPO", ftString, 1}},
                    {{"NOMBRE", "NOMBRE"}});
        AddRows("notas", {{{"N", "1"}, {"NOMBRE", "Ana"}, {"GRUPO", "A"}},
                          {{"N", "2"}, {"NOMBRE", "Bea"}, {"GRUPO", "A"}},
                          {{"N", "3"}, {"NOMBRE", "Carla"}, {"GRUPO", "A"}}});
        TTable* table = NewTable("notas", "NOMBRE");
        if (c.Filtered) {
            table->SetFilter("GRUPO='A'");
            table->SetFiltered(true);
        }
        table->Open();
        ASSERT_TRUE(table->Locate("NOMBRE", "Bea", {}));
        const uint64_t before = table->Handle()->Table().State().Looks;
        c.Change(table);
        EXPECT_EQ(table->Handle()->Table().State().Looks - before, 1u);
        EXPECT_EQ(table->FieldByName("NOMBRE")->AsString(), "Carla");
        table->Free();
    }
}

// python3-dbf adds a student, or renames one in place, in the tick of our
// last look (the file's time kept) while a screen holds the students'
// table: every search of the screen by a key finds her (its key, the
// nearest key, a locate, a lookup, a range on her group), none says she is
// not there, and our clock does not move meanwhile.
TEST_F(TableOtherWriters, SearchesByKeyFindAStudentAnotherProgramWroteInOurTick) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    struct TSearch {
        const char* What;
        const char* Index;
        std::function<AnsiString(TTable*)> Finds;  // the name it stands on, "" when it says none
    };
    const auto name = [](TTable* T) { return T->FieldByName("NOMBRE")->AsString(); };
    const TSearch searches[] = {
        {"FindKey", "NOMBRE", [&](TTable* T) { return T->FindKey({"Zoe"}) ? name(T) : ""; }},
        {"GotoKey", "NOMBRE",
         [&](TTable* T) {
             T->SetKey();
             T->FieldByName("NOMBRE")->SetAsString("Zoe");
             return T->GotoKey() ? name(T) : "";
         }},
        {"FindNearest", "NOMBRE",
         [&](TTable* T) {
             T->FindNearest({"Zo"});
             return name(T);
         }},
        {"FindKey, numeric", "N", [&](TTable* T) { return T->FindKey({77}) ? name(T) : ""; }},
        {"Locate", "NOMBRE", [&](TTable* T) { return T->Locate("NOMBRE", "Zoe", {}) ? name(T) : ""; }},
        {"Lookup", "NOMBRE", [&](TTable* T) { return VarToStr(T->Lookup("NOMBRE", "Zoe", "NOMBRE")); }},
        {"range", "TNC",
         [&](TTable* T) {
             T->SetRange({"M9Z"}, {"M9Z"});
             return T->RecordCount() == 1 ? name(T) : "";
         }},
    };
    const std::pair<const char*, const char*> changes[] = {{"added", "append:N=77,NOMBRE=Zoe,TNC=M9Z"},
                                                           {"renamed", "update:3:N=77,NOMBRE=Zoe,TNC=M9Z"}};
    for (const auto& [what, step] : changes)
        for (const TSearch& s : searches) {
            SCOPED_TRACE(std::string(what) + ", " + s.What);
            MakeStudents(ftSmallint);
            TTable* table = NewTable("alumnos", s.Index);
            table->Open();
            EXPECT_EQ(Column(table, "NOMBRE").size(), 5u);  // every row read
            OtherWriterWritesInOurTick("python3-dbf", DbfPath("alumnos"), {step});
            EXPECT_EQ(s.Finds(table), "Zoe");
            table->Free();
        }
}
