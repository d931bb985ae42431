// A record as the parameters of the program's HTTP requests (sqlCURL): the
// data layer takes plain pairs and never reads Lua itself.
#include <lua.hpp>

#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"

std::vector<std::pair<wxString, wxString>> luaTable::GetRequestParams()
{
    std::vector<std::pair<wxString, wxString>> params;
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return params;
    luaStackGuard guard(m_state);
    CheckStack(3);
    lua_pushnil(m_state);
    while (lua_next(m_state, m_index) != 0)
    {
        // Reading a number key as text would turn it into a string in place
        // and break the walk: both are read without converting.
        params.emplace_back(luaText::ValueText(m_state, -2), luaText::ValueText(m_state, -1));
        lua_pop(m_state, 1);
    }
    return params;
}

std::vector<std::pair<wxString, wxString>> luaTable::GetRequestParamsOfArray()
{
    std::vector<std::pair<wxString, wxString>> params;
    const int count = GetCount();
    for (int i = 1; i <= count; ++i)
        if (IsTableAt(i))
            params.emplace_back(GetStringOfTableAt(i, "key"), GetStringOfTableAt(i, "value"));
    return params;
}
