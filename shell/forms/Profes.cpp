/*
 * Runs a record screen over one table, from its opening and renumbering at creation to its closing
 * with the form. In between, the grid names its table as the current one when it takes the focus,
 * and each new row is numbered through the application state.
 */
#include "shell/forms/Profes.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "shell/AppState.h"
#include "shell/RecordRules.h"
#include "shell/forms/Registros.h"

ZELMOR_IMPLEMENT_COMPONENT(TProfesForm, TForm)

TProfesForm* ProfesForm = nullptr;

TProfesForm::~TProfesForm() {
    // Another form may have taken the global by now; its pointer must not be wiped.
    if (ProfesForm == this) ProfesForm = nullptr;
}

void TProfesForm::DescribeProperties(TPropertyTable& T) {
    using F = TProfesForm;
    T.Field("TProf", &F::TProf);
    T.Field("DSProf", &F::DSProf);
    T.Field("DBGridProfes", &F::DBGridProfes);
    T.Handler("FormCreate", &F::FormCreate);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("DBGridProfesEnter", &F::DBGridProfesEnter);
    T.Handler("TProfNewRecord", &F::TProfNewRecord);
}

void TProfesForm::FormCreate(TObject*) {
    // EstadoPrograma raises and the grid menu does not exist without the main window, so nothing
    // is opened then.
    if (!HayVentanaPrincipal()) return;
    PonMenuRejillas({DBGridProfes});
    if (!AbreTablasDePantalla({TProf}, {}, [this] { TProf->Open(); })) return;
    // Reached only with the table open: a failed open returns above, or leaves by EAbort.
    RenumeraN(*TProf, "ABREV");
}

void TProfesForm::FormActivate(TObject*) { ColocaPantallaRegistros(*this); }

void TProfesForm::DBGridProfesEnter(TObject*) { EstadoPrograma().SetTablaActual(TProf); }

void TProfesForm::TProfNewRecord(TDataSet* DataSet) { NumeraLineaNueva(EstadoPrograma(), *DataSet); }

void TProfesForm::FormClose(TObject*, TCloseAction&) { TProf->Close(); }
