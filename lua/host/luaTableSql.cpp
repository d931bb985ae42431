// The record and the data tables: table handles in Lua states, the table
// form of an sqlTable ("name", "columns", "rows") and its JSON marker.
#include <charconv>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <cJSON.h>
#include <lua.hpp>

#include "advCharset.h"
#include "advNumberText.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTableDetail.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlChrono.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlRow.h"
#include "sqlTable.h"

using namespace luaTableDetail;

namespace luaTableDetail
{
// The caller owns the returned tree. `table` must not be null: it is read without a check.
cJSON* SqlTableToJSON(const sqlTable* table);
} // namespace luaTableDetail

namespace
{
// The collector of a state-owned table. The pointer is cleared so that a
// second finalisation (a resurrected handle) cannot free it again.
int CollectSqlTable(lua_State* state)
{
    // Only the collected kind owns its table.
    void* block = luaL_testudata(state, 1, luaTools::kMetaSqlTableGC);
    if (advTools::Assert(block != nullptr))
    {
        // The block holds a pointer to the table, not the table itself. Taking it by reference
        // lets the handle be cleared in place.
        sqlTable*& table = *static_cast<sqlTable**>(block);
        delete table;
        table = nullptr;
    }
    return 0;
}

// The buffer belongs to the caller so that its storage serves one text after another.
void AddText(cJSON* array, const wxString& text, std::string& buffer)
{
    advCharset::ToUTF8(text, buffer);
    cJSON_AddItemToArray(array, luaTableDetail::JsonText(buffer));
}

// `t` must be an absolute index: key and value are pushed before the set, which would shift a
// relative one.
void SetTextField(lua_State* L, int t, const char* key, const wxString& text)
{
    lua_pushstring(L, key);
    luaText::Push(L, text);
    lua_rawset(L, t);
}

// The array under key of the table at t, created when missing; left on top.
int PushArrayField(lua_State* L, int t, const char* key)
{
    lua_pushstring(L, key);
    if (lua_rawget(L, t) != LUA_TTABLE)
    {
        // A value of another type under the key is dropped and replaced. An array already there is
        // kept, which is why FromSqlTable adds to it.
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, key);
        // The set consumes this copy and leaves the first reference to the new table on top for
        // the caller.
        lua_pushvalue(L, -2);
        lua_rawset(L, t);
    }
    return lua_gettop(L);
}

// Item k of the array at t: as text, or as an integer read from a number or
// a text (0 when it is neither).
wxString ItemText(lua_State* L, int t, lua_Integer k)
{
    lua_rawgeti(L, t, k);
    const wxString text = luaText::ValueText(L, -1);
    lua_pop(L, 1);
    return text;
}

int ItemInt(lua_State* L, int t, lua_Integer k)
{
    lua_rawgeti(L, t, k);
    int value = 0;
    if (lua_isinteger(L, -1))
        value = static_cast<int>(lua_tointeger(L, -1));
    else
    {
        std::string bytes;
        int32_t parsed = 0;
        if (luaText::ValueBytes(L, -1, bytes) && luaText::ParseInt32(bytes.data(), bytes.size(), parsed))
            value = parsed;
    }
    lua_pop(L, 1);
    return value;
}

// The ten items of a column in the table form.
void PushColumnForm(lua_State* L, const sqlTable* table, int c)
{
    // The order is a contract with ReadForm: name, label, format, style, type name, type, size,
    // width, active width, alignment. SqlTableToJSON and WriteSqlTableJSON write the same order,
    // so a change here has to be made in all four.
    lua_createtable(L, 10, 0);
    luaText::Push(L, table->GetColumnName(c));
    lua_rawseti(L, -2, 1);
    luaText::Push(L, table->GetColumnLabel(c));
    lua_rawseti(L, -2, 2);
    luaText::Push(L, table->GetColumnFormat(c));
    lua_rawseti(L, -2, 3);
    lua_pushinteger(L, table->GetColumnStyle(c));
    lua_rawseti(L, -2, 4);
    luaText::Push(L, table->GetColumnTypeName(c));
    lua_rawseti(L, -2, 5);
    lua_pushinteger(L, table->GetColumnType(c));
    lua_rawseti(L, -2, 6);
    lua_pushinteger(L, table->GetColumnSize(c));
    lua_rawseti(L, -2, 7);
    lua_pushinteger(L, table->GetColumnWidth(c));
    lua_rawseti(L, -2, 8);
    lua_pushinteger(L, table->GetColumnWidthActive(c));
    lua_rawseti(L, -2, 9);
    lua_pushinteger(L, table->GetColumnAlignment(c));
    lua_rawseti(L, -2, 10);
}

wxString CellText(const sqlTable* table, int column, int row)
{
    const sqlData* data = table->GetCellData(column, row);
    // A cell without data reads as an empty text, the same as CellUTF8 gives for it.
    return data ? data->UnLoad() : wxString();
}

// The cell's canonical text in UTF-8 into `out`. Text cells hand over their
// own text without a copy (their canonical text is the text itself).
void CellUTF8(const sqlTable* table, int column, int row, std::string& out)
{
    const sqlData* data = table->GetCellData(column, row);
    // The exact class is compared, since a class derived from these could have an UnLoad of its
    // own, and its text would then not be the canonical one.
    if (data && (typeid(*data) == typeid(sqlChar) || typeid(*data) == typeid(sqlCharNumber)))
    {
        // `out` may still hold the bytes of the cell before, as in SqlTableToJSON, so a null has
        // to empty it.
        if (data->IsNull())
            out.clear();
        else
            advCharset::ToUTF8(static_cast<const sqlChar*>(data)->GetText(), out);
        return;
    }
    advCharset::ToUTF8(data ? data->UnLoad() : wxString(), out);
}

// Rebuilds a table from the form held by the table at index t.
bool ReadForm(lua_State* L, int t, sqlTable* table)
{
    if (!advTools::Assert(table != nullptr && lua_istable(L, t)) || !lua_checkstack(L, 6))
        return false;
    // The early returns below leave "columns" and "rows" on the stack and count on the guard to
    // drop them.
    luaStackGuard guard(L);
    lua_pushliteral(L, "columns");
    const bool hasColumns = lua_rawget(L, t) == LUA_TTABLE;
    const int columns = lua_gettop(L);
    lua_pushliteral(L, "rows");
    const bool hasRows = lua_rawget(L, t) == LUA_TTABLE;
    const int rows = lua_gettop(L);
    if (!advTools::Assert(hasColumns && hasRows))
        return false;
    lua_pushliteral(L, "name");
    lua_rawget(L, t);
    // Only a real string counts as the name. A number or a missing key sets an empty one, so a
    // name the table had before does not survive.
    table->SetName(lua_type(L, -1) == LUA_TSTRING ? luaText::Read(L, -1) : wxString());
    lua_pop(L, 1);
    const lua_Integer nColumns = static_cast<lua_Integer>(lua_rawlen(L, columns));
    if (!advTools::Assert(nColumns >= 1))
        return false;

    // The old rows and columns go only once the form has shown at least one column. A form refused
    // before this point has changed the table's name at most.
    table->RemoveAllRows();
    table->RemoveColumnAt(0, table->GetNbColumns());
    for (lua_Integer c = 1; c <= nColumns; ++c)
    {
        if (lua_rawgeti(L, columns, c) != LUA_TTABLE)
        {
            advTools::Assert(false);
            // The item is swapped for an empty table at the same stack level, so the reads and the
            // pop below still fit. Keeping the column also keeps the column count equal to the
            // length of the rows.
            lua_pop(L, 1);
            lua_newtable(L); // a column without any item: every property empty
        }
        const int column = lua_gettop(L);
        // Nine items are enough because the tenth, the alignment, reads as 0 when absent. A
        // shorter column is still built from what it has.
        advTools::Assert(lua_rawlen(L, column) >= 9);
        auto* field = new sqlField();
        field->SetName(ItemText(L, column, 1));
        field->SetLabel(ItemText(L, column, 2));
        field->SetFormat(ItemText(L, column, 3));
        field->SetStyle(ItemInt(L, column, 4));
        field->SetTypeName(ItemText(L, column, 5));
        // A type of 0, or one that cannot be read, leaves the new field with its own default type,
        // and the size is then not read either.
        if (const int type = ItemInt(L, column, 6))
            field->SetType(type, ItemInt(L, column, 7));
        field->SetWidth(ItemInt(L, column, 8));
        field->SetWidthActive(ItemInt(L, column, 9));
        field->SetAlignment(ItemInt(L, column, 10));
        // The field is handed over to the table; nothing here deletes it.
        table->AddColumn(field);
        lua_pop(L, 1);
    }

    // Fetched after the columns are in place, because its fields are addressed by column number
    // below. This one record is the buffer for all rows: it is loaded, then added, then loaded
    // again.
    sqlRecord* record = table->GetRecord();
    const int n = table->GetNbColumns();
    const lua_Integer nRows = static_cast<lua_Integer>(lua_rawlen(L, rows));
    for (lua_Integer r = 1; r <= nRows; ++r)
    {
        // Items that are not tables are skipped without an assertion. A table must have exactly
        // one item per column: with 3 columns, a row of 2 items is asserted and left out, and the
        // rows after it are still read.
        if (lua_rawgeti(L, rows, r) == LUA_TTABLE && advTools::Assert(lua_rawlen(L, -1) == static_cast<lua_Unsigned>(n)))
        {
            const int row = lua_gettop(L);
            // The record still holds the row before, so it is set to null ahead of the loads.
            record->SetNull(-1, true);
            for (int c = 0; c < n; ++c)
                record->GetField(c)->Load(ItemText(L, row, c + 1));
            // No row is passed: the values to add are those just loaded into the table's own
            // record.
            table->AddRow(nullptr);
        }
        lua_pop(L, 1);
    }
    return true;
}

// Whether the table at t is a form ReadForm reads without fault.
bool IsReadableForm(lua_State* L, int t)
{
    // Follows ReadForm's checks but builds nothing and asserts nothing, so a caller can ask about
    // a form that may well be wrong. A change to what ReadForm accepts belongs here too.
    if (!lua_istable(L, t) || !lua_checkstack(L, 6))
        return false;
    luaStackGuard guard(L);
    lua_pushliteral(L, "columns");
    if (lua_rawget(L, t) != LUA_TTABLE)
        return false;
    const int columns = lua_gettop(L);
    lua_pushliteral(L, "rows");
    if (lua_rawget(L, t) != LUA_TTABLE)
        return false;
    const int rows = lua_gettop(L);
    const lua_Unsigned nColumns = lua_rawlen(L, columns);
    if (nColumns < 1)
        return false;
    for (lua_Unsigned c = 1; c <= nColumns; ++c)
    {
        // Nine as in ReadForm, where the tenth item may be missing. Unlike there, an item that is
        // not a table makes the whole form unreadable.
        const bool column = lua_rawgeti(L, columns, static_cast<lua_Integer>(c)) == LUA_TTABLE && lua_rawlen(L, -1) >= 9;
        lua_pop(L, 1);
        if (!column)
            return false;
    }
    // Stricter than ReadForm: with 3 columns, a single row of 2 items refuses the form here, while
    // ReadForm would drop that row and go on.
    const lua_Unsigned nRows = lua_rawlen(L, rows);
    for (lua_Unsigned r = 1; r <= nRows; ++r)
    {
        // ReadForm passes over items that are no row.
        const bool wrong = lua_rawgeti(L, rows, static_cast<lua_Integer>(r)) == LUA_TTABLE && lua_rawlen(L, -1) != nColumns;
        lua_pop(L, 1);
        if (wrong)
            return false;
    }
    return true;
}

// Turns the marked keys of the table at t (and of its sub-tables) back into
// tables owned by the state.
int Restore(lua_State* L, int t, int depth)
{
    // The recursive calls pass -1, which would point at something else as soon as the walk pushes
    // a value.
    t = lua_absindex(L, t);
    // The depth limit also ends the recursion for a table that contains itself.
    if (!advTools::Assert(lua_istable(L, t) && depth <= luaTable::kMaxDepth) || !lua_checkstack(L, 6))
        return 0;
    const int top = lua_gettop(L);
    int count = 0;
    // A table with a sequence part is handled as an array: its items are searched for marked keys,
    // and its other keys are not looked at.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, t));
    if (n >= 1)
    {
        for (lua_Integer k = 1; k <= n; ++k)
        {
            if (lua_rawgeti(L, t, k) == LUA_TTABLE)
                count += Restore(L, -1, depth + 1);
            lua_pop(L, 1);
        }
        return count;
    }
    // Rebuilt tables wait on the stack (name, handle) until the walk ends.
    lua_pushnil(L);
    // Lua leaves lua_next undefined once a new key is assigned during the walk, so the rebuilt
    // tables are set only after the loop.
    while (lua_next(L, t))
    {
        if (lua_istable(L, -1))
        {
            const std::string key = KeyBytes(L, -2);
            // The search starts at the second byte, so at least one character must come before the
            // marker. A key that is nothing but the marker is walked like an ordinary sub-table.
            const size_t marker = key.find(kSqlTableMarker, 1);
            if (marker != std::string::npos)
            {
                // If ReadForm refuses the form, this pointer frees the half-built table and the
                // marked key stays as it was.
                std::unique_ptr<sqlTable> table(new sqlTable());
                if (ReadForm(L, lua_gettop(L), table.get()))
                {
                    std::string name = key;
                    // Each occurrence is cut out, not just the first. The size less one leaves out
                    // the array's closing zero, so a key made of "orders" and the marker becomes
                    // "orders".
                    for (size_t at; (at = name.find(kSqlTableMarker)) != std::string::npos;)
                        name.erase(at, sizeof kSqlTableMarker - 1);
                    lua_pop(L, 1);
                    if (!lua_checkstack(L, 4))
                        return count;
                    // With `top` at 5 the key is at 6; name, handle and a copy of the key go to 7,
                    // 8 and 9. Removing 6 leaves the pair at 6 and 7 and the key on top at 8,
                    // where lua_next expects it.
                    const int keyIndex = lua_gettop(L);
                    lua_pushlstring(L, name.data(), name.size());
                    // Ownership passes to the state here: the handle's collector deletes the table
                    // from now on.
                    luaTools::PushSqlTableGC(L, table.release());
                    lua_pushvalue(L, keyIndex); // the walk goes on from the key
                    lua_remove(L, keyIndex);
                    ++count;
                    continue;
                }
            }
            else
                count += Restore(L, -1, depth + 1);
        }
        lua_pop(L, 1);
    }
    // The pairs lie from `top` + 1 upwards in steps of two, and the last lua_next has already
    // popped its key. A value already under the plain name is overwritten. The marked key stays in
    // the table beside it, so a second call rebuilds the table again.
    for (int slot = top + 1; slot < lua_gettop(L); slot += 2)
    {
        lua_pushvalue(L, slot);
        lua_pushvalue(L, slot + 1);
        lua_rawset(L, t);
    }
    lua_settop(L, top);
    return count;
}
} // namespace

// ---------------------------------------------------------------- handles and the hooks of the record

void luaTools::RegisterSqlTableMetatables(lua_State* state)
{
    if (!state || !lua_checkstack(state, 4))
        return;
    // luaL_newmetatable leaves the metatable on the stack whether it was just made or already
    // registered, so repeated calls work on the same two tables.
    luaL_newmetatable(state, kMetaSqlTable);
    luaL_newmetatable(state, kMetaSqlTableGC);
    lua_pushliteral(state, "__gc");
    // A collector that is already set is kept; only the first call installs CollectSqlTable.
    if (lua_rawget(state, -2) != LUA_TFUNCTION)
    {
        lua_pop(state, 1);
        lua_pushliteral(state, "__gc");
        lua_pushcfunction(state, CollectSqlTable);
        lua_rawset(state, -3);
    }
    else
        lua_pop(state, 1);
    // The plain metatable becomes the metatable of the collected one, which links the two kinds:
    // from a collected handle, the plain kind is found two steps up.
    lua_pushvalue(state, -2);
    lua_setmetatable(state, -2);
    lua_pop(state, 2);
}

void luaTools::PushSqlTableGC(lua_State* state, sqlTable* table)
{
    // Has to come before the handle is made: Lua marks an object for finalisation only if "__gc"
    // is in the metatable at the moment it is set.
    RegisterSqlTableMetatables(state);
    PushHandle(state, kMetaSqlTableGC, table);
}

namespace
{
// The argument's slot as an absolute index, 0 when it is missing.
int ArgumentSlot(lua_State* state, int index)
{
    if (!state)
        return 0;
    const int top = lua_gettop(state);
    // Relative indices are counted from the top: with 3 arguments, -1 becomes 3 and -4 becomes 0,
    // which is refused below. Pseudo-indices are left negative and refused as well.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index += top + 1;
    // The comparison rules out both nil and an empty slot, whose type numbers are 0 and -1, so an
    // explicit nil counts as a missing argument.
    return index >= 1 && index <= top && lua_type(state, index) > LUA_TNIL ? index : 0;
}
} // namespace

int luaTools::GetArgColumn(sqlTable* table, lua_State* state, int index, int createType)
{
    index = ArgumentSlot(state, index);
    if (!advTools::Assert(table != nullptr && index != 0))
        return -1;
    // An integer is the column number itself and is not compared with the table's columns, so its
    // range is the caller's concern. A text such as "2" is no integer here and is looked up as a
    // name.
    if (lua_isinteger(state, index))
        return static_cast<int>(lua_tointeger(state, index));
    const wxString name = GetArgString(state, index, wxString());
    const int column = table->GetIndexColumn(name);
    if (column >= 0)
        return column;
    // Only a non-zero `createType` allows a column to be added, and an empty name never adds one.
    // The result is then the new column's number as AddColumn gives it.
    if (createType != 0 && !name.empty())
    {
        auto* field = new sqlField();
        field->SetName(name);
        field->SetType(createType, -1);
        return table->AddColumn(field);
    }
    advTools::Assert(false);
    return -1;
}

// The quiet counterpart of GetArgColumn: a missing argument gives -1 without an assertion, and an
// unknown name does not add a field.
int luaTools::GetArgRecordColumn(sqlRecord* record, lua_State* state, int index)
{
    index = ArgumentSlot(state, index);
    if (!record || index == 0)
        return -1;
    if (lua_isinteger(state, index))
        return static_cast<int>(lua_tointeger(state, index));
    return record->GetIndex(GetArgString(state, index, wxString()));
}

sqlTable* luaTableDetail::SqlTableOf(void* object)
{
    // The pointer must have been stored as a wxObject pointer, because a cast from void cannot
    // adjust it. The dynamic cast then gives null for an object of another class.
    return object ? wxDynamicCast(static_cast<wxObject*>(object), sqlTable) : nullptr;
}

bool luaTableDetail::PushSqlTableCopy(lua_State* state, const sqlTable* table)
{
    if (!table)
        return false;
    // The state gets a copy of its own and deletes it on collection, so the original may go at any
    // time without touching the handle.
    luaTools::PushSqlTableGC(state, new sqlTable(*table, true, true, true, true));
    return true;
}

cJSON* luaTableDetail::SqlTableToJSON(const sqlTable* table)
{
    std::string utf8;
    cJSON* form = cJSON_CreateObject();
    // An empty name is left out; ReadForm reads the missing key as an empty name again.
    if (!table->GetName().empty())
        cJSON_AddStringToObject(form, "name", advCharset::ToUTF8(table->GetName()).c_str());
    cJSON* columns = cJSON_AddArrayToObject(form, "columns");
    const int n = table->GetNbColumns();
    for (int c = 0; c < n; ++c)
    {
        cJSON* column = cJSON_CreateArray();
        AddText(column, table->GetColumnName(c), utf8);
        AddText(column, table->GetColumnLabel(c), utf8);
        AddText(column, table->GetColumnFormat(c), utf8);
        cJSON_AddItemToArray(column, cJSON_CreateNumber(table->GetColumnStyle(c)));
        AddText(column, table->GetColumnTypeName(c), utf8);
        cJSON_AddItemToArray(column, cJSON_CreateNumber(table->GetColumnType(c)));
        cJSON_AddItemToArray(column, cJSON_CreateNumber(table->GetColumnSize(c)));
        cJSON_AddItemToArray(column, cJSON_CreateNumber(table->GetColumnWidth(c)));
        cJSON_AddItemToArray(column, cJSON_CreateNumber(table->GetColumnWidthActive(c)));
        cJSON_AddItemToArray(column, cJSON_CreateNumber(table->GetColumnAlignment(c)));
        // cJSON takes over an item once it is added, so deleting the root frees the columns, the
        // rows and their texts.
        cJSON_AddItemToArray(columns, column);
    }
    cJSON* rows = cJSON_AddArrayToObject(form, "rows");
    const int nRows = table->GetNbRows();
    for (int r = 0; r < nRows; ++r)
    {
        cJSON* row = cJSON_CreateArray();
        for (int c = 0; c < n; ++c)
        {
            CellUTF8(table, c, r, utf8);
            // Cells are written as strings whatever their class, since ReadForm loads them from
            // text. cJSON copies the bytes, so the buffer can serve the next cell.
            cJSON_AddItemToArray(row, cJSON_CreateString(utf8.c_str()));
        }
        cJSON_AddItemToArray(rows, row);
    }
    return form;
}

namespace
{
// How a cell writes its canonical text (UnLoad) into JSON: texts as they
// are, the integer family (whose classes keep sqlLong::UnLoad) and plain
// decimals as bytes, any other class through UnLoad.
class CellKind
{
public:
    enum Kind
    {
        kText,
        kLong,
        kDouble,
        kOther
    };
    Kind Of(const sqlData& data)
    {
        // Addresses are compared as a quick test; a second address for the same class would only
        // repeat the search. A column of 1000 sqlLong cells normally runs Find once.
        const std::type_info& type = typeid(data);
        if (&type != m_type)
        {
            m_type = &type;
            m_kind = Find(type);
        }
        return m_kind;
    }

private:
    // Only exact classes match, so a class not listed goes through its own UnLoad. A listed class
    // that gets a different UnLoad has to be taken out, or its cells would be written with the
    // wrong text.
    static Kind Find(const std::type_info& type)
    {
        if (type == typeid(sqlChar) || type == typeid(sqlCharNumber))
            return kText;
        if (type == typeid(sqlLong) || type == typeid(sqlChrono) || type == typeid(sqlChronoInv) ||
            type == typeid(sqlRanking))
            return kLong;
        if (type == typeid(sqlDouble))
            return kDouble;
        return kOther;
    }
    // Null at first, so the first cell is sure to be looked up.
    const std::type_info* m_type = nullptr;
    Kind m_kind = kOther;
};
} // namespace

// Writes the same form as SqlTableToJSON, but straight into `out` without building a tree. The two
// have to stay alike, as ReadForm reads either.
void luaTableDetail::WriteSqlTableJSON(JsonOut& out, const sqlTable* table)
{
    // Lets a null text cell hand over an existing empty text instead of building one per cell.
    static const wxString kNoText;
    out.BeginObject();
    if (!table->GetName().empty())
    {
        // The number is the key's length in bytes, 4 here and 7 for "columns", and must change
        // with the key.
        out.Key("name", 4);
        out.Text(table->GetName(), true);
    }
    out.Key("columns", 7);
    out.BeginArray();
    const int n = table->GetNbColumns();
    for (int c = 0; c < n; ++c)
    {
        // Item is called before each element, including an element that is itself an array.
        out.Item();
        out.BeginArray();
        const auto text = [&out](const wxString& value) {
            out.Item();
            out.Text(value, false);
        };
        const auto number = [&out](int value) {
            out.Item();
            out.Int(value);
        };
        text(table->GetColumnName(c));
        text(table->GetColumnLabel(c));
        text(table->GetColumnFormat(c));
        number(table->GetColumnStyle(c));
        text(table->GetColumnTypeName(c));
        number(table->GetColumnType(c));
        number(table->GetColumnSize(c));
        number(table->GetColumnWidth(c));
        number(table->GetColumnWidthActive(c));
        number(table->GetColumnAlignment(c));
        out.EndArray();
    }
    out.EndArray();
    out.Key("rows", 4);
    out.BeginArray();
    const int nRows = table->GetNbRows();
    // The kind of each column's cells, found again only when a cell's class
    // differs from the one seen last in its column.
    std::vector<CellKind> kinds(static_cast<size_t>(n));
    // Digits, signs, points and the C library's "inf" and "nan" need no
    // escape: the number's text goes between its quotes as it is.
    char digits[400];
    // A length of 0 writes just the two quotes, which is how null numbers become empty texts.
    const auto number = [&out, &digits](size_t length) {
        out.Raw("\"", 1);
        out.Raw(digits, length);
        out.Raw("\"", 1);
    };
    for (int r = 0; r < nRows; ++r)
    {
        out.Item();
        out.BeginArray();
        const sqlRow* row = table->GetRow(r);
        for (int c = 0; c < n; ++c)
        {
            out.Item();
            // A missing row or cell is still written, as an empty text, so the row keeps its `n`
            // items; ReadForm drops rows of another length.
            const sqlData* data = row ? row->GetData(c) : nullptr;
            switch (data ? kinds[static_cast<size_t>(c)].Of(*data) : CellKind::kOther)
            {
            case CellKind::kText:
                // Text cells hand over their own text (their canonical text).
                out.Text(data->IsNull() ? kNoText : static_cast<const sqlChar*>(data)->GetText(), true);
                break;
            case CellKind::kLong:
            {
                // sqlLong::UnLoad's text, written as bytes.
                const auto* value = static_cast<const sqlLong*>(data);
                // Starting at the buffer's beginning makes a null value 0 bytes long. For -42,
                // `end` lies 3 bytes further and the cell becomes "-42" in quotes.
                const char* end = digits;
                // The qualified calls bypass virtual dispatch, so the derived classes in this kind
                // are also read exactly as a plain sqlLong.
                if (!value->sqlLong::IsNull())
                    end = std::to_chars(digits, digits + sizeof digits, value->sqlLong::GetLong(0)).ptr;
                number(static_cast<size_t>(end - digits));
                break;
            }
            case CellKind::kDouble:
            {
                // sqlDouble::UnLoad's text (advString::FromDouble), written as bytes.
                const auto* value = static_cast<const sqlDouble*>(data);
                // A null gives an empty text. A length of 0 from Fixed means there is no text in
                // the buffer, and the cell then takes the slower way through UnLoad.
                if (value->sqlDouble::IsNull())
                    number(0);
                else if (const size_t length =
                             advNumberText::Fixed(value->sqlDouble::GetDouble(0), digits, sizeof digits))
                    number(length);
                else
                    out.Text(data->UnLoad(), true);
                break;
            }
            case CellKind::kOther: out.Text(data ? data->UnLoad() : wxString(), true); break;
            }
        }
        out.EndArray();
    }
    out.EndArray();
    out.EndObject();
}

// ---------------------------------------------------------------- the record's operations over tables

luaTable& luaTable::SetSqlTableNamed(sqlTable* table, bool collected)
{
    // A null table changes nothing, and the record is still returned so that calls can be chained.
    if (!advTools::Assert(table != nullptr))
        return *this;
    const wxString name = table->GetName();
    advTools::Assert(!name.empty());
    return SetSqlTable(luaKey(name), table, collected);
}

bool luaTable::SetFromSqlColumns(sqlTable* table, int keyColumn, int valueColumn)
{
    if (!advTools::Assert(table != nullptr && keyColumn >= 0 && keyColumn < table->GetNbColumns() &&
                          valueColumn >= 0 && valueColumn < table->GetNbColumns()))
        return false;
    const int n = table->GetNbRows();
    // Rows go in from first to last, so a key that occurs twice is set again by the later row.
    for (int r = 0; r < n; ++r)
        SetString(luaKey(table->GetCell(keyColumn, r)), table->GetCell(valueColumn, r));
    return true;
}

bool luaTable::SetFromSqlColumnsByName(sqlTable* table, const wxString& keyName, const wxString& valueName)
{
    if (!advTools::Assert(table != nullptr))
        return false;
    // A name that is not found gives a negative column, which the range check in SetFromSqlColumns
    // refuses.
    return SetFromSqlColumns(table, table->GetIndexColumn(keyName), table->GetIndexColumn(valueName));
}

bool luaTable::FromSqlTable(const sqlTable* table)
{
    if (!advTools::Assert(table != nullptr) || !Ready())
        return false;
    luaStackGuard guard(m_state);
    CheckStack(8);
    lua_State* L = m_state;
    // An empty name leaves a "name" already in the record as it is.
    if (!table->GetName().empty())
        SetTextField(L, m_index, "name", table->GetName());
    const int n = table->GetNbColumns();
    // Columns and rows are appended to arrays that already exist. For a record to hold just this
    // table, it must not have the two keys beforehand.
    const int columns = PushArrayField(L, m_index, "columns");
    for (int c = 0; c < n; ++c)
    {
        PushColumnForm(L, table, c);
        lua_rawseti(L, columns, static_cast<lua_Integer>(lua_rawlen(L, columns)) + 1);
    }
    const int rows = PushArrayField(L, m_index, "rows");
    const int nRows = table->GetNbRows();
    for (int r = 0; r < nRows; ++r)
    {
        lua_createtable(L, n, 0);
        for (int c = 0; c < n; ++c)
        {
            // Empty cells are pushed as empty texts, not nil, so the row has no holes and its
            // length stays equal to the number of columns.
            luaText::Push(L, CellText(table, c, r));
            lua_rawseti(L, -2, c + 1);
        }
        lua_rawseti(L, rows, static_cast<lua_Integer>(lua_rawlen(L, rows)) + 1);
    }
    return true;
}

bool luaTable::ToSqlTable(sqlTable* table)
{
    if (!advTools::Assert(table != nullptr) || !Ready())
        return false;
    return ReadForm(m_state, m_index, table);
}

sqlTable* luaTable::ToSqlTableByKey(const wxString& name)
{
    if (!Ready())
        return nullptr;
    luaStackGuard guard(m_state);
    luaTable form = GetTable(luaKey(name + kSqlTableMarker), false);
    std::unique_ptr<sqlTable> table(new sqlTable());
    // The caller owns the table returned. When the form is missing or refused, the new table is
    // freed here and the result is null.
    return form.ToSqlTable(table.get()) ? table.release() : nullptr;
}

sqlTable* luaTable::ToSqlTableFromTables(const wxString& name)
{
    if (!Ready())
        return nullptr;
    luaStackGuard guard(m_state);
    luaTable tables = GetTable("tables", false);
    return tables.ToSqlTableByKey(name);
}

bool luaTable::HasSqlTableForm(const wxString& name)
{
    if (!m_state || lua_type(m_state, m_index) != LUA_TTABLE)
        return false;
    luaStackGuard guard(m_state);
    // Looks under the same marked key as ToSqlTableByKey, but checks the form in place and builds
    // no table.
    return PushKeyValue(luaKey(name + kSqlTableMarker)) == LUA_TTABLE && IsReadableForm(m_state, lua_gettop(m_state));
}

int luaTable::RestoreSqlTables(int index)
{
    if (!m_state || !CheckStack(8))
        return 0;
    // Restore can return early with names and handles still waiting on the stack; the guard clears
    // them.
    luaStackGuard guard(m_state);
    return Restore(m_state, index, 1);
}

int luaTable::RestoreSqlTablesAll()
{
    if (!Ready())
        return 0;
    luaTools::OpenSqlTables(m_state);
    return RestoreSqlTables(m_index);
}
