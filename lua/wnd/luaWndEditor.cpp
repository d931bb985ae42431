// The page-view functions of the window library: scripts open preview frames
// and bare page views, keep style contexts, create, select and remove page
// objects, manage pages, margins and the flow cursor, choose how a view
// draws (into a memory bitmap for shaped and transparent display windows),
// shape frames after their drawing, and drive a progress display.
//
// Pages are counted from 1; a page outside the document is refused, except
// -1 where it names every page (margins) or the current page (getters).
// Page breaks, Need, Skip and the page-count label are the page engine's:
// these functions only pass the call on.
#include <wx/display.h>
#include <wx/image.h>
#include <wx/region.h>

#include "advContext.h"
#include "advFrameShaped.h"
#include "advTemplateConsole.h"
#include "luaApp.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaTable.h"
#include "luaText.h"
#include "luaWndDetail.h"
#include "vpeBanner.h"
#include "vpeConvert.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeObject.h"

using namespace luaWndDetail;

namespace
{
namespace editorWnd
{
// Rebuilds the list on each call, so a display plugged in or removed later is seen the next time.
// The position in the list is the wxDisplay number counted from 0, which OffsetToDisplay relies
// on. The client area leaves out desktop space such as the taskbar.
std::vector<wxRect> ToolkitDisplayAreas()
{
    std::vector<wxRect> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        areas.push_back(wxDisplay(i).GetClientArea());
    return areas;
}

// Hands out a reference to one stored function, so that SetDisplayAreas can replace it and
// OffsetToDisplay can call it. It starts as the toolkit's list and is never set empty, so callers
// need no test before calling it.
DisplayAreas& DisplaySource()
{
    static DisplayAreas source = &ToolkitDisplayAreas;
    return source;
}

// ------------------------------------------------------------ arguments
vpeEditor* Editor(lua_State* L)
{
    return Arg<vpeEditor>(L, 1);
}

// The editor of argument 1 when the call holds at least (exactly) `count`
// arguments; null otherwise.
vpeEditor* EditorWith(lua_State* L, int count, bool atLeast = true)
{
    // The number of arguments is tested before argument 1 is looked at. With `atLeast` false, a
    // surplus argument refuses the call just as a missing one does.
    const int top = lua_gettop(L);
    return (atLeast ? top >= count : top == count) ? Editor(L) : nullptr;
}

// An integer argument (a Lua integer, or the default when absent or nil);
// false for any other value.
bool IntArg(lua_State* L, int index, int def, int& value)
{
    // The comparison with the top is needed because lua_isnil is false for an index past the last
    // argument; without it an omitted argument would be refused instead of taking the default.
    if (index > lua_gettop(L) || lua_isnil(L, index))
    {
        value = def;
        return true;
    }
    // Stricter than a plain Lua conversion: the text "3" and the float 3.0 are both refused. On a
    // refusal `value` keeps what it had.
    if (!lua_isinteger(L, index))
        return false;
    const lua_Integer n = lua_tointeger(L, index);
    // A Lua integer may be wider than an int, so 2147483648 is refused here rather than cut down
    // to a wrong number.
    if (n < INT32_MIN || n > INT32_MAX)
        return false;
    value = static_cast<int>(n);
    return true;
}

// A rectangle from the table at the index (missing keys 0).
wxRect RectArg(lua_State* L, int index)
{
    luaTable table(L, index, false);
    return wxRect(table.GetInt("x", 0), table.GetInt("y", 0), table.GetInt("width", 0), table.GetInt("height", 0));
}

// A rectangle given as a table at `index`, or as four integers from there.
bool RectArgs(lua_State* L, int index, wxRect& rect)
{
    // The table form wins when the value at `index` is a table. In the other form missing numbers
    // count as 0, so a lone 10 gives the rectangle 10, 0, 0, 0. If one of the numbers is refused,
    // the earlier ones are already stored in `rect`, so callers must drop it when the answer is
    // false.
    if (lua_istable(L, index))
    {
        rect = RectArg(L, index);
        return true;
    }
    return IntArg(L, index, 0, rect.x) && IntArg(L, index + 1, 0, rect.y) && IntArg(L, index + 2, 0, rect.width) &&
           IntArg(L, index + 3, 0, rect.height);
}

// Both sides may be as large as kMaxBitmapSide itself; a larger one is reported through Assert and
// gives false, which callers use to leave the bitmap size alone.
bool BitmapSideOk(int width, int height)
{
    return advTools::Assert(width <= kMaxBitmapSide && height <= kMaxBitmapSide);
}

// The style of a new object or of the current context: a copy with the
// table's style keys applied.
vpeContext StyleFrom(lua_State* L, const vpeContext& base, int index)
{
    // Working on a copy keeps the table's keys out of `base`: AddObject and CreateObject style one
    // object this way without changing the view's current context, while SetContext stores the
    // copy back on purpose.
    vpeContext style(base);
    style.SetFromLuaTable(L, index);
    return style;
}

// ------------------------------------------------------------ creation
// A preview frame from the parameter table: a paged view ("unit" "cm", the
// default) or a window canvas, with no margins or spacings, drawing in the
// given graphics mode, placed on a display when "display" names one,
// maximised without a size; shown.
int CreateFrameEditor(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    if (!advTools::Assert(host != nullptr && lua_gettop(L) >= 1 && lua_istable(L, 1)))
        return 0;
    advContext context(L, 1);
    luaTable params(L, 1, false);
    if (!context.GetParent())
        context.SetParent(luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    // Caption and extended style are set again only when the table holds the key, so an absent key
    // leaves what the context took from the table by itself.
    if (params.GetType("caption") != LUA_TNIL)
        context.SetLabel(params.GetString("caption", wxString()));
    if (params.GetType("style_report") != LUA_TNIL)
        context.SetStyleEx(params.GetInt("style_report", 0));
    // The coordinates are settled before the frame exists. When "display" is given they count from
    // that display's corner and are moved to desktop coordinates; a display number outside the
    // list leaves them as they are, since the answer of OffsetToDisplay is not used.
    int x = params.GetType("x") == LUA_TNIL ? -1 : params.GetInt("x", -1);
    int y = params.GetType("y") == LUA_TNIL ? -1 : params.GetInt("y", -1);
    if (params.GetType("display") != LUA_TNIL)
        OffsetToDisplay(params.GetInt("display", -1), x, y);
    const int width = params.GetType("width") == LUA_TNIL ? -1 : params.GetInt("width", -1);
    const int height = params.GetType("height") == LUA_TNIL ? -1 : params.GetInt("height", -1);

    auto* frame = new vpeFrame();
    vpeEditor* editor = frame->GetEditor(true);
    // Document mode, margins and spacing are set on the view before the frame is created. A "unit"
    // other than "cm" gives mode 0, the window canvas.
    editor->SetDocumentMode(params.GetString("unit", "cm") == "cm" ? 1 : 0);
    editor->GetContext()->SetMargin(0, 0).SetSpacing(0);
    if (!frame->Create(context))
    {
        // A frame that already has a native window must go through Destroy, which lets wxWidgets
        // finish pending events first; one without a window would get no such handling and is
        // deleted directly.
        if (frame->GetHandle())
            frame->Destroy();
        else
            delete frame;
        return advTools::Assert(false), 0;
    }
    const int bitmapWidth = params.GetInt("bitmap_width", 1920);
    const int bitmapHeight = params.GetInt("bitmap_height", 1080);
    // The default is the mode the view already has, so a table without "graphics_mode" keeps it.
    // If a bitmap side is too large the mode is still set, but without the requested size, and the
    // frame opens all the same.
    const int mode = params.GetInt("graphics_mode", editor->GetGraphicsMode());
    if (BitmapSideOk(bitmapWidth, bitmapHeight))
        editor->SetGraphicsMode(mode, bitmapWidth, bitmapHeight);
    else
        editor->SetGraphicsMode(mode);
    SetDefaultIcon(frame, context);
    // Either side missing is enough to maximise: a table with "width" 800 and no "height" does not
    // give a frame 800 wide.
    if (width == -1 || height == -1)
        frame->Maximize();
    else
        frame->SetSize(x, y, width, height);
    frame->DoLayout();
    frame->Show();
    luaTools::PushWnd(L, frame);
    return 1;
}

// A bare page view inside its parent (the script's window by default).
int CreateEditor(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    if (!advTools::Assert(host != nullptr && lua_gettop(L) >= 1 && lua_istable(L, 1)))
        return 0;
    luaTable params(L, 1, false);
    advContext context;
    auto* parent = luaAppHandles::Cast<wxWindow>(params.GetWnd("parent"));
    // Unlike CreateFrameEditor, this reads the keys one by one into an empty context, so a table
    // key not named here has no effect on the new view.
    context.SetParent(parent ? parent : luaAppHandles::Cast<wxWindow>(host->GetParentWindow()));
    context.SetLabel(params.GetString("caption", wxString()));
    context.SetStyle(params.GetInt("style", 0));
    // lua_getfield pushes a value even when "rect" is absent, so the pop below stands outside the
    // test; otherwise the stack would keep one value too many.
    lua_getfield(L, 1, "rect");
    if (lua_istable(L, -1))
    {
        // The index is passed as an absolute position, which stays right if reading the table
        // pushes values; -1 would then point at something else.
        const wxRect rect = RectArg(L, lua_gettop(L));
        context.SetPosition(rect.GetPosition()).SetSize(rect.GetSize());
    }
    lua_pop(L, 1);
    auto* editor = new vpeEditor();
    editor->SetDocumentMode(params.GetString("unit", "cm") == "cm" ? 1 : 0);
    editor->SetGraphicsMode(params.GetInt("graphics_mode", editor->GetGraphicsMode()));
    // Without a parent, Create is not tried at all. In both cases the view has not reached the
    // script yet, so it is deleted here and the call returns no value.
    if (!context.GetParent() || !editor->Create(context))
    {
        delete editor;
        return advTools::Assert(false), 0;
    }
    editor->Show();
    luaTools::PushWnd(L, editor);
    return 1;
}

// The view of a preview frame (made when it has none) or of a banner.
vpeEditor* ViewOf(wxObject* object)
{
    if (auto* frame = luaAppHandles::Cast<vpeFrame>(object))
        return frame->GetEditor(true);
    if (auto* banner = luaAppHandles::Cast<vpeBanner>(object))
        return banner->GetEditor();
    return nullptr;
}

// Takes the frame or banner that holds a view. A page view passed as argument 1 is not turned into
// itself but answered with FailNil.
int GetEditor(lua_State* L)
{
    vpeEditor* editor = ViewOf(ArgObject(L, 1));
    if (!editor)
        return FailNil(L);
    luaTools::PushWnd(L, editor);
    return 1;
}

// ------------------------------------------------------------ contexts and banner objects
int GetContext(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    luaTools::PushObjContext(L, *editor->GetContext());
    return 1;
}

// Replaces the current style of a page view or of a banner's view from one of three sources: a
// whole style context, a table, or the style of an existing object. The call needs exactly two
// arguments.
int SetContext(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    vpeEditor* editor = luaAppHandles::Cast<vpeEditor>(object);
    if (auto* banner = luaAppHandles::Cast<vpeBanner>(object))
        editor = banner->GetEditor();
    if (!editor || lua_gettop(L) != 2)
        return Bool(L, false);
    if (auto* context = static_cast<vpeContext*>(luaTools::CheckObjContext(L, 2)))
        editor->SetContext(*context);
    else if (lua_istable(L, 2))
        editor->SetContext(StyleFrom(L, *editor->GetContext(), 2));
    else if (vpeObject* from = luaTools::CheckObj(L, 2))
    {
        // ToContext fills a context supplied by the caller, so the object's style is gathered in a
        // local one before the view takes it.
        vpeContext own;
        editor->SetContext(from->ToContext(own));
    }
    else
        return Bool(L, false);
    return Bool(L, true);
}

// Meant to be paired with PopContext around a temporary change of style, so a script should make
// as many pops as pushes.
int PushContext(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->PushContext();
    return Bool(L, true);
}

// The answer true says that argument 1 was a page view; nothing about the view's own PopContext is
// passed back to the script.
int PopContext(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->PopContext();
    return Bool(L, true);
}

// Creates an object in a banner's view and answers with its id, not with an object value as
// CreateObject does. The script keeps that number to name the object in UpdateObject.
int AddObject(lua_State* L)
{
    auto* banner = Arg<vpeBanner>(L, 1);
    if (!banner || lua_gettop(L) != 2 || !lua_istable(L, 2))
        return FailNil(L);
    vpeEditor* editor = banner->GetEditor();
    vpeObject* object = editor->CreateObject(StyleFrom(L, *editor->GetContext(), 2));
    return object ? Int(L, object->GetId()) : FailNil(L);
}

// Changes an object in place. Its present style is read out, the table's keys are laid over it and
// the result is written back, so a table with one key changes that one property and the rest
// survive.
int UpdateObject(lua_State* L)
{
    auto* banner = Arg<vpeBanner>(L, 1);
    int id = -1;
    // The default of -1 makes a nil id fail the test for negative numbers, so it cannot be taken
    // for object 0, which is a valid id.
    if (!banner || lua_gettop(L) != 3 || !IntArg(L, 2, -1, id) || id < 0 || !lua_istable(L, 3))
        return Bool(L, false);
    vpeObject* object = banner->GetEditor()->GetObject(id);
    if (!object)
        return Bool(L, false);
    vpeContext context;
    object->ToContext(context);
    context.SetFromLuaTable(L, 3);
    object->FromContext(context);
    // Writing the style back comes first, so that the refresh works with the new values.
    object->Refresh(true);
    return Bool(L, true);
}

// ------------------------------------------------------------ frames
int AttachProcess(lua_State* L)
{
    luaApp* host = luaApp::GetFromState(L);
    auto* frame = Arg<vpeFrame>(L, 1);
    if (!host || !frame)
        return FailBool(L);
    frame->AttachProcess(host, false);
    return Bool(L, true);
}

// ------------------------------------------------------------ objects
int CreateObject(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    // The style table is required. Both failures here return no value at all, where AddObject uses
    // FailNil.
    if (!advTools::Assert(editor != nullptr && lua_istable(L, 2)))
        return 0;
    vpeObject* object = editor->CreateObject(StyleFrom(L, *editor->GetContext(), 2));
    if (!advTools::Assert(object != nullptr))
        return 0;
    luaTools::PushObject(L, object);
    return 1;
}

// The object must belong to the same container as the view. Without that test, a script holding
// two views could ask one of them to remove an object that the other one holds. SelectObject and
// DrawObjMemoryDC apply the same rule.
int RemoveObject(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    vpeObject* object = editor ? luaTools::CheckObj(L, 2) : nullptr;
    if (!object || object->GetContainer() != editor->GetContainer())
        return FailBool(L);
    return Bool(L, editor->RemoveObject(object));
}

int RemoveObjectByGroup(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    // The type is compared with LUA_TSTRING because lua_isstring would also accept a number. An
    // argument of another type leaves the group empty, and an empty group is refused with the
    // count 0.
    const wxString group = editor && lua_type(L, 2) == LUA_TSTRING ? luaText::Read(L, 2) : wxString();
    if (group.empty())
        return advTools::Assert(false), Int(L, 0);
    // A view that has no template answers 0 and its removal method is not called.
    return Int(L, editor->GetTemplate(false) ? editor->RemoveObjectByGroup(group) : 0);
}

int GetCountObjects(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Int(L, editor->GetCountObjects()) : FailNil(L);
}

int GetLastObjectId(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Int(L, editor->GetLastObjectId()) : FailNil(L);
}

// Needs exactly two arguments. An id that is negative, not an integer or unknown to the view ends
// in the same FailNil, so a script cannot tell these cases apart.
int GetObject(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2, false);
    int id = -1;
    vpeObject* object = editor && IntArg(L, 2, -1, id) && id >= 0 ? editor->GetObject(id) : nullptr;
    if (!object)
        return FailNil(L);
    luaTools::PushObject(L, object);
    return 1;
}

int GetObjectFocus(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    // A view without a focused object is a normal state and gives a plain nil, while a wrong first
    // argument goes through FailNil.
    if (vpeObject* object = editor->GetObjectFocus())
        luaTools::PushObject(L, object);
    else
        lua_pushnil(L);
    return 1;
}

// Arguments 3 and 4 are optional switches handed on to the view, with the defaults true and false.
int SelectObject(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    vpeObject* object = editor ? luaTools::CheckObj(L, 2) : nullptr;
    if (!object || object->GetContainer() != editor->GetContainer())
        return FailBool(L);
    editor->SelectObject(object, luaTools::GetArgBool(L, 3, true), luaTools::GetArgBool(L, 4, false));
    return Bool(L, true);
}

// One body for selecting and unselecting all objects; the method is chosen by the template
// argument. Its own bool is dropped, so true means that the view was found, even if there was
// nothing to select.
template <bool (vpeEditor::*All)()>
int SelectAll(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    (editor->*All)();
    return Bool(L, true);
}

// The view counts its selection from 0 and the Lua table counts from 1, hence the shift in the
// index. With nothing selected the script gets an empty table, not nil.
int GetSelectedObjects(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    const int count = editor->GetSelectedCount();
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i)
    {
        luaTools::PushObject(L, editor->GetSelectedObject(i));
        // The object just pushed is on top, so the table is at -2; lua_rawseti pops the object and
        // leaves the table on top for the next round and for the return.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// Accepts a page view or a banner. The result is a light userdata, a bare pointer: Lua neither
// owns nor frees it, and two of them are equal when the containers are the same, so it serves to
// compare views and does not keep the container alive.
int GetContainer(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (auto* banner = Arg<vpeBanner>(L, 1))
        editor = banner->GetEditor();
    if (!editor)
        return advTools::Assert(false), 0;
    lua_pushlightuserdata(L, editor->GetContainer());
    return 1;
}

// ------------------------------------------------------------ pages
template <int (vpeEditor::*Get)() const>
int PageNumber(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    // Without a page view the failure is reported and the answer is 0, which cannot be mistaken
    // for a page because pages count from 1.
    return editor ? Int(L, (editor->*Get)()) : (advTools::Assert(false), Int(L, 0));
}

int GetPagePreview(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Int(L, editor->GetPagePreview()) : (advTools::Assert(false), Int(L, 0));
}

// A page argument inside the document.
bool PageArg(lua_State* L, vpeEditor* editor, int index, int& page)
{
    // The page count is asked at the time of the call. In a document of 3 pages the numbers 1 to 3
    // pass, while 0, 4 and -1 do not; nil stands for page 1.
    return IntArg(L, index, 1, page) && page >= 1 && page <= editor->GetPageCount();
}

// The page is tested before the view sees it, and the view's own answer is returned, so false can
// also come from the view for a page that exists.
int SetPageCurrent(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2, false);
    int page = 0;
    if (!editor || !PageArg(L, editor, 2, page))
        return FailBool(L);
    return Bool(L, editor->SetPageCurrent(page));
}

int SetPagePreview(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2, false);
    int page = 0;
    if (!editor || !PageArg(L, editor, 2, page))
        return FailBool(L);
    return Bool(L, editor->SetPagePreview(page));
}

int GetPageCountLabel(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    luaText::Push(L, editor->GetPageCountLabel());
    return 1;
}

int SetPageCountLabel(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->SetPageCountLabel();
    return Bool(L, true);
}

int RemovePage(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2, false);
    int page = 0;
    if (!editor || !PageArg(L, editor, 2, page))
        return FailBool(L);
    return Bool(L, editor->RemovePage(page));
}

int RemoveAllPages(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->RemoveAllPages();
    // The engine remembers a current and a hovered object apart from the pages. Both are cleared
    // once the pages are gone, since they could still name objects that were removed; -1 stands
    // for no object, as ids start at 0.
    editor->GetEngine()->SetCurrentObject(nullptr);
    editor->GetEngine()->SetHoveredObject(-1);
    return Bool(L, true);
}

int PageBreak(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->PageBreak();
    return Bool(L, true);
}

// Shared by the getters of page width, page height and the two cursor coordinates. They fail
// through FailNil rather than with 0, because 0 is a possible cursor position.
template <int (vpeEditor::*Get)() const>
int Length(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Int(L, (editor->*Get)()) : FailNil(L);
}

int GetPageSize(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    luaTools::PushSize(L, editor->GetPageSize());
    return 1;
}

// A getter of one page's value (argument 2, default -1: the current page).
template <int (vpeEditor::*Get)(int)>
int PageValue(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    int page = -1;
    // The argument is tested just for being an integer here; unlike SetMargin, the number is
    // passed on without a comparison with the page count.
    if (!editor || !IntArg(L, 2, -1, page))
        return FailNil(L);
    return Int(L, (editor->*Get)(page));
}

// One side's margin: -1 (the default) every page and the current style,
// a page of the document that page only; any other page is refused.
template <void (vpeEditor::*Set)(int, int)>
int SetMargin(lua_State* L)
{
    const int top = lua_gettop(L);
    // Two arguments set the margin everywhere and three name a page; with another count the view
    // is not even looked up.
    vpeEditor* editor = top == 2 || top == 3 ? Editor(L) : nullptr;
    int value = 0;
    int page = -1;
    if (!editor || !IntArg(L, 2, 0, value) || !IntArg(L, 3, -1, page))
        return FailBool(L);
    // With 3 pages, -1, 1, 2 and 3 are accepted and 0 or 4 is refused. The test comes before the
    // setter, so a refused call changes no margin.
    if (page != -1 && (page < 1 || page > editor->GetPageCount()))
        return FailBool(L);
    (editor->*Set)(value, page);
    return Bool(L, true);
}

int GetTotalSize(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    luaTools::PushSize(L, editor->GetTotalSize());
    return 1;
}

int SetTotalSize(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    wxSize size(-1, -1);
    // Either one size table or two integers, each with its exact number of arguments. A nil in the
    // second form stays -1. The size is read completely before the view is touched.
    const bool ok = editor && ((lua_gettop(L) == 2 && lua_istable(L, 2) && luaTools::GetArgSize(L, 2, size)) ||
                               (lua_gettop(L) == 3 && IntArg(L, 2, -1, size.x) && IntArg(L, 3, -1, size.y)));
    if (!ok)
        return FailBool(L);
    editor->SetTotalSize(size);
    return Bool(L, true);
}

// The text in argument 2 and the horizontal shift must be passed; the vertical shift may be left
// out and is then 0, as may the page, which is then -1.
int TranslateObj(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 3);
    int dx = 0;
    int dy = 0;
    int page = -1;
    if (!editor || !IntArg(L, 3, 0, dx) || !IntArg(L, 4, 0, dy) || !IntArg(L, 5, -1, page))
        return FailBool(L);
    editor->TranslateObj(luaTools::GetArgString(L, 2, wxString()), dx, dy, page);
    return Bool(L, true);
}

// ------------------------------------------------------------ flow cursor
int GetCursor(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    luaTools::PushPoint(L, editor->GetCursorPosition());
    return 1;
}

// Sets one coordinate of the cursor and leaves the other to the view, whereas SetCursor sets both.
// A nil passed as the value counts as 0.
template <void (vpeEditor::*Set)(int)>
int SetCursorPart(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2, false);
    int value = 0;
    if (!editor || !IntArg(L, 2, 0, value))
        return FailBool(L);
    (editor->*Set)(value);
    return Bool(L, true);
}

int SetCursor(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 3, false);
    int x = 0;
    int y = 0;
    // Both numbers are read before the cursor moves, so a bad second number does not leave it
    // moved halfway.
    if (!editor || !IntArg(L, 2, 0, x) || !IntArg(L, 3, 0, y))
        return FailBool(L);
    editor->SetCursorPosition(x, y);
    return Bool(L, true);
}

int ResetCursor(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->ResetCursor();
    return Bool(L, true);
}

// Need and Skip share this body because both take a height and an optional reserve and answer with
// a bool.
template <bool (vpeEditor::*Test)(int, int)>
int FlowTest(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    int height = 0;
    int reserve = 0;
    // The separate nil test is needed because IntArg would turn a nil height into 0 and the call
    // would go ahead with a height the script did not give.
    if (!editor || lua_isnil(L, 2) || !IntArg(L, 2, 0, height) || !IntArg(L, 3, 0, reserve))
        return FailBool(L);
    return Bool(L, (editor->*Test)(height, reserve));
}

// Converts a rectangle from document units to device pixels. The four numbers are converted one by
// one, so the width is a converted length and not the distance between two converted edges.
int UnitToPixelZoom(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor || !lua_istable(L, 2))
        return FailNil(L);
    const wxRect rect = RectArg(L, 2);
    luaTools::PushRect(L, wxRect(editor->DocToDevice(rect.x), editor->DocToDevice(rect.y),
                                 editor->DocToDevice(rect.width), editor->DocToDevice(rect.height)));
    return 1;
}

// ------------------------------------------------------------ modes
int GetMode(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Int(L, editor->GetMode()) : FailNil(L);
}

int SetMode(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    int mode = 0;
    if (!editor || !IntArg(L, 2, 0, mode))
        return FailBool(L);
    editor->SetMode(mode, luaTools::GetArgBool(L, 3, true));
    return Bool(L, true);
}

int GetGraphicsMode(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Int(L, editor->GetGraphicsMode()) : FailNil(L);
}

// A bitmap above the largest side is refused before anything is allocated.
int SetGraphicsMode(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    int mode = 1;
    int width = 1920;
    int height = 1080;
    // The numbers are all read first and the size is tested last, so a refused call leaves the
    // mode as it was. A call that gives just a mode uses a bitmap of 1920 by 1080.
    if (!editor || !IntArg(L, 2, 1, mode) || !IntArg(L, 3, 1920, width) || !IntArg(L, 4, 1080, height) ||
        !BitmapSideOk(width, height))
        return FailBool(L);
    editor->SetGraphicsMode(mode, width, height);
    return Bool(L, true);
}

int GetTransparentColor(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailNil(L);
    luaTools::PushColor(L, vpeFromColour(editor->GetTransparentColor()));
    return 1;
}

int SetTransparentColor(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    // The colour is looked up only when the view exists, so one null test below covers a wrong
    // view and a wrong colour.
    vpeColor* colour = editor ? luaTools::CheckColor(L, 2) : nullptr;
    if (!colour)
        return FailBool(L);
    editor->SetTransparentColor(vpeToColour(*colour));
    return Bool(L, true);
}

// With the second argument left out the switch is turned on; a script has to pass false to turn it
// off.
template <void (vpeEditor::*Set)(bool)>
int SetSwitch(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    (editor->*Set)(luaTools::GetArgBool(L, 2, true));
    return Bool(L, true);
}

template <bool (vpeEditor::*Get)() const>
int GetSwitch(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    return editor ? Bool(L, (editor->*Get)()) : FailBool(L);
}

// ------------------------------------------------------------ shapes and memory drawing
// A shaped frame's region from the arguments from 2 on: rectangles of the
// design screen, and pictures whose black pixels are transparent, each
// followed by its position.
wxRegion ShapeRegion(lua_State* L, const wxSize& frameSize)
{
    wxRegion region;
    // A frame of exactly the design size uses pictures as they are, which spares them a resampling
    // that would change their pixels.
    const bool design = frameSize == wxSize(1920, 1080);
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i)
    {
        if (lua_istable(L, i))
        {
            region.Union(ScaleDesignRect(RectArg(L, i), frameSize));
            continue;
        }
        if (lua_type(L, i) != LUA_TSTRING)
            continue;
        const wxString file = luaText::Read(L, i);
        // Only the corner matters here, so the width and height are 0. In a frame of 960 by 540
        // the position 400, 200 becomes 200, 100.
        const wxRect at = ScaleDesignRect(
            wxRect(luaTools::GetArgInt(L, i + 1, 0), luaTools::GetArgInt(L, i + 2, 0), 0, 0), frameSize);
        // Steps over the two position numbers before the file is tested, so a picture that cannot
        // be loaded still uses up its three arguments. With a file at 2 and its position at 3 and
        // 4, the loop goes on at 5.
        i += 2;
        wxImage image;
        if (file.empty() || !wxFileExists(file) || !image.LoadFile(file, wxBITMAP_TYPE_ANY))
            continue;
        if (!design)
        {
            const wxRect scaled = ScaleDesignRect(wxRect(0, 0, image.GetWidth(), image.GetHeight()), frameSize);
            // A small picture can shrink to nothing: one pixel at half size gives 0, and an image
            // cannot be rescaled to an empty size, so it is left out of the shape.
            if (scaled.width < 1 || scaled.height < 1)
                continue;
            image.Rescale(scaled.width, scaled.height, wxIMAGE_QUALITY_HIGH);
        }
        // The tolerance of 0 means that exact black alone is cut out; a pixel that is nearly black
        // belongs to the shape. The region starts at the picture's own corner and is then moved to
        // its place.
        wxRegion part(wxBitmap(image), *wxBLACK, 0);
        part.Offset(at.x, at.y);
        region.Union(part);
    }
    // If no argument yields a usable part the region is empty, and wxWidgets takes an empty region
    // as a request to remove the frame's shape.
    return region;
}

int SetShape(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
    {
        auto* parent = dynamic_cast<wxTopLevelWindow*>(editor->GetParent());
        // A page view shapes the window it sits in, so its direct parent must be a top-level
        // window made with wxFRAME_SHAPED, which wxWidgets demands for shaping. The engine must
        // also have its buffer already, so the memory drawing has to be set up before this call.
        if (!parent || !parent->HasFlag(wxFRAME_SHAPED) || !editor->GetEngine()->GetBufferDC())
            return FailBool(L);
        editor->SetShape();
        return Bool(L, true);
    }
    auto* frame = luaAppHandles::Cast<advFrameShaped>(object);
    if (!frame || lua_gettop(L) < 2)
        return FailBool(L);
    const wxRegion region = ShapeRegion(L, frame->GetSize());
    // The cast picks the base class's SetShape that takes a region, whatever the frame class
    // declares under that name. The shape is set before Show, so a frame that was hidden does not
    // first appear as a full rectangle.
    static_cast<wxNonOwnedWindow*>(frame)->SetShape(region);
    frame->Show();
    frame->ShowMemoryDC();
    return Bool(L, true);
}

// A shaped frame resets its own drawing and ignores further arguments. A page view resets all of
// it when called alone, or one rectangle given as a table or as four numbers.
int ResetMemoryDC(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* frame = luaAppHandles::Cast<advFrameShaped>(object))
    {
        frame->ResetMemoryDC();
        return Bool(L, true);
    }
    auto* editor = luaAppHandles::Cast<vpeEditor>(object);
    if (!editor)
        return Bool(L, false);
    if (lua_gettop(L) < 2)
    {
        editor->ResetMemoryDC();
        return Bool(L, true);
    }
    wxRect rect;
    if (!RectArgs(L, 2, rect))
        return FailBool(L);
    editor->ResetMemoryDC(rect);
    return Bool(L, true);
}

int DrawMemoryDC(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    if (!editor)
        return FailBool(L);
    editor->DrawMemoryDC();
    return Bool(L, true);
}

int DrawRectMemoryDC(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    if (!editor || !lua_istable(L, 2))
        return FailBool(L);
    editor->DrawRectMemoryDC(RectArg(L, 2));
    return Bool(L, true);
}

int DrawObjMemoryDC(lua_State* L)
{
    vpeEditor* editor = EditorWith(L, 2);
    vpeObject* object = editor ? luaTools::CheckObj(L, 2) : nullptr;
    if (!object || object->GetContainer() != editor->GetContainer())
        return FailBool(L);
    editor->DrawObjMemoryDC(object, luaTools::GetArgBool(L, 3, true));
    return Bool(L, true);
}

// Chooses between frame, whole view and rectangle in the same way as ResetMemoryDC, so the two
// accept the same arguments.
int ShowMemoryDC(lua_State* L)
{
    wxObject* object = ArgObject(L, 1);
    if (auto* frame = luaAppHandles::Cast<advFrameShaped>(object))
    {
        frame->ShowMemoryDC();
        return Bool(L, true);
    }
    auto* editor = luaAppHandles::Cast<vpeEditor>(object);
    if (!editor)
        return Bool(L, false);
    if (lua_gettop(L) < 2)
    {
        editor->ShowMemoryDC();
        return Bool(L, true);
    }
    wxRect rect;
    if (!RectArgs(L, 2, rect))
        return FailBool(L);
    editor->ShowMemoryDC(rect);
    return Bool(L, true);
}

// The size of a bitmap for `count` rows of the report bands the script's
// globals describe; the bands' nodes are laid out again in a fresh template.
int ResizeMemoryDC(lua_State* L)
{
    vpeEditor* editor = Editor(L);
    int count = 0;
    if (!editor || !IntArg(L, 2, 0, count) || count < 0)
    {
        advTools::Assert(false);
        luaTools::PushSize(L, wxSize(0, 0));
        return 1;
    }
    advTemplateConsole* layout = editor->GetTemplate(true);
    layout->Reset();
    // The size given here is a starting value; the bitmap gets its computed size further down,
    // once the bands have been laid out and measured.
    editor->SetGraphicsMode(vpeGRAPHICS_MEMORY_DC, 1920, 1080);
    // Fetches a global as an XML node and takes it off the stack again at once. The node can still
    // be used after the pop because the global itself goes on referring to it. A null answer makes
    // the caller skip that band.
    const auto node = [L](const char* name) {
        lua_getglobal(L, name);
        wxXmlNode* found = luaTools::CheckXmlNode(L, lua_gettop(L));
        lua_pop(L, 1);
        return found;
    };
    if (wxXmlNode* footer = node("nodeFooter"))
        layout->NodeReportFooter(footer);
    if (wxXmlNode* header = node("nodeHeader"))
        layout->NodeReportHeader(header);
    if (wxXmlNode* body = node("nodeBody"))
        layout->NodeReportBody(body);
    const long long heightFooter = luaTools::GetGlobalInt(L, "heightFooter", 0);
    const long long heightHeader = luaTools::GetGlobalInt(L, "heightHeader", 0);
    const long long heightBody = luaTools::GetGlobalInt(L, "heightBody", 0);
    const long long widthBody = luaTools::GetGlobalInt(L, "widthBody", 0);
    // A band with a height takes one unit more than its height, and a band without one takes none.
    // With a header of 50, a body of 20, 10 rows and a footer of 30 this gives 51 + 210 + 31 =
    // 292. The sum uses long long because a body height times the row count can exceed an int.
    const long long height = (heightHeader > 0 ? heightHeader + 1 : 0) + (heightBody > 0 ? heightBody + 1 : 0) * count +
                             (heightFooter > 0 ? heightFooter + 1 : 0);
    const long long width = widthBody > 0 ? widthBody + 1 : widthBody;
    // The limit is tested on the wide values, before they are cast to int, so a huge row count is
    // refused instead of wrapping to a small size.
    if (width > kMaxBitmapSide || height > kMaxBitmapSide)
    {
        advTools::Assert(false);
        luaTools::PushSize(L, wxSize(0, 0));
        return 1;
    }
    // An empty size does not resize the bitmap, but the computed size is still returned. With no
    // body width the script gets that width back unchanged.
    if (widthBody > 0 && height > 0)
        editor->ResizeMemoryDC(static_cast<int>(width), static_cast<int>(height));
    luaTools::PushSize(L, wxSize(static_cast<int>(width), static_cast<int>(height)));
    return 1;
}

// ------------------------------------------------------------ progress
int OpenProgressBar(lua_State* L)
{
    // The text is a required argument and the range an optional one, 100 by default. The same call
    // serves a page view and a preview frame, each through its own method.
    wxObject* object = lua_gettop(L) >= 2 ? ArgObject(L, 1) : nullptr;
    int range = 100;
    if (!object || !IntArg(L, 3, 100, range))
        return FailBool(L);
    const wxString text = luaTools::GetArgString(L, 2, wxString());
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
        editor->OpenProgressBar(text, range);
    else if (auto* frame = luaAppHandles::Cast<vpeFrame>(object))
        frame->OpenProgressBar(text, range);
    else
        return FailBool(L);
    return Bool(L, true);
}

int CloseProgressBar(lua_State* L)
{
    // Takes exactly two arguments, so the closing text has to be passed explicitly.
    wxObject* object = lua_gettop(L) == 2 ? ArgObject(L, 1) : nullptr;
    const wxString text = luaTools::GetArgString(L, 2, wxString());
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
        editor->CloseProgressBar(text);
    else if (auto* frame = luaAppHandles::Cast<vpeFrame>(object))
        frame->CloseProgressBar(text);
    else
        return FailBool(L);
    return Bool(L, true);
}

// The position comes first and the text after it, the reverse of OpenProgressBar, where the text
// precedes the number. The text may be left out and is then passed on empty.
int SetProgressBar(lua_State* L)
{
    wxObject* object = lua_gettop(L) >= 2 ? ArgObject(L, 1) : nullptr;
    int position = 0;
    if (!object || !IntArg(L, 2, 0, position))
        return FailBool(L);
    const wxString text = luaTools::GetArgString(L, 3, wxString());
    if (auto* editor = luaAppHandles::Cast<vpeEditor>(object))
        editor->SetProgressBar(position, text);
    else if (auto* frame = luaAppHandles::Cast<vpeFrame>(object))
        frame->SetProgressBar(position, text);
    else
        return FailBool(L);
    return Bool(L, true);
}
} // namespace editorWnd
} // namespace

// Puts another source of display areas in place and returns the one before, so that a caller can
// restore it afterwards. An empty function brings back the toolkit's list, which keeps the stored
// source callable.
luaWndDetail::DisplayAreas luaWndDetail::SetDisplayAreas(DisplayAreas source)
{
    DisplayAreas previous = editorWnd::DisplaySource();
    editorWnd::DisplaySource() = source ? std::move(source) : DisplayAreas(&editorWnd::ToolkitDisplayAreas);
    return previous;
}

bool luaWndDetail::OffsetToDisplay(int index, int& x, int& y)
{
    const std::vector<wxRect> areas = editorWnd::DisplaySource()();
    // Displays count from 0. A number outside the list gives false and leaves both coordinates
    // untouched. With a second display starting at 1920, 0, index 1 turns 100, 50 into 2020, 50.
    if (index < 0 || index >= static_cast<int>(areas.size()))
        return false;
    x += areas[static_cast<size_t>(index)].x;
    y += areas[static_cast<size_t>(index)].y;
    return true;
}

// Converts a rectangle designed for a screen of 1920 by 1080 to the real frame size. Horizontal
// and vertical values have separate factors, so a frame of other proportions stretches the design.
wxRect luaWndDetail::ScaleDesignRect(const wxRect& rect, const wxSize& frame)
{
    if (frame == wxSize(1920, 1080))
        return rect;
    const auto scale = [](int value, int size, int design) {
        // Multiplying before dividing keeps the precision, since size / design alone would be 0
        // for a smaller frame; the wide type holds the product. For a frame 1280 wide, 300 gives
        // 300 * 1280 / 1920 = 200. The fraction is cut off, so a width of 1 becomes 0.
        return static_cast<int>(static_cast<long long>(value) * size / design);
    };
    return wxRect(scale(rect.x, frame.x, 1920), scale(rect.y, frame.y, 1080), scale(rect.width, frame.x, 1920),
                  scale(rect.height, frame.y, 1080));
}

using namespace editorWnd;

// The names on the left are what scripts call, so changing one breaks the scripts that use it.
// Template entries bind one shared body to a particular view method, and the pair of nulls marks
// the end of the list and must stay last.
const luaL_Reg luaWndDetail::kEditorFunctions[] = {
    {"CreateFrameEditor", CreateFrameEditor},
    {"CreateEditor", CreateEditor},
    {"GetEditor", GetEditor},
    {"GetContext", GetContext},
    {"SetContext", SetContext},
    {"PushContext", PushContext},
    {"PopContext", PopContext},
    {"AddObject", AddObject},
    {"UpdateObject", UpdateObject},
    {"AttachProcess", AttachProcess},
    {"CreateObject", CreateObject},
    {"RemoveObject", RemoveObject},
    {"RemoveObjectByGroup", RemoveObjectByGroup},
    {"GetCountObjects", GetCountObjects},
    {"GetLastObjectId", GetLastObjectId},
    {"GetObject", GetObject},
    {"GetObjectFocus", GetObjectFocus},
    {"SelectObject", SelectObject},
    {"SelectAllObjects", SelectAll<&vpeEditor::SelectAllObjects>},
    {"UnselectAllObjects", SelectAll<&vpeEditor::UnselectAllObjects>},
    {"GetSelectedObjects", GetSelectedObjects},
    {"GetContainer", GetContainer},
    {"GetPageCount", PageNumber<&vpeEditor::GetPageCount>},
    {"GetPageCurrent", PageNumber<&vpeEditor::GetPageCurrent>},
    {"GetPagePreview", GetPagePreview},
    {"SetPageCurrent", SetPageCurrent},
    {"SetPagePreview", SetPagePreview},
    {"GetPageCountLabel", GetPageCountLabel},
    {"SetPageCountLabel", SetPageCountLabel},
    {"RemovePage", RemovePage},
    {"RemoveAllPages", RemoveAllPages},
    {"PageBreak", PageBreak},
    {"GetPageWidth", Length<&vpeEditor::GetPageWidth>},
    {"GetPageHeight", Length<&vpeEditor::GetPageHeight>},
    {"GetPageSize", GetPageSize},
    {"GetMarginPageWidth", PageValue<&vpeEditor::GetMarginPageWidth>},
    {"GetMarginPageHeight", PageValue<&vpeEditor::GetMarginPageHeight>},
    {"GetTotalSize", GetTotalSize},
    {"SetTotalSize", SetTotalSize},
    {"TranslateObj", TranslateObj},
    {"GetCursorX", Length<&vpeEditor::GetCursorX>},
    {"GetCursorY", Length<&vpeEditor::GetCursorY>},
    {"GetCursor", GetCursor},
    {"SetCursorX", SetCursorPart<&vpeEditor::SetCursorX>},
    {"SetCursorY", SetCursorPart<&vpeEditor::SetCursorY>},
    {"SetCursor", SetCursor},
    {"ResetCursor", ResetCursor},
    {"Need", FlowTest<&vpeEditor::Need>},
    {"Skip", FlowTest<&vpeEditor::Skip>},
    {"UnitToPixelZoom", UnitToPixelZoom},
    {"GetMarginLeft", PageValue<&vpeEditor::GetMarginLeft>},
    {"GetMarginRight", PageValue<&vpeEditor::GetMarginRight>},
    {"GetMarginTop", PageValue<&vpeEditor::GetMarginTop>},
    {"GetMarginBottom", PageValue<&vpeEditor::GetMarginBottom>},
    {"SetMarginLeft", SetMargin<&vpeEditor::SetMarginLeft>},
    {"SetMarginRight", SetMargin<&vpeEditor::SetMarginRight>},
    {"SetMarginTop", SetMargin<&vpeEditor::SetMarginTop>},
    {"SetMarginBottom", SetMargin<&vpeEditor::SetMarginBottom>},
    {"GetMode", GetMode},
    {"SetMode", SetMode},
    {"GetGraphicsMode", GetGraphicsMode},
    {"SetGraphicsMode", SetGraphicsMode},
    {"GetTransparentColor", GetTransparentColor},
    {"SetTransparentColor", SetTransparentColor},
    {"SetRegion", SetSwitch<&vpeEditor::SetRegion>},
    {"SetScale", SetSwitch<&vpeEditor::SetScale>},
    {"IsRegion", GetSwitch<&vpeEditor::IsRegion>},
    {"IsScale", GetSwitch<&vpeEditor::IsScale>},
    {"SetShape", SetShape},
    {"ResetMemoryDC", ResetMemoryDC},
    {"DrawMemoryDC", DrawMemoryDC},
    {"DrawRectMemoryDC", DrawRectMemoryDC},
    {"DrawObjMemoryDC", DrawObjMemoryDC},
    {"ShowMemoryDC", ShowMemoryDC},
    {"ResizeMemoryDC", ResizeMemoryDC},
    {"OpenProgressBar", OpenProgressBar},
    {"CloseProgressBar", CloseProgressBar},
    {"SetProgressBar", SetProgressBar},
    {nullptr, nullptr},
};
