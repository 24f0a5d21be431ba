#include "shell/DataFolders.h"

#include <optional>
#include <set>

#include "platform/db/DbfFile.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/Conversion.h"
#include "shell/SchoolTables.h"
#include "shell/TableSwap.h"

namespace {

TDbfFileSystem& Ficheros(TDbfFileSystem* Fs) { return Fs ? *Fs : TDbfFileSystem::Native(); }

// What an opening writes of its own: the files of the twelve tables and the
// side files the engine writes them through.
std::set<std::string> FicherosDeTablasYApartes(TDbfFileSystem& Fs, const std::string& Carpeta) {
    std::set<std::string> nombres;
    for (const std::string& n : Fs.List(Carpeta)) {
        std::string_view tabla = n;
        if (LowerCase(tabla).ends_with(".new")) {
            tabla.remove_suffix(4);
            // "prof.mdx.<process>_<random>.new", as the engine names them now.
            const size_t punto = tabla.find_last_of('.');
            if (punto != std::string_view::npos && !EsFicheroDeTablaEscolar(tabla) &&
                tabla.find('_', punto) != std::string_view::npos)
                tabla = tabla.substr(0, punto);
        }
        if (EsFicheroDeTablaEscolar(tabla)) nombres.insert(n);
    }
    return nombres;
}

// A refused opening takes away the files it made: tables it created where
// none were, and side files a failed create left behind.
void QuitaLoEscrito(TDbfFileSystem& Fs, const std::string& Carpeta, const std::set<std::string>& Antes) {
    for (const std::string& n : FicherosDeTablasYApartes(Fs, Carpeta)) {
        if (Antes.count(n)) continue;
        try {
            Fs.Remove(Carpeta + "/" + n);
        } catch (const EDatabaseError&) {
        }
    }
}

// An import a crash left in the folder is put in order before the folder
// is listed: a folder that held nothing but it is gone then. One that
// another program is importing into, or that cannot be put in order now,
// is listed only when it holds more than the import.
bool Listable(const AnsiString& Carpeta, TDbfFileSystem& Fs) {
    try {
        return ResuelveCambioPendiente(Carpeta, Fs) != TCambioPendiente::Quitada;
    } catch (const Exception&) {
        return !SoloImportacion(Carpeta);
    }
}

// The layout a folder is in, told by the fields of its cursos.
enum class TDiseno { Actual, M2, Desconocido };

TDiseno DisenoDeCursos(const std::vector<TDbfFieldDef>& Campos) {
    // Fields of its own that another program added besides every field of
    // the layout do not make it another layout.
    if (CampoQueFalta(Campos, TablaEscolar("cursos")).empty()) return TDiseno::Actual;
    std::vector<AnsiString> nombres;
    for (const auto& c : Campos) nombres.push_back(c.Name);
    return CursosDeM2(nombres) ? TDiseno::M2 : TDiseno::Desconocido;
}

// Why a folder's layout is not known, for the user: the table that tells
// the layout (cursos) is missing, cannot be read, or has neither layout's
// fields.
AnsiString FormatoDesconocido(const AnsiString& Carpeta, bool Falta, const std::vector<TDbfFieldDef>& Campos,
                              const AnsiString& Ilegible) {
    const AnsiString desconocido = "Formato de datos desconocido";
    const AnsiString carpeta = ShownPath(Carpeta);
    if (Falta) return desconocido + ": en la carpeta " + carpeta + " falta la tabla cursos (cursos.dbf).";
    if (!Ilegible.empty()) return desconocido + ". La tabla cursos no se puede leer: " + Ilegible;
    return desconocido + ": la tabla cursos de la carpeta " + carpeta + " tiene " +
           IntToStr(int(Campos.size())) + " campos y no es del formato actual (le falta el campo " +
           CampoQueFalta(Campos, TablaEscolar("cursos")) + ") ni del de la versi\xF3n M2 (sus " +
           IntToStr(CamposCursosM2) + " campos N, ABREV, TURNO, NIVEL, CURSO y TNC).";
}

}  // namespace

std::vector<AnsiString> ListaCarpetasDatos(const AnsiString& Carpeta, TDbfFileSystem* Fs) {
    std::vector<AnsiString> carpetas;
    TSearchRec f;
    const AnsiString padre = IncludeTrailingBackslash(Carpeta);
    if (FindFirst(padre + "*.*", faDirectory, f) != 0) return carpetas;
    do {
        if (f.Attr == faDirectory && f.Name != "." && f.Name != ".." &&
            Ficheros(Fs).IsWritable(MapPath(padre + f.Name)) && Listable(padre + f.Name, Ficheros(Fs)))
            carpetas.push_back(f.Name);
    } while (FindNext(f) == 0);
    FindClose(f);
    return carpetas;
}

bool PreguntaConversion() { return Pregunta("Datos versi\xF3n M2 \xBFTransformar?"); }

namespace {

// Why the folder's opening stopped, after what its tables' openings could
// not make whole of a process another program left half written.
AnsiString ConAMedias(const AnsiString& Texto) {
    const AnsiString medias = ProcesosAMedias(NombreBaseDatos);
    return medias.empty() ? Texto : medias + "\n\n" + Texto;
}

}  // namespace

TApertura SeleccionaCarpeta(TAppState& Estado, const AnsiString& Nombre,
                            const std::function<bool()>& ConfirmaConversion, TDbfFileSystem* Fs) {
    if (Nombre.empty()) return TApertura::SinCambio;
    TDbfFileSystem& fs = Ficheros(Fs);
    const AnsiString carpeta = Estado.CarpetaPrograma + Nombre;
    const AnsiString mostrada = ShownPath(carpeta);
    // The database is about to leave the folder that was open: until this
    // one is accepted, none is, and no caption names one.
    Estado.CarpetaDatos.clear();
    Estado.RutaDatos.clear();
    const std::string maquina = MapPath(carpeta);
    // Known once the folder is whole; a failure before then touches no file.
    std::optional<std::set<std::string>> antes;
    std::vector<TDbfFieldDef> campos;
    TDiseno diseno = TDiseno::Desconocido;
    bool falta = false;
    AnsiString ilegible;
    TApertura resultado = TApertura::Rechazada;
    try {
        Estado.ApuntaBaseDatos(carpeta);
        if (maquina.empty() || !fs.IsWritable(maquina)) {
            Aviso("La carpeta " + mostrada +
                  " es de solo lectura: Zelmor necesita escribir en ella para abrirla.");
            return TApertura::Rechazada;
        }
        // Tables half moved by an import must be whole again before they
        // are looked at: a missing one would be made anew, empty.
        switch (ResuelveCambioPendiente(carpeta, fs)) {
        case TCambioPendiente::Terminado:
            Aviso("En la carpeta " + mostrada +
                  " se hab\xED"
                  "a interrumpido una importaci\xF3n cuando ya estaba completa: se han terminado "
                  "de colocar las tablas importadas.");
            break;
        case TCambioPendiente::Deshecho:
            Aviso("En la carpeta " + mostrada +
                  " hab\xED"
                  "a quedado a medias una importaci\xF3n que fall\xF3: se han repuesto las tablas "
                  "que ten\xED"
                  "a antes.");
            break;
        case TCambioPendiente::Quitada:
            Aviso("La carpeta " + mostrada +
                  " solo ten\xED"
                  "a una importaci\xF3n que no lleg\xF3 a terminar, y se ha quitado.");
            return TApertura::Rechazada;
        case TCambioPendiente::Ninguno: break;
        }
        antes = FicherosDeTablasYApartes(fs, maquina);

        // The layout is told by the fields of the header alone: a cursos
        // damaged only at its end is mended by CreaTablas with the others.
        TTempTable cursos = NewTempTable(NombreBaseDatos, "cursos");
        falta = !cursos->Exists();
        if (!falta) {
            try {
                campos = TDbfTable::MeasureEnd(cursos->TablePath(), &fs).Fields;
                diseno = DisenoDeCursos(campos);
            } catch (const EDatabaseError& E) {
                // Another program writing it leaves the layout untold.
                if (OtroProgramaEscribe(E)) throw EAperturaDetenida(TextoEscribiendo("cursos", mostrada));
                ilegible = E.Message();
            }
        }
        cursos.reset();

        if (diseno == TDiseno::Actual) {
            CreaTablas(NombreBaseDatos, Fs);
            resultado = TApertura::Actual;
        } else if (diseno == TDiseno::M2) {
            if (!ConfirmaConversion()) return TApertura::Declinada;
            TransformaM2(NombreBaseDatos, Fs);
            CalculaDivisiones(NombreBaseDatos);
            resultado = TApertura::Convertida;
        }
    } catch (const EAperturaDetenida& E) {
        // It says what it did and that the folder was not opened.
        if (antes) QuitaLoEscrito(fs, maquina, *antes);
        Aviso(ConAMedias(E.Message()));
        return TApertura::Rechazada;
    } catch (const Exception& E) {
        if (antes) QuitaLoEscrito(fs, maquina, *antes);
        Aviso(ConAMedias("No se puede abrir la carpeta " + mostrada + ". " + E.Message()));
        return TApertura::Rechazada;
    }
    if (resultado == TApertura::Rechazada) {
        Aviso(ConAMedias(FormatoDesconocido(carpeta, falta, campos, ilegible)));
        return resultado;
    }
    // A process left half written is told before any step works on the folder.
    if (const AnsiString medias = ProcesosAMedias(NombreBaseDatos); !medias.empty()) Aviso(medias);
    Estado.CarpetaDatos = IncludeTrailingBackslash(carpeta);
    Estado.RutaDatos = Estado.CarpetaDatos;
    return resultado;
}
