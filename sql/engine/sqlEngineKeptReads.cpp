// Selects run through statements the engine keeps prepared (the texts
// QueryBound keeps), for the reads made again and again with new values.
#include "advTools.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

int sqlEngine::Statement::ReadInto(const sqlData* const*, size_t, sqlTable&)
{
    return -2;
}

int sqlEngine::Statement::ReadFirst(const sqlData* const*, size_t, sqlRecord&)
{
    return -2;
}

bool sqlEngine::CanReadKept() const
{
    return false;
}

int sqlEngine::SelectIntoTableBound(sqlTable* table, const wxString& sql, const sqlData* const* values, size_t count,
                                    bool clear)
{
    if (!advTools::Assert(table != nullptr))
        return 0;
    if (!CanReadKept())
        return SelectIntoTable(table, WithLiterals(sql, values, count), clear, -1);
    Statement* statement = KeptStatementOf(sql);
    if (!statement)
        return 0;
    // Rows read again take the memory of the rows they replace.
    const sqlMatrix::Refill refill(clear ? table->GetMatrix() : nullptr);
    const int rows = statement->ReadInto(values, count, *table);
    return rows < 0 ? 0 : rows;
}

int32_t sqlEngine::SelectIntBound(const wxString& sql, const sqlData* const* values, size_t count, int32_t def)
{
    if (!CanReadKept())
        return SelectInt(WithLiterals(sql, values, count), def);
    Statement* statement = KeptStatementOf(sql);
    if (!statement)
        return def;
    static const wxString name(L"Value");
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), name));
    return statement->ReadFirst(values, count, record) > 0 && !record.IsNull(0) ? record.GetInt(0, def) : def;
}
