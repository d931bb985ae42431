// Shared by the units of the scripting layer's own libraries (not a public
// interface): what one state's scripts own, and the small result helpers of
// their C functions.
#pragma once

#include <unordered_set>

#include <lua.hpp>
#include <wx/string.h>

#include "advTools.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"

class advCircularBuffer;
class advXmlDocument;
class wxXmlNode;

namespace luaCore
{
// What the scripts of one state created and still own. It lives in the
// state's registry and is deleted with the state, releasing everything the
// scripts did not release themselves.
struct Owned
{
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned();

    // Byte buffers made by circularBuffer.Open and app.Compile.
    std::unordered_set<advCircularBuffer*> buffers;
    // Documents made by xmlDocument.Create.
    std::unordered_set<advXmlDocument*> documents;
    // Nodes without parent that the scripts own: made by xmlNode.Create
    // without parent, or taken out of a tree by DeleteChild.
    std::unordered_set<wxXmlNode*> freeNodes;
};

// The state's record, created on first use (null without a state).
Owned* OwnedBy(lua_State* state);

// Forgets every handle on the node, its attributes and its descendants
// (they then answer as holding nothing), before the tree is released.
void ForgetXmlTree(wxXmlNode* node);

// ---- results: each pushes one value and answers 1 ----
int Bool(lua_State* state, bool value);
int Int(lua_State* state, long long value);
int Nil(lua_State* state);
int Text(lua_State* state, const wxString& text);
// A refused call: a failed consistency check, then false or nil.
int RefusedFalse(lua_State* state);
int RefusedNil(lua_State* state);

// A text argument, def when it is missing or no text (luaTools::GetArgString).
inline wxString Arg(lua_State* state, int index, const wxString& def = wxString())
{
    return luaTools::GetArgString(state, index, def);
}

// The argument is a Lua string (numbers are not).
bool IsString(lua_State* state, int index);
// A whole integer argument (a Lua integer, not a float or a text).
bool IsInteger(lua_State* state, int index);
// An integer argument read as a time value: integers as they are, floats
// truncated, texts that are whole base-10 numbers; anything else gives def.
int TimeArg(lua_State* state, int index, int def);

// Calls visit(key, type) for each pair of the table at the index, in
// traversal order, with the key read as text and the value on top of the
// stack. False when the table lies deeper than the nesting limit (reported),
// the stack cannot grow or visit answers false (the walk stops there); the
// stack is left as it was.
template <class Visit> bool ForEachPair(lua_State* state, int index, int depth, Visit visit)
{
    if (!advTools::Assert(depth < luaTable::kMaxDepth) || !lua_checkstack(state, 3))
        return false;
    index = lua_absindex(state, index);
    luaStackGuard guard(state);
    lua_pushnil(state);
    while (lua_next(state, index) != 0)
    {
        if (!visit(luaText::ValueText(state, -2), lua_type(state, -1)))
            return false;
        lua_pop(state, 1);
    }
    return true;
}
} // namespace luaCore
