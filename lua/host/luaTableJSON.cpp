// JSON form of the record. Strings stay strings in both directions; texts
// are UTF-8 outside and the local 8-bit form inside the record. cJSON reads
// texts and builds trees (ToJSON); texts are written straight into one
// buffer, laid out as cJSON prints the same tree.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

cJSON* JsonText(const std::string& utf8)
{
    // cJSON takes zero-terminated texts: one that holds a zero byte is
    // written here whole.
    if (utf8.find('\0') == std::string::npos)
        return cJSON_CreateString(utf8.c_str());
    std::string literal;
    luaText::AppendJsonString(literal, utf8.data(), utf8.size());
    return cJSON_CreateRaw(literal.c_str());
}

void JsonOut::BeginObject()
{
    m_out += '{';
    ++m_level;
    if (m_formatted)
        m_out += '\n';
    m_first.push_back(1);
}

void JsonOut::Key(const char* utf8, size_t length)
{
    if (!m_first.back())
        m_out.append(",\n", m_formatted ? 2 : 1);
    m_first.back() = 0;
    if (m_formatted)
        m_out.append(static_cast<size_t>(m_level), '\t');
    luaText::AppendJsonString(m_out, utf8, length);
    m_out.append(":\t", m_formatted ? 2 : 1);
}

void JsonOut::EndObject()
{
    if (m_formatted)
    {
        if (!m_first.back())
            m_out += '\n';
        m_out.append(static_cast<size_t>(m_level - 1), '\t');
    }
    m_out += '}';
    --m_level;
    m_first.pop_back();
}

void JsonOut::BeginArray()
{
    m_out += '[';
    ++m_level;
    m_first.push_back(1);
}

void JsonOut::Item()
{
    if (!m_first.back())
        m_out.append(", ", m_formatted ? 2 : 1);
    m_first.back() = 0;
}

void JsonOut::EndArray()
{
    m_out += ']';
    --m_level;
    m_first.pop_back();
}

void JsonOut::String(const char* utf8, size_t length)
{
    luaText::AppendJsonString(m_out, utf8, length);
}

void JsonOut::Int(int value)
{
    luaText::AppendJsonInteger(m_out, value);
}

void JsonOut::AppendWide(const wchar_t* ascii, size_t length)
{
    const size_t at = m_out.size();
    m_out.resize(at + length);
    char* to = m_out.data() + at;
    for (size_t i = 0; i < length; ++i)
        to[i] = static_cast<char>(ascii[i]);
}

void JsonOut::Text(const wxString& text, bool stopAtZero)
{
    const wchar_t* p = text.wc_str();
    size_t n = text.length();
    if (stopAtZero)
        n = static_cast<size_t>(std::find(p, p + n, L'\0') - p);
    // ASCII goes straight from the characters to the buffer.
    const size_t mark = m_out.size();
    m_out += '"';
    size_t run = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t c = static_cast<uint32_t>(p[i]);
        if (c >= 0x80)
        {
            m_out.resize(mark);
            advCharset::ToUTF8(text, m_scratch);
            if (stopAtZero)
                m_scratch.resize(std::strlen(m_scratch.c_str()));
            String(m_scratch.data(), m_scratch.size());
            return;
        }
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        if (run < i)
            AppendWide(p + run, i - run);
        run = i + 1;
        // The one escaping rule: the character's literal without its quotes.
        const char ch = static_cast<char>(c);
        m_scratch.clear();
        luaText::AppendJsonString(m_scratch, &ch, 1);
        m_out.append(m_scratch, 1, m_scratch.size() - 2);
    }
    if (run < n)
        AppendWide(p + run, n - run);
    m_out += '"';
}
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

// Lua strings end with a zero byte, so ASCII ones go to cJSON as they are.
cJSON* LocalString(const char* bytes, size_t length)
{
    if (luaText::IsAscii(bytes, length))
        return std::memchr(bytes, 0, length) ? JsonText(std::string(bytes, length)) : cJSON_CreateString(bytes);
    return JsonText(luaText::LocalToUTF8(bytes, length));
}

// A number as its own text: cJSON's printer compares with a tolerance
// (0.1 + 0.2 comes out as 0.3) and knows 32-bit integers only.
cJSON* JsonNumber(double value)
{
    std::string text;
    luaText::AppendJsonNumber(text, value);
    return cJSON_CreateRaw(text.c_str());
}

cJSON* JsonInteger(lua_Integer value)
{
    std::string text;
    luaText::AppendJsonInteger(text, value);
    return cJSON_CreateRaw(text.c_str());
}

// A member name: the key's text in UTF-8.
class MemberName
{
public:
    MemberName(lua_State* L, int key)
    {
        size_t length = 0;
        if (lua_type(L, key) == LUA_TSTRING && (m_name = lua_tolstring(L, key, &length)) &&
            luaText::IsAscii(m_name, length))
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
        return lua_isinteger(L, i) ? JsonInteger(lua_tointeger(L, i)) : JsonNumber(lua_tonumber(L, i));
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

} // namespace

namespace luaJsonWrite
{
using luaTableDetail::JsonOut;

bool WriteTable(lua_State* L, int t, int depth, JsonOut& out);

// The value at index i, as BuildValue makes its node.
bool WriteValue(lua_State* L, int i, int depth, JsonOut& out)
{
    const int type = lua_type(L, i);
    switch (type)
    {
    case LUA_TNIL:
        out.Raw("null", 4);
        return true;
    case LUA_TBOOLEAN:
        if (lua_toboolean(L, i))
            out.Raw("true", 4);
        else
            out.Raw("false", 5);
        return true;
    case LUA_TNUMBER:
        if (lua_isinteger(L, i))
            luaText::AppendJsonInteger(out.Bytes(), lua_tointeger(L, i));
        else
            luaText::AppendJsonNumber(out.Bytes(), lua_tonumber(L, i));
        return true;
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, i, &length);
        if (luaText::IsAscii(bytes, length))
            out.String(bytes, length);
        else
        {
            const std::string utf8 = luaText::LocalToUTF8(bytes, length);
            out.String(utf8.data(), utf8.size());
        }
        return true;
    }
    case LUA_TTABLE:
        return depth < luaTable::kMaxDepth && WriteTable(L, i, depth + 1, out);
    case LUA_TLIGHTUSERDATA:
        out.String("lightuserdata", 13);
        return true;
    default:
    {
        const char* name = lua_typename(L, type);
        out.String(name, std::strlen(name));
        return true;
    }
    }
}

// One pair of an object, as AddMember adds it (a "parent" table is left out).
bool WriteMember(lua_State* L, int key, int value, int depth, JsonOut& out)
{
    if (lua_type(L, value) == LUA_TUSERDATA)
    {
        if (const sqlTable* table = luaTools::CheckSqlTable(L, value))
        {
            const std::string name = luaText::LocalToUTF8(KeyBytes(L, key) + kSqlTableMarker);
            out.Key(name.c_str(), std::strlen(name.c_str()));
            luaTableDetail::WriteSqlTableJSON(out, table);
            return true;
        }
    }
    const MemberName name(L, key);
    if (lua_type(L, value) == LUA_TTABLE && name.Is("parent"))
        return true;
    out.Key(name.c_str(), std::strlen(name.c_str()));
    return WriteValue(L, value, depth, out);
}

bool WriteTable(lua_State* L, int t, int depth, JsonOut& out)
{
    t = lua_absindex(L, t);
    if (!lua_checkstack(L, 4))
        return false;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, t));
    if (IsPureArray(L, t, n))
    {
        out.BeginArray();
        for (lua_Integer k = 1; k <= n; ++k)
        {
            lua_rawgeti(L, t, k);
            out.Item();
            const bool ok = WriteValue(L, -1, depth, out);
            lua_pop(L, 1);
            if (!ok)
                return false;
        }
        out.EndArray();
        return true;
    }
    out.BeginObject();
    lua_pushnil(L);
    while (lua_next(L, t))
    {
        if (!WriteMember(L, lua_gettop(L) - 1, lua_gettop(L), depth, out))
        {
            lua_pop(L, 2);
            return false;
        }
        lua_pop(L, 1);
    }
    out.EndObject();
    return true;
}
} // namespace luaJsonWrite

namespace
{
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

// Whether a parsed number may be an integer that its double does not hold
// exactly (at 2^53 and beyond, whole doubles are spaced 2 or more apart).
bool MayBeInexactInteger(const cJSON* node)
{
    const double v = node->valuedouble;
    return std::fabs(v) >= kExactInteger && v == std::trunc(v);
}

// Whether some number of the tree may be such an integer (most trees have
// none: they are checked without collecting anything).
bool HasInexactInteger(const cJSON* node)
{
    for (const cJSON* child = node->child; child; child = child->next)
        if (cJSON_IsNumber(child) ? MayBeInexactInteger(child) : HasInexactInteger(child))
            return true;
    return false;
}

// The number nodes of a tree in document order.
void CollectNumbers(cJSON* node, std::vector<cJSON*>& numbers)
{
    for (cJSON* child = node->child; child; child = child->next)
    {
        if (cJSON_IsNumber(child))
            numbers.push_back(child);
        else
            CollectNumbers(child, numbers);
    }
}

// The number tokens of a JSON text in document order (the text is valid
// JSON: cJSON has read it up to `end`).
std::vector<std::pair<const char*, const char*>> NumberTokens(const char* p, const char* end)
{
    std::vector<std::pair<const char*, const char*>> tokens;
    while (p < end)
    {
        if (*p == '"')
        {
            for (++p; p < end && *p != '"'; ++p)
                if (*p == '\\')
                    ++p;
            ++p;
        }
        else if (*p == '-' || (*p >= '0' && *p <= '9'))
        {
            const char* start = p;
            while (p < end && std::strchr("0123456789+-.eE", *p) && *p)
                ++p;
            tokens.emplace_back(start, p);
        }
        else
            ++p;
    }
    return tokens;
}

// cJSON keeps numbers as doubles only: an integer token beyond 2^53 is put
// back as its own digits (a raw node, which parsing never makes otherwise),
// so that it reads back with all its 64 bits.
void KeepLongIntegers(cJSON* root, const char* text, const char* end)
{
    if (cJSON_IsNumber(root) ? !MayBeInexactInteger(root) : !HasInexactInteger(root))
        return;
    std::vector<cJSON*> numbers;
    if (cJSON_IsNumber(root))
        numbers.push_back(root);
    CollectNumbers(root, numbers);
    if (std::none_of(numbers.begin(), numbers.end(), MayBeInexactInteger))
        return;
    const auto tokens = NumberTokens(text, end);
    if (!advTools::Assert(tokens.size() == numbers.size()))
        return;
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        const auto [first, last] = tokens[i];
        long long value = 0;
        const auto r = std::from_chars(first, last, value);
        if (!MayBeInexactInteger(numbers[i]) || r.ec != std::errc() || r.ptr != last)
            continue;
        const size_t length = static_cast<size_t>(last - first);
        auto* digits = static_cast<char*>(cJSON_malloc(length + 1));
        if (!digits)
            continue;
        std::memcpy(digits, first, length);
        digits[length] = '\0';
        numbers[i]->type = cJSON_Raw;
        numbers[i]->valuestring = digits;
    }
}

// A UTF-8 text of the tree in the local 8-bit set (ASCII as it is, without a copy).
void PushLocal(lua_State* L, const char* utf8)
{
    const size_t length = std::strlen(utf8);
    if (luaText::IsAscii(utf8, length))
    {
        lua_pushlstring(L, utf8, length);
        return;
    }
    const std::string bytes = luaText::UTF8ToLocal(utf8, length);
    lua_pushlstring(L, bytes.data(), bytes.size());
}

void PushJsonScalar(lua_State* L, const cJSON* node)
{
    if (cJSON_IsBool(node))
        lua_pushboolean(L, cJSON_IsTrue(node));
    else if (cJSON_IsRaw(node) && node->valuestring)
    {
        // The digits of a long integer, or a value of the writer's own text
        // (a tree built by ToJSON handed back to FromJSON).
        const char* text = node->valuestring;
        const char* end = text + std::strlen(text);
        long long value = 0;
        const auto r = std::from_chars(text, end, value);
        if (r.ec == std::errc() && r.ptr == end)
            lua_pushinteger(L, static_cast<lua_Integer>(value));
        else if (JsonPtr parsed{cJSON_ParseWithLength(text, static_cast<size_t>(end - text))}; parsed)
            PushJsonScalar(L, parsed.get());
        else
            lua_pushnil(L);
    }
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
        PushLocal(L, node->valuestring);
    else
        lua_pushnil(L);
}

void FillFromJSON(lua_State* L, int t, const cJSON* node);

// Pushes a new table filled from an object or array node.
void PushJsonTable(lua_State* L, const cJSON* node)
{
    const int size = cJSON_GetArraySize(node); // items or members
    lua_createtable(L, cJSON_IsArray(node) ? size : 0, cJSON_IsArray(node) ? 0 : size);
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
        PushLocal(L, child->string);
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

bool luaTable::WriteJSONText(std::string& out, bool formatted)
{
    out.clear();
    if (!Ready())
        return false;
    luaStackGuard guard(m_state);
    CheckStack(4);
    luaTableDetail::JsonOut json(out, formatted);
    if (!advTools::Assert(luaJsonWrite::WriteTable(m_state, m_index, 1, json)))
    {
        out.clear();
        return false;
    }
    return true;
}

bool luaTable::ToJSONString(wxString& text, bool formatted)
{
    text.clear();
    std::string utf8;
    if (!WriteJSONText(utf8, formatted))
        return false;
    text = advCharset::FromUTF8(utf8);
    return true;
}

bool luaTable::ToJSONBytes(std::string& out, bool formatted)
{
    return WriteJSONText(out, formatted);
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
    const char* end = nullptr;
    JsonPtr root(cJSON_ParseWithLengthOpts(utf8, length, &end, false));
    if (!root)
        return false;
    KeepLongIntegers(root.get(), utf8, end ? end : utf8 + length);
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
