// The columns of a ranking table that come from the loaded event's stored
// results: run, jump and intermediate rows, the real start and finish times
// of day and the lap times read from the timing records; and the write-back
// of edited timing records.
//
// Every copy matches the source's columns to the table's once (source
// column -> target column) and finds each competitor's source row through
// the row map the event loader built, so a table of thousands of rows costs
// one hash look-up per row and source, never a column look-up per cell. The
// lap passages are indexed once per call.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTransaction.h"
#include "sqlChrono.h"
#include "sqlEngine.h"
#include "sqlRow.h"
#include "sqlRowMap.h"
#include "sqlTable.h"

namespace
{
// The source's columns that the table has under the source's name followed
// by the suffix: (source column, target column).
using ColumnPairs = std::vector<std::pair<int, int>>;

ColumnPairs MatchColumns(const sqlTable& table, const sqlTable& source, const wxString& suffix)
{
    ColumnPairs pairs;
    for (int c = 0; c < source.GetNbColumns(); ++c)
    {
        const int target = table.GetIndexColumn(source.GetColumnName(c) + suffix);
        if (target >= 0)
            pairs.emplace_back(c, target);
    }
    return pairs;
}

// The canonical text of a cell (empty when null or missing).
wxString CellKey(const sqlRow* row, int column)
{
    const sqlData* data = row && column >= 0 ? row->GetData(column) : nullptr;
    return data && !data->IsNull() ? data->UnLoad() : wxString();
}

// One source read by competitor: its table and the row map of its key.
struct Source
{
    const sqlTable* table = nullptr;
    const sqlRowMap* map = nullptr;
};

// The loaded source table and its map; none (assertion for a missing map)
// when there is nothing to copy.
Source FindSource(const myBase& base, const wxString& name, const wxString& map)
{
    Source source;
    const sqlTable* table = base.GetTable(name);
    if (!table || table->GetNbRows() == 0)
        return source;
    const sqlRowMap* found = table->FindRowMap(map);
    if (!advTools::Assert(found != nullptr))
        return source;
    source.table = table;
    source.map = found;
    return source;
}

// The start of every row's key in the source maps, "<code>|", read once for
// all the runs and intermediates copied; none without the code column (the
// copy then stops with an assertion).
std::vector<wxString> CompetitorKeys(const sqlTable& table)
{
    std::vector<wxString> keys;
    const int code = table.GetIndexColumn("Code_coureur");
    if (code < 0)
        return keys;
    keys.reserve(static_cast<size_t>(table.GetNbRows()));
    for (const sqlRow* row : table.GetMatrix()->GetRows())
        keys.push_back(CellKey(row, code) + wxUniChar('|'));
    return keys;
}

// Copies, for every row of the table, the source row of key "<code>|<tail>"
// (the row's start of key from CompetitorKeys) into the matched columns.
// Answers the rows filled.
int CopyByCompetitor(sqlTable& table, const std::vector<wxString>& keys, const Source& source, const wxString& tail,
                     const wxString& suffix)
{
    const ColumnPairs pairs = MatchColumns(table, *source.table, suffix);
    if (pairs.empty() || !advTools::Assert(keys.size() == static_cast<size_t>(table.GetNbRows())))
        return 0;
    int filled = 0;
    wxString key;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        sqlRow* row = table.GetRow(r);
        key = keys[static_cast<size_t>(r)];
        key += tail;
        const sqlRow* from = source.map->Find(key);
        if (!from)
            continue;
        for (const auto& [s, t] : pairs)
            if (const sqlData* value = from->GetData(s))
                value->CopyTo(row->GetData(t));
        ++filled;
    }
    return filled;
}

int CopyRuns(const myBase& base, sqlTable* table, const wxString& name, int runs)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    const Source source = FindSource(base, name, "Code_coureur,Code_manche");
    if (!source.table || table->GetNbRows() == 0)
        return 0;
    const std::vector<wxString> keys = CompetitorKeys(*table);
    int filled = 0;
    for (int run = 1; run <= runs; ++run)
    {
        const wxString suffix = advString::FromInt(run);
        filled += CopyByCompetitor(*table, keys, source, suffix, suffix);
    }
    return filled;
}

// ---------------------------------------------------------------- lap passages

// A lap passage's bib: a number above 0 and the index of its upper-case
// letters (0 without letters). False for anything else ("0A", "-3", "X1",
// "7a", "7A1").
bool ParseLapBib(const wxString& text, int& number, int& lap)
{
    number = 0;
    lap = 0;
    size_t i = 0;
    int64_t value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        if ((value = value * 10 + (text[i].GetValue() - '0')) > INT32_MAX)
            return false;
    if (i == 0 || value <= 0)
        return false;
    int64_t index = 0;
    for (; i < text.length(); ++i)
    {
        const wxUint32 c = text[i].GetValue();
        if (c < 'A' || c > 'Z' || (index = index * 26 + (c - 'A' + 1)) > INT32_MAX)
            return false;
    }
    number = static_cast<int>(value);
    lap = static_cast<int>(index);
    return true;
}

// The loaded timing records by (bib number, lap, timing point): the time of
// day, -1 when null; the first record of a key counts.
class LapIndex
{
public:
    explicit LapIndex(const sqlTable* records)
    {
        if (!records)
            return;
        const int id = records->GetIndexColumn("Id");
        const int bib = records->GetIndexColumn("Dossard");
        const int heure = records->GetIndexColumn("Heure");
        if (!advTools::Assert(id >= 0 && bib >= 0 && heure >= 0))
            return;
        m_times.reserve(static_cast<size_t>(records->GetNbRows()));
        for (int r = 0; r < records->GetNbRows(); ++r)
        {
            int number = 0;
            int lap = 0;
            if (records->IsCellNull(id, r) || !ParseLapBib(records->GetCell(bib, r), number, lap))
                continue;
            const int32_t time = records->IsCellNull(heure, r) ? -1 : records->GetCellInt(heure, r, -1);
            m_times.emplace(Key(number, lap, records->GetCellInt(id, r, 0)), time);
        }
    }
    // The time of the key; absent is false.
    bool Find(int number, int lap, int point, int32_t& time) const
    {
        const auto found = m_times.find(Key(number, lap, point));
        if (found == m_times.end())
            return false;
        time = found->second;
        return true;
    }
    // -1 when absent.
    int32_t Time(int number, int lap, int point) const
    {
        int32_t time = -1;
        return Find(number, lap, point, time) ? time : -1;
    }

private:
    struct KeyHash
    {
        size_t operator()(const std::pair<uint64_t, int32_t>& key) const
        {
            return std::hash<uint64_t>()(key.first * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(key.second));
        }
    };
    static std::pair<uint64_t, int32_t> Key(int number, int lap, int point)
    {
        return {(static_cast<uint64_t>(static_cast<uint32_t>(number)) << 32) | static_cast<uint32_t>(lap), point};
    }
    std::unordered_map<std::pair<uint64_t, int32_t>, int32_t, KeyHash> m_times;
};

// The elapsed time from one time of day to a later one (across midnight
// when the end is earlier), cut to the precision; 0 when either is no time
// of day or they are equal.
int32_t LapTime(int32_t start, int32_t end, int precision)
{
    if (start < 0 || end < 0)
        return 0;
    return sqlChrono::Truncate(sqlChrono::ElapsedOfDay(start, end), precision);
}

wxString LapSuffix(int run, int point, int lap)
{
    return point > 0 ? wxString::Format("%d_inter%d_lap%d", run, point, lap) : wxString::Format("%d_lap%d", run, lap);
}

// A lap column, added (with its label and the format of its model column)
// when missing; its index.
int LapColumn(sqlTable& table, const wxString& name, bool rank, const wxString& label, const wxString& model)
{
    int column = table.GetIndexColumn(name);
    if (column >= 0)
        return column;
    column = rank ? table.AddColumnRanking(name) : table.AddColumnChrono(name);
    if (!label.empty())
        table.SetColumnLabel(column, label);
    if (!model.empty())
        table.SetColumnFormat(column, table.GetColumnFormatByName(model));
    return column;
}

// The columns of one lap time: time, rank and (when asked) difference.
struct LapColumns
{
    int time = -1;
    int rank = -1;
    int diff = -1;
};

LapColumns AddLapColumns(sqlTable& table, const wxString& base, const wxString& suffix, const wxString& tag, int lap,
                         bool withDiff)
{
    const auto label = [&tag, lap](const char* kind) { return wxString::Format("%s%s.Lap%d", kind, tag, lap); };
    LapColumns columns;
    columns.time = LapColumn(table, "Tps" + base + suffix, false, label("T"), "Tps1");
    columns.rank = LapColumn(table, "Clt" + base + suffix, true, label("C"), wxString());
    if (withDiff)
        columns.diff = LapColumn(table, "Diff" + base + suffix, false, label("D"), "Diff1");
    return columns;
}

// A lap's rank by the rank rule of the ranks (times of 2 ms and more, ties
// sharing a place, the others unranked) and its difference to the best.
void RankLap(sqlTable& table, const LapColumns& columns)
{
    table.RankRowsInGroups(columns.rank, {columns.time}, {1}, {0}, {}, false);
    if (columns.diff >= 0)
        table.ComputeDiffTimeAll(table.FindBestTimeRow(nullptr, columns.time), columns.time, columns.diff);
}

// Calls visit(row, bib) for each row whose "Dossard" is a plain number above
// 0; other rows are skipped.
template <typename Visit>
void ForEachBibRow(const sqlTable& table, Visit&& visit)
{
    const int bibColumn = table.GetIndexColumn("Dossard");
    if (bibColumn < 0)
        return;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        int bib = 0;
        int lap = 0;
        if (ParseLapBib(table.GetCell(bibColumn, r), bib, lap) && lap == 0)
            visit(r, bib);
    }
}
} // namespace

// ================================================================ stored results

int myBase::SetColumnsManche(sqlTable* table, int runs)
{
    return CopyRuns(*this, table, "Resultat_Manche", runs);
}

int myBase::SetColumnsSaut(sqlTable* table, int runs)
{
    return CopyRuns(*this, table, "Resultat_Saut", runs);
}

int myBase::SetColumnsInter(sqlTable* table, int runs)
{
    if (!advTools::Assert(table != nullptr) || table->GetNbRows() == 0)
        return 0;
    const Source source = FindSource(*this, "Resultat_Inter", "Code_coureur,Code_manche,Code_inter");
    if (!source.table)
        return 0;
    const int event = table->GetCellIntByName("Code_evenement", 0, -1);
    const std::vector<wxString> keys = CompetitorKeys(*table);
    int filled = 0;
    for (int run = 1; run <= runs; ++run)
    {
        const int inters = event < 0 ? 0 : GetNbTempsInter(event, run);
        for (int k = 1; k <= inters; ++k)
            filled += CopyByCompetitor(*table, keys, source, wxString::Format("%d|%d", run, k),
                                       wxString::Format("%d_inter%d", run, k));
    }
    return filled;
}

int myBase::SetHeuresReelles(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    const Source source = FindSource(*this, "Resultat_Chrono", "Id,Dossard");
    if (!source.table)
        return 0;
    const int heure = source.table->GetIndexColumn("Heure");
    const int bib = table->GetIndexColumn("Dossard");
    const int start = table->GetIndexColumn("Heure_depart_reelle");
    const int finish = table->GetIndexColumn("Heure_arrivee_reelle");
    if (!advTools::Assert(heure >= 0 && bib >= 0 && start >= 0 && finish >= 0))
        return 0;
    int filled = 0;
    for (int r = 0; r < table->GetNbRows(); ++r)
    {
        const wxString key = CellKey(table->GetRow(r), bib);
        if (key.empty())
            continue;
        bool any = false;
        for (const auto& [id, column] : {std::pair{"0|", start}, std::pair{"-1|", finish}})
            if (const sqlRow* record = source.map->Find(id + key))
            {
                const sqlData* value = record->GetData(heure);
                table->SetCellInt(column, r, value && !value->IsNull() ? value->GetLong(-1) : -1);
                any = true;
            }
        filled += any ? 1 : 0;
    }
    return filled;
}

// ================================================================ laps

void myBase::AddColumnsLapInter(sqlTable* table, int run, int point, int laps)
{
    if (!advTools::Assert(table != nullptr && (point > 0 || point == -1)))
        return;
    std::vector<LapColumns> lap;
    std::vector<LapColumns> cumul;
    for (int j = 1; j <= laps; ++j)
    {
        const wxString suffix = LapSuffix(run, point, j);
        lap.push_back(AddLapColumns(*table, wxString(), suffix, wxString(), j, true));
        cumul.push_back(AddLapColumns(*table, "_cumul", suffix, "c", j, true));
    }
    const LapIndex index(GetTable("Resultat_Chrono"));
    const int precision = sqlChrono::GetPrecision(GetFormatChrono());
    ForEachBibRow(*table, [&](int r, int bib) {
        const int32_t start = index.Time(bib, 0, 0);
        int32_t previous = -1;
        for (int j = 1; j <= laps; ++j)
        {
            int32_t t = -1;
            if (!index.Find(bib, j, point, t) || t < 0)
            {
                previous = -1;
                continue;
            }
            const LapColumns& columns = lap[static_cast<size_t>(j - 1)];
            if (const int32_t total = LapTime(start, t, precision); total > 0)
                table->SetCellInt(cumul[static_cast<size_t>(j - 1)].time, r, total);
            if (const int32_t time = LapTime(j == 1 ? start : previous, t, precision); time > 0)
                table->SetCellInt(columns.time, r, time);
            previous = t;
        }
    });
    for (size_t j = 0; j < lap.size(); ++j)
    {
        RankLap(*table, lap[j]);
        RankLap(*table, cumul[j]);
    }
}

void myBase::AddColumnsLap(sqlTable* table, int run, int laps)
{
    if (!advTools::Assert(table != nullptr))
        return;
    if (laps < 0)
        laps = GetMaxDossardChrono(-1);
    std::vector<LapColumns> lap;
    for (int j = 1; j <= laps; ++j)
        lap.push_back(AddLapColumns(*table, wxString(), LapSuffix(run, -1, j), wxString(), j, true));
    const LapIndex index(GetTable("Resultat_Chrono"));
    const int precision = sqlChrono::GetPrecision(GetFormatChrono());
    ForEachBibRow(*table, [&](int r, int bib) {
        for (int j = 1; j <= laps; ++j)
            if (const int32_t time = LapTime(index.Time(bib, j, 0), index.Time(bib, j, -1), precision); time > 0)
                table->SetCellInt(lap[static_cast<size_t>(j - 1)].time, r, time);
    });
    for (const LapColumns& columns : lap)
        RankLap(*table, columns);
}

void myBase::SetTpsLap(sqlTable* table, int run, int point, int lap, int row, int32_t time)
{
    if (!table || row < 0 || row >= table->GetNbRows())
        return;
    const wxString suffix = LapSuffix(run, point, lap);
    LapColumns columns;
    columns.time = LapColumn(*table, "Tps" + suffix, false, wxString(), "Tps1");
    columns.rank = LapColumn(*table, "Clt" + suffix, true, wxString(), wxString());
    table->SetCellInt(columns.time, row, sqlChrono::Truncate(time, sqlChrono::GetPrecision(GetFormatChrono())));
    RankLap(*table, columns);
}

// ================================================================ timing records

int myBase::UpdateResultatChrono(sqlTable* passages, int event, int run)
{
    if (!advTools::Assert(passages != nullptr))
        return 0;
    if (m_noWrite)
        return passages->GetNbRows();
    if (!m_engine)
        return 0;
    const int eventColumn = passages->GetIndexColumn(L"Code_evenement");
    const int runColumn = passages->GetIndexColumn(L"Code_manche");
    const int seq = passages->GetIndexColumn(L"Seq");
    if (!advTools::Assert(eventColumn >= 0 && runColumn >= 0 && seq >= 0))
        return 0;
    myBaseTransaction transaction(*m_engine);
    if (!transaction.IsOpen())
        return 0;
    int written = 0;
    bool ok = true;
    for (int r = 0; r < passages->GetNbRows(); ++r)
    {
        passages->SetCellInt(eventColumn, r, event);
        passages->SetCellInt(runColumn, r, run);
        if (!advTools::Assert(!passages->IsCellNull(seq, r)))
            continue;
        if (m_engine->TableUpdate(passages, r, 0))
            ++written;
        else
            ok = false;
    }
    return transaction.End(ok) || !transaction.CanUndo() ? written : 0;
}
