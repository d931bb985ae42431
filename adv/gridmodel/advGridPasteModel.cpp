#include "advGridPasteModel.h"

#include <wx/arrstr.h>

#include "advString.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace advGridPasteModel
{
namespace
{
const wxString kUnmappedPrefix = "_col";
constexpr int kPasteColumnWidth = 12;

// The name and label of a header field: the first target whose name, else
// whose label, is the field; without one the field in double quotes.
void MatchHeader(const sqlTable& targets, const wxString& field, wxString& name, wxString& label)
{
    name = label = "\"" + field + "\"";
    for (int r = 0; r < targets.GetNbRows(); ++r)
    {
        const wxString targetName = targets.GetCell(0, r);
        const wxString targetLabel = targets.GetCell(1, r);
        // A separator is no target.
        if (targetName.empty())
            continue;
        if (targetName == field || targetLabel == field)
        {
            name = targetName;
            label = targetLabel;
            return;
        }
    }
}
} // namespace

void InitTargets(sqlTable& targets)
{
    for (const char* column : {"Name", "Label"})
        targets.SetColumnWidth(targets.AddColumnChar(column), 1);
}

void AddTarget(sqlTable& targets, const wxString& name, const wxString& label)
{
    sqlRecord* record = targets.GetRecord();
    record->SetNull(-1, true);
    record->Set(0, name);
    record->Set(1, label);
    targets.AddRow(record);
}

wxChar Delimiter(bool semicolon, bool special, const wxString& specialText)
{
    if (semicolon)
        return ';';
    if (special && !specialText.empty())
        return specialText[0];
    return '\t';
}

bool Parse(const wxString& text, wxChar delimiter, bool header, const sqlTable& targets, sqlTable& paste)
{
    wxArrayString lines;
    advString::Split(lines, text, '\n', advString::TRIM_NONE);
    if (lines.empty())
        return false;

    wxArrayString fields;
    advString::Split(fields, lines[0], delimiter, advString::TRIM_BOTH);
    paste.RemoveAllRows();
    if (paste.GetNbColumns() > 0)
        paste.RemoveColumnAt(0, paste.GetNbColumns());
    for (size_t i = 0; i < fields.size(); ++i)
    {
        wxString name = wxString::Format("_col_%zu", i);
        wxString label = wxString::Format("col%zu", i + 1);
        if (header)
            MatchHeader(targets, fields[i], name, label);
        const int column = paste.AddColumnChar(name, kPasteColumnWidth);
        paste.SetColumnLabel(column, label);
    }

    const size_t columns = static_cast<size_t>(paste.GetNbColumns());
    sqlRecord* record = paste.GetRecord();
    for (size_t k = header ? 1 : 0; k < lines.size(); ++k)
    {
        record->SetNull(-1, true);
        advString::Split(fields, lines[k], delimiter, advString::TRIM_BOTH);
        for (size_t i = 0; i < fields.size() && i < columns; ++i)
            record->Set(static_cast<int>(i), fields[i]);
        paste.AddRow(record);
    }
    paste.ClearVisibleColumns();
    return true;
}

bool MapColumn(sqlTable& paste, int column, const sqlTable& targets, int target)
{
    if (column < 0 || column >= paste.GetNbColumns() || target < 0 || target >= targets.GetNbRows() ||
        target >= kChoosableTargets)
        return false;
    paste.SetColumnName(column, targets.GetCell(0, target));
    paste.SetColumnLabel(column, targets.GetCell(1, target));
    return true;
}

int FirstUnmappedColumn(const sqlTable& paste)
{
    for (int c = 0; c < paste.GetNbColumns(); ++c)
        if (paste.GetColumnName(c).StartsWith(kUnmappedPrefix))
            return c;
    return -1;
}

wxString UnmappedMessage(int column)
{
    return wxString::Format("Aucune Concordance pour la colonne %d !", column + 1);
}

std::vector<MenuEntry> MenuEntries(const sqlTable& targets, const sqlTable& paste, int column)
{
    std::vector<MenuEntry> entries;
    const wxString current = column >= 0 && column < paste.GetNbColumns() ? paste.GetColumnName(column) : wxString();
    for (int r = 0; r < targets.GetNbRows(); ++r)
    {
        MenuEntry entry;
        entry.target = r;
        const wxString name = targets.GetCell(0, r);
        entry.separator = name.empty();
        if (!entry.separator)
        {
            entry.label = targets.GetCell(1, r);
            entry.checked = name == current;
            entry.choosable = r < kChoosableTargets;
        }
        entries.push_back(entry);
    }
    return entries;
}
} // namespace advGridPasteModel
