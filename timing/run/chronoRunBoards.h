// What the run-time engine asks of the world around it, without window: the
// timing window that holds it (`chronoRunHost`: its clock offset, its timing
// points' settings, its passage panes' current bibs and banners, the
// live-results broadcast) and the bracket boards of the discipline windows
// that open a timing window for one heat (`chronoParallelBoard`,
// `chronoDuelBoard`). The windows implement them; tests use recording
// doubles. Every call is made on the main thread.
#pragma once

#include <cstdint>

#include <wx/string.h>

class luaTable;
class myBase;
class sqlTable;

class chronoRunHost
{
public:
    virtual ~chronoRunHost() = default;

    // The timing frame's clock offset (device clock minus PC time of day).
    virtual int32_t GetClockOffset() = 0;
    // "bib_count_max" of a timing point's settings (1 when none).
    virtual int GetBibCountMax(int passage) = 0;
    // The live-results clients, when the window has a broadcast server.
    virtual bool HasBroadcast() = 0;
    virtual void SendBroadcast(luaTable& record) = 0;

    // ---- Passage panes (timing points 0, -1, n) ----
    virtual bool HasPassagePane(int passage) = 0;
    // The pane's last row that has a bib (bib, time of day or status, Seq);
    // false when the pane has none or does not exist.
    virtual bool GetLastBibRow(int passage, wxString& bib, int32_t& time, int32_t& seq) = 0;
    // The parallel banner's result text with its colour state, and its
    // second (chrono) text.
    virtual void SetParallelResult(int passage, const wxString& text, int state) = 0;
    virtual void SetParallelTime(int passage, const wxString& text) = 0;
    // The pane's bib list takes the bib (emptied first with `clear`).
    virtual void PutBibInCombo(int passage, const wxString& bib, bool clear) = 0;
    // The pane's first row holding the bib gives it up; false when none.
    virtual bool CancelBib(int passage, const wxString& bib) = 0;
    // The start, in-race and first ranking panes load their content again.
    virtual void ReloadPanels() = 0;
    virtual void SetTitle(const wxString& title) = 0;
};

// The parallel (and knock-out) bracket board hosting the heat.
class chronoParallelBoard
{
public:
    virtual ~chronoParallelBoard() = default;

    virtual int GetCodeEvenement() = 0;
    virtual int GetCodeEpreuve() = 0;
    // The board's database object and ranking table (not owned by the timing
    // window).
    virtual myBase* GetBase() = 0;
    virtual sqlTable* GetTableRanking() = 0;
    // The tour's maximum gap (ms), its runs, the number of tours.
    virtual int GetNombreDePortes(int tour) = 0;
    virtual int GetNbRun(int tour) = 0;
    virtual int GetNbTour() = 0;
    // The parallel type code handed to myBase::GetCellParallele.
    virtual int GetTypeParallel() = 0;
    // The run-time and difference format, and the chrono format.
    virtual wxString GetFormatDiff() = 0;
    virtual wxString GetFormatChrono() = 0;
    // Redraws one cell (course 76 "L" or 82 "R"), or the tours first..last.
    virtual void RefreshTime(int tour, int duel, int course, int run) = 0;
    virtual void RefreshTours(int first, int last, int flag) = 0;
};

// The duel board hosting the duel.
class chronoDuelBoard
{
public:
    virtual ~chronoDuelBoard() = default;

    virtual myBase* GetBase() = 0;
    virtual wxString GetTitle() = 0;
    // The ranking table of one duel (the board's).
    virtual sqlTable* CreateRankingDuel(int round, int duel) = 0;
    // The time of a bib in a duel; true when stored.
    virtual bool SetTimeByBib(int round, int duel, int bib, int32_t time) = 0;
};
