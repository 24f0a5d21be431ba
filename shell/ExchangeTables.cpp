/*
 * Describes the DBF tables through which the school's data is exchanged, checks a folder of them
 * before an import or export, and reads them row by row. One static list of table layouts drives
 * everything: each field says whether it is imported, exported, or both, and how wide it may be.
 * The folder check opens each table the chosen direction uses and looks at its code page, then its
 * fields, then, for an import, its values, and gives back the first problem as a message for the
 * user. The reader keeps one record in memory, so a row must be fetched before its fields are
 * asked for.
 */
#include "shell/ExchangeTables.h"

#include <string_view>

#include "platform/db/DbfLanguage.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "shell/SchoolTables.h"

namespace {

// A text read by the import (and written back by the export).
TCampoIntercambio TextoIntercambio(const AnsiString& Nombre, int Ancho) {
    // The two flags are Importa and Exporta. The last one, Corta, is not given here, and that is
    // the difference from Nombre below: CompruebaValores refuses a text longer than Ancho unless
    // Corta is set.
    return {Nombre, TClaseIntercambio::Texto, Ancho, true, true};
}
// A name: cut when wider than ours.
TCampoIntercambio Nombre(const AnsiString& Nombre, int Ancho) {
    return {Nombre, TClaseIntercambio::Texto, Ancho, true, true, true};
}

// Builds the layouts once for TablasIntercambio. Their order is the order CompruebaIntercambio
// goes through them, so it decides which table's problem the user is told first.
std::vector<TTablaIntercambio> Tablas() {
    const std::vector<TCampoIntercambio> grupos = {TextoIntercambio("ABREV", 4), TextoIntercambio("TURNO", 1),
                                                   TextoIntercambio("NIVEL", 5), TextoIntercambio("CURSO", 3),
                                                   TextoIntercambio("GRUPO", 1)};
    // Both group tables have the same five fields but serve one direction each: grupt is only read
    // by the import and grupost is only written by the export. With every flag of one direction
    // off, CompruebaIntercambio passes over the whole table in that direction.
    std::vector<TCampoIntercambio> grupt = grupos, grupost = grupos;
    for (auto& c : grupt) c.Exporta = false;
    for (auto& c : grupost) c.Importa = false;

    std::vector<TCampoIntercambio> alumnos = {
        TextoIntercambio("EXPED", 20),
        Nombre("NOMBRE", 50),
        TextoIntercambio("TURNO", 1),
        TextoIntercambio("NIVEL", 5),
        TextoIntercambio("CURSO", 3),
        // Groups and divisions go out only: an import starts without them.
        {"GRUPO", TClaseIntercambio::Texto, 2, false, true},
        TextoIntercambio("OPCION", 1),
        {"REPITE", TClaseIntercambio::Logico, 0, true, true}};
    // HuecosAsignatura sizes both runs of fields, so each subject slot has its division. ASIG goes
    // both ways, DIV only out.
    for (const auto& n : Numerados("ASIG", HuecosAsignatura)) alumnos.push_back(TextoIntercambio(n, 4));
    for (const auto& n : Numerados("DIV", HuecosAsignatura))
        alumnos.push_back({n, TClaseIntercambio::Texto, 1, false, true});

    // The third value of each entry is Obligatoria: the import refuses a folder without that file,
    // while a missing optional one is passed over. The width 0 of HORAS and REPITE is no limit,
    // since Ancho is compared only for fields of class Texto.
    return {
        {"AsigNomt",
         "AsigNomt.DBF",
         true,
         {Nombre("NOMBRE", 40), TextoIntercambio("COD", 4), TextoIntercambio("CODLARGO", 8)}},
        {"Cursost",
         "CURSOSt.DBF",
         true,
         {TextoIntercambio("ABREV", 3), TextoIntercambio("TURNO", 1), TextoIntercambio("NIVEL", 5),
          TextoIntercambio("CURSO", 3)}},
        {"Asigcurt",
         "ASIGCURt.DBF",
         true,
         {TextoIntercambio("NIVEL", 5),
          TextoIntercambio("CURSO", 3),
          TextoIntercambio("ASIG", 4),
          {"HORAS", TClaseIntercambio::Numero, 0, true, true}}},
        {"grupt", "GRUPT.DBF", false, grupt},
        {"grupost", "GRUPOST.DBF", false, grupost},
        {"proft",
         "PROFT.DBF",
         true,
         {TextoIntercambio("ABREV", 4), Nombre("NOMBRE", 40), Nombre("DEPART", 40)}},
        {"aulat",
         "AULAT.DBF",
         false,
         {TextoIntercambio("ABREV", 4), Nombre("NOMBRE", 40), TextoIntercambio("EDIFICIO", 1)}},
        {"alumnost", "ALUMNOST.DBF", true, alumnos},
    };
}

// The class a stored field serves as when the export writes it.
TClaseIntercambio ClaseDe(char Tipo) {
    // Any kind not listed falls into Texto, dates and pictures included. That does no harm in
    // CompruebaCampos, which asks for this class only when the layout wants a number or a logical;
    // text fields are judged by TieneTexto and TomaTexto instead.
    switch (Tipo) {
    case 'N':
    case 'F': return TClaseIntercambio::Numero;
    case 'L': return TClaseIntercambio::Logico;
    default: return TClaseIntercambio::Texto;
    }
}

// Kinds whose bytes are a text: the others (binary, general, pictures, the
// binary numbers of later dBase levels) hold nothing the school can read.
bool TieneTexto(char Tipo) { return std::string_view("CNFLDM").find(Tipo) != std::string_view::npos; }

// Kinds a text of ours can be written into: a date, a number or a picture
// would refuse it, or keep something else, midway through the export.
bool TomaTexto(char Tipo) { return Tipo == 'C' || Tipo == 'M'; }

const char* NombreClase(TClaseIntercambio Clase) {
    switch (Clase) {
    case TClaseIntercambio::Numero: return "num\xE9rico";
    case TClaseIntercambio::Logico: return "l\xF3gico";
    default: return "de texto";
    }
}

// Shared by CompruebaCampos, which returns it as a message, and CampoObligado, which throws it.
AnsiString FaltaCampo(const AnsiString& Fichero, const AnsiString& Campo) {
    return "La tabla de intercambio " + Fichero + " no tiene el campo " + Campo + ".";
}

bool Usado(const TCampoIntercambio& Campo, TUsoIntercambio Uso) {
    return Uso == TUsoIntercambio::Importar ? Campo.Importa : Campo.Exporta;
}

// A value as the user can find it in the exchange program: NUL bytes shown,
// and a long memo cut short.
AnsiString Muestra(const AnsiString& Valor) {
    // The limit counts characters of the value, before a NUL grows into "[NUL]". A value of 60 is
    // shown whole; one of 61 shows 60 and ends in dots.
    constexpr size_t Largo = 60;
    AnsiString m;
    for (char c : Valor.substr(0, Largo)) m += c == '\0' ? AnsiString("[NUL]") : AnsiString(1, c);
    return "\"" + m + (Valor.size() > Largo ? "...\"" : "\"");
}

// The message for a table whose texts the program cannot read; "" when it can.
AnsiString CompruebaPagina(const TLectorIntercambio& Tabla) {
    const int pagina = Tabla.PaginaCodigos();
    if (IsConvertibleCodePage(pagina)) return {};
    // This list is only wording: the decision is taken by IsConvertibleCodePage, so a page added
    // there has to be named here too.
    const AnsiString leidas = "Zelmor lee las p\xE1ginas de c\xF3"
                              "digos 437, 850 y 1252 (Windows).";
    // Page 0 stands for a header mark with no known page, so the message shows the mark itself in
    // hexadecimal instead of a page number.
    if (pagina == 0)
        return "La tabla de intercambio " + Tabla.Fichero() +
               " lleva en su cabecera una marca de p\xE1gina de c\xF3"
               "digos (" +
               "0x" + IntToHex(Tabla.Marca(), 2) + ") que Zelmor no conoce. " + leidas;
    return "La tabla de intercambio " + Tabla.Fichero() +
           " est\xE1 escrita en la p\xE1gina de c\xF3"
           "digos " +
           IntToStr(pagina) + ", que Zelmor no sabe leer. " + leidas;
}

// The message for the first field the use relies on that the table lacks or
// holds in a kind it cannot use; "" when none.
AnsiString CompruebaCampos(const TLectorIntercambio& Tabla, const TTablaIntercambio& Diseno,
                           TUsoIntercambio Uso) {
    for (const auto& c : Diseno.Campos) {
        if (!Usado(c, Uso)) continue;
        int i = Tabla.Campo(c.Nombre);
        if (i < 0) return FaltaCampo(Tabla.Fichero(), c.Nombre);
        const char tipo = Tabla.Tipo(i);
        // Numbers and logicals must match their class in both directions. Texts are judged more
        // loosely when read than when written: a COD stored as kind N passes for an import,
        // because its digits can be read as text, but is refused for an export.
        bool sirve = c.Clase != TClaseIntercambio::Texto ? ClaseDe(tipo) == c.Clase
                     : Uso == TUsoIntercambio::Importar  ? TieneTexto(tipo)
                                                         : TomaTexto(tipo);
        if (!sirve)
            return "El campo " + c.Nombre + " de la tabla de intercambio " + Tabla.Fichero() +
                   (c.Clase != TClaseIntercambio::Texto ? " no es " + AnsiString(NombreClase(c.Clase)) + "."
                    : Uso == TUsoIntercambio::Importar  ? AnsiString(" no se puede leer como texto.")
                                                        : AnsiString(" no puede guardar un texto."));
    }
    return {};
}

// The message for the first value the import would not keep as it is: a
// code longer than our field, a text with more after a NUL byte (a reader
// stops there), a number or logical that is neither a value nor blank. The
// names longer than our field go to Cortados.
AnsiString CompruebaValores(TLectorIntercambio& Tabla, const TTablaIntercambio& Diseno,
                            std::vector<TTextoCortado>* Cortados) {
    // Field positions are looked up once, not for every row. They are used unchecked below, so
    // CompruebaCampos must have accepted the table for the import first; otherwise a position
    // could be -1.
    std::vector<std::pair<const TCampoIntercambio*, int>> campos;
    for (const auto& c : Diseno.Campos)
        if (c.Importa) campos.emplace_back(&c, Tabla.Campo(c.Nombre));
    // Collected apart and handed over only after the last row, so a table that is refused midway
    // adds nothing to the caller's list.
    std::vector<TTextoCortado> cortados;
    while (Tabla.Siguiente()) {
        for (const auto& [c, i] : campos) {
            size_t perdido;
            AnsiString v = Tabla.Texto(i, &perdido);
            AnsiString fallo;
            // Perdido is the zero-based position of the first character the conversion could not
            // keep, or npos when none was lost. This comes before the class is looked at, so it
            // covers numbers and logicals too.
            if (perdido != AnsiString::npos) {
                fallo = "lleva un car\xE1"
                        "cter (el n.\xBA " +
                        IntToStr(int(perdido + 1)) +
                        ") de la p\xE1gina de c\xF3"
                        "digos " +
                        IntToStr(Tabla.PaginaCodigos()) + " que Zelmor no puede guardar";
            } else if (c->Clase != TClaseIntercambio::Texto) {
                if (Tabla.Ilegible(i)) {
                    // The message then quotes what is stored in the record, not its converted
                    // text.
                    v = Tabla.Bytes(i);
                    fallo = c->Clase == TClaseIntercambio::Numero ? "no es un n\xFAmero"
                                                                  : "no es un valor l\xF3gico (T, F, Y o N)";
                }
            } else if (v.find('\0') != AnsiString::npos) {
                // Tested before the width, so a long name with a NUL inside is refused and never
                // listed as merely cut.
                fallo = "lleva un car\xE1"
                        "cter nulo y se perder\xED"
                        "a lo que le sigue";
            } else if (v.size() > static_cast<size_t>(c->Ancho)) {
                // The length is that of the converted text. A student's NOMBRE of 53 characters
                // against 50 is noted in full, with its row, and the check goes on to the next
                // field; an EXPED of 21 against 20 has no Corta and stops the import.
                if (c->Corta) {
                    cortados.push_back({Diseno.Fichero, Tabla.Fila(), c->Nombre, c->Ancho, v});
                    continue;
                }
                fallo = "tiene " + IntToStr(int(v.size())) + " caracteres y Zelmor guarda como mucho " +
                        IntToStr(c->Ancho) + "; un c\xF3" + "digo no se corta, porque podr\xED" +
                        "a confundirse con otro";
            }
            if (!fallo.empty())
                return "En la fila " + IntToStr(int(Tabla.Fila())) + " de la tabla de intercambio " +
                       Tabla.Fichero() + ", el campo " + c->Nombre + " vale " + Muestra(v) + ": " + fallo +
                       ".";
        }
    }
    if (Cortados) Cortados->insert(Cortados->end(), cortados.begin(), cortados.end());
    return {};
}

}  // namespace

const std::vector<TTablaIntercambio>& TablasIntercambio() {
    // Built on the first call and kept until the program ends, so references to its entries, such
    // as those TablaIntercambio returns, stay valid.
    static const std::vector<TTablaIntercambio> tablas = Tablas();
    return tablas;
}

// Letter case does not matter: "GRUPT" finds grupt. An unknown name throws, so the reference
// returned is always a real entry.
const TTablaIntercambio& TablaIntercambio(const AnsiString& Nombre) {
    for (const auto& t : TablasIntercambio())
        if (SameText(t.Nombre, Nombre)) return t;
    throw EDatabaseError("No hay tabla de intercambio " + Nombre);
}

AnsiString FicheroIntercambio(const AnsiString& Carpeta, const TTablaIntercambio& Tabla) {
    return IncludeTrailingBackslash(Carpeta) + Tabla.Fichero;
}

// An empty result means the folder can be used. Cortados is filled only for an import, and when a
// later table is refused the names noted from earlier ones remain in it.
AnsiString CompruebaIntercambio(const AnsiString& Carpeta, TUsoIntercambio Uso,
                                std::vector<TTextoCortado>* Cortados) {
    if (!DirectoryExists(Carpeta))
        return "No se encuentra la carpeta de intercambio " + ShownPath(Carpeta) + ".";
    for (const auto& t : TablasIntercambio()) {
        // A table takes part when at least one of its fields does: the import skips grupost and
        // the export skips grupt.
        bool usada = false;
        for (const auto& c : t.Campos) usada = usada || Usado(c, Uso);
        if (!usada) continue;
        AnsiString fichero = FicheroIntercambio(Carpeta, t);
        if (!FileExists(fichero)) {
            if (Uso == TUsoIntercambio::Importar && t.Obligatoria)
                return "Falta la tabla de intercambio " + ShownPath(fichero) + ".";
            continue;
        }
        AnsiString error;
        try {
            // Opened inside the try so that a table that cannot be opened becomes a message too,
            // and closed before the next one is looked at. Each check leans on the one before:
            // values are converted with the accepted page and fetched from the accepted fields.
            TLectorIntercambio tabla(Carpeta, t);
            error = CompruebaPagina(tabla);
            if (error.empty()) error = CompruebaCampos(tabla, t, Uso);
            if (error.empty() && Uso == TUsoIntercambio::Importar)
                error = CompruebaValores(tabla, t, Cortados);
        } catch (const EDatabaseError& E) {
            error = "No se puede leer la tabla de intercambio " + ShownPath(fichero) + ": " + E.Message();
        }
        if (!error.empty()) return error;
    }
    return {};
}

// Opens the table for reading only and sizes the buffer for one record. No row is loaded yet:
// Siguiente must return true before any value is read.
TLectorIntercambio::TLectorIntercambio(const AnsiString& Carpeta, const TTablaIntercambio& Tabla)
    : FFichero(FicheroIntercambio(Carpeta, Tabla)) {
    FTabla = TDbfTable::Open(MapPath(FFichero), dbfReadOnly);
    FRegistro.resize(static_cast<size_t>(FTabla->RecordLength()));
    FPagina = DbfCodePageOf(FTabla->LanguageDriver());
}

int TLectorIntercambio::PaginaCodigos() const { return FPagina; }

uint8_t TLectorIntercambio::Marca() const { return FTabla->LanguageDriver(); }

TLectorIntercambio::~TLectorIntercambio() = default;

int TLectorIntercambio::Campo(const AnsiString& Nombre) const { return FTabla->FieldIndex(Nombre); }

char TLectorIntercambio::Tipo(int Campo) const { return FTabla->Field(Campo).Type; }

// Goes forward only, and rows count from 1 with the deleted ones included. With three rows and the
// second deleted, FFila becomes 1, then 3, and the third call returns false. CompruebaValores uses
// its reader up this way, so reading the rows again takes a new one.
bool TLectorIntercambio::Siguiente() {
    while (FFila < FTabla->PhysicalCount()) {
        FTabla->Read(++FFila, FRegistro.data());
        if (!TDbfTable::IsDeleted(FRegistro.data())) return true;
    }
    return false;
}

AnsiString TLectorIntercambio::Texto(int Campo, size_t* Perdido) const {
    return CodePageToAnsi(FTabla->GetText(FRegistro.data(), Campo), FPagina, Perdido);
}

// Asks for no report of lost characters; only the overload by position can give it.
AnsiString TLectorIntercambio::Texto(const AnsiString& Nombre) const { return Texto(CampoObligado(Nombre)); }

// The field's full width as stored, with its padding and without code page conversion.
AnsiString TLectorIntercambio::Bytes(int Campo) const {
    const TDbfFieldDef& f = FTabla->Field(Campo);
    return AnsiString(FRegistro.data() + f.Offset, static_cast<size_t>(f.Length));
}

// Tells a damaged value from an absent one. The table's own reading says whether there is a value;
// if there is none but the field is not blank, what is there is unreadable. Five spaces in HORAS
// are therefore accepted as empty. Kinds other than N, F and L are never unreadable.
bool TLectorIntercambio::Ilegible(int Campo) const {
    bool nulo = false;
    switch (Tipo(Campo)) {
    case 'N':
    case 'F': FTabla->GetNumber(FRegistro.data(), Campo, &nulo); break;
    case 'L': FTabla->GetBoolean(FRegistro.data(), Campo, &nulo); break;
    default: return false;
    }
    // Blanks are no value; so is a logical's '?', dBase's "not known".
    const AnsiString bytes = Trim(Bytes(Campo));
    return nulo && !bytes.empty() && !(Tipo(Campo) == 'L' && bytes == "?");
}

// Does not ask whether the field was blank, so the caller cannot tell that from the number
// returned.
double TLectorIntercambio::Numero(const AnsiString& Nombre) const {
    return FTabla->GetNumber(FRegistro.data(), CampoObligado(Nombre));
}

bool TLectorIntercambio::Logico(const AnsiString& Nombre) const {
    return FTabla->GetBoolean(FRegistro.data(), CampoObligado(Nombre));
}

// Campo answers -1 for a missing field; the readers by name come through here so that -1 never
// reaches the table as a position.
int TLectorIntercambio::CampoObligado(const AnsiString& Nombre) const {
    int i = Campo(Nombre);
    if (i < 0) throw EDatabaseError(FaltaCampo(FFichero, Nombre));
    return i;
}
