/*
 * Runs the life of the application object and carries requests between threads. Start-up and
 * shutdown install and withdraw the process-wide services (application pointer, prompt,
 * configuration, theme, relay), and a service that something else installed is left in place.
 * Worker threads reach the main thread through queued events: message events end in a frame's
 * message sink, while questions are filed in a table under a mutex and the worker sleeps until its
 * entry is marked done. Live commands pass a size, JSON and trust check before they go to the
 * server's own dispatcher or to the most recent frame. The order of the frame list decides which
 * frame receives commands and messages and which one is shown when another closes.
 */
#include "advApp.h"

#include <climits>
#include <cstdlib>
#include <exception>

#include <wx/config.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/socket.h>
#include <wx/thread.h>

#include "advAppThread.h"
#include "advArtProvider.h"
#include "advCircularBuffer.h"
#include "advConfig.h"
#include "advEntryStyle.h"
#include "advEventsPass.h"
#include "advString.h"
#include "advTools.h"
#include "luaTable.h"

wxDEFINE_EVENT(advEVT_APP_MESSAGEBOX, wxThreadEvent);

namespace
{
advApp* g_app = nullptr;

const char* const kOption = "option";

// Clamps instead of letting the cast wrap: an attribute of 3000000000 gives INT_MAX (2147483647),
// not a negative number.
int LeadingInt(const wxString& text)
{
    const int64_t v = advString::LeadingInteger(text);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
} // namespace

// ================================================================ lifetime

advApp::advApp()
    : m_store(std::make_unique<luaTable>(luaTable::kReserve)), m_relay(std::make_unique<advNotificationRelay>(this))
{
    advTools::Assert(g_app == nullptr); // one application per process
    g_app = this;
#ifdef __WXGTK__
    // Scrolled windows keep their scrollbars, as the grids are laid out for.
    // With the toolkit's overlay indicators, the grids' scrollbars are
    // restyled frame after frame while a timing pane adds rows, and each
    // restyle lays the window out again. A value the user set stays.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
#endif
    // The object registers itself before it binds its handlers. The destructor withdraws the
    // registration if it still points here.
    Install(this);
    Bind(advEVT_MESSAGE_SHOW, &advApp::OnMessageShow, this);
    Bind(advEVT_MESSAGE_LINE, &advApp::OnMessageLine, this);
    Bind(advEVT_MESSAGE_PROGRESSION, &advApp::OnMessageProgression, this);
    Bind(advEVT_APP_MESSAGEBOX, &advApp::OnMessageBoxRequest, this);
    Bind(advEVT_WEBSOCKET_COMMAND, &advApp::OnWebSocketCommand, this);
    Bind(advEVT_APP_UPDATE, &advApp::OnAppUpdate, this);
}

// The order matters. Waiting workers are released first, then the relay goes while the settings
// and frames it asks its host for still exist. Each global pointer is cleared only if it still
// refers to this object, so a replacement installed later survives.
advApp::~advApp()
{
    if (g_app == this)
        g_app = nullptr;
    if (Get() == this)
        Install(nullptr);
    CancelRequests();
    m_relay.reset();
    if (m_promptInstalled && &advPrompt::Get() == &m_prompt)
        advPrompt::Set(nullptr);
    // The INI file is written when its configuration goes.
    delete wxConfigBase::Set(nullptr);
    m_store.reset();
    m_frames.Clear(); // the frames themselves belong to the window library
    // The registry holds a plain pointer, so it is emptied before the provider it points to is
    // freed.
    if (m_artProvider && advArtProvider::Get() == m_artProvider.get())
        advArtProvider::Set(nullptr);
    m_artProvider.reset();
}

// The sockets are initialised here, on the main thread, before other threads may use them.
// advPrompt::Set returns the service it replaced, so installing ours also reveals an earlier one,
// which is then put back. m_promptInstalled records the outcome for the destructor.
bool advApp::OnInit()
{
    if (!wxAppConsoleBase::OnInit() || !wxSocketBase::Initialize())
        return false;
    // No window of the program takes its state from update-UI events: idle
    // time sends them only to a window that asks for them
    // (wxWS_EX_PROCESS_UI_UPDATES), not to every window and up its parents.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    advEntryStyle::Install();
    // A service installed before (by a test) stays.
    if (advPrompt* previous = advPrompt::Set(&m_prompt))
        advPrompt::Set(previous);
    else
        m_promptInstalled = true;
    return true;
}

advNotificationServer* advApp::GetRelayBus()
{
    advAppFrame* frame = GetLastFrame();
    return frame ? frame->GetNotificationServer() : nullptr;
}

void advApp::StartNotificationRelay()
{
    m_relay->StartNotificationServer();
    m_relay->StartNotificationClient();
}

void advApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    wxApp::OnEventLoopEnter(loop);
    // Nested loops (modal dialogs) do not count.
    if (m_relayStarted || !loop || !loop->IsMain())
        return;
    // Set before the start, so that a main loop entered again does not start the relay a second
    // time. Direct calls of StartNotificationRelay are not held back by this flag.
    m_relayStarted = true;
    StartNotificationRelay();
}

// wxWidgets calls this whenever an event is queued, on the thread that queues it. A worker in
// AskOnMainThread therefore comes through here too, and nothing added here may touch windows.
void advApp::WakeUpIdle()
{
    wxApp::WakeUpIdle();
    advEventsPass::Ask();
}

int advApp::OnExit()
{
    // Workers are released first because the main loop that would have answered them has ended.
    // Socket support goes last, after the relay's client and server have closed.
    CancelRequests();
    m_relay->CloseNotificationClient();
    m_relay->CloseNotificationServer();
    wxSocketBase::Shutdown();
    return wxApp::OnExit();
}

void advApp::OnFatalException()
{
    MessageBox("OnFatalException", "Error!", wxOK | wxCENTRE | wxICON_ERROR);
}

bool advApp::OnExceptionInMainLoop()
{
    wxString what = "unknown error.";
    try
    {
        // The library calls this method from inside its catch block, so a bare throw raises the
        // current exception again and the handlers below can learn its type. Called with no
        // exception in flight, it would terminate the program. Anything not derived from
        // std::exception keeps the text "unknown error.".
        throw;
    }
    catch (const std::exception& e)
    {
        what = wxString::FromUTF8(e.what());
    }
    catch (...)
    {
    }
    wxLogError("Unexpected exception has occurred: %s, the program will terminate.", what);
    return wxApp::OnExceptionInMainLoop();
}

// ========================================================= static accessors

advApp* advApp::GetApp() { return g_app; }

// Goes through the virtual GetXmlDocument, so a derived class can answer with another document.
// The option methods below read and write m_settings directly and do not follow such an override.
advXmlDocument* advApp::GetXmlSettings() { return g_app ? g_app->GetXmlDocument() : nullptr; }

advMessage* advApp::GetMessageMain() { return g_app ? g_app->GetPanelMessageLast() : nullptr; }

sqlBase* advApp::GetCurrentBase() { return g_app ? g_app->GetBase() : nullptr; }

sqlEngine* advApp::GetCurrentEngine() { return g_app ? g_app->GetSqlEngine() : nullptr; }

wxString advApp::GetAppNameSafe() { return g_app ? g_app->GetAppName() : wxString(); }

wxString advApp::GetVersionString() { return g_app ? g_app->GetVersion() : wxString(); }

// ==================================================================== options

bool advApp::LoadXmlSettings()
{
    if (!advTools::Assert(m_settings.LoadAsAppSettings()))
        return false;
    // An attribute that is missing leaves its member at the value it had. For the gesture, just
    // the exact text "1" means on, so "true" reads as off.
    if (wxXmlNode* option = m_settings.GetMainNode(kOption))
    {
        wxString value;
        if (option->GetAttribute("trace", &value))
            m_trace = LeadingInt(value);
        if (option->GetAttribute("display_gesture", &value))
            m_displayGesture = value == "1";
        if (option->GetAttribute("display_class", &value))
            m_displayClass = LeadingInt(value);
    }
    return true;
}

bool advApp::SaveXmlSettings() { return m_settings.SaveAsAppSettings(); }

wxString advApp::GetOption(const wxString& key, const wxString& defaultValue)
{
    wxXmlNode* option = m_settings.GetMainNode(kOption, true);
    return option ? advXmlDocument::GetAttribute(option, key, defaultValue) : defaultValue;
}

bool advApp::IsTraining() { return GetOption("training", wxString()) == "1"; }

wxString advApp::GetAdmin() const { return m_settings.GetMainAttribute(kOption, "admin"); }

void advApp::SetAdmin(const wxString& code)
{
    wxXmlNode* option = m_settings.GetMainNode(kOption, true);
    if (!option)
        return;
    if (code.empty())
        option->DeleteAttribute("admin");
    else
    {
        // The hash is made and checked before the attribute is touched: if it comes back empty,
        // the previous code stays in the document and nothing is saved.
        const wxString stored = advTools::MakeSecretHash(code, m_adminIterations);
        if (!advTools::Assert(!stored.empty()))
            return;
        advXmlDocument::SetAttribute(option, "admin", stored);
    }
    SaveXmlSettings();
}

bool advApp::CheckAdmin(const wxString& code)
{
    const wxString stored = GetAdmin();
    // With no code stored, no input matches, not even an empty one, so administrator mode cannot
    // be entered until a code has been set.
    if (stored.empty() || code.empty())
        return false;
    if (advTools::IsSecretHash(stored))
        return advTools::CheckSecretHash(code, stored);
    // A code an older version kept in clear: accepted, then kept protected.
    if (!advTools::EqualConstantTime(code, stored))
        return false;
    // Replaces the clear text with its hash, so the next call takes the IsSecretHash branch.
    SetAdmin(code);
    return true;
}

// The member changes first, so the choice holds for this run even when the document offers no node
// to store it in. SetDisplayGesture works the same way.
void advApp::SetDisplayClass(int displayClass)
{
    m_displayClass = displayClass;
    if (wxXmlNode* option = m_settings.GetMainNode(kOption, true))
    {
        advXmlDocument::SetAttribute(option, "display_class", advString::FromInt(displayClass));
        SaveXmlSettings();
    }
}

void advApp::SetDisplayGesture(bool on)
{
    m_displayGesture = on;
    if (wxXmlNode* option = m_settings.GetMainNode(kOption, true))
    {
        advXmlDocument::SetAttribute(option, "display_gesture", on ? "1" : "0");
        SaveXmlSettings();
    }
}

wxString advApp::GetNavigation(const wxString& attribute, const wxString& defaultValue)
{
    if (!advTools::Assert(m_settings.GetRoot() != nullptr))
        return defaultValue;
    return m_settings.GetMainAttribute("navigation", attribute, defaultValue);
}

int advApp::DisplayClassOf(int option, int clientWidth)
{
    return option != DISPLAY_AUTO ? option : advTools::GetDisplayClass(clientWidth);
}

int advApp::GetDisplayClass(const wxWindow* window) const
{
    // The display is measured just for the automatic setting. With a fixed option the width is
    // ignored, so 0 stands in: option 4 gives class 4 on a display of any width.
    const int width = m_displayClass == DISPLAY_AUTO ? advTools::GetDisplayClientArea(window).width : 0;
    return DisplayClassOf(m_displayClass, width);
}

// The file name contains the application name, so that name must be set before this call. Set
// returns the previous configuration, which is deleted here. Get(false) checks the registration
// without creating a default configuration on demand.
bool advApp::OpenConfig()
{
    auto* config = new advConfig(advTools::GetDataPath() + "/" + GetAppName() + ".ini");
    delete wxConfigBase::Set(config);
    return advTools::Assert(wxConfigBase::Get(false) == config);
}

void advApp::SetArtProvider(advArtProvider* provider)
{
    // Resetting the pointer to the provider it already owns would delete that provider and keep a
    // dangling address.
    if (m_artProvider.get() == provider)
        return;
    m_artProvider.reset(provider);
    advArtProvider::Set(provider);
}

// ===================================================================== frames

void advApp::ShowFrame(advAppFrame* frame, int displayIndex)
{
    if (!advTools::Assert(frame != nullptr))
        return;
    // AddFrame may have listed the frame already. A second entry would remain after CloseFrame
    // takes one index out.
    if (m_frames.IndexOf(frame) < 0)
        m_frames.Add(frame);
    wxFrame* window = frame->GetFrameWindow();
    window->Show();
    // The frame is moved before it is maximised so that it fills the chosen display. With two
    // displays, index 1 is used, while 2 or a negative index leaves the frame where it is.
    if (displayIndex >= 0 && displayIndex < static_cast<int>(wxDisplay::GetCount()))
        window->SetSize(wxDisplay(static_cast<unsigned>(displayIndex)).GetClientArea());
    window->Maximize();
    // The main frame steps back for the one shown, never for itself.
    advAppFrame* main = GetMainFrame();
    if (main && main != frame)
        main->GetFrameWindow()->Hide();
}

bool advApp::CloseFrame(advAppFrame* frame)
{
    if (!advTools::Assert(frame != nullptr))
        return false;
    advAppFrame* next = nullptr;
    if (wxWindow* parent = frame->GetParentFrame())
    {
        parent->Show();
        parent->SetFocus();
        m_frames.Remove(frame);
    }
    else
    {
        // The neighbour is chosen after the removal. In a list of main, A, B, closing B (index 2)
        // shows A at index 1, and closing main (index 0) shows A, which has moved to index 0. The
        // null test below covers a list that is now empty.
        const int index = m_frames.IndexOf(frame);
        if (index >= 0)
        {
            m_frames.RemoveAt(index);
            if (index == 0)
                next = m_frames.Item(0);
            else
                next = m_frames.Item(index - 1);
        }
    }
    if (next)
    {
        next->GetFrameWindow()->Show();
        next->GetFrameWindow()->SetFocus();
    }
    // Closing comes last, because a frame whose handler accepts is on its way to destruction and
    // must not be used afterwards.
    return frame->GetFrameWindow()->Close(false);
}

bool advApp::ForwardCommand(luaTable* payload, luaTable* reply)
{
    advAppFrame* frame = GetLastFrame();
    return frame && frame->OnCommand(payload, reply);
}

// =================================================================== messages

advMessage* advApp::GetPanelMessageMain(wxWindow* window, bool focus)
{
    advAppFrame* frame = window ? advAppFrame::Find(window) : GetMainFrame();
    if (frame)
        if (advMessage* sink = frame->GetMessageSink(focus))
            return sink;
    // Second attempt, for a window without a docking frame or a frame without a sink. The
    // comparison avoids asking the same frame twice.
    advAppFrame* main = GetMainFrame();
    return main && main != frame ? main->GetMessageSink(focus) : nullptr;
}

advMessage* advApp::GetPanelMessageLast()
{
    advAppFrame* last = GetLastFrame();
    return GetPanelMessageMain(last ? last->GetFrameWindow() : nullptr, false);
}

// The client data travels as a void pointer, so senders must store it as a wxEvtHandler pointer:
// another base of the same object may have a different address. The handler must still exist when
// the event is processed, since the dynamic_cast reads it. Null falls through to the last frame's
// panel.
advMessage* advApp::MessageTarget(advMessageEvent& event)
{
    auto* handler = static_cast<wxEvtHandler*>(event.GetClientData());
    if (advMessage* sink = dynamic_cast<advMessage*>(handler))
        return sink;
    return GetPanelMessageLast();
}

void advApp::OnMessageShow(advMessageEvent& event) { advMessage::SafeShow(MessageTarget(event), event.GetInt() != 0); }

void advApp::OnMessageLine(advMessageEvent& event)
{
    advMessage::SafeAddLine(MessageTarget(event), event.GetString(), event.GetInt());
}

void advApp::OnMessageProgression(advMessageEvent& event)
{
    advMessage::SafeSetProgression(MessageTarget(event), event.GetString());
}

int advApp::MessageBox(const wxString& text, const wxString& caption, long style)
{
    // Copies: the question may outlive the worker's own strings.
    const wxString t = text.Clone(), c = caption.Clone();
    return AskOnMainThread([t, c, style] { return advPrompt::Get().Message(t, c, style); }, wxCANCEL);
}

int advApp::AskOnMainThread(std::function<int()> ask, int cancelled)
{
    // The main thread asks directly. If it queued the question and waited, it would block the very
    // loop that has to answer.
    if (wxThread::IsMain())
        return ask();
    // Shared between the worker, the table and the handler, so the request stays valid for whoever
    // still uses it after the table has dropped it.
    auto request = std::make_shared<Request>();
    request->ask = std::move(ask);
    // Filled with the cancel value in advance, so CancelRequests has just to mark the request
    // done.
    request->answer = cancelled;
    long id = 0;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        // Tested under the same lock that files the request. Shutdown therefore either refuses it
        // here or finds it in the table and releases it; it cannot slip between the two.
        if (!m_acceptRequests)
            return cancelled;
        id = ++m_lastRequest;
        m_requests[id] = request;
    }
    auto* event = new wxThreadEvent(advEVT_APP_MESSAGEBOX);
    event->SetExtraLong(id);
    QueueEvent(event);
    std::unique_lock<std::mutex> lock(m_requestMutex);
    // The predicate covers spurious wake-ups, wake-ups meant for another worker, and an answer
    // given before the wait began.
    m_requestDone.wait(lock, [&request] { return request->done; });
    return request->answer;
}

void advApp::OnMessageBoxRequest(wxThreadEvent& event)
{
    std::shared_ptr<Request> request;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        const auto it = m_requests.find(event.GetExtraLong());
        if (it == m_requests.end())
            return; // cancelled meanwhile
        request = it->second;
    }
    // Asked without the lock. The question may be a modal dialog whose nested loop delivers
    // another request to this same handler, and locking the non-recursive mutex again would
    // deadlock.
    const int answer = request->ask();
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        // Already done means the request was cancelled while the question was open: the worker has
        // its cancel value and the late answer is dropped.
        if (!request->done)
        {
            request->answer = answer;
            request->done = true;
        }
        m_requests.erase(event.GetExtraLong());
    }
    // All waiting workers share one condition variable, so all are woken and each checks its own
    // request.
    m_requestDone.notify_all();
}

// Runs from OnExit and again from the destructor, where it finds an empty table. Once
// m_acceptRequests is false, later questions from workers return their cancel value at once.
void advApp::CancelRequests()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_acceptRequests = false;
        for (auto& [id, request] : m_requests)
            request->done = true; // the answer holds the cancel value
        m_requests.clear();
    }
    m_requestDone.notify_all();
}

// ============================================================== record store

luaTable advApp::GetStoreRecord(const wxString& id) { return m_store->GetTablePinned(luaKey(id), true); }

wxString advApp::GetStoreValue(const wxString& id, const wxString& key, const wxString& defaultValue)
{
    const luaKey name(id);
    if (!advTools::Assert(m_store->IsTable(name)))
        return defaultValue;
    return m_store->GetTablePinned(name, false).GetString(luaKey(key), defaultValue);
}

// ============================================================ live commands

bool advApp::IsLivePeerTrusted(advLiveCommandServer* server, void* connection)
{
    return server && server->IsPeerTrusted(connection);
}

bool advApp::IsReadOnlyCommand(luaTable& command)
{
    const wxString key = command.GetString("key", "");
    // A key decides alone and the mode is then ignored: a command with some other key and the mode
    // "env" does not count as read-only.
    if (!key.empty())
        return key == "<race_load>" || key == "<epreuve_load>";
    const wxString mode = command.GetString("mode", "");
    return mode == "env" || mode == "trace";
}

void advApp::OnWebSocketCommand(advLiveCommandEvent& event)
{
    if (!event.server || !event.connection || !event.output)
        return;
    // Emptied first, so that each early return below leaves no reply text behind.
    event.output->Clear();
    // Checked before parsing, so an oversized text costs no JSON work.
    if (event.text.length() > advAppFrame::kMaxCommandLength)
    {
        event.server->ReportCommandLine(event.connection, L"commande ignorée (trop longue)", advMESSAGE_WARNING);
        return; // oversize: dropped without reply
    }
    luaTable command(luaTable::kReserve);
    if (!command.ParseJSON(event.text))
    {
        event.server->ReportCommandLine(event.connection, L"commande ignorée (pas un objet JSON)", advMESSAGE_WARNING);
        return; // not JSON: dropped without reply
    }
    // True when bits 0 and 3 of the port number are both set: 8089 qualifies (its low four bits
    // are 1001), 8081 does not (0001).
    const bool ownHandling = (event.server->GetPort() & 9) == 9;
    // On a port with its own handling, every command needs a trusted peer, even a read-only one.
    // On other ports, read-only commands pass without trust. A refusal is shown on the local
    // message panel and the peer receives no reply.
    if ((ownHandling || !IsReadOnlyCommand(command)) && !IsLivePeerTrusted(event.server, event.connection))
    {
        advMessage::SafeAddLineWarning(GetMessageMain(),
                                       L"advApp::OnWebSocketCommand : commande refusée (client non authentifié)");
        return;
    }
    if (ownHandling)
    {
        event.server->Dispatch(command, event.connection);
        return;
    }
    luaTable reply(luaTable::kReserve);
    if (ForwardCommand(&command, &reply))
    {
        // The connection is woken just when JSON was written; a command handled with an empty
        // reply sends nothing.
        if (!reply.IsEmpty() && reply.WriteJSON(event.output, false))
            event.server->WakeConnection(event.connection);
        return;
    }
    // A key the frame does not take from remote clients (an administration
    // key on the command server), or a mode it refuses: told, no reply.
    const wxString error = reply.GetString("error", "");
    // Without an open frame the reply is still empty, so no warning appears. The error text is cut
    // to 128 characters to keep the message line short.
    if (!error.empty())
        advMessage::SafeAddLineWarning(GetMessageMain(),
                                       L"advApp::OnWebSocketCommand : commande refusée (" + error.Left(128) + ")");
}
