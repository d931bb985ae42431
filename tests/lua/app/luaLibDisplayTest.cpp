// The script library "display" under Xvfb (1280 x 1024), and with a list of
// several displays described to the window bases: objects by index, sizes,
// geometry and modes, and objects that are deleted or whose display went.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "advDisplayList.h"
#include "luaLibDisplay.h"
#include "luaLibraries.h"

namespace
{
class LuaDisplayTest : public ::testing::Test
{
protected:
    LuaDisplayTest()
    {
        m_previous = luaLibraries::Get(luaLibrary::Display);
        luaLibDisplay::Install();
        m_state = luaL_newstate();
        luaL_openlibs(m_state);
        luaLibraries::Open(m_state, luaLibrary::Display);
    }
    ~LuaDisplayTest() override
    {
        lua_close(m_state);
        luaLibraries::Set(luaLibrary::Display, m_previous);
    }
    // The chunk's results as text, separated by blanks; tables of integers
    // as "{key=value ...}" with the keys in the order asked.
    std::string Run(const std::string& chunk)
    {
        const std::string helpers = "local function t(v, ...) if type(v) ~= 'table' then return tostring(v) end "
                                    "local out = {} for _, k in ipairs({...}) do out[#out + 1] = k .. '=' .. "
                                    "tostring(v[k]) end return '{' .. table.concat(out, ' ') .. '}' end ";
        if (luaL_dostring(m_state, (helpers + chunk).c_str()) != LUA_OK)
        {
            std::string error = lua_tostring(m_state, -1);
            lua_settop(m_state, 0);
            return "error: " + error;
        }
        std::string out;
        const int top = lua_gettop(m_state);
        for (int i = 1; i <= top; ++i)
        {
            out += (i > 1 ? " " : "") + std::string(luaL_tolstring(m_state, i, nullptr));
            lua_pop(m_state, 1);
        }
        lua_settop(m_state, 0);
        return out;
    }

    lua_State* m_state = nullptr;

private:
    luaLibraries::Opener m_previous = nullptr;
};
} // namespace

TEST_F(LuaDisplayTest, TheScreenOfTheDisplayServer)
{
    EXPECT_EQ(Run("return display.GetCount()"), "1");
    EXPECT_EQ(Run("return t(display.GetSize(), 'width', 'height')"), "{width=1280 height=1024}");
    EXPECT_EQ(Run("local d = display.Get(0) return t(d:GetSize(), 'width', 'height'), d:IsPrimary(), "
                  "t(d:GetGeometry(), 'x', 'y', 'width', 'height')"),
              "{width=1280 height=1024} true {x=0 y=0 width=1280 height=1024}");
    EXPECT_EQ(Run("local m = display.Get(0):GetCurrentMode() return m.width, m.height, math.type(m.bpp), "
                  "math.type(m.refresh), m.bpp > 0"),
              "1280 1024 integer integer true");
    EXPECT_EQ(Run("return type(display.Get(0):GetName())"), "string");
    // Indexes outside the list, and the default index.
    EXPECT_EQ(Run("return display.Get(display.GetCount()), display.Get(-1), display.Get(), display.Get('0')"),
              "nil nil nil nil");
    EXPECT_EQ(Run("return getmetatable(display.Get(0)).__namespace"), "display");
}

TEST_F(LuaDisplayTest, SeveralDisplaysAndObjectsThatAreGone)
{
    std::vector<advDisplayInfo> displays(2);
    displays[0] = {"gauche", wxSize(1920, 1080), wxRect(-1920, 0, 1920, 1080), wxRect(-1920, 0, 1920, 1040)};
    displays[1] = {"droite", wxSize(1280, 1024), wxRect(0, 0, 1280, 1024), wxRect(0, 0, 1280, 1000)};
    displays[1].primary = true;
    displays[1].bitsPerPixel = 24;
    displays[1].refresh = 60;
    advDisplayList::SourceHook::Scope shown([&] { return displays; });

    EXPECT_EQ(Run("return display.GetCount()"), "2");
    // Without a display object: the primary display's size.
    EXPECT_EQ(Run("return t(display.GetSize(), 'width', 'height'), t(display.GetSize(42), 'width')"),
              "{width=1280 height=1024} {width=1280}");
    EXPECT_EQ(Run("left = display.Get(0) right = display.Get(1) return left:GetName(), left:IsPrimary(), "
                  "right:IsPrimary(), t(left:GetGeometry(), 'x', 'y', 'width', 'height')"),
              "gauche false true {x=-1920 y=0 width=1920 height=1080}");
    EXPECT_EQ(Run("return t(right:GetCurrentMode(), 'width', 'height', 'bpp', 'refresh')"),
              "{width=1280 height=1024 bpp=24 refresh=60}");

    // Deleted: every function gives its failure value; deleting again is false.
    EXPECT_EQ(Run("return display.Delete(left), display.Delete(left), display.Delete(42), display.Delete()"),
              "true false false false");
    EXPECT_EQ(Run("return left:GetName(), left:IsPrimary(), left:GetGeometry(), left:GetCurrentMode(), "
                  "t(left:GetSize(), 'width')"),
              "nil false nil nil {width=1280}");
    // The display went away: its object finds nothing.
    displays.pop_back();
    EXPECT_EQ(Run("return right:GetName(), right:GetCurrentMode(), right:IsPrimary()"), "nil nil false");
    // No primary display: the first one's size.
    EXPECT_EQ(Run("return t(display.GetSize(), 'width')"), "{width=1920}");
}
