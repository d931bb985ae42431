// The main window's maintenance tools without the window: SQL scripts on a
// SQLite file, the exchange description check, the outside editor (a
// script that writes down its arguments) and the remote-support programs.
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <wx/utils.h>

#include "advFileTestSupport.h"
#include "advXmlDocument.h"
#include "myMainTools.h"
#include "sqlSQLite.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Joins the text of the recorded lines, one per row, for substring checks and failure messages.
// The severity is dropped, so a test that cares about it must read sink.lines itself.
wxString ToolLines(const MessageLines& sink)
{
    wxString text;
    for (const auto& line : sink.lines)
        text += line.first + "\n";
    return text;
}

class MainToolsTest : public ::testing::Test
{
protected:
    // The table is created before SetMessage, so engineLines is not yet attached during the setup.
    // services only receives the address of settings, which is still unloaded here; Tools() later
    // fills that same object.
    void SetUp() override
    {
        ASSERT_TRUE(db.Connect(wxString(), folder.File("tools.db"), wxString(), wxString(), 0, wxString()));
        ASSERT_TRUE(db.Query("Create Table T (A varchar(20) primary key, B int)"));
        db.SetMessage(&engineLines);
        services.settings = &settings;
    }
    // The temporary stream is closed at the end of its statement, so the script is complete on
    // disk before its path is returned. Each call overwrites the same file.
    wxString Script(const std::string& text)
    {
        std::ofstream(folder.Native("script.sql")) << text;
        return folder.File("script.sql");
    }
    // Count(*) cannot give -1, which keeps that value apart from an empty table.
    int Rows() { return db.SelectInt("Select Count(*) From T", -1); }
    // Replaces the settings with a single tools element. The attributes are pasted in unescaped,
    // so the caller must pass well-formed XML. The document is reloaded in place, and the pointer
    // held by services stays valid.
    void Tools(const wxString& attributes)
    {
        WriteBytes(folder.File("settings.xml"), std::string(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><tools " +
                                                             attributes + "/></main>")
                                                                .utf8_str()));
        ASSERT_TRUE(settings.Load(folder.File("settings.xml")));
    }

    TempFolder folder{"rt-tools"};
    sqlSQLite db{"tools", true};
    MessageLines engineLines;
    MessageLines sink;
    advXmlDocument settings;
    TestAppServices services{&engineLines};
};

TEST_F(MainToolsTest, AScriptRunsStatementByStatement)
{
    // The semicolon inside 'a;b' belongs to a literal. A split at each semicolon would cut the
    // first Insert in two.
    const wxString three = Script("Insert Into T Values ('a;b', 1);\nInsert Into T Values ('c', 2);\n"
                                  "Insert Into T Values ('d', 3);\n");
    EXPECT_TRUE(myMainTools::RunSqlScript(db, three, true, &sink));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(db.SelectString("Select A From T Where B = 1"), "a;b");
    // The whole script gives one success line, not one per statement.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, "Script SQL Ok ...");
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_SUCCESS);
}

TEST_F(MainToolsTest, AFailingStatementIsNamedAndUndoesTheScriptInTransactionMode)
{
    // Splitting blindly at semicolons would also cut 'y;z' and break the numbering, so the
    // expected n° 3 shows that literals are respected. The last statement has no closing semicolon
    // and must still be run.
    const wxString failing = Script("Insert Into T Values ('x', 1);\nInsert Into T Values ('y;z', 2);\n"
                                    "Insert Into Nothing Values (3)");
    EXPECT_FALSE(myMainTools::RunSqlScript(db, failing, true, &sink));
    EXPECT_EQ(Rows(), 0);
    // Depth 0 shows that the script's transaction was closed on failure; otherwise later
    // statements would run inside it.
    EXPECT_EQ(db.GetTransactionDepth(true), 0);
    ASSERT_GE(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].first,
              wxString::FromUTF8("Script SQL : échec de l'instruction n° 3 : Insert Into Nothing Values (3)"));
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    // One by one, the statements before the failure stay.
    sink.lines.clear();
    // The same script can run again only because the first run was undone: A is the primary key,
    // so a leftover 'x' would make statement 1 fail instead of 3.
    EXPECT_FALSE(myMainTools::RunSqlScript(db, failing, false, &sink));
    EXPECT_EQ(Rows(), 2);
    EXPECT_TRUE(ToolLines(sink).Contains(wxString::FromUTF8("n° 3"))) << ToolLines(sink);
}

TEST_F(MainToolsTest, AnUnreadableScriptIsAnErrorLine)
{
    AssertCounter asserts;
    EXPECT_FALSE(myMainTools::RunSqlScript(db, folder.File("missing.sql"), true, &sink));
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(sink.lines[0].first.Contains("missing.sql"));
}

TEST_F(MainToolsTest, TheTransactionModeIsASetting)
{
    // No settings file has been loaded at this point, so this checks the default.
    EXPECT_TRUE(myMainTools::IsSqlTransaction());
    Tools("sql_transaction=\"0\"");
    EXPECT_FALSE(myMainTools::IsSqlTransaction());
    Tools("sql_transaction=\"1\"");
    EXPECT_TRUE(myMainTools::IsSqlTransaction());
}

TEST_F(MainToolsTest, TheDescriptionCheckCountsErrorsAndWarnings)
{
    std::ofstream(folder.Native("desc.lua"))
        << "xmlDescription = { name = 'liste', colour = 'red', attributes = { { name = 'code' } }, children = { { "
           "name = 'coureur', field = 'T.C' }, { field = 'T.N' }, { name = 'nom' } } }";
    // The result tells that the check ran to its end, not that the description is correct: it is
    // true here with two errors counted.
    EXPECT_TRUE(myMainTools::CheckXmlDescription(folder.File("desc.lua"), &sink));
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.back().first, "Check " + folder.File("desc.lua") + " : 2 Error(s) / 0 Warning(s)");
    EXPECT_EQ(sink.lines.back().second, advMESSAGE_PLAIN);
    // A script that fails reports its error, and no count.
    sink.lines.clear();
    std::ofstream(folder.Native("bad.lua")) << "local x = nil\nx.y = 1\n";
    EXPECT_FALSE(myMainTools::CheckXmlDescription(folder.File("bad.lua"), &sink));
    EXPECT_FALSE(ToolLines(sink).Contains("Check ")) << ToolLines(sink);
    EXPECT_TRUE(ToolLines(sink).Contains("bad.lua:2")) << ToolLines(sink);
}

TEST_F(MainToolsTest, TheEditorGetsTheSettingsPathAsOneArgument)
{
    // The editor and the settings file live in folders with blanks.
    ASSERT_TRUE(wxMkdir(folder.File("my editor")));
    ASSERT_TRUE(wxMkdir(folder.File("my settings")));
    const wxString editor = folder.File("my editor/edit.sh");
    const wxString record = folder.File("argv.txt");
    WriteBytes(editor, std::string(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record +
                                    ".tmp\"\nmv \"" + record + ".tmp\" \"" + record + "\"\n")
                                       .utf8_str()));
    ASSERT_EQ(::chmod(folder.Native("my editor/edit.sh").c_str(), 0700), 0);
    Tools("editor=\"" + editor + "\"");
    const wxString settingsPath = folder.File("my settings/Tornbek.xml");
    EXPECT_TRUE(myMainTools::EditSettings(settingsPath, &sink)) << ToolLines(sink);
    std::string written;
    // EditSettings may return before the editor has finished, so the test polls for the record, at
    // most 500 times 10 ms, about five seconds.
    for (int n = 0; n < 500 && !wxFileExists(record); ++n)
        wxMilliSleep(10);
    written = ReadBytes(record);
    EXPECT_EQ(written, std::string(settingsPath.utf8_str()) + "\n");

    // Without an executable editor the desktop's program opens the file.
    RecordingLauncher desktop;
    // The recorder is created only now because the first half needs a real process. The file
    // "none" does not exist, which forces the fallback.
    Tools("editor=\"" + folder.File("none") + "\"");
    EXPECT_TRUE(myMainTools::EditSettings(settingsPath, &sink));
    ASSERT_EQ(desktop.launched.size(), 1u);
    EXPECT_EQ(desktop.launched[0], (std::vector<wxString>{"xdg-open", settingsPath}));
}

TEST_F(MainToolsTest, RemoteSupportStartsTheConfiguredProgramWithoutArguments)
{
    RecordingLauncher started;
    // The first path contains a blank and must still arrive as one element, the program itself,
    // with nothing after it.
    Tools("remote_support_1=\"/opt/tools/remote one\" remote_support_2=\"/opt/tools/remote2\"");
    EXPECT_TRUE(myMainTools::StartRemoteSupport(1, &sink));
    EXPECT_TRUE(myMainTools::StartRemoteSupport(2, &sink));
    EXPECT_EQ(started.launched,
              (std::vector<std::vector<wxString>>{{"/opt/tools/remote one"}, {"/opt/tools/remote2"}}));
    Tools("");
    EXPECT_FALSE(myMainTools::StartRemoteSupport(1, &sink));
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines.back().second, advMESSAGE_ERROR);
}
} // namespace
