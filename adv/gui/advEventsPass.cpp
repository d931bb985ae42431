#include "advEventsPass.h"

#include <atomic>

#include <wx/app.h>

#include "advToolkitCall.h"

namespace
{
std::atomic<bool> s_asked{false};

int Pass(void*)
{
    // Events queued from here on ask for a pass of their own.
    s_asked.store(false);
    if (wxTheApp && wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
    return 0; // the source goes
}
} // namespace

void advEventsPass::Ask()
{
#ifdef __WXGTK__
    using AddIdle = unsigned (*)(int, int (*)(void*), void*, void (*)(void*));
    static const auto addIdle = advToolkitCall::Find<AddIdle>("g_idle_add_full");
    // The main loop's "high idle" priority: above the toolkit's layout (+10)
    // and drawing (+20), below input and timers.
    constexpr int kHighIdle = 100;
    if (addIdle && !s_asked.exchange(true))
        addIdle(kHighIdle, &Pass, nullptr, nullptr);
#endif
}
