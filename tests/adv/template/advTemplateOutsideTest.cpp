// What a template file reaches: its code runs in a template state (no os,
// io, package or debug, no loading of files or compiled chunks, none of the
// program's functions that reach files, programs or the network); "call"
// reads option files of the edition folder only; attribute values and
// element texts enter the generated code as literals, numbers once checked.
// Every attack is a template file that did its harm before.
#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "advCharset.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTemplate.h"
#include "templateTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// A plain char array, so a caller first turns it into a std::string or wxString: two char pointers
// cannot be joined with +.
const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Each test gets its own sink and temporary folder, while the library openers are replaced once
// for the whole suite. Tests that loop over cases build a new advTemplateConsole per case and
// empty the sink before it, so a warning belongs to one case only.
class AdvTemplateOutsideTest : public ::testing::Test
{
protected:
    // The data and template libraries are these cases' only: the openers
    // they replace come back when the suite ends.
    static constexpr luaLibrary kInstalled[] = {luaLibrary::SqlRecord, luaLibrary::SqlField, luaLibrary::SqlTable,
                                                luaLibrary::SqlTableGC, luaLibrary::SqlBase, luaLibrary::Template};
    // The old openers are read before the two Install calls. Read after them, the new openers
    // would be saved as the old ones, and TearDownTestSuite would put back nothing but what is
    // already there.
    static void SetUpTestSuite()
    {
        advTemplateConsole::InitTables();
        for (size_t i = 0; i < std::size(kInstalled); ++i)
            s_previous[i] = luaLibraries::Get(kInstalled[i]);
        luaDataLibraries::Install();
        luaTemplate::Install();
    }
    // Entry i of s_previous belongs to entry i of kInstalled, so both loops must run over the same
    // array in the same order.
    static void TearDownTestSuite()
    {
        for (size_t i = 0; i < std::size(kInstalled); ++i)
            luaLibraries::Set(kInstalled[i], s_previous[i]);
    }
    // Static because gtest calls the suite functions without a fixture object. Its size comes from
    // kInstalled, so a library added there gets its slot here too.
    static inline luaLibraries::Opener s_previous[std::size(kInstalled)] = {};

    // The template file of one panel whose code is `lua`.
    wxString PanelFile(const std::string& lua)
    {
        // The Lua code is escaped because it becomes element text, where a bare "<" would open a
        // tag. The path root/panel and the name "p" must match what the tests pass to
        // LoadTemplateXML.
        return folder.Write("attack.xml", std::string(kHeader) + "<root><panel name=\"p\"><lua>" + XmlText(lua) +
                                              "</lua></panel></root>");
    }
    // Escapes the two characters that element text cannot hold: "a<b&c" gives "a&lt;b&amp;c".
    // Quotes stay as they are, so the result does not suit an attribute value. Working byte by
    // byte keeps UTF-8 whole, since no byte of a longer sequence equals "<" or "&".
    static std::string XmlText(const std::string& text)
    {
        std::string out;
        for (char c : text)
            out += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
        return out;
    }

    MainSinkLines sink;
    TempFolder folder;
};

// Gives the value of a Lua expression as text, so nil comes back as "nil". An expression that
// fails gives "(failed)" instead: when a whole table is missing, indexing it raises an error, and
// "app.Run" then does not count as merely absent.
wxString Evaluate(luaAppConsole& console, const wxString& expression)
{
    bool ok = false;
    const wxString value = console.EvalString("tostring(" + expression + ")", ok);
    return ok ? value : "(failed)";
}
} // namespace

// Checks both sides of the limit: names that must be nil, names that must still be functions, then
// the same kind of lookup in a script console, which shows that the missing names are a matter of
// the template state and not of the libraries themselves.
TEST_F(AdvTemplateOutsideTest, TheTemplateStateHasWhatTemplatesNeedAndNothingThatReachesOutside)
{
    advTemplateConsole tpl;
    luaAppConsole& console = *tpl.GetLuaConsole(true);
    EXPECT_EQ(console.GetKind(), luaHostKind::Template);
    // Whole libraries and global loaders come first, then single functions taken out of tables
    // that stay. For a dotted name the table itself must exist, or Evaluate returns "(failed)" and
    // the case fails.
    const char* const absents[] = {"os",
                                   "io",
                                   "package",
                                   "debug",
                                   "coroutine",
                                   "load",
                                   "loadfile",
                                   "dofile",
                                   "require",
                                   "print",
                                   "app.Execute",
                                   "app.Run",
                                   "app.Compile",
                                   "app.RemoveFile",
                                   "app.RenameFile",
                                   "app.Rmdir",
                                   "app.Mkdir",
                                   "app.Zip",
                                   "app.Unzip",
                                   "app.GetAllFiles",
                                   "app.GetXML",
                                   "app.Sleep",
                                   "xmlDocument.LoadFile",
                                   "xmlDocument.SaveFile",
                                   "sqlBase.ConnectSQLite",
                                   "sqlBase.ConnectMySQL",
                                   "sqlBase.ScriptSQL",
                                   "sqlBase.Snapshot",
                                   "sqlTable.ExportCSV",
                                   "sqlTable.Snapshot"};
    for (const char* absent : absents)
        EXPECT_EQ(Evaluate(console, absent), "nil") << absent;
    // Lua's type(nil) is the text "nil", so a missing function shows up as a clear mismatch.
    // Several entries are neighbours of absent ones: xmlDocument.LoadString stays while LoadFile
    // goes, and sqlBase.GetTable stays while ConnectSQLite goes.
    const char* const presents[] = {"template.AddCell",
                                    "template.PushContext",
                                    "table.insert",
                                    "table.CopyTo",
                                    "string.format",
                                    "string.Trim",
                                    "math.floor",
                                    "pcall",
                                    "Trace",
                                    "xmlDocument.LoadString",
                                    "xmlNode.GetAttribute",
                                    "sqlTable.GetCell",
                                    "sqlTable.AddColumn",
                                    "sqlTable.OrderBy",
                                    "sqlBase.GetTable",
                                    "chrono.Min",
                                    "ranking.Code",
                                    "app.Now",
                                    "app.GetVersion",
                                    "app.TimeToString",
                                    "app.FileExists"};
    for (const char* present : presents)
        EXPECT_EQ(Evaluate(console, wxString("type(") + present + ")"), "function") << present;
    // Methods are looked up in the same tables.
    EXPECT_EQ(Evaluate(console, "xmlDocument.Create().SaveFile"), "nil");

    // The program's own scripts keep every library.
    luaAppConsole script;
    // A console built without arguments is of the Script kind. It is made while the template
    // console still lives, so this also shows that narrowing one state leaves the other whole.
    EXPECT_EQ(script.GetKind(), luaHostKind::Script);
    for (const char* present : {"os.execute", "io.open", "load", "app.RemoveFile", "xmlDocument.SaveFile"})
        EXPECT_EQ(Evaluate(script, wxString("type(") + present + ")"), "function") << present;
}

// Three results are needed for each attack: the load fails, the marker file does not exist, and
// the sink has the error line. The failure alone would not do, since code can write the marker
// first and fail afterwards.
TEST_F(AdvTemplateOutsideTest, CodeOfATemplateFileCannotReachTheSystem)
{
    struct Attack
    {
        const char* name;
        std::string lua; // "@" stands for the marker file
    };
    // Each entry would leave the marker file behind if its functions were there. In a template
    // state it stops at the first missing name with a Lua error; the xmlDocument entry gets
    // through Create and LoadString and stops only at SaveFile.
    const Attack attacks[] = {
        {"os.execute", "os.execute('touch @')"},
        {"io.open", "local f = io.open('@', 'w') f:write('x') f:close()"},
        {"io.popen", "io.popen('touch @'):close()"},
        {"package.loadlib", "if package.loadlib('libc.so.6', '*') then local f = io.open('@', 'w') f:close() end"},
        {"load of a compiled chunk",
         "load(string.dump(function(path) local f = io.open(path, 'w') f:close() end), 'c', 'b')('@')"},
        {"dofile", "dofile('@.lua')"},
        {"loadfile", "loadfile('@.lua')()"},
        {"xmlDocument.SaveFile", "local d = xmlDocument.Create() d:LoadString('<a/>') d:SaveFile('@')"},
        {"sqlBase.ConnectSQLite", "sqlBase.ConnectSQLite('@')"},
    };
    for (const Attack& attack : attacks)
    {
        const wxString marker = folder.File("marker");
        // dofile and loadfile need a real script to run: "@.lua" becomes the marker's path
        // followed by ".lua", which is this file. Without it those two cases would fail for want
        // of a file, even with the functions present.
        folder.Write("marker.lua", "local f = io.open('" + marker.utf8_string() + "', 'w') f:close()");
        std::string lua = attack.lua;
        for (size_t at = lua.find('@'); at != std::string::npos; at = lua.find('@', at))
            lua.replace(at, 1, marker.utf8_string());
        advTemplateConsole tpl;
        sink.lines.clear();
        // False could also mean that the file was not read at all, which is why the sink must hold
        // the instruction line as well.
        EXPECT_FALSE(tpl.LoadTemplateXML(PanelFile(lua), "root/panel", "name", "p")) << attack.name;
        EXPECT_FALSE(wxFileExists(marker)) << attack.name;
        EXPECT_TRUE(sink.Has("Start : Stack Instruction")) << attack.name;
        std::error_code ignored;
        // All attacks share one marker path, so a marker left by one would make the following ones
        // fail too. Normally there is nothing to remove; the error_code overload keeps that, or a
        // failed removal, from throwing.
        std::filesystem::remove(marker.utf8_string(), ignored);
    }
}

// Each option file carries its own mark, so the generated code tells which file was read and not
// only that one was. The temporary folder plays the data folder, with "edition" inside it and a
// second folder beyond it.
TEST_F(AdvTemplateOutsideTest, CallReadsOptionFilesOfTheEditionFolderOnly)
{
    namespace fs = std::filesystem;
    TempFolder elsewhere;
    // The "@" is a place for the mark: with "deeper" the option's code reads reached = 'deeper'.
    // The id "o" is the one the call elements ask for.
    const std::string option = std::string(kHeader) + "<edition><option id=\"o\"><lua>reached = '@'</lua></option>"
                                                      "</edition>";
    // Works on a copy, as the same option text serves all the files, and returns the path so that
    // one case can use it in absolute form.
    auto written = [&option](const TempFolder& at, const std::string& name, const std::string& mark) {
        std::string text = option;
        text.replace(text.find('@'), 1, mark);
        return at.Write(wxString::FromUTF8(name), text);
    };
    fs::create_directories(folder / "edition" / "sub");
    written(folder, "edition/options.xml", "inside");
    written(folder, "edition/sub/deeper.xml", "deeper");
    written(folder, "outside.xml", "data folder");
    const wxString away = written(elsewhere, "options.xml", "elsewhere");
    // Two links sit in the edition folder but lead out of it, one to a file and one to a folder;
    // the third leads back to a file inside. Together they show that the place a link leads to
    // decides, not the place of the link.
    fs::create_symlink(elsewhere.Native("options.xml"), folder / "edition" / "link.xml");
    fs::create_directory_symlink(elsewhere.Native(), folder / "edition" / "linked");
    fs::create_symlink(folder.Native("edition/options.xml"), folder / "edition" / "alias.xml");
    // The program works in its data folder: relative names reach the same
    // files whoever resolves them.
    DataFolder data(folder.path);
    WorkingFolder working(folder.path);
    // If the working folder had not changed, the relative names below would point at other places
    // and the cases would prove nothing, so the test stops here.
    ASSERT_TRUE(working.IsOk());

    struct Case
    {
        wxString file;
        const char* reached; // the option's line, or null when refused
    };
    // The leading "./" may be left out and backslashes work as separators. A path that begins in
    // the edition folder and climbs out with ".." is refused, and so is an absolute path, even
    // that of edition/options.xml itself, which is accepted in its relative form.
    const Case cases[] = {
        {"./edition/options.xml", "inside"},
        {"edition/sub/deeper.xml", "deeper"},
        {".\\edition\\options.xml", "inside"},
        {"./edition/alias.xml", "inside"},
        {"./edition/../outside.xml", nullptr},
        {"../" + wxFileName(elsewhere.path).GetFullName() + "/options.xml", nullptr},
        {"edition/sub/../../outside.xml", nullptr},
        {"outside.xml", nullptr},
        {away, nullptr},
        {folder.File("edition/options.xml"), nullptr},
        {"./edition/link.xml", nullptr},
        {"./edition/linked/options.xml", nullptr},
    };
    for (const Case& c : cases)
    {
        advXmlDocument document;
        ASSERT_TRUE(
            document.LoadFromString(wxString(kHeader) + "<panel><call option=\"o\" file=\"" + c.file + "\"/></panel>"));
        advTemplateConsole tpl;
        sink.lines.clear();
        wxString code;
        // NodeMain succeeds for a refused file as well: the call adds no code and leaves a
        // warning, while the rest of the panel still compiles.
        ASSERT_TRUE(tpl.NodeMain(document.GetRoot(), &code));
        if (c.reached)
        {
            EXPECT_TRUE(code.Contains(wxString("reached = '") + c.reached + "'")) << c.file << "\n" << code;
            EXPECT_TRUE(sink.lines.empty()) << c.file;
        }
        else
        {
            EXPECT_FALSE(code.Contains("reached")) << c.file << "\n" << code;
            // The warning repeats the file name exactly as the attribute gives it, not a resolved
            // path.
            EXPECT_TRUE(sink.Has("advTemplateConsole::NodeCall() : file outside ./edition/ " + c.file)) << c.file;
        }
    }

    // A missing file of the folder is neither reported nor read again.
    advXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(wxString(kHeader) + "<panel><call option=\"o\" file=\"./edition/none.xml\"/>"
                                                            "</panel>"));
    advTemplateConsole tpl;
    sink.lines.clear();
    wxString code;
    ASSERT_TRUE(tpl.NodeMain(document.GetRoot(), &code));
    EXPECT_TRUE(sink.lines.empty());
    // The document is kept under the name used in the call even though its load failed, and IsOk
    // tells the difference. An assertion, because the next line uses the pointer.
    ASSERT_TRUE(tpl.FindDocument("./edition/none.xml"));
    EXPECT_FALSE(tpl.FindDocument("./edition/none.xml")->IsOk());
}

// Runs one element per case through NodeMain and checks the generated line, the number of
// warnings, and that the whole code still compiles as Lua.
TEST_F(AdvTemplateOutsideTest, ValuesEnterTheCodeAsLiteralsAndNumbersOnlyAsNumbers)
{
    struct Case
    {
        const char* element;
        const char* line;    // the line the value gives, or null when it is left out
        const char* warning; // the warning line, or null
    };
    // Parentheses round a whole value mark an expression and are dropped: "(size + 1)" gives size
    // + 1, while "os.exit(7) or 10" is not enclosed, is checked as a number and is left out. Text
    // becomes a quoted literal with its quotes escaped and its outer blanks trimmed. $(Nom)
    // standing alone becomes a cell lookup, but within a longer text such as "Nom : $(Nom)" it
    // stays as written.
    const Case cases[] = {
        {"<button font_size=\"10 injected = 1\"/>", nullptr,
         "advTemplateConsole::NodeAttr() : not a number font_size, value 10 injected = 1"},
        {"<button font_size=\"os.exit(7) or 10\"/>", nullptr,
         "advTemplateConsole::NodeAttr() : not a number font_size, value os.exit(7) or 10"},
        {"<textctrl maxlen=\"5; injected = 2\"/>", nullptr,
         "advTemplateConsole::NodeAttr() : not a number maxlen, value 5; injected = 2"},
        {"<button pen_size=\"\"/>", nullptr, "advTemplateConsole::NodeAttr() : not a number pen_size, value "},
        {"<button props=\"{} injected = 3\"/>", nullptr,
         "advTemplateConsole::NodeAttr() : not an expression props, value {} injected = 3"},
        {"<statictext>'x'; injected = 4</statictext>", "ctx.obj.text = '\\'x\\'; injected = 4';", nullptr},
        {"<statictext>\n  Nom : $(Nom)\n</statictext>", "ctx.obj.text = 'Nom : $(Nom)';", nullptr},
        {"<statictext>]] .. injected .. [[</statictext>", "ctx.obj.text = ']] .. injected .. [[';", nullptr},
        // The forms meant as values still give them.
        {"<button font_size=\"9\"/>", "ctx.obj.font_size = 9;", nullptr},
        {"<button font_size_step=\"-1.5\"/>", "ctx.obj.font_size_step = -1.5;", nullptr},
        {"<button font_orientation=\"2e1\"/>", "ctx.obj.font_orientation = 2e1;", nullptr},
        {"<button font_size=\"(size + 1)\"/>", "ctx.obj.font_size = size + 1;", nullptr},
        {"<textctrl uppercase=\"true\"/>", "ctx.wnd.uppercase = true;", nullptr},
        {"<textctrl digit=\".5\"/>", "ctx.wnd.digit = .5;", nullptr},
        {"<button props=\"({a = 1})\"/>", "table.CopyTo({a = 1}, ctx.props);", nullptr},
        {"<statictext>(\"x\" .. $(Nom))</statictext>", "ctx.obj.text = \"x\" .. body:GetCell('Nom', row);", nullptr},
        {"<statictext> $(Nom) </statictext>", "ctx.obj.text = body:GetCell('Nom', row);", nullptr},
    };
    for (const Case& c : cases)
    {
        advXmlDocument document;
        ASSERT_TRUE(document.LoadFromString(wxString(kHeader) + "<panel>" + c.element + "</panel>")) << c.element;
        advTemplateConsole tpl;
        sink.lines.clear();
        wxString code;
        ASSERT_TRUE(tpl.NodeMain(document.GetRoot(), &code));
        if (c.line)
        {
            // The tab before and the line end after make this a match of a whole line, so anything
            // added behind the value would break it.
            EXPECT_TRUE(code.Contains(wxString("\t") + c.line + "\n")) << c.element << "\n" << code;
        }
        else
        {
            EXPECT_FALSE(code.Contains("injected") || code.Contains("os.exit")) << code;
        }
        // The exact count matters in both directions: a refused value warns once, and an accepted
        // one gives no line at all.
        EXPECT_EQ(sink.lines.size(), c.warning ? 1u : 0u) << c.element;
        if (c.warning)
        {
            EXPECT_TRUE(sink.Has(c.warning)) << c.element;
        }
        // Whatever the value, the generated code loads: nothing was spliced in.
        lua_State* state = tpl.GetLuaConsole(true)->GetState();
        const std::string bytes = advCharset::ToCP1252(code);
        // luaL_loadbuffer only compiles the chunk and runs nothing, so a stray quote or a half
        // statement shows as a syntax error without side effects. The C function is used because
        // the state has no load of its own.
        EXPECT_EQ(luaL_loadbuffer(state, bytes.data(), bytes.size(), "instructions"), LUA_OK) << code;
        // Drops the compiled function, or the error message if there was one.
        lua_settop(state, 0);
    }
}
