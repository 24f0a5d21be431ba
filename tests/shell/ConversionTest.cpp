// The M2 conversion and the recomputation of groups and divisions.
#include "shell/Conversion.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Peer.h"

namespace {}

class Conversion : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        std::filesystem::create_directories(Maquina(Datos));
        Estado->ApuntaBaseDatos(Datos);
    }
    // Every file of the folder with its bytes.
    std::map<std::string, std::string> Contenido() const {
        std::map<std::string, std::string> c;
        for (const std::string& f : Ficheros()) {
            std::ifstream in(Maquina(Datos) / f, std::ios::binary);
            c[f].assign(std::istreambuf_iterator<char>(in), {});
        }
        return c;
    }
    std::vector<std::string> Ficheros() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Datos)))
            v.push_back(e.path().filename());
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(Conversion, StudentCountsGiveGroupsAndLimits) {
    struct {
        int Alumnos, Grupos;
    } casos[] = {{0, 1}, {29, 1}, {30, 2}, {59, 2}, {60, 3}, {900, 31}};
    for (const auto& c : casos) {
        EXPECT_EQ(GruposParaAlumnos(c.Alumnos), c.Grupos) << c.Alumnos;
        std::array<int, 30> m = MaximosPorGrupo(c.Grupos);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(m[size_t(i)], i < c.Grupos ? 30 : 0) << c.Alumnos << " " << i;
    }

    // The same through the tables: every course takes MAT, a third of the
    // students are annulled (they count all the same).
    CreaTablasNuevas(NombreBaseDatos);
    std::vector<TFilaIntercambio> cursos, asignaturas, alumnos;
    for (const auto& c : casos) {
        AnsiString tnc = "C" + std::to_string(c.Alumnos);
        cursos.push_back({{"TNC", tnc}, {"NGRUP", 99}});
        asignaturas.push_back({{"TNC", tnc}, {"ASIG", "MAT"}});
        for (int i = 0; i < c.Alumnos; ++i)
            alumnos.push_back({{"TNC", tnc}, {"ASIG3", "MAT"}, {"ANULAR", i % 3 == 0}});
    }
    // A subject held twice by one student counts twice; one nobody holds
    // gets one division; an empty slot is no subject, and a subject row
    // left blank counts none of them.
    asignaturas.push_back({{"TNC", "C29"}, {"ASIG", "REL"}});
    asignaturas.push_back({{"TNC", "C29"}, {"ASIG", "XXX"}});
    asignaturas.push_back({{"TNC", "C29"}, {"ASIG", ""}});
    for (int i = 0; i < 29; ++i) alumnos[size_t(i)]["ASIG1"] = TVariant("REL");
    alumnos[0]["ASIG2"] = TVariant("REL");
    Anade(NombreBaseDatos, "cursos", cursos);
    Anade(NombreBaseDatos, "asigcur", asignaturas);
    Anade(NombreBaseDatos, "alum", alumnos);

    CalculaDivisiones(NombreBaseDatos);

    std::vector<TFilaLeida> c = Filas(NombreBaseDatos, "cursos");
    std::vector<TFilaLeida> a = Filas(NombreBaseDatos, "asigcur");
    for (size_t i = 0; i < std::size(casos); ++i) {
        std::string g = std::to_string(casos[i].Grupos);
        EXPECT_EQ(c[i]["NGRUP"], g);
        EXPECT_EQ(c[i]["MAXALUM"], "30");
        EXPECT_EQ(c[i]["NMAXAL1"], "30");
        EXPECT_EQ(c[i]["NMAXAL2"], casos[i].Grupos >= 2 ? "30" : "0");
        EXPECT_EQ(c[i]["NMAXAL30"], casos[i].Grupos >= 30 ? "30" : "0");
        // Everybody takes MAT: as many divisions and teachers as groups,
        // and the subject's limits follow the course's groups.
        EXPECT_EQ(a[i]["NDIV"], g);
        EXPECT_EQ(a[i]["NPROF"], g);
        EXPECT_EQ(a[i]["MAXALUM"], "30");
        EXPECT_EQ(a[i]["NMAXAL2"], c[i]["NMAXAL2"]);
    }
    EXPECT_EQ(a[6]["NDIV"], "2");  // REL: 29 students, 30 slots
    EXPECT_EQ(a[6]["NPROF"], "2");
    EXPECT_EQ(a[6]["NMAXAL2"], "0");  // C29 has one group
    EXPECT_EQ(a[7]["NDIV"], "1");
    EXPECT_EQ(a[8]["NDIV"], "1");
    EXPECT_EQ(a[8]["NPROF"], "1");
}

// A student belongs to the course whose key is his byte for byte, as the
// course's screens and the organizer take him: a key with a leading blank is
// another course, and its students must not swell the groups and divisions
// of the course without it.
TEST_F(Conversion, StudentsCountOnlyForTheCourseOfTheirExactKey) {
    CreaTablasNuevas(NombreBaseDatos);
    std::vector<TFilaIntercambio> alumnos;
    for (int i = 0; i < 30; ++i) alumnos.push_back({{"TNC", " 1A"}, {"ASIG1", "MAT"}});
    alumnos.push_back({{"TNC", "1A"}, {"ASIG1", "MAT"}});
    Anade(NombreBaseDatos, "cursos", {{{"TNC", "1A"}}, {{"TNC", " 1A"}}});
    Anade(NombreBaseDatos, "asigcur", {{{"TNC", "1A"}, {"ASIG", "MAT"}}, {{"TNC", " 1A"}, {"ASIG", "MAT"}}});
    Anade(NombreBaseDatos, "alum", alumnos);

    CalculaDivisiones(NombreBaseDatos);

    std::vector<TFilaLeida> c = Filas(NombreBaseDatos, "cursos");
    std::vector<TFilaLeida> a = Filas(NombreBaseDatos, "asigcur");
    ASSERT_EQ(c.size(), 2u);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(c[0]["NGRUP"], "1");  // one student
    EXPECT_EQ(a[0]["NDIV"], "1");
    EXPECT_EQ(c[1]["NGRUP"], "2");  // thirty students
    EXPECT_EQ(a[1]["NDIV"], "2");
}

TEST_F(Conversion, OlderLayoutBecomesTheCurrentOneKeepingEveryRow) {
    CreaCarpetaM2(Datos);
    // Temporary tables left by a conversion that stopped are made anew, or
    // go.
    CreaTablaLibre(Datos, "alumb", {{"BASURA", ftString, 3}}, {{{"BASURA", "x"}}});
    CreaTablaLibre(Datos, "alumm2", {{"BASURA", ftString, 3}}, {{{"BASURA", "y"}}});

    TransformaM2(NombreBaseDatos);

    // The three tables converted, and the nine the older layout did not
    // have made as a new folder gets them: every step finds its tables.
    std::vector<std::string> esperados = {"tipgrup2.dbt"};
    for (const auto& t : TablasEscolares())
        for (const char* ext : {".dbf", ".mdx"}) esperados.push_back(t.Nombre + std::string(ext));
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(Ficheros(), esperados);
    for (const auto& t : TablasEscolares()) {
        EXPECT_EQ(OpenTempTable(NombreBaseDatos, t.Nombre)->FieldCount(), int(t.Campos.size())) << t.Nombre;
        const std::string nombre = t.Nombre;
        if (nombre != "cursos" && nombre != "asigcur" && nombre != "alum") {
            EXPECT_EQ(Cuenta(NombreBaseDatos, t.Nombre), 0) << t.Nombre;
        }
    }
    EXPECT_TRUE(Dialogs.Asked().empty());
    std::vector<TFilaLeida> cursos = Filas(NombreBaseDatos, "cursos");
    ASSERT_EQ(cursos.size(), 2u);
    EXPECT_EQ(cursos[1]["TNC"], "DBACH2");
    EXPECT_EQ(cursos[1]["N"], "2");
    EXPECT_EQ(cursos[1]["NGRUP"], "");
    std::vector<TFilaLeida> asig = Filas(NombreBaseDatos, "asigcur");
    ASSERT_EQ(asig.size(), 2u);
    EXPECT_EQ(asig[0]["HORAS"], "3,5");
    EXPECT_EQ(asig[0]["CUENTA"], "True");
    EXPECT_EQ(asig[0]["MOSTRAR"], "False");
    EXPECT_EQ(asig[1]["CONTADOR"], "2");
    EXPECT_EQ(asig[1]["TIPO"], "");
    std::vector<TFilaLeida> alum = Filas(NombreBaseDatos, "alum");
    ASSERT_EQ(alum.size(), 3u);
    EXPECT_EQ(alum[0]["NOMBRE"], "Ca\xF1"
                                 "ete, Rosa");
    EXPECT_EQ(alum[0]["GRUPO"], "A");
    EXPECT_EQ(alum[0]["DIV1"], "1");
    EXPECT_EQ(alum[0]["ASIG2"], "LAT");
    EXPECT_EQ(alum[0]["REPITE"], "True");
    for (auto& a : alum) EXPECT_EQ(a["ANULAR"], "False");
    // The new tables carry their tags.
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED", "NOMBRE"),
              (std::vector<std::string>{"77", "78", "79"}));

    CalculaDivisiones(NombreBaseDatos);
    EXPECT_EQ(Filas(NombreBaseDatos, "cursos")[0]["NGRUP"], "1");
    EXPECT_EQ(Filas(NombreBaseDatos, "asigcur")[0]["NDIV"], "1");
}

// An old table whose data file is gone is made empty in the current layout,
// and the user is told which: its rows are lost, it is no new year's table.
TEST_F(Conversion, AnOldTableThatIsMissingIsMadeEmptyAndNamed) {
    const struct {
        std::vector<const char*> Faltan;
        const char* Dice;
    } casos[] = {
        {{"alum"},
         "No estaba la tabla alum: se ha creado vac\xED"
         "a."},
        {{"asigcur", "alum"},
         "No estaban las tablas asigcur y alum: se han creado vac\xED"
         "as."},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Dice);
        const AnsiString carpeta = "C:\\PROG\\m2-" + std::to_string(++n);
        std::filesystem::create_directories(Maquina(carpeta));
        CreaCarpetaM2(carpeta);
        for (const char* t : c.Faltan)
            for (const char* ext : {".dbf", ".mdx"})
                std::filesystem::remove(Maquina(carpeta) / (t + std::string(ext)));
        Estado->ApuntaBaseDatos(carpeta);
        const size_t antes = Dialogs.Texts().size();

        TransformaM2(NombreBaseDatos);

        const std::vector<AnsiString> textos = Dialogs.Texts();
        ASSERT_EQ(textos.size(), antes + 1);
        EXPECT_EQ(textos.back(), c.Dice);
        for (const char* t : c.Faltan) {
            EXPECT_EQ(Cuenta(NombreBaseDatos, t), 0) << t;
            EXPECT_EQ(OpenTempTable(NombreBaseDatos, t)->FieldCount(), int(TablaEscolar(t).Campos.size()))
                << t;
        }
        EXPECT_EQ(Cuenta(NombreBaseDatos, "cursos"), 2);
    }
}

// A damaged old table stops the conversion before any table has changed:
// the folder stays in the old layout, to be converted again once mended.
TEST_F(Conversion, AnUnreadableTableLeavesTheWholeFolderInTheOldLayout) {
    CreaCarpetaM2(Datos);
    std::ofstream(Maquina(Datos) / "alum.dbf", std::ios::binary | std::ios::trunc) << "no es una tabla";

    EXPECT_ANY_THROW(TransformaM2(NombreBaseDatos));

    EXPECT_EQ(OpenTempTable(NombreBaseDatos, "cursos")->FieldCount(), 6);
    EXPECT_EQ(Cuenta(NombreBaseDatos, "cursos"), 2);
    EXPECT_EQ(Cuenta(NombreBaseDatos, "asigcur"), 2);
    for (const auto& f : std::filesystem::directory_iterator(Maquina(Datos))) {
        const std::string n = LowerCase(f.path().filename().string());
        EXPECT_TRUE(n.rfind("cursos.", 0) == 0 || n.rfind("asigcur.", 0) == 0 || n.rfind("alum.", 0) == 0)
            << n << " left behind";
    }
}

TEST_F(Conversion, AFailedRenameLeavesTheOldRowsInTheFolder) {
    CreaCarpetaM2(Datos);
    // Something that is no index file stands where the new table's index must go.
    std::filesystem::remove(Maquina(Datos) / "cursos.mdx");
    std::filesystem::create_directories(Maquina(Datos) / "cursos.mdx" / "ocupado");

    EXPECT_THROW(TransformaM2(NombreBaseDatos), EDatabaseError);

    // The new table's index cannot take its name: the new table's files
    // go back, and the old rows are in the folder under their own names,
    // the folder still in the old layout.
    EXPECT_FALSE(NewTempTable(NombreBaseDatos, "cursosm2")->Exists());
    EXPECT_EQ(OpenTempTable(NombreBaseDatos, "cursos")->FieldCount(), 6);
    EXPECT_EQ(Cuenta(NombreBaseDatos, "cursos"), 2);
    EXPECT_EQ(Cuenta(NombreBaseDatos, "asigcur"), 2);
    EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 3);
}

// Another program of ours is typing students into the older folder's table
// when the conversion begins: the conversion is refused, naming the table,
// with every file as it was, and that program's rows land; once it is done,
// the conversion takes them too.
TEST_F(Conversion, ATableAnotherProgramIsWritingRefusesTheConversionWithNothingChanged) {
    CreaCarpetaM2(Datos);
    auto teclea = [](TTable& Alum, const char* Exped) {
        Alum.Append();
        Alum.FieldByName("EXPED")->SetAsString(Exped);
        Alum.Post();
    };
    TPeer otro([&](TPeer& P) {
        TTempTable alum = OpenTempTable(Datos, "alum");
        teclea(*alum, "80");
        P.Say("escribiendo");
        P.Hear();
        teclea(*alum, "81");
        alum.reset();
        P.Say("hecho");
    });
    ASSERT_EQ(otro.Hear(), "escribiendo");
    const auto antes = Contenido();

    try {
        TransformaM2(NombreBaseDatos);
        ADD_FAILURE() << "converted while another program writes alum";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(),
                  "La tabla alum est\xE1 siendo usada por otro usuario en la carpeta C:\\PROG\\datos: "
                  "vuelva a abrirla cuando el otro programa haya dejado de modificarla.");
    }

    EXPECT_EQ(Contenido(), antes);
    otro.Say("sigue");
    EXPECT_EQ(otro.Hear(), "hecho");
    EXPECT_EQ(otro.Finish(), 0);
    TransformaM2(NombreBaseDatos);
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"),
              (std::vector<std::string>{"77", "78", "79", "80", "81"}));
}

namespace {

// The machine's files, where Hook runs once right before the first rename
// of a file named De, or the first file made where none is named Crea:
// another program's write lands there at that moment.
class TAntesDeMover : public TFaultyFiles {
public:
    std::string De, Crea;
    std::function<void()> Hook;
    void Rename(const std::string& From, const std::string& To) override {
        Antes(From, De);
        TFaultyFiles::Rename(From, To);
    }
    bool RenameNew(const std::string& From, const std::string& To) override {
        Antes(From, De);
        return TFaultyFiles::RenameNew(From, To);
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        Antes(Path, Crea);
        return TFaultyFiles::CreateNew(Path);
    }

private:
    void Antes(const std::string& Path, const std::string& Nombre) {
        if (Hook && DbfNameOf(Path) == Nombre) std::exchange(Hook, nullptr)();
    }
};

}  // namespace

// Another dBase program appends a student to the older folder's table once
// the conversion has copied it, right before its old file steps aside
// (python3-dbf and Perl XBase take no claim of ours). The conversion
// compares the old tables' bytes as the import compares the exchange's,
// and is refused, naming the table: every file is as that program left
// it, the four students in the old table, no new table beside it. Once
// that program is done, the conversion takes the four.
TEST_F(Conversion, AStudentAnotherProgramAppendsWhileTheFolderIsConvertedRefusesIt) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    for (const char* escritor : OtherWriters) {
        SCOPED_TRACE(escritor);
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Datos)))
            std::filesystem::remove(e.path());
        CreaCarpetaM2(Datos);
        const std::string alum = (Maquina(Datos) / "alum.dbf").string();
        // Every file as the other program left it: the others as they were.
        std::map<std::string, std::string> escrito = Contenido();
        TAntesDeMover ficheros;
        ficheros.De = "alum.dbf";
        ficheros.Hook = [&] {
            OtherWriterWritesNow(escritor, alum, {"append:N=4,EXPED=80,NOMBRE=Nuevo,TNC=DBACH1"});
            for (const auto& [f, bytes] : Contenido())
                if (f.rfind("alum.", 0) == 0) escrito[f] = bytes;
        };

        try {
            TransformaM2(NombreBaseDatos, &ficheros);
            ADD_FAILURE() << "converted without the student another program appended";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(
                E.Message(),
                "La tabla alum ha cambiado mientras se convert\xED"
                "a: otro programa la estaba escribiendo. Vuelva a abrir la carpeta cuando haya terminado.");
        }

        ASSERT_FALSE(ficheros.Hook) << "the other program's append never landed";
        EXPECT_TRUE(Contenido() == escrito) << "the folder changed";
        std::string leidos;
        EXPECT_EQ(OtherWriterReads("python3-dbf", alum, {"EXPED"}, leidos), 0) << leidos;
        EXPECT_EQ(leidos, "77\n78\n79\n80\n");
        TransformaM2(NombreBaseDatos);
        EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"),
                  (std::vector<std::string>{"77", "78", "79", "80"}));
    }
}

// Another program puts the subject names' table nomasg (a table the older
// layout lacks) in the folder right before the conversion makes it, empty:
// cp copies one in, also as NOMASG.DBF on a share that tells letter cases
// apart. The conversion takes it as it finds it, every row there, never
// written over or hidden by an empty table of ours.
TEST_F(Conversion, ATableAnotherProgramPutsInPlaceMeanwhileIsTakenNeverEmptied) {
    const AnsiString otra = AnsiString(Programa) + "otra";
    std::filesystem::create_directories(Maquina(otra));
    CreaTablasNuevas(otra);
    Anade(otra, "nomasg", {{{"ABREV", "MAT"}}, {{"ABREV", "LEN"}}});
    for (const char* nombre : {"nomasg", "NOMASG"}) {
        SCOPED_TRACE(nombre);
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Datos)))
            std::filesystem::remove(e.path());
        CreaCarpetaM2(Datos);
        const bool mayusculas = std::string(nombre) == "NOMASG";
        TAntesDeMover ficheros;
        ficheros.Crea = "nomasg.dbf";
        ficheros.Hook = [&] {
            for (const char* ext : {".dbf", ".mdx"})
                std::filesystem::copy_file(Maquina(otra) / ("nomasg" + std::string(ext)),
                                           Maquina(Datos) /
                                               (nombre + (mayusculas ? UpperCase(ext) : std::string(ext))));
        };

        TransformaM2(NombreBaseDatos, &ficheros);

        ASSERT_FALSE(ficheros.Hook) << "the other program's table never landed";
        EXPECT_EQ(Columna(NombreBaseDatos, "nomasg", "ABREV"), (std::vector<std::string>{"MAT", "LEN"}));
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 3);
    }
}
