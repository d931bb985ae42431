// Property sheets from scripts: the property-grid functions of "wnd" (pages,
// appending rows described as tables, finding rows), the page library
// "propertyGridPage" and the row library "propertyPG". Row and page values
// never own what they hold; the grid deletes its rows and a value made
// before then tests null afterwards.
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/socket.h>

#include "advBitmap.h"
#include "luaAppProperty.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaWndDetail.h"
#include "vpeConvert.h"

using namespace luaWndDetail;

// Named: the window library builds as one unit, and its other files have
// helpers of the same names.
namespace luaWndProperty
{
// A property built from the table at the index, null (reported) when the
// argument is no table or describes no buildable row.
wxPGProperty* PropertyFromArg(lua_State* L, int index)
{
    // Assert serves here as a statement that only raises the report: the comma operator throws its
    // result away and the function goes on to return null, so every caller has to test for null.
    if (!lua_istable(L, index))
        return advTools::Assert(false), nullptr;
    luaTable description(L, index, false);
    return luaTools::NewProperty(description);
}

// Whether the row belongs to one of the manager's pages.
bool OwnsProperty(wxPropertyGridManager* manager, wxPGProperty* property)
{
    // A row that is not attached to a grid has no parent state; the loop condition tests that
    // first, so such a row gives false without looking at any page.
    wxPropertyGridPageState* state = property->GetParentState();
    // A page is itself a page state through one of its base classes. The cast takes the page
    // pointer to that base, so both sides of the comparison point at the same kind of subobject.
    for (size_t i = 0; state && i < manager->GetPageCount(); ++i)
        if (static_cast<wxPropertyGridPageState*>(manager->GetPage(i)) == state)
            return true;
    return false;
}

// The returned 1 is the number of Lua results, which lets a caller end with this call directly.
int Pushed(lua_State* L, wxPGProperty* property)
{
    luaTools::PushProperty(L, property);
    return 1;
}

int PushedPage(lua_State* L, wxPropertyGridPage* page)
{
    luaTools::PushPropertyGridPage(L, page);
    return 1;
}

// ------------------------------------------------------------ propertyGridPage
int PageAppend(lua_State* L)
{
    wxPropertyGridPage* page = luaTools::CheckPropertyGridPage(L, 1);
    if (!page)
        return FailNil(L);
    // The property is built only once the page is known to exist, so a refused call leaves no
    // property behind that no grid owns.
    wxPGProperty* property = PropertyFromArg(L, 2);
    if (!property)
        return Nil(L);
    return Pushed(L, page->Append(property));
}

// One body serves both directions: ExpandAll(true) opens the rows and ExpandAll(false) closes
// them.
template <bool kExpand>
int PageExpand(lua_State* L)
{
    wxPropertyGridPage* page = luaTools::CheckPropertyGridPage(L, 1);
    if (!page)
        return FailBool(L);
    return Bool(L, page->ExpandAll(kExpand));
}

// ------------------------------------------------------------ propertyPG
wxPGProperty* ArgProperty(lua_State* L)
{
    // A null row is reported here but still returned, so each caller tests it and answers plain
    // nil or false without reporting again.
    wxPGProperty* property = luaTools::CheckProperty(L, 1);
    advTools::Assert(property != nullptr);
    return property;
}

int PushText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
    return 1;
}

int GetLabel(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    return property ? PushText(L, property->GetLabel()) : Nil(L);
}

int GetName(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    return property ? PushText(L, property->GetName()) : Nil(L);
}

// Differs from GetName for a row nested in a composed one: a child "Width" of "Size" has the name
// "Size.Width" but the base name "Width".
int GetBaseName(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    return property ? PushText(L, property->GetBaseName()) : Nil(L);
}

int GetValueAsString(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    // Zero passes no format flags, so this is the ordinary text of the value, not the variants
    // asked for with wxPG_FULL_VALUE or wxPG_EDITABLE_VALUE.
    return property ? PushText(L, property->GetValueAsString(0)) : Nil(L);
}

int SetValueFromString(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    const wxString text = luaTools::GetArgString(L, 2, wxString());
    // A missing text argument reads as empty, and empty is refused, so a script cannot clear a row
    // this way. A null row was already reported by ArgProperty and gives plain false.
    if (!property || text.empty())
        return property ? FailBool(L) : Bool(L, false);
    // A value set by the program: the grid shows it but sends no change
    // event (only the user's changes do).
    return Bool(L, property->SetValueFromString(text, wxPG_PROGRAMMATIC_VALUE));
}

int GetInteger(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    if (!property)
        return Nil(L);
    long value = 0;
    wxVariant variant = property->GetValue();
    // An unspecified value is a null variant and is ruled out before converting. Convert also
    // accepts other types than long: a text row holding "12" gives 12, one holding "abc" gives
    // nil.
    if (!advTools::Assert(!variant.IsNull() && variant.Convert(&value)))
        return Nil(L);
    return Int(L, value);
}

int GetFont(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    if (!property)
        return Nil(L);
    const wxVariant variant = property->GetValue();
    wxFont font;
    // The extraction operator expects a variant of exactly this type, so the type name is checked
    // first. For any other row the font stays invalid and the check below turns that into nil.
    if (variant.GetType() == "wxFont")
        font << variant;
    if (!advTools::Assert(font.IsOk()))
        return Nil(L);
    luaTools::PushFont(L, RecordOf(font, wxNullColour));
    return 1;
}

int GetColor(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    if (!property)
        return Nil(L);
    // Colour rows store their value in one of two forms: a bare wxColour, or a
    // wxColourPropertyValue that pairs a colour kind with the colour. Only the colour is kept from
    // the second; any other type leaves it invalid and ends in nil.
    const wxVariant variant = property->GetValue();
    wxColour colour;
    if (variant.GetType() == "wxColour")
        colour << variant;
    else if (variant.GetType() == "wxColourPropertyValue")
    {
        wxColourPropertyValue value;
        value << variant;
        colour = value.m_colour;
    }
    if (!advTools::Assert(colour.IsOk()))
        return Nil(L);
    luaTools::PushColor(L, vpeFromColour(colour));
    return 1;
}

int GetClientObj(lua_State* L)
{
    wxPGProperty* property = ArgProperty(L);
    if (!property)
        return Nil(L);
    // A row without an object is an ordinary case: it gives nil and no assertion is raised.
    vpeObject* object = luaTools::GetPropertyObject(property);
    if (!object)
        return Nil(L);
    luaTools::PushObject(L, object);
    return 1;
}

// The null pair ends the list for Lua, so new entries go above it.
const luaL_Reg kPageLibrary[] = {
    {"Append", PageAppend},
    {"Expand", PageExpand<true>},
    {"Collapse", PageExpand<false>},
    {nullptr, nullptr},
};

const luaL_Reg kPropertyLibrary[] = {
    {"GetLabel", GetLabel},
    {"GetName", GetName},
    {"GetBaseName", GetBaseName},
    {"GetValueAsString", GetValueAsString},
    {"SetValueFromString", SetValueFromString},
    {"GetInteger", GetInteger},
    {"GetFont", GetFont},
    {"GetColor", GetColor},
    {"GetClientObj", GetClientObj},
    {nullptr, nullptr},
};
} // namespace luaWndProperty

using namespace luaWndProperty;

// ------------------------------------------------------------ wnd
int luaWndDetail::PropertyAppendIn(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    // With fewer than three arguments the parent stays null and the call is refused. Ownership is
    // checked before the new row is built, so a parent from another manager costs no orphaned
    // property.
    wxPGProperty* parent = lua_gettop(L) >= 3 ? luaTools::CheckProperty(L, 2) : nullptr;
    if (!manager || !parent || !OwnsProperty(manager, parent))
        return FailNil(L);
    wxPGProperty* property = PropertyFromArg(L, 3);
    if (!property)
        return Nil(L);
    return Pushed(L, manager->AppendIn(parent, property));
}

int luaWndDetail::PropertyGet(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    const wxString name = luaTools::GetArgString(L, 2, wxString());
    if (!manager || name.empty())
        return FailNil(L);
    // Pages are searched in order, so when two pages hold a row of the same name the one on the
    // earlier page is returned.
    for (size_t i = 0; i < manager->GetPageCount(); ++i)
        if (wxPGProperty* property = manager->GetPage(i)->GetPropertyByName(name))
            return Pushed(L, property);
    return FailNil(L);
}

int luaWndDetail::PropertyGetPage(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    if (!manager)
        return FailNil(L);
    int index = -1;
    // The exact Lua type decides, without Lua's number and string coercion: 2 is an index, "2" is
    // a page name, and the float 2.0 is refused.
    if (lua_type(L, 2) == LUA_TNUMBER && lua_isinteger(L, 2))
        index = static_cast<int>(lua_tointeger(L, 2));
    else if (lua_type(L, 2) == LUA_TSTRING)
        index = manager->GetPageByName(luaTools::GetArgString(L, 2, wxString()));
    else
        return FailNil(L);
    // Indexes start at zero, so three pages allow 0 to 2. An unknown name arrives here as -1 and
    // gives nil the same way.
    if (index < 0 || index >= static_cast<int>(manager->GetPageCount()))
        return Nil(L);
    return PushedPage(L, manager->GetPage(index));
}

int luaWndDetail::PropertyAddPage(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    // The table may be left out or nil; the page then gets an empty label and an empty bitmap
    // bundle. Any other type is refused.
    if (!manager || (lua_gettop(L) >= 2 && !lua_istable(L, 2) && !lua_isnil(L, 2)))
        return FailNil(L);
    wxString label;
    wxBitmap bitmap;
    if (lua_istable(L, 2))
    {
        luaTable params(L, 2, false);
        label = params.GetString("label", wxString());
        const wxString picture = params.GetString("bitmap", wxString());
        if (!picture.empty())
            bitmap = advBitmap(picture, wxBITMAP_TYPE_PNG);
    }
    return PushedPage(L, manager->AddPage(label, wxBitmapBundle(bitmap)));
}

int luaWndDetail::AppendProperty(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    if (!manager)
        return FailNil(L);
    wxPGProperty* property = PropertyFromArg(L, 2);
    if (!property)
        return Nil(L);
    // The manager appends to its selected page; a script that wants another page uses that page's
    // own Append.
    return Pushed(L, manager->Append(property));
}

int luaWndDetail::EventGetProperty(lua_State* L)
{
    // The cast of a null event is null too, so a missing event, one of another class and one that
    // carries no row all end in the same refusal.
    auto* event = dynamic_cast<wxPropertyGridEvent*>(luaAppHandles::CheckEvent(L, 1));
    wxPGProperty* property = event ? event->GetProperty() : nullptr;
    if (!property)
        return FailNil(L);
    return Pushed(L, property);
}

int luaWndDetail::EventGetSocket(lua_State* L)
{
    auto* event = dynamic_cast<wxSocketEvent*>(luaAppHandles::CheckEvent(L, 1));
    wxSocketBase* socket = event ? event->GetSocket() : nullptr;
    if (!socket)
        return FailNil(L);
    luaAppHandles::Push(L, luaAppHandles::kMetaSocket, socket);
    return 1;
}

void luaWndDetail::OpenPropertyLibraries(lua_State* L)
{
    // The metatable named here is the one tied to page values, and the next to row values, so the
    // functions must go with the matching kind: each checks its first argument as that kind.
    luaTools::RegisterLibrary(L, "propertyGridPage", luaAppHandles::kMetaPropertyGridPage, kPageLibrary);
    luaTools::RegisterLibrary(L, "propertyPG", luaAppHandles::kMetaProperty, kPropertyLibrary);
}
