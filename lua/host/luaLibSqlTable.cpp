// The "sqlTable" library: table objects, columns, visible columns, rows and
// cells. (Ordering, filters, ranks, computations, counters and output are
// in luaLibSqlTableWhole.cpp.)
#include <cstring>
#include <memory>

#include "luaDataDetail.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaTools.h"
#include "sqlChrono.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

using namespace luaDataDetail;

namespace luaLibSqlTableCells
{
// The column argument without any report: -1 for a missing argument or an
// unknown name (GetCell and the other readers answer their null text).
int QuietColumn(lua_State* L, const sqlTable* table, int index)
{
    // Settled before the lookup, so nil is not searched for as an empty column name.
    if (index > Args(L) || lua_isnoneornil(L, index))
        return -1;
    int column = -1;
    if (lua_isinteger(L, index))
        column = static_cast<int>(lua_tointeger(L, index));
    else
        column = table->GetIndexColumn(luaTools::GetArgString(L, index, wxString()));
    // One test for both branches: it turns a position past the end into -1 and keeps a negative
    // lookup result from getting through. With 3 columns, 2 passes and 3 does not.
    return column >= 0 && column < table->GetNbColumns() ? column : -1;
}

// Rows count from zero. Many callers read a missing row argument as -1, which fails here. The
// table is not tested for null, so callers have to establish it first.
bool RowOk(const sqlTable* table, int row)
{
    return row >= 0 && row < table->GetNbRows();
}

// The value of a type word, read by its beginning; none for a text column.
sqlData* DataFromWord(const wxString& word)
{
    if (word.StartsWith("int"))
        return new sqlLong();
    if (word.StartsWith("double"))
        return new sqlDouble();
    if (word.StartsWith("chrono"))
        return new sqlChrono();
    if (word.StartsWith("ranking"))
        return new sqlRanking();
    if (word.StartsWith("char_number"))
        return new sqlCharNumber();
    // "char" and unknown words both end here, and so does "Int", since StartsWith heeds case.
    // AddColumn answers the null pointer with AddColumnChar, ChangeColumn with a new sqlChar.
    return nullptr;
}

// Sets the properties the description names ("name", "label", "format",
// "typename", "style", "alignment", "width", "width_active") on the field;
// keys of another kind are ignored.
void SetFieldProperties(lua_State* L, int index, sqlField* field)
{
    // Leaves out untouched and returns false when the key is absent or of another type. The value
    // looked up is popped on each path, so the stack is level again after a call.
    const auto text = [&](const char* key, wxString& out) {
        lua_getfield(L, index, key);
        const bool ok = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER;
        if (ok)
            out = luaTools::GetArgString(L, -1, wxString());
        lua_pop(L, 1);
        return ok;
    };
    // Takes an integer or a string that ParseInt32 accepts; a float such as 2.5 is ignored.
    const auto integer = [&](const char* key, int& out) {
        lua_getfield(L, index, key);
        bool ok = lua_isinteger(L, -1);
        if (ok)
            out = static_cast<int>(lua_tointeger(L, -1));
        else if (lua_type(L, -1) == LUA_TSTRING)
        {
            int32_t value = 0;
            size_t n = 0;
            // The characters belong to the Lua string, so they are parsed before the pop below
            // removes it from the stack.
            const char* s = lua_tolstring(L, -1, &n);
            if ((ok = luaText::ParseInt32(s, n, value)))
                out = value;
        }
        lua_pop(L, 1);
        return ok;
    };
    // Both variables are reused from key to key. The setters therefore depend on the returned
    // bool: without it, a description with a name but no label would give the name's text to
    // SetLabel.
    wxString s;
    int n = 0;
    if (text("name", s))
        field->SetName(s);
    if (text("label", s))
        field->SetLabel(s);
    if (text("format", s))
        field->SetFormat(s);
    if (text("typename", s))
        field->SetTypeName(s);
    if (integer("style", n))
        field->SetStyle(n);
    if (integer("alignment", n))
        field->SetAlignment(n);
    if (integer("width", n))
        field->SetWidth(n);
    if (integer("width_active", n))
        field->SetWidthActive(n);
}

// ---- table objects ----------------------------------------------------------------

int Create(lua_State* L)
{
    // Without a description the result is an empty table in a plain handle, and argument 2 is not
    // looked at.
    if (lua_type(L, 1) != LUA_TTABLE)
    {
        luaTools::PushSqlTable(L, new sqlTable());
        return 1;
    }
    // The unique_ptr keeps ownership while the description is read, so an exception thrown there
    // frees the table; release() then hands it to the handle.
    auto table = std::make_unique<sqlTable>();
    luaTable form(L, 1, false);
    form.ToSqlTable(table.get());
    // Argument 2 picks the kind of handle: true gives one whose collector frees the table,
    // otherwise the script frees it through Delete.
    if (luaTools::GetArgBool(L, 2, false))
        luaTools::PushSqlTableGC(L, table.release());
    else
        luaTools::PushSqlTable(L, table.release());
    return 1;
}

// CheckSqlTableGC reports in collected which kind of handle the source has, and that is the
// default for argument 3. The copy of a collected table is thus collected too, unless the script
// passes false. Argument 2, true by default, goes to the copy constructor.
int Copy(lua_State* L)
{
    bool collected = false;
    sqlTable* t = luaTools::CheckSqlTableGC(L, 1, collected);
    if (!t)
        return Fail(L, PushNil);
    auto* copy = new sqlTable(*t, luaTools::GetArgBool(L, 2, true), true, true, true);
    if (luaTools::GetArgBool(L, 3, collected))
        luaTools::PushSqlTableGC(L, copy);
    else
        luaTools::PushSqlTable(L, copy);
    return 1;
}

// A collected table belongs to its handle's collector: deleting it here
// would free it twice.
int Delete(lua_State* L)
{
    bool collected = false;
    sqlTable* t = luaTools::CheckSqlTableGC(L, 1, collected);
    if (!t || collected)
        return Fail(L, PushFalse);
    // The userdata holds a pointer to the table. Clearing it right after the delete leaves this
    // handle with a null pointer rather than the address of freed memory.
    delete t;
    *static_cast<sqlTable**>(lua_touserdata(L, 1)) = nullptr;
    return PushTrue(L);
}

int SetName(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const wxString name = luaTools::GetArgString(L, 2, wxString());
    // Asks for exactly two arguments and refuses an empty name, so a table's name cannot be
    // blanked from a script.
    if (!t || Args(L) != 2 || name.empty())
        return PushFalse(L);
    t->SetName(name);
    return PushTrue(L);
}

int GetName(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    if (!t || Args(L) != 1)
        return PushNil(L);
    return PushText(L, t->GetName());
}

// Hands out the table's own record, the one CopyRowToRecord and CopyRecordToRow use when they get
// no record. A script can load a row into it, change fields and write it back.
int GetRecord(lua_State* L)
{
    TABLE_OR(PushNil, true);
    luaTools::PushSqlRecord(L, t->GetRecord());
    return 1;
}

int CopyRowToRecord(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int row = luaTools::GetArgInt(L, 2, 0);
    sqlRecord* record = luaTools::CheckSqlRecord(L, 3);
    // The count is needed besides RowOk: a missing row argument was read as 0, which is a valid
    // row in any table that has rows.
    if (Args(L) < 2 || !RowOk(t, row))
        return Fail(L, PushFalse);
    t->CopyRowToRecord(row, record ? record : t->GetRecord());
    return PushTrue(L);
}

// The counterpart of CopyRowToRecord, with the same arguments. If argument 3 yields no record, the
// table's own one is the source, with whatever was last put into it.
int CopyRecordToRow(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int row = luaTools::GetArgInt(L, 2, 0);
    sqlRecord* record = luaTools::CheckSqlRecord(L, 3);
    if (Args(L) < 2 || !RowOk(t, row))
        return Fail(L, PushFalse);
    t->CopyRecordToRow(row, record ? record : t->GetRecord());
    return PushTrue(L);
}

// Copies a row between tables by way of their own records, so what those held before is
// overwritten. Columns are matched by position, not by name.
int CopyRow(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int row = luaTools::GetArgInt(L, 2, 0);
    sqlTable* source = luaTools::CheckSqlTable(L, 3);
    const int sourceRow = luaTools::GetArgInt(L, 4, 0);
    if (Args(L) != 4 || !source || !RowOk(t, row) || !RowOk(source, sourceRow))
        return Fail(L, PushFalse);
    source->CopyRowToRecord(sourceRow);
    sqlRecord* from = source->GetRecord();
    sqlRecord* to = t->GetRecord();
    // Stops at the shorter record: from 5 source columns to 3 target columns, positions 0 to 2 are
    // copied.
    const int n = std::min(from->GetCount(), to->GetCount());
    for (int c = 0; c < n; ++c)
    {
        sqlData* a = from->GetValue(c);
        sqlData* b = to->GetValue(c);
        if (!a || !b)
            continue;
        // Values of one type are copied directly. Different types go through text: UnLoad writes
        // the source value out and Load has the target value read it in its own way.
        if (a->GetType() == b->GetType())
            to->GetField(c)->SetValue(a);
        else
            b->Load(a->UnLoad());
    }
    // Until this call only the records have changed; here the target row receives the values.
    t->CopyRecordToRow(row);
    return PushTrue(L);
}

// ---- columns ------------------------------------------------------------------------

int AddColumn(lua_State* L)
{
    TABLE_OR(PushMinusOne, true);
    // A table describes the column in full; otherwise argument 2 is the name and argument 3 a type
    // word. Both forms answer the result of the table's add call, or -1 on failure.
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        // The unique_ptr frees the field on the failure return below; release() passes it on once
        // the description has proved usable.
        auto field = std::make_unique<sqlField>();
        SetFieldProperties(L, 2, field.get());
        lua_getfield(L, 2, "type");
        int type = 0;
        // In this form the type is a number, or a string that ParseInt32 accepts. Words such as
        // "double" are understood only in the other form; here they leave typed false and SetType
        // is not called.
        bool typed = lua_isinteger(L, -1);
        if (typed)
            type = static_cast<int>(lua_tointeger(L, -1));
        else if (lua_type(L, -1) == LUA_TSTRING)
        {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            int32_t v = 0;
            typed = luaText::ParseInt32(s, n, v);
            type = v;
        }
        lua_pop(L, 1);
        if (typed)
        {
            lua_getfield(L, 2, "size");
            // An absent size is passed on as -1, and so is one that GetArgInt cannot read. It is
            // looked up only when there is a type, because only SetType uses it.
            const int size = lua_isnil(L, -1) ? -1 : luaTools::GetArgInt(L, -1, -1);
            lua_pop(L, 1);
            field->SetType(type, size);
        }
        // Tested after the properties and the type are applied, since the name comes from the
        // former and SetType may supply the value object.
        if (field->GetName().empty() || !field->GetDataPtr())
            return Fail(L, PushMinusOne);
        return PushInt(L, t->AddColumn(field.release()));
    }
    const wxString name = luaTools::GetArgString(L, 2, wxString());
    if (name.empty())
        return Fail(L, PushMinusOne);
    // With no word given the column is text: DataFromWord has no object for "char", and
    // AddColumnChar takes over.
    const wxString word = luaTools::GetArgString(L, 3, "char");
    if (sqlData* value = DataFromWord(word))
        return PushInt(L, t->AddColumn(new sqlField(value, name)));
    return PushInt(L, t->AddColumnChar(name, 1));
}

// The column is found by name only; argument 2 is not tried as a position.
int ChangeColumn(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const wxString name = luaTools::GetArgString(L, 2, wxString());
    // Comes before DataFromWord, so that no value object has been allocated when the call fails.
    if (Args(L) < 3 || t->GetIndexColumn(name) < 0)
        return Fail(L, PushFalse);
    sqlData* value = DataFromWord(luaTools::GetArgString(L, 3, "char"));
    // ChangeColumnByName is given a value object in each case, so text needs an explicit sqlChar
    // here.
    if (!value)
        value = new sqlChar();
    return PushBool(L, t->ChangeColumnByName(name, value));
}

int RemoveColumnAt(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = Args(L) >= 2 ? ColumnArg(L, t, 2) : -1;
    const int count = luaTools::GetArgInt(L, 3, 1);
    if (column < 0 || count < 1)
        return Fail(L, PushFalse);
    // The count is cut to the columns that are left: with 5 columns, removing 10 from position 3
    // becomes min(10, 5 - 3) = 2.
    t->RemoveColumnAt(column, std::min(count, t->GetNbColumns() - column));
    return PushTrue(L);
}

int RemoveAllColumns(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    // A table without columns is left alone and still answers true, so the call can be repeated.
    if (t->GetNbColumns() > 0)
        t->RemoveColumnAt(0, t->GetNbColumns());
    return PushTrue(L);
}

int GetNbColumns(lua_State* L)
{
    TABLE_OR(PushZero, true);
    return PushInt(L, t->GetNbColumns());
}

int GetIndexColumn(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const wxString name = luaTools::GetArgString(L, 2, wxString());
    return PushInt(L, t && !name.empty() ? t->GetIndexColumn(name) : -1);
}

// Takes a position only, whereas the readers built on ColumnProperty accept a name as well.
int GetColumnName(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const int column = luaTools::GetArgInt(L, 2, -1);
    if (!t || column < 0 || column >= t->GetNbColumns())
        return PushNil(L);
    return PushText(L, t->GetColumnName(column));
}

// The readers of one column property: nil without a report on any failure.
template <class Read> int ColumnProperty(lua_State* L, Read read)
{
    // Read is called only with a table and a column in range, so the lambdas below need no tests.
    // It pushes the value itself, and its return value is the result count given to Lua.
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const int column = t ? QuietColumn(L, t, 2) : -1;
    if (column < 0)
        return PushNil(L);
    return read(t, column);
}

int GetColumnLabel(lua_State* L)
{
    return ColumnProperty(L, [&](sqlTable* t, int c) { return PushText(L, t->GetColumnLabel(c)); });
}
int GetColumnFormat(lua_State* L)
{
    return ColumnProperty(L, [&](sqlTable* t, int c) { return PushText(L, t->GetColumnFormat(c)); });
}
int GetColumnType(lua_State* L)
{
    return ColumnProperty(L, [&](sqlTable* t, int c) { return PushInt(L, t->GetColumnType(c)); });
}
int GetColumnTypeName(lua_State* L)
{
    return ColumnProperty(L, [&](sqlTable* t, int c) { return PushText(L, t->GetColumnTypeName(c)); });
}

// Changes just the properties present in the table; the others keep their values, as
// SetFieldProperties skips keys it cannot read. "type" is not among them: ChangeColumn replaces
// the value type.
int SetColumn(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = ColumnArg(L, t, 2);
    if (column < 0 || lua_type(L, 3) != LUA_TTABLE)
        return Fail(L, PushFalse, column >= 0);
    SetFieldProperties(L, 3, t->GetColumn(column));
    return PushTrue(L);
}

int SetColumnLabel(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = ColumnArg(L, t, 2);
    // A call without argument 3 is refused, since the fallback text would otherwise blank the
    // label. An empty string passed on purpose is accepted.
    if (column < 0 || Args(L) < 3)
        return Fail(L, PushFalse);
    t->SetColumnLabel(column, luaTools::GetArgString(L, 3, wxString()));
    return PushTrue(L);
}

int SetColumnFormat(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = ColumnArg(L, t, 2);
    if (column < 0 || Args(L) < 3)
        return Fail(L, PushFalse);
    t->SetColumnFormat(column, luaTools::GetArgString(L, 3, wxString()));
    return PushTrue(L);
}

int ModifyColumnStyle(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    // Looks the column up quietly and needs at least argument 3; a missing argument 4 counts as 0.
    const int column = t && Args(L) >= 3 ? QuietColumn(L, t, 2) : -1;
    if (column < 0)
        return PushFalse(L);
    t->ModifyColumnStyle(column, luaTools::GetArgInt(L, 3, 0), luaTools::GetArgInt(L, 4, 0));
    return PushTrue(L);
}

// Prepares the table for GetCellPrimary, which finds its row through the last column of the
// primary list and gives up when that list is empty.
int SetPrimary(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    if (Args(L) < 2)
        return Fail(L, PushFalse);
    t->SetPrimary(luaTools::GetArgString(L, 2, wxString()));
    return PushTrue(L);
}

// ---- visible columns -----------------------------------------------------------------

int SetVisibleColumns(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    // Tested first because GetArgString would turn a missing or nil argument into empty text, and
    // that would go to SetVisibleColumns as a real list.
    if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER)
        return Fail(L, PushFalse);
    return PushBool(L, t->SetVisibleColumns(luaTools::GetArgString(L, 2, wxString())));
}

int ClearVisibleColumns(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    t->ClearVisibleColumns();
    return PushTrue(L);
}

int GetVisibleColumnsCount(lua_State* L)
{
    TABLE_OR(PushZero, true);
    return PushInt(L, t->GetVisibleColumnsCount());
}

int GetVisibleColumnsIndex(lua_State* L)
{
    TABLE_OR(PushZero, true);
    if (!lua_isinteger(L, 2))
        return Fail(L, PushZero);
    return PushInt(L, t->GetVisibleColumnsIndex(static_cast<int>(lua_tointeger(L, 2))));
}

int FindVisibleColumnsIndex(lua_State* L)
{
    TABLE_OR(PushZero, true);
    const int column = ColumnArg(L, t, 2);
    // An unresolved column answers -1, while a bad table argument is given PushZero.
    if (column < 0)
        return PushMinusOne(L);
    return PushInt(L, t->FindVisibleColumnsIndex(column));
}

// ---- rows -------------------------------------------------------------------------------

int GetNbRows(lua_State* L)
{
    TABLE_OR(PushZero, true);
    return PushInt(L, t->GetNbRows());
}

// Three forms: without argument 2 it adds one row and answers the integer from AddRow; an integer
// adds that many rows; a table handle appends that table's rows. The last two answer true.
int AddRow(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    if (Args(L) < 2)
        return PushInt(L, t->AddRow());
    if (lua_isinteger(L, 2))
    {
        // Zero or a negative number adds nothing and still answers true.
        for (lua_Integer n = lua_tointeger(L, 2); n > 0; --n)
            t->AddRow();
        return PushTrue(L);
    }
    sqlTable* source = luaTools::CheckSqlTable(L, 2);
    // Refusing the table itself keeps AddRows from reading the very rows it is adding to.
    if (!source || source == t)
        return Fail(L, PushFalse);
    t->AddRows(source, luaTools::GetArgBool(L, 3, false));
    return PushTrue(L);
}

int RemoveRowAt(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int row = luaTools::GetArgInt(L, 2, -1);
    // The -1 standing for a missing row fails RowOk, so leaving the argument out cannot remove row
    // 0.
    if (Args(L) < 2 || !RowOk(t, row))
        return Fail(L, PushFalse);
    t->RemoveRowAt(row, 1);
    return PushTrue(L);
}

int RemoveAllRows(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    t->RemoveAllRows();
    return PushTrue(L);
}

int GetIndexRow(lua_State* L)
{
    TABLE_OR(PushNil, true);
    const int column = Args(L) >= 3 ? ColumnArg(L, t, 2) : -1;
    if (column < 0)
        return Fail(L, PushNil);
    const sqlField* field = t->GetColumn(column);
    // An integer is compared as a number only in a numeric column that is not double. For a double
    // or text column the same 5 is searched for as text.
    if (lua_isinteger(L, 3) && field->IsNumber() && !field->IsDouble())
        return PushInt(L, t->GetIndexRowInt(column, static_cast<int32_t>(lua_tointeger(L, 3))));
    if (lua_type(L, 3) != LUA_TSTRING && lua_type(L, 3) != LUA_TNUMBER)
        return Fail(L, PushNil);
    return PushInt(L, t->GetIndexRow(column, luaTools::GetArgString(L, 3, wxString())));
}

// Answers 6 when there is no such table or row. SetRowState refuses that same value, so in this
// pair 6 stands for no usable state.
int GetRowState(lua_State* L)
{
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const int row = luaTools::GetArgInt(L, 2, -1);
    if (!t || !RowOk(t, row))
        return Fail(L, [](lua_State* S) { return PushInt(S, 6); });
    return PushInt(L, t->GetRowState(row));
}

int SetRowState(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int row = luaTools::GetArgInt(L, 2, -1);
    // A missing state is read as 6 and refused below together with an explicit 6.
    const int state = luaTools::GetArgInt(L, 3, 6);
    if (!RowOk(t, row) || state == 6)
        return Fail(L, PushFalse);
    t->SetRowState(row, state);
    return PushTrue(L);
}

// ---- cells -----------------------------------------------------------------------------

int GetCell(lua_State* L)
{
    // Read first because it is also the answer to a bad table, column or row. No failure is
    // reported, so a misspelt column looks to the script just like a null cell.
    const wxString nullText = luaTools::GetArgString(L, 5, wxString());
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const int column = t ? QuietColumn(L, t, 2) : -1;
    const int row = luaTools::GetArgInt(L, 3, -1);
    if (column < 0 || !RowOk(t, row))
        return PushText(L, nullText);
    return PushText(L, t->GetCell(column, row, luaTools::GetArgString(L, 4, wxString()), nullText));
}

// Stricter than GetCell: the column goes through ColumnArg, and a bad column or row goes through
// Fail. Argument 4 is the default in both outcomes.
int GetCellInt(lua_State* L)
{
    const int def = luaTools::GetArgInt(L, 4, 0);
    TABLE_OR(PushIntArg<4>, true);
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    if (column < 0 || !RowOk(t, row))
        return Fail(L, PushIntArg<4>);
    return PushInt(L, t->GetCellInt(column, row, def));
}

int GetCellDouble(lua_State* L)
{
    TABLE_OR(PushDoubleArg<4>, true);
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    if (column < 0 || !RowOk(t, row))
        return Fail(L, PushDoubleArg<4>);
    lua_pushnumber(L, t->GetCellDouble(column, row, luaTools::GetArgDouble(L, 4, 0.0)));
    return 1;
}

// Finds the row by key instead of by number: argument 3 is the text searched for in the last
// primary column. With primary columns 0 and 2, it is compared with column 2.
int GetCellPrimary(lua_State* L)
{
    const wxString nullText = luaTools::GetArgString(L, 5, wxString());
    sqlTable* t = luaTools::CheckSqlTable(L, 1);
    const int column = t ? ColumnArg(L, t, 2) : -1;
    // The column is tested first because it is -1 for a null table, which must not reach
    // GetPrimary. A non-empty list is what back() requires below.
    if (column < 0 || !advTools::Assert(!t->GetPrimary().empty()))
        return PushText(L, nullText);
    const wxString key = luaTools::GetArgString(L, 3, wxString());
    const int keyColumn = t->GetPrimary().back();
    const int row = t->GetIndexRow(keyColumn, key);
    if (row < 0)
        return PushText(L, nullText);
    return PushText(L, t->GetCell(column, row, luaTools::GetArgString(L, 4, wxString()), nullText));
}

// Either a table of column names and values with the row in argument 3, or column, row and value.
// The first form answers true even if some names were skipped; the second answers the result of
// SetDataFromArg.
int SetCell(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        const int row = luaTools::GetArgInt(L, 3, -1);
        if (!RowOk(t, row))
            return Fail(L, PushFalse);
        // Through the row's cells, one pair at a time.
        lua_pushnil(L);
        while (lua_next(L, 2))
        {
            // The name is read from a copy of the key: lua_tolstring turns a number into a string
            // in place, and a key changed that way would confuse lua_next.
            lua_pushvalue(L, -2);
            const wxString name = luaTools::GetArgString(L, -1, wxString());
            lua_pop(L, 1);
            const int column = t->GetIndexColumn(name);
            // An unknown name skips its own pair only. With the key copy popped, the value is on
            // top, so lua_gettop gives its index.
            if (advTools::Assert(column >= 0))
                luaTools::SetDataFromArg(L, t->GetCellData(column, row), lua_gettop(L));
            // Drops the value but leaves the key, which lua_next needs to find the following pair.
            lua_pop(L, 1);
        }
        return PushTrue(L);
    }
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    if (Args(L) < 4 || column < 0 || !RowOk(t, row))
        return Fail(L, PushFalse);
    return PushBool(L, luaTools::SetDataFromArg(L, t->GetCellData(column, row), 4));
}

int SetCellNull(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    if (column < 0 || !RowOk(t, row))
        return Fail(L, PushFalse);
    return PushBool(L, t->SetCellNull(column, row));
}

// A bad column or row answers false as well, so false alone does not prove that the cell holds a
// value.
int IsCellNull(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    if (column < 0 || !RowOk(t, row))
        return Fail(L, PushFalse);
    return PushBool(L, t->IsCellNull(column, row));
}

int LoadCell(lua_State* L)
{
    TABLE_OR(PushFalse, true);
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    // RowOk and GetCellData run only once the column is known to be good; a null value object then
    // fails just as a bad position does.
    sqlData* value = column >= 0 && RowOk(t, row) ? t->GetCellData(column, row) : nullptr;
    if (Args(L) < 4 || !value)
        return Fail(L, PushFalse);
    return PushBool(L, value->Load(luaTools::GetArgString(L, 4, wxString())));
}

// Gives the text form of a cell that LoadCell reads back; CopyRow uses the same UnLoad and Load
// pair between differing types.
int UnLoadCell(lua_State* L)
{
    TABLE_OR(PushNil, true);
    const int column = ColumnArg(L, t, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    const sqlData* value = column >= 0 && RowOk(t, row) ? t->GetCellData(column, row) : nullptr;
    if (!value)
        return Fail(L, PushNil);
    return PushText(L, value->UnLoad());
}

// The null pair ends the list, and OpenSqlTable relies on it in its loop. A function added here is
// absent from restricted states until IsReader lists its name too.
const luaL_Reg kFunctions[] = {
    {"Create", Create},
    {"Copy", Copy},
    {"Delete", Delete},
    {"SetName", SetName},
    {"GetName", GetName},
    {"GetRecord", GetRecord},
    {"CopyRowToRecord", CopyRowToRecord},
    {"CopyRecordToRow", CopyRecordToRow},
    {"CopyRow", CopyRow},
    {"AddColumn", AddColumn},
    {"ChangeColumn", ChangeColumn},
    {"RemoveColumnAt", RemoveColumnAt},
    {"RemoveAllColumns", RemoveAllColumns},
    {"GetNbColumns", GetNbColumns},
    {"GetIndexColumn", GetIndexColumn},
    {"GetColumnName", GetColumnName},
    {"GetColumnLabel", GetColumnLabel},
    {"GetColumnFormat", GetColumnFormat},
    {"GetColumnType", GetColumnType},
    {"GetColumnTypeName", GetColumnTypeName},
    {"SetColumn", SetColumn},
    {"SetColumnLabel", SetColumnLabel},
    {"SetColumnFormat", SetColumnFormat},
    {"ModifyColumnStyle", ModifyColumnStyle},
    {"SetPrimary", SetPrimary},
    {"SetVisibleColumns", SetVisibleColumns},
    {"ClearVisibleColumns", ClearVisibleColumns},
    {"GetVisibleColumnsCount", GetVisibleColumnsCount},
    {"GetVisibleColumnsIndex", GetVisibleColumnsIndex},
    {"FindVisibleColumnsIndex", FindVisibleColumnsIndex},
    {"GetNbRows", GetNbRows},
    {"AddRow", AddRow},
    {"RemoveRowAt", RemoveRowAt},
    {"RemoveAllRows", RemoveAllRows},
    {"GetIndexRow", GetIndexRow},
    {"GetRowState", GetRowState},
    {"SetRowState", SetRowState},
    {"GetCell", GetCell},
    {"GetCellInt", GetCellInt},
    {"GetCellDouble", GetCellDouble},
    {"GetCellPrimary", GetCellPrimary},
    {"SetCell", SetCell},
    {"SetCellNull", SetCellNull},
    {"IsCellNull", IsCellNull},
    {"LoadCell", LoadCell},
    {"UnLoadCell", UnLoadCell},
    {nullptr, nullptr}};
} // namespace luaLibSqlTableCells

// ================================================================ shared

int luaDataDetail::ColumnArg(lua_State* L, sqlTable* table, int index, int createType)
{
    // createType is passed through to GetArgColumn. A negative result comes back as -1 without an
    // Assert here; only a position past the last column triggers one, for example 3 in a table of
    // 3 columns.
    const int column = luaTools::GetArgColumn(table, L, index, createType);
    if (column >= 0 && column < table->GetNbColumns())
        return column;
    if (column >= 0)
        advTools::Assert(false);
    return -1;
}

void luaDataDetail::SetRecordFromPairs(lua_State* L, int index, sqlRecord* record)
{
    // Made absolute because the loop pushes a key and a value, after which an index counted from
    // the top would point at another slot.
    index = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index))
    {
        // Works on a copy of the key for the same reason as in SetCell, and an unknown field name
        // likewise skips only its own pair.
        lua_pushvalue(L, -2);
        const int field = record->GetIndex(luaTools::GetArgString(L, -1, wxString()));
        lua_pop(L, 1);
        if (advTools::Assert(field >= 0))
            luaTools::SetDataFromArg(L, record->GetValue(field), lua_gettop(L));
        lua_pop(L, 1);
    }
}

// Builds a comma-separated list from the array part of a table; anything else gives an empty text.
// Empty entries leave no stray comma: {"a", "", "b"} becomes "a,b".
wxString luaDataDetail::JoinArray(lua_State* L, int index)
{
    wxString list;
    if (lua_type(L, index) != LUA_TTABLE)
        return list;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    for (lua_Integer i = 1; i <= n; ++i)
    {
        lua_rawgeti(L, index, i);
        const wxString name = luaTools::GetArgString(L, -1, wxString());
        lua_pop(L, 1);
        if (name.empty())
            continue;
        if (!list.empty())
            list << ',';
        list << name;
    }
    return list;
}

// A state counts as restricted as soon as limits are attached to it, whatever their values.
bool luaDataDetail::IsRestricted(lua_State* L)
{
    return luaTools::GetStateLimits(L) != nullptr;
}

// ================================================================ opening

namespace luaLibSqlTableCells
{
// What an expression from outside may call: reads only. Everything that
// makes tables, rows or columns allocates outside the state's memory cap,
// and the outputs write files.
bool IsReader(const char* name)
{
    // GetRecord is not in the list despite its name: the record it hands out can be changed
    // through the sqlRecord functions. Names are compared whole, so each entry has to match its
    // kFunctions entry exactly.
    static const char* const kReaders[] = {
        "GetName",         "GetNbColumns",           "GetIndexColumn",         "GetColumnName",
        "GetColumnLabel",  "GetColumnFormat",        "GetColumnType",          "GetColumnTypeName",
        "GetNbRows",       "GetVisibleColumnsCount", "GetVisibleColumnsIndex", "FindVisibleColumnsIndex",
        "GetIndexRow",     "GetRowState",            "GetCell",                "GetCellInt",
        "GetCellDouble",   "GetCellPrimary",         "IsCellNull",             "UnLoadCell"};
    for (const char* reader : kReaders)
        if (std::strcmp(reader, name) == 0)
            return true;
    return false;
}
} // namespace luaLibSqlTableCells

void luaDataLibraries::OpenSqlTable(lua_State* L)
{
    if (!L || !lua_checkstack(L, 6))
        return;
    const bool restricted = IsRestricted(L);
    if (!restricted)
    {
        luaTools::RegisterLibrary(L, "sqlTable", luaTools::kMetaSqlTable, luaLibSqlTableCells::kFunctions);
        // AddTableWholeFunctions is called with the metatable on top of the stack; the pop
        // afterwards restores the level.
        luaL_getmetatable(L, luaTools::kMetaSqlTable);
        AddTableWholeFunctions(L);
        lua_pop(L, 1);
    }
    else
    {
        // Registers the library without functions, then adds the readers one by one. Anything not
        // named in IsReader stays out, and AddTableWholeFunctions is not called on this path.
        luaTools::RegisterLibrary(L, "sqlTable", luaTools::kMetaSqlTable, nullptr);
        luaL_getmetatable(L, luaTools::kMetaSqlTable);
        for (const luaL_Reg* f = luaLibSqlTableCells::kFunctions; f->name; ++f)
            if (luaLibSqlTableCells::IsReader(f->name))
            {
                lua_pushcfunction(L, f->func);
                // lua_setfield pops the function, so the metatable is back at -1 for the next
                // turn.
                lua_setfield(L, -2, f->name);
            }
        lua_pop(L, 1);
    }
    // Runs for restricted and unrestricted states alike, once the library's own metatable has been
    // filled.
    luaTools::RegisterSqlTableMetatables(L);
}
