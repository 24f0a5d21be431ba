/*
 * Routes beeps to one replaceable function kept in a function-local static; recorders restore what
 * they replaced, so nested ones must end in reverse order of creation.
 */
#include "platform/sys/Sound.h"

namespace {
TBeepSink& BeepSink() {
    static TBeepSink sink;
    return sink;
}
}  // namespace

bool MessageBeep(unsigned Type) {
    if (BeepSink()) BeepSink()(Type);
    return true;
}

TBeepSink SetBeepSink(TBeepSink NewSink) {
    TBeepSink previous = std::move(BeepSink());
    BeepSink() = std::move(NewSink);
    return previous;
}

TBeepRecorder::TBeepRecorder() : FPrevious(SetBeepSink([this](unsigned Type) { FBeeps.push_back(Type); })) {}
TBeepRecorder::~TBeepRecorder() { SetBeepSink(std::move(FPrevious)); }
