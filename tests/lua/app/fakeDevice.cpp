// A device library for the tests, built as a shared object and loaded by
// the program under the names of the outside device libraries. It answers
// through the program's exported entry points, from a thread of its own
// (or from the calling thread for the "sync" commands), and keeps what it
// saw for the tests, which read it with dlsym.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
bool AddPassageFromMFC(int32_t id, int32_t passage, int32_t time, const char* device);
bool MessageFromMFC(int32_t id, const char* text);
bool SendDataFromMFC(int32_t id, const char* data);
}

namespace
{
std::mutex g_mutex;
std::condition_variable g_wake;
std::deque<std::string> g_commands;
std::thread g_worker;
bool g_running = false;
int32_t g_id = 0;
std::string g_start; // the arguments of the last Start

std::atomic<int> g_calls{0};  // entry-point calls made and answered
std::atomic<int> g_true{0};   // of which answered true
std::atomic<int> g_last{-1};  // last answer (0/1)

std::thread g_usb;

void Answer(bool result)
{
    g_last = result ? 1 : 0;
    if (result)
        ++g_true;
    ++g_calls;
}

// "pulse P T [D]", "message TEXT", "data TEXT", "burst N"
bool Execute(const std::string& command)
{
    int passage = 0, time = 0, count = 0;
    char device[64] = {0};
    if (command.rfind("pulse ", 0) == 0)
    {
        const int read = std::sscanf(command.c_str() + 6, "%d %d %63s", &passage, &time, device);
        return AddPassageFromMFC(g_id, passage, time, read >= 3 ? device : nullptr);
    }
    if (command.rfind("message ", 0) == 0)
        return MessageFromMFC(g_id, command.c_str() + 8);
    if (command.rfind("data ", 0) == 0)
        return SendDataFromMFC(g_id, command.c_str() + 5);
    if (std::sscanf(command.c_str(), "burst %d", &count) == 1)
    {
        bool all = true;
        for (int i = 0; i < count; ++i)
            all = AddPassageFromMFC(g_id, i, i, "burst") && all;
        return all;
    }
    return false;
}

void Work()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;)
    {
        g_wake.wait(lock, [] { return !g_running || !g_commands.empty(); });
        if (!g_running)
            return;
        const std::string command = g_commands.front();
        g_commands.pop_front();
        lock.unlock();
        Answer(Execute(command));
        lock.lock();
    }
}
} // namespace

extern "C" {
bool Start(void* window, int32_t id, const char* folder, const char* application, const char* text, int32_t flag)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_id = id;
    g_start = std::string(window ? "window" : "none") + "|" + folder + "|" + application + "|" + text + "|" +
              std::to_string(flag);
    if (!g_running)
    {
        g_running = true;
        g_worker = std::thread(Work);
    }
    return true;
}

bool Stop()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_running = false;
        g_commands.clear();
    }
    g_wake.notify_all();
    if (g_worker.joinable())
        g_worker.join();
    return true;
}

// "sync ..." runs on the calling thread; anything else on the library's.
bool ReadBufferData(const char* text)
{
    const std::string command = text ? text : "";
    if (command.rfind("sync ", 0) == 0)
    {
        const bool result = Execute(command.substr(5));
        Answer(result);
        return result;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_running)
            return false;
        g_commands.push_back(command);
    }
    g_wake.notify_all();
    return true;
}

void StartChrono(void* window, void (*callback)(const char*, void*), void* context)
{
    (void)window;
    // Sends one line from its own thread, as the USB timer reads it.
    g_usb = std::thread([callback, context] {
        callback("A1\rB2", context);
        ++g_calls;
    });
}

void EndChrono()
{
    if (g_usb.joinable())
        g_usb.join();
}

// ---- what the tests read ----
int FakeDeviceCalls() { return g_calls; }
int FakeDeviceTrue() { return g_true; }
int FakeDeviceLast() { return g_last; }
const char* FakeDeviceStart()
{
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_mutex);
    copy = g_start;
    return copy.c_str();
}
void FakeDeviceReset()
{
    g_calls = 0;
    g_true = 0;
    g_last = -1;
}
}
