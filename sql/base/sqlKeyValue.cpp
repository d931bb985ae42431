// Key-value tables: entries by key through the "Key" row map, typed readers,
// owned objects, and the control-character text form in which a dictionary
// (with whole tables inside) travels as one string.
#include "sqlKeyValue.h"

#include <algorithm>
#include <set>
#include <vector>

#include <wx/arrstr.h>

#include "advString.h"
#include "advTools.h"
#include "sqlBase.h"
#include "sqlChrono.h"

// Keeps a dictionary as a three-column table: a key, a text value, and an object pointer whose
// kind is told by a tag in the value. Setters go through Entry, which finds or creates the row,
// and keyed readers through FindEntry; both rely on the "Key" row map matching the rows. Typed
// readers pass through Tagged, which checks tag and class before casting. ToString and FromString
// turn the entries into one string and back, with WriteTable and ReadTable handling nested tables,
// so a change to the format has to be made on both sides.
wxIMPLEMENT_DYNAMIC_CLASS(sqlKeyValue, sqlTable);

// Stored in the value cell next to an object pointer. The same text in an entry without an object
// is plain text, since readers look at the object cell first.
const char* const sqlKeyValue::kTagTable = "<table>";
const char* const sqlKeyValue::kTagBase = "<base>";
const char* const sqlKeyValue::kTagKeyValue = "<key_value>";
const char* const sqlKeyValue::kTagObject = "<object>";

namespace
{
// Column positions; they must follow the order in which MakeColumns adds the columns.
enum KeyValueColumn
{
    kKey = 0,
    kValue = 1,
    kObject = 2
};

// Control characters of the text form.
constexpr wxChar kEntryEnd = 0x01;
constexpr wxChar kKeyEnd = 0x02;
constexpr wxChar kTableMark = 0x03;
constexpr wxChar kHeaderMark = 0x04;
constexpr wxChar kColumnMark = 0x05;
constexpr wxChar kTextEnd = 0x06;
constexpr wxChar kFieldEnd = '\t';
constexpr wxChar kLineEnd = '\r';

// Every split of the text form keeps its parts whole: the characters that
// cut it never occur inside a part (they are escaped), so blanks and empty
// parts at either end are data.
wxArrayString SplitWhole(const wxString& text, wxChar separator)
{
    // A row of two cells is written as "a", tab, "b", tab and ReadTable expects two parts back, so
    // a closing separator must not produce an extra empty part.
    wxArrayString parts;
    advString::Split(parts, text, separator, advString::TRIM_NONE);
    return parts;
}

long LeadingLong(const wxString& text)
{
    return static_cast<long>(sqlLong::LeadingInteger(text));
}

bool IsObjectTag(const wxString& tag)
{
    // kTagObject is left out on purpose of the test: an object filed with SetObject is not deleted
    // by the destructor, whatever SetOwnsObjects was given.
    return tag == sqlKeyValue::kTagTable || tag == sqlKeyValue::kTagBase || tag == sqlKeyValue::kTagKeyValue;
}
} // namespace

// ---------------------------------------------------------------- construction

sqlKeyValue::sqlKeyValue(const wxString& name) : sqlTable(name)
{
    MakeColumns();
    AddRowMap("Key");
}

sqlKeyValue::sqlKeyValue(const sqlTable& table) : sqlTable(table.GetName())
{
    MakeColumns();
    // AppendRows also creates the "Key" map, so it is not added here.
    AppendRows(table);
}

sqlKeyValue::~sqlKeyValue()
{
    if (!m_ownsObjects)
        return;
    // An object filed under two keys dies once.
    std::set<wxObject*> deleted;
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlRow* row = GetRow(r);
        wxObject* object = GetRowCellObject(row, kObject);
        if (object && IsObjectTag(ValueOf(row)) && deleted.insert(object).second)
            delete object;
    }
}

void sqlKeyValue::MakeColumns()
{
    AddColumnChar("Key", 1);
    AddColumnChar("Value", 1);
    AddColumnObject("Object");
}

sqlKeyValue& sqlKeyValue::SetOwnsObjects(bool owns)
{
    m_ownsObjects = owns;
    return *this;
}

sqlKeyValue& sqlKeyValue::AppendRows(const sqlTable& table)
{
    advTools::Assert(table.GetNbColumns() == 3 && table.GetColumnName(kKey) == "Key" &&
                     table.GetColumnName(kValue) == "Value" && table.GetColumnName(kObject) == "Object");
    // The map is dropped while rows are added in bulk and rebuilt afterwards, so that it covers
    // the old and the new rows. Keys are not compared here, so an appended row does not replace an
    // entry with the same key.
    RemoveRowMap("Key");
    AddRows(&table, false);
    AddRowMap("Key");
    return *this;
}

// ---------------------------------------------------------------- entries

sqlRow* sqlKeyValue::FindEntry(const wxString& key) const
{
    return FindRowByMap("Key", key);
}

// Finds the row of a key or appends one with a null value and no object, so the setters need not
// care whether the key exists. A new row is built in the table's own record, whose former contents
// are lost.
sqlRow* sqlKeyValue::Entry(const wxString& key)
{
    if (sqlRow* row = FindEntry(key))
        return row;
    sqlRecord* record = GetRecord();
    record->SetNull(-1, true);
    record->SetObject(kObject, nullptr);
    if (!key.empty())
        record->GetField(kKey)->Load(key);
    sqlRow* row = GetRow(AddRow(record));
    // Without this step FindEntry would miss the new row, and the next setter for the same key
    // would add a second one.
    AddRowToMaps(row);
    return row;
}

wxString sqlKeyValue::ValueOf(const sqlRow* row) const
{
    const sqlData* value = row ? row->GetData(kValue) : nullptr;
    return value ? value->UnLoad() : wxString();
}

sqlKeyValue& sqlKeyValue::SetText(const wxString& key, const wxString& text)
{
    SetRowCell(Entry(key), kValue, text);
    return *this;
}

sqlKeyValue& sqlKeyValue::SetInt(const wxString& key, long value)
{
    return SetText(key, advString::FromLong(value));
}

// The object pointer that was in the cell is overwritten, not deleted; a caller replacing an owned
// object has to deal with the old one first, as ReadEntry does.
sqlKeyValue& sqlKeyValue::SetTagged(const wxString& key, const char* tag, wxObject* object)
{
    sqlRow* row = Entry(key);
    SetRowCell(row, kValue, tag);
    SetRowCellObject(row, kObject, object);
    return *this;
}

sqlKeyValue& sqlKeyValue::SetObject(const wxString& key, wxObject* object)
{
    return SetTagged(key, kTagObject, object);
}

sqlKeyValue& sqlKeyValue::SetKeyValue(const wxString& key, sqlKeyValue* values)
{
    return SetTagged(key, kTagKeyValue, values);
}

sqlKeyValue& sqlKeyValue::SetBase(const wxString& key, sqlBase* base)
{
    return SetTagged(key, kTagBase, base);
}

sqlKeyValue& sqlKeyValue::SetTable(const wxString& key, sqlTable* table)
{
    return SetTagged(key, kTagTable, table);
}

sqlKeyValue& sqlKeyValue::Remove(const wxString& key)
{
    if (sqlRow* row = FindEntry(key))
        RemoveRowAt(GetRowIndex(row));
    return *this;
}

// ---------------------------------------------------------------- reading

template <typename Class>
Class* sqlKeyValue::Tagged(const sqlRow* row, const char* tag, bool check) const
{
    // No entry or no object gives null without an assertion, even when `check` is set; the
    // assertion is for an object of the wrong kind. A sqlKeyValue filed under kTagTable passes as
    // a sqlTable, since it derives from it, but filed under kTagKeyValue it is refused by GetTable
    // because the tag differs.
    wxObject* object = row ? GetRowCellObject(row, kObject) : nullptr;
    if (!object)
        return nullptr;
    // An object of another kind is never handed out as this one.
    Class* typed =
        ValueOf(row) == tag && object->IsKindOf(wxCLASSINFO(Class)) ? static_cast<Class*>(object) : nullptr;
    if (check)
        advTools::Assert(typed != nullptr);
    return typed;
}

wxString sqlKeyValue::GetText(const wxString& key, const wxString& def) const
{
    const sqlRow* row = FindEntry(key);
    const sqlData* value = row ? row->GetData(kValue) : nullptr;
    return value && !value->IsNull() ? value->UnLoad() : def;
}

long sqlKeyValue::GetInt(const wxString& key, long def) const
{
    const sqlRow* row = FindEntry(key);
    // The default stands for a missing key alone; an entry with a null value is converted from
    // empty text. GetIntAt differs, giving its default for a null value too.
    return row ? LeadingLong(ValueOf(row)) : def;
}

bool sqlKeyValue::GetBool(const wxString& key, bool def) const
{
    return FindEntry(key) ? GetInt(key, 0) != 0 : def;
}

wxObject* sqlKeyValue::GetObject(const wxString& key) const
{
    // Returns the pointer whatever its tag, with no check of its class.
    const sqlRow* row = FindEntry(key);
    return row ? GetRowCellObject(row, kObject) : nullptr;
}

sqlTable* sqlKeyValue::GetTable(const wxString& key) const
{
    return Tagged<sqlTable>(FindEntry(key), kTagTable, true);
}

sqlBase* sqlKeyValue::GetBase(const wxString& key) const
{
    return Tagged<sqlBase>(FindEntry(key), kTagBase, true);
}

sqlKeyValue* sqlKeyValue::GetKeyValue(const wxString& key) const
{
    return Tagged<sqlKeyValue>(FindEntry(key), kTagKeyValue, true);
}

wxString sqlKeyValue::GetTextAt(int index, const wxString& def) const
{
    if (index < 0 || index >= GetNbRows())
        return def;
    const sqlData* value = GetRow(index)->GetData(kValue);
    return value && !value->IsNull() ? value->UnLoad() : def;
}

long sqlKeyValue::GetIntAt(int index, long def) const
{
    if (index < 0 || index >= GetNbRows())
        return def;
    const sqlData* value = GetRow(index)->GetData(kValue);
    return value && !value->IsNull() ? LeadingLong(value->UnLoad()) : def;
}

wxObject* sqlKeyValue::GetObjectAt(int index) const
{
    return index >= 0 && index < GetNbRows() ? GetRowCellObject(GetRow(index), kObject) : nullptr;
}

sqlTable* sqlKeyValue::GetTableAt(int index) const
{
    // Asks for no assertion, so a caller can go through the rows and try each one for a table;
    // null means another kind or a plain text.
    return index >= 0 && index < GetNbRows() ? Tagged<sqlTable>(GetRow(index), kTagTable, false) : nullptr;
}

sqlBase* sqlKeyValue::GetBaseAt(int index) const
{
    return index >= 0 && index < GetNbRows() ? Tagged<sqlBase>(GetRow(index), kTagBase, false) : nullptr;
}

sqlKeyValue* sqlKeyValue::GetKeyValueAt(int index) const
{
    return index >= 0 && index < GetNbRows() ? Tagged<sqlKeyValue>(GetRow(index), kTagKeyValue, false) : nullptr;
}

wxString sqlKeyValue::GetKeyValueTextAt(int index, const wxString& key, const wxString& def) const
{
    const sqlKeyValue* values = GetKeyValueAt(index);
    return values ? values->GetText(key, def) : def;
}

long sqlKeyValue::GetKeyValueIntAt(int index, const wxString& key, long def) const
{
    const sqlKeyValue* values = GetKeyValueAt(index);
    return values ? values->GetInt(key, def) : def;
}

// ---------------------------------------------------------------- text form

void sqlKeyValue::WriteTable(const sqlTable& table, wxString& output)
{
    const int columns = table.GetNbColumns();
    // The row and column counts let ReadTable detect a damaged text. A table "T" with two rows and
    // one column starts with 0x04, "T", tab, "2", tab, "1", carriage return.
    output << kHeaderMark << advString::EncodeControlChars(table.GetName()) << kFieldEnd
           << wxString::Format("%-d", table.GetNbRows()) << kFieldEnd << wxString::Format("%-d", columns)
           << kLineEnd;
    for (int c = 0; c < columns; ++c)
    {
        const sqlField* field = table.GetColumn(c);
        // A minute date-time answers 12 like any date-time: its column is
        // written under 11, the code that makes it again.
        const int type = field->GetSmallDatetime() ? sqlTypeSmallDatetime : field->GetType();
        output << kColumnMark << advString::EncodeControlChars(field->GetName()) << kFieldEnd
               << advString::EncodeControlChars(field->GetLabel()) << kFieldEnd << wxString::Format("%-d", type)
               << kFieldEnd << wxString::Format("%-d", field->GetWidth()) << kLineEnd;
    }
    for (int r = 0; r < table.GetNbRows(); ++r)
    {
        const sqlRow* row = table.GetRow(r);
        for (int c = 0; c < columns; ++c)
        {
            const sqlData* value = row->GetData(c);
            // A null cell writes nothing but its tab, which keeps the later cells in their
            // columns. An empty text looks the same and is read back as null.
            if (value && !value->IsNull())
                output << advString::EncodeControlChars(value->UnLoad());
            output << kFieldEnd;
        }
        output << kLineEnd;
    }
}

bool sqlKeyValue::ToString(wxString& output) const
{
    // Dropping the end mark lets several dictionaries be written one after another into the same
    // string. With "a" = "1" already there and "b" = "2" added, the result is a, 0x02, 1, 0x01, b,
    // 0x02, 2, 0x01, 0x06.
    if (!output.empty() && output.Last() == kTextEnd)
        output.RemoveLast();
    for (int r = 0; r < GetNbRows(); ++r)
    {
        const sqlRow* row = GetRow(r);
        const sqlData* key = row->GetData(kKey);
        output << advString::EncodeControlChars(key ? key->UnLoad() : wxString()) << kKeyEnd;
        if (GetRowCellObject(row, kObject))
        {
            const sqlTable* table = Tagged<sqlTable>(row, kTagTable, true);
            // Of the objects, only tables have a text form. Any other kind stops the writing, and
            // the output then holds the entries so far without an end mark.
            if (!table)
                return false;
            output << kTableMark;
            WriteTable(*table, output);
        }
        else
            output << advString::EncodeControlChars(ValueOf(row));
        output << kEntryEnd;
    }
    output << kTextEnd;
    return true;
}

bool sqlKeyValue::FromString(const wxString& text)
{
    // Entries are added to those already present, and equal keys are overwritten. When an entry
    // fails, the ones read before it stay.
    if (text.empty())
        return true;
    if (!advTools::Assert(text.Last() == kTextEnd))
        return false;
    const wxArrayString entries = SplitWhole(text, kEntryEnd);
    std::vector<wxObject*> made;
    // The last part holds the end mark and is not an entry, so the loop stops before it. Written
    // as i + 1 to avoid going below zero on an unsigned size.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (!ReadEntry(entries[i], made))
            return false;
    return true;
}

bool sqlKeyValue::ReadEntry(const wxString& entry, std::vector<wxObject*>& made)
{
    // The key ends at the first 0x02 (an entry without one is a key alone);
    // both may be empty.
    const size_t keyEnd = entry.find(kKeyEnd);
    if (keyEnd == wxString::npos && !advTools::Assert(!entry.empty()))
        return false;
    const wxString value = keyEnd == wxString::npos ? wxString() : entry.Mid(keyEnd + 1);
    if (!advTools::Assert(value.find(kKeyEnd) == wxString::npos))
        return false;
    // When there is no 0x02, Left gets npos and returns the whole entry as the key.
    const wxString key = advString::DecodeControlChars(entry.Left(keyEnd));

    // A key met again replaces its entry: a table this reading made for it
    // before belongs to nobody else and goes with it.
    if (sqlRow* row = FindEntry(key))
    {
        wxObject* object = GetRowCellObject(row, kObject);
        // Objects that were in the dictionary before this reading are not in `made` and are left
        // alone, as someone else may hold them.
        const auto mine = std::find(made.begin(), made.end(), object);
        if (object && mine != made.end())
        {
            made.erase(mine);
            // The cell is cleared before the delete so that the row does not keep a pointer to a
            // dead table.
            SetRowCellObject(row, kObject, nullptr);
            delete object;
        }
    }
    // Tested before decoding: a plain text that begins with 0x03 arrives escaped, so a raw one can
    // only announce a table.
    if (!value.empty() && value[0] == kTableMark)
    {
        auto* table = new sqlTable();
        made.push_back(table);
        // The table is filed before it is read, so a failed reading leaves it reachable through
        // its entry.
        SetTable(key, table);
        return ReadTable(*table, value.Mid(1));
    }
    SetText(key, advString::DecodeControlChars(value));
    return true;
}

// Expects an empty table, because the final counts are compared with the table's totals. Lines
// come in a fixed order: the header, the columns, then the rows. On a failure the table keeps what
// was read so far.
bool sqlKeyValue::ReadTable(sqlTable& table, const wxString& text)
{
    const wxArrayString lines = SplitWhole(text, kLineEnd);
    if (!advTools::Assert(!lines.empty()))
        return false;
    if (!advTools::Assert(!lines[0].empty() && lines[0][0] == kHeaderMark))
        return false;
    const wxArrayString header = SplitWhole(lines[0].Mid(1), kFieldEnd);
    if (!advTools::Assert(header.size() == 3))
        return false;
    table.SetName(advString::DecodeControlChars(header[0]));
    const long rows = LeadingLong(header[1]);
    const long columns = LeadingLong(header[2]);

    size_t line = 1;
    // The first line without the column mark starts the rows. A cell that begins with 0x05 is
    // written escaped, so it is not taken for a column.
    for (; line < lines.size() && !lines[line].empty() && lines[line][0] == kColumnMark; ++line)
    {
        const wxArrayString parts = SplitWhole(lines[line].Mid(1), kFieldEnd);
        if (!advTools::Assert(parts.size() == 4))
            return false;
        auto* field = new sqlField();
        field->SetName(advString::DecodeControlChars(parts[0]));
        field->SetLabel(advString::DecodeControlChars(parts[1]));
        const long type = LeadingLong(parts[2]);
        // The field's own type choice has no inverse chrono: it is made here
        // so that such a column reads back with its values.
        if (type == sqlTypeChronoInv)
            field->SetData(new sqlChronoInv());
        else
            field->SetType(static_cast<int>(type), -1);
        field->SetWidth(static_cast<int>(LeadingLong(parts[3])));
        table.AddColumn(field);
    }
    if (!advTools::Assert(table.GetNbColumns() == columns))
        return false;

    // Fetched once the columns are in place, since the cells below are loaded by column position.
    sqlRecord* record = table.GetRecord();
    for (; line < lines.size(); ++line)
    {
        const wxArrayString cells = SplitWhole(lines[line], kFieldEnd);
        if (!advTools::Assert(static_cast<long>(cells.size()) == columns))
            return false;
        // The same record serves all rows; without the reset an empty cell would keep the value of
        // the row before.
        record->SetNull(-1, true);
        for (size_t c = 0; c < cells.size(); ++c)
            if (!cells[c].empty())
                record->GetField(static_cast<int>(c))->Load(advString::DecodeControlChars(cells[c]));
        table.AddRow(record);
    }
    return advTools::Assert(table.GetNbRows() == rows);
}
