// Schema reading from SQL Server's compatibility catalog views (sysobjects,
// syscolumns, systypes, sysindexes and index_col), the mapping between the
// server's type names and the program's values, and the CREATE TABLE text.
#include <vector>

#include "advTools.h"
#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlODBC.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// syscolumns.status bits.
constexpr int kStatusNullable = 0x08;
constexpr int kStatusIdentity = 0x80;

// Longest char and varchar SQL Server accepts; the size it reports for the
// MAX forms is -1.
constexpr int kMaxCharSize = 8000;

// Builds an optional piece of a Where clause. An empty filter adds nothing, so the query covers
// all the user tables it would otherwise select. The text starts with "And" and ends with a space
// because it is spliced between two conditions.
wxString FilterClause(const wxString& filter)
{
    if (filter.empty())
        return wxString();
    return "And sysobjects.name = " + sqlChar::Quote(filter) + " ";
}

// 128 characters is the longest identifier SQL Server accepts, so table, column and type names
// fit.
sqlField* NewCharField(const wxString& name)
{
    return new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), name);
}
} // namespace

// ---------------------------------------------------------------- catalog

wxString sqlODBC::GetColumnsQuery(const wxString& filter)
{
    // The aliases are the field names of NewColumnsRecord, which BuildBase looks up by name, so
    // the two must change together. The order matters as well: BuildBase starts a new table
    // whenever the name changes, so the rows of one table have to be adjacent, and colid keeps the
    // columns in their declared order.
    return "Select sysobjects.name tableName,syscolumns.name columnName,systypes.name columnType,"
           "syscolumns.length columnSize, syscolumns.status columnStatus "
           "From sysobjects, syscolumns, systypes "
           "Where sysobjects.id = syscolumns.id And syscolumns.usertype = systypes.usertype "
           "And syscolumns.xtype = systypes.xtype " +
           FilterClause(filter) +
           "And sysobjects.type = 'U' "
           "And sysobjects.name not like 'sys%' "
           "Order By syscolumns.id, syscolumns.colid";
}

// Selects the indexes whose columns BuildBase marks as primary. Index id 0 stands for a table
// without a clustered index and has no key columns, hence the test on indid.
wxString sqlODBC::GetKeysQuery(const wxString& filter)
{
    return "Select sysobjects.name tableName,sysindexes.indid indexId,sysindexes.keycnt indexKeycnt "
           "From sysobjects, sysindexes Where sysobjects.id = sysindexes.id " +
           FilterClause(filter) +
           "And sysobjects.type = 'U' "
           "And sysobjects.name not like 'sys%' "
           "And sysindexes. indid > 0 "
           "And sysindexes.status & 2048 = 2048 "
           "Order By sysobjects.id";
}

// index_col takes a table name, an index id and a key position counted from 1, and returns one
// column name. A key of several columns therefore needs one query per position.
wxString sqlODBC::GetKeyColumnQuery(const wxString& table, int indexId, int position)
{
    return "Select index_col(" + sqlChar::Quote(table) + wxString::Format(",%-d,%-d)", indexId, position);
}

// Describes one row of GetColumnsQuery. A renamed field would no longer be found by GetIndexColumn
// in BuildBase.
std::unique_ptr<sqlRecord> sqlODBC::NewColumnsRecord()
{
    auto record = std::make_unique<sqlRecord>();
    record->AddField(NewCharField("tableName"));
    record->AddField(NewCharField("columnName"));
    record->AddField(NewCharField("columnType"));
    record->AddField(new sqlField(new sqlLong(), "columnSize"));
    record->AddField(new sqlField(new sqlLong(), "columnStatus"));
    return record;
}

std::unique_ptr<sqlRecord> sqlODBC::NewKeysRecord()
{
    auto record = std::make_unique<sqlRecord>();
    record->AddField(NewCharField("tableName"));
    record->AddField(new sqlField(new sqlLong(), "indexId"));
    record->AddField(new sqlField(new sqlLong(), "indexKeycnt"));
    return record;
}

// GetBase reads this single field by position, because the query gives its result no alias.
std::unique_ptr<sqlRecord> sqlODBC::NewKeyColumnRecord()
{
    auto record = std::make_unique<sqlRecord>();
    record->AddField(NewCharField("columnName"));
    return record;
}

// Turns the status bits into field styles, each bit tested on its own: 0x88 gives both
// auto-increment and nullable, and 0 leaves the default style.
int sqlODBC::GetStyleFromStatus(int status)
{
    int style = sqlField::kStyleDefault;
    if (status & kStatusIdentity)
        style |= sqlField::kStyleAutoIncrement;
    if (status & kStatusNullable)
        style |= sqlField::kStyleNullable;
    return style;
}

// Creates the value that will hold a column of the given server type. Null means that the column
// is left out: silently for image, with an error for a type that no branch names. The caller takes
// over the returned object.
sqlData* sqlODBC::NewValueFromType(const wxString& table, const wxString& column, const wxString& type, int size)
{
    // The MAX forms report -1: the longest fixed size stands in, and a
    // longer text is still read whole.
    const int charSize = size > 0 ? size : kMaxCharSize;
    if (type == "char")
        return new sqlChar(sqlTypeChar, size, wxString());
    if (type == "varchar")
        return new sqlChar(sqlTypeVarchar, charSize, wxString());
    // The national forms report their size in bytes.
    if (type == "nchar" || type == "nvarchar")
        return new sqlChar(sqlTypeChar, charSize, wxString());
    if (type == "ntext" || type == "xml" || type == "sql_variant" || type == "text")
        return new sqlChar();
    // Exact digits, ordered as numbers: a 64-bit integer is never cut.
    if (type == "bigint")
        return new sqlCharNumber();
    // The column's name takes part in the choice here, since the server type alone cannot tell a
    // plain integer from a time or a rank.
    if (type == "int")
        return sqlChronoTyping::NewIntegerValue(column);
    if (type == "smallint" || type == "tinyint")
        return new sqlShort();
    if (type == "numeric" || type == "decimal" || type == "double" || type == "float")
        return new sqlDouble();
    // The prefix tests depend on their order: "datetime" also starts with "date", so testing
    // "date" first would turn date-times into plain dates. The prefix also covers names such as
    // datetime2.
    if (type.StartsWith("datetime"))
        return new sqlDatetime();
    if (type.StartsWith("smalldatetime"))
        return new sqlSmallDatetime();
    if (type.StartsWith("date"))
        return new sqlDate();
    if (type == "image")
        return nullptr;
    ReportError("sqlODBC::GetBase : Table " + table + " Column " + column + " Type " + type + " unknown ");
    return nullptr;
}

// Fills the base from rows already read, in three steps: tables and columns, then the primary
// style on key columns, then the primary keys derived from that style. Database access is left to
// the keyColumn callback, so the function can work on rows from another source.
void sqlODBC::BuildBase(sqlBase* base, const sqlTable& columns, const sqlTable& keys,
                        const KeyColumnReader& keyColumn, const wxString& label, bool wholeBase)
{
    if (!advTools::Assert(base != nullptr))
        return;
    const int tableColumn = columns.GetIndexColumn("tableName");
    const int nameColumn = columns.GetIndexColumn("columnName");
    const int typeColumn = columns.GetIndexColumn("columnType");
    const int sizeColumn = columns.GetIndexColumn("columnSize");
    const int statusColumn = columns.GetIndexColumn("columnStatus");
    // By name: a table filed again under the same name replaces the first.
    std::vector<wxString> read;
    sqlTable* current = nullptr;
    for (int row = 0; row < columns.GetNbRows(); ++row)
    {
        const wxString tableName = columns.GetCell(tableColumn, row);
        // Only the previous row's table is compared. If the rows of a table were split up, its
        // second group would create a new table of the same name and replace the first.
        if (!current || current->GetName() != tableName)
        {
            current = new sqlTable(tableName);
            if (!label.empty())
                current->SetOrigin(label);
            // The table is filed while still empty, and its columns are added afterwards through
            // the same pointer.
            base->AddTable(current);
            read.push_back(tableName);
        }
        const wxString columnName = columns.GetCell(nameColumn, row);
        const sqlData* size = columns.GetCellData(sizeColumn, row);
        const sqlData* status = columns.GetCellData(statusColumn, row);
        sqlData* value = NewValueFromType(tableName, columnName, columns.GetCell(typeColumn, row),
                                          size ? size->GetLong(0) : 0);
        // A column without a value type is skipped, but its table stays in the base with its other
        // columns.
        if (!value)
            continue;
        auto* field = new sqlField(value, columnName);
        field->SetStyle(GetStyleFromStatus(status ? status->GetLong(0) : 0));
        current->AddColumn(field);
    }

    const int keyTableColumn = keys.GetIndexColumn("tableName");
    const int indexColumn = keys.GetIndexColumn("indexId");
    const int countColumn = keys.GetIndexColumn("indexKeycnt");
    for (int row = 0; row < keys.GetNbRows(); ++row)
    {
        // Fails when a key row names a table for which no column row was read; that key is skipped
        // and the others go on.
        sqlTable* table = base->GetTable(keys.GetCell(keyTableColumn, row));
        if (!advTools::Assert(table != nullptr))
            continue;
        const sqlData* index = keys.GetCellData(indexColumn, row);
        const sqlData* count = keys.GetCellData(countColumn, row);
        const int indexId = index ? index->GetLong(0) : 0;
        int keyCount = count ? count->GetLong(0) : 0;
        // A nonclustered index counts the row locator among its keys.
        if (indexId >= 2)
            --keyCount;
        // Positions start at 1. Index 2 with a reported count of 3 asks for positions 1 and 2,
        // while index 1 with a count of 2 asks for the same two without any correction. A count of
        // 0 asks for nothing.
        for (int k = 1; k <= keyCount; ++k)
        {
            // An empty name, from an absent callback or a failed lookup, marks no column.
            const wxString name = keyColumn ? keyColumn(table->GetName(), indexId, k) : wxString();
            if (!name.empty())
                table->ModifyColumnStyleByName(name, sqlField::kStylePrimary, 0);
        }
    }

    // This must come after the key loop, which sets the styles it reads. After a filtered read
    // only the tables just read are updated, so the primary keys of other tables already in the
    // base are left alone.
    if (wholeBase)
        base->SetPrimaryFromStyle();
    else
        for (const wxString& name : read)
            if (sqlTable* table = base->GetTable(name))
                table->SetPrimaryFromStyle();
}

// Reads the schema into the given base and returns that same pointer. A query that fails to open
// leaves its row table empty, so the base may come back without new tables or without keys rather
// than as null.
sqlBase* sqlODBC::GetBase(sqlBase* base, const wxString& label, const wxString& filter)
{
    if (!advTools::Assert(base != nullptr))
        return base;
    // Runs a query and files its rows. The cursor fills the table's own record, which is added
    // once per fetched row.
    const auto readRows = [this](const wxString& sql, sqlTable& rows) {
        sqlRecord* record = rows.GetRecord();
        const int cursor = OpenCursor(sql, record);
        if (cursor < 0)
            return;
        while (Foreach(cursor))
            rows.AddRow(record);
        CloseCursor(cursor);
    };
    // The temporary record is destroyed at the end of this statement, so the table cannot refer to
    // it later.
    sqlTable columns(*NewColumnsRecord());
    readRows(GetColumnsQuery(filter), columns);
    sqlTable keys(*NewKeysRecord());
    readRows(GetKeysQuery(filter), keys);

    // One record serves all the key lookups. They run inside BuildBase, after both cursors above
    // have been closed.
    const std::unique_ptr<sqlRecord> keyRecord = NewKeyColumnRecord();
    const KeyColumnReader keyColumn = [this, &keyRecord](const wxString& table, int indexId, int position) {
        if (!Select(GetKeyColumnQuery(table, indexId, position), keyRecord.get()))
            return wxString();
        return keyRecord->GetString(0);
    };
    // An empty filter means that the whole base was read, which decides how BuildBase sets the
    // primary keys.
    BuildBase(base, columns, keys, keyColumn, label, filter.empty());
    SetDateOrder();
    return base;
}

// ---------------------------------------------------------------- CREATE TABLE

wxString sqlODBC::GetColumnTypeSQL(const sqlField& field)
{
    const sqlData* value = field.GetDataPtr();
    const int width = value ? value->GetWidth() : 0;
    switch (field.GetType())
    {
    // Width 8000 still gives char(8000), but 8001 gives varchar(MAX), because char has no MAX
    // form.
    case sqlTypeChar:
        return width > kMaxCharSize ? wxString("varchar(MAX)") : wxString::Format("char(%-d)", width);
    case sqlTypeVarchar:
        return width > kMaxCharSize ? wxString("varchar(MAX)") : wxString::Format("varchar(%-d)", width);
    case sqlTypeText:
        return "varchar(MAX)";
    case sqlTypeShort:
    case sqlTypeLong:
    case sqlTypeChrono:
    case sqlTypeRanking:
        return "int";
    case sqlTypeDouble:
        return "float";
    case sqlTypeDate:
    case sqlTypeSmallDatetime:
        return "smalldatetime";
    case sqlTypeDatetime:
        return "datetime";
    default:
        advTools::Assert(false);
        return "varchar(MAX)";
    }
}

// Writes the whole statement into out, which stays empty when the table is null.
void sqlODBC::CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign, const wxString&)
{
    out.clear();
    if (!advTools::Assert(table != nullptr))
        return;
    // Names in double quotes; one default clause whichever generated-date
    // bit asks for it.
    static const sqlColumnDialect dialect{&GetColumnTypeSQL, "\"", "IDENTITY(1,1) ", false,
                                          "DEFAULT CURRENT_TIMESTAMP ", "DEFAULT CURRENT_TIMESTAMP "};
    // The column list is left open here: the key clauses below each start with a comma, and the
    // closing bracket comes last.
    out = CreateTableColumns(*table, dialect, withPrimary);
    if (withForeign)
        for (int k = 0; k < table->GetNbForeignKeys(); ++k)
        {
            // The two column lists correspond by position: own indexes are resolved in this table,
            // the others in the referenced one. Columns a and b pointing to c and d of T give
            // "FOREIGN KEY (a, b) REFERENCES T (c, d)".
            const sqlForeignKey* key = table->GetForeignKey(k);
            if (!advTools::Assert(key != nullptr && key->GetReferencedTable() != nullptr))
                continue;
            const sqlTable* target = key->GetReferencedTable();
            wxString own;
            for (int c : key->GetColumns())
                own += (own.empty() ? "" : ", ") + table->GetColumnName(c);
            wxString theirs;
            for (int c : key->GetReferencedColumns())
                theirs += (theirs.empty() ? "" : ", ") + target->GetColumnName(c);
            out += ", FOREIGN KEY (" + own + ") REFERENCES " + target->GetName() + " (" + theirs + ") ";
        }
    if (withPrimary)
    {
        // A table without primary columns gets no clause, as an empty pair of brackets would be
        // invalid SQL.
        const wxString primary = table->GetPrimaryColumns(",");
        if (!primary.empty())
            out += ", PRIMARY KEY (" + primary + ")\n";
    }
    out += ")";
}
