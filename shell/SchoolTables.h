#pragma once
// The twelve tables of a data folder: their layouts, the course key that
// binds most of them to a course, and CreaTablas.
//
// How the layouts land on disk (the dBase engine decides the bytes; these are
// the decisions a reader of our files, or of the code that reads them, needs):
// - Every file is a dBase level-4 table (version byte 0x03; 0x83 for tipgrup2,
//   the only table with memos) with the language byte 0x57, Windows ANSI
//   (code page 1252): names like "Ibáñez" are stored as single bytes.
// - "small integer" fields are numeric N 6,0 (whole numbers up to 999999;
//   they read back as floats, and the screens write whole numbers);
//   HORAS, the one float, is numeric N 20,4, so 2.5 hours read back exactly.
// - An empty numeric reads as 0 when computed with (AsInteger, AsFloat) and
//   as the empty text through AsString; an empty logical reads false.
// - The memos of tipgrup2 live in tipgrup2.dbt, in the memo layout every
//   dBase reader takes (text ended by two 0x1A bytes).
// - Every table but conex has one production index (.mdx) with one tag per
//   key field, named like the field; the NALUM and CONTADOR tags are
//   descending. A lost or stale .mdx is rebuilt from the .dbf when the table
//   opens, so a table is never recreated because of its index.
// - Deleted rows stay in the file, hidden from every reader of ours, and are
//   never packed away.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "organizer/FilasOrganizar.h"
#include "platform/db/DB.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"

class TDataSet;
class TTable;

// The database the main window opens every data folder as.
inline constexpr const char* NombreBaseDatos = "Zelmor";

struct TCampoEscolar {
    AnsiString Nombre;
    TFieldType Tipo;  // ftString, ftSmallint, ftFloat, ftBoolean or ftMemo
    int Ancho;        // characters of an ftString; 0 for the other kinds
};

struct TTablaEscolar {
    const char* Nombre;  // lower-case: the table name we give and the name of its files
    std::vector<TCampoEscolar> Campos;
    std::vector<const char*> Etiquetas;  // one tag per key field, named like it
    // tipos2, tipgrup2 and conex belong to the types screen while it is open:
    // every opening of the folder starts them empty, except while another
    // program's screen holds them (TReservaTrabajo, organizer/TablasTipos.h).
    bool DeTrabajo = false;
};

// nomasg, cursos, grupos, prof, aulas, asigcur, alum, tipos, tipos2, tipgrup,
// tipgrup2, conex: the order of creation.
const std::vector<TTablaEscolar>& TablasEscolares();
// Raises EDatabaseError for a name that is none of the twelve.
const TTablaEscolar& TablaEscolar(std::string_view Nombre);
// Tags on these fields list the largest values first.
bool EtiquetaDescendente(std::string_view Campo);

// Whether a file name, in any letter case, is the data, index or memo file
// of one of the twelve tables ("ALUM.DBF", "tipgrup2.dbt").
bool EsFicheroDeTablaEscolar(std::string_view Nombre);

// Names as a text lists them: "alum, cursos y grupos".
AnsiString ListaConY(const std::vector<AnsiString>& Nombres);

// Fills the table's FieldDefs and IndexDefs with the layout.
void DefineTabla(TTable& Tabla, const TTablaEscolar& Diseno);
// Creates the table in the layout (replacing the one of that name its look
// finds, TTable::CreateTable) on the database, under the layout's name or
// under TableName (the conversion's temporary tables).
void CreaTabla(const AnsiString& DatabaseName, const TTablaEscolar& Diseno, const AnsiString& TableName = {});

// What stopped the opening of a folder (CreaTablas) before it was done:
// the message tells the user what was done, why it stopped, and that the
// folder was not opened.
class EAperturaDetenida : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Whether E says that another program is writing a table right now (the
// engine's dbeInUse or dbeBusy): nothing may be mended, set aside or made
// anew for what the file shows then.
bool OtroProgramaEscribe(const Exception& E);
// Why the opening of the folder Carpeta (as shown) stopped at a table
// another program is writing, for the user, with what to do.
AnsiString TextoEscribiendo(const AnsiString& Tabla, const AnsiString& Carpeta);

// Makes sure the database's folder holds the twelve tables: the working
// tables are made anew and empty, unless another program holds their claim
// (its types screen or placing dialog is open on them): then they are left
// as they are and the user is told; a stored table whose data file is there
// and has every field of its layout, of its type and width, keeps its rows
// (its index is rebuilt from the data when it was lost or is stale, as after
// another dBase program wrote the table), and so do fields of its own that
// another program added besides them: they are kept as they are, and rows
// the program adds leave them blank; a stored table whose data file is
// missing is created empty, and the user is told. A table is created only
// where none is (TTable::CreateNewTable): one another program puts there
// after the look that found it missing, or after its file went aside, is
// taken as a stored table found there, never written over.
// A table another program is writing now (the engine raises dbeInUse or
// dbeBusy) stops the opening (EAperturaDetenida) with nothing done to it.
// A table that stays damaged is mended, and then the opening stops
// (EAperturaDetenida, telling what was done), so that no step works on a
// table the user has not seen mended: one damaged only at the end of its
// data file (as the engine measures it, TDbfTableEnd::Damaged: cut short,
// a header whose count does not fit the file, a part of a record after the
// last) keeps every whole row its header counts, written into a new file
// that takes the table's name (TDbfTable::RepairEnd); one whose header is
// damaged beyond reading, that lacks a field of its layout or holds one of
// another type or width, or that holds just the fields of another of the
// twelve (that table's file copied over it) is created empty. Either way
// its former files are kept first, under the table's claim, moved to
// names no later mending writes over: "<name>.dbf.bak", or
// "<name>.dbf.2.bak", "<name>.dbf.3.bak" ... when that name is taken; a
// table made anew keeps its memo and index files with it, under the same
// number ("<name>.dbt.bak", "<name>.mdx.bak"), while a mended one keeps
// them (its rows point into its memo file). A move aside takes a name only
// where nothing has it, in any letter case: a file another program puts
// there in the moment before is left as it is, and the next number taken.
// Damage a look finds (an end that is not where the header says, a header
// that cannot be read) may be another program's write under way: a copy
// into the folder that stalled after the header and its first rows looks
// so for seconds. Nothing is done on it before the user has been told, in
// a box (the pause), and a look under the table's claim after the box
// still finds it so; the rows kept never go into the file another program
// may still be writing, which goes aside whole.
// What is done to a table is done on what a look right before it finds:
// another program's write that lands after a look (the table then opens
// damaged, its mending finds a header it cannot read, or a look under the
// table's claim finds fields that serve or an end that is whole) sends the
// opening to look again, and a table is mended or set aside only when the
// look under its claim still finds it so; one that changes at every look
// is taken as being written (dbeBusy). A name of a table's files taken by a
// folder refuses the whole folder (EDatabaseError) before anything is
// written. The engine's look at the files, the claims, the moves aside,
// the mended files and the creation of a missing table go through Fs (the
// machine's files when null).
void CreaTablas(const AnsiString& DatabaseName, TDbfFileSystem* Fs = nullptr);
// What the openings of the database's tables found of processes that a
// program left half written when it was stopped and that could not be made
// whole (TDbfTable::TakeHalfBatchNotices): one text, a paragraph each, ""
// for none. Each is given once.
AnsiString ProcesosAMedias(const AnsiString& DatabaseName);
// Tells the user that the tables named (of the twelve) were missing and
// have been made empty: "No estaba la tabla ...", nothing for none.
void AvisaTablasQueFaltaban(const std::vector<AnsiString>& Tablas);
// Takes the folder's tables whose fields another dBase program changed in
// place while the folder was open as CreaTablas takes them when it opens:
// one that still holds every field of its layout, of its type and width,
// is used as it is, with the fields of its own besides. A table that cannot
// be read, lacks a field of its layout, is open in this program or is being
// written by another program is left as it is, and its own opening tells
// what is wrong. Each table's header is read, nothing more (a process
// another program left half written is put back first, as at every
// opening of a table); what those openings could not make whole is told
// to the user (ProcesosAMedias) before any step works on the tables.
void TomaCamposCambiados(const AnsiString& DatabaseName);
// Why a table of the folder cannot be opened as its layout asks, in the
// program's words ("La tabla alum no tiene los campos que le corresponden
// (le falta el campo EXPED)."), for the first of Tablas (names of the
// twelve; all of them when empty) whose fields lack its layout; "" when
// they all hold their layout's fields (or cannot be read at all).
AnsiString CamposQueNoSirven(const AnsiString& DatabaseName, const std::vector<AnsiString>& Tablas = {});
// The first field of the layout whose name none of Campos carries; ""
// when they carry every one (of whatever type, besides fields of their own).
AnsiString CampoQueFalta(const std::vector<TDbfFieldDef>& Campos, const TTablaEscolar& Diseno);

// The claims (TDbfTable::Claim) of tables of a data folder, held from when
// they are taken until this goes: while they are held no program begins to
// write them, so their files may be copied or moved aside. A table another
// program is writing refuses its claim: Retiene raises EDatabaseError, the
// engine's words naming the table, the folder, and Despues (what the user
// is to do).
class TTablasRetenidas {
public:
    TTablasRetenidas(const AnsiString& Carpeta, TDbfFileSystem& Fs, AnsiString Despues);
    // Takes the named tables (every one of the twelve when none are named)
    // that are not held yet; a table the folder lacks is skipped.
    void Retiene(const std::vector<AnsiString>& Tablas = {});
    // Lets the claim of a table go.
    void Suelta(const AnsiString& Tabla);

private:
    AnsiString FCarpeta, FDespues;
    TDbfFileSystem& FFs;
    std::map<AnsiString, std::unique_ptr<TDbfFile>> FRetenidas;
};

// The twelve tables, empty, in a folder that holds none of them yet.
void CreaTablasNuevas(const AnsiString& DatabaseName);
// Creates the table of the layout on the database only where no table of
// its name is, in any letter case: false, and that table left as it is,
// where one is, found by the look or put there by another program since
// (TTable::CreateNewTable). Its files are made through Fs (the machine's
// files when null).
bool CreaTablaNueva(const AnsiString& DatabaseName, const TTablaEscolar& Diseno,
                    TDbfFileSystem* Fs = nullptr);

// The bytes of the table whose data file is Dbf (a machine path, as the
// engine finds it) as they are on the disk: its data file's and its memo
// file's, read through Fs. Two of them differ where another program wrote
// the table in between: the import and the conversion take them before
// they read a table they must take whole, and compare them with the files
// once they have read it.
std::string BytesDeTabla(const std::string& Dbf, TDbfFileSystem& Fs);

// The Windows folder (with its trailing "\") a database name stands for: the
// "Path=" of a database component of that name, or the name itself.
AnsiString CarpetaDeBase(const AnsiString& DatabaseName);

// The names of a numbered run of fields: Numerados("ASIG", 20) gives
// ASIG1 .. ASIG20 (the subject slots; DIV and CON run alongside them, NMAXAL
// to 30).
std::vector<AnsiString> Numerados(std::string_view Prefijo, int Cuantos);
inline constexpr int HuecosAsignatura = 20;
// MaximosGrupo (30, NMAXAL1 .. NMAXAL30) comes with the rows of organizer/FilasOrganizar.h.

// Course key TNC: shift, level and year as their fields give them back,
// joined without separators ("D" "ESO" "4" -> "DESO4").
AnsiString ClaveCurso(const AnsiString& Turno, const AnsiString& Nivel, const AnsiString& Curso);
// "TNC='<key>'" with every apostrophe of the key doubled, so a key holding
// one still names exactly its course.
AnsiString FiltroCurso(const AnsiString& TNC);
// Shows only the course's rows. The filter compares whole texts: a key
// ending in '*' is not taken as a prefix.
void FiltraPorCurso(TDataSet& Tabla, const AnsiString& TNC);

// Table objects of one operation: NewTempTable and OpenTempTable of
// platform/db/Table.h.
