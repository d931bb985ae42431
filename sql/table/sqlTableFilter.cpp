// Row filters: rows marked, removed, copied or offered as a choice by Lua
// expressions (compiled through sqlRowCondition) or by plain predicates.
#include <algorithm>
#include <vector>

#include "advPrompt.h"
#include "advTools.h"
#include "sqlTable.h"

// Returns the number of matching rows, or -1 when the expression does not compile. A matching row
// gets state 0; the others are removed when remove is set and otherwise stay in the table with
// state 1.
int sqlTable::Filter(const wxString& expression, bool remove, lua_State* state)
{
    std::unique_ptr<sqlRowCondition> condition =
        sqlRowCondition::Compile(this, expression, sqlRowCondition::Binding::Self, state);
    if (!advTools::Assert(condition != nullptr))
        return -1;
    int count = 0;
    // The index moves on only when the row stays, and the row count is read again at each turn.
    // With rows A, B, C and B removed at i = 1, C moves to 1 and is tested next.
    for (int i = 0; i < GetNbRows();)
    {
        if (condition->Matches(i))
        {
            ++count;
            SetRowState(i++, 0);
        }
        else if (remove)
            RemoveRowAt(i, 1);
        else
            SetRowState(i++, 1);
    }
    return count;
}

sqlTable* sqlTable::CopyFilter(const wxString& expression, lua_State* state)
{
    // The table is made before the expression is compiled, so a failed compile still returns a
    // table, one to which no row has been added.
    auto* copy = new sqlTable(*this, false, true, true, true);
    std::unique_ptr<sqlRowCondition> condition =
        sqlRowCondition::Compile(this, expression, sqlRowCondition::Binding::Self, state);
    if (!advTools::Assert(condition != nullptr))
        return copy;
    for (int i = 0; i < GetNbRows(); ++i)
        if (condition->Matches(i))
            copy->AddRowCopy(m_matrix->Item(i));
    return copy;
}

sqlTable* sqlTable::CopyWhere(const wxString& expression, sqlTable* target)
{
    if (expression.empty())
        return nullptr;
    // Compiled before the target is touched: an expression that fails gives null and leaves the
    // target's rows as they were.
    std::unique_ptr<sqlRowCondition> condition =
        sqlRowCondition::Compile(this, expression, sqlRowCondition::Binding::Columns);
    if (!condition)
        return nullptr;
    return CopySelected(target, [&](int i) { return condition->Matches(i); });
}

sqlTable* sqlTable::CopyWhereFunction(RowFunction predicate, void* data, sqlTable* target)
{
    if (!advTools::Assert(predicate != nullptr))
        return nullptr;
    return CopySelected(target, [&](int i) { return predicate(*this, i, data); });
}

sqlTable* sqlTable::CopyWhereMethod(RowMethod predicate, void* object, void* data, sqlTable* target)
{
    if (!advTools::Assert(predicate != nullptr))
        return nullptr;
    // This table is returned with its rows as they are, since a test that is false for each row
    // would make CopySelected remove them all.
    if (!object)
    {
        // Nothing is selected: a target other than this table is only emptied.
        if (target == this)
            return this;
        return CopySelected(target, [](int) { return false; });
    }
    return CopySelected(target, [&](int i) { return predicate(object, *this, i, data); });
}

sqlTable* sqlTable::ViewWhereFunction(RowFunction predicate, void* data) const
{
    if (!advTools::Assert(predicate != nullptr))
        return nullptr;
    // The view receives the row pointers of this table, not copies. A cell changed through one
    // shows in the other, and the view's rows are valid only while this table keeps them.
    auto* view = new sqlTable(*this, false, true, true, false);
    const int n = GetNbRows();
    for (int i = 0; i < n; ++i)
        if (predicate(*this, i, data))
            view->m_matrix->Add(m_matrix->Item(i));
    return view;
}

template <typename Select>
sqlTable* sqlTable::CopySelected(sqlTable* target, Select&& selected)
{
    // Works in two ways: on the table itself, the rows not selected are dropped in place;
    // otherwise the selected rows are copied into the target, or into a new table when there is
    // none.
    const int n = GetNbRows();
    if (target == this)
    {
        // From the last row to the first; the rows leave in one step at the
        // end (the expression never sees the table itself).
        std::vector<char> remove(static_cast<size_t>(n), 0);
        for (int i = n - 1; i >= 0; --i)
            remove[static_cast<size_t>(i)] = selected(i) ? 0 : 1;
        sqlRowArray& rows = m_matrix->GetRows();
        sqlRowArray kept, removed;
        kept.reserve(rows.size());
        // Both lists keep the table's order: of rows A, B, C, D with B and D rejected, kept holds
        // A, C and removed holds B, D.
        for (size_t i = 0; i < rows.size(); ++i)
            (remove[i] ? removed : kept).push_back(rows[i]);
        if (removed.empty())
            return this;
        // The maps are given the row pointers, so the rows must leave them before they are deleted
        // below.
        LeaveRowMaps(removed.data(), removed.size());
        rows.swap(kept);
        // A view's rows belong to another table, so there the pointers are only dropped.
        if (m_matrix->OwnsRows())
            for (auto it = removed.rbegin(); it != removed.rend(); ++it)
                delete *it;
        return this;
    }
    // The copies belong to the target: a view cannot take them.
    if (target && !advTools::Assert(target->m_matrix->OwnsRows()))
        return nullptr;
    // The whole selection is made before the target is emptied, so a predicate that reads the
    // target still finds its former rows.
    sqlRowArray chosen;
    for (int i = 0; i < n; ++i)
        if (selected(i))
            chosen.push_back(m_matrix->Item(i));
    if (!target)
        target = new sqlTable(*this, false, true, true, true);
    else
        target->RemoveAllRows();
    // Copies keep their ids; the target's counter rises past them so that
    // rows added later get ids of their own.
    for (sqlRow* copy : target->NewRowCopies(chosen.data(), chosen.size(), true))
    {
        target->m_matrix->Add(copy);
        target->AddRowToMaps(copy);
        // With the counter at 5 and copies of ids 3, 9 and 7, it ends at 9.
        target->m_rowCounter = std::max(target->m_rowCounter, copy->GetId());
    }
    return target;
}

int sqlTable::ChooseRow(const wxString& message, const wxString& caption, const wxString& expression,
                        wxWindow* /*parent*/, int initial)
{
    if (expression.empty())
        return -1;
    std::unique_ptr<sqlRowCondition> condition =
        sqlRowCondition::Compile(this, expression, sqlRowCondition::Binding::Columns);
    if (!condition)
        return -1;
    wxArrayString choices;
    choices.reserve(static_cast<size_t>(GetNbRows()));
    // One choice per row, in row order, so that a position in the list is also a row index. A text
    // whose evaluation reports failure is still added, as leaving it out would shift the rows
    // after it.
    for (int i = 0; i < GetNbRows(); ++i)
    {
        bool ok = false;
        choices.push_back(condition->Text(i, ok));
    }
    return advPrompt::SingleChoice(message, caption, choices, initial);
}

std::unique_ptr<sqlRowCondition> sqlTable::CompileRowExpression(const wxString& expression)
{
    if (!advTools::Assert(!expression.empty()))
        return nullptr;
    // The caller owns the compiled condition and can pass it to EvalRowCondition and EvalRowText
    // for many rows without compiling again.
    return sqlRowCondition::Compile(this, expression, sqlRowCondition::Binding::Columns);
}

bool sqlTable::EvalRowCondition(sqlRowCondition* condition, int row)
{
    if (!advTools::Assert(condition != nullptr && row >= 0 && row < GetNbRows()))
        return false;
    return condition->Matches(row);
}

wxString sqlTable::EvalRowText(sqlRowCondition* condition, int row)
{
    if (!advTools::Assert(condition != nullptr && row >= 0 && row < GetNbRows()))
        return wxString();
    // The flag is not passed on: the caller receives the text alone.
    bool ok = false;
    return condition->Text(row, ok);
}
