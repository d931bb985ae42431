// A ranking table narrowed before ranking (category, sex and distance; the
// competitors of one run; the rows of one race), and its computed values
// written back: ranks, points, times and differences into Resultat and
// Resultat_Manche, categories, distances and start ranks into Resultat.
//
// Each write-back runs its rows in one transaction (unless the caller holds
// one): every row is tried, the failures counted, and any failure rolls the
// whole write back and answers false. Values go into the statements as
// integers in decimal, doubles through their SQL literal and texts through
// sqlChar::Quote; the rows are matched by event and competitor code.
#include <vector>

#include <lua.hpp>

#include "advTools.h"
#include "luaRowCondition.h"
#include "luaTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
wxString RankingRunColumn(const char* base, int run)
{
    return wxString::Format("%s%d", base, run);
}

// The column `preferred` when the table has it, else `plain` (-1 when
// neither).
int EitherColumn(const sqlTable& table, const wxString& preferred, const wxString& plain)
{
    const int column = table.GetIndexColumn(preferred);
    return column >= 0 ? column : table.GetIndexColumn(plain);
}

wxString RankingInt(long value)
{
    return wxString::Format("%ld", value);
}

// A points cell: null when empty (or the column is missing), else its
// number with a decimal point.
wxString PointsLiteral(const sqlTable& table, int column, int row)
{
    const sqlData* cell = column >= 0 ? table.GetCellData(column, row) : nullptr;
    return cell && !cell->IsNull() ? cell->GetSQL() : wxString("null");
}

// A text cell as a literal; null when empty.
wxString TextLiteral(const sqlTable& table, int column, int row)
{
    if (column < 0 || table.IsCellNull(column, row))
        return "null";
    return sqlChar::Quote(table.GetCell(column, row));
}

// The keys of a ranking row in Resultat.
myBaseWhere RowKeys(const sqlTable& table, int row, int event, int competitor)
{
    myBaseWhere keys;
    keys.Int("Code_evenement", table.GetCellInt(event, row, -1)).Text("Code_coureur", table.GetCell(competitor, row));
    return keys;
}

// " Set a = 1, b = 2" built column by column.
class SetList
{
public:
    SetList& Add(const char* column, const wxString& literal)
    {
        m_sql += (m_sql.empty() ? " Set " : ", ") + wxString(column) + " = " + literal;
        return *this;
    }
    const wxString& Str() const { return m_sql; }

private:
    wxString m_sql;
};

// Runs `write` for rows 0..rows-1 in one transaction: every row is tried;
// any failure rolls back (when the transaction is the operation's own) and
// answers false.
template <typename Write>
bool WriteEachRow(sqlEngine& engine, int rows, Write&& write)
{
    myBaseTransaction transaction(engine);
    if (!transaction.IsOpen())
        return false;
    int failed = 0;
    for (int row = 0; row < rows; ++row)
        if (!write(row))
            ++failed;
    return transaction.End(failed == 0);
}

wxString OverallStatement(const sqlTable& t, const myBase::RankingColumns& c, int row)
{
    SetList set;
    set.Add("Clt", RankingInt(t.GetCellInt(c.clt, row, 0))).Add("Cltc", RankingInt(t.GetCellInt(c.cltc, row, 0)));
    // Points the table does not have are not written (and not expected).
    if (advTools::Assert(c.pts >= 0))
        set.Add("Pts", PointsLiteral(t, c.pts, row));
    if (advTools::Assert(c.ptsClt >= 0))
        set.Add("PtsClt", PointsLiteral(t, c.ptsClt, row));
    set.Add("Tps_chrono", RankingInt(t.GetCellInt(c.tpsChrono, row, -1)))
        .Add("Tps", RankingInt(t.GetCellInt(c.tps, row, -1)));
    if (c.diffChrono >= 0)
        set.Add("Diff_chrono", RankingInt(t.GetCellInt(c.diffChrono, row, -1)));
    if (c.diff >= 0)
        set.Add("Diff", RankingInt(t.GetCellInt(c.diff, row, -1)));
    return "Update Resultat" + set.Str() + RowKeys(t, row, c.event, c.competitor).Str();
}

wxString RunStatement(const sqlTable& t, const myBase::RankingColumns& c, int row)
{
    SetList set;
    set.Add("Clt", RankingInt(t.GetCellInt(c.clt, row, 0)))
        .Add("Cltc", RankingInt(t.GetCellInt(c.cltc, row, 0)))
        .Add("Pts", PointsLiteral(t, c.pts, row))
        .Add("PtsClt", PointsLiteral(t, c.ptsClt, row))
        .Add("Tps", RankingInt(t.GetCellInt(c.tps, row, -1)))
        .Add("Diff_chrono", RankingInt(t.GetCellInt(c.diffChrono, row, -1)))
        .Add("Diff", RankingInt(t.GetCellInt(c.diff, row, -1)));
    myBaseWhere keys = RowKeys(t, row, c.event, c.competitor);
    keys.Int("Code_manche", c.run);
    return "Update Resultat_Manche" + set.Str() + keys.Str();
}
} // namespace

// ---------------------------------------------------------------- filters

void myBase::FilterTableRankingCategorieCode(sqlTable* table, const wxString& categorie, const wxString& sexe,
                                             const wxString& distance)
{
    if (!advTools::Assert(table != nullptr))
        return;
    // The values are bound into the condition's own restricted state and
    // compared there: none of them ever becomes Lua text.
    wxString condition;
    const auto add = [&condition](const wxString& part) { condition += (condition.empty() ? "" : " and ") + part; };
    lua_State* state = luaTools::NewRestrictedState();
    if (!state)
        return;
    const sqlTable* categories = GetTable("Categorie");
    const int found = categories ? categories->GetIndexRowByName("Code", categorie) : -1;
    if (found >= 0)
    {
        // A null bound leaves that side open; a competitor without birth
        // year falls in no year-bounded category.
        if (!categories->IsCellNullByName("An_min", found) || !categories->IsCellNullByName("An_max", found))
            add("not self:IsCellNull('An', row)");
        if (!categories->IsCellNullByName("An_min", found))
        {
            luaTools::SetGlobalInt(state, "an_min", categories->GetCellIntByName("An_min", found, 0));
            add("self:GetCellInt('An', row, -1) >= an_min");
        }
        if (!categories->IsCellNullByName("An_max", found))
        {
            luaTools::SetGlobalInt(state, "an_max", categories->GetCellIntByName("An_max", found, 0));
            add("self:GetCellInt('An', row, -1) <= an_max");
        }
    }
    if (sexe != "T")
    {
        luaTools::SetGlobalString(state, "sexe", sexe);
        add("self:GetCell('Sexe', row) == sexe");
    }
    if (!distance.empty())
    {
        luaTools::SetGlobalString(state, "distance", distance);
        add("self:GetCell('Distance', row) == distance");
    }
    if (!condition.empty())
    {
        luaRowCondition::AddTableAccessors(state);
        luaTools::SetGlobalSqlTable(state, "self", table);
        table->Filter(condition, true, state);
    }
    luaTools::CloseState(state);
    if (!condition.empty())
        CalculClassement(table, GetNombreDeManche());
}

bool myBase::IsRowEpreuve(void*, const sqlTable& table, int row, void* race)
{
    return advTools::Assert(race != nullptr) &&
           table.GetCellByName("Code_epreuve", row) == *static_cast<const wxString*>(race);
}

// ---------------------------------------------------------------- write-back

myBase::RankingColumns myBase::RankingColumns::Overall(const sqlTable& t)
{
    RankingColumns c;
    c.event = t.GetIndexColumn("Code_evenement");
    c.competitor = t.GetIndexColumn("Code_coureur");
    c.clt = EitherColumn(t, "Clt_total", "Clt");
    c.cltc = EitherColumn(t, "Cltc_total", "Cltc");
    c.pts = EitherColumn(t, "Pts_total", "Pts");
    c.ptsClt = EitherColumn(t, "PtsClt_total", "PtsClt");
    c.tpsChrono = EitherColumn(t, "Tps_chrono_total", "Tps_chrono");
    c.tps = EitherColumn(t, "Tps_total", "Tps");
    c.diffChrono = EitherColumn(t, "Ecart_chrono_total", "Diff_chrono");
    c.diff = EitherColumn(t, "Ecart_total", "Diff");
    return c;
}

myBase::RankingColumns myBase::RankingColumns::Run(const sqlTable& t, int run)
{
    RankingColumns c;
    c.run = run;
    c.event = t.GetIndexColumn("Code_evenement");
    c.competitor = t.GetIndexColumn("Code_coureur");
    c.clt = t.GetIndexColumn(RankingRunColumn("Clt", run));
    c.cltc = t.GetIndexColumn(RankingRunColumn("Cltc", run));
    c.pts = t.GetIndexColumn(RankingRunColumn("Pts", run));
    c.ptsClt = t.GetIndexColumn(RankingRunColumn("PtsClt", run));
    c.tps = t.GetIndexColumn(RankingRunColumn("Tps", run));
    c.diffChrono = t.GetIndexColumn(RankingRunColumn("Diff_chrono", run));
    c.diff = t.GetIndexColumn(RankingRunColumn("Diff", run));
    return c;
}

bool myBase::FixationRowRanking(sqlTable* table, int row)
{
    return table && FixationRowRanking(table, row, RankingColumns::Overall(*table));
}

bool myBase::FixationRowRanking(sqlTable* table, int row, const RankingColumns& columns)
{
    if (!advTools::Assert(table != nullptr && m_engine != nullptr && row >= 0 && row < table->GetNbRows()))
        return false;
    return m_engine->Query(OverallStatement(*table, columns, row));
}

bool myBase::FixationRowRankingManche(sqlTable* table, int run, int row)
{
    return table && FixationRowRankingManche(table, row, RankingColumns::Run(*table, run));
}

bool myBase::FixationRowRankingManche(sqlTable* table, int row, const RankingColumns& columns)
{
    if (!advTools::Assert(table != nullptr && m_engine != nullptr && row >= 0 && row < table->GetNbRows()))
        return false;
    return m_engine->Query(RunStatement(*table, columns, row));
}

int myBase::FixationTableRankingManches(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr && m_engine != nullptr))
        return -1;
    const int runs = GetNombreDeManche();
    bool ok = true;
    for (int run = 1; run <= runs; ++run)
    {
        const RankingColumns columns = RankingColumns::Run(*table, run);
        ok = WriteEachRow(*m_engine, table->GetNbRows(),
                          [&](int row) { return FixationRowRankingManche(table, row, columns); }) &&
             ok;
    }
    return ok ? runs : -1;
}

bool myBase::FixationCategRanking(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr && m_engine != nullptr))
        return false;
    const int event = table->GetIndexColumn("Code_evenement");
    const int competitor = table->GetIndexColumn("Code_coureur");
    const int categ = table->GetIndexColumn("Categ");
    if (!advTools::Assert(categ >= 0))
        return false;
    return WriteEachRow(*m_engine, table->GetNbRows(), [&](int row) {
        return m_engine->Query("Update Resultat" + SetList().Add("Categ", TextLiteral(*table, categ, row)).Str() +
                               RowKeys(*table, row, event, competitor).Str());
    });
}

bool myBase::FixationDistanceRanking(sqlTable* table)
{
    const sqlTable* races = GetTable("Epreuve");
    if (!advTools::Assert(table != nullptr && m_engine != nullptr) || !races || races->GetNbRows() != 1)
        return false;
    const wxString distance = TextLiteral(*races, races->GetIndexColumn("Distance"), 0);
    const int event = table->GetIndexColumn("Code_evenement");
    const int competitor = table->GetIndexColumn("Code_coureur");
    return WriteEachRow(*m_engine, table->GetNbRows(), [&](int row) {
        return m_engine->Query("Update Resultat" + SetList().Add("Distance", distance).Str() +
                               RowKeys(*table, row, event, competitor).Str());
    });
}

bool myBase::FixationRangDossard(sqlTable* table)
{
    if (!table || table->GetNbRows() == 0 || !advTools::Assert(m_engine != nullptr))
        return false;
    table->OrderBy("Dossard");
    // Start ranks already given are kept.
    if (!table->GetCellByName("Rang", 0).empty())
        return false;
    const int event = table->GetIndexColumn("Code_evenement");
    const int competitor = table->GetIndexColumn("Code_coureur");
    return WriteEachRow(*m_engine, table->GetNbRows(), [&](int row) {
        return m_engine->Query("Update Resultat" + SetList().Add("Rang", RankingInt(row + 1)).Str() +
                               RowKeys(*table, row, event, competitor).Str());
    });
}
