// Helpers of the Lua tools' and consoles' tests: a message sink that keeps
// its lines, a console that reports to it, and a scratch folder removed at
// the end.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "advMessage.h"
#include "testMessageLines.h"
#include "luaAppConsole.h"

class RecordingSink : public MessageLines
{
public:
    wxString Text(size_t i) const { return i < lines.size() ? lines[i].first : wxString("<none>"); }
    bool Has(const wxString& part) const
    {
        for (const auto& line : lines)
            if (line.first.Contains(part))
                return true;
        return false;
    }
};

// A console whose messages go to a recording sink.
class TestConsole : public luaAppConsole
{
public:
    explicit TestConsole(RecordingSink* out) : luaAppConsole(-1, 10, false), sink(out) { NewState(); }
    advMessage* GetMessage() override { return sink; }
    RecordingSink* sink;
};

class ScratchFolder
{
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/luaToolsTestXXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    wxString File(const wxString& name) const { return path + "/" + name; }
    wxString Write(const wxString& name, const std::string& bytes) const
    {
        std::ofstream out(File(name).ToStdString(), std::ios::binary);
        out << bytes;
        return File(name);
    }
    std::string Read(const wxString& name) const
    {
        std::ifstream in(File(name).ToStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    wxString path;
};
