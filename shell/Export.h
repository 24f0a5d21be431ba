#pragma once
// The export to the exchange folder.
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "shell/ExchangeTables.h"
#include "shell/SchoolTables.h"

// Copies the file Origen to Destino byte for byte, replacing Destino. False
// when the source cannot be read or the target cannot be written; no partial
// target is left then.
bool CopiaFichero(const AnsiString& Destino, const AnsiString& Origen);

// How an export ended.
enum class TFinExportar {
    Hecha,          // every stage written and every copy made
    NadaExportado,  // the exchange folder failed its check: nothing written there
    Detenida,       // a stage failed midway: the export stopped there
    CopiasFallidas  // every stage written, some copies not made
};

// A file number (EXPED) of our students that the export did not write: more
// than one of our students or of the exchange's rows carries it, and a merge
// on it could write one student's data into another's row.
struct TExpedienteSinExportar {
    AnsiString Exped;
    int Nuestros = 0;  // our students that carry it
    int Suyos = 0;     // rows of the exchange's students that carry it
};

// A row of ours that the export did not write: a code of it (the key the
// merge finds its exchange row by, the course's shift, level or year that
// its subjects are found by, a group's code, course or letter, or those of
// the course a student new to the exchange takes) is longer than its field
// in the exchange table, and cut
// it could be another row's code. Left out whole; a course with its
// subjects.
struct TCodigoSinExportar {
    AnsiString Fichero;  // the exchange table's file ("ALUMNOST.DBF")
    AnsiString Campo;    // its field the code does not fit
    int Ancho = 0;       // the field's width
    AnsiString Codigo;   // our whole code
    // The row of ours, as the user finds it: "alum, fila 12 (Gil, Ana)"; a
    // student's course after it ("...; su curso: cursos, fila 3").
    AnsiString Fila;
};

// The file of a data folder that lists the texts its last export cut.
inline constexpr const char* FicheroCortadosExportar = "Textos cortados al exportar.txt";

struct TResultadoExportar {
    TFinExportar Fin = TFinExportar::Hecha;
    AnsiString Intercambio;  // the exchange folder, as the user named it
    // NadaExportado: what the check found. Detenida: the stage's error.
    AnsiString Error;
    // Detenida: the files of the stage that failed, and those of the stages
    // written before it, in order.
    std::vector<AnsiString> Fallidas, Escritas;
    // CopiasFallidas: the files that could not be copied, in order.
    std::vector<AnsiString> NoCopiados;
    // The students left out of the students' table, whatever the end, in
    // the order of our first student of each.
    std::vector<TExpedienteSinExportar> SinExportar;
    // The rows left out because a code of theirs does not fit, whatever the
    // end, in the order they were met.
    std::vector<TCodigoSinExportar> NoCaben;
    // The texts written cut to the width of their exchange fields (the
    // exchange table's file, its row, field and width, and our whole text),
    // in the order written; the file of the data folder that lists them all
    // (FicheroCortadosExportar), or "" when none or it could not be written.
    std::vector<TTextoCortado> Cortados;
    AnsiString ListaCortados;

    bool Exportado() const { return Fin == TFinExportar::Hecha; }
};

// What "&Exportar" does: rebuilds `grupos`, then merges the subject names,
// the courses with their subjects, the teachers, the classrooms and the
// students into their exchange tables, refills `grupost` and copies the
// types-in-group and connection tables. A stage whose exchange table is
// missing is skipped. Before anything is written to the exchange folder its
// present tables are checked, and so is every text the export would write
// into a table of a DOS code page, as it would write it (cut to its field;
// the stages are run once without writing): a missing folder, a table not
// as expected or a text its code page lacks writes nothing there. A stage
// that fails midway stops the export, with the tables written before it
// kept; so does a text the code page lacks as the stage writes it (another
// program changed the table's code page, or our text, after the look), its
// row left unwritten: no text is ever written changed. Answers how it ended; it tells the user nothing.
//
// Students are merged on their file number (EXPED) alone, so a file number
// that more than one of our students carries, or more than one row of the
// exchange's students, cannot tell whose row is whose: the students that
// carry it are not written at all (the exchange's rows stay as they were),
// and the result names them. Every other student is merged as usual.
//
// A code is never cut to a narrower exchange field: cut, it could become
// another row's (a file number 0010019 in a field of 6 would be 001001's).
// A row whose key (COD, ABREV, NIVEL, CURSO, ASIG, EXPED) does not fit is
// left out, and so is a course whose shift, level or year does not fit,
// with its subjects, a group whose code, shift, level, year or letter does
// not fit, and a student new to the exchange whose course's shift, level or
// year does not fit; the result names them. Any other text
// longer than its exchange field is written cut, and the result names it,
// as the import names the names it cuts; the whole list goes to
// FicheroCortadosExportar in the data folder.
TResultadoExportar ExportaDatos(const AnsiString& DatabaseName = NombreBaseDatos,
                                const AnsiString& Intercambio = CarpetaIntercambio);

// The warning for an export that did not end well, that left rows out or
// cut texts; empty when it ended well with every row and text whole.
AnsiString MensajeExportar(const TResultadoExportar& R);

// What the screen tells the user after ExportaDatos: MensajeExportar in a
// warning captioned "Atenci\xF3n", nothing when it is empty.
void AvisaResultadoExportar(const TResultadoExportar& R);
