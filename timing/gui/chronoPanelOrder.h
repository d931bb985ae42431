// The order panes of the timing window: the start order (`chronoPanelStart`,
// who is due at the start), the competitors on course (`chronoPanelInRace`,
// with their running times), the finish order (`chronoPanelFinish`, the
// latest arrival on top) and the rankings (`chronoPanelRanking`, in
// chronoPanelRanking.h). Each is a coloured banner above a read-only grid
// showing the pane's own copy of rows of the run's ranking table, which it
// asks the timing window for ("<ranking_load>" with the pane's row filter,
// "<bib_load>" for one bib) and keeps in step with the timing notifications.
//
// `chronoPanelOrder` is what they share: the banner and its resizing, the
// loading of the pane table and the grid key under which the grid keeps its
// layout, the requests on the frame's bus, the changed-cell repaint and the
// grids' context menu (the grid's standard entries only). What each pane
// decides without window is chronoOrderPaneRules'.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "advPanel.h"
#include "chronoGrid.h"
#include "chronoNotify.h"
#include "chronoOrderPaneRules.h"
#include "chronoPanes.h"
#include "sqlTable.h"

class advGridCellContext;
class advNotificationServer;
class chronoAuiFrame;
class chronoPanelInRace;
class chronoPanelOrder;
class chronoTimer;
class luaTable;
class vpeBanner;
class wxGridEvent;

// The grid of an order pane: read-only, one row-label column, cells drawn as
// its pane says, and a context menu of the grid's standard entries only.
class chronoGridOrder : public chronoGrid
{
public:
    chronoGridOrder() = default;
    // `labelType` 1 (hot rows coloured by the pane) or 5 (hot labels fade).
    chronoGridOrder(chronoPanelOrder* owner, int labelType);

    chronoPanelOrder* GetOwner() const { return m_owner; }
    // The pane's rows changed in place or were re-sorted: the grid shows them
    // again, its rows synchronised again when their number changed, the
    // columns too when theirs did (a selection never stays on a moved row).
    void ShowRows();
    // The standard entries at the mouse, without offering the event first.
    void PopupContextMenu() override;

protected:
    void OnCellContext(wxGridEvent& event);

    chronoPanelOrder* m_owner = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGridOrder);
};

class chronoGridFinish : public chronoGridOrder
{
public:
    chronoGridFinish() = default;
    explicit chronoGridFinish(chronoPanelOrder* owner) : chronoGridOrder(owner, advGrid::LABEL_NAME) {}
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGridFinish);
};

class chronoGridStart : public chronoGridOrder
{
public:
    chronoGridStart() = default;
    explicit chronoGridStart(chronoPanelOrder* owner) : chronoGridOrder(owner, advGrid::LABEL_NAME) {}
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGridStart);
};

// The in-race grid: its tick every 100 ms (chronoTicker) writes the running
// times, asks a DNF for a competitor over the maximum time and publishes
// "<on_course>".
class chronoGridInRace : public chronoGridOrder
{
public:
    chronoGridInRace() = default;
    explicit chronoGridInRace(chronoPanelInRace* owner);
    ~chronoGridInRace() override;

    // One tick; false (an assertion) inside another tick, or when nothing
    // could be done.
    bool Tick();
    void StopTimer();
    bool IsTimerRunning() const;
    // The competitors listed by the last tick ("bib", "time").
    const sqlTable& GetOnCourse() const { return m_onCourse; }
    chronoOrderPaneRules::DnfRequests& GetDnfRequests() { return m_dnf; }

private:
    // The running-time cells in view are drawn again.
    void RefreshRunningColumns();

    std::unique_ptr<chronoTimer> m_timer;
    sqlTable m_onCourse;
    chronoPanelInRace* m_pane = nullptr;
    chronoOrderPaneRules::DnfRequests m_dnf;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGridInRace);
};

class chronoPanelOrder : public advPanel, public chronoPane
{
public:
    chronoPanelOrder() = default;
    ~chronoPanelOrder() override;

    // Installs the maker of the start, in-race, finish and ranking panes on
    // the timing frame; other kinds go to the maker installed before.
    static void InstallMaker();

    sqlTable* GetTable() const { return m_table.get(); }
    sqlTable* GetMedals() const { return m_medals.get(); }
    chronoGridOrder* GetGrid() const { return m_grid; }
    vpeBanner* GetBanner() const { return m_banner; }
    const wxString& GetDiscipline() const { return m_discipline; }
    // The text of banner object 0.
    wxString GetBannerText() const;
    void SetBannerText(const wxString& text);
    // Colours as 0xRRGGBB of banner object 0's background and text.
    void SetBannerColours(uint32_t start, uint32_t end, uint32_t font);

    // How the pane's grid draws a cell of a column (hot colours, bold, texts).
    virtual void PrepareCell(advGridCellContext& context, int row, const wxString& column) = 0;

protected:
    // The shared construction: panel, grid (made by the caller, the pane
    // its parent), banner with its text object 0, sizer, banner resize and
    // changed-cell bindings.
    void Build(const advContext& context, const std::function<chronoGridOrder*()>& makeGrid, const wxString& text,
               uint32_t start, uint32_t end, uint32_t font);

    chronoAuiFrame* Frame() const;
    advNotificationServer* Bus() const;
    // A request to every taker, relayed and to the device scripts; false
    // when nobody took it.
    bool Request(const wxString& key, luaTable& request, luaTable& reply);
    // "<ranking_load>" with the filter (and this pane's signature); the
    // reply's "ranking", or null when nobody answered or the reply has none.
    sqlTable* LoadRanking(const wxString& filter, luaTable& reply);
    // "<bib_load>" for one bib; false when nobody answered.
    bool LoadBib(const wxString& bib, luaTable& reply);
    // The new pane table shown under the grid key; the previous table goes
    // once the grid has the new one.
    void InstallTable(std::unique_ptr<sqlTable> table, const wxString& key, wxGrid::wxGridSelectionModes mode);
    // The medals table of a "<ranking_load>" reply, copied (none: null).
    void KeepMedals(luaTable& reply);
    // The grid after one row of the pane table was added (`added`, wherever
    // the table's order put it) or removed from `row`, then the banner's
    // count (ShowCount).
    void ShowAddedRow(const sqlRow* added);
    void ShowRemovedRow(int row);
    // The row just appended to the pane table put in its place by `order`
    // (none: it stays last), then shown as ShowAddedRow does.
    void ShowAppendedRow(const wxString& order);
    // Every row of the pane table shown again, then the banner's count.
    void ShowAllRows();
    // The banner's count of rows, for the panes whose banner shows one.
    virtual void ShowCount() {}
    // Whether the program runs in training mode.
    static bool IsTraining();
    // A handler's checks: its own key, and a record when it reads one.
    static bool CheckKey(const wxString& key, const wxString& own);

    void OnBannerSize(wxCommandEvent& event);
    void OnCellChanged(wxGridEvent& event);

    vpeBanner* m_banner = nullptr;
    chronoGridOrder* m_grid = nullptr;
    std::unique_ptr<sqlTable> m_table;
    // The records of the pane's requests, kept and emptied for the next one.
    chronoRecordPool m_records;
    std::unique_ptr<sqlTable> m_medals;
    wxString m_discipline;
};

// The finish order: the competitors with an arrival (a time or a status),
// the latest on top ("Heure_arrivee_reelle Desc, Heure_depart_reelle Desc,
// Dossard"); bibs are found through a row map on "Dossard".
class chronoPanelFinish : public chronoPanelOrder
{
public:
    chronoPanelFinish() = default;
    explicit chronoPanelFinish(const advContext& context);

    chronoPaneKind GetChronoPaneKind() const override { return chronoPaneKind::Finish; }
    bool Reload();
    bool AddBib(const wxString& bib);
    int FindBib(const wxString& bib) const;
    void PrepareCell(advGridCellContext& context, int row, const wxString& column) override;

    bool OnNbInter(const wxString& key, luaTable* record, luaTable* reply);
    bool OnRunErase(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibInsert(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibDelete(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibTime(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibTimeLap(const wxString& key, luaTable* record, luaTable* reply);
    bool OnForerunnerTime(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibPenalty(const wxString& key, luaTable* record, luaTable* reply);
    bool OnForerunnerBestBaseTime(const wxString& key, luaTable* record, luaTable* reply);

private:
    // Sorted by the finish order, the row marked hot, the grid re-read.
    void ShowFinisher(int row);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoPanelFinish);
};

// The start order: the competitors without start and arrival, in start
// order ("order_start"), their count in the banner ("Départ [30]").
class chronoPanelStart : public chronoPanelOrder
{
public:
    chronoPanelStart() = default;
    explicit chronoPanelStart(const advContext& context);

    chronoPaneKind GetChronoPaneKind() const override { return chronoPaneKind::Start; }
    bool Reload();
    bool AddBib(const wxString& bib);
    bool RemoveBib(const wxString& bib);
    const wxString& GetStartOrder() const { return m_order; }
    void PrepareCell(advGridCellContext& context, int row, const wxString& column) override;

    bool OnRunErase(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibInsert(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibDelete(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibNext(const wxString& key, luaTable* record, luaTable* reply);
    bool OnPassageAdd(const wxString& key, luaTable* record, luaTable* reply);

private:
    void ShowCount() override;

    wxString m_order;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoPanelStart);
};

// The competitors on course, the latest starter on top, with their running
// times ("Chrono Tournant", "Tps Tournant") and their count in the banner.
class chronoPanelInRace : public chronoPanelOrder
{
public:
    chronoPanelInRace() = default;
    explicit chronoPanelInRace(const advContext& context);
    ~chronoPanelInRace() override;

    chronoPaneKind GetChronoPaneKind() const override { return chronoPaneKind::InRace; }
    bool Reload();
    // Puts a competitor on course with a start time of day (-1: none).
    bool AddBib(const wxString& bib, int32_t start);
    bool RemoveBib(const wxString& bib);
    chronoGridInRace* GetInRaceGrid() const { return static_cast<chronoGridInRace*>(m_grid); }
    void PrepareCell(advGridCellContext& context, int row, const wxString& column) override;

    bool OnNbInter(const wxString& key, luaTable* record, luaTable* reply);
    bool OnRunErase(const wxString& key, luaTable* record, luaTable* reply);
    bool OnPassageAdd(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibNext(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibInsert(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibDelete(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibTime(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibTimeLap(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibPenalty(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibRunning(const wxString& key, luaTable* record, luaTable* reply);

private:
    void ShowCount() override;
    friend class chronoGridInRace;
    wxString m_caption;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoPanelInRace);
};
