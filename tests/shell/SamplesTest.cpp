// The sample school in samples/: what the generator makes, the shape the
// whole road needs, and files other dBase readers read as we do.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "ShellFixture.h"
#include "organizer/Colocar.h"
#include "organizer/MotorTipos.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/Export.h"
#include "shell/RecordRules.h"
#include "shell/SchoolTables.h"
#include "tests/db/Outcome.h"
#include "tests/organizer/OrganizaTodos.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

namespace {

const std::filesystem::path Muestras = std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples";

std::vector<std::string> Tablas(const std::filesystem::path& Carpeta) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(Carpeta)) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
}

// A table as text: its fields with kind and size, its tags, its rows.
std::string Volcado(const AnsiString& Carpeta, const std::string& Fichero) {
    std::string out;
    TTempTable t = OpenTempTable(Carpeta, Fichero);
    for (int i = 0; i < t->FieldCount(); ++i) {
        TField* f = t->Fields()->Fields(i);
        out +=
            f->FieldName() + ":" + std::to_string(int(f->DataType())) + ":" + std::to_string(f->Size()) + " ";
    }
    t->UpdateIndexDefs();
    for (int i = 0; i < t->IndexDefs()->Count(); ++i)
        out += "[" + t->IndexDefs()->Items(i)->Name() +
               (t->IndexDefs()->Items(i)->Options().Contains(ixDescending) ? "-" : "") + "]";
    out += "\n";
    for (t->First(); !t->Eof(); t->Next()) {
        for (int i = 0; i < t->FieldCount(); ++i) out += t->Fields()->Fields(i)->AsString() + "|";
        out += "\n";
    }
    return out;
}

const char* LectorPython = R"(import os, sys, dbfread
out = []
for path in sys.argv[1:]:
    out.append('# ' + os.path.basename(path).lower())
    for r in dbfread.DBF(path, char_decode_errors='strict'):
        vals = []
        for v in r.values():
            if v is None: vals.append('')
            elif isinstance(v, bool): vals.append('True' if v else 'False')
            elif isinstance(v, int): vals.append(str(v))
            elif isinstance(v, float):
                s = repr(v)
                vals.append((s[:-2] if s.endswith('.0') else s).replace('.', ','))
            else: vals.append(str(v).rstrip(' '))
        out.append('\t'.join(vals))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";

// What we read of tables of a folder (by database name or folder), in the
// form of LectorPython, each table headed by its file's name.
std::string ComoLeemos(const AnsiString& Base, const std::vector<std::string>& Ficheros) {
    std::string nuestro;
    for (const std::string& f : Ficheros) {
        nuestro += "# " + LowerCase(f) + "\n";
        TTempTable t = OpenTempTable(Base, f);
        for (t->First(); !t->Eof(); t->Next()) {
            for (int i = 0; i < t->FieldCount(); ++i)
                nuestro += (i ? "\t" : "") + ToUtf8(t->Fields()->Fields(i)->AsString());
            nuestro += "\n";
        }
    }
    return nuestro;
}

// What python3-dbfread reads of the same files of the machine folder Carpeta.
std::string ComoLeenOtros(const std::filesystem::path& Carpeta, const std::vector<std::string>& Ficheros) {
    std::string ficheros;
    for (const std::string& f : Ficheros) ficheros += " " + ShellWord((Carpeta / f).string());
    std::string suyo;
    EXPECT_EQ(RunCommand(PythonWith("dbfread") + " -c " + ShellWord(LectorPython) + ficheros, suyo), 0);
    return suyo;
}

// The students' N along the tag NOMBRE of the data folder Carpeta (a
// machine path): as we walk it, and as Perl XBase walks the index file.
std::pair<std::string, std::string> AlumnosPorNombre(const std::filesystem::path& Carpeta) {
    auto alum = TDbfTable::Open((Carpeta / "alum").string(), dbfReadOnly);
    TDbfCursor c(alum);
    c.SetOrder(alum->FindTag("NOMBRE"));
    std::string nuestro, suyo;
    for (bool en = c.First(); en; en = c.Next())
        nuestro += alum->GetText(c.Record(), alum->FieldIndex("N")) + "\n";
    EXPECT_EQ(PerlReadTag(alum->FileName(), (Carpeta / "alum.mdx").string(), "NOMBRE", "N", suyo), 0);
    return {nuestro, suyo};
}

}  // namespace

class Samples : public ShellFixture {
protected:
    const AnsiString Generada = "C:\\gen";
    // The sample school made again from its seed, in the test's own folders.
    void Genera() {
        TEscuelaEjemplo e = GeneraEscuela();
        EscribeIntercambio(e.Intercambio, Generada + "\\qtemp");
        PreparaCarpetaDatos(e, Generada + "\\qtemp", Generada + "\\datos");
    }
    // The shipped sample's data folder copied to C:\muestras, and a school of
    // the generator at a real size made in C:\grande\datos.
    void PreparaMuestraYGrande() {
        std::filesystem::copy(Muestras / "datos", Maquina("C:\\muestras"),
                              std::filesystem::copy_options::recursive);
        TEscuelaEjemplo e = GeneraEscuela(SemillaEjemplo, 2640);
        EscribeIntercambio(e.Intercambio, "C:\\grande\\qtemp");
        PreparaCarpetaDatos(e, "C:\\grande\\qtemp", "C:\\grande\\datos");
    }
};

TEST_F(Samples, SamplesAreWhatTheGeneratorMakes) {
    ASSERT_TRUE(std::filesystem::exists(Muestras / "datos")) << Muestras;
    // A copy: opening the shipped tables must not touch them.
    std::filesystem::copy(Muestras, Maquina("C:\\") / "muestras", std::filesystem::copy_options::recursive);
    Genera();
    for (const char* sub : {"qtemp", "datos"}) {
        SCOPED_TRACE(sub);
        std::filesystem::path nuestra = Maquina("C:\\muestras") / sub, nueva = Maquina(Generada) / sub;
        ASSERT_EQ(Tablas(nuestra), Tablas(nueva));
        for (const std::string& f : Tablas(nueva)) {
            if (LowerCase(ExtractFileExt(f)) != ".dbf") continue;
            EXPECT_EQ(Volcado("C:\\muestras\\" + AnsiString(sub), f), Volcado(Generada + "\\" + sub, f)) << f;
        }
    }
}

TEST_F(Samples, SampleSchoolHasWhatTheRoadNeeds) {
    std::filesystem::copy(Muestras, Maquina("C:\\") / "muestras", std::filesystem::copy_options::recursive);
    const AnsiString datos = "C:\\muestras\\datos";
    std::vector<TFilaLeida> cursos = Filas(datos, "cursos");
    ASSERT_EQ(cursos.size(), 3u);
    std::vector<TFilaLeida> alum = Filas(datos, "alum");
    EXPECT_EQ(alum.size(), 200u);
    std::set<std::string> opciones, cursosDeAlumnos;
    int repetidores = 0, acentos = 0;
    for (auto& a : alum) {
        opciones.insert(a["OPCION"]);
        cursosDeAlumnos.insert(a["TNC"]);
        repetidores += a["REPITE"] == "True";
        acentos += a["NOMBRE"].find_first_of("\xE1\xE9\xED\xF3\xFA\xF1\xC1\xC9\xCD\xD3\xDA\xD1") !=
                   std::string::npos;
        EXPECT_EQ(a["GRUPO"], "");
    }
    EXPECT_GE(opciones.size(), 4u);
    EXPECT_EQ(cursosDeAlumnos.size(), 3u);
    EXPECT_GT(repetidores, 5);
    EXPECT_GT(acentos, 20);
    for (auto& c : cursos) EXPECT_GE(std::stoi(c["NGRUP"]), 2) << c["TNC"];

    // Every subject of every course classified, with the organizer's figures.
    std::map<std::string, std::set<std::string>> clases;
    int bloques = 0;
    for (auto& a : Filas(datos, "asigcur")) {
        clases[a["TNC"]].insert(a["TIPO"]);
        ASSERT_FALSE(a["NDIV"].empty()) << a["TNC"] << a["ASIG"];
        ASSERT_FALSE(a["NPROF"].empty());
        if (a["TIPO"] == "1") {
            EXPECT_EQ(a["MAXALUM"], "30");
            if (!a["BLOPT"].empty()) {
                ++bloques;
                EXPECT_FALSE(a["NASALUM"].empty());
            }
        } else {
            EXPECT_EQ(a["MAXALUM"], "0");
        }
    }
    for (auto& [tnc, tipos] : clases) {
        EXPECT_TRUE(tipos.count("1")) << tnc;
        EXPECT_TRUE(tipos.count("2")) << tnc;
    }
    EXPECT_TRUE(clases["NBACH1"].count("3"));
    EXPECT_GT(bloques, 10);
}

// The sample's groups are those its distribution of the types gives, as
// the groups screen and the export rebuild them from it: none, since no
// type is in a group yet (the organizer is there for the user to run). So
// nothing the user saw vanishes when either rebuilds them, and the groups
// the management program planned are still in the sample's exchange folder.
TEST_F(Samples, TheSamplesGroupsAreThoseItsDistributionGives) {
    std::filesystem::copy(Muestras, Maquina("C:\\") / "muestras", std::filesystem::copy_options::recursive);
    const AnsiString datos = "C:\\muestras\\datos";
    const std::string antes = Volcado(datos, "grupos.dbf");
    RehaceGrupos(datos);
    EXPECT_EQ(Volcado(datos, "grupos.dbf"), antes);
    EXPECT_EQ(Cuenta(datos, "tipgrup"), 0);
    EXPECT_EQ(Cuenta(datos, "grupos"), 0);
    EXPECT_GE(Cuenta("C:\\muestras\\qtemp", "GRUPT.DBF"), 8);
}

// The whole road on the sample as shipped: its types are counted and
// organized with the organizer's run on them all, the students placed, and
// the export writes the groups the organizer made, each course's in
// grupos and in the exchange's groups table alike.
TEST_F(Samples, TheSampleIsOrganizedPlacedAndExportedWithItsGroups) {
    namespace fs = std::filesystem;
    fs::copy(Muestras / "datos", Maquina(AnsiString(Programa) + "ejemplo"), fs::copy_options::recursive);
    fs::copy(Muestras / "qtemp", Maquina(Qtemp), fs::copy_options::recursive);
    ASSERT_EQ(SeleccionaCarpeta(*Estado, "ejemplo", PreguntaConversion), TApertura::Actual);
    std::map<std::string, int> grupos;  // TNC to NGRUP
    for (auto& c : Filas(NombreBaseDatos, "cursos")) grupos[c["TNC"]] = std::stoi(c["NGRUP"]);
    for (const auto& [tnc, ngrup] : grupos) {
        SCOPED_TRACE(tnc);
        TMotorTipos motor(NombreBaseDatos, tnc);
        const auto [todos, escrito] = OrganizaTodos(motor);
        ASSERT_TRUE(escrito);
        EXPECT_TRUE(todos) << "no type of the sample is in a group before the user organizes";
        motor.MezclaTrabajo();
        ColocaAlumnosDelCurso(NombreBaseDatos, tnc);
    }
    const TResultadoExportar r = ExportaDatos();
    ASSERT_TRUE(r.Exportado()) << MensajeExportar(r);
    std::map<std::string, int> hechos;
    for (auto& g : Filas(NombreBaseDatos, "grupos")) ++hechos[g["TNC"]];
    EXPECT_EQ(hechos, grupos);
    EXPECT_EQ(Columna(Qtemp, "grupost", "ABREV"), Columna(NombreBaseDatos, "grupos", "ABREV"));
}

TEST_F(Samples, OtherReadersReadTheImportedFolderAsWeDo) {
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    Genera();
    std::vector<std::string> ficheros;
    const std::filesystem::path datos = Maquina(Generada + "\\datos");
    for (const std::string& f : Tablas(datos))
        if (ExtractFileExt(f) == ".dbf") ficheros.push_back(f);
    EXPECT_EQ(ComoLeenOtros(datos, ficheros), ComoLeemos(Generada + "\\datos", ficheros));
}

// A data folder that other dBase programs wrote to in place: python3-dbf
// and Perl XBase append rows to its stored tables, rewrite and delete rows
// in place and empty tables, leaving the header bytes the format reserves
// as they were and the indexes stale. Opening the folder takes every row
// they wrote, as another reader reads them, with no word of damage; after
// the program's next write our tag checker finds every tag of every table
// whole, and another reader walks them in our order. On the shipped sample
// and on a school of the generator at a real size.
TEST_F(Samples, AFolderOtherDBaseProgramsWroteToOpensWithEveryRowTheyWrote) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    ZELMOR_NEED_TOOL(PerlHasXBase(), "the Perl XBase module");
    namespace fs = std::filesystem;
    PreparaMuestraYGrande();
    const std::vector<std::string> guardadas = {"nomasg.dbf", "cursos.dbf", "grupos.dbf",
                                                "prof.dbf",   "aulas.dbf",  "asigcur.dbf",
                                                "alum.dbf",   "tipos.dbf",  "tipgrup.dbf"};
    // Each table's changes, by record number; the accented name is Windows-1252.
    const std::map<std::string, std::vector<std::string>> cambios = {
        {"alum.dbf",
         {"append:N=9001,EXPED=X9001,NOMBRE=Ib\xE1\xF1"
          "ez Ruiz Ana,TNC=DESO4,OPCION=A,REPITE=T,ASIG1=MAT,DIV1=A",
          "append:N=9002,NOMBRE=Zubiri Otra,TNC=DESO4", "update:5:NOMBRE=Cambiada Nueva,REPITE=T",
          "delete:7"}},
        {"asigcur.dbf",
         {"update:1:HORAS=3.5,CUENTA=F", "append:N=900,TNC=DESO4,ASIG=ZZZ,HORAS=2,CUENTA=T,TIPO=3"}},
        {"cursos.dbf", {"update:1:MAXALUM=28"}},
        {"nomasg.dbf", {"append:N=900,ABREV=ZZZ,ABREV8=ZZZ,NOMBRE=Asignatura nueva"}},
        {"prof.dbf", {"empty"}},
        {"aulas.dbf", {"append:N=90,ABREV=A90,NOMBRE=Aula nueva", "delete:1"}},
        {"tipos.dbf", {"empty"}},
    };
    int n = 0;
    for (const char* origen : {"C:\\muestras", "C:\\grande\\datos"})
        for (const char* escritor : OtherWriters) {
            SCOPED_TRACE(std::string(origen) + ", " + escritor);
            const AnsiString nombre = "escrita" + std::to_string(++n);
            const fs::path carpeta = Maquina(AnsiString(Programa) + nombre);
            fs::copy(Maquina(origen), carpeta, fs::copy_options::recursive);
            for (const auto& [fichero, pasos] : cambios) {
                std::string dijo;
                ASSERT_EQ(OtherWriterWrites(escritor, (carpeta / fichero).string(), pasos, dijo), 0)
                    << fichero << ": " << dijo;
            }
            const std::string suyo = ComoLeenOtros(carpeta, guardadas);
            ASSERT_NE(suyo.find("Zubiri Otra"), std::string::npos);
            const size_t avisos = Dialogs.Asked().size();

            ASSERT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);

            EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
            EXPECT_EQ(ComoLeemos(NombreBaseDatos, guardadas), suyo);
            EXPECT_EQ(Cuenta(NombreBaseDatos, "prof"), 0);
            // The program's next write: a student and a subject of a course.
            Anade(NombreBaseDatos, "alum",
                  {{{"N", 9003}, {"NOMBRE", "Mart\xEDn Tercera"}, {"TNC", "DESO4"}}});
            Anade(NombreBaseDatos, "asigcur", {{{"N", 901}, {"TNC", "DESO4"}, {"ASIG", "YYY"}}});
            for (const auto& t : TablasEscolares()) {
                auto dbf = TDbfTable::Open(MapPath(Estado->CarpetaDatos + t.Nombre));
                EXPECT_EQ(dbf->CheckTags(), std::vector<AnsiString>{}) << t.Nombre;
            }
            const auto [nuestro, suyoEnOrden] = AlumnosPorNombre(carpeta);
            EXPECT_EQ(suyoEnOrden, nuestro);
        }
}

// The program holds a write session on the students' table (a user typing
// students in, one post after another) and on the teachers' table while
// python3-dbf and Perl XBase, which take no locks, write them between two
// posts: they append, rewrite and delete students and empty the teachers.
// Every row each of them wrote is there at the next opening, after the
// user's rows (no row of theirs written over, no blank rows where the
// emptied rows were), and our tag checker finds the indexes whole. On the
// shipped sample and on a school of the generator at a real size.
TEST_F(Samples, AFolderOtherDBaseProgramsWriteIntoDuringAWriteSessionKeepsEveryRowTheyWrote) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    ZELMOR_NEED_TOOL(PerlHasXBase(), "the Perl XBase module");
    namespace fs = std::filesystem;
    PreparaMuestraYGrande();
    int n = 0;
    for (const char* origen : {"C:\\muestras", "C:\\grande\\datos"}) {
        SCOPED_TRACE(origen);
        const AnsiString nombre = "sesion" + std::to_string(++n);
        const fs::path carpeta = Maquina(AnsiString(Programa) + nombre);
        fs::copy(Maquina(origen), carpeta, fs::copy_options::recursive);
        ASSERT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);
        const int alumnos = Cuenta(NombreBaseDatos, "alum");
        ASSERT_GT(Cuenta(NombreBaseDatos, "prof"), 1);
        auto escriben = [&](const char* Escritor, const char* Fichero,
                            const std::vector<std::string>& Pasos) {
            std::string dijo;
            ASSERT_EQ(OtherWriterWrites(Escritor, (carpeta / Fichero).string(), Pasos, dijo), 0) << dijo;
        };
        {
            TTempTable alum = OpenTempTable(NombreBaseDatos, "alum");
            TTempTable prof = OpenTempTable(NombreBaseDatos, "prof");
            auto anade = [](TTable& Tabla, const TFilaIntercambio& Fila) {
                Tabla.Append();
                for (const auto& [campo, valor] : Fila) Tabla.FieldByName(campo)->SetValue(valor);
                Tabla.Post();
            };
            anade(*alum, {{"N", 9001}, {"NOMBRE", "Usuario Primera"}, {"TNC", "DESO4"}});
            anade(*prof, {{"N", 901}, {"ABREV", "UNO"}, {"NOMBRE", "Profesor que se vaciar\xE1"}});
            escriben("python3-dbf", "alum.dbf",
                     {"append:N=9101,EXPED=P9101,NOMBRE=Python Uno,TNC=DESO4",
                      "update:5:NOMBRE=Cambiada Python,REPITE=T"});
            escriben("python3-dbf", "prof.dbf", {"empty"});
            anade(*alum, {{"N", 9002}, {"NOMBRE", "Usuario Segunda"}, {"TNC", "DESO4"}});
            anade(*prof, {{"N", 902}, {"ABREV", "DOS"}, {"NOMBRE", "Profesor tras vaciar"}});
            escriben("perl-xbase", "alum.dbf",
                     {"append:N=9201,EXPED=X9201,NOMBRE=Perl Uno,TNC=DESO4", "update:6:NOMBRE=Cambiada Perl",
                      "delete:7"});
            anade(*alum, {{"N", 9003}, {"NOMBRE", "Usuario Tercera"}, {"TNC", "DESO4"}});
        }  // the screen closes: the sessions end
        const std::vector<std::string> anadidos = {"Usuario Primera", "Python Uno", "Usuario Segunda",
                                                   "Perl Uno", "Usuario Tercera"};

        ASSERT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), alumnos + 5 - 1);
        std::vector<std::string> nombres = Columna(NombreBaseDatos, "alum", "NOMBRE");
        // In the order they were written, after the rows that were there.
        std::vector<std::string> ultimos(nombres.end() - 5, nombres.end());
        EXPECT_EQ(ultimos, anadidos);
        for (const char* cambiada : {"Cambiada Python", "Cambiada Perl"})
            EXPECT_EQ(std::count(nombres.begin(), nombres.end(), cambiada), 1) << cambiada;
        EXPECT_EQ(Columna(NombreBaseDatos, "prof", "NOMBRE"),
                  std::vector<std::string>{"Profesor tras vaciar"});
        for (const char* tabla : {"alum", "prof"}) {
            auto dbf = TDbfTable::Open(MapPath(Estado->CarpetaDatos + tabla));
            EXPECT_EQ(dbf->CheckTags(), std::vector<AnsiString>{}) << tabla;
            // No row that nobody wrote (a hole where the emptied rows were).
            std::vector<char> fila(size_t(dbf->RecordLength()));
            for (uint32_t r = 1; r <= dbf->PhysicalCount(); ++r) {
                dbf->Read(r, fila.data());
                EXPECT_TRUE(fila[0] == ' ' || fila[0] == '*') << tabla << " " << r;
            }
        }
        // Another reader walks the name tag in our order.
        const auto [nuestro, suyo] = AlumnosPorNombre(carpeta);
        EXPECT_EQ(suyo, nuestro);
    }
}

// Another dBase program gave the sample's students' table a field of its own
// (python3-dbf adds EXTRA to alum and fills it in): the folder opens with
// every student and not a word, and the whole road writes the students
// (types counted and organized, the students placed, the export, a student
// added) without losing a value of the field: python3-dbf reads the table
// afterwards, its layout as it made it, every student there with the value
// it gave, placed in a group, and the new student with the field blank.
TEST_F(Samples, AStudentsTableWithAFieldOfItsOwnKeepsItsRowsAndItsFieldThroughTheRoad) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    namespace fs = std::filesystem;
    fs::copy(Muestras / "datos", Maquina(AnsiString(Programa) + "ejemplo"), fs::copy_options::recursive);
    fs::copy(Muestras / "qtemp", Maquina(Qtemp), fs::copy_options::recursive);
    const std::string alum = (Maquina(AnsiString(Programa) + "ejemplo") / "alum.dbf").string();
    std::string antes;
    ASSERT_EQ(OtherWriterAddsExtraField("python3-dbf", alum, 200, "EXPED", antes), 0) << antes;
    ASSERT_NE(antes.find("|E200\n"), std::string::npos) << antes;

    ASSERT_EQ(SeleccionaCarpeta(*Estado, "ejemplo", PreguntaConversion), TApertura::Actual);
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Texts().back();
    EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 200);
    for (auto& c : Filas(NombreBaseDatos, "cursos")) {
        SCOPED_TRACE(c["TNC"]);
        TMotorTipos motor(NombreBaseDatos, c["TNC"]);
        ASSERT_TRUE(OrganizaTodos(motor).second);
        motor.MezclaTrabajo();
        ColocaAlumnosDelCurso(NombreBaseDatos, c["TNC"]);
    }
    const TResultadoExportar r = ExportaDatos();
    ASSERT_TRUE(r.Exportado()) << MensajeExportar(r);
    EXPECT_EQ(Cuenta(Qtemp, "alumnost"), 200);
    // The road wrote the students: they are in their groups now.
    std::string grupos;
    ASSERT_EQ(OtherWriterReads("python3-dbf", alum, {"GRUPO"}, grupos), 0) << grupos;
    std::vector<std::string> enGrupo = Columna(NombreBaseDatos, "alum", "GRUPO");
    enGrupo.erase(std::remove(enGrupo.begin(), enGrupo.end(), ""), enGrupo.end());
    EXPECT_GT(enGrupo.size(), 150u);
    std::string nuestros;
    for (auto& g : Columna(NombreBaseDatos, "alum", "GRUPO")) nuestros += g + "\n";
    EXPECT_EQ(grupos, nuestros);
    Anade(NombreBaseDatos, "alum", {{{"N", 201}, {"EXPED", "NUEVO"}, {"NOMBRE", "Nueva, Alumna"}}});

    // The layout another program made, and every value it wrote, in the file.
    std::string despues;
    ASSERT_EQ(OtherWriterReads("python3-dbf", alum, {"EXPED", "EXTRA"}, despues), 0) << despues;
    EXPECT_EQ(despues, antes + "NUEVO|\n");
    auto dbf = TDbfTable::Open(alum, dbfReadOnly);
    EXPECT_EQ(dbf->Field(dbf->FieldCount() - 1).Name, "EXTRA");
    EXPECT_EQ(dbf->CheckTags(), std::vector<AnsiString>{});
}

namespace {

// What another program reads of a table: the named fields of each row, one
// row a line (OtherWriterReads).
std::vector<std::string> LeeOtro(const char* Escritor, const std::filesystem::path& Dbf,
                                 const std::vector<std::string>& Campos) {
    std::string leido;
    EXPECT_EQ(OtherWriterReads(Escritor, Dbf.string(), Campos, leido), 0) << leido;
    std::vector<std::string> filas;
    for (size_t i = 0, fin; i < leido.size(); i = fin + 1) {
        fin = leido.find('\n', i);
        if (fin == std::string::npos) fin = leido.size();
        filas.push_back(leido.substr(i, fin - i));
    }
    return filas;
}

}  // namespace

// Another dBase program deletes a row and packs a table while a batch of
// the program works on it, in the tick of our last write: the organizer's
// write-back (the pack lands after it wrote its rows of tipos and tipgrup
// and before the batch ends) and the placing (after it read the students,
// before it writes their groups: on the sample, student 4553 then stands
// where 4551 stood). Each batch is refused whole, saying that none of its
// changes was kept: the packed table is as the other program left it,
// every other table of the batch as it was, and no student has a group
// meant for another. Done again, each goes in. On the shipped sample and
// on a school of the generator at a real size.
TEST_F(Samples, ABatchAnotherProgramPacksATableOfIsRefusedWholeAndDoneAgain) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    namespace fs = std::filesystem;
    PreparaMuestraYGrande();
    const std::string noGuardado =
        std::to_string(dbeInterrupted) + " No se ha guardado ning\xFAn cambio de este proceso (tablas ";
    int n = 0;
    for (const char* origen : {"C:\\muestras", "C:\\grande\\datos"})
        for (const char* escritor : OtherWriters) {
            SCOPED_TRACE(std::string(origen) + ", " + escritor);
            const AnsiString nombre = "lote" + std::to_string(++n);
            const fs::path carpeta = Maquina(AnsiString(Programa) + nombre);
            fs::copy(Maquina(origen), carpeta, fs::copy_options::recursive);
            ASSERT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);
            // The course of the student at record 10, and so of those the
            // pack moves there.
            const AnsiString tnc = Filas(NombreBaseDatos, "alum")[9]["TNC"];
            auto filas = [&](const char* Tabla) {
                return TableRowBytes(carpeta / (std::string(Tabla) + ".dbf"));
            };

            // The organizer: its types counted and kept, then its run on them
            // all, whose write-back another program's pack of tipos follows.
            TMotorTipos motor(NombreBaseDatos, tnc);
            motor.Abre();
            motor.RecuentaTipos(PreguntaBorrarTipos);
            ASSERT_TRUE(motor.MezclaTrabajo());
            const std::vector<const char*> delLote = {"tipos",    "tipgrup", "tipos2",
                                                      "tipgrup2", "conex",   "asigcur"};
            std::map<std::string, std::string> antes;
            for (const char* t : delLote) antes[t] = filas(t);
            const fs::path tipos = carpeta / "tipos.dbf";
            std::vector<std::string> tiposSuyos = LeeOtro(escritor, tipos, {"N", "TNC", "NALUM"});
            ASSERT_GE(tiposSuyos.size(), 2u);
            tiposSuyos.erase(tiposSuyos.begin());
            auto organiza = [&](const std::function<void()>& Medio) {
                return EjecutaOrganizar(
                           motor, {}, {},
                           [](ISesionOrganizar& S) {
                               S.Organiza(TModoOrganizar::Todos, {});
                               return TOpcionesOrganizar{};
                           },
                           nullptr, Medio)
                    .Escrito;
            };
            std::string packed;
            const std::string organizado = Outcome([&] {
                organiza([&] {
                    OtherWriterWritesInOurTick(escritor, tipos.string(), {"delete:1", "pack"});
                    packed = filas("tipos");
                });
            });
            EXPECT_EQ(organizado.substr(0, noGuardado.size()), noGuardado) << organizado;
            EXPECT_NE(organizado.find("en la tabla tipos otro programa ha"), std::string::npos) << organizado;
            EXPECT_NE(
                organizado.find("Las tablas quedan como las dej\xF3 el otro programa; vuelva a hacerlo."),
                std::string::npos)
                << organizado;
            EXPECT_TRUE(filas("tipos") == packed) << "the packed table changed";
            EXPECT_EQ(LeeOtro(escritor, tipos, {"N", "TNC", "NALUM"}), tiposSuyos);
            for (const char* t : delLote) {
                if (std::string(t) != "tipos") {
                    EXPECT_TRUE(filas(t) == antes[t]) << t << " changed";
                }
            }
            EXPECT_TRUE(organiza({}));
            EXPECT_GT(Cuenta(NombreBaseDatos, "tipgrup"), 0);
            ASSERT_TRUE(motor.MezclaTrabajo());

            // The placing: the pack lands after its batch began (held here
            // from outside, so that it lands at a known moment) and before
            // it reads the students, or after it read them (a walk of the
            // table in the batch reads them first) and before it ends.
            const fs::path alum = carpeta / "alum.dbf";
            for (const bool leidos : {false, true}) {
                SCOPED_TRACE(leidos ? "the students read" : "the students not read yet");
                std::vector<std::string> alumnos = LeeOtro(escritor, alum, {"EXPED", "TNC", "GRUPO"});
                alumnos.erase(alumnos.begin() + 2);
                const std::string tipgrup2 = filas("tipgrup2");
                std::string colocado;
                {
                    TTableHold fuera(NombreBaseDatos, {"tipgrup2"}, {"alum", "tipgrup"});
                    if (leidos) Columna(NombreBaseDatos, "alum", "EXPED");
                    OtherWriterWritesInOurTick(escritor, alum.string(), {"delete:3", "pack"});
                    packed = filas("alum");
                    colocado = Outcome([&] {
                        ColocaAlumnosDelCurso(NombreBaseDatos, tnc);
                        fuera.End();
                    });
                }
                EXPECT_EQ(
                    leidos ? colocado.substr(0, noGuardado.size() + 15) : colocado,
                    leidos ? noGuardado + "alum, tipgrup2)"
                           : std::to_string(dbeInterrupted) +
                                 " No se ha guardado ning\xFAn cambio de este proceso: mientras se "
                                 "preparaban, en la tabla alum otro programa ha borrado filas, o ha vaciado "
                                 "o reorganizado la tabla. Las tablas quedan como las dej\xF3 el otro "
                                 "programa; vuelva a hacerlo.")
                    << colocado;
                EXPECT_NE(colocado.find("en la tabla alum otro programa ha"), std::string::npos) << colocado;
                EXPECT_TRUE(filas("alum") == packed) << "the packed table changed";
                EXPECT_TRUE(filas("tipgrup2") == tipgrup2) << "tipgrup2 changed";
                // Every student as the other program left it: in no group.
                EXPECT_EQ(LeeOtro(escritor, alum, {"EXPED", "TNC", "GRUPO"}), alumnos);
            }
            const TResultadoColocar r = ColocaAlumnosDelCurso(NombreBaseDatos, tnc);
            EXPECT_GT(r.Colocados, 0);
            int conGrupo = 0;
            for (const std::string& g : Columna(NombreBaseDatos, "alum", "GRUPO")) conGrupo += !g.empty();
            EXPECT_EQ(conGrupo, r.Colocados);
        }
}
