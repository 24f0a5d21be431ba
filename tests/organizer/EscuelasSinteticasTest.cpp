// Whole runs on synthetic schools, checked by the independent validator, the
// digest of their results that guards the search against changes made for
// speed, and the placing of the students from the rows a run wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "organizer/Colocar.h"
#include "tests/organizer/Apoyo.h"
#include "tests/organizer/EscuelaSintetica.h"
#include "tests/organizer/Validador.h"

namespace {

struct TCasoSintetico {
    int Alumnos, Grupos, Optativas, Bloques;
    bool Ajustado;
    uint64_t Semilla;
};

apoyo::TCorrida EjecutaEscuela(const escuela::TEscuela& E, const TDatosOrganizar& Datos, int Tag) {
    TOpcionesOrganizar op;
    op.Opciones = E.SepararOpciones;
    return apoyo::Corre(Datos, Tag, op);
}

escuela::TEscuela Escuela(const TCasoSintetico& C) {
    return escuela::Genera({C.Alumnos, C.Grupos, C.Optativas, C.Bloques, C.Ajustado, C.Semilla});
}

uint64_t Digest(const TResultadoOrganizar& R) {
    uint64_t h = 1469598103934665603ULL;
    auto mezcla = [&](const AnsiString& s) {
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        h = (h ^ 0xFF) * 1099511628211ULL;
    };
    for (const auto& t : R.Tipos) {
        mezcla(IntToStr(t.NALUM) + t.OPCION);
        for (const auto& a : t.ASIG) mezcla(a);
    }
    for (const auto& t : R.TipGrup) {
        mezcla(IntToStr(t.NALUM) + t.GRUPO + t.OPCION);
        for (int k = 0; k < SlotsFila; ++k) mezcla(t.ASIG[k] + "." + t.DIV[k] + ":" + t.CON[k]);
    }
    return h;
}

class EscuelasSinteticas : public ::testing::TestWithParam<TCasoSintetico> {};

TEST_P(EscuelasSinteticas, TodosKeepsTheRulesAndPlacesEveryoneWhenLimitsAllow) {
    const TCasoSintetico c = GetParam();
    const escuela::TEscuela e = Escuela(c);
    const apoyo::TCorrida s = EjecutaEscuela(e, e.Datos, 1);
    ASSERT_TRUE(s.Resultado);
    if (!c.Ajustado) {
        EXPECT_EQ(s.SinGrupo, 0);
    }
    for (const auto& f : validador::Todo(e.Datos, s.Colocacion, *s.Resultado, e.SepararOpciones))
        ADD_FAILURE() << f;
}

// The result written back and loaded again, with late students of the same
// school added, for a run "&No colocados".
struct TRecarga : apoyo::TCorrida {
    TDatosOrganizar Datos;
};

TRecarga NoColocados(const TCasoSintetico& c, const escuela::TEscuela& E,
                     const TResultadoOrganizar& Primero) {
    TRecarga r;
    r.Datos = E.Datos;
    apoyo::Recarga(r.Datos, Primero);
    const escuela::TEscuela tarde =
        escuela::Genera({c.Grupos * 2, c.Grupos, c.Optativas, c.Bloques, false, c.Semilla});
    for (const auto& t : tarde.Datos.Tipos2) r.Datos.Tipos2.push_back(t);
    static_cast<apoyo::TCorrida&>(r) = EjecutaEscuela(E, r.Datos, 2);
    return r;
}

// The result written back and loaded again, with late students added:
// "&No colocados" keeps the placed ones where they are and places the rest
// within the same rules.
TEST_P(EscuelasSinteticas, NoColocadosAfterAReloadKeepsTheRules) {
    const TCasoSintetico c = GetParam();
    const escuela::TEscuela e = Escuela(c);
    const apoyo::TCorrida s = EjecutaEscuela(e, e.Datos, 1);
    ASSERT_TRUE(s.Resultado);
    const TRecarga r = NoColocados(c, e, *s.Resultado);
    ASSERT_TRUE(r.Resultado);
    for (const auto& f : validador::Todo(r.Datos, r.Colocacion, *r.Resultado, e.SepararOpciones))
        ADD_FAILURE() << f;
    int fijos = 0;
    for (const auto& a : r.Colocacion) fijos += a.Fijo;
    EXPECT_EQ(fijos, static_cast<int>(std::count_if(s.Colocacion.begin(), s.Colocacion.end(),
                                                    [](const auto& a) { return a.Grupo >= 0; })));
}

INSTANTIATE_TEST_SUITE_P(
    Tamanos, EscuelasSinteticas,
    ::testing::Values(TCasoSintetico{30, 2, 6, 2, false, 1}, TCasoSintetico{60, 2, 7, 2, false, 2},
                      TCasoSintetico{90, 3, 8, 3, false, 3}, TCasoSintetico{120, 4, 9, 3, false, 4},
                      TCasoSintetico{150, 5, 10, 3, true, 5}, TCasoSintetico{200, 7, 12, 4, false, 6},
                      TCasoSintetico{250, 8, 13, 4, true, 8}, TCasoSintetico{300, 12, 15, 4, false, 7}));

// Same input, same output: the digests of these seeded runs were recorded
// from the straightforward search; any change made for speed must keep them.
TEST(EscuelasSinteticasGrabadas, ResultsOfSeededSchoolsStayAsRecorded) {
    struct Grabado {
        TCasoSintetico Caso;
        uint64_t Todos, NoColocados;
    } grabados[] = {
        {{90, 3, 8, 3, false, 3}, 14005577196130229172ULL, 0},
        {{120, 4, 9, 3, false, 4}, 11057138206894872581ULL, 14785724886122254666ULL},
        {{150, 5, 10, 3, true, 5}, 16493203533509425695ULL, 10094267390330071756ULL},
        {{200, 7, 12, 4, false, 6}, 8983388303194281470ULL, 1691638780381347583ULL},
    };
    for (const auto& g : grabados) {
        const TCasoSintetico& c = g.Caso;
        const escuela::TEscuela e = Escuela(c);
        const apoyo::TCorrida s = EjecutaEscuela(e, e.Datos, 1);
        ASSERT_TRUE(s.Resultado);
        EXPECT_EQ(Digest(*s.Resultado), g.Todos) << c.Alumnos << "/" << c.Grupos;
        if (g.NoColocados == 0) continue;
        const TRecarga r = NoColocados(c, e, *s.Resultado);
        ASSERT_TRUE(r.Resultado);
        EXPECT_EQ(Digest(*r.Resultado), g.NoColocados) << c.Alumnos << "/" << c.Grupos;
    }
}

// More of the same across the sizes of real courses up to the model's full
// 600 rows, with tight limits and "Intentar números óptimos" among them: the
// digest of each result and the number of placement checks the run made,
// recorded from the search as it stood before its scans were replaced by
// indexes. The same checks in the same number say that the search walked
// the same road, not just that it ended in the same place. After a reload
// with late students, a run "&No colocados", or "&Selección" with every
// second late subtype marked.
TEST(EscuelasSinteticasGrabadas, ResultsAndWorkOfManySeededSchoolsStayAsRecorded) {
    struct Grabado {
        int Alumnos, Grupos;
        bool Ajustado, Optimos;
        uint64_t Semilla;
        uint64_t Todos;
        int64_t Comprobaciones;
        uint64_t Recarga;  // 0: no reload (the late students would not fit the model)
        int64_t ComprobacionesRecarga;
    } grabados[] = {
        {40, 2, false, false, 101, 17495686735391712077ULL, 5437, 5086337124261339815ULL, 30},
        {75, 3, true, false, 102, 15501260849028087609ULL, 9106, 14766769848458354101ULL, 1538},
        {110, 4, false, true, 103, 17162080421824283388ULL, 37814, 1245045914937069001ULL, 2047},
        {110, 4, true, true, 104, 17005008658388823264ULL, 11663, 8993085944353764464ULL, 6391},
        {140, 5, true, true, 105, 493471817111008641ULL, 15132, 5977407171112607079ULL, 5963},
        {180, 6, false, false, 106, 13904152239887207357ULL, 50483, 9914081024372603451ULL, 98},
        {220, 8, true, false, 107, 4291617306042794095ULL, 144581, 1747321520009320414ULL, 381},
        {260, 9, false, true, 108, 9814662509261278465ULL, 353508, 1926590545648396987ULL, 1601},
        {300, 10, true, true, 109, 2987946097279573393ULL, 1175765, 6548978127069381189ULL, 10655},
        {340, 12, false, false, 110, 4840318657204477083ULL, 148877, 3760849140554420747ULL, 6726},
        {380, 13, true, false, 111, 4933478843967997128ULL, 1071925, 5764407801636637464ULL, 8545},
        {420, 15, false, true, 112, 10811073587145119230ULL, 3074048, 15695553454747769447ULL, 64045},
        {580, 20, false, false, 113, 15125300575357652893ULL, 1997666, 0, 0},
        {600, 30, true, true, 19, 17474866224759066073ULL, 1224404, 0, 0},
    };
    for (const auto& g : grabados) {
        SCOPED_TRACE(testing::Message() << g.Alumnos << "/" << g.Grupos << " seed " << g.Semilla);
        const escuela::TParametros p = escuela::Medidas(g.Alumnos, g.Grupos, g.Ajustado, g.Semilla);
        const TCasoSintetico c{p.Alumnos, p.Grupos, p.Optativas, p.Bloques, p.Ajustado, p.Semilla};
        const escuela::TEscuela e = Escuela(c);
        TOpcionesOrganizar op;
        op.Opciones = e.SepararOpciones;
        op.Optimos = g.Optimos;
        const apoyo::TCorrida s = apoyo::Corre(e.Datos, 1, op);
        ASSERT_TRUE(s.Resultado);
        EXPECT_EQ(Digest(*s.Resultado), g.Todos);
        EXPECT_EQ(s.Comprobaciones, g.Comprobaciones);
        for (const auto& f : validador::Todo(e.Datos, s.Colocacion, *s.Resultado, e.SepararOpciones))
            ADD_FAILURE() << f;
        if (g.Recarga == 0) continue;
        TDatosOrganizar d = e.Datos;
        apoyo::Recarga(d, *s.Resultado);
        const escuela::TEscuela tarde =
            escuela::Genera({c.Grupos * 2, c.Grupos, c.Optativas, c.Bloques, false, c.Semilla});
        const bool seleccion = g.Semilla % 2 == 1;
        for (size_t k = 0; k < tarde.Datos.Tipos2.size(); ++k) {
            d.Tipos2.push_back(tarde.Datos.Tipos2[k]);
            d.Tipos2.back().SELEC = seleccion && k % 2 == 0;
        }
        const apoyo::TCorrida r = apoyo::Corre(d, seleccion ? 3 : 2, op);
        ASSERT_TRUE(r.Resultado);
        for (const auto& f : validador::Todo(d, r.Colocacion, *r.Resultado, e.SepararOpciones))
            ADD_FAILURE() << f;
        EXPECT_EQ(Digest(*r.Resultado), g.Recarga);
        EXPECT_EQ(r.Comprobaciones, g.ComprobacionesRecarga);
    }
}

// The placing after a run with "Separar opciones", on schools of a real
// course's size: the rows written back give each group one option letter,
// and the placing must not undo it. The row each student ends in is read
// from the division of the common subject LEN, which the test's copy of each
// row sets to the row's index (the run leaves it empty). SinLetras places
// from copies of the rows without their letters: the first covering rows,
// as the placing took them whatever the letters.
struct TColocacionEscuela {
    int FueraDeOpcion = 0;  // placed in a row whose letter is not the student's
    std::vector<bool> Colocado;
};

TColocacionEscuela ColocaEscuela(const escuela::TEscuela& E, const TResultadoOrganizar& R, bool SinLetras) {
    std::vector<TFilaEnGrupo> filas;
    for (const auto& t : R.TipGrup) {
        TFilaEnGrupo f;
        f.N = static_cast<int>(filas.size()) + 1;
        f.NALUM = EnteroDeTabla(t.NALUM);
        f.TNC = t.TNC;
        f.TNCG = t.TNCG;
        f.GRUPO = t.GRUPO;
        f.OPCION = SinLetras ? AnsiString() : t.OPCION;
        for (int k = 0; k < SlotsFila; ++k) {
            f.ASIG[k] = t.ASIG[k];
            f.DIV[k] = t.DIV[k];
            f.CON[k] = t.CON[k];
        }
        const int len = HuecoExacto(f.ASIG, "LEN");
        EXPECT_GE(len, 0);
        EXPECT_EQ(f.DIV[static_cast<size_t>(len)], "");
        f.DIV[static_cast<size_t>(len)] = IntToStr(static_cast<int>(filas.size()));
        filas.push_back(f);
    }
    std::vector<TFilaAlumno> alumnos;
    for (const auto& a : E.Alumnos) {  // the annulled too: the placing takes every student
        TFilaAlumno f;
        f.TNC = E.TNC;
        f.OPCION = a.OPCION;
        f.REPITE = a.REPITE;
        f.ANULAR = a.ANULAR;
        for (size_t k = 0; k < a.Asigs.size() && k < HuecosAsig; ++k) f.ASIG[k] = a.Asigs[k];
        alumnos.push_back(f);
    }
    const TResultadoColocar r = ColocaAlumnos(alumnos, filas);
    TColocacionEscuela c;
    for (const auto& a : alumnos) {
        const AnsiString& fila = a.DIV[static_cast<size_t>(HuecoExacto(a.ASIG, "LEN"))];
        c.Colocado.push_back(!fila.empty());
        if (!fila.empty() && R.TipGrup[static_cast<size_t>(StrToInt(fila))].OPCION != a.OPCION)
            ++c.FueraDeOpcion;
    }
    EXPECT_EQ(r.Colocados, static_cast<int>(std::count(c.Colocado.begin(), c.Colocado.end(), true)));
    return c;
}

// The fewest students outside their letter with the same students placed,
// as an independent min-cost flow solver found them: none. With the annulled
// students, who come after the others and are left without a place when the
// counts (made without them) are spent, none either. The first covering rows
// alone put 232 and 220 outside their letter.
TEST(ColocarEscuelasSinteticas, PlacingKeepsTheOptionLettersOfARunThatSeparatesThem) {
    struct {
        TCasoSintetico Caso;
        bool Anulados;
        int Fuera;
    } casos[] = {{{360, 12, 12, 4, false, 11}, false, 0}, {{360, 12, 12, 4, false, 11}, true, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Anulados ? "with annulled students" : "without annulled students");
        escuela::TEscuela e = Escuela(c.Caso);
        e.SepararOpciones = true;
        if (!c.Anulados) {
            for (auto& a : e.Alumnos) a.ANULAR = false;
            e.Datos.Tipos2 = escuela::Subtipos(e.TNC, e.Alumnos);
            escuela::Listas(e.Datos, e.Alumnos);
        }
        const apoyo::TCorrida s = EjecutaEscuela(e, e.Datos, 1);
        ASSERT_TRUE(s.Resultado);
        EXPECT_EQ(s.SinGrupo, 0);
        for (const auto& f : validador::Todo(e.Datos, s.Colocacion, *s.Resultado, true)) ADD_FAILURE() << f;

        const TColocacionEscuela primeras = ColocaEscuela(e, *s.Resultado, true);
        const TColocacionEscuela colocados = ColocaEscuela(e, *s.Resultado, false);
        EXPECT_GT(primeras.FueraDeOpcion, c.Caso.Alumnos / 2);
        EXPECT_EQ(colocados.FueraDeOpcion, c.Fuera);
        EXPECT_EQ(colocados.Colocado, primeras.Colocado);  // nobody loses a place
        const auto n = std::count(colocados.Colocado.begin(), colocados.Colocado.end(), true);
        EXPECT_EQ(n, c.Anulados ? 345 : 360);
        for (size_t i = 0; i < e.Alumnos.size(); ++i)
            EXPECT_TRUE(colocados.Colocado[i] || e.Alumnos[i].ANULAR) << "student " << i;
    }
}

// A subject's maximum for a group bounds the division that group's students
// join, not the students other groups bring later: with figures below the
// subject's maximum for every second group, runs fill divisions past the
// figure of a group already in them, and still keep every rule.
TEST(EscuelasSinteticasMaximos, AGroupsMaximumForASubjectBoundsTheDivisionsItJoins) {
    for (const TCasoSintetico c :
         {TCasoSintetico{120, 4, 9, 3, false, 4}, TCasoSintetico{200, 7, 12, 4, false, 6}}) {
        escuela::TEscuela e = Escuela(c);
        for (auto& a : e.Datos.AsigCur)
            if (a.TIPO == 1)
                for (int g = 0; g < c.Grupos; g += 2) a.NMAXAL[static_cast<size_t>(g)] = a.MAXALUM - 4;
        const apoyo::TCorrida s = EjecutaEscuela(e, e.Datos, 1);
        ASSERT_TRUE(s.Resultado);
        EXPECT_EQ(s.SinGrupo, 0);
        for (const auto& f : validador::Todo(e.Datos, s.Colocacion, *s.Resultado, e.SepararOpciones))
            ADD_FAILURE() << f;
        int pasadas = 0;  // divisions past the smallest figure of their groups
        for (const auto& a : e.Datos.AsigCur) {
            if (a.TIPO != 1) continue;
            std::map<int, int> alumnos, menor;
            for (const auto& x : s.Colocacion)
                for (const auto& y : x.Asigs) {
                    if (!AnsiSameText(y.Codigo, a.ASIG) || x.Grupo < 0 || y.Div < 0) continue;
                    ++alumnos[y.Div];
                    const int propio = EnteroDeTabla(a.NMAXAL[static_cast<size_t>(x.Grupo)]);
                    auto it = menor.emplace(y.Div, EnteroDeTabla(a.MAXALUM)).first;
                    if (propio > 0) it->second = std::min(it->second, propio);
                }
            for (const auto& [d, n] : alumnos) pasadas += n > menor[d];
        }
        EXPECT_GT(pasadas, 0) << c.Alumnos;
    }
}

}  // namespace
