// The Lua host of every script that works with windows or devices: the
// scripts behind template windows, the timing-device scripts, the device
// dialogs, the draw processes and the scripts started from the menus. Its
// state holds, besides the console's libraries, the window, device, socket
// and docking libraries (each plugged in through luaLibraries by the layer
// that owns it) and the tables eventType and graphicsMode. It remembers the
// window that made it, which gives its scripts a parent and its messages a
// sink, and it keeps the bindings of window events to script functions.
//
// Everything here runs on the main thread, except the entry points through
// which outside device libraries call back (luaAppDevices.cpp): those carry
// their calls to the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/event.h>
#include <wx/mousestate.h>
#include <wx/weakref.h>

#include "luaAppConsole.h"
#include "luaTablePool.h"

class advNotificationServer;
class luaDeviceLibrary;
class wxWindow;

// The categories of bindable events: each has its own dispatch handler,
// because the window library calls a handler with the event's own class.
enum class luaEventCategory
{
    None,
    Command,
    Key,
    Focus,
    ContextMenu,
    Size,
    Mouse,
    Close,
    Destroy,
    Timer,
    Socket,
    Serial,
    Http,
    PropertyGrid,
    Grid
};

// The user data of every connection a script makes: the host that made it
// (by id, -1 without host) and the registry reference of the extra value
// given to Bind (-1 without one). The window library owns it with the
// connection.
class luaAppUserData : public wxObject
{
public:
    luaAppUserData(int id, int extra, luaEventCategory kind) : instanceId(id), extraReference(extra), category(kind) {}
    int instanceId;
    int extraReference;
    // The dispatch handler the connection goes through.
    luaEventCategory category;
};

class luaApp : public luaAppConsole
{
    wxDECLARE_DYNAMIC_CLASS(luaApp);

public:
    // No owner, no stack reservation, hook count 10.
    luaApp();
    // A template host (the content of a template window) gets the template
    // state with the window libraries (see luaHostKind).
    luaApp(wxObject* owner, int stackReserve, int hookCount, luaHostKind kind = luaHostKind::Script);
    // Closes the state (its closing function still finds its windows and
    // devices), then stops the device libraries it started and removes the
    // connections its scripts made.
    ~luaApp() override;

    // Closes the current state and builds one with the full library set.
    // The bindings of the old state are disconnected and cleared, and its
    // device libraries stopped: their references would name other
    // functions in the new state.
    bool NewState() override;
    // Closes the state, then refuses the device libraries' calls, stops the
    // libraries and clears the bindings. False when there was no state.
    bool Close() override;

    wxObject* GetOwner() const;
    // The owner, else the application's last frame; null when neither exists.
    wxObject* GetParentWindow() const;
    // The main message pane of the parent window's docking frame (else of
    // the application's last frame), null when none.
    advMessage* GetMessage() override;
    advMessage* GetMessageFocus(bool focus);
    // The bus of the parent window's docking frame, null when none.
    advNotificationServer* GetNotificationServer() const;

    // The host of a state (or of a thread of it) when it is an application
    // host; every C function of the window and device libraries finds its
    // host this way.
    static luaApp* GetFromState(lua_State* state);
    static luaApp* GetFromId(int id);

    // Takes the host out of the registry: neither its state nor its id leads
    // to it any more, so events and device calls reach none of its scripts.
    void Detach();
    // Closes the state once the script call under way has returned (from the
    // main loop); the host stays, without state. Nothing for a detached host.
    void StopLater();

    // ---- window events -------------------------------------------------------
    // Writes the function of the key "<id>/<event type>" (id -1: any
    // identifier); true when the key is new, false when its function was
    // replaced.
    bool BindEvent(int id, int eventType, int function);
    // The function of that key, -1 when none.
    int FindEventBinding(int id, int eventType) const;
    int GetEventBindingCount() const { return static_cast<int>(m_events.size()); }
    // Calls the function bound to the event's identifier and type (else to
    // -1 and the type) with an event handle and the extra value. False
    // (assertion) when nothing callable is bound; true once called, even
    // after a Lua error (reported to the host's sink).
    bool OnEvent(wxEvent& event, int extraReference);
    // Connects the handler for (id, type) to the dispatch handler of the
    // type's category and writes the binding row. The references belong to
    // this host's state (function -1: none, extra -1: none). False
    // (assertion) for a type of no category.
    bool BindWindowEvent(wxEvtHandler* handler, int id, wxEventType type, int function, int extraReference);
    // Disconnects from the handler every connection made through the
    // dispatch handlers, whatever its identifier, type and host. The rows of
    // the binding tables stay.
    static void UnbindAllEvents(wxEvtHandler* handler);
    // Disconnects from the handler the connections of this host for exactly
    // that identifier and type (the binding row stays); true when one was
    // removed.
    bool UnbindWindowEvent(wxEvtHandler* handler, int id, wxEventType type);
    // The Lua form of a binding: (window handle, event type, function
    // [, identifier [, extra value]]) -> true, or false when nothing was
    // bound. The window library registers it as its Bind.
    static int LuaBind(lua_State* state);

    // The category of an event type, None when it cannot be bound.
    static luaEventCategory GetEventCategory(wxEventType type);
    // Program event types named in eventType (serial, device, grid and page
    // editor events), made by the layer that owns them at start-up; an
    // empty name registers a bindable type without a name.
    static void AddEventType(const char* name, wxEventType type, luaEventCategory category);

    // The record GetMouseState fills (app library).
    wxMouseState& GetMouseState() { return m_mouseState; }

    // ---- device libraries ------------------------------------------------------
    // The libraries the scripts of this host started; they are stopped when
    // the host closes or its state is rebuilt.
    void AddDeviceLibrary(luaDeviceLibrary* library);
    // Stops and unloads the library (its entry point "Stop" or
    // "EndChrono"); false when the host does not hold it.
    bool StopDeviceLibrary(luaDeviceLibrary* library);
    void StopDeviceLibraries();

    // The line callback of the USB timer library: the line up to its first
    // carriage return goes to the script function OnUsb as {data = line}.
    // The context is what the host handed to "StartChrono": its id.
    // Any thread; the call is carried to the main thread.
    static void OnUsbData(const char* text, void* context);

    // The records of the messages the host's scripts send ("app.SendNotify").
    luaTablePool& GetRecordPool() { return m_records; }

private:
    struct Connection
    {
        wxWeakRef<wxEvtHandler> handler;
        int id;
        wxEventType type;
        luaAppUserData* data;
    };

    // The application host's libraries in their order.
    void RegisterAppLibraries();
    // A template host's: the console's, the window and event libraries,
    // then what a template state lacks taken out.
    void RegisterTemplateLibraries();
    // The functions of the application host added to the table app.
    static void AddAppFunctions(lua_State* state);
    // Disconnects what the scripts of the current state connected and
    // clears both binding tables.
    void ClearBindings();

    wxObject* m_owner = nullptr;
    // Set when the owner is a window or another event handler: a destroyed
    // owner is then no longer given out.
    wxWeakRef<wxEvtHandler> m_ownerHandler;
    bool m_ownerIsHandler = false;
    // The function of each "<id>/<event type>" key, the pair packed in one
    // integer: the look-up runs for every dispatched event.
    std::unordered_map<uint64_t, int> m_events;
    std::vector<Connection> m_connections;
    std::vector<std::unique_ptr<luaDeviceLibrary>> m_libraries;
    luaTablePool m_records;
    wxMouseState m_mouseState;
    // Counts the states built: a request made by one state never closes a
    // later one (which may sit at the same address).
    unsigned m_stateGeneration = 0;
};
