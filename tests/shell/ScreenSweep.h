#pragma once
// What the sweeps of the program's screens share: the screens a user
// reaches from the step menu, how each is opened as the program opens it
// on a copy of the sample school, each of its visible, enabled controls
// driven in turn with a careless user's keys, clicks, drags, wheel turns
// and sizes (tests/support/ui/ControlDrive.h), the screen closed by its
// close box and the program left, and how what reached the user and the
// school's tables afterwards are judged.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TiposFixture.h"
#include "tests/support/ui/ControlDrive.h"

class TControl;
class TCustomForm;
class TMenuItem;

// A screen a user reaches: the class of its form, the step menu's item
// that leads to it, whether it is a dialog the user must close to go on,
// and, for a screen reached from the step's own, that screen's class,
// whether it is a dialog, and the button of it that the user presses; last,
// the class of a dialog the program shows once this one is closed, which
// the user closes too.
struct TPantallaBarrida {
    const char* Clase;
    TMenuItem* TControlaForm::*Item;
    bool Modal;
    const char* Desde = nullptr;
    bool DesdeModal = false;
    const char* Boton = nullptr;
    const char* Sigue = nullptr;
};

// Every screen a user reaches, in the step menu's order.
extern const std::vector<TPantallaBarrida> kPantallas;

// A note the sweep met that is no clear message in the program's words,
// named by its screen's class, its control ("" any; "the files" for the
// school's tables afterwards), the start of its step ("" any) and a part of
// its text ("" any).
struct TNotaListada {
    const char* Pantalla;
    const char* Control;
    const char* Paso;
    const char* Texto;
    const char* Porque;
    mutable bool Vista = false;
};

// The test name of a screen's sweep: its class without the T.
std::string NombreDePantalla(const ::testing::TestParamInfo<TPantallaBarrida>& Info);

// Whole words of English that no message of the program holds: a text with
// one of them is a library's or the engine's own, shown to a Spanish user.
bool EnIngles(const std::string& Texto);

class TBarridoPantallas : public TiposFixture {
protected:
    // The sweep judges what it meets by two lists of its own: faults in the
    // code, listed so that the sweep passes while they stand, and behaviour
    // on purpose; and by the behaviour on purpose that every sweep meets.
    TBarridoPantallas(const std::vector<TNotaListada>& Faults, const std::vector<TNotaListada>& Design)
        : FFaults(Faults), FDesign(Design) {}

    int Controles = 0;
    // The careless user's whole script runs on every control, so that what
    // every sweep meets on purpose is met; a sweep that drives another script
    // (Conduce) clears it.
    bool GuionEntero = true;
    // What reached the user, each as the drive met it: the message, or the
    // modal window a step opened and the drive cancelled.
    std::vector<std::string> Vistos;

    // A note that neither list names fails the test.
    void Nota(const std::string& Pantalla, const std::string& Control, const std::string& Paso,
              const std::string& Texto);

    // Run once the screen is open, before its first control is driven.
    virtual void AlEmpezar(const std::string& /*Clase*/) {}
    // Run before each step of a control's drive (DriveStepNames): the
    // screen's class, the control and the step's name.
    virtual void AntesDelPaso(const std::string& /*Clase*/, TControl& /*Control*/,
                              const std::string& /*Paso*/) {}
    // Run once the drive of each control of a screen is over and its
    // notes judged: the screen's class, the control's name, its turn among
    // the screen's controls (from 0) and how many the screen has.
    virtual void TrasControl(const std::string& /*Clase*/, const std::string& /*Control*/, int /*Turno*/,
                             int /*Total*/) {}
    // The drive of one control of the screen, Salta told each step's name
    // first (it skips the steps it answers true for, as DriveControl's
    // Skip): by default the careless user's whole script.
    virtual std::vector<TDriveNote> Conduce(TForm& Forma, TControl& Control,
                                            const std::function<bool(const std::string&)>& Salta);

    // The sample school open, P's screen opened as the program opens it,
    // every control of it driven, the screen closed and the program left,
    // its forms freed. How much was driven and what was met goes to the
    // test's report.
    void BarrePantalla(const TPantallaBarrida& P);
    // Once the screen's forms are gone: the school's tables as the engine
    // and another dBase reader read them (each value one its field holds,
    // no journal left), and every listed note of the screen Clase met.
    void CompruebaFinal(const std::string& Clase);

private:
    void Barre(TCustomForm* Pantalla, bool Modal);
    void CompruebaTablas(const std::string& Clase, const std::filesystem::path& Carpeta);
    std::vector<const std::vector<TNotaListada>*> Listas() const;
    const std::vector<TNotaListada>& FFaults;
    const std::vector<TNotaListada>& FDesign;
};
