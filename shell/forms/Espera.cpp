/*
 * Binds the wait window's two components and makes it a window that does not activate.
 */
#include "shell/forms/Espera.h"

#include "gradient/TeeDraw3D.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_COMPONENT(TEsperaForm, TForm)

TEsperaForm* EsperaForm = nullptr;

TEsperaForm::~TEsperaForm() {
    if (EsperaForm == this) EsperaForm = nullptr;
}

void TEsperaForm::DescribeProperties(TPropertyTable& T) {
    T.Field("Draw3D1", &TEsperaForm::Draw3D1);
    T.Field("Texto", &TEsperaForm::Texto);
}

void TEsperaForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Added after the base call, keeping the extended styles set there.
    Params.ExStyle |= WS_EX_NOACTIVATE;
}
