/*
 * Runs a record screen over one table. Creation gives the grid the main window's menu, opens the
 * table and renumbers its rows; closing the form closes the table. Focus on the grid makes the
 * table the current one in the application state, which also serves to number a new row.
 */
#include "shell/forms/NomAsg.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "shell/AppState.h"
#include "shell/RecordRules.h"
#include "shell/forms/Registros.h"

ZELMOR_IMPLEMENT_COMPONENT(TNomAsgForm, TForm)

TNomAsgForm* NomAsgForm = nullptr;

TNomAsgForm::~TNomAsgForm() {
    if (NomAsgForm == this) NomAsgForm = nullptr;
}

void TNomAsgForm::DescribeProperties(TPropertyTable& T) {
    using F = TNomAsgForm;
    T.Field("TNomAsg", &F::TNomAsg);
    T.Field("DSNomAsg", &F::DSNomAsg);
    T.Field("DBGridNomAsg", &F::DBGridNomAsg);
    T.Handler("FormCreate", &F::FormCreate);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("DBGridNomAsgEnter", &F::DBGridNomAsgEnter);
    T.Handler("TNomAsgNewRecord", &F::TNomAsgNewRecord);
}

void TNomAsgForm::FormCreate(TObject*) {
    // Without the main window PonMenuRejillas would dereference a null ControlaForm.
    if (!HayVentanaPrincipal()) return;
    PonMenuRejillas({DBGridNomAsg});
    // On false the user has been told why and the table closed, so there is nothing to renumber.
    if (!AbreTablasDePantalla({TNomAsg}, {}, [this] { TNomAsg->Open(); })) return;
    RenumeraN(*TNomAsg, "ABREV");
}

void TNomAsgForm::FormActivate(TObject*) { ColocaPantallaRegistros(*this); }

void TNomAsgForm::DBGridNomAsgEnter(TObject*) { EstadoPrograma().SetTablaActual(TNomAsg); }

void TNomAsgForm::TNomAsgNewRecord(TDataSet* DataSet) { NumeraLineaNueva(EstadoPrograma(), *DataSet); }

void TNomAsgForm::FormClose(TObject*, TCloseAction&) { TNomAsg->Close(); }
