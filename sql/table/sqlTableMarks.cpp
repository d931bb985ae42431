// Judges' marks: the total of a row's marks, the ranking-status orders of
// marks and totals, and the update of one mark with the ranks it moves.
#include "advString.h"
#include "advTools.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"

namespace
{
wxString Judged(const char* column, long judge)
{
    return column + advString::FromLong(judge);
}

// A decimal cell by name: the default for a missing column, 0 for a cell
// without value.
double ReadDouble(const sqlTable& table, const sqlRow* row, const wxString& column, double def)
{
    const int c = table.GetIndexColumn(column);
    return c < 0 ? def : table.GetRowCellDouble(row, c, 0.0);
}

// An integer cell by name: the default for a missing column or a null cell.
int32_t ReadInt(const sqlTable& table, const sqlRow* row, const wxString& column, int32_t def)
{
    const int c = table.GetIndexColumn(column);
    return c < 0 ? def : table.GetRowCellInt(row, c, def);
}

// Writers that leave a missing column alone.
void WriteDouble(sqlTable& table, sqlRow* row, const wxString& column, double value)
{
    const int c = table.GetIndexColumn(column);
    if (c >= 0)
        table.SetRowCellDouble(row, c, value);
}

void WriteInt(sqlTable& table, sqlRow* row, const wxString& column, int32_t value)
{
    const int c = table.GetIndexColumn(column);
    if (c >= 0)
        table.SetRowCellInt(row, c, value);
}

void WriteNull(sqlTable& table, sqlRow* row, const wxString& column)
{
    const int c = table.GetIndexColumn(column);
    if (c >= 0)
        table.SetRowCellNull(row, c);
}
} // namespace

void sqlTable::SumMarks(sqlRow* row, int judges)
{
    if (!advTools::Assert(row != nullptr))
        return;
    double total = 0.0;
    for (int n = 1; n <= judges; ++n)
    {
        const double mark = ReadDouble(*this, row, Judged("Note", n), 0.0);
        if (mark <= -1)
        {
            // A missing mark stands for the total.
            total = mark;
            break;
        }
        total += mark;
    }
    WriteDouble(*this, row, "Pts", total);
}

int sqlTable::SumMarksAll(int judges)
{
    for (sqlRow* row : m_matrix->GetRows())
        SumMarks(row, judges);
    return GetNbRows();
}

void sqlTable::ComputeMarkTotals(sqlRow* row, int judges)
{
    if (!advTools::Assert(row != nullptr))
        return;
    const int ok = sqlRankingStatus::Order(1);
    const int ko = sqlRankingStatus::Order(-1);
    double total = 0.0;
    int remembered = ok;
    for (int n = 1; n <= judges; ++n)
    {
        const wxString orderColumn = Judged("Note_ordre", n);
        int order = ReadInt(*this, row, orderColumn, ko);
        const double mark = ReadDouble(*this, row, Judged("Note", n), 0.0);
        if (order == ko && mark >= 0.01)
        {
            order = ok;
            WriteInt(*this, row, orderColumn, order);
        }
        if (order == ok)
            total += mark;
        else
            remembered = order;
    }
    if (judges >= 1 && total >= 0.01)
    {
        WriteInt(*this, row, "Pts_ordre", ok);
        WriteDouble(*this, row, "PtsClt", total);
    }
    else
    {
        WriteInt(*this, row, "Pts_ordre", remembered);
        WriteNull(*this, row, "PtsClt");
    }
}

int sqlTable::ComputeMarkTotalsAll(int judges)
{
    for (sqlRow* row : m_matrix->GetRows())
        ComputeMarkTotals(row, judges);
    return GetNbRows();
}

bool sqlTable::SetMark(sqlRow* row, double mark, long judge, int judges)
{
    if (!row)
        return false;
    const wxString markColumn = Judged("Note", judge);
    const double old = ReadDouble(*this, row, markColumn, 0.0);
    if (mark == old)
        return false;
    UpdateRankDoubleByName(row, markColumn, Judged("Clt", judge), old, mark);
    const double oldTotal = ReadDouble(*this, row, "Pts", 0.0);
    SumMarks(row, judges);
    const double newTotal = ReadDouble(*this, row, "Pts", 0.0);
    UpdateRankDoubleByName(row, "Pts", "Clt", oldTotal, newTotal);
    return true;
}
