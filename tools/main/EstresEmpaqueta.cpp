// The students' table packed by another dBase program while the program
// works on the folder: rounds of the road on a school of the generator
// (2,640 students unless told), each with python3-dbf or Perl XBase (in
// turn) packing alum, some of its students deleted first, and one step of
// ours started a random moment (0 to 2 s unless told) after the pack was
// started: the opening of the folder, the count and organizer of a course,
// or the placing of a course's students. Real processes and the machine's
// clock: nothing waits but as the program and the other program do.
//
//   estres_empaqueta [--rondas N] [--alumnos N] [--espera MS] [--semilla S] [carpeta]
//
// Each round ends in one of: done (the step went through), stopped (the
// step told the user another program was writing, or refused its batch
// whole), or a fault: a student lost or doubled, a header that does not
// count what the file holds, a table set aside, or a step that said it was
// done for work the file does not keep. The counts go to the standard
// output, a line a fault with its round's seed; the folder (a temporary
// one unless given) keeps the folders of the rounds with a fault.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "organizer/Colocar.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/SchoolTables.h"
#include "tools/SampleSchool.h"

namespace {

namespace fs = std::filesystem;

const char* const Programa = "C:\\PROG\\";

// The other program's pack, started as a process of its own.
const char* const PackPython =
    "import sys, dbf\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_WRITE)\nt.pack()\nt.close()\n";
// Perl XBase has no pack: the rows that stay move up, the end mark goes
// after the last, then the count, then the file is cut after the mark.
const char* const PackPerl =
    "use XBase; my $t = new XBase $ARGV[0] or die XBase->errstr; my $n = 0;"
    "for my $r (0 .. $t->last_record) { my $raw = $t->XBase::Base::read_record($r);"
    " next if substr($raw, 0, 1) eq \"*\"; $t->XBase::Base::write_record($n, $raw) if $n != $r; $n++; }"
    "$t->XBase::Base::write_record($n, \"\\x1a\"); $t->update_last_record($n - 1); $t->update_last_change;"
    "$t->{fh}->flush; truncate($t->{fh}, $t->get_record_offset($n) + 1) or die; $t->close;";

const char* const Escritores[2] = {"python3-dbf", "perl-xbase"};

pid_t Empaqueta(const char* Escritor, const std::string& Dbf) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::string(Escritor) == "python3-dbf")
            ::execl("/usr/bin/python3", "python3", "-c", PackPython, Dbf.c_str(),
                    static_cast<char*>(nullptr));
        else ::execlp("perl", "perl", "-e", PackPerl, Dbf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int Espera(pid_t Pid) {
    int status = 0;
    ::waitpid(Pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What another program reads of the table: python3-dbf opens it and counts
// its rows; -1 when it cannot.
int FilasQueLee(const std::string& Dbf) {
    const std::string orden = "/usr/bin/python3 -c 'import sys, dbf\nt = dbf.Table(sys.argv[1])\n"
                              "t.open(dbf.READ_ONLY)\nprint(sum(1 for r in t if not dbf.is_deleted(r)))' '" +
                              Dbf + "' 2>/dev/null";
    FILE* p = ::popen(orden.c_str(), "r");
    if (!p) return -1;
    int n = -1;
    if (std::fscanf(p, "%d", &n) != 1) n = -1;
    return ::pclose(p) == 0 ? n : -1;
}

// The students of the table as our engine reads them: EXPED to how many
// times, and of a course those with a group and those it counts (not
// annulled).
struct TAlumnos {
    std::map<std::string, int> Veces;
    int ConGrupo = 0, DelCurso = 0;
};

TAlumnos Alumnos(const std::string& Dbf, const AnsiString& Curso) {
    TAlumnos a;
    auto t = TDbfTable::Open(Dbf, dbfReadOnly);
    std::vector<char> fila(size_t(t->RecordLength()));
    const int exped = t->FieldIndex("EXPED"), grupo = t->FieldIndex("GRUPO"), tnc = t->FieldIndex("TNC"),
              anular = t->FieldIndex("ANULAR");
    for (uint32_t r = 1; r <= t->PhysicalCount(); ++r) {
        t->Read(r, fila.data());
        if (TDbfTable::IsDeleted(fila.data())) continue;
        ++a.Veces[t->GetText(fila.data(), exped)];
        if (t->GetText(fila.data(), tnc) != Curso) continue;
        if (!t->GetText(fila.data(), grupo).empty()) ++a.ConGrupo;
        if (t->GetText(fila.data(), anular) != "T") ++a.DelCurso;
    }
    return a;
}

// The students the course's types in groups count (the organizer puts
// every type in a group).
int AlumnosEnTipos(const AnsiString& Curso) {
    int n = 0;
    TTempTable t = OpenTempTable(NombreBaseDatos, "tipgrup");
    for (t->First(); !t->Eof(); t->Next())
        if (t->FieldByName("TNC")->AsString() == Curso) n += t->FieldByName("NALUM")->AsInteger();
    return n;
}

enum class TPaso { Apertura, Organizador, Colocacion };
const char* const NombresPasos[3] = {"apertura", "organizador", "colocacion"};

struct TCuentas {
    int Hechas = 0, Detenidas = 0, Perdidos = 0, Cabecera = 0, Apartadas = 0, NoGuardado = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int rondas = 100, alumnos = 2640, esperaMs = 2000;
    uint64_t semilla = 1;
    fs::path carpeta;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rondas" && i + 1 < argc) rondas = std::atoi(argv[++i]);
        else if (a == "--alumnos" && i + 1 < argc) alumnos = std::atoi(argv[++i]);
        else if (a == "--espera" && i + 1 < argc) esperaMs = std::atoi(argv[++i]);
        else if (a == "--semilla" && i + 1 < argc) semilla = std::strtoull(argv[++i], nullptr, 10);
        else if (!a.empty() && a[0] != '-') carpeta = a;
        else {
            std::fprintf(stderr, "uso: %s [--rondas N] [--alumnos N] [--espera MS] [--semilla S] [carpeta]\n",
                         argv[0]);
            return 2;
        }
    }
    if (carpeta.empty())
        carpeta = fs::temp_directory_path() / ("estres-empaqueta-" + std::to_string(::getpid()));
    carpeta = fs::absolute(carpeta);
    fs::create_directories(carpeta / "c" / "PROG");
    ::setenv("ZELMOR_DRIVE_C", (carpeta / "c").c_str(), 1);
    TScriptedDialogs dialogos;
    TAppState* estado = NewComponent<TAppState>(nullptr);
    estado->CarpetaPrograma = Programa;
    auto maquina = [&](const AnsiString& Nombre) { return fs::path(MapPath(AnsiString(Programa) + Nombre)); };
    std::map<std::pair<int, int>, TCuentas> cuentas;  // by step and writer
    std::vector<std::string> faltas;
    try {
        // The school, and a course for the placing (the first, organized)
        // and one for the organizer (the second, not organized yet).
        {
            TEscuelaEjemplo e = GeneraEscuela(SemillaEjemplo, alumnos);
            EscribeIntercambio(e.Intercambio, "C:\\QTEMP");
            PreparaCarpetaDatos(e, "C:\\QTEMP", AnsiString(Programa) + "base");
        }
        if (SeleccionaCarpeta(*estado, "base", [] { return false; }) != TApertura::Actual)
            throw Exception("no se abre la carpeta base");
        std::vector<AnsiString> cursos;
        {
            TTempTable t = OpenTempTable(NombreBaseDatos, "cursos");
            for (t->First(); !t->Eof(); t->Next()) cursos.push_back(t->FieldByName("TNC")->AsString());
        }
        const AnsiString aColocar = cursos.at(0), aOrganizar = cursos.at(1);
        if (!OrganizaCurso(NombreBaseDatos, aColocar))
            throw Exception("no se han guardado los tipos de " + aColocar);
        std::mt19937_64 azar(semilla);
        for (int ronda = 1; ronda <= rondas; ++ronda)
            for (int p = 0; p < 3; ++p) {
                const TPaso paso = TPaso(p);
                const int w = ronda % 2;
                const uint64_t suya = azar();
                std::mt19937_64 r(suya);
                const AnsiString nombre = "r" + IntToStr(ronda) + NombresPasos[p];
                const fs::path dir = maquina("");
                fs::copy(dir / "base", dir / std::string(nombre), fs::copy_options::recursive);
                const std::string dbf = (dir / std::string(nombre) / "alum.dbf").string();
                if (paso != TPaso::Apertura &&
                    SeleccionaCarpeta(*estado, nombre, [] { return false; }) != TApertura::Actual)
                    throw Exception("no se abre la carpeta " + nombre);
                // Another program deletes some students, as a process of
                // its own would: their deletion flags, in place.
                const uint32_t filas = TDbfTable::MeasureEnd(dbf).Counted;
                {
                    for (int i = 0; i < 1 + int(r() % 40); ++i) {
                        const uint32_t rec = uint32_t(r() % filas);
                        auto f = TDbfFileSystem::Native().Open(dbf, true);
                        uint8_t h[12];
                        f->Read(0, h, sizeof h);
                        const uint64_t en =
                            uint64_t(h[8] | h[9] << 8) + uint64_t(rec) * uint64_t(h[10] | h[11] << 8);
                        f->Write(en, "*", 1);
                    }
                }
                const AnsiString curso = paso == TPaso::Organizador ? aOrganizar : aColocar;
                const TAlumnos esperados = Alumnos(dbf, curso);
                const int tras = int(r() % uint64_t(esperaMs + 1));
                const size_t avisos = dialogos.Asked().size();
                const pid_t otro = Empaqueta(Escritores[w], dbf);
                std::this_thread::sleep_for(std::chrono::milliseconds(tras));
                bool hecho = false;
                int colocados = 0;
                std::string dijo;
                try {
                    if (paso == TPaso::Apertura) {
                        hecho =
                            SeleccionaCarpeta(*estado, nombre, [] { return false; }) == TApertura::Actual &&
                            dialogos.Asked().size() == avisos;
                        if (dialogos.Asked().size() != avisos) dijo = dialogos.Texts().back();
                    } else if (paso == TPaso::Organizador) {
                        hecho = OrganizaCurso(NombreBaseDatos, curso);
                    } else {
                        colocados = ColocaAlumnosDelCurso(NombreBaseDatos, curso).Colocados;
                        hecho = true;
                    }
                } catch (const Exception& E) {
                    dijo = E.Message();
                }
                const int estado_otro = Espera(otro);
                TCuentas& c = cuentas[{p, w}];
                std::vector<std::string> mal;
                if (estado_otro != 0) mal.push_back("el otro programa fall\xF3");
                const TDbfTableEnd fin = TDbfTable::MeasureEnd(dbf);
                if (fin.Damaged()) {
                    ++c.Cabecera;
                    mal.push_back("cabecera de " + std::to_string(fin.Counted) + " con " +
                                  std::to_string(fin.Held) + " registros" + (fin.Whole ? "" : " y restos"));
                }
                const TAlumnos quedan = Alumnos(dbf, curso);
                int vivos = 0;
                for (const auto& [e, n] : esperados.Veces) vivos += n;
                const int leidas = FilasQueLee(dbf);
                if (quedan.Veces != esperados.Veces || leidas != vivos) {
                    ++c.Perdidos;
                    mal.push_back("alumnos: " + std::to_string(vivos) + " esperados, " +
                                  std::to_string(quedan.Veces.size()) + " distintos, " +
                                  std::to_string(leidas) + " para python3-dbf");
                }
                for (const auto& f : fs::directory_iterator(dir / std::string(nombre)))
                    if (f.path().extension() == ".bak") {
                        ++c.Apartadas;
                        mal.push_back("apartada " + f.path().filename().string());
                    }
                if (hecho && paso == TPaso::Colocacion && quedan.ConGrupo != colocados) {
                    ++c.NoGuardado;
                    mal.push_back("colocados " + std::to_string(colocados) + ", con grupo " +
                                  std::to_string(quedan.ConGrupo));
                }
                if (hecho && paso == TPaso::Organizador && AlumnosEnTipos(curso) != quedan.DelCurso) {
                    ++c.NoGuardado;
                    mal.push_back("en los tipos " + std::to_string(AlumnosEnTipos(curso)) +
                                  " alumnos, del curso " + std::to_string(quedan.DelCurso));
                }
                if (hecho) ++c.Hechas;
                else ++c.Detenidas;
                if (!mal.empty()) {
                    std::string t = std::string(NombresPasos[p]) + " ronda " + std::to_string(ronda) + " " +
                                    Escritores[w] + " a los " + std::to_string(tras) + " ms (semilla " +
                                    std::to_string(suya) + "): ";
                    for (const auto& m : mal) t += m + "; ";
                    t += hecho ? "dijo hecho" : "dijo: " + dijo;
                    faltas.push_back(ToUtf8(t));
                    std::printf("%s\n", faltas.back().c_str());
                } else {
                    fs::remove_all(dir / std::string(nombre));
                }
                std::fflush(stdout);
            }
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", ToUtf8(E.Message()).c_str());
        return 1;
    }
    std::printf("paso escritor hechas detenidas perdidos_o_doblados cabecera apartadas hecho_no_guardado\n");
    for (const auto& [k, c] : cuentas)
        std::printf("%s %s %d %d %d %d %d %d\n", NombresPasos[k.first], Escritores[k.second], c.Hechas,
                    c.Detenidas, c.Perdidos, c.Cabecera, c.Apartadas, c.NoGuardado);
    std::printf("carpeta %s\n", carpeta.c_str());
    return faltas.empty() ? 0 : 3;
}
