/*
 * Start-up entry that installs the data libraries, then the timer.
 */
#include "luaAppLibrary.h"

#include "luaAppDataLibraries.h"
#include "luaLibTimer.h"

void luaAppLibrary::Install()
{
    luaAppDataLibraries::Install();
    luaLibTimer::Install();
}
