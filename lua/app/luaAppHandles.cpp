/*
 * Turns script arguments into objects, identifiers and function references. The typed push and
 * check functions are thin layers over luaTools handles, fixing the metatable name so that both
 * sides agree. GetArgId builds on them, trying one kind of handle after another and then plain
 * values, and the first match decides.
 */
#include "luaAppHandles.h"

#include <utility>

#include <lua.hpp>
#include <wx/aui/auibar.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "advSocketClient.h"
#include "advSocketServer.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaTools.h"
#include "vpeObject.h"

void luaAppHandles::Push(lua_State* state, const char* metatableName, void* object)
{
    luaTools::PushHandle(state, metatableName, object);
}

void* luaAppHandles::Test(lua_State* state, int index, const char* metatableName)
{
    return luaTools::TestHandle(state, index, metatableName);
}

void luaAppHandles::PushEvent(lua_State* state, wxEvent* event)
{
    Push(state, kMetaEvent, event);
}

wxEvent* luaAppHandles::CheckEvent(lua_State* state, int index)
{
    // PushEvent stored a wxEvent*, so the way back from void* must name that same type.
    return static_cast<wxEvent*>(Test(state, index, kMetaEvent));
}

void luaAppHandles::SetGraphicsModeTable(lua_State* state)
{
    if (!state || !lua_checkstack(state, 3))
        return;
    lua_newtable(state);
    const std::pair<const char*, int> modes[] = {{"NONE", 0}, {"STD", 1}, {"DOUBLE_BUFFERING", 2}, {"MEMORY_DC", 3}};
    for (const auto& [name, value] : modes)
    {
        lua_pushinteger(state, value);
        // The value is on top and the table below it at -2; lua_setfield pops the value, which
        // leaves the table for lua_setglobal.
        lua_setfield(state, -2, name);
    }
    lua_setglobal(state, "graphicsMode");
}

int luaTools::GetArgId(lua_State* state, int index, int def)
{
    if (!state || !advTools::Assert(index <= lua_gettop(state)))
        return def;
    // Once this finds an object, the search ends here: a class other than these three gives the
    // default, and the later handle kinds are not tried.
    if (wxObject* object = CheckWnd(state, index))
    {
        if (auto* window = luaAppHandles::Cast<wxWindow>(object))
            return window->GetId();
        if (auto* item = luaAppHandles::Cast<wxMenuItem>(object))
            return item->GetId();
        if (auto* timer = luaAppHandles::Cast<wxTimer>(object))
            return timer->GetId();
        advTools::Assert(false);
        return def;
    }
    if (vpeObject* object = CheckObj(state, index))
        return object->GetId();
    if (wxAuiToolBarItem* item = luaAppHandles::CheckAuiToolBarItem(state, index))
        return item->GetId();
    if (wxMenuItem* item = luaAppHandles::CheckMenuItem(state, index))
        return item->GetId();
    if (wxToolBarToolBase* tool = luaAppHandles::CheckTool(state, index))
        return tool->GetId();
    if (auto* timer = static_cast<wxTimer*>(TestHandle(state, index, luaAppHandles::kMetaTimer)))
        return timer->GetId();
    if (auto* client = static_cast<advSocketClient*>(TestHandle(state, index, luaAppHandles::kMetaSocketClient)))
        return client->GetId();
    if (auto* server = static_cast<advSocketServer*>(TestHandle(state, index, luaAppHandles::kMetaSocketServer)))
        return server->GetId();
    // Only Lua's integer subtype passes: 3 gives 3, while 3.0 or the string "3" goes on to the
    // assertion.
    if (lua_isinteger(state, index))
        return static_cast<int>(lua_tointeger(state, index));
    if (lua_isnil(state, index))
        return -1;
    advTools::Assert(false);
    return def;
}

int luaTools::GetArgFunctionRef(lua_State* state, int index, int def)
{
    if (!state || index > lua_gettop(state) || !lua_isfunction(state, index) || !lua_checkstack(state, 1))
        return def;
    // luaL_ref pops what it stores, so a copy is pushed and the argument stays in place. Each call
    // makes a separate reference, which keeps the function alive until luaL_unref.
    lua_pushvalue(state, index);
    return luaL_ref(state, LUA_REGISTRYINDEX);
}
