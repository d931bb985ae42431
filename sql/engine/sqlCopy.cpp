/*
 * Moves tables from one engine to another and checks two databases against each other. CopyBase
 * hands its tables one by one to CopyTable, which runs the steps chosen by the flag bits. Rows
 * travel through the record of the sqlTable passed in: the source cursor fills it, and the
 * destination's insert works from the same table. CompareBase reads both schemas into temporary
 * sqlBase objects and has CompareTable look at one table name at a time.
 */
#include "sqlCopy.h"

#include <memory>

#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "sqlBase.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
void Plain(advMessage* sink, const wxString& text)
{
    advMessage::SafeAddLine(sink, text, advMESSAGE_PLAIN);
}

void Progress(advMessage* sink, const wxString& name, int rows)
{
    advMessage::SafeSetProgression(sink, "Copy Table " + name + " : " + advString::FromInt(rows));
}
} // namespace

// Stops at the first table that fails: the tables already copied stay on the destination, and the
// end line is written only when all of them went through.
bool sqlCopy::CopyBase(sqlEngine* source, sqlEngine* destination, sqlBase* base, int flags, advMessage* sink)
{
    if (!advTools::Assert(source != nullptr && destination != nullptr && base != nullptr))
        return false;
    Plain(sink, "Copy Base ...");
    for (int i = 0; i < base->GetNbTables(); ++i)
        if (!CopyTable(source, destination, base->GetTableByIndex(i), flags, sink))
            return false;
    advMessage::SafeAddLineSuccess(sink, "Copy Base End");
    return true;
}

bool sqlCopy::CopyTable(sqlEngine* source, sqlEngine* destination, sqlTable* table, int flags, advMessage* sink)
{
    if (!advTools::Assert(source != nullptr && destination != nullptr && table != nullptr))
        return false;
    // The flags are bits tested one by one. With 11 (1 + 2 + 8) the table is created, filled and
    // given its primary key, and the auto-increment listing is left out.
    if (flags & kCreate)
    {
        Plain(sink, "Creation Table Structure " + table->GetName());
        if (!CreateTableOn(destination, table))
            return false;
    }
    if ((flags & kRows) && !CopyTableRows(source, destination, table, sink))
        return false;
    // Only a listing, so its answer is not used and cannot stop the copy.
    if (flags & kReportAutoIncrement)
        ReportAutoIncrement(destination, table, sink);
    // Comes after the rows, so the key is added to a table that is already filled.
    if ((flags & kPrimaryKey) && !AddPrimaryKey(destination, table, sink))
        return false;
    return true;
}

bool sqlCopy::CreateTableOn(sqlEngine* engine, sqlTable* table)
{
    if (!advTools::Assert(engine != nullptr && table != nullptr))
        return false;
    wxString text;
    // The destination engine writes the statement itself, so the text is in the form of the engine
    // that will run it.
    engine->CreateTable(text, table, false, false, wxString());
    return engine->Query(text);
}

bool sqlCopy::CopyTableRows(sqlEngine* source, sqlEngine* destination, sqlTable* table, advMessage* sink)
{
    if (!advTools::Assert(source != nullptr && destination != nullptr && table != nullptr))
        return false;
    const wxString name = table->GetName();
    Plain(sink, "Copy Table " + name);
    // The source first: when it cannot be read, the destination keeps its
    // rows.
    const int cursor = source->OpenCursor("Select * From " + name, table->GetRecord());
    if (!advTools::Assert(cursor >= 0))
        return false;
    // A transaction is opened, and later committed, only when none is open on the destination.
    // When the caller holds one, the delete and the inserts become part of it and the commit is
    // left to the caller.
    const bool began = destination->GetTransactionDepth(true) == 0;
    if (began && !destination->Begin())
    {
        // The cursor is already open here, so this early exit has to close it.
        source->CloseCursor(cursor);
        return false;
    }
    destination->Query("Delete From " + name);
    int rows = 0;
    int failed = 0;
    // Each step loads the next source row into the table's record, the one given to OpenCursor,
    // and TableInsert is then called on that same table. Nothing else may write to the record
    // during the loop.
    while (source->Foreach(cursor))
    {
        if (!destination->TableInsert(table, -1, sqlEngine::kWriteSkipNull))
            ++failed;
        // Progress shows every 1000 rows, and the call after the loop gives the final count: 2500
        // rows show 1000, 2000, then 2500.
        if (++rows % 1000 == 0)
            Progress(sink, name, rows);
    }
    source->CloseCursor(cursor);
    Progress(sink, name, rows);
    // The rows that went in stay: a failed row does not undo the others.
    if (began && !destination->Commit(false))
        return false;
    // Looked at after the commit, so the rows that succeeded are kept even though the answer is
    // false. The second number counts all rows read, failed ones included: 3 failures among 10
    // rows give "3 / 10".
    if (failed > 0)
    {
        advMessage::SafeAddLineError(sink, "Copy Table " + name + " : " + advString::FromInt(failed) + " / " +
                                               advString::FromInt(rows) + L" lignes non copiées");
        return false;
    }
    return true;
}

bool sqlCopy::ReportAutoIncrement(sqlEngine*, sqlTable* table, advMessage* sink)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    for (int c = 0; c < table->GetNbColumns(); ++c)
        if (table->GetColumnStyle(c) & sqlField::kStyleAutoIncrement)
            advMessage::SafeAddLineSuccess(sink, "autoincrement Table " + table->GetName() + " Field " +
                                                     table->GetColumnName(c));
    return true;
}

bool sqlCopy::AddPrimaryKey(sqlEngine* engine, sqlTable* table, advMessage* sink)
{
    if (!advTools::Assert(engine != nullptr && table != nullptr))
        return false;
    if (table->GetPrimary().empty())
        return true;
    // One auto-increment column anywhere in the table is enough to skip the statement, whether or
    // not it belongs to the key.
    for (int c = 0; c < table->GetNbColumns(); ++c)
        if (table->GetColumnStyle(c) & sqlField::kStyleAutoIncrement)
            return true;
    // For a table t with key columns a and b, the statement is "Alter Table t Add Primary Key
    // (a,b)".
    const wxString columns = table->GetPrimaryColumns(",");
    advMessage::SafeAddLineSuccess(sink, "Primary Key Table " + table->GetName() + " Key " + columns);
    return engine->Query("Alter Table " + table->GetName() + " Add Primary Key (" + columns + ")");
}

bool sqlCopy::CompareBase(sqlEngine* source, sqlEngine* destination, advMessage* sink)
{
    if (!advTools::Assert(source != nullptr && destination != nullptr))
        return false;
    Plain(sink, "Compare Base ...");
    // Both schemas belong to this function and are deleted on return; CompareTable only borrows
    // them.
    const std::unique_ptr<sqlBase> sourceBase(source->GetNewBase(wxString(), wxString()));
    const std::unique_ptr<sqlBase> destinationBase(destination->GetNewBase(wxString(), wxString()));
    int failures = 0;
    // A table that differs is counted and the loop goes on, so one run reports on all the source's
    // tables, where CopyBase would stop.
    for (int i = 0; i < sourceBase->GetNbTables(); ++i)
        if (!CompareTable(source, destination, sourceBase.get(), destinationBase.get(),
                          sourceBase->GetTableByIndex(i)->GetName(), sink))
            ++failures;
    Plain(sink, "Compare Base End");
    return failures == 0;
}

// The schema checks come first and need no query; the two row counts are asked for only when
// names, columns and primary key agree.
bool sqlCopy::CompareTable(sqlEngine* source, sqlEngine* destination, sqlBase* sourceBase, sqlBase* destinationBase,
                           const wxString& name, advMessage* sink)
{
    if (!advTools::Assert(source != nullptr && destination != nullptr && sourceBase != nullptr &&
                          destinationBase != nullptr))
        return false;
    // Writes the line and answers false, so "return differs(...)" reports and leaves in one step.
    auto differs = [&](const wxString& text) {
        advMessage::SafeAddLineError(sink, text);
        return false;
    };
    const sqlTable* from = sourceBase->GetTable(name);
    if (!from)
        return differs("Table " + name + L" non présente sur la base Source");
    const sqlTable* to = destinationBase->GetTable(name);
    if (!to)
        return differs("Table " + name + L" non présente sur la base Destination");
    const int count = from->GetNbColumns();
    if (count != to->GetNbColumns())
        return differs("Table " + name + L" : Nombre de colonnes différentes : Source " + advString::FromInt(count) +
                       ", Destination " + advString::FromInt(to->GetNbColumns()));
    // Columns are matched by position, so the same columns in another order count as a difference.
    for (int c = 0; c < count; ++c)
    {
        const wxString number = advString::FromInt(c + 1);
        const wxString column = from->GetColumnName(c);
        if (column != to->GetColumnName(c))
            return differs("Table " + name + L" : Colonne n°" + number + " non concordance de nom " + " " + column +
                           "/" + to->GetColumnName(c));
        // Sizes are compared only between equal types. Unequal types are accepted in one
        // direction: a destination column of type sqlTypeDate matches any source type, while a
        // date in the source against another type in the destination is a difference.
        if (from->GetColumnType(c) == to->GetColumnType(c))
        {
            if (from->GetColumnSize(c) != to->GetColumnSize(c))
                return differs("Table " + name + L" : Colonne n°" + number + " " + column +
                               " non concordance de taille");
        }
        else if (to->GetColumnType(c) != sqlTypeDate)
            return differs("Table " + name + L" : Colonne n°" + number + " " + column + " non concordance de type ");
    }
    if (from->GetPrimary() != to->GetPrimary())
        return differs("Table " + name + L" : Clé Primaire différente ");
    // Only the number of rows is compared, not their content: two tables of 50 rows with different
    // values pass.
    const int sourceRows = source->SelectInt("Select count(*) From " + name, 0);
    const int destinationRows = destination->SelectInt("Select count(*) From " + name, 0);
    if (sourceRows != destinationRows)
        return differs("Table " + name + " : Rows " + advString::FromInt(sourceRows) + " / " +
                       advString::FromInt(destinationRows));
    Plain(sink, "Table " + name + " Ok ...");
    return true;
}
