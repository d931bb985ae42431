// The script's subscriptions to bus notifications and the call of a bound
// function with a notification.
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaTable.h"

int luaAppConsole::BindNotify(const wxString& key, int function)
{
    m_notifyBindings.emplace_back(key.Clone(), function);
    // The first row under a key stays the one found.
    m_notifyFirst.emplace(m_notifyBindings.back().first, function);
    return static_cast<int>(m_notifyBindings.size()) - 1;
}

int luaAppConsole::FindNotifyBinding(const wxString& key) const
{
    // Looked up for every device on every notification: the catch-all key
    // is made once.
    static const wxString anyKey("<*>");
    if (m_notifyFirst.empty())
        return -1;
    auto it = m_notifyFirst.find(key);
    if (it == m_notifyFirst.end())
        it = m_notifyFirst.find(anyKey);
    return it == m_notifyFirst.end() ? -1 : it->second;
}

bool luaAppConsole::CallNotify(int function, const wxString& key, luaTable* payload, luaTable* reply)
{
    if (!PushBoundFunction(function))
        return false;
    return CallMain(payload, reply, &key);
}

bool luaAppConsole::PushBoundFunction(int function)
{
    if (!advTools::Assert(m_state != nullptr && function != -1))
        return false;
    const int base = lua_gettop(m_state);
    lua_checkstack(m_state, 4);
    if (!advTools::Assert(lua_rawgeti(m_state, LUA_REGISTRYINDEX, function) == LUA_TFUNCTION))
    {
        lua_settop(m_state, base);
        return false;
    }
    return true;
}
