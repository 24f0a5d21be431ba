#pragma once
// The types screen's rows on the tables: table objects for one operation,
// filters by field and value, reading whole tables into rows and writing back
// exactly what changed.
//
// Every routine of the types engine follows one pattern: read the rows it
// needs (each with the bookmark of its record), compute in memory, and write
// back with Sincroniza: rows that are gone are deleted, rows that changed are
// rewritten field by field, new rows are appended. Only the rows read are
// ever touched, so rows of other courses stay as they are unless they were
// read on purpose. A routine that writes more than one row does it as one
// batch (EnUnLote) over every table it writes: a row another program changed
// meanwhile refuses all of it, and nothing is left half written.
#include <functional>
#include <memory>
#include <vector>

#include "organizer/FilasTipos.h"
#include "platform/db/Table.h"

class TDataSet;
class TDbfWorkLock;

// Table objects of one operation and filters on a field's value:
// OpenTempTable, NewTempTable and FilterEqual of platform/db/Table.h.
void QuitaFiltro(TDataSet& Tabla);
// The rows of one course (TNC) of a table, opened in record order or in the
// order of the tag Indice.
TTempTable AbreDelCurso(const AnsiString& DatabaseName, const AnsiString& Tabla, const AnsiString& TNC,
                        const AnsiString& Indice = {});

// Every visible row of the data set in its current order, from the first.
std::vector<TFilaSubtipo> LeeSubtipos(TDataSet& Tabla);
std::vector<TFilaEnGrupo> LeeTipGrup(TDataSet& Tabla);
std::vector<TFilaAlumno> LeeAlumnos(TDataSet& Tabla);
std::vector<TFilaAsignatura> LeeAsigCur(TDataSet& Tabla);
// The students as the classification reads them: ASIG and ANULAR (and the
// bookmark) filled, every other field left empty.
std::vector<TFilaAlumno> LeeAsignaturasAlumnos(TDataSet& Tabla);

// Writes Despues over Antes (rows as read from this data set): a row of
// Antes whose bookmark no row of Despues carries is deleted; a row of
// Despues with the bookmark of a row of Antes is rewritten when it differs;
// a row without bookmark is appended and gets the bookmark of its record.
// Fields the table lacks (the texts of the working copies, in a stored
// table) are left out.
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaSubtipo>& Antes, std::vector<TFilaSubtipo>& Despues);
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaEnGrupo>& Antes, std::vector<TFilaEnGrupo>& Despues);
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaAlumno>& Antes, std::vector<TFilaAlumno>& Despues);
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaAsignatura>& Antes,
                std::vector<TFilaAsignatura>& Despues);

void AnadeConexiones(TDataSet& Tabla, const std::vector<TFilaConex>& Filas);

// The number of visible rows.
int CuentaFilas(TDataSet& Tabla);
// The largest N of the table (0 when it is empty), through its N tag.
int MayorN(const AnsiString& DatabaseName, const AnsiString& TableName);

// Work that changes rows of several tables, or several rows that belong
// together, done as one batch (TTableHold): Escritas are the tables it
// writes, held for writing from the start (another program of ours writing
// one of them refuses the batch, "La tabla ... est\xE1 siendo usada por otro
// usuario", before anything is held); Leidas those it reads, where a row it
// changes takes the table's write session then. Nothing of it is written
// until Trabajo returns: then every row it changed, in every table, is
// compared with the file, and the batch is written whole or not at all
// (dbeInterrupted, "No se ha guardado ning\xFAn cambio de este proceso ...",
// naming the row another program changed). When Trabajo raises, nothing of
// it is written. Inside a batch that already holds these tables (no table
// held for reading there and for writing here) it is part of that batch.
void EnUnLote(const AnsiString& DatabaseName, const std::vector<AnsiString>& Escritas,
              const std::vector<AnsiString>& Leidas, const std::function<void()>& Trabajo);

// --- whose the working tables are ---
// tipos2, tipgrup2 and conex hold the work of one screen of one program at a
// time: the types screen of a course, from its opening until its work is
// merged back or discarded, or the placing dialog. The program with such a
// screen open holds the working tables' claim (platform/db/DbfWorkLock.h), and
// every routine that empties, fills or makes anew the working tables takes
// the claim first: the types engine before it fills them, the placing
// dialog, and the opening of a data folder (CreaTablas), which leaves them as
// they are, and says so, when another program holds them. A program that
// ends or dies lets go of the claim. The merge back also checks that the
// files claimed are still the working tables (a program that takes no claim
// may have made them anew): it never writes a working copy that is not the
// one its screen filled into tipos and tipgrup.
class TReservaTrabajo {
public:
    // The claim on those of the three tables that exist: all of them or
    // none. Null when another program holds any.
    static std::unique_ptr<TReservaTrabajo> Intenta(const AnsiString& DatabaseName);
    // The same; EDatabaseError (TextoTrabajoOcupado, and that it can be done
    // here once it is done there) when another program holds them.
    static std::unique_ptr<TReservaTrabajo> Toma(const AnsiString& DatabaseName);
    ~TReservaTrabajo();
    TReservaTrabajo(const TReservaTrabajo&) = delete;
    TReservaTrabajo& operator=(const TReservaTrabajo&) = delete;

    // Whether every table claimed is still the file claimed.
    bool Intacta() const;

private:
    TReservaTrabajo() = default;
    std::vector<std::unique_ptr<TDbfWorkLock>> FReservas;
};

// "Otro programa est\xE1 organizando los grupos o colocando a los alumnos
// de un curso en esta carpeta de datos."
extern const char* const TextoTrabajoOcupado;
