// The Lua library "objContext": a style context held by a script as a value
// of its own (a copy made when the value is, independent of the editor it
// came from), read through getters. The value's memory holds the context
// itself; its collector destroys it once.
#include <new>

#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaGraphics.h"
#include "luaPage.h"
#include "luaPageDetail.h"
#include "luaTools.h"
#include "vpeContext.h"

namespace
{
// Named apart: the library's units may be compiled as one.
namespace contextLib
{
using namespace luaCore;
using luaPageDetail::kMetaObjContext;

// Lua aligns a userdata block for its largest scalar (8 bytes).
static_assert(alignof(vpeContext) <= 8);

// The context of argument 1, else null with a consistency report.
const vpeContext* Context(lua_State* L)
{
    const vpeContext* context = luaPage::CheckContext(L, 1);
    advTools::Assert(context != nullptr);
    return context;
}

int Create(lua_State* L)
{
    luaPage::PushContext(L, vpeContext(1));
    return 1;
}

// The collector: the context goes once, whoever calls it (a script may call
// __gc itself); the user value records it.
int Collect(lua_State* L)
{
    if (vpeContext* context = luaPage::CheckContext(L, 1))
    {
        context->~vpeContext();
        lua_pushboolean(L, 1);
        lua_setiuservalue(L, 1, 1);
    }
    return 0;
}

// A getter: the context's value pushed by `push`, nil for a wrong value.
template <class Push>
int Get(lua_State* L, Push push)
{
    const vpeContext* context = Context(L);
    if (!context)
        return Nil(L);
    push(*context);
    return 1;
}

#define INT_GETTER(name, expression)                                                                                   \
    int name(lua_State* L)                                                                                             \
    {                                                                                                                  \
        return Get(L, [L](const vpeContext& c) { lua_pushinteger(L, (expression)); });                                 \
    }
#define COLOUR_GETTER(name, expression)                                                                                \
    int name(lua_State* L)                                                                                             \
    {                                                                                                                  \
        return Get(L, [L](const vpeContext& c) { luaTools::PushColor(L, (expression)); });                             \
    }

INT_GETTER(GetBkMode, c.GetBackgroundMode())
INT_GETTER(GetType, c.GetType())
INT_GETTER(GetStyle, c.GetObjStyle())
INT_GETTER(GetParentId, c.GetParentId())
INT_GETTER(GetAlign, c.GetAlignHorz() | c.GetAlignVert())
INT_GETTER(GetAlignHorz, c.GetAlignHorz())
INT_GETTER(GetAlignVert, c.GetAlignVert())
INT_GETTER(GetSpacingLeft, c.GetSpacingLeft())
INT_GETTER(GetSpacingRight, c.GetSpacingRight())
INT_GETTER(GetSpacingTop, c.GetSpacingTop())
INT_GETTER(GetSpacingBottom, c.GetSpacingBottom())
INT_GETTER(GetMarginLeft, c.GetMarginLeft(-1))
INT_GETTER(GetMarginRight, c.GetMarginRight(-1))
INT_GETTER(GetMarginTop, c.GetMarginTop(-1))
INT_GETTER(GetMarginBottom, c.GetMarginBottom(-1))
INT_GETTER(GetImageAdjust, c.GetImageAdjust())
COLOUR_GETTER(GetBkColor, c.GetBackgroundColorStart())
COLOUR_GETTER(GetBkColorStart, c.GetBackgroundColorStart())
COLOUR_GETTER(GetBkColorEnd, c.GetBackgroundColorEnd())
COLOUR_GETTER(GetTransparentColor, c.GetTransparentColor())

#undef INT_GETTER
#undef COLOUR_GETTER

int GetFont(lua_State* L)
{
    return Get(L, [L](const vpeContext& c) { luaTools::PushFont(L, c.GetFont()); });
}

int GetPen(lua_State* L)
{
    return Get(L, [L](const vpeContext& c) { luaTools::PushPen(L, c.GetPen()); });
}

int GetString(lua_State* L)
{
    return Get(L, [L](const vpeContext& c) { luaText::Push(L, c.GetText()); });
}

// Nil, without report, for a context without node.
int GetNode(lua_State* L)
{
    return Get(L, [L](const vpeContext& c) {
        if (c.GetNode())
            luaTools::PushXmlNode(L, c.GetNode());
        else
            lua_pushnil(L);
    });
}

const luaL_Reg kObjContextFunctions[] = {
    {"Create", Create},
    {"GetFont", GetFont},
    {"GetPen", GetPen},
    {"GetBkMode", GetBkMode},
    {"GetBkColor", GetBkColor},
    {"GetBkColorStart", GetBkColorStart},
    {"GetBkColorEnd", GetBkColorEnd},
    {"GetTransparentColor", GetTransparentColor},
    {"GetString", GetString},
    {"GetType", GetType},
    {"GetStyle", GetStyle},
    {"GetParentId", GetParentId},
    {"GetNode", GetNode},
    {"GetAlign", GetAlign},
    {"GetAlignHorz", GetAlignHorz},
    {"GetAlignVert", GetAlignVert},
    {"GetSpacingLeft", GetSpacingLeft},
    {"GetSpacingRight", GetSpacingRight},
    {"GetSpacingTop", GetSpacingTop},
    {"GetSpacingBottom", GetSpacingBottom},
    {"GetMarginLeft", GetMarginLeft},
    {"GetMarginRight", GetMarginRight},
    {"GetMarginTop", GetMarginTop},
    {"GetMarginBottom", GetMarginBottom},
    {"GetImageAdjust", GetImageAdjust},
    {"__gc", Collect},
    {nullptr, nullptr},
};

// The values' metatable; made with its collector when the library is not
// opened yet, so that a value pushed before is still released.
void SetMetatable(lua_State* L)
{
    if (luaL_getmetatable(L, kMetaObjContext) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        luaL_newmetatable(L, kMetaObjContext);
        lua_pushcfunction(L, Collect);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
}
} // namespace contextLib
} // namespace

void luaPage::PushContext(lua_State* state, const vpeContext& context)
{
    if (!state || !lua_checkstack(state, 3))
        return;
    new (lua_newuserdatauv(state, sizeof(vpeContext), 1)) vpeContext(context);
    contextLib::SetMetatable(state);
}

vpeContext* luaPage::CheckContext(lua_State* state, int index)
{
    return static_cast<vpeContext*>(luaTools::CheckObjContext(state, index));
}

void luaPage::OpenPageObjects(lua_State* state)
{
    luaTools::RegisterLibrary(state, "objContext", luaPageDetail::kMetaObjContext, contextLib::kObjContextFunctions);
    luaPageDetail::OpenObj(state);
}
