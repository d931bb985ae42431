// Outside device libraries: shared objects that a device script loads
// ("./device/diruruVID.dll" for timing impulses, "./device/timy_usb.dll" for
// the USB timer; the names are the scripts' own, the files are shared
// objects loaded with dlopen) and that call back through the entry points
// the program exports by name: AddPassageFromMFC, MessageFromMFC and
// SendDataFromMFC, plus the USB timer's line callback.
//
// A library may call back from threads of its own. Every call is carried to
// the main thread with its data copied, and the host is looked up by id
// when it is delivered; a thread other than the main one waits for the
// answer. A host that closes (or whose state is rebuilt, or that is
// detached) first stops accepting calls, which answers false to the waiting
// ones, and then stops its libraries.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class luaApp;

extern "C" {
// Sends "<passage_add>" (passage, time in ms since midnight, device, the
// host's signature) on the bus of the host's frame. True when a subscriber
// took the impulse; an impulse nobody took is written as a warning line.
bool AddPassageFromMFC(int32_t id, int32_t passage, int32_t time, const char* device);
// One plain line, unsplit, on the host's message sink; true when written.
bool MessageFromMFC(int32_t id, const char* text);
// Calls the host script's function SendData with the text; true when it ran
// without error.
bool SendDataFromMFC(int32_t id, const char* data);
}

class luaDeviceLibrary
{
public:
    enum class Kind
    {
        Chrono, // "Start", "Stop", "ReadBufferData"
        UsbTimer // "StartChrono", "EndChrono"
    };

    luaDeviceLibrary(Kind kind, int hostId) : m_kind(kind), m_hostId(hostId) {}
    luaDeviceLibrary(const luaDeviceLibrary&) = delete;
    luaDeviceLibrary& operator=(const luaDeviceLibrary&) = delete;
    // Unloads without calling the stop entry point.
    ~luaDeviceLibrary();

    // Loads the shared object; false (nothing kept) when it cannot be loaded.
    bool Load(const wxString& path);
    void* Symbol(const char* name) const;
    // Calls "Stop" (Chrono) or "EndChrono" (USB timer) when the library has
    // it, then unloads it. The host's calls are refused meanwhile, so a
    // library thread waiting on the main thread is released before the
    // library joins it. False when "Stop" answered false.
    bool Stop();
    bool IsLoaded() const { return m_handle != nullptr; }

    Kind GetKind() const { return m_kind; }
    int GetHostId() const { return m_hostId; }

    // The folder of the device libraries ("./device" unless set: tests and
    // installations that keep them elsewhere).
    static void SetFolder(const wxString& folder);
    static wxString GetFolder();
    static wxString GetPath(Kind kind);

private:
    Kind m_kind;
    int m_hostId;
    void* m_handle = nullptr;
};

// Carries the device libraries' calls to the main thread.
namespace luaDeviceCalls
{
// A host id accepts calls from its Open until its Close.
void Open(int hostId);
void Close(int hostId);
// Runs the work on the main thread for that host and returns its answer:
// at once on the main thread; from another thread queued to the main
// thread while the caller waits. False, without running it, when the host
// does not accept calls or stops accepting them before the work ran.
bool Run(int hostId, std::function<bool()> work);
// While a guard lives, the host's calls from other threads answer false
// (a library being stopped joins its threads).
class Suspend
{
public:
    explicit Suspend(int hostId);
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

private:
    int m_hostId;
};
} // namespace luaDeviceCalls
