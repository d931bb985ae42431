// Cells of the competition tables that may be absent from a database's
// schema: empty when the column is missing or the cell null, and defaults
// that fill only such a cell of a column the table has.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "sqlTable.h"

namespace myBaseCells
{
inline bool IsEmpty(const sqlTable& table, const char* column, int row)
{
    const int index = table.GetIndexColumn(column);
    return index < 0 || table.IsCellNull(index, row);
}

// Sets the cell when it is null (a column the table lacks is left alone).
inline void DefaultText(sqlTable& table, const char* column, int row, const wxString& value)
{
    if (table.GetIndexColumn(column) >= 0 && IsEmpty(table, column, row))
        table.SetCellByName(column, row, value);
}

inline void DefaultInt(sqlTable& table, const char* column, int row, int32_t value)
{
    if (table.GetIndexColumn(column) >= 0 && IsEmpty(table, column, row))
        table.SetCellIntByName(column, row, value);
}
} // namespace myBaseCells
