/*
 * Loads and runs Lua code for the host, moves values between the host and Lua globals, and passes
 * host objects to scripts as handles. Code becomes a function on top of the stack and is run by
 * Call, whose failures go through ReportError to the message sink. Expressions take two steps:
 * loading leaves a function on the stack, and calling runs a copy of it, so one load serves many
 * calls. Compiled scripts and permitted folders are shared between states, each under its own
 * mutex. Table records listed in a global of the state are owned here and freed before it closes.
 */
#include "luaTools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/event.h>
#include <wx/tracker.h>

#include "advAppServices.h"
#include "advCharset.h"
#include "advCircularBuffer.h"
#include "advHandleTokens.h"
#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaLibraries.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaToolsDetail.h"
#include "sqlChrono.h"

namespace
{
// Registry keys (addresses used as light userdata).
const char kReaderBlockKey = 0;

using luaTools::PushGlobal;
using luaTools::SetGlobalFromTop;

bool HasName(lua_State* state, const luaKey& name)
{
    return advTools::Assert(state != nullptr && !name.empty());
}

// Pushes a value with `push` and stores it as the global `name`.
template <typename Push>
bool SetGlobalWith(lua_State* state, const luaKey& name, Push push)
{
    // The name is tested before push runs, so a refused name leaves the stack as it was. The
    // callable has to push exactly one value, which SetGlobalFromTop then takes off.
    if (!HasName(state, name))
        return false;
    lua_checkstack(state, 1);
    push();
    SetGlobalFromTop(state, name);
    return true;
}

// Low 32 bits of an integer, truncation toward zero of other numbers.
int NumberToInt(lua_State* state, int index)
{
    // Integers wrap and floats are limited: the integer 4294967295 gives -1, while 4294967295.0
    // gives 2147483647.
    if (lua_isinteger(state, index))
        return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(lua_tointeger(state, index))));
    const double value = std::trunc(lua_tonumber(state, index));
    // NaN would pass both range tests below and reach the cast, whose result is undefined for it.
    if (std::isnan(value))
        return 0;
    // The limits are tested on the double, because casting a value outside the int range is
    // undefined.
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int>(value);
}

// After a load: a failure is reported and the stack goes back to `base`;
// true when the status is a success.
bool Succeeded(lua_State* state, int status, int base, advMessage* sink)
{
    if (status == LUA_OK)
        return true;
    // ReportError reads the error text from the top of the stack, so the stack may be cut back
    // just after it.
    luaTools::ReportError(state, status, sink);
    lua_settop(state, base);
    return false;
}

// Calls the function on top with no arguments; results dropped. Errors are
// reported and the stack ends at `base`.
bool CallChunk(lua_State* state, int base, advMessage* sink)
{
    // The number of results is open, so base, taken by the caller before the function was pushed,
    // decides what is dropped.
    const bool ok = luaTools::Call(state, 0, LUA_MULTRET, sink);
    lua_settop(state, base);
    return ok;
}

// The message handler of every protected call: the error text followed by
// the call stack. Metamethods of the error value are not called (they would
// run outside every limit).
int AddTraceback(lua_State* state)
{
    // lua_tostring gives null for an error value such as a table or nil; a text naming its type
    // then stands in for it.
    const char* text = lua_tostring(state, 1);
    if (!text)
        text = lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
    // Level 1 leaves this handler itself out of the listed call stack.
    luaL_traceback(state, state, text, 1);
    return 1;
}

// The list is built on first use, so it is ready even when called from another static object's
// constructor. Callers hold g_foldersMutex while they use the reference.
std::vector<wxString>& CompiledFolders()
{
    static std::vector<wxString> folders;
    return folders;
}
std::mutex g_foldersMutex;

// Name of the global table that maps table names to luaTable records. They are stored as light
// userdata, which Lua's collector does not free, so NewEnvTable and ClearEnvTables delete them.
const char* kEnvTable = "_envTable_";
} // namespace

// ---------------------------------------------------------------- registration

bool luaTools::RegisterLibrary(lua_State* state, const char* libraryName, const char* metatableName,
                               const luaL_Reg* functions)
{
    if (!advTools::Assert(state && libraryName && *libraryName && metatableName && *metatableName))
        return false;
    if (!advTools::Assert(lua_checkstack(state, 4) != 0))
        return false;
    // For a name already registered this pushes the existing metatable, so a second call adds its
    // functions to the same table.
    luaL_newmetatable(state, metatableName);
    if (functions)
        luaL_setfuncs(state, functions, 0);
    // One table serves as the library and as the metatable of its values. With __index pointing at
    // itself, value:Method() finds the functions registered above.
    lua_pushvalue(state, -1);
    lua_setfield(state, -2, "__index");
    lua_pushstring(state, libraryName);
    lua_setfield(state, -2, "__namespace");
    lua_setglobal(state, libraryName);
    return true;
}

bool luaTools::RegisterGlobalLibrary(lua_State* state, const char* name, const luaL_Reg* functions)
{
    if (!advTools::Assert(state && name && *name))
        return false;
    lua_checkstack(state, 3);
    // A new table replaces whatever the global held before, unlike in AddFunctions, which extends
    // the table it finds.
    lua_newtable(state);
    if (functions)
        luaL_setfuncs(state, functions, 0);
    lua_setglobal(state, name);
    return true;
}

bool luaTools::AddFunctions(lua_State* state, const char* name, const luaL_Reg* functions, bool create)
{
    if (!advTools::Assert(state && name && *name))
        return false;
    lua_checkstack(state, 3);
    if (lua_getglobal(state, name) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        if (!create)
            return advTools::Assert(false);
        lua_newtable(state);
        // lua_setglobal takes one reference off the stack; the copy keeps the new table at hand
        // for the functions still to be set.
        lua_pushvalue(state, -1);
        lua_setglobal(state, name);
    }
    if (functions)
        luaL_setfuncs(state, functions, 0);
    lua_pop(state, 1);
    return true;
}

void luaTools::RemoveFunctions(lua_State* state, const char* table, std::initializer_list<const char*> names)
{
    if (!advTools::Assert(state && table) || !lua_checkstack(state, 2))
        return;
    if (lua_getglobal(state, table) == LUA_TTABLE)
        for (const char* name : names)
        {
            lua_pushnil(state);
            lua_setfield(state, -2, name);
        }
    // Needed in both cases: lua_getglobal pushes a value, nil included, even when there is no such
    // table.
    lua_pop(state, 1);
}

void luaTools::KeepFunctions(lua_State* state, const char* table, std::initializer_list<const char*> names)
{
    if (!advTools::Assert(state && table) || !lua_checkstack(state, 4))
        return;
    if (lua_getglobal(state, table) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        return;
    }
    // Functions only (a library's "__index" and "__namespace" stay), gathered
    // first: lua_next may not walk a table whose keys are being removed.
    std::vector<std::string> dropped;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        const bool function = lua_isfunction(state, -1);
        // Dropping the value leaves the key on top, where lua_next expects it for the next step.
        lua_pop(state, 1);
        // The key type is tested before lua_tostring, which would turn a numeric key into a string
        // in place and confuse lua_next.
        if (!function || lua_type(state, -1) != LUA_TSTRING)
            continue;
        const char* key = lua_tostring(state, -1);
        if (std::none_of(names.begin(), names.end(), [key](const char* name) { return std::strcmp(name, key) == 0; }))
            dropped.emplace_back(key);
    }
    for (const std::string& key : dropped)
    {
        lua_pushnil(state);
        lua_setfield(state, -2, key.c_str());
    }
    lua_pop(state, 1);
}

bool luaTools::SetTableInt(lua_State* state, const char* key, lua_Integer value)
{
    // The table must be on top of the stack and is still there afterwards, so calls can follow one
    // another as in the type tables below.
    if (!advTools::Assert(state && key && lua_istable(state, -1)))
        return false;
    lua_checkstack(state, 1);
    lua_pushinteger(state, value);
    lua_setfield(state, -2, key);
    return true;
}

void* luaTools::NewUserData(lua_State* state, size_t size)
{
    if (!advTools::Assert(state != nullptr))
        return nullptr;
    lua_checkstack(state, 1);
    // Asks for one user value, a slot in which a Lua value can be tied to the block.
    return lua_newuserdatauv(state, size, 1);
}

// ---------------------------------------------------------------- standalone state

void luaTools::InstallHooks(lua_State* state, int hookCount, bool trace)
{
    lua_pushcfunction(state, Trace);
    lua_setglobal(state, "Trace");
    lua_atpanic(state, Panic);
    // With mask 0 Lua has no hook active. With trace the second call sets it for calls, returns,
    // lines and instruction counts.
    lua_sethook(state, Hook, 0, hookCount);
    if (trace)
        lua_sethook(state, Hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE | LUA_MASKCOUNT, hookCount);
}

void luaTools::SetSqlTypeTable(lua_State* state)
{
    // The numbers have gaps, so each name carries its own value instead of taking its position in
    // the list.
    static const std::pair<const char*, int> kTypes[] = {
        {"CHAR", 1},  {"VARCHAR", 2}, {"TEXT", 3},          {"SHORT", 4},     {"LONG", 5},  {"DOUBLE", 6},
        {"CHRONO", 7}, {"RANKING", 9}, {"DATE", 10}, {"SMALLDATETIME", 11}, {"DATETIME", 12}, {"NODE", 16}};
    lua_checkstack(state, 2);
    lua_newtable(state);
    for (const auto& [name, value] : kTypes)
        SetTableInt(state, name, value);
    lua_setglobal(state, "sqlType");
}

void luaTools::SetXmlTypeTable(lua_State* state)
{
    // Values 1 to 12 are the node type numbers of the DOM standard, so they cannot be renumbered
    // freely.
    static const std::pair<const char*, int> kTypes[] = {
        {"ELEMENT_NODE", 1},        {"ATTRIBUTE_NODE", 2},     {"TEXT_NODE", 3},      {"CDATA_SECTION_NODE", 4},
        {"ENTITY_REF_NODE", 5},     {"ENTITY_NODE", 6},        {"PI_NODE", 7},        {"COMMENT_NODE", 8},
        {"DOCUMENT_NODE", 9},       {"DOCUMENT_TYPE_NODE", 10}, {"DOCUMENT_FRAG_NODE", 11}, {"NOTATION_NODE", 12},
        {"HTML_DOCUMENT_NODE", 13}};
    lua_checkstack(state, 2);
    lua_newtable(state);
    for (const auto& [name, value] : kTypes)
        SetTableInt(state, name, value);
    lua_setglobal(state, "xmlType");
}

void luaTools::OpenChrono(lua_State* state)
{
    luaLibraries::Open(state, luaLibrary::Chrono);
    lua_checkstack(state, 2);
    if (lua_getglobal(state, "chrono") != LUA_TTABLE)
    {
        // The constants are part of every state, with or without the
        // library's functions.
        lua_pop(state, 1);
        // Without functions this makes an empty library table. RegisterLibrary leaves nothing on
        // the stack, so the table has to be fetched again before the constants go in.
        RegisterLibrary(state, "chrono", "metatable_chrono", nullptr);
        lua_getglobal(state, "chrono");
    }
    SetTableInt(state, "OK", 1);
    SetTableInt(state, "KO", -1);
    SetTableInt(state, "DNS", sqlChrono::GetDns());
    SetTableInt(state, "DNF", sqlChrono::GetDnf());
    SetTableInt(state, "DSQ", sqlChrono::GetDsq());
    lua_pop(state, 1);
}

void luaTools::OpenSqlTables(lua_State* state)
{
    luaLibraries::Open(state, luaLibrary::SqlTable);
    luaLibraries::Open(state, luaLibrary::SqlTableGC);
    RegisterSqlTableMetatables(state);
}

namespace
{
// The method lookup of a table handle in a state whose sqlTable libraries
// are not open: opens them (which puts their own lookup in its place), then
// answers the key as they do.
int OpenSqlTablesOnLookup(lua_State* state)
{
    luaTools::OpenSqlTables(state);
    // Lua calls this with the handle at 1 and the key at 2. Cutting back to two values drops
    // anything the opening left, so that the metatable lands at 3 and its __index at 4.
    lua_settop(state, 2);
    if (!lua_getmetatable(state, 1))
        return 0;
    // The libraries look methods up in a table; still this function when
    // they are not installed in this program.
    if (lua_getfield(state, 3, "__index") != LUA_TTABLE)
        return 0;
    // The key is looked up with lua_gettable, so this first access gets the method just as a later
    // one through the table would. A key the table lacks gives nil.
    lua_pushvalue(state, 2);
    lua_gettable(state, 4);
    return 1;
}
} // namespace

void luaTools::OpenSqlTablesOnUse(lua_State* state)
{
    if (!state || !lua_checkstack(state, 4))
        return;
    // Must come before the loop, whose raw reads need a table under each metatable name.
    RegisterSqlTableMetatables(state);
    for (const char* name : {kMetaSqlTable, kMetaSqlTableGC})
    {
        // Read raw: the collected kind's metatable has the plain kind's as
        // its own.
        luaL_getmetatable(state, name);
        lua_pushliteral(state, "__index");
        // An __index that is already there, such as that of libraries opened earlier, is left
        // alone, so a repeated call does no harm to an open state.
        if (lua_rawget(state, -2) == LUA_TNIL)
        {
            lua_pushliteral(state, "__index");
            lua_pushcfunction(state, OpenSqlTablesOnLookup);
            // The stack holds the metatable, the nil just read, the key and the function, so the
            // metatable is at -4. The raw write consumes the key and the function.
            lua_rawset(state, -4);
        }
        // Takes off the metatable and the value read from it; both branches leave the same two.
        lua_pop(state, 2);
    }
}

lua_State* luaTools::NewState(int hookCount, bool trace)
{
    lua_State* state = luaL_newstate();
    if (!state)
        return nullptr;
    luaL_openlibs(state);
    // Comes before the host's own libraries, so an error outside a protected call while they open
    // already reaches Panic.
    InstallHooks(state, hookCount, trace);
    luaLibraries::Open(state, luaLibrary::App);
    luaLibraries::Open(state, luaLibrary::Message);
    luaLibraries::Open(state, luaLibrary::SqlRecord);
    luaLibraries::Open(state, luaLibrary::SqlField);
    // A standalone state gets these libraries at once, not on the first lookup as
    // OpenSqlTablesOnUse arranges.
    OpenSqlTables(state);
    luaLibraries::Open(state, luaLibrary::SqlBase);
    SetSqlTypeTable(state);
    luaLibraries::Open(state, luaLibrary::Xml);
    SetXmlTypeTable(state);
    OpenChrono(state);
    luaLibraries::Open(state, luaLibrary::Ranking);
    luaLibraries::Open(state, luaLibrary::StringExtensions);
    luaLibraries::Open(state, luaLibrary::TableExtensions);
    luaLibraries::Open(state, luaLibrary::NumberForms);
    luaLibraries::Open(state, luaLibrary::CircularBuffer);
    return state;
}

void luaTools::CloseState(lua_State* state)
{
    if (!state)
        return;
    // The records belong to this state and the table that lists them lies inside it, so they have
    // to be freed while the state is still open.
    ClearEnvTables(state);
    luaToolsDetail::CloseRestricted(state);
}

// ---------------------------------------------------------------- running code

bool luaTools::Load(lua_State* state, const char* bytes, size_t length, const wxString& chunkName, const char* mode,
                    advMessage* sink)
{
    if (!advTools::Assert(state != nullptr && (bytes != nullptr || length == 0)))
        return false;
    // The name goes to Lua unchanged. Without a leading @ or = Lua shows it in messages as a
    // [string "..."] source.
    const std::string name = advCharset::ToCP1252(chunkName);
    const int base = lua_gettop(state);
    if (!lua_checkstack(state, 2))
        return advTools::Assert(false);
    // On success one function is left on top, and on failure nothing is added. Null bytes with
    // length 0 load as an empty chunk, which is valid and does nothing.
    return Succeeded(state, luaL_loadbufferx(state, bytes ? bytes : "", length, name.c_str(), mode), base, sink);
}

bool luaTools::Call(lua_State* state, int arguments, int results, advMessage* sink, bool limited)
{
    // The function must lie directly under its arguments. With 2 arguments the stack needs at
    // least 3 values; otherwise false is returned without a report and the stack is not touched.
    if (!state || arguments < 0 || lua_gettop(state) <= arguments || !lua_isfunction(state, -(arguments + 1)))
        return false;
    if (!lua_checkstack(state, 2))
        return advTools::Assert(false);
    // The handler takes the function's place and pushes it up by one. With 5 values and 2
    // arguments, function is 3: the handler goes to 3, the Lua function to 4, and 3 is what the
    // protected call gets as its handler index.
    const int function = lua_gettop(state) - arguments;
    lua_pushcfunction(state, AddTraceback);
    lua_insert(state, function);
    const int status = limited ? luaToolsDetail::LimitedCall(state, arguments, results, function)
                               : lua_pcall(state, arguments, results, function);
    if (status == LUA_OK)
    {
        // With the handler removed the results slide down to where the function was, as after a
        // plain call.
        lua_remove(state, function);
        return true;
    }
    // The error value is still on top here. Cutting the stack afterwards drops it together with
    // the handler, so a failed call leaves neither function nor arguments behind.
    ReportError(state, status, sink);
    lua_settop(state, function - 1);
    return false;
}

bool luaTools::DoFile(lua_State* state, const wxString& path, int encoding, advMessage* sink)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // For these two encodings Lua reads the file itself, byte for byte. Any other one is converted
    // first, as Lua strings hold Windows-1252.
    if (encoding != wxFONTENCODING_DEFAULT && encoding != wxFONTENCODING_CP1252)
    {
        std::string bytes;
        if (!ReadScript(path, encoding, bytes))
            return false;
        return DoBuffer(state, bytes.data(), bytes.size(), path, sink);
    }
    const int base = lua_gettop(state);
    const std::string file = std::string(path.fn_str());
    lua_checkstack(state, 2);
    if (!Succeeded(state, luaL_loadfilex(state, file.c_str(), "t"), base, sink))
        return false;
    return CallChunk(state, base, sink);
}

namespace
{
// The scripts DoFileCompiledOnce compiled, by path: the bytes compiled and
// their bytecode.
struct CompiledScript
{
    // The full source is kept and compared, not a time stamp, so an edited file is compiled again
    // even when its date did not change.
    std::string source;
    std::string bytecode;
};
std::mutex g_compiledScriptsMutex;

// The map is shared by all states, so the returned reference is used under g_compiledScriptsMutex.
std::map<wxString, CompiledScript>& CompiledScripts()
{
    static std::map<wxString, CompiledScript> scripts;
    return scripts;
}

int AppendToString(lua_State*, const void* block, size_t size, void* data)
{
    // Lua hands the bytecode over in several blocks, so each is appended. Returning 0 tells
    // lua_dump to go on.
    static_cast<std::string*>(data)->append(static_cast<const char*>(block), size);
    return 0;
}

bool ReadBytes(const std::string& file, std::string& bytes)
{
    // Binary mode keeps the line ends as stored, so the comparison with the cached source is
    // exact.
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        return false;
    char block[16384];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, stream)) > 0)
        bytes.append(block, read);
    // fread returns 0 both at the end and on an error. ferror tells the two apart and has to be
    // asked before the stream is closed.
    const bool ok = std::ferror(stream) == 0;
    std::fclose(stream);
    return ok;
}
} // namespace

bool luaTools::DoFileCompiledOnce(lua_State* state, const wxString& path, advMessage* sink)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    const std::string file = std::string(path.fn_str());
    std::string source;
    // An unreadable file goes to DoFile, whose load fails in turn and reports the reason. The
    // encoding 0 is wxFONTENCODING_DEFAULT, so Lua opens the file directly.
    if (!ReadBytes(file, source))
        return DoFile(state, path, 0, sink);
    std::string bytecode;
    {
        // The lock covers the lookup and the copy, not the run. A script that runs another file
        // through this method would otherwise wait for a mutex its own thread holds.
        std::lock_guard<std::mutex> lock(g_compiledScriptsMutex);
        const auto known = CompiledScripts().find(path);
        if (known != CompiledScripts().end() && known->second.source == source)
            bytecode = known->second.bytecode;
    }
    const int base = lua_gettop(state);
    lua_checkstack(state, 2);
    if (!bytecode.empty())
    {
        // luaL_loadfilex names a chunk with @ and the path, so the same name is given to the
        // cached form.
        const std::string name = "@" + file;
        if (!Succeeded(state, luaL_loadbufferx(state, bytecode.data(), bytecode.size(), name.c_str(), "b"), base,
                       sink))
            return false;
        return CallChunk(state, base, sink);
    }
    if (!Succeeded(state, luaL_loadfilex(state, file.c_str(), "t"), base, sink))
        return false;
    std::string dumped;
    // lua_dump leaves the function on top, so it can be called below. The last argument 0 keeps
    // the debug data, and messages from the cached form still show line numbers. An empty dump is
    // not stored, as empty bytecode means "not known" above.
    if (lua_dump(state, AppendToString, &dumped, 0) == 0 && !dumped.empty())
    {
        std::lock_guard<std::mutex> lock(g_compiledScriptsMutex);
        CompiledScripts()[path] = {std::move(source), std::move(dumped)};
    }
    return CallChunk(state, base, sink);
}

bool luaTools::DoString(lua_State* state, const wxString& text, const wxString& chunkName, advMessage* sink)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    const std::string bytes = advCharset::ToCP1252(text);
    return DoBuffer(state, bytes.data(), bytes.size(), chunkName.empty() ? wxString("string") : chunkName, sink);
}

bool luaTools::DoBuffer(lua_State* state, const char* bytes, size_t length, const wxString& chunkName,
                        advMessage* sink, bool compiled)
{
    if (!advTools::Assert(state != nullptr && (bytes != nullptr || length == 0)))
        return false;
    const int base = lua_gettop(state);
    // The flag picks the one form accepted: "b" refuses source text and "t" refuses bytecode,
    // whatever the bytes look like.
    if (!Load(state, bytes, length, chunkName, compiled ? "b" : "t", sink))
        return false;
    return CallChunk(state, base, sink);
}

bool luaTools::CallGlobalFunction(lua_State* state, const luaKey& name, advMessage* sink)
{
    if (!HasName(state, name))
        return false;
    const int base = lua_gettop(state);
    // A value that is not a function is still on the stack after this test, so it is dropped
    // before the failure is returned.
    if (PushGlobal(state, name) != LUA_TFUNCTION)
    {
        lua_settop(state, base);
        return advTools::Assert(false);
    }
    return CallChunk(state, base, sink);
}

bool luaTools::SetGlobalChunk(lua_State* state, const wxString& name, const wxString& text, advMessage* sink)
{
    if (!HasName(state, name))
        return false;
    const std::string bytes = advCharset::ToCP1252(text);
    // The text is compiled but not run: the global becomes a function that runs it when called. If
    // it does not compile, the former global stays. The name also serves as the chunk name in
    // messages.
    if (!Load(state, bytes.data(), bytes.size(), name, "t", sink))
        return false;
    SetGlobalFromTop(state, name);
    return true;
}

bool luaTools::SetGlobalChunkLines(lua_State* state, const wxString& name, const wxArrayString& lines,
                                   advMessage* sink)
{
    // Each entry gets its own line end, so a line number in a Lua message is the array index plus
    // one, as long as no entry holds a line end itself.
    wxString text;
    for (const wxString& line : lines)
        text << line << '\n';
    return SetGlobalChunk(state, name, text, sink);
}

const char* luaTools::ReadCircularBuffer(lua_State* state, void* data, size_t* size)
{
    *size = 0;
    auto buffer = static_cast<advCircularBuffer*>(data);
    // Null with size 0 tells Lua that the input is over. The first call hands out the whole buffer
    // and clears it, so the second one ends here.
    if (!advTools::Assert(buffer != nullptr) || buffer->GetCount() <= 0)
        return nullptr;
    std::vector<unsigned char> bytes;
    buffer->GetBytes(bytes, 0, -1);
    buffer->Clear();
    // The block lives in the registry until the next load replaces it.
    lua_pushlstring(state, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The vector dies with this call, so Lua is given the bytes of its own string. The pointer is
    // taken before lua_rawsetp pops that string, and the registry entry keeps it from being
    // collected.
    const char* block = lua_tolstring(state, -1, size);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kReaderBlockKey);
    return block;
}

int luaTools::WriteCircularBuffer(lua_State*, const void* block, size_t size, void* data)
{
    auto buffer = static_cast<advCircularBuffer*>(data);
    // A result other than 0 makes lua_dump stop, which DumpFunction reports as a failure.
    if (!buffer || (!block && size > 0))
        return -1;
    if (size > 0)
        buffer->WriteBytes(block, size);
    return 0;
}

bool luaTools::ReadScript(const wxString& path, int encoding, std::string& bytes)
{
    wxString text;
    if (!advTools::ReadFile(path, text, static_cast<wxFontEncoding>(encoding)))
        return false;
    bytes = advCharset::ToCP1252(text);
    return true;
}

void luaTools::AddCompiledFolder(const wxString& folder)
{
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    CompiledFolders().push_back(folder);
}

bool luaTools::IsCompiledPathAllowed(const wxString& path)
{
    // The folder tests work on the path GetRealPath returns, not on the one passed in. An empty
    // result refuses the file.
    const wxString file = advTools::GetRealPath(path);
    if (file.empty())
        return false;
    // The data folder is the program's own, except its "tmp" where archives
    // from outside are extracted.
    const wxString data = advTools::GetDataPath();
    // A file in "tmp" is not refused outright: it fails this test but can still pass through the
    // list of added folders below.
    if (advTools::IsInsideFolder(file, data) && !advTools::IsInsideFolder(file, data + "/tmp"))
        return true;
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    for (const wxString& folder : CompiledFolders())
        if (advTools::IsInsideFolder(file, folder))
            return true;
    return false;
}

bool luaTools::DumpFunction(lua_State* state, advCircularBuffer& bytes)
{
    // A C function has no bytecode to write, so it is refused along with values that are not
    // functions.
    if (!advTools::Assert(state != nullptr && lua_isfunction(state, -1) && !lua_iscfunction(state, -1)))
        return false;
    // The argument 1 strips debug data, so messages from the loaded form lack line numbers. The
    // function itself stays on the stack.
    return lua_dump(state, WriteCircularBuffer, &bytes, 1) == 0 && bytes.GetCount() > 0;
}

// ---------------------------------------------------------------- expressions

bool luaTools::LoadBool(lua_State* state, const wxString& expression, advMessage* sink)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // The wrapping turns Lua's truth into a boolean: "a > 1" becomes "if (a > 1) then return true
    // else return false end", and a nil gives false. A text with "return " is taken as a whole
    // chunk and has to return a boolean itself for CallBool.
    const wxString text = expression.Contains("return ")
                              ? expression
                              : "if (" + expression + ") then return true else return false end";
    const std::string bytes = advCharset::ToCP1252(text);
    return Load(state, bytes.data(), bytes.size(), "EvalBool", "t", sink);
}

bool luaTools::CallTop(lua_State* state, advMessage* sink)
{
    if (!advTools::Assert(state != nullptr && lua_gettop(state) >= 1 && lua_isfunction(state, -1)))
        return false;
    if (!lua_checkstack(state, 3))
        return advTools::Assert(false);
    // The call consumes the copy, so the loaded function stays below the results, or on top after
    // a failure, ready for another run. The final true selects the limited call.
    lua_pushvalue(state, -1);
    return Call(state, 0, LUA_MULTRET, sink, true);
}

bool luaTools::CallBool(lua_State* state, bool& isBool, advMessage* sink)
{
    isBool = false;
    if (!advTools::Assert(state != nullptr && lua_gettop(state) >= 1 && lua_isfunction(state, -1)))
        return false;
    const int base = lua_gettop(state);
    if (!CallTop(state, sink))
        return false;
    bool result = false;
    // Without results the top is still the loaded function, so the height is compared before -1 is
    // read. With several results the last one counts.
    if (lua_gettop(state) > base && lua_isboolean(state, -1))
    {
        result = lua_toboolean(state, -1) != 0;
        isBool = true;
    }
    else
        advTools::Assert(false);
    // Drops the results and keeps the function. A false result with isBool set is the expression's
    // own answer; with isBool clear the call failed or gave no boolean.
    lua_settop(state, base);
    return result;
}

bool luaTools::LoadExpression(lua_State* state, const wxString& expression, bool force, advMessage* sink)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // "a + b" becomes "return a + b". A text containing "return " is taken as a chunk, which is
    // wrong for an expression with those letters inside a quoted string; force covers that case.
    const wxString text = (force || !expression.Contains("return ")) ? "return " + expression : expression;
    const std::string bytes = advCharset::ToCP1252(text);
    return Load(state, bytes.data(), bytes.size(), "EvalString", "t", sink);
}

wxString luaTools::CallString(lua_State* state, bool& ok, advMessage* sink)
{
    ok = false;
    if (!advTools::Assert(state != nullptr && lua_gettop(state) >= 1 && lua_isfunction(state, -1)))
        return wxString();
    const int base = lua_gettop(state);
    if (!CallTop(state, sink))
        return wxString();
    std::string bytes;
    // Strings and numbers give a text; a boolean, nil or table leaves ok false. The bytes are
    // copied out before the stack is cut, as Lua may then free the value.
    if (lua_gettop(state) > base)
        ok = luaText::ValueBytes(state, -1, bytes);
    lua_settop(state, base);
    return ok ? advCharset::FromCP1252(bytes) : wxString();
}

wxString luaTools::EvalString(lua_State* state, const wxString& expression, bool& ok, bool force, advMessage* sink)
{
    ok = false;
    if (!LoadExpression(state, expression, force, sink))
        return wxString();
    const wxString text = CallString(state, ok, sink);
    // CallString leaves the loaded function in place for further calls, and as this is a single
    // evaluation it is dropped here.
    lua_pop(state, 1);
    return text;
}

// ---------------------------------------------------------------- globals

int luaTools::PushGlobal(lua_State* state, const luaKey& name)
{
    lua_checkstack(state, 2);
    // The name is pushed with its length, so no ending zero is needed and a zero byte inside would
    // count. lua_gettable also honours a metatable set on the globals.
    lua_pushglobaltable(state);
    lua_pushlstring(state, name.data(), name.size());
    const int type = lua_gettable(state, -2);
    // Removes the globals table from under the value. One value is left in every case, nil for an
    // unknown name.
    lua_remove(state, -2);
    return type;
}

void luaTools::SetGlobalFromTop(lua_State* state, const luaKey& name)
{
    lua_checkstack(state, 2);
    lua_pushglobaltable(state);
    // The value has to end up above the key: value, then table and value, then table, key and
    // value. lua_settable takes the last two, and the pop removes the table.
    lua_insert(state, -2);
    lua_pushlstring(state, name.data(), name.size());
    lua_insert(state, -2);
    lua_settable(state, -3);
    lua_pop(state, 1);
}

bool luaTools::GetGlobalBool(lua_State* state, const luaKey& name, bool def)
{
    if (!HasName(state, name))
        return def;
    // The guard is left to take the pushed global off again, so the returns below need no pop of
    // their own.
    luaStackGuard guard(state);
    switch (PushGlobal(state, name))
    {
    case LUA_TBOOLEAN:
        return lua_toboolean(state, -1) != 0;
    // An unset global quietly gives the default, while a value of another type raises an assertion
    // before it does the same.
    case LUA_TNIL:
        return def;
    default:
        advTools::Assert(false);
        return def;
    }
}

int luaTools::GetGlobalInt(lua_State* state, const luaKey& name, int def)
{
    if (!HasName(state, name))
        return def;
    luaStackGuard guard(state);
    const int type = PushGlobal(state, name);
    if (type == LUA_TNIL)
        return def;
    if (type == LUA_TNUMBER)
        return NumberToInt(state, -1);
    // On success lua_stringtonumber pushes the converted number, so -1 is then the number and no
    // longer the string: "0x10" gives 16. On failure it returns 0 and pushes nothing.
    if (type == LUA_TSTRING && lua_stringtonumber(state, lua_tostring(state, -1)) != 0)
        return NumberToInt(state, -1);
    advTools::Assert(false);
    return def;
}

wxString luaTools::GetGlobalString(lua_State* state, const luaKey& name, const wxString& def)
{
    if (!HasName(state, name))
        return def;
    luaStackGuard guard(state);
    const int type = PushGlobal(state, name);
    if (type == LUA_TNIL)
        return def;
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return luaText::ValueText(state, -1);
    advTools::Assert(false);
    return def;
}

sqlBase* luaTools::GetGlobalSqlBase(lua_State* state, const luaKey& name)
{
    if (!HasName(state, name))
        return nullptr;
    luaStackGuard guard(state);
    PushGlobal(state, name);
    return static_cast<sqlBase*>(CheckSqlBase(state, -1));
}

bool luaTools::IsGlobalFunction(lua_State* state, const luaKey& name)
{
    // A plain question, so an empty name or a null state is answered with false and no assertion,
    // unlike in the getters.
    if (!state || name.empty())
        return false;
    luaStackGuard guard(state);
    return PushGlobal(state, name) == LUA_TFUNCTION;
}

bool luaTools::IsGlobalTable(lua_State* state, const luaKey& name)
{
    if (!state || name.empty())
        return false;
    luaStackGuard guard(state);
    return PushGlobal(state, name) == LUA_TTABLE;
}

bool luaTools::PushGlobalTable(lua_State* state, const luaKey& name)
{
    if (!HasName(state, name))
        return false;
    // The value stays on the stack for the caller, even when it is not a table and the result is
    // false. After a refused name nothing was pushed.
    return advTools::Assert(PushGlobal(state, name) == LUA_TTABLE);
}

bool luaTools::PushGlobalTableItem(lua_State* state, const luaKey& name, int item)
{
    if (!HasName(state, name))
        return false;
    if (PushGlobal(state, name) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        return advTools::Assert(false);
    }
    lua_checkstack(state, 1);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, -1));
    // An item below 1 means the last one: in a table of three, 0 reads item 3.
    const lua_Integer i = item < 1 ? count : item;
    advTools::Assert(i >= 1 && i <= count);
    // Beyond the end this reads nil, which then fails the table test on return. The value read
    // stays on the stack in that case too.
    lua_rawgeti(state, -1, i);
    lua_remove(state, -2);
    return advTools::Assert(lua_istable(state, -1));
}

bool luaTools::ForEachItemTable(lua_State* state, int index, const char* key,
                                const std::function<void(int index)>& apply)
{
    return ForEachItemTable(state, index, {key}, apply);
}

bool luaTools::ForEachItemTable(lua_State* state, int index, std::initializer_list<const char*> keys,
                                const std::function<void(int index)>& apply)
{
    // The key names are tested before the first item is visited, so a null name cannot end the
    // walk after apply has already run for some items.
    bool named = true;
    for (const char* key : keys)
        named = named && key;
    if (!advTools::Assert(state && named && lua_type(state, index) == LUA_TTABLE) || !lua_checkstack(state, 3))
        return false;
    // A relative index such as -1 would point elsewhere after the pushes below, so it is made
    // absolute once.
    index = lua_absindex(state, index);
    const int top = lua_gettop(state);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, index));
    for (lua_Integer i = 1; i <= count; ++i)
    {
        // An item that is not a table raises an assertion and is passed over; the walk goes on.
        // For {{rows = {}}, 5} with the key "rows", apply runs once and the result is still true.
        if (advTools::Assert(lua_rawgeti(state, index, i) == LUA_TTABLE))
        {
            const int item = lua_gettop(state);
            for (const char* key : keys)
            {
                lua_pushstring(state, key);
                // The read is raw, so no metamethod runs. A key that is missing or holds something
                // else is skipped without an assertion.
                if (lua_rawget(state, item) == LUA_TTABLE)
                    apply(lua_gettop(state));
                // Whatever apply left above the item is dropped, so the next key starts from the
                // same height.
                lua_settop(state, item);
            }
        }
        lua_settop(state, top);
    }
    return true;
}

bool luaTools::ForEachStringKey(lua_State* state, int index,
                                const std::function<void(const std::string& key, int valueIndex)>& apply)
{
    if (!advTools::Assert(state && lua_type(state, index) == LUA_TTABLE) || !lua_checkstack(state, 3))
        return false;
    luaStackGuard guard(state);
    index = lua_absindex(state, index);
    lua_pushnil(state);
    while (lua_next(state, index) != 0)
    {
        // Only string keys; converting another key in place would break the walk.
        if (lua_type(state, -2) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* key = lua_tolstring(state, -2, &length);
            const int top = lua_gettop(state);
            // The key is passed as a copy. While the walk runs, apply may change or clear fields
            // of this table, but lua_next does not allow new ones to be added.
            apply(std::string(key, length), top);
            // Brings the value back to the top, so the pop after it uncovers the key that lua_next
            // needs.
            lua_settop(state, top);
        }
        lua_pop(state, 1);
    }
    return true;
}

bool luaTools::SetGlobalBool(lua_State* state, const luaKey& name, bool value)
{
    return SetGlobalWith(state, name, [&] { lua_pushboolean(state, value); });
}

bool luaTools::SetGlobalInt(lua_State* state, const luaKey& name, int value)
{
    return SetGlobalWith(state, name, [&] { lua_pushinteger(state, value); });
}

bool luaTools::SetGlobalNumber(lua_State* state, const luaKey& name, double value)
{
    return SetGlobalWith(state, name, [&] { lua_pushnumber(state, value); });
}

bool luaTools::SetGlobalString(lua_State* state, const luaKey& name, const wxString& value)
{
    return SetGlobalWith(state, name, [&] { luaText::Push(state, value); });
}

bool luaTools::SetGlobalNil(lua_State* state, const luaKey& name)
{
    // Storing nil removes the global, so a later read gives the caller's default.
    return SetGlobalWith(state, name, [&] { lua_pushnil(state); });
}

bool luaTools::SetGlobalFunction(lua_State* state, const luaKey& name, lua_CFunction function)
{
    if (!advTools::Assert(function != nullptr))
        return false;
    return SetGlobalWith(state, name, [&] { lua_pushcfunction(state, function); });
}

bool luaTools::SetGlobalSqlBase(lua_State* state, const luaKey& name, sqlBase* base)
{
    if (!advTools::Assert(base != nullptr))
        return false;
    return SetGlobalWith(state, name, [&] { PushSqlBase(state, base); });
}

bool luaTools::SetGlobalSqlRecord(lua_State* state, const luaKey& name, sqlRecord* record)
{
    return SetGlobalWith(state, name, [&] { PushSqlRecord(state, record); });
}

bool luaTools::SetGlobalSqlTable(lua_State* state, const luaKey& name, sqlTable* table)
{
    return SetGlobalWith(state, name, [&] { PushSqlTable(state, table); });
}

luaTable* luaTools::GetEnvTable(lua_State* state, const luaKey& name, bool create)
{
    if (!HasName(state, name))
        return nullptr;
    luaStackGuard guard(state);
    lua_checkstack(state, 4);
    // The list of records is made on first use. A global of this name that is not a table is
    // replaced.
    if (lua_getglobal(state, kEnvTable) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setglobal(state, kEnvTable);
    }
    const int env = lua_gettop(state);
    const std::string key(name.data(), name.size());
    // A known name gives the same record again. The pointer is good until NewEnvTable for that
    // name or ClearEnvTables deletes the record.
    if (lua_getfield(state, env, key.c_str()) == LUA_TLIGHTUSERDATA)
        return static_cast<luaTable*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    // A table the script made itself is taken over as it is; a new one is made just when the
    // global is something else and create is set.
    if (lua_getglobal(state, key.c_str()) != LUA_TTABLE)
    {
        lua_pop(state, 1);
        if (!create)
        {
            advTools::Assert(false);
            return nullptr;
        }
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setglobal(state, key.c_str());
    }
    auto record = new luaTable(state, -1, true, 1024);
    lua_pushlightuserdata(state, record);
    // From here on the entry is what owns the record. env is an absolute index, as the pushes
    // above moved the top.
    lua_setfield(state, env, key.c_str());
    return record;
}

bool luaTools::NewEnvTable(lua_State* state, const luaKey& name)
{
    if (!HasName(state, name))
        return false;
    {
        luaStackGuard guard(state);
        lua_checkstack(state, 3);
        if (lua_getglobal(state, kEnvTable) == LUA_TTABLE)
        {
            const std::string key(name.data(), name.size());
            if (lua_getfield(state, -1, key.c_str()) == LUA_TLIGHTUSERDATA)
                delete static_cast<luaTable*>(lua_touserdata(state, -1));
            lua_pop(state, 1);
            // The entry is cleared together with its record. Otherwise GetEnvTable at the end
            // would find it and return the deleted record. Pointers a caller still holds from
            // before end here as well.
            lua_pushnil(state);
            lua_setfield(state, -2, key.c_str());
        }
        lua_newtable(state);
        SetGlobalFromTop(state, name);
    }
    // With the entry gone and the new table stored as the global, this wraps that table in a new
    // record.
    return GetEnvTable(state, name, true) != nullptr;
}

bool luaTools::ClearEnvTables(lua_State* state)
{
    if (!state)
        return false;
    luaStackGuard guard(state);
    lua_checkstack(state, 4);
    if (lua_getglobal(state, kEnvTable) != LUA_TTABLE)
        return false;
    // The records are gathered, an empty list takes the place of the old one, and then they are
    // deleted. So no entry names a freed record while the deletes run. The script's own global
    // tables stay.
    std::vector<luaTable*> records;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        if (lua_type(state, -1) == LUA_TLIGHTUSERDATA)
            records.push_back(static_cast<luaTable*>(lua_touserdata(state, -1)));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    lua_newtable(state);
    lua_setglobal(state, kEnvTable);
    for (luaTable* record : records)
        delete record;
    return true;
}

// ---------------------------------------------------------------- reporting

void luaTools::_luaError(const wxString& text, advMessage* sink)
{
    if (!sink)
        sink = advAppServices::MessageMain();
    if (!sink)
    {
        // The text is an argument and not the format, so a percent sign in a Lua message is
        // printed as it stands.
        wxLogMessage("%s", text);
        return;
    }
    wxArrayString lines;
    // An error with its traceback spans several lines, and the sink gets them one at a time.
    advString::Split(lines, text, '\n', advString::TRIM_BOTH);
    for (const wxString& line : lines)
        sink->AddLine(line, 0);
}

bool luaTools::ReportError(lua_State* state, int status, advMessage* sink)
{
    switch (status)
    {
    case LUA_ERRRUN:
        _luaError("ERROR : LUA_ERRRUN", sink);
        break;
    case LUA_ERRMEM:
        _luaError("ERROR : LUA_ERRMEM", sink);
        break;
    case LUA_ERRERR:
        _luaError("ERROR : LUA_ERRERR", sink);
        break;
    // Load failures such as a syntax error or a file that cannot be opened come here and show
    // their number; the text that explains them follows from the stack.
    default:
        _luaError(wxString::Format(L"ERROR n\u00b0%d", status), sink);
        break;
    }
    if (!state || lua_gettop(state) < 1)
        return false;
    const int type = lua_type(state, -1);
    // Other error values add no text, and the result tells the caller so. The value is read but
    // not popped: callers cut the stack themselves.
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    _luaError(luaText::ValueText(state, -1), sink);
    return true;
}

int luaTools::Trace(lua_State* state)
{
    if (!luaToolsDetail::MayTrace(state))
        return 0;
    wxString text;
    // An argument of another type gives an empty text, but the line with the script position is
    // still built.
    if (lua_gettop(state) >= 1 && (lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNUMBER))
        text = luaText::ValueText(state, 1);
    lua_Debug ar{};
    wxString source;
    int line = 0;
    if (lua_getstack(state, 1, &ar) && lua_getinfo(state, "Sl", &ar))
    {
        source = advCharset::FromCP1252(ar.short_src, strlen(ar.short_src));
        line = ar.currentline;
    }
    wxString lines = wxString::Format("script: %s -- at %s(%d)\n", text, source, line);
    if (luaToolsDetail::TakeTraceLines(state, lines))
        _luaError(lines);
    return 0;
}

int luaTools::Panic(lua_State* state)
{
    wxString text;
    if (lua_gettop(state) >= 1)
        text = luaText::ValueText(state, -1);
    // Lua aborts the program once a panic function returns, so this message is the last thing
    // reported from here.
    _luaError("Panic : Error: " + text);
    return 0;
}

void luaTools::Hook(lua_State* state, lua_Debug* ar)
{
    // InstallHooks also asks for returns, lines and counts, which pass without effect, as do tail
    // calls, which Lua reports as a separate event.
    if (ar->event == LUA_HOOKCALL)
        HookCall(state, ar);
}

void luaTools::HookCall(lua_State* state, lua_Debug*)
{
    std::fputs("---- Call Stack ----\n", stdout);
    lua_Debug info{};
    // Level 0 is the function being entered; the walk goes outward until lua_getstack finds no
    // further level.
    for (int level = 0; lua_getstack(state, level, &info); ++level)
    {
        if (!lua_getinfo(state, "nSlu", &info))
            break;
        // Lua leaves name null when it cannot tell what a function was called by, so null becomes
        // an empty text before formatting.
        const auto text = [](const char* s) { return s ? advCharset::FromCP1252(s, strlen(s)) : wxString(); };
        _luaError(wxString::Format("%d %s %s %d @%d %s\n", level, text(info.namewhat), text(info.name),
                                   static_cast<int>(info.nparams), info.linedefined, text(info.short_src)));
    }
}

// ---------------------------------------------------------------- message and page handles

void luaTools::PushMessage(lua_State* state, advMessage* sink)
{
    PushHandle(state, "metatable_message", sink);
}

advMessage* luaTools::CheckMessage(lua_State* state, int index)
{
    return static_cast<advMessage*>(TestHandle(state, index, "metatable_message"));
}

vpeObject* luaTools::CheckObj(lua_State* state, int index)
{
    return static_cast<vpeObject*>(TestHandle(state, index, "metatable_obj"));
}

void luaTools::PushObject(lua_State* state, vpeObject* object)
{
    PushHandle(state, "metatable_obj", object);
}

vpeColor* luaTools::CheckColor(lua_State* state, int index)
{
    return static_cast<vpeColor*>(TestUserData(state, index, "metatable_color"));
}

wxObject* luaTools::CheckWnd(lua_State* state, int index)
{
    return static_cast<wxObject*>(TestHandle(state, index, kMetaWnd));
}

namespace
{
// Retires a window's handles when the window library destroys it. It is
// attached once per token, and frees itself with the window.
class WindowHandleTracker : public wxTrackerNode
{
public:
    explicit WindowHandleTracker(const void* window) : m_window(window) {}
    void OnObjectDestroy() override
    {
        // The pointer serves as a key to the handles and is not followed, as the window is already
        // being destroyed. It is a member, so it is used before the node deletes itself.
        advHandleTokens::Retire(m_window);
        delete this;
    }

private:
    const void* m_window;
};
} // namespace

void luaTools::PushWnd(lua_State* state, wxObject* window)
{
    PushTrackedHandle(state, kMetaWnd, window);
}

void luaTools::PushTrackedHandle(lua_State* state, const char* metatableName, wxObject* object)
{
    if (!object)
    {
        // A null object reaches the script as nil, so it can be tested there like any missing
        // value.
        if (state && lua_checkstack(state, 1))
            lua_pushnil(state);
        return;
    }
    if (!state)
        return;
    // Windows, timers and every other event handler tell when they go; other
    // objects are retired by their owners.
    bool added = false;
    advHandleTokens::Acquire(object, &added);
    // The flag keeps repeated pushes of one object from adding a node each time. The cast goes
    // through wxEvtHandler because wxTrackable is a second base, whose part of the object can lie
    // at another address than the wxObject.
    if (added)
        if (object->IsKindOf(wxCLASSINFO(wxEvtHandler)))
            static_cast<wxTrackable*>(static_cast<wxEvtHandler*>(object))->AddNode(new WindowHandleTracker(object));
    PushHandle(state, metatableName, object);
}

wxObject* luaTools::CheckTemplate(lua_State* state, int index)
{
    return static_cast<wxObject*>(TestHandle(state, index, kMetaTemplate));
}

void luaTools::PushTemplate(lua_State* state, wxObject* layout)
{
    PushHandle(state, kMetaTemplate, layout);
}

void* luaTools::CheckObjContext(lua_State* state, int index)
{
    void* block = TestUserData(state, index, "metatable_objContext");
    if (!block || !lua_checkstack(state, 1))
        return nullptr;
    // The collector marks the value's user value once it released the context.
    const bool released = lua_getiuservalue(state, index, 1) == LUA_TBOOLEAN;
    // lua_getiuservalue pushes a value even when the slot does not exist, so one pop fits each
    // case.
    lua_pop(state, 1);
    // The block can outlast the context it held, so a marked one is treated like a value of
    // another kind.
    return released ? nullptr : block;
}

void luaTools::PushObjContext(lua_State* state, const vpeContext& context)
{
    // The push routine is asked for at run time and may be absent. A nil is pushed then, so the
    // stack still grows by one value.
    if (luaLibraries::ObjContextPush push = luaLibraries::GetObjContextPush())
        push(state, context);
    else if (state && lua_checkstack(state, 1))
        lua_pushnil(state);
}

vpeObject* luaTools::GetRecordObj(luaTable& record, const wxString& key)
{
    return static_cast<vpeObject*>(HandleTarget(record.GetUserData(key, "metatable_obj")));
}

// ---------------------------------------------------------------- cell references

void luaTools::ExpandCellReferences(wxString& expression, const wxString& tableVariable, const wxString& suffix)
{
    // A variable or suffix holding "$(" would be expanded again forever.
    if (!advTools::Assert(!tableVariable.Contains("$(") && !suffix.Contains("$(")))
        return;
    // Each pass replaces the leftmost reference and searches again from the start, so references
    // nested in a row or argument are expanded by later passes. With the variable t and no suffix,
    // "$(price) > 5" becomes "t:GetCell('price', row) > 5".
    size_t p;
    while ((p = expression.find("$(")) != wxString::npos)
    {
        const size_t start = p + 2;
        size_t close = wxString::npos;
        size_t comma = wxString::npos;
        // Counting the open parentheses lets a row hold a call: in "$(T[f(1,2)].c)" neither the
        // inner comma nor the inner parenthesis ends anything.
        int depth = 0;
        for (size_t i = start; i < expression.length(); ++i)
        {
            const wxUniChar c = expression[i];
            if (c == '(')
                ++depth;
            else if (c == ')')
            {
                if (depth == 0)
                {
                    close = i;
                    break;
                }
                --depth;
            }
            else if (c == ',' && depth == 0 && comma == wxString::npos)
                comma = i;
        }
        const size_t end = close == wxString::npos ? expression.length() : close;
        const size_t nameEnd = comma == wxString::npos ? end : comma;
        const wxString name = expression.substr(start, nameEnd - start);
        // The extra arguments keep their leading comma, so they can be appended directly after the
        // row: "$(price, 2)" ends in "row, 2)".
        const wxString extra = comma == wxString::npos ? wxString() : expression.substr(comma, end - comma);
        const wxString before = expression.substr(0, p);
        // This part begins with the closing parenthesis itself, which ends the GetCell call. That
        // is why the reference texts below are built without one.
        const wxString after = close == wxString::npos ? wxString() : expression.substr(close);

        wxString reference;
        // Searched from the end, so a dot inside the row stays with the table part: "T[a.b].c"
        // splits into "T[a.b]" and "c".
        const int dot = name.Find('.', true);
        if (dot == wxNOT_FOUND)
            reference = tableVariable + ":GetCell" + suffix + "('" + name + "', row" + extra;
        else
        {
            wxString table = name.substr(0, dot);
            const wxString column = name.substr(dot + 1);
            // Without brackets the first row is meant by index 0: "$(Rates.eur)" becomes
            // "base:GetTable('Rates'):GetCell('eur',0)".
            wxString row = "0";
            bool primary = false;
            // Both searches start at 1, so at least one character is left over as the table name.
            const size_t open = table.find('[', 1);
            const size_t openKey = table.find('{', 1);
            if (open != wxString::npos && table.rfind(']') != wxString::npos && table.rfind(']') > open)
            {
                // The last closing bracket counts, so a row may hold brackets of its own: for
                // "T[a[1]]" open is 1 and the last bracket is at 6, which gives the four
                // characters "a[1]".
                row = table.substr(open + 1, table.rfind(']') - open - 1);
                table = table.substr(0, open);
            }
            else if (openKey != wxString::npos && table.rfind('}') != wxString::npos && table.rfind('}') > openKey)
            {
                // Braces select the Primary form of the call: "$(T{5}.c)" becomes
                // "base:GetTable('T'):GetCellPrimary('c',5)".
                row = table.substr(openKey + 1, table.rfind('}') - openKey - 1);
                table = table.substr(0, openKey);
                primary = true;
            }
            reference = "base:GetTable('" + table + "'):GetCell" + suffix + (primary ? "Primary" : "") + "('" +
                        column + "'," + row + extra;
        }
        expression = before + reference + after;
    }
}
