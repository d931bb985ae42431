// The docking main window: the frame whose client area a docking manager
// lays out, which owns or shares a notification bus, answers the commands of
// live-results clients and holds the main message pane
// ("adv_panel_message_main"). The application keeps the open ones in an
// advAuiFrameContainer.
#pragma once

#include <vector>

#include <wx/frame.h>

#include "advNotificationServer.h"

class advMessage;
class advMessageEvent;
class luaTable;
class wxAuiManager;

class advAuiFrame : public wxFrame, public advNotificationOwner
{
    wxDECLARE_DYNAMIC_CLASS(advAuiFrame);

public:
    // The name of the main message pane.
    static const char* const MESSAGE_PANE;

    advAuiFrame() = default;
    advAuiFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    advAuiFrame(const advAuiFrame&) = delete;
    advAuiFrame& operator=(const advAuiFrame&) = delete;
    // Releases the bus; the frame does not leave the application's list by
    // itself (advApp::CloseFrame takes it out).
    ~advAuiFrame() override;

    // Creates the window with its docking manager.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    wxAuiManager* GetAuiManager() const { return m_manager; }

    // ---- Notification bus ----
    // Releases the current bus and makes one owned by this frame.
    advNotificationServer* InitNotificationServer();
    // Takes the bus of the frame that opened this one (not owned).
    void ShareNotificationServer(advNotificationServer* server);
    // An owned bus is deleted; a shared one loses the subscriptions of this
    // frame's windows. False when there was none.
    bool ReleaseNotificationServer();
    advNotificationServer* GetNotificationServer() const { return m_server; }
    bool OwnsNotificationServer() const { return m_ownsServer; }

    // The first docking frame met from the window up through its parents
    // (the window itself included); null when none.
    static advAuiFrame* FindAuiFrame(wxWindow* window);
    static wxAuiManager* FindAuiManager(wxWindow* window);
    static advNotificationServer* FindNotificationServer(wxWindow* window);

    // The frame to show again when this one closes (null for a top frame).
    void SetParentFrame(wxWindow* parent) { m_parentFrame = parent; }
    wxWindow* GetParentFrame() const { return m_parentFrame; }

    // The sink of the main message pane, null when the manager holds none;
    // with focus the pane is shown and focused.
    advMessage* GetMessagePanel(bool focus);

    // A command of a live-results client. With a "key": sent on the bus
    // without relay, to one subscriber at most, not to device scripts; true
    // when a subscriber took it. False for anything else here.
    virtual bool OnCommand(luaTable* command, luaTable* reply);

    // ---- advNotificationOwner ----
    advMessage* GetNotificationMessage() override;
    bool HoldsWindow(wxObject* object) override;

private:
    void OnMessageLine(advMessageEvent& event);

    wxAuiManager* m_manager = nullptr;
    wxWindow* m_parentFrame = nullptr;
    advNotificationServer* m_server = nullptr;
    bool m_ownsServer = false;
};

// The application's ordered list of open docking frames. It never deletes a
// frame unless asked.
class advAuiFrameContainer
{
public:
    advAuiFrameContainer() = default;
    advAuiFrameContainer(const advAuiFrameContainer&) = delete;
    advAuiFrameContainer& operator=(const advAuiFrameContainer&) = delete;
    virtual ~advAuiFrameContainer() = default;

    void Add(advAuiFrame* frame) { m_frames.push_back(frame); }
    int GetCount() const { return static_cast<int>(m_frames.size()); }
    // Null outside the range.
    advAuiFrame* Item(int index) const;
    // First index of the frame, -1 when absent.
    int IndexOf(const advAuiFrame* frame) const;
    // Removes the first occurrence, deleting the frame when asked; false
    // when absent.
    bool Remove(advAuiFrame* frame, bool deleteFrame = false);
    bool RemoveAt(int index, bool deleteFrame = false);
    void DeleteAll();
    void Clear() { m_frames.clear(); }

private:
    std::vector<advAuiFrame*> m_frames;
};
