// The record screens on the off-screen display, made by the step machine of
// the main window as the program makes them: their place, their numbering,
// their grid menu and line clipboard, the course they select, the students'
// bulk commands, and a school of thousands of students.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ScreensFixture.h"
#include "buttons/fcShapeBtn.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Display.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcSplit.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/RecordRules.h"
#include "shell/SchoolTables.h"
#include "shell/forms/Alum.h"
#include "shell/forms/AsigCur.h"
#include "shell/forms/Aulas.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Cursos.h"
#include "shell/forms/Registros.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/ui/KeyScript.h"
#include "tests/support/ui/X11Support.h"
#include "tools/SampleSchool.h"

namespace {

// A table's column, read in the order of one of its tags (none: file order).
std::vector<std::string> Columna(const AnsiString& Carpeta, const AnsiString& Tabla, const AnsiString& Campo,
                                 const AnsiString& Etiqueta = {}, const AnsiString& TNC = {}) {
    TTempTable t = NewTempTable(Carpeta, Tabla);
    if (!Etiqueta.empty()) t->SetIndexName(Etiqueta);
    if (!TNC.empty()) FiltraPorCurso(*t, TNC);
    t->Open();
    std::vector<std::string> v;
    for (t->First(); !t->Eof(); t->Next()) v.push_back(t->FieldByName(Campo)->AsString());
    return v;
}

std::vector<std::string> UnoAEne(size_t N) {
    std::vector<std::string> v;
    for (size_t i = 1; i <= N; ++i) v.push_back(std::to_string(i));
    return v;
}

}  // namespace

class RecordScreens : public ScreensFixture {
protected:
    using ScreensFixture::ScreensFixture;
    TControlaForm* F = nullptr;
    const AnsiString Ejemplo = "C:\\ZELMOR\\ejemplo";

    // The main window on the sample school, the given course selected.
    void Abre(const AnsiString& TNC = {}, const std::string& Carpeta = "ejemplo") {
        if (Carpeta == "ejemplo") PonEjemplo();
        F = AbrePrincipal();
        ASSERT_EQ(SeleccionaCarpeta(F->Estado(), Carpeta, [] { return false; }), TApertura::Actual);
        F->Estado().TNCSeleccionado = TNC;
    }
    // A step through its item of the step menu.
    TCustomForm* Paso(TMenuItem* Item) {
        Clock.Advance(1000);
        Item->Click();
        Ui.RunUntilIdle();
        return F->PantallaDelPaso();
    }
    // The grid menu's short cut, typed into the focused grid.
    void Teclas(const char* Keys) {
        PlayKeys(Ui, Keys);
        Ui.RunUntilIdle();
    }
    // The grid Rejilla of the screen, focused on the cell of Campo.
    TwwDBGrid* Celda(TCustomForm* Pantalla, const char* Rejilla, const char* Campo) {
        auto* g = dynamic_cast<TwwDBGrid*>(TUiDriver::Find(Pantalla, Rejilla));
        if (!g) return nullptr;
        for (int i = 0; i < g->Selected()->Count(); ++i)
            if (g->Selected()->Strings(i).rfind(AnsiString(Campo) + "\t", 0) == 0) {
                g->SetFocus();
                g->SetSelectedIndex(i);
                Ui.RunUntilIdle();
                return g;
            }
        return nullptr;
    }
};

// Each screen of a table step: made and shown by the step machine, placed
// under the strip, its rows numbered 1..n in code (or name) order, its grid
// given the focus so that the grid menu works on its table; once the
// machine moves on, the menu finds no table and does nothing.
TEST_F(RecordScreens, EachOpensInItsPlaceNumberedAndWiredToTheGridMenu) {
    Abre("DESO4");
    const int alto = Screen->Height() - 85;
    struct {
        TMenuItem* TControlaForm::*Item;
        const char* Clase;
        std::string Titulo;
        const char* Tabla;
        const char* Orden;  // the tag of the numbering order
        TRect Sitio;        // left, top, width, height
        int Ayuda;
    } casos[] = {
        // DESO4 was selected; the screen opens on its first row, which its
        // caption names, and leaving it selects that row.
        {&TControlaForm::MISelecCurso, "TCursosForm", "Cursos [C:\\ZELMOR\\ejemplo\\] DBACH1", "cursos",
         "ABREV", TRect(0, 60, 587, 429), 2003},
        {&TControlaForm::MIAlumnos, "TAlumForm", "Alumnos de [C:\\ZELMOR\\ejemplo\\] DBACH1", "alum",
         "NOMBRE", TRect(0, 60, Screen->Width(), alto), 2004},
        {&TControlaForm::Nombresdelasasignaturas1, "TNomAsgForm", "Nombres de asignaturas", "nomasg", "ABREV",
         TRect(0, 60, 500, alto), 2000},
        {&TControlaForm::Profesores1, "TProfesForm", "Profesores", "prof", "ABREV", TRect(0, 60, 617, alto),
         2000},
        {&TControlaForm::Aulas1, "TAulasForm", "Aulas", "aulas", "ABREV", TRect(0, 60, 400, alto), 2000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Clase);
        TCustomForm* P = Paso(F->*c.Item);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->ClassName(), c.Clase);
        EXPECT_EQ(P->Caption(), c.Titulo);
        EXPECT_EQ(TRect(P->Left(), P->Top(), P->Width(), P->Height()), c.Sitio);
        EXPECT_EQ(P->HelpContext(), c.Ayuda);
        TTable* tabla = F->Estado().TablaActual();
        ASSERT_NE(tabla, nullptr) << "the grid took the focus when the screen showed";
        EXPECT_EQ(tabla->Owner(), P);
        // A right click on the grid brings up the grid menu.
        ASSERT_NE(P->ActiveControl(), nullptr);
        EXPECT_EQ(P->ActiveControl()->PopupMenu(), F->PopupMenu1);
        // Numbered 1..n in code order, shown in that numbering.
        const AnsiString tnc = std::string(c.Tabla) == "alum" ? "DBACH1" : "";
        std::vector<std::string> porN;
        for (tabla->First(); !tabla->Eof(); tabla->Next())
            porN.push_back(tabla->FieldByName("N")->AsString());
        tabla->First();
        ASSERT_FALSE(porN.empty());
        EXPECT_EQ(porN, UnoAEne(porN.size()));
        EXPECT_EQ(Columna(Ejemplo, c.Tabla, "N", c.Orden, tnc), UnoAEne(porN.size()));
    }
    // A step whose screen has no grid (the types): the last grid's table
    // went with its screen, and the grid menu reaches nothing.
    const size_t aulas = Columna(Ejemplo, "aulas", "N").size();
    Paso(F->MITipos);
    ASSERT_NE(F->PantallaDelPaso(), nullptr);
    EXPECT_EQ(F->PantallaDelPaso()->ClassName(), "TTiposForm");
    EXPECT_EQ(F->Estado().TablaActual(), nullptr);
    for (TMenuItem* item : {F->Inserta, F->Suprime, F->Recupera}) item->Click();
    EXPECT_EQ(Columna(Ejemplo, "aulas", "N").size(), aulas);
    EXPECT_TRUE(F->Recupera->Enabled());
}

namespace {

// Where the help text of a read-only rich edit ends, and where its box
// lets it show: the bottom of its last line with text (its top as the edit
// lays it out, and a line of the edit's font as the screen's canvas draws
// it) and the bottom of the edit's text area.
struct TAyudaMedida {
    int Lineas = 0, FinTexto = 0, FinCaja = 0, Primera = 0;
};
TAyudaMedida MideAyuda(TCustomForm* Pantalla, TRichEdit* E) {
    TAyudaMedida m;
    m.Lineas = int(E->Perform(EM_GETLINECOUNT, 0, 0));
    m.Primera = int(E->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
    TRect area;
    E->Perform(EM_GETRECT, 0, PointerToLParam(&area));
    m.FinCaja = area.Bottom;
    // The text's last character that is no line break.
    const AnsiString texto = E->Text();
    const size_t ultimo = texto.find_last_not_of("\r\n");
    if (ultimo == AnsiString::npos) return m;
    const LRESULT donde = E->Perform(EM_POSFROMCHAR, WPARAM(ultimo), 0);
    TCanvas* lienzo = Pantalla->Canvas();
    lienzo->Font()->Assign(E->Font());
    m.FinTexto = int(int16_t(HiWord(uintptr_t(donde)))) + lienzo->TextHeight("\xC1g");
    return m;
}

}  // namespace

// Each record screen's help text shows whole, its last line included, in
// the screen's place and with the fonts it is drawn with; so does the title
// over the subjects' per-group columns, however few of them the course has.
TEST_F(RecordScreens, TheHelpTextsAndTheGroupTitleShowWhole) {
    Abre("DBACH1");
    for (TMenuItem* TControlaForm::*item :
         {&TControlaForm::MISelecCurso, &TControlaForm::MIAlumnos, &TControlaForm::MIAsiCur}) {
        TCustomForm* P = Paso(F->*item);
        ASSERT_NE(P, nullptr);
        SCOPED_TRACE(P->ClassName());
        auto* ayuda = dynamic_cast<TRichEdit*>(P->FindComponent("RichEdit1"));
        ASSERT_NE(ayuda, nullptr);
        const TAyudaMedida m = MideAyuda(P, ayuda);
        EXPECT_GE(m.Lineas, 5);
        EXPECT_EQ(m.Primera, 0) << "the text is not scrolled";
        EXPECT_LE(m.FinTexto, m.FinCaja) << "the last line ends inside the box";
        TRect caja;
        GetWindowRect(ayuda->Handle(), caja);
        TRect panel;
        GetWindowRect(ayuda->Parent()->Handle(), panel);
        EXPECT_LE(caja.Bottom, panel.Bottom) << "the box inside its panel";
        Guarda(P, std::string("ayuda-") + P->ClassName());
    }

    // The subjects of DBACH1, a course of 3 groups: three "G" columns under
    // the title, which is read whole (its blanks too, or the grid cuts it
    // with "...") once the grid is scrolled to it.
    auto* A = dynamic_cast<TAsigCurForm*>(F->PantallaDelPaso());
    ASSERT_NE(A, nullptr);
    TwwDBGrid* g = A->DBGridAsigCurOpt;
    TwwColumn* g1 = g->ColumnByFieldName("NMAXAL1");
    ASSERT_NE(g1, nullptr);
    int columna = g->IndicatorOffset();
    while (columna < g->ColCount() && g->ColumnAt(columna - g->IndicatorOffset())->FieldName() != "NMAXAL1")
        ++columna;
    ASSERT_LT(columna, g->ColCount());
    int mostradas = 0;
    for (int c = columna; c < columna + 30; ++c) mostradas += g->ColWidths(c) > 0;
    EXPECT_EQ(mostradas, 3);
    TRect titulo;
    int primera = 0, ultima = 0;
    g->GetGroupHeaderRect(columna, 0, titulo, false, primera, ultima);
    EXPECT_EQ(primera, columna);
    TCanvas* lienzo = g->Canvas();
    lienzo->Font()->Assign(g->TitleFont());
    EXPECT_EQ(g1->GroupName(), "N\xFAmero m\xE1ximo de alumnos          ");
    EXPECT_LE(lienzo->TextWidth(g1->GroupName()), titulo.Width());
}

// The groups are rebuilt from the stored types in group at each opening:
// the sample school has none stored, so the screen opens on an empty table
// and a group left in the table on disk goes too.
TEST_F(RecordScreens, TheGroupsScreenRebuildsItsTableFromTheTypesInGroup) {
    Abre();
    {
        TTempTable grupos = OpenTempTable(Ejemplo, "grupos");
        grupos->Append();
        grupos->FieldByName("N")->SetAsInteger(1);
        grupos->FieldByName("TNCG")->SetAsString("DESO4A");
        grupos->Post();
    }
    ASSERT_FALSE(Columna(Ejemplo, "grupos", "N").empty());
    TCustomForm* P = Paso(F->Grupos1);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->ClassName(), "TGrupForm");
    EXPECT_EQ(P->Caption(), "Grupos");
    EXPECT_EQ(F->Estado().TablaActual()->Owner(), P);
    EXPECT_TRUE(F->Estado().TablaActual()->IsEmpty());
    EXPECT_TRUE(Columna(Ejemplo, "grupos", "N").empty());
}

// The course is the row under the cursor when the screen closes; the
// caption names it from the first showing on and follows the cursor at once.
// An edit typed into the grid and not posted is posted as the screen closes,
// and the key selected is the one that post gives the row. Back on the
// screen, the cursor is on the first row again, and so is the caption.
TEST_F(RecordScreens, TheCourseSelectedIsTheRowUnderTheCursorWithItsEditPosted) {
    Abre();
    auto* P = dynamic_cast<TCursosForm*>(Paso(F->MISelecCurso));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] DBACH1");
    // In N order: 1BD (DBACH1), 1BN (NBACH1), 4ES (DESO4).
    Teclas("{Down}");
    EXPECT_EQ(P->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] NBACH1");
    EXPECT_EQ(F->Estado().TNCSeleccionado, "") << "nothing is selected before the screen closes";
    // From ABREV (N is the fixed column) over to CURSO, and a new year typed in.
    Teclas("{Tab}{Tab}{Tab}2");
    Paso(F->Nombresdelasasignaturas1);
    EXPECT_EQ(F->Estado().TNCSeleccionado, "NBACH2");
    EXPECT_EQ(F->Estado().Turno, "N");
    EXPECT_EQ(F->Estado().Nivel, "BACH");
    EXPECT_EQ(F->Estado().Curso, "2");
    EXPECT_EQ(Columna(Ejemplo, "cursos", "TNC", "N"),
              (std::vector<std::string>{"DBACH1", "NBACH2", "DESO4"}));

    // Back on step 2 with NBACH2 selected: the caption names the course the
    // next step takes, the row the cursor stands on.
    P = dynamic_cast<TCursosForm*>(Paso(F->MISelecCurso));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->TCursos->FieldByName("TNC")->AsString(), "DBACH1");
    EXPECT_EQ(P->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] DBACH1");
    Paso(F->Nombresdelasasignaturas1);
    EXPECT_EQ(F->Estado().TNCSeleccionado, "DBACH1");
}

// A figure too large for its field, or a text that is no number, typed
// into a grid of a record screen and ended with Enter (which moves on as
// Tab there), is refused with one box in the user's words (the text and
// the field named), the user's text kept in the cell and nothing written;
// Escape gives the row back as it was.
TEST_F(RecordScreens, AFigureTooLargeOrATextThatIsNoNumberIsRefusedWithOneBox) {
    TScriptedDialogs& cajas = Answers();
    Abre("DESO4");
    auto noEsNumero = [](const char* Texto, const char* Campo) {
        return "\xAB" + AnsiString(Texto) + "\xBB no es un n\xFAmero v\xE1lido para el campo " + Campo + ".";
    };
    const struct {
        TMenuItem* TControlaForm::*Item;
        const char* Rejilla;
        const char* Tabla;
        const char* Campo;
        const char* Texto;
        AnsiString Caja;
    } casos[] = {
        {&TControlaForm::MISelecCurso, "DBGridCursos", "cursos", "NGRUP", "1234567",
         "El valor 1234567 no cabe en el campo NGRUP (6,0)"},
        {&TControlaForm::MISelecCurso, "DBGridCursos", "cursos", "MAXALUM", "1234567",
         "El valor 1234567 no cabe en el campo MAXALUM (6,0)"},
        {&TControlaForm::MIAsiCur, "DBGridAsigCurOpt", "asigcur", "NDIV", "1234567",
         "El valor 1234567 no cabe en el campo NDIV (6,0)"},
        {&TControlaForm::MISelecCurso, "DBGridCursos", "cursos", "NGRUP", "3-", noEsNumero("3-", "NGRUP")},
        {&TControlaForm::MISelecCurso, "DBGridCursos", "cursos", "MAXALUM", "2,5,1",
         noEsNumero("2,5,1", "MAXALUM")},
        {&TControlaForm::MIAsiCur, "DBGridAsigCurOpt", "asigcur", "NDIV", "1e", noEsNumero("1e", "NDIV")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Campo) + " " + c.Texto);
        TCustomForm* P = Paso(F->*c.Item);
        ASSERT_NE(P, nullptr);
        const std::vector<std::string> antes = Columna(Ejemplo, c.Tabla, c.Campo);
        TwwDBGrid* g = Celda(P, c.Rejilla, c.Campo);
        ASSERT_NE(g, nullptr);
        const size_t vistas = cajas.Texts().size();
        Teclas((std::string(c.Texto) + "{Enter}").c_str());
        ASSERT_EQ(cajas.Texts().size(), vistas + 1);
        EXPECT_EQ(cajas.Texts().back(), c.Caja);
        EXPECT_EQ(g->SelectedField()->FieldName(), c.Campo) << "the cell stays";
        EXPECT_EQ(g->InplaceEditor()->Text(), c.Texto);
        EXPECT_EQ(Columna(Ejemplo, c.Tabla, c.Campo), antes);
        Teclas("{Esc}{Esc}");
        EXPECT_EQ(g->DataSource()->DataSet()->State(), dsBrowse);
        Paso(F->Profesores1);
        EXPECT_EQ(cajas.Texts().size(), vistas + 1) << "the screen closes with no other box";
        EXPECT_EQ(Columna(Ejemplo, c.Tabla, c.Campo), antes);
    }
}

// A figure wider than its cell in the courses grid, one row high: the cell
// keeps it on one line, Home brings its start into view and Shift+End
// selects it whole with the caret at its end in view.
TEST_F(RecordScreens, ALongFigureInTheCoursesGridScrollsWithTheCaret) {
    Abre("DESO4");
    auto* P = dynamic_cast<TCursosForm*>(Paso(F->MISelecCurso));
    ASSERT_NE(P, nullptr);
    TwwDBGrid* g = P->DBGridCursos;
    // N, ABREV, TURNO, NIVEL, CURSO, NGRUP.
    g->SetSelectedIndex(5);
    Teclas("1234567890");
    TInplaceEdit* e = g->InplaceEditor();
    ASSERT_EQ(e->Text(), "1234567890");
    EXPECT_EQ(e->Perform(EM_GETLINECOUNT), 1);
    TRect r;
    e->Perform(EM_GETRECT, 0, PointerToLParam(&r));
    auto x = [&](int Pos) {
        return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(e->Perform(EM_POSFROMCHAR, WPARAM(Pos)))));
    };
    auto caret = [&] {
        TPoint c;
        EXPECT_TRUE(GetCaretPos(c));
        return c.x;
    };
    ASSERT_GT(x(10) - x(0), r.Width()) << "the figure is wider than its cell";
    EXPECT_LT(x(0), r.Left) << "typing scrolled its start out";
    EXPECT_EQ(caret(), x(10));
    EXPECT_LT(caret(), r.Right);
    Teclas("{Home}");
    EXPECT_GE(x(0), r.Left);
    EXPECT_EQ(caret(), x(0));
    Teclas("{S+End}");
    EXPECT_EQ(e->SelLength(), 10);
    EXPECT_EQ(caret(), x(10));
    EXPECT_LT(caret(), r.Right);
    Teclas("{Esc}{Esc}");
}

// The clipboard copies a line by the position of the fields the screen
// declares (the students' ANULAR last, though the file holds it eighth), so
// a student comes back whole: into its own course, and into another
// course's view, where it keeps its own course key. A teacher's line does
// not fit the classrooms.
TEST_F(RecordScreens, TheLineClipboardCarriesAStudentWholeByTheDeclaredFields) {
    Abre("DESO4");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    TwwTable* alum = P->TAlum;
    // The first student, annulled, with a group and a division.
    alum->First();
    const AnsiString exped = alum->FieldByName("EXPED")->AsString();
    const AnsiString nombre = alum->FieldByName("NOMBRE")->AsString();
    const AnsiString asig1 = alum->FieldByName("ASIG1")->AsString();
    alum->Edit();
    alum->FieldByName("ANULAR")->SetAsBoolean(true);
    alum->FieldByName("GRUPO")->SetAsString("B");
    alum->FieldByName("DIV2")->SetAsString("3");
    alum->Post();
    const int filas = alum->RecordCount();

    Teclas("{C+S}");
    EXPECT_EQ(alum->RecordCount(), filas - 1);
    const std::vector<std::string> campos = Columna("C:\\ZELMOR\\ejemplo", "Deposito", "EXPED");
    EXPECT_EQ(campos, std::vector<std::string>{exped});
    {
        TTempTable deposito = OpenTempTable("C:\\ZELMOR\\ejemplo", "Deposito");
        ASSERT_EQ(deposito->FieldCount(), 48);
        EXPECT_EQ(deposito->Fields()->Fields(47)->FieldName(), "ANULAR");
        EXPECT_TRUE(deposito->FieldByName("ANULAR")->AsBoolean());
    }
    // Back before the third row, twice: each time with that row's N.
    Teclas("{Down}{Down}");
    const int n = alum->FieldByName("N")->AsInteger();
    Teclas("{C+R}");
    Teclas("{C+R}");
    EXPECT_EQ(alum->RecordCount(), filas + 1);
    {
        TTempTable t = NewTempTable("C:\\ZELMOR\\ejemplo", "alum");
        FilterEqual(*t, "EXPED", exped);
        t->Open();
        ASSERT_EQ(t->RecordCount(), 2);
        for (t->First(); !t->Eof(); t->Next()) {
            EXPECT_EQ(t->FieldByName("N")->AsInteger(), n);
            EXPECT_EQ(t->FieldByName("NOMBRE")->AsString(), nombre);
            EXPECT_EQ(t->FieldByName("TNC")->AsString(), "DESO4");
            EXPECT_TRUE(t->FieldByName("ANULAR")->AsBoolean());
            EXPECT_EQ(t->FieldByName("GRUPO")->AsString(), "B");
            EXPECT_EQ(t->FieldByName("DIV2")->AsString(), "3");
            EXPECT_EQ(t->FieldByName("ASIG1")->AsString(), asig1);
        }
    }

    // Another course: the line comes back with its own key, out of that
    // course's view.
    F->Estado().TNCSeleccionado = "DBACH1";
    auto* P7 = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P7, nullptr);
    const int bach = P7->TAlum->RecordCount();
    Teclas("{C+R}");
    EXPECT_EQ(P7->TAlum->RecordCount(), bach);
    EXPECT_EQ(Columna("C:\\ZELMOR\\ejemplo", "alum", "TNC", {}, "DESO4").size(),
              static_cast<size_t>(filas + 2));

    // A teacher (DEPART 40 characters) does not come back as a classroom
    // (EDIFICIO 1): nothing happens, nothing is said.
    Paso(F->Profesores1);
    Teclas("{C+S}");
    const size_t aulas = Columna("C:\\ZELMOR\\ejemplo", "aulas", "N").size();
    Paso(F->Aulas1);
    Teclas("{C+R}");
    EXPECT_EQ(Columna("C:\\ZELMOR\\ejemplo", "aulas", "N").size(), aulas);
}

// The students' table another program gave a field of its own, on the
// students' screen (whose fields are the table's layout): the numbering the
// screen does on opening and an edit keep the field's value in every row,
// and the rows the screen adds (a line inserted, a line brought back from
// the clipboard) leave it blank. python3-dbf makes the field, fills it in
// and reads it back.
TEST_F(RecordScreens, AFieldAnotherProgramAddedKeepsItsValuesThroughTheScreensWrites) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    PonEjemplo("extra");
    const std::string fichero = (Programa / "extra" / "alum.dbf").string();
    std::string antes;
    ASSERT_EQ(OtherWriterAddsExtraField("python3-dbf", fichero, 200, "EXPED", antes), 0) << antes;

    Abre("DESO4", "extra");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    TwwTable* alum = P->TAlum;
    alum->First();
    const AnsiString editado = alum->FieldByName("EXPED")->AsString();
    alum->Edit();
    alum->FieldByName("GRUPO")->SetAsString("B");
    alum->Post();
    // A line inserted before the third row, then the fifth row moved into
    // the clipboard and brought back.
    Teclas("{Down}{Down}{Ins}{Tab}{Tab}Nuevo{Up}");
    Teclas("{Down}{Down}{Down}");
    const AnsiString movido = alum->FieldByName("EXPED")->AsString();
    Teclas("{C+S}{C+R}");
    Paso(F->Profesores1);  // the students' screen goes, and its table with it

    std::string despues;
    ASSERT_EQ(OtherWriterReads("python3-dbf", fichero, {"EXPED", "EXTRA"}, despues), 0) << despues;
    // Every row kept its value but the one moved, which went and came back
    // as a new row, blank as the line inserted.
    std::string esperado;
    std::istringstream lineas(antes);
    for (std::string l; std::getline(lineas, l);)
        if (l.rfind(movido + "|", 0) != 0) esperado += l + "\n";
    EXPECT_EQ(despues, esperado + "|\n" + movido + "|\n");
    ASSERT_EQ(OtherWriterReads("python3-dbf", fichero, {"EXPED", "GRUPO"}, despues), 0) << despues;
    EXPECT_NE(despues.find(editado + "|B\n"), std::string::npos) << despues;
}

// Another program writes the students' table anew and renames it over ours
// while the students' screen shows it. A group typed into a row is refused
// in one box, its edit ended, so that the screen closes with no other box;
// opened again, the screen writes into the table now in its place.
TEST_F(RecordScreens, AStudentsTableAnotherProgramReplacedLetsItsScreenCloseAndOpenAnew) {
    TScriptedDialogs& cajas = Answers();
    Abre("DESO4");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    const std::filesystem::path alum = Programa / "ejemplo" / "alum.dbf";
    const std::filesystem::path nuevo = Programa / "ejemplo" / "alum.nuevo";
    std::filesystem::copy_file(alum, nuevo);
    std::filesystem::rename(nuevo, alum);
    const std::vector<std::string> antes = Columna(Ejemplo, "alum", "GRUPO");

    auto escribeGrupo = [&] {
        auto* g = dynamic_cast<TwwDBGrid*>(TUiDriver::Find(P, "DBGridAlum"));
        ASSERT_NE(g, nullptr);
        g->SetFocus();
        g->SelectField(g->DataSource()->DataSet()->FieldByName("GRUPO"));
        Ui.RunUntilIdle();
        Teclas("B{Down}");
    };
    const size_t vistas = cajas.Texts().size();
    escribeGrupo();
    ASSERT_EQ(cajas.Texts().size(), vistas + 1);
    EXPECT_NE(cajas.Texts().back().find("La tabla alum ha sido sustituida por otro programa"),
              std::string::npos)
        << cajas.Texts().back();
    EXPECT_EQ(P->TAlum->State(), dsBrowse) << "nothing is left to post again";
    EXPECT_EQ(Columna(Ejemplo, "alum", "GRUPO"), antes);
    Paso(F->Profesores1);
    EXPECT_EQ(cajas.Texts().size(), vistas + 1) << "the screen closes with no other box";

    P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    escribeGrupo();
    EXPECT_EQ(cajas.Texts().size(), vistas + 1);
    Paso(F->Profesores1);
    const std::vector<std::string> despues = Columna(Ejemplo, "alum", "GRUPO");
    EXPECT_EQ(std::count(despues.begin(), despues.end(), "B"),
              std::count(antes.begin(), antes.end(), "B") + 1);
}

namespace {

// Every student row of the file number, each as its fields read, one text.
std::vector<std::string> FilasDelAlumno(const AnsiString& Carpeta, const AnsiString& Exped) {
    TTempTable t = NewTempTable(Carpeta, "alum");
    FilterEqual(*t, "EXPED", Exped);
    t->Open();
    std::vector<std::string> filas;
    for (t->First(); !t->Eof(); t->Next()) {
        std::string fila;
        for (const char* campo : {"N", "EXPED", "NOMBRE", "GRUPO", "TNC", "OPCION", "REPITE", "ANULAR",
                                  "ASIG1", "DIV1", "ASIG2", "DIV2"})
            fila += std::string(campo) + "=" + t->FieldByName(campo)->AsString() + " ";
        filas.push_back(fila);
    }
    return filas;
}

}  // namespace

// "&Suprimir línea" moves student A into the clipboard; then a second cut,
// of student B, fails: python3-dbf or Perl XBase deleted an earlier student
// and packed between the two (B's row is no longer at its record, and the
// deletion is refused), or another program of ours is writing the
// students' table (the deletion is refused), or it is writing the
// clipboard (B is deleted, and the clipboard refuses him). Each time the user is told once, the
// clipboard still holds A, B is in the table once with every value he had,
// and "&Recuperar línea" brings A back, never a second B: no student is
// lost and none doubled.
TEST_F(RecordScreens, ACutThatFailsLeavesTheClipboardAndTheTableAsTheyWere) {
    for (const char* otro : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(otro), otro);
    ArrancaOtroPrograma();
    TScriptedDialogs& cajas = Answers();
    Abre("DESO4");
    const std::filesystem::path alum = Programa / "ejemplo" / "alum.dbf";
    const std::filesystem::path deposito = Programa / "ejemplo" / "Deposito.dbf";
    const struct {
        const char* Que;
        std::function<void()> Falla, Suelta;
        const char* Dice;     // the start of the box's text
        bool Entero = false;  // Dice is the whole of it: the table's name ends it
    } casos[] = {
        {"python3-dbf deleted an earlier student and packed",
         [&] {
             OtherWriterWritesInOurTick("python3-dbf", alum.string(), {"delete:1", "pack"});
         },
         [] {}, "No se ha borrado nada: la fila de la tabla alum ("},
        {"Perl XBase deleted an earlier student and packed",
         [&] {
             OtherWriterWritesInOurTick("perl-xbase", alum.string(), {"delete:1", "pack"});
         },
         [] {}, "No se ha borrado nada: la fila de la tabla alum ("},
        {"another program writes the students' table", [&] { Pide("toma " + alum.string()); },
         [&] { Pide("suelta"); }, "La tabla alum est\xE1 siendo usada por otro usuario"},
        {"another program writes the clipboard", [&] { Pide("toma " + deposito.string()); },
         [&] { Pide("suelta"); },
         "No se ha suprimido la l\xEDnea: no se ha podido guardar en Deposito.dbf, donde se guarda la "
         "l\xEDnea suprimida para recuperarla (La tabla Deposito est\xE1 siendo usada por otro usuario)."
         " La fila sigue en la tabla alum.",
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Que);
        auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
        ASSERT_NE(P, nullptr);
        TwwTable* tabla = P->TAlum;
        tabla->First();
        const AnsiString a = tabla->FieldByName("EXPED")->AsString();
        const std::vector<std::string> filaA = FilasDelAlumno(Ejemplo, a);
        Teclas("{C+S}");
        ASSERT_EQ(Columna(Ejemplo, "Deposito", "EXPED"), std::vector<std::string>{a});
        // B: a student the screen shows whose record comes after the first.
        while (RegistroDelAlumno(alum, tabla->FieldByName("EXPED")->AsString()) <= 1) Teclas("{Down}");
        const AnsiString b = tabla->FieldByName("EXPED")->AsString();
        const std::vector<std::string> filaB = FilasDelAlumno(Ejemplo, b);
        ASSERT_EQ(filaB.size(), 1u);
        // The screen's table lets go of its write session only when it closes.
        if (std::string(c.Que).find("students'") != std::string::npos) {
            Paso(F->Profesores1);
            c.Falla();
            P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
            ASSERT_NE(P, nullptr);
            tabla = P->TAlum;
            // Its renumbering was refused (a box): no edit is left to post at every move.
            EXPECT_EQ(tabla->State(), dsBrowse);
            ASSERT_TRUE(tabla->Locate("EXPED", TVariant(b), {}));
        } else {
            c.Falla();
        }

        const size_t vistas = cajas.Texts().size();
        Teclas("{C+S}");
        const std::vector<AnsiString> textos = cajas.Texts();
        ASSERT_EQ(textos.size(), vistas + 1) << "one box";
        if (c.Entero) EXPECT_EQ(textos.back(), c.Dice);
        else EXPECT_EQ(textos.back().rfind(c.Dice, 0), 0u) << textos.back();
        EXPECT_EQ(Columna(Ejemplo, "Deposito", "EXPED"), std::vector<std::string>{a})
            << "the clipboard holds the line moved before";
        EXPECT_EQ(FilasDelAlumno(Ejemplo, b), filaB) << "the student stays, as he was";
        EXPECT_TRUE(FilasDelAlumno(Ejemplo, a).empty());
        EXPECT_TRUE(F->Recupera->Enabled());

        c.Suelta();
        Teclas("{C+R}");
        EXPECT_EQ(FilasDelAlumno(Ejemplo, b), filaB) << "never a second copy of the student refused";
        const std::vector<std::string> vuelta = FilasDelAlumno(Ejemplo, a);
        ASSERT_EQ(vuelta.size(), 1u) << "the line moved before comes back";
        // Back with the N of the row it went before, every other value its own.
        EXPECT_EQ(vuelta[0].substr(vuelta[0].find(" EXPED=")), filaA[0].substr(filaA[0].find(" EXPED=")));
        Paso(F->Profesores1);
    }

    // A line being typed in is in no file: the clipboard refusing it leaves
    // it being typed, and the clipboard with its line.
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    const std::vector<std::string> guardada = Columna(Ejemplo, "Deposito", "EXPED");
    P->TAlum->Insert();
    P->TAlum->FieldByName("EXPED")->SetAsString("9999");
    Pide("toma " + deposito.string());
    Teclas("{C+S}");
    EXPECT_EQ(cajas.Texts().back().rfind(
                  "No se ha suprimido la l\xEDnea: no se ha podido guardar en Deposito.dbf", 0),
              0u)
        << cajas.Texts().back();
    EXPECT_EQ(P->TAlum->State(), dsInsert);
    EXPECT_EQ(P->TAlum->FieldByName("EXPED")->AsString(), "9999");
    EXPECT_EQ(Columna(Ejemplo, "Deposito", "EXPED"), guardada);
    Pide("suelta");
    Teclas("{C+S}");
    EXPECT_EQ(P->TAlum->State(), dsBrowse);
    EXPECT_EQ(Columna(Ejemplo, "Deposito", "EXPED"), std::vector<std::string>{"9999"});
    EXPECT_TRUE(FilasDelAlumno(Ejemplo, "9999").empty());
}

// Another program of ours moved a student into the folder's clipboard and
// is writing it; this program has moved no line yet. Its first cut is
// refused by the clipboard: the student stays, the clipboard stays closed
// here, and "&Recuperar línea" brings back nothing, never the line the
// other program moved.
TEST_F(RecordScreens, AFirstCutTheClipboardRefusesLeavesItClosed) {
    ArrancaOtroPrograma();
    TScriptedDialogs& cajas = Answers();
    Abre("DESO4");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    // The other program's line, with the fields of the screen's students.
    {
        TTempTable deposito = NewTempTable(Ejemplo, "Deposito");
        deposito->FieldDefs()->Clear();
        for (int i = 0; i < P->TAlum->FieldCount(); ++i) {
            TField* f = P->TAlum->Fields()->Fields(i);
            deposito->FieldDefs()->Add(f->FieldName(), f->DataType(),
                                       f->DataType() == ftString ? f->Size() : 0);
        }
        deposito->IndexDefs()->Clear();
        deposito->CreateTable();
        deposito->Open();
        deposito->Append();
        deposito->FieldByName("EXPED")->SetAsString("9999");
        deposito->Post();
    }
    Pide("toma " + (Programa / "ejemplo" / "Deposito.dbf").string());
    const AnsiString a = P->TAlum->FieldByName("EXPED")->AsString();
    const std::vector<std::string> filaA = FilasDelAlumno(Ejemplo, a);

    const size_t vistas = cajas.Texts().size();
    Teclas("{C+S}");
    ASSERT_EQ(cajas.Texts().size(), vistas + 1) << "one box";
    EXPECT_EQ(cajas.Texts().back().rfind(
                  "No se ha suprimido la l\xEDnea: no se ha podido guardar en Deposito.dbf", 0),
              0u)
        << cajas.Texts().back();
    EXPECT_EQ(FilasDelAlumno(Ejemplo, a), filaA) << "the student stays, as he was";
    const TTable* deposito = F->Estado().TablaDeposito();
    EXPECT_TRUE(!deposito || !deposito->Active());

    Pide("suelta");
    Teclas("{C+R}");
    EXPECT_TRUE(FilasDelAlumno(Ejemplo, "9999").empty()) << "the other program's line came back here";
    EXPECT_EQ(FilasDelAlumno(Ejemplo, a), filaA);
}

// A name typed into a student's cell, with no Return, then a command of
// the grid menu: the cut (Ctrl+S), the line inserted (Ins) and the line
// brought back (Ctrl+R) each first settle the text as leaving the row
// would (the cell's text into the field, the edit posted), and act on the
// row as saved: the cut moves the student with the name typed, which
// Ctrl+R brings back. When python3-dbf changed the student's row after the
// edit began, the post is refused in one box naming the name not saved,
// and the command does nothing: the clipboard and the table stay as they
// were. A new line being typed in is cut as typed, and never written.
TEST_F(RecordScreens, TheGridMenuTakesTheTextBeingTypedOrSaysItWasNotSaved) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TScriptedDialogs& cajas = Answers();
    Abre("DESO4");
    const std::filesystem::path alum = Programa / "ejemplo" / "alum.dbf";
    int vez = 0;
    const struct {
        const char* Teclas;
        const char* Vuelta;  // what brings the student back to the table, as he was saved
    } casos[] = {{"{C+S}", "{C+R}"}, {"{Ins}", "{Esc}"}, {"{C+R}", ""}};
    for (const bool cambiada : {false, true})
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.Teclas) + (cambiada ? ", the row changed by python3-dbf" : ""));
            const AnsiString nuevo = "Alcaniz Zuniga, Adriana " + std::to_string(++vez);
            const std::string grupo = "Z" + std::to_string(vez);  // another value each time
            auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
            ASSERT_NE(P, nullptr);
            TwwTable* tabla = P->TAlum;
            // The last student in the clipboard, for Ctrl+R to bring back.
            Teclas("{C+End}{C+S}{C+Home}{Down}");
            const std::vector<std::string> deposito = Columna(Ejemplo, "Deposito", "EXPED");
            ASSERT_EQ(deposito.size(), 1u);
            const AnsiString exped = tabla->FieldByName("EXPED")->AsString();
            const std::vector<std::string> antes = FilasDelAlumno(Ejemplo, exped);
            ASSERT_EQ(antes.size(), 1u);
            const int filas = tabla->RecordCount();
            ASSERT_NE(Celda(P, "DBGridAlum", "NOMBRE"), nullptr);
            Teclas("A");
            ASSERT_EQ(tabla->State(), dsEdit);
            if (cambiada)
                OtherWriterWritesNow(
                    "python3-dbf", alum.string(),
                    {"update:" + std::to_string(RegistroDelAlumno(alum, exped)) + ":GRUPO=" + grupo});
            Teclas(nuevo.substr(1).c_str());
            const size_t vistas = cajas.Texts().size();
            Teclas(c.Teclas);
            if (cambiada) {
                const std::vector<AnsiString> textos = cajas.Texts();
                ASSERT_EQ(textos.size(), vistas + 1) << "one box";
                EXPECT_EQ(textos.back().rfind("No se ha guardado el cambio: la fila de la tabla alum (", 0),
                          0u)
                    << textos.back();
                EXPECT_NE(
                    textos.back().find("No se han guardado estos valores: NOMBRE \xAB" + nuevo + "\xBB."),
                    AnsiString::npos)
                    << textos.back();
                EXPECT_EQ(tabla->State(), dsBrowse);
                EXPECT_EQ(tabla->RecordCount(), filas) << "nothing cut, inserted or brought back";
                EXPECT_EQ(Columna(Ejemplo, "Deposito", "EXPED"), deposito);
                const std::vector<std::string> ahora = FilasDelAlumno(Ejemplo, exped);
                ASSERT_EQ(ahora.size(), 1u);
                EXPECT_NE(ahora[0].find(" GRUPO=" + grupo + " "), std::string::npos)
                    << "the other program's change stays";
                EXPECT_EQ(ahora[0].find(nuevo), std::string::npos);
            } else {
                EXPECT_EQ(cajas.Texts().size(), vistas) << cajas.Texts().back();
                if (std::string(c.Teclas) == "{C+S}") {
                    EXPECT_EQ(Columna(Ejemplo, "Deposito", "EXPED"), std::vector<std::string>{exped});
                    EXPECT_EQ(Columna(Ejemplo, "Deposito", "NOMBRE"), std::vector<std::string>{nuevo});
                    EXPECT_TRUE(FilasDelAlumno(Ejemplo, exped).empty());
                }
                Teclas(c.Vuelta);
                EXPECT_EQ(tabla->State(), dsBrowse);
                const std::vector<std::string> ahora = FilasDelAlumno(Ejemplo, exped);
                ASSERT_EQ(ahora.size(), 1u);
                EXPECT_NE(ahora[0].find(" NOMBRE=" + nuevo + " "), std::string::npos) << ahora[0];
                EXPECT_EQ(cajas.Texts().size(), vistas);
            }
            Paso(F->Profesores1);
        }

    const AnsiString nuevo = "Nueva Alumna, Una";
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    const int filas = P->TAlum->RecordCount();
    Teclas("{Ins}");
    ASSERT_NE(Celda(P, "DBGridAlum", "NOMBRE"), nullptr);
    Teclas((nuevo + "{C+S}").c_str());
    EXPECT_EQ(P->TAlum->State(), dsBrowse);
    EXPECT_EQ(P->TAlum->RecordCount(), filas);
    EXPECT_EQ(Columna(Ejemplo, "Deposito", "NOMBRE"), std::vector<std::string>{nuevo});
    EXPECT_EQ(Columna(Ejemplo, "alum", "NOMBRE").size(), Columna(Ejemplo, "alum", "EXPED").size());
    const std::vector<std::string> nombres = Columna(Ejemplo, "alum", "NOMBRE");
    EXPECT_EQ(std::count(nombres.begin(), nombres.end(), std::string(nuevo)), 0);
}

// "&Insertar lÃ­nea" on the k-th row: a new row numbered k before it, with
// the course's key; left untouched, it goes when the cursor leaves it. A
// row added past the last row then takes the next number of its own
// table, not the one the line inserted took: the course's students, and
// the courses (numbered 1..3).
TEST_F(RecordScreens, AnInsertedLineTakesTheNumberOfTheRowItGoesBefore) {
    Abre("DESO4");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    const int filas = P->TAlum->RecordCount();
    Teclas("{Down}{Down}{Down}{Down}{Ins}");
    EXPECT_EQ(P->TAlum->State(), dsInsert);
    EXPECT_EQ(P->TAlum->FieldByName("N")->AsInteger(), 5);
    EXPECT_EQ(P->TAlum->FieldByName("TNC")->AsString(), "DESO4");
    // From ANULAR (N is the fixed column) over to NOMBRE; going up posts it.
    Teclas("{Tab}{Tab}Nuevo{Up}");
    EXPECT_EQ(P->TAlum->State(), dsBrowse);
    EXPECT_EQ(P->TAlum->RecordCount(), filas + 1);
    const std::vector<std::string> enCurso = Columna(Ejemplo, "alum", "N", "N", "DESO4");
    EXPECT_EQ(std::count(enCurso.begin(), enCurso.end(), "5"), 2) << "the old fifth row keeps its 5";
    Teclas("{C+End}{Down}");
    ASSERT_EQ(P->TAlum->State(), dsInsert);
    EXPECT_EQ(P->TAlum->FieldByName("N")->AsInteger(), filas + 1);
    Teclas("{Esc}");
    auto* C = dynamic_cast<TCursosForm*>(Paso(F->MISelecCurso));
    ASSERT_NE(C, nullptr);
    ASSERT_EQ(C->TCursos->RecordCount(), 3);
    Teclas("{C+End}{Down}");
    ASSERT_EQ(C->TCursos->State(), dsInsert);
    EXPECT_EQ(C->TCursos->FieldByName("N")->AsInteger(), 4);
    Teclas("{Esc}");
    auto* A = dynamic_cast<TAulasForm*>(Paso(F->Aulas1));
    ASSERT_NE(A, nullptr);
    const int aulas = A->TAulas->RecordCount();
    ASSERT_GT(aulas, 0);
    Teclas("{C+End}{Down}");
    ASSERT_EQ(A->TAulas->State(), dsInsert);
    EXPECT_EQ(A->TAulas->FieldByName("N")->AsInteger(), aulas + 1) << "a new classroom follows the last";
    Teclas("{Esc}");
    // So do a new teacher and a new subject name.
    for (TMenuItem* TControlaForm::*item :
         {&TControlaForm::Profesores1, &TControlaForm::Nombresdelasasignaturas1}) {
        TCustomForm* Q = Paso(F->*item);
        ASSERT_NE(Q, nullptr);
        SCOPED_TRACE(Q->ClassName());
        TTable* t = F->Estado().TablaActual();
        ASSERT_NE(t, nullptr);
        const int filas = t->RecordCount();
        ASSERT_GT(filas, 0);
        Teclas("{C+End}{Down}");
        ASSERT_EQ(t->State(), dsInsert);
        EXPECT_EQ(t->FieldByName("N")->AsInteger(), filas + 1);
        Teclas("{Esc}");
    }
}

// A name typed into the teachers' or the subject names' grid and not yet
// posted is in the table once the user has moved on to another step.
TEST_F(RecordScreens, ANameBeingTypedIsStoredWhenTheUserMovesOn) {
    Abre("DESO4");
    struct {
        TMenuItem* TControlaForm::*Item;
        const char* Rejilla;
        const char* Tabla;
    } casos[] = {
        {&TControlaForm::Profesores1, "DBGridProfes", "prof"},
        {&TControlaForm::Nombresdelasasignaturas1, "DBGridNomAsg", "nomasg"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Tabla);
        TCustomForm* P = Paso(F->*c.Item);
        ASSERT_NE(P, nullptr);
        ASSERT_NE(Celda(P, c.Rejilla, "NOMBRE"), nullptr);
        Ui.Type("Pendiente Sin Guardar");
        Ui.RunUntilIdle();
        EXPECT_EQ(F->Estado().TablaActual()->State(), dsEdit);
        Paso(F->Aulas1);
        const std::vector<std::string> nombres = Columna(Ejemplo, c.Tabla, "NOMBRE");
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), "Pendiente Sin Guardar"), 1);
    }
}

// The bulk commands from their buttons, on the course's students only; the
// code typed is matched exactly.
TEST_F(RecordScreens, TheBulkCommandsWorkOnTheCoursesStudents) {
    Abre("DESO4");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    auto anulados = [&](const AnsiString& TNC) {
        std::vector<std::string> v = Columna(Ejemplo, "alum", "ANULAR", {}, TNC);
        return std::count(v.begin(), v.end(), "True");
    };
    auto conMat = [&] {
        size_t n = 0;
        TTempTable t = NewTempTable(Ejemplo, "alum");
        FiltraPorCurso(*t, "DESO4");
        t->Open();
        for (t->First(); !t->Eof(); t->Next())
            for (const AnsiString& a : Numerados("ASIG", HuecosAsignatura))
                if (t->FieldByName(a)->AsString() == "MAT") {
                    ++n;
                    break;
                }
        return n;
    };
    const size_t alumnos = Columna(Ejemplo, "alum", "N", {}, "DESO4").size();
    const long otros = anulados("DBACH1");
    Pulsa(P->EdAsig);
    Ui.Type("mat");
    Pulsa(P->BAnular);
    Ui.RunUntilIdle();
    EXPECT_EQ(anulados("DESO4"), 0) << "the code is matched as typed";
    P->EdAsig->SetText("MAT");
    Pulsa(P->BAnular);
    Ui.RunUntilIdle();
    ASSERT_GT(conMat(), 0u);
    EXPECT_EQ(static_cast<size_t>(anulados("DESO4")), conMat());
    Pulsa(P->BInvertirAnular);
    Ui.RunUntilIdle();
    EXPECT_EQ(static_cast<size_t>(anulados("DESO4")), alumnos - conMat());
    Pulsa(P->BLimpiarAnular);
    Ui.RunUntilIdle();
    EXPECT_EQ(anulados("DESO4"), 0);
    EXPECT_EQ(anulados("DBACH1"), otros);
    EXPECT_EQ(P->TAlum->FieldByName("N")->AsInteger(), 1) << "each command ends on the first row";
}

// A course key holding an apostrophe still names exactly its students: the
// filter quotes it.
TEST_F(RecordScreens, ACourseKeyWithAnApostropheShowsOnlyItsStudents) {
    Abre();
    {
        TTempTable t = OpenTempTable(Ejemplo, "alum");
        for (const char* tnc : {"D'ES1", "D'ES1' or TNC<>'"}) {
            t->Append();
            t->FieldByName("NOMBRE")->SetAsString(tnc);
            t->FieldByName("TNC")->SetAsString(tnc);
            t->Post();
        }
    }
    F->Estado().TNCSeleccionado = "D'ES1";
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->TAlum->RecordCount(), 1);
    EXPECT_EQ(P->TAlum->FieldByName("NOMBRE")->AsString(), "D'ES1");
}

// A school of 3,000 students: the students screen shows exactly the
// course's students, numbered 1..n in name order, and the line clipboard
// and a bulk command work through the whole course.
TEST_F(RecordScreens, AtASchoolOfThousandsTheStudentsScreenShowsItsWholeCourse) {
    const TEscuelaEjemplo escuela = GeneraEscuela(SemillaEjemplo + 7, 3000);
    EscribeIntercambio(escuela.Intercambio, "C:\\GRANDE");
    PreparaCarpetaDatos(escuela, "C:\\GRANDE", "C:\\ZELMOR\\grande");
    // The biggest course.
    std::map<std::string, size_t> porCurso;
    for (const std::string& tnc : Columna("C:\\ZELMOR\\grande", "alum", "TNC")) ++porCurso[tnc];
    auto mayor = std::max_element(porCurso.begin(), porCurso.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_GT(mayor->second, 200u);
    Abre(mayor->first, "grande");
    auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(static_cast<size_t>(P->TAlum->RecordCount()), mayor->second);
    EXPECT_EQ(Columna("C:\\ZELMOR\\grande", "alum", "N", "NOMBRE", mayor->first), UnoAEne(mayor->second));
    // The last student out and back, before the first.
    Teclas("{C+End}{C+S}{C+Home}{C+R}");
    EXPECT_EQ(static_cast<size_t>(P->TAlum->RecordCount()), mayor->second);
    Pulsa(P->BInvertirAnular);
    Ui.RunUntilIdle();
    const std::vector<std::string> anular = Columna("C:\\ZELMOR\\grande", "alum", "ANULAR", {}, mayor->first);
    EXPECT_EQ(static_cast<size_t>(std::count(anular.begin(), anular.end(), "True")), mayor->second);
}

// The students screen as the staff see it, against its reference picture.
TEST_F(RecordScreens, TheStudentsScreenLooksAsItsReference) {
    Abre("DESO4");
    TCustomForm* P = Paso(F->MIAlumnos);
    ASSERT_NE(P, nullptr);
    Guarda(P, "alumnos");
    EXPECT_TRUE(
        MatchesReferencePicture(Ui.Picture(P), ZELMOR_SOURCE_DIR "/tests/shell/reference/alumnos.png"));
}

// The subjects of the course: the optional grid shows "G1" to "G<NGRUP>"
// only, NGRUP taken within 0..30 (a negative count hides no other column);
// closing the screen gives the common and unused subjects as many
// divisions and teachers as the course has groups, and no limit.
TEST_F(RecordScreens, TheSubjectsScreenShowsTheCoursesGroupsAndFixesTheirFiguresOnClose) {
    Abre("DESO4");
    const struct {
        int NGrup;
        int Visibles;  // of G1 .. G30
    } casos[] = {{4, 4}, {0, 0}, {-5, 0}, {-12, 0}, {30, 30}, {45, 30}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.NGrup);
        {
            TTempTable cursos = OpenTempTable(Ejemplo, "cursos", "TNC");
            ASSERT_TRUE(cursos->FindKey({TVarRec(AnsiString("DESO4"))}));
            cursos->Edit();
            cursos->FieldByName("NGRUP")->SetAsInteger(c.NGrup);
            cursos->Post();
        }
        auto* P = dynamic_cast<TAsigCurForm*>(Paso(F->MIAsiCur));
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Caption(), "Asignaturas de [C:\\ZELMOR\\ejemplo\\] DESO4");
        EXPECT_EQ(F->Estado().TablaActual(), P->TAsigCurOpt);
        TwwDBGrid* g = P->DBGridAsigCurOpt;
        ASSERT_EQ(g->ColCount(), 40);
        for (int col = 1; col < 10; ++col) EXPECT_GT(g->ColWidths(col), 0) << col;
        for (int n = 1; n <= 30; ++n) EXPECT_EQ(g->ColWidths(n + 9) > 0, n <= c.Visibles) << "G" << n;
        // Each grid holds its class.
        for (auto [tabla, tipo] : {std::pair{P->TAsigCurOpt, 1}, {P->TAsigCurCom, 2}, {P->TAsigCurNoUs, 3}})
            for (tabla->First(); !tabla->Eof(); tabla->Next())
                EXPECT_EQ(tabla->FieldByName("TIPO")->AsInteger(), tipo);
        EXPECT_FALSE(P->TAsigCurCom->IsEmpty());
        // Whatever was typed in a common row, closing fixes it.
        P->TAsigCurCom->First();
        P->TAsigCurCom->Edit();
        P->TAsigCurCom->FieldByName("MAXALUM")->SetAsInteger(17);
        Paso(F->Profesores1);
        const int grupos = std::clamp(c.NGrup, 0, 30);
        TTempTable asigcur = NewTempTable(Ejemplo, "asigcur");
        FiltraPorCurso(*asigcur, "DESO4");
        asigcur->Open();
        for (asigcur->First(); !asigcur->Eof(); asigcur->Next()) {
            if (asigcur->FieldByName("TIPO")->AsInteger() == 1) continue;
            EXPECT_EQ(asigcur->FieldByName("NDIV")->AsInteger(), grupos);
            EXPECT_EQ(asigcur->FieldByName("NPROF")->AsInteger(), grupos);
            EXPECT_EQ(asigcur->FieldByName("MAXALUM")->AsInteger(), 0);
        }
    }
}

// The subjects screen's own rules through its tables: a row typed in takes
// its grid's class and the next number; a change of CUENTA or NASALUM
// reaches the whole optional block; the clipboard carries a line between
// the common and the unused grids (13 declared fields each) but not into
// the optional one (43).
TEST_F(RecordScreens, TheSubjectsScreenNumbersNewRowsFollowsBlocksAndKeepsTheClipboardToItsShape) {
    Abre("DESO4");
    auto* P = dynamic_cast<TAsigCurForm*>(Paso(F->MIAsiCur));
    ASSERT_NE(P, nullptr);
    TwwTable* opt = P->TAsigCurOpt;
    ASSERT_GE(opt->RecordCount(), 3);
    int mayorN = 0;
    for (const std::string& n : Columna(Ejemplo, "asigcur", "N", {}, "DESO4"))
        mayorN = std::max(mayorN, std::stoi(n));

    // Two optional subjects in block 2, a third in block 0.
    std::vector<AnsiString> bloque2;
    opt->First();
    for (int i = 0; i < 3; ++i, opt->Next()) {
        opt->Edit();
        opt->FieldByName("BLOPT")->SetAsInteger(i < 2 ? 2 : 0);
        opt->Post();
        if (i < 2) bloque2.push_back(opt->FieldByName("ASIG")->AsString());
    }
    std::map<std::string, std::pair<bool, int>> antes;
    for (opt->First(); !opt->Eof(); opt->Next())
        antes[opt->FieldByName("ASIG")->AsString()] = {opt->FieldByName("CUENTA")->AsBoolean(),
                                                       opt->FieldByName("NASALUM")->AsInteger()};
    // The block follows the change at once (its rows posted on the way).
    opt->First();
    opt->Edit();
    opt->FieldByName("CUENTA")->SetAsBoolean(false);
    opt->CheckBrowseMode();
    opt->First();
    opt->Edit();
    opt->FieldByName("NASALUM")->SetAsInteger(7);
    opt->CheckBrowseMode();
    {
        TTempTable t = NewTempTable(Ejemplo, "asigcur");
        FiltraPorClase(*t, "DESO4", TipoOptativa);
        t->Open();
        for (t->First(); !t->Eof(); t->Next()) {
            const bool enBloque = t->FieldByName("BLOPT")->AsInteger() == 2;
            const std::string asig = t->FieldByName("ASIG")->AsString();
            SCOPED_TRACE(asig);
            EXPECT_EQ(t->FieldByName("CUENTA")->AsBoolean(), enBloque ? false : antes[asig].first);
            EXPECT_EQ(t->FieldByName("NASALUM")->AsInteger(), enBloque ? 7 : antes[asig].second);
        }
    }

    // A new common subject from the grid menu, in the common grid.
    // A click on a grid's first row gives it the focus.
    auto entra = [&](TwwDBGrid* Rejilla) {
        Clock.Advance(1000);
        Ui.Click(Rejilla, TPoint(40, 28));
        Ui.RunUntilIdle();
    };
    entra(P->DBGridAsigCurCom);
    EXPECT_EQ(F->Estado().TablaActual(), P->TAsigCurCom);
    Teclas("{Ins}");
    EXPECT_EQ(P->TAsigCurCom->FieldByName("N")->AsInteger(), mayorN + 1);
    EXPECT_EQ(P->TAsigCurCom->FieldByName("TIPO")->AsInteger(), TipoComun);
    EXPECT_EQ(P->TAsigCurCom->FieldByName("TNC")->AsString(), "DESO4");
    EXPECT_TRUE(P->TAsigCurCom->FieldByName("MOSTRAR")->AsBoolean());
    P->TAsigCurCom->Cancel();

    // A common line out, into the unused grid; not into the optional one.
    const int comunes = P->TAsigCurCom->RecordCount();
    const int noUsadas = P->TAsigCurNoUs->RecordCount();
    const int optativas = opt->RecordCount();
    Teclas("{C+S}");
    EXPECT_EQ(P->TAsigCurCom->RecordCount(), comunes - 1);
    entra(P->DBGridAsigCurOpt);
    EXPECT_EQ(F->Estado().TablaActual(), opt);
    Teclas("{C+R}");
    EXPECT_EQ(opt->RecordCount(), optativas);
    entra(P->DBGridAsigCurNoUs);
    EXPECT_EQ(F->Estado().TablaActual(), P->TAsigCurNoUs);
    Teclas("{C+R}");
    // Brought back with its TIPO 2, it leaves the unused class's view.
    EXPECT_EQ(P->TAsigCurNoUs->RecordCount(), noUsadas);
    EXPECT_EQ(Columna(Ejemplo, "asigcur", "N", {}, "DESO4").size(),
              static_cast<size_t>(comunes + noUsadas + optativas));
}

// The optional subjects show in the order of their numbers (given again in
// the order of their names at each opening); the common and the unused
// ones in the order of their names, which is not that of their numbers:
// the sample numbers its common subjects LCL, MAT, ING, GEH, EF, and two
// subjects no student takes are added here out of order.
TEST_F(RecordScreens, TheSubjectsGridsShowTheirRowsInTheirOrder) {
    Abre("DESO4");
    {
        TTempTable asigcur = OpenTempTable(Ejemplo, "asigcur", "N");
        for (auto [asig, n] : {std::pair{"ZOO", 20}, {"AAA", 21}}) {
            asigcur->Append();
            asigcur->FieldByName("TNC")->SetAsString("DESO4");
            asigcur->FieldByName("N")->SetAsInteger(n);
            asigcur->FieldByName("ASIG")->SetAsString(asig);
            asigcur->FieldByName("TIPO")->SetAsInteger(TipoNoUsada);
            asigcur->Post();
        }
    }
    auto* P = dynamic_cast<TAsigCurForm*>(Paso(F->MIAsiCur));
    ASSERT_NE(P, nullptr);
    auto filas = [](TwwTable* Tabla) {
        std::vector<std::string> asig;
        for (Tabla->First(); !Tabla->Eof(); Tabla->Next())
            asig.push_back(Tabla->FieldByName("ASIG")->AsString());
        return asig;
    };
    EXPECT_EQ(filas(P->TAsigCurOpt), (std::vector<std::string>{"ATE", "BIO", "CAP", "ECO", "FQ", "FRA", "IAE",
                                                               "INF", "LAT", "MUS", "PLA", "REL", "TEC"}));
    EXPECT_EQ(filas(P->TAsigCurCom), (std::vector<std::string>{"EF", "GEH", "ING", "LCL", "MAT"}));
    EXPECT_EQ(filas(P->TAsigCurNoUs), (std::vector<std::string>{"AAA", "ZOO"}));
}

// A new optional subject typed in its grid, in the block of two others:
// the figure typed in "Asig. cada alumno", or "Tener en cuenta" changed,
// before the row was ever stored reaches the whole block at once; the new
// row is stored on the way and stays the row the user is on.
TEST_F(RecordScreens, ANewOptionalSubjectsFiguresReachItsBlockBeforeItWasEverStored) {
    const struct {
        const char* Campo;
        const char* Tecleado;  // typed into the cell; none: the check box changed
        const char* Valor;     // what every row of the block holds then
        const char* Bloque;    // a block no subject of the sample has
        const char* Asig;
    } casos[] = {{"NASALUM", "3", "3", "8", "ZZY"}, {"CUENTA", nullptr, "False", "9", "ZZZ"}};
    // An error of the handler would come as a message box: it is kept here.
    TScriptedDialogs& cajas = Answers();
    Abre("DESO4");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Campo);
        auto* P = dynamic_cast<TAsigCurForm*>(Paso(F->MIAsiCur));
        ASSERT_NE(P, nullptr);
        TwwTable* opt = P->TAsigCurOpt;
        TwwDBGrid* g = P->DBGridAsigCurOpt;
        opt->First();
        for (int i = 0; i < 2; ++i, opt->Next()) {
            opt->Edit();
            opt->FieldByName("BLOPT")->SetAsString(c.Bloque);
            opt->Post();
        }
        auto columna = [&](const char* Campo) {
            for (int i = 0; i < g->Selected()->Count(); ++i)
                if (g->Selected()->Strings(i).rfind(AnsiString(Campo) + "\t", 0) == 0) return i;
            ADD_FAILURE() << "no column " << Campo;
            return 0;
        };
        auto teclea = [&](const char* Campo, const char* Texto) {
            g->SetSelectedIndex(columna(Campo));
            Ui.Type(Texto);
            Ui.RunUntilIdle();
        };
        g->SetFocus();
        Teclas("{Ins}");
        ASSERT_EQ(opt->State(), dsInsert);
        teclea("ASIG", c.Asig);
        teclea("BLOPT", c.Bloque);
        if (c.Tecleado) {
            teclea(c.Campo, c.Tecleado);
            Teclas("{Tab}");
        } else {
            g->SetSelectedIndex(columna(c.Campo));
            opt->FieldByName(c.Campo)->SetAsBoolean(false);
            Ui.RunUntilIdle();
        }
        EXPECT_EQ(cajas.Texts(), std::vector<AnsiString>{}) << "no error";
        EXPECT_EQ(opt->State(), dsBrowse);
        EXPECT_EQ(opt->FieldByName("ASIG")->AsString(), c.Asig) << "the new row is the current one";
        TTempTable t = NewTempTable(Ejemplo, "asigcur");
        FiltraPorClase(*t, "DESO4", TipoOptativa);
        t->Open();
        int enBloque = 0;
        for (t->First(); !t->Eof(); t->Next()) {
            if (t->FieldByName("BLOPT")->AsString() != c.Bloque) continue;
            ++enBloque;
            EXPECT_EQ(t->FieldByName(c.Campo)->AsString(), c.Valor) << t->FieldByName("ASIG")->AsString();
        }
        EXPECT_EQ(enBloque, 3) << "the new row is stored";
        Paso(F->Profesores1);
    }
}

// Leaving the program closes the step's screen as a move closes it: a
// student's name typed into the grid and not yet posted is in the table
// afterwards, whichever way the user leaves.
class LeavingWithAnEditPending : public RecordScreens {
protected:
    enum TSalida { BotonSalir, MenuSalir, CierrePrincipal };
    void TecleaYSale(TSalida Salida) {
        Abre("DESO4");
        auto* P = dynamic_cast<TAlumForm*>(Paso(F->MIAlumnos));
        ASSERT_NE(P, nullptr);
        const AnsiString exped = P->TAlum->FieldByName("EXPED")->AsString();
        // From ANULAR (N is the fixed column) over to NOMBRE.
        Teclas("{Tab}{Tab}");
        Ui.Type("Pendiente Sin Guardar, Eva");
        Ui.RunUntilIdle();
        EXPECT_EQ(P->TAlum->State(), dsEdit);
        if (Salida == BotonSalir) Pulsa(F->BSalir);
        if (Salida == MenuSalir) {
            Pulsa(F->BIrA);
            Ui.Then([&] { Ui.Type("s"); });
        }
        if (Salida == CierrePrincipal) InputCloseRequest(F->Handle());
        Ui.RunUntilIdle();
        EXPECT_EQ(Ui.StepsLeft(), 0u);
        EXPECT_TRUE(Application->Terminated()) << "the program ends";
        EXPECT_EQ(AlumForm, nullptr) << "the screen went with its step";
        EXPECT_EQ(F->PantallaDelPaso(), nullptr);
        TTempTable t = NewTempTable(Ejemplo, "alum");
        FilterEqual(*t, "EXPED", exped);
        t->Open();
        ASSERT_EQ(t->RecordCount(), 1);
        EXPECT_EQ(t->FieldByName("NOMBRE")->AsString(), "Pendiente Sin Guardar, Eva");
    }
};

TEST_F(LeavingWithAnEditPending, BySalir) { TecleaYSale(BotonSalir); }
TEST_F(LeavingWithAnEditPending, BySalirOfTheStepMenu) { TecleaYSale(MenuSalir); }
TEST_F(LeavingWithAnEditPending, ByTheCloseBoxOfTheMainWindow) { TecleaYSale(CierrePrincipal); }

// The main window and the students screen on a real X server: the screen
// shows with its right-hand pane in its colour as the server has it, and
// leaving the program closes it with its step.
class RecordScreensX11 : public TMaquinaPantallas, public X11ScreenTest {
protected:
    void TearDown() override {
        while (Screen && Screen->CustomFormCount() > 0) Screen->CustomForms(0)->Free();
    }
    TProgramLibraries Libraries;
};

TEST_F(RecordScreensX11, TheStudentsScreenShowsOnARealXServerAndClosesWithTheProgram) {
    std::filesystem::copy(std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples" / "datos",
                          Programa / "ejemplo", std::filesystem::copy_options::recursive);
    Application->CreateForm(ControlaForm);
    ControlaForm->Show();
    Application->ProcessMessages();
    ASSERT_EQ(SeleccionaCarpeta(ControlaForm->Estado(), "ejemplo", [] { return false; }), TApertura::Actual);
    ControlaForm->Estado().TNCSeleccionado = "DESO4";
    ControlaForm->MIAlumnos->Click();
    Application->ProcessMessages();
    ASSERT_NE(AlumForm, nullptr);
    UpdateWindow(AlumForm->Handle());
    auto* splitter = dynamic_cast<TOvcSplitter*>(AlumForm->FindComponent("OvcSplitter1"));
    ASSERT_NE(splitter, nullptr);
    TControl* panel = splitter->GetSection(1);
    ASSERT_NE(panel, nullptr);
    const TPoint centro = panel->ClientToScreen(TPoint(panel->Width() / 2, panel->Height() / 2));
    const TPoint origen = AlumForm->ClientToScreen(TPoint(0, 0));
    uint32_t pixel = 0;
    ASSERT_TRUE(X11ReadBack(X(), AlumForm->Handle(), centro.x - origen.x, centro.y - origen.y, pixel));
    EXPECT_EQ(pixel, 0xB5D3DDu) << "colour 14537653, blue-green-red $DDD3B5";
    ControlaForm->Close();
    Application->ProcessMessages();
    EXPECT_EQ(AlumForm, nullptr);
    EXPECT_TRUE(Application->Terminated());
}

// A table another program left without the fields of its layout (another
// table's file copied over it): the screen that shows it says so once, in
// Spanish, naming the table and the field it lacks (its own table before
// any other of the folder), and the controls beside its grid that work on
// the table are disabled. A table the screen's own work reads (the groups
// are rebuilt from the types in group) is named the same way, not in the
// data layer's English; a file the engine cannot read at all is told in the
// engine's words, which name it.
TEST_F(RecordScreens, ATableWithoutItsLayoutIsToldOnceInSpanishAndItsControlsAreDisabled) {
    Abre("DBACH1");
    const std::filesystem::path carpeta = Programa / "ejemplo";
    struct TCaso {
        const char* Tabla;
        bool Trunca;  // cut to 40 bytes rather than replaced by nomasg
        TMenuItem* TControlaForm::*Item;
        const char* Texto;
        std::vector<const char*> Controles;
    } casos[] = {
        {"aulas",
         true,
         &TControlaForm::Aulas1,
         "No se pueden mostrar los datos de esta pantalla. El fichero C:\\ZELMOR\\ejemplo\\aulas.dbf est\xE1 "
         "da\xF1"
         "ado: la longitud de la cabecera no es v\xE1lida.",
         {}},
        {"tipgrup",
         false,
         &TControlaForm::Grupos1,
         "No se pueden mostrar los datos de esta pantalla. La tabla tipgrup no tiene los campos que le "
         "corresponden (le falta el campo NALUM).",
         {}},
        {"prof",
         false,
         &TControlaForm::Profesores1,
         "No se pueden mostrar los datos de esta pantalla. La tabla prof no tiene los campos que le "
         "corresponden (le falta el campo DEPART).",
         {}},
        {"alum",
         false,
         &TControlaForm::MIAlumnos,
         "No se pueden mostrar los datos de esta pantalla. La tabla alum no tiene los campos que le "
         "corresponden (le falta el campo EXPED).",
         {"BLimpiarGyD", "BLimpiarAnular", "BInvertirAnular", "BAnular", "EdAsig"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Tabla);
        Mensajes.clear();
        const std::filesystem::path fichero = carpeta / (std::string(c.Tabla) + ".dbf");
        if (c.Trunca) std::filesystem::resize_file(fichero, 40);
        else
            std::filesystem::copy_file(carpeta / "nomasg.dbf", fichero,
                                       std::filesystem::copy_options::overwrite_existing);
        Responde();
        TCustomForm* P = Paso(F->*c.Item);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(Ui.StepsLeft(), 0u);
        EXPECT_EQ(Mensajes, std::vector<std::string>{c.Texto});
        for (const char* nombre : c.Controles) {
            auto* control = dynamic_cast<TControl*>(P->FindComponent(nombre));
            ASSERT_NE(control, nullptr) << nombre;
            EXPECT_FALSE(control->Enabled()) << nombre;
        }
    }
}

// The help box grows to hold its text as the screen lays it out, the panel
// it stands on with it, and it never shrinks: two lines in a box of one
// grow both; two lines in a box of six leave them as they were.
TEST_F(RecordScreens, AHelpBoxGrowsToItsTextAndNeverShrinks) {
    struct {
        const char* Que;
        int Alto;
        bool Crece;
    } casos[] = {
        {"two lines in a box of one", 20, true},
        {"two lines in a box of six", 100, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Que);
        TForm* P = NewPlainForm("Ayuda", 400, 300);
        auto* panel = NewComponent<TPanel>(P);
        panel->SetParent(P);
        panel->SetAlign(alBottom);
        panel->SetHeight(c.Alto + 16);
        auto* ayuda = NewComponent<TRichEdit>(panel);
        ayuda->SetParent(panel);
        ayuda->SetBounds(8, 8, 300, c.Alto);
        ayuda->SetReadOnly(true);
        ayuda->SetText("Primera l\xEDnea de la ayuda\r\nSegunda l\xEDnea");
        P->Show();
        Ui.RunUntilIdle();
        AjustaAyuda(*ayuda);
        const TAyudaMedida m = MideAyuda(P, ayuda);
        EXPECT_EQ(m.Lineas, 2);
        if (c.Crece) {
            EXPECT_GT(ayuda->Height(), c.Alto);
            EXPECT_LE(m.FinTexto, m.FinCaja) << "the last line ends inside the box";
        } else {
            EXPECT_EQ(ayuda->Height(), c.Alto);
        }
        EXPECT_EQ(panel->Height(), ayuda->Height() + 16);
        P->Free();
    }
}
