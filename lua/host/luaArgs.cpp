/*
 * Moves values between a raw Lua stack and C++ types, and wraps program objects in userdata that
 * scripts can hold. Readers check that the slot exists and has a usable type before converting it;
 * pushers reserve stack slots and leave one new value on top. A handle keeps an object pointer
 * beside a token from advHandleTokens, and lookups give the pointer back while that token is
 * current. Base handles also own their sqlBaseEngine, which the metatable's __gc deletes, so that
 * metatable has to be complete before the handle is pushed.
 */
#include "luaArgs.h"

#include <cstdio>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include <lua.hpp>

#include "advHandleTokens.h"
#include "advTools.h"
#include "luaText.h"
#include "sqlData.h"
#include "sqlEngine.h"

namespace
{
// An index above the top is a missing argument; negative and pseudo
// indexes count as present as long as they name a slot.
bool Present(lua_State* state, int index)
{
    if (!state || index == 0)
        return false;
    // The registry and upvalue pseudo-indexes lie at or below this value. They must pass before
    // the comparison with the top, which would take them for slots far below the stack.
    if (index <= LUA_REGISTRYINDEX)
        return true;
    const int top = lua_gettop(state);
    // With three values on the stack, 3 and -3 are present while 4 and -4 are not.
    return index > 0 ? index <= top : -index <= top;
}

// A whole Lua integer as 32 bits; values outside that range are refused
// rather than cut.
bool IntegerFits(lua_Integer value)
{
    return advTools::Assert(value >= INT32_MIN && value <= INT32_MAX);
}

// Shortest text of a double that reads back to the same value, with a point.
std::string NumberToText(double value)
{
    // Whole values take the integer route, so 12.0 gives "12" without point or exponent. The 1e15
    // bound also keeps the cast within the range of long long.
    if (std::isfinite(value) && value == std::nearbyint(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buf[40];
    // 0.1 already reads back at 15 digits; the sum 0.1 + 0.2 gives "0.3" at 15 and 16, which reads
    // back as another double, and needs 17: "0.30000000000000004".
    for (int precision = 15; precision <= 17; ++precision)
    {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        std::string text(buf);
        // snprintf writes the decimal separator of the C locale, so a comma is turned into a point
        // before the text is parsed back or returned.
        for (char& c : text)
            if (c == ',')
                c = '.';
        double back = 0;
        // Seventeen significant digits identify any double, so the last round returns without a
        // check. NaN needs this exit too, as it never equals itself.
        if (precision == 17 || (luaText::ParseDecimal(text.data(), text.size(), back) && back == value))
            return text;
    }
    return std::string(buf);
}

// The integer a number stands for: whole values as they are, others rounded
// half away from zero. False (with an assertion) outside the range.
bool NumberToInteger(lua_State* state, int index, long long low, long long high, long long& out)
{
    // Lua integers are read directly: a detour through double would lose digits above 2^53.
    if (lua_isinteger(state, index))
        out = lua_tointeger(state, index);
    else
    {
        const double v = lua_tonumber(state, index);
        // A coarse check that keeps llround within its range. The half on each side admits values
        // that still round into the range; 32767.5 with a high of 32767 passes here, rounds to
        // 32768 and is refused by the exact check below.
        if (!std::isfinite(v) || v < static_cast<double>(low) - 0.5 || v > static_cast<double>(high) + 0.5)
            return advTools::Assert(false);
        out = std::llround(v);
    }
    return advTools::Assert(out >= low && out <= high);
}

// Walks the pairs of the table at index (a copy pushed on top) and hands
// each to the visitor, which returns false to stop.
template <class Visit> bool WalkTable(lua_State* state, int index, Visit visit)
{
    // Four slots cover the table copy, the key, the value and one more for the visitor.
    if (!Present(state, index) || lua_type(state, index) != LUA_TTABLE || !lua_checkstack(state, 4))
        return false;
    const int top = lua_gettop(state);
    // The copy gives the table a fixed absolute position, so a negative index from the caller
    // stays usable while keys and values are pushed above it.
    lua_pushvalue(state, index);
    const int t = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, t))
    {
        // Key and value stand at the same two positions in every round. The visitor must leave the
        // key unconverted, since lua_next continues from it.
        const bool more = visit(t + 1, t + 2);
        lua_pop(state, 1);
        if (!more)
        {
            // Stopping early leaves the key on the stack; at the regular end lua_next has removed
            // it itself.
            lua_pop(state, 1);
            break;
        }
    }
    if (lua_gettop(state) > top)
    {
        advTools::Assert(lua_gettop(state) == top + 1);
        lua_settop(state, top);
    }
    // True says that there was a table to walk, even if it was empty or the visitor stopped early.
    return true;
}

// Numbers go through their text as well, so a float 2.9 is read as "2.9" and gives 2.
int LeadingIntOf(lua_State* state, int index)
{
    std::string bytes;
    luaText::ValueBytes(state, index, bytes);
    return luaText::LeadingInt(bytes.data(), bytes.size());
}

// Takes values in traversal order whatever their keys: {10, 20, 30} gives 10 and 20. With fewer
// than two values the remaining outputs keep what the caller put in, and the result is still true.
bool GetTwoValues(lua_State* state, int index, int& first, int& second)
{
    int n = 0;
    return WalkTable(state, index, [&](int, int value) {
        (n == 0 ? first : second) = LeadingIntOf(state, value);
        return ++n < 2;
    });
}

// Expects the table on top of the stack and one free slot; lua_setfield pops the value, so the
// table is on top again for the next field.
void PushIntField(lua_State* state, const char* name, int value)
{
    lua_pushinteger(state, value);
    lua_setfield(state, -2, name);
}
} // namespace

bool luaTools::GetArgBool(lua_State* state, int index, bool def)
{
    // The type is tested first because lua_toboolean takes everything but nil and false as true,
    // including 0 and "false".
    if (!Present(state, index) || lua_type(state, index) != LUA_TBOOLEAN)
        return def;
    return lua_toboolean(state, index) != 0;
}

int luaTools::GetArgInt(lua_State* state, int index, int def)
{
    if (!Present(state, index))
        return def;
    switch (lua_type(state, index))
    {
    case LUA_TNUMBER:
        if (lua_isinteger(state, index))
        {
            const lua_Integer v = lua_tointeger(state, index);
            // An integer such as 3000000000 is reported and gives def, not a truncated number.
            return IntegerFits(v) ? static_cast<int>(v) : def;
        }
        // Floats share the string path and lose their fraction there.
        [[fallthrough]];
    case LUA_TSTRING:
        return LeadingIntOf(state, index);
    default:
        return def;
    }
}

int luaTools::GetArgIntOr(lua_State* state, int index, int def)
{
    // Only strings need this look ahead. It tests the first character after blanks and one sign: "
    // -7" goes on to GetArgInt, while "abc", "" and "+-5" give def.
    if (Present(state, index) && lua_type(state, index) == LUA_TSTRING)
    {
        const char* text = lua_tostring(state, index);
        while (*text == ' ' || *text == '\t')
            ++text;
        if (*text == '+' || *text == '-')
            ++text;
        if (*text < '0' || *text > '9')
            return def;
    }
    return GetArgInt(state, index, def);
}

double luaTools::GetArgDouble(lua_State* state, int index, double def)
{
    if (!Present(state, index))
        return def;
    const int type = lua_type(state, index);
    if (type == LUA_TNUMBER)
        return lua_tonumber(state, index);
    if (type != LUA_TSTRING)
        return def;
    int isNumber = 0;
    // Lua's own conversion comes first, so forms it knows, such as "0x10" for 16, are accepted
    // before the decimal reading with a comma.
    const double value = lua_tonumberx(state, index, &isNumber);
    if (isNumber)
        return value;
    // The commas are replaced in a copy; the Lua string itself must not be changed. "2,5" becomes
    // "2.5" here.
    std::string text;
    luaText::ValueBytes(state, index, text);
    for (char& c : text)
        if (c == ',')
            c = '.';
    double parsed = 0;
    return luaText::ParseDecimal(text.data(), text.size(), parsed) ? parsed : 0.0;
}

wxString luaTools::GetArgString(lua_State* state, int index, const wxString& def)
{
    if (!Present(state, index))
        return def;
    const int type = lua_type(state, index);
    if (type != LUA_TNUMBER && type != LUA_TSTRING)
        return def;
    return luaText::ValueText(state, index);
}

void luaTools::PushPoint(lua_State* state, const wxPoint& point)
{
    // On failure nothing is pushed, so the stack holds no result for the caller. The two slots are
    // for the table and one field value.
    if (!state || !lua_checkstack(state, 2))
        return;
    lua_createtable(state, 0, 2);
    PushIntField(state, "x", point.x);
    PushIntField(state, "y", point.y);
}

void luaTools::PushSize(lua_State* state, const wxSize& size)
{
    if (!state || !lua_checkstack(state, 2))
        return;
    lua_createtable(state, 0, 2);
    PushIntField(state, "width", size.GetWidth());
    PushIntField(state, "height", size.GetHeight());
}

void luaTools::PushRect(lua_State* state, const wxRect& rect)
{
    if (!state || !lua_checkstack(state, 2))
        return;
    lua_createtable(state, 0, 4);
    PushIntField(state, "x", rect.x);
    PushIntField(state, "y", rect.y);
    PushIntField(state, "width", rect.width);
    PushIntField(state, "height", rect.height);
}

bool luaTools::GetArgPoint(lua_State* state, int index, wxPoint& point)
{
    return GetTwoValues(state, index, point.x, point.y);
}

bool luaTools::GetArgSize(lua_State* state, int index, wxSize& size)
{
    // Starting from the current size lets a table with one value change the width alone: 100 by 50
    // with {80} becomes 80 by 50.
    int width = size.GetWidth(), height = size.GetHeight();
    if (!GetTwoValues(state, index, width, height))
        return false;
    size.Set(width, height);
    return true;
}

// Fields are matched by name in any order, and those the table lacks keep their value in rect.
// False means only that there was no table to walk.
bool luaTools::GetArgRect(lua_State* state, int index, wxRect& rect)
{
    return WalkTable(state, index, [&](int key, int value) {
        int* field = nullptr;
        // The type test has to come before lua_tostring, which would convert a numeric key in
        // place and confuse the running lua_next.
        if (lua_type(state, key) == LUA_TSTRING)
        {
            const std::string name = lua_tostring(state, key);
            field = name == "x" ? &rect.x : name == "y" ? &rect.y : name == "width" ? &rect.width
                                                             : name == "height"    ? &rect.height
                                                                                   : nullptr;
        }
        // An unknown or non-string key is reported and skipped; the walk goes on and the other
        // fields are still set.
        if (advTools::Assert(field != nullptr))
            *field = LeadingIntOf(state, value);
        return true;
    });
}

bool luaTools::SetDataFromArg(lua_State* state, sqlData* data, int index)
{
    // A missing argument is refused here, whereas an explicit nil counts as present and sets the
    // value to null below.
    if (!advTools::Assert(data != nullptr && Present(state, index)))
        return false;
    switch (lua_type(state, index))
    {
    case LUA_TNIL:
        data->SetNull(true);
        return true;
    case LUA_TSTRING:
        return data->SetString(luaText::Read(state, index), wxString());
    case LUA_TNUMBER:
    {
        long long n = 0;
        switch (data->GetType())
        {
        case sqlTypeShort:
            // The setter runs only after the range check, so 40000 for a short leaves the data
            // untouched and gives false.
            return NumberToInteger(state, index, INT16_MIN, INT16_MAX, n) && data->SetShort(static_cast<int16_t>(n));
        case sqlTypeLong:
        case sqlTypeChrono:
            return NumberToInteger(state, index, INT32_MIN, INT32_MAX, n) && data->SetLong(static_cast<int32_t>(n));
        case sqlTypeDouble:
            return data->SetDouble(lua_tonumber(state, index));
        default:
        {
            // Integers keep their digits only and floats their shortest
            // exact form, so that a bib 12 stays "12" in a text column.
            const std::string text = lua_isinteger(state, index) ? std::to_string(lua_tointeger(state, index))
                                                                 : NumberToText(lua_tonumber(state, index));
            return data->SetString(wxString::FromAscii(text.data(), text.size()), wxString());
        }
        }
    }
    default:
        return advTools::Assert(false);
    }
}

void luaTools::PushRectangle(lua_State* state, int left, int top, int right, int bottom)
{
    if (!state || !lua_checkstack(state, 3))
        return;
    lua_createtable(state, 0, 4);
    const std::pair<const char*, int> fields[] = {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
    for (const auto& [name, value] : fields)
    {
        lua_pushinteger(state, value);
        lua_setfield(state, -2, name);
    }
}

// Leaves the new userdata on top. The three slots are for it, the metatable and the name that
// luaL_newmetatable stores in a new one.
void luaTools::PushHandle(lua_State* state, const char* metatableName, void* object)
{
    if (!state || !lua_checkstack(state, 3))
        return;
    // The block is filled before the metatable is attached, so a __gc can never meet an unwritten
    // pointer.
    auto* block = static_cast<HandleBlock*>(lua_newuserdatauv(state, sizeof(HandleBlock), 1));
    block->object = object;
    block->token = advHandleTokens::Acquire(object);
    // An unregistered name yields nil, which is dropped before an empty metatable is created under
    // that name.
    if (luaL_getmetatable(state, metatableName) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        luaL_newmetatable(state, metatableName);
    }
    lua_setmetatable(state, -2);
}

void* luaTools::TestUserData(lua_State* state, int index, const char* metatableName)
{
    // Light userdata is left out by the type test: it has no block whose contents could be read.
    if (!Present(state, index) || lua_type(state, index) != LUA_TUSERDATA || !lua_checkstack(state, 2))
        return nullptr;
    return luaL_testudata(state, index, metatableName);
}

namespace
{
// The object of a handle's block (at `index`), none when it is gone.
void* BlockTarget(lua_State* state, int index, void* block)
{
    // A one-pointer block comes from code that keeps its object alive itself.
    if (block && lua_rawlen(state, index) < sizeof(luaTools::HandleBlock))
        return *static_cast<void**>(block);
    return luaTools::HandleTarget(block);
}
} // namespace

void* luaTools::TestHandle(lua_State* state, int index, const char* metatableName)
{
    // A failed test passes a null block on, which ends as null in HandleTarget.
    return BlockTarget(state, index, TestUserData(state, index, metatableName));
}

void* luaTools::HandleTarget(void* block)
{
    if (!block)
        return nullptr;
    const auto* handle = static_cast<const HandleBlock*>(block);
    // The stored address is only compared through its token and not dereferenced here, so asking
    // about a deleted object is possible. A block emptied to null gives null whichever way the
    // test goes.
    return advHandleTokens::IsCurrent(handle->object, handle->token) ? handle->object : nullptr;
}

void luaTools::PushSqlTable(lua_State* state, sqlTable* table)
{
    PushHandle(state, kMetaSqlTable, table);
}

void luaTools::PushSqlRecord(lua_State* state, sqlRecord* record)
{
    PushHandle(state, kMetaSqlRecord, record);
}

void luaTools::PushSqlField(lua_State* state, sqlField* field)
{
    PushHandle(state, kMetaSqlField, field);
}

namespace
{
int CollectSqlBase(lua_State* state)
{
    void* block = luaL_testudata(state, 1, luaTools::kMetaSqlBase);
    if (!advTools::Assert(block != nullptr))
        return 0;
    // The object pointer is the first member of HandleBlock, so the block can be read as a plain
    // pointer. Being a reference, it lets the line below empty the handle: a second call then
    // deletes null, and later lookups find no engine.
    sqlBaseEngine*& handle = *static_cast<sqlBaseEngine**>(block);
    delete handle;
    handle = nullptr;
    return 0;
}
} // namespace

void luaTools::RegisterSqlBaseMetatable(lua_State* state)
{
    if (!state || !lua_checkstack(state, 3))
        return;
    // If the metatable exists, luaL_newmetatable pushes the existing one, so repeated calls merely
    // set the same collector again. This also completes one that PushHandle created empty.
    luaL_newmetatable(state, kMetaSqlBase);
    lua_pushcfunction(state, CollectSqlBase);
    lua_setfield(state, -2, "__gc");
    lua_pop(state, 1);
}

void luaTools::PushSqlBase(lua_State* state, sqlBase* base)
{
    PushSqlBaseEngine(state, 0, base, nullptr);
}

void luaTools::PushSqlBaseEngine(lua_State* state, int ownerFlags, sqlBase* base, sqlEngine* engine)
{
    // The wrapper takes over the ownership flags before the state is checked; if nothing can be
    // pushed, deleting it does what the collector would have done.
    auto* handle = new sqlBaseEngine(ownerFlags, base, engine);
    if (!state || !lua_checkstack(state, 4))
    {
        delete handle;
        return;
    }
    // Lua marks a userdata for finalization when its metatable is set, and only if __gc is already
    // there, so registration comes before the push.
    RegisterSqlBaseMetatable(state);
    PushHandle(state, kMetaSqlBase, handle);
}

sqlTable* luaTools::CheckSqlTable(lua_State* state, int index)
{
    bool collected = false;
    return CheckSqlTableGC(state, index, collected);
}

sqlTable* luaTools::CheckSqlTableGC(lua_State* state, int index, bool& collected)
{
    // Handles of tables the program keeps come first: row expressions read
    // them for every cell.
    collected = false;
    // Only this kind goes through BlockTarget, which also accepts one-pointer blocks; the
    // collected kind below must carry a token.
    if (void* block = TestUserData(state, index, kMetaSqlTable))
        return static_cast<sqlTable*>(BlockTarget(state, index, block));
    void* block = TestUserData(state, index, kMetaSqlTableGC);
    // Set by the kind of handle, not by its state: a collected handle whose table is gone gives
    // null with collected true.
    collected = block != nullptr;
    return static_cast<sqlTable*>(HandleTarget(block));
}

sqlRecord* luaTools::CheckSqlRecord(lua_State* state, int index)
{
    return static_cast<sqlRecord*>(TestHandle(state, index, kMetaSqlRecord));
}

sqlField* luaTools::CheckSqlField(lua_State* state, int index)
{
    return static_cast<sqlField*>(TestHandle(state, index, kMetaSqlField));
}

sqlBaseEngine* luaTools::CheckSqlBaseEngine(lua_State* state, int index)
{
    return static_cast<sqlBaseEngine*>(TestHandle(state, index, kMetaSqlBase));
}

sqlBase* luaTools::CheckSqlBase(lua_State* state, int index)
{
    // Null can come from two places: no live base handle at the index, or an engine wrapper
    // without a base.
    sqlBaseEngine* handle = CheckSqlBaseEngine(state, index);
    return handle ? handle->GetBase() : nullptr;
}
