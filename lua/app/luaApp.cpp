/*
 * Runs a Lua state inside a wxWidgets program and gives its scripts the "app" functions. Building
 * a host opens the state and fills it with one of two library sets, chosen by the host's kind;
 * closing runs the script's own ending first, then shuts device calls and stops the device
 * libraries the host owns. The C functions Lua calls carry no object: they find their host again
 * from the lua_State. Work that comes back later or from a device library carries the host's id
 * instead of a pointer, since the host may be gone by then. Windows, message sinks and
 * notification servers are looked up from the owner, with the last application frame standing in
 * when there is no owner.
 */
#include "luaApp.h"

#include <algorithm>
#include <cstdint>

#include <lua.hpp>
#include <wx/aui/framemanager.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "advApp.h"
#include "advAppFrame.h"
#include "advCharset.h"
#include "advHandleTokens.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "luaAppDevices.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaCurlLibrary.h"
#include "luaLibDisplay.h"
#include "luaLibraries.h"
#include "luaSocketOperations.h"
#include "luaTable.h"
#include "luaTablePool.h"
#include "luaText.h"
#include "luaTools.h"

// The run-time class entry creates objects without arguments, which is why the default constructor
// below must stay.
wxIMPLEMENT_DYNAMIC_CLASS(luaApp, luaAppConsole);

// ==================================================================== lifetime

luaApp::luaApp() : luaApp(nullptr, -1, 10) {}

// The owner is not taken over: it is held as a plain pointer, and nothing here deletes it.
luaApp::luaApp(wxObject* owner, int stackReserve, int hookCount, luaHostKind kind)
    : luaAppConsole(stackReserve, hookCount, false, kind), m_owner(owner)
{
    // An owner that is an event handler is also held through a reference that empties when it is
    // destroyed. The flag remembers that there was such a reference, so that GetOwner can tell a
    // destroyed handler from an owner that never was one.
    if (auto* handler = owner ? luaAppHandles::Cast<wxEvtHandler>(owner) : nullptr)
    {
        m_ownerHandler = handler;
        m_ownerIsHandler = true;
    }
    // If the state cannot be opened, the host still exists, but without its libraries.
    NewState();
}

luaApp::~luaApp()
{
    // Closing belongs here and not in the base destructor: by then the members of this class,
    // which Close works on, would be gone.
    Close();
}

// Opens a state, then fills it according to the kind of host. False means that no state could be
// opened, in which case no library is registered and the device calls stay unopened.
bool luaApp::NewState()
{
    // The count goes up before the opening is tried, so a stop asked for on an earlier state no
    // longer matches, even if the opening fails. See StopLater.
    ++m_stateGeneration;
    if (!OpenState())
        return false;
    if (GetKind() == luaHostKind::Template)
        RegisterTemplateLibraries();
    else
        RegisterAppLibraries();
    // Device calls are let in for this id once the libraries they may need are registered; Close
    // and Detach end this.
    luaDeviceCalls::Open(GetId());
    return true;
}

bool luaApp::Close()
{
    // The script's closing function runs first: it still finds its windows
    // and devices, and may stop its libraries itself.
    const bool closed = luaAppConsole::Close();
    // Device calls are shut before the libraries that make them are stopped, and the bindings are
    // dropped last. The result is the console's alone: a device library that fails to stop does
    // not change it.
    luaDeviceCalls::Close(GetId());
    StopDeviceLibraries();
    ClearBindings();
    return closed;
}

void luaApp::StopLater()
{
    // The state runs the call that asks: it is closed once that call has
    // returned, unless it was closed or rebuilt meanwhile.
    if (!m_state || !wxTheApp)
        return;
    // The id and the count are copied into the pending call because the host itself may be deleted
    // before it runs. With a count of 3 at the time of asking, a state rebuilt meanwhile has 4, so
    // the late call leaves the new state alone.
    const int id = GetId();
    const unsigned generation = m_stateGeneration;
    wxTheApp->CallAfter([id, generation] {
        luaApp* host = GetFromId(id);
        if (host && host->m_stateGeneration == generation)
            host->Close();
    });
}

// Takes the host out of the register and ends its device calls, but closes neither the Lua state
// nor the device libraries; that is left to Close.
void luaApp::Detach()
{
    Unregister(this);
    luaDeviceCalls::Close(GetId());
}

// The small set for template hosts: no database, network or device library is opened here by name.
void luaApp::RegisterTemplateLibraries()
{
    RegisterLibraries();
    AddAppFunctions(m_state);
    luaLibraries::Open(m_state, luaLibrary::Window);
    luaLibraries::Open(m_state, luaLibrary::Event);
    luaAppHandles::SetEventTypeTable(m_state);
    luaAppHandles::SetGraphicsModeTable(m_state);
    luaLibraries::Open(m_state, luaLibrary::WindowParts);
    luaLibraries::Open(m_state, luaLibrary::Application);
    // Must stay last, so that it works on the finished state; a library opened after it would
    // escape the restriction.
    RestrictTemplateState(m_state);
}

namespace
{
// Each library is installed only if its place is still empty, so a second host changes nothing and
// an earlier installation is kept.
void InstallNetworkLibraries()
{
    // The socket, HTTP and display libraries are this host's alone: it
    // installs them itself, the sockets with the host's ways of finding a
    // script's window (the HTTP library's replies use them too).
    if (!luaLibraries::Get(luaLibrary::Sockets))
        luaSocketOperations::Install(
            [](lua_State* state) -> wxEvtHandler* {
                // The host is looked up from the state at each call instead of being captured, so
                // that one installation serves the scripts of several hosts.
                luaApp* host = luaApp::GetFromState(state);
                return host ? luaAppHandles::Cast<wxEvtHandler>(host->GetParentWindow()) : nullptr;
            },
            [](wxObject* object, wxEvtHandler*& handler, int& id) {
                auto* window = wxDynamicCast(object, wxWindow);
                // On false, the handler and the id are left as the caller set them.
                if (!window)
                    return false;
                // This is the head of the window's handler chain, not always the window itself, so
                // handlers pushed onto the window get the events too.
                handler = window->GetEventHandler();
                id = window->GetId();
                return true;
            });
    if (!luaLibraries::Get(luaLibrary::Curl))
        luaCurlLibrary::Install();
    if (!luaLibraries::Get(luaLibrary::Display))
        luaLibDisplay::Install();
}
} // namespace

// The full set for the other hosts. The tables of SQL, XML, event and graphics constants are each
// set after the library they go with has been opened; keep that order when adding to the list.
void luaApp::RegisterAppLibraries()
{
    // Comes first because the display, curl and socket libraries are opened by name further down.
    InstallNetworkLibraries();
    luaLibraries::Open(m_state, luaLibrary::App);
    AddAppFunctions(m_state);
    luaLibraries::Open(m_state, luaLibrary::Message);
    luaLibraries::Open(m_state, luaLibrary::Device);
    luaLibraries::Open(m_state, luaLibrary::Display);
    luaLibraries::Open(m_state, luaLibrary::Window);
    luaLibraries::Open(m_state, luaLibrary::Menu);
    luaLibraries::Open(m_state, luaLibrary::SqlRecord);
    luaLibraries::Open(m_state, luaLibrary::SqlField);
    luaTools::OpenSqlTables(m_state);
    luaLibraries::Open(m_state, luaLibrary::SqlBase);
    luaTools::SetSqlTypeTable(m_state);
    luaLibraries::Open(m_state, luaLibrary::Curl);
    luaLibraries::Open(m_state, luaLibrary::Xml);
    luaTools::SetXmlTypeTable(m_state);
    luaLibraries::Open(m_state, luaLibrary::PageObjects);
    luaLibraries::Open(m_state, luaLibrary::Docking);
    luaLibraries::Open(m_state, luaLibrary::Graphics);
    luaLibraries::Open(m_state, luaLibrary::Template);
    luaLibraries::Open(m_state, luaLibrary::Editor);
    luaTools::OpenChrono(m_state);
    luaLibraries::Open(m_state, luaLibrary::Ranking);
    luaLibraries::Open(m_state, luaLibrary::StringExtensions);
    luaLibraries::Open(m_state, luaLibrary::TableExtensions);
    luaLibraries::Open(m_state, luaLibrary::Event);
    luaAppHandles::SetEventTypeTable(m_state);
    luaAppHandles::SetGraphicsModeTable(m_state);
    luaLibraries::Open(m_state, luaLibrary::Timer);
    luaLibraries::Open(m_state, luaLibrary::WindowParts);
    luaLibraries::Open(m_state, luaLibrary::NumberForms);
    luaLibraries::Open(m_state, luaLibrary::CircularBuffer);
    luaLibraries::Open(m_state, luaLibrary::Sockets);
    luaLibraries::Open(m_state, luaLibrary::Serial);
    luaLibraries::Open(m_state, luaLibrary::KeyValue);
    luaLibraries::Open(m_state, luaLibrary::CompetitionBase);
    luaLibraries::Open(m_state, luaLibrary::Application);
}

// ==================================================================== look-ups

wxObject* luaApp::GetOwner() const
{
    // A window owner that was destroyed is no longer given out.
    if (m_ownerIsHandler && !m_ownerHandler.get())
        return nullptr;
    // An owner that is not an event handler cannot be watched, so whoever gave it must keep it
    // alive for as long as the host may be asked for it.
    return m_owner;
}

// In spite of the name, the result can be an owner that is no window, so callers cast it before
// using it as one. Null is given when there is neither an owner nor a frame.
wxObject* luaApp::GetParentWindow() const
{
    if (wxObject* owner = GetOwner())
        return owner;
    advApp* app = advApp::GetApp();
    advAppFrame* frame = app ? app->GetLastFrame() : nullptr;
    return frame ? frame->GetFrameWindow() : nullptr;
}

advMessage* luaApp::GetMessage()
{
    return GetMessageFocus(false);
}

// Looks for the frame around the parent window first. A parent that is no window, or that lies in
// no known frame, falls back to the last frame; with no parent at all the answer is null at once.
advMessage* luaApp::GetMessageFocus(bool focus)
{
    wxObject* parent = GetParentWindow();
    if (!parent)
        return nullptr;
    advAppFrame* frame = nullptr;
    if (auto* window = luaAppHandles::Cast<wxWindow>(parent))
        frame = advAppFrame::Find(window);
    if (!frame)
        if (advApp* app = advApp::GetApp())
            frame = app->GetLastFrame();
    return frame ? frame->GetMessageSink(focus) : nullptr;
}

// Unlike the message look-up, this does not try the last frame when the parent window leads to no
// server.
advNotificationServer* luaApp::GetNotificationServer() const
{
    auto* window = luaAppHandles::Cast<wxWindow>(GetParentWindow());
    return window ? advAppFrame::FindNotificationServer(window) : nullptr;
}

// The register holds console hosts in general, so the cast also gives null for a state run by a
// host that is not a luaApp.
luaApp* luaApp::GetFromState(lua_State* state)
{
    luaAppConsole* console = FindByState(state);
    return console ? luaAppHandles::Cast<luaApp>(console) : nullptr;
}

luaApp* luaApp::GetFromId(int id)
{
    luaAppConsole* console = FindById(id);
    return console ? luaAppHandles::Cast<luaApp>(console) : nullptr;
}

// ============================================================ device libraries

void luaApp::AddDeviceLibrary(luaDeviceLibrary* library)
{
    // The host owns the library from here on: the caller must not delete it. A null pointer is
    // refused and not stored.
    if (advTools::Assert(library != nullptr))
        m_libraries.emplace_back(library);
}

// Stops one library and frees it. False means either that this host does not hold it or that its
// own stop failed.
bool luaApp::StopDeviceLibrary(luaDeviceLibrary* library)
{
    // The pointer is only compared with those held, not followed, until it has been found.
    auto it = std::find_if(m_libraries.begin(), m_libraries.end(),
                           [library](const auto& held) { return held.get() == library; });
    if (it == m_libraries.end())
        return false;
    // Out of the list first: the library's stop may call back into the host.
    std::unique_ptr<luaDeviceLibrary> held = std::move(*it);
    // The entry is already empty after the move; the object lives on in the local pointer until
    // the function returns.
    m_libraries.erase(it);
    const bool stopped = held->Stop();
    // Done while the object still exists: once it is freed, a new library could get the same
    // address, and an old script handle must not be taken for it.
    advHandleTokens::Retire(held.get());
    return stopped;
}

void luaApp::StopDeviceLibraries()
{
    // Stops the last added first. The list is read afresh at each turn because a stop may change
    // it, which would break an iterator; each turn removes the entry it asks for, so the loop
    // ends.
    while (!m_libraries.empty())
        StopDeviceLibrary(m_libraries.back().get());
}

// ================================================================ app functions

namespace
{
// The number returned by these functions tells Lua how many values on top of the stack are
// results.
int PushFalse(lua_State* L)
{
    lua_pushboolean(L, false);
    return 1;
}

int Return(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

// Can give null, so callers test the result before using it.
luaDeviceLibrary* CheckLibrary(lua_State* L, int index)
{
    return static_cast<luaDeviceLibrary*>(luaAppHandles::Test(L, index, luaAppHandles::kMetaLibrary));
}

// Null stands for no host as well as for a parent that is not a window.
wxWindow* HostWindow(luaApp* host)
{
    return host ? luaAppHandles::Cast<wxWindow>(host->GetParentWindow()) : nullptr;
}

int AppGetAuiFrame(lua_State* L)
{
    advApp* app = advApp::GetApp();
    advAppFrame* frame = app ? app->GetLastFrame() : nullptr;
    luaTools::PushWnd(L, frame ? frame->GetFrameWindow() : nullptr);
    return 1;
}

// Gives the main frame, where GetAuiFrame gives the last one; neither looks at which host is
// asking.
int AppGetFirstAuiFrame(lua_State* L)
{
    advApp* app = advApp::GetApp();
    advAppFrame* frame = app ? app->GetMainFrame() : nullptr;
    luaTools::PushWnd(L, frame ? frame->GetFrameWindow() : nullptr);
    return 1;
}

int AppGetParentFrame(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    luaTools::PushWnd(L, host ? host->GetParentWindow() : nullptr);
    return 1;
}

int AppGetAuiManager(lua_State* L)
{
    wxWindow* window = HostWindow(luaApp::GetFromState(L));
    luaTools::PushTrackedHandle(L, luaAppHandles::kMetaAuiManager,
                                window ? advAppFrame::FindAuiManager(window) : nullptr);
    return 1;
}

int AppGetAuiMessage(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    // The pane is a window that is also the sink.
    luaTools::PushWnd(L, host ? dynamic_cast<wxWindow*>(host->GetMessage()) : nullptr);
    return 1;
}

int AppStop(lua_State* L)
{
    // The script runs on after this call, since the state is closed later from the event loop.
    if (luaApp* host = luaApp::GetFromState(L))
        host->StopLater();
    return 0;
}

int AppLaunchDefaultBrowser(lua_State* L)
{
    const wxString url = luaTools::GetArgString(L, 1, wxString());
    if (!advTools::Assert(!url.empty()))
        return PushFalse(L);
    // The flags ask for a new browser window; on this system the desktop's
    // opener decides.
    if (advTools::OpenURL(url))
        return Return(L, true);
    // Any console host will do for the warning, not just a luaApp; without one, the line is
    // reported without a host.
    luaAppConsole* host = luaAppConsole::FindByState(L);
    const wxString line = L"Adresse non ouverte dans le navigateur (seules http, https et file sont admises) : " + url;
    if (host)
        host->Warning(line);
    else
        advMessage::Report(nullptr, line, advMESSAGE_WARNING);
    return PushFalse(L);
}

int AppExecute(lua_State* L)
{
    const wxString command = luaTools::GetArgString(L, 1, wxString());
    // Trim changes the string it is called on, so a copy is tested and the command is run as
    // written. A line of three blanks trims to nothing and gives nil.
    if (!advTools::Assert(!command.IsEmpty() && !wxString(command).Trim().Trim(false).empty()))
    {
        lua_pushnil(L);
        return 1;
    }
    // The line is cut into words the way a shell quotes them, but no shell
    // runs it: no expansion, redirection or second command.
    const int flags = luaTools::GetArgInt(L, 2, wxEXEC_ASYNC);
    long result = 0;
    {
        // The block keeps the silence to this one call; logging is back before the result is
        // pushed.
        wxLogNull quiet;
        result = wxExecute(command, flags);
    }
    // What the number means depends on the flags: started asynchronously, the default, it is a
    // process id and 0 means failure; run synchronously, it is the exit code, where 0 usually
    // means success.
    lua_pushinteger(L, result);
    return 1;
}

int AppGetMousePosition(lua_State* L)
{
    // These are screen coordinates, not relative to a window.
    const wxPoint position = wxGetMousePosition();
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, position.x);
    // The value just pushed is on top, so the table is at -2; setting the field takes the value
    // off again.
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, position.y);
    lua_setfield(L, -2, "y");
    return 1;
}

int AppGetKeyState(lua_State* L)
{
    const int key = luaTools::GetArgInt(L, 1, 0);
    // The mouse buttons have key codes too; the keyboard cannot tell them.
    switch (key)
    {
    case WXK_LBUTTON: return Return(L, wxGetMouseState().LeftIsDown());
    case WXK_RBUTTON: return Return(L, wxGetMouseState().RightIsDown());
    case WXK_MBUTTON: return Return(L, wxGetMouseState().MiddleIsDown());
    // A missing argument reads as 0 and is answered with false, as is a negative number, without
    // asking the keyboard.
    default: return Return(L, key > 0 && wxGetKeyState(static_cast<wxKeyCode>(key)));
    }
}

int AppGetImageSize(lua_State* L)
{
    const wxString path = luaTools::GetArgString(L, 1, wxString());
    // The PNG handler stands for the whole set: if it is missing, the handlers are taken as not
    // yet loaded.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage image;
    {
        wxLogNull quiet;
        // An empty path, a missing file and an unreadable image are not told apart: each leaves
        // the image invalid and gives nil.
        if (!path.empty() && wxFileExists(path))
            image.LoadFile(path);
    }
    if (!advTools::Assert(image.IsOk()))
    {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, image.GetWidth());
    lua_setfield(L, -2, "width");
    lua_pushinteger(L, image.GetHeight());
    lua_setfield(L, -2, "height");
    return 1;
}

int AppSendNotify(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    advNotificationServer* bus = host ? host->GetNotificationServer() : nullptr;
    // The type is tested strictly, as Lua would otherwise accept a number as a string. A bus can
    // only come from a host, so the host is known to exist below.
    if (!advTools::Assert(bus != nullptr && lua_type(L, 1) == LUA_TSTRING))
        return PushFalse(L);
    const wxString key = luaText::Read(L, 1);
    // Device scripts send at every impulse: the payload and the reply are
    // records the host keeps and empties for the next message.
    const luaTablePool::Lease leasedPayload(host->GetRecordPool());
    const luaTablePool::Lease leasedReply(host->GetRecordPool());
    luaTable& payload = *leasedPayload;
    luaTable& reply = *leasedReply;
    if (lua_istable(L, 2))
        payload.CopyFromStack(L, 2, 1);
    // Set after the script's table has been copied, so a "signature" field of the script's own is
    // replaced by the host's.
    payload.SetString("signature", advNotificationServer::MakeSignature(host));
    bus->SendNotify(key, &payload, &reply, true, -1, true);
    lua_pushboolean(L, true);
    // The script gets true alone when nobody filled the reply, and true followed by a table
    // otherwise.
    if (reply.IsEmpty())
        return 1;
    lua_newtable(L);
    reply.CopyToStack(L, -1, 1);
    return 2;
}

int AppBindNotify(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    // Arguments are counted, not checked: an explicit nil in second place still counts as one.
    if (!host || lua_gettop(L) < 2)
        return PushFalse(L);
    host->BindNotify(luaTools::GetArgString(L, 1, wxString()), luaTools::GetArgFunctionRef(L, 2, -1));
    return Return(L, true);
}

int AppDetach(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    if (!advTools::Assert(host != nullptr))
        return PushFalse(L);
    host->Detach();
    return Return(L, true);
}

int AppBreakPoint(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    if (!host || !lua_istable(L, 1))
        return PushFalse(L);
    // The record is handed to the host and not deleted here.
    auto* record = new luaTable;
    record->CopyFromStack(L, 1, 1);
    host->SetBreakPoint(record);
    return Return(L, true);
}

int AppGetMouseState(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    if (!host)
    {
        lua_pushnil(L);
        return 1;
    }
    // The state is stored in the host because the handle needs an address that outlives this
    // function.
    host->GetMouseState() = wxGetMouseState();
    luaAppHandles::Push(L, luaAppHandles::kMetaMouseState, &host->GetMouseState());
    return 1;
}

int AppLoadDllChrono(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    const std::string text = advCharset::ToCP1252(luaTools::GetArgString(L, 1, wxString()));
    // The local pointer frees the library again if there is no host or the loading fails.
    auto library = std::make_unique<luaDeviceLibrary>(luaDeviceLibrary::Kind::Chrono, host ? host->GetId() : -1);
    if (!host || !library->Load(luaDeviceLibrary::GetPath(luaDeviceLibrary::Kind::Chrono)))
    {
        lua_pushnil(L);
        return 1;
    }
    using Start = bool (*)(void*, int32_t, const char*, const char*, const char*, int32_t);
    auto start = reinterpret_cast<Start>(library->Symbol("Start"));
    luaDeviceLibrary* held = library.release();
    // The host owns the library before its start function runs, so it is already in the list
    // should the start lead back to the host.
    host->AddDeviceLibrary(held);
    // Without a window or a "Start" entry the library is not started, but it stays loaded and its
    // handle is still given to the script.
    if (wxWindow* window = HostWindow(host); start && window)
    {
        wxString folder = advTools::GetDataPath();
        // Cuts a trailing current-folder mark: "/data/." becomes "/data".
        if (folder.EndsWith("/.") || folder.EndsWith("\\."))
            folder.RemoveLast(2);
        const std::string data = advCharset::ToCP1252(folder);
        const std::string name = advCharset::ToCP1252(advApp::GetAppNameSafe());
        // The strings are locals, so their pointers hold for the length of this call. A false
        // result does not stop the handle from being returned.
        advTools::Assert(start(window->GetHandle(), host->GetId(), data.c_str(), name.c_str(), text.c_str(), 1));
    }
    luaAppHandles::Push(L, luaAppHandles::kMetaLibrary, held);
    return 1;
}

int AppUnloadDllChrono(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    luaDeviceLibrary* library = CheckLibrary(L, 1);
    if (!host || !library)
        return PushFalse(L);
    // The script gets true once both host and handle are good, whatever the stop itself answers.
    advTools::Assert(host->StopDeviceLibrary(library));
    return Return(L, true);
}

int AppReadBufferDllChrono(lua_State* L)
{
    luaDeviceLibrary* library = CheckLibrary(L, 1);
    // A bad handle and a library without this entry both end as null and give false. No host is
    // needed here.
    auto read = library ? reinterpret_cast<bool (*)(const char*)>(library->Symbol("ReadBufferData")) : nullptr;
    if (!read)
        return PushFalse(L);
    const std::string text = advCharset::ToCP1252(luaTools::GetArgString(L, 2, wxString()));
    return Return(L, read(text.c_str()));
}

int AppUsbTimyStart(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    wxWindow* window = HostWindow(host);
    auto library = std::make_unique<luaDeviceLibrary>(luaDeviceLibrary::Kind::UsbTimer, host ? host->GetId() : -1);
    using Callback = void (*)(const char*, void*);
    using StartChrono = void (*)(void*, Callback, void*);
    StartChrono start = nullptr;
    if (window && library->Load(luaDeviceLibrary::GetPath(luaDeviceLibrary::Kind::UsbTimer)))
        start = reinterpret_cast<StartChrono>(library->Symbol("StartChrono"));
    // Here the entry point is required: without it the library is dropped before the host ever
    // owns it, and the script gets nil.
    if (!start)
    {
        lua_pushnil(L);
        return 1;
    }
    luaDeviceLibrary* held = library.release();
    host->AddDeviceLibrary(held);
    // The library may change the working folder; the program's files are
    // resolved against it.
    const wxString folder = wxGetCwd();
    // The callback gets the host's id, widened to pointer size, and not its address, so data
    // arriving after the host is gone does not lead to a dead object.
    start(window->GetHandle(), &luaApp::OnUsbData, reinterpret_cast<void*>(static_cast<intptr_t>(host->GetId())));
    wxSetWorkingDirectory(folder);
    luaAppHandles::Push(L, luaAppHandles::kMetaLibrary, held);
    return 1;
}

int AppUsbTimyEnd(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    luaDeviceLibrary* library = CheckLibrary(L, 1);
    if (!host || !library)
        return PushFalse(L);
    host->StopDeviceLibrary(library);
    return Return(L, true);
}

// The names on the left are what scripts call. The pair of nulls marks the end, so new entries go
// before it.
const luaL_Reg kAppFunctions[] = {
    {"GetAuiFrame", AppGetAuiFrame},
    {"GetFirstAuiFrame", AppGetFirstAuiFrame},
    {"GetParentFrame", AppGetParentFrame},
    {"GetAuiManager", AppGetAuiManager},
    {"GetAuiMessage", AppGetAuiMessage},
    {"SendNotify", AppSendNotify},
    {"BindNotify", AppBindNotify},
    {"Detach", AppDetach},
    {"LoadDllChrono", AppLoadDllChrono},
    {"UnloadDllChrono", AppUnloadDllChrono},
    {"ReadBufferDllChrono", AppReadBufferDllChrono},
    {"UsbTimyStart", AppUsbTimyStart},
    {"UsbTimyEnd", AppUsbTimyEnd},
    {"Stop", AppStop},
    {"BreakPoint", AppBreakPoint},
    {"LaunchDefaultBrowser", AppLaunchDefaultBrowser},
    {"Execute", AppExecute},
    {"GetMousePosition", AppGetMousePosition},
    {"GetMouseState", AppGetMouseState},
    {"GetKeyState", AppGetKeyState},
    {"GetImageSize", AppGetImageSize},
    {nullptr, nullptr},
};
} // namespace

// Both library sets come through here after their base libraries are in place. A null state is
// left alone.
void luaApp::AddAppFunctions(lua_State* state)
{
    // The app library of the console may not be installed (tools, tests):
    // the table is made here then.
    if (state)
        luaTools::AddFunctions(state, "app", kAppFunctions, true);
}
