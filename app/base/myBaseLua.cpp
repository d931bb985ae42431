// The competition database's functions in the scripts' "sqlBase" library:
// called through the library, or as methods of a database object.
#include <cstdlib>

#include <lua.hpp>

#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTools.h"
#include "myBase.h"

namespace
{
// The active season of the database object given, else of the application's
// current database, else the settings' one; an integer, as the season codes
// are years.
int GetActiveSaison(lua_State* L)
{
    const myBase* base = dynamic_cast<const myBase*>(luaTools::CheckSqlBase(L, 1));
    if (!base)
    {
        sqlBase* current = nullptr;
        sqlEngine* engine = nullptr;
        if (luaDataLibraries::GetCurrentBase(current, engine))
            base = dynamic_cast<const myBase*>(current);
    }
    const wxString season = base ? base->GetActiveSaison() : myBase::GetSaisonSettings();
    lua_pushinteger(L, std::atol(season.utf8_str()));
    return 1;
}

const luaL_Reg kFunctions[] = {{"GetActiveSaison", GetActiveSaison}, {nullptr, nullptr}};
} // namespace

void myBase::RegisterLuaLibrary(lua_State* state)
{
    luaTools::AddFunctions(state, "sqlBase", kFunctions, true);
}

void myBase::InstallLuaLibrary()
{
    luaLibraries::Set(luaLibrary::CompetitionBase, &RegisterLuaLibrary);
}
