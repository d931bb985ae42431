// The docking frame: the base of the program's main working windows. A frame
// whose client area the docking manager lays out, which owns or shares a
// notification bus, pushes records to the attached live session and
// live-session client, answers the commands of live-results clients,
// reloads device scripts on request, writes the message lines posted from
// other threads into its main message pane, and floats panes out of the
// layout into frames of their own and back.
#pragma once

#include <set>

#include <wx/aui/framemanager.h>

#include "advAppFrame.h"
#include "advAuiManager.h"
#include "advFrame.h"
#include "advNotificationServer.h"

class advLiveOutput;
class advMessage;
class advMessageEvent;
class advPanelMessage;
class luaAppConsole;
class luaTable;

// The device command event: integer 2 with a script instance as client data
// asks the frame to reload that instance's device.
wxDECLARE_EVENT(advEVT_DEVICE, wxCommandEvent);

class advAuiFrame : public advFrame, public advAppFrame, public advNotificationOwner
{
public:
    // The device event's request to reload a device script.
    static constexpr int DEVICE_RELOAD = 2;

    advAuiFrame() = default;
    explicit advAuiFrame(const advContext& context);
    // A frame from the usual window arguments (tests, simple frames).
    advAuiFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    advAuiFrame(const advAuiFrame&) = delete;
    advAuiFrame& operator=(const advAuiFrame&) = delete;
    // Releases the bus and the manager; the frame
    // does not leave the application's list by itself.
    ~advAuiFrame() override;

    bool CreateFromContext(const advContext& context);

    // ---- Notification bus ----
    advNotificationServer* InitNotificationServer();
    // Stores a bus made by another frame (not owned).
    void ShareNotificationServer(advNotificationServer* server);
    bool ReleaseNotificationServer();
    bool OwnsNotificationServer() const { return m_ownsServer; }

    static advAuiFrame* FindAuiFrame(wxWindow* window);
    // The docking manager of the window's frame (hides the base's, which
    // answers the library's type).
    static advAuiManager* FindAuiManager(wxWindow* window);
    static advPanelMessage* FindAuiMessage(wxWindow* window) { return FindAuiMessageFocus(window, false); }
    static advPanelMessage* FindAuiMessageFocus(wxWindow* window, bool show);

    void SetParentFrame(wxWindow* parent) { m_parentFrame = parent; }
    advAuiManager* GetManager() const { return m_manager; }

    // ---- advAppFrame ----
    wxFrame* GetFrameWindow() override { return this; }
    advNotificationServer* GetNotificationServer() const override { return m_server; }
    wxAuiManager* GetAuiManager() const override { return m_manager; }
    wxWindow* GetParentFrame() const override { return m_parentFrame; }
    advMessage* GetMessageSink(bool focus) override;
    bool OnCommand(luaTable* command, luaTable* reply) override;

    // ---- advNotificationOwner ----
    advMessage* GetNotificationMessage() override;
    bool HoldsWindow(wxObject* object) override;

    // ---- Frame ----
    void AppendContextMenu(wxMenu* menu) override;
    bool ShouldPreventAppExit() const override { return false; }
    // Asks "Sortie ?"; No vetoes the close. Bound by frames that want it.
    void OnCloseConfirm(wxCloseEvent& event);

    // ---- Devices ----
    virtual bool ReloadDevice(luaAppConsole* host);
    bool RemoveDevice(advDevice* device);
    bool RemoveDeviceOfApp(luaAppConsole* host);
    // Any thread: the reload happens later on the main thread.
    void PostReloadDevice(luaAppConsole* host);

    // ---- Live-results output ----
    // The session also answers the browsers' requests on the frame's bus
    // (once the bus exists).
    void SetLiveSession(advLiveOutput* session);
    void SetLiveSessionClient(advLiveOutput* client) { m_liveClient = client; }
    advLiveOutput* GetLiveSession() const { return m_liveSession; }
    advLiveOutput* GetLiveSessionClient() const { return m_liveClient; }
    bool HasBroadcast() const { return m_liveSession || m_liveClient; }
    bool SendBroadcast(luaTable& record);
    bool SendFlow(luaTable& record);
    bool SendFlowBinary(const void* data, size_t length);

    // ---- Commands of live-results clients ----
    // Bus keys a remote client may send; the others are refused with an
    // "error" reply. Default: the race and event upload requests.
    static void SetCommandKeys(std::set<wxString> keys);
    static const std::set<wxString>& GetCommandKeys();
    // Whether a remote client's command is on a frame's bus now (OnCommand
    // delivering it): handlers that answer the frame's own panes only then
    // leave it to the live session.
    static bool IsDeliveringCommand();
    // Limits of the client configurations kept for "config"/"trace".
    static constexpr size_t kMaxClientConfigs = 64;
    static constexpr size_t kMaxClientConfigBytes = 16384;
    static constexpr size_t kMaxClientIdLength = 64;
    // The configuration record of a client (made when missing); null for an
    // id refused or when the store is full.
    static luaTable* GetClientConfig(const wxString& id);
    static void ClearClientConfigs();
    // A command as text: not JSON, or longer than advAppFrame's limit, gives
    // false and no reply; otherwise true with the reply's JSON when OnCommand
    // answered true with a reply that is not empty.
    bool AnswerCommandText(const std::string& text, std::string& reply);

    // ---- Floating panes ----
    advFramePanel* FloatPane(wxWindow* window, int offset);
    advFramePanel* FindFloatingFrame(wxWindow* window) const;
    bool DockFloatingPane(wxWindow* window);
    bool DockFloatingPaneAs(wxWindow* window, const wxAuiPaneInfo& info, bool update);
    bool RemoveFloatingFrame(advFramePanel* frame);
    void CloseFloatingFrames();
    size_t GetFloatingCount() const { return m_floating.size(); }
    const advFramePanelArray& GetFloatingFrames() const { return m_floating; }

private:
    void OnMessageLine(advMessageEvent& event);
    void OnDeviceEvent(wxCommandEvent& event);
    bool SendRecord(luaTable& record, void (advLiveOutput::*send)(const std::string&));

    advAuiManager* m_manager = nullptr;
    advFramePanelArray m_floating;
    wxWindow* m_parentFrame = nullptr;
    advNotificationServer* m_server = nullptr;
    bool m_ownsServer = false;
    advLiveOutput* m_liveSession = nullptr;
    advLiveOutput* m_liveClient = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advAuiFrame);
};
