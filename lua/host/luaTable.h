// The program's key/value record: a handle on one Lua table. The table lives
// either in a Lua state the record owns, in a stack slot of another state
// (a borrowed view), or pinned in another state so that it survives the
// unwinding of that state's stack.
//
// Texts: a Lua string holds the program's local 8-bit form of a text
// (Windows-1252, advCharset). Every wxString that enters a record is
// converted to it (characters the set cannot hold become '?') and every text
// read back is converted from it. The JSON and XML forms are UTF-8 at their
// outer edge.
//
// No accessor raises a Lua error or throws: a missing or wrong value gives
// the caller's default, with an advTools::Assert report where noted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

struct lua_State;
struct luaL_Reg;
struct cJSON;
class wxObject;
class wxXmlNode;
class wxXmlDocument;
class advBitmap;
class advXmlDocument;
class advCircularBuffer;
class sqlBase;
class sqlTable;

// A key as the bytes Lua stores. Built from a plain literal (ASCII, taken
// as it is) or from a wxString (converted to the local 8-bit form). Only
// meant as a parameter type: it may point into the caller's text.
class luaKey
{
public:
    luaKey(const char* bytes);
    luaKey(const std::string& bytes) : m_data(bytes.data()), m_size(bytes.size()) {}
    luaKey(const wxString& text);
    luaKey(const wchar_t* text) : luaKey(wxString(text)) {}
    luaKey(const luaKey&) = delete;
    luaKey& operator=(const luaKey&) = delete;

    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Pushes the key as a Lua string. A literal's text goes through Lua's
    // cache of recently pushed C strings (found by address, not hashed again).
    void Push(lua_State* state) const;

private:
    std::string m_buffer;
    const char* m_data;
    size_t m_size;
    // The bytes end with a nul and hold none (a literal's own text).
    bool m_literal = false;
};

class luaTable
{
public:
    enum Mode : int
    {
        ModeOwn = 0,      // the record created the state and closes it
        ModeBorrowed = 1, // a view of a table in a stack slot of another state
        ModePinned = 2    // a table of another state kept alive through "_stackThread_"
    };

    // Stack slots every record keeps available (doubles when reached).
    static constexpr int kReserve = 1024;
    // Named fields a new record has room for before it grows.
    static constexpr int kRecordFields = 16;
    // Nesting depth beyond which copies and conversions give up (this also
    // stops tables that contain themselves).
    static constexpr int kMaxDepth = 200;

    // ---------------------------------------------------------------- construction and lifetime
    // reserve 0: an empty handle. Otherwise a record with a state of its own
    // (no standard library) holding one empty table at index 1.
    explicit luaTable(int reserve = kReserve);
    // pin false: a borrowed view of the table at index (0 or below counts from
    // the top); pin true: the table pinned (see Pin).
    luaTable(lua_State* state, int index, bool pin, int reserve = 0);
    // A record with a state of its own holding the local variables of a call
    // level of the state, by name (tables deep-copied, copy mode 0).
    luaTable(lua_State* state, int level);
    // Copies share what they refer to: a pinned copy counts one more
    // reference, a copy of an own-state record is a view that never closes
    // the state and must not outlive the original.
    luaTable(const luaTable& other);
    luaTable& operator=(const luaTable& other);
    luaTable(luaTable&& other) noexcept;
    luaTable& operator=(luaTable&& other) noexcept;
    ~luaTable();

    bool Pin(lua_State* state, int index);
    // Pushes onto this record's state the table pinned for another handle's
    // thread (nil when there is none).
    void PushPinnedTable(lua_State* thread);
    int GetRefCounter();
    void SetRefCounter(int count);
    // Own-state records only: a fresh state with an empty table.
    bool Reset();
    bool ResetIfOwner();
    // Own-state records only: the record's table replaced by a new empty
    // one in the same state with room for `fields` named fields, for a
    // record made again and again (the same names then cost nothing more).
    // The state keeps whatever else was set in it; its collector takes what
    // the old table held in its own time.
    bool Clear(int fields = kRecordFields);

    lua_State* GetState() const { return m_state; }
    int GetIndex() const { return m_index; }
    int GetMode() const { return m_mode; }

    // ---------------------------------------------------------------- reading by key
    bool GetBool(const luaKey& key, bool def = false);
    int GetInt(const luaKey& key, int def = 0);
    double GetDouble(const luaKey& key, double def = 0.0);
    wxString GetString(const luaKey& key, const wxString& def = wxString());
    // The same text as the record's own 8-bit bytes (empty when missing),
    // without building a wxString: for look-ups on every received message.
    std::string GetStringBytes(const luaKey& key);
    void* GetLightUserData(const luaKey& key);
    sqlTable* GetSqlTablePointer(const luaKey& key);
    void* GetUserData(const luaKey& key, const char* metatableName);
    sqlTable* GetSqlTableGC(const luaKey& key, bool& collected);
    sqlTable* GetSqlTable(const luaKey& key);
    sqlBase* GetSqlBase(const luaKey& key);
    advXmlDocument* GetXmlDocument(const luaKey& key);
    wxXmlNode* GetXmlNode(const luaKey& key);
    wxObject* GetWnd(const luaKey& key);
    int GetType(const luaKey& key);
    wxString GetTypeName(const luaKey& key);
    int GetTableCount(const luaKey& key);

    // ---------------------------------------------------------------- reading by position (1 to the raw length)
    bool GetBoolAt(int i, bool def = false);
    int GetIntAt(int i, int def = 0);
    double GetDoubleAt(int i, double def = 0.0);
    wxString GetStringAt(int i, const wxString& def = wxString());
    void* GetLightUserDataAt(int i);
    sqlTable* GetSqlTablePointerAt(int i);
    wxXmlNode* GetXmlNodeAt(int i);
    int GetTableCountAt(int i);
    wxString GetStringOfTableAt(int i, const luaKey& key, const wxString& def = wxString());
    bool IsTableAt(int i);

    // ---------------------------------------------------------------- type tests (never assert)
    bool IsNil(const luaKey& key);
    bool IsBool(const luaKey& key);
    bool IsNumber(const luaKey& key);
    bool IsInteger(const luaKey& key);
    // One look-up each: true and the value when the key holds what IsInteger
    // accepts, or a boolean; false and `value` unchanged otherwise.
    bool TryGetInt(const luaKey& key, int32_t& value);
    bool TryGetBool(const luaKey& key, bool& value);
    // The same for what IsString accepts: its text as GetString reads it.
    bool TryGetString(const luaKey& key, wxString& value);
    bool IsString(const luaKey& key);
    bool IsTable(const luaKey& key);
    bool IsFunction(const luaKey& key);
    bool IsLightUserData(const luaKey& key);
    bool IsUserData(const luaKey& key, const char* metatableName);
    bool IsSqlTable(const luaKey& key);
    bool IsXmlDocument(const luaKey& key);
    bool IsXmlNode(const luaKey& key);
    bool IsWnd(const luaKey& key);
    bool IsEmpty();
    bool IsTableByPath(const wxArrayString& path);

    // ---------------------------------------------------------------- writing by key (chainable)
    luaTable& SetBool(const luaKey& key, bool value);
    luaTable& SetInt(const luaKey& key, int value);
    luaTable& SetDouble(const luaKey& key, double value);
    luaTable& SetString(const luaKey& key, const wxString& value);
    luaTable& SetNil(const luaKey& key);
    luaTable& SetNewTable(const luaKey& key);
    luaTable& SetBitmap(const luaKey& key, advBitmap* bitmap);
    luaTable& SetXmlDocument(const luaKey& key, advXmlDocument* document);
    luaTable& SetXmlNode(const luaKey& key, wxXmlNode* node);
    luaTable& SetSqlBase(const luaKey& key, sqlBase* base);
    luaTable& SetWnd(const luaKey& key, wxObject* window);
    luaTable& SetSqlTable(const luaKey& key, sqlTable* table, bool collected);
    luaTable& SetSqlTableNamed(sqlTable* table, bool collected);

    // ---------------------------------------------------------------- writing by position
    // position below 1: append; inside the array the items above move up.
    int InsertBool(bool value, int position = 0);
    int InsertInt(int value, int position = 0);
    int InsertDouble(double value, int position = 0);
    int InsertString(const wxString& value, int position = 0);
    int InsertNil(int position = 0);
    int InsertLightUserData(void* value, int position = 0);
    int InsertXmlNode(wxXmlNode* node, int position = 0);
    int InsertNewTable(int position = 0);
    luaTable InsertTable(int position = 0);
    luaTable InsertTablePinned(int position = 0);
    // Replace an existing item (1 to the raw length).
    bool SetBoolAt(int position, bool value);
    bool SetIntAt(int position, int value);
    bool SetDoubleAt(int position, double value);
    bool SetStringAt(int position, const wxString& value);
    bool SetNewTableAt(int position);
    bool RemoveAt(int position);

    // ---------------------------------------------------------------- sub-tables
    // Borrowed results stay on top of the stack (pop one value, or restore
    // with a luaStackGuard); pinned results leave the stack unchanged.
    luaTable GetTable(const luaKey& key, bool create = true);
    luaTable GetTablePinned(const luaKey& key, bool create = true);
    luaTable GetTableAt(int i);
    luaTable GetTableAtPinned(int i);
    int PushPath(const wxArrayString& path, int index);
    luaTable GetTableByPath(const wxArrayString& path);
    luaTable GetTableByPathPinned(const wxArrayString& path);

    // ---------------------------------------------------------------- keys and counts
    int GetCount();
    int GetNbKeys();
    wxString GetFirstKey();
    wxString FindKeyNoCase(const wxString& key);
    bool CopyKeyNoCase(const wxString& key);

    // ---------------------------------------------------------------- list and text forms
    void AddArrayString(const wxArrayString& list);
    void AddSplitString(const wxString& text, wxChar separator);
    void GetArrayString(wxArrayString& list);
    wxString JoinArray(wxChar separator);
    void SetFromArrayString(const wxArrayString& list);
    void SetFromSplitString(const wxString& text, wxChar separator);
    void ToArrayString(wxArrayString& list);
    wxString ToKeyValueString(wxChar separator);
    luaTable& SetFromKeyValueString(const wxString& text);
    bool SetFromSqlColumns(sqlTable* table, int keyColumn, int valueColumn);
    bool SetFromSqlColumnsByName(sqlTable* table, const wxString& keyName, const wxString& valueName);
    bool AddCircularBufferBytes(advCircularBuffer* buffer, int first, int last);

    // ---------------------------------------------------------------- copying between states
    // mode 0 shares data tables (sqlTable) by pointer, mode 1 gives the
    // target its own copies. A table with an array part and named keys
    // arrives with both.
    bool CopyTo(luaTable& target, int mode);
    bool CopyToStack(lua_State* state, int index, int mode);
    bool CopyFrom(luaTable& source, int mode);
    // Pushes a copy of the table onto its own state and returns a view of
    // it (borrowed: the caller restores the stack top after use); not ready
    // when the table is not. Within one state texts are shared rather than
    // made again: the cheap copy of a record changed on its way and dropped.
    luaTable PushCopy(int mode);
    bool CopyFromStack(lua_State* state, int index, int mode);
    void CopyKeysTo(luaTable& target);

    // ---------------------------------------------------------------- JSON form
    bool ToJSONString(wxString& text, bool formatted);
    // The same as UTF-8 bytes (the form sockets carry), into `out`.
    bool ToJSONBytes(std::string& out, bool formatted);
    wxString GetJSON(bool formatted);
    bool WriteJSON(advCircularBuffer* buffer, bool formatted);
    bool ToJSON(cJSON* node);
    bool ParseJSON(const wxString& text);
    // JSON text given as UTF-8 bytes (the caller checks they are valid UTF-8).
    bool ParseJSONBytes(const char* utf8, size_t length);
    bool ParseJSONBuffer(advCircularBuffer* buffer);
    bool LoadJSONFile(const wxString& path);
    bool FromJSON(const cJSON* node);

    // ---------------------------------------------------------------- XML form
    bool ParseXML(const wxString& text);
    bool FromXmlDocument(const wxXmlDocument& document);
    bool FromXmlNode(const wxXmlNode* element);
    bool ToXmlDocument(wxXmlDocument& document);
    bool ToXmlNode(wxXmlNode* element);
    bool ToXMLString(wxString& text);
    wxString GetXML();
    bool SaveXML(const wxString& path, int indent);

    // ---------------------------------------------------------------- table form of an sqlTable
    // ---------------------------------------------------------------- HTTP request parameters (sqlCURLParams)
    // Every pair of the record, key and value as ToString gives them, in the
    // language's traversal order: the query parameters of a GET.
    std::vector<std::pair<wxString, wxString>> GetRequestParams();
    // Items 1 to n that are tables, each as its "key" and "value" texts
    // (GetStringOfTableAt): the fields and files of a multipart post.
    std::vector<std::pair<wxString, wxString>> GetRequestParamsOfArray();

    bool FromSqlTable(const sqlTable* table);
    bool ToSqlTable(sqlTable* table);
    sqlTable* ToSqlTableByKey(const wxString& name);
    sqlTable* ToSqlTableFromTables(const wxString& name);
    // Whether the record holds under the name (followed by "<sqlTable>") a
    // table form that ToSqlTableByKey reads without fault: a "columns" list
    // of column lists of at least nine items, and a "rows" list whose rows
    // have one item per column. No assertion: for records from outside.
    bool HasSqlTableForm(const wxString& name);
    int RestoreSqlTables(int index);
    int RestoreSqlTablesAll();

    // ---------------------------------------------------------------- stack-level operations on the record's state
    bool CheckStack(int n);
    int GetTop();
    void SetTop(int top);
    void Pop(int n = 1);
    void PopToTable();
    void PushValue(int i);
    void PushNil();
    void PushBool(bool value);
    void PushInt(int value);
    void PushDouble(double value);
    void PushString(const wxString& value);
    void PushLightUserData(void* value);
    void PushNewTable();
    int PushField(const luaKey& key);
    void PushXmlDocument(advXmlDocument* document);
    void PushXmlNode(wxXmlNode* node);
    void PushSqlBase(sqlBase* base);
    void PushSqlTable(sqlTable* table);
    void PushSqlTableGC(sqlTable* table);
    void PushWnd(wxObject* window);
    int RawGet(int i);
    int RawGetI(int i, int n);
    int RawLen(int i);
    void RawSet(int i);
    void RawSetI(int i, int n);
    void Replace(int i);
    bool Next(int i);
    int PCall(int nargs, int nresults, int handler);
    int GetGlobal(const char* name);
    void SetGlobal(const char* name);
    int Type(int i);
    wxString TypeName(int code);
    bool ToBoolean(int i);
    int ToInteger(int i);
    double ToNumber(int i);
    wxString ToString(int i);
    void* ToUserData(int i);
    wxObject* ToWnd(int i);
    sqlTable* CheckSqlTable(int i);
    void* TestUserData(int i, const char* metatableName);
    bool StackIsBool(int i);
    bool StackIsFunction(int i);
    bool StackIsInteger(int i);
    bool StackIsLightUserData(int i);
    bool StackIsNil(int i);
    bool StackIsNumber(int i);
    bool StackIsString(int i);
    bool StackIsTable(int i);
    bool StackIsUserData(int i);
    void RegisterLibrary(const char* name, const char* metatableName, const luaL_Reg* functions);

private:
    struct BorrowTag
    {
    };
    // A borrowed view without checks (the slot is known to hold a table).
    luaTable(lua_State* state, int absIndex, int reserve, BorrowTag);

    void Release();
    void CopyHandle(const luaTable& other);
    bool OpenOwnState();
    // True when the handle's slot holds a table; asserts otherwise.
    bool Ready();
    // Pushes the raw value under the key (or at position i); returns its type.
    int PushKeyValue(const luaKey& key);
    int PushItem(int i);
    // Stores the value on top under the key, popping it.
    void StoreTop(const luaKey& key);
    // Position checks of the by-position operations.
    bool InArray(int i);
    int InsertTop(int position);
    bool SetTopAt(int position);
    luaTable SubTableOnTop(bool found);
    luaTable PinTop();
    bool ReadSqlTableForm(int index, sqlTable* table);
    bool WriteSqlTableForm(int index, const sqlTable* table);
    // The JSON text (UTF-8) into `out`; false (and `out` empty) on failure.
    bool WriteJSONText(std::string& out, bool formatted);
    static void ReleasePinned(lua_State* thread);

    int m_mode = ModeOwn;
    lua_State* m_state = nullptr;
    int m_reserve = 0;
    int m_index = 0;
};
