// Parallel, knock-out and team-event races: the heat accessors, the race and
// round settings, the winner of a heat by the race's mode, who races on
// which course in a heat (seeding, bibs, winners of the round before) and
// the ranking table of the board's edition.
//
// A board redraw asks the same heat many times (every course, run and
// column, and again as the round before of the next round's pairing): the
// heat's two rows are read once and kept until a row of that heat is
// written through this object or the cache is cleared.
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// Keeps the rows of each heat read so far, for GetHeatParallele to fill and ClearCacheParallele to
// empty. Code that writes heat rows by another way must clear the heat itself, or the accessors go
// on answering from the old rows.
struct myBase::HeatCache
{
    // The key is event, round, heat, in that order. The tables sit behind unique_ptr so that their
    // addresses stay the same while the map grows: a pointer handed out by GetHeatParallele is
    // good until its entry is erased.
    std::map<std::tuple<int, int, int>, std::unique_ptr<sqlTable>> heats;
    // Counts the selects sent, not the lookups, and clearing the cache does not reset it.
    int reads = 0;
};

namespace
{
// Also serves when the round has no row in Epreuve_Alpine_Manche or its cell is null, so the gap
// test of GetVainqueurParalleleTemps has a limit to compare with.
constexpr int kParGapDefault = 500;

// A text read as a whole number (bibs kept as text); 0 when it is none.
int ParInt(const wxString& text)
{
    long value = 0;
    wxString trimmed = text;
    // ToLong accepts the text only when the whole of it is a number: " 12 " gives 12 after the
    // trims, "12a" gives 0. A result of 0 therefore can't be told from a real 0, and the pairing
    // takes 0 as no bib.
    return trimmed.Trim(true).Trim(false).ToLong(&value) ? static_cast<int>(value) : 0;
}

// The first row of the table whose Code_coureur is the code; -1 for an
// empty code or none.
int ParRowOfCode(const sqlTable* table, const wxString& code)
{
    // The test for an empty code comes first so that an empty place in a heat never matches a
    // competitor row whose own code is empty.
    return table && !code.empty() ? table->GetIndexRowByName("Code_coureur", code) : -1;
}

// The course a run starts on: the left accessor reads the row of the left
// course in odd runs and the right one in even runs, the right accessor the
// other way round.
int ParCourseOfRun(int run, bool right)
{
    const bool odd = run % 2 != 0;
    // Run 3 asked by the right accessor: odd and right are both true, so the course is the right
    // one. Run 2 asked by the right accessor: they differ, so it is the left one.
    // GetCompetitorParallele uses the same test to share out a pair and must stay in step with
    // this one.
    return odd != right ? myBase::kCourseLeft : myBase::kCourseRight;
}
} // namespace

// ---------------------------------------------------------------- the heat cache

void myBase::ClearCacheParallele(int event, int round, int heat)
{
    if (!m_heats)
        return;
    auto& heats = m_heats->heats;
    for (auto it = heats.begin(); it != heats.end();)
    {
        const auto& [e, r, h] = it->first;
        // Decided before the erase, because e, r and h are references into the map node that the
        // erase destroys.
        const bool drop = event < 0 || (e == event && (round < 1 || (r == round && (heat < 1 || h == heat))));
        it = drop ? heats.erase(it) : std::next(it);
    }
}

int myBase::GetNbLectureParallele() const
{
    return m_heats ? m_heats->reads : 0;
}

// Returns the rows of a heat, owned by the cache; the caller must not delete them. The result is
// null when the base has no Resultat_Parallele table or no engine, and an empty table when the
// select failed, so callers have to cope with both.
const sqlTable* myBase::GetHeatParallele(int event, int round, int heat)
{
    if (!m_heats)
        m_heats = std::make_shared<HeatCache>();
    const auto key = std::make_tuple(event, round, heat);
    const auto found = m_heats->heats.find(key);
    if (found != m_heats->heats.end())
        return found->second.get();
    const sqlTable* structure = GetTable("Resultat_Parallele");
    if (!structure || !m_engine)
        return nullptr;
    auto rows = std::make_unique<sqlTable>(*structure, false, true, false, true);
    // Counted before the select runs, so a failed read counts too.
    ++m_heats->reads;
    const int count = m_engine->SelectIntoTable(
        rows.get(),
        "Select * From Resultat_Parallele" +
            myBaseWhere().Int("Code_evenement", event).Int("Code_tour", round).Int("Code_niveau", heat).Str(),
        true, -1);
    // A failed read is not kept: the next accessor reads again.
    if (count < 0)
    {
        // One static table serves all failed reads, which keeps the returned pointer valid without
        // an entry in the map.
        static sqlTable empty;
        return &empty;
    }
    // A heat that has no rows yet is kept as well. Without that, each redraw would read the
    // undecided heats again; the price is that rows inserted later stay unseen until the heat is
    // cleared.
    return m_heats->heats.emplace(key, std::move(rows)).first->second.get();
}

// Finds the row of a course by its Code_sequence and hands the heat's table back through rows. On
// -1 rows may be null, so callers test the returned index before they touch the table.
int myBase::GetCourseParallele(int event, int round, int heat, int course, const sqlTable*& rows)
{
    rows = GetHeatParallele(event, round, heat);
    const int column = rows ? rows->GetIndexColumn("Code_sequence") : -1;
    if (column < 0)
        return -1;
    int found = -1;
    for (int row = 0; row < rows->GetNbRows(); ++row)
        if (rows->GetCellInt(column, row, -1) == course)
        {
            // Two rows claiming the same course leave no way to tell which one counts, so the
            // course is treated as missing rather than taken from the first row.
            if (found >= 0)
                return -1;
            found = row;
        }
    return found;
}

// ---------------------------------------------------------------- heat accessors

wxString myBase::GetStringParallele(int event, int round, int heat, int course, const wxString& column,
                                    const wxString& pattern)
{
    const sqlTable* rows = nullptr;
    const int row = GetCourseParallele(event, round, heat, course, rows);
    return row < 0 ? wxString() : rows->GetCellByName(column, row, pattern);
}

int myBase::GetIntParallele(int event, int round, int heat, int course, const wxString& column, int def)
{
    const sqlTable* rows = nullptr;
    const int row = GetCourseParallele(event, round, heat, course, rows);
    return row < 0 ? def : rows->GetCellIntByName(column, row, def);
}

wxString myBase::GetCoureurParallele(int event, int round, int heat, int course)
{
    return GetStringParallele(event, round, heat, course, "Code_coureur", wxString());
}

wxString myBase::GetInfoParallele(int event, int round, int heat, int course)
{
    return GetStringParallele(event, round, heat, course, "Info", wxString());
}

// Gives the two values of a run: time from TpsN and chrono from TpsN_chrono. The result speaks for
// time only. chrono is filled before the checks on time, so it can hold a value even when the
// method returns false; -1 in it means no value.
bool myBase::GetTempsParallele(int event, int round, int heat, int course, int run, int& time, int& chrono)
{
    time = 0;
    chrono = -1;
    const sqlTable* rows = nullptr;
    const int row = GetCourseParallele(event, round, heat, course, rows);
    if (row < 0)
        return false;
    const wxString tps = "Tps" + advString::FromInt(run);
    const int chronoColumn = rows->GetIndexColumn(tps + "_chrono");
    if (chronoColumn >= 0 && !rows->IsCellNull(chronoColumn, row))
        chrono = rows->GetCellInt(chronoColumn, row, -1);
    const int tpsColumn = rows->GetIndexColumn(tps);
    const int passage = rows->GetIndexColumn("Passage" + advString::FromInt(run));
    // A TpsN value alone is not enough: the run's Passage column has to exist and differ from -1
    // before the time counts as there.
    if (tpsColumn < 0 || rows->IsCellNull(tpsColumn, row) || passage < 0 || rows->GetCellInt(passage, row, -1) == -1)
        return false;
    time = rows->GetCellInt(tpsColumn, row, 0);
    return true;
}

bool myBase::GetTempsParalleleSimple(int event, int round, int heat, int course, int run, int& time)
{
    int chrono = -1;
    return GetTempsParallele(event, round, heat, course, run, time, chrono);
}

// Adds Tps1 to TpsN over the runs of the round, N coming from GetNbRun. One null run makes the
// whole total unavailable. Passage is not looked at here, unlike in GetTempsParallele. Runs of
// -120 and 80 give a total of -40.
bool myBase::GetTempsTotalParallele(int event, int round, int heat, int course, int& total)
{
    total = 0;
    const sqlTable* rows = nullptr;
    const int row = GetCourseParallele(event, round, heat, course, rows);
    if (row < 0)
        return false;
    const int runs = GetNbRun(round);
    int sum = 0;
    for (int r = 1; r <= runs; ++r)
    {
        const int column = rows->GetIndexColumn("Tps" + advString::FromInt(r));
        if (column < 0 || rows->IsCellNull(column, row))
            return false;
        sum += rows->GetCellInt(column, row, 0);
    }
    // Written only once all runs are in, so a caller that gets false sees 0 and not a partial sum.
    total = sum;
    return true;
}

// ---------------------------------------------------------------- race and round settings

int myBase::GetNombreDePortes(int round) const
{
    const sqlTable* runs = GetTable("Epreuve_Alpine_Manche");
    if (!runs || round < 1 || round > runs->GetNbRows())
        return kParGapDefault;
    const int column = runs->GetIndexColumn("Nombre_de_portes");
    return column < 0 || runs->IsCellNull(column, round - 1) ? kParGapDefault
                                                             : runs->GetCellInt(column, round - 1, kParGapDefault);
}

// Number of runs in a heat of the round. The round's own Nb_temps_inter wins over the default,
// which follows the discipline: 1 for KOSYSTEM, 4 for TE, 2 otherwise. The totals and the Temps,
// KO and team winners depend on it, so changing it changes which heats count as complete.
int myBase::GetNbRun(int round) const
{
    const sqlRecord* race = GetRecord("Epreuve");
    const wxString discipline = race ? race->GetStringByName("Code_discipline") : wxString();
    advTools::Assert(!discipline.empty());
    const int def = discipline == "KOSYSTEM" ? 1 : discipline == "TE" ? 4 : 2;
    const sqlTable* runs = GetTable("Epreuve_Alpine_Manche");
    if (!runs || round < 1 || round > runs->GetNbRows())
        return def;
    const int column = runs->GetIndexColumn("Nb_temps_inter");
    return column < 0 || runs->IsCellNull(column, round - 1) ? def : runs->GetCellInt(column, round - 1, def);
}

// The count follows the number of rows in Resultat, so adding or removing competitors can change
// it and with it the seeding. Elsewhere round t is taken to hold 2^(rounds - t) heats: 4, 2 and 1
// for three rounds.
int myBase::GetNbTour() const
{
    const sqlTable* results = GetTable("Resultat");
    return advTools::GetNbRounds(results ? results->GetNbRows() : 0, 2);
}

// A text stored in the round's Nom_traceur takes precedence; the general label, which depends on
// how far the round is from the last one, is only the fallback.
wxString myBase::GetTourLabel(int round) const
{
    const sqlTable* runs = GetTable("Epreuve_Alpine_Manche");
    if (runs && round >= 1 && round <= runs->GetNbRows())
    {
        const wxString title = runs->GetCellByName("Nom_traceur", round - 1);
        if (!title.empty())
            return title;
    }
    return advTools::GetFinaleLabel(round, GetNbTour());
}

namespace
{
wxString ParRaceText(const myBase& base, const char* column, const char* def)
{
    const sqlRecord* race = base.GetRecord("Epreuve");
    // The column is looked up before the null test, so a race record without it falls back to the
    // default. An empty but non-null text is returned as it is and does not trigger the default.
    return race && race->GetIndex(column) >= 0 && !race->IsNullByName(column) ? race->GetStringByName(column)
                                                                              : wxString(def);
}
} // namespace

// The three settings below live in columns of Epreuve whose names say something else: Tir for the
// chrono mode, Distance for the type and Penalite_tir for the rule set. Whoever writes the
// settings has to use the same columns.
wxString myBase::GetChronoModeParallele() const
{
    return ParRaceText(*this, "Tir", "ms");
}

wxString myBase::GetTypeParallele() const
{
    return ParRaceText(*this, "Distance", "PARALLELE ECART");
}

wxString myBase::GetReglementParallele() const
{
    return ParRaceText(*this, "Penalite_tir", "KVB");
}

// The sign is turned round: 250 gives -1, 0 gives 0 and -30 gives 1.
int myBase::GetEtatChrono(int value)
{
    return value > 0 ? -1 : value == 0 ? 0 : 1;
}

wxString myBase::GetEquipier(const wxString& team, const wxString& member)
{
    const sqlRecord* race = GetRecord("Epreuve");
    const int event = race && !race->IsNullByName("Code_evenement") ? race->GetIntByName("Code_evenement", -1) : -1;
    if (!m_engine)
        return wxString();
    // Numero is a number; the member's letter stands for it (A is 1).
    long number = 0;
    // "C" gives 3 and "12" gives 12. A text that is neither a capital letter nor a number is
    // searched as -1, so the select still runs.
    if (member.length() == 1 && member[0] >= 'A' && member[0] <= 'Z')
        number = member[0] - 'A' + 1;
    else if (!member.ToLong(&number))
        number = -1;
    // This table only carries the bound values; its three columns are added in the order of the
    // question marks in the select.
    sqlTable values("values");
    values.AddColumnLong("Code_evenement");
    values.AddColumnChar("Code_coureur");
    values.AddColumnLong("Numero");
    sqlRecord* record = values.GetRecord();
    record->SetLongByName("Code_evenement", event);
    record->SetByName("Code_coureur", team);
    record->SetLongByName("Numero", number);
    const std::unique_ptr<sqlTable> found(m_engine->SelectTableBound(
        "Select Nom, Prenom From Resultat_Equipe Where Code_evenement = ? And Code_coureur = ? And Numero = ?",
        *record));
    // Two members with the same number are as good as none: a name is given only when the match is
    // unique.
    if (!found || found->GetNbRows() != 1)
        return wxString();
    return found->GetCellByName("Nom", 0) + " " + found->GetCellByName("Prenom", 0);
}

// ---------------------------------------------------------------- winners

int myBase::GetWinnerRow(int event, int round, int heat, int course)
{
    return ParRowOfCode(GetTable("Resultat"), GetCoureurParallele(event, round, heat, course));
}

namespace
{
int ParEvent(const myBase& base)
{
    const sqlRecord* race = base.GetRecord("Epreuve");
    return race && !race->IsNullByName("Code_evenement") ? race->GetIntByName("Code_evenement", -1) : -1;
}
} // namespace

// Picks the rule by the race's mode. The result is a row of Resultat, or -1 while the heat is
// undecided, which the pairing of the next round reads as an open place. Other modes than 2 to 7
// trip the assert.
int myBase::GetVainqueurParallele(int round, int heat, int mode)
{
    switch (mode)
    {
    case 2:
    case 3: return GetVainqueurParalleleTemps(round, heat);
    case 4: return GetVainqueurParalleleLNT(round, heat);
    case 5: return GetVainqueurParalleleKO(round, heat);
    case 6:
    case 7: return GetVainqueurParalleleEquipe(round, heat);
    default: advTools::Assert(false); return -1;
    }
}

// Derives the loser from the winner: the course whose competitor is set and is not the winner. It
// is -1 while the heat is undecided, and also when the winner raced alone. The small final is
// filled from it.
int myBase::GetPerdantParallele(int round, int heat, int mode)
{
    const int winner = GetVainqueurParallele(round, heat, mode);
    const sqlTable* results = GetTable("Resultat");
    if (winner < 0 || !results)
        return -1;
    const wxString code = results->GetCellByName("Code_coureur", winner);
    const int event = results->IsCellNullByName("Code_evenement", winner)
                          ? 0
                          : results->GetCellIntByName("Code_evenement", winner, 0);
    const wxString left = GetStringParallele(event, round, heat, kCourseLeft, "Code_coureur", wxString());
    if (!left.empty() && left != code)
        return ParRowOfCode(results, left);
    const wxString right = GetStringParallele(event, round, heat, kCourseRight, "Code_coureur", wxString());
    if (right.empty() || right == code)
        return -1;
    return ParRowOfCode(results, right);
}

// A negative total means the course is ahead. With runs of -120 and 80 on the left the total is
// -40 and the left wins. Both totals must be complete, otherwise the heat stays undecided.
int myBase::GetVainqueurParalleleTemps(int round, int heat)
{
    const int event = ParEvent(*this);
    int left = 0;
    int right = 0;
    if (!GetTempsTotalParallele(event, round, heat, kCourseLeft, left) ||
        !GetTempsTotalParallele(event, round, heat, kCourseRight, right))
        return -1;
    if (left < 0)
        return GetWinnerRow(event, round, heat, kCourseLeft);
    if (right < 0)
        return GetWinnerRow(event, round, heat, kCourseRight);
    // Only two totals of exactly 0 go on to the last-run test; a positive total beside one that is
    // not negative decides nothing.
    if (left != 0 || right != 0)
        return -1;
    // Both even: the last run decides when one of them went over the gap.
    const int last = GetNbRun(round);
    // From here left and right no longer hold totals: the calls below reuse them for the times of
    // the last run. With a gap of 500, a left course at 500 loses and one at 499 leaves the heat
    // undecided, unless the right course reached the gap.
    const int gap = GetNombreDePortes(round);
    if (!GetTempsParalleleSimple(event, round, heat, kCourseLeft, last, left) ||
        !GetTempsParalleleSimple(event, round, heat, kCourseRight, last, right))
        return -1;
    if (left >= gap)
        return GetWinnerRow(event, round, heat, kCourseRight);
    if (right >= gap)
        return GetWinnerRow(event, round, heat, kCourseLeft);
    return -1;
}

// Decides on run 2. A course with a negative Tps2 wins at once; otherwise both courses need a Tps2
// of 0 with a chrono, and the chronos are compared. Run 1 comes in only when these are equal, and
// the bibs come last.
int myBase::GetVainqueurParalleleLNT(int round, int heat)
{
    const int event = ParEvent(*this);
    const sqlTable* results = GetTable("Resultat");
    if (event < 0 || round < 1 || !results)
        return -1;
    struct Candidate
    {
        int row = -1;
        int value = 0;
        bool present = false;
        int tps1 = 0;
        wxString info;
    };
    Candidate candidates[2];
    const int courses[2] = {kCourseLeft, kCourseRight};
    for (int i = 0; i < 2; ++i)
    {
        const sqlTable* rows = nullptr;
        const int row = GetCourseParallele(event, round, heat, courses[i], rows);
        if (row < 0)
            continue;
        Candidate& c = candidates[i];
        c.info = rows->GetCellByName("Info", row);
        c.tps1 = rows->IsCellNullByName("Tps1", row) ? 0 : rows->GetCellIntByName("Tps1", row, 0);
        if (rows->IsCellNullByName("Tps2", row))
            continue;
        const int tps2 = rows->GetCellIntByName("Tps2", row, 0);
        const int found = ParRowOfCode(results, rows->GetCellByName("Code_coureur", row));
        // Returns from inside the loop, so the other course needs neither a time nor a competitor
        // for this win. The left course is looked at first.
        if (tps2 < 0 && found >= 0)
            return found;
        const int chrono = rows->GetCellIntByName("Tps2_chrono", row, -1);
        // Only an even run 2 that has a chrono makes a candidate; -1 stands for no chrono. present
        // stays false otherwise and the heat is undecided.
        if (tps2 == 0 && chrono != -1)
        {
            c.present = true;
            c.value = chrono;
            c.row = found;
        }
    }
    const Candidate& left = candidates[0];
    const Candidate& right = candidates[1];
    // Both places must lead to rows of Resultat, and to different ones, since the steps below
    // choose between two competitors.
    if (!left.present || !right.present || left.row < 0 || right.row < 0 || left.row == right.row)
        return -1;
    const auto bib = [results](int row) { return ParInt(results->GetCellByName("Dossard", row)); };
    // When the bibs are equal, or neither is a number, the right row is returned.
    const auto smallerBib = [&] { return bib(left.row) < bib(right.row) ? left.row : right.row; };
    // Only two values of 1 or more are compared as times: 41230 beats 41350. A value below 1 is
    // not a time and must not win by being smaller.
    if (left.value >= 1 && right.value >= 1 && left.value != right.value)
        return left.value < right.value ? left.row : right.row;
    if (left.value != right.value)
    {
        // The values differ here, so at most one of them is the DNF value and the other course
        // wins. With no DNF among them the smaller bib decides.
        const int dnf = sqlChrono::GetDnf();
        if (left.value == dnf)
            return right.row;
        if (right.value == dnf)
            return left.row;
        return smallerBib();
    }
    // Equal values: a course that lost run 1 names the winner by its bib.
    for (const Candidate* lost : {&left, &right})
        if (lost->tps1 < 0)
        {
            for (const Candidate* c : {&left, &right})
                if (results->GetCellByName("Dossard", c->row) == lost->info)
                    return c->row;
            break;
        }
    return smallerBib();
}

// One run decides. Two times: the smaller wins, 41230 before 41350. A time against a negative
// value: the time wins. Equal times or two negative values: the smaller number in Info wins, and
// the right course if those are equal too.
int myBase::GetVainqueurParalleleKO(int round, int heat)
{
    const int event = ParEvent(*this);
    advTools::Assert(GetNbRun(round) == 1);
    int left = 0;
    int right = 0;
    int cL = -1;
    int cR = -1;
    if (!GetTempsParallele(event, round, heat, kCourseLeft, 1, left, cL) ||
        !GetTempsParallele(event, round, heat, kCourseRight, 1, right, cR))
        return -1;
    // 0 and -1 both mean that no result is in yet, so the heat waits. Other negative values are
    // results without a time and go on to the comparisons below.
    if (cL == -1 || cL == 0 || cR == -1 || cR == 0)
        return -1;
    if (cL >= 1 && cR >= 1 && cL != cR)
        return GetWinnerRow(event, round, heat, cL < cR ? kCourseLeft : kCourseRight);
    if (cL >= 1 && cR < 0)
        return GetWinnerRow(event, round, heat, kCourseLeft);
    if (cR >= 1 && cL < 0)
        return GetWinnerRow(event, round, heat, kCourseRight);
    const int bibL = ParInt(GetInfoParallele(event, round, heat, kCourseLeft));
    const int bibR = ParInt(GetInfoParallele(event, round, heat, kCourseRight));
    return GetWinnerRow(event, round, heat, bibL < bibR ? kCourseLeft : kCourseRight);
}

// Reads only the left course's times to count the runs: a negative one is a run for the left, a
// positive one a run for the right, 0 counts for neither. Values of -120, 80, 0 and -30 give 2
// against 1, so the left wins. The chronos matter only when the counts are equal.
int myBase::GetVainqueurParalleleEquipe(int round, int heat)
{
    const int event = ParEvent(*this);
    const int runs = GetNbRun(round);
    int below = 0;
    int above = 0;
    for (int k = 1; k <= runs; ++k)
    {
        int value = 0;
        // A single run still without a time leaves the whole heat undecided, even if the runs so
        // far could settle it.
        if (!GetTempsParalleleSimple(event, round, heat, kCourseLeft, k, value))
            return -1;
        below += value < 0 ? 1 : 0;
        above += value > 0 ? 1 : 0;
    }
    if (below != above)
        return GetWinnerRow(event, round, heat, below > above ? kCourseLeft : kCourseRight);

    // Tie-break: each course's best odd run plus its best even run, every
    // run of the round counted (runs 1, 3 and 2, 4 of four).
    const int pairs = runs / 2;
    // Steps by two from the first run given, so first = 1 takes the odd runs and first = 2 the
    // even ones. Values of 0 or below are not times and are skipped; -1 means that no time was
    // found.
    const auto best = [&](int course, int first) {
        int found = -1;
        for (int k = first; k <= 2 * pairs; k += 2)
        {
            int time = 0;
            int chrono = -1;
            if (GetTempsParallele(event, round, heat, course, k, time, chrono) && chrono > 0 &&
                (found < 0 || chrono < found))
                found = chrono;
        }
        return found;
    };
    const int oddL = best(kCourseLeft, 1);
    const int oddR = best(kCourseRight, 1);
    const int evenL = best(kCourseLeft, 2);
    const int evenR = best(kCourseRight, 2);
    // The time a missing one is measured against: the better of the two courses, or the only one
    // there is. When neither has a time, 1000 goes to both sides and cancels out.
    const auto reference = [](int a, int b) {
        if (a > 0 && b > 0)
            return std::min(a, b);
        return a > 0 ? a : b > 0 ? b : 1000;
    };
    const int refOdd = reference(oddL, oddR);
    const int refEven = reference(evenL, evenR);
    // A course without a time in a pair gets the reference plus 1000. Left 20100 and 20500, right
    // none and 20300: the left has 40600, the right 21100 + 20300 = 41400, so the left wins.
    const int totalL = (oddL > 0 ? oddL : refOdd + 1000) + (evenL > 0 ? evenL : refEven + 1000);
    const int totalR = (oddR > 0 ? oddR : refOdd + 1000) + (evenR > 0 ? evenR : refEven + 1000);
    if (totalL != totalR)
        return GetWinnerRow(event, round, heat, totalL < totalR ? kCourseLeft : kCourseRight);
    const int bibL = ParInt(GetInfoParallele(event, round, heat, kCourseLeft));
    const int bibR = ParInt(GetInfoParallele(event, round, heat, kCourseRight));
    return GetWinnerRow(event, round, heat, bibL < bibR ? kCourseLeft : kCourseRight);
}

// ---------------------------------------------------------------- pairing

int myBase::GetSeedParallele(int place, int rounds)
{
    // The limit of 31 keeps 1 << rounds within an int.
    if (!advTools::Assert(place >= 1 && rounds >= 0 && rounds < 31))
        return 0;
    if (rounds == 0)
        return 1;
    const int above = GetSeedParallele((place + 1) / 2, rounds - 1);
    // Places 1 and 4 of each group of four keep the seed, 2 and 3 get the complement. That sets
    // the better seeds at the outer ends: with two rounds the order is 1, 4, 3, 2.
    return place % 4 == 0 || place % 4 == 1 ? above : (1 << rounds) + 1 - above;
}

// Returns the Resultat row of the competitor the left or right accessor shows for a run, or -1. A
// stored heat row comes first; failing that, round 1 is paired by seed and later rounds by the
// results of the round before. Those results come from stored heat rows, so a pairing that was
// only computed here does not carry further.
int myBase::GetCompetitorParallele(int round, int heat, int run, int mode, int rule, bool right)
{
    sqlTable* results = GetTable("Resultat");
    if (!results || round < 1 || heat < 1)
        return -1;
    const bool odd = run % 2 != 0;
    const int course = ParCourseOfRun(run, right);

    // 1. The stored heat row names the competitor.
    if (results->GetNbRows() > 0)
    {
        const int event = results->GetCellIntByName("Code_evenement", 0, -1);
        const sqlTable* rows = nullptr;
        const int row = GetCourseParallele(event, round, heat, course, rows);
        if (row >= 0)
        {
            const wxString code = rows->GetCellByName("Code_coureur", row);
            int found = -1;
            // The bib in Info is tried only when the stored row has no code. A code that is not in
            // Resultat does not fall back to the bib; the pairing below then decides.
            if (!code.empty())
                found = ParRowOfCode(results, code);
            else if (const int bib = ParInt(rows->GetCellByName("Info", row)); bib > 0)
                found = results->GetIndexRowIntByName("Dossard", bib);
            if (found >= 0)
                return found;
        }
    }

    const int rounds = GetNbTour();
    const auto bib = [results](int row) { return row < 0 ? 0 : ParInt(results->GetCellByName("Dossard", row)); };
    // Rule 1: the first of the pair on the left in odd runs. The record of
    // Resultat_Parallele gets the pairing as the heat row of this course
    // would hold it.
    const auto byOrder = [&](int first, int second) {
        // The same test as in ParCourseOfRun, so first always goes with the left course's row and
        // second with the right one's, whichever run or accessor asks. The record written next
        // depends on this match.
        const int row = odd != right ? first : second;
        // A side effect of a read: with rule 1 and no usable stored row, asking for a competitor
        // changes the current record of Resultat_Parallele. Don't rely on that record across calls
        // to the cell accessors.
        if (row >= 0)
            SetRecordResultatParallele(round, heat, course, row);
        return row;
    };
    // Rule 0: the larger bib on the left in odd runs; equal bibs give the
    // first to both courses.
    const auto byBib = [&](int first, int second) {
        if (bib(first) == bib(second))
            return first;
        const int larger = bib(first) > bib(second) ? first : second;
        const int smaller = larger == first ? second : first;
        return odd != right ? larger : smaller;
    };

    if (round == 1)
    {
        // Heat h takes places 2h - 1 and 2h of the draw. With three rounds, heat 2 takes places 3
        // and 4, which are seeds 5 and 4, and the rows whose Rang is 5 and 4 meet.
        const int first = results->GetIndexRowIntByName("Rang", GetSeedParallele(2 * heat - 1, rounds));
        const int second = results->GetIndexRowIntByName("Rang", GetSeedParallele(2 * heat, rounds));
        if (rule == 1)
            return byOrder(first, second);
        // A seed nobody holds leaves its place empty (bib 0).
        return rule == 0 ? byBib(first, second) : -1;
    }

    // The last round has one regular heat, the final; heat 2 there is the small final and takes
    // the losers of the two heats before it instead of the winners.
    const bool smallFinal = round == rounds && heat == 2;
    // Outside the small final, heat 3 of a round gets the winners of heats 5 and 6 of the round
    // before.
    const int d =
        smallFinal ? GetPerdantParallele(round - 1, 1, mode) : GetVainqueurParallele(round - 1, 2 * heat - 1, mode);
    const int e =
        smallFinal ? GetPerdantParallele(round - 1, 2, mode) : GetVainqueurParallele(round - 1, 2 * heat, mode);
    if (rule == 1)
        return byOrder(d, e);
    if (rule != 0)
        return -1;
    if (d >= 0 && e >= 0)
        return byBib(d, e);
    if (smallFinal)
    {
        // With only one loser known, odd runs need the one of heat 1 and even runs the one of heat
        // 2. The missing one counts as bib 0 in byBib.
        if ((odd && d < 0) || (!odd && e < 0))
            return -1;
        return byBib(d, e);
    }
    // One of them not decided: the other keeps its own side.
    return odd != right ? d : e;
}

wxString myBase::GetCellParallele(int round, int heat, int run, int mode, int rule, const wxString& column)
{
    const int row = GetCompetitorParallele(round, heat, run, mode, rule, false);
    // A row of 0 or more implies that Resultat exists, since GetCompetitorParallele gives -1
    // without it; that is why the table is not tested here or in the right accessor.
    return row < 0 ? wxString() : GetTable("Resultat")->GetCellByName(column, row);
}

wxString myBase::GetCellParalleleRight(int round, int heat, int run, int mode, int rule, const wxString& column)
{
    const int row = GetCompetitorParallele(round, heat, run, mode, rule, true);
    return row < 0 ? wxString() : GetTable("Resultat")->GetCellByName(column, row);
}

// The run chooses the team member: run 1 is member A, run 3 is member C, which GetEquipier turns
// into Numero 3. The upper limit of 26 keeps the letter within A to Z. The course only selects the
// left or right accessor, which still swaps sides in even runs.
wxString myBase::GetEquipierParallele(int round, int heat, int course, int run, int mode, int rule)
{
    const wxString team = course == kCourseLeft ? GetCellParallele(round, heat, run, mode, rule, "Code_coureur")
                                                : GetCellParalleleRight(round, heat, run, mode, rule, "Code_coureur");
    if (team.empty() || run < 1 || run > 26)
        return wxString();
    return GetEquipier(team, wxString(wxUniChar(static_cast<int>('A') + run - 1)));
}

// ---------------------------------------------------------------- the ranking table

namespace
{
// The column of that name, added with `add` when the table lacks it.
int ParColumn(sqlTable& table, const wxString& name, int (sqlTable::*add)(const wxString&))
{
    const int column = table.GetIndexColumn(name);
    return column >= 0 ? column : (table.*add)(name);
}

// Separate from ParColumn because AddColumnChar is called with a width, here 1, and so does not
// fit its member pointer.
int ParColumnChar(sqlTable& table, const wxString& name)
{
    const int column = table.GetIndexColumn(name);
    return column >= 0 ? column : table.AddColumnChar(name, 1);
}

// A cell as an integer; `def` when null or missing.
int ParCellInt(const sqlTable& table, int column, int row, int def)
{
    return column < 0 || table.IsCellNull(column, row) ? def : table.GetCellInt(column, row, def);
}

// The round a row's Ordre_niveau names: 10 per round, one less for the
// small final of the last round; an empty one is round 1.
int ParRoundOfOrdre(const sqlTable& table, int ordre, int row)
{
    const int value = ParCellInt(table, ordre, row, 10);
    // With four rounds the final is 40 and the small final 39; both give round 4, since 39 + 1 is
    // divided by 10.
    return value % 10 == 0 ? value / 10 : (value + 1) / 10;
}

// The rows, sorted, take their place by the key columns: a row whose key
// text differs from the row before starts a new place; Clt the place and
// Tps 1000 ms per place.
void ParRankByKey(sqlTable& table, const std::vector<int>& keys)
{
    const int clt = table.GetIndexColumn("Clt");
    const int tps = table.GetIndexColumn("Tps");
    wxString previous;
    int place = 0;
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        // Built before this row's Tps is overwritten, because Tps can itself be one of the key
        // columns. The bar between the cells keeps "1" and "23" apart from "12" and "3".
        wxString key;
        for (const int k : keys)
            key += table.GetCell(k, row) + "|";
        if (row == 0 || key != previous)
            place = row + 1;
        previous = key;
        table.SetCellInt(clt, row, place);
        table.SetCellInt(tps, row, 1000 * place);
    }
}

// The smaller of two times, values of 0 or below left out; -1 for none.
int ParBetter(int a, int b)
{
    if (a > 0 && b > 0)
        return std::min(a, b);
    return a > 0 ? a : b > 0 ? b : -1;
}
} // namespace

// Builds the ranking in a copy of Resultat: a set of columns per round, filled from the heats,
// then a sort and places by the rule of modes 4, 5 or 7. Other modes get the round columns but no
// places. The caller owns the returned table. Mode 4 also writes to the database.
sqlTable* myBase::CreateTableRankingParallele(int mode)
{
    sqlTable* results = GetTable("Resultat");
    sqlTable* heats = GetTable("Resultat_Parallele");
    if (!advTools::Assert(results != nullptr && heats != nullptr))
        return nullptr;
    auto owned = std::make_unique<sqlTable>(*results, true, true, false, true);
    sqlTable& table = *owned;
    table.SetName("ranking");
    AddColumnIdentite(&table);
    const int rang = ParColumn(table, "Rang", &sqlTable::AddColumnLong);
    const int ordre = ParColumn(table, "Ordre_niveau", &sqlTable::AddColumnLong);
    ParColumn(table, "Clt", &sqlTable::AddColumnRanking);
    const int tps = ParColumn(table, "Tps", &sqlTable::AddColumnChrono);
    const int tpsChrono = ParColumn(table, "Tps_chrono", &sqlTable::AddColumnChrono);
    // The order gives Rang a gapless 1 to n in the loop below. Ordre_niveau is emptied there, so
    // that afterwards only competitors found in a heat have a level.
    table.OrderBy("Rang, Dossard");
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        table.SetCellInt(rang, row, row + 1);
        table.SetCellNull(ordre, row);
    }

    const int event = ParEvent(*this);
    const int rounds = GetNbTour();
    heats->GetRecord()->SetNull(-1, true);
    // Copies the heat rows of one heat into the round's columns.
    const auto copyHeat = [&](int round, int heat, int level) {
        const wxString suffix = "_tour" + advString::FromInt(round);
        for (const int course : {kCourseLeft, kCourseRight})
        {
            const sqlTable* rows = nullptr;
            const int source = GetCourseParallele(event, round, heat, course, rows);
            if (source < 0)
                continue;
            const int row = ParRowOfCode(&table, rows->GetCellByName("Code_coureur", source));
            if (row < 0)
                continue;
            for (int c = 0; c < rows->GetNbColumns(); ++c)
            {
                const int target = table.GetIndexColumn(rows->GetColumnName(c) + suffix);
                const sqlData* value = rows->GetCellData(c, source);
                if (target < 0)
                    continue;
                if (!value || value->IsNull())
                    table.SetCellNull(target, row);
                else
                {
                    table.GetCellData(target, row)->Load(value->UnLoad());
                    table.SetCellNull(target, row, false);
                }
            }
            table.SetCellInt(ordre, row, level);
            table.SetCellByName("Status" + suffix, row, "O");
        }
    };
    for (int t = 1; t <= rounds; ++t)
    {
        const wxString suffix = "_tour" + advString::FromInt(t);
        table.AddColumns(*heats, wxString(), suffix);
        table.AddColumnChrono("Tps" + suffix);
        table.AddColumnChrono("Tps_chrono" + suffix);
        table.AddColumnChar("Status" + suffix, 1);
        // The number of heats halves with each round: 4, 2 and 1 for three rounds.
        for (int k = 1; k <= (1 << (rounds - t)); ++k)
            copyHeat(t, k, 10 * t);
        // The round's own Tps and Tps_chrono start out null; the ranking of the mode fills them
        // where it needs them.
        for (int row = 0; row < table.GetNbRows(); ++row)
        {
            table.SetCellNullByName("Tps_chrono" + suffix, row);
            table.SetCellNullByName("Tps" + suffix, row);
        }
    }
    // Comes after the loop because it has to replace the level from the round before. With three
    // rounds the small final gives 29: below the final's 30, above the 20 of the round before.
    copyHeat(rounds, 2, 10 * rounds - 1);

    // A column of a round, resolved once.
    const auto roundColumn = [&table](const wxString& name, int round) {
        return table.GetIndexColumn(name + "_tour" + advString::FromInt(round));
    };
    if (mode == 4)
    {
        for (int t = 1; t <= rounds; ++t)
        {
            const int c1 = roundColumn("Tps1_chrono", t);
            const int c2 = roundColumn("Tps2_chrono", t);
            const int sum = roundColumn("Tps_chrono", t);
            const int best = roundColumn("Tps", t);
            for (int row = 0; row < table.GetNbRows(); ++row)
            {
                const int a = ParCellInt(table, c1, row, -1);
                const int b = ParCellInt(table, c2, row, -1);
                // The sum exists only when both runs have a time. Times of 41200 and 40900 give
                // 82100 in Tps_chrono and 40900 in Tps; with run 2 missing they are -1 and 41200.
                table.SetCellInt(sum, row, a >= 1 && b >= 1 ? a + b : -1);
                const int better = ParBetter(a, b);
                // Without a positive time, run 1's value is kept as it stands, so a negative
                // result code is not lost.
                table.SetCellInt(best, row, better > 0 ? better : a);
            }
        }
        for (int row = 0; row < table.GetNbRows(); ++row)
        {
            // 30 gives round 3 and 39 gives round 4, as the division drops the rest. A competitor
            // who was in no heat has a null level, read as -1, which gives 0 and so no known
            // round.
            const int reached = (ParCellInt(table, ordre, row, -1) + 1) / 10;
            const bool known = reached >= 1 && reached <= rounds;
            table.SetCellInt(tpsChrono, row,
                             known ? ParCellInt(table, roundColumn("Tps_chrono", reached), row, -1) : -1);
            table.SetCellInt(tps, row, known ? ParCellInt(table, roundColumn("Tps", reached), row, -1) : -1);
            for (int later = std::max(reached + 1, 1); later <= rounds; ++later)
            {
                table.SetCellInt(roundColumn("Tps_chrono", later), row, -1);
                table.SetCellInt(roundColumn("Tps", later), row, -1);
            }
        }
        // The round reached counts first, then the sum of the two runs, then the better run. The
        // keys passed to ParRankByKey have to name the same columns, or ties would be cut in the
        // wrong places.
        table.OrderBy("Ordre_niveau desc, Tps_chrono, Tps");
        ParRankByKey(table, {ordre, tpsChrono, tps});
        // Must follow ParRankByKey, as it stores the Tps set there. A failure is only reported:
        // the ranking is still returned and can be shown.
        if (!StoreRankingLNT(&table, event))
            advMessage::Report(GetMessageSink(),
                               wxString::FromUTF8("Classement LNT : l'enregistrement a échoué, la manche 1 "
                                                  "enregistrée est conservée"));
    }
    else if (mode == 5)
    {
        for (int row = 0; row < table.GetNbRows(); ++row)
        {
            // A competitor without a level is read as round 1 here, so the columns of that round
            // are used.
            const int t = ParRoundOfOrdre(table, ordre, row);
            table.SetCellInt(tpsChrono, row, ParCellInt(table, roundColumn("Tps1_chrono", t), row, -1));
        }
        table.OrderBy("Ordre_niveau desc, Tps_chrono");
        ParRankByKey(table, {ordre, tpsChrono});
    }
    else if (mode == 7)
    {
        const int niveau = ParColumnChar(table, "Niveau");
        constexpr int kHour = 3600000;
        for (int row = 0; row < table.GetNbRows(); ++row)
        {
            const int t = ParRoundOfOrdre(table, ordre, row);
            int negative = 0;
            for (int k = 1; k <= 4; ++k)
                negative += ParCellInt(table, roundColumn("Tps" + advString::FromInt(k), t), row, 0) < 0 ? 1 : 0;
            // The number of runs with a negative Tps, 0 to 4, which fits the one-character column.
            // It is sorted as text, which works because it is a single digit.
            table.SetCell(niveau, row, advString::FromInt(negative));
            const auto pair = [&](int a, int b) {
                const int better =
                    ParBetter(ParCellInt(table, roundColumn("Tps" + advString::FromInt(a) + "_chrono", t), row, -1),
                              ParCellInt(table, roundColumn("Tps" + advString::FromInt(b) + "_chrono", t), row, -1));
                // A pair without a time counts as an hour, and a longer time is cut to it. Best
                // times of 20100 and 20300 give 40400; with the second pair missing the sum is
                // 3620100, behind the complete ones.
                return better > 0 ? std::min(better, kHour) : kHour;
            };
            table.SetCellInt(tpsChrono, row, pair(1, 3) + pair(2, 4));
        }
        table.OrderBy("Ordre_niveau desc, Niveau Desc, Tps_chrono");
        ParRankByKey(table, {ordre, niveau, tpsChrono});
    }
    return owned.release();
}

// Replaces the stored run 1 of the event with the ranking and fixes the ranking itself. In a base
// that must not write it returns true, so the caller does not report a failure.
bool myBase::StoreRankingLNT(sqlTable* table, int event)
{
    if (m_noWrite)
        return true;
    if (!advTools::Assert(m_engine != nullptr && table != nullptr))
        return false;
    // Run 1 and the ranking are stored together or not at all.
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    // The old rows go first, so a competitor no longer in the ranking leaves nothing behind in run
    // 1.
    bool ok = m_engine->Query(
        wxString::Format("Delete From Resultat_Manche Where Code_evenement = %d And Code_manche = 1", event));
    const int code = table->GetIndexColumn("Code_coureur");
    const int tps = table->GetIndexColumn("Tps");
    // Stops at the first insert that fails. What is stored as Tps_chrono is the Tps from
    // ParRankByKey, 1000 per place: the fourth gets 4000, not a measured time.
    for (int row = 0; ok && row < table->GetNbRows(); ++row)
        ok = m_engine->Query(wxString::Format("Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, "
                                              "Tps_chrono) Values (%d, 1, %s, %d)",
                                              event, sqlChar::Quote(table->GetCell(code, row)),
                                              table->GetCellInt(tps, row, -1)));
    ok = ok && FixationTableRanking(table);
    // Reached on success and on failure alike, so that End learns the outcome and the transaction
    // is closed.
    return transaction.End(ok);
}
