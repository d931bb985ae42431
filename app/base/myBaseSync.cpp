// Whole rows moved between files and the competition database: a licence
// holder of the federation's licence file stored without letting an older
// file overwrite a newer synchronisation, and the ski-school network's
// reference grids of one season written relabelled for the next.
#include <memory>

#include <wx/filename.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The day number of a date or date-time field; false for a null field or
// one of another kind (the two values are then not compared).
bool DayOf(const sqlData* value, int& day, int& kind)
{
    const auto* date = dynamic_cast<const sqlGenericDate*>(value);
    if (!date || date->IsNull())
        return false;
    day = date->GetDayNumber();
    kind = static_cast<int>(value->GetType());
    return true;
}
} // namespace

void myBase::SynchronisationCoureur(sqlTable* coureur, const wxString& info, sqlTable* scratch)
{
    if (!advTools::Assert(coureur != nullptr && m_engine != nullptr))
        return;
    sqlRecord* incoming = coureur->GetRecord();
    const wxString code = incoming->GetStringByName("Code_coureur");
    std::unique_ptr<sqlTable> own;
    if (!scratch)
        own.reset(scratch = new sqlTable(*coureur, false, true, false, true));
    sqlTable* stored = scratch;
    m_engine->SelectIntoTable(stored, "Select * From Coureur" + myBaseWhere().Text("Code_coureur", code).Str(), true,
                              2);
    const int synchronisation = incoming->GetIndex("Date_synchronisation");
    const bool update = stored->GetNbRows() == 1;
    if (update && synchronisation >= 0 && !stored->IsCellNull(synchronisation, 0))
    {
        // An older file never overwrites a newer synchronisation; a row
        // without date does not know its age.
        const sqlData* incomingDate = incoming->GetValue(synchronisation);
        if (!incomingDate || incomingDate->IsNull())
            return;
        int storedDay = 0, incomingDay = 0, storedKind = 0, incomingKind = 0;
        if (DayOf(stored->GetCellData(synchronisation, 0), storedDay, storedKind) &&
            DayOf(incomingDate, incomingDay, incomingKind) && storedKind == incomingKind && incomingDay < storedDay)
            return;
    }
    // The licence is valid from its file's date unless it says otherwise.
    if (incoming->IsNullByName("Date_validite") && synchronisation >= 0 && !incoming->IsNull(synchronisation))
        incoming->SetDateTimeByName("Date_validite", incoming->GetDateTime(synchronisation));
    if (!info.empty())
        incoming->SetByName("Info", info);
    if (update)
        m_engine->TableUpdate(coureur, -1, sqlEngine::kWriteNoPrimary);
    else
        m_engine->TableInsert(coureur, -1, 0);
}

void myBase::ExportTableSaison(const wxString& name, const wxString& select, const wxString& season,
                               const wxString& folder, const wxString& suffix)
{
    const sqlTable* model = GetTable(name);
    if (!advTools::Assert(model != nullptr && m_engine != nullptr))
        return;
    // A copy: the base's own table keeps its rows and years.
    sqlTable table(*model, false, true, false, true);
    m_engine->SelectIntoTable(&table, select, true, -1);
    const int seasons = table.GetIndexColumn("Code_saison");
    const bool categories = name == "Categorie";
    const int first = table.GetIndexColumn("An_min");
    const int last = table.GetIndexColumn("An_max");
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        if (seasons >= 0)
            table.SetCell(seasons, row, season);
        if (categories && first >= 0 && last >= 0)
        {
            table.SetCellInt(first, row, table.GetCellInt(first, row, 0) + 1);
            table.SetCellInt(last, row, table.GetCellInt(last, row, 0) + 1);
        }
    }
    wxFileName file(folder, name + suffix);
    file.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    table.ExportCSV(file.GetFullPath(), wxFONTENCODING_CP1252, '|', GetMessageSink());
}

void myBase::ExportGrillesSaison()
{
    wxFileName folder(GetDataFolder(), wxString());
    folder.AppendDir("maj");
    folder.AppendDir("2022");
    for (const char* table : {"Grille_Categorie", "Categorie", "Niveau", "Regroupement", "Discipline",
                              "Grille_Point_Place", "Place_Valeur"})
        ExportTableSaison(
            table, wxString::Format("Select * from %s Where Code_saison = '2021' And Code_entite = 'QRX'", table),
            "2022", folder.GetPath(), "_QRX.txt");
}
