/*
 * Keeps colours, fonts and pens as Lua userdata and lets scripts create, read, change and compare
 * them. PushValue copies a record into a new block and gives it the metatable of its kind; the
 * Check functions recognise a block by that metatable and return a pointer into it, so a setter
 * changes the script's own object. Only a font holds something to release, its face name, so only
 * fonts have a collector, and CheckFont refuses a font already collected. Values may be pushed
 * before Open has registered the libraries, because a missing metatable is made on demand.
 */
#include "luaGraphics.h"

#include <cstring>
#include <new>

#include <lua.hpp>

#include "advString.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaLibraries.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlData.h"
#include "vpeContext.h"

namespace
{
using namespace luaCore;

// These names tie the parts together: pushing, checking and registering a kind must use the same
// one, or its values are no longer recognised.
constexpr const char kMetaColor[] = "metatable_color";
constexpr const char kMetaFont[] = "metatable_font";
constexpr const char kMetaPen[] = "metatable_pen";

// Wraps instead of clamping: 256 gives 0, 300 gives 44 and -1 gives 255.
uint8_t Low8(long long value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

// A font's face name is released once: by the collector, or earlier when a
// script calls __gc itself, after which the handle holds no font. The
// handle's user value records it.
int Collect(lua_State* L)
{
    // Null once the font is marked as released, so a second run does nothing.
    if (vpeFont* font = luaTools::CheckFont(L, 1))
    {
        // Only the destructor runs, because the block itself belongs to Lua and must not be
        // deleted. The mark set next is what CheckFont looks for.
        font->~vpeFont();
        lua_pushboolean(L, 1);
        lua_setiuservalue(L, 1, 1);
    }
    return 0;
}

// The metatable of a value kind, made when the library is not opened yet,
// so that a font pushed before still has its collector.
void SetMetatable(lua_State* L, const char* name)
{
    if (luaL_getmetatable(L, name) != LUA_TTABLE)
    {
        // Removes the nil left by the failed lookup, so that the new metatable lies directly above
        // the userdata, as the -2 below requires.
        lua_pop(L, 1);
        luaL_newmetatable(L, name);
        // The collector must be in the metatable before lua_setmetatable: Lua marks an object for
        // finalization only if __gc is present at that moment.
        if (std::strcmp(name, kMetaFont) == 0)
        {
            lua_pushcfunction(L, Collect);
            lua_setfield(L, -2, "__gc");
        }
    }
    lua_setmetatable(L, -2);
}

// Pushes one value, or nothing at all without a state or stack room. The three slots are for the
// userdata, its metatable and, when a font metatable is made, the collector function.
template <class Record> void PushValue(lua_State* L, const char* metatable, const Record& record)
{
    if (!L || !lua_checkstack(L, 3))
        return;
    // Builds a copy inside Lua's block, so later changes by the script do not reach the source
    // record. The one user value starts as nil, which for a font means not released.
    new (lua_newuserdatauv(L, sizeof(Record), 1)) Record(record);
    SetMetatable(L, metatable);
}

// The refusal of the colour readers, which answer a number even then. Since 0 is also a valid
// component, the value alone does not tell a script that its argument was refused.
int RefusedZero(lua_State* L)
{
    advTools::Assert(false);
    return Int(L, 0);
}

// ------------------------------------------------------------------- colour

// "r, g, b" or "r, g, b, a" (leading digits of each part), else a colour
// name or text of the page model.
vpeColor ColourFromText(const wxString& text)
{
    wxArrayString parts;
    advString::Split(parts, text, ',', advString::TRIM_BOTH);
    // With fewer than three parts the whole text goes to the page model, not the parts.
    if (parts.size() < 3)
        return vpeContext::StringToColour(text);
    const auto component = [&parts](size_t i) { return Low8(sqlLong::LeadingInteger(parts[i])); };
    // "300, 20, 30" gives red 44, green 20, blue 30 and alpha 255. A fourth part sets alpha, and
    // further parts are ignored.
    return vpeColor(component(0), component(1), component(2), parts.size() > 3 ? component(3) : 255);
}

// The argument count picks the form: one integer is a packed colour, one string is parsed, and
// three or more are separate components with alpha 255 unless a fourth is given. No argument, two
// arguments or a single value of another type are refused.
int ColorCreate(lua_State* L)
{
    const int count = lua_gettop(L);
    vpeColor colour;
    if (count == 1 && IsInteger(L, 1))
    {
        // 0x00BBGGRR: red in the lowest byte.
        const lua_Integer value = lua_tointeger(L, 1);
        // 0x00FF8040 gives red 64, green 128 and blue 255. Bits above the lowest 24 are ignored
        // and the colour is opaque.
        colour = vpeColor(Low8(value), Low8(value >> 8), Low8(value >> 16), 255);
    }
    else if (count == 1 && lua_type(L, 1) == LUA_TSTRING)
        colour = ColourFromText(luaText::Read(L, 1));
    else if (count >= 3)
        colour = vpeColor(Low8(luaTools::GetArgInt(L, 1, 0)), Low8(luaTools::GetArgInt(L, 2, 0)),
                          Low8(luaTools::GetArgInt(L, 3, 0)), Low8(luaTools::GetArgInt(L, 4, 255)));
    else
        return RefusedNil(L);
    luaTools::PushColor(L, colour);
    return 1;
}

// The member pointer selects the component, so the four readers share one check and one refusal.
int Component(lua_State* L, uint8_t vpeColor::*part)
{
    const vpeColor* colour = luaTools::CheckColor(L, 1);
    return colour ? Int(L, colour->*part) : RefusedZero(L);
}

int ColorRed(lua_State* L)
{
    return Component(L, &vpeColor::red);
}

int ColorGreen(lua_State* L)
{
    return Component(L, &vpeColor::green);
}

int ColorBlue(lua_State* L)
{
    return Component(L, &vpeColor::blue);
}

int ColorAlpha(lua_State* L)
{
    return Component(L, &vpeColor::alpha);
}

int ColorGetRGB(lua_State* L)
{
    const vpeColor* colour = luaTools::CheckColor(L, 1);
    // Packs in the order ColorCreate unpacks: red 64, green 128 and blue 255 give 64 + 32768 +
    // 16711680 = 16744512. Alpha is left out, so a colour rebuilt from this number is opaque.
    return colour ? Int(L, colour->red + 256 * colour->green + 65536 * colour->blue) : RefusedZero(L);
}

// Anything that is not a colour on either side makes the result false.
int ColorEqual(lua_State* L)
{
    const vpeColor* a = luaTools::CheckColor(L, 1);
    const vpeColor* b = luaTools::CheckColor(L, 2);
    return Bool(L, a && b && *a == *b);
}

const luaL_Reg kColorFunctions[] = {{"Create", ColorCreate}, {"Red", ColorRed},       {"Green", ColorGreen},
                                    {"Blue", ColorBlue},     {"Alpha", ColorAlpha},   {"GetRGB", ColorGetRGB},
                                    {"__eq", ColorEqual},    {nullptr, nullptr}};

// --------------------------------------------------------------------- font

int FontCreate(lua_State* L)
{
    luaTools::PushFont(L, vpeFont());
    return 1;
}

// Runs the getter only on a font that still holds its data. The getter pushes the result itself
// and returns how many values it pushed.
template <class Getter> int FontGet(lua_State* L, Getter get)
{
    const vpeFont* font = luaTools::CheckFont(L, 1);
    return font ? get(*font) : RefusedNil(L);
}

int FontGetName(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) {
        luaText::Push(L, f.face);
        return 1;
    });
}

int FontGetSize(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) { return Int(L, f.size); });
}

int FontGetWeight(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) { return Int(L, f.weight); });
}

int FontGetStyle(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) { return Int(L, f.style); });
}

int FontGetAdjust(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) { return Int(L, f.adjust); });
}

int FontGetUnderlined(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) { return Bool(L, f.underlined); });
}

int FontGetColor(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) {
        luaTools::PushColor(L, f.colour);
        return 1;
    });
}

// Truncated toward zero.
int FontGetOrientation(lua_State* L)
{
    return FontGet(L, [L](const vpeFont& f) { return Int(L, static_cast<long long>(f.orientation)); });
}

int FontSetName(lua_State* L)
{
    vpeFont* font = luaTools::CheckFont(L, 1);
    const int type = lua_type(L, 2);
    // A number is accepted as a name too and stored as its text.
    if (!font || (type != LUA_TSTRING && type != LUA_TNUMBER))
        return RefusedFalse(L);
    font->face = luaText::ValueText(L, 2);
    return Bool(L, true);
}

// An integer field set from a Lua integer only (a float is refused).
int FontSetInteger(lua_State* L, int32_t vpeFont::*field)
{
    vpeFont* font = luaTools::CheckFont(L, 1);
    if (!font || !IsInteger(L, 2))
        return RefusedFalse(L);
    // The field's present value is the fallback handed to GetArgInt, so falling back changes
    // nothing.
    const int value = luaTools::GetArgInt(L, 2, font->*field);
    font->*field = value;
    return Bool(L, true);
}

int FontSetSize(lua_State* L)
{
    return FontSetInteger(L, &vpeFont::size);
}

int FontSetWeight(lua_State* L)
{
    return FontSetInteger(L, &vpeFont::weight);
}

int FontSetStyle(lua_State* L)
{
    return FontSetInteger(L, &vpeFont::style);
}

int FontSetAdjust(lua_State* L)
{
    return FontSetInteger(L, &vpeFont::adjust);
}

int FontSetUnderlined(lua_State* L)
{
    vpeFont* font = luaTools::CheckFont(L, 1);
    // The type is tested because lua_toboolean would take a missing argument as false and any
    // number, even 0, as true.
    if (!font || lua_type(L, 2) != LUA_TBOOLEAN)
        return RefusedFalse(L);
    font->underlined = lua_toboolean(L, 2) != 0;
    return Bool(L, true);
}

int FontSetColor(lua_State* L)
{
    vpeFont* font = luaTools::CheckFont(L, 1);
    const vpeColor* colour = luaTools::CheckColor(L, 2);
    if (!font || !colour)
        return RefusedFalse(L);
    // A copy: changing the font's colour later leaves the script's colour object alone, and
    // GetColor likewise pushes a new object.
    font->colour = *colour;
    return Bool(L, true);
}

int FontSetOrientation(lua_State* L)
{
    vpeFont* font = luaTools::CheckFont(L, 1);
    if (!font || !IsInteger(L, 2))
        return RefusedFalse(L);
    // Only integers get in here, though the field is a double. A fraction can therefore come only
    // from a font pushed by C++ code, and FontGetOrientation cuts it off.
    font->orientation = static_cast<double>(lua_tointeger(L, 2));
    return Bool(L, true);
}

// A released font counts as no font, so comparing it gives false.
int FontEqual(lua_State* L)
{
    const vpeFont* a = luaTools::CheckFont(L, 1);
    const vpeFont* b = luaTools::CheckFont(L, 2);
    return Bool(L, a && b && *a == *b);
}

const luaL_Reg kFontFunctions[] = {{"Create", FontCreate},
                                   {"GetName", FontGetName},
                                   {"GetSize", FontGetSize},
                                   {"GetWeight", FontGetWeight},
                                   {"GetStyle", FontGetStyle},
                                   {"GetAdjust", FontGetAdjust},
                                   {"GetUnderlined", FontGetUnderlined},
                                   {"GetColor", FontGetColor},
                                   {"GetOrientation", FontGetOrientation},
                                   {"SetName", FontSetName},
                                   {"SetSize", FontSetSize},
                                   {"SetWeight", FontSetWeight},
                                   {"SetStyle", FontSetStyle},
                                   {"SetAdjust", FontSetAdjust},
                                   {"SetUnderlined", FontSetUnderlined},
                                   {"SetColor", FontSetColor},
                                   {"SetOrientation", FontSetOrientation},
                                   {"__eq", FontEqual},
                                   {"__gc", Collect},
                                   {nullptr, nullptr}};

// ---------------------------------------------------------------------- pen

// Defaults, then "size" and "style" when they read as integers and "color"
// when it holds a colour.
int PenCreate(lua_State* L)
{
    // An argument that is not a table is not refused: the pen simply keeps its defaults. The
    // border is not read from the table and is set through SetBorder.
    vpePen pen;
    if (lua_type(L, 1) == LUA_TTABLE)
    {
        luaTable params(L, 1, false);
        if (params.IsInteger("size"))
            pen.width = params.GetInt("size", pen.width);
        if (params.IsInteger("style"))
            pen.style = params.GetInt("style", pen.style);
        if (const auto colour = static_cast<const vpeColor*>(params.GetUserData("color", kMetaColor)))
            pen.colour = *colour;
    }
    luaTools::PushPen(L, pen);
    return 1;
}

// The pen counterpart of FontGet, with the same contract for the getter.
template <class Getter> int PenGet(lua_State* L, Getter get)
{
    const vpePen* pen = luaTools::CheckPen(L, 1);
    return pen ? get(*pen) : RefusedNil(L);
}

int PenGetSize(lua_State* L)
{
    return PenGet(L, [L](const vpePen& p) { return Int(L, p.width); });
}

int PenGetStyle(lua_State* L)
{
    return PenGet(L, [L](const vpePen& p) { return Int(L, p.style); });
}

int PenGetColor(lua_State* L)
{
    return PenGet(L, [L](const vpePen& p) {
        luaTools::PushColor(L, p.colour);
        return 1;
    });
}

int PenGetBorder(lua_State* L)
{
    // Only the low byte counts, as in PenSetBorder and PenEqual: a pen pushed with border 257
    // reads as 1.
    return PenGet(L, [L](const vpePen& p) { return Int(L, p.border & 0xFF); });
}

// With lowByte the value wraps, so SetBorder with 258 stores 2. Otherwise it must fit in 32 bits:
// SetSize with 2147483648 is refused and the width stays as it was.
int PenSetInteger(lua_State* L, int32_t vpePen::*field, bool lowByte)
{
    vpePen* pen = luaTools::CheckPen(L, 1);
    if (!pen || !IsInteger(L, 2))
        return RefusedFalse(L);
    // Read at full width, so that the range test sees the script's number before any narrowing.
    const lua_Integer value = lua_tointeger(L, 2);
    if (lowByte)
        pen->*field = Low8(value);
    else if (value >= INT32_MIN && value <= INT32_MAX)
        pen->*field = static_cast<int32_t>(value);
    else
        return RefusedFalse(L);
    return Bool(L, true);
}

int PenSetSize(lua_State* L)
{
    return PenSetInteger(L, &vpePen::width, false);
}

int PenSetStyle(lua_State* L)
{
    return PenSetInteger(L, &vpePen::style, false);
}

int PenSetBorder(lua_State* L)
{
    return PenSetInteger(L, &vpePen::border, true);
}

int PenSetColor(lua_State* L)
{
    vpePen* pen = luaTools::CheckPen(L, 1);
    const vpeColor* colour = luaTools::CheckColor(L, 2);
    if (!pen || !colour)
        return RefusedFalse(L);
    pen->colour = *colour;
    return Bool(L, true);
}

int PenEqual(lua_State* L)
{
    const vpePen* a = luaTools::CheckPen(L, 1);
    const vpePen* b = luaTools::CheckPen(L, 2);
    // Borders are compared as PenGetBorder shows them, so 1 and 257 are equal.
    return Bool(L, a && b && a->width == b->width && a->style == b->style && a->colour == b->colour &&
                       (a->border & 0xFF) == (b->border & 0xFF));
}

const luaL_Reg kPenFunctions[] = {{"Create", PenCreate},       {"GetSize", PenGetSize},   {"GetStyle", PenGetStyle},
                                  {"GetColor", PenGetColor},   {"GetBorder", PenGetBorder}, {"SetSize", PenSetSize},
                                  {"SetStyle", PenSetStyle},   {"SetColor", PenSetColor}, {"SetBorder", PenSetBorder},
                                  {"__eq", PenEqual},          {nullptr, nullptr}};
} // namespace

// Only hands over the opener. The metatables and functions of a state are registered when Open is
// called with it.
void luaGraphics::Install()
{
    luaLibraries::Set(luaLibrary::Graphics, &luaGraphics::Open);
}

void luaGraphics::Open(lua_State* state)
{
    luaTools::RegisterLibrary(state, "color", kMetaColor, kColorFunctions);
    luaTools::RegisterLibrary(state, "font", kMetaFont, kFontFunctions);
    luaTools::RegisterLibrary(state, "pen", kMetaPen, kPenFunctions);
}

void luaTools::PushColor(lua_State* state, const vpeColor& colour)
{
    PushValue(state, kMetaColor, colour);
}

// The copy has its own face name, which the collector releases without touching the caller's font.
void luaTools::PushFont(lua_State* state, const vpeFont& font)
{
    PushValue(state, kMetaFont, font);
}

void luaTools::PushPen(lua_State* state, const vpePen& pen)
{
    PushValue(state, kMetaPen, pen);
}

// Returns the font inside the userdata, or null for another kind of value, a released font or a
// full stack. The pointer belongs to Lua and is good only while the script value is alive.
vpeFont* luaTools::CheckFont(lua_State* state, int index)
{
    void* block = TestUserData(state, index, kMetaFont);
    if (!block || !lua_checkstack(state, 1))
        return nullptr;
    // The user value is nil in a new font and a boolean after Collect, so its type alone tells
    // them apart.
    const bool released = lua_getiuservalue(state, index, 1) == LUA_TBOOLEAN;
    // Takes the user value off again, so callers find their arguments where they were.
    lua_pop(state, 1);
    return released ? nullptr : static_cast<vpeFont*>(block);
}

// Unlike a font, a pen has no released state, so the metatable test is enough.
vpePen* luaTools::CheckPen(lua_State* state, int index)
{
    return static_cast<vpePen*>(TestUserData(state, index, kMetaPen));
}

// The result points into the script's own colour object, so writing through it changes what the
// script sees. It is not the caller's to delete.
vpeColor* luaTools::GetRecordColor(luaTable& record, const wxString& key)
{
    return static_cast<vpeColor*>(record.GetUserData(key, kMetaColor));
}

vpeFont* luaTools::GetRecordFont(luaTable& record, const wxString& key)
{
    return static_cast<vpeFont*>(record.GetUserData(key, kMetaFont));
}

vpePen* luaTools::GetRecordPen(luaTable& record, const wxString& key)
{
    return static_cast<vpePen*>(record.GetUserData(key, kMetaPen));
}
