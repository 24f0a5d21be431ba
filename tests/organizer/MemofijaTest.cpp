/*
 * Checks the in-memory model the organizer works on and the small helpers around it, with no table
 * or file involved. The sort sees its data only through a compare and a swap callback that take
 * indexes, so a tracing struct can log the exact sequence of calls. The model tests build their
 * own TMemoFija and assert that MemoFija succeeded before they index its arrays; they then fill
 * entries and raise the counts by hand. The rest covers the conversion between indexes and
 * letters, in both directions, and the rule that turns a table's floating-point figure into an
 * int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "organizer/Memofija.h"

namespace {

// Records the calls of the sort over a small array.
struct TTraza {
    std::vector<int> V;
    std::vector<std::string> Llamadas;
    void Ordena() {
        OrdenaShell(
            static_cast<int>(V.size()),
            [&](int i, int j) {
                // The two indexes are joined without a separator, which stays unambiguous only
                // while both have one digit; the longest array here has four elements.
                Llamadas.push_back("c" + std::to_string(i) + std::to_string(j));
                return V[i] - V[j];
            },
            [&](int i, int j) {
                Llamadas.push_back("s" + std::to_string(i) + std::to_string(j));
                std::swap(V[i], V[j]);
            });
    }
};

// The order of calls is compared, not just the sorted result. For {4,3,2,1}, gap 2 swaps 0-2 and
// 1-3, giving {2,1,4,3}; gap 1 swaps 0-1, leaves 1-2, swaps 2-3, then looks back at 1-2 and stops
// because 2 and 3 are in order.
TEST(OrdenaShell, CallsFollowTheHalvingGaps) {
    struct Caso {
        std::vector<int> Entrada;
        std::vector<std::string> Llamadas;
    } casos[] = {
        {{}, {}},
        {{7}, {}},
        {{1, 2}, {"c01"}},
        {{2, 1}, {"c01", "s01"}},
        // gap 1 only: each new element sinks while it is smaller
        {{3, 2, 1}, {"c01", "s01", "c12", "s12", "c01", "s01"}},
        // gap 2 first, then 1; the inner loop stops when j drops below 1
        {{4, 3, 2, 1}, {"c02", "s02", "c13", "s13", "c01", "s01", "c12", "c23", "s23", "c12"}},
    };
    for (const auto& c : casos) {
        TTraza t{c.Entrada, {}};
        t.Ordena();
        EXPECT_EQ(t.Llamadas, c.Llamadas);
        EXPECT_TRUE(std::is_sorted(t.V.begin(), t.V.end()));
    }
}

TEST(MemoFija, LookupsCompareAbbreviationsExactlyAndCodesWithoutCase) {
    TMemoFija m;
    AnsiString tag;
    ASSERT_TRUE(m.MemoFija({}, tag));
    // The array entries exist already, but the search is bounded by NumCursos, still 0 here.
    EXPECT_EQ(m.BuscaCurso("1A", -1), -1);  // no course in use
    m.Cursos[0].Abrev = "1A";
    m.Cursos[1].Abrev = "1A";
    m.Cursos[2].Abrev = "1A ";
    m.NumCursos = 3;
    EXPECT_EQ(m.BuscaCurso("1A", -1), 0);
    // The last argument is the index after which the search goes on: -1 starts at entry 0, and
    // passing the previous hit finds the next duplicate.
    EXPECT_EQ(m.BuscaCurso("1A", 0), 1);
    EXPECT_EQ(m.BuscaCurso("1A ", -1), 2);
    EXPECT_EQ(m.BuscaCurso("1a", -1), -1);
    m.Asignaturas[0] = {"1A", "MAT", 2, 30, 2, 1, 1, {}};
    m.Asignaturas[1] = {"1B", "FRA", 2, 30, 2, 1, 1, {}};
    m.Asignaturas[2] = {"1A", "FRA", 2, 30, 2, 1, 1, {}};
    m.NumAsignaturas = 3;
    // Entry 1 has the right code but belongs to 1B, so the search passes over it to entry 2.
    EXPECT_EQ(m.BuscaAsignatura("1A", "fra", -1), 2);
    EXPECT_EQ(m.BuscaAsignatura("1A", "MAT", 0), -1);
    EXPECT_EQ(m.BuscaAsignatura("1a", "MAT", -1), -1);
}

TEST(MemoFija, AFailedAllocationReportsItsTagAndFreesEverything) {
    for (const char* t :
         {"EN MEMOFIJA 1", "EN MEMOFIJA 2", "EN MEMOFIJA 3", "EN MEMOFIJA 4", "EN MEMOFIJA 41"}) {
        TMemoFija m;
        AnsiString tag;
        // The predicate is asked with the tag of an allocation and makes it fail by returning
        // true; the empty one used in the other tests lets them all succeed.
        EXPECT_FALSE(m.MemoFija([&](const AnsiString& x) { return x == t; }, tag));
        EXPECT_EQ(tag, t);
        EXPECT_FALSE(m.Reservada());
        EXPECT_TRUE(m.Nombres.empty() && m.Cursos.empty() && m.Asignaturas.empty());
        m.LiberaMemoFija();  // twice is harmless
    }
    EXPECT_EQ(TextoMemInsuf("EN MEMOFIJA 1"), "MEMORIA INSUFICIENTE EN MEMOFIJA 1");
}

TEST(MemoFija, InitialRecordsCarryTheFirstCourseAndOpenLimits) {
    TMemoFija m;
    AnsiString tag;
    ASSERT_TRUE(m.MemoFija({}, tag));
    EXPECT_EQ(m.Cursos[0].NMaxAl[29], 1000);
    EXPECT_EQ(m.Asignaturas[5].NMaxAl[0], 1000);
    // Set before IniciaFilaTipo, which takes the row's Curso from the first course as it stands at
    // the call.
    m.Cursos[0].Abrev = "2B";
    TFilaTipo t;
    m.IniciaFilaTipo(t);
    EXPECT_EQ(t.Curso, "2B");
    EXPECT_EQ(t.Numero, -1);
    EXPECT_EQ(t.Grupo, -1);
    EXPECT_EQ(t.Slots[19].Div, -1);
    EXPECT_EQ(t.Slots[19].Con, -1);
}

// A model allocated again over one a run used starts as a new one: nothing
// of the earlier rows, courses or counts is left.
TEST(MemoFija, AllocatingAgainStartsFromTheInitialState) {
    TMemoFija m;
    AnsiString tag;
    ASSERT_TRUE(m.MemoFija({}, tag));
    m.Nombres[3] = "MAT";
    m.Cursos[0] = {"1A", 4, 30, {}};
    m.Asignaturas[2] = {"1A", "FRA", 2, 30, 2, 1, 1, {}};
    // The fields checked after the second allocation get values other than their initial ones, so
    // one that was not reset shows up.
    for (auto* filas : {&m.Tipos, &m.Filas}) {
        TFilaTipo& f = (*filas)[7];
        f.Numero = 7;
        f.NAlum = 3;
        f.Curso = "1A";
        f.Grupo = 2;
        f.Opcion = 'B';
        f.Repite = f.Selec = true;
        f.Slots[19] = {"ING", 1, 4};
    }
    m.NumNombres = m.NumCursos = m.NumAsignaturas = m.NumTipos = m.NumFilas = 9;

    ASSERT_TRUE(m.MemoFija({}, tag));
    EXPECT_EQ(m.Nombres[3], "");
    EXPECT_EQ(m.Cursos[0].Abrev, "");
    EXPECT_EQ(m.Cursos[0].NGrup, 0);
    EXPECT_EQ(m.Cursos[0].NMaxAl[0], 1000);
    EXPECT_EQ(m.Asignaturas[2].Asig, "");
    EXPECT_EQ(m.Asignaturas[2].NMaxAl[29], 1000);
    for (const auto* filas : {&m.Tipos, &m.Filas}) {
        const TFilaTipo& f = (*filas)[7];
        EXPECT_EQ(f.Numero, -1);
        EXPECT_EQ(f.NAlum, 0);
        // Both the old row and the old first course held "1A", so neither may leak into the new
        // row.
        EXPECT_EQ(f.Curso, "");
        EXPECT_EQ(f.Grupo, -1);
        EXPECT_EQ(f.Opcion, 0);
        EXPECT_FALSE(f.Repite || f.Selec);
        EXPECT_EQ(f.Slots[19].Asig, "");
        EXPECT_EQ(f.Slots[19].Div, -1);
        EXPECT_EQ(f.Slots[19].Con, -1);
    }
    EXPECT_EQ(m.NumNombres + m.NumCursos + m.NumAsignaturas + m.NumTipos + m.NumFilas, 0);
}

// An alphabet has 62 characters, and its zero comes after the nine: ABC puts "a" at 26 and "0" at
// 61, while N123 starts with "1" at 0 and has "0" at 9. Index -1 and the empty text stand for each
// other.
TEST(Numeracion, LettersAreWrittenAndReadInTheChosenAlphabet) {
    struct Caso {
        TNumeracion N;
        int Indice;
        const char* Texto;
    } casos[] = {
        {TNumeracion::ABC, 0, "A"},   {TNumeracion::ABC, 1, "B"},  {TNumeracion::ABC, 26, "a"},
        {TNumeracion::ABC, 61, "0"},  {TNumeracion::N123, 0, "1"}, {TNumeracion::N123, 9, "0"},
        {TNumeracion::N123, 10, "a"}, {TNumeracion::abc, 0, "a"},  {TNumeracion::abc, 26, "A"},
        {TNumeracion::abc, -1, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EscribeNumero(c.N, c.Indice), c.Texto);
        EXPECT_EQ(LeeNumero(c.N, c.Texto), c.Indice);
        EXPECT_EQ(LeeConexion(c.N, c.Texto), c.Indice);
    }
    EXPECT_EQ(LeeNumero(TNumeracion::ABC, "?"), -1);
    EXPECT_EQ(LeeNumero(TNumeracion::ABC, "B1"), 1);  // a group label reads by its first letter
    // Unlike LeeNumero, LeeConexion reads the whole text, so one unknown character spoils it.
    EXPECT_EQ(LeeConexion(TNumeracion::ABC, "A?"), -1);
}

TEST(Numeracion, ConnectionNumbersPastTheAlphabetTakeMoreLettersAndReadBack) {
    for (TNumeracion n : {TNumeracion::ABC, TNumeracion::N123, TNumeracion::abc}) {
        for (int i = 0; i < 5000; ++i) {
            const AnsiString t = EscribeNumero(n, i);
            // One letter covers 0 to 61, two cover the next 3844 numbers, 62 to 3905, and three
            // begin at 3906; 5000 rounds therefore cross both changes of length.
            ASSERT_EQ(t.size(), i < 62 ? 1u : i < 62 + 62 * 62 ? 2u : 3u);
            ASSERT_EQ(LeeConexion(n, t), i);
        }
        const AnsiString ultimo = EscribeNumero(n, MaxConexionEscribible);
        EXPECT_EQ(ultimo.size(), 3u);
        EXPECT_EQ(LeeConexion(n, ultimo), MaxConexionEscribible);
    }
    // Each length starts again at the first letter, so 61 is followed by "AA", not "BA" as in
    // ordinary base 62.
    EXPECT_EQ(EscribeNumero(TNumeracion::ABC, 62), "AA");
}

// The value goes to the nearest whole number, so 2.9999999 gives 3 where a plain cast would give
// 2. NaN becomes 0 and figures outside the int range stop at its ends, since casting either
// directly is undefined in C++.
TEST(FilasOrganizar, TableNumbersBecomeWholeNumbersByOneRule) {
    struct Caso {
        double V;
        int E;
    } casos[] = {{3.0, 3}, {2.9999999, 3}, {-1.0, -1}, {0.4, 0}, {NAN, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& c : casos) EXPECT_EQ(EnteroDeTabla(c.V), c.E) << c.V;
}

}  // namespace
