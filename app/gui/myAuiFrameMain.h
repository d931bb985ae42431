// The main window: the frame every window outside the timing and discipline
// windows starts from, and the only one that decides whether the program
// may end. It lays out the main tool bar, the home picture, the navigation
// panel on the left, the status pane at the bottom and the hidden main
// message pane; in training mode only the message and status panes.
#pragma once

#include "advAuiFrame.h"

class advContext;
class myBanner;
class myPanelNavigation;
class panelGridCompetition;
class wxAuiManagerEvent;
class wxXmlNode;

class myAuiFrameMain : public advAuiFrame
{
    wxDECLARE_DYNAMIC_CLASS(myAuiFrameMain);

public:
    // Pane names other windows look the panes up by.
    static const char* const PANE_TOOLBAR;     // "toolbar_main"
    static const char* const PANE_HOME;        // "panel_accueil"
    static const char* const PANE_NAVIGATION;  // "panel_navigation_competitition"
    static const char* const PANE_LIST_PREFIX; // "panel_grid_competitition_"
    // Command of the tool bar's exit tool.
    static constexpr int ID_EXIT = 5006;

    myAuiFrameMain() = default;
    // From the record: its style (the default frame style when none) and
    // its label as title.
    explicit myAuiFrameMain(const advContext& context);

    // "<application> Version <version> - Saison <season> [<profile> : <engine>]".
    static wxString MakeTitle();

    myPanelNavigation* GetNavigationPanel() const;
    // Makes the node the navigation panel's current node and switches the
    // current database to the profile of its inherited "db" (empty and
    // "calend": the main database). False without navigation panel or node,
    // or when the database could not be switched.
    bool SelectNavigationNode(wxXmlNode* node);
    // The competitions list pane of a node's list (the node under the
    // "list_item" element above it), created on first use. Null for a null
    // node, a node without "list_item" above it, or a pane of that name
    // holding another window.
    panelGridCompetition* OpenPanelGridCompetition(wxXmlNode* node);
    // Brings the node's list pane forward (the home picture hidden), loads
    // the node into it, forced, and sets its caption. Null as above.
    panelGridCompetition* ShowNodeList(wxXmlNode* node, int number);
    // The list pane's caption for a node: the names from the top down
    // joined with " - ", then " : n épreuve(s)" and, with a filter on,
    // " (Filtre : m)". Set only when it changed, on a list already open.
    void UpdateListCaption(wxXmlNode* node);
    // Hides the named pane; the home picture comes back when the last
    // competitions list closes while the navigation pane is shown, and
    // closing "panel_config" saves the settings. False when the pane has no
    // window.
    bool ClosePane(const wxString& name);
    // The calendar's competitions lists (those whose node has "db" equal to
    // "calend") shown and the others hidden, or the reverse; the layout is
    // updated once.
    void ShowCalendarLists();
    void ShowCompetitionLists();
    // The band of the main tool bar; null in training mode.
    myBanner* GetBanner() const { return m_banner; }
    // Its title, pictures and colours (nothing without a banner).
    void SetBanner(const wxString& title, const wxString& leftPicture, const wxString& rightPicture,
                   const wxColour& text, const wxColour& start, const wxColour& end);

private:
    // The open competitions list pane of a list element, else null.
    panelGridCompetition* FindListPane(wxXmlNode* list) const;
    void CreateLayout();
    void ShowLists(bool calendar);
    void CreateToolBarMain();
    void OnPaneClose(wxAuiManagerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);

    myBanner* m_banner = nullptr;
};
