/*
 * Wraps a message grid in a panel with an optional tool bar and passes the sink calls on to that
 * grid, which keeps the lines, the progression and the cancelled flag. Adding lines, setting the
 * progression and showing the panel first offer the work to a Forward function; when that
 * declines, the work is done on the spot. Posted events come back through the handlers bound at
 * the end of CreateFromContext. Until that method has built the grid its pointer is null, so the
 * methods test it before use.
 */
#include "advPanelMessage.h"

#include <wx/aui/framemanager.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/toolbar.h>

#include "advApp.h"
#include "advAppFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDialog.h"
#include "advGridMessage.h"

wxIMPLEMENT_DYNAMIC_CLASS(advPanelMessage, advPanel);

namespace
{
// Tested before the plain panel (rank 2), which it derives from.
constexpr int kPanelMessageRank = 1;

// The cast is unchecked: the registration below pairs this function with the class information of
// advPanelMessage, so the object must be one.
bool CreatePanelMessageWindow(wxObject* object, const advContext& context)
{
    return static_cast<advPanelMessage*>(object)->CreateFromContext(context);
}
} // namespace

advPanelMessage::advPanelMessage(const advContext& context) { CreateFromContext(context); }

void advPanelMessage::RegisterConstruction()
{
    advContext::RegisterCreator(kPanelMessageRank, wxCLASSINFO(advPanelMessage), &CreatePanelMessageWindow);
}

// The base window has to exist first, since the grid and the tool bar take it as parent. On
// failure both pointers stay null.
bool advPanelMessage::CreateFromContext(const advContext& context)
{
    if (!advPanel::CreateFromContext(context))
        return false;
    // Panels built on one table show the same lines.
    advContext gridContext;
    gridContext.SetParent(this).SetSqlTable(context.GetSqlTable());
    m_grid = new advGridMessage(gridContext);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    // The bits combine, but the missing tool bar wins: 0 gives 32 x 32 tools, 2 gives 16 x 16, and
    // 3 returns early with m_toolBar null.
    const long extra = context.GetStyleEx(0);
    if (extra & STYLE_NO_TOOLBAR)
    {
        // No handler: posted lines travel on to the parents.
        SetSizer(sizer);
        return true;
    }

    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT);
    const bool small = (extra & STYLE_SMALL_TOOLS) != 0;
    const advBitmap cancel(small ? "16x16_cancel.png" : "32x32_cancel.png", wxBITMAP_TYPE_PNG);
    const advBitmap close(small ? "16x16_close.png" : "32x32_close.png", wxBITMAP_TYPE_PNG);
    m_toolBar->SetToolBitmapSize(small ? wxSize(16, 16) : wxSize(32, 32));
    m_toolBar->AddTool(wxID_CANCEL, "Annuler", cancel, wxString(), wxITEM_NORMAL);
    m_toolBar->AddStretchableSpace();
    m_toolBar->AddTool(wxID_CLOSE, "Fermer", close, wxString(), wxITEM_NORMAL);
    m_toolBar->EnableTool(wxID_CANCEL, false);
    m_toolBar->Realize();
    sizer->Add(m_toolBar, 0, wxEXPAND);
    SetSizer(sizer);

    // Tool clicks arrive as menu events. No identifier is given, so OnTool receives each menu
    // command that reaches the panel.
    Bind(wxEVT_MENU, &advPanelMessage::OnTool, this);
    Bind(advEVT_MESSAGE_LINE, &advPanelMessage::OnMessageLine, this, GetId());
    Bind(advEVT_MESSAGE_PROGRESSION, &advPanelMessage::OnProgression, this, GetId());
    Bind(advEVT_MESSAGE_SHOW, &advPanelMessage::OnShow, this, GetId());
    return true;
}

// ---------------------------------------------------------------- the sink

void advPanelMessage::AddLine(const wxString& text, int type)
{
    // A true answer means the line was handed over; adding it here as well would show it twice.
    if (!ForwardLine(GetEventHandler(), GetId(), this, text, type))
        DoAddLine(text, type);
}

void advPanelMessage::AddLines(const wxArrayString& lines)
{
    if (!ForwardLines(GetEventHandler(), GetId(), this, lines) && m_grid)
        m_grid->DoAddLines(lines);
}

wxString advPanelMessage::GetProgression() const { return m_grid ? m_grid->GetProgression() : wxString(); }

void advPanelMessage::SetProgression(const wxString& text)
{
    if (!ForwardProgression(GetEventHandler(), GetId(), this, text))
        DoSetProgression(text);
}

void advPanelMessage::Clear()
{
    if (m_grid)
        m_grid->Clear();
}

void advPanelMessage::SetCancelled(bool cancelled)
{
    // The flag at once (the work's thread reads it); the tools on the main
    // thread, where windows may be touched.
    if (m_grid)
        m_grid->SetCancelled(cancelled);
    if (wxThread::IsMain())
        UpdateTools(cancelled);
    else
        CallAfter(&advPanelMessage::UpdateTools, cancelled);
}

// SetCancelled(false) enables "Annuler" and, with the lock on, disables "Fermer";
// SetCancelled(true) reverses both. Without the lock "Fermer" is left alone.
void advPanelMessage::UpdateTools(bool cancelled)
{
    if (!m_toolBar)
        return;
    m_toolBar->EnableTool(wxID_CANCEL, !cancelled);
    if (m_lockClose)
        m_toolBar->EnableTool(wxID_CLOSE, cancelled);
}

bool advPanelMessage::IsRunning() const { return m_grid ? m_grid->IsRunning() : true; }

bool advPanelMessage::Show(bool show)
{
    if (ForwardShow(GetEventHandler(), GetId(), this, show))
        return true;
    return DoShow(show);
}

bool advPanelMessage::GetLastLine(wxString& text, int& type) const
{
    if (m_grid)
        return m_grid->GetLastLine(text, type);
    text.clear();
    type = 0;
    return false;
}

// ---------------------------------------------------------------- main-thread work

void advPanelMessage::RevealPane()
{
    wxAuiManager* manager = advAppFrame::FindAuiManager(this);
    if (!manager)
        return;
    // A manager that does not hold this panel answers with an invalid pane, which IsOk filters
    // out.
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (pane.IsOk() && !pane.IsShown())
    {
        pane.Show();
        manager->Update();
    }
}

// What follows the adding depends on the panel the application names as its last. If that is
// another one, its grid is reloaded only when both show the same table, and the method returns
// without revealing a pane, even for an error. If it is this panel, or there is none, an error
// line reveals the pane.
void advPanelMessage::DoAddLine(const wxString& text, int type)
{
    if (m_grid)
        m_grid->DoAddLine(text, type);
    advApp* app = advApp::GetApp();
    advMessage* main = app ? app->GetPanelMessageLast() : nullptr;
    if (main && main != this)
    {
        // Another panel over the same table shows the new rows too.
        auto* panel = dynamic_cast<advPanelMessage*>(main);
        if (panel && panel->m_grid && m_grid && panel->m_grid->GetMessageTable() == m_grid->GetMessageTable())
            panel->m_grid->Reload();
        return;
    }
    if (type == advMESSAGE_ERROR)
        RevealPane();
}

void advPanelMessage::DoSetProgression(const wxString& text)
{
    RevealPane();
    if (m_grid)
        m_grid->DoSetProgression(text);
}

bool advPanelMessage::DoShow(bool show)
{
    wxAuiManager* manager = advAppFrame::FindAuiManager(this);
    wxAuiPaneInfo* pane = manager ? &manager->GetPane(this) : nullptr;
    // The manager shows the window itself during Update: only a change of
    // the pane's state goes through it, the rest is the window's own Show.
    if (pane && pane->IsOk() && pane->IsShown() != show)
    {
        // The state must change before Update: the manager then calls Show on this window, finds
        // the state equal to the request, and the nested call ends in the base Show instead of
        // updating again.
        pane->Show(show);
        manager->Update();
        return true;
    }
    // Qualified on purpose: the panel's own Show would lead back here without end.
    return advPanel::Show(show);
}

void advPanelMessage::OnTool(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case wxID_CLOSE:
        if (auto* dialog = dynamic_cast<advDialog*>(GetParent()))
            dialog->Hide();
        else if (wxAuiManager* manager = advAppFrame::FindAuiManager(this))
        {
            wxAuiPaneInfo& pane = manager->GetPane(this);
            if (pane.IsOk())
            {
                pane.Hide();
                manager->Update();
            }
        }
        break;
    case wxID_CANCEL:
        if (m_toolBar)
            m_toolBar->EnableTool(wxID_CANCEL, false);
        // Only raises the flag that IsRunning reports; it stops no thread.
        SetCancelled(true);
        break;
    default: break; // consumed
    }
}

void advPanelMessage::OnMessageLine(advMessageEvent& event) { DoAddLine(event.GetString(), event.GetInt()); }

void advPanelMessage::OnProgression(advMessageEvent& event)
{
    if (m_grid)
        m_grid->DoSetProgression(event.GetString());
}

void advPanelMessage::OnShow(advMessageEvent& event) { DoShow(event.GetInt() == 1); }
