// Style contexts filled from Lua tables of style keys ("font_size",
// "align", "background_color_start"...), as report templates and scripts
// write them, and the page set-up read from a report's parameters and the
// settings.
#include <string>
#include <unordered_map>

#include <lua.hpp>
#include <wx/window.h>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTable.h"
#include "luaTools.h"
#include "vpeContext.h"
#include "vpeConvert.h"

namespace
{
using Handler = void (*)(vpeContext& context, lua_State* state, int index);

// An integer; a text by its leading digits ("12px" 12, "-30" -30); the
// default for a text without them ("abc") and for any other value.
int Int(lua_State* state, int index, int def = 0)
{
    return luaTools::GetArgIntOr(state, index, def);
}

// Strings as they are, integers in decimal; anything else is the empty text.
wxString Text(lua_State* state, int index)
{
    // Lua keeps whole and fractional numbers as separate subtypes. A float therefore gives the
    // empty text even when its value is whole: 12 becomes "12", while 12.0 and 12.5 become "".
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
    // The Lua colour is tried first because Text would turn such a value into the empty text and
    // lose it. The result is a copy, so nothing keeps a pointer into the Lua state.
    if (const vpeColor* colour = ColourValue(state, index))
        return *colour;
    return vpeContext::StringToColour(Text(state, index));
}

// A Lua boolean counts as it is. Otherwise only the integer 1 and the exact texts "1" and "true"
// are true, so "True", "yes", 2 and the float 1.0 all give false.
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
    // The context stores the angle as a double, but its setter takes an int, so the fraction is
    // dropped here: 45.9 gives 45 and -45.9 gives -45.
    return static_cast<int>(luaTools::GetArgDouble(state, index, 0.0));
}

// Maps each style key to the handler that reads the value at a stack index, converts it and calls
// one setter. Keys are matched exactly, including case. A new style key needs only a new entry
// here, since SetFromLuaTable looks everything up in this table.
const std::unordered_map<std::string, Handler>& KeyTable()
{
    // Built on the first call and shared by every context afterwards. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointer type Handler; whatever a
    // handler needs must come through its three arguments.
    static const std::unordered_map<std::string, Handler> keys = {
        {"text", [](vpeContext& c, lua_State* L, int i) { c.SetText(Text(L, i)); }},
        {"type", [](vpeContext& c, lua_State* L, int i) { c.SetType(Int(L, i)); }},
        {"obj_style", [](vpeContext& c, lua_State* L, int i) { c.SetObjStyle(static_cast<uint8_t>(Int(L, i) & 0xFF)); }},
        {"group_id", [](vpeContext& c, lua_State* L, int i) { c.SetGroupId(Int(L, i)); }},
        {"parent_id", [](vpeContext& c, lua_State* L, int i) { c.SetParentId(Int(L, i)); }},
        {"text_color",
         [](vpeContext& c, lua_State* L, int i) {
             // Writes the same field as "font_color" but takes only a Lua colour value. With any
             // other value, a colour name included, the font colour stays as it was.
             if (const vpeColor* colour = ColourValue(L, i))
                 c.SetFontColor(*colour);
         }},
        {"transparent_color",
         [](vpeContext& c, lua_State* L, int i) {
             // A value that is no Lua colour leaves the transparent colour unchanged instead of
             // falling back to white, as a colour text would.
             if (const vpeColor* colour = ColourValue(L, i))
                 c.SetTransparentColor(*colour);
         }},
        {"node",
         [](vpeContext& c, lua_State* L, int i) {
             // The context keeps the bare pointer and never deletes it, so the XML document that
             // owns the node must outlive every use of it through the context.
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
             // Only a Lua colour value is taken; anything else keeps the current hatch colour.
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
    // GetFont hands back a font object separate from the window's own, so the change has no effect
    // on the window until SetFont below. Starting from the current font lets several keys add up:
    // a size set by one key survives the face set by the next.
    wxFont font = window->GetFont();
    change(font);
    window->SetFont(font);
}

// The key names are a subset of those in KeyTable, so one style table can serve both a page object
// and a window. Keys that only make sense on a page, such as "align" or "pen_size", are simply not
// found here.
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
             // Two conversions are needed: the word first becomes the context's own weight code,
             // then that code becomes the window library's weight.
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
    // The handlers use the window without testing it, so it has to be checked before any key is
    // applied.
    if (!advTools::Assert(window != nullptr))
        return false;
    const auto& keys = WindowKeyTable();
    return luaTools::ForEachStringKey(state, index, [&](const std::string& key, int value) {
        // The lookup uses find because the table is const and shared; a key without an entry is
        // skipped without a report.
        auto it = keys.find(key);
        if (it != keys.end())
            it->second(window, state, value);
    });
}

bool vpeContext::SetWindowFromLuaParams(lua_State* state, int index, const char* entry, wxWindow* window)
{
    // Checked here as well as in the inner call, so that a null window gives false even when the
    // array has no elements to visit.
    if (!advTools::Assert(window != nullptr))
        return false;
    // The result of each inner call is dropped: the return value speaks for the walk over the
    // array, not for the single sub-tables.
    return luaTools::ForEachItemTable(state, index, entry,
                                      [&](int table) { SetWindowFromLuaTable(state, table, window); });
}

bool vpeContext::SetFromLuaTable(lua_State* state, int index)
{
    const auto& keys = KeyTable();
    // Keys are applied in the order the walk hands them over. Where two keys write the same field,
    // as "text_color" and "font_color" do, the later one wins. Keys missing from the table leave
    // their fields untouched, so a style table may be partial.
    return luaTools::ForEachStringKey(state, index, [&](const std::string& key, int value) {
        auto it = keys.find(key);
        if (it != keys.end())
            it->second(*this, state, value);
    });
}

bool vpeContext::SetFromLuaParams(lua_State* state, int index, const char* entry)
{
    // Nothing is reset between elements, so values build up on this context. Starting from font
    // size 9, two elements that each hold a "font_size_step" of 2 give 11 and then 13.
    return luaTools::ForEachItemTable(state, index, entry, [&](int table) { SetFromLuaTable(state, table); });
}

// ---------------------------------------------------------------- page set-up

namespace
{
struct PaperEntry
{
    const char* name;
    int code;
};
// Both directions of the conversion walk this one table, so a paper added here is understood when
// loading and written when saving. Names and codes must each stay unique, or a saved paper would
// read back as a different one.
constexpr PaperEntry kPapers[] = {{"a1", 118}, {"a2", 64}, {"a3", 12}, {"a4", 3}, {"a5", 14}, {"a6", 68}};

// One page value: the parameter when it holds an integer (or integer text),
// else the node's attribute (its default when missing, 0 when it is no
// number); false, leaving it, when neither is there.
bool PageValue(luaTable& params, const char* key, const wxXmlNode* node, const char* attribute, const char* def,
               int& value)
{
    // The parameter is tested first, so a report's own value wins over the settings, and it counts
    // even when there is no node.
    if (params.IsInteger(key))
    {
        value = params.GetInt(key);
        return true;
    }
    if (!node)
        return false;
    // The default is passed as text and takes the same conversion as a real attribute: a missing
    // "left" becomes "80" and then 80. ToLong succeeds only if the whole text is a number, so
    // "12mm" gives 0, not 12 and not the default.
    long number = 0;
    value = advXmlDocument::GetAttribute(node, attribute, def).ToLong(&number) ? static_cast<int>(number) : 0;
    return true;
}

// A text parameter, else the node's attribute (empty when missing); false
// when neither is there.
bool PageText(luaTable& params, const char* key, const wxXmlNode* node, const char* attribute, wxString& text)
{
    if (params.IsString(key))
    {
        text = params.GetString(key);
        return true;
    }
    if (!node)
        return false;
    // A missing attribute still counts as found, with empty text. The caller then runs its setter,
    // which turns the empty text into portrait or A4.
    text = advXmlDocument::GetAttribute(node, attribute);
    return true;
}

// The four margins of one set: first page (mode 1) or other pages (mode 2).
void LoadMargins(vpeContext& context, luaTable& params, const wxXmlNode* node, const char* prefix, int mode)
{
    using Setter = vpeContext& (vpeContext::*)(int, int);
    // Ties each side's name to its default and its setter, so one loop serves both margin sets.
    // The name is used twice: as the attribute name, and after the prefix as the parameter key.
    const struct
    {
        const char* side;
        const char* def;
        Setter set;
    } sides[] = {{"left", "80", &vpeContext::SetMarginLeft},
                 {"right", "80", &vpeContext::SetMarginRight},
                 {"top", "150", &vpeContext::SetMarginTop},
                 {"bottom", "150", &vpeContext::SetMarginBottom}};
    for (const auto& side : sides)
    {
        // With the prefix "margin_first_" and the side "left" the key is "margin_first_left",
        // while the attribute read from the node is just "left".
        const std::string key = std::string(prefix) + side.side;
        int value = 0;
        // The setter runs only when a value was found; otherwise the context keeps the margin it
        // had, rather than taking the 0 above.
        if (PageValue(params, key.c_str(), node, side.side, side.def, value))
            (context.*side.set)(value, mode);
    }
}
} // namespace

int vpeContext::PaperCodeFromName(const wxString& name)
{
    for (const PaperEntry& paper : kPapers)
        if (name == paper.name)
            return paper.code;
    // Reached by the empty text and by names in another case as well: "A3" is not "a3" and so
    // gives A4.
    return 3;
}

wxString vpeContext::PaperName(int code)
{
    for (const PaperEntry& paper : kPapers)
        if (code == paper.code)
            return paper.name;
    // A code outside the table is therefore not preserved by saving: it is written as "a4" and
    // comes back as 3.
    return "a4";
}

void vpeContext::LoadPageSetup(luaTable& params)
{
    LoadPageSetup(params, advAppServices::Settings());
}

void vpeContext::LoadPageSetup(luaTable& params, const advXmlDocument* settings)
{
    // Without settings every node is null, and the helpers then take values from the parameters
    // alone.
    const auto node = [settings](const char* path) { return settings ? settings->FindNode(path) : nullptr; };
    // The modes keep the two sets apart: 1 writes only the first-page margins, 2 only those of the
    // other pages, so neither call overwrites the other's result.
    LoadMargins(*this, params, node("main/edition/first_margin"), "margin_first_", 1);
    LoadMargins(*this, params, node("main/edition/margin"), "margin_", 2);
    const wxXmlNode* paper = node("main/edition/paper");
    wxString text;
    // Only the exact word "landscape" gives 2; every other text, the empty one included, gives
    // portrait.
    if (PageText(params, "paper_orientation", paper, "orientation", text))
        SetPaperOrientation(text == "landscape" ? 2 : 1);
    // Reusing the variable is harmless to the result: PageText replaces the text whenever it
    // returns true, and the text is not read otherwise.
    if (PageText(params, "paper_size", paper, "size", text))
        SetPaperSize(PaperCodeFromName(text));
}

void vpeContext::SavePageSetup(advXmlDocument& settings) const
{
    // The page number selects the margin set in the getters: 1 for the first page, any other
    // number for the rest.
    const auto margins = [&](const char* section, int page) {
        // The path starts below "main" here, while LoadPageSetup spells it out as
        // "main/edition/...". The two spellings must be changed together, or saved values will not
        // be found again.
        wxXmlNode* node = settings.GetMainNode(section, true);
        // A section whose node cannot be had is skipped alone; the remaining sections are still
        // written.
        if (!node)
            return;
        advXmlDocument::SetAttribute(node, "left", advString::FromInt(GetMarginLeft(page)));
        advXmlDocument::SetAttribute(node, "right", advString::FromInt(GetMarginRight(page)));
        advXmlDocument::SetAttribute(node, "top", advString::FromInt(GetMarginTop(page)));
        advXmlDocument::SetAttribute(node, "bottom", advString::FromInt(GetMarginBottom(page)));
    };
    margins("edition/first_margin", 1);
    margins("edition/margin", 2);
    if (wxXmlNode* paper = settings.GetMainNode("edition/paper", true))
    {
        // Only code 2 is written as landscape, mirroring the test in LoadPageSetup; any other code
        // is saved as portrait and reads back as 1.
        advXmlDocument::SetAttribute(paper, "orientation", m_paperOrientation == 2 ? "landscape" : "portrait");
        advXmlDocument::SetAttribute(paper, "size", PaperName(m_paperSize));
    }
}
