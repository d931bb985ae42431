// JSON form of the record (cJSON). Strings stay strings in both directions;
// texts are UTF-8 outside and the local 8-bit form inside the record.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <cJSON.h>
#include <lua.hpp>
#include <wx/ffile.h>
#include <wx/log.h>

#include "advCharset.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTableDetail.h"
#include "luaText.h"

using namespace luaTableDetail;

namespace luaTableDetail
{
// The table form of an sqlTable as a JSON object (defined with the table form).
cJSON* SqlTableToJSON(const sqlTable* table);
} // namespace luaTableDetail

namespace
{
struct JsonDeleter
{
    void operator()(cJSON* node) const { cJSON_Delete(node); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

constexpr double kExactInteger = 9007199254740992.0; // 2^53

cJSON* BuildTable(lua_State* L, int t, int depth);

bool IsAscii(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

// Lua strings end with a zero byte, so ASCII ones go to cJSON as they are.
cJSON* LocalString(const char* bytes, size_t length)
{
    if (IsAscii(bytes, length))
        return cJSON_CreateString(bytes);
    return cJSON_CreateString(luaText::LocalToUTF8(bytes, length).c_str());
}

// A member name: the key's text in UTF-8.
class MemberName
{
public:
    MemberName(lua_State* L, int key)
    {
        size_t length = 0;
        if (lua_type(L, key) == LUA_TSTRING && (m_name = lua_tolstring(L, key, &length)) && IsAscii(m_name, length))
            return;
        m_buffer = luaText::LocalToUTF8(KeyBytes(L, key));
        m_name = m_buffer.c_str();
    }
    const char* c_str() const { return m_name; }
    bool Is(const char* name) const { return std::strcmp(m_name, name) == 0; }

private:
    const char* m_name = nullptr;
    std::string m_buffer;
};

// True when the table has items 1 to n and nothing else.
bool IsPureArray(lua_State* L, int t, lua_Integer n)
{
    if (n < 1)
        return false;
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        lua_pop(L, 1);
        if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1 || lua_tointeger(L, -1) > n)
        {
            lua_pop(L, 1);
            return false;
        }
    }
    return true;
}

// The JSON of the value at index i; null when the value has no place in
// JSON here (a "parent" back-reference) or when the nesting is too deep
// (`failed` set).
cJSON* BuildValue(lua_State* L, int i, const MemberName* member, int depth, bool& failed)
{
    const int type = lua_type(L, i);
    switch (type)
    {
    case LUA_TNIL:
        return cJSON_CreateNull();
    case LUA_TBOOLEAN:
        return cJSON_CreateBool(lua_toboolean(L, i));
    case LUA_TNUMBER:
        return cJSON_CreateNumber(lua_isinteger(L, i) ? static_cast<double>(lua_tointeger(L, i)) : lua_tonumber(L, i));
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, i, &length);
        return LocalString(bytes, length);
    }
    case LUA_TTABLE:
    {
        if (member && member->Is("parent"))
            return nullptr;
        cJSON* node = depth < luaTable::kMaxDepth ? BuildTable(L, i, depth + 1) : nullptr;
        if (!node)
            failed = true;
        return node;
    }
    case LUA_TLIGHTUSERDATA:
        return cJSON_CreateString("lightuserdata");
    default:
        return cJSON_CreateString(lua_typename(L, type));
    }
}

bool AddMember(lua_State* L, cJSON* object, int key, int value, int depth)
{
    if (lua_type(L, value) == LUA_TUSERDATA)
    {
        if (const sqlTable* table = luaTools::CheckSqlTable(L, value))
        {
            cJSON* form = SqlTableToJSON(table);
            if (form)
                cJSON_AddItemToObject(object, luaText::LocalToUTF8(KeyBytes(L, key) + kSqlTableMarker).c_str(), form);
            return true;
        }
    }
    const MemberName name(L, key);
    bool failed = false;
    cJSON* item = BuildValue(L, value, &name, depth, failed);
    if (item)
        cJSON_AddItemToObject(object, name.c_str(), item);
    return !failed;
}

bool FillArray(lua_State* L, int t, lua_Integer n, cJSON* array, int depth)
{
    for (lua_Integer k = 1; k <= n; ++k)
    {
        lua_rawgeti(L, t, k);
        bool failed = false;
        cJSON* item = BuildValue(L, -1, nullptr, depth, failed);
        lua_pop(L, 1);
        if (failed)
            return false;
        cJSON_AddItemToArray(array, item);
    }
    return true;
}

// Every pair, array items included (named by their position).
bool FillObject(lua_State* L, int t, cJSON* object, int depth)
{
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        if (!AddMember(L, object, lua_gettop(L) - 1, lua_gettop(L), depth))
        {
            lua_pop(L, 2);
            return false;
        }
        lua_pop(L, 1);
    }
    return true;
}

cJSON* BuildTable(lua_State* L, int t, int depth)
{
    t = lua_absindex(L, t);
    if (!lua_checkstack(L, 4))
        return nullptr;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, t));
    JsonPtr node(IsPureArray(L, t, n) ? cJSON_CreateArray() : cJSON_CreateObject());
    const bool ok = cJSON_IsArray(node.get()) ? FillArray(L, t, n, node.get(), depth)
                                              : FillObject(L, t, node.get(), depth);
    return ok ? node.release() : nullptr;
}

// About the length of the printed tree, so that the printer's buffer is
// allocated once instead of being grown and copied again and again.
size_t PrintedSize(const cJSON* node, bool formatted, size_t depth)
{
    size_t size = 4 + (formatted ? depth + 2 : 0);
    if (node->string)
        size += std::strlen(node->string) + 3;
    if (cJSON_IsString(node) && node->valuestring)
        size += std::strlen(node->valuestring) + 2;
    else if (cJSON_IsNumber(node))
        size += 12;
    for (const cJSON* child = node->child; child; child = child->next)
        size += PrintedSize(child, formatted, depth + 1);
    return size;
}

// Depth of a JSON tree, counted up to the limit (one more means beyond).
int TreeDepth(const cJSON* node, int limit)
{
    if (!cJSON_IsArray(node) && !cJSON_IsObject(node))
        return 0;
    if (limit <= 0)
        return 1;
    int deepest = 0;
    for (const cJSON* child = node->child; child; child = child->next)
    {
        const int d = TreeDepth(child, limit - 1);
        if (d > deepest)
            deepest = d;
    }
    return deepest + 1;
}

void PushJsonScalar(lua_State* L, const cJSON* node)
{
    if (cJSON_IsBool(node))
        lua_pushboolean(L, cJSON_IsTrue(node));
    else if (cJSON_IsNumber(node))
    {
        // Whole numbers that a double holds exactly come back as integers.
        const double v = node->valuedouble;
        if (std::fabs(v) <= kExactInteger && v == std::trunc(v))
            lua_pushinteger(L, static_cast<lua_Integer>(v));
        else
            lua_pushnumber(L, v);
    }
    else if (cJSON_IsString(node) && node->valuestring)
    {
        const std::string bytes = luaText::UTF8ToLocal(node->valuestring, std::strlen(node->valuestring));
        lua_pushlstring(L, bytes.data(), bytes.size());
    }
    else
        lua_pushnil(L);
}

void FillFromJSON(lua_State* L, int t, const cJSON* node);

// Pushes a new table filled from an object or array node.
void PushJsonTable(lua_State* L, const cJSON* node)
{
    lua_createtable(L, cJSON_IsArray(node) ? cJSON_GetArraySize(node) : 0, 0);
    FillFromJSON(L, lua_gettop(L), node);
}

void FillFromJSON(lua_State* L, int t, const cJSON* node)
{
    lua_checkstack(L, 4);
    if (cJSON_IsArray(node))
    {
        // Items keep their positions after the existing array part: a null
        // leaves a hole, so that the following items stay where they were.
        const lua_Integer base = static_cast<lua_Integer>(lua_rawlen(L, t));
        lua_Integer k = 0;
        for (const cJSON* child = node->child; child; child = child->next)
        {
            ++k;
            if (cJSON_IsNull(child))
                continue;
            if (cJSON_IsArray(child) || cJSON_IsObject(child))
                PushJsonTable(L, child);
            else
                PushJsonScalar(L, child);
            lua_rawseti(L, t, base + k);
        }
        return;
    }
    for (const cJSON* child = node->child; child; child = child->next)
    {
        if (!advTools::Assert(child->string && child->string[0]))
            continue;
        const std::string key = luaText::UTF8ToLocal(child->string, std::strlen(child->string));
        lua_pushlstring(L, key.data(), key.size());
        if (cJSON_IsArray(child) || cJSON_IsObject(child))
        {
            lua_pushvalue(L, -1);
            if (lua_rawget(L, t) == LUA_TTABLE)
            {
                FillFromJSON(L, lua_gettop(L), child); // an existing table is filled in place
                lua_pop(L, 2);
                continue;
            }
            lua_pop(L, 1);
            PushJsonTable(L, child);
        }
        else
            PushJsonScalar(L, child);
        lua_rawset(L, t);
    }
}
} // namespace

bool luaTable::ToJSON(cJSON* node)
{
    if (!advTools::Assert(node != nullptr) || !Ready())
        return false;
    luaStackGuard guard(m_state);
    CheckStack(4);
    if (cJSON_IsArray(node))
        return FillArray(m_state, m_index, static_cast<lua_Integer>(lua_rawlen(m_state, m_index)), node, 1);
    return FillObject(m_state, m_index, node, 1);
}

char* luaTable::PrintJSON(bool formatted)
{
    if (!Ready())
        return nullptr;
    luaStackGuard guard(m_state);
    CheckStack(4);
    JsonPtr root(BuildTable(m_state, m_index, 1));
    if (!advTools::Assert(root != nullptr))
        return nullptr;
    const size_t estimate = PrintedSize(root.get(), formatted, 0);
    char* printed = estimate < INT32_MAX / 2 ? cJSON_PrintBuffered(root.get(), static_cast<int>(estimate + estimate / 8 + 64), formatted)
                                             : nullptr;
    advTools::Assert(printed != nullptr);
    return printed;
}

bool luaTable::ToJSONString(wxString& text, bool formatted)
{
    text.clear();
    char* printed = PrintJSON(formatted);
    if (!printed)
        return false;
    text = advCharset::FromUTF8(printed, std::strlen(printed));
    cJSON_free(printed);
    return true;
}

wxString luaTable::GetJSON(bool formatted)
{
    wxString text;
    ToJSONString(text, formatted);
    return text;
}

bool luaTable::FromJSON(const cJSON* node)
{
    if (!Ready() || !advTools::Assert(node != nullptr))
        return false;
    if (!cJSON_IsArray(node) && !cJSON_IsObject(node))
    {
        advTools::Assert(false);
        return true;
    }
    if (!advTools::Assert(TreeDepth(node, kMaxDepth) <= kMaxDepth))
        return false;
    luaStackGuard guard(m_state);
    CheckStack(4);
    FillFromJSON(m_state, m_index, node);
    return true;
}

bool luaTable::ParseJSONBytes(const char* utf8, size_t length)
{
    if (!Ready())
        return false;
    JsonPtr root(cJSON_ParseWithLength(utf8, length));
    if (!root)
        return false;
    return FromJSON(root.get());
}

bool luaTable::ParseJSON(const wxString& text)
{
    const std::string utf8 = advCharset::ToUTF8(text);
    return ParseJSONBytes(utf8.data(), utf8.size());
}

bool luaTable::LoadJSONFile(const wxString& path)
{
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!advTools::Assert(file.IsOpened()))
        return false;
    std::string bytes;
    char block[65536];
    size_t n = 0;
    while ((n = file.Read(block, sizeof block)) > 0)
        bytes.append(block, n);
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a byte-order mark is no JSON
    return ParseJSONBytes(bytes.data() + start, bytes.size() - start);
}
