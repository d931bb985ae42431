// Tool bars, drawing on shaped frames, templates and control identifiers
// of "wnd". Tool bars are classic ones (wxToolBar, advToolBar) or docking
// ones (wxAuiToolBar, advAuiToolBar); a function serving both tries the
// classic kind first. Their tools and items go to scripts as values of
// "toolBarToolBase" and "auiToolBarItem" (luaWndMenu.cpp), which find
// nothing once their bar is gone or no longer holds them.
#include <wx/aui/auibar.h>
#include <wx/toolbar.h>

#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advFrameShaped.h"
#include "advMessage.h"
#include "advPanel.h"
#include "advReservedIds.h"
#include "advScrolledWindow.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaWndDetail.h"
#include "vpeConvert.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

using namespace luaWndDetail;

namespace
{
// ------------------------------------------------------------ tool bars
// The record of the one parameter table, with its parent (the host's
// window when the table names none and `hostParent`); false (reported)
// otherwise.
bool ToolBarContext(lua_State* L, advContext& context, bool hostParent)
{
    if (!advTools::Assert(lua_gettop(L) == 1 && lua_istable(L, 1)))
        return false;
    context = advContext(L, 1);
    if (!context.GetParent() && hostParent)
        if (luaApp* host = luaApp::GetFromState(L))
            context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    return advTools::Assert(context.GetParent() != nullptr);
}

template <typename Bar>
int CreateBar(lua_State* L, bool hostParent)
{
    advContext context;
    if (!ToolBarContext(L, context, hostParent))
        return 0;
    auto* bar = new Bar(context);
    if (!advTools::Assert(bar->GetHandle() != nullptr))
    {
        delete bar;
        return 0;
    }
    luaTools::PushWnd(L, bar);
    return 1;
}

int CreateToolBar(lua_State* L)
{
    return CreateBar<advToolBar>(L, false);
}

int CreateAuiToolBar(lua_State* L)
{
    return CreateBar<advAuiToolBar>(L, true);
}

int AuiIconSize(const wxAuiToolBar* bar)
{
    const auto* own = wxDynamicCast(bar, advAuiToolBar);
    return own ? own->GetBitmapSize() : -1;
}

// The window library's item kinds 0 to 3; any other number a normal tool.
wxItemKind ToolKind(int kind)
{
    return kind >= wxITEM_NORMAL && kind <= wxITEM_DROPDOWN ? static_cast<wxItemKind>(kind) : wxITEM_NORMAL;
}

int AddTool(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    auto* classic = luaAppHandles::Cast<wxToolBar>(object);
    auto* docking = classic ? nullptr : luaAppHandles::Cast<wxAuiToolBar>(object);
    if (lua_gettop(L) < 3 || (!classic && !docking))
        return Nil(L);
    const wxString label = luaTools::GetArgString(L, 2, wxString());
    const advBitmap bitmap(luaTools::GetArgString(L, 3, wxString()), wxBITMAP_TYPE_PNG);
    if (!bitmap.IsOk())
        return Nil(L);
    const wxString help = lua_gettop(L) >= 4 ? luaTools::GetArgString(L, 4, label) : label;
    const wxItemKind kind = ToolKind(luaTools::GetArgInt(L, 5, wxITEM_NORMAL));
    if (classic)
    {
        const wxBitmap fitted = advToolBar::FitIcon(bitmap, ToolIconSize(classic));
        luaAppHandles::PushTool(L, classic->AddTool(wxID_ANY, label, fitted, help, kind));
        return 1;
    }
    const wxBitmap fitted = advToolBar::FitIcon(bitmap, AuiIconSize(docking));
    luaAppHandles::PushAuiToolBarItem(L, docking->AddTool(wxID_ANY, label, fitted, help, kind), docking);
    return 1;
}

int EnableTool(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (lua_gettop(L) < 2)
        return Bool(L, false);
    const int id = luaTools::GetArgId(L, 2, -1);
    const bool enable = luaTools::GetArgBool(L, 3, true);
    if (auto* classic = luaAppHandles::Cast<wxToolBar>(object))
        classic->EnableTool(id, enable);
    else if (auto* docking = luaAppHandles::Cast<wxAuiToolBar>(object))
    {
        docking->EnableTool(id, enable);
        docking->Refresh();
    }
    else
        return Bool(L, false);
    return Bool(L, true);
}

// The control must already be the bar's child: the window library refuses
// (classic) or misplaces (docking) any other.
int AddControl(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    auto* control = lua_gettop(L) >= 2 ? Arg<wxControl>(L, 2) : nullptr;
    if (!control || control->GetParent() != object)
        return Nil(L);
    const wxString label = luaTools::GetArgString(L, 3, wxString());
    if (auto* classic = luaAppHandles::Cast<wxToolBar>(object))
    {
        luaAppHandles::PushTool(L, classic->AddControl(control, label));
        return 1;
    }
    if (auto* docking = luaAppHandles::Cast<wxAuiToolBar>(object))
    {
        luaAppHandles::PushAuiToolBarItem(L, docking->AddControl(control, label), docking);
        return 1;
    }
    return Nil(L);
}

int AddSeparator(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* classic = luaAppHandles::Cast<wxToolBar>(object))
    {
        luaAppHandles::PushTool(L, classic->AddSeparator());
        return 1;
    }
    if (auto* docking = luaAppHandles::Cast<wxAuiToolBar>(object))
    {
        luaAppHandles::PushAuiToolBarItem(L, docking->AddSeparator(), docking);
        return 1;
    }
    return FailNil(L);
}

int AddStretchableSpace(lua_State* L)
{
    auto* classic = Arg<wxToolBar>(L, 1);
    if (!classic)
        return FailNil(L);
    luaAppHandles::PushTool(L, classic->AddStretchableSpace());
    return 1;
}

int AddStretchSpacer(lua_State* L)
{
    auto* docking = Arg<wxAuiToolBar>(L, 1);
    if (!docking)
        return FailNil(L);
    luaAppHandles::PushAuiToolBarItem(L, docking->AddStretchSpacer(luaTools::GetArgInt(L, 2, 1)), docking);
    return 1;
}

// The bar deletes the drop-down menu with its tool: only a menu the script
// owns is given, and it is the script's no longer.
int SetDropdownMenu(lua_State* L)
{
    auto* classic = Arg<wxToolBar>(L, 1);
    wxMenu* menu = lua_gettop(L) == 3 ? luaAppHandles::CheckMenu(L, 3) : nullptr;
    if (!classic || !menu || !IsScriptMenu(L, menu))
        return FailBool(L);
    const int id = luaTools::GetArgId(L, 2, -1);
    if (!classic->FindById(id))
        return Bool(L, false);
    const bool attached = classic->SetDropdownMenu(id, menu);
    if (attached)
        GiveMenu(L, menu);
    return Bool(L, attached);
}

int SetToolDropDown(lua_State* L)
{
    auto* docking = Arg<wxAuiToolBar>(L, 1);
    if (!docking || lua_gettop(L) < 2)
        return FailBool(L);
    docking->SetToolDropDown(luaTools::GetArgId(L, 2, -1), luaTools::GetArgBool(L, 3, false));
    return Bool(L, true);
}

// A picture that does not load leaves the tool as it was.
int SetToolNormalBitmap(lua_State* L)
{
    auto* classic = Arg<wxToolBar>(L, 1);
    wxToolBarToolBase* tool = lua_gettop(L) > 2 ? luaAppHandles::CheckTool(L, 2) : nullptr;
    if (!classic || !tool || tool->GetToolBar() != classic)
        return Bool(L, false);
    const advBitmap bitmap(luaTools::GetArgString(L, 3, wxString()), wxBITMAP_TYPE_PNG);
    if (!bitmap.IsOk())
        return Bool(L, false);
    classic->SetToolNormalBitmap(tool->GetId(), advToolBar::FitIcon(bitmap, ToolIconSize(classic)));
    classic->Realize();
    return Bool(L, true);
}

int Realize(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* classic = luaAppHandles::Cast<wxToolBar>(object))
        return Bool(L, classic->Realize());
    if (auto* docking = luaAppHandles::Cast<wxAuiToolBar>(object))
        return Bool(L, docking->Realize());
    return FailBool(L);
}

// ------------------------------------------------------------ drawing on shaped frames
// The font and colour of a style table of the page engine's keys applied
// to a fresh style context: face and size, bold for the bold weight (92).
void StyleFont(lua_State* L, int index, wxFont& font, wxColour& colour)
{
    vpeContext style(1);
    if (lua_istable(L, index))
        style.SetFromLuaTable(L, index);
    const vpeFont& record = style.GetFont();
    font = wxFont(wxFontInfo(record.size > 0 ? record.size : 9).FaceName(record.face).Bold(record.weight == 92));
    colour = vpeToColour(record.colour);
}

int DrawBackground(lua_State* L)
{
    auto* frame = Arg<advFrameShaped>(L, 1);
    if (!frame)
        return FailNil(L);
    frame->DrawBackground();
    return Bool(L, true);
}

int DrawLabel(lua_State* L)
{
    auto* frame = Arg<advFrameShaped>(L, 1);
    if (!frame || lua_gettop(L) <= 6)
        return FailNil(L);
    wxFont font;
    wxColour colour;
    StyleFont(L, 3, font, colour);
    frame->DrawLabel(luaTools::GetArgString(L, 2, wxString()), font, colour, luaTools::GetArgInt(L, 4, 0),
                     luaTools::GetArgInt(L, 5, 0), luaTools::GetArgInt(L, 6, 0), luaTools::GetArgInt(L, 7, 0),
                     luaTools::GetArgInt(L, 8, 0));
    return Bool(L, true);
}

int DrawText(lua_State* L)
{
    auto* frame = Arg<advFrameShaped>(L, 1);
    if (!frame || lua_gettop(L) != 5)
        return FailNil(L);
    wxFont font;
    wxColour colour;
    StyleFont(L, 3, font, colour);
    frame->DrawText(luaTools::GetArgString(L, 2, wxString()), font, colour, luaTools::GetArgInt(L, 4, 0),
                    luaTools::GetArgInt(L, 5, 0));
    return Bool(L, true);
}

int DrawImage(lua_State* L)
{
    auto* frame = Arg<advFrameShaped>(L, 1);
    if (!frame || lua_gettop(L) <= 3)
        return FailNil(L);
    frame->DrawImage(luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgInt(L, 3, 0),
                     luaTools::GetArgInt(L, 4, 0), luaTools::GetArgInt(L, 5, -1), luaTools::GetArgInt(L, 6, -1));
    return Bool(L, true);
}

template <int Mode>
int SetBkMode(lua_State* L)
{
    auto* frame = Arg<advFrameShaped>(L, 1);
    if (!frame || lua_gettop(L) != 1)
        return Bool(L, false);
    frame->SetBkMode(Mode);
    return Bool(L, true);
}

// Red in the low byte, then green, then blue.
int SetBkColor(lua_State* L)
{
    auto* frame = Arg<advFrameShaped>(L, 1);
    if (!frame || lua_gettop(L) != 2 || lua_type(L, 2) != LUA_TNUMBER)
        return Bool(L, false);
    const auto rgb = static_cast<uint32_t>(luaTools::GetArgInt(L, 2, 0));
    frame->SetBkColor(wxColour(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    return Bool(L, true);
}

// ------------------------------------------------------------ templates
// The page engine's preview frame is not part of this program yet: its
// class is known by name once it is.
bool IsPreviewFrame(wxObject* object)
{
    const wxClassInfo* preview = wxClassInfo::FindClass("vpeFrame");
    return object && preview && object->IsKindOf(preview);
}

int GetTemplate(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
    {
        advTemplateConsole* layout = editor->GetTemplate(luaTools::GetArgBool(L, 2, false));
        if (!layout)
            return Nil(L);
        luaTools::PushTemplate(L, layout);
        return 1;
    }
    // A preview frame's template is its editor's.
    if (IsPreviewFrame(object))
    {
        auto* editor = static_cast<vpeFrame*>(object)->GetEditor(false);
        advTemplateConsole* layout = editor ? editor->GetTemplate(luaTools::GetArgBool(L, 2, false)) : nullptr;
        if (!layout)
            return Nil(L);
        luaTools::PushTemplate(L, layout);
        return 1;
    }
    return FailNil(L);
}

// The template a matrix made now is laid out by: the template given, or
// the one of the matrix given.
advTemplateConsole* MatrixOwner(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
        return nullptr;
    void* pointer = lua_touserdata(L, index);
    if (advTemplateConsole* owner = advTemplateConsole::FromPointer(pointer))
        return owner;
    advTemplateMatrix* parent = advTemplateMatrix::FromPointer(pointer);
    return parent ? parent->GetOwner() : nullptr;
}

int PushMatrix(lua_State* L, advTemplateMatrix* matrix)
{
    if (!matrix)
        return Nil(L);
    lua_pushlightuserdata(L, matrix);
    return 1;
}

// A window's own matrix (static box, scrolled window): the one it has, or
// one made now in the template given when asked to.
template <typename Window>
int OwnMatrix(lua_State* L, Window* window, bool create)
{
    if (advTemplateMatrix* matrix = window->GetTemplateMatrix(false, nullptr))
        return PushMatrix(L, matrix);
    if (!create)
        return Nil(L);
    advTemplateConsole* owner = MatrixOwner(L, 3);
    if (!owner)
        return FailNil(L);
    return PushMatrix(L, window->GetTemplateMatrix(true, owner));
}

// The first matrix of a template; no result (reported) without template.
int FirstMatrix(lua_State* L, advTemplateConsole* layout)
{
    if (!advTools::Assert(layout != nullptr))
        return 0;
    return PushMatrix(L, layout->GetTemplateMatrix());
}

int GetTemplateMatrix(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    const bool create = luaTools::GetArgBool(L, 2, true);
    if (auto* box = luaAppHandles::Cast<advStaticBox>(object))
        return OwnMatrix(L, box, create);
    if (auto* scrolled = luaAppHandles::Cast<advScrolledWindow>(object))
        return OwnMatrix(L, scrolled, create);
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
        return FirstMatrix(L, editor->GetTemplate(create));
    if (auto* panel = luaAppHandles::Cast<advPanel>(object))
        return FirstMatrix(L, panel->GetTemplate(create));
    advTools::Assert(false);
    return 0;
}

// ------------------------------------------------------------ control identifiers
advReservedIds& ScriptIds()
{
    static advReservedIds ids;
    return ids;
}

int NewControlId(lua_State* L)
{
    const int id = wxWindow::NewControlId();
    ScriptIds().Hold(id);
    return Int(L, id);
}

// Only identifiers scripts reserved and no window carries: giving back one
// that a window holds would let the window library hand it out again.
int UnreserveControlId(lua_State* L)
{
    if (lua_gettop(L) < 1)
        return FailBool(L);
    const int first = luaTools::GetArgInt(L, 1, 0);
    const int count = luaTools::GetArgInt(L, 2, 1);
    if (count < 1 || static_cast<size_t>(count) > ScriptIds().GetCount())
        return FailBool(L);
    for (int i = 0; i < count; ++i)
        if (!ScriptIds().IsHeld(first + i) || wxWindow::FindWindowById(first + i))
            return FailBool(L);
    ScriptIds().Release(first, count);
    wxWindow::UnreserveControlId(first, count);
    return Bool(L, true);
}
} // namespace

int luaWndDetail::ToolIconSize(const wxToolBarBase* bar)
{
    const auto* own = wxDynamicCast(bar, advToolBar);
    return own ? own->GetIconSize() : -1;
}

const luaL_Reg luaWndDetail::kToolBarFunctions[] = {
    {"CreateToolBar", CreateToolBar},
    {"CreateAuiToolBar", CreateAuiToolBar},
    {"AddTool", AddTool},
    {"EnableTool", EnableTool},
    {"AddControl", AddControl},
    {"AddSeparator", AddSeparator},
    {"AddStretchableSpace", AddStretchableSpace},
    {"AddStretchSpacer", AddStretchSpacer},
    {"SetDropdownMenu", SetDropdownMenu},
    {"SetToolDropDown", SetToolDropDown},
    {"SetToolNormalBitmap", SetToolNormalBitmap},
    {"Realize", Realize},
    {"DrawBackground", DrawBackground},
    {"DrawLabel", DrawLabel},
    {"DrawText", DrawText},
    {"DrawImage", DrawImage},
    {"SetBkModeTransparent", SetBkMode<advFrameShaped::kModeTransparent>},
    {"SetBkModeSolid", SetBkMode<advFrameShaped::kModeSolid>},
    {"SetBkColor", SetBkColor},
    {"GetTemplate", GetTemplate},
    {"GetTemplateMatrix", GetTemplateMatrix},
    {"NewControlId", NewControlId},
    {"UnreserveControlId", UnreserveControlId},
    {nullptr, nullptr},
};
