// A script's "editor" value kept after its editor window closed: the window
// owns its engine, so the value then designates nothing and every function
// answers its failure value, without touching the freed engine.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/weakref.h>

#include "advContext.h"
#include "luaAppConsole.h"
#include "luaPage.h"
#include "myLibraries.h"
#include "testGuiPump.h"
#include "vpeEditor.h"
#include "windowTestSupport.h"

namespace
{
class VpeEditorScriptHandleTest : public WindowTest
{
};
} // namespace

TEST_F(VpeEditorScriptHandleTest, AnEditorKeptAfterItsWindowClosedGivesTheFailureValue)
{
    myLibraries::Install({"vpe_wnd", "lua_graphics", "lua_page"});
    luaAppConsole console(-1, 10, true);
    auto* editor = new vpeEditor(1, 1);
    advContext record;
    record.SetParent(frame).SetPosition(wxPoint(0, 0)).SetSize(wxSize(300, 200));
    ASSERT_TRUE(editor->Create(record));
    editor->GetEngine()->RemoveAllPages();
    luaPage::PushEditor(console.GetState(), editor->GetEngine());
    lua_setglobal(console.GetState(), "kept");
    bool ok = false;
    EXPECT_EQ(console.EvalString("tostring(kept:PageBreak()) .. ' ' .. kept:GetPageCount()", ok), "true 2");

    wxWeakRef<vpeEditor> alive(editor);
    editor->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !alive; }));
    AssertCounter asserts;
    EXPECT_EQ(console.EvalString("tostring(kept:PageBreak()) .. ' ' .. kept:GetPageCount() .. ' ' .. "
                                 "tostring(kept:GetPageWidth())",
                                 ok),
              "false 0 nil");
    EXPECT_EQ(asserts.Count(), 0);
}
