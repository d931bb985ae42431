// The race penalty: how strong a race's field was, rated from the entry
// points of its best competitors. Alpine: (A + B - C) / 10, A the five best
// entry points among the first ten finishers, B the five best among the
// starters of run 1, C the race points of the five counted in A, every value
// capped at the flat-rate note; the applied penalty adds the circuit adder,
// takes off the correction value and stays within the level's bounds.
// Nordic: the three best entry points of the first five finishers of the
// race's own federation, divided by 3.75, within the bounds.
//
// Both work on the ranking table "body" the caller filed in the base, leave
// the lists they counted ("best10", "best5") for the penalty report, and
// write the two penalties into the race's row of Epreuve.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "advMessage.h"
#include "advTools.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRankingStatus.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// A parameter of the computation: a number or a text that reads as one.
struct Parameter
{
    const char* key;
    const char* message;
    double* value;
};

bool ReadParameters(luaTable& params, std::initializer_list<Parameter> list, advMessage* sink)
{
    for (const Parameter& p : list)
    {
        if (!params.IsNumber(p.key))
        {
            advMessage::SafeAddLineError(sink, wxString::FromUTF8(p.message));
            return false;
        }
        *p.value = params.GetDouble(p.key);
    }
    return true;
}

// A double cell; `none` when null.
double CellOr(const sqlTable& table, int column, int row, double none)
{
    return table.IsCellNull(column, row) ? none : table.GetCellDouble(column, row);
}

// A finishing time: a real time, not none nor a status.
bool HasTime(const sqlTable& table, int column, int row)
{
    return !table.IsCellNull(column, row) && sqlChrono::IsTime(table.GetCellInt(column, row));
}

// A new column named `name` defined as `column` of the table (values null).
int AddColumnLike(sqlTable& table, const wxString& column, const wxString& name)
{
    const sqlField* model = table.GetColumnByName(column);
    auto* field = model ? new sqlField(*model) : new sqlField(nullptr, name);
    field->SetName(name);
    const int index = table.AddColumn(field);
    for (int row = 0; index >= 0 && row < table.GetNbRows(); ++row)
        table.SetCellNull(index, row);
    return index;
}

// The race's code in its record; `none` when null.
int RaceCode(const sqlRecord* race, const char* column, int none)
{
    return race && race->GetIndex(column) >= 0 ? race->GetIntByName(column, none) : none;
}

// Writes both penalties into the race's row of Epreuve. The codes are
// integers read from the record, never its texts spliced into the statement.
bool StorePenalties(myBase& base, double calculated, double applied)
{
    const sqlRecord* race = base.GetRecord("Epreuve");
    const wxString sql = "Update Epreuve Set Penalite_calculee = " + advTools::FormatDouble("%-.2lf", calculated) +
                         ", Penalite_appliquee = " + advTools::FormatDouble("%-.2lf", applied) +
                         " Where Code_evenement = " + wxString::Format("%d", RaceCode(race, "Code_evenement", -1)) +
                         " And Code_epreuve = " + wxString::Format("%d", RaceCode(race, "Code_epreuve", 1)) + " ";
    sqlEngine* engine = base.GetEngine();
    return advTools::Assert(engine != nullptr) && engine->Query(sql);
}

// A sum in whole hundredths, as the federation's sheet rounds it.
long Hundredths(double sum)
{
    char text[64];
    std::snprintf(text, sizeof text, "%-.0lf", sum * 100);
    return std::strtol(text, nullptr, 10);
}
} // namespace

bool myBase::CalculPenaliteAlpine(luaTable& params, advMessage* sink)
{
    sqlTable* body = GetTable("body");
    if (!body)
    {
        advMessage::SafeAddLineError(sink, "Table Classement vide ...");
        return false;
    }
    double fn = 0, vc = 0, ac = 0, pmin = 0, pmax = 0;
    if (!ReadParameters(params,
                        {{"note_forfaitaire", "Note_forfaitaire vide ...", &fn},
                         {"valeur_correction", "Valeur de Correction vide ...", &vc},
                         {"additif_circuit", "Additif de Circuit vide ...", &ac},
                         {"penalite_minimale", " Pénalité Minimale vide ...", &pmin},
                         {"penalite_maximale", " Pénalité Maximale vide ...", &pmax}},
                        sink))
        return false;
    const int clt = body->GetIndexColumn("Clt"), tps = body->GetIndexColumn("Tps"), tps1 = body->GetIndexColumn("Tps1"),
              point = body->GetIndexColumn("Point"), pts = body->GetIndexColumn("Pts");
    if (!advTools::Assert(clt >= 0 && tps >= 0 && tps1 >= 0 && point >= 0 && pts >= 0))
    {
        advMessage::SafeAddLineError(sink, "Table Classement vide ...");
        return false;
    }

    CalculPointsColonne(body, "Tps", "Pts");

    // The finishers ranked 1 to 10 (ties at the tenth place all taken).
    auto top = std::make_unique<sqlTable>(*body, false, true, false, true);
    body->OrderBy("Clt, Dossard Desc", true);
    for (int row = 0; row < body->GetNbRows(); ++row)
    {
        // A rank of 0 or below is no rank, as a null one.
        const int32_t rank = body->IsCellNull(clt, row) ? 0 : body->GetCellInt(clt, row);
        if (rank < 1 || rank > 10 || !HasTime(*body, tps, row))
            break;
        top->AddRowCopy(body->GetRow(row));
    }
    if (top->GetNbRows() < 5)
    {
        advMessage::SafeAddLineError(
            sink, wxString::FromUTF8("Calcul de la pénalité impossible : Il n'y a pas 5 coureurs à l'arrivée !"));
        return false;
    }
    const int best = AddColumnLike(*top, "Point", "5Best");
    int counted = 0;
    for (int row = 0; row < top->GetNbRows(); ++row)
    {
        if (!top->IsCellNull(point, row))
        {
            top->SetCellDouble(point, row, advTools::RoundHundredths(std::min(fn, top->GetCellDouble(point, row))));
            ++counted;
        }
        if (CellOr(*top, pts, row, 0) > fn)
            top->SetCellDouble(pts, row, fn);
    }
    if (counted < 3)
    {
        // The federation's sheet words it so.
        advMessage::SafeAddLineError(
            sink, wxString::FromUTF8("Calcul de la pénalité impossible : Il y a moints de 3 coureurs classés !"));
        return false;
    }

    // The five best entry points among them; on equal points the lower
    // ranked competitor counts.
    top->OrderBy("Point, Clt DESC", true);
    for (int row = 0; row < top->GetNbRows(); ++row)
    {
        if (row >= 5)
        {
            top->SetCellNull(best, row);
            top->SetCellNull(pts, row);
            continue;
        }
        top->SetCellDouble(best, row, std::min(fn, CellOr(*top, point, row, fn)));
        if (CellOr(*top, pts, row, 0) > fn)
            top->SetCellDouble(pts, row, fn);
    }
    top->OrderBy("Tps", true);
    sqlTable* top10 = top.release();
    top10->SetName("best10");
    AddTable(top10);

    // The five best entry points among those who started run 1.
    const int32_t stoppedFirst = sqlRankingStatus::GetChrono("ipd1");
    const int32_t absent = sqlRankingStatus::GetChrono("dns");
    auto starters = std::make_unique<sqlTable>(*body, false, true, false, true);
    body->OrderBy("Point", true);
    for (int row = 0; row < body->GetNbRows() && starters->GetNbRows() < 5; ++row)
    {
        if (body->IsCellNull(tps1, row))
            continue;
        const int32_t first = body->GetCellInt(tps1, row);
        if (stoppedFirst <= first && first <= absent)
            continue;
        if (CellOr(*body, point, row, fn) > fn)
            body->SetCellDouble(point, row, fn);
        starters->AddRowCopy(body->GetRow(row));
    }
    sqlTable* best5 = starters.release();
    best5->SetName("best5");
    AddTable(best5);

    double a = 0, b = 0, c = 0;
    for (int row = 0; row < best5->GetNbRows(); ++row)
        if (!best5->IsCellNull(point, row))
            b += advTools::RoundHundredths(std::min(fn, best5->GetCellDouble(point, row)));
    for (int row = 0; row < top10->GetNbRows(); ++row)
    {
        if (!top10->IsCellNull(best, row))
            a += advTools::RoundHundredths(top10->GetCellDouble(best, row));
        if (!top10->IsCellNull(pts, row))
            c += advTools::RoundHundredths(top10->GetCellDouble(pts, row));
    }
    params.SetDouble("A", a).SetDouble("B", b).SetDouble("C", c);

    const double calculated = advTools::RoundHundredths((Hundredths(a) + Hundredths(b) - Hundredths(c)) / 1000.0);
    const double applied = std::min(pmax, std::max(pmin, calculated + ac - vc));
    params.SetDouble("penalite_calculee", calculated).SetDouble("penalite_appliquee", applied);
    return StorePenalties(*this, calculated, applied);
}

bool myBase::CalculPenaliteNordique(luaTable& params, advMessage* sink)
{
    sqlTable* body = GetTable("body");
    if (!body)
    {
        advMessage::SafeAddLineError(sink, "Table Classement vide ...");
        return false;
    }
    sqlRecord* race = GetRecord("Epreuve");
    const wxString entity = race ? race->GetStringByName("Code_entite") : wxString();
    const wxString activity = race ? race->GetStringByName("Code_activite") : wxString();
    const bool women = race && race->GetStringByName("Sexe") == "F";
    double pmin = 0, pmax = 0, fn = 0;
    if (!ReadParameters(params,
                        {{"penalite_minimale", " Pénalité Minimale vide ...", &pmin},
                         {"penalite_maximale", " Pénalité Maximale vide ...", &pmax},
                         {"note_forfaitaire", "Note_forfaitaire vide ...", &fn}},
                        sink))
        return false;
    const int code = body->GetIndexColumn("Code_coureur"), point = body->GetIndexColumn("Point"),
              tps = body->GetIndexColumn("Tps"), order = body->GetIndexColumn("Pts_ordre");
    if (!advTools::Assert(code >= 0 && point >= 0 && tps >= 0))
    {
        advMessage::SafeAddLineError(sink, "Table Classement vide ...");
        return false;
    }

    // Impossible: both stored penalties emptied, in the record and the row.
    const auto impossible = [&](const char* message) {
        advMessage::SafeAddLineError(sink, wxString::FromUTF8(message));
        if (race)
        {
            race->SetNullByName("Penalite_calculee");
            race->SetNullByName("Penalite_appliquee");
            if (sqlTable* races = GetTable("Epreuve"); races && GetEngine())
                GetEngine()->TableUpdateColumns(races, -1, "Penalite_calculee, Penalite_appliquee");
        }
        return false;
    };

    body->OrderBy(body->GetIndexColumn("Clt_total") >= 0 ? "Clt_total Asc, Point" : "Clt Asc, Point", true);
    const bool jumps = activity == "SAUT" || activity == "CN";
    const int valid = sqlRankingStatus::Order(1);
    const int none = sqlRankingStatus::Order(-1);
    const wxString origin = entity == "KVB" ? "KVB" : "IFO";
    auto counted = std::make_unique<sqlTable>(*body, false, true, false, true);
    int found = 0;
    for (int row = 0; row < body->GetNbRows() && row < 10 && found < 5; ++row)
    {
        if (body->GetCell(code, row).Left(3) != origin)
            continue;
        ++found;
        if (CellOr(*body, point, row, fn + 1) > fn)
            body->SetCellDouble(point, row, fn);
        if (jumps ? (order < 0 || body->IsCellNull(order, row) ? none : body->GetCellInt(order, row)) != valid
                  : !HasTime(*body, tps, row))
            break;
        counted->AddRowCopy(body->GetRow(row));
    }
    if (counted->GetNbRows() < 5 && !women)
        return impossible("Calcul de la pénalité impossible : Il n'y a pas 5 coureurs classés !");
    if (counted->GetNbRows() < 3)
        return impossible("Calcul de la pénalité impossible : Il n'y a pas 3 coureurs classés !");

    const int best = AddColumnLike(*counted, "Point", "3Best");
    const int nc = counted->AddColumnChar("NC", 2);
    for (int row = 0; row < counted->GetNbRows(); ++row)
    {
        counted->SetCellDouble(best, row, std::min(fn, counted->GetCellDouble(point, row)));
        counted->SetCell(nc, row, "0");
    }
    counted->OrderBy("NC, 3Best", true);
    for (int row = 3; row < counted->GetNbRows(); ++row)
        counted->SetCellNull(best, row);
    sqlTable* best5 = counted.release();
    best5->SetName("best5");
    AddTable(best5);

    double total = 0;
    for (int row = 0; row < 3; ++row)
        total += CellOr(*best5, best, row, fn);
    const double calculated = total / 3.75;
    const double applied = std::min(pmax, std::max(pmin, calculated));
    params.SetDouble("total", total)
        .SetDouble("penalite_calculee", calculated)
        .SetDouble("penalite_appliquee", applied);
    return StorePenalties(*this, calculated, applied);
}
