#pragma once
// The program's screens on the off-screen display, on a machine of their
// own: drive C: with the exchange folder, and the program folder
// C:\ZELMOR made current, as the program finds them at start. The main
// window is made as the program's entry makes it; the message boxes are
// forms, answered by clicks as a user answers them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shell/forms/ShellForms.h"
#include "tests/support/Peer.h"
#include "tests/support/TempMachine.h"
#include "tests/support/ui/ScreenTest.h"

class TControlaForm;
class TCustomForm;

// The record of the students' file that holds the student of the file
// number, as other dBase programs number them (from 1, deleted rows
// counted); 0 when none does.
uint32_t RegistroDelAlumno(const std::filesystem::path& Dbf, const AnsiString& Exped);

// The machine comes before the screens and goes after them: the screens'
// tables close while their files are still there.
class TMaquinaPantallas {
protected:
    TMaquinaPantallas();
    TTempMachine Maquina{"pantallas"};
    std::filesystem::path Programa;  // C:\ZELMOR on the machine
};

class ScreensFixture : public TMaquinaPantallas, public ScreenTest {
protected:
    ScreensFixture() = default;
    // On a screen of another size than the usual 1024 x 768.
    ScreensFixture(int Width, int Height) : ScreenTest(nullptr, Width, Height) {}
    void TearDown() override;

    // The sample school as a data folder of the program folder, and the
    // sample exchange folder as C:\QTEMP.
    void PonEjemplo(const std::string& Carpeta = "ejemplo");
    void PonIntercambio();

    // The main window, made and shown as the program's entry does.
    TControlaForm* AbrePrincipal();

    // The next step of the script: the form in front (a modal dialog or a
    // message box) is handed to Paso.
    void Luego(std::function<void(TCustomForm*)> Paso);
    // The next message box in front: its text is kept in Mensajes and its
    // button Boton ("OK", "Cancel") is clicked, after Mientras, when given,
    // has looked at what stands while the box is shown.
    void Responde(const char* Boton = "OK", std::function<void()> Mientras = {});
    std::vector<std::string> Mensajes;

    // A picture of the form, saved where the test's pictures go.
    void Guarda(TCustomForm* Form, const std::string& Nombre);
    // A click on a control, the clock moved on first so that two clicks in
    // a row are never one double click.
    void Pulsa(TControl* Control);

    // Another program of ours on the folder, a process of its own, forked
    // here (before the test opens any table): told "toma <path of a .dbf>" it
    // takes that table for writing (and lets go of the one it held), told
    // "suelta" it lets go; Pide fails the test unless it answers "ok". It
    // ends with the test.
    void ArrancaOtroPrograma();
    void Pide(const std::string& Orden);

private:
    TProgramLibraries FLibraries;
    std::unique_ptr<TPeer> FOtro;
};
