// The data libraries in the running program: scripts copy and reload the
// application's database, and expressions from outside read its tables.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaAppDataLibraries.h"
#include "luaAppTestSupport.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTools.h"
#include "sqlBase.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
// Lends the application object an in-memory SQLite database with one row, so that scripts and
// expressions find it as the running program's own. The constructor fills the tables before the
// Lua state is made; the destructor closes the state, takes the pointers back and restores the
// library openers.
class AppDatabaseTest : public ::testing::Test
{
protected:
    AppDatabaseTest() : engine("Base SQLite-:memory:", false)
    {
        // Read before Install() below, which can replace them. The order follows kKinds, because
        // the destructor restores each opener by its index.
        for (luaLibrary kind : kKinds)
            m_openers.push_back(luaLibraries::Get(kind));
        luaAppDataLibraries::Install();
        EXPECT_TRUE(engine.Connect(wxString(), ":memory:", wxString(), wxString(), 0, wxString()));
        EXPECT_TRUE(engine.Query("Create Table Epreuve (Code Integer Primary Key, Nom Text);"
                                 "Insert Into Epreuve Values (42, 'Slalom')"));
        // The schema is read once the table exists, so that base knows Epreuve and TableLoad has a
        // table to fill.
        engine.GetBase(&base, wxString(), wxString());
        engine.TableLoad(base.GetTable("Epreuve"));
        app().base = &base;
        app().engine = &engine;
        state = luaTools::NewState();
    }
    ~AppDatabaseTest() override
    {
        // Closed while base and engine still exist, since closing a state collects whatever the
        // scripts left behind.
        luaTools::CloseState(state);
        app().base = nullptr;
        app().engine = nullptr;
        for (size_t i = 0; i < m_openers.size(); ++i)
            luaLibraries::Set(kKinds[i], m_openers[i]);
    }
    static GuiTestApp& app() { return static_cast<GuiTestApp&>(*advApp::GetApp()); }

    ::testing::AssertionResult Run(const char* chunk)
    {
        if (luaL_dostring(state, chunk) == LUA_OK)
            return ::testing::AssertionSuccess();
        const char* error = lua_tostring(state, -1);
        auto failure = ::testing::AssertionFailure() << (error ? error : "?");
        lua_settop(state, 0);
        return failure;
    }

    static constexpr luaLibrary kKinds[] = {luaLibrary::SqlRecord, luaLibrary::SqlField, luaLibrary::SqlTable,
                                            luaLibrary::SqlTableGC, luaLibrary::SqlBase};
    std::vector<luaLibraries::Opener> m_openers;
    // Emptied before the program's provider is installed again below.
    luaDataLibraries::CurrentBaseProviderHook::Scope m_provider{nullptr};
    // Declared before base, so base is destroyed first and does not outlive the engine it was read
    // from.
    sqlSQLite engine;
    sqlBase base;
    lua_State* state = nullptr;
};
} // namespace

TEST_F(AppDatabaseTest, CloneCopiesAndBorrowsTheEngine)
{
    EXPECT_TRUE(Run(R"lua(
        local copy = sqlBase.Clone()
        assert(copy:GetNbTables() == 1)
        local t = copy:GetTable("Epreuve")
        assert(t:GetNbRows() == 1 and t:GetCell("Nom", 0) == "Slalom")
        t:SetCell("Nom", 0, "Geant")                          -- the copy, not the application's table
        assert(copy:Query("Insert Into Epreuve Values (43, 'Descente')"))
        assert(copy:Close() and copy:Query("Select 1") == false)
        copy:Delete()
    )lua"));
    // The borrowed engine stays open; the application's rows are its own.
    EXPECT_EQ(engine.SelectInt("Select Count(*) From Epreuve"), 2);
    // Column 1 is Nom: the script's SetCell changed only the copy's rows, while its insert went
    // through the shared engine and made the count 2.
    EXPECT_EQ(base.GetTable("Epreuve")->GetCell(1, 0), "Slalom");
}

TEST_F(AppDatabaseTest, ReloadReadsTheApplicationsSchemaAgain)
{
    ASSERT_TRUE(engine.Query("Create Table Coureur (Dossard Integer Primary Key, Nom Text)"));
    EXPECT_TRUE(Run("assert(sqlBase.Reload() and sqlBase.Reload(123))"));
    // Epreuve and Coureur: the second Reload in the script adds no duplicates.
    EXPECT_EQ(base.GetNbTables(), 2);
    ASSERT_NE(base.GetTable("Coureur"), nullptr);
    EXPECT_EQ(base.GetTable("Coureur")->GetPrimaryColumns(","), "Dossard");
}

TEST_F(AppDatabaseTest, OutsideExpressionsReadTheApplicationsTables)
{
    // This table is not part of the application's base. Only Epreuve 42 exists there, so of the
    // codes 41, 42 and 42 two rows match.
    sqlTable runners("Coureur");
    runners.AddColumnLong("Epreuve");
    for (int code : {41, 42, 42})
        runners.SetCellInt(0, runners.AddRow(), code);
    EXPECT_EQ(runners.Filter("$(Epreuve) == $(Epreuve.Code)"), 2);
}

TEST_F(AppDatabaseTest, WithoutADatabaseCloneAndReloadFail)
{
    app().base = nullptr;
    app().engine = nullptr;
    EXPECT_TRUE(Run("assert(sqlBase.Clone() == nil and sqlBase.Reload() == false)"));
}
