/*
 * These tests drive advConfig through real files in a temporary folder, mostly by writing with one
 * object, destroying it and reading the same path with a second one, so that what is checked has
 * been on disk. The inner blocks matter: the destructor saves pending changes, and the file is
 * only examined after it has run. LogCounter and WxAssertions replace global handlers for their
 * scope, so they are created before the configuration they watch. The last test forks a process
 * that saves in a loop, kills it and checks that a whole file remains.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "advConfig.h"
#include "advFileTestSupport.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace
{
// Opens a configuration without the expected warning of a missing file.
std::unique_ptr<advConfig> Open(const wxString& path)
{
    // The log is muted only until the return, so whatever the returned object logs later is still
    // reported.
    wxLogNull quiet;
    return std::make_unique<advConfig>(path);
}
} // namespace

TEST(advConfig, ValuesRoundTripThroughTheFile)
{
    TempFolder dir;
    const wxString path = dir.File("app.ini");
    {
        auto config = Open(path);
        EXPECT_TRUE(config->WriteInt("/chrono", "width_panel_start", 640));
        EXPECT_TRUE(config->WriteBool("/chrono_passage_-1_mode_std", "sound", true));
        EXPECT_TRUE(config->WriteString("/saut", "perspective", L"layout=été;1|2"));
        // WriteRect takes no group argument and writes into the current group, so the path has to
        // be set first; the same holds for ReadRect below.
        config->SetPath("/dialog_size");
        EXPECT_TRUE(config->WriteRect("dlg", wxRect(10, 20, 300, 200)));
    }
    auto config = Open(path);
    EXPECT_EQ(config->ReadInt("/chrono", "width_panel_start", 0), 640);
    // This key was never written. A default of -7 shows that the caller's value comes back, where
    // 0 could also be a failed parse.
    EXPECT_EQ(config->ReadInt("/chrono", "height_panel_start", -7), -7);
    EXPECT_TRUE(config->ReadBool("/chrono_passage_-1_mode_std", "sound", false));
    EXPECT_FALSE(config->ReadBool("/chrono_passage_-1_mode_std", "order_desc", false));
    EXPECT_EQ(config->ReadString("/saut", "perspective", ""), L"layout=été;1|2");
    EXPECT_EQ(config->ReadString("/saut", "none", "dflt"), "dflt");
    config->SetPath("/dialog_size");
    EXPECT_EQ(config->ReadRect("dlg"), wxRect(10, 20, 300, 200));
    // Reading back through the class would succeed with any encoding that is undone symmetrically.
    // The raw bytes pin the stored form: a bool is the digit 1 and each é takes two bytes.
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("width_panel_start=640"), std::string::npos);
    EXPECT_NE(bytes.find("sound=1"), std::string::npos);
    EXPECT_NE(bytes.find("layout=\xC3\xA9t\xC3\xA9"), std::string::npos); // written as UTF-8
}

TEST(advConfig, RectanglesInTheCurrentGroup)
{
    TempFolder dir;
    auto config = Open(dir.File("app.ini"));
    config->SetPath("/dialog_size");
    EXPECT_TRUE(config->WriteRect("dlg", 10, 20, 300, 200));
    // The stored form is x;y;width;height as one string, so a plain Read shows it and a plain
    // Write can feed ReadRect the texts below.
    EXPECT_EQ(config->Read("dlg", ""), "10;20;300;200");
    EXPECT_TRUE(config->WriteRect("neg", wxRect(-5, 0, 7, 8)));
    EXPECT_EQ(config->Read("neg", ""), "-5;0;7;8");

    // Each row is a raw text stored under one key. Exactly four parts are required, after one
    // trailing empty part is dropped: "1;2;3;4;" passes, "1;2;3" and "1;2;3;4;5" fail. Within a
    // part parsing is lenient: "7px" gives 7, "08" gives 8, no digits give 0, and 99999999999 is
    // held at the largest int.
    struct Case
    {
        const char* text; // null: key missing
        bool ok;
        int x, y, w, h;
    } cases[] = {
        {"10;20;300;200", true, 10, 20, 300, 200},
        {" 1 ; 2 ;3 ;  4 ", true, 1, 2, 3, 4},  // parts are trimmed
        {"1;2;3;4;", true, 1, 2, 3, 4},         // a trailing empty part is dropped
        {"-5;+6;7px;08", true, -5, 6, 7, 8},    // sign and leading digits
        {"a;b;;d", true, 0, 0, 0, 0},           // four parts, no digits
        {"99999999999;0;0;0", true, 2147483647, 0, 0, 0},
        {"1;2;3", false, 0, 0, 0, 0},
        {"1;2;3;4;5", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {nullptr, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        // The previous row's text must go first, or the row with a null text would read that
        // instead of a missing key. The false argument keeps the group even if this was its last
        // entry.
        config->DeleteEntry("r", false);
        if (c.text)
            config->Write("r", wxString(c.text));
        // Four different start values that no row expects, so an output left alone can be told
        // from one that was assigned.
        int x = 91, y = 92, w = 93, h = 94;
        EXPECT_EQ(config->ReadRect("r", x, y, w, h), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
        else
        {
            EXPECT_EQ(x, 91); // left untouched
            EXPECT_EQ(h, 94);
        }
        // This overload has no success result: a text that cannot be read gives a rectangle of
        // zeros, the same as the accepted "a;b;;d". Callers who need the difference use the
        // overload with four outputs.
        const wxRect r = config->ReadRect("r");
        EXPECT_EQ(r, c.ok ? wxRect(c.x, c.y, c.w, c.h) : wxRect(0, 0, 0, 0));
    }
}

TEST(advConfig, PathStaysAfterAccessorWithPath)
{
    TempFolder dir;
    auto config = Open(dir.File("app.ini"));
    // An accessor that takes a group makes it the current one and leaves it so. The WriteRect on
    // the next line therefore lands in /chrono without a SetPath.
    config->WriteInt("/chrono", "n", 5);
    config->WriteRect("pos", 1, 2, 3, 4);
    config->SetPath("/elsewhere");
    // The current group is /elsewhere before this call and /chrono after it. Code that mixes both
    // kinds of accessor has to set its path again, as the reads without a group below depend on
    // it.
    EXPECT_EQ(config->ReadInt("/chrono", "n", 0), 5);
    EXPECT_EQ(config->GetPath(), "/chrono");
    EXPECT_EQ(config->ReadRect("pos"), wxRect(1, 2, 3, 4));
    EXPECT_EQ(config->ReadInt("n", 0), 5);
    EXPECT_TRUE(config->ReadBool("missing", true));
    // ReadInt is stricter than ReadRect: the same digits that a rectangle part holds at the int
    // limit give the default here, and so does a text without digits.
    config->Write("big", wxString("99999999999"));
    config->Write("text", wxString("abc"));
    EXPECT_EQ(config->ReadInt("big", -1), -1); // beyond int: the default
    EXPECT_EQ(config->ReadInt("text", -1), -1);
}

TEST(advConfig, MissingFileGivesDefaultsOneWarningAndNoFile)
{
    TempFolder dir;
    const wxString path = dir.File("app.ini");
    {
        // The counter has to be the active log target before the constructor runs, because the
        // warning is given while the file is being opened.
        LogCounter log;
        advConfig config(path);
        EXPECT_EQ(log.warnings, 1);
        EXPECT_EQ(log.errors, 0);
        EXPECT_EQ(config.ReadInt("/chrono", "width_panel_start", 250), 250);
        EXPECT_TRUE(config.Flush()); // nothing changed: nothing written
    }
    // Checked after the block, so that neither the explicit Flush nor the destructor has created a
    // file for a configuration that was only read.
    EXPECT_FALSE(wxFileName::FileExists(path));
    // With the application's main sink the warning goes there, not to the log.
    MessageLines sink;
    TestAppServices app(&sink);
    LogCounter log;
    advConfig config(path);
    EXPECT_EQ(log.warnings, 0);
    // An ASSERT, since the next two lines index the first element and would read past an empty
    // vector.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_WARNING);
    EXPECT_TRUE(sink.lines[0].first.StartsWith("advConfig::advConfig : fichier ")) << sink.lines[0].first;
}

TEST(advConfig, MalformedFileGivesOneWarningAndKeepsWhatItCanRead)
{
    TempFolder dir;
    const wxString path = dir.File("app.ini");
    // Good and bad lines are mixed on purpose: one valid key stands before the broken lines and
    // one after them, so finding both shows that reading goes on past an error. Several lines are
    // bad, yet a single warning is expected for the whole file.
    ASSERT_TRUE(WriteBytes(path, "[chrono]\nwidth_panel_start=300\nno equals sign here\n[broken\n"
                                 "=value without key\n[navigation]\nwidth_panel=180\n\x01\x02\xff\n"));
    LogCounter log;
    advConfig config(path);
    EXPECT_EQ(log.warnings, 1);
    EXPECT_EQ(log.errors, 0);
    EXPECT_EQ(config.ReadInt("/chrono", "width_panel_start", 0), 300);
    EXPECT_EQ(config.ReadInt("/navigation", "width_panel", 250), 180);
    EXPECT_EQ(config.ReadInt("/saut", "x", 4), 4);
}

namespace
{
// Counts the window library's assertions for its lifetime (the test program
// switches them off otherwise).
struct WxAssertions
{
    // Static because the library takes a plain function pointer, which carries no object. The
    // constructor sets it back to zero, so each instance counts afresh, but nested instances would
    // share the one count.
    static inline int count = 0;
    wxAssertHandler_t previous;
    WxAssertions() : previous(wxSetAssertHandler(&Record)) { count = 0; }
    ~WxAssertions() { wxSetAssertHandler(previous); }
    // Returning after the count lets the asserting code carry on, so a test can go through a whole
    // file and look at the total afterwards.
    static void Record(const wxString&, int, const wxString&, const wxString&, const wxString&) { ++count; }
};
} // namespace

// Outside input the window library's reader would meet with an assertion
// (a dialog in the program) is bad input: one warning line, the rest read,
// and a later save writes a file that reads back the same.
TEST(advConfig, BadInputIsReportedNotAsserted)
{
    using namespace std::string_literals;
    TempFolder dir;
    // In the repeated-group rows the first occurrence wins and keys of a later one read as absent:
    // with [g] x=1, [h] z=3, [g] y=2, the key g/y gives "". The root group is the exception, as
    // both its parts are kept without a warning. In the last encoding rows each byte becomes one
    // character, so F4 90 80 80 reads as ô, U+0090, € and €.
    struct Case
    {
        const char* label;
        // A std::string so that bytes after a zero are kept. Rows that contain a zero need the s
        // suffix, as a plain literal would be cut at it when converted.
        std::string bytes;
        int warnings;
        std::vector<std::pair<const char*, const char*>> values; // "group/key", value ("" when absent)
    } cases[] = {
        {"zero byte", "[a]\nk=v\0w\nk2=v2\n"s, 1, {{"a/k", "vw"}, {"a/k2", "v2"}}},
        {"zero byte ending a line", "[a]\nk=v\0\r\nk2=v2"s, 1, {{"a/k", "v"}, {"a/k2", "v2"}}},
        {"key line without a key", "[g]\n=v\n  = w\nk=1\n", 1, {{"g/k", "1"}}},
        {"escaped blank key", "[g]\n\\ =v\nk=1\n", 1, {{"g/k", "1"}}},
        {"group twice", "[g]\nx=1\n[h]\nz=3\n[g]\ny=2\n[i]\nw=4\n", 1,
         {{"g/x", "1"}, {"g/y", ""}, {"h/z", "3"}, {"i/w", "4"}}},
        {"group twice, other spelling", "[a/b]\nx=1\n[a]\ny=2\n[/a/]\nz=3\n", 1,
         {{"a/b/x", "1"}, {"a/y", "2"}, {"a/z", ""}}},
        // The reader finds groups whatever their case (as the window library
        // compares them: letters beyond ASCII by the current locale).
        {"group twice, other case", "[Glonnes]\nx=1\n[glonnes]\ny=2\n", 1, {{"Glonnes/x", "1"}, {"glonnes/y", ""}}},
        {"subgroup twice, other case", "[a/B]\nx=1\n[A/b]\ny=2\n", 1, {{"a/B/x", "1"}, {"A/b/y", ""}}},
        // Not UTF-8 (a code point beyond U+10FFFF): read as Windows-1252.
        {"beyond U+10FFFF", "[g]\nk=\xF4\x90\x80\x80\n", 0, {{"g/k", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}}},
        {"surrogate", "[g]\nk=\xED\xA0\x80\n", 0, {{"g/k", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}}},
        {"root group twice", "[]\na=1\n[]\nb=2\n", 0, {{"a", "1"}, {"b", "2"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const wxString path = dir.File(wxString(c.label) + ".ini");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        WxAssertions asserts;
        // The text is split at its last slash: "a/b/x" becomes group "/a/b" and key "x", while "a"
        // without a slash becomes group "/" and key "a". Values are compared as UTF-8 bytes.
        auto check = [&c](advConfig& config) {
            for (const auto& [where, value] : c.values)
            {
                const wxString full = wxString::FromUTF8(where);
                EXPECT_EQ(std::string(config.ReadString("/" + full.BeforeLast('/'), full.AfterLast('/'), "")
                                          .utf8_str()),
                          value)
                    << where;
            }
        };
        {
            LogCounter log;
            advConfig config(path);
            EXPECT_EQ(log.warnings, c.warnings ? 1 : 0);
            EXPECT_EQ(log.errors, 0);
            check(config);
            // The write is needed to make the object save at all, since an unchanged configuration
            // leaves its file alone. Without it the second open would meet the original bad input
            // again.
            config.WriteInt("/z", "n", 1); // saved when the configuration goes
        }
        LogCounter log;
        advConfig again(path);
        // The saved file has to open silently even where the first open warned, so what was
        // rejected must not be written back.
        EXPECT_EQ(log.warnings + log.errors, 0) << ReadBytes(path);
        check(again);
        EXPECT_EQ(again.ReadInt("/z", "n", 0), 1);
        EXPECT_EQ(WxAssertions::count, 0);
    }
}

TEST(advConfig, UnchangedFileIsNotRewritten)
{
    TempFolder dir;
    const wxString path = dir.File("app.ini");
    // A comment line and CR LF ends are details a rewrite could alter, so comparing all bytes
    // reveals a save even if every value survived it.
    const std::string original = "; comment\r\n[chrono]\r\nwidth_panel_start=300\r\n";
    ASSERT_TRUE(WriteBytes(path, original));
    {
        auto config = Open(path);
        EXPECT_EQ(config->ReadInt("/chrono", "width_panel_start", 0), 300);
    }
    EXPECT_EQ(ReadBytes(path), original);
}

TEST(advConfig, TextEncodingDetectedOnReading)
{
    TempFolder dir;
    // The same text in three encodings. The reader can tell the last one apart because E9 would
    // start a three-byte sequence in UTF-8, and the "t" after it cannot continue one. The byte
    // order mark of the second must not hide the group line that follows it.
    struct Case
    {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"utf8", "[g]\nname=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n"},
        {"utf8 bom", "\xEF\xBB\xBF[g]\nname=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n"},
        {"cp1252", "[g]\nname=\xE9t\xE9 \x80\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const wxString path = dir.File(wxString(c.label) + ".ini");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        {
            auto config = Open(path);
            EXPECT_EQ(config->ReadString("/g", "name", ""), L"été €");
            // This change forces a save; without it the file would keep its first encoding and the
            // checks below would not see a conversion.
            config->WriteInt("/g", "n", 1);
        }
        auto again = Open(path); // written back as UTF-8, read the same
        EXPECT_EQ(again->ReadString("/g", "name", ""), L"été €");
        EXPECT_NE(ReadBytes(path).find("name=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), std::string::npos);
    }
}

TEST(advConfig, SavedAtomicallyWithItsPermissions)
{
    TempFolder dir;
    const wxString path = dir.File("app.ini");
    ASSERT_TRUE(WriteBytes(path, "[a]\nk=1\n"));
    // A mode that differs from the 0644 a new file gets under the common umask 022, so keeping it
    // shows that the permissions were carried over to the replacement file.
    ASSERT_EQ(::chmod(path.fn_str(), 0640), 0);
    struct stat before{};
    ASSERT_EQ(::stat(path.fn_str(), &before), 0);
    wxFFile old(path, "rb"); // keeps the old inode from being reused
    {
        auto config = Open(path);
        config->WriteInt("/a", "k", 2);
        EXPECT_TRUE(config->Flush());
        // Left without a Flush, so the destructor has to make a second save; the value 3 read
        // below comes from it.
        config->WriteInt("/a", "k", 3);
    }
    struct stat after{};
    ASSERT_EQ(::stat(path.fn_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced, not rewritten in place
    // The mask drops the file type bits that st_mode also holds and keeps the permission bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Open(path)->ReadInt("/a", "k", 0), 3);
    wxArrayString files;
    wxDir::GetAllFiles(dir.path, &files);
    EXPECT_EQ(files.size(), 1u); // no temporary file left behind
}

TEST(advConfig, GetAnswersOnlyForTheInstalledIniFile)
{
    TempFolder dir;
    // The installed configuration is global to the test program. Set hands back the one it
    // replaces without deleting it, so it is kept here and installed again at the end.
    wxConfigBase* previous = wxConfigBase::Set(nullptr);
    EXPECT_EQ(advConfig::Get(), nullptr); // none installed, none created
    // The false argument forbids creating a default configuration, so this shows that the call
    // above did not create one as a side effect.
    EXPECT_EQ(wxConfigBase::Get(false), nullptr);
    {
        wxLogNull quiet;
        wxConfigBase::Set(new advConfig(dir.File("app.ini")));
    }
    ASSERT_NE(advConfig::Get(), nullptr);
    advConfig::Get()->WriteInt("/x", "k", 1);
    // Set returns the advConfig it replaces, and deleting that object is what writes k=1 to
    // app.ini. The new one is a plain wxFileConfig, for which advConfig::Get answers null although
    // a configuration is installed.
    delete wxConfigBase::Set(new wxFileConfig("", "", dir.File("other.ini"), "", wxCONFIG_USE_LOCAL_FILE));
    EXPECT_EQ(advConfig::Get(), nullptr);
    delete wxConfigBase::Set(previous);
    EXPECT_EQ(Open(dir.File("app.ini"))->ReadInt("/x", "k", 0), 1); // written when deleted
}

TEST(advConfig, KillDuringSaveLeavesOldOrNewFile)
{
    TempFolder dir;
    const wxString path = dir.File("app.ini");
    constexpr int kKeys = 100;
    // Every key holds the generation of the save that wrote it: a file with
    // one generation throughout, and all its keys, is a whole save.
    auto config = Open(path);
    int generation = 0;
    // WriteInt leaves /state as the current group, so the path is set again before the columns are
    // written. In generation 2 each column holds "2;" followed by 100 times x.
    auto saveNext = [&] {
        config->WriteInt("/state", "generation", ++generation);
        config->SetPath("/grid");
        for (int i = 0; i < kKeys; ++i)
            config->Write(wxString::Format("column_%d", i), wxString::Format("%d;%s", generation, wxString('x', 100)));
        return config->Flush();
    };
    // A fixed seed gives the same sequence of random draws in each run.
    std::mt19937 random(11);
    // Timing the call also makes the first save, so a whole file of generation 1 exists before any
    // writer is killed. That is why a missing file is a failure in every round.
    const auto window = 2 * TimeOf(saveNext);

    size_t interrupted = 0;
    for (int round = 0; round < 8; ++round)
    {
        // The forked writer counts generations in its own copy of the memory. The parent stays at
        // 1, so each round's writer starts again with generation 2.
        ASSERT_TRUE(KillWriterMidSave(saveNext, window, random)) << "round " << round;
        LogCounter log;
        advConfig back(path);
        ASSERT_EQ(log.warnings + log.errors, 0) << "round " << round;
        const int written = back.ReadInt("/state", "generation", -1);
        ASSERT_GE(written, 1) << "round " << round;
        back.SetPath("/grid");
        // A file cut short could still parse without a warning; the number of entries exposes it,
        // and the loop below exposes columns from different generations.
        ASSERT_EQ(back.GetNumberOfEntries(), static_cast<size_t>(kKeys)) << "round " << round;
        const wxString value = wxString::Format("%d;%s", written, wxString('x', 100));
        for (int i = 0; i < kKeys; ++i)
            ASSERT_EQ(back.Read(wxString::Format("column_%d", i), ""), value) << "round " << round;
        interrupted += dir.RemoveFiles("app.ini.tmp*"); // left by a kill during a write
    }
    // Only recorded, not required: a kill may fall between two writes and leave no temporary file,
    // so a count of zero is no failure.
    RecordProperty("interrupted_saves", static_cast<int>(interrupted));
}
