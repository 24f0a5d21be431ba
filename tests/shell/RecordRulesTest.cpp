// The rules the record screens carry out: numbering, the line clipboard,
// the course key, the students' bulk commands, the classes of a course's
// subjects and the application state they use.
#include "shell/RecordRules.h"

#include <functional>

#include "ShellFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"
#include "tests/support/FileBytes.h"

namespace {}

class RecordRules : public ShellFixture {
protected:
    TComponent* Pantalla = nullptr;  // the screen that owns the table components

    void SetUp() override {
        ShellFixture::SetUp();
        std::filesystem::create_directories(Maquina(Datos));
        Estado->ApuntaBaseDatos(Datos);
        Estado->CarpetaDatos = AnsiString(Datos) + "\\";
        CreaTablasNuevas(NombreBaseDatos);
        Pantalla = NewComponent<TComponent>(nullptr);
    }
    void TearDown() override {
        if (Pantalla) Pantalla->Free();
        ShellFixture::TearDown();
    }
    // A table component of the screen, as the form declares it.
    TTable* TablaDePantalla(const char* Nombre, const AnsiString& TNC = {}) {
        TTable* t = NewComponent<TTable>(Pantalla);
        t->SetDatabaseName(NombreBaseDatos);
        t->SetTableName(Nombre);
        if (!TNC.empty()) FiltraPorCurso(*t, TNC);
        t->Open();
        return t;
    }
    // Another program's table of accounts, whose second row holds a number
    // of 17 digits, more than the clipboard has room for: its first row, of
    // a number that fits, is cut onto the clipboard. The table, on its
    // second row.
    TTable* CortaLaPrimeraCuenta() {
        EscribeDbf(AnsiString(Datos) + "\\cuentas.dbf",
                   {{"N", 'N', 6}, {"NOMBRE", 'C', 10}, {"CUENTA", 'N', 19}},
                   {{"1", "Uno", "5"}, {"2", "Dos", "12345678901234567"}});
        TTable* cuentas = TablaDePantalla("cuentas");
        Estado->SetTablaActual(cuentas);
        cuentas->First();
        SuprimeLinea(*Estado);
        return cuentas;
    }
    // A line cut from either table (each of one row) never goes into the
    // other: the clipboard tells it apart, and both tables end empty.
    void NingunaLineaCruza(TTable* Una, TTable* Otra) {
        for (auto [de, a] : {std::pair{Una, Otra}, std::pair{Otra, Una}}) {
            SCOPED_TRACE(de->TableName());
            Estado->SetTablaActual(de);
            de->First();
            SuprimeLinea(*Estado);
            ASSERT_TRUE(Estado->RecuperaActivo);
            Estado->SetTablaActual(a);
            EXPECT_TRUE(DepositoDistinto(*Estado));
            const int antes = a->RecordCount();
            RecuperaLinea(*Estado);
            EXPECT_EQ(a->RecordCount(), antes);
        }
        EXPECT_EQ(Cuenta(NombreBaseDatos, Una->TableName()), 0);
        EXPECT_EQ(Cuenta(NombreBaseDatos, Otra->TableName()), 0);
    }
    static std::vector<TFilaIntercambio> Alumnos() {
        return {{{"NOMBRE", "Zamora"},
                 {"TNC", "DESO4"},
                 {"N", 7},
                 {"GRUPO", "A"},
                 {"ASIG1", "MAT"},
                 {"DIV1", "1"}},
                {{"NOMBRE", "Abad"}, {"TNC", "DESO4"}, {"N", 3}, {"ANULAR", true}, {"ASIG2", "FRA"}},
                {{"NOMBRE", "Otro curso"}, {"TNC", "DBACH1"}, {"N", 1}, {"ASIG1", "MAT"}, {"GRUPO", "B"}},
                {{"NOMBRE", "Mena"},
                 {"TNC", "DESO4"},
                 {"N", 9},
                 {"ASIG3", "mat"},
                 {"ASIG5", "MAT"},
                 {"DIV5", "2"}},
                {{"NOMBRE", "Bravo"}, {"TNC", "DESO4"}, {"N", 9}, {"ASIG1", "mat"}}};
    }
};

TEST_F(RecordRules, RenumberingFollowsTheScreensOrderWithinItsCourse) {
    Anade(NombreBaseDatos, "alum", Alumnos());
    TTable* alum = TablaDePantalla("alum", "DESO4");
    RenumeraN(*alum, "NOMBRE");
    EXPECT_EQ(alum->FieldByName("NOMBRE")->AsString(), "Abad");
    std::vector<std::string> nombres;
    for (alum->First(); !alum->Eof(); alum->Next())
        nombres.push_back(alum->FieldByName("N")->AsString() + " " + alum->FieldByName("NOMBRE")->AsString());
    EXPECT_EQ(nombres, (std::vector<std::string>{"1 Abad", "2 Bravo", "3 Mena", "4 Zamora"}));
    EXPECT_EQ(Filas(NombreBaseDatos, "alum")[2]["N"], "1");  // the other course is left alone
}

TEST_F(RecordRules, TheLineClipboardMovesLinesBetweenTablesOfOneStructure) {
    Anade(NombreBaseDatos, "prof",
          {{{"N", 1}, {"ABREV", "AAA"}, {"NOMBRE", "Uno"}},
           {{"N", 2}, {"ABREV", "BBB"}, {"NOMBRE", "Dos"}},
           {{"N", 3}, {"ABREV", "CCC"}, {"NOMBRE", "Tres"}}});
    Anade(NombreBaseDatos, "aulas", {{{"N", 1}, {"ABREV", "A1"}}, {{"N", 2}, {"ABREV", "A2"}}});
    TTable* prof = TablaDePantalla("prof");
    TTable* aulas = TablaDePantalla("aulas");
    prof->SetIndexFieldNames("N");
    prof->OnNewRecord = [&](TDataSet* d) { NumeraLineaNueva(*Estado, *d); };

    // Nothing was moved yet: nothing comes back.
    Estado->SetTablaActual(prof);
    RecuperaLinea(*Estado);
    EXPECT_EQ(prof->RecordCount(), 3);

    // Move the first teacher out, then bring it back twice on row "Tres".
    prof->First();
    SuprimeLinea(*Estado);
    EXPECT_TRUE(Estado->RecuperaActivo);
    EXPECT_EQ(Columna(NombreBaseDatos, "prof", "ABREV"), (std::vector<std::string>{"BBB", "CCC"}));
    prof->Last();
    RecuperaLinea(*Estado);
    prof->Last();
    RecuperaLinea(*Estado);
    std::vector<TFilaLeida> filas = Filas(NombreBaseDatos, "prof");
    ASSERT_EQ(filas.size(), 4u);
    EXPECT_EQ(filas[2]["ABREV"], "AAA");
    EXPECT_EQ(filas[2]["N"], "3");
    EXPECT_EQ(filas[3]["NOMBRE"], "Uno");
    EXPECT_EQ(Filas(NombreBaseDatos, "Deposito")[0]["N"], "1");  // the clipboard keeps its line

    // Classrooms differ in a field's size: the teacher does not go there.
    Estado->SetTablaActual(aulas);
    EXPECT_TRUE(DepositoDistinto(*Estado));
    RecuperaLinea(*Estado);
    EXPECT_EQ(aulas->RecordCount(), 2);

    // Insert takes the N of the row it goes before.
    Estado->SetTablaActual(prof);
    prof->First();
    InsertaLinea(*Estado);
    EXPECT_EQ(prof->State(), dsInsert);
    EXPECT_EQ(prof->FieldByName("N")->AsInteger(), 2);
    EXPECT_FALSE(Estado->NLinea) << "the number is that insert's alone";
    prof->Cancel();

    // An empty table has no line to move: "Recuperar" goes off until the next one.
    TTable* vacia = TablaDePantalla("nomasg");
    Estado->SetTablaActual(vacia);
    SuprimeLinea(*Estado);
    EXPECT_FALSE(Estado->RecuperaActivo);
    Estado->SetTablaActual(aulas);
    SuprimeLinea(*Estado);
    EXPECT_TRUE(Estado->RecuperaActivo);

    // Another folder closes the clipboard: nothing comes back until a line is moved there.
    std::filesystem::create_directories(Maquina("C:\\PROG\\otra"));
    CreaTablasNuevas("C:\\PROG\\otra");
    Anade("C:\\PROG\\otra", "aulas", {{{"N", 1}, {"ABREV", "X"}}});
    Estado->ApuntaBaseDatos("C:\\PROG\\otra");
    TTable* otras = TablaDePantalla("aulas");
    Estado->SetTablaActual(otras);
    RecuperaLinea(*Estado);
    EXPECT_EQ(otras->RecordCount(), 1);
}

// The clipboard keeps every number in 20 characters with four decimals:
// room for 15 digits before the point. A table another program wrote may
// hold more in a field of its own (an account number of 19 digits), and
// the cut of such a line is refused once the clipboard's file has been made
// anew for it. The clipboard then holds again the line it held, which
// "Recuperar" brings back, and the row refused stays in its table.
TEST_F(RecordRules, ACutTheClipboardRefusesGivesItBackTheLineItHeld) {
    TTable* cuentas = CortaLaPrimeraCuenta();
    ASSERT_EQ(Columna(NombreBaseDatos, "Deposito", "NOMBRE"), std::vector<std::string>{"Uno"});

    ASSERT_EQ(cuentas->FieldByName("NOMBRE")->AsString(), "Dos");
    try {
        SuprimeLinea(*Estado);
        ADD_FAILURE() << "the clipboard took a number it has no room for";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(
            E.Message().rfind("No se ha suprimido la l\xEDnea: no se ha podido guardar en Deposito.dbf", 0),
            0u)
            << E.Message();
        EXPECT_NE(E.Message().find("CUENTA"), std::string::npos) << E.Message();
    }
    EXPECT_EQ(Columna(NombreBaseDatos, "Deposito", "NOMBRE"), std::vector<std::string>{"Uno"})
        << "the clipboard holds the line it held";
    EXPECT_EQ(Columna(NombreBaseDatos, "cuentas", "NOMBRE"), std::vector<std::string>{"Dos"});
    // The row went back with every digit of its number, more than a double keeps.
    EXPECT_NE(ReadBytes(Maquina(AnsiString(Datos) + "\\cuentas.dbf"))
                  .find(std::string(" ") + "     2" + "Dos       " + "  12345678901234567"),
              std::string::npos);

    RecuperaLinea(*Estado);
    // The row refused went back as a new row; the line brought back follows it.
    EXPECT_EQ(Columna(NombreBaseDatos, "cuentas", "NOMBRE"), (std::vector<std::string>{"Dos", "Uno"}));
}

// A clipboard file that another program left holding more than one line:
// "Recuperar" brings back its first, and a cut the clipboard refuses gives
// the clipboard back that same line, not another of the file's.
TEST_F(RecordRules, ARefusedCutGivesBackTheClipboardsFirstLine) {
    TTable* cuentas = CortaLaPrimeraCuenta();
    Anade(NombreBaseDatos, "Deposito", {{{"N", 9}, {"NOMBRE", "Otra"}, {"CUENTA", 7}}});
    ASSERT_EQ(Columna(NombreBaseDatos, "Deposito", "NOMBRE"), (std::vector<std::string>{"Uno", "Otra"}));

    ASSERT_EQ(cuentas->FieldByName("NOMBRE")->AsString(), "Dos");
    EXPECT_THROW(SuprimeLinea(*Estado), EDatabaseError);
    EXPECT_EQ(Columna(NombreBaseDatos, "Deposito", "NOMBRE"), std::vector<std::string>{"Uno"});
    RecuperaLinea(*Estado);
    EXPECT_EQ(Columna(NombreBaseDatos, "cuentas", "NOMBRE"), (std::vector<std::string>{"Dos", "Uno"}));
}

// A cut whose row is already deleted when the clipboard refuses it (a number
// it has no room for), and whose table then refuses the row back too (here
// a table that takes no new row): the row exists nowhere but in the message,
// which names every value it had, a blank field between them included, so
// that the user can type it again.
TEST_F(RecordRules, ARowNeitherTheClipboardNorItsTableTakesBackIsNamedWhole) {
    EscribeDbf(AnsiString(Datos) + "\\cuentas.dbf",
               {{"N", 'N', 6}, {"NOMBRE", 'C', 10}, {"NOTA", 'N', 3}, {"CUENTA", 'N', 19}},
               {{"2", "Dos", "", "12345678901234567"}});
    TTable* cuentas = TablaDePantalla("cuentas");
    cuentas->BeforePost = [](TDataSet*) { DatabaseError("El disco est\xE1 lleno"); };
    Estado->SetTablaActual(cuentas);
    cuentas->First();
    try {
        SuprimeLinea(*Estado);
        ADD_FAILURE() << "the row went somewhere";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message().rfind("Se ha borrado la fila de la tabla cuentas, pero no se ha podido guardar "
                                    "en Deposito.dbf",
                                    0),
                  0u)
            << E.Message();
        // The blank NOTA is left out; CUENTA, after it, is named all the same.
        EXPECT_NE(E.Message().find(" ni devolver a su tabla (El disco est\xE1 lleno). Sus valores eran: "
                                   "N \xAB"
                                   "2\xBB, NOMBRE \xAB"
                                   "Dos\xBB, CUENTA \xAB"),
                  std::string::npos)
            << E.Message();
        // Every digit of the number, more than a double keeps, for the user to type again.
        EXPECT_NE(E.Message().find("CUENTA \xAB"
                                   "12345678901234567\xBB"),
                  std::string::npos)
            << E.Message();
        const std::string fin = "\xBB. Escr\xED"
                                "bala de nuevo.";
        EXPECT_EQ(E.Message().substr(E.Message().size() - fin.size()), fin) << E.Message();
    }
    EXPECT_TRUE(Columna(NombreBaseDatos, "cuentas", "NOMBRE").empty());
    // The row refused is not left half-written in the table: once the disk
    // takes rows again, moving on writes nothing behind the user's back (he
    // was told to type it again, and would have it twice).
    EXPECT_EQ(cuentas->State(), dsBrowse);
    cuentas->BeforePost = nullptr;
    cuentas->CheckBrowseMode();
    EXPECT_TRUE(Columna(NombreBaseDatos, "cuentas", "NOMBRE").empty());
}

// Two tables whose fields match in number and in size but not in kind (a
// text of three characters and a date take four bytes each): a line cut
// from either never goes into the other, and the table is left as it was.
TEST_F(RecordRules, TheClipboardTakesNoLineIntoFieldsOfAnotherKindOfTheSameSize) {
    CreaTablaLibre(NombreBaseDatos, "letras", {{"N", ftInteger, 0}, {"ABREV", ftString, 3}},
                   {{{"N", 1}, {"ABREV", "AAA"}}});
    CreaTablaLibre(NombreBaseDatos, "fechas", {{"N", ftInteger, 0}, {"ALTA", ftDate, 0}}, {{{"N", 1}}});
    TTable* letras = TablaDePantalla("letras");
    TTable* fechas = TablaDePantalla("fechas");
    ASSERT_EQ(letras->FieldByName("ABREV")->DataSize(), fechas->FieldByName("ALTA")->DataSize());
    NingunaLineaCruza(letras, fechas);
}

// Two tables alike but for a last field the one has and the other lacks: a
// line cut from either never goes into the other (the field the shorter one
// lacks would be lost, or left blank in the longer one).
TEST_F(RecordRules, TheClipboardTakesNoLineIntoATableWithAFieldMoreOrLess) {
    CreaTablaLibre(NombreBaseDatos, "cortas", {{"N", ftInteger, 0}, {"ABREV", ftString, 3}},
                   {{{"N", 1}, {"ABREV", "AAA"}}});
    CreaTablaLibre(NombreBaseDatos, "largas",
                   {{"N", ftInteger, 0}, {"ABREV", ftString, 3}, {"NOMBRE", ftString, 10}},
                   {{{"N", 1}, {"ABREV", "BBB"}, {"NOMBRE", "Uno"}}});
    NingunaLineaCruza(TablaDePantalla("cortas"), TablaDePantalla("largas"));
}

TEST_F(RecordRules, TheGridMenuForgetsATableFreedWithItsScreen) {
    Anade(NombreBaseDatos, "aulas", {{{"N", 1}, {"ABREV", "A1"}}, {{"N", 2}, {"ABREV", "A2"}}});
    Estado->SetTablaActual(TablaDePantalla("aulas"));
    SuprimeLinea(*Estado);
    Pantalla->Free();
    Pantalla = nullptr;
    EXPECT_EQ(Estado->TablaActual(), nullptr);
    InsertaLinea(*Estado);
    SuprimeLinea(*Estado);
    RecuperaLinea(*Estado);
    EXPECT_EQ(Columna(NombreBaseDatos, "aulas", "ABREV"), std::vector<std::string>{"A2"});
    EXPECT_TRUE(Estado->RecuperaActivo);
}

// A screen closes its table before it goes (and keeps it closed when it
// could not show its data), while its grid is still the grid menu's. The
// menu's commands then leave that table alone: no error reaches the user,
// and the clipboard keeps the line it held, which comes back once the
// table is open again.
TEST_F(RecordRules, TheGridMenuLeavesATableClosedUnderItAlone) {
    Anade(NombreBaseDatos, "aulas", {{{"N", 1}, {"ABREV", "A1"}}, {{"N", 2}, {"ABREV", "A2"}}});
    TTable* aulas = TablaDePantalla("aulas");
    Estado->SetTablaActual(aulas);
    aulas->First();
    SuprimeLinea(*Estado);
    ASSERT_EQ(Columna(NombreBaseDatos, "aulas", "ABREV"), std::vector<std::string>{"A2"});
    aulas->Close();
    const struct {
        const char* Orden;
        void (*Hace)(TAppState&);
    } ordenes[] = {{"Insertar", InsertaLinea}, {"Suprimir", SuprimeLinea}, {"Recuperar", RecuperaLinea}};
    for (const auto& o : ordenes) {
        SCOPED_TRACE(o.Orden);
        EXPECT_NO_THROW(o.Hace(*Estado));
        EXPECT_FALSE(aulas->Active());
        EXPECT_TRUE(Estado->RecuperaActivo);
        EXPECT_EQ(Columna(NombreBaseDatos, "aulas", "ABREV"), std::vector<std::string>{"A2"});
    }
    aulas->Open();
    RecuperaLinea(*Estado);
    EXPECT_EQ(Columna(NombreBaseDatos, "aulas", "ABREV"), (std::vector<std::string>{"A2", "A1"}));
}

TEST_F(RecordRules, CourseKeyIsBuiltOnPostAndTheCurrentRowIsSelectedOnClose) {
    TTable* cursos = TablaDePantalla("cursos");
    cursos->BeforePost = [](TDataSet* d) { PonClaveCurso(*d); };
    cursos->Append();
    cursos->FieldByName("TURNO")->SetAsString("D");
    cursos->FieldByName("NIVEL")->SetAsString("ESO");
    cursos->FieldByName("CURSO")->SetAsString("1");
    cursos->Post();
    EXPECT_EQ(cursos->FieldByName("TNC")->AsString(), "DESO1");
    cursos->Edit();
    cursos->FieldByName("NIVEL")->SetAsString("BACH");
    SeleccionaCurso(*Estado, *cursos);  // not posted yet: the key the row holds
    EXPECT_EQ(Estado->TNCSeleccionado, "DESO1");
    EXPECT_EQ(Estado->Nivel, "BACH");
    cursos->Post();
    SeleccionaCurso(*Estado, *cursos);
    EXPECT_EQ(Estado->TNCSeleccionado, "DBACH1");
    EXPECT_EQ(Estado->Turno, "D");
    EXPECT_EQ(Estado->Curso, "1");

    cursos->EmptyTable();
    cursos->Refresh();
    SeleccionaCurso(*Estado, *cursos);
    EXPECT_EQ(Estado->TNCSeleccionado, "");
    EXPECT_FALSE(Estado->HayCursoSeleccionado());
    EXPECT_EQ(Dialogs.Texts().back(), "Antes de continuar debe seleccionar un Curso");
}

TEST_F(RecordRules, BulkCommandsTouchOnlyTheCoursesStudents) {
    Anade(NombreBaseDatos, "alum", Alumnos());
    TTable* alum = TablaDePantalla("alum", "DESO4");
    auto anular = [&] { return Columna(NombreBaseDatos, "alum", "ANULAR"); };
    using V = std::vector<std::string>;

    AnulaConAsignatura(*alum, "");
    EXPECT_EQ(anular(), (V{"", "True", "", "", ""}));
    // Exact code in any slot; small letters are another code.
    AnulaConAsignatura(*alum, "MAT");
    EXPECT_EQ(anular(), (V{"True", "True", "", "True", ""}));
    EXPECT_EQ(alum->RecNo(), 1);
    InvierteAnular(*alum);
    EXPECT_EQ(anular(), (V{"False", "False", "", "False", "True"}));
    InvierteAnular(*alum);
    EXPECT_EQ(anular(), (V{"True", "True", "", "True", "False"}));
    LimpiaAnular(*alum);
    EXPECT_EQ(anular(), (V{"False", "False", "", "False", "False"}));
    LimpiaGruposYDivisiones(*alum);
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "GRUPO"), (V{"", "", "B", "", ""}));
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "DIV5"), (V{"", "", "", "", ""}));
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "ASIG5"), (V{"", "", "", "MAT", ""}));
}

// The students' screen is left alone while a bulk command walks its rows:
// its controls never go into editing for one student after another nor
// follow the walk, and are told once, at the end, on the first student.
TEST_F(RecordRules, BulkCommandsTellTheScreenOnceAtTheEnd) {
    Anade(NombreBaseDatos, "alum", Alumnos());
    TTable* alum = TablaDePantalla("alum", "DESO4");
    auto* fuente = NewComponent<TDataSource>(Pantalla);
    fuente->SetDataSet(alum);
    std::vector<std::string> avisos;
    fuente->OnStateChange = [&](TObject*) {
        avisos.push_back(fuente->State() == dsBrowse ? "browse" : "other");
    };
    fuente->OnDataChange = [&](TObject*, TField* Campo) {
        avisos.push_back(Campo ? "field" : "data " + std::string(alum->FieldByName("NOMBRE")->AsString()));
    };
    const std::pair<const char*, std::function<void()>> ordenes[] = {
        {"clear groups and divisions", [&] { LimpiaGruposYDivisiones(*alum); }},
        {"clear annulled", [&] { LimpiaAnular(*alum); }},
        {"invert annulled", [&] { InvierteAnular(*alum); }},
        {"annul a subject's students", [&] { AnulaConAsignatura(*alum, "MAT"); }},
    };
    for (const auto& [que, orden] : ordenes) {
        SCOPED_TRACE(que);
        alum->Last();
        avisos.clear();
        orden();
        EXPECT_EQ(avisos, (std::vector<std::string>{"data Zamora"}));
    }
}

namespace {

struct TCasoClases {
    const char* Nombre;
    std::vector<TFilaIntercambio> Alumnos;
    // The course's asigcur rows before: code and N.
    std::vector<std::pair<const char*, int>> Filas;
    // Afterwards, in code order: "ASIG TIPO N".
    std::vector<std::string> Clases;
};

TFilaIntercambio Alumno(std::vector<const char*> Asignaturas, bool Anulado = false) {
    TFilaIntercambio f = {{"TNC", "DESO4"}, {"ANULAR", Anulado}};
    for (size_t i = 0; i < Asignaturas.size(); ++i)
        f["ASIG" + std::to_string(i + 1)] = TVariant(Asignaturas[i]);
    return f;
}

}  // namespace

TEST_F(RecordRules, SubjectsAreClassedFromTheStudentsWhoAreNotAnnulled) {
    const TCasoClases casos[] = {
        {"no students: every subject optional, numbered in code order",
         {},
         {{"MAT", 4}, {"FRA", 9}, {"ING", 2}},
         {"FRA 1 1", "ING 1 2", "MAT 1 3"}},
        {"common despite an annulled student; only annulled ones take a subject: not used",
         {Alumno({"MAT", "ING", "FRA"}), Alumno({"ING", "MAT"}), Alumno({"ING", "REL"}, true)},
         {{"ING", 1}, {"MAT", 2}, {"FRA", 3}, {"REL", 4}},
         {"FRA 1 1", "ING 2 1", "MAT 2 2", "REL 3 4"}},
        {"two subjects missing from one student are both removed; a subject without a row gets one",
         {Alumno({"LCL", "MAT", "ING", "EF"}), Alumno({"LCL", "EF"}),
          Alumno({"EF", "LCL", "MAT", "ING", "TEC"})},
         {{"LCL", 5}, {"MAT", 6}, {"ING", 7}, {"EF", 8}},
         {"EF 2 8", "ING 1 1", "LCL 2 5", "MAT 1 2", "TEC 1 3"}},
        {"codes in the lists ignore case",
         {Alumno({"MAT", "ING"}), Alumno({"MAT"})},
         {{"mat", 1}, {"ing", 2}},
         // The key search for a row is exact: MAT and ING get rows of their own.
         {"ING 1 1", "MAT 2 3", "ing 1 2", "mat 2 1"}},
        {"subjects in a student's twentieth place count: GRI is common, LAT optional",
         {{{"TNC", "DESO4"}, {"ASIG1", "MAT"}, {"ASIG20", "GRI"}},
          {{"TNC", "DESO4"}, {"ASIG1", "GRI"}, {"ASIG2", "MAT"}, {"ASIG20", "LAT"}}},
         {{"MAT", 1}},
         {"GRI 2 2", "LAT 1 1", "MAT 2 1"}},
        {"every student annulled: nothing is in use",
         {Alumno({"MAT", "ING"}, true), Alumno({"MAT"}, true)},
         {{"MAT", 1}, {"ING", 2}},
         {"ING 3 2", "MAT 3 1"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        OpenTempTable(NombreBaseDatos, "asigcur")->EmptyTable();
        OpenTempTable(NombreBaseDatos, "alum")->EmptyTable();
        // Another course's rows and students must not count.
        Anade(NombreBaseDatos, "alum", {{{"TNC", "OTRO"}, {"ASIG1", "XXX"}}});
        Anade(NombreBaseDatos, "asigcur", {{{"TNC", "OTRO"}, {"ASIG", "MAT"}, {"N", 50}, {"TIPO", 2}}});
        Anade(NombreBaseDatos, "alum", caso.Alumnos);
        std::vector<TFilaIntercambio> filas;
        int mayor = 0;
        for (const auto& [asig, n] : caso.Filas) {
            filas.push_back({{"TNC", "DESO4"}, {"ASIG", asig}, {"N", n}});
            mayor = std::max(mayor, n);
        }
        Anade(NombreBaseDatos, "asigcur", filas);

        int ultimo = ClasificaAsignaturas(NombreBaseDatos, "DESO4");

        std::vector<std::string> clases;
        TTempTable t = NewTempTable(NombreBaseDatos, "asigcur");
        FiltraPorCurso(*t, "DESO4");
        t->SetIndexName("ASIG");
        t->Open();
        for (t->First(); !t->Eof(); t->Next()) {
            clases.push_back(t->FieldByName("ASIG")->AsString() + " " + t->FieldByName("TIPO")->AsString() +
                             " " + t->FieldByName("N")->AsString());
            if (t->FieldByName("ASIG")->AsString() == "TEC") {
                EXPECT_EQ(t->FieldByName("CUENTA")->AsString(), "True");
                EXPECT_EQ(t->FieldByName("MOSTRAR")->AsString(), "True");
                EXPECT_EQ(t->FieldByName("HORAS")->AsFloat(), 0.0);
            }
        }
        EXPECT_EQ(clases, caso.Clases);
        EXPECT_EQ(ultimo, mayor + int(clases.size() - caso.Filas.size()));
        EXPECT_EQ(Filas(NombreBaseDatos, "asigcur")[0]["TIPO"], "2");
    }
}

TEST_F(RecordRules, ABlockFollowsItsSubjectAndTheFiguresAreFixedOnClose) {
    Anade(NombreBaseDatos, "asigcur",
          {{{"TNC", "DESO4"}, {"ASIG", "FRA"}, {"TIPO", 1}, {"BLOPT", 2}, {"CUENTA", true}},
           {{"TNC", "DESO4"}, {"ASIG", "MUS"}, {"TIPO", 1}, {"BLOPT", 2}, {"CUENTA", true}},
           {{"TNC", "DESO4"}, {"ASIG", "TEC"}, {"TIPO", 1}, {"BLOPT", 0}, {"CUENTA", true}},
           {{"TNC", "DESO4"}, {"ASIG", "ALE"}, {"TIPO", 1}, {"BLOPT", 3}, {"CUENTA", true}},
           {{"TNC", "OTRO"}, {"ASIG", "INF"}, {"TIPO", 1}, {"BLOPT", 2}, {"CUENTA", true}},
           {{"TNC", "DESO4"}, {"ASIG", "LCL"}, {"TIPO", 2}, {"NDIV", 7}, {"MAXALUM", 30}, {"NPROF", 7}},
           {{"TNC", "DESO4"}, {"ASIG", "REL"}, {"TIPO", 3}, {"NDIV", 1}, {"MAXALUM", 30}, {"NPROF", 1}}});
    TTable* opt = TablaDePantalla("asigcur");
    FiltraPorClase(*opt, "DESO4", TipoOptativa);
    opt->Close();
    opt->Open();
    for (const char* campo : {"CUENTA", "NASALUM"})
        opt->FieldByName(campo)->OnChange = [opt](TField* f) { PropagaEnBloque(*opt, *f); };

    opt->First();  // FRA, block 2: the change goes through the block and is stored
    opt->Edit();
    opt->FieldByName("CUENTA")->SetAsBoolean(false);
    EXPECT_EQ(opt->State(), dsBrowse);
    EXPECT_EQ(opt->FieldByName("ASIG")->AsString(), "FRA");
    opt->Edit();
    opt->FieldByName("NASALUM")->SetAsInteger(1);
    EXPECT_TRUE(Assigned(opt->FieldByName("CUENTA")->OnChange));
    opt->Next();
    opt->Next();  // TEC, no block
    opt->Edit();
    opt->FieldByName("CUENTA")->SetAsBoolean(false);
    opt->Post();
    using V = std::vector<std::string>;
    EXPECT_EQ(Columna(NombreBaseDatos, "asigcur", "CUENTA"),
              (V{"False", "False", "False", "True", "True", "", ""}));
    EXPECT_EQ(Columna(NombreBaseDatos, "asigcur", "NASALUM"), (V{"1", "1", "", "", "", "", ""}));

    // The screen's two grids of the course's common and unused subjects,
    // closed with the common one on its first row or its last.
    auto cierra = [&](int NGrup, bool EnLaUltima) {
        TTable* com = TablaDePantalla("asigcur");
        TTable* nous = TablaDePantalla("asigcur");
        com->Close();
        nous->Close();
        FiltraPorClase(*com, "DESO4", TipoComun);
        FiltraPorClase(*nous, "DESO4", TipoNoUsada);
        com->Open();
        nous->Open();
        if (EnLaUltima) com->Last();
        FijaCifrasAlCerrar(*com, *nous, NGrup);
    };
    struct {
        int NGrup;
        const char* Cifra;
    } casos[] = {{4, "4"}, {0, "0"}, {-3, "0"}, {45, "30"}};
    for (const auto& c : casos) {
        cierra(c.NGrup, false);
        std::vector<TFilaLeida> f = Filas(NombreBaseDatos, "asigcur");
        for (size_t i : {size_t(5), size_t(6)}) {
            EXPECT_EQ(f[i]["NDIV"], c.Cifra) << c.NGrup;
            EXPECT_EQ(f[i]["NPROF"], c.Cifra) << c.NGrup;
            EXPECT_EQ(f[i]["MAXALUM"], "0");
        }
        EXPECT_EQ(AcotaGrupos(c.NGrup), std::stoi(c.Cifra));
    }
    EXPECT_EQ(Filas(NombreBaseDatos, "asigcur")[0]["NDIV"], "");

    // The screen closes with its grids on any row: the rows above the
    // current one get their figures too.
    Anade(NombreBaseDatos, "asigcur", {{{"TNC", "DESO4"}, {"ASIG", "EF"}, {"TIPO", 2}, {"NDIV", 9}}});
    cierra(3, true);
    std::vector<TFilaLeida> f = Filas(NombreBaseDatos, "asigcur");
    for (size_t i : {size_t(5), size_t(7)}) EXPECT_EQ(f[i]["NDIV"], "3") << f[i]["ASIG"];

    int ngrup = -1;
    Anade(NombreBaseDatos, "cursos", {{{"TNC", "DESO4"}, {"NGRUP", 4}}});
    EXPECT_TRUE(GruposDelCurso(NombreBaseDatos, "DESO4", ngrup));
    EXPECT_EQ(ngrup, 4);
    EXPECT_FALSE(GruposDelCurso(NombreBaseDatos, "NADA", ngrup));
}

TEST_F(RecordRules, WithoutTypesInGroupTheGroupsTableEmpties) {
    Anade(NombreBaseDatos, "grupos", {{{"TNCG", "DESO4A"}}});
    RehaceGrupos(NombreBaseDatos);
    EXPECT_EQ(Cuenta(NombreBaseDatos, "grupos"), 0);
}

TEST_F(RecordRules, StateMessagesNameWhatIsMissing) {
    Estado->CarpetaDatos.clear();
    EXPECT_FALSE(Estado->HayCarpetaDatos());
    Estado->Paso = 1;
    EXPECT_TRUE(Estado->HayCarpetaDatos());
    Estado->MemInsuf("EN MEMOFIJA 1");
    std::vector<AnsiString> textos = Dialogs.Texts();
    EXPECT_EQ(textos,
              (std::vector<AnsiString>{"Antes de continuar debe importar o seleccionar una carpeta de datos",
                                       "MEMORIA INSUFICIENTE EN MEMOFIJA 1"}));
    EXPECT_EQ(Dialogs.Asked().back().Flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(Dialogs.Asked().back().Caption, "Atenci\xF3n");
}

// A new line is numbered one past the highest number of its table, in
// whatever order the lines stand; the first line of an empty table is 1.
TEST_F(RecordRules, ANewLineTakesTheNumberPastTheTablesHighest) {
    Anade(NombreBaseDatos, "prof",
          {{{"N", 2}, {"ABREV", "AAA"}}, {{"N", 7}, {"ABREV", "BBB"}}, {{"N", 3}, {"ABREV", "CCC"}}});
    const struct {
        const char* Tabla;
        int N;
    } casos[] = {{"prof", 8}, {"nomasg", 1}};
    for (const auto& c : casos) {
        TTable* t = TablaDePantalla(c.Tabla);
        t->OnNewRecord = [&](TDataSet* d) { NumeraLineaNueva(*Estado, *d); };
        t->Append();
        EXPECT_EQ(t->FieldByName("N")->AsInteger(), c.N) << c.Tabla;
        t->Cancel();
    }
}
