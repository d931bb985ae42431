/*
 * Answers script questions about displays from the list of advDisplayList, fetched again at each
 * call. A display object holds only an index and a deleted flag. DisplayArg filters out deleted
 * objects, DisplayInfoArg turns the index into a copy of that display's present state, and the
 * readers push numbers, text or small tables from the copy. When there is no such display the
 * readers answer nil, IsPrimary answers false, and GetSize falls back to the main display.
 */
#include "luaLibDisplay.h"

#include <vector>

#include <lua.hpp>

#include "advDisplayList.h"
#include "advTools.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
// The userdata of a display object: it owns nothing outside Lua, so that a
// script that never deletes it leaks nothing.
struct DisplayBlock
{
    int index;
    bool deleted;
};

// Gives null for a deleted object just as for a value that is no display object, so callers handle
// both with one test.
DisplayBlock* DisplayArg(lua_State* L, int index)
{
    auto* block = static_cast<DisplayBlock*>(luaTools::TestUserData(L, index, luaAppHandles::kMetaDisplay));
    return block && !block->deleted ? block : nullptr;
}

// The display of the object at the index while it exists.
bool DisplayInfoArg(lua_State* L, int index, advDisplayInfo& info)
{
    const DisplayBlock* block = DisplayArg(L, index);
    if (!block)
        return false;
    const std::vector<advDisplayInfo> list = advDisplayList::Get();
    // The list may be shorter than when the object was made: index 1 with one display left fails
    // here, as 1 >= 1.
    if (block->index < 0 || block->index >= static_cast<int>(list.size()))
        return false;
    // Copied out, because the list ends with this call.
    info = list[static_cast<size_t>(block->index)];
    return true;
}

int DisplayNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

// Expects the table on top of the stack. The pushed value moves it to -2, and lua_setfield pops
// the value, so the table is on top again for the next field.
void SetIntField(lua_State* L, const char* name, lua_Integer value)
{
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
}

int PushModeSize(lua_State* L, const wxSize& size)
{
    lua_createtable(L, 0, 2);
    SetIntField(L, "width", size.GetWidth());
    SetIntField(L, "height", size.GetHeight());
    return 1;
}

int DisplayGetCount(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(advDisplayList::Get().size()));
    return 1;
}

// display.Get([index = -1]): an object for an index from 0 to count - 1.
int DisplayGet(lua_State* L)
{
    // A missing argument, a float or a text becomes -1, which the range test turns into nil.
    const lua_Integer index = lua_isinteger(L, 1) ? lua_tointeger(L, 1) : -1;
    // Compared at full lua_Integer width before the cast to int below, so a huge index cannot wrap
    // into a valid one.
    if (index < 0 || index >= static_cast<lua_Integer>(advDisplayList::Get().size()))
        return DisplayNil(L);
    auto* block = static_cast<DisplayBlock*>(lua_newuserdatauv(L, sizeof(DisplayBlock), 0));
    block->index = static_cast<int>(index);
    block->deleted = false;
    luaL_setmetatable(L, luaAppHandles::kMetaDisplay);
    return 1;
}

int DisplayDelete(lua_State* L)
{
    DisplayBlock* block = DisplayArg(L, 1);
    if (!block)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    // Only the mark changes, as Lua frees the block itself. A second Delete on the same object
    // then answers false.
    block->deleted = true;
    lua_pushboolean(L, 1);
    return 1;
}

int DisplayIsPrimary(lua_State* L)
{
    advDisplayInfo info;
    // The order matters: info is filled only when DisplayInfoArg succeeds.
    lua_pushboolean(L, DisplayInfoArg(L, 1, info) && info.primary);
    return 1;
}

int DisplayGetName(lua_State* L)
{
    advDisplayInfo info;
    if (!DisplayInfoArg(L, 1, info))
        return DisplayNil(L);
    luaText::Push(L, info.name);
    return 1;
}

// Without a display object (none given, or one deleted): the main
// display's size (the primary one, else the first).
int DisplayGetSize(lua_State* L)
{
    advDisplayInfo info;
    if (DisplayInfoArg(L, 1, info))
        return PushModeSize(L, info.mode);
    const std::vector<advDisplayInfo> list = advDisplayList::Get();
    if (list.empty())
        return DisplayNil(L);
    // Points into the local list, which must stay unchanged until the size is pushed.
    const advDisplayInfo* main = &list.front();
    for (const advDisplayInfo& display : list)
        if (display.primary)
        {
            main = &display;
            break;
        }
    return PushModeSize(L, main->mode);
}

int DisplayGetGeometry(lua_State* L)
{
    advDisplayInfo info;
    if (!DisplayInfoArg(L, 1, info))
        return DisplayNil(L);
    lua_createtable(L, 0, 4);
    SetIntField(L, "x", info.geometry.x);
    SetIntField(L, "y", info.geometry.y);
    SetIntField(L, "width", info.geometry.width);
    SetIntField(L, "height", info.geometry.height);
    return 1;
}

int DisplayGetCurrentMode(lua_State* L)
{
    advDisplayInfo info;
    if (!DisplayInfoArg(L, 1, info))
        return DisplayNil(L);
    lua_createtable(L, 0, 4);
    SetIntField(L, "width", info.mode.GetWidth());
    SetIntField(L, "height", info.mode.GetHeight());
    SetIntField(L, "bpp", info.bitsPerPixel);
    SetIntField(L, "refresh", info.refresh);
    return 1;
}

const luaL_Reg kDisplayFunctions[] = {
    {"GetCount", DisplayGetCount},
    {"Get", DisplayGet},
    {"Delete", DisplayDelete},
    {"IsPrimary", DisplayIsPrimary},
    {"GetName", DisplayGetName},
    {"GetSize", DisplayGetSize},
    {"GetGeometry", DisplayGetGeometry},
    {"GetCurrentMode", DisplayGetCurrentMode},
    {nullptr, nullptr},
};

void OpenDisplay(lua_State* L)
{
    luaTools::RegisterLibrary(L, "display", luaAppHandles::kMetaDisplay, kDisplayFunctions);
}
} // namespace

void luaLibDisplay::Install()
{
    luaLibraries::Set(luaLibrary::Display, &OpenDisplay);
}
