// Age categories of a ranking table's competitors: each one's base category
// of the race's grid from his year of birth and sex, and the table regrouped
// by the grid's regrouping categories, each group ranked on its own.
#include <optional>

#include "advTools.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Works out age categories in two passes over a ranking table, both comparing birth year and sex
// with the bounds of category tables loaded for the current race. CalculCategorie widens short
// years through FullYear, stores them back and writes one base category per row.
// SetCategRegroupement then rebuilds the table group by group; it compares years as stored, so
// they must already have four digits. Both read years and bounds through Cell, which turns a
// missing column or a null cell into an empty optional, so that absence is never mistaken for the
// year 0.
std::optional<int32_t> Cell(const sqlTable& table, int column, int row)
{
    if (column < 0 || table.IsCellNull(column, row))
        return std::nullopt;
    return table.GetCellInt(column, row);
}
} // namespace

// Widens a two-digit year around the last two digits of the season: with season "2024" the pivot
// is 24, so 24 gives 2024 and 25 gives 1925. Years outside 0 to 99 come back unchanged, which
// makes a second call on a widened year harmless.
int32_t myBase::FullYear(int32_t year, const wxString& season)
{
    if (year < 0 || year >= 100)
        return year;
    long s = 0;
    // Without a numeric season of at least 100 there is no pivot, and the year falls in the 1900s.
    if (!season.ToLong(&s) || s < 100)
        return 1900 + year;
    const int32_t pivot = static_cast<int32_t>(s % 100);
    return (year <= pivot ? 2000 : 1900) + year;
}

bool myBase::CalculCategorie(sqlTable* table)
{
    const sqlRecord* race = GetRecord("Epreuve");
    if (!advTools::Assert(table != nullptr && race != nullptr))
        return false;
    const sqlTable* categories = LoadCategorieBaseEpreuve(*race);
    if (!advTools::Assert(categories != nullptr))
        return false;
    const int an = table->GetIndexColumn("An");
    const int sexe = table->GetIndexColumn("Sexe");
    const int categ = table->GetIndexColumn("Categ");
    if (!advTools::Assert(an >= 0 && sexe >= 0 && categ >= 0))
        return false;
    const int code = categories->GetIndexColumn("Code");
    const int catSexe = categories->GetIndexColumn("Sexe");
    const int anMin = categories->GetIndexColumn("An_min");
    const int anMax = categories->GetIndexColumn("An_max");
    // The season the race's categories belong to, else the active one.
    wxString season = race->GetStringByName("Code_saison");
    if (season.empty())
        season = GetActiveSaison();

    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        // An empty year stays empty and fits no category.
        std::optional<int32_t> year = Cell(*table, an, row);
        if (year && *year >= 0 && *year <= 99)
        {
            year = myBase::FullYear(*year, season);
            // The full year replaces the short one in the table, so later readers of the column
            // compare like with like.
            table->SetCellInt(an, row, *year);
        }
        wxString found;
        if (year)
        {
            const wxString sex = table->GetCell(sexe, row);
            // The first category that fits wins, so the row order of the grid decides between
            // overlapping ones.
            for (int c = 0; c < categories->GetNbRows(); ++c)
            {
                // A bound left empty is open.
                const std::optional<int32_t> low = Cell(*categories, anMin, c);
                const std::optional<int32_t> high = Cell(*categories, anMax, c);
                if ((low && *year < *low) || (high && *year > *high))
                    continue;
                const wxString fits = categories->GetCell(catSexe, c);
                // Only "M" and "F" restrict the sex; any other value, empty included, admits
                // everyone.
                if ((fits == "M" || fits == "F") && fits != sex)
                    continue;
                found = categories->GetCell(code, c);
                break;
            }
        }
        // Written even when nothing fits, so a category left from an earlier calculation is
        // cleared.
        table->SetCell(categ, row, found);
    }
    return true;
}

void myBase::SetCategRegroupement(sqlTable* table)
{
    const sqlRecord* race = GetRecord("Epreuve");
    if (!advTools::Assert(table != nullptr && race != nullptr))
        return;
    int group = table->GetIndexColumn("Categ_regroupement");
    if (group < 0)
        group = table->AddColumnChar("Categ_regroupement");
    int order = table->GetIndexColumn("Categ_regroupement_order");
    if (order < 0)
        order = table->AddColumnLong("Categ_regroupement_order");
    const int an = table->GetIndexColumn("An");
    const int sexe = table->GetIndexColumn("Sexe");

    // Copied after the two columns are added, so the column indexes hold for the copy too; the
    // table itself is then emptied and refilled from it.
    sqlTable kept(*table, true, true, true, true);
    table->RemoveAllRows();
    const sqlTable* categories = LoadCategorieRegroupementEpreuve(*race);
    if (!advTools::Assert(categories != nullptr))
        return;
    const int code = categories->GetIndexColumn("Code");
    const int catSexe = categories->GetIndexColumn("Sexe");
    const int anMin = categories->GetIndexColumn("An_min");
    const int anMax = categories->GetIndexColumn("An_max");
    const int runs = GetNombreDeManche();

    for (int c = 0; c < categories->GetNbRows(); ++c)
    {
        // Open bounds become 0 and 9999; the -1 given to an empty year below falls under that
        // lower bound.
        const int32_t low = Cell(*categories, anMin, c).value_or(0);
        const int32_t high = Cell(*categories, anMax, c).value_or(9999);
        const wxString fits = categories->GetCell(catSexe, c);
        const wxString name = categories->GetCell(code, c);
        sqlTable members(kept, false, true, true, true);
        for (int row = 0; row < kept.GetNbRows(); ++row)
        {
            // An empty year joins no group.
            const int32_t year = Cell(kept, an, row).value_or(-1);
            // Here only "T" admits both sexes; any other value must equal the competitor's.
            if ((fits != "T" && fits != kept.GetCell(sexe, row)) || year < low || year > high)
                continue;
            // The group is stamped on the kept row just before it is copied, so a competitor who
            // fits two groups appears once in each with the right name, and one who fits none is
            // absent from the result.
            kept.SetCell(group, row, name);
            kept.SetCellInt(order, row, c + 1);
            members.AddRowCopy(kept.GetRow(row));
        }
        // Ranking runs on this group's rows alone, before they join the table in grid order.
        CalculClassement(&members, runs);
        table->AddRows(&members);
    }
}
