// The timers of the timing tests: a clock that moves only when the test
// steps it, firing every timer that falls due on the way in time order (ties
// in the order the timers were started). Installed for its own life in place
// of the window library's timers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chronoTicker.h"

class chronoTestTicker : public chronoTicker
{
public:
    chronoTestTicker() : m_scope(this) {}
    chronoTestTicker(const chronoTestTicker&) = delete;
    chronoTestTicker& operator=(const chronoTestTicker&) = delete;

    std::unique_ptr<chronoTimer> MakeTimer(Callback onTick) override
    {
        auto slot = std::make_shared<Slot>();
        slot->onTick = std::move(onTick);
        m_state->slots.push_back(slot);
        return std::make_unique<Timer>(m_state, slot);
    }

    // Moves the clock on by `ms`, firing what falls due; the ticks fired.
    int Advance(int ms)
    {
        const int64_t target = m_state->now + ms;
        int fired = 0;
        for (;;)
        {
            std::shared_ptr<Slot> next;
            for (const auto& weak : m_state->slots)
                if (auto slot = weak.lock();
                    slot && slot->running && slot->due <= target &&
                    (!next || slot->due < next->due || (slot->due == next->due && slot->order < next->order)))
                    next = slot;
            if (!next)
                break;
            m_state->now = next->due;
            if (next->oneShot)
                next->running = false;
            else
                next->due += next->interval;
            ++fired;
            const Callback onTick = next->onTick; // the timer may go inside its tick
            onTick();
        }
        m_state->now = target;
        return fired;
    }
    int64_t Now() const override { return m_state->now; }
    // Timers alive and running.
    int Running() const
    {
        int count = 0;
        for (const auto& weak : m_state->slots)
            if (auto slot = weak.lock(); slot && slot->running)
                ++count;
        return count;
    }
    // Timers alive, running or not.
    int Alive() const
    {
        int count = 0;
        for (const auto& weak : m_state->slots)
            count += weak.expired() ? 0 : 1;
        return count;
    }

private:
    struct Slot
    {
        Callback onTick;
        int64_t due = 0;
        int interval = 0;
        bool oneShot = true;
        bool running = false;
        uint64_t order = 0;
    };
    struct State
    {
        int64_t now = 0;
        uint64_t starts = 0;
        std::vector<std::weak_ptr<Slot>> slots;
    };
    class Timer : public chronoTimer
    {
    public:
        Timer(std::shared_ptr<State> state, std::shared_ptr<Slot> slot)
            : m_state(std::move(state)), m_slot(std::move(slot))
        {
        }
        void Start(int ms, bool oneShot) override
        {
            m_slot->due = m_state->now + ms;
            m_slot->interval = ms;
            m_slot->oneShot = oneShot;
            m_slot->running = true;
            m_slot->order = ++m_state->starts;
        }
        void Stop() override { m_slot->running = false; }
        bool IsRunning() const override { return m_slot->running; }

    private:
        std::shared_ptr<State> m_state;
        std::shared_ptr<Slot> m_slot;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    chronoTicker::Hook::Scope m_scope;
};
