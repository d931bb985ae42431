// What the exchange engine's units share: texts of Lua values as local
// 8-bit bytes, names compared without case, the description language's
// booleans, and a sink that drops what it is given.
#pragma once

#include <string>

#include <lua.hpp>
#include <wx/string.h>

#include "advCharset.h"
#include "advMessage.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaXmlTree.h"

namespace luaXmlDetail
{
// The text of a string or number value (integers in decimal), else empty.
inline std::string Bytes(lua_State* L, int index)
{
    std::string out;
    if (!luaText::ValueBytes(L, index, out))
        out.clear();
    return out;
}

inline bool IsText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

inline wxString ToWx(const std::string& bytes)
{
    return advCharset::FromCP1252(bytes);
}

inline std::string FromWx(const wxString& text)
{
    return advCharset::ToCP1252(text);
}

// Descriptions and trees are walked recursively: one whose "children"
// reach one of its own ancestors would never end.
constexpr int kMaxDepth = luaTable::kMaxDepth;

// The text under "name" of the table at the index; empty for another value
// or when the index holds no table.
inline std::string NameOf(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    if (!lua_istable(L, table))
        return std::string();
    lua_pushliteral(L, "name");
    lua_rawget(L, table);
    std::string name = Bytes(L, -1);
    lua_pop(L, 1);
    return name;
}

// The integer "line" of a node (a table or a document's stand-in); 0 when
// it has none.
inline int LineOf(lua_State* L, int node)
{
    luaXmlTree::RawGetField(L, node, "line");
    const int line = lua_isinteger(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
    lua_pop(L, 1);
    return line;
}

// The path of an element below its parent's path.
inline std::string JoinPath(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

// Two local 8-bit texts equal without regard to case (accented letters
// included).
inline bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
    for (size_t i = 0; i < a.size(); ++i)
    {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80)
            return ToWx(a).CmpNoCase(ToWx(b)) == 0;
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

inline bool SameText(const std::string& a, const std::string& b, bool caseSensitive)
{
    return caseSensitive ? a == b : SameNoCase(a, b);
}

// The description language's boolean under a key of the table at the index
// (Lua booleans, the integer 1, the texts "true", "1", "false", "0"; the
// default otherwise).
inline bool ReadBool(lua_State* L, int table, const char* key, bool def)
{
    luaTable view(L, table, false);
    return view.GetBool(key, def);
}

// Makes the key of the table at the index (a table or a document's
// stand-in) that equals `name` without regard to case hold its value under
// `name` as well; true when the table holds a value under `name` afterwards.
inline bool CopyKeyNoCase(lua_State* L, int table, const std::string& name)
{
    table = lua_absindex(L, table);
    lua_pushlstring(L, name.data(), name.size());
    const bool exact = luaXmlTree::RawGet(L, table) != LUA_TNIL;
    lua_pop(L, 1);
    if (exact)
        return true;
    lua_checkstack(L, 4);
    lua_pushnil(L);
    while (luaXmlTree::Next(L, table))
    {
        if (IsText(L, -2) && SameNoCase(Bytes(L, -2), name))
        {
            lua_pushlstring(L, name.data(), name.size());
            lua_insert(L, -2);
            luaXmlTree::RawSet(L, table);
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

// A sink that keeps nothing: the Lua error text of a description's
// function is not reported, the engine records the failure itself.
class SilentSink : public advMessage
{
public:
    void AddLine(const wxString&, int) override {}
    void AddLines(const wxArrayString&) override {}
    wxString GetProgression() const override { return wxString(); }
    void SetProgression(const wxString&) override {}
    void Clear() override {}
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return true; }
};

inline advMessage* Silent()
{
    static SilentSink sink;
    return &sink;
}
} // namespace luaXmlDetail
