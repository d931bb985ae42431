// The message panel: a message grid and, unless the record's extra style
// says otherwise, a tool bar with "Annuler" (cancels the running work) and
// "Fermer" (hides the dialog or the docking pane holding the panel). The
// main window's message pane and the message dialog are such panels. An
// error line pops a hidden main pane up. Worker threads may call AddLine,
// AddLines, SetProgression and Show: the work is posted to the panel.
#pragma once

#include "advMessage.h"
#include "advPanel.h"

class advGridMessage;
class wxToolBar;

class advPanelMessage : public advPanel, public advMessage
{
public:
    // Extra-style bits of the construction record.
    enum
    {
        STYLE_NO_TOOLBAR = 1,
        STYLE_SMALL_TOOLS = 2
    };

    advPanelMessage() = default;
    explicit advPanelMessage(const advContext& context);
    advPanelMessage(const advPanelMessage&) = delete;
    advPanelMessage& operator=(const advPanelMessage&) = delete;

    bool CreateFromContext(const advContext& context);
    // Registers the creation of message panels from a construction record.
    static void RegisterConstruction();

    advGridMessage* GetGrid() const { return m_grid; }
    wxToolBar* GetToolBar() const { return m_toolBar; }

    // ---- advMessage ----
    void AddLine(const wxString& text, int type) override;
    void AddLines(const wxArrayString& lines) override;
    wxString GetProgression() const override;
    void SetProgression(const wxString& text) override;
    void Clear() override;
    void SetCancelled(bool cancelled) override;
    bool IsRunning() const override;
    // Inside a docking frame, shows or hides the pane; elsewhere the window.
    bool Show(bool show = true) override;

    bool GetLastLine(wxString& text, int& type) const;
    // A job's panel: "Fermer" is disabled while the work runs (between
    // SetCancelled(false) and SetCancelled(true)).
    void SetCloseLockedWhileRunning(bool locked) { m_lockClose = locked; }
    bool IsCloseLockedWhileRunning() const { return m_lockClose; }

    // Main-thread work.
    void DoAddLine(const wxString& text, int type);
    void DoSetProgression(const wxString& text);
    bool DoShow(bool show);

private:
    // Shows the docking pane holding the panel when it is hidden.
    void RevealPane();
    void OnTool(wxCommandEvent& event);
    void OnMessageLine(advMessageEvent& event);
    void OnProgression(advMessageEvent& event);
    void OnShow(advMessageEvent& event);
    // The tools for the running state (main thread).
    void UpdateTools(bool cancelled);

    advGridMessage* m_grid = nullptr;
    wxToolBar* m_toolBar = nullptr;
    bool m_lockClose = false;

    wxDECLARE_DYNAMIC_CLASS(advPanelMessage);
};
