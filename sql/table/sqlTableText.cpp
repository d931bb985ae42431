// The text forms of a table: separated-value lines and CSV files, XML
// elements, display lines, tables built from pasted text, and the comparison
// of two tables (the dump form is in sqlTableDump.cpp).
#include <algorithm>
#include <charconv>
#include <string>
#include <typeinfo>

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/txtstrm.h>
#include <wx/xml/xml.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "sqlChrono.h"
#include "sqlTable.h"

namespace
{
// The canonical text of a row's cell; empty for a null or a missing value.
wxString CellText(const sqlRow* row, int column)
{
    const sqlData* value = row->GetData(column);
    return value && !value->IsNull() ? value->UnLoad() : wxString();
}

// The same without copying a text value's string: other values write their
// text into `scratch`. The result lives as long as the row and the scratch.
const wxString& CellTextRef(const sqlRow* row, int column, wxString& scratch)
{
    static const wxString empty;
    const sqlData* value = row->GetData(column);
    if (!value || value->IsNull())
        return empty;
    if (value->IsString())
    {
        const std::type_info& type = typeid(*value);
        if (type == typeid(sqlChar) || type == typeid(sqlCharNumber))
            return static_cast<const sqlChar*>(value)->GetText();
    }
    scratch = value->UnLoad();
    return scratch;
}

// Appends ASCII characters (digits) to a text.
void AppendAscii(wxString& out, const char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out += static_cast<wxChar>(text[i]);
}

// Where separated-value lines go: a text, or the bytes of a file in UTF-8
// or Windows-1252.
struct TextOutput
{
    wxString& out;
    void Add(const wxString& text) { out += text; }
    void Add(wxUniChar c) { out += c; }
    void AddAscii(const char* text, size_t n) { AppendAscii(out, text, n); }
};

struct ByteOutput
{
    std::string& out;
    bool utf8;
    // Fields whose Windows-1252 bytes lost characters the set cannot hold
    // (written "?").
    int lostFields = 0;

    void Add(const wxString& text) { Append(text, true); }
    void Add(wxUniChar c)
    {
        if (c.IsAscii())
            out += static_cast<char>(c.GetValue());
        else
            Append(wxString(c), false);
    }
    void AddAscii(const char* text, size_t n) { out.append(text, n); }

private:
    void Append(const wxString& text, bool field)
    {
        // Most texts are ASCII, whose bytes are the same in both sets.
        const wchar_t* p = text.wc_str();
        const size_t n = text.length();
        size_t ascii = 0;
        while (ascii < n && p[ascii] >= 0 && p[ascii] < 0x80)
            ++ascii;
        if (ascii < n)
        {
            bool whole = true;
            out += utf8 ? advCharset::ToUTF8(text) : advCharset::ToCP1252(text, '?', &whole);
            if (!whole && field)
                ++lostFields;
            return;
        }
        const size_t at = out.size();
        out.resize(at + n);
        for (size_t i = 0; i < n; ++i)
            out[at + i] = static_cast<char>(p[i]);
    }
};

// Appends a CSV field. Only a text that would otherwise break the line
// structure is quoted (RFC 4180); every other text goes out unchanged.
template <typename Output>
void AppendCsvField(Output& out, const wxString& text, wxUniChar separator)
{
    bool quote = false;
    for (wxString::const_iterator it = text.begin(); it != text.end() && !quote; ++it)
    {
        const wxUniChar c = *it;
        quote = c == separator || c == '"' || c == '\n' || c == '\r';
    }
    if (!quote)
    {
        out.Add(text);
        return;
    }
    wxString quoted;
    quoted.reserve(text.length() + 4);
    quoted += '"';
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        if (*it == '"')
            quoted += '"';
        quoted += *it;
    }
    quoted += '"';
    out.Add(quoted);
}

// Whether the value's canonical text is its integer in decimal digits (the
// integer classes and the time and rank classes built on them).
bool IsDecimalInteger(const sqlData& value)
{
    if (!value.IsNumber() || value.IsDouble())
        return false;
    const std::type_info& type = typeid(value);
    return type == typeid(sqlLong) || type == typeid(sqlChrono) || type == typeid(sqlRanking) ||
           type == typeid(sqlShort) || type == typeid(sqlChronoInv);
}

// Appends the CSV field of a cell. Integers are written without a string
// of their own, since exports are mostly numbers.
template <typename Output>
void AppendCsvCell(Output& out, const sqlRow* row, int column, wxUniChar separator, wxString& scratch)
{
    const sqlData* value = row->GetData(column);
    if (!value || value->IsNull())
        return;
    if (IsDecimalInteger(*value))
    {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, value->GetLong()).ptr;
        if (std::find(static_cast<const char*>(digits), end, separator) == end)
        {
            out.AddAscii(digits, static_cast<size_t>(end - digits));
            return;
        }
    }
    AppendCsvField(out, CellTextRef(row, column, scratch), separator);
}

// One separated-value line over the columns, without its line end: the
// header for row -1.
template <typename Columns, typename Output>
bool AppendCsvLine(const sqlTable& table, Output& out, int row, const Columns& columns, wxUniChar separator)
{
    if (row == -1)
    {
        for (int c : columns)
        {
            AppendCsvField(out, table.GetColumnName(c), separator);
            out.Add(separator);
        }
        return true;
    }
    if (!advTools::Assert(row >= 0 && row < table.GetNbRows()))
        return false;
    const sqlRow* r = table.GetRow(row);
    wxString scratch;
    for (int c : columns)
    {
        AppendCsvCell(out, r, c, separator, scratch);
        out.Add(separator);
    }
    return true;
}

// Every column index in order, as a range.
struct AllColumns
{
    struct Iterator
    {
        int i;
        int operator*() const { return i; }
        Iterator& operator++()
        {
            ++i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return i != other.i; }
    };
    int count;
    Iterator begin() const { return {0}; }
    Iterator end() const { return {count}; }
};

// Every line of the CSV form, each followed by the line end.
template <typename Output>
void AppendCsvLines(const sqlTable& table, Output& out, wxUniChar separator, const wxString& lineEnd)
{
    const AllColumns columns{table.GetNbColumns()};
    for (int r = -1; r < table.GetNbRows(); ++r)
    {
        AppendCsvLine(table, out, r, columns, separator);
        out.Add(lineEnd);
    }
}

// The bytes of a CSV file in the encoding, with the number of fields that
// lost characters the encoding cannot hold; false when the text cannot be
// converted at all.
bool CsvFileBytes(const sqlTable& table, wxUniChar separator, wxFontEncoding encoding, std::string& bytes,
                  int& lostFields)
{
    const wxString lineEnd = "\r\n";
    lostFields = 0;
    switch (encoding)
    {
    case wxFONTENCODING_UTF8:
    case wxFONTENCODING_SYSTEM:
    case wxFONTENCODING_DEFAULT:
    case wxFONTENCODING_CP1252:
    {
        bytes.reserve(static_cast<size_t>(table.GetNbRows() + 1) * static_cast<size_t>(table.GetNbColumns() + 1) * 8);
        ByteOutput out{bytes, encoding == wxFONTENCODING_UTF8};
        AppendCsvLines(table, out, separator, lineEnd);
        lostFields = out.lostFields;
        return true;
    }
    default:
    {
        wxString text;
        TextOutput out{text};
        AppendCsvLines(table, out, separator, lineEnd);
        const wxCSConv conv(encoding);
        const wxCharBuffer converted = text.mb_str(conv);
        // A failed conversion gives no bytes: never an empty file for a table.
        if (converted.length() == 0 && !text.empty())
            return false;
        bytes.assign(converted.data(), converted.length());
        return true;
    }
    }
}

// The text of an XML element's first text (or CDATA) child.
wxString ElementText(const wxXmlNode* element)
{
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            return child->GetContent();
    return wxString();
}

} // namespace

// ---------------------------------------------------------------- separated values and CSV

wxString sqlTable::GetCsvLine(int row, wxUniChar separator) const
{
    wxString line;
    TextOutput out{line};
    if (!AppendCsvLine(*this, out, row, AllColumns{GetNbColumns()}, separator))
        return wxString();
    line += '\n';
    return line;
}

wxString sqlTable::GetCsvVisibleLine(int row, wxUniChar separator) const
{
    wxString line;
    TextOutput out{line};
    if (!AppendCsvLine(*this, out, row, m_visible, separator))
        return wxString();
    line += '\n';
    return line;
}

int sqlTable::AppendCsv(wxString& text, wxUniChar separator) const
{
    TextOutput out{text};
    AppendCsvLines(*this, out, separator, "\n");
    return GetNbRows();
}

int sqlTable::WriteCsv(wxTextOutputStream& stream, wxUniChar separator) const
{
    // The line ends are written as they are, and a line end inside a quoted
    // field stays what it was: the stream must not translate either.
    const wxEOL mode = stream.GetMode();
    stream.SetMode(wxEOL_UNIX);
    const AllColumns columns{GetNbColumns()};
    wxString line;
    TextOutput out{line};
    for (int r = -1; r < GetNbRows(); ++r)
    {
        line.clear();
        AppendCsvLine(*this, out, r, columns, separator);
        line += "\r\n";
        stream.WriteString(line);
    }
    stream.SetMode(mode);
    return GetNbRows();
}

bool sqlTable::ExportCSV(const wxString& fileName, wxFontEncoding encoding, wxUniChar separator,
                         advMessage* sink) const
{
    std::string bytes;
    int lostFields = 0;
    if (!CsvFileBytes(*this, separator, encoding, bytes, lostFields))
        return false;
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(fileName, "wb"))
            return false;
    }
    const bool written = file.Write(bytes.data(), bytes.size()) == bytes.size();
    if (!file.Close() || !written)
        return false;
    if (lostFields > 0)
    {
        // The file is complete; the user learns that some texts changed.
        const wxString message = wxString::Format(L"ExportCSV : %d cellule(s) de \"%s\" contiennent des caract\u00e8res "
                                                  L"absents de Windows-1252, \u00e9crits \"?\" dans %s",
                                                  lostFields, m_name, fileName);
        if (sink)
            sink->AddLineWarning(message);
        else
            advPrompt::Box(message, "Attention", wxOK | wxICON_WARNING);
    }
    return true;
}

// ---------------------------------------------------------------- XML element

bool sqlTable::ExportXML(wxXmlNode* parent) const
{
    if (!advTools::Assert(parent != nullptr))
        return false;
    auto* table = new wxXmlNode(wxXML_ELEMENT_NODE, "table");
    table->AddAttribute("name", m_name);
    parent->AddChild(table);
    const int columns = GetNbColumns();
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlRow* row = GetRow(r);
        auto* rowNode = new wxXmlNode(wxXML_ELEMENT_NODE, "row");
        table->AddChild(rowNode);
        for (int c = 0; c < columns; ++c)
        {
            auto* cell = new wxXmlNode(wxXML_ELEMENT_NODE, GetColumnName(c));
            cell->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), CellText(row, c)));
            rowNode->AddChild(cell);
        }
    }
    return true;
}

bool sqlTable::ImportXML(const wxXmlNode* table)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    for (const wxXmlNode* row = table->GetChildren(); row; row = row->GetNext())
    {
        // Comments and white space between the rows are not rows.
        if (row->GetType() != wxXML_ELEMENT_NODE)
            continue;
        m_columns->SetNull(-1, true);
        for (const wxXmlNode* cell = row->GetChildren(); cell; cell = cell->GetNext())
        {
            if (cell->GetType() != wxXML_ELEMENT_NODE)
                continue;
            const int c = GetIndexColumn(cell->GetName());
            const wxString text = c >= 0 ? ElementText(cell) : wxString();
            // An empty text is a null, which the field already holds.
            if (!text.empty())
                m_columns->GetField(c)->Load(text);
        }
        AddRow(m_columns);
    }
    return true;
}

// ---------------------------------------------------------------- display lines

wxString sqlTable::GetRowText(int row, const wxString& separator) const
{
    wxString out;
    const sqlRow* r = row >= 0 && row < GetNbRows() ? GetRow(row) : nullptr;
    for (int c = 0; c < GetNbColumns(); ++c)
    {
        if (c)
            out += separator;
        if (!r)
            out += GetColumnName(c);
        else if (const sqlData* value = r->GetData(c))
            out += value->Format(wxString(), wxString());
    }
    return out;
}

wxString sqlTable::GetDumpWithIds(const wxString& separator, int count) const
{
    wxString out = "rowID" + separator + GetRowText(-1, separator) + "\n";
    const int n = count < 0 ? GetNbRows() : std::min(count, GetNbRows());
    for (int r = 0; r < n; ++r)
        out += wxString::Format("%-d", GetRowId(r)) + separator + GetRowText(r, separator) + "\n";
    return out;
}

void sqlTable::GetRowLines(wxArrayString& list, const wxString& separator) const
{
    for (int r = 0; r < GetNbRows(); ++r)
    {
        wxString line;
        for (int c = 0; c < GetNbColumns(); ++c)
        {
            if (c)
                line += separator;
            line += IsCellNull(c, r) ? wxString(" ") : GetCell(c, r, wxString(), wxString());
        }
        list.Add(line);
    }
}

// ---------------------------------------------------------------- tables from text

bool sqlTable::AddRowFromText(const wxString& line, wxUniChar separator)
{
    wxArrayString parts;
    advString::Split(parts, line, separator, advString::TRIM_BOTH);
    if (static_cast<int>(parts.size()) != GetNbColumns())
        return false;
    m_columns->SetNull(-1, true);
    for (size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].empty())
            m_columns->GetField(static_cast<int>(i))->Load(parts[i]);
    AddRow(m_columns);
    return true;
}

sqlTable* sqlTable::CreateFromText(const wxString& text, const wxString& lineSeparators,
                                   const wxString& columnSeparators)
{
    auto* table = new sqlTable();
    table->AddColumnChar("Column1", 1);
    wxArrayString lines;
    advString::Tokenize(lines, text, lineSeparators, advString::TRIM_NONE);
    for (const wxString& line : lines)
    {
        wxArrayString parts;
        advString::Tokenize(parts, line, columnSeparators, advString::TRIM_BOTH);
        const int r = table->AddRow();
        for (size_t j = 0; j < parts.size(); ++j)
        {
            const int c = static_cast<int>(j);
            if (c >= table->GetNbColumns())
                table->AddColumnChar(wxString::Format("Column%d", c + 1), 1);
            table->GetCellData(c, r)->Load(parts[j]);
        }
    }
    return table;
}

// ---------------------------------------------------------------- comparison

bool sqlTable::CompareTable(const sqlTable* other, wxString& message) const
{
    if (!other)
    {
        message = "Table 2 vide";
        return false;
    }
    if (GetNbColumns() != other->GetNbColumns())
    {
        message = wxString::Format(wxString::FromUTF8("Nombre de Colonnes différent : Table 1 = %-d, Table 2 = %-d"),
                                   GetNbColumns(), other->GetNbColumns());
        return false;
    }
    struct Property
    {
        const char* head; // UTF-8
        wxString (sqlTable::*get)(int) const;
    };
    static const Property properties[] = {
        {"Nom de la colonne %-d différent : Table 1 = ", &sqlTable::GetColumnName},
        {"Libellé de la colonne %-d différent : Table 1 = ", &sqlTable::GetColumnLabel},
        {"Type de la colonne %-d différent : Table 1 = ", &sqlTable::GetColumnTypeName},
    };
    for (int c = 0; c < GetNbColumns(); ++c)
        for (const Property& p : properties)
        {
            const wxString mine = (this->*p.get)(c), theirs = (other->*p.get)(c);
            if (mine != theirs)
            {
                message = wxString::Format(wxString::FromUTF8(p.head), c + 1) + mine + ", Table 2 = " + theirs;
                return false;
            }
        }
    if (GetNbRows() != other->GetNbRows())
    {
        message = wxString::Format(wxString::FromUTF8("Nombre de Ligne différent : Table 1 = %-d, Table 2 = %-d"),
                                   GetNbRows(), other->GetNbRows());
        return false;
    }
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlRow* mine = GetRow(r);
        const sqlRow* theirs = other->GetRow(r);
        for (int c = 0; c < GetNbColumns(); ++c)
        {
            const wxString a = CellText(mine, c), b = CellText(theirs, c);
            if (a != b)
            {
                message = wxString::Format(wxString::FromUTF8("Cellule (Colonne %-d, Ligne %-d) différente : Table 1 = "),
                                           c + 1, r + 1) +
                          a + ", Table 2 = " + b;
                return false;
            }
        }
    }
    return true;
}
