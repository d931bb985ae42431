// The exchange engine's state carries the competition database's functions
// and works on its own "base".
#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTools.h"
#include "myBase.h"
#include "myXmlProtocol.h"

TEST(XmlProtocolState, DescriptionsReachTheCompetitionFunctionsOnTheirBase)
{
    // The data libraries as the application installs them, for this case.
    const luaLibraries::Opener previous = luaLibraries::Get(luaLibrary::SqlBase);
    luaDataLibraries::Install();
    myBase base(nullptr);
    base.SetActiveSaison("2030");
    myXmlProtocol protocol;
    lua_State* state = protocol.GetLuaState();
    ASSERT_NE(state, nullptr);
    luaTools::PushSqlBase(state, &base);
    lua_setglobal(state, "base");
    ASSERT_EQ(luaL_dostring(state, "course = etatEpreuve.Course copy = sqlBase.Clone() "
                                   "season = copy:GetActiveSaison() label = base:GetLabelCateg('U16')"),
              LUA_OK)
        << lua_tostring(state, -1);
    EXPECT_EQ(luaTools::GetGlobalInt(state, "course", 0), 11);
    EXPECT_EQ(luaTools::GetGlobalInt(state, "season", 0), 2030);
    EXPECT_EQ(luaTools::GetGlobalString(state, "label", "?"), "");
    luaLibraries::Set(luaLibrary::SqlBase, previous);
}
