/*
 * Shows the classrooms in one grid over TAulas, with no course filter. FormCreate opens the table
 * and notes in FSinTabla whether that failed; FormActivate reads the flag before it opens the
 * table again.
 */
#include "shell/forms/Aulas.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "shell/AppState.h"
#include "shell/RecordRules.h"
#include "shell/forms/Registros.h"

ZELMOR_IMPLEMENT_COMPONENT(TAulasForm, TForm)

TAulasForm* AulasForm = nullptr;

TAulasForm::~TAulasForm() {
    if (AulasForm == this) AulasForm = nullptr;
}

void TAulasForm::DescribeProperties(TPropertyTable& T) {
    using F = TAulasForm;
    T.Field("TAulas", &F::TAulas);
    T.Field("DSAulas", &F::DSAulas);
    T.Field("DBGridNomAsg", &F::DBGridNomAsg);
    T.Handler("FormCreate", &F::FormCreate);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("DBGridNomAsgEnter", &F::DBGridNomAsgEnter);
    T.Handler("TAulasNewRecord", &F::TAulasNewRecord);
}

void TAulasForm::FormCreate(TObject*) {
    if (!HayVentanaPrincipal()) return;
    PonMenuRejillas({DBGridNomAsg});
    // The result is kept in the form because FormActivate runs later and must not retry a failed
    // opening.
    FSinTabla = !AbreTablasDePantalla({TAulas}, {}, [this] { TAulas->Open(); });
    if (FSinTabla) return;
    // Needs the open table, hence the return above.
    RenumeraN(*TAulas, "ABREV");
}

void TAulasForm::FormActivate(TObject*) {
    // A table that did not open was told of once, when the screen opened.
    if (!FSinTabla) TAulas->Open();
    ColocaPantallaRegistros(*this);
}

void TAulasForm::DBGridNomAsgEnter(TObject*) { EstadoPrograma().SetTablaActual(TAulas); }

// No course key is set here, unlike in the students' screen: a classroom row only needs its
// number.
void TAulasForm::TAulasNewRecord(TDataSet* DataSet) { NumeraLineaNueva(EstadoPrograma(), *DataSet); }

void TAulasForm::FormClose(TObject*, TCloseAction&) { TAulas->Close(); }
