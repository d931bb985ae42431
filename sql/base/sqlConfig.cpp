/*
 * Moves field values between records and the configuration's current group, which the caller must
 * set beforehand. The table operations enter a row's group, pass the table's own record to the
 * record operations and step back out, so that record is overwritten along the way.
 */
#include "sqlConfig.h"

#include "advConfig.h"
#include "advTools.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
wxString RowGroup(int row)
{
    return wxString::Format("row%-d", row);
}
} // namespace

bool sqlConfig::ReadRecord(advConfig& config, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    record->SetNull(-1, true); // an index outside the fields: every field
    for (int i = 0; i < record->GetCount(); ++i)
        record->GetField(i)->Load(config.Read(record->GetName(i), wxString()));
    return true;
}

bool sqlConfig::WriteRecord(advConfig& config, const sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    bool ok = true;
    // The write stands left of `&&`, so one failure does not keep the later fields from being
    // written.
    for (int i = 0; i < record->GetCount(); ++i)
        ok = config.Write(record->GetName(i), record->GetField(i)->UnLoad()) && ok;
    return ok;
}

bool sqlConfig::ReadTable(advConfig& config, sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    table->RemoveAllRows();
    // The numbering must be unbroken: with row0, row1 and row3 present, two rows are read.
    for (int i = 0; config.HasGroup(RowGroup(i)); ++i)
    {
        config.SetPath(RowGroup(i));
        ReadRecord(config, table->GetRecord());
        table->AddRow(nullptr);
        config.SetPath("..");
    }
    return true;
}

bool sqlConfig::WriteTable(advConfig& config, sqlTable* table)
{
    const wxString group = config.GetPath();
    if (!advTools::Assert(table != nullptr) || !advTools::Assert(!group.empty() && group != "/"))
        return false;
    // Without this, a table that shrank from five rows to three would leave row3 and row4 behind
    // for ReadTable to pick up.
    config.DeleteGroup(group);
    config.SetPath(group);
    bool ok = true;
    for (int i = 0; i < table->GetNbRows(); ++i)
    {
        config.SetPath(RowGroup(i));
        table->CopyRowToRecord(i, nullptr);
        ok = WriteRecord(config, table->GetRecord()) && ok;
        config.SetPath("..");
    }
    return ok;
}
