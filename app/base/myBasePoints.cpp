// Race points of a ranking table: each time column turned into the
// federation's scale (the winner 0, the others in proportion to their time
// behind him times the discipline's factor), jump scores into points, and
// each competitor's note (points plus the race penalty) and performance
// (note against his own points). Everything works in place on a table of
// CreateTableRanking and reads the records of the loaded race.
#include <algorithm>
#include <optional>

#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// A time from 2 ms on is a real time; 1 is the status "ok", 0 and below no
// time or a ranking status.
constexpr int32_t kFirstRealTime = 2;

// A value of the loaded race: its first row, else its record; none when
// null or when the table is not loaded.
std::optional<double> RaceDouble(const myBase& base, const char* table, const char* column)
{
    const sqlTable* rows = base.GetTable(table);
    if (!rows)
        return std::nullopt;
    if (rows->GetNbRows() > 0)
    {
        const int c = rows->GetIndexColumn(column);
        if (c < 0 || rows->IsCellNull(c, 0))
            return std::nullopt;
        return rows->GetCellDouble(c, 0);
    }
    const sqlRecord* record = rows->GetRecord();
    if (!record || record->GetIndex(column) < 0 || record->IsNullByName(column))
        return std::nullopt;
    return record->GetDoubleByName(column);
}

wxString RaceText(const myBase& base, const char* table, const char* column)
{
    const sqlTable* rows = base.GetTable(table);
    if (!rows)
        return wxString();
    return rows->GetNbRows() > 0 ? rows->GetCellByName(column, 0) : rows->GetRecord()->GetStringByName(column);
}

// The discipline factor F of the current Discipline record, none when null.
std::optional<int> Factor(const myBase& base)
{
    const sqlRecord* record = base.GetRecord("Discipline");
    if (!record || record->GetIndex("Facteur_f") < 0 || record->IsNullByName("Facteur_f"))
        return std::nullopt;
    // Stored as a double, used as a whole number.
    return static_cast<int>(record->GetDoubleByName("Facteur_f"));
}

void SetColumnNull(sqlTable& table, int column)
{
    for (int row = 0; row < table.GetNbRows(); ++row)
        table.SetCellNull(column, row);
}
} // namespace

void myBase::CalculPointsRanking(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return;
    if (GetCodeActivite() == "SAUT")
        CalculPointsSautColonne(table, "PtsClt", "Pts");
    else
    {
        // The columns a discipline never scores are skipped here: they are
        // refused with an assertion only when asked for directly.
        const wxString activity = GetCodeActivite();
        const wxString discipline = GetCodeDiscipline();
        const bool crossCountrySprint = activity == "ALP" && discipline == "CS";
        const bool totalUnscored = discipline == "SC-SG" || discipline == "SC-DH";
        if (!crossCountrySprint && !totalUnscored)
            CalculPointsColonne(table, "Tps", "Pts");
        for (int r = 1; r <= GetNombreDeManche(); ++r)
            if (r > 1 || !crossCountrySprint)
                CalculPointsColonne(table, wxString::Format("Tps%d", r), wxString::Format("Pts%d", r));
    }
    CalculNotePerf(table);
}

void myBase::CalculPointsColonne(sqlTable* table, const wxString& timeColumn, const wxString& pointsColumn)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const int time = table->GetIndexColumn(timeColumn);
    const int points = table->GetIndexColumn(pointsColumn);
    // A run the table does not have is no error: there is nothing to score.
    if (time >= 0 && points >= 0)
        CalculPointsCourse(table, time, points);
}

void myBase::CalculPointsCourse(sqlTable* table, int timeColumn, int pointsColumn)
{
    if (!advTools::Assert(table != nullptr && timeColumn >= 0 && pointsColumn >= 0 &&
                          timeColumn < table->GetNbColumns() && pointsColumn < table->GetNbColumns()))
        return;
    const wxString activity = GetCodeActivite();
    const wxString discipline = GetCodeDiscipline();
    const wxString timeName = table->GetColumnName(timeColumn);

    // Alpine "CS": run 1 and the total are never scored; the other runs
    // with the factor of the national discipline its alpine row names.
    if (activity == "ALP" && discipline == "CS")
    {
        if (!advTools::Assert(timeName != "Tps1" && timeName != "Tps"))
            return;
        const sqlRecord* current = GetRecord("Discipline");
        const wxString season = current ? current->GetStringByName("Code_saison") : wxString();
        LoadDiscipline("ALP", "KVB", season, RaceText(*this, "Epreuve_Alpine", "Info"));
        if (sqlRecord* loaded = GetRecord("Discipline"); loaded && loaded->IsNullByName("Facteur_f"))
            loaded->SetDoubleByName("Facteur_f", 880);
    }

    const std::optional<int> factor = Factor(*this);
    if (!factor || *factor <= 0)
    {
        SetColumnNull(*table, pointsColumn);
        return;
    }
    if (discipline == "SC-SG" || discipline == "SC-DH")
        if (!advTools::Assert(timeName != "Tps"))
            return;

    const double f = *factor;
    const int rows = table->GetNbRows();
    int32_t best = 0;
    for (int row = 0; row < rows; ++row)
    {
        const int32_t t = table->GetCellInt(timeColumn, row, -1);
        if (t >= kFirstRealTime && (best == 0 || t < best))
            best = t;
    }
    if (best == 0)
        return;
    for (int row = 0; row < rows; ++row)
    {
        const int32_t t = table->GetCellInt(timeColumn, row, -1);
        if (t < kFirstRealTime)
            table->SetCellNull(pointsColumn, row);
        else
        {
            const int64_t behind = static_cast<int64_t>(t) - best;
            table->SetCellDouble(
                pointsColumn, row,
                advTools::RoundHundredths(static_cast<double>(behind) * f / static_cast<double>(best)));
        }
    }

    // "PARET": those without a time take the largest points of the race,
    // one fifth more when they did not start.
    if (discipline == "PARET")
    {
        double most = 0.0;
        for (int row = 0; row < rows; ++row)
            if (!table->IsCellNull(pointsColumn, row))
                most = std::max(most, table->GetCellDouble(pointsColumn, row));
        const int32_t dns = sqlChrono::GetDns();
        for (int row = 0; row < rows; ++row)
        {
            const int32_t t = table->GetCellInt(timeColumn, row, -1);
            if (t < kFirstRealTime)
                table->SetCellDouble(pointsColumn, row, t == dns ? most * 1.2 : most);
        }
    }
}

void myBase::CalculPointsSautColonne(sqlTable* table, const wxString& scoreColumn, const wxString& pointsColumn)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const int score = table->GetIndexColumn(scoreColumn);
    const int points = table->GetIndexColumn(pointsColumn);
    if (score >= 0 && points >= 0)
        CalculPointsSaut(table, score, points);
}

void myBase::CalculPointsSaut(sqlTable* table, int scoreColumn, int pointsColumn)
{
    if (!advTools::Assert(table != nullptr && scoreColumn >= 0 && pointsColumn >= 0 &&
                          scoreColumn < table->GetNbColumns() && pointsColumn < table->GetNbColumns()))
        return;
    const double f = Factor(*this).value_or(0);
    const int rows = table->GetNbRows();
    double best = -1.0;
    for (int row = 0; row < rows; ++row)
        best = std::max(best, table->IsCellNull(scoreColumn, row) ? 0.0 : table->GetCellDouble(scoreColumn, row));
    // The best jumper scores 0; a score of 0 or none gives no points (and a
    // best score of 0 leaves nothing to divide).
    for (int row = 0; row < rows; ++row)
    {
        const double s = table->IsCellNull(scoreColumn, row) ? 0.0 : table->GetCellDouble(scoreColumn, row);
        if (best > 0.0 && s > 0.0)
            table->SetCellDouble(pointsColumn, row, (best - s) * f / best);
        else
            table->SetCellNull(pointsColumn, row);
    }
}

void myBase::CalculNotePerf(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return;
    for (const char* name : {"Note", "Perf"})
        if (table->GetIndexColumn(name) < 0 && table->GetIndexColumn("Pts") >= 0)
            AddColumnCopy(table, "Pts", name, false);
    const int note = table->GetIndexColumn("Note");
    const int points = table->GetIndexColumn("Pts");
    const int entry = table->GetIndexColumn("Point");
    const int perf = table->GetIndexColumn("Perf");
    if (note < 0 || points < 0 || entry < 0 || perf < 0)
        return;
    const std::optional<double> penalty = RaceDouble(*this, "Epreuve", "Penalite_appliquee");
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        if (!penalty || table->IsCellNull(points, row))
        {
            table->SetCellNull(note, row);
            table->SetCellNull(perf, row);
            continue;
        }
        const double n = table->GetCellDouble(points, row) + *penalty;
        table->SetCellDouble(note, row, n);
        if (table->IsCellNull(entry, row))
            table->SetCellNull(perf, row);
        else
            table->SetCellDouble(perf, row, n - table->GetCellDouble(entry, row));
    }
}
