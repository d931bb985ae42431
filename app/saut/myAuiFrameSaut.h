// The ski-jumping window: one run of one event, judged on three docked pages
// (start order, judging, ranking) that talk through the window's own bus.
// The run's data and the answers on the bus are mySautRun's (no window); the
// window builds the panes, tool bar and banner, asks the questions (run
// reset, exit), opens the event's report and the competitor window, saves
// its layout (INI "/saut" "perspective") and hands F2 to the judging page.
//
// The judging page is made by the maker registered in JudgingPageHook; the
// window puts a plain page in its place when none is. The competitions list
// opens the window through the maker Install registers under
// myTimingLaunch::kMakerJumping (activity "SAUT", and "CN" with discipline
// "S"), after the run choice dialog when the launch asks for it.
#pragma once

#include <functional>
#include <memory>

#include "advAuiFrame.h"
#include "advHook.h"

class luaTable;
class myBase;
class mySautRun;
class mySautRunHost;
class panelSautClassement;
class panelSautRangDepart;
class sqlTable;
class vpeAuiToolBar;

class myAuiFrameSaut : public advAuiFrame
{
public:
    static constexpr int ID_EXIT = 6000;
    static constexpr int ID_COMPETITORS = 6001;
    static constexpr int ID_EDITION = 6002;
    static constexpr int ID_RESET_RUN = 6003;

    // The judging page of a window (its parent), null to keep the plain page.
    using JudgingPageMaker = std::function<wxWindow*(myAuiFrameSaut& frame)>;
    using JudgingPageHook = advHook<struct myAuiFrameSautJudgingTag, JudgingPageMaker>;

    // The window over a copy of `source` for the event's run; the first
    // ranking is built, the event named as judged and the bus bound.
    myAuiFrameSaut(const advContext& context, const myBase& source, int event, int run, int choice, int limit);
    ~myAuiFrameSaut() override;

    // Tool bar and banner, the three pages, the devices, the title.
    void Init();

    // The nearest ski-jumping window among a window and its parents.
    static myAuiFrameSaut* FindFrameSaut(wxWindow* window);
    myBase* GetBase() const;
    sqlTable* GetRanking() const;
    int GetCodeEvenement() const;
    int GetCodeManche() const;
    wxString GetBib() const;
    mySautRun& GetRun() const { return *m_run; }

    panelSautRangDepart* GetStartOrderPage() const { return m_startOrder; }
    panelSautClassement* GetRankingPage() const { return m_ranking; }
    wxWindow* GetJudgingPage() const { return m_judging; }

    // "Remise à zéro Manche" after its question; true when the run was erased.
    bool ResetRun();
    // The event's report as a floating pane; false for an activity code
    // refused or a missing file.
    bool OpenEdition();
    // The exit question; Yes saves the layout, deletes the devices and
    // closes the window.
    bool QueryExit();
    // F2 without Control: the judging page saves the current jump.
    bool ProcessKey(int code, bool control);

    // Registers the list's maker of the window.
    static void Install();

private:
    void CreateToolBars();
    void CreatePanes();
    void SetBannerText(const wxString& text);
    void OnMenuCommand(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCompetitors();

    std::unique_ptr<mySautRunHost> m_host;
    std::unique_ptr<mySautRun> m_run;
    vpeAuiToolBar* m_banner = nullptr;
    panelSautRangDepart* m_startOrder = nullptr;
    panelSautClassement* m_ranking = nullptr;
    wxWindow* m_judging = nullptr;
};
