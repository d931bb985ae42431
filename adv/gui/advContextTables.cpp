// advContext: the construction vocabulary (style words, extra-style words,
// kinds and their creators, Lua keys) and the operations over it.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advLedMatrix.h"
#include "advPropertyGrid.h"
#include "advScrolledWindow.h"
#include "advString.h"
#include "advTools.h"
#include "advValidator.h"
#include "luaArgs.h"
#include "luaTools.h"
#include "sqlBase.h"
#include "sqlTable.h"
#include "vpeContext.h"

namespace
{
using LuaSetter = void (*)(advContext& context, lua_State* state, int index);

// One way to create a window: objects that are of classInfo go to create. The rank orders the
// entries, and the sequence, which is the number of entries present at registration, settles equal
// ranks and lets RestoreRegistrations tell old entries from later ones.
struct Creator
{
    int rank;
    int sequence;
    wxClassInfo* classInfo;
    advContext::CreateFunction create;
};

// The state shared by the static methods. InitTables fills the style and Lua key maps, while kinds
// and creators also grow through the Register calls of other libraries.
struct Tables
{
    std::map<wxString, long> styles;
    std::map<wxString, long> stylesEx;
    std::map<wxString, advContext::KindFactory> kinds;
    std::vector<Creator> creators; // by rank, then registration
    std::map<std::string, LuaSetter> luaKeys;
};

// The local static is built on first use, so a registration made while other static objects are
// being set up still finds its tables.
Tables& GetTables()
{
    static Tables tables;
    return tables;
}

wxString Text(lua_State* state, int index)
{
    return luaTools::GetArgString(state, index, wxString());
}

int Int(lua_State* state, int index)
{
    return luaTools::GetArgInt(state, index, 0);
}

// A filter key is off for the Lua false and for "0", "O", "false" and "no".
bool FilterOn(lua_State* state, int index)
{
    // Lua's own truth test serves booleans only, since it takes every string, even "0", for true.
    // Strings are compared below with exact case, so "False" leaves the filter on.
    if (lua_type(state, index) == LUA_TBOOLEAN)
        return lua_toboolean(state, index) != 0;
    const wxString text = Text(state, index);
    return !(text == "0" || text == "O" || text == "false" || text == "no");
}

// The record holds a single filter, so the last filter key applied decides. A key that is off
// clears the filter, even one that another key has set.
void SetFilter(advContext& context, lua_State* state, int index, advCharFilter filter)
{
    context.SetCharFilter(FilterOn(state, index) ? filter : advCHAR_FILTER_NONE);
}

// The words are matched with exact case. The same bit serves several kinds of control: 0x20 is
// CB_DROPDOWN, TB_FLAT, TE_MULTILINE and more, so a word has its meaning only with the control it
// is meant for. Words worth 0, such as ALIGN_LEFT, add no bit but are still accepted as known. The
// map must not stay empty, because InitTables takes a filled one as the sign that it has run.
void FillStyles(std::map<wxString, long>& styles)
{
    styles = {
        {"ALIGN_LEFT", 0},
        {"ALIGN_RIGHT", 0x200},
        {"ALIGN_TOP", 0},
        {"ALIGN_BOTTOM", 0x400},
        {"ALIGN_CENTER_HORIZONTAL", 0x100},
        {"ALIGN_CENTER_VERTICAL", 0x800},
        {"ALIGN_CENTER", 0x900},
        {"BORDER_NONE", 0x200000},
        {"BORDER_RAISED", 0x4000000},
        {"BORDER_SIMPLE", 0x2000000},
        {"BORDER_SUNKEN", 0x8000000},
        {"BORDER_THEME", 0x10000000},
        {"CAPTION", 0x20000000},
        {"CLIP_CHILDREN", 0x400000},
        {"CLOSE_BOX", 0x1000},
        {"FRAME_SHAPED", 0x10},
        {"HSCROLL", 0x40000000},
        {"MAXIMIZE_BOX", 0x200},
        {"MINIMIZE_BOX", 0x400},
        {"RESIZE_BORDER", 0x40},
        {"STAY_ON_TOP", 0x8000},
        {"SYSTEM_MENU", 0x800},
        {"TAB_TRAVERSAL", 0x80000},
        {"TRANSPARENT_WINDOW", 0x100000},
        {"WANTS_CHARS", 0x40000},
        {"CHK_2STATE", 0x4000},
        {"CHK_3STATE", 0x1000},
        {"CB_SIMPLE", 0x4},
        {"SP_WRAP", 0x8000},
        {"SP_ARROW_KEYS", 0x4000},
        {"SP_HORIZONTAL", 0x4},
        {"SP_VERTICAL", 0x8},
        {"CB_SORT", 0x8},
        {"CB_READONLY", 0x10},
        {"CB_DROPDOWN", 0x20},
        {"RB_GROUP", 0x4},
        {"RB_SINGLE", 0x8},
        {"TB_FLAT", 0x20},
        {"TB_HORIZONTAL", 0x4},
        {"TB_VERTICAL", 0x8},
        {"TB_TEXT", 0x100},
        {"PG_AUTO_SORT", 0x10},
        {"PG_BOLD_MODIFIED", 0x40},
        {"PG_DESCRIPTION", 0x2000},
        {"PG_HIDE_CATEGORIES", 0x20},
        {"PG_HIDE_MARGIN", 0x200},
        {"PG_LIMITED_EDITING", 0x800},
        {"PG_SPLITTER_AUTO_CENTER", 0x80},
        {"PG_STATIC_SPLITTER", 0x400},
        {"PG_TOOLTIPS", 0x100},
        {"PG_TOOLBAR", 0x1000},
        {"TE_READONLY", 0x10},
        {"TE_MULTILINE", 0x20},
        {"TE_PROCESS_TAB", 0x40},
        {"TE_RICH", 0x80},
        {"TE_PROCESS_ENTER", 0x400},
        {"TE_PASSWORD", 0x800},
        {"TE_LEFT", 0},
        {"TE_CENTER", 0x100},
        {"TE_RIGHT", 0x200},
        {"HL_CONTEXTMENU", 0x1},
        {"HL_ALIGN_LEFT", 0x2},
        {"HL_ALIGN_RIGHT", 0x4},
        {"HL_ALIGN_CENTER", 0x8},
    };
}

// Maps each key to a lambda without captures, which converts to the plain LuaSetter pointer. The
// index a setter gets is that of the key's value, not of the table. A new key needs only an entry
// here, unless it must be applied after another one, as transColor is in SetFromLuaTable.
void FillLuaKeys(std::map<std::string, LuaSetter>& keys)
{
    keys = {
        {"bitmap", [](advContext& c, lua_State* L, int i) { c.LoadBitmap(Text(L, i)); }},
        {"digit", [](advContext& c, lua_State* L, int i) { SetFilter(c, L, i, advCHAR_FILTER_DIGITS); }},
        {"height", [](advContext& c, lua_State* L, int i) { c.SetHeight(Int(L, i)); }},
        {"icon", [](advContext& c, lua_State* L, int i) { c.SetIcon(Text(L, i)); }},
        {"image", [](advContext& c, lua_State* L, int i) { c.SetImage(Text(L, i)); }},
        {"key", [](advContext& c, lua_State* L, int i) { c.SetKey(Text(L, i)); }},
        {"label", [](advContext& c, lua_State* L, int i) { c.SetLabel(Text(L, i)); }},
        {"lowercase", [](advContext& c, lua_State* L, int i) { SetFilter(c, L, i, advCHAR_FILTER_LOWER); }},
        {"maxlen", [](advContext& c, lua_State* L, int i) { c.SetMaxLength(Int(L, i)); }},
        {"name", [](advContext& c, lua_State* L, int i) { c.SetName(Text(L, i)); }},
        {"node",
         [](advContext& c, lua_State* L, int i) {
             // A value that is no userdata is passed over, and the record keeps the node it has.
             if (lua_type(L, i) == LUA_TUSERDATA)
                 c.SetNode(luaTools::CheckXmlNode(L, i));
         }},
        {"parent",
         [](advContext& c, lua_State* L, int i) {
             // Userdata that holds an object other than a window makes the cast null, which clears
             // the parent; a value of another type leaves it alone.
             if (lua_type(L, i) == LUA_TUSERDATA)
                 c.SetParent(dynamic_cast<wxWindow*>(luaTools::CheckWnd(L, i)));
         }},
        {"size",
         [](advContext& c, lua_State* L, int i) {
             // Starts from the record's present size and stores the result only when the value is
             // a table and the read succeeds.
             wxSize size = c.GetSize();
             if (advTools::Assert(lua_type(L, i) == LUA_TTABLE) && luaTools::GetArgSize(L, i, size))
                 c.SetSize(size);
         }},
        {"sqlTable",
         [](advContext& c, lua_State* L, int i) {
             if (lua_type(L, i) == LUA_TUSERDATA)
                 c.SetSqlTable(luaTools::CheckSqlTable(L, i));
         }},
        {"style", [](advContext& c, lua_State* L, int i) { c.SetStyle(advContext::ParseStyle(Text(L, i))); }},
        {"styleEx", [](advContext& c, lua_State* L, int i) { c.SetStyleEx(advContext::ParseStyleEx(Text(L, i))); }},
        {"transColor",
         [](advContext& c, lua_State* L, int i) {
             // Without a colour the stored one stays. The four bytes are laid out as red, green,
             // blue, alpha for ColourFromRGBA.
             if (const vpeColor* colour = luaTools::CheckColor(L, i))
             {
                 const unsigned char rgba[4] = {colour->red, colour->green, colour->blue, colour->alpha};
                 c.SetTransColour(advTools::ColourFromRGBA(rgba));
             }
         }},
        {"uppercase", [](advContext& c, lua_State* L, int i) { SetFilter(c, L, i, advCHAR_FILTER_UPPER); }},
        {"validator", [](advContext& c, lua_State* L, int i) { c.SetValidatorText(Text(L, i)); }},
        {"value", [](advContext& c, lua_State* L, int i) { c.SetValue(Text(L, i)); }},
        {"visibleColumns", [](advContext& c, lua_State* L, int i) { c.SetVisibleColumns(Text(L, i)); }},
        {"width", [](advContext& c, lua_State* L, int i) { c.SetWidth(Int(L, i)); }},
        {"x", [](advContext& c, lua_State* L, int i) { c.SetX(Int(L, i)); }},
        {"y", [](advContext& c, lua_State* L, int i) { c.SetY(Int(L, i)); }},
    };
}

// Words and numbers separated by '|' or ','; `combine` merges a word's value.
long Parse(const wxString& text, const std::map<wxString, long>& words, long (*combine)(long, long))
{
    // Items are applied from left to right. "CAPTION|16|CLOSE_BOX" first gives 0x20000000, then 16
    // replaces that, then CLOSE_BOX joins it: 0x1010. A number meant as a base therefore has to
    // stand before the words.
    wxArrayString items;
    advString::SplitTwo(items, text, '|', ',', advString::TRIM_BOTH);
    long value = 0;
    for (const wxString& item : items)
    {
        auto it = words.find(item);
        if (it != words.end())
            value = combine(value, it->second);
        else if (item.find_first_not_of("0123456789") == wxString::npos)
        {
            // The limit keeps the number within 32 bits where long is wider. The casts then fold
            // the upper half into negative values, as the record stores its styles in int32_t:
            // 2147483648 becomes -2147483648, and 4294967295 becomes -1, which GetStyle reads as
            // "not set". A larger number is reported and the value so far is kept. Signs and
            // hexadecimal digits fail the test above and are reported as unknown words.
            unsigned long number = 0;
            if (advTools::Assert(item.empty() || (item.ToULong(&number) && number <= 0xFFFFFFFFul)))
                value = static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(number)));
        }
        else
            advTools::Assert(false);
    }
    return value;
}

// Gives each control class a plain function that fits KindFactory. The object has no window until
// CreateWindow is called for it.
template <class T>
wxObject* Make()
{
    return new T();
}

// The cast is not checked here. It holds because CreateWindow calls a creator only after IsKindOf
// has matched, so T must be the class registered together with this function, or a base of it.
template <class T>
bool CreateAs(wxObject* object, const advContext& context)
{
    return static_cast<T*>(object)->CreateFromContext(context);
}
} // namespace

// ---------------------------------------------------------------- tables

void advContext::InitTables()
{
    Tables& tables = GetTables();
    // The style map is the mark for "already done", not the kinds or creators, because another
    // library may have registered some of those before this call.
    if (!tables.styles.empty())
        return;
    FillStyles(tables.styles);
    tables.stylesEx = {
        {"PG_EX_HELP_AS_TOOLTIPS", 0x10000},
        {"PG_EX_MODE_BUTTONS", 0x8000},
        {"PG_EX_MULTIPLE_SELECTION", 0x2000000},
    };
    // Each kind made here also needs a creator below; without one NewByKind would hand out an
    // object that CreateWindow refuses.
    RegisterKind("bannerwindow", &Make<advBannerWindow>);
    RegisterKind("button", &Make<advButton>);
    RegisterKind("checkbox", &Make<advCheckBox>);
    RegisterKind("collapsiblepane", &Make<advCollapsiblePane>);
    RegisterKind("colourpickerctrl", &Make<advColourPickerCtrl>);
    RegisterKind("combobox", &Make<advComboBox>);
    RegisterKind("hyperlinkctrl", &Make<advHyperlinkCtrl>);
    RegisterKind("ledwnd", &Make<advLedWnd>);
    RegisterKind("propertygridmanager", &Make<advPropertyGridManager>);
    RegisterKind("scrolledwindow", &Make<advScrolledWindow>);
    // Ranks of the creation order; the other window libraries register
    // theirs in the gaps (2 panel, 3 radio button, 4 static text, 5 search,
    // 6 search with button, 8 static box, 9 text, 10 text with button,
    // 11 spin, 13 combo table, 14 grids, 15 date, 17 time, 19 tool bar,
    // 22 page editor, 23 page banner, 25 LED matrix).
    RegisterCreator(1, wxCLASSINFO(advButton), &CreateAs<advButton>);
    RegisterCreator(7, wxCLASSINFO(advScrolledWindow), &CreateAs<advScrolledWindow>);
    RegisterCreator(12, wxCLASSINFO(advComboBox), &CreateAs<advComboBox>);
    RegisterCreator(16, wxCLASSINFO(advHyperlinkCtrl), &CreateAs<advHyperlinkCtrl>);
    RegisterCreator(18, wxCLASSINFO(advCheckBox), &CreateAs<advCheckBox>);
    RegisterCreator(20, wxCLASSINFO(advColourPickerCtrl), &CreateAs<advColourPickerCtrl>);
    RegisterCreator(21, wxCLASSINFO(advPropertyGridManager), &CreateAs<advPropertyGridManager>);
    RegisterCreator(24, wxCLASSINFO(advBannerWindow), &CreateAs<advBannerWindow>);
    RegisterCreator(25, wxCLASSINFO(advLedWnd), &CreateAs<advLedWnd>);
    RegisterCreator(26, wxCLASSINFO(advCollapsiblePane), &CreateAs<advCollapsiblePane>);
    // Until this has run the key map is empty, and SetFromLuaTable would pass over every key
    // without a report.
    FillLuaKeys(tables.luaKeys);
}

void advContext::RegisterKind(const wxString& kind, KindFactory factory)
{
    // A null factory is refused here, so NewByKind can call what it finds without a test.
    if (advTools::Assert(!kind.empty() && factory != nullptr))
        GetTables().kinds[kind] = factory;
}

void advContext::RegisterCreator(int rank, wxClassInfo* classInfo, CreateFunction create)
{
    if (!advTools::Assert(classInfo != nullptr && create != nullptr))
        return;
    // An entry counts as the same only if rank, class and function all agree; the same class at
    // another rank is added as a further entry.
    std::vector<Creator>& creators = GetTables().creators;
    // A library installed again registers nothing twice.
    if (std::any_of(creators.begin(), creators.end(), [&](const Creator& c) {
            return c.rank == rank && c.classInfo == classInfo && c.create == create;
        }))
        return;
    // The size works as the next free sequence because entries are removed only by
    // RestoreRegistrations, which drops the highest sequences. Code that removed others would
    // bring duplicate numbers.
    const Creator entry{rank, static_cast<int>(creators.size()), classInfo, create};
    // Inserting at the upper bound keeps the vector sorted without a new sort. With ranks 1, 7 and
    // 12 present, another 7 lands between the old 7 and 12, as its sequence is higher.
    creators.insert(std::upper_bound(creators.begin(), creators.end(), entry,
                                     [](const Creator& a, const Creator& b) {
                                         return a.rank != b.rank ? a.rank < b.rank : a.sequence < b.sequence;
                                     }),
                    entry);
}

bool advContext::HasKind(const wxString& kind)
{
    return GetTables().kinds.count(kind) > 0;
}

advContext::Registrations advContext::SaveRegistrations()
{
    const Tables& tables = GetTables();
    // The kinds are copied whole because a later registration may replace a factory. For the
    // creators a count is enough, as entries are only added and keep their sequence.
    return {tables.kinds, tables.creators.size()};
}

void advContext::RestoreRegistrations(const Registrations& saved)
{
    Tables& tables = GetTables();
    // Brings back replaced factories as well as removing new names. With 10 creators saved, those
    // numbered 0 to 9 stay and number 10 onward go, wherever their rank has put them in the
    // vector.
    tables.kinds = saved.kinds;
    // A creation's sequence is the count of those registered before it.
    std::erase_if(tables.creators,
                  [&](const Creator& creator) { return creator.sequence >= static_cast<int>(saved.creators); });
}

wxObject* advContext::NewByKind(const wxString& kind)
{
    // Looks up with find, since operator[] would add an empty entry for an unknown name and make
    // HasKind answer true for it.
    const auto& kinds = GetTables().kinds;
    auto it = kinds.find(kind);
    return it == kinds.end() ? nullptr : it->second();
}

bool advContext::CreateWindow(wxObject* object) const
{
    if (!advTools::Assert(object != nullptr))
        return false;
    // The first match decides, and its result is returned even when it is false; no later creator
    // is tried. IsKindOf also accepts subclasses, so a subclass with its own creator must come
    // before its base in this order.
    for (const Creator& creator : GetTables().creators)
        if (object->IsKindOf(creator.classInfo))
            return creator.create(object, *this);
    return advTools::Assert(false);
}

long advContext::ParseStyle(const wxString& text)
{
    // Merging by "or" makes a repeated word harmless: ALIGN_RIGHT twice stays 0x200.
    return Parse(text, GetTables().styles, [](long value, long word) { return value | word; });
}

long advContext::ParseStyleEx(const wxString& text)
{
    // Merging by sum equals an "or" while each word appears once, as the values share no bit:
    // 0x10000 and 0x8000 give 0x18000.
    return Parse(text, GetTables().stylesEx, [](long value, long word) { return value + word; });
}

// ---------------------------------------------------------------- Lua

bool advContext::SetFromLuaTable(lua_State* state, int index)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // The index must be known to lie on the stack before lua_type may look at it. With 3 values, 1
    // to 3 and -1 to -3 pass; 0 and pseudo-indices are refused.
    const int top = lua_gettop(state);
    if (!advTools::Assert(index > 0 ? index <= top : index < 0 && -index <= top) ||
        !advTools::Assert(lua_type(state, index) == LUA_TTABLE))
        return false;
    // Walking a table pushes keys and values, which would shift what a negative index refers to.
    // With 3 values on the stack, -1 becomes 3 and stays right, also for the second walk.
    index = lua_absindex(state, index);
    const auto& keys = GetTables().luaKeys;
    // The transparent colour comes after the image, which resets it.
    bool hasColour = false;
    // The first walk applies every known key but transColor, which it only notes. Unknown keys are
    // skipped without a report.
    luaTools::ForEachStringKey(state, index, [&](const std::string& key, int value) {
        if (key == "transColor")
        {
            hasColour = true;
            return;
        }
        auto it = keys.find(key);
        if (it != keys.end())
            it->second(*this, state, value);
    });
    if (hasColour)
        luaTools::ForEachStringKey(state, index, [&](const std::string& key, int value) {
            auto it = keys.find(key);
            if (key == "transColor" && it != keys.end())
                it->second(*this, state, value);
        });
    // True says only that a table was read; a setter that refused its value, such as a bad
    // validator text, does not change the result.
    return true;
}

bool advContext::SetFromLuaParams(lua_State* state, int index, const wxString& wndKey, const wxString& kindKey)
{
    if (!advTools::Assert(state != nullptr))
        return false;
    // These strings must live until the call below returns, because the list passed to it holds
    // pointers into them.
    const std::string generic(wndKey.mb_str(wxConvUTF8));
    const std::string kind(kindKey.mb_str(wxConvUTF8));
    return luaTools::ForEachItemTable(state, index, {generic.c_str(), kind.c_str()},
                                      [&](int table) { SetFromLuaTable(state, table); });
}

advContext& advContext::LoadBitmap(const wxString& name)
{
    // Both pointers change together: m_bitmap may still point at the bitmap just freed, and
    // CopyFrom knows an owned bitmap by the two being equal.
    m_ownedBitmap = std::make_unique<advBitmap>(name, wxBITMAP_TYPE_PNG);
    m_bitmap = m_ownedBitmap.get();
    return *this;
}

// Every failing path returns before SetValidator, so a refused text leaves the held validator in
// place.
bool advContext::SetValidatorText(const wxString& text)
{
    wxArrayString items;
    advString::Split(items, text, '.', advString::TRIM_BOTH);
    // "orders[2].price" splits into "orders[2]" and "price". Any other count of parts has to be
    // one of the fixed words, so "a.b.c" is reported.
    if (items.size() != 2)
    {
        if (!advTools::Assert(text == "ipv4" || text == "port"))
            return false;
        const advValidator address(text == "ipv4" ? advValidator::advVALIDATOR_IPV4 : advValidator::advVALIDATOR_PORT);
        // SetValidator keeps a clone, so the local object may end with this block.
        SetValidator(address);
        return true;
    }
    // No Lua key sets the base, so SetBase has to come before a text that names a table.
    if (!advTools::Assert(m_base != nullptr))
        return false;
    wxString tableName = items[0];
    // A row of -1 means that no row was given, and the table's current record is used below.
    long row = -1;
    const int open = tableName.Find('[');
    const int close = tableName.Find(']', true);
    // An opening bracket at position 0 would leave no table name, so it does not count as a row.
    // Without a proper pair the whole part is taken as the name.
    if (open > 0 && close > open)
    {
        wxString digits = tableName.Mid(static_cast<size_t>(open + 1), static_cast<size_t>(close - open - 1));
        digits.Trim(false);
        // Only the leading digits count: "[ 12x]" gives 12. Empty brackets, text without leading
        // digits and a number too large for long all give row 0.
        const size_t end = digits.find_first_not_of("0123456789");
        digits = digits.Left(end == wxString::npos ? digits.size() : end);
        row = 0;
        if (!digits.empty() && !digits.ToLong(&row))
            row = 0;
        tableName = tableName.Left(static_cast<size_t>(open));
    }
    sqlTable* table = m_base->GetTable(tableName);
    if (!advTools::Assert(table != nullptr))
        return false;
    const wxString& column = items[1];
    // The column is checked before either lookup by name, so a misspelt one is reported here for
    // both the record and the cell.
    if (!advTools::Assert(table->GetIndexColumn(column) >= 0))
        return false;
    sqlData* value = nullptr;
    if (row < 0)
        value = table->GetRecord()->GetValueByName(column);
    else if (advTools::Assert(row < table->GetNbRows()))
        value = table->GetCellDataByName(column, static_cast<int>(row));
    else
        return false;
    if (!advTools::Assert(value != nullptr))
        return false;
    const advValidator bound(value, column, wxString(), 0);
    SetValidator(bound);
    return true;
}
