// Categories and the conditions of a race: the category a competitor of a
// sex and birth year falls in, the distance a base category runs, the
// category a race gets when its own is missing, and the condition that
// selects the competitors of one race, as a Lua row filter or as SQL.
//
// One rule everywhere: a category's null birth-year bound is open on that
// side; a competitor without birth year (null, read as 0 or below) falls in
// no year-bounded category; a category or race whose sex is "M" or "F"
// admits only that sex, any other value every competitor.
#include <vector>

#include "advTools.h"
#include "luaText.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
bool SexAdmits(const wxString& rule, const wxString& sex)
{
    return (rule != "M" && rule != "F") || rule == sex;
}

// A category row's birth-year bounds; a null bound is absent.
struct YearBounds
{
    YearBounds(const sqlTable& categories, int row)
        : hasMin(!categories.IsCellNullByName("An_min", row)), hasMax(!categories.IsCellNullByName("An_max", row)),
          min(categories.GetCellIntByName("An_min", row, 0)), max(categories.GetCellIntByName("An_max", row, 0))
    {
    }
    bool Bounded() const { return hasMin || hasMax; }
    bool Admits(int year) const
    {
        if (!Bounded())
            return true;
        return year > 0 && (!hasMin || min <= year) && (!hasMax || year <= max);
    }
    bool hasMin, hasMax;
    int min, max;
};

// The race of that code among the in-memory races; -1 (with an assertion)
// when there is none.
int RaceRow(const sqlTable* races, int race)
{
    if (!advTools::Assert(race > 0 && races != nullptr))
        return -1;
    const int column = races->GetIndexColumn("Code_epreuve");
    for (int row = 0; column >= 0 && row < races->GetNbRows(); ++row)
        if (races->GetCellInt(column, row, -1) == race)
            return row;
    advTools::Assert(false);
    return -1;
}

// The condition of a race, written by each form's writer of its parts.
struct RaceCondition
{
    wxString sexe;     // "M" or "F", else empty
    wxString distance; // empty: all
    bool hasCategory = false;
    bool hasMin = false, hasMax = false;
    int min = 0, max = 0;
};

bool ReadRaceCondition(const myBase& base, int race, RaceCondition& condition)
{
    const sqlTable* races = base.GetTable("Epreuve");
    const int row = RaceRow(races, race);
    if (row < 0)
        return false;
    const wxString sexe = races->GetCellByName("Sexe", row);
    if (sexe == "M" || sexe == "F")
        condition.sexe = sexe;
    condition.distance = races->GetCellByName("Distance", row);
    const sqlTable* categories = base.GetTable("Categorie");
    const int category =
        categories ? categories->GetIndexRowByName("Code", races->GetCellByName("Code_categorie", row)) : -1;
    if (advTools::Assert(category >= 0))
    {
        const YearBounds bounds(*categories, category);
        condition.hasCategory = bounds.Bounded();
        condition.hasMin = bounds.hasMin;
        condition.hasMax = bounds.hasMax;
        condition.min = bounds.min;
        condition.max = bounds.max;
    }
    return true;
}
} // namespace

wxString myBase::FindCategorieAn(const wxString& sexe, int an, const sqlTable* categories)
{
    if (!categories)
        return wxString();
    const int codes = categories->GetIndexColumn("Code");
    const int sexes = categories->GetIndexColumn("Sexe");
    for (int row = 0; row < categories->GetNbRows(); ++row)
        if (YearBounds(*categories, row).Admits(an) && SexAdmits(categories->GetCell(sexes, row), sexe))
            return categories->GetCell(codes, row);
    return wxString();
}

wxString myBase::GetCategorieBase(const wxString& sexe, int an) const
{
    return FindCategorieAn(sexe, an, GetTable("Categorie_Base"));
}

wxString myBase::GetDistanceCategorieBase(const wxString& sexe, const wxString& code)
{
    sqlTable* bases = GetTable("Categorie_Base");
    const sqlTable* races = GetTable("Epreuve");
    const sqlTable* categories = GetTable("Categorie");
    if (sexe.empty() || code.empty() || !bases || !races || !categories)
        return wxString();
    bases->GetRecord()->SetNull(-1, true);
    const int found = bases->GetIndexRowByName("Code", code);
    if (found < 0)
        return wxString();
    bases->CopyRowToRecord(found);
    const YearBounds base(*bases, found);
    std::vector<wxString> distances;
    for (int race = 0; race < races->GetNbRows(); ++race)
    {
        const int category = categories->GetIndexRowByName("Code", races->GetCellByName("Code_categorie", race));
        if (category < 0)
            continue;
        bool admits = false;
        if (categories->GetCellByName("Type", category) == "R")
        {
            // A grouping covers the base category's years; an open side of
            // the grouping covers any year, an open side of the base
            // category only an open side.
            const YearBounds group(*categories, category);
            admits = (!group.hasMin || (base.hasMin && group.min <= base.min)) &&
                     (!group.hasMax || (base.hasMax && base.max <= group.max));
        }
        else
            admits = categories->GetCellByName("Code", category) == code;
        if (!admits || !SexAdmits(races->GetCellByName("Sexe", race), sexe))
            continue;
        const wxString distance = races->GetCellByName("Distance", race);
        bool known = false;
        for (const wxString& d : distances)
            known = known || d == distance;
        if (!known)
            distances.push_back(distance);
    }
    return distances.size() == 1 ? distances[0] : wxString();
}

wxString myBase::GetCategorieDefautEpreuve(const sqlRecord& race)
{
    sqlTable* categories = LoadCategorieEpreuve(race);
    if (!categories)
        return wxString();
    if (categories->GetNbRows() > 0)
    {
        categories->OrderBy("Ordre ASC");
        return categories->GetCellByName("Code", categories->GetNbRows() - 1);
    }
    // The catch-all category: every sex and every year (no end year that a
    // later season would outgrow).
    sqlRecord* record = categories->GetRecord();
    record->SetNull(-1, true);
    for (const char* column : {"Code_activite", "Code_entite", "Code_saison"})
        record->SetByName(column, race.GetStringByName(column));
    record->SetByName("Code_grille", race.GetStringByName("Code_grille_categorie"));
    record->SetByName("Code", "*");
    record->SetLongByName("Ordre", 99);
    record->SetByName("Libelle", wxString::FromUTF8("Toutes les Catégories"));
    record->SetLongByName("An_min", 1900);
    record->SetLongByName("An_max", 9999);
    record->SetByName("Sexe", "T");
    record->SetByName("Type", "R");
    if (m_engine)
        m_engine->TableInsert(categories, -1, sqlEngine::kWriteSkipNull);
    return "*";
}

wxString myBase::GetFiltreLuaEpreuve(int race) const
{
    RaceCondition condition;
    if (!ReadRaceCondition(*this, race, condition))
        return wxString();
    wxString body;
    if (!condition.sexe.empty())
        body += "if Sexe ~= " + luaText::Quote(condition.sexe) + " then return false end\n";
    if (!condition.distance.empty())
        body += "if Distance ~= " + luaText::Quote(condition.distance) + " then return false end\n";
    if (condition.hasMin)
        body += wxString::Format("if An == nil or An < %d then return false end\n", condition.min);
    if (condition.hasMax)
        body += wxString::Format("if An == nil or An > %d then return false end\n", condition.max);
    return body + "return true";
}

wxString myBase::GetFiltreSqlEpreuve(int race) const
{
    RaceCondition condition;
    if (!ReadRaceCondition(*this, race, condition))
        return wxString();
    myBaseWhere where;
    // Appended to a condition already there: " And ..." from the start.
    where.Add("1 = 1");
    if (!condition.sexe.empty())
        where.Text("Sexe", condition.sexe);
    if (!condition.distance.empty())
        where.Text("Distance", condition.distance);
    if (condition.hasMin)
        where.Add(wxString::Format("An >= %d", condition.min));
    if (condition.hasMax)
        where.Add(wxString::Format("An <= %d", condition.max));
    return where.Str().Mid(wxString(" Where 1 = 1").length());
}
