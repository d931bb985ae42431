// The ranking of a race run as a qualification and rounds of duels (ski
// cross, knock-out sprints, the ski-school duel race): how far each
// competitor went (last round, its duel, the rank in it), then the
// qualification rank.
//
// The shape of the rounds is not stored: it comes from the progression the
// data file "/res/progression.lua" offers for the race's size and codes
// (luaAppConsole::SelectDuelProgression), run in a restricted state of its
// own. Without the file, or without a fitting progression, the table is
// still built, with no rounds known and the default round labels.
#include <map>
#include <memory>
#include <vector>

#include <lua.hpp>

#include "advTools.h"
#include "luaAppConsole.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
constexpr const char* kDuelFormatTime = "[P10]%-1h%-1m%2s.%2f";

wxString DuelFirstRowText(const myBase& base, const char* table, const char* column)
{
    const sqlTable* t = base.GetTable(table);
    return t && t->GetNbRows() > 0 ? t->GetCellByName(column, 0) : wxString();
}

// The column of that name, made anew as a text column when the table holds
// it under another type (the stored Niveau_max is a number).
int DuelTextColumn(sqlTable& table, const wxString& name)
{
    int column = table.GetIndexColumn(name);
    if (column >= 0 && table.GetColumnType(column) != sqlTypeChar && table.GetColumnType(column) != sqlTypeVarchar)
    {
        table.RemoveColumnAt(column);
        column = -1;
    }
    if (column < 0)
        column = table.AddColumnChar(name, 1);
    return column;
}

int DuelColumn(sqlTable& table, const wxString& name, int (sqlTable::*add)(const wxString&))
{
    const int column = table.GetIndexColumn(name);
    return column >= 0 ? column : (table.*add)(name);
}

// The shape of the chosen progression: its rounds, their duels and labels.
struct DuelProgression
{
    wxString name;
    int rounds = 0;
    std::vector<int> duels;       // duels[t - 1]
    std::vector<wxString> labels; // labels[t - 1], for every round asked

    wxString Label(int round) const
    {
        return round >= 1 && round <= static_cast<int>(labels.size()) ? labels[round - 1]
                                                                      : wxString::Format("Tour %d", round);
    }
};

DuelProgression ChooseDuelProgression(const wxString& script, int size,
                                      const std::vector<std::pair<wxString, wxString>>& wanted, int lastRound)
{
    DuelProgression chosen;
    luaAppConsole console(0, 10, true, luaHostKind::Template);
    lua_State* L = console.GetState();
    if (!advTools::Assert(L != nullptr))
        return chosen;
    advTools::Assert(console.DoFile(script, 33));
    luaTable criteria;
    for (const auto& [key, value] : wanted)
    {
        criteria.InsertNewTable();
        luaTable item = criteria.GetTableAt(criteria.GetCount());
        item.SetString("key", key).SetString("value", value);
        criteria.Pop();
    }
    chosen.name = console.SelectDuelProgression(size, criteria);
    luaStackGuard guard(L);
    if (!advTools::Assert(!chosen.name.empty()))
        lua_newtable(L); // no rounds, default labels
    else
        lua_getglobal(L, "current_progression");
    const int progression = lua_gettop(L);
    if (!chosen.name.empty())
    {
        chosen.rounds = myBase::GetNbTour(L, progression);
        for (int t = 1; t <= chosen.rounds; ++t)
            chosen.duels.push_back(myBase::GetNbDuelTour(L, progression, t));
    }
    for (int t = 1; t <= std::max(chosen.rounds, lastRound); ++t)
        chosen.labels.push_back(myBase::GetLabelTourProgression(L, progression, t));
    return chosen;
}
} // namespace

sqlTable* myBase::CreateTableRankingDuel(int race)
{
    sqlTable* results = GetTable("Resultat");
    if (!advTools::Assert(m_engine != nullptr && results != nullptr && GetTable("Resultat_Qualif") != nullptr &&
                          GetTable("Resultat_Duel") != nullptr))
        return nullptr;
    const int event = GetCodeEvenement();
    const wxString activity = DuelFirstRowText(*this, "Evenement", "Code_activite");
    const wxString discipline = GetCodeDiscipline();

    // 1. The qualification rows of the event, with their ranks and times.
    sqlTable* qualif = LoadTableEpreuve("Resultat_Qualif", event, 0);
    auto owned = std::make_unique<sqlTable>(*qualif, true, true, true, true);
    sqlTable& table = *owned;
    table.SetName("ranking");
    // The text columns first: a column made anew moves those after it.
    DuelTextColumn(table, "Niveau_max");
    DuelTextColumn(table, "Stade");
    const int tpsQualif = DuelColumn(table, "Tps_qualif", &sqlTable::AddColumnChrono);
    const int cltQualif = DuelColumn(table, "Clt_qualif", &sqlTable::AddColumnRanking);
    table.SetColumnFormat(tpsQualif, kDuelFormatTime);
    // The qualification row's Tps and Clt when it has them, else its stored
    // qualification columns; 0 when empty.
    const int tpsSource = table.GetIndexColumn("Tps") >= 0 ? table.GetIndexColumn("Tps") : tpsQualif;
    const int cltSource = table.GetIndexColumn("Clt") >= 0 ? table.GetIndexColumn("Clt") : cltQualif;
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        const int tps = table.IsCellNull(tpsSource, row) ? 0 : table.GetCellInt(tpsSource, row, 0);
        const int clt = table.IsCellNull(cltSource, row) ? 0 : table.GetCellInt(cltSource, row, 0);
        table.SetCellInt(tpsQualif, row, tps);
        table.SetCellNull(tpsQualif, row, false);
        table.SetCellInt(cltQualif, row, clt);
        table.SetCellNull(cltQualif, row, false);
    }

    // 2-4. The race's competitors, read again from the database, over their
    // qualification rows (or appended); their race is computed before the
    // rows of other races go, as the qualification rows hold no birth year.
    sqlTable competitors(*results, false, true, false, true);
    m_engine->SelectIntoTable(&competitors, "Select * From Resultat" + myBaseWhere().Int("Code_evenement", event).Str(),
                              true, -1);
    AddColumnCodeEpreuve(&competitors, GetTable("Epreuve"), GetTable("Categorie"));
    for (int c = 0; c < competitors.GetNbColumns(); ++c)
        if (table.GetIndexColumn(competitors.GetColumnName(c)) < 0)
        {
            auto* field = new sqlField(*competitors.GetColumn(c));
            field->SetNull(true);
            table.AddColumn(field);
        }
    std::vector<std::pair<int, int>> columns; // competitors -> table
    for (int c = 0; c < competitors.GetNbColumns(); ++c)
        columns.emplace_back(c, table.GetIndexColumn(competitors.GetColumnName(c)));
    const int raceColumn = competitors.GetIndexColumn("Code_epreuve");
    const int codeColumn = table.GetIndexColumn("Code_coureur");
    std::vector<bool> ofRace(static_cast<size_t>(table.GetNbRows()), false);
    int size = 0;
    for (int row = 0; row < competitors.GetNbRows(); ++row)
    {
        if (competitors.GetCellInt(raceColumn, row, -1) != race)
            continue;
        ++size;
        int target = table.GetIndexRow(codeColumn, competitors.GetCellByName("Code_coureur", row));
        if (target < 0)
        {
            table.GetRecord()->SetNull(-1, true);
            target = table.AddRow();
            ofRace.push_back(false);
        }
        ofRace[static_cast<size_t>(target)] = true;
        for (const auto& [from, to] : columns)
        {
            const sqlData* value = competitors.GetCellData(from, row);
            if (!value || value->IsNull())
                table.SetCellNull(to, target);
            else
            {
                table.GetCellData(to, target)->Load(value->UnLoad());
                table.SetCellNull(to, target, false);
            }
        }
    }
    for (int row = table.GetNbRows() - 1; row >= 0; --row)
        if (!ofRace[static_cast<size_t>(row)])
            table.RemoveRowAt(row, 1);
    AddColumnIdentite(&table);

    // 5-6. The progression that fits the race.
    sqlTable* duelRows = LoadTableEpreuve("Resultat_Duel", event, race);
    int lastRound = 0;
    const int tourColumn = duelRows->GetIndexColumn("Code_tour");
    for (int row = 0; row < duelRows->GetNbRows(); ++row)
        lastRound = std::max(lastRound, duelRows->GetCellInt(tourColumn, row, 0));
    const DuelProgression progression = ChooseDuelProgression(
        GetDataFolder() + "/res/progression.lua", size,
        {{"activite", activity}, {"entite", GetCodeEntite()}, {"niveau", GetCodeNiveau()}, {"discipline", discipline}},
        lastRound);
    const int rounds = progression.rounds;

    // 7. The furthest round of each competitor.
    const int tourMax = DuelColumn(table, "Tour_max", &sqlTable::AddColumnLong);
    const int duelMax = DuelColumn(table, "Duel_max", &sqlTable::AddColumnLong);
    const int niveauMax = DuelTextColumn(table, "Niveau_max");
    const int cltMax = DuelColumn(table, "Clt_max", &sqlTable::AddColumnRanking);
    const int tpsMax = DuelColumn(table, "Tps_max", &sqlTable::AddColumnChrono);
    const int stade = DuelTextColumn(table, "Stade");
    table.SetColumnFormat(tpsMax, kDuelFormatTime);
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        table.SetCellInt(tourMax, row, 0);
        table.SetCellInt(duelMax, row, 0);
        table.SetCellNull(niveauMax, row);
        table.SetCellNull(cltMax, row);
        table.SetCellNull(tpsMax, row);
    }

    // 8. The duel rows with a rank; the first row of a round counts.
    std::map<wxString, int> rowOf;
    for (int row = table.GetNbRows() - 1; row >= 0; --row)
        rowOf[table.GetCell(codeColumn, row)] = row;
    const int duelColumn = duelRows->GetIndexColumn("Code_duel");
    const int cltColumn = duelRows->GetIndexColumn("Clt");
    const int tpsColumn = duelRows->GetIndexColumn("Tps");
    for (int d = 0; d < duelRows->GetNbRows(); ++d)
    {
        if (duelRows->IsCellNull(cltColumn, d) || duelRows->GetCellInt(cltColumn, d, 0) <= 0)
            continue;
        const auto found = rowOf.find(duelRows->GetCellByName("Code_coureur", d));
        if (!advTools::Assert(found != rowOf.end()))
            continue;
        const int row = found->second;
        const int tour = duelRows->GetCellInt(tourColumn, d, 0);
        if (tour <= table.GetCellInt(tourMax, row, 0))
            continue;
        const int duel = duelRows->GetCellInt(duelColumn, d, 0);
        wxString label = progression.Label(tour);
        if (tour == rounds && rounds >= 1 && progression.duels[static_cast<size_t>(rounds - 1)] > 1)
            label += wxString::Format(" %d", duel);
        table.SetCellInt(tourMax, row, tour);
        table.SetCellInt(duelMax, row, duel);
        table.SetCell(niveauMax, row, label);
        table.SetCellInt(cltMax, row, duelRows->GetCellInt(cltColumn, d, 0));
        if (duelRows->IsCellNull(tpsColumn, d))
            table.SetCellNull(tpsMax, row);
        else
            table.SetCellInt(tpsMax, row, duelRows->GetCellInt(tpsColumn, d, -1));
    }

    // 9. The ranks: the furthest round first, then the duel, the rank in
    // it and the qualification.
    DuelColumn(table, "Clt", &sqlTable::AddColumnRanking);
    DuelColumn(table, "Cltc", &sqlTable::AddColumnRanking);
    wxString order = "Centre, Tour_max DESC, Duel_max, Clt_max Asc NULL_OK, Clt_qualif Asc NULL_OK";
    if (progression.name.Contains("Mont_Desc"))
        order += ", Dossard";
    else
    {
        const int sos = DuelColumn(table, "Clt_qualif_sos", &sqlTable::AddColumnRanking);
        for (int row = 0; row < table.GetNbRows(); ++row)
        {
            if (table.IsCellNull(cltQualif, row))
                table.SetCellNull(sos, row);
            else
                table.SetCellInt(sos, row, table.GetCellInt(cltQualif, row, 0));
            // Without rounds known every competitor keeps his qualification
            // rank: nobody reached "the last round".
            if (rounds >= 1 && table.GetCellInt(tourMax, row, 0) == rounds)
                table.SetCellInt(cltQualif, row, 0);
            else
                table.SetCellInt(duelMax, row, 0);
        }
    }
    table.SetRanking("Cltc", order, "Categ, Sexe, Distance");
    table.SetRanking("Clt", order);

    // 10. How far each one went.
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        const int tour = table.GetCellInt(tourMax, row, 0);
        table.SetCell(stade, row, tour < 1 ? wxString("Qualification") : progression.Label(tour));
    }
    return owned.release();
}

namespace
{
// The race in hand: the first row of Epreuve.
int DuelRaceInHand(const myBase& base)
{
    const sqlTable* races = base.GetTable("Epreuve");
    return races && races->GetNbRows() > 0 ? races->GetCellIntByName("Code_epreuve", 0, -1) : -1;
}

sqlTable* BuildDuel(myBase& base, int, const wxString&, const wxString&, bool)
{
    return base.CreateTableRankingDuel(DuelRaceInHand(base));
}

sqlTable* BuildNotation(myBase& base, int, const wxString&, const wxString&, bool)
{
    return base.CreateTableRankingSlopestyle(DuelRaceInHand(base));
}
} // namespace

void myBase::InstallRankingBuilders()
{
    SetRankingBuilder(RankingFormat::Duel, &BuildDuel);
    SetRankingBuilder(RankingFormat::Notation, &BuildNotation);
    InstallRankingSaut();
    InstallCombineStep();
}
