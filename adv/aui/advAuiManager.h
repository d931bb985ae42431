// The docking manager of every docking frame: the main message pane and the
// status pane, further floating message panes for long jobs, look-ups,
// showing, hiding, detaching and closing panes by window, name or name
// prefix, moving the active pane to a display, the frame's context menu
// handed to the active pane, and the pane attribute names scripts use to
// describe panes. A paint of the managed window draws only the captions,
// borders, sashes and buttons it uncovers. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>

class advPanel;
class advPanelMessage;
class wxMenu;
struct lua_State;

class advAuiManager : public wxAuiManager
{
public:
    // Pane names used by the frames.
    static const char* const MESSAGE_PANE;         // "adv_panel_message_main"
    static const char* const MESSAGE_PANE_PREFIX;  // "adv_panel_message_"
    static const char* const STATUS_PANE;          // "adv_panel_status"

    using PaneSetter = std::function<void(lua_State*, wxAuiPaneInfo&)>;

    explicit advAuiManager(wxWindow* managed = nullptr,
                           unsigned int flags = wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);

    // Hands the menu to the panel of the active pane (else the centre pane).
    virtual void AppendContextMenu(wxMenu* menu);

    // ---- Message and status panes ----
    // The main message pane, made hidden and floating on first call.
    advPanelMessage* AddMainMessagePane();
    advPanelMessage* CreateMainMessagePane(wxAuiPaneInfo info);
    // The main message panel; with show the pane is shown first.
    advPanelMessage* GetMessagePanel(bool show);
    // A floating message pane named with the program-wide counter.
    wxWindow* AddMessagePane(const wxString& caption, const wxString& bitmapName);
    wxWindow* AddMessagePaneWithInfo(wxAuiPaneInfo info);
    // The status pane at the bottom, on the outermost layer; the height is
    // the status bar's.
    bool AddStatusPane(wxWindow* statusPanel, int statusBarHeight);
    advPanel* GetStatusPanel();

    // ---- Look-ups ----
    wxAuiToolBar* GetToolBar(const wxString& name);
    wxAuiToolBar* GetAuiToolBar(const wxString& name) { return GetToolBar(name); }
    wxAuiPaneInfo& GetActivePane();
    wxAuiPaneInfo& GetCentrePane();
    wxAuiPaneInfo& FindPaneByPrefix(const wxString& prefix);
    wxString UniquePaneName(const wxString& prefix, int n);
    int CountPanes(const wxString& prefix);
    int CountPanesShown(const wxString& prefix, bool shown);

    // ---- Showing, hiding, detaching, closing ----
    bool HidePane(wxAuiPaneInfo& info);
    bool HidePaneByName(const wxString& name) { return HidePane(GetPane(name)); }
    bool HideWindow(wxWindow* window) { return HidePane(GetPane(window)); }
    bool ShowPane(wxAuiPaneInfo& info);
    bool ShowPaneByName(const wxString& name) { return ShowPane(GetPane(name)); }
    bool ShowWindow(wxWindow* window) { return ShowPane(GetPane(window)); }
    bool ShowPanesByPrefix(const wxString& prefix, bool show);
    // Every pane but the message panels; one update.
    void ShowAllPanes(bool show);
    // Hides, then takes the window out of the layout; the window is neither
    // destroyed nor reparented.
    bool DetachWindow(wxWindow* window, bool update);
    bool DetachPane(wxAuiPaneInfo& info, bool update) { return info.window && DetachWindow(info.window, update); }
    bool DetachPaneByName(const wxString& name, bool update) { return DetachPane(GetPane(name), update); }
    bool DetachPanesByPrefix(const wxString& prefix);
    // Queues a pane-close event; the managed frame's handlers decide what
    // closing means. False when the pane has no window.
    bool ClosePane(wxAuiPaneInfo& info);
    bool ClosePaneByName(const wxString& name) { return ClosePane(GetPane(name)); }
    bool CloseWindow(wxWindow* window) { return ClosePane(GetPane(window)); }

    // ---- Displays ----
    bool AppendScreenMenu(wxMenu* menu, int firstId, int dockId);
    bool MoveActivePaneToScreen(int index);

    // ---- Pane attributes from Lua tables ----
    static void InitPaneAttributes();
    static const std::map<std::string, PaneSetter>& GetPaneAttributes() { return paneAttributes; }
    // Applies every known key of the table at index; false (asserted) when
    // the value there is not a table.
    static bool ApplyPaneAttributes(lua_State* state, int index, wxAuiPaneInfo& info);

    // The shared counter's next value (tests and the download pane).
    static int NextMessagePaneNumber() { return ++s_messagePaneCounter; }

protected:
    // A floating pane's frame keeps its default font and colours
    // (advKeptAttributes): it is painted under its pane's every change.
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;

private:
    void OnPaneClose(wxAuiManagerEvent& event);
    // The library's rendering of the parts, skipping during a paint the
    // parts outside what the paint uncovers.
    void RenderUncovered(wxAuiManagerEvent& event);
    // The pane of a window: the library's null description when absent.
    static bool HasWindow(const wxAuiPaneInfo& info) { return info.IsOk() && info.window != nullptr; }

    static std::map<std::string, PaneSetter> paneAttributes;
    static int s_messagePaneCounter;
};
