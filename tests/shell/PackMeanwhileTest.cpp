// Another dBase program packs the students' table alum (python3-dbf, Perl
// XBase), or cp copies another one in, while the program opens the data
// folder, counts and organizes a course's types or places its students.
// The real programs cannot be stopped half way: their writes are made here
// one at a time, in the order each program makes them, and the real
// program's pack of the same file tells where they must lead. The engine's
// waits (its looks again at a file that does not fit its header) are the
// program's clock's: there the other program's write goes on.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "organizer/Colocar.h"
#include "organizer/MotorTipos.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/SchoolTables.h"
#include "tests/db/DbTestSupport.h"
#include "tests/db/Outcome.h"
#include "tests/organizer/OrganizaTodos.h"
#include "tests/support/OutsideTools.h"

namespace {

namespace fs = std::filesystem;

// The program's clock, still but for the engine's waits: each wait moves it
// on at once, and the other program's write goes on there (EnEspera).
class TRelojConEsperas : public TManualClock {
public:
    std::function<void()> EnEspera;
    int Esperas = 0;
    void Sleep(uint32_t MSecs) override {
        ++Esperas;
        if (EnEspera) EnEspera();
        Advance(MSecs);
    }
};

// A file as another program reaches it: through a file object of the
// engine's own, which keeps this process's locks on the file (a descriptor
// closed here would let them go).
std::unique_ptr<TDbfFile> Fichero(const std::string& Ruta) {
    return TDbfFileSystem::Native().Open(Ruta, true);
}

std::string BytesPorElMotor(const std::string& Ruta) {
    auto f = Fichero(Ruta);
    std::string b(size_t(f->Size()), '\0');
    b.resize(f->Read(0, b.data(), b.size()));
    return b;
}

// Another program's write of the file at Ruta, one write at a time.
class TEscrituraAjena {
public:
    using TEscritura = std::function<void(TDbfFile& Fichero)>;
    std::string Ruta;
    std::vector<TEscritura> Escrituras;
    size_t Hechas = 0;
    // The file is opened at the first write and held open to the last, as
    // cp does: a file moved out of the name Ruta meanwhile is the one its
    // later writes go to.
    bool Abierta = false;
    void Hasta(size_t N) {
        for (; Hechas < N && Hechas < Escrituras.size(); ++Hechas) {
            if (Abierta && !FAbierto) FAbierto = Fichero(Ruta);
            Escrituras[Hechas](Abierta ? *FAbierto : *Fichero(Ruta));
        }
    }
    void Sigue(size_t Cuantas) { Hasta(Hechas + Cuantas); }
    void Termina() { Hasta(Escrituras.size()); }
    bool Terminada() const { return Hechas == Escrituras.size(); }
    void Escribe(uint64_t En, std::string Datos) {
        Escrituras.push_back([=](TDbfFile& F) { F.Write(En, Datos.data(), Datos.size()); });
    }
    void Corta(uint64_t Tamano) {
        Escrituras.push_back([=](TDbfFile& F) { F.Truncate(Tamano); });
    }

private:
    std::shared_ptr<TDbfFile> FAbierto;
};

// A table's header: its length, its records' and its count.
struct TMedidas {
    uint64_t Cabecera = 0, Registro = 0;
    uint32_t Cuenta = 0;
};

TMedidas Mide(const std::string& Tabla) {
    const auto* h = reinterpret_cast<const uint8_t*>(Tabla.data());
    return {uint64_t(h[8] | h[9] << 8), uint64_t(h[10] | h[11] << 8),
            uint32_t(h[4] | h[5] << 8 | h[6] << 16) | uint32_t(h[7]) << 24};
}

// Escritor's pack of the table at Dbf, write by write, as the real program
// makes it: Final gets the file the real program leaves (its pack of a
// copy), and the writes lead there. python3-dbf writes its header with the
// lowered count first, then every row at its place, then cuts the file
// after the last and writes the end mark; Perl XBase's pack (OutsideTools)
// moves each row that moves up, reading it from the file as it is then,
// writes the end mark after the last, then the count, then cuts the file
// after the mark.
TEscrituraAjena Empaquetado(const char* Escritor, const std::string& Dbf, std::string& Final) {
    const std::string antes = BytesPorElMotor(Dbf);
    const fs::path copia = fs::path(Dbf).parent_path() / "copia-del-otro.dbf";
    fs::copy_file(Dbf, copia);
    OtherWriterWritesNow(Escritor, copia.string(), {"pack"});
    Final = BytesPorElMotor(copia.string());
    const TMedidas m = Mide(antes), f = Mide(Final);
    TEscrituraAjena e;
    const uint64_t fin = m.Cabecera + f.Cuenta * m.Registro;
    if (std::string(Escritor) == "python3-dbf") {
        e.Escribe(0, Final.substr(0, m.Cabecera));
        for (uint64_t r = 0; r < f.Cuenta; ++r)
            e.Escribe(m.Cabecera + r * m.Registro, Final.substr(m.Cabecera + r * m.Registro, m.Registro));
        e.Corta(fin);
        e.Escribe(fin, "\x1A");
    } else {
        uint64_t a = 0;
        for (uint64_t r = 0; r < m.Cuenta; ++r) {
            if (antes[m.Cabecera + r * m.Registro] == '*') continue;
            if (a != r)
                e.Escrituras.push_back([=](TDbfFile& F) {
                    std::string fila(m.Registro, '\0');
                    F.Read(m.Cabecera + r * m.Registro, fila.data(), fila.size());
                    F.Write(m.Cabecera + a * m.Registro, fila.data(), fila.size());
                });
            ++a;
        }
        e.Escribe(fin, "\x1A");
        e.Escribe(1, Final.substr(1, 7));
        e.Corta(fin + 1);
    }
    // On the copy, put back as it was: the writes lead where the real pack did.
    {
        Fichero(copia.string())->Truncate(0);
        Fichero(copia.string())->Write(0, antes.data(), antes.size());
        TEscrituraAjena prueba = e;
        prueba.Ruta = copia.string();
        prueba.Termina();
        EXPECT_TRUE(BytesPorElMotor(copia.string()) == Final) << Escritor << ": the writes lead elsewhere";
    }
    fs::remove(copia);
    e.Ruta = Dbf;
    return e;
}

// cp copying the table From over the one at Dbf in place: the file cut to
// nothing, then written from its start through the one descriptor it holds
// open; here part of the header, the rest of it with the first two rows,
// then each row, then the end mark.
TEscrituraAjena CopiaEncima(const std::string& From, const std::string& Dbf) {
    const std::string b = BytesPorElMotor(From);
    const TMedidas m = Mide(b);
    TEscrituraAjena e;
    e.Ruta = Dbf;
    e.Abierta = true;
    e.Corta(0);
    e.Escribe(0, b.substr(0, 100));
    e.Escribe(100, b.substr(100, m.Cabecera + 2 * m.Registro - 100));
    for (uint64_t r = 2; r < m.Cuenta; ++r)
        e.Escribe(m.Cabecera + r * m.Registro, b.substr(m.Cabecera + r * m.Registro, m.Registro));
    e.Escribe(m.Cabecera + m.Cuenta * m.Registro, b.substr(m.Cabecera + m.Cuenta * m.Registro));
    return e;
}

// The machine's files, where Hook runs once right after the first read of
// the header of a table named Tabla (its look at the file).
class TTrasCabecera : public TFaultyFiles {
public:
    std::string Tabla;
    std::function<void()> Hook;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        auto f = TFaultyFiles::Open(Path, Writable);
        if (DbfNameOf(Path) != Tabla) return f;
        return std::make_unique<TFichero>(std::move(f), Hook);
    }

private:
    class TFichero : public TForwardingFile {
    public:
        TFichero(std::unique_ptr<TDbfFile> Inner, std::function<void()>& Hook)
            : TForwardingFile(std::move(Inner)), FHook(Hook) {}
        size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
            const size_t n = TForwardingFile::Read(Offset, Buffer, Count);
            if (Offset == 0 && FHook) std::exchange(FHook, nullptr)();
            return n;
        }

    private:
        std::function<void()>& FHook;
    };
};

enum class TPaso { Apertura, Organizador, Colocacion };

const char* NombreDe(TPaso Paso) {
    return Paso == TPaso::Apertura      ? "the opening"
           : Paso == TPaso::Organizador ? "the count and organizer of DBACH1"
                                        : "the placing of DESO4";
}

// The rows of a table as text, one a line, the named fields only (all of
// them when none).
std::string Texto(const std::vector<TFilaLeida>& Filas, const std::vector<std::string>& Campos = {}) {
    std::string t;
    for (const TFilaLeida& f : Filas) {
        for (const auto& [campo, valor] : f)
            if (Campos.empty() || std::find(Campos.begin(), Campos.end(), campo) != Campos.end())
                t += campo + "=" + valor + "|";
        t += "\n";
    }
    return t;
}

}  // namespace

// The sample school's folder "base", opened, with the types of DESO4 counted
// and organized; another program then deleted students (unless told, three:
// records 3, 70 and 140, of DESO4, DBACH1 and NBACH1, so that its pack moves
// every row after the first of them up). Each case works on a copy.
class PackMeanwhile : public ShellFixture {
protected:
    TRelojConEsperas Reloj;
    std::vector<std::string> Alumnos;  // "EXPED|NOMBRE|TNC" of the students the pack keeps

    void SetUp() override {
        ShellFixture::SetUp();
        FReloj = SetClock(&Reloj);
    }
    void TearDown() override {
        SetClock(FReloj);
        ShellFixture::TearDown();
    }

    static std::string Alum(const AnsiString& Carpeta) {
        return (Maquina(AnsiString(Programa) + Carpeta) / "alum.dbf").string();
    }
    // Borrados: the records another program deleted ("delete:3" ...).
    void Prepara(const std::vector<std::string>& Borrados = {"delete:3", "delete:70", "delete:140"}) {
        fs::copy(fs::path(ZELMOR_SOURCE_DIR) / "samples" / "datos", Maquina(AnsiString(Programa) + "base"),
                 fs::copy_options::recursive);
        ASSERT_EQ(SeleccionaCarpeta(*Estado, "base", PreguntaConversion), TApertura::Actual);
        TMotorTipos motor(NombreBaseDatos, "DESO4");
        ASSERT_TRUE(OrganizaTodos(motor).second);
        ASSERT_TRUE(motor.MezclaTrabajo());
        OtherWriterWritesNow("python3-dbf", Alum("base"), Borrados);
        Alumnos = Leidos("python3-dbf", Alum("base"), {"EXPED", "NOMBRE", "TNC"});
        ASSERT_EQ(Alumnos.size(), 200 - Borrados.size());
    }
    // A copy of the folder base, named Nombre; gives its alum.dbf.
    static std::string Copia(const AnsiString& Nombre) {
        fs::copy(Maquina(AnsiString(Programa) + "base"), Maquina(AnsiString(Programa) + Nombre),
                 fs::copy_options::recursive);
        return Alum(Nombre);
    }
    // The students' table of a folder "diez" of the program folder: ten
    // students of DESO4 (EXPED C1 .. C10, NOMBRE "Copiada 1" ...), the table
    // cp copies over alum. Gives its alum.dbf; Filas gets its rows as
    // Leidos reads them.
    static std::string DiezAlumnos(std::vector<std::string>& Filas) {
        const AnsiString diez = AnsiString(Programa) + "diez";
        fs::create_directories(Maquina(diez));
        CreaTablasNuevas(diez);
        std::vector<TFilaIntercambio> filas;
        Filas.clear();
        for (int i = 1; i <= 10; ++i) {
            filas.push_back({{"N", i},
                             {"EXPED", "C" + std::to_string(i)},
                             {"NOMBRE", "Copiada " + std::to_string(i)},
                             {"TNC", "DESO4"}});
            Filas.push_back("C" + std::to_string(i) + "|Copiada " + std::to_string(i) + "|DESO4");
        }
        Anade(diez, "alum", filas);
        return (Maquina(diez) / "alum.dbf").string();
    }
    // What Lector reads of the table's fields, one row a line.
    static std::vector<std::string> Leidos(const char* Lector, const std::string& Dbf,
                                           const std::vector<std::string>& Campos) {
        std::string texto;
        EXPECT_EQ(OtherWriterReads(Lector, Dbf, Campos, texto), 0) << Lector << ": " << texto;
        std::vector<std::string> v;
        for (size_t i = 0, fin; i < texto.size(); i = fin + 1) {
            fin = std::min(texto.find('\n', i), texto.size());
            v.push_back(texto.substr(i, fin - i));
        }
        return v;
    }
    // Every student of the pack there once, as both outside programs read
    // them, the header counting the records the file holds, and nothing set
    // aside in the folder.
    void CompruebaAlumnos(const AnsiString& Carpeta) {
        const std::string dbf = Alum(Carpeta);
        for (const char* lector : OtherWriters)
            EXPECT_EQ(Leidos(lector, dbf, {"EXPED", "NOMBRE", "TNC"}), Alumnos) << lector;
        const TDbfTableEnd fin = TDbfTable::MeasureEnd(dbf);
        EXPECT_FALSE(fin.Damaged()) << fin.Counted << " counted, " << fin.Held << " held";
        EXPECT_EQ(fin.Counted, Alumnos.size());
        EXPECT_EQ(fin.Held, Alumnos.size());
        for (const auto& f : fs::directory_iterator(Maquina(AnsiString(Programa) + Carpeta)))
            EXPECT_NE(f.path().extension(), ".bak") << f.path() << " set aside";
    }

    // Paso on the folder Carpeta: the folder opened (but for the opening),
    // Comienza, the step, Termina. Gives "ok" or what stopped the step,
    // and then what it left in the tables it writes.
    std::string Haz(TPaso Paso, const AnsiString& Carpeta, const std::function<void()>& Comienza,
                    const std::function<void()>& Termina) {
        std::string fin = "ok", hecho;
        if (Paso == TPaso::Apertura) {
            Comienza();
            const size_t avisos = Dialogs.Asked().size();
            if (SeleccionaCarpeta(*Estado, Carpeta, PreguntaConversion) != TApertura::Actual ||
                Dialogs.Asked().size() != avisos)
                fin = Dialogs.Texts().back();
        } else {
            EXPECT_EQ(SeleccionaCarpeta(*Estado, Carpeta, PreguntaConversion), TApertura::Actual);
            Comienza();
            fin = Outcome([&] {
                if (Paso == TPaso::Organizador) {
                    TMotorTipos motor(NombreBaseDatos, "DBACH1");
                    EXPECT_TRUE(OrganizaTodos(motor).second);
                    EXPECT_TRUE(motor.MezclaTrabajo());
                } else {
                    hecho = MensajeColocar(ColocaAlumnosDelCurso(NombreBaseDatos, "DESO4")) + "\n";
                }
            });
        }
        Termina();
        if (fin != "ok") return fin;
        if (Paso == TPaso::Apertura) return fin + "\n" + Texto(Filas(NombreBaseDatos, "alum"), {"EXPED"});
        if (Paso == TPaso::Organizador)
            return fin + "\n" + Texto(Filas(NombreBaseDatos, "tipos")) +
                   Texto(Filas(NombreBaseDatos, "tipgrup"));
        return fin + "\n" + hecho + Texto(Filas(NombreBaseDatos, "alum"), {"EXPED", "GRUPO", "DIV1", "DIV2"});
    }
    // Paso on a copy of base whose alum Escritor packed whole before.
    std::string SinOtro(const char* Escritor, TPaso Paso) {
        const AnsiString control = "control" + std::to_string(++FCarpetas);
        OtherWriterWritesNow(Escritor, Copia(control), {"pack"});
        return Haz(
            Paso, control, [] {}, [] {});
    }
    // Paso on a copy of base (its name in Carpeta) whose alum Escritor's
    // pack (the file it leaves in Final) has made Hechas of its writes when
    // the step begins; at each wait of the step EnEspera lets it go on, and
    // the rest of it follows the step. Gives what Haz gives.
    std::string Empaquetando(const char* Escritor, TPaso Paso,
                             const std::function<size_t(const TEscrituraAjena&)>& Hechas,
                             const std::function<void(TEscrituraAjena&)>& EnEspera, AnsiString& Carpeta,
                             std::string& Final) {
        Carpeta = "carpeta" + std::to_string(++FCarpetas);
        TEscrituraAjena pack = Empaquetado(Escritor, Copia(Carpeta), Final);
        const int esperas = Reloj.Esperas;
        const std::string hecho = Haz(
            Paso, Carpeta,
            [&] {
                pack.Hasta(Hechas(pack));
                Reloj.EnEspera = [&] { EnEspera(pack); };
            },
            [&] {
                Reloj.EnEspera = {};
                pack.Termina();
            });
        EXPECT_GT(Reloj.Esperas, esperas) << "the step never waited";
        return hecho;
    }

private:
    TClock* FReloj = nullptr;
    int FCarpetas = 0;
};

// python3-dbf or Perl XBase packs alum while a step works on it, caught at a
// point where the file does not fit its header (python3-dbf's lowered count
// written, its rows not yet moved or half moved; Perl XBase's count written,
// the file not yet cut): the step's look at the table waits and looks again
// while the pack goes on. Done while the step waits, the step works on the
// table as the pack left it, and leaves what it leaves on a folder where the
// pack was over before it began; going on through every wait, it stops the
// step with the Spanish message, nothing written of its work. Either way no
// table is emptied, cut, set aside or made anew, every student is there
// once as both programs read it, and the header counts what the file holds.
TEST_F(PackMeanwhile, APackCaughtHalfWayLeavesEveryStudentAndTheStepDoneOnItOrStopped) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    Prepara();
    struct TParada {
        const char* Escritor;
        const char* Nombre;
        std::function<size_t(const TEscrituraAjena&)> Hechas;
        bool DuraMasQueLasEsperas;  // more writes left than ten at each of a step's waits
    };
    const TParada paradas[] = {
        {"python3-dbf", "only its lowered count written", [](const TEscrituraAjena&) { return size_t(1); },
         true},
        {"python3-dbf", "its rows half moved",
         [](const TEscrituraAjena& E) { return E.Escrituras.size() / 2; }, true},
        {"perl-xbase", "its count written, the file not cut yet",
         [](const TEscrituraAjena& E) { return E.Escrituras.size() - 1; }, false},
    };
    const std::string escribiendo = std::to_string(dbeBusy) +
                                    " Otro programa est\xE1 escribiendo la tabla alum en este momento: no se "
                                    "ha guardado nada. Vuelva a intentarlo dentro de un momento.";
    for (const char* escritor : OtherWriters)
        for (TPaso paso : {TPaso::Apertura, TPaso::Organizador, TPaso::Colocacion}) {
            const std::string sinOtro = SinOtro(escritor, paso);
            ASSERT_EQ(sinOtro.substr(0, 3), "ok\n") << sinOtro;
            for (const TParada& parada : paradas) {
                if (parada.Escritor != std::string(escritor)) continue;
                for (const bool cadaEspera : {false, true}) {
                    if (cadaEspera && !parada.DuraMasQueLasEsperas) continue;
                    SCOPED_TRACE(
                        std::string(escritor) + ", " + parada.Nombre + ", " + NombreDe(paso) +
                        (cadaEspera ? ", ten writes of the pack at each wait" : ", the rest during a wait"));
                    AnsiString carpeta;
                    std::string final;
                    const std::string hecho = Empaquetando(
                        escritor, paso, parada.Hechas,
                        [&](TEscrituraAjena& Pack) {
                            if (cadaEspera) Pack.Sigue(10);
                            else Pack.Termina();
                        },
                        carpeta, final);
                    if (cadaEspera) {
                        EXPECT_EQ(hecho, paso == TPaso::Apertura
                                             ? TextoEscribiendo("alum", "C:\\PROG\\" + carpeta)
                                             : escribiendo);
                        EXPECT_TRUE(BytesPorElMotor(Alum(carpeta)) == final) << "the step wrote into alum";
                    } else {
                        EXPECT_EQ(hecho, sinOtro);
                    }
                    CompruebaAlumnos(carpeta);
                }
            }
        }
}

// python3-dbf's pack writes every row at its place, those that stay where
// they were with the bytes they had (here rows 1 and 2, before the first
// deleted one): a wait of the step in which it writes only those leaves the
// file's bytes as the look before found them, its lowered count not fitting
// the file. That is no settled file (the pack's writes moved its time): the
// step looks again, and is done on the table as the pack leaves it once
// the pack's next writes come at the next wait, as when they all come at
// one; never the opening mending alum down to that count, nor the placing
// working on the rows the count shows while the rest of the pack writes
// over its groups.
TEST_F(PackMeanwhile, APackRewritingRowsInPlaceDuringAWaitIsNotTakenAsSettled) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    Prepara();
    for (TPaso paso : {TPaso::Apertura, TPaso::Colocacion}) {
        SCOPED_TRACE(NombreDe(paso));
        const std::string sinOtro = SinOtro("python3-dbf", paso);
        AnsiString carpeta;
        std::string final;
        int espera = 0;
        const std::string hecho = Empaquetando(
            "python3-dbf", paso, [](const TEscrituraAjena&) { return size_t(1); },
            [&](TEscrituraAjena& Pack) {
                if (espera++ == 0) Pack.Sigue(2);
                else Pack.Termina();
            },
            carpeta, final);
        EXPECT_EQ(hecho, sinOtro);
        CompruebaAlumnos(carpeta);
    }
}

// python3-dbf or Perl XBase packs alum (a deleted student removed) inside a
// batch of ours, held from outside so that the pack lands at a known moment:
// after the batch's look, before it reads the students, or once it has
// read them and written its changes, before its end; for the placing of
// DESO4 and the organizer of DBACH1 (its write-back and recount). Each
// batch is refused whole, saying that none of its changes was kept, or is
// done and kept as on a table packed before it began (the placing whose
// rows the pack left where they were); alum counts exactly the records it
// holds (no count of ours written over the pack's), both programs read
// every student once, and the placing says "Proceso terminado" only for
// groups that are in the file.
TEST_F(PackMeanwhile, APackInsideOurBatchLeavesAlumCountingWhatItHoldsAndNoWorkToldDoneThatIsNot) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    // Record 150, of DBACH1, lies after every student of DESO4; record 3 before most.
    Prepara({"delete:150"});
    const std::vector<std::string> sin150 = Alumnos;
    struct TCaso {
        const char* Nombre;
        bool Colocacion;  // else the organizer of DBACH1
        const char* Borrado;
        bool TrasLeer;  // the pack once the batch has read and changed its rows
        bool Hecho;     // the batch goes in
    };
    const TCaso casos[] = {
        {"the placing, before its reads", true, "", false, false},
        {"the placing, after its reads, its rows left in place", true, "", true, true},
        {"the placing, after its reads, its rows moved", true, "delete:3", true, false},
        {"the organizer, before its reads", false, "delete:3", false, false},
        {"the organizer, after its reads", false, "delete:3", true, true},
    };
    const std::vector<AnsiString> escribeOrganizar = {"tipos",    "tipgrup", "tipos2",
                                                      "tipgrup2", "conex",   "asigcur"};
    const std::string noGuardado = std::to_string(dbeInterrupted) + " No se ha guardado ning\xFAn cambio";
    int n = 0;
    for (const char* escritor : OtherWriters)
        for (const TCaso& caso : casos) {
            SCOPED_TRACE(std::string(escritor) + ", " + caso.Nombre);
            std::vector<std::string> pasos;
            if (*caso.Borrado) pasos.push_back(caso.Borrado);
            pasos.push_back("pack");
            // What the batch writes besides alum, and then alum.
            auto suyas = [&] {
                return caso.Colocacion ? Texto(Filas(NombreBaseDatos, "tipgrup2"), {"N", "NALUM"})
                                       : Texto(Filas(NombreBaseDatos, "tipos")) +
                                             Texto(Filas(NombreBaseDatos, "tipgrup"));
            };
            auto resultado = [&] {
                return suyas() + Texto(Filas(NombreBaseDatos, "alum"), {"EXPED", "GRUPO", "DIV1"});
            };
            // The step, held from outside, with Empaqueta at its moment.
            auto haz = [&](const std::function<void()>& Empaqueta) {
                std::string dijo;
                const std::string fin = Outcome([&] {
                    if (caso.Colocacion) {
                        TTableHold fuera(NombreBaseDatos, {"tipgrup2"}, {"alum", "tipgrup"});
                        if (!caso.TrasLeer) Empaqueta();
                        dijo = MensajeColocar(ColocaAlumnosDelCurso(NombreBaseDatos, "DESO4")) + "\n";
                        if (caso.TrasLeer) Empaqueta();
                        fuera.End();
                        return;
                    }
                    TMotorTipos motor(NombreBaseDatos, "DBACH1");
                    motor.Abre();
                    motor.RecuentaTipos(PreguntaBorrarTipos);
                    TTableHold fuera(NombreBaseDatos, escribeOrganizar, {"alum"});
                    EjecutaOrganizar(
                        motor, {}, {},
                        [](ISesionOrganizar& S) {
                            S.Organiza(TModoOrganizar::Todos, {});
                            return TOpcionesOrganizar{};
                        },
                        nullptr, caso.TrasLeer ? std::function<void()>() : Empaqueta);
                    if (caso.TrasLeer) Empaqueta();
                    fuera.End();
                    EXPECT_TRUE(motor.MezclaTrabajo());
                });
                return fin == "ok" ? dijo + resultado() : fin;
            };
            // What the step leaves on a folder packed before it.
            const AnsiString control = "control" + std::to_string(++n);
            OtherWriterWritesNow(escritor, Copia(control), pasos);
            ASSERT_EQ(SeleccionaCarpeta(*Estado, control, PreguntaConversion), TApertura::Actual);
            const std::string sinOtro = haz([] {});
            Alumnos = Leidos("python3-dbf", Alum(control), {"EXPED", "NOMBRE", "TNC"});

            const AnsiString carpeta = "carpeta" + std::to_string(++n);
            const std::string dbf = Copia(carpeta);
            ASSERT_EQ(SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion), TApertura::Actual);
            const std::string antes = suyas();
            std::string empaquetado;
            const std::string hecho = haz([&] {
                OtherWriterWritesNow(escritor, dbf, pasos);
                empaquetado = BytesPorElMotor(dbf);
            });
            ASSERT_FALSE(empaquetado.empty()) << "no pack";
            if (caso.Hecho) {
                EXPECT_EQ(hecho, sinOtro);
            } else {
                EXPECT_EQ(hecho.substr(0, noGuardado.size()), noGuardado) << hecho;
                EXPECT_EQ(suyas(), antes);
                EXPECT_TRUE(BytesPorElMotor(dbf) == empaquetado) << "alum written after the pack";
            }
            CompruebaAlumnos(carpeta);
            Alumnos = sin150;
        }
}

// python3-dbf's pack reads every row before it writes any, and then writes
// them all back, those that stay in place too, as it read them: a placing
// done between its reading and its first write (the file then as it was,
// so that nothing tells the pack) goes through, and the pack writes over its
// groups. Its own fault, as any program's that takes no locks: what the
// program can keep is the table whole, every student once as the pack left
// it, and a header counting what the file holds.
TEST_F(PackMeanwhile, APackThatReadTheRowsBeforeThePlacingWritesThemBackOverItsGroups) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    Prepara();
    const std::string dbf = Copia("carpeta");
    ASSERT_EQ(SeleccionaCarpeta(*Estado, "carpeta", PreguntaConversion), TApertura::Actual);
    std::string final;
    TEscrituraAjena pack = Empaquetado("python3-dbf", dbf, final);
    const TResultadoColocar r = ColocaAlumnosDelCurso(NombreBaseDatos, "DESO4");
    EXPECT_GT(r.Colocados, 0);
    auto conGrupo = [] {
        int n = 0;
        for (const std::string& g : Columna(NombreBaseDatos, "alum", "GRUPO")) n += !g.empty();
        return n;
    };
    EXPECT_EQ(conGrupo(), r.Colocados);
    pack.Termina();
    EXPECT_EQ(conGrupo(), 0);
    EXPECT_TRUE(BytesPorElMotor(dbf) == final);
    CompruebaAlumnos("carpeta");
}

// The real programs' whole pack lands right after the opening's look read
// alum's header: the header it read counts the rows the pack removed, the
// file it measures no longer holds them; it waits, looks again, and opens
// the folder on the table as the pack left it.
TEST_F(PackMeanwhile, AWholePackRightAfterTheOpeningReadTheHeaderOpensThePackedTable) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    Prepara();
    int n = 0;
    for (const char* escritor : OtherWriters) {
        SCOPED_TRACE(escritor);
        const AnsiString carpeta = "carpeta" + std::to_string(++n);
        const std::string dbf = Copia(carpeta);
        TTrasCabecera ficheros;
        ficheros.Tabla = "alum.dbf";
        bool empaquetado = false;
        ficheros.Hook = [&] {
            empaquetado = true;
            OtherWriterWritesNow(escritor, dbf, {"pack"});
        };
        const size_t avisos = Dialogs.Asked().size();
        const int esperas = Reloj.Esperas;
        EXPECT_EQ(SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion, &ficheros), TApertura::Actual);
        EXPECT_TRUE(empaquetado);
        EXPECT_GT(Reloj.Esperas, esperas) << "the opening never waited";
        EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 197);
        CompruebaAlumnos(carpeta);
    }
}

// cp copies another students' table of ten rows over alum, in place (it
// cuts the file and writes it again from its start): the opening meets it
// with only part of its header written, or its header and two of its ten
// rows. Going on while the opening waits, the copy is taken whole: the ten
// students, nothing mended, nothing set aside. Going on a write at each
// wait, the opening says that alum is being written and does nothing to it;
// once the copy is over, the folder opens with the ten.
TEST_F(PackMeanwhile, ATableCopiedInIsTakenWholeOrToldBeingWrittenNeverMendedToItsFirstRows) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    Prepara({});
    std::vector<std::string> diezAlumnos;
    const std::string copiada = DiezAlumnos(diezAlumnos);
    struct TParada {
        const char* Nombre;
        size_t Hechas;
    };
    const TParada paradas[] = {{"part of its header written", 2},
                               {"its header and two of its ten rows written", 3}};
    int n = 0;
    for (const TParada& parada : paradas)
        for (const bool cadaEspera : {false, true}) {
            SCOPED_TRACE(std::string(parada.Nombre) +
                         (cadaEspera ? ", a write at each wait" : ", the rest during a wait"));
            const AnsiString carpeta = "carpeta" + std::to_string(++n);
            TEscrituraAjena cp = CopiaEncima(copiada, Copia(carpeta));
            cp.Hasta(parada.Hechas);
            Reloj.EnEspera = [&] {
                if (cadaEspera) cp.Sigue(1);
                else cp.Termina();
            };
            const size_t avisos = Dialogs.Asked().size();
            const int esperas = Reloj.Esperas;
            const TApertura a = SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion);
            Reloj.EnEspera = {};
            EXPECT_GT(Reloj.Esperas, esperas) << "the opening never waited";
            if (cadaEspera) {
                EXPECT_EQ(a, TApertura::Rechazada);
                EXPECT_EQ(Dialogs.Texts().back(), TextoEscribiendo("alum", "C:\\PROG\\" + carpeta));
                EXPECT_FALSE(cp.Terminada());
                cp.Termina();
                EXPECT_TRUE(BytesPorElMotor(Alum(carpeta)) == BytesPorElMotor(copiada))
                    << "the opening wrote into alum";
                EXPECT_EQ(SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion), TApertura::Actual);
            } else {
                EXPECT_EQ(a, TApertura::Actual);
                EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
            }
            EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 10);
            Alumnos = diezAlumnos;
            CompruebaAlumnos(carpeta);
        }
}

namespace {

// The machine's files, where Hook runs once when the first file of the
// table named Tabla opened through them goes: right after the opening's
// look at that table, before it acts on what the look found.
class TTrasMirada : public TFaultyFiles {
public:
    std::string Tabla;
    std::function<void()> Hook;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        auto f = TFaultyFiles::Open(Path, Writable);
        if (DbfNameOf(Path) != Tabla || FAbiertos++ > 0) return f;
        return std::make_unique<TFichero>(std::move(f), Hook);
    }

private:
    int FAbiertos = 0;
    class TFichero : public TForwardingFile {
    public:
        TFichero(std::unique_ptr<TDbfFile> Inner, std::function<void()>& Hook)
            : TForwardingFile(std::move(Inner)), FHook(Hook) {}
        ~TFichero() override {
            if (FHook) std::exchange(FHook, nullptr)();
        }

    private:
        std::function<void()>& FHook;
    };
};

}  // namespace

// Another program's write of alum lands right after the opening's look at
// it, and stays as it is while the opening waits (that program stopped
// there): its append half way (the count raised, half of its record
// written), or cp of a table of ten rows over alum caught with the header
// and two rows written; or cp caught with part of the header written at the
// look, and done right after it. The opening tells the damage first, and
// acts on the table as a look right before the act finds it: it mends the
// end keeping every whole row, the file as it was kept aside, and stops
// saying so; or it opens the table cp left whole. Never is alum set aside
// and made anew, empty.
TEST_F(PackMeanwhile, AWriteLandingRightAfterTheOpeningsLookIsLookedAtAgainNeverEmptied) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    Prepara({});
    const std::vector<std::string> doscientos = Alumnos;
    std::vector<std::string> diezAlumnos;
    const std::string copiada = DiezAlumnos(diezAlumnos);
    struct TCaso {
        const char* Nombre;
        size_t AntesDeMirar;  // the writes of cp made before the look
        bool Cp;              // else the append half way
        const char* Aviso;    // what stopped the opening, "" for none
        std::vector<std::string> Quedan;
        // Told that the file could not be read, with nothing done on it.
        bool Ilegible = false;
    };
    const TCaso casos[] = {
        {"an append half way", 0, false,
         "La tabla alum ten\xED"
         "a da\xF1"
         "ado el final de su fichero: se han conservado sus 200 filas enteras y el fichero anterior se ha "
         "guardado como alum.dbf.bak.",
         doscientos},
        {"cp caught with the header and two rows",
         0,
         true,
         "se han conservado sus 2 filas enteras y el fichero anterior se ha guardado como alum.dbf.bak.",
         {diezAlumnos[0], diezAlumnos[1]}},
        {"cp caught with part of the header at the look, done right after it", 2, true, "", diezAlumnos,
         true},
    };
    int n = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const AnsiString carpeta = "carpeta" + std::to_string(++n);
        const std::string dbf = Copia(carpeta);
        TEscrituraAjena cp = CopiaEncima(copiada, dbf);
        cp.Hasta(caso.AntesDeMirar);
        std::string escrito;  // alum as the other program's write left it
        TTrasMirada ficheros;
        ficheros.Tabla = "alum.dbf";
        ficheros.Hook = [&] {
            if (caso.Cp) {
                cp.Hasta(caso.AntesDeMirar == 0 ? 3 : cp.Escrituras.size());
            } else {
                const TMedidas m = Mide(BytesPorElMotor(dbf));
                const uint32_t cuenta = m.Cuenta + 1;
                const std::string bytes(reinterpret_cast<const char*>(&cuenta), 4);
                Fichero(dbf)->Write(4, bytes.data(), 4);
                const std::string mitad = " " + std::string(m.Registro / 2, 'x');
                Fichero(dbf)->Write(m.Cabecera + m.Cuenta * m.Registro, mitad.data(), mitad.size());
            }
            escrito = BytesPorElMotor(dbf);
        };
        const size_t avisos = Dialogs.Asked().size();
        const TApertura a = SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion, &ficheros);
        ASSERT_FALSE(escrito.empty()) << "the write never landed";
        if (*caso.Aviso) {
            EXPECT_EQ(a, TApertura::Rechazada);
            ASSERT_GT(Dialogs.Asked().size(), avisos);
            EXPECT_NE(Dialogs.Texts().back().find(caso.Aviso), std::string::npos) << Dialogs.Texts().back();
            EXPECT_TRUE(ReadBytes(dbf + ".bak") == escrito) << "the file as the write left it, kept aside";
            EXPECT_EQ(SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion), TApertura::Actual);
        } else {
            EXPECT_EQ(a, TApertura::Actual);
            EXPECT_EQ(Dialogs.Asked().size(), avisos + caso.Ilegible) << Dialogs.Texts().back();
            if (caso.Ilegible) {
                EXPECT_EQ(Dialogs.Texts().back().rfind(
                              "El fichero de la tabla alum no se puede leer: puede que", 0),
                          0u)
                    << Dialogs.Texts().back();
            }
            EXPECT_FALSE(fs::exists(dbf + ".bak"));
        }
        for (const char* lector : OtherWriters)
            EXPECT_EQ(Leidos(lector, dbf, {"EXPED", "NOMBRE", "TNC"}), caso.Quedan) << lector;
        const TDbfTableEnd fin = TDbfTable::MeasureEnd(dbf);
        EXPECT_FALSE(fin.Damaged()) << fin.Counted << " counted, " << fin.Held << " held";
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), int(caso.Quedan.size()));
    }
}

namespace {

// The message boxes as Dialogs answers them, where EnCaja runs once when a
// box whose text holds Texto is shown, before it is answered: the user
// reads it, and meanwhile another program's write goes on.
class TCajaConPausa : public TDialogAnswerer {
public:
    std::string Texto;
    std::function<void()> EnCaja;
    TCajaConPausa() : FAnterior(SetDialogAnswerer(this)) {}
    ~TCajaConPausa() override { SetDialogAnswerer(FAnterior); }
    TDialogAnswer Answer(const TDialogRequest& Request) override {
        if (EnCaja && Request.Text.find(Texto) != std::string::npos) std::exchange(EnCaja, nullptr)();
        return FAnterior->Answer(Request);
    }

private:
    TDialogAnswerer* FAnterior;
};

}  // namespace

// cp copies another students' table of ten rows over alum, in place, and
// stalls once it has written the header and two rows, for longer than the
// opening's waits (a slow share or stick stalls for seconds): alum looks
// cut short. The opening says so in a box before it does anything, and
// looks at alum again, under its claim, once the box is closed. Where the
// copy went on to its end meanwhile, the folder opens with the ten, nothing
// mended, nothing set aside. Where the copy is still stalled, alum is
// mended, its two whole rows written into a new file, and the opening
// stops saying so; when the copy then goes on, through the file it holds
// open, its rows land in that file, which went aside whole (alum.dbf.bak),
// never past the mended table's count: alum stays whole with its two
// students, the next opening takes it without a word, and the ten are kept
// aside, as python3-dbf reads them.
TEST_F(PackMeanwhile, ATableACopyIsStillWritingIsToldFirstAndNeverMendedInPlace) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    Prepara({});
    std::vector<std::string> diezAlumnos;
    const std::string copiada = DiezAlumnos(diezAlumnos);
    const std::vector<std::string> dosAlumnos = {diezAlumnos[0], diezAlumnos[1]};
    int n = 0;
    for (const bool sigueEnLaCaja : {true, false}) {
        SCOPED_TRACE(sigueEnLaCaja ? "the copy goes on while the box is open" : "the copy still stalled");
        const AnsiString carpeta = "parada" + std::to_string(++n);
        const std::string dbf = Copia(carpeta);
        TEscrituraAjena cp = CopiaEncima(copiada, dbf);
        cp.Hasta(3);
        TCajaConPausa caja;
        caja.Texto = "puede que otro programa";
        caja.EnCaja = [&] {
            if (sigueEnLaCaja) cp.Termina();
        };
        const size_t avisos = Dialogs.Asked().size();

        const TApertura a = SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion);

        ASSERT_FALSE(caja.EnCaja) << "no box before the opening acted";
        ASSERT_GT(Dialogs.Asked().size(), avisos);
        EXPECT_EQ(
            Dialogs.Texts()[avisos],
            "El final del fichero de la tabla alum no es el que dice su cabecera: puede que otro programa "
            "lo est\xE9 copiando o escribiendo todav\xED"
            "a. Si es as\xED, espere a que termine antes de pulsar Aceptar. Despu\xE9s se volver\xE1 a "
            "mirar la tabla y, si sigue igual, se arreglar\xE1, guardando aparte su fichero tal como "
            "est\xE9.");
        if (sigueEnLaCaja) {
            EXPECT_EQ(a, TApertura::Actual);
            EXPECT_EQ(Dialogs.Asked().size(), avisos + 1) << Dialogs.Texts().back();
            EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 10);
            Alumnos = diezAlumnos;
            CompruebaAlumnos(carpeta);
            continue;
        }
        EXPECT_EQ(a, TApertura::Rechazada);
        EXPECT_NE(Dialogs.Texts().back().find("se han conservado sus 2 filas enteras y el fichero anterior "
                                              "se ha guardado como alum.dbf.bak."),
                  std::string::npos)
            << Dialogs.Texts().back();
        cp.Termina();
        const TDbfTableEnd fin = TDbfTable::MeasureEnd(dbf);
        EXPECT_FALSE(fin.Damaged()) << fin.Counted << " counted, " << fin.Held << " held";
        EXPECT_EQ(fin.Counted, 2u);
        EXPECT_EQ(Leidos("python3-dbf", dbf, {"EXPED", "NOMBRE", "TNC"}), dosAlumnos);
        const std::string aparte = (Maquina(AnsiString(Programa) + carpeta) / "copia.dbf").string();
        fs::copy_file(dbf + ".bak", aparte);
        EXPECT_EQ(Leidos("python3-dbf", aparte, {"EXPED", "NOMBRE", "TNC"}), diezAlumnos);
        fs::remove(aparte);
        const size_t antes = Dialogs.Asked().size();
        EXPECT_EQ(SeleccionaCarpeta(*Estado, carpeta, PreguntaConversion), TApertura::Actual);
        EXPECT_EQ(Dialogs.Asked().size(), antes) << Dialogs.Texts().back();
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 2);
    }
}
