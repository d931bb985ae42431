/*
 * Tells windows from other objects through the implementation installed, if any.
 */
#include "advTemplateWindows.h"

bool advTemplateWindows::IsWindowObject(const wxObject* object)
{
    advTemplateWindows* windows = Get();
    return object && windows && windows->IsWindow(object);
}
