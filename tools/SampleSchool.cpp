/*
 * Makes up a school from a seed and a number of students, and takes it as far as an organized
 * course. GeneraEscuela draws the rows of the exchange tables in memory, EscribeIntercambio writes
 * them out as table files, PreparaCarpetaDatos imports those files into a data folder and fills in
 * the option blocks, and OrganizaCurso runs the organizer on one course of that folder. Each step
 * works on what the one before left. The fixed lists of subjects, hours and blocks share the
 * subject codes, so a code changed in one has to change in the others.
 */
#include "tools/SampleSchool.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "organizer/MotorTipos.h"
#include "organizer/OrgTablas.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "shell/ExchangeTables.h"
#include "shell/Import.h"
#include "shell/RecordRules.h"
#include "shell/SchoolTables.h"

namespace {

// splitmix64: the same numbers on every machine and library, which the
// standard distributions do not promise.
class TAzar {
public:
    explicit TAzar(uint64_t Semilla) : FEstado(Semilla) {}
    // The state moves by the addition alone, and the mixing works on the copy z; overflow is meant
    // to wrap, as it does for unsigned numbers.
    uint64_t Siguiente() {
        uint64_t z = (FEstado += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to Cuantos - 1. Cuantos must be above zero, as it is the divisor.
    int Entre(int Cuantos) { return static_cast<int>(Siguiente() % static_cast<uint64_t>(Cuantos)); }
    // Entre(100) gives 0 to 99, so a P of 0 is never true and a P of 100 always is.
    bool PorCiento(int P) { return Entre(100) < P; }
    template <class T>
    const T& Uno(const std::vector<T>& V) {
        // The list must not be empty. An entry that is listed twice comes up twice as often, which
        // the lists of electives below use as weights.
        return V[static_cast<size_t>(Entre(static_cast<int>(V.size())))];
    }

private:
    uint64_t FEstado;
};

struct TAsignatura {
    const char* Cod;
    const char* Largo;
    const char* Nombre;
};

// Some literals are cut in two after an escape because a hex escape takes in every hex digit that
// follows it: without the cut, the letter a after \xED would be read as part of the number.
const std::vector<TAsignatura>& Asignaturas() {
    static const std::vector<TAsignatura> a = {
        {"LCL", "LENGUA", "Lengua Castellana y Literatura"},
        {"MAT", "MATEMAT", "Matem\xE1ticas"},
        {"MCS", "MATCCSS", "Matem\xE1ticas Aplicadas a las CC. Sociales"},
        {"ING", "INGLES", "Primera Lengua Extranjera: Ingl\xE9s"},
        {"GEH", "GEOHIST",
         "Geograf\xED"
         "a e Historia"},
        {"EF", "EDFISICA", "Educaci\xF3n F\xEDsica"},
        {"REL", "RELIGION", "Religi\xF3n"},
        {"ATE", "ATENCION", "Atenci\xF3n Educativa"},
        {"FQ", "FISQUIM", "F\xEDsica y Qu\xEDmica"},
        {"BIO", "BIOGEO",
         "Biolog\xED"
         "a y Geolog\xED"
         "a"},
        {"LAT", "LATIN", "Lat\xEDn"},
        {"ECO", "ECONOMIA",
         "Econom\xED"
         "a"},
        {"TEC", "TECNOLOG",
         "Tecnolog\xED"
         "a"},
        {"CAP", "CIENAPL", "Ciencias Aplicadas a la Actividad Profesional"},
        {"IAE", "EMPRENDE", "Iniciaci\xF3n a la Actividad Emprendedora"},
        {"FRA", "FRANCES", "Segunda Lengua Extranjera: Franc\xE9s"},
        {"MUS", "MUSICA", "M\xFAsica"},
        {"INF", "INFORMAT", "Inform\xE1tica"},
        {"PLA", "PLASTICA", "Educaci\xF3n Pl\xE1stica, Visual y Audiovisual"},
        {"FIL", "FILOSOF",
         "Filosof\xED"
         "a"},
        {"DT", "DIBUJOT",
         "Dibujo T\xE9"
         "cnico"},
        {"HMC", "HISMUNDO", "Historia del Mundo Contempor\xE1neo"},
        {"GRI", "GRIEGO", "Griego"},
        {"ANA", "ANATOMIA",
         "Anatom\xED"
         "a Aplicada"},
        {"TIC", "TIC",
         "Tecnolog\xED"
         "as de la Informaci\xF3n y la Comunicaci\xF3n"},
        {"CUC", "CULTCIEN",
         "Cultura Cient\xED"
         "fica"},
    };
    return a;
}

struct TCursoPlan {
    const char* Abrev;
    const char* Turno;
    const char* Nivel;
    const char* Curso;
    int PorMil;  // share of the students
};

// A course of the school as generated: a plan taught in one shift.
struct TCursoEjemplo {
    AnsiString Abrev, Turno, Nivel, Curso;
    bool Nocturno;
    int Alumnos;
};

// The shares add up to 1000. Both first years of BACH have the same level and year and differ in
// shift and abbreviation.
const std::vector<TCursoPlan>& Cursos() {
    static const std::vector<TCursoPlan> c = {
        {"4ES", "D", "ESO", "4", 420},
        {"1BD", "D", "BACH", "1", 330},
        {"1BN", "N", "BACH", "1", 250},
    };
    return c;
}

// A large school teaches a year in more shifts: no course takes more than
// this many students (15 groups), the rest go to copies of the course in the
// afternoon shifts. The sample's size never reaches it, so the sample keeps
// its three courses.
constexpr int MaxAlumnosCurso = 450;
// D and N are left out, as the plans themselves use them: a copy's abbreviation ends in its shift
// letter and must not repeat that of a plan.
const char* const TurnosDeTarde[] = {"T", "V", "M", "X", "Y", "Z"};

// Shares the students out among the plans and splits a plan that is too big into copies. The
// courses' counts always add up to Alumnos.
std::vector<TCursoEjemplo> CursosDe(int Alumnos) {
    std::vector<TCursoEjemplo> cursos;
    std::map<AnsiString, size_t> tardesUsadas;  // by level and year: the day and the night shift share them
    int repartidos = 0;
    for (size_t c = 0; c < Cursos().size(); ++c) {
        const TCursoPlan& p = Cursos()[c];
        // The last plan takes whatever rounding down left over: 101 students give 42, 33 and 26.
        int cuantos = c + 1 == Cursos().size() ? Alumnos - repartidos : Alumnos * p.PorMil / 1000;
        repartidos += cuantos;
        size_t& tardes = tardesUsadas[AnsiString(p.Nivel) + p.Curso];
        // Rounds up, so 450 students make one course and 451 make two. The upper bound is the
        // plan's own shift plus the afternoon letters still free; once those run out, the courses
        // grow instead. A plan without students still gives one course.
        const int copias = std::clamp<int>((cuantos + MaxAlumnosCurso - 1) / MaxAlumnosCurso, 1,
                                           int(1 + std::size(TurnosDeTarde) - tardes));
        // Taken from the plan and not from the copy's letter, so the afternoon copies of a night
        // course still choose their subjects as night students do.
        const bool nocturno = AnsiString(p.Turno) == "N";
        for (int k = 0; k < copias; ++k) {
            TCursoEjemplo e{p.Abrev, p.Turno, p.Nivel, p.Curso, nocturno, cuantos / copias};
            // The remainder goes one by one to the first copies: 1000 students in three copies
            // give 334, 333 and 333.
            if (k < cuantos % copias) ++e.Alumnos;
            if (k > 0) {
                // The first copy keeps the plan's shift and abbreviation. The next of 4ES becomes
                // 4ET; if 1BD has already taken T, the first extra copy of 1BN is 1BV, which is
                // why both draw on one counter.
                e.Turno = TurnosDeTarde[tardes++];
                e.Abrev = e.Abrev.substr(0, 2) + e.Turno;
            }
            cursos.push_back(e);
        }
    }
    return cursos;
}

struct THoras {
    const char* Nivel;
    const char* Curso;
    const char* Asig;
    // Not a whole number for every subject: IAE has 2.5 hours.
    double Horas;
};

// The management program knows third year too, which this school does not
// export: those rows match no course.
const std::vector<THoras>& HorasPorNivel() {
    static const std::vector<THoras> h = {
        {"ESO", "4", "LCL", 4},  {"ESO", "4", "MAT", 4},   {"ESO", "4", "ING", 4},  {"ESO", "4", "GEH", 3},
        {"ESO", "4", "EF", 2},   {"ESO", "4", "REL", 1},   {"ESO", "4", "ATE", 1},  {"ESO", "4", "FQ", 3},
        {"ESO", "4", "BIO", 3},  {"ESO", "4", "LAT", 3},   {"ESO", "4", "ECO", 3},  {"ESO", "4", "TEC", 3},
        {"ESO", "4", "CAP", 3},  {"ESO", "4", "IAE", 2.5}, {"ESO", "4", "FRA", 2},  {"ESO", "4", "MUS", 2},
        {"ESO", "4", "INF", 2},  {"ESO", "4", "PLA", 2},   {"ESO", "3", "LCL", 4},  {"ESO", "3", "MAT", 4},
        {"BACH", "1", "LCL", 3}, {"BACH", "1", "FIL", 3},  {"BACH", "1", "ING", 3}, {"BACH", "1", "EF", 2},
        {"BACH", "1", "MAT", 4}, {"BACH", "1", "MCS", 4},  {"BACH", "1", "FQ", 4},  {"BACH", "1", "BIO", 4},
        {"BACH", "1", "DT", 4},  {"BACH", "1", "LAT", 4},  {"BACH", "1", "GRI", 4}, {"BACH", "1", "ECO", 4},
        {"BACH", "1", "HMC", 4}, {"BACH", "1", "FRA", 2},  {"BACH", "1", "TIC", 2}, {"BACH", "1", "ANA", 2},
        {"BACH", "1", "CUC", 2}, {"BACH", "1", "REL", 1},
    };
    return h;
}

// Each row gives level, year, block number, how many of the block's subjects a student takes, and
// the subjects. They have to agree with what EligeESO and EligeBachillerato hand out: in ESO,
// option A takes FQ and BIO or LAT and ECO, hence two from block 2. Within a level and year no
// subject is in two blocks.
const std::vector<TBloqueEjemplo>& Bloques() {
    static const std::vector<TBloqueEjemplo> b = {
        {"ESO", "4", 1, 1, {"REL", "ATE"}},
        {"ESO", "4", 2, 2, {"FQ", "BIO", "LAT", "ECO"}},
        {"ESO", "4", 3, 1, {"CAP", "IAE"}},
        {"ESO", "4", 4, 1, {"FRA", "MUS", "INF", "PLA"}},
        {"ESO", "4", 5, 1, {"TEC"}},
        {"BACH", "1", 1, 2, {"FQ", "BIO", "DT"}},
        {"BACH", "1", 2, 2, {"ECO", "HMC", "GRI"}},
        {"BACH", "1", 3, 1, {"FRA", "TIC", "ANA", "CUC"}},
        // Mathematics of one road or the other, or Latin: each student takes one.
        {"BACH", "1", 4, 1, {"MAT", "MCS", "LAT"}},
        {"BACH", "1", 5, 1, {"REL"}},
    };
    return b;
}

using TLista = std::vector<AnsiString>;

const TLista& Nombres() {
    static const TLista n = {
        "Luc\xED"
        "a",
        "Mar\xED"
        "a",
        "Martina",
        "Paula",
        "Sof\xED"
        "a",
        "Alba",
        "Julia",
        "Noa",
        "Irene",
        "Nerea",
        "Ainhoa",
        "Bego\xF1"
        "a",
        "In\xE9s",
        "\xC1gueda",
        "Roc\xEDo",
        "Ver\xF3nica",
        "Ana Bel\xE9n",
        "Cristina",
        "Elena",
        "Nuria",
        "Aitana",
        "Hugo",
        "Mart\xEDn",
        "Lucas",
        "Mateo",
        "Pablo",
        "\xC1lvaro",
        "Adri\xE1n",
        "Iv\xE1n",
        "Rub\xE9n",
        "Sergio",
        "\xCD\xF1igo",
        "Joaqu\xEDn",
        "Jes\xFAs",
        "\xD3scar",
        "Ram\xF3n",
        "Andr\xE9s",
        "Tom\xE1s",
        "Nicol\xE1s",
        "Gonzalo",
        "Ra\xFAl",
        "Marcos",
    };
    return n;
}

const TLista& Apellidos() {
    static const TLista a = {
        "Alca\xF1iz",
        "Ben\xEDtez",
        "Ca\xF1izares",
        "Dom\xEDnguez",
        "Echeverr\xED"
        "a",
        "Fern\xE1ndez",
        "G\xE1lvez",
        "Hern\xE1ndez",
        "Ib\xE1\xF1"
        "ez",
        "Jim\xE9nez",
        "L\xF3pez",
        "Mart\xEDnez",
        "N\xFA\xF1"
        "ez",
        "Ortega",
        "Pe\xF1"
        "alver",
        "Quintana",
        "Ram\xEDrez",
        "S\xE1nchez",
        "T\xE9llez",
        "\xDA"
        "beda",
        "Vald\xE9s",
        "Z\xFA\xF1iga",
        "Mu\xF1oz",
        "Casta\xF1o",
        "Garc\xED"
        "a",
        "Rold\xE1n",
        "Aldecoa",
        "Urrutia",
        "Carrasco",
        "Salcedo",
        "Villanueva",
        "Bar\xF3",
        "Esteban",
        "Lozano",
        "Cabrera",
        "Mendoza",
        "Arag\xF3n",
        "Pe\xF1"
        "a",
    };
    return a;
}

const TLista& Departamentos() {
    static const TLista d = {
        "Lengua Castellana y Literatura",
        "Matem\xE1ticas",
        "Ingl\xE9s",
        "Geograf\xED"
        "a e Historia",
        "Educaci\xF3n F\xEDsica",
        "F\xEDsica y Qu\xEDmica",
        "Biolog\xED"
        "a y Geolog\xED"
        "a",
        "Cl\xE1sicas",
        "Econom\xED"
        "a",
        "Tecnolog\xED"
        "a",
        "Franc\xE9s",
        "M\xFAsica",
        "Dibujo",
        "Filosof\xED"
        "a",
        "Religi\xF3n",
    };
    return d;
}

// Gives "Surname Surname, Name", the form Iniciales takes apart. The second surname is drawn again
// until it differs from the first, which needs a list with at least two different surnames.
AnsiString NombrePersona(TAzar& Azar) {
    AnsiString a1 = Azar.Uno(Apellidos()), a2 = Azar.Uno(Apellidos());
    while (a2 == a1) a2 = Azar.Uno(Apellidos());
    return a1 + " " + a2 + ", " + Azar.Uno(Nombres());
}

// A student's subjects and option letter, as the management program lists
// them: the common ones first, then the option's, then the electives.
struct TEleccion {
    AnsiString Opcion;
    TLista Asignaturas;
};

// Both roads end with nine subjects: five common ones, REL or ATE, two of the option and one
// elective.
TEleccion EligeESO(TAzar& Azar) {
    TEleccion e;
    e.Asignaturas = {"LCL", "MAT", "ING", "GEH", "EF"};
    e.Asignaturas.push_back(Azar.PorCiento(45) ? "REL" : "ATE");
    if (Azar.PorCiento(62)) {
        e.Opcion = "A";  // the academic road: sciences or humanities
        if (Azar.PorCiento(65)) e.Asignaturas.insert(e.Asignaturas.end(), {"FQ", "BIO"});
        else e.Asignaturas.insert(e.Asignaturas.end(), {"LAT", "ECO"});
    } else {
        e.Opcion = "B";  // the applied road
        e.Asignaturas.push_back("TEC");
        e.Asignaturas.push_back(Azar.PorCiento(55) ? "CAP" : "IAE");
    }
    // FRA and INF are listed twice, so each comes up two times in six, MUS and PLA once.
    static const TLista optativas = {"FRA", "FRA", "MUS", "INF", "INF", "PLA"};
    e.Asignaturas.push_back(Azar.Uno(optativas));
    return e;
}

// A night student ends with seven subjects, a day student with eight, or nine when REL is added.
// Either option brings three: C takes MAT, FQ and one of BIO and DT; H takes HMC with MCS and ECO
// or with LAT and GRI.
TEleccion EligeBachillerato(TAzar& Azar, bool Nocturno) {
    TEleccion e;
    e.Asignaturas = {"LCL", "FIL", "ING"};
    // Adults of the night shift are excused from physical education.
    if (!Nocturno) e.Asignaturas.push_back("EF");
    if (Azar.PorCiento(Nocturno ? 40 : 55)) {
        e.Opcion = "C";
        e.Asignaturas.push_back("MAT");
        e.Asignaturas.push_back("FQ");
        e.Asignaturas.push_back(Azar.PorCiento(60) ? "BIO" : "DT");
    } else {
        e.Opcion = "H";
        if (Azar.PorCiento(60)) e.Asignaturas.insert(e.Asignaturas.end(), {"MCS", "ECO", "HMC"});
        else e.Asignaturas.insert(e.Asignaturas.end(), {"LAT", "GRI", "HMC"});
    }
    static const TLista diurnas = {"FRA", "TIC", "TIC", "ANA", "CUC"};
    static const TLista nocturnas = {"TIC", "CUC"};
    e.Asignaturas.push_back(Azar.Uno(Nocturno ? nocturnas : diurnas));
    // For a night student the test stops at the first half and draws no number, so the shift also
    // changes which numbers the following students get.
    if (!Nocturno && Azar.PorCiento(25)) e.Asignaturas.push_back("REL");
    return e;
}

// "Ortega Lozano, Hugo" gives HOL. It relies on the comma and on a single space between the
// surnames, neither of which holds a space itself.
AnsiString Iniciales(const AnsiString& Nombre) {
    // "Apellido Apellido, Nombre" -> N A A
    AnsiString apellidos = Nombre.substr(0, Nombre.find(','));
    AnsiString nombre = Trim(Nombre.substr(Nombre.find(',') + 1));
    AnsiString i;
    i += nombre[0];
    i += apellidos[0];
    i += apellidos[apellidos.find(' ') + 1];
    return AnsiUpperCase(i);
}

}  // namespace

// One generator serves the whole school, so the same seed and size give the same school again. The
// order of the draws is part of that: one draw more, less or moved changes everything drawn after
// it.
TEscuelaEjemplo GeneraEscuela(uint64_t Semilla, int Alumnos) {
    TAzar azar(Semilla);
    TEscuelaEjemplo e;
    e.Bloques = Bloques();
    TDatosIntercambio& d = e.Intercambio;

    for (const auto& a : Asignaturas())
        d["AsigNomt"].push_back({{"NOMBRE", a.Nombre}, {"COD", a.Cod}, {"CODLARGO", a.Largo}});
    for (const auto& h : HorasPorNivel())
        d["Asigcurt"].push_back(
            {{"NIVEL", h.Nivel}, {"CURSO", h.Curso}, {"ASIG", h.Asig}, {"HORAS", h.Horas}});

    // File numbers start between 4100 and 4599 and rise by one to three for each student across
    // all the courses, so they have gaps but never repeat.
    int exped = 4100 + azar.Entre(500);
    for (const TCursoEjemplo& p : CursosDe(Alumnos)) {
        d["Cursost"].push_back(
            {{"ABREV", p.Abrev}, {"TURNO", p.Turno}, {"NIVEL", p.Nivel}, {"CURSO", p.Curso}});
        const int cuantos = p.Alumnos;
        // The management program plans its own groups of up to 28.
        int grupos = std::max(1, (cuantos + 27) / 28);
        for (int g = 0; g < grupos; ++g) {
            AnsiString letra(1, static_cast<char>('A' + g % 26));
            d["grupt"].push_back({{"ABREV", p.Abrev + letra},
                                  {"TURNO", p.Turno},
                                  {"NIVEL", p.Nivel},
                                  {"CURSO", p.Curso},
                                  {"GRUPO", letra}});
        }
        const bool eso = p.Nivel == "ESO", nocturno = p.Nocturno;
        for (int i = 0; i < cuantos; ++i) {
            TEleccion el = eso ? EligeESO(azar) : EligeBachillerato(azar, nocturno);
            exped += 1 + azar.Entre(3);
            // The draws inside the braces run from left to right, as the language promises for a
            // braced list, so the name is always drawn before REPITE.
            TFilaIntercambio fila = {{"EXPED", IntToStr(exped)},
                                     {"NOMBRE", NombrePersona(azar)},
                                     {"TURNO", p.Turno},
                                     {"NIVEL", p.Nivel},
                                     {"CURSO", p.Curso},
                                     {"OPCION", el.Opcion},
                                     {"REPITE", azar.PorCiento(nocturno ? 15 : 7)}};
            // The columns count from 1 and follow the order of the choice: LCL is ASIG1 for
            // everyone. Columns past the student's last subject are not named in the row at all.
            for (size_t s = 0; s < el.Asignaturas.size(); ++s)
                fila["ASIG" + std::to_string(s + 1)] = el.Asignaturas[s];
            d["alumnost"].push_back(fila);
        }
    }
    // The exchange offers the table the export refills, still empty.
    d["grupost"];

    std::set<AnsiString> codigos;
    // One teacher for every 12 students, but at least 14: 600 students give 50, and anything below
    // 180 gives 14.
    int profesores = std::max(14, Alumnos / 12);
    for (int i = 0; i < profesores; ++i) {
        AnsiString nombre = NombrePersona(azar);
        AnsiString codigo = Iniciales(nombre);
        // Codes must be unique, so later people with the same initials get a digit: after HOL come
        // HOL2 and HOL3.
        for (int n = 2; codigos.count(codigo); ++n) codigo = Iniciales(nombre) + IntToStr(n % 10);
        codigos.insert(codigo);
        // Departments are dealt out in turn. There are 15 of them, so the sixteenth teacher is in
        // the first one again.
        d["proft"].push_back({{"ABREV", codigo},
                              {"NOMBRE", nombre},
                              {"DEPART", Departamentos()[static_cast<size_t>(i) % Departamentos().size()]}});
    }

    static const std::vector<std::vector<const char*>> aulas = {
        {"A01", "Aula 1.01", "A"},
        {"A02", "Aula 1.02", "A"},
        {"A03", "Aula 1.03", "A"},
        {"A11", "Aula 2.01", "A"},
        {"A12", "Aula 2.02", "A"},
        {"LFQ", "Laboratorio de F\xEDsica y Qu\xEDmica", "B"},
        {"LBG",
         "Laboratorio de Biolog\xED"
         "a",
         "B"},
        {"INF", "Aula de Inform\xE1tica", "B"},
        {"MUS", "Aula de M\xFAsica", "B"},
        {"TEC",
         "Taller de Tecnolog\xED"
         "a",
         "B"},
        {"PLA", "Aula de Pl\xE1stica", "B"},
        {"GIM", "Gimnasio", "C"},
    };
    for (const auto& a : aulas) d["aulat"].push_back({{"ABREV", a[0]}, {"NOMBRE", a[1]}, {"EDIFICIO", a[2]}});
    return e;
}

// Writes one table file for each entry of Datos, with the columns that TablaIntercambio gives for
// its name. An entry without rows, such as grupost, still becomes a table, only empty.
void EscribeIntercambio(const TDatosIntercambio& Datos, const AnsiString& Carpeta) {
    if (!ForceDirectories(Carpeta))
        throw EDatabaseError("No se puede crear la carpeta " + ShownPath(Carpeta));
    for (const auto& [nombre, filas] : Datos) {
        const TTablaIntercambio& diseno = TablaIntercambio(nombre);
        TTempTable t = NewTempTable(Carpeta, diseno.Fichero);
        // Field and index definitions are emptied before the table is created, so its structure
        // comes from the exchange layout alone.
        t->FieldDefs()->Clear();
        for (const auto& c : diseno.Campos) {
            switch (c.Clase) {
            case TClaseIntercambio::Texto: t->FieldDefs()->Add(c.Nombre, ftString, c.Ancho); break;
            case TClaseIntercambio::Numero: t->FieldDefs()->Add(c.Nombre, ftFloat); break;
            case TClaseIntercambio::Logico: t->FieldDefs()->Add(c.Nombre, ftBoolean); break;
            }
        }
        t->IndexDefs()->Clear();
        t->CreateTable();
        t->Open();
        for (const auto& fila : filas) {
            // Only the columns the row names are set; the others stay as Append left them, as with
            // the ASIG columns a student does not use.
            t->Append();
            for (const auto& [campo, valor] : fila) t->FieldByName(campo)->SetValue(valor);
            t->Post();
        }
    }
}

// Intercambio must already hold the exchange tables. Escuela supplies just the option blocks,
// which are matched to the imported courses by level, year and subject code.
void PreparaCarpetaDatos(const TEscuelaEjemplo& Escuela, const AnsiString& Intercambio,
                         const AnsiString& Carpeta) {
    ImportaEnCarpeta(Intercambio, Carpeta);
    const AnsiString db = ExcludeTrailingBackslash(Carpeta);

    struct TCurso {
        AnsiString TNC, Nivel, Curso;
        int Grupos;
    };
    // The courses are copied out first and the table goes out of scope before the loop, so that no
    // cursor stands open on cursos while the steps below work on the same folder.
    std::vector<TCurso> cursos;
    {
        TTempTable t = OpenTempTable(db, "cursos");
        for (t->First(); !t->Eof(); t->Next())
            cursos.push_back({t->FieldByName("TNC")->AsString(), t->FieldByName("NIVEL")->AsString(),
                              t->FieldByName("CURSO")->AsString(), t->FieldByName("NGRUP")->AsInteger()});
    }
    for (const auto& c : cursos) {
        // This has to come first: the three filters below pick subjects by the class they have
        // been given.
        ClasificaAsignaturas(db, c.TNC);
        {
            TTempTable comunes = NewTempTable(db, "asigcur");
            TTempTable noUsadas = NewTempTable(db, "asigcur");
            FiltraPorClase(*comunes, c.TNC, TipoComun);
            FiltraPorClase(*noUsadas, c.TNC, TipoNoUsada);
            comunes->Open();
            noUsadas->Open();
            // Both tables must be open by now, each filtered to its own class of this course. The
            // block around them ends their life before the optional subjects are opened.
            FijaCifrasAlCerrar(*comunes, *noUsadas, c.Grupos);
        }
        TTempTable optativas = NewTempTable(db, "asigcur");
        FiltraPorClase(*optativas, c.TNC, TipoOptativa);
        optativas->Open();
        for (optativas->First(); !optativas->Eof(); optativas->Next()) {
            AnsiString asig = optativas->FieldByName("ASIG")->AsString();
            for (const auto& b : Escuela.Bloques) {
                // Blocks of another year or without this subject are passed over. An optional
                // subject found in no block keeps the values it had.
                if (b.Nivel != c.Nivel || b.Curso != c.Curso ||
                    std::find(b.Asignaturas.begin(), b.Asignaturas.end(), asig) == b.Asignaturas.end())
                    continue;
                optativas->Edit();
                // LAT shows why level and year count: in 4 ESO it gets block 2 with two subjects
                // for each student, in 1 BACH block 4 with one.
                optativas->FieldByName("BLOPT")->SetAsInteger(b.Bloque);
                optativas->FieldByName("NASALUM")->SetAsInteger(b.Cuantas);
                optativas->Post();
            }
        }
    }
    // The groups are those of the distribution of the types (the groups
    // screen and the export rebuild them from it), and no type is in a
    // group before the user organizes: the groups the exchange planned,
    // which the import brought, would vanish at the first rebuild.
    RehaceGrupos(db);
}

// Recounts the course's types and organizes them all with no user present, then merges the working
// data; the answer is that of the merge.
bool OrganizaCurso(const AnsiString& DatabaseName, const AnsiString& TNC) {
    TMotorTipos motor(DatabaseName, TNC);
    motor.Abre();
    // Answers Borrar whenever the recount asks what to do with types, in the place of a user's
    // choice.
    motor.RecuentaTipos([] { return TBorrarTipos::Borrar; });
    EjecutaOrganizar(motor, {}, {}, [](ISesionOrganizar& S) {
        S.Organiza(TModoOrganizar::Todos, {});
        return TOpcionesOrganizar{};
    });
    return motor.MezclaTrabajo();
}
