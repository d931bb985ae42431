// Tool bars, drawing on shaped frames, templates and control identifiers
// from scripts: each case a table of calls and their results in one host,
// with the windows the calls made read back.
#include <cstdlib>

#include <wx/aui/auibar.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "advAuiWidgets.h"
#include "advControlsEntry.h"
#include "advFrameShaped.h"
#include "advPanel.h"
#include "advTemplateMatrix.h"
#include "luaAppHandles.h"
#include "luaWndTestSupport.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeEditor.h"

namespace
{
struct Call
{
    const char* code;
    const char* result;
};

class LuaWndToolBarTest : public LuaWndTest
{
protected:
    void Expect(std::initializer_list<Call> calls)
    {
        for (const Call& call : calls)
            EXPECT_EQ(Global(call.code), call.result) << call.code;
    }
    // The tool or item held by a global.
    wxToolBarToolBase* Tool(const char* name)
    {
        lua_State* L = host->GetState();
        lua_getglobal(L, name);
        wxToolBarToolBase* tool = luaAppHandles::CheckTool(L, -1);
        lua_pop(L, 1);
        return tool;
    }
    wxAuiToolBarItem* Item(const char* name)
    {
        lua_State* L = host->GetState();
        lua_getglobal(L, name);
        wxAuiToolBarItem* item = luaAppHandles::CheckAuiToolBarItem(L, -1);
        lua_pop(L, 1);
        return item;
    }
    // The tool bars made with the display class given (small: 16-pixel icons).
    void MakeBars(int displayClass, const char* code)
    {
        advApp* app = advApp::GetApp();
        const int option = app->GetDisplayClassOption();
        app->SetDisplayClass(displayClass);
        EXPECT_TRUE(Run(code)) << code;
        app->SetDisplayClass(option);
    }
};

wxColour Pixel(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Within the small error of a JPEG.
bool Near(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) < 24 && std::abs(a.Green() - b.Green()) < 24 &&
           std::abs(a.Blue() - b.Blue()) < 24;
}

TEST_F(LuaWndToolBarTest, ToolBarsToolsAndItems)
{
    TempFolder folder;
    host->SetGlobalString("corrupt", folder.Write("abime.png", "\x89PNG pas une image"));
    MakeBars(advApp::DISPLAY_SMALL, "small = wnd.CreateToolBar({parent = frame})");
    MakeBars(advApp::DISPLAY_STANDARD, "plain = wnd.CreateToolBar({parent = frame})\n"
                                       "dock = wnd.CreateAuiToolBar({})");
    auto* small = wxDynamicCast(host->GetGlobalWnd("small"), advToolBar);
    auto* plain = wxDynamicCast(host->GetGlobalWnd("plain"), advToolBar);
    auto* dock = wxDynamicCast(host->GetGlobalWnd("dock"), advAuiToolBar);
    ASSERT_TRUE(small && plain && dock);
    EXPECT_EQ(small->GetIconSize(), 16);
    EXPECT_EQ(plain->GetIconSize(), -1);
    EXPECT_EQ(dock->GetParent(), frame); // the host's window by default

    ASSERT_TRUE(Run("go = wnd.AddTool(small, 'Go', '32x32_ok.png')\n"
                    "add = wnd.AddTool(small, 'Ajouter', '16x16_add.png', 'Ajouter un coureur', 1)\n"
                    "big = wnd.AddTool(plain, 'Go', '32x32_ok.png')\n"
                    "drop = wnd.AddTool(plain, 'Liste', '16x16_add.png', 'Liste', 3)\n"
                    "item = wnd.AddTool(dock, 'Go', '32x32_ok.png')\n"
                    "listed = wnd.AddTool(dock, 'Liste', '16x16_add.png', nil, 3)\n"
                    "m = menu.Create()\n"
                    "menu.Append(m, {id = 10, label = 'Dix'})\n"
                    "b = wnd.CreateButton({parent = dock, label = 'B'})"));
    Expect({
        {"getmetatable(go) == toolBarToolBase and getmetatable(item) == auiToolBarItem", "true"},
        {"go:GetId() == toolBarToolBase.GetId(go) and item:GetId() ~= -1", "true"},
        // Too few arguments, a picture that does not load, no tool bar.
        {"wnd.AddTool(small, 'Go')", "nil"},
        {"wnd.AddTool(small, 'Go', 'absent.png')", "nil"},
        {"wnd.AddTool(small, 'Go', corrupt)", "nil"},
        {"wnd.AddTool(small, 12, 13)", "nil"},
        {"wnd.AddTool(frame, 'Go', '32x32_ok.png')", "nil"},
        {"wnd.AddTool(nil, 'Go', '32x32_ok.png')", "nil"},
        // nil designates no tool (-1): nothing changes, still true.
        {"wnd.EnableTool(small, nil)", "true"},
        {"wnd.EnableTool(small, go, false)", "true"},
        {"wnd.EnableTool(dock, item:GetId(), false)", "true"},
        {"wnd.EnableTool(small)", "false"},
        {"wnd.EnableTool(frame, go)", "false"},
        // Spaces belong to one kind of bar each.
        {"wnd.AddStretchableSpace(dock)", "nil"},
        {"wnd.AddStretchSpacer(small)", "nil"},
        {"getmetatable(wnd.AddStretchableSpace(small)) == toolBarToolBase", "true"},
        {"getmetatable(wnd.AddStretchSpacer(dock, 2)) == auiToolBarItem", "true"},
        {"getmetatable(wnd.AddSeparator(small)) == toolBarToolBase", "true"},
        {"getmetatable(wnd.AddSeparator(dock)) == auiToolBarItem", "true"},
        {"wnd.AddSeparator(panel)", "nil"},
        // Controls must be children of their bar.
        {"getmetatable(wnd.AddControl(dock, b, 'B')) == auiToolBarItem", "true"},
        {"wnd.AddControl(small, button)", "nil"},
        {"wnd.AddControl(small)", "nil"},
        // The drop-down menu goes to the bar once.
        {"wnd.SetDropdownMenu(plain, drop)", "false"},
        {"wnd.SetDropdownMenu(dock, item, menu.Create())", "false"},
        {"wnd.SetDropdownMenu(plain, 424242, m)", "false"},
        {"wnd.SetDropdownMenu(plain, drop, m)", "true"},
        {"wnd.SetDropdownMenu(plain, drop, m)", "false"},
        {"menu.Delete(m)", "false"},
        {"wnd.SetToolDropDown(dock, item, true)", "true"}, // normal tools only take the arrow
        {"wnd.SetToolDropDown(small, go, true)", "false"},
        // A new picture, fitted to the bar; one that does not load changes nothing.
        {"wnd.SetToolNormalBitmap(small, go, '16x16_ok.png')", "true"},
        {"wnd.SetToolNormalBitmap(plain, big, 'absent.png')", "false"},
        {"wnd.SetToolNormalBitmap(plain, big, corrupt)", "false"},
        {"wnd.SetToolNormalBitmap(small, big, '16x16_ok.png')", "false"},
        {"wnd.SetToolNormalBitmap(plain, big)", "false"},
        {"wnd.Realize(small) and wnd.Realize(plain) and wnd.Realize(dock)", "true"},
        {"wnd.Realize(panel)", "false"},
        {"wnd.CreateToolBar({})", "nil"},
        {"wnd.CreateToolBar({parent = frame}, 2)", "nil"},
        {"wnd.CreateAuiToolBar(12)", "nil"},
    });

    // A 32-pixel picture on the 16-pixel bar is brought to 16; a 16-pixel
    // one and every picture of a bar without icon size are kept.
    ASSERT_TRUE(Tool("go") && Tool("add") && Tool("big") && Item("item"));
    EXPECT_EQ(Tool("go")->GetNormalBitmapBundle().GetDefaultSize(), wxSize(16, 16));
    EXPECT_EQ(Tool("add")->GetNormalBitmapBundle().GetDefaultSize(), wxSize(16, 16));
    EXPECT_EQ(Tool("add")->GetKind(), wxITEM_CHECK);
    EXPECT_EQ(Tool("add")->GetShortHelp(), "Ajouter un coureur");
    EXPECT_EQ(Tool("big")->GetNormalBitmapBundle().GetDefaultSize(), wxSize(32, 32));
    EXPECT_EQ(Item("item")->GetBitmapBundle().GetDefaultSize(), wxSize(32, 32));
    EXPECT_TRUE(Item("item")->HasDropDown());
    EXPECT_EQ(Item("listed")->GetKind(), wxITEM_DROPDOWN);
    EXPECT_FALSE(small->GetToolEnabled(Tool("go")->GetId()));
    EXPECT_FALSE(dock->GetToolEnabled(Item("item")->GetId()));
    ASSERT_TRUE(Tool("drop") && Tool("drop")->GetDropdownMenu());
    EXPECT_NE(Tool("drop")->GetDropdownMenu()->FindItem(10), nullptr);

    // The tools and items of a bar that is gone are gone for the script.
    small->Destroy();
    dock->Destroy();
    EXPECT_TRUE(PumpUntil([this] { return Global("wnd.GetId(small)") == "nil"; }, 5));
    Expect({
        {"toolBarToolBase.GetId(go)", "nil"},
        {"auiToolBarItem.GetId(item)", "nil"},
        {"wnd.EnableTool(plain, go)", "true"}, // no tool: identifier -1
        {"wnd.AddTool(small, 'Go', '32x32_ok.png')", "nil"},
    });
}

TEST_F(LuaWndToolBarTest, DrawingOnShapedFrames)
{
    TempFolder folder;
    wxImage green(200, 50);
    green.SetRGB(wxRect(0, 0, 200, 50), 0, 255, 0);
    ASSERT_TRUE(green.SaveFile(folder.File("a.Jpg"), wxBITMAP_TYPE_JPEG));
    host->SetGlobalString("picture", folder.File("a.Jpg"));
    host->SetGlobalString("corrupt", folder.Write("abime.jpg", "\xff\xd8 pas une image"));
    ASSERT_TRUE(Run("f = wnd.CreateFrameShaped({label = 'Tableau'})"));
    auto* shaped = wxDynamicCast(host->GetGlobalWnd("f"), advFrameShaped);
    ASSERT_TRUE(shaped);

    Expect({
        {"wnd.SetBkColor(f, 255)", "true"},
    });
    EXPECT_EQ(shaped->GetBkColor(), wxColour(255, 0, 0));
    Expect({
        {"wnd.SetBkColor(f, 0xFF0000)", "true"},
        {"wnd.SetBkColor(f)", "false"},
        {"wnd.SetBkColor(f, 'rouge')", "false"},
        {"wnd.SetBkColor(panel, 255)", "false"},
        {"wnd.SetBkModeTransparent(f, 1)", "false"},
        {"wnd.SetBkModeSolid(nil)", "false"},
        {"wnd.SetBkModeTransparent(f)", "true"},
    });
    EXPECT_EQ(shaped->GetBkMode(), advFrameShaped::kModeTransparent);
    Expect({{"wnd.SetBkModeSolid(f)", "true"}});
    EXPECT_EQ(shaped->GetBkMode(), advFrameShaped::kModeSolid);
    EXPECT_EQ(shaped->GetBkColor(), wxColour(0, 0, 255));

    // A pass: the picture read as JPEG from its ".Jpg" name, drawn 100 wide
    // (so 25 high), a text in the style's font and colour.
    shaped->ResetMemoryDC();
    Expect({
        {"wnd.DrawImage(f, picture, 0, 0, 100)", "true"},
        {"wnd.DrawText(f, 'A', {font_size = 40, font_color = 'rgb 255 255 255'}, 300, 10)", "true"},
        {"wnd.DrawLabel(f, 'B', {font_weight = 'bold'}, 500, 0, 100, 50, 0)", "true"},
        {"wnd.DrawText(f, 'A', {}, 1)", "nil"},
        {"wnd.DrawText(f, 'A', {}, 1, 2, 3)", "nil"},
        {"wnd.DrawLabel(f, 'A', {}, 0, 0, 10)", "nil"},
        {"wnd.DrawImage(f, picture, 0)", "nil"},
        {"wnd.DrawImage(f, picture, 0, 0, 1000000)", "true"}, // too large to draw: nothing
        {"wnd.DrawImage(f, corrupt, 0, 0)", "true"}, // nothing to draw
        {"wnd.DrawImage(f, 'absent.jpg', 0, 0)", "true"},
        {"wnd.DrawImage(panel, picture, 0, 0)", "nil"},
        {"wnd.DrawBackground(f)", "true"},
        {"wnd.DrawBackground(panel)", "nil"},
    });
    shaped->ShowMemoryDC();
    ASSERT_TRUE(shaped->GetCanvas());
    wxImage canvas = shaped->GetCanvas()->ConvertToImage();
    EXPECT_TRUE(Near(Pixel(canvas, 50, 12), *wxGREEN));
    EXPECT_TRUE(Near(Pixel(canvas, 98, 23), *wxGREEN));
    EXPECT_EQ(Pixel(canvas, 102, 12), *wxBLUE);
    EXPECT_EQ(Pixel(canvas, 50, 27), *wxBLUE);
    int white = 0;
    for (int y = 10; y < 70; ++y)
        for (int x = 300; x < 350; ++x)
            white += Pixel(canvas, x, y) == *wxWHITE;
    EXPECT_GT(white, 20);

    // Without size the picture is drawn as it is.
    shaped->ResetMemoryDC();
    Expect({{"wnd.DrawImage(f, picture, 0, 0)", "true"}});
    shaped->ShowMemoryDC();
    canvas = shaped->GetCanvas()->ConvertToImage();
    EXPECT_TRUE(Near(Pixel(canvas, 190, 45), *wxGREEN));
    EXPECT_EQ(Pixel(canvas, 205, 10), *wxBLUE);
    EXPECT_EQ(Pixel(canvas, 10, 55), *wxBLUE);
}

// A window class named like the page engine's preview frame, which this
// program does not build yet: the one form of GetTemplate that waits for it.
class PreviewFrameStandIn : public wxFrame
{
public:
    PreviewFrameStandIn() : wxFrame(nullptr, wxID_ANY, "apercu") {}
    wxClassInfo* GetClassInfo() const override
    {
        static wxClassInfo info(wxT("vpeFrame"), wxCLASSINFO(wxFrame), nullptr, sizeof(wxFrame), nullptr);
        return &info;
    }
};

TEST_F(LuaWndToolBarTest, TemplatesAndTheirMatrices)
{
    ASSERT_TRUE(Run("view = wnd.New('editor')\n"
                    "wnd.Create(view, {{wnd = {parent = panel}}}, 'editor')\n"
                    "box = wnd.CreateStaticBox({parent = panel, label = 'Boite'})\n"
                    "text = wnd.CreateStaticText({parent = panel, label = 'Texte'})\n"
                    "tp = wnd.CreatePanel({parent = panel})\n"
                    "bare = wnd.CreatePanel({parent = panel})"));
    auto* view = wxDynamicCast(host->GetGlobalWnd("view"), vpeEditor);
    auto* box = wxDynamicCast(host->GetGlobalWnd("box"), advStaticBox);
    auto* templated = wxDynamicCast(host->GetGlobalWnd("tp"), advPanel);
    ASSERT_TRUE(view && box && templated);
    advTemplateConsole* layout = templated->GetTemplate(true);
    host->SetGlobalPointer("layout", layout);
    Expect({
        // A page view's template, made when asked.
        {"wnd.GetTemplate(view)", "nil"},
        {"getmetatable(wnd.GetTemplate(view, true)) ~= nil", "true"},
        {"wnd.GetTemplate(view) ~= nil", "true"},
        {"wnd.GetTemplate(panel)", "nil"},
        {"wnd.GetTemplate()", "nil"},
        // The four kinds of window behind a matrix.
        {"select('#', wnd.GetTemplateMatrix(text))", "0"},
        {"select('#', wnd.GetTemplateMatrix())", "0"},
        {"wnd.GetTemplateMatrix(box, false)", "nil"},
        {"wnd.GetTemplateMatrix(box, true)", "nil"}, // no template to lay it out
        {"type(wnd.GetTemplateMatrix(box, true, layout))", "userdata"},
        {"wnd.GetTemplateMatrix(box, false) == wnd.GetTemplateMatrix(box)", "true"},
        {"type(wnd.GetTemplateMatrix(view))", "userdata"},
        {"type(wnd.GetTemplateMatrix(wnd.New('editor')))", "userdata"}, // a view not created yet
        {"type(wnd.GetTemplateMatrix(tp))", "userdata"},
        {"select('#', wnd.GetTemplateMatrix(bare, false))", "0"},
        {"type(wnd.GetTemplateMatrix(bare))", "userdata"},
    });
    EXPECT_NE(box->GetTemplateMatrix(false, nullptr), nullptr);
    EXPECT_EQ(box->GetTemplateMatrix(false, nullptr)->GetOwner(), layout);
    ASSERT_TRUE(Run("m = wnd.GetTemplateMatrix(tp)"));
    lua_State* L = host->GetState();
    lua_getglobal(L, "m");
    EXPECT_EQ(lua_touserdata(L, -1), layout->GetTemplateMatrix());
    lua_pop(L, 1);
    ASSERT_TRUE(Run("vm = wnd.GetTemplateMatrix(view)"));
    lua_getglobal(L, "vm");
    EXPECT_EQ(lua_touserdata(L, -1), view->GetTemplate(false)->GetTemplateMatrix());
    lua_pop(L, 1);

    // The preview frame's form answers nil with a line in the script's sink.
    if (wxClassInfo::FindClass("vpeFrame") == nullptr)
    {
        auto* preview = new PreviewFrameStandIn;
        host->SetGlobalWnd("preview", preview);
        AssertCounter asserts;
        EXPECT_EQ(Global("wnd.GetTemplate(preview, true)"), "nil");
        EXPECT_EQ(asserts.Count(), 0);
        EXPECT_TRUE(frame->PaneHas("GetTemplate"));
        preview->Destroy();
    }
}

TEST_F(LuaWndToolBarTest, ControlIdentifiers)
{
    ASSERT_TRUE(Run("a = wnd.NewControlId()\n"
                    "b = wnd.NewControlId()\n"
                    "held = wnd.NewControlId()"));
    const int a = host->GetGlobalInt("a", 0), b = host->GetGlobalInt("b", 0), held = host->GetGlobalInt("held", 0);
    EXPECT_NE(a, b);
    auto* holder = new wxStaticText(panel, held, "porte l'identifiant");
    Expect({
        {"wnd.UnreserveControlId(a)", "true"},
        {"wnd.UnreserveControlId(a)", "false"}, // given back once
        {"wnd.UnreserveControlId()", "false"},
        {"wnd.UnreserveControlId(5100)", "false"}, // never reserved by a script
        {"wnd.UnreserveControlId(b, 0)", "false"},
        {"wnd.UnreserveControlId(b, 2)", "false"},
        {"wnd.UnreserveControlId(held)", "false"}, // a window carries it
        {"wnd.UnreserveControlId(b, 1)", "true"},
    });

    delete holder;
    Expect({{"wnd.UnreserveControlId(held)", "true"}});
}
} // namespace
