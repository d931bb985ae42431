/*
 * Loads one race into its own copy of the database object, ranks the results, derives the
 * bracket's size from their number, and then answers for lanes and run cells by passing tour,
 * heat, lane and run to that copy. The mode and pairing rule read from the race record go into the
 * lane lookups, so they must be loaded before a lane is asked for. Deleting a tour and saving
 * settings run in a transaction, after which the cache is cleared or the same change is made in
 * memory. Report copies share the board's ranking step, and the free functions near the end serve
 * the timing window.
 */
#include "myParallelBoard.h"

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The position gives the mode, 2 + index, so the order must follow the kMode constants of the
// class: "LNT" at index 2 is mode 4.
const char* const kModeTexts[] = {"PARALLELE ECART", "PARALLELE TOTAL", "LNT",
                                  "KO-SYSTEM",       "TEAM EVENT ECART", "TEAM EVENT TOTAL"};
constexpr int kFirstMode = myParallelBoard::kModeEcart;

// A race column as stored, `def` when null or missing.
wxString RaceText(const myBase& base, const char* column, const char* def)
{
    const sqlRecord* race = base.GetRecord("Epreuve");
    return race && race->GetIndex(column) >= 0 && !race->IsNullByName(column) ? race->GetStringByName(column)
                                                                              : wxString(def);
}

// A positive whole number of a text; 0 when it is none.
long PositiveOf(const wxString& text)
{
    long value = 0;
    wxString trimmed = text;
    // ToLong accepts only a text that is a number as a whole: " 12 " gives 12, while "12a", "-3"
    // and an empty text give 0, which callers take as no bib.
    return trimmed.Trim(true).Trim(false).ToLong(&value) && value > 0 ? value : 0;
}
} // namespace

myParallelBoard::myParallelBoard(const myBase& source, int event, int race)
    : m_base(std::make_unique<myBase>(source)), m_event(event), m_race(race)
{
    // The order of the steps below matters. LoadMode reads the race record, so the event data come
    // first; RankResults renumbers the rows that LoadResultat brings, and LoadBracket counts them.
    m_base->LoadEvenementData(event, race, 1);
    m_ranking.reset(m_base->CreateTableRanking(1, wxString(), wxString(), true));
    const sqlRecord* record = m_base->GetRecord("Evenement");
    m_qrx = record && record->GetStringByName("Code_entite") == "QRX";
    m_base->SetNombreDeManche(1);
    m_formatChrono = "[P1]%-1h%-1m%2s.%3f";
    m_formatDiff = "[DIFF]%xs.%3f";
    LoadMode();
    m_base->LoadResultat(event);
    RankResults(*m_base);
    LoadBracket();
}

myParallelBoard::~myParallelBoard() = default;

void myParallelBoard::RankResults(myBase& base) const
{
    // Equal ranks are broken by bib and the ranks have no gaps.
    sqlTable* results = base.GetTable("Resultat");
    if (!results)
        return;
    // Once sorted, the position is the rank. Bibs 7, 4 and 9 with ranks 1, 1 and 3 become bib 4
    // first, bib 7 second and bib 9 third. Without a "Rang" column the rows are sorted but not
    // renumbered.
    results->OrderBy("Rang, Dossard");
    const int rang = results->GetIndexColumn("Rang");
    for (int row = 0; rang >= 0 && row < results->GetNbRows(); ++row)
        results->SetCellInt(rang, row, row + 1);
}

void myParallelBoard::LoadBracket()
{
    const sqlTable* results = m_base->GetTable("Resultat");
    // Both counts are kept until the next call, so call this again when the number of result rows
    // changes. No results table counts as no competitor.
    m_competitors = results ? results->GetNbRows() : 0;
    m_tours = advTools::GetNbRounds(m_competitors, 2);
}

// ---------------------------------------------------------------- mode

int myParallelBoard::ModeOfText(const wxString& distance)
{
    for (int i = 0; i < static_cast<int>(std::size(kModeTexts)); ++i)
        if (distance == kModeTexts[i])
            return kFirstMode + i;
    return -1;
}

wxString myParallelBoard::TextOfMode(int mode)
{
    const int i = mode - kFirstMode;
    return i >= 0 && i < static_cast<int>(std::size(kModeTexts)) ? wxString(kModeTexts[i]) : wxString();
}

bool myParallelBoard::LoadMode()
{
    // An unknown text gives -1 and leaves m_mode as it was, but the pairing rule and the formats
    // below are still refreshed.
    const int mode = ModeOfText(GetModeText());
    const bool known = advTools::Assert(mode >= 0);
    if (known)
        m_mode = mode;
    // Only the exact text "KVB" selects rule 0; any other text selects rule 1.
    m_type = GetTypeText() == "KVB" ? 0 : 1;
    // The unit "ms" shows three decimals, any other unit two.
    if (GetUnite() == "ms")
    {
        m_formatChrono = "[P1]%-1h%-1m%2s.%3f";
        m_formatDiff = "[DIFF]%xs.%3f";
    }
    else
    {
        m_formatChrono = "[P10]%-1h%-1m%2s.%2f";
        m_formatDiff = "[DIFF]%xs.%2f";
    }
    return known;
}

wxString myParallelBoard::GetUnite() const
{
    return RaceText(*m_base, "Tir", "ms");
}

wxString myParallelBoard::GetModeText() const
{
    return RaceText(*m_base, "Distance", "PARALLELE ECART");
}

wxString myParallelBoard::GetTypeText() const
{
    return RaceText(*m_base, "Penalite_tir", "KVB");
}

wxString myParallelBoard::GetCodeDiscipline() const
{
    return RaceText(*m_base, "Code_discipline", "");
}

// ---------------------------------------------------------------- bracket

int myParallelBoard::GetNbHeat(int tour) const
{
    if (tour < 1 || tour > m_tours)
        return 0;
    // Each tour has half the heats of the one before: with 3 tours, tour 1 has 1 << 2 = 4 heats
    // and tour 2 has 2. The last tour is left out of the formula because of its small final.
    if (tour < m_tours)
        return 1 << (m_tours - tour);
    // The final and the small final; with two competitors or fewer there is
    // nobody for a small final.
    return m_competitors <= 2 ? 1 : 2;
}

int myParallelBoard::GetNbRun(int tour) const
{
    return m_base->GetNbRun(tour);
}

int myParallelBoard::GetNombreDePortes(int tour) const
{
    return m_base->GetNombreDePortes(tour);
}

wxString myParallelBoard::GetTourLabel(int tour) const
{
    return m_base->GetTourLabel(tour);
}

wxString myParallelBoard::GetRoundLabel(int tour, int tours)
{
    return advTools::GetFinaleLabel(tour, tours);
}

int myParallelBoard::MakeCodeHeat(int tour, int heat, int run)
{
    // Tour 2, heat 3, run 1 gives 200031. Codes stay distinct, and inside their tour's block of
    // 100000, as long as the run is at most 9 and the heat at most 9999. DeleteTour relies on that
    // block.
    return tour * 100000 + heat * 10 + run;
}

int myParallelBoard::CourseOf(char lane)
{
    // Any character other than kLaneLeft counts as the right lane, here and in the lane lookups
    // below.
    return lane == kLaneLeft ? myBase::kCourseLeft : myBase::kCourseRight;
}

// ---------------------------------------------------------------- lanes

wxString myParallelBoard::GetLaneCell(int tour, int heat, char lane, const wxString& column)
{
    // The run is fixed at 1, so this tells who starts the heat on the lane. GetRunBib passes the
    // run itself, since the answer may change from one run to the next.
    return lane == kLaneLeft ? m_base->GetCellParallele(tour, heat, 1, m_mode, m_type, column)
                             : m_base->GetCellParalleleRight(tour, heat, 1, m_mode, m_type, column);
}

wxString myParallelBoard::GetLaneIdentity(int tour, int heat, char lane)
{
    // Without this test an empty lane would give a lone blank instead of an empty text, because
    // the two names are joined with one.
    if (GetLaneCell(tour, heat, lane, "Code_coureur").empty())
        return wxString();
    wxString identity = GetLaneCell(tour, heat, lane, "Nom") + " " + GetLaneCell(tour, heat, lane, "Prenom");
    if (m_qrx)
    {
        wxString team = GetLaneCell(tour, heat, lane, "Equipe");
        if (!team.empty())
        {
            // Each mark is removed wherever it stands, but the blanks around a bracketed one
            // remain: "QRX Aigles (LES)" becomes "Aigles " with its last blank.
            for (const char* word : {"QRX ", "(L')", "(LA)", "(LES)"})
                team.Replace(word, wxString());
            identity += " - " + team;
        }
    }
    return identity;
}

wxString myParallelBoard::GetRunBib(int tour, int heat, char lane, int run)
{
    return lane == kLaneLeft ? m_base->GetCellParallele(tour, heat, run, m_mode, m_type, "Dossard")
                             : m_base->GetCellParalleleRight(tour, heat, run, m_mode, m_type, "Dossard");
}

wxString myParallelBoard::GetNameOfBib(const wxString& bib) const
{
    const sqlTable* results = m_base->GetTable("Resultat");
    const long value = PositiveOf(bib);
    // The search compares numbers, not texts, so "07" finds bib 7. A text that is no positive
    // number skips the search and gives an empty name.
    const int row = results && value > 0 ? results->GetIndexRowIntByName("Dossard", static_cast<int32_t>(value)) : -1;
    return row < 0 ? wxString() : results->GetCellByName("Nom", row) + " " + results->GetCellByName("Prenom", row);
}

wxString myParallelBoard::GetEquipier(int tour, int heat, char lane, int run)
{
    return m_base->GetEquipierParallele(tour, heat, CourseOf(lane), run, m_mode, m_type);
}

// ---------------------------------------------------------------- cells

myParallelBoard::Cell myParallelBoard::GetCell(int tour, int heat, char lane, int run, bool* ok)
{
    Cell cell;
    if (ok)
        *ok = true;
    const int course = CourseOf(lane);
    int time = 0;
    int chrono = -1;
    // No stored time is a normal case: the cell stays empty and grey, and `ok` remains true.
    if (!m_base->GetTempsParallele(m_event, tour, heat, course, run, time, chrono))
        return cell;
    switch (m_mode)
    {
    case kModeTotal:
    case kModeLNT:
    case kModeKoSystem:
    case kModeTeamTotal:
        // In these modes `chrono` is the run's time and `time` the gap shown in brackets. The gap
        // alone decides the colour.
        cell.text = sqlChrono::FormatChrono(chrono, m_formatChrono) + " [" +
                    sqlChrono::FormatChrono(time, m_formatDiff) + "]";
        cell.state = myBase::GetEtatChrono(time);
        return cell;
    case kModeEcart:
    case kModeTeamEcart:
    {
        cell.text = sqlChrono::FormatChrono(time, m_formatDiff);
        cell.state = myBase::GetEtatChrono(time);
        const int runs = GetNbRun(tour);
        // Only the last run of a tour with several runs carries the total: with 2 runs, run 1
        // shows its gap and run 2 its gap, " / " and the total.
        if (run == runs && runs > 1)
        {
            int total = 0;
            if (m_base->GetTempsTotalParallele(m_event, tour, heat, course, total))
            {
                cell.text += " / " + sqlChrono::FormatChrono(total, m_formatDiff);
                // A total of 0 puts neither lane ahead, so the gap of this last run decides the
                // colour.
                cell.state = total == 0 ? myBase::GetEtatChrono(time) : myBase::GetEtatChrono(total);
            }
            else
            {
                // While the total cannot be computed the cell is grey, even though this run's gap
                // is known.
                cell.text += " / ?";
                cell.state = kStateNone;
            }
        }
        return cell;
    }
    default:
        advTools::Assert(false);
        if (ok)
            *ok = false;
        return Cell();
    }
}

// ---------------------------------------------------------------- writes

int myParallelBoard::StoreHeat(int tour, int heat)
{
    int stored = 0;
    // The lanes are handled separately, so a heat with one known competitor can still store that
    // one. The result is 0, 1 or 2, and a lane whose insertion is refused is not counted.
    for (const char lane : {kLaneLeft, kLaneRight})
    {
        const wxString bib = GetLaneBib(tour, heat, lane);
        if (bib.empty())
            continue;
        const wxString code = GetLaneCell(tour, heat, lane, "Code_coureur");
        if (!code.empty() && m_base->InsertResultatParallele(m_event, tour, heat, CourseOf(lane), code, bib))
            ++stored;
    }
    return stored;
}

bool myParallelBoard::DeleteTour(int tour)
{
    sqlEngine* engine = m_base->GetEngine();
    if (!advTools::Assert(engine != nullptr && tour >= 1))
        return false;
    bool ok = false;
    {
        // The inner block ends the transaction object's life before the cache is cleared.
        myBaseTransaction transaction(*engine);
        if (transaction.IsOpen())
        {
            // For tour 2 the range is 200000 to 299999, which covers the codes MakeCodeHeat gives
            // to its heats and runs. The pairings are deleted only if the timing rows were, and
            // End receives the combined result.
            const int first = MakeCodeHeat(tour, 0, 0);
            ok = engine->Query(wxString::Format("Delete From Resultat_Chrono Where Code_evenement = %d And "
                                                "Code_manche >= %d And Code_manche <= %d",
                                                m_event, first, first + 99999)) &&
                 engine->Query(wxString::Format(
                     "Delete From Resultat_Parallele Where Code_evenement = %d And Code_tour = %d", m_event, tour));
            ok = transaction.End(ok);
        }
    }
    // Cleared whatever the outcome, so that later lookups do not answer from pairings or times
    // cached before the deletion.
    m_base->ClearCacheParallele(m_event);
    return ok;
}

bool myParallelBoard::StoreRankingLNT()
{
    if (m_mode != kModeLNT)
        return true;
    // The cache is dropped first so that the ranking does not rest on older parallel data. The
    // table itself is not used: it is built for what its computation stores, and a null result
    // means failure.
    m_base->ClearCacheParallele(m_event);
    const std::unique_ptr<sqlTable> ranking(m_base->CreateTableRankingParallele(kModeLNT));
    return ranking != nullptr;
}

// ---------------------------------------------------------------- title, ranking, reports

wxString myParallelBoard::GetTitle() const
{
    return wxString::FromUTF8("Evénement n°") + advString::FromInt(m_event) + " / " + GetModeText() + " / " +
           GetTypeText() + " / " + GetUnite();
}

void myParallelBoard::SetRankingFilter(const wxString& leftBib, const wxString& rightBib)
{
    if (!m_ranking)
        return;
    // Emptied before the bibs are checked, so a missing or invalid bib leaves an empty table and
    // not the rows of the former heat.
    m_ranking->RemoveAllRows();
    const long left = PositiveOf(leftBib);
    const long right = PositiveOf(rightBib);
    if (left <= 0 || right <= 0)
        return;
    // The full ranking is built anew at each call, because m_ranking holds only the rows of the
    // last filter.
    const std::unique_ptr<sqlTable> rows(m_base->CreateTableRanking(1, wxString(), wxString(), true));
    const int bib = rows ? rows->GetIndexColumn("Dossard") : -1;
    for (int row = 0; bib >= 0 && row < rows->GetNbRows(); ++row)
    {
        const int value = rows->GetCellInt(bib, row, 0);
        // The row is copied because `rows` is destroyed when the method returns.
        if (value == left || value == right)
            m_ranking->AddRowCopy(rows->GetRow(row));
    }
}

myBase* myParallelBoard::NewReportBase() const
{
    // The smart pointer frees the copy if a step below throws; release() then hands it to the
    // caller, who must delete it.
    auto copy = std::make_unique<myBase>(*m_base);
    // The report reads; in mode 4 the ranking is not stored by a print.
    copy->SetNoWrite(true);
    copy->LoadEvenementData(m_event, -1, 1);
    // Must follow the load, so that the results just loaded get the same order and ranks as the
    // board's.
    RankResults(*copy);
    if (sqlTable* body = copy->CreateTableRankingParallele(m_mode))
    {
        // A former "body" goes first, since tables are looked up by name and two of the same name
        // would be ambiguous. The new table is then handed to the copy and is not deleted here.
        copy->RemoveTable("body");
        body->SetName("body");
        copy->AddTable(body);
    }
    return copy.release();
}

// ---------------------------------------------------------------- timing

bool myParallelTiming::WriteLntDuel(myBase& base, int event, int tour, int heat, int run, int tours)
{
    sqlEngine* engine = base.GetEngine();
    if (!engine || !base.GetTable("lnt_duel"))
        return false;
    // The count decides between update and insert, so repeated calls rewrite row 1 and do not add
    // rows.
    const std::unique_ptr<sqlTable> found(engine->SelectTable("Select Count(*) From lnt_duel Where Id = 1"));
    if (!found || found->GetNbRows() != 1)
        return false;
    // The run goes into Code_manche and the heat into Code_duel, so the values stand in the order
    // tour, run, heat, unlike this function's parameters.
    if (found->GetCellInt(0, 0, 0) > 0)
        return engine->Query(wxString::Format("Update lnt_duel Set Code_evenement = %d, Code_tour = %d, "
                                              "Code_manche = %d, Code_duel = %d, Nb_tour = %d Where Id = 1",
                                              event, tour, run, heat, tours));
    return engine->Query(wxString::Format("Insert Into lnt_duel (Id, Code_evenement, Code_tour, Code_manche, "
                                          "Code_duel, Nb_tour) Values (1, %d, %d, %d, %d, %d)",
                                          event, tour, run, heat, tours));
}

wxString myParallelTiming::BannerText(const wxString& bib, const wxString& name, bool team, int run,
                                      const wxString& member)
{
    wxString text = bib + " - " + name;
    // Bib 12, run 2 and member "Prenom" add " (12.2 Prenom)" after the name.
    if (team)
        text += " (" + bib + "." + advString::FromInt(run) + " " + member + ")";
    return text;
}

wxString myParallelTiming::PageTitle(myBase& base, int event, int race)
{
    wxString comment;
    if (sqlEngine* engine = base.GetEngine())
    {
        const std::unique_ptr<sqlTable> found(
            engine->SelectTable(wxString::Format("Select Commentaire_live From Evenement Where Code = %d", event)));
        if (found && found->GetNbRows() == 1)
            comment = found->GetCell(0, 0);
    }
    // No engine, no single matching row or an empty comment all lead to the generated title: event
    // 45 and race 2 give "Ev n°45, Ep n+ 2", and a race of 0 or less gives the event alone.
    if (!comment.empty())
        return comment;
    wxString title = wxString::FromUTF8("Ev n°") + advString::FromInt(event);
    if (race > 0)
        title += wxString::Format(", Ep n+ %d", race);
    return title;
}

// ---------------------------------------------------------------- settings

std::vector<myParallelBoard::TourSettings> myParallelBoard::GetTourSettings() const
{
    std::vector<TourSettings> tours;
    // Tour t stands at index t - 1. SaveSettings turns the index back into the tour number, so the
    // order of this list must be kept.
    for (int t = 1; t <= m_tours; ++t)
        tours.push_back({GetTourLabel(t), GetNbRun(t), GetNombreDePortes(t)});
    return tours;
}

bool myParallelBoard::SaveSettings(const wxString& unit, const wxString& distance, const wxString& type,
                                   const std::vector<TourSettings>& tours, wxString& error)
{
    sqlEngine* engine = m_base->GetEngine();
    sqlRecord* race = m_base->GetRecord("Epreuve");
    sqlTable* runs = m_base->GetTable("Epreuve_Alpine_Manche");
    if (!advTools::Assert(engine != nullptr && race != nullptr && runs != nullptr))
    {
        error = "Configuration : course introuvable";
        return false;
    }
    bool ok = false;
    {
        myBaseTransaction transaction(*engine);
        if (transaction.IsOpen())
        {
            // A table in memory, used only for its record, which supplies the values of the bound
            // query. Its columns stand in the order of the question marks. Bound texts may hold
            // quotes without breaking the statement.
            sqlTable values("values");
            values.AddColumnChar("Tir", 10);
            values.AddColumnChar("Distance", 40);
            values.AddColumnChar("Penalite_tir", 10);
            sqlRecord* record = values.GetRecord();
            record->SetByName("Tir", unit);
            record->SetByName("Distance", distance);
            record->SetByName("Penalite_tir", type);
            // Coalesce fills Code_origine only while it is null, so later saves keep the value set
            // first.
            ok = engine->QueryBound(
                wxString::Format("Update Epreuve Set Tir = ?, Distance = ?, Penalite_tir = ?, Code_origine = "
                                 "Coalesce(Code_origine, Code_activite) Where Code_evenement = %d And "
                                 "Code_epreuve = %d",
                                 m_event, m_race),
                *record);
            // The rows are replaced as a whole because the number of tours may have changed. The
            // insertions share the transaction, so a failure among them does not leave the race
            // without its former rows.
            ok = ok && engine->Query(wxString::Format(
                           "Delete From Epreuve_Alpine_Manche Where Code_evenement = %d And Code_epreuve = %d",
                           m_event, m_race));
            sqlTable title("title");
            title.AddColumnChar("Nom_traceur", 255);
            // The first failed insertion ends the loop and passes false to End. Index 0 is written
            // as Code_manche 1.
            for (size_t i = 0; ok && i < tours.size(); ++i)
            {
                title.GetRecord()->SetByName("Nom_traceur", tours[i].title);
                ok = engine->QueryBound(
                    wxString::Format("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, Code_manche, "
                                     "Nom_traceur, Nb_temps_inter, Nombre_de_portes) Values (%d, %d, %d, ?, %d, %d)",
                                     m_event, m_race, static_cast<int>(i + 1), tours[i].runs, tours[i].gap),
                    *title.GetRecord());
            }
            ok = transaction.End(ok);
        }
    }
    // Returning here, before memory is touched, keeps the record and the run rows as they were
    // when the database refused the change.
    if (!ok)
    {
        error = wxString::FromUTF8("Configuration : l'enregistrement a échoué, rien n'a été modifié");
        return false;
    }
    // In memory as written.
    race->SetByName("Tir", unit);
    race->SetByName("Distance", distance);
    race->SetByName("Penalite_tir", type);
    // The same rows as inserted above, numbered from 1 in the same way, so that later lookups in
    // memory agree with the database.
    runs->RemoveAllRows();
    for (size_t i = 0; i < tours.size(); ++i)
    {
        const int row = runs->AddRow();
        runs->SetCellIntByName("Code_evenement", row, m_event);
        runs->SetCellIntByName("Code_epreuve", row, m_race);
        runs->SetCellIntByName("Code_manche", row, static_cast<int>(i + 1));
        runs->SetCellByName("Nom_traceur", row, tours[i].title);
        runs->SetCellIntByName("Nb_temps_inter", row, tours[i].runs);
        runs->SetCellIntByName("Nombre_de_portes", row, tours[i].gap);
    }
    // The mode, the pairing rule and the two formats still hold their former values here; LoadMode
    // takes them from the record just changed.
    return true;
}
