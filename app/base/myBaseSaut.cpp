// Ski jumping: the individual ranking of the loaded event (the jumps of
// every round side by side, the total, ranks and the start gaps of a
// following cross-country), the team ranking of an event and the start
// order of a jumping run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "advTools.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace
{
sqlTable* BuildSaut(myBase& base, int /*run*/, const wxString& resultCondition, const wxString& rankingCondition,
                    bool computeRanks)
{
    return base.CreateTableRankingSaut(resultCondition, rankingCondition, computeRanks);
}

// The team of a bib: bib / 100 in integer division (150 is in team 1); 0,
// no team, below 100.
int TeamOf(int32_t bib)
{
    return bib >= 100 ? bib / 100 : 0;
}
} // namespace

sqlTable* myBase::CreateTableRankingSaut(const wxString& resultCondition, const wxString& rankingCondition,
                                         bool computeRanks)
{
    const sqlTable* resultat = GetTable("Resultat");
    if (!advTools::Assert(resultat != nullptr))
        return nullptr;
    std::unique_ptr<sqlTable> owned(new sqlTable(*resultat, false, true, true, true));
    sqlTable* table = owned.get();
    table->SetName("ranking");
    const int runs = GetNombreDeManche();

    // 1-3. The competitors, the empty jump columns of every round,
    // identity and the status order of the total.
    if (!CopyRowsResultat(table, resultCondition))
        return nullptr;
    AddColumnsSaut(table, runs);
    AddColumnIdentite(table);
    AddColumnPtsOrdre(table);

    // 4-5. The stored jumps, each competitor's total.
    SetColumnsSaut(table, runs);
    table->ComputeMarkTotalsAll(runs);

    // 6-9. Ranks, labels, the ranking condition, the start gaps.
    if (computeRanks)
        CalculClassementSaut(table, runs);
    SetColumnLabelsSaut(table, runs);
    if (!rankingCondition.empty())
        table->CopyWhere(rankingCondition, table);
    CalculEcartFond(table);
    return owned.release();
}

sqlTable* myBase::CreateTableRankingSautEquipe(int event)
{
    if (!advTools::Assert(m_engine != nullptr))
        return nullptr;
    // One read of the event's jumps with the jumper's bib, in a fixed order
    // so that every engine adds the marks in the same order.
    std::unique_ptr<sqlTable> jumps(m_engine->SelectTable(wxString::Format(
        "Select r.Dossard, s.Note From Resultat_Saut s Inner Join Resultat r On r.Code_evenement = s.Code_evenement "
        "And r.Code_coureur = s.Code_coureur Where s.Code_evenement = %d Order By r.Dossard, s.Code_manche",
        event)));
    if (!jumps)
        return nullptr;

    std::map<int, double> sums;
    for (int r = 0; r < jumps->GetNbRows(); ++r)
    {
        if (jumps->IsCellNull(0, r) || jumps->IsCellNull(1, r))
            continue;
        const int team = TeamOf(jumps->GetCellInt(0, r, 0));
        const double mark = jumps->GetCellDouble(1, r, -1.0);
        if (team > 0 && mark >= 0)
            sums[team] += mark;
    }
    std::vector<std::pair<int, double>> teams(sums.begin(), sums.end());
    // Sums equal to the millionth are equal (marks have one or two
    // decimals): the lower team number first.
    const auto key = [](double sum) { return std::llround(sum * 1e6); };
    std::sort(teams.begin(), teams.end(), [&key](const auto& a, const auto& b) {
        return key(a.second) != key(b.second) ? key(a.second) > key(b.second) : a.first < b.first;
    });

    auto table = std::make_unique<sqlTable>("ranking");
    const int score = table->AddColumnDouble("Note_equipe");
    const int number = table->AddColumnLong("Equipe");
    const int rank = table->AddColumnRanking("Clt");
    table->SetColumnLabel(score, "Note");
    table->SetColumnFormat(score, "%-.1f");
    table->SetColumnLabel(number, "Equipe");
    table->SetColumnLabel(rank, "Clt");
    for (size_t i = 0; i < teams.size(); ++i)
    {
        const int row = table->AddRow();
        table->SetCellDouble(score, row, teams[i].second);
        table->SetCellInt(number, row, teams[i].first);
        table->SetCellInt(rank, row, static_cast<int32_t>(i) + 1);
    }
    return table.release();
}

void myBase::SetRangDepartSaut(sqlTable* table, int run, int orderKind, int limit)
{
    if (!advTools::Assert(table != nullptr))
        return;
    const sqlTable* races = GetTable("Epreuve");
    const wxString discipline =
        races && races->GetNbRows() > 0 ? races->GetCellByName("Code_discipline", 0) : wxString();
    const int bib = table->GetIndexColumn("Dossard");
    const auto bibOf = [bib](const sqlTable& t, int row) { return bib < 0 ? 0 : t.GetCellInt(bib, row, 0); };
    wxString target = run == 1 ? "Rang1" : "Rang2";

    if (discipline == "SEQ")
    {
        // Every team's first member in team order, then every team's
        // second member, and so on.
        table->SortRowsWith([&](const sqlTable& t, int x, int y) {
            const int32_t a = bibOf(t, x);
            const int32_t b = bibOf(t, y);
            if (a % 100 != b % 100)
                return b % 100 > a % 100 ? 1 : -1;
            return b / 100 > a / 100 ? 1 : (b / 100 < a / 100 ? -1 : 0);
        });
    }
    else if (orderKind == 2)
    {
        SetCombineNordiqueMassStartPointSaut(table);
        table->OrderBy("Pts_mass_start Asc");
        target = "Rang1";
    }
    else if (run != 1 && orderKind == 1 && table->GetIndexColumn("Note1") < 0)
    {
        // A timed race: the slowest of run 1 first, a status after the
        // times in its order (none is "ko"), then the higher bib.
        const int time = table->GetIndexColumn("Tps1");
        const int ko = sqlRankingStatus::Order(-1);
        const auto timeOf = [&](const sqlTable& t, int row) {
            return time < 0 || t.IsCellNull(time, row) ? -1 : t.GetCellInt(time, row, -1);
        };
        const auto orderOf = [ko](int32_t value) {
            const int order = sqlRankingStatus::Order(value);
            return order < 0 ? ko : order;
        };
        table->SortRowsWith([&](const sqlTable& t, int x, int y) {
            const int32_t tx = timeOf(t, x);
            const int32_t ty = timeOf(t, y);
            const int ox = orderOf(tx);
            const int oy = orderOf(ty);
            if (ox != oy)
                return ox > oy ? 1 : -1;
            if (tx != ty && tx >= 1)
                return tx > ty ? 1 : -1;
            const int32_t bx = bibOf(t, x);
            const int32_t by = bibOf(t, y);
            return bx > by ? 1 : (bx < by ? -1 : 0);
        });
    }
    else if (run != 1 && orderKind == 1)
    {
        // The weakest jump of run 1 first: the worse status order (no jump
        // is "ko"), then the lower score, then the higher bib.
        const int order = table->GetIndexColumn("Note_ordre1");
        const int score = table->GetIndexColumn("Note1");
        const int ko = sqlRankingStatus::Order(-1);
        const auto orderOf = [&](const sqlTable& t, int row) {
            return order < 0 || t.IsCellNull(order, row) ? ko : t.GetCellInt(order, row, ko);
        };
        table->SortRowsWith([&](const sqlTable& t, int x, int y) {
            const int ox = orderOf(t, x);
            const int oy = orderOf(t, y);
            if (ox != oy)
                return ox > oy ? 1 : -1;
            const double sx = score < 0 ? 0.0 : t.GetCellDouble(score, x, 0.0);
            const double sy = score < 0 ? 0.0 : t.GetCellDouble(score, y, 0.0);
            if (sx != sy)
                return sx < sy ? 1 : -1;
            const int32_t bx = bibOf(t, x);
            const int32_t by = bibOf(t, y);
            return bx > by ? 1 : (bx < by ? -1 : 0);
        });
    }
    else
        table->OrderBy("Dossard");

    int column = table->GetIndexColumn(target);
    if (column < 0)
        column = table->AddColumnLong(target);
    const int rows = table->GetNbRows();
    for (int r = 0; r < rows; ++r)
        table->SetCellInt(column, r, r + 1);
    if (limit > 0 && limit < rows)
        table->RemoveRowAt(0, rows - limit);
}

void myBase::InstallRankingSaut()
{
    SetRankingBuilder(RankingFormat::Saut, &BuildSaut);
}
