// The ranking table of a loaded event: the one table that live panes,
// websocket rankings, printed results, exports and points read. Built in a
// fixed order: the competitors, the run and intermediate columns, identity
// and race, stored results, penalties and run times, totals, ranks and
// differences, display definitions, then the ranking condition and the
// steps of nordic combined and ski-school tests.
//
// Conditions are row conditions over column names, evaluated in the
// restricted interpreter of the data layer (no os, io, load or require,
// under an instruction budget): they may come from templates, saved
// filters or notifications, never from this program alone.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <vector>

#include <wx/defs.h>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseRaceSettings.h"
#include "sqlChrono.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
std::atomic<myBase::RankingBuilder> g_builders[4] = {};
std::atomic<myBase::RankingStep> g_combineNordique{nullptr};

// Right-aligned and vertically centred.
constexpr int kRightAligned = wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL;

// A cell of the first row of a loaded table; empty without one.
wxString FirstRowText(const myBase& base, const char* table, const char* column)
{
    const sqlTable* t = base.GetTable(table);
    return t && t->GetNbRows() > 0 ? t->GetCellByName(column, 0) : wxString();
}

// Sets what is given of a column's format and label (an empty text keeps
// it); a column the table lacks is skipped with an assertion.
void Define(sqlTable& table, const wxString& name, const wxString& format, const wxString& label)
{
    const int column = table.GetIndexColumn(name);
    if (!advTools::Assert(column >= 0))
        return;
    if (!format.empty())
        table.SetColumnFormat(column, format);
    if (!label.empty())
        table.SetColumnLabel(column, label);
}

void AddCopyOf(sqlTable& table, const wxString& model, const wxString& name)
{
    myBase::AddColumnCopy(&table, model, name);
}

// A time-of-day column of the real start or finish.
void AddTimeOfDay(sqlTable& table, const wxString& name, const wxString& label)
{
    if (table.GetIndexColumn(name) >= 0)
        return;
    const int column = table.AddColumnChrono(name);
    table.SetColumnWidth(column, 12);
    table.SetColumnFormat(column, "[P10]%-1h%-1m%2s");
    table.SetColumnLabel(column, label);
}

void Hide(sqlTable& table, const wxString& name)
{
    const int column = table.GetIndexColumn(name);
    if (advTools::Assert(column >= 0))
        table.SetColumnStyle1(column, 0);
}

// The display definitions of the table: labels and formats of the totals,
// runs and intermediates, the points of ski-school races, and the key
// columns of the runs and intermediates withdrawn from display.
void SetDisplay(sqlTable& table, const wxString& timeFormat, const wxString& entity, const wxString& discipline,
                const std::vector<int>& inters)
{
    const wxString diff = sqlChrono::GetDiffFormat(timeFormat);
    Define(table, "Tps_chrono", timeFormat, "Chrono.Tot");
    Define(table, "Tps", timeFormat, "Tps.Tot");
    Define(table, "Clt", wxString(), "Clt.Tot");
    Define(table, "Cltc", wxString(), "CtCat.Tot");
    Define(table, "Diff", wxString(), "Dif.Tot");
    for (size_t i = 0; i < inters.size(); ++i)
    {
        const wxString r = advString::FromInt(static_cast<int>(i) + 1);
        Define(table, "Tps_chrono" + r, timeFormat, "Chrono." + r);
        Define(table, "Tps" + r, timeFormat, "Tps." + r);
        Define(table, "Tps_penalite" + r, timeFormat, "T.Pen" + r);
        Define(table, "Tps_bonus" + r, timeFormat, "T.Bonus" + r);
        Define(table, "Diff_chrono" + r, diff, "Dif Chrono." + r);
        Define(table, "Diff" + r, diff, "Dif." + r);
        Define(table, "Rang" + r, wxString(), "Rg." + r);
        Define(table, "Heure_depart" + r, wxString(), wxString::FromUTF8("H.Départ.") + r);
        Define(table, "Clt" + r, wxString(), "Clt." + r);
        Define(table, "Cltc" + r, wxString(), "CtCat." + r);
        Define(table, "Medaille" + r, wxString(), wxString::FromUTF8("Médaille.") + r);
        for (int k = 1; k <= inters[i]; ++k)
        {
            const wxString s = r + "_inter" + advString::FromInt(k);
            Define(table, "Tps" + s, timeFormat, "Inter." + advString::FromInt(k));
            Define(table, "Tps_cumul" + s, timeFormat, "Cumul." + advString::FromInt(k));
            Define(table, "Diff" + s, "[DIFF]" + timeFormat, wxString());
            Define(table, "Diff_cumul" + s, "[DIFF]" + timeFormat, wxString());
            Define(table, "Clt" + s, wxString(), " ");
            Define(table, "Cltc" + s, wxString(), " ");
        }
        if (entity == "QRX")
        {
            const bool trace = discipline == "TRACE";
            Define(table, "Pts" + r, trace ? "%-.0f" : "%-.2f", trace ? "Deniv." + r : wxString("Pourcentage"));
            Define(table, "PtsClt" + r, trace ? "%-.0f" : "%-.2f", trace ? "Perf" + r : wxString("P.Open"));
        }
        for (const char* key : {"Code_evenement", "Code_coureur", "Code_manche"})
        {
            Hide(table, key + r);
            for (int k = 1; k <= inters[i]; ++k)
                Hide(table, key + r + "_inter" + advString::FromInt(k));
        }
        for (int k = 1; k <= inters[i]; ++k)
            Hide(table, "Code_inter" + r + "_inter" + advString::FromInt(k));
    }
}

struct RunFilter
{
    int rang;
    int chrono;
};

bool EveryRow(const sqlTable& /*table*/, int /*row*/, void* /*data*/)
{
    return true;
}

bool TookPartInRun(const sqlTable& table, int row, void* data)
{
    const auto* columns = static_cast<const RunFilter*>(data);
    const int32_t rang = table.IsCellNull(columns->rang, row) ? 0 : table.GetCellInt(columns->rang, row, 0);
    const int32_t chrono = table.GetCellInt(columns->chrono, row, -1);
    return rang > 0 || !(chrono == 0 || chrono == -1);
}
} // namespace

int myBase::AddColumnCopy(sqlTable* table, const wxString& model, const wxString& name, bool keepLabel)
{
    if (!advTools::Assert(table != nullptr))
        return -1;
    const int existing = table->GetIndexColumn(name);
    if (existing >= 0)
        return existing;
    const sqlField* source = table->GetColumnByName(model);
    if (!advTools::Assert(source != nullptr))
        return -1;
    auto* field = new sqlField(*source);
    field->SetName(name);
    field->SetNull(true);
    if (!keepLabel)
        field->SetLabel(wxString());
    return table->AddColumn(field);
}

myBase::RankingFormat myBase::GetRankingFormat(const wxString& activity, const wxString& discipline)
{
    if (activity == "SAUT" || (activity == "CN" && discipline == "S"))
        return RankingFormat::Saut;
    if (IsDisciplineDuel(activity, discipline, false))
        return RankingFormat::Duel;
    if (IsDisciplineNotation(activity, discipline))
        return RankingFormat::Notation;
    return RankingFormat::General;
}

myBase::RankingBuilder myBase::SetRankingBuilder(RankingFormat format, RankingBuilder builder)
{
    const auto index = static_cast<size_t>(format);
    if (!advTools::Assert(format != RankingFormat::General && index < std::size(g_builders)))
        return nullptr;
    return g_builders[index].exchange(builder);
}

myBase::RankingStep myBase::SetCombineNordiqueStep(RankingStep step)
{
    return g_combineNordique.exchange(step);
}

int myBase::RemoveRowsWithoutRun(sqlTable* table, int run)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    RunFilter columns{table->GetIndexColumn("Rang" + advString::FromInt(run)),
                      table->GetIndexColumn("Tps_chrono" + advString::FromInt(run))};
    if (!advTools::Assert(columns.rang >= 0 && columns.chrono >= 0))
        return 0;
    const int before = table->GetNbRows();
    table->CopyWhereFunction(&TookPartInRun, &columns, table);
    return before - table->GetNbRows();
}

bool myBase::CopyRowsResultat(sqlTable* table, const wxString& resultCondition)
{
    sqlTable* resultat = GetTable("Resultat");
    if (!advTools::Assert(table != nullptr && resultat != nullptr))
        return false;
    if (!resultCondition.empty())
        return resultat->CopyWhere(resultCondition, table) != nullptr;
    resultat->CopyWhereFunction(&EveryRow, nullptr, table);
    table->SetRowCounter(std::max(table->GetRowCounter(), resultat->GetRowCounter()));
    return true;
}

void myBase::AddColumnsSaut(sqlTable* table, int runs)
{
    sqlTable* saut = GetTable("Resultat_Saut");
    if (!advTools::Assert(table != nullptr) || !saut)
        return;
    saut->GetRecord()->SetNull(-1, true);
    for (int r = 1; r <= runs; ++r)
        table->AddColumns(*saut, wxString(), advString::FromInt(r));
}

void myBase::AddColumnPtsOrdre(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr) || table->GetIndexColumn("Pts_ordre") >= 0)
        return;
    const int ordre = table->AddColumnLong("Pts_ordre");
    table->SetColumnWidth(ordre, 10);
    table->SetColumnLabel(ordre, "Pts_ordre");
}

int myBase::SplitPenalitesTir(sqlTable* table, const wxString& activity, int run, int stages)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    for (int row = 0; row < table->GetNbRows(); ++row)
        SplitPenalite(table, row, activity, run, stages);
    return table->GetNbRows();
}

sqlTable* myBase::CreateTableRanking(int run, const wxString& resultCondition, const wxString& rankingCondition,
                                     bool computeRanks)
{
    const wxString activity = FirstRowText(*this, "Evenement", "Code_activite");
    const wxString discipline = GetCodeDiscipline();
    const RankingFormat format = GetRankingFormat(activity, discipline);
    if (format != RankingFormat::General)
    {
        const RankingBuilder builder = g_builders[static_cast<size_t>(format)].load();
        if (!advTools::Assert(builder != nullptr))
            return nullptr;
        return builder(*this, run, resultCondition, rankingCondition, computeRanks);
    }

    // 1. The competitors' columns; their rows (all, or those of the result
    // condition) are copied in once the empty run and intermediate columns
    // are there, so that each row is made whole in one piece.
    sqlTable* resultat = GetTable("Resultat");
    if (!advTools::Assert(resultat != nullptr))
        return nullptr;
    std::unique_ptr<sqlTable> owned(new sqlTable(*resultat, false, true, true, true));
    sqlTable* table = owned.get();
    table->SetName("ranking");
    const wxString events = FirstRowText(*this, "Evenement", "Code");
    const int event = events.empty() ? -1 : GetTable("Evenement")->GetCellIntByName("Code", 0, -1);
    const int runs = GetNombreDeManche();
    const int stages = event < 0 ? 0 : GetNbTir(activity, event, 1);
    std::vector<int> inters;
    for (int r = 1; r <= runs; ++r)
        inters.push_back(event < 0 ? 0 : GetNbTempsInter(event, r));

    // 2-3. The run and intermediate columns, empty.
    if (sqlTable* manche = GetTable("Resultat_Manche"))
    {
        manche->GetRecord()->SetNull(-1, true);
        for (int r = 1; r <= runs; ++r)
        {
            table->AddColumns(*manche, wxString(), advString::FromInt(r));
            table->SetColumnLabel(table->AddColumnLong("Pena_total_" + advString::FromInt(r)), "P.Tot");
            for (int k = 1; k <= stages; ++k)
                table->SetColumnLabel(table->AddColumnLong(wxString::Format("Pena%d_%d", k, r)),
                                      "P." + advString::FromInt(k));
        }
    }
    if (sqlTable* inter = GetTable("Resultat_Inter"))
    {
        inter->GetRecord()->SetNull(-1, true);
        for (int r = 1; r <= runs; ++r)
            for (int k = 1; k <= inters[static_cast<size_t>(r - 1)]; ++k)
                table->AddColumns(*inter, wxString(), advString::FromInt(r) + "_inter" + advString::FromInt(k));
    }

    if (!CopyRowsResultat(table, resultCondition))
        return nullptr;

    // 4-6. Identity, race, bib.
    AddColumnIdentite(table);
    if (sqlTable* races = GetTable("Epreuve"))
        if (sqlTable* categories = GetTable("Categorie"))
            AddColumnCodeEpreuve(table, races, categories);
    if (table->ChangeColumnByName("Dossard", new sqlCharNumber()))
    {
        table->SetColumnWidthByName("Dossard", 5);
        table->SetColumnAlignmentByName("Dossard", kRightAligned);
        table->SetColumnLabelByName("Dossard", "Dos.");
    }

    // 7-9. Stored runs, the competitors of the run, stored intermediates.
    SetColumnsManche(table, runs);
    if (run > 1 && !IsNiveauTestQRX(activity, discipline, 0))
        RemoveRowsWithoutRun(table, run);
    SetColumnsInter(table, runs);

    // 10-11. Real times of day, the empty intermediate ranking columns.
    AddTimeOfDay(*table, "Heure_depart_reelle", wxString::FromUTF8("H.Départ"));
    AddTimeOfDay(*table, "Heure_arrivee_reelle", wxString::FromUTF8("H.Arrivée"));
    // The start time of each run, read by the timing panes' filters, even
    // where the run rows of the database hold none.
    for (int r = 1; r <= runs; ++r)
        if (table->GetIndexColumn("Heure_depart" + advString::FromInt(r)) < 0)
            table->AddColumnChrono("Heure_depart" + advString::FromInt(r));
    const wxString timeFormat = GetFormatChrono();
    Define(*table, "Diff", sqlChrono::GetDiffFormat(timeFormat), wxString());
    AddCopyOf(*table, "Tps", "Tps_inter");
    AddCopyOf(*table, "Clt", "Clt_inter");
    AddCopyOf(*table, "Diff", "Diff_inter");
    SetHeuresReelles(table);

    // 12. Penalties, run times, intermediate and cumulated times.
    myBaseRaceSettings settings(m_engine);
    for (int r = 1; r <= runs; ++r)
    {
        SplitPenalitesTir(table, activity, r, stages);
        CalculTpsPenaliteTir(table, r, &settings);
        for (int k = 1; k <= inters[static_cast<size_t>(r - 1)]; ++k)
        {
            CopyTpsInter(table, r, k);
            CalculTpsCumulInter(table, r, k);
        }
    }

    // 13-14. Inverse times, totals, best run.
    if (timeFormat.Contains("%inv"))
        SetColumnsChronoInv(table);
    CalculTpsChronoTotal(table, runs);
    CalculTpsTotal(table, runs);
    CalculTpsBest(table, runs);

    // 15. The race ranks, and the ranks of raw times and of the best run
    // that the rank engine fills and the stored tables do not hold.
    AddCopyOf(*table, "Clt", "Clte");
    for (int r = 1; r <= runs; ++r)
        AddCopyOf(*table, "Clt", "Clte" + advString::FromInt(r));
    for (int r = 1; r <= runs; ++r)
    {
        AddCopyOf(*table, "Clt", "Clt_chrono" + advString::FromInt(r));
        AddCopyOf(*table, "Cltc", "Cltc_chrono" + advString::FromInt(r));
    }
    for (const char* name : {"Clt_chrono", "Clt_best"})
        AddCopyOf(*table, "Clt", name);
    for (const char* name : {"Cltc_chrono", "Cltc_best"})
        AddCopyOf(*table, "Cltc", name);

    // 16-18. Ranks, display, the ranking condition.
    if (computeRanks)
        CalculClassement(table, runs);
    SetDisplay(*table, timeFormat, GetCodeEntite(), discipline, inters);
    if (!rankingCondition.empty())
        table->CopyWhere(rankingCondition, table);

    // 19. Nordic combined: the jump columns and ranks, then the
    // cross-country part.
    if (activity == "CN")
    {
        AddColumnsSaut(table, runs);
        AddColumnPtsOrdre(table);
        SetColumnsSaut(table, runs);
        table->ComputeMarkTotalsAll(runs);
        table->SetRanking("Clt1", "Tps1");
        table->SetRanking("Cltc1", "Tps1", "Categ, Sexe, Distance");
        const RankingStep step = g_combineNordique.load();
        if (advTools::Assert(step != nullptr))
            step(*this, table, runs);
    }

    // 20. Ski-school test levels: criteria and award.
    if (IsNiveauTestQRX(activity, discipline, 0))
        CalculObtentionVarka(table);
    return owned.release();
}
