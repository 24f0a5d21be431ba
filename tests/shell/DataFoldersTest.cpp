// Listing the data folders and opening one: the layout of `cursos` decides.
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/SchoolTables.h"
#include "tests/db/CraftedJournal.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

using DataFolders = ShellFixture;

TEST_F(DataFolders, OnlyPlainSubFoldersAreListed) {
    EXPECT_TRUE(ListaCarpetasDatos(Programa).empty());
    for (const char* c : {"2025-26", "Ejemplo", ".oculta"})
        std::filesystem::create_directories(Maquina(Programa) / c);
    std::ofstream(Maquina(Programa) / "notas.txt") << "x";
    EXPECT_EQ(ListaCarpetasDatos(Programa), (std::vector<AnsiString>{"2025-26", "Ejemplo"}));
}

namespace {

const char* const Anterior = "C:\\PROG\\anterior\\";

// Writes the field names of a table's header in small letters, as some
// other dBase programs keep them.
void NombresEnMinusculas(const std::filesystem::path& Dbf) {
    std::string bytes = ReadBytes(Dbf);
    for (size_t d = 32; d + 32 <= bytes.size() && bytes[d] != 0x0D; d += 32)
        for (size_t k = d; k < d + 11 && bytes[k] != 0; ++k)
            bytes[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[k])));
    std::ofstream(Dbf, std::ios::binary) << bytes;
}

struct TCasoApertura {
    const char* Nombre;
    std::function<void(const AnsiString& Carpeta)> Prepara;
    int Respuesta;  // to "Datos versión M2 ¿Transformar?", 0 when not asked
    TApertura Resultado;
    const char* Mensaje;  // the message after it, "" for none
    // The start of a box before that message, "" for none: damage a look
    // found, told before anything is done on it.
    const char* Antes = "";
};

}  // namespace

TEST_F(DataFolders, OpeningAFolderFollowsTheLayoutOfCursos) {
    auto actual = [](const AnsiString& c) {
        CreaTablasNuevas(c);
        Anade(c, "tipos2", {{{"NALUM", 4}}});
        Anade(c, "cursos", {{{"TNC", "DESO4"}}});
        NewTempTable(c, "prof")->DeleteTable();
    };
    auto desconocido = [](const AnsiString& c) {
        CreaTablaLibre(c, "cursos", {{"N", ftSmallint, 0}, {"ABREV", ftString, 3}, {"TNC", ftString, 9}});
    };
    auto danado = [](const AnsiString& c) {
        CreaTablasNuevas(c);
        std::filesystem::resize_file(Maquina(c) / "cursos.dbf", 50);
    };
    auto sinCursos = [](const AnsiString& c) {
        CreaTablasNuevas(c);
        NewTempTable(c, "cursos")->DeleteTable();
    };
    // Two courses, the file cut inside the second.
    auto cortado = [](const AnsiString& c) {
        CreaTablasNuevas(c);
        Anade(c, "cursos", {{{"TNC", "DESO1"}}, {{"TNC", "DESO2"}}});
        const auto f = Maquina(c) / "cursos.dbf";
        std::filesystem::resize_file(f, std::filesystem::file_size(f) - 40);
    };
    auto conCampoPropio = [](const AnsiString& c) {
        CreaTablasNuevas(c);
        TTablaEscolar d = TablaEscolar("cursos");
        d.Campos.push_back({"PROPIO", ftString, 10});
        NewTempTable(c, "cursos")->DeleteTable();
        CreaTabla(c, d);
        Anade(c, "cursos", {{{"TNC", "DESO4"}, {"PROPIO", "suyo"}}});
    };
    // The current layout's first seven fields: the older layout's six and
    // NGRUP, another program's half-done change, of neither layout.
    auto m2YOtro = [](const AnsiString& c) {
        TTablaEscolar d = TablaEscolar("cursos");
        d.Campos.resize(7);
        CreaTabla(c, d);
    };
    // The older layout as another dBase program writes it: its field names
    // in small letters, and none of the marks our tables carry.
    auto m2Minusculas = [](const AnsiString& c) {
        CreaCarpetaM2(c);
        const auto dbf = Maquina(c) / "cursos.dbf";
        NombresEnMinusculas(dbf);
        std::string bytes = ReadBytes(dbf);
        bytes[24] = bytes[25] = 0;
        std::ofstream(dbf, std::ios::binary) << bytes;
    };
    const TCasoApertura casos[] = {
        {"current", actual, 0, TApertura::Actual,
         "No estaba la tabla prof: se ha creado vac\xED"
         "a."},
        {"older, converted", CreaCarpetaM2, IDOK, TApertura::Convertida, ""},
        {"older, declined", CreaCarpetaM2, IDCANCEL, TApertura::Declinada, ""},
        {"unknown layout", desconocido, 0, TApertura::Rechazada,
         "Formato de datos desconocido: la tabla cursos de la carpeta C:\\PROG\\carpeta4 tiene 3 campos y no "
         "es del formato actual (le falta el campo TURNO) ni del de la versi\xF3n M2 (sus 6 campos N, ABREV, "
         "TURNO, NIVEL, CURSO y TNC)."},
        {"no cursos", [](const AnsiString&) {}, 0, TApertura::Rechazada,
         "Formato de datos desconocido: en la carpeta C:\\PROG\\carpeta5 falta la tabla cursos "
         "(cursos.dbf)."},
        {"every table but cursos", sinCursos, 0, TApertura::Rechazada,
         "Formato de datos desconocido: en la carpeta C:\\PROG\\carpeta6 falta la tabla cursos "
         "(cursos.dbf)."},
        {"damaged cursos", danado, 0, TApertura::Rechazada, "Formato de datos desconocido. La tabla cursos"},
        // Mended, and not opened: no step works on it before the user knows.
        {"cursos cut short", cortado, 0, TApertura::Rechazada,
         "La tabla cursos ten\xED"
         "a da\xF1"
         "ado el final de su fichero: se ha conservado su \xFA"
         "nica fila entera y el fichero anterior se ha "
         "guardado como cursos.dbf.bak.\n\nNo se ha abierto la carpeta C:\\PROG\\carpeta8: vuelva a abrirla "
         "para trabajar con las tablas tal como han quedado.",
         "El final del fichero de la tabla cursos no es el que dice su cabecera: puede que otro programa"},
        // Fields of its own that another program added besides the layout's.
        {"current, with a field of its own in cursos", conCampoPropio, 0, TApertura::Actual, ""},
        {"older layout and one field more", m2YOtro, 0, TApertura::Rechazada,
         "Formato de datos desconocido: la tabla cursos de la carpeta C:\\PROG\\carpeta10 tiene 7 campos "
         "y no es del formato actual (le falta el campo MAXALUM) ni del de la versi\xF3n M2 (sus 6 campos "
         "N, ABREV, TURNO, NIVEL, CURSO y TNC)."},
        {"older, in small letters, converted", m2Minusculas, IDOK, TApertura::Convertida, ""},
    };
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const AnsiString nombre = "carpeta" + std::to_string(++n);
        const AnsiString carpeta = AnsiString(Programa) + nombre;
        std::filesystem::create_directories(Maquina(carpeta));
        caso.Prepara(carpeta);
        Estado->CarpetaDatos = Anterior;
        Estado->RutaDatos = Anterior;
        if (caso.Respuesta) Dialogs.Then(caso.Respuesta);
        size_t antes = Dialogs.Asked().size();

        EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), caso.Resultado);

        std::vector<AnsiString> vistos = Dialogs.Texts();
        vistos.erase(vistos.begin(), vistos.begin() + long(antes));
        std::vector<AnsiString> esperados;
        if (caso.Respuesta) esperados.push_back("Datos versi\xF3n M2 \xBFTransformar?");
        if (*caso.Antes) esperados.push_back(caso.Antes);
        if (*caso.Mensaje) esperados.push_back(caso.Mensaje);
        ASSERT_EQ(vistos.size(), esperados.size()) << (vistos.empty() ? AnsiString() : vistos.back());
        for (size_t i = 0; i < vistos.size(); ++i) {
            // A whole message when it ends in its full stop, else its start.
            if (esperados[i].back() == '.') EXPECT_EQ(vistos[i], esperados[i]);
            else EXPECT_EQ(vistos[i].rfind(esperados[i], 0), 0u) << vistos[i];
        }
        for (size_t i = antes; i < Dialogs.Asked().size(); ++i)
            EXPECT_EQ(Dialogs.Asked()[i].Caption, TituloAtencion);

        bool aceptada = caso.Resultado == TApertura::Actual || caso.Resultado == TApertura::Convertida;
        EXPECT_EQ(Estado->CarpetaDatos, aceptada ? carpeta + "\\" : AnsiString());
        // No caption names a folder while none is open.
        EXPECT_EQ(Estado->RutaDatos, aceptada ? carpeta + "\\" : AnsiString());
        // Whatever the outcome, the database now names the chosen folder.
        EXPECT_EQ(CarpetaDeBase(NombreBaseDatos), carpeta + "\\");
        if (caso.Resultado == TApertura::Actual) {
            EXPECT_EQ(Cuenta(NombreBaseDatos, "tipos2"), 0);
            EXPECT_EQ(Cuenta(NombreBaseDatos, "cursos"), 1);
            EXPECT_EQ(Cuenta(NombreBaseDatos, "prof"), 0);
        }
        // A converted folder has every table the steps open, as a new one.
        if (caso.Resultado == TApertura::Convertida) {
            for (const auto& t : TablasEscolares()) {
                EXPECT_EQ(OpenTempTable(NombreBaseDatos, t.Nombre)->FieldCount(), int(t.Campos.size()))
                    << t.Nombre;
            }
        }
        if (caso.Resultado == TApertura::Convertida || caso.Resultado == TApertura::Declinada) {
            EXPECT_EQ(OpenTempTable(NombreBaseDatos, "cursos")->FieldCount(),
                      caso.Resultado == TApertura::Convertida ? 38 : 6);
        }
    }
}

TEST_F(DataFolders, NoFolderChosenChangesNothing) {
    Estado->CarpetaDatos = Anterior;
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "", PreguntaConversion), TApertura::SinCambio);
    EXPECT_EQ(Estado->CarpetaDatos, Anterior);
    EXPECT_TRUE(Dialogs.Asked().empty());
}

namespace {

// The data folder Carpeta (a Windows path) made, holding the twelve tables, empty.
AnsiString CarpetaNueva(const AnsiString& Carpeta) {
    std::filesystem::create_directories(MapPath(Carpeta));
    CreaTablasNuevas(Carpeta);
    return Carpeta;
}

// Every file below a folder with its size: what an opening may not change.
std::map<std::string, uintmax_t> Huella(const std::filesystem::path& Carpeta) {
    std::map<std::string, uintmax_t> h;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Carpeta))
        h[std::filesystem::relative(e.path(), Carpeta).string()] = e.is_regular_file() ? e.file_size() : 0;
    return h;
}

struct TCarpetaRechazada {
    const char* Nombre;
    std::function<void(const std::filesystem::path& Carpeta, TFaultyFiles& Fs)> Prepara;
    const char* Mensaje;  // a piece of what the user is told
    // Damage a look found, told in a box before anything is done on it.
    bool Danada = false;
};

}  // namespace

TEST_F(DataFolders, ARefusedFolderIsLeftClosedWithNothingWritten) {
    namespace fs = std::filesystem;
    const TCarpetaRechazada casos[] = {
        // Whoever runs the test, the file layer answers as for a folder the user may not write to.
        {"a folder the user may not write to",
         [](const fs::path& c, TFaultyFiles& f) { f.ReadOnly.insert(c.string()); }, "es de solo lectura"},
        {"a table's name taken by a folder",
         [](const fs::path& c, TFaultyFiles&) {
             fs::remove(c / "alum.dbf");
             fs::create_directory(c / "alum.dbf");
         },
         "otra cosa que no es un fichero con el nombre alum.dbf"},
        // prof is made anew (its index moved into place, the first rename)
        // before alum fails: it goes again.
        {"a failure after a table was made",
         [](const fs::path& c, TFaultyFiles& f) {
             fs::remove(c / "prof.dbf");
             fs::remove(c / "prof.mdx");
             fs::resize_file(c / "alum.dbf", 40);
             f.FailRename = 2;
         },
         "No se puede apartar el fichero", true},
        // prof's index fails to go into place: its data file and the side
        // file of its index go.
        {"a failure while a table is made",
         [](const fs::path& c, TFaultyFiles& f) {
             fs::remove(c / "prof.dbf");
             fs::remove(c / "prof.mdx");
             f.FailRename = 1;
         },
         "injected failure"},
    };
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const AnsiString nombre = "rechazada" + std::to_string(++n);
        const AnsiString carpeta = CarpetaNueva(Programa + nombre);
        Anade(carpeta, "alum", {{{"EXPED", "1"}}});
        Anade(carpeta, "tipos2", {{{"NALUM", 4}}});
        TFaultyFiles ficheros;
        caso.Prepara(Maquina(carpeta), ficheros);
        const auto antes = Huella(Maquina(carpeta));
        Estado->CarpetaDatos = Anterior;
        Estado->RutaDatos = Anterior;
        size_t avisos = Dialogs.Asked().size();

        EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion, &ficheros), TApertura::Rechazada);

        ASSERT_EQ(Dialogs.Asked().size(), avisos + 1 + caso.Danada);
        EXPECT_NE(Dialogs.Texts().back().find(caso.Mensaje), std::string::npos) << Dialogs.Texts().back();
        EXPECT_NE(Dialogs.Texts().back().find(carpeta), std::string::npos) << Dialogs.Texts().back();
        EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
        EXPECT_EQ(Estado->CarpetaDatos, "");
        EXPECT_EQ(Estado->RutaDatos, "");
        EXPECT_EQ(Huella(Maquina(carpeta)), antes);
    }
}

TEST_F(DataFolders, FoldersTheUserMayNotWriteToAreNotListed) {
    for (const char* c : {"2024-25", "2025-26"}) std::filesystem::create_directories(Maquina(Programa) / c);
    TFaultyFiles ficheros;
    ficheros.ReadOnly.insert((Maquina(Programa) / "2024-25").string());
    EXPECT_EQ(ListaCarpetasDatos(Programa, &ficheros), std::vector<AnsiString>{"2025-26"});
}

TEST_F(DataFolders, AFolderWithoutWritePermissionIsNeitherListedNorOpened) {
    // Permission bits do not stop the superuser: there the file layer's
    // answer is what counts, and the tests above give it.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, who may write to any folder";
    namespace fs = std::filesystem;
    const AnsiString carpeta = AnsiString(Programa) + "cerrada";
    fs::create_directories(Maquina(carpeta));
    CreaTablasNuevas(carpeta);
    fs::permissions(Maquina(carpeta),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto antes = Huella(Maquina(carpeta));
    EXPECT_EQ(ListaCarpetasDatos(Programa), std::vector<AnsiString>{});
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "cerrada", PreguntaConversion), TApertura::Rechazada);
    EXPECT_NE(Dialogs.Texts().back().find("es de solo lectura"), std::string::npos);
    EXPECT_EQ(Estado->CarpetaDatos, "");
    EXPECT_EQ(Huella(Maquina(carpeta)), antes);
    fs::permissions(Maquina(carpeta), fs::perms::owner_write, fs::perm_options::add);
}

namespace {

// The engine's answer while another program is writing a table: its looks
// at the file find it changing between them (dbeBusy). The layer gives
// that answer for the table Tabla (its data file's name) at every look.
class TTablaEscribiendose : public TFaultyFiles {
public:
    std::string Tabla;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        if (DbfNameOf(Path) == Tabla)
            throw EDBEngineError(dbeBusy, "Otro programa est\xE1 escribiendo la tabla " + DbfTableName(Path) +
                                              " ahora");
        return TFaultyFiles::Open(Path, Writable);
    }
};

}  // namespace

// A table that another program is writing when the folder opens is neither
// damaged nor the table's yet: the opening stops, says so, and leaves every
// file as it was (no table cut, emptied, made anew or set aside), even
// where another table was mended before it. The next opening, the write
// over, takes the folder.
TEST_F(DataFolders, ATableAnotherProgramIsWritingStopsTheOpeningWithNothingDoneToIt) {
    namespace fs = std::filesystem;
    struct TCaso {
        const char* Nombre;
        const char* Tabla;  // the one being written
        bool OtraDanada;    // asigcur, before alum, cut inside its last row
        const char* Mensaje;
    };
    const TCaso casos[] = {
        {"alone", "alum", false,
         "Otro programa est\xE1 escribiendo la tabla alum en este momento: no se ha abierto la carpeta "
         "C:\\PROG\\escribiendo1. Vuelva a abrirla dentro de un momento, cuando haya terminado."},
        {"after a mended table", "alum", true,
         "La tabla asigcur ten\xED"
         "a da\xF1"
         "ado el final de su fichero: se ha conservado su \xFA"
         "nica fila entera y el fichero anterior se ha guardado como asigcur.dbf.bak.\n\n"
         "Otro programa est\xE1 escribiendo la tabla alum en este momento: no se ha abierto la carpeta "
         "C:\\PROG\\escribiendo2. Vuelva a abrirla dentro de un momento, cuando haya terminado."},
        // The table that tells the folder's layout.
        {"cursos", "cursos", false,
         "Otro programa est\xE1 escribiendo la tabla cursos en este momento: no se ha abierto la carpeta "
         "C:\\PROG\\escribiendo3. Vuelva a abrirla dentro de un momento, cuando haya terminado."},
    };
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const AnsiString nombre = "escribiendo" + std::to_string(++n);
        const AnsiString carpeta = CarpetaNueva(Programa + nombre);
        Anade(carpeta, "alum", {{{"EXPED", "1"}}, {{"EXPED", "2"}}});
        Anade(carpeta, "asigcur", {{{"ASIG", "MAT"}}, {{"ASIG", "LEN"}}});
        fs::remove(Maquina(carpeta) / "prof.dbf");
        fs::remove(Maquina(carpeta) / "prof.mdx");
        if (caso.OtraDanada) {
            const auto f = Maquina(carpeta) / "asigcur.dbf";
            fs::resize_file(f, fs::file_size(f) - 40);
        }
        const auto antes = Huella(Maquina(carpeta));
        TTablaEscribiendose ficheros;
        ficheros.Tabla = caso.Tabla + std::string(".dbf");
        const size_t avisos = Dialogs.Asked().size();

        EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion, &ficheros), TApertura::Rechazada);

        // The damage of asigcur is told before it is mended.
        ASSERT_EQ(Dialogs.Asked().size(), avisos + 1 + caso.OtraDanada);
        EXPECT_EQ(Dialogs.Texts().back(), caso.Mensaje);
        EXPECT_EQ(Estado->CarpetaDatos, "");
        auto ahora = Huella(Maquina(carpeta));
        if (caso.OtraDanada) {
            // The mended table and the copy of its former bytes stay.
            EXPECT_EQ(ahora.erase("asigcur.dbf.bak"), 1u);
            for (const char* f : {"asigcur.dbf", "asigcur.mdx"}) ahora[f] = antes.at(f);
        }
        // prof, made by this opening, went again; alum is as it was.
        EXPECT_EQ(ahora, antes);

        ficheros.Tabla.clear();
        EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion, &ficheros), TApertura::Actual);
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 2);
        EXPECT_EQ(Cuenta(NombreBaseDatos, "asigcur"), caso.OtraDanada ? 1 : 2);
    }
}

// The layout of a folder is read through the file layer the opening is
// given, as every other look of it: a courses' table of the older layout
// that another program is writing stops the opening before the conversion
// is offered, every file as it was; once the write is over the conversion
// is offered.
TEST_F(DataFolders, AnOlderFolderWhoseCoursesAnotherProgramIsWritingIsNotOfferedTheConversion) {
    const AnsiString carpeta = AnsiString(Programa) + "antiguaescribiendo";
    CreaCarpetaM2(carpeta);
    const auto antes = Huella(Maquina(carpeta));
    TTablaEscribiendose ficheros;
    ficheros.Tabla = "cursos.dbf";
    const size_t avisos = Dialogs.Asked().size();

    EXPECT_EQ(SeleccionaCarpeta(*Estado, "antiguaescribiendo", PreguntaConversion, &ficheros),
              TApertura::Rechazada);

    ASSERT_EQ(Dialogs.Asked().size(), avisos + 1);
    EXPECT_EQ(
        Dialogs.Texts().back(),
        "Otro programa est\xE1 escribiendo la tabla cursos en este momento: no se ha abierto la carpeta "
        "C:\\PROG\\antiguaescribiendo. Vuelva a abrirla dentro de un momento, cuando haya terminado.");
    EXPECT_EQ(Estado->CarpetaDatos, "");
    EXPECT_EQ(Huella(Maquina(carpeta)), antes);

    ficheros.Tabla.clear();
    Dialogs.Then(IDCANCEL);
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "antiguaescribiendo", PreguntaConversion, &ficheros),
              TApertura::Declinada);
    EXPECT_EQ(Dialogs.Texts().back(), "Datos versi\xF3n M2 \xBFTransformar?");
}

// A table that stays damaged is mended, its former bytes kept first, and
// the opening stops: the user opens the folder again to work on the table
// as it is now. Each mending keeps its copy under a name of its own: the
// user's earlier copies are never written over.
TEST_F(DataFolders, EachMendingKeepsItsOwnCopyAndStopsTheOpening) {
    namespace fs = std::filesystem;
    const fs::path maquina = CarpetaConAlumnos(AnsiString(Programa) + "danada", 6).parent_path();
    auto lee = [](const fs::path& F) {
        std::ifstream in(F, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(maquina / "alum.dbf.bak", std::ios::binary) << "una copia anterior";
    const std::string dbf = (maquina / "alum.dbf").string();
    std::vector<std::string> copias;
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // The last row cut in two.
        fs::resize_file(dbf, fs::file_size(dbf) - 30);
        copias.push_back(lee(dbf));
        const size_t avisos = Dialogs.Asked().size();

        EXPECT_EQ(SeleccionaCarpeta(*Estado, "danada", PreguntaConversion), TApertura::Rechazada);

        // The damage is told first, and then what was done.
        ASSERT_EQ(Dialogs.Asked().size(), avisos + 2);
        EXPECT_EQ(Dialogs.Texts()[avisos].rfind("El final del fichero de la tabla alum no es el que dice", 0),
                  0u)
            << Dialogs.Texts()[avisos];
        const std::string copia = "alum.dbf." + std::to_string(vez + 1) + ".bak";
        EXPECT_EQ(Dialogs.Texts().back(),
                  "La tabla alum ten\xED"
                  "a da\xF1"
                  "ado el final de su fichero: se han conservado sus " +
                      std::to_string(6 - vez) + " filas enteras y el fichero anterior se ha guardado como " +
                      copia +
                      ".\n\nNo se ha abierto la carpeta C:\\PROG\\danada: vuelva a abrirla para trabajar "
                      "con las tablas tal como han quedado.");
        EXPECT_EQ(Estado->CarpetaDatos, "");
        EXPECT_EQ(lee(maquina / "alum.dbf.bak"), "una copia anterior");
        for (size_t i = 0; i < copias.size(); ++i)
            EXPECT_EQ(lee(maquina / ("alum.dbf." + std::to_string(i + 2) + ".bak")), copias[i]) << i;
    }
    // Opened again, the folder takes the mended table as it is.
    const size_t avisos = Dialogs.Asked().size();
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "danada", PreguntaConversion), TApertura::Actual);
    EXPECT_EQ(Dialogs.Asked().size(), avisos);
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// A mending works through the file layer the opening was given (a share's
// own, a test's), as the setting aside of the former file does: the table's
// new file is made there and takes the table's name there, so that both
// steps reach the same files and a layer's refusal stops either.
TEST_F(DataFolders, AMendingMakesAndNamesTheNewFileThroughTheOpeningsFileLayer) {
    namespace fs = std::filesystem;
    const fs::path dbf = CarpetaConAlumnos(AnsiString(Programa) + "danada", 3);
    fs::resize_file(dbf, fs::file_size(dbf) - 30);

    TFaultyFiles ficheros;
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "danada", PreguntaConversion, &ficheros), TApertura::Rechazada);
    EXPECT_NE(Dialogs.Texts().back().find("se han conservado sus 2 filas enteras"), std::string::npos)
        << Dialogs.Texts().back();
    // The new file, made aside ("alum.dbf....new"), written and renamed in.
    std::vector<std::string> nuevo;
    for (const std::string& cambio : ficheros.Log)
        if (cambio.find("/alum.dbf.") != std::string::npos && cambio.ends_with(".new"))
            nuevo.push_back(cambio);
    ASSERT_GE(nuevo.size(), 3u) << ::testing::PrintToString(ficheros.Log);
    const std::string aparte = nuevo.front().substr(nuevo.front().find(' ') + 1);
    EXPECT_EQ(nuevo.front(), "create " + aparte);
    for (size_t i = 1; i + 1 < nuevo.size(); ++i) EXPECT_EQ(nuevo[i], "write " + aparte);
    EXPECT_EQ(nuevo.back(), "rename " + aparte);
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "danada", PreguntaConversion), TApertura::Actual);
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"), (std::vector<std::string>{"1", "2"}));
}

// Another dBase program that adds a field of its own to the courses'
// table leaves the folder in the current layout: it opens, every row and
// the other program's values kept.
TEST_F(DataFolders, ACoursesTableWithAFieldAnotherProgramAddedOpens) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    for (const char* escritor : OtherWriters) {
        SCOPED_TRACE(escritor);
        const AnsiString nombre = escritor;
        const AnsiString carpeta = AnsiString(Programa) + nombre;
        std::filesystem::create_directories(Maquina(carpeta));
        CreaTablasNuevas(carpeta);
        Anade(carpeta, "cursos", {{{"TNC", "DESO1"}}, {{"TNC", "DESO2"}}, {{"TNC", "DBACH1"}}});
        std::string leido;
        ASSERT_EQ(
            OtherWriterAddsExtraField(escritor, (Maquina(carpeta) / "cursos.dbf").string(), 3, "TNC", leido),
            0)
            << leido;
        const size_t avisos = Dialogs.Asked().size();

        EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);

        EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
        EXPECT_EQ(Estado->CarpetaDatos, carpeta + "\\");
        EXPECT_EQ(Columna(NombreBaseDatos, "cursos", "TNC"),
                  (std::vector<std::string>{"DESO1", "DESO2", "DBACH1"}));
        EXPECT_EQ(Columna(NombreBaseDatos, "cursos", "EXTRA"), (std::vector<std::string>{"E1", "E2", "E3"}));
    }
}

// A dBase program that writes the field names of its tables in small
// letters: the courses' table is still the folder's own, every row read
// through its fields.
TEST_F(DataFolders, ATableWithItsFieldNamesInSmallLettersOpens) {
    const AnsiString carpeta = AnsiString(Programa) + "minusculas";
    std::filesystem::create_directories(Maquina(carpeta));
    CreaTablasNuevas(carpeta);
    Anade(carpeta, "cursos", {{{"TNC", "DESO1"}}, {{"TNC", "DBACH1"}}});
    const auto dbf = Maquina(carpeta) / "cursos.dbf";
    NombresEnMinusculas(dbf);
    ASSERT_NE(ReadBytes(dbf).find("tnc"), std::string::npos);
    const size_t avisos = Dialogs.Asked().size();

    EXPECT_EQ(SeleccionaCarpeta(*Estado, "minusculas", PreguntaConversion), TApertura::Actual);

    EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
    EXPECT_EQ(Columna(NombreBaseDatos, "cursos", "TNC"), (std::vector<std::string>{"DESO1", "DBACH1"}));
}

// The students' table alum is missing at the opening's look, or has fields
// that are not its own (its file then goes aside); right after, before the
// opening makes alum anew, another program puts a table there: cp copies
// alum of another folder in (with its index), also as ALUM.DBF on a share
// that tells letter cases apart, or python3-dbf makes it with that table's
// fields and rows. The opening takes that table as it finds it: its rows
// are all there, never written over or hidden by an empty table of ours;
// where a file went aside the opening stops saying so, and the next one
// takes the folder.
TEST_F(DataFolders, ATableAnotherProgramPutsInPlaceRightAfterTheLookIsTakenNeverEmptied) {
    namespace fs = std::filesystem;
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const AnsiString fuente = CarpetaNueva(AnsiString(Programa) + "fuente");
    Anade(fuente, "alum",
          {{{"N", 1}, {"EXPED", "71"}}, {{"N", 2}, {"EXPED", "72"}}, {{"N", 3}, {"EXPED", "73"}}});
    const fs::path origen = Maquina(fuente);
    struct TCaso {
        const char* Nombre;
        bool Ajena;       // else missing: alum of another program's fields
        bool Python;      // else cp
        const char* Dbf;  // the names cp gives the table's data and index files
        const char* Mdx;
        // What stopped the opening, its start and end, "" for none.
        const char* Aviso;
        const char* AvisoFin;
    };
    const TCaso casos[] = {
        {"missing, cp", false, false, "alum.dbf", "alum.mdx", "", ""},
        {"missing, cp in capitals", false, false, "ALUM.DBF", "ALUM.MDX", "", ""},
        {"missing, python3-dbf", false, true, "alum.dbf", "", "", ""},
        {"of other fields, cp", true, false, "alum.dbf", "alum.mdx",
         "La tabla alum no tiene los campos que le corresponden (",
         "): su fichero se ha guardado como alum.dbf.bak y otro programa ha puesto otro en su lugar."},
    };
    int n = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const AnsiString nombre = "aparece" + std::to_string(++n);
        const AnsiString carpeta = CarpetaNueva(Programa + nombre);
        const fs::path maquina = Maquina(carpeta);
        NewTempTable(carpeta, "alum")->DeleteTable();
        if (caso.Ajena) CreaTablaLibre(carpeta, "alum", {{"N", ftSmallint, 0}}, {{{"N", 9}}});
        TAntesDeOcupar ficheros;
        ficheros.En((maquina / "alum.dbf").string());
        ficheros.Hook = [&](const std::string&) {
            if (caso.Python)
                return PythonCreaComo((origen / "alum.dbf").string(), (maquina / "alum.dbf").string());
            fs::copy_file(origen / "alum.dbf", maquina / caso.Dbf);
            fs::copy_file(origen / "alum.mdx", maquina / caso.Mdx, fs::copy_options::overwrite_existing);
        };
        const size_t avisos = Dialogs.Asked().size();

        const TApertura a = SeleccionaCarpeta(*Estado, nombre, PreguntaConversion, &ficheros);

        ASSERT_FALSE(ficheros.Hook) << "the other program's table never landed";
        if (*caso.Aviso) {
            EXPECT_EQ(a, TApertura::Rechazada);
            ASSERT_EQ(Dialogs.Asked().size(), avisos + 1);
            const std::string dicho = Dialogs.Texts().back();
            EXPECT_EQ(dicho.find(caso.Aviso), 0u) << dicho;
            EXPECT_NE(dicho.find(caso.AvisoFin), std::string::npos) << dicho;
            EXPECT_TRUE(fs::exists(maquina / "alum.dbf.bak"));
            EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);
        } else {
            EXPECT_EQ(a, TApertura::Actual);
            // Nothing told: no table was made empty.
            EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
        }
        EXPECT_EQ(Columna(NombreBaseDatos, "alum", "EXPED"), (std::vector<std::string>{"71", "72", "73"}));
        std::string leidos;
        EXPECT_EQ(OtherWriterReads("python3-dbf", (maquina / caso.Dbf).string(), {"EXPED"}, leidos), 0);
        EXPECT_EQ(leidos, "71\n72\n73\n");
    }
}

// A process of a program of ours that was stopped half way through its end
// (its journal in the folder) is put back as the folder opens, but for what
// another dBase program wrote over it since; what stays half written, and a
// journal that acts on nothing (one naming a file outside the folder), are
// told in one box before the folder is worked on, and the folder opens.
TEST_F(DataFolders, AProcessLeftHalfWrittenIsToldInOneBoxBeforeTheFolderOpens) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const AnsiString nombre = "amedias";
    const AnsiString carpeta = CarpetaNueva(Programa + nombre);
    Anade(carpeta, "alum",
          {{{"N", 1}, {"EXPED", "1"}, {"NOMBRE", "Ana"}},
           {{"N", 2}, {"EXPED", "2"}, {"NOMBRE", "Blas"}},
           {{"N", 3}, {"EXPED", "3"}, {"NOMBRE", "Ciro"}}});
    const std::filesystem::path dir = Maquina(carpeta);
    const std::string alum = (dir / "alum.dbf").string();
    // The process put students 2 and 3 in group B and was stopped before
    // its journal went.
    std::vector<std::pair<uint32_t, std::string>> asBefore;
    {
        auto t = TDbfTable::Open(alum);
        std::vector<char> row(size_t(t->RecordLength()));
        for (uint32_t r : {2u, 3u}) {
            t->Read(r, row.data());
            asBefore.emplace_back(r, std::string(row.begin(), row.end()));
            std::vector<char> grouped = row;
            const TDbfFieldDef& grupo = t->Field(t->FieldIndex("GRUPO"));
            grouped[size_t(grupo.Offset)] = 'B';
            t->Update(r, grouped.data(), row.data());
        }
    }
    std::ofstream(dir / CraftedJournalName("alum"), std::ios::binary)
        << CraftedJournal({CraftedPutBack(alum, "alum.dbf", asBefore)});
    // Another program then wrote student 2 again.
    OtherWriterWritesNow("python3-dbf", alum, {"update:2:NOMBRE=Suyo"});
    // And a journal that names a file outside the folder.
    const std::filesystem::path fuera = Maquina(Programa) / "fuera.dbf";
    std::filesystem::copy_file(alum, fuera);
    const std::string fueraAntes = ReadBytes(fuera);
    const std::string ajeno = CraftedJournalName("alumnos");
    std::ofstream(dir / ajeno, std::ios::binary)
        << CraftedJournal({CraftedPutBack(fuera.string(), "../fuera.dbf", {{1, "OTRO"}})});
    const size_t avisos = Dialogs.Asked().size();

    EXPECT_EQ(SeleccionaCarpeta(*Estado, nombre, PreguntaConversion), TApertura::Actual);

    ASSERT_EQ(Dialogs.Asked().size(), avisos + 1) << "one box";
    const std::string dicho = Dialogs.Texts().back();
    EXPECT_NE(
        dicho.find("Un programa se interrumpi\xF3 con un proceso a medias en la tabla alum. Se ha deshecho, "
                   "salvo lo que otro programa escribi\xF3 despu\xE9s encima, que queda como lo dej\xF3 ese "
                   "programa: en la tabla alum, la fila (N 2, EXPED 2, NOMBRE Blas). Compru\xE9"
                   "bela antes de seguir."),
        std::string::npos)
        << dicho;
    EXPECT_NE(dicho.find("hay un fichero " + ajeno +
                         ", que guarda c\xF3mo deshacer un proceso de este programa si "
                         "se interrumpe, pero nombra un fichero que no es de una tabla de su carpeta"),
              std::string::npos)
        << dicho;
    EXPECT_EQ(Estado->CarpetaDatos, IncludeTrailingBackslash(Programa + nombre));
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "NOMBRE"), (std::vector<std::string>{"Ana", "Suyo", "Ciro"}));
    EXPECT_EQ(Columna(NombreBaseDatos, "alum", "GRUPO"), (std::vector<std::string>{"", "B", ""}));
    EXPECT_TRUE(ReadBytes(fuera) == fueraAntes);
    EXPECT_TRUE(std::filesystem::exists(dir / ajeno));
    EXPECT_FALSE(std::filesystem::exists(dir / CraftedJournalName("alum")));
}
