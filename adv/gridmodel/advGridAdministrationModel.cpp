#include "advGridAdministrationModel.h"

#include <algorithm>
#include <vector>

#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlRow.h"
#include "sqlTable.h"

namespace advGridAdministrationModel
{
namespace
{
const wxString kCaption = "Erreur";

wxString RowNumber(int row)
{
    return advString::FromInt(row + 1);
}

wxString KeyText(const sqlTable& table, int row)
{
    return table.GetPrimaryText(row, ", ");
}

// The count a "Select count(*)" gives; -1 when it fails (the engine
// reported it).
int Count(sqlEngine& engine, const wxString& sql)
{
    sqlRecord record;
    record.AddField(new sqlField(new sqlLong(), "Count"));
    if (!engine.Select(sql, &record))
        return -1;
    return record.GetInt(0, 0);
}

// The stored rows among the new rows `rows`, by their keys in one statement.
int CountStored(sqlEngine& engine, const sqlTable& table, const std::vector<int>& rows, wxChar quote)
{
    wxString sql = "Select count(*) From " + sqlTable::QuoteName(table.GetName(), quote) + " Where ";
    for (size_t k = 0; k < rows.size(); ++k)
    {
        if (k)
            sql += " Or ";
        sql += "(" + table.GetPrimaryCondition(rows[k], quote) + ")";
    }
    return Count(engine, sql);
}

// The first new row whose key the table already stores: its position, -1
// when there is none, -2 when a look-up failed. The new rows are looked up
// by runs; only a run that holds a stored key is looked at row by row.
int FindStoredNewRow(sqlEngine& engine, const sqlTable& table, wxChar quote)
{
    std::vector<int> run;
    const auto lookUp = [&]() -> int {
        const int stored = run.empty() ? 0 : CountStored(engine, table, run, quote);
        if (stored < 0)
            return -2;
        if (stored > 0)
            for (const int row : run)
            {
                const int one = CountStored(engine, table, {row}, quote);
                if (one != 0)
                    return one < 0 ? -2 : row;
            }
        run.clear();
        return -1;
    };
    for (int row = 0; row < table.GetNbRows(); ++row)
    {
        if (table.GetRowState(row) != kInserted)
            continue;
        run.push_back(row);
        if (static_cast<int>(run.size()) == kKeysPerLookup)
            if (const int found = lookUp(); found != -1)
                return found;
    }
    return lookUp();
}

// The statement of one changed row; true for a row that needs none.
bool WriteRow(sqlEngine& engine, sqlTable& table, int row)
{
    const int names = sqlEngine::kWriteQuoteNames;
    switch (table.GetRowState(row))
    {
    case kDeleted: return engine.TableDelete(&table, row, names);
    case kInserted: return engine.TableInsert(&table, row, names);
    case kUpdated: return engine.TableUpdate(&table, row, names | sqlEngine::kWriteNoPrimary);
    default: return true;
    }
}
} // namespace

int StateAfterEdit(int state, const wxString& before, const wxString& after)
{
    if (state == kInserted || after == before)
        return state;
    return kUpdated;
}

CellLock LockOf(int state, bool keyColumn)
{
    if (state == kDeleted)
        return kDeletedRow;
    return keyColumn && state != kInserted ? kReadOnly : kEditable;
}

bool IsKeyColumn(const sqlTable& table, int column)
{
    const sqlIndexArray& key = table.GetPrimary();
    return std::find(key.begin(), key.end(), column) != key.end();
}

int DeleteRows(sqlTable* source, sqlTable* view, int first, int count)
{
    if (!advTools::Assert(source != nullptr))
        return -1;
    if (!view)
        view = source;
    int removed = 0;
    for (int r = first + count - 1; r >= first; --r)
    {
        if (r < 0 || r >= view->GetNbRows())
            continue;
        sqlRow* row = view->GetRow(r);
        if (row->GetState() != kInserted)
        {
            row->SetState(kDeleted);
            continue;
        }
        // A row never saved leaves at once: the view lets go of it before
        // the source frees it.
        if (view != source)
        {
            const int at = source->GetRowIndex(row);
            view->GetMatrix()->RemoveAt(r);
            if (at >= 0)
                source->RemoveRowAt(at);
        }
        else
            source->RemoveRowAt(r);
        ++removed;
    }
    return removed;
}

bool Save(sqlEngine* engine, sqlTable* source, sqlTable* view)
{
    if (!advTools::Assert(engine != nullptr && source != nullptr))
        return false;
    // Without a name and a key no row can be addressed.
    if (!advTools::Assert(!source->GetName().empty() && !source->GetPrimary().empty()))
        return false;

    for (int row = 0; row < source->GetNbRows(); ++row)
        if (source->GetRowState(row) == kInserted && source->IsPrimaryNull(row))
        {
            advPrompt::Box(wxString::FromUTF8("Clé Primaire Vide à la ligne ") + RowNumber(row) + " ! ", kCaption,
                           wxOK | wxICON_ERROR);
            return false;
        }
    const wxChar quote = engine->GetNameQuote();
    const int stored = FindStoredNewRow(*engine, *source, quote);
    if (stored == -2)
        return false;
    if (stored >= 0)
    {
        advPrompt::Box(wxString::FromUTF8("Clé Primaire ") + KeyText(*source, stored) +
                           wxString::FromUTF8(" déjà enregistrée, ligne ") + RowNumber(stored) + " ! ",
                       kCaption, wxOK | wxICON_ERROR);
        return false;
    }

    const bool began = engine->GetTransactionDepth(true) == 0;
    if (began && !engine->Begin())
        return false;
    for (int row = 0; row < source->GetNbRows(); ++row)
    {
        if (WriteRow(*engine, *source, row))
            continue;
        engine->ErrorLine(wxString::FromUTF8("Enregistrement annulé : la ligne ") + RowNumber(row) +
                          wxString::FromUTF8(" (Clé Primaire ") + KeyText(*source, row) +
                          wxString::FromUTF8(") n'a pas pu être écrite."));
        if (began)
            engine->Rollback();
        return false;
    }
    if (began && !engine->Commit(false))
    {
        engine->Rollback();
        return false;
    }

    if (view && view != source)
        view->RemoveRowsByState(kDeleted);
    source->RemoveRowsByState(kDeleted);
    source->SetRowsState(kUnchanged);
    return true;
}
} // namespace advGridAdministrationModel
