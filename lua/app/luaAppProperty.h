// Property-grid rows described by scripts as Lua tables: the keys "kind",
// "label", "name", "value", "choices" and "obj" build one property of the
// window library (see NewProperty). Main thread only.
#pragma once

struct lua_State;
class luaTable;
class vpeObject;
class wxPGProperty;
class wxPropertyGridPage;

namespace luaTools
{
// A new property built from the description table; the caller owns it until
// a grid takes it. An empty, unknown or unbuildable kind ("size", "point")
// is reported by an assertion and gives null. A page object under "obj"
// becomes the property's client data.
wxPGProperty* NewProperty(luaTable& description);

// Property values ("metatable_propertyPG"). A property carries a small guard
// as its client object (attached when it is first pushed, or when it is
// built): the grid deletes it with the property, and from then on every
// value made before tests null. A property that already holds another
// client object cannot be guarded: reported, and nil is pushed.
void PushProperty(lua_State* state, wxPGProperty* property);
wxPGProperty* CheckProperty(lua_State* state, int index);
// The page object given under "obj" when the property was built, null when
// none was given or that object is gone since.
vpeObject* GetPropertyObject(const wxPGProperty* property);

// Page values ("metatable_propertyGridPage"): the page is an event handler
// of the window library and retires its values when it is destroyed.
void PushPropertyGridPage(lua_State* state, wxPropertyGridPage* page);
wxPropertyGridPage* CheckPropertyGridPage(lua_State* state, int index);
} // namespace luaTools
