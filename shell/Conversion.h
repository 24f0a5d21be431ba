#pragma once
// Conversion of a folder kept in the older M2 layout, and the recomputation
// of the group and division figures from the number of students.
#include <array>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

class TDbfFileSystem;

// Students per group and per division the school plans for.
inline constexpr int AlumnosPorGrupo = 30;

// n div 30 + 1: a full group of 30 already opens a second one (the school
// keeps a place free for the students who join during the year).
int GruposParaAlumnos(int Alumnos);
// NMAXAL1..NMAXAL30 for G groups: 30 for the first G, 0 for the others.
std::array<int, 30> MaximosPorGrupo(int Grupos);

// Rewrites NGRUP, MAXALUM and NMAXAL1..30 of every course, and NDIV, MAXALUM,
// NPROF and NMAXAL1..30 of every subject of a course, from the students of
// each course (annulled ones included) and the slots that hold each subject.
void CalculaDivisiones(const AnsiString& DatabaseName);

// Whether the fields of a cursos table (their names) are just those of
// the M2 layout: N, ABREV, TURNO, NIVEL, CURSO and TNC, in any order.
bool CursosDeM2(const std::vector<AnsiString>& Campos);
// The count of those fields.
inline constexpr int CamposCursosM2 = 6;

// Converts cursos, asigcur and alum of a folder in the M2 layout to the
// current layout, each through a temporary table "<name>b", and makes the
// tables the M2 layout does not have (the other nine of the twelve, empty,
// as a new folder gets them, each only where no table of its name is: one
// another program puts there meanwhile is taken as it is). Each of the
// three is held (TTablasRetenidas, shell/SchoolTables.h) from before it is
// copied until its new table is in place: while another program of ours
// writes one of them the conversion is refused (EDatabaseError naming the
// table and the folder) with nothing changed, and no program of ours
// begins to write one meanwhile. All three are copied before any takes its
// new place: a table that cannot be read leaves the folder as it was. The
// old files are kept, moved to "<name>m2", until every new table is in
// place under the old name. A program that takes no locks may write an old
// table all the same: as the import does with the exchange's tables, the
// bytes of each old table (BytesDeTabla) are taken before its copy reads
// it and compared, once its files are aside, with those files; a table
// another program wrote meanwhile (a row appended after the copy, before
// the move) refuses the conversion (EDatabaseError naming it), every old
// file back in its name, that program's write with it, and no new table
// left. A table of the three whose data file is missing is made empty, and
// the user is told. A file of ours takes a name only where no file of that
// name is, in any letter case. The old files are moved through Fs (the
// machine's files when null).
void TransformaM2(const AnsiString& DatabaseName, TDbfFileSystem* Fs = nullptr);
