// The construction record of every window of the program: parent, id,
// geometry, style words, name, texts, images, limits, validator and the data
// the window is bound to, gathered in one value that is filled step by step
// (setters, a Lua table, a template) and handed to a window whole. A window
// takes what it needs while it is created and keeps no pointer to the record.
//
// The record also owns the construction vocabulary: the style words, the
// kinds (names by which templates and scripts ask for a control) and the Lua
// keys. Each window library registers its own kinds and creators
// (RegisterKind, RegisterCreator); InitTables registers those of this one.
//
// Main thread only.
#pragma once

#include <map>
#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

struct lua_State;
class sqlBase;
class sqlTable;
class wxClassInfo;
class wxValidator;
class wxWindow;
class wxXmlNode;

// Character filters of text entry controls.
enum advCharFilter
{
    advCHAR_FILTER_NONE = 0,
    advCHAR_FILTER_UPPER = 1,
    advCHAR_FILTER_LOWER = 2,
    advCHAR_FILTER_DIGITS = 3
};

class advContext : public wxObject
{
public:
    // A kind's factory: the object made with its default constructor, no window yet.
    using KindFactory = wxObject* (*)();
    // Creates the window of an object of the registered class from the record.
    using CreateFunction = bool (*)(wxObject* object, const advContext& context);

    advContext();
    advContext(const advContext& other);
    advContext& operator=(const advContext& other);
    // Defaults, then the keys of the Lua table at the index.
    advContext(lua_State* state, int index);
    ~advContext() override;

    // Every field back to its default (texts emptied, validator and owned bitmap released).
    void Reset();
    // Copies the source through its getters: a record without name becomes
    // named like the library's anonymous controls; the validator is cloned;
    // a bitmap the source owns is copied into one this record owns.
    void CopyFrom(const advContext& other);

    // ---------------------------------------------------------------- fields
    wxWindow* GetParent() const { return m_parent; }
    advContext& SetParent(wxWindow* parent) { m_parent = parent; return *this; }
    int GetId() const { return m_id; }
    advContext& SetId(int id) { m_id = id; return *this; }
    wxPoint GetPosition() const { return wxPoint(m_x, m_y); }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    advContext& SetPosition(const wxPoint& point) { m_x = point.x; m_y = point.y; return *this; }
    advContext& SetX(int x) { m_x = x; return *this; }
    advContext& SetY(int y) { m_y = y; return *this; }
    wxSize GetSize() const { return wxSize(m_width, m_height); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    advContext& SetSize(const wxSize& size) { m_width = size.x; m_height = size.y; return *this; }
    advContext& SetSizeWH(int width, int height) { m_width = width; m_height = height; return *this; }
    advContext& SetWidth(int width) { m_width = width; return *this; }
    advContext& SetHeight(int height) { m_height = height; return *this; }
    // The stored word, or `def` when it is -1 (the control's own default).
    long GetStyle(long def) const { return m_style == -1 ? def : m_style; }
    advContext& SetStyle(long style) { m_style = static_cast<int32_t>(style); return *this; }
    long GetStyleEx(long def) const { return m_styleEx == -1 ? def : m_styleEx; }
    advContext& SetStyleEx(long style) { m_styleEx = static_cast<int32_t>(style); return *this; }
    // The stored name, or `def` (the control's class name) when it is empty.
    wxString GetName(const wxString& def) const { return m_name.empty() ? def : m_name; }
    advContext& SetName(const wxString& name) { m_name = name; return *this; }
    wxString GetLabel() const { return m_label; }
    advContext& SetLabel(const wxString& label) { m_label = label; return *this; }
    wxString GetValue() const { return m_value; }
    advContext& SetValue(const wxString& value) { m_value = value; return *this; }
    wxString GetKey() const { return m_key; }
    advContext& SetKey(const wxString& key) { m_key = key; return *this; }
    wxXmlNode* GetNode() const { return m_node; }
    advContext& SetNode(wxXmlNode* node) { m_node = node; return *this; }
    // A ready bitmap, not owned (except one loaded by the Lua key "bitmap").
    wxBitmap* GetBitmap() const { return m_bitmap; }
    advContext& SetBitmap(wxBitmap* bitmap);
    wxString GetImage() const { return m_image; }
    // The image name and its transparent colour in one step.
    advContext& SetImage(const wxString& image, const wxColour& transparent = *wxBLACK);
    wxColour GetTransColour() const { return m_transColour; }
    advContext& SetTransColour(const wxColour& colour) { m_transColour = colour; return *this; }
    wxString GetIcon() const { return m_icon; }
    advContext& SetIcon(const wxString& icon) { m_icon = icon; return *this; }
    int GetDirection() const { return m_direction; }
    advContext& SetDirection(int direction) { m_direction = direction; return *this; }
    int GetMin() const { return m_min; }
    advContext& SetMin(int min) { m_min = min; return *this; }
    int GetMax() const { return m_max; }
    advContext& SetMax(int max) { m_max = max; return *this; }
    // The held validator, else the library's default one (create calls clone it).
    const wxValidator& GetValidator() const;
    bool HasValidator() const { return m_validator != nullptr; }
    // Keeps a clone of the given validator (none when it does not clone into
    // a validator); the given one stays the caller's.
    advContext& SetValidator(const wxValidator* validator);
    advContext& SetValidator(const wxValidator& validator) { return SetValidator(&validator); }
    advCharFilter GetCharFilter() const { return m_charFilter; }
    advContext& SetCharFilter(advCharFilter filter) { m_charFilter = filter; return *this; }
    int GetMaxLength() const { return m_maxLength; }
    advContext& SetMaxLength(int length) { m_maxLength = length; return *this; }
    sqlTable* GetSqlTable() const { return m_table; }
    advContext& SetSqlTable(sqlTable* table) { m_table = table; return *this; }
    wxString GetColumn() const { return m_column; }
    advContext& SetColumn(const wxString& column) { m_column = column; return *this; }
    // The name of column i of the bound table (reported without a table).
    advContext& SetColumnByIndex(int index);
    // The display column; empty stands for the value column.
    wxString GetColumnLabel() const { return m_columnLabel.empty() ? m_column : m_columnLabel; }
    advContext& SetColumnLabel(const wxString& column) { m_columnLabel = column; return *this; }
    advContext& SetColumnLabelByIndex(int index);
    wxString GetVisibleColumns() const { return m_visibleColumns; }
    advContext& SetVisibleColumns(const wxString& columns) { m_visibleColumns = columns; return *this; }
    sqlBase* GetBase() const { return m_base; }
    advContext& SetBase(sqlBase* base) { m_base = base; return *this; }

    // ---------------------------------------------------------------- vocabulary (advContextTables.cpp)
    // Builds the style words, the extra-style words, this library's kinds and
    // the Lua keys once; later calls do nothing.
    static void InitTables();
    // A style text: words of the table and decimal numbers separated by '|'
    // or ','; a number replaces what came before it; anything else is
    // reported and skipped. The empty text gives 0.
    static long ParseStyle(const wxString& text);
    // The same with the extra-style words, whose values add up.
    static long ParseStyleEx(const wxString& text);
    // Adds (or replaces) a kind of another window library.
    static void RegisterKind(const wxString& kind, KindFactory factory);
    // Adds the creation of objects of a class: classes are tested by rank,
    // then in registration order, and the first one the object belongs to
    // creates it (a subclass registers before its base at the same rank).
    // The same registration made again is ignored.
    static void RegisterCreator(int rank, wxClassInfo* classInfo, CreateFunction create);
    // Both for a wrapper class T (default constructor, CreateFromContext):
    // the kind (none when empty) and the creation at the rank.
    template <class T>
    static void RegisterWrapper(const wxString& kind, int rank)
    {
        if (!kind.empty())
            RegisterKind(kind, []() -> wxObject* { return new T(); });
        RegisterCreator(rank, wxCLASSINFO(T),
                        [](wxObject* object, const advContext& context)
                        { return static_cast<T*>(object)->CreateFromContext(context); });
    }
    static bool HasKind(const wxString& kind);
    // The registrations as they stand, to go back to: the kinds and
    // creations registered after it are taken out again (a test that
    // registers another library's kinds for its own cases only).
    struct Registrations
    {
        std::map<wxString, KindFactory> kinds;
        size_t creators = 0;
    };
    static Registrations SaveRegistrations();
    static void RestoreRegistrations(const Registrations& saved);
    // A new uncreated control for a kind name (exact case), else null.
    static wxObject* NewByKind(const wxString& kind);
    // Creates the window of the object from this record; false (reported)
    // for a null object or one of no registered class.
    bool CreateWindow(wxObject* object) const;

    // Applies the Lua keys of the table at the index; false (reported) when
    // it is no table.
    bool SetFromLuaTable(lua_State* state, int index);
    // For each item of the array at the index: its sub-table under
    // `wndKey`, then the one under `kindKey`.
    bool SetFromLuaParams(lua_State* state, int index, const wxString& wndKey, const wxString& kindKey);
    // The "validator" key: "table.column", "table[row].column" (bound to
    // a cell of a table of the record's base) or "ipv4".
    bool SetValidatorText(const wxString& text);
    // Loads the named picture (PNG) into a bitmap the record owns.
    advContext& LoadBitmap(const wxString& name);

private:
    wxWindow* m_parent = nullptr;
    int32_t m_id = -1;
    int32_t m_x = -1, m_y = -1;
    int32_t m_width = -1, m_height = -1;
    int32_t m_style = -1;
    int32_t m_styleEx = -1;
    wxString m_name;
    wxString m_label;
    wxString m_value;
    wxString m_key;
    wxXmlNode* m_node = nullptr;
    wxBitmap* m_bitmap = nullptr;
    std::unique_ptr<wxBitmap> m_ownedBitmap; // the Lua key "bitmap"
    wxString m_image;
    wxColour m_transColour;
    wxString m_icon;
    int32_t m_direction = wxLEFT;
    int32_t m_min = 0;
    int32_t m_max = 100;
    std::unique_ptr<wxValidator> m_validator;
    advCharFilter m_charFilter = advCHAR_FILTER_NONE;
    int32_t m_maxLength = -1;
    sqlTable* m_table = nullptr;
    wxString m_column;
    wxString m_columnLabel;
    wxString m_visibleColumns;
    sqlBase* m_base = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advContext);
};
