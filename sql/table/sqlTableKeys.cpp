// Key texts of a table: the where clauses with which generated statements
// address one row, row-map key texts, column lists, the description of a
// foreign key, and the upkeep and check of the primary key.
#include <wx/arrstr.h>

#include "advMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "sqlTable.h"

namespace
{
// A foreign-key value as an SQL literal. Against a numeric column a value
// stands bare only when it reads as a number; anything else is a quoted
// text literal, so that no cell text can reach the statement as SQL.
wxString ForeignKeyLiteral(const sqlData* value, bool numericColumn)
{
    if (!value || value->IsNull())
        return "null";
    // The number's text is quoted for a text column, so that the database compares text with text.
    if (value->IsNumber())
        return numericColumn ? value->GetSQL() : sqlChar::Quote(value->UnLoad());
    // From here on the value is not a number; against a text column its own SQL form serves.
    if (!numericColumn)
        return value->GetSQL();
    const wxString text = value->UnLoad();
    int64_t integer = 0;
    // Integers are tried before decimals to keep all their digits: 9007199254740993 read as a
    // double would become 9007199254740992. The literal is printed from the number read, not
    // copied from the cell.
    if (sqlLong::ReadInteger(text, integer))
        return wxString::Format("%lld", static_cast<long long>(integer));
    double number = 0;
    if (sqlDouble::ReadNumber(text, number))
        return sqlDouble(number).GetSQL();
    return sqlChar::Quote(text);
}

// How many duplicate keys the summary names before it says "...".
constexpr int kListedDuplicates = 20;
} // namespace

wxString sqlTable::GetPrimaryColumns(const wxString& separator) const
{
    wxString out;
    for (size_t k = 0; k < m_primary.size(); ++k)
    {
        if (k)
            out += separator;
        out += GetColumnName(m_primary[k]);
    }
    return out;
}

// Needs a primary key: without one the condition is empty and only the word "Where" is left.
wxString sqlTable::GetPrimaryWhere(int row, wxChar quote) const
{
    return " Where " + GetPrimaryCondition(row, quote);
}

// Joins one "name=value" term per key column, in key order. A negative row takes the values held
// by the column set instead of those of a stored row.
wxString sqlTable::GetPrimaryCondition(int row, wxChar quote) const
{
    wxString out;
    for (size_t k = 0; k < m_primary.size(); ++k)
    {
        const int c = m_primary[k];
        const sqlData* value = row < 0 ? m_columns->GetValue(c) : GetCellData(c, row);
        if (k)
            out += " And ";
        out += QuoteName(GetColumnName(c), quote) + "=" + (value ? value->GetSQL() : wxString("null"));
    }
    return out;
}

// A zero quote character means no quoting at all. Otherwise quote characters inside the name are
// doubled, so that they do not end it early: with a double quote, a"b becomes "a""b".
wxString sqlTable::QuoteName(const wxString& name, wxChar quote)
{
    if (!quote)
        return name;
    wxString inside = name;
    inside.Replace(wxString(quote), wxString(quote) + quote);
    return quote + inside + quote;
}

// The values come from this table's own key columns in both modes; `referenced` changes only the
// names. With own column A pointing to B and the value 5, the clause is "A=5" for this table and
// "B=5" for the referenced one.
wxString sqlTable::GetForeignKeyWhere(const sqlForeignKey* key, int row, bool referenced) const
{
    if (!key)
        return wxString();
    const sqlIndexArray& own = key->GetColumns();
    const sqlIndexArray& theirs = key->GetReferencedColumns();
    const sqlTable* target = key->GetReferencedTable();
    advTools::Assert(own.size() == theirs.size() && target != nullptr);
    // The shorter length keeps theirs[i] in range should the two lists differ. The other mode
    // never reads theirs.
    const size_t n = referenced ? std::min(own.size(), theirs.size()) : own.size();
    wxString out = " Where ";
    for (size_t i = 0; i < n; ++i)
    {
        const int c = own[i];
        const sqlField* named = referenced ? (target ? target->GetColumn(theirs[i]) : nullptr) : GetColumn(c);
        const sqlData* value = row < 0 ? m_columns->GetValue(c) : GetCellData(c, row);
        if (i)
            out += " And ";
        // The column named in the clause decides how the literal is written, as the database
        // compares with that one; the value's own column may be of another type.
        out += (named ? named->GetName() : wxString()) + "=" + ForeignKeyLiteral(value, named && named->IsNumber());
    }
    out += " ";
    return out;
}

// Columns A and B that refer to C and D of table T give "A, B (T : C, D)".
wxString sqlTable::GetForeignKeyText(const sqlForeignKey* key) const
{
    if (!key)
        return wxString();
    const sqlTable* target = key->GetReferencedTable();
    advTools::Assert(target != nullptr);
    auto names = [](const sqlTable* table, const sqlIndexArray& columns) {
        wxString out;
        for (size_t i = 0; i < columns.size(); ++i)
            out += (i ? ", " : "") + (table ? table->GetColumnName(columns[i]) : wxString());
        return out;
    };
    return names(this, key->GetColumns()) + " (" + (target ? target->GetName() : wxString()) + " : " +
           names(target, key->GetReferencedColumns()) + ")";
}

// A negative row builds the text here from the column set's values; a stored row goes through
// sqlRowMap.
wxString sqlTable::GetRowKeyText(int row, const sqlIndexArray& columns) const
{
    if (row >= 0)
        return GetRowKeyText(GetRow(row), columns);
    wxString out;
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (k)
            out += '|';
        // A column without a value adds no text but keeps its separator, so later parts hold their
        // place: 7, nothing, 3 gives "7||3".
        const sqlData* value = m_columns->GetValue(columns[k]);
        if (value)
            out += value->UnLoad();
    }
    return out;
}

wxString sqlTable::GetRowKeyText(const sqlRow* row, const sqlIndexArray& columns) const
{
    if (!advTools::Assert(row != nullptr))
        return wxString();
    return sqlRowMap::KeyText(*row, columns);
}

wxString sqlTable::GetColumnNames(const sqlIndexArray& columns) const
{
    wxString out;
    for (size_t k = 0; k < columns.size(); ++k)
    {
        if (k)
            out += ',';
        out += GetColumnName(columns[k]);
    }
    return out;
}

// With prefix T, a column a labelled b gives "T.a b" when labels are asked for; a label equal to
// the name is left out.
wxString sqlTable::GetColumnsList(const wxString& prefix, bool labels) const
{
    wxString out;
    for (int c = 0; c < GetNbColumns(); ++c)
    {
        if (c)
            out += ',';
        if (!prefix.empty())
            out += prefix + ".";
        const wxString name = GetColumnName(c);
        out += name;
        if (labels)
        {
            const wxString label = GetColumnLabel(c);
            if (label != name)
                out += " " + label;
        }
    }
    return out;
}

wxString sqlTable::GetColumnsListWithTable(bool labels) const
{
    return GetColumnsList(m_name, labels);
}

// Positions outside the table are reported and dropped, the others keep their order. The argument
// must not be m_primary itself, which is emptied before the loop reads it.
void sqlTable::SetPrimaryColumns(const sqlIndexArray& columns)
{
    m_primary.clear();
    for (int c : columns)
        if (advTools::Assert(c >= 0 && c < GetNbColumns()))
            m_primary.push_back(c);
}

void sqlTable::SetPrimaryColumn(int column)
{
    SetPrimaryColumns(sqlIndexArray{column});
}

// The key's order becomes the order of the columns in the table.
void sqlTable::SetPrimaryFromStyle()
{
    m_primary.clear();
    for (int c = 0; c < GetNbColumns(); ++c)
        if (m_columns->GetStyle(c) & sqlField::kStylePrimary)
            m_primary.push_back(c);
}

// Returns true when duplicates exist. The rows are left sorted by the primary key, so a caller
// that needs the former order must save it first.
bool sqlTable::CheckPrimaryDuplicates(advMessage* sink)
{
    wxString order;
    // Sorting brings equal keys together, so comparing each row with the one before is enough. The
    // text returned in `order` is not used.
    OrderByPrimary(order, true, true);
    int found = 0;
    wxString listed;
    wxString previous;
    for (int j = 0; j < GetNbRows(); ++j)
    {
        const wxString key = GetPrimaryText(j, "|");
        // The first row has no predecessor, and an empty key there would equal the initial
        // `previous`. Three rows sharing a key count as two duplicates.
        if (j > 0 && key == previous)
        {
            ++found;
            // Counting goes on past the limit: 25 duplicates are reported as 25, with 20 listed
            // and then "...".
            if (found <= kListedDuplicates)
                listed += (found > 1 ? "; " : "") + wxString::Format("%-d ", j) + key;
        }
        previous = key;
    }
    if (!found)
        return false;
    if (found > kListedDuplicates)
        listed += "; ...";
    // One report for the whole table, however many rows share a key.
    const wxString message = wxString::Format("sqlTable::CheckPrimaryDuplicates : Erreur Primary : %d doublon(s) "
                                              "dans la table %s : ",
                                              found, m_name) +
                             listed;
    if (sink)
        sink->AddLineError(message);
    else
        advPrompt::Box(message, "Erreur", wxOK | wxICON_ERROR | wxCENTRE);
    return true;
}

// The table owns its foreign keys: they are deleted here, and pointers to them kept elsewhere
// become invalid.
void sqlTable::RemoveAllForeignKeys()
{
    for (sqlForeignKey* key : m_foreignKeys)
    {
        key->m_columns.clear();
        key->m_referencedColumns.clear();
        delete key;
    }
    m_foreignKeys.clear();
}
