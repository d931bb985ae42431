// Around the ranking computations: a copy of a ranking table restricted by a
// row condition (what live windows answer requests with) and the filter that
// keeps the competitors of the race's categories and ranks them again.
//
// Conditions come from requests, templates and saved filters: they run in
// the restricted interpreter of the data layer (CopyWhere). The category
// filter compares the races' values in code, never through a condition text
// made from them.
#include <optional>
#include <utility>
#include <vector>

#include "advTools.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// What one race admits; an unset part admits every row.
struct RaceRule
{
    bool years = false;
    std::optional<int32_t> low; // none: open
    std::optional<int32_t> high;
    std::optional<wxString> sexe;
    std::optional<wxString> distance;
};

struct CategoryFilter
{
    std::vector<RaceRule> races;
    int an;
    int sexe;
    int distance;
};

bool InRaceCategory(const sqlTable& table, int row, void* data)
{
    const auto* filter = static_cast<const CategoryFilter*>(data);
    const int32_t year = table.IsCellNull(filter->an, row) ? -1 : table.GetCellInt(filter->an, row, -1);
    for (const RaceRule& race : filter->races)
    {
        if (race.years && ((race.low && year < *race.low) || (race.high && year > *race.high)))
            continue;
        if (race.sexe && table.GetCell(filter->sexe, row) != *race.sexe)
            continue;
        if (race.distance && table.GetCell(filter->distance, row) != *race.distance)
            continue;
        return true;
    }
    return false;
}
} // namespace

sqlTable* myBase::CopyTableRanking(sqlTable* table, const wxString& condition)
{
    if (!advTools::Assert(table != nullptr))
        return nullptr;
    if (condition.empty())
        return new sqlTable(*table, true, true, true, true);
    return table->CopyWhere(condition);
}

void myBase::FilterTableRankingCategorie(sqlTable* table)
{
    const sqlTable* races = GetTable("Epreuve");
    if (!advTools::Assert(table != nullptr) || !races || races->GetNbRows() == 0)
        return;
    const sqlTable* categories = GetTable("Categorie");
    CategoryFilter filter{
        {}, table->GetIndexColumn("An"), table->GetIndexColumn("Sexe"), table->GetIndexColumn("Distance")};
    for (int r = 0; r < races->GetNbRows(); ++r)
    {
        RaceRule race;
        const int category =
            categories ? categories->GetIndexRowByName("Code", races->GetCellByName("Code_categorie", r)) : -1;
        if (category >= 0)
        {
            race.years = true;
            // A bound left empty is open, as in the categories of a
            // competitor.
            for (const auto& [column, bound] : {std::pair{"An_min", &race.low}, std::pair{"An_max", &race.high}})
                if (!categories->IsCellNullByName(column, category))
                    *bound = categories->GetCellIntByName(column, category);
        }
        if (const wxString sexe = races->GetCellByName("Sexe", r); sexe != "T")
            race.sexe = sexe;
        if (const wxString distance = races->GetCellByName("Distance", r); !distance.empty())
            race.distance = distance;
        // A race that restricts nothing keeps the whole table.
        if (!race.years && !race.sexe && !race.distance)
            return;
        filter.races.push_back(race);
    }
    table->CopyWhereFunction(&InRaceCategory, &filter, table);

    const wxString activity = GetCodeActivite();
    if (activity == "SAUT" || (activity == "CN" && GetCodeDiscipline() == "S"))
        CalculClassementSaut(table, GetNombreDeManche());
    else
        CalculClassement(table, GetNombreDeManche());
}
