/*
 * Turns hand-typed texts into milliseconds or status numbers and carries a competitor's corrected
 * run into the ranking row and the database. ParseRunTime is the common reader: ReformatTime
 * redisplays what it understood, and Save passes the run time and the intermediates through it
 * before the first write. Save then goes in a fixed order: run time through the engine, gates and
 * previous time into the ranking row, the same values into Resultat_Manche, and the intermediates
 * through the engine. A step that fails ends the sequence with its error text.
 */
#include "chronoManualTime.h"

#include "advString.h"
#include "advTools.h"
#include "chronoNotify.h"
#include "chronoRunEngine.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace chronoManualTime
{
bool ParseRunTime(const wxString& text, const wxString& pattern, int32_t& ms)
{
    // Works on a trimmed copy, so a field holding just blanks counts as empty and means no time.
    const wxString t = wxString(text).Trim(true).Trim(false);
    if (t.empty())
    {
        ms = -1;
        return true;
    }
    // Statuses are looked up before the characters are checked, because the letters of a status
    // word would be refused by the loop below.
    int32_t status = 0;
    if (sqlRankingStatus::FindStatus(t, t, status))
    {
        ms = status;
        return true;
    }
    // The characters are sieved before the pattern is applied: "12x" ends at the x and does not
    // reach SetString.
    for (wxUniChar c : t)
        if (!(c >= '0' && c <= '9') && c != '.' && c != ':' && c != ',' && c != ';' && c != 'h' && c != ' ' &&
            c != '\'' && c != '"')
            return false;
    sqlChrono value;
    // Passing the sieve is not enough: the text must also read with the pattern and give a value.
    // On a false return ms keeps what the caller put in it.
    if (!value.SetString(t, pattern) || value.IsNull())
        return false;
    ms = value.GetLong(-1);
    return true;
}

wxString ReformatTime(const wxString& text, const wxString& pattern)
{
    int32_t ms = -1;
    if (!ParseRunTime(text, pattern, ms))
        return text;
    return sqlChrono(ms).Format();
}

int NbInter(myBase& base, int run)
{
    const sqlTable* runs = base.GetTable("Epreuve_Alpine_Manche");
    // The run's row is found by its position, not by a code: run 2 reads row 1, so the table must
    // hold the runs in order from 1.
    if (!runs || run < 1 || run > runs->GetNbRows())
        return 0;
    return runs->GetCellIntByName("Nb_temps_inter", run - 1, 0);
}

int NbManche(myBase& base)
{
    const sqlTable* race = base.GetTable("Epreuve");
    return race && race->GetNbRows() > 0 ? race->GetCellIntByName("Nombre_de_manche", 0, 1) : 1;
}

wxString PreviousTimeText(sqlTable& table, sqlRow* row, int run)
{
    const int32_t reserve = table.GetRowCellInt(row, table.GetIndexColumn(wxString::Format("Reserve%d", run)), -1);
    return reserve >= 1 ? sqlChrono(reserve).Format(table.GetColumnFormatByName("Tps1")) : wxString();
}

namespace
{
// A time handed to the engine: true when stored or already the one held.
bool SetTime(chronoRunEngine& engine, sqlRow* row, int passage, const wxString& column, int32_t ms)
{
    // SetBibTime returns false both for a refused write and for a time that changes nothing. The
    // cell tells them apart: typing 61230 again over a held 61230 counts as saved.
    if (engine.SetBibTime(row, passage, ms))
        return true;
    sqlTable& table = *engine.GetTableRanking();
    return table.GetRowCellInt(row, table.GetIndexColumn(column), -1) == ms;
}
} // namespace

bool Save(chronoRunEngine& engine, sqlRow* row, const Entry& entry, wxString& message, wxString& error)
{
    sqlTable* table = engine.GetTableRanking();
    myBase* base = engine.GetBase();
    if (!advTools::Assert(table != nullptr && base != nullptr && row != nullptr))
        return false;
    const int r = engine.GetRunNumber();
    const wxString run = advString::FromInt(r);
    const wxString pattern = table->GetColumnFormatByName("Tps1");

    // Every text read before anything is written.
    int32_t time = -1;
    if (!ParseRunTime(entry.time, pattern, time))
    {
        error = "Temps non valide : " + entry.time;
        return false;
    }
    // Place i holds intermediate i + 1. All are read here, so that a bad third intermediate stops
    // the save before the run time is touched.
    std::vector<int32_t> inter(entry.inter.size(), -1);
    for (size_t i = 0; i < entry.inter.size(); ++i)
        if (!ParseRunTime(entry.inter[i], pattern, inter[i]))
        {
            error = wxString::Format("Temps Inter %d non valide : ", int(i + 1)) + entry.inter[i];
            return false;
        }

    const int chronoColumn = table->GetIndexColumn("Tps_chrono" + run);
    // Read before SetTime overwrites the cell. Only a value above 0 goes to Reserve: when 61230
    // becomes a disqualification Reserve takes 61230, and changing that negative status to another
    // one later leaves the 61230 in place.
    const int32_t previous = table->GetRowCellInt(row, chronoColumn, -1);
    if (!SetTime(engine, row, chronoNotify::PASSAGE_FINISH, "Tps_chrono" + run, time))
    {
        error = "Enregistrement du temps impossible";
        return false;
    }
    if (const int dsq = table->GetIndexColumn("Dsq" + run); dsq >= 0)
        table->SetRowCell(row, dsq, entry.gates);
    if (const int reserve = table->GetIndexColumn("Reserve" + run); reserve >= 0 && previous > 0)
        table->SetRowCellInt(row, reserve, previous);

    if (!base->IsNoWrite())
    {
        sqlEngine* db = base->GetEngine();
        const sqlChar gates(sqlTypeText, entry.gates);
        const sqlLong reserve(previous);
        const sqlLong event(engine.GetCodeEvenement());
        const sqlLong code(engine.GetCodeManche());
        const sqlChar competitor(sqlTypeText, table->GetRowCellByName(row, "Code_coureur"));
        const bool withReserve = previous > 0;
        const wxString sql = wxString("Update Resultat_Manche Set Dsq = ?, Modif_manuel = 'X'") +
                             (withReserve ? ", Reserve = ?" : "") +
                             " Where Code_evenement = ? And Code_manche = ? And Code_coureur = ?";
        // The pointers follow the order of the question marks: gates, the reserve when there is
        // one, event, run, competitor. That makes 4 values without reserve and 5 with it. They
        // point to the locals above, which must live until the query has run.
        std::vector<const sqlData*> values{&gates};
        if (withReserve)
            values.push_back(&reserve);
        values.insert(values.end(), {&event, &code, &competitor});
        if (!db || !db->QueryBound(sql, values.data(), values.size()))
        {
            error = "Enregistrement de la manche impossible";
            return false;
        }
    }

    // An empty intermediate was read as -1 and is handed on as "no time", so the entry must carry
    // the unchanged intermediates too. Those beyond the end of the list are left alone.
    for (size_t i = 0; i < inter.size(); ++i)
        if (!SetTime(engine, row, int(i + 1), wxString::Format("Tps%d_inter%d", r, int(i + 1)), inter[i]))
        {
            error = wxString::Format("Enregistrement du Temps Inter %d impossible", int(i + 1));
            return false;
        }
    message = "Enregistrement Ok : " + table->GetRowCellByName(row, "Dossard") + " - " +
              table->GetRowCellByName(row, "Identite") + " - Temps : " + sqlChrono(time).Format(pattern);
    return true;
}
} // namespace chronoManualTime
