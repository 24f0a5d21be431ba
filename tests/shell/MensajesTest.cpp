// What the user reads when a folder, a folder name or a table's file cannot
// be used: in Spanish, saying what happened, naming the folder or table the
// user knows and never a file the program keeps for itself.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/Import.h"
#include "shell/RecordRules.h"
#include "shell/SchoolTables.h"
#include "shell/TableSwap.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Peer.h"

namespace fs = std::filesystem;

namespace {

// A file nobody may write, the superuser included: its write permissions
// go, and for the superuser, whom they do not stop, the file gets the
// immutable flag, taken away again when this goes.
class TFicheroSoloLectura {
public:
    explicit TFicheroSoloLectura(const fs::path& Fichero) : FFichero(Fichero) {
        fs::permissions(FFichero, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        if (::geteuid() != 0) {
            FHecho = true;
            return;
        }
        FHecho = Inmutable(true);
    }
    ~TFicheroSoloLectura() {
        if (::geteuid() == 0 && FHecho) Inmutable(false);
        std::error_code e;
        fs::permissions(FFichero, fs::perms::owner_write, fs::perm_options::add, e);
    }
    TFicheroSoloLectura(const TFicheroSoloLectura&) = delete;
    TFicheroSoloLectura& operator=(const TFicheroSoloLectura&) = delete;
    bool Hecho() const { return FHecho; }

private:
    bool Inmutable(bool Si) {
        const int fd = ::open(FFichero.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool hecho = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = Si ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        hecho = hecho && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return hecho;
    }
    fs::path FFichero;
    bool FHecho = false;
};

}  // namespace

class Mensajes : public ShellFixture {};

// Each rule a folder name breaks is told as that rule, the name too long
// among them; a name that breaks none is taken.
TEST_F(Mensajes, AFolderNameIsRefusedForItsOwnReason) {
    const std::string largo(260, 'x');
    const std::string justo(259 - std::string(Programa).size() - 1, 'y');
    const std::string pasado = justo + "y";
    struct {
        std::string Nombre;
        std::string Mensaje;
    } casos[] = {
        {"", "Escriba el nombre de la carpeta."},
        {"..",
         "\"..\" no sirve como nombre de carpeta: escriba un solo nombre, sin unidad, sin \"\\\" ni \"/\" y "
         "sin \"..\"."},
        {"C:otra",
         "\"C:otra\" no sirve como nombre de carpeta: escriba un solo nombre, sin unidad, sin \"\\\" ni "
         "\"/\" y sin \"..\"."},
        {"curso?",
         "\"curso?\" no sirve como nombre de carpeta: lleva el car\xE1"
         "cter ?, y un nombre de carpeta no puede llevar ninguno de estos: < > \" | ? * ni caracteres "
         "de control."},
        {"a\tb", "\"a\tb\" no sirve como nombre de carpeta: lleva un car\xE1"
                 "cter de control, y un nombre de carpeta no puede llevar ninguno de estos: < > \" | ? * ni "
                 "caracteres de control."},
        {"a\x1F"
         "b",
         "\"a\x1F"
         "b\" no sirve como nombre de carpeta: lleva un car\xE1"
         "cter de control, y un nombre de carpeta no puede llevar ninguno de estos: < > \" | ? * "
         "ni caracteres de control."},
        {"abc.", "\"abc.\" no sirve como nombre de carpeta: no puede terminar en un punto."},
        {"abc ", "\"abc \" no sirve como nombre de carpeta: no puede terminar en un espacio en blanco."},
        {"CON",
         "\"CON\" no sirve como nombre de carpeta: CON es el nombre de un dispositivo de Windows, y no "
         "puede serlo de una carpeta, ni siquiera con espacios o una extensi\xF3n detr\xE1s."},
        {"nul.txt",
         "\"nul.txt\" no sirve como nombre de carpeta: NUL es el nombre de un dispositivo de Windows, "
         "y no puede serlo de una carpeta, ni siquiera con espacios o una extensi\xF3n detr\xE1s."},
        {"com7",
         "\"com7\" no sirve como nombre de carpeta: COM7 es el nombre de un dispositivo de Windows, y no "
         "puede serlo de una carpeta, ni siquiera con espacios o una extensi\xF3n detr\xE1s."},
        {"CON .txt",
         "\"CON .txt\" no sirve como nombre de carpeta: CON es el nombre de un dispositivo de Windows, y "
         "no puede serlo de una carpeta, ni siquiera con espacios o una extensi\xF3n detr\xE1s."},
        {"conin$",
         "\"conin$\" no sirve como nombre de carpeta: CONIN$ es el nombre de un dispositivo de Windows, y "
         "no puede serlo de una carpeta, ni siquiera con espacios o una extensi\xF3n detr\xE1s."},
        {"ConOut$ .log",
         "\"ConOut$ .log\" no sirve como nombre de carpeta: CONOUT$ es el nombre de un dispositivo de "
         "Windows, y no puede serlo de una carpeta, ni siquiera con espacios o una extensi\xF3n detr\xE1s."},
        {largo,
         "El nombre de la carpeta es demasiado largo: tiene 260 caracteres, y dentro de C:\\PROG\\ cabe "
         "uno de 250 como mucho (la ruta completa no puede pasar de 259 caracteres)."},
        {pasado,
         "El nombre de la carpeta es demasiado largo: tiene 251 caracteres, y dentro de C:\\PROG\\ cabe "
         "uno de 250 como mucho (la ruta completa no puede pasar de 259 caracteres)."},
        {justo, ""},
        {"Curso 2025-26", ""},
        {"consola", ""},
        {"CON x", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        EXPECT_EQ(CompruebaNombreCarpeta(Programa, c.Nombre), c.Mensaje);
        EXPECT_EQ(IsPlainFolderName(c.Nombre, "C:\\PROG"), c.Mensaje.empty() || c.Nombre == pasado);
    }
}

// A folder that is a link to a folder gone, a link that comes back to
// itself, or a file: opening it or importing into it says which, naming it.
TEST_F(Mensajes, AFolderThatIsABrokenLinkALoopOrAFileIsToldWhatItIs) {
    const fs::path programa = Maquina(Programa);
    fs::create_symlink(Root / "ya-no-existe", programa / "roto");
    fs::create_symlink(programa / "bucle", programa / "bucle");
    std::ofstream(programa / "fichero") << "no soy una carpeta";
    EscribeIntercambio(IntercambioMinimo(), Qtemp);
    struct {
        const char* Nombre;
        const char* Que;
    } casos[] = {
        {"roto", "es un enlace a una carpeta que ya no existe"},
        {"bucle", "es un enlace que, de enlace en enlace, vuelve a s\xED mismo"},
        {"fichero", "es un fichero, no una carpeta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        const AnsiString carpeta = AnsiString(Programa) + c.Nombre;
        EXPECT_EQ(SeleccionaCarpeta(*Estado, c.Nombre, PreguntaConversion), TApertura::Rechazada);
        EXPECT_EQ(Dialogs.Texts().back(),
                  "No se puede abrir la carpeta " + carpeta + ". La carpeta " + carpeta + " " + c.Que + ".");

        const TResultadoImportar r = ImportaDatos(*Estado, c.Nombre, [] { return true; });
        EXPECT_EQ(r.Fin, TFinImportar::Fallida);
        EXPECT_EQ(MensajeImportar(r), "No se han importado los datos. No se puede crear la carpeta " +
                                          carpeta + ": " + c.Que + ".");
    }
}

// A table whose file may not be written opens for reading; the first change
// the program tries on it is refused naming the table and its file.
TEST_F(Mensajes, AChangeToATableWhoseFileMayNotBeWrittenNamesTheTable) {
    const AnsiString carpeta = AnsiString(Programa) + "datos";
    fs::create_directories(Maquina(carpeta));
    CreaTablasNuevas(carpeta);
    Anade(carpeta, "alum", {{{"N", 5}, {"EXPED", "1"}}, {{"N", 3}, {"EXPED", "2"}}});
    TFicheroSoloLectura soloLectura(Maquina(carpeta) / "alum.dbf");
    // The superuser needs the immutable flag, which some file systems and
    // containers refuse.
    if (!soloLectura.Hecho()) GTEST_SKIP() << "running as root where a file cannot be made immutable";
    TTempTable alum = OpenTempTable(carpeta, "alum");
    ASSERT_FALSE(alum->CanModify());
    try {
        RenumeraN(*alum, "N");
        ADD_FAILURE() << "renumbered a table that may not be written";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), "No se puede modificar la tabla alum: su fichero " + carpeta +
                                   "\\alum.dbf es de solo lectura.");
    }
}

// The program opens some tables by their file name ("Deposito.dbf"); the
// refusal still names the table as the user knows it, without the extension.
TEST_F(Mensajes, AChangeRefusedOnATableOpenedByItsFileNameNamesTheTableWithoutExtension) {
    const AnsiString carpeta = AnsiString(Programa) + "datos";
    fs::create_directories(Maquina(carpeta));
    CreaTablasNuevas(carpeta);
    Anade(carpeta, "alum", {{{"N", 5}, {"EXPED", "1"}}});
    TFicheroSoloLectura soloLectura(Maquina(carpeta) / "alum.dbf");
    if (!soloLectura.Hecho()) GTEST_SKIP() << "running as root where a file cannot be made immutable";
    TTempTable alum = OpenTempTable(carpeta, "alum.dbf");
    ASSERT_FALSE(alum->CanModify());
    try {
        RenumeraN(*alum, "N");
        ADD_FAILURE() << "renumbered a table that may not be written";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), "No se puede modificar la tabla alum: su fichero " + carpeta +
                                   "\\alum.dbf es de solo lectura.");
    }
}

// A disk that fills while the import writes the new tables (a size limit on
// files stands for it, in a process of its own): the user learns which file
// could not be written, and why, never the folder the import writes them in
// first, and what the folder keeps. A folder made for the import goes with
// it, and its file is named where it was going; in a folder the user had,
// whose tables the import never touched, the file is named as one of the
// new tables, and the folder keeps its tables (or stays without any), as
// the user is told.
TEST_F(Mensajes, ADiskThatFillsDuringAnImportNamesTheFolderTheUserGave) {
    TEscuelaEjemplo escuela = GeneraEscuela(SemillaEjemplo, 2000);
    EscribeIntercambio(escuela.Intercambio, Qtemp);
    const AnsiString viejo = AnsiString(Programa) + "viejo", vacia = AnsiString(Programa) + "vacia";
    fs::create_directories(Maquina(viejo));
    CreaTablasNuevas(viejo);
    Anade(viejo, "alum", {{{"N", 1}, {"EXPED", "antiguo"}}, {{"N", 2}, {"EXPED", "otro"}}});
    fs::create_directories(Maquina(vacia));
    std::ofstream(Maquina(vacia) / "notas.txt") << "notas";
    const std::string causa = ": el fichero ha llegado al mayor tama\xF1o que se le permite";
    struct {
        const char* Nombre;
        std::string Empieza, Termina;
        bool Queda;  // the folder is there afterwards, as it was
    } casos[] = {
        {"lleno", "No se han importado los datos. No se puede escribir en el fichero C:\\PROG\\lleno\\",
         causa + ".", false},
        {"viejo",
         "No se han importado los datos. No se han podido escribir las tablas nuevas en C:\\PROG\\viejo (No "
         "se "
         "puede escribir en el fichero ",
         causa + "). La carpeta conserva sus tablas anteriores.", true},
        {"vacia",
         "No se han importado los datos. No se han podido escribir las tablas nuevas en C:\\PROG\\vacia (No "
         "se "
         "puede escribir en el fichero ",
         causa + "). La carpeta queda como estaba, sin tablas.", true},
    };
    for (const auto& c : casos)
        for (const uintmax_t limite : {uintmax_t(2000), uintmax_t(20000), uintmax_t(300000)}) {
            SCOPED_TRACE(c.Nombre + std::string(" ") + std::to_string(limite));
            const AnsiString carpeta = AnsiString(Programa) + c.Nombre;
            std::map<std::string, std::string> antes;
            if (c.Queda)
                for (const auto& e : fs::directory_iterator(Maquina(carpeta)))
                    antes[e.path().filename()] = ReadBytes(e.path());
            TPeer lleno([&](TPeer& P) {
                TFileSizeLimit sitio(limite);
                const TResultadoImportar r = ImportaDatos(*Estado, c.Nombre, [] { return true; });
                P.Say(ToUtf8(MensajeImportar(r)));
            });
            const std::string dicho = FromUtf8(lleno.Hear());
            ASSERT_EQ(lleno.Finish(), 0);
            ASSERT_EQ(dicho.rfind(c.Empieza, 0), 0u) << dicho;
            ASSERT_TRUE(dicho.ends_with(c.Termina)) << dicho;
            // The file: a name of the new set, in the folder the user gave or alone.
            const std::string fichero =
                dicho.substr(c.Empieza.size(), dicho.size() - c.Empieza.size() - c.Termina.size());
            EXPECT_TRUE(EsFicheroDeTablaEscolar(LowerCase(fichero))) << fichero;
            EXPECT_EQ(dicho.find(CarpetaNuevas), std::string::npos) << dicho;
            EXPECT_EQ(dicho.find(".new"), std::string::npos) << dicho;
            EXPECT_EQ(fs::exists(Maquina(carpeta)), c.Queda) << "a folder made for it goes with it";
            if (!c.Queda) continue;
            std::map<std::string, std::string> despues;
            for (const auto& e : fs::directory_iterator(Maquina(carpeta)))
                despues[e.path().filename()] = ReadBytes(e.path());
            EXPECT_EQ(despues, antes) << "the folder's files, byte for byte";
        }
}

// A disk that fills just as the import puts its finished tables in place
// (the mark it writes first takes no byte): the user learns the cause and
// the folder, never the import's own mark, and is told of the folder's
// tables only what is true: an existing folder keeps the tables it had (or
// stays without any), and a folder made for the import goes with it, with
// no word of tables it never had.
TEST_F(Mensajes, ADiskFullAsTheImportPutsItsTablesInPlaceTellsWhatTheFolderKeeps) {
    EscribeIntercambio(IntercambioMinimo(), Qtemp);
    const AnsiString viejo = AnsiString(Programa) + "viejo", vacia = AnsiString(Programa) + "vacia",
                     nueva = AnsiString(Programa) + "nueva";
    fs::create_directories(Maquina(viejo));
    CreaTablasNuevas(viejo);
    Anade(viejo, "alum", {{{"N", 1}, {"EXPED", "antiguo"}}, {{"N", 2}, {"EXPED", "otro"}}});
    fs::create_directories(Maquina(vacia));
    std::ofstream(Maquina(vacia) / "notas.txt") << "notas";
    const AnsiString causa = " (no queda espacio en el disco).";
    struct {
        AnsiString Carpeta;
        AnsiString Mensaje;
        bool Queda;  // the folder is there afterwards
    } casos[] = {
        {viejo,
         "No se han podido colocar las tablas nuevas en " + viejo + causa +
             " La carpeta conserva sus tablas anteriores.",
         true},
        {vacia,
         "No se han podido colocar las tablas nuevas en " + vacia + causa +
             " La carpeta queda como estaba, sin tablas.",
         true},
        {nueva, "No se han podido colocar las tablas nuevas en " + nueva + causa, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Carpeta);
        std::map<std::string, uintmax_t> antes;
        if (c.Queda)
            for (const auto& e : fs::directory_iterator(Maquina(c.Carpeta)))
                antes[e.path().filename()] = fs::file_size(e.path());
        TFaultyFiles lleno;
        lleno.Full = "~completa.new";
        try {
            ImportaEnCarpeta(Qtemp, c.Carpeta, &lleno);
            ADD_FAILURE() << "the import did not fail";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Message(), c.Mensaje);
            const TResultadoImportar r{TFinImportar::Fallida, E.Message(), {}};
            EXPECT_EQ(MensajeImportar(r), "No se han importado los datos. " + c.Mensaje);
        }
        EXPECT_EQ(fs::exists(Maquina(c.Carpeta)), c.Queda);
        if (!c.Queda) continue;
        std::map<std::string, uintmax_t> despues;
        for (const auto& e : fs::directory_iterator(Maquina(c.Carpeta)))
            despues[e.path().filename()] = fs::file_size(e.path());
        EXPECT_EQ(despues, antes);
    }
    EXPECT_EQ(Columna(viejo, "alum", "EXPED"), (std::vector<std::string>{"antiguo", "otro"}));
}
