// Property-grid rows described by scripts as Lua tables: the keys "kind",
// "label", "name", "value", "choices" and "obj" build one property of the
// window library (see NewProperty). Main thread only.
#pragma once

class luaTable;
class wxPGProperty;

namespace luaTools
{
// A new property built from the description table; the caller owns it until
// a grid takes it. An empty, unknown or unbuildable kind ("size", "point")
// is reported by an assertion and gives null. A page object under "obj"
// becomes the property's client data.
wxPGProperty* NewProperty(luaTable& description);
} // namespace luaTools
