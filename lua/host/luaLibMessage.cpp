// The Lua library "message": lines, progression and clearing on the message
// sink a host handed to the script, and whether the user cancelled.
#include <lua.hpp>

#include "advMessage.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaTools.h"

namespace
{
using namespace luaCore;

using LineWriter = void (*)(advMessage* sink, const wxString& text);

// A line of one type, then the sink shown when the third argument asks it.
int Line(lua_State* L, LineWriter write, bool canShow)
{
    advMessage* sink = luaTools::CheckMessage(L, 1);
    if (!sink)
        return RefusedFalse(L);
    write(sink, luaTools::GetArgString(L, 2, wxString()));
    if (canShow && luaTools::GetArgBool(L, 3, false))
        advMessage::SafeShow(sink, true);
    return Bool(L, true);
}

int AddLine(lua_State* L)
{
    return Line(L, [](advMessage* sink, const wxString& text) { advMessage::SafeAddLine(sink, text, advMESSAGE_PLAIN); },
                true);
}

int AddLineInfo(lua_State* L)
{
    return Line(L, &advMessage::SafeAddLineInfo, true);
}

int AddLineSuccess(lua_State* L)
{
    return Line(L, &advMessage::SafeAddLineSuccess, true);
}

// Never shows the sink.
int AddLineWarning(lua_State* L)
{
    return Line(L, &advMessage::SafeAddLineWarning, false);
}

int AddLineError(lua_State* L)
{
    return Line(L, &advMessage::SafeAddLineError, true);
}

int SetProgression(lua_State* L)
{
    advMessage* sink = luaTools::CheckMessage(L, 1);
    if (!sink)
        return RefusedFalse(L);
    advMessage::SafeSetProgression(sink, luaTools::GetArgString(L, 2, wxString()));
    return Bool(L, true);
}

int Clear(lua_State* L)
{
    advMessage* sink = luaTools::CheckMessage(L, 1);
    if (!sink)
        return RefusedFalse(L);
    advMessage::SafeClear(sink);
    return Bool(L, true);
}

// Without a sink a polling loop runs to its end.
int IsRunning(lua_State* L)
{
    return Bool(L, advMessage::SafeIsRunning(luaTools::CheckMessage(L, 1)));
}

const luaL_Reg kMessageFunctions[] = {{"AddLine", AddLine},
                               {"AddLineInfo", AddLineInfo},
                               {"AddLineSuccess", AddLineSuccess},
                               {"AddLineWarning", AddLineWarning},
                               {"AddLineError", AddLineError},
                               {"SetProgression", SetProgression},
                               {"Clear", Clear},
                               {"IsRunning", IsRunning},
                               {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenMessage(lua_State* state)
{
    luaTools::RegisterLibrary(state, "message", "metatable_message", kMessageFunctions);
}
