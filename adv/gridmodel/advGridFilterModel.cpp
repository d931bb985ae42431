#include "advGridFilterModel.h"

#include <algorithm>

#include <wx/tokenzr.h>

#include "sqlData.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace advGridFilterModel
{
namespace filterDetail
{
// A text read wholly as a decimal number, "," read as ".".
bool ReadNumber(const wxString& text, double& value)
{
    wxString copy = text;
    copy.Trim(true).Trim(false);
    if (copy.empty())
        return false;
    copy.Replace(",", ".");
    return copy.ToCDouble(&value);
}

// The filter's alternatives, each trimmed; empty ones kept wherever they
// stand ("A|" is A and the empty value).
std::vector<wxString> Alternatives(const wxString& filter)
{
    std::vector<wxString> out;
    wxStringTokenizer alternatives(filter, "|", wxTOKEN_RET_EMPTY_ALL);
    while (alternatives.HasMoreTokens())
    {
        wxString alternative = alternatives.GetNextToken();
        out.push_back(alternative.Trim(true).Trim(false));
    }
    return out;
}

struct SourceFilter
{
    int column; // source column index
    const sqlField* field;
    wxString filter;
};

bool KeepRow(const sqlTable& table, int row, void* data)
{
    const auto& columns = *static_cast<const std::vector<SourceFilter>*>(data);
    for (const SourceFilter& c : columns)
    {
        const sqlData* cell = table.GetCellData(c.column, row);
        const wxString text = !cell || cell->IsNull() ? wxString() : cell->Format(c.field->GetFormat());
        if (!Matches(c.filter, text))
            return false;
    }
    return true;
}

struct Search
{
    wxString text; // upper-cased without case
    bool matchCase;
    bool startsWith;
};

bool ValueFound(const wxString& value, const Search& search)
{
    const int at = (search.matchCase ? value : value.Upper()).Find(search.text);
    return search.startsWith ? at == 0 : at != wxNOT_FOUND;
}

bool KeepValue(const sqlTable& table, int row, void* data)
{
    const sqlData* cell = table.GetCellData(0, row);
    return ValueFound(!cell || cell->IsNull() ? wxString() : cell->Format(), *static_cast<const Search*>(data));
}
} // namespace filterDetail

using namespace filterDetail;

bool Matches(const wxString& filter, const wxString& text)
{
    // Only a decimal text compares as a number: "013" stays a text, and a
    // time such as 1:02.34 (not a number as a whole) matches its own text.
    double number = 0.0;
    const bool numeric = (text.Contains(".") || text.Contains(",")) && ReadNumber(text, number);
    for (const wxString& alternative : Alternatives(filter))
    {
        double wanted = 0.0;
        if (numeric && ReadNumber(alternative, wanted))
        {
            if (wanted == number)
                return true;
        }
        else if (alternative == text)
            return true;
    }
    return false;
}

sqlTable* FilterView(const sqlTable& source, const std::vector<ColumnFilter>& filters)
{
    std::vector<SourceFilter> columns;
    for (const ColumnFilter& f : filters)
    {
        const int column = source.GetIndexColumn(f.column);
        if (!f.filter.empty() && column >= 0)
            columns.push_back({column, source.GetColumn(column), f.filter});
    }
    return source.ViewWhereFunction(&KeepRow, &columns);
}

std::vector<int> PreselectedRows(const std::vector<wxString>& listed, const wxString& filter)
{
    // Read as the filter is matched, so that every value it keeps is ticked
    // again (the empty value at the end of "A|" too).
    std::vector<wxString> wanted = Alternatives(filter);
    std::vector<int> rows;
    for (size_t r = 0; r < listed.size() && !wanted.empty(); ++r)
    {
        const auto found = std::find(wanted.begin(), wanted.end(), listed[r]);
        if (found == wanted.end())
            continue;
        rows.push_back(static_cast<int>(r));
        wanted.erase(found);
    }
    return rows;
}

wxString FilterText(const std::vector<wxString>& chosen)
{
    wxString text;
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        // Joined by position, not by what came before: an empty value keeps
        // its place among the others.
        if (i > 0)
            text += "|";
        text += chosen[i];
    }
    // The empty value alone: two empty alternatives, which match empty cells
    // only, where an empty text would clear the filter.
    if (chosen.size() == 1 && text.empty())
        text = "|";
    return text;
}

bool SearchMatches(const wxString& value, const wxString& typed, bool matchCase, bool startsWith)
{
    return ValueFound(value, Search{matchCase ? typed : typed.Upper(), matchCase, startsWith});
}

sqlTable* SearchView(const sqlTable& values, const wxString& typed, bool matchCase, bool startsWith)
{
    Search search{matchCase ? typed : typed.Upper(), matchCase, startsWith};
    return values.ViewWhereFunction(&KeepValue, &search);
}
} // namespace advGridFilterModel
