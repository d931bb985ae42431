// Bindings of window events to script functions: the event kinds scripts
// name, the binding table of a host, the dispatch handlers the window
// library calls and the call of the bound function.
#include <vector>

#include <lua.hpp>
#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>
#include <wx/socket.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "advHandleTokens.h"
#include "advTcpThread.h"
#include "advTools.h"
#include "luaApp.h"
#include "luaAppHandles.h"
#include "luaTools.h"
#include "sqlCURL.h"

namespace
{
// One row per event type. Bindings look rows up by type alone, so a type has one category for all
// hosts and all states.
struct EventKind
{
    // Empty for a type that can be bound but has no entry in the script table eventType.
    wxString name;
    wxEventType type;
    luaEventCategory category;
};

std::vector<EventKind>& Kinds()
{
    // Built at the first call. wxWidgets hands out event type numbers while statics are
    // initialised, and a global table could read them before they are set.
    static std::vector<EventKind> kinds = [] {
        using C = luaEventCategory;
        return std::vector<EventKind>{
            {"CLOSE_WINDOW", wxEVT_CLOSE_WINDOW, C::Close},
            {"DESTROY", wxEVT_DESTROY, C::Destroy},
            {"BUTTON", wxEVT_BUTTON, C::Command},
            {"MENU", wxEVT_MENU, C::Command},
            {"COMBOBOX", wxEVT_COMBOBOX, C::Command},
            {"TEXT", wxEVT_TEXT, C::Command},
            {"KEY_DOWN", wxEVT_KEY_DOWN, C::Key},
            {"KEY_UP", wxEVT_KEY_UP, C::Key},
            {"CHAR", wxEVT_CHAR, C::Key},
            {"CHAR_HOOK", wxEVT_CHAR_HOOK, C::Key},
            {"CHECKBOX", wxEVT_CHECKBOX, C::Command},
            {"SIZE", wxEVT_SIZE, C::Size},
            {"CONTEXT_MENU", wxEVT_CONTEXT_MENU, C::ContextMenu},
            {"TIMER", wxEVT_TIMER, C::Timer},
            {"KILL_FOCUS", wxEVT_KILL_FOCUS, C::Focus},
            {"SET_FOCUS", wxEVT_SET_FOCUS, C::Focus},
            {"LEFT_DOWN", wxEVT_LEFT_DOWN, C::Mouse},
            {"LEFT_UP", wxEVT_LEFT_UP, C::Mouse},
            {"MOTION", wxEVT_MOTION, C::Mouse},
            {"CURL", sqlEVT_CURL, C::Http},
            {"SOCKET", wxEVT_SOCKET, C::Socket},
            {"TCP_REPLY", advEVT_TCP_REPLY, C::Http},
            {"GRID_SELECT_CELL", wxEVT_GRID_SELECT_CELL, C::Grid},
            {"GRID_CELL_CHANGED", wxEVT_GRID_CELL_CHANGED, C::Grid},
            {"GRID_CELL_CHANGING", wxEVT_GRID_CELL_CHANGING, C::Grid},
            {"GRID_EDITOR_HIDDEN", wxEVT_GRID_EDITOR_HIDDEN, C::Grid},
            {"GRID_EDITOR_SHOWN", wxEVT_GRID_EDITOR_SHOWN, C::Grid},
            {"GRID_CELL_LEFT_CLICK", wxEVT_GRID_CELL_LEFT_CLICK, C::Grid},
            {"GRID_CELL_LEFT_DCLICK", wxEVT_GRID_CELL_LEFT_DCLICK, C::Grid},
            {"GRID_CELL_RIGHT_CLICK", wxEVT_GRID_CELL_RIGHT_CLICK, C::Grid},
            {"GRID_CELL_RIGHT_DCLICK", wxEVT_GRID_CELL_RIGHT_DCLICK, C::Grid},
            {"GRID_COL_SORT", wxEVT_GRID_COL_SORT, C::Grid},
            {"GRID_COL_MOVE", wxEVT_GRID_COL_MOVE, C::Grid},
            {"PG_CHANGED", wxEVT_PG_CHANGED, C::PropertyGrid},
        };
    }();
    return kinds;
}

// The dispatch handlers: one per category, each with its event's own class.
class Dispatcher : public wxEvtHandler
{
public:
    void OnCommand(wxCommandEvent& event) { Dispatch(event); }
    void OnKey(wxKeyEvent& event) { Dispatch(event); }
    void OnFocus(wxFocusEvent& event) { Dispatch(event); }
    void OnContextMenu(wxContextMenuEvent& event) { Dispatch(event); }
    void OnSize(wxSizeEvent& event) { Dispatch(event); }
    void OnMouse(wxMouseEvent& event)
    {
        // Nested calls are counted: when a script's mouse handler causes another mouse event
        // before it returns, the depth reaches 2 and comes back to 0 as both end.
        ++m_mouseDepth;
        Dispatch(event);
        --m_mouseDepth;
    }
    void OnClose(wxCloseEvent& event) { Dispatch(event); }
    void OnDestroy(wxWindowDestroyEvent& event) { Dispatch(event); }
    void OnTimer(wxTimerEvent& event) { Dispatch(event); }
    void OnSocket(wxSocketEvent& event) { Dispatch(event); }
    // The category covers events of different classes, so the handler takes the base class and
    // finds the real one by cast. Thread events go to scripts as command events, others as they
    // are.
    void OnSerial(wxEvent& event)
    {
        advTools::Assert(luaApp::GetEventCategory(event.GetEventType()) == luaEventCategory::Serial);
        if (auto* thread = dynamic_cast<wxThreadEvent*>(&event))
            DispatchAsCommand(*thread);
        else
            Dispatch(event);
    }
    // An HTTP reply (CURL) and a TCP reply: their integer and text.
    void OnHttp(wxThreadEvent& event) { DispatchAsCommand(event); }
    void OnPropertyGrid(wxPropertyGridEvent& event) { Dispatch(event); }
    void OnGrid(wxGridEvent& event) { Dispatch(event); }

    int GetMouseDepth() const { return m_mouseDepth; }

private:
    // Scripts read the events that worker threads send (a TCP reply, a
    // serial port's events) as a command event's integer, text and extra
    // value.
    static void DispatchAsCommand(wxThreadEvent& event)
    {
        // The copy keeps type and identifier because OnEvent builds its look-up key from them. It
        // lives on the stack, so it is gone once Dispatch returns.
        wxCommandEvent command(event.GetEventType(), event.GetId());
        command.SetInt(event.GetInt());
        command.SetString(event.GetString());
        command.SetExtraLong(event.GetExtraLong());
        // Dispatch finds the host and the extra value through this pointer; without it the copy
        // would reach no script.
        command.m_callbackUserData = event.m_callbackUserData;
        Dispatch(command);
        command.m_callbackUserData = nullptr; // the binding's, not the copy's
    }
    static void Dispatch(wxEvent& event)
    {
        // The cast gives null both for a connection without user data and for one whose data is of
        // another class; neither leads to a script.
        auto* data = dynamic_cast<luaAppUserData*>(event.m_callbackUserData);
        if (!data)
            return;
        // The connection carries the host's id rather than its address, so an event that arrives
        // after the host has left the registry finds null instead of a dangling pointer.
        if (luaApp* host = luaApp::GetFromId(data->instanceId))
            host->OnEvent(event, data->extraReference);
    }

    int m_mouseDepth = 0;
};

Dispatcher& TheDispatcher()
{
    // All connections share this one sink. Disconnect compares the sink as well, so connecting and
    // disconnecting must both pass this object.
    static Dispatcher dispatcher;
    return dispatcher;
}

// Connect and Disconnect must get the same function for a connection, since wxWidgets matches on
// it. The macros cast each method to one generic pointer type, so nothing checks at the call that
// the event has the class the method expects: the category must be right for the type.
wxObjectEventFunction HandlerOf(luaEventCategory category)
{
    using C = luaEventCategory;
    switch (category)
    {
    case C::Command:
        return wxCommandEventHandler(Dispatcher::OnCommand);
    case C::Key:
        return wxKeyEventHandler(Dispatcher::OnKey);
    case C::Focus:
        return wxFocusEventHandler(Dispatcher::OnFocus);
    case C::ContextMenu:
        return wxContextMenuEventHandler(Dispatcher::OnContextMenu);
    case C::Size:
        return wxSizeEventHandler(Dispatcher::OnSize);
    case C::Mouse:
        return wxMouseEventHandler(Dispatcher::OnMouse);
    case C::Close:
        return wxCloseEventHandler(Dispatcher::OnClose);
    case C::Destroy:
        return wxWindowDestroyEventHandler(Dispatcher::OnDestroy);
    case C::Timer:
        return wxTimerEventHandler(Dispatcher::OnTimer);
    case C::Socket:
        return wxSocketEventHandler(Dispatcher::OnSocket);
    case C::Serial:
        return wxEventHandler(Dispatcher::OnSerial);
    case C::Http:
        return wxThreadEventHandler(Dispatcher::OnHttp);
    case C::PropertyGrid:
        return wxPropertyGridEventHandler(Dispatcher::OnPropertyGrid);
    case C::Grid:
        return wxGridEventHandler(Dispatcher::OnGrid);
    case C::None:
        break;
    }
    return nullptr;
}

uint64_t EventKey(int id, int type)
{
    // The identifier fills the high 32 bits and the type the low 32. Going through uint32_t stops
    // a negative value from spreading its sign: id -1 with type 10 gives 0xFFFFFFFF0000000A, and
    // id 5 with type 10 gives 0x000000050000000A.
    return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(type);
}
} // namespace

// ============================================================== event kinds

luaEventCategory luaApp::GetEventCategory(wxEventType type)
{
    if (type == wxEVT_NULL)
        return luaEventCategory::None;
    for (const EventKind& kind : Kinds())
        if (kind.type == type)
            return kind.category;
    return luaEventCategory::None;
}

void luaApp::AddEventType(const char* name, wxEventType type, luaEventCategory category)
{
    if (!advTools::Assert(type != wxEVT_NULL && category != luaEventCategory::None))
        return;
    // A known type is changed in place, which keeps one row per type. Register a type before
    // anything is bound to it: the dispatch handler used to connect, and later to disconnect, is
    // derived from its category.
    for (EventKind& kind : Kinds())
        if (kind.type == type)
        {
            kind.name = name ? name : "";
            kind.category = category;
            return;
        }
    Kinds().push_back({name ? name : "", type, category});
}

// Copies the names into the state as they stand now; a type added later is missing from eventType
// in states already built. The stack ends as it began, because lua_setglobal takes the table off.
void luaAppHandles::SetEventTypeTable(lua_State* state)
{
    if (!state || !lua_checkstack(state, 3))
        return;
    lua_newtable(state);
    for (const EventKind& kind : Kinds())
        if (!kind.name.empty())
        {
            lua_pushinteger(state, kind.type);
            lua_setfield(state, -2, kind.name.utf8_str());
        }
    lua_setglobal(state, "eventType");
}

// ================================================================ bindings

bool luaApp::BindEvent(int id, int eventType, int function)
{
    // The key holds no window: two windows of this host with the same identifier and event type
    // share one function, the last one bound. try_emplace leaves an existing entry alone, hence
    // the explicit overwrite.
    auto [it, added] = m_events.try_emplace(EventKey(id, eventType), function);
    if (!added)
        it->second = function;
    return added;
}

int luaApp::FindEventBinding(int id, int eventType) const
{
    auto it = m_events.find(EventKey(id, eventType));
    // A row stored with function -1 reads the same as a missing row, so OnEvent goes on to the -1
    // identifier in both cases.
    return it == m_events.end() ? -1 : it->second;
}

bool luaApp::OnEvent(wxEvent& event, int extraReference)
{
    // The exact identifier wins over the general binding. For an event from id 7, the key (7,
    // type) is tried first and (-1, type) only when that gives no function.
    int function = FindEventBinding(event.GetId(), event.GetEventType());
    if (function == -1)
        function = FindEventBinding(-1, event.GetEventType());
    // Taken before anything is pushed, so that restoring it at the end also drops the result of
    // the call.
    const int base = m_state ? lua_gettop(m_state) : 0;
    if (!PushBoundFunction(function))
        return false;
    // The function always gets two arguments, the event handle and the extra value, with nil
    // standing in when there is none; the count 2 in the call below relies on it.
    luaAppHandles::PushEvent(m_state, &event);
    if (extraReference != -1)
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, extraReference);
    else
        lua_pushnil(m_state);
    // Remembered because the script may replace or close m_state during the call, and the stack
    // may be restored only on the state it was measured on.
    lua_State* state = m_state;
    // A Lua error is reported to the host's sink; later events still call.
    if (!luaTools::Call(state, 2, 1, GetMessage()))
        ++m_errorCount;
    // The event lives only during the call: a handle the script kept finds
    // nothing afterwards.
    advHandleTokens::Retire(&event);
    // The host's own handler may have rebuilt or closed its state.
    if (m_state == state)
        lua_settop(m_state, base);
    return true;
}

bool luaApp::BindWindowEvent(wxEvtHandler* handler, int id, wxEventType type, int function, int extraReference)
{
    const luaEventCategory category = GetEventCategory(type);
    if (!advTools::Assert(handler != nullptr && category != luaEventCategory::None))
        return false;
    // With id -1 this row is also the fallback OnEvent uses for identifiers that have no row of
    // their own.
    BindEvent(id, type, function);
    // The window library deletes this object with the connection. The pointer kept in
    // m_connections owns nothing and serves to tell this connection from others when
    // disconnecting.
    auto* data = new luaAppUserData(GetId(), extraReference, category);
    // wxID_ANY as last identifier means the single identifier id, not a range; Disconnect has to
    // repeat the same pair. Binding the same handler, id and type again adds a second connection,
    // while the row still holds one function.
    handler->Connect(id, wxID_ANY, type, HandlerOf(category), data, &TheDispatcher());
    m_connections.push_back({wxWeakRef<wxEvtHandler>(handler), id, type, data});
    return true;
}

void luaApp::UnbindAllEvents(wxEvtHandler* handler)
{
    if (!handler)
        return;
    struct Found
    {
        int id, lastId;
        wxEventType type;
        luaAppUserData* data;
    };
    // Collected first and disconnected afterwards, because Disconnect alters the very table being
    // walked. The cast keeps only script connections, so those made by the program's own code
    // stay.
    std::vector<Found> found;
    size_t cookie = 0;
    for (wxDynamicEventTableEntry* entry = handler->GetFirstDynamicEntry(cookie); entry;
         entry = handler->GetNextDynamicEntry(cookie))
        if (auto* data = dynamic_cast<luaAppUserData*>(entry->m_callbackUserData))
            found.push_back({entry->m_id, entry->m_lastId, entry->m_eventType, data});
    // The category comes from the user data, so no host is needed. It is read before Disconnect
    // runs, which deletes that data.
    for (const Found& f : found)
        handler->Disconnect(f.id, f.lastId, f.type, HandlerOf(f.data->category), f.data, &TheDispatcher());
}

bool luaApp::UnbindWindowEvent(wxEvtHandler* handler, int id, wxEventType type)
{
    bool removed = false;
    for (auto it = m_connections.begin(); it != m_connections.end();)
    {
        // A destroyed handler leaves a null weak reference; without the test on handler, a null
        // argument would match those entries.
        if (it->handler.get() == handler && handler && it->id == id && it->type == type)
        {
            // Passing the data limits the removal to this host's own connection; another host may
            // have bound the same identifier and type on this handler.
            removed |= handler->Disconnect(id, wxID_ANY, type, HandlerOf(GetEventCategory(type)), it->data,
                                           &TheDispatcher());
            it = m_connections.erase(it);
        }
        else
            ++it;
    }
    return removed;
}

void luaApp::ClearBindings()
{
    // A handler already destroyed took its connections and their user data with it, so its entry
    // is simply dropped.
    for (Connection& connection : m_connections)
        if (wxEvtHandler* handler = connection.handler.get())
            handler->Disconnect(connection.id, wxID_ANY, connection.type,
                                HandlerOf(luaApp::GetEventCategory(connection.type)), connection.data,
                                &TheDispatcher());
    m_connections.clear();
    m_events.clear();
}

int luaApp::LuaBind(lua_State* state)
{
    luaApp* host = GetFromState(state);
    wxObject* object = luaTools::CheckWnd(state, 1);
    auto* handler = object ? luaAppHandles::Cast<wxEvtHandler>(object) : nullptr;
    // A second argument that is not an integer, such as 2.0 or a string, is refused without an
    // assertion.
    if (!advTools::Assert(host != nullptr && handler != nullptr) || !lua_isinteger(state, 2))
    {
        lua_pushboolean(state, false);
        return 1;
    }
    const auto type = static_cast<wxEventType>(lua_tointeger(state, 2));
    // Checked before the function and the extra value are turned into references, so a refused
    // type leaves nothing behind in the registry.
    if (!advTools::Assert(GetEventCategory(type) != luaEventCategory::None))
    {
        lua_pushboolean(state, false);
        return 1;
    }
    // Without a fourth argument, a window or a timer is bound under its own identifier and any
    // other handler under -1, for all identifiers.
    int id = wxID_ANY;
    if (auto* window = luaAppHandles::Cast<wxWindow>(object))
        id = window->GetId();
    else if (auto* timer = luaAppHandles::Cast<wxTimer>(object))
        id = timer->GetId();
    if (lua_gettop(state) >= 4)
        id = luaTools::GetArgId(state, 4, id);
    const int function = luaTools::GetArgFunctionRef(state, 3, -1);
    int extra = -1;
    if (lua_gettop(state) >= 5 && lua_checkstack(state, 1))
    {
        lua_pushvalue(state, 5);
        // luaL_ref pops the copy and returns LUA_REFNIL, which is -1, for nil: an extra value of
        // nil is the same as none.
        extra = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_pushboolean(state, host->BindWindowEvent(handler, id, type, function, extra));
    return 1;
}
