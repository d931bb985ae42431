// The Lua libraries "color", "font" and "pen": value handles holding a copy
// of the page model's colour, font and pen records, which scripts make and
// change and hand to the page-engine and window libraries. Every push makes
// a new copy; changing a handle never changes the object it was read from.
//
// No function raises a Lua error: a refused call is reported as a
// consistency check and returns the function's failure value.
#pragma once

#include <wx/string.h>

struct lua_State;
struct vpeColor;
struct vpeFont;
struct vpePen;
class luaTable;

class luaGraphics
{
public:
    // Installs the libraries at their registration point, so that every
    // state the hosts build from then on carries them (the standalone state
    // does not open them). Called once at start-up.
    static void Install();
    // Registers the globals "color", "font" and "pen" (also their metatables).
    static void Open(lua_State* state);
};

namespace luaTools
{
void PushColor(lua_State* state, const vpeColor& colour);
// The font handle owns its copy of the face name (released by its collector).
void PushFont(lua_State* state, const vpeFont& font);
void PushPen(lua_State* state, const vpePen& pen);
// The record inside a handle of that kind at the index, else null (also for
// an index above the top). CheckColor is in luaTools.h.
vpeFont* CheckFont(lua_State* state, int index);
vpePen* CheckPen(lua_State* state, int index);
// The record inside the handle stored under a key of a record, else null.
vpeColor* GetRecordColor(luaTable& record, const wxString& key);
vpeFont* GetRecordFont(luaTable& record, const wxString& key);
vpePen* GetRecordPen(luaTable& record, const wxString& key);
} // namespace luaTools
