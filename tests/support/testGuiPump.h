// Waiting in window tests: the main loop runs until a condition holds, with
// a bound, never a fixed sleep.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

// Runs the main loop until the condition holds or a time limit passes,
// pausing between turns (benchmarks pause less).
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 20,
                      std::chrono::microseconds pause = std::chrono::milliseconds(1))
{
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition's answer is kept, not asked again: a condition on what
    // the screen shows may change its mind between two reads.
    bool held = done();
    while (!held && std::chrono::steady_clock::now() < limit)
    {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        held = done();
        if (!held)
            std::this_thread::sleep_for(pause);
    }
    return held;
}

// Runs the main loop until a count of what the display does (paints,
// resizes) has stood still, with no event pending, for `turns` turns in a
// row: a loaded display sends its exposes and allocations late.
inline bool PumpUntilStill(const std::function<int()>& count, int turns, int seconds = 5)
{
    int still = 0, seen = -1;
    return PumpUntil(
        [&] {
        const int now = count();
        still = now == seen && !wxTheApp->HasPendingEvents() ? still + 1 : 0;
        seen = now;
        return still >= turns;
        },
        seconds);
}
