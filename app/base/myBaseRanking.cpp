// A ranking table narrowed before ranking (category, sex and distance; the
// competitors of one run; the rows of one race), and its computed values
// written back: ranks, points, times and differences into Resultat and
// Resultat_Manche, categories, distances and start ranks into Resultat.
//
// Each write-back runs its rows in one transaction (unless the caller holds
// one): every row is tried, the failures counted, and any failure rolls the
// whole write back and answers false. The values are bound to the
// statements (QueryBound), which stay prepared from one row to the next; the
// rows are matched by event and competitor code.
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "advTools.h"
#include "luaRowCondition.h"
#include "luaTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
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

// One row's update with its values bound: the statement's text, the same
// for every row of a table, and the values in the order of its marks (the
// Set list, then the keys). The rows are matched by event and competitor
// code (and run).
class BoundUpdate
{
public:
    explicit BoundUpdate(const char* table) { m_shape.table = table; }

    // Column = integer.
    BoundUpdate& Int(const char* column, int32_t value)
    {
        sqlLong& bound = m_longs[m_nbLongs++];
        bound.SetLong(value);
        return Add(column, &bound);
    }
    // Column = the points cell; null when empty (or the column is missing).
    BoundUpdate& Points(const char* column, const sqlTable& table, int cell, int row)
    {
        const sqlData* value = cell >= 0 ? table.GetCellData(cell, row) : nullptr;
        sqlDouble& bound = m_points[m_nbPoints++];
        if (value && !value->IsNull())
            bound.SetDouble(value->GetDouble(0.0));
        else
            bound.SetNull();
        return Add(column, &bound);
    }
    // Column = the text cell; null when empty (or the column is missing).
    BoundUpdate& Text(const char* column, const sqlTable& table, int cell, int row)
    {
        if (cell < 0 || table.IsCellNull(cell, row))
            m_text.SetNull();
        else
            m_text.SetString(table.GetCell(cell, row), wxString());
        return Add(column, &m_text);
    }
    // The keys of a ranking row: event and competitor code.
    BoundUpdate& Keys(const sqlTable& table, int event, int competitor, int row)
    {
        m_keys = true;
        m_code.SetString(table.GetCell(competitor, row), wxString());
        Int("Code_evenement", table.GetCellInt(event, row, -1));
        return Add("Code_coureur", &m_code);
    }
    BoundUpdate& Keys(const sqlTable& table, const myBase::RankingColumns& c, int row)
    {
        return Keys(table, c.event, c.competitor, row);
    }
    BoundUpdate& Run(int run) { return Int("Code_manche", run); }

    // "Update T Set a = ?, b = ? Where k = ? And l = ?". Every row of a
    // write has the same columns: the text is made once per thread for each
    // list of columns (the names are the literals of this unit) and kept.
    const wxString& Sql() const
    {
        static thread_local std::vector<std::pair<Shape, wxString>> texts;
        for (const auto& [shape, text] : texts)
            if (shape == m_shape)
                return text;
        wxString sql = wxString("Update ") + m_shape.table;
        for (size_t k = 0; k < m_count; ++k)
            sql += (k == m_shape.keys  ? " Where "
                    : k > m_shape.keys ? " And "
                    : k == 0           ? " Set "
                                       : ", ") +
                   wxString(m_shape.columns[k]) + " = ?";
        texts.emplace_back(m_shape, sql);
        return texts.back().second;
    }
    const sqlData* const* Values() const { return m_values; }
    size_t Count() const { return m_count; }

private:
    static constexpr size_t kMax = 12;
    struct Shape
    {
        const char* table = nullptr;
        std::array<const char*, kMax> columns = {};
        size_t keys = kMax; // the first key's position
        bool operator==(const Shape&) const = default;
    };

    BoundUpdate& Add(const char* column, const sqlData* value)
    {
        if (m_keys && m_shape.keys == kMax)
            m_shape.keys = m_count;
        m_shape.columns[m_count] = column;
        m_values[m_count++] = value;
        return *this;
    }

    Shape m_shape;
    bool m_keys = false;
    sqlLong m_longs[kMax];
    size_t m_nbLongs = 0;
    sqlDouble m_points[2];
    size_t m_nbPoints = 0;
    sqlChar m_text;
    sqlChar m_code;
    const sqlData* m_values[kMax] = {};
    size_t m_count = 0;
};

bool RunUpdate(sqlEngine& engine, const BoundUpdate& update)
{
    return engine.QueryBound(update.Sql(), update.Values(), update.Count());
}

BoundUpdate OverallUpdate(const sqlTable& t, const myBase::RankingColumns& c, int row)
{
    BoundUpdate update("Resultat");
    update.Int("Clt", t.GetCellInt(c.clt, row, 0)).Int("Cltc", t.GetCellInt(c.cltc, row, 0));
    // Points the table does not have are not written (and not expected).
    if (advTools::Assert(c.pts >= 0))
        update.Points("Pts", t, c.pts, row);
    if (advTools::Assert(c.ptsClt >= 0))
        update.Points("PtsClt", t, c.ptsClt, row);
    update.Int("Tps_chrono", t.GetCellInt(c.tpsChrono, row, -1)).Int("Tps", t.GetCellInt(c.tps, row, -1));
    if (c.diffChrono >= 0)
        update.Int("Diff_chrono", t.GetCellInt(c.diffChrono, row, -1));
    if (c.diff >= 0)
        update.Int("Diff", t.GetCellInt(c.diff, row, -1));
    update.Keys(t, c, row);
    return update;
}

BoundUpdate RunUpdateOf(const sqlTable& t, const myBase::RankingColumns& c, int row)
{
    BoundUpdate update("Resultat_Manche");
    update.Int("Clt", t.GetCellInt(c.clt, row, 0))
        .Int("Cltc", t.GetCellInt(c.cltc, row, 0))
        .Points("Pts", t, c.pts, row)
        .Points("PtsClt", t, c.ptsClt, row)
        .Int("Tps", t.GetCellInt(c.tps, row, -1))
        .Int("Diff_chrono", t.GetCellInt(c.diffChrono, row, -1))
        .Int("Diff", t.GetCellInt(c.diff, row, -1))
        .Keys(t, c, row)
        .Run(c.run);
    return update;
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
    return RunUpdate(*m_engine, OverallUpdate(*table, columns, row));
}

bool myBase::FixationRowRankingManche(sqlTable* table, int run, int row)
{
    return table && FixationRowRankingManche(table, row, RankingColumns::Run(*table, run));
}

bool myBase::FixationRowRankingManche(sqlTable* table, int row, const RankingColumns& columns)
{
    if (!advTools::Assert(table != nullptr && m_engine != nullptr && row >= 0 && row < table->GetNbRows()))
        return false;
    return RunUpdate(*m_engine, RunUpdateOf(*table, columns, row));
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
        return RunUpdate(
            *m_engine, BoundUpdate("Resultat").Text("Categ", *table, categ, row).Keys(*table, event, competitor, row));
    });
}

bool myBase::FixationDistanceRanking(sqlTable* table)
{
    const sqlTable* races = GetTable("Epreuve");
    if (!advTools::Assert(table != nullptr && m_engine != nullptr) || !races || races->GetNbRows() != 1)
        return false;
    const int distance = races->GetIndexColumn("Distance");
    const int event = table->GetIndexColumn("Code_evenement");
    const int competitor = table->GetIndexColumn("Code_coureur");
    return WriteEachRow(*m_engine, table->GetNbRows(), [&](int row) {
        return RunUpdate(
            *m_engine,
            BoundUpdate("Resultat").Text("Distance", *races, distance, 0).Keys(*table, event, competitor, row));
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
        return RunUpdate(*m_engine, BoundUpdate("Resultat").Int("Rang", row + 1).Keys(*table, event, competitor, row));
    });
}

int myBase::FixationRangManche(int event, int run, int limit)
{
    if (!advTools::Assert(run > 1 && m_engine != nullptr))
        return -1;
    LoadEvenementData(event, -1, 1);
    std::unique_ptr<sqlTable> table(CreateTableRanking(1, wxString(), wxString(), true));
    ClearTablesResultat();
    if (!table)
        return -1;
    SetRangDepartSaut(table.get(), run, 1, limit);
    const int rank = table->GetIndexColumn("Rang2");
    const int competitor = table->GetIndexColumn("Code_coureur");
    if (!advTools::Assert(rank >= 0 && competitor >= 0))
        return -1;
    const bool written = WriteEachRow(*m_engine, table->GetNbRows(), [&](int row) {
        return UpdateResultatMancheRang(event, run, table->GetCell(competitor, row),
                                        table->GetCellInt(rank, row, 0));
    });
    return written ? table->GetNbRows() : -1;
}
