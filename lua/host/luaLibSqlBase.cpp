// The "sqlBase" library: databases in memory with an optional engine
// connection (SQLite, MySQL/MariaDB), their tables, row reads and writes,
// SQL statements (as texts, or with values the engine binds: Query and
// Select with a values array) and transactions.
//
// A base handle (sqlBaseEngine) says whether it owns its base and its
// engine; its collector releases what it owns.
#include <cstdint>
#include <memory>

#include <wx/filename.h>

#include "luaDataDetail.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaTools.h"
#include "sqlBase.h"
#include "sqlData.h"
#include "sqlEngine.h"
#include "sqlMySQL.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

using namespace luaDataDetail;

namespace luaLibSqlBaseFns
{
// Every function that takes a handle expects it as argument 1, and this is the one place that
// reads it. The result is null when argument 1 is no base handle, so callers test it before use.
sqlBaseEngine* Handle(lua_State* L)
{
    return luaTools::CheckSqlBaseEngine(L, 1);
}

// Null covers two cases alike: argument 1 is no handle, or the handle holds no base. Load, which
// has to tell them apart, asks Handle itself.
sqlBase* BaseOf(lua_State* L)
{
    sqlBaseEngine* handle = Handle(L);
    return handle ? handle->GetBase() : nullptr;
}

// A handle may well have no engine: Create makes one for a base that lives in memory only.
// Functions that need the database therefore get null here and answer with their failure value.
sqlEngine* EngineOf(lua_State* L)
{
    sqlBaseEngine* handle = Handle(L);
    return handle ? handle->GetEngine() : nullptr;
}

// Declares `b` in the calling function and returns from that function when there is no base. It
// expands to several statements and needs a lua_State* named L, so it belongs at the top level of
// a function body, once, and never under an if without braces.
#define BASE_OR(failPush, report)                                                                                 \
    sqlBase* b = BaseOf(L);                                                                                        \
    if (!b)                                                                                                        \
        return Fail(L, failPush, report);

// The same pattern for the engine, under the name `e`, so that both macros can stand in one
// function, as in AddAllTables. The first argument is the push function that gives the script its
// failure value.
#define ENGINE_OR(failPush, report)                                                                               \
    sqlEngine* e = EngineOf(L);                                                                                    \
    if (!e)                                                                                                        \
        return Fail(L, failPush, report);

// ---- handles and connections -----------------------------------------------------------

int Create(lua_State* L)
{
    // With no engine in the handle, functions built on BASE_OR work on this base, while those
    // built on ENGINE_OR give their failure value.
    luaTools::PushSqlBaseEngine(L, sqlBaseEngine::kOwnsBase | 0, new sqlBase(), nullptr);
    return 1;
}

// A connected engine handed to a new handle that owns it and a new base;
// nil when the connection failed (the engine reported why).
int PushConnected(lua_State* L, std::unique_ptr<sqlEngine> engine, bool connected)
{
    // On this path the engine is still held by the unique_ptr, which frees it when the function
    // returns.
    if (!connected)
        return PushNil(L);
    // release() gives up the unique_ptr's hold at the moment the handle takes the engine with
    // kOwnsEngine. Leaving out either the flag or the release would leave the engine with no owner
    // or with two.
    luaTools::PushSqlBaseEngine(L, sqlBaseEngine::kOwnsBase | sqlBaseEngine::kOwnsEngine, new sqlBase(),
                                engine.release());
    return 1;
}

// An empty file name gives nil before an engine is made. The file goes in as the second Connect
// argument; the other connection settings stay empty or 0.
int ConnectSQLite(lua_State* L)
{
    const wxString file = luaTools::GetArgString(L, 1, wxString());
    if (file.empty())
        return PushNil(L);
    auto engine = std::make_unique<sqlSQLite>("Base SQLite-" + file, true);
    const bool connected = engine->Connect(wxString(), file, wxString(), wxString(), 0, wxString());
    return PushConnected(L, std::move(engine), connected);
}

// Argument 6 is the engine's options text (TLS files, "ssl=0"...).
int ConnectMySQL(lua_State* L)
{
    auto engine = std::make_unique<sqlMySQL>(wxString());
    const bool connected = engine->Connect(luaTools::GetArgString(L, 1, wxString()), luaTools::GetArgString(L, 2, wxString()),
                                           luaTools::GetArgString(L, 3, wxString()), luaTools::GetArgString(L, 4, wxString()),
                                           luaTools::GetArgInt(L, 5, 0), luaTools::GetArgString(L, 6, wxString()));
    return PushConnected(L, std::move(engine), connected);
}

// Works on the base the host provides, not on a handle. The copy belongs to the new handle, but
// the engine is shared with the host: only kOwnsBase is set, so collecting the handle must leave
// the engine alone. The engine may be null here, and the handle then has none.
int Clone(lua_State* L)
{
    sqlBase* base = nullptr;
    sqlEngine* engine = nullptr;
    if (!luaDataLibraries::GetCurrentBase(base, engine))
        return PushNil(L);
    luaTools::PushSqlBaseEngine(L, sqlBaseEngine::kOwnsBase, base->Clone(true), engine);
    return 1;
}

// Gives up the engine only; the handle object stays, and the answer is what DetachEngine reports.
// Delete is the call that releases the handle's holdings as a whole.
int Close(lua_State* L)
{
    sqlBaseEngine* handle = Handle(L);
    if (!handle)
        return Fail(L, PushFalse);
    return PushBool(L, handle->DetachEngine());
}

// Lets a script release the handle's holdings at a chosen moment instead of waiting for the
// garbage collector.
int Delete(lua_State* L)
{
    sqlBaseEngine* handle = Handle(L);
    if (!handle)
        return Fail(L, PushFalse);
    handle->Release();
    return PushTrue(L);
}

// Gives the engine's message sink as a handle. A handle without an engine, or an engine without a
// sink, gives plain nil rather than going through Fail, so a script can test for it.
int GetMessage(lua_State* L)
{
    if (Args(L) != 1)
        return Fail(L, PushNil);
    sqlEngine* e = EngineOf(L);
    if (!e || !e->GetMessage())
        return PushNil(L);
    luaTools::PushMessage(L, e->GetMessage());
    return 1;
}

// ---- tables of the base -----------------------------------------------------------------

int GetNbTables(lua_State* L)
{
    BASE_OR(PushZero, false);
    return PushInt(L, b->GetNbTables());
}

// A name the base does not hold is an ordinary nil, not a failure, so scripts can use this call to
// ask whether a table exists. GetRecord differs: there an unknown name goes through Fail.
int GetTable(lua_State* L)
{
    BASE_OR(PushNil, true);
    if (Args(L) != 2)
        return Fail(L, PushNil);
    sqlTable* table = b->GetTable(luaTools::GetArgString(L, 2, wxString()));
    if (!table)
        return PushNil(L);
    luaTools::PushSqlTable(L, table);
    return 1;
}

int GetRecord(lua_State* L)
{
    BASE_OR(PushNil, true);
    sqlRecord* record = Args(L) == 2 ? b->GetRecord(luaTools::GetArgString(L, 2, wxString())) : nullptr;
    if (!record)
        return Fail(L, PushNil);
    luaTools::PushSqlRecord(L, record);
    return 1;
}

// Compares addresses, not names: another table object of the same name does not count as held.
// AddTable uses it to refuse a second add, RemoveTable to refuse a table that belongs elsewhere.
bool BaseHolds(const sqlBase* base, const sqlTable* table)
{
    for (int i = 0; i < base->GetNbTables(); ++i)
        if (base->GetTableByIndex(i) == table)
            return true;
    return false;
}

// A table handle goes to the base, which owns it from then on. A collected
// table stays its collector's (the base would free it a second time), and
// a table already in the base is left where it is.
int AddTable(lua_State* L)
{
    BASE_OR(PushFalse, true);
    if (Args(L) != 2)
        return Fail(L, PushFalse);
    bool collected = false;
    // Argument 2 has two forms. A table handle is added as it is; anything else is read as the
    // name of a database table, which the engine then reads into the base.
    if (sqlTable* table = luaTools::CheckSqlTableGC(L, 2, collected))
    {
        if (collected || BaseHolds(b, table))
            return Fail(L, PushFalse);
        b->AddTable(table);
        return PushTrue(L);
    }
    sqlEngine* e = EngineOf(L);
    const wxString name = luaTools::GetArgString(L, 2, wxString());
    if (!e || name.empty())
        return Fail(L, PushFalse);
    // The name limits the read to one table; LoadSchema passes it empty to get them all. Success
    // is judged by looking the table up afterwards.
    e->GetBase(b, wxString(), name);
    return PushBool(L, b->GetTable(name) != nullptr);
}

// Adds to the tables already in the base without clearing them first, which is what sets it apart
// from Load. True means that a base and an engine were there and the read was run.
int AddAllTables(lua_State* L)
{
    BASE_OR(PushFalse, false);
    ENGINE_OR(PushFalse, false);
    e->GetBase(b, wxString(), wxString());
    return PushTrue(L);
}

int RemoveTable(lua_State* L)
{
    BASE_OR(PushFalse, false);
    if (Args(L) != 2)
        return PushFalse(L);
    // As in AddTable, argument 2 is a handle or a name. A handle whose table is not in this base
    // is refused before anything is removed.
    if (sqlTable* table = luaTools::CheckSqlTable(L, 2))
    {
        if (!BaseHolds(b, table))
            return PushFalse(L);
        // The handle must not point at the freed table any more.
        const bool removed = b->RemoveTableObject(table);
        // The userdata holds just the table pointer. Its type is tested first because writing
        // through sqlTable** is only right for a userdata of that layout.
        if (removed && luaTools::TestUserData(L, 2, luaTools::kMetaSqlTable))
            *static_cast<sqlTable**>(lua_touserdata(L, 2)) = nullptr;
        return PushBool(L, removed);
    }
    return PushBool(L, b->RemoveTable(luaTools::GetArgString(L, 2, wxString())));
}

int RemoveAllTables(lua_State* L)
{
    BASE_OR(PushFalse, false);
    b->RemoveAllTables();
    return PushTrue(L);
}

int RenameTable(lua_State* L)
{
    BASE_OR(PushFalse, false);
    if (Args(L) != 3)
        return PushFalse(L);
    return PushBool(L, b->RenameTable(luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgString(L, 3, wxString())));
}

int GetNameTable(lua_State* L)
{
    BASE_OR(PushNil, false);
    // A position that is not given becomes -1 and fails the range test below. Positions count from
    // 0: with 3 tables, 0 to 2 are valid and 3 gives nil.
    const int position = luaTools::GetArgInt(L, 2, -1);
    if (Args(L) != 2 || position < 0 || position >= b->GetNbTables())
        return PushNil(L);
    return PushText(L, b->GetTableByIndex(position)->GetName());
}

// -1 when the base holds no table of that name.
int GetIndexTable(lua_State* L)
{
    BASE_OR(PushMinusOne, false);
    if (Args(L) != 2)
        return PushMinusOne(L);
    const sqlTable* table = b->GetTable(luaTools::GetArgString(L, 2, wxString()));
    // The base resolves the name by its own rules, and the loop then finds that object's position
    // by address. The result is a position GetNameTable accepts. An unknown name leaves `table`
    // null, so the loop does not start.
    for (int i = 0; table && i < b->GetNbTables(); ++i)
        if (b->GetTableByIndex(i) == table)
            return PushInt(L, i);
    return PushMinusOne(L);
}

int Truncate(lua_State* L)
{
    BASE_OR(PushFalse, true);
    b->Truncate();
    return PushTrue(L);
}

// The schema of every database table read into a fresh set of tables.
bool LoadSchema(sqlBase* base, sqlEngine* engine)
{
    base->RemoveAllTables();
    engine->GetBase(base, wxString(), wxString());
    engine->FlushTables();
    // The answer is not taken from the engine: once the steps have run it is true. Load and Reload
    // therefore give false only when there is no handle, base or engine to work with.
    return true;
}

int Load(lua_State* L)
{
    sqlBaseEngine* handle = Handle(L);
    if (!handle || !handle->GetEngine())
        return Fail(L, PushFalse);
    // A handle that has an engine but no base gets an empty one, which it owns, so that the schema
    // has somewhere to go.
    if (!handle->GetBase())
        handle->SetOwnedBase(new sqlBase());
    return PushBool(L, LoadSchema(handle->GetBase(), handle->GetEngine()));
}

// Takes no handle: it refreshes the host's current base in place. The engine is tested separately
// because GetCurrentBase succeeds with a base alone.
int Reload(lua_State* L)
{
    sqlBase* base = nullptr;
    sqlEngine* engine = nullptr;
    if (!luaDataLibraries::GetCurrentBase(base, engine) || !engine)
        return PushFalse(L);
    return PushBool(L, LoadSchema(base, engine));
}

int SetGlobalVariable(lua_State* L)
{
    BASE_OR(PushFalse, true);
    bool tables = true;
    bool records = true;
    // Without an array both kinds of globals are set. With one, both start off and only the listed
    // words turn them on: {"table"} sets tables alone, {} sets nothing, and other words are passed
    // over.
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        tables = records = false;
        const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 2));
        for (lua_Integer i = 1; i <= n; ++i)
        {
            lua_rawgeti(L, 2, i);
            // The text is copied into a wxString before the pop, since the Lua string may be
            // collected once it is off the stack. The type test keeps numbers from being read as
            // words.
            const wxString word = lua_type(L, -1) == LUA_TSTRING ? luaText::Read(L, -1) : wxString();
            lua_pop(L, 1);
            tables = tables || word == "table";
            records = records || word == "record";
        }
    }
    for (int i = 0; i < b->GetNbTables(); ++i)
    {
        // Each table gives up to two globals, named by a prefix: a table called Event becomes
        // tEvent, and its record rEvent.
        sqlTable* table = b->GetTableByIndex(i);
        if (tables)
            luaTools::SetGlobalSqlTable(L, "t" + table->GetName(), table);
        if (records)
            luaTools::SetGlobalSqlRecord(L, "r" + table->GetName(), table->GetRecord());
    }
    return PushTrue(L);
}

// Needs only a base, not an engine, so a base that lives in memory can be saved to a file too.
int Snapshot(lua_State* L)
{
    BASE_OR(PushFalse, false);
    const wxString file = luaTools::GetArgString(L, 2, wxString());
    if (Args(L) != 2 || file.empty())
        return PushFalse(L);
    return PushBool(L, sqlSQLite::SnapshotToFile(b, file, false));
}

// ---- reading and writing rows --------------------------------------------------------------

int TableLoad(lua_State* L)
{
    ENGINE_OR(PushNil, true);
    // With a table handle, that table is refilled. Otherwise argument 2 is taken as SQL, and the
    // result comes back as a new table.
    sqlTable* t = luaTools::CheckSqlTable(L, 2);
    if (!t)
    {
        const wxString sql = luaTools::GetArgString(L, 2, wxString());
        sqlTable* table = sql.empty() ? nullptr : e->SelectTable(sql);
        if (!table)
            return Fail(L, PushNil);
        luaTools::PushSqlTable(L, table);
        return 1;
    }
    int count = 0;
    // The raw type is tested so that only a real string selects the statement form; a number or
    // nil leads to the plain load.
    if (lua_type(L, 3) == LUA_TSTRING)
        count = e->SelectIntoTable(t, luaText::Read(L, 3), true, -1);
    else
    {
        // The rows are cleared before the load, so they are gone even when the load then fails and
        // the script gets nil.
        t->RemoveAllRows();
        count = e->TableLoad(t, -1);
    }
    // Only a negative count is a failure. A load that finds 0 rows still returns the table, now
    // empty.
    if (count < 0)
        return Fail(L, PushNil);
    luaTools::PushSqlTable(L, t);
    return 1;
}

// The single-row writers: (t, row=-1, columns=empty).
template <class Write> int WriteRow(lua_State* L, Write write)
{
    ENGINE_OR(PushFalse, true);
    sqlTable* t = luaTools::CheckSqlTable(L, 2);
    const int row = luaTools::GetArgInt(L, 3, -1);
    // -1, the default, is let through and reaches the engine method unchanged. With 3 rows the
    // accepted values are -1 to 2; with no rows only -1 passes.
    if (!t || row < -1 || row >= t->GetNbRows())
        return Fail(L, PushFalse);
    return PushBool(L, write(e, t, row, luaTools::GetArgString(L, 4, wxString())));
}

int TableInsert(lua_State* L)
{
    // Without a column list the whole row is written under kWriteSkipNull; with one, the named
    // columns are written through another engine method. Update and flush split the same way but
    // pass kWriteNoPrimary.
    return WriteRow(L, [](sqlEngine* e, sqlTable* t, int row, const wxString& list) {
        return list.empty() ? e->TableInsert(t, row, sqlEngine::kWriteSkipNull) : e->TableInsertColumns(t, row, list);
    });
}

int TableUpdate(lua_State* L)
{
    return WriteRow(L, [](sqlEngine* e, sqlTable* t, int row, const wxString& list) {
        return list.empty() ? e->TableUpdate(t, row, sqlEngine::kWriteNoPrimary) : e->TableUpdateColumns(t, row, list);
    });
}

int TableFlush(lua_State* L)
{
    return WriteRow(L, [](sqlEngine* e, sqlTable* t, int row, const wxString& list) {
        return list.empty() ? e->TableFlush(t, row, sqlEngine::kWriteNoPrimary) : e->TableFlushColumns(t, row, list);
    });
}

int TableDelete(lua_State* L)
{
    // Shares WriteRow's checks, so a fourth argument is read but has no effect on a delete.
    return WriteRow(L, [](sqlEngine* e, sqlTable* t, int row, const wxString&) { return e->TableDelete(t, row); });
}

// The bulk writers: (t, columns=empty, target=empty); the engines open one
// transaction unless the script holds one.
template <class Write> int WriteAll(lua_State* L, Write write)
{
    ENGINE_OR(PushFalse, true);
    sqlTable* t = luaTools::CheckSqlTable(L, 2);
    if (!t)
        return Fail(L, PushFalse);
    // The target defaults to the table's own name. Giving another name sends the rows to a
    // different database table while `t` stays as it is.
    wxString target = luaTools::GetArgString(L, 4, wxString());
    if (target.empty())
        target = t->GetName();
    return PushBool(L, write(e, t, luaTools::GetArgString(L, 3, wxString()), target));
}

int TableBulkInsert(lua_State* L)
{
    return WriteAll(L, [](sqlEngine* e, sqlTable* t, const wxString& list, const wxString& target) {
        // The engine's bulk methods always get a column list. When the script gives none, it is
        // built from the table itself, and each operation has its own builder.
        return list.empty() ? e->Insert(t, sqlEngine::GetInsertAllColumns(*t), target)
                            : e->InsertColumns(t, list, target);
    });
}

int TableBulkUpdate(lua_State* L)
{
    return WriteAll(L, [](sqlEngine* e, sqlTable* t, const wxString& list, const wxString& target) {
        return list.empty() ? e->Update(t, sqlEngine::GetUpdateColumns(*t, -1, sqlEngine::kWriteNoPrimary), target)
                            : e->UpdateColumns(t, list, target);
    });
}

int TableBulkFlush(lua_State* L)
{
    return WriteAll(L, [](sqlEngine* e, sqlTable* t, const wxString& list, const wxString& target) {
        // What scripts call a flush is a Replace in the engine.
        return list.empty() ? e->Replace(t, sqlEngine::GetReplaceAllColumns(*t), target)
                            : e->ReplaceColumns(t, list, target);
    });
}

int TableBulkDelete(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    sqlTable* t = luaTools::CheckSqlTable(L, 2);
    if (!t)
        return Fail(L, PushFalse);
    // Does not go through WriteAll, because a delete takes no target name. The column text is
    // passed on as given, even when empty.
    return PushBool(L, e->Delete(t, luaTools::GetArgString(L, 3, wxString())));
}

// ---- SQL and transactions -----------------------------------------------------------------

// The Lua array at `index` as the values of a bound statement, one field
// each: integers (32-bit, as the data layer holds them), numbers, texts,
// booleans (1, 0) and nil (null). Item n counts from the array's "n" when
// it has one, so that nils may stand anywhere. False for any other value
// (or an integer out of range): the statement is then not run.
bool BoundValues(lua_State* L, int index, sqlRecord& values)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    // The raw length is unreliable for an array with nils in it, hence the "n" field: {5, nil,
    // "x", n = 3} gives three values, the second of them null.
    lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, index));
    if (lua_getfield(L, index, "n") == LUA_TNUMBER && lua_isinteger(L, -1))
        count = lua_tointeger(L, -1);
    // lua_getfield pushes a value even when the field is absent, so the pop is unconditional. The
    // stack is level again before each read at `index`, which keeps a negative index valid.
    lua_pop(L, 1);
    // A script can write anything into "n", so the count is bounded before the loop allocates a
    // field per item.
    if (count < 0 || count > 10000)
        return false;
    for (lua_Integer i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, index, i);
        // Stays null for every value that cannot be bound; the test after the switch turns that
        // into a refusal.
        sqlData* value = nullptr;
        switch (lua_type(L, -1))
        {
        case LUA_TNIL:
            value = new sqlLong();
            break;
        case LUA_TBOOLEAN:
            value = new sqlLong(lua_toboolean(L, -1) ? 1 : 0);
            break;
        // Lua's own subtype decides: 3 becomes a sqlLong and 3.0 a sqlDouble. An integer such as
        // 2147483648 is out of range, sets no value and so refuses the whole array instead of
        // being cut to 32 bits.
        case LUA_TNUMBER:
            if (!lua_isinteger(L, -1))
                value = new sqlDouble(lua_tonumber(L, -1));
            else if (const lua_Integer n = lua_tointeger(L, -1); n >= INT32_MIN && n <= INT32_MAX)
                value = new sqlLong(static_cast<int32_t>(n));
            break;
        case LUA_TSTRING:
            value = new sqlChar(sqlTypeText, luaText::Read(L, -1));
            break;
        default:
            break;
        }
        // Popped before the test below, so the early return leaves the stack as it was found. By
        // then the value has been copied out of Lua.
        lua_pop(L, 1);
        if (!value)
            return false;
        // Fields are named p1, p2 and so on in array order. After a refusal the record still holds
        // the items read before it, so callers must discard it when the result is false.
        values.AddField(new sqlField(value, wxString::Format("p%d", static_cast<int>(i))));
    }
    return true;
}

// (sql) as the engine's text; (sql, values): the values bound by the engine,
// never written into the statement.
int Query(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    const wxString sql = luaTools::GetArgString(L, 2, wxString());
    if (Args(L) < 2 || Args(L) > 3 || sql.empty())
        return Fail(L, PushFalse);
    // The two-argument form skips the binding altogether. A third argument that is not an array is
    // refused below, and the statement is not run without its values.
    if (Args(L) == 2)
        return PushBool(L, e->Query(sql));
    sqlRecord values;
    if (!BoundValues(L, 3, values))
        return Fail(L, PushFalse);
    return PushBool(L, e->QueryBound(sql, values));
}

// (sql, values=none): a new collected table with the result of the select,
// its "?" bound to the values; nil on failure.
int Select(lua_State* L)
{
    ENGINE_OR(PushNil, true);
    const wxString sql = luaTools::GetArgString(L, 2, wxString());
    sqlRecord values;
    // Without an array the record stays empty and the same bound select is used, so both forms
    // share one path.
    if (sql.empty() || Args(L) > 3 || (Args(L) == 3 && !BoundValues(L, 3, values)))
        return Fail(L, PushNil);
    sqlTable* table = e->SelectTableBound(sql, values);
    if (!table)
        return PushNil(L);
    luaTools::PushSqlTableGC(L, table);
    return 1;
}

int ScriptSQL(lua_State* L)
{
    ENGINE_OR(PushFalse, false);
    const wxString file = luaTools::GetArgString(L, 2, wxString());
    if (Args(L) != 2 || file.empty())
        return PushFalse(L);
    return PushBool(L, e->RunScript(file));
}

int SelectInt(lua_State* L)
{
    // The failure value is the script's own default, argument 3, the same one the engine gets
    // below: SelectInt(base, sql, 7) gives 7 also when the handle has no engine.
    ENGINE_OR(PushIntArg<3>, true);
    const wxString sql = luaTools::GetArgString(L, 2, wxString());
    if (sql.empty())
        return Fail(L, PushIntArg<3>);
    return PushInt(L, e->SelectInt(sql, luaTools::GetArgInt(L, 3, 0)));
}

int SelectDouble(lua_State* L)
{
    ENGINE_OR(PushDoubleArg<3>, true);
    const wxString sql = luaTools::GetArgString(L, 2, wxString());
    if (sql.empty())
        return Fail(L, PushDoubleArg<3>);
    lua_pushnumber(L, e->SelectDouble(sql, luaTools::GetArgDouble(L, 3, 0.0)));
    return 1;
}

// Like the other selects, the default answers for no row and for null.
int SelectString(lua_State* L)
{
    ENGINE_OR(PushTextArg<3>, true);
    const wxString sql = luaTools::GetArgString(L, 2, wxString());
    if (sql.empty())
        return Fail(L, PushTextArg<3>);
    return PushText(L, e->SelectString(sql, luaTools::GetArgString(L, 3, wxString())));
}

// -1 stands for a handle without an engine; otherwise the engine's answer is passed on.
int GetLastAutoIncrement(lua_State* L)
{
    ENGINE_OR(PushMinusOne, true);
    return PushInt(L, e->LastInsertId());
}

int BeginTran(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    return PushBool(L, e->Begin());
}

int EndTran(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    return PushBool(L, e->Commit(luaTools::GetArgBool(L, 2, false)));
}

int AbortTran(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    return PushBool(L, e->Rollback());
}

int TranCount(lua_State* L)
{
    ENGINE_OR(PushMinusOne, true);
    return PushInt(L, e->GetTransactionDepth(luaTools::GetArgBool(L, 2, true)));
}

// True says that there was an engine to call; BeginBatch's outcome is not part of the answer. The
// same holds for StopBatch.
int StartBatch(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    e->BeginBatch();
    return PushTrue(L);
}

int StopBatch(lua_State* L)
{
    ENGINE_OR(PushFalse, true);
    e->EndBatch();
    return PushTrue(L);
}

// The names scripts call, ended by the null pair. A function added here reaches unrestricted
// states only; OpenSqlBase keeps a separate short list for the others.
const luaL_Reg kFunctions[] = {
    {"Create", Create},
    {"ConnectSQLite", ConnectSQLite},
    {"ConnectMySQL", ConnectMySQL},
    {"Clone", Clone},
    {"Close", Close},
    {"Delete", Delete},
    {"GetMessage", GetMessage},
    {"GetNbTables", GetNbTables},
    {"GetTable", GetTable},
    {"GetRecord", GetRecord},
    {"AddTable", AddTable},
    {"AddAllTables", AddAllTables},
    {"RemoveTable", RemoveTable},
    {"RemoveAllTables", RemoveAllTables},
    {"RenameTable", RenameTable},
    {"GetNameTable", GetNameTable},
    {"GetIndexTable", GetIndexTable},
    {"Truncate", Truncate},
    {"Load", Load},
    {"Reload", Reload},
    {"SetGlobalVariable", SetGlobalVariable},
    {"Snapshot", Snapshot},
    {"TableLoad", TableLoad},
    {"TableInsert", TableInsert},
    {"TableUpdate", TableUpdate},
    {"TableFlush", TableFlush},
    {"TableDelete", TableDelete},
    {"TableBulkInsert", TableBulkInsert},
    {"TableBulkUpdate", TableBulkUpdate},
    {"TableBulkFlush", TableBulkFlush},
    {"TableBulkDelete", TableBulkDelete},
    {"Query", Query},
    {"Select", Select},
    {"ScriptSQL", ScriptSQL},
    {"SelectInt", SelectInt},
    {"SelectDouble", SelectDouble},
    {"SelectString", SelectString},
    {"GetLastAutoIncrement", GetLastAutoIncrement},
    {"BeginTran", BeginTran},
    {"EndTran", EndTran},
    {"AbortTran", AbortTran},
    {"TranCount", TranCount},
    {"StartBatch", StartBatch},
    {"StopBatch", StopBatch},
    {nullptr, nullptr}};
} // namespace luaLibSqlBaseFns

// Gives code outside this namespace the same conversion, with the same limits, that Query and
// Select use.
bool luaTools::GetBoundValues(lua_State* state, int index, sqlRecord& values)
{
    return luaLibSqlBaseFns::BoundValues(state, index, values);
}

bool luaDataLibraries::GetCurrentBase(sqlBase*& base, sqlEngine*& engine)
{
    // Both outputs are cleared first, so a caller that ignores a false result finds null and not a
    // stale pointer.
    base = nullptr;
    engine = nullptr;
    const CurrentBaseProvider provider = CurrentBaseProviderHook::Get();
    // True requires a provider that succeeds and a base; the engine may still be null, and callers
    // that need one must test it.
    return provider && provider(base, engine) && base;
}

void luaDataLibraries::OpenSqlBase(lua_State* L)
{
    if (!L || !lua_checkstack(L, 4))
        return;
    // Done before the branch because base handles need their metatable in restricted states as
    // well.
    luaTools::RegisterSqlBaseMetatable(L);
    if (!IsRestricted(L))
    {
        luaTools::RegisterLibrary(L, "sqlBase", luaTools::kMetaSqlBase, luaLibSqlBaseFns::kFunctions);
        return;
    }
    // Expressions from outside read the tables of a base the program hands
    // them ("$(Table.Column)"): nothing connects, writes or makes tables.
    static const luaL_Reg kReaders[] = {{"GetNbTables", luaLibSqlBaseFns::GetNbTables},
                                        {"GetTable", luaLibSqlBaseFns::GetTable},
                                        {"GetNameTable", luaLibSqlBaseFns::GetNameTable},
                                        {"GetIndexTable", luaLibSqlBaseFns::GetIndexTable},
                                        {nullptr, nullptr}};
    luaTools::RegisterLibrary(L, "sqlBase", luaTools::kMetaSqlBase, kReaders);
}

// ================================================================ installation

void luaDataLibraries::Install()
{
    // Hands over the addresses of the openers under their library ids; no Lua state is involved at
    // this point. Open, below, runs the same five on a given state at once.
    luaLibraries::Set(luaLibrary::SqlRecord, &OpenSqlRecord);
    luaLibraries::Set(luaLibrary::SqlField, &OpenSqlField);
    luaLibraries::Set(luaLibrary::SqlTable, &OpenSqlTable);
    luaLibraries::Set(luaLibrary::SqlTableGC, &OpenSqlTableGC);
    luaLibraries::Set(luaLibrary::SqlBase, &OpenSqlBase);
}

void luaDataLibraries::Open(lua_State* L)
{
    if (!L)
        return;
    OpenSqlRecord(L);
    OpenSqlField(L);
    OpenSqlTable(L);
    OpenSqlTableGC(L);
    OpenSqlBase(L);
    // Open adds the SQL type table itself, as this step is not among the openers that Install
    // sets.
    luaTools::SetSqlTypeTable(L);
}
