// The "sqlRecord", "sqlField" and "sqlTableGC" libraries.
#include "luaDataDetail.h"
#include "luaDataLibraries.h"
#include "luaTools.h"
#include "sqlData.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

using namespace luaDataDetail;

namespace luaLibSqlRecordFields
{
// The field argument of the record functions: an integer is the index, any
// other value names the field; -1 when it designates none.
int FieldArg(lua_State* L, const sqlRecord* record, int index)
{
    // A missing or nil argument is answered here, before it could reach GetIndex as an empty name.
    if (index > Args(L) || lua_isnoneornil(L, index))
        return -1;
    // lua_isinteger holds only for numbers of the integer subtype: 2 is taken as a position, while
    // 2.0 and the string "2" take the GetIndex branch.
    const int field = lua_isinteger(L, index)
                          ? static_cast<int>(lua_tointeger(L, index))
                          : record->GetIndex(luaTools::GetArgString(L, index, wxString()));
    // Both branches share this test, so callers can pass the result straight to the record.
    // Positions count from zero: in a record of 3 fields, 2 passes and 3 becomes -1.
    return field >= 0 && field < record->GetCount() ? field : -1;
}

// ---- sqlRecord ------------------------------------------------------------------------

int RecordGetString(lua_State* L)
{
    const wxString nullText = luaTools::GetArgString(L, 4, wxString());
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    // FieldArg dereferences the record, so a null one skips it and ends in the same failure branch
    // as an unknown field.
    const int field = r ? FieldArg(L, r, 2) : -1;
    if (field < 0)
        return Fail(L, PushTextArg<4>);
    return PushText(L, r->GetString(field, luaTools::GetArgString(L, 3, wxString()), nullText));
}

// Argument 3 is the default handed to GetInt, 0 if absent; the same argument index goes to
// PushIntArg when the record or field is not found.
int RecordGetInt(lua_State* L)
{
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    const int field = r ? FieldArg(L, r, 2) : -1;
    if (field < 0)
        return Fail(L, PushIntArg<3>);
    return PushInt(L, r->GetInt(field, luaTools::GetArgInt(L, 3, 0)));
}

int RecordGetDouble(lua_State* L)
{
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    const int field = r ? FieldArg(L, r, 2) : -1;
    if (field < 0)
        return Fail(L, PushDoubleArg<3>);
    lua_pushnumber(L, r->GetDouble(field, luaTools::GetArgDouble(L, 3, 0.0)));
    return 1;
}

int RecordGetField(lua_State* L)
{
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    const int field = r ? FieldArg(L, r, 2) : -1;
    if (field < 0)
        return Fail(L, PushNil);
    luaTools::PushSqlField(L, r->GetField(field));
    return 1;
}

// Takes either a table of name and value pairs or one field with its value. The table form answers
// true whatever becomes of the single pairs, as SetRecordFromPairs returns nothing; the other form
// answers the result of SetDataFromArg.
int RecordSet(lua_State* L)
{
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    if (!r || Args(L) < 2)
        return Fail(L, PushFalse);
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        SetRecordFromPairs(L, 2, r);
        return PushTrue(L);
    }
    const int field = FieldArg(L, r, 2);
    if (field < 0 || Args(L) < 3)
        return Fail(L, PushFalse);
    return PushBool(L, luaTools::SetDataFromArg(L, r->GetValue(field), 3));
}

int RecordSetNull(lua_State* L)
{
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    if (!r)
        return Fail(L, PushFalse);
    if (Args(L) < 2)
    {
        for (int i = 0; i < r->GetCount(); ++i)
            r->SetNull(i, true);
        return PushTrue(L);
    }
    const int field = FieldArg(L, r, 2);
    // A name that matches no field fails instead of falling back to the whole record, so a
    // misspelt name leaves the fields as they are.
    if (field < 0)
        return Fail(L, PushFalse);
    r->SetNull(field, luaTools::GetArgBool(L, 3, true));
    return PushTrue(L);
}

// When FieldArg gives -1 the question turns to the whole record: one non-null field makes the
// answer false, and a record without fields answers true.
int RecordIsNull(lua_State* L)
{
    sqlRecord* r = luaTools::CheckSqlRecord(L, 1);
    if (!r)
        return Fail(L, PushTrue);
    const int field = FieldArg(L, r, 2);
    if (field >= 0)
        return PushBool(L, r->IsNull(field));
    for (int i = 0; i < r->GetCount(); ++i)
        if (!r->IsNull(i))
            return PushFalse(L);
    return PushTrue(L);
}

const luaL_Reg kRecordFunctions[] = {{"GetString", RecordGetString}, {"GetInt", RecordGetInt},
                                     {"GetDouble", RecordGetDouble}, {"GetField", RecordGetField},
                                     {"Set", RecordSet},             {"SetNull", RecordSetNull},
                                     {"IsNull", RecordIsNull},       {nullptr, nullptr}};

// ---- sqlField ---------------------------------------------------------------------------

int FieldGetName(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f)
        return Fail(L, PushNil);
    return PushText(L, f->GetName());
}

int FieldSetNull(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f)
        return Fail(L, PushFalse);
    // A field without a value object has nothing to mark; the answer is still true.
    if (f->GetDataPtr())
        f->SetNull(luaTools::GetArgBool(L, 2, true));
    return PushTrue(L);
}

// The Lua type picks the setter: 5 goes to SetLong, 5.5 and the string "12" to SetDouble, "abc" to
// Set together with argument 3. The integer test has to come first, because lua_type reports
// LUA_TNUMBER for integers and floats alike.
int FieldSet(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f || Args(L) < 2)
        return Fail(L, PushFalse);
    if (lua_isinteger(L, 2))
    {
        const lua_Integer v = lua_tointeger(L, 2);
        // Tested before the cast to 32 bits, so 2147483648 is refused with false instead of being
        // stored as another number.
        if (!advTools::Assert(v >= INT32_MIN && v <= INT32_MAX))
            return PushFalse(L);
        return PushBool(L, f->SetLong(static_cast<int32_t>(v)));
    }
    if (lua_type(L, 2) == LUA_TNUMBER || (lua_type(L, 2) == LUA_TSTRING && lua_isnumber(L, 2)))
        return PushBool(L, f->SetDouble(lua_tonumber(L, 2)));
    if (lua_type(L, 2) != LUA_TSTRING)
        return Fail(L, PushFalse);
    return PushBool(L, f->Set(luaText::Read(L, 2), luaTools::GetArgString(L, 3, wxString())));
}

int FieldGetString(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f)
        return Fail(L, PushNil);
    return PushText(L, f->GetString(luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgString(L, 3, wxString())));
}

// A bad handle answers nil, not the default in argument 2, so a script can tell the two apart.
int FieldGetLong(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f)
        return Fail(L, PushNil);
    return PushInt(L, f->GetLong(luaTools::GetArgInt(L, 2, 0)));
}

int FieldGetDouble(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f)
        return Fail(L, PushNil);
    lua_pushnumber(L, f->GetDouble(luaTools::GetArgDouble(L, 2, 0.0)));
    return 1;
}

int FieldUnLoad(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f)
        return Fail(L, PushNil);
    return PushText(L, f->UnLoad());
}

// The type test also covers a missing argument, whose type is LUA_TNONE; without it nil or a
// boolean could end up loading the empty fallback text.
int FieldLoad(lua_State* L)
{
    sqlField* f = luaTools::CheckSqlField(L, 1);
    if (!f || (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER))
        return Fail(L, PushFalse);
    return PushBool(L, f->Load(luaTools::GetArgString(L, 2, wxString())));
}

const luaL_Reg kFieldFunctions[] = {{"GetName", FieldGetName},     {"SetNull", FieldSetNull},
                                    {"Set", FieldSet},             {"GetString", FieldGetString},
                                    {"GetLong", FieldGetLong},     {"GetDouble", FieldGetDouble},
                                    {"UnLoad", FieldUnLoad},       {"Load", FieldLoad},
                                    {nullptr, nullptr}};
} // namespace luaLibSqlRecordFields

void luaDataLibraries::OpenSqlRecord(lua_State* L)
{
    if (L)
        luaTools::RegisterLibrary(L, "sqlRecord", luaTools::kMetaSqlRecord, luaLibSqlRecordFields::kRecordFunctions);
}

void luaDataLibraries::OpenSqlField(lua_State* L)
{
    if (L)
        luaTools::RegisterLibrary(L, "sqlField", luaTools::kMetaSqlField, luaLibSqlRecordFields::kFieldFunctions);
}

// The collected kind: its metatable holds the collector (set by the table
// handles' registration) and chains to "metatable_sqlTable".
void luaDataLibraries::OpenSqlTableGC(lua_State* L)
{
    if (!L || !lua_checkstack(L, 4))
        return;
    // Has to run first: luaL_getmetatable pushes nil for a name that is not registered, and the
    // lua_setfield calls below need a table.
    luaTools::RegisterSqlTableMetatables(L);
    luaL_getmetatable(L, luaTools::kMetaSqlTableGC);
    lua_pushliteral(L, "sqlTableGC");
    lua_setfield(L, -2, "__namespace");
    // Handles look their methods up in the plain kind's library (a lookup
    // on the userdata reads "__index" raw, so the chain alone is not enough).
    luaL_getmetatable(L, luaTools::kMetaSqlTable);
    lua_setfield(L, -2, "__index");
    // The global is the metatable itself, not a copy. lua_setglobal pops it, which leaves the
    // stack as it was on entry.
    lua_setglobal(L, "sqlTableGC");
}
