// The library app.
#include <cstdlib>
#include <ctime>
#include <regex>
#include <vector>

#include <wx/filename.h>

#include "advCircularBuffer.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaLibTestSupport.h"
#include "luaToolsTestSupport.h"
#include "sqlChrono.h"
#include "testSupport.h"

namespace
{
// Runs a python3 snippet with the arguments; its standard output.
std::string Python(const std::string& code, const std::string& arguments)
{
    // The snippet is placed between single quotes, so it must not contain one itself, which is why
    // the scripts below use double quotes only. The arguments are appended as they are: a caller
    // has to quote those with special characters.
    return RunCommand("python3 -c '" + code + "' " + arguments);
}

// Prints the archive's comment first, an empty line when there is none, then one "name content"
// line per entry in the order of the archive.
const char* kListZip = "import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "print(z.comment.decode())\n"
                       "for i in z.infolist(): print(i.filename, z.read(i).decode())";

// Writes an archive whose entries are name=content pairs given as arguments.
const char* kMakeZip = "import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                       "for pair in sys.argv[2:]:\n"
                       "    name, content = pair.split(\"=\")\n"
                       "    z.writestr(name, content)\n"
                       "z.close()";

using LuaAppTest = LuaLibFolderTest;
} // namespace

TEST_F(LuaAppTest, ProgramAndMachine)
{
    AssertCounter asserts;
    // Expected texts show strings in quotes, integers as i2, floats as f2, and several results
    // separated by a space. GetNameSpace tells a missing argument, '?', from an explicit nil,
    // 'nil'. An object gives the name of its library, while a library table such as circularBuffer
    // gives an empty text.
    const EvalCase cases[] = {
        {"app.GetNameSpace()", "'?'"},
        {"app.GetNameSpace(1, 2)", "'?'"},
        {"app.GetNameSpace(nil)", "'nil'"},
        {"app.GetNameSpace(3)", "''"},
        {"app.GetNameSpace({})", "''"},
        {"app.GetNameSpace(xmlDocument.Create())", "'xmlDocument'"},
        {"app.GetNameSpace(circularBuffer)", "''"},
        {"app.GetPathSeparator()", "'/'"},
        // Without the application base.
        {"app.GetVersion(), app.GetXML()", "'' nil"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    EXPECT_EQ(asserts.Count(), 2);
    // Starts false, so the check below passes only if EvalString itself reports success.
    bool ok = false;
    EXPECT_EQ(luaTools::EvalString(L, "app.GetPath()", ok), advTools::GetDataPath());
    EXPECT_TRUE(ok);
    // These values depend on the machine, so only their type or a non-zero length is checked.
    EXPECT_EQ(Value("type(app.GetOsDescription()), #app.GetFullHostname() > 0, #app.GetUserId() > 0, "
                    "type(app.GetUserName())"),
              "'string' true true 'string'");
    // A machine without an address gives an empty text, which is accepted. Otherwise only the four
    // groups of digits are checked, not their range.
    const std::string address = Value("app.GetCurrentIPAddress()");
    EXPECT_TRUE(address == "''" || std::regex_match(address, std::regex("'\\d+\\.\\d+\\.\\d+\\.\\d+'"))) << address;
}

TEST_F(LuaAppTest, FilesAndFolders)
{
    folder.Write("a.txt", "A");
    folder.Write("b.txt", "B");
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("sub")));
    folder.Write("sub/.hidden.txt", "H");
    folder.Write("sub/c.log", "C");
    // The cases share the disk and must run in this order. After the second rename only b.txt is
    // left, so its first removal succeeds and the next one fails. Mkdir does not create the
    // missing parent x, and Rmdir refuses sub because it still holds files. For GetAllFiles,
    // '*.txt' gives 3 files: a.txt, b.txt and sub/.hidden.txt.
    const EvalCase cases[] = {
        {"app.FileExists(dir .. '/a.txt'), app.FileExists(dir), app.FileExists('')", "true false false"},
        {"app.DirExists(dir), app.DirExists(dir .. '/a.txt'), app.DirExists('')", "true false false"},
        {"#app.GetAllFiles(dir, '', 1), #app.GetAllFiles(dir), #app.GetAllFiles(dir, '*.txt'), "
         "#app.GetAllFiles(dir, '', 3), #app.GetAllFiles(dir .. '/none')",
         "i2 i4 i3 i3 i0"},
        // A rename onto an existing file without overwrite leaves both.
        {"app.RenameFile(dir .. '/a.txt', dir .. '/b.txt', false), app.FileExists(dir .. '/a.txt')", "false true"},
        {"app.RenameFile(dir .. '/a.txt', dir .. '/b.txt'), app.FileExists(dir .. '/a.txt')", "true false"},
        {"app.Mkdir(dir .. '/new'), app.Mkdir(dir .. '/x/y'), app.Rmdir(dir .. '/sub'), app.Rmdir(dir .. '/new')",
         "true false false true"},
        {"app.RemoveFile(dir .. '/b.txt'), app.RemoveFile(dir .. '/b.txt')", "true false"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    // The refused Rmdir must not have emptied the folder either.
    EXPECT_EQ(folder.Read("sub/c.log"), "C");

    // Value takes an expression, so the statements are wrapped in a function that is called on the
    // spot.
    const std::string times = Value("(function() local t = app.GetFileTimes(dir .. '/sub/c.log'); "
                                    "return t.access, t.mod, t.create end)()");
    const std::string stamp = "'\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}'";
    EXPECT_TRUE(std::regex_match(times, std::regex(stamp + " " + stamp + " " + stamp))) << times;

    // Created only here, so the calls that failed above do not add to the count of six.
    AssertCounter asserts;
    EXPECT_EQ(Value("app.GetFileTimes(dir .. '/none'), app.GetFileTimes(), app.RemoveFile(''), "
                    "app.RenameFile('', 'x'), app.Rmdir(), app.Mkdir('')"),
              "nil nil false false false false");
    EXPECT_EQ(asserts.Count(), 6);
}

TEST_F(LuaAppTest, ZipArchives)
{
    folder.Write("one.txt", "1");
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("in")));
    folder.Write("in/one.txt", "2");
    folder.Write("two.txt", "3");
    // The entries follow the order of the table, not that of the names on disk. The distinct
    // contents 1, 2 and 3 show which file each entry came from.
    EXPECT_EQ(Value("app.Zip({dir .. '/two.txt', dir .. '/one.txt', dir .. '/in/one.txt'}, dir .. '/a.zip', "
                    "{comment = 'essai'})"),
              "true");
    // Names only: the two files of the same name give two entries of that name.
    EXPECT_EQ(Python(kListZip, folder.File("a.zip").ToStdString()), "essai\ntwo.txt 3\none.txt 1\none.txt 2\n");
    EXPECT_EQ(Value("app.Zip(dir .. '/two.txt', dir .. '/b.zip', {full_path = true})"), "true");
    const std::string full = Python(kListZip, folder.File("b.zip").ToStdString());
    // With full_path the entry keeps its folders but loses the leading slash, hence Mid(1). The
    // first line is empty because this archive was given no comment.
    EXPECT_EQ(full, "\n" + folder.File("two.txt").Mid(1).ToStdString() + " 3\n");

    AssertCounter asserts;
    // A file that cannot be read: no archive at all.
    EXPECT_EQ(Value("app.Zip({dir .. '/none.txt'}, dir .. '/c.zip'), app.FileExists(dir .. '/c.zip')"),
              "false false");
    EXPECT_EQ(Value("app.Zip({}, dir .. '/d.zip'), app.Zip(dir .. '/one.txt', ''), app.Zip(1, 'x.zip')"),
              "false false false");
    // Four Zip calls are refused above but three asserts are expected, so a refusal does not
    // always raise one.
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaAppTest, UnzipPutsEveryFileInTheFolder)
{
    // The quotes around the last pair keep the shell from dropping its backslash.
    Python(kMakeZip, folder.File("in.zip").ToStdString() +
                         " a/b/c.txt=first x/c.txt=second README=r ../evil.txt=e /abs.txt=e 'd\\e.txt=back'");
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("out")));
    // The result has one path per extracted entry, in archive order, so out/c.txt is listed twice.
    // Folders inside entry names are dropped, and a backslash counts as a separator: d\e.txt
    // becomes e.txt. The entries ../evil.txt and /abs.txt are skipped and do not appear.
    EXPECT_EQ(Value("app.Unzip(dir .. '/in.zip', dir .. '/out')"),
              "{i1='" + folder.File("out/c.txt").ToStdString() + "',i2='" + folder.File("out/c.txt").ToStdString() +
                  "',i3='" + folder.File("out/README").ToStdString() + "',i4='" +
                  folder.File("out/e.txt").ToStdString() + "',}");
    // The later entry of a base name wins; nothing left the folder.
    EXPECT_EQ(folder.Read("out/c.txt"), "second");
    // This is where ../evil.txt would land if its path were followed from the out folder.
    EXPECT_FALSE(wxFileName::FileExists(folder.File("evil.txt")));

    // Without a folder: the data folder's "tmp".
    Python(kMakeZip, folder.File("one.zip").ToStdString() + " unzip_test_entry.txt=x");
    const wxString tmp = advTools::GetUserDataPath() + "/tmp/unzip_test_entry.txt";
    EXPECT_EQ(Value("app.Unzip(dir .. '/one.zip')[1]"), "'" + tmp.ToStdString() + "'");
    // This file lies outside the test folder, so it is removed by hand; a successful removal also
    // proves that it was written.
    EXPECT_TRUE(wxRemoveFile(tmp));

    AssertCounter asserts;
    EXPECT_EQ(Value("app.Unzip(), app.Unzip('')"), "nil nil");
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(LuaAppTest, ApplicationVersionAndSettings)
{
    // Declared before the application services that point to it, so that it is destroyed after
    // them.
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main><option trace=\"0\"/></main>"));
    TestAppServices application;
    application.version = "4.0u";
    application.settings = &settings;
    EXPECT_EQ(Value("app.GetVersion(), app.GetNameSpace(app.GetXML())"), "'4.0u' 'xmlDocument'");
    EXPECT_EQ(Eval("local r = app.GetXML():GetRoot(); r:GetChildren():ChangeAttribute('trace', '3'); "
                   "return r:GetName()"),
              "'main'");
    // Read through the C++ object: the script changed the application's own document, not a copy.
    EXPECT_EQ(settings.GetRoot()->GetChildren()->GetAttribute("trace"), "3");
    // The document stays the application's.
    AssertCounter asserts;
    EXPECT_EQ(Value("xmlDocument.Delete(app.GetXML()), app.GetXML():IsOk()"), "false true");
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(settings.GetRoot()->GetName(), "main");
}

TEST_F(LuaAppTest, RoundedPoints)
{
    // The value is rounded once, straight to a whole number: going through three decimals first
    // would turn 2.4996 into 2.500 and then 3. Halves move away from zero, so 2.5 gives 3 and -2.5
    // gives -3. A text may use a decimal comma, '12,5' giving 13, and what is not a number counts
    // as 0.
    const EvalCase cases[] = {
        {"app.RoundedPoint(2.4996), app.RoundedPoint(2.4999), app.RoundedPoint(2.5)", "f2 f2 f3"},
        {"app.RoundedPoint(0.4995), app.RoundedPoint(0.5), app.RoundedPoint(7)", "f0 f1 f7"},
        // Negative totals round like their opposites.
        {"app.RoundedPoint(-2.7), app.RoundedPoint(-2.5), app.RoundedPoint(-2.4)", "f-3 f-3 f-2"},
        {"app.RoundedPoint('12,5'), app.RoundedPoint('x'), app.RoundedPoint({})", "f13 f0 f0"},
        {"app.RoundedPoint()", "nil"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
}

TEST_F(LuaAppTest, ClockAndTimeTexts)
{
    // Times are in milliseconds: 83450 is 60000 + 23000 + 450, or 1:23.45. StringToTime goes the
    // other way and gives -1 for an empty text or for more than three decimals. Now stays below
    // 86400000, the milliseconds of one day.
    const EvalCase cases[] = {
        {"app.TimeToString(83450)", "'1:23.45'"},
        {"app.TimeToString(83456, '[P1]%-1h%-1m%2s.%3f')", "'1:23.456'"},
        {"app.TimeToString(-1), app.TimeToString(0)", "'' ''"},
        {"app.TimeToString(chrono.DNF)", "'ABD'"},
        {"app.StringToTime('1:23.45'), app.StringToTime(''), app.StringToTime('12.3456')", "i83450 i-1 i-1"},
        {"app.StringToTime('dnf'), app.StringToTime()", ("i" + std::to_string(sqlChrono::GetDnf()) + " nil").c_str()},
        {"app.Now() >= 0 and app.Now() < 86400000", "true"},
        {"app.GetTickCount() >= 0 and app.GetTickCount() < 268435455", "true"},
        {"app.MilliSleep(0), app.Sleep(0)", "true true"},
    };
    for (const EvalCase& c : cases)
        EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
    AssertCounter asserts;
    // The sleep functions want a real integer: the text '1' is refused although Lua could convert
    // it, and so is 1.5.
    EXPECT_EQ(Value("app.TimeToString(), app.Sleep('1'), app.MilliSleep(1.5)"), "nil false false");
    EXPECT_EQ(asserts.Count(), 3);
}

TEST_F(LuaAppTest, TimeZoneOffsets)
{
    const char* previous = std::getenv("TZ");
    // Copied because setenv may invalidate the text getenv returned. Afterwards the pointer only
    // tells whether TZ was set at all.
    const std::string saved = previous ? previous : "";
    const struct
    {
        const char* zone;
        // The result is the number of seconds to add to local time to get UTC, the same sign as in
        // a POSIX TZ value. "<+03>-3" is three hours ahead of UTC, so it gives -3 * 3600 = -10800.
        const char* expected;
    } cases[] = {{"UTC", "i0 i0"}, {"<+03>-3", "i-10800 i-10800"}, {"<-05>5", "i18000 i18000"}};
    for (const auto& c : cases)
    {
        setenv("TZ", c.zone, 1);
        // Makes the C library read the changed TZ again.
        tzset();
        EXPECT_EQ(Value("app.GetTimeZone(), app.GetTimeZone(true)"), c.expected) << c.zone;
    }
    // A zone with daylight saving in force all year: its hour is left out on demand.
    setenv("TZ", "<+01>-1<+02>,0/0,J365/25", 1);
    tzset();
    // Standard time is one hour ahead and daylight time two, so the full offset is -7200 and the
    // one without the daylight hour -3600.
    EXPECT_EQ(Value("app.GetTimeZone(), app.GetTimeZone(true)"), "i-7200 i-3600");
    // The environment belongs to the whole process, so later tests need the old value back. A
    // variable that was unset is removed rather than left empty.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(LuaAppTest, CompiledFunctionsRunOnlyFromThisProgram)
{
    // The globals b, c, d, e and n live on from case to case, so the order matters. n counts the
    // real runs: two from b, a third from the copy in c, and it stays at 3 when plain source text
    // or bytes with an extra zero are refused. Run does not use up a buffer, since b runs twice,
    // but ReadByte empties it. A C function such as print cannot be compiled.
    const EvalCase cases[] = {
        {"n = 0; b = app.Compile(function() n = n + 1 end); return app.Run(b), app.Run(b, 'again'), n",
         "true true i2"},
        {"return b:GetCount() > 0", "true"},
        // The same bytes copied to another buffer are still this program's.
        {"c = circularBuffer.Open(); c:WriteByte(b:ReadByte()); return app.Run(c), n, b:GetCount()", "true i3 i0"},
        {"d = circularBuffer.Open(); d:WriteString('n = 100'); return app.Run(d), n", "false i3"},
        {"c:WriteByte(0); return app.Run(c), n", "false i3"},
        {"e = app.Compile(function() error('stop here') end); return pcall(app.Run, e)", ""},
        {"return app.Compile(print), app.Compile(), app.Compile(1), app.Run({})", "nil nil nil false"},
    };
    for (const EvalCase& c : cases)
    {
        const std::string result = Eval(c.expression);
        // Lua may put a position before the error message, so only the start and the message
        // itself are checked, and the case's expected text stays empty.
        if (c.expression.find("pcall") != std::string::npos)
            EXPECT_TRUE(result.rfind("false '", 0) == 0 && result.find("stop here") != std::string::npos) << result;
        else
            EXPECT_EQ(result, c.expected) << c.expression;
    }
    // Bytes compiled in another state of the program run here too.
    lua_State* other = luaTools::NewState();
    ASSERT_EQ(luaL_dostring(other, "return app.Compile(function() m = 7 end)"), LUA_OK);
    advCircularBuffer* compiled = luaTools::CheckCircularBuffer(other, -1);
    ASSERT_NE(compiled, nullptr);
    std::vector<unsigned char> bytes;
    // The bytes are copied out because the buffer comes from the other state, which is closed
    // before they are used.
    compiled->GetBytes(bytes, 0, -1);
    // Pushed with an explicit length, as compiled code can contain zero bytes.
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    lua_setglobal(L, "chunk");
    lua_pop(other, 1);
    luaTools::CloseState(other);
    // The function sets m among the globals of the state that runs it, not of the one that
    // compiled it.
    EXPECT_EQ(Eval("f = circularBuffer.Open(); f:WriteString(chunk); return app.Run(f), m"), "true i7");
    EXPECT_EQ(Eval("b:Close(); c:Close(); d:Close(); e:Close(); f:Close()"), "");
}
