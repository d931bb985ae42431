// The window library's standard dialogs from scripts: file, folder, font
// and colour dialogs made as window values (shown with ShowModal, read
// afterwards), and the text, number and colour questions asked in one call
// through the program's prompt service, so that tests answer them.
#include <algorithm>
#include <cstdint>
#include <limits>

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>

#include "advContext.h"
#include "advPrompt.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaText.h"
#include "luaWndDetail.h"
#include "vpeConvert.h"

using namespace luaWndDetail;

namespace luaWndDialogs
{
// The parameter table at index 1 as a record whose parent is the calling
// host's window when it names none; false (reported) without any argument
// or when the first is no table.
bool ReadParams(lua_State* L, advContext& context)
{
    if (!advTools::Assert(lua_gettop(L) >= 1 && lua_istable(L, 1)))
        return false;
    context = advContext(L, 1);
    if (!context.GetParent())
        if (luaApp* host = luaApp::GetFromState(L))
            context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    return true;
}

int PushText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
    return 1;
}

// The text argument, or the default when absent or nil.
wxString TextArg(lua_State* L, int index, const wxString& def)
{
    return lua_isnoneornil(L, index) ? def : luaTools::GetArgString(L, index, def);
}

// ------------------------------------------------------------ files and folders
int CreateFileDialog(lua_State* L)
{
    advContext context;
    if (!ReadParams(L, context))
        return Nil(L);
    const wxString message = TextArg(L, 2, wxFileSelectorPromptStr);
    const wxString folder = TextArg(L, 3, wxString());
    const wxString file = TextArg(L, 4, wxString());
    const wxString wildcard = TextArg(L, 5, wxFileSelectorDefaultWildcardStr);
    const long style = lua_isnoneornil(L, 6) ? wxFD_OPEN : luaTools::GetArgInt(L, 6, wxFD_OPEN);
    auto* dialog = new wxFileDialog(context.GetParent(), message, folder, file, wildcard, style, context.GetPosition(),
                                    context.GetSize());
    luaTools::PushWnd(L, dialog);
    return 1;
}

int CreateDirDialog(lua_State* L)
{
    advContext context;
    if (!ReadParams(L, context))
        return 0;
    const wxString message = TextArg(L, 2, wxDirSelectorPromptStr);
    const wxString path = TextArg(L, 3, wxString());
    const long style = lua_isnoneornil(L, 4) ? wxDD_DEFAULT_STYLE : luaTools::GetArgInt(L, 4, wxDD_DEFAULT_STYLE);
    auto* dialog = new wxDirDialog(context.GetParent(), message, path, style, context.GetPosition(), context.GetSize());
    luaTools::PushWnd(L, dialog);
    return 1;
}

// The chosen file's full path (the first one of a several-file dialog).
wxString ChosenFile(const wxFileDialog* dialog)
{
    if (!dialog->HasFlag(wxFD_MULTIPLE))
        return dialog->GetPath();
    wxArrayString paths;
    dialog->GetPaths(paths);
    return paths.empty() ? wxString() : paths[0];
}

int GetDirectory(lua_State* L)
{
    auto* dialog = Arg<wxFileDialog>(L, 1);
    if (lua_gettop(L) != 1 || !dialog)
        return FailNil(L);
    const wxString path = ChosenFile(dialog);
    return PushText(L, path.empty() ? wxString() : wxFileName(path).GetPath());
}

int GetFilename(lua_State* L)
{
    auto* dialog = Arg<wxFileDialog>(L, 1);
    if (lua_gettop(L) != 1 || !dialog)
        return FailNil(L);
    const wxString path = ChosenFile(dialog);
    return PushText(L, path.empty() ? wxString() : wxFileName(path).GetFullName());
}

int GetPath(lua_State* L)
{
    const int top = lua_gettop(L);
    wxObject* object = ArgObject(L, 1);
    if (!(top == 1 || (top == 2 && lua_isboolean(L, 2))))
        return FailNil(L);
    wxString path;
    if (auto* files = luaAppHandles::Cast<wxFileDialog>(object))
        path = ChosenFile(files);
    else if (auto* folders = luaAppHandles::Cast<wxDirDialog>(object))
        path = folders->GetPath();
    else
        return FailNil(L);
    if (top == 1 || lua_toboolean(L, 2))
        path.Replace("\\", "/");
    return PushText(L, path);
}

// ------------------------------------------------------------ fonts and colours
int CreateFontDialog(lua_State* L)
{
    advContext context;
    if (!ReadParams(L, context))
        return 0;
    wxFontData data;
    // Not a font value: the window library's default font.
    if (const vpeFont* font = lua_gettop(L) >= 2 ? luaTools::CheckFont(L, 2) : nullptr)
    {
        const wxFont initial = luaTools::FontOf(*font);
        data.SetInitialFont(initial);
        data.SetChosenFont(initial);
    }
    luaTools::PushWnd(L, new wxFontDialog(context.GetParent(), data));
    return 1;
}

int CreateColorDialog(lua_State* L)
{
    advContext context;
    if (!ReadParams(L, context))
        return 0;
    wxColourData data;
    if (const vpeColor* colour = lua_gettop(L) >= 2 ? luaTools::CheckColor(L, 2) : nullptr)
        data.SetColour(vpeToColour(*colour));
    luaTools::PushWnd(L, new wxColourDialog(context.GetParent(), &data));
    return 1;
}

int GetColor(lua_State* L)
{
    auto* dialog = Arg<wxColourDialog>(L, 1);
    if (!dialog)
        return FailNil(L);
    luaTools::PushColor(L, vpeFromColour(dialog->GetColourData().GetColour()));
    return 1;
}

// A dialog's colour is the user's choice only.
int SetColor(lua_State* L)
{
    return FailNil(L);
}

// ------------------------------------------------------------ one-call questions
// The position argument: a point table, else the mouse position.
wxPoint PlaceArg(lua_State* L, int index)
{
    wxPoint point(-1, -1);
    if (lua_istable(L, index) && !luaTools::GetArgPoint(L, index, point))
        point = wxPoint(-1, -1);
    return point;
}

int GetColorFromUser(lua_State* L)
{
    wxWindow* parent = ArgWindow(L, 1);
    wxColour colour;
    if (const vpeColor* initial = lua_gettop(L) >= 2 ? luaTools::CheckColor(L, 2) : nullptr)
        colour = vpeToColour(*initial);
    if (!advPrompt::Get().ColourEntry(parent, TextArg(L, 3, wxString()), colour) || !colour.IsOk())
        return Nil(L);
    luaTools::PushColor(L, vpeFromColour(colour));
    return 1;
}

int GetTextFromUser(lua_State* L)
{
    wxString value = TextArg(L, 3, wxString());
    advEntryPlace place;
    place.position = PlaceArg(L, 5);
    place.centre = luaTools::GetArgBool(L, 6, true);
    if (!advPrompt::Get().TextEntryAt(ArgWindow(L, 4), TextArg(L, 1, wxString()), TextArg(L, 2, wxString()), value,
                                      place))
        value.clear();
    return PushText(L, value);
}

// An integer argument within 0 .. 2^31-1 (a numeric text or a float with
// no fraction counts); the default when absent or nil, false for anything
// else.
bool NumberArg(lua_State* L, int index, long def, long& out)
{
    if (lua_isnoneornil(L, index))
    {
        out = def;
        return true;
    }
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isInteger);
    if (!isInteger || value < 0 || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<long>(value);
    return true;
}

// Without bounds the whole non-negative range is accepted: the window
// library's dialog would otherwise refuse every entry but 0. The range is
// non-negative because the window library answers -1 for a cancel.
int GetNumberFromUser(lua_State* L)
{
    long value = 0, min = 0, max = std::numeric_limits<int32_t>::max();
    if (!NumberArg(L, 4, 0, value) || !NumberArg(L, 5, 0, min) || !NumberArg(L, 6, max, max) || min > max)
        return advTools::Assert(false), Int(L, -1);
    value = std::clamp(value, min, max);
    advEntryPlace place;
    place.prompt = TextArg(L, 2, wxString());
    place.position = PlaceArg(L, 8);
    long answer = value;
    if (!advPrompt::Get().NumberEntryAt(ArgWindow(L, 7), TextArg(L, 1, wxString()), TextArg(L, 3, wxString()), answer,
                                        min, max, place) ||
        answer < min || answer > max)
        return Int(L, -1);
    return Int(L, answer);
}
} // namespace luaWndDialogs

const luaL_Reg luaWndDetail::kDialogFunctions[] = {
    {"CreateFileDialog", luaWndDialogs::CreateFileDialog},
    {"CreateDirDialog", luaWndDialogs::CreateDirDialog},
    {"GetDirectory", luaWndDialogs::GetDirectory},
    {"GetFilename", luaWndDialogs::GetFilename},
    {"GetPath", luaWndDialogs::GetPath},
    {"CreateFontDialog", luaWndDialogs::CreateFontDialog},
    {"CreateColorDialog", luaWndDialogs::CreateColorDialog},
    {"GetColor", luaWndDialogs::GetColor},
    {"SetColor", luaWndDialogs::SetColor},
    {"GetColorFromUser", luaWndDialogs::GetColorFromUser},
    {"GetTextFromUser", luaWndDialogs::GetTextFromUser},
    {"GetNumberFromUser", luaWndDialogs::GetNumberFromUser},
    {nullptr, nullptr},
};
