// Loading a course, grouping its students into types, and the checks that
// refuse a course before the dialog opens.
#include <gtest/gtest.h>

#include "tests/organizer/Apoyo.h"

namespace {

using namespace apoyo;

const AnsiString TNCCarga = "1ESO01";

TDatosOrganizar CursoBasico() {
    TDatosOrganizar d;
    d.TNCSeleccionado = TNCCarga;
    d.NomAsg = {{"MAT"}, {"FRA"}, {"ALE"}};
    d.Cursos = {Curso(TNCCarga, 2, 20), Curso("OTRO", 5, 30, "2B")};
    d.AsigCur = {Optativa(TNCCarga, "FRA", 2, 20, 2, 1, 1), Optativa(TNCCarga, "ALE", 2, 20, 2, 1, 1)};
    TFilaAsigCur mat;
    mat.TNC = TNCCarga;
    mat.ASIG = "MAT";
    mat.TIPO = 2;
    d.AsigCur.push_back(mat);
    d.Tipos2 = {Subtipo(TNCCarga, 5, "A", {"MAT", "FRA"}), Subtipo(TNCCarga, 3, "B", {"MAT", "ALE"}),
                Subtipo("OTRO", 9, "A", {"MAT"})};
    d.AsigCuentaOptativas = {"FRA", "ALE"};
    d.AsigOptativas = {"FRA", "ALE"};
    return d;
}

struct Carga : TPrueba {
    TOrganizadorPrueba O;
};

// A dialog that notes it was shown and closes without a run.
TDialogoOrganizar Mira(bool& Mostrado) {
    return [&Mostrado](ISesionOrganizar&) {
        Mostrado = true;
        return TOpcionesOrganizar{};
    };
}

TEST_F(Carga, RowsStandForTheirStudentsAndPlacedRowsReadTheirLabels) {
    TDatosOrganizar d = CursoBasico();
    d.TipGrup2 = {Colocado(TNCCarga, 3, "B", "A", {{"MAT", "", ""}, {"FRA", "b", "a"}})};
    ASSERT_TRUE(O.CargaDatos(d));
    ASSERT_EQ(O.Memo.NumFilas, 3 + 5 + 3);
    for (int i = 0; i < 3; ++i) {
        const TFilaTipo& f = O.Memo.Filas[i];
        EXPECT_EQ(f.Numero, i);
        EXPECT_EQ(f.NAlum, 1);
        EXPECT_EQ(f.Grupo, 1);  // "B" under "A,B,C ..."
        EXPECT_EQ(f.Slots[1].Div, 1);
        EXPECT_EQ(f.Slots[1].Con, 0);
        EXPECT_EQ(f.Slots[0].Div, -1);
    }
    EXPECT_EQ(O.Memo.Filas[3].Grupo, -1);
    // a group label that does not read leaves a row still to place, whose divisions say nothing
    TDatosOrganizar otro = d;
    otro.TipGrup2[0].GRUPO = "?";
    TOrganizadorPrueba o2;
    ASSERT_TRUE(o2.CargaDatos(otro));
    EXPECT_EQ(o2.Memo.Filas[0].Grupo, -1);
    EXPECT_EQ(o2.Memo.Filas[0].Slots[1].Div, -1);
    EXPECT_EQ(o2.Memo.Filas[0].Slots[1].Con, -1);
    EXPECT_EQ(O.Memo.Filas[10].Opcion, 'B');
    EXPECT_EQ(O.Memo.NumCursos, 1);  // only the selected course
    O.AgrupaTipos(true);
    EXPECT_EQ(O.CuentaTipos(), 3);
    EXPECT_EQ(O.Memo.Tipos[0].NAlum, 3);
    EXPECT_EQ(O.Memo.Tipos[0].Slots[0].Asig, "FRA");  // only the counted subjects, packed
    EXPECT_EQ(O.Memo.Tipos[0].Slots[1].Asig, "");
    EXPECT_EQ(O.Memo.Tipos[1].NAlum, 5);
}

TEST_F(Carga, GroupLettersReadInTheNumberingInForce) {
    TDatosOrganizar d = CursoBasico();
    d.Cursos[0].NGRUP = 30;
    d.TipGrup2 = {Colocado(TNCCarga, 1, "0", "A", {{"FRA", "", ""}}),
                  Colocado(TNCCarga, 1, "a", "A", {{"FRA", "", ""}})};
    O.OpcionesEnVigor.Grupo = TNumeracion::N123;
    ASSERT_TRUE(O.CargaDatos(d));
    EXPECT_EQ(O.Memo.Filas[0].Grupo, 9);
    EXPECT_EQ(O.Memo.Filas[1].Grupo, 10);
    TOrganizadorPrueba otro;
    ASSERT_TRUE(otro.CargaDatos(d));
    EXPECT_EQ(otro.Memo.Filas[0].Grupo, 61);
    EXPECT_EQ(otro.Memo.Filas[1].Grupo, 26);
}

TEST_F(Carga, SubjectsOutsideTheOptionalListGetTheCourseDefaults) {
    TDatosOrganizar d = CursoBasico();
    // Two course rows under one key: the first one's groups rule everything.
    d.Cursos.push_back(Curso(TNCCarga, 5, 40));
    d.Cursos[0].NGRUP = 3;
    ASSERT_TRUE(O.CargaDatos(d));
    const TFilaAsigCurso& mat = O.Memo.Asignaturas[2];
    EXPECT_EQ(mat.Asig, "MAT");
    EXPECT_EQ(mat.NDiv, 3);
    EXPECT_EQ(mat.NProf, 3);
    EXPECT_EQ(mat.MaxAlum, 1000);
    EXPECT_EQ(O.Memo.Asignaturas[0].NDiv, 2);  // optional: as typed
}

TEST_F(Carga, ASchoolBeyondTheModelIsRefusedAndNothingRuns) {
    struct Caso {
        const char* Tag;
        std::function<void(TDatosOrganizar&)> Agranda;
    } casos[] = {
        {"EN MEMOFIJA 1", [](TDatosOrganizar& d) { d.NomAsg.resize(401, {"X"}); }},
        {"EN MEMOFIJA 2", [](TDatosOrganizar& d) { d.Cursos.resize(12, d.Cursos[0]); }},
        {"EN MEMOFIJA 3", [](TDatosOrganizar& d) { d.AsigCur.resize(101, d.AsigCur[0]); }},
        {"EN MEMOFIJA 41", [](TDatosOrganizar& d) { d.Tipos2[0].NALUM = 601 - 3; }},
        {"EN MEMOFIJA 41",
         [](TDatosOrganizar& d) {
             d.TipGrup2 = {Colocado(TNCCarga, 1000, "A", "A", {{"FRA", "a", ""}})};
         }},
    };
    for (const auto& c : casos) {
        TDatosOrganizar d = CursoBasico();
        c.Agranda(d);
        TMensajes m;
        TOrganizadorPrueba o;
        bool dialogo = false;
        auto r = o.EjecutaOrganizar(d, {}, Mira(dialogo));
        EXPECT_FALSE(r.Filas);
        EXPECT_FALSE(dialogo);
        EXPECT_EQ(m.Texts(), std::vector<AnsiString>{"MEMORIA INSUFICIENTE " + AnsiString(c.Tag)});
        EXPECT_FALSE(o.Memo.Reservada());
    }
    // exactly at the capacities it loads
    TDatosOrganizar d = CursoBasico();
    d.NomAsg.resize(400, {"X"});
    d.Tipos2[0].NALUM = 600 - 8 + 5;
    EXPECT_TRUE(O.CargaDatos(d));
    EXPECT_EQ(O.Memo.NumFilas, 600);
}

// The machine refusing the model's memory ends the run before the dialog,
// naming the part that failed, and leaves the stored rows as they were: a
// model only partly there would organize part of the course.
TEST_F(Carga, AModelTheMachineCannotHoldIsRefusedAndNothingRuns) {
    for (const char* tag :
         {"EN MEMOFIJA 1", "EN MEMOFIJA 2", "EN MEMOFIJA 3", "EN MEMOFIJA 4", "EN MEMOFIJA 41"}) {
        TMensajes m;
        TOrganizadorPrueba o;
        o.FalloMemoria = [&](const AnsiString& t) { return t == tag; };
        bool dialogo = false;
        auto r = o.EjecutaOrganizar(CursoBasico(), {}, Mira(dialogo));
        EXPECT_FALSE(r.Filas) << tag;
        EXPECT_FALSE(dialogo) << tag;
        EXPECT_EQ(m.Texts(), std::vector<AnsiString>{"MEMORIA INSUFICIENTE " + AnsiString(tag)});
        EXPECT_FALSE(o.Memo.Reservada()) << tag;
    }
}

TEST_F(Carga, ACourseThatCannotBeOrganizedIsRefusedWithItsMessage) {
    struct Caso {
        std::function<void(TDatosOrganizar&)> Cambia;
        AnsiString Texto;
    } casos[] = {
        {[](TDatosOrganizar& d) { d.Tipos2.clear(); }, "Imposible generar. No hay tipos."},
        {[](TDatosOrganizar& d) { d.Cursos.erase(d.Cursos.begin()); },
         "Curso desconocido. Imposible generar."},
        {[](TDatosOrganizar& d) { d.Cursos[0].NGRUP = 0; }, "El curso tiene cero grupos. Imposible generar."},
        {[](TDatosOrganizar& d) { d.Cursos[0].NGRUP = -2; },
         "El curso tiene cero grupos. Imposible generar."},
        {[](TDatosOrganizar& d) { d.Cursos[0].NGRUP = 31; },
         "El curso tiene m\xE1s de 30 grupos. Imposible generar."},
        {[](TDatosOrganizar& d) { d.AsigCur[1].BLOPT = 0; },
         "Para utilizar el organizador autom\xE1tico, deben rellenarse todas las columnas de las asignaturas "
         "optativas en ASIGNATURAS POR CURSO."},
        {[](TDatosOrganizar& d) { d.AsigCur[0].NPROF = -1; },
         "Para utilizar el organizador autom\xE1tico, deben rellenarse todas las columnas de las asignaturas "
         "optativas en ASIGNATURAS POR CURSO."},
        {[](TDatosOrganizar& d) { d.AsigCur[0].NDIV = 63; },
         "La asignatura FRA tiene m\xE1s de 62 divisiones. Imposible generar."},
        // the last subject of the course is checked too, compulsory or not
        {[](TDatosOrganizar& d) { d.AsigCur[2].NDIV = 63; },
         "La asignatura MAT tiene m\xE1s de 62 divisiones. Imposible generar."},
    };
    for (const auto& c : casos) {
        TDatosOrganizar d = CursoBasico();
        c.Cambia(d);
        TMensajes m;
        TOrganizadorPrueba o;
        bool dialogo = false;
        EXPECT_FALSE(o.EjecutaOrganizar(d, {}, Mira(dialogo)).Filas);
        EXPECT_FALSE(dialogo);
        EXPECT_EQ(m.Texts(), std::vector<AnsiString>{c.Texto});
    }
    // thirty groups and sixty-two divisions are fine; the optional column
    // check ignores subjects that are not optional
    TDatosOrganizar d = CursoBasico();
    d.Cursos[0].NGRUP = 30;
    d.AsigCur[0].NDIV = 62;
    bool dialogo = false;
    O.EjecutaOrganizar(d, {}, Mira(dialogo));
    EXPECT_TRUE(dialogo);
    EXPECT_TRUE(M.Texts().empty());
}

TEST_F(Carga, WorkingStructuresAccountTheLoadedPlacements) {
    TDatosOrganizar d = CursoBasico();
    d.AsigCur[0].NDIV = 2;
    d.TipGrup2 = {
        Colocado(TNCCarga, 2, "A", "A", {{"FRA", "c", ""}}),  // index 2 = NDIV: the row without division
        Colocado(TNCCarga, 1, "A", "A", {{"FRA", "d", ""}}),  // beyond it: dropped to no division
        Colocado(TNCCarga, 4, "C", "A", {{"FRA", "a", ""}}),  // group 2 of a course of 2: not placed
        Colocado(TNCCarga, 3, "B", "A", {{"FRA", "a", ""}}),
        Colocado(TNCCarga, 3, "B", "A", {{"FRA", "b", ""}}),
    };
    ASSERT_TRUE(Prepara(O, d));
    const TEstadoAsig& fra = O.EstAsig[0];
    EXPECT_EQ(O.EstCurso[0].CuentaGrupo, (std::vector<int>{3, 6}));
    // group 0's class without division could not go back into a free row:
    // both rows hold group 1's students, so it stays in the extra row
    EXPECT_EQ(fra.Celdas[fra.C(2, 0)], 3);
    EXPECT_EQ(fra.FilasDiv, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(fra.DivLibres, 1);
    // group 0's class without division has the subject in the group: at
    // split 0, a newcomer of group 0 may not open a division of its own
    EXPECT_EQ(fra.FilasConAlumnos, (std::vector<int>{1, 2}));
    EXPECT_FALSE(O.GrupoEnDivision(0, 0, 0, 0));
    EXPECT_TRUE(O.GrupoEnDivision(0, 0, 0, 1));
    int sinGrupo = 0;
    for (int i = 0; i < O.NumAlumnos; ++i) sinGrupo += O.Alumnos[i].Grupo < 0;
    EXPECT_EQ(sinGrupo, 4 + 8);
}

TEST_F(Carga, StudentsStandLargestTypesLastAndTiesByTypeNumber) {
    TDatosOrganizar d = CursoBasico();
    d.Tipos2 = {Subtipo(TNCCarga, 10, "A", {"FRA"}), Subtipo(TNCCarga, 10, "B", {"FRA"}),
                Subtipo(TNCCarga, 4, "A", {"ALE"})};
    ASSERT_TRUE(Prepara(O, d));
    ASSERT_EQ(O.NumAlumnos, 24);
    EXPECT_EQ(O.Alumnos[0].Tipo, 3);
    EXPECT_EQ(O.Alumnos[4].Tipo, 1);
    EXPECT_EQ(O.Alumnos[23].Tipo, 2);  // placed first: the higher number of two equal types
}

// Placed students whose subject stands in the same division but another
// connection are of two types, and each student is counted in its own.
TEST_F(Carga, EachStudentIsOfTheTypeThatCountsIt) {
    TDatosOrganizar d = CursoBasico();
    d.TipGrup2 = {Colocado(TNCCarga, 2, "A", "A", {{"FRA", "a", "a"}}),
                  Colocado(TNCCarga, 5, "A", "A", {{"FRA", "a", "b"}})};
    ASSERT_TRUE(Prepara(O, d));
    std::vector<int> porTipo(O.CuentaTipos(), 0), cuentas;
    for (int i = 0; i < O.NumAlumnos; ++i) {
        ASSERT_GE(O.Alumnos[i].Tipo, 1);
        ASSERT_LE(O.Alumnos[i].Tipo, O.CuentaTipos());
        ++porTipo[O.Alumnos[i].Tipo - 1];
    }
    for (int t = 0; t < O.CuentaTipos(); ++t) cuentas.push_back(O.Memo.Tipos[t].NAlum);
    EXPECT_EQ(porTipo, cuentas);
}

TEST_F(Carga, SubjectsSharedByAStudentAreTabledOnce) {
    TDatosOrganizar d = CursoBasico();
    d.AsigCur.push_back(Optativa(TNCCarga, "ING", 1, 20, 1, 2, 1));
    d.AsigCuentaOptativas.push_back("ING");
    d.AsigOptativas.push_back("ING");
    d.Tipos2.push_back(Subtipo(TNCCarga, 2, "A", {"ing", "ALE"}));  // codes typed in either case
    ASSERT_TRUE(Prepara(O, d));
    const int n = O.Memo.NumAsignaturas;
    for (int s = 0; s < n; ++s)
        for (int t = 0; t < n; ++t) {
            bool ambas = false;
            for (int i = 0; i < O.NumAlumnos; ++i) {
                bool hs = false, ht = false;
                for (const auto& e : O.Alumnos[i].Asigs) {
                    hs = hs || e.Asig == s;
                    ht = ht || e.Asig == t;
                }
                ambas = ambas || (hs && ht);
            }
            EXPECT_EQ(O.Comparten[s * n + t] != 0, ambas) << s << " " << t;
        }
    EXPECT_TRUE(O.Comparten[1 * n + 3]);  // ALE and ING
}

// A row stands for its count of students rounded to a whole number, and a
// count that is not 0 for one student at least: a negative count typed on
// the types screen is a student still to place, not a row left out of the run.
TEST_F(Carga, ARowStandsForItsRoundedCountAndOneStudentAtLeast) {
    const struct {
        double NAlum;
        int Alumnos;
    } casos[] = {{2, 2}, {1.6, 2}, {0.4, 0}, {0, 0}, {-3, 1}};
    for (const auto& c : casos) {
        TDatosOrganizar d = CursoBasico();
        d.Tipos2 = {Subtipo(TNCCarga, 0, "A", {"MAT", "FRA"})};
        d.TipGrup2 = {Colocado(TNCCarga, 0, "A", "A", {{"FRA", "a", "a"}})};
        d.Tipos2[0].NALUM = d.TipGrup2[0].NALUM = c.NAlum;
        TOrganizadorPrueba o;
        ASSERT_TRUE(o.CargaDatos(d));
        EXPECT_EQ(o.Memo.NumFilas, 2 * c.Alumnos) << c.NAlum;
        EXPECT_EQ(o.TotalAlumnos(), 2 * c.Alumnos) << c.NAlum;
    }
}

// Rows are one type only when their counted subjects are the same ones: a
// row that has fewer than a type, all of them in it, makes a type of its
// own, and so does, with the placement, a placed row whose subject stands in
// another connection.
TEST_F(Carga, RowsAreOneTypeOnlyWithTheSameCountedSubjects) {
    // A row whose one subject is in its last slot.
    const auto enUltimo = [](int NAlum, const char* Asig) {
        TFilaTipos2 t = Subtipo(TNCCarga, NAlum, "A", {});
        t.ASIG[SlotsFila - 1] = Asig;
        return t;
    };
    const struct {
        std::vector<TFilaTipos2> Filas;
        std::vector<TFilaTipGrup2> Colocadas;
        std::vector<int> Tipos;  // students of each type
    } casos[] = {
        {{Subtipo(TNCCarga, 2, "A", {"MAT", "FRA", "ALE"}), Subtipo(TNCCarga, 5, "A", {"MAT", "FRA"})},
         {},
         {2, 5}},
        {{Subtipo(TNCCarga, 2, "A", {"MAT", "FRA"}), Subtipo(TNCCarga, 5, "A", {"MAT"})}, {}, {2, 5}},
        {{Subtipo(TNCCarga, 2, "A", {"MAT", "FRA"}), Subtipo(TNCCarga, 5, "A", {"FRA", "MAT"})}, {}, {7}},
        {{},
         {Colocado(TNCCarga, 2, "A", "A", {{"FRA", "a", "a"}}),
          Colocado(TNCCarga, 5, "A", "A", {{"FRA", "a", "b"}})},
         {2, 5}},
        {{},
         {Colocado(TNCCarga, 2, "A", "A", {{"FRA", "a", "a"}}),
          Colocado(TNCCarga, 5, "A", "A", {{"FRA", "a", "a"}})},
         {7}},
        {{enUltimo(2, "FRA"), enUltimo(5, "ALE"), enUltimo(4, "FRA")}, {}, {6, 5}},
        {{enUltimo(2, "FRA"), Subtipo(TNCCarga, 5, "A", {"MAT"})}, {}, {2, 5}},
    };
    for (const auto& c : casos) {
        TDatosOrganizar d = CursoBasico();
        d.Tipos2 = c.Filas;
        d.TipGrup2 = c.Colocadas;
        TOrganizadorPrueba o;
        ASSERT_TRUE(o.CargaDatos(d));
        o.AgrupaTipos(true);
        std::vector<int> tipos;
        for (int t = 0; t < o.CuentaTipos(); ++t) tipos.push_back(o.Memo.Tipos[t].NAlum);
        EXPECT_EQ(tipos, c.Tipos) << &c - casos;
    }
}

// Before a run the rows loaded in a group are the placed students, those of
// the first group as much as the others: the summary of a dialog closed
// without a run counts them so.
TEST_F(Carga, RowsLoadedInAnyGroupArePlacedBeforeARun) {
    TDatosOrganizar d = CursoBasico();
    d.TipGrup2 = {Colocado(TNCCarga, 3, "A", "A", {{"MAT", "", ""}, {"FRA", "a", "a"}}),
                  Colocado(TNCCarga, 2, "B", "B", {{"MAT", "", ""}, {"ALE", "a", "b"}})};
    bool dialogo = false;
    const TResumenOrganizar r = O.EjecutaOrganizar(d, {}, Mira(dialogo));
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(r.Colocados, 5);
    EXPECT_EQ(r.SinColocar, 8);
}

}  // namespace

namespace {

// A course of one group whose one optional subject, spelt Curso in its
// list, is taken by twelve students who typed it Alumno: two divisions of
// six.
TDatosOrganizar UnaOptativa(const AnsiString& Curso, const AnsiString& Alumno) {
    TDatosOrganizar d = Datos(apoyo::Curso(TNCCarga, 1, 30), {Optativa(TNCCarga, Curso, 2, 6, 2, 1, 1)},
                              {Subtipo(TNCCarga, 12, "A", {Alumno.c_str()})});
    // The types screen's lists: the counted ones from the course's subjects,
    // the others from the students' slots.
    d.AsigOptativas = {Alumno};
    return d;
}

}  // namespace

// A subject code names one subject whatever the case of its letters, up to
// both ends of the alphabet: the students' optional subject is counted
// against the course's list and they are placed in its divisions (a
// subject that is not the course's is no type's and has none). The
// characters next to the letters (@ [ ` {) are no letters: they fold to
// nothing else.
TEST(CodigosSinCaso, AStudentsSubjectTypedInEitherCaseIsTheCoursesSubject) {
    struct Caso {
        const char* Curso;
        const char* Alumno;
        bool Misma;
    } casos[] = {
        {"ABZ", "ABz", true},  {"ABz", "ABZ", true},  {"ZZZ", "zzz", true},  {"ABA", "ABa", true},
        {"ABa", "ABA", true},  {"AAA", "aaa", true},  {"ABZ", "ABZ", true},  {"AB\xD1", "AB\xF1", true},
        {"AB@", "AB`", false}, {"AB`", "AB@", false}, {"AB[", "AB{", false}, {"AB{", "AB[", false},
        {"AB`", "AB`", true},  {"AB{", "AB{", true},  {"ABY", "ABy", true},  {"ABB", "ABb", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Curso) + " / " + c.Alumno);
        TMensajes m;
        TOrganizadorPrueba o;
        const TDatosOrganizar d = UnaOptativa(c.Curso, c.Alumno);
        ASSERT_TRUE(o.CargaDatos(d));
        o.AgrupaTipos(false);
        ASSERT_EQ(o.CuentaTipos(), 1);
        EXPECT_EQ(o.Memo.Tipos[0].Slots[0].Asig, c.Misma ? c.Alumno : "");  // the type's counted subjects

        const TCorrida r = Corre(d);
        ASSERT_TRUE(r.Resultado);
        int enDivision = 0, alumnos = 0;
        for (const auto& f : r.Resultado->TipGrup) {
            alumnos += static_cast<int>(f.NALUM);
            if (AnsiSameText(f.ASIG[0], c.Alumno) && !f.DIV[0].empty())
                enDivision += static_cast<int>(f.NALUM);
        }
        EXPECT_EQ(alumnos, 12);
        EXPECT_EQ(enDivision, c.Misma ? 12 : 0);
    }
}
