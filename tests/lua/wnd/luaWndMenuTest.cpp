// Menus, docking panes and tool-bar items from scripts: a table of calls and
// their results per library, the windows read back, values used after their
// menu, bar or pane is gone, and the menus a closed script state releases.
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include "advAuiWidgets.h"
#include "advControlsEntry.h"
#include "luaAppHandles.h"
#include "luaWndTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// One Lua expression and the text its value must have; a nil result is compared as "nil".
struct MenuCall
{
    const char* code;
    const char* result;
};

class LuaWndMenuTest : public LuaWndTest
{
protected:
    // The calls run in the order given and a wrong answer does not stop the list, so a later call
    // can rely on the effect of an earlier one.
    void Expect(std::initializer_list<MenuCall> calls)
    {
        for (const MenuCall& call : calls)
            EXPECT_EQ(Global(call.code), call.result) << call.code;
    }
    // Gives the native menu behind a Lua global, or null when the script has deleted it. The
    // console is a parameter because one test reads from a second script state. The value pushed
    // by lua_getglobal is popped again to keep the stack level, and the returned pointer gives the
    // caller no ownership.
    wxMenu* Menu(luaAppConsole& console, const char* name)
    {
        lua_State* L = console.GetState();
        lua_getglobal(L, name);
        wxMenu* menu = luaAppHandles::CheckMenu(L, -1);
        lua_pop(L, 1);
        return menu;
    }
};

TEST_F(LuaWndMenuTest, MenusAndTheirItems)
{
    // The menu m gets four entries: item 10, the checkable item 11, a separator and the holder of
    // the submenu. Item 20 sits inside sub, so it is not part of that count.
    ASSERT_TRUE(Run("titled = menu.Create({label = 'Actions'})\n"
                    "m = menu.Create()\n"
                    "ten = menu.Append(m, {id = 10, label = '&Dix\\tCtrl+D', tooltip = 'le dix'})\n"
                    "eleven = m:Append({id = 11, label = 'Onze', kind = 1})\n"
                    "line = menu.AppendSeparator(m)\n"
                    "sub = menu.Create()\n"
                    "menu.Append(sub, {id = 20, label = 'Vingt', kind = 1})\n"
                    "holder = menu.Append(m, {label = 'Plus', submenu = sub})"));
    ASSERT_TRUE(Menu(*host, "titled"));
    EXPECT_EQ(Menu(*host, "titled")->GetTitle(), "Actions");
    wxMenu* m = Menu(*host, "m");
    ASSERT_TRUE(m);
    // Order matters, as the calls change the menu. Item 10 ends disabled, because the two-argument
    // form on a menu is refused and changes nothing. Item 11 is disabled, then enabled again, the
    // extra argument being ignored; it is checked and then unchecked. Item 20 is checked through
    // m, although it lives in the submenu. Once sub is attached, m owns it, so it can be neither
    // attached again nor deleted alone, and putting m into sub would close a loop.
    Expect({
        {"menu.GetId(menu.FindItem(m, 11))", "11"},
        {"m:FindItem(11) ~= nil and menu.GetId(eleven)", "11"},
        {"menu.GetId(menu.FindItemByPosition(m, 0))", "10"},
        {"menu.GetId(menu.FindItem(m, 'Dix'))", "10"}, // the label without mnemonic nor accelerator
        {"menu.GetId(menu.FindItem(m, 20))", "20"},    // submenus are searched too
        {"menu.FindItem(m, 99)", "nil"},
        {"menu.FindItem(m, 'Cent')", "nil"},
        {"menu.FindItem(m, true)", "nil"},
        {"menu.FindItem(m)", "nil"},
        {"menu.FindItem(ten, 10)", "nil"},
        {"menu.FindItemByPosition(m, 9)", "nil"},
        {"menu.FindItemByPosition(m, -1)", "nil"},
        {"menu.FindItemByPosition(m)", "nil"},
        {"menu.GetId(m)", "nil"},
        {"menu.GetId(nil)", "nil"},
        // Enable and Check: the menu form takes exactly three arguments.
        {"menu.Enable(m, 10, false)", "true"},
        {"menu.Enable(m, 10)", "false"},
        {"menu.Enable(m, 99, true)", "false"},
        {"menu.Enable(eleven, false)", "true"},
        {"menu.Enable(eleven, true, 'extra')", "true"},
        {"menu.Check(eleven)", "true"},
        {"menu.Check(m, 11, false)", "true"},
        {"menu.Check(ten)", "false"}, // a normal item takes no mark
        {"menu.Check(m, 20, true)", "true"},
        {"menu.Enable(nil, false)", "false"},
        // A submenu is given once, to a menu it does not hold.
        {"menu.Append(m, {label = 'Encore', submenu = sub})", "nil"},
        {"menu.Append(sub, {label = 'Boucle', submenu = m})", "nil"},
        {"menu.Append(m, {label = 'Elle-meme', submenu = m})", "nil"},
        {"menu.Append(m, {label = 'Item', submenu = ten})", "nil"},
        {"menu.Append(m)", "nil"},
        {"menu.Append(m, 'texte')", "nil"},
        {"menu.Append(ten, {label = 'x'})", "nil"},
        {"menu.Create(12)", "nil"},
        {"menu.AppendSeparator(ten)", "nil"},
        {"menu.Delete(sub)", "false"}, // it belongs to m now
        {"menu.Delete(ten)", "false"},
    });
    // The native menu is read to confirm the final state left by the calls, and not just their
    // answers.
    EXPECT_FALSE(m->IsEnabled(10));
    EXPECT_TRUE(m->IsEnabled(11));
    EXPECT_FALSE(m->IsChecked(11));
    EXPECT_TRUE(m->IsChecked(20));
    // The tooltip of the description becomes the help text of the menu item.
    EXPECT_EQ(m->FindItem(10)->GetHelp(), "le dix");
    // Items 10 and 11, the separator and the submenu holder make 4, so the refused Append calls
    // added nothing.
    EXPECT_EQ(m->GetMenuItemCount(), 4u);

    // Deleted: every value on the menu, its items and its submenu's fails.
    EXPECT_EQ(Global("menu.Delete(m)"), "true");
    // Deleting m also destroys its items and the submenu it owns, so ten, eleven and sub are dead
    // values although the script still holds them. The native pointer m is invalid from here on
    // and must not be used.
    Expect({
        {"menu.GetId(ten)", "nil"},
        {"menu.FindItem(m, 11)", "nil"},
        {"menu.FindItem(sub, 20)", "nil"},
        {"menu.Enable(eleven, true)", "false"},
        {"menu.Check(m, 11, true)", "false"},
        {"menu.AppendSeparator(m)", "nil"},
        {"menu.Delete(m)", "false"},
        {"m:GetId()", "nil"},
        {"wnd.PopupMenu(frame, m)", "false"},
    });
}

// An item the program removes from a live menu is gone for the script too.
TEST_F(LuaWndMenuTest, ItemsRemovedByTheProgram)
{
    ASSERT_TRUE(Run("m = menu.Create()\n"
                    "a = menu.Append(m, {id = 30, label = 'Trente'})\n"
                    "b = menu.Append(m, {id = 31, label = 'Trente et un'})"));
    wxMenu* m = Menu(*host, "m");
    ASSERT_TRUE(m);
    // The item is destroyed directly on the native menu, without the script library being called.
    // The value a must still be found dead, while b keeps working and moves from position 1 to 0.
    m->Destroy(30);
    Expect({
        {"menu.GetId(a)", "nil"},
        {"menu.GetId(b)", "31"},
        {"menu.GetId(menu.FindItemByPosition(m, 0))", "31"},
    });
}

TEST_F(LuaWndMenuTest, StateReleasesTheMenusItOwns)
{
    // Weak references turn null when their menu is destroyed. They are declared outside the block
    // so that they can be read after the script state has gone.
    wxWeakRef<wxMenu> kept, given, deleted;
    {
        // A second script state, closed at the end of this block, keeps the release of its menus
        // apart from the state of the fixture.
        luaApp other(frame, -1, 10);
        // The three menus cover three owners: kept stays with the state, given passes to parent
        // when it is attached, and deleted is already destroyed by the script. Closing the state
        // must release the first two without deleting given a second time.
        ASSERT_TRUE(other.DoString("kept = menu.Create()\n"
                                   "menu.Append(kept, {id = 1, label = 'Un'})\n"
                                   "given = menu.Create()\n"
                                   "parent = menu.Create()\n"
                                   "menu.Append(parent, {label = 'Sous-menu', submenu = given})\n"
                                   "deleted = menu.Create()\n"
                                   "menu.Delete(deleted)"));
        kept = Menu(other, "kept");
        given = Menu(other, "given");
        // Both menus must be alive here, otherwise the null references after the block would prove
        // nothing.
        ASSERT_TRUE(kept && given);
        EXPECT_EQ(Menu(other, "deleted"), nullptr);
    }
    // The submenu went with the menu that held it.
    EXPECT_FALSE(kept);
    EXPECT_FALSE(given);
}

TEST_F(LuaWndMenuTest, DockingPanes)
{
    // Panel p is hidden before it becomes a pane, so that its being shown later can be put down to
    // Update. Panel q stays out of the manager at first, for the cases that need a window without
    // a pane.
    ASSERT_TRUE(Run("mgr = app.GetAuiManager()\n"
                    "p = wnd.CreatePanel({parent = frame})\n"
                    "wnd.Hide(p)\n"
                    "q = wnd.CreatePanel({parent = frame})"));
    auto* pane = wxDynamicCast(host->GetGlobalWnd("p"), wxWindow);
    auto* other = wxDynamicCast(host->GetGlobalWnd("q"), wxWindow);
    ASSERT_TRUE(pane && other);
    wxAuiManager* manager = frame->GetAuiManager();
    // An unknown key and a mistyped one do not prevent the pane from being added. A second pane
    // for the same window is refused, even under another name.
    Expect({
        {"getmetatable(mgr) == auiManager", "true"},
        {"auiManager.AddPane(mgr, p, {name = 'essai', caption = 'Essai', inconnu = 1, caption_visible = 'x'})", "true"},
        {"auiManager.AddPane(mgr, p, {name = 'encore'})", "false"},
        {"auiManager.AddPane(mgr, nil, {})", "false"},
        {"auiManager.AddPane(nil, p, {})", "false"},
    });
    // Added, not laid out until Update.
    ASSERT_TRUE(manager->GetPane("essai").IsOk());
    EXPECT_EQ(manager->GetPane("essai").caption, "Essai");
    EXPECT_FALSE(pane->IsShown());
    Expect({{"mgr:Update()", "true"}});
    EXPECT_TRUE(pane->IsShown());
    // The list follows the life of both panes. Once 'essai' is deleted by name, deleting or
    // detaching p fails because it has no pane left. Panel q is added with a wrong description,
    // detached, added again and deleted, which shows that a detached window can come back.
    Expect({
        {"auiManager.HidePane(mgr, p)", "true"},
        {"auiManager.HidePane(mgr, p)", "false"}, // already hidden
        {"auiManager.HidePane(mgr, q)", "false"}, // no pane
        {"auiManager.HidePane(mgr)", "false"},
        {"auiManager.DeletePane(mgr, 'none')", "false"},
        {"auiManager.DeletePane(mgr, 12)", "false"},
        {"auiManager.DeletePane(mgr)", "false"},
        {"auiManager.DeletePane(mgr, 'essai')", "true"},
        {"auiManager.DeletePane(mgr, p)", "false"},
        {"auiManager.DetachPane(mgr, p)", "false"},
        {"auiManager.AddPane(mgr, q, 12)", "true"}, // reported; the default description
        {"auiManager.DetachPane(mgr, q)", "true"},
        {"auiManager.AddPane(mgr, q, {name = 'autre'}) and auiManager.DeletePane(mgr, q)", "true"},
        {"auiManager.Update(nil)", "false"},
        {"auiManager.Update(p)", "false"},
    });
    // GetPane answers with an invalid description when nothing matches, so IsOk being false means
    // that the pane has left the manager.
    EXPECT_FALSE(manager->GetPane("essai").IsOk());
    EXPECT_FALSE(manager->GetPane(other).IsOk());
    EXPECT_EQ(host->GetGlobalWnd("p"), pane); // the window stays
}

TEST_F(LuaWndMenuTest, ItemsAndToolsOfToolBars)
{
    TempFolder folder;
    // The file begins like a PNG but continues as plain text. It exists and can be read, so
    // SetImage has to fail on its content, unlike the case of the absent file.
    host->SetGlobalString("corrupt", folder.Write("abime.png", "\x89PNG pas une image"));
    // The two bars have different item libraries: go and held belong to the docking bar, tool to
    // the ordinary one. The cases below use this to pass each library an item of the other kind,
    // which must be refused.
    ASSERT_TRUE(Run("dock = wnd.CreateAuiToolBar({parent = frame})\n"
                    "bar = wnd.CreateToolBar({parent = frame})\n"
                    "go = wnd.AddTool(dock, 'Go', '32x32_ok.png')\n"
                    "c = wnd.CreateTextCtrl({parent = dock})\n"
                    "held = wnd.AddControl(dock, c)\n"
                    "tool = wnd.AddTool(bar, 'Go', '32x32_ok.png')"));
    auto* dock = wxDynamicCast(host->GetGlobalWnd("dock"), wxAuiToolBar);
    ASSERT_TRUE(dock);
    // A weak reference is kept because the text control is to be destroyed with its item, and its
    // end has to be observed without touching a dead window.
    wxWeakRef<wxWindow> control = wxDynamicCast(host->GetGlobalWnd("c"), wxWindow);
    ASSERT_TRUE(control);
    const size_t count = dock->GetToolCount();
    // SetId takes exactly one number: none or two are refused, so the 42 set first is still there
    // at the end. A plain tool has no window, while the item that holds a control gives that
    // control back.
    Expect({
        {"auiToolBarItem.SetId(go, 42)", "true"},
        {"auiToolBarItem.GetId(go)", "42"},
        {"go:SetId()", "false"},
        {"go:SetId(1, 2)", "false"},
        {"auiToolBarItem.SetId(tool, 3)", "false"},
        {"wnd.GetId(go:GetWindow())", "nil"},
        {"wnd.GetId(held:GetWindow()) == wnd.GetId(c)", "true"},
        {"auiToolBarItem.GetId(nil)", "nil"},
        {"toolBarToolBase.SetImage(tool, '')", "false"},
        {"toolBarToolBase.SetImage(tool)", "false"},
        {"toolBarToolBase.SetImage(tool, 'absent.png')", "false"},
        {"toolBarToolBase.SetImage(tool, corrupt)", "false"},
        {"toolBarToolBase.SetImage(go, '16x16_ok.png')", "false"},
        {"tool:SetImage('16x16_ok.png')", "true"},
        {"tool:GetId() == toolBarToolBase.GetId(tool)", "true"},
        {"toolBarToolBase.GetId(go)", "nil"},
    });
    // The new number has reached the native bar, which finds the tool by it.
    EXPECT_NE(dock->FindTool(42), nullptr);

    // Deleted through its bar, with its control; once only.
    Expect({
        {"held:Delete()", "true"},
        {"held:Delete()", "false"},
        {"held:GetWindow()", "nil"},
        {"go:GetId()", "42"},
    });
    // One item fewer: the second Delete was refused and took nothing else away, and go still
    // answers 42.
    EXPECT_EQ(dock->GetToolCount(), count - 1);
    // The control may be destroyed later than its item, so events are processed until the weak
    // reference turns null.
    EXPECT_TRUE(PumpUntil([&] { return !control; }, 5));

    // Once the bars are gone, so are their items and tools.
    dock->Destroy();
    // Child windows are deleted at once by Destroy, so the calls that follow meet dead items
    // without any wait. The pointer dock is invalid from here on too.
    wxDynamicCast(host->GetGlobalWnd("bar"), wxWindow)->Destroy();
    Expect({
        {"auiToolBarItem.GetId(go)", "nil"},
        {"toolBarToolBase.GetId(tool)", "nil"},
        {"go:Delete()", "false"},
        {"tool:SetImage('16x16_ok.png')", "false"},
    });
}
} // namespace
