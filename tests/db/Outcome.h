#pragma once
// What an action of the engine raised, as tests compare it.
#include <functional>
#include <string>

#include "platform/db/DbfTable.h"

// "<code> <message>" of the engine's error; "ok" when it raised nothing.
inline std::string Outcome(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EDBEngineError& e) {
        return std::to_string(e.ErrorCode()) + " " + e.Message();
    }
    return "ok";
}
