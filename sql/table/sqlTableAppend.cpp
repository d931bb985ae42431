// Appending the rows of another table through canonical texts, by the titles
// of the source's first row or by position.
#include <algorithm>
#include <vector>

#include "advTools.h"
#include "sqlTable.h"

bool sqlTable::AppendRowsFrom(const sqlTable* source, bool titled)
{
    if (!source)
        return false;
    const int sourceColumns = source->GetNbColumns();
    // The rows there are now: the source may be this table.
    const int sourceRows = source->GetNbRows();
    if (titled)
    {
        if (sourceRows < 2)
            return true;
        // Each source column's target, read once from the title row: a title
        // this table has no column for is reported and that column skipped.
        std::vector<int> target(static_cast<size_t>(sourceColumns), -1);
        for (int i = 0; i < sourceColumns; ++i)
        {
            const int c = GetIndexColumn(source->GetCell(i, 0, wxString(), wxString()));
            if (advTools::Assert(c >= 0))
                target[static_cast<size_t>(i)] = c;
        }
        for (int b = 1; b < sourceRows; ++b)
        {
            m_columns->SetNull(-1, true);
            const sqlRow* row = source->GetRow(b);
            for (int i = 0; i < sourceColumns; ++i)
            {
                const int c = target[static_cast<size_t>(i)];
                const sqlData* value = row->GetData(i);
                if (c >= 0 && value && !value->IsNull())
                    m_columns->GetField(c)->Load(value->UnLoad());
            }
            AddRow(m_columns);
        }
        return true;
    }
    const int n = std::min(sourceColumns, GetNbColumns());
    for (int b = 0; b < sourceRows; ++b)
    {
        m_columns->SetNull(-1, true);
        const sqlRow* row = source->GetRow(b);
        for (int i = 0; i < n; ++i)
            if (const sqlData* value = row->GetData(i); value && !value->IsNull())
                m_columns->GetField(i)->Load(value->UnLoad());
        AddRow(m_columns);
    }
    return true;
}
