// The PC clock of the timing tests: a time of day they set, fixed or moving
// on by a step at each reading; the clock before it comes back at the end.
#pragma once

#include <cstdint>

#include "chronoClock.h"

class chronoTestClock
{
public:
    explicit chronoTestClock(int32_t now, int32_t step = 0) : m_now(now), m_step(step)
    {
        m_previous = chronoClock::SetSource([this] {
            const int64_t read = m_now;
            m_now += m_step;
            return static_cast<int32_t>(read);
        });
    }
    ~chronoTestClock() { chronoClock::SetSource(std::move(m_previous)); }
    chronoTestClock(const chronoTestClock&) = delete;
    chronoTestClock& operator=(const chronoTestClock&) = delete;

    void Set(int32_t now) { m_now = now; }
    void SetStep(int32_t step) { m_step = step; }

    // A time of day from its parts.
    static constexpr int32_t At(int h, int m, int s, int ms = 0) { return ((h * 60 + m) * 60 + s) * 1000 + ms; }

private:
    int64_t m_now;
    int32_t m_step;
    chronoClock::Source m_previous;
};
