// The owner of one Lua state that runs one script instance (a report or a
// window template, a ranking or progression script, a compiled process)
// with the program's libraries that need no window. Every live instance is
// registered under its state, so that the C functions scripts call and the
// program's entry points find the instance that owns a state or carries an
// id. Instances are made with new; DeleteAll deletes those still registered
// at shutdown, so that every script's closing function app.OnClose runs.
//
// Nothing here raises a Lua error or throws. Lua errors are reported to the
// instance's message sink and the stack is left at the height it had.
#pragma once

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <lua.hpp>
#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>

class advMessage;
class luaTable;
class sqlBase;
class sqlKeyValue;
class sqlRecord;
class sqlTable;
class wxXmlDocument;
class wxXmlNode;

// What a host's state may reach. Script: the program's own scripts, with
// every library. Template: the code of templates and reports, which comes
// from files (the installation's, a user's, another program's): the
// standard libraries of a restricted state (no os, io, package or debug, no
// loading of files or of compiled chunks) and the program's libraries
// without their functions that reach files, programs, shared libraries,
// devices or the network.
enum class luaHostKind
{
    Script,
    Template
};

class luaAppConsole : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(luaAppConsole);

public:
    // No stack reservation, hook count 10, state built at once.
    luaAppConsole();
    // stackReserve > 0 reserves that many slots in the new state.
    luaAppConsole(int stackReserve, int hookCount, bool buildNow, luaHostKind kind = luaHostKind::Script);
    ~luaAppConsole() override;
    luaAppConsole(const luaAppConsole&) = delete;
    luaAppConsole& operator=(const luaAppConsole&) = delete;

    // ---------------------------------------------------------------- lifetime and registry
    // Closes the current state (its closing function runs) and builds a new
    // one with the console's libraries; the id stays.
    virtual bool NewState();
    // Runs app.OnClose, frees the cached records and closes the state. False
    // when there was no state.
    virtual bool Close();
    lua_State* GetState() const { return m_state; }
    luaHostKind GetKind() const { return m_kind; }
    int GetId() const { return m_id; }
    int GetErrorCount() const { return m_errorCount; }
    // Keeps the record (owned), freeing the previous one.
    void SetBreakPoint(luaTable* record);
    luaTable* GetBreakPoint() const { return m_breakPoint; }

    static bool Register(luaAppConsole* instance);
    static bool Unregister(luaAppConsole* instance);
    static luaAppConsole* FindById(int id);
    // Also finds the instance from a thread (coroutine) of its state.
    static luaAppConsole* FindByState(lua_State* state);
    static void DeleteAll();

    // ---------------------------------------------------------------- running code
    // Runs a script file (read in `encoding`, a window-library encoding code:
    // 0 and 33 take the bytes as they are) and then its global function
    // main with one table, a copy of `arguments` (copy mode 1). When `reply`
    // is given and main returns a table, that table is copied into it.
    bool RunFile(const wxString& path, luaTable* arguments = nullptr, int encoding = 0, luaTable* reply = nullptr);
    bool DoFile(const wxString& path, int encoding = 0);
    bool DoString(const wxString& text, const wxString& chunkName = wxString());
    // Text chunks only.
    bool DoBuffer(const char* bytes, size_t length, const wxString& chunkName);
    // Runs a precompiled main made by Compile: only from the program's own
    // folders and only as a precompiled chunk.
    bool RunCompiled(const wxString& path, luaTable* arguments = nullptr, luaTable* reply = nullptr);
    // Runs the script and writes its function main, precompiled and stripped.
    bool Compile(const wxString& scriptPath, const wxString& outputPath);

    // Expressions: compiled once (left on the stack), called many times.
    bool LoadBool(const wxString& expression);
    bool CallBool(bool& ok);
    bool EvalBool(const wxString& expression, bool& ok);
    bool LoadExpression(const wxString& expression, bool forceReturn = false);
    double CallNumber(bool& ok);
    long CallInteger(bool& ok);
    wxString CallString(bool& ok);
    double EvalNumber(const wxString& expression, bool& ok, bool forceReturn = false);
    long EvalInteger(const wxString& expression, bool& ok, bool forceReturn = false);
    wxString EvalString(const wxString& expression, bool& ok, bool forceReturn = false);
    // Protected call of the function below `argumentCount` arguments
    // (luaTools::Call: the report carries the call stack). On failure the
    // function, its arguments and the error are gone from the stack.
    bool PCall(int argumentCount, int resultCount);
    // True when the text holds no "return ", or when its first "return "
    // ends a longer word.
    static bool NeedsReturn(const wxString& text);

    // ---------------------------------------------------------------- notifications
    // The script's subscriptions to bus notifications: one row per binding,
    // a key ("<bib_time>", or "<*>" for every key) and a registry reference
    // of the function (-1 when none was given). A key may be bound several
    // times; the function bound first is the one called. Closing the state
    // removes them with the functions they named.
    // Adds a row and returns its index.
    int BindNotify(const wxString& key, int function);
    // The function bound to the key, else the one bound to "<*>", else -1.
    int FindNotifyBinding(const wxString& key) const;
    // Whether the script bound any key: a bus asks every device on every send.
    bool HasNotifyBindings() const { return !m_notifyFirst.empty(); }
    // Calls the bound function with the key and a copy of the payload (copy
    // mode 1: the script cannot change the sender's record); a table it
    // returns is copied into the reply (mode 0). True when it ran without a
    // Lua error (errors are reported to this instance's sink).
    bool CallNotify(int function, const wxString& key, luaTable* payload, luaTable* reply);

    // ---------------------------------------------------------------- reporting
    // The sink of this instance's messages (the application's main sink).
    virtual advMessage* GetMessage();
    void ReportError(int status);
    static void ReportErrorOfState(lua_State* state, int status);
    // The sink of the instance that owns the state; null (the main sink)
    // for a state without one.
    static advMessage* GetMessageOfState(lua_State* state);
    void Error(const wxString& text);
    void Warning(const wxString& text);
    void Message(const wxString& text);
    void AddLines(const wxArrayString& lines);

    // ---------------------------------------------------------------- reading globals
    bool GetGlobalBool(const wxString& name, bool def);
    void* GetGlobalLightUserData(const wxString& name);
    int GetGlobalInt(const wxString& name, int def);
    wxString GetGlobalString(const wxString& name, const wxString& def);
    luaTable* GetEnvTable(const wxString& name, bool create);
    // When the global is a table, `record` becomes a view of it and the
    // table stays pushed (the caller restores the stack); otherwise a new
    // empty record with a state of its own.
    luaTable& GetGlobalTable(luaTable& record, const wxString& name);
    sqlBase* GetGlobalSqlBase(const wxString& name);
    sqlTable* GetGlobalSqlTable(const wxString& name);
    wxXmlNode* GetGlobalXmlNode(const wxString& name);
    wxObject* GetGlobalWnd(const wxString& name);
    bool IsGlobalFunction(const wxString& name);
    bool IsGlobalTable(const wxString& name);

    // ---------------------------------------------------------------- writing globals
    bool SetGlobalBool(const wxString& name, bool value);
    bool SetGlobalInt(const wxString& name, int value);
    bool SetGlobalNumber(const wxString& name, double value);
    bool SetGlobalString(const wxString& name, const wxString& value);
    bool SetGlobalNil(const wxString& name);
    bool SetGlobalFunction(const wxString& name, lua_CFunction function);
    bool SetGlobalPointer(const wxString& name, void* pointer);
    bool SetGlobalLibrary(const wxString& name, const luaL_Reg* functions);
    // A new table holding a copy of the record (copy mode 0).
    bool SetGlobalTable(const wxString& name, luaTable& record);
    bool NewEnvTable(const wxString& name);
    bool SetGlobalFromStack(const wxString& name, int index);
    bool SetGlobalSqlBase(const wxString& name, sqlBase* base);
    bool SetGlobalSqlTable(const wxString& name, sqlTable* table);
    bool SetGlobalSqlRecord(const wxString& name, sqlRecord* record);
    bool SetGlobalXmlNode(const wxString& name, wxXmlNode* node);
    bool SetGlobalMessage(const wxString& name, advMessage* sink);
    bool SetGlobalEditor(const wxString& name, wxObject* editor);
    bool SetGlobalTemplate(const wxString& name, wxObject* layout);
    bool SetGlobalWnd(const wxString& name, wxObject* window);
    bool SetGlobalRecord(const wxString& name, sqlRecord* record);
    bool SetGlobalsFromRecord(sqlRecord* record);
    bool SetGlobalRows(const wxString& name, sqlTable* table);
    bool SetGlobalsFromRow(sqlTable* table, int row);
    // The global "table": for every table of the base, a key with the
    // table's name holding its rows as SetGlobalRows gives them.
    bool SetGlobalBaseTables(sqlBase* base);

    // ---------------------------------------------------------------- calls of script functions returning a value
    bool CallGlobalString(const wxString& name, wxString& text);
    bool CallGlobalXml(const wxString& name, wxXmlDocument& document);
    // The name of the progression scheme of `duel_progression` that fits the
    // size and matches most criteria; it becomes `current_progression`.
    wxString SelectDuelProgression(int size, luaTable& criteria);

    // ---------------------------------------------------------------- calls on any state
    // Each is true when the function ran without a Lua error; the global (or
    // the field of the global table) must be a function. Every call leaves
    // the stack at the height it had.
    static bool CallTableFunction(lua_State* state, const wxString& table, const wxString& function);
    static bool CallTableFunctionRecord(lua_State* state, const wxString& table, const wxString& function,
                                        luaTable& arguments, luaTable* reply = nullptr);
    static bool CallTableFunctionRecordXml(lua_State* state, const wxString& table, const wxString& function,
                                           luaTable& arguments, wxXmlNode* node);
    static bool CallTableFunctionSqlTable(lua_State* state, const wxString& table, const wxString& function,
                                          sqlKeyValue* arguments, sqlKeyValue* reply = nullptr);
    static bool CallTableFunctionSqlTableXml(lua_State* state, const wxString& table, const wxString& function,
                                             sqlKeyValue* arguments, wxXmlNode* node);
    static bool CallTableFunctionXml(lua_State* state, const wxString& table, const wxString& function,
                                     wxXmlNode* node);
    static bool CallFunction(lua_State* state, const wxString& function);
    static wxString CallFunctionString(lua_State* state, const wxString& function, luaTable& arguments);
    // items: every array item of the record as one text argument; otherwise
    // one table copy of the record.
    static bool CallFunctionArgs(lua_State* state, const wxString& function, luaTable& arguments, bool items);
    static bool CallFunctionSqlTable(lua_State* state, const wxString& function, sqlKeyValue* arguments);
    // One text argument per row: the cell of the column "Value".
    static bool CallFunctionValues(lua_State* state, const wxString& function, sqlTable* values);

protected:
    // The first steps of every state builder: closes the current state,
    // makes a new one with the standard libraries (the restricted ones for a
    // template host), registers the instance under it and sets its hooks.
    // False when no state could be made.
    bool OpenState();
    // The libraries of a console state, in order.
    void RegisterLibraries();
    // The last step of every template state's builder: takes out of the
    // libraries opened so far the functions that reach outside the program
    // (files, programs, shared libraries, devices, the network, the bus).
    static void RestrictTemplateState(lua_State* state);
    // Pushes the function of a binding's registry reference. False
    // (assertion, stack unchanged) without state, without reference, or when
    // the reference holds no function (a reference of an earlier state).
    bool PushBoundFunction(int function);

    lua_State* m_state = nullptr;
    luaTable* m_breakPoint = nullptr;
    bool m_debug = false;
    int m_stackReserve = -1;
    int m_hookCount = 10;
    int m_errorCount = 0;
    int m_id = 0;
    luaHostKind m_kind = luaHostKind::Script;

private:
    // Runs the function on top with the key (when given) and one table
    // copied from `arguments` (copy mode 1); copies a returned table into
    // `reply`. The function and everything above it are gone afterwards.
    bool CallMain(luaTable* arguments, luaTable* reply, const wxString* key = nullptr);
    // Pushes the global function main; false (reported) without one.
    bool PushMain();
    bool HasState() const;
    // LoadExpression, the typed call, then the chunk is removed.
    template <typename T, typename Call>
    T Evaluate(const wxString& expression, bool& ok, bool forceReturn, Call call)
    {
        ok = false;
        if (!LoadExpression(expression, forceReturn))
            return T{};
        T value = call(ok);
        lua_pop(m_state, 1);
        return value;
    }

    std::vector<std::pair<wxString, int>> m_notifyBindings;
    std::unordered_map<wxString, int, wxStringHash, wxStringEqual> m_notifyFirst; // key -> first function

    static std::map<lua_State*, luaAppConsole*>& Registry();
    static int s_lastId;
};
