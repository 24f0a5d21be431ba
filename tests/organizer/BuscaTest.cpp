// The placement loop: batch sizes, exact undo of failed tries, the
// displacement strategies, stopping, the progress interface and the runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/organizer/Apoyo.h"
#include "tests/organizer/EscuelaSintetica.h"
#include "tests/organizer/Validador.h"

namespace {

using namespace apoyo;

const AnsiString TNCBusca = "3ESO02";

using Busqueda = TPrueba;

TDatosOrganizar UnTipo(int Alumnos) {
    return Datos(Curso(TNCBusca, 1, 30),
                 {Optativa(TNCBusca, "X", 2, 20, 2, 1, 1), Optativa(TNCBusca, "W", 5, 14, 5, 2, 1)},
                 {Subtipo(TNCBusca, Alumnos, "A", {"W", "X"})});
}

// A batch of NAlum students like Alumno: its type, course, option and subjects.
TNodo NodoDe(TOrganizadorPrueba& O, int Alumno, int NAlum) {
    TNodo n;
    n.Slots.resize(O.NumAsigs + 1);
    O.IniciaNodo(n);
    const TPlazaAlumno& p = O.Alumnos[Alumno];
    n.Tipo = p.Tipo;
    n.NAlum = NAlum;
    n.Curso = p.Curso;
    n.Opcion = p.Opcion;
    for (int m = 0; m < O.NumAsigs; ++m) n.Slots[m].Asig = p.Asigs[m].Asig;
    return n;
}

TEST_F(Busqueda, BatchesAreCutByTheRunTheGroupAndTheSubjects) {
    TOrganizadorPrueba o;
    ASSERT_TRUE(Prepara(o, UnTipo(25)));
    // the run (24: never position 0), the course (30) and the lowest subject maximum (W's 14)
    o.PrimerEquilibrio = 1;
    EXPECT_EQ(o.TamanoLote(24, 1000), 14);
    o.Memo.Asignaturas[1].MaxAlum = 25;
    EXPECT_EQ(o.TamanoLote(24, 1000), 20);
    EXPECT_EQ(o.TamanoLote(4, 20), 4);
    EXPECT_EQ(o.TamanoLote(10, 3), 3);  // never more than the batch before of the same type
    EXPECT_EQ(o.TamanoLote(0, 4), 1);
    // "optimal numbers": X's average (13) becomes the limit; W's average (5)
    // does not lower it since W's maximum (25) is not below 13
    o.PrimerEquilibrio = 0;
    EXPECT_EQ(o.TamanoLote(24, 1000), 13);
    // nor when W's maximum equals it: only a maximum below the limit so far counts
    o.Memo.Asignaturas[1].MaxAlum = 13;
    EXPECT_EQ(o.TamanoLote(24, 1000), 13);
}

// Runs with a snapshot before every try, compared after each failed one.
struct TVigilante {
    TInstantanea Antes;
    int Fallidos = 0;
    int Distintos = 0;
    void Engancha(TOrganizadorPrueba& O) {
        O.AntesDeIntento = [this, &O](TOrganizador&) { Antes = O.Instantanea(); };
        O.DespuesDeIntento = [this, &O](TOrganizador&, bool Ok) {
            if (Ok) return;
            ++Fallidos;
            Distintos += !(O.Instantanea() == Antes);
        };
    }
};

TEST_F(Busqueda, AFailedTryLeavesEveryCountCodeAndMarkAsItFoundThem) {
    int alternativas = 0, fallidos = 0;
    for (uint64_t semilla : {11, 12, 13}) {
        escuela::TParametros p{120, 4, 9, 3, true, semilla};
        const escuela::TEscuela e = escuela::Genera(p);
        TOrganizadorPrueba o;
        TVigilante v;
        v.Engancha(o);
        TOpcionesOrganizar op;
        op.Opciones = true;
        std::vector<validador::TAlumnoColocado> colocacion;
        auto r = Organiza(o, e.Datos, 1, op, [&] {
            colocacion = validador::Toma(o);
            alternativas += o.Estadistica.AlternativasDeshechas;
        });
        ASSERT_TRUE(r);
        EXPECT_EQ(v.Distintos, 0) << "seed " << semilla;
        fallidos += v.Fallidos;
        for (const auto& f : validador::Comprueba(e.Datos, colocacion, {true})) ADD_FAILURE() << f;
    }
    // the strict levels failed, and displacements were tried and undone
    EXPECT_GT(fallidos, 20);
    EXPECT_GT(alternativas, 0);
}

// Two groups of at most 5; types 1 ("A") and 2 ("B") of three students each
// take X. Group 0 gets all of type 1 and two of type 2 by hand.
struct Desplazamiento : TPrueba {
    TOrganizadorPrueba O;
    void SetUp() override {
        TPrueba::SetUp();
        ASSERT_TRUE(Prepara(O, Datos(Curso(TNCBusca, 2, 5), {Optativa(TNCBusca, "X", 2, 10, 2, 1, 1)},
                                     {Subtipo(TNCBusca, 3, "A", {"X"}), Subtipo(TNCBusca, 3, "B", {"X"})})));
        O.AlumnoActual = 0;
    }
    TNodo Nodo(int Tipo, int NAlum, char Opcion) {
        TNodo n;
        n.Slots.resize(O.NumAsigs + 1);
        O.IniciaNodo(n);
        n.Tipo = Tipo;
        n.NAlum = NAlum;
        n.Curso = 0;
        n.Opcion = Opcion;
        n.Slots[0].Asig = 0;
        return n;
    }
    void Coloca(int Tipo, int NAlum, char Opcion) {
        TNodo n = Nodo(Tipo, NAlum, Opcion);
        n.GrupoNuevo = 0;
        n.Slots[0].Div = 0;
        n.Slots[0].Con = 0;
        O.ColocaNodo(n);
    }
    // Group 0 full: all of type 1 and two of type 2.
    void LlenaGrupo0() {
        Coloca(1, 3, 'A');
        Coloca(2, 2, 'B');
    }
};

TEST_F(Desplazamiento, TypesAreDisplacedByTheNumberTheStudentsCarry) {
    LlenaGrupo0();
    auto aux = O.CreaArbol(201);
    TPosicionEstrategia pos;
    TNodo b = Nodo(2, 1, 'B');
    EXPECT_EQ(O.DesplazaTipo(b, 1, 1, 1, *aux, true, pos), 1);
    EXPECT_EQ((*aux)[0].Tipo, 1);
    EXPECT_EQ((*aux)[0].NAlum, 3);
    EXPECT_EQ(pos.Tipo, 0);  // the record of type 1 is the first
    EXPECT_EQ(b.GrupoNuevo, 0);
    TNodo a = Nodo(1, 1, 'A');
    EXPECT_EQ(O.DesplazaTipo(a, 1, 1, 1, *aux, true, pos), 1);
    EXPECT_EQ((*aux)[0].Tipo, 2);
    EXPECT_EQ(pos.Tipo, 1);
}

// Displacing by group takes every student of the group out, those of the
// node's own type too, and the node goes into the group they leave.
TEST_F(Desplazamiento, AGroupIsDisplacedWholeWhateverTheTypesOfItsStudents) {
    LlenaGrupo0();
    auto aux = O.CreaArbol(201);
    TPosicionEstrategia pos;
    TNodo b = Nodo(2, 1, 'B');
    const int lotes = O.DesplazaGrupo(b, 1, 1, 1, *aux, true, pos);
    ASSERT_GT(lotes, 0);
    std::map<int, int> porTipo;
    for (int i = 0; i < lotes; ++i) porTipo[(*aux)[i].Tipo] += (*aux)[i].NAlum;
    EXPECT_EQ(porTipo, (std::map<int, int>{{1, 3}, {2, 2}}));
    EXPECT_EQ(pos.Grupo, 0);
    EXPECT_EQ(b.GrupoNuevo, 0);
}

// Displacing by subject takes out every placed student of the course that
// takes it, and the node goes into the group of the last of them in the
// students' order.
TEST_F(Desplazamiento, BySubjectTheNodeTakesTheGroupOfTheLastPlacedStudent) {
    auto coloca = [&](int Tipo, int NAlum, char Opcion, int Grupo) {
        TNodo n = Nodo(Tipo, NAlum, Opcion);
        n.GrupoNuevo = Grupo;
        n.Slots[0].Div = 0;
        n.Slots[0].Con = 0;
        O.ColocaNodo(n);
    };
    coloca(1, 2, 'A', 0);
    coloca(2, 2, 'B', 1);
    coloca(2, 1, 'B', 0);
    // the last student of the array is the only one of group 0 after group 1's
    const int ultimo = O.NumAlumnos - 1;
    ASSERT_EQ(O.Alumnos[ultimo].Grupo, 0);
    ASSERT_EQ(O.Alumnos[ultimo - 1].Grupo, 1);
    auto aux = O.CreaArbol(201);
    TPosicionEstrategia pos;
    TNodo a = Nodo(1, 1, 'A');
    const int lotes = O.DesplazaAsignatura(a, 1, 1, 1, *aux, true, pos);
    ASSERT_GT(lotes, 0);
    int fuera = 0;
    for (int i = 0; i < lotes; ++i) fuera += (*aux)[i].NAlum;
    EXPECT_EQ(fuera, 5);
    EXPECT_EQ(a.GrupoNuevo, 0);
    EXPECT_EQ(pos.Asignatura, 0);

    // Resumed until no subject is left, the position is spent; the first
    // try of the next node of the level starts again from the first subject.
    int resumidos = 0;
    while (O.DesplazaAsignatura(a, 1, 1, 1, *aux, false, pos) > 0) ASSERT_LT(++resumidos, 100);
    ASSERT_EQ(pos.Asignatura, O.Memo.NumAsignaturas);
    TNodo siguiente = Nodo(1, 1, 'A');
    EXPECT_EQ(O.DesplazaAsignatura(siguiente, 1, 1, 1, *aux, true, pos), lotes);
    EXPECT_EQ(siguiente.GrupoNuevo, 0);
    EXPECT_EQ(pos.Asignatura, 0);
}

TEST_F(Desplazamiento, ANodeNeverDisplacesStudentsOfItsOwnType) {
    Coloca(2, 3, 'B');
    auto aux = O.CreaArbol(201);
    TPosicionEstrategia pos;
    TNodo b = Nodo(2, 1, 'B');
    const TInstantanea antes = O.Instantanea();
    EXPECT_EQ(O.DesplazaTipo(b, 1, 1, 1, *aux, true, pos), -1);
    EXPECT_TRUE(O.Instantanea() == antes);
}

// The undo checks lean on the snapshot: a count it leaves out would let a
// failed try that changed it pass for clean.
TEST_F(Desplazamiento, ASnapshotTellsApartEachGroupsCountOfEachOptionLetter) {
    auto& cuentas = O.EstCurso[0].CuentaOpcion;
    ASSERT_EQ(cuentas.size(), 2u);
    const TInstantanea antes = O.Instantanea();
    for (size_t g = 0; g < cuentas.size(); ++g)
        for (size_t letra = 0; letra < cuentas[g].size(); ++letra) {
            ++cuentas[g][letra];
            EXPECT_FALSE(O.Instantanea() == antes) << "group " << g << " option " << char('A' + letra);
            --cuentas[g][letra];
        }
    EXPECT_TRUE(O.Instantanea() == antes);
}

// X and Y share an option block and have one teacher each, so one connection
// may reach one division of each. Group 0 holds three students of X's
// division 0, in connection 0; group 1, full, three of X's division 1 and one
// of Y's only division, both in connection 0 too. A student of Y takes group
// 0 once X's students there go out: connection 0 then joins Y's division to
// X's division 1 alone. The code X's students kept in group 0 before they
// went out must not count against it, or the student would go to group 1 and
// push out the students there instead.
TEST_F(Busqueda, ADisplacementThatFreesABlockMatesTeacherTakesItsGroup) {
    TOrganizadorPrueba o;
    ASSERT_TRUE(
        Prepara(o, Datos(Curso(TNCBusca, 2, 4),
                         {Optativa(TNCBusca, "X", 2, 10, 1, 1, 2), Optativa(TNCBusca, "Y", 1, 10, 1, 1, 2)},
                         {Subtipo(TNCBusca, 3, "A", {"X"}), Subtipo(TNCBusca, 1, "A", {"Y"}),
                          Subtipo(TNCBusca, 3, "B", {"X"}), Subtipo(TNCBusca, 1, "B", {"Y"})})));
    ASSERT_EQ(o.Memo.Asignaturas[0].Asig, "X");
    o.AlumnoActual = 0;
    auto alumno = [&](char Opcion, int Asig) {
        for (int i = 0; i < o.NumAlumnos; ++i)
            if (o.Alumnos[i].Opcion == Opcion && o.Alumnos[i].Asigs[0].Asig == Asig) return i;
        return -1;
    };
    auto nodo = [&](int Alumno, int NAlum) { return NodoDe(o, Alumno, NAlum); };
    auto coloca = [&](int Alumno, int NAlum, int Grupo, int Div) {
        TNodo n = nodo(Alumno, NAlum);
        n.GrupoNuevo = Grupo;
        n.Slots[0].Div = Div;
        n.Slots[0].Con = 0;
        o.ColocaNodo(n);
    };
    const int xA = alumno('A', 0), yA = alumno('A', 1), xB = alumno('B', 0), yB = alumno('B', 1);
    ASSERT_TRUE(xA >= 0 && yA >= 0 && xB >= 0 && yB >= 0);
    coloca(xA, 3, 0, 0);
    coloca(xB, 3, 1, 1);
    coloca(yB, 1, 1, 0);

    // the direct try first, as the search makes it: group 1 is full, and in
    // group 0 connection 0 would reach both divisions of X
    auto aux = o.CreaArbol(201);
    TSecuencia directo;
    TNodo b = nodo(yA, 1);
    ASSERT_LT(o.SecuenciaBusqueda(b, 1, 1, 1, 0, *aux, true, directo), 0);
    TPosicionEstrategia pos;
    EXPECT_EQ(o.DesplazaTipo(b, 1, 1, 1, *aux, true, pos), 1);
    EXPECT_EQ(b.GrupoNuevo, 0);
    EXPECT_EQ((*aux)[0].Tipo, o.Alumnos[xA].Tipo);
    EXPECT_EQ((*aux)[0].NAlum, 3);
    EXPECT_EQ(b.Slots[0].Div, 0);
    EXPECT_EQ(b.Slots[0].Con, 0);
}

// A search level holds 200 displaced batches. A candidate whose students
// make more takes out the first 200 and leaves the others where they are:
// the level below places again every batch it was given, and the array
// keeps the mark of its end.
TEST_F(Busqueda, ADisplacementTakesOutNoMoreBatchesThanALevelHolds) {
    // type 1: 210 students in group 0, each in a pair of divisions of its own
    TOrganizadorPrueba o;
    ASSERT_TRUE(Prepara(
        o, Datos(Curso(TNCBusca, 1, 300),
                 {Optativa(TNCBusca, "X", 15, 30, 15, 1, 1), Optativa(TNCBusca, "Y", 15, 30, 15, 2, 1)},
                 {Subtipo(TNCBusca, 210, "A", {"X", "Y"}), Subtipo(TNCBusca, 1, "A", {"X"})})));
    o.AlumnoActual = 0;
    auto nodo = [&](int Alumno, int NAlum) { return NodoDe(o, Alumno, NAlum); };
    int solo = -1, grande = -1;
    for (int i = 0; i < o.NumAlumnos; ++i) (o.Alumnos[i].Tipo == 2 ? solo : grande) = i;
    ASSERT_GE(solo, 0);
    ASSERT_EQ(o.Alumnos[grande].Tipo, 1);
    for (int k = 0; k < 210; ++k) {
        TNodo n = nodo(grande, 1);
        n.GrupoNuevo = 0;
        int pareja[] = {k / 15, k % 15};
        for (int m = 0, j = 0; m < o.NumAsigs; ++m)
            if (n.Slots[m].Asig >= 0) {
                n.Slots[m].Div = pareja[j++];
                n.Slots[m].Con = 0;
            }
        o.ColocaNodo(n);
    }
    ASSERT_EQ(o.EstCurso[0].CuentaGrupo[0], 210);

    auto aux = o.CreaArbol(201);
    TPosicionEstrategia pos;
    TNodo b = nodo(solo, 1);
    const int r = o.DesplazaTipo(b, 1, 1, 1, *aux, true, pos);
    EXPECT_EQ(r, 200);
    int fuera = 0;
    for (int k = 0; k < std::min(r, 200); ++k) fuera += (*aux)[k].NAlum;
    EXPECT_EQ(fuera, 200);
    EXPECT_EQ(aux->back().Tipo, -2);
    EXPECT_EQ(b.GrupoNuevo, 0);
}

TEST_F(Desplazamiento, EachSearchLevelKeepsItsOwnStrategyPositions) {
    Coloca(1, 3, 'A');
    Coloca(2, 2, 'B');
    // reference: one sequence, its first call and its resumption
    auto siguiente = [](TOrganizadorPrueba& o, TNodo& n, TSecuencia& s, TArbol& aux, bool primera) {
        const int r = o.SecuenciaBusqueda(n, 1, 1, 1, 1, aux, primera, s);
        return std::make_tuple(r, n.GrupoNuevo, n.Slots[0].Div, aux[0].Tipo, aux[0].GrupoViejo);
    };
    auto auxRef = O.CreaArbol(201);
    TSecuencia sRef;
    TNodo nRef = Nodo(2, 1, 'B');
    const auto primeraRef = siguiente(O, nRef, sRef, *auxRef, true);
    const auto segundaRef = siguiente(O, nRef, sRef, *auxRef, false);
    ASSERT_EQ(std::get<0>(primeraRef), 1);

    // the same, with a deeper level searching for another node in between
    TSecuencia arriba, abajo;
    auto auxArriba = O.CreaArbol(201), auxAbajo = O.CreaArbol(201);
    TNodo n = Nodo(2, 1, 'B'), otro = Nodo(1, 1, 'A');
    EXPECT_EQ(siguiente(O, n, arriba, *auxArriba, true), primeraRef);
    siguiente(O, otro, abajo, *auxAbajo, true);
    siguiente(O, otro, abajo, *auxAbajo, false);
    EXPECT_EQ(siguiente(O, n, arriba, *auxArriba, false), segundaRef);
}

// A run places every subject of every student, the one student with the
// most subjects included, whether its row comes first or last.
TEST_F(Busqueda, EveryStudentGetsADivisionInEachOfItsSubjects) {
    for (bool masPrimero : {true, false}) {
        SCOPED_TRACE(masPrimero ? "the row with more subjects first" : "the row with more subjects last");
        std::vector<TFilaTipos2> tipos = {Subtipo(TNCBusca, 1, "A", {"W", "X"}),
                                          Subtipo(TNCBusca, 3, "A", {"X"})};
        if (!masPrimero) std::swap(tipos[0], tipos[1]);
        const TDatosOrganizar d =
            Datos(Curso(TNCBusca, 1, 30),
                  {Optativa(TNCBusca, "X", 2, 20, 2, 1, 1), Optativa(TNCBusca, "W", 5, 14, 5, 2, 1)}, tipos);
        TOrganizadorPrueba o;
        std::vector<validador::TAlumnoColocado> colocacion;
        ASSERT_TRUE(Organiza(o, d, 1, {}, [&] { colocacion = validador::Toma(o); }));
        std::map<std::string, int> conDivision;
        for (const auto& a : colocacion) {
            EXPECT_EQ(a.Grupo, 0);
            for (const auto& s : a.Asigs)
                if (s.Div >= 0) ++conDivision[s.Codigo];
        }
        EXPECT_EQ(conDivision, (std::map<std::string, int>{{"W", 1}, {"X", 4}}));
        for (const auto& f : validador::Comprueba(d, colocacion, {})) ADD_FAILURE() << f;
    }
}

TEST_F(Busqueda, StoppingBetweenBatchesKeepsWhatWasPlaced) {
    TVista v;
    TOrganizadorPrueba o(&v);
    v.PararEnSondeo = [&](int) { return o.Estadistica.Lotes == 1; };
    TDatosOrganizar d = UnTipo(25);
    auto r = Organiza(o, d, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(v.Textos.size(), 3u);
    EXPECT_EQ(v.Textos[2], " \n* * *   F I N   * * * ");
    ASSERT_EQ(r->TipGrup.size(), 1u);
    EXPECT_EQ(r->TipGrup[0].NALUM, 14);
    EXPECT_EQ(v.Pitidos, 1);
}

TEST_F(Busqueda, StoppingInsideABatchFailsItAndSaysSo) {
    // at the start of its search, and in the middle of placing it directly
    for (int comprobaciones : {0, 3}) {
        TVista v;
        TOrganizadorPrueba o(&v);
        v.PararEnSondeo = [&](int) {
            return v.Textos.size() >= 2 && o.Estadistica.Comprobaciones >= comprobaciones;
        };
        auto r = Organiza(o, UnTipo(25), 1);
        ASSERT_TRUE(r);
        ASSERT_EQ(v.Textos.size(), 4u);
        const AnsiString fallo = "\nNO PUEDO COLOCAR: 14 alumnos del tipo: \n* X W  *";
        EXPECT_EQ(v.Textos[2], fallo);
        EXPECT_EQ(v.Textos[3], fallo + " \n* * *   F I N   * * * ");
        EXPECT_TRUE(r->TipGrup.empty());
        EXPECT_EQ(r->Tipos.size(), 1u);
        EXPECT_EQ(r->Tipos[0].NALUM, 25);
    }
}

// What the screen learns from an invocation: the students with and without
// a group when the dialog closed and the batch a run could not place, for a
// run left alone, one stopped between batches, one stopped inside a batch,
// a dialog closed without a run and a course refused before its dialog.
TEST_F(Busqueda, TheSummaryTellsWhatTheRunLeft) {
    const AnsiString fallo = "\nNO PUEDO COLOCAR: 14 alumnos del tipo: \n* X W  *";
    struct TCaso {
        const char* Que;
        int Alumnos;
        bool Corre;
        std::function<bool(TOrganizadorPrueba&, TVista&)> Para;
        int Colocados, SinColocar;
        AnsiString Fallo;
        bool Filas;
    } casos[] = {
        {"left alone", 25, true, nullptr, 25, 0, "", true},
        {"stopped between batches", 25, true, [](auto& o, auto&) { return o.Estadistica.Lotes == 1; }, 14, 11,
         "", true},
        {"stopped inside a batch", 25, true, [](auto&, auto& v) { return v.Textos.size() >= 2; }, 0, 25,
         fallo, true},
        {"no run", 25, false, nullptr, 0, 25, "", false},
        {"refused", 0, true, nullptr, 0, 0, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Que);
        TVista v;
        TOrganizadorPrueba o(&v);
        if (c.Para) v.PararEnSondeo = [&](int) { return c.Para(o, v); };
        const TDatosOrganizar d = UnTipo(c.Alumnos);
        const TResumenOrganizar r = o.EjecutaOrganizar(d, {}, [&](ISesionOrganizar& S) {
            if (c.Corre) {
                EXPECT_TRUE(S.Organiza(TModoOrganizar::Todos, {}));
            }
            return TOpcionesOrganizar{};
        });
        EXPECT_EQ(r.Colocados, c.Colocados);
        EXPECT_EQ(r.SinColocar, c.SinColocar);
        EXPECT_EQ(r.TextoFallo, c.Fallo);
        EXPECT_EQ(r.Filas.has_value(), c.Filas);
        EXPECT_FALSE(r.Escrito);
    }
}

// A dialog allows one run: a press that reaches the organizer while its run
// handles the dialog's messages is refused and leaves the run as it was.
TEST_F(Busqueda, ASecondPressDuringTheRunIsRefused) {
    const escuela::TEscuela e = escuela::Genera({90, 3, 8, 3, false, 3});
    const TCorrida sola = Corre(e.Datos);
    ASSERT_TRUE(sola.Resultado);

    // every progress call refreshes, and hands the dialog its messages
    TVista v;
    uint32_t reloj = 0;
    TOrganizadorPrueba o(&v, [&] { return reloj += IntervaloRefresco; });
    ISesionOrganizar* sesion = nullptr;
    int rechazadas = 0;
    v.AlRefrescar = [&] {
        if (sesion) rechazadas += !sesion->Organiza(TModoOrganizar::NoColocados, {});
    };
    const TResumenOrganizar r = o.EjecutaOrganizar(e.Datos, {}, [&](ISesionOrganizar& S) {
        sesion = &S;
        EXPECT_TRUE(S.Organiza(TModoOrganizar::Todos, {}));
        sesion = nullptr;
        return TOpcionesOrganizar{};
    });
    EXPECT_GT(rechazadas, 0);
    EXPECT_EQ(v.Pitidos, 1);
    ASSERT_TRUE(r.Filas);
    auto filas = [](const TResultadoOrganizar& R) {
        std::vector<AnsiString> f;
        for (const auto& t : R.TipGrup) {
            AnsiString x = IntToStr(t.NALUM) + t.GRUPO + t.OPCION;
            for (int k = 0; k < SlotsFila; ++k) x += " " + t.ASIG[k] + "." + t.DIV[k] + ":" + t.CON[k];
            f.push_back(x);
        }
        return f;
    };
    EXPECT_EQ(filas(*r.Filas), filas(*sola.Resultado));
    EXPECT_EQ(r.SinColocar, sola.SinGrupo);
}

// Students of one type whose rows list the same subjects in another order
// get each subject's own division.
TEST_F(Busqueda, SubjectsListedInAnotherOrderKeepTheirOwnDivisions) {
    TDatosOrganizar d =
        Datos(Curso(TNCBusca, 1, 30),
              {Optativa(TNCBusca, "X", 2, 3, 2, 1, 1), Optativa(TNCBusca, "Y", 1, 30, 1, 2, 1)},
              {Subtipo(TNCBusca, 3, "A", {"X", "Y"}), Subtipo(TNCBusca, 3, "A", {"Y", "X"})});
    TOrganizadorPrueba o;
    std::vector<validador::TAlumnoColocado> colocacion;
    auto r = Organiza(o, d, 1, {}, [&] { colocacion = validador::Toma(o); });
    ASSERT_TRUE(r);
    std::map<std::pair<std::string, int>, int> porDivision;
    for (const auto& a : colocacion) {
        EXPECT_EQ(a.Grupo, 0);
        for (const auto& s : a.Asigs) ++porDivision[{s.Codigo, s.Div}];
    }
    EXPECT_EQ(porDivision,
              (std::map<std::pair<std::string, int>, int>{{{"X", 0}, 3}, {{"X", 1}, 3}, {{"Y", 0}, 6}}));
    for (const auto& f : validador::Comprueba(d, colocacion, {})) ADD_FAILURE() << f;
}

TEST_F(Busqueda, TheScreenRefreshesAtMostEveryFiftyMillisecondsButStopIsPolledAlways) {
    const escuela::TEscuela e = escuela::Genera({90, 3, 8, 3, false, 3});
    for (uint32_t paso : {0u, 1u, 7u, 25u}) {
        TVista v;
        uint32_t reloj = 0, lecturas = 0;
        TOrganizadorPrueba o(&v, [&] {
            ++lecturas;
            return reloj += paso;
        });
        v.PararEnSondeo = [](int) { return false; };
        ASSERT_TRUE(Organiza(o, e.Datos, 1));
        EXPECT_EQ(v.Sondeos, static_cast<int>(lecturas));
        EXPECT_GT(v.Sondeos, 500);
        // a refresh every ceil(50 / step) calls
        const int cada = paso == 0 ? 0 : static_cast<int>((IntervaloRefresco + paso - 1) / paso);
        const int esperados = paso == 0 ? 1 : v.Sondeos / cada;
        EXPECT_LE(v.Refrescos, esperados + 1) << paso;
        EXPECT_GE(v.Refrescos, esperados - 1) << paso;
    }
}

// The memory figure the dialog shows is what the search levels under way
// leave: each level gives back what it took when it ends, so the figure
// never drifts down over a run.
TEST_F(Busqueda, TheMemoryFigureComesBackAsEachSearchLevelEnds) {
    struct TVistaMemoria : TVista {
        std::vector<int64_t> Mostradas;
        void Memoria(const AnsiString& T) override {
            if (!T.empty()) Mostradas.push_back(StrToInt64(T));  // empty while the dialog opens
        }
    } v;
    const escuela::TEscuela e = escuela::Genera({90, 3, 8, 3, false, 3});
    uint32_t reloj = 0;
    TOrganizadorPrueba o(&v, [&] { return reloj += IntervaloRefresco; });
    int deshechas = 0;
    ASSERT_TRUE(Organiza(o, e.Datos, 1, {}, [&] { deshechas = o.Estadistica.AlternativasDeshechas; }));
    ASSERT_GT(deshechas, 10);  // the run went down and back up many times
    ASSERT_GT(v.Mostradas.size(), 100u);
    const int64_t lleno = 104857600;
    EXPECT_EQ(v.Mostradas.front(), lleno);
    EXPECT_EQ(v.Mostradas.back(), 1048576);  // the end shows the figure of a dialog at rest
    v.Mostradas.pop_back();
    // two levels at most are under way, each taking far less than a tenth
    EXPECT_GT(*std::min_element(v.Mostradas.begin(), v.Mostradas.end()), lleno / 10 * 9);
}

TEST_F(Busqueda, ProgressAndEndTextsAreTheDialogs) {
    TVista v;
    TOrganizadorPrueba o(&v);
    TDatosOrganizar d = UnTipo(2);
    bool visto = false;
    auto r = o.EjecutaOrganizar(d, {}, [&](ISesionOrganizar& S) {
        EXPECT_EQ(v.Total, "    2");
        EXPECT_EQ(v.Actual, "    0");
        EXPECT_EQ(v.SinColocar_, "2");
        EXPECT_EQ(o.TotalAlumnos(), 2);
        S.Organiza(TModoOrganizar::Todos, {});
        visto = true;
        S.Organiza(TModoOrganizar::Todos, {});  // one run per dialog
        return TOpcionesOrganizar{};
    });
    ASSERT_TRUE(visto && r.Filas);
    // the student at position 0 always makes a batch of its own
    ASSERT_EQ(v.Textos.size(), 4u);
    EXPECT_EQ(v.Textos[1], "* *     G E N E R A N D O     * *\n* \n Colocando 1 alumnos del tipo:\n* X W  *");
    EXPECT_EQ(v.Textos[2], v.Textos[1]);
    EXPECT_EQ(v.Textos[3], " \n* * *   F I N   * * * ");
    EXPECT_EQ(v.Actual, "0");
    EXPECT_EQ(v.SinColocar_, "0");
    EXPECT_EQ(v.Memoria_, "1048576");
    EXPECT_EQ(v.Pitidos, 1);
}

// In every mode: the unplaced students' run (2) goes on to its own
// preparation only over working structures that are whole.
TEST_F(Busqueda, ExhaustedMemoryInTheWorkingStructuresWritesNothingBack) {
    for (const int modo : {1, 2})
        for (const char* tag : {"EN ASIGNACLAV 1", "EN ASIGNACLAV 3", "EN ASIGNACLAV 31", "EN ASIGNACLAV 5",
                                "EN ASIGNACLAV 13", "EN ASIGNACLAV 15"}) {
            SCOPED_TRACE(modo);
            TMensajes m;
            TVista v;
            TOrganizadorPrueba o(&v);
            o.FalloMemoria = [&](const AnsiString& t) { return t == tag; };
            bool huboRun = false;
            auto r = Organiza(o, UnTipo(5), modo, {}, [&] { huboRun = o.HuboEjecucion(); });
            EXPECT_TRUE(huboRun);
            EXPECT_FALSE(r) << tag;
            EXPECT_EQ(m.Texts(), std::vector<AnsiString>{"MEMORIA INSUFICIENTE " + AnsiString(tag)});
            EXPECT_EQ(v.Textos.back(), " \n* * *   F I N   * * * ");
        }
}

TEST_F(Busqueda, AFailedNodeArrayFailsItsTryCleanlyAndEndsTheRunAfterTheBatch) {
    const escuela::TEscuela e = escuela::Genera({90, 3, 8, 3, false, 3});
    for (int cual : {1, 4, 40}) {
        TMensajes m;
        TVista v;
        TOrganizadorPrueba o(&v);
        TVigilante vig;
        vig.Engancha(o);
        int llamadas = 0;
        o.FalloMemoria = [&](const AnsiString& t) { return t == "EN CREA ARBOL 1" && ++llamadas == cual; };
        std::vector<validador::TAlumnoColocado> colocacion;
        int sinGrupo = 0;
        auto r = Organiza(o, e.Datos, 1, {}, [&] {
            colocacion = validador::Toma(o);
            sinGrupo = o.AlumnosSinGrupo();
        });
        ASSERT_TRUE(r);
        EXPECT_EQ(m.Texts(), std::vector<AnsiString>{"MEMORIA INSUFICIENTE EN CREA ARBOL 1"});
        EXPECT_EQ(vig.Distintos, 0);
        EXPECT_GT(sinGrupo, 0);  // the run ended early
        // The batch the failure hit is placed by the tries after the failed
        // one: the run does not call it impossible to place, and a failure
        // in the first batch's first try leaves that batch placed.
        for (const auto& t : v.Textos) EXPECT_EQ(t.find("NO PUEDO COLOCAR"), AnsiString::npos) << t;
        if (cual == 1) {
            EXPECT_GT(std::count_if(colocacion.begin(), colocacion.end(),
                                    [](const validador::TAlumnoColocado& a) { return a.Grupo >= 0; }),
                      0);
        }
        for (const auto& f : validador::Todo(e.Datos, colocacion, *r, false)) ADD_FAILURE() << f;
    }
}

// Every try of a batch failing for memory: the batch is told as not
// placed, named by the subjects of its students.
TEST_F(Busqueda, ABatchEveryTryOfWhichRanOutOfMemoryIsNamedByItsSubjects) {
    TMensajes m;
    TVista v;
    TOrganizadorPrueba o(&v);
    o.FalloMemoria = [](const AnsiString& t) { return t == "EN CREA ARBOL 1"; };
    auto r = Organiza(o, UnTipo(25), 1);
    ASSERT_TRUE(r);
    ASSERT_FALSE(m.Texts().empty());  // each failed try says so
    for (const auto& t : m.Texts()) EXPECT_EQ(t, "MEMORIA INSUFICIENTE EN CREA ARBOL 1");
    ASSERT_GE(v.Textos.size(), 3u);
    EXPECT_EQ(v.Textos[2], "\nNO PUEDO COLOCAR: 14 alumnos del tipo: \n* X W  *");
}

TEST_F(Busqueda, ASelectionRunPlacesOnlyTheTypesOfTheSelectedSubtypes) {
    TDatosOrganizar d =
        Datos(Curso(TNCBusca, 2, 20),
              {Optativa(TNCBusca, "X", 2, 20, 2, 1, 1), Optativa(TNCBusca, "Y", 2, 20, 2, 1, 1)}, {});
    d.TipGrup2 = {Colocado(TNCBusca, 0, "A", "A", {{"X", "a", "a"}})};  // a row, even empty, hides "&Todos"
    d.Tipos2 = {Subtipo(TNCBusca, 2, "A", {"X"}, true), Subtipo(TNCBusca, 3, "A", {"Y"}),
                Subtipo(TNCBusca, 2, "A", {"X"})};
    TOrganizadorPrueba o;
    std::vector<validador::TAlumnoColocado> colocacion;
    bool todos = true;
    auto r = o.EjecutaOrganizar(d, {}, [&](ISesionOrganizar& S) {
        todos = S.TodosOfrecido();
        S.Organiza(TModoOrganizar::Todos, {});
        EXPECT_FALSE(o.HuboEjecucion());
        S.Organiza(TModoOrganizar::Seleccion, {});
        colocacion = validador::Toma(o);
        return TOpcionesOrganizar{};
    });
    EXPECT_FALSE(todos);
    ASSERT_TRUE(r.Filas);
    int x = 0, y = 0;
    for (const auto& a : colocacion) {
        if (a.Grupo < 0) continue;
        (a.Asigs[0].Codigo == "X" ? x : y) += 1;
    }
    EXPECT_GE(x, 2);
    EXPECT_EQ(y, 0);
}

}  // namespace
