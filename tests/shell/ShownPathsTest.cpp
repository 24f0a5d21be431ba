// The files and folders the user's messages and captions name, on a machine
// set up as the program is installed: the program folder in the machine's
// own tree (as ~/.local/share/zelmor/programa is), under a folder whose
// name is not ASCII, and the exchange folder as C:\QTEMP. Each message
// names its file as this system writes it, in the program's Windows-1252,
// and never in the Z: form; the exchange folder keeps the drive form the
// user knows it by.
#include <filesystem>
#include <fstream>
#include <functional>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/Import.h"

namespace fs = std::filesystem;

class ShownPaths : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // "año/programa" on the disk, in UTF-8.
        ProgramaEnDisco = Root / "a\xC3\xB1o" / "programa";
        fs::create_directories(ProgramaEnDisco);
        Estado->CarpetaPrograma = IncludeTrailingBackslash(UnmapPath(ProgramaEnDisco.string()));
    }
    fs::path ProgramaEnDisco;
    // The program folder as a message names it: "/tmp/zelmor-shell-…/año/programa/" in Windows-1252.
    AnsiString Aqui() const { return FromUtf8(ProgramaEnDisco.string()) + "/"; }
};

namespace {
// The message of what Hace raises.
AnsiString MensajeDeLoQueLanza(const std::function<void()>& Hace) {
    try {
        Hace();
    } catch (const Exception& E) {
        return E.Message();
    }
    return "(nothing raised)";
}
}  // namespace

TEST_F(ShownPaths, MessagesNameTheFilesOfThisMachineAsItWritesThem) {
    ASSERT_EQ(Estado->CarpetaPrograma.rfind("Z:\\", 0), 0u)
        << "the program folder lies in the machine's tree";
    ASSERT_NE(Aqui().find("/a\xF1o/programa/"), std::string::npos);
    // The exchange as the management program may leave it: a file number
    // two students carry, and a department wider than ours (cut on import).
    TDatosIntercambio intercambio = IntercambioMinimo();
    intercambio["alumnost"].push_back(intercambio["alumnost"].front());
    EscribeIntercambio(intercambio, Qtemp);
    EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 60}},
               {{"MGR",
                 "Garc\xED"
                 "a, Mar\xED"
                 "a",
                 "Departamento de Matem\xE1ticas y Ciencias de la Naturaleza"}});
    const TResultadoImportar importada = ImportaDatos(*Estado, "nuevo", [] { return true; });
    ASSERT_TRUE(importada.Importado()) << importada.Error;
    std::ofstream(ProgramaEnDisco / "ocupado") << "a file where a folder would go";
    fs::create_directories(ProgramaEnDisco / "viejo");
    std::ofstream(ProgramaEnDisco / "viejo" / "prof.dbf") << "not a table";

    const struct {
        const char* Que;
        std::function<AnsiString()> Texto;
        AnsiString Dice;  // a piece of it
    } casos[] = {
        {"the list of the names the import cut", [&] { return MensajeImportar(importada); },
         "La lista completa est\xE1 en el fichero " + Aqui() + "nuevo/Textos cortados.txt."},
        {"the list of the file numbers that repeat", [&] { return MensajeImportar(importada); },
         "La lista completa est\xE1 en el fichero " + Aqui() + "nuevo/Expedientes repetidos.txt."},
        {"the open folder, as the captions show it", [&] { return Estado->RutaDatosMostrada(); },
         Aqui() + "nuevo/"},
        {"a folder name too long for the program folder",
         [&] { return CompruebaNombreCarpeta(Estado->CarpetaPrograma, AnsiString(300, 'n')); },
         "dentro de " + Aqui() + " cabe uno de"},
        {"a folder the import cannot make",
         [&] { return MensajeImportar(ImportaDatos(*Estado, "ocupado", [] { return true; })); },
         "No se puede crear la carpeta " + Aqui() + "ocupado: es un fichero, no una carpeta."},
        {"a folder refused for writing",
         [&] {
             TFaultyFiles ficheros;
             ficheros.ReadOnly.insert((ProgramaEnDisco / "nuevo").string());
             SeleccionaCarpeta(
                 *Estado, "nuevo", [] { return false; }, &ficheros);
             return Dialogs.Texts().back();
         },
         "La carpeta " + Aqui() + "nuevo es de solo lectura"},
        {"a data folder without cursos",
         [&] {
             fs::create_directories(ProgramaEnDisco / "sin cursos");
             SeleccionaCarpeta(*Estado, "sin cursos", [] { return false; });
             return Dialogs.Texts().back();
         },
         "en la carpeta " + Aqui() + "sin cursos falta la tabla cursos"},
        {"a folder the import cannot put its tables in",
         [&] {
             TFaultyFiles ficheros;
             ficheros.FailRename = 1;
             return MensajeDeLoQueLanza(
                 [&] { ImportaEnCarpeta(Qtemp, Estado->CarpetaPrograma + "nuevo", &ficheros); });
         },
         "No se han podido colocar las tablas nuevas en " + Aqui() + "nuevo ("},
        {"a damaged table of a data folder",
         [&] {
             return MensajeDeLoQueLanza([&] { OpenTempTable(Estado->CarpetaPrograma + "viejo", "prof"); });
         },
         "El fichero " + Aqui() +
             "viejo/prof.dbf est\xE1 da\xF1"
             "ado"},
        {"a file that cannot be opened",
         [&] {
             return MensajeDeLoQueLanza(
                 [&] { TFileStream(Estado->CarpetaPrograma + "no est\xE1.txt", fmOpenRead); });
         },
         "No se puede abrir el archivo " + Aqui() + "no est\xE1.txt"},
        {"the document a print job became",
         [&] {
             TPdfPrinter impresora(ProgramaEnDisco.string());
             impresora.SetTitle("Listado de 1\xBA de Espa\xF1ol");
             impresora.BeginDoc();
             impresora.EndDoc();
             return Dialogs.Texts().back();
         },
         "El documento se ha guardado en el archivo\n" + Aqui() + "Listado de 1\xBA de Espa\xF1ol.pdf"},
        // The exchange folder keeps the form the user knows it by.
        {"a table of the exchange folder",
         [&] {
             fs::remove(Maquina(AnsiString(Qtemp) + "\\alumnost.dbf"));
             return MensajeImportar(ImportaDatos(*Estado, "otro", [] { return true; }));
         },
         "Falta la tabla de intercambio C:\\QTEMP\\"},
        {"the exchange folder",
         [&] {
             fs::remove_all(Maquina(Qtemp));
             return MensajeImportar(ImportaDatos(*Estado, "otro", [] { return true; }));
         },
         "No se encuentra la carpeta de intercambio C:\\QTEMP."},
        {"a file of drive C:",
         [&] { return MensajeDeLoQueLanza([&] { TFileStream("C:\\QTEMP\\no est\xE1.txt", fmOpenRead); }); },
         "No se puede abrir el archivo C:\\QTEMP\\no est\xE1.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Que);
        const AnsiString texto = c.Texto();
        EXPECT_NE(texto.find(c.Dice), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Z:\\"), std::string::npos) << texto;
        EXPECT_EQ(texto.find(DriveC.string()), std::string::npos) << "drive C: by its own name: " << texto;
    }
    // The document's file on the disk, its name in UTF-8.
    EXPECT_TRUE(fs::exists(ProgramaEnDisco / "Listado de 1\xC2\xBA de Espa\xC3\xB1ol.pdf"));
}
