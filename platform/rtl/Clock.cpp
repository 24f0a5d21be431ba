/*
 * Serves the time of day and the millisecond tick, from the machine or from a clock set in its
 * place. Clock() looks at the installed pointer on each call, so SetClock takes effect at once,
 * and its returned predecessor lets nested replacements be undone in reverse order.
 */
#include "platform/rtl/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {
TClock* gInstalled = nullptr;
}

TDateTime TSystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    // A leap second can arrive as second 60, which EncodeTime refuses, so it counts as 59.
    return ComposeDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
                                      static_cast<int>(ts.tv_nsec / 1000000)));
}

uint32_t TSystemClock::TickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void TSystemClock::Sleep(uint32_t MSecs) { std::this_thread::sleep_for(std::chrono::milliseconds(MSecs)); }

void TManualClock::Advance(uint32_t MSecs) {
    FTick += MSecs;  // unsigned: wraps like the real count
    FNow += static_cast<double>(MSecs) / MSecsPerDay;
}

TClock& Clock() {
    static TSystemClock machine;
    return gInstalled ? *gInstalled : machine;
}

TClock* SetClock(TClock* C) {
    TClock* previous = gInstalled;
    gInstalled = C;
    return previous;
}

uint32_t GetTickCount() { return Clock().TickCount(); }
