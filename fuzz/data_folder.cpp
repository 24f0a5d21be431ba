// A data folder of tables other programs wrote, opened and walked as the
// staff walk it: the folder list, the opening (with the conversion of the
// older layout on the user's word, and the opening after it), then for each
// course its types counted, the organizer's load and run ("&Todos"), the
// merge back and the placing of its students, and the export into the
// exchange folder. Whatever the tables hold, each step ends or raises an
// error of the program's own, the one the user would be shown; the walk goes
// on with the next step.
//
// The input is a list of files, each "<name>\n<bytes>", split by "ZFIL".
// A name of the files of the twelve school tables ("alum.dbf",
// "tipgrup2.dbt", "cursos.mdx") goes into the data folder, one of the
// exchange folder's tables ("ALUMNOST.DBF") into that folder; other names
// are left out, and an empty piece is no file. A table of the data folder
// that has memo fields and comes without its memo file gets an empty one,
// so that it is read, not refused for the file it lacks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "DbFuzzSupport.h"
#include "FuzzFolder.h"
#include "organizer/Colocar.h"
#include "organizer/MotorTipos.h"
#include "organizer/OrgTablas.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/ExchangeTables.h"
#include "shell/Export.h"
#include "shell/SchoolTables.h"

namespace {

// The courses walked at most: each costs the organizer's run.
constexpr size_t CursosRecorridos = 4;

// The exchange table whose file Name is, or null.
const TTablaIntercambio* DeIntercambio(std::string_view Name) {
    for (const TTablaIntercambio& t : TablasIntercambio())
        if (SameText(t.Fichero, Name)) return &t;
    return nullptr;
}

// Runs a step; an error of the program's own ends only the step.
template <class Step>
void Paso(Step&& S) {
    try {
        S();
    } catch (const Exception&) {
    }
}

// The courses of the open folder, in its cursos table's order.
std::vector<AnsiString> Cursos() {
    std::vector<AnsiString> cursos;
    Paso([&] {
        TTempTable t = OpenTempTable(NombreBaseDatos, "cursos");
        for (t->First(); !t->Eof() && cursos.size() < CursosRecorridos; t->Next())
            cursos.push_back(t->FieldByName("TNC")->AsString());
    });
    return cursos;
}

void RecorreCurso(const AnsiString& TNC) {
    TMotorTipos motor(NombreBaseDatos, TNC);
    Paso([&] {
        motor.Abre();
        motor.RecuentaTipos([] { return TBorrarTipos::Borrar; });
        EjecutaOrganizar(motor, {}, {}, [](ISesionOrganizar& S) {
            if (S.TodosOfrecido()) S.Organiza(TModoOrganizar::Todos, {});
            return TOpcionesOrganizar{};
        });
    });
    Paso([&] { motor.CierraTrabajo([](const AnsiString&) { return true; }); });
    Paso([&] { ColocaAlumnosDelCurso(NombreBaseDatos, TNC); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const bool ready = [] {
        std::filesystem::create_directories(FuzzFolder() + "/c");
        ::setenv("ZELMOR_DRIVE_C", (FuzzFolder() + "/c").c_str(), 1);
        // The engine waits a moment before it looks again at a table whose
        // header does not fit its file: nobody else writes the run's files,
        // so its clock stands still and the wait costs nothing.
        static TManualClock clock;
        SetClock(&clock);
        return true;
    }();
    (void)ready;
    const std::string programa = FuzzFolder() + "/c/ZELMOR", datos = programa + "/datos",
                      intercambio = FuzzFolder() + "/c/QTEMP";
    std::error_code ec;
    std::filesystem::remove_all(programa, ec);
    std::filesystem::remove_all(intercambio, ec);
    std::filesystem::create_directories(datos);
    std::filesystem::create_directories(intercambio);

    std::vector<std::string> memos;
    std::vector<std::pair<std::string, std::string_view>> tablas;
    std::string_view rest(reinterpret_cast<const char*>(Data), Size);
    while (!rest.empty()) {
        const size_t corte = rest.find("ZFIL");
        const std::string_view pieza = rest.substr(0, corte);
        rest = corte == std::string_view::npos ? std::string_view() : rest.substr(corte + 4);
        const size_t linea = pieza.find('\n');
        if (linea == std::string_view::npos) continue;
        const std::string nombre(pieza.substr(0, linea));
        const std::string_view bytes = pieza.substr(linea + 1);
        if (bytes.empty() || nombre.find('/') != std::string::npos) continue;
        std::string carpeta;
        if (EsFicheroDeTablaEscolar(nombre)) carpeta = datos;
        else if (DeIntercambio(nombre)) carpeta = intercambio;
        else continue;
        WriteFuzzFile(carpeta + "/" + nombre, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const std::string clave = LowerCase(nombre);
        if (carpeta != datos || clave.size() < 4) continue;
        const std::string base = clave.substr(0, clave.size() - 4),
                          extension = clave.substr(clave.size() - 4);
        if (extension == ".dbt") memos.push_back(base);
        if (extension == ".dbf" && DbfHasMemoFields(bytes)) tablas.emplace_back(base, bytes);
    }
    for (const auto& [base, bytes] : tablas) {
        if (std::find(memos.begin(), memos.end(), base) != memos.end()) continue;
        const std::string memo = EmptyMemoFile(bytes);
        WriteFuzzFile(datos + "/" + base + ".dbt", reinterpret_cast<const uint8_t*>(memo.data()),
                      memo.size());
        memos.push_back(base);
    }

    TScriptedDialogs dialogos;
    TAppState* estado = NewComponent<TAppState>(nullptr);
    estado->CarpetaPrograma = "C:\\ZELMOR\\";
    // The folder list the user picks it from.
    Paso([&] { ListaCarpetasDatos(estado->CarpetaPrograma); });
    // A converted folder, or one whose opening stopped after mending a
    // table, is opened again, as the user goes on with it.
    TApertura apertura = TApertura::Rechazada;
    for (int vez = 0; vez < 3 && apertura != TApertura::Actual; ++vez)
        apertura = SeleccionaCarpeta(*estado, "datos", [] { return true; });
    if (apertura == TApertura::Actual) {
        for (const AnsiString& tnc : Cursos()) RecorreCurso(tnc);
        Paso([] { ExportaDatos(NombreBaseDatos, CarpetaIntercambio); });
    }
    estado->Free();
    return 0;
}
