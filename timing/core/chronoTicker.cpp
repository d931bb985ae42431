/*
 * Supplies the default source of timers and time: a ticker whose timers are wxTimer objects
 * running a stored callback, and whose clock is the steady clock in milliseconds. Get hands out
 * the ticker installed through the hook when there is one and this default otherwise, so callers
 * need not choose.
 */
#include "chronoTicker.h"

#include <chrono>

#include <wx/timer.h>

namespace
{
// A window-library timer calling back without an owner window.
class WxTimer : public chronoTimer
{
public:
    explicit WxTimer(chronoTicker::Callback onTick) : m_timer(std::move(onTick)) {}
    ~WxTimer() override { m_timer.Stop(); }

    void Start(int ms, bool oneShot) override { m_timer.Start(ms, oneShot ? wxTIMER_ONE_SHOT : wxTIMER_CONTINUOUS); }
    void Stop() override { m_timer.Stop(); }
    bool IsRunning() const override { return m_timer.IsRunning(); }

private:
    class Notifier : public wxTimer
    {
    public:
        explicit Notifier(chronoTicker::Callback onTick) : m_onTick(std::move(onTick)) {}
        void Notify() override
        {
            // Calling an empty std::function throws std::bad_function_call, so a timer made
            // without a callback ticks silently.
            if (m_onTick)
                m_onTick();
        }

    private:
        chronoTicker::Callback m_onTick;
    };

    Notifier m_timer;
};

class WxTicker : public chronoTicker
{
public:
    std::unique_ptr<chronoTimer> MakeTimer(Callback onTick) override
    {
        return std::make_unique<WxTimer>(std::move(onTick));
    }
    int64_t Now() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
} // namespace

chronoTicker& chronoTicker::Get()
{
    if (chronoTicker* installed = Hook::Get())
        return *installed;
    // Built on the first call that finds no installed ticker, then shared by later ones.
    static WxTicker windowTimers;
    return windowTimers;
}
