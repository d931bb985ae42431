/*
 * Turns the attributes of a board's XML node into usable values and converts between stored
 * values, dialog choices and displayed text. ReadMatrix reads through Setting and SettingInt, then
 * lets ClampMatrix correct the sizes in place and keeps its message. The functions share no state,
 * so no order of calls is needed.
 */
#include "vpeBoardRules.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/xml/xml.h>

#include "advString.h"

namespace vpeBoardRules
{
wxString Setting(const wxXmlNode* node, const wxString& name, const wxString& def)
{
    wxString value;
    return node && node->GetAttribute(name, &value) ? value : def;
}

int SettingInt(const wxXmlNode* node, const wxString& name, int def)
{
    wxString value;
    if (!node || !node->GetAttribute(name, &value))
        return def;
    // Held to the int range before the cast, so that a value read as 5000000000 gives INT32_MAX
    // and not a wrapped number.
    const int64_t read = advString::LeadingInteger(value);
    return static_cast<int>(std::clamp<int64_t>(read, INT32_MIN, INT32_MAX));
}

Matrix ReadMatrix(const wxXmlNode* node)
{
    Matrix matrix;
    matrix.rows = SettingInt(node, "row", 7);
    matrix.columns = SettingInt(node, "col", 20);
    matrix.blocUnit = SettingInt(node, "bloc_unit", 16);
    matrix.target = Setting(node, "target", wxString());
    matrix.clamped = ClampMatrix(matrix.rows, matrix.columns);
    return matrix;
}

wxString ClampMatrix(int& rows, int& columns)
{
    const int r = std::clamp(rows, 0, kMaxRows);
    const int c = std::clamp(columns, 0, kMaxColumns);
    // Built from the sizes as they came in, so before they are overwritten: 7000 x 20 becomes 64 x
    // 20 with a message.
    wxString message;
    if (r != rows || c != columns)
        message = wxString::Format(wxString::FromUTF8("Tableau %d x %d ramené à %d x %d (au plus %d x %d)"), rows,
                                   columns, r, c, kMaxRows, kMaxColumns);
    rows = r;
    columns = c;
    return message;
}

std::vector<wxString> RunningTimeLabels()
{
    return {"Seconde", "1/10 de Seconde", "Aucun"};
}

int RunningTimeChoice(int milliseconds)
{
    if (milliseconds <= 0)
        return 2;
    // A stored 250 reads as seconds, and RunningTimeValue then gives 1000 for it.
    return milliseconds == 100 ? 1 : 0;
}

int RunningTimeValue(int choice)
{
    switch (choice)
    {
    case 2: return 0;
    case 1: return 100;
    default: return 1000;
    }
}

wxString MessageToLines(const wxString& stored)
{
    wxString lines(stored);
    lines.Replace("|", "\n");
    return lines;
}

wxString LinesToMessage(const wxString& text)
{
    wxString stored(text);
    // CR LF goes first: replaced one by one, its two characters would give "||", an extra blank
    // line.
    stored.Replace("\r\n", "|");
    stored.Replace("\r", "|");
    stored.Replace("\n", "|");
    return stored;
}

std::vector<wxString> MessageRows(const wxString& stored, int columns)
{
    wxArrayString lines;
    advString::Split(lines, stored, '|');
    // A negative width means that no row is cut.
    std::vector<wxString> rows;
    for (const wxString& line : lines)
        rows.push_back(columns >= 0 && line.length() > static_cast<size_t>(columns) ? line.Left(columns) : line);
    return rows;
}
} // namespace vpeBoardRules
