// A function of the toolkit the program runs on (GTK, GDK, GLib), found by
// its name at run time: the program is built without the toolkit's headers.
#pragma once

#include <dlfcn.h>

namespace advToolkitCall
{
// The function named `name` as a pointer of type `Function`; null where the
// running toolkit has none.
template <typename Function>
Function Find(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}
} // namespace advToolkitCall
