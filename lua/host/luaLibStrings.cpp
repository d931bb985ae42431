// Functions added to Lua's own "string" table (so that they also work with
// the method syntax on any string) and "table" table (JSON and XML texts of
// tables, deep copy).
#include <cstring>

#include <lua.hpp>

#include "advString.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaCoreLibraries.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlField.h"

namespace
{
using namespace luaCore;

// Numbers pass as text. Nil, booleans, tables and an argument that is not there do not.
bool IsText(lua_State* L, int i)
{
    const int type = lua_type(L, i);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// ------------------------------------------------------------------- string

int Trim(lua_State* L)
{
    if (!IsText(L, 1))
        return RefusedNil(L);
    // ValueText is used because IsText also lets numbers through.
    wxString text = luaText::ValueText(L, 1);
    // Trims one side only: the right by default, the left when argument 2 is false. For "  a " the
    // results are "  a" and "a ".
    return Text(L, text.Trim(luaTools::GetArgBool(L, 2, true)));
}

int TrimAll(lua_State* L)
{
    if (!IsText(L, 1))
        return RefusedNil(L);
    wxString text = luaText::ValueText(L, 1);
    advString::TrimBoth(text);
    return Text(L, text);
}

// Every occurrence is replaced unless argument 4 is false, which limits it to the first. With
// "aaa", "a" and "b" that gives "bbb" or "baa".
int Replace(lua_State* L)
{
    if (lua_gettop(L) < 3 || !IsString(L, 1))
        return RefusedNil(L);
    wxString text = luaText::Read(L, 1);
    const wxString old = luaTools::GetArgString(L, 2, wxString());
    // Nothing to look for: the text stays as it is.
    if (!old.empty())
        text.Replace(old, luaTools::GetArgString(L, 3, wxString()), luaTools::GetArgBool(L, 4, true));
    return Text(L, text);
}

// Tells whether argument 1 equals one of the arguments after it, stopping at the first match.
// Without at least one candidate the call is refused.
int In(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count < 2 || !IsString(L, 1))
        return RefusedFalse(L);
    size_t length = 0;
    // The length is kept because a Lua string may contain zero bytes. The pointer stays valid
    // while the string remains at index 1.
    const char* text = lua_tolstring(L, 1, &length);
    for (int i = 2; i <= count; ++i)
    {
        // Texts are compared where they are; numbers as they are written.
        size_t candidateLength = 0;
        const char* candidate = nullptr;
        std::string written;
        // Numbers are not read with lua_tolstring, which would turn the value on the stack into a
        // string in place. A value that ValueBytes cannot write leaves candidate null and so never
        // matches.
        if (lua_type(L, i) == LUA_TSTRING)
            candidate = lua_tolstring(L, i, &candidateLength);
        else if (luaText::ValueBytes(L, i, written))
        {
            candidate = written.data();
            candidateLength = written.size();
        }
        // Lengths are compared first, so memcmp never reads past the shorter text, and "ab" does
        // not match "abc".
        if (candidate && candidateLength == length && std::memcmp(candidate, text, length) == 0)
            return Bool(L, true);
    }
    return Bool(L, false);
}

// Turns "a or b" into "(a or b)", while an empty text stays empty and does not become "()". Wrong
// arguments raise the assertion and still return an empty text, so the script can go on joining
// the result.
int Parenthesis(lua_State* L)
{
    if (lua_gettop(L) != 1 || !IsString(L, 1))
    {
        advTools::Assert(false);
        return Text(L, wxString());
    }
    const wxString text = luaText::Read(L, 1);
    return Text(L, text.empty() ? text : "(" + text + ")");
}

// The text with another put before or after it; an empty text stays empty.
int Affix(lua_State* L, bool after)
{
    if (lua_gettop(L) != 2 || !IsString(L, 1) || !IsString(L, 2))
    {
        advTools::Assert(false);
        return Text(L, wxString());
    }
    const wxString text = luaText::Read(L, 1);
    if (text.empty())
        return Text(L, text);
    const wxString affix = luaText::Read(L, 2);
    return Text(L, after ? text + affix : affix + text);
}

// Suffix("12", " km") gives "12 km", and Suffix("", " km") gives an empty text, so a unit does not
// appear without its value.
int Suffix(lua_State* L)
{
    return Affix(L, true);
}

int Prefix(lua_State* L)
{
    return Affix(L, false);
}

// The escaping itself is left to sqlField, which keeps the rule for quotes in the data layer.
int EscapeQuote(lua_State* L)
{
    if (!IsString(L, 1))
    {
        advTools::Assert(false);
        return Text(L, wxString());
    }
    return Text(L, sqlField::EscapeQuote(luaText::Read(L, 1)));
}

// Each function takes its subject as argument 1, which is where the call s:Trim() puts s. Lua
// names are case-sensitive, so the capitals keep these apart from the built-in functions.
const luaL_Reg kStringFunctions[] = {{"Trim", Trim},
                                     {"TrimAll", TrimAll},
                                     {"Replace", Replace},
                                     {"In", In},
                                     {"Parenthesis", Parenthesis},
                                     {"Suffix", Suffix},
                                     {"Prefix", Prefix},
                                     {"EscapeQuote", EscapeQuote},
                                     {nullptr, nullptr}};

// -------------------------------------------------------------------- table

// A new table on the stack, filled from the text by `fill`; nil (the table
// removed) when the text does not read.
int NewTableFrom(lua_State* L, bool (luaTable::*fill)(const wxString&))
{
    if (!IsString(L, 1))
        return RefusedNil(L);
    const wxString text = luaText::Read(L, 1);
    lua_newtable(L);
    bool ok = false;
    {
        // The inner block ends the wrapper's life before the stack is changed below, while its
        // table is still at the index it was given.
        luaTable record(L, lua_gettop(L), false);
        ok = (record.*fill)(text);
    }
    if (!ok)
    {
        // The table may be partly filled when reading fails, so it is taken off before nil is
        // pushed.
        lua_pop(L, 1);
        return Nil(L);
    }
    return 1;
}

int FromStringJSON(lua_State* L)
{
    return NewTableFrom(L, &luaTable::ParseJSON);
}

int FromStringXML(lua_State* L)
{
    return NewTableFrom(L, &luaTable::ParseXML);
}

// Argument 2 is an option for the JSON writer, true by default. A table that cannot be written
// gives nil and not a partial text.
int ToStringJSON(lua_State* L)
{
    if (!lua_istable(L, 1))
        return RefusedNil(L);
    wxString text;
    bool ok = false;
    {
        luaTable record(L, 1, false);
        ok = record.ToJSONString(text, luaTools::GetArgBool(L, 2, true));
    }
    return ok ? Text(L, text) : Nil(L);
}

int ToStringXML(lua_State* L)
{
    if (!lua_istable(L, 1))
        return RefusedNil(L);
    wxString text;
    bool ok = false;
    {
        luaTable record(L, 1, false);
        ok = record.ToXMLString(text);
    }
    return ok ? Text(L, text) : Nil(L);
}

// Copies the table in argument 1 into the existing table in argument 2. The script gets only
// success or failure back, since it already holds the destination.
int CopyTo(lua_State* L)
{
    if (!lua_istable(L, 1) || !lua_istable(L, 2))
        return RefusedFalse(L);
    bool ok = false;
    {
        luaTable source(L, 1, false);
        ok = source.CopyToStack(L, 2, 0);
    }
    return Bool(L, ok);
}

const luaL_Reg kTableFunctions[] = {{"FromStringJSON", FromStringJSON},
                                    {"ToStringJSON", ToStringJSON},
                                    {"FromStringXML", FromStringXML},
                                    {"ToStringXML", ToStringXML},
                                    {"CopyTo", CopyTo},
                                    {nullptr, nullptr}};
} // namespace

void luaCoreLibraries::OpenStringExtensions(lua_State* state)
{
    luaTools::AddFunctions(state, LUA_STRLIBNAME, kStringFunctions);
}

void luaCoreLibraries::OpenTableExtensions(lua_State* state)
{
    luaTools::AddFunctions(state, LUA_TABLIBNAME, kTableFunctions);
}
