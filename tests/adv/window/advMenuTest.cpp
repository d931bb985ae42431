// Menus: the one-call appends, and items described by Lua attribute tables
// (wrong types give defaults, never a Lua error).
#include <lua.hpp>
#include <wx/menu.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advMenu.h"
#include "luaArgs.h"
#include "windowTestSupport.h"

namespace
{
// Each test gets its own Lua state, opened after the window fixture and closed before it, so
// globals set by one test are not seen by another.
class advMenuTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override
    {
        lua_close(L);
        WindowTest::TearDown();
    }

    // The flags read from a table built by the Lua expression.
    advMenuItemFlags Flags(const char* expression)
    {
        EXPECT_EQ(luaL_dostring(L, (std::string("return ") + expression).c_str()), LUA_OK) << lua_tostring(L, -1);
        advMenuItemFlags flags(L, -1);
        lua_settop(L, 0);
        return flags;
    }

    lua_State* L = nullptr;
};
} // namespace

TEST_F(advMenuTest, AttributeTablesGiveTheirValuesOrDefaults)
{
    struct Case
    {
        const char* table;
        int id;
        const char* label;
        const char* help;
        int kind;
    };
    // An absent id gives -1, or -2 for a separator (kind -1). An id that is present but unusable
    // gives 0, '12' is converted and 3.9 is cut to 3. Help falls back to the label, and keys are
    // case-sensitive.
    const Case cases[] = {
        {"{}", -1, "", "", 0},
        {"{kind = -1}", -2, "", "", -1},
        {"{kind = -1, id = 7}", 7, "", "", -1},
        {"{label = 'Ouvrir'}", -1, "Ouvrir", "Ouvrir", 0},
        {"{label = 'Ouvrir', tooltip = 'Ouvre le fichier'}", -1, "Ouvrir", "Ouvre le fichier", 0},
        {"{id = '12', kind = 1}", 12, "", "", 1},
        {"{id = 'abc'}", 0, "", "", 0},
        {"{Label = 'ignored', ID = 4}", -1, "", "", 0},
        // Values of the wrong type: the attribute's default.
        {"{id = {}, label = {}, tooltip = true, kind = 'x'}", 0, "", "", 0},
        {"{label = 42, id = 3.9}", 3, "42", "42", 0},
        // Kinds the window library does not know are normal items.
        {"{kind = 9}", -1, "", "", 0},
        {"{kind = 2}", -1, "", "", 2},
        // Array entries are skipped without disturbing the traversal.
        {"{'a', 'b', label = 'x', [3] = 5}", -1, "x", "x", 0},
    };
    for (const Case& c : cases)
    {
        // Names the table in the failure message, since the checks in the loop are the same for
        // each case.
        SCOPED_TRACE(c.table);
        const advMenuItemFlags flags = Flags(c.table);
        EXPECT_EQ(flags.GetId(), c.id);
        EXPECT_EQ(flags.GetLabel(), c.label);
        EXPECT_EQ(flags.GetHelp(), c.help);
        EXPECT_EQ(flags.GetKind(), c.kind);
        EXPECT_EQ(flags.GetSubMenu(), nullptr);
        EXPECT_FALSE(flags.GetBitmap().IsOk());
    }
}

TEST_F(advMenuTest, ImagesSubmenusAndRefusedArguments)
{
    EXPECT_TRUE(Flags("{image = '16x16_add.png'}").GetBitmap().IsOk());
    EXPECT_FALSE(Flags("{image = 'absent.png'}").GetBitmap().IsOk());
    EXPECT_FALSE(Flags("{image = {}}").GetBitmap().IsOk());

    auto* sub = new wxMenu();
    luaTools::PushHandle(L, "metatable_menu", static_cast<wxObject*>(sub));
    lua_setglobal(L, "sub");
    // The same pointer under another metatable name: a submenu is accepted by its metatable, not
    // just for being a handle.
    luaTools::PushHandle(L, "metatable_other", static_cast<wxObject*>(sub));
    lua_setglobal(L, "other");
    // The flags do not own the submenu. They are discarded here, and the same menu is still used
    // by the Append below, which hands it to the new item.
    EXPECT_EQ(Flags("{submenu = sub}").GetSubMenu(), sub);
    EXPECT_EQ(Flags("{submenu = other}").GetSubMenu(), nullptr);
    EXPECT_EQ(Flags("{submenu = 'text'}").GetSubMenu(), nullptr);

    // A label, a submenu and kind 1: a normal item holding the submenu.
    advMenu menu;
    wxMenuItem* item = menu.Append(Flags("{label = 'Plus', submenu = sub, kind = 1, id = 40}"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetSubMenu(), sub);
    // Kind 1 alone would make a check item, but an item with a submenu has to be a normal one.
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(item->GetItemLabelText(), "Plus");

    // No table, no state: reported, nothing set.
    AssertCounter asserts;
    advMenuItemFlags flags;
    lua_pushinteger(L, 3);
    // Index 1 holds a number, index 5 lies beyond the top of the stack and the last call has no
    // state at all. Each refusal raises one assert and leaves both the flags and the stack as they
    // were.
    EXPECT_FALSE(flags.SetFromLuaTable(L, 1));
    EXPECT_FALSE(flags.SetFromLuaTable(L, 5));
    EXPECT_FALSE(flags.SetFromLuaTable(nullptr, 1));
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_EQ(flags.GetId(), -1);
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(advMenuTest, AppendOperationsAndItemsFromTables)
{
    advContext context;
    context.SetLabel("Titre");
    advMenu titled(context);
    EXPECT_EQ(titled.GetTitle(), "Titre");

    advMenu menu;
    const advBitmap picture("16x16_add.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    wxMenuItem* plain = menu.AppendItem(101, "Un", "Aide un", wxITEM_CHECK);
    wxMenuItem* pictured = menu.AppendBitmap(102, "Deux", "Aide deux", picture);
    wxMenuItem* labelled = menu.AppendLabel(103, "Trois", wxITEM_RADIO);
    wxMenuItem* labelledPicture = menu.AppendLabelBitmap(104, "Quatre", wxITEM_NORMAL, picture);
    // The parent menu takes ownership of the submenu, so the test does not delete it.
    wxMenuItem* sub = menu.AppendSubMenu("Cinq", new wxMenu(), "Aide cinq");
    wxMenuItem* subPicture = menu.AppendSubMenuBitmap("Six", new wxMenu(), "Aide six", picture);
    ASSERT_EQ(menu.GetMenuItemCount(), 6u);
    EXPECT_EQ(plain->GetId(), 101);
    EXPECT_EQ(plain->GetKind(), wxITEM_CHECK);
    EXPECT_EQ(plain->GetHelp(), "Aide un");
    EXPECT_FALSE(plain->GetBitmap().IsOk());
    EXPECT_TRUE(pictured->GetBitmap().IsOk());
    EXPECT_EQ(labelled->GetKind(), wxITEM_RADIO);
    // No fallback here: unlike items from Lua tables, whose help repeats the label, this call
    // leaves the help empty.
    EXPECT_EQ(labelled->GetHelp(), "");
    EXPECT_TRUE(labelledPicture->GetBitmap().IsOk());
    EXPECT_TRUE(sub->IsSubMenu());
    EXPECT_EQ(sub->GetHelp(), "Aide cinq");
    EXPECT_TRUE(subPicture->IsSubMenu() && subPicture->GetBitmap().IsOk());
    EXPECT_EQ(menu.FindItemByPosition(5), subPicture);

    // Items from tables carry their checks and enables once in the menu.
    wxMenuItem* check = menu.Append(Flags("{id = 200, label = 'Cocher', kind = 1}"));
    wxMenuItem* separator = menu.Append(Flags("{kind = -1}"));
    ASSERT_TRUE(check && separator);
    EXPECT_TRUE(check->IsCheckable());
    // Check and Enable look the item up by its identifier, so they work only after Append, and
    // Check needs a checkable item.
    menu.Check(200, true);
    EXPECT_TRUE(menu.IsChecked(200));
    menu.Enable(200, false);
    EXPECT_FALSE(menu.IsEnabled(200));
    EXPECT_TRUE(separator->IsSeparator());
    // The separator's default id of -2 is the value of wxID_SEPARATOR.
    EXPECT_EQ(separator->GetId(), wxID_SEPARATOR);
}
