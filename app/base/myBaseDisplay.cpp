// What the ranking builders, timing windows and the ski-school results
// export need around a ranking: the ski-jumping column labels, the next
// season, a base loaded with one event for a transfer, the rounds of a duel
// progression (a Lua table) and the codex that names a ski-school race run
// on the network's results page.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include <lua.hpp>

#include "advString.h"
#include "advTools.h"
#include "luaDuelProgression.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
// Small members of the base, each working alone: none calls another. The ski-jump labelling edits
// the table it is handed, and the Lua progression readers only forward to luaDuelProgression. The
// codex builder is the one with a required order: it loads the event, its races and the run's
// forerunners into this base, then reads those tables and queries the engine to append fields
// ended by colons. Numbered joins a column stem and a jump number, so "Clt" and 2 give "Clt2".
wxString Numbered(const char* name, int i)
{
    return wxString::Format("%s%d", name, i);
}
} // namespace

void myBase::SetColumnLabelsSaut(sqlTable* table, int jumps)
{
    if (!advTools::Assert(table != nullptr))
        return;
    // Jumps count from 1, as the column names do; with zero jumps only the total columns below are
    // labelled.
    for (int i = 1; i <= jumps; ++i)
    {
        const wxString n = advString::FromInt(i);
        table->SetColumnLabelByName(Numbered("Clt", i), "Clt." + n);
        table->SetColumnLabelByName(Numbered("Cltc", i), "CtCat." + n);
        for (const char* judge : {"A", "B", "C", "D", "E"})
        {
            // The column carries the jump number but its heading is the bare judge letter: NoteA2
            // is shown as "A".
            const wxString column = wxString("Note") + judge + n;
            table->SetColumnLabelByName(column, judge);
            table->SetColumnFormatByName(column, "%-.1f");
        }
        table->SetColumnLabelByName(Numbered("Longueur", i), "Lg" + n);
        for (const auto& [column, label] : {std::pair<const char*, const char*>{"NoteLongueur", "P.Lg"},
                                            {"NoteStyle", "Style"},
                                            {"Note", "Note"}})
        {
            table->SetColumnLabelByName(Numbered(column, i), label + n);
            table->SetColumnFormatByName(Numbered(column, i), "%-.1f");
        }
        table->SetColumnLabelByName("Note_ordre" + n, "Etat" + n);
        // The keys of the jump rows are not offered in the arrangement list.
        for (const char* key : {"Code_evenement", "Code_coureur", "Code_manche"})
        {
            const int column = table->GetIndexColumn(Numbered(key, i));
            // Clears only the lowest style bit and keeps the others; a negative index means the
            // table lacks that key column.
            if (column >= 0)
                table->SetColumnStyle(column, table->GetColumnStyle(column) & ~1);
        }
    }
    table->SetColumnLabelByName("Clt", "Clt.Tot");
    table->SetColumnLabelByName("Cltc", "CtCat.Tot");
    table->SetColumnLabelByName("Pts", "Note");
    table->SetColumnFormatByName("Pts", "%-.1f");
    table->SetColumnWidthByName("Club", 18);
}

wxString myBase::GetNextSaison() const
{
    // Text that does not start with a number counts as 0, so "2024" gives "2025" and an empty
    // season gives "1".
    return wxString::Format("%-d", std::atoi(m_saison.utf8_str()) + 1);
}

// The event is loaded into a new copy, not into the source. The caller owns the returned object
// and must delete it.
myBase* myBase::CloneEvenement(const myBase& source, int event)
{
    auto* clone = new myBase(source);
    clone->LoadEvenementComplet(event);
    return clone;
}

// ---------------------------------------------------------------- duel progression

int myBase::GetNbTour(lua_State* L, int progression)
{
    // In these five readers, progression is the stack index of the progression table, as the duel
    // ranking passes it from lua_gettop.
    return luaDuelProgression::GetNbTour(L, progression);
}

int myBase::GetNbDuelTour(lua_State* L, int progression, int round)
{
    return luaDuelProgression::GetNbDuelTour(L, progression, round);
}

int myBase::GetNbProgression(lua_State* L, int progression, int round, int duel)
{
    return luaDuelProgression::GetNbProgression(L, progression, round, duel);
}

wxString myBase::GetProgression(lua_State* L, int progression, int round, int duel, int item)
{
    return luaDuelProgression::GetProgression(L, progression, round, duel, item);
}

wxString myBase::GetLabelTourProgression(lua_State* L, int progression, int round)
{
    // The duel ranking also asks for rounds beyond GetNbTour, and passes an empty table when no
    // progression fits, so a label must come back then too.
    return luaDuelProgression::GetLabelTour(L, progression, round);
}

// ---------------------------------------------------------------- ski-school codex

wxString myBase::GetCodexResultatQRX(int event, int run)
{
    LoadEvenement(event);
    const sqlTable* races = LoadEpreuve(event, -1);
    LoadEpreuveAlpineMancheOuvreur(event, -1, run);
    // Without a race row the discipline and date fields stay empty but keep their colons, and the
    // empty grid selects "S", so the codex starts with ":S::".
    const bool hasRace = races && races->GetNbRows() > 0;
    wxString codex = (hasRace ? races->GetCellByName("Code_discipline", 0) : wxString()) + ":";
    const wxString grid = hasRace ? races->GetCellByName("Code_grille_categorie", 0) : wxString();
    const bool instructors = grid == "CHA/ALP" || grid == "CHA/SURF";
    codex += wxString(instructors ? "M" : "S") + ":";
    if (hasRace)
    {
        codex += races->GetCellByName("Date_epreuve", 0, "%4Y%2M%2D");
        const wxString start = races->GetCellByName("Tir", 0);
        // Only a five-character time is added: "09:30" becomes "0930" right after the date, and
        // another length leaves the date alone.
        if (start.length() == 5)
            codex += start.Left(2) + start.Right(2);
    }
    codex += ":";
    if (!instructors)
    {
        std::unique_ptr<sqlTable> best(GetTableOuvreurBase(event, run, true));
        // Matric and time are added only when exactly one row comes back; otherwise both fields
        // and their colons are missing, so the number of fields varies. A time of zero or less
        // leaves its field empty.
        if (best && best->GetNbRows() == 1)
        {
            const int time = best->GetCellIntByName("Tps", 0, -1);
            codex += best->GetCellByName("Matric", 0) + ":" + (time > 0 ? advString::FromInt(time) : wxString()) + ":";
        }
    }
    const wxString join = wxString::Format("From Resultat_Manche a, Resultat b Where a.Code_evenement = "
                                           "b.Code_evenement And a.Code_coureur = b.Code_coureur And "
                                           "a.Code_evenement = %d And a.Code_manche = %d",
                                           event, run);
    // The code prefix keeps the other group's times out of the minimum; KVB counts in both groups.
    // The outer spaces separate this condition from the SQL text joined around it.
    const wxString members = instructors ? " And Substring(a.Code_coureur,1,3) In ('MON','KVB') "
                                         : " And Substring(a.Code_coureur,1,3) In ('QRX','KVB') ";
    // Zero stands for no positive time found, or no engine.
    const int bestTime =
        m_engine ? m_engine->SelectInt("Select Min(a.Tps_chrono) " + join + " And a.Tps_chrono > 0 " + members, 0) : 0;
    codex += advString::FromInt(bestTime) + ":";
    // Instructor codexes end with the code of whoever holds the best time; when two tie, Min keeps
    // the code that sorts first.
    if (instructors)
        codex += (m_engine ? m_engine->SelectString("Select Min(a.Code_coureur) " + join + members +
                                                    wxString::Format(" And a.Tps_chrono = %d", bestTime))
                           : wxString()) +
                 ":";
    return codex;
}
