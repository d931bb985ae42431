/*
 * Runs a docking frame: its panes, message sink, bus, live-results output and the panes floated
 * out of it. Creation from a context comes first and sets up the docking manager; a bus is then
 * created or borrowed, and it should be in place before a live session is set. Remote commands
 * enter as JSON text in AnswerCommandText, pass through OnCommand, and go to the bus, the live
 * outputs or the stored client configurations. Allowed keys, client configurations and the
 * delivery counter are shared by all frames of the program.
 */
#include "advAuiFrame.h"

#include <map>
#include <memory>


#include "advApp.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advLiveOutput.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaTable.h"

wxDEFINE_EVENT(advEVT_DEVICE, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(advAuiFrame, advFrame);

namespace
{
// Built on first use, so it does not depend on the order in which static objects are initialised.
// SetCommandKeys replaces the whole set, these two defaults included.
std::set<wxString>& CommandKeys()
{
    static std::set<wxString> keys = {"<race_load>", "<epreuve_load>"};
    return keys;
}

// Remote commands being delivered on a frame's bus (nested deliveries count).
int g_deliveringCommands = 0;

std::map<wxString, std::unique_ptr<luaTable>>& ClientConfigs()
{
    static std::map<wxString, std::unique_ptr<luaTable>> configs;
    return configs;
}

// Client identities are short names: letters, digits and "_-.:*@".
bool ValidClientId(const wxString& id)
{
    if (id.empty() || id.length() > advAuiFrame::kMaxClientIdLength)
        return false;
    // The ASCII test comes first because wxIsalnum also accepts accented letters. "lane_3" passes,
    // "lane 3" does not.
    for (wxUniChar c : id)
        if (!(c.IsAscii() && (wxIsalnum(c) || wxStrchr(L"_-.:*@", static_cast<wchar_t>(c)))))
            return false;
    return true;
}
} // namespace

advAuiFrame::advAuiFrame(const advContext& context) { CreateFromContext(context); }

advAuiFrame::advAuiFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
{
    advContext context;
    context.SetParent(parent).SetId(id).SetLabel(title).SetPosition(position).SetSize(size).SetStyle(style);
    CreateFromContext(context);
}

bool advAuiFrame::CreateFromContext(const advContext& context)
{
    // When the base window cannot be created there is no docking manager either, which is why
    // other methods test m_manager before using it.
    if (!advFrame::CreateFromContext(context))
        return false;
    if (!context.GetIcon().empty())
        advBitmap::SetWindowIcon(this, advBitmap(context.GetIcon(), wxBITMAP_TYPE_PNG));
    m_manager = new advAuiManager(nullptr, wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);
    m_manager->SetManagedWindow(this);
    Bind(advEVT_MESSAGE_LINE, &advAuiFrame::OnMessageLine, this);
    return true;
}

advAuiFrame::~advAuiFrame()
{
    // The bus is let go while the frame is still whole, since a borrowed one has to be told which
    // frame to unbind.
    ReleaseNotificationServer();
    if (m_manager)
    {
        // The manager hooks itself into the frame's event handling; UnInit must undo that before
        // the manager is deleted.
        m_manager->UnInit();
        delete m_manager;
    }
}

// ================================================================ the bus

advNotificationServer* advAuiFrame::InitNotificationServer()
{
    // Any earlier bus is released first, so the frame is attached to one bus at most.
    ReleaseNotificationServer();
    m_server = new advNotificationServer(this);
    m_ownsServer = true;
    Bind(advEVT_DEVICE, &advAuiFrame::OnDeviceEvent, this);
    return m_server;
}

void advAuiFrame::ShareNotificationServer(advNotificationServer* server)
{
    ReleaseNotificationServer();
    m_server = server;
    // The lender keeps ownership and must keep the bus alive until this frame releases it.
    m_ownsServer = false;
}

bool advAuiFrame::ReleaseNotificationServer()
{
    if (!m_server)
        return false;
    // An owned bus is deleted outright; on a borrowed one only this frame's bindings are removed,
    // as others still use it.
    if (m_ownsServer)
        delete m_server;
    else
        m_server->UnbindNotify(this);
    m_server = nullptr;
    m_ownsServer = false;
    return true;
}

advAuiFrame* advAuiFrame::FindAuiFrame(wxWindow* window)
{
    // The first main working frame up from the window, when it is a docking
    // frame. A main working frame is a frame: only the top-level windows
    // met on the way up are looked at (a floating pane's own frame is passed
    // over), a docking frame known by its class information, without a
    // cast through the window's classes. Nothing is kept, so a window moved
    // or destroyed is never answered for.
    for (wxWindow* w = window; w; w = w->GetParent())
    {
        if (!w->IsTopLevel())
            continue;
        if (w->IsKindOf(wxCLASSINFO(advAuiFrame)))
            return static_cast<advAuiFrame*>(w);
        // Another kind of main working frame ends the search with null, even if a docking frame
        // lies further up.
        if (dynamic_cast<advAppFrame*>(w))
            return nullptr;
    }
    return nullptr;
}

advAuiManager* advAuiFrame::FindAuiManager(wxWindow* window)
{
    advAuiFrame* frame = FindAuiFrame(window);
    return frame ? frame->m_manager : nullptr;
}

advPanelMessage* advAuiFrame::FindAuiMessageFocus(wxWindow* window, bool show)
{
    // The application's sink comes first, the frame's own pane second. The final cast gives null
    // for a sink that is not an advPanelMessage.
    advApp* app = advApp::GetApp();
    advMessage* sink = app ? app->GetPanelMessageMain(window, show) : nullptr;
    if (!sink)
        if (advAuiFrame* frame = FindAuiFrame(window))
            sink = frame->GetMessageSink(show);
    return dynamic_cast<advPanelMessage*>(sink);
}

advMessage* advAuiFrame::GetNotificationMessage()
{
    advApp* app = advApp::GetApp();
    // With an application its answer is final, even when null; the frame's own pane is used only
    // without one.
    return app ? app->GetPanelMessageMain(this, false) : GetMessageSink(false);
}

bool advAuiFrame::HoldsWindow(wxObject* object)
{
    return object && object->IsKindOf(wxCLASSINFO(wxWindow)) && FindAuiFrame(static_cast<wxWindow*>(object)) == this;
}

// ============================================================ messages

advMessage* advAuiFrame::GetMessageSink(bool focus)
{
    if (!m_manager)
        return nullptr;
    // Any sink window in the pane counts (tests use light ones).
    wxAuiPaneInfo& pane = m_manager->GetPane(advAuiManager::MESSAGE_PANE);
    // The pane lookup returns an invalid entry when there is no such pane. The cast goes sideways,
    // from the window to the sink interface it may also implement.
    advMessage* sink = pane.IsOk() ? dynamic_cast<advMessage*>(pane.window) : nullptr;
    if (sink && focus)
    {
        // A hidden window cannot take the focus, so the pane is shown and laid out first; a
        // visible one needs no new layout.
        if (!pane.IsShown())
        {
            pane.Show();
            m_manager->Update();
        }
        pane.window->SetFocus();
    }
    return sink;
}

void advAuiFrame::OnMessageLine(advMessageEvent& event)
{
    // Looked up again for each line, as the pane may have come or gone, and without focus, so that
    // a message does not interrupt typing.
    advMessage::SafeAddLine(GetMessageSink(false), event.GetString(), event.GetInt());
}

// ================================================================== menu

void advAuiFrame::AppendContextMenu(wxMenu* menu)
{
    if (m_manager)
        m_manager->AppendContextMenu(menu);
    else
        advFrame::AppendContextMenu(menu);
}

// Skipping the event lets the normal close go on; the veto keeps the frame open for any answer
// other than yes.
void advAuiFrame::OnCloseConfirm(wxCloseEvent& event)
{
    // Through the prompt service, which shows the box over the last frame.
    if (advPrompt::Box("Sortie ?", "Confirmation", wxYES_NO) == wxYES)
        event.Skip();
    else
        event.Veto();
}

// =============================================================== devices

bool advAuiFrame::ReloadDevice(luaAppConsole* host)
{
    // The assertion is evaluated first: without a bus it is raised, the call behind it is not made
    // and the answer is false. The two removals below work the same way.
    return advTools::Assert(m_server != nullptr) && m_server->ReloadDevice(host);
}

bool advAuiFrame::RemoveDevice(advDevice* device)
{
    return advTools::Assert(m_server != nullptr) && m_server->RemoveDevice(device);
}

bool advAuiFrame::RemoveDeviceOfApp(luaAppConsole* host)
{
    return advTools::Assert(m_server != nullptr) && m_server->RemoveDeviceOfConsole(host);
}

void advAuiFrame::PostReloadDevice(luaAppConsole* host)
{
    auto* event = new wxCommandEvent(advEVT_DEVICE, GetId());
    event->SetInt(DEVICE_RELOAD);
    // The event carries a plain pointer, so the console must still exist when the event is
    // handled.
    event->SetClientData(host);
    QueueEvent(event);
}

void advAuiFrame::OnDeviceEvent(wxCommandEvent& event)
{
    advTools::Assert(event.GetEventType() == advEVT_DEVICE && event.GetId() == GetId());
    // The pointer went in as a console and is read back as a wxObject, to check its class before
    // the cast. That needs wxObject to stay at the start of the console class.
    auto* host = static_cast<wxObject*>(event.GetClientData());
    if (event.GetInt() == DEVICE_RELOAD && host && host->IsKindOf(wxCLASSINFO(luaAppConsole)))
        ReloadDevice(static_cast<luaAppConsole*>(host));
}

// ====================================================== live-results output

void advAuiFrame::SetLiveSession(advLiveOutput* session)
{
    m_liveSession = session;
    // The session is joined to the bus only if there is one now; a bus set later is not passed on.
    // Null detaches the session from this frame.
    if (session && m_server)
        session->AnswerOnBus(m_server);
}

// The member pointer selects the kind of sending. The record is turned into JSON once and both
// outputs get the same bytes. True means that it could be written as JSON, even when no output is
// connected.
bool advAuiFrame::SendRecord(luaTable& record, void (advLiveOutput::*send)(const std::string&))
{
    std::string json;
    if (!advTools::Assert(record.ToJSONBytes(json, false)))
        return false;
    if (m_liveSession)
        (m_liveSession->*send)(json);
    if (m_liveClient)
        (m_liveClient->*send)(json);
    return true;
}

bool advAuiFrame::SendBroadcast(luaTable& record) { return SendRecord(record, &advLiveOutput::SendBroadcast); }

bool advAuiFrame::SendFlow(luaTable& record) { return SendRecord(record, &advLiveOutput::SendFlow); }

bool advAuiFrame::SendFlowBinary(const void* data, size_t length)
{
    if (!advTools::Assert(data != nullptr && length > 0))
        return false;
    if (m_liveSession)
        m_liveSession->SendFlowBinary(data, length);
    if (m_liveClient)
        m_liveClient->SendFlowBinary(data, length);
    return true;
}

// ============================================================== commands

void advAuiFrame::SetCommandKeys(std::set<wxString> keys) { CommandKeys() = std::move(keys); }

const std::set<wxString>& advAuiFrame::GetCommandKeys() { return CommandKeys(); }

luaTable* advAuiFrame::GetClientConfig(const wxString& id)
{
    if (!ValidClientId(id))
        return nullptr;
    auto& configs = ClientConfigs();
    const auto it = configs.find(id);
    if (it != configs.end())
        return it->second.get();
    // At the limit, new identities get null while known ones, found above, are still answered.
    if (configs.size() >= kMaxClientConfigs)
        return nullptr;
    // The map keeps ownership; the pointer returned is good until ClearClientConfigs.
    return configs.emplace(id, std::make_unique<luaTable>(luaTable::kReserve)).first->second.get();
}

void advAuiFrame::ClearClientConfigs() { ClientConfigs().clear(); }

bool advAuiFrame::OnCommand(luaTable* command, luaTable* reply)
{
    if (!command || !reply)
        return false;
    const wxString key = command->GetString("key", "");
    // A command with a key goes to the bus and its mode is not read; the modes below serve
    // commands without one.
    if (!key.empty())
    {
        // Remote clients reach only the keys set for them.
        if (!CommandKeys().count(key))
        {
            reply->SetString("error", "key '" + key + "' not allowed");
            return false;
        }
        if (!m_server)
            return false;
        // A counter and not a flag, since a handler on the bus may deliver another command: the
        // inner one ending must not make IsDeliveringCommand false for the outer.
        ++g_deliveringCommands;
        const bool taken = m_server->SendNotify(key, command, reply, false, 1, false) != 0;
        --g_deliveringCommands;
        return taken;
    }
    const wxString mode = command->GetString("mode", "");
    reply->SetString("mode", mode);
    if (mode == "broadcast")
    {
        // The command itself becomes the record: mode "broadcast", notification "<x>" and lane 3
        // are sent as key "<x>" and lane 3. The same table is the reply.
        reply->CopyFrom(*command, 0);
        reply->SetNil("mode").SetNil("notification");
        reply->SetString("key", command->GetString("notification", ""));
        return SendBroadcast(*reply);
    }
    if (mode == "env")
    {
        reply->SetString("env", "startup");
        return true;
    }
    if (mode == "config" || mode == "trace")
    {
        // Clients that give no identity share the configuration stored under "*".
        const wxString id = command->GetString("id", "*");
        luaTable* config = GetClientConfig(id);
        if (!config)
        {
            // The identity is cut to the permitted length, so an overlong one does not swell the
            // reply.
            reply->SetString("error", "invalid client id '" + id.Left(kMaxClientIdLength) + "'");
            return false;
        }
        if (mode == "config")
        {
            std::string size;
            // Measured as JSON bytes before anything is copied, so a refused command leaves the
            // stored configuration as it was.
            if (!command->ToJSONBytes(size, false) || size.size() > kMaxClientConfigBytes)
            {
                reply->SetString("error", "configuration too large");
                return false;
            }
            config->CopyFrom(*command, 0);
            reply->CopyFrom(*command, 0);
            return true;
        }
        // Reads back what "config" stored: after a config for "pc1" with lang "fr", a trace for
        // "pc1" returns that lang.
        reply->CopyFrom(*config, 0);
        // The stored copy holds the mode of the command that stored it.
        reply->SetString("mode", mode);
        return true;
    }
    reply->SetString("error", "invalid mode '" + mode + "' in startup env");
    return false;
}

bool advAuiFrame::IsDeliveringCommand()
{
    return g_deliveringCommands > 0;
}

bool advAuiFrame::AnswerCommandText(const std::string& text, std::string& reply)
{
    // Emptied first, so a caller never finds an earlier answer there after a refusal.
    reply.clear();
    if (text.size() > kMaxCommandLength)
        return false;
    luaTable command(luaTable::kReserve);
    if (!command.ParseJSONBytes(text.data(), text.size()))
        return false;
    luaTable answer(luaTable::kReserve);
    // A command that OnCommand refuses gives false and no text, so the error it put in the table
    // is not passed on here.
    if (!OnCommand(&command, &answer) || answer.IsEmpty())
        return false;
    return answer.ToJSONBytes(reply, false);
}

// ========================================================== floating panes

advFramePanel* advAuiFrame::FloatPane(wxWindow* window, int offset)
{
    // The base class's DetachPane is named outright, bypassing any override in advAuiManager. It
    // takes the pane out of the layout without destroying the window.
    if (!window || !m_manager || !m_manager->wxAuiManager::DetachPane(window))
        return nullptr;
    m_manager->Update();
    advContext context;
    context.SetParent(this);
    auto* frame = new advFramePanel(context, window);
    m_floating.push_back(frame);
    // The offset staggers the frames: 40 puts this one at (140, 140), always 800 by 600.
    frame->SetSize(offset + 100, offset + 100, 800, 600);
    frame->Show();
    return frame;
}

advFramePanel* advAuiFrame::FindFloatingFrame(wxWindow* window) const
{
    for (advFramePanel* frame : m_floating)
        if (frame->GetPanel() == window)
            return frame;
    return nullptr;
}

bool advAuiFrame::DockFloatingPane(wxWindow* window)
{
    advFramePanel* frame = window ? FindFloatingFrame(window) : nullptr;
    // The window must leave the floating frame first: destroying a frame destroys the children
    // still in it. Afterwards the window has no pane, so the caller has to add one, as
    // DockFloatingPaneAs does.
    if (!frame || !frame->DetachPanel(this))
        return false;
    RemoveFloatingFrame(frame);
    return true;
}

bool advAuiFrame::DockFloatingPaneAs(wxWindow* window, const wxAuiPaneInfo& info, bool update)
{
    if (!DockFloatingPane(window))
        return false;
    // The manager needs no test: a window found floating came through FloatPane, which requires
    // one.
    m_manager->AddPane(window, info);
    if (update)
        m_manager->Update();
    return true;
}

bool advAuiFrame::RemoveFloatingFrame(advFramePanel* frame)
{
    const auto it = std::find(m_floating.begin(), m_floating.end(), frame);
    // A frame not in the list is left alone, so a second call for the same frame does nothing.
    if (it == m_floating.end())
        return false;
    m_floating.erase(it);
    frame->Destroy();
    return true;
}

void advAuiFrame::CloseFloatingFrames()
{
    while (!m_floating.empty())
    {
        // Each frame leaves the list before it is destroyed, and the list is read afresh on each
        // turn, so a removal made meanwhile does not upset the loop.
        advFramePanel* frame = m_floating.back();
        m_floating.pop_back();
        frame->Destroy();
    }
}
