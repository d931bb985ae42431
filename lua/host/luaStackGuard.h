// Restores a Lua stack to the height it had when the guard was made,
// whatever path the guarded code takes.
#pragma once

struct lua_State;
class luaTable;

class luaStackGuard
{
public:
    // A null state (or record) makes an inactive guard.
    explicit luaStackGuard(lua_State* state);
    explicit luaStackGuard(luaTable* record);
    luaStackGuard(const luaStackGuard&) = delete;
    luaStackGuard& operator=(const luaStackGuard&) = delete;
    ~luaStackGuard() { Restore(); }

    // Pops everything above the remembered height and makes the guard
    // inactive. Values popped below that height cannot be brought back: that
    // case is reported by an assertion.
    void Restore();

private:
    int m_top = -1;
    lua_State* m_state = nullptr;
};
