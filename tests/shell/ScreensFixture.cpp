/*
 * Sets up the temporary machine the screen tests run on and plays the user who works on it. Luego
 * queues a step, and Responde builds on it to record and answer a message box. ArrancaOtroPrograma
 * starts a second process that Pide then commands one order at a time, so it has to come first.
 * TearDown ends that process and then frees the forms still open.
 */
#include "ScreensFixture.h"

#include "platform/db/DbfTable.h"
#include "platform/gfx/Surface.h"
#include "platform/sys/Paths.h"
#include "platform/ui/StdCtrls.h"
#include "shell/forms/Controla.h"

namespace fs = std::filesystem;

uint32_t RegistroDelAlumno(const fs::path& Dbf, const AnsiString& Exped) {
    auto t = TDbfTable::Open(Dbf.string(), dbfReadOnly);
    TDbfCursor cursor(t);
    const int campo = t->FieldIndex("EXPED");
    for (bool hay = cursor.First(); hay; hay = cursor.Next())
        if (t->GetText(cursor.Record(), campo) == Exped) return cursor.RecNo();
    return 0;
}

TMaquinaPantallas::TMaquinaPantallas() {
    Programa = Maquina.DriveC() / "ZELMOR";
    // The folder has to exist before SetCurrentDir below can enter it by its C: name.
    fs::create_directories(Programa);
    // The machine puts the current folder back when it goes.
    Maquina.EnterProgram("inicio");
    SetCurrentDir("C:\\ZELMOR");
}

void ScreensFixture::TearDown() {
    if (FOtro) {
        EXPECT_EQ(FOtro->Finish(), 0);
    }
    FOtro.reset();
    // Every screen goes before the libraries it is made of.
    while (Screen && Screen->CustomFormCount() > 0) Screen->CustomForms(0)->Free();
}

void ScreensFixture::ArrancaOtroPrograma() {
    FOtro = std::make_unique<TPeer>([](TPeer& P) {
        std::shared_ptr<TDbfTable> tomada;
        for (std::string orden = P.Hear(); !orden.empty(); orden = P.Hear()) {
            // Letting go comes first for every order, so "suelta" needs no branch of its own and a
            // new "toma" never holds two tables.
            tomada.reset();
            if (orden.starts_with("toma ")) {
                // The path starts after the five characters of "toma ".
                tomada = TDbfTable::Open(orden.substr(5));
                tomada->Reserve();
            }
            P.Say("ok");
        }
    });
}

void ScreensFixture::Pide(const std::string& Orden) {
    ASSERT_NE(FOtro, nullptr);
    FOtro->Say(Orden);
    ASSERT_EQ(FOtro->Hear(), "ok");
}

void ScreensFixture::PonEjemplo(const std::string& Carpeta) {
    // Existing files are not overwritten, so a second copy into the same folder throws.
    fs::copy(fs::path(ZELMOR_SOURCE_DIR) / "samples" / "datos", Programa / Carpeta,
             fs::copy_options::recursive);
}

void ScreensFixture::PonIntercambio() {
    fs::copy(fs::path(ZELMOR_SOURCE_DIR) / "samples" / "qtemp", Maquina.DriveC() / "QTEMP",
             fs::copy_options::recursive);
}

TControlaForm* ScreensFixture::AbrePrincipal() {
    Application->CreateForm(ControlaForm);
    ControlaForm->Show();
    Ui.RunUntilIdle();
    return ControlaForm;
}

void ScreensFixture::Luego(std::function<void(TCustomForm*)> Paso) {
    // The active form is looked up when the step runs, not when it is queued.
    Ui.Then([Paso] { Paso(Screen->ActiveForm()); });
}

void ScreensFixture::Responde(const char* Boton, std::function<void()> Mientras) {
    Luego([this, Boton, Mientras](TCustomForm* Caja) {
        auto* texto = dynamic_cast<TControl*>(Caja->FindComponent("Message"));
        // A form without a Message control leaves its caption in Mensajes instead, so a comparison
        // of the texts shows which form came up.
        Mensajes.push_back(texto ? texto->Caption()
                                 : std::string("(no es una caja: ") + Caja->Caption() + ")");
        if (Mientras) Mientras();
        Ui.Click(Caja, Boton);
    });
}

void ScreensFixture::Guarda(TCustomForm* Form, const std::string& Nombre) {
    const fs::path carpeta = fs::path(ZELMOR_BINARY_DIR) / "tests" / "pantallas";
    fs::create_directories(carpeta);
    Ui.SaveToPng(Form, (carpeta / (Nombre + ".png")).string());
}

void ScreensFixture::Pulsa(TControl* Control) {
    Clock.Advance(1000);
    Ui.Click(Control);
}
