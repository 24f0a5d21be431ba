#include "shell/TableSwap.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/db/DbfFile.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "shell/SchoolTables.h"

namespace {

const char* const CarpetaAnteriores = "~anteriores";
const char* const MarcaCompleta = "~completa";
const char* const MarcaAnulada = "~anulada";
const char* const FicheroReserva = "~importando.enuso";

// The machine folders of one swap, and the file whose lock holds the folder.
struct TLugares {
    std::string Datos, Nuevas, Anteriores, Reserva;
    std::string En(const std::string& Carpeta, const std::string& Nombre) const {
        return Carpeta + "/" + Nombre;
    }
};

TLugares Lugares(const AnsiString& Carpeta) {
    std::string datos = MapPath(ExcludeTrailingBackslash(Carpeta));
    if (datos.empty()) throw EDatabaseError("No se encuentra la carpeta " + ShownPath(Carpeta) + ".");
    return {datos, datos + "/" + CarpetaNuevas, datos + "/" + CarpetaAnteriores,
            datos + "/" + FicheroReserva};
}

// The folders this program holds, each with its lock and how many holders
// share it: a second lock of this program on the file would be refused as
// another program's is.
struct TReservaTomada {
    int Veces = 0;
    std::unique_ptr<TDbfFile> Fichero;
};
std::map<std::string, TReservaTomada>& Reservas() {
    static std::map<std::string, TReservaTomada> reservas;
    return reservas;
}

bool EsCarpeta(const std::string& Ruta) {
    std::error_code ec;
    return std::filesystem::is_directory(Ruta, ec);
}

std::vector<std::string> FicherosDeTablasEnOrden(TDbfFileSystem& Fs, const std::string& Carpeta) {
    std::vector<std::string> v;
    for (const std::string& n : Fs.List(Carpeta))
        if (EsFicheroDeTablaEscolar(n)) v.push_back(n);
    std::sort(v.begin(), v.end());
    return v;
}

void EscribeMarca(TDbfFileSystem& Fs, const TLugares& L, const std::vector<std::string>& Nuevos) {
    std::string texto;
    for (const auto& n : Nuevos) texto += n + "\n";
    // Written whole beside it and renamed: a mark is there complete or not
    // at all. Each takes its name only where no file has it: a mark this
    // import did not write is never taken for its own.
    const AnsiString ocupada =
        "No se puede escribir la marca de la importaci\xF3n: ya hay otro fichero con su nombre";
    const std::string aparte = L.En(L.Nuevas, std::string(MarcaCompleta) + ".new");
    std::unique_ptr<TDbfFile> f = DbfCreateNew(Fs, aparte);
    if (!f) throw EDatabaseError(ocupada);
    f->Write(0, texto.data(), texto.size());
    f.reset();
    if (!DbfRenameNew(Fs, aparte, L.En(L.Nuevas, MarcaCompleta))) throw EDatabaseError(ocupada);
}

std::vector<std::string> LeeMarca(TDbfFileSystem& Fs, const std::string& Ruta) {
    auto f = Fs.Open(Ruta, false);
    std::string texto(static_cast<size_t>(std::min<uint64_t>(f->Size(), 1 << 16)), '\0');
    texto.resize(f->Read(0, texto.data(), texto.size()));
    std::vector<std::string> nombres;
    size_t i = 0;
    while (i < texto.size()) {
        size_t fin = texto.find('\n', i);
        if (fin == std::string::npos) fin = texto.size();
        std::string n = texto.substr(i, fin - i);
        i = fin + 1;
        if (n.empty()) continue;
        // Only table files ever go in: anything else means the mark is not ours.
        if (!EsFicheroDeTablaEscolar(n))
            throw EDatabaseError("La marca " + ShownMachinePath(Ruta) +
                                 " est\xE1 da\xF1"
                                 "ada.");
        nombres.push_back(n);
    }
    return nombres;
}

void CreaCarpeta(const std::string& Ruta) {
    std::error_code ec;
    std::filesystem::create_directory(Ruta, ec);
    if (!EsCarpeta(Ruta))
        throw EDatabaseError("No se puede crear la carpeta " + ShownMachinePath(Ruta) + ".");
}

void QuitaCarpeta(const std::string& Ruta) {
    std::error_code ec;
    std::filesystem::remove(Ruta, ec);
}

// A name the swap needs in the data folder that a file it did not put
// there holds: the message names that file.
ZELMOR_EXCEPTION(ESitioOcupado, EDatabaseError);

// Old tables that cannot return to their names while files of other
// programs hold them: the message names each, and what the user does.
ZELMOR_EXCEPTION(ESinVolver, EDatabaseError);

// The table a file of the swap belongs to ("alum" for "ALUM.MDX").
AnsiString TablaDe(const std::string& Nombre) {
    return LowerCase(FromUtf8(Nombre.substr(0, Nombre.find('.'))));
}

bool EsDeDatos(const std::string& Nombre) { return LowerCase(Nombre).ends_with(".dbf"); }

// The file of Carpeta that holds the name Nombre, in any letter case, as
// the folder has it (Nombre itself when it has gone since).
std::string Ocupante(TDbfFileSystem& Fs, const std::string& Carpeta, const std::string& Nombre) {
    const std::string f = DbfFindFile(Fs, Carpeta, Nombre);
    return f.empty() ? Carpeta + "/" + Nombre : f;
}

// Moves a file of the swap's own between its places, only where no file
// of the name To is, in any letter case; raises, naming both, where one is.
void Mueve(TDbfFileSystem& Fs, const std::string& From, const std::string& To) {
    if (!DbfRenameNew(Fs, From, To))
        throw EDatabaseError("No se puede cambiar el nombre del fichero " + DbfShownPath(From) +
                             ": ya hay otro " + DbfShownPath(To) + ".");
}

// Forward: the old files go aside, then the new ones come in. Starts from
// whatever point an earlier attempt reached: once a new file has come in,
// every old one is already aside. A file takes its name only where no file
// of that name is, in any letter case: a file another program put where a
// new one goes (or one of a name that went aside already, which is not the
// folder's) is left as it is, and the swap stops there (ESitioOcupado).
// Answers the number of files moved.
int Avanza(TDbfFileSystem& Fs, const TLugares& L, const std::vector<std::string>& Nuevos) {
    int movidos = 0;
    CreaCarpeta(L.Anteriores);
    bool entrando = std::any_of(Nuevos.begin(), Nuevos.end(),
                                [&](const std::string& n) { return !Fs.Exists(L.En(L.Nuevas, n)); });
    auto ocupado = [&](const std::string& Nombre) {
        return ESitioOcupado("otro programa ha puesto el fichero " +
                             DbfShownPath(Ocupante(Fs, L.Datos, Nombre)) + " en el sitio de la tabla nueva " +
                             TablaDe(Nombre));
    };
    if (!entrando) {
        for (const std::string& n : FicherosDeTablasEnOrden(Fs, L.Datos)) {
            if (!DbfRenameNew(Fs, L.En(L.Datos, n), L.En(L.Anteriores, n))) throw ocupado(n);
            ++movidos;
        }
    }
    for (const std::string& n : Nuevos) {
        if (!Fs.Exists(L.En(L.Nuevas, n))) continue;
        if (!DbfRenameNew(Fs, L.En(L.Nuevas, n), L.En(L.Datos, n))) throw ocupado(n);
        ++movidos;
    }
    return movidos;
}

// What the user reads of old tables that cannot return while the files
// named hold their names.
AnsiString TextoSinVolver(const std::vector<AnsiString>& Tablas, const std::vector<AnsiString>& Ficheros) {
    const AnsiString cuando = " la pr\xF3xima vez que se abra la carpeta";
    if (Tablas.size() == 1)
        return "la tabla anterior " + Tablas[0] + " no puede volver mientras el fichero " + Ficheros[0] +
               " ocupe su sitio: qu\xEDtelo de la carpeta o c\xE1mbiele el nombre, y volver\xE1" + cuando;
    return "las tablas anteriores " + ListaConY(Tablas) + " no pueden volver mientras los ficheros " +
           ListaConY(Ficheros) +
           " ocupen su sitio: qu\xEDtelos de la carpeta o c\xE1mbieles el nombre, y volver\xE1n" + cuando;
}

// Backward: the new files that came in go back, then the old ones return,
// a table at a time, its data file first. A file takes its name only where
// no file of that name is, in any letter case: an old table one of whose
// names another program's file took while it was aside stays aside whole
// (its files that came back go aside again, so that none is beside that
// file), and once every other table has returned the move stops, naming
// it (ESinVolver); a later call brings it back once that file has gone.
int Retrocede(TDbfFileSystem& Fs, const TLugares& L, const std::vector<std::string>& Nuevos) {
    int movidos = 0;
    for (const std::string& n : Nuevos) {
        // A new file missing from its folder came in: the one of its name here is it.
        if (Fs.Exists(L.En(L.Nuevas, n)) || !Fs.Exists(L.En(L.Datos, n))) continue;
        Mueve(Fs, L.En(L.Datos, n), L.En(L.Nuevas, n));
        ++movidos;
    }
    if (!EsCarpeta(L.Anteriores)) return movidos;
    std::map<AnsiString, std::vector<std::string>> tablas;
    for (const std::string& n : Fs.List(L.Anteriores)) tablas[TablaDe(n)].push_back(n);
    std::vector<AnsiString> fuera, ocupantes;
    for (auto& [tabla, ficheros] : tablas) {
        std::sort(ficheros.begin(), ficheros.end(), [](const std::string& A, const std::string& B) {
            return std::pair(!EsDeDatos(A), A) < std::pair(!EsDeDatos(B), B);
        });
        std::vector<std::string> vueltos;
        for (const std::string& f : ficheros) {
            if (DbfRenameNew(Fs, L.En(L.Anteriores, f), L.En(L.Datos, f))) {
                vueltos.push_back(f);
                continue;
            }
            fuera.push_back(tabla);
            ocupantes.push_back(DbfShownPath(Ocupante(Fs, L.Datos, f)));
            for (const std::string& v : vueltos) Mueve(Fs, L.En(L.Datos, v), L.En(L.Anteriores, v));
            vueltos.clear();
            break;
        }
        movidos += int(vueltos.size());
    }
    if (!fuera.empty()) throw ESinVolver(TextoSinVolver(fuera, ocupantes));
    return movidos;
}

void BorraFicheros(TDbfFileSystem& Fs, const std::string& Carpeta, const std::set<std::string>& Salvo = {}) {
    for (const std::string& n : Fs.List(Carpeta))
        if (!Salvo.count(n)) Fs.Remove(Carpeta + "/" + n);
}

// After a forward swap: the old tables go first, the mark last, so that a
// stop in between finds the mark and goes on (only removing what is left).
void LimpiaTrasAvanzar(TDbfFileSystem& Fs, const TLugares& L) {
    if (EsCarpeta(L.Anteriores)) BorraFicheros(Fs, L.Anteriores);
    QuitaCarpeta(L.Anteriores);
    BorraFicheros(Fs, L.Nuevas, {MarcaCompleta});
    Fs.Remove(L.En(L.Nuevas, MarcaCompleta));
    QuitaCarpeta(L.Nuevas);
}

// A new set that is not the folder's goes; so does the folder of the old
// files, empty by then (every old file is in its place).
void BorraNuevas(TDbfFileSystem& Fs, const TLugares& L) {
    QuitaCarpeta(L.Anteriores);
    BorraFicheros(Fs, L.Nuevas);
    QuitaCarpeta(L.Nuevas);
}

// After a backward swap: the mark first, so that the new files left behind
// are taken for an unfinished set and never put in place.
void LimpiaTrasRetroceder(TDbfFileSystem& Fs, const TLugares& L) {
    Fs.Remove(L.En(L.Nuevas, MarcaAnulada));
    Fs.Remove(L.En(L.Nuevas, MarcaCompleta));
    BorraNuevas(Fs, L);
}

// ResuelveCambioPendiente once the folder is held.
TCambioPendiente Resuelve(TDbfFileSystem& Fs, const TLugares& L) {
    if (!EsCarpeta(L.Nuevas)) return TCambioPendiente::Ninguno;
    const bool completa = Fs.Exists(L.En(L.Nuevas, MarcaCompleta));
    const bool anulada = Fs.Exists(L.En(L.Nuevas, MarcaAnulada));
    if (!completa && !anulada) {
        BorraNuevas(Fs, L);
        return TCambioPendiente::Ninguno;
    }
    // A failed swap is undone, whatever was reached: the user was told the
    // import failed. A complete new set is finished: the import had done its
    // whole work, and only the moves of its files were cut short.
    if (anulada) {
        // Old files aside mean the user's folder was really half-changed.
        const bool apartadas = EsCarpeta(L.Anteriores) && !Fs.List(L.Anteriores).empty();
        std::vector<std::string> nuevos = LeeMarca(Fs, L.En(L.Nuevas, MarcaAnulada));
        int movidos = 0;
        try {
            movidos = Retrocede(Fs, L, nuevos);
        } catch (const ESinVolver& E) {
            throw EDatabaseError("Hab\xED"
                                 "a quedado a medias una importaci\xF3n que fall\xF3, y " +
                                 E.Message() + ".");
        }
        LimpiaTrasRetroceder(Fs, L);
        return apartadas || movidos ? TCambioPendiente::Deshecho : TCambioPendiente::Ninguno;
    }
    std::vector<std::string> nuevos = LeeMarca(Fs, L.En(L.Nuevas, MarcaCompleta));
    // With every new table in place, only the removal of what the swap set
    // aside was left: the import told the user it had ended, or a stop came
    // after its last move, and there is nothing to tell.
    int movidos = 0;
    try {
        movidos = Avanza(Fs, L, nuevos);
    } catch (const ESitioOcupado& E) {
        throw EDatabaseError("Se hab\xED"
                             "a interrumpido una importaci\xF3n cuando ya estaba completa, y " +
                             E.Message() +
                             ": qu\xEDtelo de la carpeta o c\xE1mbiele el nombre, y las tablas importadas se "
                             "terminar\xE1n de colocar la pr\xF3xima vez que se abra la carpeta.");
    }
    try {
        LimpiaTrasAvanzar(Fs, L);
    } catch (const std::exception&) {
        // The folder is whole all the same; the next opening tries again.
    }
    return movidos ? TCambioPendiente::Terminado : TCambioPendiente::Ninguno;
}

// A failure of the swap as the user reads it. The marks are the import's
// own: a failure on one is told by its cause alone ("no queda espacio en el
// disco"). The import's sub-folders are never named: an old table set aside
// is named where it belongs, in the folder the user gave; a new one by its
// name alone, as one of the new tables, unless the folder was made for the
// import (it holds nothing of the user's): there, where it was going.
AnsiString SinFicherosPropios(const std::exception& E, const TLugares& L, bool CarpetaNueva) {
    AnsiString texto = E.what();
    for (const char* marca : {MarcaCompleta, MarcaAnulada}) {
        // As the engine names it: the side file it is written through ("~completa.new") too.
        const AnsiString mostrada = DbfShownPath(L.En(L.Nuevas, marca)) + ": ";
        const size_t p = texto.find(mostrada);
        if (p != AnsiString::npos) return texto.substr(p + mostrada.size());
    }
    // The folder's part of a file's name as the engine shows it: "x" stands for the file.
    auto carpeta = [&](const std::string& Carpeta) {
        const AnsiString x = DbfShownPath(L.En(Carpeta, "x"));
        return x.substr(0, x.size() - 1);
    };
    texto =
        StringReplace(texto, carpeta(L.Nuevas), CarpetaNueva ? carpeta(L.Datos) : AnsiString(), rfReplaceAll);
    return StringReplace(texto, carpeta(L.Anteriores), carpeta(L.Datos), rfReplaceAll);
}

// Two files of one table in the data folder whose names differ only in
// letter case (another program made one beside the other, where the file
// system tells them apart) could not both return from aside, each holding
// the other's name: the swap is refused before anything moves.
void SinNombresGemelos(TDbfFileSystem& Fs, const TLugares& L) {
    const std::vector<std::string> v = FicherosDeTablasEnOrden(Fs, L.Datos);
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j)
            if (SameText(v[i], v[j]))
                throw EDatabaseError("los ficheros " + DbfShownPath(L.En(L.Datos, v[i])) + " y " +
                                     DbfShownPath(L.En(L.Datos, v[j])) +
                                     " son de una misma tabla y solo se distinguen en may\xFAsculas y "
                                     "min\xFAsculas: quite uno de los dos de la carpeta");
}

bool EsDeImportacion(const std::string& Nombre) {
    return Nombre == CarpetaNuevas || Nombre == CarpetaAnteriores || Nombre == FicheroReserva;
}

}  // namespace

TReservaImportacion::TReservaImportacion(const AnsiString& Carpeta, TDbfFileSystem& Fs)
    : FRuta(Lugares(Carpeta).Reserva), FFs(Fs) {
    auto it = Reservas().find(FRuta);
    if (it != Reservas().end()) {
        ++it->second.Veces;
        return;
    }
    for (int intento = 0;; ++intento) {
        // Made where none is, else the one there opened: another holder's
        // file is never made anew over it.
        std::unique_ptr<TDbfFile> f = DbfCreateNew(Fs, FRuta);
        try {
            if (!f) f = Fs.Open(FRuta, true);
        } catch (const EDBEngineError& E) {
            // Gone since: its holder let go, and the next attempt makes it.
            if (E.ErrorCode() != dbeNotFound) throw;
        }
        if (f && !f->Lock(0, dbfLockExclusive))
            throw EDatabaseError("Otro programa est\xE1 importando datos en la carpeta " +
                                 ShownPath(ExcludeTrailingBackslash(Carpeta)) + ": espere a que termine.");
        // A holder that has just let go removed the file first: the lock of
        // a file no longer in the folder holds nothing, and its next holder
        // makes the file anew.
        if (f && !f->Replaced()) {
            Reservas()[FRuta] = {1, std::move(f)};
            return;
        }
        if (intento == 3)
            throw EDatabaseError("No se puede reservar la carpeta " +
                                 ShownPath(ExcludeTrailingBackslash(Carpeta)) +
                                 " para importar: otros programas la est\xE1n usando.");
    }
}

TReservaImportacion::~TReservaImportacion() {
    auto it = Reservas().find(FRuta);
    if (it == Reservas().end() || --it->second.Veces > 0) return;
    try {
        // Before the lock goes: whoever takes it next on this file finds it gone.
        FFs.Remove(FRuta);
    } catch (const std::exception&) {
        // A lock file left behind holds nothing once its process lets go.
    }
    Reservas().erase(it);
}

bool CarpetaConTablas(const AnsiString& Carpeta, TDbfFileSystem& Fs) {
    return !FicherosDeTablasEnOrden(Fs, Lugares(Carpeta).Datos).empty();
}

AnsiString MensajeTablasNuevas(const AnsiString& Que, const AnsiString& Carpeta, const AnsiString& Causa,
                               bool CarpetaNueva, bool Anteriores, bool Repuestas,
                               const AnsiString& SinVolver) {
    const AnsiString causa = Causa.ends_with('.') ? Causa.substr(0, Causa.size() - 1) : Causa;
    const AnsiString texto = "No se han podido " + Que + " las tablas nuevas en " +
                             ShownPath(ExcludeTrailingBackslash(Carpeta)) + " (" + causa + ").";
    if (CarpetaNueva) return texto;
    if (!SinVolver.empty())
        return texto + " Las dem\xE1s tablas anteriores han vuelto a su sitio, pero " + SinVolver + ".";
    if (!Repuestas) return texto + " La carpeta se pondr\xE1 en orden la pr\xF3xima vez que se abra.";
    return texto + (Anteriores ? " La carpeta conserva sus tablas anteriores."
                               : " La carpeta queda como estaba, sin tablas.");
}

AnsiString ColocaTablasNuevas(const AnsiString& Carpeta, TDbfFileSystem& Fs, bool CarpetaNueva) {
    const TLugares L = Lugares(Carpeta);
    std::vector<std::string> nuevos = FicherosDeTablasEnOrden(Fs, L.Nuevas);
    for (const auto& t : TablasEscolares())
        if (std::find(nuevos.begin(), nuevos.end(), std::string(t.Nombre) + ".dbf") == nuevos.end())
            throw EDatabaseError("Falta la tabla nueva " + AnsiString(t.Nombre) + ".");
    const bool anteriores = !FicherosDeTablasEnOrden(Fs, L.Datos).empty();
    auto fallo = [&](const std::exception& E, bool Repuestas, const AnsiString& SinVolver = {}) {
        return EDatabaseError(MensajeTablasNuevas("colocar", Carpeta, SinFicherosPropios(E, L, CarpetaNueva),
                                                  CarpetaNueva, anteriores, Repuestas, SinVolver));
    };
    try {
        SinNombresGemelos(Fs, L);
        EscribeMarca(Fs, L, nuevos);
    } catch (const std::exception& E) {
        // A set whose mark may not be its own (another file had the name,
        // or a rename failed half way) goes, so that no mark found here
        // later puts it in place of the tables the user is told are kept.
        try {
            for (const std::string& n : nuevos) Fs.Remove(L.En(L.Nuevas, n));
        } catch (const std::exception&) {
        }
        throw fallo(E, true);
    }
    try {
        Avanza(Fs, L, nuevos);
    } catch (const std::exception& E) {
        bool repuestas = false;
        AnsiString sinVolver;
        try {
            // Going back is still right when the mark cannot say so (the
            // rename fails, or another file has the name): cleaning up
            // removes the mark first.
            try {
                DbfRenameNew(Fs, L.En(L.Nuevas, MarcaCompleta), L.En(L.Nuevas, MarcaAnulada));
            } catch (const std::exception&) {
            }
            Retrocede(Fs, L, nuevos);
            LimpiaTrasRetroceder(Fs, L);
            repuestas = true;
        } catch (const ESinVolver& S) {
            // The mark stays: the next settling brings them back.
            sinVolver = S.Message();
        } catch (const std::exception&) {
        }
        throw fallo(E, repuestas, sinVolver);
    }
    try {
        LimpiaTrasAvanzar(Fs, L);
    } catch (const std::exception& E) {
        // The new tables are in place; what is left aside goes at the next opening.
        return E.what();
    }
    return {};
}

TCambioPendiente ResuelveCambioPendiente(const AnsiString& Carpeta, TDbfFileSystem& Fs) {
    const TLugares L = Lugares(Carpeta);
    if (!EsCarpeta(L.Nuevas) && !Fs.Exists(L.Reserva)) return TCambioPendiente::Ninguno;
    TCambioPendiente cambio;
    {
        TReservaImportacion reserva(Carpeta, Fs);
        cambio = Resuelve(Fs, L);
    }
    // Empty now, it held nothing but an import into a new folder, killed
    // before its tables were in place: no data folder, and none to list.
    std::error_code ec;
    if (std::filesystem::is_empty(L.Datos, ec) && std::filesystem::remove(L.Datos, ec))
        return TCambioPendiente::Quitada;
    return cambio;
}

bool SoloImportacion(const AnsiString& Carpeta) {
    std::error_code ec;
    bool importacion = false;
    for (std::filesystem::directory_iterator it(MapPath(ExcludeTrailingBackslash(Carpeta)), ec), fin;
         !ec && it != fin; it.increment(ec)) {
        if (!EsDeImportacion(it->path().filename().string())) return false;
        importacion = true;
    }
    return importacion;
}

void DescartaNuevasIncompletas(const AnsiString& Carpeta, TDbfFileSystem& Fs) {
    const TLugares L = Lugares(Carpeta);
    if (!EsCarpeta(L.Nuevas)) return;
    if (Fs.Exists(L.En(L.Nuevas, MarcaCompleta)) || Fs.Exists(L.En(L.Nuevas, MarcaAnulada))) return;
    BorraNuevas(Fs, L);
}
