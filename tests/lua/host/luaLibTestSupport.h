// Helpers of the tests of the scripting layer's own libraries: a state built
// as the hosts build it, and the results of a chunk as one canonical text.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaLibraries.h"
#include "luaTestSupport.h"
#include "luaTools.h"
#include "luaToolsTestSupport.h"
#include "sqlRankingStatus.h"
#include "testTempFolder.h"

class LuaLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        L = luaTools::NewState();
        ASSERT_NE(L, nullptr);
        // The standalone state has no keyvalue library; the hosts have it.
        luaLibraries::Open(L, luaLibrary::KeyValue);
    }
    void TearDown() override
    {
        EXPECT_EQ(lua_gettop(L), 0);
        luaTools::CloseState(L);
    }

    // Runs the chunk; its results as canonical texts (luaTestSupport.h)
    // joined by " ", or "error: " and the message.
    std::string Eval(const std::string& chunk)
    {
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
        {
            std::string error = "error: " + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_settop(L, top);
            return error;
        }
        std::string out;
        for (int i = top + 1; i <= lua_gettop(L); ++i)
            out += (out.empty() ? "" : " ") + Canon(L, i);
        lua_settop(L, top);
        return out;
    }

    // "return " + the expression.
    std::string Value(const std::string& expression) { return Eval("return " + expression); }

    lua_State* L = nullptr;
};

// The same with a scratch folder, named by the global "dir".
class LuaLibFolderTest : public LuaLibTest
{
protected:
    void SetUp() override
    {
        LuaLibTest::SetUp();
        luaTools::SetGlobalString(L, "dir", folder.path);
    }
    TempFolder folder;
};

// A table of expressions and the canonical texts they give.
struct EvalCase
{
    std::string expression;
    std::string expected;
};
