// An import puts its tables in place of a folder's old ones all or nothing:
// whichever move fails and wherever the machine stops, the folder opens
// afterwards with every old table or with every new one, never a mixture or
// an empty table in place of a lost one.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/Import.h"
#include "shell/SchoolTables.h"
#include "shell/TableSwap.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

namespace fs = std::filesystem;

namespace {

const char* const Viejo = "C:\\PROG\\viejo";

using TContenido = std::map<std::string, std::vector<TFilaLeida>>;

// The 1-based number of the first change of the log that starts with What
// and names Path, 0 when none.
int Cambio(const TFaultyFiles& F, const std::string& What, const std::string& Path = {}) {
    for (size_t i = 0; i < F.Log.size(); ++i)
        if (F.Log[i].rfind(What, 0) == 0 && F.Log[i].find(Path) != std::string::npos) return int(i) + 1;
    return 0;
}

// The number of the N-th rename of the log.
int Renombre(const TFaultyFiles& F, int N) {
    for (size_t i = 0; i < F.Log.size(); ++i)
        if (F.Log[i].rfind("rename", 0) == 0 && --N == 0) return int(i) + 1;
    return 0;
}

// How many renames the log holds up to change number Hasta, that one included.
int Renombres(const TFaultyFiles& F, int Hasta) {
    return int(std::count_if(F.Log.begin(), F.Log.begin() + Hasta,
                             [](const std::string& L) { return L.rfind("rename", 0) == 0; }));
}

// The names of files and folders of a map of them.
std::vector<std::string> Nombres(const std::map<std::string, std::string>& Ficheros) {
    std::vector<std::string> n;
    for (const auto& [nombre, bytes] : Ficheros) n.push_back(nombre);
    return n;
}

int UltimoRenombre(const TFaultyFiles& F) {
    for (size_t i = F.Log.size(); i > 0; --i)
        if (F.Log[i - 1].rfind("rename", 0) == 0) return int(i);
    return 0;
}

const char* const Terminado = "se han terminado de colocar las tablas importadas";
const char* const Deshecho = "se han repuesto las tablas que ten\xED"
                             "a antes";

// What the user reads of the old table Tabla, which waits aside while the
// file Fichero holds its name.
AnsiString SinVolver(const AnsiString& Tabla, const AnsiString& Fichero) {
    return "la tabla anterior " + Tabla + " no puede volver mientras el fichero " + Fichero +
           " ocupe su sitio: qu\xEDtelo de la carpeta o c\xE1mbiele el nombre, y volver\xE1 la pr\xF3xima "
           "vez que "
           "se abra la carpeta.";
}

}  // namespace

class TableSwap : public ShellFixture {
protected:
    TContenido Antiguo, Nuevo;
    std::set<std::string> FicherosAntiguos, FicherosNuevos;

    void SetUp() override {
        ShellFixture::SetUp();
        EscribeIntercambio(IntercambioMinimo(), Qtemp);
        PreparaViejo();
        Antiguo = Contenido();
        FicherosAntiguos = Ficheros();
        // What a clean import leaves, to compare with.
        ImportaEnCarpeta(Qtemp, Viejo);
        Nuevo = Contenido();
        FicherosNuevos = Ficheros();
        ASSERT_NE(Antiguo, Nuevo);
    }

    // The folder as an earlier year left it: every stored table with a row,
    // the students' files in capitals as an older program wrote them, the
    // line clipboard and a file of the user's.
    void PreparaViejo() {
        fs::remove_all(Maquina(Programa));
        fs::create_directories(Maquina(Viejo));
        CreaTablasNuevas(Viejo);
        for (const auto& t : TablasEscolares())
            if (!t.DeTrabajo) Anade(Viejo, t.Nombre, {{{"N", 77}}});
        Anade(Viejo, "alum", {{{"N", 78}, {"EXPED", "antiguo"}}});
        fs::rename(Maquina(Viejo) / "alum.dbf", Maquina(Viejo) / "ALUM.DBF");
        fs::rename(Maquina(Viejo) / "alum.mdx", Maquina(Viejo) / "ALUM.MDX");
        CreaTablaLibre(Viejo, "Deposito", {{"N", ftSmallint, 0}}, {{{"N", 5}}});
        std::ofstream(Maquina(Viejo) / "notas.txt") << "notas";
    }

    // The rows of every stored table.
    static TContenido Contenido() {
        TContenido c;
        for (const auto& t : TablasEscolares())
            if (!t.DeTrabajo) c[t.Nombre] = Filas(Viejo, t.Nombre);
        return c;
    }

    // Every file and folder below the folder, in small letters.
    static std::set<std::string> Ficheros() {
        std::set<std::string> f;
        for (const auto& e : fs::recursive_directory_iterator(Maquina(Viejo)))
            f.insert(LowerCase(fs::relative(e.path(), Maquina(Viejo)).string()));
        return f;
    }

    // Opens the folder as the next run of the program would (through Fs
    // when given); gives what the user is told.
    std::vector<AnsiString> Abre(TDbfFileSystem* Fs = nullptr) {
        size_t antes = Dialogs.Asked().size();
        EXPECT_EQ(SeleccionaCarpeta(*Estado, "viejo", PreguntaConversion, Fs), TApertura::Actual);
        std::vector<AnsiString> textos = Dialogs.Texts();
        textos.erase(textos.begin(), textos.begin() + long(antes));
        return textos;
    }

    void Importa(TFaultyFiles& F) {
        try {
            ImportaEnCarpeta(Qtemp, Viejo, &F);
        } catch (const EDatabaseError&) {
        }
    }

    // The same import with the Fallido-th rename failing, on a machine that
    // stops at its Parada-th change.
    void ImportaHastaParar(int Fallido, int Parada) {
        TFaultyFiles f;
        f.FailRename = Fallido;
        f.StopAt = Parada;
        Importa(f);
    }

    // The import into the old folder with its Fallido-th rename failing (F
    // records it), which leaves the old tables; the number of that change.
    int ImportaConFallo(int Fallido, TFaultyFiles& F) {
        F.FailRename = Fallido;
        PreparaViejo();
        Importa(F);
        EXPECT_EQ(Contenido(), Antiguo);
        return Renombre(F, Fallido);
    }

    // What the import into Carpeta raised ("" when it did not).
    static AnsiString Rechazo(TFaultyFiles& F, const AnsiString& Carpeta = Viejo) {
        try {
            ImportaEnCarpeta(Qtemp, Carpeta, &F);
        } catch (const EDatabaseError& E) {
            return E.Message();
        }
        return {};
    }

    // A table of another program's, outside the program folder, with its
    // index: what python3-dbf makes anew and cp copies into the data folder.
    static fs::path TablaAjena() {
        fs::create_directories(Maquina("C:\\fuente"));
        CreaTablaLibre("C:\\fuente", "ajena", {{"EXPED", ftString, 20}},
                       {{{"EXPED", "71"}}, {{"EXPED", "72"}}}, {"EXPED"});
        return Maquina("C:\\fuente") / "ajena.dbf";
    }

    // A hook in which another program puts its file Puesto there:
    // python3-dbf makes a table anew, or cp copies the table (or its index,
    // for a name of an index); Suyo keeps the file as it wrote it.
    static std::function<void(const std::string&)> OtroProgramaPone(const fs::path& Puesto, bool Python,
                                                                    std::string& Suyo) {
        return [Puesto, Python, &Suyo](const std::string&) {
            const fs::path ajena = TablaAjena();
            if (Python) PythonCreaComo(ajena.string(), Puesto.string());
            else if (LowerCase(Puesto.extension().string()) == ".mdx")
                fs::copy_file(fs::path(ajena).replace_extension(".mdx"), Puesto);
            else fs::copy_file(ajena, Puesto);
            Suyo = ReadBytes(Puesto);
        };
    }

    // The user takes the other program's file Puesto away, as the message
    // said, and opens the folder: the swap is settled, as the user is told
    // (Hecho), and the folder holds Queda in the files Quedan.
    void QuitaYAbre(const fs::path& Puesto, const char* Hecho, const TContenido& Queda,
                    const std::set<std::string>& Quedan) {
        fs::remove(Puesto);
        const std::vector<AnsiString> textos = Abre();
        ASSERT_EQ(textos.size(), 1u);
        EXPECT_NE(textos[0].find(Hecho), std::string::npos) << textos[0];
        EXPECT_EQ(Contenido(), Queda);
        EXPECT_EQ(Ficheros(), Quedan);
    }
};

TEST_F(TableSwap, AFailedMoveAtAnyStepLeavesTheOldTables) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    ASSERT_EQ(Contenido(), Nuevo);
    // The mark, the old files aside, the new ones in.
    ASSERT_GT(cuenta.Renames, 50);

    for (int k = 1; k <= cuenta.Renames; ++k) {
        SCOPED_TRACE(cuenta.Log[size_t(Renombre(cuenta, k) - 1)]);
        PreparaViejo();
        TFaultyFiles f;
        f.FailRename = k;
        try {
            ImportaEnCarpeta(Qtemp, Viejo, &f);
            ADD_FAILURE() << "the import did not fail";
        } catch (const EDatabaseError& E) {
            EXPECT_NE(E.Message().find("No se han podido colocar las tablas nuevas en C:\\PROG\\viejo"),
                      std::string::npos)
                << E.Message();
            EXPECT_NE(E.Message().find("La carpeta conserva sus tablas anteriores."), std::string::npos)
                << E.Message();
        }
        EXPECT_EQ(Contenido(), Antiguo);
        EXPECT_EQ(Ficheros(), FicherosAntiguos);
        EXPECT_EQ(Abre(), std::vector<AnsiString>{});
        EXPECT_EQ(Contenido(), Antiguo);
    }
}

// A disk that fills as a new table is renamed into the folder (the machine
// refuses the rename, in the engine's words): the swap is undone, and the
// user reads the new table by its name alone, never as a file of the folder,
// whose tables are all there as they were, as the message says.
TEST_F(TableSwap, ANewTableThatCannotComeInIsNamedAsANewTable) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    // The first rename out of the new set that is no mark.
    int nueva = 0;
    for (int n = 1, i = 0; i < int(cuenta.Log.size()); ++i) {
        const std::string& l = cuenta.Log[size_t(i)];
        if (l.rfind("rename", 0) != 0) continue;
        if (l.find(std::string(CarpetaNuevas) + "/") != std::string::npos &&
            l.find("~completa") == std::string::npos) {
            nueva = n;
            break;
        }
        ++n;
    }
    ASSERT_GT(nueva, 0);

    PreparaViejo();
    TFaultyFiles f;
    f.FullRename = nueva;
    try {
        ImportaEnCarpeta(Qtemp, Viejo, &f);
        ADD_FAILURE() << "the import did not fail";
    } catch (const EDatabaseError& E) {
        const AnsiString m = E.Message();
        EXPECT_EQ(m.rfind("No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (No se puede "
                          "cambiar el nombre "
                          "del fichero ",
                          0),
                  0u)
            << m;
        EXPECT_TRUE(
            m.ends_with(": no queda espacio en el disco). La carpeta conserva sus tablas anteriores."))
            << m;
        EXPECT_EQ(m.find("C:\\PROG\\viejo\\"), std::string::npos) << "no file of the folder: " << m;
        EXPECT_EQ(m.find(CarpetaNuevas), std::string::npos) << m;
    }
    EXPECT_EQ(Contenido(), Antiguo);
    EXPECT_EQ(Ficheros(), FicherosAntiguos);
}

// The cause goes inside the brackets without a full stop of its own,
// whether or not it came with one, and nothing else of it is cut.
TEST(TableSwapMessage, TheCauseLosesOnlyItsOwnFullStop) {
    for (auto [causa, dentro] :
         {std::pair{"ya hay otro C:\\PROG\\viejo\\ALUM.DBF.", "ya hay otro C:\\PROG\\viejo\\ALUM.DBF"},
          std::pair{"no queda espacio en el disco", "no queda espacio en el disco"}}) {
        SCOPED_TRACE(causa);
        EXPECT_EQ(MensajeTablasNuevas("colocar", "C:\\PROG\\viejo", causa, false, true),
                  "No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (" + AnsiString(dentro) +
                      "). La carpeta conserva sus tablas anteriores.");
    }
}

TEST_F(TableSwap, AStopAtAnyChangeIsSettledWholeAtTheNextOpening) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    // Once the mark is down the new set is the folder's.
    const int marca = Cambio(cuenta, "rename", "~completa.new");
    const int ultimo = UltimoRenombre(cuenta);
    ASSERT_GT(marca, 0);

    for (int k = 1; k <= cuenta.Changes; ++k) {
        SCOPED_TRACE(cuenta.Log[size_t(k - 1)]);
        PreparaViejo();
        TFaultyFiles f;
        f.StopAt = k;
        Importa(f);

        std::vector<AnsiString> textos = Abre();
        EXPECT_EQ(Contenido(), k > marca ? Nuevo : Antiguo);
        EXPECT_EQ(Ficheros(), k > marca ? FicherosNuevos : FicherosAntiguos);
        // Told when the user's tables were half moved, and only then.
        if (k > marca && k <= ultimo) {
            ASSERT_EQ(textos.size(), 1u);
        } else if (k <= marca) {
            EXPECT_EQ(textos, std::vector<AnsiString>{});
        }
        for (const auto& t : textos) EXPECT_NE(t.find(Terminado), std::string::npos) << t;
    }
}

// A swap stopped once its new set was complete is finished at the next
// opening even when an old table set aside will not go yet (held by another
// program, a share that refuses the removal): the folder opens with its new
// tables, and the opening after removes what was left, without a word.
TEST_F(TableSwap, AnOldTableThatCannotBeRemovedYetDoesNotStopTheOpeningThatFinishesASwap) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    const int ultimo = UltimoRenombre(cuenta);
    ASSERT_GT(ultimo, Cambio(cuenta, "rename", "~completa.new"));
    PreparaViejo();
    TFaultyFiles parada;
    parada.StopAt = ultimo;
    Importa(parada);

    // The first removal, that of an old table set aside, fails.
    TFaultyFiles f;
    f.FailRemove = 1;
    std::vector<AnsiString> textos = Abre(&f);
    ASSERT_GT(Cambio(f, "remove"), 0);
    EXPECT_EQ(Cambio(f, "remove"), Cambio(f, "remove", "~anteriores"));
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(textos[0].find(Terminado), std::string::npos) << textos[0];
    EXPECT_EQ(Contenido(), Nuevo);

    EXPECT_EQ(Abre(), std::vector<AnsiString>{});
    EXPECT_EQ(Contenido(), Nuevo);
    EXPECT_EQ(Ficheros(), FicherosNuevos);
}

TEST_F(TableSwap, AStopWhileAFailedSwapIsUndoneIsUndoneAtTheNextOpening) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    // A move fails while the new files come in...
    const int fallido = cuenta.Renames - 10;
    TFaultyFiles conFallo;
    const int donde = ImportaConFallo(fallido, conFallo);
    const int ultimo = UltimoRenombre(conFallo);

    // ... and the machine stops at any change of the way back.
    for (int m = donde + 1; m <= conFallo.Changes; ++m) {
        SCOPED_TRACE(conFallo.Log[size_t(m - 1)]);
        PreparaViejo();
        TFaultyFiles f;
        f.FailRename = fallido;
        f.StopAt = m;
        Importa(f);

        std::vector<AnsiString> textos = Abre();
        // Only a stop before the mark said "undo" leaves a complete set to finish.
        const bool anulada = m > donde + 1;
        EXPECT_EQ(Contenido(), anulada ? Antiguo : Nuevo);
        EXPECT_EQ(Ficheros(), anulada ? FicherosAntiguos : FicherosNuevos);
        if (m <= ultimo) {
            ASSERT_EQ(textos.size(), 1u);
        }
        for (const auto& t : textos)
            EXPECT_NE(t.find(anulada ? Deshecho : Terminado), std::string::npos) << t;
    }
}

// The first old table's move aside fails: the import is undone before any
// table of the folder left its place, and the machine stops once the mark
// says "undo". The next opening clears what the import left without a
// word: there is nothing of the user's to put back.
TEST_F(TableSwap, AnImportUndoneBeforeAnyOldTableWentAsideIsSettledWithoutAWord) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    int fallido = 0;  // the move aside of the first old table
    for (const std::string& l : cuenta.Log) {
        if (l.rfind("rename", 0) != 0) continue;
        ++fallido;
        if (l.find('~') == std::string::npos) break;
    }
    ASSERT_LT(fallido, cuenta.Renames);
    TFaultyFiles conFallo;
    const int donde = ImportaConFallo(fallido, conFallo);
    PreparaViejo();
    ImportaHastaParar(fallido, donde + 2);

    const std::vector<AnsiString> textos = Abre();
    EXPECT_TRUE(textos.empty()) << textos.front();
    EXPECT_EQ(Contenido(), Antiguo);
    EXPECT_EQ(Ficheros(), FicherosAntiguos);
}

TEST_F(TableSwap, ANewImportFinishesAHalfDoneSwapBeforeItsOwn) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    const int marca = Cambio(cuenta, "rename", "~completa.new");
    for (int k : {marca - 1, marca + 1, marca + 30}) {
        SCOPED_TRACE(k);
        PreparaViejo();
        TFaultyFiles f;
        f.StopAt = k;
        Importa(f);
        ImportaEnCarpeta(Qtemp, Viejo);
        EXPECT_EQ(Contenido(), Nuevo);
        EXPECT_EQ(Ficheros(), FicherosNuevos);
    }
}

TEST_F(TableSwap, AFolderMadeForAnImportThatFailsIsRemoved) {
    const AnsiString nueva = "C:\\PROG\\nueva";
    for (int k : {1, 2, 10}) {
        SCOPED_TRACE(k);
        TFaultyFiles f;
        f.FailRename = k;
        // The folder was not there before and is gone again: the message
        // says what failed, and nothing of a folder kept as it was.
        const AnsiString m = Rechazo(f, nueva);
        EXPECT_EQ(m.rfind("No se han podido colocar las tablas nuevas en C:\\PROG\\nueva (", 0), 0u) << m;
        EXPECT_TRUE(m.ends_with(").")) << m;
        EXPECT_FALSE(fs::exists(Maquina(Programa) / "nueva"));
    }
}

// When only the removal of the old tables fails, the import is done all the
// same: the user reads so once, from the import, and the next opening
// removes what is left without a word.
TEST_F(TableSwap, AFailedCleanUpIsToldOnceByTheImportAndFinishedQuietly) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    int borrado = 0;  // the removal of the first old file set aside
    for (const std::string& l : cuenta.Log) {
        if (l.rfind("remove", 0) != 0) continue;
        ++borrado;
        if (l.find("~anteriores") != std::string::npos) break;
    }
    ASSERT_LT(borrado, cuenta.Removes);

    PreparaViejo();
    TFaultyFiles f;
    f.FailRemove = borrado;
    TResultadoImportar r;
    r.Importacion = ImportaEnCarpeta(Qtemp, Viejo, &f);
    EXPECT_EQ(Contenido(), Nuevo);
    EXPECT_NE(r.Importacion.Limpieza.find("injected failure"), std::string::npos) << r.Importacion.Limpieza;
    const AnsiString texto = MensajeImportar(r);
    EXPECT_EQ(texto.rfind("Proceso terminado\n\nLas tablas que ten\xED"
                          "a antes la carpeta no se han podido borrar todav\xED"
                          "a (",
                          0),
              0u)
        << texto;
    EXPECT_NE(texto.find("); se borrar\xE1n la pr\xF3xima vez que se abra la carpeta."), std::string::npos)
        << texto;

    EXPECT_EQ(Abre(), std::vector<AnsiString>{});
    EXPECT_EQ(Contenido(), Nuevo);
    EXPECT_EQ(Ficheros(), FicherosNuevos);
}

// An import into a new folder killed at any change of its files: the list
// of folders finishes it (from the mark on) or removes the folder, so no
// folder is listed that opens as "Formato de datos desconocido".
TEST_F(TableSwap, AnImportIntoANewFolderKilledAnywhereLeavesNoFolderThatCannotBeOpened) {
    const AnsiString nueva = "C:\\PROG\\nueva";
    TFaultyFiles cuenta;
    ImportaEnCarpeta(Qtemp, nueva, &cuenta);
    const int marca = Cambio(cuenta, "rename", "~completa.new");
    const int ultimo = UltimoRenombre(cuenta);
    ASSERT_GT(marca, 2);
    fs::remove_all(Maquina(nueva));
    // Change 1 makes the folder's lock; the killed process held the folder
    // from there on, and built the whole new set before change 2. Then the
    // mark, the moves of the new files and the removal of what is left.
    for (int k : {2, marca - 1, marca, marca + 1, (marca + ultimo) / 2, ultimo, ultimo + 1, cuenta.Changes}) {
        SCOPED_TRACE(cuenta.Log[size_t(k - 1)]);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            TFaultyFiles f;
            f.KillAt = k;
            try {
                ImportaEnCarpeta(Qtemp, nueva, &f);
            } catch (...) {
            }
            ::_exit(0);
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 9) << "the import was not killed";

        std::vector<AnsiString> lista = ListaCarpetasDatos(Programa);
        const bool listada = std::count(lista.begin(), lista.end(), "nueva") == 1;
        EXPECT_EQ(listada, k > marca);
        EXPECT_EQ(fs::exists(Maquina(nueva)), listada);
        if (listada) {
            EXPECT_EQ(SeleccionaCarpeta(*Estado, "nueva", PreguntaConversion), TApertura::Actual);
            EXPECT_EQ(Cuenta(nueva, "alum"), 1);
            EXPECT_FALSE(fs::exists(Maquina(nueva) / "~importando"));
        }
        fs::remove_all(Maquina(nueva));
    }
}

// Another program puts a table in the data folder under the name of a new
// table in the moment before it comes in, the old one aside: python3-dbf
// makes alum.dbf, cp copies a table in as ALUM.DBF (which a new alum.dbf
// would hide on a file system that tells letter cases apart), or as
// Tipos.Dbf once other new tables are in. That file is never replaced: the
// import is refused, naming it; the new tables that came in go back and the
// old ones return, but for the one whose name the file holds, which waits
// aside, and the folder does not open while it waits. Once the user has
// taken the file away, the next opening brings the table back.
TEST_F(TableSwap, AFileAnotherProgramPutsWhereANewTableGoesIsKeptAndTheImportUndone) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    struct {
        const char* Nombre;
        const char* Destino;  // the new file it comes before
        const char* Pone;     // the name the other program gives its file
        bool Python;          // else cp
        const char* Tabla;
    } casos[] = {
        {"python3-dbf makes alum.dbf", "alum.dbf", "alum.dbf", true, "alum"},
        {"cp copies a table in as ALUM.DBF", "alum.dbf", "ALUM.DBF", false, "alum"},
        {"cp copies a table in as Tipos.Dbf, other new tables in", "tipos.dbf", "Tipos.Dbf", false, "tipos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        PreparaViejo();
        const fs::path puesto = Maquina(Viejo) / c.Pone;
        const AnsiString mostrado = AnsiString(Viejo) + "\\" + c.Pone;
        std::string suyo;
        TAntesDeOcupar f;
        f.En((Maquina(Viejo) / c.Destino).string());
        f.Hook = OtroProgramaPone(puesto, c.Python, suyo);

        EXPECT_EQ(Rechazo(f),
                  "No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (otro programa ha "
                  "puesto el fichero " +
                      mostrado + " en el sitio de la tabla nueva " + c.Tabla +
                      "). Las dem\xE1s tablas anteriores han vuelto a su sitio, pero " +
                      SinVolver(c.Tabla, mostrado));

        ASSERT_FALSE(f.Hook) << "the other program's file never landed";
        EXPECT_TRUE(ReadBytes(puesto) == suyo) << "the other program's file, as it wrote it";
        ASSERT_EQ(SeleccionaCarpeta(*Estado, "viejo", PreguntaConversion), TApertura::Rechazada);
        EXPECT_EQ(Dialogs.Texts().back(), "No se puede abrir la carpeta C:\\PROG\\viejo. Hab\xED"
                                          "a quedado a medias una importaci\xF3n que fall\xF3, y " +
                                              SinVolver(c.Tabla, mostrado));
        EXPECT_TRUE(ReadBytes(puesto) == suyo);
        QuitaYAbre(puesto, Deshecho, Antiguo, FicherosAntiguos);
    }
}

// The same in a folder without tables: nothing of the folder's waits, and
// the folder is as it was, with the other program's table.
TEST_F(TableSwap, AFolderWithoutTablesKeepsAFileAnotherProgramPutsWhereANewTableGoes) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const AnsiString vacia = "C:\\PROG\\vacia";
    fs::create_directories(Maquina(vacia));
    std::ofstream(Maquina(vacia) / "notas.txt") << "notas";
    const fs::path puesto = Maquina(vacia) / "alum.dbf";
    std::string suyo;
    TAntesDeOcupar f;
    f.En(puesto.string());
    f.Hook = OtroProgramaPone(puesto, true, suyo);

    EXPECT_EQ(Rechazo(f, vacia),
              "No se han podido colocar las tablas nuevas en C:\\PROG\\vacia (otro programa ha "
              "puesto el fichero C:\\PROG\\vacia\\alum.dbf en el sitio de la tabla nueva alum). "
              "La carpeta queda como estaba, sin tablas.");

    ASSERT_FALSE(f.Hook) << "the other program's file never landed";
    const auto queda = FicherosYBytes(Maquina(vacia));
    EXPECT_EQ(Nombres(queda), (std::vector<std::string>{"alum.dbf", "notas.txt"}));
    EXPECT_TRUE(queda == (std::map<std::string, std::string>{{"alum.dbf", suyo}, {"notas.txt", "notas"}}))
        << "the folder's files, byte for byte";
}

// A move fails as the new tables come in (the new tipos.dbf), and as the
// swap is undone another program puts a file under a name of the old
// students' table in the moment before that file returns: python3-dbf makes
// alum.dbf before the data file ALUM.DBF returns, or cp copies an index in
// as alum.mdx before the index ALUM.MDX returns. That file is kept, and the
// table waits aside whole: its data file, back already, goes aside again,
// so that no file of it lies beside the other program's. The next opening
// after the user has taken that file away brings the table back.
TEST_F(TableSwap, AnOldTableWhoseNameAnotherProgramTakesAsTheSwapIsUndoneWaitsAsideWhole) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    const int fallido = Renombres(cuenta, Cambio(cuenta, "rename", "~importando/tipos.dbf"));
    ASSERT_GT(fallido, 0);
    struct {
        const char* Nombre;
        const char* Vuelve;  // the old file it comes before
        const char* Pone;
        bool Python;
    } casos[] = {
        {"python3-dbf makes alum.dbf", "ALUM.DBF", "alum.dbf", true},
        {"cp copies an index in as alum.mdx", "ALUM.MDX", "alum.mdx", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        PreparaViejo();
        const fs::path puesto = Maquina(Viejo) / c.Pone;
        std::string suyo;
        TAntesDeOcupar f;
        f.FailRename = fallido;
        f.En((Maquina(Viejo) / c.Vuelve).string());
        f.Hook = OtroProgramaPone(puesto, c.Python, suyo);

        const AnsiString dicho = Rechazo(f);

        EXPECT_EQ(dicho.rfind("No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (", 0), 0u)
            << dicho;
        EXPECT_TRUE(dicho.ends_with("). Las dem\xE1s tablas anteriores han vuelto a su sitio, pero " +
                                    SinVolver("alum", "C:\\PROG\\viejo\\" + AnsiString(c.Pone))))
            << dicho;
        ASSERT_FALSE(f.Hook) << "the other program's file never landed";
        EXPECT_TRUE(ReadBytes(puesto) == suyo) << "the other program's file, as it wrote it";
        for (const std::string n : {"ALUM.DBF", "ALUM.MDX", "alum.dbf", "alum.mdx"})
            EXPECT_EQ(fs::exists(Maquina(Viejo) / n), n == c.Pone) << n;
        QuitaYAbre(puesto, Deshecho, Antiguo, FicherosAntiguos);
    }
}

// A swap the machine stopped half way is settled at the next opening, and
// another program put a file under a name the settling moves a table into:
// python3-dbf made alum.dbf after the stop (the import had put its mark
// down and set the old tables aside, and no new one was in: the file is
// no old table, though the settling sets the folder's tables aside), cp
// copies a table in as tipos.dbf in the moment before the new one comes in
// (new tables were in), or python3-dbf makes alum.dbf in the moment before
// the old ALUM.DBF returns (a move had failed, and the machine stopped
// while the swap was undone). The opening is refused, naming that file and
// what the user does; the file is kept, and once it has gone the next
// opening settles the swap.
TEST_F(TableSwap, AHalfDoneSwapIsSettledNeverOverAnotherProgramsFile) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    const int entra = Cambio(cuenta, "rename", "~importando/tipos.dbf");
    ASSERT_GT(entra, Cambio(cuenta, "rename", "~completa.new"));
    TFaultyFiles conFallo;
    conFallo.FailRename = Renombres(cuenta, entra);
    PreparaViejo();
    Importa(conFallo);
    const int vuelve = Cambio(conFallo, "rename", "~anteriores/ALUM.DBF");
    ASSERT_GT(vuelve, 0);
    // What the opening says of a complete swap that a file of another
    // program's in the folder holds back.
    auto interrumpida = [](const AnsiString& Fichero, const AnsiString& Tabla) {
        return "Se hab\xED"
               "a interrumpido una importaci\xF3n cuando ya estaba completa, y otro programa ha puesto el "
               "fichero "
               "C:\\PROG\\viejo\\" +
               Fichero + " en el sitio de la tabla nueva " + Tabla +
               ": qu\xEDtelo de la carpeta o c\xE1mbiele el nombre, y las tablas importadas se terminar\xE1n "
               "de "
               "colocar la pr\xF3xima vez que se abra la carpeta.";
    };
    struct {
        const char* Nombre;
        int FailRename, StopAt;
        const char* Destino;  // where the settling makes or moves a file right after the other program
        const char* Pone;
        bool Python;
        AnsiString Dicho;
        const char* Hecho;
        const TContenido& Queda;
        const std::set<std::string>& Ficheros;
    } casos[] = {
        {"python3-dbf makes alum.dbf, the old tables aside and no new one in", 0,
         Cambio(cuenta, "rename", "~importando/alum.dbf"), "~importando.enuso", "alum.dbf", true,
         interrumpida("alum.dbf", "alum"), Terminado, Nuevo, FicherosNuevos},
        {"cp copies a table in as tipos.dbf, new tables in", 0, entra, "tipos.dbf", "tipos.dbf", false,
         interrumpida("tipos.dbf", "tipos"), Terminado, Nuevo, FicherosNuevos},
        {"python3-dbf makes alum.dbf as the old tables return", conFallo.FailRename, vuelve, "ALUM.DBF",
         "alum.dbf", true,
         "Hab\xED"
         "a quedado a medias una importaci\xF3n que fall\xF3, y " +
             SinVolver("alum", "C:\\PROG\\viejo\\alum.dbf"),
         Deshecho, Antiguo, FicherosAntiguos},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        PreparaViejo();
        TFaultyFiles parada;
        parada.FailRename = c.FailRename;
        parada.StopAt = c.StopAt;
        Importa(parada);
        const fs::path puesto = Maquina(Viejo) / c.Pone;
        std::string suyo;
        TAntesDeOcupar f;
        f.En((Maquina(Viejo) / c.Destino).string());
        f.Hook = OtroProgramaPone(puesto, c.Python, suyo);

        ASSERT_EQ(SeleccionaCarpeta(*Estado, "viejo", PreguntaConversion, &f), TApertura::Rechazada);

        ASSERT_FALSE(f.Hook) << "the other program's file never landed";
        EXPECT_EQ(Dialogs.Texts().back(), "No se puede abrir la carpeta C:\\PROG\\viejo. " + c.Dicho);
        EXPECT_TRUE(ReadBytes(puesto) == suyo) << "the other program's file, as it wrote it";
        QuitaYAbre(puesto, c.Hecho, c.Queda, c.Ficheros);
    }
}

// A file of the name of the import's mark (one that lists a table to put
// in place, as a mark does) is there in the moment before the import writes
// its mark beside it, or renames it into that name. The mark is not taken
// for the import's: the import is refused with the folder as it was, and
// the next opening finds it so, putting no table of the import in place.
TEST_F(TableSwap, AMarkThatIsNotTheImportsOwnRefusesItWithTheFolderAsItWas) {
    for (const char* marca : {"~completa.new", "~completa"}) {
        SCOPED_TRACE(marca);
        PreparaViejo();
        TAntesDeOcupar f;
        f.En((Maquina(Viejo) / CarpetaNuevas / marca).string());
        f.Hook = [](const std::string& Marca) { std::ofstream(Marca) << "alum.dbf\n"; };

        EXPECT_EQ(Rechazo(f),
                  "No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (No se puede escribir "
                  "la marca de la importaci\xF3n: ya hay otro fichero con su nombre). La carpeta conserva "
                  "sus tablas anteriores.");

        ASSERT_FALSE(f.Hook) << "the file never landed";
        EXPECT_EQ(Contenido(), Antiguo);
        EXPECT_EQ(Abre(), std::vector<AnsiString>{});
        EXPECT_EQ(Contenido(), Antiguo);
        EXPECT_EQ(Ficheros(), FicherosAntiguos);
    }
}

// Another program made a file of the students' table beside the folder's,
// its name in small letters where the folder's is in capitals (a file
// system that tells letter cases apart keeps both). Aside, the two could
// not both come back, each holding the other's name: the import is refused
// before anything moves, naming them, and the folder is as it was, byte
// for byte.
TEST_F(TableSwap, TwoFilesOfOneTableInTwoLetterCasesRefuseTheImportBeforeAnythingMoves) {
    // The data file twice, and the index twice (the two names side by side
    // among the folder's files in order).
    for (auto [de, copia] : {std::pair{"ALUM.DBF", "alum.dbf"}, std::pair{"ALUM.MDX", "ALUM.mdx"}}) {
        SCOPED_TRACE(copia);
        PreparaViejo();
        fs::copy_file(Maquina(Viejo) / de, Maquina(Viejo) / copia);
        const auto antes = FicherosYBytes(Maquina(Viejo));
        TFaultyFiles f;

        EXPECT_EQ(Rechazo(f), "No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (los ficheros "
                              "C:\\PROG\\viejo\\" +
                                  AnsiString(de) + " y C:\\PROG\\viejo\\" + copia +
                                  " son de una misma tabla y solo se "
                                  "distinguen en may\xFAsculas y min\xFAsculas: quite uno de los dos de la "
                                  "carpeta). La carpeta conserva sus tablas anteriores.");

        const auto despues = FicherosYBytes(Maquina(Viejo));
        EXPECT_EQ(Nombres(despues), Nombres(antes));
        EXPECT_TRUE(despues == antes) << "the folder's files, byte for byte";
    }
}

// A new set that lacks one of the tables never takes the place of the old
// ones: the user would lose that table.
TEST_F(TableSwap, ANewSetMissingATableLeavesTheFolderAsItWas) {
    PreparaViejo();
    const AnsiString nuevas = AnsiString(Viejo) + "\\" + CarpetaNuevas;
    fs::create_directory(Maquina(nuevas));
    CreaTablasNuevas(nuevas);
    const AnsiString falta = TablasEscolares().back().Nombre;
    fs::remove(Maquina(nuevas) / (std::string(falta) + ".dbf"));
    const auto antes = FicherosYBytes(Maquina(Viejo));

    AnsiString error;
    try {
        ColocaTablasNuevas(Viejo, TDbfFileSystem::Native(), false);
    } catch (const EDatabaseError& E) {
        error = E.Message();
    }
    EXPECT_EQ(error, "Falta la tabla nueva " + falta + ".");
    const auto despues = FicherosYBytes(Maquina(Viejo));
    EXPECT_EQ(Nombres(despues), Nombres(antes));
    EXPECT_TRUE(despues == antes) << "the folder's files, byte for byte";
}

// A swap that fails, and whose undoing fails too: the user is told the
// folder is put in order at its next opening, and it is, with the old
// tables.
TEST_F(TableSwap, ASwapWhoseUndoingFailsTooIsSettledAtTheNextOpening) {
    TFaultyFiles cuenta;
    PreparaViejo();
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    // The second old file going aside fails; then the mark is renamed, and
    // the first old file's way back fails as well.
    int segunda = 0;
    for (int n = 1, vistas = 0, i = 0; i < int(cuenta.Log.size()); ++i) {
        const std::string& l = cuenta.Log[size_t(i)];
        if (l.rfind("rename", 0) != 0) continue;
        if (l.find(CarpetaNuevas) == std::string::npos && ++vistas == 2) {
            segunda = n;
            break;
        }
        ++n;
    }
    ASSERT_GT(segunda, 0);

    PreparaViejo();
    TFaultyFiles f;
    f.FullRename = segunda;
    f.FailRename = segunda + 2;
    const AnsiString m = Rechazo(f);
    EXPECT_EQ(m.rfind("No se han podido colocar las tablas nuevas en C:\\PROG\\viejo (", 0), 0u) << m;
    EXPECT_TRUE(m.ends_with(" La carpeta se pondr\xE1 en orden la pr\xF3xima vez que se abra.")) << m;
    const std::vector<AnsiString> textos = Abre();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(textos[0].find(Deshecho), std::string::npos) << textos[0];
    EXPECT_EQ(Contenido(), Antiguo);
    EXPECT_EQ(Ficheros(), FicherosAntiguos);
}

// An import into a folder that holds none of the school's tables sets
// nothing of the user's aside. When a move of its new tables fails and the
// machine stops before they go out again, the next opening takes them out,
// and tells the user the folder is as it was (and then that it is no data
// folder, as before the import).
TEST_F(TableSwap, AnUndoneImportIntoAFolderWithoutTablesIsToldAtTheNextOpening) {
    const auto sinTablas = [&] {
        PreparaViejo();
        std::set<std::string> escolares;
        for (const auto& t : TablasEscolares()) escolares.insert(LowerCase(std::string(t.Nombre)));
        for (const auto& e : fs::directory_iterator(Maquina(Viejo)))
            if (escolares.count(LowerCase(e.path().stem().string()))) fs::remove(e.path());
    };
    sinTablas();
    const std::set<std::string> antes = Ficheros();
    TFaultyFiles cuenta;
    ImportaEnCarpeta(Qtemp, Viejo, &cuenta);
    ASSERT_EQ(Cambio(cuenta, "rename", "~anteriores"), 0) << "nothing was set aside";
    // The third new file's move fails; the machine stops once the mark says
    // "undo", before the first new file goes out again.
    const int fallido = Renombres(cuenta, Cambio(cuenta, "rename", "~importando/alum.mdx")) + 1;
    sinTablas();
    TFaultyFiles conFallo;
    conFallo.FailRename = fallido;
    Importa(conFallo);
    const int donde = Renombre(conFallo, fallido);
    sinTablas();
    ImportaHastaParar(fallido, donde + 2);
    ASSERT_NE(Ficheros(), antes) << "two new files are in the folder";

    const size_t dichos = Dialogs.Texts().size();
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "viejo", PreguntaConversion), TApertura::Rechazada);
    const std::vector<AnsiString> textos = Dialogs.Texts();
    ASSERT_EQ(textos.size(), dichos + 2);
    EXPECT_NE(textos[dichos].find(Deshecho), std::string::npos) << textos[dichos];
    EXPECT_EQ(textos[dichos + 1].rfind("Formato de datos desconocido", 0), 0u) << textos[dichos + 1];
    EXPECT_EQ(Ficheros(), antes);
}
