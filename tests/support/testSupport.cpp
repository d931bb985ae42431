/*
 * Backs the tests with scripted prompts, environment lookups and small file and process helpers.
 * Each prompt method first records the question, then takes the oldest answer from the queue the
 * test filled, so answers must be queued in the order the questions come. With its queue empty, a
 * prompt gives a fallback or reports a cancel. The remaining functions share no state with the
 * prompts and signal trouble mostly by an empty result.
 */
#include "testSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The toolkit's style sheet parser calls strspn once per token over the rest
// of the whole sheet; with strict_string_checks the sanitizer's strspn
// measures that rest at every call, which made each window test process
// spend 1.5 CPU seconds starting and stopping. Our code calls neither strspn
// nor strcspn, and the toolkit's own code is not instrumented: only these two
// interceptors' checks are given up. Options given in ASAN_OPTIONS still
// override these.
extern "C" const char* __asan_default_options()
{
    return "intercept_strspn=0";
}
#endif

int RecordingPrompt::Message(const wxString& text, const wxString& caption, long style)
{
    entries.push_back({text, caption, style, {}});
    if (!answers.empty())
    {
        // Copied before the erase, which destroys the front element and shifts the others down.
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return DefaultAnswer(style);
}

int RecordingPrompt::Choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int)
{
    entries.push_back({message, caption, 0, choices});
    if (!answers.empty())
    {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // The index for no choice made, as wxGetSingleChoiceIndex gives on cancel.
    return -1;
}

bool RecordingPrompt::ServerLogin(const wxString& caption, advServerLogin& login)
{
    entries.push_back({wxString(), caption, 0, {}});
    // Keeps what the caller offered, before the scripted login overwrites it.
    loginsAsked.push_back(login);
    if (logins.empty())
        return false;
    login = logins.front();
    logins.erase(logins.begin());
    return true;
}

bool RecordingPrompt::FileChoice(wxWindow* parent, const wxString& message, const wxString& wildcard, wxString& path)
{
    // The wildcard goes in the entry's list of choices, as its single element.
    entries.push_back({message, wxString(), 0, wxArrayString(1, &wildcard)});
    filesAsked.push_back(path);
    fileParents.push_back(parent);
    if (files.empty())
        return false;
    path = files.front();
    files.erase(files.begin());
    return true;
}

bool RecordingPrompt::TextEntry(wxWindow*, const wxString& message, const wxString& caption, wxString& value)
{
    entries.push_back({message, caption, 0, wxArrayString()});
    textsAsked.push_back(value);
    if (texts.empty())
        return false;
    value = texts.front();
    texts.erase(texts.begin());
    return true;
}

bool RecordingPrompt::NumberEntry(wxWindow* parent, const wxString& message, const wxString& caption, long& value,
                                  long min, long max)
{
    // The number travels as text through TextEntry, so its answer comes from `texts` and the
    // offered value lands in `textsAsked`. With bounds 1 to 10, a queued "12" is consumed, yet the
    // call returns false and `value` keeps its number.
    wxString text = wxString::Format("%ld", value);
    long answer = 0;
    if (!TextEntry(parent, message, caption, text) || !text.ToLong(&answer) || answer < min || answer > max)
        return false;
    value = answer;
    return true;
}

std::string RequireService(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value && *value)
        return value;
    const char* ci = std::getenv("CI");
    // This failure does not stop the test: the caller still gets the empty string and must leave
    // by itself.
    if (ci && std::string(ci) == "true")
        ADD_FAILURE() << variable << " is not set under CI: the test service did not start";
    return {};
}

// Has to run before RunGuiTests, which reads DISPLAY to open the application.
void UseOwnDisplay()
{
    const char* slot = std::getenv("RT_DISPLAY_SLOT");
    const char* list = std::getenv("RT_TEST_DISPLAYS");
    if (!slot || !list)
        return;
    std::vector<std::string> displays;
    std::istringstream words(list);
    for (std::string display; words >> display;)
        displays.push_back(display);
    // Also keeps the modulo below from dividing by zero. With three displays, slot 5 takes index
    // 2.
    if (displays.empty())
        return;
    // Fewer displays than slots (a service started by hand): shared in turn.
    const std::string& display = displays[std::strtoul(slot, nullptr, 10) % displays.size()];
    ::setenv("DISPLAY", display.c_str(), 1);
}

// Collects standard output only; the exit status is dropped, unlike in RunProbeCommand.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0)
        out.append(block, n);
    ::pclose(pipe);
    return out;
}

std::string BuiltBeside(const std::string& name)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return name;
    // readlink writes no terminating zero, so the length comes from its result.
    std::string path(self, static_cast<size_t>(n));
    // For "/a/b/tests" the last slash is at 4, so "/a/b/" is kept before the name.
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::vector<std::string> UserTempEntries()
{
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path tmp = std::filesystem::path(advTools::GetUserDataPath().utf8_string()) / "tmp";
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(tmp, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets two listings be compared.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty, like one of no bytes.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
