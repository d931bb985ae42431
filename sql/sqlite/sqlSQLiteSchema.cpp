// The SQLite engine's type mapping, schema reading, CREATE TABLE texts and
// snapshots of tables in memory.
#include <sqlite3.h>

#include <wx/filefn.h>

#include "advTools.h"
#include "sqlBase.h"
#include "sqlChrono.h"
#include "sqlChronoTyping.h"
#include "sqlDate.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

namespace
{
// The number between the first "(" and the first ")" of a declared type
// ("varchar(40)"); 0 when nothing stands between them.
int DeclaredLength(const wxString& type)
{
    // For "varchar(40)", open is 7 and close is 10, so Mid(8, 2) yields "40". The first ")" is
    // taken, and a pair in the wrong order asserts and gives 0.
    const int open = type.Find('(');
    const int close = type.Find(')');
    if (!advTools::Assert(open != wxNOT_FOUND && close != wxNOT_FOUND && close > open))
        return 0;
    long length = 0;
    type.Mid(static_cast<size_t>(open + 1), static_cast<size_t>(close - open - 1)).Trim(true).Trim(false).ToLong(&length);
    // A zero or negative number becomes 0, so callers never get a negative width.
    return length > 0 ? static_cast<int>(length) : 0;
}

bool IsGeneratedDefault(const wxString& lower, const char* spaced, const char* underscored)
{
    // Both forms are compared whole and case-sensitively, so the caller must pass the default
    // already in lower case.
    return lower == spaced || lower == underscored;
}

// The type name of a value class in CREATE TABLE texts.
wxString TypeName(const sqlField& field)
{
    // GetFieldFromType recognises each name returned here, apart from the fallback, so a table
    // written with these names can be read back into fields. A name changed here must change there
    // too.
    const sqlData* value = field.GetDataPtr();
    switch (field.GetType())
    {
    case sqlTypeChar:
        return wxString::Format("char(%-d)", value->GetWidth());
    case sqlTypeVarchar:
        return wxString::Format("varchar(%-d)", value->GetWidth());
    case sqlTypeText:
        return "text";
    case sqlTypeShort:
        return "short";
    case sqlTypeLong:
        // SQLite accepts "autoincrement" only on a key column declared exactly "integer", and
        // GetBase looks for the same word to find a row id alias. Another integer name would break
        // both.
        return "integer";
    case sqlTypeDouble:
        return "double";
    case sqlTypeChrono:
    case sqlTypeChronoInv: // stored as a time; it reads back as one
        return "int_chrono";
    case sqlTypeRanking:
        return "int_ranking";
    case sqlTypeDate:
        return "date";
    case sqlTypeSmallDatetime:
        return "smalldatetime";
    case sqlTypeDatetime:
        return "datetime";
    default:
        // The in-memory holders (sqlTypeAny, sqlTypeObject, sqlTypeNode) end here too, as they
        // have no column type.
        advTools::Assert(false);
        return "???";
    }
}

// A table's or column's name as a snapshot writes it.
wxString SnapshotTableName(const wxString& name)
{
    // A table without a name is written as "snapshot", and "@list" becomes "virtual_list".
    wxString out = name.empty() ? wxString("snapshot") : name;
    out.Replace("@", "virtual_");
    return out;
}

wxString SnapshotColumnName(const wxString& name)
{
    // The prefix goes on before the replacements, so "@id" passes through "virtual@id" and ends as
    // "virtual_id". Likewise "_id" becomes "virtual_id" and "a.b" becomes "a_b".
    wxString out = name;
    if (out.StartsWith("_") || out.StartsWith("@"))
        out = "virtual" + out;
    out.Replace(".", "_");
    out.Replace("@", "_");
    return out;
}
} // namespace

// ---------------------------------------------------------------- type mapping

sqlField* sqlSQLite::GetFieldFromStorage(const wxString& name, int storageClass)
{
    // Without a declared type, the storage class of a value is the only hint. A null says nothing
    // about the column, so it is treated as text; a blob asserts and is treated as text as well.
    switch (storageClass)
    {
    case SQLITE_INTEGER:
        // A computed column (no declared type) is typed by its name too.
        return new sqlField(sqlChronoTyping::NewIntegerValue(name), name);
    case SQLITE_FLOAT:
        return new sqlField(new sqlDouble(), name);
    case SQLITE_TEXT:
    case SQLITE_NULL:
        return new sqlField(new sqlChar(), name);
    default:
        advTools::Assert(false);
        return new sqlField(new sqlChar(), name);
    }
}

sqlField* sqlSQLite::GetFieldFromType(const wxString& name, const wxString& declaredType, int storageClass)
{
    // Expressions in a result, such as a sum, have no declared type in SQLite.
    if (declaredType.empty())
        return GetFieldFromStorage(name, storageClass);
    // The tests below compare against lower-case names, so the declaration's case does not matter.
    // Those for types with a length include the parenthesis: "int(" takes "int(11)" but leaves
    // "int_chrono" and "int_ranking" to their own tests.
    const wxString t = declaredType.Lower();
    sqlData* value = nullptr;
    if (t.StartsWith("char(") || t.StartsWith("char ("))
        value = new sqlChar(sqlTypeChar, DeclaredLength(t), wxString());
    else if (t.StartsWith("varchar(") || t.StartsWith("long varchar("))
        value = new sqlChar(sqlTypeVarchar, DeclaredLength(t), wxString());
    else if (t.StartsWith("text"))
        value = new sqlChar();
    else if (t == "int_chrono")
        value = new sqlChrono();
    else if (t == "int_ranking" || t == "int_clt")
        value = new sqlRanking();
    else if (t == "int" || t == "integer" || t.StartsWith("int("))
        value = sqlChronoTyping::NewIntegerValue(name);
    else if (t == "smallint" || t == "short")
        value = new sqlShort();
    else if (t == "double" || t == "real" || t == "float" || t == "numeric")
        value = new sqlDouble();
    else if (t == "date")
        value = new sqlDate();
    else if (t == "smalldatetime")
        value = new sqlSmallDatetime();
    else if (t == "timestamp" || t == "datetime")
        value = new sqlDatetime();
    else if (t == "long binary" || t == "blob" || t == "period")
    {
        // Binary types have no value class here. Null tells the caller to do without the column,
        // which GetBase does after reporting it.
        advTools::Assert(false);
        return nullptr;
    }
    else
    {
        // A declaration outside the list, for example "bigint", asserts but still yields a field,
        // typed by the storage class.
        advTools::Assert(false);
        return GetFieldFromStorage(name, storageClass);
    }
    value->SetNull();
    return new sqlField(value, name);
}

bool sqlSQLite::MarkAutoIncrementKey(sqlTable* table)
{
    if (!table)
        return false;
    // Stays -1 until a key column is found, so a second one can be told from the first.
    int key = -1;
    for (int c = 0; c < table->GetNbColumns(); ++c)
    {
        if (!(table->GetColumnStyle(c) & sqlField::kStylePrimary))
            continue;
        if (key >= 0)
            return false; // a key of several columns
        key = c;
    }
    // Only a lone key held as sqlTypeLong can be generated; a text key or a table without a key
    // stays as it is.
    if (key < 0 || table->GetColumnType(key) != sqlTypeLong)
        return false;
    table->ModifyColumnStyle(key, sqlField::kStyleAutoIncrement, 0);
    return true;
}

// ---------------------------------------------------------------- schema reading

sqlBase* sqlSQLite::GetBase(sqlBase* base, const wxString& label, const wxString& filter)
{
    if (!advTools::Assert(base != nullptr))
        return base;
    // The name filter leaves out SQLite's internal tables, such as sqlite_sequence, which it
    // creates for autoincrement keys.
    wxString sql = "Select tbl_name from sqlite_master Where type = 'table' And tbl_name Not Like 'sqlite_%' ";
    if (!filter.empty())
        sql += "And tbl_name = " + sqlChar::Quote(filter) + " ";
    // The cursor is opened on this record, and each Foreach puts the next row into it, so it must
    // outlive the cursor.
    sqlRecord names;
    names.AddField(new sqlField(new sqlChar(sqlTypeChar, 128, wxString()), "tableName"));
    const int tableCursor = OpenCursor(sql, &names);
    if (tableCursor < 0)
        return base;

    sqlRecord info;
    info.AddField(new sqlField(new sqlLong(), "cid"));
    info.AddField(new sqlField(new sqlChar(), "name"));
    info.AddField(new sqlField(new sqlChar(), "type"));
    info.AddField(new sqlField(new sqlLong(), "notnull"));
    info.AddField(new sqlField(new sqlChar(), "dflt_value"));
    info.AddField(new sqlField(new sqlLong(), "pk"));

    while (Foreach(tableCursor))
    {
        const wxString tableName = names.GetString(0, wxString(), wxString());
        auto* table = new sqlTable(tableName);
        if (!label.empty())
            table->SetOrigin(label);
        // The table joins the base before its columns are read, so it stays there without columns
        // if the column cursor cannot be opened.
        base->AddTable(table);

        const int columnCursor = OpenCursor("PRAGMA table_info(" + sqlChar::Quote(tableName) + ")", &info);
        if (columnCursor < 0)
            continue;
        // SQLite generates a key only for the alias of the row id: a single
        // key column declared "INTEGER" exactly ("INT", "BIGINT" ... are
        // plain columns that must be written).
        bool rowIdAlias = false;
        while (Foreach(columnCursor))
        {
            const wxString columnName = info.GetString(1, wxString(), wxString());
            const wxString declaredType = info.GetString(2, wxString(), wxString());
            int style = info.GetInt(3, 0) != 0 ? sqlField::kStyleDefault
                                               : sqlField::kStyleDefault | sqlField::kStyleNullable;
            wxString defaultText = info.GetValue(4)->UnLoad();
            if (!defaultText.empty())
            {
                // SQLite reports the default as it was written: the spaced
                // and the underscore forms both stand for generated values.
                const wxString lower = defaultText.Lower();
                if (IsGeneratedDefault(lower, "current timestamp", "current_timestamp"))
                    style |= sqlField::kStyleCurrentTimestamp;
                else if (IsGeneratedDefault(lower, "current date", "current_date"))
                    style |= sqlField::kStyleCurrentDate;
                // The style bit already stands for a generated default. Keeping the text would
                // make SetDefault below store the keyword as an ordinary default value.
                if (style & (sqlField::kStyleAutoIncrement | sqlField::kStyleCurrentTimestamp |
                             sqlField::kStyleCurrentDate))
                    defaultText.clear();
            }
            if (info.GetInt(5, 0) > 0)
            {
                style |= sqlField::kStylePrimary;
                rowIdAlias = info.GetInt(5, 0) == 1 && declaredType.Strip(wxString::both).IsSameAs("integer", false);
            }
            // No row has been read, so there is no real storage class to pass. With SQLITE_TEXT, a
            // column with no type or an unlisted one becomes a sqlChar.
            sqlField* field = GetFieldFromType(columnName, declaredType, SQLITE_TEXT);
            if (!field)
            {
                // Only the binary types give null. The column is reported and left out, and the
                // reading goes on with the next one.
                Error("sqlSQLite::GetBase :Table " + tableName + " Column " + columnName + " Type " + declaredType +
                      " unknown !");
                continue;
            }
            field->SetStyle(style);
            if (!defaultText.empty())
                field->SetDefault(defaultText);
            table->AddColumn(field);
        }
        // The key comes from the columns' key bit, for a single table read
        // as much as for a whole database.
        table->SetPrimaryFromStyle();
        // A table "without rowid" has no row id to alias.
        if (rowIdAlias && !SelectString("Select sql From sqlite_master Where type = 'table' And tbl_name = " +
                                        sqlChar::Quote(tableName))
                               .Lower()
                               .Matches("*without*rowid*"))
            MarkAutoIncrementKey(table);
        CloseCursor(columnCursor);
    }
    CloseCursor(tableCursor);
    if (filter.empty())
        base->SetPrimaryFromStyle();
    return base;
}

// ---------------------------------------------------------------- CREATE TABLE

void sqlSQLite::CreateTable(wxString& out, sqlTable* table, bool withPrimary, bool withForeign, const wxString&)
{
    // Cleared first, so a null table leaves an empty text rather than the caller's old one.
    out.clear();
    if (!advTools::Assert(table != nullptr))
        return;
    // An auto-increment column is the primary key itself.
    static const sqlColumnDialect dialect{&TypeName, "", " primary key autoincrement ", false,
                                          " default current_timestamp ", " default current_date "};
    // When the key is written within its column's definition, the separate clause below must be
    // left out: SQLite refuses a table with two primary keys.
    bool autoIncrementKey = false;
    out = CreateTableColumns(*table, dialect, withPrimary, &autoIncrementKey);
    if (withForeign)
    {
        for (int k = 0; k < table->GetNbForeignKeys(); ++k)
        {
            const sqlForeignKey* key = table->GetForeignKey(k);
            const sqlTable* referenced = key ? key->GetReferencedTable() : nullptr;
            // A key whose table is not resolved is dropped alone, and the rest of the statement is
            // still built.
            if (!advTools::Assert(referenced != nullptr))
                continue;
            out += ", Foreign Key (" + table->GetColumnNames(key->GetColumns()) + ") References " +
                   referenced->GetName() + " (" + referenced->GetColumnNames(key->GetReferencedColumns()) + ") \n";
        }
    }
    if (withPrimary && !autoIncrementKey)
    {
        const wxString list = table->GetPrimaryColumns(",");
        if (!list.empty())
            out += ", Primary Key (" + list + ")\n";
    }
    // Closes the parenthesis opened in the text from CreateTableColumns; the key clauses have to
    // come before it.
    out += ")";
}

// ---------------------------------------------------------------- snapshots

bool sqlSQLite::WriteTable(const sqlTable* table, bool withRows, bool noKeys)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    // The names are adapted on a copy, so the caller's table keeps its own.
    sqlTable copy(*table, withRows, true, true, true);
    copy.SetName(SnapshotTableName(copy.GetName()));
    for (int c = 0; c < copy.GetNbColumns(); ++c)
        copy.SetColumnName(c, SnapshotColumnName(copy.GetColumnName(c)));
    wxString sql;
    CreateTable(sql, &copy, !noKeys, !noKeys, wxString());
    if (!Query(sql))
        return false;
    // Without rows, creating the empty table is enough for success.
    return !withRows || InsertAll(&copy);
}

namespace
{
// Opens a snapshot engine on the path and lets `write` fill it inside one
// transaction; `complete` tells whether every table was written whole.
template <typename Write>
sqlSQLite* MakeSnapshot(const wxString& path, bool* complete, Write&& write)
{
    // Set before anything can fail, so the early return below leaves it false.
    if (complete)
        *complete = false;
    auto* engine = new sqlSQLite("snapshot", true);
    if (!engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()))
    {
        delete engine;
        return nullptr;
    }
    // The steps do not stop at a failure: write stands before "&& ok" so that it runs anyway, and
    // the commit keeps whatever was written. Any failed step still leaves ok false.
    bool ok = engine->Begin();
    ok = write(*engine) && ok;
    ok = engine->Commit(false) && ok;
    if (complete)
        *complete = ok;
    // The engine is returned even when the snapshot is incomplete, and the caller must delete it.
    // Null means only that the connection failed.
    return engine;
}

void RemoveDatabaseFiles(const wxString& path)
{
    // SQLite keeps its log, shared memory and rollback journal beside the database under these
    // suffixes, so they have to go along with it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (wxFileExists(path + suffix))
            wxRemoveFile(path + suffix);
}

// The snapshot goes to a temporary file first and replaces the file at the
// path only once complete and closed.
template <typename Make>
bool SnapshotFile(const wxString& path, Make&& make)
{
    // The temporary file stands in the same directory as the target, so the final rename does not
    // have to cross file systems.
    const wxString temporary = path + ".tmp";
    // Tables left in a temporary file by an interrupted run would make CREATE TABLE fail.
    RemoveDatabaseFiles(temporary);
    bool complete = false;
    sqlSQLite* engine = make(temporary, &complete);
    // The engine must be closed before the rename: only the main file is moved, so nothing may
    // remain in a log beside it or hold it open.
    const bool closed = engine && engine->Close();
    delete engine;
    if (!engine || !complete || !closed)
    {
        RemoveDatabaseFiles(temporary);
        return false;
    }
    // Journal files of the replaced database would be replayed into the new
    // one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (wxFileExists(path + suffix))
            wxRemoveFile(path + suffix);
    // The last argument lets the rename replace an existing file.
    if (!wxRenameFile(temporary, path, true))
    {
        RemoveDatabaseFiles(temporary);
        return false;
    }
    return true;
}
} // namespace

sqlSQLite* sqlSQLite::CreateSnapshot(const sqlBase* base, const wxString& path, bool noKeys, bool* complete)
{
    return MakeSnapshot(path, complete, [&](sqlSQLite& engine) {
        bool ok = true;
        // A null base counts as one without tables: the result is an empty database, reported as
        // complete.
        const int tables = base ? base->GetNbTables() : 0;
        for (int i = 0; i < tables; ++i)
        {
            const sqlTable* table = base->GetTableByIndex(i);
            // Tables with "@" in their name are skipped here, whereas the overload for a single
            // table writes them under a "virtual_" name. A failed table does not keep the
            // following ones from being written.
            if (table && !table->GetName().Contains("@"))
                ok = engine.WriteTable(table, true, noKeys) && ok;
        }
        return ok;
    });
}

sqlSQLite* sqlSQLite::CreateSnapshot(const sqlTable* table, const wxString& path, bool noKeys, bool* complete)
{
    // A null table writes nothing and counts as success.
    return MakeSnapshot(path, complete,
                        [&](sqlSQLite& engine) { return !table || engine.WriteTable(table, true, noKeys); });
}

bool sqlSQLite::SnapshotToFile(const sqlBase* base, const wxString& path, bool noKeys)
{
    // The lambda receives the temporary path, not the final one.
    return SnapshotFile(path, [&](const wxString& file, bool* complete) {
        return CreateSnapshot(base, file, noKeys, complete);
    });
}

bool sqlSQLite::SnapshotToFile(const sqlTable* table, const wxString& path, bool noKeys)
{
    return SnapshotFile(path, [&](const wxString& file, bool* complete) {
        return CreateSnapshot(table, file, noKeys, complete);
    });
}

sqlSQLite* sqlSQLite::SnapshotInMemory(const sqlBase* base, bool noKeys)
{
    // The database exists only as long as this engine's connection, so the caller must keep the
    // engine while using it and delete it afterwards.
    return CreateSnapshot(base, ":memory:", noKeys);
}

sqlSQLite* sqlSQLite::SnapshotInMemory(const sqlTable* table, bool noKeys)
{
    return CreateSnapshot(table, ":memory:", noKeys);
}
