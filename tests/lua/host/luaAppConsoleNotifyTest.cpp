// Notification bindings of a script host and the call of a bound function.
#include <gtest/gtest.h>

#include "luaAppConsole.h"
#include "luaNotifyTestSupport.h"
#include "luaTable.h"
#include "luaToolsTestSupport.h"
#include "testSupport.h"

namespace
{
// Each test sends keys through Call and reads back what the handlers noted in the Lua global
// 'seen', in the order they ran. SetUp has to install BindNotify before the script, which binds
// its handlers with it. The stack checks at the end hold because Seen pops what it pushes.
class LuaNotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestBindNotify(console);
        ASSERT_TRUE(console.DoString(
            "seen = {}\n"
            "BindNotify('<*>', function(key, p) seen[#seen + 1] = 'any ' .. key end)\n"
            "BindNotify('<bib_time>', function(key, p)\n"
            "  seen[#seen + 1] = 'bib ' .. p.bib\n"
            "  p.bib = 0 -- the sender keeps its own value\n"
            "  return {answer = p.bib + 1, who = 'first'}\n"
            "end)\n"
            "BindNotify('<bib_time>', function() return {who = 'second'} end)\n"
            "BindNotify('<boom>', function() error('broken') end)\n"
            "BindNotify('<quiet>', function() return false end)\n"
            "BindNotify('<none>')\n"));
    }
    wxString Seen()
    {
        lua_State* L = console.GetState();
        lua_getglobal(L, "seen");
        wxString text;
        {
            // The inner scope ends list before the pop, so the table is still on the stack for as
            // long as list works on it.
            luaTable list(L, -1, false);
            text = list.JoinArray('|');
        }
        lua_pop(L, 1);
        return text;
    }
    int Call(const wxString& key, luaTable* payload, luaTable* reply)
    {
        return console.CallNotify(console.FindNotifyBinding(key), key, payload, reply) ? 1 : 0;
    }

    // Declared before console, which receives its address: members are built in this order and
    // destroyed in reverse, so the sink outlives the console.
    RecordingSink sink;
    TestConsole console{&sink};
};
} // namespace

TEST_F(LuaNotifyTest, TheFirstBindingOfAKeyElseTheCatchAll)
{
    EXPECT_NE(console.FindNotifyBinding("<bib_time>"), -1);
    EXPECT_NE(console.FindNotifyBinding("<bib_time>"), console.FindNotifyBinding("<*>"));
    EXPECT_EQ(console.FindNotifyBinding("<other>"), console.FindNotifyBinding("<*>"));
    // An entry without a function still hides the catch-all: the result is -1 and not the
    // reference of '<*>'.
    EXPECT_EQ(console.FindNotifyBinding("<none>"), -1); // bound without a function

    luaTable payload;
    payload.SetInt("bib", 12);
    luaTable reply;
    EXPECT_EQ(Call("<bib_time>", &payload, &reply), 1);
    EXPECT_EQ(Call("<passage_add>", &payload, nullptr), 1);
    // One entry per call: neither the second '<bib_time>' binding nor the catch-all ran after the
    // first match.
    EXPECT_EQ(Seen(), "bib 12|any <passage_add>");
    // The handler set its own p.bib to 0 and answered 0 + 1 = 1, while the sender's record keeps
    // 12.
    EXPECT_EQ(payload.GetInt("bib"), 12);
    EXPECT_EQ(reply.GetInt("answer"), 1);
    EXPECT_EQ(reply.GetString("who"), "first");
    EXPECT_EQ(lua_gettop(console.GetState()), 0);
}

TEST_F(LuaNotifyTest, ErrorsDoNotCountAndOtherResultsDo)
{
    luaTable reply;
    reply.SetString("kept", "yes");
    EXPECT_EQ(Call("<quiet>", nullptr, &reply), 1); // false is still a run without error
    // A result that is not a table leaves the reply record as it was.
    EXPECT_EQ(reply.GetString("kept"), "yes");
    EXPECT_EQ(Call("<boom>", nullptr, &reply), 0);
    EXPECT_TRUE(sink.Has("broken"));
    EXPECT_EQ(lua_gettop(console.GetState()), 0);

    AssertCounter asserts;
    EXPECT_FALSE(console.CallNotify(-1, "<x>", nullptr, nullptr));
    EXPECT_FALSE(console.CallNotify(999, "<x>", nullptr, nullptr)); // no function under the reference
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_EQ(lua_gettop(console.GetState()), 0);
}

TEST_F(LuaNotifyTest, ANewStateForgetsTheBindings)
{
    ASSERT_NE(console.FindNotifyBinding("<bib_time>"), -1);
    ASSERT_TRUE(console.NewState());
    EXPECT_EQ(console.FindNotifyBinding("<bib_time>"), -1);
    // '<x>' was never bound by name, so before NewState it led to '<*>'; -1 shows that the
    // catch-all is gone too.
    EXPECT_EQ(console.FindNotifyBinding("<x>"), -1);
}
