/*
 * Counts failed consistency checks and passes them to a replaceable handler; both are atomics, so
 * threads may check and swap handlers at once.
 */
#include "advTools.h"

#include <wx/debug.h>

std::atomic<advTools::AssertHandler> advTools::s_handler{nullptr};
std::atomic<long> advTools::s_count{0};

bool advTools::Assert(bool condition)
{
    if (condition)
        return true;
    // Counted before the handler runs, so a handler that reads the count finds this failure
    // included.
    s_count.fetch_add(1, std::memory_order_relaxed);
    if (AssertHandler handler = s_handler.load(std::memory_order_acquire))
        handler("advTools::Assert");
    else if (wxTheAssertHandler)
        wxTheAssertHandler(wxString(__FILE__), __LINE__, wxString("advTools::Assert"), wxString("false"), wxString());
    return false;
}

advTools::AssertHandler advTools::SetAssertHandler(AssertHandler handler)
{
    return s_handler.exchange(handler, std::memory_order_acq_rel);
}

long advTools::GetAssertCount()
{
    return s_count.load(std::memory_order_relaxed);
}
