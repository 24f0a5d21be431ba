/*
 * Shows a table whose rows are rebuilt at creation and released on closing. FSinTabla carries the
 * result of that first opening to FormActivate, which opens the table only if it did not fail.
 */
#include "shell/forms/Grup.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "shell/AppState.h"
#include "shell/RecordRules.h"
#include "shell/forms/Registros.h"

ZELMOR_IMPLEMENT_COMPONENT(TGrupForm, TForm)

TGrupForm* GrupForm = nullptr;

TGrupForm::~TGrupForm() {
    if (GrupForm == this) GrupForm = nullptr;
}

void TGrupForm::DescribeProperties(TPropertyTable& T) {
    using F = TGrupForm;
    T.Field("TGrupos", &F::TGrupos);
    T.Field("DSGrupos", &F::DSGrupos);
    T.Field("DBGridGrupos", &F::DBGridGrupos);
    T.Handler("FormCreate", &F::FormCreate);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("DBGridGruposEnter", &F::DBGridGruposEnter);
}

void TGrupForm::FormCreate(TObject*) {
    // FSinTabla stays false on this path, so activation still opens the table, without a rebuild.
    if (!HayVentanaPrincipal()) return;
    PonMenuRejillas({DBGridGrupos});
    FSinTabla = !AbreTablasDePantalla({TGrupos}, {}, [this] {
        // Closed first because RehaceGrupos gets only the database name and works apart from this
        // component; the Open after it then shows the rebuilt rows.
        TGrupos->Close();
        RehaceGrupos(TGrupos->DatabaseName());
        TGrupos->Open();
    });
}

void TGrupForm::FormActivate(TObject*) {
    // A table that did not open was told of once, when the screen opened.
    if (!FSinTabla) TGrupos->Open();
    ColocaPantallaRegistros(*this);
}

void TGrupForm::DBGridGruposEnter(TObject*) { EstadoPrograma().SetTablaActual(TGrupos); }

void TGrupForm::FormClose(TObject*, TCloseAction&) { TGrupos->Close(); }
