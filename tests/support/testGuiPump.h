// Waiting in window tests: the main loop runs until a condition holds, with
// a bound, never a fixed sleep.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

// Runs the main loop until the condition holds or a time limit passes.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 20)
{
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < limit)
    {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
