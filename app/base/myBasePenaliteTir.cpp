// Shooting and telemark penalties: the race settings read once per
// computation, the counts of a run's stages, the run time with penalties and
// the penalty text of a run.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBasePenaltyColumns.h"
#include "myBaseRaceSettings.h"
#include "myBaseWhere.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
// A stored real number as an integer, truncated toward zero and kept in
// range (a value that is no number reads 0).
int32_t TruncatedInt(double value, int32_t low, int32_t high)
{
    // NaN has to go first: it compares false with both bounds and would otherwise reach the cast,
    // whose result is undefined for it.
    if (std::isnan(value))
        return 0;
    // The bounds are tested on the double because casting one outside the int32_t range is
    // undefined. With low 0, -0.5 gives 0 and 3.9 gives 3.
    if (value <= low)
        return low;
    if (value >= high)
        return high;
    return static_cast<int32_t>(value);
}

// The sum of a row's stage counts; `complete` false when one is null.
int32_t SumStages(const sqlTable& table, int row, myBasePenaltyColumns& columns, int stages, bool& complete)
{
    complete = true;
    // Summed in 64 bits so that large cells cannot overflow before the result is narrowed.
    int64_t sum = 0;
    for (int i = 1; i <= stages; ++i)
    {
        // A stage without a column counts as a null one: it clears `complete`, but the others are
        // still added. Cells 1, null, 2 give 3 with `complete` false.
        const int column = columns.Stage(i);
        if (column < 0 || table.IsCellNull(column, row))
            complete = false;
        else
            sum += table.GetCellInt(column, row, 0);
    }
    return sqlLong::Saturate(sum);
}

} // namespace

// ================================================================ the run time with penalties

void myBasePenaltyColumns::Apply(sqlTable& table, int row, const wxString& activity, int run,
                                 myBaseRaceSettings& settings)
{
    const int32_t raw = table.GetCellInt(chrono, row, -1);
    const auto setTime = [&](int64_t value) { table.SetCellInt(time, row, sqlLong::Saturate(value)); };
    // Whatever is not a real time is copied as it stands, so a status stays the same status in the
    // time column and no penalty is added to it.
    if (!sqlChrono::IsTime(raw))
    {
        setTime(raw);
        return;
    }
    const int eventCode = table.GetCellInt(event, row, -1);
    const int raceCode = table.GetCellInt(race, row, 1);
    bool valid = true;
    const int stages = settings.GetStages(activity, eventCode, raceCode, valid);
    // A stage list that turned out invalid is not used, even if some stages were counted before
    // the bad character; the row then goes on to the code below.
    if (stages >= 1 && valid)
    {
        bool complete = true;
        const int32_t sum = SumStages(table, row, *this, stages, complete);
        table.SetCellInt(total, row, sum);
        // `complete` is not consulted: a null stage simply adds nothing. The count is widened
        // before the product to keep it in 64 bits. A raw time of 600000 with 3 counts at 10000
        // each gives 630000.
        setTime(raw + int64_t(sum) * settings.GetPenalty(activity, eventCode, raceCode, run));
        return;
    }
    // A biathlon race without a stage list counts a time penalty and a bonus.
    int64_t result = raw;
    if (activity == L"BIATH")
    {
        const int32_t added = table.GetCellInt(penalty, row, 0);
        const int32_t taken = table.GetCellInt(bonus, row, 0);
        // Only positive amounts count, so a negative cell can neither shorten the time as a
        // penalty nor lengthen it as a bonus.
        if (added > 0)
            result += added;
        if (taken > 0)
            result -= taken;
    }
    setTime(result);
}

// ================================================================ race settings

const myBaseRaceSettings::Race& myBaseRaceSettings::Get(int event, int race)
{
    const auto key = std::make_pair(event, race);
    const auto found = m_races.find(key);
    if (found != m_races.end())
        return found->second;
    // The entry is created before the query, so a race without a row, or whose query failed, is
    // remembered with its default values and not asked for again by this object.
    Race& settings = m_races[key];
    if (!m_engine)
        return settings;
    // Counts the queries sent, not the lookups answered from m_races.
    ++m_reads;
    const std::unique_ptr<sqlTable> rows(
        m_engine->SelectTable("Select Tir, Penalite_tir, Point_bas, Point_haut From Epreuve" +
                              myBaseWhere().Int("Code_evenement", event).Int("Code_epreuve", race).Str()));
    if (rows && rows->GetNbRows() > 0)
    {
        // The cells are read by position, so their indexes must follow the order of the Select
        // list above.
        settings.found = true;
        settings.tir = rows->GetCell(0, 0);
        settings.penaliteTir = rows->GetCell(1, 0);
        settings.pointBas = rows->GetCellDouble(2, 0, 0.0);
        settings.pointHaut = rows->GetCellDouble(3, 0, 0.0);
    }
    return settings;
}

int myBaseRaceSettings::GetStages(const wxString& activity, int event, int race, bool& valid)
{
    // Tested before Get, so that other activities cost no query.
    if (activity != L"TM" && activity != L"BIATH")
        return 0;
    return Stages(activity, Get(event, race), valid);
}

int32_t myBaseRaceSettings::GetPenalty(const wxString& activity, int event, int race, int run)
{
    if (activity != L"TM" && activity != L"BIATH")
        return 0;
    return Penalty(activity, Get(event, race), run);
}

int myBaseRaceSettings::Stages(const wxString& activity, const Race& race, bool& valid)
{
    // For this activity the stage count is a number in the race's row: 2.7 gives 2, a negative one
    // 0, and `valid` is left alone.
    if (activity == "TM")
        return TruncatedInt(race.pointBas, 0, kMaxStages);
    if (activity != "BIATH")
        return 0;
    // One letter per stage at the even positions; the characters between
    // them are not read.
    const wxString tir = race.tir.Lower();
    int stages = 0;
    // "c-d-c" is read at positions 0, 2 and 4 and gives 3; "cd" gives 1, since the d stands at an
    // odd position. An empty text gives 0.
    while (2 * static_cast<size_t>(stages) < tir.length() && stages < kMaxStages)
    {
        const wxChar c = tir[2 * static_cast<size_t>(stages)];
        if (c == 'c' || c == 'd')
        {
            ++stages;
            continue;
        }
        // A dash or a space in a letter's place ends the list normally. Another character ends it
        // too but clears `valid`: "c-x" returns 1 with `valid` false. It is never set to true
        // here, so the caller must do that first.
        if (c != '-' && c != ' ')
            valid = false;
        break;
    }
    return stages;
}

int32_t myBaseRaceSettings::Penalty(const wxString& activity, const Race& race, int run)
{
    // The same value serves both runs and is taken as stored, without the factor of 1000 applied
    // below.
    if (activity == "TM")
        return TruncatedInt(race.pointHaut, INT32_MIN, INT32_MAX);
    if (activity != "BIATH")
        return 0;
    wxString seconds = race.penaliteTir;
    advString::TrimBoth(seconds);
    if (seconds.Contains("/"))
    {
        // "a/b": a for run 1, b for the others; "a/" leaves them without.
        wxArrayString parts;
        advString::Split(parts, seconds, '/', advString::TRIM_BOTH);
        // "10/15" gives 10000 for run 1 and 15000 for another run; a text without a slash applies
        // to all runs.
        const size_t part = run == 1 ? 0 : 1;
        seconds = part < parts.size() ? parts[part] : wxString();
    }
    // Clamped before the multiplication so that the product fits 64 bits.
    const int64_t value = std::clamp<int64_t>(advString::LeadingInteger(seconds), INT32_MIN, INT32_MAX);
    return sqlLong::Saturate(value * 1000);
}

// ================================================================ settings through the base

int myBase::GetNbTirCheck(const wxString& activity, int event, int race, bool& valid)
{
    // GetStages only ever clears the flag, so it starts out true.
    valid = true;
    myBaseRaceSettings settings(m_engine);
    return settings.GetStages(activity, event, race, valid);
}

int myBase::GetNbTir(const wxString& activity, int event, int race)
{
    bool valid = true;
    return GetNbTirCheck(activity, event, race, valid);
}

int32_t myBase::GetPenaliteTir(const wxString& activity, int event, int race, int run)
{
    // These settings live for one call, so nothing read here is kept for the next; loops should
    // share one myBaseRaceSettings instead.
    myBaseRaceSettings settings(m_engine);
    return settings.GetPenalty(activity, event, race, run);
}

// ================================================================ a run's stages and time

int32_t myBase::GetTotalPenaTir(const sqlTable* table, int row, int run, int stages, bool& complete)
{
    complete = true;
    if (!advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows()))
        return 0;
    myBasePenaltyColumns columns(*table, run);
    return SumStages(*table, row, columns, stages, complete);
}

int32_t myBase::GetTotalPenaTir(const sqlTable* table, int row, int run, int stages)
{
    bool complete = true;
    return GetTotalPenaTir(table, row, run, stages, complete);
}

int myBase::CalculTpsPenaliteTir(sqlTable* table, int run, myBaseRaceSettings* settings)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    // The column indexes are resolved once for the whole table and run.
    myBasePenaltyColumns columns(*table, run);
    if (!advTools::Assert(columns.chrono >= 0 && columns.time >= 0))
        return table->GetNbRows();
    const wxString activity = GetCodeActivite();
    // Used when the caller passes no settings. It lasts for the whole loop, so rows of the same
    // race share one query.
    myBaseRaceSettings own(m_engine);
    for (int r = 0; r < table->GetNbRows(); ++r)
        columns.Apply(*table, r, activity, run, settings ? *settings : own);
    return table->GetNbRows();
}

void myBase::CalculTpsPenaliteTirRow(sqlTable* table, int row, const wxString& activity, int run,
                                     myBaseRaceSettings* settings)
{
    if (!advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows()))
        return;
    myBasePenaltyColumns columns(*table, run);
    if (!advTools::Assert(columns.chrono >= 0 && columns.time >= 0))
        return;
    // Without shared settings each call reads the race again; for a whole table use
    // CalculTpsPenaliteTir or pass `settings`.
    myBaseRaceSettings own(m_engine);
    columns.Apply(*table, row, activity, run, settings ? *settings : own);
}

void myBase::CalculTpsPenaliteBiathlonRow(sqlTable* table, int row, int run, myBaseRaceSettings* settings)
{
    CalculTpsPenaliteTirRow(table, row, "BIATH", run, settings);
}

// ================================================================ recording a stage

bool myBase::SetPenaliteTir(sqlTable* table, int row, int stage, int count, const wxString& activity, int run,
                            int stages, bool store)
{
    if (!advTools::Assert(table != nullptr && row >= 0 && row < table->GetNbRows() && stage >= 0))
        return false;
    myBasePenaltyColumns columns(*table, run);
    const int stageColumn = columns.Stage(stage);
    if (!advTools::Assert(stageColumn >= 0))
        return false;

    // Every field must fit its width, so that the text reads back to the
    // same counts.
    const bool telemark = activity == "TM";
    const size_t width = telemark ? 2 : 1;
    // The first value too wide for the field: a biathlon count goes up to 9, a telemark one up to
    // 99.
    const int32_t limit = telemark ? 100 : 10;
    const auto fits = [limit](int32_t value) { return value < limit; };
    // A negative count means "clear this stage"; -1 stands for an empty field from here on.
    const int32_t recorded = count < 0 ? -1 : count;
    std::vector<int32_t> counts;
    for (int i = 1; i <= stages; ++i)
    {
        const int column = i == stage ? stageColumn : columns.Stage(i);
        // Stays -1 for a null cell or a stage without a column, which leaves its field blank.
        int32_t value = -1;
        if (i == stage)
            value = recorded;
        else if (column >= 0 && !table->IsCellNull(column, row))
        {
            // A stored negative count has no field either.
            value = table->GetCellInt(column, row, 0);
            if (!advTools::Assert(value >= 0))
                return false;
        }
        counts.push_back(value);
    }
    // Checked apart from the list, because a `stage` outside 1 to `stages` never enters `counts`.
    if (!advTools::Assert(fits(recorded)))
        return false;
    // The counts are all checked before the first write, so a refusal leaves the row unchanged.
    for (const int32_t value : counts)
        if (!advTools::Assert(fits(value)))
            return false;

    // Null rather than 0, so that SumStages reports the stage as missing instead of as a count of
    // zero.
    if (recorded < 0)
        table->SetCellNull(stageColumn, row);
    else
        table->SetCellInt(stageColumn, row, recorded);
    const wxString separator = telemark ? "/" : "-";
    int32_t sum = 0;
    wxString text;
    // Each field is followed by the separator, the last one included. Biathlon counts 1, none, 0
    // give "1- -0-" and the sum 1.
    for (const int32_t value : counts)
    {
        wxString field = value < 0 ? wxString() : advString::FromInt(value);
        advString::FixLength(field, width, true, ' ', true);
        text += field + separator;
        if (value >= 0)
            sum += value;
    }
    advTools::Assert(columns.total >= 0 && columns.text >= 0);
    table->SetCellInt(columns.total, row, sum);
    table->SetCell(columns.text, row, text);
    // Without `store` only the table in memory changes.
    if (!store)
        return true;
    // Only the text is passed on, not the sum. The row already holds the new values, whatever this
    // call returns.
    return UpdateResultatManchePenalite(GetCodeEvenement(), run, table->GetCellByName("Code_coureur", row), text);
}
