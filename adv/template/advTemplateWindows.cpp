#include "advTemplateWindows.h"

namespace
{
advTemplateWindows* g_windows = nullptr;
} // namespace

advTemplateWindows* advTemplateWindows::Set(advTemplateWindows* windows)
{
    advTemplateWindows* previous = g_windows;
    g_windows = windows;
    return previous;
}

advTemplateWindows* advTemplateWindows::Get()
{
    return g_windows;
}

bool advTemplateWindows::IsWindowObject(const wxObject* object)
{
    return object && g_windows && g_windows->IsWindow(object);
}
