#include "luaAppDataLibraries.h"

#include "advApp.h"
#include "luaDataLibraries.h"
#include "luaRowCondition.h"

namespace
{
// Asked at each call: the application changes its database when the user
// opens another competition.
bool ApplicationBase(sqlBase*& base, sqlEngine*& engine)
{
    base = advApp::GetCurrentBase();
    engine = advApp::GetCurrentEngine();
    return base != nullptr;
}
} // namespace

void luaAppDataLibraries::Install()
{
    luaDataLibraries::Install();
    luaRowCondition::Install();
    luaDataLibraries::SetCurrentBaseProvider(&ApplicationBase);
}
