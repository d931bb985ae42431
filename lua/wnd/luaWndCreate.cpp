// Creating windows from scripts: frames, panels, dialogs and their modal
// run, controls by kind (in one step, or New then Create), the templates of
// dialogs and panels, destruction, and the property-grid manager.
#include <wx/app.h>
#include <wx/propgrid/manager.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advDialog.h"
#include "advFrame.h"
#include "advFrameShaped.h"
#include "advMessage.h"
#include "advPanel.h"
#include "advTemplateConsole.h"
#include "luaApp.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "luaWndDetail.h"
#include "vpeBanner.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

using namespace luaWndDetail;

namespace
{
constexpr const char kDefaultIcon[] = "./res/vpe32x32_preview.png";

// The record of the parameter table at index 1, or nothing (reported) when
// the call does not hold exactly `count` arguments (at least `count` when
// `atLeast`) or the first is no table.
bool ReadContext(lua_State* L, advContext& context, int count, bool atLeast = false)
{
    const int top = lua_gettop(L);
    if (!advTools::Assert((atLeast ? top >= count : top == count) && lua_istable(L, 1)))
        return false;
    context = advContext(L, 1);
    return true;
}

// A record that names no parent gets the calling host's window.
void DefaultParent(lua_State* L, advContext& context)
{
    if (!context.GetParent())
        if (luaApp* host = luaApp::GetFromState(L))
            context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
}

// Maximised without a size in the record, else at the record's size; shown.
int ShowFrame(lua_State* L, advFrame* frame, const advContext& context)
{
    SetDefaultIcon(frame, context);
    if (context.GetWidth() == -1 || context.GetHeight() == -1)
        frame->Maximize();
    else
        frame->SetSize(context.GetWidth(), context.GetHeight());
    frame->Show();
    luaTools::PushWnd(L, frame);
    return 1;
}

int CreateFrame(lua_State* L)
{
    advContext context;
    if (!ReadContext(L, context, 1))
        return 0;
    DefaultParent(L, context);
    return ShowFrame(L, new advFrame(context), context);
}

int CreateFramePanel(lua_State* L)
{
    advContext context;
    if (!ReadContext(L, context, 1, true))
        return 0;
    DefaultParent(L, context);
    return ShowFrame(L, new advFramePanel(context, Arg<advPanel>(L, 2)), context);
}

// Cut out of the record's image (PNG) with its transparent colour, or
// only given the colour when the record names none; shown.
int CreateFrameShaped(lua_State* L)
{
    advContext context;
    if (!ReadContext(L, context, 1, true))
        return 0;
    auto* frame = new advFrameShaped(context);
    frame->SetShape(context.GetImage(), context.GetTransColour());
    frame->Show();
    luaTools::PushWnd(L, frame);
    return 1;
}

int CreatePanel(lua_State* L)
{
    advContext context;
    if (!ReadContext(L, context, 1))
        return 0;
    luaTools::PushWnd(L, new advPanel(context));
    return 1;
}

int CreateDialog(lua_State* L)
{
    advContext context;
    if (!ReadContext(L, context, 1))
        return 0;
    auto* dialog = new advDialog(context);
    SetDefaultIcon(dialog, context);
    luaTools::PushWnd(L, dialog);
    return 1;
}

// A control of the kind built from the record in one step; nothing when
// the kind is not registered or the window cannot be created.
int CreateByKind(lua_State* L, const char* kind)
{
    advContext context;
    if (!ReadContext(L, context, 1))
        return 0;
    wxObject* object = advContext::NewByKind(kind);
    if (!advTools::Assert(object != nullptr))
        return 0;
    if (!context.CreateWindow(object))
    {
        delete object;
        return 0;
    }
    luaTools::PushWnd(L, object);
    return 1;
}

template <const char* Kind>
int CreateKind(lua_State* L)
{
    return CreateByKind(L, Kind);
}

constexpr const char kButton[] = "button";
constexpr const char kStaticText[] = "statictext";
constexpr const char kStaticBox[] = "staticbox";
constexpr const char kTextCtrl[] = "textctrl";
constexpr const char kTextCtrlButton[] = "textctrlbutton";
constexpr const char kSpinCtrl[] = "spinctrl";
constexpr const char kDatePicker[] = "datepickerctrl";
constexpr const char kTimePicker[] = "timepickerctrl";
constexpr const char kCheckBox[] = "checkbox";
constexpr const char kColourPicker[] = "colourpickerctrl";
constexpr const char kRadioButton[] = "radiobutton";
constexpr const char kComboBox[] = "combobox";
constexpr const char kComboTable[] = "combotable";
constexpr const char kScrolledWindow[] = "scrolledwindow";
constexpr const char kBanner[] = "banner";

// The scrolled window's own defaults: tab traversal and wants-characters.
int CreateScrolledWindow(lua_State* L)
{
    if (lua_gettop(L) == 1 && lua_istable(L, 1))
    {
        lua_getfield(L, 1, "style");
        const bool noStyle = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (noStyle)
        {
            lua_pushinteger(L, 0xC0000);
            lua_setfield(L, 1, "style");
        }
    }
    return CreateByKind(L, kScrolledWindow);
}

// ------------------------------------------------------------ two-step creation
// A text or image view made by kind takes the style of the parameters'
// "obj" entries: the view's context becomes it, and its one object (made
// now when the view has none of that type) is made again from it.
void FinishOneObjectWindow(lua_State* L, vpeEditor* editor, int type)
{
    vpeContext style(1);
    style.SetFromLuaParams(L, 2, "obj");
    editor->SetContext(style);
    editor->GetContext()->SetType(type).SetObjStyle(0x01);
    vpeObject* object = editor->GetObject(0);
    if (object && object->GetType() == type)
        object->FromContext(*editor->GetContext());
    else if (type == vpeOBJECT_TEXT)
        editor->InitTextWindow();
    else
        editor->InitImageWindow();
    editor->FitInside();
}

int New(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return FailNil(L);
    wxObject* object = advContext::NewByKind(luaTools::GetArgString(L, 1, wxString()));
    if (!object)
        return FailNil(L);
    luaTools::PushWnd(L, object);
    return 1;
}

int Create(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (!advTools::Assert(object != nullptr && lua_istable(L, 2)))
        return 0;
    // Created twice is refused: the second Create would make a second native window.
    if (auto* window = luaAppHandles::Cast<wxWindow>(object); window && window->GetHandle())
        return advTools::Assert(false), 0;
    advContext context;
    if (lua_gettop(L) >= 4)
        if (sqlBase* base = luaTools::CheckSqlBase(L, 4))
            context.SetBase(base);
    const wxString kind = luaTools::GetArgString(L, 3, wxString());
    if (!context.SetFromLuaParams(L, 2, "wnd", kind) || !context.CreateWindow(object))
        return advTools::Assert(false), 0;
    if (kind == "wndtext" || kind == "wndimage")
        if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
            FinishOneObjectWindow(L, editor, kind == "wndtext" ? vpeOBJECT_TEXT : vpeOBJECT_IMAGE);
    // The window keys of the "obj" entries style every kind of window.
    if (auto* window = luaAppHandles::Cast<wxWindow>(object))
        vpeContext::SetWindowFromLuaParams(L, 2, "obj", window);
    return Bool(L, true);
}

// ------------------------------------------------------------ modal run and destruction
int ShowModal(lua_State* L)
{
    auto* dialog = Arg<wxDialog>(L, 1);
    if (lua_gettop(L) != 1 || !dialog)
        return FailBool(L);
    return Int(L, dialog->ShowModal());
}

int EndModal(lua_State* L)
{
    auto* dialog = Arg<advDialog>(L, 1);
    if (!dialog || !dialog->IsModal())
        return FailBool(L);
    dialog->EndModal(luaTools::GetArgInt(L, 2, wxID_CANCEL));
    return Bool(L, true);
}

int Close(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    w->Close(false);
    return Bool(L, true);
}

int Destroy(lua_State* L)
{
    wxWindow* w = ArgWindow(L, 1);
    if (!w)
        return FailBool(L);
    w->Destroy();
    return Bool(L, true);
}

// Deleting at once would free a window whose own handler may be running
// (the usual caller): the window is hidden and deleted once the events under
// way are handled; an object never created as a window goes at once.
int Delete(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (!object)
        return FailBool(L);
    auto* window = luaAppHandles::Cast<wxWindow>(object);
    if (!window || !window->GetHandle())
    {
        delete object;
        return Bool(L, true);
    }
    window->Hide();
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(window);
    else
        window->Destroy();
    return Bool(L, true);
}

// ------------------------------------------------------------ templates
advTemplateConsole* TemplateOf(wxObject* object)
{
    if (auto* dialog = luaAppHandles::Cast<advDialog>(object))
        return dialog->GetTemplate(true);
    if (auto* panel = luaAppHandles::Cast<advPanel>(object))
        return panel->GetTemplate(true);
    return nullptr;
}

int LoadTemplateXML(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (lua_gettop(L) != 2 || !lua_istable(L, 2))
        return FailBool(L);
    luaTable params(L, 2, false);
    const wxString xml = params.GetString("xml", wxString());
    const wxString node = params.GetString("node_name", wxString());
    advTemplateConsole* layout = TemplateOf(object);
    if (xml.empty() || node.empty() || !layout)
        return FailBool(L);
    // The template's script reads everything the caller passed as "params".
    if (luaAppConsole* console = layout->GetLuaConsole(true))
        console->SetGlobalTable("params", params);
    const wxString attribute = params.GetString("node_attr", wxString());
    const wxString value = params.GetString("node_value", wxString());
    if (auto* dialog = luaAppHandles::Cast<advDialog>(object))
        return Bool(L, dialog->LoadTemplate(xml, node, attribute, value));
    return Bool(L, static_cast<advPanel*>(object)->LoadTemplate(xml, node, attribute, value));
}

// A report laid out in a new preview frame: the parameter table names the
// file ("xml"), the element ("node_name", "node_attr", "node_value") and the
// frame ("label" as its title, "style_report" as its parts, "unit": "cm",
// the default, for a paged document); the template's script reads the whole
// table as "params". The frame, or nil with a line on the script's sink
// when the file is missing or the report cannot be laid out.
int LoadTemplateReportXML(lua_State* L)
{
    if (lua_gettop(L) != 1 || !lua_istable(L, 1))
        return FailNil(L);
    luaTable params(L, 1, false);
    const wxString xml = params.GetString("xml", wxString());
    const wxString node = params.GetString("node_name", wxString());
    const wxString attribute = params.GetString("node_attr", wxString());
    const wxString value = params.GetString("node_value", wxString());
    luaApp* host = luaApp::GetFromState(L);
    const auto fail = [L, host](const wxString& why) {
        if (advMessage* sink = host ? host->GetMessage() : nullptr)
            sink->AddLineError("LoadTemplateReportXML : " + why);
        return Nil(L);
    };
    if (xml.empty() || node.empty() || !wxFileExists(xml))
        return fail(wxString::FromUTF8("fichier d'édition introuvable ") + xml);

    advContext context(L, 1);
    DefaultParent(L, context);
    context.SetStyleEx(params.GetInt("style_report", -1));
    auto* frame = new vpeFrame();
    vpeEditor* editor = frame->GetEditor(true);
    editor->SetDocumentMode(params.GetString("unit", "cm") == "cm" ? 1 : 0);
    if (!frame->Create(context))
    {
        if (frame->GetHandle())
            frame->Destroy();
        else
            delete frame;
        return fail(wxString::FromUTF8("fenêtre d'aperçu impossible"));
    }
    frame->Show();
    const wxString name = value.empty() ? node : value;
    frame->OpenProgressBar(wxString::FromUTF8("Préparation Edition ") + name + " ...", 100);
    advTemplateConsole* layout = editor->GetTemplate(true);
    if (luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr)
        console->SetGlobalTable("params", params);
    const bool done = layout && layout->LoadTemplateReportXML(xml, node, attribute, value);
    frame->CloseProgressBar(wxString::FromUTF8("Prêt"));
    if (!done)
    {
        frame->Destroy();
        return fail(wxString::FromUTF8("édition impossible ") + xml + " [" + node + "]");
    }
    luaTools::PushWnd(L, frame);
    return 1;
}

// ------------------------------------------------------------ report preview frames
template <bool (vpeFrame::*Show)(bool)>
int ShowPart(lua_State* L)
{
    auto* frame = Arg<vpeFrame>(L, 1);
    return frame ? Bool(L, (frame->*Show)(luaTools::GetArgBool(L, 2, true))) : FailBool(L);
}

int GetToolBarNavigation(lua_State* L)
{
    auto* frame = Arg<vpeFrame>(L, 1);
    if (!frame)
        return FailNil(L);
    luaTools::PushWnd(L, frame->GetToolBarNavigation());
    return 1;
}

int GetToolBarUser(lua_State* L)
{
    auto* frame = Arg<vpeFrame>(L, 1);
    if (!frame)
        return FailNil(L);
    luaTools::PushWnd(L, frame->GetToolBarUser());
    return 1;
}

// The tool bar must be a child of the frame; nil removes the user tool bar.
int SetToolBarUser(lua_State* L)
{
    auto* frame = Arg<vpeFrame>(L, 1);
    auto* bar = lua_isnoneornil(L, 2) ? nullptr : Arg<wxToolBar>(L, 2);
    if (!frame || (!lua_isnoneornil(L, 2) && (!bar || bar->GetParent() != frame)))
        return FailBool(L);
    return Bool(L, frame->SetToolBarUser(bar));
}

int EnableEditorMode(lua_State* L)
{
    auto* frame = Arg<vpeFrame>(L, 1);
    if (!frame)
        return FailBool(L);
    frame->EnableEditorMode(luaTools::GetArgBool(L, 2, true));
    return Bool(L, true);
}

int GetWindowName(lua_State* L)
{
    advTemplateConsole* layout = lua_gettop(L) >= 2 ? TemplateOf(ArgObject(L, 1)) : nullptr;
    if (!layout)
        return FailNil(L);
    luaTools::PushWnd(L, layout->GetWindow(luaTools::GetArgString(L, 2, wxString())));
    return 1;
}

// The same look-up; a page view found hands out its first object.
int GetObjectName(lua_State* L)
{
    advTemplateConsole* layout = lua_gettop(L) >= 2 ? TemplateOf(ArgObject(L, 1)) : nullptr;
    wxObject* found = layout ? layout->GetWindow(luaTools::GetArgString(L, 2, wxString())) : nullptr;
    if (!found)
        return FailNil(L);
    auto* editor = luaAppHandles::Cast<vpeEditor>(found);
    if (!editor)
    {
        luaTools::PushWnd(L, found);
        return 1;
    }
    vpeObject* object = editor->GetObject(0);
    if (!object)
        return FailNil(L);
    luaTools::PushObject(L, object);
    return 1;
}

// ------------------------------------------------------------ property-grid manager
int CreatePropertyGridManager(lua_State* L)
{
    advContext context;
    if (wxWindow* parent = ArgWindow(L, 1))
    {
        if (lua_istable(L, 2))
            context = advContext(L, 2);
        context.SetParent(parent);
    }
    else if (lua_istable(L, 1))
    {
        context = advContext(L, 1);
        DefaultParent(L, context);
    }
    else
        return advTools::Assert(false), 0;
    wxObject* object = advContext::NewByKind("propertygridmanager");
    if (!advTools::Assert(object != nullptr) || !context.CreateWindow(object))
    {
        delete object;
        return 0;
    }
    luaTools::PushWnd(L, object);
    return 1;
}

int Expand(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    return manager ? Bool(L, manager->ExpandAll(true)) : FailBool(L);
}

int Collapse(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    return manager ? Bool(L, manager->CollapseAll()) : FailBool(L);
}

int ClearPage(lua_State* L)
{
    auto* manager = Arg<wxPropertyGridManager>(L, 1);
    if (!manager || !lua_isinteger(L, 2))
        return FailBool(L);
    const int index = static_cast<int>(lua_tointeger(L, 2));
    if (index < 0 || index >= static_cast<int>(manager->GetPageCount()))
        return FailBool(L);
    manager->ClearPage(index);
    return Bool(L, true);
}
} // namespace

void luaWndDetail::SetDefaultIcon(wxTopLevelWindow* window, const advContext& context)
{
    const wxString name = context.GetIcon().empty() ? wxString(kDefaultIcon) : context.GetIcon();
    if (!wxFileExists(name))
        return;
    advBitmap::SetWindowIcon(window, wxBitmap(name, wxBITMAP_TYPE_PNG));
}

const luaL_Reg luaWndDetail::kCreateFunctions[] = {
    {"CreateFrame", CreateFrame},
    {"CreateFramePanel", CreateFramePanel},
    {"CreateFrameShaped", CreateFrameShaped},
    {"CreatePanel", CreatePanel},
    {"CreateScrolledWindow", CreateScrolledWindow},
    {"Delete", Delete},
    {"Destroy", Destroy},
    {"Close", Close},
    {"CreateDialog", CreateDialog},
    {"ShowModal", ShowModal},
    {"EndModal", EndModal},
    {"LoadTemplateXML", LoadTemplateXML},
    {"LoadTemplateReportXML", LoadTemplateReportXML},
    {"ShowRulerHorizontal", ShowPart<&vpeFrame::ShowRulerHorizontal>},
    {"ShowRulerVertical", ShowPart<&vpeFrame::ShowRulerVertical>},
    {"ShowToolBarNavigation", ShowPart<&vpeFrame::ShowToolBarNavigation>},
    {"GetToolBarNavigation", GetToolBarNavigation},
    {"GetToolBarUser", GetToolBarUser},
    {"SetToolBarUser", SetToolBarUser},
    {"EnableEditorMode", EnableEditorMode},
    {"GetWindowName", GetWindowName},
    {"GetObjectName", GetObjectName},
    {"New", New},
    {"Create", Create},
    {"CreateButton", CreateKind<kButton>},
    {"CreateStaticText", CreateKind<kStaticText>},
    {"CreateStaticBox", CreateKind<kStaticBox>},
    {"CreateTextCtrl", CreateKind<kTextCtrl>},
    {"CreateTextCtrlButton", CreateKind<kTextCtrlButton>},
    {"CreateSpinCtrl", CreateKind<kSpinCtrl>},
    {"CreateDatePickerCtrl", CreateKind<kDatePicker>},
    {"CreateTimePickerCtrl", CreateKind<kTimePicker>},
    {"CreateCheckBox", CreateKind<kCheckBox>},
    {"CreateColourPickerCtrl", CreateKind<kColourPicker>},
    {"CreateRadioButton", CreateKind<kRadioButton>},
    {"CreateComboBox", CreateKind<kComboBox>},
    {"CreateComboTable", CreateKind<kComboTable>},
    {"CreatePropertyGridManager", CreatePropertyGridManager},
    {"AppendIn", PropertyAppendIn},
    {"GetProperty", PropertyGet},
    {"GetPage", PropertyGetPage},
    {"Expand", Expand},
    {"Collapse", Collapse},
    {"CreateBanner", CreateKind<kBanner>},
    {"AddPage", PropertyAddPage},
    {"ClearPage", ClearPage},
    {nullptr, nullptr},
};
