// Style contexts filled from Lua tables of style keys ("font_size",
// "align", "background_color_start"...), as report templates and scripts
// write them.
#include <string>
#include <unordered_map>

#include <lua.hpp>
#include <wx/window.h>

#include "advTools.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTools.h"
#include "vpeContext.h"
#include "vpeConvert.h"

namespace
{
using Handler = void (*)(vpeContext& context, lua_State* state, int index);

int Int(lua_State* state, int index, int def = 0)
{
    return luaTools::GetArgInt(state, index, def);
}

// Strings as they are, integers in decimal; anything else is the empty text.
wxString Text(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TNUMBER && !lua_isinteger(state, index)
               ? wxString()
               : luaTools::GetArgString(state, index, wxString());
}

// A Lua "color" value only.
const vpeColor* ColourValue(lua_State* state, int index)
{
    return luaTools::CheckColor(state, index);
}

// A Lua "color" value, else a colour text.
vpeColor Colour(lua_State* state, int index)
{
    if (const vpeColor* colour = ColourValue(state, index))
        return *colour;
    return vpeContext::StringToColour(Text(state, index));
}

bool Flag(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TBOOLEAN)
        return lua_toboolean(state, index) != 0;
    const wxString text = Text(state, index);
    return text == "1" || text == "true";
}

// Whole degrees, truncated toward zero; numeric text accepted.
int Degrees(lua_State* state, int index)
{
    return static_cast<int>(luaTools::GetArgDouble(state, index, 0.0));
}

const std::unordered_map<std::string, Handler>& KeyTable()
{
    static const std::unordered_map<std::string, Handler> keys = {
        {"text", [](vpeContext& c, lua_State* L, int i) { c.SetText(Text(L, i)); }},
        {"type", [](vpeContext& c, lua_State* L, int i) { c.SetType(Int(L, i)); }},
        {"obj_style", [](vpeContext& c, lua_State* L, int i) { c.SetObjStyle(static_cast<uint8_t>(Int(L, i) & 0xFF)); }},
        {"group_id", [](vpeContext& c, lua_State* L, int i) { c.SetGroupId(Int(L, i)); }},
        {"parent_id", [](vpeContext& c, lua_State* L, int i) { c.SetParentId(Int(L, i)); }},
        {"text_color",
         [](vpeContext& c, lua_State* L, int i) {
             if (const vpeColor* colour = ColourValue(L, i))
                 c.SetFontColor(*colour);
         }},
        {"transparent_color",
         [](vpeContext& c, lua_State* L, int i) {
             if (const vpeColor* colour = ColourValue(L, i))
                 c.SetTransparentColor(*colour);
         }},
        {"node",
         [](vpeContext& c, lua_State* L, int i) {
             if (wxXmlNode* node = luaTools::CheckXmlNode(L, i))
                 c.SetNode(node);
         }},
        {"image_type", [](vpeContext& c, lua_State* L, int i) { c.SetImageType(Int(L, i)); }},
        {"image_adjust",
         [](vpeContext& c, lua_State* L, int i) { c.SetImageAdjust(vpeContext::ParseImageAdjust(Text(L, i))); }},
        {"font_name", [](vpeContext& c, lua_State* L, int i) { c.SetFontName(Text(L, i)); }},
        {"font_size", [](vpeContext& c, lua_State* L, int i) { c.SetFontSize(Int(L, i, 9)); }},
        {"font_size_step",
         [](vpeContext& c, lua_State* L, int i) { c.SetFontSize(c.GetFont().size + Int(L, i)); }},
        {"font_orientation", [](vpeContext& c, lua_State* L, int i) { c.SetFontOrientation(Degrees(L, i)); }},
        {"font_adjust",
         [](vpeContext& c, lua_State* L, int i) { c.SetFontAdjust(vpeContext::ParseFontAdjust(Text(L, i))); }},
        {"font_weight",
         [](vpeContext& c, lua_State* L, int i) { c.SetFontWeight(vpeContext::ParseFontWeight(Text(L, i))); }},
        {"font_style",
         [](vpeContext& c, lua_State* L, int i) { c.SetFontStyle(vpeContext::ParseFontStyle(Text(L, i))); }},
        {"font_color",
         [](vpeContext& c, lua_State* L, int i) { c.SetFontColor(vpeContext::StringToColour(Text(L, i))); }},
        {"font_underlined", [](vpeContext& c, lua_State* L, int i) { c.SetFontUnderlined(Flag(L, i)); }},
        {"background_mode",
         [](vpeContext& c, lua_State* L, int i) { c.SetBackgroundMode(vpeContext::ParseBackgroundMode(Text(L, i))); }},
        {"background_color_start",
         [](vpeContext& c, lua_State* L, int i) { c.SetBackgroundColorStart(Colour(L, i)); }},
        {"background_color_end", [](vpeContext& c, lua_State* L, int i) { c.SetBackgroundColorEnd(Colour(L, i)); }},
        {"pen_size", [](vpeContext& c, lua_State* L, int i) { c.SetPenSize(Int(L, i)); }},
        {"pen_style",
         [](vpeContext& c, lua_State* L, int i) { c.SetPenStyle(vpeContext::ParsePenStyle(Text(L, i))); }},
        {"pen_color", [](vpeContext& c, lua_State* L, int i) { c.SetPenColor(Colour(L, i)); }},
        {"width", [](vpeContext& c, lua_State* L, int i) { c.SetWidth(Int(L, i)); }},
        {"height", [](vpeContext& c, lua_State* L, int i) { c.SetHeight(Int(L, i)); }},
        {"x", [](vpeContext& c, lua_State* L, int i) { c.SetX(Int(L, i)); }},
        {"y", [](vpeContext& c, lua_State* L, int i) { c.SetY(Int(L, i)); }},
        {"margin_left", [](vpeContext& c, lua_State* L, int i) { c.SetMarginLeft(Int(L, i), -1); }},
        {"margin_right", [](vpeContext& c, lua_State* L, int i) { c.SetMarginRight(Int(L, i), -1); }},
        {"margin_top", [](vpeContext& c, lua_State* L, int i) { c.SetMarginTop(Int(L, i), -1); }},
        {"margin_bottom", [](vpeContext& c, lua_State* L, int i) { c.SetMarginBottom(Int(L, i), -1); }},
        {"spacing_left", [](vpeContext& c, lua_State* L, int i) { c.SetSpacingLeft(Int(L, i)); }},
        {"spacing_right", [](vpeContext& c, lua_State* L, int i) { c.SetSpacingRight(Int(L, i)); }},
        {"spacing_top", [](vpeContext& c, lua_State* L, int i) { c.SetSpacingTop(Int(L, i)); }},
        {"spacing_bottom", [](vpeContext& c, lua_State* L, int i) { c.SetSpacingBottom(Int(L, i)); }},
        {"align", [](vpeContext& c, lua_State* L, int i) { c.SetAlign(vpeContext::ParseAlign(Text(L, i))); }},
        {"align_horz", [](vpeContext& c, lua_State* L, int i) { c.SetAlignHorz(Int(L, i)); }},
        {"align_vert", [](vpeContext& c, lua_State* L, int i) { c.SetAlignVert(Int(L, i)); }},
        {"border", [](vpeContext& c, lua_State* L, int i) { c.SetBorder(vpeContext::ParseBorder(Text(L, i))); }},
        {"hatch_color",
         [](vpeContext& c, lua_State* L, int i) {
             if (const vpeColor* colour = ColourValue(L, i))
                 c.SetHatchColor(*colour);
         }},
        {"hatch_style", [](vpeContext& c, lua_State* L, int i) { c.SetHatchStyle(Int(L, i)); }},
    };
    return keys;
}

// ---------------------------------------------------------------- window keys
using WindowHandler = void (*)(wxWindow* window, lua_State* state, int index);

// The window's current font changed by `change`, set back on the window.
template <typename Change>
void ChangeFont(wxWindow* window, Change change)
{
    wxFont font = window->GetFont();
    change(font);
    window->SetFont(font);
}

const std::unordered_map<std::string, WindowHandler>& WindowKeyTable()
{
    static const std::unordered_map<std::string, WindowHandler> keys = {
        {"background_color_start",
         [](wxWindow* w, lua_State* L, int i) { w->SetBackgroundColour(vpeToColour(Colour(L, i))); }},
        {"font_color", [](wxWindow* w, lua_State* L, int i) { w->SetForegroundColour(vpeToColour(Colour(L, i))); }},
        {"font_size",
         [](wxWindow* w, lua_State* L, int i) { ChangeFont(w, [&](wxFont& f) { f.SetPointSize(Int(L, i, 9)); }); }},
        {"font_name",
         [](wxWindow* w, lua_State* L, int i) { ChangeFont(w, [&](wxFont& f) { f.SetFaceName(Text(L, i)); }); }},
        {"font_weight",
         [](wxWindow* w, lua_State* L, int i) {
             ChangeFont(w, [&](wxFont& f) { f.SetWeight(vpeWeightToWx(vpeContext::ParseFontWeight(Text(L, i)))); });
         }},
        {"font_style",
         [](wxWindow* w, lua_State* L, int i) {
             ChangeFont(w, [&](wxFont& f) { f.SetStyle(vpeStyleToWx(vpeContext::ParseFontStyle(Text(L, i)))); });
         }},
        {"font_underlined",
         [](wxWindow* w, lua_State* L, int i) { ChangeFont(w, [&](wxFont& f) { f.SetUnderlined(Flag(L, i)); }); }},
    };
    return keys;
}
} // namespace

bool vpeContext::SetWindowFromLuaTable(lua_State* state, int index, wxWindow* window)
{
    if (!advTools::Assert(window != nullptr))
        return false;
    const auto& keys = WindowKeyTable();
    return luaTools::ForEachStringKey(state, index, [&](const std::string& key, int value) {
        auto it = keys.find(key);
        if (it != keys.end())
            it->second(window, state, value);
    });
}

bool vpeContext::SetWindowFromLuaParams(lua_State* state, int index, const char* entry, wxWindow* window)
{
    if (!advTools::Assert(window != nullptr))
        return false;
    return luaTools::ForEachItemTable(state, index, entry,
                                      [&](int table) { SetWindowFromLuaTable(state, table, window); });
}

bool vpeContext::SetFromLuaTable(lua_State* state, int index)
{
    const auto& keys = KeyTable();
    return luaTools::ForEachStringKey(state, index, [&](const std::string& key, int value) {
        auto it = keys.find(key);
        if (it != keys.end())
            it->second(*this, state, value);
    });
}

bool vpeContext::SetFromLuaParams(lua_State* state, int index, const char* entry)
{
    return luaTools::ForEachItemTable(state, index, entry, [&](int table) { SetFromLuaTable(state, table); });
}
