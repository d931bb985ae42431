/*
 * Records a Lua stack's height and cuts the stack back to it once: Restore drops the state it
 * held, so the destructor does nothing after an explicit call.
 */
#include "luaStackGuard.h"

#include <lua.hpp>

#include "advTools.h"
#include "luaTable.h"

luaStackGuard::luaStackGuard(lua_State* state) : m_top(state ? lua_gettop(state) : -1), m_state(state) {}

luaStackGuard::luaStackGuard(luaTable* record) : luaStackGuard(record ? record->GetState() : nullptr) {}

void luaStackGuard::Restore()
{
    if (!m_state)
        return;
    // Values popped below the height: reported, nothing else changes.
    const int top = lua_gettop(m_state);
    if (top > m_top)
        lua_settop(m_state, m_top);
    else if (top < m_top)
        advTools::Assert(false);
    m_state = nullptr;
    m_top = -1;
}
