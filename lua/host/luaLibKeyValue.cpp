// The Lua library "keyvalue" (a Lua table to and from the text form of a
// key/value table) and the conversions between Lua tables and key/value
// tables that the hosts use to call scripts.
#include <memory>
#include <vector>

#include <lua.hpp>

#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlKeyValue.h"

namespace
{
using namespace luaCore;

// Who keeps the objects a conversion makes.
enum class Keeper
{
    // A key/value table that lives only for a text form: the conversion
    // keeps the nested tables it makes and tables of the script are only
    // lent to it.
    Caller,
    // A key/value table handed to the program: it owns what it receives,
    // nested tables and copies of the script's tables.
    Target
};

// Nested key/value tables made for a text form, released with it.
using Nested = std::vector<std::unique_ptr<sqlKeyValue>>;

// The table at the index into `values`: sub-tables become nested key/value
// tables, strings and numbers texts, booleans 1 or 0, table handles tables;
// functions are passed over, anything else too, with a report.
bool FillKeyValue(lua_State* L, int index, sqlKeyValue& values, Keeper keeper, Nested& nested, int depth)
{
    return ForEachPair(L, index, depth, [&](const wxString& key, int type) {
        // The text form writes a nested table as rows of texts: a table
        // inside it would come back as the bare tag, so it is refused.
        if (keeper == Keeper::Caller && depth > 0 && (type == LUA_TTABLE || type == LUA_TUSERDATA))
            return advTools::Assert(false);
        switch (type)
        {
        case LUA_TTABLE:
        {
            auto inner = std::make_unique<sqlKeyValue>();
            if (!FillKeyValue(L, -1, *inner, keeper, nested, depth + 1))
                return false;
            if (keeper == Keeper::Target)
            {
                inner->SetOwnsObjects(true);
                values.SetOwnsObjects(true);
                values.SetTable(key, inner.release());
            }
            else
            {
                values.SetTable(key, inner.get());
                nested.push_back(std::move(inner));
            }
            break;
        }
        case LUA_TSTRING:
        case LUA_TNUMBER:
            values.SetText(key, luaText::ValueText(L, -1));
            break;
        case LUA_TBOOLEAN:
            values.SetInt(key, lua_toboolean(L, -1) ? 1 : 0);
            break;
        case LUA_TUSERDATA:
        {
            bool collected = false;
            sqlTable* table = luaTools::CheckSqlTable(L, -1);
            if (!table)
                table = luaTools::CheckSqlTableGC(L, -1, collected);
            if (!advTools::Assert(table != nullptr))
                break;
            if (keeper == Keeper::Target)
            {
                // The script keeps its table: the receiver gets its own.
                values.SetOwnsObjects(true);
                values.SetTable(key, new sqlTable(*table, true, true, true, true));
            }
            else
                values.SetTable(key, table);
            break;
        }
        case LUA_TFUNCTION:
            break;
        default:
            advTools::Assert(false);
            break;
        }
        return true;
    });
}

bool IsKeyValueShape(const sqlTable& table)
{
    return table.GetNbColumns() == 3 && table.GetColumnName(0) == "Key" && table.GetColumnName(1) == "Value" &&
           table.GetColumnName(2) == "Object";
}

// Pushes a new Lua table from the key/value table: nested key/value tables
// as Lua tables, databases as handles, other tables as table handles
// (collected ones when `giveTables`: the script then owns them), every other
// value as its text. Tables read back as key/value tables are released
// after their conversion when `giveTables` (nobody else holds them).
bool PushTable(lua_State* L, const sqlKeyValue& values, bool giveTables, int depth)
{
    if (!advTools::Assert(depth < luaTable::kMaxDepth) || !lua_checkstack(L, 3))
        return false;
    lua_createtable(L, 0, values.GetNbRows());
    for (int r = 0; r < values.GetNbRows(); ++r)
    {
        luaText::Push(L, values.GetCell(0, r));
        const wxString tag = values.GetTextAt(r);
        if (sqlTable* table = tag == sqlKeyValue::kTagTable ? values.GetTableAt(r) : nullptr)
        {
            if (IsKeyValueShape(*table))
            {
                const sqlKeyValue* inner = dynamic_cast<const sqlKeyValue*>(table);
                std::unique_ptr<sqlKeyValue> view(inner ? nullptr : new sqlKeyValue(*table));
                const bool pushed = PushTable(L, inner ? *inner : *view, giveTables, depth + 1);
                if (giveTables)
                    delete table;
                if (!pushed)
                    return false;
            }
            else if (giveTables)
                luaTools::PushSqlTableGC(L, table);
            else
                luaTools::PushSqlTable(L, table);
        }
        else if (sqlKeyValue* inner = tag == sqlKeyValue::kTagKeyValue ? values.GetKeyValueAt(r) : nullptr)
        {
            if (!PushTable(L, *inner, giveTables, depth + 1))
                return false;
        }
        else if (sqlBase* base = tag == sqlKeyValue::kTagBase ? values.GetBaseAt(r) : nullptr)
            luaTools::PushSqlBase(L, base);
        else
            luaText::Push(L, tag);
        lua_rawset(L, -3);
    }
    return true;
}

int ToString(lua_State* L)
{
    if (!lua_istable(L, 1))
        return RefusedNil(L);
    wxString text;
    bool ok = false;
    {
        Nested nested;
        sqlKeyValue values;
        ok = FillKeyValue(L, 1, values, Keeper::Caller, nested, 0) && values.ToString(text);
    }
    if (!advTools::Assert(ok))
        return Nil(L);
    return Text(L, text);
}

int FromString(lua_State* L)
{
    const wxString text = luaTools::GetArgString(L, 1, wxString());
    if (text.empty())
        return RefusedNil(L);
    const int top = lua_gettop(L);
    bool ok = false;
    {
        // The tables read belong to nobody but this conversion, which hands
        // them on or releases them.
        sqlKeyValue values;
        if (values.FromString(text))
            ok = PushTable(L, values, true, 0);
        else
            values.SetOwnsObjects(true);
    }
    if (!advTools::Assert(ok))
    {
        lua_settop(L, top);
        return Nil(L);
    }
    return 1;
}

const luaL_Reg kKeyValueFunctions[] = {{"ToString", ToString}, {"FromString", FromString}, {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenKeyValue(lua_State* state)
{
    luaTools::RegisterLibrary(state, "keyvalue", "metatable_keyvalue", kKeyValueFunctions);
}

bool luaCoreLibraries::PushKeyValue(lua_State* state, sqlKeyValue* values)
{
    if (!advTools::Assert(state != nullptr && values != nullptr))
        return false;
    const int top = lua_gettop(state);
    if (!PushTable(state, *values, false, 0))
    {
        lua_settop(state, top);
        return false;
    }
    return true;
}

bool luaCoreLibraries::ReadKeyValue(lua_State* state, int index, sqlKeyValue* values)
{
    if (!advTools::Assert(state != nullptr && values != nullptr && lua_istable(state, index)))
        return false;
    Nested unused;
    return FillKeyValue(state, index, *values, Keeper::Target, unused, 0);
}
