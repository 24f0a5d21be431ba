/*
 * Both buttons follow one pattern: get a folder name, return with the state untouched if there is
 * none, hand the name and the state to a shell function, then refresh the caption from the
 * outcome. The state belongs to ControlaForm, which must therefore exist before this form is
 * activated.
 */
#include "shell/forms/Datos.h"

#include "gradient/TeeDraw3D.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/Import.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Reloj.h"
#include "shell/forms/Seldat.h"

ZELMOR_IMPLEMENT_COMPONENT(TDatosForm, TForm)

TDatosForm* DatosForm = nullptr;

TDatosForm::~TDatosForm() {
    if (DatosForm == this) DatosForm = nullptr;
}

void TDatosForm::DescribeProperties(TPropertyTable& T) {
    using F = TDatosForm;
    T.Field("Draw3D1", &F::Draw3D1);
    T.Field("BSelec", &F::BSelec);
    T.Field("BImportar", &F::BImportar);
    T.Field("BSalir", &F::BSalir);
    T.Field("RichEdit1", &F::RichEdit1);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("BSelecClick", &F::BSelecClick);
    T.Handler("BImportarClick", &F::BImportarClick);
}

void TDatosForm::WMClose(TMessage& Message) {
    // Set before the base handler runs, so that code reached from the closing already sees it.
    // Nothing resets it.
    FCerradaPorVentana = true;
    TForm::WMClose(Message);
}

void TDatosForm::PonTitulo() {
    const TAppState& estado = ControlaForm->Estado();
    SetCaption("Datos [" + estado.RutaDatosMostrada() + "] " + estado.TNCSeleccionado);
}

void TDatosForm::FormActivate(TObject*) {
    // Every activation moves the form back to left 50, top 100 and keeps its size.
    SetBounds(50, 100, Width(), Height());
    PonTitulo();
}

void TDatosForm::BSelecClick(TObject*) {
    auto* lista = NewComponent<TSelecDatosForm>(this);
    SelecDatosForm = lista;
    // OK with no folder chosen (an empty list) changes nothing, as Cancel.
    const int elegida = lista->ShowModal() == mrOk ? lista->ListBox1->ItemIndex() : -1;
    const AnsiString nombre = elegida >= 0 ? lista->ListBox1->Items()->Strings(elegida) : AnsiString();
    // The name was copied out first, because the list box goes with the dialog. Freeing here
    // covers the early return below too.
    lista->Free();
    if (nombre.empty()) return;
    TReloj reloj;
    // The hourglass comes once the user agreed to a conversion: opening a
    // folder of the current layout is quick.
    TApertura apertura = SeleccionaCarpeta(ControlaForm->Estado(), nombre, [&reloj] {
        const bool convierte = PreguntaConversion();
        if (convierte) reloj.Pon();
        return convierte;
    });
    // Also reached when the callback never put the hourglass up, as when no conversion was agreed
    // to.
    reloj.Quita();
    // A refused folder leaves none open: the caption names none either.
    if (apertura != TApertura::SinCambio) PonTitulo();
}

void TDatosForm::BImportarClick(TObject*) {
    TAppState& estado = ControlaForm->Estado();
    const AnsiString nombre = PideNombreCarpetaValido(estado.CarpetaPrograma);
    if (nombre.empty()) return;
    TReloj reloj;
    // Up from the start here, since the name has already been asked for.
    reloj.Pon();
    const TResultadoImportar resultado = ImportaDatos(estado, nombre, PreguntaCarpetaExiste);
    // The caption changes only after a completed import, and before the message; the message
    // itself comes for every result.
    if (resultado.Importado()) PonTitulo();
    AvisaResultadoImportar(resultado);
}
