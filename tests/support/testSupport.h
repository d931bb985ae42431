// Helpers shared by every test binary: a recording prompt service, a
// recording launcher, an assertion counter and access to the test services.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "advAppServices.h"
#include "advPrompt.h"
#include "advTools.h"
#include "testTempFolder.h"

// Records every box, choice, server login and file choice instead of
// showing it; answers from a queue (then the default button, -1 for choices,
// cancel for logins and files).
class RecordingPrompt : public advPrompt
{
public:
    struct Entry
    {
        wxString text;
        wxString caption;
        long style = 0;
        wxArrayString choices;
    };

    RecordingPrompt() : m_installed(this) {}
    RecordingPrompt(const RecordingPrompt&) = delete;
    RecordingPrompt& operator=(const RecordingPrompt&) = delete;

    int Message(const wxString& text, const wxString& caption, long style) override;
    int Choice(const wxString& message, const wxString& caption, const wxArrayString& choices,
               int initial) override;

    std::vector<Entry> entries;
    std::vector<int> answers; // consumed front first
    // Server logins: each question is recorded as an entry (its caption)
    // with the preset in `loginsAsked`; answered from `logins` (confirmed),
    // cancelled once that is empty.
    bool ServerLogin(const wxString& caption, advServerLogin& login) override;
    std::vector<advServerLogin> loginsAsked;
    std::vector<advServerLogin> logins;
    // File choices: each is recorded as an entry (message, and the wildcard
    // as its one choice) with the proposed path in `filesAsked`; answered
    // from `files` (confirmed), cancelled once that is empty.
    // Files to write are recorded and answered the same way.
    bool FileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path) override;
    bool SaveFileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path) override
    {
        return FileChoice(parent, message, wildcard, path);
    }
    std::vector<wxString> filesAsked;
    std::vector<wxWindow*> fileParents;
    std::vector<wxString> files;
    // Text and number entries: each is recorded as an entry (message,
    // caption) with its preset in `textsAsked`; answered from `texts` (a
    // number from its decimal text), cancelled once that is empty.
    bool TextEntry(wxWindow* parent, const wxString& message, const wxString& caption, wxString& value) override;
    bool NumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value, long min,
                     long max) override;
    std::vector<wxString> textsAsked;
    std::vector<wxString> texts;

private:
    advPrompt::Hook::Scope m_installed;
};

// Stands in for the running application for its lifetime: a main message
// sink, trace flags, version text, settings document, and the keys of the notifications handed to the relay.
class TestAppServices : public advAppServices
{
public:
    explicit TestAppServices(advMessage* sink = nullptr) : mainSink(sink), m_installed(this) {}
    TestAppServices(const TestAppServices&) = delete;
    TestAppServices& operator=(const TestAppServices&) = delete;

    advMessage* GetMainMessageSink() override { return mainSink; }
    int GetTraceFlags() const override { return trace; }
    wxString GetVersionText() const override { return version; }
    advXmlDocument* GetSettingsDocument() override { return settings; }
    void RelayNotification(const wxString& key, luaTable*) override { relayed.push_back(key); }
    bool ForwardCommand(luaTable* payload, luaTable* reply) override
    {
        return frameCommand && frameCommand(payload, reply);
    }

    advMessage* mainSink;
    int trace = 0;
    wxString version;
    advXmlDocument* settings = nullptr;
    std::vector<wxString> relayed;
    // The most recent frame's command handler; none: no frame.
    std::function<bool(luaTable*, luaTable*)> frameCommand;

private:
    advAppServices::Hook::Scope m_installed;
};

// Records what would be started to open a file or an address outside the
// program, for its lifetime; the launcher it replaced comes back when it
// goes. Each start answers `answer`.
class RecordingLauncher
{
public:
    RecordingLauncher()
        : m_installed([this](const std::vector<wxString>& argv) {
              launched.push_back(argv);
              return answer;
          })
    {
    }
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;

    std::vector<std::vector<wxString>> launched;
    bool answer = true;

private:
    advTools::LauncherHook::Scope m_installed;
};

// Counts failed consistency checks for its lifetime.
class AssertCounter
{
public:
    AssertCounter() : m_start(advTools::GetAssertCount()) {}
    long Count() const { return advTools::GetAssertCount() - m_start; }

private:
    long m_start;
};

// Makes a folder the program's data folder for its lifetime (its
// "edition" folder the installation's), the executable's again at the end.
class DataFolder
{
public:
    explicit DataFolder(const wxString& folder) { advTools::SetDataPath(folder); }
    ~DataFolder() { advTools::SetDataPath(wxString()); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
};

// The names in the program's temporary folder, sorted. A case that reads it
// gives the program a data folder of its own (DataFolder): the default one
// is shared with every test process running meanwhile.
std::vector<std::string> UserTempEntries();

// The whole content of a file; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// A test service's setting from the environment. When it is missing the test
// is skipped on a developer's machine and fails under CI (CI=true), so a
// missing service is never passed over silently there.
std::string RequireService(const char* variable);
#define RT_REQUIRE_SERVICE(var, out)                                                                            \
    do                                                                                                          \
    {                                                                                                           \
        out = RequireService(var);                                                                              \
        if (out.empty())                                                                                        \
        {                                                                                                       \
            if (::testing::Test::HasFailure())                                                                  \
                return;                                                                                         \
            GTEST_SKIP() << var << " is not set: start the test services (make test does)";                     \
        }                                                                                                       \
    } while (0)

// Makes the display of this process's slot (RT_DISPLAY_SLOT, counted among
// the displays RT_TEST_DISPLAYS lists) its DISPLAY, which the programs it
// starts inherit. Window test processes run side by side: on one display
// the windows of one would cover, expose and take the focus from another's.
// Without a slot or a list DISPLAY stays as it is.
void UseOwnDisplay();

// A program or library built in the running test binary's own folder, by
// its file name. Its path is found at run time: a path written into the
// build flags would differ between clones and miss the compiler cache.
std::string BuiltBeside(const std::string& name);

// Runs a shell command (an outside reader of our files, such as python3 or
// the sqlite3 shell) and answers what it printed on its standard output.
std::string RunCommand(const std::string& command);
