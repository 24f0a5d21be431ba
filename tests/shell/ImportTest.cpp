// The import from the exchange folder into a data folder.
#include <algorithm>
#include <fstream>
#include <functional>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "shell/AppState.h"
#include "shell/Export.h"
#include "shell/Import.h"
#include "shell/SchoolTables.h"
#include "tests/support/OutsideTools.h"

namespace {

// Two courses of the same level and year in different shifts, a course no
// subject row matches, a subject row no course matches, students arriving
// with groups and divisions.
TDatosIntercambio IntercambioAImportar() {
    // The rows are chosen so that the filling test can trace each one: TURNO, NIVEL and CURSO
    // joined make a course's key, so "D", "BACH", "1" becomes DBACH1. Changing a value here
    // changes the keys and counts that the tests expect. Tests that need another shape erase a
    // table from the returned copy and write their own.
    TDatosIntercambio d;
    // CODLARGO arrives in the data folder as ABREV8 of nomasg, which the filling test checks on
    // the second row, LATIN.
    d["AsigNomt"] = {{{"NOMBRE", "Filosof\xED"
                                 "a"},
                      {"COD", "FIL"},
                      {"CODLARGO", "FILOSOF"}},
                     {{"NOMBRE", "Lat\xEDn"}, {"COD", "LAT"}, {"CODLARGO", "LATIN"}}};
    // The first and third courses differ in TURNO alone, so the BACH 1 subjects must be given to
    // both, as DBACH1 and NBACH1. The ESO 2 course has no subject row and gets no subjects.
    d["Cursost"] = {{{"ABREV", "1BD"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "1"}},
                    {{"ABREV", "2ES"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "2"}},
                    {{"ABREV", "1BN"}, {"TURNO", "N"}, {"NIVEL", "BACH"}, {"CURSO", "1"}}};
    // Two rows fit two courses each, which makes four rows in asigcur; the ESO 3 row fits no
    // course and is dropped. The 4.5 has a decimal so that the reading back as "4,5" is tested
    // too.
    d["Asigcurt"] = {{{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "FIL"}, {"HORAS", 3.0}},
                     {{"NIVEL", "ESO"}, {"CURSO", "3"}, {"ASIG", "MAT"}, {"HORAS", 4.0}},
                     {{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "LAT"}, {"HORAS", 4.5}}};
    d["proft"] = {{{"ABREV", "JLP"},
                   {"NOMBRE", "L\xF3pez Pe\xF1"
                              "a, Jos\xE9"},
                   {"DEPART", "Cl\xE1sicas"}}};
    // GRUPO, DIV1 and DIV2 carry values on purpose: a student must come out of the import with
    // those fields blank, and blank input could not show it. The second student has no REPITE,
    // which must read as False.
    d["alumnost"] = {
        {{"EXPED", "501"},
         {"NOMBRE", "Ib\xE1\xF1"
                    "ez, Luc\xED"
                    "a"},
         {"TURNO", "D"},
         {"NIVEL", "BACH"},
         {"CURSO", "1"},
         {"GRUPO", "B"},
         {"OPCION", "H"},
         {"REPITE", true},
         {"ASIG1", "FIL"},
         {"DIV1", "2"},
         {"ASIG2", "LAT"},
         {"DIV2", "1"}},
        {{"EXPED", "502"},
         {"NOMBRE", "Ruiz, \xC1lvaro"},
         {"TURNO", "N"},
         {"NIVEL", "BACH"},
         {"CURSO", "1"},
         {"GRUPO", "A"},
         {"OPCION", "C"},
         {"ASIG1", "FIL"}},
        {{"EXPED", "503"}, {"NOMBRE", "Soto, Irene"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "2"}}};
    // The group's own key is its course's key with GRUPO after it: DBACH1 and "A" give DBACH1A.
    d["grupt"] = {{{"ABREV", "1BDA"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "1"}, {"GRUPO", "A"}}};
    d["aulat"] = {{{"ABREV", "LAB"}, {"NOMBRE", "Laboratorio"}, {"EDIFICIO", "B"}}};
    return d;
}

// Written without a final backslash, as the helpers that take a folder are given it; the state
// keeps its folders with one, so the comparisons add it.
const char* const Nuevo = "C:\\PROG\\nuevo";

// Fifty characters, the most a name of ours holds; one more is too many.
const char* const NombreLargo = "Fern\xE1ndez de C\xF3rdoba y Ponce de Le\xF3n, Mar\xED"
                                "a Isabel";

// The students' exchange table as another program may write it: NOMBRE of
// the given width, the subjects' fields of the given type and width, values
// in the order EXPED, NOMBRE, TURNO, NIVEL, CURSO, OPCION, REPITE, ASIG1 ...
std::vector<TCampoDbf> CamposAlumnos(int AnchoNombre, char TipoAsig3 = 'C', int AnchoAsig3 = 4) {
    // Rows for EscribeDbf are given by position, so this order is part of the helper's contract:
    // EXPED is 0, NOMBRE 1, CURSO 4, OPCION 5, REPITE 6 and ASIG1 7. One test replaces fields 0, 4
    // and 5 by index, and a field put in between would shift every row written with this list.
    std::vector<TCampoDbf> c = {
        {"EXPED", 'C', 20}, {"NOMBRE", 'C', AnchoNombre}, {"TURNO", 'C', 1}, {"NIVEL", 'C', 5},
        {"CURSO", 'C', 3},  {"OPCION", 'C', 1},           {"REPITE", 'L', 1}};
    // Static, so that the names are built once and the pointers c_str() gives stay valid after the
    // return, whichever way a field keeps its name.
    static const std::vector<AnsiString> asig = Numerados("ASIG", 20);
    for (const auto& a : asig)
        c.push_back({a.c_str(), a == "ASIG3" ? TipoAsig3 : 'C', a == "ASIG3" ? AnchoAsig3 : 4});
    // A row may give fewer values than there are fields: many tests stop after CURSO or REPITE and
    // leave the subjects out.
    return c;
}

}  // namespace

// Escribe lays out the exchange folder, Importa runs the import and shows its outcome, and
// Resultado keeps that outcome for the checks. The dialogs are answered from a queue, so a test
// must line up its answers before the call that asks.
class Import : public ShellFixture {
protected:
    void Escribe(const TDatosIntercambio& D) {
        // The folder goes first so that no table of an earlier exchange survives. A second Escribe
        // with "grupt" left out would otherwise still find the GRUPT.DBF of the first one, and the
        // missing optional table would not be tested.
        std::filesystem::remove_all(Maquina(Qtemp));
        EscribeIntercambio(D, Qtemp);
    }
    // "&Importar datos" with the name given, told as the screen tells it.
    bool Importa(const AnsiString& Nombre) {
        // PreguntaCarpetaExiste is the question for a folder that is already there. Each import
        // into an existing folder therefore takes one more answer from the dialog queue than one
        // into a new folder.
        Resultado = ImportaDatos(*Estado, Nombre, PreguntaCarpetaExiste);
        // Told before returning, on success and on failure alike, so that a test finds the outcome
        // as the last text shown. When the user declines the existing folder, that question stays
        // the last text.
        AvisaResultadoImportar(Resultado);
        return Resultado.Importado();
    }
    // Each Importa overwrites it, so the lists of cut names and repeated numbers must be checked
    // before the next import of the same test.
    TResultadoImportar Resultado;
};

// Both passes import into the same folder, the second over the tables of the first. Counts that
// still fit after the second pass show that the old rows were replaced and not added to.
TEST_F(Import, FillsTheTwelveTablesFromTheExchange) {
    // The two numbers are the rows expected in grupos and aulas: the table left out gives an empty
    // table here, not a refusal, while the other one still brings its single row.
    struct {
        const char* Sin;  // the optional exchange table left out
        int Grupos, Aulas;
    } casos[] = {{"aulat", 1, 0}, {"grupt", 0, 1}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Sin);
        TDatosIntercambio d = IntercambioAImportar();
        d.erase(caso.Sin);
        Escribe(d);
        // The answer to the name box must be queued before the question about the existing folder,
        // since answers are taken in the order the boxes appear.
        Dialogs.Then(IDOK, "nuevo");
        // The requests pile up over both passes, so the name box of this pass is found by its
        // index and not at the front of the list.
        size_t antes = Dialogs.Asked().size();
        // On the second pass the folder is there from the first, and the import asks whether to go
        // on. Without this extra OK that question would have no answer of its own.
        if (std::filesystem::exists(Maquina(Nuevo))) Dialogs.Then(IDOK);

        ASSERT_TRUE(Importa(PideNombreCarpeta()));

        EXPECT_EQ(Dialogs.Asked()[antes].Kind, TDialogRequest::InputBox);
        EXPECT_EQ(Dialogs.Asked()[antes].Caption, "Alojar los datos en carpeta ...");
        EXPECT_EQ(Dialogs.Asked()[antes].Default, "Nueva Carpeta");
        EXPECT_EQ(Dialogs.Texts().back(), "Proceso terminado");
        // A result with nothing to warn of comes in the plain message; lists of cut names or
        // repeated numbers come in a MessageBox with the warning title instead.
        EXPECT_EQ(Dialogs.Asked().back().Kind, TDialogRequest::ShowMessage);
        // The open folder is held in three places: CarpetaDatos, RutaDatos and the database name.
        // All three must move together, or screens and tables would work on different folders.
        EXPECT_EQ(Estado->CarpetaDatos, AnsiString(Nuevo) + "\\");
        EXPECT_EQ(Estado->RutaDatos, Estado->CarpetaDatos);
        EXPECT_EQ(CarpetaDeBase(NombreBaseDatos), Estado->CarpetaDatos);

        std::vector<TFilaLeida> cursos = Filas(NombreBaseDatos, "cursos");
        // Fatal on purpose: the lines below index the rows, and with fewer of them they would read
        // past the end of the vector.
        ASSERT_EQ(cursos.size(), 3u);
        EXPECT_EQ(cursos[2]["TNC"], "NBACH1");
        // N numbers the courses from 1 in the exchange's order, so the third row has 3.
        EXPECT_EQ(cursos[2]["N"], "3");
        // One group is expected on both passes, so NGRUP is 1 even when the exchange brings no
        // groups table.
        EXPECT_EQ(cursos[0]["NGRUP"], "1");
        // Both shifts get the level's subjects, numbered over the whole table;
        // third year's row matches no course and the second year gets none.
        std::vector<TFilaLeida> asig = Filas(NombreBaseDatos, "asigcur");
        // Four is two courses, DBACH1 and NBACH1, times the two BACH 1 subjects.
        ASSERT_EQ(asig.size(), 4u);
        // In order N, TNC, ASIG and HORAS. The numbers run on over the courses, 1 and 2 for the
        // first and 3 and 4 for the other, and the hours read back with a decimal comma.
        const char* esperadas[][4] = {{"1", "DBACH1", "FIL", "3"},
                                      {"2", "DBACH1", "LAT", "4,5"},
                                      {"3", "NBACH1", "FIL", "3"},
                                      {"4", "NBACH1", "LAT", "4,5"}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(asig[i]["N"], esperadas[i][0]);
            EXPECT_EQ(asig[i]["TNC"], esperadas[i][1]);
            EXPECT_EQ(asig[i]["ASIG"], esperadas[i][2]);
            EXPECT_EQ(asig[i]["HORAS"], esperadas[i][3]);
            // From here to NDIV the exchange has no such fields: these are the starting values the
            // import itself gives a course's subject.
            EXPECT_EQ(asig[i]["CUENTA"], "True");
            EXPECT_EQ(asig[i]["MOSTRAR"], "True");
            EXPECT_EQ(asig[i]["TIPO"], "1");
            EXPECT_EQ(asig[i]["BLOPT"], "");
            EXPECT_EQ(asig[i]["NDIV"], "1");
        }
        // Students start without groups or divisions whatever the exchange says.
        std::vector<TFilaLeida> alum = Filas(NombreBaseDatos, "alum");
        ASSERT_EQ(alum.size(), 3u);
        EXPECT_EQ(alum[0]["NOMBRE"], "Ib\xE1\xF1"
                                     "ez, Luc\xED"
                                     "a");
        EXPECT_EQ(alum[0]["TNC"], "DBACH1");
        EXPECT_EQ(alum[0]["REPITE"], "True");
        EXPECT_EQ(alum[0]["ASIG2"], "LAT");
        // This student came without a REPITE value, and an empty logical is taken as False.
        EXPECT_EQ(alum[1]["REPITE"], "False");
        // The first student came with group "B" and division "2", so blanks here prove that the
        // import drops them rather than finding none.
        for (auto& a : alum) {
            EXPECT_EQ(a["GRUPO"], "");
            EXPECT_EQ(a["DIV1"], "");
            EXPECT_EQ(a["ANULAR"], "");
        }
        // ABREV8 is filled from the exchange's CODLARGO and not from COD, which would give LAT.
        EXPECT_EQ(Filas(NombreBaseDatos, "nomasg")[1]["ABREV8"], "LATIN");
        EXPECT_EQ(Filas(NombreBaseDatos, "prof")[0]["DEPART"], "Cl\xE1sicas");
        EXPECT_EQ(Cuenta(NombreBaseDatos, "grupos"), caso.Grupos);
        if (caso.Grupos) {
            // The group keeps its course's key beside its own.
            EXPECT_EQ(Filas(NombreBaseDatos, "grupos")[0]["TNC"], "DBACH1");
            EXPECT_EQ(Filas(NombreBaseDatos, "grupos")[0]["TNCG"], "DBACH1A");
        }
        EXPECT_EQ(Cuenta(NombreBaseDatos, "aulas"), caso.Aulas);
        // These five have no exchange table behind them, yet must exist and be empty; with the
        // seven tables checked above they make the twelve.
        for (const char* t : {"tipos", "tipos2", "tipgrup", "tipgrup2", "conex"})
            EXPECT_EQ(Cuenta(NombreBaseDatos, t), 0);
    }
}

// The same folder is imported into twice, first declined and then accepted, so that the second
// half starts from tables the refusal left alone.
TEST_F(Import, AnExistingFolderIsReplacedOnlyOnTheUsersWordAndKeepsItsOtherFiles) {
    Escribe(IntercambioMinimo());
    std::filesystem::create_directories(Maquina(Nuevo));
    // A full set of tables with two old rows: the count stays at 2 if the import was declined, and
    // one new row takes their place if it was accepted.
    CreaTablasNuevas(Nuevo);
    Anade(Nuevo, "alum", {{{"EXPED", "viejo"}}, {{"EXPED", "viejo2"}}});
    // A table that is not one of the program's twelve, to show that the import replaces its own
    // tables by name and does not empty the folder.
    CreaTablaLibre(Nuevo, "Deposito", {{"N", ftSmallint, 0}}, {{{"N", 5}}});
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the import starts.
    std::ofstream(Maquina(Nuevo) / "notas.txt") << "notas";

    // OK answers the name box and Cancel the question about the existing folder.
    Dialogs.Then(IDOK, "nuevo").Then(IDCANCEL);
    EXPECT_FALSE(Importa(PideNombreCarpeta()));
    // The question is still the last text, so declining brings no further message: the user is not
    // told of a failure after choosing to stop.
    EXPECT_EQ(Dialogs.Texts().back(), "Esta carpeta ya existe \xBF"
                                      "Continuar?");
    EXPECT_EQ(Cuenta(Nuevo, "alum"), 2);
    // No folder was open before in this test, so an empty value means the declined import did not
    // open the one named.
    EXPECT_EQ(Estado->CarpetaDatos, "");

    Dialogs.Then(IDOK, "nuevo").Then(IDOK);
    EXPECT_TRUE(Importa(PideNombreCarpeta()));
    // The one student of the minimal exchange stands alone; neither of the two old rows was kept
    // beside it.
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"), std::vector<std::string>{"1001"});
    EXPECT_EQ(Cuenta(NombreBaseDatos, "Deposito"), 1);
    EXPECT_TRUE(std::filesystem::exists(Maquina(Nuevo) / "notas.txt"));
    // This is the import's working folder inside the data folder; it must be gone once the tables
    // are in place.
    EXPECT_FALSE(std::filesystem::exists(Maquina(Nuevo) / "~importando"));
}

// A folder of the user's own inside the data folder is no table, whatever
// its name: the import neither moves it aside nor removes it with the old
// tables, and what it holds stays there.
TEST_F(Import, AFolderOfTheUsersNamedLikeATableFileStaysWhereItIsWithWhatItHolds) {
    Escribe(IntercambioMinimo());
    std::filesystem::create_directories(Maquina(Nuevo));
    CreaTablasNuevas(Nuevo);
    Anade(Nuevo, "alum", {{{"EXPED", "viejo"}}});
    // With the extension .dbt this is the name a memo file of the alum table would have, so code
    // that gathers a table's files by name alone would take the folder along.
    const std::filesystem::path suya = Maquina(Nuevo) / "alum.dbt";
    std::filesystem::create_directories(suya);
    // A file inside makes the check stronger: a folder removed and made again would exist but be
    // empty.
    std::ofstream(suya / "notas.txt") << "notas";

    // The folder already exists, so the name box and the question take one OK each.
    Dialogs.Then(IDOK, "nuevo").Then(IDOK);
    EXPECT_TRUE(Importa(PideNombreCarpeta()));
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"), std::vector<std::string>{"1001"});
    EXPECT_TRUE(std::filesystem::is_directory(suya));
    EXPECT_TRUE(std::filesystem::exists(suya / "notas.txt"));
}

TEST_F(Import, CancellingTheNameBoxImportsIntoNuevaCarpeta) {
    Escribe(IntercambioMinimo());
    // One answer is enough: Cancel gives the default name, and as that folder does not exist yet
    // no second question follows.
    Dialogs.Then(IDCANCEL);
    EXPECT_TRUE(Importa(PideNombreCarpeta()));
    EXPECT_EQ(Estado->CarpetaDatos, "C:\\PROG\\Nueva Carpeta\\");
    EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 1);
}

// An exchange folder on a medium that refuses to be written (a disc, a share
// the user may only read) imports all the same: the import, its look at the
// exchange before and after the filling included, only reads those files.
TEST_F(Import, AnExchangeThatCannotBeWrittenImports) {
    Escribe(IntercambioMinimo());
    // Stands in for the medium by refusing one thing, an opening for writing under Carpeta. The
    // other operations keep the behaviour of the base, whose injected failures are all off, so the
    // data folder can be written as usual.
    struct TSoloLectura : TFaultyFiles {
        std::string Carpeta;
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            // rfind with position 0 can match at the start alone, so this asks whether Path begins
            // with Carpeta, without searching the rest of the text.
            if (Writable && Path.rfind(Carpeta, 0) == 0)
                throw EDBEngineError(dbeIO,
                                     "No se puede abrir el fichero " + Path + ": " + SystemErrorText(EROFS));
            // Read openings of the exchange pass through here, as do openings of either kind
            // elsewhere, such as those of the new tables.
            return TFaultyFiles::Open(Path, Writable);
        }
    } ficheros;
    ficheros.Carpeta = Maquina(Qtemp).string();

    // Called without the fixture's Importa because the file system has to be passed in. A writable
    // opening of the exchange throws, so reaching the check below with the right row shows that
    // the files were just read.
    ImportaEnCarpeta(Qtemp, Nuevo, &ficheros);

    EXPECT_EQ(Columna(Nuevo, "alum", "EXPED"), std::vector<std::string>{"1001"});
}

namespace {

// One refusal, as a row of the table below. The two text pointers are not owned: a text built at
// run time must be held in a variable that outlives the table, as largo, visto60 and visto61 are.
struct TImportacionRechazada {
    const char* Nombre;
    const char* Carpeta;  // typed in the name box
    // Runs before the exchange is written, on its data. A case that writes a table of its own here
    // must also erase it from the data, or EscribeIntercambio would write the usual one over it.
    std::function<void(TDatosIntercambio&)> CambiaDatos;
    // Runs after the exchange is written, so it can overwrite, damage or remove the finished
    // files.
    std::function<void()> CambiaFicheros;
    const char* Mensaje;  // a piece of the message the user gets
};

}  // namespace

TEST_F(Import, TheLongestNameKeepsTheDataFolderWithin259Characters) {
    // "C:\PROG\" + name + "\"
    EXPECT_EQ(CompruebaNombreCarpeta(Programa, std::string(250, 'x')), "");
    // "C:\PROG\" takes 8 characters and the final backslash 1: a name of 250 gives exactly 259,
    // and one of 251 gives 260 and is refused.
    EXPECT_NE(CompruebaNombreCarpeta(Programa, std::string(251, 'x')), "");
}

// Every case starts from an open folder with one known row and must end with the same folder, row
// and state, whether the refusal comes from the name, from the check of the exchange or halfway
// through the filling.
TEST_F(Import, RefusalsAndFailuresChangeNothingAndSayWhy) {
    const AnsiString viejo = "C:\\PROG\\viejo";
    // One more than the longest name that fits under C:\PROG\. It is a named variable because the
    // table keeps a pointer to its characters.
    const std::string largo(251, 'x');
    // Writes the courses without NIVEL. The case that uses it erases "Cursost" from the data
    // first, so that this file stays.
    auto sinCampo = [](TDatosIntercambio&) {
        CreaTablaLibre(Qtemp, "CURSOSt.DBF",
                       {{"ABREV", ftString, 3}, {"TURNO", ftString, 1}, {"CURSO", ftString, 3}});
    };
    // REPITE is a text field here. The table has no rows, so the refusal must come from the kind
    // of the field and not from a value in it.
    auto repiteTexto = [](TDatosIntercambio& d) {
        TCampos campos = {{"EXPED", ftString, 20}, {"NOMBRE", ftString, 50}, {"TURNO", ftString, 1},
                          {"NIVEL", ftString, 5},  {"CURSO", ftString, 3},   {"OPCION", ftString, 1},
                          {"REPITE", ftString, 1}};
        static const std::vector<AnsiString> asig = Numerados("ASIG", 20);
        for (const auto& a : asig) campos.emplace_back(a.c_str(), ftString, 4);
        d.erase("alumnost");
        CreaTablaLibre(Qtemp, "ALUMNOST.DBF", campos);
    };
    // A field wider than ours is no fault in itself: FIL in the first row passes, and FILOSO, six
    // characters where four fit, is refused. The message must therefore name row 2.
    auto asigAncho = [](TDatosIntercambio& d) {
        d.erase("Asigcurt");
        CreaTablaLibre(
            Qtemp, "ASIGCURt.DBF",
            {{"NIVEL", ftString, 5}, {"CURSO", ftString, 3}, {"ASIG", ftString, 6}, {"HORAS", ftFloat, 0}},
            {{{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "FIL"}, {"HORAS", 3.0}},
             {{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "FILOSO"}, {"HORAS", 3.0}}});
    };
    // Hours no numeric field of ours can hold: found only while filling.
    auto horasEnormes = [](TDatosIntercambio& d) {
        // The usual table leaves the data so that the one written here, with HORAS as a BCD field
        // able to carry 1e19, is what the import reads.
        d.erase("Asigcurt");
        CreaTablaLibre(
            Qtemp, "ASIGCURt.DBF",
            {{"NIVEL", ftString, 5}, {"CURSO", ftString, 3}, {"ASIG", ftString, 4}, {"HORAS", ftBCD, 0}},
            {{{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "FIL"}, {"HORAS", 1e19}}});
    };
    // A name with a NUL of sixty characters, the most a message shows
    // whole, and one of sixty-one, shown cut.
    const std::string nulo60 = std::string("Pe\0a, Ana ", 10) + std::string(50, 'x'), nulo61 = nulo60 + "z";
    // The NUL shows as [NUL] but counts as one character of the sixty: the first name appears
    // whole, and the second loses its final "z" to the dots. Named variables again, as the table
    // points at their text.
    const std::string visto60 = "vale \"Pe[NUL]a, Ana " + std::string(50, 'x') + "\": lleva",
                      visto61 = "vale \"Pe[NUL]a, Ana " + std::string(50, 'x') + "...\": lleva";
    // The first cases stop at the folder's name, the next at the exchange's tables, fields and
    // values, and the last two while the tables are being filled. The expected text is a piece of
    // the message, so a case may pin down just its own part.
    const TImportacionRechazada casos[] = {
        {"empty name", "", nullptr, nullptr, "Escriba el nombre"},
        {"parent folder", "..\\fuera", nullptr, nullptr, "no sirve como nombre"},
        {"dots", "..", nullptr, nullptr, "no sirve como nombre"},
        {"drive", "D:fuera", nullptr, nullptr, "no sirve como nombre"},
        {"two levels", "a\\b", nullptr, nullptr, "no sirve como nombre"},
        {"slash", "a/b", nullptr, nullptr, "no sirve como nombre"},
        {"too long", largo.c_str(), nullptr, nullptr, "demasiado largo"},
        {"no exchange folder", "nuevo", nullptr, [] { std::filesystem::remove_all(Maquina(Qtemp)); },
         "No se encuentra la carpeta de intercambio C:\\QTEMP"},
        {"missing teachers", "nuevo", [](TDatosIntercambio& d) { d.erase("proft"); }, nullptr,
         "Falta la tabla de intercambio C:\\QTEMP\\PROFT.DBF"},
        {"missing key field", "nuevo",
         [&](TDatosIntercambio& d) {
             // The erased table and the one sinCampo writes are the same file; without the erase
             // the usual courses, NIVEL included, would replace it and the import would go
             // through.
             d.erase("Cursost");
             sinCampo(d);
         },
         nullptr, "no tiene el campo NIVEL"},
        {"wrong kind", "nuevo", repiteTexto, nullptr,
         "REPITE de la tabla de intercambio C:\\QTEMP\\ALUMNOST.DBF no es l\xF3gico"},
        {"a code too long", "nuevo", asigAncho, nullptr,
         "En la fila 2 de la tabla de intercambio C:\\QTEMP\\ASIGCURt.DBF, el campo ASIG vale \"FILOSO\": "
         "tiene 6 caracteres y Zelmor guarda como mucho 4; un c\xF3"
         "digo no se corta, porque podr\xED"
         "a confundirse con otro."},
        // A blank before a code is one of its characters: the code would be
        // written cut all the same.
        {"a code too long by a blank before it", "nuevo", nullptr,
         [] {
             // " FILO" is stored in a field six wide and reported as five characters: the blank in
             // front counts, while the padding behind does not.
             EscribeDbf("C:\\QTEMP\\ASIGCURt.DBF",
                        {{"NIVEL", 'C', 5}, {"CURSO", 'C', 3}, {"ASIG", 'C', 6}, {"HORAS", 'N', 5, 1}},
                        {{"BACH", "1", " FILO", "3.0"}});
         },
         "En la fila 1 de la tabla de intercambio C:\\QTEMP\\ASIGCURt.DBF, el campo ASIG vale \" FILO\": "
         "tiene 5 caracteres y Zelmor guarda como mucho 4"},
        {"damaged table", "nuevo", nullptr,
         [] { std::filesystem::resize_file(Maquina(Qtemp) / "ALUMNOST.DBF", 100); },
         "No se puede leer la tabla"},
        // Never taken as 0 or as false.
        {"an unreadable number", "nuevo", nullptr,
         [] {
             // The first row has a good number, so the message has to name the second. It also
             // quotes the value with its two leading blanks, as it stands in the file.
             EscribeDbf("C:\\QTEMP\\ASIGCURt.DBF",
                        {{"NIVEL", 'C', 5}, {"CURSO", 'C', 3}, {"ASIG", 'C', 4}, {"HORAS", 'N', 5, 1}},
                        {{"BACH", "1", "FIL", "3.5"}, {"BACH", "1", "LAT", "  abc"}});
         },
         "En la fila 2 de la tabla de intercambio C:\\QTEMP\\ASIGCURt.DBF, el campo HORAS vale \"  abc\": no "
         "es un n\xFAmero."},
        {"an unreadable logical", "nuevo", nullptr,
         [] {
             // The "?" of the first row is dBase's mark for a logical not filled in and is
             // accepted; the refusal falls on the "X" of the second.
             EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnos(50),
                        {{"1", "Vera, Ana", "D", "BACH", "1", "", "?"},
                         {"2", "Gil, Eva", "D", "BACH", "1", "", "X"}});
         },
         "En la fila 2 de la tabla de intercambio C:\\QTEMP\\ALUMNOST.DBF, el campo REPITE vale \"X\": no es "
         "un valor l\xF3gico (T, F, Y o N)."},
        {"a NUL inside a name", "nuevo", nullptr,
         [] {
             // The length 9 is given because a string built from the bare literal would end at the
             // NUL and hold just "Pe", leaving nothing to refuse.
             EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnos(50), {{"1", std::string("Pe\0a, Ana", 9)}});
         },
         "En la fila 1 de la tabla de intercambio C:\\QTEMP\\ALUMNOST.DBF, el campo NOMBRE vale \"Pe[NUL]a, "
         "Ana\": "
         "lleva un car\xE1"
         "cter nulo y se perder\xED"
         "a lo que le sigue."},
        {"a NUL inside a name of sixty characters", "nuevo", nullptr,
         [&] {
             // The field is 61 wide in this case and in the next, so the two differ in the length
             // of the name alone.
             EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnos(61), {{"1", nulo60}});
         },
         visto60.c_str()},
        {"a NUL inside a name of sixty-one characters", "nuevo", nullptr,
         [&] {
             EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnos(61), {{"1", nulo61}});
         },
         visto61.c_str()},
        {"a field with no text", "nuevo", nullptr,
         [] {
             // The row gives no value for ASIG3, so it is the field's type 'G' that stops the
             // import, and the message names a field and no row.
             EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnos(50, 'G', 10), {{"1", "Vera, Ana"}});
         },
         "El campo ASIG3 de la tabla de intercambio C:\\QTEMP\\ALUMNOST.DBF no se puede leer como texto."},
        {"a group number too long", "nuevo", nullptr,
         [] {
             // GRUPO is a number two wide. The 1 of the first row fits the single character kept
             // here and the 12 of the second does not, so the width of the field alone is no
             // refusal.
             EscribeDbf("C:\\QTEMP\\GRUPT.DBF",
                        {{"ABREV", 'C', 4},
                         {"TURNO", 'C', 1},
                         {"NIVEL", 'C', 5},
                         {"CURSO", 'C', 3},
                         {"GRUPO", 'N', 2}},
                        {{"1BDA", "D", "BACH", "1", "1"}, {"1BDL", "D", "BACH", "1", "12"}});
         },
         "En la fila 2 de la tabla de intercambio C:\\QTEMP\\GRUPT.DBF, el campo GRUPO vale \"12\": tiene 2 "
         "caracteres y Zelmor guarda como mucho 1; un c\xF3"
         "digo no se corta"},
        // A code page the program has no table for, and a mark that names none.
        {"a code page not read", "nuevo", nullptr,
         [] {
             // The empty braces are the list of deleted rows; the last argument is the code page
             // mark in the table's header, which the message must translate into page 866.
             EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
                        {{"JLP", "\x8F\xA0\xE2\xA8\xE1", "x"}}, {}, 0x65);
         },
         "La tabla de intercambio C:\\QTEMP\\PROFT.DBF est\xE1 escrita en la p\xE1gina de c\xF3"
         "digos 866, que Zelmor no sabe leer. Zelmor lee las p\xE1ginas de c\xF3"
         "digos 437, 850 y 1252 (Windows)."},
        {"an unknown code page mark", "nuevo", nullptr,
         [] {
             // The mark itself is what the message can show here, as it leads to no page number.
             EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
                        {{"JLP", "L\xA2pez", "x"}}, {}, 0xF0);
         },
         "La tabla de intercambio C:\\QTEMP\\PROFT.DBF lleva en su cabecera una marca de p\xE1gina de c\xF3"
         "digos (0xF0) que Zelmor no conoce."},
        // Code page 437's alpha, which Windows-1252 has not.
        {"a character Windows-1252 lacks", "nuevo", nullptr,
         [] {
             // With mark 0x01, byte 0xA0 is a lower-case a with an acute accent, which
             // Windows-1252 has, so the first row passes. Byte 0xE0 of the second has no
             // counterpart there: the message shows "?" in its place and gives its position, 1.
             EscribeDbf(
                 "C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnos(50),
                 {{"1", "\xA0lvarez, Ana", "D", "BACH", "1"}, {"2", "\xE0lvarez, Eva", "D", "BACH", "1"}}, {},
                 0x01);
         },
         "En la fila 2 de la tabla de intercambio C:\\QTEMP\\ALUMNOST.DBF, el campo NOMBRE vale \"?lvarez, "
         "Eva\": lleva un car\xE1"
         "cter (el n.\xBA 1) de la p\xE1gina de c\xF3"
         "digos 437 que Zelmor no puede guardar."},
        {"late failure into the open folder", "viejo", horasEnormes, nullptr, "no cabe en el campo HORAS"},
        // A folder made for the import goes with it.
        {"late failure into a new folder", "nuevo", horasEnormes, nullptr, "no cabe en el campo HORAS"},
    };
    // The order inside the loop matters: open folder first, then the data changes, the exchange,
    // the file changes, the answers, and last the import.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        // The folder open before: imported earlier, with its own rows.
        std::filesystem::remove_all(Maquina(Programa));
        // Everything under the program's folder was just removed, so a folder a failed import left
        // behind in one case cannot hide in the next.
        std::filesystem::create_directories(Maquina(viejo));
        CreaTablasNuevas(viejo);
        Anade(viejo, "alum", {{{"EXPED", "antiguo"}}});
        // The state is set by hand, in all three places an import would change, so that a refusal
        // which altered one of them is seen.
        Estado->ApuntaBaseDatos(viejo);
        Estado->CarpetaDatos = viejo + "\\";
        Estado->RutaDatos = viejo + "\\";

        TDatosIntercambio d = IntercambioAImportar();
        std::filesystem::remove_all(Maquina(Qtemp));
        // The folder has to exist before CambiaDatos runs, as several cases write a table into it
        // at that point.
        std::filesystem::create_directories(Maquina(Qtemp));
        // Before EscribeIntercambio: the erased tables are then not written over the ones the case
        // has just made.
        if (caso.CambiaDatos) caso.CambiaDatos(d);
        EscribeIntercambio(d, Qtemp);
        // After EscribeIntercambio: these cases replace or damage files that it has written.
        if (caso.CambiaFicheros) caso.CambiaFicheros();
        Dialogs.Then(IDOK, caso.Carpeta);
        // "viejo" is the one name of the table whose folder exists, so its case alone meets the
        // question and needs a second OK.
        if (AnsiString(caso.Carpeta) == "viejo") Dialogs.Then(IDOK);
        size_t antes = Dialogs.Asked().size();

        EXPECT_FALSE(Importa(PideNombreCarpeta()));

        std::vector<AnsiString> textos = Dialogs.Texts();
        // The name box must be followed by a message; without any new text, the last one would
        // belong to an earlier case and the check below would read the wrong message.
        ASSERT_GT(textos.size(), antes);
        EXPECT_NE(textos.back().find(caso.Mensaje), std::string::npos) << textos.back();
        EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
        EXPECT_EQ(Estado->CarpetaDatos, viejo + "\\");
        EXPECT_EQ(Estado->RutaDatos, viejo + "\\");
        EXPECT_EQ(CarpetaDeBase(NombreBaseDatos), viejo + "\\");
        // For the late failure into this same folder, this is the proof that the old tables came
        // back after the filling had begun.
        EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"), std::vector<std::string>{"antiguo"});
        std::vector<std::string> carpetas;
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Programa)))
            carpetas.push_back(e.path().filename());
        // The comparison is with the whole list, so a new folder that the import made and then
        // failed to fill would show up here, even if empty.
        EXPECT_EQ(carpetas, std::vector<std::string>{"viejo"});
        EXPECT_FALSE(std::filesystem::exists(Maquina(viejo) / "~importando"));
    }
}

TEST_F(Import, EveryKindOfExchangeFieldIsReadAsItsText) {
    TDatosIntercambio d = IntercambioMinimo();
    // The teachers' table is written further down with a memo field, so it is left out of the
    // usual exchange.
    d.erase("proft");
    Escribe(d);
    // Course years and group numbers as numbers, a level wider than ours.
    EscribeDbf("C:\\QTEMP\\CURSOSt.DBF",
               {{"ABREV", 'C', 3}, {"TURNO", 'C', 1}, {"NIVEL", 'C', 10}, {"CURSO", 'N', 2}},
               {{"4ES", "D", "ESO", "4"}, {"1BA", "D", "BACH", "1"}});
    // CURSO and GRUPO are numbers here and text in the program's tables: 4 and 1 must join the key
    // as "4" and "1", with no blanks or decimals.
    EscribeDbf(
        "C:\\QTEMP\\GRUPT.DBF",
        {{"ABREV", 'C', 4}, {"TURNO", 'C', 1}, {"NIVEL", 'C', 5}, {"CURSO", 'N', 1}, {"GRUPO", 'N', 1}},
        {{"4ESA", "D", "ESO", "4", "1"}});
    // File numbers as dates, option letters as logicals, names 60 wide (one
    // padded with NUL bytes, one of exactly our fifty characters), a
    // deleted row in between.
    std::vector<TCampoDbf> alumnos = CamposAlumnos(60, 'C', 10);
    // The indexes follow the order of CamposAlumnos: 0 is EXPED, 4 is CURSO and 5 is OPCION.
    alumnos[0] = {"EXPED", 'D', 8};
    alumnos[4] = {"CURSO", 'N', 3};
    alumnos[5] = {"OPCION", 'L', 1};
    std::string pena = "Pe\xF1"
                       "a Ortiz, Luc\xED"
                       "a";
    // Filled with NULs up to the field's 60 characters. At the end of a value they are padding and
    // are dropped, while a NUL with text after it is refused in the test above.
    pena.resize(60, '\0');
    // The last list holds the deleted rows counted from 0, so the 1 marks the second row. The
    // third row has an empty date, a false option and a blank logical, the empty form of each
    // kind.
    EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", alumnos,
               {{"20240131", pena, "D", "ESO", "4", "T", "T", "MAT", "", "LAT"},
                {"20240201", "Borrado", "D", "ESO", "4"},
                {"", NombreLargo, "D", "BACH", "1", "F", " ", "LAT"}},
               {1});
    // NOMBRE is a memo, whose text lives in a file beside the table; it must arrive like that of
    // any other field.
    CreaTablaLibre(Qtemp, "PROFT.DBF",
                   {{"ABREV", ftString, 4}, {"NOMBRE", ftMemo, 0}, {"DEPART", ftString, 40}},
                   {{{"ABREV", "MGR"},
                     {"NOMBRE", "Garc\xED"
                                "a Ruiz, Mar\xED"
                                "a"},
                     {"DEPART", "Matem\xE1ticas"}}});

    // ImportaEnCarpeta is called directly below, so the check of the exchange is made here; an
    // empty text means it has no objection.
    ASSERT_EQ(CompruebaIntercambio(Qtemp, TUsoIntercambio::Importar), "");
    ImportaEnCarpeta(Qtemp, Nuevo);

    std::vector<TFilaLeida> cursos = Filas(Nuevo, "cursos");
    ASSERT_EQ(cursos.size(), 2u);
    EXPECT_EQ(cursos[0]["TNC"], "DESO4");
    EXPECT_EQ(cursos[1]["TNC"], "DBACH1");
    EXPECT_EQ(Columna(Nuevo, "asigcur", "TNC"), std::vector<std::string>{"DESO4"});
    std::vector<TFilaLeida> grupos = Filas(Nuevo, "grupos");
    ASSERT_EQ(grupos.size(), 1u);
    EXPECT_EQ(grupos[0]["GRUPO"], "1");
    // DESO4 followed by the group's 1: the numeric fields came in without padding.
    EXPECT_EQ(grupos[0]["TNCG"], "DESO41");
    std::vector<TFilaLeida> alum = Filas(Nuevo, "alum");
    // Three rows were written and one of them is marked deleted, which is not imported.
    ASSERT_EQ(alum.size(), 2u);
    // A date becomes its eight digits, year first, as the table stores it.
    EXPECT_EQ(alum[0]["EXPED"], "20240131");
    EXPECT_EQ(alum[0]["NOMBRE"], "Pe\xF1"
                                 "a Ortiz, Luc\xED"
                                 "a");
    EXPECT_EQ(alum[0]["TNC"], "DESO4");
    // A logical read into a text field gives its letter, "T" or "F"; the same "T" read into REPITE
    // below becomes True.
    EXPECT_EQ(alum[0]["OPCION"], "T");
    EXPECT_EQ(alum[0]["REPITE"], "True");
    EXPECT_EQ(alum[0]["ASIG1"], "MAT");
    // The empty ASIG2 between them is kept empty: the subjects do not move up to close the gap.
    EXPECT_EQ(alum[0]["ASIG3"], "LAT");
    EXPECT_EQ(alum[1]["EXPED"], "");
    EXPECT_EQ(alum[1]["NOMBRE"], NombreLargo);
    EXPECT_EQ(alum[1]["TNC"], "DBACH1");
    EXPECT_EQ(alum[1]["OPCION"], "F");
    EXPECT_EQ(alum[1]["REPITE"], "False");
    EXPECT_EQ(Columna(Nuevo, "prof", "NOMBRE"), std::vector<std::string>{"Garc\xED"
                                                                         "a Ruiz, Mar\xED"
                                                                         "a"});
}

// The name of the new folder is asked until it can be made, a refused name
// offered again as it was typed; Cancel always answers "Nueva Carpeta", and
// never asks again.
TEST_F(Import, TheFolderNameIsAskedUntilItCanBeMade) {
    // "C:\", 250 characters and a backslash are 254 already. The default name adds 13 and its own
    // backslash, 268 in all against a limit of 259, so not even the offered name can be used.
    const AnsiString larga = "C:\\" + std::string(250, 'p') + "\\";
    struct {
        const char* Que;
        AnsiString Programa;
        // Answers for all the boxes in order, messages included: {IDOK, "a:b"} is a name typed,
        // and the {IDOK, {}} after it closes the message that refuses it.
        std::vector<std::pair<int, AnsiString>> Respuestas;
        AnsiString Nombre;
        // The messages expected, one for each refused name. The cleared name has none: it comes
        // back empty without being asked again. Cancel under the long folder also gives an empty
        // name, but after one message.
        int Rechazos;
        std::vector<AnsiString> Ofrecidos;  // the text each name box offered
    } casos[] = {
        {"refused names, then a good one",
         Programa,
         {{IDOK, "a:b"}, {IDOK, {}}, {IDOK, ".."}, {IDOK, {}}, {IDOK, "bueno"}},
         "bueno",
         2,
         {"Nueva Carpeta", "a:b", ".."}},
        {"a device name with an extension, mended",
         Programa,
         {{IDOK, "CON .txt"}, {IDOK, {}}, {IDOK, "CONTABLE.txt"}},
         "CONTABLE.txt",
         1,
         {"Nueva Carpeta", "CON .txt"}},
        {"Cancel", Programa, {{IDCANCEL, "lo que sea"}}, "Nueva Carpeta", 0, {"Nueva Carpeta"}},
        {"a refused name, then Cancel",
         Programa,
         {{IDOK, "a\\b"}, {IDOK, {}}, {IDCANCEL, ""}},
         "Nueva Carpeta",
         1,
         {"Nueva Carpeta", "a\\b"}},
        {"the name cleared", Programa, {{IDOK, ""}}, "", 0, {"Nueva Carpeta"}},
        {"Cancel where even the offered name is too long",
         larga,
         {{IDCANCEL, ""}, {IDOK, {}}},
         "",
         1,
         {"Nueva Carpeta"}},
    };
    // Each refusal's message takes its OK from the answers.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Que);
        // The requests of the earlier cases stay in the list, so counting starts from here.
        const size_t antes = Dialogs.Asked().size();
        for (const auto& [r, t] : caso.Respuestas) Dialogs.Then(r, t);
        EXPECT_EQ(PideNombreCarpetaValido(caso.Programa), caso.Nombre);
        // No answer may be left over: one that stayed would mean a box fewer than expected, and
        // would be taken by the next case.
        EXPECT_EQ(Dialogs.Pending(), 0u);
        std::vector<AnsiString> ofrecidos;
        int rechazos = 0;
        for (size_t i = antes; i < Dialogs.Asked().size(); ++i) {
            const TDialogRequest& r = Dialogs.Asked()[i];
            if (r.Kind == TDialogRequest::InputBox) {
                EXPECT_EQ(r.Caption, "Alojar los datos en carpeta ...");
                EXPECT_EQ(r.Text, "Nombre de la carpeta:");
                // What each box offers shows how the loop goes on: after a refusal it is the
                // refused name that comes back, not the default.
                ofrecidos.push_back(r.Default);
            } else {
                EXPECT_EQ(r.Caption, TituloAtencion);
                // Anything that is not a name box is counted as a refusal, and the caption check
                // before it catches a message of another kind.
                ++rechazos;
            }
        }
        EXPECT_EQ(rechazos, caso.Rechazos);
        EXPECT_EQ(ofrecidos, caso.Ofrecidos);
    }
}

namespace {

// Every line of a file.
std::vector<std::string> LineasDelFichero(const std::filesystem::path& Fichero) {
    // Lines come without their line ends and in the file's own bytes, so comparisons have to
    // convert the expected text to UTF-8. A file that cannot be opened gives an empty list, which
    // the callers' size checks catch.
    std::vector<std::string> v;
    std::ifstream f(Fichero);
    for (std::string l; std::getline(f, l);) v.push_back(l);
    return v;
}

// The students' exchange table with the management program's group and
// divisions too, as the export needs it.
std::vector<TCampoDbf> CamposAlumnosCompletos(int AnchoNombre) {
    // The group and the divisions go after the subjects, so a row written for the shorter list
    // keeps its meaning in this one.
    std::vector<TCampoDbf> c = CamposAlumnos(AnchoNombre);
    c.push_back({"GRUPO", 'C', 2});
    static const std::vector<AnsiString> div = Numerados("DIV", 20);
    for (const auto& d : div) c.push_back({d.c_str(), 'C', 1});
    return c;
}

}  // namespace

// Names wider than ours are cut, as the exchange's rules say, and the user
// learns which, with the whole texts; the export leaves them whole in the
// exchange unless the user changed them here.
TEST_F(Import, NamesWiderThanOursAreCutListedAndLeftWholeByTheExport) {
    Escribe(IntercambioAImportar());
    // Fifty characters and the seven of " Teresa": just the added part is lost when the name is
    // cut to our width.
    const std::string largo = std::string(NombreLargo) + " Teresa";  // 57 characters
    const std::string departamento = "Departamento de Lenguas Cl\xE1sicas, Griego y Lat\xEDn";
    // A deleted row is not read, however wide; a name of exactly our width is whole.
    EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnosCompletos(60),
               {{"500", largo + " y otra", "D", "BACH", "1"},
                {"501", largo, "D", "BACH", "1", "H", "T", "FIL"},
                {"502", NombreLargo, "D", "BACH", "1", "C", "F", "LAT"}},
               {0});
    EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 60}},
               {{"JLP", "L\xF3pez, Jos\xE9", departamento}});

    ASSERT_TRUE(Importa("nuevo"));

    // The list follows the order in which the tables are filled, teachers before students here,
    // and not the order in which the test wrote them.
    const std::vector<TTextoCortado>& cortados = Resultado.Importacion.Cortados;
    ASSERT_EQ(cortados.size(), 2u);
    EXPECT_EQ(cortados[0].Fichero, "PROFT.DBF");
    EXPECT_EQ(cortados[0].Fila, 1u);
    EXPECT_EQ(cortados[0].Campo, "DEPART");
    EXPECT_EQ(cortados[0].Texto, departamento);
    EXPECT_EQ(cortados[1].Fichero, "ALUMNOST.DBF");
    // Row 2, though it is the first student imported: rows are numbered as they stand in the
    // exchange file, deleted ones included, so the user can find them there.
    EXPECT_EQ(cortados[1].Fila, 2u);
    EXPECT_EQ(cortados[1].Campo, "NOMBRE");
    EXPECT_EQ(cortados[1].Ancho, 50);
    EXPECT_EQ(cortados[1].Texto, largo);
    const AnsiString fichero = AnsiString(Nuevo) + "\\" + FicheroCortados;
    // The text is shared by the message and the file. The width in brackets is that of our field,
    // 40 or 50, not that of the exchange.
    const AnsiString lineas = "PROFT.DBF, fila 1, DEPART (40 caracteres): \"" + departamento +
                              "\"\nALUMNOST.DBF, fila 2, NOMBRE (50 caracteres): \"" + largo + "\"";
    EXPECT_EQ(Dialogs.Texts().back(),
              "Proceso terminado\n\nEstos 2 nombres de la carpeta de intercambio eran "
              "m\xE1s largos que sus campos y se han guardado cortados (tabla, fila, "
              "campo y texto completo):\n" +
                  lineas + "\nLa lista completa est\xE1 en el fichero " + fichero + ".");
    EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
    ASSERT_EQ(LineasDelFichero(Maquina(fichero)).size(), 3u);
    EXPECT_EQ(LineasDelFichero(Maquina(fichero))[2], ToUtf8(lineas.substr(lineas.find('\n') + 1)));

    EXPECT_EQ(Columna(Nuevo, "alum", "NOMBRE"), (std::vector<std::string>{largo.substr(0, 50), NombreLargo}));
    // The department has 48 characters and is kept up to the fortieth, which ends at "Griego".
    EXPECT_EQ(Columna(Nuevo, "prof", "DEPART"), std::vector<std::string>{departamento.substr(0, 40)});

    // The export: the name the user changed goes out, the cut ones stay whole.
    TTempTable alum = OpenTempTable(Nuevo, "alum");
    // The last row is the second student, whose name was not cut, so the change made here must
    // reach the exchange while the first student's cut name must not.
    alum->Last();
    alum->Edit();
    alum->FieldByName("NOMBRE")->SetAsString("Ib\xE1\xF1"
                                             "ez, Luc\xED"
                                             "a");
    alum->Post();
    // Closes the table before the export opens it, so that the row just posted is not held by this
    // test.
    alum.reset();
    ASSERT_TRUE(ExportaDatos(NombreBaseDatos, Qtemp).Exportado());
    // The first name keeps its 57 characters although our table holds 50: the export sees that the
    // short one is merely its cut form and leaves it alone.
    EXPECT_EQ(Columna(Qtemp, "alumnost", "NOMBRE"), (std::vector<std::string>{largo, "Ib\xE1\xF1"
                                                                                     "ez, Luc\xED"
                                                                                     "a"}));
    EXPECT_EQ(Columna(Qtemp, "proft", "DEPART"), std::vector<std::string>{departamento});

    // An import with nothing to cut leaves no list behind.
    Escribe(IntercambioAImportar());
    // Just the question about the existing folder is asked, as the name is passed straight to
    // Importa without a name box.
    Dialogs.Then(IDOK);
    ASSERT_TRUE(Importa("nuevo"));
    EXPECT_EQ(Dialogs.Texts().back(), "Proceso terminado");
    // The list of the first import was in this same folder, so its absence shows that a clean
    // import removes an old one too.
    EXPECT_FALSE(std::filesystem::exists(Maquina(fichero)));
}

// File numbers (EXPED) that more than one student carries, a blank one
// among them: every student is imported, and the user learns, after the
// names that were cut, which numbers repeat, on which rows and whose they
// are, in the message and in a file of the data folder. An import without
// them leaves no list behind.
TEST_F(Import, FileNumbersThatMoreThanOneStudentCarriesAreListed) {
    // Writes the complete exchange, so that replacing the students' table below leaves the other
    // tables usual and valid.
    Escribe(IntercambioAImportar());
    EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", CamposAlumnosCompletos(60),
               {{"501", "Gil, Ana", "D", "BACH", "1"},
                {"777", "Ruiz, Eva", "D", "BACH", "1"},
                {"501",
                 "Gil, Ana Mar\xED"
                 "a",
                 "D", "BACH", "1"},
                {"", "Sin expediente", "D", "BACH", "1"},
                {"777", "Ruiz, Eva", "N", "BACH", "1"},
                {"", std::string(NombreLargo) + " Teresa", "D", "BACH", "1"},
                {"900", "Vera, Luis", "D", "BACH", "1"},
                {"777", "Soto, Irene", "D", "BACH", "1"}});

    ASSERT_TRUE(Importa("nuevo"));

    // Sharing a number does not leave a student out: all eight rows are imported, and what the
    // message announces concerns the export.
    EXPECT_EQ(Cuenta(Nuevo, "alum"), 8);
    // The three are "501" on rows 1 and 3, "777" on rows 2, 5 and 8, and the blank one on rows 4
    // and 6. "900" has one student and is not listed.
    ASSERT_EQ(Resultado.Importacion.Repetidos.size(), 3u);
    // The numbers are listed by their first appearance, so 777 is second, and its rows are counted
    // from 1.
    EXPECT_EQ(Resultado.Importacion.Repetidos[1].Filas, (std::vector<uint32_t>{2, 5, 8}));
    const AnsiString fichero = AnsiString(Nuevo) + "\\" + FicheroRepetidos;
    const AnsiString lista =
        "En la carpeta de intercambio, estos 3 expedientes (EXPED) los llevan varios alumnos cada uno: se "
        "han "
        "importado todos, pero la exportaci\xF3n no escribir\xE1 los datos de ninguno de esos alumnos "
        "mientras "
        "su expediente no sea solo suyo (tabla, expediente, filas y nombres):\n"
        "ALUMNOST.DBF, expediente \"501\": fila 1 (Gil, Ana), fila 3 (Gil, Ana Mar\xED"
        "a)\n"
        "ALUMNOST.DBF, expediente \"777\": fila 2 (Ruiz, Eva), fila 5 (Ruiz, Eva), fila 8 (Soto, Irene)\n"
        "ALUMNOST.DBF, expediente en blanco: fila 4 (Sin expediente), fila 6 (" +
        AnsiString(NombreLargo) + ")";
    const AnsiString texto = Dialogs.Texts().back();
    EXPECT_EQ(texto.rfind("Proceso terminado\n\nUn nombre de la carpeta de intercambio era m\xE1s largo", 0),
              0u)
        << texto;
    // The two line breaks in front check that this list stands apart, after the one of cut names,
    // which the check above finds at the start.
    EXPECT_NE(texto.find("\n\n" + lista + "\nLa lista completa est\xE1 en el fichero " + fichero + "."),
              std::string::npos)
        << texto;
    EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
    std::string enFichero;
    // The lines are joined again without a final break, so that the file can be compared as a
    // whole: an extra line, or one missing, would fail the test.
    for (const std::string& l : LineasDelFichero(Maquina(fichero)))
        enFichero += (enFichero.empty() ? "" : "\n") + l;
    EXPECT_EQ(enFichero, ToUtf8(lista));

    Escribe(IntercambioAImportar());
    Dialogs.Then(IDOK);
    ASSERT_TRUE(Importa("nuevo"));
    EXPECT_EQ(Dialogs.Texts().back(), "Proceso terminado");
    EXPECT_FALSE(std::filesystem::exists(Maquina(fichero)));
}

// Repeated file numbers with nothing else to tell are a warning all the
// same: the user must see that the export leaves those students out.
TEST_F(Import, RepeatedFileNumbersAloneAreToldAsAWarning) {
    TDatosIntercambio d = IntercambioAImportar();
    // The third student takes the number of the first; nothing else in the exchange gives cause
    // for a warning.
    d["alumnost"][2]["EXPED"] = "501";
    Escribe(d);

    ASSERT_TRUE(Importa("nuevo"));

    EXPECT_TRUE(Resultado.Importacion.Cortados.empty());
    ASSERT_EQ(Resultado.Importacion.Repetidos.size(), 1u);
    const AnsiString texto = Dialogs.Texts().back();
    // With a single repeated number the sentence changes to the singular, which the list of three
    // above does not reach.
    EXPECT_EQ(
        texto.rfind("Proceso terminado\n\nEn la carpeta de intercambio, un expediente (EXPED) lo llevan "
                    "varios alumnos",
                    0),
        0u)
        << texto;
    // The warning box, not the plain message of an import with nothing to tell.
    EXPECT_EQ(Dialogs.Asked().back().Kind, TDialogRequest::MessageBox);
    EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
}

// At a school's size: the message shows the first twenty names cut and
// sends the user to the file for the rest.
TEST_F(Import, ASchoolOfThousandsWithLongNamesImportsAndListsEveryCut) {
    // One name in forty is made long, at indexes 0, 40 and so on to 2600: 66 names, well above the
    // twenty the message shows.
    constexpr int Alumnos = 2640;
    TDatosIntercambio d = GeneraEscuela(SemillaEjemplo, Alumnos).Intercambio;
    // The students are taken out of the data and erased there, so that Escribe does not write them
    // at their usual widths; they are written below in a wider table.
    std::vector<TFilaIntercambio> alumnos = std::move(d["alumnost"]);
    d.erase("alumnost");
    Escribe(d);
    std::vector<std::string> largos;
    for (size_t i = 0; i < alumnos.size(); i += 40) {
        std::string n =
            alumnos[i]["NOMBRE"].AsString() + ", de la Sant\xEDsima Trinidad y de Todos los Santos";
        alumnos[i]["NOMBRE"] = n;
        largos.push_back(n);
    }
    // The table's own fields with one change, NOMBRE at 100 characters, so that the long names
    // reach the file whole and the cut is made by the import. A logical is given width 0, as its
    // type sets its size.
    TCampos campos;
    for (const auto& c : TablaIntercambio("alumnost").Campos)
        campos.emplace_back(c.Nombre.c_str(), c.Clase == TClaseIntercambio::Logico ? ftBoolean : ftString,
                            c.Clase == TClaseIntercambio::Logico ? 0
                            : c.Nombre == "NOMBRE"               ? 100
                                                                 : c.Ancho);
    CreaTablaLibre(Qtemp, "ALUMNOST.DBF", campos, alumnos);

    ASSERT_TRUE(Importa("escuela"));

    const AnsiString fichero = AnsiString(Programa) + "escuela\\" + FicheroCortados;
    ASSERT_EQ(Resultado.Importacion.Cortados.size(), largos.size());
    EXPECT_EQ(Resultado.Importacion.Cortados.back().Texto, largos.back());
    // Integer division finds the last long name: 2639 / 40 is 65, times 40 is 2600, and rows count
    // from 1, so 2601.
    EXPECT_EQ(Resultado.Importacion.Cortados.back().Fila, uint32_t((Alumnos - 1) / 40 * 40 + 1));
    EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), Alumnos);
    const AnsiString texto = Dialogs.Texts().back();
    // Two breaks after "Proceso terminado", one before each of the twenty names, and one each
    // before the count of the rest and the line that gives the file.
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 2 + 20 + 2);
    // With 66 names and twenty shown, the message must say that 46 more follow.
    EXPECT_NE(texto.find("\n... y " + std::to_string(largos.size() - 20) +
                         " m\xE1s.\nLa lista completa est\xE1 en el "
                         "fichero " +
                         fichero + "."),
              std::string::npos)
        << texto;
    const std::vector<std::string> lineas = LineasDelFichero(Maquina(fichero));
    // One line more than the names, for the heading; the file has all of them, with no limit of
    // twenty.
    ASSERT_EQ(lineas.size(), largos.size() + 1);
    EXPECT_NE(lineas.back().find(ToUtf8(largos.back())), std::string::npos);
}

namespace {

// An exchange folder as another dBase writer makes it: a dBase III file of
// its own widths, group numbers as numbers, names wider than ours, a
// repeater flag left unknown ('?').
const char* const IntercambioDeOtroPrograma = R"(
import dbf, os, sys
d = sys.argv[1]
def tabla(nombre, campos, filas):
    t = dbf.Table(os.path.join(d, nombre), campos, codepage='cp1252', dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for f in filas:
        t.append(f)
    t.close()
tabla('AsigNomt.DBF', 'NOMBRE C(60); COD C(4); CODLARGO C(8)',
      [('Filosof\u00eda', 'FIL', 'FILOSOF'),
       ('Lat\u00edn y Cultura Cl\u00e1sica del Mundo Grecolatino', 'LAT', 'LATIN')])
tabla('CURSOSt.DBF', 'ABREV C(3); TURNO C(1); NIVEL C(5); CURSO C(3)', [('1BD', 'D', 'BACH', '1')])
tabla('ASIGCURt.DBF', 'NIVEL C(5); CURSO C(3); ASIG C(4); HORAS N(4,1)',
      [('BACH', '1', 'FIL', 3), ('BACH', '1', 'LAT', 4.5)])
tabla('GRUPT.DBF', 'ABREV C(4); TURNO C(1); NIVEL C(5); CURSO C(3); GRUPO N(1,0)',
      [('1BD1', 'D', 'BACH', '1', 1), ('1BD2', 'D', 'BACH', '1', 2)])
tabla('PROFT.DBF', 'ABREV C(4); NOMBRE C(60); DEPART C(40)',
      [('JLP', 'L\u00f3pez Pe\u00f1a, Jos\u00e9', 'Cl\u00e1sicas')])
asig = '; '.join('ASIG%d C(4); DIV%d C(1)' % (i, i) for i in range(1, 21))
tabla('ALUMNOST.DBF', 'EXPED C(20); NOMBRE C(80); TURNO C(1); NIVEL C(5); CURSO C(3); GRUPO N(2,0); '
      'OPCION C(1); REPITE L; ' + asig,
      [{'exped': '501', 'nombre': 'Fern\u00e1ndez de C\u00f3rdoba y Ponce de Le\u00f3n, Mar\u00eda Isabel Teresa',
        'turno': 'D', 'nivel': 'BACH', 'curso': '1', 'grupo': 12, 'opcion': 'H', 'repite': True,
        'asig1': 'FIL', 'div1': '2', 'asig2': 'LAT'},
       {'exped': '502', 'nombre': 'Ruiz, \u00c1lvaro', 'turno': 'D', 'nivel': 'BACH', 'curso': '1', 'grupo': 1,
        'asig1': 'LAT'}])
)";

}  // namespace

TEST_F(Import, AnExchangeWrittenByAnotherDbaseWriterImportsWithItsCutNamesShown) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    std::filesystem::remove_all(Maquina(Qtemp));
    // The script opens its tables for writing inside this folder and does not make it, so it has
    // to exist before the command runs.
    std::filesystem::create_directories(Maquina(Qtemp));
    const std::filesystem::path guion = Root / "intercambio.py";
    // The temporary stream is closed at the end of the statement, so Python finds the whole
    // script.
    std::ofstream(guion) << IntercambioDeOtroPrograma;
    std::string salida;
    // The output is gathered in salida. A script that fails would leave the folder half written,
    // and the import's checks below would then mean nothing.
    ASSERT_EQ(RunCommand(python + " '" + guion.string() + "' '" + Maquina(Qtemp).string() + "'", salida), 0);

    ASSERT_TRUE(Importa("otro")) << Dialogs.Texts().back();

    const char* const largo = "Fern\xE1ndez de C\xF3rdoba y Ponce de Le\xF3n, Mar\xED"
                              "a Isabel Teresa";
    const AnsiString texto = Dialogs.Texts().back();
    // Two names are wider than ours: the subject of 45 characters against 40, and the student's of
    // 57 against 50. The teacher's field is wide as well, but its value fits.
    EXPECT_EQ(texto.rfind("Proceso terminado\n\nEstos 2 nombres", 0), 0u) << texto;
    EXPECT_NE(
        texto.find("AsigNomt.DBF, fila 2, NOMBRE (40 caracteres): \"Lat\xEDn y Cultura Cl\xE1sica del Mundo "
                   "Grecolatino\""),
        std::string::npos)
        << texto;
    EXPECT_NE(texto.find("ALUMNOST.DBF, fila 1, NOMBRE (50 caracteres): \"" + std::string(largo) + "\""),
              std::string::npos)
        << texto;
    std::vector<TFilaLeida> alum = Filas(NombreBaseDatos, "alum");
    ASSERT_EQ(alum.size(), 2u);
    EXPECT_EQ(alum[0]["NOMBRE"], std::string(largo).substr(0, 50));
    // The exchange had group 12, two digits where ours holds one. It is no refusal in the
    // students' table, as that field is not taken over, unlike GRUPO of the groups' table.
    EXPECT_EQ(alum[0]["GRUPO"], "");
    EXPECT_EQ(alum[0]["REPITE"], "True");
    EXPECT_EQ(alum[0]["ASIG2"], "LAT");
    // The script gives this student no REPITE, and a logical left unknown comes in as False.
    EXPECT_EQ(alum[1]["REPITE"], "False");
    // The numeric groups 1 and 2 become the last character of each key.
    EXPECT_EQ(Columna(NombreBaseDatos, "grupos", "TNCG"), (std::vector<std::string>{"DBACH11", "DBACH12"}));
    EXPECT_EQ(Columna(NombreBaseDatos, "asigcur", "HORAS"), (std::vector<std::string>{"3", "4,5"}));
}

namespace {

// An exchange folder in code page 850, as a DOS management program leaves
// it, written by python3-dbf (which converts the texts to the code page and
// marks the tables 0x02) and by Perl XBase (which writes the bytes as given
// and marks the tables as told). The subject names' table is in code page
// 437 (python3-dbf) or unmarked Windows-1252 (XBase).
const char* const Intercambio850Python = R"(
import dbf, os, sys
d = sys.argv[1]
def tabla(nombre, campos, filas, codepage='cp850'):
    t = dbf.Table(os.path.join(d, nombre), campos, codepage=codepage, dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for f in filas:
        t.append(f)
    t.close()
tabla('AsigNomt.DBF', 'NOMBRE C(40); COD C(4); CODLARGO C(8)',
      [('Educaci\u00f3n F\u00edsica', 'EF', 'EDFISICA'), ('Lat\u00edn', 'LAT', 'LATIN')], 'cp437')
tabla('CURSOSt.DBF', 'ABREV C(3); TURNO C(1); NIVEL C(5); CURSO C(3)', [('1BD', 'D', 'BACH', '1')])
tabla('ASIGCURt.DBF', 'NIVEL C(5); CURSO C(3); ASIG C(4); HORAS N(4,1)', [('BACH', '1', 'LAT', 4)])
tabla('PROFT.DBF', 'ABREV C(4); NOMBRE C(40); DEPART C(40)',
      [('JNP', 'N\u00fa\u00f1ez Pe\u00f1a, Jes\u00fas', 'Educaci\u00f3n F\u00edsica')])
asig = '; '.join('ASIG%d C(4); DIV%d C(1)' % (i, i) for i in range(1, 21))
tabla('ALUMNOST.DBF', 'EXPED C(20); NOMBRE C(50); TURNO C(1); NIVEL C(5); CURSO C(3); GRUPO C(2); '
      'OPCION C(1); REPITE L; ' + asig,
      [{'exped': '501', 'nombre': 'G\u00f3mez S\u00e1ez, \u00c1ngel', 'turno': 'D', 'nivel': 'BACH',
        'curso': '1', 'repite': False, 'asig1': 'LAT'},
       {'exped': '502', 'nombre': 'Ord\u00f3\u00f1ez M\u00fcller, \u00cd\u00f1igo', 'turno': 'D',
        'nivel': 'BACH', 'curso': '1', 'repite': True, 'asig1': 'EF'}])
)";

// The bytes are written as they must stand in the file: 0xA2, 0xB5 and 0xD6 are accented letters
// of page 850, while the subjects' table, given mark 0, has Windows-1252 bytes. XBase is given the
// name without its extension and makes a .dbf file, which is then renamed to the capitals the
// exchange uses.
const char* const Intercambio850Perl = R"(use XBase;
my $d = $ARGV[0];
sub tabla {
    my ($nombre, $pagina, $campos, @filas) = @_;
    my (@n, @t, @l, @dec);
    for my $c (@$campos) { push @n, $c->[0]; push @t, $c->[1]; push @l, $c->[2]; push @dec, $c->[3] // 0; }
    (my $base = $nombre) =~ s/\.DBF$//;
    my $t = XBase->create('name' => "$d/$base", 'field_names' => \@n, 'field_types' => \@t,
                          'field_lengths' => \@l, 'field_decimals' => \@dec, 'codepage' => $pagina)
        or die XBase->errstr;
    for my $f (@filas) { $t->set_record($t->last_record + 1, @$f) or die $t->errstr; }
    $t->close or die $t->errstr;
    rename "$d/$base.dbf", "$d/$nombre" or die "$!";
}
tabla('AsigNomt.DBF', 0, [['NOMBRE', 'C', 40], ['COD', 'C', 4], ['CODLARGO', 'C', 8]],
      ["Educaci\xF3n F\xEDsica", 'EF', 'EDFISICA'], ["Lat\xEDn", 'LAT', 'LATIN']);
tabla('CURSOSt.DBF', 2, [['ABREV', 'C', 3], ['TURNO', 'C', 1], ['NIVEL', 'C', 5], ['CURSO', 'C', 3]],
      ['1BD', 'D', 'BACH', '1']);
tabla('ASIGCURt.DBF', 2, [['NIVEL', 'C', 5], ['CURSO', 'C', 3], ['ASIG', 'C', 4], ['HORAS', 'N', 4, 1]],
      ['BACH', '1', 'LAT', 4]);
tabla('PROFT.DBF', 2, [['ABREV', 'C', 4], ['NOMBRE', 'C', 40], ['DEPART', 'C', 40]],
      ['JNP', "N\xA3\xA4" . "ez Pe\xA4" . "a, Jes\xA3s", "Educaci\xA2n F\xA1sica"]);
my @campos = (['EXPED', 'C', 20], ['NOMBRE', 'C', 50], ['TURNO', 'C', 1], ['NIVEL', 'C', 5],
              ['CURSO', 'C', 3], ['GRUPO', 'C', 2], ['OPCION', 'C', 1], ['REPITE', 'L', 1]);
for my $i (1 .. 20) { push @campos, ["ASIG$i", 'C', 4], ["DIV$i", 'C', 1]; }
tabla('ALUMNOST.DBF', 2, \@campos,
      ['501', "G\xA2mez S\xA0" . "ez, \xB5ngel", 'D', 'BACH', '1', '', '', 0, 'LAT'],
      ['502', "Ord\xA2\xA4" . "ez M\x81ller, \xD6\xA4igo", 'D', 'BACH', '1', '', '', 1, 'EF']);
)";

}  // namespace

// The names come in with their accents, from whichever writer; the tables'
// marks are what the writers made them.
TEST_F(Import, AnExchangeInCodePage850ImportsWithItsAccentsRight) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    ZELMOR_NEED_TOOL(PerlHasXBase(), "the Perl XBase module");
    const std::filesystem::path guion = Root / "intercambio850.py";
    std::ofstream(guion) << Intercambio850Python;
    // The Python script goes by its file and the Perl one as an argument of -e, so ShellWord must
    // quote its many lines, quotes and dollar signs into one word. Both take the exchange folder
    // as their first argument.
    const std::string escritores[][2] = {
        {"python3-dbf", python + " " + ShellWord(guion.string())},
        {"perl-xbase", "perl -e " + ShellWord(Intercambio850Perl)},
    };
    for (const auto& [escritor, orden] : escritores) {
        SCOPED_TRACE(escritor);
        // Emptied between the writers, so that a table the second one failed to write could not be
        // covered by the first one's.
        std::filesystem::remove_all(Maquina(Qtemp));
        std::filesystem::create_directories(Maquina(Qtemp));
        std::string salida;
        ASSERT_EQ(RunCommand(orden + " " + ShellWord(Maquina(Qtemp).string()), salida), 0) << salida;
        // Makes sure that the case tests what it should: 0x02 is the mark of page 850, and without
        // it the bytes would be read by another rule.
        EXPECT_EQ(MarcaIdioma(Maquina(Qtemp) / "ALUMNOST.DBF"), 0x02);

        // The folder takes the writer's name, so each import goes into a new one and no question
        // needs an answer.
        ASSERT_TRUE(Importa(escritor)) << Dialogs.Texts().back();
        // The exact text also shows that no name was cut: the texts are measured as characters
        // that fit our fields.
        EXPECT_EQ(Dialogs.Texts().back(), "Proceso terminado");

        // Both writers must end in the same Windows-1252 bytes, though one converted the texts
        // itself and the other was handed raw bytes of page 850.
        EXPECT_EQ(Columna(NombreBaseDatos, "alum", "NOMBRE"),
                  (std::vector<std::string>{"G\xF3mez S\xE1"
                                            "ez, \xC1ngel",
                                            "Ord\xF3\xF1"
                                            "ez M\xFCller, \xCD\xF1igo"}));
        EXPECT_EQ(Columna(NombreBaseDatos, "alum", "REPITE"), (std::vector<std::string>{"False", "True"}));
        EXPECT_EQ(Columna(NombreBaseDatos, "prof", "NOMBRE"), std::vector<std::string>{"N\xFA\xF1"
                                                                                       "ez Pe\xF1"
                                                                                       "a, Jes\xFAs"});
        EXPECT_EQ(Columna(NombreBaseDatos, "prof", "DEPART"),
                  std::vector<std::string>{"Educaci\xF3n F\xEDsica"});
        // This table is in another page than the rest, 437 from one writer and unmarked from the
        // other. Equal names from both show that the page is settled table by table, and that an
        // unmarked one is read as Windows-1252.
        EXPECT_EQ(Columna(NombreBaseDatos, "nomasg", "NOMBRE"),
                  (std::vector<std::string>{"Educaci\xF3n F\xEDsica", "Lat\xEDn"}));
        EXPECT_EQ(Columna(NombreBaseDatos, "asigcur", "HORAS"), std::vector<std::string>{"4"});
    }
}
