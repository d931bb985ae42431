// The main window: the frame every window outside the timing and discipline
// windows starts from, and the only one that decides whether the program
// may end. It lays out the main tool bar, the home picture, the navigation
// panel on the left, the status pane at the bottom and the hidden main
// message pane; in training mode only the message and status panes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "advAuiFrame.h"
#include "advHook.h"

class advContext;
class advMessage;
class luaApp;
class wxAuiToolBarEvent;
class myBanner;
class myBaseQRX;
class myPanelNavigation;
class myPanelNavigationCreation;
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

    // Commands whose dialog or job another library provides (configuration
    // pages, downloads, list imports): the maker of the command's identifier
    // runs it. A command without maker is reported as not available; the
    // device dialog opens unless a maker stands for it. Tests install
    // recorders through a CommandMakerHook::Scope.
    using CommandMaker = std::function<bool(myAuiFrameMain& frame, int id)>;
    using CommandMakerHook = advHookMap<struct myMainCommandMakerTag, int, CommandMaker>;
    static CommandMaker SetCommandMaker(int id, CommandMaker maker)
    {
        return CommandMakerHook::Set(id, std::move(maker));
    }

    myAuiFrameMain() = default;
    ~myAuiFrameMain() override;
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

    // ---- Menu bar, tool bar and commands ----
    // The menu bar "menu_main" from the command tables; the one before it is
    // deleted.
    void CreateMenuMain();
    // The downloads pop-up, made anew each time (the caller's).
    wxMenu* CreateDownloadsMenu() const;
    // Runs a command of the main window as its menu entry or tool would.
    void RunCommand(int id);
    // The maintenance tools: each shows its file dialog (through the prompt
    // service), then works on the choice.
    // The reference-data downloads: the network's lists after their
    // confirmation, each job on its own thread.
    void StartDownload(int id);
    void RunSqlScript();
    void RunLuaScript();
    void CheckXmlDescription();
    void EditSettings();
    void ReloadSettings();
    void StartRemoteSupport(int which);
    // The Lua hosts the scripts run by RunLuaScript live in, until the
    // window goes (their windows, timers and bindings keep working); null
    // for a host already deleted with every other at shutdown.
    size_t GetLuaHostCount() const { return m_luaHosts.size(); }
    luaApp* GetLuaHost(size_t index) const;

    // ---- The ski-school work (myAuiFrameMainQRX.cpp) ----
    static const char* const PANE_COURSES_TOOLBAR; // "toolbar_cours_qrx"
    // Reopens the lessons database and builds anew the courses dashboard,
    // the pupils pane, the courses tool bar and its banner. Without lessons
    // database: the box "Aucune Connexion à la base Q.R.X. !" and no pane.
    bool OpenSkiSchool();
    // The week of the tool bar's date with its scenario text; false (nothing
    // loaded) without dashboard, date control or scenario text.
    bool RefreshCourses();
    // The floating pane of the competitions tree in creation mode
    // ("panel_navigation_competitition_creation", not dockable), made on
    // first use and shown.
    myPanelNavigationCreation* OpenNavigationCreation();
    // The pupils into the first selected competition of the shown
    // competitions lists (TransferPupilsTo).
    bool TransferPupils();
    // After a Yes (No by default), the pupils into the competition, then
    // "Ok" or the failure in an error box; false for a code of 0 or below,
    // on No, or when the transfer failed.
    bool TransferPupilsTo(int code);
    // That competition's code, -1 when none is selected.
    int SelectedCompetitionCode() const;

private:
    // The open competitions list pane of a list element, else null.
    panelGridCompetition* FindListPane(wxXmlNode* list) const;
    void CreateLayout();
    void ShowLists(bool calendar);
    void CreateToolBarMain();
    void OnPaneClose(wxAuiManagerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnDownloadsDropDown(wxAuiToolBarEvent& event);
    // The main message pane, shown: where the tools write.
    advMessage* ToolSink();
    void RemoveSkiSchoolPanes();
    void CreateToolBarCours(myBaseQRX* lessons);
    // The multiple choice of scenarios closed: its text is kept as the
    // profile's "scenario_actif" and the settings are saved.
    void OnScenarioCloseUp(wxCommandEvent& event);

    myBanner* m_banner = nullptr;
    // By id: the hosts' registry may delete them first (at shutdown).
    std::vector<int> m_luaHosts;
};
