// A document read from a file into a compact tree, shown to Lua as the
// tables of the node form ("line", "attributes", "children" name to array of
// nodes, "content") without building them: each table is a stand-in (an empty
// table whose metatable answers from the tree) made when it is reached and
// let go when no one holds it. A points list of tens of thousands of
// competitors then costs its texts and a few words per element instead of a
// dozen tables per competitor.
//
// A stand-in looks like the table it stands for to every access of a script:
// indexing, "#", pairs, ipairs, the table library, next, rawget, rawlen and
// rawset (the state's base functions are wrapped so), getmetatable (nil);
// the same element gives the same table while it is held. The first write
// to a stand-in (or setmetatable on it) turns it into the plain table it
// stands for, kept for the life of the state; "check" = true is kept in the
// tree itself. C code sees stand-ins through the functions below, which act
// as lua_rawget, lua_rawlen, lua_next and lua_rawset do on the table the
// value stands for (on any other table, as those functions).
#pragma once

#include <functional>
#include <string>

#include <lua.hpp>
#include <wx/string.h>

namespace luaXmlTree
{
// Reads the file (see advXmlReader::ReadFile for `encoding`) into a tree held
// by the state and pushes its root element's table; `root` gets the root
// element's name in the local 8-bit set. False, nothing pushed and `why`
// set when the file does not read.
bool Load(lua_State* L, const wxString& path, const char* encoding, std::string& root, wxString& why);

// lua_rawget: the key on top is replaced by the value; the value's type.
int RawGet(lua_State* L, int table);
// lua_rawget with a text key; the value pushed.
int RawGetField(lua_State* L, int table, const char* key);
// lua_rawgeti.
int RawGetI(lua_State* L, int table, lua_Integer i);
// lua_rawlen.
lua_Integer RawLen(lua_State* L, int table);
// lua_next: the key on top is popped, then the next key and its value
// pushed; 0 and nothing pushed at the end.
int Next(lua_State* L, int table);
// lua_rawset: the key and the value on top are popped.
void RawSet(lua_State* L, int table);

// Each element at or below a node without "check" (path, line, name; the
// node itself under the path and name given), the children in the order
// Next gives them: straight from the tree when the node at the index is a
// stand-in and no script changed its tree (true), else nothing (false).
using UncheckedVisitor = std::function<void(const std::string& path, int line, const std::string& name)>;
bool VisitUnchecked(lua_State* L, int node, const std::string& path, const std::string& name,
                    const UncheckedVisitor& visit);
} // namespace luaXmlTree
