#pragma once
// The import: a data folder made from the exchange folder.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "shell/ExchangeTables.h"

class TAppState;
class TDbfFileSystem;

// A folder name the user typed, to be made a sub-folder of the program
// folder: the message that refuses it, or "" when it can be used. Refused:
// an empty name, anything but one plain folder name (a separator, a drive,
// "." or "..", characters a folder name cannot hold), and a name that would
// make the data folder with its trailing "\" longer than 259 characters.
AnsiString CompruebaNombreCarpeta(const AnsiString& CarpetaPrograma, const AnsiString& Nombre);

// The file of a data folder that lists the names its last import cut.
inline constexpr const char* FicheroCortados = "Textos cortados.txt";

// The file of a data folder that lists the students' file numbers (EXPED)
// its last import found on more than one student.
inline constexpr const char* FicheroRepetidos = "Expedientes repetidos.txt";

// A list the import (or the export) tells the user: its head and one line
// for each thing.
struct TListaAviso {
    const char* Fichero;  // where the whole list is written in the data folder
    AnsiString Cabecera;
    std::vector<AnsiString> Lineas;
};
// "ALUMNOST.DBF, fila 12, NOMBRE (50 caracteres): "the whole text"".
AnsiString LineaCortado(const TTextoCortado& C);
// Writes the whole list into the data folder Carpeta (for people to read:
// in UTF-8), or removes the list an earlier run left when this one has
// nothing to tell. Answers the file's Windows path, "" when none.
AnsiString EscribeLista(const AnsiString& Carpeta, const TListaAviso& Lista);
// The most lines the message shows of a list: more would not fit on the screen.
inline constexpr size_t LineasEnMensaje = 20;
// The list as the message shows it; Escrita is its file ("" when it could
// not be written: the message is then the only list, and shows it all).
AnsiString MensajeLista(const TListaAviso& Lista, const AnsiString& Escrita);

// A file number of the exchange's students that more than one row carries.
// They are all imported; the export writes none of them back (Export.h).
struct TExpedienteRepetido {
    AnsiString Exped;
    std::vector<uint32_t> Filas;      // their record numbers in the students' table
    std::vector<AnsiString> Nombres;  // their names, as imported
};

// What an import did besides filling the tables.
struct TImportacion {
    // The names cut to the width of their fields, in table and row order.
    std::vector<TTextoCortado> Cortados;
    // When there are some: the file of the data folder that lists them all
    // (FicheroCortados), or "" when it could not be written.
    AnsiString ListaCortados;
    // The file numbers more than one student carries, in the order of their
    // first row; the file that lists them all (FicheroRepetidos), or "".
    std::vector<TExpedienteRepetido> Repetidos;
    AnsiString ListaRepetidos;
    // Why the old tables that the import set aside could not be removed ("" when
    // they were); the next opening of the folder removes them.
    AnsiString Limpieza;
};

// Makes the twelve school tables of the folder Carpeta (a Windows path,
// created when missing) from the exchange folder and computes the groups and
// divisions. The exchange tables are checked before anything is written;
// so are the folder's tables: while another program writes one of them the
// import is refused, naming it, and from then on no program begins to
// write one until the new tables are in place (a program that had one open
// then finds it replaced). The new tables are built aside in the folder and
// replace its twelve tables only once they are complete (shell/TableSwap.h),
// so a failure (an EDatabaseError with the message for the user) leaves the
// folder as it was, and a folder made for the import is removed again. An
// exchange table that another program wrote between the check's first read
// and the filling's last (its bytes, and its memo file's, differ) refuses
// the import that way, naming the table.
// Other files stay. The files are moved through Fs (the machine's files
// when null).
TImportacion ImportaEnCarpeta(const AnsiString& Intercambio, const AnsiString& Carpeta,
                              TDbfFileSystem* Fs = nullptr);

// How "&Importar datos" ended.
enum class TFinImportar {
    Hecha,      // the folder was imported and is open
    Cancelada,  // the user kept the existing folder as it was
    Rechazada,  // the folder name cannot be used
    Fallida,    // the exchange, the folder or a write refused the import
};

struct TResultadoImportar {
    TFinImportar Fin = TFinImportar::Hecha;
    AnsiString Error;          // Rechazada, Fallida: why, for the user
    TImportacion Importacion;  // Hecha

    bool Importado() const { return Fin == TFinImportar::Hecha; }
};

// What "&Importar datos" does with the folder name the user gave: a name
// that CompruebaNombreCarpeta refuses is refused; the tables of a folder
// that exists are replaced only when ConfirmaReemplazo says so; then the
// folder is imported and opened. A refusal or failure changes nothing: the
// folder that was open stays open. Answers how it ended; it tells the user
// nothing.
TResultadoImportar ImportaDatos(TAppState& Estado, const AnsiString& Nombre,
                                const std::function<bool()>& ConfirmaReemplazo,
                                const AnsiString& Intercambio = CarpetaIntercambio);
// What the user reads after ImportaDatos: "Proceso terminado", followed by
// the names that were cut, the file numbers more than one student carries
// and the old tables that are still to be removed when there are some; why
// nothing was imported otherwise; "" when the user cancelled.
AnsiString MensajeImportar(const TResultadoImportar& R);
// What the screen tells the user after ImportaDatos: MensajeImportar, as a
// plain message when the import ended with nothing to add, in a warning
// captioned "Atenci\xF3n" otherwise.
void AvisaResultadoImportar(const TResultadoImportar& R);
// The questions of "&Importar datos". The folder name: the input box
// "Alojar los datos en carpeta ...", offering "Nueva Carpeta", which Cancel
// gives too.
AnsiString PideNombreCarpeta();
// The name "&Importar datos" imports under, asked until the folder can be
// made under CarpetaPrograma: a refused name is told and asked for again,
// offered in the box as it was typed. Cancel gives "Nueva Carpeta"; ""
// (nothing to import) when the name is cleared, or when "Nueva Carpeta"
// itself cannot be used there.
AnsiString PideNombreCarpetaValido(const AnsiString& CarpetaPrograma);
// Before replacing a folder's tables: "Esta carpeta ya existe ¿Continuar?",
// OK (true) or Cancel.
bool PreguntaCarpetaExiste();
