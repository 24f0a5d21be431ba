/*
 * Keeps one table open for as long as the screen lives and ties the caption to its current row.
 * Creation opens and renumbers the table, activation and every row change refresh the caption, and
 * closing posts, records the selection and only then closes the table. The two data set handlers
 * pass each row on to the record rules. Opening can fail, so the code that runs later tests Active
 * before it reads a row.
 */
#include "shell/forms/Cursos.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "platform/ui/RichEdit.h"
#include "shell/AppState.h"
#include "shell/RecordRules.h"
#include "shell/forms/Registros.h"

ZELMOR_IMPLEMENT_COMPONENT(TCursosForm, TForm)

TCursosForm* CursosForm = nullptr;

TCursosForm::~TCursosForm() {
    // A newer instance may already be registered here; destroying an older one must not clear its
    // pointer.
    if (CursosForm == this) CursosForm = nullptr;
}

void TCursosForm::DescribeProperties(TPropertyTable& T) {
    using F = TCursosForm;
    T.Field("TCursos", &F::TCursos);
    T.Field("DSCursos", &F::DSCursos);
    T.Field("DBGridCursos", &F::DBGridCursos);
    T.Field("RichEdit1", &F::RichEdit1);
    T.Handler("FormCreate", &F::FormCreate);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("DBGridCursosEnter", &F::DBGridCursosEnter);
    T.Handler("DBGridCursosRowChanged", &F::DBGridCursosRowChanged);
    T.Handler("TCursosBeforePost", &F::TCursosBeforePost);
    T.Handler("TCursosNewRecord", &F::TCursosNewRecord);
}

void TCursosForm::FormCreate(TObject*) {
    if (!HayVentanaPrincipal()) return;
    PonMenuRejillas({DBGridCursos});
    if (!AbreTablasDePantalla({TCursos}, {}, [this] { TCursos->Open(); })) return;
    // Needs the open table, hence the return above when opening failed.
    RenumeraN(*TCursos, "ABREV");
}

// The caption names the course that closing the screen would select: the
// row under the cursor, none on an empty table. The course selected before
// is not named: the screen opens on its first row.
void TCursosForm::PonTitulo() {
    // The order matters: IsEmpty is asked only of an open table.
    const bool fila = TCursos->Active() && !TCursos->IsEmpty();
    SetCaption("Cursos [" + EstadoPrograma().RutaDatosMostrada() + "] " +
               (fila ? TCursos->FieldByName("TNC")->AsString() : AnsiString()));
}

void TCursosForm::FormActivate(TObject*) {
    PonTitulo();
    ColocaPantallaRegistros(*this, true);
    AjustaAyuda(*RichEdit1);
}

void TCursosForm::DBGridCursosRowChanged(TObject*) { PonTitulo(); }

void TCursosForm::DBGridCursosEnter(TObject*) { EstadoPrograma().SetTablaActual(TCursos); }

void TCursosForm::TCursosBeforePost(TDataSet* DataSet) { PonClaveCurso(*DataSet); }

void TCursosForm::TCursosNewRecord(TDataSet* DataSet) { NumeraLineaNueva(EstadoPrograma(), *DataSet); }

void TCursosForm::FormClose(TObject*, TCloseAction&) {
    // A table that never opened leaves the stored selection as it was.
    if (!TCursos->Active()) return;
    TCursos->CheckBrowseMode();
    // Reads the current row, so it has to stand between the post and Close.
    SeleccionaCurso(EstadoPrograma(), *TCursos);
    TCursos->Close();
}
