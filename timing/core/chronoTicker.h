// The timers of live timing. Every periodic thing of the timing windows (the
// fade of a hot grid row, for one) runs on a chronoTimer made by the
// installed chronoTicker: in the program the window library's timers on the
// main thread's event loop; in tests a clock they step by hand, so that a
// two-second fade is checked without waiting two seconds. The ticker's
// clock (Now) is the one its timers fall due on.
//
// A timer calls back on the main thread. Destroying a timer stops it; a
// timer must not be destroyed from inside its own callback (stop it there
// and destroy it afterwards).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "advHook.h"

class chronoTimer
{
public:
    virtual ~chronoTimer() = default;
    // (Re)starts the timer: once after `ms`, or every `ms`.
    virtual void Start(int ms, bool oneShot) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

class chronoTicker
{
public:
    using Callback = std::function<void()>;
    using Hook = advHook<struct chronoTickerTag, chronoTicker*>;

    virtual ~chronoTicker() = default;
    // A stopped timer that calls `onTick` at each of its ticks.
    virtual std::unique_ptr<chronoTimer> MakeTimer(Callback onTick) = 0;
    // Milliseconds on the timers' clock, which never goes back.
    virtual int64_t Now() const = 0;

    // The installed ticker (Hook::Scope in tests), else the window library's.
    static chronoTicker& Get();
};
