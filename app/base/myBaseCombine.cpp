// Nordic combined on a ranking table: a jump and a cross-country race joined
// either by start gaps (the jump shortfall decides how far behind the leader
// each skier starts, and the cross-country finish order is the ranking) or
// by a mass start (the cross-country gap becomes negative points added to
// the jump points). Each operation adds the columns it lacks and recomputes
// every value, so that the windows may run it again after each new result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "advTools.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The groups of the category ranks.
constexpr const char* kCombineGroups = "Categ, Sexe, Distance";

// Without a usable minute value the start gaps take this many points per
// minute: every gap becomes a few tenths of a second.
constexpr double kNoMinuteValue = 999.99;

// A jump total below this is no total.
constexpr double kCombineFirstScore = 0.01;

// Ranks of a results list (sqlTable::SetRanking's order and groups): a row
// without a key, or without a time of 2 ms or more, is unranked and takes no
// place from the rows after it.
void CombineRank(sqlTable& table, const wxString& rank, const wxString& order, bool grouped)
{
    const int column = table.GetIndexColumn(rank);
    if (!advTools::Assert(column >= 0))
        return;
    sqlIndexArray keys, ascending, nullOk, groups;
    table.ParseOrder(order, keys, ascending, nullOk);
    if (grouped)
        table.GetColumnsIndex(kCombineGroups, groups);
    table.RankRowsInGroups(column, keys, ascending, nullOk, groups, false);
}

// A column made when the table lacks it, with its label and format (empty:
// none); an existing column is kept as it is. Its index.
int CombineColumn(sqlTable& table, const wxString& name, int (sqlTable::*add)(const wxString&), const wxString& label,
                  const wxString& format = wxString())
{
    const int existing = table.GetIndexColumn(name);
    if (existing >= 0)
        return existing;
    const int column = (table.*add)(name);
    if (!label.empty())
        table.SetColumnLabel(column, label);
    if (!format.empty())
        table.SetColumnFormat(column, format);
    return column;
}

int CombineChrono(sqlTable& table, const wxString& name, const wxString& label, const wxString& format = wxString())
{
    return CombineColumn(table, name, &sqlTable::AddColumnChrono, label, format);
}

int CombineRanking(sqlTable& table, const wxString& name, const wxString& label)
{
    return CombineColumn(table, name, &sqlTable::AddColumnRanking, label);
}

int CombineDouble(sqlTable& table, const wxString& name, const wxString& label, const wxString& format)
{
    return CombineColumn(table, name, &sqlTable::AddColumnDouble, label, format);
}

// The minute value of the race: Point_suppl of the first Epreuve_Nordique
// row when it is above 0, else the fallback.
double CombineMinuteValue(const myBase& base, double fallback)
{
    const sqlTable* nordic = base.GetTable("Epreuve_Nordique");
    if (!nordic || nordic->GetNbRows() == 0)
        return fallback;
    const double value = nordic->GetCellDoubleByName("Point_suppl", 0, 0.0);
    return value > 0 ? value : fallback;
}

// A time cell read as a number (-1 when null or the column is missing).
int32_t CombineTimeAt(const sqlTable& table, int column, int row)
{
    return column < 0 ? -1 : table.GetCellInt(column, row, -1);
}
} // namespace

int myBase::CalculEcartFond(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    const int gap = CombineChrono(*table, "EcartFond", "Ecart.Fond", "[DIFF]%-1m%2s.%1f");
    CombineRanking(*table, "Clt_saut", "C.Saut");
    CombineRanking(*table, "Cltc_saut", "Cc.Saut");
    const int score = table->GetIndexColumn("PtsClt");
    const int order = table->GetIndexColumn("Pts_ordre");
    if (!advTools::Assert(score >= 0 && order >= 0))
        return table->GetNbRows();
    CombineRank(*table, "Clt_saut", "PtsClt Desc, Pts_ordre Asc", false);
    CombineRank(*table, "Cltc_saut", "PtsClt Desc, Pts_ordre Asc", true);

    double best = 0.0;
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        const double points = table->GetCellDouble(score, r, 0.0);
        if (points >= kCombineFirstScore)
            best = std::max(best, points);
    }
    if (best < kCombineFirstScore)
        return table->GetNbRows();

    const double minute = CombineMinuteValue(*this, kNoMinuteValue);
    const int ok = sqlRankingStatus::Order(1);
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        if (table->GetCellInt(order, r, -1) != ok)
            continue;
        const double shortfall = best - table->GetCellDouble(score, r, 0.0);
        // Cut toward zero to the millisecond, then down to the tenth; held
        // within the range of a time before the conversion.
        const double raw = shortfall * 60000.0 / minute;
        const auto ms = static_cast<int64_t>(std::isfinite(raw) ? std::clamp(raw, -2e9, 2e9) : 0.0);
        table->SetCellInt(gap, r, static_cast<int32_t>(ms / 100 * 100));
    }
    return table->GetNbRows();
}

void myBase::SetCombineNordiqueFond(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return;
    if (table->GetIndexColumn("Tps1") < 0)
    {
        const int time = table->AddColumnChrono("Tps1");
        const int code = table->GetIndexColumn("Code_coureur");
        const sqlTable* manche = GetTable("Resultat_Manche");
        if (code >= 0 && manche)
        {
            // The run-1 rows of the event read into a table of the caller's
            // own: the loaded runs stay as they are.
            sqlTable rows(*manche, false, false, false, true);
            LoadResultatMancheInto(&rows, GetCodeEvenement(), 1);
            // The first row of each competitor code, found once.
            std::unordered_map<wxString, int> competitors;
            for (int r = table->GetNbRows() - 1; r >= 0; --r)
                competitors[table->GetCell(code, r)] = r;
            const int rowCode = rows.GetIndexColumn("Code_coureur");
            const int chrono = rows.GetIndexColumn("Tps_chrono");
            for (int m = 0; rowCode >= 0 && chrono >= 0 && m < rows.GetNbRows(); ++m)
            {
                const auto found = competitors.find(rows.GetCell(rowCode, m));
                if (found != competitors.end())
                    table->SetCellInt(time, found->second, rows.GetCellInt(chrono, m, -1));
            }
        }
    }
    const int source = table->GetIndexColumn("Tps1");
    const int time = CombineChrono(*table, "Tps_fond", "Tps.Fond", "[P100]%-1h%-1m%2s.%1f");
    CombineRanking(*table, "Clt_fond", "Clt.Fond");
    CombineRanking(*table, "Cltc_fond", "Cc.Fond");
    CombineChrono(*table, "Diff_fond", "Dif.", "[DIFF]%xs.%1f");
    for (int r = 0; r < table->GetNbRows(); ++r)
        table->SetCellInt(time, r, CombineTimeAt(*table, source, r));
    CombineRank(*table, "Clt_fond", "Tps_fond", false);
    CombineRank(*table, "Cltc_fond", "Tps_fond", true);
    table->ComputeDiffToBestAboveByName("Tps_fond", "Diff_fond", sqlChrono::kFirstTime - 1);
}

void myBase::SetCombineNordiqueTotal(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return;
    SetCombineNordiqueFond(table);
    const int startGap = CombineChrono(*table, "Ecart_depart1", "Ecart.Saut", "[DIFF]%-1m%2s.%1f");
    const int total = CombineChrono(*table, "Tps_total", "Tps.Tot", "[P100]%-1h%-1m%2s.%1f");
    CombineChrono(*table, "Ecart_total", "Ecart.Total", "[DIFF]%-1m%2s.%1f");
    CombineRanking(*table, "Clt_total", "Clt.Tot");
    CombineRanking(*table, "Cltc_total", "Cc.Tot");
    CombineDouble(*table, "Pts_total", "Pts.Tot", "%-.2lf");

    const int start = table->GetIndexColumn("Heure_depart1");
    const int time = table->GetIndexColumn("Tps1");
    // A start at midnight (0) is a start; -1 is none.
    const int32_t first = start < 0 ? -1 : table->MinAbove(start, -1);
    if (first >= 0)
        for (int r = 0; r < table->GetNbRows(); ++r)
        {
            const int32_t at = CombineTimeAt(*table, start, r);
            if (at < 0)
                continue;
            const int32_t behind = at - first;
            const int32_t run = CombineTimeAt(*table, time, r);
            table->SetCellInt(startGap, r, behind);
            table->SetCellInt(total, r, sqlChrono::IsTime(run) ? sqlLong::Saturate(int64_t(run) + behind) : run);
        }
    table->ComputeDiffToBestAboveByName("Tps_total", "Ecart_total", sqlChrono::kFirstTime - 1);
    CombineRank(*table, "Clt_total", "Tps_total", false);
    CombineRank(*table, "Cltc_total", "Tps_total", true);
    CalculPointsColonne(table, "Tps_total", "Pts_total");
}

bool myBase::SetCombineNordiqueMassStartPointSaut(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    SetCombineNordiqueFond(table);
    const int points = CombineDouble(*table, "Pts_mass_start", "P.Mass-Start", "%-.2lf");
    // The gap to the fastest real time; Diff_fond already holds it (one
    // threshold for times, so a status never becomes the fastest).
    const int time = table->GetIndexColumn("Tps_fond");
    const int gap = table->GetIndexColumn("Diff_fond");
    const double minute = CombineMinuteValue(*this, 0.0);
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        // The fastest skier gets 0, never -0.
        double value = 0.0;
        const int32_t behind = CombineTimeAt(*table, gap, r);
        if (sqlChrono::IsTime(CombineTimeAt(*table, time, r)) && behind > 0 && minute > 0)
            value = behind * minute / -60000.0;
        table->SetCellDouble(points, r, value);
    }
    return true;
}

bool myBase::SetCombineNordiqueMassStartTotal(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    SetCombineNordiqueMassStartPointSaut(table);
    const int total = CombineDouble(*table, "Pts_total", "P.Total", "%-.2lf");
    CombineRanking(*table, "Clt_total", "Clt");
    CombineRanking(*table, "Cltc_total", "Cc");
    const int jump = table->GetIndexColumn("PtsClt");
    const int mass = table->GetIndexColumn("Pts_mass_start");
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        const double a = jump < 0 ? 0.0 : table->GetCellDouble(jump, r, 0.0);
        table->SetCellDouble(total, r, a + table->GetCellDouble(mass, r, 0.0));
    }
    CombineRank(*table, "Clt_total", "Pts_total Desc", false);
    CombineRank(*table, "Cltc_total", "Pts_total Desc", true);
    return true;
}

namespace
{
// The cross-country part of a nordic-combined ranking, after its jump
// columns and totals: the jump labels, then the mass-start totals for a
// discipline beginning with "MASS" or "KM", the start gaps and their totals
// for any other.
void NordicCombinedStep(myBase& base, sqlTable* table, int runs)
{
    myBase::SetColumnLabelsSaut(table, runs);
    const wxString discipline = base.GetCodeDiscipline();
    if (discipline.StartsWith("MASS") || discipline.StartsWith("KM"))
        base.SetCombineNordiqueMassStartTotal(table);
    else
    {
        base.CalculEcartFond(table);
        base.SetCombineNordiqueTotal(table);
    }
}
} // namespace

void myBase::InstallCombineStep()
{
    SetCombineNordiqueStep(&NordicCombinedStep);
}
