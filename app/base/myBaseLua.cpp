// The competition database's functions in the scripts' "sqlBase" library:
// called through the library, or as methods of a database object.
#include <cstdlib>

#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTools.h"
#include "myBase.h"
#include "sqlTable.h"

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

// The database object given first, else the application's current one.
myBase* BaseOf(lua_State* L, int& next)
{
    next = 1;
    if (auto* given = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, 1)))
    {
        next = 2;
        return given;
    }
    sqlBase* current = nullptr;
    sqlEngine* engine = nullptr;
    return luaDataLibraries::GetCurrentBase(current, engine) ? dynamic_cast<myBase*>(current) : nullptr;
}

// An integer field of the table argument; -1 when absent.
int IntField(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    const int value = luaTools::GetArgInt(L, -1, -1);
    lua_pop(L, 1);
    return value;
}

// CreateTableRanking{code_evenement, code_epreuve, code_manche}: the event
// loaded, its ranking table of that run with its ranks, race points, notes
// and performances (the script's, which the collector deletes), the result
// tables emptied again; nil when no table was built (an unknown event among
// them).
int CreateTableRanking(lua_State* L)
{
    int arg = 1;
    myBase* base = BaseOf(L, arg);
    if (!advTools::Assert(base != nullptr && lua_istable(L, arg)))
    {
        lua_pushnil(L);
        return 1;
    }
    const int event = IntField(L, arg, "code_evenement");
    const int run = IntField(L, arg, "code_manche");
    base->LoadEvenementData(event, IntField(L, arg, "code_epreuve"), run);
    const sqlTable* events = base->GetTable("Evenement");
    sqlTable* table =
        events && events->GetNbRows() > 0 ? base->CreateTableRanking(run, wxString(), wxString(), true) : nullptr;
    if (table)
        base->CalculPointsRanking(table);
    base->ClearTablesResultat();
    if (!advTools::Assert(table != nullptr))
    {
        lua_pushnil(L);
        return 1;
    }
    luaTools::PushSqlTableGC(L, table);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"GetActiveSaison", GetActiveSaison}, {"CreateTableRanking", CreateTableRanking}, {nullptr, nullptr}};
} // namespace

void myBase::RegisterLuaLibrary(lua_State* state)
{
    luaTools::AddFunctions(state, "sqlBase", kFunctions, true);
}

void myBase::InstallLuaLibrary()
{
    luaLibraries::Set(luaLibrary::CompetitionBase, &RegisterLuaLibrary);
}
