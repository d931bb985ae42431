// Free functions over raw Lua states: library registration, the standalone
// state that works without windows, running texts, files and byte blocks,
// boolean and value expressions, globals, the records cached on global
// tables, error and trace reports, and the rewriting of cell references.
// (The argument readers and data handles are in luaArgs.h.)
//
// Nothing here raises a Lua error into its caller or throws: failures come
// back as false, null or the caller's default, and Lua errors are reported
// to a message sink ("ERROR : LUA_ERRRUN" and the message, line by line).
// Every operation leaves the stack as it found it unless it says otherwise.
//
// Texts cross into Lua in the program's local 8-bit set (Windows-1252).
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include <lua.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "luaTable.h"

class advCircularBuffer;
class advMessage;
class advXmlDocument;
class sqlBase;
class sqlRecord;
class sqlTable;
class vpeContext;
class vpeObject;
class wxObject;
class wxXmlAttribute;
class wxXmlNode;
struct vpeColor;

namespace luaTools
{
// ---------------------------------------------------------------- registration
// A library: a global table that is also the registry metatable
// `metatableName`, with "__index" pointing to itself and "__namespace"
// holding the library name. An existing metatable of that name is reused.
bool RegisterLibrary(lua_State* state, const char* libraryName, const char* metatableName,
                     const luaL_Reg* functions);
// Takes functions out of a global table (for a library, its metatable too:
// they are one table): RemoveFunctions the named ones, KeepFunctions every
// function but the named ones. Nothing for a missing table.
void RemoveFunctions(lua_State* state, const char* table, std::initializer_list<const char*> names);
void KeepFunctions(lua_State* state, const char* table, std::initializer_list<const char*> names);
// A plain global table of functions.
bool RegisterGlobalLibrary(lua_State* state, const char* name, const luaL_Reg* functions);
// Adds functions to an existing global table (string, table...); with
// create, a missing table is made first instead of being a fault.
bool AddFunctions(lua_State* state, const char* name, const luaL_Reg* functions, bool create = false);
// t[key] = value for the table on top of the stack.
bool SetTableInt(lua_State* state, const char* key, lua_Integer value);
// A new full userdata of `size` bytes with one user value, left on the stack.
void* NewUserData(lua_State* state, size_t size);

// ---------------------------------------------------------------- standalone state
// A state with the standard libraries, "Trace", the panic handler, the
// data-layer and general libraries installed so far (luaLibraries), the
// constant tables sqlType, xmlType and the constants of chrono. The debug
// hook is installed only when `trace` is true. Owned by the caller: close it
// with CloseState.
lua_State* NewState(int hookCount = 10, bool trace = false);

// The instruction budget of one evaluation in a restricted state.
constexpr int kDefaultInstructionLimit = 1000000;
// What one evaluation in a restricted state may use. Expressions come from
// outside (saved filters, templates, layouts): whatever they do, an
// evaluation ends within these bounds, and one that passes a bound fails
// (its row does not match) even when the expression catches the error.
struct RestrictedLimits
{
    // Lua instructions of one evaluation.
    int instructions = kDefaultInstructionLimit;
    // Processor time of one evaluation in milliseconds (0: none): a library
    // call repeated on large data costs far more than its one instruction.
    int milliseconds = 1000;
    // Bytes the state may hold at once; its allocator refuses more.
    size_t memory = size_t{64} << 20;
    // Longest string the state may build, whatever builds it (string.rep,
    // concatenation, gsub, format, table.concat ...).
    size_t stringLength = size_t{1} << 20;
    // Worst-case steps of one pattern search (find, match, gmatch, gsub):
    // a pattern that could backtrack longer over its subject is refused.
    double patternSteps = 1e8;
    // Lines one evaluation may write with Trace.
    int traceLines = 100;
};
// The limits new restricted states take (a setting of the program).
void SetRestrictedLimits(const RestrictedLimits& limits);
RestrictedLimits GetRestrictedLimits();
// A state for expressions that come from outside (row filters, user
// conditions): base functions without load, dofile, loadfile, require and
// print, the string, math and table libraries and the table accessors
// (sqlTable, sqlTableGC, the base readers of sqlBase, the constants sqlType
// and chrono, ranking); never
// os, io, debug, package or coroutine. Every expression call made with
// CallBool, CallString or CallTop runs within the limits. Nothing in the
// state runs outside them: pcall and xpcall pass the stop of a limit on
// (an xpcall handler runs once the failed call has ended, under the same
// limits), metatables with "__gc" are refused (finalizers would run
// unbounded), table.move refuses ranges no table of the state can hold.
// Close it with CloseState.
lua_State* NewRestrictedState(const RestrictedLimits& limits = GetRestrictedLimits());
// The standard libraries of a restricted state, opened in a new state: the
// base functions without load, dofile, loadfile, require and print, and the
// string, table and math libraries; never os, io, debug, package, coroutine
// or utf8. Template and report states open them too.
void OpenRestrictedLibraries(lua_State* state);
// The limits of a restricted state; null for any other state.
const RestrictedLimits* GetStateLimits(lua_State* state);
// The instruction budget of expression calls on any state (0: none).
void SetInstructionLimit(lua_State* state, int instructionLimit);
int GetInstructionLimit(lua_State* state);

// Deletes the records cached in "_envTable_" and closes the state.
void CloseState(lua_State* state);

// The libraries, constant tables and hooks shared by every state builder.
void SetSqlTypeTable(lua_State* state);
void SetXmlTypeTable(lua_State* state);
// Opens "chrono" (when installed) and adds OK, KO, DNS, DNF and DSQ to it.
void OpenChrono(lua_State* state);
// Opens sqlTable and sqlTableGC and chains their metatables, so that
// collected tables answer every sqlTable function.
void OpenSqlTables(lua_State* state);
// What a record needs to hold tables: the handles' metatables and their
// collector. The libraries open at the first method a handle is asked for.
void OpenSqlTablesOnUse(lua_State* state);
// "Trace" and the panic handler; the debug hook with no event, then, with
// `trace`, for calls, returns, lines and counts.
void InstallHooks(lua_State* state, int hookCount, bool trace);

// ---------------------------------------------------------------- running code
// encoding 0 (default) or 33 (Windows-1252): the file's bytes are the chunk;
// any other window-library encoding (43 for UTF-8...): the text is read in
// that encoding and run converted to the local 8-bit set. The chunk is
// called with no arguments; results and error values are dropped.
bool DoFile(lua_State* state, const wxString& path, int encoding = 0, advMessage* sink = nullptr);
// DoFile (the file's bytes are the chunk) for a script that new states run
// again and again: compiled once per process, then loaded from its
// bytecode (with its debug information) while the file holds the same
// bytes; a changed file is compiled again.
bool DoFileCompiledOnce(lua_State* state, const wxString& path, advMessage* sink = nullptr);
// Runs a text chunk; an empty chunk name gives "string".
bool DoString(lua_State* state, const wxString& text, const wxString& chunkName = wxString(),
              advMessage* sink = nullptr);
// Loads bytes as a chunk and calls it with no arguments. Only text chunks
// are accepted unless `compiled` is true, in which case only precompiled
// chunks are.
bool DoBuffer(lua_State* state, const char* bytes, size_t length, const wxString& chunkName,
              advMessage* sink = nullptr, bool compiled = false);
// Calls the global function `name` with no arguments; results dropped.
bool CallGlobalFunction(lua_State* state, const luaKey& name, advMessage* sink = nullptr);
// Compiles `text` (not run) into the global function `name`.
bool SetGlobalChunk(lua_State* state, const wxString& name, const wxString& text, advMessage* sink = nullptr);
bool SetGlobalChunkLines(lua_State* state, const wxString& name, const wxArrayString& lines,
                         advMessage* sink = nullptr);

// Chunk reader for lua_load over a byte ring (data: the advCircularBuffer):
// the whole content in one block, which empties the ring; then the end.
const char* ReadCircularBuffer(lua_State* state, void* data, size_t* size);
// Chunk writer for lua_dump appending to a byte ring (data: the buffer);
// -1 without a buffer or block.
int WriteCircularBuffer(lua_State* state, const void* block, size_t size, void* data);

// A script file's text read in a window-library encoding (0 and 33: the
// local 8-bit set), as the local 8-bit bytes a chunk holds; false (reported)
// when it cannot be read.
bool ReadScript(const wxString& path, int encoding, std::string& bytes);

// Precompiled chunks are read only from the program's own folders: the
// data folder (the executable's, without its "tmp" where archives are
// extracted) and the folders added here, with their subfolders, links
// resolved.
void AddCompiledFolder(const wxString& folder);
bool IsCompiledPathAllowed(const wxString& path);
// Dumps the Lua function on top of the stack (stripped) into `bytes`.
bool DumpFunction(lua_State* state, advCircularBuffer& bytes);

// ---------------------------------------------------------------- expressions
// Compiles a condition: a text without "return " becomes
// "if (" + text + ") then return true else return false end". The compiled
// function is left on the stack ("EvalBool"); false after reporting a
// compile error (nothing left).
bool LoadBool(lua_State* state, const wxString& expression, advMessage* sink = nullptr);
// Calls a copy of the function on top; the boolean it returns, with isBool
// true. An error, an abort by the instruction budget or another result give
// false with isBool false. The stack ends at the function.
bool CallBool(lua_State* state, bool& isBool, advMessage* sink = nullptr);
// Compiles "return " + expression ("EvalString"), the text alone when it
// holds "return " and `force` is false; the function is left on the stack.
bool LoadExpression(lua_State* state, const wxString& expression, bool force = false, advMessage* sink = nullptr);
// Calls a copy of the function on top, result as text: integers with "%ld",
// strings and floats as Lua writes them; ok false (and an empty text) for
// an error or any other result.
wxString CallString(lua_State* state, bool& ok, advMessage* sink = nullptr);
// LoadExpression, CallString, then the function is removed.
wxString EvalString(lua_State* state, const wxString& expression, bool& ok, bool force = false,
                    advMessage* sink = nullptr);
// Calls a copy of the function on top with no arguments under the state's
// limits (Call with `limited`); its results are left above the function. On
// error the report is made, the stack ends at the function and the result
// is false.
bool CallTop(lua_State* state, advMessage* sink = nullptr);

// ---------------------------------------------------------------- protected calls
// The one way the program calls Lua code. The function lies below its
// `arguments` values. It is called with a message handler that adds the
// call stack to the error text ("stack traceback:" and a line per level).
// On success its results (`results` of them, all with LUA_MULTRET) take the
// place of the function and its arguments. On failure the error is
// reported to the sink (ReportError: the status line, the error text, then
// the call stack) and the stack ends below the function. With `limited`,
// the state's instruction budget applies to the call, and in a restricted
// state all its limits; the evaluation then fails when it passed one of
// them, whatever the code caught. False (nothing called, nothing reported)
// when there is no function below the arguments.
bool Call(lua_State* state, int arguments, int results, advMessage* sink, bool limited = false);
// Compiles bytes as a chunk named `chunkName` ("t" text only, "b"
// precompiled only) and leaves the function on the stack; a failure is
// reported and leaves nothing.
bool Load(lua_State* state, const char* bytes, size_t length, const wxString& chunkName, const char* mode,
          advMessage* sink = nullptr);

// ---------------------------------------------------------------- globals
// Names are luaKey: a plain literal is taken as it is, a wxString is
// converted to the local 8-bit set.
// Pushes the global and answers its Lua type.
int PushGlobal(lua_State* state, const luaKey& name);
// Pops the value on top of the stack into the global.
void SetGlobalFromTop(lua_State* state, const luaKey& name);
bool GetGlobalBool(lua_State* state, const luaKey& name, bool def);
int GetGlobalInt(lua_State* state, const luaKey& name, int def);
wxString GetGlobalString(lua_State* state, const luaKey& name, const wxString& def);
sqlBase* GetGlobalSqlBase(lua_State* state, const luaKey& name);
bool IsGlobalFunction(lua_State* state, const luaKey& name);
bool IsGlobalTable(lua_State* state, const luaKey& name);
// Pushes the global; true when it is a table (the value stays pushed).
bool PushGlobalTable(lua_State* state, const luaKey& name);
// Pushes item `item` (the last one when below 1) of the global array: true
// when it is a table. When the global is no table nothing is left pushed.
bool PushGlobalTableItem(lua_State* state, const luaKey& name, int item);

bool SetGlobalBool(lua_State* state, const luaKey& name, bool value);
bool SetGlobalInt(lua_State* state, const luaKey& name, int value);
bool SetGlobalNumber(lua_State* state, const luaKey& name, double value);
bool SetGlobalString(lua_State* state, const luaKey& name, const wxString& value);
bool SetGlobalNil(lua_State* state, const luaKey& name);
bool SetGlobalFunction(lua_State* state, const luaKey& name, lua_CFunction function);
bool SetGlobalSqlBase(lua_State* state, const luaKey& name, sqlBase* base);
bool SetGlobalSqlRecord(lua_State* state, const luaKey& name, sqlRecord* record);
// The table is not owned by the script (not collected).
bool SetGlobalSqlTable(lua_State* state, const luaKey& name, sqlTable* table);

// For each item 1..n of the array at `index` that holds a table under `key`,
// calls `apply` with that inner table on top of the stack (the stack is
// restored after each call). False, with a report, when the value at `index`
// is no table; an item that is no table is reported and skipped.
bool ForEachItemTable(lua_State* state, int index, const char* key, const std::function<void(int index)>& apply);
// The same with several keys: for each item, the inner table of each key in
// the order given (so within an item a later key's table overrides).
bool ForEachItemTable(lua_State* state, int index, std::initializer_list<const char*> keys,
                      const std::function<void(int index)>& apply);
// Calls `apply` with each string key of the table at `index` and the stack
// index of its value (keys of other types are skipped); the stack is
// restored. False, with a report, when the value is no table.
bool ForEachStringKey(lua_State* state, int index,
                      const std::function<void(const std::string& key, int valueIndex)>& apply);

// Records pinned on global tables, cached in the global "_envTable_" and
// owned by the state (deleted by CloseState or the hosts' close).
luaTable* GetEnvTable(lua_State* state, const luaKey& name, bool create);
bool NewEnvTable(lua_State* state, const luaKey& name);
bool ClearEnvTables(lua_State* state);

// ---------------------------------------------------------------- reporting
// Splits the text into lines and writes each as a plain line to the sink
// (the application's main sink when none is given); without any sink the text goes to the
// window library's log.
void _luaError(const wxString& text, advMessage* sink = nullptr);
// The status line ("ERROR : LUA_ERRRUN", "ERROR : LUA_ERRMEM",
// "ERROR : LUA_ERRERR", otherwise "ERROR n°" + status), then the error text
// on top of the stack when it is a string or number. True when there was
// such a text. The error value is not popped.
bool ReportError(lua_State* state, int status, advMessage* sink = nullptr);

// Lua global Trace(text).
int Trace(lua_State* state);
int Panic(lua_State* state);
void Hook(lua_State* state, lua_Debug* ar);
void HookCall(lua_State* state, lua_Debug* ar);

// ---------------------------------------------------------------- message and page handles
void PushMessage(lua_State* state, advMessage* sink);
advMessage* CheckMessage(lua_State* state, int index);
vpeObject* CheckObj(lua_State* state, int index);
// A new "obj" handle of the page object (nothing without a state).
void PushObject(lua_State* state, vpeObject* object);
// The block of an "objContext" value (the context it holds), null for any
// other value or one already collected.
void* CheckObjContext(lua_State* state, int index);
// A new "objContext" value holding a copy of the context, made by the page
// library (luaLibraries::SetObjContextPush); nil when none is installed.
void PushObjContext(lua_State* state, const vpeContext& context);
vpeObject* GetRecordObj(luaTable& record, const wxString& key);
// The colour record held by a "color" value handle, null otherwise.
vpeColor* CheckColor(lua_State* state, int index);
// The window of a "wnd" handle, null otherwise; a null window pushes nil.
wxObject* CheckWnd(lua_State* state, int index);
void PushWnd(lua_State* state, wxObject* window);
// A handle of a window-library object under the metatable; an event handler
// (window, timer, docking manager...) retires its handles when it is
// destroyed, other objects are retired by their owners. Null pushes nil.
void PushTrackedHandle(lua_State* state, const char* metatableName, wxObject* object);
// The template held by a "template" handle (the caller checks its class).
wxObject* CheckTemplate(lua_State* state, int index);
void PushTemplate(lua_State* state, wxObject* layout);

// ---------------------------------------------------------------- byte buffer and XML handles
// Reference handles (luaCoreLibraries.h): a null object still pushes a
// handle, one that holds nothing.
void PushCircularBuffer(lua_State* state, advCircularBuffer* buffer);
advCircularBuffer* CheckCircularBuffer(lua_State* state, int index);
// XML handles answer null once the XML library released what they designate
// (a deleted document or node, a document loaded again, a replaced root, a
// removed attribute), even when its memory went to a new object since.
// Whoever else releases a tree that scripts can reach forgets it first
// (ReleaseXmlNode).
void PushXmlDocument(lua_State* state, advXmlDocument* document);
// A document the state's scripts own from now on, as one xmlDocument.Create
// made: xmlDocument.Delete frees it, else the state's end. Nil (and the
// document freed) without a state.
void PushOwnedXmlDocument(lua_State* state, advXmlDocument* document);
advXmlDocument* CheckXmlDocument(lua_State* state, int index);
void PushXmlNode(lua_State* state, wxXmlNode* node);
wxXmlNode* CheckXmlNode(lua_State* state, int index);
void PushXmlAttribute(lua_State* state, wxXmlAttribute* attribute);
wxXmlAttribute* CheckXmlAttribute(lua_State* state, int index);
// Releases a parentless node held by the handle at the index, with its
// whole tree, and empties the handle; false when it holds none.
bool ReleaseXmlNode(lua_State* state, int index);
// Writes the table at the index into the node: for each pair, the key read
// as text, a sub-table becomes a child element named after the key, filled
// the same way; a string or number an attribute. Other values are skipped.
// False without state, node or table (or beyond the nesting limit).
bool WriteTableToXml(lua_State* state, int index, wxXmlNode* node);

// ---------------------------------------------------------------- cell references
// Rewrites every "$(...)" of the expression, in place, into GetCell calls on
// `tableVariable` (column of the current row) or on base:GetTable('T')
// (T.C, T[row].C, T{key}.C).
void ExpandCellReferences(wxString& expression, const wxString& tableVariable, const wxString& suffix);
} // namespace luaTools
