// Totals per subject and per group, group hours with connections, and the
// conex rows, without tables.
#include <gtest/gtest.h>

#include "organizer/Totales.h"
#include "platform/rtl/Format.h"
#include "tests/organizer/TiposFilasPrueba.h"

using namespace tipos_prueba;

namespace {

// LEN is common to every student; the rest optional.
TListasTipos Listas() {
    // INFO has a code of four letters and is there for the connection case that needs one. A
    // common subject such as LEN gets no line of its own in the totals unless the options ask for
    // it.
    TListasTipos L;
    for (const char* c : {"LEN", "MAT", "FRA", "ALE", "INFO"}) L.AsigTodosAlumnos.Anade(c);
    L.AsigComunesTodos.Anade("LEN");
    for (const char* c : {"MAT", "FRA", "ALE", "INFO"}) L.AsigOptativasTodos.Anade(c);
    return L;
}

// FRA and ALE have half hours to exercise the rounding in the lines of a group: 2.5 is shown as 2
// and 3.5 as 4.
const std::vector<TFilaAsignatura> AsignaturasDelCurso = {Asig("LEN", 3), Asig("MAT", 4), Asig("FRA", 2.5),
                                                          Asig("ALE", 3.5), Asig("INFO", 2)};

AnsiString Horas(const std::vector<TFilaEnGrupo>& Filas, const char* Grupo = "A") {
    return TotalesGrupo(Filas, AnsiString(Grupo), "DESO4", AsignaturasDelCurso, Listas(), {})
        .Lineas.at(1)
        .at(2);
}

}  // namespace

TEST(TiposTotales, SubjectTotalsOverTheSubtypes) {
    const std::vector<TFilaSubtipo> subtipos = {Sub(1, 5, "", false, {"LEN", "MAT", "FRA"}),
                                                Sub(2, 3, "", false, {"LEN", "fra"}),
                                                Sub(3, 0, "", false, {"ALE"})};
    // Total is 5 + 3 + 0 students. FRA also gets 8, because "fra" in the second subtype counts as
    // the same subject. ALE keeps a line with 0 since a subtype has it, whereas INFO, which no
    // subtype has, gets none.
    EXPECT_EQ(*TotalesTipos(subtipos, Listas(), {}),
              (TRejilla{{"AsigDv", "Alum"}, {"Total", "8"}, {"MAT", "5"}, {"FRA", "8"}, {"ALE", "0"}}));
    // With the option on, LEN comes right after the titles and Total, at index 2.
    EXPECT_EQ(TotalesTipos(subtipos, Listas(), {true})->at(2), (std::vector<AnsiString>{"LEN", "8"}));
    // Without subtypes there is no grid at all, not even the titles.
    EXPECT_FALSE(TotalesTipos({}, Listas(), {}).has_value());
}

TEST(TiposTotales, EveryLineIsThereWhateverTheNumberOfSubjects) {
    std::vector<TFilaSubtipo> subtipos;
    for (int i = 0; i < 150; ++i) {
        subtipos.push_back(Sub(i + 1, 1, "", false, {}));
        // Each subtype gets a code of its own, "0" to "149", so no two share a line.
        subtipos.back().ASIG[0] = Format("%d", {i});
    }
    // The lists are empty here, so a subject gets its line even when no list names it.
    const auto r = TotalesTipos(subtipos, TListasTipos{}, {});
    // The titles, Total and 150 subjects. The last line is 149, where sorting the codes as text
    // would have put 99 at the end.
    ASSERT_EQ(r->size(), 152u);
    EXPECT_EQ(r->back(), (std::vector<AnsiString>{"149", "1"}));
}

TEST(TiposTotales, GroupLinesAddStudentsPerDivision) {
    const std::vector<TFilaEnGrupo> filas = {
        Fila(2, 8, "A", "", false, {{"MAT", "1"}, {"LEN"}}),
        Fila(1, 12, "A", "", false, {{"MAT", "1"}, {"FRA", "2"}}),
        Fila(3, 7, "B", "", false, {{"MAT", "1"}}),
    };
    // MAT .1 adds 12 and 8 from the two rows of group A; the 7 of row 3 belong to B and stay out.
    // LEN is common and has no line, though its students count in Total.
    const auto t = TotalesGrupo(filas, AnsiString("A"), "DESO4", AsignaturasDelCurso, Listas(), {});
    EXPECT_TRUE(t.HayGrupo);
    // N order: row 1 first. 2.5 hours round to 2 (ties to even). Divisions
    // without a connection code make one run: the group counts the longest.
    EXPECT_EQ(
        t.Lineas,
        (TRejilla{
            {"Asig", "Alum", "Horas"}, {"Total", "20", "4"}, {"MAT .1", "20", "4"}, {"FRA .2", "12", "2"}}));
}

// A group's lines come in the order of the rows' N, whatever their order in
// the table: a line first found in a row of a lower number comes first.
TEST(TiposTotales, GroupLinesFollowTheRowsNumbers) {
    const std::vector<TFilaEnGrupo> filas = {
        Fila(3, 2, "A", "", false, {{"FRA", "1"}}),
        Fila(1, 4, "A", "", false, {{"MAT", "1"}}),
        Fila(2, 3, "A", "", false, {{"ALE", "1"}, {"FRA", "1"}}),
    };
    // Row 1 opens MAT .1, row 2 opens ALE .1 and FRA .1, and row 3 only adds its 2 students to the
    // 3 already in FRA .1. In table order FRA would have come first. The group's 4 hours are the
    // longest of the three subjects, as none has a connection code.
    const auto t = TotalesGrupo(filas, AnsiString("A"), "DESO4", AsignaturasDelCurso, Listas(), {});
    EXPECT_EQ(t.Lineas, (TRejilla{{"Asig", "Alum", "Horas"},
                                  {"Total", "9", "4"},
                                  {"MAT .1", "4", "4"},
                                  {"ALE .1", "3", "4"},
                                  {"FRA .1", "5", "2"}}));
}

TEST(TiposTotales, GroupHoursCountOneConnectionOnce) {
    struct TCaso {
        const char* Nombre;
        std::vector<TFilaEnGrupo> Filas;
        const char* Horas;
    };
    // Divisions under one code run at the same time, so a code counts its longest subject once and
    // the group adds up its codes. MAT and ALE both under "a" give the larger of 4 and 3.5, that
    // is 4; MAT under "a" and again under "b" gives 4 + 4 = 8. Slots without a code form one run
    // together. In the case with blanks, " a " and "a" must be one code, or the 3.5 hours of ALE
    // would be added to the 4 of MAT.
    const std::vector<TCaso> casos = {
        {"two divisions, two codes",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", "a"}}), Fila(2, 5, "A", "", false, {{"MAT", "2", "b"}})},
         "8"},
        {"two divisions, no code: the empty code's run",
         {Fila(1, 5, "A", "", false, {{"MAT", "1"}}), Fila(2, 5, "A", "", false, {{"MAT", "2"}})},
         "4"},
        {"one code over MAT and ALE",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", "a"}, {"ALE", "1", "a"}})},
         "4"},
        {"one code over MAT and a subject of four letters",
         {Fila(1, 5, "A", "", false, {{"INFO", "1", "a"}, {"MAT", "1", "a"}})},
         "4"},
        {"the same division in two rows",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", "a"}}), Fila(2, 5, "A", "", false, {{"MAT", "1", "a"}})},
         "4"},
        {"the same division under two codes: a run for each",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", "a"}}), Fila(2, 5, "A", "", false, {{"MAT", "1", "b"}})},
         "8"},
        {"a code typed with blanks",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", " a "}, {"ALE", "2", "a"}})},
         "4"},
        {"code of another group ignored",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", "a"}}), Fila(2, 5, "B", "", false, {{"ALE", "1", "a"}})},
         "4"},
        {"a subject the course lacks counts 0",
         {Fila(1, 5, "A", "", false, {{"XYZ", "1"}, {"MAT", "1", "a"}})},
         "4"},
        {"a row of another course in a group of the same letter ignored",
         {Fila(1, 5, "A", "", false, {{"MAT", "1", "a"}}),
          Fila(2, 5, "A", "", false, {{"ALE", "1", "a"}}, "DESO3")},
         "4"},
    };
    for (const auto& c : casos) EXPECT_EQ(Horas(c.Filas), AnsiString(c.Horas)) << c.Nombre;
}

TEST(TiposTotales, NoGroupOrNoRowsLeaveOnlyTheTitles) {
    const std::vector<TFilaEnGrupo> filas = {Fila(1, 5, "A", "", false, {{"MAT", "1"}})};
    // Having no group chosen and having no rows at all end alike: HayGrupo is false and just the
    // title line remains.
    for (const auto& t : {TotalesGrupo(filas, std::nullopt, "DESO4", AsignaturasDelCurso, Listas(), {}),
                          TotalesGrupo({}, AnsiString("A"), "DESO4", AsignaturasDelCurso, Listas(), {})}) {
        EXPECT_FALSE(t.HayGrupo);
        EXPECT_EQ(t.Lineas.size(), 1u);
    }
    // "a" is not "A": a group found with no rows of its own.
    const auto t = TotalesGrupo(filas, AnsiString("a"), "DESO4", AsignaturasDelCurso, Listas(), {});
    EXPECT_TRUE(t.HayGrupo);
    EXPECT_EQ(t.Lineas.at(1), (std::vector<AnsiString>{"Total", "0", "0"}));
}

TEST(TiposTotales, ConnectionsComeFromDivisionsAndCodes) {
    // Not const, because CreaConexiones also trims the slots of the rows it is given.
    std::vector<TFilaEnGrupo> filas = {
        Fila(1, 6, "A", "", false, {{"MAT", "1"}, {"FRA"}, {"ALE", "", " b "}}),
        Fila(2, 4, "B", "", false, {{"MAT", " 2", "a"}}),
    };
    const auto conex = CreaConexiones(filas);
    // FRA has neither division nor code and so makes no row, while ALE has a code and makes one
    // even without a division, written "ALE .". The second field is the course followed by the
    // code, and the last two both carry the row's students. The blank in " 2" is gone from "MAT
    // .2".
    const std::vector<TFilaConex> esperadas = {
        {"DESO4", "DESO4", "", "A", "MAT .1", 6, 6},
        {"DESO4", "DESO4b", "b", "A", "ALE .", 6, 6},
        {"DESO4", "DESO4a", "a", "B", "MAT .2", 4, 4},
    };
    EXPECT_EQ(conex, esperadas);
    EXPECT_EQ(filas[0].CON[2], "b");  // the slot loses its blanks as well
}

// A slot without a subject is no division of anything, whatever its
// division and code hold (left there when its subject was cleared): it makes
// no conex row.
TEST(TiposTotales, ASlotWithoutASubjectMakesNoConnection) {
    // The two cleared slots lie between MAT and FRA, which shows that an empty slot is skipped and
    // does not end the reading of the row: FRA after them still gets its conex row.
    std::vector<TFilaEnGrupo> filas = {
        Fila(1, 6, "A", "", false, {{"MAT", "1"}, {"", "2", "a"}, {"", "3"}, {"FRA", "", "b"}})};
    const std::vector<TFilaConex> esperadas = {
        {"DESO4", "DESO4", "", "A", "MAT .1", 6, 6},
        {"DESO4", "DESO4b", "b", "A", "FRA .", 6, 6},
    };
    EXPECT_EQ(CreaConexiones(filas), esperadas);
}
