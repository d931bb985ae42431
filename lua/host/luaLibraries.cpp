/*
 * Keeps one program-wide table of opening functions, with a slot for each luaLibrary value, and
 * runs them on the Lua states handed in. Set replaces a slot, Get reads it, and Open calls the
 * slot's function through RunOpener inside a protected call. The conversion functions sit beside
 * the table as plain pointers that callers fetch and call themselves. All of this is shared by
 * every state and has no lock, and a change affects only later calls.
 */
#include "luaLibraries.h"

#include <array>

#include <lua.hpp>

#include "advTools.h"
#include "luaCoreLibraries.h"
#include "luaTools.h"

namespace
{
using OpenerArray = std::array<luaLibraries::Opener, static_cast<size_t>(luaLibrary::Count)>;

size_t Slot(luaLibrary library)
{
    return static_cast<size_t>(library);
}

// The libraries of this layer are there from the start; the higher layers
// install theirs at start-up.
OpenerArray CoreOpeners()
{
    // The braces set every slot to null, so a library that is not listed below stays closed until
    // Set installs it.
    OpenerArray openers{};
    openers[Slot(luaLibrary::App)] = &luaCoreLibraries::OpenApp;
    openers[Slot(luaLibrary::Message)] = &luaCoreLibraries::OpenMessage;
    openers[Slot(luaLibrary::Chrono)] = &luaCoreLibraries::OpenChrono;
    openers[Slot(luaLibrary::Ranking)] = &luaCoreLibraries::OpenRanking;
    openers[Slot(luaLibrary::StringExtensions)] = &luaCoreLibraries::OpenStringExtensions;
    openers[Slot(luaLibrary::TableExtensions)] = &luaCoreLibraries::OpenTableExtensions;
    openers[Slot(luaLibrary::KeyValue)] = &luaCoreLibraries::OpenKeyValue;
    openers[Slot(luaLibrary::NumberForms)] = &luaCoreLibraries::OpenNumberForms;
    openers[Slot(luaLibrary::CircularBuffer)] = &luaCoreLibraries::OpenCircularBuffer;
    openers[Slot(luaLibrary::Xml)] = &luaCoreLibraries::OpenXml;
    return openers;
}

OpenerArray& Openers()
{
    // Built on first use, so the table is ready even for a Set made while other static objects are
    // still being initialised.
    static OpenerArray openers = CoreOpeners();
    return openers;
}

luaLibraries::KeyValuePush g_keyValuePush = &luaCoreLibraries::PushKeyValue;
luaLibraries::KeyValueRead g_keyValueRead = &luaCoreLibraries::ReadKeyValue;
luaLibraries::ObjContextPush g_objContextPush = nullptr;

// Runs the opener of the library whose slot is the argument; any Lua error
// it raises is caught by the protected call around it.
int RunOpener(lua_State* state)
{
    const auto library = static_cast<luaLibrary>(lua_tointeger(state, 1));
    // Removes the argument so that the opener starts with an empty stack.
    lua_settop(state, 0);
    if (luaLibraries::Opener opener = luaLibraries::Get(library))
        opener(state);
    return 0;
}
} // namespace

luaLibraries::Opener luaLibraries::Set(luaLibrary library, Opener opener)
{
    // Also rejects Count itself, which is the array's size. Null is answered both here and for a
    // slot that was empty.
    if (!advTools::Assert(Slot(library) < Openers().size()))
        return nullptr;
    Opener previous = Openers()[Slot(library)];
    Openers()[Slot(library)] = opener;
    return previous;
}

luaLibraries::Opener luaLibraries::Get(luaLibrary library)
{
    return Slot(library) < Openers().size() ? Openers()[Slot(library)] : nullptr;
}

bool luaLibraries::Open(lua_State* state, luaLibrary library)
{
    Opener opener = Get(library);
    if (!state || !opener)
        return false;
    const int top = lua_gettop(state);
    // Two places are needed: the function and its one argument.
    if (!lua_checkstack(state, 2))
        return advTools::Assert(false);
    lua_pushcfunction(state, RunOpener);
    lua_pushinteger(state, static_cast<lua_Integer>(Slot(library)));
    const bool opened = luaTools::Call(state, 1, 0, nullptr);
    // Puts the stack back to its former height whether the opener succeeded or not.
    lua_settop(state, top);
    return opened;
}

void luaLibraries::SetKeyValueForms(KeyValuePush push, KeyValueRead read)
{
    g_keyValuePush = push;
    g_keyValueRead = read;
}

luaLibraries::KeyValuePush luaLibraries::GetKeyValuePush()
{
    return g_keyValuePush;
}

luaLibraries::KeyValueRead luaLibraries::GetKeyValueRead()
{
    return g_keyValueRead;
}

luaLibraries::ObjContextPush luaLibraries::SetObjContextPush(ObjContextPush push)
{
    ObjContextPush previous = g_objContextPush;
    g_objContextPush = push;
    return previous;
}

luaLibraries::ObjContextPush luaLibraries::GetObjContextPush()
{
    return g_objContextPush;
}
