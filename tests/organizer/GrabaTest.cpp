// The write-back: counted rows, group, division and connection letters of
// the chosen alphabets, canonical numbers, and a result that reloads into a
// later run the way it was made.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/organizer/Apoyo.h"
#include "tests/organizer/EscuelaSintetica.h"
#include "tests/organizer/Validador.h"

namespace {

using namespace apoyo;

const AnsiString TNCGraba = "4ESO03";

struct Grabacion : TPrueba {
    TOrganizadorPrueba O;
};

TFilaAsigCur Comun(const AnsiString& Codigo) {
    TFilaAsigCur a;
    a.TNC = TNCGraba;
    a.ASIG = Codigo;
    a.TIPO = 2;
    return a;
}

TEST_F(Grabacion, EqualStudentsOfAGroupBecomeOneRowAndAWholeGroupClassHasNoDivision) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 1, 30), {Optativa(TNCGraba, "X", 1, 30, 1, 1, 1), Comun("LEN")},
                              {Subtipo(TNCGraba, 2, "A", {"LEN", "X"})});
    d.Tipos2[0].REPITE = true;
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Tipos.size(), 1u);
    EXPECT_EQ(r->Tipos[0].NALUM, 0);  // placed: counted in tipgrup
    EXPECT_FALSE(r->Tipos[0].REPITE);
    ASSERT_EQ(r->TipGrup.size(), 1u);
    const TFilaTipGrup& t = r->TipGrup[0];
    EXPECT_EQ(t.NALUM, 2);
    EXPECT_EQ(t.GRUPO, "A");
    EXPECT_EQ(t.TNCG, TNCGraba + "A");
    EXPECT_EQ(t.OPCION, "A");
    EXPECT_FALSE(t.REPITE);
    EXPECT_EQ(t.ASIG[0], "X");
    EXPECT_EQ(t.ASIG[1], "LEN");
    EXPECT_EQ(t.DIV[0], "");
    EXPECT_EQ(t.CON[0], "");
}

// Students who take none of the counted subjects still get a group, and
// their row is written with its subjects from the first column on, every
// one of a full row of them: a gap or a subject fewer would be another
// student's choice in the tables and on the lists.
TEST_F(Grabacion, ARowWithoutCountedSubjectsIsWrittenFromItsFirstColumnWithAllItsSubjects) {
    std::vector<TFilaAsigCur> asigs = {Optativa(TNCGraba, "X", 1, 30, 1, 1, 1)};
    std::vector<AnsiString> comunes;
    for (int k = 0; k < SlotsFila; ++k) {
        comunes.push_back(AnsiString(k < 9 ? "C0" : "C") + IntToStr(k + 1));
        asigs.push_back(Comun(comunes.back()));
    }
    for (const size_t cuantas : {size_t(1), size_t(SlotsFila)}) {
        SCOPED_TRACE(cuantas);
        TFilaTipos2 sinContadas = Subtipo(TNCGraba, 1, "B", {});
        for (size_t k = 0; k < cuantas; ++k) sinContadas.ASIG[k] = comunes[k];
        TDatosOrganizar d =
            Datos(Curso(TNCGraba, 1, 30), asigs, {Subtipo(TNCGraba, 2, "A", {"X"}), sinContadas});
        TOrganizadorPrueba o;
        auto r = Organiza(o, d, 1);
        ASSERT_TRUE(r);
        const TFilaTipGrup* sin = nullptr;
        for (const auto& t : r->TipGrup)
            if (t.OPCION == "B") sin = &t;
        ASSERT_NE(sin, nullptr);
        EXPECT_EQ(sin->GRUPO, "A");
        for (int k = 0; k < SlotsFila; ++k) EXPECT_EQ(sin->ASIG[k], k < int(cuantas) ? comunes[k] : "") << k;
    }
}

TEST_F(Grabacion, ARunThatPlacesNobodyRewritesTheSubtypesOnly) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 2, 30), {Optativa(TNCGraba, "Q", 1, 30, 1, 1, 0)},
                              {Subtipo(TNCGraba, 3, "A", {"Q"}), Subtipo(TNCGraba, 2, "B", {"Q"}),
                               Subtipo(TNCGraba, 1, "A", {"Q"})});
    // counted but not optional: it offers no connection code, so nobody fits
    d.AsigOptativas.clear();
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->TipGrup.empty());
    ASSERT_EQ(r->Tipos.size(), 2u);
    EXPECT_EQ(r->Tipos[0].NALUM + r->Tipos[1].NALUM, 6);
    EXPECT_EQ(r->Tipos[0].N, 0);
    EXPECT_EQ(r->Tipos[1].N, 1);
}

TEST_F(Grabacion, LabelsAreWrittenInTheAlphabetsInForceWhenTheDialogCloses) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 12, 30), {Optativa(TNCGraba, "X", 2, 30, 2, 1, 1)}, {});
    d.TipGrup2 = {Colocado(TNCGraba, 2, "J", "", {{"X", "a", "a"}}),
                  Colocado(TNCGraba, 3, "K", "", {{"X", "a", "a"}})};
    TOpcionesOrganizar cierre;
    cierre.Grupo = cierre.Division = cierre.Conexion = TNumeracion::N123;
    auto r = Organiza(O, d, 2, {}, {}, cierre);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->TipGrup.size(), 2u);
    EXPECT_EQ(r->TipGrup[0].GRUPO, "0");  // index 9
    EXPECT_EQ(r->TipGrup[0].TNCG, TNCGraba + "0");
    EXPECT_EQ(r->TipGrup[1].GRUPO, "a");  // index 10
    for (const auto& t : r->TipGrup) {
        EXPECT_EQ(t.DIV[0], "1");
        EXPECT_EQ(t.CON[0], "1");
    }
}

// Each label takes its own alphabet: a user who numbers the divisions
// 1, 2, 3 and the connections a, b, c finds each column written in its own,
// never one in the other's.
TEST_F(Grabacion, DivisionsAndConnectionsAreEachWrittenInTheirOwnAlphabet) {
    struct Caso {
        TNumeracion Division, Conexion;
        const char *Div, *Con;
    } casos[] = {{TNumeracion::N123, TNumeracion::abc, "1", "a"},
                 {TNumeracion::abc, TNumeracion::N123, "a", "1"},
                 {TNumeracion::ABC, TNumeracion::abc, "A", "a"}};
    for (const auto& c : casos) {
        TDatosOrganizar d = Datos(Curso(TNCGraba, 12, 30), {Optativa(TNCGraba, "X", 2, 30, 2, 1, 1)}, {});
        d.TipGrup2 = {Colocado(TNCGraba, 2, "J", "", {{"X", "a", "a"}}),
                      Colocado(TNCGraba, 3, "K", "", {{"X", "a", "a"}})};
        TOpcionesOrganizar cierre;
        cierre.Division = c.Division;
        cierre.Conexion = c.Conexion;
        TOrganizadorPrueba o;
        auto r = Organiza(o, d, 2, {}, {}, cierre);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->TipGrup.size(), 2u);
        for (const auto& t : r->TipGrup) {
            EXPECT_EQ(t.DIV[0], c.Div) << c.Div << "/" << c.Con;
            EXPECT_EQ(t.CON[0], c.Con) << c.Div << "/" << c.Con;
        }
    }
}

// The screen hands in the alphabets the user chose in an earlier dialog: the
// stored labels are read in them, whatever the organizer held before. "a" is
// group 10 under "1,2,3 ..." and 26 under "A,B,C ...".
TEST_F(Grabacion, StoredLabelsAreReadInTheAlphabetsHandedInWhenTheOrganizerStarts) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 30, 30), {Optativa(TNCGraba, "X", 2, 30, 2, 1, 1)}, {});
    d.TipGrup2 = {Colocado(TNCGraba, 2, "a", "", {{"X", "a", "a"}})};
    TOpcionesOrganizar inicio;
    inicio.Grupo = TNumeracion::N123;
    auto r = O.EjecutaOrganizar(d, inicio, [&](ISesionOrganizar& S) {
        S.Organiza(TModoOrganizar::NoColocados, inicio);
        return TOpcionesOrganizar{};
    });
    ASSERT_TRUE(r.Filas);
    ASSERT_EQ(r.Filas->TipGrup.size(), 1u);
    EXPECT_EQ(r.Filas->TipGrup[0].GRUPO, "K");  // index 10
    EXPECT_EQ(r.Filas->TipGrup[0].TNCG, TNCGraba + "K");
}

TEST_F(Grabacion, DivisionsAreRenumberedFromZeroWhateverIndexesTheyHad) {
    struct Caso {
        const char* Baja;
        const char* Alta;
    } casos[] = {{"b", "d"}, {"4", "6"}};  // indexes 1 and 3; 55 and 57
    for (const auto& c : casos) {
        TDatosOrganizar d = Datos(Curso(TNCGraba, 3, 30), {Optativa(TNCGraba, "X", 60, 30, 60, 1, 2)}, {});
        d.TipGrup2 = {Colocado(TNCGraba, 2, "A", "", {{"X", c.Baja, "a"}}),
                      Colocado(TNCGraba, 2, "B", "", {{"X", c.Baja, "a"}}),
                      Colocado(TNCGraba, 2, "A", "", {{"X", c.Alta, "b"}}),
                      Colocado(TNCGraba, 2, "C", "", {{"X", c.Alta, "b"}})};
        TMensajes m;
        TOrganizadorPrueba o;
        auto r = Organiza(o, d, 2);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->TipGrup.size(), 4u);
        std::map<AnsiString, std::set<AnsiString>> divisiones;  // connection -> divisions
        for (const auto& t : r->TipGrup) divisiones[t.CON[0]].insert(t.DIV[0]);
        EXPECT_EQ(divisiones, (std::map<AnsiString, std::set<AnsiString>>{{"a", {"a"}}, {"b", {"b"}}}));
    }
}

TEST_F(Grabacion, AClassSeveralRowsHoldGetsAConnectionOfItsOwn) {
    const TDatosOrganizar d =
        Datos(Curso(TNCGraba, 1, 30),
              {Optativa(TNCGraba, "X", 1, 30, 1, 1, 1), Optativa(TNCGraba, "Y", 1, 30, 1, 2, 1)},
              {Subtipo(TNCGraba, 3, "A", {"X", "Y"}), Subtipo(TNCGraba, 2, "A", {"X"})});
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->TipGrup.size(), 2u);
    EXPECT_NE(r->TipGrup[0].CON[0], "");
    EXPECT_EQ(r->TipGrup[0].CON[0], r->TipGrup[1].CON[0]);
    EXPECT_EQ(r->TipGrup[0].DIV[0], "");
    // The row of fewer subjects writes no division or connection where it
    // has no subject: another program reading tipgrup finds nothing beside an
    // empty ASIG.
    int vacias = 0;
    for (const TFilaTipGrup& t : r->TipGrup)
        for (int k = 0; k < SlotsFila; ++k) {
            if (!t.ASIG[k].empty()) continue;
            ++vacias;
            EXPECT_EQ(t.DIV[k], "") << k;
            EXPECT_EQ(t.CON[k], "") << k;
        }
    EXPECT_EQ(vacias, 2 * SlotsFila - 3);
}

// Three rows of one group share a class: the third row joins the number the
// first two got, so the timetable keeps all three in one class.
TEST_F(Grabacion, AClassThreeRowsHoldIsOneConnectionInEveryRow) {
    const TDatosOrganizar d =
        Datos(Curso(TNCGraba, 1, 30),
              {Optativa(TNCGraba, "X", 1, 30, 1, 1, 1), Optativa(TNCGraba, "Y", 1, 30, 1, 2, 1),
               Optativa(TNCGraba, "Z", 1, 30, 1, 3, 1)},
              {Subtipo(TNCGraba, 3, "A", {"X", "Y"}), Subtipo(TNCGraba, 2, "A", {"X", "Z"}),
               Subtipo(TNCGraba, 1, "A", {"X"})});
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->TipGrup.size(), 3u);
    std::set<AnsiString> conexionesDeX;
    for (const TFilaTipGrup& t : r->TipGrup)
        for (int k = 0; k < SlotsFila; ++k)
            if (t.ASIG[k] == "X") conexionesDeX.insert(t.CON[k]);
    EXPECT_EQ(conexionesDeX.size(), 1u);
    EXPECT_EQ(conexionesDeX.count(""), 0u);
}

// A class of one group that two rows hold takes the label next to the
// connections the search made: the labels run on without a gap.
TEST_F(Grabacion, AClassOfItsOwnTakesTheLabelAfterTheSearchsConnections) {
    TDatosOrganizar d =
        Datos(Curso(TNCGraba, 12, 30),
              {Optativa(TNCGraba, "X", 2, 30, 2, 1, 1), Optativa(TNCGraba, "Y", 1, 30, 1, 2, 1)}, {});
    d.TipGrup2 = {Colocado(TNCGraba, 2, "J", "", {{"X", "a", "a"}, {"Y", "", ""}}),
                  Colocado(TNCGraba, 1, "J", "", {{"Y", "", ""}}),
                  Colocado(TNCGraba, 3, "K", "", {{"X", "a", "a"}})};
    TOpcionesOrganizar cierre;
    cierre.Conexion = TNumeracion::N123;
    auto r = Organiza(O, d, 3, {}, {}, cierre);
    ASSERT_TRUE(r);
    std::map<AnsiString, std::set<AnsiString>> conexiones;  // subject -> its connections
    for (const TFilaTipGrup& t : r->TipGrup)
        for (int k = 0; k < SlotsFila; ++k)
            if (!t.ASIG[k].empty()) conexiones[t.ASIG[k]].insert(t.CON[k]);
    EXPECT_EQ(conexiones, (std::map<AnsiString, std::set<AnsiString>>{{"X", {"1"}}, {"Y", {"2"}}}));
}

// A group split in two divisions of a subject, each held by two rows: the
// rows of one division share a connection, and the two divisions are two
// classes, never one.
TEST_F(Grabacion, TheDivisionsOfAGroupHeldBySeveralRowsAreConnectedApart) {
    TDatosOrganizar d =
        Datos(Curso(TNCGraba, 1, 30),
              {Optativa(TNCGraba, "X", 2, 30, 2, 1, 1), Optativa(TNCGraba, "Y", 1, 30, 1, 2, 1)}, {});
    d.TipGrup2 = {Colocado(TNCGraba, 3, "A", "", {{"X", "a", ""}, {"Y", "", ""}}),
                  Colocado(TNCGraba, 2, "A", "", {{"X", "a", ""}}),
                  Colocado(TNCGraba, 3, "A", "", {{"X", "b", ""}, {"Y", "", ""}}),
                  Colocado(TNCGraba, 2, "A", "", {{"X", "b", ""}})};
    auto r = Organiza(O, d, 2);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->TipGrup.size(), 4u);
    std::map<AnsiString, std::set<AnsiString>> conexiones;  // division of X -> its connections
    for (const TFilaTipGrup& t : r->TipGrup)
        for (int k = 0; k < SlotsFila; ++k)
            if (t.ASIG[k] == "X") conexiones[t.DIV[k]].insert(t.CON[k]);
    ASSERT_EQ(conexiones.size(), 2u);
    for (const auto& [div, cons] : conexiones) {
        EXPECT_EQ(cons.size(), 1u) << div;
        EXPECT_EQ(cons.count(""), 0u) << div;
    }
    EXPECT_NE(*conexiones.begin()->second.begin(), *conexiones.rbegin()->second.begin());
}

// Rows of twenty subjects, all a row holds: every one of them, the last
// too, is written back with the connection its class got.
TEST_F(Grabacion, RowsOfTwentySubjectsAreWrittenBackWhole) {
    std::vector<TFilaAsigCur> asigs;
    TFilaTipos2 fila = Subtipo(TNCGraba, 3, "A", {});
    for (int k = 0; k < SlotsFila; ++k) {
        const AnsiString codigo = AnsiString(k < 9 ? "S0" : "S") + IntToStr(k + 1);
        asigs.push_back(Optativa(TNCGraba, codigo, 1, 30, 1, k + 1, 1));
        fila.ASIG[k] = codigo;
    }
    TFilaTipos2 otra = fila;
    otra.NALUM = 2;
    otra.OPCION = "B";
    const TDatosOrganizar d = Datos(Curso(TNCGraba, 1, 30), asigs, {fila, otra});
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->TipGrup.size(), 2u);
    // Each class is the two rows' own: one connection each, the same in both rows.
    const TFilaTipGrup& a = r->TipGrup[0];
    const TFilaTipGrup& b = r->TipGrup[1];
    std::set<AnsiString> asignaturas, conexiones;
    for (int k = 0; k < SlotsFila; ++k) {
        asignaturas.insert(a.ASIG[k]);
        conexiones.insert(a.CON[k]);
        EXPECT_EQ(b.ASIG[k], a.ASIG[k]) << k;
        EXPECT_EQ(b.CON[k], a.CON[k]) << k;
        EXPECT_EQ(a.DIV[k], "") << k;
        EXPECT_EQ(b.DIV[k], "") << k;
    }
    asignaturas.erase("");
    conexiones.erase("");
    EXPECT_EQ(asignaturas.size(), size_t(SlotsFila));
    EXPECT_EQ(conexiones.size(), size_t(SlotsFila));
}

// A class a group has in the row without division, with no division row
// free to go back into, stays there through a run and is written back
// without division: it gets no letter of a division the subject lacks.
TEST_F(Grabacion, AClassLeftInTheRowWithoutDivisionIsWrittenWithoutOne) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 2, 30), {Optativa(TNCGraba, "X", 2, 30, 2, 1, 2)}, {});
    d.TipGrup2 = {Colocado(TNCGraba, 3, "A", "", {{"X", "c", ""}}),  // index 2 = NDIV: no division
                  Colocado(TNCGraba, 2, "A", "", {{"X", "a", "a"}}),
                  Colocado(TNCGraba, 2, "B", "", {{"X", "a", "a"}}),
                  Colocado(TNCGraba, 2, "B", "", {{"X", "b", "b"}})};
    auto r = Organiza(O, d, 2);
    ASSERT_TRUE(r);
    std::map<std::pair<AnsiString, AnsiString>, int> porClase;  // (group, division) -> students
    for (const auto& t : r->TipGrup) porClase[{t.GRUPO, t.DIV[0]}] += t.NALUM;
    EXPECT_EQ(porClase, (std::map<std::pair<AnsiString, AnsiString>, int>{
                            {{"A", ""}, 3}, {{"A", "a"}, 2}, {{"B", "a"}, 2}, {{"B", "b"}, 2}}));
}

// The written result, reloaded with three late students, leaves room for
// them: the classes a group has on its own are written without division,
// and must not take divisions away when they come back.
TEST_F(Grabacion, AWrittenResultReloadsWithTheRoomItHad) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 2, 15), {Optativa(TNCGraba, "X", 2, 20, 2, 1, 2)},
                              {Subtipo(TNCGraba, 20, "", {"X"})});
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->TipGrup.size(), 2u);
    for (const auto& t : r->TipGrup)
        EXPECT_EQ(t.DIV[0], "") << "the fixture must write classes without division";

    Recarga(d, *r);
    d.Tipos2.push_back(Subtipo(TNCGraba, 3, "", {"X"}));
    const TCorrida c = Corre(d, 2);
    ASSERT_TRUE(c.Resultado);
    EXPECT_EQ(c.SinGrupo, 0);
    for (const auto& f : validador::Todo(d, c.Colocacion, *c.Resultado, false)) ADD_FAILURE() << f;
}

// Late students of a type a former run placed: after the first batch the
// students the groups already hold, kept or just placed, are no longer to
// place, so the two left ask for two places and join the nine of B. Counted
// as still to place they would ask for seven, find no room in B and open
// divisions in an empty group.
TEST_F(Grabacion, TheLastLateStudentsOfATypeAskOnlyForTheirOwnRoom) {
    TDatosOrganizar d = Datos(Curso(TNCGraba, 3, 15), {Optativa(TNCGraba, "X", 2, 20, 2, 1, 2)},
                              {Subtipo(TNCGraba, 6, "", {"X"})});
    auto r = Organiza(O, d, 1);
    ASSERT_TRUE(r);
    Recarga(d, *r);
    d.Tipos2.push_back(Subtipo(TNCGraba, 20, "", {"X"}));
    TOpcionesOrganizar op;
    op.Optimos = true;
    const TCorrida c = Corre(d, 2, op);
    ASSERT_TRUE(c.Resultado);
    EXPECT_EQ(c.SinGrupo, 0);
    std::map<AnsiString, int> porGrupo;
    for (const auto& t : c.Resultado->TipGrup) porGrupo[t.GRUPO] += t.NALUM;
    EXPECT_EQ(porGrupo, (std::map<AnsiString, int>{{"A", 15}, {"B", 11}}));
    for (const auto& f : validador::Todo(d, c.Colocacion, *c.Resultado, false)) ADD_FAILURE() << f;
}

// Passing the result to the students, as the placing step does: the first
// row with students left whose subjects include all of the student's.
int SinRow(const std::vector<escuela::TAlumno>& Alumnos, std::vector<TFilaTipGrup> Filas) {
    int sin = 0;
    for (const auto& a : Alumnos) {
        bool puesto = false;
        for (auto& f : Filas) {
            if (f.NALUM == 0) continue;
            const bool cubre = std::all_of(a.Asigs.begin(), a.Asigs.end(), [&](const AnsiString& s) {
                return std::any_of(f.ASIG.begin(), f.ASIG.end(),
                                   [&](const AnsiString& x) { return AnsiSameText(x, s); });
            });
            if (!cubre) continue;
            --f.NALUM;
            puesto = true;
            break;
        }
        sin += !puesto;
    }
    return sin;
}

TEST_F(Grabacion, OnTheSampleSchoolEveryStudentGetsAGroupWhenTheResultIsPlaced) {
    escuela::TEscuela e = escuela::Genera({60, 2, 7, 2, false, 21});
    std::erase_if(e.Alumnos, [](const escuela::TAlumno& a) { return a.ANULAR; });
    e.Datos.Tipos2 = escuela::Subtipos(e.TNC, e.Alumnos);
    escuela::Listas(e.Datos, e.Alumnos);
    const TCorrida c = Corre(e.Datos);
    ASSERT_TRUE(c.Resultado);
    EXPECT_EQ(c.SinGrupo, 0);
    for (const auto& f : validador::Todo(e.Datos, c.Colocacion, *c.Resultado, false)) ADD_FAILURE() << f;
    EXPECT_EQ(SinRow(e.Alumnos, c.Resultado->TipGrup), 0);
}

}  // namespace
