// The MySQL engine's schema side: the structure of the database read into a
// sqlBase, and the CREATE TABLE text of a table.
#include <limits>

#include "advTools.h"
#include "sqlBase.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlMySQL.h"
#include "sqlTable.h"

namespace
{
// The number after the prefix, read up to the first non-digit; below 1 gives 1.
int Length(const wxString& type, size_t prefix)
{
    long long n = 0;
    for (size_t i = prefix; i < type.length() && type[i] >= '0' && type[i] <= '9'; ++i)
    {
        n = n * 10 + (type[i].GetValue() - '0');
        if (n > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return n < 1 ? 1 : static_cast<int>(n);
}

bool IsInt(const wxString& t)
{
    // "int", "int(11)", and "int unsigned" as newer servers write it.
    return t == "int" || t.StartsWith("int(") || t.StartsWith("int ");
}

bool IsUnsigned(const wxString& t)
{
    return t.Find(" unsigned") != wxNOT_FOUND;
}

// The value of a column of the (lower-cased) server type; none when the
// type is not handled. `chrono`: integer columns are typed by their names,
// and binary strings are not handled.
sqlData* NewColumnValue(const wxString& t, const wxString& name, bool chrono, int& style)
{
    if (t.StartsWith("char("))
        return new sqlChar(sqlTypeChar, Length(t, 5), wxString());
    if (t.StartsWith("varchar("))
        return new sqlChar(sqlTypeVarchar, Length(t, 8), wxString());
    if (t == "text")
        return new sqlChar();
    if (IsInt(t))
        return chrono ? sqlChronoTyping::NewIntegerValue(name) : new sqlLong();
    // 64-bit integers read into 32 bits; a value beyond them is reported on
    // reading and held at the limit.
    if (t.StartsWith("bigint"))
        return new sqlLong();
    // 24-bit integers do not fit 16 bits.
    if (t.StartsWith("mediumint"))
        return new sqlLong();
    if (t.StartsWith("tinyint"))
        return new sqlShort();
    if (t.StartsWith("smallint"))
        return IsUnsigned(t) ? static_cast<sqlData*>(new sqlLong()) : new sqlShort();
    if (t == "double" || t.StartsWith("double(") || t == "float" || t.StartsWith("float("))
        return new sqlDouble();
    if (t == "date")
        return new sqlDate();
    if (t == "datetime")
        return new sqlDatetime();
    if (t.StartsWith("timestamp"))
    {
        style |= sqlField::kStyleCurrentTimestamp;
        return new sqlDatetime();
    }
    if (!chrono && t.StartsWith("varbinary"))
        return new sqlChar();
    return nullptr;
}

} // namespace

sqlBase* sqlMySQL::ReadSchema(sqlBase* base, const wxString& label, const wxString& filter, bool chrono)
{
    if (!advTools::Assert(base != nullptr))
        return base;
    const wxString who = chrono ? "sqlMySQLChrono::GetBase" : "sqlMySQL::GetBase";

    sqlRecord tables;
    tables.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "tableName"));
    sqlRecord columns;
    columns.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "columnName"));
    columns.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "columnType"));
    columns.AddField(new sqlField(new sqlChar(sqlTypeChar, 3, wxString()), "columnNull"));
    columns.AddField(new sqlField(new sqlChar(sqlTypeChar, 3, wxString()), "columnKey"));
    columns.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "columnDefault"));
    columns.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "columnExtra"));

    // The pattern names one table: its "_" and "%" match only themselves.
    const wxString show = filter.empty() ? wxString("Show Tables ") : "Show Tables LIKE " + LikeLiteral(filter) + " ";
    const int tableCursor = OpenCursor(show, &tables);
    if (tableCursor < 0)
        return base;
    while (Foreach(tableCursor))
    {
        const wxString name = tables.GetString(0);
        auto* table = new sqlTable(name);
        table->SetOrigin(label);
        base->AddTable(table);
        // The name as an identifier, whatever characters it holds.
        wxString quoted = name;
        quoted.Replace("`", "``");
        const int columnCursor = OpenCursor("Show Columns From `" + quoted + "`", &columns);
        if (columnCursor < 0)
            continue;
        while (Foreach(columnCursor))
        {
            const wxString column = columns.GetString(0);
            const wxString written = columns.GetString(1);
            int style = sqlField::kStyleDefault;
            if (columns.GetString(2) == "YES")
                style |= sqlField::kStyleNullable;
            if (columns.GetString(5) == "auto_increment")
                style |= sqlField::kStyleAutoIncrement;
            if (columns.GetString(3) == "PRI")
                style |= sqlField::kStylePrimary;
            const wxString type = written.Lower();
            sqlData* value = NewColumnValue(type, column, chrono, style);
            if (!value)
            {
                Error(who + " : Table " + name + " Column " + column + " Type " + (chrono ? written : type) +
                      (chrono ? " unknown ! " : " unknown !"));
                continue;
            }
            auto* field = new sqlField(value, column);
            field->SetStyle(style);
            const wxString def = columns.GetString(4);
            if (def != "NULL")
                field->SetDefault(def);
            table->AddColumn(field);
        }
        // The key comes from the columns' key bit, for a single table read
        // as much as for a whole database (updates and deletes need it).
        table->SetPrimaryFromStyle();
        CloseCursor(columnCursor);
    }
    CloseCursor(tableCursor);
    if (filter.empty())
        base->SetPrimaryFromStyle();
    return base;
}

sqlBase* sqlMySQL::GetBase(sqlBase* base, const wxString& label, const wxString& filter)
{
    return ReadSchema(base, label, filter, false);
}

sqlBase* sqlMySQLChrono::GetBase(sqlBase* base, const wxString& label, const wxString& filter)
{
    return ReadSchema(base, label, filter, true);
}

void sqlMySQL::CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign,
                           const wxString& options)
{
    out.clear();
    // Tables are InnoDB unless the caller names another storage engine.
    if (advTools::Assert(table != nullptr))
        out = CreateTableText(*table, ColumnDialect(), withPrimary, withForeign, options, "INNODB");
}

wxString sqlMySQL::ColumnTypeText(const sqlField& field)
{
    const sqlData* value = field.GetDataPtr();
    const int style = field.GetStyle();
    const bool dateName = field.GetName().Upper().StartsWith("DATE_");
    switch (field.GetType())
    {
    case sqlTypeChar:
    case sqlTypeVarchar:
        // A text value's width is its maximum length when it has one.
        return wxString::Format(field.GetType() == sqlTypeChar ? "char(%-d)" : "varchar(%-d)", value->GetWidth());
    case sqlTypeText:
        return "text";
    case sqlTypeShort:
        return "smallint";
    case sqlTypeLong:
    case sqlTypeChrono:
    case sqlTypeRanking:
        return "int";
    case sqlTypeDouble:
        return "double";
    case sqlTypeDate:
        return "date";
    case sqlTypeSmallDatetime:
        // A date-time to the second; the old display width 14 is no longer
        // written (servers refuse it as a precision).
        return dateName ? "date" : "timestamp";
    case sqlTypeDatetime:
        if (style & sqlField::kStyleCurrentTimestamp)
            return "timestamp";
        return dateName ? "date" : "datetime";
    default:
        // Inverse times have no column type in this dialect.
        advTools::Assert(false);
        return "text";
    }
}

const sqlColumnDialect& sqlMySQL::ColumnDialect()
{
    static const sqlColumnDialect dialect{&ColumnTypeText, "", "auto_increment", true, " DEFAULT CURRENT_TIMESTAMP ",
                                          nullptr};
    return dialect;
}

wxString sqlMySQL::CreateTableText(const sqlTable& table, const sqlColumnDialect& dialect, bool withPrimary,
                                   bool withForeign, const wxString& options, const wxString& defaultEngine)
{
    wxString out = CreateTableColumns(table, dialect, withPrimary);
    // Foreign keys only where the caller asks for InnoDB by name: the
    // default storage engine keeps the tables free of constraints.
    if (withForeign && options == "INNODB")
        out += ForeignKeyClauses(table);
    if (withPrimary && !table.GetPrimary().empty())
        out += ", Primary Key (" + table.GetPrimaryColumns(",") + ")\n";
    return out + ") ENGINE = " + (options.empty() ? defaultEngine : options);
}

wxString sqlMySQL::ForeignKeyClauses(const sqlTable& table)
{
    wxString out;
    for (int k = 0; k < table.GetNbForeignKeys(); ++k)
    {
        const sqlForeignKey* key = table.GetForeignKey(k);
        const sqlTable* referenced = key ? key->GetReferencedTable() : nullptr;
        if (!advTools::Assert(referenced != nullptr))
            continue;
        out += wxString::Format(", Foreign Key Fk_%s_With_%s_%d (", table.GetName(), referenced->GetName(), k + 1) +
               table.GetColumnNames(key->GetColumns()) + ") References " + referenced->GetName() + " (" +
               referenced->GetColumnNames(key->GetReferencedColumns()) + ") \n";
    }
    return out;
}
