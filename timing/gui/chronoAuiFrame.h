// The timing frame: the docking frame under the timing window of one run.
// It lays out the timing panes (one passage pane per timing point, the
// start-order, in-race, finish-order and ranking panes, the message pane),
// finds them again among its panes and the windows floated out of it, floats
// and docks the passage panes, routes the device impulses to the passage
// pane of their timing point (chronoImpulseRouter), keeps the clock offset
// between the timing devices and the PC, and turns the timing keys (Space,
// F1 to F12 with Ctrl and Shift, Ctrl+F) into keyboard impulses and pane
// actions, even while a text field has the focus.
//
// The timing window derives from it: it builds the layout of its timing mode
// with the builders here, and stores the passage rows the panes hand it
// (StorePassage, UpdatePassage). The pane windows come from a maker that the
// panes' library installs; panes are found by what they are (chronoPane),
// never by pane name, and a floated passage pane still belongs to its frame.
//
// Timing modes: 0 "std", 1 "net_time" (the standard family), 2
// "parallel_diff", 3 "parallel_total", 4 "parallel_lnt", 5 "kosystem", 6
// "team_event_diff", 7 "team_event_total" (the parallel family), 8 "duel".
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "advAuiFrame.h"
#include "advChronoMode.h"
#include "chronoFrameRules.h"
#include "chronoImpulseRouter.h"
#include "chronoPanes.h"

class advPanelMessage;
class luaTable;
class chronoAuiFrame;
class myBase;
class sqlTable;

// Makes a pane's window with the frame as parent; null when it cannot. The
// window is a chronoPane of the kind asked (a passage pane a chronoPassagePane).
using chronoPaneMaker = std::function<wxWindow*(chronoAuiFrame& frame, const chronoPaneRequest& request)>;

class chronoAuiFrame : public advAuiFrame, public advChronoMode, public chronoFrameRules, private chronoImpulseTarget
{
public:
    // Pane names.
    static const char* const PANE_START;   // "chrono_panel_start"
    static const char* const PANE_INRACE;  // "chrono_panel_inrace"
    static const char* const PANE_FINISH;  // "chrono_panel_finish"
    static const char* const PANE_RANKING; // "chrono_panel_ranking"

    // For creation by class name: no window.
    chronoAuiFrame();
    // The frame window from the record (title, icon, docking manager). With a
    // bus it shares that one (not owned), else it makes its own; it binds
    // "<passage_add>", "<offset_time_load>" and "<offset_time_reset>" on it.
    chronoAuiFrame(const advContext& context, int mode, advNotificationServer* server = nullptr);
    ~chronoAuiFrame() override;

    // ---- Identity ----
    // The first timing frame among the window's parents (the window itself
    // not tested); null when none.
    static chronoAuiFrame* FindChronoFrame(wxWindow* window);
    // The nearest docking frame of the window (the window included) when it
    // is a timing frame; null otherwise.
    static chronoAuiFrame* GetChronoFrame(wxWindow* window);
    // The timing frames among the application's frames.
    static int CountFrames();
    // The first timing frame of the application's frame list; null when none.
    static chronoAuiFrame* GetFirstFrame();
    // Takes every timing frame out of the application's list, closes and
    // destroys it, the last first; returns how many.
    static int CloseAll();

    // ---- Mode and settings (the modes' words and families, the heat keys:
    // chronoFrameRules) ----
    using chronoFrameRules::GetTimingModeWord;
    using chronoFrameRules::IsModeParallel;
    using chronoFrameRules::IsModeStandard;
    int GetTimingMode() const { return m_mode; }
    int GetModeChrono() const override { return m_mode; }
    wxString GetTimingModeWord() const { return GetTimingModeWord(m_mode); }
    bool IsModeParallel() const { return IsModeParallel(m_mode); }
    bool IsModeStandard() const { return IsModeStandard(m_mode); }
    // The intermediate count: -1 until the timing window's layout sets it.
    int GetNbInter() const { return m_nbInter; }
    void SetNbInter(int count) { m_nbInter = count; }
    // The timekeeper's maximum run time in ms, 0 for none.
    int GetMaxTime() const { return m_maxTime; }
    void SetMaxTime(int ms) { m_maxTime = ms; }
    // "bib_count_max" of the INI group "/chrono_passage_<point>_mode_<word>", default 1.
    int GetBibCountMax(int passage) const;
    // Whether the start, the finish or an intermediate pane takes several bibs.
    bool HasMultiBibPassage();

    // ---- Panes ----
    // Installs the maker of pane windows and returns the previous one.
    static chronoPaneMaker SetPaneMaker(chronoPaneMaker maker);
    // Builders: each makes the pane's window and adds it to the docking
    // manager without updating it (the caller does); null when no window was made.
    wxWindow* CreatePanelPassage(const wxString& caption, int passage, bool newestFirst);
    wxWindow* CreatePanelPassageStart();
    wxWindow* CreatePanelPassageFinish();
    // Adds a passage pane's window as a centre pane; false for a window that
    // is no passage pane.
    bool AddPanePassage(wxWindow* window, const wxString& caption);
    wxWindow* CreatePanelStart(const wxString& caption, int minWidth, int minHeight);
    wxWindow* CreatePanelInRace(const wxString& caption, int minHeight);
    wxWindow* CreatePanelFinish(const wxString& caption, int minHeight);
    wxWindow* CreatePanelRanking(const wxString& caption, int minHeight, const wxString& sortColumn, bool firstFlag,
                                 bool secondFlag);
    advPanelMessage* CreatePanelMessage();
    // The standard layout (sizes from the INI group "/chrono"): no passage
    // pane in mode net_time. The duel layout (group "/chrono_duel") has no
    // ranking pane.
    void CreatePanesStandard();
    void CreatePanesDuel();

    // Finders. A passage pane is looked for among the docked panes, then the
    // floated windows: routing, keys and storing go on while it floats.
    chronoPassagePane* GetPanelPassage(int passage);
    wxWindow* GetPanelPassageWindow(int passage);
    wxWindow* GetPanelStart() { return FindDockedPane(chronoPaneKind::Start, 0); }
    wxWindow* GetPanelInRace() { return FindDockedPane(chronoPaneKind::InRace, 0); }
    wxWindow* GetPanelFinish() { return FindDockedPane(chronoPaneKind::Finish, 0); }
    wxWindow* GetPanelRanking(int index) { return FindDockedPane(chronoPaneKind::Ranking, index); }
    int CountPanelsPassage();
    // Every passage pane, docked then floated.
    std::vector<chronoPassagePane*> GetPanelsPassage();

    // Removal (hidden and taken out of the layout, not destroyed) and
    // arrangement; without `update` the caller lays the frame out after.
    bool DetachPanelPassage(int passage, bool update = true);
    bool DetachPanelPassageStart(bool update = true) { return DetachPanelPassage(0, update); }
    bool DetachPanelPassageFinish(bool update = true) { return DetachPanelPassage(-1, update); }
    bool DetachPanelStart(bool update = true) { return DetachWindow(GetPanelStart(), update); }
    bool DetachPanelInRace(bool update = true) { return DetachWindow(GetPanelInRace(), update); }
    bool DetachPanelFinish(bool update = true) { return DetachWindow(GetPanelFinish(), update); }
    bool DetachPanelRanking(bool update = true) { return DetachWindow(GetPanelRanking(0), update); }
    void DetachAllPanes();
    // The passage panes in frames of their own (800 × 600 at offset + 100,
    // offsets 0, 64, 128 …), and back into the layout.
    void FloatPanesPassage();
    void DockPanesPassage();
    bool IsPassageVertical() const { return m_vertical; }
    // Layer 0 for every passage pane (stacked), else its timing point (side
    // by side; 9999 for the finish).
    void SetPassageVertical(bool vertical);

    // ---- Traffic light (0 green, 1 orange, 2 red) ----
    // Every docked passage pane; a pane floated into a window of its own
    // keeps its light.
    void SetTrafficLight(int state);
    // Green becomes orange, anything else green, as the start pane (else the
    // first passage pane) shows.
    void ToggleTrafficLight();

    // ---- Clock ----
    bool SynchroniseClock(int32_t deviceTime) { return m_router.SynchroniseClock(deviceTime); }
    int GetClockOffset() const { return m_router.GetClockOffset(); }
    bool IsClockSynchronised() const { return m_router.IsClockSynchronised(); }
    // The next device impulse synchronises the clock again.
    void ResetClock() { m_router.ResetClock(); }
    // The PC time of day plus the offset, wrapped.
    int32_t GetDeviceTimeOfDay() const { return m_router.GetDeviceTimeOfDay(); }
    // The offset of the timing frame above the window, 0 when none.
    static int GetClockOffsetOf(wxWindow* window);
    // False when the time is no time of day or no timing frame is above the window.
    static bool SynchroniseClockOf(wxWindow* window, int32_t time);

    // ---- Notifications ----
    bool OnPassageAdd(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnOffsetTimeLoad(const wxString& key, luaTable* payload, luaTable* reply);
    // A reset relayed from another workstation is ignored (false).
    bool OnOffsetTimeReset(const wxString& key, luaTable* payload, luaTable* reply);
    // A row stored or changed on another workstation, to the pane of its
    // point; false when there is none.
    bool ForwardPassageInsert(luaTable* payload);
    bool ForwardPassageUpdate(luaTable* payload);

    // ---- Timing keys ----
    // True when the key was used (the frame's key hook then keeps it from
    // the focused control).
    virtual bool ProcessKeyChrono(wxKeyEvent& event);

    // ---- Storing passage rows (the timing window's) ----
    // Stores a row of a pane's passage table (-1: the table's record) and
    // returns its Seq, -1 when nothing was stored.
    virtual int32_t StorePassage(sqlTable* table, int row);
    // Writes a changed row back; true on success.
    virtual bool UpdatePassage(sqlTable* table, int row);
    // Stores a new row whose bib row `releasedRow` of `released` gives up
    // (already changed in memory: Dossard null, the bib in Dossard_anc):
    // both are written or neither. Without `released`, StorePassage.
    virtual int32_t StorePassageReleasing(sqlTable* table, int row, sqlTable* released, int releasedRow);
    // Writes back a changed row and another row of the same table that gave
    // its bib up to it: both or neither. Without another row (-1), UpdatePassage.
    virtual bool UpdatePassageReleasing(sqlTable* table, int row, int releasedRow);
    // The database of the run being timed; none here (the timing window's).
    virtual myBase* GetBase() const { return nullptr; }
    // Whether the timing window's database writes nothing (a read-only
    // station); false here.
    virtual bool IsNoWrite() const { return false; }
    // Copies the stored passages of a timing point of another competition
    // (same run) into this run's point `passage` under new Seq numbers; the
    // timing window's, false here.
    virtual bool ImportPassages(int sourceEvent, int sourcePassage, int passage);
    // Loads the run again (the timing window's after a bib count change);
    // false here.
    virtual bool ReloadRun() { return false; }
    // A new start for a bib (the passage grid's re-run); the timing
    // window's, false here.
    virtual bool ReRunBib(const wxString& /*bib*/) { return false; }

    // ---- Results in a pane's copy of the ranking table (the timing
    // window's; false here, where there is no database) ----
    // A finish "<bib_time>" record into a row: the raw time "time_chrono"
    // with its ranks, the run time and totals, the differences measured from
    // the best of each shown column, and in a ski-school race the row's medal
    // against "base_time" with the medal table and the discipline.
    virtual bool SetRankingFinishTime(sqlTable* /*table*/, int /*row*/, luaTable& /*record*/,
                                      const sqlTable* /*medals*/, const wxString& /*discipline*/)
    {
        return false;
    }
    // An intermediate "time" of the record ("code_manche", "passage") with
    // its ranks over the pane's table.
    virtual bool SetRankingInterTime(sqlTable* /*table*/, int /*row*/, luaTable& /*record*/) { return false; }
    // An intermediate result as the record announces it (its ranks and difference).
    virtual bool SetInterTime(sqlTable* /*table*/, int /*row*/, luaTable& /*record*/) { return false; }
    // A lap time of a row with its rank.
    virtual bool SetLapTime(sqlTable* /*table*/, int /*passage*/, int /*lap*/, int /*row*/, int32_t /*time*/)
    {
        return false;
    }
    // Every row's medal of run `run` against a base time.
    virtual bool ComputeMedals(sqlTable* /*table*/, int /*run*/, int32_t /*baseTime*/, const sqlTable* /*medals*/,
                               const wxString& /*discipline*/)
    {
        return false;
    }
    // The database's time display format; empty without database.
    virtual wxString GetFormatChrono() const { return wxString(); }

private:
    // ---- chronoImpulseTarget ----
    advNotificationServer* GetImpulseBus() override { return GetNotificationServer(); }
    chronoPassagePane* FindPassagePane(int passage) override { return GetPanelPassage(passage); }
    advMessage* GetImpulseSink() override { return GetNotificationMessage(); }

    void OnCharHook(wxKeyEvent& event);
    wxWindow* MakePane(const chronoPaneRequest& request);
    wxWindow* FindDockedPane(chronoPaneKind kind, int index);
    bool DetachWindow(wxWindow* window, bool update);
    // The pane info of a right-docked pane of the layout.
    wxAuiPaneInfo SidePaneInfo(const wxString& name, const wxString& caption, int position) const;
    // A pane of the kind made and docked on the right as `name`.
    wxWindow* CreateSidePane(chronoPaneKind kind, const wxString& name, const wxString& caption, int position,
                             const wxSize& minSize);
    // The sizes of a layout from its INI group; the start-order pane's width
    // defaults to the display's width divided by `widthDivisor`.
    LayoutSizes ReadLayoutSizes(const char* group, int widthDivisor) const;
    // Builds the panes of a layout in their order.
    void CreateLayout(const std::vector<chronoPaneRequest>& panes);

    int m_mode = MODE_STD;
    int m_nbInter = -1;
    bool m_vertical = true;
    bool m_newestFirst = true;
    int m_maxTime = 0;
    chronoImpulseRouter m_router{*this};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoAuiFrame);
};
