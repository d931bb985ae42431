/*
 * Builds property-grid rows from Lua tables and gives scripts values that stop resolving once the
 * row is deleted. NewProperty chooses the class by the kind string and reads the other keys
 * through luaTable. The PropertyGuard on a property links the rest: PushProperty makes sure one is
 * attached, its destructor retires the address that CheckProperty tests, and GetPropertyObject
 * reads the page object back from it. Page values use no guard and go through tracked handles
 * instead.
 */
#include "luaAppProperty.h"

#include <lua.hpp>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

#include "advHandleTokens.h"
#include "advTools.h"
#include "luaAppFont.h"
#include "luaAppHandles.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "luaTools.h"
#include "vpeContext.h"

namespace
{
constexpr const char kMetaColor[] = "metatable_color";

// The client object of a property that scripts can reach: its deletion with
// the property retires the property's values, and it remembers the token of
// the page object given as "obj" so that a later look-up can tell whether
// that object is still the one given.
class PropertyGuard : public wxClientData
{
public:
    explicit PropertyGuard(const wxPGProperty* property) : m_property(property) {}
    // Replacing the property's client object also deletes the guard, so that too retires the
    // values while the property lives on.
    ~PropertyGuard() override { advHandleTokens::Retire(m_property); }

    void SetObject(void* object)
    {
        // Address and token are kept as a pair, since the address alone cannot show whether the
        // object has gone.
        m_object = object;
        m_objectToken = advHandleTokens::Acquire(object);
    }
    vpeObject* GetObject() const
    {
        return m_object && advHandleTokens::IsCurrent(m_object, m_objectToken) ? static_cast<vpeObject*>(m_object)
                                                                                : nullptr;
    }

private:
    const wxPGProperty* m_property;
    void* m_object = nullptr;
    uint64_t m_objectToken = 0;
};

// The property's guard, attached when it has no client object yet; null when
// another client object is there.
PropertyGuard* GuardOf(wxPGProperty* property)
{
    wxClientData* data = property->GetClientObject();
    if (!data)
    {
        // The property owns the guard from SetClientObject on and deletes it, so nothing here may
        // free it.
        auto* guard = new PropertyGuard(property);
        property->SetClientObject(guard);
        return guard;
    }
    // A client object of another class gives null and is left in place, because replacing it would
    // delete data that belongs to someone else.
    return dynamic_cast<PropertyGuard*>(data);
}
constexpr const char kMetaFont[] = "metatable_font";

// The items 1..n of the "choices" table (nothing when it holds no table),
// each handed to `add` with the choices table as a record.
template <typename Add>
void ForEachChoice(luaTable& description, Add add)
{
    // A missing list is no error: the property is then built without choices.
    if (!description.IsTable("choices"))
        return;
    const int n = description.GetTableCount("choices");
    luaTable choices = description.GetTablePinned("choices", false);
    for (int i = 1; i <= n; ++i)
        add(choices, i);
}

wxArrayString StringChoices(luaTable& description)
{
    wxArrayString texts;
    ForEachChoice(description, [&texts](luaTable& choices, int i) { texts.Add(choices.GetStringAt(i)); });
    return texts;
}

// The value at the description's key when it is a handle of that kind.
void* ValueUserData(luaTable& description, const char* metatable)
{
    return description.GetUserData("value", metatable);
}

void* PageObject(luaTable& description)
{
    lua_State* L = description.GetState();
    // One slot takes the key, which lua_rawget replaces with the value; the other is spare.
    if (!L || !lua_checkstack(L, 2))
        return nullptr;
    lua_pushliteral(L, "obj");
    // A raw read, so no metamethod runs. The key is already pushed, so this relies on GetIndex
    // giving an absolute position.
    lua_rawget(L, description.GetIndex());
    void* object = luaTools::TestHandle(L, -1, "metatable_obj");
    // Restores the stack height; the pointer was taken from the handle before the value is popped.
    lua_pop(L, 1);
    return object;
}
} // namespace

wxPGProperty* luaTools::NewProperty(luaTable& description)
{
    // A missing kind reads as an empty string, matches no branch and ends at the assertion below.
    const wxString kind = description.GetString("kind", wxString());
    const wxString label = description.GetString("label", wxPG_LABEL);
    // wxPG_LABEL as the name tells the library to use the label as the name too.
    const wxString name = description.GetString("name", wxPG_LABEL);
    void* object = PageObject(description);

    wxPGProperty* property = nullptr;
    if (kind == "string" || kind == "password")
    {
        property = new wxStringProperty(label, name, description.GetString("value", wxPG_LABEL));
        if (kind == "password")
            property->ChangeFlag(wxPG_PROP_PASSWORD, true);
    }
    else if (kind == "long_string")
        property = new wxLongStringProperty(label, name, description.GetString("value", wxPG_LABEL));
    else if (kind == "bool")
        property = new wxBoolProperty(label, name, description.GetBool("value", false));
    else if (kind == "integer")
        property = new wxIntProperty(label, name, description.GetInt("value", 0));
    else if (kind == "float")
        property = new wxFloatProperty(label, name, description.GetDouble("value", 0.0));
    else if (kind == "color")
    {
        // A value that is absent or no colour handle gives null, and the property starts white.
        const auto* colour = static_cast<const vpeColor*>(ValueUserData(description, kMetaColor));
        property = new wxColourProperty(
            label, name, colour ? wxColour(colour->red, colour->green, colour->blue, colour->alpha) : *wxWHITE);
    }
    else if (kind == "font")
    {
        const auto* font = static_cast<const vpeFont*>(ValueUserData(description, kMetaFont));
        property = new wxFontProperty(label, name, font ? FontOf(*font) : wxFont());
    }
    else if (kind == "category")
        property = new wxPropertyCategory(label, name);
    else if (kind == "enum")
    {
        wxPGChoices choices;
        ForEachChoice(description, [&choices](luaTable& list, int i) {
            // Each choice must be a pair of text and number; others are skipped without a report.
            // For example {{"A", 10}, "B", {"C", 20}} gives A = 10 and C = 20.
            if (!list.IsTableAt(i) || list.GetTableCountAt(i) != 2)
                return;
            luaTable pair = list.GetTableAtPinned(i);
            choices.Add(pair.GetStringAt(1, wxString()), pair.GetIntAt(2, -1));
        });
        property = new wxEnumProperty(label, name, choices, description.GetInt("value", -1));
    }
    else if (kind == "enum_string")
    {
        wxPGChoices choices;
        // With wxPG_INVALID_VALUE the library numbers a choice by its position, so {"a", "b"}
        // gives a = 0 and b = 1.
        for (const wxString& text : StringChoices(description))
            choices.Add(text, wxPG_INVALID_VALUE);
        property = new wxEditEnumProperty(label, name, choices, description.GetString("value", wxString()));
    }
    else if (kind == "array_string")
        property = new wxArrayStringProperty(label, name, StringChoices(description));
    else if (kind == "directory")
        property = new wxDirProperty(label, name, description.GetString("value", wxString()));
    else if (kind == "image_file")
        property = new wxImageFileProperty(label, name, description.GetString("value", wxString()));
    else if (kind == "multi_choices")
    {
        // Here "value" is a list of texts, not a single one: choices {"a", "b", "c"} with value
        // {"c"} starts with c chosen. Without a table nothing is chosen.
        wxArrayString chosen;
        if (description.IsTable("value"))
        {
            const int n = description.GetTableCount("value");
            luaTable values = description.GetTablePinned("value", false);
            for (int i = 1; i <= n; ++i)
                chosen.Add(values.GetStringAt(i));
        }
        property = new wxMultiChoiceProperty(label, name, StringChoices(description), chosen);
    }

    // Tested before the page object is attached, since the steps below dereference the property.
    if (!advTools::Assert(property != nullptr))
        return nullptr;
    if (object)
    {
        // The object is stored twice: the client data is a bare pointer that says nothing about
        // the object's life, while the guard keeps the token that GetPropertyObject checks.
        property->SetClientData(object);
        // The property is new and has no client object yet, so GuardOf attaches a guard here and
        // does not return null.
        GuardOf(property)->SetObject(object);
    }
    return property;
}

void luaTools::PushProperty(lua_State* state, wxPGProperty* property)
{
    if (!state || !lua_checkstack(state, 1))
        return;
    // GuardOf attaches the guard as part of this test, so it is in place before the handle is
    // made; without it nothing would retire the handle when the property is deleted. A null
    // property gives nil without an assertion.
    if (!property || !advTools::Assert(GuardOf(property) != nullptr))
    {
        lua_pushnil(state);
        return;
    }
    PushHandle(state, luaAppHandles::kMetaProperty, property);
}

wxPGProperty* luaTools::CheckProperty(lua_State* state, int index)
{
    return static_cast<wxPGProperty*>(TestHandle(state, index, luaAppHandles::kMetaProperty));
}

vpeObject* luaTools::GetPropertyObject(const wxPGProperty* property)
{
    // Only looks for a guard and attaches none. A guard that PushProperty added holds no page
    // object, so the result is null for it as well.
    const auto* guard = property ? dynamic_cast<const PropertyGuard*>(property->GetClientObject()) : nullptr;
    return guard ? guard->GetObject() : nullptr;
}

void luaTools::PushPropertyGridPage(lua_State* state, wxPropertyGridPage* page)
{
    PushTrackedHandle(state, luaAppHandles::kMetaPropertyGridPage, page);
}

wxPropertyGridPage* luaTools::CheckPropertyGridPage(lua_State* state, int index)
{
    // The stored pointer is taken as wxObject* first, so that Cast can check the class before
    // narrowing it to a page.
    return luaAppHandles::Cast<wxPropertyGridPage>(
        static_cast<wxObject*>(TestHandle(state, index, luaAppHandles::kMetaPropertyGridPage)));
}
