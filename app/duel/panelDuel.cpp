/*
 * Runs the duel ladder of one race on its own copy of the database: it lays the ladder out as
 * drawn cells, takes times, ranks duels and fills in who meets whom next. A time typed, picked or
 * sent by bib is first put in its cell; OnTimeChanged then reads it back and SaveTime stores it,
 * ranks the duel and refreshes the next round. m_cells holds places and texts, m_lanes the stored
 * rows, and a seed is a row of the Resultat table. Race, ladder and settings must be loaded before
 * InitTimeCells, which builds the cells everything else addresses.
 */
#include "panelDuel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <lua.hpp>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include "advApp.h"
#include "advContext.h"
#include "advMessage.h"
#include "advString.h"
#include "advTemplateConsole.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "chronoDuelBracket.h"
#include "chronoFrameRules.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameDuel.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace
{
// The competitor column of the presentation's lane cell, by its prefix.
const struct
{
    // As returned by InfoPrefix. "progression_" has no entry here: its lane cells hold ladder
    // text, not a competitor's column, so RefreshTour finds no column and leaves them alone.
    const char* prefix;
    const char* column;
} kInfoColumns[] = {{"nation_", "Nation"}, {"team_", "Equipe"}, {"club_", "Club"}};

// The theme's colour of a cell's colour role; the theme is asked once, as
// asking it costs more than laying out a whole ladder.
const wxColour& ThemeColour(duelBoardCells::Colour colour)
{
    // Indexed by the number of the colour role, so the order here must stay that of
    // duelBoardCells::Colour.
    static const wxColour kColours[] = {
        wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
        wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)};
    return kColours[static_cast<size_t>(colour)];
}

// The prefix of the presentation's lane cell.
const char* InfoPrefix(const wxString& presentation)
{
    // An empty or unknown presentation falls through to the club, the same default as in
    // LoadPresentation and GetPresentationLabel.
    return presentation == "nation"        ? "nation_"
           : presentation == "team"        ? "team_"
           : presentation == "progression" ? "progression_"
                                           : "club_";
}

// "time_<t>_<d>_<l>" with all three at least 1.
bool SplitTimeCell(const wxString& name, int& tour, int& duel, int& lane)
{
    // Empty parts are kept, so "time__1_2" still splits into four and is then refused because its
    // second part is no number. "time_2_3_1" gives round 2, duel 3, lane 1.
    const wxArrayString parts = wxStringTokenize(name, "_", wxTOKEN_RET_EMPTY_ALL);
    if (parts.size() != 4 || parts[0] != "time")
        return false;
    long t = 0, d = 0, l = 0;
    if (!parts[1].ToLong(&t) || !parts[2].ToLong(&d) || !parts[3].ToLong(&l) || t < 1 || d < 1 || l < 1)
        return false;
    // The results are written only once all checks have passed; on false the caller's values are
    // untouched.
    tour = static_cast<int>(t);
    duel = static_cast<int>(d);
    lane = static_cast<int>(l);
    return true;
}

// The race's competitor condition, read once for all rows: its sex ("M"
// or "F"), its distance when not empty and the birth years of its category.
class RaceMembers
{
public:
    RaceMembers(const sqlTable& resultat, const sqlRecord& race, const sqlTable* categories)
    {
        // A sex other than "M" or "F" leaves m_sex empty, which Holds takes as no condition.
        const wxString sex = race.GetStringByName("Sexe");
        if (sex == "M" || sex == "F")
            m_sex = sex;
        m_distance = race.GetStringByName("Distance");
        m_sexColumn = resultat.GetIndexColumn("Sexe");
        m_distanceColumn = resultat.GetIndexColumn("Distance");
        m_yearColumn = resultat.GetIndexColumn("An");
        // -1 without a category table or without the race's category in it. Both bound flags then
        // stay false and birth years are not tested.
        const int category =
            categories ? categories->GetIndexRowByName("Code", race.GetStringByName("Code_categorie")) : -1;
        if (category < 0)
            return;
        // The null flags are kept apart from the numbers, because a null bound reads as 0 below
        // and would otherwise act as a real limit.
        m_hasMin = !categories->IsCellNullByName("An_min", category);
        m_hasMax = !categories->IsCellNullByName("An_max", category);
        m_min = categories->GetCellIntByName("An_min", category, 0);
        m_max = categories->GetCellIntByName("An_max", category, 0);
    }
    bool Holds(const sqlTable& resultat, int row) const
    {
        if (!m_sex.empty() && resultat.GetCell(m_sexColumn, row) != m_sex)
            return false;
        if (!m_distance.empty() && resultat.GetCell(m_distanceColumn, row) != m_distance)
            return false;
        if (!m_hasMin && !m_hasMax)
            return true;
        // Once there is a bound, a competitor without a birth year cannot meet it and is left out.
        if (m_yearColumn < 0 || resultat.IsCellNull(m_yearColumn, row))
            return false;
        const int year = resultat.GetCellInt(m_yearColumn, row, 0);
        // Both bounds are inclusive and a null one is open. With 2008 and 2009, 2009 passes and
        // 2010 does not; with a null minimum, 2007 passes too.
        return (!m_hasMin || year >= m_min) && (!m_hasMax || year <= m_max);
    }

private:
    wxString m_sex;
    wxString m_distance;
    int m_sexColumn = -1;
    int m_distanceColumn = -1;
    int m_yearColumn = -1;
    bool m_hasMin = false;
    bool m_hasMax = false;
    int m_min = 0;
    int m_max = 0;
};
} // namespace

// The steps depend on each other: the competitors are loaded first because their number helps to
// choose the ladder, the Lua functions are registered before the script is loaded, and the cells
// are built last, once ladder, time format and presentation are known.
panelDuel::panelDuel(const advContext& context, const myBase& source, int event, int race)
    : chronoPanelDuel(context), m_base(std::make_unique<myBase>(source)), m_event(event), m_race(race)
{
    SetFormatChrono(kFormatDefault);
    LoadRace();
    luaAppConsole* console = GetConsole(true);
    if (console)
        RegisterLuaFunctions(console);
    // A missing or failing script is reported by the loader; the computed
    // ladder stands in.
    advTools::Assert(LoadProgression());
    LoadTimeFormat();
    LoadPresentation();
    const sqlRecord* record = m_base->GetRecord("Epreuve");
    luaTable criteria;
    for (const char* key : {"activite", "entite", "discipline", "niveau"})
    {
        criteria.InsertNewTable();
        luaTable item = criteria.GetTableAt(criteria.GetCount());
        // Each key names a column of the race by its ending: "activite" reads Code_activite.
        // Without a race record the four criteria are sent with empty values.
        item.SetString("key", key).SetString("value",
                                             record ? record->GetStringByName(wxString("Code_") + key) : wxString());
        criteria.Pop();
    }
    const wxString name = SelectProgression(GetNbConcurrents(), criteria);
    if (advApp* app = advApp::GetApp())
        if (advMessage* sink = app->GetPanelMessageLast())
        {
            // An empty name is reported but does not stop the construction; the board goes on with
            // the ladder it has.
            if (name.empty())
                sink->AddLineError(wxString::FromUTF8("Aucun Tableau de progression trouvé pour ") + GetTitle());
            else
                sink->AddLine("Tableau Progression " + name + " pour " + GetTitle(), advMESSAGE_PLAIN);
        }
    m_status.AddColumnChar("Code", 10);
    m_status.AddColumnChar("Label", 30);
    m_status.SetColumnLabel(0, "Code");
    m_status.SetColumnLabel(1, wxString::FromUTF8("Libellé"));
    for (const char* text : {"Abs|Absent", "Abd|Abandon", "Dsq|Disqualifié"})
    {
        // Converted from UTF-8 because of the accented label, then cut at the bar: "Abd|Abandon"
        // gives the code "Abd" and the label "Abandon".
        const wxString item = wxString::FromUTF8(text);
        const int row = m_status.AddRow();
        m_status.SetCell(0, row, item.BeforeFirst('|'));
        m_status.SetCell(1, row, item.AfterFirst('|'));
    }
    // The picker is given the address of m_status, so that table must stay in place as long as the
    // picker is used.
    m_statusPick.Set(&m_status, "Code", "Code, Label", "Selection Etat Chrono.");
    InitTimeCells();
    Bind(wxEVT_LEFT_DOWN, &panelDuel::OnLeftDown, this);
    Bind(wxEVT_CHAR_HOOK, &panelDuel::OnCharHook, this);
}

panelDuel::~panelDuel()
{
    // The entry field goes with the window after this board's members: its
    // last focus change must not reach them.
    m_edited = -1;
    // With m_edited at -1 FinishEdit returns at once; emptying the callbacks also keeps the field
    // from calling into a board that is half destroyed.
    if (m_editor)
    {
        m_editor->SetLeaveCallback({});
        m_editor->SetClickCallback({});
    }
    // The timing windows of this board's duels work on its database: they
    // go first.
    if (advApp* app = advApp::GetApp())
        for (int i = app->GetNbFrames() - 1; i >= 0; --i)
            if (auto* chrono = dynamic_cast<myAuiFrameChrono*>(app->GetFrame(i)))
                if (chrono->GetDuelBoard() == static_cast<chronoDuelBoard*>(this))
                {
                    // The walk goes from the last frame down, because RemoveFrame shortens the
                    // list and an upward walk would step over the frame that moves into the gap.
                    app->RemoveFrame(chrono);
                    chrono->Destroy();
                }
}

// ================================================================ race

void panelDuel::LoadRace()
{
    m_base->LoadEvenement(m_event);
    m_base->LoadEpreuve(m_event, m_race);
    // In memory only: the board's race has no runs of its own.
    m_base->SetNombreDeManche(0);
    const sqlRecord* race = m_base->GetRecord("Epreuve");
    if (race)
    {
        m_base->LoadGrilleCategorieEpreuve(*race);
        m_base->LoadCategorieEpreuve(*race);
    }
    // The results of the whole event are loaded; the loop below cuts them down to this race's
    // competitors in the board's copy of the table.
    sqlTable* resultat = m_base->LoadResultat(m_event);
    if (!advTools::Assert(resultat != nullptr))
        return;
    if (race)
    {
        // The race's conditions and the column numbers are worked out once here, so the loop only
        // compares. Rows are removed from the end so that the numbers of rows still to be tested
        // do not shift.
        const RaceMembers members(*resultat, *race, m_base->GetTable("Categorie"));
        for (int row = resultat->GetNbRows() - 1; row >= 0; --row)
            if (!members.Holds(*resultat, row))
                resultat->RemoveRowAt(row, 1);
    }
    // Sorting must come before SetCompetitors: a seed is a row number of this table, so a later
    // sort or removal would make seeds point at other competitors.
    resultat->OrderBy("Dossard");
    m_lanes.SetCompetitors(*resultat);
    // These cached texts are sized and indexed by the rows of the former table.
    m_competitorColumns.clear();
    Touch();
}

int panelDuel::GetNbConcurrents()
{
    const sqlTable* resultat = m_base ? m_base->GetTable(wxS("Resultat")) : nullptr;
    // A missing table counts as no competitor, after a failed check.
    return advTools::Assert(resultat != nullptr) ? resultat->GetNbRows() : 0;
}

wxString panelDuel::GetTitle()
{
    const sqlRecord* race = m_base ? m_base->GetRecord("Epreuve") : nullptr;
    if (!advTools::Assert(race != nullptr))
        return wxString();
    return myAuiFrameDiscipline::RaceTitle(*race);
}

void panelDuel::LoadTimeFormat()
{
    const sqlRecord* race = m_base ? m_base->GetRecord("Epreuve") : nullptr;
    const wxString tir = race ? race->GetStringByName("Tir") : wxString();
    // The column Tir holds the choice of time format here: "0" and "1" select the two formats, and
    // other values, the empty one included, the default.
    SetFormatChrono(tir == "0" ? "[P1000]%xs" : tir == "1" ? "[P100]%-1h%-1m%2s.%1f" : kFormatDefault);
}

void panelDuel::LoadPresentation()
{
    const sqlRecord* race = m_base ? m_base->GetRecord("Epreuve") : nullptr;
    // The column Penalite_tir holds the presented column. Both the internal words and the French
    // labels are accepted; for the progression the first ten letters suffice, in either case.
    // Other texts give the club.
    const wxString text = race ? race->GetStringByName("Penalite_tir") : wxString();
    const wxString presentation = text == "team" || text == "Equipe"                 ? "team"
                                  : text == "nation" || text == "Nation"             ? "nation"
                                  : text.Lower().StartsWith("progressio")          ? "progression"
                                                                                     : "club";
    // Kept as a Lua global, not as a member: BuildCells, GetPresentationLabel and PrintBracket
    // read it back from there.
    if (luaAppConsole* console = GetConsole(true))
        console->SetGlobalString("presentation", presentation);
    // The column Nb_participants holds the final B setting: "0" turns it off, another number turns
    // it on, and an empty or unreadable text counts as on. The value is reset after a failed
    // ToLong because that call may already have written to it.
    const wxString count = race ? race->GetStringByName("Nb_participants") : wxString();
    long finalB = 1;
    if (!count.empty() && !count.ToLong(&finalB))
        finalB = 1;
    SetFinalB(finalB != 0);
}

wxString panelDuel::GetPresentationLabel()
{
    luaAppConsole* console = GetConsole(false);
    if (!console)
        return "Club";
    const wxString presentation = console->GetGlobalString("presentation", wxString());
    return presentation == "team"          ? "Equipe"
           : presentation == "nation"      ? "Nation"
           : presentation == "progression" ? "Progression"
                                           : "Club";
}

// ================================================================ lane texts

const duelLaneResolver& panelDuel::GetLanes()
{
    // Loading waits for the first request after the lanes became stale. Times and ranks stored
    // later are put into m_lanes directly, so a save does not need a reload.
    if (m_lanesStale && m_base)
    {
        m_lanes.Load(*m_base, m_event, m_race);
        m_lanesStale = false;
    }
    return m_lanes;
}

wxString panelDuel::FormatTime(int32_t time) const
{
    // Writing here and reading in ReadTime go through the same format, so LoadTimeFormat must run
    // before the cells are filled; otherwise their texts would be read back by another pattern.
    return sqlChrono::FormatChrono(time, GetFormatChrono());
}

int32_t panelDuel::ReadTime(const wxString& text) const
{
    sqlChrono value;
    value.SetString(wxString(text).Strip(wxString::both), GetFormatChrono());
    // -1 is the answer when the text gives no value, and RankDuel uses the same number for a lane
    // without a time.
    return value.GetLong(-1);
}

wxString panelDuel::GetConcurrentText(int row, const wxString& column)
{
    // Time and rank belong to a lane, not to a competitor. Answering here keeps them from being
    // looked up as columns of Resultat.
    if (column == wxS("Tps") || column == wxS("Clt"))
        return wxString();
    return CompetitorText(FindCompetitorColumn(column), row);
}

// Gives a position, not a pointer, since adding a column may move the vector's elements. The list
// is short, so it is searched from the start.
size_t panelDuel::FindCompetitorColumn(const wxString& name)
{
    for (size_t i = 0; i < m_competitorColumns.size(); ++i)
        if (m_competitorColumns[i].name == name)
            return i;
    CompetitorColumn& column = m_competitorColumns.emplace_back();
    column.name = name;
    const sqlTable* resultat = m_base ? m_base->GetTable(wxS("Resultat")) : nullptr;
    if (!resultat)
        return m_competitorColumns.size() - 1;
    // "Identite" is not a column of the table: it is put together from Nom and Prenom, and counts
    // as known only when both exist.
    const bool identity = name == "Identite";
    column.index = resultat->GetIndexColumn(identity ? wxString("Nom") : name);
    column.second = identity ? resultat->GetIndexColumn("Prenom") : -1;
    column.known = column.index >= 0 && (!identity || column.second >= 0);
    column.texts.resize(static_cast<size_t>(resultat->GetNbRows()));
    // A separate mark per row tells a text not yet made from one that is really empty.
    column.made.resize(column.texts.size());
    return m_competitorColumns.size() - 1;
}

wxString panelDuel::CompetitorText(size_t index, int seed)
{
    CompetitorColumn& column = m_competitorColumns[index];
    // This covers the seed -1 of a lane whose competitor is not known yet: its cells simply become
    // empty, without a failed check.
    if (seed < 0 || seed >= static_cast<int>(column.texts.size()))
        return wxString();
    // An unknown column fails its check at every request.
    if (!advTools::Assert(column.known))
        return wxString();
    const auto row = static_cast<size_t>(seed);
    // Each text is made at its first request and kept until LoadRace clears the columns. Bib and
    // code are taken from m_lanes, the others from the table.
    if (!column.made[row])
    {
        const sqlTable* resultat = m_base->GetTable(wxS("Resultat"));
        if (column.name == wxS("Dossard"))
            column.texts[row] = m_lanes.GetBib(seed);
        else if (column.name == wxS("Code_coureur"))
            column.texts[row] = m_lanes.GetCode(seed);
        else if (column.second >= 0)
        {
            wxString& text = column.texts[row];
            text = resultat->GetCell(column.index, seed);
            text << wxUniChar(' ') << resultat->GetCell(column.second, seed);
        }
        else
            column.texts[row] = resultat->GetCell(column.index, seed);
        column.made[row] = true;
    }
    return column.texts[row];
}

wxString panelDuel::GetCellText(int tour, int duel, int lane, int run, const wxString& column)
{
    if (!m_base)
        return wxString();
    const duelLaneResolver& lanes = GetLanes();
    if (const duelLaneResolver::Lane* stored = lanes.Find(tour, duel, lane, run))
    {
        // A stored row answers for time and rank even when it has none, with an empty text. Ranks
        // of 0 or less are not shown.
        if (column == wxS("Tps"))
            return stored->hasTps ? FormatTime(stored->tps) : wxString();
        if (column == wxS("Clt"))
            return stored->hasClt && stored->clt > 0 ? wxString(std::to_wstring(stored->clt)) : wxString();
    }
    // Other columns go through the lane's competitor. Time and rank of a lane without a stored row
    // also come this way and end empty in GetConcurrentText.
    const int seed = LaneSeed(tour, duel, lane, run);
    return seed >= 0 ? GetConcurrentText(seed, column) : wxString();
}

wxString panelDuel::LaneProgression(int tour, int duel, int lane)
{
    // Rounds, duels and lanes count from 1, the cached texts from 0. Numbers outside the cache go
    // to GetLabelProgression instead of reading past the vectors.
    if (tour >= 1 && tour <= static_cast<int>(m_progressionTexts.size()))
    {
        const auto& duels = m_progressionTexts[static_cast<size_t>(tour - 1)];
        if (duel >= 1 && duel <= static_cast<int>(duels.size()))
        {
            const auto& texts = duels[static_cast<size_t>(duel - 1)];
            if (lane >= 1 && lane <= static_cast<int>(texts.size()))
                return texts[static_cast<size_t>(lane - 1)];
        }
    }
    return GetLabelProgression(tour, duel, lane);
}

int panelDuel::LaneSeed(int tour, int duel, int lane, int run)
{
    const duelLaneResolver& lanes = GetLanes();
    // The index of the lane's rank cell serves as its slot in the cache, as a lane has just one.
    // Other runs than 1 and lanes without a cell are resolved at each call.
    const int cell = run == 1 ? m_cells.LaneCell(tour, duel, lane, duelBoardCells::kRank) : -1;
    if (cell >= 0)
    {
        // A new version means that stored rows have changed, and one result may decide who stands
        // in other lanes, so the whole cache is dropped.
        if (m_laneSeedsVersion != lanes.GetVersion() || m_laneSeeds.size() != m_cells.GetCells().size())
        {
            // -2 marks a lane not resolved yet. It has to differ from -1, which is a result:
            // resolved, and nobody there so far.
            m_laneSeeds.assign(m_cells.GetCells().size(), -2);
            m_laneSeedsVersion = lanes.GetVersion();
        }
        int& seed = m_laneSeeds[static_cast<size_t>(cell)];
        if (seed == -2)
            seed = ResolveLane(lanes, tour, duel, lane, run);
        return seed;
    }
    return ResolveLane(lanes, tour, duel, lane, run);
}

int panelDuel::ResolveLane(const duelLaneResolver& lanes, int tour, int duel, int lane, int run)
{
    // The progression text is needed only when the stored row does not say.
    if (const duelLaneResolver::Lane* stored = lanes.Find(tour, duel, lane, run))
    {
        // The competitor of the stored row wins over the ladder. If the code is not among this
        // race's competitors, the seed is negative and the progression text decides after all.
        const int seed = lanes.SeedOf(stored->competitor);
        if (seed >= 0)
            return seed;
    }
    return lanes.ResolveText(tour, run, LaneProgression(tour, duel, lane));
}

// ================================================================ cells

void panelDuel::BuildCells()
{
    const int tours = GetNbTour();
    // One list of lane counts per round: rounds of two duels and one duel, two lanes each, give
    // {{2, 2}, {2}}. The maximum guards against a negative count, which would turn into a huge
    // size.
    std::vector<std::vector<int>> shape(static_cast<size_t>(std::max(tours, 0)));
    m_progressionTexts.assign(shape.size(), {});
    for (int tour = 1; tour <= tours; ++tour)
    {
        const int duels = GetNbDuel(tour);
        auto& texts = m_progressionTexts[static_cast<size_t>(tour - 1)];
        for (int duel = 1; duel <= duels; ++duel)
        {
            const int lanes = GetNbCouloir(tour, duel);
            shape[static_cast<size_t>(tour - 1)].push_back(lanes);
            // As GetLabelProgression gives each lane ("" past the texts).
            texts.push_back(GetLabelProgressions(tour, duel));
            // Padded with empty texts up to the lane count, so LaneProgression and the loop below
            // can rely on one text per lane.
            texts.back().resize(static_cast<size_t>(std::max(lanes, 0)));
        }
    }
    // A new ladder may have as many cells as the old one, which LaneSeed could not tell from the
    // size alone.
    m_laneSeeds.clear();
    const chronoDuelBracket::Sizes sizes = chronoDuelBracket::ReadSizes(GetConsole(true));
    luaAppConsole* console = GetConsole(false);
    const wxString presentation = console ? console->GetGlobalString("presentation", wxString()) : wxString();
    // Cell indices are given anew by this call; those kept from before, such as m_edited, no
    // longer hold.
    m_cells.Build(shape, {sizes.widthDuel, sizes.widthSeparatorDuel, sizes.heightCouloir}, InfoPrefix(presentation));
    const bool progression = presentation == "progression";
    for (int tour = 1; tour <= tours; ++tour)
    {
        m_cells.SetText(m_cells.TourLabel(tour), GetLabelTour(tour));
        const auto& texts = m_progressionTexts[static_cast<size_t>(tour - 1)];
        for (int duel = 1; duel <= static_cast<int>(texts.size()); ++duel)
        {
            m_cells.SetText(m_cells.DuelButton(tour, duel), GetLabelDuel(tour, duel));
            // Only this presentation fills its information cells here, as its texts come from the
            // ladder and do not change with results. For the others RefreshTour fills them from
            // the competitors.
            if (progression)
                for (int lane = 1; lane <= static_cast<int>(texts[static_cast<size_t>(duel - 1)].size()); ++lane)
                    m_cells.SetText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kInfo),
                                    texts[static_cast<size_t>(duel - 1)][static_cast<size_t>(lane - 1)]);
        }
    }
    const wxSize size = m_cells.GetSize();
    // The larger of the computed ladder size and the extent of the cells is taken in each
    // direction, so no cell lies beyond the reach of the scroll bars.
    SetVirtualSize(std::max(GetWidthTotal(), size.x), std::max(GetHeightTour(1), size.y));
    Refresh();
}

void panelDuel::SetCellText(int index, const wxString& text)
{
    // An index without a cell is ignored, so callers can pass what LaneCell gives. An unchanged
    // text stops here too and costs no repaint, which matters as RefreshTour sets whole rounds.
    const duelBoardCells::Cell* cell = m_cells.GetCell(index);
    if (!cell || cell->text == text)
        return;
    m_cells.SetText(index, text);
    // The entry field lies over its cell, so it has to follow a text set from elsewhere.
    if (index == m_edited && m_editor)
        m_editor->SetValue(text);
    // Before the first drawing the whole board is drawn anyway.
    if (m_drawn)
        RefreshRect(wxRect(CalcScrolledPosition(cell->rect.GetPosition()), cell->rect.GetSize()));
}

// Changes the shown text only: no time is stored and no duel is ranked, unlike in SetTimeByBib.
// True also when the text was already there.
bool panelDuel::SetCellValue(const wxString& name, const wxString& text)
{
    const int index = m_cells.Find(name);
    if (index < 0)
        return false;
    SetCellText(index, text);
    return true;
}

void panelDuel::InitTimeCells()
{
    // Times and ranks of the whole ladder come first and names second, because a lane of a later
    // round may be named by a rank of an earlier one. Filling the names in the first pass would
    // use ranks not yet computed.
    BuildCells();
    const int tours = m_cells.GetNbTour();
    const duelLaneResolver& lanes = GetLanes();
    for (int tour = 1; tour <= tours; ++tour)
    {
        const int duels = m_cells.GetNbDuel(tour);
        for (int duel = 1; duel <= duels; ++duel)
        {
            const int count = m_cells.GetNbCouloir(tour, duel);
            for (int lane = 1; lane <= count; ++lane)
            {
                const duelLaneResolver::Lane* stored = lanes.Find(tour, duel, lane, 1);
                SetCellText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kTime),
                            stored && stored->hasTps ? FormatTime(stored->tps) : wxString());
            }
            // Ranking also writes: where the stored ranks differ from those computed here, they
            // are corrected in the database while the board opens.
            RankDuel(tour, duel, 1);
        }
    }
    for (int tour = 1; tour <= tours; ++tour)
        RefreshTour(tour);
}

bool panelDuel::RefreshTour(int tour)
{
    // A round past the last is refused quietly, so SaveTime can ask for the next round after the
    // final.
    if (!m_base || tour < 1 || tour > m_cells.GetNbTour())
        return false;
    // Each column found once for the whole round.
    const char* info = nullptr;
    for (const auto& cell : kInfoColumns)
        if (std::strcmp(m_cells.GetInfoPrefix(), cell.prefix) == 0)
            info = cell.column;
    const size_t bib = FindCompetitorColumn("Dossard");
    const size_t identity = FindCompetitorColumn("Identite");
    // The 0 is only a placeholder for a presentation without a competitor column; it is not used
    // then.
    const size_t other = info ? FindCompetitorColumn(info) : 0;
    const int duels = m_cells.GetNbDuel(tour);
    for (int duel = 1; duel <= duels; ++duel)
    {
        const int lanes = m_cells.GetNbCouloir(tour, duel);
        for (int lane = 1; lane <= lanes; ++lane)
        {
            // One seed serves all the cells of the lane. A negative one empties them, which also
            // removes a name that no longer belongs there.
            const int seed = LaneSeed(tour, duel, lane, 1);
            SetCellText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kBib), CompetitorText(bib, seed));
            SetCellText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kIdentity), CompetitorText(identity, seed));
            if (info)
                SetCellText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kInfo), CompetitorText(other, seed));
        }
    }
    return true;
}

// ================================================================ drawing and clicks

void panelDuel::OnDraw(wxDC& dc)
{
    m_drawn = true;
    // The update region is in window coordinates and the cells in those of the whole ladder, so
    // the box is moved by the scroll offset before the comparison.
    wxRect visible = GetUpdateRegion().GetBox();
    visible.SetPosition(CalcUnscrolledPosition(visible.GetPosition()));
    wxRendererNative& renderer = wxRendererNative::Get();
    dc.SetFont(GetFont());
    for (const duelBoardCells::Cell& cell : m_cells.GetCells())
    {
        if (!cell.rect.Intersects(visible))
            continue;
        wxRect text = cell.rect;
        text.Deflate(1);
        if (cell.style == duelBoardCells::Style::Button)
            renderer.DrawPushButton(this, dc, text);
        else if (cell.style == duelBoardCells::Style::Field)
        {
            dc.SetBrush(wxBrush(ThemeColour(cell.back)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(text);
            renderer.DrawTextCtrl(this, dc, text);
            wxRect button = text;
            // GetRight is the last pixel inside, hence the + 1: with a right edge of 99 and a
            // button 20 wide, the button covers 80 to 99.
            button.SetLeft(text.GetRight() - duelBoardCells::kFieldButtonWidth + 1);
            button.SetWidth(duelBoardCells::kFieldButtonWidth);
            renderer.DrawPushButton(this, dc, button);
            dc.SetTextForeground(ThemeColour(cell.fore));
            dc.DrawLabel("...", button, wxALIGN_CENTRE);
            // The text keeps clear of the button; a field narrower than its button gets a width of
            // 0 instead of a negative one.
            text.SetWidth(std::max(text.GetWidth() - duelBoardCells::kFieldButtonWidth, 0));
        }
        if (cell.text.empty())
            continue;
        text.Deflate(duelBoardCells::kPadding, 0);
        dc.SetTextForeground(ThemeColour(cell.fore));
        // DrawLabel does not cut a long text by itself. The clipping ends with this turn of the
        // loop, so it does not limit the next cell.
        wxDCClipper clip(dc, text);
        dc.DrawLabel(cell.text, text, cell.align | wxALIGN_CENTRE_VERTICAL);
    }
}

bool panelDuel::ClickAt(const wxPoint& point)
{
    // The point is in coordinates of the whole ladder, not of the window; OnLeftDown converts it.
    const int index = m_cells.HitTest(point);
    // Drawn cells are no windows and take no focus, so a click on one would not end the entry by
    // itself. The time is stored before the click takes effect.
    if (m_edited >= 0 && index != m_edited)
        FinishEdit();
    const duelBoardCells::Cell* cell = m_cells.GetCell(index);
    if (!cell)
        return false;
    if (cell->style == duelBoardCells::Style::Button)
        return OnButtonName(m_cells.GetName(index));
    if (cell->style != duelBoardCells::Style::Field || !EditTimeCell(index))
        return false;
    // The same strip at the right edge in which OnDraw paints the "..." button: a click there
    // opens the field and the list of states in one go.
    if (point.x > cell->rect.GetRight() - duelBoardCells::kFieldButtonWidth)
        OnTimeButton(m_editor);
    return true;
}

void panelDuel::OnLeftDown(wxMouseEvent& event)
{
    if (!ClickAt(CalcUnscrolledPosition(event.GetPosition())))
        event.Skip();
}

void panelDuel::OnCharHook(wxKeyEvent& event)
{
    // Tab and shift-tab move the entry field from time cell to time cell,
    // as they go from field to field.
    if (m_edited < 0 || event.GetKeyCode() != WXK_TAB || (event.GetModifiers() & ~wxMOD_SHIFT) != 0)
    {
        event.Skip();
        return;
    }
    const int step = event.ShiftDown() ? -1 : 1;
    const int count = static_cast<int>(m_cells.GetCells().size());
    // Follows the order of the cells and passes over those that are not time fields. EditTimeCell
    // stores the field being left before it opens the next.
    for (int index = m_edited + step; index >= 0 && index < count; index += step)
        if (m_cells.GetCells()[static_cast<size_t>(index)].style == duelBoardCells::Style::Field)
        {
            EditTimeCell(index);
            return;
        }
    // No time field is left in this direction: the entry is stored and the key goes on to the
    // usual navigation.
    FinishEdit();
    event.Skip();
}

bool panelDuel::EditTimeCell(int index)
{
    const duelBoardCells::Cell* cell = m_cells.GetCell(index);
    if (!cell || cell->style != duelBoardCells::Style::Field)
        return false;
    // The one entry field serves all time cells, so the former cell's time must be stored before
    // the field moves.
    if (m_edited >= 0 && m_edited != index)
        FinishEdit();
    if (!m_editor)
    {
        // Made at the first edit and owned by the board as its child window; afterwards it is only
        // hidden and moved.
        m_editor = new advTextCtrlButton(advContext().SetParent(this));
        m_editor->SetClickCallback([this](advTextCtrlButton* control) { OnTimeButton(control); });
        m_editor->SetLeaveCallback([this](advTextCtrlButton*) { FinishEdit(); });
    }
    // While no cell is marked as edited, a leave event raised by filling or moving the field finds
    // FinishEdit idle and stores nothing.
    m_edited = -1;
    m_editor->SetValue(cell->text);
    // A child window is placed in window coordinates, so the cell's position is moved by the
    // scroll offset.
    wxRect rect(CalcScrolledPosition(cell->rect.GetPosition()), cell->rect.GetSize());
    rect.Deflate(1);
    m_editor->SetSize(rect);
    m_edited = index;
    m_editor->Show();
    m_editor->SetFocus();
    return true;
}

void panelDuel::FinishEdit()
{
    if (m_edited < 0 || !m_editor)
        return;
    const int index = m_edited;
    // Cleared before Hide, since hiding takes the focus away and the leave callback calls this
    // method again; the second call then returns at its first test.
    m_edited = -1;
    // Reading and writing the entry once puts it in the race's format. The time is stored even if
    // nothing was typed.
    const wxString text = FormatTime(ReadTime(m_editor->GetValue()));
    m_editor->Hide();
    SetCellText(index, text);
    OnTimeChanged(m_cells.GetName(index));
}

// ================================================================ times and ranks

bool panelDuel::OnTimeChanged(const wxString& name)
{
    int tour = 0, duel = 0, lane = 0;
    const duelBoardCells::Cell* cell = m_cells.GetCell(m_cells.Find(name));
    if (!advTools::Assert(cell != nullptr && SplitTimeCell(name, tour, duel, lane)))
        return false;
    // The cell's text is the source of the stored time, so callers must set the text before
    // calling.
    return SaveTime(tour, duel, lane, ReadTime(cell->text));
}

void panelDuel::OnTimeButton(advTextCtrlButton* cell)
{
    // Remembered now, because the picker can take the focus and the leave callback then sets
    // m_edited to -1.
    const int index = m_edited;
    if (!cell || index < 0)
        return;
    wxString chosen;
    int firstRow = -1;
    if (!m_statusPick.Pick(cell, true, cell->GetValue(), nullptr, chosen, firstRow))
        return;
    // The field may have been left (and its text stored) meanwhile.
    if (m_edited == index)
    {
        // As in FinishEdit, cleared before hiding; otherwise the leave callback would store the
        // field's old text.
        m_edited = -1;
        cell->Hide();
    }
    // The chosen code goes through the same path as a typed time. If the field was left in the
    // meantime, it replaces what was stored then.
    SetCellText(index, chosen);
    OnTimeChanged(m_cells.GetName(index));
}

bool panelDuel::SaveTime(int tour, int duel, int lane, int32_t time)
{
    if (!advTools::Assert(m_base != nullptr && tour >= 1 && duel >= 1 && lane >= 1 &&
                          lane <= m_cells.GetNbCouloir(tour, duel)))
        return false;
    // Found before the row is written and stored with the time. In a later round this fixes the
    // competitor the ladder has put in the lane.
    const wxString competitor = GetCellText(tour, duel, lane, 1, "Code_coureur");
    if (!advTools::Assert(m_base->UpdateResultatDuelTps(m_event, m_race, tour, duel, lane, 1, time, competitor)))
        return false;
    GetLanes();
    // The row in memory follows only after the database has accepted the time, and the ranking
    // below works from memory. Ranking comes before the refresh because the next round's lanes may
    // be named by these ranks.
    m_lanes.StoreTime(tour, duel, lane, 1, time, competitor);
    RankDuel(tour, duel, 1);
    RefreshTour(tour + 1);
    return true;
}

bool panelDuel::RankDuel(int tour, int duel, int run)
{
    if (!advTools::Assert(m_base != nullptr && tour >= 1 && duel >= 1 && run >= 1))
        return false;
    const int lanes = m_cells.GetNbCouloir(tour, duel);
    // All rank cells are emptied first, since a lane that loses its rank, or has no stored row,
    // gets no new text below.
    for (int lane = 1; lane <= lanes; ++lane)
        SetCellText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kRank), wxString());
    const duelLaneResolver& resolver = GetLanes();
    const std::vector<const duelLaneResolver::Lane*> rows = resolver.DuelLanes(tour, duel, run);
    std::vector<duelLaneResolver::Entry> entries;
    entries.reserve(rows.size());
    // One entry per stored row and in the same order, so ranks[i] belongs to rows[i]. The last
    // round is announced to Rank by its second argument.
    for (const duelLaneResolver::Lane* row : rows)
        entries.push_back({row->hasTps ? row->tps : -1, resolver.SeedOf(row->competitor)});
    const std::vector<int32_t> ranks = duelLaneResolver::Rank(entries, tour == m_cells.GetNbTour());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // What is needed of the row, kept before StoreRank changes the rows.
        const int lane = rows[i]->lane;
        // With stored ranks 1 and 2, a result of 2 and 1 writes both rows, while 1 and 2 again
        // writes none.
        const bool unchanged = rows[i]->hasClt && rows[i]->clt == ranks[i];
        if (ranks[i] > 0)
            SetCellText(m_cells.LaneCell(tour, duel, lane, duelBoardCells::kRank), wxString(std::to_wstring(ranks[i])));
        // Only a changed rank is written.
        if (unchanged)
            continue;
        // Memory takes the rank only if the database did, so a refused one still counts as changed
        // at the next ranking.
        if (m_base->UpdateResultatDuelClt(m_event, m_race, tour, duel, lane, 1, ranks[i]))
            m_lanes.StoreRank(tour, duel, lane, 1, ranks[i]);
    }
    return true;
}

bool panelDuel::DeleteTour(int tour)
{
    if (!advTools::Assert(m_base != nullptr && m_base->GetEngine() != nullptr && tour >= 1 &&
                          tour <= m_cells.GetNbTour()))
        return false;
    // The condition names event, race and round, so the results of other races and rounds stay.
    const wxString sql = "Delete From Resultat_Duel" +
                         myBaseWhere().Int("Code_evenement", m_event).Int("Code_epreuve", m_race).Int("Code_tour", tour).Str();
    // A failed statement is reported by the engine; the cells stay.
    if (!m_base->GetEngine()->Query(sql))
        return false;
    GetLanes();
    // Done only after the statement succeeded, so that the lanes in memory do not lose results the
    // database still has.
    m_lanes.EraseTour(tour);
    const int duels = m_cells.GetNbDuel(tour);
    for (int duel = 1; duel <= duels; ++duel)
        for (int lane = 1; lane <= m_cells.GetNbCouloir(tour, duel); ++lane)
            for (const duelBoardCells::Column column : {duelBoardCells::kTime, duelBoardCells::kRank})
                SetCellText(m_cells.LaneCell(tour, duel, lane, column), wxString());
    // All later rounds are refreshed, not just the next, as their lanes may depend on the results
    // removed.
    for (int later = tour + 1; later <= m_cells.GetNbTour(); ++later)
        RefreshTour(later);
    return true;
}

void panelDuel::Rebuild()
{
    // The ladder may change its size, so the view goes back to the origin before the cells are
    // laid out again.
    Scroll(0, 0);
    // A field being edited is dropped with the cells it stood on.
    m_edited = -1;
    if (m_editor)
        m_editor->Hide();
    Touch();
    // Format and presentation are read from the race record already in memory, so new settings
    // must be in it before this call. Both come before InitTimeCells, which writes the times and
    // chooses the information column with them.
    LoadTimeFormat();
    LoadPresentation();
    InitTimeCells();
    FitInside();
}

// ================================================================ the timing window

bool panelDuel::SetTimeByBib(int tour, int duel, int bib, int32_t time)
{
    if (!advTools::Assert(m_base != nullptr && tour >= 1 && duel >= 1 && bib >= 1))
        return false;
    const int lanes = m_cells.GetNbCouloir(tour, duel);
    for (int lane = 1; lane <= lanes; ++lane)
    {
        long value = 0;
        // Bibs are compared as numbers. A lane without a competitor has an empty text, which fails
        // the conversion and is passed over.
        if (!GetCellText(tour, duel, lane, 1, "Dossard").ToLong(&value) || value != bib)
            continue;
        const int index = m_cells.LaneCell(tour, duel, lane, duelBoardCells::kTime);
        // The time goes through the cell's text, so what is stored is the time as the race's
        // format shows it.
        SetCellText(index, FormatTime(time));
        return OnTimeChanged(m_cells.GetName(index));
    }
    advTools::Assert(false);
    return false;
}

sqlTable* panelDuel::CreateRankingDuel(int tour, int duel)
{
    const sqlTable* resultat = m_base ? m_base->GetTable(wxS("Resultat")) : nullptr;
    if (!advTools::Assert(resultat != nullptr))
        return nullptr;
    const wxString name = wxString::Format("Ranking_%d_%d", tour, duel);
    // The table of an earlier call for the same duel is replaced, so a pointer from that call must
    // not be used any more. The new table is added to the database object, and the caller does not
    // delete it.
    m_base->RemoveTable(name);
    auto* table = new sqlTable(*resultat, false, true, false, true);
    table->SetName(name);
    m_base->AddTable(table);
    const int lanes = GetNbCouloir(tour, duel);
    for (int lane = 1; lane <= lanes; ++lane)
    {
        // Lanes still without a competitor give no row, so the table may have fewer rows than the
        // duel has lanes.
        if (GetCellText(tour, duel, lane, 1, "Dossard").empty())
            continue;
        const int seed = GetLanes().SeedOf(GetCellText(tour, duel, lane, 1, "Code_coureur"));
        if (seed >= 0)
            table->AddRowCopy(resultat->GetRow(seed));
    }
    table->AddRowMap("Code_coureur");
    table->AddRowMap("Dossard");
    for (const auto& [column, label] : {std::pair<const char*, const char*>{"Heure_depart_reelle", "H.Départ"},
                                        {"Heure_arrivee_reelle", "H.Arrivée"}})
    {
        const int index = table->AddColumnChrono(column);
        table->SetColumnLabel(index, wxString::FromUTF8(label));
        table->SetColumnFormat(index, "[P10]%-1h%-1m%2s");
        table->SetColumnWidth(index, 12);
    }
    const int code = chronoFrameRules::MakeCodeDuel(m_race, tour, duel);
    // The run code ends the names of the run columns: for race 2, round 3, duel 4 the time is in
    // "Tps203004".
    const wxString suffix = advString::FromInt(code);
    if (const sqlTable* runs = m_base->GetTable("Resultat_Manche"))
        table->AddColumns(*runs, wxString(), suffix);
    if (const sqlTable* runs = m_base->LoadResultatManche(m_event, code))
    {
        const int codeColumn = table->GetIndexColumn("Code_coureur");
        for (int row = 0; row < runs->GetNbRows(); ++row)
        {
            // The run's rows are matched by competitor code, not by position; a row of someone who
            // is not in this duel is left out.
            const int target = table->GetIndexRow(codeColumn, runs->GetCellByName("Code_coureur", row));
            if (target < 0)
                continue;
            for (const char* column : {"Tps_chrono", "Tps"})
            {
                const sqlData* from = runs->GetCellData(runs->GetIndexColumn(column), row);
                const int to = table->GetIndexColumn(column + suffix);
                if (!from || to < 0)
                    continue;
                table->GetCellData(to, target)->Load(from->UnLoad());
                // The null state is copied after the value, so a time that is missing in the run
                // stays missing instead of becoming a number.
                table->SetCellNull(to, target, from->IsNull());
            }
        }
    }
    // An existing column is used again; otherwise one is added. Either way the loop below puts
    // this board's race in all rows.
    const int raceColumn = table->GetIndexColumn("Code_epreuve") >= 0 ? table->GetIndexColumn("Code_epreuve")
                                                                       : table->AddColumnLong("Code_epreuve");
    table->SetColumnLabel(raceColumn, "Epreuve");
    table->SetColumnWidth(raceColumn, 5);
    for (int row = 0; row < table->GetNbRows(); ++row)
        table->SetCellInt(raceColumn, row, m_race);
    const int cltColumn = table->GetIndexColumn("Clt" + suffix);
    if (cltColumn >= 0)
    {
        // Copied from the Clt column to get the same type and settings under the name "Clte"; the
        // new field is handed to the table.
        auto* field = new sqlField(*table->GetColumn(cltColumn));
        field->SetName("Clte" + suffix);
        table->AddColumn(field);
    }
    const int penalty = table->AddColumnLong("Pena_total_" + suffix);
    table->SetColumnLabel(penalty, "P.Tot");
    // The rankings are set after the times have been copied. Dossard as second key gives equal
    // times a fixed order.
    table->SetRanking("Clt_chrono" + suffix, "Tps_chrono" + suffix + ", Dossard");
    table->SetRanking("Clt" + suffix, "Tps" + suffix + ", Dossard");
    return table;
}

// ================================================================ buttons

bool panelDuel::OnButtonName(const wxString& name)
{
    const wxArrayString parts = wxStringTokenize(name, "_", wxTOKEN_RET_EMPTY_ALL);
    if (parts.size() != 4)
        return false;
    long tour = 0, duel = 0;
    // Round and duel are the third and fourth parts of the name. A part that holds no number
    // leaves 0, which OpenDuelTiming refuses.
    parts[2].ToLong(&tour);
    parts[3].ToLong(&duel);
    return OpenDuelTiming(static_cast<int>(tour), static_cast<int>(duel));
}

bool panelDuel::OpenDuelTiming(int tour, int duel)
{
    if (!advTools::Assert(tour >= 1 && duel >= 1))
        return false;
    myAuiFrameDuel* window = myAuiFrameDuel::FindFrame(this);
    // The board does not keep its window but looks it up at each click; outside a duel window
    // there is nothing to open and the result is false.
    return m_base && window && window->OpenChrono(this, tour, duel);
}

// ================================================================ reports

bool panelDuel::PrintRanking(const wxString& report)
{
    if (!m_base)
        return false;
    // The ranking table is made in the database handed to the callback, not in m_base, so the
    // board's tables are not changed by a report.
    return myAuiFrameDiscipline::PrintRanking(this, *m_base, m_event, m_race, kReports, report, [this](myBase& copy) {
        return copy.CreateTableRankingDuel(m_race);
    }) != nullptr;
}

bool panelDuel::PrintList()
{
    return PrintRanking("duel_liste");
}

bool panelDuel::PrintTotal()
{
    return PrintRanking("duel_total");
}

bool panelDuel::PrintBracket(int tourMin, int tourMax, int duelMin, int duelMax, bool portrait)
{
    if (!m_base)
        return false;
    luaAppConsole* own = GetConsole(false);
    const wxString presentation = own ? own->GetGlobalString("presentation", wxString()) : wxString();
    // The function captures local variables by reference, so it has to run before this method
    // returns and must not be kept.
    return myAuiFrameDiscipline::OpenReport(this, kReports, "duel_tableau", [&](luaAppConsole& console) {
        RegisterLuaFunctions(&console);
        console.SetGlobalBool("noPagebreak", true);
        console.SetGlobalBool("portrait", portrait);
        // The report runs in a console of its own, so the presentation is carried over from the
        // board's console.
        console.SetGlobalString("presentation", presentation);
        lua_State* state = console.GetState();
        // The board's own database, which stays the board's.
        luaTools::PushSqlBaseEngine(state, 0, m_base.get(), m_base->GetEngine());
        lua_setglobal(state, "base");
        // Only bounds that limit something are set. Rounds 2 to 3 with duels 1 to 4 set tour_min,
        // tour_max and duel_max but not duel_min; the whole ladder sets none.
        if (tourMin != 1)
            console.SetGlobalInt("tour_min", tourMin);
        if (tourMax != -1)
            console.SetGlobalInt("tour_max", tourMax);
        if (duelMin != 1)
            console.SetGlobalInt("duel_min", duelMin);
        if (duelMax != -1)
            console.SetGlobalInt("duel_max", duelMax);
    }) != nullptr;
}
