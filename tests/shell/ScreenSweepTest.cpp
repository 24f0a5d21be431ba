// Every screen a user reaches from the step menu, opened as the program
// opens it on a copy of the sample school, each of its visible, enabled
// controls driven in turn with a careless user's keys, clicks, drags, wheel
// turns and sizes, the screen then closed by its close box and the program
// left. Nothing crashes or hangs, what reaches the user is a message in the
// program's words (no bare English text of a library or the engine), and
// the school's tables stay whole: the engine and another dBase reader read
// every value, each a value its field holds, and no journal is left.
#include <gtest/gtest.h>

#include "ScreenSweep.h"

namespace {

// Faults in the code, listed so that the sweep passes while they stand; each
// says what the user sees.
const std::vector<TNotaListada> KnownFaults = {};

// Behaviour on purpose, beside what every sweep meets.
const std::vector<TNotaListada> ByDesign = {};

class ScreenSweep : public TBarridoPantallas, public ::testing::WithParamInterface<TPantallaBarrida> {
protected:
    ScreenSweep() : TBarridoPantallas(KnownFaults, ByDesign) {}
};

TEST_P(ScreenSweep, EveryControlBearsACarelessUserAndTheSchoolStaysWhole) {
    const TPantallaBarrida& P = GetParam();
    BarrePantalla(P);
    if (HasFatalFailure()) return;
    CompruebaFinal(P.Clase);
}

INSTANTIATE_TEST_SUITE_P(Pantallas, ScreenSweep, ::testing::ValuesIn(kPantallas), NombreDePantalla);

}  // namespace
