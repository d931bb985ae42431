// The exchange engine's state, its keyword sets, problem records and
// message lines, field references, and the description check.
#include "luaXmlProtocol.h"

#include <mutex>

#include <lua.hpp>

#include "advAppServices.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaBlockPool.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTools.h"
#include "luaXmlProtocolDetail.h"
#include "sqlBase.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlTable.h"

using namespace luaXmlDetail;

namespace
{
// Filled once by InitKeywords, read-only afterwards: engines on the main
// thread and on the download thread read them at the same time.
luaXmlProtocol::KeywordSet g_tagKeywords;
luaXmlProtocol::KeywordSet g_attributeKeywords;
// Guards both sets together: call_once lets a single caller fill them while concurrent callers
// wait, so no reader sees a half-filled set.
std::once_flag g_keywordsFilled;

// Shared by the three description passes, which each compare their own depth with kMaxDepth and
// record this text before giving up on that branch.
const std::string kTooDeep = "xmlDescription : description nested deeper than " + std::to_string(kMaxDepth) + " levels";

// True when the table at the index has keys besides 1 to n.
bool HasOtherKeys(lua_State* L, int table, lua_Integer n)
{
    lua_pushnil(L);
    while (lua_next(L, table))
    {
        // The value goes first, which leaves the key on top both for the test below and as the
        // starting point of the next lua_next.
        lua_pop(L, 1);
        // With n = 2, the keys 1 and 2 pass, while 0, 3 or any text key, even "1", makes the
        // answer true.
        if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1 || lua_tointeger(L, -1) > n)
        {
            // Leaving the loop early means lua_next will not consume the key, so it is removed
            // here to give the caller back the stack height it had.
            lua_pop(L, 1);
            return true;
        }
    }
    return false;
}

// Counts array and named keys alike. The checks call it once a non-empty name is known, so a
// result of 1 means that the item holds nothing but its name.
int CountKeys(lua_State* L, int table)
{
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, table))
    {
        lua_pop(L, 1);
        ++n;
    }
    return n;
}
} // namespace

// ---------------------------------------------------------------- construction

luaXmlProtocol::luaXmlProtocol()
{
    InitKeywords();
    m_state = luaTools::NewState(10, false);
    // The problem arrays start empty with each engine; scripts add to them.
    if (advTools::Assert(m_state != nullptr))
    {
        // The pool is installed before any work table is requested from the state. When the state
        // could not be built, m_blocks stays empty and the methods that test m_state return early.
        m_blocks = std::make_unique<luaBlockPool>();
        m_blocks->Install(m_state);
        luaTools::GetEnvTable(m_state, "xmlError", true);
        luaTools::GetEnvTable(m_state, "xmlWarning", true);
    }
}

luaXmlProtocol::~luaXmlProtocol()
{
    // Closing in the destructor body matters: members are destroyed after it, so the pool is still
    // there while Lua releases the last objects.
    if (m_state)
        luaTools::CloseState(m_state);
}

void luaXmlProtocol::InitKeywords()
{
    std::call_once(g_keywordsFilled, [] {
        // CheckDescriptionTags reports any key outside this list as unknown, so a new word of the
        // description language has to be added here as well as where it is read. The comparison is
        // exact, including case.
        for (const char* key : {"after", "arg", "attributes", "before", "children", "content", "export", "field",
                                "import", "maxlen", "minlen", "name", "props", "required"})
            g_tagKeywords.emplace(key);
        // The same holds for attribute descriptors, whose keys are checked against this set by
        // CheckDescriptionAttributes.
        for (const char* key : {"name", "value", "type_value", "optional"})
            g_attributeKeywords.emplace(key);
    });
}

const luaXmlProtocol::KeywordSet& luaXmlProtocol::TagKeywords()
{
    // Filling on access lets this static method be used before any engine has been built.
    InitKeywords();
    return g_tagKeywords;
}

const luaXmlProtocol::KeywordSet& luaXmlProtocol::AttributeKeywords()
{
    InitKeywords();
    return g_attributeKeywords;
}

// The bounds come out as written, without being compared. "2" gives 2 and 2, "0 - 5" gives 0 and
// 5, "1-" gives 1 and 0, and blank text gives 1 and 1.
void luaXmlProtocol::ParseRequired(const wxString& text, int& minimum, int& maximum)
{
    const auto read = [](wxString part) {
        part.Trim(true).Trim(false);
        const std::string bytes = FromWx(part);
        int32_t value = 0;
        // The parsed value counts only when the parser accepts the whole call; on a refusal the
        // result is 0, whatever was stored in value.
        return luaText::ParseInt32(bytes.data(), bytes.size(), value) ? static_cast<int>(value) : 0;
    };
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty())
    {
        minimum = maximum = 1;
        return;
    }
    // The first dash splits the text, so a negative count cannot be written: "-3" has an empty
    // left part and reads as 0 to 3.
    const int dash = trimmed.Find('-');
    if (dash == wxNOT_FOUND)
        minimum = maximum = read(trimmed);
    else
    {
        minimum = read(trimmed.Left(dash));
        maximum = read(trimmed.Mid(dash + 1));
    }
}

// ---------------------------------------------------------------- tables, scripts and messages

bool luaXmlProtocol::RunScript(const wxString& path)
{
    return m_state && luaTools::DoFile(m_state, path, wxFONTENCODING_CP1252);
}

// Leaves exactly one value on the stack of m_state, the table or nil, so callers can rely on the
// height and test the type.
void luaXmlProtocol::PushWorkTable(const char* name)
{
    lua_checkstack(m_state, 2);
    luaTable* record = luaTools::GetEnvTable(m_state, name, true);
    if (!advTools::Assert(record != nullptr))
    {
        lua_pushnil(m_state);
        return;
    }
    // The record may belong to another Lua thread of the same state. Its table is therefore copied
    // on that thread's stack first, then moved across; when both are the same thread, lua_xmove
    // does nothing and the copy is already in place.
    lua_State* thread = record->GetState();
    lua_checkstack(thread, 1);
    lua_pushvalue(thread, record->GetIndex());
    lua_xmove(thread, m_state, 1);
}

// Needs a table at the index and adds exactly one value. Reads are raw, so no metamethod of the
// description runs.
void luaXmlProtocol::PushProperties(int description)
{
    // A relative index would point elsewhere once the key is pushed, so it is made absolute first.
    description = lua_absindex(m_state, description);
    lua_checkstack(m_state, 2);
    lua_pushliteral(m_state, "props");
    if (lua_rawget(m_state, description) != LUA_TTABLE)
    {
        // Whatever stood under "props" is dropped and the node itself is pushed in its place,
        // which keeps the height the same in both cases.
        lua_pop(m_state, 1);
        lua_pushvalue(m_state, description);
    }
}

// The count is read from the Lua table each time, not kept in a member, so entries that scripts
// add themselves count too. Without a state it is 0.
int luaXmlProtocol::GetNbErrors()
{
    luaTable* record = m_state ? luaTools::GetEnvTable(m_state, "xmlError", true) : nullptr;
    return record ? record->GetCount() : 0;
}

int luaXmlProtocol::GetNbWarnings()
{
    luaTable* record = m_state ? luaTools::GetEnvTable(m_state, "xmlWarning", true) : nullptr;
    return record ? record->GetCount() : 0;
}

void luaXmlProtocol::Record(bool error, const std::string& tag, int line, const std::string& text)
{
    if (!m_state)
        return;
    std::string out = "<" + tag + "> ";
    if (line >= 1)
        out += "line " + std::to_string(line) + " : ";
    out += text;
    advMessage* sink = GetMessageSink();
    if (error)
        advMessage::SafeAddLineError(sink, ToWx(out));
    else
        advMessage::SafeAddLineWarning(sink, ToWx(out));
    // Restores the stack on both ways out, so a problem can be recorded in the middle of a
    // lua_next walk without disturbing its key.
    luaStackGuard guard(m_state);
    PushWorkTable(error ? "xmlError" : "xmlWarning");
    if (!lua_istable(m_state, -1))
        return;
    lua_pushlstring(m_state, text.data(), text.size());
    // Appends after the current raw length. The text is on top, so the table is at -2 for both the
    // length and the store, and lua_rawseti pops the text.
    lua_rawseti(m_state, -2, static_cast<lua_Integer>(lua_rawlen(m_state, -2)) + 1);
}

void luaXmlProtocol::AddError(const wxString& tag, int line, const wxString& text)
{
    Record(true, FromWx(tag), line, FromWx(text));
}

void luaXmlProtocol::AddWarning(const wxString& tag, int line, const wxString& text)
{
    Record(false, FromWx(tag), line, FromWx(text));
}

// The sink is looked up again for each message, so a change of the global "base" takes effect at
// the next line.
advMessage* luaXmlProtocol::GetMessageSink()
{
    if (!m_state)
        return nullptr;
    luaStackGuard guard(m_state);
    lua_checkstack(m_state, 1);
    lua_getglobal(m_state, "base");
    sqlBaseEngine* handle = luaTools::CheckSqlBaseEngine(m_state, -1);
    if (!handle || !handle->GetBase())
        return nullptr;
    sqlEngine* engine = handle->GetEngine();
    return engine ? engine->GetMessage() : advAppServices::MessageMain();
}

void luaXmlProtocol::Message(const wxString& text)
{
    advMessage::SafeAddLine(GetMessageSink(), text, advMESSAGE_PLAIN);
}

void luaXmlProtocol::MessageError(const wxString& text)
{
    advMessage::SafeAddLineError(GetMessageSink(), text);
}

void luaXmlProtocol::MessageWarning(const wxString& text)
{
    advMessage::SafeAddLineWarning(GetMessageSink(), text);
}

void luaXmlProtocol::MessageSuccess(const wxString& text)
{
    advMessage::SafeAddLineSuccess(GetMessageSink(), text);
}

void luaXmlProtocol::ResultLine(const wxString& head)
{
    // Only errors decide the kind of line: 0 errors and 3 warnings still give a success line
    // ending in ": Erreur 0, Warning(s) 3".
    const int errors = GetNbErrors(), warnings = GetNbWarnings();
    if (errors > 0)
        MessageError(head + wxString::Format(": Erreur(s) %d, Warning(s) %d", errors, warnings));
    else
        MessageSuccess(head + wxString::Format(": Erreur 0, Warning(s) %d", warnings));
}

// ---------------------------------------------------------------- field references

bool luaXmlProtocol::FindColumn(const wxString& field, sqlTable*& table, int& column, wxString* tableName)
{
    // Both outputs are reset first, so they are defined on failure too. Callers must still go by
    // the result: a known table with an unknown column leaves table set and column at -1.
    table = nullptr;
    column = -1;
    wxArrayString parts;
    advString::Split(parts, field, '.', advString::TRIM_BOTH);
    // Exactly two parts are required; "column" alone or "a.b.c" is refused before the base is
    // consulted.
    if (parts.size() != 2 || !m_state)
        return false;
    sqlBase* base = luaTools::GetGlobalSqlBase(m_state, "base");
    table = base ? base->GetTable(parts[0]) : nullptr;
    column = table ? table->GetIndexColumn(parts[1]) : -1;
    if (tableName)
        *tableName = parts[0];
    return column >= 0;
}

// Expects a table and column that FindColumn has accepted; neither is checked again here.
sqlData* luaXmlProtocol::CellOf(sqlTable* table, int column, const wxString& tableName)
{
    const int rows = table->GetNbRows();
    if (rows <= 0)
        return nullptr;
    // With 5 rows the default is row 4. A global of 2 selects row 2, while 5, -1 or 2.5 keeps row
    // 4.
    int row = rows - 1;
    {
        luaStackGuard guard(m_state);
        lua_checkstack(m_state, 1);
        // The global's name uses the table name as spelled in the field text, not as the table
        // itself reports it, and Lua globals are case-sensitive.
        const std::string name = "row" + FromWx(tableName);
        if (luaTools::PushGlobal(m_state, luaKey(name)) == LUA_TNUMBER)
        {
            int isInteger = 0;
            const lua_Integer value = lua_tointegerx(m_state, -1, &isInteger);
            // The range is tested on the full lua_Integer before the cast, so a huge value cannot
            // wrap into a valid row.
            if (isInteger && value >= 0 && value < rows)
                row = static_cast<int>(value);
        }
    }
    return table->GetCellData(column, row);
}

sqlField* luaXmlProtocol::GetField(const wxString& field)
{
    sqlTable* table = nullptr;
    int column = -1;
    return FindColumn(field, table, column) ? table->GetColumn(column) : nullptr;
}

sqlData* luaXmlProtocol::GetCellData(const wxString& field)
{
    sqlTable* table = nullptr;
    int column = -1;
    wxString tableName;
    return FindColumn(field, table, column, &tableName) ? CellOf(table, column, tableName) : nullptr;
}

wxString luaXmlProtocol::GetRequired(int description, int& minimum, int& maximum)
{
    // Stays empty without a state, a table or a "required" key, and ParseRequired then gives 1 to
    // 1. A number is accepted as well as text, and the returned text is not trimmed.
    wxString text;
    if (m_state && lua_istable(m_state, description))
    {
        luaStackGuard guard(m_state);
        PushProperties(description);
        lua_pushliteral(m_state, "required");
        lua_rawget(m_state, -2);
        text = ToWx(Bytes(m_state, -1));
    }
    ParseRequired(text, minimum, maximum);
    return text;
}

// ---------------------------------------------------------------- description check

bool luaXmlProtocol::CheckDescription()
{
    if (!m_state)
        return false;
    if (!luaTools::IsGlobalTable(m_state, "xmlDescription"))
    {
        Error(std::string(), -1, "xmlDescription : table not found");
        return false;
    }
    luaStackGuard guard(m_state);
    PushWorkTable("xmlDescription");
    const int root = lua_gettop(m_state);
    // The count covers all of "xmlError", so an entry put there before this call also stops the
    // later stages and makes the check fail.
    CheckDescriptionTags(root, std::string(), 0);
    if (GetNbErrors() == 0)
        CheckDescriptionChildren(root, std::string(), 0);
    if (GetNbErrors() == 0)
        CheckDescriptionAttributes(root, std::string(), 0);
    return GetNbErrors() == 0;
}

// The node index must be absolute, since the walk pushes onto the stack while still using it.
// Nested tables are visited through "props" and "children" only.
void luaXmlProtocol::CheckDescriptionTags(int node, const std::string& path, int depth)
{
    lua_State* L = m_state;
    if (depth > kMaxDepth)
    {
        Error(path, -1, kTooDeep);
        return;
    }
    luaStackGuard guard(L);
    // Each level of recursion keeps its key, value and child on the same Lua stack, so room is
    // asked for at every level.
    lua_checkstack(L, 8);
    lua_pushnil(L);
    while (lua_next(L, node))
    {
        const int value = lua_gettop(L);
        // Number keys become decimal text, so a value stored at index 1 of a node is reported as
        // unknown tag 1.
        const std::string key = Bytes(L, value - 1);
        if (TagKeywords().find(key) == TagKeywords().end())
            Error(path, -1, "xmlDescription : unknown tag " + key);
        if (IsText(L, value))
        {
            const std::string text = Bytes(L, value);
            // Applies to every text value of the node, so "0 - 5" under "required" is refused here
            // although ParseRequired could read it.
            if (text.find(' ') != std::string::npos)
                Error(path, -1, "xmlDescription : tag " + key + " with value " + text + " width space");
        }
        // NameOf would turn a number into text, so only this test catches a name such as 12.
        if (key == "name" && lua_type(L, value) != LUA_TSTRING)
            Error(path, -1, "xmlDescription : value name is not a string");
        if (key == "props")
        {
            if (!lua_istable(L, value))
                Error(path, -1, "props is not a table");
            else
                CheckDescriptionTags(value, path, depth + 1);
        }
        else if (key == "children" && lua_istable(L, value))
        {
            // A "children" that is not a table is passed over here and reported by
            // CheckDescriptionChildren. Only rows 1 to n are visited; other keys are left to that
            // pass too.
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
            for (lua_Integer i = 1; i <= n; ++i)
            {
                lua_rawgeti(L, value, i);
                // NameOf also returns empty text for a row that is not a table, so one test covers
                // both cases and the recursion below always receives a table.
                const std::string name = NameOf(L, -1);
                if (name.empty())
                    Error(path, -1, "xmlDescription : children row " + std::to_string(i) + ", name not exist");
                else
                    CheckDescriptionTags(lua_gettop(L), JoinPath(path, name), depth + 1);
                lua_pop(L, 1);
            }
        }
        // Removes the value but keeps the key, which lua_next needs to continue.
        lua_pop(L, 1);
    }
}

// Looks only at "children" and "props"; passing through "props" keeps the path, since it names no
// element, but still counts as a level of depth.
void luaXmlProtocol::CheckDescriptionChildren(int node, const std::string& path, int depth)
{
    lua_State* L = m_state;
    if (depth > kMaxDepth)
    {
        Error(path, -1, kTooDeep);
        return;
    }
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    lua_pushnil(L);
    while (lua_next(L, node))
    {
        const int value = lua_gettop(L);
        const std::string key = Bytes(L, value - 1);
        if (key == "children")
        {
            if (!lua_istable(L, value))
                Error(path, -1, "xmlDescription : children is not a table");
            else
            {
                const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
                // Named keys beside the rows are reported, yet the rows themselves are still
                // checked, so one run can list several problems.
                if (HasOtherKeys(L, value, n))
                    Error(path, -1, "xmlDescription : children width key assoc");
                for (lua_Integer i = 1; i <= n; ++i)
                {
                    lua_rawgeti(L, value, i);
                    const int item = lua_gettop(L);
                    const std::string name = NameOf(L, item);
                    const std::string number = std::to_string(i);
                    // The order of the tests matters: once the name is known to exist, a single
                    // key can only be that name. A child of just {name = "a"} is refused, while
                    // one that also has "field" is walked further.
                    if (name.empty())
                        Error(path, -1, "xmlDescription : child number " + number + ", name is empty");
                    else if (CountKeys(L, item) == 1)
                        Error(path, -1,
                              "xmlDescription : child number " + number + ", name " + name + " without parameter");
                    else
                        CheckDescriptionChildren(item, JoinPath(path, name), depth + 1);
                    lua_pop(L, 1);
                }
            }
        }
        else if (key == "props" && lua_istable(L, value))
            CheckDescriptionChildren(value, path, depth + 1);
        lua_pop(L, 1);
    }
}

// Checks the descriptors of each node it reaches, then follows "props" and "children" down the
// tree. Descriptors are not walked deeper than their own keys.
void luaXmlProtocol::CheckDescriptionAttributes(int node, const std::string& path, int depth)
{
    lua_State* L = m_state;
    if (depth > kMaxDepth)
    {
        Error(path, -1, kTooDeep);
        return;
    }
    luaStackGuard guard(L);
    lua_checkstack(L, 8);
    lua_pushnil(L);
    while (lua_next(L, node))
    {
        const int value = lua_gettop(L);
        const std::string key = Bytes(L, value - 1);
        if (key == "attributes")
        {
            if (!lua_istable(L, value))
                Error(path, -1, "xmlDescription : attributes is not a table");
            else
            {
                const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
                if (HasOtherKeys(L, value, n))
                    Error(path, -1, "xmlDescription : attributes width key assoc");
                for (lua_Integer i = 1; i <= n; ++i)
                {
                    lua_rawgeti(L, value, i);
                    const int item = lua_gettop(L);
                    const std::string name = NameOf(L, item);
                    const std::string number = std::to_string(i);
                    if (name.empty())
                        Error(path, -1, "xmlDescription : attributes row " + number + " without name");
                    else if (CountKeys(L, item) == 1)
                        Error(path, -1,
                              "xmlDescription : attributes row " + number + ",name " + name + " without info");
                    else
                    {
                        // A second lua_next walk runs inside the outer one. It ends with its own
                        // key consumed, leaving the descriptor on top for the pop below.
                        lua_pushnil(L);
                        while (lua_next(L, item))
                        {
                            const std::string attributeKey = Bytes(L, -2);
                            if (AttributeKeywords().find(attributeKey) == AttributeKeywords().end())
                                Error(path, -1, "xmlDescription : unknown attribute " + attributeKey);
                            lua_pop(L, 1);
                        }
                    }
                    lua_pop(L, 1);
                }
            }
        }
        else if (key == "props" && lua_istable(L, value))
            CheckDescriptionAttributes(value, path, depth + 1);
        else if (key == "children" && lua_istable(L, value))
        {
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
            for (lua_Integer i = 1; i <= n; ++i)
            {
                // Rows that are not tables are skipped without a message; lua_rawgeti pushes a
                // value in either case, so the pop after it is unconditional.
                if (lua_rawgeti(L, value, i) == LUA_TTABLE)
                    CheckDescriptionAttributes(lua_gettop(L), JoinPath(path, NameOf(L, -1)), depth + 1);
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
}
