#pragma once
// What every record screen shares: the application state it works on (the
// main window's), its place under the main window's strip, and the grid
// menu's table, which each grid names when it takes the focus.
//
// A record screen opens its tables in its OnCreate (FormCreate), once its
// form is read, and renumbers there; its FormClose closes them, so that a
// pending edit is posted by the data set before the step machine frees it.
// Its form names its first grid as ActiveControl: the grid takes the focus
// when the screen shows, and the grid menu then works on a table of the
// screen on screen. The grid menu is the main window's PopupMenu1, which
// each screen gives its grids as it is made.
//
// The forms declare their tables' fields in the order the line clipboard
// copies by (not the files' order); numbers are declared as TFloatField,
// the kind the data-set layer gives a level-4 numeric column, so that the
// clipboard's shape check compares like with like.
#include <functional>
#include <initializer_list>

#include "platform/ui/Forms.h"

class TAppState;
class TRichEdit;
class TTable;

// The main window's application state; EInvalidOperation without it.
TAppState& EstadoPrograma();
// Whether the main window is there: a screen made without it (the check of
// the program's form files) opens no table.
bool HayVentanaPrincipal();

// The main window's grid menu for the screen's grids.
void PonMenuRejillas(std::initializer_list<TControl*> Rejillas);

// Top 60 and left 0, under the main window's strip. The height is the
// screen's less 85 pixels unless the screen keeps its own; the width is the
// screen's when AnchoPantalla, the form's own otherwise.
void ColocaPantallaRegistros(TCustomForm& Pantalla, bool AltoPropio = false, bool AnchoPantalla = false);

// The help text under a screen's grids is read whole: when the lines it
// lays out at its width, with the screen's fonts, reach past its box, the
// box grows to hold them, and the panel it stands on grows with it (the
// grid above gives way). It never shrinks.
void AjustaAyuda(TRichEdit& Ayuda);

// Opens a record screen's tables: Abre opens them, with what the screen
// does to them first (its filter, a rebuild of the table). When it raises,
// the screen says why in a box, in Spanish: what the fields of one of
// Tablas lack of its layout; else, for a table the engine finds damaged or
// an error of the data layer (whose texts are English), what the fields of
// another table of the folder lack of theirs, its work having read that
// table; else the engine's words, which name the file. It closes Tablas and
// disables Controles, the controls beside its grids that work on them (a
// grid on a closed table takes no key): nothing left on the screen raises
// the data layer's "closed dataset", and the user leaves it by the strip.
// False then.
bool AbreTablasDePantalla(std::initializer_list<TTable*> Tablas, std::initializer_list<TControl*> Controles,
                          const std::function<void()>& Abre);
