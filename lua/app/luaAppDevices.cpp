#include "luaAppDevices.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <dlfcn.h>
#include <sched.h>

#include <lua.hpp>
#include <wx/app.h>
#include <wx/thread.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advString.h"
#include "advTools.h"
#include "luaApp.h"
#include "luaTable.h"

// ============================================================ call carrying

namespace
{
struct Request
{
    std::function<bool()> work;
    int host = 0;
    // Written under the broker's lock (result first); also read without it
    // by a caller that waits awake.
    std::atomic<bool> done{false};
    bool result = false;
};

struct Broker
{
    std::mutex mutex;
    std::condition_variable answered;
    // Host ids that accept calls, with the number of suspensions.
    std::unordered_map<int, int> open;
    std::vector<std::shared_ptr<Request>> pending;

    bool Accepts(int host) const
    {
        auto it = open.find(host);
        return it != open.end() && it->second == 0;
    }
    // With the lock held: the host's waiting calls answer false.
    void Release(int host)
    {
        for (auto& request : pending)
            if (request->host == host && !request->done)
            {
                request->result = false;
                request->done = true;
            }
        answered.notify_all();
    }
    void Forget(const std::shared_ptr<Request>& request)
    {
        std::erase(pending, request);
    }
};

// The processor the main thread last served a call on.
std::atomic<int> s_mainCpu{-1};

// The main thread usually answers within microseconds. Waking a sleeping
// caller would cost it a call into the system (and, across processors, an
// interrupt) before it can go on: a caller running on another processor
// than the main thread waits awake for a short while first. On the main
// thread's processor it sleeps at once: waiting awake there would only
// hold the main thread off.
void AwaitAwake(const Request& request)
{
    if (sched_getcpu() == s_mainCpu.load(std::memory_order_relaxed))
        return;
    constexpr auto kAwake = std::chrono::microseconds(50);
    const auto until = std::chrono::steady_clock::now() + kAwake;
    for (unsigned turn = 1; !request.done.load(std::memory_order_acquire); ++turn)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (turn % 32 == 0 && std::chrono::steady_clock::now() > until)
            return;
    }
}

Broker& Calls()
{
    // Never destroyed: library threads may still ask while statics go.
    static Broker* broker = new Broker;
    return *broker;
}
} // namespace

void luaDeviceCalls::Open(int hostId)
{
    Broker& broker = Calls();
    std::lock_guard<std::mutex> lock(broker.mutex);
    broker.open.try_emplace(hostId, 0);
}

void luaDeviceCalls::Close(int hostId)
{
    Broker& broker = Calls();
    std::lock_guard<std::mutex> lock(broker.mutex);
    broker.open.erase(hostId);
    broker.Release(hostId);
}

luaDeviceCalls::Suspend::Suspend(int hostId) : m_hostId(hostId)
{
    Broker& broker = Calls();
    std::lock_guard<std::mutex> lock(broker.mutex);
    auto it = broker.open.find(hostId);
    if (it != broker.open.end())
        ++it->second;
    broker.Release(hostId);
}

luaDeviceCalls::Suspend::~Suspend()
{
    Broker& broker = Calls();
    std::lock_guard<std::mutex> lock(broker.mutex);
    auto it = broker.open.find(m_hostId);
    if (it != broker.open.end() && it->second > 0)
        --it->second;
}

bool luaDeviceCalls::Run(int hostId, std::function<bool()> work)
{
    Broker& broker = Calls();
    if (wxThread::IsMain())
    {
        {
            // A library that calls back from within its own entry point (on
            // the main thread) is served even while it is being stopped.
            std::lock_guard<std::mutex> lock(broker.mutex);
            if (!broker.open.count(hostId))
                return false;
        }
        return work();
    }
    auto request = std::make_shared<Request>();
    request->work = std::move(work);
    request->host = hostId;
    {
        std::lock_guard<std::mutex> lock(broker.mutex);
        if (!broker.Accepts(hostId) || !wxTheApp)
            return false;
        broker.pending.push_back(request);
    }
    wxTheApp->CallAfter([request] {
        s_mainCpu.store(sched_getcpu(), std::memory_order_relaxed);
        Broker& calls = Calls();
        {
            std::lock_guard<std::mutex> lock(calls.mutex);
            if (request->done)
                return; // released meanwhile: the caller has its answer
        }
        const bool result = request->work();
        {
            std::lock_guard<std::mutex> lock(calls.mutex);
            if (!request->done)
            {
                request->result = result;
                request->done = true;
            }
        }
        // Told after the lock is let go: a caller woken while it is held
        // would at once sleep again on it.
        calls.answered.notify_all();
    });
    AwaitAwake(*request);
    std::unique_lock<std::mutex> lock(broker.mutex);
    broker.answered.wait(lock, [&] { return request->done.load(); });
    broker.Forget(request);
    return request->result;
}

// ============================================================ the libraries

namespace
{
wxString& Folder()
{
    static wxString folder = "./device";
    return folder;
}

using StartFunction = bool (*)(void* window, int32_t id, const char* folder, const char* application,
                               const char* text, int32_t flag);
using StopFunction = bool (*)();
} // namespace

luaDeviceLibrary::~luaDeviceLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

bool luaDeviceLibrary::Load(const wxString& path)
{
    if (m_handle)
        return true;
    m_handle = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* luaDeviceLibrary::Symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

bool luaDeviceLibrary::Stop()
{
    if (!m_handle)
        return false;
    bool stopped = true;
    {
        luaDeviceCalls::Suspend suspend(m_hostId);
        const char* name = m_kind == Kind::Chrono ? "Stop" : "EndChrono";
        if (auto stop = reinterpret_cast<StopFunction>(Symbol(name)))
        {
            if (m_kind == Kind::Chrono)
                stopped = stop();
            else
                reinterpret_cast<void (*)()>(stop)();
        }
    }
    dlclose(m_handle);
    m_handle = nullptr;
    return stopped;
}

void luaDeviceLibrary::SetFolder(const wxString& folder)
{
    Folder() = folder.empty() ? wxString("./device") : folder;
}

wxString luaDeviceLibrary::GetFolder()
{
    return Folder();
}

wxString luaDeviceLibrary::GetPath(Kind kind)
{
    return Folder() + (kind == Kind::Chrono ? "/diruruVID.dll" : "/timy_usb.dll");
}

// ============================================================ entry points

namespace
{
// No exception leaves an entry point into the library that called it.
template <typename Work>
bool Guarded(Work work)
{
    try
    {
        return work();
    }
    catch (...)
    {
        return false;
    }
}

wxString TimeOfDay(int32_t ms)
{
    if (ms < 0)
        return advString::FromInt(ms);
    return wxString::Format("%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

// The records of the impulses: tables of one state kept for the process
// (main thread only), each impulse's payload and reply pushed on it and
// removed once sent; building a state per record cost more than the rest of
// the delivery.
luaTable& ImpulseRecords()
{
    static luaTable records(luaTable::kReserve);
    return records;
}

// A host's signature depends on its address only: the last one is kept
// rather than formatted again for each impulse (main thread only).
const wxString& SignatureOf(const luaApp* host)
{
    static const luaApp* last = nullptr;
    static wxString signature;
    if (host != last || signature.empty())
    {
        signature = advNotificationServer::MakeSignature(host);
        last = host;
    }
    return signature;
}

bool DeliverPassage(int id, int32_t passage, int32_t time, const std::optional<std::string>& device)
{
    const auto what = [&] {
        return wxString::Format("passage %d, heure %s, appareil %s", passage, TimeOfDay(time),
                                device ? advCharset::FromCP1252(*device) : wxString("-"));
    };
    luaApp* host = luaApp::GetFromId(id);
    if (!host)
    {
        advAppServices::ReportLine(wxString::Format("Impulsion perdue (script %d inconnu) : %s", id, what()),
                                   advMESSAGE_WARNING);
        return false;
    }
    advNotificationServer* bus = host->GetNotificationServer();
    int consumed = 0;
    if (bus)
    {
        lua_State* state = ImpulseRecords().GetState();
        const int top = lua_gettop(state);
        lua_newtable(state);
        lua_newtable(state);
        {
            luaTable payload(state, -2, false);
            luaTable reply(state, -1, false);
            payload.SetInt("passage", passage);
            payload.SetInt("time", time);
            if (device)
                payload.SetString("device", advCharset::FromCP1252(*device));
            payload.SetString("signature", SignatureOf(host));
            static const wxString key(L"<passage_add>");
            consumed = bus->SendNotify(key, &payload, &reply, true, -1, true);
        }
        lua_settop(state, top);
    }
    if (consumed > 0)
        return true;
    // Still a live host (a subscriber may have closed it).
    if ((host = luaApp::GetFromId(id)) != nullptr)
        host->Warning("Impulsion non prise en compte (aucun destinataire) : " + what());
    else
        advAppServices::ReportLine("Impulsion non prise en compte (aucun destinataire) : " + what(),
                                   advMESSAGE_WARNING);
    return false;
}
} // namespace

extern "C" __attribute__((visibility("default"))) bool AddPassageFromMFC(int32_t id, int32_t passage, int32_t time,
                                                                        const char* device)
{
    return Guarded([&] {
        std::optional<std::string> copy;
        if (device)
            copy = device;
        return luaDeviceCalls::Run(id, [=] { return DeliverPassage(id, passage, time, copy); });
    });
}

extern "C" __attribute__((visibility("default"))) bool MessageFromMFC(int32_t id, const char* text)
{
    return text && Guarded([&] {
        return luaDeviceCalls::Run(id, [id, copy = std::string(text)] {
            luaApp* host = luaApp::GetFromId(id);
            advMessage* sink = host ? host->GetMessage() : nullptr;
            if (!sink)
                return false;
            sink->AddLine(advCharset::FromCP1252(copy), advMESSAGE_PLAIN);
            return true;
        });
    });
}

extern "C" __attribute__((visibility("default"))) bool SendDataFromMFC(int32_t id, const char* data)
{
    return data && Guarded([&] {
        return luaDeviceCalls::Run(id, [id, copy = std::string(data)] {
            luaApp* host = luaApp::GetFromId(id);
            if (!host || !host->GetState())
                return false;
            luaTable arguments;
            arguments.InsertString(advCharset::FromCP1252(copy));
            return luaAppConsole::CallFunctionArgs(host->GetState(), "SendData", arguments, true);
        });
    });
}

void luaApp::OnUsbData(const char* text, void* context)
{
    // The context carries the host's id, not an address: a call after the
    // host and its library record are gone finds nothing.
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(context));
    if (id <= 0 || !text)
        return;
    Guarded([&] {
        // The line up to and including its first carriage return.
        std::string line = text;
        const size_t cr = line.find('\r');
        if (cr != std::string::npos)
            line.resize(cr + 1);
        return luaDeviceCalls::Run(id, [=] {
            luaApp* host = luaApp::GetFromId(id);
            if (!host || !host->GetState())
                return false;
            luaTable record;
            record.SetString("data", advCharset::FromCP1252(line));
            return luaAppConsole::CallFunctionArgs(host->GetState(), "OnUsb", record, false);
        });
    });
}
