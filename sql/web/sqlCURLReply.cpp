// Decoding of the web database's JSON replies into records, table rows,
// result columns and database schemas.
#include <algorithm>
#include <cstring>

#include <cjson/cJSON.h>

#include "advCharset.h"
#include "advMessage.h"
#include "advTools.h"
#include "sqlBase.h"
#include "sqlCURL.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlTable.h"

namespace
{
// Gives an empty text for a null item, a JSON null, a number or any other non-string, so callers
// can't tell these from "". The pointer belongs to the cJSON tree and is valid only as long as
// that tree.
const char* StringOf(const cJSON* item) { return cJSON_IsString(item) && item->valuestring ? item->valuestring : ""; }

// Pairs cells with fields by position alone, not by name. It stops at the shorter of the two:
// surplus cells are ignored, and fields without a cell keep the state the reset left.
void DecodeRecord(const cJSON* array, sqlRecord* record, wxString& scratch)
{
    // JsonToTable passes the same record for every row, so this reset must come first or an empty
    // cell could show the previous row's value.
    record->SetNull(-1);
    const int count = record->GetCount();
    int i = 0;
    for (const cJSON* item = array ? array->child : nullptr; item && i < count; item = item->next, ++i)
    {
        sqlField* field = record->GetField(i);
        const char* text = StringOf(item);
        // An empty cell leaves a nullable field as the reset left it; a field that can't be null
        // is loaded with an empty text instead.
        if (*text)
        {
            // Into a text whose storage serves every cell: a reply of many
            // rows decodes without an allocation per cell.
            advCharset::FromUTF8(text, strlen(text), scratch);
            field->Load(scratch);
        }
        else if (!field->IsNullable())
            field->Load(wxString());
    }
}

// The leading decimal digits of the text from `start` (0 without any).
int LeadingNumber(const wxString& text, size_t start)
{
    long value = 0;
    for (size_t i = start; i < text.length() && value < 1000000000L; ++i)
    {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            break;
        // For "varchar(20)" read from 8, the value goes 2, then 20, and the closing bracket ends
        // the loop.
        value = value * 10 + (c.GetValue() - '0');
    }
    return static_cast<int>(value);
}

// The value of a schema column from its MySQL type text and its name; none
// for a type the program cannot hold.
sqlData* ValueOfColumnType(const wxString& type, const wxString& name)
{
    // The start position is the length of the prefix, so reading begins just after the bracket. A
    // missing or zero width becomes 1.
    if (type.StartsWith("char("))
        return new sqlChar(sqlTypeChar, std::max(1, LeadingNumber(type, 5)), wxString());
    if (type.StartsWith("varchar("))
        return new sqlChar(sqlTypeVarchar, std::max(1, LeadingNumber(type, 8)), wxString());
    if (type == "text")
        return new sqlChar();
    // The only type for which the column name matters: sqlChronoTyping picks the value class from
    // it.
    if (type == "int" || type.StartsWith("int("))
        return sqlChronoTyping::NewIntegerValue(name);
    if (type.StartsWith("tinyint") || type.StartsWith("smallint"))
        return new sqlShort();
    if (type.StartsWith("bigint"))
        return new sqlLong();
    if (type == "double" || type.StartsWith("double(") || type == "float" || type.StartsWith("float("))
        return new sqlDouble();
    // Matched whole, because a prefix test would also catch "datetime", which needs another class.
    if (type == "date")
        return new sqlDate();
    if (type == "datetime" || type.StartsWith("timestamp"))
        return new sqlDatetime();
    if (type.StartsWith("varbinary"))
        return new sqlChar();
    return nullptr;
}

// The value of a result column from its MySQL client protocol type code.
sqlData* ValueOfFieldType(int type, int length)
{
    // Unlike ValueOfColumnType this never gives null: a type missing from the reply arrives as -1
    // and takes the default branch, so JsonToFields adds a column for every item.
    switch (type)
    {
    case 2: return new sqlShort();
    case 3:
    case 8: return new sqlLong();
    case 4:
    case 5: return new sqlDouble();
    case 7: return new sqlSmallDatetime();
    case 10: return new sqlDate();
    case 12: return new sqlDatetime();
    case 253: return new sqlChar(sqlTypeVarchar, length, wxString());
    default: return new sqlChar(sqlTypeChar, length, wxString());
    }
}
} // namespace

// The default also covers a value of the wrong kind: "12" in quotes gives `def`, not 12.
int sqlCURL::JsonGetInt(const cJSON* object, const char* key, int def)
{
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return cJSON_IsNumber(item) ? item->valueint : def;
}

double sqlCURL::JsonGetDouble(const cJSON* object, const char* key, double def)
{
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return cJSON_IsNumber(item) ? item->valuedouble : def;
}

// A missing key, a non-string value and an empty string all come back as an empty text.
wxString sqlCURL::JsonGetString(const cJSON* object, const char* key)
{
    const char* text = StringOf(cJSON_GetObjectItem(object, key));
    return advCharset::FromUTF8(text, strlen(text));
}

// With a null or empty array the record is still reset, but no field is loaded.
void sqlCURL::JsonToRecord(const cJSON* array, sqlRecord* record)
{
    if (!advTools::Assert(record != nullptr))
        return;
    wxString scratch;
    DecodeRecord(array, record, scratch);
}

void sqlCURL::JsonToTable(const cJSON* array, sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return;
    // The table's own record is the row buffer, so whatever it held is overwritten. Cells go only
    // into fields it already has, so the columns must exist before the rows are decoded.
    sqlRecord* record = table->GetRecord();
    wxString scratch;
    for (const cJSON* row = array ? array->child : nullptr; row; row = row->next)
    {
        DecodeRecord(row, record, scratch);
        table->AddRow(record);
    }
}

// Columns are added in reply order, which has to match the cell order of the rows because
// DecodeRecord works by position.
void sqlCURL::JsonToFields(const cJSON* array, sqlTable* table)
{
    if (!advTools::Assert(table != nullptr))
        return;
    for (const cJSON* item = array ? array->child : nullptr; item; item = item->next)
    {
        sqlData* value = ValueOfFieldType(JsonGetInt(item, "type", -1), JsonGetInt(item, "length", -1));
        table->AddColumn(new sqlField(value, JsonGetString(item, "name")));
    }
}

void sqlCURL::jsonToBase(const cJSON* array, sqlBase* base, advMessage* sink)
{
    if (!advTools::Assert(base != nullptr))
        return;
    for (const cJSON* entry = array ? array->child : nullptr; entry; entry = entry->next)
    {
        auto* table = new sqlTable(JsonGetString(entry, "table"));
        // Added before its columns are read, so a table with no usable column still appears in the
        // base.
        base->AddTable(table);
        const cJSON* columns = cJSON_GetObjectItem(entry, "columns");
        for (const cJSON* column = columns ? columns->child : nullptr; column; column = column->next)
        {
            // Name, type, null, key, default, extra: ASCII in practice, taken
            // byte for byte.
            wxString texts[6];
            int n = 0;
            for (const cJSON* item = column->child; item && n < 6; item = item->next, ++n)
            {
                const char* text = StringOf(item);
                texts[n] = advCharset::FromCP1252(text, strlen(text));
            }
            // The result is ignored, so a short entry goes on with empty texts; an empty type then
            // ends in the unsupported branch below. Items past the sixth are never read and don't
            // trip this check.
            advTools::Assert(n == 6);
            const wxString& name = texts[0];
            const wxString& type = texts[1];
            // For example id, int(11), NO, PRI, NULL, auto_increment gives the default style plus
            // auto-increment and primary, without nullable, and sets no default value.
            int style = sqlField::kStyleDefault;
            if (texts[2] == "YES")
                style |= sqlField::kStyleNullable;
            if (texts[5] == "auto_increment")
                style |= sqlField::kStyleAutoIncrement;
            if (texts[3] == "PRI")
                style |= sqlField::kStylePrimary;
            sqlData* value = ValueOfColumnType(type, name);
            if (!value)
            {
                advMessage::SafeAddLineError(sink, "sqlCURL::jsonToBase : Table " + table->GetName() + " Colonne " +
                                                       name + " Type " + type + " non pris en compte ! ");
                // Only this column is dropped; the rest of the table and the following tables are
                // still decoded.
                continue;
            }
            auto* field = new sqlField(value, name);
            field->SetStyle(style);
            // The word NULL is what marks a column without default; an empty text is set as a
            // default like any other.
            if (texts[4] != "NULL")
                field->SetDefault(texts[4]);
            table->AddColumn(field);
        }
    }
}
