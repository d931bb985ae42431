// The report panel's data steps without a window: the ranking body of a
// report, the default report's globals and the ski-school statistics tables
// (declared in myEditionRules.h).
#include <memory>

#include "advTools.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "myEditionRules.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace myEditionRules
{
// Builds the ranking and files it in the base under the name, where later steps such as
// ComputeReportGlobals look it up. The returned pointer refers to the table held by the base.
sqlTable* AddRankingTable(myBase& base, int run, const wxString& name)
{
    const sqlTable* events = base.GetTable("Evenement");
    if (!events || events->GetNbRows() == 0)
        return nullptr;
    sqlTable* ranking = base.CreateTableRanking(run, wxString(), wxString(), true);
    if (!ranking)
        return nullptr;
    // The old table goes only once the new one exists, so a failed build leaves the earlier
    // ranking in place.
    base.RemoveTable(name);
    ranking->SetName(name);
    base.AddTable(ranking);
    return ranking;
}

// Besides returning the values, this adds the lap columns to the table filed as "body", so that
// table must be filed beforehand; without it the lap steps are skipped.
ReportGlobals ComputeReportGlobals(myBase& base, int event, int run, int filteredRace, int modeLap)
{
    ReportGlobals globals;
    globals.nbManche = RunCount(base.GetTable("Epreuve"), filteredRace);
    sqlTable* body = base.GetTable("body");
    // Must come before the lap steps, which loop up to nbInter. With run 0 or less both fields
    // keep their defaults.
    if (run > 0)
    {
        globals.manche = run;
        globals.nbInter = base.GetNbTempsInter(event, run);
    }
    if (body && run > 0 && modeLap == 1)
    {
        // With two intermediates this yields nb_lap1 and nb_lap2, and the step after the loop adds
        // nb_lap for index -1. Each count sizes the columns added to the body and is also kept as
        // a global.
        for (int i = 1; i <= globals.nbInter; ++i)
        {
            const int laps = base.GetMaxDossardChrono(i);
            base.AddColumnsLapInter(body, run, i, laps);
            globals.laps.emplace_back(wxString::Format("nb_lap%d", i), laps);
        }
        const int laps = base.GetMaxDossardChrono(-1);
        base.AddColumnsLapInter(body, run, -1, laps);
        globals.laps.emplace_back("nb_lap", laps);
    }
    else if (body && run > 0 && modeLap == 2)
    {
        const int laps = base.GetMaxDossardChrono(-1);
        base.AddColumnsLap(body, run, laps);
        globals.laps.emplace_back("nb_lap", laps);
    }
    const sqlRecord* race = base.GetRecord("Epreuve");
    if (race && race->GetStringByName("Code_entite") == "QRX")
    {
        // The base time takes the format of the body's Tps1 column so that it prints like the
        // times beside it. A result of 0 or less leaves tpsBase unset.
        const int time = base.CalculTempsBaseOuvreur(run, base.IsHandicapPourcentage());
        if (time > 0)
            globals.tpsBase = sqlChrono::FormatChrono(time, body ? body->GetColumnFormatByName("Tps1") : wxString());
    }
    return globals;
}

namespace
{
// The select's rows in a new table filed under the name; false when the
// select fails.
bool FileSelect(myBase& base, const wxString& name, const wxString& sql)
{
    // Removed before the select, so after a failure no table of an earlier run can be taken for
    // the new one.
    base.RemoveTable(name);
    sqlEngine* engine = base.GetEngine();
    std::unique_ptr<sqlTable> table(engine ? engine->SelectTable(sql) : nullptr);
    if (!table)
        return false;
    table->SetName(name);
    // release hands the table over to the base, so the pointer here must not delete it.
    return base.AddTable(table.release());
}

// One ranking row's medal, counted in its column of the statistics row.
void CountMedal(sqlTable& stats, int row, const sqlTable& ranking, int r, bool level, const wxString& discipline,
                const std::vector<wxString>& labels)
{
    // 0 means nothing to count. A level test knows only passed or not, so its passes all go to
    // column 1; other tests get the column of their medal's label.
    int column = 0;
    if (level && discipline == "VKOR")
        column = ranking.GetCellByName("@CRITERE_VKOR", r) == "OUI" ? 1 : 0;
    else if (level)
        column = CountsLevelMedal(ranking.GetCellIntByName("Tps_chrono1", r, 0)) ? 1 : 0;
    else
        column = MedalColumn(ranking.GetCellByName("Medaille1", r), labels);
    if (column <= 0)
        return;
    const wxString name = wxString::Format("Medaille%d", column);
    // Relies on BuildStatQRX having set the counters to 0.
    stats.SetCellIntByName(name, row, stats.GetCellIntByName(name, row, 0) + 1);
}
} // namespace

// Files two tables in the base, the number of tests per discipline and one row per test, then
// completes each test row with its participants and medals. It loads one event after another, so
// the event loaded before the call is replaced.
bool BuildStatQRX(myBase& base)
{
    const wxString season = base.GetActiveSaison();
    // One condition serves both selects, which is why each names Epreuve "a" and the second goes
    // on with "And".
    const wxString races =
        myBaseWhere().Int("a.Code_epreuve", 1).Text("a.Code_saison", season).Text("a.Code_activite", "QRX").Str();
    // The second select runs only if the first succeeded.
    const bool done =
        FileSelect(base, "statDiscipline",
                   "Select Count(*) Nb, Code_discipline From Epreuve a" + races +
                       " Group By Code_discipline Order By Code_discipline") &&
        FileSelect(base, "statTestQRX",
                   "Select a.Code_evenement, a.Date_epreuve, a.Code_discipline, b.Libelle As Libelle_discipline "
                   "From Epreuve a, Discipline b" +
                       races +
                       " And a.Code_activite = b.Code_activite And a.Code_entite = b.Code_entite"
                       " And a.Code_saison = b.Code_saison And a.Code_discipline = b.Code"
                       " Order By a.Code_discipline, a.Date_epreuve, a.Code_evenement");
    if (!advTools::Assert(done))
        return false;
    sqlTable* stats = base.GetTable("statTestQRX");
    stats->AddColumnLong("Participant");
    // Ten columns, matching the limit in MedalColumn, so each column it returns exists here.
    for (int m = 1; m <= 10; ++m)
        stats->AddColumnLong(wxString::Format("Medaille%d", m));
    for (int row = 0; row < stats->GetNbRows(); ++row)
    {
        // Set to 0 rather than left null, so a test whose ranking cannot be built still shows
        // figures.
        stats->SetCellIntByName("Participant", row, 0);
        for (int m = 1; m <= 10; ++m)
            stats->SetCellIntByName(wxString::Format("Medaille%d", m), row, 0);
    }
    for (int row = 0; row < stats->GetNbRows(); ++row)
    {
        const int event = stats->GetCellIntByName("Code_evenement", row, 0);
        const wxString discipline = stats->GetCellByName("Code_discipline", row);
        // The whole event, not its rows alone: the ranking is built from
        // the loaded results, which must be this test's.
        base.LoadEvenementData(event, -1, 1);
        // The order of the labels decides the column: the first is counted in Medaille1, the
        // second in Medaille2. Without a medals table the list stays empty and no label matches.
        std::vector<wxString> labels;
        if (const sqlTable* medals = base.LoadMedaille(discipline, season))
            for (int j = 0; j < medals->GetNbRows(); ++j)
                labels.push_back(medals->GetCellByName("Libelle", j));
        const bool level = myBase::IsNiveauTestQRX("QRX", discipline, -1);
        // This ranking is not filed in the base, so it is owned here and freed before the next
        // test.
        std::unique_ptr<sqlTable> ranking(base.CreateTableRanking(1, wxString(), wxString(), true));
        if (!ranking)
            continue;
        stats->SetCellIntByName("Participant", row, ranking->GetNbRows());
        for (int r = 0; r < ranking->GetNbRows(); ++r)
            CountMedal(*stats, row, *ranking, r, level, discipline, labels);
    }
    return true;
}
} // namespace myEditionRules
