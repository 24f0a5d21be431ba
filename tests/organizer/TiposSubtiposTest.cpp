// The subtype computation without tables: order dependence, what makes two
// students share a subtype, the packing of slots and the numbering.
#include <gtest/gtest.h>

#include <set>

#include "organizer/Subtipos.h"
#include "tests/organizer/TiposFilasPrueba.h"

using namespace tipos_prueba;

namespace {

// One subtype a case expects. Asigs is compared with what AsignaturasDe reads from the slots, so
// order and spelling count: the cases expect the subjects as the first student of the subtype
// wrote them.
struct TEsperado {
    std::vector<AnsiString> Asigs;
    int NAlum;
};

struct TCasoSubtipos {
    const char* Nombre;
    std::vector<TFilaAlumno> Alumnos;
    std::vector<TEsperado> Subtipos;
};

}  // namespace

// A student joins an existing subtype of the same OPCION and REPITE when it already has all of the
// student's subjects. So {A, B} followed by {A} gives one subtype of 2, while {A} followed by {A,
// B} gives two, since B is missing from the first. In the case of the characters next to the
// letters, @ and ` are 32 apart, as are [ and {, the same distance as between a capital and its
// small letter; folding that reached one character too far would merge them.
TEST(TiposSubtipos, CountingFollowsTheRulesOfTheTable) {
    const std::vector<TCasoSubtipos> casos = {
        {"larger set first makes one subtype",
         {Alu("", false, {"A", "B"}), Alu("", false, {"A"})},
         {{{"A", "B"}, 2}}},
        {"smaller set first makes two",
         {Alu("", false, {"A"}), Alu("", false, {"A", "B"})},
         {{{"A"}, 1}, {{"A", "B"}, 1}}},
        {"same subjects share",
         {Alu("", false, {"M", "F"}), Alu("", false, {"M", "F"}), Alu("", false, {"F", "M"})},
         {{{"M", "F"}, 3}}},
        {"REPITE apart", {Alu("", false, {"M"}), Alu("", true, {"M"})}, {{{"M"}, 1}, {{"M"}, 1}}},
        {"OPCION apart, exactly", {Alu("A", false, {"M"}), Alu("a", false, {"M"})}, {{{"M"}, 1}, {{"M"}, 1}}},
        {"letter case of codes ignored", {Alu("", false, {"MAT"}), Alu("", false, {"mat"})}, {{{"MAT"}, 2}}},
        {"up to both ends of the alphabet",
         {Alu("", false, {"ABz", "aBA"}), Alu("", false, {"ABZ", "ABa"}), Alu("", false, {"abz"})},
         {{{"ABz", "aBA"}, 3}}},
        {"the characters next to the letters are no letters",
         {Alu("", false, {"AB`"}), Alu("", false, {"AB@"}), Alu("", false, {"AB{"}), Alu("", false, {"AB["})},
         {{{"AB`"}, 1}, {{"AB@"}, 1}, {{"AB{"}, 1}, {{"AB["}, 1}}},
        {"no subjects fits the first of its kind",
         {Alu("", false, {"M", "F"}), Alu("", false, {})},
         {{{"M", "F"}, 2}}},
        {"annulled students are not counted",
         {Alu("", false, {"M"}, true), Alu("", false, {"F"})},
         {{{"F"}, 1}}},
        {"no students, no subtypes", {}, {}},
    };
    for (const auto& c : casos) {
        std::vector<TFilaSubtipo> subtipos;
        // A fresh numerator for each case, so that numbering starts again at 10000.
        TNumeradorFilas numerador;
        CuentaSubtipos(subtipos, c.Alumnos, numerador);
        // An ASSERT, because the loop below indexes both vectors with the same i.
        ASSERT_EQ(subtipos.size(), c.Subtipos.size()) << c.Nombre;
        for (size_t i = 0; i < subtipos.size(); ++i) {
            EXPECT_EQ(AsignaturasDe(subtipos[i].ASIG), c.Subtipos[i].Asigs) << c.Nombre;
            EXPECT_EQ(subtipos[i].NALUM, c.Subtipos[i].NAlum) << c.Nombre;
            // Numbers follow the order in which subtypes are created: the first gets 10000, the
            // second 10001.
            EXPECT_EQ(subtipos[i].N, 10000 + static_cast<int>(i)) << c.Nombre;
        }
    }
}

TEST(TiposSubtipos, GapsInTheStudentsSlotsArePackedFromSlotOne) {
    TFilaAlumno a = Alu("B", true, {});
    // Slot 1 is left empty between the two subjects; the subtype must hold FRA in slot 1, not in
    // slot 2.
    a.ASIG[0] = "MAT";
    a.ASIG[2] = "FRA";
    std::vector<TFilaSubtipo> subtipos;
    TNumeradorFilas numerador;
    CuentaSubtipos(subtipos, {a}, numerador);
    ASSERT_EQ(subtipos.size(), 1u);
    EXPECT_EQ(subtipos[0].ASIG, Huecos({"MAT", "FRA"}));
    EXPECT_EQ(subtipos[0].OPCION, "B");
    EXPECT_TRUE(subtipos[0].REPITE);
    EXPECT_EQ(subtipos[0].TNC, "DESO4");
}

// Answering No to "Borrar tipos?" counts every student again on top: the
// counts double, no subtype is added, and a third run that adds subtypes
// never reuses a number of the first run.
TEST(TiposSubtipos, RecountingKeepsSubtypesAndNeverReusesANumber) {
    // The first run makes two subtypes: {M, F} with 2 students, as {M} fits into it, and {I} with
    // 1, apart because of REPITE. They take 10000 and 10001.
    const std::vector<TFilaAlumno> alumnos = {Alu("", false, {"M", "F"}), Alu("", false, {"M"}),
                                              Alu("", true, {"I"})};
    std::vector<TFilaSubtipo> subtipos;
    TNumeradorFilas numerador;
    CuentaSubtipos(subtipos, alumnos, numerador);
    const auto primera = subtipos;
    // The same vector and numerator go in again: the rows already there are matched and added to,
    // so the counts become 4 and 2.
    CuentaSubtipos(subtipos, alumnos, numerador);
    ASSERT_EQ(subtipos.size(), primera.size());
    for (size_t i = 0; i < subtipos.size(); ++i) EXPECT_EQ(subtipos[i].NALUM, 2 * primera[i].NALUM);

    CuentaSubtipos(subtipos, {Alu("C", false, {"X"})}, numerador);
    // A set drops duplicates, so equal sizes mean that no number is repeated.
    std::set<int> numeros;
    for (const auto& s : subtipos) numeros.insert(s.N);
    EXPECT_EQ(numeros.size(), subtipos.size());
    EXPECT_EQ(subtipos.back().N, 10002);
}

TEST(TiposSubtipos, NumbersStayClearOfStoredRowsAboveTenThousand) {
    TNumeradorFilas numerador;
    numerador.Observa(10004);  // a row of the stored tables
    std::vector<TFilaSubtipo> subtipos;
    CuentaSubtipos(subtipos, {Alu("", false, {"M"})}, numerador);
    EXPECT_EQ(subtipos[0].N, 10005);
}

// A number seen in use is never handed out, even when it is the very number
// due next.
TEST(TiposSubtipos, ANumberSeenInUseIsNeverHandedOut) {
    // Vistos are the numbers observed before counting, Primero the first one then given. In the
    // last case they come out of order and leave 10002 free, yet the next is 10005: it goes above
    // the highest seen and fills no gap.
    const struct {
        std::vector<int> Vistos;
        int Primero;
    } casos[] = {{{10000}, 10001}, {{10000, 10001}, 10002}, {{10003, 10001, 10004}, 10005}};
    for (const auto& c : casos) {
        TNumeradorFilas numerador;
        for (int n : c.Vistos) numerador.Observa(n);
        std::vector<TFilaSubtipo> subtipos;
        CuentaSubtipos(subtipos, {Alu("", false, {"M"})}, numerador);
        // The cases hold 1, 2 and 3 seen numbers, so the size tells which one failed.
        EXPECT_EQ(subtipos[0].N, c.Primero) << c.Vistos.size();
    }
}
