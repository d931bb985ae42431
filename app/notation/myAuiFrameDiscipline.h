// The plan the discipline windows share (judged races, and the head-to-head
// formats built on it): one board per race of the window's table, alone in
// a centre pane or as pages of a notebook (the last one selected), the
// status pane, the window's own bus with the timing devices opened for it,
// the title taken from the current board, and the commands every such
// window offers: the competition backup of the current board's event
// ("sos" + event + ".sav" proposed), the time calculator, and leaving after
// a question, which closes only the timing windows this window opened.
//
// A derived window says how its boards are made, titled and named; the
// panes' names and captions are its own. Main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <wx/weakref.h>

#include "advAuiFrame.h"

class advAuiNotebook;
class advAuiToolBar;
class advBitmap;
class luaAppConsole;
class myBase;
class sqlRecord;
class sqlTable;
class vpeFrame;
class wxAuiNotebookEvent;
class wxMenu;

class myAuiFrameDiscipline : public advAuiFrame
{
public:
    // The races of the window: (Code_evenement, Code_epreuve) per board.
    using Races = std::vector<std::pair<int, int>>;
    // Where and how the boards are shown.
    struct Plan
    {
        wxString paneBoard;    // the single board's pane
        wxString paneNotebook; // the notebook's pane (two races or more)
        wxString caption;      // the single pane's caption
        wxString notebookCaption;
        wxString icon;         // both panes' icon
        wxString titleDefault; // the title without board
    };

    explicit myAuiFrameDiscipline(const advContext& context);
    ~myAuiFrameDiscipline() override;

    // The boards of the races (none, one pane, or a notebook), then the
    // status pane.
    void CreateBoards(const Races& races, const Plan& plan);
    // The selected notebook page, else the window of the single pane; null
    // without board.
    wxWindow* GetCurrentBoardWindow() const;
    advAuiNotebook* GetNotebook() const { return m_notebook; }
    // The current board's title, else the plan's default.
    void UpdateTitle();

    // The backup of the current board's event to the file the user
    // chooses; false without board, when cancelled or when it failed.
    bool SaveBackup();
    void ShowCalculator();
    // "Etes vous sûr de vouloir sortir ?"; on Yes the timing windows this
    // window opened are closed, its devices deleted and the window closed.
    bool QueryExit();

    // "Evénement <code> [<category>/<sex>/<distance>]" of a race row (the
    // sex left out when "T", the distance when empty).
    static wxString RaceTitle(const sqlRecord& race);
    // A report node ("edition/report" of that id) of `file` run in a new
    // maximised preview frame, child of `parent`, titled "<file> : Report
    // <id>", after `prepare` has set the report's globals; the frame, null
    // when it cannot be made.
    static vpeFrame* OpenReport(wxWindow* parent, const wxString& file, const wxString& report,
                                const std::function<void(luaAppConsole&)>& prepare);
    // OpenReport on a fresh copy of `source` loaded with the race, owned by
    // the report's state as "base", whose ranking (`build`, added to the
    // copy) is "body"; the copy's result tables are emptied.
    static vpeFrame* PrintRanking(wxWindow* parent, const myBase& source, int event, int race, const wxString& file,
                                  const wxString& report, const std::function<sqlTable*(myBase&)>& build);

    // A timing window this window opened: closed when it is left.
    void AddOwnTimingWindow(wxWindow* window);
    std::vector<wxWindow*> GetOwnTimingWindows() const;

    // The id of one of the window's named commands.
    virtual int GetCommandId(const char* command) const = 0;

protected:
    // The id of a named command: the ids follow `first` in the order of
    // `names` (an assertion and wxID_ANY for a name not among them).
    static int FindCommandId(const char* const* names, int count, int first, const char* command);
    // A picture of the program's images.
    static advBitmap Icon(const char* name);
    // A named command's menu item, with its picture.
    void AppendCommand(wxMenu* menu, const char* command, const char* label, const char* help,
                       const char* bitmap);
    // A tool bar named `name` for the window, its pictures 32 pixels wide;
    // null (an assertion) without a pane manager.
    advAuiToolBar* NewToolBar(const char* name);
    // The bar laid out and docked on top as the pane of its name, 40 pixels
    // high.
    void AddToolBarPane(advAuiToolBar* bar, const wxString& caption);
    // The plan's boards made, the window laid out and titled.
    void Start(const Races& races, const Plan& plan);

    // The board of a race, a child of `parent`.
    virtual wxWindow* CreateBoard(wxWindow* parent, int event, int race) = 0;
    virtual wxString GetBoardTitle(wxWindow* board) const = 0;
    // The title of a board's notebook page; the board's title unless a
    // window says otherwise.
    virtual wxString GetPageTitle(wxWindow* board) const { return GetBoardTitle(board); }
    virtual int GetBoardEvent(wxWindow* board) const = 0;

private:
    void OnPageChanged(wxAuiNotebookEvent& event);

    Plan m_plan;
    advAuiNotebook* m_notebook = nullptr;
    std::vector<wxWeakRef<wxWindow>> m_timingWindows;
};
