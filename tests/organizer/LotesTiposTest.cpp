// Every routine of the types engine and the placing that writes more than
// one row is one batch. Another dBase program (python3-dbf, Perl XBase)
// changes a row the routine will compare, in the tick of our last look (the
// file keeps its time and size, so the view the routine reads still shows
// the row as it was): a row the routine reaches after it has changed rows
// of its other tables, or other rows of the same one. The routine is
// refused, saying that none of its changes was kept; every table it writes
// is byte for byte as it was (the changed one as the other program left
// it), nothing half renumbered, merged, counted or prepared; and done again
// it goes through whole, the other program's value kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "organizer/Colocar.h"
#include "organizer/MotorTipos.h"
#include "organizer/OrgTablas.h"
#include "organizer/TablasTipos.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "tests/db/Outcome.h"
#include "tests/organizer/OtroEscritor.h"
#include "tests/organizer/TiposEscuela.h"
#include "tests/organizer/TiposFilasPrueba.h"
#include "tests/support/OutsideTools.h"

using namespace otro_escritor;
using namespace tipos_prueba;

namespace {

// The program's clock stands still: the tick of our last look never ends,
// and no look of a reader reads the rows from the file again.
class LotesTipos : public TiposEscuela {
protected:
    TManualClock Reloj{0, 1000};
    TClockScope RelojEnVigor{Reloj};

    std::string Dbf(const char* Tabla) { return TDbfTable::Find((Carpeta() / Tabla).string()); }

    // The course's subtypes counted anew.
    static void Recuenta(TMotorTipos& M) {
        M.RecuentaTipos([] { return TBorrarTipos::Borrar; });
    }
};

// Which record of a table (from 1) the other program changes.
using TEligeRegistro = std::function<uint32_t(TDbfTable&)>;

TEligeRegistro Donde(const char* Campo, const char* Valor) {
    return [=](TDbfTable& T) { return RegistroCon(T, Campo, Valor); };
}

struct TCasoLote {
    const char* Nombre;
    std::function<void(TMotorTipos&)> Prepara;
    // The other program's change: table, record, "FIELD=value".
    const char* Tabla;
    TEligeRegistro Registro;
    const char* Cambio;
    std::function<void(TMotorTipos&)> Hace;
    std::vector<const char*> Escritas;
    // What the routine done again left.
    std::function<void(TMotorTipos&)> Comprueba;
};

}  // namespace

TEST_F(LotesTipos, ARoutineRefusedForAnotherProgramsChangeWritesNothingAndGoesThroughAgain) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    const std::vector<const char*> relleno = {"tipos", "tipgrup", "tipos2", "tipgrup2", "conex", "asigcur"};
    const std::vector<const char*> trabajo = {"tipos2", "tipgrup2", "conex", "asigcur"};
    auto renumerados = [this](TMotorTipos&) {
        std::vector<int> n;
        AnsiString opciones;
        for (const auto& s : Subtipos("tipos")) {
            n.push_back(s.N);
            opciones += s.OPCION;
        }
        EXPECT_EQ(n, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(opciones, "Z");
    };
    auto nalum = [this](const char* Tabla) {
        int n = 0;
        for (const auto& s : Subtipos(Tabla)) n += s.NALUM;
        return n;
    };
    auto asignatura = [](const char* Asig) {
        for (const auto& a : LeeAsigCur(*OpenTempTable(Base, "asigcur")))
            if (a.ASIG == Asig) return a;
        ADD_FAILURE() << Asig;
        return TFilaAsignatura{};
    };
    int movido = 0;
    const std::vector<TCasoLote> casos = {
        {"the opening, at a stored subtype it renumbers last", [](TMotorTipos&) {}, "tipos", Donde("N", "2"),
         "OPCION=Z", [](TMotorTipos& M) { M.Abre(); }, relleno, renumerados},
        {"the opening, at a count of the course", [](TMotorTipos&) {}, "asigcur", Donde("ASIG", "ETI"),
         "NDIV=7", [](TMotorTipos& M) { M.Abre(); }, relleno,
         [&](TMotorTipos&) {
             EXPECT_EQ(asignatura("ETI").CONTADOR, 0);
             EXPECT_FALSE(asignatura("ETI").CONTADORVacio);
             EXPECT_EQ(Subtipos("tipos")[2].N, 3);
         }},
        {"the copy of the working tables",
         [](TMotorTipos&) {},
         "tipos",
         Donde("N", "2"),
         "OPCION=Z",
         [](TMotorTipos& M) { M.CopiaTablasTrabajo(); },
         {"tipos", "tipgrup", "tipos2", "tipgrup2", "conex"},
         renumerados},
        // The merge writes tipos first, then deletes the course's stored
        // row of tipgrup, which the working copy no longer holds.
        {"the merge, at a stored row it deletes",
         [this](TMotorTipos& M) {
             AnadeSubtipos("tipos", {Sub(7, 2, "A", false, {"LEN", "FRA"})});
             AnadeTiposEnGrupo("tipgrup", {Fila(8, 3, "A", "A", false, {{"LEN"}, {"FRA", "1", "a"}})});
             M.Abre();
             Recuenta(M);
         },
         "tipgrup",
         Donde("TNC", "DESO4"),
         "OPCION=Z",
         [](TMotorTipos& M) { EXPECT_TRUE(M.MezclaTrabajo()); },
         {"tipos", "tipgrup", "tipos2", "tipgrup2"},
         [&](TMotorTipos& M) {
             EXPECT_TRUE(M.Cerrado());
             for (const auto& f : TiposEnGrupo("tipgrup")) EXPECT_NE(f.TNC, "DESO4");
             EXPECT_EQ(nalum("tipos"), nalum("tipos2") + 4 + 13);
         }},
        // Counted again on top: every subtype of tipos2 changes, the last
        // one last.
        {"a count",
         [](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
         },
         "tipos2", UltimoRegistro, "OPCION=Z",
         [](TMotorTipos& M) { M.RecuentaTipos([] { return TBorrarTipos::Conservar; }); }, trabajo,
         [&](TMotorTipos&) { EXPECT_EQ(nalum("tipos2"), 30); }},
        // A student of a subtype into the row of group A one of its
        // students went to before: the subtype loses one in tipos2, then the
        // row gains one in tipgrup2.
        {"a move",
         [&](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
             for (const auto& s : Subtipos("tipos2"))
                 if (s.NALUM >= 2) {
                     movido = s.N;
                     break;
                 }
             ASSERT_TRUE(M.TrasladaSubtipoAGrupo(movido, 1, "A"));
             ASSERT_EQ(Cuenta("tipgrup2"), 1);
         },
         "tipgrup2", UltimoRegistro, "DIV1=9",
         [&](TMotorTipos& M) { EXPECT_TRUE(M.TrasladaSubtipoAGrupo(movido, 1, "A")); }, trabajo,
         [&](TMotorTipos&) {
             EXPECT_EQ(TiposEnGrupo("tipgrup2").back().NALUM, 2);
             EXPECT_EQ(TiposEnGrupo("tipgrup2").back().DIV[0], "9");
             EXPECT_EQ(AlumnosEnTrabajo(), 15);
         }},
        // A subtype put into tipos2 by hand: the counts of its subjects
        // change, REL's after the others.
        {"the classification",
         [this](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
             AnadeSubtipos("tipos2", {Sub(M.NuevoN(), 2, "A", false, {"LEN", "MAT", "FRA", "TEC", "REL"})});
         },
         "asigcur",
         Donde("ASIG", "REL"),
         "NDIV=7",
         [](TMotorTipos& M) { M.ClasificaTipos(); },
         {"tipos2", "tipgrup2", "asigcur"},
         [&](TMotorTipos&) {
             int rel = 0;
             for (const auto& s : Subtipos("tipos2"))
                 for (const auto& a : s.ASIG) rel += a == "REL";
             EXPECT_EQ(asignatura("REL").CONTADOR, rel);
             for (const auto& s : Subtipos("tipos2")) EXPECT_FALSE(s.ASIGS.empty()) << s.N;
         }},
        // Two rows of tipgrup2 put in by hand: the classification writes the
        // memos of both, the second after the first.
        {"the classification, at its second row of tipgrup2",
         [this](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
             AnadeTiposEnGrupo("tipgrup2", {Fila(90, 2, "A", "", false, {{"LEN"}, {"FRA", "1", "a"}}),
                                            Fila(91, 1, "A", "", false, {{"LEN"}, {"ALE", "2", "b"}})});
         },
         "tipgrup2",
         Donde("N", "91"),
         "OPCION=Z",
         [](TMotorTipos& M) { M.ClasificaTipos(); },
         {"tipos2", "tipgrup2", "asigcur"},
         [&](TMotorTipos&) {
             const auto filas = TiposEnGrupo("tipgrup2");
             ASSERT_EQ(filas.size(), 2u);
             EXPECT_EQ(filas.back().OPCION, "Z");
             for (const auto& f : filas) EXPECT_FALSE(f.ASIGSDCM.empty()) << f.N;
         }},
        // The organizer's run goes into tipos and tipgrup, and the refill
        // after it renumbers every stored row: NBAC1's subtype, which sorts
        // after the course's new rows, takes another number.
        {"the organizer's write-back and the refill after it",
         [](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
         },
         "tipos", Donde("TNC", "NBAC1"), "OPCION=Z",
         [](TMotorTipos& M) {
             EXPECT_TRUE(EjecutaOrganizar(M, {}, {}, [](ISesionOrganizar& S) {
                             EXPECT_TRUE(S.Organiza(TModoOrganizar::Todos, {}));
                             return TOpcionesOrganizar{};
                         }).Escrito);
         },
         relleno,
         [&](TMotorTipos&) {
             int delCurso = 0;
             for (const auto& s : Subtipos("tipos")) {
                 delCurso += s.TNC == Curso;
                 if (s.TNC == "NBAC1") {
                     EXPECT_EQ(s.OPCION, "Z");
                 }
             }
             EXPECT_GT(delCurso, 0);
         }},
        // conex is emptied, then the blank before a connection code is
        // taken off a row of tipgrup2.
        {"the connections",
         [this](TMotorTipos& M) {
             M.Abre();
             AnadeTiposEnGrupo("tipgrup2", {Fila(90, 2, "A", "", false, {{"LEN"}, {"FRA", "1", "a"}})});
             M.CreaConexiones();
             ASSERT_EQ(Cuenta("conex"), 1);
             AnadeTiposEnGrupo("tipgrup2", {Fila(91, 1, "A", "", false, {{"LEN"}, {"ALE", "2", " b"}})});
         },
         "tipgrup2",
         Donde("N", "91"),
         "OPCION=Z",
         [](TMotorTipos& M) { M.CreaConexiones(); },
         {"tipgrup2", "conex"},
         [&](TMotorTipos&) {
             EXPECT_EQ(Cuenta("conex"), 2);
             EXPECT_EQ(TiposEnGrupo("tipgrup2").back().CON[1], "b");
         }},
        {"the marks of a selection",
         [](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
         },
         "tipos2",
         UltimoRegistro,
         "OPCION=Z",
         [this](TMotorTipos& M) {
             std::vector<int> n;
             for (const auto& s : Subtipos("tipos2")) n.push_back(s.N);
             M.MarcaSeleccion(n);
         },
         {"tipos2"},
         [&](TMotorTipos&) {
             for (const auto& s : Subtipos("tipos2")) EXPECT_TRUE(s.SELEC) << s.N;
         }},
        // The placing makes tipgrup2 anew from the stored distribution
        // before it writes the students.
        {"the placing",
         [this](TMotorTipos& M) {
             M.Abre();
             Recuenta(M);
             for (const auto& s : Subtipos("tipos2"))
                 M.TrasladaSubtipoAGrupo(s.N, s.NALUM, HuecoExacto(s.ASIG, "FRA") >= 0 ? "A" : "B");
             ASSERT_TRUE(M.MezclaTrabajo());
             AnadeTiposEnGrupo("tipgrup2", {TFilaEnGrupo{}});  // left from something else
         },
         "alum",
         Donde("EXPED", "E014"),
         "REPITE=T",
         [](TMotorTipos&) { EXPECT_EQ(ColocaAlumnosDelCurso(Base, Curso).Colocados, 15); },
         {"alum", "tipgrup2"},
         [&](TMotorTipos&) {
             for (const auto& a : Alumnos())
                 if (a.EXPED == "E014") {
                     EXPECT_TRUE(a.REPITE);
                     EXPECT_NE(a.GRUPO, "X");
                 }
             int delCurso = 0;
             for (const auto& f : TiposEnGrupo("tipgrup")) delCurso += f.TNC == Curso;
             EXPECT_EQ(Cuenta("tipgrup2"), delCurso);
         }},
    };
    const std::string noGuardado =
        std::to_string(dbeInterrupted) + " No se ha guardado ning\xFAn cambio de este proceso";
    for (const char* escritor : OtherWriters)
        for (const TCasoLote& caso : casos) {
            SCOPED_TRACE(std::string(caso.Nombre) + ", " + escritor);
            TearDown();
            SetUp();
            TMotorTipos motor(Base, Curso);
            caso.Prepara(motor);
            const std::string dbf = Dbf(caso.Tabla);
            ASSERT_FALSE(dbf.empty());
            std::shared_ptr<TDbfTable> leida = TDbfTable::Open(dbf);
            const uint32_t registro = caso.Registro(*leida);
            ASSERT_GT(registro, 0u);
            CambiaSinQueSeVea(escritor, *leida, registro, caso.Cambio);
            const auto antes = Ficheros(Carpeta(), caso.Escritas);
            ASSERT_TRUE(antes.count(std::string(caso.Tabla) + ".dbf"));
            const std::string dicho = Outcome([&] { caso.Hace(motor); });
            EXPECT_EQ(dicho.substr(0, noGuardado.size()), noGuardado) << dicho;
            EXPECT_NE(dicho.find(std::string("en la tabla ") + caso.Tabla + " "), std::string::npos) << dicho;
            // The index of the table the other program changed is made
            // again for its rows as that program left them.
            const std::string indice = std::string(caso.Tabla) + ".mdx";
            const auto despues = Ficheros(Carpeta(), caso.Escritas);
            EXPECT_EQ(despues.size(), antes.size());
            for (const auto& [fichero, bytes] : antes) {
                if (fichero == indice) continue;
                EXPECT_TRUE(despues.count(fichero) && despues.at(fichero) == bytes) << fichero << " changed";
            }
            leida.reset();
            EXPECT_EQ(TDbfTable::Open(dbf, dbfReadOnly)->CheckTags(), std::vector<AnsiString>{});

            // The other courses' rows as the other program left them.
            FijaReferencia();
            EXPECT_EQ(Outcome([&] { caso.Hace(motor); }), "ok");
            caso.Comprueba(motor);
            CompruebaInvariantes();
        }
}
