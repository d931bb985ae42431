// The heats of the parallel family, of the knock-out and of the duel modes:
// lane times and the capped difference between the lanes stored in the heat
// rows of Resultat_Parallele, shown on the finish panes' banners, and the
// bracket boards told what to redraw. The heat is chosen by a reload, which
// takes the board's database object and ranking table.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "advNotificationServer.h"
#include "advTools.h"
#include "chronoFrameRules.h"
#include "chronoNotify.h"
#include "chronoRunEngine.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
using N = chronoNotify;

// A number means a pane only together with its layout: -1 is the right finish here but the left
// finish in the total layout. ComputeParallelDiff picks the pair from the mode, so the two sets
// must not be mixed in one call.
constexpr int kLeftDiff = 0;   // left finish, difference layout
constexpr int kRightDiff = -1; // right finish, difference layout
constexpr int kLeftStart = 0;  // total layout
constexpr int kRightStart = 1;
constexpr int kLeftFinish = -1;
constexpr int kRightFinish = 2;

// A difference cut towards zero to the precision.
int32_t TruncateSigned(int32_t value, int precision)
{
    // The cut is made on the magnitude so that both lanes stay mirrored: at precision 10, 1237
    // gives 1230 and -1237 gives -1230.
    return value < 0 ? -sqlChrono::Truncate(-value, precision) : sqlChrono::Truncate(value, precision);
}

// Left minus right between two times of day, the nearest way round midnight.
int32_t DayDifference(int32_t left, int32_t right)
{
    // The subtraction is widened to 64 bits before it is wrapped into a day. With left at 1000 and
    // right at 86399000 the raw -86398000 wraps to 2000, so left came two seconds later.
    int32_t d = sqlChrono::TimeOfDay(int64_t(left) - right);
    // A wrapped value above half a day is really a small negative one: left 86399000 against right
    // 1000 gives 86398000, which becomes -2000.
    if (d > sqlChrono::kDayMs / 2)
        d -= sqlChrono::kDayMs;
    return d;
}

// The last bib row of one pane, as CurrentBib fills it for the difference and lane time
// calculations.
struct Lane
{
    wxString bib;
    // Negative values are not times of day: -1 stands for no time, and other negatives carry a
    // status such as the one GetDnf returns.
    int32_t time = -1;
    int32_t seq = -1;
};

// Reads the pane's last row and accepts it when it has a bib and a sequence number of 0 or more. A
// negative time passes, because the callers deal with statuses themselves. A null host gives
// false, and ComputeFinishDiff and ComputeLane rely on that: they use m_host afterwards without
// testing it again.
bool CurrentBib(chronoRunHost* host, int passage, Lane& lane)
{
    return host && host->HasPassagePane(passage) && host->GetLastBibRow(passage, lane.bib, lane.time, lane.seq) &&
           lane.seq >= 0 && !lane.bib.empty();
}
} // namespace

// The lanes swap courses from one run to the next, while a heat row keeps its course. In run 1 the
// left lane writes to the left course's row; in run 2 odd is false and left is true, so it writes
// to the right course's row. Columns such as Tps1 and Tps2 of one row therefore come from
// different lanes.
int chronoRunEngine::Course(int run, bool left)
{
    const bool odd = run % 2 == 1;
    return odd == left ? myBase::kCourseLeft : myBase::kCourseRight;
}

// Unpacks the heat from m_run, which holds a packed code in these modes and not a plain run
// number. The three outputs are written even when the result is false, so callers must test it
// before using them.
bool chronoRunEngine::HeatParts(int& tour, int& duel, int& run) const
{
    if (m_mode == MODE_DUEL)
    {
        // The duel code has a leading part that is not needed here and no run of its own, so run
        // is set to 1 and passes the same check as in the parallel modes.
        int first = 0;
        chronoFrameRules::SplitCodeDuel(m_run, first, tour, duel);
        run = 1;
    }
    else
        chronoFrameRules::SplitCodeParallel(m_run, tour, duel, run);
    return tour >= 1 && duel >= 1 && run >= 1;
}

// ================================================================ paths

bool chronoRunEngine::PassageInsertDuel(luaTable* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    chronoPassageRow passage;
    passage.Read(*record);
    const wxString bib = passage.bib.Strip(wxString::both);
    // A bib of no known kind is no failure: the record counts as handled and nothing is stored or
    // sent.
    if (KindOf(bib) == BibKind::None)
        return true;
    // Passages other than the start and the finish skip this step but still go through the
    // BIB_INSERT message and the recompute below.
    if (passage.passage == N::PASSAGE_START || passage.passage == N::PASSAGE_FINISH)
        SetRealTime(bib, passage.passage, passage.time, false, false);
    luaTable copy;
    copy.CopyFrom(*record, 0);
    Send(N::BIB_INSERT, copy);
    // The recompute comes last, after SetRealTime has been given the new passage time.
    RecomputeBib(bib);
    return true;
}

// The record serves as a trigger and its time is not used: ComputeFinishDiff reads both lanes from
// the panes' last rows. When the other lane is still missing it returns false, which is dropped
// here because a half-finished heat is normal.
bool chronoRunEngine::PassageInsertParallelDiff(luaTable* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    chronoPassageRow passage;
    passage.Read(*record);
    if (!passage.bib.Strip(wxString::both).empty() &&
        (passage.passage == N::PASSAGE_START || passage.passage == N::PASSAGE_FINISH))
        ComputeParallelDiff();
    return true;
}

// Handles the four-pane layout, where each lane has its own start and finish. A passage on a pane
// outside that layout is accepted and ignored.
bool chronoRunEngine::PassageInsertParallelTotal(luaTable* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    chronoPassageRow passage;
    passage.Read(*record);
    const wxString bib = passage.bib.Strip(wxString::both);
    if (bib.empty())
        return true;
    if (passage.passage == kLeftStart || passage.passage == kRightStart)
    {
        // The bib that started is put in the finish pane of the same lane: start 0 leads to finish
        // -1, start 1 to finish 2. ComputeLane pairs the two panes by equal bibs, so this link is
        // what lets the finish find its start.
        if (m_host)
            m_host->PutBibInCombo(passage.passage == kLeftStart ? kLeftFinish : kRightFinish, bib, true);
        // A start also triggers the calculation, since a start recorded or corrected after the
        // finish changes the lane time.
        ComputeParallelTotal();
    }
    else if (passage.passage == kLeftFinish || passage.passage == kRightFinish)
        ComputeParallelTotal();
    return true;
}

// ================================================================ a finished competitor's heat

void chronoRunEngine::UpdateHeatOfFinish(sqlRow* row, int32_t time)
{
    // The row has to belong to m_ranking, because the bib is read through that table.
    const wxString bib = m_ranking->GetRowCellByName(row, "Dossard");
    if (bib.empty() || !m_base)
        return;
    int tour = 0, duel = 0, run = 0;
    if (!HeatParts(tour, duel, run))
        return;
    if (m_mode == MODE_DUEL)
    {
        // The duel board looks the competitor up by number, so the bib text is converted; atoi
        // gives 0 for a text that does not begin with a number. The heat rows used below play no
        // part in this mode.
        if (m_duel)
            m_duel->SetTimeByBib(tour, duel, std::atoi(bib.utf8_str()), time);
        return;
    }
    if (!m_parallel)
        return;
    // The lane follows from the bib held for the heat: a match with this one means left, and a bib
    // that differs is stored as the right lane.
    const wxString leftBib =
        m_base->GetCellParallele(tour, duel, run, m_mode, m_parallel->GetTypeParallel(), "Dossard");
    StoreParallelChrono(bib, time, leftBib == bib);
    // This must follow the store, because the difference is worked out from both lane times read
    // back from the base. Its false result is ignored: the second lane may not have finished yet.
    ComputeKoSystemDiff();
    // Both lanes are redrawn although one finished, as the difference changes the two of them.
    m_parallel->RefreshTime(tour, duel, myBase::kCourseLeft, run);
    m_parallel->RefreshTime(tour, duel, myBase::kCourseRight, run);
    // The following round is redrawn as well when the board has one. With three rounds, a heat of
    // round 2 refreshes round 3 and a heat of round 3 refreshes nothing more.
    if (m_parallel->GetNbTour() >= tour + 1)
        m_parallel->RefreshTours(tour + 1, tour + 1, 0);
}

// Rebuilds the two differences of a knock-out heat from the stored lane times, not from the panes.
// Nothing is written until both lanes have a time or a status.
bool chronoRunEngine::ComputeKoSystemDiff()
{
    int tour = 0, duel = 0, run = 0;
    if (!m_base || !m_parallel || !HeatParts(tour, duel, run))
        return false;
    int time = 0;
    int chronoL = -1;
    int chronoR = -1;
    m_base->GetTempsParallele(m_event, tour, duel, myBase::kCourseLeft, run, time, chronoL);
    m_base->GetTempsParallele(m_event, tour, duel, myBase::kCourseRight, run, time, chronoR);
    // Both -1 and 0 mean that a lane has no result yet. Other negative values are statuses and go
    // on to the choice below.
    if (chronoL == -1 || chronoL == 0 || chronoR == -1 || chronoR == 0)
        return false;
    const wxString bibL = m_base->GetInfoParallele(m_event, tour, duel, myBase::kCourseLeft);
    const wxString bibR = m_base->GetInfoParallele(m_event, tour, duel, myBase::kCourseRight);
    // The value is used as a time difference: it is what a lane with a time gains over a lane with
    // a status.
    const int32_t gap = m_parallel->GetNombreDePortes(tour);
    int32_t left = 0;
    // A negative difference is the better one. Lane times 41250 and 41800 give left = -550, so the
    // right lane is stored with 550; a left time against a status on the right gives -gap.
    if (chronoL > 0 && chronoR > 0)
        left = chronoL - chronoR;
    else if (chronoL > 0)
        left = -gap;
    else
        left = gap;
    // Knock-out runs are run 1: the left lane runs course "L".
    const bool okL = StoreParallelTime(bibL, left, chronoL, true);
    // The right lane gets the opposite sign. The two stores are separate statements, so the right
    // one is still tried when the left one fails. The lane time itself goes in the Passage1 column
    // beside the difference in Tps1.
    const bool okR = StoreParallelTime(bibR, -left, chronoR, false);
    return okL && okR;
}

// ================================================================ differences of the finishes

bool chronoRunEngine::ComputeParallelDiff()
{
    // These three modes have the four-pane layout, so their finishes are -1 and 2; the others use
    // 0 and -1. The same flag decides that heat totals are shown on the last run in the difference
    // layout alone.
    const bool total = m_mode == MODE_PARALLEL_TOTAL || m_mode == MODE_PARALLEL_LNT || m_mode == MODE_TEAM_EVENT_TOTAL;
    return ComputeFinishDiff(total ? kLeftFinish : kLeftDiff, total ? kRightFinish : kRightDiff, !total);
}

// Takes the last rows of the two finish panes, stores the difference in both heat rows and shows
// it on the banners. It returns false, with nothing stored or shown, until both panes have a
// usable row.
bool chronoRunEngine::ComputeFinishDiff(int leftPane, int rightPane, bool totalsOnLastRun)
{
    Lane left;
    Lane right;
    int tour = 0, duel = 0, run = 0;
    if (!m_parallel || !m_base || !HeatParts(tour, duel, run) || !CurrentBib(m_host, leftPane, left) ||
        !CurrentBib(m_host, rightPane, right))
        return false;
    const int32_t gap = m_parallel->GetNombreDePortes(tour);
    const int32_t tL = left.time;
    const int32_t tR = right.time;
    int32_t d = 0;
    // Two lanes without a time. A -1 on either side means a result is still to come, so the heat
    // waits.
    if (tL < 0 && tR < 0)
    {
        if (tL == -1 || tR == -1)
            return false;
        // In run 1 a lane that did not finish is placed before one with another status: left at
        // GetDnf() gives d = -gap, right at GetDnf() gives d = gap. Equal statuses, and later
        // runs, leave the lanes level at 0.
        if (run == 1 && tL != tR)
            d = tL == sqlChrono::GetDnf() ? -gap : tR == sqlChrono::GetDnf() ? gap : 0;
    }
    else if (tL < 0)
        d = gap;
    else if (tR < 0)
        d = -gap;
    else
    {
        // The difference is capped both ways, then cut. With a gap of 1500, a left lane 3000
        // behind gets 1500, and one 1237 ahead gets -1237, stored as -1230 when the format's
        // precision is 10.
        d = std::max(-gap, std::min(gap, DayDifference(tL, tR)));
        if (sqlChrono::GetPrecision(m_parallel->GetFormatChrono()) == 10)
            d = TruncateSigned(d, 10);
    }
    // The finish times of day go to the Passage column as they were read, statuses included. The
    // results of the two stores are not tested, so the board and the banners are updated even
    // after a failed write.
    StoreParallelTime(left.bib, d, tL, true);
    StoreParallelTime(right.bib, -d, tR, false);
    m_parallel->RefreshTime(tour, duel, myBase::kCourseLeft, run);
    m_parallel->RefreshTime(tour, duel, myBase::kCourseRight, run);

    const wxString format = m_parallel->GetFormatDiff();
    const int runs = m_parallel->GetNbRun(tour);
    // The totals are added on the last run of a heat with several runs. A heat of one run takes
    // the other branch, because its total would repeat the difference.
    if (totalsOnLastRun && run != 1 && runs == run)
    {
        int totalLeft = 0;
        int totalRight = 0;
        // The left lane runs the course of the run's parity.
        const int courseLeft = Course(run, true);
        // Totals belong to a course, so the lane has to be translated first: in run 2 the left
        // pane shows the total of the right course. Reading by lane would show the opponent's
        // total.
        const int courseRight = Course(run, false);
        if (m_base->GetTempsTotalParallele(m_event, tour, duel, courseLeft, totalLeft) &&
            m_base->GetTempsTotalParallele(m_event, tour, duel, courseRight, totalRight))
        {
            // The banner state follows the difference between the totals, and this run's
            // difference breaks a tie. Totals of -120 and 120 give the left pane the state of -240
            // and the right pane that of 240; level totals give them the states of d and -d.
            const bool equal = totalLeft == totalRight;
            m_host->SetParallelResult(
                leftPane, sqlChrono::FormatChrono(d, format) + " / " + sqlChrono::FormatChrono(totalLeft, format),
                myBase::GetEtatChrono(equal ? d : totalLeft - totalRight));
            m_host->SetParallelResult(
                rightPane, sqlChrono::FormatChrono(-d, format) + " / " + sqlChrono::FormatChrono(totalRight, format),
                myBase::GetEtatChrono(equal ? -d : totalRight - totalLeft));
        }
    }
    else
    {
        m_host->SetParallelResult(leftPane, sqlChrono::FormatChrono(d, format), myBase::GetEtatChrono(d));
        m_host->SetParallelResult(rightPane, sqlChrono::FormatChrono(-d, format), myBase::GetEtatChrono(-d));
    }
    if (m_parallel->GetNbTour() >= tour + 1)
        m_parallel->RefreshTours(tour + 1, tour + 1, 0);
    return true;
}

// ================================================================ lane times of the total modes

bool chronoRunEngine::ComputeParallelTotal()
{
    // The three calls are kept apart so that a true result cannot skip the next one. A single
    // finish may complete its lane time while the difference still waits for the other lane.
    const bool leftDone = ComputeParallelTotalLeft();
    const bool rightDone = ComputeParallelTotalRight();
    const bool diff = ComputeFinishDiff(kLeftFinish, kRightFinish, false);
    return leftDone || rightDone || diff;
}

bool chronoRunEngine::ComputeParallelTotalLeft()
{
    return ComputeLane(kLeftStart, kLeftFinish, true);
}

bool chronoRunEngine::ComputeParallelTotalRight()
{
    return ComputeLane(kRightStart, kRightFinish, false);
}

// Works out one lane's own time from its start and finish panes. The bibs must be equal: if the
// next competitor has already started, the last start belongs to someone else and no time is made.
bool chronoRunEngine::ComputeLane(int startPane, int finishPane, bool left)
{
    Lane start;
    Lane finish;
    int tour = 0, duel = 0, run = 0;
    if (!m_parallel || !m_base || !HeatParts(tour, duel, run) || !CurrentBib(m_host, startPane, start) ||
        !CurrentBib(m_host, finishPane, finish) || start.bib != finish.bib)
        return false;
    int32_t c = 0;
    // A status replaces the time and is stored unchanged, and the one at the start takes
    // precedence over the one at the finish.
    if (start.time < 0)
        c = start.time;
    else if (finish.time < 0)
        c = finish.time;
    else if (finish.time == start.time)
        c = -1;
    else
    {
        // A finish below its start crossed midnight.
        c = sqlChrono::ElapsedOfDay(start.time, finish.time);
        // The cut comes before the deduction below. A start at 86390000 and a finish at 30000
        // first give an elapsed time of 40000.
        if (sqlChrono::GetPrecision(m_parallel->GetFormatChrono()) == 10)
            c = sqlChrono::Truncate(c, 10);
        // The time of the other course's first run comes off, when it is
        // below the lane's time.
        if (left || run == 2)
        {
            const int other = left ? myBase::kCourseRight : myBase::kCourseLeft;
            // A missing value reads as 0 and deducts nothing. With c = 45230 and a first-run value
            // of 800 the lane time becomes 44430; a value of 45230 or more leaves it as it is.
            const int32_t already = m_base->GetIntParallele(m_event, tour, duel, other, "Tps1", 0);
            if (already > 0 && already < c)
                c -= already;
        }
    }
    // Only the lane's chrono column is written, so the difference kept in the Tps column of the
    // same row is untouched.
    StoreParallelChrono(finish.bib, c, left);
    m_parallel->RefreshTime(tour, duel, left ? myBase::kCourseLeft : myBase::kCourseRight, run);
    m_host->SetParallelTime(finishPane, sqlChrono::FormatChrono(c, m_parallel->GetFormatChrono()));
    return true;
}

// ================================================================ heat rows

bool chronoRunEngine::StoreHeatValues(const wxString& bib, bool left,
                                      const std::vector<std::pair<wxString, int32_t>>& values)
{
    // Common writer of the heat rows: it finds the row of the current heat and course, inserts it
    // when there is none and otherwise updates the named columns. The run number must already be
    // part of the column names.
    int tour = 0, duel = 0, run = 0;
    if (!m_base || !HeatParts(tour, duel, run))
        return false;
    const int course = Course(run, left);
    // The competitor's code comes from the ranking table. A bib not found there still gets its
    // heat row, with an empty code and the bib in Info.
    sqlRow* row = FindBibRow(bib);
    const wxString code = row ? m_ranking->GetRowCellByName(row, "Code_coureur") : wxString();
    sqlTable* table = m_base->LoadResultatParallele(m_event, tour, duel, course);
    if (!table)
        return false;
    // In no-write mode the store counts as a success, so callers go on as usual while the database
    // keeps its content.
    if (m_base->IsNoWrite())
        return true;
    sqlEngine* engine = m_base->GetEngine();
    if (!engine)
        return false;
    bool ok = false;
    if (table->GetNbRows() == 0)
    {
        sqlRecord* record = table->GetRecord();
        // The record may hold earlier values, so it is emptied before the keys are set. The insert
        // then skips the columns left null.
        record->SetNull(-1, true);
        record->SetLongByName("Code_evenement", m_event);
        record->SetLongByName("Code_tour", tour);
        record->SetLongByName("Code_niveau", duel);
        record->SetLongByName("Code_sequence", course);
        record->SetByName("Code_coureur", code);
        record->SetByName("Info", bib);
        for (const auto& [column, value] : values)
            record->SetLongByName(column, value);
        ok = engine->TableInsert(table, -1, sqlEngine::kWriteSkipNull);
    }
    else
    {
        // The columns to flush are gathered one by one so that the row's other columns, such as
        // those of another run, are not written back from this copy.
        sqlIndexArray columns;
        table->SetCellByName("Code_coureur", 0, code);
        table->SetCellByName("Info", 0, bib);
        columns.push_back(table->GetIndexColumn("Code_coureur"));
        columns.push_back(table->GetIndexColumn("Info"));
        for (const auto& [column, value] : values)
        {
            table->SetCellIntByName(column, 0, value);
            columns.push_back(table->GetIndexColumn(column));
        }
        ok = engine->TableFlushColumns(table, 0, columns);
    }
    // The cached heat is dropped after a failed write too. Without this, a reading made straight
    // afterwards, as in ComputeKoSystemDiff, could still get the old values.
    m_base->ClearCacheParallele(m_event, tour, duel);
    return ok;
}

// Stores a difference and its passage under the run's column names: run 2 writes Tps2 and
// Passage2. The heat is unpacked here just for that number, and again in StoreHeatValues for the
// row.
bool chronoRunEngine::StoreParallelTime(const wxString& bib, int32_t time, int32_t passage, bool left)
{
    int tour = 0, duel = 0, run = 0;
    if (!HeatParts(tour, duel, run))
        return false;
    return StoreHeatValues(bib, left,
                           {{wxString::Format("Tps%d", run), time}, {wxString::Format("Passage%d", run), passage}});
}

// Stores the lane's own time, for run 2 in Tps2_chrono, apart from the difference that
// StoreParallelTime puts in Tps2.
bool chronoRunEngine::StoreParallelChrono(const wxString& bib, int32_t chrono, bool left)
{
    int tour = 0, duel = 0, run = 0;
    if (!HeatParts(tour, duel, run))
        return false;
    return StoreHeatValues(bib, left, {{wxString::Format("Tps%d_chrono", run), chrono}});
}

// ================================================================ heat choice

bool chronoRunEngine::ReloadHeat(chronoParallelBoard* board, int tour, int duel, int run)
{
    // The three parts are checked before they are packed into the run code, since HeatParts later
    // unpacks that code and refuses parts below 1.
    if (!advTools::Assert(board != nullptr && tour >= 1 && duel >= 1 && run >= 1 && run <= 9))
        return false;
    m_parallel = board;
    AttachRun(board->GetBase(), board->GetTableRanking(), board->GetCodeEvenement(), board->GetCodeEpreuve(),
              chronoFrameRules::MakeCodeParallel(tour, duel, run));
    // The panes are told to reload after the run is attached, so that they ask for the passages of
    // the new heat.
    if (m_bus)
        m_bus->SendNotify(N::PASSAGE_RELOAD, nullptr, nullptr, true, 0, true);
    return true;
}

bool chronoRunEngine::ReloadKoSystem(chronoParallelBoard* board, int tour, int duel, int run, const wxString& left,
                                     const wxString& right)
{
    // Knock-out heats have a single run. Another run number trips the assertion, while a missing
    // board is refused without one.
    if (!advTools::Assert(run == 1) || !board)
        return false;
    m_parallel = board;
    AttachRun(board->GetBase(), board->GetTableRanking(), board->GetCodeEvenement(), board->GetCodeEpreuve(),
              chronoFrameRules::MakeCodeParallel(tour, duel, run));
    if (m_ranking && m_base)
    {
        sqlTable& table = *m_ranking;
        const int chrono = table.GetIndexColumn("Tps_chrono1");
        const int time = table.GetIndexColumn("Tps1");
        // The ranking table is shared by the whole board, so the run's times are emptied in each
        // row first. The ranks and differences below then cover the two bibs of this duel and no
        // earlier one.
        for (int r = 0; r < table.GetNbRows(); ++r)
        {
            table.SetCellNull(chrono, r);
            table.SetCellNull(time, r);
        }
        const std::pair<int, wxString> lanes[] = {{myBase::kCourseLeft, left}, {myBase::kCourseRight, right}};
        for (const auto& [course, bib] : lanes)
        {
            int value = 0;
            int elapsed = -1;
            sqlRow* row = FindBibRow(bib.Strip(wxString::both));
            // The stored difference arrives in value and is dropped. Both time columns get the
            // lane's own time, so the duel is ranked like an ordinary run.
            if (row && m_base->GetTempsParallele(m_event, tour, duel, course, 1, value, elapsed))
            {
                table.SetRowCellInt(row, chrono, elapsed);
                table.SetRowCellInt(row, time, elapsed);
            }
        }
        // Ranks and differences are derived from the columns just filled, so they come after the
        // loop.
        table.SetRanking("Clt_chrono1", "Tps_chrono1");
        table.SetRanking("Clt1", "Tps1");
        table.ComputeDiffTime("Tps_chrono1", "Diff_chrono1");
        table.ComputeDiffTime("Tps1", "Diff1");
    }
    // The best row is searched again because the times it was chosen by have been replaced.
    ResetBestRowRun1();
    if (m_bus)
        m_bus->SendNotify(N::PASSAGE_RELOAD, nullptr, nullptr, true, 0, true);
    if (m_host)
    {
        // Both competitors go in the start pane, unlike the parallel reloads, which give each lane
        // a pane.
        m_host->PutBibInCombo(N::PASSAGE_START, left, true);
        m_host->PutBibInCombo(N::PASSAGE_START, right, false);
        m_host->ReloadPanels();
        m_host->SetTitle(wxString::Format("KoSystem : Tour %d / Duel %d", tour, duel));
    }
    return true;
}

bool chronoRunEngine::ReloadParallelStandard(chronoParallelBoard* board, int tour, int duel, int run,
                                             const wxString& left, const wxString& right)
{
    if (!ReloadHeat(board, tour, duel, run))
        return false;
    if (m_host && m_host->HasPassagePane(kLeftDiff) && m_host->HasPassagePane(kRightDiff))
    {
        m_host->PutBibInCombo(kLeftDiff, left, true);
        m_host->PutBibInCombo(kRightDiff, right, true);
        const wxString format = board->GetFormatDiff();
        const int runs = board->GetNbRun(tour);
        const std::pair<int, bool> panes[] = {{kLeftDiff, true}, {kRightDiff, false}};
        // Run 1 and runs before the last show the run's difference alone, the same split as in
        // ComputeFinishDiff. Each pane is filled on its own, so one may be blank while the other
        // shows a value.
        if (run == 1 || runs != run)
        {
            for (const auto& [pane, isLeft] : panes)
            {
                int time = 0;
                if (m_base && m_base->GetTempsParalleleSimple(m_event, tour, duel, Course(run, isLeft), run, time))
                    m_host->SetParallelResult(pane, sqlChrono::FormatChrono(time, format), myBase::GetEtatChrono(time));
                else
                    m_host->SetParallelResult(pane, wxString(), 0);
            }
        }
        else
        {
            int times[2] = {0, 0};
            int totals[2] = {0, 0};
            // On the last run the banners are filled together or not at all: the loop stops at the
            // first missing value, and both are then blanked with state 0.
            bool all = m_base != nullptr;
            for (int i = 0; i < 2 && all; ++i)
            {
                const int course = Course(run, i == 0);
                all = m_base->GetTempsParalleleSimple(m_event, tour, duel, course, run, times[i]) &&
                      m_base->GetTempsTotalParallele(m_event, tour, duel, course, totals[i]);
            }
            for (int i = 0; i < 2; ++i)
                m_host->SetParallelResult(panes[i].first,
                                          all ? sqlChrono::FormatChrono(times[i], format) + " / " +
                                                    sqlChrono::FormatChrono(totals[i], format)
                                              : wxString(),
                                          all ? myBase::GetEtatChrono(totals[i]) : 0);
        }
    }
    // The title is set even when the layout lacks the two finish panes.
    if (m_host)
        m_host->SetTitle(wxString::Format(L"Parallèle : Tour %d / Duel %d / Run %d", tour, duel, run));
    return true;
}

bool chronoRunEngine::ReloadParallelTotal(chronoParallelBoard* board, int tour, int duel, int run, const wxString& left,
                                          const wxString& right)
{
    if (!ReloadHeat(board, tour, duel, run))
        return false;
    if (m_host && m_host->HasPassagePane(kLeftStart) && m_host->HasPassagePane(kRightStart) &&
        m_host->HasPassagePane(kLeftFinish) && m_host->HasPassagePane(kRightFinish))
    {
        m_host->PutBibInCombo(kLeftStart, left, true);
        m_host->PutBibInCombo(kRightStart, right, true);
        const std::pair<int, bool> panes[] = {{kLeftFinish, true}, {kRightFinish, false}};
        for (const auto& [pane, isLeft] : panes)
        {
            // Each finish pane shows the lane time and the difference from one reading of its heat
            // row. When there is none both are blanked, so that nothing of the previous heat stays
            // on screen.
            int time = 0;
            int chrono = -1;
            if (m_base && m_base->GetTempsParallele(m_event, tour, duel, Course(run, isLeft), run, time, chrono))
            {
                m_host->SetParallelTime(pane, sqlChrono::FormatChrono(chrono, board->GetFormatChrono()));
                m_host->SetParallelResult(pane, sqlChrono::FormatChrono(time, board->GetFormatDiff()),
                                          myBase::GetEtatChrono(time));
            }
            else
            {
                m_host->SetParallelTime(pane, wxString());
                m_host->SetParallelResult(pane, wxString(), 0);
            }
        }
    }
    if (m_host)
        m_host->SetTitle(wxString::Format(L"Parallèle : Tour %d / Duel %d / Run %d", tour, duel, run));
    return true;
}

void chronoRunEngine::ResetBestRowRun1()
{
    // The pointer is cleared first because it may refer to a row of an earlier table. It stays
    // null when there is no table or no Tps1 column.
    m_best = nullptr;
    const int column = m_ranking ? m_ranking->GetIndexColumn("Tps1") : -1;
    if (column >= 0)
        m_best = m_ranking->FindBestTimeRow(nullptr, column);
}
