// The rules of the timing window's order panes (start order, in race, finish
// order, rankings) and of its run statistics, without window: the row
// filters they send with "<ranking_load>", the orders and visible columns of
// their tables, the grid keys under which their grids keep a layout, the
// banner counts, the finish times a pane fills in, the running times of the
// competitors on course (wrapping at midnight, cut to tenths), the one DNF
// asked for a competitor over the maximum time, the rows a followed ranking
// shows, the lap warning line, the ski-jumping mark and its ranks, the looks
// of the cells and the "<on_course>" record.
//
// The pane windows (timing/gui) bind events and draw; everything they decide
// is here. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>

#include <wx/string.h>

class luaTable;
class sqlRow;
class sqlTable;
struct chronoBibTime;

namespace chronoOrderPaneRules
{
// ---- Row filters of "<ranking_load>" (each ends with a blank) ----
// Finish order: a start status, or an arrival (a time or a status). The
// start is read from Heure_depart_reelle, the column the ranking table has.
extern const wxString kFinishFilter;
// Start order: neither a start nor an arrival.
extern const wxString kStartFilter;
// In race: a start and no arrival.
extern const wxString kInRaceFilter;

// ---- Orders ----
extern const wxString kFinishOrder; // "Heure_arrivee_reelle Desc, Heure_depart_reelle Desc, Dossard"
extern const wxString kInRaceOrder; // "Heure_depart_reelle Desc"

// A pane table sorted by `order` before a few of its rows changed, sorted
// again: each row out of place moves to its place (the work grows with the
// rows and the places moved, not with a whole sort). Far out of order, the
// whole table is sorted. Answers the number of places moved. With `changed`
// (a row index), that row is the only one whose sort keys changed: it alone
// moves to its place, found by halves, and the other rows are not compared.
int Reorder(sqlTable& table, const wxString& order, int changed = -1);

// ---- Grid keys ----
// "/" + pane class + key context (+ "_TRACE" for a climb, ranking panes
// only) + "_training" in training mode.
wxString GridKey(const wxString& paneClass, const wxString& keyContext, bool training, bool trace = false);

// ---- Visible columns ----
wxString FinishColumns(const wxString& std, const wxString& ranking);
wxString StartColumns(const wxString& start, const wxString& std);
wxString InRaceColumns(const wxString& std, int run, int nbPena, const wxString& inrace);
wxString RankingColumns(const wxString& std, const wxString& ranking);

// ---- Banners ----
// "Départ [30]".
wxString CountText(const wxString& caption, int count);

// ---- Finish order ----
// Every row without an arrival (null, or a status other than 0) but with a
// start time of day takes its start as arrival; answers the rows changed.
int FillArrivalFromStart(sqlTable& table);
// The arrival a finish without time gets: the PC time of day plus the
// timing frame's clock offset, on the 24-hour circle.
int32_t ArrivalNow(int32_t offset);
// A finish "<bib_time>" shown in a finish-order row: the raw and run times,
// their ranks and differences and the totals as the record gives them
// (cells the table lacks are skipped). False for a row outside the table.
bool WriteFinishCells(sqlTable& table, int row, const chronoBibTime& time);

// ---- Lap warning line ----
// "12B : <time> - Lap 2 - Inter 1"; no " - Inter" part at the finish (-1).
wxString LapLine(int bib, int lap, int passage, const wxString& formattedTime);

// ---- In race ----
// The running time at `now` of a start at `start` (times of day): a start
// before midnight counts across it, the time is cut to tenths, and 1 stands
// for 0 (started this tenth).
int32_t RunningTime(int32_t now, int32_t start);
// What the tick does with a competitor on course.
enum class Running
{
    Started,  // within the first tenth: both columns 1, not listed
    Listed,   // running time shown and listed in "<on_course>"
    OverMax   // above the maximum time: a DNF is asked, not listed
};
Running Classify(int32_t running, int32_t maxTime);
// One DNF request per competitor: asked again only once his row changed
// (its start moved, or it left and came back).
class DnfRequests
{
public:
    // Whether a DNF should be asked now for the row with this start.
    bool ShouldAsk(const sqlRow* row, int32_t start);
    void Forget(const sqlRow* row) { m_asked.erase(row); }
    void Clear() { m_asked.clear(); }
    size_t GetCount() const { return m_asked.size(); }

private:
    std::unordered_map<const sqlRow*, int32_t> m_asked;
};
// The "<on_course>" record: "key", "clock" (the time of day cut to tenths)
// and "table", an array of {"bib", "time"} from the on-course table.
void WriteOnCourse(luaTable& record, int32_t clock, sqlTable* onCourse);

// ---- Followed ranking ----
// The rows a followed pane scrolls to for the row at `index` among `rows`:
// first the row `offset` above (0 near the top), then the row `offset`
// below (the last row near the bottom).
struct FollowRows
{
    int first = 0;
    int second = 0;
};
FollowRows Follow(int index, int rows, int offset);

// ---- Ski jumping ----
// A mark as typed: -1 when empty, the number read with "," as ".", 0 when
// it is not a number.
double ReadNote(const wxString& text);
// A run's mark into its row: when it differs from Note<run> it is written,
// the run's ranks Clt<run> moved (larger first), the points Pts summed over
// the runs (1 to `runs`, marks of -1 and below left out) and the overall
// rank Clt moved. False when nothing changed (or no such row).
bool SetNoteSaut(sqlTable& table, int row, int run, int runs, double note);

// ---- Cells ----
// Bold columns: "Tps…", "Clt…" and "Dossard", with `penalties` also "Pena…".
bool IsBoldColumn(const wxString& column, bool penalties);
// The bib's column, "Dossard".
bool IsBibColumn(const wxString& column);
// The in-race pane's running times, "Tps_tournant…".
bool IsRunningColumn(const wxString& column);
// A "Nt" cell (any case) is drawn empty.
bool IsNoTimeText(const wxString& text);
} // namespace chronoOrderPaneRules
