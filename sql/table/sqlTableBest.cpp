// Best times and time differences: result columns derived from time columns
// (best of several runs, best n, totals, differences), the best-time row and
// the gaps to it, and simple column statistics.
//
// Times are integers in milliseconds; a value below sqlChrono::kFirstTime is
// a status or no time (-1) and is carried into the results as each rule says.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "advTools.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
// The rows a body-form expression selects: every row when the expression is
// empty or does not compile; none when no interpreter is installed.
class BodySelection
{
public:
    // The expression is compiled once here and then matched row by row. An empty one returns
    // before compiling, so it selects every row even when no interpreter is installed.
    BodySelection(sqlTable& table, const wxString& expression)
    {
        if (expression.empty())
            return;
        m_condition = sqlRowCondition::Compile(&table, expression, sqlRowCondition::Binding::Body);
        // Compile gives null in two cases that must be told apart. With a factory installed the
        // expression itself was refused and m_all stays true; without one nothing could be
        // evaluated, so no row is selected.
        if (!m_condition && !sqlRowCondition::GetFactory())
            m_all = false;
    }
    bool Selects(int row) { return m_condition ? m_condition->Matches(row) : m_all; }

private:
    std::unique_ptr<sqlRowCondition> m_condition;
    // Answers for every row, but only while m_condition is null; a compiled condition takes
    // precedence.
    bool m_all = true;
};
} // namespace

// ================================================================ per-row results

bool sqlTable::ComputeBestTime(int target, const sqlIndexArray& sources)
{
    if (!advTools::Assert(target >= 0 && target < GetNbColumns() && !sources.empty()))
        return false;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        // The first source's value is the starting point even when it is a status, so a row
        // without any time keeps that status. Sources -3, 0, 61200, 60950 go from -3 to 61200 to
        // 60950; sources -3, -2 give -3.
        int32_t best = GetCellInt(sources[0], r, -1);
        for (size_t k = 1; k < sources.size(); ++k)
        {
            // A time beats zero and every status; of two times the smaller.
            const int32_t v = GetCellInt(sources[k], r, -1);
            if (!sqlChrono::IsTime(v))
                continue;
            // The first test is needed because statuses are numerically smaller than times:
            // without it 61200 could never replace -3.
            if (!sqlChrono::IsTime(best) || v < best)
                best = v;
        }
        SetCellInt(target, r, best);
    }
    return true;
}

// Writes the sum of the `count` smallest times of each row. A row with fewer times gets its first
// status below -1, or -1 when it has none. With a count of zero or less no time is added and the
// row gets 0.
bool sqlTable::ComputeBestTimeX(int target, const sqlIndexArray& sources, int count)
{
    if (!advTools::Assert(target >= 0 && target < GetNbColumns() && !sources.empty()))
        return false;
    std::vector<int32_t> times;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        times.clear();
        for (int source : sources)
        {
            const int32_t v = GetCellInt(source, r, -1);
            if (sqlChrono::IsTime(v))
                times.push_back(v);
        }
        int32_t result = -1;
        // The size is cast to int so that a negative count compares as a signed number instead of
        // turning into a huge unsigned one.
        if (static_cast<int>(times.size()) < count)
        {
            for (int source : sources)
            {
                const int32_t v = GetCellInt(source, r, -1);
                // Plain -1 and zero are passed over, so a real status further on is still found:
                // with count 2, sources -1, -3, 60000 give -3.
                if (v < -1)
                {
                    result = v;
                    break;
                }
            }
        }
        else
        {
            std::sort(times.begin(), times.end());
            // Summed in 64 bits so that adding several large times cannot overflow before Saturate
            // brings the result back to the 32-bit cell.
            int64_t sum = 0;
            for (int k = 0; k < count; ++k)
                sum += times[static_cast<size_t>(k)];
            result = sqlLong::Saturate(sum);
        }
        SetCellInt(target, r, result);
    }
    return true;
}

// The row function repeats these checks, but testing them here reports a bad call once, and also
// for a table without rows.
bool sqlTable::ComputeTotalTime(int target, const sqlIndexArray& sources)
{
    if (!advTools::Assert(target >= 0 && target < GetNbColumns() && !sources.empty()))
        return false;
    for (int r = 0; r < GetNbRows(); ++r)
        ComputeTotalTimeRow(r, target, sources);
    return true;
}

// Adds up all sources of one row, but the first one that is no time ends the loop and replaces the
// sum. 60000 and 61000 give 121000; 60000, -2, 61000 give -2, and a zero in the middle gives 0.
bool sqlTable::ComputeTotalTimeRow(int row, int target, const sqlIndexArray& sources)
{
    if (!advTools::Assert(target >= 0 && target < GetNbColumns() && !sources.empty() && row >= 0 && row < GetNbRows()))
        return false;
    int64_t total = 0;
    for (int source : sources)
    {
        const int32_t v = GetCellInt(source, row, -1);
        if (!sqlChrono::IsTime(v))
        {
            total = v;
            break;
        }
        total += v;
    }
    SetCellInt(target, row, sqlLong::Saturate(total));
    return true;
}

// Writes minuend less subtrahend where the result is positive, otherwise a status, the minuend's
// before the subtrahend's. 62000 and 60000 give 2000; -2 and -3 give -2; 62000 and -3 give -3;
// equal times or a smaller minuend give -1.
bool sqlTable::ComputeSubtractTime(int target, int minuend, int subtrahend)
{
    if (!advTools::Assert(target >= 0 && minuend >= 0 && subtrahend >= 0 && target < GetNbColumns()))
        return false;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const int32_t m = GetCellInt(minuend, r, -1);
        const int32_t s = GetCellInt(subtrahend, r, -1);
        int32_t result = -1;
        // Only the subtrahend needs the time test: a minuend greater than a time is a time as
        // well.
        if (sqlChrono::IsTime(s) && m > s)
            result = m - s;
        else if (m <= -1)
            result = m;
        else if (s <= -1)
            result = s;
        SetCellInt(target, r, result);
    }
    return true;
}

// Sums the `count` best point values of a row, the smallest when ascending, the largest otherwise.
// From 10, 7, null, 9 with count 2 that is 16 ascending and 19 descending.
bool sqlTable::ComputeBestPointX(int target, const sqlIndexArray& sources, int count, bool ascending)
{
    if (!advTools::Assert(target >= 0 && target < GetNbColumns() && !sources.empty()))
        return false;
    std::vector<double> points;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        // Handled before the cells are read: a sum of no values is 0, not the null that stands for
        // too few values.
        if (count < 1)
        {
            SetCellDouble(target, r, 0.0);
            continue;
        }
        points.clear();
        // Nulls are left out rather than read as 0, which would win every ascending choice among
        // positive points. A stored 0 does count.
        for (int source : sources)
            if (!IsCellNull(source, r))
                points.push_back(GetCellDouble(source, r, 0.0));
        if (static_cast<int>(points.size()) < count)
        {
            SetCellNull(target, r);
            continue;
        }
        if (ascending)
            std::sort(points.begin(), points.end());
        else
            std::sort(points.begin(), points.end(), [](double a, double b) { return a > b; });
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
            sum += points[static_cast<size_t>(k)];
        SetCellDouble(target, r, sum);
    }
    return true;
}

// ---------------------------------------------------------------- by name

namespace
{
// The target column by name, created (by `add`) when missing.
template <typename Add>
int TargetColumn(sqlTable& table, const wxString& name, Add&& add)
{
    // `add` runs only when the name is unknown, so an existing column is used as it is, whatever
    // its type.
    const int i = table.GetIndexColumn(name);
    return i >= 0 ? i : add(table, name);
}

int TimeTarget(sqlTable& table, const wxString& name)
{
    return TargetColumn(table, name, [](sqlTable& t, const wxString& n) { return t.AddColumnChrono(n); });
}

int PointTarget(sqlTable& table, const wxString& name)
{
    return TargetColumn(table, name, [](sqlTable& t, const wxString& n) { return t.AddColumnDouble(n); });
}

// The source columns of a list; false (assertion) when none is known, before
// any target is created.
bool Sources(const sqlTable& table, const wxString& list, sqlIndexArray& sources)
{
    // Cleared first so that the check below judges only what this list yields.
    sources.clear();
    table.GetColumnsIndex(list, sources);
    return advTools::Assert(!sources.empty());
}
} // namespace

bool sqlTable::ComputeBestTimeByName(const wxString& target, const wxString& sources)
{
    sqlIndexArray columns;
    // The order of the && matters: sources are resolved first, so a list without a known column
    // leaves the table without a new target. The indexes are taken before the target may be added,
    // so they rely on a new column leaving existing ones in place.
    return Sources(*this, sources, columns) && ComputeBestTime(TimeTarget(*this, target), columns);
}

bool sqlTable::ComputeBestTimeXByName(const wxString& target, const wxString& sources, int count)
{
    sqlIndexArray columns;
    return Sources(*this, sources, columns) && ComputeBestTimeX(TimeTarget(*this, target), columns, count);
}

bool sqlTable::ComputeTotalTimeByName(const wxString& target, const wxString& sources)
{
    sqlIndexArray columns;
    return Sources(*this, sources, columns) && ComputeTotalTime(TimeTarget(*this, target), columns);
}

bool sqlTable::ComputeSubtractTimeByName(const wxString& target, const wxString& minuend, const wxString& subtrahend)
{
    // Both operands must exist, whereas the list forms are content with one known source. The
    // check comes before TimeTarget so that a failed call adds no column.
    const int m = GetIndexColumn(minuend);
    const int s = GetIndexColumn(subtrahend);
    if (!advTools::Assert(m >= 0 && s >= 0))
        return false;
    return ComputeSubtractTime(TimeTarget(*this, target), m, s);
}

bool sqlTable::ComputeBestPointXByName(const wxString& target, const wxString& sources, int count, bool ascending)
{
    sqlIndexArray columns;
    // Points go to a double column, not a chrono one, when the target has to be created.
    return Sources(*this, sources, columns) &&
           ComputeBestPointX(PointTarget(*this, target), columns, count, ascending);
}

// ================================================================ best row and differences

namespace
{
// The row (not `skip`) with the smallest value above 1 in the column among
// the rows `selects` keeps (null read as 0); the first one on ties.
template <typename Selects>
sqlRow* BestTimeRow(const sqlTable& table, const sqlRow* skip, int column, Selects&& selects)
{
    if (!advTools::Assert(column >= 0 && column < table.GetNbColumns()))
        return nullptr;
    sqlRow* best = nullptr;
    int32_t bestValue = 0;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        sqlRow* row = table.GetMatrix()->Item(r);
        // `skip` is compared by address, so it must be a row object of this table's matrix; a null
        // skips nothing. The condition is not evaluated for the skipped row.
        if (row == skip || !selects(r))
            continue;
        const int32_t v = table.GetRowCellInt(row, column, 0);
        // While `best` is null the initial 0 in bestValue is not compared. The strict comparison
        // keeps the earlier row on equal times.
        if (sqlChrono::IsTime(v) && (!best || v < bestValue))
        {
            best = row;
            bestValue = v;
        }
    }
    return best;
}
} // namespace

sqlRow* sqlTable::FindBestTimeRow(const sqlRow* skip, int column) const
{
    return BestTimeRow(*this, skip, column, [](int) { return true; });
}

sqlRow* sqlTable::FindBestTimeRowWhere(const sqlRow* skip, int column, const wxString& expression)
{
    // Checked here as well, so that an unusable column is reported before an expression is
    // compiled for it.
    if (!advTools::Assert(column >= 0 && column < GetNbColumns()))
        return nullptr;
    BodySelection selection(*this, expression);
    return BestTimeRow(*this, skip, column, [&](int r) { return selection.Selects(r); });
}

sqlRow* sqlTable::GetBestTimeRow(const sqlRow* skip, const wxString& column, const wxString& expression)
{
    // An unknown name gives a negative index, which the functions called next report and answer
    // with null.
    const int i = GetIndexColumn(column);
    return expression.empty() ? FindBestTimeRow(skip, i) : FindBestTimeRowWhere(skip, i, expression);
}

// Writes the row's time less the reference's: 61200 against 60950 gives 250, the reference row
// itself gets 0 and a faster row a negative gap. Returns true only when a gap was written; without
// two times the target is set to null.
bool sqlTable::ComputeDiffRow(sqlRow* row, const sqlRow* best, int column, int target)
{
    if (!advTools::Assert(row != nullptr && column >= 0 && column < GetNbColumns() && target >= 0 &&
                          target < GetNbColumns()))
        return false;
    const int32_t value = GetRowCellInt(row, column, -1);
    const int32_t bestValue = best ? GetRowCellInt(best, column, -1) : -1;
    if (best && sqlChrono::IsTime(bestValue) && sqlChrono::IsTime(value))
    {
        SetRowCellInt(row, target, sqlLong::Saturate(int64_t(value) - bestValue));
        return true;
    }
    SetRowCellNull(row, target);
    return false;
}

bool sqlTable::ComputeDiffRowByName(sqlRow* row, const sqlRow* best, const wxString& column, const wxString& target)
{
    return ComputeDiffRow(row, best, GetIndexColumn(column), GetIndexColumn(target));
}

bool sqlTable::ComputeDiffTimeAll(const sqlRow* best, int column, int target)
{
    if (!advTools::Assert(column >= 0 && target >= 0))
        return false;
    // These cases must not use the single read below. With column equal to target and rows 60000
    // (the reference) and 61000, the first becomes 0, the second then finds no reference time and
    // becomes null; a time read once would give it 1000.
    if (column >= GetNbColumns() || target >= GetNbColumns() || column == target)
    {
        // Each row reports the fault (or reads the reference's time as the
        // rows before it left it).
        for (sqlRow* row : m_matrix->GetRows())
            ComputeDiffRow(row, best, column, target);
        return true;
    }
    // ComputeDiffRow on every row, the reference's time read once.
    const int32_t bestValue = best ? GetRowCellInt(best, column, -1) : -1;
    // Without a reference time the loop still runs and sets every target to null, so no gaps from
    // an earlier call remain.
    const bool reference = best && sqlChrono::IsTime(bestValue);
    for (sqlRow* row : m_matrix->GetRows())
    {
        const int32_t value = GetRowCellInt(row, column, -1);
        if (reference && sqlChrono::IsTime(value))
            SetRowCellInt(row, target, sqlLong::Saturate(int64_t(value) - bestValue));
        else
            SetRowCellNull(row, target);
    }
    return true;
}

bool sqlTable::ComputeDiffTimeWhere(const sqlRow* best, int column, int target, const wxString& expression)
{
    if (!advTools::Assert(column >= 0 && target >= 0))
        return false;
    BodySelection selection(*this, expression);
    // Rows not selected keep whatever the target held, unlike in ComputeDiffTimeAll. The condition
    // is tested between writes, so one that reads the target column sees the gaps already written
    // to earlier rows.
    for (int r = 0; r < GetNbRows(); ++r)
        if (selection.Selects(r))
            ComputeDiffRow(m_matrix->Item(r), best, column, target);
    return true;
}

bool sqlTable::ComputeDiffTimeFrom(const sqlRow* best, const wxString& column, const wxString& target,
                                   const wxString& expression)
{
    const int c = GetIndexColumn(column);
    const int t = GetIndexColumn(target);
    return expression.empty() ? ComputeDiffTimeAll(best, c, t) : ComputeDiffTimeWhere(best, c, t, expression);
}

bool sqlTable::ComputeDiffTime(const wxString& column, const wxString& target)
{
    // The reference is the best time over all rows. If the column holds no time it is null and
    // every target becomes null. The target must already exist, as it is looked up and not
    // created.
    return ComputeDiffTimeFrom(GetBestTimeRow(nullptr, column, wxString()), column, target, wxString());
}

bool sqlTable::ComputeDiffToBestAbove(int column, int target, int32_t threshold)
{
    if (!advTools::Assert(column >= 0 && target >= 0 && column < GetNbColumns() && target < GetNbColumns()))
        return false;
    // Only reports a column of another type; the result is ignored and the computation goes on.
    advTools::Assert(GetColumnType(column) == sqlTypeChrono);
    // MinAbove answers with the threshold itself when nothing lies above it. Real results are
    // strictly greater, so equality below means there is no best.
    const int32_t best = MinAbove(column, threshold);
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const int32_t v = GetCellInt(column, r, 0);
        // With threshold 0, values 60000, 60500 and -2 give 0, 500 and -1. Rows without a gap get
        // -1 here, not the null ComputeDiffRow writes.
        SetCellInt(target, r, best != threshold && v > threshold ? sqlLong::Saturate(int64_t(v) - best) : -1);
    }
    return true;
}

bool sqlTable::ComputeDiffToBestAboveByName(const wxString& column, const wxString& target, int32_t threshold)
{
    const int c = GetIndexColumn(column);
    if (!advTools::Assert(c >= 0))
        return false;
    return ComputeDiffToBestAbove(c, TimeTarget(*this, target), threshold);
}

// ================================================================ column statistics

namespace
{
// Hands `visit` every long value above the threshold of the rows the
// predicate keeps; false (assertion) for a column outside the table.
template <typename Visit>
bool ForValuesAbove(const sqlTable& table, int column, int32_t threshold, const sqlTable::RowPredicate& predicate,
                    Visit&& visit)
{
    if (!advTools::Assert(column >= 0 && column < table.GetNbColumns()))
        return false;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        // An empty predicate keeps every row.
        if (predicate && !predicate(table, r))
            continue;
        // Nulls are read as 0, so they count as values once the threshold is negative.
        const int32_t v = table.GetCellInt(column, r, 0);
        if (v > threshold)
            visit(v);
    }
    return true;
}
} // namespace

int sqlTable::CountAbove(int column, int32_t threshold, const RowPredicate& predicate) const
{
    int count = 0;
    ForValuesAbove(*this, column, threshold, predicate, [&](int32_t) { ++count; });
    return count;
}

int64_t sqlTable::SumAbove(int column, int32_t threshold, const RowPredicate& predicate) const
{
    int64_t sum = 0;
    // A column outside the table yields the threshold, while a valid column with nothing above it
    // yields 0.
    if (!ForValuesAbove(*this, column, threshold, predicate, [&](int32_t v) { sum += v; }))
        return threshold;
    return sum;
}

double sqlTable::AverageAbove(int column, int32_t threshold, const RowPredicate& predicate) const
{
    int64_t sum = 0;
    int count = 0;
    ForValuesAbove(*this, column, threshold, predicate, [&](int32_t v) {
        sum += v;
        ++count;
    });
    // The threshold stands in for the average when no value was found, which also avoids dividing
    // by zero.
    return count > 0 ? static_cast<double>(sum) / count : threshold;
}

double sqlTable::StdDevAbove(int column, int32_t threshold, const RowPredicate& predicate) const
{
    // Three passes over the table: count, mean, squares. The predicate is called again in each, so
    // it must answer the same for a row every time.
    const int count = CountAbove(column, threshold, predicate);
    if (count == 0)
        return 0.0;
    const double mean = AverageAbove(column, threshold, predicate);
    double squares = 0.0;
    ForValuesAbove(*this, column, threshold, predicate, [&](int32_t v) {
        // Milliseconds in, seconds out.
        squares += (v - mean) * (v - mean) / 1000000.0;
    });
    // Divides by the full count, not by one less. For 60000 and 62000 the mean is 61000, each
    // square adds 1, and the result is 1.0 second.
    return std::sqrt(squares / count);
}

int32_t sqlTable::MaxAbove(int column, int32_t threshold, const RowPredicate& predicate) const
{
    int32_t result = threshold;
    ForValuesAbove(*this, column, threshold, predicate, [&](int32_t v) {
        if (result == threshold || v > result)
            result = v;
    });
    return result;
}

int32_t sqlTable::MinAbove(int column, int32_t threshold, const RowPredicate& predicate) const
{
    int32_t result = threshold;
    ForValuesAbove(*this, column, threshold, predicate, [&](int32_t v) {
        // A result equal to the threshold means nothing has been found yet. The test is essential
        // here, since no visited value is smaller than the threshold the search starts from.
        if (result == threshold || v < result)
            result = v;
    });
    return result;
}

namespace
{
// The extreme long value among the non-null cells, `better` deciding.
template <typename Better>
int32_t ColumnExtreme(const sqlTable& table, int column, int32_t def, Better&& better)
{
    // Returns the default without an assertion, unlike the functions above.
    if (column < 0 || column >= table.GetNbColumns())
        return def;
    bool found = false;
    int32_t result = def;
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        const sqlData* value = table.GetCellData(column, r);
        if (!value || value->IsNull())
            continue;
        const int32_t v = value->GetLong(def);
        // The flag, not a comparison with `def`, marks the first value, because the default may
        // beat every cell: the maximum of -5 and -3 with default 0 must be -3.
        if (!found || better(v, result))
            result = v;
        found = true;
    }
    return result;
}
} // namespace

int32_t sqlTable::GetColumnMax(int column, int32_t def) const
{
    return ColumnExtreme(*this, column, def, [](int32_t a, int32_t b) { return a > b; });
}

int32_t sqlTable::GetColumnMin(int column, int32_t def) const
{
    // Statuses take part like any other value: for 60000 and -2 this gives -2, where MinAbove with
    // threshold 0 gives 60000.
    return ColumnExtreme(*this, column, def, [](int32_t a, int32_t b) { return a < b; });
}
