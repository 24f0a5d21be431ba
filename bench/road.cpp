// The whole road of a school year on a school of the sample generator (2,640
// students, the size the organizer's step is measured at): the exchange
// folder imported (with the subjects screen's classification, as the staff
// leave a folder before the types), then for every course its types counted,
// organized ("&Todos"), merged and its students placed, and the result
// exported. Reports the system calls the road makes, as `strace -f -c`
// counts them over the process that walks it: each is a round trip to the
// server when the data folder is shared, and the engine's look at a table
// another program may write (its locks, the file's size and time, its
// header) is paid in them. Goal: 100,000 at most.
//
// The road runs in a process of its own (this program again, told so by
// ZELMOR_ROAD), under strace, once per iteration; the counts of the same
// process started and ended without the road are given apart, so that the
// road's own can be read. Without strace the benchmark says so and counts
// nothing.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/BenchFolder.h"
#include "organizer/Colocar.h"
#include "organizer/MotorTipos.h"
#include "organizer/OrgTablas.h"
#include "platform/db/Table.h"
#include "platform/sys/Dialogs.h"
#include "shell/AppState.h"
#include "shell/Export.h"
#include "shell/SchoolTables.h"
#include "tools/SampleSchool.h"

namespace {

constexpr int Alumnos = 2640;
constexpr const char* Carpeta = "C:\\PROG\\datos";

// The road itself, in the process strace watches. Gives the exit status.
int RecorreCamino() {
    TScriptedDialogs dialogos;
    const TEscuelaEjemplo escuela = GeneraEscuela(SemillaEjemplo, Alumnos);
    PreparaCarpetaDatos(escuela, "C:\\QTEMP", AnsiString(Carpeta) + "\\");
    TAppState* estado = NewComponent<TAppState>(nullptr);
    estado->ApuntaBaseDatos(AnsiString(Carpeta) + "\\");
    std::vector<AnsiString> cursos;
    {
        TTempTable t = OpenTempTable(NombreBaseDatos, "cursos");
        for (t->First(); !t->Eof(); t->Next()) cursos.push_back(t->FieldByName("TNC")->AsString());
    }
    int colocados = 0;
    for (const auto& tnc : cursos) {
        TMotorTipos motor(NombreBaseDatos, tnc);
        motor.Abre();
        motor.RecuentaTipos([] { return TBorrarTipos::Borrar; });
        const bool escrito = EjecutaOrganizar(motor, {}, {}, [](ISesionOrganizar& S) {
                                 S.Organiza(TModoOrganizar::Todos, {});
                                 return TOpcionesOrganizar{};
                             }).Escrito;
        if (!escrito) return 2;
        motor.MezclaTrabajo();
        colocados += ColocaAlumnosDelCurso(NombreBaseDatos, tnc).Colocados;
    }
    const bool exportado = ExportaDatos().Exportado();
    estado->Free();
    return exportado && colocados > Alumnos * 9 / 10 ? 0 : 3;
}

// The calls strace counted in its summary (the "total" line), or -1.
double LlamadasDelResumen(const std::string& Fichero) {
    std::ifstream in(Fichero);
    std::string linea;
    while (std::getline(in, linea)) {
        std::istringstream campos(linea);
        std::vector<std::string> c;
        for (std::string s; campos >> s;) c.push_back(s);
        // "100.00  0.123  1  197922  1234  total" (the errors column may be empty).
        if (c.size() >= 4 && c.back() == "total") return std::stod(c[3]);
    }
    return -1;
}

bool HayStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// Runs this program as the road's process (Que: "road" or "nothing") under
// strace on the drive C: Raiz; gives the calls counted, or -1.
double LlamadasDe(const std::string& Que, const std::string& Raiz) {
    const std::string resumen = Raiz + "/strace-" + Que + ".txt";
    // The leak checker stops the process's threads by tracing them, which a
    // traced process cannot allow; the road is checked by the tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string orden = "ZELMOR_ROAD=" + Que + " ZELMOR_DRIVE_C='" + Raiz + "' ASAN_OPTIONS='" +
                              (asan ? std::string(asan) + ":" : "") + "detect_leaks=0' strace -f -c -o '" +
                              resumen + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' >/dev/null 2>&1";
    const int estado = std::system(orden.c_str());
    if (estado == -1 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return -1;
    return LlamadasDelResumen(resumen);
}

void Camino(benchmark::State& State) {
    if (!HayStrace()) {
        State.SkipWithError("strace is not installed: the calls of the road cannot be counted");
        return;
    }
    const std::filesystem::path raiz = MakeBenchFolder("road");
    ::setenv("ZELMOR_DRIVE_C", raiz.c_str(), 1);
    EscribeIntercambio(GeneraEscuela(SemillaEjemplo, Alumnos).Intercambio, "C:\\QTEMP");
    double camino = 0, vacio = 0, segundos = 0;
    for (auto _ : State) {
        std::filesystem::remove_all(raiz / "PROG");
        const auto desde = std::chrono::steady_clock::now();
        camino = LlamadasDe("road", raiz.string());
        segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
        vacio = LlamadasDe("nothing", raiz.string());
        if (camino < 0 || vacio < 0) {
            State.SkipWithError("the road's process failed");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(raiz, ec);
    State.counters["syscalls"] = camino;
    State.counters["syscalls_start_and_end"] = vacio;
    State.counters["road_s_traced"] = segundos;
}
BENCHMARK(Camino)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* que = std::getenv("ZELMOR_ROAD")) return std::string(que) == "road" ? RecorreCamino() : 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
