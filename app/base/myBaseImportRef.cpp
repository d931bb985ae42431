// The reference rows an event names (discipline, grouping, level, category
// grid and categories, points grid and its values, slope) brought into a
// database that lacks them: with a restored backup, or with an event copied
// into the active season. Each row is looked up by its key and inserted only
// when missing, with a few defaults; a stored row is never changed, except
// the points per place of a grid that was new.
#include "advTools.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The row's keys of activity, entity and season, and its code.
struct RefKeys
{
    RefKeys(const sqlTable& rows, int row)
        : activity(rows.GetCellByName("Code_activite", row)), entity(rows.GetCellByName("Code_entite", row)),
          season(rows.GetCellByName("Code_saison", row)), code(rows.GetCellByName("Code", row))
    {
    }
    wxString activity;
    wxString entity;
    wxString season;
    wxString code;
};

void SetWhenEmpty(sqlTable& rows, const char* column, int row, const wxString& value)
{
    if (rows.GetIndexColumn(column) >= 0 && rows.GetCellByName(column, row).empty())
        rows.SetCellByName(column, row, value);
}

void SetColumn(sqlTable& rows, const char* column, int row, const wxString& value)
{
    if (rows.GetIndexColumn(column) >= 0)
        rows.SetCellByName(column, row, value);
}
} // namespace

bool myBase::ImportDiscipline(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const RefKeys k(*rows, row);
        if (LoadDiscipline(k.activity, k.entity, k.season, k.code))
            continue;
        SetWhenEmpty(*rows, "Code_international", row, k.code);
        ok = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) && ok;
    }
    return ok;
}

bool myBase::ImportRegroupement(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const RefKeys k(*rows, row);
        if (GetRegroupement(k.activity, k.entity, k.season, k.code, false))
            continue;
        ok = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) && ok;
    }
    return ok;
}

bool myBase::ImportNiveau(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const RefKeys k(*rows, row);
        if (GetNiveau(k.activity, k.entity, k.season, k.code))
            continue;
        SetWhenEmpty(*rows, "Sexe", row, "T");
        SetWhenEmpty(*rows, "Niveau", row, "-1");
        SetColumn(*rows, "Officiel", row, "N");
        // Its calendar type exists before the level that names it.
        const wxString calendar = rows->GetCellByName("Code_calendrier", row);
        ok = InsertCodeLibelle("Type_Calendrier", calendar, calendar) && ok;
        ok = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) && ok;
    }
    return ok;
}

bool myBase::ImportGrilleCategorie(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const RefKeys k(*rows, row);
        if (GetGrilleCategorie(k.activity, k.entity, k.season, k.code))
            continue;
        SetColumn(*rows, "Officiel", row, "N");
        ok = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) && ok;
    }
    return ok;
}

bool myBase::ImportCategorie(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const RefKeys k(*rows, row);
        const wxString grid = rows->GetCellByName("Code_grille", row);
        if (GetCategorie(k.activity, k.entity, k.season, grid, k.code))
            continue;
        // The categories of an official grid are the federation's alone; a
        // grid the database lacks reads as not official.
        GetGrilleCategorie(k.activity, k.entity, k.season, grid);
        const sqlRecord* record = GetRecord("Grille_Categorie");
        if (record && record->GetStringByName("Officiel") == "O")
            continue;
        ok = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) && ok;
    }
    return ok;
}

bool myBase::ImportGrillePointPlace(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool inserted = false;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const RefKeys k(*rows, row);
        if (GetGrillePointPlace(k.activity, k.entity, k.season, k.code))
            continue;
        inserted = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) || inserted;
    }
    return inserted;
}

bool myBase::ImportPlaceValeur(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
        ok = m_engine->TableFlush(rows, row, sqlEngine::kWriteNoPrimary | sqlEngine::kWriteSkipNull) && ok;
    return ok;
}

bool myBase::ImportPistes(sqlTable* rows)
{
    if (!advTools::Assert(rows != nullptr && m_engine != nullptr))
        return false;
    bool ok = true;
    for (int row = 0; row < rows->GetNbRows(); ++row)
    {
        const int number = rows->IsCellNullByName("Matricule", row) ? 0 : rows->GetCellIntByName("Matricule", row);
        if (LoadPiste(number, rows->GetCellByName("Code_activite", row)))
            continue;
        SetColumn(*rows, "Code_gestionnaire", row, "KVBSKI");
        SetColumn(*rows, "Remarque", row, "INSERTION MANUELLE - KVBSKI");
        ok = m_engine->TableInsert(rows, row, sqlEngine::kWriteSkipNull) && ok;
    }
    return ok;
}

bool myBase::ImportReferenceSaison(const sqlRecord& race)
{
    bool ok = true;
    // The row read into the table's record becomes its only row, in the
    // active season, and is imported.
    const auto import = [&](const char* name, bool found, bool local, bool (myBase::*importRows)(sqlTable*)) {
        sqlTable* table = GetTable(name);
        if (!table)
            return;
        table->RemoveAllRows();
        if (!found)
            return;
        table->AddRow(table->GetRecord());
        table->SetCellByName("Code_saison", 0, m_saison);
        if (local)
            SetColumn(*table, "Officiel", 0, "N");
        ok = (this->*importRows)(table) && ok;
    };
    import("Discipline", LoadDisciplineEpreuve(race), false, &myBase::ImportDiscipline);
    import("Regroupement", GetRegroupementEpreuve(race), false, &myBase::ImportRegroupement);
    import("Niveau", GetNiveauEpreuve(race), false, &myBase::ImportNiveau);
    import("Grille_Categorie", GetGrilleCategorieEpreuve(race), true, &myBase::ImportGrilleCategorie);

    // The categories of the race's grid as the source season has it, when
    // that grid is a local one.
    GetGrilleCategorieEpreuve(race);
    const sqlRecord* grid = GetRecord("Grille_Categorie");
    if (grid && grid->GetStringByName("Officiel") == "N")
        if (sqlTable* categories = LoadCategorieEpreuve(race))
        {
            for (int row = 0; row < categories->GetNbRows(); ++row)
                categories->SetCellByName("Code_saison", row, m_saison);
            ok = ImportCategorie(categories) && ok;
        }
    return ok;
}
