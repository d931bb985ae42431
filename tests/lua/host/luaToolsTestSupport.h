// Helpers of the Lua tools' and consoles' tests: a message sink that keeps
// its lines, a console that reports to it, and a guard that ends a test
// which hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>
#include <wx/filename.h>

#include "advMessage.h"
#include "testMessageLines.h"
#include "testTempFolder.h"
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

// A Lua function for registration tests: twice its argument.
inline int Twice(lua_State* state)
{
    lua_pushinteger(state, 2 * luaL_optinteger(state, 1, 0));
    return 1;
}

// A console whose messages go to a recording sink.
class TestConsole : public luaAppConsole
{
public:
    explicit TestConsole(RecordingSink* out) : luaAppConsole(-1, 10, false), sink(out) { NewState(); }
    advMessage* GetMessage() override { return sink; }
    RecordingSink* sink;
};

// Ends the test program when the scope lasts longer than `seconds`: an
// attack that is not stopped would otherwise hang the suite. Nothing waits
// when the scope ends in time.
class HangGuard
{
public:
    explicit HangGuard(int seconds)
        : m_thread([this, seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_wakeup.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
              {
                  std::fprintf(stderr, "HangGuard: still running after %d s\n", seconds);
                  std::abort();
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wakeup.notify_one();
        m_thread.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wakeup;
    bool m_done = false;
    std::thread m_thread;
};
