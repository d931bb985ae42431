// Around the ranking computations: a copy of a ranking table restricted by a
// row condition (what live windows answer requests with), the filter that
// keeps the competitors of the race's categories and ranks them again, the
// write-back of a ranking into Resultat and the whole recomputation of an
// event's ranking.
//
// Conditions come from requests, templates and saved filters: they run in
// the restricted interpreter of the data layer (CopyWhere). The category
// filter compares the races' values in code, never through a condition text
// made from them.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <wx/tokenzr.h>

#include "advMessage.h"
#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseThread.h"
#include "myBaseTransaction.h"
#include "sqlEngine.h"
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

// ---------------------------------------------------------------- write-back

bool myBase::FixationTableRanking(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr && m_engine != nullptr))
        return false;
    const RankingColumns columns = RankingColumns::Overall(*table);
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return false;
    int failed = 0;
    for (int row = 0; row < table->GetNbRows(); ++row)
        if (!FixationRowRanking(table, row, columns))
            ++failed;
    if (failed > 0)
        advMessage::Report(GetMessageSink(),
                           wxString::Format(transaction.CanUndo()
                                                ? wxString::FromUTF8("Fixation : %d ligne(s) sur %d en erreur, "
                                                                     "aucune n'est enregistrée")
                                                : wxString::FromUTF8("Fixation : %d ligne(s) sur %d en erreur"),
                                            failed, table->GetNbRows()));
    return transaction.End(failed == 0);
}

bool myBase::RecalculClassementManches(int event)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    LoadEvenementData(event, 0, 0);
    const sqlTable* events = GetTable("Evenement");
    std::unique_ptr<sqlTable> table(
        events && events->GetNbRows() > 0 ? CreateTableRanking(1, wxString(), wxString(), true) : nullptr);
    if (!advTools::Assert(table != nullptr))
        return false;
    // A run whose write failed is rolled back and answers -1: not a success.
    return FixationTableRankingManches(table.get()) >= 0;
}

bool myBase::RecalculClassement(int event)
{
    if (!advTools::Assert(m_engine != nullptr))
        return false;
    LoadEvenementData(event, 0, 0);
    const sqlTable* events = GetTable("Evenement");
    std::unique_ptr<sqlTable> table(
        events && events->GetNbRows() > 0 ? CreateTableRanking(1, wxString(), wxString(), true) : nullptr);
    if (!advTools::Assert(table != nullptr))
    {
        ClearTablesResultat();
        return false;
    }
    // Categories, distance and ranking are stored together or not at all;
    // on the web database, which cannot undo, each failing step says so.
    myBaseTransaction transaction(*m_engine);
    bool ok = transaction.IsOpen();
    const auto step = [&](bool done, const char* what) {
        if (!done)
            advMessage::Report(GetMessageSink(),
                               wxString::Format(wxString::FromUTF8("Fixation Compétition %d : %s en erreur"), event,
                                                wxString::FromUTF8(what)));
        ok = ok && done;
    };
    if (ok)
    {
        CalculCategorie(table.get());
        step(FixationCategRanking(table.get()), "catégories");
        const sqlTable* races = GetTable("Epreuve");
        if (races && races->GetNbRows() == 1)
            step(FixationDistanceRanking(table.get()), "distance");
        CalculPointsRanking(table.get());
        step(FixationTableRanking(table.get()), "classement");
    }
    table.reset();
    ClearTablesResultat();
    return transaction.End(ok);
}

bool myBase::FixationTotale(const std::vector<int>& events)
{
    advMessage* sink = GetMessageSink();
    bool ok = true;
    int done = 0;
    for (const int event : events)
    {
        ok = RecalculClassement(event) && ok;
        advMessage::SafeAddLine(sink,
                                wxString::Format(wxString::FromUTF8("Fixation Compétition %d : %d /%d"), event, ++done,
                                                 static_cast<int>(events.size())),
                                advMESSAGE_PLAIN);
    }
    if (ok)
        advMessage::SafeAddLineSuccess(sink, "Fixation Ok !");
    return ok;
}

void myBase::InstallFixationJob()
{
    myBaseThread::RegisterJob("FixationTotale", [](myBase& base, luaTable& parameters) {
        std::vector<int> events;
        wxStringTokenizer codes(parameters.GetString("Codes"), ",");
        while (codes.HasMoreTokens())
        {
            long code = 0;
            if (codes.GetNextToken().Trim().Trim(false).ToLong(&code))
                events.push_back(static_cast<int>(code));
        }
        return base.FixationTotale(events);
    });
}
