/*
 * Ties a top-level window to a docking manager and a notification bus, and keeps the list of such
 * windows. Create must succeed before the manager exists; the bus comes separately, made here or
 * borrowed from another frame. Child windows reach both by climbing their parents to the nearest
 * docking frame. Commands go out through the bus, while message line events end in the main
 * message pane.
 */
#include "advAuiFrame.h"

#include <algorithm>

#include <wx/aui/framemanager.h>

#include "advApp.h"
#include "advMessage.h"
#include "advTools.h"
#include "luaTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(advAuiFrame, wxFrame);

const char* const advAuiFrame::MESSAGE_PANE = "adv_panel_message_main";

advAuiFrame::advAuiFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
{
    // The result is dropped here, so after a failed creation m_manager is still null, which the
    // destructor and GetMessagePanel test for.
    Create(parent, id, title, position, size, style);
}

bool advAuiFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
{
    if (!wxFrame::Create(parent, id, title, position, size, style))
        return false;
    m_manager = new wxAuiManager(nullptr, wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);
    m_manager->SetManagedWindow(this);
    Bind(advEVT_MESSAGE_LINE, &advAuiFrame::OnMessageLine, this);
    return true;
}

advAuiFrame::~advAuiFrame()
{
    ReleaseNotificationServer();
    if (m_manager)
    {
        // UnInit detaches the manager from the frame's event handling, so it has to run while the
        // frame still exists and before the manager is deleted.
        m_manager->UnInit();
        delete m_manager;
    }
}

// ================================================================ the bus

advNotificationServer* advAuiFrame::InitNotificationServer()
{
    // Pointers to a bus owned until now become invalid here.
    ReleaseNotificationServer();
    m_server = new advNotificationServer(this);
    m_ownsServer = true;
    return m_server;
}

void advAuiFrame::ShareNotificationServer(advNotificationServer* server)
{
    ReleaseNotificationServer();
    m_server = server;
    // With the flag false, release only unsubscribes this frame's windows. The lender must keep
    // the bus alive until then, because release still calls into it.
    m_ownsServer = false;
}

bool advAuiFrame::ReleaseNotificationServer()
{
    if (!m_server)
        return false;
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
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w->IsKindOf(wxCLASSINFO(advAuiFrame)))
            return static_cast<advAuiFrame*>(w);
    return nullptr;
}

wxAuiManager* advAuiFrame::FindAuiManager(wxWindow* window)
{
    advAuiFrame* frame = FindAuiFrame(window);
    return frame ? frame->m_manager : nullptr;
}

advNotificationServer* advAuiFrame::FindNotificationServer(wxWindow* window)
{
    advAuiFrame* frame = FindAuiFrame(window);
    return frame ? frame->m_server : nullptr;
}

advMessage* advAuiFrame::GetNotificationMessage()
{
    advApp* app = advApp::GetApp();
    return app ? app->GetPanelMessageMain(this, false) : GetMessagePanel(false);
}

bool advAuiFrame::HoldsWindow(wxObject* object)
{
    // The nearest docking frame counts, so a window inside a docking frame nested in this one is
    // not held by this one. The class check comes first because it makes the cast valid.
    return object && object->IsKindOf(wxCLASSINFO(wxWindow)) && FindAuiFrame(static_cast<wxWindow*>(object)) == this;
}

// =========================================================== message pane

advMessage* advAuiFrame::GetMessagePanel(bool focus)
{
    if (!m_manager)
        return nullptr;
    wxAuiPaneInfo& pane = m_manager->GetPane(MESSAGE_PANE);
    // An unknown pane name yields a pane info that is not OK rather than a null, hence the IsOk
    // test. A pane holding another kind of window gives null through the cast.
    advMessage* sink = pane.IsOk() ? dynamic_cast<advMessage*>(pane.window) : nullptr;
    if (sink && focus)
    {
        if (!pane.IsShown())
        {
            pane.Show();
            // Show only marks the pane as visible; Update performs the layout, and it comes before
            // the focus is set.
            m_manager->Update();
        }
        pane.window->SetFocus();
    }
    return sink;
}

void advAuiFrame::OnMessageLine(advMessageEvent& event)
{
    advMessage::SafeAddLine(GetMessagePanel(false), event.GetString(), event.GetInt());
}

// =============================================================== commands

bool advAuiFrame::OnCommand(luaTable* command, luaTable* reply)
{
    if (!command)
        return false;
    const wxString key = command->GetString("key", "");
    if (key.empty())
        return false;
    return m_server && m_server->SendNotify(key, command, reply, false, 1, false) != 0;
}

// ============================================================== container

advAuiFrame* advAuiFrameContainer::Item(int index) const
{
    return index >= 0 && index < GetCount() ? m_frames[static_cast<size_t>(index)] : nullptr;
}

int advAuiFrameContainer::IndexOf(const advAuiFrame* frame) const
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    return it == m_frames.end() ? -1 : static_cast<int>(it - m_frames.begin());
}

bool advAuiFrameContainer::Remove(advAuiFrame* frame, bool deleteFrame)
{
    return RemoveAt(IndexOf(frame), deleteFrame);
}

bool advAuiFrameContainer::RemoveAt(int index, bool deleteFrame)
{
    advAuiFrame* frame = Item(index);
    // Tested apart from Item, whose null could also be a null pointer stored in the list. The -1
    // that Remove passes for an absent frame is refused here.
    if (index < 0 || index >= GetCount())
        return false;
    // Taken out before deletion, so the list never holds this entry while the frame's destructor
    // runs.
    m_frames.erase(m_frames.begin() + index);
    if (deleteFrame)
        delete frame;
    return true;
}

void advAuiFrameContainer::DeleteAll()
{
    // Frame destructors must not change this list, since that would invalidate the running loop.
    for (advAuiFrame* frame : m_frames)
        delete frame;
    m_frames.clear();
}
